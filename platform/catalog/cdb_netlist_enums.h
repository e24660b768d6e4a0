// Small enums of the atom netlist: physical implementations (register modes), global types of
// input terms, delay-chain kinds and delay-chain settings, each from its table
// (dev_phys_impls.def, cdb_iterm_global_types.def, db_delay_chain_types.def, db_delay_values.def).
#pragma once

// Overview
//   Each enum has enumerator names and a second text (ENUM_STRING_REP_USER): the mode symbol of a
//   physical implementation ("LAB" for LAB_FF), the translator name of a global type, the dump text
//   of a delay chain ("PAD TO CORE") or setting ("OFF"). dsym_get_max_enum<E>() is the largest value
//   plus one. Mode symbols live in the namespace of tag DEV_PHYS_IMPL_NAMESPACE, filled before the
//   tag hands out its namespace symbol, so modal atoms compare their mode with symbols interned once.

#include "platform/catalog/cat_tables.h"
#include "platform/catalog/db_port_types.h"
#include "platform/symbols/ksym.h"

enum DEV_PHYS_IMPL_ENUM : int {
#define DEV_PHYS_IMPL_ROW(name, value, symbol) name = value,
#include "platform/catalog/dev_phys_impls.def"
#undef DEV_PHYS_IMPL_ROW
};

enum CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM : int {
#define CDB_GLOBAL_TYPE_ROW(name, value, text) name = value,
#include "platform/catalog/cdb_iterm_global_types.def"
#undef CDB_GLOBAL_TYPE_ROW
  CDB_ATOM_ITERM_GLOBAL_TYPE_BEGIN = 0,
  CDB_ATOM_ITERM_GLOBAL_TYPE_END = platform::cat_max_plus_one({
#define CDB_GLOBAL_TYPE_ROW(name, value, text) value,
#include "platform/catalog/cdb_iterm_global_types.def"
#undef CDB_GLOBAL_TYPE_ROW
  }),
  CDB_ATOM_ITERM_GLOBAL_TYPE_MAX = CDB_ATOM_ITERM_GLOBAL_TYPE_END,
};

enum DB_DELAY_CHAIN_TYPE : int {
#define DB_DELAY_CHAIN_ROW(name, value, text) name = value,
#include "platform/catalog/db_delay_chain_types.def"
#undef DB_DELAY_CHAIN_ROW
};

enum DB_DELAY_VALUE_TYPE : int {
#define DB_DELAY_VALUE_ROW(name, value, text) name = value,
#include "platform/catalog/db_delay_values.def"
#undef DB_DELAY_VALUE_ROW
};

// Namespace tag of the mode symbols of physical implementations.
struct DEV_PHYS_IMPL_NAMESPACE {
  static const char* name();  // "DEV_PHYS_IMPL"; fills the namespace first
};

template <>
unsigned dsym_get_max_enum<DEV_PHYS_IMPL_ENUM>();
template <>
unsigned dsym_get_max_enum<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>();
template <>
unsigned dsym_get_max_enum<DB_DELAY_CHAIN_TYPE>();
template <>
unsigned dsym_get_max_enum<DB_DELAY_VALUE_TYPE>();

// Enumerator name or second text; null for a value outside the table.
const char* dsym_enum_to_string(DEV_PHYS_IMPL_ENUM value, ENUM_STRING_REPS rep = ENUM_STRING_REP_NAME);
const char* dsym_enum_to_string(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM value,
                                ENUM_STRING_REPS rep = ENUM_STRING_REP_NAME);
const char* dsym_enum_to_string(DB_DELAY_CHAIN_TYPE value, ENUM_STRING_REPS rep = ENUM_STRING_REP_NAME);
const char* dsym_enum_to_string(DB_DELAY_VALUE_TYPE value, ENUM_STRING_REPS rep = ENUM_STRING_REP_NAME);
// Value of an enumerator name or second text; false when unknown.
bool dsym_string_to_enum(const char* text, DEV_PHYS_IMPL_ENUM* out);
bool dsym_string_to_enum(const char* text, CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM* out);
bool dsym_string_to_enum(const char* text, DB_DELAY_CHAIN_TYPE* out);
bool dsym_string_to_enum(const char* text, DB_DELAY_VALUE_TYPE* out);

// The mode symbol of a physical implementation; null outside the table.
KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE> dsym_enum_to_symbol(DEV_PHYS_IMPL_ENUM value);
// The physical implementation of a mode symbol; the max ("none") for a symbol that names none.
DEV_PHYS_IMPL_ENUM dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE> symbol);
