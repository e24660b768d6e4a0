// Where every atom of a netlist sits, for the logic-utilization reports: a cluster (LAB) key and the
// fragment index inside it, taken from placement, from the block locations clustering stored, or
// from a packing made up here for an estimate; and the process-wide records that say which of
// those sources exist.
#pragma once

// Overview
//   The report code picks the source like this:
//       CUT_RPT_ATOM_LOCATIONS locations(netlist);
//       if (CUT_RPT_ATOM_LOCATIONS::did_placer_store_block_locations())
//         locations.get_locations_from_placed_netlist();
//       else if (CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations())
//         locations.get_locations_from_clustered_netlist();
//       else
//         locations.generate_fake_locations_for_estimation(register_whitespace);
//       uint64_t cluster; int sub;
//       if (locations.get_location_of_atom_for_reporting(atom, cluster, sub)) ...
//   Cluster keys: from placement y * 2^32 + x of the atom's placement block (sub-location: its z);
//   from clustering the stored block id, sign-extended; from the estimate a made-up LAB index.
//
//   The clusterer hands its block array over with store_clustered_block_locations; the placer says
//   real placement exists with set_placer_stored_block_locations, and may ask for a copy of its
//   placement in which lonely registers are packed next to lonely LUTs
//   (adjust_placement_to_reduce_overuse). A later placement fill of the same netlist takes that
//   copy; a table of any other netlist never does.
//
// Invariants
//   - a table has one entry per atom id 0 .. m_max_atom_id - 1 of its netlist (blackbox contents
//     included); reading a table before one fill has run is an internal error;
//   - the clustering fill with 4 fragments per ALE marks registers at position 2 of an ALE half as
//     LUT registers and the others as LAB registers (it edits the netlist);
//   - the fake packing registers its whitespace records with the process's whitespace tracker when
//     asked, and always stores the greedy LAB and ALUT/FF counts.
//
// Threads: the process-wide tables and flags have no lock; one compilation stage writes them and no
// report reads them meanwhile. A table object belongs to the thread that builds it.

#include <cstdint>
#include <memory>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;

// One atom's location.
struct CUT_RPT_ATOM_LOCATION {
  uint64_t cluster_id = 0;
  int32_t sub_location = 0;
  bool has_location = false;
};

// One entry of the array the clusterer hands over; atom_id -1 marks an entry to ignore.
struct CUT_RPT_BLOCK_LOCATION_FROM_VPR {
  int32_t atom_id;
  int32_t block_id;
  int32_t sub_location;
};

class CUT_RPT_ATOM_LOCATIONS {
 public:
  // A table without netlist and without entries (the process-wide tables start so).
  constexpr CUT_RPT_ATOM_LOCATIONS() = default;
  // One empty entry per atom id of the netlist (mode-1 walk); null: no table (m_max_atom_id -1).
  explicit CUT_RPT_ATOM_LOCATIONS(const CDB_ATOM_NETLIST* netlist);
  ~CUT_RPT_ATOM_LOCATIONS();
  CUT_RPT_ATOM_LOCATIONS(const CUT_RPT_ATOM_LOCATIONS&) = delete;
  CUT_RPT_ATOM_LOCATIONS& operator=(const CUT_RPT_ATOM_LOCATIONS&) = delete;

  // ---- fills ----
  // From the placed netlist (or from this netlist's overuse-adjusted copy when the placer made one).
  void get_locations_from_placed_netlist();
  // From the block locations clustering stored (internal error when it stored none).
  void get_locations_from_clustered_netlist();
  // A made-up packing of LUT-register pairs into ALEs and LABs, for an estimate.
  void generate_fake_locations_for_estimation(bool register_whitespace);
  // The placer's call on its own placement-filled table: builds the process-wide copy in which up
  // to `overuse` lonely registers are moved next to lonely LUTs (nothing with 2 fragments per ALE).
  void adjust_placement_to_reduce_overuse(const CDB_ATOM_NETLIST* netlist, int overuse) const;
  // The worker of the previous call, run on the process-wide copy: `source` has `source_size`
  // entries; the copy belongs to `netlist` afterwards.
  void store_locations_from_adjust_placement_to_reduce_overuse(const CDB_ATOM_NETLIST* netlist, int overuse,
                                                               const CUT_RPT_ATOM_LOCATION* source, int source_size);
  // Replaces the table by the entries of a block array (1 + the largest atom id entries).
  void store_locations_from_vpr(int count, const CUT_RPT_BLOCK_LOCATION_FROM_VPR* blocks);

  // ---- process-wide sources ----
  static void store_clustered_block_locations(int count, const CUT_RPT_BLOCK_LOCATION_FROM_VPR* blocks,
                                              bool from_pre_checker, bool partial);
  static bool did_clustering_store_block_locations();
  static bool did_clustering_store_block_locations_come_from_pre_checker();
  static bool did_clustering_store_block_locations_of_all_elements();
  static bool did_placer_store_block_locations();
  static void set_placer_stored_block_locations();
  static void unset_placer_stored_block_locations();
  // Empties both process-wide tables and clears every flag (library unload; tests).
  static void clear_process_wide_locations();

  // ---- reads ----
  // Internal error for an id outside the table or before a fill.
  bool does_location_of_atom_exist(const CDB_ATOM_NODE* atom) const;
  // False for an id beyond the table or an atom without location; internal error before a fill.
  bool get_location_of_atom_for_reporting(const CDB_ATOM_NODE* atom, uint64_t& cluster_id, int& sub_location) const;
  bool is_placement_based_on_real_locations() const { return m_placement_based_on_real_locations; }
  bool is_placement_faked() const { return m_placement_faked; }
  int get_max_atom_id() const { return m_max_atom_id; }
  const CDB_ATOM_NETLIST* get_netlist() const { return m_netlist; }

 private:
  void reset_table(int size);

  const CDB_ATOM_NETLIST* m_netlist = nullptr;
  std::unique_ptr<CUT_RPT_ATOM_LOCATION[]> m_atom_locations;
  int m_max_atom_id = -1;
  bool m_atom_locations_have_not_been_set = true;
  bool m_placement_based_on_real_locations = false;
  bool m_placement_faked = false;

  static CUT_RPT_ATOM_LOCATIONS s_clustered_locations;
  static CUT_RPT_ATOM_LOCATIONS s_overuse_adjusted_locations;
  static bool s_clustering_stored_block_locations;
  static bool s_clustering_locations_from_pre_checker;
  static bool s_clustering_locations_partial;
  static bool s_placer_stored_block_locations;
  static bool s_use_overuse_adjusted_locations;
  static int s_overuse_adjusted_max_atom_id;
};
