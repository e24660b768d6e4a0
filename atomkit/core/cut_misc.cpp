// Netlist clean-up decisions: kept atoms, removable LUTs, folding of the synchronous-load path and
// constant input terms.
#include "cut_misc.h"

#include <atomic>
#include <string>

#include "atomkit/core/cut_load.h"
#include "atomkit/core/cut_util_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/netlist/a2c_interface.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Expands to a bare if, so an else written after it would attach to the check. The condition's own
// text becomes the message.
#define CUT_MISC_CHECK(cond) \
  if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "cut_misc", __LINE__)

constexpr unsigned k_name_protected = 96;

// The answer of the last name space whose "preserve all LUTs" assignment was read, for calls that
// give none: -1 none read yet, else 0 or 1.
std::atomic<int> s_last_preserve_all_luts{-1};

// A null object and an option that is not set both count as off, which lets callers pass a name
// that was not found.
bool bool_option(const HDB_OPTION_INTERFACE* obj, ACF_VARIABLE_TYPE_ENUM variable) {
  if (obj == nullptr) return false;
  const HDB_BOOL_OPTION* option = HDB_BOOL_OPTION::get_single_option(obj, variable, true);
  return option != nullptr && option->get_value();
}

// Either of two assignments protects a name: the enumerated one only with the value
// k_name_protected, the string one by merely being present, whatever its text.
bool name_is_protected(const HDB_INSTANCE_NAME* name) {
  if (name == nullptr) return false;
  const HDB_ENUM_OPTION* protection = HDB_ENUM_OPTION::get_single_option(name, ACF_VAR_NAME_PROTECTION, true);
  if (protection != nullptr && static_cast<unsigned>(protection->get_value()) == k_name_protected) return true;
  return HDB_STRING_OPTION::get_single_option(name, ACF_VAR_PROTECT_NAME, true) != nullptr;
}

HDB_INSTANCE_NAME* oterm_name(const CDB_ATOM_OTERM* oterm) {
  return platform::cut_find_oterm_path_name(
      platform::cut_namespace_of(oterm->get_my_node()->get_parent_netlist()), oterm);
}

bool flag_42_set(const CDB_ATOM_NODE* atom) {
  // Legality is asked first; an atom for which the bit is not legal counts as unset and test_bit
  // is not called.
  return atom->bit_is_legal(CDB_ATOM_BITS_DONT_MOD) && atom->test_bit(CDB_ATOM_BITS_DONT_MOD);
}

// The atom's element must be one the current device has. An atom on no element, or a check without
// a current device, has nothing to compare. A netlist file may place an atom on any element: false,
// after a message naming the atom, when the device lacks it, and the clean-up leaves the atom as it is.
bool location_element_is_known(const CDB_ATOM_NODE* atom) {
  const int value = atom->get_location_element();
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr || value == DEV_ELEMENT_INVALID) return true;
  // The value is checked before it is cast, so a number that is no real element is not used for
  // the device lookup and goes straight to the message.
  const bool real = platform::dev_element_is_real(value);
  if (real && device->get_basic_info()->get_element_by_enum(static_cast<DEV_ELEMENT_ENUM>(value)) != nullptr)
    return true;
  cut_post_atom_not_supported(atom, "it is placed on element " + dsym_dev_element_text(value) +
                                        ", which the current device does not have; it is left as it is");
  return false;
}

bool preserve_all_luts(HDB_NAMESPACE* ns) {
  // The result depends on earlier calls: after a name space with the assignment on, a call without
  // one answers true until another name space stores 0. The initial -1 counts as off.
  if (ns == nullptr) return s_last_preserve_all_luts.load() == 1;
  const bool on = bool_option(ns, ACF_VAR_PRESERVE_ALL_LUTS);
  s_last_preserve_all_luts.store(on ? 1 : 0);
  return on;
}

enum class LUT_KIND { WIRE, INVERTER };

// A chain of refusals in which false means the LUT stays. Wire and inverter share every test but
// the last, where kind picks the logic-cell answer to ask. The structural tests come first, so
// that answer is sought only for an atom with one driven input and one used output.
bool is_removable_lut(CDB_ATOM_NODE* atom, HDB_NAMESPACE* ns, bool single_fanout, LUT_KIND kind) {
  CUT_MISC_CHECK(atom != NULL);
  // Another kind of atom is an error of the caller, not a "no": callers must filter for logic
  // cells first.
  if (!atom->is_lcell_comb()) {
    MSG_INTERNAL_ERROR::report("atom->is_lcell_comb() || atom->is_lcell()", "CUT", "cut_misc", __LINE__);
  }
  if (!location_element_is_known(atom)) return false;
  if (preserve_all_luts(ns)) return false;
  if (cut_load_time().misc.value.no_prefit_adjustments.get() || flag_42_set(atom) || atom->is_user_lcell()) return false;
  if (name_is_protected(platform::cut_find_atom_iname(atom))) return false;

  const CDB_ATOM_ITERM* input = nullptr;
  // Finds the one driven input. Terms without a source are passed over, and a second driven term
  // refuses: with A driven and B open the input is A, with both driven the LUT stays, even if one
  // signal feeds both.
  for (const CDB_ATOM_ITERM* iterm : iterms(atom)) {
    if (iterm->get_source(CDB_TRAVERSE::FLATTEN) == nullptr) continue;
    if (input != nullptr) return false;
    input = iterm;
  }
  const CDB_ATOM_OTERM* output = nullptr;
  // The same rule for outputs: exactly one may have fanout, since removal has only one signal to
  // put in its place.
  for (const CDB_ATOM_OTERM* oterm : oterms(atom)) {
    if (!oterm->has_fanout(CDB_TRAVERSE::FLATTEN)) continue;
    if (output != nullptr) return false;
    output = oterm;
  }
  if (input == nullptr || output == nullptr) return false;

  // A cell read from a netlist file may have a primitive without a LUT or lack its input count:
  // without them nothing shows the cell is a wire or an inverter, so it stays.
  if (!CDB_LCELL_COMB_VIEW(atom)) {
    cut_post_atom_not_supported(atom, "primitive " + std::to_string(atom->get_wysiwyg_type()) +
                                          " is not a logic-cell primitive; it is kept");
    return false;
  }
  unsigned lut_inputs = 0;
  const CGA_INTERFACE* cga = cga_current_interface();
  // The interface is used directly because cut_cga_get_uint_data would stop with an internal
  // error, while here a missing family or count should only keep the cell.
  if (cga == nullptr || !cga->get_uint_data(atom, CGA_UINT_NUM_LUT_INPUTS, &lut_inputs)) {
    cut_post_atom_not_supported(atom, "it holds no CGA_UINT_NUM_LUT_INPUTS; it is kept");
    return false;
  }
  // Testing for less than 12 first matters because the subtraction is unsigned: port 5 would give
  // 4294967289.
  const unsigned port = static_cast<unsigned>(input->get_port_type());
  // (The count is any unsigned a file gives: compared without adding to it.)
  if (port < 12 || port - 12 > lut_inputs) return false;
  // Usage 9 passes whatever the term's port type. The largest enumerator passes only if the port
  // type itself is 9; another usage refuses even then.
  const DB_OUTPUT_PORT_TYPE usage = output->get_any_usage_as();
  if (static_cast<unsigned>(usage) != 9 && !(static_cast<unsigned>(usage) == dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>() &&
                                             static_cast<unsigned>(output->get_port_type()) == 9)) {
    return false;
  }

  // The stricter form asks for one sink, on a data input. If that sink is a register, its mode
  // must be lab or mlab; a sink of another kind passes on its port alone.
  if (single_fanout) {
    if (!output->has_fanout_exactly(1, CDB_TRAVERSE::FLATTEN)) return false;
    // Not tested for null, because the exact count above has shown that one sink exists.
    const CDB_ATOM_ITERM* sink = output->get_first_fanout(CDB_TRAVERSE::FLATTEN);
    if (sink->get_port_type() != DB_DATA_IN) return false;
    const CDB_ATOM_NODE* sink_atom = sink->get_my_node();
    if (sink_atom->is_ff()) {
      const CUT_ATOM_UTIL_LOAD_TIME& marks = cut_load_time().atom_util.value;
      const KSYM mode = platform::cut_atom_mode_symbol(sink_atom);
      if (mode != marks.lab && mode != marks.mlab) return false;
    }
  }
  // An output without a name index skips the lookup, as it has no name of its own to protect. The
  // atom's name was tested earlier.
  if (output->get_name_index() != CDB_ATOM_OTERM::kNoName && name_is_protected(oterm_name(output))) return false;
  const CUT_LCELL_LOAD_TIME& lcell = cut_load_time().lcell_answers.value;
  // Both answers return the data input that the LUT passes on, or null if its function is not of
  // that kind. The pointers are filled during load, so this may run only after that step.
  return (kind == LUT_KIND::WIRE ? lcell.wire_lut_iterm(atom) : lcell.inverter_lut_iterm(atom)) != nullptr;
}

bool source_is_comb_constant(const CDB_ATOM_ITERM* iterm, bool gnd) {
  // An input connected through a blackbox input that nothing drives above has no source once the
  // hierarchy is flattened: it is not a constant.
  const CDB_ATOM_OTERM* src = iterm->get_source(CDB_TRAVERSE::FLATTEN);
  if (src == nullptr) return false;
  const CUT_LCELL_LOAD_TIME& lcell = cut_load_time().lcell_answers.value;
  return gnd ? lcell.oterm_is_comb_gnd(src) : lcell.oterm_is_comb_vcc(src);
}

}  // namespace

// Collects reasons to keep the node and returns true at the first one found. A node without a
// reason gets the value of "synth_strip_logic", so by default the answer is false.
bool cut_atom_node_should_be_kept(CDB_ATOM_NODE* node) {
  CUT_MISC_CHECK(node != NULL);
  if (node->has_kind(CDB_KIND_SDM)) return true;
  static platform::CFG_CACHED_BOOL s_keep_unreachable("scl_keep_unreachable_logic", false);
  static platform::CFG_CACHED_BOOL s_no_noprune("cdb_sgate_disable_noprune_support", false);
  static platform::CFG_CACHED_BOOL s_strip("synth_strip_logic", false);
  static platform::CFG_CACHED_BOOL s_delete_hps("synth_delete_fanout_free_hps_atoms", false);
  if (s_keep_unreachable.get()) {
    // Either of the two lowest bits is enough: a flag byte of 2 keeps the node, while 4 gives 0
    // and the outputs are examined next.
    if ((node->get_flag_byte() & 3) != 0) return true;
    for (const CDB_ATOM_OTERM* oterm : oterms(node)) {
      if (oterm->is_registered()) return true;
    }
  }
  // A missing interface, an undefined sub-location and the value 0 are not reasons to keep the
  // block; the later tests still apply.
  if (node->is_mac()) {
    unsigned sub_location = 0;
    const CGA_INTERFACE* cga = cga_current_interface();
    if (cga != nullptr && cga->get_uint_data(node, CGA_UINT_MODE_SUB_LOCATION, &sub_location) && sub_location > 0) {
      return true;
    }
  }
  // The switch works in reverse: while it is off, which is the default, these atoms are kept.
  if (!s_delete_hps.get() && node->has_kind(CDB_KIND_HPS)) return true;
  if (!s_no_noprune.get()) {
    // The options can sit on the atom's name or on that of its preferred output. Without such an
    // output term is null and reads as off, so the atom's own name is still asked.
    const HDB_INSTANCE_NAME* own = platform::cut_find_atom_iname(node);
    const CDB_ATOM_OTERM* preferred = node->get_preferred_oterm();
    const HDB_INSTANCE_NAME* term = preferred != nullptr ? oterm_name(preferred) : nullptr;
    // This option counts only while the preferred output is registered; the one below applies to
    // both cases.
    if (preferred != nullptr && preferred->is_registered()) {
      if (bool_option(term, ACF_VAR_KEEP_REGISTERED_OUTPUT)) return true;
      // Comparing the pointers avoids reading the same name twice.
      if (own != term && bool_option(own, ACF_VAR_KEEP_REGISTERED_OUTPUT)) return true;
    }
    if (bool_option(term, ACF_VAR_KEEP_OUTPUT)) return true;
    if (own != term && bool_option(own, ACF_VAR_KEEP_OUTPUT)) return true;
  }
  return s_strip.get();
}

bool cut_is_removable_wire_lut(CDB_ATOM_NODE* atom, HDB_NAMESPACE* ns, bool single_fanout) {
  return is_removable_lut(atom, ns, single_fanout, LUT_KIND::WIRE);
}

bool cut_is_removable_inverter_lut(CDB_ATOM_NODE* atom, HDB_NAMESPACE* ns, bool single_fanout) {
  return is_removable_lut(atom, ns, single_fanout, LUT_KIND::INVERTER);
}

// Only decides and changes nothing. With sload tied to VCC the register loads from adatasdata all
// the time, so that signal could drive the data input instead, provided the input is free and the
// atom may be modified.
bool cut_can_remap_vcc_sload_and_adatasdata_to_datain(CDB_ATOM_NODE* atom) {
  CUT_MISC_CHECK(atom != NULL);
  if (!atom->is_ff()) MSG_INTERNAL_ERROR::report("atom->is_lcell_ff() || atom->is_ff()", "CUT", "cut_misc", __LINE__);
  if (!location_element_is_known(atom)) return false;
  const CDB_ATOM_ITERM* data = atom->get_input_term_by_type(DB_DATA_IN, 0);
  const CDB_ATOM_ITERM* sload = atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(33), 0);
  const CDB_ATOM_ITERM* adatasdata = atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(32), 0);
  // A missing sload term refuses as well; only a proven VCC makes the load permanent.
  if (sload == nullptr || !sload->is_logical_vcc()) return false;
  if (adatasdata == nullptr || !adatasdata->is_connected(false)) return false;
  // A data term that exists but has no source counts as free; one with a source would lose its
  // signal to the remapped one.
  if (data != nullptr && data->get_source(CDB_TRAVERSE::FLATTEN) != nullptr) return false;
  // Port 1 must be idle: a source or a logical VCC refuses, while a missing term passes.
  const CDB_ATOM_ITERM* port1 = atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(1), 0);
  if (port1 != nullptr && (port1->get_source(CDB_TRAVERSE::FLATTEN) != nullptr || port1->is_logical_vcc())) return false;
  return !flag_42_set(atom);
}

// Null and unconnected terms are not constants. The term's own state is asked first, and only then
// whether its source is a logic cell that makes GND or VCC, so an input fed by a constant LUT
// counts too.
bool cut_atom_iterm_is_constant(const CDB_ATOM_ITERM* iterm) {
  if (iterm == nullptr || !iterm->is_connected(true)) return false;
  if (iterm->is_constant()) return true;
  return source_is_comb_constant(iterm, true) || source_is_comb_constant(iterm, false);
}

bool cut_atom_iterm_is_gnd(const CDB_ATOM_ITERM* iterm) {
  if (iterm == nullptr || !iterm->is_connected(true)) return false;
  if (iterm->is_logical_gnd()) return true;
  // A term that already reads VCC is settled here, before its source is looked at. Past this point
  // inversion decides: an inverted input fed by a constant-VCC cell gives true, and one fed by a
  // constant-GND cell gives false.
  if (iterm->is_logical_vcc()) return false;
  // An inverted input reads GND when its source is a constant VCC.
  return iterm->is_inverted() ? source_is_comb_constant(iterm, false) : source_is_comb_constant(iterm, true);
}
