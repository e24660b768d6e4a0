// Port-type tables: sizes, names, symbols and lookups.
#include "platform/catalog/db_port_types.h"

#include "platform/catalog/cat_dsym.h"
#include "platform/catalog/cat_tables.h"

namespace {

using platform::CAT_NAME_TABLE;

// Converts the values of the three port enums to symbols and back, using rows and aliases expanded
// from the .def files. Each enum has one name table, built on the first call of inputs(),
// outputs() or buried() and shared from then on by the conversions and the namespace tags. A
// conversion picks the table of its enum and leaves the lookup to it, so the three port kinds
// never mix.
constexpr CAT_NAME_TABLE::ROW k_input_rows[] = {
#define DB_PORT(name, value, text) {value, #name, text},
#include "platform/catalog/db_input_ports.def"
#undef DB_PORT
};
// DB_PORT expands to nothing here, so the same .def file yields only its alias rows, each pairing
// a second name with the first name of the port.
constexpr CAT_NAME_TABLE::ALIAS k_input_aliases[] = {
#define DB_PORT(name, value, text)
#define DB_PORT_ALIAS(alias, name) {#alias, #name},
#include "platform/catalog/db_input_ports.def"
#undef DB_PORT_ALIAS
#undef DB_PORT
};
constexpr CAT_NAME_TABLE::ROW k_output_rows[] = {
#define DB_PORT(name, value, text) {value, #name, text},
#include "platform/catalog/db_output_ports.def"
#undef DB_PORT
};
constexpr CAT_NAME_TABLE::ALIAS k_output_aliases[] = {
#define DB_PORT(name, value, text)
#define DB_PORT_ALIAS(alias, name) {#alias, #name},
#include "platform/catalog/db_output_ports.def"
#undef DB_PORT_ALIAS
#undef DB_PORT
};
constexpr CAT_NAME_TABLE::ROW k_buried_rows[] = {
#define DB_PORT(name, value, text) {value, #name, text},
#include "platform/catalog/db_buried_ports.def"
#undef DB_PORT
};

constexpr const char* k_input_namespace = "DB_INPUT_PORT_TYPE";
constexpr const char* k_output_namespace = "DB_OUTPUT_PORT_TYPE";
constexpr const char* k_buried_namespace = "DB_BURIED_PORT_TYPE";

const CAT_NAME_TABLE& inputs() {
  static const CAT_NAME_TABLE table(k_input_rows, k_input_aliases, k_input_namespace);
  return table;
}
const CAT_NAME_TABLE& outputs() {
  static const CAT_NAME_TABLE table(k_output_rows, k_output_aliases, k_output_namespace);
  return table;
}
const CAT_NAME_TABLE& buried() {
  static const CAT_NAME_TABLE table(k_buried_rows, {}, k_buried_namespace);
  return table;
}


// The fallback is the table's size, which is the largest port value plus one and so never a real
// port: with a largest value of 9, a symbol that names no port gives 10. Callers must compare
// against that maximum before they use the result as a port.
template <typename E>
E from_symbol(const CAT_NAME_TABLE& table, KSYM symbol) {
  int value = 0;
  if (!table.value_of(symbol, &value)) return static_cast<E>(table.size());
  return static_cast<E>(value);
}

}  // namespace

CAT_DEFINE_DSYM_ACCESSORS(DB_INPUT_PORT_TYPE, inputs)
CAT_DEFINE_DSYM_ACCESSORS(DB_OUTPUT_PORT_TYPE, outputs)
CAT_DEFINE_DSYM_ACCESSORS(DB_BURIED_PORT_TYPE, buried)

const char* DB_INPUT_PORT_TYPE_NAMESPACE::name() {
  // The call is made for its side effect: the table must exist before the namespace name is handed
  // out, or a lookup in the namespace could miss the port names.
  inputs();
  return k_input_namespace;
}
const char* DB_OUTPUT_PORT_TYPE_NAMESPACE::name() {
  outputs();
  return k_output_namespace;
}
const char* DB_BURIED_PORT_TYPE_NAMESPACE::name() {
  buried();
  return k_buried_namespace;
}



KSYM dsym_enum_to_symbol(DB_INPUT_PORT_TYPE value) {
  return inputs().symbol_of(value);
}
KSYM dsym_enum_to_symbol(DB_OUTPUT_PORT_TYPE value) {
  return outputs().symbol_of(value);
}
KSYM dsym_enum_to_symbol(DB_BURIED_PORT_TYPE value) {
  return buried().symbol_of(value);
}

DB_INPUT_PORT_TYPE dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> symbol) {
  return from_symbol<DB_INPUT_PORT_TYPE>(inputs(), symbol);
}
DB_OUTPUT_PORT_TYPE dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE> symbol) {
  return from_symbol<DB_OUTPUT_PORT_TYPE>(outputs(), symbol);
}
DB_BURIED_PORT_TYPE dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DB_BURIED_PORT_TYPE_NAMESPACE> symbol) {
  return from_symbol<DB_BURIED_PORT_TYPE>(buried(), symbol);
}
