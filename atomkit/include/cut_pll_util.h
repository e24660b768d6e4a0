// CUT_PLL_UTIL: static operations over the PLL atoms of an atom netlist: typed attribute access,
// the per-atom parameter records, counters and cascades, ports and output clocks, PLL modes and
// feature queries (accessors), clock paths, cascading and forced counters (paths), and periods,
// frequencies and phases (formulas).
#pragma once

// Overview
//   Every operation is static; a null atom (or a wrong kind of atom) is an internal error unless a
//   comment says otherwise. What a netlist file can hold is answered: an attribute the PLL does
//   not hold (a vector element past its end too) reads as never set (false, 0, empty), a port count
//   outside 0 .. 65536 as the primitive's width, each reported (ECUT_ATOM_CONTENT_NOT_SUPPORTED,
//   naming the atom and the attribute).
//       const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = CUT_PLL_UTIL::get_real_internal_parameters(pll);
//       int period = CUT_PLL_UTIL::get_real_output_clock_period(pll, DB_CLOCK_OUT, 0, CDB_ILLEGAL_TSM_DELAY);
//   Parameter records, the PLL type and the compensated clock are kept per atom in its netlist
//   (cdb_pll_parameters.h): a setter stores them for that atom only, and an atom never set reads
//   the defaults. The references the getters return stay valid until the atom's records are set
//   again or the atom goes.
//
//   Formulas are exact (64-bit integers, BIG_TIME and BIG_FRACTION). Where a setting makes a
//   quantity meaningless (a zero M, N or division, or a result beyond 32 bits) the integer forms
//   answer CDB_ILLEGAL_TSM_DELAY, the exact forms an invalid value and the fraction form false.

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "platform/base/big_time.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_data_ids.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_pll_parameters.h"

class CUT_MSGR;

// A time or delay that is not given; as an input period: the PLL's primary input clock's period.
inline constexpr int CDB_ILLEGAL_TSM_DELAY = static_cast<int>(0x80000001);

// The PLL modes kept as atom bits (mode 0: none of them).
enum CUT_PLL_MODE_ENUM : int {
  CUT_PLL_MODE_NONE = 0,
  CUT_PLL_MODE_1 = 1,  // bit 21
  CUT_PLL_MODE_2 = 2,  // bit 18
  CUT_PLL_MODE_3 = 3,  // bit 45
  CUT_PLL_MODE_4 = 4,  // bit 20: external feedback (the phase formulas leave out the M counter)
};

// One PLL output clock.
struct CUT_PLL_OUTPUT_CLOCK {
  DB_OUTPUT_PORT_TYPE m_port_type = DB_CLOCK_OUT;
  unsigned short m_index = 0;
  CDB_ATOM_NODE* m_other_atom = nullptr;  // an atom standing for the output; null for the PLL's own
  bool operator==(const CUT_PLL_OUTPUT_CLOCK&) const = default;
};

class CUT_PLL_UTIL {
 public:
  CUT_PLL_UTIL& operator=(const CUT_PLL_UTIL&) { return *this; }

  // ---- typed access -----------------------------------------------------------------------------
  static bool get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id);
  static void set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool value);
  static int get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id);
  static int get_delay_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id) { return get_int_data(atom, id); }
  static void set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int value);
  static void set_delay_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int value) { set_int_data(atom, id, value); }
  static bool set_delay_data_if_cga_variable_exists(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int value);
  static unsigned get_uint_data(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id);
  static int get_int_vec_data(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, int index);
  static int get_int_vec_size(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id);
  static void set_int_vec_data(CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, int index, int value);
  static void get_string_data(const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id, std::string* value);
  static void set_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id, const std::string& value);
  // Items of the records by number: scalars by their row in cdb_pll_parameters.def, vectors as the
  // records' get_int_vec_data number them; an unknown number or an index outside its vector is an
  // internal error.
  static int get_pll_external_parameters_int_data(const CDB_ATOM_PLL_EXTERNAL_PARAMETERS* ep, int id);
  static int get_pll_external_parameters_int_vec_data(const CDB_ATOM_PLL_EXTERNAL_PARAMETERS* ep, int id, int index);
  static int get_pll_internal_parameters_int_data(const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip, int id);
  static int get_pll_internal_parameters_int_vec_data(const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip, int id, int index);

  // ---- named items ------------------------------------------------------------------------------
  static bool use_vco_bypass(const CDB_ATOM_NODE* pll);
  static void set_use_vco_bypass(CDB_ATOM_NODE* pll, bool value);
  static bool is_user_specified_as_advanced(const CDB_ATOM_NODE* pll);
  static void set_user_specified_as_advanced(CDB_ATOM_NODE* pll, bool value);
  static bool get_qualify_conf_done(const CDB_ATOM_NODE* pll);
  static bool enable_switch_over_counter(const CDB_ATOM_NODE* pll);
  static bool get_gate_lock_signal(const CDB_ATOM_NODE* pll);
  static bool get_switch_over_on_lossclk(const CDB_ATOM_NODE* pll);
  static bool get_switch_over_on_gated_lock(const CDB_ATOM_NODE* pll);
  static bool is_configuration_final(const CDB_ATOM_NODE* pll);
  static void set_configuration_final(CDB_ATOM_NODE* pll, bool value);
  static bool allow_common_rx_tx(const CDB_ATOM_NODE* pll);
  static bool allow_skip_vco(const CDB_ATOM_NODE* pll);
  static bool use_dc_coupling(const CDB_ATOM_NODE* pll);
  static void set_use_dc_coupling(CDB_ATOM_NODE* pll, bool value);
  static bool boost_bandwidth_setting(const CDB_ATOM_NODE* pll);
  static void set_boost_bandwidth_setting(CDB_ATOM_NODE* pll, bool value);
  static int get_primary_clock(const CDB_ATOM_NODE* pll);
  static void set_primary_clock(CDB_ATOM_NODE* pll, int value);
  static int get_glocked_counter(const CDB_ATOM_NODE* pll);
  static int get_lock_high(const CDB_ATOM_NODE* pll);
  static int get_lock_low(const CDB_ATOM_NODE* pll);
  static int get_valid_lock_multiplier(const CDB_ATOM_NODE* pll);
  static void set_valid_lock_multiplier(CDB_ATOM_NODE* pll, int value);
  static int get_invalid_lock_multiplier(const CDB_ATOM_NODE* pll);
  static void set_invalid_lock_multiplier(CDB_ATOM_NODE* pll, int value);
  static int get_switch_over_counter(const CDB_ATOM_NODE* pll);
  static int get_feedback_source(const CDB_ATOM_NODE* pll);
  static int get_min_pfd_period(const CDB_ATOM_NODE* pll);
  static void set_min_pfd_period(CDB_ATOM_NODE* pll, int value);
  static int get_max_pfd_period(const CDB_ATOM_NODE* pll);
  static void set_max_pfd_period(CDB_ATOM_NODE* pll, int value);
  static int get_min_vco_period(const CDB_ATOM_NODE* pll);
  static void set_min_vco_period(CDB_ATOM_NODE* pll, int value);
  static int get_max_vco_period(const CDB_ATOM_NODE* pll);
  static void set_max_vco_period(CDB_ATOM_NODE* pll, int value);
  static int get_center_vco_period(const CDB_ATOM_NODE* pll);
  static void set_center_vco_period(CDB_ATOM_NODE* pll, int value);
  static int get_min_lock_period(const CDB_ATOM_NODE* pll);
  static void set_min_lock_period(CDB_ATOM_NODE* pll, int value);
  static int get_max_lock_period(const CDB_ATOM_NODE* pll);
  static void set_max_lock_period(CDB_ATOM_NODE* pll, int value);
  static int get_compensation_delay_chain(const CDB_ATOM_NODE* pll);
  static void set_compensation_delay_chain(CDB_ATOM_NODE* pll, int value);
  static int get_pll_clock_offset(const CDB_ATOM_NODE* pll);
  static void set_pll_clock_offset(CDB_ATOM_NODE* pll, int value);
  static int get_test_input_comp_delay(const CDB_ATOM_NODE* pll);
  static void set_test_input_comp_delay(CDB_ATOM_NODE* pll, int value);
  static int get_test_feedback_comp_delay(const CDB_ATOM_NODE* pll);
  static void set_test_feedback_comp_delay(CDB_ATOM_NODE* pll, int value);
  static int get_inclk_input_period(const CDB_ATOM_NODE* pll, int index);
  static void set_inclk_input_period(CDB_ATOM_NODE* pll, int index, int period);
  static void get_scan_chain_mif_file(const CDB_ATOM_NODE* pll, std::string* file);
  static void set_scan_chain_mif_file(CDB_ATOM_NODE* pll, const std::string* file);

  // ---- parameter records, type and compensated clock (kept per atom) ----------------------------
  static const CDB_ATOM_PLL_INTERNAL_PARAMETERS& get_real_internal_parameters(const CDB_ATOM_NODE* pll);
  static const CDB_ATOM_PLL_INTERNAL_PARAMETERS& get_user_internal_parameters(const CDB_ATOM_NODE* pll);
  static const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& get_real_external_parameters(const CDB_ATOM_NODE* pll);
  static const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& get_user_external_parameters(const CDB_ATOM_NODE* pll);
  static void set_real_internal_parameters(CDB_ATOM_NODE* pll, const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip);
  static void set_user_internal_parameters(CDB_ATOM_NODE* pll, const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip);
  static void set_real_external_parameters(CDB_ATOM_NODE* pll, const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep);
  static void set_user_external_parameters(CDB_ATOM_NODE* pll, const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep);
  // CDB_PLL_TYPE_INVALID for an atom never given a type, also for a null atom.
  static CDB_PLL_TYPE_ENUM get_pll_type(const CDB_ATOM_NODE* pll);
  // Stores the type (CDB_PLL_TYPE_INVALID to CDB_PLL_TYPE_MAX - 1; others are an internal error).
  static void set_pll_type(CDB_ATOM_NODE* pll, CDB_PLL_TYPE_ENUM type);
  static CDB_PLL_TYPE_ENUM get_pll_type_data(const CDB_ATOM_NODE* pll, int id);
  static CDB_PLL_TYPE_ENUM get_reconfig_type(const CDB_ATOM_NODE* pll);
  static void set_pll_type_data(CDB_ATOM_NODE* pll, int id, CDB_PLL_TYPE_ENUM type);
  // -1 (no clock) for an atom never given one.
  static int get_compensate_clock(const CDB_ATOM_NODE* pll);
  // A CDB_PLL_CLOCK_TYPE_ENUM value or -1; others are an internal error.
  static void set_compensate_clock(CDB_ATOM_NODE* pll, int clock_type);
  static int get_pll_clock_type_data(const CDB_ATOM_NODE* pll, int id);
  static void set_pll_clock_type_data(CDB_ATOM_NODE* pll, int id, int clock_type);
  static int get_rx_outclock_resource(const CDB_ATOM_NODE* pll);
  static void set_rx_outclock_resource(CDB_ATOM_NODE* pll, int clock_type);
  static int get_pll_switch_over_type_data(const CDB_ATOM_NODE* pll, int id);
  static void set_pll_switch_over_type_data(CDB_ATOM_NODE* pll, int id, int value);
  static std::string get_pll_type_user_name(const CDB_ATOM_NODE* pll, CDB_PLL_TYPE_ENUM type);

  // ---- counters ---------------------------------------------------------------------------------
  // M, N, or high + low: a sum of two 32-bit items, in 64 bits.
  static std::int64_t get_counter_total_count(const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip, int counter);
  static int get_counter_high(const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip, int counter);
  static int get_counter_low(const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip, int counter);
  static int get_counter_mode(const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip, int counter);
  static int get_counter_spread_count(const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip, int counter);
  static int get_loop_divider(const CDB_ATOM_NODE* pll, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip);
  // C0, and C0 + the number of clk ports - 1: the output counters of the PLL (a primitive without
  // clk ports: CDB_PLL_COUNTER_TYPE_INVALID, one with more than ten: C9, both reported).
  static CDB_PLL_COUNTER_TYPE_ENUM get_first_output_counter(const CDB_ATOM_NODE* pll);
  static CDB_PLL_COUNTER_TYPE_ENUM get_last_output_counter(const CDB_ATOM_NODE* pll);
  static CDB_PLL_COUNTER_TYPE_ENUM get_next_casc_counter(int counter);
  static CDB_PLL_COUNTER_TYPE_ENUM get_previous_casc_counter(int counter);

  // ---- six-entry tables (index 0 .. 5; another index is an internal error) ----------------------
  static int get_pll_clock_type_enum(int index);
  static int get_pll_counter_type_enum(int index);
  static int get_pll_wys_param_counter_high_enum(int index);
  static int get_pll_wys_param_counter_low_enum(int index);
  static int get_pll_wys_param_counter_use_casc_in_enum(int index);
  static int get_pll_wys_param_clk_counter_enum(int index);
  static int get_pll_wys_param_clk_divide_by_enum(int index);
  static int get_pll_wys_param_clk_duty_cycle_enum(int index);
  static int get_pll_wys_param_clk_multiply_by_enum(int index);
  static int get_pll_wys_param_clk_phase_shift_enum(int index);
  static int get_pll_wys_param_clk_use_even_counter_mode_enum(int index);
  static int get_pll_wys_param_clk_use_even_counter_value_enum(int index);
  static int get_pll_wys_param_counter_initial_enum(int index);
  static int get_pll_wys_param_counter_mode_enum(int index);
  static int get_pll_wys_param_counter_ph_enum(int index);
  static int get_pll_wys_param_counter_test_source_enum(int index);

  // ---- ports, clocks and names ------------------------------------------------------------------
  static int get_input_port_size(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static int get_output_port_size(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  static int get_num_of_inclk(const CDB_ATOM_NODE* pll);
  static int get_num_of_clk(const CDB_ATOM_NODE* pll);
  static int get_num_of_extclk(const CDB_ATOM_NODE* pll);
  static int get_num_of_clkbad(const CDB_ATOM_NODE* pll);
  static int get_num_of_clks_supported(const CDB_ATOM_NODE* pll);
  static std::string get_input_port_wysiwyg_name(const CDB_ATOM_NODE* pll, DB_INPUT_PORT_TYPE port, int index);
  static std::string get_output_port_wysiwyg_name(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, int index);
  static DB_OUTPUT_PORT_TYPE get_extclk_port_type(const CDB_ATOM_NODE* pll);
  static int get_output_clock_type(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, int index);
  static const char* get_clock_port_name(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, int index);
  static bool is_separate_enableout_supported(const CDB_ATOM_NODE* pll);
  static bool is_separate_sclkout_supported(const CDB_ATOM_NODE* pll);
  static bool is_output_clock_used(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, int index);
  // The used clk outputs, by index: of clk[0 .. 9] at most (a larger count is reported).
  static void get_used_output_clocks_list(const CDB_ATOM_NODE* pll, std::list<CUT_PLL_OUTPUT_CLOCK>* clocks);
  static bool is_input_clock_used(const CDB_ATOM_NODE* pll, int inclk_index);
  static bool is_using_switch_over(const CDB_ATOM_NODE* pll);

  // ---- mode, types, switches --------------------------------------------------------------------
  static CUT_PLL_MODE_ENUM get_pll_mode(const CDB_ATOM_NODE* pll);
  static void set_pll_mode(CDB_ATOM_NODE* pll, CUT_PLL_MODE_ENUM mode);
  static bool is_tennm_ph2_iopll(const CDB_ATOM_NODE* atom);
  static int get_number_of_lcell_comb_input(CVE_DODIWYG_TYPE type);
  static int get_number_of_remap_lut_inputs(CDB_PLL_TYPE_ENUM type);
  static bool is_high_speed_vco_allowed();
  static bool is_high_speed_vco_required(const CDB_ATOM_NODE* pll);
  static bool skip_set_pll_compensation_mode_to_lvds_check();

  // ---- feature queries (every one answers false; a null PLL is an internal error) ---------------
#define CUT_PLL_FEATURE_DECLARE(name) static bool name(const CDB_ATOM_NODE* pll);
#include "cut_pll_features.def"
#undef CUT_PLL_FEATURE_DECLARE
  static bool uses_iqtxrxclk_compensation_path(const CDB_ATOM_NODE* pll, int* a, int* b);
  static bool has_protocol_hint(const CDB_ATOM_NODE* atom) {
    (void)atom;
    return false;
  }

  // ---- not supported: an internal error for every PLL -------------------------------------------
  static int get_pll_scan_chain_data(const CDB_ATOM_NODE* pll, int id);
  static void set_pll_scan_chain_data(CDB_ATOM_NODE* pll, int id, int value);
  static int get_scan_chain(const CDB_ATOM_NODE* pll);
  static void set_scan_chain(CDB_ATOM_NODE* pll, int value);
  static void change_clkout(CDB_ATOM_NODE* pll, int index, CDB_PLL_COUNTER_TYPE_ENUM counter);
  static bool is_used_as_egpp_pll(const CDB_ATOM_NODE* pll);
  static bool is_used_as_gpp_pll(const CDB_ATOM_NODE* pll);
  static bool is_output_counter_in_hssi_clock_divider(const CDB_ATOM_NODE* atom);

  // ---- clock paths, cascading and counter assignments -------------------------------------------
  static bool is_compensatable_destination(const CDB_ATOM_OTERM* oterm);
  static void get_pll_clock_out_compensated_input_candidates(const CDB_ATOM_OTERM* clock_out,
                                                             std::list<CDB_ATOM_NODE*>* candidates);
  static void get_pll_clock_out_compensated_inputs(const CDB_ATOM_OTERM* clock_out, int family,
                                                   std::list<CDB_ATOM_NODE*>* pads);
  static CDB_ATOM_OTERM* get_compensated_clkout_oterm(const CDB_ATOM_NODE* pll);
  static int get_compensated_clkout_global_type(const CDB_ATOM_NODE* pll);
  static bool check_iqtxrxclk_compensation_path(const CDB_ATOM_NODE* pll, int* a, int* b);
  static bool is_pll_cascaded(CDB_ATOM_NODE* pll, std::vector<CDB_ATOM_NODE*>* upstream);
  static bool is_used_as_upstream_pll(CDB_ATOM_NODE* pll, std::vector<CDB_ATOM_NODE*>* downstream);
  // Whether the destination is fed by the source through its clock inputs without clock buffers
  // (those examined up to the one the source drives); false when the source never feeds it.
  static bool is_cascaded_through_dedicaded_path(CDB_ATOM_NODE* dest_atom, CDB_ATOM_NODE* src_atom);
  static bool is_output_path_simple(const CDB_ATOM_ITERM* iterm);
  static bool check_scan_reconfig_port(const CDB_ATOM_ITERM* iterm);
  static bool is_vco_bypass_gpll(const CDB_ATOM_NODE* pll);
  static void get_hssi_clock_dividers(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, int index,
                                      std::set<CDB_ATOM_NODE*>* dividers);
  static void get_hssi_clock_dividers_from_clock_outs(const CDB_ATOM_NODE* pll, std::set<CDB_ATOM_NODE*>* dividers);
  static void find_scan_reconfig_remap_lcells_for_this_pll(const CDB_ATOM_NODE* pll, std::set<CDB_ATOM_NODE*>* cells);
  // The counter change of forced output counters is written through the PLL's own records: the
  // output's clk counter becomes the forced one.
  static bool check_and_process_pll_counter_user_assignment(const CDB_ATOM_NODE* pll_atom, CUT_MSGR* msgr,
                                                            CDB_ATOM_NODE* pll_atom_to_write);
  static bool is_force_user_counter_order(const CDB_ATOM_NODE* pll, std::string* reason);

  // ---- periods, frequencies and phases ----------------------------------------------------------
  static int get_real_output_clock_period(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, unsigned short index,
                                          int period);
  static BIG_TIME get_real_output_clock_period_big_time(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port,
                                                        unsigned short index, int period);
  static int get_nominal_pfd_period(const CDB_ATOM_NODE* pll, int period);
  static BIG_FREQUENCY get_nominal_vco_frequency(const CDB_ATOM_NODE* pll, int period);
  static int get_nominal_vco_period(const CDB_ATOM_NODE* pll, int period);
  static int get_real_output_clock_phase_shift(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port,
                                               unsigned short index, int period);
  static double get_real_output_clock_phase_shift_in_degrees(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port,
                                                             unsigned short index);
  // An output the records give no counter has phase 0 (reported).
  static void get_real_output_clock_phase_shift_settings(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port,
                                                         unsigned short index, int* fine_vco_phase_count,
                                                         int* course_vco_phase_count);
  // False for an output whose division is 0.
  static bool get_pll_output_counter_phase_shift(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port,
                                                 unsigned short index, BIG_FRACTION& phase);
  static bool get_spe_variation(const CDB_ATOM_NODE* pll, int* spe_pull_in, int* spe_push_out, int period);
  static int get_charge_pump_current_value_from_bit_setting(int bits, CDB_PLL_TYPE_ENUM type);
  static int get_loop_filter_r_value_from_bit_setting(int bits, CDB_PLL_TYPE_ENUM type);
  static int get_loop_filter_c_value_from_bit_setting(int bits, CDB_PLL_TYPE_ENUM type);
  static int get_bit_setting_for_charge_pump_or_loop_filter_value(int value, DEV_ELEMENT_DESC_2D_INT_DATA_ENUM table,
                                                                   CDB_PLL_TYPE_ENUM type);

  // The total division D of an output (a bypassed counter counts 1; 0 when a counting counter has
  // a zero count, and when the product leaves 64 bits, which is reported). A cascade input on the
  // first counter ends the cascade there (reported).
  static std::int64_t get_output_counter_division(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, unsigned index);
};
