// CUT_ATOM_UTIL: transceiver quads (which are bonded out, which quad a placement block lies in, what
// BTI mitigation their pins ask for), the design's BTI mitigation options, the CDR PLL's BTI mode and
// the package-variant question of the current part.
#include <string>

#include "atomkit/core/cut_atom_util_internal.h"
#include "atomkit/core/cut_util_internal.h"
#include "cut_debug.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_sections.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Answers questions about transceiver quads and BTI mitigation from the device data and the
// design's options. The two quad listings share one pad filter and one way of deriving a quad's
// name, so their results can be matched by name. One starts from package pins; the other starts
// from die pads, finds each quad's block by climbing placement-block parents, and folds the
// per-pad assignments into one setting per quad. The remaining queries read design options or
// single device facts. The constant below stands for "no block", both as an input and as a result.
constexpr unsigned k_none = 0xFFFFFFFF;

bool hssi_debug() { return cfg_is_on("hssi_debug_msg").value(); }

// The datum's presence is tested before it is read, so a pad without it simply does not match.
bool valid_string_contains(const DEV_PAD& pad, DEV_PAD_STRING_DATA_ENUM id, const char* part) {
  return pad.is_valid_string_enum(id) && pad.get_string_data(id).find(part) != std::string::npos;
}

// A receive/transmit pad of a transceiver tile that a high-speed differential standard can use.
bool is_rk_hssi_rxtx_pad(const DEV_PAD& pad) {
  // Either tile name is enough, but the class and type tests that follow must both hold as well.
  if (!valid_string_contains(pad, DEV_PAD_STRING_TILE_NAME, "rk_hssi_top") &&
      !valid_string_contains(pad, DEV_PAD_STRING_TILE_NAME, "hvm_hssi_top")) {
    return false;
  }
  if (!valid_string_contains(pad, DEV_PAD_STRING_TILE_CLASS, "hssi_mono")) return false;
  if (!valid_string_contains(pad, DEV_PAD_STRING_TILE_TYPE, "rk_hssi_vy_rxtx")) return false;
  // One matching standard among those the pad offers is enough. The match is on the user-visible
  // text, so it depends on that wording.
  for (const DEV_IO_STANDARD_DESC* desc : pad.get_io_standard_descs()) {
    if (dstr_get_user_string(desc->get_io_standard_enum()).find("High Speed Differential I/O") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The text after the last "_" of the pad's quad datum; empty without the datum.
std::string quad_name_of(const DEV_PAD& pad) {
  if (!pad.is_valid_string_enum(DEV_PAD_STRING_QUAD_NAME)) return std::string();
  const std::string& text = pad.get_string_data(DEV_PAD_STRING_QUAD_NAME);
  const size_t underscore = text.rfind('_');
  // For "BANK_4C" the last underscore is at position 4, so the text from position 5, "4C", is
  // returned. Text without an underscore is returned whole.
  return underscore == std::string::npos ? text : text.substr(underscore + 1);
}

// The nearest block at quad level above or at the block; k_none when there is none.
unsigned quad_level_ancestor(unsigned gid, const DEV_DIE_INFO& die, const DEV_TRANSCEIVER_QUADS& quads) {
  // Parents come earlier in the block list, so the walk ends within the number of blocks.
  for (unsigned steps = 0; gid != k_none && steps <= die.get_number_of_blocks(); ++steps) {
    // The starting block is tested too, so a block already at quad level is its own answer.
    if (quads.is_quad_block(gid)) return gid;
    const DEV_PLACE_BLOCK* block = die.get_block(gid);
    if (block == nullptr) return k_none;
    gid = block->parent;
  }
  return k_none;
}

// The value of a bool variable's single option on the object, or `otherwise` when it has none.
bool bool_option(const HDB_OPTION_INTERFACE* object, ACF_VARIABLE_TYPE_ENUM variable, bool otherwise) {
  const HDB_BOOL_OPTION* option = HDB_BOOL_OPTION::get_single_option(object, variable, true);
  return option != nullptr ? option->get_value() : otherwise;
}

}  // namespace

unsigned CUT_ATOM_UTIL::get_quad_gid_from_subblock_gid(unsigned gid, const DEV_DIE_INFO* place_info,
                                                       const DEV_TRANSCEIVER_QUADS* hierarchy) {
  // The block is climbed twice: first to find its quad-level ancestor, then to look for a named
  // quad below that ancestor, which takes precedence.
  if (gid == k_none || place_info == nullptr || hierarchy == nullptr) return k_none;
  const unsigned quad_level = quad_level_ancestor(gid, *place_info, *hierarchy);
  // The loop below stops at this ancestor. As the first climb reached it along the same parents in
  // a bounded number of steps, the second one ends too.
  if (quad_level == k_none) return k_none;
  std::string path;
  unsigned current = gid;
  while (current != quad_level) {
    // Names are put in front as the climb goes up: block A under B gives "/A", then "/B/A". The
    // path is tested at each step, so the lowest block that completes a match is returned. The
    // quad-level block's own name is not tested.
    path = "/" + hierarchy->get_block_name(current) + path;
    if (path.find("QUAD_LO_U0") != std::string::npos || path.find("QUAD_UP_U0") != std::string::npos) {
      if (hssi_debug()) {
        cut_debug_printf(2, "Traversal reaches HVM quad level %s, returning quad gid: %u", path.c_str(), current);
      }
      return current;
    }
    const DEV_PLACE_BLOCK* block = place_info->get_block(current);
    if (block == nullptr || block->parent == k_none) return k_none;
    current = block->parent;
  }
  if (hssi_debug()) {
    cut_debug_printf(2, "Traversal reaches RK quad level %s, returning quad gid: %u",
                     place_info->get_location_name(quad_level).c_str(), quad_level);
  }
  return quad_level;
}

// Starting from package pins limits the result to quads with a pad that a pin reaches. The set
// merges the many pads of one quad into one name.
bool CUT_ATOM_UTIL::rk_get_bonded_out_quads(std::set<std::string>& quads) {
  quads.clear();
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_AU_CHECK(device != NULL);
  const DEV_PKG_INFO* pkg_info = device->get_pkg_info();
  CUT_AU_CHECK(pkg_info != NULL);
  const DEV_PAD_INFO* pad_info = device->get_pad_info();
  CUT_AU_CHECK(pad_info != NULL);
  for (unsigned pin = 0; pin < pkg_info->get_number_of_pins(); ++pin) {
    if (!pkg_info->is_valid_pin_bool_enum(pin, DEV_PIN_BOOL_IO)) continue;
    for (unsigned pad_id : pkg_info->get_list_of_pad_ids(pin)) {
      const DEV_PAD* pad = pad_info->get_pad(pad_id);
      // Requiring the quad datum keeps a pad without it from adding an empty name.
      if (pad != nullptr && is_rk_hssi_rxtx_pad(*pad) && pad->is_valid_string_enum(DEV_PAD_STRING_QUAD_NAME)) {
        quads.insert(quad_name_of(*pad));
      }
    }
  }
  return true;
}

bool CUT_ATOM_UTIL::rk_get_info_for_hssi_powered_down_quads(
    std::unordered_map<std::string, _QUAD_DOWN_BOND_INFO_>& quads) {
  const bool debug = hssi_debug();
  quads.clear();
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_AU_CHECK(device != NULL);
  const DEV_PAD_INFO* pad_info = device->get_pad_info();
  CUT_AU_CHECK(pad_info != NULL);
  const DEV_DIE_INFO* place_info = device->get_die_info();
  CUT_AU_CHECK(place_info != NULL);
  const DEV_TRANSCEIVER_QUADS* hier_info = device->get_sections().get_transceiver_quads();
  CUT_AU_CHECK(hier_info != NULL);
  const int family = static_cast<int>(device->get_basic_info()->get_family_enum());
  HDB_NAMESPACE* ns = platform::cut_current_namespace();
  // The map was cleared above, so a false return leaves it empty and not holding results of an
  // earlier call.
  if (ns == nullptr) return false;
  const HDB_INSTANCE_NAME* root = ns->get_rooted_at();
  for (unsigned id = 0; id < pad_info->get_number_of_pads(); ++id) {
    const DEV_PAD* pad = pad_info->get_pad(id);
    CUT_AU_CHECK(pad != NULL);
    if (!is_rk_hssi_rxtx_pad(*pad)) continue;
    const std::string quad = quad_name_of(*pad);
    auto it = quads.find(quad);
    if (it == quads.end()) {
      // The entry takes its block from the pad that creates it, so a pad without a global id
      // cannot create one. Once the entry exists, such a pad still contributes its assignment.
      if (!pad->is_valid_int_enum(DEV_PAD_INT_GLOBAL_ID)) continue;
      _QUAD_DOWN_BOND_INFO_ info;
      info.bank_name = quad;
      info.quad_gid = get_quad_gid_from_subblock_gid(static_cast<unsigned>(pad->get_int_data(DEV_PAD_INT_GLOBAL_ID)),
                                                     place_info, hier_info);
      // Valid and on is the starting state, and it stays for a quad none of whose pads is found in
      // the design.
      info.is_valid = true;
      info.is_on = true;
      it = quads.emplace(quad, std::move(info)).first;
    }
    // The entry is made before this point, so a quad is listed even if the design does not use its
    // pads.
    if (!pad->is_valid_string_enum(DEV_PAD_STRING_NAME) || root == nullptr) continue;
    const std::string& pad_name = pad->get_string_data(DEV_PAD_STRING_NAME);
    HDB_INSTANCE_NAME* instance = root->find_in_descendants(pad_name, false, HDB_SCOPE_DESCENDANTS);
    if (instance == nullptr) continue;
    // A missing option reads as off, so each pad found in the design lands in exactly one of the
    // two lists.
    const bool on = get_acf_bool_option(instance, ACF_VAR_TXRX_BTI_MITIGATION, family);
    (on ? it->second.bti_on_pads : it->second.bti_off_pads).push_back(pad_name);
    if (debug) {
      cut_debug_printf(2, "BTI mitigation is set to %s on bank %s (quad gid: %u) via pad: %s.", on ? "ON" : "OFF",
                       it->second.bank_name.c_str(), it->second.quad_gid, pad_name.c_str());
    }
  }
  for (auto& [name, info] : quads) {
    // Pads that disagree make the quad invalid. Two on and none off keeps valid and on; none on
    // and two off gives valid and off; one on and one off gives invalid, with is_on left true.
    if (!info.bti_off_pads.empty()) {
      info.is_valid = info.bti_on_pads.empty();
      info.is_on = !info.bti_on_pads.empty();
    }
    if (debug) {
      cut_debug_printf(2, "The BTI mitigation setting on bank %s is %s, setting is turned %s.", info.bank_name.c_str(),
                       info.is_valid ? "valid" : "invalid", info.is_on ? "ON" : "OFF");
    }
  }
  return true;
}

bool CUT_ATOM_UTIL::get_acf_bool_option(HDB_INSTANCE_NAME* instance, ACF_VARIABLE_TYPE_ENUM variable, int family) {
  // The family is tested first: where the variable does not apply, the answer is false whatever
  // the instance carries.
  if (!acf_variable_includes_family(variable, static_cast<DEV_FAMILY_ENUM>(family))) return false;
  return instance != nullptr && bool_option(instance, variable, false);
}

// The option for both directions is enough alone. The receive-only option counts only if the
// caller asks for it: with just that option set, the result equals rx_counts.
bool CUT_ATOM_UTIL::is_bti_mitigation_enabled(bool rx_counts) {
  HDB_NAME_MGR* name_manager = hdb_get_current_name_mgr();
  CUT_AU_CHECK(name_manager != nullptr);
  const HDB_NAMESPACE* cap = name_manager->get_cap_inst();
  CUT_AU_CHECK(cap != nullptr);
  bool enabled = false;
  if (bool_option(cap, ACF_VAR_TXRX_BTI_MITIGATION, false)) {
    cut_debug_printf(2, "%s", "TXRX_BTI in option");
    enabled = true;
  }
  if (!bool_option(cap, ACF_VAR_RX_BTI_MITIGATION, false)) return enabled;
  cut_debug_printf(2, "%s", "RX_BTI in option");
  return rx_counts || enabled;
}

bool CUT_ATOM_UTIL::is_hssi_global_bti_mitigation_enabled() {
  HDB_NAME_MGR* hdb_mgr = hdb_get_current_name_mgr();
  CUT_AU_CHECK(hdb_mgr != nullptr);
  const HDB_NAMESPACE* cap_inst = hdb_mgr->get_cap_inst();
  CUT_AU_CHECK(cap_inst != nullptr);
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_AU_CHECK(device != NULL);
  // A family the option does not apply to has the mitigation on, whatever the design assigns.
  if (!acf_variable_includes_family(ACF_VAR_TXRX_BTI_MITIGATION, device->get_basic_info()->get_family_enum())) return true;
  // A design without the option counts as on here, whereas is_bti_mitigation_enabled reads the
  // same absence as off.
  return bool_option(cap_inst, ACF_VAR_TXRX_BTI_MITIGATION, true);
}

bool CUT_ATOM_UTIL::is_cdr_pll_atom_in_BTI_mode(CDB_ATOM_NODE* atom, int print) {
  CUT_AU_CHECK(atom != nullptr);
  bool bti = false;
  // The flag starts as false, so without a current interface the atom is reported as not in BTI
  // mode.
  if (const CGA_INTERFACE* cga = cga_current_interface()) cga->get_bool_data(atom, CGA_BOOL_CDR_PLL_BTI_MODE, &bti);
  // The print argument controls only the message, not the result.
  if (bti && print != 0) {
    cut_debug_printf(2, "No generated clock on CDR PLL atom %d since it is in BTI mitigation mode ",
                     static_cast<int>(atom->get_id()));
  }
  return bti;
}

bool CUT_ATOM_UTIL::is_device_using_ostvar1() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  // Without a current device the answer is false, whereas the quad queries above treat that as a
  // failed check.
  if (device == nullptr) return false;
  for (const std::string& type : device->get_sections().get_ostvar_types()) {
    if (type == "k4200r") return true;
  }
  return false;
}
