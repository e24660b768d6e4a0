// Tests of run-time sized enum tables and the value holders bound to them.
#include "platform/symbols/ktl_enum.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using platform::KTL_ENUM_TRANSLATOR;

// A name's position is its value, so this order must match the enumerators of MODE: "FAST" at
// index 1 is MODE::FAST.
constexpr const char* MODE_NAMES[] = {"SLOW", "FAST", "AUTO"};
enum class MODE { SLOW, FAST, AUTO };

const KTL_ENUM_TRANSLATOR& modes() {
  // Built on the first call and kept until the program ends, so holders bound to it in any test
  // can go on using it. value() throws if the name list is refused.
  static const KTL_ENUM_TRANSLATOR s_modes =
      KTL_ENUM_TRANSLATOR::from_names("ktl_enum_test.MODE", MODE_NAMES).value();
  return s_modes;
}

TEST(KtlEnumTranslator, NamesValuesAndSymbolsAgree) {
  const KTL_ENUM_TRANSLATOR& t = modes();
  // Stops here on a wrong size, because an empty table would let the loop below pass without
  // checking anything.
  ASSERT_EQ(t.size(), 3);
  EXPECT_STREQ(t.get_name(), "ktl_enum_test.MODE");
  for (int v = 0; v < t.size(); ++v) {
    SCOPED_TRACE(v);
    EXPECT_STREQ(t.name_of(v), MODE_NAMES[v]);
    EXPECT_EQ(t.value_of(MODE_NAMES[v]), v);
    EXPECT_EQ(t.value_of(std::string(MODE_NAMES[v])), v);
    const KSYM sym = t.symbol_of(v);
    EXPECT_EQ(sym, KSYM::get(t.get_namespace(), MODE_NAMES[v]))
        << "values are symbols of the enum's namespace";
    EXPECT_EQ(t.name_of(v), sym.cname()) << "name text is the symbol's stable text";
    EXPECT_EQ(t.value_of(sym), v);
  }
}

TEST(KtlEnumTranslator, OutOfRangeAndUnknownAnswerNullOrSize) {
  const KTL_ENUM_TRANSLATOR& t = modes();
  // 3 is the first value past the end, the same number value_of returns for an unknown name.
  // Passing such a result on to name_of therefore gives null and not a wrong name.
  for (const int v : {-1, 3, 4, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(t.name_of(v), nullptr);
    EXPECT_TRUE(t.symbol_of(v).is_null());
  }
  // The cast gives the null entry the type of the other elements; a bare nullptr would keep the
  // list's type from being deduced.
  for (const char* name : {"fast", "FAST ", "", "UNKNOWN", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(name == nullptr ? "(null)" : name);
    EXPECT_EQ(t.value_of(name), t.size());
  }
  // Symbols that are not entries of the table: the same text in another namespace, a name
  // interned into the enum's namespace by someone else, the null symbol.
  EXPECT_EQ(t.value_of(KSYM::use(KSYM::use_namespace("ktl_enum_test.OTHER"), "FAST")), t.size());
  // Adds "EXTRA" to the namespace but not to the table, whose size stays 3: being in the enum's
  // namespace does not make a symbol one of its values.
  EXPECT_EQ(t.value_of(KSYM::use(t.get_namespace(), "EXTRA")), t.size());
  EXPECT_EQ(t.value_of(KSYM::NULL_VALUE()), t.size());
}

TEST(KtlEnumTranslator, BadNameListsAreRejected) {
  struct CASE {
    const char* what;
    const char* enum_name;
    std::vector<const char*> names;
  };
  const std::vector<CASE> cases = {
      {"repeated name", "ktl_enum_test.BAD1", {"A", "B", "A"}},
      {"empty name", "ktl_enum_test.BAD2", {"A", ""}},
      {"null name", "ktl_enum_test.BAD3", {"A", nullptr}},
      {"no enum name", nullptr, {"A"}},
      {"empty enum name", "", {"A"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(KTL_ENUM_TRANSLATOR::from_names(c.enum_name, c.names).has_value());
  }
  const auto empty = KTL_ENUM_TRANSLATOR::from_names("ktl_enum_test.EMPTY", {});
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->size(), 0);
  // Not found is reported as size(), which is 0 here, so a caller must compare the result with
  // size() and not take 0 for the first entry.
  EXPECT_EQ(empty->value_of("A"), 0);
}

TEST(KtlEnumTranslator, AddAtLoadKeepsInsertionOrder) {
  // Two tables of one enum namespace filled in different orders: values follow each table's own
  // insertion order, symbols follow the names.
  KTL_ENUM_TRANSLATOR first("ktl_enum_test.LOADED");
  KTL_ENUM_TRANSLATOR second("ktl_enum_test.LOADED");
  EXPECT_EQ(first.add("X"), 0);
  EXPECT_EQ(first.add("Y"), 1);
  EXPECT_EQ(second.add("Y"), 0);
  EXPECT_EQ(second.add("X"), 1);
  // "X" has value 0 in the first table and 1 in the second, yet both give the same symbol. Symbols
  // can be compared across tables, values cannot.
  EXPECT_EQ(first.symbol_of(0), second.symbol_of(1));
  EXPECT_EQ(first.value_of("Y"), 1);
  EXPECT_EQ(second.value_of("Y"), 0);

  // add reports refusal as -1, unlike value_of, which answers size(). A refused name uses up no
  // value, so the size checked below is still 2.
  EXPECT_EQ(first.add("X"), -1) << "a repeated name is refused";
  EXPECT_EQ(first.add(""), -1);
  EXPECT_EQ(first.add(nullptr), -1);
  EXPECT_EQ(first.size(), 2);
  EXPECT_EQ(first.value_of("X"), 0);

  // A moved table keeps answering: its name index points at symbol texts, not into itself.
  KTL_ENUM_TRANSLATOR moved = std::move(first);
  EXPECT_EQ(moved.value_of("Y"), 1);
  EXPECT_STREQ(moved.name_of(0), "X");
}

TEST(KtlEnumTranslator, FinalizedNamespaceAdmitsOnlyKnownNames) {
  const KSYM ns = KSYM::use_namespace("ktl_enum_test.CLOSED");
  // Interned before closing, so that the table's add can still find it; "NEW" would need a new
  // symbol and is refused.
  KSYM::use(ns, "KNOWN");
  ASSERT_TRUE(KSYM::finalize_namespace(ns));
  KTL_ENUM_TRANSLATOR t("ktl_enum_test.CLOSED");
  EXPECT_EQ(t.add("KNOWN"), 0);
  EXPECT_EQ(t.add("NEW"), -1);
  EXPECT_EQ(t.size(), 1);
}

TEST(KtlEnumHolder, UnboundHolderKnowsNoNames) {
  KTL_ENUM_BASE e;
  EXPECT_EQ(e.get_translator(), nullptr);
  EXPECT_EQ(e.get_value(), 0);
  EXPECT_EQ(e.size(), 0);
  EXPECT_FALSE(e.is_valid());
  EXPECT_EQ(e.name(), nullptr);
  EXPECT_TRUE(e.symbol().is_null());
  // With no table size() is 0, so this 0 means not found, although it equals the holder's starting
  // value.
  EXPECT_EQ(e.value_of("FAST"), 0);
  EXPECT_FALSE(e.set_value_by_name("FAST"));
  // set_value stores the number with no range check, even without a table; is_valid() is what
  // tells whether it names an entry.
  e.set_value(7);
  EXPECT_EQ(e.get_value(), 7);
}

TEST(KtlEnumHolder, BoundHolderAnswersThroughItsTable) {
  KTL_ENUM_BASE e(modes(), 2);
  EXPECT_STREQ(e.name(), "AUTO");
  EXPECT_EQ(e.symbol(), modes().symbol_of(2));
  EXPECT_TRUE(e.set_value_by_name("FAST"));
  EXPECT_EQ(e.get_value(), 1);
  EXPECT_FALSE(e.set_value_by_name("fast"));
  EXPECT_EQ(e.get_value(), 1) << "a failed name lookup leaves the value alone";
  // Stores 3, one past the last entry. The holder accepts it and then reports itself invalid, with
  // no name.
  e.set_value(e.size());
  EXPECT_FALSE(e.is_valid());
  EXPECT_EQ(e.name(), nullptr);
  e.set_value(-1);
  EXPECT_FALSE(e.is_valid());
  EXPECT_TRUE(e.symbol().is_null());
}

// A reader that only knows the base class, as attribute getters fill holders.
void fill(KTL_ENUM_BASE* holder, int value) {
  holder->set_value(value);
}

TEST(KtlEnumHolder, TypedHolderRoundTripsItsEnum) {
  KTL_ENUM_TYPE<MODE> m(modes());
  EXPECT_EQ(m.get_value(), MODE::SLOW);
  // Goes through the base class with a plain int, and the typed getter must then see it as the
  // enumerator: 2 reads back as MODE::AUTO.
  fill(&m, 2);
  EXPECT_EQ(m.get_value(), MODE::AUTO);
  EXPECT_STREQ(m.name_of(MODE::FAST), "FAST");
  EXPECT_EQ(m.symbol_of(MODE::FAST), modes().symbol_of(1));
  EXPECT_EQ(m.value_of("FAST"), MODE::FAST);
  // The not-found answer is the table size cast to MODE. 3 has no enumerator, but a scoped enum is
  // stored as int by default and can hold it.
  EXPECT_EQ(m.value_of("NOPE"), m.max_value());
  EXPECT_EQ(static_cast<int>(m.max_value()), 3);
  m.set_value(MODE::FAST);
  EXPECT_STREQ(m.name(), "FAST");
}

}  // namespace
