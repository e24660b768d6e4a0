// The bounds a netlist reader keeps on attribute values that size allocations or index tables
// (cdb_attr_bounds.def), and the number of bits a port can have.
#pragma once

// Overview
//   A netlist file may give an attribute any number its kind holds; the tools size arrays by port
//   widths and index tables by enumerated values. The reader asks, once an atom's type and
//   attributes are read:
//       std::string why;
//       if (!platform::cdb_attrs_within_bounds(type, attrs, &why)) ...  // refuse the file
//   `why` names the attribute, the value and the bound:
//       attribute "CGA_UINT_RESULT_A_WIDTH": 4294967295 lies outside 0 .. 65536 (bits of a port)

#include <cstdint>
#include <limits>
#include <string>

#include "platform/catalog/cdb_atom_types.h"
#include "platform/netlist/cga_store.h"

namespace platform {

// A term's index is 16 bits: a port has at most this many.
inline constexpr unsigned CDB_PORT_BITS_MAX = std::numeric_limits<unsigned short>::max() + 1u;

// Whether every bounded attribute the atom type's kinds have a row for lies within its row; false
// with the first that does not in *why (when not null).
bool cdb_attrs_within_bounds(CDB_ATOM_TYPE type, const CGA_ATOM_ATTRS& attrs, std::string* why);

// The range a reader takes for the attribute on atoms of the type, as stored words (an enum's
// 32-bit value as unsigned): the row's range where a row bounds it, else the kind's whole range;
// false for a kind that is no 32-bit word (INT, UINT, ENUM).
bool cdb_attr_range(CDB_ATOM_TYPE type, CGA_KIND kind, int id, uint64_t* lowest, uint64_t* highest);

// Whether the atom type takes every attribute set (a type with a schema takes only the attributes it
// declares, as the attribute interface's setters do); false with the first it does not in *why:
//     attribute "CGA_UINT_PORT_A_ADDRESS_WIDTH": atoms of type "CDB_ATOM_PELGAR_RAM_BLOCK_ENUM" do not take it
bool cdb_attrs_taken_by_type(CDB_ATOM_TYPE type, const CGA_ATOM_ATTRS& attrs, std::string* why);

}  // namespace platform
