// The generic catalogue name table: lookups, aliases, symbols and the checks of a broken table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/catalog/cat_tables.h"
#include "platform/messages/msg_internal_error.h"

namespace {

using platform::CAT_NAME_TABLE;

// Exercises the table that ties a catalogue value to a name, an optional user text, aliases and
// interned symbols, together with the append-only list and the affix stripper. Tables are built
// from borrowed rows or from rows they take over, then asked in both directions, with values and
// keys that have no row mixed in. Rules about unique keys and valid values are enforced in the
// constructor, so a table that exists can be read without further checks.
TEST(CatNameTable, SparseRowsAnswerByValueNameTextAliasAndSymbol) {
  const CAT_NAME_TABLE::ROW rows[] = {{7, "T_CLOCK", "clk"}, {2, "T_DATA", nullptr}, {40, "T_FAR", "far"}};
  const CAT_NAME_TABLE::ALIAS aliases[] = {{"T_CLK", "T_CLOCK"}};
  const CAT_NAME_TABLE table(rows, aliases, "TEST_CAT_TABLE_NS");

  // The size is the largest value plus one, 40 + 1 = 41, and not the number of rows, which is 3.
  EXPECT_EQ(table.size(), 41u);
  EXPECT_EQ(table.row_count(), 3u);
  // Values come back in ascending order although the rows were given as 7, 2, 40.
  EXPECT_EQ(table.values(), (std::vector<int>{2, 7, 40}));
  EXPECT_STREQ(table.name_of(7), "T_CLOCK");
  EXPECT_STREQ(table.text_of(7), "clk");
  EXPECT_EQ(table.text_of(2), nullptr);
  for (int hole : {-1, 0, 3, 39, 41}) {
    EXPECT_EQ(table.name_of(hole), nullptr) << hole;
    EXPECT_FALSE(table.contains(hole)) << hole;
    EXPECT_TRUE(table.symbol_of(hole).is_null()) << hole;
  }
  int value = -1;
  for (const char* key : {"T_CLOCK", "clk", "T_CLK"}) {
    ASSERT_TRUE(table.value_of(key, &value)) << key;
    EXPECT_EQ(value, 7) << key;
  }
  // Lookups by string respect case.
  EXPECT_FALSE(table.value_of("t_clock", &value));

  const KSYM ns = KSYM::find_namespace("TEST_CAT_TABLE_NS");
  EXPECT_EQ(table.namespace_symbol(), ns);
  EXPECT_EQ(table.symbol_of(7), KSYM::get(ns, "T_CLOCK"));
  // Aliases are interned as symbols next to the names, and lead to the value of the row they stand
  // for.
  ASSERT_TRUE(table.value_of(KSYM::get(ns, "T_CLK"), &value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(table.value_of(KSYM::get(ns, "clk"), &value)) << "texts are not symbols";
  // A symbol with the right name but from another namespace is refused, so equal spellings in two
  // tables cannot be mixed up.
  EXPECT_FALSE(table.value_of(KSYM::use(KSYM::use_namespace("OTHER_NS"), "T_CLOCK"), &value));
}

// The index by value keeps pages only where rows are: every value of a wide, sparse range, with rows
// at both edges of pages, in pages of their own and far apart, answers as the rows say.
TEST(CatNameTable, EveryValueOfASparseRangeFindsItsRowOrNone) {
  // Must stay in ascending order, since the loop below walks it alongside the range. The pairs 31
  // and 32, 63 and 64, 1023 and 1024 lie on both sides of a multiple of 32.
  const std::vector<int> values = {0, 1, 31, 32, 63, 64, 95, 1000, 1023, 1024, 21651, 24807};
  std::vector<std::string> names;
  for (int value : values) names.push_back("V" + std::to_string(value));
  // Filled only after names is complete, because each row keeps a pointer into a string there and
  // a growing vector would move the strings.
  std::vector<CAT_NAME_TABLE::ROW> rows;
  // Rows in no order of value, as a .def file may list them.
  for (size_t i = values.size(); i-- > 0;) rows.push_back({values[i], names[i].c_str(), nullptr});
  const CAT_NAME_TABLE table(rows, {}, nullptr);
  ASSERT_EQ(table.size(), 24808u);
  size_t next = 0;
  for (int value = -2; value <= 24900; ++value) {
    // next points at the first value not yet met, so a row is expected exactly when the counter
    // reaches it; every other number, from -2 to past the end, must find nothing.
    const bool has_row = next < values.size() && values[next] == value;
    ASSERT_EQ(table.contains(value), has_row) << value;
    if (has_row) {
      ASSERT_STREQ(table.name_of(value), names[next].c_str()) << value;
      ++next;
    } else {
      ASSERT_EQ(table.name_of(value), nullptr) << value;
    }
  }
}

TEST(CatNameTable, OwnedRowsMayInternTheirTexts) {
  std::vector<CAT_NAME_TABLE::OWNED_ROW> rows = {{394, "LAB_FF_T", "LAB_T"}, {396, "LUT_FF_T", ""}};
  // The last argument makes the symbols come from the texts: row 394 is interned as LAB_T and not
  // as LAB_FF_T. An empty text counts as none and reads back as null.
  const CAT_NAME_TABLE table(std::move(rows), "TEST_CAT_OWNED_NS", true);
  // The rows died with the constructor's argument: the texts are the table's own copies.
  EXPECT_STREQ(table.name_of(394), "LAB_FF_T");
  EXPECT_STREQ(table.text_of(394), "LAB_T");
  EXPECT_STREQ(table.name_of(396), "LUT_FF_T");
  EXPECT_EQ(table.text_of(396), nullptr);
  int value = -1;
  for (const char* key : {"LAB_FF_T", "LAB_T"}) {
    ASSERT_TRUE(table.value_of(key, &value)) << key;
    EXPECT_EQ(value, 394) << key;
  }
  const KSYM ns = KSYM::find_namespace("TEST_CAT_OWNED_NS");
  EXPECT_EQ(table.symbol_of(394), KSYM::get(ns, "LAB_T"));
  EXPECT_EQ(table.symbol_of(396), KSYM::get(ns, "LUT_FF_T")) << "a row without text interns its name";
  EXPECT_TRUE(KSYM::get(ns, "LAB_FF_T").is_null());
}

// A table that breaks an invariant is an internal error while it is built.
TEST(CatNameTable, BrokenTablesAreInternalErrors) {
  struct CASE {
    const char* what;
    std::vector<CAT_NAME_TABLE::ROW> rows;
    std::vector<CAT_NAME_TABLE::ALIAS> aliases;
  };
  // Names, texts and aliases share one set of keys, and a key may lead to only one value: a second
  // row with text A clashes with the row named A.
  const std::vector<CASE> cases = {
      {"repeated value", {{1, "A", nullptr}, {1, "B", nullptr}}, {}},
      {"repeated name", {{1, "A", nullptr}, {2, "A", nullptr}}, {}},
      {"text equal to another name", {{1, "A", nullptr}, {2, "B", "A"}}, {}},
      {"repeated text", {{1, "A", "x"}, {2, "B", "x"}}, {}},
      {"negative value", {{-1, "A", nullptr}}, {}},
      {"empty name", {{1, "", nullptr}}, {}},
      {"alias of an unknown name", {{1, "A", nullptr}}, {{"B", "NOPE"}}},
      {"alias equal to a name", {{1, "A", nullptr}, {2, "B", nullptr}}, {{"B", "A"}}},
  };
  for (const CASE& c : cases) {
    EXPECT_THROW(CAT_NAME_TABLE(c.rows, c.aliases, nullptr), platform::internal_error) << c.what;
  }
}

TEST(CatAppendOnly, PublishesInOrderAndRefusesBeyondCapacity) {
  platform::CAT_APPEND_ONLY<std::string> list(2);
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.at(0), nullptr);
  EXPECT_TRUE(list.push(std::make_unique<std::string>("a")));
  EXPECT_TRUE(list.push(std::make_unique<std::string>("b")));
  // A full list refuses the push and stays as it was: the size remains 2 and both entries are
  // still there.
  EXPECT_FALSE(list.push(std::make_unique<std::string>("c")));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(*list.at(0), "a");
  EXPECT_EQ(*list.at(1), "b");
  EXPECT_EQ(list.at(2), nullptr);
}

TEST(CatStripAffixes, RemovesTheFirstMatchingPrefixAndTheSuffix) {
  EXPECT_EQ(platform::cat_strip_affixes("CDB_ATOM_FF_ENUM", {"CDB_ATOM_BASIC_", "CDB_ATOM_"}, "_ENUM"), "FF");
  // Prefixes are tried in the order given, so the longer one has to come first; with CDB_ATOM_ in
  // front, BASIC_GENERIC would be left.
  EXPECT_EQ(platform::cat_strip_affixes("CDB_ATOM_BASIC_GENERIC", {"CDB_ATOM_BASIC_", "CDB_ATOM_"}, "_ENUM"),
            "GENERIC");
  EXPECT_EQ(platform::cat_strip_affixes("PLAIN", {"CDB_"}, "_ENUM"), "PLAIN");
  // The suffix may take up the whole name, which leaves an empty string.
  EXPECT_EQ(platform::cat_strip_affixes("_ENUM", {}, "_ENUM"), "");
}

}  // namespace
