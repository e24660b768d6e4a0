// The device holders' lookups and the location names of die blocks.
#include "platform/device/dev_device.h"

#include <algorithm>
#include <charconv>

#include "platform/device/dbcm_block_model.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device_sections.h"
#include "platform/device/dev_dk_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_lab_zelo_sites.h"
#include "platform/device/dev_route_info.h"
#include "platform/device/dev_transceiver_layout.h"

// Out of line, where the section classes are complete.
DEV_DEVICE::DEV_DEVICE() : m_sections(std::make_unique<DEV_DEVICE_SECTIONS>()) {}
// The header only forward-declares the classes behind several unique_ptr members, and deleting
// through those pointers needs the full types, so the destructor cannot move into the header.
DEV_DEVICE::~DEV_DEVICE() = default;

DEV_FAMILY_ENUM DEV_BASIC_INFO::get_base_family_enum() const {
  return DEV_FAMILY_MANAGER().get_base_family_enum(m_family);
}

// Binary search over m_element_enums, which must stay ascending and run parallel to
// m_element_descs: the offset found in one is the index into the other. With kinds {3, 7, 9},
// asking for 7 gives offset 1 and so the second description.
const DEV_ELEMENT_DESC* DEV_BASIC_INFO::get_element_by_enum(DEV_ELEMENT_ENUM element) const {
  auto it = std::lower_bound(m_element_enums.begin(), m_element_enums.end(), element);
  // lower_bound stops at the first kind not below the one asked for, so an absent kind lands on
  // its successor or on the end. With {3, 7, 9}, asking for 8 stops at 9 and must give null.
  if (it == m_element_enums.end() || *it != element) return nullptr;
  return m_element_descs[static_cast<size_t>(it - m_element_enums.begin())];
}

// An absent CURRENT_STRENGTHS datum reads as an empty table, so it needs no validity test here;
// front() is reached only when there is a first row.
std::vector<int> DEV_IO_STANDARD_DESC::get_current_set() const {
  const platform::DEV_INT_2D& rows = m_data.get_int_2d(DEV_IO_STANDARD_DESC_2D_INT_CURRENT_STRENGTHS);
  return rows.empty() ? std::vector<int>() : rows.front();
}

const DEV_IO_STANDARD_DESC* DEV_PAD::get_io_standard_desc_by_enum(DEV_IO_STANDARD_ENUM standard) const {
  for (const DEV_IO_STANDARD_DESC* desc : m_standards) {
    if (desc->get_io_standard_enum() == standard) return desc;
  }
  return nullptr;
}

// A block without a pad gives DEV_ILLEGAL_PAD_ID, the largest unsigned value, which get_pad()
// finds out of range and turns into null.
const DEV_PAD* DEV_PAD_INFO::get_pad_by_global_id(unsigned global_id) const {
  return get_pad(get_pad_id_by_global_id(global_id));
}

unsigned DEV_PAD_INFO::get_pad_id_by_global_id(unsigned global_id) const {
  auto it = m_pad_by_global_id.find(global_id);
  return it == m_pad_by_global_id.end() ? DEV_ILLEGAL_PAD_ID : it->second;
}

const std::string& DEV_PAD_INFO::get_bank_name(unsigned bank_id) const {
  // The result is a reference, so the empty name must outlive the call; hence the static.
  static const std::string k_none;
  return bank_id < m_bank_names.size() ? m_bank_names[bank_id] : k_none;
}

// Scans every pad of the device on each call. The result is ascending because m_pads is indexed by
// pad id.
std::vector<unsigned> DEV_PAD_INFO::get_pads_of_bank(unsigned bank_id) const {
  std::vector<unsigned> pads;
  for (const auto& pad : m_pads) {
    if (pad->get_bank_id() == static_cast<int>(bank_id)) pads.push_back(pad->get_pad_id());
  }
  return pads;
}

// One pass with two ranks: a descriptor marked DEFAULT ends the search at once, wherever it
// stands, while an unmarked one is only kept as the fallback. If the second of three matching
// descriptors is marked, it wins over the first.
const DEV_IO_STANDARD_DESC* DEV_PAD_INFO::get_default_desc_for_io_standard(
    DEV_IO_STANDARD_ENUM standard) const {
  const DEV_IO_STANDARD_DESC* first = nullptr;
  for (const auto& desc : m_descs) {
    if (desc->get_io_standard_enum() != standard) continue;
    // A descriptor without the DEFAULT datum counts as unmarked, the same as one where it is
    // false.
    if (desc->is_valid_bool_enum(DEV_IO_STANDARD_DESC_BOOL_DEFAULT) &&
        desc->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_DEFAULT)) {
      return desc.get();
    }
    // Only the first unmarked match is kept, so the fallback depends on the order of m_descs.
    if (first == nullptr) first = desc.get();
  }
  return first;
}

const std::vector<unsigned>& DEV_PKG_INFO::get_list_of_pad_ids(unsigned pin) const {
  static const std::vector<unsigned> k_none;
  const PIN* p = pin_at(pin);
  return p ? p->pads : k_none;
}

// The name must match exactly, letter case included, unlike the pad lookups by UID. The map is
// keyed by std::string and has no transparent hash, so each lookup builds a string from the view.
unsigned DEV_PKG_INFO::get_pin_by_name(std::string_view name) const {
  auto it = m_pin_by_name.find(std::string(name));
  return it == m_pin_by_name.end() ? DEV_ILLEGAL_PIN_ID : it->second;
}

const std::string& DEV_PKG_INFO::get_pin_name(unsigned pin) const {
  static const std::string k_none;
  const PIN* p = pin_at(pin);
  return p ? p->name : k_none;
}

// For the pin data methods from here on, a pin out of range behaves like a pin that lacks the
// datum: the validity test is false and the getter gives an empty value.
bool DEV_PKG_INFO::is_valid_pin_bool_enum(unsigned pin, DEV_PIN_BOOL_DATA_ENUM id) const {
  const PIN* p = pin_at(pin);
  return p && p->data.has(platform::DEV_DATA_KIND::BOOL, id);
}
bool DEV_PKG_INFO::get_pin_bool_data(unsigned pin, DEV_PIN_BOOL_DATA_ENUM id) const {
  const PIN* p = pin_at(pin);
  return p && p->data.get_bool(id);
}
bool DEV_PKG_INFO::is_valid_pin_int_enum(unsigned pin, DEV_PIN_INT_DATA_ENUM id) const {
  const PIN* p = pin_at(pin);
  return p && p->data.has(platform::DEV_DATA_KIND::INT, id);
}
// 0 is returned for a pin out of range but can also be a stored value; only
// is_valid_pin_int_enum() tells the two apart.
int DEV_PKG_INFO::get_pin_int_data(unsigned pin, DEV_PIN_INT_DATA_ENUM id) const {
  const PIN* p = pin_at(pin);
  return p ? p->data.get_int(id) : 0;
}
bool DEV_PKG_INFO::is_valid_pin_vec_int_enum(unsigned pin, DEV_PIN_VEC_INT_DATA_ENUM id) const {
  const PIN* p = pin_at(pin);
  return p && p->data.has(platform::DEV_DATA_KIND::VEC_INT, id);
}
const std::vector<int>& DEV_PKG_INFO::get_pin_vec_int_data(unsigned pin, DEV_PIN_VEC_INT_DATA_ENUM id) const {
  static const std::vector<int> k_none;
  const PIN* p = pin_at(pin);
  return p ? p->data.get_vec_int(id) : k_none;
}
bool DEV_PKG_INFO::is_valid_pin_string_enum(unsigned pin, DEV_PIN_STRING_DATA_ENUM id) const {
  const PIN* p = pin_at(pin);
  return p && p->data.has(platform::DEV_DATA_KIND::STRING, id);
}
const std::string& DEV_PKG_INFO::get_pin_string_data(unsigned pin, DEV_PIN_STRING_DATA_ENUM id) const {
  static const std::string k_none;
  const PIN* p = pin_at(pin);
  return p ? p->data.get_string(id) : k_none;
}

const DEV_POWER_SUPPLY_DESC* DEV_POWER_SUPPLY_INFO::get_supply_desc(DEV_POWER_SUPPLY_ENUM supply) const {
  for (const auto& desc : m_supplies) {
    if (desc->get_power_supply_enum() == supply) return desc.get();
  }
  return nullptr;
}

// On false *millivolts keeps its old content; on true the old content is replaced, not added to. A
// null info is treated as an unknown supply.
bool DEV_VOLTAGE_INFO::get_valid_voltages_of_power_supply(const DEV_POWER_SUPPLY_INFO* info,
                                                          DEV_POWER_SUPPLY_ENUM supply,
                                                          std::vector<int>* millivolts) {
  const DEV_POWER_SUPPLY_DESC* desc = info ? info->get_supply_desc(supply) : nullptr;
  if (desc == nullptr) return false;
  millivolts->clear();
  for (DEV_VOLTAGE_ENUM voltage : desc->get_valid_voltages()) millivolts->push_back(dstr_voltage_mv(voltage));
  return true;
}

int DEV_VOLTAGE_INFO::get_voltage(const DEV_POWER_SUPPLY_INFO* info, DEV_POWER_SUPPLY_ENUM supply) {
  const DEV_POWER_SUPPLY_DESC* desc = info ? info->get_supply_desc(supply) : nullptr;
  return desc ? dstr_voltage_mv(desc->get_default_voltage()) : -1;
}

namespace {

// Shared by the region queries below. The pointer refers to an entry in the descriptor's own list,
// so it lives as long as the descriptor; the loop must go by reference, since the address of a
// copy would dangle.
const DEV_POWER_SUPPLY_DESC::REGION* find_region(const DEV_POWER_SUPPLY_INFO* info, DEV_POWER_SUPPLY_ENUM supply,
                                                 DEV_POWER_REGION_ENUM region) {
  const DEV_POWER_SUPPLY_DESC* desc = info ? info->get_supply_desc(supply) : nullptr;
  if (desc == nullptr) return nullptr;
  for (const DEV_POWER_SUPPLY_DESC::REGION& r : desc->get_regions()) {
    if (r.region == region) return &r;
  }
  return nullptr;
}

}  // namespace

int DEV_VOLTAGE_INFO::get_voltage(const DEV_POWER_SUPPLY_INFO* info, DEV_POWER_SUPPLY_ENUM supply,
                                  DEV_POWER_REGION_ENUM region) {
  const DEV_POWER_SUPPLY_DESC::REGION* r = find_region(info, supply, region);
  return r ? dstr_voltage_mv(r->default_voltage) : -1;
}

bool DEV_VOLTAGE_INFO::power_supply_is_valid(const DEV_POWER_SUPPLY_INFO* info, DEV_POWER_SUPPLY_ENUM supply) {
  return info != nullptr && info->get_supply_desc(supply) != nullptr;
}

// A region is valid only in relation to a supply: one that exists on the device but is not listed
// by this supply gives false.
bool DEV_VOLTAGE_INFO::power_region_is_valid(const DEV_POWER_SUPPLY_INFO* info, DEV_POWER_SUPPLY_ENUM supply,
                                             DEV_POWER_REGION_ENUM region) {
  return find_region(info, supply, region) != nullptr;
}

std::vector<DEV_POWER_REGION_ENUM> DEV_VOLTAGE_INFO::get_power_regions_of_power_supply(
    const DEV_POWER_SUPPLY_INFO* info, DEV_POWER_SUPPLY_ENUM supply) {
  std::vector<DEV_POWER_REGION_ENUM> regions;
  const DEV_POWER_SUPPLY_DESC* desc = info ? info->get_supply_desc(supply) : nullptr;
  if (desc == nullptr) return regions;
  for (const DEV_POWER_SUPPLY_DESC::REGION& r : desc->get_regions()) regions.push_back(r.region);
  return regions;
}

std::vector<DEV_POWER_SUPPLY_ENUM> DEV_VOLTAGE_INFO::get_power_supplies_of_element(const DEV_POWER_SUPPLY_INFO* info,
                                                                                   DEV_ELEMENT_ENUM element) {
  std::vector<DEV_POWER_SUPPLY_ENUM> supplies;
  if (info == nullptr) return supplies;
  for (const auto& desc : info->get_supply_descs()) {
    for (const DEV_POWER_SUPPLY_DESC::FED_ELEMENT& fed : desc->get_fed_elements()) {
      if (fed.element != element) continue;
      supplies.push_back(desc->get_power_supply_enum());
      // A supply may list the same element kind more than once, for example under two regions;
      // stopping at the first match lists the supply only once.
      break;
    }
  }
  return supplies;
}

DEV_POWER_REGION_ENUM DEV_VOLTAGE_INFO::get_power_region_of_element(const DEV_POWER_SUPPLY_INFO* info,
                                                                    DEV_ELEMENT_ENUM element,
                                                                    DEV_POWER_SUPPLY_ENUM supply) {
  const DEV_POWER_SUPPLY_DESC* desc = info ? info->get_supply_desc(supply) : nullptr;
  if (desc == nullptr) return DEV_POWER_REGION_INVALID;
  for (const DEV_POWER_SUPPLY_DESC::FED_ELEMENT& fed : desc->get_fed_elements()) {
    // The first matching entry decides when the supply lists the element kind under several
    // regions.
    if (fed.element == element) return fed.region;
  }
  return DEV_POWER_REGION_INVALID;
}

// Searches the enumerators upward and compares their millivolts, so if two voltages have the same
// number, the lower enumerator is returned. The match is exact, with no rounding to a near
// voltage.
DEV_VOLTAGE_ENUM DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(int millivolts) {
  // -1 is how a voltage without a number, and a missing default, read as millivolts: no voltage.
  if (millivolts < 0) return DEV_VOLTAGE_INVALID;
  for (int v = DEV_VOLTAGE_NONE + 1; v < DEV_VOLTAGE_MAX; ++v) {
    const auto voltage = static_cast<DEV_VOLTAGE_ENUM>(v);
    if (voltage >= DEV_VOLTAGE_MULTIPLE) break;  // no numeric value from here on
    if (dstr_voltage_mv(voltage) == millivolts) return voltage;
  }
  return DEV_VOLTAGE_INVALID;
}

namespace {

// The reference points into the index, while the local shared_ptr is released on return. It stays
// good only while another owner keeps the index alive, so callers use it at once and hand out
// values or copies, never the reference.
const platform::DEV_PART_OPERATING_CONDITIONS& conditions_of(int part) {
  // Stands in when the index cannot be loaded or the part is unknown. Its flags are false and its
  // lists empty, so callers that read only those need no test of `present`.
  static const platform::DEV_PART_OPERATING_CONDITIONS k_none;
  const std::shared_ptr<const platform::DEV_DATA_INDEX> index = platform::dev_data_index();
  const platform::DEV_PART_RECORD* record = index ? index->find_part(part) : nullptr;
  return record != nullptr ? record->operating_conditions : k_none;
}

bool contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

DEV_VOLTAGE_ENUM DEV_OPERATING_CONDITIONS::get_default_voltage(int part) {
  const auto& c = conditions_of(part);
  // Both a part without an entry and an entry without a default (-1) end as DEV_VOLTAGE_INVALID.
  return c.present ? voltage_mv_to_enum(c.default_core_mv) : DEV_VOLTAGE_INVALID;
}

bool DEV_OPERATING_CONDITIONS::has_selectable_core_voltage(int part) {
  return conditions_of(part).selectable_core_voltage;
}

bool DEV_OPERATING_CONDITIONS::test_voltage_of(int part, DEV_VOLTAGE_ENUM voltage) {
  // Enumerators outside this range have no number and could read as -1; they are refused before
  // the comparison, which is made in millivolts and not by enumerator.
  if (voltage <= DEV_VOLTAGE_NONE || voltage >= DEV_VOLTAGE_MULTIPLE) return false;
  return contains(conditions_of(part).core_mv, dstr_voltage_mv(voltage));
}

bool DEV_OPERATING_CONDITIONS::has_selectable_temperature_range(int part) {
  return conditions_of(part).selectable_temperature_range;
}

int DEV_OPERATING_CONDITIONS::get_default_min_temp(int part) {
  const auto& c = conditions_of(part);
  // The field is 0 when the entry is absent, and 0 degrees is a real temperature, so `present`
  // must decide and not the value.
  return c.present ? c.default_min_temp : k_no_temperature;
}

int DEV_OPERATING_CONDITIONS::get_default_max_temp(int part) {
  const auto& c = conditions_of(part);
  return c.present ? c.default_max_temp : k_no_temperature;
}

std::vector<int> DEV_OPERATING_CONDITIONS::get_min_temp_list(int part) { return conditions_of(part).min_temps; }

std::vector<int> DEV_OPERATING_CONDITIONS::get_max_temp_list(int part) { return conditions_of(part).max_temps; }

bool DEV_OPERATING_CONDITIONS::test_min_temp_of(int part, int temperature) {
  // k_no_temperature is what temperature_str_to_int() gives for bad text, so unparsed input can be
  // passed straight in and is refused whatever the list holds.
  return temperature != k_no_temperature && contains(conditions_of(part).min_temps, temperature);
}

bool DEV_OPERATING_CONDITIONS::test_max_temp_of(int part, int temperature) {
  return temperature != k_no_temperature && contains(conditions_of(part).max_temps, temperature);
}

// The order test is needed even when both ends are listed. With low ends {0, 100} and high ends
// {85, 100}, 0 to 85 passes, but 100 to 85 fails on the last test; 100 to 100 passes.
bool DEV_OPERATING_CONDITIONS::test_temp_range_of(int part, int min_temperature, int max_temperature) {
  return test_min_temp_of(part, min_temperature) && test_max_temp_of(part, max_temperature) &&
         min_temperature <= max_temperature;
}

// For "-40" the sign moves `at` to 1, two digits remain, value goes 4, then 40, and is negated to
// -40.
int DEV_OPERATING_CONDITIONS::temperature_str_to_int(const std::string& text) {
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) at = 1;
  const size_t digits = text.size() - at;
  // A lone sign or empty text has no digits. Four digits at most keep the result within -9999 to
  // 9999, so the sum cannot overflow and no accepted text can equal k_no_temperature.
  if (digits == 0 || digits > 4) return k_no_temperature;
  int value = 0;
  for (size_t i = at; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return k_no_temperature;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

std::string DEV_OPERATING_CONDITIONS::temperature_int_to_str(int temperature) { return std::to_string(temperature); }

// Folds the four numbers one by one, multiplying before each XOR so that their order matters. A
// key starting (1, 2, ...) gives 1000003 ^ 2 = 1000001 after the first step. Negative numbers wrap
// in the cast, and collisions are settled by comparing the tuples.
size_t DEV_DIE_INFO::PLACE_HASH::operator()(const std::tuple<int, int, int, int>& k) const {
  size_t h = static_cast<size_t>(std::get<0>(k));
  for (int part : {std::get<1>(k), std::get<2>(k), std::get<3>(k)})
    h = h * 1000003u ^ static_cast<size_t>(part);
  return h;
}

unsigned DEV_DIE_INFO::find_block(DEV_ELEMENT_ENUM element, int x, int y, int z) const {
  // The key order is element, x, y, z; entries of m_by_place must be stored in the same order to
  // be found.
  auto it = m_by_place.find({element, x, y, z});
  return it == m_by_place.end() ? DEV_ILLEGAL_GLOBAL_ID : it->second;
}

// Walks all blocks of the die on each call, so a caller that asks repeatedly should keep the
// result.
std::vector<unsigned> DEV_DIE_INFO::get_blocks_of_element(DEV_ELEMENT_ENUM element) const {
  std::vector<unsigned> ids;
  for (unsigned id = 0; id < m_blocks.size(); ++id) {
    if (m_blocks[id].element == element) ids.push_back(id);
  }
  return ids;
}

std::string DEV_DIE_INFO::get_location_name(unsigned global_id) const {
  const DEV_PLACE_BLOCK* block = get_block(global_id);
  return block ? platform::dev_format_location_name(block->element, block->x, block->y, block->z)
               : std::string();
}

// Works in two stages: the text is parsed into element and place, then the place is looked up on
// this die. The parser writes *why for a malformed text; a well-formed name whose place is empty
// here gets its reason below.
bool DEV_DIE_INFO::get_global_id_by_location_name(std::string_view text, unsigned* global_id,
                                                  std::string* why) const {
  DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
  int x = 0, y = 0, z = 0;
  if (!platform::dev_parse_location_name(text, &element, &x, &y, &z, why)) return false;
  const unsigned id = find_block(element, x, y, z);
  if (id == DEV_ILLEGAL_GLOBAL_ID) {
    if (why) *why = "no block at location \"" + std::string(text) + "\" on this device";
    return false;
  }
  *global_id = id;
  return true;
}

namespace platform {

// dev_parse_location_name() reads this form back for places that are not negative; a negative
// number would print as "_X-1", which the parser refuses.
std::string dev_format_location_name(DEV_ELEMENT_ENUM element, int x, int y, int z) {
  if (!dev_element_is_real(element)) return {};
  return std::string(dsym_dev_element_to_string(element)) + "_X" + std::to_string(x) + "_Y" +
         std::to_string(y) + "_N" + std::to_string(z);
}

namespace {

// The number after `marker` at the end of text[0, end): "_X12" -> 12, moving end to the marker.
bool take_number(std::string_view text, size_t* end, char marker, int* out) {
  // Searching backwards from `end` takes the last field first, so underscores inside the element
  // name do no harm.
  const size_t underscore = text.substr(0, *end).rfind('_');
  if (underscore == std::string_view::npos || underscore + 2 > *end) return false;
  const char letter = text[underscore + 1];
  // `marker` must be an upper-case letter; the second test derives its lower-case form, so "_n5"
  // is read like "_N5".
  if (letter != marker && letter != marker - 'A' + 'a') return false;
  const std::string_view digits = text.substr(underscore + 2, *end - underscore - 2);
  // Refusing leading zeros leaves one spelling for each number: "0" and "5" pass, "05" does not.
  if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return false;
  // from_chars would accept a minus sign, so the digits are checked first.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  int value = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Only digits get this far, so what fails here is a number too large for int, such as
  // 99999999999.
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return false;
  *out = value;
  *end = underscore;
  return true;
}

}  // namespace

bool dev_parse_location_name(std::string_view text, DEV_ELEMENT_ENUM* element, int* x, int* y, int* z,
                             std::string* why) {
  // The element name is looked up as a C string: a NUL would cut it short and a wrong name pass.
  if (text.find('\0') != std::string_view::npos) {
    if (why) *why = "a location name holds no NUL byte";
    return false;
  }
  // The fields are taken from right to left, each call shortening `end`. For "LAB_X12_Y34_N5" it
  // goes from 14 to 11 (n = 5), to 7 (yy = 34), to 3 (xx = 12), leaving "LAB" as the element name.
  size_t end = text.size();
  // Locals hold the numbers until the element is known too, so a later failure leaves the caller's
  // outputs as they were.
  int n = 0, yy = 0, xx = 0;
  // The order N, Y, X is fixed by the reading direction. An `end` of 0 means that no element name
  // is left, as in "_X1_Y2_N3".
  if (!take_number(text, &end, 'N', &n) || !take_number(text, &end, 'Y', &yy) ||
      !take_number(text, &end, 'X', &xx) || end == 0) {
    if (why) *why = "\"" + std::string(text) + "\" is not a location name of the form ELEMENT_X<x>_Y<y>_N<n>";
    return false;
  }
  // The view has no terminator at `end`, so the name is copied to get a proper C string for the
  // lookup.
  const std::string name(text.substr(0, end));
  const DEV_ELEMENT_ENUM found = dev_element_by_name(name.c_str());
  if (!dev_element_is_real(found)) {
    if (why) *why = "unknown device element \"" + name + "\" in location name \"" + std::string(text) + "\"";
    return false;
  }
  *element = found;
  *x = xx;
  *y = yy;
  *z = n;
  return true;
}

}  // namespace platform
