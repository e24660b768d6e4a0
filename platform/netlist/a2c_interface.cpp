// Atom metadata store.
#include "platform/netlist/a2c_interface.h"

#include <atomic>

namespace {
// Stores symbols attached to atoms, as key and value pairs, and to terms, as lists, in one shared
// instance that is created and destroyed on request. Atoms and terms are identified by address
// only, so entries stay until they are erased explicitly. Lookups share a lock and changes take it
// exclusively. A separate log table, keyed by atom id and symbol, lives for the whole process.
std::mutex g_instance_mutex;
std::unique_ptr<A2C_INTERFACE> g_instance;
std::atomic<A2C_INTERFACE*> g_instance_pointer{nullptr};
}  // namespace

// Takes no lock; the result is null before creation and after destruction.
A2C_INTERFACE* A2C_INTERFACE::get_instance() { return g_instance_pointer.load(); }

A2C_INTERFACE* A2C_INTERFACE::create_instance() {
  std::lock_guard lock(g_instance_mutex);
  if (!g_instance) {
    g_instance.reset(new A2C_INTERFACE());
    g_instance_pointer = g_instance.get();
  }
  return g_instance.get();
}

void A2C_INTERFACE::destroy_instance() {
  std::lock_guard lock(g_instance_mutex);
  // The pointer is cleared before the object is deleted, so a later lookup gets null. Callers
  // still holding the old pointer must have finished with it.
  g_instance_pointer = nullptr;
  g_instance.reset();
}

KSYM A2C_INTERFACE::get_atom_metadata(const CDB_ATOM_NODE& atom, KSYM key) const {
  std::shared_lock lock(m_mutex);
  auto it = m_atoms.find(&atom);
  // An unknown atom and an unknown key give the same null symbol, so a stored null value looks
  // like a missing one.
  if (it == m_atoms.end()) return KSYM::NULL_VALUE();
  auto value = it->second.find(key);
  return value == it->second.end() ? KSYM::NULL_VALUE() : value->second;
}

void A2C_INTERFACE::set_atom_metadata(const CDB_ATOM_NODE& atom, KSYM key, KSYM value) {
  std::unique_lock lock(m_mutex);
  m_atoms[&atom][key] = value;
}

std::vector<std::pair<KSYM, KSYM>> A2C_INTERFACE::get_all_atom_metadata(const CDB_ATOM_NODE& atom) const {
  std::shared_lock lock(m_mutex);
  auto it = m_atoms.find(&atom);
  if (it == m_atoms.end()) return {};
  return {it->second.begin(), it->second.end()};
}

std::vector<KSYM> A2C_INTERFACE::get_term_metadata(const void* term) const {
  std::shared_lock lock(m_mutex);
  auto it = m_terms.find(term);
  return it == m_terms.end() ? std::vector<KSYM>{} : it->second;
}

void A2C_INTERFACE::add_term_metadata(const void* term, KSYM value) {
  std::unique_lock lock(m_mutex);
  // Appends without looking for duplicates, while setting an atom's key again overwrites its
  // value.
  m_terms[term].push_back(value);
}

void A2C_INTERFACE::forget_atom(const CDB_ATOM_NODE& atom) {
  std::unique_lock lock(m_mutex);
  m_atoms.erase(&atom);
}

size_t A2C_INTERFACE::size() const {
  std::shared_lock lock(m_mutex);
  // Counts owners, not values: one atom with three keys and one term with two values give 2.
  return m_atoms.size() + m_terms.size();
}

bool A2C_INTERFACE::delete_atom_metadata(const CDB_ATOM_NODE& atom, KSYM key) {
  std::unique_lock lock(m_mutex);
  auto it = m_atoms.find(&atom);
  // Removing the last key leaves the atom's empty entry behind, still counted by size();
  // forget_atom drops it entirely.
  return it != m_atoms.end() && it->second.erase(key) != 0;
}

void A2C_INTERFACE::clear_term_metadata(const void* term) {
  std::unique_lock lock(m_mutex);
  m_terms.erase(term);
}

A2C_LOGGER* A2C_LOGGER::get_instance() {
  static A2C_LOGGER* const s_logger = new A2C_LOGGER();  // lives as long as the process
  return s_logger;
}

KSYM A2C_LOGGER::get_log_symbol(unsigned atom_id, KSYM symbol) const {
  std::shared_lock lock(m_mutex);
  const auto it = m_logs.find({atom_id, symbol});
  return it == m_logs.end() ? KSYM::NULL_VALUE() : it->second;
}

void A2C_LOGGER::set_log_symbol(unsigned atom_id, KSYM symbol, KSYM log) {
  std::unique_lock lock(m_mutex);
  m_logs[{atom_id, symbol}] = log;
}

void A2C_LOGGER::clear() {
  std::unique_lock lock(m_mutex);
  m_logs.clear();
}
