// Family queries: base families and family traits, from the compiled family tables.
#pragma once

// Overview
//   A value object; make one on the stack where it is needed:
//       if (DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_CGA_SUPPORT)) ...
//   Nothing is read from files: families, base families and traits are the rows of
//   dev_families.def, dev_family_traits.def and dev_family_trait_sets.def.

#include <string>
#include <vector>

#include "platform/device/dev_enums.h"

class DEV_FAMILY_MANAGER {
 public:
  // The family a family builds on; DEV_FAMILY_INVALID for a value that is no family.
  DEV_FAMILY_ENUM get_base_family_enum(DEV_FAMILY_ENUM family) const;
  // False for a family or trait value without a row.
  bool test_trait_of(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait) const;
  bool has_new_ddb_support(DEV_FAMILY_ENUM family) const {
    return test_trait_of(family, DEV_FAMILY_TRAIT_HAS_NEW_DDB_SUPPORT);
  }
  // A row of the family table other than GENERIC.
  bool is_real_family(DEV_FAMILY_ENUM family) const;
  // The display name ("Pelgar"); "" for a value that is no family.
  std::string get_family_name(DEV_FAMILY_ENUM family) const;
  // Every family row, GENERIC excluded, ascending.
  std::vector<DEV_FAMILY_ENUM> get_families() const;
  // The traits of a family, ascending.
  std::vector<DEV_FAMILY_TRAIT_ENUM> get_traits_of(DEV_FAMILY_ENUM family) const;
};
