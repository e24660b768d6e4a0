// Family queries from the family tables.
#include "platform/device/dev_family_manager.h"

#include <algorithm>
#include <array>

namespace {

// Answers questions about families from two constant tables, one row per family with its base and
// one pair per trait a family has. The pairs are folded at compile time into a grid of flags, so a
// trait test is a range check and one lookup, while base and validity queries scan the family
// rows. Nothing here changes at run time, so calls need no order.
struct FAMILY {
  DEV_FAMILY_ENUM family;
  DEV_FAMILY_ENUM base;
};
constexpr FAMILY k_families[] = {
#define DEV_FAMILY_ROW(symbol, number, display, base) {DEV_FAMILY_##symbol, DEV_FAMILY_##base},
#include "platform/device/dev_families.def"
#undef DEV_FAMILY_ROW
};

struct HAS {
  DEV_FAMILY_ENUM family;
  DEV_FAMILY_TRAIT_ENUM trait;
};
constexpr HAS k_has[] = {
#define DEV_FAMILY_HAS_TRAIT(family, trait) {DEV_FAMILY_##family, DEV_FAMILY_TRAIT_##trait},
#include "platform/device/dev_family_trait_sets.def"
#undef DEV_FAMILY_HAS_TRAIT
};

// Trait bits per family value, built at compile time from the pairs.
using TRAIT_BITS = std::array<std::array<bool, DEV_FAMILY_TRAIT_MAX>, DEV_FAMILY_MAX>;
constexpr TRAIT_BITS make_trait_bits() {
  TRAIT_BITS bits{};
  // A pair listed twice just sets its flag again. A number at or above its MAX would index outside
  // the arrays, which constant evaluation rejects, so the build stops.
  for (const HAS& has : k_has) bits[has.family][has.trait] = true;
  return bits;
}
constexpr TRAIT_BITS k_trait_bits = make_trait_bits();

const FAMILY* row_of(DEV_FAMILY_ENUM family) {
  for (const FAMILY& row : k_families) {
    if (row.family == family) return &row;
  }
  return nullptr;
}

}  // namespace

DEV_FAMILY_ENUM DEV_FAMILY_MANAGER::get_base_family_enum(DEV_FAMILY_ENUM family) const {
  const FAMILY* row = row_of(family);
  return row ? row->base : DEV_FAMILY_INVALID;
}

bool DEV_FAMILY_MANAGER::test_trait_of(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait) const {
  // An int cast to the enum can lie outside the grid, and the indexing below has no check of its
  // own.
  if (family < 0 || family >= DEV_FAMILY_MAX || trait < 0 || trait >= DEV_FAMILY_TRAIT_MAX) return false;
  return k_trait_bits[family][trait];
}

bool DEV_FAMILY_MANAGER::is_real_family(DEV_FAMILY_ENUM family) const {
  return family != DEV_FAMILY_GENERIC && row_of(family) != nullptr;
}

std::string DEV_FAMILY_MANAGER::get_family_name(DEV_FAMILY_ENUM family) const {
  return dstr_get_user_string(family);
}

std::vector<DEV_FAMILY_ENUM> DEV_FAMILY_MANAGER::get_families() const {
  std::vector<DEV_FAMILY_ENUM> families;
  // Families come out in table order, so the ascending result depends on the rows being listed by
  // number.
  for (const FAMILY& row : k_families) {
    if (row.family != DEV_FAMILY_GENERIC) families.push_back(row.family);
  }
  return families;
}

std::vector<DEV_FAMILY_TRAIT_ENUM> DEV_FAMILY_MANAGER::get_traits_of(DEV_FAMILY_ENUM family) const {
  std::vector<DEV_FAMILY_TRAIT_ENUM> traits;
  for (int t = 0; t < DEV_FAMILY_TRAIT_MAX; ++t) {
    if (test_trait_of(family, static_cast<DEV_FAMILY_TRAIT_ENUM>(t)))
      traits.push_back(static_cast<DEV_FAMILY_TRAIT_ENUM>(t));
  }
  return traits;
}
