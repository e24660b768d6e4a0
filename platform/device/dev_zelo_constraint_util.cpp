// Zelo location constraints kept with their atoms.
#include "platform/device/dev_zelo_constraint_util.h"

#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

// Longer texts are no location (and would make the search below slow).
constexpr size_t k_longest_location = 256;

// "<ELEMENT>_X<x>_Y<y>_N<n>", alone or followed by '_' and more (a site below the location).
bool has_location_shape(std::string_view text) {
  if (text.size() > k_longest_location) return false;
  DEV_ELEMENT_ENUM element{};
  int x = 0, y = 0, z = 0;
  if (platform::dev_parse_location_name(text, &element, &x, &y, &z, nullptr)) return true;
  // A text that does not parse whole is tried again with one more trailing '_' part dropped each
  // time: "LAB_X3_Y4_N0_ZELO2" is next tried as "LAB_X3_Y4_N0". The loop must end at cut 0, since
  // nothing is left in front of it and cut - 1 would wrap round.
  for (size_t cut = text.rfind('_'); cut != std::string_view::npos && cut > 0; cut = text.rfind('_', cut - 1)) {
    // A '_' that is the last character is passed over, because something has to follow the
    // location.
    if (cut + 1 < text.size() && platform::dev_parse_location_name(text.substr(0, cut), &element, &x, &y, &z, nullptr)) {
      return true;
    }
  }
  return false;
}

bool refuse(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
  return false;
}

}  // namespace

bool CUT_DEV_ZELO_CONSTRAINT_UTIL::add_zelo_atom_constraint(std::string_view location, CDB_ATOM_NODE* atom,
                                                           CDB_ATOM_NETLIST* netlist, std::string* why) {
  if (atom == nullptr || netlist == nullptr) return refuse(why, "no atom or no netlist");
  // The pointers are compared, since an atom of another netlist can carry an id that is in use
  // here too.
  if (netlist->get_atom_by_id(atom->get_id()) != atom) {
    return refuse(why, "atom " + std::to_string(atom->get_id()) + " is not an atom of the netlist");
  }
  if (location.empty()) return refuse(why, "an empty location");
  if (m_strict && !has_location_shape(location)) {
    return refuse(why, "\"" + std::string(location) + "\" does not have the shape of a location name");
  }
  atom->set_location_constraint(location);
  // Counts successful calls, not atoms: constraining the same atom twice adds 2.
  ++m_recorded;
  return true;
}
