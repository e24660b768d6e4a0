// CUT_MAC_UTIL: the older static MAC interface, what still works of it and the operations that end
// in the internal error of their condition.
#include "cut_mac_util.h"

#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_cga_util.h"
#include "cut_debug.h"
#include "cut_lcell_util.h"
#include "cut_msgr.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_chip_db_entry.h"

using namespace cut_mac;

namespace {

// The absent answer is the value dsym_get_max_enum gives for the port type, not 0. Code that looks
// a port up must compare with this value, and the observable-port table, which writes 0 for no
// port, has to be translated into it.
DB_OUTPUT_PORT_TYPE no_output_port() { return static_cast<DB_OUTPUT_PORT_TYPE>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()); }
DB_INPUT_PORT_TYPE no_input_port() { return static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>()); }

// What the interface cannot answer about a DSP block (fixed- or floating-point, as a loaded netlist
// holds them) is reported, naming the block, and the caller gives its absent answer. Anything else
// (null, another kind of atom) only a caller can hand it: the internal error of `condition`.
void refuse(const CDB_ATOM_NODE* atom, const char* condition, const std::string& why) {
  // The null test stands first because the kind tests dereference atom. The reporting call below
  // relies on CUT_MAC_FAIL not coming back: it names the atom, so it needs one that exists.
  // `condition` is only text for the error message; what is really tested is this line.
  if (atom == nullptr || !(atom->is_mac() || atom->is_fp_mac())) CUT_MAC_FAIL(condition);
  cut_post_atom_not_supported(atom, why);
}
// Puts the operation's name into the message and leaves the decision between report and internal
// error to refuse(). It returns nothing, so the caller must itself give the absent answer after
// the call, as get_mode does with CUT_MAC_MODE_INVALID.
void refuse_operation(const CDB_ATOM_NODE* atom, const char* condition, const char* operation) {
  refuse(atom, condition,
         std::string("the old MAC interface's ") + operation +
             " serves MAC multiplier and output atoms, which no DSP block is; answered as absent");
}

// A width parameter of a port: one the atom does not hold is reported and read as 0.
unsigned width_param(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id) {
  // A returned 0 can mean a stored 0 or a missing parameter; only the posted message tells them
  // apart. The id must be a real one, so callers test for k_no_param before they come here.
  unsigned value = 0;
  if (cut_mac::cga()->get_uint_data(atom, id, &value)) return value;
  cut_post_atom_not_supported(
      atom, "it holds no " + platform::cga_id_to_debug_name(platform::CGA_KIND_UINT, static_cast<int>(id)) +
                "; the old MAC interface reads the port width as 0");
  return 0;
}

// The WYSIWYG types whose DSP blocks have one pipeline register inside (52 has two).
bool has_pipeline_register_type(int type) {
  // Type 52 yields false here. The counting function tests for it separately, so a type added to
  // this list is counted as having exactly one register.
  switch (type) {
    case 10373:
    case 10374:
    case 10356:
    case 10357:
    case 10016:
    case 10017:
    case 8:
    case 19:
      return true;
    default:
      return false;
  }
}

// Parameter ids are written as plain numbers in the tables below and converted here. k_no_param is
// the enum's end marker and no parameter: it must be compared against and never handed to a read
// or a write.
constexpr CGA_UINT_DATA_ENUM uint_id(int id) { return static_cast<CGA_UINT_DATA_ENUM>(id); }
constexpr CGA_UINT_DATA_ENUM k_no_param = CGA_UINT_DATA_MAX;

// The width and original-width parameters of an input port; k_no_param where the port has none.
struct WIDTH_PARAMS {
  CGA_UINT_DATA_ENUM width, original;
};
// Ports may share a parameter. Data input 12 and scan-in 275 both use 20 and 27, 13 and 276 both
// use 21 and 28, and 7 and 8 both use 22. Writing the width of port 12 therefore changes what port
// 275 reads, which set_input_width depends on. A port in the default row is taken as having a
// fixed width of 1 by the getters and is refused by the setters.
WIDTH_PARAMS input_width_params(DB_INPUT_PORT_TYPE port) {
  switch (static_cast<int>(port)) {
    case 6:
      return {uint_id(23), k_no_param};
    case 7:
    case 8:
      return {uint_id(22), k_no_param};
    case 12:
    case 275:
      return {uint_id(20), uint_id(27)};
    case 13:
    case 276:
      return {uint_id(21), uint_id(28)};
    case 14:
      return {uint_id(34), uint_id(36)};
    case 15:
      return {uint_id(35), uint_id(37)};
    default:
      return {k_no_param, k_no_param};
  }
}
// Each row with a width parameter also has an original-width one. set_output_width writes the
// second without testing it, so a row that lacked it would need a test there first.
WIDTH_PARAMS output_width_params(DB_OUTPUT_PORT_TYPE port) {
  switch (static_cast<int>(port)) {
    case 3:
      return {uint_id(24), uint_id(31)};
    case 106:
      return {uint_id(25), uint_id(32)};
    case 107:
      return {uint_id(26), uint_id(33)};
    default:
      return {k_no_param, k_no_param};
  }
}
// Port numbers that the width functions treat apart from the tables: 551 depends on chain-out
// support, 275 and 276 cannot be given a width of their own, and 491 has width 0.
constexpr int k_chain_in = 551;
constexpr int k_scan_in_a = 275;
constexpr int k_scan_in_b = 276;
constexpr int k_output_491 = 491;

// The chip entry of the compilation: that of the database entries of the compiler facade's design
// name space. A design state that holds another name space (the facade names none, or one no open
// design holds) is not the compilation's: no entries, the internal error.
const CDB_CHIP_DB_ENTRY* chip_entry() {
  // The root is asked for only while it is alive. Without a root or a facade a null name space
  // goes on to the lookup, and the assertion after it is what ends the call.
  const CMP_FACADE* facade = KHD_ROOT::is_alive() ? KHD_ROOT::get().get_facade() : nullptr;
  const KHD_DESIGN_STATE* db_entries = khd_get_db_entries(facade != nullptr ? facade->get_hdb() : nullptr);
  CUT_MAC_ASSERT_TEXT(db_entries != nullptr, "db_entries != 0");
  const CDB_CHIP_DB_ENTRY* chip = db_entries->get_chip_entry();
  CUT_MAC_ASSERT_TEXT(chip != nullptr, "chip_entry != NULL");
  return chip;
}

// Read anew at each call, so it follows a change of the open compilation. It needs one to be open:
// chip_entry() ends in the internal error otherwise, and so does whatever calls this.
DEV_FAMILY_ENUM chip_family() { return static_cast<DEV_FAMILY_ENUM>(chip_entry()->get_base_family_enum()); }

// Absent: the clock parameter can be read and is 0.
bool clock_absent(const CDB_ATOM_NODE* atom, int param) {
  // A parameter that cannot be read counts as not absent. With 0 stored the result is true, with 1
  // stored it is false, and with a failed read it is false as well, so a block is not called
  // unregistered for a parameter it does not hold.
  int value = -1;
  return cga()->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(param), &value) && value == 0;
}
// Stops at the first absent clock; the order of the list does not change the result.
bool any_clock_absent(const CDB_ATOM_NODE* atom, std::initializer_list<int> params) {
  for (int p : params) {
    if (clock_absent(atom, p)) return true;
  }
  return false;
}

// A wire LUT of the two newer wire types that the logic-cell utility knows and calls a wire. A cell
// of those types the utility does not serve is no wire.
bool is_skippable_wire(const CDB_ATOM_NODE* atom) {
  // The tests run from general to particular, and a null atom is simply no wire. The two filter
  // loops below rely on that: they pass a term's node without testing it and stop when the answer
  // is false.
  if (atom == nullptr || !atom->is_lcell_comb()) return false;
  const int type = static_cast<int>(atom->get_wysiwyg_type());
  if (type != 10011 && type != 10401) return false;
  if (platform::wys_lcell_kind(atom->get_wysiwyg_type()) == nullptr) return false;
  return CUT_LCELL_UTIL::atom_is_wire_lut(atom);
}

// The width enum of a multiplier's bits; invalid for a width no multiplier has.
CUT_MAC_WIDTH_ENUM width_enum_of(unsigned bits) {
  // The form that does not fail. get_width_enum turns the invalid value into an internal error,
  // while get_base_width_enum hands it on, because a real block can have a width outside these
  // four.
  switch (bits) {
    case 9:
      return CUT_MAC_WIDTH_9;
    case 12:
      return CUT_MAC_WIDTH_12;
    case 18:
      return CUT_MAC_WIDTH_18;
    case 36:
      return CUT_MAC_WIDTH_36;
    default:
      return CUT_MAC_WIDTH_INVALID;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Widths, modes, element counts

unsigned CUT_MAC_UTIL::get_int_width(CUT_MAC_WIDTH_ENUM width) {
  // The inverse of width_enum_of for the four valid widths. The invalid enum is an internal error,
  // so a caller that may hold it must test first, as get_mode_user_string does.
  switch (width) {
    case CUT_MAC_WIDTH_9:
      return 9;
    case CUT_MAC_WIDTH_12:
      return 12;
    case CUT_MAC_WIDTH_18:
      return 18;
    case CUT_MAC_WIDTH_36:
      return 36;
    default:
      CUT_MAC_FAIL("Unknown MAC width enum");
  }
}

// For callers whose bit count must be one of 9, 12, 18 or 36; 27, for instance, ends in the
// internal error.
CUT_MAC_WIDTH_ENUM CUT_MAC_UTIL::get_width_enum(unsigned bits) {
  const CUT_MAC_WIDTH_ENUM width = width_enum_of(bits);
  if (width == CUT_MAC_WIDTH_INVALID) CUT_MAC_FAIL("Invalid MAC int width");
  return width;
}

// Replaces the contents of *out by the mode's name and, where a width applies, a suffix. Mode 0
// with the 18-bit enum gives "Simple Multiplier (18-bit)". Mode 7 gives "Simple Multiplier
// (36-bit)" whatever width is passed, since its row fixes the suffix.
void CUT_MAC_UTIL::get_mode_user_string(std::string* out, CUT_MAC_MODE_ENUM mode, CUT_MAC_WIDTH_ENUM width) {
  CUT_MAC_ASSERT_TEXT(out != nullptr, "mode_str != 0");
  struct MODE_TEXT {
    const char* text;
    int suffix_width;  // -1: the given width, no suffix for the invalid width
  };
  // The row's position is the mode's number, so rows must stay in enum order. The eleven rows
  // cover modes 0 to 10, the same range that the element-count functions test by hand; a new mode
  // needs a change in those places too.
  static constexpr MODE_TEXT k_modes[] = {
      {"Simple Multiplier", -1},
      {"Multiply Accumulator", -1},
      {"Multiply Accumulator with Chain-out Adder", CUT_MAC_WIDTH_18},
      {"Two-Multipliers Adder", -1},
      {"Loopback", CUT_MAC_WIDTH_18},
      {"Four-Multipliers Adder", -1},
      {"Four-Multipliers Adder with Chain-out Adder", CUT_MAC_WIDTH_18},
      {"Simple Multiplier", CUT_MAC_WIDTH_36},
      {"Dynamic", CUT_MAC_WIDTH_18},
      {"Shift", CUT_MAC_WIDTH_18},
      {"Double", CUT_MAC_WIDTH_18},
  };
  // The cast turns a negative mode into a very large number, so one comparison rejects both ends
  // of the range. It must precede the table access, and it leaves *out untouched.
  if (static_cast<unsigned>(mode) >= std::size(k_modes)) CUT_MAC_FAIL("Unknown MAC mode");
  const MODE_TEXT& m = k_modes[mode];
  *out = m.text;
  // A width fixed by the row wins over the argument. With -1 in the row the argument is used, and
  // it may be the invalid width, meaning that only the name is wanted.
  const int suffix = m.suffix_width >= 0 ? m.suffix_width : static_cast<int>(width);
  // Has to come before get_int_width, which ends in the internal error for the invalid width.
  if (suffix == CUT_MAC_WIDTH_INVALID) return;
  std::string text;
  cut_safe_sprintf(text, " (%u-bit)", fmt::make_printf_args(get_int_width(static_cast<CUT_MAC_WIDTH_ENUM>(suffix))));
  *out += text;
}

// Mode 0 takes one element, modes 1, 3 and 4 take two, and the remaining modes (2 and 5 to 10)
// take four. The range test comes first because the last return would otherwise answer 4 for any
// number.
int CUT_MAC_UTIL::get_num_elements_for_mode(CUT_MAC_MODE_ENUM mode) {
  if (mode < 0 || mode > 10) CUT_MAC_FAIL("Unsupported MAC_OUT mode");
  if (mode == 0) return 1;
  if (mode == 1 || mode == 3 || mode == 4) return 2;
  return 4;
}

// Decided by the WYSIWYG type alone: 2 for the four listed types, 8 for any other. The atom must
// not be null, as it is read without a test.
int CUT_MAC_UTIL::get_num_mac_elements_per_mac_block(const CDB_ATOM_NODE* atom) {
  switch (static_cast<int>(atom->get_wysiwyg_type())) {
    case 10482:
    case 10483:
    case 10462:
    case 10463:
      return 2;
    default:
      return 8;
  }
}

// The mode matters only when half_block is set, and the width only in mode 0. With half_block set,
// mode 4 gives 2 and mode 5 gives 4 at any valid width, while mode 0 gives 4 for 9 bits, 3 for 12
// bits and 2 for 18 bits. Invalid mode or width is refused at the start, even where the value
// would not be used.
int CUT_MAC_UTIL::get_num_mac_elements_per_mac_half_block(CUT_MAC_MODE_ENUM mode, CUT_MAC_WIDTH_ENUM width,
                                                          bool half_block, bool twelve_bit) {
  CUT_MAC_ASSERT_TEXT(mode != CUT_MAC_MODE_INVALID && width != CUT_MAC_WIDTH_INVALID,
                      "mac_mode != CUT_MAC_MODE_INVALID && mac_width != CUT_MAC_WIDTH_INVALID");
  // Returns before the range test, so the mode's number is checked only for half_block.
  if (!half_block) return 4;
  if (mode < 0 || mode > 10) CUT_MAC_FAIL("Unknown MAC mode");
  if (mode == 4) return 2;
  if (mode != 0) return 4;
  switch (width) {
    case CUT_MAC_WIDTH_9:
      return 4;
    case CUT_MAC_WIDTH_12:
      // Without twelve_bit the 12-bit width leaves the switch and ends in the same internal error
      // as 36 bits.
      if (twelve_bit) return 3;
      break;
    case CUT_MAC_WIDTH_18:
      return 2;
    default:
      break;
  }
  CUT_MAC_FAIL("Unknown base width");
}

int CUT_MAC_UTIL::get_num_mac_blocks_needed_for_list_of_slices(const std::vector<CDB_ATOM_NODE*>& slices, int* count) {
  // count is optional. It is cleared before the test for an empty list so that both ways out leave
  // it 0, in step with the returned value.
  if (count != nullptr) *count = 0;
  if (slices.empty()) return 0;
  is_12_bit_width_allowed(slices.front());
  return 0;
}

// The answer depends on neither argument. get_output_bank_width goes with it: a single bank is as
// wide as the whole port.
int CUT_MAC_UTIL::get_num_output_banks(const CDB_ATOM_NODE*, DB_OUTPUT_PORT_TYPE) { return 1; }

// ---------------------------------------------------------------------------------------------------
// Registers and ports

unsigned CUT_MAC_UTIL::get_num_pipeline_register_in_the_mac(const CDB_ATOM_NODE* atom) {
  // The null test is an assertion of its own, ahead of the kind test that dereferences the atom.
  // Type 8 gives 1, type 52 gives 2, and a type that is in neither group gives 0.
  CUT_MAC_ASSERT_TEXT(atom != nullptr, "mac_atom != 0");
  CUT_MAC_ASSERT_TEXT(atom->is_mac() || atom->is_fp_mac(),
                      "mac_atom->is_mac_mult() || mac_atom->is_mac_out() || mac_atom->is_mac() || mac_atom->is_fp_mac()");
  const int type = static_cast<int>(atom->get_wysiwyg_type());
  if (has_pipeline_register_type(type)) return 1;
  return type == 52 ? 2 : 0;
}

// Accepts fixed-point blocks only: a floating-point atom, which the counting function above takes,
// fails the assertion here.
bool CUT_MAC_UTIL::is_pipeline_register_in_the_mac_out(const CDB_ATOM_NODE* atom) {
  CUT_MAC_ASSERT_TEXT(atom != nullptr && atom->is_mac(),
                      "mac_atom != 0 && (mac_atom->is_mac_mult() || mac_atom->is_mac_out() || mac_atom->is_mac())");
  return has_pipeline_register_type(static_cast<int>(atom->get_wysiwyg_type()));
}

// Looks the input port up in a table and picks one of three output ports: at the pipeline
// register, at the output register, or the plain one when neither flag is set. Both flags together
// have no column and are an internal error. An unlisted port and a 0 in the chosen column give the
// same answer, no_output_port().
DB_OUTPUT_PORT_TYPE CUT_MAC_UTIL::get_observable_port_type(DB_INPUT_PORT_TYPE port, bool is_pipeline,
                                                           bool is_output_register) {
  CUT_MAC_ASSERT_TEXT(!is_pipeline || !is_output_register, "!is_pipeline || !is_output_register");
  struct ROW {
    int input, plain, pipeline, output_register;
  };
  // The rows come from the .def file, expanded by the macro defined around the include. Its
  // argument order has to match the field order of ROW, as the values are all plain integers and a
  // swap would compile unnoticed.
  static constexpr ROW k_rows[] = {
#define CUT_MAC_OBSERVABLE(input, plain, pipeline, output_register) {input, plain, pipeline, output_register},
#include "atomkit/dsp/cut_mac_util_observable.def"
#undef CUT_MAC_OBSERVABLE
  };
  // The first row for a port decides; a later row for the same port would have no effect.
  for (const ROW& row : k_rows) {
    if (row.input != static_cast<int>(port)) continue;
    const int out = is_pipeline ? row.pipeline : is_output_register ? row.output_register : row.plain;
    return out != 0 ? static_cast<DB_OUTPUT_PORT_TYPE>(out) : no_output_port();
  }
  return no_output_port();
}

// Pairs the ports as input_width_params does: data input 12 and scan-in 275 lead to output 106, 13
// and 276 to output 107. Unlike the observable-port lookup, another port is an internal error here
// and not an absent answer, so the caller must know that it holds one of these four.
DB_OUTPUT_PORT_TYPE CUT_MAC_UTIL::get_scan_out_port_type_for_input_port(DB_INPUT_PORT_TYPE port) {
  switch (static_cast<int>(port)) {
    case 12:
    case 275:
      return static_cast<DB_OUTPUT_PORT_TYPE>(106);
    case 13:
    case 276:
      return static_cast<DB_OUTPUT_PORT_TYPE>(107);
    default:
      CUT_MAC_FAIL("Cannot get a scan out port type for this port");
  }
}

// True means that a register is missing. The steps test clock parameters in turn and return at the
// first absent one; which steps apply depends on the mode. Mode 16 ends after step 3, mode 17 goes
// from step 2 straight to step 5, mode 19 ends in step 4, and other modes pass through steps 1, 2,
// 3 and 5. A parameter that cannot be read does not count as missing.
bool CUT_MAC_UTIL::is_not_a_fully_registered_fp_mac_node(const CDB_ATOM_NODE* atom) {
  CUT_MAC_ASSERT_TEXT(atom != nullptr && atom->is_fp_mac(), "atom != 0 && (atom->is_fp_mac())");
  const int type = static_cast<int>(atom->get_wysiwyg_type());
  if (type != 57 && type != 19) {
    // The register lists are those of primitives 57 and 19; another block's registers are unknown
    // here: no listed clock is absent.
    cut_post_atom_not_supported(atom, "the old MAC interface knows the registers of floating-point primitives 57 "
                                      "and 19, not of primitive " +
                                          std::to_string(type) + "; no missing register is found");
    return false;
  }
  // Type 57 has a further pipeline clock to test beside the first in steps 3, 4 and 5 (242, 189
  // and 241). For type 19 these are skipped.
  const bool second_pipeline = type == 57;
  // Step 1: the AY input and the output register.
  if (any_clock_absent(atom, {226, 183})) return true;
  // Step 2: the mode.
  int mode = 0;
  // The result of the read is not tested. The mode starts as 0, so if nothing is written the block
  // is handled like a mode with no special case.
  cga()->get_enum_data(atom, CGA_ENUM_OPERATION_MODE, &mode);
  bool chain_step = false;  // go to step 5
  // Clock 164 is left out for modes 16 and 19 only. Mode 17 needs it and then passes over steps 3
  // and 4, so its AZ and multiplier pipeline clocks are not looked at.
  if (mode != 16 && mode != 19) {
    if (clock_absent(atom, 164)) return true;
    chain_step = mode == 17;
  }
  if (!chain_step) {
    // Step 3: AZ and the multiplier pipeline.
    if (any_clock_absent(atom, {170, 187})) return true;
    if (second_pipeline && clock_absent(atom, 242)) return true;
    // Step 4: accumulation.
    if (mode == 19) {
      // Mode 19 is settled within this branch: its last test is the result, and step 5 is not
      // reached.
      if (any_clock_absent(atom, {177, 188})) return true;
      if (second_pipeline && clock_absent(atom, 189)) return true;
      return any_clock_absent(atom, {190, 191});
    }
    // By now the input, output and multiplier clocks have been found present, which is enough for
    // mode 16.
    if (mode == 16) return false;
  }
  // Step 5: the chain input's pipeline.
  if (mode == 20 || mode == 21) {
    // In modes 20 and 21 the chain registers matter only if the chain input carries a signal. With
    // no terminal, no connection or a tie to ground the block counts as fully registered at this
    // point. Bit 0 stands for the whole port. The null test must stay first, because the other
    // tests dereference the terminal.
    const CDB_ATOM_ITERM* chain_in = atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(k_chain_in), 0);
    if (chain_in == nullptr || !chain_in->is_connected(true) || (is_tied(chain_in) && chain_in->is_gnd())) return false;
  }
  // Reached by mode 17, by modes 20 and 21 with a live chain input, and by the modes without a
  // special case. The last test is the final answer: with 186 and 191 present, and 241 for type
  // 57, the result is false.
  if (clock_absent(atom, 186)) return true;
  if (second_pipeline && clock_absent(atom, 241)) return true;
  return clock_absent(atom, 191);
}

// ---------------------------------------------------------------------------------------------------
// Families

bool CUT_MAC_UTIL::is_chain_out_supported() {
  return DEV_FAMILY_MANAGER().test_trait_of(chip_family(), DEV_FAMILY_TRAIT_HAS_CHAIN_OUT);
}

// Prefers the family of the current device and falls back on the compilation's chip entry when
// there is no device, no basic information or an invalid family. The order matters: chip_family()
// ends in the internal error without an open compilation, so it is asked only when the device
// gives no answer.
bool CUT_MAC_UTIL::mac_block_uses_18_bit_elements() {
  DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
  if (const DEV_DEVICE* device = DMGR_UTILITY::get_current_device()) {
    if (const DEV_BASIC_INFO* info = device->get_basic_info()) family = info->get_family_enum();
  }
  if (family == DEV_FAMILY_INVALID) family = chip_family();
  return DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_MAC_USES_18_BIT_ELEMENTS);
}

bool CUT_MAC_UTIL::mac_block_uses_18_bit_elements(const CDB_ATOM_NODE* mac_atom) {
  CUT_MAC_ASSERT_TEXT(
      mac_atom != nullptr && (mac_atom->is_mac() || mac_atom->is_fp_mac()),
      "mac_atom != 0 && (mac_atom->is_mac_mult() || mac_atom->is_mac_out() || mac_atom->is_mac() || "
      "mac_atom->is_fp_mac())");
  // Both the family and this block's own width must agree. A block with widths 18 and 18 passes in
  // a family with the trait, one with 27 does not. A block that holds neither width parameter has
  // base width 0 and passes the width test.
  return mac_block_uses_18_bit_elements() && get_base_width(mac_atom) <= 18;
}

// The larger of the AX and AY widths. AX 18 with AY 19 gives 19. A parameter that cannot be read
// is passed over without a report, and with neither readable the result is 0, so 0 means unknown
// here and not a port of no bits.
unsigned CUT_MAC_UTIL::get_base_width(const CDB_ATOM_NODE* node) {
  CUT_MAC_ASSERT_TEXT(node != nullptr && (node->is_mac() || node->is_fp_mac()), "node is not MAC atom");
  unsigned width = 0;
  for (CGA_UINT_DATA_ENUM id : {CGA_UINT_AX_WIDTH, CGA_UINT_AY_SCAN_IN_WIDTH}) {
    unsigned value = 0;
    if (cut_mac::cga()->get_uint_data(node, id, &value)) width = std::max(width, value);
  }
  return width;
}

bool CUT_MAC_UTIL::durrow_migration_enabled() {
  // Decided by the first call of the process (a thread-safe static), read by every later one.
  static const bool s_enabled = [] {
    // Because the result is kept, the name manager that is current at the first call decides for
    // the whole process. An assignment changed later, or another design opened, does not alter the
    // answer, so the first call must come after the assignments are in place.
    const HDB_NAME_MGR* mgr = hdb_get_current_name_mgr();
    const HDB_NAMESPACE* cap = mgr != nullptr ? mgr->get_cap_inst() : nullptr;
    CUT_MAC_ASSERT_TEXT(cap != nullptr, "cap != 0");
    const HDB_ASSIGNMENT* migration = cap->get_root_section()->find_assignment(ACF_VAR_MIGRATION_DEVICE);
    if (migration == nullptr) return false;
    const DEV_PART_MANAGER parts;
    const int part = parts.get_part_by_name(migration->get_value());
    // A missing assignment and a device name that no part matches are ordinary cases and mean no
    // migration. The part is tested before its family is asked for.
    if (part == DEV_PART_INVALID) return false;
    const int family = static_cast<int>(parts.get_family_of(part));
    return family == 39 || family == 40;
  }();
  return s_enabled;
}

// ---------------------------------------------------------------------------------------------------
// Port widths

unsigned CUT_MAC_UTIL::get_input_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  // The result has three meanings: 0 for a port that the atom lacks, 1 for a port without a width
  // parameter, otherwise the parameter's value. Port 12 with 18 stored in parameter 20 gives 18. A
  // parameter that should be there but is not gives 0 too, after a report.
  if (!atom->implements(port)) return 0;
  // The chain input has no row in the width table, so without this test it would be given width 1
  // even where chain-out is not supported.
  if (static_cast<int>(port) == k_chain_in && !is_chain_out_supported(atom)) return 0;
  const WIDTH_PARAMS params = input_width_params(port);
  return params.width == k_no_param ? 1 : width_param(atom, params.width);
}

unsigned CUT_MAC_UTIL::get_input_port_original_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  if (!atom->implements(port)) return 0;
  const int p = static_cast<int>(port);
  if (p == k_chain_in && !is_chain_out_supported(atom)) return 0;
  // These three ports have a width parameter but no original-width one. Where the original width
  // is supported they go on to the fixed answer 1; otherwise the answer is 0, as for a port that
  // is not there.
  if ((p == 6 || p == 7 || p == 8) && !is_clock_original_width_supported(atom)) return 0;
  const WIDTH_PARAMS params = input_width_params(port);
  return params.original == k_no_param ? 1 : width_param(atom, params.original);
}

unsigned CUT_MAC_UTIL::get_output_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  if (!atom->implements(port)) return 0;
  // Port 491 has no row in the table and would otherwise be answered as 1 bit wide.
  if (static_cast<int>(port) == k_output_491) return 0;
  const WIDTH_PARAMS params = output_width_params(port);
  return params.width == k_no_param ? 1 : width_param(atom, params.width);
}

unsigned CUT_MAC_UTIL::get_output_port_original_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  if (!atom->implements(port)) return 0;
  const WIDTH_PARAMS params = output_width_params(port);
  return params.original == k_no_param ? 1 : width_param(atom, params.original);
}

unsigned CUT_MAC_UTIL::get_output_bank_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  return get_output_port_width(atom, port);
}

namespace {
// The setters' shared rules; `original` also writes the original width.
void set_input_width(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned width, bool original) {
  // A port that the atom lacks is passed over in silence, so a caller can set widths for a fixed
  // list of ports without asking first. Reading the width back then gives 0.
  if (!atom->implements(port)) return;
  const int p = static_cast<int>(port);
  // Nothing is written for a scan-in; the call only checks agreement. If parameter 20 holds 18,
  // setting port 275 to 18 returns quietly and setting it to 16 is an internal error. The data
  // input must therefore be given its new width before the scan-in is.
  if (p == k_scan_in_a || p == k_scan_in_b) {
    // A scan-in width follows its data input's: it is the data input's width parameter, which the
    // scan-in reads as its own (also on a block loaded without the data input).
    CUT_MAC_ASSERT_TEXT(width == CUT_MAC_UTIL::get_input_port_width(atom, port),
                        "MAC scan-in port width cannot be set different from data width");
    return;
  }
  // Ignored like a missing port when chain-out is not supported. Where it is supported, the chain
  // input has no width parameter and ends in the internal error below.
  if (p == k_chain_in && !CUT_MAC_UTIL::is_chain_out_supported(atom)) return;
  const WIDTH_PARAMS params = input_width_params(port);
  if (params.width == k_no_param) {
    CUT_MAC_FAIL(original ? "Cannot set port width for a non-variable port."
                          : "Cannot set port adjusted_width for a non-variable port.");
  }
  cut_cga_set_uint_data(atom, params.width, width);
  if (!original) return;
  // Ports 6, 7 and 8 come here: their width has been written and there is no original width to
  // follow it. Without the return, k_no_param would be written to as if it were a parameter.
  if (params.original == k_no_param) {
    CUT_MAC_UTIL::is_clock_original_width_supported(atom);
    return;
  }
  cut_cga_set_uint_data(atom, params.original, width);
}
void set_output_width(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned width, bool original) {
  if (!atom->implements(port)) return;
  const WIDTH_PARAMS params = output_width_params(port);
  if (params.width == k_no_param) {
    CUT_MAC_FAIL(original ? "Cannot set port width for a non-variable port."
                          : "Cannot set port adjusted_width for a non-variable port.");
  }
  cut_cga_set_uint_data(atom, params.width, width);
  // No test for k_no_param is needed, as each output row with a width also names an original
  // width.
  if (original) cut_cga_set_uint_data(atom, params.original, width);
}
}  // namespace

// Sets the current and the original width together, where the adjusted form below leaves the
// original alone. Setting port 12 to 18 writes 18 to parameters 20 and 27; adjusting it to 16
// afterwards changes 20 only, so the original width still reads 18. Using this function for an
// adjustment would lose the original value.
void CUT_MAC_UTIL::set_input_port_width(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned width) {
  set_input_width(atom, port, width, true);
}
void CUT_MAC_UTIL::set_input_port_adjusted_width(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned width) {
  set_input_width(atom, port, width, false);
}
void CUT_MAC_UTIL::set_output_port_width(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned width) {
  set_output_width(atom, port, width, true);
}
void CUT_MAC_UTIL::set_output_port_adjusted_width(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned width) {
  set_output_width(atom, port, width, false);
}

// ---------------------------------------------------------------------------------------------------
// Migration cells, clocks, wire LUTs

int CUT_MAC_UTIL::get_dk_id(const CDB_ATOM_NODE* mac_out) {
  CUT_MAC_ASSERT_TEXT(mac_out != nullptr, "mac_out != 0");
  // An id among the integer parameters. The 190 in the floating-point register test is an enum
  // parameter, which is read by another call and has nothing to do with this one. set_dk_id writes
  // the same id, so the two numbers must change together.
  constexpr CGA_INT_DATA_ENUM k_dk_id = static_cast<CGA_INT_DATA_ENUM>(190);
  int id = -1;
  if (cut_mac::cga()->get_int_data(mac_out, k_dk_id, &id)) return id;
  cut_post_atom_not_supported(mac_out, "it holds no " +
                                           platform::cga_id_to_debug_name(platform::CGA_KIND_INT, k_dk_id) +
                                           "; no migration cell id (-1)");
  return -1;
}

// Stores the id without a range check. Storing -1 makes get_dk_id answer as it does for a cell
// without an id, only without the report.
void CUT_MAC_UTIL::set_dk_id(CDB_ATOM_NODE* mac_out, int id) {
  CUT_MAC_ASSERT_TEXT(mac_out != nullptr, "mac_out != 0");
  cut_cga_set_int_data(mac_out, static_cast<CGA_INT_DATA_ENUM>(190), id);
}

// Uses neither argument, so null is accepted for both. The result equals the absent answer of
// get_dk_id.
int CUT_MAC_UTIL::get_dk_id_from_atom_properties(const DEV_DK_INFO*, const CDB_ATOM_NODE*) { return -1; }

CDB_ATOM_NODE* CUT_MAC_UTIL::get_clock_node_from_mac_index(const CDB_ATOM_NODE* atom, int index) {
  CUT_MAC_ASSERT_TEXT(atom != nullptr, "mac_atom != 0");
  // The port index is an unsigned short. Without this limit 65536 would be cut to 0 and the call
  // would return the driver of clock 0.
  if (index < 0 || index > 0xFFFF) return nullptr;
  const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(DB_CLOCK, static_cast<unsigned short>(index));
  // An unused clock input is an ordinary case and gives null without a report, unlike the
  // connected but undriven one below.
  if (clock == nullptr || !clock->is_connected(false)) return nullptr;
  const CDB_ATOM_OTERM* source = clock->get_source(CDB_TRAVERSE::FLATTEN);
  if (source == nullptr) {
    // Connected to a boundary that nothing drives once the hierarchy is flattened.
    cut_post_atom_not_supported(atom, "its clock input " + std::to_string(index) +
                                          " is connected, yet no atom drives it; no clock node");
    return nullptr;
  }
  CDB_ATOM_NODE* driver = source->get_my_node();
  CUT_MAC_ASSERT_TEXT(driver != nullptr, "clk_atom != 0");
  return driver;
}

// Follows the signal forward from an input terminal through wire LUTs to the first one that is not
// on a wire. Given the input of a wire that feeds a second wire that feeds a register, it returns
// the register's input. The result may be null, when the last wire's output has no fanout, and it
// may still lie on a wire, when that wire has no output terminal.
CDB_ATOM_ITERM* CUT_MAC_UTIL::cut_filter_out_dk_buffers_dst(CDB_ATOM_ITERM* term) {
  if (term == nullptr) return nullptr;
  // A wire passes its input on to its one output; a ring of wires ends where it began.
  const CDB_ATOM_ITERM* start = term;
  while (is_skippable_wire(term->get_my_node())) {
    const CDB_ATOM_OTERM* out = term->get_my_node()->get_output_term_by_type(DB_COMB_OUT, 0);
    if (out == nullptr) return term;
    // Only the first fanout is followed; further loads of the same wire are not seen.
    term = out->get_first_fanout(CDB_TRAVERSE::FLATTEN);
    if (term == nullptr || term == start) return term;
  }
  return term;
}

// The same walk in the other direction, from an output terminal back to the driver behind the
// wires. The input to follow is chosen by the logic-cell utility, since a wire LUT may use any of
// its inputs.
CDB_ATOM_OTERM* CUT_MAC_UTIL::cut_filter_out_dk_buffers_src(CDB_ATOM_OTERM* oterm) {
  if (oterm == nullptr) return nullptr;
  const CDB_ATOM_OTERM* start = oterm;
  while (is_skippable_wire(oterm->get_my_node())) {
    const CDB_ATOM_ITERM* in = CUT_LCELL_UTIL::get_wire_lut_iterm(oterm->get_my_node());
    // A wire whose input is missing or unconnected is itself the end of the path and is returned.
    // A connected input without a driver gives null instead, so callers have to handle both
    // results.
    if (in == nullptr || !in->is_connected(false)) return oterm;
    oterm = in->get_source(CDB_TRAVERSE::FLATTEN);
    if (oterm == nullptr || oterm == start) return oterm;
  }
  return oterm;
}

// ---------------------------------------------------------------------------------------------------
// Port-gated operations

// A port the atom lacks gives the fixed answer; a DSP block with the port is reported (the registers
// these name belong to no atom kind of today) and gives it too.
namespace {
// Two overloads under one name let the refuse_port template serve input and output ports alike.
std::string port_name(DB_INPUT_PORT_TYPE port) { return iport_name(port); }
std::string port_name(DB_OUTPUT_PORT_TYPE port) { return oport_name(port); }
template <typename PORT>
void refuse_port(const CDB_ATOM_NODE* atom, PORT port, const char* condition, const char* operation) {
  refuse(atom, condition,
         std::string("the old MAC interface's ") + operation + " has no register of port " + port_name(port) +
             " of a DSP block; answered as without the port");
}
}  // namespace
// Defines one reading function with three outcomes: a null atom is an internal error, a port that
// the atom lacks gives the fixed answer silently, and a port that it has goes to refuse_port
// first. There a DSP block is reported and still gets the fixed answer, while another kind of atom
// is an internal error. The null test must precede implements(), which is called on the atom.
#define CUT_MAC_GATED(ret, name, port_type, answer, condition)       \
  ret CUT_MAC_UTIL::name(const CDB_ATOM_NODE* atom, port_type port) { \
    if (atom == nullptr) CUT_MAC_FAIL(condition);                    \
    if (atom->implements(port)) refuse_port(atom, port, condition, #name); \
    return answer;                                                   \
  }
// The setters follow the same rules, but the value is unnamed and is not stored. A get after a set
// therefore still gives the fixed answer.
#define CUT_MAC_GATED_SET(name, port_type, condition)                     \
  void CUT_MAC_UTIL::name(CDB_ATOM_NODE* atom, port_type port, int) {     \
    if (atom == nullptr) CUT_MAC_FAIL(condition);                         \
    if (atom->implements(port)) refuse_port(atom, port, condition, #name); \
  }
// These two are message texts, not tests. The macros check for null themselves, so choosing one or
// the other changes only the wording of the internal error.
#define NOT_A_MAC "node is not MAC atom"
#define NO_CHAIN_OUT "mac_atom != 0 && (mac_atom->is_mac_mult() || mac_atom->is_mac_out())"
// Yes-or-no questions answer false and clock or clear indexes answer -1, which cannot be mistaken
// for index 0. The port type of each line has to match the declaration in the header, as it
// selects the port_name overload used in the report.
CUT_MAC_GATED(bool, control_signal_has_output_register, DB_INPUT_PORT_TYPE, false, NOT_A_MAC)
CUT_MAC_GATED(bool, is_input_port_registered, DB_INPUT_PORT_TYPE, false, NOT_A_MAC)
CUT_MAC_GATED(bool, is_pipeline_registered, DB_INPUT_PORT_TYPE, false, NOT_A_MAC)
CUT_MAC_GATED(bool, is_output_port_registered, DB_OUTPUT_PORT_TYPE, false, NOT_A_MAC)
CUT_MAC_GATED(bool, is_output_register_used, DB_INPUT_PORT_TYPE, false, NO_CHAIN_OUT)
CUT_MAC_GATED(int, get_input_port_clock, DB_INPUT_PORT_TYPE, -1, NOT_A_MAC)
CUT_MAC_GATED(int, get_input_port_clear, DB_INPUT_PORT_TYPE, -1, NOT_A_MAC)
CUT_MAC_GATED(int, get_pipeline_clock, DB_INPUT_PORT_TYPE, -1, NOT_A_MAC)
CUT_MAC_GATED(int, get_pipeline_clear, DB_INPUT_PORT_TYPE, -1, NOT_A_MAC)
CUT_MAC_GATED(int, get_output_port_clock, DB_OUTPUT_PORT_TYPE, -1, NOT_A_MAC)
CUT_MAC_GATED(int, get_output_port_clear, DB_OUTPUT_PORT_TYPE, -1, NOT_A_MAC)
CUT_MAC_GATED(int, get_output_bank_clock, DB_OUTPUT_PORT_TYPE, -1, NOT_A_MAC)
CUT_MAC_GATED(int, get_output_bank_clear, DB_OUTPUT_PORT_TYPE, -1, NOT_A_MAC)
CUT_MAC_GATED(int, get_output_register_clock, DB_INPUT_PORT_TYPE, -1, NO_CHAIN_OUT)
CUT_MAC_GATED(int, get_output_register_clear, DB_INPUT_PORT_TYPE, -1, NO_CHAIN_OUT)
CUT_MAC_GATED_SET(set_input_port_clock, DB_INPUT_PORT_TYPE, NOT_A_MAC)
CUT_MAC_GATED_SET(set_input_port_clear, DB_INPUT_PORT_TYPE, NOT_A_MAC)
CUT_MAC_GATED_SET(set_pipeline_clock, DB_INPUT_PORT_TYPE, NOT_A_MAC)
CUT_MAC_GATED_SET(set_pipeline_clear, DB_INPUT_PORT_TYPE, NOT_A_MAC)
CUT_MAC_GATED_SET(set_output_register_clock, DB_INPUT_PORT_TYPE, NOT_A_MAC)
CUT_MAC_GATED_SET(set_output_register_clear, DB_INPUT_PORT_TYPE, NO_CHAIN_OUT)
CUT_MAC_GATED_SET(set_output_port_clock, DB_OUTPUT_PORT_TYPE, NOT_A_MAC)
CUT_MAC_GATED_SET(set_output_port_clear, DB_OUTPUT_PORT_TYPE, NOT_A_MAC)
CUT_MAC_GATED_SET(set_output_bank_clock, DB_OUTPUT_PORT_TYPE, NOT_A_MAC)
CUT_MAC_GATED_SET(set_output_bank_clear, DB_OUTPUT_PORT_TYPE, NOT_A_MAC)
#undef NO_CHAIN_OUT
#undef NOT_A_MAC
#undef CUT_MAC_GATED_SET
#undef CUT_MAC_GATED

// ---------------------------------------------------------------------------------------------------
// Refused operations: a DSP block is reported and answered as absent

int CUT_MAC_UTIL::get_mode(const CDB_ATOM_NODE* mac_atom) {
  // Null gets its own message before the refusal, which would otherwise report it under the
  // mac_mult condition. A DSP block is reported and gets the invalid mode, so callers must be
  // ready for that value.
  CUT_MAC_ASSERT_TEXT(mac_atom != nullptr, "mac_atom != 0");
  refuse_operation(mac_atom, "mac_atom->is_mac_mult()", "get_mode");
  return CUT_MAC_MODE_INVALID;
}

// Does not fail on an unusual width: AX 18 with AY 19 gives base width 19 and so the invalid enum,
// and a block with no readable width gives the same. Null or another kind of atom still ends in
// the internal error, inside get_base_width.
CUT_MAC_WIDTH_ENUM CUT_MAC_UTIL::get_base_width_enum(const CDB_ATOM_NODE* node) {
  return width_enum_of(get_base_width(node));
}

// The parameters are named for the readers of the declarations only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define CUT_MAC_REFUSED(ret, name, params, atom, condition, absent) \
  ret CUT_MAC_UTIL::name params {                                   \
    refuse_operation(atom, condition, #name);                      \
    return absent;                                                  \
  }
#include "atomkit/dsp/cut_mac_util_refused.def"
#undef CUT_MAC_REFUSED
#pragma GCC diagnostic pop
