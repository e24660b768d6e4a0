// The DSP block tables of the compilation report (block details, usage summary, floating-point
// block details) and the DSP counters other panels read: register-packing records, multiplier
// elements and the blocks dense merging can recover.
#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cut_debug.h"
#include "cut_dsp_pravix_unified_util.h"
#include "cut_fp_mac_unified_util.h"
#include "cut_mac_unified_util.h"
#include "cut_mac_util.h"
#include "cut_rpt_utility.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/cga_translators.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"
#include "platform/report/rdb_report.h"

// Turns the DSP atoms of a flattened netlist into three report tables and a few counters. The
// fixed-point details table is filled from register-packing records, the summary from one array of
// counter slots, and the floating-point table from lists of clock parameters. Attributes that
// cannot be read lead to empty cells or skipped counts instead of an error, while a missing
// interface, device or table asserts. Each table builder returns null when it has no block to
// show; otherwise it releases the table to its caller.
#define CUT_DSP_ASSERT(cond) KORVAN_ASSERT_MODULE(cond, "CUT")
#define CUT_DSP_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

using REG_PACK_STATS = CUT_RPT_UTILITY::s_cut_rpt_dsp_atoms_reg_pack_stats;

// Register states of a record.
constexpr int32_t k_reg_used = 0;
constexpr int32_t k_reg_unused = 1;

// The data inputs of a fixed-point block, in column order, with their column titles.
constexpr DB_INPUT_PORT_TYPE k_data_inputs[CUT_RPT_UTILITY::k_dsp_data_inputs] = {
    DB_AX, DB_AY, DB_AZ, DB_BX, DB_BY, DB_BZ, DB_CX, DB_CY, DB_DX, DB_DY, DB_EX, DB_EY, DB_FX, DB_FY};
// Title i belongs to data input i, so both lists must change together. The array size is fixed, so
// a title left out would leave a null pointer at the end, and building the header string from it
// is undefined.
constexpr const char* k_data_input_titles[CUT_RPT_UTILITY::k_dsp_data_inputs] = {
    RDB_TBLE_HDR_DATAAX_REG, RDB_TBLE_HDR_DATAAY_REG, RDB_TBLE_HDR_DATAAZ_REG, RDB_TBLE_HDR_DATABX_REG,
    RDB_TBLE_HDR_DATABY_REG, RDB_TBLE_HDR_DATABZ_REG, RDB_TBLE_HDR_DATACX_REG, RDB_TBLE_HDR_DATACY_REG,
    RDB_TBLE_HDR_DATADX_REG, RDB_TBLE_HDR_DATADY_REG, RDB_TBLE_HDR_DATAEX_REG, RDB_TBLE_HDR_DATAEY_REG,
    RDB_TBLE_HDR_DATAFX_REG, RDB_TBLE_HDR_DATAFY_REG};

// Mode names, indexed by mode value.
constexpr const char* k_mac_mode_names[] = {
    "Independent 9x9",
    "Independent 18x18 packed",
    "Two Independent 18x18",
    "Independent 18x18 with 32-bit Result",
    "Independent 18x18 Plus 36",
    "Sum of Two 18x18 with Systolic Register",
    "Sum of Four 18x18",
    "Sum of Two 18x18",
    "Complex 25x18",
    "Independent 27x27",
    "Sum of Two 27x27",
    "Sum of Two 36x18",
    "Integer 36x36 / Complex 18x18",
    "Independent 36x18",
    "Independent 54x54",
    "Independent 72x18",
    "Floating Point Multiplier",
    "Floating Point Adder",
    "Floating Point Sum of Products",
    "Floating Point Accumulation of Products",
    "Floating Point Vector Mode 1",
    "Floating Point Vector Mode 2",
    "FP32 Multiplier",
    "FP32 Adder",
    "FP32 Multiplier-Adder",
    "Accumulation of FP32 Product",
    "FP32 Vector Mode 1",
    "FP32 Vector Mode 2",
    "Sum of Two FP16 Products",
    "Sum of Two FP16 Products with FP32",
    "Accumulation of Sum of Two FP16 Products",
    "FP16 Vector Mode 1",
    "FP16 Vector Mode 2",
    "FP16 Vector Mode 3",
    "Sum of Four 9x9",
    "Sum of Six 9x9",
    "Complex Mult",
};
// The position of a name is the mode value the Pravix utility returns, and also the offset of its
// slot from k_slot_pravix, so reordering the names relabels the counts.
constexpr const char* k_pravix_mode_names[] = {
    "Tensor Floating-Point",
    "Vector Floating-Point",
    "Scalar Three Independent 8x8",
    "Scalar Three Independent BFLOAT16 Add/Sub",
    "Scalar Two Independent BFLOAT24 Add/Sub",
    "Scalar One Independent FP32 Add/Sub",
    "Tensor Accumulation BFLOAT24",
    "Tensor Accumulation FP32 ONE",
    "Tensor Accumulation FP32 TWO",
    "Scalar Switch Mode",
    "Tensor Fixed-Point",
    "Vector Fixed-Point",
    "Tensor Accumulation Fixed-Point ONE",
    "Tensor Accumulation Fixed-Point TWO",
};
constexpr const char* k_rk_pravix_mode_names[] = {
    "Tensor Floating-Point",
    "Tensor Fixed-Point",
    "Tensor Accumulation Floating-Point",
};
// The mode counts come from the name arrays, so the loops and range checks follow when a name is
// added; the slot constants below have to be moved by hand.
constexpr int k_mac_modes = static_cast<int>(std::size(k_mac_mode_names));
constexpr int k_pravix_modes = static_cast<int>(std::size(k_pravix_mode_names));
constexpr int k_rk_pravix_modes = static_cast<int>(std::size(k_rk_pravix_mode_names));

// The summary's counter slots.
constexpr int k_slot_pravix = 37;
constexpr int k_slot_rk_pravix = 51;
constexpr int k_slot_signed = 58;
constexpr int k_slot_unsigned = 59;
constexpr int k_slot_mixed = 60;
constexpr int k_slot_preadder = 63;
constexpr int k_slot_coefficient = 64;
constexpr int k_slot_chainout_adder = 65;
constexpr int k_slot_chainout_accum = 66;
constexpr int k_slot_total = 67;
constexpr int k_slots = 68;
// The 37 MAC modes fill slots 0 to 36 and the 14 Pravix modes slots 37 to 50, so a name added to
// either list stops the build until the slots move. The three RK modes fill 51 to 53 and are not
// checked here; they must stay below k_slot_signed.
static_assert(k_slot_pravix == k_mac_modes && k_slot_rk_pravix == k_slot_pravix + k_pravix_modes);

struct FEATURE_ROW {
  int slot;
  const char* name;
};
// These rows are printed after the total, in this order.
constexpr FEATURE_ROW k_feature_rows[] = {
    {k_slot_signed, "Fixed Point Signed Multiplier"},
    {k_slot_unsigned, "Fixed Point Unsigned Multiplier"},
    {k_slot_mixed, "Fixed Point Mixed Sign Multiplier"},
    {k_slot_preadder, "Fixed Point Dedicated Pre-Adder"},
    {k_slot_coefficient, "Fixed Point Dedicated Coefficient Storage"},
    {k_slot_chainout_adder, "Fixed Point Dedicated Output Adder Chain"},
    {k_slot_chainout_accum, "Fixed Point Dedicated Output Accumulator"},
};

// The two signedness flags (x and y operand) of each multiplier of a block.
struct SIGN_FLAGS {
  CGA_BOOL_DATA_ENUM x;
  CGA_BOOL_DATA_ENUM y;
};
// Entry m holds the flags of multiplier m, and a block with n multipliers reads the first n
// entries. The six entries cover the largest count that multipliers_of_mode gives.
constexpr SIGN_FLAGS k_sign_flags[] = {
    {CGA_BOOL_SIGNED_MAX, CGA_BOOL_SIGNED_MAY}, {CGA_BOOL_SIGNED_MBX, CGA_BOOL_SIGNED_MBY},
    {CGA_BOOL_SIGNED_MCX, CGA_BOOL_SIGNED_MCY}, {CGA_BOOL_SIGNED_MDX, CGA_BOOL_SIGNED_MDY},
    {CGA_BOOL_SIGNED_MEX, CGA_BOOL_SIGNED_MEY}, {CGA_BOOL_SIGNED_MFX, CGA_BOOL_SIGNED_MFY},
};

// Floating-point clock parameters whose register the chain input bypasses, and those it feeds.
constexpr CGA_ENUM_DATA_ENUM k_chain_bypassed_params[] = {CGA_ENUM_AX_CLOCK, CGA_ENUM_FP32_ADDER_A_CLKEN};
constexpr CGA_ENUM_DATA_ENUM k_chain_fed_params[] = {
    CGA_ENUM_AX_CHAININ_PL_CLOCK, CGA_ENUM_AX_CHAININ_2ND_PL_CLOCK, CGA_ENUM_FP32_ADDER_A_CHAININ_PL_CLKEN,
    CGA_ENUM_FP32_ADDER_A_CHAININ_2ND_PL_CLKEN};

constexpr int k_family_pelgar = DEV_FAMILY_PELGAR;
bool is_rk_line(int family) {
  return family == DEV_FAMILY_YULDRIN || family == DEV_FAMILY_HALVRIN_RK;
}

// Floating-point blocks carry the MAC kind too: a fixed-point block is a MAC that is not one.
bool is_fixed_point_mac(const CDB_ATOM_NODE* atom) {
  return atom->is_mac() && !atom->is_fp_mac();
}
bool is_pravix(const CDB_ATOM_NODE* atom) {
  return atom->has_kind(CDB_KIND_DSP_PRAVIX);
}

template <size_t N>
bool contains(const CGA_ENUM_DATA_ENUM (&list)[N], CGA_ENUM_DATA_ENUM param) {
  for (CGA_ENUM_DATA_ENUM p : list) {
    if (p == param) return true;
  }
  return false;
}
bool contains(const std::vector<CGA_ENUM_DATA_ENUM>& list, CGA_ENUM_DATA_ENUM param) {
  for (CGA_ENUM_DATA_ENUM p : list) {
    if (p == param) return true;
  }
  return false;
}

// The range check turns a negative or unknown mode into an empty cell instead of a read outside
// the array: of the 37 MAC names, mode 36 gives "Complex Mult" and mode 37 gives nothing.
template <size_t N>
std::string name_of_mode(const char* const (&names)[N], int mode) {
  return mode >= 0 && mode < static_cast<int>(N) ? names[mode] : "";
}

// Asserts on a missing interface, so callers use the result without a check of their own.
const CGA_INTERFACE* attribute_interface() {
  const CGA_INTERFACE* cga = cga_current_interface();
  CUT_DSP_ASSERT_TEXT(cga != nullptr, "cga != 0");
  return cga;
}

std::string short_path_of(const CDB_ATOM_NODE* atom) {
  const HDB_INSTANCE_NAME* iname = atom->get_instance_name();
  return iname != nullptr ? iname->get_short_hpath(HDB_HPATH_SHORT) : std::string();
}

// How many multipliers a fixed-point block of the mode has; false for a mode without a sign table.
bool multipliers_of_mode(int mode, const CUT_MAC_UNIFIED_UTIL& mac, const CDB_ATOM_NODE* atom, int* count) {
  // The case values are positions in k_mac_mode_names: 34 is "Sum of Four 9x9" and gives four, 35
  // is "Sum of Six 9x9" and gives six. The default leaves the count untouched, so callers must
  // test the result before they use it.
  switch (mode) {
    // The mode allows two independent multipliers; a block whose second result port has width zero
    // is taken to hold one.
    case 2:
      *count = mac.get_output_port_width(atom, DB_RESULTB) != 0 ? 2 : 1;
      return true;
    case 4:
    case 9:
      *count = 1;
      return true;
    case 5:
    case 7:
    case 36:
      *count = 2;
      return true;
    case 34:
      *count = 4;
      return true;
    case 35:
      *count = 6;
      return true;
    default:
      return false;
  }
}

// The Sign cell of a fixed-point block: "Unsigned" when every operand of the block's multipliers is
// unsigned, "Signed" when every one is signed, else "Mixed". A block loaded from a netlist may lack a
// flag or carry a mode without multipliers of its own: the cell is then empty, as for a block that
// is not fixed-point.
std::string sign_text(const CDB_ATOM_NODE* atom, const CUT_MAC_UNIFIED_UTIL& mac) {
  if (!is_fixed_point_mac(atom)) return "";
  int multipliers = 0;
  if (!multipliers_of_mode(mac.get_basic_mode(atom), mac, atom, &multipliers)) return "";
  const CGA_INTERFACE* cga = attribute_interface();
  // Both start true and are cleared by the first operand that disagrees. Operands signed/signed
  // and signed/unsigned clear both, which gives "Mixed"; count_signs would count the same block as
  // one signed and one mixed multiplier.
  bool all_unsigned = true;
  bool all_signed = true;
  for (int m = 0; m < multipliers; ++m) {
    bool x = false;
    bool y = false;
    // One unreadable flag empties the whole cell, because the text speaks for all multipliers of
    // the block. count_signs skips just the multiplier concerned.
    if (!cga->get_bool_data(atom, k_sign_flags[m].x, &x) || !cga->get_bool_data(atom, k_sign_flags[m].y, &y))
      return "";
    all_unsigned = all_unsigned && !x && !y;
    all_signed = all_signed && x && y;
  }
  return all_unsigned ? "Unsigned" : all_signed ? "Signed" : "Mixed";
}

// Any value besides the two constants gives RDB_NONE, which leaves room for a state that says
// neither.
std::string state_text(int32_t state) {
  return state == k_reg_used ? RDB_YES : state == k_reg_unused ? RDB_NO : RDB_NONE;
}

// Whether the block's input shift-register chain is used (either operand chain): "Yes" when a flag
// that can be read is set, "No" when both can be read and are clear, else empty.
std::string shift_register_chain_text(const CDB_ATOM_NODE* atom) {
  if (!is_fixed_point_mac(atom)) return RDB_NO;
  const CGA_INTERFACE* cga = attribute_interface();
  bool ay_chain = false;
  bool by_chain = false;
  // Both flags are read before anything is decided, so a set flag counts even when the other
  // cannot be read. AY set with BY unreadable gives "Yes"; AY clear with BY unreadable gives an
  // empty cell, since BY might be set.
  const bool ay_read = cga->get_bool_data(atom, CGA_BOOL_AY_USE_SCAN_IN, &ay_chain);
  const bool by_read = cga->get_bool_data(atom, CGA_BOOL_BY_USE_SCAN_IN, &by_chain);
  if ((ay_read && ay_chain) || (by_read && by_chain)) return RDB_YES;
  return ay_read && by_read ? RDB_NO : "";
}

// Whether the block's output adder chain is used; nothing when its flag cannot be read.
std::optional<bool> chainout_adder_used(const CDB_ATOM_NODE* atom, const CUT_MAC_UNIFIED_UTIL& mac) {
  bool flag = false;
  // The flag is read just to learn whether the atom holds it; its value is dropped and the answer
  // comes from the MAC utility. Callers can then tell "not used" from "not known".
  if (!attribute_interface()->get_bool_data(atom, CGA_BOOL_USE_CHAINADDER, &flag)) return std::nullopt;
  return mac.is_chainout_adder_used(atom);
}

std::string yes_no(bool on) {
  return on ? RDB_YES : RDB_NO;
}

// The result is an owning raw pointer, which callers wrap in a unique_ptr at once so that an early
// exit frees the table. The column count must equal the length of the header set afterwards.
RDB_TABLE_OBJECT* new_table(const std::string& name, size_t columns) {
  RDB_TABLE_OBJECT* table_object = rdb_create_table(name, columns);
  CUT_DSP_ASSERT_TEXT(table_object != nullptr, "table_object != NULL");
  return table_object;
}

// The register-packing record of one fixed-point block.
REG_PACK_STATS reg_pack_stats_of(const CDB_ATOM_NODE* atom, const CUT_MAC_UNIFIED_UTIL& mac) {
  CUT_DSP_ASSERT_TEXT(atom != nullptr, "atom != 0");
  CUT_DSP_ASSERT_TEXT(is_fixed_point_mac(atom), "atom->is_mac()");
  REG_PACK_STATS stats;
  stats.atom = atom;
  const unsigned stages = CUT_MAC_UTIL::get_num_pipeline_register_in_the_mac(atom);
  for (size_t i = 0; i < std::size(k_data_inputs); ++i) {
    // Bit 0 stands for the whole input bus. An input that is absent or unconnected is skipped and
    // keeps the state the record was created with.
    const CDB_ATOM_ITERM* bit0 = atom->get_input_term_by_type(k_data_inputs[i], 0);
    if (bit0 == nullptr) continue;  // the block has no such input
    if (!bit0->is_connected()) continue;
    // Stage 0 is the input register itself; the loop below asks for the pipeline stages, which
    // start at 1.
    stats.input_register_states[i] =
        mac.is_input_port_registered(atom, k_data_inputs[i], 0) ? k_reg_used : k_reg_unused;
  }
  // The AX input is asked on behalf of the whole block. Stage k lands in entry k - 1, so a block
  // with two stages fills entries 0 and 1.
  for (unsigned k = 1; k <= stages; ++k) {
    stats.pipeline_register_states.push_back(
        mac.is_input_port_registered(atom, DB_AX, static_cast<unsigned short>(k)) ? k_reg_used
                                                                                  : k_reg_unused);
  }
  stats.output_register_state = mac.is_output_port_registered(atom, DB_RESULTA) ? k_reg_used : k_reg_unused;
  return stats;
}

// ---- DSP block details ----

RDB_OBJECT* collect_dsp_block_detail_new_fam(const CDB_ATOM_NETLIST* netlist) {
  cut_debug_line("%s", "Entering CUT 28nm families and beyond DSP Block Details collection");
  // The records point to atoms of the netlist and do not own them, so the netlist has to outlive
  // them.
  const std::vector<REG_PACK_STATS> records = CUT_RPT_UTILITY::get_dsp_atoms_reg_pack_stats(netlist);
  if (records.empty()) {
    cut_debug_line("%s", "Not displaying DSP Block Details table");
    return nullptr;
  }
  cut_debug_line("%s", "Displaying DSP Block Details table");

  // The columns come from all records, so that blocks of different kinds line up: a data input
  // any block has, and as many pipeline columns as the deepest block needs (titled first and
  // second: blocks have no more than two input pipeline stages).
  std::array<bool, std::size(k_data_inputs)> has_input{};
  size_t stages = 0;
  for (const REG_PACK_STATS& r : records) {
    for (size_t i = 0; i < std::size(k_data_inputs); ++i) {
      // An input gets a column as soon as one block implements it, connected or not.
      has_input[i] = has_input[i] || r.atom->implements(k_data_inputs[i]);
    }
    stages = std::max(stages, r.pipeline_register_states.size());
  }
  std::vector<std::string> header = {RDB_TBLE_HDR_NAME, RDB_TBLE_HDR_MODE, RDB_TBLE_HDR_LOCATION,
                                     RDB_TBLE_HDR_SIGN};
  for (size_t i = 0; i < std::size(k_data_inputs); ++i) {
    if (has_input[i]) header.push_back(k_data_input_titles[i]);
  }
  // The same capped number drives the titles here and the cells below, so header and rows keep the
  // same width: with a deepest block of one stage there is one column.
  const size_t pipeline_columns = std::min<size_t>(stages, 2);
  if (pipeline_columns == 1) header.push_back(RDB_TBLE_HDR_PIPELINE_REG);
  if (pipeline_columns == 2) {
    header.push_back(RDB_TBLE_HDR_PIPELINE_REG_ONE);
    header.push_back(RDB_TBLE_HDR_PIPELINE_REG_TWO);
  }
  // The order of these six titles must match the order in which the last six cells of each row are
  // pushed.
  for (const char* title :
       {RDB_TBLE_HDR_OUTPUT_REG, RDB_TBLE_HDR_SHIFT_REGISTER_CHAIN, RDB_TBLE_HDR_PRE_ADDER,
        RDB_TBLE_HDR_COEFFICIENT_STORAGE, RDB_TBLE_HDR_OUTPUT_ADDER_CHAIN, RDB_TBLE_HDR_OUTPUT_ACCUMULATOR}) {
    header.push_back(title);
  }
  std::unique_ptr<RDB_TABLE_OBJECT> table(new_table(RDB_TBLE_INT_DSP_BLOCK_DETAILS, header.size()));
  table->set_header(header);

  const CUT_MAC_UNIFIED_UTIL mac{CUT_MAC_ATOM_PARAM_MOD_PTR()};
  for (const REG_PACK_STATS& r : records) {
    const CDB_ATOM_NODE* atom = r.atom;
    // Each row needs as many cells as the header: four here, one per input column, one per
    // pipeline column and six at the end. Two inputs and one pipeline stage make 13.
    std::vector<std::string> cells = {
        short_path_of(atom), name_of_mode(k_mac_mode_names, mac.get_basic_mode(atom)),
        CUT_RPT_UTILITY::get_atom_location_name(atom, false, false), sign_text(atom, mac)};
    for (size_t i = 0; i < std::size(k_data_inputs); ++i) {
      if (has_input[i]) cells.push_back(state_text(r.input_register_states[i]));
    }
    for (size_t k = 0; k < pipeline_columns; ++k) {
      // A block with fewer stages than the deepest one fills its remaining columns with RDB_NONE,
      // so later cells do not slide to the left.
      cells.push_back(k < r.pipeline_register_states.size() ? state_text(r.pipeline_register_states[k])
                                                            : RDB_NONE);
    }
    cells.push_back(state_text(r.output_register_state));
    cells.push_back(shift_register_chain_text(atom));
    cells.push_back(yes_no(mac.is_preadder_used(atom)));
    cells.push_back(yes_no(mac.is_coefficient_used(atom)));
    const std::optional<bool> chain_adder = chainout_adder_used(atom, mac);
    // An unreadable flag leaves the cell empty rather than claiming "No".
    cells.push_back(chain_adder ? yes_no(*chain_adder) : std::string());
    cells.push_back(yes_no(mac.is_chainout_accum_used(atom)));
    table->add_row(rdb_create_row(cells));
  }
  // Ownership passes to the caller.
  return table.release();
}

// ---- DSP block summary ----

// Adds the signs of the block's multipliers to the counters; a mode without multipliers of its own
// and a multiplier whose flags cannot be read are not counted.
void count_signs(const CDB_ATOM_NODE* atom, const CUT_MAC_UNIFIED_UTIL& mac,
                 std::array<int, k_slots>& dsp_stats) {
  int multipliers = 0;
  if (!multipliers_of_mode(mac.get_basic_mode(atom), mac, atom, &multipliers)) return;
  const CGA_INTERFACE* cga = attribute_interface();
  for (int m = 0; m < multipliers; ++m) {
    bool x = false;
    bool y = false;
    if (!cga->get_bool_data(atom, k_sign_flags[m].x, &x) || !cga->get_bool_data(atom, k_sign_flags[m].y, &y))
      continue;
    // Each multiplier counts on its own, so a block with four unsigned multipliers adds 4 to the
    // unsigned slot.
    ++dsp_stats[x && y ? k_slot_signed : !x && !y ? k_slot_unsigned : k_slot_mixed];
  }
}

// Adds one to the slot of the mode when the mode has one: a mode outside the names is not counted.
void count_mode(std::array<int, k_slots>& dsp_stats, int first_slot, int modes, int mode) {
  // Pravix mode 4 goes to slot 37 + 4 = 41. Callers raise the total whatever happens here, so the
  // mode rows can add up to less than the total.
  if (mode >= 0 && mode < modes) ++dsp_stats[static_cast<size_t>(first_slot + mode)];
}

RDB_OBJECT* collect_dsp_block_summary_new_fam(const CDB_ATOM_NETLIST* netlist, const std::string& title) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_BASIC_INFO* dev_basic_info = device != nullptr ? device->get_basic_info() : nullptr;
  CUT_DSP_ASSERT(dev_basic_info != nullptr);
  // The elements the device offers decide both which atoms are counted and which mode rows are
  // printed.
  const bool has_pravix = dev_basic_info->get_element_by_enum(DEV_ELEMENT_DSP_PRAVIX) != nullptr;
  const bool has_int = dev_basic_info->get_element_by_enum(DEV_ELEMENT_DSP_BLOCK) != nullptr;
  const bool has_float = dev_basic_info->get_element_by_enum(DEV_ELEMENT_FP_MAC) != nullptr;
  cut_debug_fmt("Doing CUT DSP Reports pravix: {}, int: {}, float: {}", has_pravix, has_int, has_float);
  const int family = static_cast<int>(dev_basic_info->get_family_enum());

  std::array<int, k_slots> dsp_stats{};
  if (has_pravix && netlist != nullptr) {
    // Only the Pelgar family and the RK line name the modes of their blocks.
    std::optional<CUT_DSP_PRAVIX_UNIFIED_UTIL> pravix;
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      if (!is_pravix(atom)) continue;
      // On other families a Pravix block adds to the total without a mode row.
      if (family == k_family_pelgar || is_rk_line(family)) {
        // The utility is built at the first Pravix block, so a netlist without one does not pay
        // for it.
        if (!pravix) pravix.emplace(false, DEV_FAMILY_INVALID);
        if (is_rk_line(family)) {
          count_mode(dsp_stats, k_slot_rk_pravix, k_rk_pravix_modes, pravix->get_rk_dsp_pravix_mode(atom));
        } else {
          count_mode(dsp_stats, k_slot_pravix, k_pravix_modes, pravix->get_dsp_pravix_mode(atom));
        }
      }
      ++dsp_stats[k_slot_total];
    }
  }
  if ((has_int || has_float) && netlist != nullptr) {
    std::optional<CUT_MAC_UNIFIED_UTIL> mac;
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      if (!atom->is_mac() && !atom->is_fp_mac()) continue;
      if (!mac) mac.emplace(CUT_MAC_ATOM_PARAM_MOD_PTR());
      // Fixed-point and floating-point blocks share one list of mode names, so both are counted
      // from slot 0. The features below apply to fixed-point blocks alone.
      count_mode(dsp_stats, 0, k_mac_modes, mac->get_basic_mode(atom));
      ++dsp_stats[k_slot_total];
      if (!is_fixed_point_mac(atom)) continue;
      // Pre-adders and coefficients are counted in multiplier elements, the output adder chain and
      // accumulator in blocks: a block with two elements adds 2 to the first kind and 1 to the
      // second.
      if (mac->is_preadder_used(atom))
        dsp_stats[k_slot_preadder] += static_cast<int>(mac->get_num_of_mult_elements(atom));
      if (mac->is_coefficient_used(atom)) {
        dsp_stats[k_slot_coefficient] += static_cast<int>(mac->get_num_of_mult_elements(atom));
      }
      // An adder chain whose flag cannot be read counts as unused here, whereas the details table
      // leaves its cell empty.
      if (chainout_adder_used(atom, *mac).value_or(false)) ++dsp_stats[k_slot_chainout_adder];
      if (mac->is_chainout_accum_used(atom)) ++dsp_stats[k_slot_chainout_accum];
      // Signs are taken from atoms at sub-location 0 of their mode; atoms elsewhere still count in
      // the mode, feature and total slots.
      if (mac->get_mode_sub_location(atom) == 0) count_signs(atom, *mac, dsp_stats);
    }
  }
  // Checked before the table is created, so a netlist without DSP blocks yields no empty table.
  if (dsp_stats[k_slot_total] <= 0) return nullptr;

  std::unique_ptr<RDB_TABLE_OBJECT> table(new_table(title + " " + RDB_TBLE_DSP_BLOCK_SUMMARY, 2));
  table->set_header({RDB_TBLE_HDR_STAT_NAME, RDB_TBLE_HDR_NUM_USED});
  // Slots that stayed at zero get no row, so the table lists just what the design uses.
  const auto row = [&](const char* name, int slot) {
    if (dsp_stats[static_cast<size_t>(slot)] > 0) {
      table->add_row(
          rdb_create_row({name, cut_safe_printf_text("%d", dsp_stats[static_cast<size_t>(slot)])}));
    }
  };
  if (has_pravix) {
    if (is_rk_line(family)) {
      for (int m = 0; m < k_rk_pravix_modes; ++m) row(k_rk_pravix_mode_names[m], k_slot_rk_pravix + m);
    } else if (family == k_family_pelgar) {
      for (int m = 0; m < k_pravix_modes; ++m) row(k_pravix_mode_names[m], k_slot_pravix + m);
    }
  }
  if (has_float || has_int) {
    for (int m = 0; m < k_mac_modes; ++m) row(k_mac_mode_names[m], m);
  }
  row("Total number of DSP blocks", k_slot_total);
  // The features overlap the modes and partly count multipliers, so they stand below the total and
  // do not add up to it.
  for (const FEATURE_ROW& f : k_feature_rows) row(f.name, f.slot);
  if (title == "Synthesis")
    table->set_footer("Note: DSP block merging and most register packing occurs during the fitter.");
  return table.release();
}

// ---- floating-point DSP block details ----

// Whether every parameter of the list is registered or has a constant input (false for none).
bool all_packed(const CUT_FP_MAC_UNIFIED_UTIL& fp, const CDB_ATOM_NODE* atom,
                const std::vector<CGA_ENUM_DATA_ENUM>& params) {
  // Without this test an empty list would pass the loop and be reported as fully packed.
  if (params.empty()) return false;
  for (CGA_ENUM_DATA_ENUM p : params) {
    if (!fp.is_clock_param_registered(atom, p) && !fp.is_clock_param_input_constant(atom, p)) return false;
  }
  return true;
}

std::string register_usage_text(const CUT_FP_MAC_UNIFIED_UTIL& fp, const CDB_ATOM_NODE* atom,
                                const std::vector<CGA_ENUM_DATA_ENUM>& params) {
  // A constant input needs no register, so it does not stand in the way of full packing.
  // Registered with constant is fully packed, registered with unregistered is partially packed,
  // and constant with unregistered is unpacked, because a constant alone is no register in use.
  if (all_packed(fp, atom, params)) return RDB_FULLY_PACKED;
  for (CGA_ENUM_DATA_ENUM p : params) {
    if (fp.is_clock_param_registered(atom, p)) return RDB_PARTIALLY_PACKED;
  }
  return RDB_UNPACKED;
}

std::string parameter_text(const CUT_FP_MAC_UNIFIED_UTIL& fp, const CDB_ATOM_NODE* atom,
                           const std::vector<CGA_ENUM_DATA_ENUM>& params, bool chain_in,
                           CGA_ENUM_DATA_ENUM p) {
  // The order of the tests matters. A parameter that the block does not have comes first, and a
  // real register wins over the chain and constant cases.
  if (!contains(params, p)) return RDB_NONE;
  if (fp.is_clock_param_registered(atom, p)) return RDB_REGISTERED;
  // With the chain input on, the register of such a parameter is bypassed and has no state to
  // show.
  if (contains(k_chain_bypassed_params, p)) return chain_in ? RDB_NONE : RDB_UNREGISTERED;
  // With the chain input on, these take their data from the chain, so they are settled before the
  // test for a constant input.
  if (chain_in && contains(k_chain_fed_params, p)) return RDB_UNREGISTERED;
  if (fp.is_clock_param_input_constant(atom, p)) return RDB_UNREG_CONST;
  return RDB_UNREGISTERED;
}

}  // namespace

std::vector<CUT_RPT_UTILITY::s_cut_rpt_dsp_atoms_reg_pack_stats>
CUT_RPT_UTILITY::get_dsp_atoms_reg_pack_stats(const CDB_ATOM_NETLIST* netlist) {
  std::vector<REG_PACK_STATS> records;
  if (netlist == nullptr) return records;
  std::optional<CUT_MAC_UNIFIED_UTIL> mac;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!is_fixed_point_mac(atom)) continue;
    // Built at the first fixed-point block and then reused for the others. The records keep the
    // order of the netlist traversal.
    if (!mac) mac.emplace(CUT_MAC_ATOM_PARAM_MOD_PTR());
    records.push_back(reg_pack_stats_of(atom, *mac));
  }
  return records;
}

RDB_OBJECT* CUT_RPT_UTILITY::collect_dsp_block_detail() const {
  return collect_dsp_block_detail_new_fam(m_atom_netlist);
}

RDB_OBJECT* CUT_RPT_UTILITY::collect_dsp_block_summary(const std::string& title, bool /*unused*/) const {
  return collect_dsp_block_summary_new_fam(m_atom_netlist, title);
}

RDB_OBJECT* CUT_RPT_UTILITY::collect_fp_dsp_block_detail() const {
  cut_debug_line("%s", "Entering CUT FP DSP Block Details collection");
  // The blocks are gathered first so that a netlist without floating-point blocks returns before
  // the utility and the table are built.
  std::vector<const CDB_ATOM_NODE*> atoms;
  if (m_atom_netlist != nullptr) {
    for (const CDB_ATOM_NODE* atom : m_atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      if (atom->is_fp_mac()) atoms.push_back(atom);
    }
  }
  if (atoms.empty()) return nullptr;
  cut_debug_line("%s", "Displaying FP DSP Block Details table");
  const CUT_FP_MAC_UNIFIED_UTIL fp(false, DEV_FAMILY_INVALID);
  // The full parameter list fixes the columns and their order for header and rows alike; a block
  // that lacks a parameter shows RDB_NONE there.
  const std::vector<CGA_ENUM_DATA_ENUM> all_params = fp.get_all_register_clock_params();
  std::vector<std::string> header = {RDB_TBLE_HDR_NAME, RDB_TBLE_HDR_MODE, RDB_TBLE_HDR_REG_USAGE,
                                     RDB_TBLE_HDR_REG_USE_OPTIMIZED_FOR_TIMING};
  const auto& translator = ktl_get_translator<CGA_ENUM_DATA_ENUM>();
  for (CGA_ENUM_DATA_ENUM p : all_params) header.push_back(translator.get_user_string(p));
  header.push_back(RDB_TBLE_HDR_OUTPUT_ADDER_CHAIN);
  std::unique_ptr<RDB_TABLE_OBJECT> table(new_table(RDB_TBLE_FP_DSP_BLOCK_DETAILS, header.size()));
  table->set_header(header);
  for (const CDB_ATOM_NODE* atom : atoms) {
    CUT_DSP_ASSERT_TEXT(atom->is_fp_mac(), "atom && atom->is_fp_mac()");
    const std::vector<CGA_ENUM_DATA_ENUM> params = fp.get_register_clock_params(atom, CUT_FP_MAC_ALL_PORTS);
    const bool chain_in = fp.is_chainin_enabled(atom);
    std::vector<RDB_MIXED_CELL> cells;
    cells.emplace_back(
        std::pair<std::string, HDB_INSTANCE_NAME*>(short_path_of(atom), atom->get_instance_name()));
    cells.emplace_back(name_of_mode(k_mac_mode_names, fp.get_fp_mode(atom)));
    cells.emplace_back(register_usage_text(fp, atom, params));
    // A block without timing-critical parameters shows "No", since all_packed is false for an
    // empty list.
    cells.emplace_back(yes_no(all_packed(fp, atom, fp.get_timing_critical_register_clock_params(atom))));
    for (CGA_ENUM_DATA_ENUM p : all_params) cells.emplace_back(parameter_text(fp, atom, params, chain_in, p));
    cells.emplace_back(yes_no(chain_in));
    table->add_mixed_row(cells);
  }
  return table.release();
}

int CUT_RPT_UTILITY::get_dsp_mac_elements_used(const CDB_ATOM_NETLIST* /*netlist*/) {
  return 0;
}

int CUT_RPT_UTILITY::get_dsp_mac_elements_used_in_atom(const CDB_ATOM_NODE* atom) {
  CUT_DSP_ASSERT_TEXT(atom != nullptr, "atom != 0");
  // One per fixed-point block, however many multipliers its mode has.
  return is_fixed_point_mac(atom) ? 1 : 0;
}

int CUT_RPT_UTILITY::get_recoverable_dsp_count_by_dense_merging(const CDB_ATOM_NETLIST* netlist) {
  if (netlist == nullptr) return 0;
  std::optional<CUT_MAC_UNIFIED_UTIL> mac;
  int partial_blocks = 0;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!is_fixed_point_mac(atom)) continue;
    if (!mac) mac.emplace(CUT_MAC_ATOM_PARAM_MOD_PTR());
    // An estimate below 1.0 means the atom does not fill its block, which makes it a candidate for
    // sharing one.
    if (mac->get_usage_estimation(atom) < 1.0) ++partial_blocks;
  }
  // Two partly used blocks merged into one free one block, and an odd block stays as it is: five
  // partial blocks give 2. This is an estimate from the count alone; whether two blocks fit
  // together is not examined.
  return partial_blocks / 2;
}
