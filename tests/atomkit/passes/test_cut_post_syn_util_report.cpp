// The post-synthesis results report (messages, sub-messages, regression-store keys), the register
// and logic-cell statistics, the removal of unused input pins and the JTAG reserved-pin flags.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cut_atom_io.h"
#include "cut_post_syn_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/tst_regtest.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_project_files.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/internal_errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"
#include "tests/atomkit/passes/passes_fixture.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

using passes_test::iport;
using passes_test::oport;

// A pin that is no IO pad.
CDB_ATOM_TYPE plain_pin_type() {
  // The static local registers the primitive on the first call only. Later calls return the same
  // type, so the tests that need it can share it without registering the name twice.
  static const CDB_ATOM_TYPE type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "cut_psu_test_pin";
    p.kinds = platform::detail::cdb_kind_set({CDB_KIND_PIN});
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return type;
}

// A netlist with helpers for pads and their buffers. Overrides and the regression store are
// process-wide, so they are cleared on entry as well as on exit: a test neither inherits values
// from an earlier one nor leaves its own behind.
struct DESIGN : passes_test::NAMED_NETLIST {
  DESIGN() {
    platform::cfg_clear_overrides();
    platform::tst_clear();
  }
  ~DESIGN() {
    platform::tst_clear();
    platform::cfg_clear_overrides();
  }
  // An input pad and its buffer; returns the pad.
  CDB_ATOM_NODE* input_pad(const std::string& name) {
    // The pad's output 116 feeds the buffer's input 10, and the buffer's output 114 stays open.
    // Until a caller wires that output, the pad counts as an input pin that drives no logic.
    CDB_ATOM_NODE* pad = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, name, {{iport(25), 0}}, {{oport(116), 0}});
    pad->set_bit(CDB_ATOM_BITS_INPUT);
    CDB_ATOM_NODE* buf = b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, name + "_buf", {{iport(10), 0}}, {{oport(114), 0}});
    b.wire(pad, oport(116), buf, iport(10));
    return pad;
  }
  // Follows the wiring made in input_pad, so it needs a pad that has its buffer. Logic is attached
  // to the buffer's output 114, not to the pad itself.
  CDB_ATOM_NODE* buffer_of(CDB_ATOM_NODE* pad) { return CUT_ATOM_IO::get_input_buffer(pad, nullptr); }
  // Wires driver to buffer input 9 and buffer output 114 to pad input 25, so the signal runs the
  // opposite way from input_pad. The driver must already have the given port.
  CDB_ATOM_NODE* output_pad(const std::string& name, CDB_ATOM_NODE* driver, DB_OUTPUT_PORT_TYPE port) {
    CDB_ATOM_NODE* pad = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, name, {{iport(25), 0}}, {{oport(116), 0}});
    pad->set_bit(CDB_ATOM_BITS_OUTPUT);
    CDB_ATOM_NODE* buf = b.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, name + "_buf", {{iport(9), 0}}, {{oport(114), 0}});
    b.wire(buf, oport(114), pad, iport(25));
    b.wire(driver, port, buf, iport(9));
    return pad;
  }
  std::unique_ptr<CUT_ATOM_IO> io{CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false)};
};

// i1 -> l -> f -> o1; unused inputs i2 (no attributes), i3 (reserved), i4 (negative transceiver
// pin placed after fit), i5 (negative transceiver pin), np (a pin that is no pad); a RAM, a PLL, a
// DSP block and a partition.
void build_mixed(DESIGN& d) {
  // Expected totals follow from this list. Input pins are i1 to i5 and np, so 6; with 1 output
  // pin, 1 logic cell, 1 RAM, 1 PLL, 1 DSP block and 1 partition the report says 12 resources. The
  // register and the pad buffers are not in that sum.
  NETLIST_BUILDER& b = d.b;
  CDB_ATOM_NODE* i1 = d.input_pad("i1");
  CDB_ATOM_NODE* l = b.lut("l", 1);
  CDB_ATOM_NODE* f = b.ff("f");
  b.wire(d.buffer_of(i1), oport(114), l, DB_DATA_A);
  b.wire(l, DB_COMB_OUT, f, DB_DATA_IN);
  d.output_pad("o1", f, DB_REG_OUT);
  // Of the five inputs without fan-out, i3 and i4 are excused and i2, i5 and np are reported,
  // which gives the 3 in the header message.
  d.input_pad("i2");
  CDB_ATOM_NODE* i3 = d.input_pad("i3");
  d.io->set_io_reserved_pin_type(i3, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(2));
  CDB_ATOM_NODE* i4 = d.input_pad("i4");
  d.io->set_hssi_neg(i4, true);
  i4->set_bit(CDB_ATOM_BITS_POST_FIT);
  CDB_ATOM_NODE* i5 = d.input_pad("i5");
  d.io->set_hssi_neg(i5, true);
  // Has the input direction but is neither a pad nor followed by a buffer, so its own unconnected
  // output decides that it drives nothing.
  CDB_ATOM_NODE* np = b.netlist().create_dynamic(plain_pin_type(), "np", {}, {{DB_COMB_OUT, 0}});
  np->set_bit(CDB_ATOM_BITS_INPUT);
  b.atom(CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "ram", {}, {});
  b.atom(CDB_ATOM_VELMORAV_PLL_ENUM, "pll", {}, {});
  b.atom(CDB_ATOM_MAC_52_ENUM, "mac", {}, {});
  b.box("part", {}, {});
  b.netlist().set_namespace(d.ns);
}

// One report case. The ids are compared as a complete ordered list, with a leading minus marking a
// sub-message, while texts may be shorter and is compared with the first messages only.
struct REPORT_ROW {
  const char* what;
  // A plain function pointer, so it takes build_mixed or a lambda without captures.
  void (*build)(DESIGN&);
  DEV_FAMILY_ENUM family;
  std::vector<std::string> ids;
  std::vector<std::string> texts;  // of the summary and its first sub-messages
};

TEST(CutReportResults, MessagesAndSubMessagesOnFixtures) {
  const std::vector<REPORT_ROW> rows = {
      {"empty netlist: input and output pins always",
       [](DESIGN&) {},
       DEV_FAMILY_PELGAR,
       {"21057", "-21058", "-21059"},
       {"Implemented 0 device resources after synthesis - the final resource count might be different",
        "Implemented 0 input pins", "Implemented 0 output pins"}},
      {"every input pin drives logic: no header",
       [](DESIGN& d) {
         // The LUT drives nothing itself and is still counted: 1 input pin and 1 logic cell make 2
         // resources. The input's buffer has a fan-out, so the 21074 header does not appear.
         CDB_ATOM_NODE* l = d.b.lut("l", 1);
         d.b.wire(d.buffer_of(d.input_pad("i")), oport(114), l, DB_DATA_A);
         d.b.netlist().set_namespace(d.ns);
       },
       DEV_FAMILY_PELGAR,
       {"21057", "-21058", "-21059", "-21061"},
       {"Implemented 2 device resources after synthesis - the final resource count might be different",
        "Implemented 1 input pins", "Implemented 0 output pins", "Implemented 1 logic cells"}},
      {"pins marked bidirectional and output: the bidirectional row only when there is one",
       [](DESIGN& d) {
         // Neither pad is wired, yet no 21074 appears, because the drive check concerns input
         // pins. The direction bit alone chooses the row: 1 output and 1 bidirectional pin give 2
         // resources.
         d.b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "bi", {{iport(25), 0}}, {{oport(116), 0}})->set_bit(CDB_ATOM_BITS_BIDIR);
         d.b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "out", {{iport(25), 0}}, {})->set_bit(CDB_ATOM_BITS_OUTPUT);
         d.b.netlist().set_namespace(d.ns);
       },
       DEV_FAMILY_PELGAR,
       {"21057", "-21058", "-21059", "-21060"},
       {"Implemented 2 device resources after synthesis - the final resource count might be different",
        "Implemented 0 input pins", "Implemented 1 output pins", "Implemented 1 bidirectional pins"}},
      {"mixed design",
       build_mixed,
       DEV_FAMILY_PELGAR,
       {"21074", "-15610", "-15610", "-15610", "21057", "-21058", "-21059", "-21061", "-21064", "-21065",
        "-21062", "-21071"},
       {"Design contains 3 input pin(s) that do not drive logic", "No output dependent on input pin \"i2\"",
        "No output dependent on input pin \"i5\"", "No output dependent on input pin \"np\"",
        "Implemented 12 device resources after synthesis - the final resource count might be different",
        "Implemented 6 input pins", "Implemented 1 output pins", "Implemented 1 logic cells",
        "Implemented 1 RAM segments", "Implemented 1 PLLs", "Implemented 1 DSP elements",
        "Implemented 1 partitions"}},
      {"a cell feeding one register counts in families 38 to 40",
       build_mixed,
       static_cast<DEV_FAMILY_ENUM>(39),
       {"21074", "-15610", "-15610", "-15610", "21057", "-21058", "-21059", "-21061", "-21064", "-21065",
        "-21062", "-21071"},
       {"Design contains 3 input pin(s) that do not drive logic", "No output dependent on input pin \"i2\"",
        "No output dependent on input pin \"i5\"", "No output dependent on input pin \"np\"",
        "Implemented 13 device resources after synthesis - the final resource count might be different",
        "Implemented 6 input pins", "Implemented 1 output pins", "Implemented 2 logic cells"}},
      {"family 37", build_mixed, static_cast<DEV_FAMILY_ENUM>(37),
       {"21074", "-15610", "-15610", "-15610", "21057", "-21058", "-21059", "-21061", "-21064", "-21065",
        "-21062", "-21071"},
       {"Design contains 3 input pin(s) that do not drive logic", "No output dependent on input pin \"i2\"",
        "No output dependent on input pin \"i5\"", "No output dependent on input pin \"np\"",
        "Implemented 12 device resources after synthesis - the final resource count might be different",
        "Implemented 6 input pins", "Implemented 1 output pins", "Implemented 1 logic cells"}},
      {"family 38", build_mixed, static_cast<DEV_FAMILY_ENUM>(38),
       {"21074", "-15610", "-15610", "-15610", "21057", "-21058", "-21059", "-21061", "-21064", "-21065",
        "-21062", "-21071"},
       {"Design contains 3 input pin(s) that do not drive logic", "No output dependent on input pin \"i2\"",
        "No output dependent on input pin \"i5\"", "No output dependent on input pin \"np\"",
        "Implemented 13 device resources after synthesis - the final resource count might be different",
        "Implemented 6 input pins", "Implemented 1 output pins", "Implemented 2 logic cells"}},
      {"family 40", build_mixed, static_cast<DEV_FAMILY_ENUM>(40),
       {"21074", "-15610", "-15610", "-15610", "21057", "-21058", "-21059", "-21061", "-21064", "-21065",
        "-21062", "-21071"},
       {"Design contains 3 input pin(s) that do not drive logic", "No output dependent on input pin \"i2\"",
        "No output dependent on input pin \"i5\"", "No output dependent on input pin \"np\"",
        "Implemented 13 device resources after synthesis - the final resource count might be different",
        "Implemented 6 input pins", "Implemented 1 output pins", "Implemented 2 logic cells"}},
      {"family 41", build_mixed, static_cast<DEV_FAMILY_ENUM>(41),
       {"21074", "-15610", "-15610", "-15610", "21057", "-21058", "-21059", "-21061", "-21064", "-21065",
        "-21062", "-21071"},
       {"Design contains 3 input pin(s) that do not drive logic", "No output dependent on input pin \"i2\"",
        "No output dependent on input pin \"i5\"", "No output dependent on input pin \"np\"",
        "Implemented 12 device resources after synthesis - the final resource count might be different",
        "Implemented 6 input pins", "Implemented 1 output pins", "Implemented 1 logic cells"}},
  };
  // The family rows probe both edges of the range. In 38, 39 and 40 the cell l, whose only fan-out
  // is the register f, adds one more logic cell, so the count goes from 1 to 2 and the total from
  // 12 to 13; 37 and 41 stay at 12.
  for (const REPORT_ROW& row : rows) {
    SCOPED_TRACE(row.what);
    // Built anew for each row, so the captured messages and the store hold nothing from the row
    // before.
    DESIGN d;
    row.build(d);
    cut_report_results(&d.b.netlist(), row.family, true);
    EXPECT_EQ(d.posted_ids(), row.ids);
    const std::vector<std::string> texts = d.capture.texts();
    // Must be an ASSERT: with fewer messages than expected, the iterator range below would run
    // past the end of texts.
    ASSERT_GE(texts.size(), row.texts.size());
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + row.texts.size()), row.texts);
    // The store is not touched outside regression-test mode.
    std::string value;
    // The lookup itself has to fail, which shows that the report does not create a key that nobody
    // put there.
    EXPECT_FALSE(tst_get_value("General Section", "POST_SYN_RESOURCE_USE", value));
  }
}

// A netlist file can hold a pad that nothing tells the direction of, or an input pad without its
// buffer: the first is reported and counted as no pin, the second judged by its own fan-out. Only
// the disabled call is the caller's fault.
TEST(CutReportResults, PinsOfNoDirectionAreFindingsTheDisabledCallAnInternalError) {
  // The pad has no direction bit. It costs one 25102 message, and it is absent from the drive
  // check as well as from the pin counts.
  DESIGN d;
  d.b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "p", {}, {});
  cut_report_results(&d.b.netlist(), DEV_FAMILY_PELGAR, true);
  EXPECT_EQ(d.posted_ids(), (std::vector<std::string>{"25102", "21057", "-21058", "-21059"}));
  DESIGN e;
  // The netlist is empty and otherwise acceptable, so the error comes from the false argument
  // alone.
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { cut_report_results(&e.b.netlist(), DEV_FAMILY_PELGAR, false); }),
            "mgr");
  DESIGN f;
  // The pad has an output port but no buffer behind it. The check falls back to the pad's own
  // fan-out, finds none and reports it like any other idle input.
  f.b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "lone", {}, {{oport(116), 0}})->set_bit(CDB_ATOM_BITS_INPUT);
  cut_report_results(&f.b.netlist(), DEV_FAMILY_PELGAR, true);
  EXPECT_EQ(f.posted_ids(), (std::vector<std::string>{"21074", "-15610", "21057", "-21058", "-21059"}));
}

// The drive check of one input pad whose buffer drives nothing: a reservation or the negative
// transceiver pin placed after the fit excuse it, the property present but not so does not.
TEST(CutReportResults, UnusedInputPadIsExcusedOnlyByItsPropertiesValues) {
  // The two integer fields tell an absent property from one that is present with the value 0, a
  // difference a bool could not express.
  struct ROW {
    const char* what;
    int reserved_type;  // -1: no reservation property
    int hssi_neg;       // -1: no property; 0 or 1: its value
    bool post_fit;
    bool warned;
  };
  // The rows pair each excuse with a near miss: reservation 2 against 0, the transceiver property
  // with and without the post-fit bit, and the post-fit bit with the property false. Both halves
  // of the transceiver rule are therefore needed.
  const ROW rows[] = {
      {"no property", -1, -1, false, true},
      {"reserved", 2, -1, false, false},
      {"reservation property, not reserved", 0, -1, false, true},
      {"negative transceiver pin after the fit", -1, 1, true, false},
      {"negative transceiver pin before the fit", -1, 1, false, true},
      {"transceiver property false, after the fit", -1, 0, true, true},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    DESIGN d;
    CDB_ATOM_NODE* pad = d.input_pad("i");
    // A negative value skips the setter altogether, which leaves the pad without the property
    // instead of storing a value for it.
    if (row.reserved_type >= 0) d.io->set_io_reserved_pin_type(pad, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(row.reserved_type));
    if (row.hssi_neg >= 0) d.io->set_hssi_neg(pad, row.hssi_neg == 1);
    if (row.post_fit) pad->set_bit(CDB_ATOM_BITS_POST_FIT);
    d.b.netlist().set_namespace(d.ns);
    cut_report_results(&d.b.netlist(), DEV_FAMILY_PELGAR, true);
    // The two lists differ only in the header and its sub-message. An excused pin is still an
    // input pin and stays in the resource summary.
    const std::vector<std::string> warned = {"21074", "-15610", "21057", "-21058", "-21059"};
    const std::vector<std::string> quiet = {"21057", "-21058", "-21059"};
    EXPECT_EQ(d.posted_ids(), row.warned ? warned : quiet);
  }
}

// The value before acts as the request: a key that holds "on" in any letter case is replaced by
// its statistics, and another value must come back unchanged.
struct STORE_ROW {
  const char* what;
  std::vector<std::pair<std::string, std::string>> store;  // key, value before
  std::vector<std::pair<std::string, std::string>> after;  // key, value after
};

TEST(CutReportResults, RegressionStoreKeysAreWrittenWhenAskedFor) {
  // The string holds a line break and padding that belong to the stored value, so the comparison
  // is exact to the blank. Its numbers come from build_mixed: 6 inputs, 1 output, 1 logic cell and
  // 1 RAM; the PLL, the DSP block and the partition have no column here.
  const std::string resource_line =
      "6 inputs 1 outputs 0 bidirs, \n                 1 lcells, 0 pterms, 0 sexps, 1 ram segments, 0 cam "
      "segments, 0 tri elements";
  // "yes", "off" and "ONE" stay as they are, the last showing that the whole word must match and
  // not just its beginning. In the resource line, 7 pins are 6 inputs and 1 output, 6 buffers are
  // those of i1 to i5 and o1, and the 2 others are the PLL and the partition.
  const std::vector<STORE_ROW> rows = {
      {"all four", {{"SCL_RESOURCE_USED", "on"}, {"POST_SYN_RESOURCE_USE", "ON"}, {"POST_SYN_LCELL_USE", "On"},
                    {"POST_SYN_FF_USE", "oN"}},
       {{"SCL_RESOURCE_USED", resource_line},
        {"POST_SYN_RESOURCE_USE", "1 lcell combs, 1 ffs, 1 rams, 1 dsps, 7 pins, 6 I/O bufs, 2 others"},
        {"POST_SYN_LCELL_USE", "lcell combs: 0 shared arith, 0 plain arith, 0 mixed-mode, 0 extended, 1 vanilla"},
        {"POST_SYN_FF_USE", "ffs: 1 total\n    - plain  : 1\n"}}},
      {"a value other than on", {{"SCL_RESOURCE_USED", "yes"}, {"POST_SYN_FF_USE", "ON"}},
       {{"SCL_RESOURCE_USED", "yes"}, {"POST_SYN_FF_USE", "ffs: 1 total\n    - plain  : 1\n"}}},
      {"the logic-cell statistics alone", {{"POST_SYN_LCELL_USE", "on"}, {"POST_SYN_RESOURCE_USE", "off"}},
       {{"POST_SYN_LCELL_USE", "lcell combs: 0 shared arith, 0 plain arith, 0 mixed-mode, 0 extended, 1 vanilla"},
        {"POST_SYN_RESOURCE_USE", "off"}}},
      {"the resource statistics alone", {{"POST_SYN_RESOURCE_USE", "ON"}, {"POST_SYN_FF_USE", "ONE"}},
       {{"POST_SYN_RESOURCE_USE", "1 lcell combs, 1 ffs, 1 rams, 1 dsps, 7 pins, 6 I/O bufs, 2 others"},
        {"POST_SYN_FF_USE", "ONE"}}},
  };
  for (const STORE_ROW& row : rows) {
    SCOPED_TRACE(row.what);
    DESIGN d;
    build_mixed(d);
    // The keys must be in the store before the report runs, since it reads the request and
    // overwrites it during that one call.
    for (const auto& [key, value] : row.store) tst_set_value("General Section", key, value);
    cut_report_results(&d.b.netlist(), DEV_FAMILY_PELGAR, true);
    for (const auto& [key, value] : row.after) {
      std::string now;
      ASSERT_TRUE(tst_get_value("General Section", key, now)) << key;
      EXPECT_EQ(now, value) << key;
    }
  }
}

TEST(CutPostSynStatistics, RegisterKindsAndLogicCellKinds) {
  DESIGN d;
  NETLIST_BUILDER& b = d.b;
  // Makes a register whose used ports are driven by a LUT of its own and whose idle ports are tied
  // to their inactive level. The LUT is made even when used is empty, so five registers bring five
  // logic cells into the totals below.
  auto reg = [&](const std::string& name, std::vector<DB_INPUT_PORT_TYPE> used, std::vector<DB_INPUT_PORT_TYPE> idle) {
    std::vector<CDB_IPORT_SLOT> slots;
    for (DB_INPUT_PORT_TYPE p : used) slots.push_back({p, 0});
    for (DB_INPUT_PORT_TYPE p : idle) slots.push_back({p, 0});
    CDB_ATOM_NODE* f = b.atom(CDB_ATOM_DRAVON_FF_ENUM, name, slots, {{DB_REG_OUT, 0}});
    CDB_ATOM_NODE* src = b.lut(name + "_src", 1);
    for (DB_INPUT_PORT_TYPE p : used) b.wire(src, DB_COMB_OUT, f, p);
    for (DB_INPUT_PORT_TYPE p : idle) {
      // An enable has no effect when tied high, whereas the clears, presets and loads have none
      // when tied low. Tying one to the opposite level would make it count as a used control
      // signal.
      if (p == DB_ENA) {
        b.vcc(f, p);
      } else {
        b.gnd(f, p);
      }
    }
    return f;
  };
  // f1 and f2 fall into the same ACLR group, because the enable of f1 is tied to its inactive
  // level. For the same reason f3 is listed without its preset and f4 is plain.
  reg("f1", {DB_CLEAR}, {DB_ENA});
  reg("f2", {DB_CLEAR}, {});
  reg("f3", {DB_CLEAR, DB_ENA}, {DB_PRESET});
  reg("f4", {}, {DB_CLEAR, DB_ENA, DB_SLOAD});
  reg("f5", {DB_PRESET, DB_ALOAD, DB_SLOAD, DB_IPORT_SCLEAR, DB_SCLEAR2}, {});
  // Logic cells: shared arith, mixed-mode, plain arith, extended; the five sources and the sink are vanilla.
  CDB_ATOM_NODE* shared = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "shared", {{DB_CARRY_CHAIN_IN, 0}}, {{DB_COMB_OUT, 0}});
  shared->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
  // Both the combinational output and the carry chain are in use, which makes this cell
  // mixed-mode. The cell "plain" uses its arithmetic output alone and is plain arithmetic.
  CDB_ATOM_NODE* mixed = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "mixed", {{DB_DATA_A, 0}},
                                {{DB_COMB_OUT, 0}, {DB_ARITH_OUT, 0}, {DB_CARRY_CHAIN_OUT, 0}});
  CDB_ATOM_NODE* plain = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "plain", {{DB_DATA_A, 0}}, {{DB_ARITH_OUT, 0}});
  CDB_ATOM_NODE* extended = b.lut("extended", 1);
  // The bit alone classifies this cell; its output is not connected to anything.
  extended->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
  CDB_ATOM_NODE* sink = b.lut("sink", 4);
  b.wire(mixed, DB_CARRY_CHAIN_OUT, shared, DB_CARRY_CHAIN_IN);
  b.wire(mixed, DB_COMB_OUT, sink, DB_DATA_A);
  b.wire(plain, DB_ARITH_OUT, sink, DB_DATA_B);
  std::string resources, lcells, ffs;
  cut_collect_post_syn_statistics(&b.netlist(), &resources, &lcells, &ffs);
  // The 10 logic cells are 5 register sources, the 4 special cells and the sink. The sources and
  // the sink are the 6 vanilla ones, so the kinds add up to the same 10.
  EXPECT_EQ(resources, "10 lcell combs, 5 ffs, 0 rams, 0 dsps, 0 pins, 0 I/O bufs, 0 others");
  EXPECT_EQ(lcells, "lcell combs: 1 shared arith, 1 plain arith, 1 mixed-mode, 1 extended, 6 vanilla");
  // Groups are listed in the text order of their labels, not in creation order: f5's group comes
  // before "plain" although f4 was made first.
  EXPECT_EQ(ffs,
            "ffs: 5 total\n"
            "    - ACLR  : 2\n"
            "    - ACLR ENA  : 1\n"
            "    - APRE ALD SLD SCLR SCLR2  : 1\n"
            "    - plain  : 1\n");
}

// One atom of each kind, and the column of the resource statistics it lands in.
TEST(CutPostSynStatistics, EachAtomKindLandsInItsColumn) {
  const struct {
    const char* what;
    CDB_ATOM_TYPE type;
    const char* resources;
  } rows[] = {
      {"a LUTRAM is a RAM", CDB_ATOM_PELGAR_MLAB_ENUM, "0 lcell combs, 0 ffs, 1 rams, 0 dsps, 0 pins, 0 I/O bufs, 0 others"},
      {"a RAM block is a RAM", CDB_ATOM_DRAVON_RAM_BLOCK_ENUM,
       "0 lcell combs, 0 ffs, 1 rams, 0 dsps, 0 pins, 0 I/O bufs, 0 others"},
      {"a DSP block", CDB_ATOM_MAC_52_ENUM, "0 lcell combs, 0 ffs, 0 rams, 1 dsps, 0 pins, 0 I/O bufs, 0 others"},
      {"a PLL is other", CDB_ATOM_VELMORAV_PLL_ENUM, "0 lcell combs, 0 ffs, 0 rams, 0 dsps, 0 pins, 0 I/O bufs, 1 others"},
      {"an input buffer", CDB_ATOM_DRAVON_IO_IBUF_ENUM,
       "0 lcell combs, 0 ffs, 0 rams, 0 dsps, 0 pins, 1 I/O bufs, 0 others"},
      {"an output buffer", CDB_ATOM_DRAVON_IO_OBUF_ENUM,
       "0 lcell combs, 0 ffs, 0 rams, 0 dsps, 0 pins, 1 I/O bufs, 0 others"},
  };
  // The atoms have no ports, so the type alone must decide the column. Comparing the whole line
  // also proves that the other columns stay at zero.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    DESIGN d;
    d.b.atom(row.type, "a", {}, {});
    std::string resources, lcells, ffs;
    cut_collect_post_syn_statistics(&d.b.netlist(), &resources, &lcells, &ffs);
    EXPECT_EQ(resources, row.resources);
  }
}

TEST(CutPostSynStatistics, ControlSignalsAndOnlyRegisterFeeders) {
  DESIGN d;
  NETLIST_BUILDER& b = d.b;
  // The clock and data ports are left open at first. The checks on control signals have to run
  // before the wiring further down, which connects the clock.
  CDB_ATOM_NODE* f = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "f", {{DB_DATA_IN, 0}, {DB_ENA, 0}, {DB_CLEAR, 0}, {DB_CLOCK, 0}},
                            {{DB_REG_OUT, 0}});
  b.gnd(f, DB_ENA);
  b.vcc(f, DB_CLEAR);
  EXPECT_TRUE(cut_ff_uses_ctrl_signal(f, DB_ENA, true));     // GND is not the inactive VCC
  // The last argument is the level at which the signal is inactive. With false, the grounded
  // enable is at that level and does not count as used, whereas the clear tied to VCC in the next
  // check does.
  EXPECT_FALSE(cut_ff_uses_ctrl_signal(f, DB_ENA, false));
  EXPECT_TRUE(cut_ff_uses_ctrl_signal(f, DB_CLEAR, false));
  EXPECT_FALSE(cut_ff_uses_ctrl_signal(f, DB_CLOCK, false));  // present but not connected
  EXPECT_FALSE(cut_ff_uses_ctrl_signal(f, DB_PRESET, false));  // absent
  CDB_ATOM_NODE* data = b.lut("data", 1);
  CDB_ATOM_NODE* clock = b.lut("clock", 1);
  CDB_ATOM_NODE* two = b.lut("two", 1);
  CDB_ATOM_NODE* g = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "g", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
  b.wire(data, DB_COMB_OUT, f, DB_DATA_IN);
  b.wire(clock, DB_COMB_OUT, f, DB_CLOCK);
  // This cell reaches one register's data input and also the LUT data, so a second fan-out is
  // enough to refuse it even though the first would qualify.
  b.wire(two, DB_COMB_OUT, g, DB_DATA_IN);
  b.wire(two, DB_COMB_OUT, data, DB_DATA_A);
  EXPECT_TRUE(cut_lcell_only_feeds_register(data));
  EXPECT_FALSE(cut_lcell_only_feeds_register(clock));  // a clock input, not data
  EXPECT_FALSE(cut_lcell_only_feeds_register(two));    // two fan-outs
  // The answer changes as wiring is added: with only the arithmetic output connected the cell
  // qualifies, and connecting its other output as well ends that. The checks must stay in this
  // order between the wire calls.
  CDB_ATOM_NODE* arith = b.atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "arith", {}, {{DB_COMB_OUT, 0}, {DB_ARITH_OUT, 0}});
  CDB_ATOM_NODE* h = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "h", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
  b.wire(arith, DB_ARITH_OUT, h, DB_DATA_IN);
  EXPECT_TRUE(cut_lcell_only_feeds_register(arith));
  b.wire(arith, DB_COMB_OUT, b.lut("other", 1), DB_DATA_A);
  EXPECT_FALSE(cut_lcell_only_feeds_register(arith));  // both outputs used
  // A logic cell of another type is judged by its combinational output alone.
  CDB_ATOM_NODE* plain = b.atom(CDB_ATOM_LCELL_COMB_10106_ENUM, "plain", {}, {{DB_COMB_OUT, 0}});
  EXPECT_FALSE(cut_lcell_only_feeds_register(plain));  // drives nothing
  CDB_ATOM_NODE* k = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "k", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
  b.wire(plain, DB_COMB_OUT, k, DB_DATA_IN);
  EXPECT_TRUE(cut_lcell_only_feeds_register(plain));
}

// Carry cells as a loaded design holds them, through the logic-cell primitive's own ports (cin,
// cout, sumout): every one counts as arithmetic, and one whose sum feeds one register's data input
// sits with that register, whatever its carry out feeds along the chain.
TEST(CutPostSynStatistics, CarryCellsOfTheLogicCellPorts) {
  // OPEN leaves the carry in unconnected, GND ties it to a constant and DRIVEN connects it to
  // another cell's carry out. Only the last makes the cell part of a chain from below.
  enum SINK { REG_DATA, REG_CLOCK };
  enum CARRY_IN { OPEN, GND, DRIVEN };
  struct ROW {
    const char* what;
    CARRY_IN cin;
    std::vector<SINK> sum;  // what the cell's sum output feeds
    int couts;              // cells whose cin the carry out feeds
    bool comb;              // the combinational output feeds a LUT
    bool only_feeds_register;
    const char* lcell_use;  // the cell, its carry sinks, the LUT and a driving cell when cin is driven
  };
  // The cell qualifies when its sum has a single fan-out, a register's data input, its
  // combinational output is idle and its carry out feeds at most one cell. The other rows each
  // break one of these conditions or leave the sum unused.
  const ROW rows[] = {
      {"sum to a register, carry on along the chain", GND, {REG_DATA}, 1, false, true,
       "lcell combs: 0 shared arith, 2 plain arith, 0 mixed-mode, 0 extended, 1 vanilla"},
      {"the last cell of a chain", DRIVEN, {REG_DATA}, 0, false, true,
       "lcell combs: 0 shared arith, 2 plain arith, 0 mixed-mode, 0 extended, 1 vanilla"},
      {"a carry out feeding two cells", GND, {REG_DATA}, 2, false, false,
       "lcell combs: 0 shared arith, 3 plain arith, 0 mixed-mode, 0 extended, 1 vanilla"},
      {"a sum feeding a register's clock", GND, {REG_CLOCK}, 1, false, false,
       "lcell combs: 0 shared arith, 2 plain arith, 0 mixed-mode, 0 extended, 1 vanilla"},
      {"a sum feeding two registers", GND, {REG_DATA, REG_DATA}, 1, false, false,
       "lcell combs: 0 shared arith, 2 plain arith, 0 mixed-mode, 0 extended, 1 vanilla"},
      {"sum and combinational output both used", GND, {REG_DATA}, 1, true, false,
       "lcell combs: 0 shared arith, 1 plain arith, 1 mixed-mode, 0 extended, 1 vanilla"},
      {"only the carry out used", GND, {}, 1, false, false,
       "lcell combs: 0 shared arith, 2 plain arith, 0 mixed-mode, 0 extended, 1 vanilla"},
      {"only the carry in used, the combinational output to the LUT", DRIVEN, {}, 0, true, false,
       "lcell combs: 0 shared arith, 1 plain arith, 1 mixed-mode, 0 extended, 1 vanilla"},
      // A carry in tied to a constant makes no chain: a plain LUT.
      {"a grounded carry in and the combinational output to the LUT", GND, {}, 0, true, false,
       "lcell combs: 0 shared arith, 0 plain arith, 0 mixed-mode, 0 extended, 2 vanilla"},
      {"an open carry in and nothing used", OPEN, {}, 0, false, false,
       "lcell combs: 0 shared arith, 0 plain arith, 0 mixed-mode, 0 extended, 2 vanilla"},
  };
  // Gives the cell each port a row may need, all unconnected. A port that is merely present must
  // not count as used; the last row relies on this to get a vanilla cell.
  const auto carry_cell = [](NETLIST_BUILDER& b, const std::string& name) {
    return b.atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, name, {{DB_DATA_A, 0}, {DB_CARRY_IN, 0}},
                  {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}});
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    DESIGN d;
    NETLIST_BUILDER& b = d.b;
    CDB_ATOM_NODE* cell = carry_cell(b, "cell");
    if (row.cin == GND) b.gnd(cell, DB_CARRY_IN);
    // The driving cell has only its carry out in use and counts as plain arithmetic itself. This
    // is why the last cell of a chain yields 2 plain cells without any cell above it.
    if (row.cin == DRIVEN) b.wire(carry_cell(b, "below"), DB_CARRY_OUT, cell, DB_CARRY_IN);
    int n = 0;
    for (const SINK sink : row.sum) {
      // The counter keeps the names distinct when a row asks for two registers. Both the data and
      // the clock port exist, so the same shape serves either kind of sink.
      CDB_ATOM_NODE* reg = b.atom(CDB_ATOM_FF_46_ENUM, "r" + std::to_string(n++), {{DB_DATA_IN, 0}, {DB_CLOCK, 0}},
                                  {{DB_REG_OUT, 0}});
      b.wire(cell, DB_SUM_OUT, reg, sink == REG_DATA ? DB_DATA_IN : DB_CLOCK);
    }
    for (int i = 0; i < row.couts; ++i) b.wire(cell, DB_CARRY_OUT, carry_cell(b, "above" + std::to_string(i)), DB_CARRY_IN);
    // Created in each row, connected or not, so every expected line contains at least this one
    // vanilla cell.
    CDB_ATOM_NODE* lut = b.lut("lut", 1);
    if (row.comb) b.wire(cell, DB_COMB_OUT, lut, DB_DATA_A);
    EXPECT_EQ(cut_lcell_only_feeds_register(cell), row.only_feeds_register);
    std::string resources, lcells, ffs;
    cut_collect_post_syn_statistics(&b.netlist(), &resources, &lcells, &ffs);
    EXPECT_EQ(lcells, row.lcell_use);
  }
}

// ---- unused pins and JTAG pins ----

std::vector<std::string> atom_names(const CDB_ATOM_NETLIST& netlist) {
  // Names are returned in traversal order and not sorted, so the expected list below also checks
  // that the surviving atoms keep their order.
  std::vector<std::string> out;
  for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) out.push_back(atom->get_name().str());
  return out;
}

TEST(CutRemoveUnusedPins, OnlyInputPinsThatDriveNothingGo) {
  DESIGN d;
  NETLIST_BUILDER& b = d.b;
  // The pin has two outputs so that the test can connect either one. A removal that looked only at
  // the first output would wrongly take in_used_second.
  auto pin = [&](const std::string& name, CDB_ATOM_BITS_ENUM direction) {
    CDB_ATOM_NODE* p = b.netlist().create_dynamic(plain_pin_type(), name, {{DB_DATA_IN, 0}}, {{DB_COMB_OUT, 0}, {DB_REG_OUT, 0}});
    p->set_bit(direction);
    return p;
  };
  CDB_ATOM_NODE* sink = b.lut("sink", 3);
  pin("in_unused", CDB_ATOM_BITS_INPUT);
  b.wire(pin("in_used", CDB_ATOM_BITS_INPUT), DB_COMB_OUT, sink, DB_DATA_A);
  b.wire(pin("in_used_second", CDB_ATOM_BITS_INPUT), DB_REG_OUT, sink, DB_DATA_B);
  pin("out_unused", CDB_ATOM_BITS_OUTPUT);
  pin("bidir_unused", CDB_ATOM_BITS_BIDIR);
  // Something drives this pin, but it drives nothing itself, so it is removed like in_unused. Only
  // fan-out counts, not whether the pin's own input is connected.
  CDB_ATOM_NODE* driven = pin("in_driven_only", CDB_ATOM_BITS_INPUT);
  b.wire(sink, DB_COMB_OUT, driven, DB_DATA_IN);
  cut_remove_unused_pins(&b.netlist());
  EXPECT_EQ(atom_names(b.netlist()),
            (std::vector<std::string>{"sink", "in_used", "in_used_second", "out_unused", "bidir_unused"}));
  // Removing in_driven_only also takes away the only reader of the sink's output. The netlist's
  // own consistency check must still pass after that.
  std::string problem;
  EXPECT_TRUE(b.netlist().verify(&problem)) << problem;
  // Nothing left to remove: no change.
  cut_remove_unused_pins(&b.netlist());
  EXPECT_EQ(atom_names(b.netlist()).size(), 5u);
  EXPECT_EQ(platform::test::internal_error_text([] { cut_remove_unused_pins(nullptr); }), "atom_netlist != 0");
}

TEST(CutFlagJtagPins, JtagPinsGetKindFourAndOthersKeepTheirs) {
  DESIGN d;
  NETLIST_BUILDER& b = d.b;
  // A pin counts as a JTAG pin through its wiring: the pad tck reaches this block's input by way
  // of its buffer. The pad named user goes to an ordinary LUT instead.
  CDB_ATOM_NODE* jtag = b.atom(CDB_ATOM_JTAGBLOCK_21_ENUM, "jtag", {{DB_JTAG_IN_193, 0}}, {});
  CDB_ATOM_NODE* tck = d.input_pad("tck");
  b.wire(d.buffer_of(tck), oport(114), jtag, DB_JTAG_IN_193);
  CDB_ATOM_NODE* user = d.input_pad("user");
  b.wire(d.buffer_of(user), oport(114), b.lut("l", 1), DB_DATA_A);
  // Both pads start with a reservation, and with different values. This shows that 4 replaces an
  // earlier kind on tck, and that 5 survives on user instead of being reset.
  d.io->set_io_reserved_pin_type(tck, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(2));
  d.io->set_io_reserved_pin_type(user, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(5));
  platform::test::SCOPED_TEMP_DIR dir("cut_jtag");
  // The pass needs an open project, so a minimal one is written to a temporary directory. Both
  // files must be in place before CMP_FACADE::open reads them.
  ASSERT_TRUE(platform::kpf_write_project_file(dir.path("chip.kpf"), {"chip", {"chip"}, "chip"}, nullptr));
  platform::test::write_all(dir.path("chip.ksf"), "ksf_format 1\nset_global_assignment -name DEVICE_FAMILY Pelgar\n");
  std::string error;
  std::unique_ptr<CMP_FACADE> facade = CMP_FACADE::open(dir.dir().string(), "chip", "", &error);
  ASSERT_TRUE(facade) << error;
  facade->set_family(DEV_FAMILY_PELGAR);
  // The netlist passed is the one built by hand above; the facade comes from the separate small
  // project.
  cut_flag_jtag_pins_as_reserved_pin(facade.get(), &b.netlist());
  EXPECT_EQ(CUT_ATOM_IO::get_io_reserved_pin_type(tck), 4);
  EXPECT_EQ(CUT_ATOM_IO::get_io_reserved_pin_type(user), 5);
  // Replacing the earlier reservation of tck is done without a message.
  EXPECT_TRUE(d.capture.messages().empty());
}

}  // namespace
