// Tables of the small netlist enums.
#include "platform/catalog/cdb_netlist_enums.h"

namespace {

using platform::CAT_NAME_TABLE;

constexpr const char* k_phys_impl_namespace = "DEV_PHYS_IMPL";

const CAT_NAME_TABLE& phys_impls() {
  // The mode symbols, not the enumerator names, are the namespace's symbols.
  static const CAT_NAME_TABLE table(
      std::vector<CAT_NAME_TABLE::OWNED_ROW>{
#define DEV_PHYS_IMPL_ROW(name, value, symbol) {value, #name, symbol},
#include "platform/catalog/dev_phys_impls.def"
#undef DEV_PHYS_IMPL_ROW
      },
      k_phys_impl_namespace, true);
  return table;
}

constexpr CAT_NAME_TABLE::ROW k_global_rows[] = {
#define CDB_GLOBAL_TYPE_ROW(name, value, text) {value, #name, text},
#include "platform/catalog/cdb_iterm_global_types.def"
#undef CDB_GLOBAL_TYPE_ROW
};
constexpr CAT_NAME_TABLE::ROW k_delay_chain_rows[] = {
#define DB_DELAY_CHAIN_ROW(name, value, text) {value, #name, text},
#include "platform/catalog/db_delay_chain_types.def"
#undef DB_DELAY_CHAIN_ROW
};
constexpr CAT_NAME_TABLE::ROW k_delay_value_rows[] = {
#define DB_DELAY_VALUE_ROW(name, value, text) {value, #name, text},
#include "platform/catalog/db_delay_values.def"
#undef DB_DELAY_VALUE_ROW
};

const CAT_NAME_TABLE& global_types() {
  static const CAT_NAME_TABLE table(k_global_rows);
  return table;
}
const CAT_NAME_TABLE& delay_chains() {
  static const CAT_NAME_TABLE table(k_delay_chain_rows);
  return table;
}
const CAT_NAME_TABLE& delay_values() {
  static const CAT_NAME_TABLE table(k_delay_value_rows);
  return table;
}

const char* represent(const CAT_NAME_TABLE& table, int value, ENUM_STRING_REPS rep) {
  return rep == ENUM_STRING_REP_USER ? table.text_of(value) : table.name_of(value);
}

template <typename E>
bool lookup(const CAT_NAME_TABLE& table, const char* text, E* out) {
  int value = 0;
  if (text == nullptr || !table.value_of(text, &value)) return false;
  *out = static_cast<E>(value);
  return true;
}

}  // namespace

static_assert(CDB_ATOM_ITERM_GLOBAL_TYPE_END == 13);

const char* DEV_PHYS_IMPL_NAMESPACE::name() {
  phys_impls();
  return k_phys_impl_namespace;
}

template <>
unsigned dsym_get_max_enum<DEV_PHYS_IMPL_ENUM>() {
  return phys_impls().size();
}
template <>
unsigned dsym_get_max_enum<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>() {
  return global_types().size();
}
template <>
unsigned dsym_get_max_enum<DB_DELAY_CHAIN_TYPE>() {
  return delay_chains().size();
}
template <>
unsigned dsym_get_max_enum<DB_DELAY_VALUE_TYPE>() {
  return delay_values().size();
}

const char* dsym_enum_to_string(DEV_PHYS_IMPL_ENUM value, ENUM_STRING_REPS rep) {
  return represent(phys_impls(), value, rep);
}
const char* dsym_enum_to_string(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM value, ENUM_STRING_REPS rep) {
  return represent(global_types(), value, rep);
}
const char* dsym_enum_to_string(DB_DELAY_CHAIN_TYPE value, ENUM_STRING_REPS rep) {
  return represent(delay_chains(), value, rep);
}
const char* dsym_enum_to_string(DB_DELAY_VALUE_TYPE value, ENUM_STRING_REPS rep) {
  return represent(delay_values(), value, rep);
}

bool dsym_string_to_enum(const char* text, DEV_PHYS_IMPL_ENUM* out) {
  return lookup(phys_impls(), text, out);
}
bool dsym_string_to_enum(const char* text, CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM* out) {
  return lookup(global_types(), text, out);
}
bool dsym_string_to_enum(const char* text, DB_DELAY_CHAIN_TYPE* out) {
  return lookup(delay_chains(), text, out);
}
bool dsym_string_to_enum(const char* text, DB_DELAY_VALUE_TYPE* out) {
  return lookup(delay_values(), text, out);
}

KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE> dsym_enum_to_symbol(DEV_PHYS_IMPL_ENUM value) {
  using SCOPED = KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE>;
  return SCOPED::from_symbol(phys_impls().symbol_of(value)).value_or(SCOPED());
}

DEV_PHYS_IMPL_ENUM dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE> symbol) {
  int value = 0;
  if (!phys_impls().value_of(symbol.symbol(), &value))
    return static_cast<DEV_PHYS_IMPL_ENUM>(phys_impls().size());
  return static_cast<DEV_PHYS_IMPL_ENUM>(value);
}
