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
#include "cut_mac_common_util.h"
#include "cut_mac_unified_util.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_mac_enums.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_sgate_node.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace dsp_test {

using platform::test::internal_error_text;
using platform::test::NETLIST_BUILDER;

// Removes an attribute ("NAME": value) from a netlist text; the attribute must be there.
inline std::function<void(std::string&)> without(const std::string& name) {
  return [name](std::string& text) {
    const std::string key = "\"" + name + "\":";
    size_t from = text.find(key);
    ASSERT_NE(from, std::string::npos) << name;
    size_t to = text.find_first_of(",}", from + key.size());
    if (text[to] == ',') {
      ++to;  // the comma after it
    } else if (text[from - 1] == ',') {
      --from;  // the last one: the comma before it
    }
    text.erase(from, to - from);
  };
}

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

  // What the checks of a fixed-point block read as present, as a block that passes them holds it:
  // operands from their inputs, every flag off, AX and AY 18 bits wide, RESULTA 4.
  void set_checked_attributes(CDB_ATOM_NODE* atom) {
    for (CGA_ENUM_DATA_ENUM source : {CGA_ENUM_OPERAND_SOURCE_MAX, CGA_ENUM_OPERAND_SOURCE_MAY,
                                      CGA_ENUM_OPERAND_SOURCE_MBX, CGA_ENUM_OPERAND_SOURCE_MBY}) {
      set_enum(atom, source, CDB_MAC_OP_SRC_INPUT);
    }
    for (CGA_BOOL_DATA_ENUM flag :
         {CGA_BOOL_AY_USE_SCAN_IN, CGA_BOOL_BY_USE_SCAN_IN, CGA_BOOL_USE_CHAINADDER, CGA_BOOL_SIGNED_MAX,
          CGA_BOOL_SIGNED_MAY, CGA_BOOL_SIGNED_MBX, CGA_BOOL_SIGNED_MBY}) {
      set_bool(atom, flag, false);
    }
    set_uint(atom, CGA_UINT_AX_WIDTH, 18);
    set_uint(atom, CGA_UINT_AY_SCAN_IN_WIDTH, 18);
    set_uint(atom, CGA_UINT_RESULT_A_WIDTH, 4);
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
  // How often the text was posted (rules that share a message post the same text).
  int posted(const std::string& text) const {
    int n = 0;
    for (const std::string& t : posted_texts()) n += t == text ? 1 : 0;
    return n;
  }
  std::vector<std::string> debug_texts() const {
    std::vector<std::string> out;
    for (const auto& d : m_capture.debug_lines()) out.push_back(d.text);
    return out;
  }
  void clear_messages() { m_capture.clear(); }

  // The netlist written as text, edited, and read back (a block as a netlist file holds it).
  std::unique_ptr<CDB_ATOM_NETLIST> reload(const CDB_ATOM_NETLIST& netlist,
                                           const std::function<void(std::string&)>& edit) {
    std::string text = platform::cdb_netlist_to_json(netlist);
    edit(text);
    std::unique_ptr<CDB_ATOM_NETLIST> read;
    std::string error;
    EXPECT_TRUE(platform::cdb_netlist_from_json(text, "dsp.json", &read, &error)) << error;
    return read;
  }

  platform::SCOPED_INTERNAL_ERROR_THROW m_throw;
  platform::MSG_CAPTURE m_capture;
  NETLIST_BUILDER b{"top"};
  unsigned m_next = 0;
};

// Harness of the fixed-point rule-list tests: a clean atom of the given ports, and the small edits
// the rule cases make to it (drive, undrive, sink an output, change the mode).
class MAC_RULE_TEST : public DSP_TEST {
 protected:
  // A clean "m18x18_full" atom with the given input ports and the result, scan and chain outputs:
  // every operand from its input, AX and AY 18 bits wide and driven, RESULTA feeding logic. With
  // `first` it is the netlist's first atom (id 0).
  CDB_ATOM_NODE* clean_atom(NETLIST_BUILDER& nb, bool first, const std::vector<PORT_BITS>& in_ports) {
    m_b = &nb;
    if (!first) nb.lut("before", 1);
    std::vector<CDB_IPORT_SLOT> in;
    for (const PORT_BITS& p : in_ports) {
      for (unsigned i = 0; i < p.bits; ++i) {
        in.push_back({static_cast<DB_INPUT_PORT_TYPE>(p.port), static_cast<unsigned short>(i)});
      }
    }
    std::vector<CDB_OPORT_SLOT> out;
    const std::vector<PORT_BITS> out_ports = {{DB_RESULTA, 4}, {DB_RESULTB, 4}, {DB_SCANOUT, 27}, {DB_CHAINOUT, 64}};
    for (const PORT_BITS& p : out_ports) {
      for (unsigned i = 0; i < p.bits; ++i) {
        out.push_back({static_cast<DB_OUTPUT_PORT_TYPE>(p.port), static_cast<unsigned short>(i)});
      }
    }
    CDB_ATOM_NODE* a = nb.atom(CDB_ATOM_MAC_52_ENUM, "dsp", in, out);
    mode(a, CDB_MAC_MODE_M18X18_FULL);
    for (CGA_ENUM_DATA_ENUM source : {CGA_ENUM_OPERAND_SOURCE_MAX, CGA_ENUM_OPERAND_SOURCE_MAY,
                                      CGA_ENUM_OPERAND_SOURCE_MBX, CGA_ENUM_OPERAND_SOURCE_MBY}) {
      set_enum(a, source, CDB_MAC_OP_SRC_INPUT);
    }
    set_uint(a, CGA_UINT_AX_WIDTH, 18);
    set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 18);
    in_drive(a, DB_AX, 0, 18);
    in_drive(a, DB_AY, 0, 18);
    sink(a, DB_RESULTA, 0);
    return a;
  }

  // Bits [from, to) of an input, each from a LUT of its own.
  void in_drive(CDB_ATOM_NODE* a, DB_INPUT_PORT_TYPE port, unsigned from, unsigned to) {
    for (unsigned i = from; i < to; ++i) {
      m_b->wire(m_b->lut("src" + std::to_string(m_next++), 1), DB_COMB_OUT, a, port, 0, static_cast<unsigned short>(i));
    }
  }
  void in_one(CDB_ATOM_NODE* a, DB_INPUT_PORT_TYPE port) { in_drive(a, port, 0, 1); }
  void undrive(CDB_ATOM_NODE* a, DB_INPUT_PORT_TYPE port) {
    for (unsigned short i = 0; CDB_ATOM_ITERM* t = a->get_input_term_by_type(port, i); ++i) {
      if (t->is_connected(false)) t->disconnect_from_source();
    }
  }
  // An output bit feeding a fresh LUT; the LUT.
  CDB_ATOM_NODE* sink(CDB_ATOM_NODE* a, DB_OUTPUT_PORT_TYPE port, unsigned short bit) {
    CDB_ATOM_NODE* lut = m_b->lut("snk" + std::to_string(m_next++), 1);
    m_b->wire(a, port, lut, DB_DATA_A, bit, 0);
    return lut;
  }
  void mode(CDB_ATOM_NODE* a, int m) { set_enum(a, CGA_ENUM_OPERATION_MODE, m); }

  // One check of the facade's fixed-point list, on fresh captures.
  bool check(CUT_MAC_UNIFIED_UTIL& facade, CDB_ATOM_NODE* a) {
    clear_messages();
    return facade.get_common_util()->is_legal(a, nullptr);
  }

  // One rule case on its atom: the check reports `expected` (at least once where the rule `fires`),
  // and with the switch `skip` on, one report less where the switch `silences` the rule, else as
  // many.
  void expect_rule_and_switch(CUT_MAC_UNIFIED_UTIL& facade, CDB_ATOM_NODE* a, const std::string& expected,
                              const std::string& skip, bool fires, bool silences) {
    check(facade, a);
    const int fired = posted(expected);
    if (fires) {
      EXPECT_GE(fired, 1) << expected;
    }
    platform::cfg_set_override(skip, "on");
    check(facade, a);
    EXPECT_EQ(posted(expected), silences ? fired - 1 : fired) << expected;
  }

  // How many posted messages have the id and contain the text.
  int posted_with(unsigned id, const std::string& text) const {
    int n = 0;
    for (const auto& m : m_capture.messages()) n += m.id == id && m.text.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  NETLIST_BUILDER* m_b = nullptr;
};

// The text of a message made by a factory, the message freed.
inline std::string text_of(MSG_POST* msg) {
  std::unique_ptr<MSG_POST> owned(msg);
  return owned->get_text();
}

// A rule case's edit of the clean atom, and the message it expects for an atom of the given name.
using SETUP = std::function<void(CDB_ATOM_NODE*)>;
using EXPECT = std::function<MSG_POST*(const std::string& name)>;

// Message expectations by factory.
inline EXPECT bad(std::string p, std::string r, std::string c) {
  return [=](const std::string& n) { return make_ECUT_MAC_BAD_PARAM_W_COND(n, p, r, c); };
}
inline EXPECT conn(std::string p, std::string q, std::string v) {
  return [=](const std::string& n) { return make_ECUT_MAC_PORT_CONNECTED_W_PARAM(n, p, q, v); };
}
inline EXPECT unconn(std::string p, std::string q, std::string v) {
  return [=](const std::string& n) { return make_ECUT_MAC_PORT_UNCONNECTED_W_PARAM(n, p, q, v); };
}
inline EXPECT illegal(std::string p) {
  return [=](const std::string& n) { return make_ECUT_MAC_ILLEGAL_DATA_CONNECTION(n, p); };
}
inline EXPECT width(std::string p, std::string w) {
  return [=](const std::string& n) { return make_ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM(n, p, w); };
}
inline EXPECT mismatch(std::string a, std::string b2, std::string c) {
  return [=](const std::string& n) { return make_ECUT_MAC_PARAM_MISMATCH_PARAM_W_COND(n, a, b2, c); };
}
inline EXPECT feature(std::string f, std::string p, std::string v, std::string q, std::string w) {
  return [=](const std::string& n) { return make_ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM(n, f, p, v, q, w); };
}
inline EXPECT top_bot(std::string f, std::string a, std::string b2, std::string v) {
  return [=](const std::string& n) { return make_ECUT_MAC_TOP_BOT_MULT_PARAM_MISMATCH(n, f, a, b2, v); };
}
inline EXPECT only_name(MSG_E* (*make)(const std::string&)) {
  return [=](const std::string& n) { return make(n); };
}

}  // namespace dsp_test
