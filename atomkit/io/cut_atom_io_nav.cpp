// Navigation of new-style IO cells: pads and buffers, IO registers and DDIO atoms, boundary ports and
// pin names, transceiver PMAs. Every lookup is read-only; a missing atom or connection is an answer.
#include <algorithm>
#include <vector>

#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_atom_util.h"
#include "cut_cga_util.h"
#include "cut_debug.h"
#include "cut_lcell_util.h"
#include "cut_msgr.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_hier_source.h"

namespace {

// Traversal mode handed to the source and fan-out queries here, except in get_bp_from_io_pad,
// which steps with LOCAL so that it meets the boundary ports on the way one by one.
constexpr CDB_TRAVERSE k_flat = CDB_TRAVERSE::FLATTEN;

// An input that exists and has a driver (a constant tie is not a connection).
bool connected(const CDB_ATOM_ITERM* iterm) {
  // A null term counts as unconnected, so callers pass the result of in() straight to this test.
  // The same holds for the output overload below.
  return iterm != nullptr && iterm->is_connected(false);
}

bool connected(const CDB_ATOM_OTERM* oterm) {
  // Callers take the first flattened fan-out right after this test, so the test and the fan-out
  // query must use the same traversal mode.
  return oterm != nullptr && cdb_is_connected(oterm, k_flat);
}

CDB_ATOM_NODE* atom_of(const CDB_ATOM_ITERM* iterm) {
  // Null passes through, which lets a missing source or fan-out be turned into an atom and tested
  // once, at the end of the chain. The output overload keeps the same rule.
  return iterm ? iterm->get_my_node() : nullptr;
}
CDB_ATOM_NODE* atom_of(const CDB_ATOM_OTERM* oterm) {
  return oterm ? oterm->get_my_node() : nullptr;
}

CDB_ATOM_ITERM* in(const CDB_ATOM_NODE* atom, int port) {
  // Index 0 is the one term looked up, here and in out(): further terms of a port with several are
  // not seen. Null when the atom has no such term.
  return atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(port), 0);
}
CDB_ATOM_OTERM* out(const CDB_ATOM_NODE* atom, int port) {
  return atom->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(port), 0);
}
bool used_as(const CDB_ATOM_ITERM* iterm, int port) {
  // Matches the term's own port or one of its usages, so a term may answer true for several port
  // numbers. Where ports are tested in turn, the order of the tests can therefore decide the
  // outcome.
  return platform::cut_io::serves(iterm, port);
}
bool used_as(const CDB_ATOM_OTERM* oterm, int port) {
  return platform::cut_io::serves(oterm, port);
}

// Ports of the IO cell.
enum : int {
  // Input and output ports are numbered apart, and one number can serve different atoms: 10 is the
  // true input of an input buffer, the data input of a pseudo-differential output and, as an
  // output, the register output. A constant is therefore meaningful just together with the kind of
  // atom and the direction it is used with.
  k_in_clock = 7,
  k_in_obuf_data = 9,
  k_in_ibuf_true = 10,
  k_in_ibuf_bar = 11,
  k_in_data = 20,
  k_in_oe = 22,
  k_in_pad_from_obuf = 25,
  k_in_oct_control = 577,
  k_in_pdiff_data = 10,
  k_in_pdiff_oe = 850,
  k_in_pad_from_bp = 3657,
  k_in_rx_pma = 21577,
  k_out_data = 3,
  k_out_reg = 10,
  k_out_buffer = 114,
  k_out_buffer_bar = 115,
  k_out_pad = 116,
  k_out_tx_pma = 4811,
  k_out_pad_to_bp = 4830,
};

int mode_of(const CDB_ATOM_NODE* atom) {
  return platform::cut_atom_mode_value(atom);
}
bool is_ff_with(const CDB_ATOM_NODE* atom, DEV_PHYS_IMPL_ENUM impl) {
  // The flip-flop test comes first, so the mode is read from registers alone. The mode tells the
  // IO input, output, output-enable and OCT registers apart.
  return atom->is_ff() && mode_of(atom) == impl;
}

void check_pad(const CDB_ATOM_NODE* pad, const char* operation) {
  // Null, or an atom that is neither pad nor pin, fails here. A pin that is no IO pad passes this
  // line and fails the next one, with the text that names the refused operation. The order matters
  // too because the second check dereferences the pad.
  CUT_IO_ASSERT_TEXT(pad != 0 && (pad->is_io_pad() || pad->is_pin()), "pad != 0 && pad->is_io_pad()");
  CUT_IO_ASSERT_TEXT(pad->is_io_pad(), platform::cut_io::old_style_text(operation));
}

// A forward walk over flattened fan-outs: a growing stack of output terms still to visit (last
// pushed first) and the terms already pushed, so neither depth nor a ring of atoms ends it badly.
class FANOUT_WALK {
 public:
  // The walk starts with one term, or with none when the start is null; run() then returns false
  // at once.
  explicit FANOUT_WALK(const CDB_ATOM_OTERM* start) { push(start); }
  void push(const CDB_ATOM_OTERM* oterm) {
    // Ignoring null lets a visitor push the output of an atom without checking that the atom has
    // it. A term is marked as seen when pushed, not when visited, so one reached by two routes
    // before its turn is still walked once.
    if (oterm == nullptr || std::find(m_seen.begin(), m_seen.end(), oterm) != m_seen.end()) return;
    m_seen.push_back(oterm);
    m_stack.push_back(oterm);
  }
  // Calls visit(iterm) for every fan-out until it returns true; true when it did.
  template <class VISIT>
  bool run(VISIT visit) {
    // Visitors push more terms while run() is going on. The term is copied and popped before its
    // fan-outs are visited, so a push may reallocate the stack without harm. All fan-outs of one
    // term are visited before any term pushed meanwhile: loads wired directly come before those
    // behind a delay chain.
    while (!m_stack.empty()) {
      const CDB_ATOM_OTERM* oterm = m_stack.back();
      m_stack.pop_back();
      for (auto it = oterm->begin_iterm_fanout(k_flat); it != oterm->end_iterm_fanout(); ++it) {
        if (visit(*it)) return true;
      }
    }
    return false;
  }

 private:
  std::vector<const CDB_ATOM_OTERM*> m_stack;
  std::vector<const CDB_ATOM_OTERM*> m_seen;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pads and buffers.

CDB_ATOM_NODE* CUT_ATOM_IO::get_input_buffer(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  // Looks at the first flattened fan-out of the pad's output and no other: when that is not an
  // input buffer the answer is null, even if a later fan-out is one.
  check_pad(pad, "get_input_buffer");
  const CDB_ATOM_OTERM* pad_out = out(pad, k_out_pad);
  if (!connected(pad_out)) return nullptr;
  const CDB_ATOM_ITERM* fanout = pad_out->get_first_fanout(k_flat);
  CDB_ATOM_NODE* buffer = atom_of(fanout);
  if (buffer == nullptr || !buffer->is_io_ibuf()) return nullptr;
  // Written just when a buffer is found; on a null answer the caller's variable keeps its old
  // value. That is why callers in this code start their local flag at false.
  if (complement_leg) *complement_leg = used_as(fanout, k_in_ibuf_bar);
  return buffer;
}

// The mirror of get_input_buffer: it goes backward from the pad's input to its single source, and
// tells the leg by which output of the buffer drives the pad.
CDB_ATOM_NODE* CUT_ATOM_IO::get_output_buffer(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  check_pad(pad, "get_output_buffer");
  const CDB_ATOM_ITERM* pad_in = in(pad, k_in_pad_from_obuf);
  if (!connected(pad_in)) return nullptr;
  const CDB_ATOM_OTERM* source = pad_in->get_source(k_flat);
  CDB_ATOM_NODE* buffer = atom_of(source);
  if (buffer == nullptr || !buffer->is_io_obuf()) return nullptr;
  // As with the input buffer, the flag is left untouched on each of the null returns above.
  if (complement_leg) *complement_leg = used_as(source, k_out_buffer_bar);
  return buffer;
}

// The inverse of get_input_buffer and get_output_buffer. The caller chooses the leg, and the
// buffer's kind decides the direction: an input buffer is followed back to its source, an output
// buffer forward to its first fan-out.
CDB_ATOM_NODE* CUT_ATOM_IO::get_pad_from_buffer(const CDB_ATOM_NODE* buffer, bool true_leg) {
  CUT_IO_ASSERT_TEXT(buffer != nullptr && (buffer->is_io_ibuf() || buffer->is_io_obuf() || buffer->is_pseudo_diff_out()),
                     "get_pad_from_buffer() can't be used on pre-Coriel device families or non-buffer atom");
  const int leg_out = true_leg ? k_out_buffer : k_out_buffer_bar;
  const CDB_ATOM_NODE* atom = buffer;
  // A pseudo-differential output is first exchanged for the atom its chosen leg feeds. If that leg
  // is unconnected, atom stays what it was, fits neither branch below, and the answer is null.
  if (atom->is_pseudo_diff_out()) {
    const CDB_ATOM_OTERM* o = out(atom, leg_out);
    if (connected(o)) atom = atom_of(o->get_first_fanout(k_flat));
  }
  CDB_ATOM_NODE* result = nullptr;
  if (atom != nullptr && atom->is_io_ibuf()) {
    const CDB_ATOM_ITERM* i = in(atom, true_leg ? k_in_ibuf_true : k_in_ibuf_bar);
    if (connected(i)) result = atom_of(i->get_source(k_flat));
  } else if (atom != nullptr && atom->is_io_obuf()) {
    const CDB_ATOM_OTERM* o = out(atom, leg_out);
    if (connected(o)) result = atom_of(o->get_first_fanout(k_flat));
  }
  // The neighbour is returned only if it is an IO pad; another atom wired to the buffer's leg
  // gives null.
  return result != nullptr && result->is_io_pad() ? result : nullptr;
}

// The data input sits on the pad's output buffer for a new-style pad and on the atom itself
// otherwise. The returned term exists but need not be connected; null means there is no output
// buffer or no such term.
CDB_ATOM_ITERM* CUT_ATOM_IO::get_datain_iterm_of_output_or_bidir_atom(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom != NULL);
  CUT_IO_ASSERT(atom->is_output() || atom->is_bidir());
  if (atom->is_io_pad()) {
    const CDB_ATOM_NODE* obuf = get_output_buffer(atom);
    return obuf ? in(obuf, k_in_obuf_data) : nullptr;
  }
  return in(atom, k_in_data);
}

void CUT_ATOM_IO::get_io_pad_atoms_all_existing_sub_blocks_non_const(const CDB_ATOM_NODE* pad,
                                                                     std::vector<CDB_ATOM_NODE*>* atoms, bool clear) {
  CUT_IO_ASSERT_TEXT(pad != NULL, "atom != NULL");
  CUT_IO_ASSERT_TEXT(pad->is_io_pad(), "atom->is_io_pad()");
  CUT_IO_ASSERT_TEXT(atoms != NULL, "atom_vec != NULL");
  // With clear false the atoms are appended, so a caller can gather the sub-blocks of several pads
  // in one vector.
  if (clear) atoms->clear();
  using LOOKUP = CDB_ATOM_NODE* (*)(const CDB_ATOM_NODE*, bool*);
  // The order of this list is the order of the result: input buffer, output buffer, then the DDIO
  // input, output and output-enable atoms. The cast gives the five functions one common pointer
  // type.
  for (LOOKUP lookup : {LOOKUP(&get_input_buffer), LOOKUP(&get_output_buffer), LOOKUP(&get_ddio_in_from_pad),
                        LOOKUP(&get_ddio_out_from_pad), LOOKUP(&get_ddio_oe_from_pad)}) {
    // Reset for each lookup, since a lookup that finds no buffer may leave the flag as it was.
    bool complement = false;
    CDB_ATOM_NODE* atom = lookup(pad, &complement);
    // An atom reached over the complement leg is left out. When two pads share a differential
    // buffer, the buffer is thus listed for the pad on the true leg and not a second time for its
    // partner.
    if (atom != nullptr && !complement) atoms->push_back(atom);
  }
}

// ---------------------------------------------------------------------------------------------
// Registers and DDIO atoms.

CDB_ATOM_NODE* CUT_ATOM_IO::get_in_ff_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  // Finds the input register belonging to this leg of the input buffer. With a single register it
  // belongs to the true leg; with several, the clock inversion decides, since both legs of the
  // pair share the one buffer output that is walked here.
  CUT_IO_ASSERT_TEXT(pad != nullptr && pad->is_io_pad(), platform::cut_io::old_style_text("get_in_ff_from_pad"));
  bool complement = false;
  const CDB_ATOM_NODE* ibuf = get_input_buffer(pad, &complement);
  if (ibuf == nullptr) return nullptr;
  // Set as soon as a buffer is known, so the caller learns the leg even when no register is found
  // afterwards.
  if (complement_leg) *complement_leg = complement;
  const CDB_ATOM_OTERM* start = out(ibuf, k_out_buffer);
  if (start == nullptr) return nullptr;
  // The walk counts all matching registers before deciding, because one candidate and several
  // candidates follow different rules at the end.
  int candidates = 0;
  CDB_ATOM_NODE* last = nullptr;
  CDB_ATOM_NODE* selected = nullptr;
  int delay_chains = 0;
  FANOUT_WALK walk(start);
  walk.run([&](const CDB_ATOM_ITERM* iterm) {
    CDB_ATOM_NODE* atom = atom_of(iterm);
    // The fan-out must enter the register at its data input; a buffer output that feeds another
    // input of an IO register is no candidate.
    if (is_ff_with(atom, IO_IN_FF) && used_as(iterm, k_in_data)) {
      ++candidates;
      last = atom;
      const CDB_ATOM_ITERM* clock = in(atom, k_in_clock);
      // An unconnected or constant clock counts as not inverted.
      const bool terminal_inverted = connected(clock) && clock->is_inverted();
      // The register's own inversion of its clock port is the default polarity of that port: none.
      const bool port_inverted = false;
      const bool inverted = port_inverted != terminal_inverted;
      // Example with two registers, A on the plain clock and B on the inverted one: for the true
      // leg complement is false and B is selected; for the complement leg it is true and A is
      // selected. If several registers fit, the last one visited stays.
      if (inverted != complement) selected = atom;
    } else if (atom->is_delay_chain() && used_as(iterm, k_in_data) && delay_chains < 1) {
      // The budget of one chain holds for the whole walk, not for each branch: when the buffer
      // feeds two delay chains side by side, the first visited is followed and the second is not.
      ++delay_chains;
      walk.push(out(atom, k_out_data));
    }
    return false;
  });
  // A lone register is returned for the true leg whatever its clock polarity. With no candidate,
  // selected is still null.
  if (candidates == 1) return complement ? nullptr : last;
  return selected;
}

namespace {

// The first IO input register or DDIO input atom fed by an input buffer through at most one delay
// chain; only DDIO input atoms when ddio_only.
CDB_ATOM_NODE* first_input_reg(const CDB_ATOM_NODE* ibuf, bool ddio_only) {
  // Unlike get_in_ff_from_pad this stops at the first hit and does not look at clock polarity. A
  // register wired directly to the buffer is found before one behind the delay chain, whatever
  // their fan-out order.
  const CDB_ATOM_OTERM* start = out(ibuf, k_out_buffer);
  if (start == nullptr) return nullptr;
  CDB_ATOM_NODE* found = nullptr;
  int delay_chains = 0;
  FANOUT_WALK walk(start);
  walk.run([&](const CDB_ATOM_ITERM* iterm) {
    CDB_ATOM_NODE* atom = atom_of(iterm);
    // DDIO input atoms are accepted in both modes, so a caller with ddio_only false that needs a
    // plain register has to test the kind of atom returned.
    if (used_as(iterm, k_in_data) && (atom->is_ddio_in() || (!ddio_only && is_ff_with(atom, IO_IN_FF)))) {
      found = atom;
      return true;
    }
    if (atom->is_delay_chain() && used_as(iterm, k_in_data) && delay_chains < 1) {
      ++delay_chains;
      walk.push(out(atom, k_out_data));
    }
    return false;
  });
  return found;
}

// The two REG targets accept either a register or a DDIO atom of that path, the two DDIO targets a
// DDIO atom alone. Callers that want just a register therefore use a REG target and then test
// is_ff().
enum class BACK_TARGET { OUT_REG, OE_REG, DDIO_OUT, DDIO_OE };

// Walks back from an input of an output buffer through at most two delay chains (and, where the
// target allows, a pseudo-differential output) to the register or DDIO atom asked for.
CDB_ATOM_NODE* walk_back(const CDB_ATOM_ITERM* start, BACK_TARGET target) {
  // A missing start input is allowed and gives null, so callers may pass the result of in()
  // unchecked.
  if (!connected(start)) return nullptr;
  int delay_chains = 0;
  bool pseudo_diff_passed = false;
  const CDB_ATOM_ITERM* iterm = start;
  for (;;) {
    // A delay chain or pseudo-differential output read from a file may lack the input followed.
    CDB_ATOM_NODE* atom = cdb_hier_get_source_node(iterm);
    // No driving atom could be found behind the input.
    if (atom == nullptr) return nullptr;
    // The target test precedes the pass-through test below, so the nearest match wins. An atom
    // that is no match leaves the switch and may still be walked through.
    switch (target) {
      case BACK_TARGET::OUT_REG:
        if (is_ff_with(atom, IO_OUT_FF) || atom->is_ddio_out()) return atom;
        break;
      case BACK_TARGET::OE_REG:
        if (is_ff_with(atom, IO_OE_FF) || atom->is_ddio_oe()) return atom;
        break;
      case BACK_TARGET::DDIO_OUT:
        if (atom->is_ddio_out()) return atom;
        break;
      case BACK_TARGET::DDIO_OE:
        if (atom->is_ddio_oe()) return atom;
        break;
    }
    // Both counters run over the whole walk. A buffer behind two delay chains still reaches its
    // register; a third chain falls through to the null answer.
    if (atom->is_delay_chain() && delay_chains < 2) {
      ++delay_chains;
      iterm = in(atom, k_in_data);
    } else if (atom->is_pseudo_diff_out() && target != BACK_TARGET::DDIO_OE && !pseudo_diff_passed) {
      // One pseudo-differential output at most: a ring of them read from a file ends the walk.
      pseudo_diff_passed = true;
      // Pseudo-differential outputs carry data and output enable on separate inputs, so the walk
      // must continue on the one that belongs to the signal it came along.
      iterm = in(atom, target == BACK_TARGET::OE_REG ? k_in_pdiff_oe : k_in_pdiff_data);
    } else {
      return nullptr;
    }
    // An absent input, or one tied to a constant, ends the walk here.
    if (!connected(iterm)) return nullptr;
  }
}

}  // namespace

CDB_ATOM_NODE* CUT_ATOM_IO::get_in_reg_from_ibuf(const CDB_ATOM_NODE* ibuf) {
  CUT_IO_ASSERT_TEXT(ibuf != nullptr && ibuf->is_io_ibuf(),
                     "get_in_reg_from_ibuf() can only be used on new style IO with input buffer starting from Coriel "
                     "and beyond.");
  // With ddio_only false the result may be an IO input register or a DDIO input atom, whichever
  // the walk meets first.
  return first_input_reg(ibuf, false);
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_out_reg_from_obuf(const CDB_ATOM_NODE* obuf) {
  CUT_IO_ASSERT_TEXT(obuf != nullptr && obuf->is_io_obuf(), platform::cut_io::old_style_text("get_out_reg_from_obuf"));
  // The data input is kept because its own inversion and the fan-out of its source are needed
  // after the walk.
  const CDB_ATOM_ITERM* data = in(obuf, k_in_obuf_data);
  // The register is refused when the data input is inverted and its immediate source also feeds
  // something else. Either condition alone is accepted: an inverted input with a source of its
  // own, or a shared source taken without inversion. The source looked at is the atom next to the
  // buffer, which can be a delay chain instead of the register.
  CDB_ATOM_NODE* reg = walk_back(data, BACK_TARGET::OUT_REG);
  // walk_back found a register, so the data input has a flattened source.
  if (reg != nullptr && data->get_source(k_flat)->has_fanout_greater_than(1, k_flat) && data->is_inverted())
    return nullptr;
  return reg;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_oe_reg_from_obuf(const CDB_ATOM_NODE* obuf) {
  CUT_IO_ASSERT_TEXT(obuf != nullptr && obuf->is_io_obuf(), platform::cut_io::old_style_text("get_oe_reg_from_obuf"));
  // The output-enable path has no rule about inversion or shared sources, unlike
  // get_out_reg_from_obuf. The result may be a register or a DDIO output-enable atom.
  return walk_back(in(obuf, k_in_oe), BACK_TARGET::OE_REG);
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_out_ff_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  CUT_IO_ASSERT_TEXT(pad != nullptr && pad->is_io_pad(), platform::cut_io::old_style_text("get_out_ff_from_pad"));
  bool complement = false;
  const CDB_ATOM_NODE* obuf = get_output_buffer(pad, &complement);
  if (obuf == nullptr) return nullptr;
  // Written once a buffer is found and before the leg is judged, so null with the flag true tells
  // the caller that the pad sits on the complement leg.
  if (complement_leg) *complement_leg = complement;
  // The register is attributed to the pad on the true leg, so the two pads of a pair do not both
  // claim it.
  if (complement) return nullptr;
  CDB_ATOM_NODE* reg = get_out_reg_from_obuf(obuf);
  // get_out_reg_from_obuf also returns DDIO outputs; those are answered by get_ddio_out_from_pad
  // instead.
  return reg != nullptr && reg->is_ff() ? reg : nullptr;
}

// Follows the same steps as get_out_ff_from_pad, starting at the buffer's output-enable input. A
// DDIO output-enable atom is turned into null at the end.
CDB_ATOM_NODE* CUT_ATOM_IO::get_oe_ff_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  CUT_IO_ASSERT_TEXT(pad != nullptr && pad->is_io_pad(), platform::cut_io::old_style_text("get_oe_ff_from_pad"));
  bool complement = false;
  const CDB_ATOM_NODE* obuf = get_output_buffer(pad, &complement);
  if (obuf == nullptr) return nullptr;
  if (complement_leg) *complement_leg = complement;
  if (complement) return nullptr;
  CDB_ATOM_NODE* reg = get_oe_reg_from_obuf(obuf);
  return reg != nullptr && reg->is_ff() ? reg : nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_ddio_in_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  CUT_IO_ASSERT_TEXT(pad != nullptr && pad->is_io_pad(), platform::cut_io::old_style_text("get_ddio_in_from_pad"));
  bool complement = false;
  const CDB_ATOM_NODE* ibuf = get_input_buffer(pad, &complement);
  if (ibuf == nullptr) return nullptr;
  if (complement_leg) *complement_leg = complement;
  // A pad on the complement leg gets null, with the flag telling why. On the true leg plain input
  // registers are passed over, even when they come first in the fan-out.
  return complement ? nullptr : first_input_reg(ibuf, true);
}

namespace {

// Shared body of the DDIO output and output-enable lookups: `port` picks the buffer input to start
// from, `target` what to look for. The two have to belong together, and `operation` is the name
// shown when the pad is refused.
CDB_ATOM_NODE* ddio_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg, const char* operation, int port,
                             BACK_TARGET target) {
  check_pad(pad, operation);
  bool complement = false;
  const CDB_ATOM_NODE* obuf = CUT_ATOM_IO::get_output_buffer(pad, &complement);
  // Written before the buffer is tested, so without an output buffer the caller gets false here,
  // whereas get_out_ff_from_pad leaves the flag untouched in that case.
  if (complement_leg) *complement_leg = complement;
  if (obuf == nullptr || complement) return nullptr;
  const CDB_ATOM_ITERM* start = in(obuf, port);
  // Both ends are checked: the input must be connected, and its source must itself be an existing,
  // connected output term.
  if (!connected(start) || !connected(start->get_source(k_flat))) return nullptr;
  return walk_back(start, target);
}

}  // namespace

CDB_ATOM_NODE* CUT_ATOM_IO::get_ddio_out_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  // With this target the walk may pass one pseudo-differential output on its way.
  return ddio_from_pad(pad, complement_leg, "get_ddio_out_from_pad", k_in_obuf_data, BACK_TARGET::DDIO_OUT);
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_ddio_oe_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  // With this target walk_back does not pass a pseudo-differential output, so the DDIO atom must
  // drive the buffer directly or through delay chains.
  return ddio_from_pad(pad, complement_leg, "get_ddio_oe_from_pad", k_in_oe, BACK_TARGET::DDIO_OE);
}

// Answers 2 when a DDIO output drives the given buffer input directly or through at most two delay
// chains, and 0 in every other case. Null arguments for the buffer or the input are accepted and
// count 0.
int CUT_ATOM_IO::get_ddio_out_count(const CDB_ATOM_NODE* buffer, const CDB_ATOM_ITERM* input,
                                    const CDB_ATOM_OTERM* /*output*/) {
  if (buffer == nullptr || !buffer->is_io_obuf() || !connected(input)) return 0;
  const CDB_ATOM_OTERM* source = input->get_source(k_flat);
  // Only the first fan-out of a source counts it. If one DDIO output drives both the data and the
  // output-enable input of a buffer over the same term, the pad's total is 2 and not 4.
  if (!connected(source) || source->get_first_fanout(k_flat) != input) return 0;
  int delay_chains = 0;
  for (const CDB_ATOM_NODE* atom = atom_of(source); atom != nullptr;) {
    if (atom->is_ddio_out()) return 2;
    // Any other atom, or a third delay chain, ends the search. The fan-out rule above is applied
    // to the nearest source and not repeated for the terms behind a chain.
    if (!atom->is_delay_chain() || delay_chains >= 2) return 0;
    ++delay_chains;
    const CDB_ATOM_ITERM* next = in(atom, k_in_data);
    if (!connected(next)) return 0;
    atom = atom_of(next->get_source(k_flat));
  }
  return 0;
}

int CUT_ATOM_IO::get_ddio_out_count_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  check_pad(pad, "get_ddio_out_from_pad");
  // The flag is set to false and not updated from the buffer's leg; a pad on the complement leg is
  // answered with count 0.
  if (complement_leg) *complement_leg = false;
  int count = 0;
  bool complement = false;
  const CDB_ATOM_NODE* obuf = get_output_buffer(pad, &complement);
  if (obuf != nullptr && !complement) {
    // The data and the output-enable input are searched for DDIO output atoms alike and added up,
    // so the result is 0, 2 or 4. DDIO output-enable atoms do not count here.
    count += get_ddio_out_count(obuf, in(obuf, k_in_obuf_data), nullptr);
    count += get_ddio_out_count(obuf, in(obuf, k_in_oe), nullptr);
  }
  // An input buffer never counts: its output walk finds no DDIO output atom.
  return count;
}

int CUT_ATOM_IO::get_number_of_io_registers(const CDB_ATOM_NODE* pin) {
  constexpr auto k_new_style_bit = static_cast<CDB_ATOM_BITS_ENUM>(41);
  // Everything that is not a pin is handled as new-style, and so is a pin with the bit set. The
  // legality test must come before the bit is read, since not every atom type has the bit.
  const bool new_style =
      pin->is_io_pad() || !pin->is_pin() || (pin->bit_is_legal(k_new_style_bit) && pin->test_bit(k_new_style_bit));
  if (new_style) {
    // Registers are counted from the pad. Other new-style atoms answer 0.
    if (!pin->is_io_pad()) return 0;
    // Each of the three paths counts its DDIO atom as 2, or else its register as 1. For example, a
    // DDIO output-enable atom, one DDIO output on the data input and a plain input register give 2
    // + 2 + 1 = 5.
    int count = get_ddio_oe_from_pad(pin) ? 2 : get_oe_ff_from_pad(pin) ? 1 : 0;
    const int ddio_out = get_ddio_out_count_from_pad(pin);
    // A DDIO count of 4, from both buffer inputs, is added as it is; the plain output register is
    // looked for just when the count is 0.
    count += ddio_out != 0 ? ddio_out : get_out_ff_from_pad(pin) ? 1 : 0;
    count += get_ddio_in_from_pad(pin) ? 2 : get_in_ff_from_pad(pin) ? 1 : 0;
    return count;
  }
  // A bit that the atom's type does not have reads as false.
  const auto bit = [pin](int b) {
    const auto which = static_cast<CDB_ATOM_BITS_ENUM>(b);
    return pin->bit_is_legal(which) && pin->test_bit(which);
  };
  // A failed read leaves a debug message and counts as "not one", so the total is still computed.
  const auto enum_is_one = [pin](int id) {
    int value = 0;
    if (!platform::cut_io::cga()->get_enum_data(pin, static_cast<CGA_ENUM_DATA_ENUM>(id), &value)) {
      cut_debug_printf(2, "Failed getting CGA enum data for %s atom", WYS_INFO::get_string_name(pin->get_wysiwyg_type(), 1));
      return false;
    }
    return value == 1;
  };
  // Bit 26 makes the pin both input and output, so it contributes to both parts of the sum.
  const bool input = bit(24) || bit(26);
  const bool output = bit(25) || bit(26);
  const bool a = cut_cga_get_bool_data(pin, static_cast<CGA_BOOL_DATA_ENUM>(36), true);
  const bool e4 = enum_is_one(4), e5 = enum_is_one(5), e6 = enum_is_one(6);
  // Example: with bit 26 set, a true and e4, e5 and e6 false, the sum is 1 + (2 + 1) = 4. With e5
  // true and a false it is 1 + (2 + 1) + 1 = 5, because e5 counts inside the output part and again
  // at the end. Without an output, a alone adds 1.
  return int(input) + (output ? 2 + int(e5 || a) : int(a)) + int(e6) + int(e4) + int(e5);
}

namespace {

// The output buffer reached forward from a register or DDIO output, through delay chains (at most
// `delay_limit`, any number when negative) and the pass-through atoms the start allows.
const CDB_ATOM_NODE* forward_to_obuf(const CDB_ATOM_OTERM* start, bool first_only, std::initializer_list<int> ports,
                                     int delay_limit, bool through_pdiff, bool true_leg, bool wide) {
  if (start == nullptr) return nullptr;
  const CDB_ATOM_NODE* found = nullptr;
  int delay_chains = 0;
  FANOUT_WALK walk(start);
  // With first_only, one fan-out of a term is examined and the rest are skipped. The flag is
  // raised again when a delay chain or a pseudo-differential output is passed, so that the first
  // fan-out of the next term is examined in turn.
  bool first = true;
  walk.run([&](const CDB_ATOM_ITERM* iterm) {
    if (first_only && !first) return false;
    first = false;
    const CDB_ATOM_NODE* atom = atom_of(iterm);
    if (atom->is_io_obuf()) {
      // A buffer counts only if it is entered at one of the requested ports. Entered elsewhere,
      // that fan-out is dropped and the walk goes on with the others.
      for (int port : ports) {
        if (used_as(iterm, port)) {
          found = atom;
          return true;
        }
      }
      return false;
    }
    // The count covers the whole walk, so with a limit of 2 and several branches the chains of all
    // branches share the two.
    if (atom->is_delay_chain() && (delay_limit < 0 || delay_chains < delay_limit)) {
      ++delay_chains;
      first = true;
      walk.push(out(atom, k_out_data));
    } else if (through_pdiff && atom->is_pseudo_diff_out() && used_as(iterm, k_in_pdiff_data)) {
      // Continues on the leg the caller asked for, which can lead to a different output buffer for
      // each leg.
      first = true;
      walk.push(out(atom, true_leg ? k_out_buffer : k_out_buffer_bar));
    } else if (wide && atom->is_ff() && used_as(iterm, k_in_data)) {
      walk.push(out(atom, k_out_reg));
    } else if (wide && ((atom->is_ddio_out() && (used_as(iterm, 558) || used_as(iterm, 559))) ||
                        (atom->is_ddio_oe() && used_as(iterm, k_in_oe)))) {
      walk.push(out(atom, k_out_data));
    } else if (wide && atom->is_lcell() && (CUT_LCELL_UTIL::atom_is_wire_lut(atom) || CUT_LCELL_UTIL::atom_is_inverter_lut(atom))) {
      walk.push(out(atom, 9));
    }
    return false;
  });
  return found;
}

const CDB_ATOM_NODE* back_to_ibuf(const CDB_ATOM_NODE* start, int delay_limit) {
  // Goes backward from the data input of a register or DDIO input atom. Since an input has one
  // source there is no branching, and the chain limit also bounds the loop when delay chains form
  // a ring.
  const CDB_ATOM_ITERM* iterm = in(start, k_in_data);
  int delay_chains = 0;
  while (connected(iterm)) {
    const CDB_ATOM_NODE* atom = atom_of(iterm->get_source(k_flat));
    if (atom == nullptr) return nullptr;
    if (atom->is_io_ibuf()) return atom;
    // A delay chain within the limit is the sole atom passed through. With a limit of 1, a
    // register behind two chains gives null.
    if (!atom->is_delay_chain() || delay_chains >= delay_limit) return nullptr;
    ++delay_chains;
    iterm = in(atom, k_in_data);
  }
  return nullptr;
}

}  // namespace

CDB_ATOM_NODE* CUT_ATOM_IO::get_pad_from_io_ff(const CDB_ATOM_NODE* reg, bool true_leg) {
  CUT_IO_ASSERT_TEXT(reg != nullptr && reg->is_ff(),
                     "get_pad_from_io_ff() can't be used on pre-Coriel device families or non FF atom");
  const CDB_ATOM_NODE* buffer = nullptr;
  // The register's mode tells on which side the buffer lies: an input register is traced back to
  // its input buffer, the others forward to an output buffer. A register in any other mode has no
  // pad and gives null.
  switch (mode_of(reg)) {
    case IO_IN_FF: buffer = back_to_ibuf(reg, 1); break;
    // The output register is followed along first fan-outs and may pass a pseudo-differential
    // output. The enable and OCT registers below search all fan-outs instead, so one that drives
    // several buffers yields the first buffer met.
    case IO_OUT_FF: buffer = forward_to_obuf(out(reg, k_out_reg), true, {k_in_obuf_data}, 2, true, true_leg, false); break;
    case IO_OE_FF: buffer = forward_to_obuf(out(reg, k_out_reg), false, {k_in_oe}, 2, false, true_leg, false); break;
    case IO_OCT_FF: buffer = forward_to_obuf(out(reg, k_out_reg), false, {k_in_oct_control}, 2, false, true_leg, false); break;
    default: return nullptr;
  }
  // true_leg is used here once more, to choose which leg of the found buffer leads to the pad.
  return buffer ? get_pad_from_buffer(buffer, true_leg) : nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_pad_from_ddio(const CDB_ATOM_NODE* ddio, bool true_leg) {
  CUT_IO_ASSERT_TEXT(ddio != nullptr && (ddio->is_ddio_in() || ddio->is_ddio_out() || ddio->is_ddio_oe()),
                     "get_pad_from_ddio() can't be used on pre-Coriel device families or non-buffer atom");
  const CDB_ATOM_NODE* buffer = nullptr;
  if (ddio->is_ddio_in()) {
    buffer = back_to_ibuf(ddio, 2);
  } else if (ddio->is_ddio_out()) {
    // Stays false if the attribute cannot be read, which selects the narrower search.
    bool wide = false;
    platform::cut_io::cga()->get_bool_data(ddio, CGA_BOOL_DDIO_OUTPUT_FLAG, &wide);
    // The flag widens the search: the buffer may also be entered at its output-enable or OCT
    // control input, and the number of delay chains is unlimited (-1). Without it, the data input
    // and at most two chains are accepted.
    buffer = wide ? forward_to_obuf(out(ddio, k_out_data), true, {k_in_obuf_data, k_in_oe, k_in_oct_control}, -1, true,
                                    true_leg, true)
                  : forward_to_obuf(out(ddio, k_out_data), true, {k_in_obuf_data}, 2, true, true_leg, false);
  } else {
    // An output-enable DDIO atom may drive either the output enable or the OCT control of the
    // buffer. All fan-outs are searched, and pseudo-differential outputs are not passed.
    buffer = forward_to_obuf(out(ddio, k_out_data), false, {k_in_oe, k_in_oct_control}, 2, false, true_leg, false);
  }
  return buffer ? get_pad_from_buffer(buffer, true_leg) : nullptr;
}

CDB_IO_REGISTER_MODE_ENUM CUT_ATOM_IO::get_register_mode(const CDB_ATOM_NODE* /*atom*/, CGA_ENUM_DATA_ENUM /*id*/) {
  // A fixed answer for any atom and attribute; neither argument is looked at, so null is accepted.
  return CDB_IO_REGISTER_MODE_NONE;
}

CDB_IO_RESET_MODE_ENUM CUT_ATOM_IO::get_reset_mode(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id) {
  int value = 0;
  // An attribute that cannot be read is answered as "no reset mode" and not reported. Otherwise
  // the raw value is cast without a range check, so the attribute's values have to match the
  // enum's.
  if (!platform::cut_io::cga()->get_enum_data(atom, id, &value)) return CDB_IO_RESET_MODE_NONE;
  return static_cast<CDB_IO_RESET_MODE_ENUM>(value);
}

bool CUT_ATOM_IO::is_ddio_clock_port_from_dqsbus(const CDB_ATOM_NODE* ddio_in, DB_INPUT_PORT_TYPE /*port*/) {
  CUT_IO_ASSERT_TEXT(ddio_in != nullptr && ddio_in->is_ddio_in(),
                     "is_ddio_clock_port_from_dqsbus() is called on a non DDIO_IN atom");
  // The answer is the same for every DDIO input atom and port; the check above still refuses other
  // atoms.
  return false;
}

// ---------------------------------------------------------------------------------------------
// Pins and names.

CDB_ATOM_NODE* CUT_ATOM_IO::get_bp_from_io_pad(const CDB_ATOM_NODE* pad) {
  // Finds the boundary port that stands for the pad's pin at the outermost level reached. The way
  // into the pad is tried first, the way out of it only if the first led to no boundary port.
  CUT_IO_ASSERT(pad);
  CUT_IO_ASSERT(pad->is_io_pad());
  // Boundaries that lead back to themselves end the walks where they close.
  CDB_ATOM_NODE* found = nullptr;
  CDB_LOOP_CHECK in_loop;
  // Each round goes to the local source and then to its equivalent input one level on. The loop
  // ends at a term without a source or an equivalent, or when a term comes round again.
  for (const CDB_ATOM_ITERM* iterm = in(pad, k_in_pad_from_bp); iterm != nullptr && !in_loop.closes(iterm);) {
    const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL);
    if (source == nullptr) break;
    // Overwritten at each port met, so the last and outermost one stays. Stopping at the first
    // would name a port of an inner level.
    if (source->get_my_node()->is_boundary_port()) found = source->get_my_node();
    iterm = cdb_hier_get_equivalent_iterm(source);
  }
  if (found != nullptr) return found;
  // A checker of its own, so that the second walk starts with no terms remembered from the first.
  CDB_LOOP_CHECK out_loop;
  for (const CDB_ATOM_OTERM* oterm = out(pad, k_out_pad_to_bp); oterm != nullptr && !out_loop.closes(oterm);) {
    // The same steps in the other direction, from output to local fan-out. Here a term can have
    // several destinations, which the walk toward a source cannot meet.
    const CDB_ATOM_ITERM* dst_iterm = oterm->get_first_fanout(CDB_TRAVERSE::LOCAL);
    if (dst_iterm == nullptr) break;
    // The pin's way out is one wire; a netlist file may branch it. Which branch leads to the pin is
    // not told, so the walk ends with the boundary port met before the branch (none: the pad).
    if (dst_iterm->get_next_fanout(CDB_TRAVERSE::LOCAL) != nullptr) {
      // The destinations are counted for the message alone; having more than one has already been
      // settled.
      int destinations = 0;
      for (const CDB_ATOM_ITERM* each = dst_iterm; each != nullptr; each = each->get_next_fanout(CDB_TRAVERSE::LOCAL))
        ++destinations;
      cut_post_atom_not_supported(pad, "its output toward its pin has " + std::to_string(destinations) +
                                           " destinations instead of one; no boundary port is followed past them");
      // A port found before the branch is kept and returned.
      break;
    }
    if (dst_iterm->get_my_node()->is_boundary_port()) found = dst_iterm->get_my_node();
    oterm = cdb_hier_get_equivalent_oterm(dst_iterm);
  }
  return found;
}

// Goes from a boundary port to the pad it feeds, looking at the first flattened fan-out alone.
// Null when there is none or when it is not an IO pad.
CDB_ATOM_NODE* CUT_ATOM_IO::get_input_pad_from_bp(const CDB_ATOM_NODE* port) {
  const CDB_ATOM_OTERM* o = out(port, k_out_data);
  const CDB_ATOM_ITERM* first = o ? o->get_first_fanout(k_flat) : nullptr;
  CDB_ATOM_NODE* dest_node = atom_of(first);
  return dest_node != nullptr && dest_node->is_io_pad() ? dest_node : nullptr;
}

// The reverse case: the pad that drives the boundary port. The port must not be null here or in
// get_input_pad_from_bp.
CDB_ATOM_NODE* CUT_ATOM_IO::get_output_pad_from_bp(const CDB_ATOM_NODE* port) {
  const CDB_ATOM_ITERM* i = in(port, k_in_data);
  CDB_ATOM_NODE* source_node = i ? atom_of(i->get_source(k_flat)) : nullptr;
  return source_node != nullptr && source_node->is_io_pad() ? source_node : nullptr;
}

std::string CUT_ATOM_IO::get_user_pin_name(const CDB_ATOM_NODE* pad) {
  const CDB_ATOM_NODE* bp = get_bp_from_io_pad(pad);
  // The pin is named after its boundary port, the name seen at the outermost level; the pad's own
  // path serves when no boundary port is found.
  return (bp != nullptr ? bp : pad)->get_string_hpath();
}

HDB_INSTANCE_NAME* CUT_ATOM_IO::get_user_pin_iname(const CDB_ATOM_NODE* pad) {
  const CDB_ATOM_NODE* bp = get_bp_from_io_pad(pad);
  // Kept in a variable because the report below must name the atom whose name was asked for, which
  // is not always the pad.
  const CDB_ATOM_NODE* named = bp != nullptr ? bp : pad;
  HDB_INSTANCE_NAME* iname = named->get_instance_name();
  // A name the design's name tree refused (or a netlist outside any name space) leaves the pin
  // without one.
  if (iname == nullptr) cut_post_atom_not_supported(named, "it has no instance name; its pin has none");
  // May be null after the report, so callers must be ready for a pin without a name.
  return iname;
}

// Uses the pin's location index as the global pad id on the current device. It passes a null
// result on without a report, while get_pad_from_io_node reports it. A missing device or missing
// pad information is an internal error in both.
const DEV_PAD* CUT_ATOM_IO::find_pad_from_io_node(const CDB_ATOM_NODE* pin) {
  CUT_IO_ASSERT(pin != NULL && pin->is_pin());
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_IO_ASSERT(device != 0);
  const DEV_PAD_INFO* pad_info = device->get_pad_info();
  CUT_IO_ASSERT(pad_info != 0);
  return pad_info->get_pad_by_global_id(pin->get_location_index());
}

const DEV_PAD* CUT_ATOM_IO::get_pad_from_io_node(const CDB_ATOM_NODE* pin) {
  const DEV_PAD* pad = find_pad_from_io_node(pin);
  if (pad == nullptr) {
    // The pin is reported and the call still returns null; the caller has to handle a pin without
    // a device pad.
    cut_post_atom_not_supported(pin, "the current device has no pad at its location " +
                                         std::to_string(pin->get_location_index()) + "; the pin has no device pad");
  }
  return pad;
}

// ---------------------------------------------------------------------------------------------
// Transceiver pins.

CDB_ATOM_NODE* CUT_ATOM_IO::get_hssi_rx_pma_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  CUT_IO_ASSERT(pad != 0 && pad->is_io_pad());
  // The caller's flag goes straight to the buffer lookup, so it is set once a buffer is found even
  // if no receive PMA follows.
  const CDB_ATOM_NODE* ibuf = get_input_buffer(pad, complement_leg);
  if (ibuf == nullptr) return nullptr;
  const CDB_ATOM_OTERM* o = out(ibuf, k_out_buffer);
  if (!connected(o)) return nullptr;
  const CDB_ATOM_ITERM* first = o->get_first_fanout(k_flat);
  CDB_ATOM_NODE* pma = atom_of(first);
  // Both the kind of atom and the port entered must fit; a receive PMA reached at another input
  // gives null.
  return pma->is_xcvr_rx_pma() && used_as(first, k_in_rx_pma) ? pma : nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_hssi_tx_pma_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  CUT_IO_ASSERT(pad != 0 && pad->is_io_pad());
  // The transmit mirror of get_hssi_rx_pma_from_pad: from the pad back to its output buffer, then
  // to the source of the buffer's data input.
  const CDB_ATOM_NODE* obuf = get_output_buffer(pad, complement_leg);
  if (obuf == nullptr) return nullptr;
  const CDB_ATOM_ITERM* data = in(obuf, k_in_obuf_data);
  if (!connected(data)) return nullptr;
  const CDB_ATOM_OTERM* source = data->get_source(k_flat);
  CDB_ATOM_NODE* pma = atom_of(source);
  return pma != nullptr && pma->is_xcvr_tx_pma() && used_as(source, k_out_tx_pma) ? pma : nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_pma_from_transceiver_rx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  // This stricter lookup also checks the pad. Its result is used below as proof that the first
  // load is a receive PMA.
  CDB_ATOM_NODE* pma = get_hssi_rx_pma_from_pad(pad);
  bool complement = false;
  const CDB_ATOM_NODE* ibuf = get_input_buffer(pad, &complement);
  if (ibuf == nullptr) return nullptr;
  const CDB_ATOM_OTERM* o = out(ibuf, k_out_buffer);
  if (!connected(o)) return nullptr;
  const CDB_ATOM_ITERM* first = o->get_first_fanout(k_flat);
  // Set before the load is judged, so the flag can be written although the answer is null.
  if (complement_leg) *complement_leg = complement;
  // Two forms are accepted: a load entered at its data input, whatever its kind, or a receive PMA
  // confirmed above. Callers that need a certain kind of atom for the first form must test it
  // themselves.
  if (used_as(first, k_in_data) || (pma != nullptr && used_as(first, k_in_rx_pma))) return atom_of(first);
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_pma_from_transceiver_tx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  // Same scheme as the receive lookup, with the direction reversed: the source of the output
  // buffer's data input is judged instead of a load.
  CDB_ATOM_NODE* pma = get_hssi_tx_pma_from_pad(pad);
  bool complement = false;
  const CDB_ATOM_NODE* obuf = get_output_buffer(pad, &complement);
  if (obuf == nullptr) return nullptr;
  const CDB_ATOM_ITERM* data = in(obuf, k_in_obuf_data);
  if (!connected(data)) return nullptr;
  const CDB_ATOM_OTERM* source = data->get_source(k_flat);
  if (complement_leg) *complement_leg = complement;
  // A source that serves as a data output is accepted whatever its kind; the PMA's own output port
  // counts only when the stricter lookup confirmed the atom.
  if (used_as(source, k_out_data) || (pma != nullptr && used_as(source, k_out_tx_pma))) return atom_of(source);
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_pma_from_transceiver_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  // The receive side is tried first, so a pad with both is answered with its receive PMA. A failed
  // receive attempt may already have written the flag, and the transmit attempt may write it
  // again; it is meaningful only with a non-null answer.
  CDB_ATOM_NODE* pma = get_pma_from_transceiver_rx_pad(pad, complement_leg);
  return pma != nullptr ? pma : get_pma_from_transceiver_tx_pad(pad, complement_leg);
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_clock_divider_from_transceiver_rx_pad(const CDB_ATOM_NODE* /*pad*/,
                                                                      bool* /*complement_leg*/) {
  // The receive side has no clock divider to offer: null for every pad, without a report.
  return nullptr;
}

namespace {

// What a transceiver clock lookup reports where a piece is missing (null: it answers null quietly).
struct DRIVER_CHECKS {
  // One text for each point at which driver_of can give up, in the order it meets them: no
  // connected input, no connected source, no atom behind the source.
  const char* no_input;
  const char* no_source;
  const char* no_atom;
};
// Each text is the first half of a sentence about the pad; missing_piece adds the second half.
constexpr DRIVER_CHECKS k_refclk_checks{"no reference-clock input of its transmit PMA is connected",
                                        "the reference-clock input of its transmit PMA has no connected source",
                                        "the reference clock of its transmit PMA comes from no atom"};
constexpr DRIVER_CHECKS k_rx_pll_checks{"the recovered-data input of its receive PMA is not connected",
                                        "the recovered-data input of its receive PMA has no connected source",
                                        "the recovered data of its receive PMA come from no atom"};
constexpr DRIVER_CHECKS k_tx_pll_checks{"the clock input of its clock divider is not connected",
                                        "the clock input of its clock divider has no connected source",
                                        "the clock of its clock divider comes from no atom"};

// A transceiver pad read from a netlist file may lack any piece of its path: the lookups that are
// asked for the piece report the pad (`report`) and answer null, their quiet twins answer null.
CDB_ATOM_NODE* missing_piece(const CDB_ATOM_NODE* pad, bool report, const char* why, const char* what) {
  // Example: "it has no receive PMA; its transceiver PLL is taken as none". `what` names the piece
  // the caller asked for, which need not be the one that is missing.
  if (report) cut_post_atom_not_supported(pad, std::string(why) + "; its transceiver " + what + " is taken as none");
  return nullptr;
}

// The atom driving the first connected input among `ports`, through a connected source.
CDB_ATOM_NODE* driver_of(const CDB_ATOM_NODE* pad, const CDB_ATOM_NODE* atom, std::initializer_list<int> ports,
                         const DRIVER_CHECKS& checks, bool report, const char* what) {
  // The order of `ports` is a priority: the first connected input is followed. If its source then
  // turns out unusable, the remaining ports are not tried.
  const CDB_ATOM_ITERM* input = nullptr;
  for (int port : ports) {
    const CDB_ATOM_ITERM* candidate = in(atom, port);
    if (connected(candidate)) {
      input = candidate;
      break;
    }
  }
  if (input == nullptr) return missing_piece(pad, report, checks.no_input, what);
  const CDB_ATOM_OTERM* source = input->get_source(k_flat);
  if (!connected(source)) return missing_piece(pad, report, checks.no_source, what);
  CDB_ATOM_NODE* driver = atom_of(source);
  if (driver == nullptr) return missing_piece(pad, report, checks.no_atom, what);
  return driver;
}

// The transceiver clock lookups; `report`: a missing piece is reported.
CDB_ATOM_NODE* clock_divider_of_tx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg, bool report,
                                       const char* what = "clock divider") {
  // The pad check stands here so that the reporting and the quiet entry points share it: a null or
  // non-pad atom is an internal error even for the quiet ones.
  CUT_IO_ASSERT_TEXT(pad != NULL && pad->is_io_pad(), "pad_atom != NULL && pad_atom->is_io_pad()");
  const CDB_ATOM_NODE* pma = CUT_ATOM_IO::get_pma_from_transceiver_tx_pad(pad, complement_leg);
  // `what` is normally the clock divider. pll_of_tx_pad passes "PLL" so that a report names what
  // its own caller wanted.
  if (pma == nullptr) return missing_piece(pad, report, "it has no transmit PMA", what);
  return driver_of(pad, pma, {698, 489, 700, 702, 695}, k_refclk_checks, report, what);
}

CDB_ATOM_NODE* pll_of_rx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg, bool report) {
  CUT_IO_ASSERT_TEXT(pad != NULL && pad->is_io_pad(), "pad_atom != NULL && pad_atom->is_io_pad()");
  const CDB_ATOM_NODE* pma_atom = CUT_ATOM_IO::get_pma_from_transceiver_rx_pad(pad, complement_leg);
  if (pma_atom == nullptr) return missing_piece(pad, report, "it has no receive PMA", "PLL");
  // On the receive side the driver of the PMA's input is taken as the PLL directly, with no clock
  // divider between.
  return driver_of(pad, pma_atom, {689}, k_rx_pll_checks, report, "PLL");
}

CDB_ATOM_NODE* pll_of_tx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg, bool report) {
  CUT_IO_ASSERT_TEXT(pad != NULL && pad->is_io_pad(), "pad_atom != NULL && pad_atom->is_io_pad()");
  // The transmit side needs two steps: from the PMA to its clock divider, then from the divider's
  // clock input to the PLL.
  const CDB_ATOM_NODE* clock_divider = clock_divider_of_tx_pad(pad, complement_leg, report, "PLL");
  // A missing divider has been reported by the first step if reports are wanted; a second report
  // here would double it.
  if (clock_divider == nullptr) return nullptr;
  return driver_of(pad, clock_divider, {772}, k_tx_pll_checks, report, "PLL");
}

}  // namespace

CDB_ATOM_NODE* CUT_ATOM_IO::get_clock_divider_from_transceiver_tx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  // Reports the pad when a piece of the path is missing. Code that merely asks whether there is a
  // divider uses the find_ twin below.
  return clock_divider_of_tx_pad(pad, complement_leg, true);
}

CDB_ATOM_NODE* CUT_ATOM_IO::find_clock_divider_from_transceiver_tx_pad(const CDB_ATOM_NODE* pad,
                                                                       bool* complement_leg) {
  return clock_divider_of_tx_pad(pad, complement_leg, false);
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_clock_divider_from_transceiver_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  // For an input pad the answer is null in any case; a divider can come from the output branch
  // alone. A pad that is neither input nor output gets null without a report.
  if (pad->is_input()) return get_clock_divider_from_transceiver_rx_pad(pad, complement_leg);
  if (pad->is_output()) return get_clock_divider_from_transceiver_tx_pad(pad, complement_leg);
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_pll_from_transceiver_rx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  return pll_of_rx_pad(pad, complement_leg, true);
}

CDB_ATOM_NODE* CUT_ATOM_IO::find_pll_from_transceiver_rx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  return pll_of_rx_pad(pad, complement_leg, false);
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_pll_from_transceiver_tx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  return pll_of_tx_pad(pad, complement_leg, true);
}

CDB_ATOM_NODE* CUT_ATOM_IO::find_pll_from_transceiver_tx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  return pll_of_tx_pad(pad, complement_leg, false);
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_pll_from_transceiver_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  // The pad's direction picks the route. A pad that is neither input nor output gets null, and in
  // that case nothing is reported even though this is the reporting variant.
  if (pad->is_input()) return get_pll_from_transceiver_rx_pad(pad, complement_leg);
  if (pad->is_output()) return get_pll_from_transceiver_tx_pad(pad, complement_leg);
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::find_pll_from_transceiver_pad(const CDB_ATOM_NODE* pad, bool* complement_leg) {
  // Checked here because the direction test dereferences the pad before either lookup gets to its
  // own check.
  CUT_IO_ASSERT_TEXT(pad != NULL && pad->is_io_pad(), "pad_atom != NULL && pad_atom->is_io_pad()");
  if (pad->is_input()) return find_pll_from_transceiver_rx_pad(pad, complement_leg);
  if (pad->is_output()) return find_pll_from_transceiver_tx_pad(pad, complement_leg);
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_ref_clock_atom_up_or_down(const CDB_ATOM_NODE* ref_clk_atom, DB_OUTPUT_PORT_TYPE port) {
  CUT_IO_ASSERT_TEXT(ref_clk_atom && (ref_clk_atom->get_atom_type() == CDB_ATOM_PELGAR_REFCLK_INPUT_ENUM ||
                                      ref_clk_atom->get_atom_type() == CDB_ATOM_HALVRIN_REFCLK_INPUT_ENUM),
                     "ref_clk_atom && ( ref_clk_atom->get_atom_type() == CDB_ATOM_PELGAR_REFCLK_INPUT_ENUM || "
                     "ref_clk_atom->get_atom_type() == CDB_ATOM_HALVRIN_REFCLK_INPUT_ENUM )");
  // Indexes 0 to 3 of the port are tried in order, and the first one with a connected first
  // fan-out supplies the answer. An index without a term is skipped, so gaps are allowed.
  for (unsigned short index = 0; index < 4; ++index) {
    const CDB_ATOM_OTERM* o = ref_clk_atom->get_output_term_by_type(port, index);
    if (!connected(o)) continue;
    const CDB_ATOM_ITERM* first = o->get_first_fanout(k_flat);
    if (connected(first)) return atom_of(first);
  }
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_pll_from_input_pad(const CDB_ATOM_NODE* pad) {
  CUT_IO_ASSERT_TEXT(pad != NULL && pad->is_io_pad() && pad->is_input(),
                     "pad_atom != NULL && pad_atom->is_io_pad() && pad_atom->is_input()");
  const CDB_ATOM_NODE* ibuf = get_input_buffer(pad);
  const CDB_ATOM_OTERM* o = ibuf ? out(ibuf, k_out_buffer) : nullptr;
  const CDB_ATOM_ITERM* first = o ? o->get_first_fanout(k_flat) : nullptr;
  // Covers a pad without input buffer, a buffer without output and an output without load; all
  // three give null quietly.
  if (first == nullptr) return nullptr;
  // A load entered at its clock input is the answer itself, without a test of its kind.
  if (used_as(first, k_in_clock)) return atom_of(first);
  if (used_as(first, 71)) {
    // The load is an atom in between: its own output is followed to its first fan-out, and that
    // atom is the answer. One such step is taken and not repeated.
    const CDB_ATOM_OTERM* clk = out(atom_of(first), 22);
    const CDB_ATOM_ITERM* next = clk ? clk->get_first_fanout(k_flat) : nullptr;
    return atom_of(next);
  }
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_atom_via_atom_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  // The port is tested first, so an atom type without that output gives null instead of a failed
  // term lookup. A null atom is accepted as well.
  if (atom == nullptr || !atom->implements(port)) return nullptr;
  const CDB_ATOM_OTERM* o = atom->get_output_term_by_type(port, 0);
  if (!connected(o)) return nullptr;
  bool first = true;
  for (auto it = o->begin_iterm_fanout(k_flat); it != o->end_iterm_fanout(); ++it, first = false) {
    // Only the very first fan-out can supply the atom. If it is not connected, a later connected
    // one ends the loop with null instead of taking its place.
    if (connected(*it)) return first ? (*it)->get_my_node() : nullptr;
  }
  return nullptr;
}
