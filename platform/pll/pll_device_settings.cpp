// The device settings of a PLL and its limits from the PLL tables.
#include "platform/pll/pll_device_settings.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/pll/pllc_pll.h"

namespace {

// The frequency of a period bound, in MHz: 1e6 / period ps.
BIG_FRACTION mhz_of(int period_ps) { return BIG_FRACTION(1000000, period_ps); }

// The integer MHz at or above the value.
int ceil_mhz(const BIG_FRACTION& f) { return static_cast<int>(-(-f).floor()); }

// The PLL type whose tables limit a PLL kind; -1 for a kind without one.
int type_of_kind(int kind) {
  // Both kinds share the tables' type 0. The -1 of other kinds makes pll_get_device_limits answer
  // 0 before it queries the tables.
  switch (kind) {
    case PLL_DEVICE_KIND_GENERAL:
    case PLL_DEVICE_KIND_IOPLL:
      return 0;
    default:
      return -1;
  }
}

}  // namespace

namespace {

// The process's PLL tables: the device data directory's, read on first use, or those handed over.
struct DEVICE_TABLES {
  // Guards the three fields below; pll_device_tables and pll_exchange_device_tables hold it while
  // they use them.
  std::mutex mutex;
  // True after the first attempt, whether or not it succeeded.
  bool read = false;
  std::unique_ptr<PLLC_PLL_MANAGER> manager;
  std::string error;  // why the directory's tables could not be read
};

// Never destroyed: a computation may still ask at exit.
DEVICE_TABLES& device_tables() {
  static auto* const s_tables = new DEVICE_TABLES();
  return *s_tables;
}

// The caller must hold tables.mutex, as the check and the setting of `read` are not atomic by
// themselves.
void read_device_tables(DEVICE_TABLES& tables) {
  if (tables.read) return;
  // Set before the attempt, so a failed read is not repeated: later calls get the null manager and
  // the stored error again.
  tables.read = true;
  auto manager = std::make_unique<PLLC_PLL_MANAGER>();
  if (!manager->read(platform::dev_data_dir().c_str())) {
    tables.error = manager->get_error();
    // Drops the partly read manager, so a null manager is the one sign of failure that callers
    // need to test.
    manager.reset();
  }
  tables.manager = std::move(manager);
}

}  // namespace

const PLLC_PLL_MANAGER* pll_device_tables(std::string* error) {
  DEVICE_TABLES& tables = device_tables();
  const std::lock_guard<std::mutex> lock(tables.mutex);
  read_device_tables(tables);
  if (tables.manager == nullptr && error != nullptr) *error = tables.error;
  // The pointer is used after the lock is released. It stays valid because the tables are replaced
  // only by pll_exchange_device_tables, whose caller then owns the old ones.
  return tables.manager.get();
}

namespace platform {

std::unique_ptr<PLLC_PLL_MANAGER> pll_exchange_device_tables(std::unique_ptr<PLLC_PLL_MANAGER> tables) {
  DEVICE_TABLES& held = device_tables();
  const std::lock_guard<std::mutex> lock(held.mutex);
  // Reading first gives the caller the directory's tables to put back later, and sets `read`, so
  // that a later pll_device_tables does not overwrite the tables handed over.
  read_device_tables(held);
  held.error = tables == nullptr ? "no PLL tables were handed over" : "";
  // After the swap the parameter holds the former tables, possibly null, and returning it passes
  // their ownership to the caller.
  std::swap(held.manager, tables);
  return tables;
}

}  // namespace platform

// A longest period of 1300 ps gives 769.23 MHz: as a minimum it becomes 770 here, while as a
// maximum get_vco_max_mhz would give 769.
int PLL_VELMORAV_DEVICE_LIMITS::get_vco_min_mhz() const { return ceil_mhz(m_vco_min_mhz); }
int PLL_VELMORAV_DEVICE_LIMITS::get_vco_max_mhz() const { return static_cast<int>(m_vco_max_mhz.floor()); }
int PLL_VELMORAV_DEVICE_LIMITS::get_integer_pfd_min_mhz() const { return ceil_mhz(m_integer_pfd_min_mhz); }
int PLL_VELMORAV_DEVICE_LIMITS::get_integer_pfd_max_mhz() const { return static_cast<int>(m_integer_pfd_max_mhz.floor()); }

bool KVT_DEVICE_UTILITY::get_device_settings(PLL_VELMORAV_DEVICE_SETTINGS* settings) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (settings == nullptr || device == nullptr || device->get_basic_info() == nullptr) return false;
  const DEV_BASIC_INFO* basic = device->get_basic_info();
  // Filled locally and moved out at the end, so the caller's struct changes as a whole; its
  // m_pll_kind also returns to the default, so a caller sets the kind afterwards.
  PLL_VELMORAV_DEVICE_SETTINGS out;
  out.m_family = basic->get_family_enum();
  out.m_family_name = dstr_get_user_string(basic->get_family_enum());
  const DEV_PART_MANAGER parts;
  const int part = basic->get_part_enum();
  // For a device that is not a real part, the part and speed fields keep their defaults: -1, 0 and
  // empty texts.
  if (parts.is_real_part(part)) {
    out.m_part = part;
    out.m_part_name = parts.get_name_of(part);
    const DEV_SPEED_ENUM speed = parts.get_speed_of(part);
    out.m_speed_grade = speed;
    if (speed != 0) out.m_speed_text = dstr_get_user_string(speed);
  }
  *settings = std::move(out);
  return true;
}

int pll_get_device_limits(const PLL_VELMORAV_DEVICE_SETTINGS& settings, PLL_VELMORAV_DEVICE_LIMITS* limits) {
  const int type = type_of_kind(settings.m_pll_kind);
  const PLLC_PLL_MANAGER* manager = pll_device_tables();
  if (limits == nullptr || type < 0 || manager == nullptr) return 0;
  PLLC_PLL_QUERY query;
  query.m_type = type;
  query.m_family = settings.m_family_name;
  if (!settings.m_part_name.empty()) query.m_part = settings.m_part_name;
  if (!settings.m_speed_text.empty()) query.m_speed_grade = settings.m_speed_text;
  PLLC_PLL_INFO info;
  if (!manager->init_pll_info(&info, query, false)) return 0;
  const PLLC_PLL_TIMING_INFO& timing = info.get_timing_info();
  const auto& rows = timing.vco_rows();
  // A PFD minimum period is required because it is a divisor below; the PFD maximum period may be
  // absent and then yields a lower bound of 0.
  if (rows.empty() || timing.get_pfd_min_period() <= 0) return 0;
  int vco_min_period = rows.front().m_min_period;
  int vco_max_period = rows.front().m_max_period;
  // Takes the widest range over all rows, the shortest minimum period and the longest maximum one,
  // so the limits span every post-scale setting.
  for (const PLLC_VCO_TIMING& row : rows) {
    vco_min_period = std::min(vco_min_period, row.m_min_period);
    vco_max_period = std::max(vco_max_period, row.m_max_period);
  }
  PLL_VELMORAV_DEVICE_LIMITS out;
  // Period and frequency run opposite ways, so the bounds cross over: periods from 625 to 1250 ps
  // give a maximum of 1600 MHz and a minimum of 800 MHz.
  out.m_vco_max_mhz = mhz_of(vco_min_period);
  out.m_vco_min_mhz = mhz_of(vco_max_period);
  out.m_integer_pfd_max_mhz = mhz_of(timing.get_pfd_min_period());
  out.m_integer_pfd_min_mhz = timing.get_pfd_max_period() > 0 ? mhz_of(timing.get_pfd_max_period()) : BIG_FRACTION(0);
  *limits = out;
  return 1;
}
