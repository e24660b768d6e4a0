// The per-family logic-element utility.
#include "cut_atom_le.h"

#include "platform/netlist/cdb_lutmask.h"

const int CUT_ATOM_LE::s_assembler_lut_inputs = static_cast<int>(CDB_LUTMASK::max_num_inputs);

CUT_ATOM_LE* CUT_ATOM_LE::create_util(MEM_SEGMENT*, CUT_DEV_FAMILY) { return nullptr; }

bool CUT_ATOM_LE::is_available(CUT_DEV_FAMILY) { return false; }

uint64_t CUT_ATOM_LE::get_positive_logic_lutmask(const CDB_ATOM_NODE* atom) const {
  return get_consolidated_lutmask(atom, false, false, false, false);
}

uint64_t CUT_ATOM_LE::get_consolidated_lutmask(const CDB_ATOM_NODE* atom, bool invert_primary_input2,
                                               bool invert_secondary_input2, bool invert_secondary_output,
                                               bool invert_primary_output) const {
  const unsigned n = static_cast<unsigned>(s_assembler_lut_inputs);
  CDB_LUTMASK primary(n, get_primary_lutmask(atom));
  if (invert_primary_output) primary = ~primary;
  if (invert_primary_input2) primary.invert_input(2);

  bool in_use = false;
  CDB_LUTMASK secondary(n, get_secondary_lutmask(atom, &in_use));
  if (invert_secondary_output) secondary = ~secondary;
  if (invert_secondary_input2) secondary.invert_input(2);

  if (in_use) {
    // imask(n, i) is the complement of input i: it selects the rows where the highest input is 0.
    // The primary function takes the rows where that input is 1, the secondary the others.
    const CDB_LUTMASK low = CDB_LUTMASK::imask(n, n - 1);
    primary = (primary & ~low) | (secondary & low);
  }
  return primary.get_value();
}
