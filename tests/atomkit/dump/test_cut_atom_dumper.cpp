// The atom dumper: whole dump texts of a small netlist per switch set (compared with the files in
// tests/data/dumps), a netlist read back from its snapshot, the choice of writer, the side files,
// the constraints companion and the routing-element network dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "atomkit/dump/cut_atom_dumper_internal.h"
#include "cut_atom_dumper.h"
#include "cut_compare_atoms.h"
#include "cut_ram_util.h"
#include "cut_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/ver_strings.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/catalog/cdb_ram_enums.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_sgate_node.h"
#include "platform/netlist/cga_atm_file.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/core/test_cut_atom_util_fixture.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using platform::test::NETLIST_BUILDER;
using platform::test::read_all;

// A place on the typical Dravon part.
constexpr const char* k_place = "LAB_X1_Y1_N0";

// The version line changes with every build; the expected texts hold this word in its place.
constexpr const char* k_version_word = "@VERSION@";

std::string expected_dump(const std::string& name) {
  return read_all(platform::test::source_root() + "/tests/data/dumps/" + name);
}

// The text with the build's version replaced by the placeholder word.
std::string normalised(std::string text) {
  const std::string version = ver_get_full_version_for_reports(true);
  const size_t at = text.find(version);
  if (at != std::string::npos) text.replace(at, version.size(), k_version_word);
  return text;
}

class AtomDumperTest : public testing::Test {
 protected:
  AtomDumperTest() {
    platform::cfg_clear_overrides();
    platform::msg_debug_enable("CUT", 2);
    m_names = std::make_unique<HDB_NAME_MGR>();
  }
  ~AtomDumperTest() override {
    platform::cfg_clear_overrides();
    platform::msg_debug_reset();
  }

  // top: a 2-input LUT fed by VCC and (inverted, through delay chain 4) by the register, the register
  // fed by the LUT through the user's delay chain 1 and clocked by the output of a blackbox "sub",
  // whose child netlist holds a LUT and a blackbox "deep" with a register inside, and a LUT "spare"
  // without fan-out.
  std::unique_ptr<CDB_ATOM_NETLIST> small_netlist() {
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* lut = b.lut("lut", 2);
    CDB_ATOM_NODE* reg = b.ff("reg");
    b.vcc(lut, DB_DATA_A);
    b.wire(reg, DB_REG_OUT, lut, DB_DATA_B);
    NETLIST_BUILDER::in(lut, DB_DATA_B)->set_inverted(true);
    NETLIST_BUILDER::in(lut, DB_DATA_B)->set_delay_chain(8, 4);
    NETLIST_BUILDER::in(lut, DB_DATA_B)->set_delay_chain(5, 2, true);  // another kind: not shown
    b.wire(lut, DB_COMB_OUT, reg, DB_DATA_IN);
    NETLIST_BUILDER::in(reg, DB_DATA_IN)->set_delay_chain(8, 1, true);
    NETLIST_BUILDER::out(reg, DB_REG_OUT)->set_registered(true);
    CDB_ATOM_BLACKBOX* sub = b.box("sub", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
    b.wire(lut, DB_COMB_OUT, sub, DB_DATA_A);
    NETLIST_BUILDER inner = b.child(sub, "sub_netlist");
    CDB_ATOM_NODE* inner_lut = inner.lut("inner_lut", 1);
    inner.wire(NETLIST_BUILDER::inside(sub, DB_DATA_A), inner_lut, DB_DATA_A);
    inner.wire(inner_lut, DB_COMB_OUT, NETLIST_BUILDER::inside(sub, DB_COMB_OUT));
    CDB_ATOM_BLACKBOX* deep = inner.box("deep", {}, {});
    NETLIST_BUILDER deepest = inner.child(deep, "deep_netlist");
    CDB_ATOM_NODE* deep_reg = deepest.ff("deep_reg");
    // The register's clock comes out of "sub": its name is the name of the LUT inside.
    b.wire(sub, DB_COMB_OUT, reg, DB_CLOCK);
    b.lut("spare", 1);
    NETLIST_BUILDER::out(lut, DB_COMB_OUT)->set_name("lut~comb");
    NETLIST_BUILDER::out(reg, DB_REG_OUT)->set_name("reg~q");
    NETLIST_BUILDER::out(inner_lut, DB_COMB_OUT)->set_name("sub|inner_lut~comb");
    NETLIST_BUILDER::out(deep_reg, DB_REG_OUT)->set_name("sub|deep|deep_reg~q");
    std::unique_ptr<CDB_ATOM_NETLIST> top = b.release();
    HDB_NAMESPACE* ns = m_names->create_namespace("top");
    top->set_namespace(ns);
    // Assignments on the LUT (one from the register) and on a name no atom has.
    std::string error;
    for (const auto& [target, source, value] :
         {std::tuple{"lut", "", "on"}, std::tuple{"lut", "reg", "3"}, std::tuple{"lu", "", "off"}}) {
      HDB_ASSIGNMENT_FIELDS fields;
      fields.variable_name = "KEEP_THIS";
      fields.target = target;
      fields.source = source;
      fields.value = value;
      EXPECT_NE(ns->add_assignment(fields, &error), nullptr) << error;
    }
    return top;
  }

  std::string dump_text(CDB_ATOM_NETLIST* netlist, bool with_constraints = false) {
    const std::string path = m_dir.path("top.dump");
    CUT_ATOM_DUMPER dumper(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
    dumper.dump_atom_netlist(path, netlist, false, with_constraints);
    return read_all(path);
  }

  bool debug_has(const std::string& text) const {
    for (const auto& d : m_capture.debug_lines()) {
      if (d.text.find(text) != std::string::npos) return true;
    }
    return false;
  }

  platform::test::SCOPED_TEMP_DIR m_dir{"korvan_dump"};
  std::unique_ptr<HDB_NAME_MGR> m_names;
  platform::MSG_CAPTURE m_capture;
  platform::SCOPED_INTERNAL_ERROR_THROW m_throw;
};

// One expected file per switch set that changes the text.
TEST_F(AtomDumperTest, DumpTextsPerSwitchSet) {
  const struct {
    const char* file;
    std::vector<std::pair<const char*, const char*>> switches;
    bool with_chip = false;  // a Dravon chip entry: parameter lists and device options
  } table[] = {
      {"small_default.txt", {}},
      {"small_sorted.txt", {{"cut_atom_dumper_sort_netlist_by_atom_hpath", "on"}}},
      {"small_top_only.txt", {{"cut_atom_dumper_traverse_through_blackboxes", "off"}}},
      {"small_debug_names.txt", {{"cut_atom_dumper_use_debug_name", "on"}}},
      {"small_eco_names.txt",
       {{"cut_atom_dumper_use_eco_debug_name", "on"}, {"asm_dump_netlist_with_gid", "off"}}},
      {"small_lean.txt",
       {{"cut_atom_dumper_hide_atom_id", "on"},
        {"asm_dump_netlist_with_gid", "off"},
        {"cut_dump_atom_parameters", "off"},
        {"cut_dump_atom_assignments", "on"},
        {"asm_dump_netlist_with_element", "on"}}},
      {"small_chip.txt",
       {{"cut_atom_dumper_force_text_dump", "on"}, {"asm_dump_netlist_with_gid", "off"}},
       true},
  };
  const bool update = std::getenv("KORVAN_UPDATE_DUMPS") != nullptr;
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = small_netlist();
  for (const auto& row : table) {
    SCOPED_TRACE(row.file);
    platform::cfg_clear_overrides();
    for (const auto& [name, value] : row.switches) platform::cfg_set_override(name, value);
    CDB_CHIP_DB_ENTRY chip;
    chip.set_base_family_enum(DEV_FAMILY_DRAVON);
    chip.set_user_family_enum(DEV_FAMILY_DRAVON);
    const std::string path = m_dir.path("top.dump");
    CUT_ATOM_DUMPER dumper(row.with_chip ? &chip : nullptr);
    dumper.dump_atom_netlist(path, netlist.get(), row.with_chip, false);
    const std::string got = normalised(read_all(path));
    if (update) {
      platform::test::write_all(platform::test::source_root() + "/tests/data/dumps/" + row.file, got);
    }
    EXPECT_EQ(got, expected_dump(row.file));
  }
}

// Atoms with equal paths keep the list order when sorted, so two dumps give the same bytes.
// An input fed from inside a blackbox names the output inside it, or with the switch off the
// blackbox's own output.
TEST_F(AtomDumperTest, InputsAcrossABlackboxFollowTheSwitch) {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = small_netlist();
  std::map<std::string, size_t> inside;
  for (const char* on : {"on", "off"}) {
    platform::cfg_set_override("cut_atom_dumper_traverse_through_blackboxes_for_iterms", on);
    const std::string text = dump_text(netlist.get());
    size_t n = 0;
    for (size_t at = text.find("\t  sub|inner_lut~comb\t"); at != std::string::npos;
         at = text.find("\t  sub|inner_lut~comb\t", at + 1)) {
      ++n;
    }
    inside[on] = n;
  }
  EXPECT_GT(inside["on"], inside["off"]);
}

TEST_F(AtomDumperTest, SortedDumpOfEqualPathsIsStable) {
  NETLIST_BUILDER b("top");
  for (const char* name : {"b", "same", "a", "same", "same"}) b.lut(name, 1);
  b.netlist().set_namespace(m_names->create_namespace("top"));
  platform::cfg_set_override("cut_atom_dumper_sort_netlist_by_atom_hpath", "on");
  const std::string first = dump_text(&b.netlist());
  EXPECT_EQ(first, dump_text(&b.netlist()));
  // Atoms 1, 3 and 4 share "top|same": they follow "top|a" and "top|b" in list order.
  std::vector<std::string> ids;
  std::istringstream lines(first);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("\tAtom Id: ", 0) == 0) ids.push_back(line.substr(10));
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"2", "0", "1", "3", "4"}));
}

// The sorted dump lists atoms by the bytes of their full paths, equal paths in list order, however
// the paths share prefixes: a leaf that is a prefix of a sibling's, followed by a byte just below or
// above the "|" that joins a path's levels, names with "$", "\\" and "[n]", atoms without a name or
// named by the root, and a wildcard name (whose path is its pattern).
TEST_F(AtomDumperTest, SortedDumpFollowsThePathTexts) {
  constexpr const char* k_unnamed = "<no name>";
  constexpr const char* k_root = "<root>";
  const struct {
    const char* what;
    const char* root;
    std::vector<std::string> names;
  } table[] = {
      {"leaves that prefix their siblings",
       "top",
       {"a|z", "a{", "a", "a}", "a!", "a|b|c", "a|b", "ab", "a~|x", "a", "a{|y", "a}|y", "a|b{", "b"}},
      {"synthesis names",
       "top",
       {"u_cpu|$auto$12~1", "u_cpu|\\esc[3] |q", "u_cpu[1]|x", "u_cpu|x", "u_cpu", "u_cpu$1|q",
        "u_cpu|$auto$12~1", "u_cpu|\\esc[3] ", "u_cpu[10]|x", "u_cpu[1]"}},
      {"no name and the root, sorting before the root's paths",
       "top",
       {"z", k_unnamed, "top", k_root, k_unnamed, "<unnamed>", k_root, "a"}},
      {"no name sorting after the root's paths", "0", {"z", k_unnamed, k_root, "a|b", k_unnamed}},
      {"a wildcard name", "top", {"b", "*a", "a|b", "a"}},
  };
  platform::cfg_set_override("cut_atom_dumper_sort_netlist_by_atom_hpath", "on");
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    NETLIST_BUILDER b("top");
    std::vector<CDB_ATOM_NODE*> atoms;
    for (size_t i = 0; i < row.names.size(); ++i) atoms.push_back(b.lut("atom" + std::to_string(i), 1));
    HDB_NAMESPACE* ns = m_names->create_namespace(row.root);
    ASSERT_NE(ns, nullptr);
    b.netlist().set_namespace(ns);
    // Each atom's key as the name tree writes it; the expected order is the keys' sorted order.
    std::vector<std::pair<std::string, std::string>> keyed;
    for (size_t i = 0; i < atoms.size(); ++i) {
      const std::string& name = row.names[i];
      HDB_INSTANCE_NAME* named = nullptr;
      if (name == k_root) {
        named = ns->get_rooted_at();
      } else if (name.front() == '*') {
        named = ns->get_wildcard_name(name);
      } else if (name != k_unnamed) {
        named = ns->make_path(ns->get_rooted_at(), name);
        ASSERT_NE(named, nullptr) << name;
      }
      atoms[i]->set_instance_name(named);
      keyed.emplace_back(named != nullptr ? named->get_short_hpath(HDB_HPATH_FULL) : "<unnamed>",
                         std::to_string(atoms[i]->get_id()));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> expected;
    for (const auto& [key, id] : keyed) expected.push_back(id);
    std::vector<std::string> ids;
    std::istringstream lines(dump_text(&b.netlist()));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("\tAtom Id: ", 0) == 0) ids.push_back(line.substr(10));
    }
    EXPECT_EQ(ids, expected);
    b.netlist().set_namespace(nullptr);
  }
}

TEST_F(AtomDumperTest, SnapshotRoundTripGivesTheSameDump) {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = small_netlist();
  const std::string before = dump_text(netlist.get());
  const std::string snapshot = m_dir.path("top.atm");
  std::string error;
  ASSERT_TRUE(platform::cga_write_atm_file(snapshot.c_str(), nullptr, nullptr, 0, nullptr, netlist.get(),
                                           platform::CGA_ATM_FILE_INTENDED_USE_DEBUG,
                                           platform::CGA_ATM_FILE_CONTENT_ALL, false, false, &error))
      << error;
  std::unique_ptr<CDB_ATOM_NETLIST> back;
  ASSERT_TRUE(platform::cdb_read_netlist_file(snapshot, &back, &error)) << error;
  // Named afresh, as a new run would name it.
  HDB_NAME_MGR fresh;
  back->set_namespace(fresh.create_namespace("top"));
  EXPECT_EQ(dump_text(back.get()), before);
  back->set_namespace(nullptr);
}

// A netlist file may name an atom with a text the name tree refuses (or any text below a blackbox
// whose name it refused): the atom has no instance name. Its block says so in place of the name and
// its path to the root, and lists no assignment (none can target it); its output, which has no name
// of its own, shows none.
TEST_F(AtomDumperTest, AnAtomWithoutAnInstanceNameIsDumpedWithoutOne) {
  platform::cfg_set_override("cut_dump_atom_assignments", "on");
  platform::cfg_set_override("cut_dump_atom_parameters", "off");
  NETLIST_BUILDER b("top");
  struct CASE {
    CDB_ATOM_NODE* atom;
    const char* header;  // the lines after the block's first
    const char* assignments;
  };
  CDB_ATOM_BLACKBOX* box = b.box("b\x7f", {}, {});
  NETLIST_BUILDER inside = b.child(box, "inside");
  const std::vector<CASE> cases = {
      {b.lut("named", 1), "\tATOM_NAME: named -- UNIQUE\n\tPath to Root: top|named\n",
       "\t\tKEEP_THIS: on (from  , to named)\n"},
      {b.lut("", 1), "***** NO NAME *****\n", "\t\tEMPTY!!\n"},
      {b.lut("r\x7f", 1), "***** NO NAME *****\n", "\t\tEMPTY!!\n"},
      {b.lut("r\t", 1), "***** NO NAME *****\n", "\t\tEMPTY!!\n"},
      {b.lut("a||r", 1), "***** NO NAME *****\n", "\t\tEMPTY!!\n"},
      {inside.lut("r", 1), "***** NO NAME *****\n", "\t\tEMPTY!!\n"},
  };
  std::unique_ptr<CDB_ATOM_NETLIST> top = b.release();
  HDB_NAMESPACE* ns = m_names->create_namespace("top");
  top->set_namespace(ns);
  for (const char* target : {"named", "*"}) {
    HDB_ASSIGNMENT_FIELDS fields;
    fields.variable_name = "KEEP_THIS";
    fields.target = target;
    fields.value = "on";
    std::string error;
    EXPECT_NE(ns->add_assignment(fields, &error), nullptr) << error;
  }
  CUT_ATOM_DUMPER dumper(static_cast<const CDB_ATOM_NETLIST*>(top.get()));
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.atom->get_string_hpath()));
    std::ostringstream out;
    dumper.dump_atom(out, c.atom);
    const std::string text = out.str();
    EXPECT_EQ(text.substr(0, text.find("\tAtom Id:")),
              std::string("- ATOM ------------------------\n") + c.header);
    EXPECT_NE(text.find("\tAtom Id: " + std::to_string(c.atom->get_id()) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tASSIGNMENTS:\n" + std::string(c.assignments) + "\n"), std::string::npos) << text;
    if (c.atom->get_instance_name() == nullptr)
      EXPECT_NE(text.find("\tNO NAME\t"), std::string::npos) << text;
  }
  top->set_namespace(nullptr);
}

TEST_F(AtomDumperTest, AtomFileWriterRefusals) {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = small_netlist();
  const CDB_ATOM_NETLIST* child = netlist->child_netlists().front().get();
  const struct {
    const char* name;
    const char* path;
    const CDB_ATOM_NETLIST* netlist;
    const char* reason;
  } table[] = {
      {"no path", "", netlist.get(), "no file name"},
      {"no netlist", "x.atm", nullptr, "no netlist"},
      {"child netlist", "x.atm", child, "the netlist is not a root netlist"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    std::string error;
    const std::string path = row.path[0] == '\0' ? std::string() : m_dir.path(row.path);
    EXPECT_FALSE(platform::cga_write_atm_file(path.c_str(), nullptr, nullptr, 0, nullptr, row.netlist,
                                              platform::CGA_ATM_FILE_INTENDED_USE_DEBUG,
                                              platform::CGA_ATM_FILE_CONTENT_ALL, false, false, &error));
    EXPECT_EQ(error, row.reason);
  }
}

TEST_F(AtomDumperTest, WriterChoiceFollowsFamilyAndSwitch) {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = small_netlist();
  HDB_NAMESPACE* cap = m_names->create_namespace("cap");
  ASSERT_TRUE(m_names->set_cap_inst(cap));
  platform::HDB_SCOPED_CURRENT_NAME_MGR current(m_names.get());
  CDB_CHIP_DB_ENTRY chip;
  chip.set_base_family_enum(DEV_FAMILY_DRAVON);  // a family with typed-attribute support
  chip.set_atom_netlist(std::move(netlist));
  {
    CUT_ATOM_DUMPER dumper(&chip);
    dumper.dump_current_atom_netlist(m_dir.path("chip.atm"), true, false);
    std::unique_ptr<CDB_ATOM_NETLIST> back;
    std::string error;
    EXPECT_TRUE(platform::cdb_read_netlist_file(m_dir.path("chip.atm"), &back, &error)) << error;
    std::ostringstream out;
    EXPECT_NE(platform::test::internal_error_text([&] { dumper.dump_atom(out, nullptr); }), "");
    EXPECT_FALSE(debug_has("could not write the atom file"));
    // A failed write says so, naming the path.
    const std::string missing = m_dir.path("missing_dir/chip.atm");
    dumper.dump_current_atom_netlist(missing, false, false);
    EXPECT_TRUE(debug_has("Atom dumper could not write the atom file \"" + missing + "\""));
  }
  platform::cfg_set_override("cut_atom_dumper_force_text_dump", "on");
  {
    CUT_ATOM_DUMPER dumper(&chip);
    dumper.dump_current_atom_netlist(m_dir.path("chip.txt"), true, false);
    const std::string text = read_all(m_dir.path("chip.txt"));
    EXPECT_NE(text.find("Device Options:\n\tDevice: \n\tPart: \n\tBase Family: " +
                        std::to_string(DEV_FAMILY_DRAVON)),
              std::string::npos);
    EXPECT_NE(text.find("******Individual Atoms******"), std::string::npos);
  }
  // Without a chip entry or netlist there is nothing current to dump.
  CUT_ATOM_DUMPER none(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { none.dump_current_atom_netlist(m_dir.path("n"), false, false); }),
            "m_chip");
}

TEST_F(AtomDumperTest, NullNetlistAndUnwritablePath) {
  const std::string header = normalised(dump_text(nullptr));
  EXPECT_EQ(header, std::string("Version:\n\t") + k_version_word + "\n\n");
  EXPECT_TRUE(debug_has("Atom Netlist does not exist...skipping dump."));

  CUT_ATOM_DUMPER dumper(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
  const std::string bad = m_dir.path("missing_dir/top.dump");
  dumper.dump_atom_netlist(bad, nullptr, false, false);
  EXPECT_TRUE(debug_has("could not write to"));
  EXPECT_FALSE(std::filesystem::exists(bad));
}

TEST_F(AtomDumperTest, TestModeSideFiles) {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = small_netlist();
  platform::cfg_set_override("cut_atom_dumper_test_mode_dump", "on");
  const std::filesystem::path old_dir = std::filesystem::current_path();
  std::filesystem::current_path(m_dir.dir());
  dump_text(netlist.get());
  const std::string inputs = read_all("test_file_i.txt");
  const std::string outputs = read_all("test_file_o.txt");
  // A directory in the way of a side file: the dump goes on without the side files.
  std::filesystem::remove("test_file_o.txt");
  std::filesystem::create_directory("test_file_o.txt");
  const std::string text = dump_text(netlist.get());
  std::filesystem::current_path(old_dir);
  EXPECT_EQ(
      inputs,
      "lut  0  dataa  --const--\nlut  1  datab  reg~q\nreg  0  d  lut~comb\nreg  1  clk  sub|inner_lut~comb\n"
      "reg  2  aclr  --discon--\nspare  0  dataa  --discon--\nsub|inner_lut  0  dataa  lut~comb\n"
      "sub|deep|deep_reg  0  d  --discon--\nsub|deep|deep_reg  1  clk  --discon--\n"
      "sub|deep|deep_reg  2  aclr  --discon--\n");
  EXPECT_EQ(outputs,
            "lut  0  lut~comb\nreg  0  reg~q\nspare  0  NO NAME\nsub|inner_lut  0  sub|inner_lut~comb\n"
            "sub|deep|deep_reg  0  sub|deep|deep_reg~q\n");
  EXPECT_TRUE(debug_has("could not open its test side files"));
  EXPECT_NE(text.find("******Individual Atoms******"), std::string::npos);
}

TEST_F(AtomDumperTest, DebugNameFunctionNamesAtomsAndOutputs) {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = small_netlist();
  platform::cfg_set_override("cut_atom_dumper_use_debug_name", "on");
  const std::function<std::string(unsigned)> fn = [](unsigned id) { return "hdb" + std::to_string(id); };
  cut_dump_atom_set_debug_name_fn(&fn);
  std::ostringstream out;
  CUT_ATOM_DUMPER dumper(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
  CDB_ATOM_NODE* lut = netlist->find_atom_by_path("lut");
  dumper.dump_atom(out, lut);
  cut_dump_atom_set_debug_name_fn(nullptr);
  EXPECT_NE(out.str().find("\tATOM_NAME: hdb" + std::to_string(lut->get_instance_name_id()) + "\n"),
            std::string::npos);
  EXPECT_NE(out.str().find("!(hdb0)"), std::string::npos);  // the register's output has no HDB name
  std::ostringstream none;
  dumper.dump_atom(none, nullptr);
  EXPECT_EQ(none.str(), "");
}

// What a dump cannot describe is written as such, with a debug line; the dump goes on.
TEST_F(AtomDumperTest, GenericAtomIsWrittenAsUnknown) {
  platform::WYS_DYNAMIC_PRIMITIVE p;
  p.name = "dump_test_generic";
  p.kinds = platform::detail::cdb_kind_set({CDB_KIND_GENERIC});
  p.ports = {{"i", DB_DATA_A, 1, CVE_DODIWYG_PORT_INPUT}, {"o", DB_COMB_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
  const CDB_ATOM_TYPE type = platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* generic = b.atom(type, "g", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  CUT_ATOM_DUMPER dumper(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
  std::ostringstream out;
  dumper.dump_atom(out, generic);
  EXPECT_NE(out.str().find("\tAtom Type: UNKNOWN\n"), std::string::npos);
  EXPECT_NE(out.str().find("\t\t0: [UNKNOWN]\tDISCONNECTED\n"), std::string::npos);
  EXPECT_NE(out.str().find("\t\t0: [UNKNOWN]\tNO NAME\t"), std::string::npos);
  EXPECT_TRUE(debug_has("is a generic atom"));
}

// A primitive registered at run time is written with its own type name and ports; its outputs are
// numbered in slot order.
TEST_F(AtomDumperTest, DynamicAtomNamesItsTypeAndNumbersItsOutputs) {
  platform::WYS_DYNAMIC_PRIMITIVE p;
  p.name = "dump_test_dynamic";
  p.ports = {{"i", DB_DATA_A, 1, CVE_DODIWYG_PORT_INPUT},
             {"o", DB_COMB_OUT, 1, CVE_DODIWYG_PORT_OUTPUT},
             {"co", DB_CARRY_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
  const CDB_ATOM_TYPE type = platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* atom = b.atom(type, "d", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}, {DB_CARRY_OUT, 0}});
  CUT_ATOM_DUMPER dumper(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
  std::ostringstream out;
  dumper.dump_atom(out, atom);
  EXPECT_NE(out.str().find("\tAtom Type: dump_test_dynamic\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\t\t0: [i]\tDISCONNECTED\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\t\t0: [o]\tNO NAME\t"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\t\t1: [co]\tNO NAME\t"), std::string::npos) << out.str();
}

// The placer's location is written once the placer has set both coordinates; 0 is a place.
TEST_F(AtomDumperTest, PlacerLocationNeedsBothCoordinates) {
  const struct {
    int x, y;
    const char* line;  // null: no location line
  } table[] = {
      {0, 0, "\n\tAPL LOCATION: x: 0 y: 0\n"},
      {3, 5, "\n\tAPL LOCATION: x: 3 y: 5\n"},
      {-1, 0, nullptr},
      {0, -1, nullptr},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* lut = b.lut("lut", 1);
    lut->set_placer_xy(row.x, row.y);
    CUT_ATOM_DUMPER dumper(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
    std::ostringstream out;
    dumper.dump_atom(out, lut);
    if (row.line != nullptr) {
      EXPECT_NE(out.str().find(row.line), std::string::npos) << out.str();
    } else {
      EXPECT_EQ(out.str().find("APL LOCATION"), std::string::npos) << out.str();
    }
  }
}

// Fan-out counts across blackbox boundaries, virtual inputs included, are the same whether one atom
// or the whole netlist is dumped.
TEST_F(AtomDumperTest, FanOutCountsCrossBoundaries) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  CDB_ATOM_BLACKBOX* sub = b.box("sub", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  b.wire(lut, DB_COMB_OUT, sub, DB_DATA_A);
  NETLIST_BUILDER inner = b.child(sub, "sub_netlist");
  CDB_ATOM_NODE* used = inner.lut("used", 1);
  CDB_ATOM_NODE* virt = inner.lut("virt", 1);
  inner.wire(NETLIST_BUILDER::inside(sub, DB_DATA_A), used, DB_DATA_A);
  inner.wire(NETLIST_BUILDER::inside(sub, DB_DATA_A), virt, DB_DATA_A);
  NETLIST_BUILDER::in(virt, DB_DATA_A)->set_virtual(true);
  inner.wire(used, DB_COMB_OUT, NETLIST_BUILDER::inside(sub, DB_COMB_OUT));  // nothing outside takes it
  b.netlist().set_namespace(m_names->create_namespace("top"));
  const std::string whole = dump_text(&b.netlist());
  const struct {
    CDB_ATOM_NODE* atom;
    const char* counts;
  } table[] = {
      {lut, "FANOUTS 2 (LOCAL FANOUTS 1)"},
      {used, "FANOUTS 0 (LOCAL FANOUTS 1)"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.counts);
    CUT_ATOM_DUMPER dumper(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
    std::ostringstream out;
    dumper.dump_atom(out, row.atom);
    EXPECT_NE(out.str().find(std::string(" ") + row.counts + "\n"), std::string::npos) << out.str();
    EXPECT_NE(whole.find(out.str()), std::string::npos);
  }
}

// The type line of a synthesis cell names its kind: a combinational cell's gate from the attribute
// interface (UNKNOWN without an interface, without the attribute or for a value past the gates), a
// LUT its mask.
TEST_F(AtomDumperTest, SynthesisCellTypesNameTheirKind) {
  const struct {
    CVE_DODIWYG_TYPE wys;
    bool with_interface;
    int gate;  // the cell's comb-type attribute; -1: not set
    const char* type;
  } table[] = {
      {platform::WYS_SYN_COMB, false, -1, "syn_comb (UNKNOWN)"},
      {platform::WYS_SYN_COMB, true, -1, "syn_comb (UNKNOWN)"},
      {platform::WYS_SYN_COMB, true, 0, "syn_comb (AND)"},
      {platform::WYS_SYN_COMB, true, 3, "syn_comb (NOT)"},
      {platform::WYS_SYN_COMB, true, 4, "syn_comb (UNKNOWN)"},
      {platform::WYS_SYN_LUT, true, -1, "syn_lut (LUTMASK_VALUE)"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.type + std::string(" gate ") + std::to_string(row.gate));
    std::optional<platform::CGA_SCOPED_FAMILY> cga;
    if (row.with_interface) cga.emplace(DEV_FAMILY_DRAVON);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* cell = b.lut("cell", 2);
    cell->set_wysiwyg_type(row.wys);
    if (row.gate >= 0) {
      ASSERT_TRUE(cga->get()->set_enum_data(cell, CGA_ENUM_COMB_TYPE, row.gate));
    }
    CUT_ATOM_DUMPER dumper(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
    std::ostringstream out;
    dumper.dump_atom(out, cell);
    const std::string prefix = "\tAtom Type: ";
    const size_t at = out.str().find(prefix);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out.str().substr(at + prefix.size(), out.str().find('\n', at) - at - prefix.size()), row.type);
  }
}

// The text after the port name of each line of an atom block's INPUTS section.
std::vector<std::string> input_line_texts(const std::string& block) {
  std::vector<std::string> texts;
  std::istringstream text(block.substr(block.find("\tINPUTS")));
  std::string line;
  std::getline(text, line);
  while (std::getline(text, line) && line.rfind("\tOUTPUTS", 0) != 0)
    texts.push_back(line.substr(line.find("]\t") + 2));
  return texts;
}

// The marks of an input line: "~ " before the source when the input is used as a port the atom's
// primitive does not have, and, with its switch, " -- ZELO driven" after a ZELO register's output.
TEST_F(AtomDumperTest, InputLinesMarkUsagesAndZeloSources) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* zelo = cut_au_test::mode_ff(b, "zelo", "ZELO");
  CDB_ATOM_NODE* lab = cut_au_test::mode_ff(b, "lab", "LAB");
  CDB_ATOM_NODE* lut = b.lut("lut", 4);
  b.wire(lab, DB_REG_OUT, lut, DB_DATA_A);
  NETLIST_BUILDER::in(lut, DB_DATA_A)->set_usage(DB_DATA_A);
  b.wire(zelo, DB_REG_OUT, lut, DB_DATA_B);
  b.wire(lab, DB_REG_OUT, lut, DB_DATA_C);
  NETLIST_BUILDER::in(lut, DB_DATA_C)->set_usage(DB_CLOCK);  // a LUT has no clock port
  const struct {
    const char* zelo_switch;
    std::vector<std::string> marks;  // per input line: the mark before the source, then the ZELO mark
  } table[] = {
      {"off", {"  ", "  ", "~ ", ""}},
      {"on", {"  ", "  ZELO", "~ ", ""}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.zelo_switch);
    platform::cfg_set_override("asm_dump_netlist_with_zelo", row.zelo_switch);
    CUT_ATOM_DUMPER dumper(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
    std::ostringstream out;
    dumper.dump_atom(out, lut);
    std::vector<std::string> marks;
    for (const std::string& input : input_line_texts(out.str())) {
      std::string mark = input.rfind("DISCONNECTED", 0) == 0 ? "" : input.substr(0, 2);
      if (input.find(" -- ZELO driven") != std::string::npos) mark += "ZELO";
      marks.push_back(mark);
    }
    EXPECT_EQ(marks, row.marks);
  }
}

// A blackbox's inputs carry no usage mark: its primitive names no ports, and every use of them is
// the box's own.
TEST_F(AtomDumperTest, BlackboxInputsAreNeverMarked) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  CDB_ATOM_BLACKBOX* box = b.box("sub", {{DB_DATA_A, 0}, {DB_CLOCK, 0}, {DB_DATA_B, 0}}, {{DB_COMB_OUT, 0}});
  b.wire(lut, DB_COMB_OUT, box, DB_DATA_A);
  NETLIST_BUILDER::in(box, DB_DATA_A)->set_usage(DB_DATA_A);
  b.wire(lut, DB_COMB_OUT, box, DB_CLOCK);
  NETLIST_BUILDER::in(box, DB_CLOCK)->set_usage(DB_CLOCK);
  b.vcc(box, DB_DATA_B);
  NETLIST_BUILDER::in(box, DB_DATA_B)->set_usage(DB_INPUT_PORT_47);
  CUT_ATOM_DUMPER dumper(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
  std::ostringstream out;
  dumper.dump_atom(out, box);
  std::vector<std::string> marks;
  for (const std::string& input : input_line_texts(out.str()))
    marks.push_back(input.substr(0, input.find("\tLIT INDEX")));
  EXPECT_EQ(marks, (std::vector<std::string>{"  NO NAME", "  NO NAME", "  VCC"})) << out.str();
}

// RAM flags (with their switch): 93 lines per port in flag order, a set flag as 1, a blank line after
// port A's; without chip entry, or for a family whose RAM modes the RAM utility keeps.
TEST_F(AtomDumperTest, RamFlagsFollowTheSwitchAndTheFamily) {
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);  // a RAM with a flag set per port
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* ram = b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "ram", {}, {{DB_PORT_A_DATA_OUT, 0}});
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  CUT_RAM_UTIL::copy_ram_mode(ram, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET({CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS}));
  CUT_RAM_UTIL::copy_ram_mode(ram, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET({CDB_RAM_INPUT_ENA0}));
  const std::vector<std::vector<std::string>> set_flags = {
      {std::string(cdb_ram_flag_name(CDB_RAM_SINGLE_PORT)), std::string(cdb_ram_flag_name(CDB_RAM_REG_ADDRESS))},
      {std::string(cdb_ram_flag_name(CDB_RAM_INPUT_ENA0))}};
  const struct {
    const char* name;
    const char* flags_switch;
    int family;  // the chip entry's base family; -1: no chip entry
    bool shown;
  } table[] = {
      {"switch off", "off", -1, false},
      {"no chip entry", "on", -1, true},
      {"family of the RAM utility", "on", DEV_FAMILY_PELGAR, true},
      {"family without it", "on", DEV_FAMILY_VELMORA_II, false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    platform::cfg_clear_overrides();
    platform::cfg_set_override("cut_dump_ram_flags", row.flags_switch);
    platform::cfg_set_override("cut_atom_dumper_force_text_dump", "on");
    CDB_CHIP_DB_ENTRY chip;
    chip.set_base_family_enum(row.family < 0 ? DEV_FAMILY_PELGAR : static_cast<DEV_FAMILY_ENUM>(row.family));
    CUT_ATOM_DUMPER dumper(row.family < 0 ? nullptr : &chip);
    std::ostringstream not_ram;
    dumper.dump_atom(not_ram, lut);
    EXPECT_EQ(not_ram.str().find("RAM flags"), std::string::npos);
    std::ostringstream out;
    dumper.dump_atom(out, ram);
    const size_t at = out.str().find("\tPORT A RAM flags:\n");
    ASSERT_EQ(at != std::string::npos, row.shown);
    if (!row.shown) {
      EXPECT_EQ(out.str().find("RAM flags"), std::string::npos);
      continue;
    }
    std::vector<std::string> lines;
    std::istringstream text(out.str().substr(at));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    // Two blocks of a title and 93 flags, a blank line after the first, the block's closing blank line.
    ASSERT_EQ(lines.size(), 2 * (1 + k_cdb_ram_flag_count) + 2);
    EXPECT_EQ(lines[0], "\tPORT A RAM flags:");
    EXPECT_EQ(lines[1 + k_cdb_ram_flag_count], "");
    EXPECT_EQ(lines[2 + k_cdb_ram_flag_count], "\tPORT B RAM flags:");
    EXPECT_EQ(lines.back(), "");
    for (size_t port = 0; port < 2; ++port) {
      std::vector<std::string> set;
      const size_t first = port == 0 ? 1 : 3 + k_cdb_ram_flag_count;
      for (unsigned i = 0; i < k_cdb_ram_flag_count; ++i) {
        const std::string& line = lines[first + i];
        const std::string name = "\t\t" + std::string(cdb_ram_flag_name(i)) + "\t";
        ASSERT_EQ(line.rfind(name, 0), 0u) << line;
        const std::string value = line.substr(name.size());
        EXPECT_TRUE(value == "0" || value == "1") << line;
        if (value == "1") set.push_back(std::string(cdb_ram_flag_name(i)));
      }
      EXPECT_EQ(set, set_flags[port]);
    }
  }
}

// The location line names the atom's place on the current device; it is empty without a device or
// for an unplaced atom.
TEST_F(AtomDumperTest, AtomLocationNamesThePlaceOnTheCurrentDevice) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_DRAVON));
  ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
  const DEV_DIE_INFO* die = device.get()->get_die_info();
  unsigned gid = 0;
  std::string why;
  ASSERT_TRUE(die->get_global_id_by_location_name(k_place, &gid, &why)) << why;
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* placed = b.lut("placed", 1);
  placed->set_location(static_cast<CDB_DEV_ELEMENT>(die->get_block(gid)->element), gid);
  CDB_ATOM_NODE* unplaced = b.lut("unplaced", 1);
  CUT_ATOM_DUMPER dumper(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
  const auto location_line = [&](CDB_ATOM_NODE* atom) {
    std::ostringstream out;
    dumper.dump_atom(out, atom);
    const size_t at = out.str().find("\tATOM LOCATION: ");
    return at == std::string::npos ? std::string("none") : out.str().substr(at, out.str().find('\n', at) - at);
  };
  EXPECT_EQ(location_line(placed), std::string("\tATOM LOCATION: ") + k_place);
  EXPECT_EQ(location_line(unplaced), "\tATOM LOCATION: ");
  platform::SCOPED_CURRENT_DEVICE none;
  EXPECT_EQ(location_line(placed), "\tATOM LOCATION: ");
}

// ---- pins, attributes, locations and dependencies

// An attribute the host keeps: one unsigned attribute of the atom, written as "<label> = <value>".
class UINT_ATTRIBUTE_HANDLER final : public AMM_ATTRIBUTE_HANDLER {
 public:
  UINT_ATTRIBUTE_HANDLER(const char* label, CGA_UINT_DATA_ENUM id) : m_label(label), m_id(id) {}
  void write(std::ostream& out, const CDB_ATOM_NODE* atom) const override {
    unsigned value = 0;
    out << m_label << " = ";
    if (cga_current_interface()->get_uint_data(atom, m_id, &value)) {
      out << value << "\n";
    } else {
      out << "(none)\n";
    }
  }

 private:
  const char* m_label;
  CGA_UINT_DATA_ENUM m_id;
};

class ATTRIBUTE_MANAGER final : public AMM_ATOM_MOD_MANAGER {
 public:
  bool are_partitions_equivalent(const std::vector<CDB_ATOM_NODE*>&, int) const override { return true; }
  std::string get_partition_name(const CDB_ATOM_NODE*) const override { return std::string(); }
  std::vector<const AMM_ATTRIBUTE_HANDLER*> get_attribute_handlers() const override { return handlers; }
  std::vector<const AMM_ATTRIBUTE_HANDLER*> handlers;
};

class PinSectionsTest : public AtomDumperTest {
 protected:
  ~PinSectionsTest() override { CUT_UTIL::set_atom_mod_manager(nullptr); }

  // Two pads: "pin" with delay-chain settings, IO standard, current strength, termination and the
  // PCI diode on, feeding the LUT "lut" (dataa AND datac; datab tied to VCC and left out of the
  // function, datac tied to GND) that drives the pad "bare", which has none of these attributes.
  std::unique_ptr<CDB_ATOM_NETLIST> pin_netlist() {
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* pin = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "pin", {}, {{DB_PADIO, 0}});
    CDB_ATOM_NODE* lut = b.lut("lut", 3);
    CDB_ATOM_NODE* bare = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "bare", {{DB_PAD_OBUF_IN, 0}}, {});
    b.wire(pin, DB_PADIO, lut, DB_DATA_A);
    b.vcc(lut, DB_DATA_B);
    b.gnd(lut, DB_DATA_C);
    b.wire(lut, DB_COMB_OUT, bare, DB_PAD_OBUF_IN);
    std::unique_ptr<CDB_ATOM_NETLIST> top = b.release();
    HDB_NAMESPACE* ns = m_names->create_namespace("top");
    top->set_namespace(ns);
    const CGA_INTERFACE* cga = cga_current_interface();
    for (const auto& [id, value] :
         {std::pair{CGA_UINT_IO_DELAY_CHAIN_143, 7u}, std::pair{CGA_UINT_IO_DELAY_CHAIN_12, 1u},
          std::pair{CGA_UINT_IO_DELAY_CHAIN_144, 3u},
          std::pair{CGA_UINT_IO_DELAY_CHAIN_17, 9u}}) {  // 17: not a pad delay chain
      EXPECT_TRUE(cga->set_uint_data(pin, id, value));
    }
    EXPECT_TRUE(cga->set_enum_data(pin, CGA_ENUM_IO_STANDARD, static_cast<int>(DEV_IO_STANDARD_LVTTL_33)));
    EXPECT_TRUE(
        cga->set_enum_data(pin, CGA_ENUM_CURRENT_STRENGTH, static_cast<int>(DEV_CURRENT_STRENGTH_MAXIMUM)));
    EXPECT_TRUE(
        cga->set_enum_data(pin, CGA_ENUM_TERMINATION, static_cast<int>(DEV_OCT_IMPEDANCE_MATCHING_SERIES)));
    pin->set_flag_byte(static_cast<uint8_t>(pin->get_flag_byte() | (1u << 5)));
    CDB_LCELL_COMB_VIEW(lut).set_lutmask(lut, CDB_LUTMASK(3, 0xA0), false);
    // The LUT's output carries the LUT's name, which has a location; the output of "pin" has a name
    // without one.
    NETLIST_BUILDER::out(lut, DB_COMB_OUT)->set_instance_name(lut->get_instance_name());
    NETLIST_BUILDER::out(pin, DB_PADIO)->set_instance_name(pin->get_instance_name());
    platform::test::add_assignment(ns, ACF_VAR_LOCATION, "LAB_X1_Y2", "lut");
    return top;
  }

  platform::CGA_SCOPED_FAMILY m_cga{DEV_FAMILY_DRAVON};
};

TEST_F(PinSectionsTest, DumpTextsPerSwitchSet) {
  const UINT_ATTRIBUTE_HANDLER first("DELAY_144", CGA_UINT_IO_DELAY_CHAIN_144);
  const UINT_ATTRIBUTE_HANDLER second("DELAY_12", CGA_UINT_IO_DELAY_CHAIN_12);
  ATTRIBUTE_MANAGER manager;
  manager.handlers = {&first, &second};
  const struct {
    const char* file;
    std::vector<std::pair<const char*, const char*>> switches;
    bool with_manager;
  } table[] = {
      {"pins_default.txt", {{"asm_dump_netlist_with_gid", "off"}}, true},
      // No manager: no attribute list; locations and dependency lines on.
      {"pins_locations.txt",
       {{"asm_dump_netlist_with_gid", "off"},
        {"abo_locations", "on"},
        {"scl_ab_debug_dump_dependency", "on"}},
       false},
  };
  const bool update = std::getenv("KORVAN_UPDATE_DUMPS") != nullptr;
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = pin_netlist();
  for (const auto& row : table) {
    SCOPED_TRACE(row.file);
    platform::cfg_clear_overrides();
    for (const auto& [name, value] : row.switches) platform::cfg_set_override(name, value);
    CUT_UTIL::set_atom_mod_manager(row.with_manager ? &manager : nullptr);
    const std::string got = normalised(dump_text(netlist.get()));
    if (update)
      platform::test::write_all(platform::test::source_root() + "/tests/data/dumps/" + row.file, got);
    EXPECT_EQ(got, expected_dump(row.file));
  }
}

// A manager without handlers, or attributes switched off, gives no attribute list.
TEST_F(PinSectionsTest, AttributeListNeedsHandlersAndTheSwitch) {
  const UINT_ATTRIBUTE_HANDLER handler("DELAY_144", CGA_UINT_IO_DELAY_CHAIN_144);
  ATTRIBUTE_MANAGER manager;
  CUT_UTIL::set_atom_mod_manager(&manager);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = pin_netlist();
  EXPECT_EQ(dump_text(netlist.get()).find("ATTRIBUTE LIST"), std::string::npos);
  manager.handlers = {&handler};
  EXPECT_NE(dump_text(netlist.get()).find("\tATTRIBUTE LIST:\n\t\tDELAY_144 = 3\n"), std::string::npos);
  platform::cfg_set_override("cut_dump_atom_attributes", "off");
  EXPECT_EQ(dump_text(netlist.get()).find("ATTRIBUTE LIST"), std::string::npos);
}

// ---- constraints companion

class ConstraintsCompanionTest : public AtomDumperTest {
 protected:
  KSYM kind(const char* name) { return KSYM::use(KSYM::use_namespace("CDB_CONSTRAINT_KIND"), name); }
};

TEST_F(ConstraintsCompanionTest, RecordLines) {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = small_netlist();
  CDB_ATOM_NODE* lut = netlist->find_atom_by_path("lut");
  CDB_ATOM_NODE* reg = netlist->find_atom_by_path("reg");
  CDB_CONSTRAINTS_T& store = CDB_CONSTRAINTS_MGR::ensure(netlist.get());
  const CDB_CONSTRAINTS_CLK* clk = store.clock("clk_main");

  CDB_CONSTRAINT_RECORD plain;
  plain.kind = kind("keep");
  store.add(plain);

  CDB_CONSTRAINT_RECORD full;
  full.kind = kind("max_delay");
  full.text = "from the data sheet";
  full.number = 7;
  full.parameters["value"] = CDB_CONSTRAINT_VALUE{0.5};
  full.parameters["exact"] = CDB_CONSTRAINT_VALUE{true};
  full.parameters["unit"] = CDB_CONSTRAINT_VALUE{std::string("n s")};
  full.parameters["none"] = std::nullopt;
  full.parameters["count"] = CDB_CONSTRAINT_VALUE{3};
  full.target_groups.push_back({"to",
                                {{NETLIST_BUILDER::in(lut, DB_DATA_B)},
                                 {clk, CDB_TARGET_ORIGINAL_CLOCK},
                                 {reg},
                                 {NETLIST_BUILDER::in(lut, DB_DATA_A)},
                                 {NETLIST_BUILDER::out(reg, DB_REG_OUT)}}});
  full.target_groups.push_back({"empty", {}});
  // One target given twice is written once.
  full.target_groups.push_back(
      {"twice", {{NETLIST_BUILDER::in(lut, DB_DATA_A)}, {NETLIST_BUILDER::in(lut, DB_DATA_A)}}});
  store.add(full);

  CDB_CONSTRAINT_RECORD number_only;
  number_only.kind = kind("group");
  number_only.number = 3;
  const CDB_CONSTRAINT_T dropped = store.add(number_only);
  store.add(number_only);
  store.erase_record(dropped);

  std::ostringstream out;
  cut_dump_constraints(store, out);
  EXPECT_EQ(out.str(),
            "### \n"
            "keep \n"
            "###  from the data sheet: 7\n"
            "max_delay  [count] {  3 }  [exact] {  1 }  [none] { -- }  [unit] {  n s }  [value] {  0.5 } "
            " [to] { (#atom)reg (#clk)clk_main (#iterm)lut|dataa (#iterm)lut|datab (#oterm)reg|regout  } "
            "[empty] {  }"
            " [twice] { (#iterm)lut|dataa  }\n"
            "# constraint 2: no record\n"
            "### : 3\n"
            "group \n");
  EXPECT_TRUE(debug_has("Constraint 2 is listed without a record"));
}

TEST_F(ConstraintsCompanionTest, GateTargetsBecomeCommentLines) {
  CDB_SGATE_NETLIST gates;
  const CDB_SGATE_NODE* gate = gates.create_gate();
  CDB_CONSTRAINTS_T store;
  CDB_CONSTRAINT_RECORD r;
  r.kind = kind("keep");
  r.target_groups.push_back({"on", {{gate}, {store.clock("c")}}});
  store.add(r);
  std::ostringstream out;
  cut_dump_constraints(store, out);
  EXPECT_EQ(out.str(),
            "### \nkeep  [on] { (#clk)c  }\n# constraint 0: group on: gate-netlist target (CDB_SGATE_NODE) "
            "left out\n");
}

// A term on the "any port" number (the port enum's size, which names no port) is named by its
// index; every named port by its name, the last named ones of each kind too. The reader refuses
// that number, so only a stage's own terms carry it.
TEST_F(ConstraintsCompanionTest, TermTargetsNameTheirPorts) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "ram", {{DB_LM_QFBK1, 2}, {DB_LM_QFBK0, 0}},
                               {{DB_OPORT_PORTB_BYTENA_REG, 1}, {DB_OPORT_PORTA_BYTENA_REG, 0}});
  b.netlist().set_namespace(m_names->create_namespace("top"));
  ASSERT_EQ(static_cast<unsigned>(DB_LM_QFBK1), 21651u);
  ASSERT_EQ(static_cast<unsigned>(DB_OPORT_PORTB_BYTENA_REG), 24807u);
  const CDB_ATOM_ITERM* any_in = atom->create_iterm(static_cast<DB_INPUT_PORT_TYPE>(21652), 2);
  const CDB_ATOM_OTERM* any_out = atom->create_oterm(static_cast<DB_OUTPUT_PORT_TYPE>(24808), 1);
  const struct {
    CDB_CONSTRAINT_TARGET target;
    const char* text;
  } table[] = {
      {any_in, "(#iterm)ram|_IPORT[2]"},
      {NETLIST_BUILDER::in(atom, DB_LM_QFBK1, 2), "(#iterm)ram|qfbk1"},
      {NETLIST_BUILDER::in(atom, DB_LM_QFBK0), "(#iterm)ram|qfbk0"},
      {any_out, "(#oterm)ram|_OPORT[1]"},
      {NETLIST_BUILDER::out(atom, DB_OPORT_PORTB_BYTENA_REG, 1), "(#oterm)ram|portb_bytena_reg"},
      {NETLIST_BUILDER::out(atom, DB_OPORT_PORTA_BYTENA_REG), "(#oterm)ram|porta_bytena_reg"},
  };
  for (const auto& row : table) EXPECT_EQ(cut_constraint_target_to_string(row.target), row.text);
}

// A group is a set of texts: two terms of one atom on two bits of a named port type read the same
// (the name carries no index) and are written once; on the "any port" number the index tells them
// apart.
TEST_F(ConstraintsCompanionTest, TargetsOfEqualTextsAreWrittenOnce) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "ram",
                               {{DB_LM_QFBK0, 0}, {DB_LM_QFBK0, 1}, {DB_LM_QFBK1, 0}, {DB_LM_QFBK1, 1}},
                               {{DB_OPORT_PORTA_BYTENA_REG, 0}, {DB_OPORT_PORTA_BYTENA_REG, 1}});
  b.netlist().set_namespace(m_names->create_namespace("top"));
  const CDB_ATOM_ITERM* any0 = atom->create_iterm(static_cast<DB_INPUT_PORT_TYPE>(21652), 0);
  const CDB_ATOM_ITERM* any1 = atom->create_iterm(static_cast<DB_INPUT_PORT_TYPE>(21652), 1);
  CDB_CONSTRAINTS_T store;
  CDB_CONSTRAINT_RECORD r;
  r.kind = kind("keep");
  r.target_groups.push_back({"bits",
                             {{any1},
                              {NETLIST_BUILDER::in(atom, DB_LM_QFBK1, 1)},
                              {NETLIST_BUILDER::in(atom, DB_LM_QFBK0, 1)},
                              {NETLIST_BUILDER::out(atom, DB_OPORT_PORTA_BYTENA_REG, 1)},
                              {NETLIST_BUILDER::in(atom, DB_LM_QFBK0, 0)},
                              {NETLIST_BUILDER::in(atom, DB_LM_QFBK1, 0)},
                              {any0},
                              {NETLIST_BUILDER::out(atom, DB_OPORT_PORTA_BYTENA_REG, 0)},
                              {store.clock("c")},
                              {store.clock("c")}}});
  r.target_groups.push_back({"one", {{atom}, {atom}}});
  store.add(r);
  std::ostringstream out;
  cut_dump_constraints(store, out);
  EXPECT_EQ(out.str(),
            "### \nkeep  [bits] { (#clk)c (#iterm)ram|_IPORT[0] (#iterm)ram|_IPORT[1] (#iterm)ram|qfbk0 "
            "(#iterm)ram|qfbk1 (#oterm)ram|porta_bytena_reg  } [one] { (#atom)ram  }\n");
}

// The order of a group: the targets' texts compared byte by byte (upper case before lower case, a
// tag before a longer tag that starts the same, a text before its own continuation); of equal texts
// neither is less (a group writes them once); a gate-netlist target has the empty text.
TEST_F(ConstraintsCompanionTest, TargetsOrderByTheirTexts) {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = small_netlist();
  CDB_ATOM_NODE* lut = netlist->find_atom_by_path("lut");
  CDB_ATOM_NODE* reg = netlist->find_atom_by_path("reg");
  CDB_CONSTRAINTS_T store;
  CDB_SGATE_NETLIST gates;
  const CDB_CONSTRAINT_TARGET gate = static_cast<const CDB_SGATE_NODE*>(gates.create_gate());
  const CDB_CONSTRAINT_TARGET atom_reg = static_cast<const CDB_ATOM_NODE*>(reg);
  const CDB_CONSTRAINT_TARGET clk_c = store.clock("c");
  const CDB_CONSTRAINT_TARGET clk_clk = store.clock("clk");
  const CDB_CONSTRAINT_TARGET clk_upper = store.clock("Z");
  const CDB_CONSTRAINT_TARGET clk_lower = store.clock("a");
  const CDB_CONSTRAINT_TARGET in_a = NETLIST_BUILDER::in(lut, DB_DATA_A);
  const CDB_CONSTRAINT_TARGET out_reg = NETLIST_BUILDER::out(reg, DB_REG_OUT);
  const struct {
    const char* what;
    const CDB_CONSTRAINT_TARGET& a;
    const CDB_CONSTRAINT_TARGET& b;
    bool less;
  } table[] = {
      {"atom before clock", atom_reg, clk_c, true},
      {"clock before input term", clk_c, in_a, true},
      {"input term before output term", in_a, out_reg, true},
      {"output term after atom", out_reg, atom_reg, false},
      {"a text before its continuation", clk_c, clk_clk, true},
      {"a continuation after its start", clk_clk, clk_c, false},
      {"upper case before lower case", clk_upper, clk_lower, true},
      {"lower case after upper case", clk_lower, clk_upper, false},
      {"the same input term", in_a, in_a, false},
      {"the same atom", atom_reg, atom_reg, false},
      {"a gate target before a clock", gate, clk_c, true},
      {"nothing before a gate target", clk_c, gate, false},
  };
  for (const auto& row : table) EXPECT_EQ(cut_constraint_target_less(row.a, row.b), row.less) << row.what;
}

TEST_F(ConstraintsCompanionTest, CompanionFileOnlyWithConstraints) {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = small_netlist();
  dump_text(netlist.get(), true);
  EXPECT_FALSE(std::filesystem::exists(m_dir.path("top.dump.constraints")));
  CDB_CONSTRAINTS_MGR::ensure(netlist.get());
  dump_text(netlist.get(), true);
  EXPECT_FALSE(std::filesystem::exists(m_dir.path("top.dump.constraints")));
  CDB_CONSTRAINT_RECORD r;
  r.kind = kind("keep");
  CDB_CONSTRAINTS_MGR::ensure(netlist.get()).add(r);
  dump_text(netlist.get(), false);
  EXPECT_FALSE(std::filesystem::exists(m_dir.path("top.dump.constraints")));
  dump_text(netlist.get(), true);
  EXPECT_EQ(read_all(m_dir.path("top.dump.constraints")), "### \nkeep \n");
  EXPECT_FALSE(debug_has("could not write the constraints companion"));
  // A companion that cannot be opened is named in a debug line.
  const std::string unwritable = m_dir.path("missing_dir/top.dump");
  cut_write_constraints_companion(unwritable, netlist.get());
  EXPECT_TRUE(
      debug_has("Atom dumper could not write the constraints companion \"" + unwritable + ".constraints\""));
  // Written also when the dump itself is skipped for a null netlist... of another netlist: none.
  cut_write_constraints_companion(m_dir.path("other"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(m_dir.path("other.constraints")));
}

// ---- routing-element networks

TEST(ReNetworkDump, TreesDepthFirstInCreationOrder) {
  KGL::FOREST<int, int> net;
  const int root = net.add_root(100);
  const int a = net.add_child(root, 101, 7);
  net.add_child(a, 102, 8);
  net.add_child(root, 103, 9);
  net.add_root(200);
  std::ostringstream out;
  cut_dump_re_network(out, net);
  EXPECT_EQ(out.str(),
            "re_network 1\nnodes 5 trees 2\n"
            "tree 0\nnode 0 value 100\n  node 1 value 101 edge 7\n    node 2 value 102 edge 8\n  node 3 "
            "value 103 edge 9\n"
            "tree 4\nnode 4 value 200\n");

  platform::test::SCOPED_TEMP_DIR dir("korvan_re");
  platform::msg_debug_enable("CUT", 2);
  platform::MSG_CAPTURE capture;
  const auto debug_lines = [&capture] {
    std::vector<std::string> texts;
    for (const auto& d : capture.debug_lines()) texts.push_back(d.text);
    return texts;
  };
  cut_dump_re_network(dir.path("net.fcd").c_str(), net);
  EXPECT_EQ(read_all(dir.path("net.fcd")), out.str());
  EXPECT_EQ(debug_lines(), std::vector<std::string>{});
  // A file that cannot be written is named in a debug line.
  const std::string missing = dir.path("missing_dir/net.fcd");
  cut_dump_re_network(missing.c_str(), net);
  ASSERT_EQ(debug_lines().size(), 1u);
  EXPECT_EQ(
      debug_lines()[0].rfind("Could not write the routing-element network dump \"" + missing + "\": ", 0), 0u)
      << debug_lines()[0];
  platform::msg_debug_reset();

  platform::SCOPED_INTERNAL_ERROR_THROW throws;
  EXPECT_EQ(platform::test::internal_error_text([&] { net.add_child(99, 1, 1); }), "is_node(parent)");
  EXPECT_EQ(platform::test::internal_error_text([&] { net.value(-1); }), "is_node(id)");
  CDB_CHIP_DB_ENTRY chip;
  chip.get_fcd_network().add_root(5);
  EXPECT_EQ(chip.get_fcd_network().node_count(), 1);
  EXPECT_TRUE(chip.get_crf_network().empty());
  EXPECT_TRUE(chip.get_blc_network().empty());
}

}  // namespace
