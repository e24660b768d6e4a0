// Atom metadata: per-atom (key, value) symbol pairs and per-terminal symbol lists, kept beside the
// netlist. The process has at most one store; callers treat a missing store as "no metadata".
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "platform/symbols/ksym.h"

class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;

class A2C_INTERFACE {
 public:
  // The process's store, null when none exists.
  static A2C_INTERFACE* get_instance();
  // Creates the store if needed and returns it; destroy_instance removes it with its data.
  static A2C_INTERFACE* create_instance();
  static A2C_INTERFACE* get_or_create_instance() { return create_instance(); }
  static void destroy_instance();

  // The atom's value for the key, KSYM::NULL_VALUE() when it has none.
  KSYM get_atom_metadata(const CDB_ATOM_NODE& atom, KSYM key) const;
  void set_atom_metadata(const CDB_ATOM_NODE& atom, KSYM key, KSYM value);
  // The atom's pairs in key order.
  std::vector<std::pair<KSYM, KSYM>> get_all_atom_metadata(const CDB_ATOM_NODE& atom) const;
  // Removes the atom's value of the key; false when it had none.
  bool delete_atom_metadata(const CDB_ATOM_NODE& atom, KSYM key);

  // Symbol lists of terminals.
  std::vector<KSYM> get_term_metadata(const void* term) const;
  void add_term_metadata(const void* term, KSYM value);
  // Empties a terminal's list.
  void clear_term_metadata(const void* term);

  // Forgets everything recorded for an atom (call before the atom goes).
  void forget_atom(const CDB_ATOM_NODE& atom);
  // The atoms with pairs and the terminals with lists (what is left behind shows here).
  size_t size() const;

 private:
  A2C_INTERFACE() = default;
  mutable std::shared_mutex m_mutex;
  std::map<const CDB_ATOM_NODE*, std::map<KSYM, KSYM>> m_atoms;
  std::map<const void*, std::vector<KSYM>> m_terms;
};

// The log of the atom-metadata store: for an (atom id, symbol) the symbol that records where the
// symbol came from. One logger per process, made on first use and kept for the process's life, so
// a writer of the store's data always has one.
class A2C_LOGGER {
 public:
  static A2C_LOGGER* get_instance();

  // The log symbol of (atom id, symbol); the null symbol when none was recorded.
  KSYM get_log_symbol(unsigned atom_id, KSYM symbol) const;
  void set_log_symbol(unsigned atom_id, KSYM symbol, KSYM log);
  // Forgets every record.
  void clear();

 private:
  A2C_LOGGER() = default;
  mutable std::shared_mutex m_mutex;
  std::map<std::pair<unsigned, KSYM>, KSYM> m_logs;
};
