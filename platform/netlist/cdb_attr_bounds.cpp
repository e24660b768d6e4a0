// The rows of cdb_attr_bounds.def and the check a netlist reader makes with them.
#include "platform/netlist/cdb_attr_bounds.h"

#include <algorithm>

#include "platform/catalog/cga_data_ids.h"
#include "platform/netlist/cga_interface.h"

namespace platform {

namespace {

// Turns the rows of the .def file into a table checked at compile time, and answers a reader's
// questions from it. Both bound queries map the atom type to a set of kinds, one bit per kind, and
// scan the rows whose bit is in that set; one tests stored values, the other reports the permitted
// range. The third check leaves the table aside and asks the attribute schema instead.
struct BOUND {
  CDB_ATOM_KIND atom_kind;
  CGA_KIND kind;
  int id;
  uint64_t lowest;
  uint64_t highest;
  const char* what;
};

constexpr BOUND k_bounds[] = {
#define CDB_ATTR_BOUND(atom_kind, kind, attribute, lowest, highest, what) \
  {CDB_KIND_##atom_kind, CGA_KIND_##kind, attribute, lowest, highest, what},
#include "platform/netlist/cdb_attr_bounds.def"
#undef CDB_ATTR_BOUND
};

// Stored words are compared as they are: an enumerated value is a small non-negative number, a
// width an unsigned one.
constexpr bool rows_are_sound() {
  for (const BOUND& b : k_bounds) {
    // Capping highest at 2147483647 keeps negative enum values out: -1 is stored as the word
    // 4294967295, above what a row can allow.
    if ((b.kind != CGA_KIND_UINT && b.kind != CGA_KIND_ENUM) || b.lowest > b.highest ||
        b.highest > std::numeric_limits<int32_t>::max()) {
      return false;
    }
  }
  return true;
}
static_assert(rows_are_sound(), "cdb_attr_bounds.def: a row of another kind or with an empty range");

// The kinds of atom some row bounds: an atom of none of them has nothing to check.
constexpr CDB_ATOM_KIND_SET bounded_kinds() {
  CDB_ATOM_KIND_SET kinds = 0;
  for (const BOUND& b : k_bounds) kinds |= CDB_ATOM_KIND_SET{1} << b.atom_kind;
  return kinds;
}
constexpr CDB_ATOM_KIND_SET k_bounded_kinds = bounded_kinds();

}  // namespace

bool cdb_attrs_within_bounds(CDB_ATOM_TYPE type, const CGA_ATOM_ATTRS& attrs, std::string* why) {
  const CDB_ATOM_KIND_SET kinds = cdb_atom_type_kinds(type);
  if ((kinds & k_bounded_kinds) == 0) return true;
  for (const BOUND& b : k_bounds) {
    uint64_t word = 0;
    // An attribute the atom does not hold yields no word and passes, so a row never makes its
    // attribute mandatory.
    if (!((kinds >> b.atom_kind) & 1u) || !attrs.get_word(b.kind, b.id, &word)) continue;
    if (word >= b.lowest && word <= b.highest) continue;
    if (why != nullptr) {
      *why = "attribute \"" + cga_id_to_debug_name(b.kind, b.id) + "\": " + std::to_string(word) +
             " lies outside " + std::to_string(b.lowest) + " .. " + std::to_string(b.highest) + " (" +
             b.what + ")";
    }
    return false;
  }
  return true;
}

bool cdb_attr_range(CDB_ATOM_TYPE type, CGA_KIND kind, int id, uint64_t* lowest, uint64_t* highest) {
  // On this return the two outputs are left unwritten.
  if (kind != CGA_KIND_INT && kind != CGA_KIND_UINT && kind != CGA_KIND_ENUM) return false;
  *lowest = 0;
  *highest = std::numeric_limits<uint32_t>::max();
  const CDB_ATOM_KIND_SET kinds = cdb_atom_type_kinds(type);
  for (const BOUND& b : k_bounds) {
    // Several rows can match, as a type may belong to several kinds; the result is their
    // intersection: 0 .. 64 and 1 .. 100 give 1 .. 64.
    if (((kinds >> b.atom_kind) & 1u) && b.kind == kind && b.id == id) {
      *lowest = std::max(*lowest, b.lowest);
      *highest = std::min(*highest, b.highest);
    }
  }
  return true;
}

bool cdb_attrs_taken_by_type(CDB_ATOM_TYPE type, const CGA_ATOM_ATTRS& attrs, std::string* why) {
  // Without a schema there is nothing to test against, so every attribute is accepted.
  if (!cga_has_schema(type)) return true;
  for (const CGA_ATOM_ATTRS::ENTRY entry : attrs) {
    if (cga_is_defined(type, entry.kind(), entry.id())) continue;
    if (why != nullptr) {
      *why = "attribute \"" + cga_id_to_debug_name(entry.kind(), entry.id()) + "\": atoms of type \"" +
             cdb_atom_type_name(type) + "\" do not take it";
    }
    return false;
  }
  return true;
}

}  // namespace platform
