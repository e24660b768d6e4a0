// CUT_UTIL: the per-family object, the name-uniqueness checks, lookups, instance-name flags,
// parameter copying, the netlist cookie and the remapping of name ids.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "cut_atom_io.h"
#include "cut_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_profile.h"
#include "platform/base/ktl_containers.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "platform/netlist/cga_static_object.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::test::NETLIST_BUILDER;

using platform::test::internal_error_text;

TEST(CutUtil, OwnsAnIoUtilityAndNoLogicElementUtility) {
  CUT_UTIL util(0, nullptr);
  ASSERT_NE(util.get_cut_io(), nullptr);
  EXPECT_NE(util.get_cut_io()->get_segment(), nullptr);  // the default segment stands in for null
  EXPECT_EQ(util.get_cut_le(), nullptr);
  EXPECT_FALSE(CUT_UTIL::is_dqs(nullptr));
  EXPECT_EQ(internal_error_text([] { CUT_UTIL::is_hps_hhp_atom(nullptr); }), "atom != 0");
  EXPECT_EQ(CUT_UTIL::get_atom_mod_manager(), nullptr);
}

// ---- duplicate atom names ----

struct DUPLICATE_CASE {
  const char* what;
  std::function<std::unique_ptr<CDB_ATOM_NETLIST>()> build;
  const char* expected;  // what the error reported says of the repeat, "" when the netlist passes
};

// What a duplicate-name check reported: the texts of the errors it posted, joined; it never stops.
std::string duplicate_report(const std::function<void()>& check) {
  platform::MSG_CAPTURE capture;
  EXPECT_EQ(internal_error_text(check), "");
  std::string joined;
  for (const platform::MSG_RECORD& m : capture.messages()) {
    EXPECT_EQ(m.id_name, "ECUT_ATOM_CONTENT_NOT_SUPPORTED");
    joined += m.text;
  }
  return joined;
}

// The error names the atom met second and carries the repeat's own text.
void expect_reported(const std::string& report, const char* expected) {
  if (*expected == '\0') {
    EXPECT_EQ(report, "");
    return;
  }
  EXPECT_EQ(report.rfind("Atom \"", 0), 0u) << report;
  EXPECT_NE(report.find(expected), std::string::npos) << report;
}

std::unique_ptr<CDB_ATOM_NETLIST> two_boxes_same_name() {
  NETLIST_BUILDER b("top");
  for (int i = 0; i < 2; ++i) {
    NETLIST_BUILDER child = b.child(b.box("bb", {}, {}), "child");
    child.lut("q", 1);  // ids: box 0, q 1, box 2, q 3
  }
  return b.release();
}

std::vector<DUPLICATE_CASE> duplicate_cases() {
  return {
      {"empty netlist", [] { return NETLIST_BUILDER("top").release(); }, ""},
      {"one atom",
       [] {
         NETLIST_BUILDER b("top");
         b.lut("a", 1);
         return b.release();
       },
       ""},
      {"two atoms of one netlist",
       [] {
         NETLIST_BUILDER b("top");
         b.lut("a", 1);
         b.lut("a", 2);
         return b.release();
       },
       "Found duplicate atoms with name a!  Atom IDs = 1 and 0."},
      // A lone blackbox is still looked into.
      {"single blackbox holding duplicates",
       [] {
         NETLIST_BUILDER b("top");
         NETLIST_BUILDER child = b.child(b.box("bb", {}, {}), "child");
         child.lut("q", 1);
         child.lut("q", 1);
         return b.release();
       },
       "Found duplicate atoms with name bb|q!  Atom IDs = 2 and 1."},
      // The later box's child is walked first, so the first box's atom is the one visited second.
      {"same path below two blackboxes", two_boxes_same_name,
       "Found duplicate atoms with name bb|q!  Atom IDs = 1 and 3."},
      {"a flat name equal to a path through a blackbox",
       [] {
         NETLIST_BUILDER b("top");
         b.lut("bb|q", 1);
         NETLIST_BUILDER child = b.child(b.box("bb", {}, {}), "child");
         child.lut("q", 1);
         return b.release();
       },
       "Found duplicate atoms with name bb|q!  Atom IDs = 2 and 0."},
      {"same leaf below differently named blackboxes",
       [] {
         NETLIST_BUILDER b("top");
         b.child(b.box("b1", {}, {}), "c1").lut("q", 1);
         b.child(b.box("b2", {}, {}), "c2").lut("q", 1);
         return b.release();
       },
       ""},
      {"blackboxes and boundary ports are not checked",
       [] {
         NETLIST_BUILDER b("top");
         b.box("bb", {{DB_DATA_A, 0}}, {});
         b.box("bb", {{DB_DATA_A, 0}}, {});
         b.child(b.box("cc", {{DB_DATA_A, 0}}, {}), "child");
         b.lut("cc|cc|in0", 1);  // the path of the child's boundary port
         return b.release();
       },
       ""},
      // "n378" and "n380" have one hash, as have "n377" and "n381": names of one hash are told
      // apart by their texts, and the repeat reported is the first the walk meets.
      {"names of one hash that differ",
       [] {
         NETLIST_BUILDER b("top");
         for (const char* name : {"n378", "n380", "n377", "n381"}) b.lut(name, 1);
         return b.release();
       },
       ""},
      {"repeats among names of one hash",
       [] {
         NETLIST_BUILDER b("top");
         for (const char* name : {"n381", "n378", "n377", "n380", "n380", "n378", "n381"}) b.lut(name, 1);
         return b.release();
       },
       "Found duplicate atoms with name n380!  Atom IDs = 4 and 3."},
      {"atoms without a name never collide",
       [] {
         NETLIST_BUILDER b("top");
         b.lut("", 1);
         b.lut("", 1);
         return b.release();
       },
       ""},
  };
}

TEST(CutUtilDuplicates, AtomNamesTable) {
  EXPECT_NO_THROW(CUT_UTIL::check_duplicate_atom_names(nullptr));
  for (const DUPLICATE_CASE& c : duplicate_cases()) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CDB_ATOM_NETLIST> netlist = c.build();
    const std::string report = duplicate_report([&] { CUT_UTIL::check_duplicate_atom_names(netlist.get()); });
    expect_reported(report, c.expected);
  }
}

TEST(CutUtilDuplicates, OutputTermNames) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* a = b.lut("a", 1);
  CDB_ATOM_NODE* c = b.lut("c", 1);
  CDB_ATOM_NODE* sink = b.lut("sink", 2);
  NETLIST_BUILDER::out(a, DB_COMB_OUT)->set_name("net");
  NETLIST_BUILDER::out(c, DB_COMB_OUT)->set_name("net");
  // Unconnected terms with one name are ignored.
  const auto check = [&] { CUT_UTIL::check_duplicate_oterm_names(&b.netlist()); };
  EXPECT_EQ(duplicate_report(check), "");
  b.wire(a, DB_COMB_OUT, sink, DB_DATA_A);
  EXPECT_EQ(duplicate_report(check), "");
  b.wire(c, DB_COMB_OUT, sink, DB_DATA_B);
  expect_reported(duplicate_report(check), "Found more than one oterm with the name net on atom c, ID = 1");
  // Unnamed connected terms stand under their atoms' names and never collide.
  NETLIST_BUILDER plain("top");
  CDB_ATOM_NODE* x = plain.lut("x", 1);
  CDB_ATOM_NODE* y = plain.lut("y", 2);
  plain.wire(x, DB_COMB_OUT, y, DB_DATA_A);
  plain.wire(y, DB_COMB_OUT, x, DB_DATA_A);
  EXPECT_EQ(duplicate_report([&] { CUT_UTIL::check_duplicate_oterm_names(&plain.netlist()); }), "");
}

TEST(CutUtilDuplicates, DumpIsWrittenWithTheReport) {
  const platform::test::SCOPED_TEMP_DIR temp("cut_util_dump");
  const std::filesystem::path& dir = temp.dir();
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = two_boxes_same_name();
  EXPECT_NE(duplicate_report([&] { CUT_UTIL::check_duplicate_atom_names(netlist.get()); }), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "fitter_end.dump"));
  platform::cfg_set_override("cut_atom_dump_on_duplicate_names", "on");
  EXPECT_NE(duplicate_report([&] { CUT_UTIL::check_duplicate_atom_names(netlist.get()); }), "");
  platform::cfg_clear_override("cut_atom_dump_on_duplicate_names");
  EXPECT_TRUE(std::filesystem::exists(dir / "fitter_end.dump"));
  std::filesystem::current_path(before);
}

// ---- lookups and flags ----

TEST(CutUtilLookups, ByNameAndByInstanceName) {
  NETLIST_BUILDER b("top");
  b.lut("a", 1);
  CDB_ATOM_BLACKBOX* box = b.box("bb", {}, {});
  CDB_ATOM_NODE* inner = b.child(box, "child").lut("q", 1);
  EXPECT_EQ(CUT_UTIL::find_atom_by_name(&b.netlist(), "bb|q"), inner);
  EXPECT_EQ(CUT_UTIL::find_atom_by_name(&b.netlist(), "BB|q"), nullptr);
  EXPECT_EQ(CUT_UTIL::find_atom_by_name(&b.netlist(), "bb"), nullptr);  // the box itself is walked through
  EXPECT_EQ(CUT_UTIL::find_atom_by_name(&b.netlist(), "nothing"), nullptr);
  // A netlist file may hold an atom without a name: no text finds it, and the search goes on past it.
  {
    NETLIST_BUILDER loaded("top");
    loaded.lut("", 1);
    CDB_ATOM_NODE* after = loaded.lut("after", 1);
    EXPECT_EQ(CUT_UTIL::find_atom_by_name(&loaded.netlist(), ""), nullptr);
    EXPECT_EQ(CUT_UTIL::find_atom_by_name(&loaded.netlist(), "after"), after);
  }

  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  b.netlist().set_namespace(ns);
  HDB_INSTANCE_NAME* bb = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "bb");
  HDB_INSTANCE_NAME* q = HDB_INSTANCE_NAME::create_name(bb, "q");
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&b.netlist(), q), inner);
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&b.netlist(), bb), nullptr);
  // Naming the netlist named every atom; one whose text the tree refuses ("") is the first atom
  // without an instance name.
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&b.netlist(), nullptr), nullptr);
  CDB_ATOM_NODE* unnamed = b.lut("", 1);
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&b.netlist(), nullptr), unnamed);
  EXPECT_EQ(internal_error_text([] { CUT_UTIL::find_atom_by_name(nullptr, "a"); }), "atom_netlist != 0");
}

// The lookup compares paths piece by piece: every atom is found by its own path (the first of two
// with one path), in netlists at several depths entered and left again, with names that hold "|"
// themselves; texts that share only part of a path find nothing.
TEST(CutUtilLookups, ByNameMatchesWholePathsOnly) {
  NETLIST_BUILDER b("top");
  b.lut("a", 1);
  CDB_ATOM_BLACKBOX* outer = b.box("u|outer", {}, {});
  NETLIST_BUILDER level1 = b.child(outer, "l1");
  level1.lut("x|q", 1);
  CDB_ATOM_BLACKBOX* inner = level1.box("inner", {}, {});
  NETLIST_BUILDER level2 = b.child(inner, "l2");
  level2.lut("q", 1);
  CDB_ATOM_NODE* r_atom = level1.lut("r", 1);
  CDB_ATOM_BLACKBOX* other = b.box("u", {}, {});
  b.child(other, "l3").lut("outer|inner|q", 1);  // the same path as the atom two levels down
  b.lut("z", 1);
  std::vector<CDB_ATOM_NODE*> atoms;
  for (CDB_ATOM_NODE* atom : b.netlist().nodes(CDB_TRAVERSE::FLATTEN)) {
    if (atom->cast_to_blackbox() == nullptr && !atom->is_boundary_port()) atoms.push_back(atom);
  }
  ASSERT_EQ(atoms.size(), 6u);
  for (CDB_ATOM_NODE* atom : atoms) {
    const std::string path = atom->get_string_hpath();
    SCOPED_TRACE(path);
    CDB_ATOM_NODE* first = *std::find_if(
        atoms.begin(), atoms.end(), [&](const CDB_ATOM_NODE* a) { return a->get_string_hpath() == path; });
    EXPECT_EQ(CUT_UTIL::find_atom_by_name(&b.netlist(), path), first);
  }
  for (const char* miss : {"u|outer", "u|outer|", "u|outer|x", "u|outer|x|", "u|outerx|q", "u|outer||x|q",
                           "u|outer|x|qq", "|a", "a|", "u|outer|inner|q|", "outer|inner|q", ""}) {
    SCOPED_TRACE(miss);
    EXPECT_EQ(CUT_UTIL::find_atom_by_name(&b.netlist(), miss), nullptr);
  }
  // Outside a name space the instance name's path is compared the same way.
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("other");
  HDB_INSTANCE_NAME* r = HDB_INSTANCE_NAME::create_name(
      HDB_INSTANCE_NAME::create_name(HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "u"), "outer"), "r");
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&b.netlist(), r), r_atom);
}

// The lookups answer from tables of the netlist: every edit between two lookups must reach them.
// The answers are checked against the walk each edit leaves (the first atom with the name).
TEST(CutUtilLookups, ByInstanceNameSeesEveryEdit) {
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  NETLIST_BUILDER b("top");
  b.netlist().set_namespace(ns);
  CDB_ATOM_NODE* a = b.lut("a", 1);
  CDB_ATOM_NODE* dup1 = b.lut("dup", 1);
  CDB_ATOM_NODE* dup2 = b.lut("dup", 1);
  CDB_ATOM_BLACKBOX* box = b.box("bb", {}, {});
  CDB_ATOM_NODE* inner = b.child(box, "child").lut("q", 1);
  CDB_ATOM_NETLIST& top = b.netlist();
  auto name = [&](const char* path) { return ns->find_name(path); };
  auto first_holder = [&](const HDB_INSTANCE_NAME* wanted) -> CDB_ATOM_NODE* {
    for (CDB_ATOM_NODE* atom : top.nodes(CDB_TRAVERSE::FLATTEN)) {
      if (!atom->get_name_pieces().empty() && atom->get_instance_name() == wanted) return atom;
    }
    return nullptr;
  };
  auto expect_agree = [&](const char* after) {
    SCOPED_TRACE(after);
    for (const char* path : {"a", "dup", "bb|q", "b", "bb|r", "bb", "c"}) {
      HDB_INSTANCE_NAME* wanted = name(path);
      if (wanted == nullptr) continue;
      SCOPED_TRACE(path);
      EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&top, wanted), first_holder(wanted));
    }
  };
  expect_agree("nothing");
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&top, name("dup")), dup1);
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&top, name("bb|q")), inner);

  dup1->set_name("b");  // renamed in the tree too: "dup" is now held by the second atom alone
  expect_agree("a rename");
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&top, name("dup")), dup2);
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&top, name("b")), dup1);
  a->set_instance_name(name("dup"));  // the atom's text stays "a", its instance name is "dup"
  expect_agree("an instance name given");
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&top, name("dup")), a);
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&top, name("a")), nullptr);
  top.destroy_node(a);
  expect_agree("the first holder removed");
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&top, name("dup")), dup2);
  CDB_ATOM_NODE* c = b.lut("c", 1);
  expect_agree("an atom added");
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&top, name("c")), c);
  inner->set_name("r");
  expect_agree("an atom in a child netlist renamed");
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&top, name("bb|r")), inner);
  // A name of another name space is held by no atom of this one, whatever its id.
  HDB_NAMESPACE* other = mgr.create_namespace("other");
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&top, HDB_INSTANCE_NAME::create_name(other->get_rooted_at(), "c")),
            nullptr);
  // Without the name space, names are matched by their paths.
  top.set_namespace(nullptr);
  HDB_INSTANCE_NAME* r = name("bb|r");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&top, r), inner);
  EXPECT_EQ(CUT_UTIL::find_atom_by_instance_name(&top, name("dup")), dup2);
}

TEST(CutUtilLookups, FlagsAreAddedToEveryNameOnce) {
  platform::CGA_SCOPED_FAMILY family(52);
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  NETLIST_BUILDER b("top");
  b.netlist().set_namespace(ns);
  CDB_ATOM_NODE* lut = b.lut("a", 1);
  NETLIST_BUILDER::out(lut, DB_COMB_OUT)->set_name("a~out");
  HDB_INSTANCE_NAME* own = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "a");
  HDB_INSTANCE_NAME* out = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "a~out");
  HDB_INSTANCE_NAME* ram = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "ram");
  HDB_INSTANCE_NAME* group = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "group");
  ASSERT_TRUE(ram->set_group(group));
  ASSERT_TRUE(cga_current_interface()->set_hdbid_data(lut, CGA_HDBID_LOGICAL_RAM_NAME, ram->get_id()));
  for (int round = 0; round < 2; ++round) {
    CUT_UTIL::add_flag_to_all_atom_names(lut, HDB_INSTANCE_NAME_FLAG(0x4000));
    for (HDB_INSTANCE_NAME* name : {own, out, ram, group}) {
      EXPECT_EQ(name->get_flag().get_bits(), 0x4000u) << name->get_name() << " round " << round;
    }
  }
  b.netlist().set_namespace(nullptr);
  EXPECT_EQ(internal_error_text([&] { CUT_UTIL::add_flag_to_all_atom_names(lut, HDB_INSTANCE_NAME_FLAG(1)); }),
            "hdb_names");
}

// ---- parameter copying ----

// Two logic cells of one family to copy attributes between.
class CutUtilCopy : public ::testing::Test {
 protected:
  platform::CGA_SCOPED_FAMILY family{52};
  const CGA_INTERFACE* cga = cga_current_interface();
  NETLIST_BUILDER b{"top"};
  CDB_ATOM_NODE* src = b.lut("src", 2);
  CDB_ATOM_NODE* dst = b.lut("dst", 2);
};

// Object attributes travel through the static object of their type, field for field.
TEST_F(CutUtilCopy, ObjectAttributesAreCopiedThroughTheStaticObjectOfTheirType) {
  CGA_OBJECT object(5);
  ASSERT_TRUE(object.set_int_data(CGA_OBJECT_INT_DATA_ENUM(4), 17));
  ASSERT_TRUE(object.set_string_data(CGA_OBJECT_STRING_DATA_ENUM(0), "held"));
  ASSERT_TRUE(cga->set_object_data(src, CGA_OBJECT_DATA_ENUM(2), object));
  unsigned copied = 0, refused = 0;
  CUT_UTIL::copy_cga_object_parameters(*src, *dst, &copied, &refused);
  EXPECT_EQ(copied, 1u);
  EXPECT_EQ(refused, 0u);
  const std::unique_ptr<CGA_OBJECT> got = cga->create_object(dst, CGA_OBJECT_DATA_ENUM(2));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(*got, object);
  EXPECT_EQ(cga->create_object(dst, CGA_OBJECT_DATA_ENUM(1)), nullptr);
  // The holder is the type's own and starts empty on every use.
  CGA_OBJECT* holder = cga_static_object(CGA_OBJTYPE_ENUM(5));
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(*holder, CGA_OBJECT(5));
  EXPECT_EQ(cga_static_object(CGA_OBJTYPE_ENUM(5)), holder);
  EXPECT_EQ(cga_static_object(CGA_OBJTYPE_ENUM(-1)), nullptr);
}

TEST_F(CutUtilCopy, CountsAddUpAndRefusalsAreCounted) {
  unsigned copied = 5, refused = 7;
  CUT_UTIL::copy_cga_parameters(*src, *dst, &copied, &refused);
  EXPECT_EQ(copied, 5u);  // nothing to copy: unchanged
  EXPECT_EQ(refused, 7u);

  ASSERT_TRUE(cga->set_bool_data(src, static_cast<CGA_BOOL_DATA_ENUM>(3), true));
  ASSERT_TRUE(cga->set_int_data(src, static_cast<CGA_INT_DATA_ENUM>(636), -4));
  ASSERT_TRUE(cga->set_string_data(src, static_cast<CGA_STRING_DATA_ENUM>(71), "text"));
  ASSERT_TRUE(cga->set_enum_data(src, static_cast<CGA_ENUM_DATA_ENUM>(57521), 2));
  ASSERT_TRUE(cga->set_lutmask_data(src, CGA_LUTMASK_LUT_MASK, 2, 0x6));
  ASSERT_TRUE(cga->set_qword_data(src, static_cast<CGA_QWORD_DATA_ENUM>(0), ~0ull));
  ASSERT_TRUE(cga->set_bitvec_data(src, static_cast<CGA_BITVEC_DATA_ENUM>(29955), {true, false}));
  CUT_UTIL::copy_cga_parameters(*src, *dst, &copied, nullptr);
  EXPECT_EQ(copied, 12u);
  int value = 0;
  EXPECT_TRUE(cga->get_int_data(dst, static_cast<CGA_INT_DATA_ENUM>(636), &value));
  EXPECT_EQ(value, -4);
  std::vector<bool> bits;
  EXPECT_TRUE(cga->get_bitvec_data(dst, static_cast<CGA_BITVEC_DATA_ENUM>(29955), &bits));
  EXPECT_EQ(bits, (std::vector<bool>{true, false}));

  // A destination whose type takes only some ids refuses the others.
  CDB_ATOM_NODE* narrow = b.ff("narrow");
  ASSERT_TRUE(platform::cga_define_ids(narrow->get_atom_type(), platform::CGA_KIND_BOOL, {3}));
  unsigned narrow_copied = 0, narrow_refused = 0;
  CUT_UTIL::copy_cga_parameters(*src, *narrow, &narrow_copied, &narrow_refused);
  platform::cga_clear_schema(narrow->get_atom_type());
  EXPECT_EQ(narrow_copied, 1u);
  EXPECT_EQ(narrow_refused, 6u);

  // An atom copied onto itself writes everything back.
  unsigned self_copied = 0;
  CUT_UTIL::copy_cga_parameters(*src, *src, &self_copied, nullptr);
  EXPECT_EQ(self_copied, 7u);
}

TEST(CutUtilCopyWithoutInterface, NeedsAnAttributeInterface) {
  platform::CGA_SCOPED_FAMILY family(-1);
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* a = b.lut("a", 1);
  if (cga_current_interface() != nullptr) GTEST_SKIP() << "an interface stays selected";
  EXPECT_EQ(internal_error_text([&] { CUT_UTIL::copy_cga_bool_parameters(*a, *a, nullptr, nullptr); }),
            "cga_iface != 0");
}

// ---- cookie and name ids ----

TEST(CutUtilCookie, TermsFollowTheFormula) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* ff = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "f", {}, {});
  const uint64_t basic = static_cast<uint64_t>(ff->get_basic_type()) + 1;
  EXPECT_EQ(CUT_UTIL::compute_synthesis_netlist_cookie(&b.netlist()), basic * (ff->get_name_index() + 1));

  // An input without source contributes t * p * 1; an output u * m * p.
  NETLIST_BUILDER c("top");
  CDB_ATOM_NODE* lut = c.lut("l", 1);
  const uint64_t lut_basic = static_cast<uint64_t>(lut->get_basic_type()) + 1;
  CDB_ATOM_OTERM* out = NETLIST_BUILDER::out(lut, DB_COMB_OUT);
  out->set_usage(DB_COMB_OUT);
  out->set_name("l~out");
  const uint64_t expected = lut_basic * (lut->get_name_index() + 1) +
                            static_cast<uint64_t>(DB_COMB_OUT) * out->get_instance_name_id() * 2 +
                            static_cast<uint64_t>(DB_DATA_A) * 3 * 1;
  EXPECT_EQ(CUT_UTIL::compute_synthesis_netlist_cookie(&c.netlist()), expected);
}

TEST(CutUtilCookie, OrderOfAtomsDoesNotMatterButOrderOfTermsDoes) {
  auto build = [](bool swap_inputs) {
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* x = b.lut("x", 1);
    CDB_ATOM_NODE* y = b.lut("y", 1);
    NETLIST_BUILDER::out(x, DB_COMB_OUT)->set_name("xo");
    NETLIST_BUILDER::out(y, DB_COMB_OUT)->set_name("yo");
    CDB_ATOM_NODE* sink = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "s",
                                 swap_inputs ? std::vector<CDB_IPORT_SLOT>{{DB_DATA_B, 0}, {DB_DATA_A, 0}}
                                             : std::vector<CDB_IPORT_SLOT>{{DB_DATA_A, 0}, {DB_DATA_B, 0}},
                                 {{DB_COMB_OUT, 0}});
    b.wire(x, DB_COMB_OUT, sink, DB_DATA_A);
    b.wire(y, DB_COMB_OUT, sink, DB_DATA_B);
    return b.release();
  };
  const auto plain = build(false);
  const auto inputs_swapped = build(true);
  // Name ids are name-table indices, so the atoms keep theirs when only the node list is reordered.
  const uint64_t cookie = CUT_UTIL::compute_synthesis_netlist_cookie(plain.get());
  EXPECT_NE(cookie, CUT_UTIL::compute_synthesis_netlist_cookie(inputs_swapped.get()));
  auto& nodes = const_cast<CDB_ATOM_NETLIST::node_list&>(plain->raw_nodes());
  std::swap(nodes[0], nodes[2]);
  EXPECT_EQ(cookie, CUT_UTIL::compute_synthesis_netlist_cookie(plain.get()));
}

TEST(CutUtilCookie, SwitchesGateTheWalkAndTheLog) {
  NETLIST_BUILDER b("top");
  b.lut("a", 1);
  std::string label = "synth";
  platform::gen_clear_logged_cookies();
  EXPECT_EQ(CUT_UTIL::print_synthesis_netlist_cookie(&b.netlist(), label), 0u);
  EXPECT_TRUE(platform::gen_logged_cookies().empty());
  platform::cfg_set_override("gen_print_cookie_out", "on");
  const unsigned long long cookie = CUT_UTIL::print_synthesis_netlist_cookie(&b.netlist(), label);
  platform::cfg_clear_override("gen_print_cookie_out");
  EXPECT_EQ(cookie, CUT_UTIL::compute_synthesis_netlist_cookie(&b.netlist()));
  ASSERT_EQ(platform::gen_logged_cookies().size(), 1u);
  EXPECT_EQ(platform::gen_logged_cookies()[0].first, "Atom Netlist (synth)");
  EXPECT_EQ(platform::gen_logged_cookies()[0].second, cookie);
}

TEST(CutUtilRemap, AttributesTermsAndTheNetlist) {
  platform::CGA_SCOPED_FAMILY family(52);
  const CGA_INTERFACE* cga = cga_current_interface();
  NETLIST_BUILDER b("top");
  b.netlist().set_instance_name_id(40);
  CDB_ATOM_NODE* lut = b.lut("a", 1);
  CDB_ATOM_OTERM* out = NETLIST_BUILDER::out(lut, DB_COMB_OUT);
  out->set_name("a~out");
  const unsigned out_id = out->get_instance_name_id();
  ASSERT_TRUE(cga->set_hdbid_data(lut, static_cast<CGA_HDBID_DATA_ENUM>(0), 77));
  ASSERT_TRUE(cga->set_hdbid_data(lut, static_cast<CGA_HDBID_DATA_ENUM>(3), 78));
  CDB_ATOM_BLACKBOX* box = b.box("bb", {}, {{DB_COMB_OUT, 0}});  // its output has no name of its own
  CDB_ATOM_NODE* inner = b.child(box, "child").lut("q", 1);
  ASSERT_TRUE(cga->set_hdbid_data(inner, static_cast<CGA_HDBID_DATA_ENUM>(8), 77));

  CUT_NAME_ID_MAP map;
  map.insert(40u, 400u);
  map.insert(77u, 770u);
  map.insert(out_id, out_id + 1000);
  EXPECT_TRUE(CUT_UTIL::remap_netlist_name_ids(&b.netlist(), &map));
  EXPECT_EQ(b.netlist().get_instance_name_id(), 400u);
  unsigned id = 0;
  EXPECT_TRUE(cga->get_hdbid_data(lut, static_cast<CGA_HDBID_DATA_ENUM>(0), &id));
  EXPECT_EQ(id, 770u);
  EXPECT_TRUE(cga->get_hdbid_data(lut, static_cast<CGA_HDBID_DATA_ENUM>(3), &id));
  EXPECT_EQ(id, 0u);  // unmapped: cleared, no stop
  EXPECT_TRUE(cga->get_hdbid_data(inner, static_cast<CGA_HDBID_DATA_ENUM>(8), &id));
  EXPECT_EQ(id, 770u);  // below a blackbox too
  EXPECT_EQ(out->get_instance_name_id(), out_id + 1000);

  // An output term whose id the map lacks stops; so does a netlist without a name and no mapping.
  CUT_NAME_ID_MAP partial;
  partial.insert(400u, 1u);
  EXPECT_EQ(internal_error_text([&] { CUT_UTIL::remap_netlist_name_ids(&b.netlist(), &partial); }),
            "Tried to find new mapping for HDB name " + std::to_string(out_id + 1000) + " but couldn't ()");
  NETLIST_BUILDER nameless("top");
  EXPECT_EQ(internal_error_text([&] { CUT_UTIL::remap_netlist_name_ids(&nameless.netlist(), &partial); }),
            "Invalid netlist HDB_ID: 0");
}

}  // namespace
