// Names and lookups shared by the legality rules: primitive and port names, the WYSIWYG type that
// stands for a basic kind, range clipping, skipped and pass-through atoms, and the placement hierarchy.
#pragma once
#include <algorithm>
#include <string>
#include <type_traits>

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

// The bits of a port of the atom: the width its primitive's map gives or, for a port the map lacks
// (a netlist file may give an atom terms of any port, and any primitive), one past the highest index
// of the atom's terms of that port; 0 when it has none.
inline unsigned short atom_port_bits(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  if (WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1) != nullptr)
    return CUT_ATOM_UTIL::get_port_size(atom->get_wysiwyg_type(), port);
  unsigned bits = 0;
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (!term->is_empty_slot() && term->get_port_type() == port) bits = std::max(bits, term->get_index() + 1u);
  }
  return static_cast<unsigned short>(std::min(bits, 65535u));
}
inline unsigned short atom_port_bits(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  if (WYS_INFO::get_output_port_map_value(atom->get_wysiwyg_type(), port, 1) != nullptr)
    return CUT_ATOM_UTIL::get_port_size(atom->get_wysiwyg_type(), port);
  unsigned bits = 0;
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
    if (!term->is_empty_slot() && term->get_port_type() == port) bits = std::max(bits, term->get_literal_index() + 1u);
  }
  return static_cast<unsigned short>(std::min(bits, 65535u));
}

// The bits of `range` within a port of `size` bits; {1, 0}, which no loop over the range enters,
// when the port has no bit there (a port the atom lacks altogether has none).
inline CUT_LITERAL_INDEX_RANGE port_range(unsigned short size, CUT_LITERAL_INDEX_RANGE range) {
  if (size == 0 || range.first > range.second || range.first > size - 1) return {1, 0};
  return {range.first, std::min<unsigned short>(range.second, static_cast<unsigned short>(size - 1))};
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
