// The report utility: what the current device offers (whole device, placement regions, user pins,
// transceiver channels), what an atom netlist uses of it, the atom predicates every report shares,
// location keys and names, and the process-wide report records (meet-timing text, greedy statistics).
#pragma once

// Overview
//   An object is bound to one compilation through its facade and lives for one report run:
//       CUT_RPT_UTILITY rpt(facade);                    // design name space, netlist and family
//   Most members are static and read the current device (DMGR_UTILITY::get_current_device) and a
//   netlist; none of them changes either:
//       int pins = CUT_RPT_UTILITY::get_user_pins_available();   // 0 without a current device
//       std::string key;
//       int bits = CUT_RPT_UTILITY::get_ram_bits_used(netlist, &key);   // key: RDB_TOTAL_MEMORY_BITS
//   Netlist counters walk the netlist with the blackbox contents (CDB_TRAVERSE::FLATTEN).
//   Availability without a current device, and usage without anything to count, is 0. Broken
//   invariants are internal errors (module "CUT").
//
//   Location keys pack x (bits 20 and up), y (bits 8..19) and z (bits 0..7) into one integer:
//       ((x << 12) | y) << 8 | z      // key 3150085 is x 3, y 17, z 5
//   The text key is the decimal text of the same value computed in 32 bits (x below 2048).
//
// Threads: the static members may be called from any thread. The RAM-bit and register counters
// run their per-atom step on the task scheduler (oneTBB) and add each atom's share to one atomic
// total: the same result for any number of threads. The meet-timing text and the greedy statistics
// are process-wide records written by one stage before the reports read them (no lock).

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/base/ktl_geometry.h"
#include "platform/catalog/dev_elements.h"
#include "platform/device/dev_enums.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CMP_FACADE;
class CUT_ATOM_COUNTER;
class CUT_HIERARCHY_RESOURCE_MANAGER;
class CUT_RPT_ALE_COUNT;
class DEV_DEVICE;
class HDB_INSTANCE_NAME;
class HDB_NAMESPACE;
class IDU_PARTITION;
class RDB_FOLDER_OBJECT;
class RDB_OBJECT;
class RDB_SUMMARY_TABLE_OBJECT;
class RDB_TABLE_OBJECT;

// The report mode the table and panel builders pass on to their row builders: 1 is the
// fast-preservation mode (no recoverable or unavailable ALM figures).
enum CUT_RPT_REPORT_MODE : int {
  CUT_RPT_REPORT_MODE_NORMAL = 0,
  CUT_RPT_REPORT_MODE_FAST_PRESERVATION = 1,
};

// The kind of a summary panel.
enum CUT_SUMMARY_TYPE : int {
  CUT_SUMMARY_FLOW = 0,
  CUT_SUMMARY_FIT = 1,
  CUT_SUMMARY_POW = 3,
  CUT_SUMMARY_GENERATE_WPX_FILE = 5,
  CUT_SUMMARY_FFC = 6,
  CUT_SUMMARY_SYN = 7,
};

// The state of the stage a summary panel reports.
enum CUT_PROCESSING_STATUS : int {
  CUT_PROCESSING_IN_PROGRESS = 0,
  CUT_PROCESSING_SUCCESSFUL = 1,
  CUT_PROCESSING_FAILED = 2,
  CUT_PROCESSING_ANALYZED = 3,
};

// The LAB and ALUT/FF counts of the last greedy placement estimate; -1 while not set.
class CUT_RPT_GREEDY_STATS {
 public:
  constexpr CUT_RPT_GREEDY_STATS() = default;
  ~CUT_RPT_GREEDY_STATS() {
    m_post_greedy_lab_count = -1;
    m_post_greedy_alut_ff_count = -1;
  }
  constexpr CUT_RPT_GREEDY_STATS(const CUT_RPT_GREEDY_STATS&) = default;
  CUT_RPT_GREEDY_STATS& operator=(const CUT_RPT_GREEDY_STATS&) = default;

  // Stores both counts and prints a debug line with the LAB count.
  void set_post_greedy_ale_stats(int lab_count, int alut_ff_count);
  int get_post_greedy_lab_count() const { return m_post_greedy_lab_count; }
  int get_post_greedy_alut_ff_count() const { return m_post_greedy_alut_ff_count; }

 private:
  int m_post_greedy_lab_count = -1;
  int m_post_greedy_alut_ff_count = -1;
};

// The process's greedy statistics: -1 and -1 from load, set by the placement estimate.
extern CUT_RPT_GREEDY_STATS cut_rpt_greedy_stats;

class CUT_RPT_UTILITY {
 public:
  // A region of the design for the region tables: its name, the instances whose logic forms it
  // (paths and names side by side), the placement boxes that confine it (none: the whole device)
  // and its own netlist (may be null). Names and the netlist are borrowed.
  struct REGION_UTILIZATION_ARGS {
    std::string region_name;
    bool is_preserved = false;
    bool is_subtracted_from_preserved = false;
    std::vector<std::string> member_paths;
    std::vector<const HDB_INSTANCE_NAME*> member_inames;
    std::vector<KTL::BBOX<2, int, KTL::DEFAULT_COORDINATE_SPACE>> placement_boxes;
    CDB_ATOM_NETLIST* region_netlist = nullptr;

    // Appends the topmost of the names (wildcards expanded to the matching names, every other name
    // followed by its members) to member_inames, with their short paths to member_paths.
    void populate_from_hdb_instance_names(const std::vector<const HDB_INSTANCE_NAME*>& names);
  };

  // ---- entity, fractional, region and partition utilization tables ----
  //   RDB_OBJECT* t = rpt.collect_entity_utilization_table(false, true, true);  // caller owns t
  //   rpt.create_synthesis_entity_utilization_table(folder, nullptr, false, true, true);
  //   RDB_OBJECT* f = CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(netlist, ns, family,
  //                                                                               placed, mode);
  //   RDB_OBJECT* r = rpt.collect_region_utilization_table_fractional("Regions", regions, placed, false,
  //   mode);
  // Each builder gives a new table, or null when there is nothing to build it from: no netlist, no
  // design name space, no device (neither a current nor a typical one). Usage cells read
  // "%d / %d ( %d %% )" (" < 1 %" below one per cent). The column flags of the resource types are
  // process-wide (cut_rpt_entity_utilization_collectors_sys.h), so tables are built one at a time.

  // One row per hierarchy level of the netlist (name order): totals, and own shares in
  // parentheses. `skip_medium_rams` goes to the per-atom count; without `ascii_writable` the table is
  // kept out of the text report; `count_pins` shows "Pins" (else "Boundary Ports").
  RDB_OBJECT* collect_entity_utilization_table(bool skip_medium_rams, bool ascii_writable,
                                               bool count_pins) const;
  // The entity table, named "<folder> <table>", filed into a synthesis folder (nothing without a
  // netlist). The partition and the first flag are not read.
  void create_synthesis_entity_utilization_table(RDB_FOLDER_OBJECT& folder, IDU_PARTITION* partition,
                                                 bool unused, bool ascii_writable, bool count_pins) const;
  // The same for a preserved partition's folder, always counting pins; internal error "object" when
  // no table can be built.
  void create_preserved_synthesis_entity_utilization_table(RDB_FOLDER_OBJECT& folder,
                                                           const std::string& unused,
                                                           bool ascii_writable) const;
  // Appends the row of the manager's node of `iname` and then those of its descendants; sets
  // `two_numbers` when a cell shows a total and an own value.
  static void collect_table_rows(HDB_NAMESPACE* name_space, bool& two_numbers, bool all_ram_placed,
                                 CUT_HIERARCHY_RESOURCE_MANAGER* manager, const HDB_INSTANCE_NAME* iname,
                                 RDB_TABLE_OBJECT* table, CUT_RPT_REPORT_MODE mode);
  // The entity table with ALMs shared fractionally among the instances whose atoms share them.
  static RDB_OBJECT* collect_entity_utilization_table_fractional(CDB_ATOM_NETLIST* netlist,
                                                                 HDB_NAMESPACE* name_space,
                                                                 DEV_FAMILY_ENUM family, bool placed,
                                                                 CUT_RPT_REPORT_MODE mode);
  // Fills an initialized manager from the netlist and finalizes it; false (manager untouched)
  // when no device can be had.
  static bool populate_hierarchy_resource_manager(CUT_HIERARCHY_RESOURCE_MANAGER& manager,
                                                  DEV_FAMILY_ENUM family, bool placed,
                                                  CDB_ATOM_NETLIST* netlist);
  static RDB_OBJECT* print_entity_utilization_to_table(CDB_ATOM_NETLIST* netlist, HDB_NAMESPACE* name_space,
                                                       CUT_HIERARCHY_RESOURCE_MANAGER* manager,
                                                       CUT_RPT_REPORT_MODE mode);
  // One column per region: usage against what the region's boxes (or the device) offer, the
  // boxes, and, when every region has a netlist, its ports and the connections among the regions.
  RDB_OBJECT* collect_region_utilization_table_fractional(const std::string& table_name,
                                                          const std::vector<REGION_UTILIZATION_ARGS>& regions,
                                                          bool placed, bool key_by_given_name,
                                                          CUT_RPT_REPORT_MODE mode) const;
  static RDB_OBJECT* print_region_utilization_to_table(const CUT_HIERARCHY_RESOURCE_MANAGER* manager,
                                                       const std::string& table_name,
                                                       const std::vector<REGION_UTILIZATION_ARGS>& regions,
                                                       CDB_ATOM_NETLIST* netlist, CUT_RPT_REPORT_MODE mode);
  // One column per partition (each must have a netlist: internal error naming the partition
  // otherwise): paths, boundary ports, usage with and without its reconfigurable sub-blocks and the
  // preserved share of its core atoms.
  RDB_OBJECT* collect_partial_reconfiguration_utilization_table_fractional(
      const std::string& table_name, const std::vector<REGION_UTILIZATION_ARGS>& partitions, bool placed,
      bool key_by_given_name, CUT_RPT_REPORT_MODE mode) const;
  static RDB_OBJECT* print_partial_reconfiguration_utilization_to_table(
      const CUT_HIERARCHY_RESOURCE_MANAGER* manager, const std::string& table_name,
      const std::vector<REGION_UTILIZATION_ARGS>& partitions, CUT_RPT_REPORT_MODE mode);

  // Binds the utility to the compilation: internal errors "m_facade != NULL" for a null facade and
  // "db_entries != NULL && db_entries->get_chip_db_entry() != NULL" when the facade has a design
  // name space but no chip entry.
  explicit CUT_RPT_UTILITY(CMP_FACADE* facade);
  ~CUT_RPT_UTILITY() = default;
  CUT_RPT_UTILITY(const CUT_RPT_UTILITY&) = default;
  CUT_RPT_UTILITY& operator=(const CUT_RPT_UTILITY&) = default;

  CMP_FACADE* get_facade() const { return m_facade; }
  HDB_NAMESPACE* get_cap() const { return m_cap; }
  CDB_ATOM_NETLIST* get_atom_netlist() const { return m_atom_netlist; }
  DEV_FAMILY_ENUM get_family() const { return m_family; }

  // ---- DSP blocks ----
  // The tables walk the utility's netlist with the blackbox contents, in netlist order; each is a
  // new table the caller files, or null when it would be empty. Floating-point blocks carry the MAC
  // kind too: "fixed-point" blocks below are the MAC atoms that are not floating-point ones.
  //     std::unique_ptr<RDB_OBJECT> details(rpt.collect_dsp_block_detail());
  static constexpr int k_dsp_data_inputs = 14;
  // The register-packing record of one fixed-point block. A state is 0 when the register is packed
  // into the block, 1 when it is not, 2 when the block has no such input or it is not connected.
  struct s_cut_rpt_dsp_atoms_reg_pack_stats {
    const CDB_ATOM_NODE* atom = nullptr;
    // ax, ay, az, bx, by, bz, cx, cy, dx, dy, ex, ey, fx, fy.
    int32_t input_register_states[k_dsp_data_inputs] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int32_t output_register_state = 1;  // the first result's register
    std::vector<int32_t> pipeline_register_states;  // stage 1 first
  };
  // One row per fixed-point block: name, mode, location, sign, the input registers, the pipeline
  // registers, the output register, the shift-register chain and the four block features. The
  // columns are those of all blocks together: a block without an input or a pipeline stage that
  // another block has shows "None" there.
  RDB_OBJECT* collect_dsp_block_detail() const;
  // How many blocks are used in each mode and how many use each feature; null when the netlist has
  // no DSP block of a kind the device has. Named "<title> DSP Block Usage Summary"; the title
  // "Synthesis" adds a footer. A mode the names do not cover counts in the total only; a multiplier
  // whose sign flags cannot be read is not counted. The flag is not used.
  RDB_OBJECT* collect_dsp_block_summary(const std::string& title, bool unused) const;
  // One row per floating-point block with the state of each register clock parameter of the family.
  RDB_OBJECT* collect_fp_dsp_block_detail() const;
  // One record per fixed-point block, in walk order; empty for a null netlist.
  static std::vector<s_cut_rpt_dsp_atoms_reg_pack_stats> get_dsp_atoms_reg_pack_stats(const CDB_ATOM_NETLIST* netlist);
  // Always 0: multiplier elements are counted per atom.
  static int get_dsp_mac_elements_used(const CDB_ATOM_NETLIST* netlist);
  // 1 for a fixed-point block, else 0 (internal error "atom != 0" for null).
  static int get_dsp_mac_elements_used_in_atom(const CDB_ATOM_NODE* atom);
  // Half the number of fixed-point blocks that fill less than a whole block, rounded down.
  static int get_recoverable_dsp_count_by_dense_merging(const CDB_ATOM_NETLIST* netlist);

  // ---- what the current device offers ----
  // The element count of a kind: its COUNT datum, or COUNT_FALLBACK when COUNT is not positive.
  static int get_dev_elements_available(DEV_ELEMENT_ENUM element);
  static int get_element_available(DEV_ELEMENT_ENUM element);
  static int get_dsp_mac_elements_available();
  static int get_dlls_available();
  static int get_ufm_blocks_available();
  static int get_logic_elements_available();
  static int get_ram_bits_available();
  static int get_vhr_rxs_available();
  static int get_vhr_txs_available();
  static int get_vl_rx_pma_available();
  static int get_vl_tx_pma_available();
  static int get_user_pins_available();
  static int count_num_bonded_banks();
  // Transceiver channels of a kind; with "cut_report_bonded_hssi_channels" on (the default) no more
  // than the bonded transceiver pads that reach the core.
  static int get_user_hssi_channels_available(DEV_ELEMENT_ENUM element);
  // Placement blocks of the kind inside any of the boxes (each block once), capped at the kind's
  // element count.
  static int get_dev_elements_available_in_region(DEV_ELEMENT_ENUM element,
                                                  const std::vector<KTL::BBOX<2, int>>& boxes);
  // One row per region (in order), one column per element value 0 .. dsym_get_max_dev_element_enum()
  // - 1; only the given kinds are counted, each cell capped at the kind's element count.
  static KTL_2D_ARRAY<int> get_dev_elements_available_for_regions(
      const std::vector<REGION_UTILIZATION_ARGS>& regions,
      const std::unordered_set<DEV_ELEMENT_ENUM>& elements);

  // ---- location keys and names ----
  static uint64_t cut_create_key_int_from_location(const uint64_t& x, const int& y, const int& z);
  static void cut_create_key_string_from_location(const int& x, const int& y, const int& z, std::string& key);
  // Reads a text made by cut_create_key_string_from_location back; a text that is no decimal
  // number reads as 0 (x, y and z all 0).
  static void cut_get_location_from_key_string(const std::string& key, int& x, int& y, int& z);
  // The location text of the atom's placement (RDB_UNASSIGNED when it has none); pins give their
  // package pin name unless `location_for_pins`; with `ram_by_uid` a RAM placed by unique-ID
  // location gives the location of its RAM block.
  static std::string get_atom_location_name(const CDB_ATOM_NODE* atom, bool location_for_pins,
                                            bool ram_by_uid);
  // A pad's user pin name; any other atom the short path of its preferred output's instance name
  // (empty without one; an atom without an output, as a netlist file may hold, is reported and has
  // the empty name, and get_pin_iname answers null for it).
  static std::string get_atom_name(const CDB_ATOM_NODE* atom);
  static HDB_INSTANCE_NAME* get_pin_iname(const CDB_ATOM_NODE* atom);

  // True when the part of the current facade is of the PG4P device variant (name in any case).
  static bool is_pg4p_device();

  // The process's meet-timing-requirements text: RDB_NOT_APPLICABLE until set. The setter keeps a
  // copy of the text; the pointer returned stays valid until the next set. After setting null the
  // getter is an internal error ("cut_meet_timing_requirements != 0").
  static const char* get_meet_timing_requirements();
  static void set_meet_timing_requirements(const char* text);

  // ---- atom predicates ----
  static bool atom_is_a_wire_lut(const CDB_ATOM_NODE* atom, bool inverters_count);
  static bool atom_is_arithmetic(const CDB_ATOM_NODE* atom);
  static bool atom_is_iopll(const CDB_ATOM_NODE* atom);
  static bool atom_is_fabric_iopll(const CDB_ATOM_NODE* atom);
  static bool atom_is_io_bank_iopll(const CDB_ATOM_NODE* atom);
  static bool atom_is_lab_ff(const CDB_ATOM_NODE* atom);
  static bool atom_is_lut_ff(const CDB_ATOM_NODE* atom);
  static int count_num_data_inputs(const CDB_ATOM_NODE* atom);

  // ---- what a netlist uses ----
  // Memory bits of RAM atoms (port A outputs, else port B outputs); `key` becomes
  // RDB_TOTAL_MEMORY_BITS even for an empty list. Parallel, one atomic total.
  static int get_ram_bits_used(const std::vector<CDB_ATOM_NODE*>& atoms, std::string& key);
  static int get_ram_bits_used(const std::vector<const CDB_ATOM_NODE*>& atoms, std::string& key);
  static int get_ram_bits_used(const CDB_ATOM_NETLIST* netlist, std::string* key);
  // The addresses behind one data output of a RAM or LUTRAM atom.
  static int get_ram_bits_used_in_atom(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm);
  // Core registers (LAB, LUT and Zelo registers not bypassed) and pins' IO registers. Parallel.
  static int get_registers_used(const std::vector<CDB_ATOM_NODE*>& atoms);
  static int get_registers_used(const std::vector<const CDB_ATOM_NODE*>& atoms);
  static int get_registers_used(const CDB_ATOM_NETLIST* netlist);
  // LUTRAM bits; `key` (when not null) becomes RDB_TOTAL_LUTRAM_BITS. The device and the flag are
  // not read.
  static int get_lutram_bits_used(const CDB_ATOM_NETLIST* netlist, const DEV_DEVICE* device, bool unused,
                                  std::string* key);
  // RAM blocks by target block type (small, medium, large), each block once.
  static bool get_memory_block_counts(const CDB_ATOM_NETLIST* netlist, const DEV_DEVICE* device,
                                      int* small_blocks, int* medium_blocks, int* large_blocks);
  static int get_ddio_registers_used(const CDB_ATOM_NETLIST* netlist);
  static int get_zelo_registers_used(const CDB_ATOM_NETLIST* netlist);
  static int get_user_pins_used(const CDB_ATOM_NETLIST* netlist);
  static int get_user_pins_used_synth(const CDB_ATOM_NETLIST* netlist);
  static int get_dlls_used(const CDB_ATOM_NETLIST* netlist);
  static int get_ufm_blocks_used(const CDB_ATOM_NETLIST* netlist);
  // The SERDES FIFO counts are retired: no device has the FIFOs any more, so they answer 0.
  static int get_serdes_rx_fifos_used(const CDB_ATOM_NETLIST* netlist);
  static int get_serdes_tx_fifos_used(const CDB_ATOM_NETLIST* netlist);
  // Through an atom counter that has already counted, or through a new one over the netlist.
  static int get_vhr_rxs_used(const CUT_ATOM_COUNTER& counter);
  static int get_vhr_rxs_used(const CDB_ATOM_NETLIST* netlist);
  static int get_vhr_txs_used(const CUT_ATOM_COUNTER& counter);
  static int get_vhr_txs_used(const CDB_ATOM_NETLIST* netlist);
  static int get_vl_rx_pma_used(const CUT_ATOM_COUNTER& counter);
  static int get_vl_rx_pma_used(const CDB_ATOM_NETLIST* netlist);
  static int get_vl_tx_pma_used(const CUT_ATOM_COUNTER& counter);
  static int get_vl_tx_pma_used(const CDB_ATOM_NETLIST* netlist);
  static int get_logic_elements_used(const CUT_ATOM_COUNTER& counter);
  static int get_logic_elements_used(const CDB_ATOM_NETLIST* netlist);

  // The device, timing-model, power-model and device-status rows of a summary panel (only the
  // device row for the power-estimation-file, fast-forward and synthesis summaries).
  static void set_summary_panel_timing_power_device_status(RDB_SUMMARY_TABLE_OBJECT* summary, int part,
                                                           DEV_FAMILY_ENUM family,
                                                           CUT_SUMMARY_TYPE summary_type);

  // Shows and hides the columns of the utilization tables (cut_rpt_entity_utilization_collectors_sys.h).
  static void enable_entity_cells_for_family(DEV_FAMILY_ENUM family, bool placed, bool alm_columns,
                                             bool count_pins, bool allow_max_depth);

  // ---- summary panels (cut_rpt_summary_panel.cpp) ----
  // The stage's panel (in `stage_folder`), then the flow summary panel (in `flow_folder`), from this
  // utility's facade and netlist. With `count_ales` the ALEs are counted once from the stored
  // locations and both panels use those counts. The flow kind is an internal error
  // ("summary_type != CUT_SUMMARY_FLOW").
  void update_summaries(RDB_FOLDER_OBJECT& flow_folder, RDB_FOLDER_OBJECT& stage_folder, CUT_SUMMARY_TYPE type,
                        CUT_PROCESSING_STATUS status, CUT_RPT_REPORT_MODE mode, bool count_ales);
  // One panel of the kind in `folder`; the facade (not null) gives the design name space, the
  // revision, the part and the family; the netlist and the ALE counts may be null.
  static void update_summary(RDB_FOLDER_OBJECT& folder, CUT_SUMMARY_TYPE type, CMP_FACADE* facade,
                             CDB_ATOM_NETLIST* netlist, CUT_PROCESSING_STATUS status, CUT_RPT_REPORT_MODE mode,
                             CUT_RPT_ALE_COUNT* ale_counts);

 private:
  CMP_FACADE* m_facade = nullptr;
  HDB_NAMESPACE* m_cap = nullptr;
  CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
  DEV_FAMILY_ENUM m_family = DEV_FAMILY_INVALID;
};
