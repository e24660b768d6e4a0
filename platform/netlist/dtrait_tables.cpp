// The process-wide trait table of atom objects.
#include "platform/netlist/dtrait_tables.h"

#include <atomic>
#include <mutex>

namespace {
// Set once any value was stored; atoms of a process that never uses traits pay one load when they die.
std::atomic<bool> g_any_value{false};
}  // namespace

namespace DTRAIT {

// An id is the trait's index in m_traits, and nothing removes or reorders entries, so an id stays
// valid once handed out. Search and insertion share one exclusive lock; with a shared lock for the
// search, two threads asking for the same new name could each append a trait.
TRAIT_ID TRAIT_TABLE::find_or_create_float_trait(std::string_view name, float default_value) {
  std::unique_lock lock(m_mutex);
  for (size_t i = 0; i < m_traits.size(); ++i) {
    if (m_traits[i]->name == name) return static_cast<TRAIT_ID>(i);
  }
  auto trait = std::make_unique<TRAIT>();
  trait->name = std::string(name);
  trait->default_value = default_value;
  m_traits.push_back(std::move(trait));
  return static_cast<TRAIT_ID>(m_traits.size() - 1);
}

TRAIT_ID TRAIT_TABLE::find_trait(std::string_view name) const {
  std::shared_lock lock(m_mutex);
  for (size_t i = 0; i < m_traits.size(); ++i) {
    if (m_traits[i]->name == name) return static_cast<TRAIT_ID>(i);
  }
  return k_no_trait;
}

float TRAIT_TABLE::get_default_value(TRAIT_ID trait) const {
  std::shared_lock lock(m_mutex);
  // Ids come from callers, so k_no_trait (-1) must be caught before the cast to size_t turns it
  // into a huge index.
  if (trait < 0 || static_cast<size_t>(trait) >= m_traits.size()) return 0.0f;
  return m_traits[static_cast<size_t>(trait)]->default_value;
}

bool TRAIT_TABLE::get_value(TRAIT_ID trait, const CDB_ATOM_NODE* atom, float* value) const {
  std::shared_lock lock(m_mutex);
  if (trait < 0 || static_cast<size_t>(trait) >= m_traits.size()) return false;
  const auto& values = m_traits[static_cast<size_t>(trait)]->values;
  const auto it = values.find(atom);
  if (it == values.end()) return false;
  *value = it->second;
  return true;
}

bool TRAIT_TABLE::set_value(TRAIT_ID trait, const CDB_ATOM_NODE* atom, float value) {
  std::unique_lock lock(m_mutex);
  if (atom == nullptr || trait < 0 || static_cast<size_t>(trait) >= m_traits.size()) return false;
  // Creates the entry or overwrites an earlier value, so an atom holds at most one value per
  // trait.
  m_traits[static_cast<size_t>(trait)]->values[atom] = value;
  // Neither this flag nor g_any_value is ever cleared, not even when remove_value takes out the
  // last value; they mean "some value was stored once".
  m_has_values = true;
  g_any_value.store(true, std::memory_order_release);
  return true;
}

bool TRAIT_TABLE::remove_value(TRAIT_ID trait, const CDB_ATOM_NODE* atom) {
  std::unique_lock lock(m_mutex);
  if (trait < 0 || static_cast<size_t>(trait) >= m_traits.size()) return false;
  return m_traits[static_cast<size_t>(trait)]->values.erase(atom) != 0;
}

void TRAIT_TABLE::forget_atom(const CDB_ATOM_NODE* atom) {
  std::unique_lock lock(m_mutex);
  if (!m_has_values) return;
  // An atom may hold values of several traits, so each trait's map is asked; erase does nothing
  // where the atom has no entry.
  for (auto& trait : m_traits) trait->values.erase(atom);
}

size_t TRAIT_TABLE::count_values(TRAIT_ID trait) const {
  std::shared_lock lock(m_mutex);
  if (trait < 0 || static_cast<size_t>(trait) >= m_traits.size()) return 0;
  return m_traits[static_cast<size_t>(trait)]->values.size();
}

TRAIT_TABLE& GLOBAL_TRAIT_TABLE_ACCESSOR::get() {
  // Never destroyed: atoms of netlists that outlive static destruction still tell it they die.
  static TRAIT_TABLE* table = new TRAIT_TABLE();
  return *table;
}

}  // namespace DTRAIT

namespace platform {
void dtrait_forget_atom(const CDB_ATOM_NODE* atom) {
  // Returning here takes no lock and does not create the table in a process that never stored a
  // value.
  if (!g_any_value.load(std::memory_order_acquire)) return;
  DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get().forget_atom(atom);
}
}  // namespace platform
