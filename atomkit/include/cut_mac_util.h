// CUT_MAC_UTIL: the older static interface to the library's MAC atoms. No MAC atom kind backs most
// of its atom operations any more; what still works are width and mode conversions, element counts,
// the observable-output and scan-out port mappings, pipeline-register counts of DSP atoms, the
// floating-point register check, two family traits, the structured-ASIC migration check, port-width
// parameters, the migration-cell id and the skipping of wire LUTs.
#pragma once

// Overview
//   unsigned bits = CUT_MAC_UTIL::get_int_width(CUT_MAC_WIDTH_18);                    // 18
//   std::string text;
//   CUT_MAC_UTIL::get_mode_user_string(&text, CUT_MAC_MODE_ENUM(0), CUT_MAC_WIDTH_12);  // "Simple Multiplier (12-bit)"
// Operations that no atom kind backs (rows of atomkit/dsp/cut_mac_util_refused.def) and the
// port-gated ones asked about a port the atom has answer as absent (false, -1, 0, null, nothing
// written) for a DSP block, fixed- or floating-point, as a loaded netlist holds them, and report it
// with ECUT_ATOM_CONTENT_NOT_SUPPORTED naming the operation or the port; port-gated ones answer the
// same quietly for an atom without the port. What the block itself lacks (a width parameter, the
// migration-cell id, a driver of a connected clock input) is reported and read as absent too.
// Internal errors stay for what only a caller can give: a null atom, another kind of atom where a
// DSP block is asked about, values outside the enumerations, a width set on a fixed-width port.

#include <string>
#include <vector>

#include "platform/catalog/db_port_types.h"

class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class DEV_DK_INFO;

enum CUT_MAC_WIDTH_ENUM : int {
  CUT_MAC_WIDTH_9 = 0,
  CUT_MAC_WIDTH_12 = 1,
  CUT_MAC_WIDTH_18 = 2,
  CUT_MAC_WIDTH_36 = 3,
  CUT_MAC_WIDTH_INVALID = 4,
};

// Modes 0 to 10 are known; 12 is the invalid mode.
enum CUT_MAC_MODE_ENUM : int {
  CUT_MAC_MODE_INVALID = 12,
};

class CUT_MAC_UTIL {
 public:
  CUT_MAC_UTIL& operator=(const CUT_MAC_UTIL&) { return *this; }
  CUT_MAC_UTIL& operator=(CUT_MAC_UTIL&&) noexcept { return *this; }

  // ---- widths, modes, element counts
  static unsigned get_int_width(CUT_MAC_WIDTH_ENUM width);
  static CUT_MAC_WIDTH_ENUM get_width_enum(unsigned bits);
  static void get_mode_user_string(std::string* out, CUT_MAC_MODE_ENUM mode, CUT_MAC_WIDTH_ENUM width);
  static int get_num_elements_for_mode(CUT_MAC_MODE_ENUM mode);
  static int get_num_mac_elements_per_mac_block(const CDB_ATOM_NODE* atom);
  static int get_num_mac_elements_per_mac_half_block(CUT_MAC_MODE_ENUM mode, CUT_MAC_WIDTH_ENUM width, bool half_block,
                                                     bool twelve_bit);
  static int get_num_mac_blocks_needed_for_list_of_slices(const std::vector<CDB_ATOM_NODE*>& slices, int* count);
  static int get_num_output_banks(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);

  // ---- registers and ports
  static unsigned get_num_pipeline_register_in_the_mac(const CDB_ATOM_NODE* atom);
  static bool is_pipeline_register_in_the_mac_out(const CDB_ATOM_NODE* atom);
  // No observable output: the largest output port type.
  static DB_OUTPUT_PORT_TYPE get_observable_port_type(DB_INPUT_PORT_TYPE port, bool is_pipeline, bool is_output_register);
  static DB_OUTPUT_PORT_TYPE get_scan_out_port_type_for_input_port(DB_INPUT_PORT_TYPE port);
  // Internal error for anything but a floating-point DSP atom; a primitive other than 57 and 19 is
  // reported and has no missing register (false).
  static bool is_not_a_fully_registered_fp_mac_node(const CDB_ATOM_NODE* atom);

  // ---- families
  static bool is_chain_out_supported();
  static bool mac_block_uses_18_bit_elements();
  // Whether a DSP atom's multipliers are built of 18-bit elements: its family has them and its base
  // width fits one. Internal error for a null atom or an atom of another kind.
  static bool mac_block_uses_18_bit_elements(const CDB_ATOM_NODE* mac_atom);
  // The base width of a DSP atom: the wider of its first multiplier's two operands (ax, ay), 0 when
  // neither width is set. Internal error "node is not MAC atom" for anything but a DSP atom.
  static unsigned get_base_width(const CDB_ATOM_NODE* node);
  // The base width as a width enumeration; CUT_MAC_WIDTH_INVALID for a width none of 9, 12, 18, 36.
  static CUT_MAC_WIDTH_ENUM get_base_width_enum(const CDB_ATOM_NODE* node);
  // Whether the revision migrates to a structured-ASIC device; decided once a process.
  static bool durrow_migration_enabled();

  // ---- port widths: a width parameter the atom lacks is reported and read as 0; the chain input's
  // width and the clock inputs' original width (no DSP block has them here) are reported and read
  // as 0, and the setters write nothing of them
  static unsigned get_input_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static unsigned get_input_port_original_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static unsigned get_output_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  static unsigned get_output_port_original_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  static unsigned get_output_bank_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  static void set_input_port_width(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned width);
  static void set_input_port_adjusted_width(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned width);
  static void set_output_port_width(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned width);
  static void set_output_port_adjusted_width(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned width);

  // ---- migration cells, clocks, wire LUTs
  // An atom without the id is reported and has -1.
  static int get_dk_id(const CDB_ATOM_NODE* mac_out);
  static void set_dk_id(CDB_ATOM_NODE* mac_out, int id);
  static int get_dk_id_from_atom_properties(const DEV_DK_INFO* info, const CDB_ATOM_NODE* atom);
  // The atom driving the clock input of that index; null when the input is missing or unconnected,
  // and (reported) when it is connected yet nothing drives it once the hierarchy is flattened.
  static CDB_ATOM_NODE* get_clock_node_from_mac_index(const CDB_ATOM_NODE* atom, int index);
  // Skip the wire LUTs of the two newer wire types forwards (destination) or backwards (source).
  static CDB_ATOM_ITERM* cut_filter_out_dk_buffers_dst(CDB_ATOM_ITERM* term);
  static CDB_ATOM_OTERM* cut_filter_out_dk_buffers_src(CDB_ATOM_OTERM* oterm);

  // ---- fixed answers: the features of no atom kind any more
  static bool is_12_bit_width_supported() { return false; }
  static bool is_36_bit_width_supported() { return false; }
  static bool is_accumulator_mode_supported() { return false; }
  static bool is_adder_mode_supported() { return false; }
  static bool is_double_mode_supported() { return false; }
  static bool is_dynamic_mode_supported() { return false; }
  static bool is_four_mults_on_accumulator_supported() { return false; }
  static bool is_independent_mac_half_blocks_supported() { return false; }
  static bool is_loopback_supported() { return false; }
  static bool is_mixed_modes_in_one_dsp_block_supported() { return false; }
  static bool is_operand_swapping_supported() { return false; }
  static bool is_scan_chain_fanout_restricted() { return false; }
  static bool is_shift_mode_supported() { return false; }
  static bool is_using_strict_clocking_scheme() { return false; }
  static bool scan_chain_must_be_registered() { return false; }
  static bool scan_chain_must_have_same_mode() { return false; }

  // ---- port-gated: a fixed answer for an atom without the port; the same answer, reported, for a DSP
  // block with it (internal error for a null atom, or another kind of atom with the port)
  static bool control_signal_has_output_register(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static bool is_input_port_registered(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static bool is_pipeline_registered(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static bool is_output_port_registered(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  static bool is_output_register_used(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static int get_input_port_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static int get_input_port_clear(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static int get_pipeline_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static int get_pipeline_clear(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static int get_output_port_clock(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  static int get_output_port_clear(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  static int get_output_bank_clock(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  static int get_output_bank_clear(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  static int get_output_register_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static int get_output_register_clear(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static void set_input_port_clock(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int clock);
  static void set_input_port_clear(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int clear);
  static void set_pipeline_clock(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int clock);
  static void set_pipeline_clear(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int clear);
  static void set_output_register_clock(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int clock);
  static void set_output_register_clear(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int clear);
  static void set_output_port_clock(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, int clock);
  static void set_output_port_clear(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, int clear);
  static void set_output_bank_clock(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, int clock);
  static void set_output_bank_clear(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, int clear);

  // ---- refused: a DSP block is reported and answered as absent (get_mode: CUT_MAC_MODE_INVALID);
  // anything else is the internal error of their condition
  static int get_mode(const CDB_ATOM_NODE* mac_atom);
#define CUT_MAC_REFUSED(ret, name, params, atom, condition, absent) static ret name params;
#include "atomkit/dsp/cut_mac_util_refused.def"
#undef CUT_MAC_REFUSED
};
