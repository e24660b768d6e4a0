// The netlist checks every import runs before it commits, on netlists read from text as an import
// reads them: names held twice in one netlist (each group once, its atoms by id, in walk order),
// names kept in pieces, atoms without a name, and how many problems the text names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/design/khd_import_check.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_term_window.h"
#include "tests/support/netlist_fixtures.h"

namespace {

// A netlist of logic cells with these names, ids from 0, nothing connected.
std::string cells(const std::vector<std::string>& names) {
  std::string text =
      R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[)";
  for (size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "\n" : ",\n") + std::string(R"({"id":)") + std::to_string(i) +
            R"(,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":")" + names[i] +
            R"(","in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0]]})";
  }
  return text + "\n]}}\n";
}

// A cell "a" beside a blackbox "u" whose child holds cells of these names (ids 2, 3, ...).
std::string boxed(const std::vector<std::string>& inside) {
  std::string text =
      R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[
{"id":0,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"a","in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0]]},
{"id":1,"type":"CDB_ATOM_BLACKBOX_ENUM","name":"u","wys":387,"child":{"name":"u","flatten":1,"modifiable":true,"atoms":[)";
  for (size_t i = 0; i < inside.size(); ++i) {
    text += (i == 0 ? "\n" : ",\n") + std::string(R"({"id":)") + std::to_string(i + 2) +
            R"(,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":")" + inside[i] +
            R"(","in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0]]})";
  }
  return text + "\n]}}\n]}}\n";
}

// A cell "a" beside a blackbox of that name whose child holds cells of these names (ids 2, 3, ...).
std::string box_named(const std::string& box, const std::vector<std::string>& inside) {
  std::string text = boxed(inside);
  const std::string from = R"("name":"u")";
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
    text.replace(at, from.size(), R"("name":")" + box + "\"");
  return text;
}

std::string empty_level(const std::string& name, int id) {
  return "atom \"" + name + "\" (#" + std::to_string(id) + ") has a name with an empty level";
}

// A name of `levels` levels "d|d|...".
std::string chain(size_t levels) {
  std::string path = "d";
  for (size_t i = 1; i < levels; ++i) path += "|d";
  return path;
}

std::string too_deep(const std::string& name, int id, bool below_boxes) {
  return "atom \"" + name + "\" (#" + std::to_string(id) + ") has a name that lies more than 256 levels deep" +
         (below_boxes ? " with its blackboxes' names" : "");
}

// n names that are each held twice: "d0" at ids 2i and 2i + 1.
std::vector<std::string> pairs(size_t n) {
  std::vector<std::string> names;
  for (size_t i = 0; i < n; ++i) names.insert(names.end(), 2, "d" + std::to_string(i));
  return names;
}

std::string shared(const std::string& ids, const std::string& name, const std::string& netlist = "top") {
  return "atoms " + ids + " share the name \"" + name + "\" in netlist \"" + netlist + "\"";
}

TEST(KhdImportCheck, NamesHeldTwiceInOneNetlistAreNamedOnceWithTheirAtoms) {
  struct CASE {
    const char* title;
    std::string text;
    size_t atoms;
    std::vector<std::string> problems;
    size_t count;  // all problems found
  };
  const std::vector<std::string> five(5, "x");
  const std::vector<std::string> six(6, "x");
  constexpr size_t k_max = k_hdb_max_name_depth;
  const CASE cases[] = {
      {"distinct names", cells({"a", "b", "c"}), 3, {}, 0},
      {"one name twice", cells({"a", "b", "a"}), 3, {shared("#0 and #2", "a")}, 1},
      {"three times", cells({"a", "a", "b", "a"}), 4, {shared("#0, #1 and #3", "a")}, 1},
      // Five atoms are named in full; from the sixth on they are counted.
      {"five atoms named", cells(five), 5, {shared("#0, #1, #2, #3 and #4", "x")}, 1},
      {"the sixth counted", cells(six), 6, {shared("#0, #1, #2, #3, #4 and 1 more", "x")}, 1},
      // Groups come in the order their first atom is walked, whatever their names' order.
      {"two groups", cells({"z", "b", "z", "b"}), 4, {shared("#0 and #2", "z"), shared("#1 and #3", "b")}, 2},
      // Names kept in pieces ("a|b" as a prefix and a leaf) compare as their whole texts.
      {"pieces of one text",
       cells({"a|b", "ab", "a", "b", "a|b|c", "a|bc", "a|b"}),
       7,
       {shared("#0 and #6", "a|b")},
       1},
      {"a bar at either end",
       cells({"|a", "a|", "a", "|a"}),
       4,
       {empty_level("|a", 0), empty_level("a|", 1), empty_level("|a", 3), shared("#0 and #3", "|a")},
       4},
      {"names differing in their last byte", cells({"core|r[0]", "core|r[1]"}), 2, {}, 0},
      {"an atom without a name", cells({"a", ""}), 2, {"atom #1 has no name"}, 1},
      // A name of the parent may stand again inside a blackbox, not twice in one netlist.
      {"the parent's name inside a box", boxed({"a", "u"}), 4, {}, 0},
      {"twice inside a box", boxed({"b", "c", "b"}), 5, {shared("#2 and #4", "b", "u")}, 1},
      // Names holding a control character (a NUL byte, a line end, a tab, DEL), in the leaf or in the
      // prefix of a name kept in pieces, are refused and shown with the character as \xNN. The bytes
      // on either side of the control characters (blank, "~", UTF-8) are not.
      {"a NUL byte", cells({"a", "b\\u0000c"}), 2, {"atom \"b\\x00c\" (#1) has a name holding a control character"}, 1},
      {"the last control character and DEL",
       cells({"x\\u001f", "x\x7f"}),
       2,
       {"atom \"x\\x1f\" (#0) has a name holding a control character",
        "atom \"x\\x7f\" (#1) has a name holding a control character"},
       2},
      {"a line end in a prefix, a tab in a leaf",
       cells({"a\\nb|c", "a|b\\tc"}),
       2,
       {"atom \"a\\x0ab|c\" (#0) has a name holding a control character",
        "atom \"a|b\\x09c\" (#1) has a name holding a control character"},
       2},
      {"the bytes beside the control characters", cells({"a b", "~", "caf\xc3\xa9", "a|b c"}), 4, {}, 0},
      {"a NUL name held twice",
       cells({"n\\u0000", "n\\u0000"}),
       2,
       {"atom \"n\\x00\" (#0) has a name holding a control character",
        "atom \"n\\x00\" (#1) has a name holding a control character", shared("#0 and #1", "n\\x00")},
       3},
      // A name with an empty level, which the name tree refuses: each spelling, kept whole, in
      // pieces ("a||b" is the prefix "a|" and the leaf "b"), or written as JSON escapes. A
      // backslash escapes nothing: a level of it, or a "|" beside it, is a level like any other.
      {"empty levels",
       cells({"core||mix[3]", "|core|mix[3]", "core|mix[3]|", "|", "||", "core\\u007c\\u007cmix"}),
       6,
       {empty_level("core||mix[3]", 0), empty_level("|core|mix[3]", 1), empty_level("core|mix[3]|", 2),
        empty_level("|", 3), empty_level("||", 4), empty_level("core||mix", 5)},
       6},
      {"levels beside them", cells({"core|mix[3]", "c|m", "a|\\\\|b", "\\\\a|b ", "\\\\"}), 5, {}, 0},
      {"an escape beside an empty level", cells({"a|\\\\||b", "\\\\a||b "}), 2,
       {empty_level("a|\\||b", 0), empty_level("\\a||b ", 1)}, 2},
      // Below a blackbox the atom's own name is judged; a name with a control character is named
      // for that alone.
      {"empty levels inside a box",
       boxed({"|b", "b|", "c||d", "ok", "x\\u0001|"}),
       7,
       {empty_level("|b", 2), empty_level("b|", 3), empty_level("c||d", 4),
        "atom \"x\\x01|\" (#6) has a name holding a control character"},
       4},
      // A blackbox so named is named once; the atoms below it, whose names are right, are not.
      {"a box with an empty level", box_named("u|", {"x", "y"}), 4, {empty_level("u|", 1)}, 1},
      {"a box with a right name", box_named("u|v", {"x", "y"}), 4, {}, 0},
      // Names as deep as the tree goes, and one level deeper: a name's own levels, and those of the
      // blackbox names above it. A blackbox too deep is named once, not its atoms.
      {"the deepest names", cells({chain(k_max), chain(k_max + 1), "d"}), 3, {too_deep(chain(k_max + 1), 1, false)}, 1},
      {"deep below a box",
       box_named(chain(k_max - 2), {"x|y", "x|y|z", "x"}),
       5,
       {too_deep("x|y|z", 3, true)},
       1},
      {"a box as deep as names go", box_named(chain(k_max), {"x", "y"}), 4,
       {too_deep("x", 2, true), too_deep("y", 3, true)}, 2},
      {"a box too deep", box_named(chain(k_max + 1), {"x", "y"}), 4, {too_deep(chain(k_max + 1), 1, false)}, 1},
      // Twenty problems are kept word for word, the rest counted.
      {"twenty groups", cells(pairs(20)), 40, {}, 20},
      {"twenty-one groups", cells(pairs(21)), 42, {}, 21},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.title);
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    std::string error;
    ASSERT_TRUE(platform::cdb_netlist_from_json(c.text, "t.json", &netlist, &error)) << error;
    const platform::KHD_IMPORT_CHECK check = platform::khd_check_netlist_for_import(netlist.get());
    EXPECT_EQ(check.atoms, c.atoms);
    EXPECT_EQ(check.problem_count, c.count);
    EXPECT_EQ(check.passed(), c.count == 0);
    EXPECT_EQ(check.problems.size(), std::min(c.count, platform::k_khd_import_check_kept));
    if (!c.problems.empty()) {
      EXPECT_EQ(check.problems, c.problems);
    }
  }
}

TEST(KhdImportCheck, TheTextNamesTheKeptProblemsAndCountsTheRest) {
  const auto check_of = [](const std::string& text) {
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    std::string error;
    EXPECT_TRUE(platform::cdb_netlist_from_json(text, "t.json", &netlist, &error)) << error;
    return platform::khd_check_netlist_for_import(netlist.get());
  };
  EXPECT_EQ(platform::khd_import_check_text(check_of(cells({"a", "b"}))), "");
  EXPECT_EQ(platform::khd_import_check_text(check_of(cells({"a", "b", "b", "a"}))),
            shared("#0 and #3", "a") + "; " + shared("#1 and #2", "b"));
  const std::string twenty = platform::khd_import_check_text(check_of(cells(pairs(20))));
  EXPECT_EQ(twenty.rfind(shared("#0 and #1", "d0") + "; ", 0), 0u) << twenty;
  EXPECT_EQ(twenty.substr(twenty.size() - shared("#38 and #39", "d19").size()), shared("#38 and #39", "d19"));
  const std::string more = platform::khd_import_check_text(check_of(cells(pairs(22))));
  EXPECT_EQ(more.find("d20"), std::string::npos) << more;
  EXPECT_TRUE(more.ends_with(shared("#38 and #39", "d19") + "; and 2 more problems")) << more;

  const platform::KHD_IMPORT_CHECK none = platform::khd_check_netlist_for_import(nullptr);
  EXPECT_FALSE(none.passed());
  EXPECT_EQ(platform::khd_import_check_text(none), "the design holds no netlist");
}

// A netlist whose connections the test breaks the way a damaged database would: "a" drives s0, s1
// and s2 (ids 2 to 4), "b" drives s3 (id 5), and t (id 6) has its input tied to GND. The netlist's own calls keep both ends of a connection in
// step, so a fault is made by rewriting one 32-bit link or count of a term in place; every rewrite is
// put back before the netlist goes (its teardown walks the lists).
class KhdImportCheckLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    m_a = platform::test::NETLIST_BUILDER::out(m_build.lut("a", 1), DB_COMB_OUT);
    m_b = platform::test::NETLIST_BUILDER::out(m_build.lut("b", 1), DB_COMB_OUT);
    for (int i = 0; i < 4; ++i) {
      m_sinks.push_back(platform::test::NETLIST_BUILDER::in(m_build.lut("s" + std::to_string(i), 1), DB_DATA_A));
      m_build.wire(i < 3 ? m_a : m_b, m_sinks.back());
    }
    CDB_ATOM_NODE* t = m_build.lut("t", 1);
    m_build.gnd(t, DB_DATA_A);
    m_tied = platform::test::NETLIST_BUILDER::in(t, DB_DATA_A);
    ASSERT_TRUE(platform::khd_check_netlist_for_import(&m_build.netlist()).passed());
  }
  void TearDown() override {
    for (auto it = m_rewrites.rbegin(); it != m_rewrites.rend(); ++it) std::memcpy(it->at, &it->was, 4);
    std::string problem;
    EXPECT_TRUE(m_build.netlist().verify(&problem)) << problem;
  }

  // Rewrites the one word of the term that holds `from`.
  template <class TERM>
  void rewrite(TERM* term, uint32_t from, uint32_t to) {
    auto* bytes = reinterpret_cast<unsigned char*>(term);
    unsigned char* found = nullptr;
    int count = 0;
    for (size_t at = 0; at + 4 <= sizeof(TERM); at += 4) {
      uint32_t word;
      std::memcpy(&word, bytes + at, 4);
      if (word != from) continue;
      found = bytes + at;
      ++count;
    }
    ASSERT_EQ(count, 1) << "the word to rewrite is not the only one of its value";
    m_rewrites.push_back({found, from});
    std::memcpy(found, &to, 4);
  }
  static uint32_t ref(const void* anchor, const void* target) { return platform::cdb_term_ref(anchor, target); }

  platform::test::NETLIST_BUILDER m_build{"top"};
  CDB_ATOM_OTERM* m_a = nullptr;
  CDB_ATOM_OTERM* m_b = nullptr;
  std::vector<CDB_ATOM_ITERM*> m_sinks;
  CDB_ATOM_ITERM* m_tied = nullptr;
  struct REWRITE {
    unsigned char* at;
    uint32_t was;
  };
  std::vector<REWRITE> m_rewrites;
};

// Each way the two ends of a connection can disagree is named, once: a list entry whose source is
// another output, a count that is not the list's length (a list cut short, a count too high, a list
// that loops back on itself), and inputs that name more sources than the lists hold, or fewer.
TEST_F(KhdImportCheckLinks, ConnectionsThatDisagreeFromTheirTwoEndsAreNamed) {
  const std::string count_off = "atom \"a\" (#0) has an output whose fan-out count disagrees with its fan-out list";
  const std::string foreign = "atom \"a\" (#0) lists a fan-out whose source is another output";
  const auto totals = [](int sources, int fanouts) {
    return "the netlist's inputs name " + std::to_string(sources) + " sources but its outputs list " +
           std::to_string(fanouts) + " fan-outs";
  };
  struct CASE {
    const char* title;
    std::function<void()> damage;
    std::vector<std::string> problems;
  };
  const std::vector<CASE> cases = {
      {"as built", [] {}, {}},
      // s1 names b as its source while a's list holds it: the walk stops there.
      {"an entry whose source is another output",
       [this] { rewrite(m_sinks[1], ref(m_sinks[1], m_a), ref(m_sinks[1], m_b)); },
       {foreign}},
      // Two such entries: the walk stops at the first, one problem.
      {"two entries whose source is another output",
       [this] {
         rewrite(m_sinks[0], ref(m_sinks[0], m_a), ref(m_sinks[0], m_b));
         rewrite(m_sinks[1], ref(m_sinks[1], m_a), ref(m_sinks[1], m_b));
       },
       {foreign}},
      {"the last entry's source is another output",
       [this] { rewrite(m_sinks[2], ref(m_sinks[2], m_a), ref(m_sinks[2], m_b)); },
       {foreign}},
      // a's list ends after s1; its count still says 3 and s2 still names a.
      {"a list cut short",
       [this] {
         rewrite(m_sinks[1], ref(m_sinks[1], m_sinks[2]), 0);
         rewrite(m_a, ref(m_a, m_sinks[2]), ref(m_a, m_sinks[1]));
       },
       {count_off}},
      {"a count one too high", [this] { rewrite(m_a, 3, 4); }, {count_off, totals(4, 5)}},
      {"a count one too low", [this] { rewrite(m_a, 3, 2); }, {count_off, totals(4, 3)}},
      // s1 leads back to s0: the walk must end all the same.
      {"a list that loops back on itself",
       [this] { rewrite(m_sinks[1], ref(m_sinks[1], m_sinks[2]), ref(m_sinks[1], m_sinks[0])); },
       {count_off}},
      {"a list that loops on its last entry",
       [this] { rewrite(m_sinks[1], ref(m_sinks[1], m_sinks[2]), ref(m_sinks[1], m_sinks[1])); },
       {count_off}},
      // s3 takes the flags of t's input, tied to GND, and keeps its source.
      {"an input tied to a constant and driven",
       [this] {
         uint32_t mine = 0;
         uint32_t tied = 0;
         int differing = 0;
         for (size_t at = 0; at + 4 <= sizeof(CDB_ATOM_ITERM); at += 4) {
           uint32_t a = 0;
           uint32_t b = 0;
           std::memcpy(&a, reinterpret_cast<const unsigned char*>(m_sinks[3]) + at, 4);
           std::memcpy(&b, reinterpret_cast<const unsigned char*>(m_tied) + at, 4);
           if (a == b || a == ref(m_sinks[3], m_b)) continue;  // the same, or the source t lacks
           mine = a;
           tied = b;
           ++differing;
         }
         ASSERT_EQ(differing, 1) << "the flags are not the one other word in which the two inputs differ";
         ASSERT_FALSE(m_sinks[3]->is_constant());
         rewrite(m_sinks[3], mine, tied);
         ASSERT_TRUE(m_sinks[3]->is_constant());
       },
       {"atom \"s3\" (#5) has an input tied to a constant and driven"}},
      // s2 is dropped from a's list and count, but still names a: more sources than fan-outs.
      {"an input on no list",
       [this] {
         rewrite(m_sinks[1], ref(m_sinks[1], m_sinks[2]), 0);
         rewrite(m_a, ref(m_a, m_sinks[2]), ref(m_a, m_sinks[1]));
         rewrite(m_a, 3, 2);
       },
       {totals(4, 3)}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.title);
    c.damage();
    const platform::KHD_IMPORT_CHECK check = platform::khd_check_netlist_for_import(&m_build.netlist());
    EXPECT_EQ(check.atoms, 7u);
    EXPECT_EQ(check.problems, c.problems);
    EXPECT_EQ(check.problem_count, c.problems.size());
    for (auto it = m_rewrites.rbegin(); it != m_rewrites.rend(); ++it) std::memcpy(it->at, &it->was, 4);
    m_rewrites.clear();
  }
}

}  // namespace
