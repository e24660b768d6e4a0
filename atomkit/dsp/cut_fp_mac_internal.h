// Helpers of the floating-point DSP utilities: the generations' tables, one-walk summaries of an
// atom's ports, attribute reads and the names the messages print. Internal to the dsp area.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string>

#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_fp_mac_util.h"
#include "platform/messages/msg_instance.h"

namespace cut_fp_mac {

enum class GENERATION { DW, PG, HV };

// The rows of a generation's port-to-register table (cut_fp_mac_tables.def).
std::span<const CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT> table(GENERATION generation);

// What the rules need of one input port, from one walk over its terms. A term is connected when it
// has a source or is tied to a constant; tied means tied to a constant.
struct IPORT_STATE {
  unsigned terms = 0;        // existing terms, connected or not
  unsigned connected = 0;
  unsigned tied = 0;         // connected terms tied to a constant
  unsigned logical_gnd = 0;  // connected terms that are logically GND
  unsigned logical_vcc = 0;
  unsigned lowest_connected = ~0u;  // the lowest index of a connected term
  std::array<const CDB_ATOM_ITERM*, 4> low{};  // the terms at indices 0..3

  bool is_connected() const { return connected != 0; }
  bool is_constant() const { return connected != 0 && tied == connected; }
  bool is_gnd() const { return connected != 0 && logical_gnd == connected; }
  bool is_vcc() const { return connected != 0 && logical_vcc == connected; }
  const CDB_ATOM_ITERM* bit(unsigned short index) const { return index < low.size() ? low[index] : nullptr; }
};
struct OPORT_STATE {
  unsigned terms = 0;
  unsigned connected = 0;  // terms that feed something (flattened)
  const CDB_ATOM_OTERM* first = nullptr;  // the term at index 0
};

IPORT_STATE iport_state(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
OPORT_STATE oport_state(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);

// The ports of one atom, summarised in one walk over its input and output terms.
class ATOM_PORTS {
 public:
  explicit ATOM_PORTS(const CDB_ATOM_NODE* atom);
  const IPORT_STATE& in(DB_INPUT_PORT_TYPE port) const;
  const OPORT_STATE& out(DB_OUTPUT_PORT_TYPE port) const;
  const CDB_ATOM_NODE* atom() const { return m_atom; }
  // False when the atom has more ports than a summary holds: ask the atom then.
  bool complete() const { return m_complete; }

 private:
  const CDB_ATOM_NODE* m_atom;
  bool m_complete = true;
  static constexpr unsigned kMaxPorts = 40;
  std::array<DB_INPUT_PORT_TYPE, kMaxPorts> m_iports{};
  std::array<IPORT_STATE, kMaxPorts> m_istates{};
  unsigned m_icount = 0;
  std::array<DB_OUTPUT_PORT_TYPE, kMaxPorts> m_oports{};
  std::array<OPORT_STATE, kMaxPorts> m_ostates{};
  unsigned m_ocount = 0;
  IPORT_STATE m_no_iport;
  OPORT_STATE m_no_oport;
};

// Register selections read once: value of each parameter by its place in a list.
template <std::size_t N>
std::array<int, N> read_enums(const CDB_ATOM_NODE* atom, const std::array<CGA_ENUM_DATA_ENUM, N>& params) {
  std::array<int, N> values{};
  for (std::size_t i = 0; i < N; ++i) values[i] = cut_mac::get_enum(atom, params[i]);
  return values;
}

// The text of an operation mode (the number when it has none) and of an FP16 number format.
std::string mode_name(int mode);
std::string fp16_mode_name(int fp16_mode);
// The instance name of the atom for the messages that are issued once per design instance.
HUT_NAME_ARG instance_arg(const CDB_ATOM_NODE* atom);

inline bool in_modes(int mode, std::initializer_list<int> modes) {
  for (int m : modes) {
    if (m == mode) return true;
  }
  return false;
}

}  // namespace cut_fp_mac
