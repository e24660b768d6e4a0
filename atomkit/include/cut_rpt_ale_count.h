// ALE counting for the logic-utilization reports: rebuilds the contents of every ALE (its LUT,
// register and LUTRAM fragments in two halves) from the atom locations and counts ALEs, half-ALEs
// by kind, LABs, registers, latches and logic modules.
#pragma once

// Overview
//   CUT_RPT_ATOM_LOCATIONS locations(netlist);
//   locations.get_locations_from_placed_netlist();      // or another fill
//   CUT_RPT_ALE_COUNT counts;
//   counts.update_ale_counts_from_placement(netlist, &locations, family, name_space);
//   counts.get_half_ale_count(); ...
//   The counted atoms (those the utilization statistics count and that have a location) are taken
//   in location order: by cluster key (unsigned), then sub-location, atoms at one location in
//   netlist order. Each ALE is classified when the walk leaves it.
//
// Threads: a count object belongs to one thread; counts of different objects may run at once.

#include <cstdint>
#include <vector>

#include "platform/device/dev_enums.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CUT_RPT_ATOM_LOCATIONS;
class HDB_NAMESPACE;

// Orders atoms by their location in one table: by cluster key (unsigned), then by sub-location. A
// strict order: two atoms at one location are equivalent, so a stable sort keeps them in the order
// they came. Every atom compared must have a location in the table (internal error otherwise).
class CUT_ALE_COUNT_ATOM_SORTER {
 public:
  struct KEY {
    uint64_t cluster_id;
    int32_t sub_location;
    friend bool operator<(const KEY& a, const KEY& b) {
      return a.cluster_id != b.cluster_id ? a.cluster_id < b.cluster_id : a.sub_location < b.sub_location;
    }
  };
  explicit CUT_ALE_COUNT_ATOM_SORTER(const CUT_RPT_ATOM_LOCATIONS* data) : m_data(data) {}
  // The location of an atom as a sort key.
  KEY key_of(const CDB_ATOM_NODE* atom) const;
  // True when a's location comes before b's.
  bool operator()(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) const;

 private:
  const CUT_RPT_ATOM_LOCATIONS* m_data;
};

class CUT_RPT_ALE_COUNT {
 public:
  CUT_RPT_ALE_COUNT() = default;

  // The families whose logic is counted in ALEs (update_ale_counts_from_placement takes no other).
  static bool family_has_ales(DEV_FAMILY_ENUM family) {
    return family == DEV_FAMILY_PELGAR || family == DEV_FAMILY_HALVRIN || family == DEV_FAMILY_DRAVON ||
           family == DEV_FAMILY_TAVIK10GX || family == DEV_FAMILY_YULDRIN;
  }

  // Counts the netlist's ALEs from the locations (all counters 0 when nothing is counted). The
  // family must be one that has ALEs (family_has_ales). Bypassed registers include the block
  // model's registers wired through at power-up (switch "cut_update_bypassed_reg_count", on by
  // default). `name_space` (may be null): the compile's name space, whose no-fit status raises the
  // logic LAB count to the greedy estimate's (correct_no_fit_lab_count).
  void update_ale_counts_from_placement(const CDB_ATOM_NETLIST* netlist, const CUT_RPT_ATOM_LOCATIONS* locations,
                                        DEV_FAMILY_ENUM family, HDB_NAMESPACE* name_space);
  // Used and available ALE halves of the logic LABs, when the device is a variant and the overuse
  // fix is not switched off (true); else both 0 and false.
  bool count_placement_logic_overuse(int* used, int* available) const;

  int get_ale_count() const { return m_ale_count; }
  int get_half_ale_count() const { return m_half_ale_count; }
  int get_comb_only_half_ale_count() const { return m_comb_only_half_ale_count; }
  int get_logic_module_only_half_ale_count() const { return m_logic_module_only_half_ale_count; }
  int get_comb_with_reg_half_ale_count() const { return m_comb_with_reg_half_ale_count; }
  int get_logic_module_with_reg_half_ale_count() const { return m_logic_module_with_reg_half_ale_count; }
  int get_reg_only_half_ale_count() const { return m_reg_only_half_ale_count; }
  int get_logic_lab_count() const { return m_logic_lab_count; }
  int get_memory_lab_count() const { return m_memory_lab_count; }
  int get_logic_ale_count() const { return m_logic_ale_count; }
  int get_memory_ale_count() const { return m_memory_ale_count; }
  int get_logic_half_ale_count() const { return m_logic_half_ale_count; }
  int get_memory_half_ale_count() const { return m_memory_half_ale_count; }
  int get_mem_comb_only_half_ale_count() const { return m_mem_comb_only_half_ale_count; }
  int get_mem_comb_with_reg_half_ale_count() const { return m_mem_comb_with_reg_half_ale_count; }
  int get_mem_reg_only_half_ale_count() const { return m_mem_reg_only_half_ale_count; }
  int get_lonely_lut_half_ale_count() const { return m_lonely_lut_half_ale_count; }
  int get_primary_reg_count() const { return m_primary_reg_count; }
  int get_secondary_reg_count() const { return m_secondary_reg_count; }
  int get_bypass_reg_count() const { return m_bypass_reg_count; }
  int get_latch_count() const { return m_latch_count; }
  int get_logic_module_count() const { return m_logic_module_count; }

 private:
  // The ALE being rebuilt; -1 marks an empty LUT position.
  struct ALE {
    bool top_reg1 = false;
    bool top_reg2 = false;
    int l7a = -1;
    bool top_arith = false;
    int logic_module_inputs = -1;
    bool bottom_reg1 = false;
    bool bottom_reg2 = false;
    int l7b = -1;
    bool bottom_arith = false;
    bool bottom_lut_reg = false;
    bool has_lutram = false;
    bool top_used() const { return top_reg1 || top_reg2 || l7a != -1 || logic_module_inputs != -1; }
    bool bottom_used() const { return bottom_reg1 || bottom_reg2 || l7b != -1; }
  };

  void find_quorvell_coriel_lcells(const CDB_ATOM_NETLIST* netlist, const CUT_RPT_ATOM_LOCATIONS* locations,
                                   std::vector<const CDB_ATOM_NODE*>& out) const;
  bool count_physical_ales(const CDB_ATOM_NETLIST* netlist, const CUT_RPT_ATOM_LOCATIONS* locations,
                           const std::vector<const CDB_ATOM_NODE*>& atoms);
  // Whether fragment f (position h of its half) of an ALE can hold the atom: a LUT position a logic
  // cell, a logic module or a LUTRAM (the bottom one also a register), a register position a LAB
  // register.
  static bool fits_fragment(const CDB_ATOM_NODE* atom, int f, int h, int fragments_per_half_ale);
  // Puts one atom at fragment f (position h in its half) of the ALE.
  static void find_current_fragment(const CDB_ATOM_NODE* atom, int f, int h, ALE& ale, bool placement_was_faked,
                                    int fragments_per_half_ale);
  // Classifies the finished ALE, adds to the counters and empties it.
  void update_ale_fragment_counts(ALE& ale);
  void count_memory_half(bool reg, bool has_lut);
  void count_primary_secondary(const bool& reg1, const bool& reg2);
  void clear_physical_ale_counts();
  // After a compile that ended in a no-fit: raises the logic LAB count to the greedy estimate's
  // when the name space's chip holds this same netlist and the LABs counted fall short of the device.
  void correct_no_fit_lab_count(const CDB_ATOM_NETLIST* netlist, HDB_NAMESPACE* name_space);

  int m_ale_count = 0;
  int m_half_ale_count = 0;
  int m_comb_only_half_ale_count = 0;
  int m_logic_module_only_half_ale_count = 0;
  int m_comb_with_reg_half_ale_count = 0;
  int m_logic_module_with_reg_half_ale_count = 0;
  int m_reg_only_half_ale_count = 0;
  int m_logic_lab_count = 0;
  int m_memory_lab_count = 0;
  int m_logic_ale_count = 0;
  int m_memory_ale_count = 0;
  int m_logic_half_ale_count = 0;
  int m_memory_half_ale_count = 0;
  int m_mem_comb_only_half_ale_count = 0;
  int m_mem_comb_with_reg_half_ale_count = 0;
  int m_mem_reg_only_half_ale_count = 0;
  int m_lonely_lut_half_ale_count = 0;
  int m_primary_reg_count = 0;
  int m_secondary_reg_count = 0;
  int m_bypass_reg_count = 0;
  int m_latch_count = 0;
  int m_logic_module_count = 0;
  // Whether the ALEs being classified come from the made-up packing, whose shapes are checked.
  bool m_check_ale_shapes = true;
};
