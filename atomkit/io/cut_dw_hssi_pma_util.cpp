// The silicon-revision statics of the Dravon transceiver PMA utility: the checked atom types and the
// revision-to-device map.
#include "cut_dw_hssi_pma_util.h"

#include <cstdint>
#include <map>

#include "cut_debug.h"
#include "platform/device/dev_part_manager.h"
#include "platform/messages/msg_internal_error.h"

namespace {

// (silicon revision, device) pairs, in the order they are entered; a key already present keeps its
// first pair.
struct REVISION_DEVICE {
  int revision;
  int device;
};
constexpr REVISION_DEVICE k_silicon_revisions[] = {
    {107, 961}, {108, 964}, {111, 952}, {109, 949}, {112, 938}, {113, 967}, {114, 970}, {115, 979},
};

// The transceiver atom types whose revision is checked, searched in this order.
constexpr uint16_t k_checked_types[] = {297, 368, 363, 358, 361};

struct SILICON_REV_MAPS {
  std::map<int, int> device_to_revision;
  std::map<int, int> revision_to_device;
};

SILICON_REV_MAPS& maps() {
  static SILICON_REV_MAPS s_maps;
  return s_maps;
}

void report(const std::string& text) {
  MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", "cut_dw_hssi_pma_util", __LINE__);
}

}  // namespace

void CUT_DW_HSSI_PMA_UTIL::load_silicon_rev_map() {
  SILICON_REV_MAPS& m = maps();
  if (!m.revision_to_device.empty()) return;
  for (const REVISION_DEVICE& row : k_silicon_revisions) {
    m.device_to_revision.emplace(row.device, row.revision);
    m.revision_to_device.emplace(row.revision, row.device);
  }
}

CDB_SILICON_REV_ENUM CUT_DW_HSSI_PMA_UTIL::get_silicon_rev(DEV_DEVICE_ENUM device) {
  load_silicon_rev_map();
  const std::map<int, int>& devices = maps().device_to_revision;
  if (devices.empty()) report("!cut_dw_device_to_silicon_rev.empty()");
  // A device that is no variant of another is its own base device.
  const DEV_DEVICE_ENUM base = DEV_PART_MANAGER().get_base_device_of(device);
  const auto it = devices.find(base != DEV_DEVICE_INVALID ? base : device);
  return it == devices.end() ? -1 : it->second;
}

CUT_DW_HSSI_PMA_UTIL::SILICON_REV_MATCH CUT_DW_HSSI_PMA_UTIL::match_silicon_rev(CDB_SILICON_REV_ENUM revision,
                                                                              DEV_DEVICE_ENUM device) {
  load_silicon_rev_map();
  const SILICON_REV_MAPS& m = maps();
  const auto it = m.revision_to_device.find(revision);
  if (it == m.revision_to_device.end()) return SILICON_REV_MATCH::UNKNOWN_REVISION;
  if (it->second == device) return SILICON_REV_MATCH::MATCH;
  return m.device_to_revision.count(device) != 0 ? SILICON_REV_MATCH::MISMATCH : SILICON_REV_MATCH::UNKNOWN_DEVICE;
}

bool CUT_DW_HSSI_PMA_UTIL::is_silicon_rev_match_device(CDB_SILICON_REV_ENUM revision, DEV_DEVICE_ENUM device) {
  load_silicon_rev_map();
  if (maps().revision_to_device.empty()) report("Legality Check: Not load silicon revision and device map!");
  switch (match_silicon_rev(revision, device)) {
    case SILICON_REV_MATCH::MATCH: return true;
    case SILICON_REV_MATCH::MISMATCH: return false;
    case SILICON_REV_MATCH::UNKNOWN_REVISION:
      report(cut_safe_printf_text("Legality Check: Not support this silicon revision=%d !", revision));
      return false;
    case SILICON_REV_MATCH::UNKNOWN_DEVICE:
      report(cut_safe_printf_text("Legality Check: Not support this device=%s !",
                                  DEV_PART_MANAGER().get_device_name_of(device).c_str()));
      return false;
  }
  return false;
}

bool CUT_DW_HSSI_PMA_UTIL::is_in_check_atom_type(CDB_ATOM_TYPE type) {
  for (const uint16_t checked : k_checked_types) {
    if (static_cast<int>(checked) == static_cast<int>(type)) return true;
  }
  return false;
}
