// Designs read from netlist files hold whatever the file format allows. The tools that run on a
// loaded design (equation file, parameter lists, legality, latch information, clean-up queries, the
// IO utility's queries on pads and buffers) report what they cannot handle as an error message and go
// on; none of them stops the process.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cut_atom_io.h"
#include "cut_atom_legality.h"
#include "cut_eqn_util.h"
#include "cut_latches.h"
#include "cut_misc.h"
#include "cut_parameter_util.h"
#include "cut_util.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"

namespace {

// A netlist file of the given atom lines.
std::string file_of(const std::vector<std::string>& atoms) {
  // The opening text leaves the atoms array, the netlist object and the outer object unclosed; the
  // return line closes them in that order. The name "top" matches the name space that the
  // parameterised test creates.
  std::string text =
      R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[)";
  // Each atom starts on its own line, and a comma follows each one but the last, since JSON allows
  // no trailing comma. Two atoms A and B give "\nA,\nB"; an empty list adds nothing and leaves a
  // valid empty array.
  for (size_t i = 0; i < atoms.size(); ++i) text += "\n" + atoms[i] + (i + 1 < atoms.size() ? "," : "");
  return text + "\n]}}\n";
}

// The check here is an EXPECT, not an ASSERT, because a function that returns a value cannot use
// the fatal form. A failed read is therefore recorded with the reader's error text and the
// function still returns, so callers must test the pointer before they use it.
std::unique_ptr<CDB_ATOM_NETLIST> load(const std::string& text) {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::string error;
  EXPECT_TRUE(platform::cdb_netlist_from_json(text, "design.json", &netlist, &error)) << error;
  return netlist;
}

// Selects the branch taken in run(). LEGALITY has no branch of its own there: it is what remains
// after the other values are handled, so a new value needs its branch ahead of the checker.
enum class TOOL { EQUATIONS, PARAMETERS, LEGALITY, CLEANUP, IO };

// A pin report as an IO tool makes it, the family's device current: per pad its standard, reserved
// and DQS state, path to the core, bus hold, open drain and the transmit termination behind it; per
// output buffer its slew rate and de-emphasis. It asks for the attributes before it reads them.
void report_io(CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM family, std::ostream& out) {
  using ATTRIBUTE = CUT_ATOM_IO::ATTRIBUTE;
  // The device stays current until this function returns, so it covers the whole walk over the
  // atoms as well as the creation of the utility.
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(family));
  // The pointer owns the utility for the length of the report. Some queries below go through this
  // object, others are static and need just the atom.
  const std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, family, false));
  // The expected texts rely on the order of this walk: the case with every attribute looks for the
  // pad's line directly followed by the buffer's line in one piece of text.
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    const std::string name = atom->get_name().str();
    if (atom->is_io_pad()) {
      // The guard comes before any output, so a pad that fails it leaves no partial line. It also
      // posts the error the cases look for, and under the pad's name even when the value belongs
      // on a buffer: an input buffer without CGA_BOOL_BUS_HOLD is reported for "pin". The atom is
      // then skipped and the walk goes on, which is why "ob: slew rate 2" is still expected after
      // a pad has failed.
      if (!CUT_ATOM_IO::has_attributes(atom, {ATTRIBUTE::IO_STANDARD, ATTRIBUTE::IO_RESERVED_TYPE,
                                              ATTRIBUTE::IS_DQS, ATTRIBUTE::BUS_HOLD, ATTRIBUTE::OPEN_DRAIN}))
        continue;
      // The standard is printed as the number held, so 99999 comes out as 99999, while the
      // reserved state is a yes or no: a reserved type of 77 prints as 1 and a type of 0 prints as
      // 0.
      out << name << ": standard " << io->get_io_standard(atom) << ", reserved "
          << io->is_io_reserved_pin(atom) << ", dqs " << io->is_dqs(atom) << ", to core "
          << io->has_input_path_to_core(atom) << ", bus hold " << io->get_bus_hold(atom) << ", open drain "
          << CUT_ATOM_IO::get_open_drain(atom);
      // The search runs backwards from the pad. In the case with a transmitter, "tx" feeds the
      // output buffer "ob", which in turn feeds the pad "pin". A pad with no such driver gives
      // null, which is normal and not reported.
      const CDB_ATOM_NODE* tx = CUT_ATOM_IO::get_hssi_tx_pma_from_pad(atom);
      // Filled in by the getter below and printed just when that getter returns true; the starting
      // value keeps it defined until then.
      DEV_OCT_IMPEDANCE_MATCHING_ENUM oct = DEV_OCT_IMPEDANCE_MATCHING_NONE;
      // The order of the three conditions matters: the null test protects the attribute check, and
      // the attribute check protects the read. With a select of 9 the check fails and posts an
      // error for "tx", but the pad's line is still completed, ending at "open drain 1".
      if (tx != nullptr && CUT_ATOM_IO::has_attributes(tx, {ATTRIBUTE::PM_TERM_SEL}) &&
          CUT_ATOM_IO::get_hssi_tx_pma_oct_setting_from_pad(atom, oct))
        out << ", transmit termination " << oct;
      // Stands outside the condition above so that the line ends whether or not a termination was
      // added.
      out << "\n";
    }
    // A buffer has its own guard, apart from the pad's. Without a slew rate just the buffer's line
    // is dropped, and "pin: standard 3" is still expected. Values are printed as held, so a slew
    // rate of -77 appears as -77.
    if (atom->is_io_obuf() &&
        CUT_ATOM_IO::has_attributes(atom, {ATTRIBUTE::SLEW_RATE, ATTRIBUTE::DE_EMPHASIS}))
      out << name << ": slew rate " << CUT_ATOM_IO::get_slew_rate(atom) << ", de-emphasis "
          << CUT_ATOM_IO::get_deemphasis(atom) << "\n";
  }
}

// What the tool makes of the netlist: the equation text, "name=value" lines of every atom's
// parameters, the clean-up decisions or the pin report; nothing for the legality checker.
std::string run(TOOL tool, CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM family) {
  // Collects the text for the branches that produce any. Each branch returns on its own, so
  // exactly one tool runs per call.
  std::ostringstream out;
  if (tool == TOOL::EQUATIONS) {
    // The stream is passed by address and stays owned here, so the text can be taken from it once
    // the writer returns. An atom without an equation still gets a line, such as "r = EQUATION NOT
    // SUPPORTED;", next to the posted error.
    cut_write_netlist_equations(netlist, CUT_EQN_WRITE_SETTINGS{family, true},
                                CUT_EQN_FILE_STREAMS{&out, nullptr});
    return out.str();
  }
  if (tool == TOOL::PARAMETERS) {
    // Must be declared before the parameter utility, which is given its address: locals are
    // destroyed in reverse order, so this one outlives its user.
    CUT_UTIL util(family, nullptr);
    CUT_PARAMETER_UTIL params(&util);
    for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
      // A fresh list for each atom, so that the parameters of one atom are not printed again for
      // the next.
      std::vector<CUT_ATOM_PARAMETER> list;
      params.get_parameter_list(atom, &list, false, false);
      for (const CUT_ATOM_PARAMETER& p : list) {
        out << p.get_name() << "=";
        // The string value is read for string parameters alone. One of another type prints as its
        // name and an equals sign with nothing after it, so a case can check such a parameter's
        // presence but not its value.
        if (p.get_type() == CUT_ATOM_PARAMETER::STRING) out << p.get_string_value();
        out << "\n";
      }
    }
    return out.str();
  }
  if (tool == TOOL::CLEANUP) {
    // As in a compilation: the family's device is current, placements are checked against it.
    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(family));
    // Just logic cells and registers get a line, each with a decision. An atom the query cannot
    // judge counts as kept, as with "wire", which holds no input count: the error is posted and
    // "wire kept" is printed.
    for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
      // The name space handed over is the one the test sets on the netlist before it calls run().
      if (atom->is_lcell_comb())
        out << atom->get_name().str()
            << (cut_is_removable_wire_lut(atom, netlist.get_namespace(), false) ? " removable\n" : " kept\n");
      // A register on element 5, which the device does not have, gives false here and so reads as
      // "reg kept", with the error posted beside it.
      if (atom->is_ff())
        out << atom->get_name().str()
            << (cut_can_remap_vcc_sload_and_adatasdata_to_datain(atom) ? " remapped\n" : " kept\n");
    }
    return out.str();
  }
  if (tool == TOOL::IO) {
    report_io(netlist, family, out);
    return out.str();
  }
  // Reached for TOOL::LEGALITY. The checker speaks through posted messages alone, so a case is
  // judged by its errors.
  CUT_ATOM_LEGALITY checker(family);
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN))
    checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER);
  // Nothing has been written to the stream on this path, so a legality case must leave its output
  // field as ""; any other text there would make it fail.
  return out.str();
}

// A logic cell that carries primitive 37, the number the register atoms in these tables use. Three
// cases share it, one each for parameters, equations and legality. Its fanout entry [1,0] means
// input 0 of the atom with id 1, so it has to be listed together with an atom of that id.
const char* const k_lcell_of_a_register_primitive =
    R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"odd","wys":37,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[1,0]]}]]})";
// Gives the atom under test something to drive. It has id 1 and its input 0 is DB_DATA_IN, which
// is where a fanout of [[1,0]] leads. Used with an atom of id 0 in front of it.
const char* const k_sink =
    R"({"id":1,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"sink","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0]]})";

// One row of the tables below, filled in by position, so the order of the fields is part of every
// row. The field with a default comes last and most rows leave it out. The text pointers refer to
// string literals, which live as long as the program, so rows can be copied freely.
struct LOADED_CASE {
  // Becomes part of the test's name through case_name(), so it must stay unique within its table
  // once punctuation and blanks have turned into underscores.
  const char* name;
  DEV_FAMILY_ENUM family;
  // One JSON object per entry, without a separating comma: file_of() adds those. The ids inside
  // are what fanout entries refer to.
  std::vector<std::string> atoms;
  TOOL tool;
  // Compared as a whole, not as a part, so a change in the wording of a message has to be made
  // here too.
  const char* message;  // the one error posted ("" for none)
  // Searched for anywhere in the output, so a row can name just the line that matters.
  const char* output;   // a text the tool's output holds ("" for any)
  // Errors with another id are not counted, so a row that expects a different message must name
  // its id, as the unnamed RAM block and the illegal arithmetic mask do.
  const char* id = "ECUT_ATOM_CONTENT_NOT_SUPPORTED";  // the id of that error
};

// A dual-port RAM block (both ports read the common flag set: dual port, mixed-port reads don't
// care) that holds none of its sizes.
const char* const k_ram_without_sizes =
    R"({"id":0,"type":"CDB_ATOM_PELGAR_RAM_BLOCK_ENUM","name":"ram","wys":53,"in":[["DB_CLOCK0",0],["DB_PORT_A_DATA_IN",0]],"out":[["DB_PORT_B_DATA_OUT",0]],"attrs":{"flag":{"CGA_FLAG_RAM_FLAGS":"0001000000000000000000000000000000000000000000000000000000001"}}})";

// Each row pairs a fault with its report and, where the tool prints something, with what it still
// prints. The blackbox row can be traced by hand: input 0 of "u" is tied to vcc and enters the
// child at "u|d", which feeds input 0 of register "r", its data, so the equation starts
// "DFFEAS(VCC,". Input 1 of "u" has no source, so the clock reached through "u|c" is left blank.
// An output port without a name, 24817, is reported by its number.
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
    {"LUTRAM without its address ranges: legality",
     DEV_FAMILY_DRAVON,
     {R"({"id":0,"type":"CDB_ATOM_DRAVON_MLAB_ENUM","name":"mlab","wys":11,"in":[["DB_CLOCK0",0]],"attrs":{"flag":{"CGA_FLAG_RAM_FLAGS":"0001000000000000000000000000000000000000000000000000000000001"}}})"},
     TOOL::LEGALITY,
     R"(Atom "mlab" of type "CDB_ATOM_DRAVON_MLAB_ENUM" cannot be handled: it holds no CGA_UINT_FIRST_ADDRESS)",
     ""},
    // Per-port sizes all given, but not the second address widths of the quad-port mode.
    {"quad-port RAM block without its second address widths: parameters",
     DEV_FAMILY_HALVRIN,
     {R"({"id":0,"type":"CDB_ATOM_HALVRIN_M20K_ENUM","name":"quad","wys":53,"in":[["DB_CLOCK0",0]],"attrs":{"flag":{"CGA_FLAG_RAM_FLAGS":"0000000000000000000000000000000100000000000000000000000000001"},"uint":{"CGA_UINT_PORT_A_DATA_WIDTH":8,"CGA_UINT_PORT_A_ADDRESS_WIDTH":9,"CGA_UINT_PORT_A_BYTE_ENA_MASK_WIDTH":1,"CGA_UINT_PORT_A_FIRST_ADDRESS":0,"CGA_UINT_PORT_A_LAST_ADDRESS":511,"CGA_UINT_PORT_A_FIRST_BIT_NUMBER":0,"CGA_UINT_PORT_A_LOGICAL_RAM_DEPTH":512,"CGA_UINT_PORT_A_LOGICAL_RAM_WIDTH":8,"CGA_UINT_PORT_B_DATA_WIDTH":8,"CGA_UINT_PORT_B_ADDRESS_WIDTH":9,"CGA_UINT_PORT_B_BYTE_ENA_MASK_WIDTH":1,"CGA_UINT_PORT_B_FIRST_ADDRESS":0,"CGA_UINT_PORT_B_LAST_ADDRESS":511,"CGA_UINT_PORT_B_FIRST_BIT_NUMBER":0,"CGA_UINT_PORT_B_LOGICAL_RAM_DEPTH":512,"CGA_UINT_PORT_B_LOGICAL_RAM_WIDTH":8}}})"},
     TOOL::PARAMETERS,
     R"(Atom "quad" of type "CDB_ATOM_HALVRIN_M20K_ENUM" cannot be handled: its RAM settings cannot be listed (it holds no CGA_UINT_PORT_A_ADDRESS2_WIDTH))",
     "operation_mode="},
    {"wire LUT without its input count: clean-up",
     DEV_FAMILY_PELGAR,
     {R"({"id":0,"type":"CDB_ATOM_PELGAR_LCELL_COMB_ENUM","name":"wire","wys":45,"in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[1,0]]}]],"attrs":{"lutmask":{"CGA_LUTMASK_LUT_MASK":[6,12297829382473034410]}}})",
      R"({"id":1,"type":"CDB_ATOM_FF_46_ENUM","name":"reg","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0,{"fanout":[[0,0]]}]]})"},
     TOOL::CLEANUP,
     R"(Atom "wire" of type "CDB_ATOM_PELGAR_LCELL_COMB_ENUM" cannot be handled: it holds no CGA_UINT_NUM_LUT_INPUTS; it is kept)",
     "wire kept\n"},
    {"register on an element no device has: clean-up",
     DEV_FAMILY_PELGAR,
     {R"({"id":0,"type":"CDB_ATOM_FF_46_ENUM","name":"reg","wys":37,"loc":[5,4],"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0]]})"},
     TOOL::CLEANUP,
     R"(Atom "reg" of type "CDB_ATOM_FF_46_ENUM" cannot be handled: it is placed on element 5, which the current device does not have; it is left as it is)",
     "reg kept\n"},
    {"RAM block without a name: legality",
     DEV_FAMILY_PELGAR,
     {R"({"id":0,"type":"CDB_ATOM_PELGAR_RAM_BLOCK_ENUM","name":"","wys":53,"in":[["DB_CLOCK0",0]]})"},
     TOOL::LEGALITY,
     R"(Atom with id 0 of type "CDB_ATOM_PELGAR_RAM_BLOCK_ENUM" cannot be handled: it has no name to report its RAM checks by)",
     "",
     "ECUT_UNNAMED_ATOM_CONTENT_NOT_SUPPORTED"},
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

// An IO cell as a netlist file may hold it: a bidirectional pad with its input and output buffers
// and an input register, the attributes given in `pad`, `ibuf` and `obuf` (attrs objects).
std::vector<std::string> io_cell(const std::string& pad, const std::string& ibuf, const std::string& obuf) {
  // An empty argument leaves the attrs key out altogether instead of writing an empty object.
  // Otherwise the text starts with a comma, because it follows other keys of the same atom.
  const auto attrs = [](const std::string& a) { return a.empty() ? std::string() : R"(,"attrs":)" + a; };
  // The ids 0 to 3 are pad, input buffer, output buffer and register, and the fanout entries
  // depend on that order. The pad drives the input buffer, which drives both the output buffer and
  // the register; the output buffer drives the pad again. The path through the input buffer to "r"
  // is what makes the pad report "to core 1". Each text leaves its object open so that the
  // attributes fit in before the closing brace.
  return {
      R"({"id":0,"type":"CDB_ATOM_DRAVON_IO_PAD_ENUM","name":"pin","wys":5,"bits":["CDB_ATOM_BITS_BIDIR"],"in":[["DB_PAD_OBUF_IN",0]],"out":[["DB_PAD_OUT",0,{"fanout":[[1,0]]}]])" +
          attrs(pad) + "}",
      R"({"id":1,"type":"CDB_ATOM_DRAVON_IO_IBUF_ENUM","name":"ib","wys":6,"in":[["DB_IBUF_IN",0]],"out":[["DB_BUFFER_OUT",0,{"fanout":[[2,0],[3,0]]}]])" +
          attrs(ibuf) + "}",
      R"({"id":2,"type":"CDB_ATOM_DRAVON_IO_OBUF_ENUM","name":"ob","wys":7,"in":[["DB_OBUF_IN",0],["DB_OUTPUT_ENABLE",0]],"out":[["DB_BUFFER_OUT",0,{"fanout":[[0,0]]}]])" +
          attrs(obuf) + "}",
      R"({"id":3,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"r","wys":37,"in":[["DB_DATA_IN",0],["DB_CLOCK",0],["DB_CLEAR",0]],"out":[["DB_REG_OUT",0]]})"};
}
// Holds just what is read on the pad itself. Bus hold and open drain are read on the buffers, so
// they are given in the two texts that follow.
const char* const k_pad_attributes =
    R"({"bool":{"CGA_BOOL_IS_DQS":0},"enum":{"CGA_ENUM_IO_RESERVED_TYPE":0,"CGA_ENUM_IO_STANDARD":3}})";
// The value 1 here is the "bus hold 1" in the pad's line, although the pad holds no such
// attribute.
const char* const k_ibuf_attributes = R"({"bool":{"CGA_BOOL_BUS_HOLD":1}})";
// Serves two lines of the report: the open drain appears in the pad's line, the slew rate of 2 and
// the de-emphasis of 1 in the buffer's own.
const char* const k_obuf_attributes =
    R"({"bool":{"CGA_BOOL_OPEN_DRAIN":0},"int":{"CGA_INT_SLEW_RATE":2},"enum":{"CGA_ENUM_DE_EMPHASIS":1}})";

// The IO cell and its attributes less the pad's `without` one (attrs object of the pad).
const LOADED_CASE k_io_cases[] = {
    {"IO cell with every attribute: IO queries", DEV_FAMILY_DRAVON,
     io_cell(k_pad_attributes, k_ibuf_attributes, k_obuf_attributes), TOOL::IO, "",
     "pin: standard 3, reserved 0, dqs 0, to core 1, bus hold 1, open drain 0\nob: slew rate 2, de-emphasis "
     "1\n"},
    {"pad without its IO standard: IO queries", DEV_FAMILY_DRAVON,
     io_cell(R"({"bool":{"CGA_BOOL_IS_DQS":0},"enum":{"CGA_ENUM_IO_RESERVED_TYPE":0}})", k_ibuf_attributes,
             k_obuf_attributes),
     TOOL::IO,
     R"(Atom "pin" of type "CDB_ATOM_DRAVON_IO_PAD_ENUM" cannot be handled: it holds no valid CGA_ENUM_IO_STANDARD)",
     "ob: slew rate 2"},
    {"pad without its DQS flag: IO queries", DEV_FAMILY_DRAVON,
     io_cell(R"({"enum":{"CGA_ENUM_IO_RESERVED_TYPE":0,"CGA_ENUM_IO_STANDARD":3}})", k_ibuf_attributes,
             k_obuf_attributes),
     TOOL::IO,
     R"(Atom "pin" of type "CDB_ATOM_DRAVON_IO_PAD_ENUM" cannot be handled: it holds no valid CGA_BOOL_IS_DQS)",
     ""},
    // The bus hold is read on the input buffer; the pad's own value is not the one read.
    {"input buffer without its bus hold: IO queries", DEV_FAMILY_DRAVON,
     io_cell(
         R"({"bool":{"CGA_BOOL_BUS_HOLD":1,"CGA_BOOL_IS_DQS":0},"enum":{"CGA_ENUM_IO_RESERVED_TYPE":0,"CGA_ENUM_IO_STANDARD":3}})",
         "", k_obuf_attributes),
     TOOL::IO,
     R"(Atom "pin" of type "CDB_ATOM_DRAVON_IO_PAD_ENUM" cannot be handled: it holds no valid CGA_BOOL_BUS_HOLD)",
     ""},
    {"output buffer without its slew rate: IO queries", DEV_FAMILY_DRAVON,
     io_cell(k_pad_attributes, k_ibuf_attributes,
             R"({"bool":{"CGA_BOOL_OPEN_DRAIN":0},"enum":{"CGA_ENUM_DE_EMPHASIS":1}})"),
     TOOL::IO,
     R"(Atom "ob" of type "CDB_ATOM_DRAVON_IO_OBUF_ENUM" cannot be handled: it holds no valid CGA_INT_SLEW_RATE)",
     "pin: standard 3"},
    // The pad's open drain is read on its output buffer.
    {"output buffer without its open drain: IO queries", DEV_FAMILY_DRAVON,
     io_cell(k_pad_attributes, k_ibuf_attributes,
             R"({"int":{"CGA_INT_SLEW_RATE":2},"enum":{"CGA_ENUM_DE_EMPHASIS":1}})"),
     TOOL::IO,
     R"(Atom "pin" of type "CDB_ATOM_DRAVON_IO_PAD_ENUM" cannot be handled: it holds no valid CGA_BOOL_OPEN_DRAIN)",
     "ob: slew rate 2"},
    // Unconnected: a pad without buffers has no bus hold to read, whatever it holds itself.
    {"pad without buffers: IO queries",
     DEV_FAMILY_DRAVON,
     {R"({"id":0,"type":"CDB_ATOM_DRAVON_IO_PAD_ENUM","name":"lone","wys":5,"bits":["CDB_ATOM_BITS_INPUT"],"in":[["DB_PAD_OBUF_IN",0]],"out":[["DB_PAD_OUT",0]],"attrs":{"bool":{"CGA_BOOL_BUS_HOLD":1,"CGA_BOOL_IS_DQS":0},"enum":{"CGA_ENUM_IO_RESERVED_TYPE":0,"CGA_ENUM_IO_STANDARD":3}}})"},
     TOOL::IO,
     R"(Atom "lone" of type "CDB_ATOM_DRAVON_IO_PAD_ENUM" cannot be handled: it holds no valid CGA_BOOL_BUS_HOLD)",
     ""},
    // Values outside the catalogues are read as they are; a transmit termination select outside its
    // five values is reported.
    {"IO cell with values outside their enumerations: IO queries",
     DEV_FAMILY_DRAVON,
     {R"({"id":0,"type":"CDB_ATOM_DRAVON_IO_PAD_ENUM","name":"pin","wys":5,"bits":["CDB_ATOM_BITS_OUTPUT"],"in":[["DB_PAD_OBUF_IN",0]],"out":[["DB_PAD_OUT",0]],"attrs":{"bool":{"CGA_BOOL_IS_DQS":1},"enum":{"CGA_ENUM_IO_RESERVED_TYPE":77,"CGA_ENUM_IO_STANDARD":99999}}})",
      R"({"id":1,"type":"CDB_ATOM_DRAVON_IO_OBUF_ENUM","name":"ob","wys":7,"in":[["DB_OBUF_IN",0]],"out":[["DB_BUFFER_OUT",0,{"fanout":[[0,0]]}]],"attrs":{"bool":{"CGA_BOOL_OPEN_DRAIN":1,"CGA_BOOL_BUS_HOLD":1},"int":{"CGA_INT_SLEW_RATE":-77},"enum":{"CGA_ENUM_DE_EMPHASIS":4000000}}})",
      R"({"id":2,"type":"CDB_ATOM_HSSI_PMA_TX_BUF_368_ENUM","name":"tx","wys":368,"out":[["DB_TX_PMA_DATA_OUT",0,{"fanout":[[1,0]]}]],"attrs":{"enum":{"CGA_ENUM_PM_TERM_SEL":9}}})"},
     TOOL::IO,
     R"(Atom "tx" of type "CDB_ATOM_HSSI_PMA_TX_BUF_368_ENUM" cannot be handled: it holds no valid CGA_ENUM_PM_TERM_SEL)",
     "pin: standard 99999, reserved 1, dqs 1, to core 0, bus hold 1, open drain 1\nob: slew rate -77, "
     "de-emphasis 4000000\n"},
    {"pad placed where the device has no pad: IO queries",
     DEV_FAMILY_DRAVON,
     {R"({"id":0,"type":"CDB_ATOM_DRAVON_IO_PAD_ENUM","name":"far","wys":5,"loc":["IO_PAD",4000000],"bits":["CDB_ATOM_BITS_OUTPUT"],"in":[["DB_PAD_OBUF_IN",0]],"out":[["DB_PAD_OUT",0]],"attrs":{"bool":{"CGA_BOOL_IS_DQS":0},"enum":{"CGA_ENUM_IO_RESERVED_TYPE":0,"CGA_ENUM_IO_STANDARD":3}}})",
      R"({"id":1,"type":"CDB_ATOM_DRAVON_IO_OBUF_ENUM","name":"ob","wys":7,"loc":["IO_OUTPUT_BUFFER",4000000],"in":[["DB_OBUF_IN",0]],"out":[["DB_BUFFER_OUT",0,{"fanout":[[0,0]]}]],"attrs":{"bool":{"CGA_BOOL_OPEN_DRAIN":0,"CGA_BOOL_BUS_HOLD":0},"int":{"CGA_INT_SLEW_RATE":1},"enum":{"CGA_ENUM_DE_EMPHASIS":0}}})"},
     TOOL::IO,
     "",
     "far: standard 3, reserved 0, dqs 0, to core 0, bus hold 0, open drain 0\n"},
    // The other tools take an IO cell without any of its attributes.
    {"IO cell without attributes: equations", DEV_FAMILY_DRAVON, io_cell("", "", ""), TOOL::EQUATIONS, "",
     ""},
    {"IO cell without attributes: parameters", DEV_FAMILY_DRAVON, io_cell("", "", ""), TOOL::PARAMETERS, "",
     "open_drain_output=false\n"},
    {"IO cell without attributes: legality", DEV_FAMILY_DRAVON, io_cell("", "", ""), TOOL::LEGALITY, "", ""},
};

// Carries no state, since each test builds its own netlist. It exists so that both tables can be
// run through one test body. Those suites get the prefixes "Table/" and "Io/", which keeps them
// apart from the plain test at the end that uses the same suite name.
class LoadedDesigns : public ::testing::TestWithParam<LOADED_CASE> {};

// Loads the row's atoms, runs one tool and compares the posted errors and the output with the row.
// Reaching the comparison at all is part of the check: a tool that ended the process would never
// get there.
TEST_P(LoadedDesigns, ToolsReportWhatTheyCannotHandle) {
  const LOADED_CASE& c = GetParam();
  // Set before the file is read and kept to the end of the test, so that reader and tool work
  // under the same family.
  platform::CGA_SCOPED_FAMILY family(c.family);
  const std::string text = file_of(c.atoms);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = load(text);
  // Has to be fatal, because load() carries on after a failed read and the netlist is dereferenced
  // below. The text is printed to show which input was refused.
  ASSERT_NE(netlist, nullptr) << text;
  // As in a project, the design's name space gives its atoms their instance names.
  HDB_NAME_MGR names;
  // Must come before run(), whose clean-up branch passes the netlist's name space on.
  netlist->set_namespace(names.create_namespace("top"));
  // Starts after loading, so that just messages posted from here on, by the tool, are examined.
  platform::MSG_CAPTURE capture;
  const std::string output = run(c.tool, *netlist, c.family);
  std::vector<std::string> errors;
  for (const platform::MSG_RECORD& m : capture.messages()) {
    // Warnings, notes and errors with other ids pass without notice; the row vouches for the one
    // id it names.
    if (m.type == MSG_TYPE_ERROR && m.id_name == c.id) errors.push_back(m.text);
  }
  if (*c.message == '\0') {
    // The streamed part is evaluated only when the expectation fails, and then there is at least
    // one error, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
  } else {
    // Fatal, since the next line reads the first entry. A fault reported twice fails here as much
    // as one not reported, so a tool must post its error once per run.
    ASSERT_EQ(errors.size(), 1u) << output;
    EXPECT_EQ(errors.front(), c.message);
  }
  // Checked for rows with an error too, which shows that the tool went on after reporting. A row
  // with "" passes with any output, because an empty text is found at position 0.
  EXPECT_NE(output.find(c.output), std::string::npos) << output;
}

// The framework accepts just letters, digits and underscores in a parameterised test's name and
// wants no duplicates. "RAM block without its mode" becomes "RAM_block_without_its_mode".
std::string case_name(const ::testing::TestParamInfo<LOADED_CASE>& info) {
  std::string name;
  // Each character is replaced on its own, so a colon and the blank after it give two underscores.
  // Names that differ in punctuation alone would collide. Row names should stay plain ASCII, since
  // isalnum is not defined for negative char values.
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
  return name;
}

// The row's name ends the full test name, so a single row can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Table, LoadedDesigns, ::testing::ValuesIn(k_cases), case_name);
// The same test body and naming for the IO rows; the separate prefix means a name here may repeat
// one of the other table.
INSTANTIATE_TEST_SUITE_P(Io, LoadedDesigns, ::testing::ValuesIn(k_io_cases), case_name);

// Latch information read from a file: its port texts come back as the ports they name (a file whose
// texts name no port is refused by the reader).
TEST(LoadedDesigns, LatchInformationReadsItsPorts) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_DRAVON);
  // A logic cell whose output returns to its own input 0, which is DB_DATA_A, in line with the
  // feedback port it names. The port texts come in two spellings, "combout" and "dataa" as well as
  // "DB_DATA_C", and both must be understood.
  const std::string text = file_of(
      {R"({"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"q","wys":9,"in":[["DB_DATA_A",0],["DB_DATA_B",0],["DB_DATA_C",0]],"out":[["DB_COMB_OUT",0,{"fanout":[[0,0]]}]],)"
       R"("attrs":{"bool":{"CGA_BOOL_IS_LATCH":1,"CGA_BOOL_HAS_LATCH_INFO":1},"string":{"CGA_STRING_LATCH_OUTPUT_PORT":"combout","CGA_STRING_LATCH_FEEDBACK_PORT":"dataa","CGA_STRING_LATCH_CLEAR_PORT":"","CGA_STRING_LATCH_ENABLE_PORT":"DB_DATA_C"}}})"});
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = load(text);
  // Stops the test before the first node is taken from a netlist that was not read.
  ASSERT_NE(netlist, nullptr);
  // The file holds a single atom, so the first raw node is the latch and no traversal is needed.
  const auto info = cut_get_atom_latch_info(netlist->raw_nodes()[0]);
  // Fatal because the result is dereferenced in all the checks that follow.
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->is_latch());
  EXPECT_EQ(info->get_latch_output_port(), DB_COMB_OUT);
  EXPECT_EQ(info->get_latch_feedback_port(), DB_DATA_A);
  EXPECT_EQ(info->get_latch_enable_port(), DB_DATA_C);
  EXPECT_EQ(info->get_latch_clear_port(), CDB_ATOM_LATCH_INFO::no_input_port());
  // The atom holds no text for a tail port at all; that reads as no port and does not make the
  // whole latch information fail.
  EXPECT_EQ(info->get_latch_tail_port(), CDB_ATOM_LATCH_INFO::no_input_port());
}

}  // namespace
