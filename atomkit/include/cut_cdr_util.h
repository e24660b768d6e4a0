// Queries on the clock-data-recovery (CDR) transceiver paths: transceiver differential pins, IO pins
// feeding PLLs, clock periods of PLL outputs and CMU clock dividers, the common-mode voltage texts of
// receivers and transmitters, the reference-clock coupling setting and the reconfiguration
// controller's connections.
#pragma once

// Overview
//   if (CUT_CDR_UTIL::is_hssi_differential_pin(pin, nullptr)) ...   // skipped by IO checks
//   bool found = false;
//   int period = CUT_CDR_UTIL::get_clk_input_period_if_possible(iterm, &found);  // ps, or unset
//   Periods that cannot be told are CUT_CDR_UTIL::k_no_period (-2147483647).
//
//   Several members concern transceiver atom kinds no atom of the supported families has; they
//   answer a fixed result or stop with an internal error, as their comments say.
//
//   The port lists of transceiver buffer connections are read from the current device's layout
//   data, kept per part: a later compile on another device reads its own.
//
// Threads: the cached port lists are process-wide and unguarded; one caller at a time.

#include <string>

#include "platform/catalog/db_port_types.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/hierarchy/hdb_option.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;

enum CDB_CDR_REFCLK_COUPLING_OCT_ENUM : int { CDB_CDR_REFCLK_COUPLING_OCT_NONE = 0 };
enum CUT_CDR_RESET_VIOLATION_REASON_ENUM : int { CUT_CDR_RESET_VIOLATION_NONE = 0 };

class CUT_CDR_UTIL {
 public:
  static constexpr int k_no_period = -2147483647;

  // Whether the pin is a transceiver differential pin: with layout data of the current device (and
  // a family other than 8, 19, 66) the newer rules, else the older ones. *shared (when given) tells
  // whether an input pin also feeds other logic.
  static bool is_hssi_differential_pin(CDB_ATOM_NODE* atom, bool* shared);
  // An output pin whose buffer data comes from a transceiver element or a listed output kind; an
  // input pin whose buffer feeds one or a listed input kind.
  static bool is_hssi_differential_pin_dw_and_beyond(CDB_ATOM_NODE* atom);
  static bool is_hssi_differential_pin_pre_dravon(CDB_ATOM_NODE* atom, bool* shared);
  // Reads the port lists from the layout data once per part; false (and tried again next time)
  // without layout data.
  static bool compute_bufin_bufout_connections();

  // Receiver and transmitter VCM texts to the voltages they really have (letters compared without
  // case); an unsupported text is an internal error.
  static std::string rx_atom_vcm_to_true_vcm(const std::string* atom_vcm);
  static std::string tx_atom_vcm_to_true_vcm(const std::string* atom_vcm);
  // Assignment values 261 and 298 map to 2 and 3, every other to 0.
  static CDB_CDR_REFCLK_COUPLING_OCT_ENUM translate_cdr_refclk_oct_from_acf(HDB_DERIVED_OPTION<6, 0>* oct_enum_option);

  // A PLL clock output's period (picoseconds) feeding the input; k_no_period, *found false otherwise.
  // A PLL without its primary input clock's period (a netlist file may hold none) is reported
  // (ECUT_ATOM_CONTENT_NOT_SUPPORTED): found, no period.
  static int get_clk_input_period_if_possible(const CDB_ATOM_ITERM* iterm, bool* found);
  // The atom driving input 468; null when unconnected or constant.
  static CDB_ATOM_NODE* get_cmu_atom(CDB_ATOM_NODE* atom_node);
  static bool io_feeds_regular_pll(const CDB_ATOM_NODE* io);
  static bool io_feeds_tx_pll_inclk(const CDB_ATOM_NODE* io);
  // No atom of the supported families is a receiver clock input: false after the walk.
  static bool io_feeds_rx_cruclk(const CDB_ATOM_NODE* io);
  static bool io_feeds_predivided_rx_cruclk(const CDB_ATOM_NODE* io);
  // Driven by a registered output the reconfiguration controller writes (assignment 1096).
  static bool is_ost2vhr_reconfig_connected(CDB_ATOM_ITERM* iterm);
  // Any of the atom's inputs 460, 539 and 461.
  static bool is_ost2vhr_reconfig_connected(CDB_ATOM_NODE* atom);
  static bool is_direct_path_to_global_clock_required(const CDB_ATOM_OTERM* oterm);
  // The output period of a CMU clock divider: follows PCLKIN dividers to a CMU PLL; "period
  // unknown" (k_no_period) where no CMU PLL chain can be followed.
  static int cmuclk_div_get_output_period(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  // No atom is a CMU PLL: internal errors.
  static int cmu_pll_get_output_period(const CDB_ATOM_NODE* cmu_pll_atom);
  static int rx_get_clkout_period(const CDB_ATOM_NODE* atom);
  static int rx_get_cruclk_period(const CDB_ATOM_NODE* atom);
  static bool rx_use_double_data_data_mode(const CDB_ATOM_NODE* atom);
  static int tx_get_coreclk_period(const CDB_ATOM_NODE* atom);
  static int tx_get_serclk_period(const CDB_ATOM_NODE* atom);
  static bool xgm_violates_reset_rules_with_tx_pll(const CDB_ATOM_NODE* xgm);
  static bool io_placed_with_xgm_violates_reset_rules(const CDB_ATOM_NODE* io, const CDB_ATOM_NODE* xgm,
                                                      CUT_CDR_RESET_VIOLATION_REASON_ENUM* reason);
};
