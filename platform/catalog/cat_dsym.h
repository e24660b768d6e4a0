// The dsym_* size, text and lookup functions of a sparse enum, defined once over its name table.
// Internal to the catalogue's sources.
#pragma once

#include "platform/catalog/cat_tables.h"
#include "platform/catalog/db_port_types.h"

namespace platform {

inline const char* cat_represent(const CAT_NAME_TABLE& table, int value, ENUM_STRING_REPS rep) {
  return rep == ENUM_STRING_REP_USER ? table.text_of(value) : table.name_of(value);
}

template <typename E>
bool cat_lookup(const CAT_NAME_TABLE& table, const char* text, E* out) {
  int value = 0;
  if (text == nullptr || !table.value_of(text, &value)) return false;
  *out = static_cast<E>(value);
  return true;
}

}  // namespace platform

// Defines dsym_get_max_enum<ENUM>, dsym_enum_to_string(ENUM, rep) and dsym_string_to_enum(text, ENUM*)
// over the table that TABLE() returns.
#define CAT_DEFINE_DSYM_ACCESSORS(ENUM, TABLE)                                 \
  template <>                                                                  \
  unsigned dsym_get_max_enum<ENUM>() {                                         \
    return TABLE().size();                                                     \
  }                                                                            \
  const char* dsym_enum_to_string(ENUM value, ENUM_STRING_REPS rep) {          \
    return platform::cat_represent(TABLE(), value, rep);                       \
  }                                                                            \
  bool dsym_string_to_enum(const char* text, ENUM* out) { return platform::cat_lookup(TABLE(), text, out); }
