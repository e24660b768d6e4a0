// Consistency checks of the latch information on logic cells: roles, distinct and connected ports,
// head and tail pointing at each other, and (functional) LUT masks that compute the latch claimed.
// Findings are debug lines; nothing here changes the netlist.
#include <cctype>
#include <string>

#include "cut_debug.h"
#include "cut_latches.h"
#include "cut_lcell_internal.h"
#include "cut_lcell_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cdb_lutmask.h"

// Reports a broken internal expectation, as opposed to a finding about the netlist, which goes out
// through cut_debug_line. The text is passed separately from the condition, so a changed condition
// needs its text changed by hand. The do/while wrapper makes the macro one statement, so it can
// stand in an unbraced if.
#define CUT_LATCH_CHECK(cond, text)                                                  \
  do {                                                                               \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_latches", __LINE__); \
  } while (0)

namespace {

using INFO = CDB_ATOM_LATCH_INFO;
using platform::cut_lc::used_as;

// Used both for the netlist walk and for finding the source of an input, so a head and a tail are
// paired by the atoms that really drive them, even across hierarchy boundaries.
constexpr CDB_TRAVERSE k_hier = CDB_TRAVERSE::FLATTEN;

// The cast gives the id the int type that the %d in the debug formats expects.
int id_of(const CDB_ATOM_NODE* atom) {
  return static_cast<int>(atom->get_id());
}

// A latch role that an atom does not use holds a reserved "no port" value instead of a real port.
// Test a port with this before looking up its term, because the optional roles (clear, preset,
// enable) may be absent on a sound latch.
bool defined(DB_INPUT_PORT_TYPE port) {
  return port != INFO::no_input_port();
}
bool defined(DB_OUTPUT_PORT_TYPE port) {
  return port != INFO::no_output_port();
}

// The result may be null when the atom has no such term. Callers either pass it to connected(),
// which accepts null, or rely on an earlier check that has already done so.
const CDB_ATOM_ITERM* iterm_of(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  return atom->get_input_term_by_type(port, 0);
}
const CDB_ATOM_OTERM* oterm_of(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  return atom->get_output_term_by_type(port, 0);
}
// Accepts null, so a port that is named in the latch information but has no term counts as
// unconnected.
bool connected(const CDB_ATOM_ITERM* iterm) {
  return iterm != nullptr && iterm->is_connected(false);
}
// Dereferences the term without a null test, so connected() has to come first, as in the && chains
// below. It looks at the direct source, not the flattened one that source_of() returns.
bool vcc_or_gnd(const CDB_ATOM_ITERM* iterm) {
  return iterm->is_constant() && iterm->get_source() == nullptr;
}
const CDB_ATOM_OTERM* source_of(const CDB_ATOM_ITERM* iterm) {
  return iterm->get_source(k_hier);
}
// The connection of an input counts as inverted when its inversion flag equals the atom's polarity
// flag for its port; a missing term counts as not inverted.
bool connection_inverted(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  const CDB_ATOM_ITERM* iterm = iterm_of(atom, port);
  // Equal flags mean inverted: an inverted term on an active-high port counts, and so does a
  // non-inverted term on a port that is not active high. Unequal flags mean the net arrives as it
  // is.
  return iterm != nullptr && iterm->is_inverted() == atom->is_port_active_high(port);
}

// The LUT input a latch port drives: dataa 0 .. datag 6; -1 for a port that is no LUT input (the
// latch information of a netlist file may name any input port).
int get_lut_input_position(DB_INPUT_PORT_TYPE port) {
  // Relies on the data ports being consecutive in the enum from DB_DATA_A on. DB_DATA_C gives 2; a
  // port before DB_DATA_A gives a negative index and is turned into -1.
  const int index = static_cast<int>(port) - static_cast<int>(DB_DATA_A);
  return index < 0 || index > 6 ? -1 : index;
}

// The position of a port in a mask of n inputs; false (with the port's text) when it is beyond.
bool position_in(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, const CDB_LUTMASK& mask, const char* what,
                 unsigned* position) {
  const int index = get_lut_input_position(port);
  if (index < 0) {
    const std::string format = std::string("INSANE_LATCH_ATOM %d: The ") + what + " port is not a LUT input";
    cut_debug_line(format.c_str(), id_of(atom));
    return false;
  }
  *position = static_cast<unsigned>(index);
  const unsigned n = mask.get_num_inputs();
  // A port can be a real LUT input and still not fit this mask: datag has index 6, so a mask of 6
  // inputs, with positions 0 to 5, rejects it. Passing this test keeps the later mask operations
  // within the mask's inputs.
  if (*position < n) return true;
  const std::string format =
      std::string("INSANE_LATCH_ATOM %d: Position %d of ") + what + " iterm is beyond the number of lutmask inputs %d";
  cut_debug_line(format.c_str(), id_of(atom), static_cast<int>(*position), static_cast<int>(n));
  return false;
}

// Takes the mask by value, so the caller keeps the original and can combine it with the copy.
// Inverting an input swaps the half of the truth table where it is 0 with the half where it is 1.
CDB_LUTMASK with_input_inverted(CDB_LUTMASK mask, unsigned input) {
  mask.invert_input(input);
  return mask;
}

// Removes a clear (a constant-GND cofactor) from the mask: M | M(!k) no longer depends on it.
bool remove_clear_from_lutmask(const CDB_ATOM_NODE* atom, CDB_LUTMASK& mask, DB_INPUT_PORT_TYPE clear) {
  unsigned k = 0;
  if (!position_in(atom, clear, mask, "clear", &k)) return false;
  // The two copies hold the mask's cofactors for the two values of the clear. Accepting a constant
  // GND in either one allows a clear that acts at 1 as well as one that acts at 0.
  CDB_LUTMASK a = mask, b = mask;
  a.make_independent_of(k);
  b.make_independent_of_bar(k);
  // Fails without a debug line and with the mask untouched, because remove_clear_and_preset may
  // try again after the preset is gone and reports only the final failure.
  if (!a.is_gnd() && !b.is_gnd()) return false;
  // Example with clear on input 0 and data on input 1, rows numbered with input 0 as the lowest
  // bit: !clear & data is 0x4, its copy with input 0 inverted is 0x8, and their OR is 0xC, which
  // is data alone. The number of inputs stays the same, so the positions of the other ports remain
  // valid.
  mask = mask | with_input_inverted(mask, k);
  return true;
}

// Removes a preset (a constant-VCC cofactor): M & M(!k).
bool remove_preset_from_lutmask(const CDB_ATOM_NODE* atom, CDB_LUTMASK& mask, DB_INPUT_PORT_TYPE preset) {
  unsigned k = 0;
  if (!position_in(atom, preset, mask, "preset", &k)) return false;
  CDB_LUTMASK a = mask, b = mask;
  a.make_independent_of(k);
  b.make_independent_of_bar(k);
  // One cofactor has to be constant VCC, at either value of the preset. Unlike the clear, a
  // failure is reported at once, since the preset gets no second try.
  if (!a.is_vcc() && !b.is_vcc()) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Latch is not defined as preset | something or !preset | something",
                   id_of(atom));
    return false;
  }
  // The dual of the clear: preset on input 0 or data on input 1 is 0xE, the copy with input 0
  // inverted is 0xD, and their AND is 0xC, which is data alone.
  mask = mask & with_input_inverted(mask, k);
  return true;
}

bool skip_enable_mode_check() {
  // The static keeps one cached switch for all calls; its default, false, leaves the enable mode
  // check on.
  static const platform::CFG_CACHED_BOOL s_skip("cut_sanity_check_skip_latch_enable_mode", false);
  return s_skip.get();
}

// The mask with the enable held at each value must be the feedback passed through (at one value
// only), with the inversion the latch's form needs and the polarity its enable mode claims.
bool check_enable_and_feedback(const CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, DB_INPUT_PORT_TYPE enable,
                               DB_INPUT_PORT_TYPE feedback, CDB_LATCH_ENABLE_MODE_ENUM enable_mode,
                               bool tail_inverted) {
  bool ok = true;
  unsigned ke = 0, kf = 0;
  // A bad enable position does not return yet, so that a bad feedback position is reported in the
  // same run. Both positions must be good before the mask is split.
  if (!position_in(atom, enable, mask, "enable", &ke)) ok = false;
  if (!position_in(atom, feedback, mask, "feedback", &kf)) return false;
  if (!ok) return false;
  const unsigned n = mask.get_num_inputs();
  // imask is true in the rows where the given input is 0, so the AND with it keeps the half for
  // enable 0 and the AND with its complement keeps the half for enable 1.
  const CDB_LUTMASK low = CDB_LUTMASK::imask(n, ke);
  const CDB_LUTMASK at_zero = mask & low;
  const CDB_LUTMASK at_one = mask & ~low;
  // ORing a half with its mirrored copy fills the other half too, giving a function that no longer
  // depends on the enable. Take enable 0, data 1, feedback 2 and the mask enable & data | !enable
  // & feedback, which is 0xD8. The rows for enable 0 are 0x55, so at_zero is 0x50, its mirror 0xA0
  // and l0 is 0xF0, the plain feedback wire.
  const CDB_LUTMASK l0 = at_zero | with_input_inverted(at_zero, ke);
  const CDB_LUTMASK l1 = at_one | with_input_inverted(at_one, ke);
  const bool r = connection_inverted(atom, feedback);
  unsigned input = 0;
  bool w = false;
  bool v = false;
  // The latch holds at the enable value whose cofactor is just the feedback. If it holds at 0, it
  // opens at LUT input 1, and v is the port's active-high flag; if it holds at 1, the sense is
  // reversed. In the 0xD8 example the first branch is taken.
  if (l0.is_wire(&input, &w) && input == kf) {
    v = atom->is_port_active_high(enable);
  } else if (l1.is_wire(&input, &w) && input == kf) {
    v = !atom->is_port_active_high(enable);
  } else {
    cut_debug_line(
        "INSANE_LATCH_ATOM %d: Latch is not defined as ena & something + !ena & feedback or !ena & something + "
        "ena & feedback ",
        id_of(atom));
    return false;
  }
  // w is the inversion inside the mask and r the one on the connection. When they are equal they
  // cancel and the stored value comes back unchanged, which is right only if the head does not
  // invert the tail. When they differ, the loop inverts once and the head has to invert as well.
  if (w == r) {
    if (tail_inverted) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Latch tail is inverted but feedback isn't. They should both be the same.",
                     id_of(atom));
      ok = false;
    }
  } else if (!tail_inverted) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Latch feedback is inverted, but it shouldn't be.", id_of(atom));
    ok = false;
  }
  // Without a claimed mode there is no polarity to compare, so the verdict on the feedback
  // inversion stands alone. It is also kept in ok through the mode tests below, which can only
  // turn the result to false.
  if (skip_enable_mode_check() || enable_mode == CDB_LATCH_ENABLE_MODE_NONE) return ok;
  if (enable_mode == CDB_LATCH_ENABLE_MODE_NON_INVERTED) {
    if (!v) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Latch enable mode should be INVERTED but is NON_INVERTED", id_of(atom));
      return false;
    }
  } else if (enable_mode == CDB_LATCH_ENABLE_MODE_INVERTED) {
    if (v) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Latch enable mode should be NON_INVERTED but is INVERTED", id_of(atom));
      return false;
    }
  } else {
    cut_debug_line("INSANE_LATCH_ATOM %d: Latch enable mode %d is none of the known modes", id_of(atom),
                   static_cast<int>(enable_mode));
    return false;
  }
  return ok;
}

// The mask at a latch cell's output; false after the failing text when the cell has none there (a
// netlist file may give a logic cell a primitive without a LUT, or name a latch output that no mask
// drives).
bool latch_mask(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* output, CDB_LUTMASK* mask) {
  const auto used = [output](DB_OUTPUT_PORT_TYPE port) { return used_as(output, port); };
  // The view is tested first, so an atom without a LUT is turned away before its mask is asked
  // for. The output must also be used as one of the four outputs listed here.
  if (!CDB_LCELL_COMB_VIEW(atom) ||
      !(used(DB_COMB_OUT) || used(DB_SUM_OUT) || used(DB_CARRY_OUT) || used(DB_SHARE_OUT))) {
    cut_debug_line("INSANE_LATCH_ATOM %d: No LUT mask drives the latch output", id_of(atom));
    return false;
  }
  *mask = CUT_LCELL_UTIL::get_lutmask_at_oterm(output);
  return true;
}

// Clear and preset removed from the mask (clear first; a clear that only shows once the preset is
// gone is tried again). False after the failing text.
bool remove_clear_and_preset(const CDB_ATOM_NODE* atom, const INFO& info, CDB_LUTMASK& mask) {
  const DB_INPUT_PORT_TYPE clear = info.get_latch_clear_port();
  const DB_INPUT_PORT_TYPE preset = info.get_latch_preset_port();
  // Clear first suits a mask like !clear & (preset | f), where the preset shows a constant VCC
  // only after the clear is gone. A failure is only remembered here, since the preset may be
  // hiding the clear.
  const bool clear_ok = defined(clear) ? remove_clear_from_lutmask(atom, mask, clear) : true;
  if (defined(preset) && !remove_preset_from_lutmask(atom, mask, preset)) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Lutmask doesn't correctly depend on the preset signal", id_of(atom));
    return false;
  }
  // Second try for a mask like preset | !clear & f: at first the clear's cofactor is preset, not
  // GND, but once the preset is removed !clear & f is left and the clear comes out. clear_ok can
  // be false only for a defined clear.
  if (!clear_ok) {
    CUT_LATCH_CHECK(defined(clear), "clear != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
    if (!remove_clear_from_lutmask(atom, mask, clear)) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Lutmask doesn't correctly depend on the clear signal", id_of(atom));
      return false;
    }
  }
  return true;
}

bool check_complete_latch_function(const CDB_ATOM_NODE* atom, const INFO* info) {
  CUT_LATCH_CHECK(atom != nullptr && info != nullptr, "atom != 0 && latch_info");
  CUT_LATCH_CHECK(info->is_latch(), "latch_info->is_latch()");
  // With writeback the mask is not examined at all, so true here means assumed, not proved.
  if (info->get_rdb_wrb_mode() == CDB_RDB_WRB_MODE_WRITEBACK) {
    cut_debug_line("ATOM %d: Assuming the functional sanity of a latch with writeback enabled.", id_of(atom));
    return true;
  }
  const DB_INPUT_PORT_TYPE feedback = info->get_latch_feedback_port();
  CUT_LATCH_CHECK(defined(feedback), "feedback != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
  CDB_LUTMASK mask;
  if (!latch_mask(atom, oterm_of(atom, info->get_latch_output_port()), &mask)) return false;
  if (!remove_clear_and_preset(atom, *info, mask)) return false;
  const DB_INPUT_PORT_TYPE enable = info->get_latch_enable_port();
  // A latch without an enable port is judged by its clear and preset alone.
  if (!defined(enable)) return true;
  // A complete latch feeds its own output back, with no head between that could invert it, so the
  // feedback must come back uninverted.
  if (check_enable_and_feedback(atom, mask, enable, feedback, info->get_latch_enable_mode(), false)) return true;
  const int id = id_of(atom);
  cut_debug_line("INSANE_LATCH_ATOM %d: Lutmask doesn't correctly depend on the enable and feedback signal (@line == %d)",
                 id, 1142);
  const char* type = DBS_TRANSLATOR().get_debug_string_name(atom->get_atom_type());
  cut_debug_line("INSANE_LATCH_ATOM %d:     atom_type == %s", id, type != nullptr ? type : "");
  // Prints the mask as it stands after clear and preset were removed, not as it is stored on the
  // cell.
  cut_debug_line("INSANE_LATCH_ATOM %d:     lutmask == %d, %llx", id, static_cast<int>(mask.get_num_inputs()),
                 static_cast<unsigned long long>(mask.get_value()));
  cut_debug_line("INSANE_LATCH_ATOM %d:     enable == %s", id, dsym_enum_text(enable));
  cut_debug_line("INSANE_LATCH_ATOM %d:     feedback == %s", id, dsym_enum_text(feedback));
  cut_debug_line("INSANE_LATCH_ATOM %d:     enable_mode == %d", id, static_cast<int>(info->get_latch_enable_mode()));
  return false;
}

// A head latch passes its tail through, forced by its clear and preset; its tail's enable and
// feedback are judged here too, with the head's inversion of the tail in mind.
bool check_head_latch_function(const CDB_ATOM_NODE* atom, const INFO* info) {
  CUT_LATCH_CHECK(atom != nullptr && info != nullptr, "atom != 0 && latch_info");
  CUT_LATCH_CHECK(info->is_latch_head(), "latch_info->is_latch_head()");
  const DB_INPUT_PORT_TYPE tail = info->get_latch_tail_port();
  CUT_LATCH_CHECK(defined(tail), "tail != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
  // A failure in the head's own mask is remembered rather than returned, so the expectations about
  // the tail are still checked before the result goes back.
  bool ok = true;
  bool tail_inverted = false;
  CDB_LUTMASK mask;
  unsigned k = 0;
  if (!latch_mask(atom, oterm_of(atom, info->get_latch_output_port()), &mask)) {
    ok = false;
  } else if (!remove_clear_and_preset(atom, *info, mask)) {
    ok = false;
  } else if (!position_in(atom, tail, mask, "tail", &k)) {
    ok = false;
  } else {
    unsigned input = 0;
    bool w = false;
    // With clear and preset gone, a head must be a bare wire from its tail port. A further input
    // in the function and a wire from the wrong input get different messages.
    if (!mask.is_wire(&input, &w)) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Head latch has too many ports", id_of(atom));
      ok = false;
    } else if (input != k) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Head latch has no tail port", id_of(atom));
      ok = false;
    } else {
      // True when exactly one of the mask and the connection inverts. Two inversions cancel, so a
      // mask that inverts an input whose connection is inverted too counts as passing the tail
      // through unchanged.
      tail_inverted = w != connection_inverted(atom, tail);
    }
  }
  const CDB_ATOM_ITERM* tail_iterm = iterm_of(atom, tail);
  // These hold because the structural checks ran first: check_atom runs them before the functional
  // step, and check_latch_function runs them on the head it reaches from a tail. A new caller has
  // to do the same, since the source is dereferenced next.
  CUT_LATCH_CHECK(connected(tail_iterm) && !vcc_or_gnd(tail_iterm) && source_of(tail_iterm) != nullptr,
                  "cdb_is_connected( tail_iterm ) && !tail_iterm->is_vcc_or_gnd()");
  const CDB_ATOM_NODE* tail_atom = source_of(tail_iterm)->get_my_node();
  const boost::optional<INFO> tail_info = cut_get_atom_latch_info(tail_atom);
  CUT_LATCH_CHECK(tail_info, "tail_latch_info");
  CUT_LATCH_CHECK(tail_info && tail_info->is_latch_tail(), "tail_latch_info && tail_latch_info->is_latch_tail()");
  // tail_inverted means something only if the head's mask was understood, so the tail's mask is
  // skipped after a head failure. It is also skipped when the tail has no enable.
  if (ok && defined(tail_info->get_latch_enable_port())) {
    // The tail's own output has not been checked on this path: without one there is no mask.
    const CDB_ATOM_OTERM* tail_output =
        defined(tail_info->get_latch_output_port()) ? oterm_of(tail_atom, tail_info->get_latch_output_port()) : nullptr;
    if (tail_output == nullptr || !tail_output->has_fanout(k_hier)) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Atom doesn't have output oterm", id_of(tail_atom));
      return false;
    }
    CDB_LUTMASK tail_mask;
    if (!latch_mask(tail_atom, tail_output, &tail_mask)) return false;
    if (!check_enable_and_feedback(tail_atom, tail_mask, tail_info->get_latch_enable_port(),
                                   tail_info->get_latch_feedback_port(), tail_info->get_latch_enable_mode(),
                                   tail_inverted)) {
      cut_debug_line(
          "INSANE_LATCH_ATOM %d: Lutmask doesn't correctly depend on the enable and feedback signal  (@line == %d)",
          id_of(tail_atom), 1274);
      ok = false;
    }
  }
  return ok;
}

// Expects exactly one role to be set, as check_atom ensures: whatever is neither complete nor head
// is taken as a tail.
bool check_latch_function(const CDB_ATOM_NODE* atom, const INFO* info) {
  if (info->is_latch()) return check_complete_latch_function(atom, info);
  if (info->is_latch_head()) return check_head_latch_function(atom, info);
  // A tail is judged through its head, whose function covers the tail's.
  CUT_LATCH_CHECK(defined(info->get_latch_feedback_port()),
                  "latch_info->get_latch_feedback_port() != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
  const CDB_ATOM_ITERM* feedback = iterm_of(atom, info->get_latch_feedback_port());
  CUT_LATCH_CHECK(connected(feedback) && !vcc_or_gnd(feedback) && source_of(feedback) != nullptr,
                  "cdb_is_connected( aiterm ) && !aiterm->is_vcc_or_gnd()");
  const CDB_ATOM_NODE* head = source_of(feedback)->get_my_node();
  const boost::optional<INFO> head_info = cut_get_atom_latch_info(head);
  CUT_LATCH_CHECK(head_info && head_info->is_latch_head(), "feeder_latch_info && feeder_latch_info->is_latch_head()");
  // The head may not have been checked yet when the walk reaches its tail. Its structure is
  // checked here, which check_head_latch_function depends on; passing false leaves out the
  // function, which is judged once on the next line. A head and tail pair is therefore judged from
  // both ends during a netlist walk.
  if (!cut_sanity_check_atom_latch_info(head, false)) return false;
  return check_head_latch_function(head, &*head_info);
}

bool check_latch_ports_distinct(const CDB_ATOM_NODE* atom, const INFO& info) {
  struct PORT {
    const char* name;
    DB_INPUT_PORT_TYPE port;
  };
  const PORT ports[] = {{"Clear", info.get_latch_clear_port()},
                        {"Preset", info.get_latch_preset_port()},
                        {"Enable", info.get_latch_enable_port()},
                        {"Feedback", info.get_latch_feedback_port()},
                        {"tail", info.get_latch_tail_port()}};
  bool ok = true;
  for (unsigned i = 0; i < 5; ++i) {
    // Unused roles all hold the same "no port" value and would otherwise be reported as sharing a
    // port.
    if (!defined(ports[i].port)) continue;
    // Starting at i + 1 compares each pair once and no port with itself. The search goes on after
    // a hit, so all clashes of the atom are listed.
    for (unsigned j = i + 1; j < 5; ++j) {
      if (ports[i].port != ports[j].port) continue;
      std::string second = ports[j].name;
      // Lowers the first letter of the second name for use in mid-sentence, as in "Clear and
      // enable point to the same port". The entry "tail" is last in the table, so it never opens a
      // message.
      second[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(second[0])));
      const std::string format =
          std::string("INSANE_LATCH_ATOM %d: ") + ports[i].name + " and " + second + " point to the same port";
      cut_debug_line(format.c_str(), id_of(atom));
      ok = false;
    }
  }
  return ok;
}

// Complete latches and tails store their value through the feedback, so it must be defined and
// connected; a head only passes its tail on and must have none. Success lets callers use the
// feedback term of a complete latch or tail without a null test.
bool check_latch_feedback_port(const CDB_ATOM_NODE* atom, const INFO& info) {
  const DB_INPUT_PORT_TYPE feedback = info.get_latch_feedback_port();
  if (info.is_latch() || info.is_latch_tail()) {
    if (!defined(feedback)) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Atom doesn't have a feedback port defined", id_of(atom));
      return false;
    }
    if (!connected(iterm_of(atom, feedback))) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Atom's feedback port is not connected", id_of(atom));
      return false;
    }
  } else if (defined(feedback)) {
    cut_debug_line("INSANE_LACH_ATOM %d: Head latch atom has feedback but shouldn't", id_of(atom));
    return false;
  }
  return true;
}

// Mirrors the feedback rule: the tail port belongs to heads only and must be connected there.
bool check_latch_tail_port(const CDB_ATOM_NODE* atom, const INFO& info) {
  const DB_INPUT_PORT_TYPE tail = info.get_latch_tail_port();
  if (info.is_latch_head()) {
    if (!defined(tail)) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Head latch atom does not have tail port defined", id_of(atom));
      return false;
    }
    if (!connected(iterm_of(atom, tail))) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Head latch atom has tail port defined but iterm is not connected",
                     id_of(atom));
      return false;
    }
  } else if (defined(tail)) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Atom has tail latch port but shouldn't", id_of(atom));
    return false;
  }
  return true;
}

// Goes around the pair from the tail: its feedback leads to the head, and the head's tail port
// must lead back to this atom's latch output. Needs the feedback port of the atom to have been
// checked already.
bool check_tail_points_to_head(const CDB_ATOM_NODE* atom, const INFO& info) {
  const CDB_ATOM_ITERM* feedback = iterm_of(atom, info.get_latch_feedback_port());
  CUT_LATCH_CHECK(connected(feedback), "cdb_is_connected( fbk_iterm )");
  const CDB_ATOM_OTERM* source = source_of(feedback);
  if (source == nullptr) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Tail latch is connected to NULL oterm", id_of(atom));
    return false;
  }
  const CDB_ATOM_NODE* head = source->get_my_node();
  const boost::optional<INFO> head_info = cut_get_atom_latch_info(head);
  if (!head_info) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Tail latch is connected to atom %d that is not a latch", id_of(atom),
                   id_of(head));
    return false;
  }
  if (!head_info->is_latch_head()) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Tail latch is connected to atom %d that is not a head latch", id_of(atom),
                   id_of(head));
    return false;
  }
  // The head is reached through a connection and may not have been checked itself, so its tail
  // port is tested before its term is used.
  if (!check_latch_tail_port(head, *head_info)) return false;
  const CDB_ATOM_ITERM* tail_iterm = iterm_of(head, head_info->get_latch_tail_port());
  CUT_LATCH_CHECK(connected(tail_iterm), "cdb_is_connected( tail_iterm )");
  // Compares output terms, not atoms, so a head driven by another output of the same tail atom is
  // refused.
  if (source_of(tail_iterm) != oterm_of(atom, info.get_latch_output_port())) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Tail latch is connected to head atom %d which is not connected to tail",
                   id_of(atom), id_of(head));
    return false;
  }
  return true;
}

bool check_head_points_to_tail(const CDB_ATOM_NODE* atom, const INFO& info) {
  CUT_LATCH_CHECK(defined(info.get_latch_tail_port()),
                  "latch_info->get_latch_tail_port() != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
  const CDB_ATOM_ITERM* tail_iterm = iterm_of(atom, info.get_latch_tail_port());
  // A constant has no driving atom either, so testing it first gives it a message of its own
  // instead of the NULL source one. The term is not null here because check_atom has run
  // check_latch_tail_port before.
  if (vcc_or_gnd(tail_iterm)) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Head latch atom has constant tail iterm", id_of(atom));
    return false;
  }
  const CDB_ATOM_OTERM* source = source_of(tail_iterm);
  if (source == nullptr) {
    // Connected, but to nothing once the hierarchy is followed: no tail to pair with.
    cut_debug_line("INSANE_LATCH_ATOM %d: Head latch is connected to NULL oterm", id_of(atom));
    return false;
  }
  const CDB_ATOM_NODE* tail = source->get_my_node();
  const boost::optional<INFO> tail_info = cut_get_atom_latch_info(tail);
  if (!tail_info) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Head latch points to tail %d that has no latch info", id_of(atom),
                   id_of(tail));
    return false;
  }
  if (!tail_info->is_latch_tail()) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Head latch points to tail %d that is not a tail latch", id_of(atom),
                   id_of(tail));
    return false;
  }
  // As in the opposite direction, the partner's port is checked before its term is followed back
  // to this head's latch output.
  if (!check_latch_feedback_port(tail, *tail_info)) return false;
  const CDB_ATOM_ITERM* feedback = iterm_of(tail, tail_info->get_latch_feedback_port());
  CUT_LATCH_CHECK(connected(feedback), "cdb_is_connected( feeder_fbk_iterm )");
  if (source_of(feedback) != oterm_of(atom, info.get_latch_output_port())) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Head latch points to tail %d that doesn't point to head", id_of(atom),
                   id_of(tail));
    return false;
  }
  return true;
}

// The structural checks, in order, then the functional one; false at the first failing step.
bool check_atom(const CDB_ATOM_NODE* atom, const INFO& info, bool functional) {
  const int id = id_of(atom);
  if (!CUT_LCELL_UTIL::atom_is_lcell_or_lcell_comb(atom)) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Atom has latch info but isn't an lcell or lcell comb", id);
    return false;
  }
  const bool complete = info.is_latch(), head = info.is_latch_head(), tail = info.is_latch_tail();
  // Role clashes are collected so that more than one can be printed. Past this block exactly one
  // of complete, head and tail is true, which the if/else pairs below depend on.
  bool roles_ok = true;
  if (!complete && !head && !tail) {
    cut_debug_line(
        "INSANE_LATCH_ATOM %d: Atom with latch info is not flagged as a complete latch, a head latch or a tail latch",
        id);
    roles_ok = false;
  }
  if (complete && head) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Atom is both complete latch and latch head", id);
    roles_ok = false;
  }
  if (complete && tail) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Atom is both complete latch and latch tail", id);
    roles_ok = false;
  }
  if (head && tail) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Atom is both latch head and latch tail", id);
    return false;
  }
  if (!roles_ok) return false;
  if (!check_latch_ports_distinct(atom, info)) return false;

  if (!defined(info.get_latch_output_port())) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Atom doesn't have an output port defined", id);
    return false;
  }
  // The later steps compare sources with this term, so it must exist; a missing one could
  // otherwise match an input that has no source.
  const CDB_ATOM_OTERM* output = oterm_of(atom, info.get_latch_output_port());
  if (output == nullptr) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Atom doesn't have output oterm", id);
    return false;
  }
  const DB_INPUT_PORT_TYPE enable = info.get_latch_enable_port();
  // The enable is optional on a complete latch or a tail but must be connected if named. A head
  // may not name one, since its tail does the gating.
  if (complete || tail) {
    if (defined(enable) && !connected(iterm_of(atom, enable))) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Atom enable iterm is not connected", id);
      return false;
    }
  } else if (defined(enable)) {
    cut_debug_line("INSANE_LATCH_ATOM %d: Head latch atom has enable connected but shouldn't", id);
    return false;
  }
  // These two must stay ahead of the pointing checks below, which follow the feedback and tail
  // terms without testing them for null.
  if (!check_latch_feedback_port(atom, info)) return false;
  if (!check_latch_tail_port(atom, info)) return false;

  const DB_INPUT_PORT_TYPE clear = info.get_latch_clear_port();
  const DB_INPUT_PORT_TYPE preset = info.get_latch_preset_port();
  // Clear and preset act at the latch's final output, so they belong to a complete latch or a
  // head. In a split latch the tail must leave both undefined.
  if (complete || head) {
    if (defined(clear) && !connected(iterm_of(atom, clear))) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Atom has clear port defined but iterm is not connected", id);
      return false;
    }
    if (defined(preset) && !connected(iterm_of(atom, preset))) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Atom has preset port defined but iterm is not connected", id);
      return false;
    }
  } else {
    if (defined(clear)) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Tail latch atom has clear connected by shouldn't", id);
      return false;
    }
    if (defined(preset)) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Tail latch atom has preset connected by shouldn't", id);
      return false;
    }
  }

  if (tail && !check_tail_points_to_head(atom, info)) return false;
  if (head && !check_head_points_to_tail(atom, info)) return false;
  if (complete) {
    const CDB_ATOM_ITERM* feedback = iterm_of(atom, info.get_latch_feedback_port());
    CUT_LATCH_CHECK(connected(feedback), "cdb_is_connected( fbk_iterm )");
    // A complete latch is its own storage loop, so the flattened source of its feedback must be
    // its own latch output term.
    if (source_of(feedback) != output) {
      cut_debug_line("INSANE_LATCH_ATOM %d: Complete latch's feedback doesn't feed back to itself", id);
      return false;
    }
  }
  return !functional || check_latch_function(atom, &info);
}

}  // namespace

// An atom without latch information counts as sane, so this can be called on any atom of the
// netlist. On a failure the latch information is dumped after the debug line that names the
// reason.
bool cut_sanity_check_atom_latch_info(const CDB_ATOM_NODE* atom, bool functional) {
  const boost::optional<INFO> info = cut_get_atom_latch_info(atom);
  if (!info) return true;
  const INFO copy = *info;
  if (check_atom(atom, copy, functional)) return true;
  copy.dump();
  return false;
}

bool cut_sanity_check_latch_info(const CDB_ATOM_NETLIST* netlist, bool functional) {
  CUT_LATCH_CHECK(netlist != nullptr, "netlist != 0");
  // With this switch on, true means the netlist was not looked at.
  if (cfg_is_on("skip_cut_latch_checks")) return true;
  bool sane = true;
  int num_insane = 0;
  for (auto it = netlist->begin_node_list(k_hier); it != netlist->end_node_list(); ++it) {
    // The walk goes on after a failure so that all bad atoms are reported. The count is of atoms,
    // not latches: a head and a tail that both fail add 2.
    if (cut_sanity_check_atom_latch_info(*it, functional)) continue;
    sane = false;
    ++num_insane;
  }
  if (sane) {
    CUT_LATCH_CHECK(num_insane == 0, "num_insane == 0");
    cut_debug_line("All latches are sane");
  } else {
    cut_debug_line("Found %d insane latches", num_insane);
  }
  return sane;
}
