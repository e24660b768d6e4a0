// CDR, DQS and DPRIO queries: VCM tables, PLL periods and PLL-feeding IOs, CMU clock dividers (a
// ring included), transceiver differential pins from the layout's port lists, wire-LUT chains of
// DQS sources (the recursion limit and a ring), and the reconfiguration-register search.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cut_cdr_util.h"
#include "cut_dprio_util.h"
#include "cut_dqs_util.h"
#include "cut_pll_util.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"
#include "tests/atomkit/io/test_cut_atom_io_pair_device_text.h"
#include "platform/device/dmgr_utility.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"
#include "tests/support/hierarchy_fixtures.h"

namespace {

using namespace cut_io_test;
// One above the smallest 32-bit int. The period queries return it for "not known", which keeps it
// apart from the 0 and -1 that some transceiver queries in this test give for an atom of the wrong
// kind.
constexpr int k_no_period = -2147483647;

// Runs one table through both translators. The rows fix three rules: the letter case of the input
// does not matter for a match ("0.9V" and "0.9v" both give "0.85v"), a text that needs no
// translation comes back with its own case ("1.2V", "Tristate"), and the unit is required ("0.9"
// is refused).
TEST(CutCdrUtil, VcmTexts) {
  struct ROW {
    // Picks the translator, because a text can be good on one side and refused on the other:
    // "0.9v" becomes "0.85v" for a receiver and is an internal error for a transmitter.
    bool rx;
    const char* in;
    const char* out;  // null: internal error
  };
  const ROW rows[] = {
      {true, "0.9V", "0.85v"},   {true, "0.9v", "0.85v"},   {true, "TRISTATE", "TRISTATE"}, {true, "0.82v", "0.82v"},
      {true, "1.2V", "1.2V"},    {true, "0.85v", "0.85v"},  {true, "0.95v", nullptr},       {true, "0.9", nullptr},
      {false, "0.75V", "0.7v"},  {false, "0.65v", "0.65v"}, {false, "0.6V", "0.6V"},        {false, "0.7v", "0.7v"},
      {false, "Tristate", "Tristate"}, {false, "0.9v", nullptr}, {false, "", nullptr},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.in);
    const std::string text = row.in;
    // Nothing is translated until the lambda is called, so each branch below runs the translator
    // once and the failing rows can run it inside the error catcher. It passes the address of the
    // local text, which lives until the end of the pass.
    auto call = [&] { return row.rx ? CUT_CDR_UTIL::rx_atom_vcm_to_true_vcm(&text) : CUT_CDR_UTIL::tx_atom_vcm_to_true_vcm(&text); };
    if (row.out != nullptr) {
      EXPECT_EQ(call(), row.out);
    } else {
      // The message names the side, so this also shows that the row reached the translator it was
      // meant for.
      EXPECT_EQ(internal_error_of([&] { call(); }),
                row.rx ? "Unsupported VCM for receiver" : "Unsupported VCM for transmitter");
    }
  }
  // A null pointer fails the argument check itself, whose text is the condition; an empty string,
  // as in the last row of the table, gets as far as the "Unsupported VCM" message.
  EXPECT_EQ(internal_error_of([] { CUT_CDR_UTIL::rx_atom_vcm_to_true_vcm(nullptr); }), "atom_vcm != 0");
}

// Covers two things on one small netlist: finding a PLL behind an input terminal, where the period
// and the found flag are separate answers, and sorting an IO by the kind of PLL input its data
// output reaches.
TEST(CutCdrUtil, PllPeriodsAndPllFeedingIos) {
  IO_CELLS c;
  // Output 22 is created at index 3, so the index has to be given when the terminal is fetched
  // below. Output 9 serves as the PLL output that is not a clock.
  CDB_ATOM_NODE* pll = c.b().atom(CDB_ATOM_PELGAR_IOPLL_ENUM, "pll", {{DB_CLOCK, 0}, {DB_CLOCK, 1}}, {{oport(22), 3}, {oport(9), 0}});
  CDB_ATOM_NODE* io = c.b().atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "io", {}, {{oport(9), 0}});
  CDB_ATOM_NODE* reg = c.reg("reg", "IO_IN_FF");
  c.b().wire(NETLIST_BUILDER::out(pll, oport(22), 3), reg, DB_CLOCK);
  bool found = true;
  EXPECT_EQ(CUT_CDR_UTIL::get_clk_input_period_if_possible(NETLIST_BUILDER::in(reg, DB_CLOCK), &found), k_no_period);
  EXPECT_TRUE(found) << "a PLL clock output was found; its period is not known";
  // The same PLL now drives the register's data input from output 9. The flag is still true from
  // the check above, so the false expected here has to be written by the call: a PLL as the driver
  // is not enough, the output must be a clock.
  c.wire(pll, 9, reg, DB_DATA_IN);
  EXPECT_EQ(CUT_CDR_UTIL::get_clk_input_period_if_possible(NETLIST_BUILDER::in(reg, DB_DATA_IN), &found), k_no_period);
  EXPECT_FALSE(found);
  // Set again because the call before cleared it; otherwise the next expectation would hold even
  // if the call wrote nothing.
  found = true;
  c.b().vcc(reg, DB_DATA_IN);
  CUT_CDR_UTIL::get_clk_input_period_if_possible(NETLIST_BUILDER::in(reg, DB_DATA_IN), &found);
  EXPECT_FALSE(found);
  // A null terminal is accepted as long as there is a flag to write to. The flag is the required
  // argument, as the next check shows with both null.
  CUT_CDR_UTIL::get_clk_input_period_if_possible(nullptr, &found);
  EXPECT_EQ(internal_error_of([&] { CUT_CDR_UTIL::get_clk_input_period_if_possible(nullptr, nullptr); }),
            "found_freq != 0");

  // An IO whose data output feeds input 7 index 1 of a PLL (of no transmitter type).
  EXPECT_FALSE(CUT_CDR_UTIL::io_feeds_regular_pll(io));
  // The same question was answered false just above, when the output had no load, so it is this
  // connection that changes the answer and not the type of the IO atom.
  c.b().wire(NETLIST_BUILDER::out(io, oport(9)), pll, DB_CLOCK, 1);
  EXPECT_TRUE(CUT_CDR_UTIL::io_feeds_regular_pll(io));
  EXPECT_FALSE(CUT_CDR_UTIL::io_feeds_tx_pll_inclk(io));
  EXPECT_FALSE(CUT_CDR_UTIL::io_feeds_rx_cruclk(io));
  EXPECT_FALSE(CUT_CDR_UTIL::io_feeds_predivided_rx_cruclk(io));
  EXPECT_EQ(internal_error_of([] { CUT_CDR_UTIL::io_feeds_regular_pll(nullptr); }), "io != 0");
  // Fed on clock input 0, a PLL is a transmitter PLL once the PLL utility gives it that type.
  CDB_ATOM_NODE* tx_pll = c.b().atom(CDB_ATOM_PELGAR_IOPLL_ENUM, "tx_pll", {{DB_CLOCK, 0}}, {});
  // The IO now feeds two PLLs, one at clock index 1 and this one at index 0. The answer stays
  // false, since the new PLL has not been given a type yet.
  c.b().wire(NETLIST_BUILDER::out(io, oport(9)), tx_pll, DB_CLOCK, 0);
  EXPECT_FALSE(CUT_CDR_UTIL::io_feeds_tx_pll_inclk(io));
  CUT_PLL_UTIL::set_pll_type(tx_pll, static_cast<CDB_PLL_TYPE_ENUM>(6));
  EXPECT_TRUE(CUT_CDR_UTIL::io_feeds_tx_pll_inclk(io));
  // Going from type 6 back to 5 turns the answer back to false with the wiring untouched, so the
  // type has to be read at the time of the call and not remembered from an earlier one.
  CUT_PLL_UTIL::set_pll_type(tx_pll, static_cast<CDB_PLL_TYPE_ENUM>(5));
  EXPECT_FALSE(CUT_CDR_UTIL::io_feeds_tx_pll_inclk(io));
  // The CMU link.
  CDB_ATOM_NODE* linked = c.b().atom(CDB_ATOM_PELGAR_IOPLL_ENUM, "linked", {{iport(468), 0}}, {});
  // Input 468 exists but has no driver, which gives null and no error. Once it is wired, the
  // answer is the atom that drives it.
  EXPECT_EQ(CUT_CDR_UTIL::get_cmu_atom(linked), nullptr);
  c.wire(pll, 9, linked, 468);
  EXPECT_EQ(CUT_CDR_UTIL::get_cmu_atom(linked), pll);
}

// Builds the path second, first, cmu_pll, where each divider takes its period from the atom before
// it. Every valid query ends in the unknown value, so the reports, the refused ports and the fact
// that the ring ends at all are what tell the cases apart.
TEST(CutCdrUtil, CmuClockDividersAnswerPeriodUnknown) {
  IO_CELLS c;
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  // Makes a divider with its ports but without settings. The caller has to write the settings its
  // case needs, and the cases for missing settings further down rely on getting a bare atom from
  // here.
  auto divider = [&](const std::string& name) {
    CDB_ATOM_NODE* d = c.b().netlist().create_dynamic(dynamic_type("cut_cdr_test_div", {}), name,
                                                      {{DB_CLOCK, 0}, {iport(462), 0}},
                                                      {{oport(399), 0}, {oport(400), 0}, {oport(402), 0}});
    d->set_wysiwyg_type(static_cast<CVE_DODIWYG_TYPE>(10492));
    return d;
  };
  CDB_ATOM_NODE* cmu_pll = c.b().atom(CDB_ATOM_PELGAR_IOPLL_ENUM, "cmu_pll", {}, {{oport(22), 0}});
  cmu_pll->set_wysiwyg_type(static_cast<CVE_DODIWYG_TYPE>(10495));
  CDB_ATOM_NODE* first = divider("first");
  // With PCLKIN false the divider starts from its own PLL clock input, and the index says which
  // one. With PCLKIN true, as on the second divider, the period comes from the divider that drives
  // input 462.
  ASSERT_TRUE(family.get()->set_bool_data(first, CGA_BOOL_CMU_CLKDIV_PCLKIN, false));
  ASSERT_TRUE(family.get()->set_int_data(first, CGA_INT_CMU_CLKDIV_INCLK_INDEX, 0));
  CDB_ATOM_NODE* second = divider("second");
  ASSERT_TRUE(family.get()->set_bool_data(second, CGA_BOOL_CMU_CLKDIV_PCLKIN, true));
  ASSERT_TRUE(family.get()->set_bool_data(second, CGA_BOOL_CMU_CLKDIV_PERIOD_DOUBLED, true));
  c.wire(first, 400, second, 462);
  {
    // A divider read from a file without its clock: reported, and its period is unknown.
    platform::MSG_CAPTURE capture;
    // The settings are there but the clock input is not wired yet, so the missing driver is the
    // reason for the report. This check has to come before the clock is wired below.
    EXPECT_EQ(CUT_CDR_UTIL::cmuclk_div_get_output_period(first, oport(399)), k_no_period);
    // Fatal on purpose: the next statement takes the first element of the list, which must not be
    // done on an empty one.
    ASSERT_EQ(capture.texts(MSG_TYPE_ERROR).size(), 1u);
    EXPECT_NE(capture.texts(MSG_TYPE_ERROR)
                  .front()
                  .find("its PLL clock input is driven by no atom, not by a CMU PLL"),
              std::string::npos);
  }
  c.wire(cmu_pll, 22, first, DB_CLOCK);
  EXPECT_EQ(CUT_CDR_UTIL::cmuclk_div_get_output_period(first, oport(399)), k_no_period);
  // This query passes through two dividers, and the second one has its doubling switched on. The
  // result must still be the exact unknown value: twice -2147483647 does not fit in an int, so an
  // unknown period has to be passed on without scaling.
  EXPECT_EQ(CUT_CDR_UTIL::cmuclk_div_get_output_period(second, oport(399)), k_no_period);
  EXPECT_EQ(CUT_CDR_UTIL::cmuclk_div_get_output_period(second, oport(402)), k_no_period);
  // Output 400 exists on the atom and carries the link to the next divider, yet the period query
  // refuses it. It answers for 399 and 402.
  EXPECT_NE(internal_error_of([&] { CUT_CDR_UTIL::cmuclk_div_get_output_period(second, oport(400)); })
                .find("Unknown output port"),
            std::string::npos);
  // The argument is the PLL itself, which carries another wysiwyg type than the dividers. A wrong
  // kind of atom is an internal error here, not a reported message with an unknown period.
  EXPECT_EQ(internal_error_of([&] { CUT_CDR_UTIL::cmuclk_div_get_output_period(cmu_pll, oport(399)); }),
            "cmuclk_div_get_output_period can only be called with CMU_CLOCK_DIVIDER atom");
  // A ring of PCLKIN dividers has no PLL to start from.
  CDB_ATOM_NODE* a = divider("a");
  CDB_ATOM_NODE* b = divider("b");
  for (CDB_ATOM_NODE* d : {a, b}) ASSERT_TRUE(family.get()->set_bool_data(d, CGA_BOOL_CMU_CLKDIV_PCLKIN, true));
  ASSERT_TRUE(family.get()->set_bool_data(a, CGA_BOOL_CMU_CLKDIV_PERIOD_DOUBLED, false));
  ASSERT_TRUE(family.get()->set_bool_data(b, CGA_BOOL_CMU_CLKDIV_PERIOD_DOUBLED, false));
  c.wire(a, 400, b, 462);
  // Closes the ring: a takes its period from b and b from a. The query below must come to an end
  // and give the unknown value; following input 462 without a stop would never return.
  c.wire(b, 400, a, 462);
  EXPECT_EQ(CUT_CDR_UTIL::cmuclk_div_get_output_period(a, oport(402)), k_no_period);
  // A divider read from a file without the settings its period follows: reported, period unknown.
  struct MISSING {
    const char* name;
    // Returns void because a fatal gtest assertion inside it leaves the function it stands in.
    // Such a failure ends the lambda but not the test, which goes on with the next statement.
    std::function<void(CDB_ATOM_NODE*)> settings;
    const char* missing;
  };
  // The two rows show the order in which settings are needed. Without PCLKIN nothing else is asked
  // for; with PCLKIN false the clock index becomes the next one missed, and the report names it.
  const MISSING missing[] = {
      {"no_choice", [](CDB_ATOM_NODE*) {}, "CGA_BOOL_CMU_CLKDIV_PCLKIN"},
      {"no_index",
       [&](CDB_ATOM_NODE* d) { ASSERT_TRUE(family.get()->set_bool_data(d, CGA_BOOL_CMU_CLKDIV_PCLKIN, false)); },
       "CGA_INT_CMU_CLKDIV_INCLK_INDEX"},
  };
  for (const MISSING& m : missing) {
    SCOPED_TRACE(m.name);
    CDB_ATOM_NODE* d = divider(m.name);
    m.settings(d);
    // The clock is wired here so that the missing setting is the one thing wrong with the atom,
    // and the report cannot be the one about an undriven clock.
    c.wire(cmu_pll, 22, d, DB_CLOCK);
    // Starts at a value other than the unknown period, so the check after the report proves that
    // the call really returned it.
    int period = 0;
    EXPECT_NE(reports_of([&] { period = CUT_CDR_UTIL::cmuclk_div_get_output_period(d, oport(399)); })
                  .find(std::string("it holds no ") + m.missing + "; it has no output period"),
              std::string::npos);
    EXPECT_EQ(period, k_no_period);
  }
  // The members no atom satisfies.
  EXPECT_EQ(internal_error_of([&] { CUT_CDR_UTIL::cmu_pll_get_output_period(cmu_pll); }), "cmu_pll_atom->is_hssi_cmu_pll()");
  EXPECT_EQ(internal_error_of([&] { CUT_CDR_UTIL::rx_get_cruclk_period(cmu_pll); }), "atom != 0 && atom->is_hssi_rx()");
  EXPECT_EQ(internal_error_of([&] { CUT_CDR_UTIL::tx_get_coreclk_period(cmu_pll); }), "atom != 0 && atom->is_hssi_tx()");
  // Unlike the three queries above, these do not raise an error for an atom of the wrong kind.
  // They answer 0, -1 and false, so a caller cannot compare with one common "unknown" value.
  EXPECT_EQ(CUT_CDR_UTIL::rx_get_clkout_period(cmu_pll), 0);
  EXPECT_EQ(CUT_CDR_UTIL::tx_get_serclk_period(cmu_pll), -1);
  EXPECT_FALSE(CUT_CDR_UTIL::rx_use_double_data_data_mode(cmu_pll));
}

TEST(CutCdrUtil, TransceiverDifferentialPinsOfOlderDevices) {
  // No current device: the older rules. An input pin feeding a reference clock's input 71.
  IO_CELLS c;
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  CDB_ATOM_TYPE refclk_type = dynamic_type("cut_cdr_test_refclk", {CDB_KIND_REFCLK});
  // The kinds on the dynamic type make the atom a pin and give it its direction. The older rules
  // need both, as a pin without direction is not accepted.
  CDB_ATOM_NODE* pin = c.b().netlist().create_dynamic(dynamic_type("cut_cdr_test_in_pin", {CDB_KIND_PIN, CDB_KIND_INPUT}),
                                                      "pin", {}, {{oport(9), 0}});
  CDB_ATOM_NODE* ref = c.b().netlist().create_dynamic(refclk_type, "ref", {{iport(71), 0}}, {{oport(388), 0}});
  c.wire(pin, 9, ref, 71);
  // Starts true so that the false expected below has to be written by the call.
  bool shared = true;
  EXPECT_TRUE(CUT_CDR_UTIL::is_hssi_differential_pin(pin, &shared));
  EXPECT_FALSE(shared);
  // The reference clock also drives a non-reference-clock input: shared.
  c.wire(ref, 388, c.lut("logic"), DB_DATA_A);
  // The flag is still false from the first query, so true must be written now. Being shared does
  // not take the pin out of the differential class: both answers are true together.
  EXPECT_TRUE(CUT_CDR_UTIL::is_hssi_differential_pin(pin, &shared));
  EXPECT_TRUE(shared);
  // Not feeding a reference clock: the standard decides (values 73 and 112 always, 56/68/72 with a
  // coupling assignment).
  CDB_ATOM_NODE* other = c.b().netlist().create_dynamic(dynamic_type("cut_cdr_test_in_pin", {CDB_KIND_PIN, CDB_KIND_INPUT}),
                                                        "other", {}, {{oport(9), 0}});
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  // Coupling assignments are found through the netlist's namespace under the name of the pin, so
  // it must be attached before the rows add assignments for "other".
  c.b().netlist().set_namespace(ns);
  struct ROW {
    int standard;
    const char* coupling;
    bool expected;
  };
  HDB_ASSIGNMENT* coupling = nullptr;
  // A coupling helps just the standards that ask for one: 56 alone is false and with
  // REFCLK_COUPLING_OCT true, while 12 stays false with the same coupling. The value counts too,
  // since 68 with "NONE" is false.
  for (const ROW row : {ROW{73, nullptr, true}, ROW{112, nullptr, true}, ROW{56, nullptr, false}, ROW{12, nullptr, false},
                        ROW{56, "REFCLK_COUPLING_OCT", true}, ROW{72, "REFCLK_COUPLING_3", true},
                        ROW{68, "NONE", false}, ROW{12, "REFCLK_COUPLING_OCT", false}}) {
    SCOPED_TRACE(testing::Message() << row.standard << (row.coupling ? row.coupling : ""));
    // The atom and namespace are shared by all rows, so the previous row's assignment has to go
    // first. Otherwise the coupling written for 72 would still be on the pin when 68 is tested
    // with "NONE".
    if (coupling != nullptr) ns->remove_assignment(coupling);
    coupling = row.coupling ? platform::test::add_assignment(ns, ACF_VAR_CDR_REFCLK_COUPLING, row.coupling, "other")
                            : nullptr;
    ASSERT_TRUE(family.get()->set_enum_data(other, CGA_ENUM_IO_STANDARD, row.standard));
    // The second argument may be null when the caller does not care whether the reference clock is
    // shared.
    EXPECT_EQ(CUT_CDR_UTIL::is_hssi_differential_pin(other, nullptr), row.expected);
  }
  // An atom that is no pin is simply not a differential pin; a null atom is an internal error.
  EXPECT_FALSE(CUT_CDR_UTIL::is_hssi_differential_pin(c.lut("not_a_pin"), nullptr));
  EXPECT_EQ(internal_error_of([] { CUT_CDR_UTIL::is_hssi_differential_pin(nullptr, nullptr); }), "atom != NULL");
}

// Under the older rules a pin's direction decides which side is read: an input pin whose data
// output feeds a reference clock is a transceiver pin; the same pin a file left without direction
// is not.
TEST(CutCdrUtil, OlderRulesReadOnlyPinsWithADirection) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "marked input" : "no direction");
    IO_CELLS c;
    CDB_ATOM_NODE* ref = c.b().atom(CDB_ATOM_PELGAR_REFCLK_INPUT_ENUM, "ref", {{iport(71), 0}}, {});
    CDB_ATOM_NODE* pin = c.b().atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "pin", {}, {{oport(9), 0}});
    // The pad type says nothing about direction, so this bit is the one difference between the two
    // passes. The wiring to the reference clock is the same in both.
    if (marked) pin->set_bit(CDB_ATOM_BITS_INPUT);
    c.wire(pin, 9, ref, 71);
    // Calls the older rules by their own entry point, so the result does not hang on which device
    // is current.
    EXPECT_EQ(CUT_CDR_UTIL::is_hssi_differential_pin_pre_dravon(pin, nullptr), marked);
  }
}

// Under the older rules an input pin whose input buffer feeds a clock buffer's reference-clock input
// is a transceiver pin when the clock buffer's clock output goes on to a reference clock; a clock
// buffer whose clock output feeds nothing, or that has none (a netlist file may hold one), leads
// nowhere.
TEST(CutCdrUtil, OlderRulesFollowTheInputBufferThroughAClockBuffer) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  const CDB_ATOM_TYPE clkbuf_type = dynamic_type("cut_cdr_test_clkbuf", {CDB_KIND_CLKBUF});
  const CDB_ATOM_TYPE refclk_type = dynamic_type("cut_cdr_test_refclk", {CDB_KIND_REFCLK});
  const struct {
    const char* what;
    bool clock_out;
    // Needs clock_out as well, because the wire to the reference clock starts at output 22.
    bool feeds_refclk;
    bool expected;
  } rows[] = {
      {"clock output feeding a reference clock", true, true, true},
      {"clock output feeding nothing", true, false, false},
      {"no clock output", false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    IO_CELLS c;
    CDB_ATOM_NODE* pin = c.pad("pin");
    pin->set_bit(CDB_ATOM_BITS_INPUT);
    CDB_ATOM_NODE* ibuf = c.ibuf("pin_ibuf");
    c.wire(pin, 116, ibuf, 10);
    // Left empty for the last row, so the clock buffer is created without output 22 at all. The
    // search has to cope with the port being absent, not just with one that has no load.
    std::vector<CDB_OPORT_SLOT> outs;
    if (row.clock_out) outs.push_back({oport(22), 0});
    CDB_ATOM_NODE* buf = c.b().netlist().create_dynamic(clkbuf_type, "buf", {{iport(71), 0}}, outs);
    // Completes the path pin 116 to buffer input 10, then buffer output 114 to clock buffer input
    // 71. The last step, clock buffer output 22 to the reference clock, is made for the first row.
    c.wire(ibuf, 114, buf, 71);
    if (row.feeds_refclk) {
      CDB_ATOM_NODE* ref = c.b().netlist().create_dynamic(refclk_type, "ref", {{iport(71), 0}}, {});
      c.wire(buf, 22, ref, 71);
    }
    EXPECT_EQ(CUT_CDR_UTIL::is_hssi_differential_pin_pre_dravon(pin, nullptr), row.expected);
  }
}

// The newer rules read the layout's port lists, kept per part: a compile on another device reads its
// own.
TEST(CutCdrUtil, TransceiverDifferentialPinsFromTheLayoutOfEachDevice) {
  // Builds a device whose layout holds one cluster with the given port list. The layout is put in
  // front of the "banks" key and ends in a comma to keep the JSON well formed; that key must be in
  // the base text, because inserting at a position that was not found throws.
  auto device_with = [](int part, const std::string& connections) {
    std::string text = pair_device_text("PELGAR");
    const std::string layout = R"("transceiver_layout": {"calibration_elements": [], "clusters": [{"kind": "TX_CHANNEL", "elements": [], "connections": )" +
                               connections + "}]},\n";
    text.insert(text.find("\"banks\""), layout);
    // The part number goes into the family text for both the device and its one part. Every row
    // uses its own number, so lists kept for one part cannot answer for the next.
    const std::string family_text = R"({"format": "korvan-device-family", "version": 1, "family": "PELGAR", "typical_part": "P1-A", "devices": [{"name": "P1", "number": )" +
                                    std::to_string(part) + R"(, "file": "p1.device.json"}], "parts": [{"name": "P1-A", "number": )" +
                                    std::to_string(part) + R"(, "device": "P1", "temperature": "INDUSTRIAL"}]})";
    std::string error;
    auto device = platform::test::device_from_texts(family_text, "p.family.json", text, "p1.device.json", part, &error);
    // Not a fatal assertion, because those cannot be used in a function that returns a value. On
    // failure the reason is logged and the null device is returned.
    EXPECT_NE(device, nullptr) << error;
    return device;
  };
  IO_CELLS c;
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  CDB_ATOM_NODE* tx = c.b().atom(CDB_ATOM_PELGAR_IOPLL_ENUM, "tx", {{iport(21577), 0}}, {{oport(4811), 0}});
  CDB_ATOM_NODE* out_pad = c.pad("out_pad");
  out_pad->set_bit(CDB_ATOM_BITS_OUTPUT);
  CDB_ATOM_NODE* o = c.obuf("o");
  c.obuf_to_pad(o, out_pad);
  // Completes the output side: tx output 4811 drives buffer input 9, and the buffer drives the
  // pad. The input side below runs the other way, from pad through buffer output 114 to tx input
  // 21577.
  c.wire(tx, 4811, o, 9);
  CDB_ATOM_NODE* lonely = c.pad("lonely");  // an output pin without an output buffer
  lonely->set_bit(CDB_ATOM_BITS_OUTPUT);
  CDB_ATOM_NODE* in_pad = c.pad("in_pad");
  in_pad->set_bit(CDB_ATOM_BITS_INPUT);
  CDB_ATOM_NODE* i = c.ibuf("i");
  c.pad_to_ibuf(in_pad, i);
  c.wire(i, 114, tx, 21577);
  struct ROW {
    int part;
    const char* connections;
    bool out_expected;
    bool in_expected;
  };
  // The second and fifth numbers of an entry are the driving and the driven port, and both must
  // match: 4811 with 9 fits the output side, 4811 with 10 does not. Part 9305 pairs 114 with 9,
  // ports that each occur in the netlist but not on one connection, so neither pin qualifies. Part
  // 9306 lists the output side alone, which leaves the input pin false.
  for (const ROW& row : {ROW{9303, "[[0, 4811, 0, 0, 9, 0], [0, 114, 0, 0, 21577, 0]]", true, true},
                         ROW{9304, "[[0, 4811, 0, 0, 10, 0], [0, 115, 0, 0, 21577, 0]]", false, false},
                         ROW{9305, "[[0, 114, 0, 0, 9, 0]]", false, false},
                         ROW{9306, "[[0, 4811, 0, 0, 9, 0]]", true, false}}) {
    SCOPED_TRACE(row.part);
    // Current for this pass alone. The netlist stays the same throughout, so a change in the
    // answers can come just from the device.
    platform::SCOPED_CURRENT_DEVICE current(device_with(row.part, row.connections));
    EXPECT_EQ(CUT_CDR_UTIL::is_hssi_differential_pin(out_pad, nullptr), row.out_expected);
    EXPECT_EQ(CUT_CDR_UTIL::is_hssi_differential_pin(in_pad, nullptr), row.in_expected);
    EXPECT_FALSE(CUT_CDR_UTIL::is_hssi_differential_pin(o, nullptr));
    EXPECT_FALSE(CUT_CDR_UTIL::is_hssi_differential_pin(lonely, nullptr));
  }
  // Without layout data the lists are not read.
  EXPECT_FALSE(CUT_CDR_UTIL::compute_bufin_bufout_connections());
}

TEST(CutDqsUtil, WireLutChainsToTheirSource) {
  using cut_lc_test::cell;
  using cut_lc_test::set_mask;
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_DRAVON);
  // A value of n builds n + 1 LUTs, since the loop below includes its end. The start LUT is at
  // depth 0, so 10 puts the last LUT at depth 10, which is still followed, and 11 puts it at depth
  // 11, where the search gives up.
  for (int chain : {0, 3, 10, 11}) {
    SCOPED_TRACE(chain);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* src = b.ff("src");
    CDB_ATOM_NODE* from = src;
    DB_OUTPUT_PORT_TYPE from_port = DB_REG_OUT;
    for (int i = 0; i <= chain; ++i) {
      CDB_ATOM_NODE* lut = cell(b, "w" + std::to_string(i));
      // The pattern 1010 repeated over the 64 entries of a six-input table makes the output equal
      // to the lowest input, so the LUT only passes data A on.
      set_mask(lut, 6, 0xAAAAAAAAAAAAAAAAull);
      b.wire(from, from_port, lut, DB_DATA_A);
      from = lut;
      from_port = DB_COMB_OUT;
    }
    cut_lc_test::sink(b, NETLIST_BUILDER::out(from, DB_COMB_OUT), "dst");
    CDB_ATOM_NODE* start = from;
    // A value that is neither null nor a real terminal and is never dereferenced here. It makes
    // sure the null expected for the chain that is too long was written by the call.
    CDB_ATOM_OTERM* src_oterm = reinterpret_cast<CDB_ATOM_OTERM*>(1);
    platform::MSG_CAPTURE capture;
    // The message about giving up is a debug line, so the level is raised around this one call and
    // set back to 0 right after it. The capture must already exist at this point.
    platform::msg_debug_enable("CUT", 2);
    CDB_ATOM_NODE* found = CUT_DQS_UTIL::dqs_get_source_atom_of_wire_lut(start, &src_oterm);
    platform::msg_debug_enable("CUT", 0);
    if (chain <= 10) {
      EXPECT_EQ(found, src);
      EXPECT_EQ(src_oterm, NETLIST_BUILDER::out(src, DB_REG_OUT));
    } else {
      EXPECT_EQ(found, nullptr);
      EXPECT_EQ(src_oterm, nullptr);
      ASSERT_FALSE(capture.debug_lines().empty());
      EXPECT_EQ(capture.debug_lines().back().text,
                "Bailing out of cut_dqs_get_source_atom_of_wire_lut() -- DQS Recursion depth is: 11");
    }
  }
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* two = cell(b, "two");
  // The pattern 1000 gives one only when the two lowest inputs are both one. That is neither a
  // wire nor an inverter, even though data A is the only input wired, so the start atom is
  // refused.
  set_mask(two, 6, 0x8888888888888888ull);
  CDB_ATOM_NODE* src = b.ff("src");
  b.wire(src, DB_REG_OUT, two, DB_DATA_A);
  cut_lc_test::sink(b, NETLIST_BUILDER::out(two, DB_COMB_OUT), "dst");
  CDB_ATOM_OTERM* src_oterm = nullptr;
  EXPECT_EQ(internal_error_of([&] { CUT_DQS_UTIL::dqs_get_source_atom_of_wire_lut(two, &src_oterm); }),
            "CUT_LCELL_UTIL::atom_is_wire_lut(wire_lut) || CUT_LCELL_UTIL::atom_is_inverter_lut(wire_lut)");
  EXPECT_EQ(internal_error_of([&] { CUT_DQS_UTIL::dqs_get_source_atom_of_wire_lut(nullptr, &src_oterm); }),
            "wire_lut != 0");
}

TEST(CutDqsUtil, DllAndCaptureRegisters) {
  IO_CELLS c;
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  c.b().netlist().set_namespace(ns);
  CDB_ATOM_NODE* dqs = c.b().atom(CDB_ATOM_PELGAR_IOPLL_ENUM, "dqs", {{iport(271), 0}}, {});
  CDB_ATOM_NODE* dll = c.b().atom(CDB_ATOM_PELGAR_IOPLL_ENUM, "dll", {}, {{oport(255), 0}, {oport(9), 0}});
  EXPECT_EQ(CUT_DQS_UTIL::get_dll_for_dqs(dqs), nullptr);
  c.wire(dll, 9, dqs, 271);
  EXPECT_EQ(CUT_DQS_UTIL::get_dll_for_dqs(dqs), nullptr) << "the source must be the delay-control output";
  // Input 271 gets the delay-control output as its driver in place of output 9 of the same atom.
  // The answer changes from null to that atom, so it is the driving port that counts.
  c.wire(dll, 255, dqs, 271);
  EXPECT_EQ(CUT_DQS_UTIL::get_dll_for_dqs(dqs), dll);
  EXPECT_EQ(CUT_DQS_UTIL::get_dll_input_port_width(dqs, iport(271)), 0u);

  CDB_ATOM_NODE* reg = c.reg("reg", "IO_IN_FF");
  EXPECT_FALSE(CUT_DQS_UTIL::is_dq_capture_register(reg));
  // The assignment is made on the name "reg". The same register was answered false just before, so
  // nothing but the assignment makes it a capture register.
  platform::test::add_assignment(ns, ACF_VAR_DQ_CAPTURE_REGISTER, "EXEMPT", "reg");
  EXPECT_TRUE(CUT_DQS_UTIL::is_dq_capture_register(reg));
  EXPECT_FALSE(CUT_DQS_UTIL::is_dq_capture_register(dll));
  EXPECT_FALSE(CUT_DQS_UTIL::is_dq_capture_emulation_register(reg));
  // Registers read from a file: an output left unnamed carries no assignment; a register without
  // its output is reported.
  CDB_ATOM_NODE* unnamed = c.b().atom(CDB_ATOM_DRAVON_FF_ENUM, "unnamed", {}, {{DB_REG_OUT, 0}});
  // Gives the output a name for which the namespace holds no assignment. This must lead to a
  // silent false: the report text is expected to be empty.
  NETLIST_BUILDER::out(unnamed, DB_REG_OUT)->set_name("not_in_names");
  bool capture = true;
  EXPECT_EQ(reports_of([&] { capture = CUT_DQS_UTIL::is_dq_capture_register(unnamed); }), "");
  EXPECT_FALSE(capture);
  CDB_ATOM_NODE* no_output = c.b().atom(CDB_ATOM_DRAVON_FF_ENUM, "no_output", {}, {});
  // Set to true again so that the false below has to come from the call. Here the answer comes
  // with a report, because a register without its register output is a defect of the netlist and
  // not an ordinary "no".
  capture = true;
  EXPECT_NE(reports_of([&] { capture = CUT_DQS_UTIL::is_dq_capture_register(no_output); })
                .find("the register has no register output; it is no DQ capture register"),
            std::string::npos);
  EXPECT_FALSE(capture);
}

TEST(CutDprioUtil, RegistersOfTheReconfigurationControllerThroughLogic) {
  using cut_lc_test::cell;
  using cut_lc_test::set_mask;
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_DRAVON);
  NETLIST_BUILDER b("top");
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  b.netlist().set_namespace(ns);
  CDB_ATOM_NODE* reg = b.ff("reg");
  NETLIST_BUILDER::out(reg, DB_REG_OUT)->set_registered(true);
  // reg -> l1 -> l2 -> sink, and a ring l2 -> l1.
  CDB_ATOM_NODE* l1 = cell(b, "l1");
  CDB_ATOM_NODE* l2 = cell(b, "l2");
  // Both LUTs combine two inputs, so the search has to pass through real logic and not just
  // through LUTs that act as wires.
  set_mask(l1, 6, 0x8888888888888888ull);
  set_mask(l2, 6, 0x8888888888888888ull);
  b.wire(reg, DB_REG_OUT, l1, DB_DATA_A);
  b.wire(l2, DB_COMB_OUT, l1, DB_DATA_B);
  b.wire(l1, DB_COMB_OUT, l2, DB_DATA_A);
  CDB_ATOM_NODE* dst = b.ff("dst");
  b.wire(l2, DB_COMB_OUT, dst, DB_DATA_IN);
  CDB_ATOM_ITERM* start = NETLIST_BUILDER::in(dst, DB_DATA_IN);
  // Without the assignment the ring is searched to its end.
  EXPECT_FALSE(CUT_DPRIO_UTIL::is_iterm_fed_by_dprio(start, 10, true));
  platform::test::add_assignment(ns, ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, "ON", "reg");
  // The depth counts atoms going back from the terminal: l2 is the first, l1 the second and reg
  // the third. So 3 is just enough, 2 stops at l1, and 0 looks at nothing.
  EXPECT_TRUE(CUT_DPRIO_UTIL::is_iterm_fed_by_dprio(start, 3, true));
  EXPECT_FALSE(CUT_DPRIO_UTIL::is_iterm_fed_by_dprio(start, 2, true)) << "the register is three atoms deep";
  EXPECT_FALSE(CUT_DPRIO_UTIL::is_iterm_fed_by_dprio(start, 0, true));
  // This query looks at the direct driver alone. Data A of l1 is driven by reg and qualifies; the
  // input of dst is driven by l2 and does not, although the depth search above finds reg behind
  // it.
  EXPECT_TRUE(CUT_CDR_UTIL::is_ost2vhr_reconfig_connected(NETLIST_BUILDER::in(l1, DB_DATA_A)));
  EXPECT_FALSE(CUT_CDR_UTIL::is_ost2vhr_reconfig_connected(start));
  // The cast gives the null pointer the terminal type. A null terminal is answered false here,
  // while the depth search below treats it as an internal error.
  EXPECT_FALSE(CUT_CDR_UTIL::is_ost2vhr_reconfig_connected(static_cast<CDB_ATOM_ITERM*>(nullptr)));
  EXPECT_EQ(internal_error_of([] { CUT_DPRIO_UTIL::is_iterm_fed_by_dprio(nullptr, 1, true); }), "iterm != 0");
}

}  // namespace
