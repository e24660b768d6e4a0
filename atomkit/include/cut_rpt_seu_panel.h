// Single-event-upset (SEU) FIT estimates of a compiled design: the constant tables (bits per block,
// routing bits and transistors per routing element, transistors per category, FIT rates per
// technology), the value record the counters fill, and the panel builder that counts a design and
// lays the FIT rates out as report tables.
#pragma once

// Overview
//   A compilation stage asks for the two tables and files them in its report folder:
//       RDB_OBJECT* fit = CUT_RPT_SEU_PANEL::create_panel(facade, true);          // null: no panel
//       RDB_OBJECT* params = CUT_RPT_SEU_PANEL::create_panel_seu_input(facade, true);
//   create_panel fills one CUT_SEU_VALUES record: the atom counters below add the bits the design
//   uses (utilization), the used bits that error correction leaves exposed (mitigation) and the
//   bits the device offers (raw), per bit type and report category; create_seu_table turns them
//   into FIT rates and rows.
//
//   The tables come from one source, cut_rpt_seu_tables.def (atomkit/report), expanded at compile
//   time into the exported arrays; lookups go through the static members of their classes:
//       int bits = CUT_BIT_VALUE_PER_BLOCK::get_bit_value(CUT_SEU_FAMILY_5, CUT_SEU_BLK_EMB,
//       CUT_SEU_BIT_ERAM);
//
//   FIT rate of a category c (for each of the three kinds of count):
//       sum over bit types b of  count[b][c] * s * (flux * neutron[tech][b] + alpha[tech][b])
//   with s = 2^-20 (2^-10 with the switch "cut_seu_use_larger_number"); each calculation adds to
//   what the record holds, so it runs once on a zero-filled record.
//
// Invariants
//   - bit counts and transistor counts are 64-bit, and so is every product of a count and a table
//     entry: a large device overflows 32 bits;
//   - every divisor taken from a table is checked first: a zero entry (the LUTRAM bits of one MLAB
//     in SEU families 6 and 7) gives no share rather than a division by zero;
//   - the per-design counters (LUT sizes, wire LUTs, DSP elements, small multipliers) start at zero
//     for every panel; the last panel's values stay readable through get_counters().
//
// Threads: the tables are constant and may be read from any thread. A panel is built on the
// caller's thread, one at a time per process (the per-design counters are process-wide).

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/catalog/dev_elements.h"
#include "platform/device/dev_enums.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;
class CDB_RE_NETLIST;
class CMP_FACADE;
class CUT_ATOM_COUNTER;
class CUT_RPT_ALE_COUNT;
class DEV_DEVICE;
class PVKN_ROUTE_INFO;
class RDB_OBJECT;
class RDB_TABLE_OBJECT;
namespace KGL {
template <typename NODE_VALUE, typename EDGE_DATA>
class FOREST;
}

// ---- enumerations ----

// Kinds of upset-sensitive bits: second index of the bit-value and FIT-rate tables.
enum CUT_SEU_BIT_TYPE : int {
  CUT_SEU_BIT_CRAM = 0,         // configuration RAM
  CUT_SEU_BIT_ERAM = 1,         // embedded RAM blocks
  CUT_SEU_BIT_LUTRAM = 2,       // memory bits of MLABs
  CUT_SEU_BIT_USER_FF = 3,      // design flip-flops
  CUT_SEU_BIT_STD_FF = 4,       // flip-flops inside hard blocks
  CUT_SEU_BIT_IOCSR = 5,        // IO configuration shift registers
  CUT_SEU_BIT_HARD_IP_RAM = 6,  // memory inside hard IP and the hard processor system
};
inline constexpr int CUT_SEU_NUM_BIT_TYPES = 7;

// The rows of the SEU table.
enum CUT_SEU_CATAGORIES : int {
  CUT_SEU_CAT_LOGIC = 0,
  CUT_SEU_CAT_ROUTING = 1,
  CUT_SEU_CAT_IO_CONFIG = 2,
  CUT_SEU_CAT_HARD_IP = 3,
  CUT_SEU_CAT_EMBEDDED_RAM = 4,
  CUT_SEU_CAT_MLAB = 5,
  CUT_SEU_CAT_HARD_IP_FF = 6,
  CUT_SEU_CAT_DSP_RAM_FF = 7,
  CUT_SEU_CAT_DESIGN_FF = 8,
  CUT_SEU_CAT_HPS_FF = 9,
  CUT_SEU_CAT_HPS_SRAM = 10,
};
inline constexpr int CUT_SEU_NUM_CATEGORIES = 11;

// Blocks whose bits the bit-value table gives: third index of that table.
enum CUT_SEU_BLOCK_TYPES : int {
  CUT_SEU_BLK_EMB = 0,          // medium embedded RAM block
  CUT_SEU_BLK_EMB_ROUTING = 1,  // routing configuration around it
  CUT_SEU_BLK_IO_AUX = 2,
  CUT_SEU_BLK_HSSI_AUX = 3,
  CUT_SEU_BLK_PCIE_HIP = 4,
  CUT_SEU_BLK_HPS = 5,
  CUT_SEU_BLK_DSP = 6,
  CUT_SEU_BLK_DSP_ROUTING = 7,
  CUT_SEU_BLK_LUT_MASKS = 8,  // the LUT masks of one LAB (memory bits in an MLAB)
  CUT_SEU_BLK_LAB = 9,        // the rest of a LAB's logic configuration
  CUT_SEU_BLK_LAB_ROUTING = 10,
  CUT_SEU_BLK_XCVR_CHANNEL = 11,
  CUT_SEU_BLK_GPIO_BANK = 12,
  CUT_SEU_BLK_MLAB = 13,  // the rest of an MLAB's logic configuration
  CUT_SEU_BLK_HMC = 14,
  CUT_SEU_BLK_MEGA_RAM = 15,  // large embedded RAM block
  CUT_SEU_BLK_MEGA_RAM_ROUTING = 16,
};
inline constexpr int CUT_SEU_NUM_BLOCK_TYPES = 17;

// Groups of device families that share bit values.
enum CUT_SEU_FAMILIES : int {
  CUT_SEU_FAMILY_0 = 0,
  CUT_SEU_FAMILY_1 = 1,
  CUT_SEU_FAMILY_2 = 2,
  CUT_SEU_FAMILY_3 = 3,
  CUT_SEU_FAMILY_4 = 4,
  CUT_SEU_FAMILY_5 = 5,
  CUT_SEU_FAMILY_6 = 6,
  CUT_SEU_FAMILY_7 = 7,
};
inline constexpr int CUT_SEU_NUM_FAMILIES = 8;

// Silicon technologies: first index of the FIT-rate tables.
enum CUT_SEU_TECH_OPTIONS : int {
  CUT_SEU_TECH_0 = 0,
  CUT_SEU_TECH_1 = 1,
  CUT_SEU_TECH_2 = 2,
  CUT_SEU_TECH_3 = 3,
  CUT_SEU_TECH_4 = 4,
  CUT_SEU_TECH_5 = 5,
};
inline constexpr int CUT_SEU_NUM_TECH_OPTIONS = 6;

enum CUT_TRANSISTOR_TYPE : int {
  CUT_TRANSISTOR_PMOS = 0,
  CUT_TRANSISTOR_NMOS = 1,
};

// First index of the routing table.
enum CUT_COUNT_TYPE : int {
  CUT_COUNT_BITS = 0,
  CUT_COUNT_PMOS = 1,
  CUT_COUNT_NMOS = 2,
};
inline constexpr int CUT_SEU_NUM_COUNT_TYPES = 3;

// One column of the routing table per kind of routing element; CUT_SEU_ROUTE_NONE for a device
// element without a column. Columns 2, 3 and 5 to 10 hold values that no device element reaches.
enum CUT_SEU_ROUTING_ELEMENTS : int {
  CUT_SEU_ROUTE_LAB_LINE = 0,
  CUT_SEU_ROUTE_LEIM = 1,
  CUT_SEU_ROUTE_2 = 2,
  CUT_SEU_ROUTE_3 = 3,
  CUT_SEU_ROUTE_LOCAL = 4,
  CUT_SEU_ROUTE_5 = 5,
  CUT_SEU_ROUTE_6 = 6,
  CUT_SEU_ROUTE_7 = 7,
  CUT_SEU_ROUTE_8 = 8,
  CUT_SEU_ROUTE_9 = 9,
  CUT_SEU_ROUTE_10 = 10,
  CUT_SEU_ROUTE_H2 = 11,
  CUT_SEU_ROUTE_H3 = 12,
  CUT_SEU_ROUTE_H4 = 13,
  CUT_SEU_ROUTE_H6 = 14,
  CUT_SEU_ROUTE_H10 = 15,
  CUT_SEU_ROUTE_H14 = 16,
  CUT_SEU_ROUTE_H20 = 17,
  CUT_SEU_ROUTE_H24 = 18,
  CUT_SEU_ROUTE_H32 = 19,
  CUT_SEU_ROUTE_V2 = 20,
  CUT_SEU_ROUTE_V3 = 21,
  CUT_SEU_ROUTE_V4 = 22,
  CUT_SEU_ROUTE_V12 = 23,
  CUT_SEU_ROUTE_V14 = 24,
  CUT_SEU_ROUTE_V16 = 25,
  CUT_SEU_ROUTE_V27 = 26,
  CUT_SEU_ROUTE_NONE = 27,
};
inline constexpr int CUT_SEU_NUM_ROUTING_ELEMENTS = 27;

// Transistor categories: index of the transistor table and of the four transistor arrays. 1, 3, 6
// and 8 are the local interconnect of LABs, MLABs, embedded RAM and DSP blocks (raw counts only);
// 19 to 29 are per-component constants that the counters add into 0, 5, 10 and 11.
enum CUT_TRANSISTOR_CATEGORIES : int {
  CUT_TC_LAB = 0,
  CUT_TC_LAB_LOCAL = 1,
  CUT_TC_MLAB = 2,
  CUT_TC_MLAB_LOCAL = 3,
  CUT_TC_M20K_ERAM = 4,
  CUT_TC_M20K_LOGIC = 5,
  CUT_TC_EMB_LOCAL = 6,
  CUT_TC_DSP = 7,
  CUT_TC_DSP_LOCAL = 8,
  CUT_TC_ROUTING_TOTAL = 9,
  CUT_TC_LIM = 10,
  CUT_TC_LEIM = 11,
  CUT_TC_DIM = 12,
  CUT_TC_13 = 13,
  CUT_TC_GPIO = 14,
  CUT_TC_15 = 15,
  CUT_TC_16 = 16,
  CUT_TC_17 = 17,
  CUT_TC_TOTAL = 18,
  CUT_TC_LUT_MASK_PER_64 = 19,
  CUT_TC_ARITHMETIC = 20,
  CUT_TC_FF = 21,
  CUT_TC_22 = 22,
  CUT_TC_ECC_LOGIC = 23,
  CUT_TC_LAB_LIM = 24,
  CUT_TC_LAB_LEIM = 25,
  CUT_TC_EMB_LIM = 26,
  CUT_TC_EMB_LEIM = 27,
  CUT_TC_DSP_LIM = 28,
  CUT_TC_DSP_LEIM = 29,
  CUT_TC_NONE = 30,
};
inline constexpr int CUT_NUM_TRANSISTOR_CATEGORIES = 30;

// ---- constant tables ----

class CUT_BIT_VALUE_PER_BLOCK {
 public:
  // [SEU family][bit type][block type]: bits of a bit type in one block.
  static const std::array<std::array<std::array<int32_t, CUT_SEU_NUM_BLOCK_TYPES>, CUT_SEU_NUM_BIT_TYPES>,
                          CUT_SEU_NUM_FAMILIES>
      table_bit_values;
  // [count type][SEU family][routing element]: configuration bits, PMOS and NMOS of one element.
  static const std::array<std::array<std::array<int32_t, CUT_SEU_NUM_ROUTING_ELEMENTS>, CUT_SEU_NUM_FAMILIES>,
                          CUT_SEU_NUM_COUNT_TYPES>
      routing_table_bits;
  // [transistor type][transistor category].
  static const std::array<std::array<int32_t, CUT_NUM_TRANSISTOR_CATEGORIES>, 2> transistor_counts;

  // table_bit_values[family][bit][block] (note the argument order).
  static int get_bit_value(CUT_SEU_FAMILIES family, CUT_SEU_BLOCK_TYPES block, CUT_SEU_BIT_TYPE bit);
  // 0 for an element without a routing column.
  static int get_routing_bits(CUT_COUNT_TYPE count_type, CUT_SEU_FAMILIES family, DEV_ELEMENT_ENUM element);
  static int get_transistor_value(CUT_TRANSISTOR_TYPE type, CUT_TRANSISTOR_CATEGORIES category);
  static CUT_SEU_ROUTING_ELEMENTS convert_dev_to_routing(DEV_ELEMENT_ENUM element);
  static CUT_TRANSISTOR_CATEGORIES convert_dev_to_transistor_category(DEV_ELEMENT_ENUM element);
};

class CUT_FIT_RATE_TABLE {
 public:
  // [technology][bit type]: FIT per 2^20 bits at the reference sea-level neutron flux, and for
  // alpha particles.
  static const std::array<std::array<int32_t, CUT_SEU_NUM_BIT_TYPES>, CUT_SEU_NUM_TECH_OPTIONS>
      fit_rate_neutron_table;
  static const std::array<std::array<int32_t, CUT_SEU_NUM_BIT_TYPES>, CUT_SEU_NUM_TECH_OPTIONS>
      fit_rate_alpha_table;

  static int get_fit_rate_neutron(CUT_SEU_TECH_OPTIONS tech, CUT_SEU_BIT_TYPE bit);
  static int get_fit_rate_alpha(CUT_SEU_TECH_OPTIONS tech, CUT_SEU_BIT_TYPE bit);
};

class CUT_FAMILY_TO_TECHNOLOGY {
 public:
  // [SEU family]: its technology.
  static const std::array<int32_t, CUT_SEU_NUM_FAMILIES> table_of_technology_table;

  static CUT_SEU_TECH_OPTIONS get_technology(CUT_SEU_FAMILIES family);
};

// ---- the value record ----

// The counts of one panel and the FIT rates made from them. A plain record: value-initialise it
// (CUT_SEU_VALUES v{}) to start from zero.
class CUT_SEU_VALUES {
 public:
  // The SEU family of the device family, and its technology.
  void set_tech_type(DEV_FAMILY_ENUM family);
  void set_neutron_flux(double flux) { neutron_flux = flux; }
  double get_neutron_flux() const { return neutron_flux; }
  CUT_SEU_FAMILIES get_family() const { return family; }
  CUT_SEU_TECH_OPTIONS get_tech_type() const { return tech_type; }

  int64_t get_bit_count_raw(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat) const {
    return bit_count_raw[bit][cat];
  }
  int64_t get_bit_count_utilization(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat) const {
    return bit_count_utilization[bit][cat];
  }
  int64_t get_bit_count_mitigation(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat) const {
    return bit_count_mitigation[bit][cat];
  }
  double get_fit_rate_raw(CUT_SEU_CATAGORIES cat) const { return fit_rate_raw[cat]; }
  double get_fit_rate_utilization(CUT_SEU_CATAGORIES cat) const { return fit_rate_utilization[cat]; }
  double get_fit_rate_mitigation(CUT_SEU_CATAGORIES cat) const { return fit_rate_mitigation[cat]; }
  int64_t get_pmos_raw(CUT_TRANSISTOR_CATEGORIES c) const { return pmos_raw[c]; }
  int64_t get_nmos_raw(CUT_TRANSISTOR_CATEGORIES c) const { return nmos_raw[c]; }
  int64_t get_pmos_util(CUT_TRANSISTOR_CATEGORIES c) const { return pmos_util[c]; }
  int64_t get_nmos_util(CUT_TRANSISTOR_CATEGORIES c) const { return nmos_util[c]; }

  // Add n; the overloads with a block type add n times the block's bits of that type.
  void increment_bit_count_raw(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat, int64_t n);
  void increment_bit_count_raw(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat, int64_t n,
                               CUT_SEU_BLOCK_TYPES block);
  void increment_bit_count_utilization(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat, int64_t n);
  void increment_bit_count_utilization(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat, int64_t n,
                                       CUT_SEU_BLOCK_TYPES block);
  void increment_bit_count_mitigation(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat, int64_t n);
  void increment_bit_count_mitigation(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat, int64_t n,
                                      CUT_SEU_BLOCK_TYPES block);
  // n routing elements into [CRAM][ROUTING]: the raw form takes the entry of `count_type`, the
  // other two the configuration bits (the mitigation form ignores its count type).
  void increment_bit_count_routing_raw(CUT_COUNT_TYPE count_type, DEV_ELEMENT_ENUM element, int64_t n);
  void increment_bit_count_routing_utilization(DEV_ELEMENT_ENUM element, int64_t n);
  void increment_bit_count_routing_mitigation(CUT_COUNT_TYPE count_type, DEV_ELEMENT_ENUM element, int64_t n);
  // from_table 0: add n; otherwise add n times the table's transistors of the category. A type
  // other than PMOS or NMOS changes nothing.
  void increment_transistor_count_raw(CUT_TRANSISTOR_TYPE type, CUT_TRANSISTOR_CATEGORIES category, int64_t n,
                                      int from_table);
  void increment_transistor_count_utilization(CUT_TRANSISTOR_TYPE type, CUT_TRANSISTOR_CATEGORIES category,
                                              int64_t n, int from_table);
  // raw[CRAM][ROUTING] scaled by the factor, truncated toward zero.
  void HACK_scale_bit_count_routing_raw(double factor);
  void initialize_transistor_values();

  void calculate_fit_rates_raw();
  void calculate_fit_rates_utilization();
  void calculate_fit_rates_mitigation();
  // Raw local interconnect into ROUTING TOTAL, utilized LIM, LEIM and DIM into it, and everything
  // but the local interconnect into TOTAL (categories 0 to 17).
  void calculate_transistor_totals();
  // One "RELSTATS" debug line for the category.
  void print_transistor_stats(CUT_TRANSISTOR_CATEGORIES category, const char* label) const;

  int64_t bit_count_utilization[CUT_SEU_NUM_BIT_TYPES][CUT_SEU_NUM_CATEGORIES];
  int64_t bit_count_mitigation[CUT_SEU_NUM_BIT_TYPES][CUT_SEU_NUM_CATEGORIES];
  int64_t bit_count_raw[CUT_SEU_NUM_BIT_TYPES][CUT_SEU_NUM_CATEGORIES];
  int64_t pmos_raw[CUT_NUM_TRANSISTOR_CATEGORIES];
  int64_t nmos_raw[CUT_NUM_TRANSISTOR_CATEGORIES];
  int64_t pmos_util[CUT_NUM_TRANSISTOR_CATEGORIES];
  int64_t nmos_util[CUT_NUM_TRANSISTOR_CATEGORIES];
  double fit_rate_raw[CUT_SEU_NUM_CATEGORIES];
  double fit_rate_utilization[CUT_SEU_NUM_CATEGORIES];
  double fit_rate_mitigation[CUT_SEU_NUM_CATEGORIES];
  CUT_SEU_TECH_OPTIONS tech_type;
  CUT_SEU_FAMILIES family;
  double neutron_flux;
};

// The per-design counters of one panel (the last panel's, after it).
struct CUT_SEU_DESIGN_COUNTERS {
  int64_t luts_by_inputs[8] = {};  // LUTs by number of inputs, 0 to 7
  int64_t wire_luts = 0;
  int64_t user_wire_luts = 0;  // wire LUTs that are user or user-inserted cells
  int64_t dsp_count = 0;       // DSP blocks, or MAC elements outside the block-counting families
  int64_t small_multipliers = 0;
};

// ---- the panels and their counters ----

class CUT_RPT_SEU_PANEL {
 public:
  // The SEU table of the current compile, or null: disabled by argument or project setting, no
  // chip entry or no current device, or a family the report does not cover. The caller owns it.
  static RDB_OBJECT* create_panel(CMP_FACADE* facade, bool enabled);
  // The parameters table, or null in the same cases.
  static RDB_OBJECT* create_panel_seu_input(CMP_FACADE* facade, bool enabled);
  // The SEU table of a filled record (computes its FIT rates first). The caller owns it.
  static RDB_TABLE_OBJECT* create_seu_table(CUT_SEU_VALUES* values);

  static bool is_tested_family(DEV_FAMILY_ENUM family);

  // ---- counters of the design's atoms ----
  static void alms_lab_count(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family, CMP_FACADE* facade,
                             CUT_SEU_VALUES* values);
  static void ff_count(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family, CMP_FACADE* facade,
                       CUT_SEU_VALUES* values);
  // Per atom: false when the atom is not of the counter's kind. The ALM map keys ALEs to the
  // inputs of the first LUT counted there. A memory without the address or data width its bits
  // follow from (a loaded netlist may hold one) is reported (ECUT_ATOM_CONTENT_NOT_SUPPORTED, naming
  // the attribute) and counted as no memory: false.
  static bool lut_count(CDB_ATOM_NODE* atom, CUT_SEU_VALUES* values, std::map<int64_t, int>* alm_map);
  static bool dsp_count(CDB_ATOM_NODE* atom, CUT_SEU_VALUES* values, DEV_FAMILY_ENUM device_family);
  static bool lutram_count(CDB_ATOM_NODE* atom, CUT_SEU_VALUES* values, DEV_DEVICE* device);
  static bool emb_count(CDB_ATOM_NODE* atom, CUT_SEU_VALUES* values,
                        std::vector<unsigned>* counted_locations);
  // General-purpose IO banks, used (pins of the pad map) and available.
  static void gpio_count(DEV_DEVICE* device, CUT_SEU_VALUES* values,
                         std::map<unsigned, CDB_ATOM_NODE*>* pad_map, DEV_FAMILY_ENUM family);
  static void hps_count(CDB_ATOM_NETLIST* netlist, CUT_SEU_VALUES* values);
  // The used hard blocks the counter found: transceiver channels (the larger of the transmit and the
  // receive side), HSSI auxiliary blocks, PCI Express hard IP and hard memory controllers. A compile
  // family that shares IO bits gets a sixth of the channel entries per channel. Their RAM counts as
  // used, never as exposed.
  static void hard_block_count(const CUT_ATOM_COUNTER& counter, CUT_SEU_VALUES* values,
                               DEV_FAMILY_ENUM compile_family);

  // ---- routing and raw device counts ----
  // Used routing of the chip entry's three routing-element networks (BLC, CRF, FCD, in that order).
  static void routing_mux_count(DEV_DEVICE* device, CDB_CHIP_DB_ENTRY* chip_entry, CUT_SEU_VALUES* values);
  // Used routing of one network: every live node in storage order.
  static void routing_network_traversal(const KGL::FOREST<int, int>* network,
                                        const PVKN_ROUTE_INFO* route_info, CUT_SEU_VALUES* values);
  // Used routing of a routed netlist.
  static void routing_netlist_traversal(const CDB_RE_NETLIST* netlist, const PVKN_ROUTE_INFO* route_info,
                                        CUT_SEU_VALUES* values);
  // Everything the device offers.
  static void get_raw_count(DEV_DEVICE* device, CUT_SEU_VALUES* values, CDB_ATOM_NETLIST* netlist,
                            DEV_FAMILY_ENUM family, CMP_FACADE* facade);

  // The counters of the last panel (zero before the first).
  static const CUT_SEU_DESIGN_COUNTERS& get_counters();
  // Zeroes them (create_panel does this first).
  static void reset_counters();
};

// The families whose DSP atoms count one block each (others count MAC elements), and those whose
// transceiver and GPIO bits are shared out over 6 channels and 48 pins.
bool cut_seu_counts_dsp_blocks(DEV_FAMILY_ENUM family);
bool cut_seu_shares_io_bits(DEV_FAMILY_ENUM family);

// The ALE counts of the netlist's placement, as the SEU counters read them; left as they are for a
// family whose logic is not counted in ALEs.
void cut_seu_count_ales_of_placement(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family, CMP_FACADE* facade,
                                     CUT_RPT_ALE_COUNT* counts);

// The text of a FIT value in the SEU table: the value rounded half away from zero, or "<1" for a
// value strictly between 0 and 1 unless the switch "cut_seu_use_real_numbers" is on.
std::string cut_seu_format_fit_value(double value);
