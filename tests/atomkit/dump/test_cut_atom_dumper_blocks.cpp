// The lines of one atom's block that depend on what the atom is: the register implementation marks
// and the DK id lines, the power-up lines, the kind marks, the location lines of the primary output's
// names, the pin and macrocell marks of an input used as port 47, the fan-out count switch and the
// side file of pins. Each row's text is the one the readable dump's description gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cut_atom_dumper.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_enums.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using platform::test::NETLIST_BUILDER;

// A register whose placement mode is a symbol of the physical implementations.
CDB_ATOM_TYPE modal_ff_type() {
  static const CDB_ATOM_TYPE type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "dump_modal_ff";
    p.element = "FF";
    p.basic_type = CDB_ATOM_FF_ENUM;
    p.kinds = platform::detail::cdb_kind_set({CDB_KIND_FF, CDB_KIND_MODAL});
    p.ports = {{"d", DB_DATA_IN, 1, CVE_DODIWYG_PORT_INPUT}, {"q", DB_REG_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return type;
}

// The line of `text` that starts with `prefix`; "(none)" when there is none.
std::string line_of(const std::string& text, const std::string& prefix) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) == 0) return line;
  }
  return "(none)";
}

std::vector<std::string> lines_of(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

class AtomBlockTest : public testing::Test {
 protected:
  AtomBlockTest() { platform::cfg_clear_overrides(); }
  ~AtomBlockTest() override { platform::cfg_clear_overrides(); }

  static std::string block(CDB_ATOM_NODE* atom) {
    CUT_ATOM_DUMPER dumper(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
    std::ostringstream out;
    dumper.dump_atom(out, atom);
    return out.str();
  }

  platform::CGA_SCOPED_FAMILY m_cga{DEV_FAMILY_DRAVON};
  HDB_NAME_MGR m_names;
};

// The mark after the type names the register's implementation for the eight implementations that
// have one; with a DK id, the PHYS IMPL line names HLE, its flipped form and the four IO registers,
// any other implementation (or none) as UNKNOWN.
TEST_F(AtomBlockTest, RegisterImplementationMarksAndLines) {
  const struct {
    const char* mode;  // "" for none
    const char* mark;
    const char* phys;
  } table[] = {
      {"LAB", " (LAB_FF)", "UNKNOWN"},
      {"LUT_FF", " (LUT_FF)", "UNKNOWN"},
      {"IO_IN_FF", " (IO_IN_FF)", "IO_IN_FF"},
      {"IO_OUT_FF", " (IO_OUT_FF)", "IO_OUT_FF"},
      {"IO_OE_FF", " (IO_OE_FF)", "IO_OE_FF"},
      {"IO_OCT_FF", " (IO_OCT_FF)", "IO_OCT_FF"},
      {"ZELO", " (ZELO_FF)", "UNKNOWN"},
      {"IO_RESYNC_FF", " (IO_RESYNC_FF)", "UNKNOWN"},
      {"HLE", "", "HLE"},
      {"HLE_FLIP_X_ROT_180", "", "HLE_FLIP_X_ROT_180"},
      {"MLAB", "", "UNKNOWN"},
      {"IO_FOURTH_OUT_FF", "", "UNKNOWN"},
      {"", "", "UNKNOWN"},
  };
  const CGA_INTERFACE* cga = cga_current_interface();
  for (const auto& row : table) {
    SCOPED_TRACE(row.mode);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* reg = b.atom(modal_ff_type(), "reg", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
    reg->set_flag_byte(0);
    if (*row.mode != '\0') reg->cast_to_dynamic()->set_mode(row.mode);
    std::string text = block(reg);
    EXPECT_EQ(line_of(text, "\tAtom Type: "), std::string("\tAtom Type: dump_modal_ff") + row.mark);
    // Without a DK id there are no DK or PHYS IMPL lines.
    EXPECT_EQ(line_of(text, "\tDK ID = "), "(none)");
    EXPECT_EQ(line_of(text, "\tPHYS IMPL = "), "(none)");
    ASSERT_TRUE(cga->set_int_data(reg, CGA_INT_DK_ID, 17));
    text = block(reg);
    EXPECT_NE(text.find(std::string("\tDK ID = 17\n\n\tPHYS IMPL = ") + row.phys + "\n\n\tpower up = "),
              std::string::npos)
        << text;
  }
}

// A DK id of an atom that is no register writes the DK line alone.
TEST_F(AtomBlockTest, DkIdOfAnotherAtomHasNoImplementationLine) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  ASSERT_TRUE(cga_current_interface()->set_int_data(lut, CGA_INT_DK_ID, -3));
  const std::string text = block(lut);
  EXPECT_NE(text.find("\tDK ID = -3\n\n\tINPUTS (Driven By):\n"), std::string::npos) << text;
  EXPECT_EQ(line_of(text, "\tpower up"), "(none)");
}

// The power-up level and the don't-care attribute (default true) of a register.
TEST_F(AtomBlockTest, PowerUpLines) {
  const struct {
    int level;
    int dont_care;  // -1: not set
    const char* lines;
  } table[] = {
      {0, -1, "\tpower up = low\n\tpower up dont_care = true\n\n"},
      {1, -1, "\tpower up = high\n\tpower up dont_care = true\n\n"},
      {1, 0, "\tpower up = high\n\tpower up dont_care = false\n\n"},
      {0, 1, "\tpower up = low\n\tpower up dont_care = true\n\n"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(testing::Message() << row.level << " " << row.dont_care);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* reg = b.ff("reg");
    reg->set_power_up_level(row.level);
    if (row.dont_care >= 0) {
      ASSERT_TRUE(cga_current_interface()->set_bool_data(reg, CGA_BOOL_POWER_UP_DONT_CARE, row.dont_care == 1));
    }
    const std::string text = block(reg);
    EXPECT_NE(text.find(row.lines), std::string::npos) << text;
  }
}

// " (WYSIWYG)" by bit 0 of the flag byte, else " (USER_LCELL)" by bit 1; " (VIRTUAL)" for a virtual
// atom, after them.
TEST_F(AtomBlockTest, KindMarks) {
  const struct {
    uint8_t flags;
    bool is_virtual;
    const char* marks;
  } table[] = {
      {0, false, ""},
      {1, false, " (WYSIWYG)"},
      {2, false, " (USER_LCELL)"},
      {3, false, " (WYSIWYG)"},
      {0, true, " (VIRTUAL)"},
      {2, true, " (USER_LCELL) (VIRTUAL)"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(testing::Message() << int{row.flags} << " " << row.is_virtual);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* reg = b.atom(modal_ff_type(), "reg", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
    reg->set_flag_byte(row.flags);
    reg->set_virtual(row.is_virtual);
    EXPECT_EQ(line_of(block(reg), "\tAtom Type: "), std::string("\tAtom Type: dump_modal_ff") + row.marks);
  }
}

// With abo_locations, one line per location record of the primary output's name and of its parents,
// at most five (levels 0 to 4), stopping at the first name without a record.
TEST_F(AtomBlockTest, LocationLinesOfTheOutputNameAndItsParents) {
  const struct {
    const char* what;
    std::vector<const char*> located;  // paths with a location record, each located at its own path
    size_t lines;
  } table[] = {
      {"every level of six", {"a|b|c|d|e|f", "a|b|c|d|e", "a|b|c|d", "a|b|c", "a|b", "a"}, 5},
      {"five levels", {"a|b|c|d|e|f", "a|b|c|d|e", "a|b|c|d", "a|b|c", "a|b"}, 5},
      {"four levels", {"a|b|c|d|e|f", "a|b|c|d|e", "a|b|c|d", "a|b|c"}, 4},
      {"a gap stops the walk", {"a|b|c|d|e|f", "a|b|c|d|e", "a|b|c", "a|b", "a"}, 2},
      {"none on the name itself", {"a|b|c|d|e", "a|b|c|d"}, 0},
  };
  platform::cfg_set_override("abo_locations", "on");
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* lut = b.lut("lut", 1);
    HDB_NAMESPACE* ns = m_names.create_namespace("top");
    b.netlist().set_namespace(ns);
    HDB_INSTANCE_NAME* name = platform::test::make_name(ns, "a|b|c|d|e|f");
    ASSERT_NE(name, nullptr);
    NETLIST_BUILDER::out(lut, DB_COMB_OUT)->set_instance_name(name);
    for (const char* path : row.located) platform::test::add_assignment(ns, ACF_VAR_LOCATION, std::string("X_") + path, path);
    const std::vector<std::string> lines = lines_of(block(lut), "\tLocation ");
    ASSERT_EQ(lines.size(), row.lines);
    // Level j is the j-th name up from the output's name.
    const std::string paths[] = {"a|b|c|d|e|f", "a|b|c|d|e", "a|b|c|d", "a|b|c", "a|b"};
    for (size_t j = 0; j < lines.size(); ++j) {
      EXPECT_EQ(lines[j], "\tLocation " + std::to_string(j) + " : X_" + paths[j]);
    }
    b.netlist().set_namespace(nullptr);
  }
}

// An input used as port 47 names what drives it: a pin, a registered output or a combinational one,
// with the driving atom's id.
TEST_F(AtomBlockTest, MacrocellMarksOfAnInputUsedAsPort47) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* pin = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "pin", {}, {{DB_PADIO, 0}});
  CDB_ATOM_NODE* reg = b.ff("reg");
  CDB_ATOM_NODE* comb = b.lut("comb", 1);
  CDB_ATOM_NODE* lut = b.lut("lut", 4);
  b.wire(pin, DB_PADIO, lut, DB_DATA_A);
  b.wire(reg, DB_REG_OUT, lut, DB_DATA_B);
  NETLIST_BUILDER::out(reg, DB_REG_OUT)->set_registered(true);
  b.wire(comb, DB_COMB_OUT, lut, DB_DATA_C);
  b.vcc(lut, DB_DATA_D);
  for (const DB_INPUT_PORT_TYPE port : {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D}) {
    NETLIST_BUILDER::in(lut, port)->set_usage(DB_INPUT_PORT_47);
  }
  const std::vector<std::string> inputs = lines_of(block(lut), "\t\t");
  ASSERT_GE(inputs.size(), 4u);
  const struct {
    size_t line;
    std::string ends;
  } table[] = {
      {0, " (Pin) (ID: " + std::to_string(pin->get_id()) + ")"},
      {1, " (Reg. Mcell) (ID: " + std::to_string(reg->get_id()) + ")"},
      {2, " (Comb. Mcell) (ID: " + std::to_string(comb->get_id()) + ")"},
      {3, "UNCONNECTED"},  // a constant has no source to name
  };
  for (const auto& row : table) {
    const std::string& line = inputs[row.line];
    EXPECT_EQ(line.size() >= row.ends.size() ? line.substr(line.size() - row.ends.size()) : line, row.ends)
        << line;
  }
}

// khd_dump_atom_netlist_local_only writes N/A for the fan-out across the hierarchy.
TEST_F(AtomBlockTest, LocalOnlyFanoutSwitch) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  CDB_ATOM_NODE* reg = b.ff("reg");
  b.wire(lut, DB_COMB_OUT, reg, DB_DATA_IN);
  for (const auto& [on, count] : {std::pair{"off", "1"}, std::pair{"on", "N/A"}}) {
    platform::cfg_set_override("khd_dump_atom_netlist_local_only", on);
    const std::string text = block(lut);
    const std::string line = line_of(text.substr(text.find("\tOUTPUTS")), "\t\t0: [");
    EXPECT_NE(line.find(std::string(" FANOUTS ") + count + " (LOCAL FANOUTS 1)"), std::string::npos) << line;
  }
}

// Debug names: "n_<atom id>" for atoms and "n_<atom id>_<slot>" for outputs, or the name ids with
// cut_atom_dumper_use_name_ids; a source reached directly has no LOCAL part; with
// cut_atom_dumper_show_partitions an atom of a blackbox's netlist names its owner.
TEST_F(AtomBlockTest, DebugNames) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  CDB_ATOM_NODE* reg = b.ff("reg");
  b.wire(lut, DB_COMB_OUT, reg, DB_DATA_IN);
  CDB_ATOM_BLACKBOX* box = b.box("sub", {}, {});
  NETLIST_BUILDER inner = b.child(box, "sub_netlist");
  CDB_ATOM_NODE* inner_lut = inner.lut("inner", 1);
  HDB_NAMESPACE* ns = m_names.create_namespace("top");
  b.netlist().set_namespace(ns);
  NETLIST_BUILDER::out(lut, DB_COMB_OUT)->set_instance_name(platform::test::make_name(ns, "lut~out"));
  const std::string lut_id = std::to_string(lut->get_id());
  const std::string lut_name_id = std::to_string(lut->get_instance_name_id());
  const std::string out_name_id = std::to_string(NETLIST_BUILDER::out(lut, DB_COMB_OUT)->get_hdb_name_id());
  ASSERT_NE(lut_name_id, lut_id);
  platform::cfg_set_override("cut_atom_dumper_use_debug_name", "on");
  const struct {
    bool name_ids;
    bool partitions;
    CDB_ATOM_NODE* atom;
    std::string line;
    std::string prefix;
  } table[] = {
      {false, false, lut, "\tATOM_NAME: n_" + lut_id, "\tATOM_NAME: "},
      {true, false, lut, "\tATOM_NAME: n_" + lut_name_id, "\tATOM_NAME: "},
      {false, false, lut, "\t\t0: [combout]\tn_" + lut_id + "_0\tLIT INDEX 0 FANOUTS 1 (LOCAL FANOUTS 1)",
       "\t\t0: [combout]"},
      {true, false, lut, "\t\t0: [combout]\tn_" + out_name_id + "\tLIT INDEX 0 FANOUTS 1 (LOCAL FANOUTS 1)",
       "\t\t0: [combout]"},
      {false, false, reg, "\t\t0: [d]\t  n_" + lut_id + "_0\tLIT INDEX 0", "\t\t0: [d]"},
      {false, true, inner_lut,
       "\tATOM_NAME: n_" + std::to_string(inner_lut->get_id()) + " (n_" + std::to_string(box->get_id()) + ")",
       "\tATOM_NAME: "},
      {false, true, lut, "\tATOM_NAME: n_" + lut_id, "\tATOM_NAME: "},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.line);
    platform::cfg_set_override("cut_atom_dumper_use_name_ids", row.name_ids ? "on" : "off");
    platform::cfg_set_override("cut_atom_dumper_show_partitions", row.partitions ? "on" : "off");
    const std::string line = line_of(block(row.atom), row.prefix);
    EXPECT_EQ(line.substr(0, row.line.size()), row.line);
  }
  b.netlist().set_namespace(nullptr);
}

// Dependency lines number the inputs as INPUTS does: an unconnected input keeps its number and has
// no line.
TEST_F(AtomBlockTest, DependencyLinesSkipUnconnectedInputs) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("lut", 3);
  CDB_ATOM_NODE* a = b.ff("a");
  CDB_ATOM_NODE* c = b.ff("c");
  b.wire(a, DB_REG_OUT, lut, DB_DATA_A);
  b.wire(c, DB_REG_OUT, lut, DB_DATA_C);
  CDB_LCELL_COMB_VIEW(lut).set_lutmask(lut, CDB_LUTMASK(3, 0xFA), false);  // dataa OR datac
  platform::cfg_set_override("scl_ab_debug_dump_dependency", "on");
  const std::string text = block(lut);
  EXPECT_EQ(lines_of(text, "\t\t\tDepends on Iterm "),
            (std::vector<std::string>{"\t\t\tDepends on Iterm 0", "\t\t\tDepends on Iterm 2"}))
      << text;
}

// The logic-cell debug text follows the block with test_cut_lcell_util, unless the chip's base
// family is one of those the logic-cell utility does not support (45 to 49).
TEST_F(AtomBlockTest, LogicCellDebugTextPerFamily) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  const struct {
    const char* on;
    int family;  // -1: no chip entry
    bool shown;
  } table[] = {
      {"off", -1, false}, {"on", -1, true},  {"on", DEV_FAMILY_DRAVON, true}, {"on", 44, true},
      {"on", 45, false},  {"on", 49, false}, {"on", 50, true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(testing::Message() << row.on << " " << row.family);
    platform::cfg_set_override("test_cut_lcell_util", row.on);
    platform::cfg_set_override("cut_atom_dumper_force_text_dump", "on");  // a chip entry picks the atom file
    CDB_CHIP_DB_ENTRY chip;
    chip.set_base_family_enum(row.family);
    chip.set_user_family_enum(row.family);
    CUT_ATOM_DUMPER dumper(row.family < 0 ? nullptr : &chip);
    std::ostringstream out;
    dumper.dump_atom(out, lut);
    EXPECT_EQ(out.str().find("========  CUT_LCELL_UTIL Results") != std::string::npos, row.shown);
  }
}

// A logic cell without fan-out gets the skip line in place of its parameters unless
// cut_atom_dumper_show_params_of_atoms_without_fanout is on; one with fan-out is listed either way.
TEST_F(AtomBlockTest, ParametersOfLogicCellsWithoutFanout) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* spare = b.lut("spare", 1);
  CDB_ATOM_NODE* used = b.lut("used", 1);
  b.wire(used, DB_COMB_OUT, b.ff("reg"), DB_DATA_IN);
  CDB_CHIP_DB_ENTRY chip;
  chip.set_base_family_enum(DEV_FAMILY_DRAVON);
  chip.set_user_family_enum(DEV_FAMILY_DRAVON);
  const std::string skip = "\tPARAMETER LIST:\n\t\t(Skipping parameters for lcell or lcell comb with no fanout)\n";
  const struct {
    const char* on;
    CDB_ATOM_NODE* atom;
    bool skipped;
  } table[] = {{"off", spare, true}, {"on", spare, false}, {"off", used, false}, {"on", used, false}};
  for (const auto& row : table) {
    SCOPED_TRACE(testing::Message() << row.on << " " << row.atom->get_id());
    platform::cfg_set_override("cut_atom_dumper_show_params_of_atoms_without_fanout", row.on);
    platform::cfg_set_override("cut_atom_dumper_force_text_dump", "on");
    CUT_ATOM_DUMPER dumper(&chip);
    std::ostringstream out;
    dumper.dump_atom(out, row.atom);
    EXPECT_EQ(out.str().find(skip) != std::string::npos, row.skipped) << out.str();
    EXPECT_EQ(out.str().find("\t\tlut_mask                       = ") != std::string::npos, !row.skipped);
  }
}

// With a chip entry of a family with Zelo registers (Pelgar and the Halvrin line), a register's
// power-up lines end in "bypassed" unless its attribute 5 says it is not; other families and a dump
// without chip entry write no such line.
TEST_F(AtomBlockTest, BypassedLineOfZeloFamilies) {
  const struct {
    int family;  // -1: no chip entry
    int bypassed;  // -1: not set
    bool line;
  } table[] = {
      {DEV_FAMILY_PELGAR, -1, true},     {DEV_FAMILY_PELGAR, 1, true},       {DEV_FAMILY_PELGAR, 0, false},
      {DEV_FAMILY_HALVRIN, -1, true},    {DEV_FAMILY_HALVRIN_SX, -1, true},  {DEV_FAMILY_HALVRIN_DX, -1, true},
      {DEV_FAMILY_HALVRIN_RK, -1, true}, {DEV_FAMILY_DRAVON, -1, false},     {DEV_FAMILY_DRAVON, 1, false},
      {-1, 1, false},
  };
  platform::cfg_set_override("cut_atom_dumper_force_text_dump", "on");
  platform::cfg_set_override("cut_dump_atom_parameters", "off");
  for (const auto& row : table) {
    SCOPED_TRACE(testing::Message() << row.family << " " << row.bypassed);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* reg = b.ff("reg");
    if (row.bypassed >= 0) {
      ASSERT_TRUE(cga_current_interface()->set_bool_data(reg, CGA_BOOL_BYPASSED, row.bypassed == 1));
    }
    CDB_CHIP_DB_ENTRY chip;
    chip.set_base_family_enum(row.family);
    chip.set_user_family_enum(row.family);
    CUT_ATOM_DUMPER dumper(row.family < 0 ? nullptr : &chip);
    std::ostringstream out;
    dumper.dump_atom(out, reg);
    const std::string lines = row.line ? "\tpower up dont_care = true\n\tbypassed\n\n\tINPUTS"
                                       : "\tpower up dont_care = true\n\n\tINPUTS";
    EXPECT_NE(out.str().find(lines), std::string::npos) << out.str();
  }
}

// A registered output ends in " REGED POS", or " REGED INV" when inverted; an output that is not
// registered has no such mark.
TEST_F(AtomBlockTest, RegisteredOutputMarks) {
  const struct {
    bool registered, inverted;
    const char* end;
  } table[] = {{true, false, " (LOCAL FANOUTS 0) REGED POS"},
               {true, true, " (LOCAL FANOUTS 0) REGED INV"},
               {false, true, " (LOCAL FANOUTS 0)"}};
  for (const auto& row : table) {
    SCOPED_TRACE(testing::Message() << row.registered << " " << row.inverted);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* reg = b.ff("reg");
    NETLIST_BUILDER::out(reg, DB_REG_OUT)->set_registered(row.registered);
    NETLIST_BUILDER::out(reg, DB_REG_OUT)->set_inverted(row.inverted);
    const std::string text = block(reg);
    const std::string line = line_of(text.substr(text.find("\tOUTPUTS")), "\t\t0: [");
    ASSERT_GE(line.size(), std::string(row.end).size()) << line;
    EXPECT_EQ(line.substr(line.size() - std::string(row.end).size()), row.end) << line;
  }
}

// The PCI diode of a pin with a current strength is bit 5 of its flag byte: ON with it, OFF without
// it whatever the other bits.
TEST_F(AtomBlockTest, PciDiodeIsBitFiveOfTheFlagByte) {
  const struct {
    uint8_t flags;
    const char* shown;
  } table[] = {{1u << 5, "ON"}, {0xFFu, "ON"}, {0, "OFF"}, {1u << 4, "OFF"}, {1u << 6, "OFF"}, {0xDFu, "OFF"}};
  for (const auto& row : table) {
    SCOPED_TRACE(int{row.flags});
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* pin = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "pin", {}, {{DB_PADIO, 0}});
    ASSERT_TRUE(cga_current_interface()->set_enum_data(pin, CGA_ENUM_CURRENT_STRENGTH,
                                                       static_cast<int>(DEV_CURRENT_STRENGTH_MAXIMUM)));
    pin->set_flag_byte(row.flags);
    EXPECT_EQ(line_of(block(pin), "\tPCI DIODE:"), std::string("\tPCI DIODE:       \t\t") + row.shown);
  }
}

// Parameter names are padded to 30 characters before " = "; a longer name is written as it is.
TEST_F(AtomBlockTest, ParameterNamesArePaddedToThirty) {
  const CDB_ATOM_TYPE type = platform::wys_dynamic_atom_type(platform::wys_register_dynamic("dump_test_padding", "iopll"));
  NETLIST_BUILDER b("top");
  CDB_ATOM_DYNAMIC* dyn = b.netlist().create_dynamic(type, "dyn", {{DB_DATA_IN, 0}}, {{DB_COMB_OUT, 0}});
  const std::string names[] = {std::string(29, 'A'), std::string(30, 'B'), std::string(31, 'C')};
  for (const std::string& name : names) {
    dyn->set_enum_parameter_value(CGA_PARAM_SYMBOL::use(name.c_str()), CGA_ENUM_VALUE_SYMBOL::use("V"));
  }
  CDB_CHIP_DB_ENTRY chip;
  chip.set_base_family_enum(DEV_FAMILY_DRAVON);
  chip.set_user_family_enum(DEV_FAMILY_DRAVON);
  platform::cfg_set_override("cut_atom_dumper_force_text_dump", "on");
  CUT_ATOM_DUMPER dumper(&chip);
  std::ostringstream out;
  dumper.dump_atom(out, dyn);
  for (const std::string& line :
       {"\t\t" + names[0] + "  = V\n", "\t\t" + names[1] + " = V\n", "\t\t" + names[2] + " = V\n"}) {
    EXPECT_NE(out.str().find(line), std::string::npos) << line << out.str();
  }
}

// A pin of its own direction: a pin primitive with one of the kinds INPUT, OUTPUT and BIDIR.
CDB_ATOM_TYPE pin_type(const char* name, CDB_ATOM_KIND direction) {
  platform::WYS_DYNAMIC_PRIMITIVE p;
  p.name = name;
  p.element = "IO_PAD";
  p.basic_type = CDB_ATOM_IO_PAD_ENUM;
  p.kinds = platform::detail::cdb_kind_set({CDB_KIND_PIN, direction});
  p.ports = {{"i", DB_PAD_OBUF_IN, 1, CVE_DODIWYG_PORT_INPUT}, {"o", DB_PADIO, 1, CVE_DODIWYG_PORT_OUTPUT}};
  return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
}

// In test mode the dump lists each pin in "test_file_pins.txt" with its direction.
TEST_F(AtomBlockTest, TestModeListsPinsWithTheirDirection) {
  static const CDB_ATOM_TYPE in_type = pin_type("dump_in_pin", CDB_KIND_INPUT);
  static const CDB_ATOM_TYPE out_type = pin_type("dump_out_pin", CDB_KIND_OUTPUT);
  static const CDB_ATOM_TYPE bidir_type = pin_type("dump_bidir_pin", CDB_KIND_BIDIR);
  platform::test::SCOPED_TEMP_DIR dir{"korvan_dump_pins"};
  NETLIST_BUILDER b("top");
  b.atom(in_type, "a", {}, {{DB_PADIO, 0}});
  b.atom(bidir_type, "b", {{DB_PAD_OBUF_IN, 0}}, {{DB_PADIO, 0}});
  b.atom(out_type, "c", {{DB_PAD_OBUF_IN, 0}}, {});
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = b.release();
  netlist->set_namespace(m_names.create_namespace("top"));
  platform::cfg_set_override("cut_atom_dumper_test_mode_dump", "on");
  const std::filesystem::path old_dir = std::filesystem::current_path();
  std::filesystem::current_path(dir.dir());
  CUT_ATOM_DUMPER dumper(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
  dumper.dump_atom_netlist(dir.path("top.dump"), netlist.get(), false, false);
  std::filesystem::current_path(old_dir);
  EXPECT_EQ(platform::test::read_all(dir.path("test_file_pins.txt")), "a  input\nb  bidir\nc  output\n");
  netlist->set_namespace(nullptr);
}

}  // namespace
