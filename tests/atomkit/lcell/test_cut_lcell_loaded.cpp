// The logic-cell queries on designs loaded from files. A netlist file may give a logic cell any
// primitive, atom type, port and inversion; every query answers on it (the answer a cell without the
// thing asked about gets) and reports what it cannot handle with ECUT_ATOM_CONTENT_NOT_SUPPORTED,
// naming the atom and the value. On the bundled example and a generated project, loaded from disk,
// the queries agree with this test's own reading of the cells' masks and leave every cell's function
// as it was, and report nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cut_lcell_latch_info.h"
#include "cut_lcell_util.h"
#include "cut_unateness.h"
#include "platform/base/cfg_switches.h"
#include "platform/design/acf_manager.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"
#include "tests/support/example_project.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace cut_lc_test;

std::string hex(uint64_t value) {
  char text[20];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string port_name(DB_INPUT_PORT_TYPE port) {
  const char* name = dsym_enum_to_string(port, ENUM_STRING_REP_NAME);
  return name != nullptr ? name : std::to_string(static_cast<int>(port));
}

constexpr const char* k_logic_types[] = {"CONSTANT", "WIRE", "INVERTER", "AND",
                                         "OR",       "NAND", "NOR",      "COMPLEX"};
constexpr const char* k_unateness[] = {"POSITIVE", "NEGATIVE", "UNKNOWN", "NO_DEPENDENCY"};

std::string unateness_text(CDB_UNATENESS_ENUM u) {
  const int i = static_cast<int>(u);
  return i >= 0 && i < 4 ? k_unateness[i] : std::to_string(i);
}

// ---- small netlist files

enum class QUERY {
  LATCH,         // oterm_is_fed_by_latch at `out`
  MASK_AT,       // get_lutmask_at_oterm at `out`: inputs:value
  LOGIC_TYPE,    // get_logic_type_at_oterm at `out`
  LUTMASK,       // get_lutmask
  UNATENESS,     // cut_get_unateness from `in` to `out`
  ABSORB,        // process_inverted_lut_inputs: the LUT mask after, and whether `in` is still inverted
  ROTATE,        // rotate_inputs_if_possible(dataa, datab): rotated or kept, and the LUT mask
  RECOMPUTE,     // the masks recomputed from a record of a pass that moved nothing
  CLEAR,         // clear_lutmask to the NAND of the inputs: the LUT mask after
  PHYSICAL,      // physical_arith_lutmask_check
  LUTRAM_CELLS,  // get_num_lcell_combs_needed_for_lutram
  ASSEMBLER,     // get_lutram_assembler_lutmask of the LUT RAM alone
};

std::string file_of(const std::vector<std::string>& atoms) {
  std::string text =
      R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[)";
  for (size_t i = 0; i < atoms.size(); ++i) text += "\n" + atoms[i] + (i + 1 < atoms.size() ? "," : "");
  return text + "\n]}}\n";
}

// What the query answers for the atom named "c", in the row's terms.
std::string ask(QUERY query, CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE in, DB_OUTPUT_PORT_TYPE out) {
  using UTIL = CUT_LCELL_UTIL;
  CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(out, 0);
  switch (query) {
    case QUERY::LATCH: {
      CUT_LCELL_LATCH_INFO info;
      if (!UTIL::oterm_is_fed_by_latch(oterm, &info)) return "no latch";
      std::string text = "latch";
      if (info.has_set()) text += " set " + port_name(info.get_set_port_type());
      if (info.has_reset()) text += " reset " + port_name(info.get_reset_port_type());
      if (info.has_enable()) text += " enable " + port_name(info.get_enable_port_type());
      return text;
    }
    case QUERY::MASK_AT: {
      const CDB_LUTMASK mask = UTIL::get_lutmask_at_oterm(oterm);
      return std::to_string(mask.get_num_inputs()) + ":" + hex(mask.get_value());
    }
    case QUERY::LOGIC_TYPE:
      return k_logic_types[UTIL::get_logic_type_at_oterm(oterm)];
    case QUERY::LUTMASK:
      return hex(UTIL::get_lutmask(atom));
    case QUERY::UNATENESS:
      return unateness_text(cut_get_unateness(atom, in, out));
    case QUERY::ABSORB: {
      UTIL::process_inverted_lut_inputs(atom);
      const CDB_LCELL_COMB_VIEW view(atom);
      return (view ? hex(view.get_lutmask()) : std::string("no view")) +
             (atom->get_input_term_by_type(in, 0)->is_inverted() ? " inverted" : " absorbed");
    }
    case QUERY::ROTATE: {
      const bool rotated = UTIL::rotate_inputs_if_possible(atom, DB_DATA_A, DB_DATA_B);
      const CDB_LCELL_COMB_VIEW view(atom);
      return std::string(rotated ? "rotated " : "kept ") + (view ? hex(view.get_lutmask()) : "-");
    }
    case QUERY::RECOMPUTE: {
      std::unique_ptr<UTIL::INPUT_STATE> state;
      UTIL::get_input_state(atom, state);
      const bool done = UTIL::update_lutmask_after_rotation_from_state(atom, state);
      const CDB_LCELL_COMB_VIEW view(atom);
      return std::string(done ? "recomputed " : "refused ") + (view ? hex(view.get_lutmask()) : "-") + " " +
             (view ? hex(view.get_adder_lutmask(true)) : "-");
    }
    case QUERY::CLEAR: {
      UTIL::clear_lutmask(atom, UTIL::CLEAR_TO_NAND_OF_INPUTS);
      const CDB_LCELL_COMB_VIEW view(atom);
      return view ? hex(view.get_lutmask()) : "left";
    }
    case QUERY::PHYSICAL:
      return UTIL::physical_arith_lutmask_check(atom) ? "legal" : "illegal";
    case QUERY::LUTRAM_CELLS:
      return std::to_string(UTIL::get_num_lcell_combs_needed_for_lutram(atom));
    case QUERY::ASSEMBLER:
      return hex(UTIL::get_lutram_assembler_lutmask(atom, nullptr));
  }
  return "";
}

struct FILE_CASE {
  const char* name;
  DEV_FAMILY_ENUM family;
  std::vector<std::string> atoms;  // the atom asked is named "c"
  QUERY query;
  DB_INPUT_PORT_TYPE in;
  DB_OUTPUT_PORT_TYPE out;
  const char* answer;
  const char* message;  // the ECUT_ATOM_CONTENT_NOT_SUPPORTED text ("" for none)
};

// A register the cells feed (atom 1, input slot 0), its output free to drive cell inputs.
const char* const k_sink =
    R"({"id":1,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"sink","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0]]})";
// A register whose output drives the cell's slots 0 and 1 (atom 1).
const char* const k_driver =
    R"({"id":1,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"drv","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"fanout":[[0,0],[0,1]]}]]})";

// A cell that holds c ? b : a with its output fed back into a: a latch enabled by c.
std::string latch_cell(const char* output) {
  return std::string(
             R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"c","wys":9,"in":[["DB_DATA_A",0],["DB_DATA_B",0],["DB_DATA_C",0]],"out":[[")") +
         output +
         R"(",0,{"fanout":[[0,0],[1,0]]}]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[6,14612714913291487946]}}})";
}
// A logic cell of register primitive 37, a primitive without a LUT; dataa inverted.
const char* const k_register_primitive =
    R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"c","wys":37,"in":[["DB_DATA_A",0,{"inv":true}],["DB_DATA_B",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[1,0]]}]]})";
// The AND of dataa and datab, its combout feeding nothing.
const char* const k_unused_and =
    R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"c","wys":9,"in":[["DB_DATA_A",0],["DB_DATA_B",0]],"out":[["DB_COMB_OUT",0]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[6,9838263505978427528]}}})";
// A Pelgar cell in arithmetic use (sumout read) with dataa inverted and datae connected.
const char* const k_pelgar_adder =
    R"({"id":0,"type":"CDB_ATOM_PELGAR_LCELL_COMB_ENUM","name":"c","wys":45,"in":[["DB_DATA_A",0,{"inv":true}],["DB_DATA_E",0]],"out":[["DB_SUM_OUT",0,{"fanout":[[2,0]]}]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[6,65537],"CGA_LUTMASK_ADDER_MASK":[5,3]}}})";
const char* const k_pelgar_driver =
    R"({"id":1,"type":"CDB_ATOM_FF_46_ENUM","name":"drv","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"fanout":[[0,0],[0,1]]}]]})";
const char* const k_pelgar_sink =
    R"({"id":2,"type":"CDB_ATOM_FF_46_ENUM","name":"sink","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0]]})";
// The AND of dataa and datab with dataa inverted, on a cell of the given atom type.
std::string inverted_and(const char* type) {
  return std::string(R"({"id":0,"type":")") + type +
         R"(","name":"c","wys":9,"in":[["DB_DATA_A",0,{"inv":true}],["DB_DATA_B",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[2,0]]}]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[6,9838263505978427528]}}})";
}
const char* const k_second_sink =
    R"({"id":2,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"sink","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0]]})";
// A Dravon cell reading dataa with the given further input term (slot 1).
std::string cell_with(const char* port) {
  return std::string(
             R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"c","wys":9,"in":[["DB_DATA_A",0],[")") +
         port +
         R"(",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[2,0]]}]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[6,12297829382473034410]}}})";
}
std::string lutram(const char* wys, const char* attrs) {
  return std::string(R"({"id":0,"type":"CDB_ATOM_DRAVON_MLAB_ENUM","name":"c","wys":)") + wys +
         R"(,"in":[["DB_CLOCK0",0]],"out":[["DB_PORT_B_DATA_OUT",0]],"attrs":)" + attrs + "}";
}

const FILE_CASE k_file_cases[] = {
    // The latch query on an output of register usage: no mask drives it.
    {"latch at an output of register usage",
     DEV_FAMILY_DRAVON,
     {latch_cell("DB_REG_OUT"), k_sink},
     QUERY::LATCH,
     DB_DATA_A,
     DB_REG_OUT,
     "no latch",
     R"(Atom "c" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: output port DB_REG_OUT is not a logic-cell output; the mask at its output is empty)"},
    {"latch at combout",
     DEV_FAMILY_DRAVON,
     {latch_cell("DB_COMB_OUT"), k_sink},
     QUERY::LATCH,
     DB_DATA_A,
     DB_COMB_OUT,
     "latch enable DB_DATA_C",
     ""},
    {"logic type at an output of register usage",
     DEV_FAMILY_DRAVON,
     {latch_cell("DB_REG_OUT"), k_sink},
     QUERY::LOGIC_TYPE,
     DB_DATA_A,
     DB_REG_OUT,
     "COMPLEX",
     R"(Atom "c" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: output port DB_REG_OUT is not a logic-cell output; its output counts as COMPLEX)"},
    {"mask at an output of register usage",
     DEV_FAMILY_DRAVON,
     {latch_cell("DB_REG_OUT"), k_sink},
     QUERY::MASK_AT,
     DB_DATA_A,
     DB_REG_OUT,
     "0:0",
     R"(Atom "c" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: output port DB_REG_OUT is not a logic-cell output; the mask at its output is empty)"},
    // A primitive without a LUT: no masks to read, change or rotate.
    {"mask of a cell of a primitive without a LUT",
     DEV_FAMILY_DRAVON,
     {k_register_primitive, k_sink},
     QUERY::LUTMASK,
     DB_DATA_A,
     DB_COMB_OUT,
     "0",
     R"(Atom "c" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: primitive 37 is not a logic-cell primitive; its LUT masks read as 0)"},
    {"mask at combout of a primitive without a LUT",
     DEV_FAMILY_DRAVON,
     {k_register_primitive, k_sink},
     QUERY::MASK_AT,
     DB_DATA_A,
     DB_COMB_OUT,
     "0:0",
     R"(Atom "c" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: primitive 37 is not a logic-cell primitive; the mask at its output is empty)"},
    {"logic type of a primitive without a LUT",
     DEV_FAMILY_DRAVON,
     {k_register_primitive, k_sink},
     QUERY::LOGIC_TYPE,
     DB_DATA_A,
     DB_COMB_OUT,
     "COMPLEX",
     R"(Atom "c" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: primitive 37 is not a logic-cell primitive; its output counts as COMPLEX)"},
    {"rotation of a primitive without a LUT",
     DEV_FAMILY_DRAVON,
     {k_register_primitive, k_sink},
     QUERY::ROTATE,
     DB_DATA_A,
     DB_COMB_OUT,
     "kept -",
     R"(Atom "c" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: primitive 37 is not a logic-cell primitive; its inputs are not rotated)"},
    {"clearing a primitive without a LUT",
     DEV_FAMILY_DRAVON,
     {k_register_primitive, k_sink},
     QUERY::CLEAR,
     DB_DATA_A,
     DB_COMB_OUT,
     "left",
     R"(Atom "c" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: primitive 37 is not a logic-cell primitive; its masks are left as they are)"},
    {"inversion on a primitive without a LUT",
     DEV_FAMILY_DRAVON,
     {k_register_primitive, k_driver},
     QUERY::ABSORB,
     DB_DATA_A,
     DB_COMB_OUT,
     "no view inverted",
     R"(Atom "c" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: primitive 37 is not a logic-cell primitive; the cell is left as it was)"},
    // An output without fan-out has the mask that would drive it.
    {"mask at an unused combout",
     DEV_FAMILY_DRAVON,
     {k_unused_and},
     QUERY::MASK_AT,
     DB_DATA_A,
     DB_COMB_OUT,
     "6:8888888888888888",
     ""},
    {"logic type at an unused combout",
     DEV_FAMILY_DRAVON,
     {k_unused_and},
     QUERY::LOGIC_TYPE,
     DB_DATA_A,
     DB_COMB_OUT,
     "AND",
     ""},
    // Inversions: absorbed where a mask can take them, else reported with the cell as it was.
    {"inverted input of a plain cell",
     DEV_FAMILY_DRAVON,
     {inverted_and("CDB_ATOM_DRAVON_LCELL_COMB_ENUM"), k_driver, k_second_sink},
     QUERY::ABSORB,
     DB_DATA_A,
     DB_COMB_OUT,
     "4444444444444444 absorbed",
     ""},
    {"inverted input of a cell of another atom type",
     DEV_FAMILY_DRAVON,
     {inverted_and("CDB_ATOM_LCELL_COMB_10106_ENUM"), k_driver, k_second_sink},
     QUERY::ABSORB,
     DB_DATA_A,
     DB_COMB_OUT,
     "8888888888888888 inverted",
     R"(Atom "c" of type "CDB_ATOM_LCELL_COMB_10106_ENUM" cannot be handled: its atom type has no LUT inversion to absorb into; the cell is left as it was)"},
    {"inverted input of an arithmetic Pelgar cell",
     DEV_FAMILY_PELGAR,
     {k_pelgar_adder, k_pelgar_driver, k_pelgar_sink},
     QUERY::ABSORB,
     DB_DATA_A,
     DB_SUM_OUT,
     "10001 inverted",
     R"(Atom "c" of type "CDB_ATOM_PELGAR_LCELL_COMB_ENUM" cannot be handled: its inverted inputs cannot be absorbed in its arithmetic or extended mode; the cell is left as it was)"},
    // The record of an adder with a connected datae: the adder does not read datae.
    {"recomputed masks of an adder with datae",
     DEV_FAMILY_PELGAR,
     {k_pelgar_adder, k_pelgar_driver, k_pelgar_sink},
     QUERY::RECOMPUTE,
     DB_DATA_A,
     DB_SUM_OUT,
     "recomputed 10001 3",
     ""},
    // Illegal arithmetic masks of a loaded design are the design's.
    {"arithmetic mask of a loaded cell",
     DEV_FAMILY_PELGAR,
     {k_pelgar_adder, k_pelgar_driver, k_pelgar_sink},
     QUERY::PHYSICAL,
     DB_DATA_A,
     DB_SUM_OUT,
     "illegal",
     R"(Atom "c" of type "CDB_ATOM_PELGAR_LCELL_COMB_ENUM" cannot be handled: its arithmetic LUT mask 0x0000000000010001 is illegal (F0 & F1 must be 0); the cell is illegal)"},
    // Unateness of inputs the LUT does not read, or that the cell lacks.
    {"unateness of a clock input of a logic cell",
     DEV_FAMILY_DRAVON,
     {cell_with("DB_CLOCK"), k_driver, k_second_sink},
     QUERY::UNATENESS,
     DB_CLOCK,
     DB_COMB_OUT,
     "UNKNOWN",
     R"(Atom "c" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: input port DB_CLOCK is not a LUT-side input; no output depends on it)"},
    {"unateness of datag outside the extended mode",
     DEV_FAMILY_DRAVON,
     {cell_with("DB_DATA_G"), k_driver, k_second_sink},
     QUERY::UNATENESS,
     DB_DATA_G,
     DB_COMB_OUT,
     "UNKNOWN",
     R"(Atom "c" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: input port DB_DATA_G is connected outside the extended-LUT mode; combout does not depend on it)"},
    {"unateness of an input the cell lacks",
     DEV_FAMILY_DRAVON,
     {cell_with("DB_DATA_G"), k_driver, k_second_sink},
     QUERY::UNATENESS,
     DB_DATA_D,
     DB_COMB_OUT,
     "UNKNOWN",
     ""},
    {"unateness of the wire's input",
     DEV_FAMILY_DRAVON,
     {cell_with("DB_DATA_G"), k_driver, k_second_sink},
     QUERY::UNATENESS,
     DB_DATA_A,
     DB_COMB_OUT,
     "POSITIVE",
     ""},
    // LUT RAMs.
    {"LUT RAM of another primitive",
     DEV_FAMILY_DRAVON,
     {lutram("37", "{}")},
     QUERY::LUTRAM_CELLS,
     DB_DATA_A,
     DB_COMB_OUT,
     "1",
     R"(Atom "c" of type "CDB_ATOM_DRAVON_MLAB_ENUM" cannot be handled: primitive 37 is not a LUT-RAM primitive; it is counted as one logic cell)"},
    {"LUT RAM of its primitive",
     DEV_FAMILY_DRAVON,
     {lutram("10", "{}")},
     QUERY::LUTRAM_CELLS,
     DB_DATA_A,
     DB_COMB_OUT,
     "1",
     ""},
    {"LUT RAM without its address width",
     DEV_FAMILY_DRAVON,
     {lutram("10", R"({"bitvec":{"CGA_BITVEC_MEM_CONTENTS":"1"}})")},
     QUERY::ASSEMBLER,
     DB_DATA_A,
     DB_COMB_OUT,
     "ffffffffffffffff",
     R"(Atom "c" of type "CDB_ATOM_DRAVON_MLAB_ENUM" cannot be handled: it holds no CGA_UINT_ADDRESS_WIDTH; its contents are left out of the assembler LUT mask)"},
    {"LUT RAM with its address width",
     DEV_FAMILY_DRAVON,
     {lutram("10", R"({"uint":{"CGA_UINT_ADDRESS_WIDTH":5},"bitvec":{"CGA_BITVEC_MEM_CONTENTS":"1"}})")},
     QUERY::ASSEMBLER,
     DB_DATA_A,
     DB_COMB_OUT,
     "ffffffff7fffffff",
     ""},
};

class LcellLoadedFiles : public ::testing::TestWithParam<FILE_CASE> {};

TEST_P(LcellLoadedFiles, QueriesAnswerAndReport) {
  const FILE_CASE& c = GetParam();
  platform::CGA_SCOPED_FAMILY family(c.family);
  const std::string text = file_of(c.atoms);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(text, "design.json", &netlist, &error)) << error << "\n"
                                                                                      << text;
  HDB_NAME_MGR names;
  netlist->set_namespace(names.create_namespace("top"));
  CDB_ATOM_NODE* atom = netlist->raw_nodes()[0];
  ASSERT_EQ(atom->get_name().str(), "c");
  platform::MSG_CAPTURE capture;
  EXPECT_EQ(ask(c.query, atom, c.in, c.out), c.answer);
  std::vector<std::string> reports;
  for (const platform::MSG_RECORD& m : capture.messages()) {
    if (m.id_name == "ECUT_ATOM_CONTENT_NOT_SUPPORTED") reports.push_back(m.text);
  }
  if (*c.message == '\0') {
    EXPECT_TRUE(reports.empty()) << reports.front();
  } else {
    EXPECT_EQ(reports, std::vector<std::string>{c.message});
  }
  netlist->set_namespace(nullptr);
}

std::string case_name(const ::testing::TestParamInfo<FILE_CASE>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, LcellLoadedFiles, ::testing::ValuesIn(k_file_cases), case_name);

// ---- the example and a generated project

// The function a used output computes, over the nine LUT-side inputs: entry i has input k (of
// dataa..datag, sharein, cin) at bit k. Read from the cell's masks by this test's own model of the
// Pelgar cell in plain and arithmetic use (combout: the LUT mask over a..f; sumout and cout: the
// adder's F0 over a..d plus !F2 over a..c and f plus cin).
struct FUNCTION {
  std::vector<bool> entries;
  bool operator==(const FUNCTION&) const = default;
};

bool bit_of(uint64_t value, unsigned i) {
  return ((value >> i) & 1u) != 0;
}

// The extended LUT (combout reading datag and datah) is not modelled: none.
std::optional<FUNCTION> function_at(const CDB_ATOM_NODE* cell, DB_OUTPUT_PORT_TYPE port) {
  const CDB_LCELL_COMB_VIEW view(cell);
  if (cell->test_bit(CDB_ATOM_BITS_EXTENDED_LUT)) return std::nullopt;
  const bool shared = cell->test_bit(CDB_ATOM_BITS_SHARED_ARITH);
  FUNCTION f;
  f.entries.resize(512);
  const uint64_t lut = view.get_lutmask();
  const uint64_t adder = view.get_adder_lutmask(true);
  for (unsigned i = 0; i < 512; ++i) {
    const unsigned abcd = i & 0xF, abc = i & 0x7, fbit = (i >> 5) & 1, sharein = (i >> 7) & 1,
                   cin = (i >> 8) & 1;
    const bool f0 = bit_of(adder, abcd);
    const bool q = shared ? sharein != 0 : !bit_of(adder, 16 + abc + 8 * fbit);
    if (port == DB_COMB_OUT) {
      f.entries[i] = bit_of(lut, i & 0x3F);
    } else if (port == DB_SUM_OUT) {
      f.entries[i] = f0 ^ q ^ (cin != 0);
    } else if (port == DB_CARRY_OUT) {
      f.entries[i] = f0 + q + cin >= 2;
    } else {
      return std::nullopt;
    }
  }
  return f;
}

// The same function with inputs j and k exchanged, or input k complemented.
FUNCTION swapped(const FUNCTION& f, unsigned j, unsigned k) {
  FUNCTION g = f;
  for (unsigned i = 0; i < 512; ++i) {
    const unsigned bj = (i >> j) & 1u, bk = (i >> k) & 1u;
    const unsigned s = (i & ~((1u << j) | (1u << k))) | (bj << k) | (bk << j);
    g.entries[s] = f.entries[i];
  }
  return g;
}
FUNCTION complemented_input(const FUNCTION& f, unsigned k) {
  FUNCTION g = f;
  for (unsigned i = 0; i < 512; ++i) g.entries[i ^ (1u << k)] = f.entries[i];
  return g;
}

std::vector<DB_OUTPUT_PORT_TYPE> used_outputs(const CDB_ATOM_NODE* cell) {
  std::vector<DB_OUTPUT_PORT_TYPE> used;
  for (DB_OUTPUT_PORT_TYPE port : {DB_COMB_OUT, DB_SUM_OUT, DB_CARRY_OUT, DB_SHARE_OUT}) {
    const CDB_ATOM_OTERM* out = cell->get_output_term_by_type(port, 0);
    if (out != nullptr && cdb_is_connected(out, CDB_TRAVERSE::FLATTEN)) used.push_back(port);
  }
  return used;
}

// The functions of a cell's used outputs.
std::vector<std::optional<FUNCTION>> functions_of(const CDB_ATOM_NODE* cell) {
  std::vector<std::optional<FUNCTION>> functions;
  for (DB_OUTPUT_PORT_TYPE port : used_outputs(cell)) functions.push_back(function_at(cell, port));
  return functions;
}

// One property of every logic cell of a design: how many cells it was checked on, and the first few
// that broke it.
struct TALLY {
  int checked = 0;
  std::vector<std::string> broken;
  void check(const CDB_ATOM_NODE* cell, bool ok, const std::string& what = "") {
    ++checked;
    if (!ok && broken.size() < 5)
      broken.push_back(cell->get_name().str() + (what.empty() ? "" : ": " + what));
  }
};

struct DESIGN_ROW {
  const char* name;
  std::function<void(CDB_ATOM_NODE*, TALLY&)> check;
};

// The term of a port driven by an atom.
const CDB_ATOM_ITERM* connected_term(const CDB_ATOM_NODE* cell, DB_INPUT_PORT_TYPE port) {
  const CDB_ATOM_ITERM* term = cell->get_input_term_by_type(port, 0);
  return term != nullptr && term->get_source() != nullptr ? term : nullptr;
}
// Connected in the netlist's own sense: driven, or tied to a constant.
bool tied_or_driven(const CDB_ATOM_ITERM* term) {
  return term != nullptr && term->is_connected(false);
}
bool read(const CDB_ATOM_NODE* cell, DB_OUTPUT_PORT_TYPE port) {
  const CDB_ATOM_OTERM* out = cell->get_output_term_by_type(port, 0);
  return out != nullptr && cdb_is_connected(out, CDB_TRAVERSE::FLATTEN);
}

// Read-only queries first, then the edits, each of which leaves every function as it was; clearing
// comes last.
const DESIGN_ROW k_design_rows[] = {
    {"logic type at every used combout is its mask's class",
     [](CDB_ATOM_NODE* cell, TALLY& t) {
       const CDB_ATOM_OTERM* comb = cell->get_output_term_by_type(DB_COMB_OUT, 0);
       if (comb == nullptr || !cdb_is_connected(comb, CDB_TRAVERSE::FLATTEN)) return;
       const TRUTH_TABLE oracle{6, CDB_LCELL_COMB_VIEW(cell).get_lutmask()};
       const auto got = CUT_LCELL_UTIL::get_logic_type_at_oterm(comb);
       const auto want =
           cell->test_bit(CDB_ATOM_BITS_EXTENDED_LUT) ? CUT_LCELL_UTIL::COMPLEX : oracle.classify();
       t.check(cell, got == want, k_logic_types[got]);
     }},
    {"sumout and carry out read the adder mask",
     [](CDB_ATOM_NODE* cell, TALLY& t) {
       for (DB_OUTPUT_PORT_TYPE port : {DB_SUM_OUT, DB_CARRY_OUT}) {
         const CDB_ATOM_OTERM* out = cell->get_output_term_by_type(port, 0);
         if (out == nullptr || !cdb_is_connected(out, CDB_TRAVERSE::FLATTEN)) continue;
         t.check(cell, CUT_LCELL_UTIL::get_lutmask_at_oterm(out) ==
                           CDB_LCELL_COMB_VIEW(cell).get_adder_lutmask_mask());
       }
     }},
    {"a wire LUT passes its one connected input through",
     [](CDB_ATOM_NODE* cell, TALLY& t) {
       const CDB_ATOM_ITERM* wire = CUT_LCELL_UTIL::get_wire_lut_iterm(cell);
       int connected = 0;
       const CDB_ATOM_ITERM* only = nullptr;
       for (unsigned i = 0; i < 6; ++i) {
         const CDB_ATOM_ITERM* term = cell->get_input_term_by_type(data(i), 0);
         if (tied_or_driven(term)) {
           ++connected;
           only = term;
         }
       }
       const bool chained = read(cell, DB_CARRY_OUT) || read(cell, DB_SUM_OUT) ||
                            tied_or_driven(cell->get_input_term_by_type(DB_CARRY_IN, 0));
       bool want = false;
       if (connected == 1 && !chained && cell->get_output_term_by_type(DB_COMB_OUT, 0) != nullptr) {
         const unsigned i = static_cast<unsigned>(only->get_port_type() - DB_DATA_A);
         want = CDB_LCELL_COMB_VIEW(cell).get_lutmask() == ~CDB_LUTMASK::imask(6, i).get_value();
       }
       t.check(cell, (wire != nullptr) == want && (wire == nullptr || wire == only));
     }},
    {"no latch where no output feeds its own cell",
     [](CDB_ATOM_NODE* cell, TALLY& t) {
       for (const CDB_ATOM_OTERM* out : oterms(cell)) {
         bool feeds_itself = false;
         for (const CDB_ATOM_ITERM* in : iterms(cell)) feeds_itself = feeds_itself || in->get_source() == out;
         CUT_LCELL_LATCH_INFO info;
         t.check(cell, feeds_itself || !CUT_LCELL_UTIL::oterm_is_fed_by_latch(out, &info));
       }
     }},
    {"chains hold their carry links in order and are legal",
     [](CDB_ATOM_NODE* cell, TALLY& t) {
       if (connected_term(cell, DB_CARRY_IN) != nullptr ||
           !CUT_LCELL_UTIL::atom_is_lcell_in_carry_chain(cell))
         return;
       std::vector<CDB_ATOM_NODE*> chain;  // from its first cell
       const bool collected = CUT_LCELL_UTIL::get_atoms_in_chain(cell, chain);
       bool linked = collected && chain.front() == cell;
       for (size_t i = 1; linked && i < chain.size(); ++i) {
         const CDB_ATOM_ITERM* cin = connected_term(chain[i], DB_CARRY_IN);
         linked =
             cin != nullptr && cin->get_source() == chain[i - 1]->get_output_term_by_type(DB_CARRY_OUT, 0);
       }
       t.check(cell,
               linked && chain.size() > 1 && CUT_LCELL_UTIL::carry_chain_connections_are_legal(chain, false),
               std::to_string(chain.size()) + " cells");
     }},
    {"rotating dataa and datab exchanges them in every used function",
     [](CDB_ATOM_NODE* cell, TALLY& t) {
       const std::vector<std::optional<FUNCTION>> before = functions_of(cell);
       if (!CUT_LCELL_UTIL::rotate_inputs_if_possible(cell, DB_DATA_A, DB_DATA_B)) return;
       std::vector<std::optional<FUNCTION>> want;
       for (const std::optional<FUNCTION>& f : before)
         want.push_back(f ? std::optional(swapped(*f, 0, 1)) : f);
       const bool exchanged = functions_of(cell) == want;
       // Back again: the cell as it was.
       const bool back = CUT_LCELL_UTIL::rotate_inputs_if_possible(cell, DB_DATA_A, DB_DATA_B);
       t.check(cell, exchanged && back && functions_of(cell) == before);
     }},
    {"masks recomputed after a pass that moved nothing stay",
     [](CDB_ATOM_NODE* cell, TALLY& t) {
       const std::vector<std::optional<FUNCTION>> before = functions_of(cell);
       std::unique_ptr<CUT_LCELL_UTIL::INPUT_STATE> state;
       CUT_LCELL_UTIL::get_input_state(cell, state);
       t.check(cell, CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(cell, state) &&
                         functions_of(cell) == before);
     }},
    {"an inverted dataa absorbed keeps every used function",
     [](CDB_ATOM_NODE* cell, TALLY& t) {
       CDB_ATOM_ITERM* dataa = cell->get_input_term_by_type(DB_DATA_A, 0);
       if (dataa == nullptr || dataa->get_source() == nullptr || dataa->is_inverted()) return;
       const std::vector<std::optional<FUNCTION>> before = functions_of(cell);
       dataa->set_inverted(true);
       if (!CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(dataa)) {
         dataa->set_inverted(false);
         return;
       }
       CUT_LCELL_UTIL::process_inverted_lut_inputs(cell);
       // The cell now computes on the complement of dataa what it computed on dataa.
       std::vector<std::optional<FUNCTION>> want;
       for (const std::optional<FUNCTION>& f : before)
         want.push_back(f ? std::optional(complemented_input(*f, 0)) : f);
       const bool absorbed = !dataa->is_inverted() && functions_of(cell) == want;
       dataa->set_inverted(true);
       CUT_LCELL_UTIL::process_inverted_lut_inputs(cell);
       t.check(cell, absorbed && !dataa->is_inverted() && functions_of(cell) == before);
     }},
    {"masks cleared to the NAND of the inputs depend on the inputs the cell has",
     [](CDB_ATOM_NODE* cell, TALLY& t) {
       if (CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell(cell)) return;
       CUT_LCELL_UTIL::clear_lutmask(cell, CUT_LCELL_UTIL::CLEAR_TO_NAND_OF_INPUTS);
       const TRUTH_TABLE table{6, CDB_LCELL_COMB_VIEW(cell).get_lutmask()};
       unsigned has = 0;
       for (unsigned i = 0; i < 6; ++i)
         has |= cell->get_input_term_by_type(data(i), 0) != nullptr ? 1u << i : 0u;
       t.check(cell, table.support() == has && (has == 0 || table.classify() == CUT_LCELL_UTIL::NAND ||
                                                table.classify() == CUT_LCELL_UTIL::INVERTER));
     }},
};

// A project loaded as a stage loads it: its latest snapshot, the family of its chip current.
class LcellLoadedDesigns : public ::testing::TestWithParam<const char*> {
 protected:
  void TearDown() override {
    m_cga.reset();
    ACF_MANAGER::get_acf_manager()->close_project();
    m_facade.reset();
    KHD_ROOT::get().detach();
    platform::cfg_clear_overrides();
  }
  CDB_ATOM_NETLIST* open(const std::string& generator_args) {
    std::string error;
    m_facade = generator_args.empty()
                   ? platform::test::open_example_copy(m_temp.dir() / "sampler", &error)
                   : platform::test::open_generated_project(m_temp.dir() / "sampler", generator_args, &error);
    EXPECT_TRUE(m_facade) << error;
    if (!m_facade) return nullptr;
    CDB_CHIP_DB_ENTRY* chip = kcu_get_chip_entry(m_facade.get());
    if (chip == nullptr) return nullptr;
    m_cga.emplace(chip->get_user_family_enum());
    return chip->get_atom_netlist();
  }

  // The device the project makes current is the project's only: no device before, none after.
  platform::SCOPED_CURRENT_DEVICE m_no_device;
  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_lcell_loaded"};
  std::unique_ptr<CMP_FACADE> m_facade;
  std::optional<platform::CGA_SCOPED_FAMILY> m_cga;
};

TEST_P(LcellLoadedDesigns, QueriesAgreeWithTheMasks) {
  CDB_ATOM_NETLIST* netlist = open(GetParam());
  ASSERT_NE(netlist, nullptr);
  ASSERT_NE(DMGR_UTILITY::get_current_device(), nullptr);
  std::vector<CDB_ATOM_NODE*> cells;
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (atom->is_lcell_comb()) cells.push_back(atom);
  }
  ASSERT_FALSE(cells.empty());
  platform::MSG_CAPTURE capture;
  for (const DESIGN_ROW& row : k_design_rows) {
    SCOPED_TRACE(row.name);
    TALLY tally;
    for (CDB_ATOM_NODE* cell : cells) row.check(cell, tally);
    EXPECT_GT(tally.checked, 0);
    EXPECT_TRUE(tally.broken.empty())
        << tally.broken.size() << " of " << tally.checked << ", first " << tally.broken.front();
  }
  for (const platform::MSG_RECORD& m : capture.messages()) {
    EXPECT_NE(m.type, MSG_TYPE_ERROR) << m.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, LcellLoadedDesigns, ::testing::Values("", "--stages 24 --rams 2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return *info.param == '\0' ? std::string("example") : std::string("generated");
                         });

}  // namespace
