// Names and lookups shared by the legality rules: primitive and port names, the WYSIWYG type that
// stands for a basic kind, range clipping, skipped and pass-through atoms, and the placement hierarchy.
#pragma once
#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "atomkit/legality/cut_atom_legality_impl.h"
#include "cut_atom_legality_rule_sys.h"
#include "cut_atom_util.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_internal_error.h"

namespace platform::cut_rule {

inline CDB_ATOM_BASIC_TYPE no_basic_type() { return static_cast<CDB_ATOM_BASIC_TYPE>(dsym_get_max_cdb_atom_basic_type()); }
inline DB_INPUT_PORT_TYPE no_input_port() { return static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>()); }
inline DB_OUTPUT_PORT_TYPE no_output_port() {
  return static_cast<DB_OUTPUT_PORT_TYPE>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
}
inline CVE_DODIWYG_TYPE no_wys_type() { return static_cast<CVE_DODIWYG_TYPE>(dsym_get_max_cve_dodiwyg_type()); }

inline DEV_FAMILY_ENUM family_of(const CUT_ATOM_LEGALITY_IMPL* impl) { return impl->get_family(); }

inline std::string primitive_name(CVE_DODIWYG_TYPE type, DEV_FAMILY_ENUM family) {
  if (type == no_wys_type()) return "";
  const char* name = WYS_INFO::get_wysiwyg_string_name(type, family);
  return name != nullptr ? name : "";
}
inline std::string primitive_name(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family) {
  return primitive_name(atom->get_wysiwyg_type(), family);
}

// The WYSIWYG type that stands for a basic kind: the first atom type of that kind with a primitive.
// The catalogue names primitives once for every family, so the family does not change the choice.
inline CVE_DODIWYG_TYPE wys_type_of_kind(CDB_ATOM_BASIC_TYPE kind) {
  if (kind == no_basic_type()) return no_wys_type();
  const CDB_ATOM_DEFINITIONS* defs = CDB_ATOM_DEFINITIONS::get_instance();
  const unsigned max = dsym_get_max_cdb_atom_type();
  for (unsigned t = 0; t < max; ++t) {
    const CDB_ATOM_DEFINITION* def = defs->get_definition(static_cast<CDB_ATOM_TYPE>(t));
    if (def != nullptr && def->get_basic_type() == kind && def->has_wysiwyg_type()) return def->get_wysiwyg_type();
  }
  return no_wys_type();
}

inline std::string family_user_name(DEV_FAMILY_ENUM family) { return dstr_get_user_string(family); }

inline bool is_pass_through(const CDB_ATOM_NODE* atom) { return atom->get_basic_type() == CDB_ATOM_PASS_THROUGH_ENUM; }

inline bool is_skipped_atom(const CDB_ATOM_NODE* atom) { return atom->is_boundary_port() || atom->is_box(); }

// A connected input with no driving output is tied to a constant.
inline bool is_constant_tie(const CDB_ATOM_ITERM* term) { return term->is_constant(); }
inline bool is_connected_bit(const CDB_ATOM_ITERM* term) { return term != nullptr && (term->is_connected(false) || term->is_constant()); }

// Names of ports and bits as messages show them. A port the primitive lacks is named by its port
// type; a bit index beyond a one-bit port names the port itself, so a message never stops the run.
template <typename PORT>
inline const CVE_DODIWYG_PORT_MAP* port_map_entry(CVE_DODIWYG_TYPE type, PORT port) {
  if constexpr (std::is_same_v<PORT, DB_INPUT_PORT_TYPE>) {
    return WYS_INFO::get_input_port_map_value(type, port, 1);
  } else {
    return WYS_INFO::get_output_port_map_value(type, port, 1);
  }
}
template <typename PORT>
inline std::string base_port_name(CVE_DODIWYG_TYPE type, PORT port) {
  if (type == no_wys_type() || static_cast<unsigned>(port) >= dsym_get_max_enum<PORT>()) return "";
  if (const CVE_DODIWYG_PORT_MAP* entry = port_map_entry(type, port)) return entry->name;
  return dsym_enum_text(port);
}
template <typename PORT>
inline std::string port_name(CVE_DODIWYG_TYPE type, PORT port, unsigned short index) {
  if (type == no_wys_type() || static_cast<unsigned>(port) >= dsym_get_max_enum<PORT>()) return "";
  const CVE_DODIWYG_PORT_MAP* entry = port_map_entry(type, port);
  if (entry == nullptr || entry->width < 2) return base_port_name(type, port);
  return CUT_ATOM_UTIL::get_port_name(type, port, index);
}
// The port an output is used as: its usage when it has one, else its own port.
inline DB_OUTPUT_PORT_TYPE used_as(const CDB_ATOM_OTERM* term) {
  const DB_OUTPUT_PORT_TYPE usage = term->get_any_usage_as();
  return static_cast<unsigned>(usage) < dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>() ? usage : term->get_port_type();
}

// The literal index of each of the atom's terms of a port, in slot order.
template <typename FN>
inline void for_each_term_index(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, FN&& fn) {
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (!term->is_empty_slot() && term->get_port_type() == port) fn(term->get_index());
  }
}
template <typename FN>
inline void for_each_term_index(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, FN&& fn) {
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
    if (!term->is_empty_slot() && term->get_port_type() == port) fn(term->get_literal_index());
  }
}

template <typename PORT>
inline bool primitive_has_port(const CDB_ATOM_NODE* atom, PORT port) {
  return port_map_entry(atom->get_wysiwyg_type(), port) != nullptr;
}

// The bits of a port of the atom: the width its primitive's map gives or, for a port the map lacks
// (a netlist file may give an atom terms of any port, and any primitive), one past the highest index
// of the atom's terms of that port (up to 65536); 0 when it has none.
template <typename PORT>
inline unsigned atom_port_bits(const CDB_ATOM_NODE* atom, PORT port) {
  if (primitive_has_port(atom, port)) return CUT_ATOM_UTIL::get_port_size(atom->get_wysiwyg_type(), port);
  unsigned bits = 0;
  for_each_term_index(atom, port, [&](unsigned short index) { bits = std::max(bits, index + 1u); });
  return bits;
}

// The run of `range` within a port of `size` bits; first above last, a run of no bit, when the port
// has no bit there (a port the atom lacks altogether has none).
inline CUT_LITERAL_INDEX_RANGE port_range(unsigned size, CUT_LITERAL_INDEX_RANGE range) {
  if (size == 0) return {1, 0};
  return {range.first, static_cast<unsigned short>(std::min<unsigned>(range.second, size - 1))};
}

// The bits a rule walks on a port of an atom, in index order: a run of indices, or a list of them.
class PORT_BITS {
 public:
  class iterator {
   public:
    iterator(const PORT_BITS* bits, unsigned position) : m_bits(bits), m_position(position) {}
    unsigned short operator*() const {
      return m_bits->m_listed ? m_bits->m_indices[m_position] : static_cast<unsigned short>(m_position);
    }
    iterator& operator++() {
      ++m_position;
      return *this;
    }
    bool operator!=(const iterator& other) const { return m_position != other.m_position; }

   private:
    const PORT_BITS* m_bits;
    unsigned m_position;
  };

  // Every index of the run (none when first is above last).
  explicit PORT_BITS(CUT_LITERAL_INDEX_RANGE run)
      : m_begin(run.first), m_end(run.first > run.second ? run.first : run.second + 1u) {}
  // The given indices, in increasing order and each once.
  explicit PORT_BITS(std::vector<unsigned short> indices) : m_listed(true), m_indices(std::move(indices)) {
    std::sort(m_indices.begin(), m_indices.end());
    m_indices.erase(std::unique(m_indices.begin(), m_indices.end()), m_indices.end());
    m_end = static_cast<unsigned>(m_indices.size());
  }

  iterator begin() const { return {this, m_begin}; }
  iterator end() const { return {this, m_end}; }
  bool empty() const { return m_begin == m_end; }
  // The first and the last bit; {1, 0} when there is none.
  CUT_LITERAL_INDEX_RANGE span() const {
    if (empty()) return {1, 0};
    if (m_listed) return {m_indices.front(), m_indices.back()};
    return {static_cast<unsigned short>(m_begin), static_cast<unsigned short>(m_end - 1)};
  }

 private:
  bool m_listed = false;
  unsigned m_begin = 0;
  unsigned m_end = 0;
  std::vector<unsigned short> m_indices;
};

// The indices of the atom's own terms of a port within `range`.
template <typename PORT>
inline PORT_BITS term_bits(const CDB_ATOM_NODE* atom, PORT port, CUT_LITERAL_INDEX_RANGE range) {
  std::vector<unsigned short> indices;
  for_each_term_index(atom, port, [&](unsigned short index) {
    if (index >= range.first && index <= range.second) indices.push_back(index);
  });
  return PORT_BITS(std::move(indices));
}
// The bits of `range` on a port of the atom: every index of the range where the atom's primitive has
// the port; where it lacks the port (a netlist file may give an atom terms of any port, and any
// primitive), the indices of the atom's own terms within the range and no index between them, so
// that one term at index 65535 is one bit and not a walk from 0.
template <typename PORT>
inline PORT_BITS listed_port_bits(const CDB_ATOM_NODE* atom, PORT port, CUT_LITERAL_INDEX_RANGE range) {
  return primitive_has_port(atom, port) ? PORT_BITS(range) : term_bits(atom, port, range);
}
// The bits a rule with `range` judges on a port of the atom: as above, with the range first clipped
// to the primitive's width of the port.
template <typename PORT>
inline PORT_BITS rule_port_bits(const CDB_ATOM_NODE* atom, PORT port, CUT_LITERAL_INDEX_RANGE range) {
  if (!primitive_has_port(atom, port)) return term_bits(atom, port, range);
  return PORT_BITS(port_range(CUT_ATOM_UTIL::get_port_size(atom->get_wysiwyg_type(), port), range));
}

inline void located(MSG_POST* msg, const CDB_ATOM_NODE* atom) { cdb_add_msg_location(msg, atom, false); }

// The main message of a port rule, by the rule's message type: the error or the warning factory with
// the port, the atom's path and its primitive name, located at the atom. Another type is an internal
// error.
template <typename MAKE_ERROR, typename MAKE_WARNING>
MSG_POST* port_rule_msg(MSG_POST_TYPE type, MAKE_ERROR make_error, MAKE_WARNING make_warning,
                        const std::string& port, CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family) {
  MSG_POST* msg = nullptr;
  if (type == MSG_TYPE_ERROR) {
    msg = make_error(port, atom->get_string_hpath(), primitive_name(atom, family));
  } else if (type == MSG_TYPE_WARNING) {
    msg = make_warning(port, atom->get_string_hpath(), primitive_name(atom, family));
  } else {
    MSG_INTERNAL_ERROR::report("Unexpected message type", "CUT", "cut_atom_legality_rule", __LINE__);
  }
  located(msg, atom);
  return msg;
}

// ---- placement hierarchy ----
inline const DEV_DIE_INFO* place_hierarchy_info() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  return device != nullptr ? device->get_die_info() : nullptr;
}

// The block of kind `element` that encloses `gid` (its parents upward), or -1. A ring of parents ends.
inline int enclosing_block(const DEV_DIE_INFO* die, unsigned gid, DEV_ELEMENT_ENUM element) {
  const DEV_PLACE_BLOCK* block = die->get_block(gid);
  unsigned steps = 0;
  while (block != nullptr && steps++ <= die->get_number_of_blocks()) {
    const unsigned parent = block->parent;
    if (parent == DEV_ILLEGAL_GLOBAL_ID) return -1;
    block = die->get_block(parent);
    if (block != nullptr && block->element == element) return static_cast<int>(parent);
  }
  return -1;
}

inline std::string element_name(DEV_ELEMENT_ENUM element) {
  return dsym_dev_element_text(element);
}

}  // namespace platform::cut_rule
