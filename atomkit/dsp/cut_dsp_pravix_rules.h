// What the DSP-pravix rule lists of both lines share: the port facts of their snapshots, the
// cascade relations and the sink of their findings. Internal to the dsp area.
#pragma once

#include "atomkit/dsp/cut_dsp_rule_table.h"
#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_dsp_pravix_util.h"

namespace cut_dsp_pravix {

// An input port seen through its bit-0 term, judged over all its bits.
struct PV_IN {
  const CDB_ATOM_ITERM* term = nullptr;
  bool connected = false;
  bool gnd = false;
  const CDB_ATOM_OTERM* source = nullptr;  // of bit 0, through hierarchy
  const CDB_ATOM_NODE* source_atom = nullptr;
  bool used() const { return connected && !gnd; }
};

// An output port seen through its bit-0 term.
struct PV_OUT {
  const CDB_ATOM_OTERM* term = nullptr;
  bool connected = false;
  const CDB_ATOM_ITERM* first_fanout = nullptr;  // of bit 0, through hierarchy
  const CDB_ATOM_NODE* first_fanout_atom = nullptr;
  unsigned fanouts = 0;      // the largest fan-out over the bits
  bool single_atom = false;  // every bit feeds only the atom bit 0 feeds first
};

inline PV_IN take_in(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  PV_IN in;
  in.term = atom->get_input_term_by_type(port, 0);
  in.connected = CUT_DSP_PRAVIX_UTIL::port_is_connected(in.term, -1);
  in.gnd = CUT_DSP_PRAVIX_UTIL::port_is_gnd(in.term, -1);
  in.source = in.term != nullptr ? in.term->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
  in.source_atom = in.source != nullptr ? in.source->get_my_node() : nullptr;
  return in;
}

inline PV_OUT take_out(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  PV_OUT out;
  out.term = atom->get_output_term_by_type(port, 0);
  if (out.term == nullptr) return out;  // an absent port: unconnected, without fan-out
  out.connected = CUT_DSP_PRAVIX_UTIL::port_is_connected(out.term, -1);
  out.first_fanout = out.term->get_first_fanout(CDB_TRAVERSE::FLATTEN);
  out.first_fanout_atom = out.first_fanout != nullptr ? out.first_fanout->get_my_node() : nullptr;
  out.fanouts = CUT_DSP_PRAVIX_UTIL::get_port_number_of_fanout(out.term);
  out.single_atom = CUT_DSP_PRAVIX_UTIL::port_terms_connect_single_atom(out.term);
  return out;
}

// What the snapshots of both lines hold alike: the atom, the mode and FP32 subtraction enums, the
// ports both blocks have and the data-in and shared-exponent widths. A line's snapshot adds its own.
struct PV_COMMON {
  cut_dsp_rules::HEAD head;
  int fp32_sub_en = 0, mode = 0;
  PV_IN cascade_data_in, clk, load_bb_one, load_bb_two, load_buf_sel, shared_exponent;
  PV_OUT cascade_data_out;
  unsigned data_in_width = 0, shared_exponent_width = 0;

  bool is(int m) const { return mode == m; }
};

inline void take_common(const CDB_ATOM_NODE* atom, PV_COMMON* s) {
  s->head.atom = atom;
  s->fp32_sub_en = cut_mac::get_enum(atom, CGA_ENUM_DSP_FP32_SUB_EN);
  s->mode = cut_mac::get_enum(atom, CGA_ENUM_DSP_MODE);
  s->cascade_data_in = take_in(atom, DB_IPORT_CASCADE_DATA_IN);
  s->clk = take_in(atom, DB_IPORT_PRAVIX_CLK);
  s->load_bb_one = take_in(atom, DB_IPORT_LOAD_BB_ONE);
  s->load_bb_two = take_in(atom, DB_IPORT_LOAD_BB_TWO);
  s->load_buf_sel = take_in(atom, DB_IPORT_LOAD_BUF_SEL);
  s->shared_exponent = take_in(atom, DB_IPORT_SHARED_EXPONENT);
  s->cascade_data_out = take_out(atom, DB_OPORT_CASCADE_DATA_OUT);
  s->data_in_width = CUT_DSP_PRAVIX_UTIL::get_port_width(atom, DB_IPORT_PRAVIX_DATA_IN);
  s->shared_exponent_width = CUT_DSP_PRAVIX_UTIL::get_port_width(atom, DB_IPORT_SHARED_EXPONENT);
}

// The output feeds, by its bit 0's first fan-out, the `port` of an atom of this atom's type.
inline bool feeds_same_type(const CDB_ATOM_NODE* atom, const PV_OUT& out, DB_INPUT_PORT_TYPE port) {
  return cut_dsp_rules::is_port_type(out.first_fanout, port) &&
         CUT_DSP_PRAVIX_UTIL::is_same_atom_type(out.first_fanout_atom, atom);
}
// The input's bit 0 is driven by the `port` of an atom of this atom's type.
inline bool driven_by_same_type(const CDB_ATOM_NODE* atom, const PV_IN& in, DB_OUTPUT_PORT_TYPE port) {
  return cut_dsp_rules::is_port_type(in.source, port) && CUT_DSP_PRAVIX_UTIL::is_same_atom_type(in.source_atom, atom);
}

// The lists' findings: errors through the utility's error path, so the don't-post flag holds them.
using PV_SINK = cut_dsp_rules::LOCATING_SINK<CUT_DSP_PRAVIX_UTIL>;

}  // namespace cut_dsp_pravix
