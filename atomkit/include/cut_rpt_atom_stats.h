// Atom statistics of a netlist for the reports: LUTs by used inputs and by mode, wire LUTs,
// registers by where they are implemented, IO registers, LUTRAMs by address width, virtual IOs.
#pragma once

// Overview
//   CUT_RPT_ATOM_STATS stats(netlist, family);      // counts everything, in parallel
//   int luts = stats.get_lut_count();
//   The object is complete when the constructor returns; it keeps no reference to the netlist.
//   Which atoms count (should_atom_be_counted_in_utilization_stats): LUTs except wire LUTs that
//   neither a user nor a user insertion made, LAB-, LUT- and Zelo-marked registers, LUTRAMs and
//   logic modules; never virtual IOs.
//
// Threads: the constructor counts on the task scheduler (oneTBB): each piece of the netlist's walk
// counts into counters of its own, and the pieces' counters are added once at the end, so the
// counts are exact and do not depend on the number of threads. The getters are plain reads.

#include "platform/device/dev_enums.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;

// LUT input counts 0 .. CUT_RPT_MAX_SUPPORTED_LUT_PINS, LUTRAM address widths 0 .. depth - 1.
inline constexpr int CUT_RPT_MAX_SUPPORTED_LUT_PINS = 8;
inline constexpr int CUT_RPT_MAX_LUTRAM_ADDR_DEPTH = 7;

class CUT_RPT_ATOM_STATS {
 public:
  // Counts the atoms of the netlist's FLATTEN walk (a null netlist counts nothing).
  CUT_RPT_ATOM_STATS(const CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family);
  CUT_RPT_ATOM_STATS(const CUT_RPT_ATOM_STATS&) = delete;
  CUT_RPT_ATOM_STATS& operator=(const CUT_RPT_ATOM_STATS&) = delete;

  // Internal error for `inputs` outside 0 .. CUT_RPT_MAX_SUPPORTED_LUT_PINS.
  int get_nlut_count(int inputs) const;
  int get_lut_count() const;
  // LUTs + LUT registers + LUTRAMs.
  int get_total_used_alut_count() const;
  int get_normal_mode_lut_count() const { return m_counts.normal_mode_lut; }
  int get_extended_mode_lut_count() const { return m_counts.extended_mode_lut; }
  int get_arithmetic_mode_lut_count() const { return m_counts.arithmetic_mode_lut; }
  int get_shared_arithmetic_mode_lut_count() const { return m_counts.shared_arithmetic_mode_lut; }
  int get_wire_lut_count() const { return m_counts.wire_lut; }
  int get_dff_count() const { return m_counts.dff; }
  int get_lab_dff_count() const { return m_counts.lab_dff; }
  // LAB registers the design has: the LAB registers less those the router duplicated.
  int get_design_lab_ff_count() const;
  int get_router_duplicated_lab_ff_count() const { return m_counts.router_duplicated_lab_ff; }
  int get_lutreg_dff_count() const { return m_counts.lutreg_dff; }
  int get_io_dff_count() const { return m_counts.io_dff; }
  int get_lutram_count() const { return m_counts.lutram; }
  // Internal error for `depth` outside 0 .. CUT_RPT_MAX_LUTRAM_ADDR_DEPTH - 1.
  int get_lutram_depth_count(int depth) const;
  // 0 when virtual IOs are hidden from all reports ("cut_rpt_hide_virtual_io").
  int get_virtual_io_count() const;

  static bool should_atom_be_counted_in_utilization_stats(const CDB_ATOM_NODE* atom, bool inverters_count);
  // The switch "cut_rpt_hide_virtual_io" (off when unset).
  static bool should_virtual_ios_be_ignored_for_all_reporting();

 private:
  // The counters, in the order the reports list them.
  struct COUNTS {
    int nlut[CUT_RPT_MAX_SUPPORTED_LUT_PINS + 1] = {};
    int virtual_io = 0;
    int wire_lut = 0;
    int normal_mode_lut = 0;
    int extended_mode_lut = 0;
    int arithmetic_mode_lut = 0;
    int shared_arithmetic_mode_lut = 0;
    int dff = 0;
    int lab_dff = 0;
    int lutreg_dff = 0;
    int io_dff = 0;
    int router_duplicated_lab_ff = 0;
    int lutram = 0;
    int lutram_depth[CUT_RPT_MAX_LUTRAM_ADDR_DEPTH] = {};
    COUNTS& operator+=(const COUNTS& other);
  };
  static void count_atom(const CDB_ATOM_NODE* atom, bool no_wire_luts, bool inverters_count,
                         DEV_FAMILY_ENUM family, COUNTS& counts);

  COUNTS m_counts;
};
