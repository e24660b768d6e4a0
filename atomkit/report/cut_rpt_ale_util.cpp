// The ALE geometry of the current device, ALE keys, fragment positions and LUT size classes.
#include "cut_rpt_ale_util.h"

#include "atomkit/report/cut_rpt_atom_roles.h"
#include "cut_lcell_util.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_utility.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_node.h"

// Turns the current device's fragment counts into ALE geometry and uses it to place atoms inside
// ALEs for reports. The constructor reads the geometry once. The two key getters, one working from
// placement and one from a location table, divide an atom's sub-location by the fragments per ALE
// to find its ALE. The sub-location they hand back is what get_fragment_position_and_lut_type
// expects, so a key getter normally runs first and must have returned true.
#define CUT_ALE_UTIL_ASSERT(cond) \
  if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "cut_rpt_ale_util", __LINE__)
#define CUT_ALE_UTIL_ASSERT_TEXT(cond, text) \
  if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_rpt_ale_util", __LINE__)

namespace {

// The coordinates of a placed location by number: 13 is x, 14 is y, 15 the sub-location (z).
int coordinate_of(const DEV_PLACE_BLOCK& block, int coordinate) {
  // Any number other than 13 or 14 ends in the default case and reads z.
  switch (coordinate) {
    case 13: return block.x;
    case 14: return block.y;
    default: return block.z;
  }
}

}  // namespace

CUT_RPT_ALE_UTIL::CUT_RPT_ALE_UTIL(bool use_defaults) {
  // These values stand only until the device supplies its own below; without a device they are the
  // whole geometry.
  if (use_defaults) m_ale_arch_info = {4, 2, 10, 20};
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return;
  const DEV_BASIC_INFO* basic_info = device->get_basic_info();
  CUT_ALE_UTIL_ASSERT(basic_info != NULL);
  m_die_info = device->get_die_info();
  m_basic_info = basic_info;
  // A count the device does not define keeps its earlier value, which must still pass the 2, 4 or
  // 6 check.
  if (basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_FRAGMENTS_PER_ALE)) {
    m_ale_arch_info.fragments_per_ale =
        static_cast<int16_t>(basic_info->get_int_data(DEV_BASIC_INFO_INT_FRAGMENTS_PER_ALE));
  }
  CUT_ALE_UTIL_ASSERT(m_ale_arch_info.fragments_per_ale == 2 || m_ale_arch_info.fragments_per_ale == 4 ||
                      m_ale_arch_info.fragments_per_ale == 6);
  // An ALE of 2 fragments is one undivided half, so its half size is 2 and not 1; 4 gives 2 and 6
  // gives 3.
  m_ale_arch_info.fragments_per_half_ale =
      static_cast<int16_t>(m_ale_arch_info.fragments_per_ale == 2 ? 2 : m_ale_arch_info.fragments_per_ale / 2);
  if (basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_ALES_PER_LAB)) {
    m_ale_arch_info.ales_per_lab = basic_info->get_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB);
  }
  // Needs the final ales_per_lab: 10 ALEs of 4 fragments make 20 halves, but 10 ALEs of 2
  // fragments make 10.
  m_ale_arch_info.half_ales_per_lab = m_ale_arch_info.ales_per_lab * (m_ale_arch_info.fragments_per_ale == 2 ? 1 : 2);
}

// On false, key and sub_location are left untouched, so callers must test the result before using
// them.
bool CUT_RPT_ALE_UTIL::get_ale_key_from_placement(const CDB_ATOM_NODE* atom, uint64_t& key, int& sub_location) const {
  CUT_ALE_UTIL_ASSERT(atom != NULL);
  if (!atom->is_placed() || m_die_info == nullptr) return false;
  const DEV_PLACE_BLOCK* block = m_die_info->get_block(atom->get_location_index());
  if (block == nullptr) return false;  // a location index that names no block of the die
  // Coordinate 15 takes the computed fragment slot instead of the block's raw z; other coordinates
  // are read directly.
  sub_location = m_sub_location_coordinate == 15
                     ? platform::cut_rpt_fragment_slot(*m_die_info, m_basic_info, *block)
                     : coordinate_of(*block, m_sub_location_coordinate);
  const uint64_t x = static_cast<uint64_t>(static_cast<int64_t>(coordinate_of(*block, 13)));
  const int y = coordinate_of(*block, 14);
  // Integer division drops the fragment within the ALE: sub-location 9 with 4 fragments per ALE is
  // ALE 2.
  const int ale = sub_location / m_ale_arch_info.fragments_per_ale;
  key = CUT_RPT_UTILITY::cut_create_key_int_from_location(x, y, ale);
  return true;
}

// The cluster id goes in the place of x and y is zero, so these keys are built differently from
// the placement ones and should only be compared with each other.
bool CUT_RPT_ALE_UTIL::get_ale_key_from_atom_locations(const CDB_ATOM_NODE* atom, const CUT_RPT_ATOM_LOCATIONS* locations,
                                                       uint64_t& key, int& sub_location) const {
  uint64_t cluster_id = 0;
  if (locations == nullptr || !locations->get_location_of_atom_for_reporting(atom, cluster_id, sub_location)) return false;
  const int y = 0;
  const int ale = sub_location / m_ale_arch_info.fragments_per_ale;
  key = CUT_RPT_UTILITY::cut_create_key_int_from_location(cluster_id, y, ale);
  return true;
}

void CUT_RPT_ALE_UTIL::get_fragment_position_and_lut_type(const CDB_ATOM_NODE* atom, const int& sub_location,
                                                          int& position, int& lut_type) const {
  const int frags_per_ale = m_ale_arch_info.fragments_per_ale;
  // A device file may give ALEs of 2 fragments too: one half, its LUT and its register. (An
  // object without a geometry has none of these.)
  CUT_ALE_UTIL_ASSERT(frags_per_ale == 2 || frags_per_ale == 4 || frags_per_ale == 6);
  const int sublocation = sub_location;
  CUT_ALE_UTIL_ASSERT_TEXT(sublocation >= 0, "sublocation >=0");
  // Position 2 is skipped so that the second half starts at 3, as it does with 6 fragments:
  // sub-location 6 gives 6 % 4 = 2, hence position 3.
  static constexpr int k_four_fragment_positions[4] = {0, 1, 3, 4};
  const int b = sublocation % frags_per_ale;
  position = frags_per_ale == 4 ? k_four_fragment_positions[b] : b;
  CUT_ALE_UTIL_ASSERT_TEXT(atom != NULL, "atom!=NULL");
  // Anything but a combinational cell gets class 8 and leaves before the LUT checks, which do not
  // apply to it.
  if (!atom->is_lcell_comb()) {
    lut_type = 8;
    return;
  }
  const bool virtual_io = atom->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO) && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO);
  CUT_ALE_UTIL_ASSERT_TEXT(
      (!CUT_RPT_UTILITY::atom_is_a_wire_lut(atom, false) || atom->is_user_lcell() || atom->is_user_inserted()) && !virtual_io,
      "(!CUT_RPT_UTILITY::atom_is_a_wire_lut(atom) || atom->is_user_lcell() || atom->is_user_inserted()) && "
      "!(atom->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO) && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO))");
  const int inputs = CUT_LCELL_UTIL::get_num_lut_inputs(atom);
  if (CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell(atom)) {
    CUT_ALE_UTIL_ASSERT_TEXT(inputs <= 5, "Arithmetic LUT has more than 5 inputs");
    // Arithmetic LUTs have their own classes: up to 3 inputs give 7, 4 give 5 and 5 give 3.
    lut_type = inputs <= 3 ? 7 : inputs == 4 ? 5 : 3;
    return;
  }
  CUT_ALE_UTIL_ASSERT_TEXT(inputs <= 8, "LUT has more than 8 inputs");
  // Indexed by input count: 0 to 3 inputs share class 6, then 4, 5 and 6 inputs give 4, 2 and 1,
  // and both 7 and 8 give 0.
  static constexpr int k_lut_types[9] = {6, 6, 6, 6, 4, 2, 1, 0, 0};
  // A negative count is read as 0 inputs, which keeps the index inside the table.
  lut_type = k_lut_types[inputs < 0 ? 0 : inputs];
}
