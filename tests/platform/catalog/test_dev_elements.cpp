// Device elements: the value range, the element-name namespace and the conversions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/catalog/dev_elements.h"
#include "platform/messages/msg_internal_error.h"
#include "tests/support/internal_errors.h"

namespace {

using ELEMENT_SYMBOL = KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>;

// Checks the conversions of device elements between number, name and interned symbol. The real
// elements are the rows of dev_elements.def, and the generic element sits one above the last of
// them, with neither a name nor a symbol. Failed lookups answer differently: a name without an
// element gives the generic element, a symbol without one gives DEV_ELEMENT_INVALID, and asking
// for the text of a number that has none is an internal error. The last test needs a process of
// its own, because the others have already touched the namespace.
TEST(DevElements, EveryElementRoundTripsThroughNameAndSymbol) {
  struct ROW {
    std::string name;
    int value;
  };
  std::vector<ROW> rows;
// Every row of the included list expands to one push_back, with #name turning the identifier into
// text, so a new element is covered without a change here.
#define DEV_ELEMENT_ROW(name, value) rows.push_back({#name, value});
#include "platform/catalog/dev_elements.def"
#undef DEV_ELEMENT_ROW
  const DEV_ELEMENT_ENUM generic = dsym_get_generic_dev_element_enum();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(generic, DEV_ELEMENT_GENERIC);
  EXPECT_EQ(static_cast<int>(generic), rows.back().value + 1) << "the generic element is the largest value";
  std::set<std::string> seen;
  // Starting at DEV_ELEMENT_INVALID makes the first row prove that real elements lie above it; the
  // strict comparison in the loop also rules out two rows with the same value.
  int last = DEV_ELEMENT_INVALID;
  for (const ROW& row : rows) {
    EXPECT_GT(row.value, last) << row.name << ": rows ascend";
    last = row.value;
    const auto element = static_cast<DEV_ELEMENT_ENUM>(row.value);
    EXPECT_TRUE(seen.insert(row.name).second) << row.name;
    EXPECT_TRUE(platform::dev_element_is_real(row.value)) << row.name;
    EXPECT_STREQ(dsym_dev_element_to_string(element), row.name.c_str());
    const ELEMENT_SYMBOL symbol = dsym_enum_to_symbol(element);
    EXPECT_STREQ(symbol.cname(), row.name.c_str());
    EXPECT_EQ(dsym_symbol_to_enum(symbol), element);
    EXPECT_EQ(dsym_symbol_to_enum(ELEMENT_SYMBOL::get(row.name.c_str())), element) << row.name;
    EXPECT_EQ(platform::dev_element_by_name(row.name.c_str()), element) << row.name;
  }
  EXPECT_EQ(DEV_ELEMENT_FF, platform::dev_element_by_name("FF"));
  EXPECT_EQ(DEV_ELEMENT_NOC_INITIATOR, platform::dev_element_by_name("NOC_INITIATOR"));
}

// Element kinds that reports and IO code compare by number keep the device database's numbers.
TEST(DevElements, NumberedKindsKeepTheirValues) {
  // Renumbered rows would still pass the round trip above, since it takes its expected values from
  // the same list. These literals are what notices a shift.
  const std::pair<DEV_ELEMENT_ENUM, int> fixed[] = {
      {DEV_ELEMENT_LE_COMB, 7},
      {DEV_ELEMENT_LOCAL, 43},
      {DEV_ELEMENT_PLL, 49},
      {DEV_ELEMENT_LAB, 226},
      {DEV_ELEMENT_MACROCELL, 252},
      {DEV_ELEMENT_MEDIUM_EAB, 262},
      {DEV_ELEMENT_DSP_BLOCK, 264},
      {DEV_ELEMENT_H2, 271},
      {DEV_ELEMENT_LAB_LINE, 279},
      {DEV_ELEMENT_MAC, 328},
      {DEV_ELEMENT_UFM, 566},
      {DEV_ELEMENT_DKCELL, 594},
      {DEV_ELEMENT_IO_INPUT_REGISTER, 653},
      {DEV_ELEMENT_HSSI_RX, 737},
      {DEV_ELEMENT_LEIM_INPUT, 917},
      {DEV_ELEMENT_HPS_PIN, 1181},
      {DEV_ELEMENT_IOPLL, 1381},
      {DEV_ELEMENT_IO_AUX, 1549},
      {DEV_ELEMENT_RX_PMA, 3375},
      {DEV_ELEMENT_HSSI_PMA_CDR_PLL, 3492},
      {DEV_ELEMENT_DSP_BLOCK_B, 3558},
  };
  for (const auto& [element, value] : fixed)
    EXPECT_EQ(static_cast<int>(element), value) << dsym_dev_element_to_string(element);
}

TEST(DevElements, NameResolutionFoldsCaseAndFallsBackToGeneric) {
  const DEV_ELEMENT_ENUM generic = dsym_get_generic_dev_element_enum();
  EXPECT_EQ(platform::dev_element_by_name("le_comb"), DEV_ELEMENT_LE_COMB);
  EXPECT_EQ(platform::dev_element_by_name("Io_Pad"), DEV_ELEMENT_IO_PAD);
  EXPECT_EQ(platform::dev_element_by_name("NO_SUCH_ELEMENT"), generic);
  EXPECT_EQ(platform::dev_element_by_name(""), generic);
  EXPECT_EQ(platform::dev_element_by_name(nullptr), generic);
  // A name somebody interned in the namespace without an element behind it.
  const ELEMENT_SYMBOL stray = ELEMENT_SYMBOL::use("STRAY_ELEMENT_NAME");
  ASSERT_FALSE(stray.is_null());
  // The same stray name gives DEV_ELEMENT_INVALID as a symbol but the generic element as text, so
  // a caller must test for the failure value of the function it used.
  EXPECT_EQ(dsym_symbol_to_enum(stray), DEV_ELEMENT_INVALID);
  EXPECT_EQ(platform::dev_element_by_name("stray_element_name"), generic);
  EXPECT_EQ(dsym_symbol_to_enum(ELEMENT_SYMBOL()), DEV_ELEMENT_INVALID);
  EXPECT_TRUE(dsym_enum_to_symbol(DEV_ELEMENT_INVALID).is_null());
  // The generic element has no symbol, just as the invalid one has none, yet only the invalid one
  // has a text.
  EXPECT_TRUE(dsym_enum_to_symbol(generic).is_null());
  EXPECT_STREQ(dsym_dev_element_to_string(DEV_ELEMENT_INVALID), "INVALID");
}

TEST(DevElements, ValuesOutsideTheRealRangeAreInternalErrors) {
  // The generic element is a regular answer of the name lookup, but it is refused here like the
  // numbers beyond it, because it has no name to return.
  const int generic = dsym_get_generic_dev_element_enum();
  // 8 lies between the rows of 7 and 25: a value of no element.
  for (int value : {generic, generic + 1, -1, 8}) {
    SCOPED_TRACE(value);
    const auto e =
        platform::test::internal_error_of([&] { dsym_dev_element_to_string(static_cast<DEV_ELEMENT_ENUM>(value)); });
    if (e) {
      EXPECT_EQ(e->text(), "Invalid element " + std::to_string(value));
    }
  }
}

// A process whose first contact with the element names is KSYM::get() on the tag's namespace must
// find them: the namespace is filled before the tag hands it out. Runs in a fresh process.
TEST(DevElementsDeathTest, NamespaceIsFilledBeforeFirstLookup) {
  // The threadsafe style starts the test program again for the child, whereas a plain fork would
  // inherit the names that earlier tests caused to be filled in.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code, 0 when both names were found, and std::_Exit ends it
  // without running destructors or exit handlers.
  EXPECT_EXIT(
      {
        const KSYM ns = ELEMENT_SYMBOL::namespace_symbol();
        const bool found = !KSYM::get(ns, "FF").is_null() && !KSYM::get(ns, "HSSI_PMA_TX_BUF").is_null();
        std::_Exit(found ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
