// What the reports take an atom to be when its netlist does not say: how a register is built, whether
// a pad is a user pin, which RAM port an output reads and how many words stand behind it, and where a
// placed block sits among the fragments of its LAB.
#pragma once

// Overview
//   A netlist that a synthesis tool wrote holds what each atom's definition requires and little
//   more: registers without a mode, pads without a reserved-pin kind, RAM outputs without a usage or
//   a slice. The report counters read such atoms through these answers, never through an internal
//   error:
//   - a register's implementation is its mode; without one, the implementation of the die block it is
//     placed on; without that, the LAB register for every register type whose element is the LAB's
//     register (the types the family places in LABs);
//   - a pad without a reserved-pin kind is a user pin (the kind's default is "none");
//   - a RAM block without a target block type is of the kind of the memory block it is placed on;
//   - a RAM output reads the port of its own port type or of a usage-as; the words behind it are its
//     slice's address range, else the port's first to last address, else 2^(address width), else none;
//   - a block that is a LUT or register sub-block of a LAB (one LUT per ALE, the ALE's registers in
//     order) sits at the fragment of its ALE; any other block's slot is its z.
// Threads: all answers only read the netlist and the current device.

#include "platform/catalog/cdb_ram_enums.h"
#include "platform/catalog/db_port_types.h"

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CUT_ATOM_IO;
class DEV_BASIC_INFO;
class DEV_DIE_INFO;
struct DEV_PLACE_BLOCK;

namespace platform {

// The register's implementation (a DEV_PHYS_IMPL_ENUM value); the enum's size for an atom that is
// no register or that nothing places.
int cut_rpt_register_impl(const CDB_ATOM_NODE* atom);
// Registers built as LAB, LUT or Zelo registers (false for atoms that are no registers).
bool cut_rpt_is_lab_reg(const CDB_ATOM_NODE* atom);
bool cut_rpt_is_lut_reg(const CDB_ATOM_NODE* atom);
bool cut_rpt_is_zelo_reg(const CDB_ATOM_NODE* atom);

// A pin whose reserved-pin kind is none of the kinds that are no user pins; a pin without the kind
// counts. With no IO utility every pin counts.
bool cut_rpt_is_user_pin(const CUT_ATOM_IO* io, const CDB_ATOM_NODE* pin);

// The slice of a RAM data output (the port it reads, its literal index); false when the atom holds
// none.
bool cut_rpt_read_slice(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm, CDB_RAM_SLICE_INFO* slice);
// The words behind one data output of a RAM block (not a LUTRAM); 0 when the atom says nothing of
// them.
int cut_rpt_ram_words_of_output(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm);

// The kind of a RAM block (CDB_RAM_BLOCK_TYPE_ENUM): its target block type, else the kind of the
// memory block it is placed on (medium or large), else AUTO.
int cut_rpt_ram_block_type(const CDB_ATOM_NODE* atom);

// The fragment slot of a placed block within its cluster (the sub-location the ALE count reads).
int cut_rpt_fragment_slot(const DEV_DIE_INFO& die, const DEV_BASIC_INFO* basic_info,
                          const DEV_PLACE_BLOCK& block);

}  // namespace platform
