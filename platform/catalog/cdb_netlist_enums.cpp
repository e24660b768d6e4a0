// Tables of the small netlist enums.
#include "platform/catalog/cdb_netlist_enums.h"

#include "platform/catalog/cat_dsym.h"

namespace {

using platform::CAT_NAME_TABLE;

// Shared by the table and DEV_PHYS_IMPL_NAMESPACE::name(), so the symbols are filled into the same
// namespace that the tag reports.
constexpr const char* k_phys_impl_namespace = "DEV_PHYS_IMPL";

// Built on the first call and kept for the life of the process; C++ makes that first
// initialization thread-safe.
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

// Each row pairs a value with its stringized enumerator and its second text. The header expands
// the same .def into the enum, so names and values cannot drift apart.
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


}  // namespace

CAT_DEFINE_DSYM_ACCESSORS(DEV_PHYS_IMPL_ENUM, phys_impls)
CAT_DEFINE_DSYM_ACCESSORS(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM, global_types)
CAT_DEFINE_DSYM_ACCESSORS(DB_DELAY_CHAIN_TYPE, delay_chains)
CAT_DEFINE_DSYM_ACCESSORS(DB_DELAY_VALUE_TYPE, delay_values)

static_assert(CDB_ATOM_ITERM_GLOBAL_TYPE_END == 13);

const char* DEV_PHYS_IMPL_NAMESPACE::name() {
  // Called only for its effect: the table must exist before the namespace name is handed out, or a
  // caller could reach the namespace while it is still unfilled.
  phys_impls();
  return k_phys_impl_namespace;
}




KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE> dsym_enum_to_symbol(DEV_PHYS_IMPL_ENUM value) {
  using SCOPED = KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE>;
  // When from_symbol yields nothing, the result is a default-constructed scoped symbol.
  return SCOPED::from_symbol(phys_impls().symbol_of(value)).value_or(SCOPED());
}

DEV_PHYS_IMPL_ENUM dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE> symbol) {
  int value = 0;
  // On a miss the initial 0 is not returned, since it could pass for a real enumerator; the
  // table's size, cast to the enum, marks "none".
  if (!phys_impls().value_of(symbol.symbol(), &value))
    return static_cast<DEV_PHYS_IMPL_ENUM>(phys_impls().size());
  return static_cast<DEV_PHYS_IMPL_ENUM>(value);
}
