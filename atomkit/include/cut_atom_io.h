// The IO utility of the library: CUT_ATOM_IO (static queries on the IO cells of an atom netlist and
// the virtual interface of the IO utility object), its implementing classes for new-style IO, and
// the electrical vocabulary (IO standards, on-chip termination, current strength) of the device.
#pragma once

// Overview
//   The object:
//       std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(segment, family, false));
//       DEV_OCT_IMPEDANCE_MATCHING_ENUM oct = io->get_termination(ibuf);
//   Every family gets the same implementing class (CUT_ATOM_CORIEL_IO). The object keeps no state
//   but a table of default IO-standard descriptors, built on the first lookup of a standard by name.
//
//   The static members need no object: the navigation of a new-style IO cell
//
//       boundary port --3657--> PAD --116--> IBUF(10 true leg | 11 complement leg) --114--> regs, DDIO
//       regs, DDIO, delay chains, pseudo-diff --> OBUF(9 data, 22 oe, 577 oct) --114|115--> PAD(25)
//
//   (a differential buffer serves the pad on its true leg and the pad on its complement leg), the
//   termination and IO-standard translations, the electrical settings, delay chains and banks.
//
//   Where an IO property lives: on an atom whose parameters are all dynamic (is_pure_dynamic) as a
//   named enum parameter ("TERMINATION", "SLEW_RATE", ...), on every other atom as a datum of the
//   current attribute interface. An atom that is a pin but not an IO pad is old-style IO and is
//   refused with internal errors ("... can only be used on new style IO starting from Coriel and
//   beyond.").
//
// Invariants
//   - lookups never change the netlist; a missing buffer, register or connection is an answer
//     (null, false, 0), a wrong kind of atom an internal error;
//   - a missing attribute is an answer too: the getter reports the atom and reads the attribute's
//     "none" (see "attributes a loaded design may lack");
//   - no complement is an answer: get_complement_io gives null for an unset or dangling id;
//   - forward walks keep a growing stack and a visited set, so any legal netlist is walked whole and
//     a ring of atoms ends the walk;
//   - entries that have nothing to offer answer "not supported" (CUT_IO_SUPPORT) instead of ending
//     the process.
//
// Threads: an object serves one thread at a time; the static tables are built when the library
// loads and only read afterwards.

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/ktl_containers_fwd.h"
#include "platform/base/mem_segments.h"
#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

namespace boost {
template <class charT>
class cpp_regex_traits;
template <class charT, class traits>
class basic_regex;
}  // namespace boost

class CUT_ATOM_NEW_STYLE_IO;
class HDB_INSTANCE_NAME;
class HDB_NAMESPACE;
class CDB_CHIP_DB_ENTRY;
class PVKN_DIE_INFO;
class PVKN_PLACE_BLOCK_HIERARCHY_INFO;

// What an entry point that cannot serve the request answers.
enum class CUT_IO_SUPPORT { SUPPORTED, NOT_SUPPORTED };

// Registered IO modes of an output-enable or a data register (always 0 here).
enum CDB_IO_REGISTER_MODE_ENUM : int { CDB_IO_REGISTER_MODE_NONE = 0 };
enum CDB_IO_RESET_MODE_ENUM : int { CDB_IO_RESET_MODE_NONE = 0 };
// The reserved-pin kind of a pad (0: not reserved).
enum CDB_IO_RESERVED_TYPE_ENUM : int { CDB_IO_RESERVED_TYPE_NONE = 0 };
// Duty-cycle settings of an output (1: the default).
enum DEV_OUTPUT_DUTY_CYCLE_ENUM : int { DEV_OUTPUT_DUTY_CYCLE_INVALID = 0, DEV_OUTPUT_DUTY_CYCLE_DEFAULT = 1 };
// Transmit de-emphasis settings: off, three two-tap low-power and three two-tap settings.
enum CDB_TX_EQ_CTRL_ENUM : int { CDB_TX_EQ_CTRL_OFF = 0 };
// The half of an IO96 bank: position 0 holds the pads whose decoder numbers are above 47.
enum IO96_SUB_BANK_POSITION : int { IO96_SUB_BANK_TOP = 0, IO96_SUB_BANK_BOTTOM = 1 };
// Programming modes of the configuration interface (keys of the pads' programming tables).
using CDB_MGR_PROGRAMMING_MODE_ENUM = int;

class CUT_ATOM_IO {
 public:
  using REGEX = boost::basic_regex<char, boost::cpp_regex_traits<char>>;

  enum IO_MODE_ENUM : int { IO_MODE_INPUT = 0, IO_MODE_OUTPUT = 1, IO_MODE_BIDIR = 2, IO_MODE_OUTPUT_CELL = 3 };
  enum TILE : int { TILE_IO96B = 0, TILE_IO96A = 1, TILE_NONE = 2, TILE_HVIO = 3 };

  static constexpr uint64_t CUT_NUM_SLEW_RATE_SETTINGS = 4;
  static constexpr uint64_t CUT_NUM_PRE_EMPHASIS_SETTINGS = 4;
  static constexpr uint64_t CUT_NUM_VOD_SETTINGS = 4;

  // ---- construction ----
  // A new IO utility owned by the caller (deleted through the virtual destructor), kept with the
  // segment (the default one when null). Every family gets the same class; the flag is not used.
  static CUT_ATOM_IO* create_util(MEM_SEGMENT* segment, int family, bool unused);
  // Every family has an IO utility.
  static bool is_available(int family);
  virtual ~CUT_ATOM_IO();
  CUT_ATOM_IO(const CUT_ATOM_IO&) = delete;
  CUT_ATOM_IO& operator=(const CUT_ATOM_IO&) = delete;

  DEV_FAMILY_ENUM get_family() const { return m_family; }
  MEM_SEGMENT* get_segment() const { return m_segment; }

  // Replaces *iname_vec with the instance names under which the pin's IO assignments are read: the
  // pin's own name (none when it has none in the current name space). Internal errors
  // "atom != NULL" and "iname_vec != NULL".
  void collect_all_inames_for_io_assignments_reading(CDB_ATOM_NODE* atom, std::vector<HDB_INSTANCE_NAME*>* iname_vec,
                                                     bool, bool, bool) const;
  // Whether the current device has the IO tile of that kind.
  static bool device_has_tile(TILE tile);

  // ---- virtual interface (the order is the interface's) ----
  virtual bool is_io_reserved_pin(const CDB_ATOM_NODE* atom) const = 0;
  virtual void set_io_reserved_pin(CDB_ATOM_NODE* atom) = 0;
  virtual void set_io_reserved_pin_type(CDB_ATOM_NODE* atom, CDB_IO_RESERVED_TYPE_ENUM type) = 0;
  virtual bool is_io_reserved_pin_type(const CDB_ATOM_NODE* atom, CDB_IO_RESERVED_TYPE_ENUM type) const = 0;
  virtual DEV_CURRENT_STRENGTH_ENUM get_current_strength(const CDB_ATOM_NODE* atom) const = 0;
  virtual void set_current_strength(CDB_ATOM_NODE* atom, DEV_CURRENT_STRENGTH_ENUM strength) = 0;
  virtual DEV_CURRENT_STRENGTH_ENUM translate_current_strength_type(DEV_IO_STANDARD_ENUM standard,
                                                                    DEV_CURRENT_STRENGTH_ENUM strength,
                                                                    const DEV_PAD* pad) const = 0;
  virtual DEV_OCT_IMPEDANCE_MATCHING_ENUM get_termination(const CDB_ATOM_NODE* atom) const = 0;
  virtual void set_termination(CDB_ATOM_NODE* atom, DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) = 0;
  virtual DEV_OCT_IMPEDANCE_MATCHING_ENUM get_input_oct_type(const CDB_ATOM_NODE* pad) const;
  virtual void set_input_oct_type(CDB_ATOM_NODE* pad, DEV_OCT_IMPEDANCE_MATCHING_ENUM oct);
  virtual DEV_OCT_IMPEDANCE_MATCHING_ENUM get_output_oct_type(const CDB_ATOM_NODE* pad) const;
  virtual void set_output_oct_type(CDB_ATOM_NODE* pad, DEV_OCT_IMPEDANCE_MATCHING_ENUM oct);
  virtual bool get_bus_hold(const CDB_ATOM_NODE* atom) const = 0;
  virtual void set_bus_hold(CDB_ATOM_NODE* atom, bool on) = 0;
  virtual bool get_weak_pull_up(const CDB_ATOM_NODE* atom) const = 0;
  virtual void set_weak_pull_up(CDB_ATOM_NODE* atom, bool on) = 0;
  virtual DEV_OUTPUT_DUTY_CYCLE_ENUM get_output_duty_cycle(const CDB_ATOM_NODE* atom) const;
  virtual void set_output_duty_cycle(CDB_ATOM_NODE* atom, DEV_OUTPUT_DUTY_CYCLE_ENUM value);
  virtual int get_output_duty_cycle_delay(const CDB_ATOM_NODE* pad) const;
  virtual void set_output_duty_cycle_delay(CDB_ATOM_NODE* pad, int delay);
  virtual bool get_user_output_duty_cycle(const CDB_ATOM_NODE* atom) const;
  virtual void set_user_output_duty_cycle(CDB_ATOM_NODE* atom, bool on);
  virtual int get_num_delay_chains(const CDB_ATOM_NODE* atom, DB_DELAY_CHAIN_TYPE type) const = 0;
  virtual DEV_VOLTAGE_ENUM get_voltage_at_power_bonded_vref_pin(unsigned pin, const CDB_ATOM_NETLIST* netlist) const = 0;
  virtual bool has_output_register(const CDB_ATOM_NODE* pad) const = 0;
  virtual bool has_oe_register(const CDB_ATOM_NODE* pad) const = 0;
  virtual bool has_input_register(const CDB_ATOM_NODE* pad) const = 0;
  virtual bool get_out_ff_powers_up(const CDB_ATOM_NODE* pad) const = 0;
  virtual bool get_oe_ff_powers_up(const CDB_ATOM_NODE* pad) const = 0;
  virtual bool get_in_ff_powers_up(const CDB_ATOM_NODE* pad) const = 0;
  // A new-style pad holds no power-up level (its registers do): NOT_SUPPORTED, *level untouched.
  virtual CUT_IO_SUPPORT get_output_powers_up(const CDB_ATOM_NODE* atom, bool* level) const = 0;
  virtual CUT_IO_SUPPORT get_oe_powers_up(const CDB_ATOM_NODE* atom, bool* level) const = 0;
  virtual CUT_IO_SUPPORT get_input_powers_up(const CDB_ATOM_NODE* atom, bool* level) const = 0;
  virtual bool is_levelshifter_config(const CDB_ATOM_NODE* atom) const = 0;
  virtual bool is_hssi_pin(const CDB_ATOM_NODE* atom) const = 0;
  virtual bool is_hssi_pos(const CDB_ATOM_NODE* pad) const = 0;
  virtual bool is_hssi_neg(const CDB_ATOM_NODE* pad) const = 0;
  virtual void set_hssi_pos(CDB_ATOM_NODE* pad, bool on) = 0;
  virtual void set_hssi_neg(CDB_ATOM_NODE* pad, bool on) = 0;
  // The complement pad; null when none is set or the id names no atom of the netlist. The atom the
  // id names is returned whatever it is: one read from a file may be no pad.
  virtual CDB_ATOM_NODE* get_complement_io(const CDB_ATOM_NODE* atom) const = 0;
  virtual void set_complement_io(CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* complement) = 0;
  virtual CUT_IO_SUPPORT cut_support_unavailable() const = 0;
  virtual bool is_pll_compensated(const CDB_ATOM_NODE* atom) const = 0;
  virtual void set_pll_compensated(CDB_ATOM_NODE* atom, bool on) = 0;
  // Reads the pad's IS_DQS, as is_delay_chain_applicable does for the input chains (a pad without
  // it is reported and is no DQS pin).
  virtual bool has_input_path_to_core(const CDB_ATOM_NODE* atom) const = 0;
  virtual CUT_IO_SUPPORT feature_unsupported_for_family() const = 0;
  virtual bool is_delay_chain_applicable(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM setting) const = 0;
  // The setting's datum; 0 when the atom does not hold it.
  virtual unsigned get_delay_chain_setting(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM setting) const = 0;
  virtual std::string get_delay_chain_setting_string(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM setting) const = 0;
  virtual bool is_dq(const CDB_ATOM_NODE* atom) const;
  virtual bool is_dqs(const CDB_ATOM_NODE* atom) const;
  virtual void set_dq(CDB_ATOM_NODE* atom, bool on);
  virtual void set_dqs(CDB_ATOM_NODE* atom, bool on);
  virtual bool is_rup_or_rdown_pin(const CDB_ATOM_NODE* atom) const;
  virtual bool is_vio(const CDB_ATOM_NODE* atom) const;
  virtual DEV_IO_STANDARD_ENUM get_io_standard(const char* name);
  virtual DEV_IO_STANDARD_ENUM get_io_standard(const CDB_ATOM_NODE* atom) const;
  // Making IO atoms of a family (the atom factory's family table, cdb_family_atom_types.def, gives
  // the family's types). An atom lives in a netlist's arena, so it is made in `netlist`, or, when
  // that is null, in a netlist the library keeps for IO atoms made without one. The pad's direction bit
  // follows the mode (0 input, 1 output, 2 bidirectional). The base bodies refuse (internal errors).
  virtual CDB_ATOM_NODE* create_io_atom(MEM_SEGMENT* segment, IO_MODE_ENUM mode, DEV_FAMILY_ENUM family,
                                        CDB_ATOM_NETLIST* netlist = nullptr) = 0;
  virtual CDB_ATOM_NODE* create_pad_atom(MEM_SEGMENT* segment, IO_MODE_ENUM mode, DEV_FAMILY_ENUM family,
                                         CDB_ATOM_NETLIST* netlist = nullptr);
  virtual CDB_ATOM_NODE* create_ibuf_atom(MEM_SEGMENT* segment, DEV_FAMILY_ENUM family,
                                          CDB_ATOM_NETLIST* netlist = nullptr);
  virtual CDB_ATOM_NODE* create_obuf_atom(MEM_SEGMENT* segment, DEV_FAMILY_ENUM family,
                                          CDB_ATOM_NETLIST* netlist = nullptr);
  // The pin's output-enable group (assignment OUTPUT_ENABLE_GROUP on its instance, inherited); -1
  // when none is assigned.
  virtual int get_output_enable_group_id(CDB_ATOM_NODE* pin) const;

  // ---- attributes a loaded design may lack ----
  // An IO cell the tool chain made was given these attributes; a pad, buffer or PMA read from a
  // netlist file may not have been. Their getters (is_io_reserved_pin and is_io_reserved_pin_type,
  // get_bus_hold, get_weak_pull_up, is_hssi_pos/neg, get_complement_io, is_pll_compensated, is_dq,
  // is_dqs, get_slew_rate, get_open_drain, get_deemphasis, get_io_standard,
  // get_hssi_pma_oct_setting of a transmit PMA) answer where the atom they read holds none (or, for
  // PM_TERM_SEL, one they have no mapping of): they report that atom once per call
  // (ECUT_ATOM_CONTENT_NOT_SUPPORTED, "it holds no valid CGA_BOOL_IS_DQS: read as false") and answer
  // as for the attribute's "none": not reserved, off, false, no complement, a slew rate of -1,
  // de-emphasis off, DEV_IO_STANDARD_INVALID, termination not known (DEV_OCT_IMPEDANCE_MATCHING_INVALID).
  enum class ATTRIBUTE {
#define CUT_IO_ATTRIBUTE(name, stem, kind, id, where, limit) name,
#include "cut_io_attributes.def"
#undef CUT_IO_ATTRIBUTE
  };
  // The attribute (its catalogue name, "CGA_INT_SLEW_RATE") of the first of `attributes` whose
  // getter, called on `atom`, would find no value it takes where it reads it (BUS_HOLD on the pad's input
  // buffer, else its output buffer; OPEN_DRAIN on the pad's output buffer; the others on the atom);
  // "" when every one has its value or answers without one (a dynamic atom's parameters, a pad
  // without output buffer for OPEN_DRAIN). A tool asks it to take a missing value as its own answer
  // without the getter's report (a pad without PLL_COMPENSATED is not compensated, quietly). The getters' checks of the kind
  // of atom they are given are not asked about: they stay internal errors. Reads as the new-style IO
  // does (every family's utility object is).
  static std::string get_missing_attribute(const CDB_ATOM_NODE* atom,
                                           std::initializer_list<ATTRIBUTE> attributes);
  // True when get_missing_attribute finds every one; otherwise posts ECUT_ATOM_CONTENT_NOT_SUPPORTED
  // naming the atom and the attribute ("it holds no valid CGA_BOOL_IS_DQS"), and false: a tool that
  // would rather skip the atom than take the getter's answer for "none" asks this first.
  static bool has_attributes(const CDB_ATOM_NODE* atom, std::initializer_list<ATTRIBUTE> attributes);

  // ---- pad classes and register assignments ----
  // Whether the pad connects to a UIB (universal interface bus) block: an output pad whose output
  // buffer is fed from a UIB atom's UIB output (or any UIB output with the switch
  // "cut_all_uib_buf_considered_midstack" on), an input pad whose input buffer feeds the UIB fan-out
  // or temperature ports of a UIB or "uib_trans_phy" atom. A pad of neither direction is reported
  // (ECUT_ATOM_CONTENT_NOT_SUPPORTED) and is no UIB pad. Internal errors "atom != nullptr" and
  // "atom->is_io_pad()".
  static bool is_uib_pad(CDB_ATOM_NODE* pad);

  // Reserved pins: the pin's or pad's IO_RESERVED_TYPE (internal error "get_io_reserved_pin_type()
  // can only be called on I/O or IO Pad atoms" for any other atom, a null one included) and the
  // classes on it: programming 2, JTAG 4, transceiver 5, ADC 6; an auto-voltage pin is any of them.
  static CDB_IO_RESERVED_TYPE_ENUM get_io_reserved_pin_type(const CDB_ATOM_NODE* atom);
  bool is_programming_io_atom(const CDB_ATOM_NODE* atom) const;
  bool is_jtag_io_atom(const CDB_ATOM_NODE* atom) const;
  bool is_vhr_reserved_io_atom(const CDB_ATOM_NODE* atom) const;
  bool is_adc_reserved_io_atom(const CDB_ATOM_NODE* atom) const;
  bool is_auto_voltage_pin(const CDB_ATOM_NODE* atom) const;
  // Classes of a pin by the descriptor of its standard on its pad: uses a VREF voltage (other than
  // none), differential, neither. A pin without a device pad, or whose pad offers no descriptor of
  // its standard, is reported (ECUT_ATOM_CONTENT_NOT_SUPPORTED) and is neither VREF nor differential.
  // Internal error "io != NULL && io->is_pin()" (a null atom included).
  static bool is_vrefed_pin(const CDB_ATOM_NODE* pin);
  static bool is_differental_pin(const CDB_ATOM_NODE* pin);
  static bool is_single_ended_pin(const CDB_ATOM_NODE* pin);
  // Whether the pin is wired to the processor system: its output buffer fed by an HPS atom, or its
  // input buffer feeding one. False at once on a device without HPS pins.
  static bool is_hps_pin(const CDB_ATOM_NODE* pin);
  // A transceiver pad's complementary port: 1 in use, 2 not in use, 0 not a transceiver pin of
  // interest (or the switch "hssi_ov3_enable_no_comp_pin" is off). Internal error "pad != nullptr".
  enum CUT_HSSI_PIN_TYPE : int { CUT_HSSI_PIN_NONE = 0, CUT_HSSI_PIN_COMP_USED = 1, CUT_HSSI_PIN_COMP_UNUSED = 2 };
  static CUT_HSSI_PIN_TYPE is_hssi_pin_no_comp(const CDB_ATOM_NODE* pad);
  // The port name of the other polarity: the first of the markers "_P_"/"_N_", "_INP_"/"_INN_",
  // "_P"/"_N" (each the other's complement) found in the name that ends the name or is followed by
  // "_"... is replaced by its complement. False, *complement untouched, when no marker counts.
  static bool get_hssi_complement_port_name(const std::string& name, std::string* complement);
  // Buffer usage of a pad (its buffers) or buffer: in-package pad (6), level-shifter data (4).
  // For the in-package question a boundary port stands for its pad and a pseudo-differential
  // output node for the output buffer it drives; one that leads to none is reported
  // (ECUT_ATOM_CONTENT_NOT_SUPPORTED): false. Internal errors "is_inpackage_pad() must be called on
  // PAD/IBUF/OBUF atom" (and the level-shifter twin) for any other atom, a null one included.
  static bool is_inpackage_pad(const CDB_ATOM_NODE* atom);
  static bool is_levelshifter_data(const CDB_ATOM_NODE* atom);

  // ---- per-pin assignments ----
  // The pin's OUTPUT_PIN_LOAD (OUTPUT_SECONDARY_LOAD when `secondary`) in picofarads: on the pin,
  // else on its preferred output term, else (primary load only) from the IO_STANDARD section of the
  // pin's standard in the current cap instance (the value's leading digits); -1 when none. A
  // negative or unreadable value is ignored with the warning WCUT_CUT_MALFORMED_PIN_ASSIGNMENT naming
  // the pin and the text, and so is an IO_STANDARD section that names no standard. A name the pin or
  // term lacks (a netlist file may leave it unnamed) carries none. Reads the current name manager's
  // cap instance for the sections.
  static int get_io_output_load(CDB_ATOM_NODE* pin, bool secondary);
  // The pin's INPUT_TRANSITION_TIME (on the pin, else on its preferred output term) in the timing
  // model's unit: the last assignment's value; k_no_transition_time when none. A negative value or
  // one beyond an int is ignored with the warning WCUT_CUT_MALFORMED_PIN_ASSIGNMENT. Assignments
  // carry no rise or fall argument here, so `use_argument_5` only picks which default stands.
  static int get_io_input_transition_time(CDB_ATOM_NODE* pin, bool use_argument_5);
  static constexpr int k_no_transition_time = -2147483647;
  // The LVDS data width: family 29 (Halvrin) from the SERDES factor (values 0..7 are widths 3..10,
  // others 0), every other family from the atom's DATA_WIDTH (0, the atom reported, when it holds
  // none). Internal error "atom != nullptr".
  static unsigned get_lvds_data_width(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family);
  static std::string get_lvds_data_width_as_str(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family);
  // The bool assignment on the register's instance name when it is set true there, else its value
  // on the name of the register's preferred output term, else false (a name the atom or term lacks
  // carries none). A register without an output is reported (ECUT_ATOM_CONTENT_NOT_SUPPORTED): false.
  // Internal error "atom_to_check != 0".
  static bool is_io_or_reg_fast_register_ksf(CDB_ATOM_NODE* reg, ACF_VARIABLE_TYPE_ENUM assignment);

  // ---- navigation of an IO cell ----
  static CDB_ATOM_NODE* get_input_buffer(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_output_buffer(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_pad_from_buffer(const CDB_ATOM_NODE* buffer, bool true_leg);
  static CDB_ATOM_ITERM* get_datain_iterm_of_output_or_bidir_atom(const CDB_ATOM_NODE* atom);
  static void get_io_pad_atoms_all_existing_sub_blocks_non_const(const CDB_ATOM_NODE* pad,
                                                                 std::vector<CDB_ATOM_NODE*>* atoms, bool clear);
  static CDB_ATOM_NODE* get_in_ff_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_out_ff_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_oe_ff_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_in_reg_from_ibuf(const CDB_ATOM_NODE* ibuf);
  static CDB_ATOM_NODE* get_out_reg_from_obuf(const CDB_ATOM_NODE* obuf);
  static CDB_ATOM_NODE* get_oe_reg_from_obuf(const CDB_ATOM_NODE* obuf);
  static CDB_ATOM_NODE* get_ddio_in_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_ddio_out_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_ddio_oe_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static int get_ddio_out_count(const CDB_ATOM_NODE* buffer, const CDB_ATOM_ITERM* input,
                                const CDB_ATOM_OTERM* output);
  static int get_ddio_out_count_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static int get_number_of_io_registers(const CDB_ATOM_NODE* pin);
  static CDB_ATOM_NODE* get_pad_from_io_ff(const CDB_ATOM_NODE* reg, bool true_leg);
  static CDB_ATOM_NODE* get_pad_from_ddio(const CDB_ATOM_NODE* ddio, bool true_leg);
  static CDB_IO_REGISTER_MODE_ENUM get_register_mode(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id);
  static CDB_IO_RESET_MODE_ENUM get_reset_mode(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id);
  static bool is_ddio_clock_port_from_dqsbus(const CDB_ATOM_NODE* ddio_in, DB_INPUT_PORT_TYPE port);
  // The boundary port that stands for the pad's pin: the last one up its input 3657 across the
  // hierarchy, else the last one down its output 4830; null when none. The way down is one wire: a
  // branch ends it (the pad reported, ECUT_ATOM_CONTENT_NOT_SUPPORTED) with the port met before.
  static CDB_ATOM_NODE* get_bp_from_io_pad(const CDB_ATOM_NODE* pad);
  static CDB_ATOM_NODE* get_input_pad_from_bp(const CDB_ATOM_NODE* port);
  static CDB_ATOM_NODE* get_output_pad_from_bp(const CDB_ATOM_NODE* port);
  // The user's name of the pin: the hierarchy path of its boundary port, else of the pad.
  static std::string get_user_pin_name(const CDB_ATOM_NODE* pad);
  // The instance name of the same atom (its boundary port, else the pad); null, that atom reported
  // (ECUT_ATOM_CONTENT_NOT_SUPPORTED), when it has none.
  static HDB_INSTANCE_NAME* get_user_pin_iname(const CDB_ATOM_NODE* pad);
  // The current device's pad at the pin's location; null where it has none (a pin read from a
  // netlist file may be placed anywhere, or nowhere), the pin reported (ECUT_ATOM_CONTENT_NOT_SUPPORTED).
  static const DEV_PAD* get_pad_from_io_node(const CDB_ATOM_NODE* pin);
  // The same lookup without the report, for a tool that reports the pin in its own words.
  static const DEV_PAD* find_pad_from_io_node(const CDB_ATOM_NODE* pin);
  static CDB_ATOM_NODE* get_hssi_rx_pma_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_hssi_tx_pma_from_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_pma_from_transceiver_rx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_pma_from_transceiver_tx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_pma_from_transceiver_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  // The receive path has no clock divider: null.
  static CDB_ATOM_NODE* get_clock_divider_from_transceiver_rx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_clock_divider_from_transceiver_tx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  // The receive version for an input pad, the transmit version for an output pad, else null.
  static CDB_ATOM_NODE* get_clock_divider_from_transceiver_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_pll_from_transceiver_rx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_pll_from_transceiver_tx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_pll_from_transceiver_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  // The get_ forms above answer null where the path lacks a piece (the PMA, a reference-clock, data
  // or clock input connected, a driving atom: a transceiver read from a netlist file may lack any)
  // and report the pad (ECUT_ATOM_CONTENT_NOT_SUPPORTED, naming the piece); these find_ forms answer
  // the same without the report, for a tool that asks of pads that may be no transceiver pads. An
  // atom that is no IO pad is the internal error for both.
  static CDB_ATOM_NODE* find_clock_divider_from_transceiver_tx_pad(const CDB_ATOM_NODE* pad,
                                                                   bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* find_pll_from_transceiver_rx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* find_pll_from_transceiver_tx_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* find_pll_from_transceiver_pad(const CDB_ATOM_NODE* pad, bool* complement_leg = nullptr);
  static CDB_ATOM_NODE* get_pll_from_input_pad(const CDB_ATOM_NODE* pad);
  // The first atom fed by output `port` (indexes 0 to 3) of a reference-clock input atom.
  static CDB_ATOM_NODE* get_ref_clock_atom_up_or_down(const CDB_ATOM_NODE* ref_clk_atom, DB_OUTPUT_PORT_TYPE port);
  static CDB_ATOM_NODE* get_atom_via_atom_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);

  // ---- differential and pseudo-differential pairs ----
  // Each check answers true when legal; with `post` the first failed rule posts one error with the
  // atoms concerned as locations, without it nothing is posted. The netlist is never changed.
  // A pseudo-differential node with the buffers on its true and bar outputs (a node without a true
  // output: the buffer linked to the negative one through negbuf_in).
  bool check_legality_for_pseudo_diff_out(CDB_ATOM_NODE* pseudo_diff_out, bool post) const;
  bool check_legality_for_pseudo_diff_out(CDB_ATOM_NODE* pseudo_diff_out, CDB_ATOM_NODE* pos_obuf,
                                          CDB_ATOM_NODE* neg_obuf, bool post) const;
  // Both pads share one standard, differential and neither true-differential-only nor barred.
  bool check_iostd_for_pseudo_diff_out(CDB_ATOM_NODE* pseudo_diff_out, CDB_ATOM_NODE* pos_pad, CDB_ATOM_NODE* neg_pad,
                                       bool post) const;
  // A true differential input or output buffer and the standard of its pads.
  bool check_legality_for_true_diff(CDB_ATOM_NODE* buf, bool post) const;
  // False only when one atom drives both output enables with different inversions.
  bool check_oe_to_have_same_inversion(CDB_ATOM_NODE* obuf, CDB_ATOM_NODE* comp_obuf) const;
  bool is_differential_pos_pad(CDB_ATOM_NODE* atom);
  // An output buffer or pad on the positive (negative) side of a pseudo-differential pair; an
  // unreadable mark counts as false.
  static bool is_pseudo_differential_output_buffer_of_polarity(CDB_ATOM_NODE* atom, bool positive);

  // Marks the pair: HSSI_POS and HSSI_NEG, and each pad's COMPLEMENT_IO naming the other.
  void define_differential_pair(CDB_ATOM_NODE* pos_io_atom, CDB_ATOM_NODE* neg_io_atom);
  // Moves an inversion both buffers' output enables share onto the node's pdiff_oe_in (none of the
  // three tied, the node's not inverted yet); anything else is left alone.
  void move_oe_inverter_to_pseudo_diff_atom(CDB_ATOM_NODE* pseudo_diff_out);
  // The pad on the other leg of the pad's true differential buffer (its input buffer when the pad's
  // COMPLEMENT_PAD_FROM_INPUT is set, else its output buffer: a pad without the mark, as synthesis
  // writes them, goes through its output buffer); *on_bar tells which leg the pad is on.
  static CDB_ATOM_NODE* get_complement_pad_atom_if_exists(const CDB_ATOM_NODE* pad_atom, bool* on_bar);
  // The pad on the other side of the pseudo-differential node driving the pad's buffer; null with
  // *node_without_complement when the node has no usable partner there.
  CDB_ATOM_NODE* get_complement_pad_connected_to_pseudo_diff_atom(const CDB_ATOM_NODE* pad_atom, bool* is_neg,
                                                                  bool* node_without_complement);
  // The node's buffer on its bar (negative) or true output; the linked form's positive buffer when
  // the node has no true output.
  static CDB_ATOM_NODE* get_obuf_from_pseudo_diff_atom(CDB_ATOM_NODE* pseudo_diff_out, bool negative);
  // The node driving the buffer's data input (*is_neg: from its bar output), or through the link of
  // a pure dynamic buffer; null when none. `is_neg` may be null.
  static CDB_ATOM_NODE* get_pseudo_diff_output_from_obuf(CDB_ATOM_NODE* obuf, bool* is_neg);
  // The output buffer driving the pad named by the atom's (or its buffer's pad's) COMPLEMENT_IO.
  static CDB_ATOM_NODE* get_output_buffer_from_complement_io(CDB_ATOM_NODE* atom);

  // ---- building and converting differential pairs ----
  // Each member below decides everything it needs (names, refusals, the terms of the atoms it
  // edits) before it edits anything: a refusal (a name the user holds, data from another netlist,
  // a pad without a suitable buffer, no splitter partner) returns null with the netlist and the
  // name tree unchanged. Every atom made is appended to *new_atoms in creation order.
  // The missing complement of a pin marked HSSI_POS (the negative pin) or HSSI_NEG (the positive
  // one): an output pin without `true_diff` gets a negative pad, a second output buffer and a
  // pseudo-differential node; any other pin a pad on its buffers' other leg.
  CDB_ATOM_NODE* create_lvds_complement_atom(MEM_SEGMENT* segment, CDB_ATOM_NODE* lvds_io_atom,
                                             bool true_diff, std::vector<CDB_ATOM_NODE*>* new_atoms);
  // A pad and output buffer on the free output of the node that drives the pad's buffer.
  CDB_ATOM_NODE* legalize_splitter_missing_complement_pad(MEM_SEGMENT* segment, CDB_ATOM_NODE* pad_atom,
                                                          bool is_neg,
                                                          std::vector<CDB_ATOM_NODE*>* new_atoms);
  // The complement of a pseudo-differential output pin: through a node, by splitting a true
  // differential output buffer (refused with *legal false when its output enable is driven), or by
  // converting a splitter (two buffers on one signal, one inverted) into a node.
  CDB_ATOM_NODE* get_complement_pad_atom_for_pseudo_diff_output_if_exists(
      MEM_SEGMENT* segment, const CDB_ATOM_NODE* pad_atom, bool* is_neg, bool* legal,
      bool* node_without_complement, std::vector<CDB_ATOM_NODE*>* new_atoms);

  // ---- clock-path (CPA) analysis atom sets ----
  // Core end points reached from the seeds, forwards through fan-outs (never through core_clk_out
  // or outputs used as 15210, 21176, 17211) and backwards through sources, passing through logic
  // cells (each visited once per walk, so rings end). A RAM or DSP block next to the walk posts
  // ECUT_M20KDSP_IN_CPA_CONNECTION(_THROUGH_LCELL) and makes the answer false unless the switch
  // a2t_allow_ram_dsp_in_cpa_compensation is on; it is collected either way.
  static bool add_core_atoms_for_cpa_analysis(const std::vector<CDB_ATOM_NODE*>& seeds,
                                              KTL_HASH_SET_LITE<CDB_ATOM_NODE*>& end_points);
  // Appends the atom, the tile controllers of the IOPLLs cascaded on its IOPLL's reference clock
  // (each direction stops at a reference clock met again), and the IO 12-lane atoms those drive.
  // Always true; broken connectivity is an internal error.
  static bool add_periphery_lane_tc_atoms_for_cpa_analysis(CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>& atoms);
  // Appends the SERDES DPA atoms loaded from the atom's IOPLL (load-enable sources on its outputs
  // 4388, indexes 0 and 1; an index the IOPLL lacks loads nothing).
  static void add_periphery_serdes_atoms_for_cpa_analysis(CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>& atoms);

  // ---- IO standards, termination, current strength ----
  using ENUM_SYMBOL = CGA_ENUM_VALUE_SYMBOL;
  static ENUM_SYMBOL io_std_enum_to_symbol(DEV_IO_STANDARD_ENUM standard);
  static ENUM_SYMBOL io_std_enum_to_symbol_ydk(DEV_IO_STANDARD_ENUM standard);
  static DEV_IO_STANDARD_ENUM io_std_symbol_to_enum(ENUM_SYMBOL symbol);
  static DEV_IO_STANDARD_ENUM io_std_symbol_to_enum_ydk(ENUM_SYMBOL symbol);
  static DEV_IO_STANDARD_ENUM get_atom_io_std_using_cga(const CDB_ATOM_NODE* atom);
  static DEV_IO_STANDARD_ENUM get_io_standard_from_buffer(const CDB_ATOM_NODE* buffer);
  static void set_io_standard_on_buffer(CDB_ATOM_NODE* buffer, DEV_IO_STANDARD_ENUM standard);
  // table must have DEV_IO_STANDARD_MAX entries; a null pad_info means the current device's.
  static void find_default_io_std_descriptor(const DEV_IO_STANDARD_DESC** table, const DEV_PAD_INFO* pad_info);
  static int get_io_std_reporting_default_output_load(DEV_IO_STANDARD_ENUM standard);
  static bool is_hssi_only_io_standard(DEV_IO_STANDARD_ENUM standard);

  static bool is_25_ohm_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct);
  static bool is_50_ohm_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct);
  static bool is_differential_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct);
  static bool is_vhr_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct);
  static bool is_hssi_only_oct_impedance(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct);
  static bool is_series_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct);
  static bool is_parallel_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct);
  static bool is_calibrated_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct);
  static void get_oct_value_string(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct, std::string& out);
  static int get_oct_value(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct);
  static DEV_OCT_IMPEDANCE_MATCHING_ENUM translate_to_calibrated_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct);
  static DEV_OCT_IMPEDANCE_MATCHING_ENUM translate_to_non_calibrated_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct);
  // The descriptor flag saying whether a standard supports the value; -1 when there is none.
  static DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM translate_dev_oct_to_dev_io_std_desc_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct);
  // Whether the pad supports the termination for the pin's standard; posts an error unless quiet.
  static bool is_oct_supported(const CDB_ATOM_NODE* pin, DEV_OCT_IMPEDANCE_MATCHING_ENUM oct, const DEV_PAD* pad,
                               bool quiet);
  // The termination of a transceiver PMA; DEV_OCT_IMPEDANCE_MATCHING_INVALID for a receive PMA, whose
  // termination the netlist does not describe.
  static DEV_OCT_IMPEDANCE_MATCHING_ENUM get_hssi_pma_oct_setting(const CDB_ATOM_NODE* pma);
  // False when there is no PMA, the pad is the negative leg, or the PMA's termination is not known.
  static bool get_hssi_rx_pma_oct_setting_from_pad(const CDB_ATOM_NODE* pad, DEV_OCT_IMPEDANCE_MATCHING_ENUM& out);
  static bool get_hssi_tx_pma_oct_setting_from_pad(const CDB_ATOM_NODE* pad, DEV_OCT_IMPEDANCE_MATCHING_ENUM& out);

  static DEV_CURRENT_STRENGTH_ENUM get_current_strength_oct(const CDB_ATOM_NODE* atom);
  static void set_current_strength_oct(CDB_ATOM_NODE* atom, DEV_CURRENT_STRENGTH_ENUM strength);
  static DEV_CURRENT_STRENGTH_ENUM translate_current_strength_type_common(const DEV_IO_STANDARD_DESC* desc,
                                                                          DEV_CURRENT_STRENGTH_ENUM strength);
  static DEV_CURRENT_STRENGTH_ENUM translate_current_strength_type_common_for_new_families(
      DEV_IO_STANDARD_ENUM standard, DEV_CURRENT_STRENGTH_ENUM strength, const DEV_PAD* pad);
  static bool resolve_drive_strength(const DEV_IO_STANDARD_DESC* desc, DEV_CURRENT_STRENGTH_ENUM& strength,
                                     DEV_OCT_IMPEDANCE_MATCHING_ENUM& oct);
  static bool is_drive_strength_supported(const CDB_ATOM_NODE* pin, DEV_CURRENT_STRENGTH_ENUM strength,
                                          const DEV_PAD* pad);
  // Pull-up and pull-down bits of a pad from its own settings (a pad without an output buffer, or a
  // descriptor without tables, leaves them untouched).
  void setup_bitlevel_drive_strengths(const DEV_IO_STANDARD_DESC* desc, CDB_ATOM_NODE* pad, int* up, int* down) const;
  static void setup_bitlevel_drive_strengths(const DEV_PAD* pad, DEV_IO_STANDARD_ENUM standard,
                                             DEV_CURRENT_STRENGTH_ENUM strength, int* up, int* down);
  // Bits of a placed pad, programming-interface pads included (the pad's programming tables by
  // mode and standard, or its one programming standard and strength); a reserved output driving a
  // constant gets 255 both ways (an output buffer without its data input drives none: it is
  // reported, ECUT_ATOM_CONTENT_NOT_SUPPORTED). True when the pad was treated as a
  // programming-interface pad. A pad atom without an output buffer: false, outputs untouched. Reads
  // the pin's IO_RESERVED_TYPE once (a pin without it is reported and not reserved), and stops where
  // the device pad has no descriptor of the pin's standard: a tool on a loaded design asks the pad's
  // get_io_standard_desc_by_enum(get_atom_io_std_using_cga(pin)) first.
  bool setup_bitlevel_drive_strengths(CDB_ATOM_NODE* pad_atom, const DEV_PAD* pad, DEV_CURRENT_STRENGTH_ENUM strength,
                                      CDB_MGR_PROGRAMMING_MODE_ENUM mode, int* up_bits, int* dn_bits) const;

  // ---- electrical settings ----
  static int get_slew_rate(const CDB_ATOM_NODE* atom);
  static void set_slew_rate(CDB_ATOM_NODE* atom, int rate);
  static int get_vod(const CDB_ATOM_NODE* atom);
  static void set_vod(CDB_ATOM_NODE* atom, int vod);
  static int get_tx_equalization(const CDB_ATOM_NODE* atom);
  static void set_tx_equalization(CDB_ATOM_NODE* atom, int level);
  static CDB_TX_EQ_CTRL_ENUM get_deemphasis(const CDB_ATOM_NODE* atom);
  static void set_deemphasis(CDB_ATOM_NODE* atom, CDB_TX_EQ_CTRL_ENUM value);
  static ENUM_SYMBOL get_rx_equalization(const CDB_ATOM_NODE* atom);
  static void set_rx_equalization(CDB_ATOM_NODE* atom, ENUM_SYMBOL value);
  static bool get_schmitt_trigger(const CDB_ATOM_NODE* atom);
  static void set_schmitt_trigger(CDB_ATOM_NODE* atom, bool on);
  static bool get_weak_pull_down(const CDB_ATOM_NODE* atom);
  static void set_weak_pull_down(CDB_ATOM_NODE* atom, bool on);
  static bool get_open_drain(const CDB_ATOM_NODE* atom);
  static void set_open_drain(CDB_ATOM_NODE* atom, bool on);
  static int get_rzq_id(const CDB_ATOM_NODE* atom);
  static void set_rzq_id(CDB_ATOM_NODE* atom, ENUM_SYMBOL value);
  static int get_rzq_cycle(const CDB_ATOM_NODE* atom, int index, const std::string& label);
  static void set_rzq_cycle(CDB_ATOM_NODE* atom, int index, const std::string& label, const std::string& cycle);

  // ---- delay chains ----
  static ACF_VARIABLE_TYPE_ENUM get_delay_chain_acf_variable(CGA_UINT_DATA_ENUM setting);
  static ACF_VARIABLE_TYPE_ENUM get_delay_chain_acf_variable(DB_DELAY_CHAIN_TYPE type);
  static CGA_BOOL_DATA_ENUM get_delay_chain_cga_bool_enum(CGA_UINT_DATA_ENUM setting);
  static DEV_BASIC_INFO_BOOL_DATA_ENUM get_delay_chain_dev_bool_enum(CGA_UINT_DATA_ENUM setting);
  static DEV_BASIC_INFO_INT_DATA_ENUM get_delay_chain_dev_max_delay_value_enum(CGA_UINT_DATA_ENUM setting);
  static int get_delay_chain_dtm_enum(CGA_UINT_DATA_ENUM setting);
  static int get_max_pad_to_core_delay_chains(DEV_FAMILY_ENUM family);
  static CDB_ATOM_NODE* get_ibuf_from_input_delay_chain(const CDB_ATOM_NODE* atom);
  static CDB_ATOM_NODE* get_obuf_from_oe_delay_chain(const CDB_ATOM_NODE* atom);
  static CDB_ATOM_NODE* get_obuf_from_output_delay_chain(const CDB_ATOM_NODE* atom);
  static bool is_io_delay_chain(const CDB_ATOM_NODE* atom);
  static bool is_io_input_delay_chain(const CDB_ATOM_NODE* atom);
  static bool is_io_oe_delay_chain(const CDB_ATOM_NODE* atom);
  static bool is_io_output_delay_chain(const CDB_ATOM_NODE* atom);
  static void set_io_delay_chain_value(CDB_ATOM_NODE* atom, int value);

  // ---- banks, device IO features, voltages ----
  // UIDs compare whole and in any letter case; nothing is allocated per lookup.
  static int get_bank_id_from_uid(const std::string& uid);
  static void get_bank_ids_from_uid_by_loop_all_pads(const std::string& uid, std::set<int>& banks);
  static bool get_bank_name_from_uid(const std::string& uid, std::string& name);
  static void get_bank_names_from_uid_by_loop_all_pads(const std::string& uid, std::set<std::string>& names);
  static int get_sub_bank_id_from_uid(const std::string& uid, IO96_SUB_BANK_POSITION position);
  static bool is_transceiver_bank(int bank);
  static bool is_transceiver_bank_bonded(int bank);
  static void find_io_banks_bonded(bool* banks, int bank_count);
  static bool device_has_dqs_in_buffer_reduction();
  static bool is_device_hv_phase2();
  // Whether the top-level block that holds the block (the block itself when none holds it) is of the
  // element kind, compared as 16-bit values. False for an id that is no block of the die, and for a
  // null hierarchy or die (a device without routing data has no device-graph view of its die).
  static bool is_block_gid_under_top_level_block_type(unsigned block_gid, DEV_ELEMENT_ENUM element,
                                                      const PVKN_PLACE_BLOCK_HIERARCHY_INFO* hierarchy,
                                                      const PVKN_DIE_INFO* die);
  static bool is_current_configuration_pad(const DEV_PAD* pad, const DEV_PAD_INFO* pad_info, DEV_FAMILY_ENUM unused,
                                           CDB_MGR_PROGRAMMING_MODE_ENUM mode);
  // Flag arrays hold DEV_VOLTAGE_MAX entries; DEV_VOLTAGE_MULTIPLE when a supply has several.
  static DEV_VOLTAGE_ENUM get_power_supply_voltage(const DEV_PKG_INFO* package, DEV_POWER_SUPPLY_ENUM supply,
                                                   bool* voltages);
  // The voltage the compilation's chip entry holds for the supply at the pins of the bank (pins of
  // that power type, or powering every supply); 1 when none does. The chip entry is that of the
  // design whose name space is `cap` (KHD_ROOT's design of the attached facade). Internal errors for
  // a negative bank, no package, no name space, no design of the name space ("db_entries != NULL"),
  // a pin without bank, and two voltages in one bank.
  DEV_VOLTAGE_ENUM get_voltage_at_io_bank(int bank, DEV_POWER_SUPPLY_ENUM supply, const DEV_PKG_INFO* package,
                                          HDB_NAMESPACE* cap) const;
  // VCCIO of the bank, else the high-voltage VCCIO supply's.
  DEV_VOLTAGE_ENUM get_vccio_voltage_at_io_bank(int bank, const DEV_PKG_INFO* package, HDB_NAMESPACE* cap) const;
  DEV_VOLTAGE_ENUM get_voltage_at_power_bonded_vref_pin_for_new_families(unsigned pin,
                                                                         const CDB_ATOM_NETLIST* netlist) const;
  static bool is_vccio_powered(const DEV_PAD* pad, DEV_FAMILY_ENUM family);
  static bool is_vccpgm_powered(const DEV_PAD* pad, DEV_FAMILY_ENUM family);

  // ---- tables built when the library loads ----
  static const REGEX& s_gpio_calibrated_parallel_regexp();
  static const REGEX& s_gpio_calibrated_series_regexp();
  static const REGEX& s_gpio_non_calibrated_parallel_regexp();
  static const REGEX& s_gpio_non_calibrated_series_regexp();
  static const REGEX& s_gpio_plain_calibrated_series_regexp();

 protected:
  CUT_ATOM_IO(MEM_SEGMENT* segment, DEV_FAMILY_ENUM family) : m_segment(segment), m_family(family) {}

 private:
  // Rules of a pseudo-differential pair: single-ended buffers, one pin direction, agreeing input
  // paths, output enables (on the node when it implements pdiff_oe_in, else by output-enable group).
  bool check_connectivity_for_pseudo_diff_out(CDB_ATOM_NODE* pseudo_diff_out, CDB_ATOM_NODE* pos_obuf,
                                              CDB_ATOM_NODE* neg_obuf, bool post) const;
  static bool check_obuf_for_pseudo_diff_out(CDB_ATOM_NODE* obuf, bool post);
  static bool check_pin_direction_for_pseudo_diff_out(CDB_ATOM_NODE* pos_pad, CDB_ATOM_NODE* neg_pad, bool post);
  static bool check_ibuf_for_pseudo_diff_out(CDB_ATOM_NODE* pos_pad, CDB_ATOM_NODE* neg_pad, bool post);
  bool check_oe_connection_for_pseudo_diff_out(CDB_ATOM_NODE* pseudo_diff_out, CDB_ATOM_NODE* pos_obuf,
                                               CDB_ATOM_NODE* neg_obuf, bool post) const;
  static bool check_oe_connection_from_pseudo_diff_out_to_obuf(CDB_ATOM_NODE* pseudo_diff_out, CDB_ATOM_NODE* obuf,
                                                               DB_OUTPUT_PORT_TYPE oe_port, bool post);
  static bool check_oe_polarity_for_pseudo_diff_out(CDB_ATOM_NODE* pos_obuf, CDB_ATOM_NODE* neg_obuf, bool post);
  bool check_missing_oe_for_pseudo_diff_bidir(CDB_ATOM_NODE* pad, CDB_ATOM_NODE* node, DB_INPUT_PORT_TYPE oe_port,
                                              bool post) const;

  // Pieces of the pair conversions.
  CDB_ATOM_NODE* create_complement_pad(CDB_ATOM_NODE* pad_atom, MEM_SEGMENT* segment,
                                       HDB_INSTANCE_NAME* lvds_complement_io_name, bool positive);
  // The complement's name; null (ECUT_CUT_USR_DEFINE_COMPLEMENT_PIN posted, nothing made) when an
  // atom the user named holds it.
  static HDB_INSTANCE_NAME* create_complement_pad_instance_name(CDB_ATOM_NODE* pad_atom, bool synthesized);
  static void copy_assignments_to_complement_pin(HDB_INSTANCE_NAME* pin_name, HDB_INSTANCE_NAME* new_name);
  CDB_ATOM_NODE* create_complement_obuf(CDB_ATOM_NODE* obuf, MEM_SEGMENT* segment, HDB_INSTANCE_NAME* name);
  CDB_ATOM_NODE* create_new_pseudo_diff_atom(CDB_ATOM_NODE* obuf, MEM_SEGMENT* segment) const;
  void connect_lvds_complement_pin_to_input_buffer(MEM_SEGMENT* segment, CDB_ATOM_NODE* pad_atom,
                                                   CDB_ATOM_NODE* complement, bool to_bar);
  void connect_lvds_complement_pin_to_output_buffer(MEM_SEGMENT* segment, CDB_ATOM_NODE* pad_atom,
                                                    CDB_ATOM_NODE* complement, bool to_bar);
  void connect_lvds_complement_pin_to_io_buffer(MEM_SEGMENT* segment, CDB_ATOM_NODE* pad_atom,
                                                CDB_ATOM_NODE* complement, bool input, bool to_bar);
  static void connect_pos_and_neg_buf(CDB_ATOM_NODE* pos_obuf, CDB_ATOM_NODE* neg_obuf);
  static void move_oe_connection_from_obuf_to_pseudo_diff_out(CDB_ATOM_NODE* pseudo_diff_out,
                                                              CDB_ATOM_NODE* pos_obuf,
                                                              CDB_ATOM_NODE* neg_obuf);
  static void move_dtc_connection_from_obuf_to_pseudo_diff_out(CDB_ATOM_NODE* pseudo_diff_out,
                                                               CDB_ATOM_NODE* pos_obuf,
                                                               CDB_ATOM_NODE* neg_obuf);
  // The second output buffer and the node, appended to the new atoms, their terms checked
  // (`linked`: a node without true output).
  CDB_ATOM_NODE* append_complement_obuf(CDB_ATOM_NODE* obuf, MEM_SEGMENT* segment, HDB_INSTANCE_NAME* name,
                                        std::vector<CDB_ATOM_NODE*>* new_atoms);
  CDB_ATOM_NODE* append_pseudo_diff_atom(CDB_ATOM_NODE* obuf, MEM_SEGMENT* segment, bool linked,
                                         std::vector<CDB_ATOM_NODE*>* new_atoms);
  // False (ECUT_CUT_FANOUT_BETWEEN_DIFF_NETLIST posted) when the pad's output buffer takes its data
  // from another netlist; the buffer's kind and data input are internal errors.
  static bool pseudo_diff_source_allowed(CDB_ATOM_NODE* pad_atom);
  CDB_ATOM_NODE* create_and_connect_pseudo_diff_atom_and_buffer(MEM_SEGMENT* segment,
                                                                HDB_INSTANCE_NAME* lvds_complement_io_name,
                                                                CDB_ATOM_NODE* pad_atom,
                                                                std::vector<CDB_ATOM_NODE*>* new_atoms);
  void split_diff_output_buff_into_pseudo_diff_output_config(MEM_SEGMENT* segment,
                                                             CDB_ATOM_NODE* orig_obuf_atom,
                                                             CDB_ATOM_NODE* complement_pad_atom,
                                                             std::vector<CDB_ATOM_NODE*>* new_atoms);
  CDB_ATOM_NODE* convert_old_style_signal_splitter_into_pseudo_diff_atom(
      MEM_SEGMENT* segment, const CDB_ATOM_NODE* pad_atom, bool* is_neg,
      std::vector<CDB_ATOM_NODE*>* new_atoms);

  MEM_SEGMENT* m_segment;
  DEV_FAMILY_ENUM m_family;
};

// New-style IO: pads, buffers, registers and DDIO atoms are atoms of their own.
class CUT_ATOM_NEW_STYLE_IO : public CUT_ATOM_IO {
 public:
  ~CUT_ATOM_NEW_STYLE_IO() override;

  bool is_io_reserved_pin(const CDB_ATOM_NODE* atom) const override;
  void set_io_reserved_pin(CDB_ATOM_NODE* atom) override;
  void set_io_reserved_pin_type(CDB_ATOM_NODE* atom, CDB_IO_RESERVED_TYPE_ENUM type) override;
  bool is_io_reserved_pin_type(const CDB_ATOM_NODE* atom, CDB_IO_RESERVED_TYPE_ENUM type) const override;
  DEV_CURRENT_STRENGTH_ENUM get_current_strength(const CDB_ATOM_NODE* atom) const override;
  void set_current_strength(CDB_ATOM_NODE* atom, DEV_CURRENT_STRENGTH_ENUM strength) override;
  DEV_CURRENT_STRENGTH_ENUM translate_current_strength_type(DEV_IO_STANDARD_ENUM standard,
                                                            DEV_CURRENT_STRENGTH_ENUM strength,
                                                            const DEV_PAD* pad) const override;
  DEV_OCT_IMPEDANCE_MATCHING_ENUM get_termination(const CDB_ATOM_NODE* atom) const override;
  void set_termination(CDB_ATOM_NODE* atom, DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) override;
  bool get_bus_hold(const CDB_ATOM_NODE* atom) const override;
  void set_bus_hold(CDB_ATOM_NODE* atom, bool on) override;
  bool get_weak_pull_up(const CDB_ATOM_NODE* atom) const override;
  void set_weak_pull_up(CDB_ATOM_NODE* atom, bool on) override;
  int get_num_delay_chains(const CDB_ATOM_NODE* atom, DB_DELAY_CHAIN_TYPE type) const override;
  DEV_VOLTAGE_ENUM get_voltage_at_power_bonded_vref_pin(unsigned pin, const CDB_ATOM_NETLIST* netlist) const override;
  bool has_output_register(const CDB_ATOM_NODE* pad) const override;
  bool has_oe_register(const CDB_ATOM_NODE* pad) const override;
  bool has_input_register(const CDB_ATOM_NODE* pad) const override;
  bool get_out_ff_powers_up(const CDB_ATOM_NODE* pad) const override;
  bool get_oe_ff_powers_up(const CDB_ATOM_NODE* pad) const override;
  bool get_in_ff_powers_up(const CDB_ATOM_NODE* pad) const override;
  CUT_IO_SUPPORT get_output_powers_up(const CDB_ATOM_NODE* atom, bool* level) const override;
  CUT_IO_SUPPORT get_oe_powers_up(const CDB_ATOM_NODE* atom, bool* level) const override;
  CUT_IO_SUPPORT get_input_powers_up(const CDB_ATOM_NODE* atom, bool* level) const override;
  bool is_levelshifter_config(const CDB_ATOM_NODE* atom) const override;
  bool is_hssi_pin(const CDB_ATOM_NODE* atom) const override;
  bool is_hssi_pos(const CDB_ATOM_NODE* pad) const override;
  bool is_hssi_neg(const CDB_ATOM_NODE* pad) const override;
  void set_hssi_pos(CDB_ATOM_NODE* pad, bool on) override;
  void set_hssi_neg(CDB_ATOM_NODE* pad, bool on) override;
  CDB_ATOM_NODE* get_complement_io(const CDB_ATOM_NODE* atom) const override;
  void set_complement_io(CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* complement) override;
  CUT_IO_SUPPORT cut_support_unavailable() const override;
  bool is_pll_compensated(const CDB_ATOM_NODE* atom) const override;
  void set_pll_compensated(CDB_ATOM_NODE* atom, bool on) override;
  bool has_input_path_to_core(const CDB_ATOM_NODE* atom) const override;
  CUT_IO_SUPPORT feature_unsupported_for_family() const override;
  bool is_delay_chain_applicable(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM setting) const override;
  unsigned get_delay_chain_setting(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM setting) const override;
  std::string get_delay_chain_setting_string(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM setting) const override;
  bool is_dq(const CDB_ATOM_NODE* atom) const override;
  bool is_dqs(const CDB_ATOM_NODE* atom) const override;
  void set_dq(CDB_ATOM_NODE* atom, bool on) override;
  void set_dqs(CDB_ATOM_NODE* atom, bool on) override;
  using CUT_ATOM_IO::get_io_standard;
  DEV_IO_STANDARD_ENUM get_io_standard(const char* name) override;
  // Internal error: only the implementing class makes IO cells.
  CDB_ATOM_NODE* create_io_atom(MEM_SEGMENT* segment, IO_MODE_ENUM mode, DEV_FAMILY_ENUM family,
                                CDB_ATOM_NETLIST* netlist = nullptr) override;
  // Mode 3 is refused ("Invalid cut IO mode").
  CDB_ATOM_NODE* create_pad_atom(MEM_SEGMENT* segment, IO_MODE_ENUM mode, DEV_FAMILY_ENUM family,
                                 CDB_ATOM_NETLIST* netlist = nullptr) override;
  CDB_ATOM_NODE* create_ibuf_atom(MEM_SEGMENT* segment, DEV_FAMILY_ENUM family,
                                  CDB_ATOM_NETLIST* netlist = nullptr) override;
  CDB_ATOM_NODE* create_obuf_atom(MEM_SEGMENT* segment, DEV_FAMILY_ENUM family,
                                  CDB_ATOM_NETLIST* netlist = nullptr) override;

 protected:
  CUT_ATOM_NEW_STYLE_IO(MEM_SEGMENT* segment, DEV_FAMILY_ENUM family) : CUT_ATOM_IO(segment, family) {}

 private:
  // Default descriptor per standard (DEV_IO_STANDARD_MAX entries), made on first use.
  std::vector<const DEV_IO_STANDARD_DESC*> m_default_descs;
};

class CUT_ATOM_CORIEL_IO final : public CUT_ATOM_NEW_STYLE_IO {
 public:
  CUT_ATOM_CORIEL_IO(MEM_SEGMENT* segment, DEV_FAMILY_ENUM family) : CUT_ATOM_NEW_STYLE_IO(segment, family) {}
  ~CUT_ATOM_CORIEL_IO() override;
  // The IO cell of the family (its IO-cell atom type); mode 3 makes an output cell like mode 1.
  // A family without an IO-cell type: internal error "Encountered unknown family in create_io_atom.".
  CDB_ATOM_NODE* create_io_atom(MEM_SEGMENT* segment, IO_MODE_ENUM mode, DEV_FAMILY_ENUM family,
                                CDB_ATOM_NETLIST* netlist = nullptr) override;
};

// ---- delay-chain utility ----

enum CUT_TIMING_MODEL : int { CUT_SLOW_HOT_MODEL = 0, CUT_SLOW_COLD_MODEL = 1, CUT_FAST_MODEL = 2 };
inline constexpr int CUT_NUMBER_OF_TIMING_MODELS = 3;
// The device timing models the corners use.
enum dat_timing_models : int { DAT_SLOW_MODEL = 0, DAT_FAST_MODEL = 1 };
// Memory-interface pin classes.
enum CUT_DDR_MEMORY_TYPE_ENUM : int { CUT_DDR_NONE = 0, CUT_DDR_DIFF = 1, CUT_DDR_DDIO = 2, CUT_DDR_HSTL = 3, CUT_DDR_SSTL = 4 };

class CUT_DELAY_CHAIN_UTIL {
 public:
  // A new utility for the current device (the arguments are not used); the caller deletes it.
  static CUT_DELAY_CHAIN_UTIL* create_util(MEM_SEGMENT* segment, DEV_FAMILY_ENUM family);
  virtual ~CUT_DELAY_CHAIN_UTIL();
  // Copies would both own one IO utility.
  CUT_DELAY_CHAIN_UTIL(const CUT_DELAY_CHAIN_UTIL&) = delete;
  CUT_DELAY_CHAIN_UTIL& operator=(const CUT_DELAY_CHAIN_UTIL&) = delete;

  virtual const CGA_UINT_DATA_ENUM* get_supported_delay_chain_types() const = 0;
  virtual const CGA_UINT_DATA_ENUM* get_supported_auto_delay_chain_types() const = 0;
  virtual int get_num_supported_delay_chain_types() const = 0;
  virtual int get_num_supported_auto_delay_chain_types() const = 0;
  virtual int get_num_timing_corners_to_model() const = 0;
  virtual const CUT_TIMING_MODEL* get_timing_corners_to_model() const = 0;
  virtual void initialize_delay_chain_timing_corner_information() = 0;
  virtual CGA_UINT_DATA_ENUM get_pin_to_core_dqs_delay_chain_type() const = 0;
  virtual bool has_fine_delay_chain(CGA_UINT_DATA_ENUM setting) const = 0;
  virtual CGA_UINT_DATA_ENUM get_fine_delay_chain_type(CGA_UINT_DATA_ENUM setting) const = 0;
  virtual bool is_fine_delay_chain(CGA_UINT_DATA_ENUM setting) const = 0;
  virtual unsigned get_max_delay_chain_setting(CGA_UINT_DATA_ENUM setting) const = 0;
  virtual unsigned get_default_setting(const CDB_ATOM_NODE* pad, CGA_UINT_DATA_ENUM setting) const = 0;

  static dat_timing_models get_dat_timing_model(CUT_TIMING_MODEL model);
  static const char* get_timing_mondel_type_string(CUT_TIMING_MODEL model);
  CUT_DDR_MEMORY_TYPE_ENUM get_mem_type_index(const CDB_ATOM_NODE* pin, const CDB_ATOM_NODE* partner) const;
  static bool is_dq(const CDB_ATOM_NODE* atom);
  static bool is_dqs(const CDB_ATOM_NODE* atom);
  static bool is_dqsn(const CDB_ATOM_NODE* atom);

 protected:
  CUT_DELAY_CHAIN_UTIL();

  const DEV_BASIC_INFO* m_dev_basic_info = nullptr;
  DEV_FAMILY_ENUM m_family = DEV_FAMILY_INVALID;
  DEV_FAMILY_ENUM m_base_family = DEV_FAMILY_INVALID;
  DEV_SPEED_ENUM m_speed_grade = DEV_SPEED_NONE;
  CGA_INTERFACE* m_cga = nullptr;
  CUT_ATOM_IO* m_cut_atom_io_util = nullptr;
  bool m_optimize_for_all_corners = false;
  bool m_multi_corner = false;
};

class CUT_DELAY_CHAIN_UTIL_DRAVON final : public CUT_DELAY_CHAIN_UTIL {
 public:
  CUT_DELAY_CHAIN_UTIL_DRAVON();
  ~CUT_DELAY_CHAIN_UTIL_DRAVON() override;

  const CGA_UINT_DATA_ENUM* get_supported_delay_chain_types() const override;
  const CGA_UINT_DATA_ENUM* get_supported_auto_delay_chain_types() const override;
  int get_num_supported_delay_chain_types() const override { return 5; }
  int get_num_supported_auto_delay_chain_types() const override { return 4; }
  int get_num_timing_corners_to_model() const override;
  const CUT_TIMING_MODEL* get_timing_corners_to_model() const override;
  void initialize_delay_chain_timing_corner_information() override;
  CGA_UINT_DATA_ENUM get_pin_to_core_dqs_delay_chain_type() const override;
  bool has_fine_delay_chain(CGA_UINT_DATA_ENUM) const override { return false; }
  CGA_UINT_DATA_ENUM get_fine_delay_chain_type(CGA_UINT_DATA_ENUM setting) const override;
  bool is_fine_delay_chain(CGA_UINT_DATA_ENUM) const override { return false; }
  unsigned get_max_delay_chain_setting(CGA_UINT_DATA_ENUM setting) const override;
  unsigned get_default_setting(const CDB_ATOM_NODE* pad, CGA_UINT_DATA_ENUM setting) const override;
};

// An odometer over the settings of cascaded delay chains: digit i runs 0 .. max[i]-1, digit 0 the
// least significant; the step that returns to all zeros sets overflow.
class CUT_CASCADE_CHAIN_VALUE_COUNTER {
 public:
  explicit CUT_CASCADE_CHAIN_VALUE_COUNTER(std::vector<unsigned> max_value);
  CUT_CASCADE_CHAIN_VALUE_COUNTER(const CUT_CASCADE_CHAIN_VALUE_COUNTER&) = default;
  CUT_CASCADE_CHAIN_VALUE_COUNTER& operator=(const CUT_CASCADE_CHAIN_VALUE_COUNTER&) = default;
  virtual ~CUT_CASCADE_CHAIN_VALUE_COUNTER() = default;
  const std::vector<unsigned>& incr();
  bool overflow() const { return m_overflow; }
  const std::vector<unsigned>& reset();

 private:
  std::vector<unsigned> m_current;
  std::vector<unsigned> m_max;
  bool m_overflow = false;
};

// Orders (settings, delay) pairs by increasing delay.
struct CUT_CASCADE_CHAIN_SETTING_DELAY_PAIR_COMP {
  bool operator()(const std::pair<std::vector<unsigned>, int>& a, const std::pair<std::vector<unsigned>, int>& b) const {
    return a.second < b.second;
  }
};
