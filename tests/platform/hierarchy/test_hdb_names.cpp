// Instance names: ids, paths in each format, created and synthesized names, searches and flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/netlist_fixtures.h"

namespace {

class HdbNamesTest : public testing::Test {
 protected:
  HDB_INSTANCE_NAME* make(const std::string& path) { return platform::test::make_name(ns, path); }

  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
};

// A path of `levels` levels "d|d|...".
std::string chain(size_t levels, const std::string& leaf = "d") {
  std::string path;
  for (size_t i = 0; i < levels; ++i) path += (i == 0 ? "" : "|") + leaf;
  return path;
}

TEST_F(HdbNamesTest, PathsInEachFormat) {
  HDB_INSTANCE_NAME* q = make("core|fifo|q");
  ASSERT_NE(q, nullptr);
  HDB_INSTANCE_NAME* core = ns->find_name("core");
  core->set_entity("cpu", "work");
  EXPECT_EQ(q->get_short_hpath(), "core|fifo|q");
  EXPECT_EQ(q->get_short_hpath(HDB_HPATH_FULL), "top|core|fifo|q");
  EXPECT_EQ(q->get_short_hpath(HDB_HPATH_ENTITY), "top|cpu:core|fifo|q");
  EXPECT_EQ(q->get_hierarchy_path(), q->get_short_hpath(HDB_HPATH_ENTITY));
  std::string out = "old text";
  q->get_short_hpath(&out, HDB_HPATH_SHORT);
  EXPECT_EQ(out, "core|fifo|q");
  for (HDB_HPATH_FORMAT_TYPE f : {HDB_HPATH_SHORT, HDB_HPATH_FULL, HDB_HPATH_ENTITY}) {
    EXPECT_EQ(ns->get_rooted_at()->get_short_hpath(f), "top");
  }
  // Relative to the root: the root's own path is empty, a child's is its leaf; a wildcard name's
  // is its pattern.
  out = "old text";
  ns->get_rooted_at()->get_relative_path(&out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(core->get_relative_path(), "core");
  EXPECT_EQ(q->get_relative_path(), "core|fifo|q");
  EXPECT_EQ(ns->get_wildcard_name("core|*")->get_relative_path(), "core|*");
  EXPECT_THROW(q->get_short_hpath(static_cast<HDB_HPATH_FORMAT_TYPE>(2)), platform::internal_error);
}

TEST_F(HdbNamesTest, IdsResolveThroughTheManagerAndTheNameSpace) {
  HDB_INSTANCE_NAME* a = make("a");
  HDB_INSTANCE_NAME* b = make("a|b");
  EXPECT_NE(a->get_id(), 0u);
  EXPECT_NE(a->get_id(), b->get_id());
  EXPECT_EQ(mgr.get_instance_name(b->get_id()), b);
  EXPECT_EQ(ns->get_instance_name(b->get_id()), b);
  EXPECT_EQ(mgr.get_instance_name(0), nullptr);
  EXPECT_EQ(mgr.get_instance_name(mgr.get_max_id()), nullptr);
  HDB_NAMESPACE* other = mgr.create_namespace("other");
  EXPECT_EQ(other->get_instance_name(b->get_id()), nullptr) << "names of another name space";
  EXPECT_EQ(mgr.get_cap_inst(), ns) << "the first name space is the cap instance";
  EXPECT_TRUE(mgr.set_cap_inst(other));
  HDB_NAME_MGR foreign;
  EXPECT_FALSE(foreign.set_cap_inst(ns));
}

TEST_F(HdbNamesTest, CreateNameIsIdempotentAndRefusesBadLeaves) {
  HDB_INSTANCE_NAME* a = make("a");
  EXPECT_EQ(HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "a",
                                           HDB_INSTANCE_NAME_FLAG(HDB_INAME_VIRTUAL_INPUT)),
            a);
  EXPECT_TRUE(a->test_flag(HDB_INAME_VIRTUAL_INPUT)) << "flags of a second create are added";
  EXPECT_EQ(ns->get_rooted_at()->get_children().size(), 1u);
  for (const char* bad : {"", "a|b", "tab\there", "nl\n"}) {
    EXPECT_EQ(HDB_INSTANCE_NAME::create_name(a, bad), nullptr) << bad;
  }
  EXPECT_EQ(HDB_INSTANCE_NAME::create_name(nullptr, "x"), nullptr);
  EXPECT_EQ(HDB_INSTANCE_NAME::create_name(ns->get_wildcard_name("a*"), "x"), nullptr);
  // Characters that mean something to patterns or regular expressions are plain in names.
  for (const char* odd : {"data[3]", "a.b", "x+y", "(z)", "^$", "q*"}) {
    HDB_INSTANCE_NAME* n = HDB_INSTANCE_NAME::create_name(a, odd);
    ASSERT_NE(n, nullptr) << odd;
    EXPECT_EQ(ns->find_name(std::string("a|") + odd), n);
  }
  EXPECT_EQ(mgr.create_namespace(""), nullptr);
  EXPECT_EQ(mgr.create_namespace("a|b"), nullptr);
}

// The texts the tree takes as paths of names: every level not empty, no byte below 0x20 nor DEL; a
// netlist file's atom of any other text has no instance name. The tree agrees with the answer.
TEST_F(HdbNamesTest, NamePathsTheTreeTakes) {
  const struct {
    std::string text;
    bool taken;
  } rows[] = {
      {"a", true},
      {"core|fifo|q", true},
      {"", false},
      {"|", false},
      {"|a", false},
      {"a|", false},
      {"a||b", false},
      {"a\tb", false},
      {"a\nb", false},
      {"\x1f", false},
      {" ", true},
      {"~", true},
      {"r\x7f"
       "am",
       false},
      {"\x80", true},
      {"c\x7f|q", false},
      {std::string("a\0b", 3), false},
      // Every spelling of an empty level: leading, trailing, doubled, alone, at the deepest level.
      {"|core|mix[3]", false},
      {"core|mix[3]|", false},
      {"core||mix[3]", false},
      {"||", false},
      {"a|b|c||", false},
      {"a|b|c|d", true},
      // A name has no escapes: a backslash is a character of its level, and "|" separates wherever
      // it stands, inside a synthesis tool's escaped name too.
      {"\\", true},
      {"a|\\|b", true},
      {"\\a|b ", true},
      {"\\a||b ", false},
      {"a|\\||b", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.text));
    EXPECT_EQ(hdb_is_name_path(row.text), row.taken);
    EXPECT_EQ(ns->make_path(ns->get_rooted_at(), row.text) != nullptr, row.taken);
  }
}

// What keeps a text from being a path: nothing, no text at all, an empty level (named before a
// control character when it has both), a control character. A text in pieces is judged as the
// text they make, wherever it is cut, and a piece may be empty.
TEST(HdbNamePathFault, TheFaultOfATextAndOfItsPieces) {
  const struct {
    std::string text;
    HDB_NAME_PATH_FAULT fault;
  } rows[] = {
      {"a", HDB_NAME_PATH_FAULT::NONE},
      {"a|b", HDB_NAME_PATH_FAULT::NONE},
      {"", HDB_NAME_PATH_FAULT::EMPTY},
      {"|", HDB_NAME_PATH_FAULT::EMPTY_LEVEL},
      {"|a", HDB_NAME_PATH_FAULT::EMPTY_LEVEL},
      {"a|", HDB_NAME_PATH_FAULT::EMPTY_LEVEL},
      {"a||b", HDB_NAME_PATH_FAULT::EMPTY_LEVEL},
      {"a\tb", HDB_NAME_PATH_FAULT::CONTROL_CHARACTER},
      {"a|\x7f", HDB_NAME_PATH_FAULT::CONTROL_CHARACTER},
      {"\x01||b", HDB_NAME_PATH_FAULT::EMPTY_LEVEL},
      {"a||\x01", HDB_NAME_PATH_FAULT::EMPTY_LEVEL},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.text));
    EXPECT_EQ(hdb_name_path_fault({row.text}), row.fault);
    for (size_t cut = 0; cut <= row.text.size(); ++cut) {
      const std::string_view text(row.text);
      EXPECT_EQ(hdb_name_path_fault({text.substr(0, cut), "", text.substr(cut)}), row.fault) << cut;
    }
  }
  EXPECT_EQ(hdb_name_path_fault({}), HDB_NAME_PATH_FAULT::EMPTY);
  // Too deep: more levels than the tree takes, the levels of the name it lies below counted; the
  // other faults are named first.
  const std::string deepest = chain(k_hdb_max_name_depth);
  const struct {
    std::string text;
    size_t above;
    HDB_NAME_PATH_FAULT fault;
  } deep_rows[] = {
      {deepest, 0, HDB_NAME_PATH_FAULT::NONE},
      {deepest + "|d", 0, HDB_NAME_PATH_FAULT::TOO_DEEP},
      {deepest, 1, HDB_NAME_PATH_FAULT::TOO_DEEP},
      {"d", k_hdb_max_name_depth - 1, HDB_NAME_PATH_FAULT::NONE},
      {"d", k_hdb_max_name_depth, HDB_NAME_PATH_FAULT::TOO_DEEP},
      {"d|d", k_hdb_max_name_depth - 2, HDB_NAME_PATH_FAULT::NONE},
      {"d|d", k_hdb_max_name_depth - 1, HDB_NAME_PATH_FAULT::TOO_DEEP},
      {deepest + "||d", 0, HDB_NAME_PATH_FAULT::EMPTY_LEVEL},
      {deepest + "|\x01", 0, HDB_NAME_PATH_FAULT::CONTROL_CHARACTER},
      {"", k_hdb_max_name_depth, HDB_NAME_PATH_FAULT::EMPTY},
  };
  for (const auto& row : deep_rows) {
    SCOPED_TRACE(std::to_string(row.text.size()) + " bytes below " + std::to_string(row.above) + " levels");
    EXPECT_EQ(hdb_name_path_fault({row.text}, row.above), row.fault);
    const size_t cut = std::min<size_t>(3, row.text.size());
    EXPECT_EQ(hdb_name_path_fault({std::string_view(row.text).substr(0, cut), std::string_view(row.text).substr(cut)},
                                  row.above),
              row.fault);
  }
  EXPECT_STREQ(hdb_name_path_fault_text(HDB_NAME_PATH_FAULT::TOO_DEEP), "lies more than 256 levels deep");
  EXPECT_STREQ(hdb_name_path_fault_text(HDB_NAME_PATH_FAULT::NONE), "");
  EXPECT_STREQ(hdb_name_path_fault_text(HDB_NAME_PATH_FAULT::EMPTY), "is empty");
  EXPECT_STREQ(hdb_name_path_fault_text(HDB_NAME_PATH_FAULT::EMPTY_LEVEL), "has an empty level");
  EXPECT_STREQ(hdb_name_path_fault_text(HDB_NAME_PATH_FAULT::CONTROL_CHARACTER), "holds a control character");
  // One level: a path without "|".
  for (const char* leaf : {"a", "\\", "data[3]"}) EXPECT_TRUE(hdb_is_name_leaf(leaf)) << leaf;
  for (const char* leaf : {"", "|", "a|b", "a\x1f"}) EXPECT_FALSE(hdb_is_name_leaf(leaf)) << leaf;
}

// Control characters (0x00 .. 0x1f, tab among them) and DEL (0x7f) are refused in a name however it
// is made; the printable neighbours (blank 0x20, '~' 0x7e) and bytes from 0x80 up are plain text.
// Each way of making a name meets each class, at the leaf and at each level of a path.
TEST(HdbNameCharacters, EveryWayOfMakingANameRefusesTheSameCharacters) {
  struct CHARACTER {
    std::string text;
    bool accepted;
  };
  const CHARACTER characters[] = {
      {std::string(1, '\0'), false}, {"\x01", false}, {"\t", false},  {"\x1f", false}, {"\x7f", false},
      {" ", true},                    {"~", true},      {"\x80", true}, {"\xff", true},
  };
  struct WAY {
    const char* name;
    // The name made with `text` in it (where the way puts it), or null when refused.
    std::function<const void*(HDB_NAME_MGR&, HDB_NAMESPACE*, const std::string&)> make;
  };
  using platform::test::NETLIST_BUILDER;
  // An atom of a netlist named in the name space: its text, or a level above it, holds the byte.
  const auto atom_named = [](HDB_NAMESPACE* ns, const std::string& name) -> const void* {
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* atom = b.ff(name);
    b.netlist().set_namespace(ns);
    const void* made = atom->get_instance_name();
    b.netlist().set_namespace(nullptr);
    return made;
  };
  const WAY ways[] = {
      {"create_name", [](HDB_NAME_MGR&, HDB_NAMESPACE* ns, const std::string& t) -> const void* {
         return HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "a" + t + "b");
       }},
      {"create_synthesized_name", [](HDB_NAME_MGR&, HDB_NAMESPACE* ns, const std::string& t) -> const void* {
         return HDB_INSTANCE_NAME::create_synthesized_name(ns->get_rooted_at(), "a" + t + "b", true, false, nullptr);
       }},
      {"make_path, leaf", [](HDB_NAME_MGR&, HDB_NAMESPACE* ns, const std::string& t) -> const void* {
         return ns->make_path(ns->get_rooted_at(), "u|v|a" + t + "b");
       }},
      {"make_path, first level", [](HDB_NAME_MGR&, HDB_NAMESPACE* ns, const std::string& t) -> const void* {
         return ns->make_path(ns->get_rooted_at(), "u" + t + "|v|q");
       }},
      {"make_path, middle level", [](HDB_NAME_MGR&, HDB_NAMESPACE* ns, const std::string& t) -> const void* {
         return ns->make_path(ns->get_rooted_at(), "u|v" + t + "|q");
       }},
      {"create_namespace", [](HDB_NAME_MGR& mgr, HDB_NAMESPACE*, const std::string& t) -> const void* {
         return mgr.create_namespace("top" + t);
       }},
      {"atom name", [&](HDB_NAME_MGR&, HDB_NAMESPACE* ns, const std::string& t) { return atom_named(ns, "a" + t + "b"); }},
      {"atom name, level above", [&](HDB_NAME_MGR&, HDB_NAMESPACE* ns, const std::string& t) {
         return atom_named(ns, "u" + t + "|q");
       }},
  };
  for (const WAY& way : ways) {
    for (const CHARACTER& c : characters) {
      SCOPED_TRACE(std::string(way.name) + ", byte " + std::to_string(static_cast<unsigned char>(c.text[0])));
      HDB_NAME_MGR mgr;
      HDB_NAMESPACE* ns = mgr.create_namespace("top");
      const void* made = way.make(mgr, ns, c.text);
      EXPECT_EQ(made != nullptr, c.accepted);
      // A refused name leaves no level of it behind, as far as the refused level.
      if (!c.accepted) EXPECT_EQ(ns->find_name("u" + c.text), nullptr);
    }
  }
}

// Names lie at most k_hdb_max_name_depth levels below the root, however they are made: each way
// makes a name 1, 2, the deepest allowed and one more level deep, at the leaf of a path and below a
// blackbox's name. A refused path leaves none of its levels behind.
TEST(HdbNameDepth, EveryWayOfMakingANameStopsAtTheDeepestLevel) {
  using platform::test::NETLIST_BUILDER;
  constexpr size_t k_max = k_hdb_max_name_depth;
  struct WAY {
    const char* name;
    // The name made `depth` levels below the root, or null when refused.
    std::function<HDB_INSTANCE_NAME*(HDB_NAMESPACE*, size_t)> make;
  };
  // The parent of a name `depth` levels deep: made by make_path, the root for depth 1.
  const auto parent_of = [](HDB_NAMESPACE* ns, size_t depth) {
    return depth == 1 ? ns->get_rooted_at() : ns->make_path(ns->get_rooted_at(), chain(depth - 1, "p"));
  };
  // An atom named with `text` below a blackbox named `box` (none when empty).
  const auto atom_named = [](HDB_NAMESPACE* ns, const std::string& box, const std::string& text) {
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* atom = nullptr;
    if (box.empty()) {
      atom = b.ff(text);
    } else {
      NETLIST_BUILDER inside = b.child(b.box(box, {}, {}), "sub");
      atom = inside.ff(text);
    }
    b.netlist().set_namespace(ns);
    HDB_INSTANCE_NAME* made = atom->get_instance_name();
    b.netlist().set_namespace(nullptr);
    return made;
  };
  const WAY ways[] = {
      {"create_name", [&](HDB_NAMESPACE* ns, size_t d) { return HDB_INSTANCE_NAME::create_name(parent_of(ns, d), "x"); }},
      {"create_synthesized_name",
       [&](HDB_NAMESPACE* ns, size_t d) {
         return HDB_INSTANCE_NAME::create_synthesized_name(parent_of(ns, d), "x", false, false, nullptr);
       }},
      {"create_synthesized_name, made unique",
       [&](HDB_NAMESPACE* ns, size_t d) {
         HDB_INSTANCE_NAME* parent = parent_of(ns, d);
         (void)HDB_INSTANCE_NAME::create_name(parent, "x");
         bool renamed = false;
         HDB_INSTANCE_NAME* made = HDB_INSTANCE_NAME::create_synthesized_name(parent, "x", true, false, &renamed);
         EXPECT_EQ(renamed, made != nullptr);
         return made;
       }},
      {"make_path from the root", [](HDB_NAMESPACE* ns, size_t d) { return ns->make_path(ns->get_rooted_at(), chain(d)); }},
      {"make_path, two levels below a name",
       [&](HDB_NAMESPACE* ns, size_t d) {
         return d < 2 ? ns->make_path(ns->get_rooted_at(), "x") : ns->make_path(parent_of(ns, d - 1), "x|y");
       }},
      {"atom name", [&](HDB_NAMESPACE* ns, size_t d) { return atom_named(ns, "", chain(d)); }},
      {"atom name below a blackbox",
       [&](HDB_NAMESPACE* ns, size_t d) { return d < 2 ? atom_named(ns, "", "x") : atom_named(ns, chain(d / 2, "b"), chain(d - d / 2)); }},
  };
  for (const WAY& way : ways) {
    for (const size_t depth : {size_t{1}, size_t{2}, k_max - 1, k_max, k_max + 1}) {
      SCOPED_TRACE(std::string(way.name) + ", " + std::to_string(depth) + " levels");
      HDB_NAME_MGR mgr;
      HDB_NAMESPACE* ns = mgr.create_namespace("top");
      HDB_INSTANCE_NAME* made = way.make(ns, depth);
      ASSERT_EQ(made != nullptr, depth <= k_max);
      if (made != nullptr) EXPECT_EQ(made->get_depth(), depth);
    }
  }
  // A path one level too deep makes none of its levels.
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  EXPECT_EQ(ns->make_path(ns->get_rooted_at(), chain(k_max + 1)), nullptr);
  EXPECT_EQ(ns->find_name("d"), nullptr);
  EXPECT_EQ(ns->get_rooted_at()->get_depth(), 0u);
  EXPECT_EQ(ns->get_wildcard_name("d*")->get_depth(), 0u);
  EXPECT_TRUE(hdb_is_name_path(chain(k_max)));
  EXPECT_FALSE(hdb_is_name_path(chain(k_max + 1)));
}

TEST_F(HdbNamesTest, SynthesizedNamesAreMadeUniqueOnRequest) {
  HDB_INSTANCE_NAME* core = make("core");
  HDB_INSTANCE_NAME* user = make("core|buf");
  bool renamed = true;
  EXPECT_EQ(HDB_INSTANCE_NAME::create_synthesized_name(core, "buf", false, false, &renamed), user);
  EXPECT_FALSE(renamed);
  EXPECT_FALSE(user->test_flag(HDB_INAME_SYNTHESIZED)) << "the user's name is not taken over";

  HDB_INSTANCE_NAME* s1 = HDB_INSTANCE_NAME::create_synthesized_name(core, "buf", true, true, &renamed);
  ASSERT_NE(s1, nullptr);
  EXPECT_TRUE(renamed);
  EXPECT_EQ(s1->get_name(), "buf~1");
  EXPECT_TRUE(s1->test_flag(HDB_INAME_SYNTHESIZED));
  EXPECT_TRUE(s1->get_flag().is_registered());
  make("core|buf~2");  // a user name in the way is skipped
  HDB_INSTANCE_NAME* s3 = HDB_INSTANCE_NAME::create_synthesized_name(core, "buf", true, false, &renamed);
  EXPECT_EQ(s3->get_name(), "buf~3");
  EXPECT_FALSE(s3->get_flag().is_registered());

  HDB_INSTANCE_NAME* fresh = HDB_INSTANCE_NAME::create_synthesized_name(core, "new", true, false, &renamed);
  EXPECT_EQ(fresh->get_name(), "new");
  EXPECT_FALSE(renamed);
  EXPECT_EQ(HDB_INSTANCE_NAME::create_synthesized_name(core, "a|b", true, false, nullptr), nullptr);
}

TEST_F(HdbNamesTest, FindInDescendantsExactAndWithWildcards) {
  HDB_INSTANCE_NAME* core = make("core");
  HDB_INSTANCE_NAME* q = make("core|fifo|q");
  HDB_INSTANCE_NAME* star = make("core|fifo|q*");
  HDB_INSTANCE_NAME* dot = make("core|a.b");
  make("core|axb");
  make("other|q");

  EXPECT_EQ(core->find_in_descendants("fifo|q", false, HDB_SCOPE_DESCENDANTS), q);
  EXPECT_EQ(core->find_in_descendants("fifo|q", false, HDB_SCOPE_CHILDREN), nullptr);
  EXPECT_EQ(core->find_in_descendants("fifo|q\\*", false, HDB_SCOPE_DESCENDANTS), star);
  EXPECT_EQ(core->find_in_descendants("a.b", false, HDB_SCOPE_CHILDREN), dot);
  EXPECT_EQ(core->find_in_descendants("nothing", false, HDB_SCOPE_DESCENDANTS), nullptr);
  EXPECT_EQ(core->find_in_descendants("", false, HDB_SCOPE_DESCENDANTS), nullptr);

  EXPECT_EQ(core->find_in_descendants("*|q", true, HDB_SCOPE_DESCENDANTS), q) << "first in depth-first order";
  EXPECT_EQ(core->find_in_descendants("*q\\*", true, HDB_SCOPE_DESCENDANTS), star);
  EXPECT_EQ(core->find_in_descendants("a.b", true, HDB_SCOPE_CHILDREN), dot);
  EXPECT_EQ(core->find_in_descendants("q", true, HDB_SCOPE_CHILDREN), nullptr);
  EXPECT_EQ(ns->get_rooted_at()->find_in_descendants("other|?", true, HDB_SCOPE_DESCENDANTS),
            ns->find_name("other|q"));

  const auto all = ns->get_rooted_at()->find_all_in_descendants("*q*", HDB_SCOPE_DESCENDANTS);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], q);
  EXPECT_EQ(all[1], star);
  EXPECT_EQ(all[2], ns->find_name("other|q"));
  EXPECT_EQ(core->find_all_in_descendants("*", HDB_SCOPE_CHILDREN).size(), 3u);

  // A chain as deep as names go: every level below the first matches "*|d", in depth order; a
  // pattern that only the deepest matches finds it; one whose start no level takes finds none.
  const std::string deepest = chain(k_hdb_max_name_depth);
  HDB_INSTANCE_NAME* bottom = make(deepest);
  ASSERT_NE(bottom, nullptr);
  const auto below = ns->get_rooted_at()->find_all_in_descendants("*|d", HDB_SCOPE_DESCENDANTS);
  ASSERT_EQ(below.size(), k_hdb_max_name_depth - 1);
  for (size_t i = 0; i < below.size(); ++i) EXPECT_EQ(below[i]->get_depth(), i + 2) << i;
  EXPECT_EQ(ns->get_rooted_at()->find_in_descendants(deepest.substr(0, deepest.size() - 1) + "?", true,
                                                      HDB_SCOPE_DESCENDANTS),
            bottom);
  EXPECT_EQ(ns->find_name("d")->find_in_descendants("*d|d", true, HDB_SCOPE_DESCENDANTS), ns->find_name("d|d|d"));
  EXPECT_TRUE(ns->get_rooted_at()->find_all_in_descendants("d|x*", HDB_SCOPE_DESCENDANTS).empty());
}

TEST_F(HdbNamesTest, WildcardNamesStandApartFromTheTree) {
  HDB_INSTANCE_NAME* w = ns->get_wildcard_name("core|*");
  EXPECT_TRUE(w->is_wildcard());
  EXPECT_FALSE(w->is_root());
  EXPECT_EQ(w->get_short_hpath(HDB_HPATH_FULL), "core|*");
  EXPECT_EQ(ns->get_wildcard_name("core|*"), w);
  EXPECT_EQ(ns->find_name("core|*"), nullptr);
  EXPECT_TRUE(ns->get_names().empty());
}

TEST_F(HdbNamesTest, FlagsGroupsAndDesignFacts) {
  HDB_INSTANCE_NAME* a = make("a");
  HDB_INSTANCE_NAME* b = make("b");
  HDB_INSTANCE_NAME* g = make("group");
  a->get_flag().set_registered(true);
  a->get_flag().set_flag(0x4000, true);
  EXPECT_TRUE(a->test_flag(0x4000 | 0x2000));
  EXPECT_FALSE(a->test_flag(0x2000));
  a->get_flag().set_flag(0x4000, false);
  EXPECT_EQ(a->get_flag().get_bits(), static_cast<unsigned>(HDB_INAME_REGISTERED));

  EXPECT_TRUE(a->set_group(g));
  EXPECT_TRUE(b->set_group(g));
  EXPECT_FALSE(g->set_group(g));
  // A group of another name space, or a wildcard name, is no group of a name here: the name stays
  // in its group.
  HDB_NAMESPACE* other = mgr.create_namespace("other");
  HDB_INSTANCE_NAME* foreign = other->make_path(other->get_rooted_at(), "group");
  ASSERT_NE(foreign, nullptr);
  EXPECT_FALSE(a->set_group(foreign));
  EXPECT_FALSE(a->set_group(ns->get_wildcard_name("gr*")));
  EXPECT_EQ(a->get_group(), g);
  EXPECT_EQ(a->get_group(), g);
  EXPECT_EQ(g->get_group_members(), (std::vector<HDB_INSTANCE_NAME*>{a, b}));
  EXPECT_TRUE(a->set_group(nullptr));
  EXPECT_EQ(g->get_group_members(), (std::vector<HDB_INSTANCE_NAME*>{b}));

  b->set_source_location("rtl/b.v", 12);
  EXPECT_EQ(b->get_source_file(), "rtl/b.v");
  EXPECT_EQ(b->get_source_line(), 12);
}

// Compile statuses are flags of their own: setting one leaves the others, clearing takes one
// back, and numbers outside 0 .. 31 are never set.
TEST_F(HdbNamesTest, CompileStatusFlags) {
  struct STEP {
    int status;
    bool on;
    std::vector<int> set_after;  // the statuses of 0 .. 31 that test true after the step
  };
  const STEP steps[] = {
      {3, true, {3}},  {4, true, {3, 4}},   {3, false, {4}},  {0, true, {0, 4}},
      {31, true, {0, 4, 31}}, {32, true, {0, 4, 31}}, {-1, true, {0, 4, 31}}, {4, false, {0, 31}},
  };
  for (int status = -1; status <= 32; ++status) EXPECT_FALSE(ns->test_compile_status(status)) << status;
  for (const STEP& step : steps) {
    ns->set_compile_status(step.status, step.on);
    std::vector<int> set;
    for (int status = 0; status < 32; ++status) {
      if (ns->test_compile_status(status)) set.push_back(status);
    }
    EXPECT_EQ(set, step.set_after) << step.status << (step.on ? " on" : " off");
    EXPECT_FALSE(ns->test_compile_status(32));
    EXPECT_FALSE(ns->test_compile_status(-1));
  }
  EXPECT_FALSE(mgr.create_namespace("other")->test_compile_status(0)) << "each name space has its own";
}

TEST(HdbCurrentNameMgr, ScopedSetterRestoresThePrevious) {
  EXPECT_EQ(hdb_get_current_name_mgr(), nullptr);
  HDB_NAME_MGR outer, inner;
  {
    platform::HDB_SCOPED_CURRENT_NAME_MGR a(&outer);
    EXPECT_EQ(hdb_get_current_name_mgr(), &outer);
    {
      platform::HDB_SCOPED_CURRENT_NAME_MGR b(&inner);
      EXPECT_EQ(hdb_get_current_name_mgr(), &inner);
    }
    EXPECT_EQ(hdb_get_current_name_mgr(), &outer);
  }
  EXPECT_EQ(hdb_get_current_name_mgr(), nullptr);
  {
    HDB_NAME_MGR dying;
    platform::hdb_set_current_name_mgr(&dying);
  }
  EXPECT_EQ(hdb_get_current_name_mgr(), nullptr) << "a manager that goes stops being current";
}

// A scoped cap instance makes its name space the cap instance of its manager and that manager the
// current one, and puts back both as they were: the manager's own earlier cap instance (another name
// space of it, or the same one) and whatever manager was current (none, another, or the same).
TEST(HdbScopedCapInstance, PutsBackTheCapInstanceAndTheCurrentManager) {
  HDB_NAME_MGR design;
  HDB_NAMESPACE* first = design.create_namespace("first");
  HDB_NAMESPACE* second = design.create_namespace("second");
  HDB_NAME_MGR caller;
  caller.create_namespace("caller");
  const struct {
    const char* what;
    HDB_NAMESPACE* cap_before;
    HDB_NAME_MGR* current_before;
  } rows[] = {
      {"another name space was the cap, no manager current", first, nullptr},
      {"another name space was the cap, the caller's manager current", first, &caller},
      {"the same name space was the cap, the design's manager current", second, &design},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(design.set_cap_inst(row.cap_before));
    const platform::HDB_SCOPED_CURRENT_NAME_MGR current(row.current_before);
    {
      const platform::HDB_SCOPED_CAP_INSTANCE scoped(second);
      EXPECT_EQ(design.get_cap_inst(), second);
      EXPECT_EQ(hdb_get_current_name_mgr(), &design);
    }
    EXPECT_EQ(design.get_cap_inst(), row.cap_before);
    EXPECT_EQ(hdb_get_current_name_mgr(), row.current_before);
    {
      const platform::HDB_SCOPED_CAP_INSTANCE none(nullptr);  // changes nothing
      EXPECT_EQ(design.get_cap_inst(), row.cap_before);
      EXPECT_EQ(hdb_get_current_name_mgr(), row.current_before);
    }
  }
}

}  // namespace
