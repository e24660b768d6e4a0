// The ALE geometry of the current device for the logic reports: fragments per ALE and per half-ALE,
// ALEs per LAB; ALE keys of atoms from placement or from a location table; and the fragment
// position and LUT size class of an atom.
#pragma once

// Overview
//   CUT_RPT_ALE_UTIL util(true);                  // 4 fragments, 10 ALEs per LAB without a device
//   CUT_RPT_ALE_ARCH_INFO arch = util.get_ale_arch_info();
//   uint64_t key; int sub;
//   if (util.get_ale_key_from_atom_locations(atom, &locations, key, sub)) ...
//   int position, lut_type;
//   util.get_fragment_position_and_lut_type(atom, sub, position, lut_type);
//   An ALE has 2, 4 or 6 fragments in two halves; position 0 of a half is its LUT, 1 and 2 its
//   registers. Positions are given in 6-fragment numbering (0..5) whatever the device.
//
// LUT size classes: 0 = 7 or 8 inputs, 1 = 6, 2 = 5, 3 = arithmetic with 5, 4 = 4, 5 = arithmetic
// with 4, 6 = 3 or fewer, 7 = arithmetic with 3 or fewer, 8 = not a LUT.
//
// Threads: an object reads the current device once, when it is built; build it on the stack where
// it is needed.

#include <cstdint>

class CDB_ATOM_NODE;
class CUT_RPT_ATOM_LOCATIONS;
class DEV_BASIC_INFO;
class DEV_DIE_INFO;

struct CUT_RPT_ALE_ARCH_INFO {
  int16_t fragments_per_ale = 0;
  int16_t fragments_per_half_ale = 0;
  int32_t ales_per_lab = 0;
  int32_t half_ales_per_lab = 0;
};

class CUT_RPT_ALE_UTIL {
 public:
  // All 0, or with `use_defaults` 4 fragments (2 per half), 10 ALEs and 20 half-ALEs per LAB; then
  // the current device's values where it has them.
  explicit CUT_RPT_ALE_UTIL(bool use_defaults);

  CUT_RPT_ALE_ARCH_INFO get_ale_arch_info() const { return m_ale_arch_info; }
  // The key of the atom's ALE from its placed location (x, y of its placement block, ALE index of
  // the block's fragment slot in its LAB); false for an unplaced atom or without a current device.
  bool get_ale_key_from_placement(const CDB_ATOM_NODE* atom, uint64_t& key, int& sub_location) const;
  // The key of the atom's ALE from a location table; false when the table gives it no location.
  bool get_ale_key_from_atom_locations(const CDB_ATOM_NODE* atom, const CUT_RPT_ATOM_LOCATIONS* locations,
                                       uint64_t& key, int& sub_location) const;
  // The fragment position (6-fragment numbering) of a sub-location and the atom's LUT size class.
  void get_fragment_position_and_lut_type(const CDB_ATOM_NODE* atom, const int& sub_location, int& position,
                                          int& lut_type) const;

 private:
  int m_sub_location_coordinate = 15;
  CUT_RPT_ALE_ARCH_INFO m_ale_arch_info;
  const DEV_DIE_INFO* m_die_info = nullptr;
  const DEV_BASIC_INFO* m_basic_info = nullptr;
};
