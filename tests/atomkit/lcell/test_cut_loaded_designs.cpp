// Designs read from netlist files hold whatever the file format allows. The tools that run on a
// loaded design (equation file, parameter lists, legality, latch information) report what they cannot
// handle as an error message and go on; none of them stops the process.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cut_atom_legality.h"
#include "cut_eqn_util.h"
#include "cut_latches.h"
#include "cut_parameter_util.h"
#include "cut_util.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"

namespace {

// A netlist file of the given atom lines.
std::string file_of(const std::vector<std::string>& atoms) {
  std::string text =
      R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[)";
  for (size_t i = 0; i < atoms.size(); ++i) text += "\n" + atoms[i] + (i + 1 < atoms.size() ? "," : "");
  return text + "\n]}}\n";
}

std::unique_ptr<CDB_ATOM_NETLIST> load(const std::string& text) {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::string error;
  EXPECT_TRUE(platform::cdb_netlist_from_json(text, "design.json", &netlist, &error)) << error;
  return netlist;
}

enum class TOOL { EQUATIONS, PARAMETERS, LEGALITY };

// What the tool makes of the netlist: the equation text, or "name=value" lines of every atom's
// parameters; nothing for the legality checker.
std::string run(TOOL tool, CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM family) {
  std::ostringstream out;
  if (tool == TOOL::EQUATIONS) {
    cut_write_netlist_equations(netlist, CUT_EQN_WRITE_SETTINGS{family, true},
                                CUT_EQN_FILE_STREAMS{&out, nullptr});
    return out.str();
  }
  if (tool == TOOL::PARAMETERS) {
    CUT_UTIL util(family, nullptr);
    CUT_PARAMETER_UTIL params(&util);
    for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
      std::vector<CUT_ATOM_PARAMETER> list;
      params.get_parameter_list(atom, &list, false, false);
      for (const CUT_ATOM_PARAMETER& p : list) {
        out << p.get_name() << "=";
        if (p.get_type() == CUT_ATOM_PARAMETER::STRING) out << p.get_string_value();
        out << "\n";
      }
    }
    return out.str();
  }
  CUT_ATOM_LEGALITY checker(family);
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN))
    checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER);
  return out.str();
}

const char* const k_lcell_of_a_register_primitive =
    R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"odd","wys":37,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[1,0]]}]]})";
const char* const k_sink =
    R"({"id":1,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"sink","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0]]})";

struct LOADED_CASE {
  const char* name;
  DEV_FAMILY_ENUM family;
  std::vector<std::string> atoms;
  TOOL tool;
  const char* message;  // the one error posted ("" for none)
  const char* output;   // a text the tool's output holds ("" for any)
  const char* id = "ECUT_ATOM_CONTENT_NOT_SUPPORTED";  // the id of that error
};

// A dual-port RAM block (both ports read the common flag set: dual port, mixed-port reads don't
// care) that holds none of its sizes.
const char* const k_ram_without_sizes =
    R"({"id":0,"type":"CDB_ATOM_PELGAR_RAM_BLOCK_ENUM","name":"ram","wys":53,"in":[["DB_CLOCK0",0],["DB_PORT_A_DATA_IN",0]],"out":[["DB_PORT_B_DATA_OUT",0]],"attrs":{"flag":{"CGA_FLAG_RAM_FLAGS":"0001000000000000000000000000000000000000000000000000000000001"}}})";

const LOADED_CASE k_cases[] = {
    {"register output on another port",
     DEV_FAMILY_DRAVON,
     {R"({"id":0,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"r","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[1,0]]}]]})",
      k_sink},
     TOOL::EQUATIONS,
     R"(Atom "r" of type "CDB_ATOM_DRAVON_FF_ENUM" cannot be handled: output port DB_COMB_OUT is not used as a register output and has no equation)",
     "r = EQUATION NOT SUPPORTED;"},
    {"register output on an unnamed port",
     DEV_FAMILY_DRAVON,
     {R"({"id":0,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"r","wys":37,"in":[["DB_DATA_IN",0]],"out":[[24817,2,{"fanout":[[1,0]]}]]})",
      k_sink},
     TOOL::EQUATIONS,
     R"(Atom "r" of type "CDB_ATOM_DRAVON_FF_ENUM" cannot be handled: output port 24817 is not used as a register output and has no equation)",
     ""},
    {"atom on an element the table does not name",
     DEV_FAMILY_DRAVON,
     {R"({"id":0,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"r","wys":37,"loc":[5,3],"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"registered":true}]]})"},
     TOOL::EQUATIONS,
     "",
     "--r is r at 5_X3\n"},
    {"logic cell output on a register port",
     DEV_FAMILY_DRAVON,
     {R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"c","wys":9,"in":[["DB_DATA_A",0]],"out":[["DB_REG_OUT",0,{"fanout":[[1,0]]}]]})",
      k_sink},
     TOOL::EQUATIONS,
     R"(Atom "c" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: output port DB_REG_OUT is not a logic-cell output and has no equation)",
     "c = EQUATION NOT SUPPORTED;"},
    {"logic cell of a register primitive: parameters",
     DEV_FAMILY_DRAVON,
     {k_lcell_of_a_register_primitive, k_sink},
     TOOL::PARAMETERS,
     R"(Atom "odd" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: primitive 37 is not a logic-cell primitive; its LUT mask is not listed)",
     ""},
    {"logic cell of a register primitive: equations",
     DEV_FAMILY_DRAVON,
     {k_lcell_of_a_register_primitive, k_sink},
     TOOL::EQUATIONS,
     R"(Atom "odd" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: primitive 37 is not a logic-cell primitive; its LUT mask is not listed)",
     "odd = EQUATION NOT SUPPORTED;"},
    {"logic cell of a register primitive: legality",
     DEV_FAMILY_DRAVON,
     {k_lcell_of_a_register_primitive, k_sink},
     TOOL::LEGALITY,
     R"(Atom "odd" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: primitive 37 is not a logic-cell primitive)",
     ""},
    {"RAM block without its mode",
     DEV_FAMILY_PELGAR,
     {R"({"id":0,"type":"CDB_ATOM_PELGAR_RAM_BLOCK_ENUM","name":"ram","wys":91,"attrs":{"uint":{"CGA_UINT_DATA_WIDTH":8}}})"},
     TOOL::PARAMETERS,
     R"(Atom "ram" of type "CDB_ATOM_PELGAR_RAM_BLOCK_ENUM" cannot be handled: its RAM settings cannot be listed (Unknown Pelgar RAM operation mode.))",
     ""},
    {"input buffer without its bus-hold setting",
     DEV_FAMILY_PELGAR,
     {R"({"id":0,"type":"CDB_ATOM_IO_IBUF_43_ENUM","name":"in","wys":43,"in":[["DB_IBUF_IN",0]],"out":[["DB_DATA_OUT",0]]})"},
     TOOL::PARAMETERS,
     "",
     "bus_hold=false\n"},
    // In a flattened hierarchy, an input of the child reaches the blackbox input that feeds it; one
    // tied to a constant there reads as that constant.
    {"register clock tied at the blackbox above",
     DEV_FAMILY_DRAVON,
     {R"({"id":0,"type":"CDB_ATOM_BLACKBOX_ENUM","name":"u","wys":387,"in":[["DB_DATA_IN",0,{"const":"vcc"}],["DB_CLOCK",0]],"out":[["DB_REG_OUT",0]],"child":{"name":"u","flatten":1,"modifiable":true,"atoms":[)"
      "\n"
      R"({"id":1,"type":"CDB_ATOM_BOUNDARY_PORT_ENUM","name":"u|d","wys":2,"boundary":["input",0],"out":[[20,0,{"fanout":[[4,0]]}]]},)"
      "\n"
      R"({"id":2,"type":"CDB_ATOM_BOUNDARY_PORT_ENUM","name":"u|c","wys":2,"boundary":["input",1],"out":[["DB_PADIO",0,{"fanout":[[4,1]]}]]},)"
      "\n"
      R"({"id":3,"type":"CDB_ATOM_BOUNDARY_PORT_ENUM","name":"u|q","wys":2,"boundary":["output",0],"in":[["DB_IBUF_IN",0]]},)"
      "\n"
      R"({"id":4,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"r","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"registered":true,"fanout":[[3,0]]}]]})"
      "\n]}}"},
     TOOL::EQUATIONS,
     "",
     "r = DFFEAS(VCC,  ,"},
    {"RAM block without its sizes: legality",
     DEV_FAMILY_PELGAR,
     {k_ram_without_sizes},
     TOOL::LEGALITY,
     R"(Atom "ram" of type "CDB_ATOM_PELGAR_RAM_BLOCK_ENUM" cannot be handled: it holds no CGA_UINT_DATA_WIDTH)",
     ""},
    {"RAM block without its sizes: parameters",
     DEV_FAMILY_PELGAR,
     {k_ram_without_sizes},
     TOOL::PARAMETERS,
     R"(Atom "ram" of type "CDB_ATOM_PELGAR_RAM_BLOCK_ENUM" cannot be handled: its RAM settings cannot be listed (it holds no CGA_UINT_LOGICAL_RAM_DEPTH))",
     ""},
    {"RAM block without a name: legality",
     DEV_FAMILY_PELGAR,
     {R"({"id":0,"type":"CDB_ATOM_PELGAR_RAM_BLOCK_ENUM","name":"","wys":53,"in":[["DB_CLOCK0",0]]})"},
     TOOL::LEGALITY,
     R"(Atom "" of type "CDB_ATOM_PELGAR_RAM_BLOCK_ENUM" cannot be handled: it has no name to report its RAM checks by)",
     ""},
    {"arithmetic cell with an illegal mask",
     DEV_FAMILY_PELGAR,
     {R"({"id":0,"type":"CDB_ATOM_PELGAR_LCELL_COMB_ENUM","name":"add","wys":45,"in":[["DB_DATA_A",0],["DB_CARRY_IN",0]],"out":[["DB_SUM_OUT",0,{"fanout":[[1,0]]}]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[6,65537]}}})",
      R"({"id":1,"type":"CDB_ATOM_PELGAR_LCELL_COMB_ENUM","name":"sink","wys":45,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[6,2]}}})"},
     TOOL::LEGALITY,
     "Atom 'add' (atom id: 0): has an illegal arithmetic lutmask. The lutmask should be of form P = F0 ^ F1, G = F0 & F1",
     "",
     "ECUT_LCELL_COMB_ILLEGAL_ARITH_LUTMASK"},
    {"input buffer of a primitive without its pad input",
     DEV_FAMILY_PELGAR,
     {R"({"id":0,"type":"CDB_ATOM_IO_IBUF_43_ENUM","name":"in","wys":37,"out":[["DB_DATA_OUT",0]]})"},
     TOOL::LEGALITY,
     R"(Atom "in" of type "CDB_ATOM_IO_IBUF_43_ENUM" cannot be handled: primitive 37 has no port DB_IBUF_IN)",
     ""},
    {"output buffer of a primitive without its ports",
     DEV_FAMILY_PELGAR,
     {R"({"id":0,"type":"CDB_ATOM_IO_OBUF_44_ENUM","name":"out","wys":37,"in":[["DB_DATA_IN",0]]})"},
     TOOL::LEGALITY,
     R"(Atom "out" of type "CDB_ATOM_IO_OBUF_44_ENUM" cannot be handled: primitive 37 has no port DB_OBUF_IN)",
     ""},
};

class LoadedDesigns : public ::testing::TestWithParam<LOADED_CASE> {};

TEST_P(LoadedDesigns, ToolsReportWhatTheyCannotHandle) {
  const LOADED_CASE& c = GetParam();
  platform::CGA_SCOPED_FAMILY family(c.family);
  const std::string text = file_of(c.atoms);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = load(text);
  ASSERT_NE(netlist, nullptr) << text;
  // As in a project, the design's name space gives its atoms their instance names.
  HDB_NAME_MGR names;
  netlist->set_namespace(names.create_namespace("top"));
  platform::MSG_CAPTURE capture;
  const std::string output = run(c.tool, *netlist, c.family);
  std::vector<std::string> errors;
  for (const platform::MSG_RECORD& m : capture.messages()) {
    if (m.type == MSG_TYPE_ERROR && m.id_name == c.id) errors.push_back(m.text);
  }
  if (*c.message == '\0') {
    EXPECT_TRUE(errors.empty()) << errors.front();
  } else {
    ASSERT_EQ(errors.size(), 1u) << output;
    EXPECT_EQ(errors.front(), c.message);
  }
  EXPECT_NE(output.find(c.output), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Table, LoadedDesigns, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<LOADED_CASE>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
                           return name;
                         });

// Latch information read from a file: its port texts come back as the ports they name (a file whose
// texts name no port is refused by the reader).
TEST(LoadedDesigns, LatchInformationReadsItsPorts) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_DRAVON);
  const std::string text = file_of(
      {R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"q","wys":9,"in":[["DB_DATA_A",0],["DB_DATA_B",0],["DB_DATA_C",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[0,0]]}]],)"
       R"("attrs":{"bool":{"CGA_BOOL_IS_LATCH":1,"CGA_BOOL_HAS_LATCH_INFO":1},"string":{"CGA_STRING_LATCH_OUTPUT_PORT":"combout","CGA_STRING_LATCH_FEEDBACK_PORT":"dataa","CGA_STRING_LATCH_CLEAR_PORT":"","CGA_STRING_LATCH_ENABLE_PORT":"DB_DATA_C"}}})"});
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = load(text);
  ASSERT_NE(netlist, nullptr);
  const auto info = cut_get_atom_latch_info(netlist->raw_nodes()[0]);
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->is_latch());
  EXPECT_EQ(info->get_latch_output_port(), DB_COMB_OUT);
  EXPECT_EQ(info->get_latch_feedback_port(), DB_DATA_A);
  EXPECT_EQ(info->get_latch_enable_port(), DB_DATA_C);
  EXPECT_EQ(info->get_latch_clear_port(), CDB_ATOM_LATCH_INFO::no_input_port());
  EXPECT_EQ(info->get_latch_tail_port(), CDB_ATOM_LATCH_INFO::no_input_port());
}

}  // namespace
