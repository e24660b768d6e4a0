// RAM block atoms (block RAMs and LUTRAMs) read and written through one utility: parameters per
// port and per family, mode flags, physical clock/enable/clear ports, clock checks and clock-enable
// rewiring, statistics and device queries, the write-mode visitor, logical names and slices, uNOC
// attributes and NOC-initiator tracing, and the LUTRAM conversion test.
#pragma once

// Overview
//   CUT_RAM_UTIL is a class of static members; every member takes the atom first. Attributes are
//   reached through the current family's attribute interface (cga_current_interface()) on every
//   call; what a family has follows from its atom types' schemas in the catalogue, never from a test
//   of the family here. A getter with a default returns it when the atom (or its family) has no
//   value. A getter without one, asked for a parameter the atom's type has but the atom holds no
//   value of (a netlist file may leave one out), reports the atom (ECUT_ATOM_CONTENT_NOT_SUPPORTED,
//   "it holds no <attribute>: read as 0") and answers 0. A getter asked for a parameter the atom's
//   type does not have, and every setter that cannot store, raises an internal error (module "CUT")
//   saying the family is not supported: that is the caller's misuse.
//
//       const unsigned w = CUT_RAM_UTIL::get_data_width(ram, CDB_RAM_PORT_A);
//       if (CUT_RAM_UTIL::ram_mode_is(ram, CDB_RAM_PORT_A, CDB_RAM_DUAL_PORT)) ...
//       CUT_RAM_UTIL::set_ram_mode(ram, CDB_RAM_PORT_BOTH, CDB_RAM_REG_DATA_OUT);
//
//   Ports: every accessor that takes a port reads port B for any value other than CDB_RAM_PORT_A;
//   the flag setters and clearers (and copy_ram_mode) apply CDB_RAM_PORT_BOTH to A and then B.
//   Per-port atoms (the medium embedded RAM block element) keep separate port-A and port-B widths,
//   depths and addresses; other RAM atoms keep one value for both ports.
//
// Costs: no accessor allocates, except those returning vectors or strings by value.
//
// Threads: no member starts threads or takes locks. Getters only read. The logical-name map is
// process-wide and must not be loaded, read and destroyed from two threads at once.

#include <cstdint>
#include <initializer_list>
#include <list>
#include <string>
#include <vector>

#include "platform/catalog/cdb_ram_enums.h"
#include "platform/catalog/db_port_types.h"
#include "platform/device/dev_enums.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"

// Declared only: a caller that reads the device includes dev_device.h (and dev_dk_info.h) itself.
class DEV_DEVICE;
class DEV_DK_INFO;

class HDB_INSTANCE_NAME;
class HDB_NAMESPACE;

// Why a RAM slice cannot become a LUTRAM (ram_slice_can_convert_to_lutram).
enum e_CUT_LUTRAM_CONVERSION_FAILURE_REASON : int {
  LUTRAM_CONVERSION_FAILURE_NONE = 0,
  LUTRAM_CONVERSION_FAILURE_UNKNOWN = 1,
  LUTRAM_CONVERSION_FAILURE_UNSUPPORTED_INPUT_CONNECTED = 2,
  LUTRAM_CONVERSION_FAILURE_ENABLE_TIED_LOW = 3,
  LUTRAM_CONVERSION_FAILURE_READ_ENABLE_TIED_LOW = 4,
  LUTRAM_CONVERSION_FAILURE_PORT_MODE = 7,
  LUTRAM_CONVERSION_FAILURE_SLICE_SHAPE = 8,
  LUTRAM_CONVERSION_FAILURE_ADDRESS_TOO_WIDE = 9,
  LUTRAM_CONVERSION_FAILURE_BYTE_ENABLE = 10,
  LUTRAM_CONVERSION_FAILURE_PORT_B_UNREGISTERED_OUTPUT_CLEAR = 11,
  LUTRAM_CONVERSION_FAILURE_PORT_B_CLOCK_ENABLE_MISMATCH = 12,
  LUTRAM_CONVERSION_FAILURE_MIXED_PORT_FEED_THROUGH = 13,
  LUTRAM_CONVERSION_FAILURE_PORT_A_UNREGISTERED_OUTPUT_CLEAR = 14,
  LUTRAM_CONVERSION_FAILURE_PORT_A_CLOCK_ENABLE_MISMATCH = 15,
  LUTRAM_CONVERSION_FAILURE_OLD_DATA = 16,
  LUTRAM_CONVERSION_FAILURE_NEW_DATA_UNREGISTERED_OUTPUT = 17,
  LUTRAM_CONVERSION_FAILURE_NEW_DATA_OUTPUT_ON_CLOCK1 = 18,
  LUTRAM_CONVERSION_FAILURE_BLOCK_TYPE = 19,
  LUTRAM_CONVERSION_FAILURE_ADDRESS_CLEAR = 20,
  LUTRAM_CONVERSION_FAILURE_PORT_B_READ_CLOCK = 22,
  LUTRAM_CONVERSION_FAILURE_DATA_INPUT_UNDRIVEN = 24,
  LUTRAM_CONVERSION_FAILURE_ECC = 25,
  LUTRAM_CONVERSION_FAILURE_CLOCK_ENABLE_0_USED = 27,
  LUTRAM_CONVERSION_FAILURE_INTRINSIC_ROM = 28,
  LUTRAM_CONVERSION_FAILURE_CONSTANT_ADDRESS = 29,
};

class CUT_RAM_UTIL {
 public:
  CUT_RAM_UTIL() = delete;

  // ---- the plain accessors of cut_ram_accessors.def
#define CUT_RAM_SPLIT_UINT(name, split)                                           \
  static unsigned get_##name(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port); \
  static void set_##name(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, unsigned value);
#define CUT_RAM_PER_PORT_UINT(name, id_a, id_b, failure) CUT_RAM_SPLIT_UINT(name, _)
#define CUT_RAM_ENUM(name, type, id, fallback)           \
  static type get_##name(const CDB_ATOM_NODE* atom); \
  static void set_##name(CDB_ATOM_NODE* atom, type value);
#define CUT_RAM_OPTIONAL_UINT(name, id)                    \
  static unsigned get_##name(const CDB_ATOM_NODE* atom); \
  static void set_##name(CDB_ATOM_NODE* atom, unsigned value);
// An atom whose family has the setting and that holds no value yet reads as 0 through
// get_<name>_or_default, the setting's default (a block not used through the uNOC).
#define CUT_RAM_UNOC_UINT(name, id)  \
  CUT_RAM_OPTIONAL_UINT(name, id)    \
  static unsigned get_##name##_or_default(const CDB_ATOM_NODE* atom);
#include "cut_ram_accessors.def"
#undef CUT_RAM_SPLIT_UINT
#undef CUT_RAM_PER_PORT_UINT
#undef CUT_RAM_ENUM
#undef CUT_RAM_OPTIONAL_UINT
#undef CUT_RAM_UNOC_UINT

  // ---- sizes a loaded design may lack
  // The sizes and address ranges of cut_ram_accessors.def: a block the tool chain made has them, a
  // RAM block read from a netlist file may not (the getters above then report it and read 0).
  enum class SIZE {
#define CUT_RAM_SPLIT_UINT(name, split) name,
#define CUT_RAM_PER_PORT_UINT(name, id_a, id_b, failure) name,
#define CUT_RAM_ENUM(name, type, id, fallback)
#define CUT_RAM_OPTIONAL_UINT(name, id)
#define CUT_RAM_UNOC_UINT(name, id)
#include "cut_ram_accessors.def"
#undef CUT_RAM_SPLIT_UINT
#undef CUT_RAM_PER_PORT_UINT
#undef CUT_RAM_ENUM
#undef CUT_RAM_OPTIONAL_UINT
#undef CUT_RAM_UNOC_UINT
  };
  // The attribute (its catalogue name, "CGA_UINT_DATA_WIDTH") of the first of `sizes` that the
  // atom holds no value of for the port (CDB_RAM_PORT_BOTH: for either), "" when it holds them all:
  // a tool that runs on a loaded design asks before it reads them, so that it reports the atom once
  // in its own words and leaves it out instead of computing with zeros.
  static std::string get_missing_size(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port,
                                      std::initializer_list<SIZE> sizes);

  // ---- settings (the default when the atom has none is named with each enum)
  static CDB_RAM_BLOCK_TYPE_ENUM get_target_block_type(const CDB_ATOM_NODE* atom);  // AUTO
  // Also sets the companion block setting where the current device has one.
  static void set_target_block_type(CDB_ATOM_NODE* atom, CDB_RAM_BLOCK_TYPE_ENUM value);
  static CDB_RAM_PORT_ENUM get_content_view(const CDB_ATOM_NODE* atom);  // CDB_RAM_PORT_NONE
  static void set_content_view(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM value);
  // Both read the switch m20k_allow_use_of_bist_feature; with it off the getter gives FALSE and the
  // setter does nothing.
  static CDB_BIST_ENA_ENUM get_bist_ena(const CDB_ATOM_NODE* atom);
  static void set_bist_ena(CDB_ATOM_NODE* atom, CDB_BIST_ENA_ENUM value);
  // The memory content (empty when the atom has none).
  static std::vector<bool> get_content(const CDB_ATOM_NODE* atom);
  static void set_content(CDB_ATOM_NODE* atom, const std::vector<bool>& value);
  // Empty when the atom names no file.
  static std::string get_mif_filename(const CDB_ATOM_NODE* atom);
  // The width of the atom's ECC status output; 0 when it has none.
  static unsigned get_eccstatus_width(const CDB_ATOM_NODE* atom);
  // False for the one family whose RAMs this utility does not serve.
  static bool family_uses_cut_ram_util(DEV_FAMILY_ENUM family);
  // Logical name (a name of the current name manager; null leaves it unset), file name,
  // the default feed-through mode, and the two ports' flags added to the atom's.
  static void set_user_parameters(CDB_ATOM_NODE& atom, HDB_INSTANCE_NAME* logical_name, const std::string& file_name,
                                  const CDB_RAM_FLAG_SET& port_a_flags, const CDB_RAM_FLAG_SET& port_b_flags);

  // ---- mode flags
  static CDB_RAM_FLAG_SET get_ram_mode(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
  // The operation mode: the first of ROM, DUAL_PORT, SINGLE_PORT, BIDIR_DUAL_PORT, QUAD_PORT set on
  // port A; -1 when none is.
  static CDB_RAM_FLAG_ENUM get_ram_mode(const CDB_ATOM_NODE* atom);
  static bool ram_mode_is(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CDB_RAM_FLAG_ENUM flag);
  // Whether any flag of the set is set on the port.
  static bool ram_mode_is(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, const CDB_RAM_FLAG_SET& flags);
  static void set_ram_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CDB_RAM_FLAG_ENUM flag);
  static void set_ram_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, const CDB_RAM_FLAG_SET& flags);
  static void clear_ram_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CDB_RAM_FLAG_ENUM flag);
  static void clear_ram_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, const CDB_RAM_FLAG_SET& flags);
  // Replaces the port's flags (both ports' for CDB_RAM_PORT_BOTH).
  static void copy_ram_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, const CDB_RAM_FLAG_SET& flags);
  // The first of WRITE_MODE_1, _2, _3 set on the port; -1 when none is.
  static CDB_RAM_FLAG_ENUM get_write_mode(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
  static bool get_same_port_flow_thru(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);

  // ---- physical ports (none is dsym_get_max_enum<DB_INPUT_PORT_TYPE>())
  static DB_INPUT_PORT_TYPE get_physical_port_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static DB_INPUT_PORT_TYPE get_physical_port_clock(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  static DB_INPUT_PORT_TYPE get_physical_port_clock_enable(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static DB_INPUT_PORT_TYPE get_physical_port_clock_enable(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  static DB_INPUT_PORT_TYPE get_physical_port_core_clock_enable(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side);
  static DB_INPUT_PORT_TYPE get_hv_physical_port_clock_enable(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static DB_INPUT_PORT_TYPE get_physical_port_clear(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static DB_INPUT_PORT_TYPE get_physical_port_clear(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  static DB_INPUT_PORT_TYPE get_physical_output_port_clear(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side);
  // The observable output that shows the register of a registered RAM input; its name in *name.
  static DB_OUTPUT_PORT_TYPE get_observable_port_type(DB_INPUT_PORT_TYPE port, std::string& name);

  // ---- clock checks
  // True when the source of an M20K clock input is NOT clean.
  static bool m20k_clock_source_is_clean(const CDB_ATOM_ITERM* clock);
  static bool is_dual_port_ram_using_dual_clocks(const CDB_ATOM_NODE* atom);
  // Whether the uNOC tracing skips the input.
  static bool is_skipping_iterm(const CDB_ATOM_ITERM* iterm);

  // ---- statistics and device queries
  static uint64_t get_num_rambits(const CDB_ATOM_NODE* atom);
  // The bits of 2^address_width words of data_width bits: 0 without data bits, UINT64_MAX where they
  // do not fit in 64 bits (an address of 63 bits or more, or a product past the range).
  static uint64_t memory_bits(uint64_t address_width, uint64_t data_width);
  static int get_lp_fmax(const CDB_ATOM_NODE* atom);
  static int get_emulated_ratio(const CDB_ATOM_NODE* atom);
  static bool is_intrinsic_rom(const CDB_ATOM_NODE* atom);
  // The migration cell of a LUTRAM: the first RAM cell (when the LUTRAM is written or `force_ram`)
  // or ROM cell named after its depth (at least 16) and width, "_FLIP_Y" variant second; -1 when none.
  static int get_dk_id_from_atom_properties(const DEV_DK_INFO* dk_info, const CDB_ATOM_NODE* atom, bool force_ram);
  static DEV_SPEED_ENUM get_device_speed_grade();
  static bool is_rk_device();
  // The unique-id block that holds the atom's placed location; DEV_ILLEGAL_GLOBAL_ID when none.
  static unsigned get_ram_uid_location(const DEV_DEVICE* device, const CDB_ATOM_NODE* atom);

  // ---- logical names and slices
  static HDB_INSTANCE_NAME* get_logical_name(const CDB_ATOM_NODE* atom);
  static const std::string& get_logical_name_str(const CDB_ATOM_NODE* atom, std::string* out);
  // The process-wide map from logical names to the instance names of the RAM atoms that carry them,
  // in walk order, reference counted: one destroy per load, the last one empties it. A load of a
  // netlist the map holds as it is now only counts; a load of another netlist, or of one edited
  // since, adds that netlist's lists (newest answers first) and leaves the lists handed out before
  // as they were: each stays valid until the last destroy. Not locked: one thread at a time.
  static void load_logical_name_map(const CDB_ATOM_NETLIST* netlist);
  static void destroy_logical_name_map();
  // Leaves *out unchanged when the map is not loaded or has no entry for the name.
  static void get_atom_names_by_logical_name(HDB_INSTANCE_NAME* name, const std::list<HDB_INSTANCE_NAME*>** out);
  static CDB_RAM_SLICE_INFO get_slice_info(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* data_out);
  static CDB_RAM_SLICE_INFO get_slice_info(const CDB_ATOM_NODE& atom, CDB_RAM_PORT_ENUM port, uint64_t index);
  static void set_slice_info(CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* data_out, const CDB_RAM_SLICE_INFO& info);
  static void set_slice_info(CDB_ATOM_NODE& atom, CDB_RAM_PORT_ENUM port, uint64_t index, const CDB_RAM_SLICE_INFO& info);
  static uint64_t size_of_slice_info(const CDB_ATOM_NODE& atom, CDB_RAM_PORT_ENUM port);

  // ---- uNOC
  // Empty when the atom has none.
  static std::vector<bool> get_unoc_beats_value(const CDB_ATOM_NODE* atom);
  static void set_unoc_beats_value(CDB_ATOM_NODE* atom, std::vector<bool> value);
  static unsigned get_unoc_graycnt_width() { return 2; }
  static unsigned get_unoc_group_id_width() { return 6; }
  static unsigned get_unoc_raddr_width() { return 11; }
  static unsigned get_unoc_rdataout_width() { return 8; }
  static unsigned get_unoc_waddr_width() { return 9; }
  static unsigned get_unoc_wdatain_width() { return 32; }
  static unsigned get_num_of_m20k_unoc_per_phy_chnl_grp() { return 8; }
  // The atom that drives the RAM's uNOC clock when it is a NOC initiator; null otherwise.
  static CDB_ATOM_NODE* get_noc_initiator_atom(const CDB_ATOM_NODE* atom);
  // The shift between an index within a uNOC group and a physical channel: (index - channel) mod 8.
  static unsigned get_unoc_shift(unsigned index_within_group, int channel);
  // The placement block of the NOC initiator that serves an M20K block, traced back through the
  // routing graph from the block's "unoc_virtual_clk" port along single fan-ins; DEV_ILLEGAL_GLOBAL_ID
  // at a dead end or when the port has no fan-in. A ring of elements ends the trace as a dead end.
  static unsigned get_noc_initiator_gid(unsigned m20k_gid);
  // The physical uNOC channel of an M20K block.
  static int get_physical_unoc_channel_index(unsigned m20k_gid);
  // The shift between a placed RAM's index within its uNOC group and the channel of its M20K block.
  static unsigned get_shift_value_for_unoc(const CDB_ATOM_NODE* atom);

  // ---- LUTRAM conversion
  // True when the slice can become a LUTRAM. On false, *reason (when given) names why.
  static bool ram_slice_can_convert_to_lutram(const CDB_ATOM_NODE* ram_atom,
                                              e_CUT_LUTRAM_CONVERSION_FAILURE_REASON* reason,
                                              bool option_a = false, bool option_b = false);
};

// The slice information of LUTRAM atoms (one value per data-output bit).
class CUT_LUTRAM_UTIL {
 public:
  CUT_LUTRAM_UTIL() = delete;
  static CDB_RAM_SLICE_INFO get_slice_info(const CDB_ATOM_NODE& atom, const CDB_ATOM_OTERM& data_out);
  static void set_slice_info(CDB_ATOM_NODE& atom, const CDB_ATOM_OTERM& data_out, const CDB_RAM_SLICE_INFO& info);
};

// Decides each port's write mode from the atom's other flags and sets it on both ports.
void cut_ram_set_write_mode(CDB_ATOM_NODE* atom);

// Clock-enable rewiring of Velmora III and IV RAM blocks; true when the atom changed.
bool cut_rewire_enable_for_vl3_rams(CDB_ATOM_NODE* atom);
bool cut_rewire_enable_for_vl4_rams(CDB_ATOM_NODE* atom);

// Clock checks of Tavik II medium RAM blocks (RAM atoms of block type medium or auto).
// Whether the side's input clock (clock_1 when the side has CDB_RAM_INPUT_CLOCK1) comes on a global
// network from a clock buffer fed only by PLLs; the switch TAVIKII_ASSUME_ALL_RAM_CLOCKS_FROM_PLL
// makes every clock clean.
bool cut_tavikii_is_meab_clock_signal_clean(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side);
// Whether a bidirectional dual-port block never writes through port A (write enable grounded) and
// never reads through port B, so it works as a simple dual port with the ports' roles swapped.
bool cut_tavikii_is_meab_operating_in_simulated_swapped_sdp_mode(CDB_ATOM_NODE* atom);
// The post-mapping and post-routing legality of these blocks: never legal.
bool cut_tavikii_post_mapping_ram_is_legal(HDB_NAMESPACE* name_space, CDB_ATOM_NODE* atom, bool report);
bool cut_tavikii_post_routing_ram_is_legal(HDB_NAMESPACE* name_space, CDB_ATOM_NODE* atom, bool report);
