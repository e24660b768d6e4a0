// Traits: named values that stages attach to netlist objects (atoms, their terminals), agreed on by
// name and kept beside the netlist rather than in the objects. A definition is made once per process
// for an object type and a trait name and says which kind of value the trait holds; every later
// request for it gets the same definition. Float values of atom traits are stored here per atom (a
// LUT's logic depth, say) for later passes and reports to read.
#pragma once

// Overview
//   DCL_TRAIT_NAME name("criticality", "spar", 7);
//   auto [def, created] = DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get()
//       .find_or_create_definition_impl<DTRAIT::k_value_float>(KTL::CTTI::type_info_of<CDB_ATOM_ITERM>(), name,
//                                                             DTRAIT::DEFINITION_ATTRIBUTES{});
//   DTRAIT::DEFINITION<CDB_ATOM_ITERM> typed(def);
//   std::optional<DTRAIT::DEFINITION<CDB_ATOM_ITERM>> again =
//       DTRAIT::BASIC_ENABLE<CDB_ATOM_ITERM>::find_trait_definition(name);   // same id; empty if none
//
//   // A float trait of atoms by its name alone, and its values:
//   DTRAIT::TRAIT_TABLE& table = DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get();
//   const DTRAIT::TRAIT_ID depth = table.find_or_create_float_trait("max_lut_depth", 0.0f);
//   table.set_value(depth, atom, 4.0f);
//   float v = 0.0f;
//   if (table.get_value(depth, atom, &v)) use(v);      // false: the atom holds no value
//
// Invariants
//   - a (type, name) pair has at most one definition; its id, value kind and attributes never change;
//   - ids are dense from 0 in creation order; the table only grows;
//   - the table locks: definitions may be found and made, and values read, from any thread; writes
//     take an exclusive lock;
//   - an atom's values go when the atom is destroyed (the atom tells the table), so a later atom at
//     the same address never sees them.
//   Asking for an existing definition with another value kind is the internal error "value kind".

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace KTL::CTTI {
// The identity of a type: one object per type and process.
struct TYPE_INFO {
  const char* name;
};
template <class T>
const TYPE_INFO& type_info_of() {
  static const TYPE_INFO info{__PRETTY_FUNCTION__};
  return info;
}
}  // namespace KTL::CTTI

// A trait's name: its text, its category and a name-space kind shared by related traits.
struct DCL_TRAIT_NAME {
  DCL_TRAIT_NAME(std::string name, std::string category, int kind)
      : m_name(std::move(name)), m_category(std::move(category)), m_kind(kind) {}
  const std::string& get_name() const { return m_name; }
  const std::string& get_category() const { return m_category; }
  int get_kind() const { return m_kind; }
  friend bool operator==(const DCL_TRAIT_NAME& a, const DCL_TRAIT_NAME& b) {
    return a.m_kind == b.m_kind && a.m_name == b.m_name && a.m_category == b.m_category;
  }
  friend bool operator<(const DCL_TRAIT_NAME& a, const DCL_TRAIT_NAME& b) {
    return std::tie(a.m_kind, a.m_category, a.m_name) < std::tie(b.m_kind, b.m_category, b.m_name);
  }

 private:
  std::string m_name;
  std::string m_category;
  int m_kind;
};

class CDB_ATOM_NODE;

namespace DTRAIT {

// The kinds of value a trait holds (the template argument of find_or_create_definition_impl).
inline constexpr int k_value_bool = 1;
inline constexpr int k_value_float = 2;
inline constexpr int k_value_int = 3;
inline constexpr int k_value_double = 4;
inline constexpr int k_value_bytes = 5;  // a byte vector

struct DEFINITION_ATTRIBUTES {
  bool persistent = false;  // kept with the netlist when it is saved
};

// A definition, untyped: what the table holds.
struct DEFINITION_RECORD {
  int id = -1;
  const KTL::CTTI::TYPE_INFO* type = nullptr;
  int value_kind = 0;
  DEFINITION_ATTRIBUTES attributes;
  float default_value = 0.0f;  // float traits made by find_or_create_float_trait
};

// A definition's id, as the value calls take it.
using TRAIT_ID = int;
inline constexpr TRAIT_ID k_no_trait = -1;

// A definition for objects of one type.
template <class OBJECT>
class DEFINITION {
 public:
  explicit DEFINITION(const DEFINITION_RECORD& record) : m_record(record) {}
  int get_id() const { return m_record.id; }
  int get_value_kind() const { return m_record.value_kind; }
  bool is_persistent() const { return m_record.attributes.persistent; }
  friend bool operator==(const DEFINITION& a, const DEFINITION& b) { return a.m_record.id == b.m_record.id; }

 private:
  DEFINITION_RECORD m_record;
};

class TRAIT_TABLE {
 public:
  TRAIT_TABLE() = default;
  TRAIT_TABLE(const TRAIT_TABLE&) = delete;
  TRAIT_TABLE& operator=(const TRAIT_TABLE&) = delete;

  // The definition of the name for the type, made with the value kind and attributes when there is
  // none; true when it was made now.
  template <int VALUE_KIND>
  std::pair<DEFINITION_RECORD, bool> find_or_create_definition_impl(const KTL::CTTI::TYPE_INFO& type,
                                                                    const DCL_TRAIT_NAME& name,
                                                                    DEFINITION_ATTRIBUTES attributes) {
    static_assert(VALUE_KIND >= k_value_bool && VALUE_KIND <= k_value_bytes, "no such value kind");
    return find_or_create(type, name, VALUE_KIND, attributes);
  }
  std::optional<DEFINITION_RECORD> find_definition(const KTL::CTTI::TYPE_INFO& type, const DCL_TRAIT_NAME& name) const;
  size_t size() const;

  // Float traits of atoms named by their text alone (empty category, kind 0): the existing one (its
  // default stays), or a new one with `default_value`.
  TRAIT_ID find_or_create_float_trait(std::string_view name, float default_value);
  // k_no_trait when no such trait exists.
  TRAIT_ID find_trait(std::string_view name) const;
  // The trait's default; 0 for an id that names no trait.
  float get_default_value(TRAIT_ID trait) const;

  // Values of float traits of atoms. The atom's value of the trait; false (and *value untouched)
  // when it holds none or the id names no float trait.
  bool get_value(TRAIT_ID trait, const CDB_ATOM_NODE* atom, float* value) const;
  // False (nothing stored) for a null atom or an id that names no float trait.
  bool set_value(TRAIT_ID trait, const CDB_ATOM_NODE* atom, float value);
  // True when the atom held a value.
  bool remove_value(TRAIT_ID trait, const CDB_ATOM_NODE* atom);
  // Drops every value of the atom (atom destruction calls it).
  void forget_atom(const CDB_ATOM_NODE* atom);
  // The number of atoms holding a value of the trait.
  size_t count_values(TRAIT_ID trait) const;

 private:
  std::pair<DEFINITION_RECORD, bool> find_or_create(const KTL::CTTI::TYPE_INFO& type, const DCL_TRAIT_NAME& name,
                                                    int value_kind, DEFINITION_ATTRIBUTES attributes,
                                                    float default_value = 0.0f);
  // The record of a float trait of atoms, or null; under the lock.
  const DEFINITION_RECORD* float_atom_trait(TRAIT_ID trait) const;

  mutable std::shared_mutex m_mutex;
  std::map<std::pair<const KTL::CTTI::TYPE_INFO*, DCL_TRAIT_NAME>, DEFINITION_RECORD> m_definitions;
  std::vector<const DEFINITION_RECORD*> m_by_id;  // records of m_definitions (stable) by id
  std::unordered_map<TRAIT_ID, std::unordered_map<const CDB_ATOM_NODE*, float>> m_float_values;
  bool m_has_values = false;
};

// The process's trait table.
class GLOBAL_TRAIT_TABLE_ACCESSOR {
 public:
  static TRAIT_TABLE& get();
};

// The trait lookups of an object type.
template <class OBJECT>
class BASIC_ENABLE {
 public:
  static std::optional<DEFINITION<OBJECT>> find_trait_definition(const DCL_TRAIT_NAME& name) {
    const std::optional<DEFINITION_RECORD> found =
        GLOBAL_TRAIT_TABLE_ACCESSOR::get().find_definition(KTL::CTTI::type_info_of<OBJECT>(), name);
    if (!found) return std::nullopt;
    return DEFINITION<OBJECT>(*found);
  }
};

}  // namespace DTRAIT

namespace platform {
// Called by every atom's destructor: drops the atom's trait values, at the cost of one atomic read
// while no atom holds any.
void dtrait_forget_atom(const CDB_ATOM_NODE* atom);
}  // namespace platform
