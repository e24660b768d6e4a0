// The direction of a design pin as the netlist passes read it: from its atom type, its direction
// mark or, for a pad that carries no mark, from its IO buffers. Internal to the library.
#pragma once

#include "cut_atom_io.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace platform::cut_passes {

enum class PIN_DIRECTION { INPUT, OUTPUT, BIDIR, UNKNOWN };

// A pin's direction is its atom type's kind or its direction mark. A netlist written by another tool
// may leave a pad's mark out: then its buffers tell (an input buffer on its output, an output buffer
// on its input, both for a bidirectional pad). UNKNOWN when nothing tells; a pass reports such a pin
// rather than guess.
inline PIN_DIRECTION pin_direction(const CDB_ATOM_NODE* atom) {
  if (atom->is_input() || atom->test_bit(CDB_ATOM_BITS_INPUT)) return PIN_DIRECTION::INPUT;
  if (atom->is_output() || atom->test_bit(CDB_ATOM_BITS_OUTPUT)) return PIN_DIRECTION::OUTPUT;
  if (atom->is_bidir() || atom->test_bit(CDB_ATOM_BITS_BIDIR)) return PIN_DIRECTION::BIDIR;
  if (!atom->is_io_pad()) return PIN_DIRECTION::UNKNOWN;
  const bool in = CUT_ATOM_IO::get_input_buffer(atom, nullptr) != nullptr;
  const bool out = CUT_ATOM_IO::get_output_buffer(atom, nullptr) != nullptr;
  if (in && out) return PIN_DIRECTION::BIDIR;
  if (in) return PIN_DIRECTION::INPUT;
  return out ? PIN_DIRECTION::OUTPUT : PIN_DIRECTION::UNKNOWN;
}

// The text a pass's finding gives for a pin whose direction nothing tells.
inline constexpr const char* k_no_direction =
    "it carries no direction mark (CDB_ATOM_BITS_INPUT, CDB_ATOM_BITS_OUTPUT or CDB_ATOM_BITS_BIDIR) "
    "and no IO buffer tells its direction";

}  // namespace platform::cut_passes
