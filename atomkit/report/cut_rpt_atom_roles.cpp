// What the reports take an atom to be when its netlist does not say (cut_rpt_atom_roles.h).
#include "atomkit/report/cut_rpt_atom_roles.h"

#include <algorithm>
#include <climits>

#include "atomkit/core/cut_util_internal.h"
#include "cut_atom_io.h"
#include "cut_atom_util.h"
#include "cut_ram_util.h"
#include "platform/catalog/dev_elements.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

namespace platform {

namespace {

// Reserved-pin kinds that are no user pins.
constexpr CDB_IO_RESERVED_TYPE_ENUM k_not_user_pin_kinds[] = {
    static_cast<CDB_IO_RESERVED_TYPE_ENUM>(2), static_cast<CDB_IO_RESERVED_TYPE_ENUM>(4),
    static_cast<CDB_IO_RESERVED_TYPE_ENUM>(3), static_cast<CDB_IO_RESERVED_TYPE_ENUM>(6)};

// The kind of RAM block each memory block element holds.
constexpr struct {
  DEV_ELEMENT_ENUM element;
  CDB_RAM_BLOCK_TYPE_ENUM kind;
} k_memory_block_kinds[] = {{DEV_ELEMENT_MEDIUM_EAB, CDB_RAM_BLOCK_TYPE_MEDIUM},
                            {DEV_ELEMENT_LARGE_EAB, CDB_RAM_BLOCK_TYPE_LARGE}};

int no_impl() {
  return static_cast<int>(dsym_get_max_enum<DEV_PHYS_IMPL_ENUM>());
}

// The implementation of the die block the atom is placed on; DEFAULT when no die says.
DEV_PHYS_IMPL_ENUM placed_impl(const CDB_ATOM_NODE* atom) {
  if (!atom->is_placed()) return DEV_PHYS_IMPL_DEFAULT;
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return DEV_PHYS_IMPL_DEFAULT;
  const DEV_PLACE_BLOCK* block = device->get_die_info()->get_block(atom->get_location_index());
  return block == nullptr ? DEV_PHYS_IMPL_DEFAULT : block->phys_impl;
}

// The slice words of a port: [name, bit, first address, last address] per data output.
constexpr unsigned k_slice_words = 4;

int words_between(unsigned first, unsigned last) {
  if (last < first) return 0;
  return static_cast<int>(std::min<unsigned>(last - first, INT_MAX - 1) + 1);
}

}  // namespace

int cut_rpt_register_impl(const CDB_ATOM_NODE* atom) {
  if (atom == nullptr || !atom->is_ff()) return no_impl();
  if (!cut_atom_mode_symbol(atom).is_null()) return cut_atom_mode_value(atom);
  const DEV_PHYS_IMPL_ENUM placed = placed_impl(atom);
  if (placed != DEV_PHYS_IMPL_DEFAULT) return placed;
  // The element of the atom's type, asked once for a run of registers of one type (the catalogue's
  // look-up takes a lock).
  thread_local CDB_ATOM_TYPE s_type = static_cast<CDB_ATOM_TYPE>(-1);
  thread_local bool s_lab_register = false;
  if (atom->get_atom_type() != s_type) {
    s_lab_register = cut_atom_dev_element(atom) == DEV_ELEMENT_FF;
    s_type = atom->get_atom_type();
  }
  return s_lab_register ? static_cast<int>(LAB_FF) : no_impl();
}

bool cut_rpt_is_lab_reg(const CDB_ATOM_NODE* atom) {
  return cut_rpt_register_impl(atom) == LAB_FF;
}
bool cut_rpt_is_lut_reg(const CDB_ATOM_NODE* atom) {
  return cut_rpt_register_impl(atom) == LUT_FF;
}
bool cut_rpt_is_zelo_reg(const CDB_ATOM_NODE* atom) {
  return cut_rpt_register_impl(atom) == ZELO_FF;
}

bool cut_rpt_is_user_pin(const CUT_ATOM_IO* io, const CDB_ATOM_NODE* pin) {
  if (io == nullptr) return true;
  // Without a kind the pin has the default kind, none: a user pin.
  if (!CUT_ATOM_IO::get_missing_attribute(pin, {CUT_ATOM_IO::ATTRIBUTE::IO_RESERVED_TYPE}).empty())
    return true;
  return std::none_of(std::begin(k_not_user_pin_kinds), std::end(k_not_user_pin_kinds),
                      [&](CDB_IO_RESERVED_TYPE_ENUM kind) { return io->is_io_reserved_pin_type(pin, kind); });
}

bool cut_rpt_read_slice(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm, CDB_RAM_SLICE_INFO* slice) {
  const CGA_INTERFACE* cga = cga_current_interface();
  const CGA_UINT_VEC_DATA_ENUM id = cut_serves_as(oterm, DB_PORT_A_DATA_OUT)
                                        ? CGA_UINT_VEC_RAM_PORT_A_SLICE_INFO
                                        : CGA_UINT_VEC_RAM_PORT_B_SLICE_INFO;
  unsigned size = 0;
  const unsigned index = oterm->get_literal_index();
  if (cga == nullptr || !cga->size_of_uint_vec(atom, id, &size) || index >= size / k_slice_words)
    return false;
  const unsigned base = index * k_slice_words;
  // A slice that names no logical RAM is an empty place in the list (left by a later slice's write).
  return cga->get_uint_vec_data(atom, id, base, &slice->logical_ram_name_id) &&
         slice->logical_ram_name_id != CDB_RAM_SLICE_INFO{}.logical_ram_name_id &&
         cga->get_uint_vec_data(atom, id, base + 1, &slice->bit_number) &&
         cga->get_uint_vec_data(atom, id, base + 2, &slice->first_address) &&
         cga->get_uint_vec_data(atom, id, base + 3, &slice->last_address);
}

int cut_rpt_ram_words_of_output(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm) {
  CDB_RAM_SLICE_INFO slice;
  if (cut_rpt_read_slice(atom, oterm, &slice)) return words_between(slice.first_address, slice.last_address);
  const CDB_RAM_PORT_ENUM port = cut_serves_as(oterm, DB_PORT_A_DATA_OUT) ? CDB_RAM_PORT_A : CDB_RAM_PORT_B;
  using SIZE = CUT_RAM_UTIL::SIZE;
  if (CUT_RAM_UTIL::get_missing_size(atom, port, {SIZE::first_address, SIZE::last_address}).empty())
    return words_between(CUT_RAM_UTIL::get_first_address(atom, port),
                         CUT_RAM_UTIL::get_last_address(atom, port));
  if (CUT_RAM_UTIL::get_missing_size(atom, port, {SIZE::address_width}).empty()) {
    const unsigned width = CUT_RAM_UTIL::get_address_width(atom, port);
    return width >= 31 ? INT_MAX : 1 << width;
  }
  return 0;
}

int cut_rpt_ram_block_type(const CDB_ATOM_NODE* atom) {
  const CDB_RAM_BLOCK_TYPE_ENUM type = CUT_RAM_UTIL::get_target_block_type(atom);
  if (type != CDB_RAM_BLOCK_TYPE_AUTO) return type;
  for (const auto& [element, kind] : k_memory_block_kinds) {
    if (atom->get_location_element() == static_cast<CDB_DEV_ELEMENT>(element)) return kind;
  }
  return CDB_RAM_BLOCK_TYPE_AUTO;
}

int cut_rpt_fragment_slot(const DEV_DIE_INFO& die, const DEV_BASIC_INFO* basic_info,
                          const DEV_PLACE_BLOCK& block) {
  const DEV_PLACE_BLOCK* parent = die.get_block(block.parent);
  if (parent == nullptr || parent->element != DEV_ELEMENT_LAB || basic_info == nullptr ||
      !basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_FRAGMENTS_PER_ALE) || block.z < 0) {
    return block.z;
  }
  const int fragments = basic_info->get_int_data(DEV_BASIC_INFO_INT_FRAGMENTS_PER_ALE);
  if (fragments <= 0) return block.z;
  // One LUT block per ALE: the ALE's first fragment.
  if (block.element == DEV_ELEMENT_LE_COMB) return block.z * fragments;
  if (block.element != DEV_ELEMENT_FF) return block.z;
  // The ALE's registers in order, the first of each half after its LUT.
  const int halves = fragments == 2 ? 1 : 2;
  const int per_half = fragments / halves;
  int registers = basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_REGISTERS_PER_ALE)
                      ? basic_info->get_int_data(DEV_BASIC_INFO_INT_REGISTERS_PER_ALE)
                      : halves;
  registers = std::clamp(registers, 1, halves * (per_half - 1 > 0 ? per_half - 1 : 1));
  const int per_half_registers = std::max(1, registers / halves);
  const int k = block.z % registers;
  const int half = std::min(k / per_half_registers, halves - 1);
  const int position = std::min(1 + k % per_half_registers, per_half - 1);
  return (block.z / registers) * fragments + half * per_half + position;
}

}  // namespace platform
