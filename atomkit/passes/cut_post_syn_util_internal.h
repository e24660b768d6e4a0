// The source map of the programmable-invert fix-up: the inputs to move onto new cells, grouped by
// what drives them, in an order that makes the cells' names reproducible.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class HDB_INSTANCE_NAME;

namespace cut_post_syn {

// What a group of inputs reads: a source output term, or (source null) a constant of the logical
// value the inputs saw, inversion included. Inputs that saw VCC and inputs that saw GND never share
// a group, so one cell gives each of them the value it had.
struct SOURCE_KEY {
  CDB_ATOM_OTERM* source = nullptr;
  bool logical_vcc = false;  // for a constant group
  bool named = false;        // the source has an instance name (its own or its atom's)
  std::string path;          // its short path, when named
  unsigned first_seen = 0;   // order in which the group was first met; unique per key
};

// A total order: unnamed keys (constants included) first, then by path, then by first appearance.
// Every key compares equal to itself only.
bool source_key_less(const SOURCE_KEY& a, const SOURCE_KEY& b);

// The instance name that stands for an output term: its own, else its atom's; null when neither.
HDB_INSTANCE_NAME* oterm_instance_name(const CDB_ATOM_OTERM* oterm);

class SOURCE_MAP {
 public:
  struct GROUP {
    const SOURCE_KEY* key;
    const std::vector<CDB_ATOM_ITERM*>* sinks;  // in the order they were added
  };
  // Adds `sink` under its FLATTEN source, or under the constant it reads when it has none.
  void add(CDB_ATOM_ITERM* sink);
  // The groups in key order.
  std::vector<GROUP> groups() const;
  size_t size() const { return m_entries; }
  bool empty() const { return m_entries == 0; }
  void clear();

 private:
  std::vector<SOURCE_KEY> m_keys;
  std::vector<std::vector<CDB_ATOM_ITERM*>> m_sinks;  // by key index
  std::unordered_map<const CDB_ATOM_OTERM*, unsigned> m_by_source;
  int m_constant[2] = {-1, -1};  // key index of the GND and VCC groups
  size_t m_entries = 0;
};

}  // namespace cut_post_syn
