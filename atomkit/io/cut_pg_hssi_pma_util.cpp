// The transceiver PMA utility of the Pelgar generation: legal rail voltages from power modes and
// power-mode parameter assignments, and the generation's silicon revisions.
#include "cut_pg_hssi_pma_util.h"

#include <algorithm>
#include <map>
#include <string>

#include "atomkit/io/cut_dw_hssi_pma_internal.h"
#include "cut_debug.h"
#include "platform/device/dev_part_manager.h"

using namespace cut_dw_pma;

namespace {

// Handed to fail together with the line number, so that a failure raised through the shared
// helpers names this utility as its source.
constexpr const char* k_source = "cut_pg_hssi_pma_util";

// The power-mode parameter of each kind and the offset added to its value.
constexpr struct {
  int kind;
  CGA_ENUM_DATA_ENUM param;
  int offset;
} k_power_mode_params[] = {
    {CDB_ATOM_CMU_FPLL_ENUM, CGA_ENUM_PM_POWER_MODE_K11, 0},
    {CDB_ATOM_HSSI_OV_KIND_111_ENUM, CGA_ENUM_PM_POWER_MODE_K111, -1},
    {CDB_ATOM_HSSI_OV_KIND_117_ENUM, CGA_ENUM_PM_POWER_MODE_K117, -1},
    {CDB_ATOM_HSSI_OV_KIND_119_ENUM, CGA_ENUM_PM_POWER_MODE_K119, -1},
    {CDB_ATOM_HSSI_OV2_PMA_RX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K121, -1},
    {CDB_ATOM_HSSI_OV2_PMA_TX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K126, -1},
    {CDB_ATOM_HSSI_RAIL_KIND_134_ENUM, CGA_ENUM_PM_POWER_MODE_K134, 0},
    {CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K136, 0},
    {CDB_ATOM_HSSI_OV_PMA_TX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K139, 0},
    {CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM, CGA_ENUM_PM_POWER_MODE_K161, 0},
};

constexpr const char* k_power_mode_names[] = {
    "atx_pll_power_mode",
    "cmu_fpll_power_mode",
    "cdr_pll_power_mode",
    "pma_rx_buf_pm_ov_rx_path_power_mode",
    "pma_tx_buf_pm_ov_tx_path_power_mode",
    "pma_rx_buf_pm_ov2_rx_path_power_mode",
    "pma_tx_buf_pm_ov2_tx_path_power_mode",
};

// The position in this table is the power mode, and k_mode_voltages below uses the same positions:
// "mid_power" is mode 1 and stands for CUT_DW_RAIL_MID. Reordering one table without the other
// would pair modes with wrong voltages.
constexpr const char* k_power_mode_values[] = {"low_power", "mid_power", "high_perf"};
constexpr DEV_VOLTAGE_ENUM k_mode_voltages[] = {CUT_DW_RAIL_LOW, CUT_DW_RAIL_MID, CUT_DW_RAIL_HIGH};

const SILICON_REV_TABLE& pelgar_table(DEV_DEVICE_ENUM device) { return silicon_rev_table(device, {DEV_FAMILY_PELGAR}); }

}  // namespace

CUT_PG_HSSI_PMA_UTIL::CUT_PG_HSSI_PMA_UTIL(CUT_HSSI_NETLIST_UTIL* netlist_util) : CUT_DW_HSSI_PMA_UTIL(netlist_util) {
  cut_debug_printf(2, "%s", "CUT_PG_HSSI_PMA_UTIL successfully CREATED");
}

CUT_PG_HSSI_PMA_UTIL::CUT_PG_HSSI_PMA_UTIL(const CUT_PG_HSSI_PMA_UTIL& other) = default;

CUT_PG_HSSI_PMA_UTIL::~CUT_PG_HSSI_PMA_UTIL() { cut_debug_printf(2, "%s", "CUT_PG_HSSI_UTIL successfully DESTROYED"); }

// Appends the voltages that suit the atom's power mode and returns whether the list holds any. The
// list has to come in empty for false to mean that no rail fits. On false, required receives the
// mode's own voltage if the mode is in range and the pointer is not null.
bool CUT_PG_HSSI_PMA_UTIL::get_power_supply_voltage_for_hssi_atom(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                                                 std::vector<DEV_VOLTAGE_ENUM>& list, BIG_TIME* rate,
                                                                 DEV_VOLTAGE_ENUM* required) const {
  (void)rate;
  if (atom == nullptr) fail("hssi_atom != NULL", __LINE__, k_source);
  // Supplies other than these two are not constrained by a power mode, so they succeed with
  // nothing added to the list.
  if (supply != CUT_DW_SUPPLY_VCCET && supply != CUT_DW_SUPPLY_VCCER) return true;

  // The device's voltages of the supply by power-mode index (INVALID: the device lacks it).
  std::vector<int> millivolts = valid_supply_millivolts(supply, k_source);
  std::sort(millivolts.begin(), millivolts.end());
  DEV_VOLTAGE_ENUM by_mode[3] = {DEV_VOLTAGE_INVALID, DEV_VOLTAGE_INVALID, DEV_VOLTAGE_INVALID};
  for (const int mv : millivolts) {
    const DEV_VOLTAGE_ENUM voltage = DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(mv);
    if (voltage == DEV_VOLTAGE_INVALID) continue;
    // Each valid voltage must be one of the three mode voltages, because its position there is the
    // slot it fills. A voltage that maps to no enum value is skipped above, while a known one
    // outside the table is a failure.
    const auto at = std::find(std::begin(k_mode_voltages), std::end(k_mode_voltages), voltage);
    if (at == std::end(k_mode_voltages)) fail("vol_enum == DEV_VOLTAGE_INVALID", __LINE__, k_source);
    by_mode[at - std::begin(k_mode_voltages)] = voltage;
  }

  const int kind = basic_type(atom);
  const auto* row = std::find_if(std::begin(k_power_mode_params), std::end(k_power_mode_params),
                                 [kind](const auto& r) { return r.kind == kind; });
  // An atom kind without a power-mode parameter puts no limit on the rail: the result is true and
  // the list is left as it was.
  if (row == std::end(k_power_mode_params)) return true;
  // The offset brings the parameter to the 0 to 2 scale of the tables. With offset -1 a value of 1
  // becomes mode 0, and a value of 0 becomes -1, which is out of range and selects no voltage.
  // INT_MIN with offset -1 would overflow an int.
  int current = 0;
  cga()->get_enum_data(atom, row->param, &current);
  // (64-bit: the parameter is any int a netlist file gives.)
  int64_t mode = int64_t{row->offset} + current;

  // Whose parameter assignments count.
  CDB_ATOM_NODE* assigned = atom;
  // Receive buffers take their assignments from their pin. Transmit buffers do so only while their
  // own parameter reads 0; otherwise no assignment is looked at and the mode from the netlist
  // stands. The remaining kinds use assignments on the atom itself.
  if (kind == CDB_ATOM_HSSI_OV2_PMA_RX_BUF_ENUM || kind == CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM) {
    assigned = get_pin_from_hssi_buffer(atom);
  } else if (kind == CDB_ATOM_HSSI_OV2_PMA_TX_BUF_ENUM || kind == CDB_ATOM_HSSI_OV_PMA_TX_BUF_ENUM) {
    int own = 0;
    cga()->get_enum_data(atom,
                         kind == CDB_ATOM_HSSI_OV2_PMA_TX_BUF_ENUM ? CGA_ENUM_PM_BUFFER_PARAM_K126 : CGA_ENUM_PM_BUFFER_PARAM_K139,
                         &own);
    assigned = own == 0 ? get_pin_from_hssi_buffer(atom) : nullptr;
  }
  if (assigned != nullptr) {
    std::map<CDB_ATOM_NODE*, std::map<std::string, std::string>> assignments;
    get_xcvr_param_assignment(assigned, assignments);
    // The map runs in name order, so with several matching assignments the last name wins:
    // "atx_pll_power_mode" at high_perf followed by "cdr_pll_power_mode" at low_power ends in mode
    // 0. A value outside the table leaves the mode unchanged.
    for (const auto& [name, value] : assignments[assigned]) {
      if (std::find(std::begin(k_power_mode_names), std::end(k_power_mode_names), name) == std::end(k_power_mode_names)) {
        continue;
      }
      cut_debug_line("KSF Power Assignment %s=%s", name, value);
      const auto at = std::find(std::begin(k_power_mode_values), std::end(k_power_mode_values), value);
      if (at != std::end(k_power_mode_values)) mode = static_cast<int>(at - std::begin(k_power_mode_values));
    }
  }

  if (mode >= 0 && mode <= 2) {
    // A higher rail also serves a lower mode, so the search runs upward. In mode 1 with only the
    // low and high voltages present, the list gets the high one; in mode 2 without the high
    // voltage it gets nothing.
    for (int index = static_cast<int>(mode); index <= 2; ++index) {
      if (by_mode[index] != DEV_VOLTAGE_INVALID) list.push_back(by_mode[index]);
    }
  }
  if (!list.empty()) return true;
  if (mode >= 0 && mode <= 2 && required != nullptr) *required = k_mode_voltages[mode];
  return false;
}

void CUT_PG_HSSI_PMA_UTIL::load_silicon_rev_map() { pelgar_table(DEV_DEVICE_INVALID); }

CDB_SILICON_REV_ENUM CUT_PG_HSSI_PMA_UTIL::get_silicon_rev(DEV_DEVICE_ENUM device) {
  const std::map<int, int>& devices = pelgar_table(device).device_to_revision;
  if (devices.empty()) fail("!cut_pg_device_to_silicon_rev.empty()", __LINE__, k_source);
  // The base device is tried first, so variants share its revision. The device itself is looked up
  // only when its base has no entry.
  auto it = devices.find(DEV_PART_MANAGER().get_base_device_of(device));
  if (it == devices.end()) it = devices.find(device);
  if (it == devices.end()) fail("it != cut_pg_device_to_silicon_rev.end()", __LINE__, k_source);
  return it == devices.end() ? -1 : it->second;
}

bool CUT_PG_HSSI_PMA_UTIL::is_silicon_rev_match_device(CDB_SILICON_REV_ENUM revision, DEV_DEVICE_ENUM device) {
  const SILICON_REV_TABLE& table = pelgar_table(device);
  if (table.revision_to_device.empty()) {
    fail("Legality Check: Not load silicon revision and device map!", __LINE__, k_source);
  }
  const auto it = table.revision_to_device.find(revision);
  if (it == table.revision_to_device.end()) {
    fail(cut_safe_printf_text("Legality Check: Not support this silicon revision=%d !", revision), __LINE__, k_source);
    return false;
  }
  if (it->second == device) return true;
  // A device known to the table but tied to another revision is an ordinary mismatch. A device the
  // table does not know at all is reported as a failure, like an unknown revision above.
  if (table.device_to_revision.count(device) != 0) return false;
  fail(cut_safe_printf_text("Legality Check: Not support this device=%s !", DEV_PART_MANAGER().get_device_name_of(device).c_str()),
       __LINE__, k_source);
  return false;
}
