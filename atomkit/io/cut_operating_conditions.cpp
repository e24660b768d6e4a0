// CUT_OPERATING_CONDITIONS: the core voltage and junction temperatures of a compile, read from the
// revision's settings and checked against the part, and kept in the chip entry.
#include "cut_operating_conditions.h"

#include <memory>
#include <string>
#include <vector>

#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_voltage_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/design/cmp_facade.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

constexpr DEV_POWER_SUPPLY_ENUM k_core_supply = DEV_POWER_SUPPLY_VCC;

// Takes ownership of the message on both paths. Callers build the message before the quiet flag is
// looked at, so the quiet path has to free it here or it would leak.
void post(MSG_POST* message, bool quiet) {
  if (quiet) {
    delete message;
    return;
  }
  cut_post_and_delete_msg(message, nullptr);
}

// The temperature texts of a list joined by ", ", then " C".
std::string temperature_list_text(const std::vector<int>& list) {
  // Entries whose texts are "85" and "100" give "85, 100 C": the unit follows the whole list once.
  // An empty list gives just " C".
  std::string text;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i != 0) text += ", ";
    text += DEV_OPERATING_CONDITIONS::temperature_int_to_str(list[i]);
  }
  return text + " C";
}

// The value text of the latest assignment of the variable in the section, or null.
const std::string* assigned(const HDB_SECTION* section, ACF_VARIABLE_TYPE_ENUM variable) {
  // The result points at the string held by the assignment, not at a copy, so it may be used only
  // while that assignment exists. A missing section and a missing assignment look the same to the
  // caller.
  const HDB_ASSIGNMENT* assignment = section != nullptr ? section->find_assignment(variable) : nullptr;
  return assignment != nullptr ? &assignment->get_value() : nullptr;
}

}  // namespace

// The three members are written together at the end, so a failed check leaves the earlier
// conditions in place. An invalid or generic part is the exception: it resets them to -1 before
// returning false. With quiet set, the messages built in this method are freed unposted.
bool CUT_OPERATING_CONDITIONS::read_and_verify_operating_conditions_from_acf(bool quiet) {
  CUT_IO_ASSERT(m_facade);
  const HDB_NAMESPACE* cap_inst = m_facade->get_revision_namespace();
  CUT_IO_ASSERT(cap_inst != 0);
  const int part = m_facade->get_part();
  if (part <= DEV_PART_INVALID || part >= DEV_PART_GENERIC) {
    m_nominal_core_mv = m_min_junction = m_max_junction = -1;
    return false;
  }
  const DEV_FAMILY_ENUM family = DEV_PART_MANAGER().get_family_of(part);
  // A device made here for the part is destroyed again before returning.
  std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> made;
  // The CUT_VOLTAGE_UTIL queries below assert that a current device exists, so it must be made
  // before the first of them. An existing device is used as it is and left alone.
  if (DMGR_UTILITY::get_current_device() == nullptr) made = std::make_unique<platform::SCOPED_CURRENT_DEVICE>(part);

  const bool core_var = acf_variable_includes_family(ACF_VAR_CORE_SUPPLY_VOLTAGE, family);
  const bool temp_vars = acf_variable_includes_family(ACF_VAR_LOW_JUNCTION_TEMPERATURE, family);
  CUT_IO_ASSERT_TEXT(acf_variable_includes_family(ACF_VAR_HIGH_JUNCTION_TEMPERATURE, family) == temp_vars,
                     "Inconsistent family support for high/low junction temperature ACF variables");
  // Families with the trait ask the part directly. For the others the core voltage counts as
  // selectable when the device lists more than one valid voltage for the supply: a list of 850 and
  // 900 mV is a choice, a list of 850 alone is not.
  const bool selectable = DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_SELECTABLE_CORE_VOLTAGE)
                              ? DEV_OPERATING_CONDITIONS::has_selectable_core_voltage(part)
                              : CUT_VOLTAGE_UTIL::get_valid_voltages_of_power_supply(k_core_supply).size() > 1;
  const bool temp_selectable = DEV_OPERATING_CONDITIONS::has_selectable_temperature_range(part);

  const HDB_SECTION* section = cap_inst->find_section(ACF_SECTION_OPERATING_CONDITIONS, "");
  // When the voltage cannot be chosen, the pointer stays null even if the user assigned one, and
  // the code below takes the default path without a message.
  const std::string* core_text = core_var && selectable ? assigned(section, ACF_VAR_CORE_SUPPLY_VOLTAGE) : nullptr;
  const std::string* low_text = temp_vars ? assigned(section, ACF_VAR_LOW_JUNCTION_TEMPERATURE) : nullptr;
  const std::string* high_text = temp_vars ? assigned(section, ACF_VAR_HIGH_JUNCTION_TEMPERATURE) : nullptr;

  // nominal_mv is what gets stored, check_mv is the core voltage that the rules for the other
  // supplies are judged against. They differ only when no core assignment was taken and the
  // compile holds another voltage for the core supply.
  int nominal_mv = -1;
  int check_mv = -1;
  if (core_text != nullptr) {
    DEV_VOLTAGE_ENUM v = DEV_VOLTAGE_INVALID;
    // The text must first parse, since the second test takes the parsed voltage. That test posts
    // the message about the voltage in use when it succeeds, so success is not reported again
    // here.
    if (!dstr_get_voltage_by_string(*core_text, &v) ||
        !CUT_VOLTAGE_UTIL::verify_core_supply_voltage_operating_condition(m_facade, v, quiet)) {
      post(make_ECUT_CUT_INVALID_OPERATING_CONDITION("core supply voltage", *core_text), quiet);
      return false;
    }
    nominal_mv = check_mv = dstr_voltage_mv(v);
  } else {
    const DEV_VOLTAGE_ENUM v = DEV_OPERATING_CONDITIONS::get_default_voltage(part);
    nominal_mv = check_mv = dstr_voltage_mv(v);
    if (core_var && selectable) {
      post(make_ICUT_CUT_DEFAULT_OPERATING_CONDITION("Core supply voltage", dstr_get_user_string(v)), quiet);
    }
    const DEV_POWER_REGION_ENUM core_region = CUT_VOLTAGE_UTIL::get_default_region(k_core_supply);
    // The supply and region are tested before the lookup; without them check_mv keeps the part's
    // default. The lookup can return a voltage stored in the chip entry, which takes precedence
    // over assignments.
    if (CUT_VOLTAGE_UTIL::power_supply_is_valid(k_core_supply) &&
        CUT_VOLTAGE_UTIL::power_region_is_valid(k_core_supply, core_region)) {
      // The supply check below tells about a wrong core assignment.
      check_mv = CUT_VOLTAGE_UTIL::get_voltage_quietly(m_facade, k_core_supply, core_region, 0);
    }
  }
  if (!CUT_VOLTAGE_UTIL::verify_acf_voltage_values_valid_for_supported_power_supplies(m_facade, check_mv)) return false;

  int min_temp = DEV_OPERATING_CONDITIONS::get_default_min_temp(part);
  int max_temp = DEV_OPERATING_CONDITIONS::get_default_max_temp(part);
  if (temp_vars) {
    // The high end has index 0 and the low end index 1. The same indices are used for the shown
    // texts, which is why the error at the bottom prints shown[1] first: -40 and 125 read "[-40 C,
    // 125 C]".
    const struct {
      const std::string* text;
      int* value;
      const char* name;
    } ends[] = {{high_text, &max_temp, "High junction temperature"}, {low_text, &min_temp, "Low junction temperature"}};
    std::string shown[2];
    for (int i = 0; i < 2; ++i) {
      // An assigned end overwrites the part's default through the pointer. A missing end keeps the
      // default, which is reported only if the part leaves a choice of range.
      if (ends[i].text != nullptr) {
        *ends[i].value = DEV_OPERATING_CONDITIONS::temperature_str_to_int(*ends[i].text);
        shown[i] = *ends[i].text;
        continue;
      }
      shown[i] = DEV_OPERATING_CONDITIONS::temperature_int_to_str(*ends[i].value);
      if (temp_selectable) post(make_ICUT_CUT_DEFAULT_OPERATING_CONDITION(ends[i].name, shown[i]), quiet);
    }
    // Derating needs both this switch, on by default, and the family trait. If both hold, a range
    // outside the part's limits is accepted and stored without a message from this block.
    static platform::CFG_CACHED_BOOL s_allow_derating("cut_allow_temperature_derating", true);
    if (DEV_OPERATING_CONDITIONS::test_temp_range_of(part, min_temp, max_temp)) {
      if (low_text != nullptr)
        post(make_ICUT_CUT_USING_OPERATING_CONDITION("Low junction temperature", *low_text + " degrees C"), quiet);
      if (high_text != nullptr)
        post(make_ICUT_CUT_USING_OPERATING_CONDITION("High junction temperature", *high_text + " degrees C"), quiet);
    } else if (!(s_allow_derating.get() &&
                 DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_ALLOWS_TEMPERATURE_DERATING))) {
      // The warnings name the legal values of each end that is wrong by itself. A range can fail
      // although both ends pass alone, and then the error below is the only message.
      if (!DEV_OPERATING_CONDITIONS::test_max_temp_of(part, max_temp)) {
        post(make_WCUT_CUT_INVALID_OPERATING_CONDITION_INFO(
                 "high junction temperature", temperature_list_text(DEV_OPERATING_CONDITIONS::get_max_temp_list(part))),
             quiet);
      }
      if (!DEV_OPERATING_CONDITIONS::test_min_temp_of(part, min_temp)) {
        post(make_WCUT_CUT_INVALID_OPERATING_CONDITION_INFO(
                 "low junction temperature", temperature_list_text(DEV_OPERATING_CONDITIONS::get_min_temp_list(part))),
             quiet);
      }
      post(make_ECUT_CUT_INVALID_OPERATING_CONDITION("junction temperature range",
                                                     "[" + shown[1] + " C, " + shown[0] + " C]"),
           quiet);
      return false;
    }
  }
  // Reached only after the checks have passed, so the members hold a consistent set from one run.
  m_nominal_core_mv = nominal_mv;
  m_min_junction = min_temp;
  m_max_junction = max_temp;
  return true;
}

// Takes the values as stored, without checking them against the part again. With no chip entry it
// returns false and the members keep what they had.
bool CUT_OPERATING_CONDITIONS::read_operating_conditions_from_chip_entry() {
  CUT_IO_ASSERT(m_facade != 0);
  CUT_IO_ASSERT(m_facade->get_revision_namespace() != 0);
  const CDB_CHIP_DB_ENTRY* chip_entry = m_facade->get_chip_entry();
  if (chip_entry == nullptr) return false;
  m_nominal_core_mv = chip_entry->get_nominal_core_voltage();
  m_min_junction = chip_entry->get_min_junction_temperature();
  m_max_junction = chip_entry->get_max_junction_temperature();
  return true;
}

// Needs a chip entry, unlike the reading method, which tolerates its absence. The members are
// written as they stand, so the -1 values left by a read with an invalid part would be stored too.
bool CUT_OPERATING_CONDITIONS::store_operating_conditions_in_chip_entry() {
  CUT_IO_ASSERT(m_facade != 0);
  CUT_IO_ASSERT(m_facade->get_revision_namespace() != 0);
  CDB_CHIP_DB_ENTRY* chip_entry = m_facade->get_chip_entry();
  CUT_IO_ASSERT(chip_entry != 0);
  chip_entry->set_nominal_core_voltage(m_nominal_core_mv);
  chip_entry->set_min_junction_temperature(m_min_junction);
  chip_entry->set_max_junction_temperature(m_max_junction);
  cut_debug_line("%s", "Setting operating conditions in CHIP_ENTRY.");
  cut_debug_line("Nominal core voltage is %d mV", m_nominal_core_mv);
  cut_debug_line("Min junction temperature is %d C", m_min_junction);
  cut_debug_line("Max junction temperature is %d C", m_max_junction);
  return true;
}

DEV_FAMILY_ENUM CUT_OPERATING_CONDITIONS::get_technology_migration_device_family(int* part) const {
  CUT_IO_ASSERT(m_facade != 0);
  const HDB_NAMESPACE* cap = m_facade->get_revision_namespace();
  CUT_IO_ASSERT(cap != 0);
  const HDB_ASSIGNMENT* assignment = cap->get_chip()->find_assignment(ACF_VAR_MIGRATION_DEVICE);
  if (assignment == nullptr) return DEV_FAMILY_INVALID;
  const DEV_PART_MANAGER parts;
  const int migration_part = parts.get_part_by_name(assignment->get_value());
  if (migration_part == DEV_PART_INVALID) return DEV_FAMILY_INVALID;
  const DEV_FAMILY_ENUM family = parts.get_family_of(migration_part);
  // The caller's part is written only together with a valid family. On each DEV_FAMILY_INVALID
  // return it keeps its old value, so the family has to be tested before the part is used.
  if (family != DEV_FAMILY_INVALID) *part = migration_part;
  return family;
}
