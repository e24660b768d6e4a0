// Netlists read from text that the IO, CDR, clock-buffer and PLL utilities must answer soundly: an
// input fed by a blackbox whose inside drives nothing (connected, yet driven by no atom), global
// and clock types outside their tables, a pad that holds no PLL-compensated flag, a complement id
// that names no pin, a buffer without its data input, a pad driven by a register, a primitive
// number nothing registered has, a logic cell of a primitive without a LUT, and the logic-cell self
// test on such shapes. Each row loads its text from a file and runs the query that met the value;
// none may end in an internal error.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "atomkit/lcell/cut_lcell_self_test.h"
#include "cut_cdr_util.h"
#include "cut_clkbuf_util.h"
#include "cut_lcell_util.h"
#include "cut_pll_util.h"
#include "cut_post_syn_util.h"
#include "cut_rpt_atom_stats.h"
#include "cut_rpt_utility.h"
#include "cut_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"
#include "tests/atomkit/io/test_cut_atom_io_pair_device.h"
#include "tests/atomkit/pll/annotation_text.h"
#include "tests/support/example_project.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using namespace cut_io_test;

// Atom 0 is the blackbox "bb": its output drives `fanout` ([[atom, input slot], ...]), but the
// output boundary port inside is driven by nothing. The row's atoms follow from id 2.
std::string netlist_text(const std::string& fanout, const std::string& atoms) {
  // Ids 0 and 1 are taken here, and a comma stands before `atoms`, so a row has to supply at least
  // one atom, numbered from 2. In `fanout` a pair is atom id, then the position in that atom's
  // "in" list: "[[2,0]]" feeds the first input of atom 2, and "[]" leaves the blackbox
  // unconnected, for rows that test something else.
  return R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[
{"id":0,"type":"CDB_ATOM_BLACKBOX_ENUM","name":"bb","wys":387,"out":[["DB_COMB_OUT",0,{"fanout":)" +
         fanout + R"(}]],"child":{"name":"bb","flatten":1,"modifiable":true,"atoms":[
{"id":1,"type":"CDB_ATOM_BOUNDARY_PORT_ENUM","name":"bb|out0","wys":2,"boundary":["output",0],"in":[["DB_OBUF_IN",0]]}
]}},
)" + atoms +
         "\n]}}\n";
}

// The names of the atoms, "|"-separated.
std::string names(const std::vector<CDB_ATOM_NODE*>& atoms) {
  // An empty list gives "", which the SERDES row relies on to show that nothing was collected.
  std::string out;
  for (const CDB_ATOM_NODE* atom : atoms) out += (out.empty() ? "" : "|") + atom->get_string_hpath();
  return out;
}

using platform::test::annotate;

std::string global_type_of_cb(const CDB_ATOM_NETLIST& netlist);

// Answers are compared as text, so a row can join several booleans into one string such as "false
// false true" and check them in a single comparison.
std::string text_of(bool b) {
  return b ? "true" : "false";
}

// One row is one text file and one query. `fanout` and `atoms` go into the netlist text, `run`
// gets the loaded netlist, and its text is held against `answer` and `error`. When the text itself
// is refused, `run` is not called and `answer` has to be "".
struct ROW {
  const char* what;
  std::string fanout;  // of the undriven blackbox
  std::string atoms;
  std::function<std::string(const CDB_ATOM_NETLIST& netlist)> run;  // the answer, as text
  std::string answer;
  std::string error;  // a part of the one user error expected; "": none
};

// An unknown name is recorded as a test failure with the name in it, but the null pointer is still
// returned, so this does not end the row.
CDB_ATOM_NODE* at(const CDB_ATOM_NETLIST& netlist, const char* name) {
  CDB_ATOM_NODE* atom = netlist.find_atom_by_path(name);
  EXPECT_NE(atom, nullptr) << name;
  return atom;
}

// The buffer's own clock type wins over the global type at its fan-out: with clock type 7 and a
// fan-out of type 6 the answer is "12", not "6". Without a clock type, the fan-out's number comes
// back as it is.
std::string global_type_of_cb(const CDB_ATOM_NETLIST& netlist) {
  return std::to_string(CUT_CLKBUF_UTIL::find_global_type_for_clkbuf(at(netlist, "cb")));
}

// A PLL clock output clocking register "f", whose data comes from input pad "pad" through its input
// buffer; `pad_attrs` adds to the pad.
std::string pll_to_pad(const std::string& pad_attrs) {
  // Two paths meet at register 3. The PLL enters at slot 1, the clock, and the pad reaches slot 0,
  // the data, through the input buffer. `pad_attrs` is pasted before the pad's closing brace, so
  // when it is not empty it must begin with a comma.
  return R"({"id":2,"type":"CDB_ATOM_VELMORAV_PLL_ENUM","name":"pll","in":[["DB_CLOCK",0]],"out":[["DB_CLOCK_OUT",0,{"fanout":[[3,1]]}]]},
{"id":3,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0]]},
{"id":4,"type":"CDB_ATOM_DRAVON_IO_IBUF_ENUM","name":"ibuf","in":[[10,0],[11,0]],"out":[[114,0,{"fanout":[[3,0]]}]]},
{"id":5,"type":"CDB_ATOM_DRAVON_IO_PAD_ENUM","name":"pad","bits":["CDB_ATOM_BITS_INPUT"],"in":[[25,0],[3657,0]],"out":[[116,0,{"fanout":[[4,0]]}],[4830,0]])" +
         pad_attrs + "}";
}

// The candidates of the PLL's compensated inputs and those compensated, as "candidates pads".
std::string compensated(const CDB_ATOM_NETLIST& netlist) {
  // The two counts separate reaching a pad from compensating it. "1 0" means the walk from the
  // clocked register found the pad but its flag is missing, "1 1" that the flag is on, and "0 0"
  // that the walk found no pad at all.
  std::list<CDB_ATOM_NODE*> candidates;
  const CDB_ATOM_OTERM* clock = at(netlist, "pll")->get_output_term_by_type(DB_CLOCK_OUT, 0);
  CUT_PLL_UTIL::get_pll_clock_out_compensated_input_candidates(clock, &candidates);
  std::list<CDB_ATOM_NODE*> pads;
  CUT_PLL_UTIL::get_pll_clock_out_compensated_inputs(clock, DEV_FAMILY_PELGAR, &pads);
  return std::to_string(candidates.size()) + " " + std::to_string(pads.size());
}

// A negative transceiver pin (output pad 2) whose complement id is `complement`; atom 3 is `partner`.
std::string negative_pin(int complement, const std::string& partner) {
  // The pin is always atom 2 and `partner` must be atom 3. A complement of 3 therefore names the
  // partner, whatever kind of atom it is, while 99 lies past the last id and names nothing.
  return R"({"id":2,"type":"CDB_ATOM_DRAVON_IO_PAD_ENUM","name":"pin","wys":5,"bits":["CDB_ATOM_BITS_OUTPUT"],"in":[["DB_PAD_OBUF_IN",0]],"out":[["DB_PAD_OUT",0]],"attrs":{"bool":{"CGA_BOOL_HSSI_NEG":1},"int":{"CGA_INT_COMPLEMENT_IO":)" +
         std::to_string(complement) + "}}},\n" + partner;
}
// A partner that exists under the id but is no pin. It shows that finding an atom is not enough
// for a complement.
const std::string k_register3 =
    R"({"id":3,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"r","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0]]})";
// The partner for the good case: a real output pad, itself without the negative mark.
const std::string k_pad3 =
    R"({"id":3,"type":"CDB_ATOM_DRAVON_IO_PAD_ENUM","name":"pos","wys":5,"bits":["CDB_ATOM_BITS_OUTPUT"],"in":[["DB_PAD_OBUF_IN",0]],"out":[["DB_PAD_OUT",0]]})";
// Output pad 2 whose output-buffer input atom 3 drives through `output`; `atom3` is atom 3.
std::string pad_driven_by(const std::string& atom3) {
  // The link is written on the driver's side, so `atom3` must list [2,0] in its own fan-out to
  // reach the pad's output-buffer input. Without that the pad would simply be undriven.
  return R"({"id":2,"type":"CDB_ATOM_DRAVON_IO_PAD_ENUM","name":"pin","wys":5,"bits":["CDB_ATOM_BITS_OUTPUT"],"in":[["DB_PAD_OBUF_IN",0]],"out":[["DB_PAD_OUT",0]]},
)" + atom3;
}
// An output buffer feeding pad 2, with the inputs `inputs` (the data input is port 9).
std::string obuf3(const std::string& inputs) {
  // "[]" gives a buffer with no data input at all, while "[[9,0]]" gives one that is there and is
  // connected only if the row's blackbox fan-out holds [3,0]. The queries treat the two cases
  // differently.
  return R"({"id":3,"type":"CDB_ATOM_DRAVON_IO_OBUF_ENUM","name":"ob","wys":7,"in":)" + inputs +
         R"(,"out":[["DB_BUFFER_OUT",0,{"fanout":[[2,0]]}]]})";
}
// The same register as `k_register3`, except that its output feeds the pad directly, where an
// output buffer would be expected.
const std::string k_register_on_pad =
    R"({"id":3,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"r","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"fanout":[[2,0]]}]]})";
// A PLL (2) whose clock output clocks register "f" (3); the register's data input is slot 0 of atom 3.
const std::string k_pll_clocking_register =
    R"({"id":2,"type":"CDB_ATOM_VELMORAV_PLL_ENUM","name":"pll","in":[["DB_CLOCK",0],["DB_PLL_XCVR_CLK",0]],"out":[["DB_CLOCK_OUT",0,{"fanout":[[3,1]]}]]},
{"id":3,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0]]})";
// A PLL (2) whose transceiver clock a clock buffer (3) drives; the buffer's clock input is slot 0 of atom 3.
const std::string k_pll_behind_clkbuf =
    R"({"id":2,"type":"CDB_ATOM_VELMORAV_PLL_ENUM","name":"pll","in":[["DB_PLL_XCVR_CLK",0]]},
{"id":3,"type":"CDB_ATOM_DRAVON_CLKBUF_ENUM","name":"cb","in":[["DB_IN_CLK",0],["DB_ENA",0]],"out":[["DB_CLOCK_OUT",0,{"fanout":[[2,0]]}]]})";

// The PLL's path answers: cascaded, transceiver-clock compensation path, cascaded through a dedicated path.
std::string pll_paths(const CDB_ATOM_NETLIST& netlist) {
  // The same PLL is passed as both ends of the last question. The two null pointers show that the
  // compensation check can be asked without wanting its extra results.
  CDB_ATOM_NODE* pll = at(netlist, "pll");
  // Filled by the cascade question but not compared; only the yes or no goes into the answer.
  std::vector<CDB_ATOM_NODE*> upstream;
  return text_of(CUT_PLL_UTIL::is_pll_cascaded(pll, &upstream)) + " " +
         text_of(CUT_PLL_UTIL::check_iqtxrxclk_compensation_path(pll, nullptr, nullptr)) + " " +
         text_of(CUT_PLL_UTIL::is_cascaded_through_dedicaded_path(pll, pll));
}

// Two Dravon logic cells of primitive `wys`: "w" passes its dataa on (a wire mask), "c" has a carry
// output with fan-out. Register 4 takes their outputs and drives the wire's dataa.
std::string lcells(int wys) {
  // `wys` goes into both cells, so they are the same primitive: 9 is the logic-cell primitive in
  // these rows and 17 one without a LUT. The mask 12297829382473034410 is 0xAAAAAAAAAAAAAAAA, with
  // ones at the odd indices, so the output equals the lowest input. The carry output must have
  // fan-out, which is why it goes to the register's slot 1.
  const std::string w = std::to_string(wys);
  return R"({"id":2,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"w","wys":)" + w +
         R"(,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[4,0]]}]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[6,12297829382473034410]}}},
{"id":3,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"c","wys":)" +
         w + R"(,"in":[["DB_DATA_A",0]],"out":[["DB_CARRY_OUT",0,{"fanout":[[4,1]]}]]},
{"id":4,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"fanout":[[2,0]]}]]})";
}

// The kind questions on cells "w" and "c": wire, inverter, arithmetic, in a carry chain.
std::string kinds(const CDB_ATOM_NETLIST& netlist) {
  const CDB_ATOM_NODE* w = at(netlist, "w");
  const CDB_ATOM_NODE* c = at(netlist, "c");
  // The connections and the mask are the same in both rows that use this, so only the primitive
  // decides: 9 gives "true false true true", and 17 gives false four times although the mask is
  // still that of a wire.
  return text_of(CUT_LCELL_UTIL::atom_is_wire_lut(w)) + " " + text_of(CUT_LCELL_UTIL::atom_is_inverter_lut(w)) +
         " " + text_of(CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell(c)) + " " +
         text_of(CUT_LCELL_UTIL::atom_is_lcell_in_carry_chain(c));
}

// The logic cells the resource count finds, with a logic cell of primitive `wys`.
std::string logic_elements(const CDB_ATOM_NETLIST& netlist) {
  // The count starts from the netlist alone. A cell whose primitive is unknown adds nothing to it
  // and is reported, so 65535 gives "0" with a user error, where 9 gives "1".
  return std::to_string(CUT_RPT_UTILITY::get_logic_elements_used(&netlist));
}
std::string lcell_of_primitive(int wys) {
  return R"({"id":2,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"l","wys":)" + std::to_string(wys) +
         R"(,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0]]})";
}

// A Pelgar LUTRAM whose attributes are `uints` (a "uint" object's members).
std::string pelgar_mlab(const std::string& uints) {
  // An empty `uints` still leaves valid text, an empty object, so the address width is then truly
  // absent and not zero.
  return R"({"id":2,"type":"CDB_ATOM_PELGAR_MLAB_ENUM","name":"m","wys":11,"in":[["DB_CLOCK0",0]],"attrs":{"flag":{"CGA_FLAG_RAM_FLAGS":"00001"},"uint":{)" +
         uints + "}}}";
}
// The atom statistics' LUTRAMs: their count, then the count at each depth.
std::string lutram_depths(const CDB_ATOM_NETLIST& netlist) {
  // The first number is the total and the rest are indexed by address width from 0. Width 5 gives
  // "1 0 0 0 0 0 1 0", the one standing at index 5. A LUTRAM without a width is counted at index
  // 0, so it still appears in the depth list and not only in the total.
  const CUT_RPT_ATOM_STATS stats(&netlist, DEV_FAMILY_PELGAR);
  std::string text = std::to_string(stats.get_lutram_count());
  for (int depth = 0; depth < CUT_RPT_MAX_LUTRAM_ADDR_DEPTH; ++depth)
    text += " " + std::to_string(stats.get_lutram_depth_count(depth));
  return text;
}

// The logic-cell self test under `test_switch` (none: rotation) on every atom, in a name space: the
// lines it printed, "|"-separated, its record of cases emptied before and after.
std::string self_test_lines(const CDB_ATOM_NETLIST& netlist, const char* test_switch) {
  // The self test works on atoms it may change, so the const of the row's signature is cast away.
  // The netlist was loaded for this row alone, and no later row sees the changes.
  CDB_ATOM_NETLIST& design = const_cast<CDB_ATOM_NETLIST&>(netlist);
  // Local to this call, so the name space given to the design lives no longer than the function.
  // That is why the design is detached from it before the return.
  HDB_NAME_MGR names;
  design.set_namespace(names.create_namespace("top"));
  if (test_switch != nullptr) platform::cfg_set_override(test_switch, "on");
  platform::msg_debug_enable("CUT", 2);
  // The self test remembers the cases it has handled. Without emptying that record, the lines of a
  // row would depend on the rows that ran before it.
  platform::cut_lc::reset_lcell_self_test_state();
  // The atoms are gathered before any test runs, so the walk over the netlist is finished by the
  // time a test may add or rewire atoms.
  std::vector<CDB_ATOM_NODE*> atoms;
  for (CDB_ATOM_NODE* atom : design.nodes(CDB_TRAVERSE::FLATTEN)) atoms.push_back(atom);
  std::string lines;
  {
    // The capture lives in its own block around the tests alone, so the lines are copied out and
    // the capture is gone before the state is reset and the debug level lowered.
    platform::MSG_CAPTURE capture;
    for (CDB_ATOM_NODE* atom : atoms) CUT_LCELL_UTIL::run_lcell_util_test(atom);
    for (const auto& line : capture.debug_lines()) lines += (lines.empty() ? "" : "|") + line.text;
  }
  // From here on the set-up is undone: the record of cases, the debug level, the switch and the
  // name space. The first three are not held by the netlist and would carry over into the next
  // row.
  platform::cut_lc::reset_lcell_self_test_state();
  platform::msg_debug_enable("CUT", 0);
  if (test_switch != nullptr) platform::cfg_clear_override(test_switch);
  // Must come before the return, because the name manager that made the name space is destroyed
  // there while the caller still uses the netlist.
  design.set_namespace(nullptr);
  return lines;
}

std::unique_ptr<CUT_ATOM_IO> io_util() {
  // `create_util` returns a raw pointer that the caller owns, so it is wrapped at once. The rows
  // that call `io_util()` inline keep the object until the end of that expression.
  return std::unique_ptr<CUT_ATOM_IO>(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
}

// Input 14559 is the one the errors call the VCO input. Nothing in this text drives it, so its
// source is whatever the row's blackbox fan-out puts on slot 0.
const std::string k_lane =
    R"({"id":2,"type":"CDB_ATOM_PELGAR_IO_12_LANE_ENUM","name":"lane","in":[[14559,0]]})";
// The same lane with a real but wrong driver, so the error can name the atom and its type instead
// of saying "no atom".
const std::string k_lcell_on_vco =
    R"({"id":2,"type":"CDB_ATOM_PELGAR_IO_12_LANE_ENUM","name":"lane","in":[[14559,0]]},
{"id":3,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"l","wys":9,"out":[["DB_COMB_OUT",0,{"fanout":[[2,0]]}]]})";
// A CMU clock divider: input clock 7 (index 0), PCLKIN 462; PCLKIN chosen or not.
std::string divider(bool pclkin) {
  // The order of the inputs matters for the rows: [2,0] in the blackbox fan-out reaches the input
  // clock and [2,1] reaches PCLKIN. `pclkin` decides which of the two the period is taken from,
  // and so which undriven input is noticed.
  return R"({"id":2,"type":"CDB_ATOM_PELGAR_IO_12_LANE_ENUM","name":"div","wys":10492,"in":[[7,0],[462,0]],"out":[[399,0],[400,0],[402,0]],"attrs":{"bool":{"CGA_BOOL_CMU_CLKDIV_PCLKIN":)" +
         std::string(pclkin ? "1" : "0") +
         R"(,"CGA_BOOL_CMU_CLKDIV_PERIOD_DOUBLED":0},"int":{"CGA_INT_CMU_CLKDIV_INCLK_INDEX":0}}})";
}
// An output pad of a differential standard and its output buffer, whose data (9) and output enable
// (22) inputs are slots 0 and 1 of atom 3.
const std::string k_output_cell =
    R"({"id":2,"type":"CDB_ATOM_DRAVON_IO_PAD_ENUM","name":"pad","bits":["CDB_ATOM_BITS_OUTPUT"],"in":[[25,0],[3657,0]],"out":[[116,0],[4830,0]],"attrs":{"enum":{"CGA_ENUM_IO_STANDARD":58}}},
{"id":3,"type":"CDB_ATOM_DRAVON_IO_OBUF_ENUM","name":"obuf","in":[[9,0],[22,0],[577,0]],"out":[[114,0,{"fanout":[[2,0]]}],[115,0]]})";
// A clock buffer driving the clock of register "f", whose clock input carries global type `gtype`;
// `clock_type` is the buffer's clock type ("": none).
std::string clkbuf_to_ff(int gtype, const std::string& clock_type = "") {
  // The clock type is passed as text so that "" can mean that the attribute is missing. The whole
  // "attrs" object is then left out, which differs from storing a type of 0.
  const std::string attrs =
      clock_type.empty() ? "" : R"(,"attrs":{"enum":{"CGA_ENUM_DATA_42":)" + clock_type + "}}";
  // `gtype` is written on the register's clock input and not on the buffer, so a query on "cb" has
  // to follow the fan-out to slot 1 of atom 3 to find it.
  return R"({"id":2,"type":"CDB_ATOM_DRAVON_CLKBUF_ENUM","name":"cb","in":[["DB_IN_CLK",0],["DB_ENA",0]],"out":[["DB_CLOCK_OUT",0,{"name":"cb","fanout":[[3,1]]}]])" +
         attrs + R"(},
{"id":3,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0,{"gtype":)" +
         std::to_string(gtype) + R"(}],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"name":"f"}]]})";
}

// All rows go the same way: write the text, load it, and then either compare the refusal or run
// the query. Text values just inside a table stand beside values just outside it, so that both
// sides of the limit are held.
TEST(CutUndrivenSources, LoadedNetlistsAnswerWithoutInternalErrors) {
  PAIR_DEVICE device;
  // The netlists mix atom types of several families, so the family is fixed here for the whole run
  // and not taken from the atoms.
  platform::CGA_SCOPED_FAMILY family{DEV_FAMILY_PELGAR};
  // The answer expected when a period cannot be worked out. Taken from the utility's constant, so
  // the rows do not repeat its number.
  const std::string none = std::to_string(CUT_CDR_UTIL::k_no_period);
  // In the rows with an out-of-range "gtype" or clock type the expected answer is "", because
  // loading already fails and the query does not run. Limits are tested in pairs: global type 12
  // loads and 13 does not, 0 loads and -1 does not, clock type 7 loads and 8 does not.
  const ROW rows[] = {
      {"CPA lanes of an atom whose VCO comes out of the blackbox", "[[2,0]]", k_lane,
       [](const CDB_ATOM_NETLIST& n) {
         std::vector<CDB_ATOM_NODE*> atoms;
         // The call still returns true although it reports a user error. The lane asked about
         // stays in the list, and only the search for its IOPLL is given up.
         EXPECT_TRUE(CUT_ATOM_IO::add_periphery_lane_tc_atoms_for_cpa_analysis(at(n, "lane"), atoms));
         return names(atoms);
       },
       "lane", "its VCO input is driven by no atom, not by an IOPLL"},
      {"CPA SERDES atoms of the same atom", "[[2,0]]", k_lane,
       [](const CDB_ATOM_NETLIST& n) {
         std::vector<CDB_ATOM_NODE*> atoms;
         // Same atom and same undriven input as above, but this query leaves the list empty, since
         // without an IOPLL it has nothing to start from.
         CUT_ATOM_IO::add_periphery_serdes_atoms_for_cpa_analysis(at(n, "lane"), atoms);
         return names(atoms);
       },
       "", "no SERDES atoms of an IOPLL are collected"},
      {"CPA lanes of an atom whose VCO a logic cell drives", "[]", k_lcell_on_vco,
       [](const CDB_ATOM_NETLIST& n) {
         std::vector<CDB_ATOM_NODE*> atoms;
         // Here the blackbox plays no part, its fan-out being "[]". The answer stays "lane" as in
         // the undriven case, and only the wording of the error changes.
         CUT_ATOM_IO::add_periphery_lane_tc_atoms_for_cpa_analysis(at(n, "lane"), atoms);
         return names(atoms);
       },
       "lane", R"(its VCO input is driven by "l" of type CDB_ATOM_DRAVON_LCELL_COMB_ENUM, not by an IOPLL)"},
      {"CMU divider period, input clock out of the blackbox", "[[2,0]]", divider(false),
       [](const CDB_ATOM_NETLIST& n) {
         // PCLKIN is off, so the period has to come from the input clock on slot 0. That clock is
         // connected but has no source atom, which gives the no-period value and an error.
         return std::to_string(CUT_CDR_UTIL::cmuclk_div_get_output_period(at(n, "div"), oport(399)));
       },
       none, "its PLL clock input is driven by no atom, not by a CMU PLL"},
      {"CMU divider period, PCLKIN out of the blackbox", "[[2,1]]", divider(true),
       [](const CDB_ATOM_NETLIST& n) {
         // With PCLKIN on, the input clock is ignored and slot 1 is followed instead. It is
         // expected to lead to another clock divider, not to a CMU PLL.
         return std::to_string(CUT_CDR_UTIL::cmuclk_div_get_output_period(at(n, "div"), oport(402)));
       },
       none, "its PCLKIN input is driven by no atom, not by a CMU clock divider"},
      {"CMU divider period, PCLKIN from another kind of atom", "[]", divider(true) + R"(,
{"id":3,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"l","wys":9,"out":[["DB_COMB_OUT",0,{"fanout":[[2,1]]}]]})",
       [](const CDB_ATOM_NETLIST& n) {
         // The extra atom 3 drives slot 1, so PCLKIN has a source of the wrong kind. The result is
         // the same no-period value, with the driver named in the error.
         return std::to_string(CUT_CDR_UTIL::cmuclk_div_get_output_period(at(n, "div"), oport(399)));
       },
       none,
       R"(its PCLKIN input is driven by "l" of type CDB_ATOM_DRAVON_LCELL_COMB_ENUM, not by a CMU clock divider)"},
      {"CMU atom of a link out of the blackbox", "[[2,0]]",
       R"({"id":2,"type":"CDB_ATOM_PELGAR_IO_12_LANE_ENUM","name":"x","in":[[468,0]]})",
       [](const CDB_ATOM_NETLIST& n) { return text_of(CUT_CDR_UTIL::get_cmu_atom(at(n, "x")) != nullptr); },
       "false", ""},
      {"reconfiguration inputs out of the blackbox", "[[2,0],[2,1],[2,2]]",
       R"({"id":2,"type":"CDB_ATOM_PELGAR_IO_12_LANE_ENUM","name":"x","in":[[460,0],[539,0],[461,0]]})",
       [](const CDB_ATOM_NETLIST& n) {
         // One blackbox output feeds all three inputs, so each is connected and none has a driving
         // atom. That counts as not connected here, and no error is expected.
         return text_of(CUT_CDR_UTIL::is_ost2vhr_reconfig_connected(at(n, "x")));
       },
       "false", ""},
      {"clock period of an input out of the blackbox", "[[2,0]]",
       R"({"id":2,"type":"CDB_ATOM_PELGAR_IO_12_LANE_ENUM","name":"x","in":[[7,0]]})",
       [](const CDB_ATOM_NETLIST& n) {
         // Starts as true so that the expected "false" proves the call wrote it. A call that left
         // it alone would answer "true" and fail the row.
         bool found = true;
         const int period = CUT_CDR_UTIL::get_clk_input_period_if_possible(
             at(n, "x")->get_input_term_by_type(iport(7), 0), &found);
         return std::to_string(period) + " " + text_of(found);
       },
       none + " false", ""},
      {"output and OE registers behind a buffer fed by the blackbox", "[[3,0],[3,1]]", k_output_cell,
       [](const CDB_ATOM_NETLIST& n) {
         const std::unique_ptr<CUT_ATOM_IO> io = io_util();
         // The blackbox feeds both the data input and the output enable, so each query meets the
         // undriven case. All three must say that there is no register, without a finding.
         return text_of(io->get_out_ff_powers_up(at(n, "pad"))) + " " +
                text_of(io->get_oe_ff_powers_up(at(n, "pad"))) + " " +
                text_of(CUT_ATOM_IO::get_out_reg_from_obuf(at(n, "obuf")) != nullptr);
       },
       "false false false", ""},
      {"delay chain of the output data, buffer fed by the blackbox (no PLL clock)", "[[3,0]]", k_output_cell,
       [](const CDB_ATOM_NETLIST& n) {
         // True, because the chain is ruled out by a PLL clock at the buffer's data input and an
         // undriven source is none. The next row changes only the source and gets false.
         return text_of(
             io_util()->is_delay_chain_applicable(at(n, "pad"), static_cast<CGA_UINT_DATA_ENUM>(430)));
       },
       "true", ""},
      {"delay chain of the output data, buffer fed by a PLL clock", "[]", k_output_cell + R"(,
{"id":4,"type":"CDB_ATOM_VELMORAV_PLL_ENUM","name":"pll","out":[["DB_CLOCK_OUT",0,{"fanout":[[3,0]]}]]})",
       [](const CDB_ATOM_NETLIST& n) {
         // The counterpart of the row above: the blackbox is unconnected and the PLL's clock
         // output drives slot 0 of the buffer, which makes the delay chain not applicable.
         return text_of(
             io_util()->is_delay_chain_applicable(at(n, "pad"), static_cast<CGA_UINT_DATA_ENUM>(430)));
       },
       "false", ""},
      {"output registers powered up high: at the output-register element, and elsewhere", "[]",
       k_output_cell + R"(,
{"id":4,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"r","wys":37,"power_up":1,"loc":[654,0],"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"fanout":[[3,0]]}]]},
{"id":5,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"e","wys":37,"power_up":1,"loc":[654,1],"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"fanout":[[3,1]]}]]})",
       [](const CDB_ATOM_NETLIST& n) {
         const std::unique_ptr<CUT_ATOM_IO> io = io_util();
         // Both registers have power_up 1 and differ in their place: "r" is at [654,0] and "e" at
         // [654,1]. The answer "true false" shows that the power-up level counts only for a
         // register at the output-register element.
         return text_of(io->get_out_ff_powers_up(at(n, "pad"))) + " " +
                text_of(io->get_oe_ff_powers_up(at(n, "pad")));
       },
       "true false", ""},
      {"positive pad of a pair whose buffer the blackbox feeds", "[[3,0]]", k_output_cell,
       [](const CDB_ATOM_NETLIST& n) { return text_of(io_util()->is_differential_pos_pad(at(n, "pad"))); },
       "false",
       R"(Atom "obuf" of type "CDB_ATOM_DRAVON_IO_OBUF_ENUM" cannot be handled: its data input is driven by no atom;)"},
      {"positive pad of a pair whose buffer has no data at all", "[]", k_output_cell,
       [](const CDB_ATOM_NETLIST& n) { return text_of(io_util()->is_differential_pos_pad(at(n, "pad"))); },
       "false", "its data input is driven by no atom"},
      {"global type of a clock buffer whose fan-out carries global type 13", "[]", clkbuf_to_ff(13),
       global_type_of_cb, "", R"("gtype": 13 is out of range (0..12))"},
      {"global type -1, below the table", "[]", clkbuf_to_ff(-1), global_type_of_cb, "",
       R"("gtype": -1 is out of range (0..12))"},
      {"global type 12, the table's last", "[]", clkbuf_to_ff(12), global_type_of_cb, "12", ""},
      {"global type 0, the table's first", "[]", clkbuf_to_ff(0), global_type_of_cb, "0", ""},
      {"undriven clock buffer annotated, its fan-out of global type 15", "[]", clkbuf_to_ff(15),
       [](const CDB_ATOM_NETLIST& n) { return annotate(at(n, "cb")); }, "", R"("gtype": 15 is out of range)"},
      {"clock type 8, above the table", "[]", clkbuf_to_ff(6, "8"), global_type_of_cb, "",
       R"("CGA_ENUM_CLOCK_TYPE": 8 lies outside 0 .. 7)"},
      {"clock type 7, the table's last", "[]", clkbuf_to_ff(6, "7"), global_type_of_cb, "12", ""},
      {"a register's destinations with a global type outside the table", "[]",
       R"({"id":2,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"src","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"name":"src","fanout":[[3,1],[4,1]]}]]},
{"id":3,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"a","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0,{"gtype":14}],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"name":"a"}]]},
{"id":4,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"b","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0,{"gtype":5}],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"name":"b"}]]})",
       [](const CDB_ATOM_NETLIST& n) { return annotate(at(n, "src")); }, "", R"("gtype": 14 is out of range)"},
      {"wire walk back from a logic-cell input out of the blackbox", "[[2,0]]",
       R"({"id":2,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"l","wys":9,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0]]})",
       [](const CDB_ATOM_NETLIST& n) {
         CDB_ATOM_ITERM* data = at(n, "l")->get_input_term_by_type(DB_DATA_A, 0);
         // Compares pointers, so the walk must hand back the very terminal it was given when there
         // is no wire to step over. A null result or another terminal would give "false".
         return text_of(CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(data) == data);
       },
       "true", ""},
      {"CPA lanes of an atom whose lane output feeds a logic cell", "[]",
       R"({"id":2,"type":"CDB_ATOM_PELGAR_IO_12_LANE_ENUM","name":"lane","in":[[14559,0]],"out":[[15185,0,{"fanout":[[5,0]]}]]},
{"id":3,"type":"CDB_ATOM_PELGAR_IOPLL_ENUM","name":"pll","in":[[14272,0]],"out":[[9,0,{"fanout":[[2,0]]}]]},
{"id":4,"type":"CDB_ATOM_PELGAR_REFCLK_INPUT_ENUM","name":"ref","out":[[9,0,{"fanout":[[3,0]]}]]},
{"id":5,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"l","wys":9,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0]]})",
       [](const CDB_ATOM_NETLIST& n) {
         std::vector<CDB_ATOM_NODE*> atoms;
         // The clock side is complete in this row: the reference input drives the IOPLL and the
         // IOPLL drives the lane. The finding can therefore only come from the lane's output,
         // which feeds a logic cell.
         CUT_ATOM_IO::add_periphery_lane_tc_atoms_for_cpa_analysis(at(n, "lane"), atoms);
         return names(atoms);
       },
       "lane", R"(its lane output feeds "l" of type CDB_ATOM_DRAVON_LCELL_COMB_ENUM, not an IO lane)"},
      {"compensated inputs of a PLL clock: a pad without the flag", "[]", pll_to_pad(""), compensated, "1 0",
       ""},
      {"compensated inputs of a PLL clock: a pad with the flag on", "[]",
       pll_to_pad(R"(,"attrs":{"bool":{"CGA_BOOL_PLL_COMPENSATED":1}})"), compensated, "1 1", ""},
      {"compensated inputs of a PLL clock: a register whose data comes out of the blackbox", "[[3,0]]",
       k_pll_clocking_register, compensated, "0 0", ""},
      {"PLL paths: clock and transceiver clock out of the blackbox", "[[2,0],[2,1]]", k_pll_clocking_register,
       pll_paths, "false false false", ""},
      {"PLL paths: transceiver clock through a clock buffer fed by the blackbox", "[[3,0]]",
       k_pll_behind_clkbuf, pll_paths, "false false false", ""},
      {"transceiver pin test: a negative pin whose complement id names a register", "[]",
       negative_pin(3, k_register3),
       [](const CDB_ATOM_NETLIST& n) {
         // Starts as true so that the "false" in the answer shows the call set it, even though the
         // complement turned out not to be a pin.
         bool shared = true;
         const bool hssi = CUT_CDR_UTIL::is_hssi_differential_pin_pre_dravon(at(n, "pin"), &shared);
         return text_of(hssi) + " " + text_of(shared);
       },
       "false false", R"(cannot be handled: its complement pin id 3 names no pin; the pin is taken as its own)"},
      {"transceiver pin test: a complement id past the last atom", "[]", negative_pin(99, k_register3),
       [](const CDB_ATOM_NETLIST& n) {
         // The second argument may be null when the caller does not need to know about sharing. An
         // id past the last atom is reported like one that names a register.
         return text_of(CUT_CDR_UTIL::is_hssi_differential_pin_pre_dravon(at(n, "pin"), nullptr));
       },
       "false", "its complement pin id 99 names no pin"},
      {"transceiver pin test: a complement id that names a pin", "[]", negative_pin(3, k_pad3),
       [](const CDB_ATOM_NETLIST& n) {
         // The answer is the same as in the two rows before it. What differs is the empty error: a
         // complement that is a real pin gives no finding.
         return text_of(CUT_CDR_UTIL::is_hssi_differential_pin_pre_dravon(at(n, "pin"), nullptr));
       },
       "false", ""},
      {"transceiver pin test: an output buffer without its data input", "[]", pad_driven_by(obuf3("[]")),
       [](const CDB_ATOM_NETLIST& n) {
         // The buffer has no port 9 here, which is reported. A port 9 that is present but fed by
         // the blackbox is an ordinary case and stays silent, as the last row of this group shows.
         return text_of(CUT_CDR_UTIL::is_hssi_differential_pin_pre_dravon(at(n, "pin"), nullptr));
       },
       "false",
       R"(Atom "ob" of type "CDB_ATOM_DRAVON_IO_OBUF_ENUM" cannot be handled: the output buffer has no data input)"},
      {"transceiver pin test, newer rules: an output buffer without its data input", "[]",
       pad_driven_by(obuf3("[]")),
       [](const CDB_ATOM_NETLIST& n) {
         // The same text as the row before, put to the function with the newer rules, which must
         // report the missing data input in the same way.
         return text_of(CUT_CDR_UTIL::is_hssi_differential_pin_dw_and_beyond(at(n, "pin")));
       },
       "false", "the output buffer has no data input"},
      {"transceiver pin test: an output buffer whose data comes out of the blackbox", "[[3,0]]",
       pad_driven_by(obuf3("[[9,0]]")),
       [](const CDB_ATOM_NETLIST& n) {
         // The data input exists and is connected, so the pin is simply not a transceiver pin. No
         // error is expected.
         return text_of(CUT_CDR_UTIL::is_hssi_differential_pin_pre_dravon(at(n, "pin"), nullptr));
       },
       "false", ""},
      {"JTAG test of a pad driven by a register", "[]", pad_driven_by(k_register_on_pad),
       [](const CDB_ATOM_NETLIST& n) { return text_of(CUT_UTIL::is_jtag_pin(at(n, "pin"))); }, "false",
       R"(Atom "pin" of type "CDB_ATOM_DRAVON_IO_PAD_ENUM" cannot be handled: its output-buffer input is driven by )"},
      {"JTAG test of a pad driven by an output buffer", "[[3,0]]", pad_driven_by(obuf3("[[9,0]]")),
       [](const CDB_ATOM_NETLIST& n) { return text_of(CUT_UTIL::is_jtag_pin(at(n, "pin"))); }, "false", ""},
      {"logic elements counted: a logic cell of a primitive number nothing registered has", "[]",
       lcell_of_primitive(65535), logic_elements, "0",
       R"(Atom "l" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: its WYSIWYG primitive 65535 is none the resource count knows)"},
      {"logic elements counted: a logic cell of the logic-cell primitive", "[]", lcell_of_primitive(9),
       logic_elements, "1", ""},
      {"kind questions on logic cells of a primitive without a LUT", "[]", lcells(17), kinds,
       "false false false false", ""},
      {"kind questions on logic cells of the logic-cell primitive", "[]", lcells(9), kinds,
       "true false true true", ""},
      {"results report and pin count: an input pad without a reserved type whose fan-out enters a blackbox "
       "that drives nothing inside",
       "[]",
       R"({"id":2,"type":"CDB_ATOM_DRAVON_IO_PAD_ENUM","name":"p","wys":5,"bits":["CDB_ATOM_BITS_INPUT"],"in":[["DB_PAD_OBUF_IN",0]],"out":[["DB_PAD_OUT",0,{"fanout":[[3,0]]}]]},
{"id":3,"type":"CDB_ATOM_BLACKBOX_ENUM","name":"u","wys":387,"in":[["DB_DATA_A",0]],"child":{"name":"u","flatten":1,"modifiable":true,"atoms":[
{"id":4,"type":"CDB_ATOM_BOUNDARY_PORT_ENUM","name":"u|in0","wys":2,"boundary":["input",0],"out":[[12,0]]}
]}})",
       [](const CDB_ATOM_NETLIST& n) {
         // The report takes a non-const netlist, hence the cast. It is run first to show that it
         // gets through the fan-out that ends inside blackbox "u"; its output is not compared.
         cut_report_results(const_cast<CDB_ATOM_NETLIST*>(&n), DEV_FAMILY_PELGAR, true);
         // The one pin is "p". The boundary port in the blackbox and the blackbox itself do not
         // count as pins.
         return std::to_string(CUT_RPT_UTILITY::get_user_pins_used(&n));
       },
       "1", ""},
      {"atom statistics: a LUTRAM without its address width", "[]", pelgar_mlab(""), lutram_depths,
       "1 1 0 0 0 0 0 0", ""},
      {"atom statistics: a LUTRAM of address width 5, the block's deepest", "[]",
       pelgar_mlab(R"("CGA_UINT_ADDRESS_WIDTH":5,"CGA_UINT_DATA_WIDTH":20)"), lutram_depths, "1 0 0 0 0 0 1 0", ""},
      {"atom statistics: a LUTRAM of address width 6 and data width 21, beyond the block", "[]",
       pelgar_mlab(R"("CGA_UINT_ADDRESS_WIDTH":6,"CGA_UINT_DATA_WIDTH":21)"), lutram_depths, "1 0 0 0 0 0 0 1", ""},
      {"logic-type self test: a logic cell whose register output has fan-out", "[]",
       R"({"id":2,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"q","wys":9,"in":[["DB_DATA_A",0],["DB_DATA_B",0]],"out":[["DB_REG_OUT",0,{"fanout":[[3,0]]}]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[2,8]}}},
{"id":3,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0]]})",
       [](const CDB_ATOM_NETLIST& n) { return self_test_lines(n, "cut_lcell_util_test_logic_type"); },
       "CUT_LCELL_UTIL Test: Atom f not eligible for logic type test.", ""},
      {"logic-type self test: a logic cell of a primitive without a LUT", "[]", lcells(17),
       [](const CDB_ATOM_NETLIST& n) { return self_test_lines(n, "cut_lcell_util_test_logic_type"); },
       "CUT_LCELL_UTIL Test: Atom w not eligible for logic type test.|CUT_LCELL_UTIL Test: Atom c not eligible "
       "for logic type test.|CUT_LCELL_UTIL Test: Atom f not eligible for logic type test.",
       ""},
      {"creation self test: the case's dataa comes out of the blackbox", "[[2,0]]",
       R"({"id":2,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"buf0","wys":9,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0]]})",
       [](const CDB_ATOM_NETLIST& n) {
         // Kept in a variable so that the self test has surely finished before the connection is
         // queried. In a single expression, the two calls could run in either order.
         const std::string lines = self_test_lines(n, "cut_lcell_util_test_lcell_creation");
         // The trailing "true" checks that the cell is left as it was: the test skips the case,
         // and dataa must still be connected to the blackbox output.
         return lines + " " + text_of(at(n, "buf0")->get_input_term_by_type(DB_DATA_A, 0)->is_connected(false));
       },
       "CUT_LCELL_UTIL Test: Atom buf0 has no dataa driven by an atom for its case. true", ""},
      {"inversion self test: inputs out of the blackbox and from a register", "[[2,0]]",
       R"({"id":2,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"lc_01","wys":9,"in":[["DB_DATA_A",0],["DB_DATA_B",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[3,0]]}]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[2,8]}}},
{"id":3,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"fanout":[[2,1]]}]]})",
       [](const CDB_ATOM_NETLIST& n) {
         // Input 0 comes from the blackbox and input 1 from a register. An inversion could only be
         // moved into a driving logic cell, so both inputs are skipped with a line each.
         const std::string lines = self_test_lines(n, "cut_lcell_util_test_inversions");
         const CDB_ATOM_NODE* cell = at(n, "lc_01");
         // Reads both inputs after the test. "false false" shows that the skipped inputs were not
         // marked as inverted all the same.
         return lines + " " + text_of(cell->get_input_term_by_type(DB_DATA_A, 0)->is_inverted()) + " " +
                text_of(cell->get_input_term_by_type(DB_DATA_B, 0)->is_inverted());
       },
       "CUT_LCELL_UTIL Test: Input 0 not inverted: no logic cell drives it|CUT_LCELL_UTIL Test: Input 1 not "
       "inverted: no logic cell drives it false false",
       ""},
  };
  // One directory serves every row. The file in it is written anew each time, so the rows cannot
  // be run side by side on it.
  platform::test::SCOPED_TEMP_DIR temp("korvan_undriven");
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = temp.path("netlist.json");
    platform::test::write_all(path, netlist_text(row.fanout, row.atoms));
    // Declared inside the loop so that each row starts from a fresh netlist and drops it at the
    // end, including whatever the self-test rows changed in it.
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    std::string error;
    // A failed load is a valid outcome only for a row that expects an error. For any other row the
    // reader's message is printed with the failure.
    if (!platform::cdb_read_netlist_file(path, &netlist, &error)) {
      // A value outside its table is refused when the text is read: the row's error is that refusal.
      EXPECT_FALSE(row.error.empty()) << error;
      EXPECT_NE(error.find(row.error), std::string::npos) << error;
      // Guards the table itself: a row whose text is refused never runs its query, so an answer
      // written there would look tested without being so.
      EXPECT_EQ(row.answer, "");
      continue;
    }
    // The query is passed as a callable and not as a finished string, so it runs inside the
    // helper, which can then hold what was reported against the row's error as well as compare the
    // answer.
    expect_row([&] { return row.run(*netlist); }, row.answer, row.error);
  }
}

}  // namespace

namespace {

// The bundled example read from disk, through the same queries: every IO cell and every source of a
// global signal is answered without a finding. The counts are the example's own: 34 pads (18 input
// pins, 16 outputs, none of a differential standard), and one global-signal assignment per source
// whose fan-out carries a global type to assign.
TEST(CutUndrivenSources, TheExampleAnswersWithoutFindings) {
  platform::test::SCOPED_TEMP_DIR temp("korvan_undriven_example");
  std::string error;
  // Works on a copy in the temporary directory, so that opening the project cannot alter the
  // bundled one.
  std::unique_ptr<CMP_FACADE> facade = platform::test::open_example_copy(temp.dir() / "sampler", &error);
  // Stops the test here and does not merely record the failure, because everything below uses the
  // facade.
  ASSERT_TRUE(facade) << error;
  const platform::HDB_SCOPED_CURRENT_NAME_MGR names(facade->get_hdb()->get_name_mgr());
  CDB_CHIP_DB_ENTRY* chip = KHD_ROOT::get().open_design("")->get_current_state()->get_chip_entry();
  // The family is taken from the chip entry and not fixed as in the rows above, so the utility
  // created below fits the device that the example was compiled for.
  const platform::CGA_SCOPED_FAMILY family{chip->get_user_family_enum()};
  const std::unique_ptr<CUT_ATOM_IO> io(
      CUT_ATOM_IO::create_util(nullptr, chip->get_user_family_enum(), false));
  // Starts after the project is open, so the check for errors at the end covers only the queries
  // and not the loading.
  platform::MSG_CAPTURE capture;
  int pads = 0, obufs = 0, positive = 0, registers_behind = 0, assignments = 0, sources_to_assign = 0;
  for (CDB_ATOM_NODE* atom : chip->get_atom_netlist()->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (atom->is_io_pad()) {
      ++pads;
      positive += io->is_differential_pos_pad(atom) ? 1 : 0;
      registers_behind += io->get_out_ff_powers_up(atom) ? 1 : 0;
    }
    if (atom->is_io_obuf()) ++obufs;
    // Run on every atom, not only on those that drive a global signal. An atom with nothing to
    // assign must add no ";" to the count.
    const std::string lines = annotate(atom);
    // Each assignment in the text ends with a semicolon, so counting those gives the number of
    // assignments without parsing them.
    assignments += static_cast<int>(std::count(lines.begin(), lines.end(), ';'));
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
      const CDB_ATOM_OTERM* out = atom->oterm_slot(slot);
      if (out->is_empty_slot()) continue;
      // Kept per output, not per fan-out. An output with ten clock inputs behind it still counts
      // once, as it gets a single assignment.
      bool needs = false;
      // The flattened walk goes through hierarchy boundaries to the final inputs. Stopping at a
      // boundary port would miss the global types behind it.
      for (auto it = out->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != out->end_iterm_fanout(); ++it) {
        const int g = (*it)->get_global_type();
        // Types 0, 3, 4 and 8 call for no assignment. An output whose inputs have types 0 and 5 is
        // counted because of the 5, while one with only 0 and 3 is not.
        needs = needs || (g != 0 && g != 3 && g != 4 && g != 8);
      }
      sources_to_assign += needs ? 1 : 0;
    }
  }
  EXPECT_EQ(pads, 34);
  // Equal to the 16 output pads, so each output has its own buffer and the 18 input pins have
  // none.
  EXPECT_EQ(obufs, 16);
  EXPECT_EQ(positive, 0);
  // This query is true only for a register that powers up high behind the pad, so 0 does not say
  // that the example has no output registers.
  EXPECT_EQ(registers_behind, 0);
  // Compares two independent counts instead of a fixed number: what the annotation wrote, and what
  // the fan-out walk above says it should have written.
  EXPECT_EQ(assignments, sources_to_assign);
  EXPECT_TRUE(capture.texts(MSG_TYPE_ERROR).empty());
  // The root is reached through a static `get()` and outlives this test. It is detached while the
  // facade is still alive, so that it does not go on referring to a project that is about to be
  // closed.
  KHD_ROOT::get().detach();
}

}  // namespace
