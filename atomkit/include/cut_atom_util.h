// CUT_ATOM_UTIL: static helpers over atom netlists: core/periphery classification and register
// marks, single-atom traversal (drivers, destinations, through wire LUTs, inverter LUTs and delay
// chains), atom collections, and port names, widths and control-signal usage.
#pragma once

// Overview
//   Every member is static; the class is never instantiated. Walks take a CDB_TRAVERSE mode and
//   pass it to the netlist's source, fan-out and connectivity queries. A filter is a plain function
//   pointer; a null filter accepts every atom. A port kind equal to dsym_get_max_enum<...>() (an
//   atom type or basic type equal to its run-time max) means "any".
//
//   CDB_ATOM_NODE* reg = CUT_ATOM_UTIL::get_atom_via_atom_iterm(lut, DB_DATA_A, 0, true, nullptr,
//                                                              CDB_TRAVERSE::FLATTEN);
//   std::vector<CDB_ATOM_NODE*> chain;
//   int seed_at = CUT_ATOM_UTIL::get_atoms_of_same_type_connected_in_series(
//       ff, DB_DATA_IN, DB_REG_OUT, &chain, 0, 0, nullptr, CDB_TRAVERSE::FLATTEN);
//
// Invariants
//   - read-only on the netlist; the only thing written is the caller's result vector;
//   - every walk ends, also on rings of delay chains, wire LUTs or series atoms: an atom met a
//     second time ends the walk (see each member);
//   - failed internal conditions report MSG_INTERNAL_ERROR (module "CUT", source "cut_atom_util").

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cdb_traverse.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/symbols/ksym.h"

class DEV_DIE_INFO;
class DEV_TRANSCEIVER_QUADS;
class HDB_INSTANCE_NAME;

// Accepts or rejects an atom; null accepts every atom.
using CUT_ATOM_FILTER = bool (*)(const CDB_ATOM_NODE*);

// The control-signal usage of an input term.
enum CUT_ATOM_CTRL_PORT_ENUM : int {
  CUT_ATOM_CTRL_PORT_CLK = 0,
  CUT_ATOM_CTRL_PORT_CE = 1,
  CUT_ATOM_CTRL_PORT_RE = 2,
  CUT_ATOM_CTRL_PORT_WE = 3,
  CUT_ATOM_CTRL_PORT_OE = 4,
  CUT_ATOM_CTRL_PORT_SCLEAR = 5,
  CUT_ATOM_CTRL_PORT_CLR = 6,
  CUT_ATOM_CTRL_PORT_ALOAD = 7,
  CUT_ATOM_CTRL_PORT_SLOAD = 8,
  CUT_ATOM_CTRL_PORT_INVERTA = 9,
  CUT_ATOM_CTRL_PORT_PRESET = 10,
  CUT_ATOM_CTRL_PORT_SPRESET = 11,
  CUT_ATOM_CTRL_PORT_ADDNSUB = 12,
  CUT_ATOM_CTRL_PORT_NONE = 13,
};

// A transceiver quad whose pads the design uses, and the BTI mitigation its pins ask for.
struct _QUAD_DOWN_BOND_INFO_ {
  std::string bank_name;
  unsigned quad_gid = 0;
  std::vector<std::string> bti_on_pads;
  std::vector<std::string> bti_off_pads;
  bool is_valid = false;
  bool is_on = false;
};

class CUT_ATOM_UTIL {
 public:
  // ---- classification by basic type ----
  static bool must_be_in_core(CDB_ATOM_BASIC_TYPE basic);
  static bool can_be_in_core(CDB_ATOM_BASIC_TYPE basic);
  static bool can_be_in_periphery(CDB_ATOM_BASIC_TYPE basic);
  static bool must_be_in_periphery(CDB_ATOM_BASIC_TYPE basic);
  static bool is_hierarchical(CDB_ATOM_BASIC_TYPE basic);
  // The same rules on the atom's basic type (the atom must not be null).
  static bool must_be_in_core(const CDB_ATOM_NODE* atom);
  static bool can_be_in_core(const CDB_ATOM_NODE* atom);
  static bool can_be_in_periphery(const CDB_ATOM_NODE* atom);
  static bool must_be_in_periphery(const CDB_ATOM_NODE* atom);
  // A boundary port or a blackbox; the basic type is not consulted.
  static bool is_hierarchical(const CDB_ATOM_NODE* atom);

  // ---- registers ----
  static bool is_periphery_input_ff(const CDB_ATOM_NODE* atom);
  static bool is_periphery_output_ff(const CDB_ATOM_NODE* atom);
  static bool is_periphery_ff(const CDB_ATOM_NODE* atom);
  // Basic-type symbol "FF" and the named mode symbol; false for null.
  static bool is_zelo_marked_reg(const CDB_ATOM_NODE* atom);
  static bool is_hle_marked_reg(const CDB_ATOM_NODE* atom);
  static bool is_lab_marked_reg(const CDB_ATOM_NODE* atom);
  static bool is_lut_marked_reg(const CDB_ATOM_NODE* atom);
  static bool is_mlab_marked_reg(const CDB_ATOM_NODE* atom);
  // Zelo-marked and placed (placed true) or unplaced (placed false).
  static bool is_zelo_marked_reg_with_place_check(const CDB_ATOM_NODE* atom, bool placed);
  static bool is_latch_marked_reg(const CDB_ATOM_NODE* atom);
  static bool is_latch_marked_reg_with_place_check(const CDB_ATOM_NODE* atom, bool placed);
  // Internal error "atom" for null.
  static bool is_a_latch(const CDB_ATOM_NODE* atom);
  // Internal error "ff" for null; sets *is_special (when given) to false and *data_port (when given)
  // to the symbol of DB_DATA_IN whatever the answer.
  static bool is_simple_register(const CDB_ATOM_NODE* atom, bool* is_special,
                                 KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE>* data_port);
  static bool is_coplaced_reg(const CDB_ATOM_NODE* atom);
  static bool is_placeable_by_fitter(const CDB_ATOM_NODE* atom);

  // ---- single atoms through terms ----
  static CDB_ATOM_NODE* get_atom_via_iterm(CDB_ATOM_ITERM* iterm, CDB_TRAVERSE mode);
  static CDB_ATOM_NODE* get_atom_via_iterm_oterm(CDB_ATOM_ITERM* iterm, DB_OUTPUT_PORT_TYPE src_port,
                                                 CDB_TRAVERSE mode);
  static CDB_ATOM_NODE* get_atom_via_atom_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                unsigned short index, bool skip_wire_luts,
                                                CUT_ATOM_FILTER filter, CDB_TRAVERSE mode);
  static CDB_ATOM_NODE* get_atom_via_atom_iterm_oterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                      DB_OUTPUT_PORT_TYPE src_port, unsigned short index,
                                                      bool skip_wire_luts, CUT_ATOM_FILTER filter,
                                                      CDB_TRAVERSE mode);
  // Looks back through delay chains; a ring of delay chains gives null.
  static CDB_ATOM_NODE* get_atom_via_atom_iterm_skip_delay_chains(CDB_ATOM_NODE* atom,
                                                                  DB_INPUT_PORT_TYPE port,
                                                                  unsigned short index, bool skip_wire_luts,
                                                                  CUT_ATOM_FILTER filter, CDB_TRAVERSE mode);
  // The first destination of the output, only if it is the first visited and qualifies.
  static CDB_ATOM_NODE* get_atom_via_atom_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                unsigned short index, CUT_ATOM_FILTER filter,
                                                CDB_TRAVERSE mode);
  // The one qualifying destination; a second one is the internal error "matched_atom == 0".
  static CDB_ATOM_NODE* get_atom_via_atom_oterm_iterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                      DB_INPUT_PORT_TYPE dst_port, CUT_ATOM_FILTER filter,
                                                      CDB_TRAVERSE mode);
  static CDB_ATOM_NODE* get_atom_via_atom_oterm_iterm_type(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                           DB_INPUT_PORT_TYPE dst_port,
                                                           CDB_ATOM_BASIC_TYPE basic, CDB_TRAVERSE mode);
  static CDB_ATOM_NODE* get_atom_via_oterm_iterm(CDB_ATOM_OTERM* oterm, DB_INPUT_PORT_TYPE dst_port,
                                                 CUT_ATOM_FILTER filter, CDB_TRAVERSE mode);
  static CDB_ATOM_NODE* get_atom_via_driver_atom_iterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                       DEV_ELEMENT_ENUM dst_element,
                                                       DB_INPUT_PORT_TYPE dst_port, CDB_TRAVERSE mode);
  static CDB_ATOM_NODE* get_atom_via_driver_atom_oterm(CDB_ATOM_NODE* atom, DEV_ELEMENT_ENUM src_element,
                                                       DB_OUTPUT_PORT_TYPE src_port, CDB_TRAVERSE mode);
  static CDB_ATOM_NODE* get_atom_driving_wirelut_or_inverter_lut(CDB_ATOM_NODE* atom, CDB_TRAVERSE mode);
  // False when two or more destinations used as dst_port pass the filter.
  static bool check_legal_oterm(CDB_ATOM_OTERM* oterm, DB_INPUT_PORT_TYPE dst_port, CUT_ATOM_FILTER filter,
                                CDB_TRAVERSE mode);
  static CDB_ATOM_ITERM* get_input_term_by_type(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static CDB_ATOM_OTERM* get_output_term_by_type(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);

  // ---- collections (appended to the caller's vector) ----
  // Internal errors "atom_netlist != NULL" and "atom_vec.empty()".
  static void get_atoms_by_type(std::vector<CDB_ATOM_NODE*>& atom_vec, CDB_ATOM_NETLIST* atom_netlist,
                                CDB_ATOM_TYPE type, CUT_ATOM_FILTER filter);
  static void get_atoms_via_atom_oterm(std::vector<CDB_ATOM_NODE*>& atom_vec, CDB_ATOM_NODE* atom,
                                       DB_OUTPUT_PORT_TYPE port, unsigned short index, CUT_ATOM_FILTER filter,
                                       CDB_TRAVERSE mode);
  // Delay chains are replaced by their destinations until none is left; each delay chain is looked
  // through once, so rings of delay chains end.
  static void get_atoms_via_atom_oterm_skip_delay_chains(std::vector<CDB_ATOM_NODE*>& atom_vec,
                                                         CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                         unsigned short index, CUT_ATOM_FILTER filter,
                                                         CDB_TRAVERSE mode);
  static void get_atoms_via_atom_oterm_iterm_type(CDB_ATOM_NODE* start_atom, DB_OUTPUT_PORT_TYPE port,
                                                  DB_INPUT_PORT_TYPE dst_port, CDB_ATOM_BASIC_TYPE basic,
                                                  std::vector<CDB_ATOM_NODE*>* atom_vec, unsigned short index,
                                                  bool skip_delay_chains, CDB_TRAVERSE mode);
  static void get_atoms_via_atom_oterm_iterm_type(CDB_ATOM_NODE* start_atom, DB_OUTPUT_PORT_TYPE port,
                                                  DB_INPUT_PORT_TYPE dst_port, CDB_ATOM_BASIC_TYPE basic,
                                                  std::vector<CDB_ATOM_NODE*>* atom_vec, CDB_TRAVERSE mode);
  static void get_atoms_via_atom_oterm_iterm_type_skip_delay_chains(CDB_ATOM_NODE* start_atom,
                                                                    DB_OUTPUT_PORT_TYPE port,
                                                                    DB_INPUT_PORT_TYPE dst_port,
                                                                    CDB_ATOM_BASIC_TYPE basic,
                                                                    std::vector<CDB_ATOM_NODE*>* atom_vec,
                                                                    unsigned short index, CDB_TRAVERSE mode);
  static void get_atoms_via_atom_oterm_iterm_type_skip_delay_chains(
      CDB_ATOM_NODE* start_atom, DB_OUTPUT_PORT_TYPE port, DB_INPUT_PORT_TYPE dst_port,
      CDB_ATOM_BASIC_TYPE basic, std::vector<CDB_ATOM_NODE*>* atom_vec, CDB_TRAVERSE mode);
  // Replaces *atom_vec with the series chain through the seed (farthest driver first) and returns
  // the seed's position. Each atom is collected once: a ring ends where it meets itself.
  static int get_atoms_of_same_type_connected_in_series(CDB_ATOM_NODE* seed_atom, DB_INPUT_PORT_TYPE in_port,
                                                        DB_OUTPUT_PORT_TYPE out_port,
                                                        std::vector<CDB_ATOM_NODE*>* atom_vec,
                                                        unsigned short in_index, unsigned short unused,
                                                        CUT_ATOM_FILTER filter, CDB_TRAVERSE mode);

  // ---- compiler-generated names (flag 0x4000 of an instance name) ----
  // Marks the atom's instance name and those of its output terms (the names of their paths). An
  // internal error for a null atom ("atom != nullptr"). A name that is not there carries no mark: an
  // atom without an instance name (a netlist file's text the name tree refused) is reported
  // (ECUT_UNNAMED_ATOM_CONTENT_NOT_SUPPORTED) and its terms are still marked; a term whose path
  // names nothing (its text is no name of the tree) is passed over.
  static void set_atom_with_cmp_generated_flag(CDB_ATOM_NODE* atom);
  // The atom's instance name or one of its output terms' carries the mark; a name that is not there
  // carries none (an atom without one is reported as above).
  static bool check_cmp_generated_flag(const CDB_ATOM_NODE* atom);
  // Prints how many of the netlist's (not bypassed) registers are preserved from the source, on the
  // "CUT" debug channel, when debug output was enabled at load and "cut_print_ff_preserve_debug" is
  // on. A netlist without registers has the ratio 0.00.
  static void check_preserved_ffs_from_rtl(const CDB_ATOM_NETLIST* atom_netlist, const std::string& label);

  // ---- transceiver quads and BTI mitigation ----
  // The placement hierarchy is the die's blocks (their parents) with the device data's quad level
  // and block instance names (DEV_TRANSCEIVER_QUADS). The quad containing the block: the first
  // block on the way up whose path of instance names holds "QUAD_LO_U0" or "QUAD_UP_U0", else the
  // block at quad level; 0xFFFFFFFF for none, for a broken hierarchy or without quad data.
  static unsigned get_quad_gid_from_subblock_gid(unsigned gid, const DEV_DIE_INFO* place_info,
                                                 const DEV_TRANSCEIVER_QUADS* hierarchy);
  // The quad names of transceiver pads bonded out to package pins. Always true.
  static bool rk_get_bonded_out_quads(std::set<std::string>& quads);
  // Per quad of transceiver pads: its gid and the pads whose design pin asks for BTI mitigation on
  // or off (variable TXRX_BTI_MITIGATION), and the setting in force. False when there is no current
  // name space.
  static bool rk_get_info_for_hssi_powered_down_quads(std::unordered_map<std::string, _QUAD_DOWN_BOND_INFO_>& quads);
  // The variable's value on the instance; false when it is not set or does not apply to the family
  // (acf_variable_includes_family).
  static bool get_acf_bool_option(HDB_INSTANCE_NAME* instance, ACF_VARIABLE_TYPE_ENUM variable, int family);
  // TXRX_BTI_MITIGATION set true on the design, or RX_BTI_MITIGATION set true when rx_counts.
  static bool is_bti_mitigation_enabled(bool rx_counts);
  // TXRX_BTI_MITIGATION on the design, true when it is not set or does not apply to the current
  // device's family.
  static bool is_hssi_global_bti_mitigation_enabled();
  // The CDR PLL atom's BTI-mode attribute (false when undefined); with `print` a debug line says
  // that no clock is generated for it.
  static bool is_cdr_pll_atom_in_BTI_mode(CDB_ATOM_NODE* atom, int print);
  // One of the current part's package-variant types is exactly "k4200r".
  static bool is_device_using_ostvar1();

  // ---- calibration and transceiver atoms ----
  // True when an external-memory IO atom needs calibration, or an atom sits on an element kind the
  // current device's transceiver layout data lists for calibration (FLATTEN walk). Without layout
  // data (no device, or a device without transceivers) false: nothing is calibrated.
  static bool design_has_hssi_or_IOs_that_require_calibration(CDB_ATOM_NETLIST* netlist);
  // Basic types 199, 201 and 259 (stored in *io_atom when given) always; 203 when its EMIF IO mode
  // attribute is 6 or 4 (nothing stored). Internal error "atom" for null.
  static bool is_calibration_required_for_emif_io_atom(CDB_ATOM_NODE* atom, CDB_ATOM_NODE** io_atom);
  // The first destination of atom type 358 of the multiplexer's output 16765, or null.
  static CDB_ATOM_NODE* get_cdrpll_atom_driven_by_refclk_mux(CDB_ATOM_NODE* mux);
  // Appends the first of the interface outputs (17038..17040, transmitter 17107..17109) that has
  // fan-out in FLATTEN mode, if any.
  static void get_rx_pld_pcs_if_atom_oterms_with_fanout(const CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_OTERM*>& terms);
  static void get_tx_pld_pcs_if_atom_oterms_with_fanout(const CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_OTERM*>& terms);
  static CDB_ATOM_NODE* get_clock_divider_from_cmu_pll(CDB_ATOM_NODE*) { return nullptr; }
  static CDB_ATOM_NODE* get_clock_divider_from_tx_pma(CDB_ATOM_NODE*) { return nullptr; }
  static CDB_ATOM_NODE* get_cmu_from_rx_pma(CDB_ATOM_NODE*) { return nullptr; }
  static CDB_ATOM_NODE* get_cmu_from_tx_pma(CDB_ATOM_NODE*) { return nullptr; }
  static CDB_ATOM_NODE* get_cmu_pll_from_tx_pma(CDB_ATOM_NODE*) { return nullptr; }
  static CDB_ATOM_NODE* get_hip_from_rx_pcs(CDB_ATOM_NODE*) { return nullptr; }
  static CDB_ATOM_NODE* get_hip_from_tx_pcs(CDB_ATOM_NODE*) { return nullptr; }
  static CDB_ATOM_NODE* get_rx_pcs_from_rx_pma(CDB_ATOM_NODE*) { return nullptr; }
  static CDB_ATOM_NODE* get_rx_pll_from_rx_pma(CDB_ATOM_NODE*) { return nullptr; }
  static CDB_ATOM_NODE* get_tx_pcs_from_tx_pma(CDB_ATOM_NODE*) { return nullptr; }
  static int get_hssi_atom_data_rate(CDB_ATOM_NODE*) { return 0; }

  // ---- port names, widths and signal usage ----
  static std::string get_port_name(CVE_DODIWYG_TYPE wys, const CVE_DODIWYG_PORT_MAP& entry,
                                   unsigned short index, bool base_only);
  static std::string get_port_name(CVE_DODIWYG_TYPE wys, DB_INPUT_PORT_TYPE port, unsigned short index);
  static std::string get_port_name(CVE_DODIWYG_TYPE wys, DB_OUTPUT_PORT_TYPE port, unsigned short index);
  static std::string get_base_port_name(CVE_DODIWYG_TYPE wys, DB_INPUT_PORT_TYPE port);
  static std::string get_base_port_name(CVE_DODIWYG_TYPE wys, DB_OUTPUT_PORT_TYPE port);
  static unsigned short get_port_size(CVE_DODIWYG_TYPE wys, DB_INPUT_PORT_TYPE port);
  static unsigned short get_port_size(CVE_DODIWYG_TYPE wys, DB_OUTPUT_PORT_TYPE port);
  static CUT_ATOM_CTRL_PORT_ENUM get_signal_usage_enum(const CDB_ATOM_ITERM* iterm);
  static std::string get_signal_usage(CUT_ATOM_CTRL_PORT_ENUM usage);
  static std::string get_signal_usage(const CDB_ATOM_ITERM* iterm);
  static bool is_iterm_clock(const CDB_ATOM_ITERM* iterm);
  static bool is_clear_iterm_sclear(const CDB_ATOM_ITERM* iterm);
  static bool is_clear_iterm_sclear_thread_safe(const CDB_ATOM_ITERM* iterm, bool use_mac_util);

 private:
  CUT_ATOM_UTIL() {}
};

namespace platform {

// The atom's mode symbol (physical implementation) and its value; null / the enum max when the
// atom is not modal.
KSYM cut_atom_mode_symbol(const CDB_ATOM_NODE* atom);
int cut_atom_mode_value(const CDB_ATOM_NODE* atom);
// The device element of the atom's type.
DEV_ELEMENT_ENUM cut_atom_dev_element(const CDB_ATOM_NODE* atom);
// The display text of a control-signal usage.
const char* cut_ctrl_port_text(CUT_ATOM_CTRL_PORT_ENUM usage);

}  // namespace platform
