// CUT_PLL_COMPUTATION_UTIL: construction, the cached configurations and their dump, the atom view
// (taps and defaults, loading and storing parameters) and the calculation of real parameters.
#include "cut_pll_computation_util.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "atomkit/core/cut_util_internal.h"
#include "atomkit/pll/cut_pll_computation_impl.h"
#include "atomkit/pll/cut_pll_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_helpers.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/pll/pll_device_settings.h"

namespace {

// The position of a type in this list fixes its place in the cache: each type owns two
// neighbouring slots, so nine types fill the 18 entries of m_pll_configs. The list must hold every
// configuration type that get_config_pll_type can return, since get_pll_config indexes the array
// with the result of slot_index unchecked. Adding a type here means enlarging the array as well.
constexpr int k_config_types[] = {0, 1, 5, 9, 10, 11, 14, 15, 16};

// Two absent texts count as equal, an absent and a present one as different. An unset speed grade
// therefore matches nothing but another unset one, and is no wildcard.
bool same_text(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || gen_stricmp(a->c_str(), b->c_str()) == 0;
}

// The process-wide number of the next configuration dump.
std::atomic<int> s_dump_counter{0};

}  // namespace

bool pll_queries_equal(const PLLC_PLL_QUERY& a, const PLLC_PLL_QUERY& b) {
  // An emptied slot has no set query, so it fails here and get_pll_config fills it again instead
  // of handing it out.
  if (!a.is_set() || !b.is_set() || a.m_type != b.m_type) return false;
  if (gen_stricmp(a.m_family.c_str(), b.m_family.c_str()) != 0) return false;
  if (!same_text(a.m_part, b.m_part) || !same_text(a.m_speed_grade, b.m_speed_grade)) return false;
  if (!(a.m_opcond == b.m_opcond)) return false;
  const auto& ma = a.migration_parts();
  const auto& mb = b.migration_parts();
  if (ma.size() != mb.size()) return false;
  // Migration parts are compared position by position. The same parts in another order count as a
  // different target, which costs a fresh initialisation but cannot return a wrong configuration.
  for (size_t i = 0; i < ma.size(); ++i) {
    if (!same_text(ma[i].m_family, mb[i].m_family) || !same_text(ma[i].m_part, mb[i].m_part) ||
        !same_text(ma[i].m_speed_grade, mb[i].m_speed_grade) || !(ma[i].m_opcond == mb[i].m_opcond)) {
      return false;
    }
  }
  return true;
}

// The names serve the dump and the debug notes. Types 9, 10, 11 and 14 have cache slots yet share
// the text "UNKNOWN", so the number, not the name, must be used to tell configurations apart.
const char* pll_config_type_name(int type) {
  switch (type) {
    case 0: return "ENHANCED";
    case 1: return "FAST";
    case 5: return "FAST_HIGH_SPEED";
    case 7: return "BREVEL";
    case 15: return "GPLL";
    case 16: return "MPLL";
    case 17: return "MAX";
    default: return "UNKNOWN";
  }
}

namespace {

// The value is read through the pointer, which must not be null, and the format must contain
// exactly one %d.
void note(const char* format, int* value) { cut_debug_line(format, *value); }

}  // namespace

void note_default_charge_pump_current(int* value) { note("Setting default charge_pump_current of %d since not specified", value); }
void note_default_loop_filter_r(int* value) { note("Setting default loop_filter_r of %d since not specified", value); }
void note_default_loop_filter_c(int* value) { note("Setting default loop_filter_c of %d since not specified", value); }
void note_default_lock_window_ui(int* value) { note("Setting default lock_window_ui of %d since not specified", value); }
void note_default_lock_high(int* value) { note("Setting default lock_high of %d since not specified", value); }
void note_default_lock_low(int* value) { note("Setting default lock_low of %d since not specified", value); }
void note_default_dpa_divider(int* value) { note("Setting default dpa_divider of %d since not specified", value); }

// ---- the object ----------------------------------------------------------------------------------

bool CUT_PLL_COMPUTATION_UTIL::is_family_supported(int family) {
  // With the switch on, the trait test is skipped and any family number passes, including in the
  // constructor's check below.
  static platform::CFG_CACHED_BOOL s_all("cut_pll_force_comp_util_support_for_all_families", false);
  if (s_all.get()) return true;
  return DEV_FAMILY_MANAGER().test_trait_of(static_cast<DEV_FAMILY_ENUM>(family), static_cast<DEV_FAMILY_TRAIT_ENUM>(131));
}

CUT_PLL_COMPUTATION_UTIL::CUT_PLL_COMPUTATION_UTIL(int family) {
  // The family is tested before the implementation is built, because the implementation keeps the
  // number as m_user_family and later builds its queries from it.
  CUT_PLL_CHECK(is_family_supported(family), "Caller is using CUT_PLL_COMPUTATION_UTIL for unsupported family");
  m_impl = std::make_unique<CUT_PLL_COMPUTATION_UTIL_IMPL>(family);
  CUT_PLL_CHECK(m_impl != nullptr, "m_impl != 0");
}

CUT_PLL_COMPUTATION_UTIL::~CUT_PLL_COMPUTATION_UTIL() = default;

bool CUT_PLL_COMPUTATION_UTIL::get_is_force_user_counter_order_for_all_plls() const {
  return m_impl->m_is_force_user_counter_order_for_all_plls;
}
void CUT_PLL_COMPUTATION_UTIL::set_is_force_user_counter_order_for_all_plls(bool on) {
  // The flag takes effect at the next atom view: compute_external_from_internal hands it to the
  // PLL_ATOM_VIEW it creates, and configurations already cached are not affected.
  m_impl->m_is_force_user_counter_order_for_all_plls = on;
}
bool CUT_PLL_COMPUTATION_UTIL::get_is_migration_ignored() const { return m_impl->m_is_migration_ignored; }
// Changing this needs no clearing of the cache. Look-ups with and without migration parts use
// different slots of the same type, so switching back finds the earlier configuration still in
// place if the device has not changed.
void CUT_PLL_COMPUTATION_UTIL::set_is_migration_ignored(bool on) { m_impl->m_is_migration_ignored = on; }

CUT_PLL_COMPUTATION_UTIL_IMPL::CUT_PLL_COMPUTATION_UTIL_IMPL(int family)
    : m_user_family(family), m_msgr(CUT_MSGR::QUEUE) {
  m_debug_msgr = std::make_unique<CUT_MSGR>(CUT_MSGR::QUEUE);
  m_debug_msgr->set_debug_mode("DBG");
  m_debug_msgr->set_immediate();
  m_msgr.set_immediate();
  // Both switches work in one direction: they can turn the bandwidth checks off or the ignoring of
  // migration on, but leave the header's defaults alone otherwise. They are read at construction,
  // so set_is_migration_ignored can still override the second one later.
  if (cfg_is_on("cut_pll_skip_bandwidth_checks", false)) m_do_bandwidth_checks = false;
  if (cfg_is_on("cut_pll_skip_migration_info_processing", false)) m_is_migration_ignored = true;
}

CUT_PLL_COMPUTATION_UTIL_IMPL::~CUT_PLL_COMPUTATION_UTIL_IMPL() = default;

int CUT_PLL_COMPUTATION_UTIL_IMPL::slot_index(int config_type, bool skip_migration) {
  for (size_t i = 0; i < std::size(k_config_types); ++i) {
    // Even slots hold configurations with migration parts, odd slots those without. Type 9 is
    // entry 3 of the list, so it gets slot 6 with migration and slot 7 when migration is skipped.
    if (k_config_types[i] == config_type) return static_cast<int>(2 * i + (skip_migration ? 1 : 0));
  }
  return -1;
}

// PLL types and configuration types are separate numberings that overlap. PLL types 3 and 4 share
// configuration 0, and PLL types 5 and 7 share configuration 1, while 9, 10, 11 and 14 to 16 map
// to themselves. A result of this method must not be passed in again as a PLL type: configuration
// 5 would come back as 1.
int CUT_PLL_COMPUTATION_UTIL_IMPL::get_config_pll_type(const CDB_ATOM_NODE* atom, int type) const {
  CUT_PLL_CHECK(atom != nullptr, "atom != 0");
  if (type == -1) type = CUT_PLL_UTIL::get_pll_type(atom);
  int config = -1;
  switch (type) {
    case 0: case 3: case 4: config = 0; break;
    case 1: case 5: case 7: config = 1; break;
    case 9: case 10: case 11: case 14: case 15: case 16: config = type; break;
    default: return -1;  // invalid, AUTO, CDR and unknown types have no configuration
  }
  // The test looks at the PLL type, not at the configuration chosen above. A PLL of type 1 whose
  // atom needs the high-speed VCO moves to configuration 5, while types 5 and 7, which also
  // reached configuration 1, stay there.
  if (type == 1 && CUT_PLL_UTIL::is_high_speed_vco_required(atom)) config = 5;
  return config;
}

// Fills the key by which get_pll_config decides whether a slot is still valid, so whatever selects
// table data has to end up in the query. It reads the current device anew on each call, which is
// how a change of part is noticed.
void CUT_PLL_COMPUTATION_UTIL_IMPL::build_pll_query(int config_type, bool skip_migration, PLLC_PLL_QUERY* query) const {
  static platform::CFG_CACHED_BOOL s_disable_hack("pll_disable_military_temp_hack", true);
  static platform::CFG_CACHED_BOOL s_military("pll_force_military_temp_device", false);
  query->m_type = config_type;
  query->m_family = dstr_get_user_string(static_cast<DEV_FAMILY_ENUM>(m_user_family));
  // The caller reuses one scratch query, so what an earlier look-up left must be cleared first.
  // Without these resets, the part or migration parts of a former device would stay in the key
  // whenever the code below does not set them, for instance when no device is loaded.
  query->m_part.reset();
  query->m_speed_grade.reset();
  query->m_opcond = PLLC_PLL_OPCOND();
  query->clear_migration_parts();
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) {
    cut_debug_printf(2, "%s", "NOTE: Device not loaded when reading PLL config");
  } else {
    const DEV_BASIC_INFO* basic = device->get_basic_info();
    int part = DEV_PART_INVALID;
    // Without basic information, or for device 1445, the part stays DEV_PART_INVALID and the query
    // names just the type and family, plus migration parts if there are some. The family check is
    // skipped too; for other devices, a family that differs from this object's is an internal
    // error.
    if (basic != nullptr && basic->get_device_enum() != 1445) {
      CUT_PLL_CHECK(m_user_family == basic->get_family_enum(), "m_user_family == basic_info->get_family_enum()");
      part = basic->get_part_enum();
      const DEV_PART_MANAGER parts;
      if (parts.is_real_part(part)) {
        query->m_part = parts.get_name_of(part);
        const DEV_SPEED_ENUM speed = parts.get_speed_of(part);
        // Speed 0 stands for no speed grade. The field is then left unset, which same_text treats
        // as different from any text.
        if (speed != 0) query->m_speed_grade = dstr_get_user_string(speed);
      }
    }
    if (skip_migration) {
      cut_debug_printf(2, "%s", "NOTE: Skipping migration info processing");
    } else if (const DEV_MIGRATION_INFO* migration = device->get_migration_info()) {
      const DEV_PART_MANAGER parts;
      for (unsigned i = 0; i < migration->get_number_of_migratable_parts(); ++i) {
        const int other = migration->get_migratable_part(i);
        // The device's own part is already in the query, so listing it among the migration parts
        // would only repeat it. Entries that are not real parts have no place in the key either.
        if (other == part || !parts.is_real_part(other)) continue;
        const std::string family = dstr_get_user_string(parts.get_family_of(other));
        const std::string name = parts.get_name_of(other);
        const DEV_SPEED_ENUM speed = parts.get_speed_of(other);
        const std::string speed_text = speed != 0 ? dstr_get_user_string(speed) : std::string();
        // A missing speed grade is passed as null, not as an empty text. The operating conditions
        // are those of the query itself, which were reset to their defaults above.
        query->add_migration_part(family.c_str(), name.c_str(), speed != 0 ? speed_text.c_str() : nullptr, &query->m_opcond);
      }
    }
  }
  // Both switches must be changed for this to run: the first is off by default and the second,
  // which disables the override, is on. It comes last so that it replaces the speed grade found
  // from the device. The part is dropped with it, while migration parts already added remain in
  // the query.
  if (s_military.get() && !s_disable_hack.get()) {
    query->m_speed_grade = dstr_get_user_string(static_cast<DEV_SPEED_ENUM>(21));
    query->m_part.reset();
    cut_debug_printf(2, "%s", "Forcing use of restrictions from -5 for military temperature device");
  }
}

// Resolves the type, picks the slot for that type and migration choice, builds a fresh query and
// refills the slot only when the query differs from the one it was made for. The pointer returned
// refers to a slot inside this object: a later look-up for the same slot after a change of device
// overwrites the contents in place, so callers should not keep it across such a change.
PLL_CONFIG* CUT_PLL_COMPUTATION_UTIL_IMPL::get_pll_config(const CDB_ATOM_NODE* atom, int target_type, CUT_MSGR* msgr) {
  CUT_PLL_CHECK(atom != nullptr, "atom != 0");
  if (msgr == nullptr) msgr = &m_msgr;
  const int type = target_type == -1 ? CUT_PLL_UTIL::get_pll_type(atom) : target_type;
  // The text is for the messages below. A type without a name is shown by its number, so that a
  // message about an unknown type still says which one the design holds.
  const std::string type_text = [&] {
    const char* name = cdb_pll_type_name(type);
    return *name ? std::string(name) : std::to_string(type);
  }();
  // The process's tables, read once (a device data directory whose PLL table file is refused has
  // none: every PLL is told why).
  if (m_pll_manager == nullptr) {
    std::string error;
    // A failed read leaves m_pll_manager null, so the next PLL asks again and receives its own
    // message with the reason. After a success the pointer is kept for the life of this object.
    m_pll_manager = pll_device_tables(&error);
    if (m_pll_manager == nullptr) {
      msgr->add(make_ECUT_PLL_NO_CONFIGURATION(atom->get_string_hpath(), type_text,
                                               "the device data's PLL tables cannot be read: " + error),
                atom);
      return nullptr;
    }
  }
  const int config_type = get_config_pll_type(atom, target_type);
  if (config_type < 0) {
    // The type comes from the design: a PLL whose type is unset, AUTO or unknown is the design's fault.
    msgr->add(make_ECUT_PLL_TYPE_NOT_USABLE(atom->get_string_hpath(), type_text), atom);
    return nullptr;
  }
  // The object's setting wins. The PLL's own option is consulted only when migration is not
  // already ignored for all PLLs, and an atom without an instance name or without the option keeps
  // its migration parts.
  bool skip_migration = m_is_migration_ignored;
  if (!skip_migration) {
    const HDB_INSTANCE_NAME* name = platform::cut_get_atom_iname(atom);
    const HDB_BOOL_OPTION* option =
        name != nullptr ? HDB_BOOL_OPTION::get_single_option(name, ACF_VAR_PLL_SKIP_MIGRATION_INFO, true) : nullptr;
    skip_migration = option != nullptr && option->get_value();
  }
  // The index cannot be -1 here: the negative configuration type has been turned away above, and
  // the other results of get_config_pll_type all occur in k_config_types.
  PLL_CONFIG& slot = m_pll_configs[slot_index(config_type, skip_migration)];
  // Must precede init_pll_config, which reads the manager from the slot and fails when it is null.
  slot.m_manager = m_pll_manager;
  build_pll_query(config_type, skip_migration, &m_fresh);
  std::string why;
  if (!pll_queries_equal(slot, m_fresh) && !init_pll_config(&slot, &m_fresh, &why)) {
    // By now init_pll_config has already copied the query into the slot. If it stayed there, the
    // next look-up for the same target would compare equal, skip the initialisation and return a
    // slot without usable information. Emptying it makes the next request try again and report the
    // reason again.
    slot.reset_query();
    slot.m_info = PLLC_PLL_INFO();
    // The tables lack what the PLL needs: said once per request, naming the PLL and its type.
    msgr->add(make_ECUT_PLL_NO_CONFIGURATION(atom->get_string_hpath(), type_text, why), atom);
    return nullptr;
  }
  return &slot;
}

// Copies the query, fetches the information for it from the tables and then applies the configured
// adjustments to this slot's copy of the limits. On failure the slot keeps the new query, so the
// caller has to empty it. The pll_fin_limit_adjust switch is not part of the query: changing it
// does not refill a slot that is already valid.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::init_pll_config(PLL_CONFIG* config, const PLLC_PLL_QUERY* query, std::string* why) {
  CUT_PLL_CHECK(config != nullptr, "pll_config != 0");
  CUT_PLL_CHECK(query != nullptr, "pll_query != 0");
  ++m_init_count;
  // The cast assigns the query part alone, so m_info and the m_manager set by the caller survive
  // the copy.
  static_cast<PLLC_PLL_QUERY&>(*config) = *query;
  if (config->m_manager == nullptr) {
    if (why != nullptr) *why = "the PLL tables are not loaded";
    return false;
  }
  if (!config->m_manager->init_pll_info(&config->m_info, *query, true, why)) return false;
  // With only the military switch turned on, the defaults here apply the input and PFD limits but
  // not the ratio limit. Turning pll_disable_military_temp_hack off applies both, whatever the two
  // finer switches say.
  const bool disable_hack = static_cast<bool>(cfg_is_on("pll_disable_military_temp_hack", true));
  const bool pfd_hack = static_cast<bool>(cfg_is_on("pll_military_temp_pfd_input_hack", true));
  const bool spe_hack = static_cast<bool>(cfg_is_on("pll_military_temp_spe_hack", false));
  if (cfg_is_on("pll_force_military_temp_device", false)) {
    if (pfd_hack || !disable_hack) {
      // Periods are in ps, and a longest period is a lowest frequency: 40000 ps is 25 MHz. Input
      // and PFD limits are set together so that they agree.
      config->m_info.get_timing_info().set_pfd_max_period(40000);
      config->m_info.get_timing_info().set_input_max_period(40000);
      cut_debug_printf(2, "%s", "Set required min PFD freq for military temperature device");
    }
    if (spe_hack || !disable_hack) {
      CUT_PLL_CHECK(config->m_info.get_basic_info() != nullptr, "basic_info != 0");
      // The slot's own limit: the calculator's shared information stays as it is.
      config->m_info.set_spe_ratio_constant_x(2.0 / 15.0);
      cut_debug_printf(2, "%s", "Set required M/Icp ratio for military temperature device");
    }
  }
  const bool fin_adjust = static_cast<bool>(cfg_is_on("pll_fin_limit_adjust", false));
  cut_debug_printf(2, "At cut_pll_computation_util: hack timing info, pll_min_bypass = %d", fin_adjust ? 1 : 0);
  // This runs after the military adjustment and writes the same two limits, so when both are on,
  // the 500000 ps (2 MHz) set here replaces the 40000 ps set above.
  if (fin_adjust) {
    config->m_info.get_timing_info().set_input_max_period(500000);
    config->m_info.get_timing_info().set_pfd_max_period(500000);
    cut_debug_printf(2, "%s", "Setting PLL minimum input and PFD to 2 MHz");
  }
  static platform::CFG_CACHED_BOOL s_dump("cut_pll_dump_pll_config", false);
  // Dumped after the adjustments, so the file shows the limits actually used and not those of the
  // tables. A look-up answered from the cache does not come here and writes no dump.
  if (s_dump.get()) dump_pll_config(config);
  auto text = [](const std::optional<std::string>& t) { return t ? t->c_str() : "--"; };
  cut_debug_printf(2, "Initialized PLL config for type=%s, family=%s, part=%s, speed_grade=%s",
                   pll_config_type_name(config->m_type), config->m_family.c_str(), text(config->m_part),
                   text(config->m_speed_grade));
  for (unsigned i = 0; i < config->get_number_of_migration_parts(); ++i) {
    const PLLC_MIGRATION_PART& part = config->migration_parts()[i];
    cut_debug_printf(2, "   migration_part[%u]: family=%s, part=%s, speed_grade=%s", i, text(part.m_family),
                     text(part.m_part), text(part.m_speed_grade));
  }
  return true;
}

// ---- the dump ------------------------------------------------------------------------------------

void CUT_PLL_COMPUTATION_UTIL_IMPL::dump_pll_config(const PLL_CONFIG* config) const {
  CUT_PLL_CHECK(config != nullptr, "pll_config != 0");
  // The counter is atomic and shared by the whole process, so two objects or threads cannot take
  // the same number and overwrite each other's file. fetch_add returns the value before the
  // increment, which makes the first file pll_config.0.txt, in the current directory.
  const int number = s_dump_counter.fetch_add(1);
  std::ostringstream out;
  out << "# Dump of PLL_CONFIG\n#   Dump Number: " << number << "\n\n";
  write_pll_config(*config, out);
  char name[64];
  std::snprintf(name, sizeof name, "pll_config.%d.txt", number);
  std::string error;
  platform::write_file_atomic(name, out.str(), &error);  // a dump that cannot be written is lost
}

// Writes to a stream given by the caller and needs no object, so the text can be produced without
// creating a file. Unset texts appear as "--".
void CUT_PLL_COMPUTATION_UTIL_IMPL::write_pll_config(const PLL_CONFIG& config, std::ostream& out) {
  auto text = [](const std::optional<std::string>& t) { return t ? *t : std::string("--"); };
  auto yes = [](bool on) { return on ? "yes" : "no"; };
  auto values = [&](const std::vector<int>& list) {
    out << "(" << list.size() << " values): ";
    for (int v : list) out << v << ", ";
  };
  out << "PLL_CONFIG = {\n";
  out << "   type: " << pll_config_type_name(config.m_type) << "\n";
  out << "   family: " << config.m_family << "\n";
  out << "   part: " << text(config.m_part) << "\n";
  out << "   speed_grade: " << text(config.m_speed_grade) << "\n";
  for (unsigned i = 0; i < config.get_number_of_migration_parts(); ++i) {
    const PLLC_MIGRATION_PART& part = config.migration_parts()[i];
    out << "     migration_part[" << i << "]:\n       family: " << text(part.m_family) << "\n       part: "
        << text(part.m_part) << "\n       speed_grade: " << text(part.m_speed_grade) << "\n";
  }
  const PLLC_PLL_BASIC_INFO* basic = config.m_info.get_basic_info();
  // The query above is printed in any case; without basic information the dump ends after it,
  // since the remaining lines read from that record or depend on it.
  if (basic != nullptr) {
    const PLLC_PLL_TIMING_INFO& timing = config.m_info.get_timing_info();
    // Bit widths printed through this helper are derived from a counter's maximum. The
    // reconfig_..._number_of_bits lines differ: they come directly from the tables and may show
    // another width for the same counter.
    auto bits = [](int v) { return pllc_ceil_log2(v); };
    out << "   number_of_output_counters: " << basic->get_number_of_output_counters() << "\n";
    out << "   m_counter_min: " << basic->get_m_counter_min() << "\n   m_counter_max: " << basic->get_m_counter_max() << "\n";
    out << "   m_counter_preferred_min: " << basic->get_m_counter_preferred_min() << "\n   m_counter_preferred_max: "
        << basic->get_m_counter_preferred_max() << "\n";
    out << "   m_counter_number_of_bits: " << bits(basic->get_m_counter_max()) << "\n";
    out << "   is_m_counter_high_low: " << yes(basic->get_m_counter_high_low_max() > 0) << "\n";
    // The minimum of 1 here, like the minimums of 0 and 1 and the increments of 1 in the lines
    // below, is fixed text and not read from the configuration. If the tables ever gain such a
    // value, these lines have to be changed by hand.
    out << "   m_counter_high_low_min: 1\n   m_counter_high_low_max: " << basic->get_m_counter_high_low_max() << "\n";
    out << "   m_counter_high_low_number_of_bits: " << bits(basic->get_m_counter_high_low_max()) << "\n";
    out << "   reconfig_m_counter_number_of_bits: " << basic->get_reconfig_m_counter_number_of_bits() << "\n";
    out << "   m_counter_initial_min: 1\n   m_counter_initial_max: " << basic->get_m_counter_initial_max() << "\n";
    out << "   m_counter_initial_number_of_bits: " << bits(basic->get_m_counter_initial_max()) << "\n";
    out << "   n_counter_min: 1\n   n_counter_max: " << basic->get_n_counter_max() << "\n";
    out << "   n_counter_number_of_bits: " << bits(basic->get_n_counter_max()) << "\n";
    out << "   is_n_counter_high_low: " << yes(basic->get_n_counter_high_low_max() > 0) << "\n";
    out << "   n_counter_high_low_number_of_bits: " << bits(basic->get_n_counter_high_low_max()) << "\n";
    out << "   reconfig_n_counter_number_of_bits: " << basic->get_reconfig_n_counter_number_of_bits() << "\n";
    out << "   vco_post_scale_counter_min: 1\n   vco_post_scale_counter_max: " << basic->get_vco_post_scale_counter_max() << "\n";
    out << "   output_counter_min: 1\n   output_counter_max: " << basic->get_output_counter_max() << "\n";
    out << "   output_counter_number_of_bits: " << bits(basic->get_output_counter_max()) << "\n";
    out << "   is_output_counter_high_low: " << yes(basic->get_output_counter_high_low_max() > 0) << "\n";
    out << "   output_counter_high_low_min: 1\n   output_counter_high_low_max: " << basic->get_output_counter_high_low_max() << "\n";
    out << "   output_counter_high_low_number_of_bits: " << bits(basic->get_output_counter_high_low_max()) << "\n";
    out << "   reconfig_output_counter_number_of_bits: " << basic->get_reconfig_output_counter_number_of_bits() << "\n";
    out << "   output_counter_initial_min: 1\n   output_counter_initial_max: " << basic->get_output_counter_initial_max() << "\n";
    out << "   output_counter_initial_number_of_bits: " << bits(basic->get_output_counter_initial_max()) << "\n";
    out << "   m_counter_phase_tap_min: 0\n   m_counter_phase_tap_max: " << basic->get_m_counter_phase_tap_max()
        << "\n   m_counter_phase_tap_increment: 1\n   m_counter_phase_tap_resolution: "
        << basic->get_m_counter_phase_tap_resolution() << "\n";
    out << "   output_counter_phase_tap_min: 0\n   output_counter_phase_tap_max: " << basic->get_output_counter_phase_tap_max()
        << "\n   output_counter_phase_tap_increment: 1\n   output_counter_phase_tap_resolution: "
        << basic->get_output_counter_phase_tap_resolution() << "\n";
    out << "   time_delay_min: 0\n   time_delay_max: " << basic->get_time_delay_max()
        << "\n   time_delay_resolution: " << basic->get_time_delay_resolution() << "\n";
    out << "   ss_counter_min: 1\n   ss_counter_max: " << basic->get_ss_counter_max()
        << "\n   ss_counter_number_of_bits: " << bits(basic->get_ss_counter_max()) << "\n";
    out << "   valid_lock_multiplier: " << basic->get_valid_lock_multiplier() << "\n   invalid_lock_multiplier: "
        << basic->get_invalid_lock_multiplier() << "\n   gate_lock_counter_min: " << basic->get_gate_lock_counter_min()
        << "\n   gate_lock_counter_max: " << basic->get_gate_lock_counter_max() << "\n";
    out << "   gate_lock_counter_number_of_bits: " << bits(basic->get_gate_lock_counter_max()) << "\n";
    out << "   switch_over_counter_min: " << basic->get_switch_over_counter_min() << "\n   switch_over_counter_max: "
        << basic->get_switch_over_counter_max() << "\n   switch_over_counter_number_of_bits: "
        << bits(basic->get_switch_over_counter_max()) << "\n";
    out << "   m_counter_times_vco_post_scale_counter_preferred_min: "
        << basic->get_m_counter_times_vco_post_scale_counter_preferred_min() << "\n";
    out << "   prefer_post_scale_counter_to_be_engaged: " << yes(basic->get_prefer_post_scale_counter_to_be_engaged()) << "\n";
    // The three loop presets are printed in one shape from this table. Their bit width follows
    // from how many bit values there are, not from the largest one, because what is encoded is the
    // choice of an entry.
    const struct {
      const char* name;
      int def;
      const std::vector<int>& values;
      const std::vector<int>& bit_values;
    } presets[] = {
        {"charge_pump_current", basic->get_charge_pump_current_default(), basic->get_charge_pump_current_values(),
         basic->get_charge_pump_current_bit_values()},
        {"loop_filter_resistor", basic->get_loop_filter_resistor_default(), basic->get_loop_filter_resistor_values(),
         basic->get_loop_filter_resistor_bit_values()},
        {"loop_filter_capacitor", basic->get_loop_filter_capacitor_default(), basic->get_loop_filter_capacitor_values(),
         basic->get_loop_filter_capacitor_bit_values()},
    };
    for (const auto& preset : presets) {
      out << "   " << preset.name << "_default: " << preset.def << "\n   " << preset.name << "_values: ";
      values(preset.values);
      out << "\n   " << preset.name << "_bit_values: (" << pllc_ceil_log2(static_cast<int>(preset.bit_values.size()))
          << " bits) ";
      values(preset.bit_values);
      out << "\n";
    }
    out << "   loop_filter_fixed_capacitor: " << basic->get_loop_filter_fixed_capacitor() << "\n";
    // Read from the configuration and not from the shared basic information, so that the override
    // of 2/15 which init_pll_config may have put into the slot is what the dump shows.
    out << "   spe_ratio_constant_x: " << config.m_info.get_effective_spe_ratio_constant_x() << "\n";
    out << "   spe_push_out_constant_a: " << basic->get_spe_push_out_constant_a() << "\n   spe_push_out_constant_b: "
        << basic->get_spe_push_out_constant_b() << "\n   spe_push_out_constant_c: " << basic->get_spe_push_out_constant_c()
        << "\n   spe_pull_in_constant_d: " << basic->get_spe_pull_in_constant_d() << "\n   spe_pull_in_constant_e: "
        << basic->get_spe_pull_in_constant_e() << "\n   spe_pull_in_constant_f: " << basic->get_spe_pull_in_constant_f()
        << "\n   spe_lock_fail_ratio_constant: " << basic->get_spe_lock_fail_ratio_constant() << "\n";
    // The VCO limits depend on the post-scale value, so they are printed once per value from 1 up
    // to and including the maximum.
    for (int j = 1; j <= basic->get_vco_post_scale_counter_max(); ++j) {
      out << "   for vco_post_scale = " << j << ":\n     vco_min_period: " << timing.get_vco_min_period(j)
          << "\n     vco_max_period: " << timing.get_vco_max_period(j) << "\n     vco_center_period: "
          << timing.get_vco_center_period(j) << "\n     vco_gain: " << timing.get_vco_gain(j)
          << "\n     ss_vco_max_period: " << timing.get_ss_vco_max_period(j) << "\n";
    }
// The included list names the timing fields one by one through this macro, and each name becomes a
// getter call and an output line. A field added to that list appears in the dump without a change
// here. The macro is removed afterwards so that another use of the list can define its own.
#define PLLC_TIMING(name) out << "   " #name ": " << timing.get_##name() << "\n";
#include "platform/pll/pllc_timing_info.def"
#undef PLLC_TIMING
    out << "   ss_bandwidth: " << basic->get_ss_bandwidth() << "\n   ss_down_spread_min: " << basic->get_ss_down_spread_min()
        << "\n   ss_down_spread_max: " << basic->get_ss_down_spread_max() << "\n";
    out << "   ss_charge_pump_current: " << basic->get_ss_charge_pump_current() << "\n   feedback_duty_cycle_min: "
        << basic->get_feedback_duty_cycle_min() << "\n   feedback_duty_cycle_max: " << basic->get_feedback_duty_cycle_max()
        << "\n   bandwidth_pfd_min_frequency_multiplier: " << basic->get_bandwidth_pfd_min_frequency_multiplier() << "\n";
    out << "   bandwidth_low: " << basic->get_bandwidth_low() << "\n   bandwidth_medium: " << basic->get_bandwidth_medium()
        << "\n   bandwidth_high: " << basic->get_bandwidth_high() << "\n   bandwidth_relative_tolerance: "
        << basic->get_bandwidth_relative_tolerance() << "\n";
    out << "   is_pfd_bandwidth_rule_an_error: " << yes(basic->get_is_pfd_bandwidth_rule_an_error())
        << "\n   use_bandwidth_settings_table: " << yes(basic->get_use_bandwidth_settings_table()) << "\n";
    out << "   bandwidth_settings_table_size: " << basic->get_bandwidth_settings_table_size() << "\n";
    out << "   is_bandwidth_settings_table_valid: " << yes(config.m_info.is_bandwidth_settings_table_valid()) << "\n";
    out << "   phase_absolute_tolerance: " << basic->get_phase_absolute_tolerance() << "\n";
    out << "   has_output_counter_cascade: " << yes(basic->get_has_output_counter_cascade()) << "\n";
    // These features have no flag of their own: a maximum of 0 means that the device lacks the
    // time delay or the spread-spectrum counter.
    out << "   has_time_delay: " << yes(basic->get_time_delay_max() != 0) << "\n";
    out << "   has_ss: " << yes(basic->get_ss_counter_max() > 0) << "\n";
    out << "   has_reconfiguration: " << yes(!basic->get_reconfig_infos().empty()) << "\n";
    // Type 3 is the entry "ENHANCED" in the name table below; the two must be kept in step.
    out << "   has_enhanced_reconfiguration: " << yes(basic->find_reconfig_info(3) != nullptr) << "\n";
    out << "   number_of_reconfig_infos: " << basic->get_reconfig_infos().size() << "\n";
    static const char* const k_reconfig_names[] = {"NONE", "SHORT", "LONG", "ENHANCED", "MAX"};
    for (const PLLC_RECONFIG_INFO& info : basic->get_reconfig_infos()) {
      // The type comes from the tables, so it is checked against the five names before it is used
      // as an index.
      out << "     reconfig_type: " << (info.m_type >= 0 && info.m_type <= 4 ? k_reconfig_names[info.m_type] : "UNKNOWN")
          << "\n       reconfig_scan_chain_counter_orders: (" << info.m_scan_chain_counters.size() << " counters): ";
      for (int counter : info.m_scan_chain_counters) out << cdb_pll_counter_name(counter) << ",";
      out << "\n";
    }
  }
  out << "}\n";
}

// ---- the atom view -------------------------------------------------------------------------------

PLL_ATOM_VIEW::PLL_ATOM_VIEW(CDB_ATOM_NODE* atom, PLL_CONFIG* config, bool force_user_counter_order)
    : m_pll_config(config), m_atom(atom), m_force_user_counter_order(force_user_counter_order) {
  // The view stores both pointers and owns neither, so the atom and the configuration must outlive
  // it. The tap list is still empty here; collect_taps has to fill it before a calculator record
  // is made.
  CUT_PLL_CHECK(m_atom != nullptr, "this->m_atom != 0");
  CUT_PLL_CHECK(m_pll_config != nullptr, "this->m_pll_config != 0");
}

// Builds the list whose order the rest of the view relies on: tap i is output i of the
// calculator's record and of its properties. The counters are read from the real internal
// parameters stored on the atom, so those have to be set beforehand. Taps are appended without
// clearing the list first, so it is meant to be called once on a new view.
bool PLL_ATOM_VIEW::collect_taps() {
  std::list<CUT_PLL_OUTPUT_CLOCK> clocks;
  CUT_PLL_UTIL::get_used_output_clocks_list(m_atom, &clocks);
  const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = CUT_PLL_UTIL::get_real_internal_parameters(m_atom);
  for (const CUT_PLL_OUTPUT_CLOCK& clock : clocks) {
    PLL_TAP_INFO tap{clock, ip.get_clk_counter(clock.m_port_type, clock.m_index)};
    // An output clock without a valid port type is an error in the program and stops here, while a
    // missing counter can come from the design's data and is reported to the user below.
    CUT_PLL_CHECK(tap.m_output_clock.m_port_type != static_cast<DB_OUTPUT_PORT_TYPE>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()),
                  "tap_info.m_output_clock.m_port_type != dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()");
    if (tap.m_counter == CDB_PLL_COUNTER_TYPE_INVALID) {
      // Records read from a netlist file may leave a used output without a counter.
      cut_post_atom_not_supported(
          m_atom, "its output " + dsym_enum_text(clock.m_port_type, ENUM_STRING_REP_USER) + "[" +
                      std::to_string(clock.m_index) +
                      "] is used, but its records give it no counter; no parameters follow "
                      "from them");
      m_taps.clear();
      return false;
    }
    m_taps.push_back(tap);
  }
  // A file's records may use more outputs than the type has output counters.
  const int counters = m_pll_config->m_info.get_number_of_output_counters();
  // The calculator's record has room for as many taps as the type has output counters, and
  // fill_pll_tap treats an index beyond that as an internal error. Refusing here turns, say, seven
  // used outputs on a type with six counters into a message about the PLL.
  if (static_cast<int>(m_taps.size()) > counters) {
    cut_post_atom_not_supported(m_atom, "its records use " + std::to_string(m_taps.size()) +
                                            " clk outputs, more than the " + std::to_string(counters) +
                                            " output counters of its PLL type; no parameters follow from them");
    m_taps.clear();
    return false;
  }
  return true;
}

const PLL_TAP_INFO& PLL_ATOM_VIEW::get_tap(int index) const {
  CUT_PLL_CHECK(index >= 0 && index < static_cast<int>(m_taps.size()), "index < m_taps.size()");
  return m_taps[index];
}

// Copies one counter's settings into one tap and then follows its cascade backwards. Suppose two
// taps use C0 and C3, C3 takes its input from C2 and no tap holds C2. C2 is then copied into entry
// 2, tap 1 gets cascade source 2, and the method calls itself for entry 2 in case C2 is cascaded
// as well. The walk ends at a counter without cascade input or at one that a user tap already
// holds.
bool PLL_ATOM_VIEW::fill_pll_tap(PLLC_PLL* pll, int tap, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip,
                                 CDB_PLL_COUNTER_TYPE_ENUM counter, int* tap_count) const {
  CUT_PLL_CHECK(pll != nullptr, "pll != 0");
  CUT_PLL_CHECK(ip != nullptr, "ip != 0");
  CUT_PLL_CHECK(tap >= 0 && tap < m_pll_config->m_info.get_number_of_output_counters() &&
                    tap < static_cast<int>(pll->m_taps.size()),
                "tap < this->m_pll_config->m_info.get_number_of_output_counters()");
  CUT_PLL_CHECK(counter != CDB_PLL_COUNTER_TYPE_INVALID, "counter != CDB_PLL_COUNTER_TYPE_INVALID");
  PLLC_PLL_TAP& out = pll->m_taps[tap];
  // A tap added for a cascade has no output clock of its own.
  out.m_output_index = tap < static_cast<int>(m_taps.size()) ? m_taps[tap].m_output_clock.m_index : -1;
  out.m_high = ip->get_counter_high(counter);
  out.m_low = ip->get_counter_low(counter);
  out.m_initial = ip->get_counter_initial(counter);
  out.m_ph = ip->get_counter_ph(counter);
  out.m_time_delay = ip->get_counter_time_delay(counter);
  const int mode = ip->get_counter_mode(counter);
  // Modes other than even and odd leave the duty setting as the record had it. Bypass is assigned
  // in every case, so an older value cannot linger.
  if (mode == CDB_PLL_COUNTER_MODE_EVEN) out.m_even_duty = true;
  if (mode == CDB_PLL_COUNTER_MODE_ODD) out.m_even_duty = false;
  out.m_bypass = mode == CDB_PLL_COUNTER_MODE_BYPASS;
  out.m_cascade_source = -1;
  // A cascade flag on the atom's first output counter is ignored, since that counter has no
  // predecessor to take a clock from. The next test catches the lowest counter of the enumeration
  // when it is not the atom's first one: asking for its predecessor would make no sense, so the
  // cascade is reported as broken.
  if (!ip->get_counter_use_casc_in(counter) || counter == CUT_PLL_UTIL::get_first_output_counter(m_atom)) return true;
  if (counter == CDB_PLL_COUNTER_TYPE_BEGIN) {
    platform::cut_pll::report_cascade_before_first(m_atom, counter);
    return false;
  }
  const CDB_PLL_COUNTER_TYPE_ENUM previous = CUT_PLL_UTIL::get_previous_casc_counter(counter);
  // Only taps of used outputs are searched, not the entries added for cascades. Two outputs that
  // cascade from the same otherwise unused counter therefore each add an entry for it, and both
  // count against the type's limit.
  for (int t = static_cast<int>(m_taps.size()) - 1; t >= 0; --t) {
    if (m_taps[t].m_counter == previous) {
      out.m_cascade_source = t;
      return true;
    }
  }
  // Besides protecting the array, this bounds the recursion: each further step uses up one entry,
  // so a chain of cascades cannot run longer than the number of output counters.
  if (*tap_count >= static_cast<int>(pll->m_taps.size())) {
    cut_post_atom_not_supported(m_atom, "its counter " + std::string(cdb_pll_counter_name(counter)) + " cascades from " +
                                            cdb_pll_counter_name(previous) + ", for which none of the " +
                                            std::to_string(pll->m_taps.size()) +
                                            " output counters of its PLL type is left; the cascade ends there");
    return false;
  }
  // Takes the first free entry and moves the count on before the recursive call, so that a longer
  // chain places its next counter behind this one. Passing the count by pointer keeps it running
  // across the taps that the caller fills later.
  const int added = (*tap_count)++;
  pll->m_taps[tap].m_cascade_source = added;
  return fill_pll_tap(pll, added, ip, previous, tap_count);
}

// Call collect_taps first: the record is sized from the tap list, and load_internal_parameters
// checks that the two still agree. The second size, the type's number of output counters, leaves
// spare entries for counters added by cascades.
std::unique_ptr<PLLC_PLL> PLL_ATOM_VIEW::new_pllc_pll() const {
  auto pll = std::make_unique<PLLC_PLL>(static_cast<int>(m_taps.size()), m_pll_config->m_info.get_number_of_output_counters());
  init_internal_view(pll.get());
  return pll;
}

// Runs when the record is created and again at the start of load_internal_parameters, which is why
// that method sets its own fields after this call. The timing is copied after init_pll so that
// limits changed by init_pll_config reach the calculator.
void PLL_ATOM_VIEW::init_internal_view(PLLC_PLL* pll) const {
  CUT_PLL_CHECK(pll != nullptr, "pll != 0");
  // The init_pll call inside the check does the actual filling of the record, so this is not a
  // mere test and must stay evaluated.
  CUT_PLL_CHECK(m_pll_config->m_manager != nullptr && m_pll_config->m_manager->init_pll(pll, *m_pll_config, true),
                "PLL_MANAGER::init_pll() failed: check PLL device database file");
  pll->m_timing = m_pll_config->m_info.get_timing_info();  // with the configuration's own adjustments
  static platform::CFG_CACHED_BOOL s_dump("cut_vrn_pll_dump", false);
  pll->m_dump = s_dump.get();
  // One enabled option is enough: the PLL's own is read first, then those of its outputs until one
  // is on. An option set to off on the PLL does not block an output's option that is on.
  bool unchecked = false;
  if (const HDB_INSTANCE_NAME* name = platform::cut_get_atom_iname(m_atom)) {
    const HDB_BOOL_OPTION* option = HDB_BOOL_OPTION::get_single_option(name, ACF_VAR_PLL_CALCULATOR_OPTION, true);
    if (option != nullptr) unchecked = option->get_value();
  }
  for (unsigned slot = 0, n = m_atom->oterm_slot_count(); slot < n && !unchecked; ++slot) {
    const HDB_INSTANCE_NAME* name = m_atom->oterm_slot(slot)->get_instance_name();
    const HDB_BOOL_OPTION* option =
        name != nullptr ? HDB_BOOL_OPTION::get_single_option(name, ACF_VAR_PLL_CALCULATOR_OPTION, true) : nullptr;
    if (option != nullptr) unchecked = option->get_value();
  }
  if (unchecked) pll->m_unchecked_phase = true;
}

// Translates the atom's parameters into the calculator's record: basic setup first, then the loop
// values, then the taps with their cascades, and at the end the values that depend on the finished
// taps. On false the record is only partly filled and should be discarded, as
// compute_external_from_internal does.
bool PLL_ATOM_VIEW::load_internal_parameters(PLLC_PLL* pll, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip) const {
  CUT_PLL_CHECK(pll != nullptr, "pll != 0");
  CUT_PLL_CHECK(ip != nullptr, "ip != 0");
  CUT_PLL_CHECK(static_cast<int>(m_taps.size()) == pll->m_user_taps_count,
                "static_cast<int>(this->m_taps.size()) == pll->m_user_taps_count");
  init_internal_view(pll);
  pll->m_m = ip->get_m();
  pll->m_n = ip->get_n();
  pll->m_m2 = ip->get_m2();
  pll->m_n2 = ip->get_n2();
  // The calculator is given an initial count of at least 1, so parameters that hold 0 here are
  // taken as 1.
  pll->m_m_initial = std::max(1, ip->get_counter_initial(CDB_PLL_COUNTER_TYPE_M));
  pll->m_ss = ip->get_ss();
  pll->m_vco_post_scale = ip->get_vco_post_scale();
  pll->m_n_time_delay = ip->get_counter_time_delay(CDB_PLL_COUNTER_TYPE_N);
  pll->m_m_time_delay = ip->get_counter_time_delay(CDB_PLL_COUNTER_TYPE_M);
  pll->m_m_ph = ip->get_counter_ph(CDB_PLL_COUNTER_TYPE_M);
  pll->m_charge_pump_current = ip->get_charge_pump_current();
  pll->m_loop_filter_r = ip->get_loop_filter_r();
  pll->m_loop_filter_c = ip->get_loop_filter_c();
  pll->m_feedback_tap = m_feedback_tap;
  pll->m_compensation_counter = m_compensation_counter;
  // Entries for cascades start behind the user taps, which keeps the index of a user tap equal in
  // m_taps and in the record. With three used outputs, the first added counter goes to entry 3.
  int tap_count = static_cast<int>(m_taps.size());
  for (int t = 0; t < static_cast<int>(m_taps.size()); ++t) {
    if (!fill_pll_tap(pll, t, ip, m_taps[t].m_counter, &tap_count)) return false;
  }
  pll->m_taps_count = tap_count;
  // Works from the high and low counts, so it has to follow the loop that fills them and the tap
  // count that includes the cascade entries.
  pll->set_output_counts_from_high_low();
  pll->m_dpa_divider = ip->get_dpa_divider();
  return true;
}

namespace {

// A property as a whole number for an item of the records, rounded half away from zero; none when
// the item's 32 bits cannot hold it (-2147483648 aside, which marks an unset value).
std::optional<int> whole_item(double value) {
  // The comparison is negated so that NaN, for which every comparison is false, is refused along
  // with values that are too large. For example, 2147483647.4 passes and rounds to 2147483647,
  // while 2147483647.5 is refused. The same bound on the negative side keeps the smallest result
  // at -2147483647.
  if (!(std::fabs(value) < 2147483647.5)) return std::nullopt;
  return static_cast<int>(std::llround(value));
}

void note_unstorable(std::string* unstorable, const std::string& what, double value, const char* unit) {
  // The first problem is kept and later ones are dropped. A non-empty text also serves as the
  // failure mark that compute_external_from_internal tests, so the string must be empty when the
  // storing starts.
  if (!unstorable->empty()) return;
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  *unstorable = what + " of " + text + unit;
}

}  // namespace

std::string PLL_ATOM_VIEW::output_name(int tap) const {
  // Valid for taps of used outputs; an entry added for a cascade has no output clock, and its
  // index would fail the check in get_tap.
  const CUT_PLL_OUTPUT_CLOCK& clock = get_tap(tap).m_output_clock;
  return dsym_enum_text(clock.m_port_type, ENUM_STRING_REP_USER) + "[" + std::to_string(clock.m_index) + "]";
}

// Output i of the properties belongs to tap i, so this depends on the order set by collect_taps.
// Values land under the tap's port and index. The even-counter settings are carried over from the
// user's parameters, because they are requests and not results of the calculation.
void PLL_ATOM_VIEW::set_output_external_parameters(CDB_ATOM_PLL_EXTERNAL_PARAMETERS* ep,
                                                   const PLLC_PLL_PROP* prop, std::string* unstorable) const {
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& user = CUT_PLL_UTIL::get_user_external_parameters(m_atom);
  const bool sclkout = CUT_PLL_UTIL::is_separate_sclkout_supported(m_atom);
  for (size_t i = 0; i < m_taps.size() && i < prop->m_outputs.size(); ++i) {
    const PLLC_PLL_PROP_OUTPUT& out = prop->m_outputs[i];
    const DB_OUTPUT_PORT_TYPE port = m_taps[i].m_output_clock.m_port_type;
    const unsigned index = m_taps[i].m_output_clock.m_index;
    ep->set_clk_duty_cycle(port, index, out.m_duty_cycle);
    ep->set_clk_time_delay(port, index, out.m_time_delay);
    ep->set_clk_divide_by(port, index, out.m_divide_by);
    ep->set_clk_multiply_by(port, index, out.m_multiply_by);
    // Degrees of the output clock's own period (ps; none for properties not computed).
    const double degrees = out.m_phase_shift;
    // The calculator gives degrees, the records hold ps. A period of 10000 ps at 90 degrees gives
    // 2500 ps. At -45 degrees of 3333 ps the shift is -416.625; subtracting a half gives -417.125,
    // which truncates to -417. The sign of the half follows the sign of the angle, so that
    // negative shifts round away from zero too.
    const double shift = out.m_period.get_value().to_double() * degrees / 360.0;
    // Truncated after adding a half away from zero: the nearest whole ps.
    const std::optional<int> whole = whole_item(std::trunc(shift + (degrees < 0 ? -0.5 : 0.5)));
    if (!whole)
      note_unstorable(unstorable, output_name(static_cast<int>(i)) + " a phase shift", shift, " ps");
    ep->set_clk_phase_shift(port, index, whole.value_or(0));
    ep->set_clk_use_even_counter_mode(port, index, user.get_clk_use_even_counter_mode(port, index));
    ep->set_clk_use_even_counter_value(port, index, user.get_clk_use_even_counter_value(port, index));
    // Where a separate sclkout exists and its count covers this index, its phase shift is set to
    // the illegal-delay marker and not to the shift computed for the clock output.
    if (sclkout && port == DB_CLOCK_OUT) {
      int count = 0;
      if (cga_current_interface()->get_int_data(m_atom, CGA_INT_NUM_SCLKOUT, &count) && static_cast<int>(index) < count) {
        ep->set_clk_phase_shift(DB_SCLKOUT, index, CDB_ILLEGAL_TSM_DELAY);
      }
    }
  }
}

// Moves the calculator's properties into the external parameters. Several items are written only
// when the calculator has a value for them, and the others keep what *ep held before, so the
// starting contents of *ep matter. Values that do not fit do not stop the method: it finishes and
// leaves the judgement to the caller through *unstorable.
void PLL_ATOM_VIEW::store_external_parameters(CDB_ATOM_PLL_EXTERNAL_PARAMETERS* ep, const PLLC_PLL_PROP* prop,
                                              std::string* unstorable) const {
  CUT_PLL_CHECK(ep != nullptr, "ep != 0");
  CUT_PLL_CHECK(prop != nullptr, "pll_prop != 0");
  CUT_PLL_CHECK(static_cast<int>(m_taps.size()) == prop->m_taps_count,
                "static_cast<int>(this->m_taps.size()) == pll_prop->m_taps_count");
  auto whole = [&](double v, const char* what) {
    const std::optional<int> item = whole_item(v);
    if (!item) note_unstorable(unstorable, what, v, " Hz");
    return item.value_or(0);
  };
  ep->set_bandwidth(whole(prop->m_bandwidth, "a bandwidth"));
  // Ranges are stored as a pair or not at all: if either end is missing, neither is written, so
  // the records cannot show a half range. The phase margin and jitter peak ranges below follow the
  // same rule.
  if (prop->m_bandwidth_high > 0 && prop->m_bandwidth_low > 0) {
    ep->set_bandwidth_range_low(whole(prop->m_bandwidth_low, "a bandwidth range low"));
    ep->set_bandwidth_range_high(whole(prop->m_bandwidth_high, "a bandwidth range high"));
  }
  // When the type takes its loop settings from the bandwidth table, the loop's zero and pole are
  // left out of the records.
  if (!m_pll_config->m_info.get_use_bandwidth_settings_table()) {
    ep->set_f_zero(whole(prop->m_f_zero, "a loop zero"));
    ep->set_f_pole(whole(prop->m_f_pole, "a loop pole"));
  }
  if (prop->m_phase_margin > 0) ep->set_phase_margin(static_cast<float>(prop->m_phase_margin));
  if (prop->m_phase_margin_low > 0 && prop->m_phase_margin_high > 0) {
    ep->set_phase_margin_low(static_cast<float>(prop->m_phase_margin_low));
    ep->set_phase_margin_high(static_cast<float>(prop->m_phase_margin_high));
  }
  if (prop->m_jitter_peak > 0) ep->set_jitter_peak(static_cast<float>(prop->m_jitter_peak));
  if (prop->m_jitter_peak_low > 0 && prop->m_jitter_peak_high > 0) {
    ep->set_jitter_peak_low(static_cast<float>(prop->m_jitter_peak_low));
    ep->set_jitter_peak_high(static_cast<float>(prop->m_jitter_peak_high));
  }
  // Translates the calculator's bandwidth type, 0 to 4, into the database's constants by position,
  // so the order of the entries matters. The check after it keeps an unknown type from reading
  // past the table.
  static const int k_bandwidth_types[] = {CDB_PLL_BANDWIDTH_TYPE_LOW, CDB_PLL_BANDWIDTH_TYPE_MEDIUM, CDB_PLL_BANDWIDTH_TYPE_HIGH,
                                          CDB_PLL_BANDWIDTH_TYPE_AUTO, CDB_PLL_BANDWIDTH_TYPE_SPREAD};
  CUT_PLL_CHECK(prop->m_bandwidth_type >= 0 && prop->m_bandwidth_type <= 4, "Unknown PLL_PROP bandwidth type");
  ep->set_bandwidth_type(k_bandwidth_types[prop->m_bandwidth_type]);
  char spread[64];
  // The spread is kept as a fraction and stored as a percentage text: 0.005 becomes "0.50 %".
  std::snprintf(spread, sizeof spread, "%.2f %%", prop->m_down_spread * 100);
  ep->set_down_spread(spread);
  std::snprintf(spread, sizeof spread, "%.2f %%", prop->m_up_spread * 100);
  ep->set_up_spread(spread);
  ep->set_spread_period(prop->m_spread_period);
  set_output_external_parameters(ep, prop, unstorable);
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& user = CUT_PLL_UTIL::get_user_external_parameters(m_atom);
  const bool advanced = CUT_PLL_UTIL::is_user_specified_as_advanced(m_atom);
  const bool hssi = CUT_PLL_UTIL::is_used_as_hssi_pll(m_atom);
  // The DPA ratio is written for a PLL used for HSSI whose atom supports programming it, or when a
  // PLL not specified as advanced has a positive user multiplier or divider. In other cases the
  // item is left untouched. The VCO ratio below follows the same pattern but depends on support
  // for a separate sclkout.
  if ((hssi && CUT_PLL_UTIL::is_dpa_programmability_supported(m_atom)) ||
      (!advanced && (user.get_dpa_multiply_by() > 0 || user.get_dpa_divide_by() > 0))) {
    ep->set_dpa_multiply_by(prop->m_dpa_multiply_by);
    ep->set_dpa_divide_by(prop->m_dpa_divide_by);
  }
  if ((hssi && CUT_PLL_UTIL::is_separate_sclkout_supported(m_atom)) ||
      (!advanced && (user.get_vco_multiply_by() > 0 || user.get_vco_divide_by() > 0))) {
    ep->set_vco_multiply_by(prop->m_vco_multiply_by);
    ep->set_vco_divide_by(prop->m_vco_divide_by);
  }
  ep->set_vco_frequency_control(prop->m_vco_frequency_control);
  ep->set_vco_phase_shift_step(prop->m_vco_phase_shift_step);
  // The lock periods go straight onto the atom and not into *ep, so a caller that works on a copy
  // of the external parameters still changes the atom with this call.
  CUT_PLL_UTIL::set_min_lock_period(m_atom, prop->m_min_lock_period);
  CUT_PLL_UTIL::set_max_lock_period(m_atom, prop->m_max_lock_period);
}

// Runs from the atom's taps through the calculator's record to its properties and then to external
// parameters. The counter of each output comes from the real internal parameters on the atom,
// whereas the counter settings come from ip, so both must describe the same configuration.
// calculate_real_parameters ensures this by storing ip on the atom first.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::compute_external_from_internal(CDB_ATOM_NODE* atom, PLL_CONFIG* config,
                                                                   const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip,
                                                                   CDB_ATOM_PLL_EXTERNAL_PARAMETERS* ep, CUT_MSGR* /*msgr*/) {
  PLL_ATOM_VIEW view(atom, config, m_is_force_user_counter_order_for_all_plls);
  if (!view.collect_taps()) return false;
  std::unique_ptr<PLLC_PLL> pll = view.new_pllc_pll();
  // A cascade the records break off (reported) leaves an output without its division: none follow.
  if (!view.load_internal_parameters(pll.get(), ip)) return false;
  auto prop = std::make_unique<PLLC_PLL_PROP>(static_cast<int>(view.m_taps.size()));
  const int primary = CUT_PLL_UTIL::get_primary_clock(atom);
  prop->m_input_period = CUT_PLL_UTIL::get_inclk_input_period(atom, primary);
  // The index is 1 minus the primary clock in unsigned arithmetic: 0 gives 1 and 1 gives 0, while
  // 2 wraps round to 4294967295, which no vector contains. In that case the read fails and the
  // other period is left unset.
  int other = 0;
  // The other of input clocks 0 and 1 (for a primary clock beyond them, an element no vector has).
  if (cga_current_interface()->get_int_vec_data(atom, CGA_INT_VEC_INCLK_PERIODS,
                                                1u - static_cast<unsigned>(primary), &other)) {
    prop->m_other_input_period = other;
  }
  prop->m_uses_reconfig = CUT_PLL_UTIL::is_using_reconfig(atom);
  prop->set_properties_from_internals(*pll);
  pll.reset();
  // Counters read from a file may give properties that the records' 32-bit items cannot hold.
  std::string unstorable;
  // The work is done on a copy that replaces *ep at the very end, so a failure leaves the caller's
  // parameters as they were.
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS computed = *ep;
  // There are two sources of failure. The calculator may have found a property it cannot
  // represent, and then storing is skipped and the output's name is put in front when a valid tap
  // is given; otherwise storing may meet a value that does not fit. Both end in the same text and
  // the same message.
  if (!prop->m_unrepresentable.empty()) {
    const int tap = prop->m_unrepresentable_output;
    unstorable = (tap >= 0 && tap < static_cast<int>(view.m_taps.size()) ? view.output_name(tap) + " "
                                                                         : std::string()) +
                 prop->m_unrepresentable;
  } else {
    view.store_external_parameters(&computed, prop.get(), &unstorable);
  }
  if (!unstorable.empty()) {
    cut_post_atom_not_supported(atom,
                                "its counter settings give " + unstorable +
                                    ", which its external parameters cannot hold; none follow from them");
    return false;
  }
  *ep = computed;
  return true;
}

// Fills gaps and leaves given values alone. The marks for "not set" differ: charge pump current,
// loop filter values and DPA divider use 0, while the lock fields use -1, so that a lock value of
// 0 counts as given and is kept.
void CUT_PLL_COMPUTATION_UTIL_IMPL::set_default_internal_parameters(CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip,
                                                                    const CDB_ATOM_NODE* atom, PLL_CONFIG* config) const {
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != 0");
  CUT_PLL_CHECK(ip != nullptr, "ip != 0");
  CUT_PLL_CHECK(config != nullptr && config->m_info.is_valid(), "pll_config != 0");
  const PLLC_PLL_BASIC_INFO& info = *config->m_info.get_basic_info();
  int lock_window = info.get_lock_window_ui();
  int lock_high = info.get_lock_high();
  int lock_low = info.get_lock_low();
  // A type without DPA dividers yields 0, which is also the unset mark, so the item then simply
  // stays unset.
  int dpa = info.get_dpa_dividers().empty() ? 0 : info.get_dpa_dividers().front();
  // Bypassed counters are normalised to high 1 and low 0, whose sum of 1 matches the division by
  // one that a bypass stands for. The loop covers at most the ten counters from C0 on and relies
  // on their enumeration values being consecutive.
  for (int i = 0; i < info.get_number_of_output_counters() && i < 10; ++i) {
    const int counter = CDB_PLL_COUNTER_TYPE_C0 + i;
    if (ip->get_counter_mode(counter) == CDB_PLL_COUNTER_MODE_BYPASS) {
      ip->set_counter_high(counter, 1);
      ip->set_counter_low(counter, 0);
    }
  }
  int i_default = info.get_charge_pump_current_default();
  int r_default = info.get_loop_filter_resistor_default();
  int c_default = info.get_loop_filter_capacitor_default();
  // For types with a settings table, the row that fits replaces the general defaults. The result
  // of the search is not needed, because it supplies default values when no row fits. A zero would
  // be stored below and still mean "not set", hence the check.
  if (config->m_info.get_use_bandwidth_settings_table()) {
    find_bandwidth_settings(atom, ip, config, &i_default, &r_default, &c_default);
    CUT_PLL_CHECK(i_default != 0 && r_default != 0 && c_default != 0, "i_default != 0 && r_default != 0 && c_default != 0");
  }
  // The three loop values are completed one at a time, so a user who gave only the resistor keeps
  // it and receives the other two from the defaults.
  if (ip->get_charge_pump_current() == 0) {
    note_default_charge_pump_current(&i_default);
    ip->set_charge_pump_current(i_default);
  }
  if (ip->get_loop_filter_r() == 0) {
    note_default_loop_filter_r(&r_default);
    ip->set_loop_filter_r(r_default);
  }
  if (ip->get_loop_filter_c() == 0) {
    note_default_loop_filter_c(&c_default);
    ip->set_loop_filter_c(c_default);
  }
  if (ip->get_lock_window_ui() == -1) {
    note_default_lock_window_ui(&lock_window);
    ip->set_lock_window_ui(lock_window);
  }
  if (ip->get_lock_high() == -1) {
    note_default_lock_high(&lock_high);
    ip->set_lock_high(lock_high);
  }
  if (ip->get_lock_low() == -1) {
    note_default_lock_low(&lock_low);
    ip->set_lock_low(lock_low);
  }
  if (ip->get_dpa_divider() == 0) {
    note_default_dpa_divider(&dpa);
    ip->set_dpa_divider(dpa);
  }
}

// ---- real parameters -----------------------------------------------------------------------------

namespace {

// The texts complete a message about the PLL, hence "its". There is no default label, so compilers
// that check switches over enumerations can point out a result added without a text here.
const char* solve_reason(PLLC_SOLVE_RESULT result) {
  switch (result) {
    case PLLC_SOLVE_RESULT::BAD_REQUEST: return "its output clocks ask for no realisable ratio";
    case PLLC_SOLVE_RESULT::OUTPUT_OUT_OF_RANGE: return "an output clock's period is outside the device's limits";
    case PLLC_SOLVE_RESULT::INPUT_OUT_OF_RANGE: return "its input clock's period is outside the device's limits";
    case PLLC_SOLVE_RESULT::NO_SOLUTION: return "no counter settings give every output clock exactly";
    case PLLC_SOLVE_RESULT::OK: break;
  }
  return "";
}

}  // namespace

// Turns the user's ratios and phase shifts into a request, lets the calculator solve it and writes
// the counters into ip. Loop filter, charge pump and lock values are not set here;
// calculate_real_parameters has them completed by set_default_internal_parameters afterwards. On
// failure ip is left unchanged.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::solve_internal_parameters(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config,
                                                              CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip, std::string* why) const {
  // Counters for the ratios and phases the user's external parameters ask of each used output.
  std::list<CUT_PLL_OUTPUT_CLOCK> clocks;
  CUT_PLL_UTIL::get_used_output_clocks_list(atom, &clocks);
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& user = CUT_PLL_UTIL::get_user_external_parameters(atom);
  PLLC_PLL_REQUEST request;
  request.m_input_period_ps = CUT_PLL_UTIL::get_inclk_input_period(atom, CUT_PLL_UTIL::get_primary_clock(atom));
  for (const CUT_PLL_OUTPUT_CLOCK& clock : clocks) {
    const int mul = user.get_clk_multiply_by(clock.m_port_type, clock.m_index);
    const int div = user.get_clk_divide_by(clock.m_port_type, clock.m_index);
    // A ratio term of 0 means that the user did not give it and is read as 1: a multiplier of 3
    // without a divider asks for 3/1, and an output without either term runs at the input
    // frequency.
    request.m_outputs.push_back({mul == 0 ? 1 : mul, div == 0 ? 1 : div, user.get_clk_phase_shift(clock.m_port_type, clock.m_index)});
  }
  // The record starts without taps; after a successful solve it must hold one for each requested
  // output, in the order of the request, because the loop below reads them by position.
  PLLC_PLL pll(0, 0);
  const PLLC_SOLVE_RESULT result = pllc_solve(config->m_info, request, &pll);
  if (result != PLLC_SOLVE_RESULT::OK) {
    *why = solve_reason(result);
    return false;
  }
  ip->set_m(pll.m_m);
  ip->set_n(pll.m_n);
  ip->set_vco_post_scale(pll.m_vco_post_scale);
  ip->set_counter_initial(CDB_PLL_COUNTER_TYPE_M, 1);
  int k = 0;
  for (const CUT_PLL_OUTPUT_CLOCK& clock : clocks) {
    // The same clock list is walked in the same order as for the request, so k ties together the
    // clock, the solved tap and the counter. The tap is read before k is increased in the next
    // line: the first clock takes tap 0 and C0, the second tap 1 and C1.
    const PLLC_PLL_TAP& tap = pll.m_taps[k];
    const int counter = CDB_PLL_COUNTER_TYPE_C0 + k++;
    ip->set_counter_high(counter, tap.m_high);
    ip->set_counter_low(counter, tap.m_low);
    // Bypass is tested first, because equal counts mean nothing for a bypassed counter. Otherwise
    // high 2 and low 2 divide by 4 in even mode, and high 3 and low 2 divide by 5 in odd mode.
    // fill_pll_tap later turns the mode back into the calculator's duty setting.
    ip->set_counter_mode(counter, tap.m_bypass ? CDB_PLL_COUNTER_MODE_BYPASS
                                  : tap.m_high == tap.m_low ? CDB_PLL_COUNTER_MODE_EVEN
                                                            : CDB_PLL_COUNTER_MODE_ODD);
    ip->set_counter_initial(counter, tap.m_initial);
    ip->set_counter_ph(counter, tap.m_ph);
    // collect_taps later looks up the counter of each used output through this entry; without it
    // the output would be reported as having no counter.
    ip->set_clk_counter(clock.m_port_type, clock.m_index, counter);
  }
  return true;
}

// Finds the configuration, obtains internal parameters, completes and checks them, stores them and
// derives the external ones. The order matters throughout, since each step uses what the one
// before it produced. A false result means that the reason has been reported where the failure
// occurred.
bool CUT_PLL_COMPUTATION_UTIL::calculate_real_parameters(CDB_ATOM_NODE* pll_atom, LOGDB_DATABASE_INTERFACE* /*database*/,
                                                         bool /*flag*/) {
  CUT_PLL_CHECK(pll_atom != nullptr, "pll_atom != 0");
  static platform::CFG_CACHED_BOOL s_bypass("bypass_calculate_real_parameters", false);
  // The bypass reports success without changing the atom, so real parameters it already carries
  // remain in force.
  if (s_bypass.get()) {
    cut_debug_printf(2, "%s", "Bypassing real param calculation");
    return true;
  }
  CUT_PLL_COMPUTATION_UTIL_IMPL& impl = *m_impl;
  PLL_CONFIG* config = impl.get_pll_config(pll_atom, -1);
  if (config == nullptr) return false;  // the user error naming the PLL and its type is posted
  CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
  // Advanced users give the counters themselves, and these are taken over as they are. For other
  // PLLs the counters are solved from the requested ratios and phases.
  if (CUT_PLL_UTIL::is_user_specified_as_advanced(pll_atom)) {
    ip = CUT_PLL_UTIL::get_user_internal_parameters(pll_atom);
  } else {
    std::string why;
    if (!impl.solve_internal_parameters(pll_atom, config, &ip, &why)) {
      impl.m_msgr.add(make_ECUT_PLL_CANNOT_BE_IMPLEMENTED(pll_atom->get_string_hpath(), why), pll_atom);
      return false;
    }
  }
  // Defaults go in before the check, so the rules see the values that will really be stored and
  // not the marks for unset items.
  impl.set_default_internal_parameters(&ip, pll_atom, config);
  CUT_MSGR msgr(CUT_MSGR::IMMEDIATE);
  if (!impl.check_internal_parameters(pll_atom, &ip, config, &msgr)) return false;
  // This must come before the external parameters are computed, because collect_taps reads the
  // output counters from the atom and not from ip. If that computation then fails, the new
  // internal parameters stay on the atom while its external ones are not updated.
  CUT_PLL_UTIL::set_real_internal_parameters(pll_atom, ip);
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS ep;
  if (!impl.compute_external_from_internal(pll_atom, config, &ip, &ep, &msgr)) return false;
  CUT_PLL_UTIL::set_real_external_parameters(pll_atom, ep);
  return true;
}

// A failing PLL does not end the loop, so one run reports the problems of all PLLs in the netlist,
// and the result is false if at least one failed. A null netlist, or one without PLLs, counts as
// success.
bool CUT_PLL_COMPUTATION_UTIL::calculate_real_parameters_for_all_plls(CDB_ATOM_NETLIST* netlist,
                                                                      LOGDB_DATABASE_INTERFACE* database) {
  cut_debug_printf(2, "%s", "Calculate real parameters for all PLLs...");
  if (netlist == nullptr) return true;
  bool ok = true;
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!atom->is_pll()) continue;
    if (!calculate_real_parameters(atom, database, false)) {
      cut_debug_printf(2, " PLL_ID%d failed calculated_real_parameters.", static_cast<int>(atom->get_id()));
      ok = false;
    }
  }
  return ok;
}
