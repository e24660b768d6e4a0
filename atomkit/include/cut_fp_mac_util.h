// The floating-point DSP utilities: CUT_FP_MAC_UTIL, the base that answers register questions from
// a per-generation port-to-register table and carries the shared connectivity predicates, rules and
// error exit, and its Dravon (DW), Pelgar (PG) and Halvrin (HV) classes, which fill the table and
// decide legality.
#pragma once

// Overview
//   A row of the table names a data input, the operation modes it applies to and the parameter that
//   selects the clock (Dravon, Pelgar) or clock enable (Halvrin) of each register stage the input
//   passes through, first stage first; the stage index (the level) is the position in that list. The
//   rows come from atomkit/dsp/cut_fp_mac_tables.def and are shared, immutable data.
//
//       CUT_FP_MAC_UNIFIED_UTIL fp;                              // the current device's generation
//       CGA_ENUM_DATA_ENUM p = fp.get_enum_data_for_port_clock(atom, DB_AY, 1);   // AY's 2nd stage
//       bool legal = fp.is_legal(atom);
//
// Legality: every error of every generation leaves through process_error_msg, which posts it or,
// with the don't-post flag set, prints "atom check failure: <text>" on the CUT debug channel at
// level 2; warnings are posted at once. A check answers false whenever it reported an error. Design
// data never ends in an internal error: a clock selection no clock has is a finding; a level beyond a
// port's stages in the atom's mode, or a mode no row names, reads as "no register".

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/catalog/cdb_mac_enums.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/db_port_types.h"

class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class MSG_E;
class MSG_POST;
namespace cut_fp_mac {
class ATOM_PORTS;
struct IPORT_STATE;
}

enum CUT_FP_MAC_CLK_PARAM_TYPE_ENUM : int {
  CUT_FP_MAC_CLK_PARAM_TYPE_CLOCK = 0,  // clock selections, CDB_MAC_CLK_ENUM (Dravon, Pelgar)
  CUT_FP_MAC_CLK_PARAM_TYPE_CLKEN = 1,  // clock-enable selections, CDB_MAC_CLKEN_ENUM (Halvrin)
};

// One row of the port-to-register table.
struct CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT {
  static constexpr unsigned kMaxStages = 6;
  DB_INPUT_PORT_TYPE port;
  uint64_t modes;  // bit m: the row applies to operation mode m (modes are below 64)
  std::array<CGA_ENUM_DATA_ENUM, kMaxStages> stage_params;
  unsigned short stages;

  bool has_mode(int mode) const { return mode >= 0 && mode < 64 && ((modes >> mode) & 1u) != 0; }
  std::span<const CGA_ENUM_DATA_ENUM> clk_params() const { return {stage_params.data(), stages}; }
};

// The "all ports" value of get_register_clock_params.
inline constexpr DB_INPUT_PORT_TYPE CUT_FP_MAC_ALL_PORTS = static_cast<DB_INPUT_PORT_TYPE>(3374);
// No parameter (a port or level without a register in the atom's mode).
inline constexpr CGA_ENUM_DATA_ENUM CUT_FP_MAC_NO_PARAM = static_cast<CGA_ENUM_DATA_ENUM>(-1);

class CUT_FP_MAC_UTIL {
 public:
  explicit CUT_FP_MAC_UTIL(bool dont_post_error_messages);
  virtual ~CUT_FP_MAC_UTIL();
  CUT_FP_MAC_UTIL(const CUT_FP_MAC_UTIL&) = default;
  CUT_FP_MAC_UTIL& operator=(const CUT_FP_MAC_UTIL&) = default;

  // The generation's legality check: every rule runs, all findings of the atom are reported.
  virtual bool legality_check(const CDB_ATOM_NODE* atom) = 0;

  CDB_MAC_MODE_ENUM get_fp_mode(const CDB_ATOM_NODE* atom) const;
  bool is_enable_chain(const CDB_ATOM_NODE* atom) const;
  CUT_FP_MAC_CLK_PARAM_TYPE_ENUM get_clk_param_type() const { return m_clk_param_type; }
  std::span<const CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT> get_table() const { return m_iport_to_clk_param_tbl; }

  // The parameter of the port's register at `level` in the atom's mode; CUT_FP_MAC_NO_PARAM when the
  // port has no row in that mode or fewer stages. The output form names the output register.
  CGA_ENUM_DATA_ENUM get_enum_data_for_port_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                  unsigned short level) const;
  CGA_ENUM_DATA_ENUM get_enum_data_for_port_clock(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;
  unsigned short get_num_register_stages_for_port(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
  // Clock selections (Dravon, Pelgar utilities only) and clock-enable selections (Halvrin only).
  CDB_MAC_CLK_ENUM get_port_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short level) const;
  CDB_MAC_CLK_ENUM get_port_clock(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;
  CDB_MAC_CLKEN_ENUM get_port_clock_enable(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                           unsigned short level) const;
  CDB_MAC_CLKEN_ENUM get_port_clock_enable(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;
  bool is_port_registered(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short level) const;
  bool is_port_registered(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;
  bool is_param_registered(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM param) const;
  bool is_fully_registered(const CDB_ATOM_NODE* atom) const;
  // The register parameters of the port (CUT_FP_MAC_ALL_PORTS: of every port) in the atom's mode, in
  // reporting order; a null atom lists every parameter of the table.
  std::vector<CGA_ENUM_DATA_ENUM> get_register_clock_params(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
  std::vector<CGA_ENUM_DATA_ENUM> get_timing_critical_clock_params(const CDB_ATOM_NODE* atom) const;
  // The same lists as bit sets over the reporting order (bit i: s_all_register_clock_params[i]).
  uint32_t register_clock_param_mask(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
  uint32_t timing_critical_clock_param_mask(const CDB_ATOM_NODE* atom) const;
  bool is_clk_param_input_constant(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM param) const;
  // Input form: the atom's terms of the port, connected or not. Output form: the connected ones.
  unsigned get_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
  unsigned get_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;

  static constexpr unsigned kAllParams = 29;
  static const std::array<CGA_ENUM_DATA_ENUM, kAllParams> s_all_register_clock_params;
  static const std::array<CGA_ENUM_DATA_ENUM, 19> s_timing_critical_register_clock_params;

 protected:
  CGA_ENUM_DATA_ENUM get_enum_data_for_port_clock(DB_INPUT_PORT_TYPE port, int mode, unsigned short level) const;
  CGA_ENUM_DATA_ENUM get_enum_data_for_port_clock(DB_OUTPUT_PORT_TYPE port, int mode) const;

  // Connectivity predicates. A bit below 0 means every term of the port; false for a null term.
  static bool is_port_type(const CDB_ATOM_ITERM* term, DB_INPUT_PORT_TYPE port);
  static bool is_port_type(const CDB_ATOM_OTERM* term, DB_OUTPUT_PORT_TYPE port);
  static bool is_port_type(const CDB_ATOM_ITERM*, DB_OUTPUT_PORT_TYPE) { return false; }
  static bool is_port_type(const CDB_ATOM_OTERM*, DB_INPUT_PORT_TYPE) { return false; }
  static bool is_same_atom_type(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b);
  static bool port_is_connected(const CDB_ATOM_ITERM* term, int bit);
  static bool port_is_connected(const CDB_ATOM_OTERM* term, int bit);
  static bool port_is_constant(const CDB_ATOM_ITERM* term, int bit);
  static bool port_is_gnd(const CDB_ATOM_ITERM* term, int bit);
  static bool port_is_vcc(const CDB_ATOM_ITERM* term, int bit);
  static bool port_terms_connect_single_atom(const CDB_ATOM_OTERM* term);
  static bool oterm_connected_to_same_iterm_idx(const CDB_ATOM_OTERM* term);
  static unsigned get_port_number_of_fanout(const CDB_ATOM_OTERM* term);

  // Rules: each reports its own findings and answers false after an error.
  bool acc_port_must_gnd_legality(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  bool full_input_legality(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned n);
  bool unconnect_input_legality(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short n);
  bool chain_connection_legality(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE chain_in, DB_OUTPUT_PORT_TYPE chain_out,
                                 unsigned n, bool check_input);
  bool register_aclr_legality(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE clear_port, unsigned short bit);
  bool register_ports_legality(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE clock_port, DB_INPUT_PORT_TYPE enable_port,
                               unsigned short bit);
  bool same_clock_setting_legality(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM a, CGA_ENUM_DATA_ENUM b, bool allow_none);
  void unregister_clock_legality(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM param);
  // The chain rules of the Pelgar and Halvrin lists, ports printed as named: with `use_chainin` the
  // chain input must be 32 bits from the chain output of a block of this kind, without it unused or
  // GND; a connected chain output must feed one such block's chain input, bit for bit, all 32 bits,
  // and each bit only one input. False after an error.
  bool chain_port_rules(const CDB_ATOM_NODE* atom, const cut_fp_mac::ATOM_PORTS& ports, bool use_chainin,
                        const char* chainin_name, const char* chainout_name);
  // Loops back through this atom's chain input to itself with a connected chain output: an invalid
  // chain output, named `chainout_name`.
  bool cycle_chain_check(const CDB_ATOM_NODE* atom, const char* chainout_name);
  // The one error exit; the caller keeps and deletes the message.
  void process_error_msg(MSG_E* error_msg);
  // Locates the message at the atom, sends it through process_error_msg and deletes it.
  void report_error(MSG_E* error_msg, const CDB_ATOM_NODE* atom);
  static void post_warning(MSG_POST* warning, const CDB_ATOM_NODE* atom);

  // While a check runs, the one-walk summary of the atom's ports that the rules read first.
  class SUMMARY_SCOPE {
   public:
    SUMMARY_SCOPE(CUT_FP_MAC_UTIL& util, const cut_fp_mac::ATOM_PORTS& ports);
    ~SUMMARY_SCOPE();
    SUMMARY_SCOPE(const SUMMARY_SCOPE&) = delete;
    SUMMARY_SCOPE& operator=(const SUMMARY_SCOPE&) = delete;

   private:
    CUT_FP_MAC_UTIL& m_util;
  };
  // The summary of the port when one is held for this atom; null otherwise.
  const cut_fp_mac::IPORT_STATE* summary_of(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
  const CDB_ATOM_ITERM* input_term(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short bit) const;

  std::span<const CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT> m_iport_to_clk_param_tbl;
  CUT_FP_MAC_CLK_PARAM_TYPE_ENUM m_clk_param_type = CUT_FP_MAC_CLK_PARAM_TYPE_CLOCK;
  bool m_dont_post_error_messages;
  const cut_fp_mac::ATOM_PORTS* m_ports = nullptr;

 private:
  bool is_dont_post_error_messages() const { return m_dont_post_error_messages; }
  // The first row of the port in the mode; null when none.
  const CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT* find_row(DB_INPUT_PORT_TYPE port, int mode) const;
};

class CUT_FP_MAC_DW_UTIL : public CUT_FP_MAC_UTIL {
 public:
  explicit CUT_FP_MAC_DW_UTIL(bool dont_post_error_messages);
  bool legality_check(const CDB_ATOM_NODE* atom) override;

 private:
  bool input_data_check(const CDB_ATOM_NODE* atom);
  bool chain_port_check(const CDB_ATOM_NODE* atom);
  bool accum_port_check(const CDB_ATOM_NODE* atom);
  bool clock_port_check(const CDB_ATOM_NODE* atom);
  bool unused_reg_check(const CDB_ATOM_NODE* atom);
  bool chain_settings_check(const CDB_ATOM_NODE* atom);
  bool adder_settings_check(const CDB_ATOM_NODE* atom);
  bool stop_exception_flag(const CDB_ATOM_NODE* atom);
};

class CUT_FP_MAC_PG_UTIL : public CUT_FP_MAC_UTIL {
 public:
  explicit CUT_FP_MAC_PG_UTIL(bool dont_post_error_messages);
  bool legality_check(const CDB_ATOM_NODE* atom) override;
  bool is_legal(const CDB_ATOM_NODE* atom);

 private:
  bool is_legal_for_emulation(const CDB_ATOM_NODE* atom);
};

class CUT_FP_MAC_HV_UTIL : public CUT_FP_MAC_UTIL {
 public:
  explicit CUT_FP_MAC_HV_UTIL(bool dont_post_error_messages);
  bool legality_check(const CDB_ATOM_NODE* atom) override;
  bool is_legal(const CDB_ATOM_NODE* atom);
};
