// gen_atom_seeds: writes the netlist texts the netlist fuzz targets start from, one atom of
// every atom type of the catalogue (platform/catalog/cdb_atom_types.def) per netlist, each type
// twice: as a netlist reader meets it with nothing but its ports, and with the attributes the
// tools read on atoms of its kind.
//
//   gen_atom_seeds --out DIR
//
// For each atom type T (its debug name in lower case, "dravon_ff"), DIR receives
//   atom_T.json             the atom with every bit of every port of its primitive, unconnected, and
//                           no attribute;
//   atom_T_attributes.json  the same atom with a name on each output, the attributes its type's
//                           schema declares (the RAM blocks) and the attributes of the table below
//                           for the kinds the type has (CDB_KIND_...), each with a valid value, the
//                           ports a check reads where the primitive has no port map, and ports of
//                           other primitives on floating-point and tensor DSP blocks; not written
//                           for a type that has none of these (its text would be the bare one
//                           again);
//   atom_T_any_port.json    the atom with one input and one output at the "any port" numbers (the
//                           size of each port enum), which the reader refuses: the seed of that
//                           refusal;
//   atom_T_limits_N.json    atoms of the type at the limits of its integer attributes (see
//                           limit_texts below), a few to a text;
//   atom_T_refused_names.json  atoms of the type whose names the design's name tree refuses, one of
//                           each kind (see refused_names_netlist below).
// Both of the first two also give the atom one input and one output at the numbers just above the
// "any port" ones, which name no port (a fixed-point DSP block only the input).
// A blackbox gets one input and one output and, in its attributed form, a child netlist holding the
// two boundary ports; a boundary port has no netlist of its own, so its two texts are those of the
// blackbox that holds it. Ports wider than k_port_bits_written are written up to that width: the
// tools look at the low bits of a wide port the same way as at the rest.
//
// DIR also receives pll_limits_*.json: PLLs whose parameter records hold every integer item at the
// type's minimum and maximum, -1 and 0, alone on its PLL (or on its own output, where outputs do not
// meet: each output has a counter of its own), and the items that are summed, subtracted or
// multiplied together at pairs of limits (a counter's high and low, its initial count and tap
// against M's, M and the VCO post-scale, the user's and the real phase shift). Around the items the
// records are ordinary, and each PLL holds the attributes its queries read, with its clk outputs
// clocking registers, so that every query and the whole PLL computation reach the items. A file
// holds four PLLs: each costs the netlist_stages target about a second under the sanitizers.
//
// Every text is read back with the netlist reader before it is written, so a seed is always a file
// the reader accepts, except the "any port" one, which it must refuse at its input port. The output
// depends only on the catalogue and this file.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/ostrel_fstream.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/cdb_ram_enums.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_enums.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_attr_bounds.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_pll_parameters.h"
#include "platform/netlist/cga_interface.h"

namespace {

constexpr unsigned k_port_bits_written = 40;

// One attribute an atom of a kind carries in its attributed form.
struct ATTRIBUTE {
  CDB_ATOM_KIND atom_kind;
  platform::CGA_KIND kind;
  int id;
  long long value;             // BOOL, INT, UINT, ENUM; TIME: nanoseconds; LUTMASK: the mask over `inputs`
  const char* text = nullptr;  // STRING
  unsigned inputs = 0;         // LUTMASK
};

#define A_BOOL(atom_kind, id, v) \
  { CDB_KIND_##atom_kind, platform::CGA_KIND_BOOL, id, v }
#define A_INT(atom_kind, id, v) \
  { CDB_KIND_##atom_kind, platform::CGA_KIND_INT, id, v }
#define A_UINT(atom_kind, id, v) \
  { CDB_KIND_##atom_kind, platform::CGA_KIND_UINT, id, v }
#define A_ENUM(atom_kind, id, v) \
  { CDB_KIND_##atom_kind, platform::CGA_KIND_ENUM, id, v }
#define A_TIME(atom_kind, id, ns) \
  { CDB_KIND_##atom_kind, platform::CGA_KIND_TIME, id, ns }
#define A_STRING(atom_kind, id, t) \
  { CDB_KIND_##atom_kind, platform::CGA_KIND_STRING, id, 0, t }
#define A_LUTMASK(atom_kind, id, n, mask) \
  { CDB_KIND_##atom_kind, platform::CGA_KIND_LUTMASK, id, mask, nullptr, n }

// The attributes the tools read on atoms of each kind: the ones that choose what a tool does (modes,
// widths, clocks, settings of a pin), not every parameter a report lists.
const ATTRIBUTE k_attributes[] = {
    // Logic cells: the LUT and its inputs; the latch description the latch queries read.
    A_LUTMASK(LCELL_COMB, CGA_LUTMASK_LUT_MASK, 4, 0x6996),
    A_UINT(LCELL_COMB, CGA_UINT_NUM_LUT_INPUTS, 4),
    A_BOOL(LCELL_COMB, CGA_BOOL_HAS_LATCH_INFO, 1),
    A_BOOL(LCELL_COMB, CGA_BOOL_IS_LATCH, 1),
    A_STRING(LCELL_COMB, CGA_STRING_LATCH_OUTPUT_PORT, "combout"),
    A_STRING(LCELL_COMB, CGA_STRING_LATCH_FEEDBACK_PORT, "dataa"),
    A_STRING(LCELL_COMB, CGA_STRING_LATCH_ENABLE_PORT, "datab"),
    A_ENUM(LCELL_COMB, CGA_ENUM_PROPAGATE_INVERT, 1),
    A_ENUM(LCELL_COMB, CGA_ENUM_PROPAGATE_TIE_OFF, 1),
    A_LUTMASK(LOGIC_MODULE, CGA_LUTMASK_LUT_MASK, 4, 0x8000),
    A_ENUM(LOGIC_MODULE, CGA_ENUM_LM_QFBK0_ENABLE, 1),
    A_ENUM(LOGIC_MODULE, CGA_ENUM_LM_QFBK1_ENABLE, 1),
    // Registers.
    A_BOOL(FF, CGA_BOOL_BYPASSED, 1),
    A_ENUM(FF, CGA_ENUM_SYNC_MODE, 1),
    A_ENUM(FF, CGA_ENUM_ASYNC_MODE, 1),
    // Fixed-point DSP blocks: mode, port widths, clocks of the register banks, chain and scan use.
    A_ENUM(MAC, CGA_ENUM_OPERATION_MODE, 1),
    A_ENUM(MAC, CGA_ENUM_DSP_MODE, 1),
    A_UINT(MAC, CGA_UINT_AX_WIDTH, 18),
    A_UINT(MAC, CGA_UINT_AY_SCAN_IN_WIDTH, 19),
    A_UINT(MAC, CGA_UINT_AZ_WIDTH, 18),
    A_UINT(MAC, CGA_UINT_BX_WIDTH, 18),
    A_UINT(MAC, CGA_UINT_BY_WIDTH, 19),
    A_UINT(MAC, CGA_UINT_BZ_WIDTH, 18),
    A_UINT(MAC, CGA_UINT_RESULT_A_WIDTH, 37),
    A_UINT(MAC, CGA_UINT_RESULT_B_WIDTH, 37),
    A_UINT(MAC, CGA_UINT_SCAN_OUT_WIDTH, 19),
    A_UINT(MAC, CGA_UINT_CHAIN_INOUT_WIDTH, 64),
    A_UINT(MAC, CGA_UINT_LOAD_CONST_VALUE, 8),
    A_BOOL(MAC, CGA_BOOL_USE_CHAINADDER, 1),
    A_BOOL(MAC, CGA_BOOL_USE_CHAININ, 1),
    A_BOOL(MAC, CGA_BOOL_AY_USE_SCAN_IN, 1),
    A_BOOL(MAC, CGA_BOOL_BY_USE_SCAN_IN, 1),
    A_BOOL(MAC, CGA_BOOL_SIGNED_MAX, 1),
    A_BOOL(MAC, CGA_BOOL_SIGNED_MAY, 1),
    A_BOOL(MAC, CGA_BOOL_SIGNED_MBX, 1),
    A_BOOL(MAC, CGA_BOOL_SIGNED_MBY, 1),
    A_BOOL(MAC, CGA_BOOL_ADDER_SUBTRACT, 1),
    A_BOOL(MAC, CGA_BOOL_PREADDER_SUBTRACT_A, 1),
    A_BOOL(MAC, CGA_BOOL_PREADDER_SUBTRACT_B, 1),
    A_ENUM(MAC, CGA_ENUM_CLEAR_TYPE, 1),
    A_ENUM(MAC, CGA_ENUM_AX_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_AY_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_AZ_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_BX_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_BY_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_BZ_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_OUTPUT_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_OUTPUT_CLKEN, 1),
    A_ENUM(MAC, CGA_ENUM_INPUT_PIPELINE_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_SECOND_PIPELINE_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_ACCUMULATE_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_NEGATE_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_SUB_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_LOAD_CONST_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_COEF_SEL_A_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_COEF_SEL_B_CLOCK, 1),
    A_ENUM(MAC, CGA_ENUM_OPERAND_SOURCE_MAX, 1),
    A_ENUM(MAC, CGA_ENUM_OPERAND_SOURCE_MAY, 1),
    A_ENUM(MAC, CGA_ENUM_OPERAND_SOURCE_MBX, 1),
    A_ENUM(MAC, CGA_ENUM_OPERAND_SOURCE_MBY, 1),
    // Floating-point DSP blocks, on top of what a DSP block has.
    A_ENUM(FP_MAC, CGA_ENUM_FP16_MODE, 1),
    A_ENUM(FP_MAC, CGA_ENUM_ADDER_INPUT_CLOCK, 1),
    A_ENUM(FP_MAC, CGA_ENUM_ADDER_INPUT_CLKEN, 1),
    A_ENUM(FP_MAC, CGA_ENUM_MULT_PIPELINE_CLOCK, 1),
    A_ENUM(FP_MAC, CGA_ENUM_MULT_PIPELINE_CLKEN, 1),
    A_ENUM(FP_MAC, CGA_ENUM_ACCUM_PIPELINE_CLOCK, 1),
    A_ENUM(FP_MAC, CGA_ENUM_ACCUM_ADDER_CLOCK, 1),
    A_ENUM(FP_MAC, CGA_ENUM_FP32_ADDER_A_CLKEN, 1),
    A_ENUM(FP_MAC, CGA_ENUM_FP32_MULT_A_CLKEN, 1),
    A_ENUM(FP_MAC, CGA_ENUM_FP32_MULT_B_CLKEN, 1),
    A_BOOL(FP_MAC, CGA_BOOL_PL_ENABLE_DOUBLE_ACCUM, 1),
    A_BOOL(FP_MAC, CGA_BOOL_PL_FP32_ADDER_SUBTRACT, 1),
    A_UINT(FP_MAC, CGA_UINT_PL_FP16_INPUT_WIDTH, 16),
    // DSP-pravix blocks.
    A_ENUM(DSP_PRAVIX, CGA_ENUM_DSP_MODE, 2),
    A_ENUM(DSP_PRAVIX, CGA_ENUM_DSP_CASCADE, 1),
    A_ENUM(DSP_PRAVIX, CGA_ENUM_DSP_CHAIN_TENSOR, 1),
    A_ENUM(DSP_PRAVIX, CGA_ENUM_DSP_SEL_INT4, 1),
    A_ENUM(DSP_PRAVIX, CGA_ENUM_DSP_FP32_SUB_EN, 1),
    A_ENUM(DSP_PRAVIX, CGA_ENUM_DSP_SIDE_FEED_CTRL, 1),
    // Pads and buffers: the settings of a pin (cut_io_attributes.def).
    A_ENUM(IO_PAD, CGA_ENUM_IO_RESERVED_TYPE, 0),
    A_ENUM(IO_PAD, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVCMOS_18),
    A_ENUM(IO_PAD, CGA_ENUM_CURRENT_STRENGTH, 1),
    A_ENUM(IO_PAD, CGA_ENUM_TERMINATION, 1),
    A_ENUM(IO_PAD, CGA_ENUM_OUTPUT_DUTY_CYCLE, 1),
    A_BOOL(IO_PAD, CGA_BOOL_HSSI_POS, 0),
    A_BOOL(IO_PAD, CGA_BOOL_HSSI_NEG, 0),
    A_INT(IO_PAD, CGA_INT_COMPLEMENT_IO, -1),
    A_BOOL(IO_PAD, CGA_BOOL_PLL_COMPENSATED, 1),
    A_BOOL(IO_PAD, CGA_BOOL_IS_DQ, 1),
    A_BOOL(IO_PAD, CGA_BOOL_IS_DQS, 1),
    A_BOOL(IO_PAD, CGA_BOOL_WEAK_PULL_UP, 1),
    A_BOOL(IO_IBUF, CGA_BOOL_BUS_HOLD, 1),
    A_BOOL(IO_IBUF, CGA_BOOL_WEAK_PULL_UP, 1),
    A_ENUM(IO_IBUF, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVCMOS_18),
    A_BOOL(IO_OBUF, CGA_BOOL_BUS_HOLD, 1),
    A_BOOL(IO_OBUF, CGA_BOOL_OPEN_DRAIN, 1),
    A_INT(IO_OBUF, CGA_INT_SLEW_RATE, 3),
    A_ENUM(IO_OBUF, CGA_ENUM_DE_EMPHASIS, 1),
    A_ENUM(IO_OBUF, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVCMOS_18),
    A_ENUM(XCVR_RX_PMA, CGA_ENUM_PM_TERM_SEL, 1),
    A_ENUM(XCVR_TX_PMA, CGA_ENUM_PM_TERM_SEL, 1),
    A_ENUM(XCVR_RX_PMA, CGA_ENUM_SILICON_REV, 1),
    A_ENUM(XCVR_TX_PMA, CGA_ENUM_SILICON_REV, 1),
    // Clock buffers.
    A_ENUM(CLKBUF, CGA_ENUM_CLOCK_TYPE, 1),
    A_ENUM(CLKBUF, CGA_ENUM_ENABLE_REGISTER_MODE, 1),
    A_ENUM(CLKBUF, CGA_ENUM_ENABLE_REGISTER_POWER_UP, 1),
    A_ENUM(CLKBUF, CGA_ENUM_CLOCK_GATE_ENABLE_TYPE, 1),
    // PLLs: frequencies, compensation and the reference-clock source.
    A_TIME(PLL, CGA_TIME_REFCLK_FREQUENCY, 10),
    A_TIME(PLL, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, 5),
    A_TIME(PLL, CGA_TIME_VCO_FREQUENCY, 1),
    A_ENUM(PLL, CGA_ENUM_COMPENSATION_MODE, 1),
    A_BOOL(PLL, CGA_BOOL_FRACTIONAL_VCO_MULTIPLIER, 1),
    A_INT(PLL, CGA_INT_NUM_SCLKOUT, 1),
    A_ENUM(IOPLL, CGA_ENUM_IOPLL_PLL_CLKIN_0_SRC, 1),
    A_INT(IOPLL, CGA_INT_IOPLL_N_0, 2),
    A_TIME(IOPLL, CGA_TIME_IOPLL_T1_0, 4),
    A_STRING(IOPLL, CGA_STRING_IOPLL_OUTPUT_TEXT_0, "outclk0"),
    A_BOOL(IOPLL, CGA_BOOL_IOPLL_OUTPUT_FLAG_0, 1),
    A_ENUM(CMU_FPLL, CGA_ENUM_CMU_FPLL_REFCLK_SELECT0, 1),
    A_ENUM(CMU_FPLL, CGA_ENUM_CMU_FPLL_PLL_CLKIN_0_SRC, 1),
};

// Ports the checks read on types whose primitive has no port map, given to their attributed form.
struct PORTS_READ {
  CDB_ATOM_TYPE type;
  bool input;
  int port;
  unsigned bits;
};
const PORTS_READ k_ports_read[] = {
    {CDB_ATOM_DRAVON_PRBLOCK_ENUM, true, DB_DATA_IN, 32},    // the PR block's data port
    {CDB_ATOM_DRAVON_VSBLOCK_ENUM, false, DB_DATA_OUT, 12},  // the VS block's dataout
};

// Ports of other primitives that the attributed form of a floating-point or tensor DSP block holds
// as well (a netlist file may give an atom any port).
struct FOREIGN_PORT {
  CDB_ATOM_KIND atom_kind;
  bool input;
  int port;
};
// A logic cell's ports, given only where the block's primitive lacks them.
const FOREIGN_PORT k_foreign_ports[] = {
    {CDB_KIND_FP_MAC, false, DB_COMB_OUT},
    {CDB_KIND_FP_MAC, true, DB_DATA_A},
    {CDB_KIND_DSP_PRAVIX, false, DB_COMB_OUT},
    {CDB_KIND_DSP_PRAVIX, true, DB_DATA_A},
};

// The "any port" numbers (a port enum's size), and the numbers above them, which name no port.
DB_INPUT_PORT_TYPE any_input_port() {
  return static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
}
DB_OUTPUT_PORT_TYPE any_output_port() {
  return static_cast<DB_OUTPUT_PORT_TYPE>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
}
DB_INPUT_PORT_TYPE unnamed_input_port() {
  return static_cast<DB_INPUT_PORT_TYPE>(any_input_port() + 1);
}
DB_OUTPUT_PORT_TYPE unnamed_output_port() {
  return static_cast<DB_OUTPUT_PORT_TYPE>(any_output_port() + 1);
}

// Values of the attributes a RAM block's schema declares: a 32 x 8 block read and written through
// both ports, whose contents and sizes agree.
struct RAM_VALUE {
  platform::CGA_KIND kind;
  int id;
  long long value;
};
const RAM_VALUE k_ram_values[] = {
    {platform::CGA_KIND_UINT, CGA_UINT_DATA_WIDTH, 8},
    {platform::CGA_KIND_UINT, CGA_UINT_ADDRESS_WIDTH, 5},
    {platform::CGA_KIND_UINT, CGA_UINT_FIRST_ADDRESS, 0},
    {platform::CGA_KIND_UINT, CGA_UINT_LAST_ADDRESS, 31},
    {platform::CGA_KIND_UINT, CGA_UINT_FIRST_BIT_NUMBER, 0},
    {platform::CGA_KIND_UINT, CGA_UINT_BYTE_ENA_MASK_WIDTH, 1},
    {platform::CGA_KIND_UINT, CGA_UINT_LOGICAL_RAM_WIDTH, 8},
    {platform::CGA_KIND_UINT, CGA_UINT_LOGICAL_RAM_DEPTH, 32},
    {platform::CGA_KIND_UINT, CGA_UINT_PORT_A_DATA_WIDTH, 8},
    {platform::CGA_KIND_UINT, CGA_UINT_PORT_B_DATA_WIDTH, 8},
    {platform::CGA_KIND_UINT, CGA_UINT_PORT_A_ADDRESS_WIDTH, 5},
    {platform::CGA_KIND_UINT, CGA_UINT_PORT_B_ADDRESS_WIDTH, 5},
    {platform::CGA_KIND_UINT, CGA_UINT_PORT_A_FIRST_ADDRESS, 0},
    {platform::CGA_KIND_UINT, CGA_UINT_PORT_B_FIRST_ADDRESS, 0},
    {platform::CGA_KIND_UINT, CGA_UINT_PORT_A_LAST_ADDRESS, 31},
    {platform::CGA_KIND_UINT, CGA_UINT_PORT_B_LAST_ADDRESS, 31},
    {platform::CGA_KIND_UINT, CGA_UINT_PORT_A_BYTE_ENA_MASK_WIDTH, 1},
    {platform::CGA_KIND_UINT, CGA_UINT_PORT_B_BYTE_ENA_MASK_WIDTH, 1},
    {platform::CGA_KIND_UINT, CGA_UINT_PORT_A_LOGICAL_RAM_WIDTH, 8},
    {platform::CGA_KIND_UINT, CGA_UINT_PORT_B_LOGICAL_RAM_WIDTH, 8},
    {platform::CGA_KIND_UINT, CGA_UINT_PORT_A_LOGICAL_RAM_DEPTH, 32},
    {platform::CGA_KIND_UINT, CGA_UINT_PORT_B_LOGICAL_RAM_DEPTH, 32},
    {platform::CGA_KIND_UINT, CGA_UINT_BYTE_SIZE, 8},
};
constexpr unsigned k_ram_bits = 32 * 8;

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Every bit of every port of the type's primitive (up to `most_bits` bits a port).
void primitive_ports(const CDB_ATOM_DEFINITION& def, std::vector<CDB_IPORT_SLOT>* in,
                     std::vector<CDB_OPORT_SLOT>* out, unsigned most_bits = k_port_bits_written) {
  if (!def.has_wysiwyg_type()) return;
  const CVE_DODIWYG_TYPE wys = def.get_wysiwyg_type();
  const CVE_DODIWYG_PORT_MAP* map = WYS_INFO::get_port_map(wys, 1);
  const unsigned size = WYS_INFO::get_port_map_size(wys, 1);
  for (unsigned i = 0; i < size; ++i) {
    const unsigned bits = std::min(std::max(map[i].width, 1u), most_bits);
    for (unsigned bit = 0; bit < bits; ++bit) {
      const auto index = static_cast<unsigned short>(bit);
      if (map[i].direction == CVE_DODIWYG_PORT_OUTPUT)
        out->push_back({static_cast<DB_OUTPUT_PORT_TYPE>(map[i].port_type), index});
      else
        in->push_back({static_cast<DB_INPUT_PORT_TYPE>(map[i].port_type), index});
    }
  }
}

bool set_value(const CGA_INTERFACE& cga, CDB_ATOM_NODE* atom, platform::CGA_KIND kind, int id,
               long long value, const char* text, unsigned inputs) {
  switch (kind) {
    case platform::CGA_KIND_BOOL:
      return cga.set_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(id), value != 0);
    case platform::CGA_KIND_INT:
      return cga.set_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(id), static_cast<int>(value));
    case platform::CGA_KIND_UINT:
      return cga.set_uint_data(atom, static_cast<CGA_UINT_DATA_ENUM>(id), static_cast<unsigned>(value));
    case platform::CGA_KIND_ENUM:
      return cga.set_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(id), static_cast<int>(value));
    case platform::CGA_KIND_TIME:
      return cga.set_time_data(atom, static_cast<CGA_TIME_DATA_ENUM>(id),
                               BIG_TIME(static_cast<int64_t>(value), BIG_TIME::UNIT_NS));
    case platform::CGA_KIND_STRING:
      return cga.set_string_data(atom, static_cast<CGA_STRING_DATA_ENUM>(id), std::string(text ? text : "x"));
    case platform::CGA_KIND_LUTMASK:
      return cga.set_lutmask_data(atom, static_cast<CGA_LUTMASK_DATA_ENUM>(id), inputs,
                                  static_cast<uint64_t>(value));
    default:
      return false;
  }
}

// A value for an attribute a RAM block's schema declares; false for the kinds a seed leaves out (a
// logical name needs a name tree, slice lists a packing).
bool set_ram_value(const CGA_INTERFACE& cga, CDB_ATOM_NODE* atom, const platform::CGA_SCHEMA_PARAM& param) {
  for (const RAM_VALUE& row : k_ram_values) {
    if (row.kind == param.kind && row.id == param.id)
      return set_value(cga, atom, row.kind, row.id, row.value, nullptr, 0);
  }
  switch (param.kind) {
    case platform::CGA_KIND_UINT:
    case platform::CGA_KIND_ENUM:
    case platform::CGA_KIND_BOOL:
    case platform::CGA_KIND_INT:
      return set_value(cga, atom, param.kind, param.id, 1, nullptr, 0);
    case platform::CGA_KIND_STRING:
      return set_value(cga, atom, param.kind, param.id, 0, "seed.mif", 0);
    case platform::CGA_KIND_BITVEC: {
      std::vector<bool> bits(k_ram_bits);
      for (unsigned i = 0; i < k_ram_bits; ++i) bits[i] = (i * 7 + 3) % 5 < 2;
      return cga.set_bitvec_data(atom, static_cast<CGA_BITVEC_DATA_ENUM>(param.id), bits);
    }
    case platform::CGA_KIND_FLAG: {
      const CDB_RAM_FLAG_SET mode{CDB_RAM_DUAL_PORT, CDB_RAM_REG_INPUT, CDB_RAM_REG_DATA_OUT};
      return cga.set_flag_words(atom, static_cast<CGA_FLAG_DATA_ENUM>(param.id), mode.words().data(),
                                k_cdb_ram_flag_count);
    }
    default:
      return false;
  }
}

int fail(const std::string& why) {
  std::fprintf(stderr, "gen_atom_seeds: %s\n", why.c_str());
  return 1;
}

// The netlist's text, once the netlist reader has read it back.
bool seed_text(const CDB_ATOM_NETLIST& netlist, const std::string& file, std::string* text,
               std::string* error) {
  *text = platform::cdb_netlist_to_json(netlist);
  std::unique_ptr<CDB_ATOM_NETLIST> back;
  return platform::cdb_netlist_from_json(*text, file, &back, error);
}

// The attributes of the attributed form: those the type's schema declares and those of the table
// for the kinds the type has.
bool set_attributes(const CDB_ATOM_DEFINITION& def, const CGA_INTERFACE& cga, CDB_ATOM_NODE* atom,
                    std::string* error) {
  for (const platform::CGA_SCHEMA_PARAM& param : platform::cga_defined_params(def.get_atom_type()))
    (void)set_ram_value(cga, atom, param);
  for (const ATTRIBUTE& row : k_attributes) {
    if (!def.has_kind(row.atom_kind)) continue;
    if (!set_value(cga, atom, row.kind, row.id, row.value, row.text, row.inputs)) {
      *error = std::string(def.get_name()) + " does not take attribute " + std::to_string(row.id) +
               " of kind " + std::to_string(row.kind);
      return false;
    }
  }
  return true;
}

// The netlist of one atom of the type, bare or attributed; a blackbox (which also stands for the
// boundary port) with its child in the attributed form.
std::unique_ptr<CDB_ATOM_NETLIST> seed_netlist(const CDB_ATOM_DEFINITION& def, bool attributed,
                                               const CGA_INTERFACE& cga, std::string* error) {
  auto netlist = std::make_unique<CDB_ATOM_NETLIST>("top");
  const std::string name = lower(def.get_debug_name());
  const CDB_ATOM_TYPE type = def.get_atom_type();
  if (type == CDB_ATOM_BLACKBOX_ENUM || type == CDB_ATOM_BOUNDARY_PORT_ENUM) {
    CDB_ATOM_BLACKBOX* box = netlist->create_blackbox("box", {{DB_DATA_IN, 0}, {unnamed_input_port(), 0}},
                                                      {{DB_DATA_OUT, 0}, {unnamed_output_port(), 0}});
    if (attributed) {
      box->oterm_slot(0)->set_name("box_out");
      netlist->create_child_netlist(box, "inside");
    }
    return netlist;
  }
  std::vector<CDB_IPORT_SLOT> in;
  std::vector<CDB_OPORT_SLOT> out;
  primitive_ports(def, &in, &out);
  in.push_back({unnamed_input_port(), 0});
  // (A fixed-point DSP block's output-register table answers only for its primitive's outputs: it
  // gets no other output.)
  if (!def.has_kind(CDB_KIND_MAC)) out.push_back({unnamed_output_port(), 0});
  for (const FOREIGN_PORT& row : k_foreign_ports) {
    if (!attributed || !def.has_kind(row.atom_kind)) continue;
    const auto has = [&](const auto& slots) {
      return std::any_of(slots.begin(), slots.end(), [&](const auto& slot) { return slot.port == row.port; });
    };
    if (row.input && !has(in)) in.push_back({static_cast<DB_INPUT_PORT_TYPE>(row.port), 0});
    if (!row.input && !has(out)) out.push_back({static_cast<DB_OUTPUT_PORT_TYPE>(row.port), 0});
  }
  for (const PORTS_READ& row : k_ports_read) {
    if (row.type != type || !attributed) continue;
    for (unsigned bit = 0; bit < row.bits; ++bit) {
      if (row.input)
        in.push_back({static_cast<DB_INPUT_PORT_TYPE>(row.port), static_cast<unsigned short>(bit)});
      else
        out.push_back({static_cast<DB_OUTPUT_PORT_TYPE>(row.port), static_cast<unsigned short>(bit)});
    }
  }
  CDB_ATOM_NODE* atom = netlist->create_atom(type, name, in, out);
  if (!attributed) return netlist;
  // (The output that names no port stays unnamed: a type with nothing else to add keeps one text.)
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
    if (!oterm->is_empty_slot() && oterm->get_port_type() != unnamed_output_port())
      oterm->set_name(name + "_out" + std::to_string(slot));
  }
  if (!set_attributes(def, cga, atom, error)) return nullptr;
  return netlist;
}

// The atom with one input and one output at the "any port" numbers, which the reader must refuse
// at the input.
bool any_port_text(const CDB_ATOM_DEFINITION& def, const std::string& file, std::string* text,
                   std::string* error) {
  CDB_ATOM_NETLIST netlist("top");
  const std::string name = lower(def.get_debug_name());
  const CDB_ATOM_TYPE type = def.get_atom_type();
  if (type == CDB_ATOM_BLACKBOX_ENUM || type == CDB_ATOM_BOUNDARY_PORT_ENUM)
    netlist.create_blackbox("box", {{any_input_port(), 0}}, {{any_output_port(), 0}});
  else
    netlist.create_atom(type, name, {{any_input_port(), 0}}, {{any_output_port(), 0}});
  *text = platform::cdb_netlist_to_json(netlist);
  std::unique_ptr<CDB_ATOM_NETLIST> back;
  platform::CDB_NETLIST_FILE_ERROR detail;
  if (platform::cdb_netlist_from_json(*text, file, &back, error, &detail)) {
    *error = "the reader takes a term at the \"any port\" numbers";
    return false;
  }
  const std::string expected =
      "input port: " + std::to_string(any_input_port()) + " stands for any input port; a term needs a port";
  if (detail.what != expected) {
    *error = "refused for another reason: " + *error;
    return false;
  }
  return true;
}

// ---- Names the name tree refuses ----
//
// A netlist file may name an atom with any text, and the design's name tree refuses some: an empty
// text, one holding a control character (DEL, any byte below 0x20), one with an empty level ("a||b",
// "a|"), and every text inside a blackbox whose own name it refused. Such an atom loads and has no
// instance name; every query must answer it. For each type T (its name t),
// atom_T_refused_names.json holds atoms of the type named so:
//   "t\x7f"      (DEL) with the attributed form's attributes and one bit of each port of its
//                primitive; its outputs carry no name of their own, so their paths are refused as
//                well; its first inputs are driven, one each, by its own first output and by the two
//                atoms below, so that the queries that name a driver meet each kind of refused name;
//   "", "t\x01|" (a byte below 0x20 and an empty last level) with the attributes and one output (the
//                primitive's first, else one that names no port), no input;
//   "t"          in the child netlist of a blackbox named "b\x7f", the same;
//   "c||t"       (an empty level and no other fault) with one output and nothing else.
// A blackbox (which also stands for the boundary port) is the DEL-named box with a child netlist
// holding the two boundary ports and a register named "inner", the other texts as boxes with one
// output, a box "c||t", and a box "b" holding a register named "|inner" (a name refused below one
// the tree takes). The atoms hold one bit of each port at most, and the kinds of refused text are
// few: the stages cost per atom and per term under every family (the DEL-named atom of a DSP block
// some seconds of CPU in the sanitizer build, each further bare atom some 40 ms a file, a further
// blackbox with an atom below it about twice that), and a name the tree refused is absent
// whatever the reason. The tests of each area take the other texts (a tab, a leading or a last empty
// level, one below a box the tree takes, a level of a backslash) in their tables, and the seeds of
// the readers that judge a name by its text (design, block and partition imports) hold them.

// The texts a type's atoms take beside the DEL-named one, each refused for its own reason.
std::vector<std::string> refused_texts(const std::string& t) {
  return {"", t + "\x01|"};
}

// The one output of a refused-name atom without its ports.
std::vector<CDB_OPORT_SLOT> one_output(const CDB_ATOM_DEFINITION& def) {
  std::vector<CDB_IPORT_SLOT> in;
  std::vector<CDB_OPORT_SLOT> out;
  primitive_ports(def, &in, &out, 1);
  if (!out.empty()) return {out.front()};
  // (A fixed-point DSP block's output-register table answers only for its primitive's outputs.)
  if (def.has_kind(CDB_KIND_MAC)) return {};
  return {{unnamed_output_port(), 0}};
}

std::unique_ptr<CDB_ATOM_NETLIST> refused_names_netlist(const CDB_ATOM_DEFINITION& def,
                                                        const CGA_INTERFACE& cga, std::string* error) {
  auto netlist = std::make_unique<CDB_ATOM_NETLIST>("top");
  const std::string t = lower(def.get_debug_name());
  const CDB_ATOM_TYPE type = def.get_atom_type();
  if (type == CDB_ATOM_BLACKBOX_ENUM || type == CDB_ATOM_BOUNDARY_PORT_ENUM) {
    CDB_ATOM_BLACKBOX* box = netlist->create_blackbox("b\x7f", {{DB_DATA_IN, 0}}, {{DB_DATA_OUT, 0}});
    CDB_ATOM_NETLIST* inside = netlist->create_child_netlist(box, "inside");
    CDB_ATOM_NODE* reg =
        inside->create_atom(CDB_ATOM_DRAVON_FF_ENUM, "inner", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
    reg->set_wysiwyg_type(platform::WYS_FF_37);
    // The first (empty-named) box drives the DEL-named one.
    CDB_ATOM_BLACKBOX* driver = nullptr;
    for (const std::string& text : refused_texts(t)) {
      CDB_ATOM_BLACKBOX* other = netlist->create_blackbox(text, {}, {{DB_DATA_OUT, 0}});
      if (driver == nullptr) driver = other;
    }
    netlist->connect(driver->oterm_slot(0), box->iterm_slot(0));
    netlist->create_blackbox("c||" + t, {}, {{DB_DATA_OUT, 0}});
    CDB_ATOM_NETLIST* named = netlist->create_child_netlist(netlist->create_blackbox("b", {}, {}), "named");
    named->create_atom(CDB_ATOM_DRAVON_FF_ENUM, "|inner", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}})
        ->set_wysiwyg_type(platform::WYS_FF_37);
    return netlist;
  }
  std::vector<CDB_IPORT_SLOT> in;
  std::vector<CDB_OPORT_SLOT> out;
  primitive_ports(def, &in, &out, 1);
  CDB_ATOM_NODE* del = netlist->create_atom(type, t + "\x7f", in, out);
  std::vector<CDB_ATOM_NODE*> atoms{del};
  for (const std::string& text : refused_texts(t))
    atoms.push_back(netlist->create_atom(type, text, {}, one_output(def)));
  CDB_ATOM_BLACKBOX* box = netlist->create_blackbox("b\x7f", {}, {});
  atoms.push_back(netlist->create_child_netlist(box, "inside")->create_atom(type, t, {}, one_output(def)));
  netlist->create_atom(type, "c||" + t, {}, one_output(def));
  std::vector<CDB_ATOM_OTERM*> drivers;
  for (CDB_ATOM_NODE* atom : atoms) {
    if (!set_attributes(def, cga, atom, error)) return nullptr;
    // (The child's output is of another netlist.)
    if (atom->get_parent_netlist() == netlist.get() && atom->oterm_slot_count() != 0)
      drivers.push_back(atom->oterm_slot(0));
  }
  for (unsigned slot = 0; slot < del->iterm_slot_count() && slot < drivers.size(); ++slot)
    netlist->connect(drivers[slot], del->iterm_slot(slot));
  return netlist;
}

// ---- Integer attributes at their limits ----
//
// A file may give an integer attribute any value its kind holds (a bounded one any value of its row
// in cdb_attr_bounds.def), and the tools add, subtract, multiply and shift them. For each atom type
// with integer attributes (the INT, UINT and ENUM rows of the table above and of the type's schema,
// and the rows of k_limit_attributes), the limit texts hold:
//   for each limit (the kind's minimum and maximum, -1 and 0, each taken into the reader's range),
//   an atom with every integer attribute at the limit, so every two attributes a tool sums are at
//   it together;
//   for each INT and UINT attribute without a bound, an atom with that one at its minimum and one
//   at its maximum, the others at their valid values, so a check that stops on one attribute's
//   value does not hide what another's does.
// The atoms have no ports: the tools' per-port queries cost most of a stage's time (an atom with its
// ports some seconds under the sanitizers, one without next to nothing), and the other texts hold the
// ports.

// Integer attributes the tools read that the attributed form leaves out: further port widths of DSP
// blocks, locations and indices, delays and rails.
const ATTRIBUTE k_limit_attributes[] = {
    A_UINT(MAC, CGA_UINT_CX_WIDTH, 18),
    A_UINT(MAC, CGA_UINT_CY_WIDTH, 18),
    A_UINT(MAC, CGA_UINT_DX_WIDTH, 18),
    A_UINT(MAC, CGA_UINT_DY_WIDTH, 18),
    A_UINT(MAC, CGA_UINT_MODE_SUB_LOCATION, 1),
    A_INT(MAC, CGA_INT_COEF_A_0, 1),
    A_INT(MAC, CGA_INT_COEF_B_0, 1),
    A_INT(LCELL_COMB, CGA_INT_STRUCTURED_CELL_ID, 1),
    A_INT(FF, CGA_INT_STRUCTURED_CELL_ID, 1),
    A_INT(IO_OBUF, CGA_INT_OUTPUT_DUTY_CYCLE_DELAY, 1),
    A_INT(XCVR_RX_PMA, CGA_INT_PM_POWER_RAIL_ER, 1100),
    A_INT(XCVR_TX_PMA, CGA_INT_PM_POWER_RAIL_ER, 1100),
    A_INT(CLKBUF, CGA_INT_PRIMARY_CLOCK, 0),
};

constexpr size_t k_limit_text_bytes = 48 * 1024;
constexpr size_t k_limit_atoms_per_text = 4;

bool is_integer_kind(platform::CGA_KIND kind) {
  return kind == platform::CGA_KIND_INT || kind == platform::CGA_KIND_UINT || kind == platform::CGA_KIND_ENUM;
}

// One integer attribute of a type, with its valid value.
struct INTEGER_ATTRIBUTE {
  platform::CGA_KIND kind;
  int id;
  long long valid;
};

// The type's integer attributes, once each, in the order of the tables.
std::vector<INTEGER_ATTRIBUTE> integer_attributes(const CDB_ATOM_DEFINITION& def) {
  std::vector<INTEGER_ATTRIBUTE> out;
  const auto add = [&](platform::CGA_KIND kind, int id, long long valid) {
    if (!is_integer_kind(kind) || !platform::cga_is_defined(def.get_atom_type(), kind, id)) return;
    for (const INTEGER_ATTRIBUTE& a : out) {
      if (a.kind == kind && a.id == id) return;
    }
    out.push_back({kind, id, valid});
  };
  for (const platform::CGA_SCHEMA_PARAM& param : platform::cga_defined_params(def.get_atom_type())) {
    long long valid = 1;
    for (const RAM_VALUE& row : k_ram_values) {
      if (row.kind == param.kind && row.id == param.id) valid = row.value;
    }
    add(param.kind, param.id, valid);
  }
  for (const ATTRIBUTE& row : k_attributes) {
    if (def.has_kind(row.atom_kind)) add(row.kind, row.id, row.value);
  }
  for (const ATTRIBUTE& row : k_limit_attributes) {
    if (def.has_kind(row.atom_kind)) add(row.kind, row.id, row.value);
  }
  return out;
}

// The four limits as stored words (an int's 32-bit pattern), taken into the reader's range.
std::vector<long long> limit_values(CDB_ATOM_TYPE type, const INTEGER_ATTRIBUTE& a) {
  const bool is_unsigned = a.kind == platform::CGA_KIND_UINT;
  const long long limits[] = {
      is_unsigned ? 0 : std::numeric_limits<int>::min(),
      is_unsigned ? std::numeric_limits<unsigned>::max() : std::numeric_limits<int>::max(), -1, 0};
  uint64_t lowest = 0;
  uint64_t highest = 0;
  (void)platform::cdb_attr_range(type, a.kind, a.id, &lowest, &highest);
  std::vector<long long> out;
  for (const long long limit : limits) {
    const uint64_t word = static_cast<uint32_t>(limit);
    const uint64_t taken = std::clamp(word, lowest, highest);
    const long long value = is_unsigned ? static_cast<long long>(taken) : static_cast<int>(static_cast<uint32_t>(taken));
    out.push_back(value);
  }
  return out;
}

// An atom of the type with the attributed form's values and the given integer values (by index into
// `attributes`, the others at their valid values).
bool add_limit_atom(CDB_ATOM_NETLIST* netlist, const CDB_ATOM_DEFINITION& def, const std::string& name,
                    const std::vector<INTEGER_ATTRIBUTE>& attributes, const std::vector<long long>& values,
                    const CGA_INTERFACE& cga, std::string* error) {
  CDB_ATOM_NODE* atom = netlist->create_atom(def.get_atom_type(), name, {}, {});
  for (const platform::CGA_SCHEMA_PARAM& param : platform::cga_defined_params(def.get_atom_type()))
    (void)set_ram_value(cga, atom, param);
  for (const ATTRIBUTE& row : k_attributes) {
    if (def.has_kind(row.atom_kind)) (void)set_value(cga, atom, row.kind, row.id, row.value, row.text, row.inputs);
  }
  for (size_t i = 0; i < attributes.size(); ++i) {
    if (!set_value(cga, atom, attributes[i].kind, attributes[i].id, values[i], nullptr, 0)) {
      *error = std::string(def.get_name()) + " does not take integer attribute " + std::to_string(attributes[i].id);
      return false;
    }
  }
  return true;
}

// The limit texts of the type, in order; none for a type without integer attributes (and for the
// blackbox and boundary port, which have no attributes of their own).
bool limit_texts(const CDB_ATOM_DEFINITION& def, const CGA_INTERFACE& cga, const std::string& stem,
                 std::vector<std::string>* texts, std::string* error) {
  const CDB_ATOM_TYPE type = def.get_atom_type();
  if (type == CDB_ATOM_BLACKBOX_ENUM || type == CDB_ATOM_BOUNDARY_PORT_ENUM) return true;
  const std::vector<INTEGER_ATTRIBUTE> attributes = integer_attributes(def);
  if (attributes.empty()) return true;
  std::vector<long long> valid;
  std::vector<std::vector<long long>> limits;
  for (const INTEGER_ATTRIBUTE& a : attributes) {
    valid.push_back(a.valid);
    limits.push_back(limit_values(type, a));
  }
  // The atoms, each its values and name; an atom whose values an earlier one has is left out.
  std::vector<std::pair<std::string, std::vector<long long>>> atoms;
  const auto add = [&](std::string name, std::vector<long long> values) {
    for (const auto& atom : atoms) {
      if (atom.second == values) return;
    }
    if (values != valid) atoms.emplace_back(std::move(name), std::move(values));
  };
  static const char* const k_limit_names[] = {"min", "max", "minus_one", "zero"};
  for (size_t l = 0; l < 4; ++l) {
    std::vector<long long> all;
    for (const std::vector<long long>& each : limits) all.push_back(each[l]);
    add(std::string("all_") + k_limit_names[l], all);
  }
  for (size_t i = 0; i < attributes.size(); ++i) {
    // (Alone: the words' minimum and maximum. An enumerated value only indexes, and a port width the
    // reader bounds (cdb_attr_bounds.def) sizes loops over the port's bits: their limits are in the
    // atoms above, where a width at its bound costs a stage its loops once, not once per width.)
    uint64_t lowest = 0;
    uint64_t highest = 0;
    (void)platform::cdb_attr_range(type, attributes[i].kind, attributes[i].id, &lowest, &highest);
    if (attributes[i].kind == platform::CGA_KIND_ENUM || highest < std::numeric_limits<uint32_t>::max()) continue;
    for (size_t l = 0; l < 2; ++l) {
      std::vector<long long> values = valid;
      values[i] = limits[i][l];
      add(lower(platform::cga_id_to_debug_name(attributes[i].kind, attributes[i].id)) + "_" + k_limit_names[l],
          values);
    }
  }
  // Numbered texts: an atom with a bounded width at its bound alone (the stages loop over the
  // width's bits, some seconds under the sanitizers), the others k_limit_atoms_per_text at most and
  // below k_limit_text_bytes, so that no text nears the fuzzer's time for one input.
  const auto wide = [&](const std::vector<long long>& values) {
    for (size_t i = 0; i < attributes.size(); ++i) {
      uint64_t lowest = 0;
      uint64_t highest = 0;
      (void)platform::cdb_attr_range(type, attributes[i].kind, attributes[i].id, &lowest, &highest);
      if (highest < std::numeric_limits<uint32_t>::max() && static_cast<uint64_t>(values[i]) == highest &&
          attributes[i].kind == platform::CGA_KIND_UINT) {
        return true;
      }
    }
    return false;
  };
  const auto text_of = [&](const std::vector<size_t>& chosen, std::string* text) {
    CDB_ATOM_NETLIST netlist("top");
    for (const size_t k : chosen) {
      if (!add_limit_atom(&netlist, def, atoms[k].first, attributes, atoms[k].second, cga, error)) return false;
    }
    const std::string file = stem + "_limits_" + std::to_string(texts->size()) + ".json";
    if (seed_text(netlist, file, text, error)) return true;
    *error = file + ": " + *error;
    return false;
  };
  std::vector<size_t> group;
  const auto flush = [&]() {
    if (group.empty()) return true;
    std::string text;
    if (!text_of(group, &text)) return false;
    texts->push_back(std::move(text));
    group.clear();
    return true;
  };
  for (size_t k = 0; k < atoms.size(); ++k) {
    if (wide(atoms[k].second)) {
      const std::vector<size_t> saved = std::exchange(group, {k});
      if (!flush()) return false;
      group = saved;
      continue;
    }
    group.push_back(k);
    std::string text;
    if (!text_of(group, &text)) return false;
    if (text.size() >= k_limit_text_bytes && group.size() > 1) {
      group.pop_back();
      if (!flush()) return false;
      group.push_back(k);
    }
    if (group.size() == k_limit_atoms_per_text && !flush()) return false;
  }
  if (!flush()) return false;
  return true;
}

// ---- PLL records at their limits -----------------------------------------------------------------

using PLL_RECORDS = CDB_ATOM_PLL_PARAMETERS;
using INTERNAL = CDB_ATOM_PLL_INTERNAL_PARAMETERS;
using EXTERNAL = CDB_ATOM_PLL_EXTERNAL_PARAMETERS;

constexpr int k_pll_limits[] = {INT_MIN, INT_MAX, -1, 0};

void set_internal(PLL_RECORDS* r, const std::function<void(INTERNAL*)>& f) {
  f(&r->real_internal);
  f(&r->user_internal);
}
void set_external(PLL_RECORDS* r, const std::function<void(EXTERNAL*)>& f) {
  f(&r->real_external);
  f(&r->user_external);
}

int counter_of(int output) { return CDB_PLL_COUNTER_TYPE_C0 + output; }

// Ordinary records of a FAST PLL (type 1) with `outputs` clk outputs: M 12 (initial count 1), N 2,
// loop presets the tables list, output clk[i] driven by counter C<i> (3 + 2, odd) and asked 6 / 5,
// the user's records the same (an advanced PLL).
PLL_RECORDS ordinary_pll_records(int outputs) {
  PLL_RECORDS r;
  r.pll_type = CDB_PLL_TYPE_FAST;
  set_internal(&r, [&](INTERNAL* ip) {
    ip->set_m(12);
    ip->set_n(2);
    ip->set_charge_pump_current(20);
    ip->set_loop_filter_r(4000000);
    ip->set_loop_filter_c(10);
    ip->set_counter_initial(CDB_PLL_COUNTER_TYPE_M, 1);
    for (int i = 0; i < outputs; ++i) {
      ip->set_counter_high(counter_of(i), 3);
      ip->set_counter_low(counter_of(i), 2);
      ip->set_counter_initial(counter_of(i), 1);
      ip->set_counter_mode(counter_of(i), CDB_PLL_COUNTER_MODE_ODD);
      ip->set_clk_counter(DB_CLOCK_OUT, static_cast<unsigned>(i), counter_of(i));
    }
  });
  set_external(&r, [&](EXTERNAL* ep) {
    for (int i = 0; i < outputs; ++i) {
      ep->set_clk_multiply_by(DB_CLOCK_OUT, static_cast<unsigned>(i), 6);
      ep->set_clk_divide_by(DB_CLOCK_OUT, static_cast<unsigned>(i), 5);
      ep->set_clk_duty_cycle(DB_CLOCK_OUT, static_cast<unsigned>(i), 50);
    }
  });
  return r;
}

// One PLL of a seed: its primitive, its clk outputs in use (each clocking a register) and its
// records.
struct PLL_SEED {
  CDB_ATOM_TYPE type = CDB_ATOM_VELMORAV_PLL_ENUM;
  int outputs = 1;
  PLL_RECORDS records;
};

// A seed PLL whose ordinary records `change` sets items of.
PLL_SEED pll_seed(int outputs, const std::function<void(PLL_RECORDS*)>& change,
                  CDB_ATOM_TYPE type = CDB_ATOM_VELMORAV_PLL_ENUM) {
  PLL_SEED seed{type, outputs, ordinary_pll_records(outputs)};
  change(&seed.records);
  return seed;
}

// The seeds' PLLs, by file: every integer item of the records at each limit, alone on its PLL, or
// alone on its output where outputs do not meet (each output of a PLL has its own counter), and the
// items that are summed, subtracted or multiplied together at every pair of limits (or the pairs
// that leave 32 bits where a grid would cost a PLL each).
std::vector<std::pair<std::string, std::vector<PLL_SEED>>> pll_limit_seeds() {
  std::vector<std::pair<std::string, std::vector<PLL_SEED>>> files;
  auto per_limit = [&](const std::string& name, int outputs, const std::function<void(PLL_RECORDS*, int)>& change) {
    std::vector<PLL_SEED> plls;
    for (const int limit : k_pll_limits) plls.push_back(pll_seed(outputs, [&](PLL_RECORDS* r) { change(r, limit); }));
    files.emplace_back(name, std::move(plls));
  };
  // The fields of output counters: field k of counter C<k>, which drives clk[k].
  per_limit("pll_limits_counter_fields", 7, [](PLL_RECORDS* r, int v) {
    set_internal(r, [&](INTERNAL* ip) {
      ip->set_counter_high(counter_of(0), v);
      ip->set_counter_low(counter_of(1), v);
      ip->set_counter_initial(counter_of(2), v);
      ip->set_counter_ph(counter_of(3), v);
      ip->set_counter_mode(counter_of(4), v);
      ip->set_counter_time_delay(counter_of(5), v);
      ip->set_counter_test_source(counter_of(6), v);
    });
  });
  // Every field of the M and N counters (M's initial count and tap shift every output's phase).
  per_limit("pll_limits_m_n_counters", 1, [](PLL_RECORDS* r, int v) {
    set_internal(r, [&](INTERNAL* ip) {
      for (const int c : {CDB_PLL_COUNTER_TYPE_M, CDB_PLL_COUNTER_TYPE_N}) {
        ip->set_counter_high(c, v);
        ip->set_counter_low(c, v);
        ip->set_counter_initial(c, v);
        ip->set_counter_ph(c, v);
        ip->set_counter_mode(c, v);
        ip->set_counter_time_delay(c, v);
        ip->set_counter_test_source(c, v);
      }
    });
  });
  // High + low: every pair of limits, one output each (two PLLs of eight); a cascade of the largest
  // and of the smallest counts; the IO PLL with the counts of the largest and smallest sums.
  {
    std::vector<PLL_SEED> plls;
    for (int half = 0; half < 2; ++half) {
      plls.push_back(pll_seed(8, [&](PLL_RECORDS* r) {
        set_internal(r, [&](INTERNAL* ip) {
          for (int k = 0; k < 8; ++k) {
            ip->set_counter_high(counter_of(k), k_pll_limits[half * 2 + k / 4]);
            ip->set_counter_low(counter_of(k), k_pll_limits[k % 4]);
          }
        });
      }));
    }
    plls.push_back(pll_seed(4, [](PLL_RECORDS* r) {
      set_internal(r, [](INTERNAL* ip) {
        const int counts[] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int k = 0; k < 4; ++k) {
          ip->set_counter_high(counter_of(k), counts[k]);
          ip->set_counter_low(counter_of(k), counts[k]);
          if (k % 2 == 1) ip->set_counter_use_casc_in(counter_of(k), true);
        }
      });
    }));
    plls.push_back(pll_seed(
        4,
        [](PLL_RECORDS* r) {
          set_internal(r, [](INTERNAL* ip) {
            const std::pair<int, int> counts[] = {{INT_MAX, 1}, {INT_MIN, -1}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};
            for (int k = 0; k < 4; ++k) {
              ip->set_counter_high(counter_of(k), counts[k].first);
              ip->set_counter_low(counter_of(k), counts[k].second);
            }
          });
        },
        CDB_ATOM_DRAVON_IOPLL_ENUM));
    files.emplace_back("pll_limits_counter_sums", std::move(plls));
  }
  // A counter's initial count and tap against M's: M at each limit, the outputs' counters at every
  // limit.
  per_limit("pll_limits_phase_counts", 4, [](PLL_RECORDS* r, int v) {
    set_internal(r, [&](INTERNAL* ip) {
      ip->set_counter_initial(CDB_PLL_COUNTER_TYPE_M, v);
      ip->set_counter_ph(CDB_PLL_COUNTER_TYPE_M, v);
      for (int k = 0; k < 4; ++k) {
        ip->set_counter_initial(counter_of(k), k_pll_limits[k]);
        ip->set_counter_ph(counter_of(k), k_pll_limits[k]);
      }
    });
  });
  per_limit("pll_limits_m", 1, [](PLL_RECORDS* r, int v) { set_internal(r, [&](INTERNAL* ip) { ip->set_m(v); }); });
  per_limit("pll_limits_n", 1, [](PLL_RECORDS* r, int v) { set_internal(r, [&](INTERNAL* ip) { ip->set_n(v); }); });
  // The VCO post-scale, the DPA divider and the lock settings (which no formula combines).
  per_limit("pll_limits_post_scale_dpa_lock", 1, [](PLL_RECORDS* r, int v) {
    set_internal(r, [&](INTERNAL* ip) {
      ip->set_vco_post_scale(v);
      ip->set_dpa_divider(v);
      ip->set_lock_window_ui(v);
      ip->set_lock_high(v);
      ip->set_lock_low(v);
    });
  });
  // Spread spectrum: M2 against M, N2 against N, SS times the PFD period.
  per_limit("pll_limits_spread", 1, [](PLL_RECORDS* r, int v) {
    set_internal(r, [&](INTERNAL* ip) {
      ip->set_m2(v);
      ip->set_n2(v);
      ip->set_ss(v);
    });
  });
  // The loop presets, multiplied together into the bandwidth.
  per_limit("pll_limits_loop_presets", 1, [](PLL_RECORDS* r, int v) {
    set_internal(r, [&](INTERNAL* ip) {
      ip->set_charge_pump_current(v);
      ip->set_loop_filter_r(v);
      ip->set_loop_filter_c(v);
    });
  });
  // M times the VCO post-scale, at the pairs of limits whose product leaves 32 bits.
  {
    std::vector<PLL_SEED> plls;
    const std::pair<int, int> pairs[] = {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}};
    for (const std::pair<int, int>& pair : pairs) {
      plls.push_back(pll_seed(1, [&](PLL_RECORDS* r) {
        set_internal(r, [&](INTERNAL* ip) {
          ip->set_m(pair.first);
          ip->set_vco_post_scale(pair.second);
        });
      }));
    }
    files.emplace_back("pll_limits_m_post_scale", std::move(plls));
  }
  // Every scalar item of the external records.
  per_limit("pll_limits_external_scalars", 1, [](PLL_RECORDS* r, int v) {
    set_external(r, [&](EXTERNAL* ep) {
#define CDB_PLL_EXTERNAL_INT(name, def) ep->set_##name(v);
#include "platform/netlist/cdb_pll_parameters.def"
    });
  });
  // The outputs of the external records, on a PLL that is not advanced (its counters are solved for
  // what the user's record asks): field k on clk[k]; and the user's phase shift against each limit of
  // the real one on clk[5..8].
  per_limit("pll_limits_external_outputs", 9, [](PLL_RECORDS* r, int v) {
    r->user_internal = INTERNAL();
    set_external(r, [&](EXTERNAL* ep) {
      ep->set_clk_multiply_by(DB_CLOCK_OUT, 0, v);
      ep->set_clk_divide_by(DB_CLOCK_OUT, 1, v);
      ep->set_clk_phase_shift(DB_CLOCK_OUT, 2, v);
      ep->set_clk_duty_cycle(DB_CLOCK_OUT, 3, v);
      ep->set_clk_time_delay(DB_CLOCK_OUT, 4, v);
    });
    for (unsigned k = 0; k < 4; ++k) {
      r->user_external.set_clk_phase_shift(DB_CLOCK_OUT, 5 + k, v);
      r->real_external.set_clk_phase_shift(DB_CLOCK_OUT, 5 + k, k_pll_limits[k]);
    }
  });
  return files;
}

// The attributes the PLL queries read, at ordinary values (a PLL without them is reported on every
// query, which the seeds need not repeat): the flags off, input clock 0 of 10000 ps the primary one,
// the lock, PFD and VCO ranges of the FAST tables.
const std::pair<CGA_BOOL_DATA_ENUM, bool> k_pll_flags[] = {
    {CGA_BOOL_USE_VCO_BYPASS, false},        {CGA_BOOL_QUALIFY_CONF_DONE, false},
    {CGA_BOOL_ENABLE_SWITCH_OVER_COUNTER, false}, {CGA_BOOL_GATE_LOCK_SIGNAL, false},
    {CGA_BOOL_SWITCH_OVER_ON_LOSSCLK, false}, {CGA_BOOL_SWITCH_OVER_ON_GATED_LOCK, false},
    {CGA_BOOL_CONFIGURATION_FINAL, false},   {CGA_BOOL_ALLOW_COMMON_RX_TX, false},
    {CGA_BOOL_ALLOW_SKIP_VCO, false},        {CGA_BOOL_USE_DC_COUPLING, false},
    {CGA_BOOL_BOOST_BANDWIDTH_SETTING, false},
};
const std::pair<CGA_INT_DATA_ENUM, int> k_pll_ints[] = {
    {CGA_INT_PRIMARY_CLOCK, 0},           {CGA_INT_GLOCKED_COUNTER, 1},       {CGA_INT_LOCK_HIGH, 1},
    {CGA_INT_LOCK_LOW, 1},                {CGA_INT_VALID_LOCK_MULTIPLIER, 4}, {CGA_INT_INVALID_LOCK_MULTIPLIER, 3},
    {CGA_INT_SWITCH_OVER_COUNTER, 1},     {CGA_INT_FEEDBACK_SOURCE, 0},       {CGA_INT_MIN_PFD_PERIOD, 1250},
    {CGA_INT_MAX_PFD_PERIOD, 200000},     {CGA_INT_MIN_VCO_PERIOD, 1000},     {CGA_INT_MAX_VCO_PERIOD, 3333},
    {CGA_INT_CENTER_VCO_PERIOD, 2166},    {CGA_INT_MIN_LOCK_PERIOD, 1250},    {CGA_INT_MAX_LOCK_PERIOD, 200000},
    {CGA_INT_COMPENSATION_DELAY_CHAIN, 0}, {CGA_INT_PLL_CLOCK_OFFSET, 0},     {CGA_INT_TEST_INPUT_COMP_DELAY, 0},
    {CGA_INT_TEST_FEEDBACK_COMP_DELAY, 0},
};

// The netlist of a seed's PLLs, each clk output in use clocking a register of its own.
bool pll_limits_netlist(const std::vector<PLL_SEED>& plls, const CGA_INTERFACE& cga, CDB_ATOM_NETLIST* netlist,
                        std::string* error) {
  int n = 0;
  for (const PLL_SEED& seed : plls) {
    const std::string name = "p" + std::to_string(n++);
    std::vector<CDB_OPORT_SLOT> outputs;
    for (int i = 0; i < seed.outputs; ++i) outputs.push_back({DB_CLOCK_OUT, static_cast<unsigned short>(i)});
    CDB_ATOM_NODE* pll = netlist->create_atom(seed.type, name, {{DB_CLOCK, 0}}, outputs);
    if (seed.type == CDB_ATOM_VELMORAV_PLL_ENUM) pll->set_wysiwyg_type(platform::WYS_PLL);
    bool taken = cga.set_size_of_int_vec(pll, CGA_INT_VEC_INCLK_PERIODS, 1) &&
                 cga.set_int_vec_data(pll, CGA_INT_VEC_INCLK_PERIODS, 0, 10000);
    for (const auto& [id, value] : k_pll_flags) taken = taken && cga.set_bool_data(pll, id, value);
    for (const auto& [id, value] : k_pll_ints) taken = taken && cga.set_int_data(pll, id, value);
    if (!taken) {
      *error = "a PLL does not take the attributes its queries read";
      return false;
    }
    pll->ensure_pll_parameters() = seed.records;
    for (int i = 0; i < seed.outputs; ++i) {
      const auto index = static_cast<unsigned short>(i);
      CDB_ATOM_NODE* reg = netlist->create_atom(CDB_ATOM_DRAVON_FF_ENUM, name + "_f" + std::to_string(i),
                                                {{DB_DATA_IN, 0}, {DB_CLOCK, 0}}, {{DB_REG_OUT, 0}});
      reg->set_wysiwyg_type(platform::WYS_FF_37);
      CDB_ATOM_OTERM* out = pll->get_output_term_by_type(DB_CLOCK_OUT, index);
      out->set_name(name + "_clk" + std::to_string(i));
      netlist->connect(out, reg->get_input_term_by_type(DB_CLOCK, 0));
    }
  }
  return true;
}

bool write_pll_limits(const std::string& dir, const CGA_INTERFACE& cga, std::string* error) {
  for (const auto& [stem, plls] : pll_limit_seeds()) {
    const std::string file = stem + ".json";
    CDB_ATOM_NETLIST netlist("top");
    std::string text;
    if (!pll_limits_netlist(plls, cga, &netlist, error) || !seed_text(netlist, file, &text, error) ||
        !platform::write_file_atomic(dir + "/" + file, text, error)) {
      *error = file + ": " + *error;
      return false;
    }
  }
  return true;
}

int run(const std::string& dir) {
  std::filesystem::create_directories(dir);
  CGA_INTERFACE* cga = cga_init_for(DEV_FAMILY_DRAVON);
  const CDB_ATOM_DEFINITIONS* catalogue = CDB_ATOM_DEFINITIONS::get_instance();
  for (unsigned value = 0; value < catalogue->static_size(); ++value) {
    const CDB_ATOM_DEFINITION* def = catalogue->get_definition(static_cast<CDB_ATOM_TYPE>(value));
    if (def == nullptr) continue;
    const std::string stem = "atom_" + lower(def->get_debug_name());
    std::string bare;
    for (const bool attributed : {false, true}) {
      std::string error;
      const std::unique_ptr<CDB_ATOM_NETLIST> netlist = seed_netlist(*def, attributed, *cga, &error);
      if (netlist == nullptr) return fail(error);
      const std::string file = stem + (attributed ? "_attributes" : "") + ".json";
      std::string text;
      if (!seed_text(*netlist, file, &text, &error)) return fail(file + ": " + error);
      if (attributed && text == bare) continue;
      if (!platform::write_file_atomic(dir + "/" + file, text, &error)) return fail(file + ": " + error);
      bare = text;
    }
    const std::string file = stem + "_any_port.json";
    std::string text;
    std::string error;
    if (!any_port_text(*def, file, &text, &error)) return fail(file + ": " + error);
    if (!platform::write_file_atomic(dir + "/" + file, text, &error)) return fail(file + ": " + error);
    const std::unique_ptr<CDB_ATOM_NETLIST> refused = refused_names_netlist(*def, *cga, &error);
    if (refused == nullptr) return fail(error);
    const std::string refused_file = stem + "_refused_names.json";
    if (!seed_text(*refused, refused_file, &text, &error) ||
        !platform::write_file_atomic(dir + "/" + refused_file, text, &error)) {
      return fail(refused_file + ": " + error);
    }
    std::vector<std::string> limits;
    if (!limit_texts(*def, *cga, stem, &limits, &error)) return fail(error);
    for (size_t n = 0; n < limits.size(); ++n) {
      const std::string name = stem + "_limits_" + std::to_string(n) + ".json";
      if (!platform::write_file_atomic(dir + "/" + name, limits[n], &error)) return fail(name + ": " + error);
    }
  }
  std::string error;
  if (!write_pll_limits(dir, *cga, &error)) return fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != "--out") {
    std::fprintf(stderr, "usage: gen_atom_seeds --out DIR\n");
    return 2;
  }
  return run(argv[2]);
}
