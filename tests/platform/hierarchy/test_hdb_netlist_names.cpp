// Instance names of atoms: a netlist named in a name space gives every atom the name of its text in
// the name tree (below its blackbox's name in a child netlist), sharing prefixes; the factory names new
// atoms, renaming renames, removing frees; names survive a snapshot save and load into another name
// space; a refused text leaves the atom unnamed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_factory.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;
using NETLIST_PTR = std::unique_ptr<CDB_ATOM_NETLIST>;

// Top "top": atoms "a", "u1|q", "u1|r", "dup" twice, an unnamed one and one with a control
// character; blackbox "box" whose child holds "x" and "u1|q".
NETLIST_PTR build() {
  NETLIST_BUILDER b("top");
  b.lut("a", 2);
  b.ff("u1|q");
  b.ff("u1|r");
  b.ff("dup");
  b.ff("dup");
  b.ff("");
  b.ff("bad\x01name");
  b.ff("a||b");
  CDB_ATOM_BLACKBOX* box = b.box("box", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  NETLIST_BUILDER child = b.child(box, "box net");
  child.ff("x");
  child.ff("u1|q");
  return b.release();
}

// The atom of a path of raw-list positions ("8/1": the child netlist of top's atom 8, its atom 1).
CDB_ATOM_NODE* at(CDB_ATOM_NETLIST& top, const std::string& where) {
  CDB_ATOM_NETLIST* n = &top;
  CDB_ATOM_NODE* atom = nullptr;
  size_t start = 0;
  for (;;) {
    const size_t slash = where.find('/', start);
    atom = n->raw_nodes().at(std::stoul(where.substr(start, slash - start)));
    if (slash == std::string::npos) return atom;
    n = atom->cast_to_blackbox()->get_child_netlist();
    start = slash + 1;
  }
}

struct NAME_CASE {
  const char* atom;   // position, see at()
  const char* short_path;  // format 0, "" for no name
  const char* full_path;   // format 1
  bool unique;
};

// The child netlist's boundary ports come first in its raw list ("8/0" and "8/1").
const NAME_CASE k_names[] = {
    {"0", "a", "top|a", true},
    {"1", "u1|q", "top|u1|q", true},
    {"2", "u1|r", "top|u1|r", true},
    {"3", "dup", "top|dup", false},
    {"4", "dup", "top|dup", false},
    {"5", "", "", false},
    {"6", "", "", false},
    {"7", "", "", false},
    {"8", "box", "top|box", true},
    {"8/2", "box|x", "top|box|x", true},
    {"8/3", "box|u1|q", "top|box|u1|q", true},
};

class HdbNetlistNames : public ::testing::Test {
 protected:
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
};

void expect_names(CDB_ATOM_NETLIST& top, HDB_NAMESPACE* ns) {
  for (const NAME_CASE& c : k_names) {
    SCOPED_TRACE(c.atom);
    const CDB_ATOM_NODE* atom = at(top, c.atom);
    HDB_INSTANCE_NAME* name = atom->get_instance_name();
    if (*c.short_path == '\0') {
      EXPECT_EQ(name, nullptr);
      EXPECT_EQ(atom->get_instance_name_id(), 0u);
      EXPECT_FALSE(atom->is_instance_name_unique());
      continue;
    }
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name, ns->find_name(c.short_path));
    EXPECT_EQ(atom->get_instance_name_id(), name->get_id());
    EXPECT_EQ(name->get_short_hpath(HDB_HPATH_SHORT), c.short_path);
    EXPECT_EQ(name->get_short_hpath(HDB_HPATH_FULL), c.full_path);
    EXPECT_EQ(name->get_short_hpath(HDB_HPATH_ENTITY), c.full_path);  // no entities given
    EXPECT_EQ(atom->is_instance_name_unique(), c.unique);
  }
}

TEST_F(HdbNetlistNames, EveryAtomIsNamedByItsTextInTheTree) {
  NETLIST_PTR top = build();
  EXPECT_EQ(at(*top, "0")->get_instance_name(), nullptr);  // no name space yet
  top->set_namespace(ns);
  expect_names(*top, ns);
  // Prefixes are shared: both "u1|..." atoms hang below one name "u1".
  EXPECT_EQ(at(*top, "1")->get_instance_name()->get_parent(), at(*top, "2")->get_instance_name()->get_parent());
  EXPECT_EQ(at(*top, "1")->get_instance_name()->get_parent(), ns->find_name("u1"));
  // Entities show in format 3.
  ns->find_name("u1")->set_entity("reg_bank", "work");
  EXPECT_EQ(at(*top, "1")->get_instance_name()->get_short_hpath(HDB_HPATH_ENTITY), "top|reg_bank:u1|q");
}

TEST_F(HdbNetlistNames, TheFactoryRenamingAndRemovalKeepNamesUpToDate) {
  NETLIST_PTR top = build();
  top->set_namespace(ns);
  NETLIST_BUILDER b(*top);
  CDB_ATOM_NODE* made = b.ff("later|one");
  EXPECT_EQ(made->get_instance_name(), ns->find_name("later|one"));
  CDB_ATOM_NODE* in_child = NETLIST_BUILDER(*at(*top, "8")->cast_to_blackbox()->get_child_netlist()).ff("y");
  EXPECT_EQ(in_child->get_instance_name(), ns->find_name("box|y"));

  CDB_ATOM_NODE* dup = at(*top, "3");
  dup->set_name("dup2");
  EXPECT_EQ(dup->get_instance_name(), ns->find_name("dup2"));
  EXPECT_TRUE(dup->is_instance_name_unique());
  EXPECT_TRUE(at(*top, "4")->is_instance_name_unique());  // the other "dup" is alone now

  CDB_ATOM_NODE* again = b.ff("dup2");
  EXPECT_FALSE(again->is_instance_name_unique());
  top->destroy_node(again);
  EXPECT_TRUE(dup->is_instance_name_unique());

  // A name given directly; one of another name space is refused.
  dup->set_instance_name(ns->find_name("u1|q"));
  EXPECT_FALSE(dup->is_instance_name_unique());
  dup->set_instance_name(nullptr);
  EXPECT_EQ(dup->get_instance_name(), nullptr);
  HDB_NAMESPACE* other = mgr.create_namespace("other");
  HDB_INSTANCE_NAME* foreign = platform::test::make_name(other, "z");
  EXPECT_TRUE(platform::test::internal_error_of([&] { dup->set_instance_name(foreign); }));
  // Detached, the atoms have no names.
  top->set_namespace(nullptr);
  EXPECT_EQ(at(*top, "0")->get_instance_name(), nullptr);
}

// The snapshot keeps the texts; a netlist loaded and named in another name space (a new process's)
// gets the same names. Ids are the name manager's and may differ.
TEST_F(HdbNetlistNames, NamesSurviveSaveAndLoad) {
  NETLIST_PTR top = build();
  top->set_namespace(ns);
  const std::string text = platform::cdb_netlist_to_json(*top);
  HDB_NAME_MGR later;
  HDB_NAMESPACE* again = later.create_namespace("top");
  std::unique_ptr<CDB_ATOM_NETLIST> loaded;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(text, "names.json", &loaded, &error)) << error;
  loaded->set_namespace(again);
  expect_names(*loaded, again);
  EXPECT_EQ(platform::cdb_netlist_to_json(*loaded), text);
}

// Names the settings or the project database made before the netlist was named are the ones the
// atoms get, with what hangs on them (assignments, flags).
TEST_F(HdbNetlistNames, ExistingNamesAreTheAtomsNames) {
  HDB_INSTANCE_NAME* q = platform::test::make_name(ns, "u1|q");
  q->set_source_location("rtl/u1.v", 12);
  NETLIST_PTR top = build();
  top->set_namespace(ns);
  EXPECT_EQ(at(*top, "1")->get_instance_name(), q);
  EXPECT_EQ(at(*top, "1")->get_instance_name()->get_source_line(), 12);
}

// Placing an atom made beside others: the factory makes it, it is given a name of the tree (or
// none), set_hierarchy places it, add_node lists it. Its text, path and instance name then agree,
// the lookups find it, and a snapshot read back into another name space names it the same.
struct PLACE_CASE {
  const char* where;      // "" the root netlist, "8" the child netlist of blackbox "box"
  const char* text;       // the atom's text before it is placed
  const char* name;       // the name given first (relative path), nullptr for none
  const char* hierarchy;  // nullptr: set_hierarchy(nullptr); "": the root; else a relative path
  const char* placed;     // the atom's text afterwards
  const char* path;       // its path and its name's relative path ("" for no name)
  const char* error;      // the internal error's condition text, "" for none
};

const PLACE_CASE k_places[] = {
    {"", "", "u1|q(n)", nullptr, "u1|q(n)", "u1|q(n)", ""},
    {"", "old", "fresh", nullptr, "fresh", "fresh", ""},
    {"8", "", "box|u1|q(n)", nullptr, "u1|q(n)", "box|u1|q(n)", ""},
    {"", "", "a", "u1", "u1|a", "u1|a", ""},
    {"", "", "u1|q(n)", "", "q(n)", "q(n)", ""},
    {"8", "", "box|x2", "box|u1", "u1|x2", "box|u1|x2", ""},
    {"8", "t|leaf", nullptr, "box|u1", "u1|leaf", "box|u1|leaf", ""},
    {"", "keep|me", nullptr, nullptr, "keep|me", "keep|me", ""},
    {"8", "", "u1|q(n)", nullptr, "", "", "the atom's name lies in its netlist's part of the name tree"},
    {"8", "", "box", nullptr, "", "", "the atom's name lies in its netlist's part of the name tree"},
    {"8", "", "a", "u1", "", "", "the atom's name lies in its netlist's part of the name tree"},
    {"", "", nullptr, "u1", "", "", "the hierarchy takes the atom's leaf name"},
};

TEST_F(HdbNetlistNames, SetHierarchyPlacesAnAtomMadeBesideOthers) {
  for (const PLACE_CASE& c : k_places) {
    SCOPED_TRACE(std::string(c.where) + " " + (c.name != nullptr ? c.name : "-") + " in " +
                 (c.hierarchy != nullptr ? c.hierarchy : "-"));
    HDB_NAME_MGR names;
    HDB_NAMESPACE* space = names.create_namespace("top");
    NETLIST_PTR top = build();
    top->set_namespace(space);
    CDB_ATOM_NETLIST* home = *c.where == '\0' ? top.get() : at(*top, c.where)->cast_to_blackbox()->get_child_netlist();
    CDB_ATOM_NODE* atom = CDB_ATOM_FACTORY::create_node(*home, CDB_ATOM_DRAVON_FF_ENUM, false);
    atom->set_name(c.text);
    if (c.name != nullptr) atom->set_instance_name(platform::test::make_name(space, c.name));
    HDB_INSTANCE_NAME* hierarchy = c.hierarchy == nullptr  ? nullptr
                                   : *c.hierarchy == '\0' ? space->get_rooted_at()
                                                          : space->find_name(c.hierarchy);
    if (*c.error != '\0') {
      EXPECT_EQ(platform::test::internal_error_text([&] { atom->set_hierarchy(hierarchy); }), c.error);
      continue;
    }
    atom->set_hierarchy(hierarchy);
    home->add_node(atom);
    EXPECT_EQ(atom->get_name().str(), c.placed);
    EXPECT_EQ(atom->get_string_hpath(), c.path);
    HDB_INSTANCE_NAME* name = atom->get_instance_name();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name, space->find_name(c.path));
    EXPECT_EQ(top->find_atom_by_path(c.path), atom);
    EXPECT_EQ(top->find_atom_by_instance_name_id(name->get_id()), atom);

    HDB_NAME_MGR later;
    HDB_NAMESPACE* again = later.create_namespace("top");
    std::unique_ptr<CDB_ATOM_NETLIST> loaded;
    std::string error;
    ASSERT_TRUE(platform::cdb_netlist_from_json(platform::cdb_netlist_to_json(*top), "placed.json", &loaded, &error))
        << error;
    loaded->set_namespace(again);
    const CDB_ATOM_NODE* back = loaded->find_atom_by_path(c.path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_instance_name(), again->find_name(c.path));
  }
}

// Without a name space the atom keeps its text; a hierarchy cannot be given then, nor one of
// another name space.
TEST_F(HdbNetlistNames, SetHierarchyNeedsTheNetlistsNameSpace) {
  NETLIST_PTR top = build();
  CDB_ATOM_NODE* atom = at(*top, "0");
  atom->set_hierarchy(nullptr);
  EXPECT_EQ(atom->get_name().str(), "a");
  EXPECT_EQ(platform::test::internal_error_text([&] { atom->set_hierarchy(ns->get_rooted_at()); }),
            "a hierarchy for an atom that no name space names");
  top->set_namespace(ns);
  HDB_NAMESPACE* other = mgr.create_namespace("other");
  EXPECT_EQ(platform::test::internal_error_text([&] { atom->set_hierarchy(other->get_rooted_at()); }),
            "the hierarchy belongs to the name space that names the netlist");
  EXPECT_EQ(atom->get_instance_name(), ns->find_name("a"));
}

}  // namespace
