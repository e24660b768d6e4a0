// The uNOC side of the device: the trace from an M20K block to its NOC initiator through the
// routing graph, the physical uNOC channel of a block, and the shift of a placed RAM.
#include <string>
#include <unordered_set>
#include <vector>

#include "atomkit/ram/cut_ram_internal.h"
#include "cut_debug.h"
#include "cut_ram_util.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_route_info.h"
#include "platform/device/dmgr_utility.h"

namespace {

// Neither pointer is owned. route stays null unless die_view was called with need_route, so code
// that uses routing data has to ask for it.
struct DIE_VIEW {
  const DEV_DIE_INFO* die = nullptr;
  const PVKN_ROUTE_INFO* route = nullptr;
};

// The die of the current device; with `need_route`, also its routing data.
DIE_VIEW die_view(bool need_route) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_RAM_CHECK_TEXT(device != nullptr, "current_device");
  DIE_VIEW view;
  view.die = device->get_die_info();
  CUT_RAM_CHECK_TEXT(view.die != nullptr, "dev_die_info");
  CUT_RAM_CHECK_TEXT(view.die->get_number_of_blocks() != 0, "pvkn_die_info");
  if (need_route) {
    view.route = device->get_route_info();
    CUT_RAM_CHECK_TEXT(view.route != nullptr, "pvkn_route_info");
  }
  return view;
}

// An unknown gid gives DEV_ELEMENT_INVALID instead of failing, which lets get_noc_initiator_gid go
// on through an element whose place block is not found.
DEV_ELEMENT_ENUM element_of(const DIE_VIEW& view, unsigned gid) {
  const DEV_PLACE_BLOCK* block = view.die->get_block(gid);
  return block == nullptr ? DEV_ELEMENT_INVALID : block->element;
}

std::string element_name(DEV_ELEMENT_ENUM element) {
  return dsym_dev_element_text(element);
}

// The text of a gid: a block's location name, else the number.
std::string gid_text(const DIE_VIEW& view, unsigned gid) {
  const std::string name = view.die->get_location_name(gid);
  return name.empty() ? std::to_string(gid) : name;
}

bool debug_on() {
  static const bool s_on = cut_ram::switch_is_on("cut_ram_util_debug", false);
  return s_on;
}

// The arguments are evaluated before the switch is tested, so the gid_text lookups run even with
// debugging off. Temporaries whose c_str() is passed live until the call has returned.
template <typename... ARGS>
void debug(const char* format, const ARGS&... args) {
  if (debug_on()) cut_debug_line(format, args...);
}

void require_m20k(const DIE_VIEW& view, unsigned gid) {
  CUT_RAM_CHECK_TEXT(element_of(view, gid) == DEV_ELEMENT_MEDIUM_EAB,
                     "m20k_gid_elem_enum == DEV_ELEMENT_MEDIUM_EAB");
}

}  // namespace

// Walks backwards from the block's unoc_virtual_clk port, one single fan-in at a time, until an
// element's place block is a NOC initiator. DEV_ILLEGAL_GLOBAL_ID is a normal answer: the port has
// no fan-in, or the trace ends early. More than one fan-in counts as a failure, because the path
// would be ambiguous.
unsigned CUT_RAM_UTIL::get_noc_initiator_gid(unsigned m20k_gid) {
  const DIE_VIEW view = die_view(true);
  require_m20k(view, m20k_gid);
  const std::string m20k_name = element_name(DEV_ELEMENT_MEDIUM_EAB);
  debug("Processing M20K: DEV_ELEMENT = %s and GID = %u and location = %s", m20k_name.c_str(), m20k_gid,
        gid_text(view, m20k_gid).c_str());
  const unsigned port = view.route->get_block_icd_port_gid(m20k_gid, "unoc_virtual_clk");
  CUT_RAM_CHECK_TEXT(port != DEV_ILLEGAL_GLOBAL_ID, "m20k_port_gid != DEV_ILLEGAL_GLOBAL_ID");
  std::vector<unsigned> fanin;
  view.route->get_fanin(port, &fanin);
  debug("Found port %s: GID = %u and fanin size = %zu", "unoc_virtual_clk", port, fanin.size());
  if (fanin.empty()) {
    debug("No fanin for port %s, this column does not support uNOC", "unoc_virtual_clk");
    return DEV_ILLEGAL_GLOBAL_ID;
  }
  CUT_RAM_CHECK_TEXT(fanin.size() == 1, "m20k_port_fanin_vec.size() == 1 || m20k_port_fanin_vec.size() == 0");
  const DEV_ELEMENT_ENUM initiator = platform::dev_element_by_name("NOC_INITIATOR");
  // Routing data is outside input: a ring of single fan-ins would never end, so an element met
  // again ends the trace as a dead end.
  std::unordered_set<unsigned> seen;
  unsigned element = fanin.front();
  while (true) {
    const unsigned block = view.route->get_blc_place_block_gid(element);
    const DEV_ELEMENT_ENUM kind = element_of(view, block);
    debug(
        "Found fanin: GID = %u and location = %s; Fanin place block: DEV_ELEMENT = %s and GID = %u and "
        "location = %s",
        element, gid_text(view, element).c_str(), element_name(kind).c_str(), block,
        gid_text(view, block).c_str());
    // Tested before the element's own fan-ins are read, so an initiator ends the trace however
    // many fan-ins it has.
    if (kind == initiator) {
      debug("Found %s with GID = %u associated to %s with GID = %u!", m20k_name.c_str(), m20k_gid,
            element_name(kind).c_str(), block);
      return block;
    }
    view.route->get_fanin(element, &fanin);
    if (fanin.size() > 1) CUT_RAM_FAIL("fanin_vec.size() == 1 || fanin_vec.size() == 0");
    // insert gives false for an element already entered. With fan-ins running 7, 9, 7, the first
    // two are entered and the second 7 ends the trace.
    if (fanin.empty() || !seen.insert(element).second) {
      debug(
          "CUT_RAM_UTIL::get_noc_initiator_gid: Fanin tracing hit dead end, current fanin place block is %s, "
          "with "
          "GID = %u. Return an illegal GID",
          element_name(kind).c_str(), block);
      return DEV_ILLEGAL_GLOBAL_ID;
    }
    element = fanin.front();
  }
}

int CUT_RAM_UTIL::get_physical_unoc_channel_index(unsigned m20k_gid) {
  const DIE_VIEW view = die_view(true);
  require_m20k(view, m20k_gid);
  // block is used without a null test because require_m20k has just found the element of the same
  // gid, which a missing block cannot pass.
  const DEV_PLACE_BLOCK* block = view.die->get_block(m20k_gid);
  debug("Coordinates for M20K with GID %u: X = %u and Y = %u and Z = %u", m20k_gid, static_cast<unsigned>(block->x),
        static_cast<unsigned>(block->y), static_cast<unsigned>(block->z));
  const int channel = view.route->get_unoc_channel(m20k_gid);
  CUT_RAM_CHECK_TEXT(channel != -1, "unoc_channel_index != invalid_unoc_channel_inedx");
  debug("Found M20K: instance_id = %d UID = %s", static_cast<int>(m20k_gid), gid_text(view, m20k_gid).c_str());
  return channel;
}

// Needs a placed atom. The index comes from the atom's attributes and the channel from the routing
// data of the block it sits in; get_unoc_shift combines the two.
unsigned CUT_RAM_UTIL::get_shift_value_for_unoc(const CDB_ATOM_NODE* atom) {
  CUT_RAM_CHECK_TEXT(atom != nullptr, "atom != 0");
  const unsigned index = get_unoc_index_within_group(atom);
  const unsigned atom_gid = atom->is_placed() ? atom->get_location_index() : DEV_ILLEGAL_GLOBAL_ID;
  CUT_RAM_CHECK_TEXT(atom_gid != DEV_ILLEGAL_GLOBAL_ID, "atom_gid != DEV_ILLEGAL_GLOBAL_ID");
  const DIE_VIEW view = die_view(false);
  // The atom sits in the M20K block itself or in a sub-block of it.
  unsigned m20k_gid = atom_gid;
  // One step up is taken, to the direct parent. A location without a block turns into
  // DEV_ILLEGAL_GLOBAL_ID, which is left for require_m20k in get_physical_unoc_channel_index to
  // refuse.
  if (element_of(view, atom_gid) != DEV_ELEMENT_MEDIUM_EAB) {
    const DEV_PLACE_BLOCK* block = view.die->get_block(atom_gid);
    m20k_gid = block != nullptr ? block->parent : DEV_ILLEGAL_GLOBAL_ID;
  }
  const int channel = get_physical_unoc_channel_index(m20k_gid);
  const unsigned shift = get_unoc_shift(index, channel);
  debug("M20K info: atom ID = %u, atom GID = %u; Shift value calculation info: physical channel index = %d, number of "
        "M20K = %u, index within group = %u, shift value = %u",
        atom->get_id(), atom_gid, channel, get_num_of_m20k_unoc_per_phy_chnl_grp(), index, shift);
  return shift;
}
