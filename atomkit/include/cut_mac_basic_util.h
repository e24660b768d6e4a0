// The basic utility of the fixed-point DSP (MAC) blocks: modes, port widths, register clocks or
// clock enables per stage, packing levels and the basic legality checks, from five port/parameter
// tables that each generation's class fills (Dravon DW, Pelgar PG, Halvrin HV).
#pragma once

// Overview
//   A basic utility answers about one DSP node at a time, given either as an atom (attributes read
//   through CGA_INTERFACE) or as a gate-netlist node (WYSIWYG parameters); exactly one of the two is
//   non-null. The tables come from atomkit/dsp/cut_mac_basic_tables.def; the family classes differ
//   in their tables, in the mode-dependent counts and in their own legality checks.
//
//       std::unique_ptr<CUT_MAC_BASIC_UTIL> basic(gen.get_basic_util_obj());   // CUT_MAC_UTIL_CLASS_GEN
//       unsigned w = basic->get_input_port_width(atom, nullptr, DB_AX);
//       bool r = basic->is_input_port_registered(atom, nullptr, DB_AX, 1);       // first pipeline stage
//
// Errors of the checks leave through process_error_msg, which posts them or, with the don't-post
// switch set, prints "atom check failure: <text>" on the CUT debug channel at level 2. Every check
// answers false once it has reported an error. Broken caller contracts (two nodes, a port outside
// the tables, a stage above 2) are internal errors; a stage the port has no register at reads as a
// register without a parameter (not registered), whatever generation the block is of.
//
// Enum and boolean parameters of atoms are written through a CUT_MAC_ATOM_PARAM_MOD_INTERFACE shared
// by all utilities one class generator built; widths are written through CGA_INTERFACE directly.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/catalog/cdb_mac_enums.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/wys_params.h"

class CDB_ATOM_NODE;
class CDB_SGATE_NODE;
class MSG_POST;
class MSG_E;

// Writes enum and boolean atom parameters for the DSP utilities. Callers may supply their own (to
// record or redirect edits); BASIC_MAC_ATOM_PARAM_MOD writes through the attribute interface.
class CUT_MAC_ATOM_PARAM_MOD_INTERFACE {
 public:
  CUT_MAC_ATOM_PARAM_MOD_INTERFACE() = default;
  CUT_MAC_ATOM_PARAM_MOD_INTERFACE(const CUT_MAC_ATOM_PARAM_MOD_INTERFACE&) = default;
  CUT_MAC_ATOM_PARAM_MOD_INTERFACE& operator=(const CUT_MAC_ATOM_PARAM_MOD_INTERFACE&) = default;
  virtual ~CUT_MAC_ATOM_PARAM_MOD_INTERFACE() = default;
  // True when written; the DSP utilities ignore the answer.
  virtual bool set_bool_param(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM param, bool value) = 0;
  virtual bool set_enum_param(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM param, unsigned value) = 0;
};
using CUT_MAC_ATOM_PARAM_MOD_PTR = std::shared_ptr<CUT_MAC_ATOM_PARAM_MOD_INTERFACE>;

// The none markers of the tables' columns.
inline constexpr WYS_PARAM_TYPE WYS_MAX_PARAM_TYPE = WYS_PARAM_TYPE_COUNT;
inline constexpr CGA_ENUM_DATA_ENUM CGA_ENUM_MAC_NONE = static_cast<CGA_ENUM_DATA_ENUM>(-1);

struct CUT_MAC_WYS_IPORT_TO_CLK_PARAM_ELEMENT {
  DB_INPUT_PORT_TYPE port_type;
  WYS_PARAM_TYPE wys_clk_param, wys_pipe1_clk_param, wys_pipe2_clk_param;
  CGA_ENUM_DATA_ENUM cga_clk_param, cga_pipe1_clk_param, cga_pipe2_clk_param;
};
struct CUT_MAC_OPORT_TO_WYS_WIDTH_PARAM_ELEMENT {
  DB_OUTPUT_PORT_TYPE port_type;
  WYS_PARAM_TYPE wys_width_param;  // WYS_MAX_PARAM_TYPE: fixed_width holds
  unsigned fixed_width;
};
struct CUT_MAC_WYS_OPORT_TO_CLK_PARAM_ELEMENT {
  DB_OUTPUT_PORT_TYPE port_type;
  WYS_PARAM_TYPE wys_clk_param;
  CGA_ENUM_DATA_ENUM cga_clk_param;
};
struct CUT_MAC_IPORT_TO_CGA_WIDTH_PARAM_ELEMENT {
  DB_INPUT_PORT_TYPE port_type;
  CGA_UINT_DATA_ENUM width_param;  // CGA_UINT_DATA_MAX: fixed_width holds
  unsigned fixed_width;
};
struct CUT_MAC_OPORT_TO_CGA_WIDTH_PARAM_ELEMENT {
  DB_OUTPUT_PORT_TYPE port_type;
  CGA_UINT_DATA_ENUM width_param;
  unsigned fixed_width;
};

enum CUT_MAC_CLK_PARAM_TYPE_ENUM : int {
  CUT_MAC_CLK_PARAM_TYPE_CLOCK = 0,  // registers described by clock selections (DW, PG)
  CUT_MAC_CLK_PARAM_TYPE_CLKEN = 1,  // by clock-enable selections on one clock (HV)
};

// One group of registers per clear bit, named by their clock (or clock-enable) attributes.
using CUT_MAC_CLEAR_GROUPINGS = std::vector<std::vector<CGA_ENUM_DATA_ENUM>>;

class CUT_MAC_BASIC_UTIL {
 public:
  virtual ~CUT_MAC_BASIC_UTIL();
  CUT_MAC_BASIC_UTIL(const CUT_MAC_BASIC_UTIL&) = default;  // tables, flags; the writer is shared
  CUT_MAC_BASIC_UTIL& operator=(const CUT_MAC_BASIC_UTIL&) = default;

  virtual bool is_feature_available() = 0;

  // Mode and sub-location.
  CDB_MAC_MODE_ENUM get_basic_mode(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const;
  virtual void set_basic_mode(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac, CDB_MAC_MODE_ENUM mode);
  virtual unsigned get_mode_sub_location(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const;

  // Widths: atoms from their width attributes (or the fixed width); gate nodes count their terms.
  virtual unsigned get_input_port_width(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                        DB_INPUT_PORT_TYPE port) const;
  virtual unsigned get_output_port_width(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                         DB_OUTPUT_PORT_TYPE port) const;

  // Registers. Stage 0 is the input register, 1 and 2 the pipeline registers.
  virtual bool is_input_port_registered(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                        DB_INPUT_PORT_TYPE port, short stage) const;
  virtual bool is_input_port_registered(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                        DB_INPUT_PORT_TYPE port) const;
  virtual CDB_MAC_CLK_ENUM get_input_port_clock(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                DB_INPUT_PORT_TYPE port, short stage) const;
  virtual CDB_MAC_CLK_ENUM get_input_port_clock(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                DB_INPUT_PORT_TYPE port) const;
  // The clock index of the register (0..3); 5 when unused or when its selection names no clock (a
  // netlist file may hold any word there).
  virtual unsigned short get_input_port_clock_value(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                    DB_INPUT_PORT_TYPE port, short stage) const;
  virtual unsigned short get_input_port_clock_value(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                    DB_INPUT_PORT_TYPE port) const;
  virtual void set_input_port_clock(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac, DB_INPUT_PORT_TYPE port,
                                    CDB_MAC_CLK_ENUM clock, short stage);
  virtual void set_input_port_clock(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac, DB_INPUT_PORT_TYPE port,
                                    CDB_MAC_CLK_ENUM clock);
  virtual CDB_MAC_CLK_ENUM get_output_port_clock(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                 DB_OUTPUT_PORT_TYPE port) const;
  virtual void set_output_port_clock(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac, DB_OUTPUT_PORT_TYPE port,
                                     CDB_MAC_CLK_ENUM clock);
  virtual bool is_output_port_registered(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                         DB_OUTPUT_PORT_TYPE port) const;
  // The clear type; a generation without one (Dravon) reads every block as none and reports a block
  // that holds another type; setting none there changes nothing, setting another is an internal error.
  virtual CDB_MAC_CLEAR_TYPE_ENUM get_clear_type(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const;
  virtual void set_clear_type(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac, CDB_MAC_CLEAR_TYPE_ENUM type);
  virtual CDB_MAC_CLKEN_ENUM get_input_port_clock_enable(const CDB_ATOM_NODE* atom_mac,
                                                         const CDB_SGATE_NODE* sgate_mac, DB_INPUT_PORT_TYPE port,
                                                         short stage) const;
  virtual void set_input_port_clock_enable(CDB_ATOM_NODE* atom_mac, DB_INPUT_PORT_TYPE port, CDB_MAC_CLKEN_ENUM value,
                                           unsigned short stage);
  virtual CDB_MAC_CLKEN_ENUM get_output_port_clock_enable(const CDB_ATOM_NODE* atom_mac,
                                                          const CDB_SGATE_NODE* sgate_mac,
                                                          DB_OUTPUT_PORT_TYPE port) const;
  virtual void set_output_port_clock_enable(CDB_ATOM_NODE* atom_mac, DB_OUTPUT_PORT_TYPE port,
                                            CDB_MAC_CLKEN_ENUM value);

  virtual unsigned get_mode_size(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const = 0;
  virtual unsigned get_num_of_mult_elements(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const = 0;
  virtual double get_usage_estimation(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const = 0;
  virtual void set_output_port_width(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac, DB_OUTPUT_PORT_TYPE port,
                                     unsigned width);
  virtual void set_input_port_width(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac, DB_INPUT_PORT_TYPE port,
                                    unsigned width);

  // The basic checks (registers' clear, clock and enable inputs; input widths); atoms only.
  virtual bool is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac);
  // Whether a register that the clear bit resets is in use; bit 2 and above are internal errors.
  virtual bool is_clear_bit_used(const CDB_ATOM_NODE* atom_mac, unsigned short clear_bit) const = 0;

  std::vector<CUT_MAC_IPORT_TO_CGA_WIDTH_PARAM_ELEMENT> get_iport_to_wdith_param_tbl() const {
    return {m_iport_to_width_param_tbl.begin(), m_iport_to_width_param_tbl.end()};
  }
  std::vector<CUT_MAC_OPORT_TO_CGA_WIDTH_PARAM_ELEMENT> get_oport_to_wdith_param_tbl() const {
    return {m_oport_to_width_param_tbl.begin(), m_oport_to_width_param_tbl.end()};
  }
  std::vector<CUT_MAC_WYS_IPORT_TO_CLK_PARAM_ELEMENT> get_iport_to_clk_param_tbl() const {
    return {m_iport_to_clk_param_tbl.begin(), m_iport_to_clk_param_tbl.end()};
  }
  virtual bool disabled_clock2() const { return false; }

  CUT_MAC_ATOM_PARAM_MOD_PTR get_atom_param_mod() const { return m_atom_param_mod; }
  CUT_MAC_CLK_PARAM_TYPE_ENUM get_mac_clk_param_type() const { return m_clk_param_type; }
  std::vector<DB_INPUT_PORT_TYPE> get_packable_iport_data_types() const;
  std::vector<DB_INPUT_PORT_TYPE> get_packable_iport_types() const;
  std::vector<DB_OUTPUT_PORT_TYPE> get_packable_oport_types() const;
  unsigned short get_register_packing_level(const CDB_ATOM_NODE* atom_mac) const;
  bool is_fully_registered(const CDB_ATOM_NODE* atom_mac) const;

  // Writes printf-style text to "mac_basic_util.util_dump" in the project directory when the switch
  // dump_mac_unified_util or this object's debug-dump flag is on. The file is emptied by the first
  // write of the process and appended to afterwards.
  void dump_debug_file(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  // Whether dump_debug_file writes (callers skip building costly arguments otherwise).
  bool is_dumping() const;
  // Posts the error, or prints it on the debug channel under the don't-post switch. The caller keeps
  // the message. Every error counts (errors_reported).
  void process_error_msg(MSG_E* error_msg) const;
  bool is_dont_post_error_messages() const { return m_dont_post_error_messages; }
  void set_dont_post_error_messages(bool on) { m_dont_post_error_messages = on; }
  // Locates the error at the atom (none for a null atom), hands it to process_error_msg and deletes it.
  void report_error(MSG_E* error_msg, const CDB_ATOM_NODE* atom_mac) const;
  // How many errors this object has reported so far; a check compares it before and after.
  unsigned errors_reported() const { return m_errors_reported; }

 protected:
  CUT_MAC_BASIC_UTIL(CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod, bool debug_dump);

  // The generations' rows of cut_mac_basic_tables.def.
  enum class TABLE_FAMILY { DW, PG, HV };
  void fill_tables(TABLE_FAMILY family);
  static const CUT_MAC_CLEAR_GROUPINGS& clear_groupings(TABLE_FAMILY family);
  // is_clear_bit_used of the family classes.
  bool clear_bit_used(TABLE_FAMILY family, const CDB_ATOM_NODE* atom_mac, unsigned short clear_bit) const;
  // get_clear_type / set_clear_type of the families that have a clear type (PG, HV).
  CDB_MAC_CLEAR_TYPE_ENUM read_clear_type(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const;
  void write_clear_type(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac, CDB_MAC_CLEAR_TYPE_ENUM type);
  // Mode-dependent counts shared by the families: 0 for a mode the family does not know.
  static unsigned mult_elements_of_mode(int mode, unsigned result_b_width, bool has_9x9_modes);
  // get_num_of_mult_elements and get_usage_estimation of the families; `sub_location_counts`: a
  // block with a mode sub-location is counted as 0.0 blocks (DW). A mode the family does not know
  // (a loaded netlist may hold any) has 0 elements and is counted as a whole block.
  unsigned count_mult_elements(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac, bool has_9x9_modes) const;
  double estimate_usage(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac, bool has_9x9_modes,
                        bool sub_location_counts) const;
  // Reports ECUT_CUT_MAC_UNSUPPORTED_MODE for a mode the family does not know; false then.
  bool check_known_mode(CDB_ATOM_NODE* atom_mac, bool has_9x9_modes) const;

  // Gate nodes: one more than the literal index of the last connected term of the port.
  unsigned get_output_fanout_width(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                   DB_OUTPUT_PORT_TYPE port) const;

  // Posts a warning located at the atom and deletes it (warnings are posted under don't-post too).
  static void post_warning(MSG_POST* warning, const CDB_ATOM_NODE* atom_mac, bool locate = true);

  // The generation's rows (constant data shared by every utility of the generation).
  std::span<const CUT_MAC_WYS_IPORT_TO_CLK_PARAM_ELEMENT> m_iport_to_clk_param_tbl;
  std::span<const CUT_MAC_OPORT_TO_WYS_WIDTH_PARAM_ELEMENT> m_oport_to_wys_width_param_tbl;
  std::span<const CUT_MAC_WYS_OPORT_TO_CLK_PARAM_ELEMENT> m_oport_to_clk_param_tbl;
  std::span<const CUT_MAC_IPORT_TO_CGA_WIDTH_PARAM_ELEMENT> m_iport_to_width_param_tbl;
  std::span<const CUT_MAC_OPORT_TO_CGA_WIDTH_PARAM_ELEMENT> m_oport_to_width_param_tbl;
  CUT_MAC_CLK_PARAM_TYPE_ENUM m_clk_param_type = CUT_MAC_CLK_PARAM_TYPE_CLOCK;
  bool m_debug_dump = false;
  bool m_dont_post_error_messages = false;
  CUT_MAC_ATOM_PARAM_MOD_PTR m_atom_param_mod;

 private:
  bool mac_internal_register_check(CDB_ATOM_NODE* atom_mac);
  bool is_mac_clr_port_connected(CDB_ATOM_NODE* atom_mac, unsigned short clear_bit) const;
  bool input_ports_to_parameters_check(CDB_ATOM_NODE* atom_mac) const;
  // The register's clock or clock-enable attribute of the input port at the stage (none: -1).
  CGA_ENUM_DATA_ENUM cga_clock_param(DB_INPUT_PORT_TYPE port, short stage) const;
  WYS_PARAM_TYPE wys_clock_param(DB_INPUT_PORT_TYPE port, short stage) const;
  const CUT_MAC_WYS_OPORT_TO_CLK_PARAM_ELEMENT& oport_clock_row(DB_OUTPUT_PORT_TYPE port) const;
  // The register control value (clock or clock enable) of a port and stage, no parameter as `none`.
  int input_control(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac, DB_INPUT_PORT_TYPE port,
                    short stage, int none) const;
  int output_control(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac, DB_OUTPUT_PORT_TYPE port,
                     int none) const;

  mutable unsigned m_errors_reported = 0;
};

// The default writer: the attribute interface of the current family.
class BASIC_MAC_ATOM_PARAM_MOD final : public CUT_MAC_ATOM_PARAM_MOD_INTERFACE {
 public:
  bool set_bool_param(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM param, bool value) override;
  bool set_enum_param(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM param, unsigned value) override;
};

// Dravon generation (families 15, 54): clocks, one pipeline stage, no clear type (reads as none).
class CUT_MAC_DW_BASIC_UTIL : public CUT_MAC_BASIC_UTIL {
 public:
  CUT_MAC_DW_BASIC_UTIL(CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod, bool debug_dump);
  static const CUT_MAC_CLEAR_GROUPINGS& s_clear_to_clk_groupings() { return clear_groupings(TABLE_FAMILY::DW); }

  bool is_feature_available() override { return true; }
  unsigned get_mode_size(const CDB_ATOM_NODE*, const CDB_SGATE_NODE*) const override { return 1; }
  unsigned get_num_of_mult_elements(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  double get_usage_estimation(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  bool is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) override;
  bool is_clear_bit_used(const CDB_ATOM_NODE* atom_mac, unsigned short clear_bit) const override;

  virtual bool is_legal_chain_and_scanchain(CDB_ATOM_NODE* atom_mac);
  virtual bool is_port_used_simultaneously(CDB_ATOM_NODE* atom_mac);
  bool is_supported_mode(CDB_ATOM_NODE* atom_mac);
  bool is_pipeline_ctrl_signal_reg_valid(CDB_ATOM_NODE* atom_mac);
  bool is_negate_used_and_supported(CDB_ATOM_NODE* atom_mac);
  bool is_register_settings_valid(CDB_ATOM_NODE* atom_mac);
};

// Pelgar generation (family 52): clocks, two pipeline stages, clear type, emulation and DFX rules.
class CUT_MAC_PG_BASIC_UTIL : public CUT_MAC_BASIC_UTIL {
 public:
  CUT_MAC_PG_BASIC_UTIL(CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod, bool debug_dump);
  static const CUT_MAC_CLEAR_GROUPINGS& s_clear_to_clk_groupings() { return clear_groupings(TABLE_FAMILY::PG); }

  bool is_feature_available() override { return true; }
  CDB_MAC_CLEAR_TYPE_ENUM get_clear_type(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  void set_clear_type(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac, CDB_MAC_CLEAR_TYPE_ENUM type) override;
  unsigned get_mode_size(const CDB_ATOM_NODE*, const CDB_SGATE_NODE*) const override { return 1; }
  unsigned get_num_of_mult_elements(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  double get_usage_estimation(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  bool is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) override;
  bool is_clear_bit_used(const CDB_ATOM_NODE* atom_mac, unsigned short clear_bit) const override;

  bool is_supported_mode(CDB_ATOM_NODE* atom_mac);
  bool is_pipeline_ctrl_signal_reg_valid(CDB_ATOM_NODE* atom_mac);
  bool is_register_settings_valid(CDB_ATOM_NODE* atom_mac);
  bool is_port_connections_valid(CDB_ATOM_NODE* atom_mac);
  bool is_coefficient_mode(const CDB_ATOM_NODE* atom_mac) const;
  bool is_internal_register_used(const CDB_ATOM_NODE* atom_mac) const;
};

// Halvrin generation (families 28, 29, 42, 44, 67): clock enables, two pipeline stages, six
// multipliers, clear type.
class CUT_MAC_HV_BASIC_UTIL : public CUT_MAC_BASIC_UTIL {
 public:
  CUT_MAC_HV_BASIC_UTIL(CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod, bool debug_dump);
  static const CUT_MAC_CLEAR_GROUPINGS& s_clear_to_clk_groupings() { return clear_groupings(TABLE_FAMILY::HV); }

  bool is_feature_available() override { return true; }
  CDB_MAC_CLEAR_TYPE_ENUM get_clear_type(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  void set_clear_type(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac, CDB_MAC_CLEAR_TYPE_ENUM type) override;
  unsigned get_mode_size(const CDB_ATOM_NODE*, const CDB_SGATE_NODE*) const override { return 1; }
  unsigned get_num_of_mult_elements(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  double get_usage_estimation(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  bool is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) override;
  bool is_clear_bit_used(const CDB_ATOM_NODE* atom_mac, unsigned short clear_bit) const override;
};
