// The utilities of the DSP-pravix (tensor and vector) blocks: the base with the mode readers, port
// widths and port predicates, and the Pelgar and RK-line utilities with their numbered legality rules.
#pragma once

// Overview
//   Callers use the facade (cut_dsp_pravix_unified_util.h), which picks the utility of the device.
//   The port predicates take one term of a port and an index: a negative index means every bit of
//   the port (a port connected only on its high bits is connected), an index i >= 0 the bit i alone. A null term is an absent port: every
//   predicate answers false and every count 0. The rule lists post their errors themselves, located
//   at the atom, whatever the don't-post flag; process_error_msg is the flag-aware error path the
//   base offers to other code.

#include "platform/catalog/cdb_dsp_pravix_enums.h"
#include "platform/catalog/db_port_types.h"

class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class MSG_E;

class CUT_DSP_PRAVIX_UTIL {
 public:
  explicit CUT_DSP_PRAVIX_UTIL(bool dont_post_error_messages) : m_dont_post_error_messages(dont_post_error_messages) {}
  virtual ~CUT_DSP_PRAVIX_UTIL() = default;
  CUT_DSP_PRAVIX_UTIL(const CUT_DSP_PRAVIX_UTIL&) = default;
  CUT_DSP_PRAVIX_UTIL& operator=(const CUT_DSP_PRAVIX_UTIL&) = default;

  // True when the atom is legal; violations have been posted.
  virtual bool legality_check(const CDB_ATOM_NODE* atom) const = 0;

  static CDB_DSP_PRAVIX_DSP_MODE_ENUM get_dsp_pravix_mode(const CDB_ATOM_NODE* atom);
  static CDB_RK_DSP_PRAVIX_DSP_MODE_ENUM get_rk_dsp_pravix_mode(const CDB_ATOM_NODE* atom);
  // Input: the port's terms, connected or not. Output: its terms that feed an input through hierarchy.
  static unsigned get_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static unsigned get_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);

  // The port predicates (see the overview for the index).
  static bool port_is_connected(const CDB_ATOM_ITERM* term, int index);
  static bool port_is_connected(const CDB_ATOM_OTERM* term, int index);
  static bool port_is_constant(const CDB_ATOM_ITERM* term, int index);
  static bool port_is_gnd(const CDB_ATOM_ITERM* term, int index);
  static bool port_is_vcc(const CDB_ATOM_ITERM* term, int index);
  // The largest fan-out through hierarchy over the bits of the term's output port; 0 for none.
  static unsigned get_port_number_of_fanout(const CDB_ATOM_OTERM* term);
  // Every input fed by any bit of the port belongs to the atom fed first by bit 0.
  static bool port_terms_connect_single_atom(const CDB_ATOM_OTERM* term);
  // Every input fed by a bit of the port has that bit's index within its own port.
  static bool oterm_connected_to_same_iterm_idx(const CDB_ATOM_OTERM* term);
  static bool is_same_atom_type(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b);

  // Posts the error, or prints "atom check failure: " and its text on the debug channel when the
  // don't-post flag is set; the caller keeps the message.
  void process_error_msg(MSG_E* error_msg) const;
  bool is_dont_post_error_messages() const { return m_dont_post_error_messages; }

 private:
  bool m_dont_post_error_messages;
};

// The Pelgar generation's utility: rules 1 to 36 and 5_a.
class CUT_DSP_PRAVIX_PG_UTIL : public CUT_DSP_PRAVIX_UTIL {
 public:
  explicit CUT_DSP_PRAVIX_PG_UTIL(bool dont_post_error_messages) : CUT_DSP_PRAVIX_UTIL(dont_post_error_messages) {}
  ~CUT_DSP_PRAVIX_PG_UTIL() override = default;
  bool legality_check(const CDB_ATOM_NODE* atom) const override { return is_legal(atom); }
  bool is_legal(const CDB_ATOM_NODE* atom) const;
};

// The RK line's utility: rules 1 to 18 with their lettered companions.
class CUT_DSP_PRAVIX_HV_UTIL : public CUT_DSP_PRAVIX_UTIL {
 public:
  explicit CUT_DSP_PRAVIX_HV_UTIL(bool dont_post_error_messages) : CUT_DSP_PRAVIX_UTIL(dont_post_error_messages) {}
  ~CUT_DSP_PRAVIX_HV_UTIL() override = default;
  bool legality_check(const CDB_ATOM_NODE* atom) const override { return is_legal(atom); }
  bool is_legal(const CDB_ATOM_NODE* atom) const;
};
