// Shared set-up of the legality tests: a captured message stream, internal errors that throw, the
// attribute interface of a family, and two small test primitives (a cell with bus ports and a
// pass-through atom), registered once per process before any checker loads the plug-ins.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "atomkit/legality/cut_atom_legality_impl.h"
#include "cut_atom_legality.h"
#include "cut_atom_legality_rule_sys.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/netlist_fixtures.h"

namespace legality_test {

// A cell with bus ports: inputs "da" (DB_DATA_A, 4 bits), "db" (DB_DATA_B, 1 bit), "ena" (DB_ENA),
// "dd" (DB_DATA_D, 3 bits); outputs "q" (DB_COMB_OUT, 4 bits), "r" (DB_REG_OUT, 1 bit).
inline CDB_ATOM_TYPE bus_cell_type() {
  static const CDB_ATOM_TYPE type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "lgl_bus_cell";
    p.element = "LE_COMB";
    p.basic_type = CDB_ATOM_LCELL_COMB_ENUM;
    p.ports = {{"da", DB_DATA_A, 4, CVE_DODIWYG_PORT_INPUT},  {"db", DB_DATA_B, 1, CVE_DODIWYG_PORT_INPUT},
               {"ena", DB_ENA, 1, CVE_DODIWYG_PORT_INPUT},    {"dd", DB_DATA_D, 3, CVE_DODIWYG_PORT_INPUT},
               {"q", DB_COMB_OUT, 4, CVE_DODIWYG_PORT_OUTPUT}, {"r", DB_REG_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return type;
}

// A pass-through atom: "datain" (DB_DATA_IN) repeated on "dataout" (DB_DATA_OUT).
inline CDB_ATOM_TYPE pass_type() {
  static const CDB_ATOM_TYPE type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "lgl_pass";
    p.element = "LE_COMB";
    p.basic_type = CDB_ATOM_PASS_THROUGH_ENUM;
    p.ports = {{"datain", DB_DATA_IN, 1, CVE_DODIWYG_PORT_INPUT}, {"dataout", DB_DATA_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return type;
}

// A clock buffer: "inclk" (DB_IN_CLK) and "outclk" (DB_CLOCK_OUT).
inline CDB_ATOM_TYPE clkbuf_type() {
  static const CDB_ATOM_TYPE type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "lgl_clkbuf";
    p.element = "CLKBUF_GLOBAL";
    p.basic_type = CDB_ATOM_CLKBUF_ENUM;
    p.kinds = platform::detail::cdb_kind_set({CDB_KIND_CLKBUF});
    p.ports = {{"inclk", DB_IN_CLK, 1, CVE_DODIWYG_PORT_INPUT}, {"outclk", DB_CLOCK_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return type;
}

inline CDB_ATOM_NODE* bus_cell(platform::test::NETLIST_BUILDER& b, const std::string& name) {
  return b.atom(bus_cell_type(), name,
                {{DB_DATA_A, 0}, {DB_DATA_A, 1}, {DB_DATA_A, 2}, {DB_DATA_A, 3}, {DB_DATA_B, 0}, {DB_ENA, 0},
                 {DB_DATA_D, 0}, {DB_DATA_D, 1}, {DB_DATA_D, 2}},
                {{DB_COMB_OUT, 0}, {DB_COMB_OUT, 1}, {DB_COMB_OUT, 2}, {DB_COMB_OUT, 3}, {DB_REG_OUT, 0}});
}

inline CDB_ATOM_NODE* pass(platform::test::NETLIST_BUILDER& b, const std::string& name) {
  return b.atom(pass_type(), name, {{DB_DATA_IN, 0}}, {{DB_DATA_OUT, 0}});
}

class LEGALITY_TEST : public testing::Test {
 protected:
  LEGALITY_TEST() {
    // The test primitives must exist before the plug-ins are loaded: the clock-buffer plug-in
    // claims the clock-buffer types the catalogue has at that moment.
    bus_cell_type();
    pass_type();
    clkbuf_type();
    platform::cfg_clear_overrides();
    platform::msg_debug_enable("CUT", 2);
  }
  ~LEGALITY_TEST() override {
    platform::cfg_clear_overrides();
    platform::msg_debug_reset();
  }

  // Ids of the top-level messages posted so far, in order.
  std::vector<unsigned> posted_ids() const {
    std::vector<unsigned> out;
    for (const auto& m : m_capture.messages()) {
      if (m.depth == 0) out.push_back(m.id);
    }
    return out;
  }
  // Ids of the sub-messages (depth 1) posted so far, in order.
  std::vector<unsigned> sub_ids() const {
    std::vector<unsigned> out;
    for (const auto& m : m_capture.messages()) {
      if (m.depth == 1) out.push_back(m.id);
    }
    return out;
  }
  std::vector<std::string> texts() const { return m_capture.texts(); }
  bool debug_has(const std::string& text) const {
    for (const auto& d : m_capture.debug_lines()) {
      if (d.text.find(text) != std::string::npos) return true;
    }
    return false;
  }

  platform::SCOPED_INTERNAL_ERROR_THROW m_throw;
  platform::CGA_SCOPED_FAMILY m_cga{DEV_FAMILY_DRAVON};
  platform::MSG_CAPTURE m_capture;
};

}  // namespace legality_test
