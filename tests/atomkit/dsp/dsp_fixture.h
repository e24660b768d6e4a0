// Shared set-up of the DSP utility tests: captured messages and debug lines, internal errors that
// throw, the attribute interface of a family, and a builder of small DSP atoms and gate nodes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cut_mac_basic_util.h"
#include "cut_mac_unified_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_sgate_node.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace dsp_test {

using platform::test::internal_error_text;
using platform::test::NETLIST_BUILDER;

// A port and how many bits the atom gets of it.
struct PORT_BITS {
  int port;
  unsigned bits;
};

// Records every parameter write instead of making it.
class RECORDING_WRITER : public CUT_MAC_ATOM_PARAM_MOD_INTERFACE {
 public:
  bool set_bool_param(CDB_ATOM_NODE*, CGA_BOOL_DATA_ENUM param, bool value) override {
    bools.emplace_back(param, value);
    return true;
  }
  bool set_enum_param(CDB_ATOM_NODE*, CGA_ENUM_DATA_ENUM param, unsigned value) override {
    enums.emplace_back(param, value);
    return true;
  }
  std::vector<std::pair<CGA_BOOL_DATA_ENUM, bool>> bools;
  std::vector<std::pair<CGA_ENUM_DATA_ENUM, unsigned>> enums;
};

class DSP_TEST : public testing::Test {
 protected:
  DSP_TEST() {
    platform::cfg_clear_overrides();
    platform::msg_debug_enable("CUT", 2);
  }
  ~DSP_TEST() override {
    platform::cfg_clear_overrides();
    platform::msg_debug_reset();
  }

  const CGA_INTERFACE* cga() const { return cga_current_interface(); }

  // A DSP atom of `type` with the given input and output bits (none connected).
  CDB_ATOM_NODE* mac(CDB_ATOM_TYPE type, const std::string& name, const std::vector<PORT_BITS>& in,
                     const std::vector<PORT_BITS>& out) {
    std::vector<CDB_IPORT_SLOT> in_slots;
    for (const PORT_BITS& p : in) {
      for (unsigned i = 0; i < p.bits; ++i) in_slots.push_back({static_cast<DB_INPUT_PORT_TYPE>(p.port), static_cast<unsigned short>(i)});
    }
    std::vector<CDB_OPORT_SLOT> out_slots;
    for (const PORT_BITS& p : out) {
      for (unsigned i = 0; i < p.bits; ++i) out_slots.push_back({static_cast<DB_OUTPUT_PORT_TYPE>(p.port), static_cast<unsigned short>(i)});
    }
    return b.atom(type, name, in_slots, out_slots);
  }

  // Drives bits [from, to) of a port from fresh one-input LUTs.
  void drive(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned from, unsigned to) {
    for (unsigned i = from; i < to; ++i) {
      b.wire(b.lut(std::string("src") + std::to_string(m_next++), 1), DB_COMB_OUT, atom, port, 0,
             static_cast<unsigned short>(i));
    }
  }
  void set_enum(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int value) { ASSERT_TRUE(cga()->set_enum_data(atom, id, value)); }
  void set_uint(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, unsigned value) {
    ASSERT_TRUE(cga()->set_uint_data(atom, id, value));
  }
  void set_bool(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool value) { ASSERT_TRUE(cga()->set_bool_data(atom, id, value)); }
  int get_enum_or(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int otherwise = -1) const {
    int value = otherwise;
    cga()->get_enum_data(atom, id, &value);
    return value;
  }

  // Ids of the messages posted so far, in order.
  std::vector<unsigned> posted_ids() const {
    std::vector<unsigned> out;
    for (const auto& m : m_capture.messages()) out.push_back(m.id);
    return out;
  }
  std::vector<std::string> posted_texts() const {
    std::vector<std::string> out;
    for (const auto& m : m_capture.messages()) out.push_back(m.text);
    return out;
  }
  std::vector<std::string> debug_texts() const {
    std::vector<std::string> out;
    for (const auto& d : m_capture.debug_lines()) out.push_back(d.text);
    return out;
  }
  void clear_messages() { m_capture.clear(); }

  platform::SCOPED_INTERNAL_ERROR_THROW m_throw;
  platform::MSG_CAPTURE m_capture;
  NETLIST_BUILDER b{"top"};
  unsigned m_next = 0;
};

}  // namespace dsp_test
