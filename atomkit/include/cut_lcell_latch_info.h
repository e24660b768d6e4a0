// CUT_LCELL_LATCH_INFO: the set, reset and enable inputs of a latch that a logic cell forms with
// its own feedback, as the latch detection at LUT outputs describes it.
// atomkit area: lcell
#pragma once

// Overview
//   A plain value owned by its caller. Each port type is a LUT data input of the cell, or the
//   no-port value dsym_get_max_enum<DB_INPUT_PORT_TYPE>() when the latch has no such control; the
//   polarity of a control says which of its values forces (set, reset) or holds (enable).
//       CUT_LCELL_LATCH_INFO info;          // no set, reset or enable
//       if (info.has_enable()) ...
#include "platform/catalog/db_port_types.h"

class CUT_LCELL_LATCH_INFO {
 public:
  CUT_LCELL_LATCH_INFO() { init(); }
  CUT_LCELL_LATCH_INFO(const CUT_LCELL_LATCH_INFO&) = default;
  CUT_LCELL_LATCH_INFO(CUT_LCELL_LATCH_INFO&&) = default;
  CUT_LCELL_LATCH_INFO& operator=(const CUT_LCELL_LATCH_INFO&) = default;
  CUT_LCELL_LATCH_INFO& operator=(CUT_LCELL_LATCH_INFO&&) = default;

  // Back to no controls and false polarities.
  void init() {
    m_set_port = m_reset_port = m_enable_port = no_port();
    m_set_polarity = m_reset_polarity = m_enable_polarity = false;
  }

  DB_INPUT_PORT_TYPE get_set_port_type() const { return m_set_port; }
  DB_INPUT_PORT_TYPE get_reset_port_type() const { return m_reset_port; }
  DB_INPUT_PORT_TYPE get_enable_port_type() const { return m_enable_port; }
  bool get_set_polarity() const { return m_set_polarity; }
  bool get_reset_polarity() const { return m_reset_polarity; }
  bool get_enable_polarity() const { return m_enable_polarity; }

  void set_set_port_type(DB_INPUT_PORT_TYPE port) { m_set_port = port; }
  void set_reset_port_type(DB_INPUT_PORT_TYPE port) { m_reset_port = port; }
  void set_enable_port_type(DB_INPUT_PORT_TYPE port) { m_enable_port = port; }
  void set_set_polarity(bool polarity) { m_set_polarity = polarity; }
  void set_reset_polarity(bool polarity) { m_reset_polarity = polarity; }
  void set_enable_polarity(bool polarity) { m_enable_polarity = polarity; }

  bool has_set() const { return m_set_port != no_port(); }
  bool has_reset() const { return m_reset_port != no_port(); }
  bool has_enable() const { return m_enable_port != no_port(); }

  static DB_INPUT_PORT_TYPE no_port() {
    return static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
  }

 private:
  DB_INPUT_PORT_TYPE m_set_port;
  DB_INPUT_PORT_TYPE m_reset_port;
  DB_INPUT_PORT_TYPE m_enable_port;
  bool m_set_polarity;
  bool m_reset_polarity;
  bool m_enable_polarity;
};
