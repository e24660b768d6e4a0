// Names of the RAM mode flags, from the flag table.
#include "platform/catalog/cdb_ram_enums.h"

#include <array>
#include <string>

namespace {

// Every member's name: the table's enumerator, else the generated "CDB_RAM_FLAG_<n>".
const std::array<std::string, k_cdb_ram_flag_count>& flag_names() {
  static const std::array<std::string, k_cdb_ram_flag_count> s_names = [] {
    std::array<std::string, k_cdb_ram_flag_count> names;
    // Generated names go in first and the table rows then overwrite theirs, so this order matters:
    // a flag 7 without a row stays "CDB_RAM_FLAG_7".
    for (unsigned i = 0; i < k_cdb_ram_flag_count; ++i) names[i] = "CDB_RAM_FLAG_" + std::to_string(i);
#define CDB_RAM_FLAG(name, value) names[value] = #name;
#include "platform/catalog/cdb_ram_flags.def"
#undef CDB_RAM_FLAG
    return names;
  }();
  return s_names;
}

}  // namespace

// Checked at compile time because flag_names() indexes its array with these values unchecked. The
// range test comes before seen[value] is read.
static_assert([] {
  std::array<bool, k_cdb_ram_flag_count> seen{};
#define CDB_RAM_FLAG(name, value)                                  \
  if ((value) < 0 || (value) >= k_cdb_ram_flag_count || seen[value]) return false; \
  seen[value] = true;
#include "platform/catalog/cdb_ram_flags.def"
#undef CDB_RAM_FLAG
  return true;
}(), "a RAM flag value is out of range or given twice");

std::string_view cdb_ram_flag_name(unsigned flag) {
  // The view points into the static array, so it outlives the call.
  return flag < k_cdb_ram_flag_count ? std::string_view(flag_names()[flag]) : std::string_view();
}

// Linear scan over the final names: a flag with a row is not found by its generated name.
bool cdb_ram_flag_from_name(std::string_view name, CDB_RAM_FLAG_ENUM* out) {
  const auto& names = flag_names();
  for (unsigned i = 0; i < k_cdb_ram_flag_count; ++i) {
    if (names[i] == name) {
      if (out != nullptr) *out = static_cast<CDB_RAM_FLAG_ENUM>(i);
      return true;
    }
  }
  return false;
}
