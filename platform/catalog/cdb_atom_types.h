// Atom types, basic atom types, WYSIWYG primitive types, atom kinds and atom flag bits, each declared
// once in its table (cdb_atom_types.def, cdb_atom_basic_types.def, cdb_atom_kinds.def,
// cdb_atom_bits.def, cdb_atom_bit_legality.def). Kind predicates of atoms (is_ff, is_pin, ...) are
// answered from the atom-type table, never from switch statements.
#pragma once

// Overview
//   CDB_ATOM_TYPE, CDB_ATOM_BASIC_TYPE and CVE_DODIWYG_TYPE are run-time sized: their "max"
//   (dsym_get_max_...) is the largest value plus one and stands for "none"/"any". The static atom
//   types are the table rows; dynamic atom types (one per dynamic WYSIWYG primitive registered with
//   platform::wys_register_dynamic, see wys_primitives.h) follow the largest static value, so the
//   atom-type and WYSIWYG maxima grow with each registration. Register dynamic primitives while
//   loading, before any caller caches a maximum.
//
//   Basic types have an enumerator name ("CDB_ATOM_FF_ENUM") and a symbol text ("FF"), interned
//   in the namespace of tag CDB_ATOM_BASIC_TYPE_NAMESPACE; atom types have an enumerator name and
//   a debug name (the enumerator without "CDB_ATOM_" and "_ENUM"); bits have an enumerator name and
//   a translator name (without "CDB_ATOM_BITS_").
//
// Invariants
//   - table values never change; every lookup is safe from many threads, also while another thread
//     registers a dynamic primitive.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "platform/symbols/ksym.h"

enum CDB_ATOM_BASIC_TYPE : int {
#define CDB_BASIC_TYPE(name, value) name = value,
#include "platform/catalog/cdb_atom_basic_types.def"
#undef CDB_BASIC_TYPE
};

// Kinds an atom type can have; an atom type has a set of them.
enum CDB_ATOM_KIND : int {
#define CDB_KIND(name) CDB_KIND_##name,
#include "platform/catalog/cdb_atom_kinds.def"
#undef CDB_KIND
  CDB_KIND_COUNT
};
using CDB_ATOM_KIND_SET = uint64_t;
static_assert(CDB_KIND_COUNT <= 64, "atom kinds fit one word");

enum CDB_ATOM_TYPE : int {
#define CDB_ATOM_TYPE_ROW(name, value, basic, element, kinds) name = value,
#include "platform/catalog/cdb_atom_types.def"
#undef CDB_ATOM_TYPE_ROW
};

enum CDB_ATOM_BITS_ENUM : int {
#define CDB_ATOM_BIT(name, value) name = value,
#include "platform/catalog/cdb_atom_bits.def"
#undef CDB_ATOM_BIT
};

// The WYSIWYG primitive type: 0..387 are the static primitives, dynamic ones follow.
enum CVE_DODIWYG_TYPE : int {};

// Namespace tag of the basic-type symbols.
struct CDB_ATOM_BASIC_TYPE_NAMESPACE {
  static const char* name();  // "CDB_ATOM_BASIC_TYPE"; fills the namespace first
};

unsigned dsym_get_max_cdb_atom_type();
unsigned dsym_get_max_cdb_atom_basic_type();
unsigned dsym_get_max_cve_dodiwyg_type();

// True when the atom type is a static row or a registered dynamic type.
bool cdb_atom_type_is_valid(CDB_ATOM_TYPE type);
// The kinds of a dynamic atom type (0 for an invalid type).
CDB_ATOM_KIND_SET cdb_dynamic_atom_type_kinds(CDB_ATOM_TYPE type);

namespace platform::detail {
// The kinds of the fixed atom types, indexed by value and built at compile time from the table, so
// that the kind predicates of atoms cost one load on the walks' hot path.
constexpr CDB_ATOM_KIND_SET cdb_kind_set(std::initializer_list<CDB_ATOM_KIND> kinds) {
  CDB_ATOM_KIND_SET set = 0;
  for (auto kind : kinds) set |= CDB_ATOM_KIND_SET{1} << kind;
  return set;
}
struct CDB_FIXED_KINDS_ROW {
  int value;
  CDB_ATOM_KIND_SET kinds;
};
#define CDB_KINDS(...) cdb_kind_set({__VA_ARGS__})
inline constexpr CDB_FIXED_KINDS_ROW k_fixed_kinds_rows[] = {
#define CDB_ATOM_TYPE_ROW(name, value, basic, element, kinds) {value, kinds},
#include "platform/catalog/cdb_atom_types.def"
#undef CDB_ATOM_TYPE_ROW
};
#undef CDB_KINDS
constexpr size_t cdb_fixed_atom_type_count() {
  int largest = -1;
  for (const auto& row : k_fixed_kinds_rows) largest = row.value > largest ? row.value : largest;
  return static_cast<size_t>(largest + 1);
}
inline constexpr auto k_fixed_kinds = [] {
  std::array<CDB_ATOM_KIND_SET, cdb_fixed_atom_type_count()> table{};
  for (const auto& row : k_fixed_kinds_rows) table[static_cast<size_t>(row.value)] = row.kinds;
  return table;
}();
}  // namespace platform::detail

// The kinds of an atom type (0 for an invalid type).
inline CDB_ATOM_KIND_SET cdb_atom_type_kinds(CDB_ATOM_TYPE type) {
  const auto index = static_cast<size_t>(type);
  if (index < platform::detail::k_fixed_kinds.size()) return platform::detail::k_fixed_kinds[index];
  return cdb_dynamic_atom_type_kinds(type);
}
inline bool cdb_atom_type_has_kind(CDB_ATOM_TYPE type, CDB_ATOM_KIND kind) {
  return (cdb_atom_type_kinds(type) >> kind) & 1u;
}
// The basic type of an atom type (the basic-type max, meaning "none", for an invalid type).
CDB_ATOM_BASIC_TYPE cdb_get_atom_basic_type(CDB_ATOM_TYPE type);
// The enumerator name of an atom type ("CDB_ATOM_..."), or the name a dynamic type was registered
// with; null for an invalid type.
const char* cdb_atom_type_name(CDB_ATOM_TYPE type);
// The atom type of an enumerator name or debug name; false when unknown.
bool cdb_atom_type_from_name(const char* name, CDB_ATOM_TYPE* out);

// The enumerator name of a basic type ("CDB_ATOM_FF_ENUM"); null outside the table.
const char* cdb_atom_basic_type_name(CDB_ATOM_BASIC_TYPE basic);
// The symbol text of a basic type ("FF"); null outside the table.
const char* cdb_atom_basic_type_text(CDB_ATOM_BASIC_TYPE basic);
// The basic type of an enumerator name or symbol text; false when unknown.
bool cdb_atom_basic_type_from_name(const char* name, CDB_ATOM_BASIC_TYPE* out);
// The symbol of a basic type; null outside the table.
KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> dsym_enum_to_symbol(CDB_ATOM_BASIC_TYPE basic);
// The basic type of a basic-type symbol. A symbol that names no basic type (the null symbol
// included) is the internal error "this->is_initialized()".
CDB_ATOM_BASIC_TYPE dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> symbol);

// Atom flag bits run 0..55.
inline constexpr int CDB_ATOM_BITS_COUNT = 56;
// The enumerator name of a bit ("CDB_ATOM_BITS_INPUT"); null outside 0..55.
const char* cdb_atom_bit_name(CDB_ATOM_BITS_ENUM bit);
// The translator name of a bit ("INPUT"); null outside 0..55.
const char* cdb_atom_bit_text(CDB_ATOM_BITS_ENUM bit);
// The bit of an enumerator name or translator name; false when unknown.
bool cdb_atom_bit_from_name(const char* name, CDB_ATOM_BITS_ENUM* out);
// Whether a bit applies to atoms of a type (cdb_atom_bit_legality.def): false for a bit outside
// 0..55 or an invalid type; true for a bit without a row; else whether the type has one of the
// row's kinds.
bool cdb_atom_bit_is_legal(CDB_ATOM_TYPE type, CDB_ATOM_BITS_ENUM bit);
// The kinds a bit is restricted to; 0 when the bit applies to every atom type.
CDB_ATOM_KIND_SET cdb_atom_bit_legal_kinds(CDB_ATOM_BITS_ENUM bit);

// Name of a kind without "CDB_KIND_" ("LCELL_COMB"); null outside the table.
const char* cdb_atom_kind_name(CDB_ATOM_KIND kind);
