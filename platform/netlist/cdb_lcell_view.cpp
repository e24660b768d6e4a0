// The typed view of a logic cell over its LUT-mask attributes.
#include "platform/netlist/cdb_lcell_view.h"

#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cga_store.h"

// Yields a mask of exactly slot_inputs inputs when the store holds nothing or a narrower table, so
// callers can combine masks without checking widths. The kind assertion stops a false view before
// m_atom, which may be null, is dereferenced.
CDB_LUTMASK CDB_LCELL_COMB_VIEW::read(CGA_LUTMASK_DATA_ENUM id, unsigned slot_inputs) const {
  KORVAN_ASSERT_MODULE(m_kind != nullptr, "CDB");
  const platform::CGA_ATOM_ATTRS* attrs = m_atom->get_attrs();
  unsigned inputs = 0;
  uint64_t value = 0;
  if (attrs == nullptr || !attrs->get_lutmask(id, &inputs, &value)) return CDB_LUTMASK(slot_inputs, 0);
  // The store holds what it was given; read anything outside a mask's range as the slot's bits.
  CDB_LUTMASK mask = CDB_LUTMASK::from_low_bits(inputs < slot_inputs ? inputs : slot_inputs, value);
  // Widening repeats the table: a 4-input 0x8000 in the 6-input slot reads as 0x8000800080008000,
  // so the added inputs have no effect.
  if (mask.get_num_inputs() < slot_inputs) mask.widen_to(slot_inputs);
  return mask;
}

// A 2-input select of 0x8 widens to 0x8888888888888888 and so keeps the entries where dataa and
// datab are both 1. The copy leaves the caller's select at its own width.
uint64_t CDB_LCELL_COMB_VIEW::get_lutmask(const CDB_LUTMASK& select) const {
  CDB_LUTMASK wide = select;
  wide.widen_to(k_lut_inputs);
  return get_lutmask() & wide.get_value();
}

uint64_t CDB_LCELL_COMB_VIEW::get_adder_lutmask(bool own_inputs) const {
  CDB_LUTMASK mask = read(CGA_LUTMASK_ADDER_MASK, k_adder_inputs);
  // The upper 32 bits become a copy of the lower 32, since the adder function ignores the sixth
  // input.
  if (!own_inputs) mask.widen_to(k_lut_inputs);
  return mask.get_value();
}

void CDB_LCELL_COMB_VIEW::write(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, unsigned slot_inputs,
                                const CDB_LUTMASK& mask, bool place) const {
  // The view holds its atom as const, so the caller passes the mutable pointer again, and it must
  // be the same atom.
  KORVAN_ASSERT_MODULE(m_kind != nullptr && atom == m_atom, "CDB");
  KORVAN_ASSERT_MODULE(mask.get_num_inputs() <= slot_inputs, "CDB");
  // Kept at its own width: readers widen it to the slot, and the atom keeps the input count it was
  // given (a design's 4-input LUT stays one through every copy of the atom).
  const CDB_LUTMASK stored = place ? CDB_LUTMASK(slot_inputs, mask.get_value()) : mask;
  // A 2-input 0x8 is stored as 2 inputs without place and reads back as 0x8888888888888888; with
  // place it is stored as 6 inputs and reads back as 0x8.
  atom->ensure_attrs().set_lutmask(id, stored.get_num_inputs(), stored.get_value());
}

void CDB_LCELL_COMB_VIEW::set_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool place) const {
  write(atom, CGA_LUTMASK_LUT_MASK, k_lut_inputs, mask, place);
}
void CDB_LCELL_COMB_VIEW::set_sum_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool place) const {
  write(atom, CGA_LUTMASK_LUT_MASK, k_lut_inputs, mask, place);
}
// A 6-input mask fails the width assertion even if its top input is unused; narrow it first.
void CDB_LCELL_COMB_VIEW::set_carry_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool place) const {
  write(atom, CGA_LUTMASK_ADDER_MASK, k_adder_inputs, mask, place);
}
void CDB_LCELL_COMB_VIEW::set_share_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool place) const {
  write(atom, CGA_LUTMASK_SHARE_MASK, k_share_inputs, mask, place);
}

bool CDB_LCELL_COMB_VIEW::output_depends_on(DB_OUTPUT_PORT_TYPE out, DB_INPUT_PORT_TYPE in) const {
  KORVAN_ASSERT_MODULE(m_kind != nullptr, "CDB");
  const int index = data_input_index(in);
  // Being tested first in each case below, this also keeps a negative index out of the shifts.
  const bool data = index >= 0 && static_cast<unsigned>(index) < m_kind->data_inputs;
  switch (out) {
    case DB_COMB_OUT:
      return data && static_cast<unsigned>(index) < k_lut_inputs &&
             (read(CGA_LUTMASK_LUT_MASK, k_lut_inputs).get_support() >> index & 1u) != 0;
    case DB_SUM_OUT:
    case DB_CARRY_OUT:
      // Answered without consulting the adder mask, so it holds even when that mask is constant.
      if (in == DB_CARRY_IN || in == DB_SHARE_IN) return true;
      return data && static_cast<unsigned>(index) < k_adder_inputs &&
             (read(CGA_LUTMASK_ADDER_MASK, k_adder_inputs).get_support() >> index & 1u) != 0;
    case DB_SHARE_OUT:
      return data && static_cast<unsigned>(index) < k_share_inputs &&
             (read(CGA_LUTMASK_SHARE_MASK, k_share_inputs).get_support() >> index & 1u) != 0;
    default:
      return false;
  }
}

bool cdb_get_pelgar_arith_physical_lutmask() {
  return cfg_is_on("pelgar_arith_physical_lutmask", true).value();
}
