// Gate-netlist nodes: terms, WYSIWYG parameters and the netlist that owns them.
#include "platform/netlist/cdb_sgate_node.h"

// Nodes of a gate netlist hold their terms through unique_ptr, so a pointer handed out here stays
// valid while the vector grows. Adding doesn't look for an existing term, and a duplicate stays
// hidden behind the first in the lookups.
CDB_SGATE_ITERM* CDB_SGATE_NODE::add_iterm(DB_INPUT_PORT_TYPE port, unsigned short index) {
  m_iterms.push_back(std::make_unique<CDB_SGATE_ITERM>(port, index));
  return m_iterms.back().get();
}

CDB_SGATE_OTERM* CDB_SGATE_NODE::add_oterm(DB_OUTPUT_PORT_TYPE port, unsigned short literal_index) {
  m_oterms.push_back(std::make_unique<CDB_SGATE_OTERM>(port, literal_index));
  return m_oterms.back().get();
}

CDB_SGATE_ITERM* CDB_SGATE_NODE::get_iterm_by_type(DB_INPUT_PORT_TYPE port, unsigned short index) const {
  for (const auto& term : m_iterms) {
    // Port and index must both match; the scan is linear, in the order of adding.
    if (term->get_port_type() == port && term->get_index() == index) return term.get();
  }
  return nullptr;
}

CDB_SGATE_OTERM* CDB_SGATE_NODE::get_oterm_by_type(DB_OUTPUT_PORT_TYPE port, unsigned short literal_index) const {
  for (const auto& term : m_oterms) {
    if (term->get_port_type() == port && term->get_literal_index() == literal_index) return term.get();
  }
  return nullptr;
}

int CDB_SGATE_WYSIWYG_GENERIC::get_param_int(WYS_PARAM_TYPE param) const {
  const auto it = m_params.find(param);
  // A stored 0 and an unset parameter read alike here; has_param tells them apart.
  return it == m_params.end() ? 0 : it->second;
}

CDB_SGATE_WYSIWYG_GENERIC* CDB_SGATE_NETLIST::create_wysiwyg() {
  // The constructor is private to this friend class, so std::make_unique could not call it.
  auto* node = new CDB_SGATE_WYSIWYG_GENERIC();
  m_nodes.emplace_back(node);
  return node;
}

CDB_SGATE_GATE* CDB_SGATE_NETLIST::create_gate() {
  auto* node = new CDB_SGATE_GATE();
  m_nodes.emplace_back(node);
  return node;
}
