// CDB_TRAVERSE: how node lists and fan-outs of an atom netlist treat hierarchy.
#pragma once

#include <initializer_list>

// Overview
//   LOCAL (0)                    the netlist's own atoms and fan-outs only;
//   FLATTEN (1)                  through blackboxes into child netlists, hiding the boundary items
//                                that were crossed (the mode used almost everywhere);
//   FLATTEN_WITH_BOUNDARIES (2)  through blackboxes, still reporting the boundary items;
//   RAW (3)                      every item of the list itself, virtual ones included, no hierarchy.
//   The values are fixed (rows of cdb_traverse.def); cdb_traverse_name() gives "LOCAL" etc.

enum class CDB_TRAVERSE : int {
#define CDB_TRAVERSE_ROW(name, value) name = value,
#include "platform/catalog/cdb_traverse.def"
#undef CDB_TRAVERSE_ROW
};

// Number of traversal modes (largest value plus one).
inline constexpr int CDB_TRAVERSE_COUNT = [] {
  int largest = -1;
  for (int value : {
#define CDB_TRAVERSE_ROW(name, value) value,
#include "platform/catalog/cdb_traverse.def"
#undef CDB_TRAVERSE_ROW
       }) {
    if (value > largest) largest = value;
  }
  return largest + 1;
}();

// "LOCAL", "FLATTEN", ...; null for a value outside the table.
inline const char* cdb_traverse_name(CDB_TRAVERSE mode) {
  switch (mode) {
#define CDB_TRAVERSE_ROW(name, value) \
  case CDB_TRAVERSE::name:            \
    return #name;
#include "platform/catalog/cdb_traverse.def"
#undef CDB_TRAVERSE_ROW
  }
  return nullptr;
}
