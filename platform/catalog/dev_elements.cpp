// Device-element table, its name namespace and the conversions.
#include "platform/catalog/dev_elements.h"

#include <string>

#include "platform/base/gen_helpers.h"
#include "platform/catalog/cat_tables.h"
#include "platform/catalog/dsym_dev_element_enum_sys.h"
#include "platform/catalog/dsym_enum_text.h"

namespace {

using platform::CAT_NAME_TABLE;

// Maps device elements to their names and symbols and back, over one table expanded from
// dev_elements.def. The table is built on first use by elements(), and the namespace tag, the
// conversions and the validity test all go through it. The invalid and generic elements have no
// row, so each conversion handles them by its own rule: an error, a null symbol or a fallback
// value.
constexpr const char* k_namespace = "DEV_LOCATION_ELEMENT";

constexpr CAT_NAME_TABLE::ROW k_rows[] = {
#define DEV_ELEMENT_ROW(name, value) {DEV_ELEMENT_##name, #name, nullptr},
#include "platform/catalog/dev_elements.def"
#undef DEV_ELEMENT_ROW
};

// Ascending rows make the generic element (last row plus one) the largest value.
constexpr bool rows_ascend() {
  // Starting from the invalid element also forces the first row above 0. The enum gives the
  // generic element the last row's value plus one, so rows 3, 7 give 8, while rows 7, 3 would give
  // 4, below a real element.
  int last = DEV_ELEMENT_INVALID;
  for (const auto& row : k_rows) {
    if (row.value <= last) return false;
    last = row.value;
  }
  return last + 1 == DEV_ELEMENT_GENERIC;
}
static_assert(rows_ascend(), "dev_elements.def rows must ascend; the generic element follows the last");

const CAT_NAME_TABLE& elements() {
  static const CAT_NAME_TABLE table(k_rows, {}, k_namespace);
  return table;
}

}  // namespace

const char* DEV_LOCATION_ELEMENT_NAMESPACE::name() {
  elements();
  return k_namespace;
}

DEV_ELEMENT_ENUM dsym_get_generic_dev_element_enum() {
  return DEV_ELEMENT_GENERIC;
}

const std::vector<DEV_ELEMENT_ENUM>& dsym_get_dev_element_enums() {
  static const std::vector<DEV_ELEMENT_ENUM> all = [] {
    // Follows the row order, which rows_ascend() proves ascending, so no sort is needed.
    std::vector<DEV_ELEMENT_ENUM> list;
    for (const auto& row : k_rows) list.push_back(static_cast<DEV_ELEMENT_ENUM>(row.value));
    return list;
  }();
  return all;
}

int dsym_get_max_dev_element_enum() {
  return static_cast<int>(DEV_ELEMENT_GENERIC) + 1;
}

DEV_ELEMENT_ENUM dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE> symbol) {
  int value = 0;
  if (!elements().value_of(symbol.symbol(), &value)) return DEV_ELEMENT_INVALID;
  return static_cast<DEV_ELEMENT_ENUM>(value);
}

const char* dsym_dev_element_to_string(DEV_ELEMENT_ENUM element) {
  if (element == DEV_ELEMENT_INVALID) return "INVALID";
  // Does not return for a generic, out-of-range or gap value, so the lookup below only sees values
  // that have a row.
  if (!platform::dev_element_is_real(element)) dsym_report_invalid_element(element);
  return elements().name_of(element);
}

std::string dsym_dev_element_text(int element) {
  // Tests the value first so that the reporting branch of dsym_dev_element_to_string is never
  // reached.
  if (element == DEV_ELEMENT_INVALID || platform::dev_element_is_real(element))
    return dsym_dev_element_to_string(static_cast<DEV_ELEMENT_ENUM>(element));
  return std::to_string(element);
}

KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE> dsym_enum_to_symbol(DEV_ELEMENT_ENUM element) {
  const KSYM symbol = elements().symbol_of(element);
  // A null or unscoped result becomes the null symbol of the namespace instead of an empty
  // optional.
  return KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>::from_symbol(symbol).value_or(
      KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>());
}

namespace platform {

DEV_ELEMENT_ENUM dev_element_by_name(const char* name) {
  if (name == nullptr) return dsym_get_generic_dev_element_enum();
  std::string upper(name);
  // The lookup is by exact text, so the copy is raised to upper case first: "ff" finds "FF".
  gen_toupper(upper);
  const auto symbol = KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>::get(upper.c_str());
  const DEV_ELEMENT_ENUM element = dsym_symbol_to_enum(symbol);
  return element == DEV_ELEMENT_INVALID ? dsym_get_generic_dev_element_enum() : element;
}

bool dev_element_is_real(int value) {
  // The range test alone is not enough because the values are sparse: with rows 3 and 7, the value
  // 5 passes it and only contains() rejects it.
  return value > DEV_ELEMENT_INVALID && value < DEV_ELEMENT_GENERIC && elements().contains(value);
}

}  // namespace platform
