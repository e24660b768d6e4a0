// The index of a device's pads by UID, read case-blind.
#include <cctype>

#include "platform/device/dev_device.h"

namespace {

// Finds pads by UID whatever the letter case. The hash and the equality pass each byte through the
// same fold, so UIDs that differ only in case share one entry; changing the fold in just one of
// them would break lookups. index_uids builds the map from the pads and both finders only read it,
// so it has to run again after pads or their UIDs change.
unsigned char fold(char c) {
  // The inner cast matters where char is signed: toupper is undefined for negative values other
  // than EOF.
  return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
}

// Gives find_pads_by_uid something lasting to refer to when nothing matches.
const std::vector<unsigned> k_no_pads;

}  // namespace

size_t DEV_PAD_INFO::UID_HASH::operator()(std::string_view uid) const {
  size_t hash = 1469598103934665603ull;  // FNV-1a over the folded bytes
  for (char c : uid) hash = (hash ^ fold(c)) * 1099511628211ull;
  return hash;
}

bool DEV_PAD_INFO::UID_EQUAL::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

void DEV_PAD_INFO::index_uids() {
  m_pads_by_uid.clear();
  for (const auto& pad : m_pads) {
    // Pads without a UID stay out of the index, so they cannot be found through it.
    if (!pad->is_valid_string_enum(DEV_PAD_STRING_UID)) continue;
    m_pads_by_uid[pad->get_string_data(DEV_PAD_STRING_UID)].push_back(pad->get_pad_id());
  }
}

unsigned DEV_PAD_INFO::find_first_pad_by_uid(std::string_view uid) const {
  const auto it = m_pads_by_uid.find(uid);
  // front() needs a non-empty list, which holds because index_uids creates an entry only while
  // adding a pad to it. The first pad is the earliest in m_pads order.
  return it == m_pads_by_uid.end() ? DEV_ILLEGAL_PAD_ID : it->second.front();
}

const std::vector<unsigned>& DEV_PAD_INFO::find_pads_by_uid(std::string_view uid) const {
  const auto it = m_pads_by_uid.find(uid);
  return it == m_pads_by_uid.end() ? k_no_pads : it->second;
}
