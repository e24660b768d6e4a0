// Lookups of atoms by path: after every kind of edit between two lookups the answer is the one a
// walk of the netlist gives (the first atom of the FLATTEN walk with that path), for duplicate
// names, atoms without a name, escaped names and child netlists; a load builds no table, and many
// threads may look up at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

// What the lookup must answer: the walk itself, with the path as the atom composes it.
CDB_ATOM_NODE* walk_for(CDB_ATOM_NETLIST& netlist, const std::string& path) {
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!atom->get_name_pieces().empty() && atom->get_string_hpath() == path) return atom;
  }
  return nullptr;
}

// Every path an atom of the hierarchy has or had, and texts near them.
std::set<std::string> texts_of(CDB_ATOM_NETLIST& root, std::set<std::string> texts) {
  for (CDB_ATOM_NODE* atom : root.nodes(CDB_TRAVERSE::FLATTEN, true)) {
    const std::string path = atom->get_string_hpath();
    texts.insert(path);
    texts.insert(path + "|");
    texts.insert(path.substr(0, path.size() / 2));
  }
  for (CDB_ATOM_NODE* atom : root.raw_nodes()) texts.insert(atom->get_string_hpath());
  return texts;
}

void expect_lookups_agree(CDB_ATOM_NETLIST& netlist, std::set<std::string>& texts) {
  texts = texts_of(*netlist.get_root(), texts);
  for (const std::string& text : texts) {
    SCOPED_TRACE("text \"" + text + "\"");
    EXPECT_EQ(netlist.find_atom_by_path(text), walk_for(netlist, text));
  }
}

struct EDIT {
  const char* what;
  std::function<void()> apply;
};

TEST(CdbAtomLookup, EveryEditBetweenLookupsIsSeen) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* a = b.lut("a", 1);
  b.lut("dup", 1);
  CDB_ATOM_NODE* dup2 = b.lut("dup", 1);
  b.lut("", 1);  // a netlist file may hold an atom without a name
  CDB_ATOM_NODE* escaped = b.lut("top|\\esc|aped |leaf", 1);
  b.lut("top|\\back\\\\slash\\|x\\", 1);
  CDB_ATOM_BLACKBOX* box = b.box("u|box", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  NETLIST_BUILDER inner = b.child(box, "inner");
  CDB_ATOM_NODE* q = inner.lut("q", 1);
  inner.lut("dup", 1);
  CDB_ATOM_BLACKBOX* deep_box = inner.box("deep", {}, {});
  NETLIST_BUILDER deep = inner.child(deep_box, "deep");
  deep.lut("q", 1);
  CDB_ATOM_BLACKBOX* empty_box = b.box("later", {}, {});
  CDB_ATOM_BLACKBOX* doomed_box = b.box("doomed", {}, {});
  b.child(doomed_box, "doomed").lut("gone", 1);
  CDB_ATOM_NODE* doomed = doomed_box;
  b.lut("u|box|q", 1);  // the same path as the atom inside the box, later in the walk
  CDB_ATOM_NETLIST& top = b.netlist();

  std::set<std::string> texts = {"", "dup", "nothing", "u|box|dup", "u|box|deep|q", "later|new", "a|"};
  expect_lookups_agree(top, texts);

  CDB_ATOM_NODE* added = nullptr;
  const std::vector<EDIT> edits = {
      {"rename to a name taken later in the walk", [&] { a->set_name("dup"); }},
      {"rename the first holder of a name away", [&] { a->set_name("a2"); }},
      {"rename to nothing", [&] { dup2->set_name(""); }},
      {"add an atom with a name in use", [&] { added = b.lut("a2", 1); }},
      {"add an atom with a new name", [&] { b.lut("fresh", 1); }},
      {"remove the first holder of a name", [&] { top.destroy_node(a); }},
      {"rename an escaped name", [&] { escaped->set_name("top|\\esc|aped |leaf2"); }},
      {"rename a blackbox: every path below it", [&] { box->set_name("v|box"); }},
      {"an atom made virtual", [&] { q->set_virtual(true); }},
      {"an atom made real again", [&] { q->set_virtual(false); }},
      {"a child netlist no longer flattened", [&] { inner.netlist().set_flatten_marker(0); }},
      {"a child netlist flattened again", [&] { inner.netlist().set_flatten_marker(1); }},
      {"a child netlist given to a blackbox", [&] { b.child(empty_box, "later").lut("new", 1); }},
      {"a blackbox removed with its child netlist", [&] { top.destroy_node(doomed); }},
      {"an atom in a child netlist removed", [&] {
         CDB_ATOM_NODE* last = deep.netlist().raw_nodes().back();
         deep.netlist().destroy_node(last);
       }},
      {"the atoms added last removed", [&] { top.destroy_node(added); }},
  };
  for (const EDIT& edit : edits) {
    SCOPED_TRACE(edit.what);
    edit.apply();
    expect_lookups_agree(top, texts);
    // A lookup from a child netlist walks only below it (its own boundary ports included).
    expect_lookups_agree(inner.netlist(), texts);
  }
}

TEST(CdbAtomLookup, ALoadBuildsNothingAndTheTablesStaySmall) {
  NETLIST_BUILDER b("top");
  constexpr int k_atoms = 3000;
  std::vector<std::string> names;
  for (int i = 0; i < k_atoms; ++i) {
    names.push_back("top|level" + std::to_string(i % 7) + "|cell~" + std::to_string(i));
    b.lut(names.back(), 1);
  }
  CDB_ATOM_NETLIST& top = b.netlist();
  EXPECT_EQ(top.lookup_bytes(), 0u);
  for (int i = 0; i < k_atoms; i += 97) EXPECT_EQ(top.find_atom_by_path(names[i])->get_string_hpath(), names[i]);
  const size_t bytes = top.lookup_bytes();
  EXPECT_GT(bytes, 0u);
  EXPECT_LE(bytes, 24u * k_atoms);

  // Read from a file, the netlist has built nothing until a lookup asks.
  const std::string path = ::testing::TempDir() + "cdb_atom_lookup.knl.json";
  std::string error;
  ASSERT_TRUE(platform::cdb_write_netlist_file(top, path, &error)) << error;
  std::unique_ptr<CDB_ATOM_NETLIST> loaded;
  ASSERT_TRUE(platform::cdb_read_netlist_file(path, &loaded, &error)) << error;
  std::remove(path.c_str());
  EXPECT_EQ(loaded->lookup_bytes(), 0u);
  EXPECT_NE(loaded->find_atom_by_path(names[5]), nullptr);
  EXPECT_GT(loaded->lookup_bytes(), 0u);
}

// Many threads asking at once after an edit: one builds the tables, every one gets the answers.
TEST(CdbAtomLookup, ManyThreadsLookUpAtOnce) {
  NETLIST_BUILDER b("top");
  std::vector<CDB_ATOM_NODE*> atoms;
  for (int i = 0; i < 2000; ++i) atoms.push_back(b.lut("n" + std::to_string(i), 1));
  for (int round = 0; round < 3; ++round) {
    atoms[round]->set_name("renamed" + std::to_string(round));
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        for (size_t i = t; i < atoms.size(); i += 3) {
          if (b.netlist().find_atom_by_path(atoms[i]->get_string_hpath()) != atoms[i]) ++wrong[t];
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t << " round " << round;
    EXPECT_EQ(b.netlist().find_atom_by_path("n" + std::to_string(round)), nullptr);
  }
}

}  // namespace
