// Gate-netlist nodes: the nodes of a netlist of gates and WYSIWYG cells that later stages build from
// the atom netlist, as far as the DSP utilities ask them (their terms and WYSIWYG parameters).
#pragma once

// Overview
//   CDB_SGATE_NETLIST net;
//   CDB_SGATE_WYSIWYG_GENERIC* dsp = net.create_wysiwyg();
//   dsp->set_param_int(WYS_PARAM_OPERATION_MODE, CDB_MAC_MODE_M27X27);
//   dsp->add_iterm(DB_AX, 0)->set_driven();           // a connected bit
//   dsp->add_oterm(DB_RESULTA, 0)->set_connected(true);
//   CDB_SGATE_NODE* node = dsp;                       // what the utilities take
//   node->is_wysiwyg();                               // true; a plain gate answers false
//
// Invariants
//   - Terms keep the order in which they were added; a lookup by port and index returns the first
//     match or null.
//   - A parameter never set reads as 0 (false); parameters are per node, never shared.
//   - Nodes belong to their netlist and stay where they are until it is destroyed.

#include <map>
#include <memory>
#include <vector>

#include "platform/catalog/db_port_types.h"
#include "platform/catalog/wys_params.h"

class CDB_SGATE_NODE;
class CDB_SGATE_WYSIWYG_GENERIC;
class HDB_INSTANCE_NAME;

class CDB_SGATE_ITERM {
 public:
  CDB_SGATE_ITERM(DB_INPUT_PORT_TYPE port, unsigned short index) : m_port(port), m_index(index) {}
  DB_INPUT_PORT_TYPE get_port_type() const { return m_port; }
  unsigned short get_index() const { return m_index; }

  // Driven by a gate, tied to a constant, or open.
  bool is_connected() const { return m_state != STATE::OPEN; }
  bool is_gnd() const { return m_state == STATE::GND; }
  bool is_vcc() const { return m_state == STATE::VCC; }
  // Whether the atom input this term stands for is connected in the atom netlist.
  bool is_parent_connected() const { return m_parent_connected; }

  void set_driven() { m_state = STATE::DRIVEN; }
  void set_gnd() { m_state = STATE::GND; }
  void set_vcc() { m_state = STATE::VCC; }
  void set_open() { m_state = STATE::OPEN; }
  void set_parent_connected(bool on) { m_parent_connected = on; }

 private:
  enum class STATE { OPEN, DRIVEN, GND, VCC };
  DB_INPUT_PORT_TYPE m_port;
  unsigned short m_index;
  STATE m_state = STATE::OPEN;
  bool m_parent_connected = false;
};

class CDB_SGATE_OTERM {
 public:
  CDB_SGATE_OTERM(DB_OUTPUT_PORT_TYPE port, unsigned short literal_index) : m_port(port), m_index(literal_index) {}
  DB_OUTPUT_PORT_TYPE get_port_type() const { return m_port; }
  unsigned short get_literal_index() const { return m_index; }
  // Whether the output feeds anything.
  bool is_connected() const { return m_connected; }
  void set_connected(bool on) { m_connected = on; }
  // The instance name of the signal the output drives; null when it has none. Not owned.
  HDB_INSTANCE_NAME* get_instance_name() const { return m_name; }
  void set_instance_name(HDB_INSTANCE_NAME* name) { m_name = name; }

 private:
  DB_OUTPUT_PORT_TYPE m_port;
  unsigned short m_index;
  bool m_connected = false;
  HDB_INSTANCE_NAME* m_name = nullptr;
};

class CDB_SGATE_NODE {
 public:
  virtual ~CDB_SGATE_NODE() = default;
  CDB_SGATE_NODE(const CDB_SGATE_NODE&) = delete;
  CDB_SGATE_NODE& operator=(const CDB_SGATE_NODE&) = delete;

  bool is_wysiwyg() const { return as_wysiwyg() != nullptr; }
  virtual const CDB_SGATE_WYSIWYG_GENERIC* as_wysiwyg() const { return nullptr; }
  virtual CDB_SGATE_WYSIWYG_GENERIC* as_wysiwyg() { return nullptr; }

  CDB_SGATE_ITERM* add_iterm(DB_INPUT_PORT_TYPE port, unsigned short index);
  CDB_SGATE_OTERM* add_oterm(DB_OUTPUT_PORT_TYPE port, unsigned short literal_index);
  const std::vector<std::unique_ptr<CDB_SGATE_ITERM>>& iterms() const { return m_iterms; }
  const std::vector<std::unique_ptr<CDB_SGATE_OTERM>>& oterms() const { return m_oterms; }
  CDB_SGATE_ITERM* get_iterm_by_type(DB_INPUT_PORT_TYPE port, unsigned short index = 0) const;
  CDB_SGATE_OTERM* get_oterm_by_type(DB_OUTPUT_PORT_TYPE port, unsigned short literal_index = 0) const;
  // The node's output: its first output term; null for a node without one.
  CDB_SGATE_OTERM* get_oterm() const { return m_oterms.empty() ? nullptr : m_oterms.front().get(); }
  // The node's instance name; null when it has none. Not owned.
  HDB_INSTANCE_NAME* get_instance_name() const { return m_name; }
  void set_instance_name(HDB_INSTANCE_NAME* name) { m_name = name; }

 protected:
  CDB_SGATE_NODE() = default;

 private:
  std::vector<std::unique_ptr<CDB_SGATE_ITERM>> m_iterms;
  std::vector<std::unique_ptr<CDB_SGATE_OTERM>> m_oterms;
  HDB_INSTANCE_NAME* m_name = nullptr;
};

// A WYSIWYG cell of the gate netlist: a node with integer parameters.
class CDB_SGATE_WYSIWYG_GENERIC final : public CDB_SGATE_NODE {
 public:
  const CDB_SGATE_WYSIWYG_GENERIC* as_wysiwyg() const override { return this; }
  CDB_SGATE_WYSIWYG_GENERIC* as_wysiwyg() override { return this; }

  int get_param_int(WYS_PARAM_TYPE param) const;
  bool get_param_bool(WYS_PARAM_TYPE param) const { return get_param_int(param) != 0; }
  void set_param_int(WYS_PARAM_TYPE param, int value) { m_params[param] = value; }
  bool has_param(WYS_PARAM_TYPE param) const { return m_params.count(param) != 0; }

 private:
  friend class CDB_SGATE_NETLIST;
  CDB_SGATE_WYSIWYG_GENERIC() = default;
  std::map<WYS_PARAM_TYPE, int> m_params;
};
using CDB_SGATE_WYSIWYG = CDB_SGATE_WYSIWYG_GENERIC;

// A plain gate: terms, no parameters.
class CDB_SGATE_GATE final : public CDB_SGATE_NODE {
 private:
  friend class CDB_SGATE_NETLIST;
  CDB_SGATE_GATE() = default;
};

// Owns the nodes of one gate netlist.
class CDB_SGATE_NETLIST {
 public:
  CDB_SGATE_WYSIWYG_GENERIC* create_wysiwyg();
  CDB_SGATE_GATE* create_gate();
  size_t size() const { return m_nodes.size(); }

 private:
  std::vector<std::unique_ptr<CDB_SGATE_NODE>> m_nodes;
};
