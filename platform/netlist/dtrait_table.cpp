// The process's trait table: definitions, and the float values of atom traits.
#include "platform/netlist/dtrait_table.h"

#include <atomic>

#include "platform/messages/msg_internal_error.h"

namespace {
// Set once any value was stored; atoms of a process that never uses traits pay one load when they die.
std::atomic<bool> g_any_value{false};

// Both find_or_create_float_trait and find_trait build their key here, so the empty category and
// kind 0 match; a trait defined with another category or kind is not found by its text alone.
DCL_TRAIT_NAME atom_trait_name(std::string_view name) { return DCL_TRAIT_NAME(std::string(name), "", 0); }
}  // namespace

namespace DTRAIT {

// The key compares the TYPE_INFO by address, so `type` must be the object type_info_of returns.
// The record is returned as a copy, usable after the lock is released.
std::optional<DEFINITION_RECORD> TRAIT_TABLE::find_definition(const KTL::CTTI::TYPE_INFO& type,
                                                              const DCL_TRAIT_NAME& name) const {
  const std::shared_lock lock(m_mutex);
  const auto it = m_definitions.find({&type, name});
  if (it == m_definitions.end()) return std::nullopt;
  return it->second;
}

size_t TRAIT_TABLE::size() const {
  const std::shared_lock lock(m_mutex);
  return m_definitions.size();
}

std::pair<DEFINITION_RECORD, bool> TRAIT_TABLE::find_or_create(const KTL::CTTI::TYPE_INFO& type,
                                                               const DCL_TRAIT_NAME& name, int value_kind,
                                                               DEFINITION_ATTRIBUTES attributes,
                                                               float default_value) {
  const std::unique_lock lock(m_mutex);
  // The size is read before the insertion, so it is the next free id: with two definitions present
  // the new one gets 2, which is also its index in m_by_id after the push_back below.
  const auto [it, made] = m_definitions.try_emplace(
      {&type, name},
      DEFINITION_RECORD{static_cast<int>(m_definitions.size()), &type, value_kind, attributes, default_value});
  if (made) {
    // std::map nodes do not move on later insertions, so the stored pointer stays valid.
    m_by_id.push_back(&it->second);
  } else if (it->second.value_kind != value_kind) {
    MSG_INTERNAL_ERROR::report("value kind", "DTRAIT", "dtrait_table", __LINE__);
  }
  return {it->second, made};
}

TRAIT_ID TRAIT_TABLE::find_or_create_float_trait(std::string_view name, float default_value) {
  return find_or_create(KTL::CTTI::type_info_of<CDB_ATOM_NODE>(), atom_trait_name(name), k_value_float,
                        DEFINITION_ATTRIBUTES{}, default_value)
      .first.id;
}

// The value kind is not checked, so the id can belong to a non-float atom trait, which get_value
// and set_value then refuse.
TRAIT_ID TRAIT_TABLE::find_trait(std::string_view name) const {
  const std::optional<DEFINITION_RECORD> found =
      find_definition(KTL::CTTI::type_info_of<CDB_ATOM_NODE>(), atom_trait_name(name));
  return found ? found->id : k_no_trait;
}

// Takes no lock itself because its callers already hold m_mutex, which is not recursive.
const DEFINITION_RECORD* TRAIT_TABLE::float_atom_trait(TRAIT_ID trait) const {
  if (trait < 0 || static_cast<size_t>(trait) >= m_by_id.size()) return nullptr;
  const DEFINITION_RECORD* record = m_by_id[static_cast<size_t>(trait)];
  // Ids are shared by all object types and value kinds, so one that is in range can still name a
  // trait that is no float trait of atoms.
  if (record->value_kind != k_value_float || record->type != &KTL::CTTI::type_info_of<CDB_ATOM_NODE>()) return nullptr;
  return record;
}

float TRAIT_TABLE::get_default_value(TRAIT_ID trait) const {
  const std::shared_lock lock(m_mutex);
  const DEFINITION_RECORD* record = float_atom_trait(trait);
  return record == nullptr ? 0.0f : record->default_value;
}

bool TRAIT_TABLE::get_value(TRAIT_ID trait, const CDB_ATOM_NODE* atom, float* value) const {
  const std::shared_lock lock(m_mutex);
  if (float_atom_trait(trait) == nullptr) return false;
  // Looked up with find, since operator[] could insert, which a shared lock does not allow.
  const auto values = m_float_values.find(trait);
  if (values == m_float_values.end()) return false;
  const auto it = values->second.find(atom);
  if (it == values->second.end()) return false;
  *value = it->second;
  return true;
}

bool TRAIT_TABLE::set_value(TRAIT_ID trait, const CDB_ATOM_NODE* atom, float value) {
  const std::unique_lock lock(m_mutex);
  if (atom == nullptr || float_atom_trait(trait) == nullptr) return false;
  // Creates the trait's inner map on its first value and overwrites a value the atom already has.
  m_float_values[trait][atom] = value;
  m_has_values = true;
  g_any_value.store(true, std::memory_order_release);
  return true;
}

bool TRAIT_TABLE::remove_value(TRAIT_ID trait, const CDB_ATOM_NODE* atom) {
  const std::unique_lock lock(m_mutex);
  const auto values = m_float_values.find(trait);
  // An inner map left empty stays in place, and count_values then gives 0.
  return values != m_float_values.end() && values->second.erase(atom) != 0;
}

void TRAIT_TABLE::forget_atom(const CDB_ATOM_NODE* atom) {
  const std::unique_lock lock(m_mutex);
  if (!m_has_values) return;
  for (auto& [trait, values] : m_float_values) values.erase(atom);
}

size_t TRAIT_TABLE::count_values(TRAIT_ID trait) const {
  const std::shared_lock lock(m_mutex);
  const auto values = m_float_values.find(trait);
  return values == m_float_values.end() ? 0 : values->second.size();
}

TRAIT_TABLE& GLOBAL_TRAIT_TABLE_ACCESSOR::get() {
  // Never destroyed: atoms of netlists that outlive static destruction still tell it they die.
  static TRAIT_TABLE* table = new TRAIT_TABLE();
  return *table;
}

}  // namespace DTRAIT

namespace platform {
void dtrait_forget_atom(const CDB_ATOM_NODE* atom) {
  // The acquire load pairs with the release store in set_value. The flag is never cleared, so
  // after the first stored value every call goes on to take the table's exclusive lock, even if
  // all values have been removed.
  if (!g_any_value.load(std::memory_order_acquire)) return;
  DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get().forget_atom(atom);
}
}  // namespace platform
