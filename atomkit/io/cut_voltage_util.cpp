// CUT_VOLTAGE_UTIL: supplies, regions and voltages of the current device; the user's supply voltage
// assignments read, checked and validated; the voltage of a supply in the compile.
#include "cut_voltage_util.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_set>
#include <utility>

#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/design/acf_manager.h"
#include "platform/design/cmp_facade.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

// Supplies with a role of their own.
constexpr DEV_POWER_SUPPLY_ENUM k_configuration_io_supply = DEV_POWER_SUPPLY_VCCIO_CFG;
// A supply whose missing assignment is not replaced by the device default when all are verified.
constexpr DEV_POWER_SUPPLY_ENUM k_no_default_supply = DEV_POWER_SUPPLY_VCCFUSE;
// A variable list longer than this is refused.
constexpr size_t k_max_variable_list = 253;

// The text parameter goes into the assertion about the current device, which lets callers keep
// their own wording. The result is not null in code that continues past the assertions, so the
// wrappers below use it unchecked.
const DEV_POWER_SUPPLY_INFO* supply_info(const char* device_text) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_IO_ASSERT_TEXT(device != nullptr, device_text);
  const DEV_POWER_SUPPLY_INFO* part_info_db = device->get_power_supply_info();
  CUT_IO_ASSERT(part_info_db != nullptr);
  return part_info_db;
}

// The invalid supply is rejected here, whereas check_region accepts DEV_POWER_REGION_INVALID. A
// lookup can thus be made without a region, for example with the result of get_default_region for
// a supply that has none, but not without a supply.
void check_supply(DEV_POWER_SUPPLY_ENUM power_supply) {
  CUT_IO_ASSERT_TEXT(power_supply > DEV_POWER_SUPPLY_INVALID && power_supply < DEV_POWER_SUPPLY_MAX,
                     "power_supply >= DEV_POWER_SUPPLY_BEGIN && power_supply < DEV_POWER_SUPPLY_END");
}

void check_region(DEV_POWER_REGION_ENUM power_region) {
  CUT_IO_ASSERT_TEXT(power_region >= DEV_POWER_REGION_INVALID && power_region < DEV_POWER_REGION_MAX,
                     "power_region >= DEV_POWER_REGION_BEGIN && power_region < DEV_POWER_REGION_END");
}

// The variable of one NAMES part ("VAR" or "VAR|ALT").
ACF_VARIABLE_TYPE_ENUM variable_of(std::string_view names, bool alternative) {
  // "A|B" gives A normally and B when the alternative is asked for. A name without a bar is used
  // for both, so asking for an alternative that does not exist falls back to the one name.
  const size_t bar = names.find('|');
  std::string_view name = names;
  if (bar != std::string_view::npos) name = alternative ? names.substr(bar + 1) : names.substr(0, bar);
  return platform::acf_find_variable(name);
}

// The assignment's text of a variable: the operating-conditions section for the core supply
// voltage, the revision's global assignments for every other. False when none is assigned.
bool assigned_text(const HDB_NAMESPACE* ns, ACF_VARIABLE_TYPE_ENUM variable, std::string* text) {
  // A missing namespace reads as nothing assigned, so callers may pass what they got without
  // testing it. The text is written only when the result is true.
  if (ns == nullptr) return false;
  if (variable == ACF_VAR_CORE_SUPPLY_VOLTAGE) {
    const HDB_SECTION* section = ns->find_section(ACF_SECTION_OPERATING_CONDITIONS, "");
    const HDB_ASSIGNMENT* assignment = section != nullptr ? section->find_assignment(variable) : nullptr;
    if (assignment == nullptr) return false;
    *text = assignment->get_value();
    return true;
  }
  const HDB_STRING_OPTION* option = HDB_STRING_OPTION::get_single_option(ns, variable, true);
  if (option == nullptr) return false;
  *text = option->get_value();
  return true;
}


}  // namespace

// ---- device queries ----

bool CUT_VOLTAGE_UTIL::power_supply_is_valid(DEV_POWER_SUPPLY_ENUM supply) {
  return DEV_VOLTAGE_INFO::power_supply_is_valid(supply_info("current_device"), supply);
}

bool CUT_VOLTAGE_UTIL::power_region_is_valid(DEV_POWER_SUPPLY_ENUM supply, DEV_POWER_REGION_ENUM region) {
  return DEV_VOLTAGE_INFO::power_region_is_valid(supply_info("device"), supply, region);
}

std::vector<DEV_POWER_REGION_ENUM> CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(DEV_POWER_SUPPLY_ENUM supply) {
  return DEV_VOLTAGE_INFO::get_power_regions_of_power_supply(supply_info("device"), supply);
}

// A supply unknown to the device gives DEV_POWER_REGION_INVALID instead of an assertion. Callers
// that need a real region test it with power_region_is_valid, as the reading of the operating
// conditions does.
DEV_POWER_REGION_ENUM CUT_VOLTAGE_UTIL::get_default_region(DEV_POWER_SUPPLY_ENUM supply) {
  const DEV_POWER_SUPPLY_DESC* desc = supply_info("device")->get_supply_desc(supply);
  return desc != nullptr ? desc->get_power_region_enum() : DEV_POWER_REGION_INVALID;
}

// The values are millivolts. check_assignment looks for an exact match in a list filled by the
// same device query.
std::vector<int> CUT_VOLTAGE_UTIL::get_valid_voltages_of_power_supply(DEV_POWER_SUPPLY_ENUM supply) {
  std::vector<int> millivolts;
  DEV_VOLTAGE_INFO::get_valid_voltages_of_power_supply(supply_info("current_device"), supply, &millivolts);
  return millivolts;
}

std::string CUT_VOLTAGE_UTIL::get_power_supply_user_string(DEV_POWER_SUPPLY_ENUM supply) {
  // Called only for its assertions, as the user string itself does not depend on the device. The
  // result is dropped.
  supply_info("device");
  return dstr_get_user_string(supply);
}

std::vector<DEV_POWER_SUPPLY_ENUM> CUT_VOLTAGE_UTIL::get_power_supplies_of_element(DEV_ELEMENT_ENUM element) {
  return DEV_VOLTAGE_INFO::get_power_supplies_of_element(supply_info("device"), element);
}

DEV_POWER_REGION_ENUM CUT_VOLTAGE_UTIL::get_power_region_of_element(DEV_ELEMENT_ENUM element,
                                                                    DEV_POWER_SUPPLY_ENUM supply) {
  return DEV_VOLTAGE_INFO::get_power_region_of_element(supply_info("device"), element, supply);
}

// Works from the part number alone and does not read the current device here, so the part can
// differ from the one being compiled.
int CUT_VOLTAGE_UTIL::get_voltage_for_migration_device(int part, DEV_POWER_SUPPLY_ENUM supply, DEV_POWER_REGION_ENUM region,
                                                       unsigned index) {
  return DEV_VOLTAGE_INFO::get_voltage_for_migration_device(part, supply, region, index);
}

bool CUT_VOLTAGE_UTIL::power_supply_is_valid_for_migration_device(int part, DEV_POWER_SUPPLY_ENUM supply) {
  return DEV_VOLTAGE_INFO::power_supply_is_valid_for_migration_device(part, supply);
}

namespace {

// The element kind of a die block; DEV_ELEMENT_INVALID for an index without a block.
DEV_ELEMENT_ENUM element_of_block(unsigned element_id) {
  // The die info belongs to the current device, so a block index has meaning only for that device.
  // An index without a block turns into DEV_ELEMENT_INVALID, which the two overloads below pass on
  // to the element queries.
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_IO_ASSERT(device != nullptr);
  const DEV_DIE_INFO* die_info = device->get_die_info();
  CUT_IO_ASSERT(die_info != nullptr);
  const DEV_PLACE_BLOCK* block = die_info->get_block(element_id);
  return block != nullptr ? block->element : DEV_ELEMENT_INVALID;
}

}  // namespace

std::vector<DEV_POWER_SUPPLY_ENUM> CUT_VOLTAGE_UTIL::get_power_supplies_of_element(unsigned element_id) {
  // The converted value is a DEV_ELEMENT_ENUM, so this call picks the overload for element kinds
  // and does not recurse.
  return get_power_supplies_of_element(element_of_block(element_id));
}

DEV_POWER_REGION_ENUM CUT_VOLTAGE_UTIL::get_power_region_of_element(unsigned element_id, DEV_POWER_SUPPLY_ENUM supply) {
  return get_power_region_of_element(element_of_block(element_id), supply);
}

// ---- conversions ----

namespace {

// These two enum values have no user text to read a number from. Both conversions below report
// them as 0 volts with success, so a result of 0 does not mean a failed conversion.
bool is_stand_in(DEV_VOLTAGE_ENUM voltage) {
  return voltage == DEV_VOLTAGE_FAKE_A || voltage == DEV_VOLTAGE_FAKE_B;
}

// Both conversions share these preconditions: a voltage strictly between INVALID and GENERIC, and
// somewhere to put the result. Callers holding an unchecked voltage must test the range first, as
// read_voltage_text does for its upper end.
void check_voltage_enum(DEV_VOLTAGE_ENUM voltage_enum, const void* out) {
  CUT_IO_ASSERT_TEXT(voltage_enum > DEV_VOLTAGE_INVALID && voltage_enum < DEV_VOLTAGE_GENERIC,
                     "(voltage_enum > DEV_VOLTAGE_INVALID) && (voltage_enum < DEV_VOLTAGE_GENERIC)");
  CUT_IO_ASSERT_TEXT(out != nullptr, "voltage_ptr != NULL");
}

// The leading number of the voltage's user text, in volts.
bool leading_volts(DEV_VOLTAGE_ENUM voltage, double* volts) {
  // sscanf stops at the first character that cannot belong to the number, so the text "1.8 V"
  // yields 1.8. A text that does not start with a number converts nothing and gives false.
  return std::sscanf(dstr_get_user_string(voltage).c_str(), "%lf", volts) == 1;
}

}  // namespace

bool CUT_VOLTAGE_UTIL::get_int_voltage_from_dev_enum(DEV_VOLTAGE_ENUM voltage, int* mv) {
  check_voltage_enum(voltage, mv);
  if (is_stand_in(voltage)) {
    cut_debug_printf(2, "%s", "DEV_VOLTAGE_FAKE* passed into function. Assigning voltage of 0.0V.");
    *mv = 0;
    return true;
  }
  // Volts become millivolts by rounding, not truncation: 1.8 gives 1800, and a product that lands
  // a hair below a whole number in binary floating point does not lose a millivolt. On failure the
  // caller's value is left alone.
  double volts = 0;
  if (!leading_volts(voltage, &volts)) return false;
  *mv = static_cast<int>(std::nearbyint(volts * 1000.0));
  return true;
}

bool CUT_VOLTAGE_UTIL::get_real_voltage_from_dev_enum(DEV_VOLTAGE_ENUM voltage, double* volts) {
  check_voltage_enum(voltage, volts);
  if (is_stand_in(voltage)) {
    cut_debug_printf(2, "%s", "DEV_VOLTAGE_FAKE* passed into function. Assigning voltage of 0.0V.");
    *volts = 0.0;
    return true;
  }
  return leading_volts(voltage, volts);
}

DEV_VOLTAGE_ENUM CUT_VOLTAGE_UTIL::get_voltage_enum(int mv) {
  return DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(mv);
}

// ---- assignments ----

ACF_VARIABLE_TYPE_ENUM CUT_VOLTAGE_UTIL::parse_acf_variables(const std::string& list, DEV_POWER_REGION_ENUM region,
                                                             bool alternative) {
  // The list holds items of the form NAMES or NAMES:REGION, separated by commas. For
  // "A,B:R1,C:R2", region R2 gives the variable C, while a region that is not named gives A. With
  // no item that fits, the result is ACF_VARIABLE_NONE.
  CUT_IO_ASSERT_TEXT(list.size() <= k_max_variable_list, "acf_list.size() < buf_size - 1");
  std::vector<std::string_view> items;
  // Empty items are dropped: "A,,B" yields A and B. The bound includes the list's size, where the
  // pass adds nothing and then ends the loop. The items are views into the list and must not
  // outlive it.
  for (size_t at = 0; at <= list.size();) {
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    if (comma > at) items.emplace_back(list.data() + at, comma - at);
    at = comma + 1;
  }
  CUT_IO_ASSERT_TEXT(!items.empty(), "acfs.size() > 0");
  // The item without a region is only remembered, so a matching region wins even if it comes later
  // in the list. If several items have no region, the last one counts.
  ACF_VARIABLE_TYPE_ENUM default_variable = ACF_VARIABLE_NONE;
  for (std::string_view item : items) {
    const size_t colon = item.find(':');
    if (colon == std::string_view::npos) {
      default_variable = variable_of(item, alternative);
      continue;
    }
    // A region name that cannot be read is passed over like one that does not match, without a
    // message. The first item with the wanted region ends the search.
    DEV_POWER_REGION_ENUM named = DEV_POWER_REGION_INVALID;
    const std::string region_name(item.substr(colon + 1));
    if (dstr_get_power_region_by_string(region_name, &named) && named == region)
      return variable_of(item.substr(0, colon), alternative);
  }
  return default_variable;
}

CUT_VOLTAGE_UTIL::VOLTAGE_TEXT CUT_VOLTAGE_UTIL::read_voltage_text(const std::string& text, int* mv,
                                                                   std::string* why) {
  // Plain digits are taken as millivolts and everything else as a voltage name. A sign, a decimal
  // point or a blank therefore sends the text to the name lookup: "900" is a number, "0.9 V" must
  // be a known name.
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) {
    long long value = 0;
    for (char c : text) {
      value = value * 10 + (c - '0');
      // Testing after each digit keeps the value far inside long long whatever the text length.
      // "2147483647" still passes where int has 32 bits, and "2147483648" is refused.
      if (value > INT_MAX) {
        *why = "the number of millivolts is too large";
        return VOLTAGE_TEXT::MALFORMED;
      }
    }
    *mv = static_cast<int>(value);
    return VOLTAGE_TEXT::MILLIVOLTS;
  }
  // A name that is known but carries no voltage gives NO_VALUE, which check_assignment treats as
  // if nothing were assigned. MALFORMED is kept for texts that cannot be read at all, and it is
  // the one case that fills in the reason.
  DEV_VOLTAGE_ENUM voltage = DEV_VOLTAGE_INVALID;
  if (dstr_get_voltage_by_string(text, &voltage)) {
    // A voltage name reads like its user text; the generic row and those above name no voltage.
    if (voltage < DEV_VOLTAGE_GENERIC && get_int_voltage_from_dev_enum(voltage, mv)) return VOLTAGE_TEXT::MILLIVOLTS;
    return VOLTAGE_TEXT::NO_VALUE;
  }
  *why = "it is neither a number of millivolts nor a voltage name";
  return VOLTAGE_TEXT::MALFORMED;
}

CUT_VOLTAGE_UTIL::CUT_VOLTAGE_ERROR_CODE_TYPE CUT_VOLTAGE_UTIL::is_acf_voltage_value_valid(
    const CMP_FACADE* facade, const DEV_DEVICE* device, DEV_POWER_SUPPLY_ENUM supply, DEV_POWER_REGION_ENUM region,
    int& mv) {
  return check_assignment(facade, device, supply, region, mv, true);
}

// Reads the user's voltage for a supply and region and compares it with the device's list. No
// error together with mv at -1 means that no usable assignment was found, so callers must look at
// both. The post flag affects the messages, not the result.
CUT_VOLTAGE_UTIL::CUT_VOLTAGE_ERROR_CODE_TYPE CUT_VOLTAGE_UTIL::check_assignment(const CMP_FACADE* facade,
                                                                                 const DEV_DEVICE* device,
                                                                                 DEV_POWER_SUPPLY_ENUM supply,
                                                                                 DEV_POWER_REGION_ENUM region, int& mv,
                                                                                 bool post) {
  CUT_IO_ASSERT(device != nullptr);
  const DEV_POWER_SUPPLY_INFO* part_info_db = device->get_power_supply_info();
  CUT_IO_ASSERT(part_info_db != nullptr);
  mv = -1;
  const DEV_POWER_SUPPLY_DESC* power_supply_desc = part_info_db->get_supply_desc(supply);
  CUT_IO_ASSERT(power_supply_desc != nullptr);

  std::string text;
  // This supply takes its voltage from the chip entry's configuration level, not from an
  // assignment, so here a facade with a chip entry is required. For other supplies a null facade
  // just means that nothing is assigned.
  if (supply == k_configuration_io_supply) {
    CUT_IO_ASSERT(facade != nullptr);
    const CDB_CHIP_DB_ENTRY* chip_entry = facade->get_chip_entry();
    CUT_IO_ASSERT(chip_entry != nullptr);
    const auto level = static_cast<DEV_VOLTAGE_ENUM>(chip_entry->get_configuration_vccio_level());
    // A level that stands for several voltages or for none has no single value to check, so it
    // counts as no assignment. The range test also keeps the conversion below within its asserted
    // limits.
    if (level == DEV_VOLTAGE_MULTIPLE || level <= DEV_VOLTAGE_INVALID || level >= DEV_VOLTAGE_GENERIC)
      return CUT_VOLTAGE_NO_ERROR;
    // A separate variable receives the conversion, and mv is set only after it succeeded, so it
    // stays at -1 on the early return.
    int level_mv = -1;
    if (!get_int_voltage_from_dev_enum(level, &level_mv)) return CUT_VOLTAGE_NO_ERROR;
    mv = level_mv;
    text = dstr_get_user_string(level);
  } else {
    if (!power_supply_desc->is_valid_string_enum(DEV_POWER_SUPPLY_DESC_STRING_VOLTAGE_VARIABLES)) return CUT_VOLTAGE_NO_ERROR;
    const ACF_VARIABLE_TYPE_ENUM variable = parse_acf_variables(
        power_supply_desc->get_string_data(DEV_POWER_SUPPLY_DESC_STRING_VOLTAGE_VARIABLES), region, false);
    // A variable that does not apply to the device's family is ignored even when the user assigned
    // it, so settings left from another family cause no error here.
    if (variable == ACF_VARIABLE_NONE || facade == nullptr ||
        !acf_variable_includes_family(variable, static_cast<DEV_FAMILY_ENUM>(device->get_basic_info()->get_family_enum()))) {
      return CUT_VOLTAGE_NO_ERROR;
    }
    if (!assigned_text(facade->get_revision_namespace(), variable, &text)) return CUT_VOLTAGE_NO_ERROR;
    std::string why;
    switch (read_voltage_text(text, &mv, &why)) {
      case VOLTAGE_TEXT::MILLIVOLTS: break;
      case VOLTAGE_TEXT::NO_VALUE: return CUT_VOLTAGE_NO_ERROR;
      case VOLTAGE_TEXT::MALFORMED:
        if (post) {
          cut_post_and_delete_msg(make_ECUT_CUT_MALFORMED_SUPPLY_VOLTAGE_ASSIGNMENT(
                                      acf_variable_type_to_string(variable), text, dstr_get_user_string(supply), why),
                                  nullptr);
        }
        return CUT_VOLTAGE_INVALID_VALUE;
    }
  }
  static platform::CFG_CACHED_BOOL s_skip("cut_skip_acf_voltage_validity_check", false);
  // The switch drops only the comparison with the valid list. By now mv holds the assigned
  // voltage, which is still handed back, and a malformed text has already been refused above.
  if (s_skip.get()) return CUT_VOLTAGE_NO_ERROR;
  std::vector<int> valid;
  DEV_VOLTAGE_INFO::get_valid_voltages_of_power_supply(part_info_db, supply, &valid);
  // The match must be exact to the millivolt: with 850 and 900 listed, 875 is an error. In that
  // case mv keeps the rejected value, so the code has to be tested before mv is used.
  if (std::find(valid.begin(), valid.end(), mv) != valid.end()) return CUT_VOLTAGE_NO_ERROR;
  if (post) cut_post_and_delete_msg(make_ECUT_CUT_INVALID_SUPPLY_VOLTAGE_VALUE(text, dstr_get_user_string(supply)), nullptr);
  return CUT_VOLTAGE_INVALID_VALUE;
}

int CUT_VOLTAGE_UTIL::get_voltage(const CMP_FACADE* facade, DEV_POWER_SUPPLY_ENUM supply, DEV_POWER_REGION_ENUM region,
                                  unsigned index) {
  return voltage_in_compile(facade, supply, region, index, true);
}

// Gives the same voltage as get_voltage but posts no assignment errors. It suits callers that run
// the full verification as well, which would otherwise tell the user about one wrong assignment
// twice.
int CUT_VOLTAGE_UTIL::get_voltage_quietly(const CMP_FACADE* facade, DEV_POWER_SUPPLY_ENUM supply,
                                          DEV_POWER_REGION_ENUM region, unsigned index) {
  return voltage_in_compile(facade, supply, region, index, false);
}

// A voltage stored in the chip entry wins, then a valid assignment, then the device default. With
// default 900 and assignment 950, a stored -1 gives 950 and a stored 1000 gives 1000; if the
// assignment is invalid and nothing is stored, the result is 900.
int CUT_VOLTAGE_UTIL::voltage_in_compile(const CMP_FACADE* facade, DEV_POWER_SUPPLY_ENUM supply,
                                         DEV_POWER_REGION_ENUM region, unsigned index, bool post) {
  check_supply(supply);
  check_region(region);
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_IO_ASSERT(device != nullptr);
  const DEV_POWER_SUPPLY_INFO* part_info_db = device->get_power_supply_info();
  CUT_IO_ASSERT(part_info_db != nullptr);
  const int default_mv = DEV_VOLTAGE_INFO::get_voltage(part_info_db, supply, region);
  int acf = -1;
  // The descriptor is tested first because check_assignment asserts on a missing one. The
  // assignment is checked before the stored voltage is looked at, so a wrong one is reported even
  // when the stored voltage decides.
  const bool counted = part_info_db->get_supply_desc(supply) != nullptr &&
                       check_assignment(facade, device, supply, region, acf, post) == CUT_VOLTAGE_NO_ERROR &&
                       acf != -1;
  if (facade != nullptr) {
    if (const CDB_CHIP_DB_ENTRY* chip_db = facade->get_chip_entry()) {
      // Any negative value means that nothing is stored for this supply, region and index, while 0
      // is a real voltage.
      const int stored = chip_db->get_supply_voltage(supply, region, index);
      if (stored >= 0) return stored;
    }
  }
  return counted ? acf : default_mv;
}

// ---- voltage options and rails ----

DEV_VOLTAGE_OPTION_ENUM CUT_VOLTAGE_UTIL::get_voltage_option(DEV_POWER_SUPPLY_ENUM supply) {
  check_supply(supply);
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_IO_ASSERT(device != nullptr);
  const DEV_POWER_SUPPLY_DESC* power_supply_desc = device->get_power_supply_info()->get_supply_desc(supply);
  CUT_IO_ASSERT(power_supply_desc != nullptr);
  // A supply without an option table has no options at all, and the result is
  // DEV_VOLTAGE_OPTION_NONE. Otherwise the first option of the table is the default that later
  // exits fall back to.
  if (!power_supply_desc->is_valid_2d_int_enum(DEV_POWER_SUPPLY_DESC_2D_INT_VOLTAGE_OPTIONS)) return DEV_VOLTAGE_OPTION_NONE;
  // The reader makes the table one row of at least one option.
  const std::vector<int>& allowed = power_supply_desc->get_2d_int_data(DEV_POWER_SUPPLY_DESC_2D_INT_VOLTAGE_OPTIONS)[0];
  const auto default_option = static_cast<DEV_VOLTAGE_OPTION_ENUM>(allowed[0]);
  if (!power_supply_desc->is_valid_string_enum(DEV_POWER_SUPPLY_DESC_STRING_VOLTAGE_OPTION_VARIABLE)) return default_option;
  const ACF_VARIABLE_TYPE_ENUM variable = platform::acf_find_variable(
      power_supply_desc->get_string_data(DEV_POWER_SUPPLY_DESC_STRING_VOLTAGE_OPTION_VARIABLE));
  if (variable == ACF_VARIABLE_NONE ||
      !acf_variable_includes_family(variable, device->get_basic_info()->get_family_enum())) {
    return default_option;
  }
  std::string text;
  if (!assigned_text(ACF_MANAGER::get_acf_manager()->get_revision_namespace(), variable, &text)) return default_option;
  DEV_VOLTAGE_OPTION_ENUM option = DEV_VOLTAGE_OPTION_NONE;
  // The assigned option must be readable and also be listed for this supply. Otherwise the default
  // is returned without a message, so the caller cannot see that an assignment was passed over.
  if (dstr_get_voltage_option_by_string(text, &option) && std::find(allowed.begin(), allowed.end(), option) != allowed.end())
    return option;
  return default_option;
}

namespace {

// The pointers refer to tables owned by the device, so the struct is for use within one call and
// must not be kept after the current device changes.
struct RAIL_DATA {
  const platform::DEV_INT_2D* rails = nullptr;    // null: none
  int core_rail = -1;                             // a supply; -1: none
  const platform::DEV_INT_2D* options = nullptr;  // null: none
};

// The rail table and core rail of the package when it has a rail table, else those of the device;
// the voltage option table of the package, else that of the device.
RAIL_DATA rail_data() {
  const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
  CUT_IO_ASSERT(dev_device != NULL);
  const DEV_PKG_INFO* dev_pkg_info = dev_device->get_pkg_info();
  CUT_IO_ASSERT(dev_pkg_info != NULL);
  const DEV_BASIC_INFO* dev_basic_info = dev_device->get_basic_info();
  CUT_IO_ASSERT(dev_basic_info != NULL);
  RAIL_DATA data;
  // The core rail is taken from the same source as the rail table. If the package has a table but
  // names no core rail, it stays at -1 even if the device's basic info names one, so the two
  // sources are not mixed.
  if (dev_pkg_info->is_valid_2d_int_enum(DEV_PKG_INFO_2D_INT_RAIL_TABLE)) {
    data.rails = &dev_pkg_info->get_2d_int_data(DEV_PKG_INFO_2D_INT_RAIL_TABLE);
    if (dev_pkg_info->is_valid_int_enum(DEV_PKG_INFO_INT_CORE_RAIL))
      data.core_rail = dev_pkg_info->get_int_data(DEV_PKG_INFO_INT_CORE_RAIL);
  } else if (dev_basic_info->is_valid_2d_int_enum(DEV_BASIC_INFO_2D_INT_RAIL_TABLE)) {
    data.rails = &dev_basic_info->get_2d_int_data(DEV_BASIC_INFO_2D_INT_RAIL_TABLE);
    if (dev_basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_CORE_RAIL))
      data.core_rail = dev_basic_info->get_int_data(DEV_BASIC_INFO_INT_CORE_RAIL);
  }
  // The option table is chosen independently of the rails, so the rails may come from the package
  // and the options from the device.
  if (dev_pkg_info->is_valid_2d_int_enum(DEV_PKG_INFO_2D_INT_VOLTAGE_OPTION_TABLE)) {
    data.options = &dev_pkg_info->get_2d_int_data(DEV_PKG_INFO_2D_INT_VOLTAGE_OPTION_TABLE);
  } else if (dev_basic_info->is_valid_2d_int_enum(DEV_BASIC_INFO_2D_INT_VOLTAGE_OPTION_TABLE)) {
    data.options = &dev_basic_info->get_2d_int_data(DEV_BASIC_INFO_2D_INT_VOLTAGE_OPTION_TABLE);
  }
  return data;
}

void check_power_type_name(int power_type_name) {
  CUT_IO_ASSERT_TEXT(dstr_is_valid_power_type_name(power_type_name),
                     "DEV_POWER_TYPE_NAME_BEGIN <= power_type_name && power_type_name < DEV_POWER_TYPE_NAME_END");
}

}  // namespace

// Inverts the rail table: column 0 is the supply and column 1 the user's power type name, which
// becomes the key. If a name appears in several rows, the last row wins. The map is added to and
// not cleared, and false means there is no rail table.
bool CUT_VOLTAGE_UTIL::get_user_to_debug_voltage_rail_mapping(
    std::unordered_map<DEV_POWER_TYPE_NAME_ENUM, DEV_POWER_SUPPLY_ENUM>* map) {
  const RAIL_DATA data = rail_data();
  if (data.rails == nullptr) return false;
  for (const std::vector<int>& row : *data.rails) {
    // Shorter rows lack one of the two columns and are skipped before they are indexed.
    // read_voltages_from_acf needs a third column and skips more rows for that reason.
    if (row.size() < 2) continue;
    check_power_type_name(row[1]);
    const int power_type = row[0];
    CUT_IO_ASSERT_TEXT(power_type > DEV_POWER_SUPPLY_INVALID && power_type < DEV_POWER_SUPPLY_MAX,
                       "DEV_POWER_SUPPLY_BEGIN <= power_type && power_type < DEV_POWER_SUPPLY_END");
    (*map)[static_cast<DEV_POWER_TYPE_NAME_ENUM>(row[1])] = static_cast<DEV_POWER_SUPPLY_ENUM>(power_type);
  }
  return true;
}

bool CUT_VOLTAGE_UTIL::read_voltages_from_acf(const CMP_FACADE* facade,
                                              std::unordered_map<DEV_POWER_TYPE_NAME_ENUM, DEV_VOLTAGE_ENUM>* out) {
  CUT_IO_ASSERT(facade != 0);
  const RAIL_DATA data = rail_data();
  std::unordered_map<DEV_POWER_TYPE_NAME_ENUM, DEV_POWER_SUPPLY_ENUM> supplies;
  // The result can be dropped because a missing table, the one cause of false, is tested on the
  // next line. The map tells the loop below which rail is the core rail.
  get_user_to_debug_voltage_rail_mapping(&supplies);
  if (data.rails == nullptr) return false;
  const HDB_NAMESPACE* root = facade->get_revision_namespace();
  for (const std::vector<int>& row : *data.rails) {
    if (row.size() < 3) continue;
    const int power_type_name = row[1];
    check_power_type_name(power_type_name);
    const auto name = static_cast<DEV_POWER_TYPE_NAME_ENUM>(power_type_name);
    // Column 2 is the rail's default voltage. It stays in force unless the user's assignment
    // exists and names a known voltage, so an unreadable text falls back to it without a message.
    auto voltage = static_cast<DEV_VOLTAGE_ENUM>(row[2]);
    const auto rail = supplies.find(name);
    // The core rail shares the variable used by the operating conditions, so there is one place to
    // set it. Other rails build the name from their debug string: "VCCT" would look up
    // "POWER_VCCT_USER_VOLTAGE".
    const ACF_VARIABLE_TYPE_ENUM variable =
        rail != supplies.end() && rail->second == data.core_rail
            ? ACF_VAR_CORE_SUPPLY_VOLTAGE
            : platform::acf_find_variable("POWER_" + dstr_get_debug_string(name) + "_USER_VOLTAGE");
    std::string text;
    DEV_VOLTAGE_ENUM assigned = DEV_VOLTAGE_INVALID;
    if (variable != ACF_VARIABLE_NONE && assigned_text(root, variable, &text) && dstr_get_voltage_by_string(text, &assigned))
      voltage = assigned;
    CUT_IO_ASSERT_TEXT(DEV_VOLTAGE_INVALID < voltage && voltage < DEV_VOLTAGE_MAX,
                       "DEV_VOLTAGE_INVALID < voltage && voltage < DEV_VOLTAGE_MAX");
    (*out)[name] = voltage;
  }
  return true;
}

// Works like read_voltages_from_acf, with the option type in column 0 and its default option in
// column 1. It returns false without an option table; entries already in the map are overwritten
// by type and otherwise kept.
bool CUT_VOLTAGE_UTIL::read_voltage_options_from_acf(
    const CMP_FACADE* facade, std::unordered_map<DEV_VOLTAGE_OPTION_TYPE_ENUM, DEV_VOLTAGE_OPTION_ENUM>* out) {
  CUT_IO_ASSERT(facade != 0);
  const RAIL_DATA data = rail_data();
  if (data.options == nullptr) return false;
  const HDB_NAMESPACE* root = facade->get_revision_namespace();
  for (const std::vector<int>& row : *data.options) {
    if (row.size() < 2) continue;
    const int voltage_option_type = row[0];
    CUT_IO_ASSERT_TEXT(dstr_is_valid_voltage_option_type(voltage_option_type),
                       "DEV_VOLTAGE_OPTION_TYPE_BEGIN <= voltage_option_type && voltage_option_type < DEV_VOLTAGE_OPTION_TYPE_END");
    const auto type = static_cast<DEV_VOLTAGE_OPTION_TYPE_ENUM>(voltage_option_type);
    auto voltage_option = static_cast<DEV_VOLTAGE_OPTION_ENUM>(row[1]);
    const ACF_VARIABLE_TYPE_ENUM variable = platform::acf_find_variable("POWER_" + dstr_get_debug_string(type));
    std::string text;
    DEV_VOLTAGE_OPTION_ENUM assigned = DEV_VOLTAGE_OPTION_NONE;
    // The three conditions depend on each other from left to right: a known variable, a text
    // assigned to it, and an option that the text names. If one fails, the default from the table
    // remains.
    if (variable != ACF_VARIABLE_NONE && assigned_text(root, variable, &text) &&
        dstr_get_voltage_option_by_string(text, &assigned)) {
      voltage_option = assigned;
    }
    // Applies to the table's default as well as to the user's choice, so a bad entry in the device
    // data is caught here before it reaches the map.
    CUT_IO_ASSERT_TEXT(dstr_is_valid_voltage_option(voltage_option),
                       "DEV_VOLTAGE_OPTION_BEGIN <= voltage_option && voltage_option < DEV_VOLTAGE_OPTION_END");
    (*out)[type] = voltage_option;
  }
  return true;
}

bool CUT_VOLTAGE_UTIL::verify_acf_voltage_values_valid_for_supported_power_supplies(const CMP_FACADE* facade,
                                                                                   int core_mv) {
  // A device made here for the facade's part is destroyed again before returning.
  std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> made;
  // Without a current device the facade is needed for its part. When the operating conditions call
  // this, the device already exists and nothing is made.
  if (DMGR_UTILITY::get_current_device() == nullptr) {
    CUT_IO_ASSERT(facade != NULL);
    made = std::make_unique<platform::SCOPED_CURRENT_DEVICE>(facade->get_part());
  }
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_IO_ASSERT(device != nullptr);
  const DEV_POWER_SUPPLY_INFO* part_info = device->get_power_supply_info();
  CUT_IO_ASSERT(part_info != nullptr);
  // Collects the outcome over all supplies and regions instead of stopping at the first error, so
  // that one run reports every wrong assignment.
  bool result = true;
  for (const auto& desc : part_info->get_supply_descs()) {
    const DEV_POWER_SUPPLY_ENUM supply = desc->get_power_supply_enum();
    for (const DEV_POWER_SUPPLY_DESC::REGION& r : desc->get_regions()) {
      int v = -1;
      const CUT_VOLTAGE_ERROR_CODE_TYPE code = is_acf_voltage_value_valid(facade, device, supply, r.region, v);
      // Without an assignment the region's default voltage is put through the extra rules, since a
      // default can still conflict with the chosen core voltage. k_no_default_supply keeps -1 and
      // so skips those rules when nothing is assigned.
      if (v < 0 && supply != k_no_default_supply) v = dstr_voltage_mv(r.default_voltage);
      bool ok = code == CUT_VOLTAGE_NO_ERROR;
      // The rules are called before ok is combined, because the reverse order would skip them, and
      // any messages they give, after a failed check. A voltage of 0 or more that is not in the
      // valid list is thus still judged by them.
      if (v >= 0) ok = cut_apply_extra_voltage_validation_rules(supply, dstr_get_user_string(supply), r.region, v, core_mv) && ok;
      result = result && ok;
    }
  }
  return result;
}

// Posts a message only on success; on false the caller must report the error. An invalid or
// generic part gives false. The same switch that skips the list check for supplies makes this
// return true at once, without testing the voltage or posting anything.
bool CUT_VOLTAGE_UTIL::verify_core_supply_voltage_operating_condition(const CMP_FACADE* facade,
                                                                      DEV_VOLTAGE_ENUM voltage, bool quiet) {
  CUT_IO_ASSERT(facade != nullptr);
  const int part = facade->get_part();
  if (part <= DEV_PART_INVALID || part >= DEV_PART_GENERIC) return false;
  static platform::CFG_CACHED_BOOL s_skip("cut_skip_acf_voltage_validity_check", false);
  if (s_skip.get()) return true;
  if (!DEV_OPERATING_CONDITIONS::test_voltage_of(part, voltage)) return false;
  if (!quiet) {
    cut_post_and_delete_msg(make_ICUT_CUT_USING_OPERATING_CONDITION("Core supply voltage", dstr_get_user_string(voltage)),
                            nullptr);
  }
  return true;
}

// ---- messages told once per compile ----

namespace {

// The atom paths already told about a default voltage, per compile (device or part, design).
struct DEFAULT_VOLTAGE_MESSAGES {
  // Held for each access to the map, as claims and resets may come from different threads.
  std::mutex mutex;
  std::map<std::pair<int, std::string>, std::unordered_set<std::string>> told;
};
DEFAULT_VOLTAGE_MESSAGES& default_voltage_messages() {
  // Created on first use, which C++ guarantees to happen once even with several threads. Every
  // claim and reset therefore works on the same set.
  static DEFAULT_VOLTAGE_MESSAGES s_messages;
  return s_messages;
}

}  // namespace

bool CUT_VOLTAGE_UTIL::claim_default_voltage_message(int device, const std::string& design, const std::string& atom_path) {
  DEFAULT_VOLTAGE_MESSAGES& messages = default_voltage_messages();
  const std::lock_guard<std::mutex> lock(messages.mutex);
  // insert reports whether the path was new, so finding and recording it is one step under the
  // lock. The first claim of a path gives true and a repeated one false; the same path under
  // another device or design gives true again.
  return messages.told[{device, design}].insert(atom_path).second;
}

bool CUT_VOLTAGE_UTIL::claim_default_voltage_message(const CDB_CHIP_DB_ENTRY* chip, const std::string& atom_path) {
  // Without a chip entry there is no compile to remember the message for, so it is allowed each
  // time.
  if (chip == nullptr) return true;
  const HDB_CHIP* hdb_chip = chip->get_chip();
  // Entries without an HDB_CHIP share design number 0, so two of them for the same part count as
  // one compile and the second is not told again about the same path.
  const std::uint64_t design = hdb_chip != nullptr ? hdb_chip->get_design_id() : 0;
  return claim_default_voltage_message(chip->get_part_enum(), "design " + std::to_string(design), atom_path);
}

void CUT_VOLTAGE_UTIL::reset_default_voltage_messages() {
  DEFAULT_VOLTAGE_MESSAGES& messages = default_voltage_messages();
  const std::lock_guard<std::mutex> lock(messages.mutex);
  // Forgets the paths of all compiles, not just the current one, so each message can be given once
  // more. Until this runs the recorded paths only accumulate.
  messages.told.clear();
}
