// Clock buffers and PLLs of designs read from files: the clock-buffer, clock-selection,
// back-annotation and PLL queries answer every shape a netlist file can hold (a clock buffer
// without an output or of a primitive without input clocks or select inputs, clock type 5, PLLs
// without their attributes, port counts beyond a port, records that cascade the first counter or
// give an output no counter), each with the user error that names the atom and the value where the
// design cannot be handled; and on the bundled example and a generated project loaded from disk,
// where they answer without a finding.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "cut_clkbuf_util.h"
#include "cut_pll_computation_util.h"
#include "cut_pll_util.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dmgr_utility.h"
#include "platform/design/khd_design.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/pll/annotation_text.h"
#include "tests/support/example_project.h"
#include "tests/support/internal_errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using CLKBUF = CUT_CLKBUF_UTIL;
using PLL = CUT_PLL_UTIL;

// Writes netlists as JSON text, loads them from disk, asks a clock-buffer or PLL query of the
// loaded atoms, and compares the answer and the reported user errors with those expected. The
// helpers compose the atoms, and each table row joins such text with one query. Fan-out is written
// as pairs of atom id and input position, so helpers and rows must agree on ids and on the order
// of input terms. A second test opens whole projects and counts the answers over every atom,
// expecting no error.
std::string netlist_text(const std::string& atoms) {
  return R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[
)" + atoms + "\n]}}\n";
}

// Turns answers into text, so that a row can join several results into one string to compare.
std::string text_of(bool b) { return b ? "true" : "false"; }

CDB_ATOM_NODE* at(const CDB_ATOM_NETLIST& netlist, const char* name) {
  // Looks the atom up by its path in the loaded netlist, so a row must ask for the name its text
  // gives, such as "cb" or "p".
  CDB_ATOM_NODE* atom = netlist.find_atom_by_path(name);
  EXPECT_NE(atom, nullptr) << name;
  return atom;
}

using platform::test::annotate;

// A clock buffer "cb" of primitive `wys` ("": the atom type's own, the catalogue's clock buffer
// without select inputs), with the input terms `in`, the output `out` ("": none) and the clock type
// `clock_type` ("": none).
std::string clkbuf(const std::string& wys, const std::string& in, const std::string& out,
                   const std::string& clock_type = "") {
  // The buffer has id 0, so a row that feeds it writes the fan-out pair [0,0], and its other atoms
  // must take other ids.
  std::string text = R"({"id":0,"type":"CDB_ATOM_DRAVON_CLKBUF_ENUM","name":"cb")";
  // The primitive goes in without quotes, as a JSON number: "9" becomes "wys":9. An empty string
  // leaves the key out altogether, which is a different shape from a key with an empty value.
  if (!wys.empty()) text += R"(,"wys":)" + wys;
  text += R"(,"in":)" + in;
  if (!out.empty()) text += R"(,"out":)" + out;
  if (!clock_type.empty()) text += R"(,"attrs":{"enum":{"CGA_ENUM_CLOCK_TYPE":)" + clock_type + "}}";
  return text + "}";
}
// The input clock stands first and the enable second, so in fan-out pairs position 0 is the clock
// of "cb".
const std::string k_one_clock = R"([["DB_IN_CLK",0],["DB_ENA",0]])";
// A register "f" (atom `id`) whose clock input carries global type `gtype`; `out` its output ("": none).
std::string reg(int id, const char* name, int gtype, bool out = true) {
  // The data input comes first and the clock second, so a source that clocks this register writes
  // the pair [id,1].
  std::string text = R"({"id":)" + std::to_string(id) + R"(,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":")" + name +
                     R"(","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0,{"gtype":)" + std::to_string(gtype) + "}]]";
  // The output carries the atom's name.
  if (out) text += R"(,"out":[["DB_REG_OUT",0,{"name":")" + std::string(name) + R"("}]])";
  return text + "}";
}

// A PLL "p" of the catalogue's PLL primitive with clk[0] feeding register 1's clock; `attrs` and
// `records` ("": none) are its attribute store and parameter records.
std::string pll(const std::string& attrs, const std::string& records = "") {
  // The fan-out [[1,1]] points at the clock of the register appended at the end, which must
  // therefore keep id 1. It also makes clk[0] a used output, which several rows depend on.
  std::string text =
      R"({"id":0,"type":"CDB_ATOM_VELMORAV_PLL_ENUM","name":"p","wys":3,"in":[["DB_CLOCK",0]],"out":[["DB_CLOCK_OUT",0,{"name":"p","fanout":[[1,1]]}]])";
  if (!attrs.empty()) text += R"(,"attrs":)" + attrs;
  // The records are a JSON document held in a JSON string, so callers pass them with outer quotes
  // and with the inner quotes escaped.
  if (!records.empty()) text += R"(,"pll":)" + records;
  return text + "},\n" + reg(1, "f", 0);
}
// A FAST PLL "p" whose clk[i] is driven by counter `counters[i]` and clocks register i + 1; the
// counters from C0 up to the last of them count 3 + 2, and those in `cascading` take the counter
// before them as input.
std::string pll_of_outputs(const std::vector<int>& counters, const std::vector<int>& cascading) {
  // Three lists grow in step, one entry for each used output: the output terms, the pairs of
  // output and counter, and the registers being clocked.
  std::string out;
  std::string clocks;
  std::string regs;
  for (size_t i = 0; i < counters.size(); ++i) {
    const std::string k = std::to_string(i);
    // Register i has id i + 1 because the PLL itself is id 0; clk[0] thus gets the fan-out [[1,1]]
    // and clk[1] gets [[2,1]].
    out += std::string(i > 0 ? "," : "") + R"(["DB_CLOCK_OUT",)" + k + R"(,{"fanout":[[)" + std::to_string(i + 1) +
           ",1]]}]";
    // Pairs the output index with its counter: for counters 10, 11 and 13 the list reads
    // [0,10],[1,11],[2,13].
    clocks += std::string(i > 0 ? "," : "") + "[" + k + "," + std::to_string(counters[i]) + "]";
    regs += ",\n" + reg(static_cast<int>(i) + 1, ("f" + k).c_str(), 0);
  }
  std::string rows;
  // Also writes rows for counters that no output uses. With 10, 11 and 13 given, counter 12 gets a
  // row too, because a cascading 13 takes it as input. The list of counters must not be empty,
  // since the largest element is read directly.
  for (int c = CDB_PLL_COUNTER_TYPE_C0; c <= *std::max_element(counters.begin(), counters.end()); ++c) {
    const bool casc = std::find(cascading.begin(), cascading.end(), c) != cascading.end();
    // A row starts with the counter's number and its counts 3 and 2; the last but one field is the
    // cascade flag.
    rows += std::string(rows.empty() ? "" : ",") + "[" + std::to_string(c) + ",3,2,1,0,1,0,0," + (casc ? "1" : "0") + ",1]";
  }
  // The input period and primary clock are given, so that a failing calculation in these rows
  // comes from the counters and not from a missing input.
  return R"({"id":0,"type":"CDB_ATOM_VELMORAV_PLL_ENUM","name":"p","wys":3,"in":[["DB_CLOCK",0]],"out":[)" + out +
         R"(],"attrs":{"int":{"CGA_INT_PRIMARY_CLOCK":0},"int_vector":{"CGA_INT_VEC_INCLK_PERIODS":[10000]}},)" +
         R"("pll":"{\"type\":1,\"real_internal\":{\"m\":12,\"n\":2,\"counters\":[)" + rows + R"(],\"clocks\":[)" +
         clocks + R"(]}}"})" + regs;
}
// Takes the count as text, so negative and very large values reach the file exactly as the row
// writes them.
std::string num_clk(const std::string& count) { return R"({"int":{"CGA_INT_NUM_CLK":)" + count + "}}"; }
std::string clock_count(const CDB_ATOM_NETLIST& n) { return std::to_string(PLL::get_num_of_clk(at(n, "p"))); }

// A row passes when the answer matches exactly and, with a non-empty error, exactly one user error
// holds that part. An empty error means that none may be reported.
struct ROW {
  const char* what;
  std::string atoms;
  std::function<std::string(const CDB_ATOM_NETLIST& netlist)> run;  // the answer, as text
  std::string answer;
  std::string error;  // a part of the one user error expected; "": none
};

TEST(CutClockLoaded, EveryShapeOfAFileIsAnswered) {
  // Lives for the whole test, so that every file is read and every query answered under the same
  // family.
  const platform::CGA_SCOPED_FAMILY family{DEV_FAMILY_DRAVON};
  const ROW rows[] = {
      // Clock selection.
      {"selectable clocks of the catalogue's clock buffer (no select inputs)", clkbuf("", k_one_clock, ""),
       [](const CDB_ATOM_NETLIST& n) { return std::to_string(CLKBUF::find_selectable_inclks(at(n, "cb"))); }, "1", ""},
      {"selectable clocks of a clock buffer whose primitive has no input clocks", clkbuf("9", k_one_clock, ""),
       [](const CDB_ATOM_NETLIST& n) { return std::to_string(CLKBUF::find_selectable_inclks(at(n, "cb"))); }, "0",
       "its primitive 9 has no port DB_IN_CLK; it is taken to have no such inputs"},
      {"input clock 1 without select inputs", clkbuf("", k_one_clock, ""),
       [](const CDB_ATOM_NETLIST& n) { return text_of(CLKBUF::check_if_inclk_is_selectable(at(n, "cb"), 1)); },
       "false", ""},
      {"input clock 0 without select inputs", clkbuf("", k_one_clock, ""),
       [](const CDB_ATOM_NETLIST& n) { return text_of(CLKBUF::check_if_inclk_is_selectable(at(n, "cb"), 0)); },
       "true", ""},
      {"remapping a clock buffer without select inputs", clkbuf("", k_one_clock, ""),
       [](const CDB_ATOM_NETLIST& n) {
         // The count and the list start out non-empty, so the answer "0 0" shows that both are
         // reset even when remapping is not possible.
         int luts = 5;
         std::list<CDB_ATOM_NODE*> cells{nullptr};
         const bool possible = CLKBUF::remap_inclks_and_clkselects(at(n, "cb"), {0}, &luts, &cells, false);
         return text_of(possible) + " " + std::to_string(luts) + " " + std::to_string(cells.size());
       },
       "false 0 0", ""},
      {"selecting atom of a clock buffer of a primitive without input clocks", clkbuf("9", k_one_clock, ""),
       [](const CDB_ATOM_NETLIST& n) { return text_of(CLKBUF::find_clkselect_atom(at(n, "cb")) != nullptr); },
       "false", "it has no select inputs and its primitive 9 has 0 input clocks, not one"},
      {"selecting atom of the catalogue's clock buffer fed by a register", clkbuf("", k_one_clock, "") + ",\n" +
           R"({"id":1,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"r","wys":37,"in":[["DB_DATA_IN",0]],"out":[["DB_REG_OUT",0,{"fanout":[[0,0]]}]]})",
       [](const CDB_ATOM_NETLIST& n) { return text_of(CLKBUF::find_clkselect_atom(at(n, "cb")) != nullptr); },
       "false", ""},
      // Clock and global types.
      {"external clock enable of the catalogue's clock buffer", clkbuf("", k_one_clock, ""),
       [](const CDB_ATOM_NETLIST& n) { return text_of(CLKBUF::cut_can_extclk_output_use_enable(at(n, "cb"))); },
       "false", ""},
      {"external clock enable of a clock buffer of a primitive the catalogue does not know", clkbuf("9999", k_one_clock, ""),
       [](const CDB_ATOM_NETLIST& n) { return text_of(CLKBUF::cut_can_extclk_output_use_enable(at(n, "cb"))); },
       "false", ""},
      {"global type of clock type 5: its fan-out's", clkbuf("", k_one_clock, R"([["DB_CLOCK_OUT",0,{"fanout":[[1,1]]}]])", "5") + ",\n" + reg(1, "f", 6),
       [](const CDB_ATOM_NETLIST& n) { return std::to_string(CLKBUF::find_global_type_for_clkbuf(at(n, "cb"))); },
       "6", "its clock type 5 has no global type; it is taken as 0"},
      {"global type of clock type 4", clkbuf("", k_one_clock, R"([["DB_CLOCK_OUT",0]])", "4"),
       [](const CDB_ATOM_NETLIST& n) { return std::to_string(CLKBUF::find_global_type_for_clkbuf(at(n, "cb"))); },
       "10", ""},
      {"clock types of the global types without one", clkbuf("", k_one_clock, ""),
       [](const CDB_ATOM_NETLIST&) {
         std::string text;
         // The default here is REGIONAL, which prints as 2. The first six types have no clock type
         // and give it back; 5 and 12 have one and give 1 and 7.
         for (int g : {1, 2, 4, 7, 8, 9, 5, 12})
           text += std::to_string(CLKBUF::convert_from_iterm_global_type(g, CDB_CLKBUF_CLOCK_TYPE_REGIONAL)) + " ";
         return text;
       },
       "2 2 2 2 2 2 1 7 ", ""},
      {"clock type at a place no clock buffer has", clkbuf("", k_one_clock, ""),
       [](const CDB_ATOM_NETLIST&) { return std::to_string(CLKBUF::find_clock_type_for_gid(0xFFFFFFF0u)); }, "-1",
       ""},
      {"core routing of an input buffer fed by an atom without an instance name",
       R"({"id":0,"type":"CDB_ATOM_DRAVON_IO_PAD_ENUM","name":"pad","bits":["CDB_ATOM_BITS_INPUT"],"out":[[116,0,{"fanout":[[1,0]]}]]},
{"id":1,"type":"CDB_ATOM_DRAVON_IO_IBUF_ENUM","name":"ibuf","in":[[10,0]],"out":[[114,0]]})",
       [](const CDB_ATOM_NETLIST& n) {
         // The file gives this output's port by number, 114, and the query looks it up as
         // DB_BUFFER_OUT. The missing instance name belongs to the pad that feeds the buffer, so
         // the error names the pad.
         return text_of(CLKBUF::oterm_must_not_use_core_routing(at(n, "ibuf")->get_output_term_by_type(DB_BUFFER_OUT, 0)));
       },
       "false", R"(Atom "pad" of type "CDB_ATOM_DRAVON_IO_PAD_ENUM" cannot be handled: it has no instance name)"},
      // Back-annotation.
      {"a clock buffer without an output, its input clock undriven", clkbuf("", k_one_clock, "", "2"),
       [](const CDB_ATOM_NETLIST& n) { return annotate(at(n, "cb")); }, "",
       "the clock buffer has no output; its network takes no global type"},
      {"a clock buffer with an output, its input clock undriven", clkbuf("", k_one_clock, R"([["DB_CLOCK_OUT",0,{"name":"cb"}]])", "2"),
       [](const CDB_ATOM_NETLIST& n) { return annotate(at(n, "cb")); }, "node cb 6;", ""},
      {"a register feeding a clock buffer without an output and a global clock",
       clkbuf("", k_one_clock, "", "1") + ",\n" + reg(1, "f", 5) + ",\n" +
           R"({"id":2,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"src","wys":37,"in":[["DB_DATA_IN",0]],"out":[["DB_REG_OUT",0,{"name":"src","fanout":[[0,0],[1,1]]}]]})",
       [](const CDB_ATOM_NETLIST& n) { return annotate(at(n, "src")); }, "node src 5;",
       "the clock buffer has no output"},
      {"a logic cell whose clock buffer feeds a register",
       clkbuf("", k_one_clock, R"([["DB_CLOCK_OUT",0,{"name":"cb","fanout":[[1,1]]}]])", "1") + ",\n" +
           reg(1, "f", 5) + ",\n" +
           R"({"id":2,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"l","wys":9,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"name":"l","fanout":[[0,0]]}]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[1,2]}}})",
       [](const CDB_ATOM_NETLIST& n) { return annotate(at(n, "l")); }, "comb;node l 5;", ""},
      {"a logic cell whose clock buffer has no output",
       clkbuf("", k_one_clock, "", "1") + ",\n" +
           R"({"id":1,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"l","wys":9,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"name":"l","fanout":[[0,0]]}]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[1,2]}}})",
       [](const CDB_ATOM_NETLIST& n) { return annotate(at(n, "l")); }, "", ""},
      // PLL attributes, counts and records.
      {"a PLL without its VCO-bypass flag", pll(""),
       [](const CDB_ATOM_NETLIST& n) { return text_of(PLL::use_vco_bypass(at(n, "p"))); }, "false",
       R"(Atom "p" of type "CDB_ATOM_VELMORAV_PLL_ENUM" cannot be handled: it holds no CGA_BOOL_USE_VCO_BYPASS; it is taken as false)"},
      {"a PLL with its VCO-bypass flag", pll(R"({"bool":{"CGA_BOOL_USE_VCO_BYPASS":1}})"),
       [](const CDB_ATOM_NETLIST& n) { return text_of(PLL::use_vco_bypass(at(n, "p"))); }, "true", ""},
      {"a PLL whose primary clock has no input period",
       pll(R"({"int":{"CGA_INT_PRIMARY_CLOCK":9},"int_vector":{"CGA_INT_VEC_INCLK_PERIODS":[10000]}})"),
       [](const CDB_ATOM_NETLIST& n) {
         // The primary clock read from the file, 9, is used as the index into the periods. The
         // file holds only element 0, so the period is missing and the answer is 0.
         return std::to_string(PLL::get_inclk_input_period(at(n, "p"), PLL::get_primary_clock(at(n, "p"))));
       },
       "0", "it holds no element 9 of CGA_INT_VEC_INCLK_PERIODS; it is taken as 0"},
      {"a PLL whose primary clock has its input period",
       pll(R"({"int":{"CGA_INT_PRIMARY_CLOCK":0},"int_vector":{"CGA_INT_VEC_INCLK_PERIODS":[10000]}})"),
       [](const CDB_ATOM_NETLIST& n) {
         // The same two steps as in the row above, but with primary clock 0, which finds the one
         // period there is.
         return std::to_string(PLL::get_inclk_input_period(at(n, "p"), PLL::get_primary_clock(at(n, "p"))));
       },
       "10000", ""},
      {"clk count of a port's most terms", pll(num_clk("65536")), clock_count, "65536", ""},
      {"clk count beyond a port's terms", pll(num_clk("65537")), clock_count, "10",
       "its CGA_INT_NUM_CLK 65537 lies outside 0 .. 65536; the primitive's 10 is taken"},
      {"clk count 0", pll(num_clk("0")), clock_count, "0", ""},
      {"clk count below 0", pll(num_clk("-1")), clock_count, "10", "its CGA_INT_NUM_CLK -1 lies outside"},
      {"used outputs of a PLL whose clk count is above its ten outputs",
       R"({"id":0,"type":"CDB_ATOM_VELMORAV_PLL_ENUM","name":"p","wys":3,"out":[["DB_CLOCK_OUT",9,{"fanout":[[1,1]]}],["DB_CLOCK_OUT",10,{"fanout":[[2,1]]}]],"attrs":{"int":{"CGA_INT_NUM_CLK":11}}},
)" + reg(1, "f", 0) + ",\n" + reg(2, "g", 0),
       [](const CDB_ATOM_NETLIST& n) {
         // Both clk[9] and clk[10] drive a register, so both count as used. The list still ends at
         // the tenth output, which leaves index 9 alone.
         std::list<CUT_PLL_OUTPUT_CLOCK> clocks;
         PLL::get_used_output_clocks_list(at(n, "p"), &clocks);
         std::string text;
         for (const CUT_PLL_OUTPUT_CLOCK& clock : clocks) text += std::to_string(clock.m_index) + " ";
         return text;
       },
       "9 ", "its clk output count 11 is more than the 10 a PLL has; the outputs beyond are not listed"},
      {"used outputs of a PLL of ten clk outputs", pll(num_clk("10")),
       [](const CDB_ATOM_NETLIST& n) {
         // Ten outputs are declared, but only clk[0] exists with a fan-out, so one is listed.
         std::list<CUT_PLL_OUTPUT_CLOCK> clocks;
         PLL::get_used_output_clocks_list(at(n, "p"), &clocks);
         return std::to_string(clocks.size());
       },
       "1", ""},
      {"a VCO-bypass test over the largest clk count", pll(num_clk("2147483647")),
       [](const CDB_ATOM_NETLIST& n) { return text_of(PLL::is_vco_bypass_gpll(at(n, "p"))); }, "false",
       "its CGA_INT_NUM_CLK 2147483647 lies outside"},
      {"the last output counter of an IO PLL (no clk outputs)",
       R"({"id":0,"type":"CDB_ATOM_DRAVON_IOPLL_ENUM","name":"io","in":[["DB_PLL_REFCLK",0]]})",
       [](const CDB_ATOM_NETLIST& n) { return std::to_string(PLL::get_last_output_counter(at(n, "io"))); }, "-1",
       "has 0 clk outputs, not 1 .. 10; its last output counter is taken as none"},
      {"the last output counter of the PLL primitive", pll(""),
       [](const CDB_ATOM_NETLIST& n) { return std::to_string(PLL::get_last_output_counter(at(n, "p"))); },
       std::to_string(CDB_PLL_COUNTER_TYPE_C9), ""},
      {"division of an output whose counter cascades from before the first",
       pll("", R"("{\"real_internal\":{\"counters\":[[0,3,2,1,0,1,0,0,1,1]],\"clocks\":[[0,0]]}}")"),
       [](const CDB_ATOM_NETLIST& n) {
         // Counter 0 counts 3 + 2 and has its cascade flag set. With no counter before it, its own
         // 5 is the whole division.
         return std::to_string(PLL::get_output_counter_division(at(n, "p"), DB_CLOCK_OUT, 0));
       },
       "5", "its counter L0 takes a cascade input, but no counter comes before it; the cascade ends there"},
      {"division of an output whose counter cascades from the one before",
       pll("", R"("{\"real_internal\":{\"counters\":[[0,2,2,1,0,2,0,0,0,1],[1,3,2,1,0,1,0,0,1,1]],\"clocks\":[[0,1]]}}")"),
       [](const CDB_ATOM_NETLIST& n) {
         // The output uses counter 1, which counts 3 + 2 and cascades from counter 0, which counts
         // 2 + 2. The divisions multiply: 5 times 4 is 20.
         return std::to_string(PLL::get_output_counter_division(at(n, "p"), DB_CLOCK_OUT, 0));
       },
       "20", ""},
      {"phase shift of an output without a counter", pll(""),
       [](const CDB_ATOM_NETLIST& n) {
         // The phase is a floating-point number, and std::to_string writes it with six decimals,
         // hence "0.000000".
         return std::to_string(PLL::get_real_output_clock_phase_shift_in_degrees(at(n, "p"), DB_CLOCK_OUT, 0));
       },
       "0.000000", "its output clkout[0] has no counter; its phase shift is taken as 0"},
      // An output at a port number the catalogue does not name: the report writes the number.
      {"phase settings of an IO PLL output at a port without a name",
       R"({"id":0,"type":"CDB_ATOM_DRAVON_IOPLL_ENUM","name":"io","out":[[30000,0]]})",
       [](const CDB_ATOM_NETLIST& n) {
         // Both results start at 7, so "0 0" shows that they are written even though the output
         // has no counter.
         int fine = 7;
         int coarse = 7;
         PLL::get_real_output_clock_phase_shift_settings(at(n, "io"), static_cast<DB_OUTPUT_PORT_TYPE>(30000), 0, &fine,
                                                         &coarse);
         return std::to_string(fine) + " " + std::to_string(coarse);
       },
       "0 0", "its output 30000[0] has no counter; its phase shift is taken as 0"},
      {"phase shift of an IO PLL output at a port without a name",
       R"({"id":0,"type":"CDB_ATOM_DRAVON_IOPLL_ENUM","name":"io","out":[[30000,0]]})",
       [](const CDB_ATOM_NETLIST& n) {
         // The answer without a counter is CDB_ILLEGAL_TSM_DELAY, the same value that is passed as
         // the last argument.
         return std::to_string(PLL::get_real_output_clock_phase_shift(at(n, "io"), static_cast<DB_OUTPUT_PORT_TYPE>(30000),
                                                                      0, CDB_ILLEGAL_TSM_DELAY));
       },
       std::to_string(CDB_ILLEGAL_TSM_DELAY), "its output 30000[0] has no counter; its phase shift is taken as 0"},
      {"external parameters of records that give the used output no counter",
       pll("", R"("{\"type\":1,\"real_internal\":{\"m\":12,\"n\":2}}")"),
       [](const CDB_ATOM_NETLIST& n) {
         // The records hold m and n but no counters or clocks, while clk[0] drives a register. The
         // answer joins the result with whether the PLL now counts as specified as advanced, which
         // must stay false when nothing was computed.
         CUT_PLL_COMPUTATION_UTIL computation(DEV_FAMILY_DRAVON);
         const bool computed = computation.calculate_real_external_parameters(at(n, "p"));
         return text_of(computed) + " " + text_of(PLL::is_user_specified_as_advanced(at(n, "p")));
       },
       "false false", "its output clkout[0] is used, but its records give it no counter; no parameters follow from them"},
      {"external parameters of records whose used output's counter cascades from before the first",
       pll(R"({"int":{"CGA_INT_PRIMARY_CLOCK":0},"int_vector":{"CGA_INT_VEC_INCLK_PERIODS":[10000]}})",
           R"("{\"type\":1,\"real_internal\":{\"m\":12,\"n\":2,\"counters\":[[0,3,2,1,0,1,0,0,1,1]],\"clocks\":[[0,0]]}}")"),
       [](const CDB_ATOM_NETLIST& n) {
         // Here the output does have a counter and the input period is present, so the bad cascade
         // alone makes the calculation fail.
         CUT_PLL_COMPUTATION_UTIL computation(DEV_FAMILY_DRAVON);
         const bool computed = computation.calculate_real_external_parameters(at(n, "p"));
         return text_of(computed) + " " + text_of(PLL::is_user_specified_as_advanced(at(n, "p")));
       },
       "false false", "its counter L0 takes a cascade input, but no counter comes before it; the cascade ends there"},
      // The FAST type has four output counters.
      {"external parameters of records that use more clk outputs than the type has output counters",
       pll_of_outputs({10, 11, 12, 13, 14}, {}),
       [](const CDB_ATOM_NETLIST& n) {
         // Outputs clk[0] to clk[4] sit on C0 to C4, one more than the four counters, so the
         // calculation stops with an error.
         CUT_PLL_COMPUTATION_UTIL computation(DEV_FAMILY_DRAVON);
         return text_of(computation.calculate_real_external_parameters(at(n, "p")));
       },
       "false", "its records use 5 clk outputs, more than the 4 output counters of its PLL type; no parameters follow"},
      {"external parameters of records that use as many clk outputs as the type has output counters",
       pll_of_outputs({10, 11, 12, 13}, {}),
       [](const CDB_ATOM_NETLIST& n) {
         // The largest count that fits: four outputs on C0 to C3, none of them cascading.
         CUT_PLL_COMPUTATION_UTIL computation(DEV_FAMILY_DRAVON);
         return text_of(computation.calculate_real_external_parameters(at(n, "p")));
       },
       "true", ""},
      {"external parameters of records whose cascade needs a counter beyond the type's",
       pll_of_outputs({10, 11, 12, 14}, {14}),
       [](const CDB_ATOM_NETLIST& n) {
         // Four outputs use C0, C1, C2 and C4, and C4 cascades from C3, which makes five counters
         // in all. The answer also reads the divider of clk[3], which stays 0 because no
         // parameters were stored.
         CUT_PLL_COMPUTATION_UTIL computation(DEV_FAMILY_DRAVON);
         const bool computed = computation.calculate_real_external_parameters(at(n, "p"));
         return text_of(computed) + " " +
                std::to_string(PLL::get_real_external_parameters(at(n, "p")).get_clk_divide_by(DB_CLOCK_OUT, 3)) +
                " " + text_of(PLL::is_user_specified_as_advanced(at(n, "p")));
       },
       "false 0 false", "its counter C4 cascades from C3, for which none of the 4 output counters of its PLL type is left"},
      {"external parameters of records whose cascade takes the type's last counter",
       pll_of_outputs({10, 11, 13}, {13}),
       [](const CDB_ATOM_NETLIST& n) {
         // Three outputs use C0, C1 and C3, and C3 cascades from C2, which makes exactly four
         // counters. The divider of clk[2] is the product of both, 5 times 5, so 25, and the PLL
         // now counts as specified as advanced.
         CUT_PLL_COMPUTATION_UTIL computation(DEV_FAMILY_DRAVON);
         const bool computed = computation.calculate_real_external_parameters(at(n, "p"));
         return text_of(computed) + " " +
                std::to_string(PLL::get_real_external_parameters(at(n, "p")).get_clk_divide_by(DB_CLOCK_OUT, 2)) +
                " " + text_of(PLL::is_user_specified_as_advanced(at(n, "p")));
       },
       "true 25 true", ""},
      {"IO PLL of a later generation by name", pll(""),
       [](const CDB_ATOM_NETLIST& n) { return text_of(PLL::is_tennm_ph2_iopll(at(n, "p"))); }, "false", ""},
  };
  platform::test::SCOPED_TEMP_DIR temp("korvan_clock_loaded");
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    // The rows share one directory and one file name, so each row's text replaces that of the row
    // before.
    const std::string path = temp.path("netlist.json");
    platform::test::write_all(path, netlist_text(row.atoms));
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    std::string error;
    // The reader must accept every row's text, however odd its shape; it is the query that has to
    // answer for it. A file that fails to load ends the whole test.
    ASSERT_TRUE(platform::cdb_read_netlist_file(path, &netlist, &error)) << error;
    // Opened only after loading, so messages from the reader do not count towards the row's one
    // expected error.
    platform::MSG_CAPTURE capture;
    std::string answer;
    // The query runs inside the internal-error check: a row may end in a user error, but an
    // internal error fails it, and the answer then stays empty.
    EXPECT_EQ(platform::test::internal_error_text([&] { answer = row.run(*netlist); }), "");
    EXPECT_EQ(answer, row.answer);
    const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
    if (row.error.empty()) {
      EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    } else {
      // A second error fails the row as well and is the one printed, since the first may be the
      // expected one.
      EXPECT_EQ(errors.size(), 1u) << (errors.size() > 1 ? errors[1] : "");
      if (!errors.empty()) {
        EXPECT_NE(errors.front().find(row.error), std::string::npos) << errors.front();
      }
    }
  }
}

// What the clock and PLL queries find on a design loaded from disk, counted over every atom.
struct CLOCK_COUNTS {
  // The expected values are filled in by position, so the order of the fields matters: in {0, 0,
  // 0, 0, 16, 0, 0} the 16 is simple_paths.
  int clkbufs = 0;
  int plls = 0;
  int global_inputs = 0;      // inputs that need a global assignment
  int core_routing = 0;       // outputs that must stay off the core routing
  int simple_paths = 0;       // inputs whose output path is simple
  int selecting = 0;          // atoms some atom selects the clock of
  int assignments = 0;        // back-annotation calls
  bool operator==(const CLOCK_COUNTS&) const = default;
};

// Asks each query of every atom, whether or not it is a clock buffer or PLL, so the queries must
// also cope with atoms of other types.
CLOCK_COUNTS count_clock_queries(CDB_ATOM_NETLIST* netlist) {
  CLOCK_COUNTS counts;
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    counts.clkbufs += atom->is_clkbuf() ? 1 : 0;
    counts.plls += atom->is_pll() ? 1 : 0;
    counts.selecting += CLKBUF::find_clkselect_atom(atom) != nullptr ? 1 : 0;
    for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
      const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
      // Term slots can be empty, and an empty one is skipped before a query sees it; the output
      // loop below does the same.
      if (term->is_empty_slot()) continue;
      counts.global_inputs += CLKBUF::need_to_set_global_on_iterm(term) ? 1 : 0;
      counts.simple_paths += PLL::is_output_path_simple(term) ? 1 : 0;
    }
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
      const CDB_ATOM_OTERM* out = atom->oterm_slot(slot);
      if (!out->is_empty_slot()) counts.core_routing += CLKBUF::oterm_must_not_use_core_routing(out) ? 1 : 0;
    }
    const std::string lines = annotate(atom);
    // Each call the annotator makes adds one entry ending in ";", so counting the semicolons
    // counts the calls: "comb;node l 5;" is two. This relies on atom names without a semicolon.
    counts.assignments += static_cast<int>(std::count(lines.begin(), lines.end(), ';'));
  }
  return counts;
}

TEST(CutClockLoaded, DesignsFromDiskAnswerWithoutFindings) {
  // The example and the generated projects are clocked from a pin, through no clock buffer or PLL:
  // every register's clock input carries global type 0, so nothing needs a global assignment; the
  // output buffers' data inputs are the simple output paths (no output enable).
  const struct {
    const char* what;
    // Chooses between the two ways of opening a project below; a non-null text is handed to the
    // generator as its arguments.
    const char* generator_args;  // null: the bundled example
    CLOCK_COUNTS counts;
  } designs[] = {
      {"the bundled example", nullptr, {0, 0, 0, 0, 16, 0, 0}},
      {"a generated project", "--stages 20 --rams 2", {0, 0, 0, 0, 16, 0, 0}},
  };
  for (const auto& design : designs) {
    SCOPED_TRACE(design.what);
    // Opening the project makes its device current; the programs' other tests run without one.
    const platform::SCOPED_CURRENT_DEVICE no_device;
    // Declared before the project, so the directory is removed only after the project has been
    // closed and destroyed.
    platform::test::SCOPED_TEMP_DIR temp("korvan_clock_loaded_design");
    std::string error;
    std::unique_ptr<CMP_FACADE> facade =
        design.generator_args == nullptr
            ? platform::test::open_example_copy(temp.dir() / "sampler", &error)
            : platform::test::open_generated_project(temp.dir() / "sampler", design.generator_args, &error);
    ASSERT_TRUE(facade) << error;
    // Makes the project's own names the current ones, since the annotation asks for atoms by path.
    const platform::HDB_SCOPED_CURRENT_NAME_MGR names(facade->get_hdb()->get_name_mgr());
    CDB_CHIP_DB_ENTRY* chip = KHD_ROOT::get().open_design("")->get_current_state()->get_chip_entry();
    // The family comes from the loaded chip and not from a constant, so the attribute interface
    // fits the design being read.
    const platform::CGA_SCOPED_FAMILY family{chip->get_user_family_enum()};
    // Starts after the project is open, so only errors from the queries count.
    platform::MSG_CAPTURE capture;
    CLOCK_COUNTS counts;
    // The counting runs inside the check, so an internal error in a query shows up as text and
    // leaves the counts at zero.
    EXPECT_EQ(platform::test::internal_error_text([&] { counts = count_clock_queries(chip->get_atom_netlist()); }),
              "");
    // The fields are compared one by one, so that a failure names the count that differs.
    EXPECT_EQ(counts.clkbufs, design.counts.clkbufs);
    EXPECT_EQ(counts.plls, design.counts.plls);
    EXPECT_EQ(counts.global_inputs, design.counts.global_inputs);
    EXPECT_EQ(counts.core_routing, design.counts.core_routing);
    EXPECT_EQ(counts.simple_paths, design.counts.simple_paths);
    EXPECT_EQ(counts.selecting, design.counts.selecting);
    EXPECT_EQ(counts.assignments, design.counts.assignments);
    EXPECT_TRUE(capture.texts(MSG_TYPE_ERROR).empty());
    // KHD_ROOT is shared by the whole program, so the design is detached here, while its project
    // still exists and before the next pass opens another.
    KHD_ROOT::get().detach();
  }
}

}  // namespace
