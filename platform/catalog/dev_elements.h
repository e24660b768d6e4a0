// Device elements: the kinds of device resources an atom occupies (flip-flop, logic element, IO
// pad, DSP block, transceiver blocks, ...), one row each in dev_elements.def.
#pragma once

// Overview
//   DEV_ELEMENT_INVALID is 0, the real elements carry the values of their rows (sparse: the device
//   database's own numbers, then a dense block of ours), and DEV_ELEMENT_GENERIC, the element that
//   stands for "no specific element", is the largest value: real elements lie strictly between the
//   two, but not every value between them is an element (platform::dev_element_is_real tells).
//   Each real element has a name ("FF", "LE_COMB", ...) interned once as a symbol of the
//   element-name namespace (tag DEV_LOCATION_ELEMENT_NAMESPACE). The namespace is filled
//   before the tag hands out its namespace symbol, so KSYM::get() on it finds every element name
//   however the caller reached the namespace through the tag. The generic element has no name
//   there: a lookup of an unknown name gives the generic element by rule, not by symbol.
//
// Invariants
//   - values never change for the life of the process; the tables are read-only after the first
//     use and safe to read from many threads.

#include <vector>

#include "platform/symbols/ksym.h"

enum DEV_ELEMENT_ENUM : int {
  DEV_ELEMENT_INVALID = 0,
#define DEV_ELEMENT_ROW(name, value) DEV_ELEMENT_##name = value,
#include "platform/catalog/dev_elements.def"
#undef DEV_ELEMENT_ROW
  DEV_ELEMENT_GENERIC
};

// Namespace tag of the element names.
struct DEV_LOCATION_ELEMENT_NAMESPACE {
  static const char* name();  // "DEV_LOCATION_ELEMENT"; fills the namespace first
};

// The element that stands for no specific element (the largest element value).
DEV_ELEMENT_ENUM dsym_get_generic_dev_element_enum();
// The run-time size of the element enum: the generic element plus one, so that an array indexed by
// element value holds every value from DEV_ELEMENT_INVALID to the generic element.
int dsym_get_max_dev_element_enum();

// Every real element, ascending.
const std::vector<DEV_ELEMENT_ENUM>& dsym_get_dev_element_enums();

// The element of an element-name symbol; DEV_ELEMENT_INVALID for the null symbol or a symbol of the
// namespace that names no element.
DEV_ELEMENT_ENUM dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE> symbol);

// The name of a real element ("FF"); "INVALID" for DEV_ELEMENT_INVALID. Any other value that is no
// real element (below 0, not below the generic element, or a value between rows) is the internal
// error of dsym_report_invalid_element.
const char* dsym_dev_element_to_string(DEV_ELEMENT_ENUM element);

// The symbol of a real element's name; NULL_VALUE() for DEV_ELEMENT_INVALID, the generic element
// and values outside the table.
KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE> dsym_enum_to_symbol(DEV_ELEMENT_ENUM element);

namespace platform {

// The element named `name`, in any letter case; the generic element for a null name or a name that
// no element has. Never reports anything.
DEV_ELEMENT_ENUM dev_element_by_name(const char* name);

// True when `value` is a row of the element table (neither invalid, nor generic, nor a gap).
bool dev_element_is_real(int value);

}  // namespace platform
