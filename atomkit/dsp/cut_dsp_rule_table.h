// The machinery of the DSP blocks' numbered legality rule lists: the port facts a per-call snapshot
// holds, the phrases the rule tables are written in, the form of a table row and the one loop that
// evaluates a table. Shared by the fixed-point lists of every generation and the DSP-pravix lists.
#pragma once

// Overview
//   A list takes a snapshot of the atom first (terms, port facts, parameters; no heap memory),
//   then runs its table through run_rule_table:
//       PG_SNAPSHOT s;  take_snapshot(atom, &s);
//       return cut_dsp_rules::run_rule_table(s.head, k_rows, "cut_skip_legality_dsp_leg_pg_", reporter);
//   A row holds the rule's label (its skip switch is the list's prefix followed by the label), the
//   condition over the snapshot, the message factory and its further arguments. The loop reads a
//   skip switch only for a row whose condition holds, reports every violated row once, in table
//   order, and never stops early.
//
//   Port facts look at every bit of a port: a port counts as connected when any of its bits is
//   connected (a constant tie counts), whatever the bit's index.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "platform/catalog/db_port_types.h"
#include "platform/hierarchy/hdb_msg_location.h"
#include "platform/messages/msg_instance.h"
#include "platform/messages/msg_post.h"
#include "platform/netlist/cdb_atom_node.h"

namespace cut_dsp_rules {

// ---------------------------------------------------------------------------------------------------
// Port facts

// One input port of the atom: its bit-0 and bit-1 terms and facts over all its bits.
struct IPORT {
  DB_INPUT_PORT_TYPE port = DB_INPUT_PORT_TYPE{};
  bool track_drivers = false;            // gather the bus-driver facts (costs a source look-up per bit)
  const CDB_ATOM_ITERM* bit0 = nullptr;  // null when the atom has no bit 0 of the port
  const CDB_ATOM_ITERM* bit1 = nullptr;
  unsigned terms = 0;       // terms of the port, connected or not
  unsigned connected = 0;   // connected terms (a constant tie counts)
  unsigned constant = 0;    // connected terms tied to a constant (no driving output)
  unsigned gnd = 0;         // connected terms that are logically GND
  unsigned vcc = 0;         // connected terms that are logically VCC
  const CDB_ATOM_OTERM* driver = nullptr;      // the source of bit 0 through hierarchy
  const CDB_ATOM_NODE* driver_atom = nullptr;  // its atom
  // Over the connected bits (track_drivers only): whether every one has a source and all sources
  // belong to one atom.
  const CDB_ATOM_NODE* bus_atom = nullptr;
  bool bus_single = true;
};

// One output port of the atom: its bit-0 term and facts over all its bits.
struct OPORT {
  DB_OUTPUT_PORT_TYPE port = DB_OUTPUT_PORT_TYPE{};
  const CDB_ATOM_OTERM* bit0 = nullptr;  // null when the atom has no bit 0 of the port
  unsigned terms = 0;
  unsigned connected = 0;                   // terms that feed at least one input through hierarchy
  unsigned max_fanout = 0;                  // the largest fan-out through hierarchy over the bits
  const CDB_ATOM_ITERM* first_fanout = nullptr;     // the first input fed by bit 0
  const CDB_ATOM_NODE* first_fanout_atom = nullptr;
  // Over the connected bits: whether the first fan-outs of all belong to one atom.
  const CDB_ATOM_NODE* sink_atom = nullptr;
  bool sink_single = true;
};

// Fills the facts of `ports` (their port fields set) in one walk over the atom's input terms.
void gather_iports(const CDB_ATOM_NODE* atom, IPORT* ports, size_t count);
// The same over the atom's output terms.
void gather_oports(const CDB_ATOM_NODE* atom, OPORT* ports, size_t count);

// The phrases of the rule tables.
inline bool connected(const IPORT& p) { return p.connected != 0; }
inline bool tied_to_constant(const IPORT& p) { return p.connected != 0 && p.constant == p.connected; }
inline bool tied_to_gnd(const IPORT& p) { return p.connected != 0 && p.gnd == p.connected; }
inline bool tied_to_vcc(const IPORT& p) { return p.connected != 0 && p.vcc == p.connected; }
// Connected and not tied to GND: the port is in use.
inline bool used(const IPORT& p) { return connected(p) && !tied_to_gnd(p); }
inline bool driven_by_single_node(const IPORT& p) {
  return p.terms != 0 && (p.connected <= 1 || (p.bus_single && p.bus_atom != nullptr));
}
inline bool bit_connected(const CDB_ATOM_ITERM* bit) { return bit != nullptr && bit->is_connected(true); }
inline bool bit_tied_to_gnd(const CDB_ATOM_ITERM* bit) { return bit_connected(bit) && bit->is_logical_gnd(); }
inline bool bit_tied_to_vcc(const CDB_ATOM_ITERM* bit) { return bit_connected(bit) && bit->is_logical_vcc(); }

inline bool connected(const OPORT& p) { return p.connected != 0; }
inline bool feeds_single_node(const OPORT& p) { return p.terms != 0 && (p.connected <= 1 || p.sink_single); }
// The term exists and is of the port type.
inline bool is_port_type(const CDB_ATOM_ITERM* term, DB_INPUT_PORT_TYPE port) {
  return term != nullptr && term->get_port_type() == port;
}
inline bool is_port_type(const CDB_ATOM_OTERM* term, DB_OUTPUT_PORT_TYPE port) {
  return term != nullptr && term->get_port_type() == port;
}

// A coefficient compared with a power of two: too wide when it lies outside the signed range of
// that many bits plus sign, that is at or above 2^bits or below -2^bits.
inline bool coefficient_too_wide(int value, unsigned bits) {
  const int64_t limit = int64_t{1} << bits;
  return value >= limit || value < -limit;
}

// ---------------------------------------------------------------------------------------------------
// Rows and the loop

// What every snapshot starts with: the atom and its name, built on the first report only.
struct HEAD {
  const CDB_ATOM_NODE* atom = nullptr;
};

using ARGS = std::array<const char*, 5>;

// A built message and whether it is an error (else a warning, which leaves the result alone).
struct BUILT {
  MSG_POST* msg;
  bool error;
};
using MAKE = BUILT (*)(const CDB_ATOM_NODE* atom, const std::string& name, const ARGS& args);

namespace detail {
template <typename... P>
struct FIRST_IS_INSTANCE : std::false_type {};
template <typename FIRST, typename... P>
struct FIRST_IS_INSTANCE<FIRST, P...> : std::is_same<std::decay_t<FIRST>, HUT_NAME_ARG> {};
template <typename>
struct FACTORY;
template <typename R, typename... P>
struct FACTORY<R (*)(P...)> {
  static constexpr size_t arity = sizeof...(P);
  static constexpr bool error = std::is_same_v<R, MSG_E*>;
  static constexpr bool instance = FIRST_IS_INSTANCE<P...>::value;  // the design instance comes first
  static constexpr size_t texts = arity - (arity == 0 ? 0 : instance ? 2 : 1);
};
template <auto F, size_t... I>
MSG_POST* call(const std::string& name, const ARGS& args, std::index_sequence<I...>) {
  return F(name, std::string(args[I])...);
}
template <auto F, size_t... I>
MSG_POST* call(const HUT_NAME_ARG& instance, const std::string& name, const ARGS& args, std::index_sequence<I...>) {
  return F(instance, name, std::string(args[I])...);
}
}  // namespace detail

// The MAKE of a factory that takes the atom's name and then up to five texts; of an instance factory
// (the atom's design instance, then its name and the texts); or of a factory without arguments.
template <auto F>
BUILT make(const CDB_ATOM_NODE* atom, const std::string& name, const ARGS& args) {
  using TRAITS = detail::FACTORY<decltype(F)>;
  static_assert(TRAITS::texts <= 5, "a factory takes the name and up to five texts");
  if constexpr (TRAITS::arity == 0) {
    return {F(), TRAITS::error};
  } else if constexpr (TRAITS::instance) {
    const HDB_INSTANCE_NAME* iname = atom->get_instance_name();
    const HUT_NAME_ARG instance = iname != nullptr ? HUT_NAME_ARG(iname) : HUT_NAME_ARG();
    return {detail::call<F>(instance, name, args, std::make_index_sequence<TRAITS::texts>{}), TRAITS::error};
  } else {
    return {detail::call<F>(name, args, std::make_index_sequence<TRAITS::texts>{}), TRAITS::error};
  }
}

// A table row. `label` names the skip switch (null: the row has none). `holds` is the condition;
// `unswitched`, when set and true, reports the row without reading its switch.
template <typename SNAP>
struct ROW {
  const char* label;
  bool (*holds)(const SNAP&, int arg);
  int arg;
  MAKE make;
  ARGS args;
  bool (*unswitched)(const SNAP&, int arg) = nullptr;
};

// Where a list's findings go: an error is handed over (the sink locates, reports and deletes it),
// a warning the same; the sink may differ per list.
struct SINK {
  virtual ~SINK() = default;
  virtual void error(MSG_POST* msg, const CDB_ATOM_NODE* atom) const = 0;
  virtual void warning(MSG_POST* msg, const CDB_ATOM_NODE* atom) const = 0;
};

// The sink of the lists: each finding is located at the atom; an error leaves through the utility's
// error path (`process_error_msg`: posted, or a debug line in don't-post mode), a warning is posted.
// Both are deleted afterwards.
template <typename UTIL>
class LOCATING_SINK : public SINK {
 public:
  explicit LOCATING_SINK(const UTIL& util) : m_util(util) {}
  void error(MSG_POST* msg, const CDB_ATOM_NODE* atom) const override {
    cdb_add_msg_location(msg, atom, false);
    m_util.process_error_msg(static_cast<MSG_E*>(msg));
    delete msg;
  }
  void warning(MSG_POST* msg, const CDB_ATOM_NODE* atom) const override {
    cdb_add_msg_location(msg, atom, false);
    msg->post();
    delete msg;
  }

 private:
  const UTIL& m_util;
};

// Whether the switch `prefix` + `label` is on (default off).
bool skip_switch_on(const char* prefix, const char* label);

// Runs the rows in order on the snapshot; true when no error row was reported.
template <typename SNAP>
bool run_rule_table(const SNAP& snap, std::span<const ROW<SNAP>> rows, const char* prefix, const SINK& sink) {
  bool result = true;
  std::string name;
  bool named = false;
  for (const ROW<SNAP>& row : rows) {
    const bool always = row.unswitched != nullptr && row.unswitched(snap, row.arg);
    if (!always) {
      if (!row.holds(snap, row.arg)) continue;
      if (row.label != nullptr && skip_switch_on(prefix, row.label)) continue;
    }
    if (!named) {
      name = snap.head.atom->get_string_hpath();
      named = true;
    }
    const BUILT built = row.make(snap.head.atom, name, row.args);
    if (built.error) {
      sink.error(built.msg, snap.head.atom);
      result = false;
    } else {
      sink.warning(built.msg, snap.head.atom);
    }
  }
  return result;
}

}  // namespace cut_dsp_rules
