// The legal-value tables and the generic PLL converter: the key rows, each rule's answer for a
// solved configuration, the keyed queries on atoms and their log, the output-frequency and VCO
// queries of generic PLL atoms, and the converter refusing before it writes.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"
#include "platform/pll/pll_device_settings.h"
#include "platform/pll/pll_generic_converter.h"
#include "platform/pll/pll_legal_value_tables.h"
#include "platform/pll/pllc_pll.h"

namespace {

// gtest builds a new fixture for each TEST_F, so no atom, name or current device carries over
// between tests. Members are destroyed in reverse order: the netlist with its atoms goes first,
// then the current device, and the family interface that the atoms' data is set through goes last.
// Keep m_family declared first for that reason.
class LEGAL_VALUE_TEST : public ::testing::Test {
 protected:
  CGA_INTERFACE* cga() const { return m_family.get(); }
  // Builds an IOPLL atom with just the data a case wants. An empty reference leaves the reference
  // frequency unset rather than zero, which is how the tests get an atom that has no configuration
  // to solve. The netlist owns the atom; callers hold a plain pointer.
  CDB_ATOM_NODE* iopll(const std::string& reference, const std::vector<std::string>& outputs) {
    CDB_ATOM_NODE* atom = m_netlist.create_atom(CDB_ATOM_DRAVON_IOPLL_ENUM, "iopll" + std::to_string(m_n++), {}, {});
    if (!reference.empty()) cga()->set_time_data(atom, CGA_TIME_REFCLK_FREQUENCY, BIG_TIME(reference));
    const CGA_TIME_DATA_ENUM ids[] = {CGA_TIME_IOPLL_T1_0, CGA_TIME_IOPLL_T1_1, CGA_TIME_IOPLL_T1_2};
    // Output i is stored under ids[i], so outputs may hold at most three strings. With {"200 MHz",
    // "50 MHz"} the first two items are set and the third stays unset, which later reads as an
    // unused counter 2.
    for (size_t i = 0; i < outputs.size(); ++i) cga()->set_time_data(atom, ids[i], BIG_TIME(outputs[i]));
    return atom;
  }
  // Both values are set unconditionally, unlike in iopll. The strings go through BIG_TIME, so a
  // case may give the output as a frequency or as a period: "5 ns" and "200 MHz" ask for the same
  // output.
  CDB_ATOM_NODE* generic(const std::string& reference, const std::string& output) {
    CDB_ATOM_NODE* atom = m_netlist.create_atom(CDB_ATOM_VELMORAV_PLL_ENUM, "g" + std::to_string(m_n++), {}, {});
    cga()->set_time_data(atom, CGA_TIME_REFCLK_FREQUENCY, BIG_TIME(reference));
    cga()->set_time_data(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, BIG_TIME(output));
    return atom;
  }
  // Callers pass keys that have a row. The expectation names the key in the test output before the
  // pointer is dereferenced, and the lookup takes the group as well, since a key belongs to one
  // group.
  static const PLL_LEGAL_KEY_ROW& row(PLL_LEGAL_GROUP group, const std::string& key) {
    const PLL_LEGAL_KEY_ROW* r = pll_find_legal_key(group, key);
    EXPECT_NE(r, nullptr) << key;
    return *r;
  }

  // The interface is set up before the device and the netlist below, and cga() hands out its raw
  // pointer, valid as long as the fixture.
  platform::CGA_SCOPED_FAMILY m_family{15};
  // Queries that take no family argument depend on this current device. A test that needs no
  // device covers it with another SCOPED_CURRENT_DEVICE in an inner block.
  platform::SCOPED_CURRENT_DEVICE m_device{DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_DRAVON)};
  CDB_ATOM_NETLIST m_netlist{"top"};
  // Shared by iopll and generic, so the numbers in atom names do not repeat within one netlist,
  // whichever helper made the atom.
  int m_n = 0;
};

// Walks the key rows once and checks each against the definitions of the atom type that its group
// stands for, so a row cannot name a parameter that the atom would refuse. The sets filled on the
// way then give the row counts per group.
TEST_F(LEGAL_VALUE_TEST, EveryKeyHasOneRowOfAParameterItsAtomTakes) {
  std::map<PLL_LEGAL_GROUP, std::set<std::string>> keys;
  for (const PLL_LEGAL_KEY_ROW& r : pll_legal_key_rows()) {
    // insert reports false in second when the key is already in the set of this group. The sets
    // are kept per group, so the same key in two groups would not count as a duplicate.
    EXPECT_TRUE(keys[r.group].insert(r.key).second) << r.key;
    // CMU_SEL is the fall-through branch. A new group would land there too and be checked against
    // the reference-clock select atom, so it needs a branch of its own here.
    const CDB_ATOM_TYPE type = r.group == PLL_LEGAL_GROUP::IOPLL     ? CDB_ATOM_DRAVON_IOPLL_ENUM
                               : r.group == PLL_LEGAL_GROUP::CMU      ? CDB_ATOM_DRAVON_CMU_FPLL_ENUM
                                                                      : CDB_ATOM_DRAVON_CMU_FPLL_REFCLK_SELECT_ENUM;
    // The same pattern as above: TIME is what remains after ENUM, INT and BOOL.
    const platform::CGA_KIND kind = r.kind == PLL_LEGAL_KIND::ENUM  ? platform::CGA_KIND_ENUM
                                    : r.kind == PLL_LEGAL_KIND::INT ? platform::CGA_KIND_INT
                                    : r.kind == PLL_LEGAL_KIND::BOOL ? platform::CGA_KIND_BOOL
                                                                     : platform::CGA_KIND_TIME;
    EXPECT_TRUE(platform::cga_is_defined(type, kind, r.parameter)) << r.key;
  }
  // The counts are pinned, so a row added or dropped in the tables has to be matched here.
  // Together with the duplicate check they make each number a count of distinct keys.
  EXPECT_EQ(keys[PLL_LEGAL_GROUP::IOPLL].size(), 125u);
  EXPECT_EQ(keys[PLL_LEGAL_GROUP::CMU_SEL].size(), 10u);
  EXPECT_EQ(keys[PLL_LEGAL_GROUP::CMU].size(), 69u);
  // pll_m_counter is a key of the CMU group, used as such in the next test. Asking for it under
  // IOPLL must give null, which shows that the lookup honours the group.
  EXPECT_EQ(pll_find_legal_key(PLL_LEGAL_GROUP::IOPLL, "pll_m_counter"), nullptr);
}

// Each rule's answer for a hand-made solution: M 12, N 3, counter 0 dividing by 5 (3 + 2) at phase
// tap 2 with initial count 2, counter 1 bypassed, the others unused.
TEST_F(LEGAL_VALUE_TEST, RulesFollowFromTheSolutionAndTheTables) {
  PLL_GENERIC_SOLUTION s;
  // 12 is even and splits into 6 high and 6 low, so the even-duty flag of M is expected to be 0.
  s.m = 12;
  // 3 is odd and splits with the larger half high, 2 and 1, so the odd-division duty flag of N is
  // expected to be 1.
  s.n = 3;
  // Counters 2 to 8 keep their default values and so stand for unused ones. An unused counter is
  // expected as bypassed with high 1, low 0 and initial count 1, and with its output disabled.
  s.counters.resize(9);
  s.counters[0] = {true, 5, 3, 2, false, false, 2, 2, false};
  s.counters[1] = {true, 1, 1, 0, true, true, 1, 0, false};
  struct CASE {
    PLL_LEGAL_GROUP group;
    const char* key;
    std::vector<uint32_t> uints;  // for BOOL rows 0 and 1
  } cases[] = {
      {PLL_LEGAL_GROUP::IOPLL, "m_counter_high", {6}},
      {PLL_LEGAL_GROUP::IOPLL, "m_counter_low", {6}},
      {PLL_LEGAL_GROUP::IOPLL, "m_counter_bypass_en", {0}},
      {PLL_LEGAL_GROUP::IOPLL, "m_counter_even_duty_en", {0}},
      {PLL_LEGAL_GROUP::IOPLL, "m_counter_prst", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "n_counter_high", {2}},
      {PLL_LEGAL_GROUP::IOPLL, "n_counter_low", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "n_counter_bypass_en", {0}},
      {PLL_LEGAL_GROUP::IOPLL, "n_counter_odd_div_duty_en", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "c_counter_0_high", {3}},
      {PLL_LEGAL_GROUP::IOPLL, "c_counter_0_low", {2}},
      {PLL_LEGAL_GROUP::IOPLL, "c_counter_0_bypass_en", {0}},
      {PLL_LEGAL_GROUP::IOPLL, "c_counter_0_even_duty_en", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "c_counter_0_prst", {2}},
      {PLL_LEGAL_GROUP::IOPLL, "c_counter_0_ph_mux_prst", {2}},
      {PLL_LEGAL_GROUP::IOPLL, "c_counter_0_in_src", {CDB_PLL_COUNTER_IN_SRC_VCO}},
      {PLL_LEGAL_GROUP::IOPLL, "c_counter_1_bypass_en", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "c_counter_1_even_duty_en", {0}},
      {PLL_LEGAL_GROUP::IOPLL, "c_counter_1_high", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "c_counter_2_bypass_en", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "c_counter_2_high", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "c_counter_2_low", {0}},
      {PLL_LEGAL_GROUP::IOPLL, "c_counter_2_prst", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "c0_out_en", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "c1_out_en", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "c2_out_en", {0}},
      {PLL_LEGAL_GROUP::IOPLL, "vco_ph0_en", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "vco_ph2_en", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "vco_ph3_en", {0}},
      {PLL_LEGAL_GROUP::IOPLL, "enable", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "extclk_0_enable", {0}},
      {PLL_LEGAL_GROUP::IOPLL, "extclk_1_cnt_src", {0}},
      // The Dravon tables: lock high and low 4, switch-over counter from 1.
      {PLL_LEGAL_GROUP::IOPLL, "lock_fltr_cfg", {4}},
      {PLL_LEGAL_GROUP::IOPLL, "unlock_fltr_cfg", {4}},
      {PLL_LEGAL_GROUP::IOPLL, "clk_sw_dly", {1}},
      {PLL_LEGAL_GROUP::IOPLL, "fbclk_mux_1", {CDB_PLL_FBCLK_MUX_INTERNAL}},
      {PLL_LEGAL_GROUP::IOPLL, "m_counter_in_src", {CDB_PLL_M_CNT_IN_SRC_PH_MUX}},
      // Type 1: charge pump 20 of 10..40 (bits 0..3), resistor 4 M of 2, 4, 8 M, dividers 1, 2, 4.
      {PLL_LEGAL_GROUP::CMU, "pll_cp_current_setting", {1}},
      {PLL_LEGAL_GROUP::CMU, "pll_lf_resistance", {1}},
      {PLL_LEGAL_GROUP::CMU, "pll_l_counter", {1}},
      {PLL_LEGAL_GROUP::CMU, "pll_l_counter_bypass", {0}},
      {PLL_LEGAL_GROUP::CMU, "pll_m_counter", {12}},
      {PLL_LEGAL_GROUP::CMU, "pll_n_counter", {3}},
      {PLL_LEGAL_GROUP::CMU, "pll_c_counter_0", {5}},
      {PLL_LEGAL_GROUP::CMU, "pll_c_counter_3", {1}},
      {PLL_LEGAL_GROUP::CMU_SEL, "pll_clkin_0_src", {CDB_CMU_FPLL_PLL_CLKIN_0_SRC_PLL_CLKIN_0_SRC_LVPECL}},
      {PLL_LEGAL_GROUP::CMU_SEL, "pll_clk_sw_dly", {1}},
  };
  // Each case asks one row for its answer with all three output lists supplied, then compares in a
  // single list of numbers whatever the kind of the row.
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.key);
    const PLL_LEGAL_KEY_ROW& r = row(c.group, c.key);
    std::vector<uint32_t> uints;
    std::vector<bool> bools;
    std::vector<BIG_TIME> times;
    ASSERT_TRUE(pll_legal_values_of_row(r, &s, DEV_FAMILY_DRAVON, &uints, &bools, &times));
    // A BOOL row answers in bools and leaves uints empty, so its flags are copied over as 0 or 1
    // to be compared with the same expected list as the numeric rows.
    if (r.kind == PLL_LEGAL_KIND::BOOL) {
      for (bool b : bools) uints.push_back(b);
    }
    EXPECT_EQ(uints, c.uints);
  }
  // A VCO phase runs for M's phase tap as for a used counter's; a counter that is not used runs none.
  {
    // A copy, so that the changed taps do not reach the checks below, which go on using s. With M
    // moved to tap 3, phase 0 still runs because the used counter 1 sits on tap 0, and phase 2
    // because of counter 0.
    PLL_GENERIC_SOLUTION p = s;
    p.m_ph = 3;
    p.counters[2].ph = 4;  // counter 2 is not used
    const std::pair<const char*, bool> phases[] = {{"vco_ph0_en", true},  {"vco_ph1_en", false},
                                                   {"vco_ph2_en", true},  {"vco_ph3_en", true},
                                                   {"vco_ph4_en", false}, {"vco_ph7_en", false}};
    for (const auto& [key, on] : phases) {
      std::vector<bool> bools;
      // Only the list that fits the kind of the row is supplied; the other two may be null.
      ASSERT_TRUE(pll_legal_values_of_row(row(PLL_LEGAL_GROUP::IOPLL, key), &p, DEV_FAMILY_DRAVON, nullptr, &bools,
                                          nullptr));
      EXPECT_EQ(bools, std::vector<bool>{on}) << key;
    }
  }
  // The compensation mode closes the feedback: external (5, the M counter counting the external
  // feedback), global (4), internal (unset).
  struct MODE {
    int mode, mux, m_source;
  } modes[] = {{5, CDB_PLL_FBCLK_MUX_EXTERNAL, CDB_PLL_M_CNT_IN_SRC_EXTERNAL},
               {4, CDB_PLL_FBCLK_MUX_GLOBAL, CDB_PLL_M_CNT_IN_SRC_PH_MUX},
               {0, CDB_PLL_FBCLK_MUX_INTERNAL, CDB_PLL_M_CNT_IN_SRC_PH_MUX}};
  for (const MODE& m : modes) {
    // This changes s itself. The last row sets the mode back to 0, so the checks after the loop
    // run with internal feedback.
    s.compensation_mode = m.mode;
    std::vector<uint32_t> mux, source;
    ASSERT_TRUE(pll_legal_values_of_row(row(PLL_LEGAL_GROUP::IOPLL, "fbclk_mux_2"), &s, DEV_FAMILY_DRAVON, &mux,
                                        nullptr, nullptr));
    ASSERT_TRUE(pll_legal_values_of_row(row(PLL_LEGAL_GROUP::IOPLL, "m_counter_in_src"), &s, DEV_FAMILY_DRAVON,
                                        &source, nullptr, nullptr));
    EXPECT_EQ(mux, std::vector<uint32_t>{static_cast<uint32_t>(m.mux)}) << m.mode;
    EXPECT_EQ(source, std::vector<uint32_t>{static_cast<uint32_t>(m.m_source)}) << m.mode;
  }
  // N of 1 is bypassed: high 1, low 0.
  s.n = 1;
  for (const auto& [key, value] : {std::pair{"n_counter_high", 1u}, std::pair{"n_counter_low", 0u}}) {
    std::vector<uint32_t> uints;
    ASSERT_TRUE(pll_legal_values_of_row(row(PLL_LEGAL_GROUP::IOPLL, key), &s, DEV_FAMILY_DRAVON, &uints, nullptr, nullptr));
    EXPECT_EQ(uints, std::vector<uint32_t>{value}) << key;
  }
  // Delays: every step of 250 ps up to 3000 ps, from 0.
  std::vector<BIG_TIME> delays;
  ASSERT_TRUE(pll_legal_values_of_row(row(PLL_LEGAL_GROUP::CMU, "pll_m_counter_fine_dly"), &s, DEV_FAMILY_DRAVON,
                                      nullptr, nullptr, &delays));
  // 3000 / 250 gives 12 steps, and the delay of 0 makes 13 values.
  ASSERT_EQ(delays.size(), 13u);
  EXPECT_EQ(delays.front(), BIG_TIME("0 ps"));
  EXPECT_EQ(delays.back(), BIG_TIME("3000 ps"));
  // Counter rules need a solution; fixed rules do not; a family without tables answers nothing.
  std::vector<uint32_t> none;
  // m_counter_high is derived from M, so without a solution the call returns false instead of
  // guessing a value.
  EXPECT_FALSE(pll_legal_values_of_row(row(PLL_LEGAL_GROUP::IOPLL, "m_counter_high"), nullptr, DEV_FAMILY_DRAVON,
                                       &none, nullptr, nullptr));
  std::vector<bool> fixed;
  EXPECT_TRUE(pll_legal_values_of_row(row(PLL_LEGAL_GROUP::IOPLL, "test_enable"), nullptr, DEV_FAMILY_DRAVON,
                                      nullptr, &fixed, nullptr));
  EXPECT_EQ(fixed, std::vector<bool>{false});
  // The same fixed rule that just answered for Dravon is refused for a family that has no tables,
  // so even constant answers depend on the family.
  EXPECT_FALSE(pll_legal_values_of_row(row(PLL_LEGAL_GROUP::IOPLL, "test_enable"), nullptr, DEV_FAMILY_ARDEN,
                                       nullptr, &fixed, nullptr));
}

// A table file may give a setting-bit list shorter than its value list: the default's bits are
// those at its position in the bit list, and there are none when the list ends before it. The
// fractional PLL (type 1) of a Dravon table: charge pump 20 of 10, 20, 30, 40; resistor 4 M of 2, 4,
// 8 M (both defaults at position 1).
TEST(LegalValueTables, BitListsShorterThanTheirValueLists) {
  // The same bit list is put into both the charge-pump and the resistor settings. The type gives
  // no post-scale maximum, so its timing record carries exactly one VCO row.
  const auto table_text = [](const std::string& bits, int pump = 20) {
    return R"({"format": "korvan-pll-table", "version": 1, "family": "DRAVON", "types": [{"type": 1,
  "int": {"charge_pump_current_default": )" + std::to_string(pump) + R"(, "loop_filter_resistor_default": 4000000},
  "list": {"charge_pump_current_values": [10, 20, 30, 40], "charge_pump_current_bit_values": )" +
           bits + R"(,
           "loop_filter_resistor_values": [2000000, 4000000, 8000000], "loop_filter_resistor_bit_values": )" +
           bits + R"(},
  "timing": [{"vco": [[1000, 3333, 2166, 800, 3317]]}]}]}
)";
  };
  const PLL_LEGAL_KEY_ROW* rows[] = {pll_find_legal_key(PLL_LEGAL_GROUP::CMU, "pll_cp_current_setting"),
                                     pll_find_legal_key(PLL_LEGAL_GROUP::CMU, "pll_lf_resistance")};
  // These stop the test before the loop, which dereferences both pointers.
  ASSERT_NE(rows[0], nullptr);
  ASSERT_NE(rows[1], nullptr);
  struct CASE {
    const char* bits;  // both lists
    int pump;          // the charge pump's default
    std::vector<uint32_t> pump_bits, resistor_bits;
  } cases[] = {
      {"[6, 9]", 20, {9}, {9}},                   // the lists end at the defaults
      {"[6]", 20, {}, {}},                        // and before them
      {"[6, 9, 12, 15, 18]", 20, {9}, {9}},       // and after the value lists
      {"[6, 9, 12, 15, 18]", 50, {}, {9}},        // a default no value list holds has no bits
      {"[6, 9, 12, 15, 18]", 40, {15}, {9}},      // the last value
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.bits) + " " + std::to_string(c.pump));
    auto tables = std::make_unique<PLLC_PLL_MANAGER>();
    std::string error;
    // This assertion can leave the test, and it runs before the exchange, so a table that fails to
    // parse does not disturb the shared tables.
    ASSERT_TRUE(tables->read_text(table_text(c.bits, c.pump), "dravon.pll.json", &error)) << error;
    // The exchange swaps the tables used by the whole process and returns the former ones. From
    // here to the restoring call at the end of the loop body only non-fatal expectations are used,
    // because an early return would leave later tests with this case's table.
    std::unique_ptr<PLLC_PLL_MANAGER> previous = platform::pll_exchange_device_tables(std::move(tables));
    for (const PLL_LEGAL_KEY_ROW* r : rows) {
      std::vector<uint32_t> uints;
      // Both settings come from the tables alone, so no solution is passed. The call succeeds even
      // when the bit list has nothing at the default's position; the empty list is then the
      // answer. For a pump of 40, at position 3, the bits are 15.
      EXPECT_TRUE(pll_legal_values_of_row(*r, nullptr, DEV_FAMILY_DRAVON, &uints, nullptr, nullptr));
      EXPECT_EQ(uints, r == rows[0] ? c.pump_bits : c.resistor_bits) << r->key;
    }
    (void)platform::pll_exchange_device_tables(std::move(previous));
  }
}

TEST_F(LEGAL_VALUE_TEST, KeyedQueriesReadTheAtomAsConfiguredAndAreLogged) {
  CDB_ATOM_NODE* configured = iopll("100 MHz", {"200 MHz", "50 MHz"});
  CDB_ATOM_NODE* bare = iopll("", {});
  // The queries are not handed this log, so it has to exist before the first of them. It collects
  // their calls in order until the comparison at the end.
  PLL_LEGAL_VALUE_LOG log;
  std::vector<bool> on;
  // Counter 1 is in use because the atom has a second output, 50 MHz. Counter 2 in the next query
  // has no output and reports disabled.
  cal_get_iopll_pll_c1_out_en_dravon_pll_config_legal_values(k_pll_config_selector, configured, &on);
  EXPECT_EQ(on, std::vector<bool>{true});
  cal_get_iopll_pll_c2_out_en_dravon_pll_config_legal_values(k_pll_config_selector, configured, &on);
  EXPECT_EQ(on, std::vector<bool>{false});
  // Without a reference there is no configuration: counter rules answer nothing, fixed ones do.
  std::vector<uint32_t> counts = {7};
  cal_get_iopll_pll_c_counter_0_high_dravon_pll_config_legal_values(k_pll_config_selector, bare, &counts);
  EXPECT_TRUE(counts.empty());
  cal_get_iopll_pll_extclk_0_cnt_src_dravon_pll_config_legal_values(k_pll_config_selector, bare, &counts);
  EXPECT_EQ(counts, std::vector<uint32_t>{0});
  // Another selector answers nothing.
  cal_get_iopll_pll_extclk_0_cnt_src_dravon_pll_config_legal_values(k_pll_output_selector, bare, &counts);
  EXPECT_TRUE(counts.empty());
  std::vector<uint32_t> source;
  // This query takes no atom, and its entry in the log carries the id 0.
  cal_get_cmu_fpll_refclk_select_pll_clkin_0_src_dravon_pll_config_legal_values(k_pll_config_selector, &source);
  EXPECT_EQ(source, std::vector<uint32_t>{CDB_CMU_FPLL_PLL_CLKIN_0_SRC_PLL_CLKIN_0_SRC_LVPECL});
  const std::vector<PLL_LEGAL_VALUE_CALL> expected = {
      {"cal_get_iopll_pll_c1_out_en_dravon_pll_config_legal_values", configured->get_id()},
      {"cal_get_iopll_pll_c2_out_en_dravon_pll_config_legal_values", configured->get_id()},
      {"cal_get_iopll_pll_c_counter_0_high_dravon_pll_config_legal_values", bare->get_id()},
      {"cal_get_iopll_pll_extclk_0_cnt_src_dravon_pll_config_legal_values", bare->get_id()},
      {"cal_get_iopll_pll_extclk_0_cnt_src_dravon_pll_config_legal_values", bare->get_id()},
      {"cal_get_cmu_fpll_refclk_select_pll_clkin_0_src_dravon_pll_config_legal_values", 0},
  };
  // Calls that answered nothing are logged like the others, which is why the same name appears
  // twice for the bare atom.
  EXPECT_EQ(log.calls(), expected);
}

TEST_F(LEGAL_VALUE_TEST, OutputAndVcoFrequenciesOfGenericAtoms) {
  const CDB_ATOM_NODE* previous[17] = {};
  struct CASE {
    const char* output;
    int selector;
    const char* legal;  // null: none
  } cases[] = {
      {"200 MHz", k_pll_output_selector, "200 MHz"},     {"5 ns", k_pll_output_selector, "200 MHz"},
      {"3 ns", k_pll_output_selector, "333.333333 MHz"},  // whole hertz, rounded
      {"0 MHz", k_pll_output_selector, nullptr},         {"-200 MHz", k_pll_output_selector, nullptr},
      {"-5 ns", k_pll_output_selector, nullptr},         {"200 MHz", k_pll_config_selector, nullptr},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.output);
    // Starts with a value that no case expects, so a refused query has to empty the list to pass.
    std::vector<BIG_TIME> legal = {BIG_TIME("1 MHz")};
    // A period is turned into a frequency in whole hertz: 3 ns is 333333333.33 Hz and comes back
    // as 333333333 Hz. Zero and negative requests give no value.
    cal_get_output_clock_frequency_generic_pll_legal_values(c.selector, generic("100 MHz", c.output), previous, &legal);
    if (c.legal == nullptr) {
      EXPECT_TRUE(legal.empty());
    } else {
      ASSERT_EQ(legal.size(), 1u);
      EXPECT_EQ(legal[0], BIG_TIME(c.legal));
    }
  }
  // Far beyond the output range: brought inside it.
  std::vector<BIG_TIME> clamped;
  cal_get_output_clock_frequency_generic_pll_legal_values(k_pll_output_selector, generic("100 MHz", "1000 GHz"), previous,
                                                          &clamped);
  ASSERT_EQ(clamped.size(), 1u);
  // Only the direction is checked, not the limit itself, so a change of the device's output range
  // does not break this.
  EXPECT_LT(clamped[0], BIG_TIME("1000 GHz"));
  // The VCO: a multiple of every used output.
  CDB_ATOM_NODE* master = generic("100 MHz", "200 MHz");
  // Slot 0 is the master itself, slot 1 a second output, and the remaining seven are null and
  // count as unused.
  const CDB_ATOM_NODE* slots[9] = {master, generic("100 MHz", "50 MHz")};
  const CDB_ATOM_NODE* more[9] = {};
  std::vector<BIG_TIME> vco;
  cal_get_pll_output_clock_frequency_generic_pll_legal_values(k_pll_config_selector, master, nullptr, slots, more, &vco);
  ASSERT_EQ(vco.size(), 1u);
  // Checking 200 MHz is enough for both outputs: 200 is 4 x 50, so a whole multiple of 200 MHz is
  // also one of 50 MHz.
  EXPECT_EQ((vco[0] / BIG_TIME("200 MHz")).denominator(), 1);
  // Five used slots are more than the CMU fractional PLL's four counters.
  const CDB_ATOM_NODE* five[9] = {master, master, master, master, master};
  cal_get_pll_output_clock_frequency_generic_pll_legal_values(k_pll_config_selector, master, nullptr, five, more, &vco, 1);
  EXPECT_TRUE(vco.empty());
  {
    // Hides the fixture's device for this block. The query that succeeded above with the same
    // slots must now answer nothing.
    platform::SCOPED_CURRENT_DEVICE none;
    cal_get_pll_output_clock_frequency_generic_pll_legal_values(k_pll_config_selector, master, nullptr, slots, more, &vco);
    EXPECT_TRUE(vco.empty());
  }
}

TEST_F(LEGAL_VALUE_TEST, TheConverterRefusesBeforeItWrites) {
  // create returns null for an atom type or a family it does not convert, so callers have to test
  // the pointer before use.
  EXPECT_EQ(PLL_GENERIC_PLL_CONVERTER::create(DEV_FAMILY_DRAVON, CDB_ATOM_DRAVON_CMU_FPLL_ENUM, DEV_SPEED_ENUM(0)), nullptr);
  EXPECT_EQ(PLL_GENERIC_PLL_CONVERTER::create(DEV_FAMILY_ARDEN, CDB_ATOM_DRAVON_IOPLL_ENUM, DEV_SPEED_ENUM(0)), nullptr);
  auto converter = PLL_GENERIC_PLL_CONVERTER::create(DEV_FAMILY_DRAVON, CDB_ATOM_DRAVON_IOPLL_ENUM, DEV_SPEED_ENUM(0));
  ASSERT_NE(converter, nullptr);
  struct CASE {
    const char* what;
    std::string reference;
    std::vector<std::string> outputs;
    const char* why;  // null: converts
  } cases[] = {
      {"converts", "100 MHz", {"200 MHz", "50 MHz"}, nullptr},
      {"no reference", "", {"200 MHz"}, "reference"},
      {"no output", "100 MHz", {}, "no output"},
      {"a ratio no counter gives", "100 MHz", {"0.001 MHz"}, "no counter settings"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    CDB_ATOM_NODE* atom = iopll(c.reference, c.outputs);
    std::string why;
    // No generic master is passed, so each case depends on what the IOPLL atom itself holds.
    EXPECT_EQ(converter->convert(nullptr, atom, &why), c.why == nullptr);
    if (c.why != nullptr) {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
      // A refused atom must look untouched: neither the solved VCO frequency nor the enable flag
      // may have been written. The successful case below checks the same two items the other way
      // round.
      EXPECT_FALSE(cga()->has_time_data(atom, CGA_TIME_VCO_FREQUENCY));
      EXPECT_FALSE(cga()->has_bool_data(atom, CGA_BOOL_IOPLL_ENABLE));
    } else {
      EXPECT_TRUE(cga()->has_time_data(atom, CGA_TIME_VCO_FREQUENCY));
      bool enable = false;
      EXPECT_TRUE(cga()->get_bool_data(atom, CGA_BOOL_IOPLL_ENABLE, &enable));
      EXPECT_TRUE(enable);
    }
  }
  // The reference of the generic master when the IOPLL has none.
  CDB_ATOM_NODE* g = generic("100 MHz", "200 MHz");
  // The IOPLL has no reference of its own, so the 100 MHz of g is used. The reason string may be
  // null when the caller does not want it.
  EXPECT_TRUE(converter->convert(g, iopll("", {"200 MHz"}), nullptr));
  std::string why;
  // The second argument is the atom to be written, and a generic atom is refused there.
  EXPECT_FALSE(converter->convert(g, g, &why));
  // check needs no atom. A default BIG_TIME in the output list is skipped as unused, while the
  // same value as the reference, in the next line, is a refusal.
  EXPECT_TRUE(converter->check(BIG_TIME("100 MHz"), {BIG_TIME("200 MHz"), BIG_TIME()}, nullptr));
  EXPECT_FALSE(converter->check(BIG_TIME(), {BIG_TIME("200 MHz")}, nullptr));
}

}  // namespace
