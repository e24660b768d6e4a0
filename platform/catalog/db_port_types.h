// Port types of atom terminals: input, output and buried ports. Values are fixed by the tables in
// db_input_ports.def, db_output_ports.def and db_buried_ports.def; the run-time size of each enum is
// its largest value plus one, and that size stands for "any port" in searches and "no port" in
// stored port fields.
#pragma once

// Overview
//   Each port has an enumerator name ("DB_CLOCK"), a user text ("clk", the name messages and dumps
//   print: representation ENUM_STRING_REP_USER) and a symbol in the namespace named after its enum
//   ("DB_INPUT_PORT_TYPE", "DB_OUTPUT_PORT_TYPE", "DB_BURIED_PORT_TYPE") whose text is the
//   enumerator name. Some ports have a second enumerator name (DB_PORT_ALIAS rows, e.g.
//   DB_IPORT_CLEAR for DB_CLEAR); lookups accept it, conversions to text give the first name.
//   The namespaces are filled on first use of the tables, and at the latest when a scoped symbol
//   of the namespace tag below is first made, so KSYM::get() in them finds every port name.

#include <cstddef>

#include "platform/symbols/ksym.h"

enum DB_INPUT_PORT_TYPE : int {
#define DB_PORT(name, value, text) name = value,
#define DB_PORT_ALIAS(alias, name) alias = name,
#include "platform/catalog/db_input_ports.def"
#undef DB_PORT_ALIAS
#undef DB_PORT
};

enum DB_OUTPUT_PORT_TYPE : int {
#define DB_PORT(name, value, text) name = value,
#define DB_PORT_ALIAS(alias, name) alias = name,
#include "platform/catalog/db_output_ports.def"
#undef DB_PORT_ALIAS
#undef DB_PORT
};

enum DB_BURIED_PORT_TYPE : int {
#define DB_PORT(name, value, text) name = value,
#define DB_PORT_ALIAS(alias, name) alias = name,
#include "platform/catalog/db_buried_ports.def"
#undef DB_PORT_ALIAS
#undef DB_PORT
};

// Namespace tags of the port symbols (see KSYM_SCOPED_SYMBOL).
struct DB_INPUT_PORT_TYPE_NAMESPACE {
  static const char* name();  // "DB_INPUT_PORT_TYPE"; fills the namespace first
};
struct DB_OUTPUT_PORT_TYPE_NAMESPACE {
  static const char* name();  // "DB_OUTPUT_PORT_TYPE"
};
struct DB_BURIED_PORT_TYPE_NAMESPACE {
  static const char* name();  // "DB_BURIED_PORT_TYPE"
};

// The number of values of a port-type enum (its largest value plus one), fixed for the process.
template <typename E>
unsigned dsym_get_max_enum();
template <>
unsigned dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
template <>
unsigned dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>();
template <>
unsigned dsym_get_max_enum<DB_BURIED_PORT_TYPE>();

// How a port-type value is shown.
enum ENUM_STRING_REPS : int {
  ENUM_STRING_REP_NAME = 0,  // the enumerator name, e.g. "DB_CLOCK"
  ENUM_STRING_REP_USER = 1,  // the port's user text, e.g. "clk"
};

// Name text of a port-type value; null for a value that the table does not hold.
const char* dsym_enum_to_string(DB_INPUT_PORT_TYPE value, ENUM_STRING_REPS rep = ENUM_STRING_REP_NAME);
const char* dsym_enum_to_string(DB_OUTPUT_PORT_TYPE value, ENUM_STRING_REPS rep = ENUM_STRING_REP_NAME);
const char* dsym_enum_to_string(DB_BURIED_PORT_TYPE value, ENUM_STRING_REPS rep = ENUM_STRING_REP_NAME);
// Value of a port name (enumerator name, second name or user text); false when the name is not a
// port of that enum.
bool dsym_string_to_enum(const char* text, DB_INPUT_PORT_TYPE* out);
bool dsym_string_to_enum(const char* text, DB_OUTPUT_PORT_TYPE* out);
bool dsym_string_to_enum(const char* text, DB_BURIED_PORT_TYPE* out);

// Symbol of a port-type value (its enumerator name in the enum's namespace); NULL_VALUE() for a
// value that the table does not hold.
KSYM dsym_enum_to_symbol(DB_INPUT_PORT_TYPE value);
KSYM dsym_enum_to_symbol(DB_OUTPUT_PORT_TYPE value);
KSYM dsym_enum_to_symbol(DB_BURIED_PORT_TYPE value);
// Port-type value of a port symbol; the enum's max ("no port") for the null symbol or a symbol
// that names no port.
DB_INPUT_PORT_TYPE dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> symbol);
DB_OUTPUT_PORT_TYPE dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE> symbol);
DB_BURIED_PORT_TYPE dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DB_BURIED_PORT_TYPE_NAMESPACE> symbol);
