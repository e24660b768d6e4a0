// The "transceiver_layout" section of device files and the layout-data queries on the current device.
#include "platform/device/dev_transceiver_layout.h"

#include <algorithm>
#include <iterator>
#include <string>

#include <boost/json.hpp>

#include "platform/device/dev_device.h"
#include "platform/device/dev_json.h"
#include "platform/device/dmgr_utility.h"

namespace {

// Pairs a kind with the exact text that stands for it in device files, so that both look-ups below
// read one table and can't disagree.
struct CLUSTER_TYPE_ROW {
  HINF_CLUSTER_TYPE_ENUM kind;
  const char* name;
};
// The rows come from the same list that declares the enum, so a kind added there gets its name
// here with no further edit. The entry X(BANK, 2) becomes {HINF_CLUSTER_TYPE_BANK, "BANK"}; the
// number is dropped because the enumerator already carries it.
constexpr CLUSTER_TYPE_ROW k_cluster_types[] = {
#define HINF_CLUSTER_TYPE_TABLE_ROW(name, value) {HINF_CLUSTER_TYPE_##name, #name},
    HINF_CLUSTER_TYPE_ROWS(HINF_CLUSTER_TYPE_TABLE_ROW)
#undef HINF_CLUSTER_TYPE_TABLE_ROW
};

}  // namespace

// Scans the table in order. The text "INVALID" has no row, so it gives HINF_CLUSTER_TYPE_INVALID
// just as an unknown name does, and the readers below reject both.
HINF_CLUSTER_TYPE_ENUM hinf_cluster_type_by_name(std::string_view name) {
  for (const CLUSTER_TYPE_ROW& row : k_cluster_types) {
    if (name == row.name) return row.kind;
  }
  return HINF_CLUSTER_TYPE_INVALID;
}

const char* hinf_cluster_type_name(HINF_CLUSTER_TYPE_ENUM kind) {
  for (const CLUSTER_TYPE_ROW& row : k_cluster_types) {
    if (kind == row.kind) return row.name;
  }
  return "INVALID";
}

// The header only declares this class, so callers hold a pointer and go through the functions
// below. Each object made by the create function is released by hinf_device_data_destroy.
class HINF_DEVICE_DATA {
 public:
  explicit HINF_DEVICE_DATA(const DEV_TRANSCEIVER_LAYOUT& layout) : m_layout(layout) {}
  const DEV_TRANSCEIVER_LAYOUT& layout() const { return m_layout; }

 private:
  DEV_TRANSCEIVER_LAYOUT m_layout;  // a copy: the data stays valid if the device changes
};

HINF_DEVICE_DATA* hinf_device_data_create_from_current_device(bool) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  // Both causes give the same null, so a caller can't tell a missing device from a device without
  // the section.
  if (device == nullptr || device->get_transceiver_layout() == nullptr) return nullptr;
  return new HINF_DEVICE_DATA(*device->get_transceiver_layout());
}

// Null is accepted, since deleting a null pointer does nothing.
void hinf_device_data_destroy(HINF_DEVICE_DATA* data) { delete data; }

// The set orders the kinds by number, so the file's order is lost here, unlike in the transceiver
// list below.
std::set<unsigned short> hinf_device_data_get_calibration_elements(const HINF_DEVICE_DATA* data) {
  std::set<unsigned short> kinds;
  if (data == nullptr) return kinds;
  for (DEV_ELEMENT_ENUM element : data->layout().get_calibration_elements()) {
    // The enum value is narrowed to unsigned short, so it comes through unchanged only if it fits
    // that type.
    kinds.insert(static_cast<unsigned short>(element));
  }
  return kinds;
}

std::vector<unsigned short> hinf_device_data_get_hssi_elements(const HINF_DEVICE_DATA* data) {
  std::vector<unsigned short> kinds;
  if (data == nullptr) return kinds;
  for (DEV_ELEMENT_ENUM element : data->layout().get_transceiver_elements()) {
    kinds.push_back(static_cast<unsigned short>(element));
  }
  return kinds;
}

// The pointer leads into the handle's own copy and is valid only until the handle is destroyed.
const DEV_TRANSCEIVER_LAYOUT* hinf_device_data_get_layout(const HINF_DEVICE_DATA* data) {
  return data == nullptr ? nullptr : &data->layout();
}

namespace platform {

namespace {

// A list of element names, each known and listed once, into *out.
// `noun` names one item in messages ("calibration element").
bool read_elements(const DEV_JSON_CHECK& check, const boost::json::value& list_value, std::string_view what,
                   const std::string& noun, std::vector<DEV_ELEMENT_ENUM>* out) {
  const boost::json::array* list = check.array(list_value, what);
  if (list == nullptr) return false;
  for (const boost::json::value& item : *list) {
    std::string name;
    if (!check.string(item, "a " + noun, &name)) return false;
    // Unknown names map to the generic element, which stands for no element in particular.
    const DEV_ELEMENT_ENUM element = dev_element_by_name(name.c_str());
    if (element == DEV_ELEMENT_INVALID || element == dsym_get_generic_dev_element_enum()) {
      return check.fail(item, "unknown device element " + dev_json_quote(name));
    }
    // The search covers whatever *out already holds, so callers pass an empty vector. Each list
    // has its own vector, so one element may stand in both the calibration and the transceiver
    // list.
    if (std::find(out->begin(), out->end(), element) != out->end()) {
      return check.fail(item, noun + " " + name + " is listed twice");
    }
    out->push_back(element);
  }
  return true;
}

// Fills *out step by step and expects it freshly constructed: an absent "parent" leaves the
// default HINF_CLUSTER_TYPE_INVALID, and elements and connections are appended. On failure *out
// may be half filled, and the caller drops it.
bool read_cluster_kind(const DEV_JSON_CHECK& check, const boost::json::value& item,
                       const std::vector<DEV_TRANSCEIVER_LAYOUT::CLUSTER_KIND>& seen,
                       DEV_TRANSCEIVER_LAYOUT::CLUSTER_KIND* out) {
  const boost::json::object* object = check.object(item, "a cluster kind");
  if (object == nullptr || !check.known_keys(*object, {"kind", "elements", "parent", "connections"}, "a cluster kind")) {
    return false;
  }
  const boost::json::value* kind_value = check.need(item, "kind", "a cluster kind");
  std::string name;
  if (kind_value == nullptr || !check.string(*kind_value, "\"kind\"", &name)) return false;
  out->kind = hinf_cluster_type_by_name(name);
  if (out->kind == HINF_CLUSTER_TYPE_INVALID) return check.fail(*kind_value, "unknown cluster kind " + dev_json_quote(name));
  // `seen` holds only the kinds of earlier items, so the error falls on the second listing.
  for (const auto& other : seen) {
    if (other.kind == out->kind) return check.fail(*kind_value, "cluster kind " + name + " is listed twice");
  }
  const boost::json::value* elements = check.need(item, "elements", "a cluster kind");
  if (elements == nullptr || !read_elements(check, *elements, "\"elements\"", "cluster element", &out->elements)) return false;
  if (const boost::json::value* parent = DEV_JSON_CHECK::find(item, "parent")) {
    std::string parent_name;
    if (!check.string(*parent, "\"parent\"", &parent_name)) return false;
    // Only the name is resolved here. Whether the parent is listed waits for
    // check_cluster_parents, so a child may come before its parent in the file.
    out->parent = hinf_cluster_type_by_name(parent_name);
    if (out->parent == HINF_CLUSTER_TYPE_INVALID) {
      return check.fail(*parent, "unknown cluster kind " + dev_json_quote(parent_name));
    }
  }
  if (const boost::json::value* connections_value = DEV_JSON_CHECK::find(item, "connections")) {
    const boost::json::array* connections = check.array(*connections_value, "\"connections\"");
    if (connections == nullptr) return false;
    for (const boost::json::value& record_value : *connections) {
      const boost::json::array* record = check.array(record_value, "a connection record");
      if (record == nullptr) return false;
      // The size is settled first because the loop below indexes the record by the six slots of
      // `fields`.
      if (record->size() != 6) return check.fail(record_value, "a connection record holds six integers");
      std::array<int, 6> fields{};
      for (size_t i = 0; i < fields.size(); ++i) {
        if (!check.int32((*record)[i], "a connection record entry", &fields[i])) return false;
      }
      out->connections.push_back(fields);
    }
  }
  return true;
}

// Every parent is a listed kind, and no chain of parents comes back to a kind.
bool check_cluster_parents(const DEV_JSON_CHECK& check, const boost::json::array& list,
                           const std::vector<DEV_TRANSCEIVER_LAYOUT::CLUSTER_KIND>& kinds) {
  const auto find = [&](HINF_CLUSTER_TYPE_ENUM kind) {
    return std::find_if(kinds.begin(), kinds.end(), [kind](const auto& k) { return k.kind == kind; });
  };
  for (size_t i = 0; i < kinds.size(); ++i) {
    // kinds[i] was read from list[i], so the two stay in step, and "kind" is present because
    // read_cluster_kind demands it. A cycle is reported at this value.
    const boost::json::value& parent_value = *DEV_JSON_CHECK::find(list[i], "kind");
    HINF_CLUSTER_TYPE_ENUM at = kinds[i].parent;
    // Climbs from parent to parent until a top kind, whose parent is HINF_CLUSTER_TYPE_INVALID,
    // ends the walk.
    for (size_t steps = 0; at != HINF_CLUSTER_TYPE_INVALID; ++steps) {
      const auto it = find(at);
      if (it == kinds.end()) {
        // The walk started from a valid parent, so list[i] has a "parent" entry. The message names
        // the unlisted kind, which may be further up: with RX_CHANNEL under BANK and BANK under an
        // unlisted TILE, a walk from RX_CHANNEL points at its own "parent" and names TILE.
        return check.fail(*DEV_JSON_CHECK::find(list[i], "parent"),
                          std::string("parent cluster kind ") + hinf_cluster_type_name(at) + " is not listed");
      }
      // Without a cycle, n kinds allow at most n - 1 parents above one kind, so reaching step n
      // proves a repeat. With two kinds that name each other, steps 0 and 1 visit both and step 2
      // equals the size. Without this test the loop would never end.
      if (steps == kinds.size()) {
        return check.fail(parent_value, std::string("the parents of cluster kind ") +
                                            hinf_cluster_type_name(kinds[i].kind) + " form a cycle");
      }
      at = it->parent;
    }
  }
  return true;
}

}  // namespace

bool dev_read_transceiver_layout(const DEV_JSON_CHECK& check, const boost::json::value& root,
                                 std::unique_ptr<DEV_TRANSCEIVER_LAYOUT>* out) {
  const boost::json::value* section = DEV_JSON_CHECK::find(root, "transceiver_layout");
  // An absent section is a success that leaves *out untouched.
  if (section == nullptr) return true;
  const boost::json::object* object = check.object(*section, "\"transceiver_layout\"");
  if (object == nullptr ||
      !check.known_keys(*object, {"calibration_elements", "transceiver_elements", "clusters"}, "\"transceiver_layout\"")) {
    return false;
  }
  // Once the section exists this list is required, though it may be empty; the other two keys are
  // optional.
  const boost::json::value* list_value = check.need(*section, "calibration_elements", "\"transceiver_layout\"");
  if (list_value == nullptr) return false;
  std::vector<DEV_ELEMENT_ENUM> calibration;
  if (!read_elements(check, *list_value, "\"calibration_elements\"", "calibration element", &calibration)) return false;
  // The layout is built apart and handed to *out only at the end, so a failure on the way leaves
  // *out as it was.
  auto layout = std::make_unique<DEV_TRANSCEIVER_LAYOUT>();
  for (DEV_ELEMENT_ENUM element : calibration) layout->add_calibration_element(element);

  if (const boost::json::value* xcvr = DEV_JSON_CHECK::find(*section, "transceiver_elements")) {
    std::vector<DEV_ELEMENT_ENUM> elements;
    if (!read_elements(check, *xcvr, "\"transceiver_elements\"", "transceiver element", &elements)) return false;
    for (DEV_ELEMENT_ENUM element : elements) layout->add_transceiver_element(element);
  }
  if (const boost::json::value* clusters_value = DEV_JSON_CHECK::find(*section, "clusters")) {
    const boost::json::array* clusters = check.array(*clusters_value, "\"clusters\"");
    if (clusters == nullptr) return false;
    std::vector<DEV_TRANSCEIVER_LAYOUT::CLUSTER_KIND> kinds;
    for (const boost::json::value& item : *clusters) {
      DEV_TRANSCEIVER_LAYOUT::CLUSTER_KIND kind;
      if (!read_cluster_kind(check, item, kinds, &kind)) return false;
      kinds.push_back(std::move(kind));
    }
    // The parent check needs the complete list, and it must run before the next loop, which moves
    // the contents of `kinds` away.
    if (!check_cluster_parents(check, *clusters, kinds)) return false;
    for (auto& kind : kinds) layout->add_cluster_kind(std::move(kind));
  }
  *out = std::move(layout);
  return true;
}

}  // namespace platform
