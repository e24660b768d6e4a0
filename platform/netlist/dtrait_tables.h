// Trait tables: named float values that passes attach to atoms (a LUT's logic depth, say) and that
// later passes and reports read, kept beside the netlist rather than in the atom objects.
#pragma once

// Overview
//   DTRAIT::TRAIT_TABLE& table = DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get();
//   const DTRAIT::TRAIT_ID depth = table.find_or_create_float_trait("max_lut_depth", 0.0f);
//   table.set_value(depth, atom, 4.0f);
//   float v = 0.0f;
//   if (table.get_value(depth, atom, &v)) use(v);      // false: the atom holds no value
//
// Invariants
//   - a trait is made once per process and keeps its id and default for the process;
//   - an atom's values go when the atom is destroyed (the atom tells the table), so a later atom
//     at the same address never sees them;
//   - reads are safe from many threads while nobody writes; writes take an exclusive lock.

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CDB_ATOM_NODE;

namespace DTRAIT {

using TRAIT_ID = int;
inline constexpr TRAIT_ID k_no_trait = -1;

class TRAIT_TABLE {
 public:
  TRAIT_TABLE() = default;
  TRAIT_TABLE(const TRAIT_TABLE&) = delete;
  TRAIT_TABLE& operator=(const TRAIT_TABLE&) = delete;

  // The float trait named `name`: the existing one (its default stays), or a new one with
  // `default_value`.
  TRAIT_ID find_or_create_float_trait(std::string_view name, float default_value);
  // k_no_trait when no trait has that name.
  TRAIT_ID find_trait(std::string_view name) const;
  // The trait's default; 0 for an id that names no trait.
  float get_default_value(TRAIT_ID trait) const;

  // The atom's value of the trait; false (and *value untouched) when it holds none or the id names
  // no trait.
  bool get_value(TRAIT_ID trait, const CDB_ATOM_NODE* atom, float* value) const;
  // False (nothing stored) for a null atom or an id that names no trait.
  bool set_value(TRAIT_ID trait, const CDB_ATOM_NODE* atom, float value);
  // True when the atom held a value.
  bool remove_value(TRAIT_ID trait, const CDB_ATOM_NODE* atom);
  // Drops every value of the atom (atom destruction calls it).
  void forget_atom(const CDB_ATOM_NODE* atom);
  // The number of atoms holding a value of the trait.
  size_t count_values(TRAIT_ID trait) const;

 private:
  struct TRAIT {
    std::string name;
    float default_value = 0.0f;
    std::unordered_map<const CDB_ATOM_NODE*, float> values;
  };
  mutable std::shared_mutex m_mutex;
  std::vector<std::unique_ptr<TRAIT>> m_traits;
  bool m_has_values = false;  // under the lock; also mirrored for the destruction fast path
};

// The process-wide trait table of atom objects.
struct GLOBAL_TRAIT_TABLE_ACCESSOR {
  static TRAIT_TABLE& get();
};

}  // namespace DTRAIT

namespace platform {
// Called by every atom's destructor: drops the atom's trait values, at the cost of one atomic read
// while no atom holds any.
void dtrait_forget_atom(const CDB_ATOM_NODE* atom);
}  // namespace platform
