// CUT_PLL_UTIL: records kept per atom, counters, the six-entry tables, ports and used outputs, the
// exact formulas (periods, VCO, phases) with their meaningless settings, and the clock paths.
#include <functional>
#include <list>

#include "cut_msgr.h"
#include "pll_fixture.h"
#include "platform/device/dmgr_utility.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/test_files.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "tests/support/hierarchy_fixtures.h"
#include "platform/messages/msg_sink.h"
#include "platform/base/cfg_switches.h"

namespace cut_pll_test {
namespace {

using platform::test::internal_error_text;

// Values are spread crosswise over two atoms: `a` gets the real internal and user external
// records, `b` the user internal and real external ones. A mix-up between atoms, or between the
// real and user records of one atom, then shows as a wrong number instead of an equal one.
TEST_F(PLL_TEST, RecordsTypeAndCompensatedClockArePerAtom) {
  CDB_ATOM_NODE* a = pll("a");
  CDB_ATOM_NODE* b = pll("b");
  // Never set: the defaults, also for the type and the compensated clock.
  EXPECT_EQ(CUT_PLL_UTIL::get_real_internal_parameters(a), CDB_ATOM_PLL_INTERNAL_PARAMETERS());
  EXPECT_EQ(CUT_PLL_UTIL::get_pll_type(a), CDB_PLL_TYPE_INVALID);
  // The type getter accepts a null atom and answers as for an atom never set, while the record
  // setter at the end of this test refuses null with an internal error.
  EXPECT_EQ(CUT_PLL_UTIL::get_pll_type(nullptr), CDB_PLL_TYPE_INVALID);
  EXPECT_EQ(CUT_PLL_UTIL::get_compensate_clock(a), -1);
  CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
  ip.set_m(6);
  CUT_PLL_UTIL::set_real_internal_parameters(a, ip);
  // The same local object is changed after it was stored for `a`. That `a` still answers 6 below
  // proves the setter stores a copy, so a caller must call it again to publish later changes.
  ip.set_m(9);
  CUT_PLL_UTIL::set_user_internal_parameters(b, ip);
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS ep;
  ep.set_bandwidth(3);
  CUT_PLL_UTIL::set_real_external_parameters(b, ep);
  ep.set_bandwidth(4);
  CUT_PLL_UTIL::set_user_external_parameters(a, ep);
  CUT_PLL_UTIL::set_pll_type(a, CDB_PLL_TYPE_FAST);
  CUT_PLL_UTIL::set_compensate_clock(b, CDB_PLL_CLOCK_TYPE_EXTCLK0);
  EXPECT_EQ(CUT_PLL_UTIL::get_real_internal_parameters(a).get_m(), 6);
  EXPECT_EQ(CUT_PLL_UTIL::get_real_internal_parameters(b).get_m(), 0);
  EXPECT_EQ(CUT_PLL_UTIL::get_user_internal_parameters(b).get_m(), 9);
  EXPECT_EQ(CUT_PLL_UTIL::get_user_internal_parameters(a).get_m(), 0);
  EXPECT_EQ(CUT_PLL_UTIL::get_real_external_parameters(b).get_bandwidth(), 3);
  EXPECT_EQ(CUT_PLL_UTIL::get_user_external_parameters(a).get_bandwidth(), 4);
  EXPECT_EQ(CUT_PLL_UTIL::get_real_external_parameters(a).get_bandwidth(), 0);
  EXPECT_EQ(CUT_PLL_UTIL::get_pll_type(a), CDB_PLL_TYPE_FAST);
  EXPECT_EQ(CUT_PLL_UTIL::get_pll_type(b), CDB_PLL_TYPE_INVALID);
  EXPECT_EQ(CUT_PLL_UTIL::get_compensate_clock(b), CDB_PLL_CLOCK_TYPE_EXTCLK0);
  EXPECT_EQ(CUT_PLL_UTIL::get_compensate_clock(a), -1);
  // The compensated clock type selects a port and index of the atom: EXTCLK0 leads to output 0 of
  // DB_EXTCLK. With the unset value -1 there is no terminal to return, hence the null for `a`.
  EXPECT_EQ(CUT_PLL_UTIL::get_compensated_clkout_oterm(b), NETLIST_BUILDER::out(b, DB_EXTCLK, 0));
  EXPECT_EQ(CUT_PLL_UTIL::get_compensated_clkout_oterm(a), nullptr);
  // Advanced: the flag when the atom has it, else an M count of the user's own.
  EXPECT_TRUE(CUT_PLL_UTIL::is_user_specified_as_advanced(b));
  // `a` has a real M of 6 but no user internal record, and it is still not advanced: the fallback
  // looks at the user's M and not at the real one.
  EXPECT_FALSE(CUT_PLL_UTIL::is_user_specified_as_advanced(a));
  // An explicit false must win over the fallback. `b` still has its user M of 9, so without that
  // precedence the answer would stay true.
  CUT_PLL_UTIL::set_user_specified_as_advanced(b, false);
  EXPECT_FALSE(CUT_PLL_UTIL::is_user_specified_as_advanced(b));
  // The expected text is the checked condition itself. The value is cast because no enumerator
  // exists to express one past the permitted range.
  EXPECT_EQ(internal_error_text([&] { CUT_PLL_UTIL::set_pll_type(a, static_cast<CDB_PLL_TYPE_ENUM>(17)); }),
            "type >= CDB_PLL_TYPE_INVALID && type < CDB_PLL_TYPE_MAX");
  // The range check admits -1, since that is the value of an atom without a compensated clock, and
  // excludes the MAX value.
  EXPECT_EQ(internal_error_text([&] { CUT_PLL_UTIL::set_compensate_clock(a, 18); }),
            "clock_type >= -1 && clock_type < CDB_PLL_CLOCK_TYPE_MAX");
  EXPECT_EQ(internal_error_text([&] { CUT_PLL_UTIL::set_real_internal_parameters(nullptr, ip); }), "atom != 0");
}

// Items are read by plain numbers here, so the numbering is part of the contract: a renumbered
// item or vector makes these rows fail even if the named accessors still agree with each other.
TEST_F(PLL_TEST, RecordItemsByNumberAnswerOrNameTheRecordTheyFailedOn) {
  CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
  ip.set_m(12);
  ip.set_counter_high(CDB_PLL_COUNTER_TYPE_C2, 5);
  ip.set_counter_ph(CDB_PLL_COUNTER_TYPE_M, 3);
  ip.set_counter_test_source(CDB_PLL_COUNTER_TYPE_C9, 1);
  // This entry is indexed by output slot and holds a counter number. Slot 1 is given C2, so the
  // row "internal counter of clk1" reads back 12, the number under which C2 is indexed in the
  // other vectors.
  ip.set_clk_counter(DB_CLOCK_OUT, 1, CDB_PLL_COUNTER_TYPE_C2);
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS ep;
  ep.set_bandwidth(7);
  ep.set_clk_divide_by(DB_CLOCK_OUT, 3, 4);
  // The four texts differ by record (internal or external) and by kind of item (single value or
  // vector), so an error tells which of the four lookups was asked for something it does not have.
  const std::string internal_int = "Failed getting CGA int data from PLL internal parameters object";
  const std::string internal_vec = "Failed getting CGA int vec data from PLL internal parameters object";
  const std::string external_int = "Failed getting CGA int data from PLL external parameters object";
  const std::string external_vec = "Failed getting CGA int vec data from PLL external parameters object";
  // The reads are stored as callables so that a failing one raises inside `internal_error_text` in
  // the loop, and not while the table is being built. The vectors have two index ranges: counter
  // vectors take 0 to 24, while vector 7, indexed by output slot, takes 0 to 19.
  const struct {
    const char* what;
    std::function<int()> read;
    // For rows that expect an error this value is a filler and is not compared.
    int value;
    std::string error;  // "" when the record has the item
  } rows[] = {
      {"internal m", [&] { return CUT_PLL_UTIL::get_pll_internal_parameters_int_data(&ip, 0); }, 12, ""},
      {"internal unknown item", [&] { return CUT_PLL_UTIL::get_pll_internal_parameters_int_data(&ip, 999); }, 0, internal_int},
      {"internal high of C2", [&] { return CUT_PLL_UTIL::get_pll_internal_parameters_int_vec_data(&ip, 0, 12); }, 5, ""},
      {"internal phase tap of M", [&] { return CUT_PLL_UTIL::get_pll_internal_parameters_int_vec_data(&ip, 3, 20); }, 3, ""},
      {"internal test source of C9", [&] { return CUT_PLL_UTIL::get_pll_internal_parameters_int_vec_data(&ip, 6, 19); }, 1, ""},
      {"internal counter of clk1", [&] { return CUT_PLL_UTIL::get_pll_internal_parameters_int_vec_data(&ip, 7, 1); }, 12, ""},
      {"internal counter of an unused slot", [&] { return CUT_PLL_UTIL::get_pll_internal_parameters_int_vec_data(&ip, 7, 19); },
       CDB_PLL_COUNTER_TYPE_INVALID, ""},
      {"internal last counter", [&] { return CUT_PLL_UTIL::get_pll_internal_parameters_int_vec_data(&ip, 0, 24); }, 0, ""},
      {"internal counter past the last", [&] { return CUT_PLL_UTIL::get_pll_internal_parameters_int_vec_data(&ip, 0, 25); }, 0,
       internal_vec},
      {"internal slot past the last", [&] { return CUT_PLL_UTIL::get_pll_internal_parameters_int_vec_data(&ip, 7, 20); }, 0,
       internal_vec},
      {"internal negative index", [&] { return CUT_PLL_UTIL::get_pll_internal_parameters_int_vec_data(&ip, 0, -1); }, 0,
       internal_vec},
      {"internal unknown vector", [&] { return CUT_PLL_UTIL::get_pll_internal_parameters_int_vec_data(&ip, 8, 0); }, 0, internal_vec},
      {"internal negative vector", [&] { return CUT_PLL_UTIL::get_pll_internal_parameters_int_vec_data(&ip, -1, 0); }, 0,
       internal_vec},
      {"no internal record", [&] { return CUT_PLL_UTIL::get_pll_internal_parameters_int_vec_data(nullptr, 0, 0); }, 0, internal_vec},
      {"external bandwidth", [&] { return CUT_PLL_UTIL::get_pll_external_parameters_int_data(&ep, 0); }, 7, ""},
      {"external divide-by of clk3", [&] { return CUT_PLL_UTIL::get_pll_external_parameters_int_vec_data(&ep, 1, 3); }, 4, ""},
      {"external unknown item", [&] { return CUT_PLL_UTIL::get_pll_external_parameters_int_data(&ep, 999); }, 0, external_int},
      {"external unknown vector", [&] { return CUT_PLL_UTIL::get_pll_external_parameters_int_vec_data(&ep, 5, 0); }, 0, external_vec},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A row either answers or raises. The value of a raising read is dropped, because the error
    // text is the whole expectation.
    if (row.error.empty()) {
      EXPECT_EQ(row.read(), row.value);
    } else {
      EXPECT_EQ(internal_error_text([&] { row.read(); }), row.error);
    }
  }
}

// Each named setter writes the catalogue attribute its getter reads, and no other: every item is set
// to a value of its own, then every attribute is read back by its catalogue id.
TEST_F(PLL_TEST, NamedItemsAreTheirCatalogueAttributes) {
  CDB_ATOM_NODE* p = pll("p");
  using PLL = CUT_PLL_UTIL;
  // Plain function pointers let one loop drive every pair of accessors. A new named item is
  // covered by adding a row with its catalogue id, setter and getter.
  const struct {
    CGA_BOOL_DATA_ENUM id;
    void (*set)(CDB_ATOM_NODE*, bool);
    bool (*get)(const CDB_ATOM_NODE*);
  } bools[] = {{CGA_BOOL_USE_VCO_BYPASS, &PLL::set_use_vco_bypass, &PLL::use_vco_bypass},
               {CGA_BOOL_USER_SPECIFIED_AS_ADVANCED, &PLL::set_user_specified_as_advanced,
                &PLL::is_user_specified_as_advanced},
               {CGA_BOOL_CONFIGURATION_FINAL, &PLL::set_configuration_final, &PLL::is_configuration_final},
               {CGA_BOOL_USE_DC_COUPLING, &PLL::set_use_dc_coupling, &PLL::use_dc_coupling},
               {CGA_BOOL_BOOST_BANDWIDTH_SETTING, &PLL::set_boost_bandwidth_setting, &PLL::boost_bandwidth_setting}};
  // Each attribute is first given an explicit false through the catalogue. The lookup below
  // asserts that the attribute is present, and the advanced flag would otherwise be answered by
  // its fallback when it is absent.
  for (const auto& row : bools) cga()->set_bool_data(p, row.id, false);
  // A boolean cannot carry a value of its own, so a single true is walked through the rows
  // instead: with one item set, it must read true and the other four false, both by id and by
  // getter.
  for (const auto& row : bools) {
    row.set(p, true);
    for (const auto& other : bools) {
      bool value = false;
      ASSERT_TRUE(cga()->get_bool_data(p, other.id, &value));
      EXPECT_EQ(value, other.id == row.id) << row.id << " " << other.id;
      EXPECT_EQ(other.get(p), other.id == row.id) << row.id << " " << other.id;
    }
    // The item goes back to false before the next row, which relies on finding no other item true.
    row.set(p, false);
  }
  const struct {
    CGA_INT_DATA_ENUM id;
    void (*set)(CDB_ATOM_NODE*, int);
    int (*get)(const CDB_ATOM_NODE*);
  } ints[] = {{CGA_INT_PRIMARY_CLOCK, &PLL::set_primary_clock, &PLL::get_primary_clock},
              {CGA_INT_VALID_LOCK_MULTIPLIER, &PLL::set_valid_lock_multiplier, &PLL::get_valid_lock_multiplier},
              {CGA_INT_INVALID_LOCK_MULTIPLIER, &PLL::set_invalid_lock_multiplier, &PLL::get_invalid_lock_multiplier},
              {CGA_INT_MIN_PFD_PERIOD, &PLL::set_min_pfd_period, &PLL::get_min_pfd_period},
              {CGA_INT_MAX_PFD_PERIOD, &PLL::set_max_pfd_period, &PLL::get_max_pfd_period},
              {CGA_INT_MIN_VCO_PERIOD, &PLL::set_min_vco_period, &PLL::get_min_vco_period},
              {CGA_INT_MAX_VCO_PERIOD, &PLL::set_max_vco_period, &PLL::get_max_vco_period},
              {CGA_INT_CENTER_VCO_PERIOD, &PLL::set_center_vco_period, &PLL::get_center_vco_period},
              {CGA_INT_MIN_LOCK_PERIOD, &PLL::set_min_lock_period, &PLL::get_min_lock_period},
              {CGA_INT_MAX_LOCK_PERIOD, &PLL::set_max_lock_period, &PLL::get_max_lock_period},
              {CGA_INT_COMPENSATION_DELAY_CHAIN, &PLL::set_compensation_delay_chain, &PLL::get_compensation_delay_chain},
              {CGA_INT_PLL_CLOCK_OFFSET, &PLL::set_pll_clock_offset, &PLL::get_pll_clock_offset},
              {CGA_INT_TEST_INPUT_COMP_DELAY, &PLL::set_test_input_comp_delay, &PLL::get_test_input_comp_delay},
              {CGA_INT_TEST_FEEDBACK_COMP_DELAY, &PLL::set_test_feedback_comp_delay, &PLL::get_test_feedback_comp_delay}};
  int n = 0;
  // All fourteen items are written, with 100 to 113, before the first is read. A setter that wrote
  // into a neighbour's attribute would leave one number missing and another overwritten.
  for (const auto& row : ints) row.set(p, 100 + n++);
  // The counter restarts so that the second pass expects the numbers in the order in which they
  // were written.
  n = 0;
  for (const auto& row : ints) {
    int value = 0;
    ASSERT_TRUE(cga()->get_int_data(p, row.id, &value)) << row.id;
    EXPECT_EQ(value, 100 + n) << row.id;
    // The increment sits in the last use of `n` for the row, so the attribute and the getter are
    // compared with the same number.
    EXPECT_EQ(row.get(p), 100 + n++) << row.id;
  }
}

// For M and N the record holds a total count, from which the high, low and mode values are
// derived. The high half takes the odd unit: 5 gives high 3 and low 2 with mode 1, while 4 gives 2
// and 2 with mode 2.
TEST_F(PLL_TEST, MAndNCountersDeriveHighLowAndMode) {
  const struct {
    int total;
    int high, low, mode;
  } rows[] = {{0, 0, 0, 2}, {1, 0, 0, 0}, {2, 1, 1, 2}, {4, 2, 2, 2}, {5, 3, 2, 1}, {7, 4, 3, 1}, {-3, 0, 0, 2}};
  for (const auto& row : rows) {
    // Both counters follow the same rule, and a fresh record per pass keeps the other one at its
    // default.
    for (int counter : {CDB_PLL_COUNTER_TYPE_M, CDB_PLL_COUNTER_TYPE_N}) {
      CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
      if (counter == CDB_PLL_COUNTER_TYPE_M) {
        ip.set_m(row.total);
      } else {
        ip.set_n(row.total);
      }
      ip.set_counter_high(counter, 99);  // the record's own values do not count for M and N
      SCOPED_TRACE(testing::Message() << "counter " << counter << " total " << row.total);
      EXPECT_EQ(CUT_PLL_UTIL::get_counter_total_count(ip, counter), row.total);
      EXPECT_EQ(CUT_PLL_UTIL::get_counter_high(ip, counter), row.high);
      EXPECT_EQ(CUT_PLL_UTIL::get_counter_low(ip, counter), row.low);
      EXPECT_EQ(CUT_PLL_UTIL::get_counter_mode(ip, counter), row.mode);
    }
  }
  CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
  // For an output counter nothing is derived: high, low and mode come back as stored. The total is
  // 4 + 3 = 7 even though the mode is bypass, so this total is not the division of the output,
  // which is 1 for a bypassed counter.
  ip.set_counter_high(CDB_PLL_COUNTER_TYPE_C3, 4);
  ip.set_counter_low(CDB_PLL_COUNTER_TYPE_C3, 3);
  ip.set_counter_mode(CDB_PLL_COUNTER_TYPE_C3, CDB_PLL_COUNTER_MODE_BYPASS);
  EXPECT_EQ(CUT_PLL_UTIL::get_counter_total_count(ip, CDB_PLL_COUNTER_TYPE_C3), 7);
  EXPECT_EQ(CUT_PLL_UTIL::get_counter_mode(ip, CDB_PLL_COUNTER_TYPE_C3), CDB_PLL_COUNTER_MODE_BYPASS);
  // Spread counts (M2 of the M counter, N2 of the N counter) only with a spread setting above 0.
  ip.set_m2(5);
  // M2 and N2 differ so that a swap between the two counters is noticed. They stay set for all
  // rows while the spread setting alone decides whether they are reported or 0.
  ip.set_n2(3);
  const struct {
    int ss, m, n;
  } spreads[] = {{-1, 0, 0}, {0, 0, 0}, {1, 5, 3}, {2, 5, 3}};
  for (const auto& row : spreads) {
    SCOPED_TRACE(row.ss);
    ip.set_ss(row.ss);
    EXPECT_EQ(CUT_PLL_UTIL::get_counter_spread_count(ip, CDB_PLL_COUNTER_TYPE_M), row.m);
    EXPECT_EQ(CUT_PLL_UTIL::get_counter_spread_count(ip, CDB_PLL_COUNTER_TYPE_N), row.n);
  }
  // Only M and N have a spread count; asking for that of an output counter is a caller's error and
  // not a 0.
  EXPECT_EQ(internal_error_text([&] { CUT_PLL_UTIL::get_counter_spread_count(ip, CDB_PLL_COUNTER_TYPE_C0); }),
            "spread_count not supported for given counter");
  ip.set_m(8);
  // The loop divider multiplies M by the VCO post-scale: 8 x 2 = 16.
  ip.set_vco_post_scale(2);
  EXPECT_EQ(CUT_PLL_UTIL::get_loop_divider(pll("p"), &ip), 16);
}

// The last output counter depends on the number of clk ports of the primitive, whereas the cascade
// neighbours below run over the whole counter numbering, 0 to 24, without an atom.
TEST_F(PLL_TEST, OutputCountersAndCascadeNeighbours) {
  CDB_ATOM_NODE* p = pll("p");
  EXPECT_EQ(CUT_PLL_UTIL::get_first_output_counter(p), CDB_PLL_COUNTER_TYPE_C0);
  EXPECT_EQ(CUT_PLL_UTIL::get_last_output_counter(p), CDB_PLL_COUNTER_TYPE_C9);  // ten clk ports
  CDB_ATOM_NODE* io = m_b.atom(CDB_ATOM_DRAVON_IOPLL_ENUM, "io", {}, {});  // no clk port
  {
    // A primitive without clk outputs has no last output counter: the PLL is reported.
    platform::MSG_CAPTURE capture;
    // This is reported as a user error and answered with the invalid counter, so a caller
    // continues and has to test the result. The capture keeps the message within this block and
    // lets it be counted.
    EXPECT_EQ(CUT_PLL_UTIL::get_last_output_counter(io), CDB_PLL_COUNTER_TYPE_INVALID);
    EXPECT_EQ(capture.texts(MSG_TYPE_ERROR).size(), 1u);
  }
  // The neighbours are the numbers one above and one below, and -1 at either end of the chain.
  // Since -1 is also the invalid counter, feeding an end's answer back in raises an error, so a
  // walk must stop there.
  const struct {
    int counter;
    int next, previous;
    const char* error;
  } rows[] = {{0, 1, -1, ""},  {10, 11, 9, ""}, {23, 24, 22, ""}, {24, -1, 23, ""},
              {-1, 0, 0, "counter != CDB_PLL_COUNTER_TYPE_INVALID"}, {-2, 0, 0, "counter >= CDB_PLL_COUNTER_TYPE_BEGIN"},
              {25, 0, 0, "counter < CDB_PLL_COUNTER_TYPE_END"}};
  for (const auto& row : rows) {
    // Both directions are asked inside one guarded call because they share the argument check. The
    // messages show its order: -1 is named as the invalid counter before the range is looked at,
    // and -2 falls through to the lower bound.
    const std::string error = internal_error_text([&] {
      EXPECT_EQ(CUT_PLL_UTIL::get_next_casc_counter(row.counter), row.next) << row.counter;
      EXPECT_EQ(CUT_PLL_UTIL::get_previous_casc_counter(row.counter), row.previous) << row.counter;
    });
    EXPECT_EQ(error, row.error) << row.counter;
  }
}

// Each table answers for indexes 0 to 5. The last entry is 0 in every table except the one for the
// high counts, and -1 occurs as an ordinary entry, so neither value can be taken as a sign of a
// bad index.
TEST_F(PLL_TEST, SixEntryTablesRefuseIndexesOutsideThem) {
  using GET = int (*)(int);
  const struct {
    GET get;
    int entries[6];
  } tables[] = {
      {CUT_PLL_UTIL::get_pll_clock_type_enum, {0, 1, 2, 3, 4, 0}},
      {CUT_PLL_UTIL::get_pll_counter_type_enum, {10, 11, 12, 13, 14, 0}},
      {CUT_PLL_UTIL::get_pll_wys_param_counter_high_enum, {968, 990, 1035, 1078, 1098, 1114}},
      {CUT_PLL_UTIL::get_pll_wys_param_counter_low_enum, {970, 992, 1037, 1080, 1100, 0}},
      {CUT_PLL_UTIL::get_pll_wys_param_counter_use_casc_in_enum, {84679, -1, -1, -1, -1, 0}},
      {CUT_PLL_UTIL::get_pll_wys_param_clk_counter_enum, {-1, -1, -1, -1, -1, 0}},
      {CUT_PLL_UTIL::get_pll_wys_param_counter_test_source_enum, {-1, -1, -1, -1, -1, 0}},
  };
  for (const auto& table : tables) {
    for (int i = 0; i < 6; ++i) EXPECT_EQ(table.get(i), table.entries[i]) << i;
    // The two nearest values outside the range and a far one are tried; each raises the internal
    // error before the table is read.
    for (int bad : {-1, 6, 1000}) EXPECT_EQ(internal_error_text([&] { table.get(bad); }), "index >= 0 && index < 6");
  }
}

TEST_F(PLL_TEST, PortsNamesAndUsedOutputClocks) {
  CDB_ATOM_NODE* p = pll("p");
  // Without a count attribute these numbers are the widths of the ports.
  EXPECT_EQ(CUT_PLL_UTIL::get_num_of_clk(p), 10);
  EXPECT_EQ(CUT_PLL_UTIL::get_num_of_inclk(p), 2);
  EXPECT_EQ(CUT_PLL_UTIL::get_num_of_extclk(p), 4);
  EXPECT_EQ(CUT_PLL_UTIL::get_input_port_size(p, DB_IN_CLK), 0);  // a port the primitive lacks
  EXPECT_EQ(CUT_PLL_UTIL::get_output_port_size(p, DB_PLL_OUTCLK), 0);
  // The count stays 3 for the rest of the test. Port names are not bound by it: clk3 is still
  // named below and the limit there remains 10, the port width.
  cga()->set_int_data(p, CGA_INT_NUM_CLK, 3);  // the attribute wins over the port width
  EXPECT_EQ(CUT_PLL_UTIL::get_num_of_clk(p), 3);
  // This form of name puts the index in brackets for a bus. A single port such as FBOUT takes -1
  // for "no index" and gets the bare name, and the same -1 on a bus is refused.
  EXPECT_EQ(CUT_PLL_UTIL::get_output_port_wysiwyg_name(p, DB_CLOCK_OUT, 2), "clk[2]");
  EXPECT_EQ(CUT_PLL_UTIL::get_output_port_wysiwyg_name(p, DB_FBOUT, -1), "fbout");
  EXPECT_EQ(internal_error_text([&] { CUT_PLL_UTIL::get_output_port_wysiwyg_name(p, DB_CLOCK_OUT, -1); }), "index != -1");
  // The clock port name has no brackets. Each port has its own limit: clk and extclk are checked
  // against their widths, sclkout takes 1 but not 2, and a port that is no output clock is refused
  // by type.
  const struct {
    DB_OUTPUT_PORT_TYPE port;
    int index;
    const char* name;  // or the internal error
  } names[] = {{DB_CLOCK_OUT, 3, "clk3"}, {DB_EXTCLK, 2, "extclk2"}, {DB_SCLKOUT, 1, "sclkout1"},
               {DB_ENABLE1, 0, "enable1"}, {DB_SCLKOUT, 2, "bad index for SCLKOUT"}, {DB_CLOCK_OUT, 10, "index < 10"},
               {DB_EXTCLK, 4, "index < 4"}, {DB_CLKBAD, 0, "Invalid output port type for output clock"}};
  for (const auto& row : names) {
    std::string got;
    // `got` stays empty when the call raises, so one column can hold either the name or the error
    // text, and an unexpected error is shown in the comparison.
    const std::string error = internal_error_text([&] { got = CUT_PLL_UTIL::get_clock_port_name(p, row.port, row.index); });
    EXPECT_EQ(error.empty() ? got : error, row.name);
  }
  EXPECT_TRUE(CUT_PLL_UTIL::is_separate_sclkout_supported(p));
  EXPECT_TRUE(CUT_PLL_UTIL::is_separate_enableout_supported(p));
  // clk[0] loaded; clk[2] open but its sclkout loaded, with two sclkout outputs: used too.
  load(p, DB_CLOCK_OUT, 0);
  // The load on sclkout[1] makes clk[1] count as used although clk[1] itself has none, which is
  // why the list below holds outputs 0 and 1. This holds while the sclkout count covers index 1.
  load(p, DB_SCLKOUT, 1);
  cga()->set_int_data(p, CGA_INT_NUM_SCLKOUT, 2);
  // The list starts with an entry that does not belong there. Its absence from the result shows
  // that the call replaces the content instead of appending to it.
  std::list<CUT_PLL_OUTPUT_CLOCK> used{{DB_EXTCLK, 9, nullptr}};
  CUT_PLL_UTIL::get_used_output_clocks_list(p, &used);
  EXPECT_EQ(used, (std::list<CUT_PLL_OUTPUT_CLOCK>{{DB_CLOCK_OUT, 0, nullptr}, {DB_CLOCK_OUT, 1, nullptr}}));
  cga()->set_int_data(p, CGA_INT_NUM_SCLKOUT, 1);  // sclkout[1] is beyond the count now
  // The list of the previous call is passed in again, and its second entry must disappear.
  CUT_PLL_UTIL::get_used_output_clocks_list(p, &used);
  EXPECT_EQ(used, (std::list<CUT_PLL_OUTPUT_CLOCK>{{DB_CLOCK_OUT, 0, nullptr}}));
  // Input clocks: connected and not tied.
  CDB_ATOM_NODE* pin = m_b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "pin", {}, {{DB_DATA_OUT, 0}});
  EXPECT_FALSE(CUT_PLL_UTIL::is_input_clock_used(p, 0));
  // One pin drives both input clocks in turn. Switch-over is reported once both inputs are in use,
  // and one connected input is not enough; that they share a source does not matter.
  wire(pin, DB_DATA_OUT, p, DB_CLOCK, 0);
  EXPECT_TRUE(CUT_PLL_UTIL::is_input_clock_used(p, 0));
  EXPECT_FALSE(CUT_PLL_UTIL::is_using_switch_over(p));
  wire(pin, DB_DATA_OUT, p, DB_CLOCK, 1);
  EXPECT_TRUE(CUT_PLL_UTIL::is_using_switch_over(p));
  // An index equal to the number of inputs is the first one refused.
  EXPECT_EQ(internal_error_text([&] { CUT_PLL_UTIL::is_input_clock_used(p, 2); }),
            "inclk_index < CUT_PLL_UTIL::get_num_of_inclk(pll)");
  // A port the PLL lacks has size 0, but an atom that is no PLL is an internal error. The two
  // cases are kept apart so that a wrong atom is not mistaken for a PLL without ports.
  CDB_ATOM_NODE* f = m_b.ff("f");
  for (const auto& misuse : std::vector<std::function<void()>>{
           [&] { CUT_PLL_UTIL::get_num_of_inclk(f); }, [&] { CUT_PLL_UTIL::get_input_port_size(f, DB_CLOCK); },
           [&] { CUT_PLL_UTIL::get_output_port_size(f, DB_CLOCK_OUT); }}) {
    EXPECT_EQ(internal_error_text(misuse), "The atom being passed to this function must be a PLL");
  }
}

TEST_F(PLL_TEST, ModesAreAtomBits) {
  CDB_ATOM_NODE* p = pll("p");
  EXPECT_EQ(CUT_PLL_UTIL::get_pll_mode(p), CUT_PLL_MODE_NONE);
  // The modes are set one over another on the same atom. Each must replace the former one
  // entirely, and setting NONE last shows that a mode can be taken away again.
  for (CUT_PLL_MODE_ENUM mode : {CUT_PLL_MODE_4, CUT_PLL_MODE_1, CUT_PLL_MODE_NONE}) {
    CUT_PLL_UTIL::set_pll_mode(p, mode);
    EXPECT_EQ(CUT_PLL_UTIL::get_pll_mode(p), mode);
  }
  CUT_PLL_UTIL::set_pll_mode(p, CUT_PLL_MODE_4);
  // The global type of the compensated output follows from the mode: 3 under mode 4, and 0 when no
  // mode is set.
  EXPECT_EQ(CUT_PLL_UTIL::get_compensated_clkout_global_type(p), 3);
  CUT_PLL_UTIL::set_pll_mode(p, CUT_PLL_MODE_NONE);
  EXPECT_EQ(CUT_PLL_UTIL::get_compensated_clkout_global_type(p), 0);
}

// Settings for the formula tests: input 10000 ps, N 2, M 8; clk[0] on C0 (3 + 2), clk[1] on C1
// (2 + 2) cascading from C0, clk[2] on C2 bypassed with a high count given anyway.
class FORMULA_TEST : public PLL_TEST {
 protected:
  // The numbers are chosen so that the common results are whole: the PFD period is 10000 x 2 =
  // 20000 ps and the VCO period 20000 / 8 = 2500 ps. An output period is then 2500 times the
  // division of its counter.
  void SetUp() override {
    m_pll = pll("p");
    m_ip.set_m(8);
    m_ip.set_n(2);
    set_counter(CDB_PLL_COUNTER_TYPE_C0, 3, 2, CDB_PLL_COUNTER_MODE_ODD, false);
    // The cascade flag multiplies the counter's own count by that of the counter before it: C1
    // counts 4, C0 counts 5, so clk[1] divides by 20.
    set_counter(CDB_PLL_COUNTER_TYPE_C1, 2, 2, CDB_PLL_COUNTER_MODE_EVEN, true);
    set_counter(CDB_PLL_COUNTER_TYPE_C2, 7, 0, CDB_PLL_COUNTER_MODE_BYPASS, false);
    m_ip.set_clk_counter(DB_CLOCK_OUT, 0, CDB_PLL_COUNTER_TYPE_C0);
    m_ip.set_clk_counter(DB_CLOCK_OUT, 1, CDB_PLL_COUNTER_TYPE_C1);
    m_ip.set_clk_counter(DB_CLOCK_OUT, 2, CDB_PLL_COUNTER_TYPE_C2);
    // C3 is assigned to the sclkout but given no counts. The tests expect division 1 for it in
    // this untouched state.
    m_ip.set_clk_counter(DB_SCLKOUT, 0, CDB_PLL_COUNTER_TYPE_C3);
    m_ip.set_dpa_divider(4);
    // The atom holds a copy of the record, so a change to `m_ip` has no effect on the formulas
    // until it is applied. Every test that edits `m_ip` must call this before it asks the PLL.
    apply();
  }
  // This changes the local record and not the atom. Count, mode and cascade are set together so
  // that nothing is left over from an earlier setting of the same counter.
  void set_counter(int counter, int high, int low, int mode, bool cascade) {
    m_ip.set_counter_high(counter, high);
    m_ip.set_counter_low(counter, low);
    m_ip.set_counter_mode(counter, mode);
    m_ip.set_counter_use_casc_in(counter, cascade);
  }
  void apply() { CUT_PLL_UTIL::set_real_internal_parameters(m_pll, m_ip); }
  CDB_ATOM_NODE* m_pll = nullptr;
  // The working record is kept between the steps of a test, so a step changes what it needs and
  // inherits the rest.
  CDB_ATOM_PLL_INTERNAL_PARAMETERS m_ip;
};

// The integer and the exact form of the period are checked side by side. They must agree wherever
// the result is a whole number of picoseconds that fits an int.
TEST_F(FORMULA_TEST, OutputDivisionsAndPeriodsAreExact) {
  const struct {
    DB_OUTPUT_PORT_TYPE port;
    unsigned short index;
    std::int64_t division;
    int period;  // input x N x D / M
  } rows[] = {
      {DB_CLOCK_OUT, 0, 5, 12500},   // 10000 x 2 x 5 / 8
      {DB_CLOCK_OUT, 1, 20, 50000},  // C1 after C0
      {DB_CLOCK_OUT, 2, 1, 2500},    // bypassed: its high count does not divide
      {DB_CLOCK_OUT, 3, 1, 2500},    // no counter: division 1
      {DB_SCLKOUT, 0, 1, 2500},
      {DB_DPA_CLK_OUT, 0, 4, 10000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.port << "[" << row.index << "]");
    EXPECT_EQ(CUT_PLL_UTIL::get_output_counter_division(m_pll, row.port, row.index), row.division);
    // CDB_ILLEGAL_TSM_DELAY as the input period means that none is given. The period of the PLL's
    // own input, 10000 ps, is then used, so clk[0] gives 10000 x 2 x 5 / 8 = 12500.
    EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_period(m_pll, row.port, row.index, CDB_ILLEGAL_TSM_DELAY), row.period);
    EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_period_big_time(m_pll, row.port, row.index, CDB_ILLEGAL_TSM_DELAY),
              BIG_TIME(row.period, BIG_TIME::UNIT_PS));
  }
  // An odd ratio: the exact form keeps the fraction the integer form truncates.
  EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_period(m_pll, DB_CLOCK_OUT, 0, 3333), 4166);
  // The result is 33330 / 8 = 4166.25 ps. The expected value is built as a fraction, because an
  // integer division in the test would lose the quarter that is being checked.
  EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_period_big_time(m_pll, DB_CLOCK_OUT, 0, 3333),
            BIG_TIME(BIG_FRACTION(3333 * 2 * 5, 8), BIG_TIME::UNIT_PS));
  // The PFD period is the input period times N, 10000 x 2.
  EXPECT_EQ(CUT_PLL_UTIL::get_nominal_pfd_period(m_pll, CDB_ILLEGAL_TSM_DELAY), 20000);
  // The frequency is M over N times the input period: 8 / 20000 ps is 400 MHz.
  EXPECT_EQ(CUT_PLL_UTIL::get_nominal_vco_frequency(m_pll, 10000), BIG_TIME(400, BIG_TIME::UNIT_MHZ));
}

TEST_F(FORMULA_TEST, MeaninglessSettingsGiveTestableAnswers) {
  // Beyond 32 bits: 2^31 periods do not fit, and the PFD period of a large input either.
  m_ip.set_n(1000000);
  apply();
  // 10000 x 1000000 is 10^10, above the largest int of about 2.1 x 10^9. The integer form answers
  // with the illegal delay instead of a wrapped number, which could pass for a real period.
  EXPECT_EQ(CUT_PLL_UTIL::get_nominal_pfd_period(m_pll, 10000), CDB_ILLEGAL_TSM_DELAY);
  EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_period(m_pll, DB_CLOCK_OUT, 1, 10000), CDB_ILLEGAL_TSM_DELAY);
  // The exact form has no such limit and gives 2.5 x 10^10 ps. The 64-bit first factor is needed
  // in the test too, or the product of the literals would overflow int before the division.
  EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_period_big_time(m_pll, DB_CLOCK_OUT, 1, 10000),
            BIG_TIME(std::int64_t{10000} * 1000000 * 20 / 8, BIG_TIME::UNIT_PS));
  // A zero M: no period, no VCO.
  m_ip.set_n(2);
  m_ip.set_m(0);
  apply();
  // M is the divisor of the output and VCO periods, so zero must be caught before dividing. The
  // int functions answer with the illegal delay, the exact ones with a value that is not valid,
  // and the caller has to test for either.
  EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_period(m_pll, DB_CLOCK_OUT, 0, 10000), CDB_ILLEGAL_TSM_DELAY);
  EXPECT_FALSE(CUT_PLL_UTIL::get_real_output_clock_period_big_time(m_pll, DB_CLOCK_OUT, 0, 10000).is_valid());
  // Zero M is recognised even with an input period of 0, where the quotient would be 0 / 0.
  EXPECT_EQ(CUT_PLL_UTIL::get_nominal_vco_period(m_pll, 0), CDB_ILLEGAL_TSM_DELAY);
  EXPECT_FALSE(CUT_PLL_UTIL::get_nominal_vco_frequency(m_pll, 10000).is_valid());
  EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_phase_shift(m_pll, DB_CLOCK_OUT, 0, 10000), CDB_ILLEGAL_TSM_DELAY);
  // A zero N: no VCO frequency; a zero input period either.
  m_ip.set_m(8);
  m_ip.set_n(0);
  apply();
  // For a frequency the divisor is N times the input period, so N and the period matter here while
  // M no longer does.
  EXPECT_FALSE(CUT_PLL_UTIL::get_nominal_vco_frequency(m_pll, 10000).is_valid());
  m_ip.set_n(2);
  apply();
  EXPECT_FALSE(CUT_PLL_UTIL::get_nominal_vco_frequency(m_pll, 0).is_valid());
  // A counting counter with a zero count: division 0, a zero period and no phase.
  set_counter(CDB_PLL_COUNTER_TYPE_C0, 0, 0, CDB_PLL_COUNTER_MODE_EVEN, false);
  apply();
  // The mode is even and not bypass, so the counts are used as they are: 0 + 0 = 0. In bypass mode
  // the same counts would give 1.
  EXPECT_EQ(CUT_PLL_UTIL::get_output_counter_division(m_pll, DB_CLOCK_OUT, 0), 0);
  // M is the sole divisor here, so a zero division leads to a zero period and not to the illegal
  // delay. A caller that divides by the period must handle 0 as well.
  EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_period(m_pll, DB_CLOCK_OUT, 0, 10000), 0);
  // The preset 7 shows that the failing call still writes its output: it becomes 0. The phase is a
  // share of the output period, which is zero here.
  BIG_FRACTION phase(7);
  EXPECT_FALSE(CUT_PLL_UTIL::get_pll_output_counter_phase_shift(m_pll, DB_CLOCK_OUT, 0, phase));
  EXPECT_EQ(phase, BIG_FRACTION(0));
  EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_phase_shift_in_degrees(m_pll, DB_CLOCK_OUT, 0), 0.0);
  // A cascade from counter 0 asks for a counter before it.
  set_counter(CDB_PLL_COUNTER_TYPE_L0, 1, 1, CDB_PLL_COUNTER_MODE_EVEN, true);
  // clk[3] had no counter until now, so the outputs checked above are not affected by this
  // cascade.
  m_ip.set_clk_counter(DB_CLOCK_OUT, 3, CDB_PLL_COUNTER_TYPE_L0);
  apply();
  {
    // Records of a file may hold it: the cascade ends at the first counter, which is reported.
    platform::MSG_CAPTURE capture;
    // The counter's own count, 1 + 1 = 2, is kept and the missing factor is left out. The problem
    // is reported as a user error and not as an internal one, so the calculation goes on.
    EXPECT_EQ(CUT_PLL_UTIL::get_output_counter_division(m_pll, DB_CLOCK_OUT, 3), 2);
    EXPECT_EQ(capture.texts(MSG_TYPE_ERROR).size(), 1u);
  }
}

TEST_F(FORMULA_TEST, NominalVcoPeriodRoundsHalvesUp) {
  const struct {
    int period, n, m;
    int vco;
  } rows[] = {{10000, 2, 8, 2500}, {10000, 1, 3, 3333}, {10000, 2, 3, 6667}, {5, 1, 2, 3}, {7, 1, 2, 4},
              {9, 1, 6, 2},        {3, 1, 2, 2},        {1, 1, 3, 0},        {-5, 1, 2, -2}};
  for (const auto& row : rows) {
    m_ip.set_n(row.n);
    m_ip.set_m(row.m);
    // The settings are published for each row; without this the atom would keep answering for the
    // fixture's N and M.
    apply();
    EXPECT_EQ(CUT_PLL_UTIL::get_nominal_vco_period(m_pll, row.period), row.vco) << row.period << " " << row.n << "/" << row.m;
  }
}

TEST_F(FORMULA_TEST, PhasesFromTapsAndInitialCounts) {
  // C0: initial 3, tap 4; M: initial 2, tap 1. Fine 4 - 1 = 3, coarse (3 - 1) + (1 - 2) = 1.
  m_ip.set_counter_initial(CDB_PLL_COUNTER_TYPE_C0, 3);
  m_ip.set_counter_ph(CDB_PLL_COUNTER_TYPE_C0, 4);
  m_ip.set_counter_initial(CDB_PLL_COUNTER_TYPE_M, 2);
  m_ip.set_counter_ph(CDB_PLL_COUNTER_TYPE_M, 1);
  // The initial count 5 would give a coarse part of 4 if it were used as for clk. The expected
  // coarse values of the sclkout rows, -1 and 0, show that it is not, while its tap 2 does count.
  m_ip.set_counter_initial(CDB_PLL_COUNTER_TYPE_C3, 5);  // the sclkout's counter: coarse 0 whatever it holds
  m_ip.set_counter_ph(CDB_PLL_COUNTER_TYPE_C3, 2);
  apply();
  // The phase is the exact time shift divided by the output period. For clk[0] with M included it
  // is (2500 + 937.5) / 12500 = 11/40, or 99 degrees; for the sclkout, whose period is 2500, it is
  // (-2500 + 312.5) / 2500 = -7/8.
  const struct {
    bool external_feedback;  // bit 20: the M counter is left out
    DB_OUTPUT_PORT_TYPE port;
    int fine, coarse;
    // The fine term is truncated by itself before the sum: 3 x 2500 / 8 = 937.5 becomes 937,
    // giving 3437. For the sclkout 312.5 becomes 312, and -2500 + 312 = -2188. Truncating the
    // finished sum would give -2187.
    int time;  // coarse x V + fine x V / 8 with V = 2500
    BIG_FRACTION phase;
    double degrees;
  } rows[] = {
      {false, DB_CLOCK_OUT, 3, 1, 3437, BIG_FRACTION(11, 40), 99.0},
      {true, DB_CLOCK_OUT, 4, 2, 6250, BIG_FRACTION(1, 2), 180.0},
      {false, DB_SCLKOUT, 1, -1, -2188, BIG_FRACTION(-7, 8), -315.0},  // -2500 + 2500 / 8, truncated
      {true, DB_SCLKOUT, 2, 0, 625, BIG_FRACTION(1, 4), 90.0},
  };
  for (const auto& row : rows) {
    // The bit belongs to the atom and not to the parameter record, so it acts at once and needs no
    // `apply`. It is written for every row, which clears it again for the rows without external
    // feedback.
    m_pll->set_bit(static_cast<CDB_ATOM_BITS_ENUM>(20), row.external_feedback);
    SCOPED_TRACE(testing::Message() << row.port << " external " << row.external_feedback);
    int fine = 0, coarse = 0;
    CUT_PLL_UTIL::get_real_output_clock_phase_shift_settings(m_pll, row.port, 0, &fine, &coarse);
    EXPECT_EQ(fine, row.fine);
    EXPECT_EQ(coarse, row.coarse);
    // The VCO period is again derived from the PLL's own input. The integer time loses fractions
    // of a picosecond, so the phase and the degrees below must not be computed from it.
    EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_phase_shift(m_pll, row.port, 0, CDB_ILLEGAL_TSM_DELAY), row.time);
    BIG_FRACTION phase;
    EXPECT_TRUE(CUT_PLL_UTIL::get_pll_output_counter_phase_shift(m_pll, row.port, 0, phase));
    EXPECT_EQ(phase, row.phase);
    EXPECT_DOUBLE_EQ(CUT_PLL_UTIL::get_real_output_clock_phase_shift_in_degrees(m_pll, row.port, 0), row.degrees);
  }
  // An output without a counter has no phase shift: reported, 0.
  platform::MSG_CAPTURE capture;
  // The presets show that both outputs are overwritten with 0 and not merely left alone. The
  // capture starts after the loop, so a message from the rows above cannot be counted here.
  int f = 7, c = 7;
  CUT_PLL_UTIL::get_real_output_clock_phase_shift_settings(m_pll, DB_CLOCK_OUT, 5, &f, &c);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(capture.texts(MSG_TYPE_ERROR).size(), 1u);
}

// Static phase error variation on a device whose PLL element holds the constants (thousandths,
// keyed -1): c20 0.001, c21 1, c22 0.001, c23 2, c24 0.5, c25 0.002, c26 0. push-out = (int)(f c22 +
// ratio c21 + c23 + 0.5) and pull-in = (int)(f c25 + ratio c24 + c26 + 0.5), f = 1e12 / VCO period and
// ratio = post-scale x M / pump current; a variation an int cannot hold is no answer, reported.
TEST_F(FORMULA_TEST, StaticPhaseErrorVariationUpToThirtyTwoBits) {
  const std::string root = platform::test::source_root() + "/data/devices/";
  // The device description is the shipped one with constants inserted into its PLL element. The
  // text searched for must match the file exactly, spacing included; a change to that part of the
  // data file needs the same change here.
  const std::string device_text = platform::test::replaced(
      platform::test::read_all(root + "kl10.device.json"), R"({"element": "PLL", "int": {"COUNT": 4},)",
      R"({"element": "PLL", "int": {"COUNT": 4}, "int_2d": {"STATIC_PHASE_ERROR_0": [[-1, 1]], )"
      R"("STATIC_PHASE_ERROR_1": [[-1, 1000]], "STATIC_PHASE_ERROR_2": [[-1, 1]], "STATIC_PHASE_ERROR_3": [[-1, 2000]], )"
      R"("STATIC_PHASE_ERROR_4": [[-1, 500]], "STATIC_PHASE_ERROR_5": [[-1, 2]], "STATIC_PHASE_ERROR_6": [[-1, 0]]},)");
  std::string error;
  std::unique_ptr<DEV_DEVICE> device =
      platform::test::device_from_texts(platform::test::read_all(root + "kellan.family.json"), "kellan.family.json",
                                        device_text, "kl10.device.json", 6601, &error);
  // The test stops here with the loader's message if the altered description is rejected, as the
  // rows cannot be computed without the constants.
  ASSERT_NE(device, nullptr) << error;
  // The device is handed over to this object and is the current one for the scope. It must outlive
  // the loop, because the calculation takes the constants from the current device.
  const platform::SCOPED_CURRENT_DEVICE current(std::move(device));
  // For the first row the ratio is 12 / 20 = 0.6. Push-out is 599880.024 + 0.6 + 2 + 0.5 =
  // 599883.12, cut to 599883; pull-in is 1199760.048 + 0.3 + 0.5 = 1199760.85, cut to 1199760.
  // Post-scale times M needs more than 32 bits: 65536 x 65536 would wrap to 0 and turn that row
  // into no answer.
  const struct {
    int m, n, post_scale, current;
    // False covers two cases. An overflow is reported as a user error, while a ratio not above the
    // limit is silent. In both the outputs are 0, and an overflow of the push-out also discards a
    // pull-in that would have fitted.
    bool answered;
    int push_out, pull_in;
    // The default lets the rows that expect no message leave this field out.
    const char* error = "";  // a part of the user error
  } rows[] = {
      // VCO 10000 x 2 / 12 = 1667 ps: f = 599880023.995 Hz, ratio 0.6.
      {12, 2, 1, 20, true, 599883, 1199760},
      // VCO 10000 ps: f = 1e8 Hz; ratio 2147000000: push-out 2147100002.5.
      {2147000000, 2147000000, 1, 1, true, 2147100002, 1073700000},
      // ratio 2147483647: push-out 2147583649.5, beyond 32 bits.
      {2147483647, 2147483647, 1, 1, false, 0, 0,
       "its static phase error variation (push-out 2147583649.500000, pull-in 1073941824.000000) does not fit 32 "
       "bits"},
      // A loop divider of 2^32 (beyond 32 bits) over 2147483647: ratio 2.000000001.
      {65536, 65536, 65536, 2147483647, true, 100004, 200001},
      // ratio 0.5 x 0.001: not above c20.
      {1, 2, 1, 2000, false, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "M " << row.m << " N " << row.n << " post-scale " << row.post_scale);
    m_ip.set_m(row.m);
    m_ip.set_n(row.n);
    m_ip.set_vco_post_scale(row.post_scale);
    m_ip.set_charge_pump_current(row.current);
    apply();
    platform::MSG_CAPTURE capture;
    // -1 occurs in no row, so outputs the call failed to write would be noticed.
    int pull_in = -1;
    int push_out = -1;
    // The call takes pull-in before push-out, the reverse of the table's columns. Both are int
    // pointers, so the compiler would not object to a swap.
    EXPECT_EQ(CUT_PLL_UTIL::get_spe_variation(m_pll, &pull_in, &push_out, CDB_ILLEGAL_TSM_DELAY), row.answered);
    EXPECT_EQ(push_out, row.push_out);
    EXPECT_EQ(pull_in, row.pull_in);
    const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
    // This is an assertion because the next line reads the first message, which would be out of
    // bounds in an empty list.
    ASSERT_EQ(errors.size(), *row.error ? 1u : 0u);
    if (*row.error) EXPECT_NE(errors[0].find(row.error), std::string::npos) << errors[0];
  }
}

TEST_F(PLL_TEST, LoopTablesRefuseTypesTheyLackAndAnswerWithoutDevice) {
  // FAST is a type that has tables when a device is present, so its -1 here comes from the missing
  // device. The other three lack a table in either case, and a caller cannot tell the two reasons
  // apart.
  for (CDB_PLL_TYPE_ENUM type : {CDB_PLL_TYPE_ENHANCED, CDB_PLL_TYPE_AUTO, CDB_PLL_TYPE_INVALID, CDB_PLL_TYPE_FAST}) {
    EXPECT_EQ(CUT_PLL_UTIL::get_charge_pump_current_value_from_bit_setting(1, type), -1) << type;
    EXPECT_EQ(CUT_PLL_UTIL::get_loop_filter_r_value_from_bit_setting(-5, type), -1) << type;
    EXPECT_EQ(CUT_PLL_UTIL::get_bit_setting_for_charge_pump_or_loop_filter_value(
                  5, DEV_ELEMENT_DESC_2D_INT_LOOP_FILTER_CAPACITANCES, type),
              -1);
  }
  // The number of inputs does not come from the device, so it is available without one. A type it
  // does not know is an internal error here, unlike the -1 of the table lookups.
  EXPECT_EQ(internal_error_text([] { CUT_PLL_UTIL::get_number_of_remap_lut_inputs(CDB_PLL_TYPE_AUTO); }), "Unexpected PLL type");
  EXPECT_EQ(CUT_PLL_UTIL::get_number_of_remap_lut_inputs(CDB_PLL_TYPE_MPLL), 3);
}

// The loop tables of the PLL element: row 0 serves PLL types 1, 15 and 16. A bit setting names the
// entry at its position (the first for 0 or less, -1 at or past the end); a value names the position
// of its first entry. An empty table has no row.
TEST_F(PLL_TEST, LoopTablesOfTheDevicesPllElement) {
  const std::string root = platform::test::source_root() + "/data/devices/";
  // The current table gets a repeated value (10) and a second row (99). The first shows which
  // position a reverse lookup chooses, the second that no type reads beyond row 0.
  const std::string device_text = platform::test::replaced(
      platform::test::read_all(root + "kl10.device.json"), R"({"element": "PLL", "int": {"COUNT": 4},)",
      R"({"element": "PLL", "int": {"COUNT": 4}, "int_2d": {"CHARGE_PUMP_CURRENTS": [[5, 10, 20, 10], [99]], )"
      R"("LOOP_FILTER_RESISTANCES": [[1000, 2000]], "LOOP_FILTER_CAPACITANCES": []},)");
  std::string error;
  std::unique_ptr<DEV_DEVICE> device =
      platform::test::device_from_texts(platform::test::read_all(root + "kellan.family.json"), "kellan.family.json",
                                        device_text, "kl10.device.json", 6601, &error);
  ASSERT_NE(device, nullptr) << error;
  const platform::SCOPED_CURRENT_DEVICE current(std::move(device));
  // The three types share one row, so the expectations are the same for each.
  for (CDB_PLL_TYPE_ENUM type : {CDB_PLL_TYPE_FAST, CDB_PLL_TYPE_GPLL, CDB_PLL_TYPE_MPLL}) {
    SCOPED_TRACE(type);
    // With four entries, settings 0 to 3 name 5, 10, 20 and 10. Setting 4 is the first past the
    // end and gives -1, while negative settings are treated as 0 and not refused.
    const struct {
      int bits, current;
    } rows[] = {{-5, 5}, {0, 5}, {1, 10}, {2, 20}, {3, 10}, {4, -1}, {5, -1}};
    for (const auto& row : rows) {
      EXPECT_EQ(CUT_PLL_UTIL::get_charge_pump_current_value_from_bit_setting(row.bits, type), row.current) << row.bits;
    }
    EXPECT_EQ(CUT_PLL_UTIL::get_loop_filter_r_value_from_bit_setting(1, type), 2000);
    EXPECT_EQ(CUT_PLL_UTIL::get_loop_filter_r_value_from_bit_setting(2, type), -1);
    EXPECT_EQ(CUT_PLL_UTIL::get_loop_filter_c_value_from_bit_setting(0, type), -1);  // an empty table
    // The two directions are not inverses when a value is repeated: setting 3 means 10, but 10 is
    // found at position 1. The value 99 stands in the second row only and is therefore not found.
    const struct {
      int value, bits;
    } back[] = {{5, 0}, {10, 1}, {20, 2}, {99, -1}, {7, -1}};
    for (const auto& row : back) {
      EXPECT_EQ(CUT_PLL_UTIL::get_bit_setting_for_charge_pump_or_loop_filter_value(
                    row.value, DEV_ELEMENT_DESC_2D_INT_CHARGE_PUMP_CURRENTS, type),
                row.bits)
          << row.value;
    }
  }
  // The numbers 14 and 17 lie directly beside the supported 15 and 16 and would expose a range
  // test that is one too wide.
  for (CDB_PLL_TYPE_ENUM type : {CDB_PLL_TYPE_ENHANCED, CDB_PLL_TYPE_AUTO, static_cast<CDB_PLL_TYPE_ENUM>(14),
                                 static_cast<CDB_PLL_TYPE_ENUM>(17)}) {
    EXPECT_EQ(CUT_PLL_UTIL::get_charge_pump_current_value_from_bit_setting(1, type), -1) << type;
    EXPECT_EQ(CUT_PLL_UTIL::get_bit_setting_for_charge_pump_or_loop_filter_value(
                  10, DEV_ELEMENT_DESC_2D_INT_CHARGE_PUMP_CURRENTS, type),
              -1);
  }
}

// These queries answer false for this PLL, but they still check their argument. A null atom is an
// internal error and not a false, so callers must not use them to test for a missing PLL.
TEST_F(PLL_TEST, FeatureQueriesAnswerFalseAndCheckTheirAtom) {
  CDB_ATOM_NODE* p = pll("p");
  EXPECT_FALSE(CUT_PLL_UTIL::is_used_as_transceiver_pll(p));
  EXPECT_FALSE(CUT_PLL_UTIL::is_spread_spectrum_supported(p));
  EXPECT_EQ(internal_error_text([] { CUT_PLL_UTIL::is_used_as_hssi_pll(nullptr); }), "pll != 0");
  // This function raises as soon as it is called, even with a valid PLL.
  EXPECT_EQ(internal_error_text([&] { CUT_PLL_UTIL::get_scan_chain(p); }), "dead code");
  EXPECT_FALSE(CUT_PLL_UTIL::is_output_counter_in_hssi_clock_divider(p));
}

TEST_F(PLL_TEST, PhaseTwoIoPllIsTheTypeRegisteredUnderEitherName) {
  CDB_ATOM_NODE* p = pll("p");
  // Nothing registers the names yet: no atom is of either type.
  EXPECT_FALSE(CUT_PLL_UTIL::is_tennm_ph2_iopll(p));
  // The registration has to come after the query above, which needs the name to be unknown. The
  // type number exists from this point on.
  const CDB_ATOM_TYPE first = platform::wys_dynamic_atom_type(platform::wys_register_dynamic("TENNM_PH2_IOPLL", "iopll"));
  // A registered name must not change the answer for atoms of other types, so the ordinary PLL is
  // asked again.
  EXPECT_FALSE(CUT_PLL_UTIL::is_tennm_ph2_iopll(p));
  const CDB_ATOM_TYPE second =
      platform::wys_dynamic_atom_type(platform::wys_register_dynamic("NORVANESIXTEEN_IOPLL", "iopll"));
  // Both registered types count, whichever name they came from. The built-in IOPLL type does not,
  // although it is an IOPLL too, so the match is on the registered types and not on the kind of
  // primitive.
  const struct {
    CDB_ATOM_TYPE type;
    bool expected;
  } rows[] = {{first, true}, {second, true}, {CDB_ATOM_DRAVON_IOPLL_ENUM, false}, {CDB_ATOM_VELMORAV_PLL_ENUM, false}};
  int n = 0;
  for (const auto& row : rows) {
    CDB_ATOM_NODE* atom = m_b.atom(row.type, "t" + std::to_string(n++), {}, {});
    EXPECT_EQ(CUT_PLL_UTIL::is_tennm_ph2_iopll(atom), row.expected) << cdb_atom_type_name(row.type);
  }
  EXPECT_EQ(internal_error_text([] { CUT_PLL_UTIL::is_tennm_ph2_iopll(nullptr); }), "atom != 0");
}

// ---- paths ---------------------------------------------------------------------------------------

TEST_F(PLL_TEST, CascadesDirectThroughOneClockBufferNotTwo) {
  // One source feeds four situations: a direct connection, one through a single clock buffer, one
  // through two buffers in series, and a PLL with no connection.
  CDB_ATOM_NODE* up = pll("up");
  CDB_ATOM_NODE* direct = pll("direct");
  CDB_ATOM_NODE* buffered = pll("buffered");
  CDB_ATOM_NODE* twice = pll("twice");
  CDB_ATOM_NODE* alone = pll("alone");
  wire(up, DB_CLOCK_OUT, direct, DB_CLOCK, 0);
  CDB_ATOM_NODE* b1 = clkbuf("b1");
  CDB_ATOM_NODE* b2 = clkbuf("b2");
  // The source here is the second output of `up`. In the uses above and below, `wire` is given an
  // index for the sink alone, so the two terminals are named explicitly.
  m_b.wire(NETLIST_BUILDER::out(up, DB_CLOCK_OUT, 1), NETLIST_BUILDER::in(b1, DB_IN_CLK));
  wire(b1, DB_CLOCK_OUT, buffered, DB_CLOCK, 0);
  wire(b1, DB_CLOCK_OUT, b2, DB_IN_CLK);
  wire(b2, DB_CLOCK_OUT, twice, DB_CLOCK, 1);
  // Cascaded and dedicated are separate answers. A single buffer keeps the cascade but ends the
  // dedicated path, and the second buffer ends the cascade as well.
  const struct {
    CDB_ATOM_NODE* dest;
    bool cascaded;
    bool dedicated;  // from `up`
  } rows[] = {{direct, true, true}, {buffered, true, false}, {twice, false, false}, {alone, false, false}};
  for (const auto& row : rows) {
    // The vector is new for each row, so its size counts what this one call found: the upstream
    // PLL itself and not the buffer in between.
    std::vector<CDB_ATOM_NODE*> upstream;
    EXPECT_EQ(CUT_PLL_UTIL::is_pll_cascaded(row.dest, &upstream), row.cascaded) << row.dest->get_name();
    EXPECT_EQ(upstream.size(), row.cascaded ? 1u : 0u);
    EXPECT_EQ(CUT_PLL_UTIL::is_cascaded_through_dedicaded_path(row.dest, up), row.dedicated) << row.dest->get_name();
  }
  std::vector<CDB_ATOM_NODE*> downstream{alone};  // appended to, not cleared
  EXPECT_TRUE(CUT_PLL_UTIL::is_used_as_upstream_pll(up, &downstream));
  // The found PLLs follow the order of the outputs, clk[0] before clk[1]. `twice` is missing, so
  // the search downstream stops after one buffer just as the search upstream does.
  EXPECT_EQ(downstream, (std::vector<CDB_ATOM_NODE*>{alone, direct, buffered}));
  std::vector<CDB_ATOM_NODE*> none;
  EXPECT_FALSE(CUT_PLL_UTIL::is_used_as_upstream_pll(alone, &none));
  CDB_ATOM_NODE* f = m_b.ff("f");
  // The check accepts a PLL or an HSSI PLL, and a flip-flop is neither.
  EXPECT_EQ(internal_error_text([&] { CUT_PLL_UTIL::is_pll_cascaded(f, &none); }), "atom->is_pll() || atom->is_hssi_pll()");
}

// Two questions are asked about the same output: which inputs could be compensated by it, and
// whether it reaches a destination for which compensation makes sense. The register is clocked
// through a buffer, so both have to look past the buffer.
TEST_F(PLL_TEST, CompensatedInputCandidatesThroughRegistersAndClockBuffers) {
  CDB_ATOM_NODE* p = pll("p");
  CDB_ATOM_NODE* in_pin = m_b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "pin", {}, {{DB_DATA_OUT, 0}});
  (void)in_pin;
  CDB_ATOM_NODE* b = clkbuf("b");
  CDB_ATOM_NODE* reg = m_b.ff("reg");
  CDB_ATOM_NODE* lut = m_b.lut("lut", 1);
  wire(p, DB_CLOCK_OUT, b, DB_IN_CLK);
  wire(b, DB_CLOCK_OUT, reg, DB_CLOCK);
  wire(lut, DB_COMB_OUT, reg, DB_DATA_IN);  // data from logic: no candidate
  std::list<CDB_ATOM_NODE*> candidates;
  CUT_PLL_UTIL::get_pll_clock_out_compensated_input_candidates(NETLIST_BUILDER::out(p, DB_CLOCK_OUT, 0), &candidates);
  EXPECT_TRUE(candidates.empty());
  // The output is compensatable although its candidate list is empty, so one must not be derived
  // from the other. Output 1 drives nothing and is not compensatable.
  EXPECT_TRUE(CUT_PLL_UTIL::is_compensatable_destination(NETLIST_BUILDER::out(p, DB_CLOCK_OUT, 0)));
  EXPECT_FALSE(CUT_PLL_UTIL::is_compensatable_destination(NETLIST_BUILDER::out(p, DB_CLOCK_OUT, 1)));
}

TEST_F(PLL_TEST, ForcedCounterOrderReasons) {
  CDB_ATOM_NODE* p = pll("p");
  // The preset text must be gone even when the answer is false. A caller may therefore reuse a
  // string without clearing it.
  std::string reason = "stale";
  EXPECT_FALSE(CUT_PLL_UTIL::is_force_user_counter_order(p, &reason));
  EXPECT_EQ(reason, "");
  CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
  // An M count in the user record makes the PLL advanced, as in the fallback of
  // `is_user_specified_as_advanced`, and that alone is enough to force the counter order.
  ip.set_m(4);
  CUT_PLL_UTIL::set_user_internal_parameters(p, ip);
  EXPECT_TRUE(CUT_PLL_UTIL::is_force_user_counter_order(p, &reason));
  EXPECT_EQ(reason, "advanced parameters are being used");
  // No forcing assignments: nothing applied, nothing written.
  EXPECT_FALSE(CUT_PLL_UTIL::check_and_process_pll_counter_user_assignment(p, nullptr, p));
  // The third argument may be null or the same atom as the first, as the calls in this and the
  // next test show. A different PLL is refused.
  EXPECT_EQ(internal_error_text([&] { CUT_PLL_UTIL::check_and_process_pll_counter_user_assignment(p, nullptr, pll("q")); }),
            "pll_atom == pll_atom_to_write");
}

// A forcing assignment names a counter C0 .. C9; the settings file may give the variable any value
// of the one table of enumerated values, which is reported against the PLL and ignored.
TEST_F(PLL_TEST, ForcedCounterValuesThatNameNoCounterAreIgnored) {
  HDB_NAME_MGR mgr;
  const platform::HDB_SCOPED_CURRENT_NAME_MGR current{&mgr};
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  mgr.set_cap_inst(ns);
  // The netlist and the assignments have to share one namespace, because an assignment is found
  // through the name of the terminal it is made for.
  m_b.netlist().set_namespace(ns);
  // C9 is the highest counter that can be forced. The last two values exist in the common table of
  // values but name no counter, so the settings reader accepts them and the check is left to this
  // function.
  const struct {
    const char* value;
    bool applied;
    const char* report;  // a part of the one error expected; "": none
  } rows[] = {
      {"FORCE_C2", true, ""},
      {"FORCE_C9", true, ""},
      {"PLL_COMP_MODE_0", false, "has the value 163, which names no output counter (C0 .. C9); it is ignored"},
      {"EXEMPT", false, "has the value 11, which names no output counter"},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    // Each row has a PLL and output names of its own, so assignments of earlier rows, which stay
    // in the namespace, do not apply to it.
    const std::string name = "p" + std::to_string(n++);
    CDB_ATOM_NODE* p = pll(name);
    load(p, DB_CLOCK_OUT, 0);
    // The assignment is made for the output's name and not for the PLL's. The terminal needs the
    // same instance name, or the assignment would not be found and the row would see nothing
    // applied.
    NETLIST_BUILDER::out(p, DB_CLOCK_OUT, 0)->set_instance_name(platform::test::make_name(ns, name + "_c0"));
    platform::test::add_assignment(ns, ACF_VAR_PLL_FORCE_OUTPUT_COUNTER, row.value, name + "_c0");
    platform::MSG_CAPTURE capture;
    // Without a message queue the assignment is still processed, and a bad value is still reported
    // through the ordinary messages.
    EXPECT_EQ(CUT_PLL_UTIL::check_and_process_pll_counter_user_assignment(p, nullptr, nullptr), row.applied);
    const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
    if (*row.report == '\0') {
      EXPECT_TRUE(errors.empty());
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(row.report), std::string::npos) << errors[0];
    }
  }
}

// Forcing assignments with a queue: one summary (15544 when every assignment applied, 15545 when
// one was ignored because its counter was already taken) holding a line per output (15546 applied,
// 15547 ignored); 15551 when the PLL also asks to preserve its counter order and a forced counter
// moved an output. The reasons of a forced order are listed in order.
TEST_F(PLL_TEST, ForcedCountersAreSummedUpPerPll) {
  HDB_NAME_MGR mgr;
  const platform::HDB_SCOPED_CURRENT_NAME_MGR current{&mgr};
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  mgr.set_cap_inst(ns);
  m_b.netlist().set_namespace(ns);
  const struct {
    const char* what;
    // In place means that output i asks for counter Ci. clk1 asking for C2 is a move. When clk0
    // and clk1 both ask for C2, the first one gets it and the second is ignored, and clk2 is still
    // handled after that.
    std::vector<const char*> forced;  // per output clk0, clk1, clk2; "" for none
    bool preserve;
    // One dash is written per level of nesting: "-15546" is a line below the summary and "15551" a
    // message of its own beside it. The order is the order of issue.
    std::vector<std::string> ids;
    // An empty reason means "not checked" except in the last row, where it means that no order is
    // forced.
    std::string reason;
  } rows[] = {
      {"each applied in place", {"FORCE_C0", "FORCE_C1", ""}, true, {"15544", "-15546", "-15546"},
       "PLL_PRESERVE_COUNTER_ORDER option is enabled, PLL_FORCE_OUTPUT_COUNTER option was specified on at least "
       "one clock output"},
      {"one moved, with the order to preserve", {"", "FORCE_C2", ""}, true, {"15544", "-15546", "15551"}, ""},
      {"one moved, no order to preserve", {"", "FORCE_C2", ""}, false, {"15544", "-15546"},
       "PLL_FORCE_OUTPUT_COUNTER option was specified on at least one clock output"},
      {"a counter taken twice", {"FORCE_C2", "FORCE_C2", "FORCE_C0"}, false, {"15545", "-15546", "-15547", "-15546"}, ""},
      {"none", {"", "", ""}, true, {}, "PLL_PRESERVE_COUNTER_ORDER option is enabled"},
      {"nothing at all", {"", "", ""}, false, {}, ""},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string name = "p" + std::to_string(n++);
    CDB_ATOM_NODE* p = pll(name);
    // The option to preserve the order is made for the PLL's own name, unlike the forcing
    // assignments, which are made for its outputs. Both names are therefore needed.
    p->set_instance_name(platform::test::make_name(ns, name));
    for (unsigned short i = 0; i < 3; ++i) {
      load(p, DB_CLOCK_OUT, i);
      const std::string out = name + "_c" + std::to_string(i);
      NETLIST_BUILDER::out(p, DB_CLOCK_OUT, i)->set_instance_name(platform::test::make_name(ns, out));
      if (*row.forced[i] != '\0') platform::test::add_assignment(ns, ACF_VAR_PLL_FORCE_OUTPUT_COUNTER, row.forced[i], out);
    }
    if (row.preserve) platform::test::add_assignment(ns, ACF_VAR_PLL_PRESERVE_COUNTER_ORDER, "ON", name);
    platform::MSG_CAPTURE capture;
    {
      // The inner block ends the messenger's life before the captured messages are read, so
      // anything it issues up to its destruction is included.
      CUT_MSGR msgr(CUT_MSGR::IMMEDIATE);
      CUT_PLL_UTIL::check_and_process_pll_counter_user_assignment(p, &msgr, nullptr);
    }
    std::vector<std::string> ids;
    for (const platform::MSG_RECORD& m : capture.messages()) ids.push_back(std::string(m.depth, '-') + std::to_string(m.id));
    EXPECT_EQ(ids, row.ids);
    // The empty reason is ambiguous in the table, so the last row is picked out by its label.
    // Renaming that row without changing this condition would silently drop its check.
    if (!row.reason.empty() || std::string(row.what) == "nothing at all") {
      std::string reason = "stale";
      // The expected answer is derived from the text: an order is forced exactly when there is a
      // reason to give.
      EXPECT_EQ(CUT_PLL_UTIL::is_force_user_counter_order(p, &reason), !row.reason.empty());
      EXPECT_EQ(reason, row.reason);
    }
  }
}

TEST_F(PLL_TEST, VcoBypassNeedsOneBypassedTestOutput) {
  CDB_ATOM_NODE* p = pll("p");
  load(p, DB_CLOCK_OUT, 1);
  CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
  // The output in use has to lead to a counter that is bypassed and has a test source. C1 keeps
  // its initial mode and gets the source, so the single loaded output meets the condition.
  ip.set_clk_counter(DB_CLOCK_OUT, 1, CDB_PLL_COUNTER_TYPE_C1);
  ip.set_counter_test_source(CDB_PLL_COUNTER_TYPE_C1, 1);
  CUT_PLL_UTIL::set_real_internal_parameters(p, ip);
  // The override switches off the check of what the PLL is connected to, as this netlist has no
  // HSSI PLL. It is cleared at the end so that it does not carry over into other tests.
  platform::cfg_set_override("skip_vco_bypass_hssi_pll_connection_check", "on");
  EXPECT_TRUE(CUT_PLL_UTIL::is_vco_bypass_gpll(p));
  load(p, DB_CLOCK_OUT, 2);  // two in use
  EXPECT_FALSE(CUT_PLL_UTIL::is_vco_bypass_gpll(p));
  platform::cfg_clear_override("skip_vco_bypass_hssi_pll_connection_check");
}

// The change goes straight into the atom's real internal record, even for an atom that has had
// none set, and no separate call is needed to store it. The output index is checked against the
// ten clk ports.
TEST_F(PLL_TEST, ChangedOutputCounterIsTheAtomsOwn) {
  CDB_ATOM_NODE* p = pll("p");
  CUT_PLL_UTIL::change_clkout(p, 2, CDB_PLL_COUNTER_TYPE_C5);
  EXPECT_EQ(CUT_PLL_UTIL::get_real_internal_parameters(p).get_clk_counter(DB_CLOCK_OUT, 2), CDB_PLL_COUNTER_TYPE_C5);
  EXPECT_EQ(internal_error_text([&] { CUT_PLL_UTIL::change_clkout(p, 10, CDB_PLL_COUNTER_TYPE_C5); }), "index < 10");
}

}  // namespace
}  // namespace cut_pll_test
