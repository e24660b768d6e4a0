// Texts of catalogue enum values for messages, dumps and files: a value's name, or its decimal
// number where the table names none (a netlist file may hold any number as a port, a global type or
// a location element), so that no text is ever made from a null name.
#pragma once

#include <string>

#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"

// The name of a port type (or of a value of an enum of cdb_netlist_enums.h) in the representation
// asked for; the decimal number for a value the table does not name.
template <typename ENUM>
std::string dsym_enum_text(ENUM value, ENUM_STRING_REPS rep = ENUM_STRING_REP_NAME) {
  const char* text = dsym_enum_to_string(value, rep);
  return text != nullptr ? std::string(text) : std::to_string(static_cast<long long>(value));
}

// The name of a real element ("FF"), "INVALID" for DEV_ELEMENT_INVALID, else the decimal number
// (where dsym_dev_element_to_string would report an internal error). Never reports anything.
std::string dsym_dev_element_text(int element);
