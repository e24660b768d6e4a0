// CUT_DSP_PRAVIX_UTIL: the mode readers, port widths and port predicates the DSP-pravix rule lists
// are written in, and the flag-aware error path.
#include "cut_dsp_pravix_util.h"

#include <algorithm>
#include <string>

#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_debug.h"

namespace {

// The bits a predicate looks at: every bit of the port, whatever its index (a port connected only
// on high bits is connected), or the one bit asked for.
template <typename FN>
void for_selected_iterms(const CDB_ATOM_ITERM* term, int index, FN&& fn) {
  // The term must not be null, which callers test first. Any bit of the port will do as the
  // handle, because only its atom and port type are taken from it.
  const CDB_ATOM_NODE* atom = term->get_my_node();
  const DB_INPUT_PORT_TYPE port = term->get_port_type();
  // The looked-up bit is handed on untested, so callbacks must cope with null when the port has no
  // bit of that index. A negative index selects the whole port.
  if (index >= 0) {
    fn(atom->get_input_term_by_type(port, static_cast<unsigned short>(index)));
    return;
  }
  cut_mac::for_each_iterm(atom, port, fn);
}

// The port type to look the term's bits up by: its usage, or its plain port type when the usage is
// out of range. The unsigned cast lets one comparison reject negative values as well.
DB_OUTPUT_PORT_TYPE oport_of(const CDB_ATOM_OTERM* term) {
  const DB_OUTPUT_PORT_TYPE usage = term->get_any_usage_as();
  return static_cast<unsigned>(usage) < dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>() ? usage : term->get_port_type();
}

// Every output term of the term's port, whatever its index; `fn` returns false to stop.
template <typename FN>
void for_port_oterms(const CDB_ATOM_OTERM* term, FN&& fn) {
  // The underlying walk cannot be stopped by its callback and still passes over the remaining
  // bits; this flag keeps `fn` from being called again.
  bool go = true;
  cut_mac::for_each_oterm(term->get_my_node(), oport_of(term), [&](const CDB_ATOM_OTERM* bit) {
    if (go) go = fn(bit);
  });
}

// Some selected bit is connected and every connected one passes `pred`.
template <typename PRED>
bool all_connected_selected(const CDB_ATOM_ITERM* term, int index, PRED&& pred) {
  if (term == nullptr) return false;
  // Two flags keep an entirely open port from passing vacuously. With bits 0 and 1 tied to GND and
  // bits 2 and 3 open, a GND test gives true; with all four open it gives false.
  bool any = false;
  bool all = true;
  for_selected_iterms(term, index, [&](const CDB_ATOM_ITERM* bit) {
    if (bit == nullptr || !bit->is_connected(true)) return;
    any = true;
    all = all && pred(bit);
  });
  return any && all;
}

// Every input fed by the port's bits, through hierarchy; `visit` returns false to stop the walk.
template <typename VISIT>
bool walk_fanouts(const CDB_ATOM_OTERM* term, VISIT&& visit) {
  bool ok = true;
  for_port_oterms(term, [&](const CDB_ATOM_OTERM* bit) {
    for (auto it = bit->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != bit->end_iterm_fanout(); ++it) {
      if (!visit(bit, *it)) {
        // Returning false leaves the fan-out loop and also ends the calls for later bits, so the
        // outcome has to travel in `ok`. A port that feeds nothing never reaches this and yields
        // true.
        ok = false;
        return false;
      }
    }
    return true;
  });
  return ok;
}

}  // namespace

CDB_DSP_PRAVIX_DSP_MODE_ENUM CUT_DSP_PRAVIX_UTIL::get_dsp_pravix_mode(const CDB_ATOM_NODE* atom) {
  return static_cast<CDB_DSP_PRAVIX_DSP_MODE_ENUM>(cut_mac::get_enum(atom, CGA_ENUM_DSP_MODE));
}

// Reads the same stored enum as get_dsp_pravix_mode and differs only in the type it is cast to, so
// the caller must pick the reader that fits the atom's line.
CDB_RK_DSP_PRAVIX_DSP_MODE_ENUM CUT_DSP_PRAVIX_UTIL::get_rk_dsp_pravix_mode(const CDB_ATOM_NODE* atom) {
  return static_cast<CDB_RK_DSP_PRAVIX_DSP_MODE_ENUM>(cut_mac::get_enum(atom, CGA_ENUM_DSP_MODE));
}

unsigned CUT_DSP_PRAVIX_UTIL::get_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  if (atom == nullptr) return 0;
  unsigned width = 0;
  // Input terms are counted without a look at their connection, unlike the output overload below.
  cut_mac::for_each_iterm(atom, port, [&](const CDB_ATOM_ITERM*) { ++width; });
  return width;
}

unsigned CUT_DSP_PRAVIX_UTIL::get_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  if (atom == nullptr) return 0;
  unsigned width = 0;
  cut_mac::for_each_oterm(atom, port, [&](const CDB_ATOM_OTERM* term) {
    // Only bits that are connected through hierarchy count, so this is neither the declared width
    // nor the highest index plus one: with only bits 0 and 5 connected the result is 2.
    width += cdb_is_connected(term, CDB_TRAVERSE::FLATTEN) ? 1 : 0;
  });
  return width;
}

bool CUT_DSP_PRAVIX_UTIL::port_is_connected(const CDB_ATOM_ITERM* term, int index) {
  if (term == nullptr) return false;
  bool any = false;
  for_selected_iterms(term, index, [&](const CDB_ATOM_ITERM* bit) { any = any || (bit != nullptr && bit->is_connected(true)); });
  return any;
}

bool CUT_DSP_PRAVIX_UTIL::port_is_connected(const CDB_ATOM_OTERM* term, int index) {
  if (term == nullptr) return false;
  if (index >= 0) {
    const CDB_ATOM_OTERM* bit = term->get_my_node()->get_output_term_by_type(oport_of(term), static_cast<unsigned short>(index));
    return bit != nullptr && cdb_is_connected(bit, CDB_TRAVERSE::FLATTEN);
  }
  bool any = false;
  for_port_oterms(term, [&](const CDB_ATOM_OTERM* bit) {
    // Plain assignment is enough: returning `!any` ends the calls at the first connected bit, so a
    // later open bit cannot overwrite a true.
    any = cdb_is_connected(bit, CDB_TRAVERSE::FLATTEN);
    return !any;
  });
  return any;
}

bool CUT_DSP_PRAVIX_UTIL::port_is_constant(const CDB_ATOM_ITERM* term, int index) {
  // Each connected bit is judged by itself, so the bits need not be tied to the same value.
  return all_connected_selected(term, index, [](const CDB_ATOM_ITERM* bit) { return cut_mac::is_tied(bit); });
}

bool CUT_DSP_PRAVIX_UTIL::port_is_gnd(const CDB_ATOM_ITERM* term, int index) {
  return all_connected_selected(term, index, [](const CDB_ATOM_ITERM* bit) { return bit->is_logical_gnd(); });
}

bool CUT_DSP_PRAVIX_UTIL::port_is_vcc(const CDB_ATOM_ITERM* term, int index) {
  return all_connected_selected(term, index, [](const CDB_ATOM_ITERM* bit) { return bit->is_logical_vcc(); });
}

unsigned CUT_DSP_PRAVIX_UTIL::get_port_number_of_fanout(const CDB_ATOM_OTERM* term) {
  if (term == nullptr) return 0;
  unsigned most = 0;
  for_port_oterms(term, [&](const CDB_ATOM_OTERM* bit) {
    // The largest fan-out of a single bit, not the sum: bits with 1, 3 and 2 fan-outs give 3.
    most = std::max(most, bit->count_flatten_fanouts());
    return true;
  });
  return most;
}

bool CUT_DSP_PRAVIX_UTIL::port_terms_connect_single_atom(const CDB_ATOM_OTERM* term) {
  if (term == nullptr) return false;
  const CDB_ATOM_OTERM* bit0 = term->get_my_node()->get_output_term_by_type(oport_of(term), 0);
  const CDB_ATOM_ITERM* first = bit0 != nullptr ? bit0->get_first_fanout(CDB_TRAVERSE::FLATTEN) : nullptr;
  // Stays null when bit 0 is absent or feeds nothing; an input fed by another bit then fails the
  // comparison. A port without any fan-out passes, as there is nothing to compare.
  const CDB_ATOM_NODE* target = first != nullptr ? first->get_my_node() : nullptr;
  return walk_fanouts(term, [&](const CDB_ATOM_OTERM*, const CDB_ATOM_ITERM* sink) { return sink->get_my_node() == target; });
}

bool CUT_DSP_PRAVIX_UTIL::oterm_connected_to_same_iterm_idx(const CDB_ATOM_OTERM* term) {
  if (term == nullptr) return false;
  // Output bit 3 may feed only inputs of index 3; one input with another index makes the result
  // false. A port that feeds nothing passes, whereas a null term does not.
  return walk_fanouts(term, [](const CDB_ATOM_OTERM* bit, const CDB_ATOM_ITERM* sink) {
    return sink->get_index() == bit->get_literal_index();
  });
}

bool CUT_DSP_PRAVIX_UTIL::is_same_atom_type(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) {
  // Null matches nothing, not even another null, so callers can pass the atom of a missing driver
  // or fan-out directly.
  return a != nullptr && b != nullptr && a->get_atom_type() == b->get_atom_type();
}

void CUT_DSP_PRAVIX_UTIL::process_error_msg(MSG_E* error_msg) const {
  if (error_msg == nullptr) {
    MSG_INTERNAL_ERROR::report("error_msg != 0", "CUT", "cut_dsp_pravix_util", __LINE__);
  }
  // Neither path deletes the message. It stays with the caller, and LOCATING_SINK deletes it after
  // this returns.
  if (!m_dont_post_error_messages) {
    error_msg->post();
    return;
  }
  const std::string text = std::string("atom check failure: ") + error_msg->get_text();
  cut_debug_line("%s", text);
}
