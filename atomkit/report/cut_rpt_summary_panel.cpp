// The stage and flow summary panels (cut_rpt_summary_panel.h): panel lookup, row selection by
// device and summary kind, header rows, the logic-utilization block, the resource rows with their
// gauges, and the RAM estimator's block count.
#include "atomkit/report/cut_rpt_summary_panel.h"

#include <tbb/parallel_for_each.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "atomkit/core/cut_zelo_families.h"
#include "atomkit/ramest/ramest_wrapper_sys.h"
#include "cut_atom_counter.h"
#include "cut_debug.h"
#include "cut_rpt_ale_util.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_atom_stats.h"
#include "cut_rpt_logic_utilization.h"
#include "cut_rpt_whitespace_tracker.h"
#include "platform/base/gen_date_time.h"
#include "platform/base/gen_helpers.h"
#include "platform/base/gen_profile.h"
#include "platform/base/thr_loader.h"
#include "platform/base/ver_strings.h"
#include "platform/catalog/cdb_traverse.h"
#include "platform/design/cmp_facade.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_texts.h"

// Writes the summary tables of a stage and of the flow: header rows first, then resource usage as
// used and available numbers, a percentage and a gauge. The report utility can count ALEs once and
// hand them to both panels. A panel write finds or creates its table, takes the current device or
// makes a typical one, lets device, family and summary kind choose the rows, and fills them from
// counts over the netlist. Rows are found again by their key. Where no RAM blocks are counted, an
// estimator library loaded at run time may supply the number; its directory and kept paths share
// one mutex.
#define CUT_PANEL_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace CUT_RPT_SUMMARY_PANEL_DETAILS {

namespace {

// ---- the device element kinds of the rows ----
constexpr DEV_ELEMENT_ENUM k_macrocell_kind = DEV_ELEMENT_MACROCELL;
constexpr DEV_ELEMENT_ENUM k_alm_kind = DEV_ELEMENT_ALM;
constexpr DEV_ELEMENT_ENUM k_lab_kind = DEV_ELEMENT_LAB;
constexpr DEV_ELEMENT_ENUM k_block_ram_kind = DEV_ELEMENT_MEDIUM_EAB;
constexpr DEV_ELEMENT_ENUM k_second_ram_kind = DEV_ELEMENT_LARGE_EAB;
constexpr DEV_ELEMENT_ENUM k_esram_kind = DEV_ELEMENT_ESRAM;
constexpr DEV_ELEMENT_ENUM k_ufm_kind = DEV_ELEMENT_UFM;
constexpr DEV_ELEMENT_ENUM k_dsp_block_kind = DEV_ELEMENT_DSP_BLOCK;
// Fixed-point DSP atoms occupy the MAC element of a DSP block: the block's used count is both.
constexpr DEV_ELEMENT_ENUM k_second_dsp_kind = DEV_ELEMENT_MAC;
// The sum of both kinds forms the base of the DSP row's used count, while the available number
// beside it is that of DSP blocks alone.
constexpr DEV_ELEMENT_ENUM k_dsp_block_used_kinds[] = {k_dsp_block_kind, k_second_dsp_kind};
// Floating-point DSP atoms, added to the DSP row.
constexpr DEV_ELEMENT_ENUM k_dsp_kind_a = DEV_ELEMENT_FP_MAC;
constexpr DEV_ELEMENT_ENUM k_dsp_kind_b = DEV_ELEMENT_DSP_PRAVIX;
constexpr DEV_ELEMENT_ENUM k_dib_channel_kind = DEV_ELEMENT_DIB_DIB_IO_WRP;
constexpr DEV_ELEMENT_ENUM k_rx_pma_kind = DEV_ELEMENT_RX_PMA;
constexpr DEV_ELEMENT_ENUM k_tx_pma_kind = DEV_ELEMENT_TX_PMA;
constexpr DEV_ELEMENT_ENUM k_k_tile_channel_kind = DEV_ELEMENT_HSSI_XCVR;
constexpr DEV_ELEMENT_ENUM k_j_tile_kind = DEV_ELEMENT_VTILE_XCVR;
// The K-tile channel and J-tile kinds stand in this group and in the transmit group, so a device
// that describes one of them qualifies for receiver and transmitter rows alike.
constexpr DEV_ELEMENT_ENUM k_rx_group[] = {DEV_ELEMENT_RX_PMA, DEV_ELEMENT_RX_PMA_B, DEV_ELEMENT_RX_PMA_C,
                                           k_k_tile_channel_kind, k_j_tile_kind};
constexpr DEV_ELEMENT_ENUM k_tx_group[] = {DEV_ELEMENT_TX_PMA, DEV_ELEMENT_TX_PMA_B, DEV_ELEMENT_TX_PMA_C,
                                           k_k_tile_channel_kind, k_j_tile_kind};
constexpr DEV_ELEMENT_ENUM k_att_deserializer_kind = DEV_ELEMENT_HSSI_PMA_RX_DESER;
constexpr DEV_ELEMENT_ENUM k_transceiver_rx_kind = DEV_ELEMENT_HSSI_RX;
constexpr DEV_ELEMENT_ENUM k_transceiver_tx_kind = DEV_ELEMENT_HSSI_TX;
constexpr DEV_ELEMENT_ENUM k_pcie_kind = DEV_ELEMENT_PCIE_HIP;
constexpr DEV_ELEMENT_ENUM k_hps_kind = DEV_ELEMENT_HPS_HPS;
constexpr DEV_ELEMENT_ENUM k_ehip_kinds[] = {DEV_ELEMENT_HSSI_EHIP_CORE, DEV_ELEMENT_HSSI_OV2_EHIP_CORE};
constexpr DEV_ELEMENT_ENUM k_hps_available_kind = DEV_ELEMENT_HPS_PIN;
// Used as a yes or no question: the atoms on these kinds are summed, and a sum of one or more
// means that the HPS is in use. The order has no effect.
constexpr DEV_ELEMENT_ENUM k_hps_part_kinds[] = {
    DEV_ELEMENT_HPS_INTERFACE_CLOCKS_RESETS,        DEV_ELEMENT_HPS_INTERFACE_CROSS_TRIGGER,
    DEV_ELEMENT_HPS_INTERFACE_DBG_APB,              DEV_ELEMENT_HPS_INTERFACE_DDR,
    DEV_ELEMENT_HPS_INTERFACE_DMA,                  DEV_ELEMENT_HPS_INTERFACE_EMAC_SWITCH,
    DEV_ELEMENT_HPS_INTERFACE_FPGA2HPS,             DEV_ELEMENT_HPS_INTERFACE_FPGA2SDRAM,
    DEV_ELEMENT_HPS_INTERFACE_HPS2FPGA,             DEV_ELEMENT_HPS_INTERFACE_HPS2FPGA_LIGHT_WEIGHT,
    DEV_ELEMENT_HPS_INTERFACE_INTERRUPTS,           DEV_ELEMENT_HPS_INTERFACE_JTAG,
    DEV_ELEMENT_HPS_INTERFACE_LOAN_IO,              DEV_ELEMENT_HPS_INTERFACE_MPFE,
    DEV_ELEMENT_HPS_INTERFACE_MPU_EVENT_STANDBY,    DEV_ELEMENT_HPS_INTERFACE_MPU_GENERAL_PURPOSE,
    DEV_ELEMENT_HPS_INTERFACE_PERIPHERAL_EMAC,      DEV_ELEMENT_HPS_INTERFACE_PERIPHERAL_I2C,
    DEV_ELEMENT_HPS_INTERFACE_PERIPHERAL_NAND,      DEV_ELEMENT_HPS_INTERFACE_PERIPHERAL_SDMMC};
constexpr DEV_ELEMENT_ENUM k_pll_kind = DEV_ELEMENT_PLL;
// Order matters. The presence tests read only the first three or four entries, while the PLL row
// sums the whole array, so a new kind belongs at the end unless its presence alone should bring up
// the row. DEV_ELEMENT_PLL is left out because its atoms are counted by connection instead.
constexpr DEV_ELEMENT_ENUM k_further_pll_kinds[] = {
    DEV_ELEMENT_IOPLL,           DEV_ELEMENT_CMU_FPLL,         DEV_ELEMENT_XCVR_PLL,
    DEV_ELEMENT_HSSI_PMA_LC_PLL, DEV_ELEMENT_XCVR_RX_PLL,      DEV_ELEMENT_HSSI_PMA_CDR_PLL,
    DEV_ELEMENT_LOGICAL_PLL,     DEV_ELEMENT_MTILE_XCVR_PLL,   DEV_ELEMENT_HSSI_OV2_CMU_FPLL,
    DEV_ELEMENT_HSSI_OV2_PMA_CDR_PLL, DEV_ELEMENT_HSSI_OV2_PMA_LC_PLL, DEV_ELEMENT_HSSI_OV_PMA_LC_PLL};
// The first three further kinds mark a Dravon device's PLLs; the first four any other family's.
constexpr size_t k_dravon_pll_presence_kinds = 3;
constexpr size_t k_other_pll_presence_kinds = 4;
constexpr DEV_ELEMENT_ENUM k_dll_kind = DEV_ELEMENT_DLL;
// The PLL output whose connection makes a PLL atom count.
constexpr DB_OUTPUT_PORT_TYPE k_pll_output_port = DB_PLL_OUTCLK;

// A kind the catalogue knows; names it does not know read as the generic element.
bool is_real_kind(DEV_ELEMENT_ENUM kind) {
  // Both ends are excluded. The generic element is the upper bound, so a name that the catalogue
  // does not know fails this test, and the helpers below then answer 0 or false for it.
  return kind > DEV_ELEMENT_INVALID && kind < dsym_get_generic_dev_element_enum();
}

// Kinds looked up by text let rows be described even when the catalogue lacks the kind: the lookup
// then gives the generic element, which is_real_kind turns away.
DEV_ELEMENT_ENUM kind_named(const char* name) { return cut_get_dev_element_enum_by_name(name); }

// Sums are kept in 64 bits and narrowed here, because the row and gauge functions take int. A sum
// of 3,000,000,000 becomes 2,147,483,647 instead of wrapping to a negative number.
int saturated(int64_t value) {
  return static_cast<int>(
      std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// An unknown kind yields 0 without asking the device, and the text formatting treats 0 available
// as having no percentage.
int available(DEV_ELEMENT_ENUM kind) { return is_real_kind(kind) ? CUT_RPT_UTILITY::get_dev_elements_available(kind) : 0; }

int count_of(const CUT_ATOM_COUNTER& counter, DEV_ELEMENT_ENUM kind) {
  return is_real_kind(kind) ? counter.get_count_of(kind) : 0;
}

// Adds in 64 bits and saturates once at the end, so a large partial sum cannot overflow. A kind
// listed twice would be counted twice.
template <typename RANGE>
int sum_of_counts(const CUT_ATOM_COUNTER& counter, const RANGE& kinds) {
  int64_t total = 0;
  for (DEV_ELEMENT_ENUM kind : kinds) total += count_of(counter, kind);
  return saturated(total);
}

// Whether the device describes the kind.
bool has(const DEV_BASIC_INFO& info, DEV_ELEMENT_ENUM kind) {
  // Asks whether the device lists the kind, not how many it has; a listed kind may still have none
  // available, which is why some rows also test the number.
  return is_real_kind(kind) && info.get_element_by_enum(kind) != nullptr;
}

template <typename RANGE>
bool has_any(const DEV_BASIC_INFO& info, const RANGE& kinds) {
  return std::any_of(std::begin(kinds), std::end(kinds), [&](DEV_ELEMENT_ENUM kind) { return has(info, kind); });
}

// Looks at the leading entries of an array, so count must not exceed the array's length.
bool has_any_of_first(const DEV_BASIC_INFO& info, const DEV_ELEMENT_ENUM* kinds, size_t count) {
  return std::any_of(kinds, kinds + count, [&](DEV_ELEMENT_ENUM kind) { return has(info, kind); });
}

// ---- the RAM estimator ----
std::mutex g_estimator_mutex;
// Read and written under g_estimator_mutex. The panel code gets at it through
// cut_rpt_ram_estimator_path, which hands out a copy.
std::string g_estimator_dir;                   // "" : beside libatomkit
std::set<std::string> g_estimator_paths_kept;  // paths whose first load stays in place

// Empty on purpose: only its address is used, to find the directory of the module that contains
// this code.
void estimator_anchor() {}

// The estimator's block count for the netlist; false with `why` when it cannot be had.
bool estimate_block_rams(const DEV_DEVICE& device, CDB_ATOM_NETLIST* netlist, const std::string& revision_name,
                         int* blocks, std::string* why) {
  // Must stay ahead of the lock below. The path function takes the same mutex, and std::mutex is
  // not recursive, so calling it with the lock held would block this thread for good.
  const std::string path = platform::cut_rpt_ram_estimator_path();
  if (path.empty()) {
    *why = thr_drl_get_error();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(g_estimator_mutex);
    // A path is pinned once, and its handle is deliberately not unloaded. If the load fails,
    // nothing is recorded, so the next call tries again.
    if (g_estimator_paths_kept.count(path) == 0) {
      // The first load stays for the rest of the process.
      if (thr_drl_load(path) != nullptr) g_estimator_paths_kept.insert(path);
    }
  }
  // A load of its own for this call, paired with the unload on both ways out below. Together with
  // the pinned first load this keeps the library in place between calls. The mutex is already
  // released, so estimates do not wait for each other here.
  THR_DRL_HANDLE handle = thr_drl_load(path);
  if (handle == nullptr) {
    *why = thr_drl_get_error();
    return false;
  }
  const auto entry = reinterpret_cast<RAMEST_GET_MEAB_ESTIMATE_FN>(thr_drl_find_function(handle, RAMEST_ENTRY_POINT_NAME));
  if (entry == nullptr) {
    *why = thr_drl_get_error();
    // The reason is fetched before the unload so that it describes the failed lookup, and the
    // unload gives back the handle that this call took.
    thr_drl_unload(handle);
    return false;
  }
  *blocks = entry(device.get_basic_info(), netlist, std::string(revision_name));
  thr_drl_unload(handle);
  return true;
}

// ---- the typical device ----
// Destroys, when the writer returns, the typical device the writer made current.
class TYPICAL_DEVICE_GUARD {
 public:
  TYPICAL_DEVICE_GUARD() = default;
  ~TYPICAL_DEVICE_GUARD() {
    // Runs on every way out of the writer, early returns included. Without set_made it does
    // nothing, so a device that was already current is left alone.
    if (m_made) DMGR_UTILITY::destroy_device();
  }
  // A copy would destroy the device a second time, so copying is ruled out.
  TYPICAL_DEVICE_GUARD(const TYPICAL_DEVICE_GUARD&) = delete;
  TYPICAL_DEVICE_GUARD& operator=(const TYPICAL_DEVICE_GUARD&) = delete;
  void set_made() { m_made = true; }
  bool made() const { return m_made; }

 private:
  bool m_made = false;
};

// Closes the profiling bin when the writer returns.
class PROFILE_BIN_GUARD {
 public:
  // Keeps the pointer and not a copy of the text, so the name has to outlive the guard; the writer
  // passes a string literal.
  explicit PROFILE_BIN_GUARD(const char* name) : m_name(name) {
    GEN_PROFILE_BINS::open_with_tag("CUT", name, std::numeric_limits<int>::max(), "Reports");
  }
  ~PROFILE_BIN_GUARD() { GEN_PROFILE_BINS::close(m_name); }
  PROFILE_BIN_GUARD(const PROFILE_BIN_GUARD&) = delete;
  PROFILE_BIN_GUARD& operator=(const PROFILE_BIN_GUARD&) = delete;

 private:
  const char* m_name;
};

const char* status_text(CUT_PROCESSING_STATUS status) {
  switch (status) {
    case CUT_PROCESSING_IN_PROGRESS:
      return RDB_IN_PROGRESS;
    case CUT_PROCESSING_SUCCESSFUL:
      return RDB_SUCCESSFUL;
    case CUT_PROCESSING_FAILED:
      return RDB_FAILED;
    case CUT_PROCESSING_ANALYZED:
      return RDB_ANALYZED;
  }
  MSG_INTERNAL_ERROR::report("Invalid Status", "CUT", "cut_rpt_summary_panel", __LINE__);
}

// The number of atoms placed at a PLL whose PLL output is connected; one task per atom.
int count_connected_plls(const std::vector<CDB_ATOM_NODE*>& atoms) {
  // Worker threads add to this one counter, so it has to be atomic. Relaxed order is enough,
  // because parallel_for_each returns only after the tasks are done and the total is read after
  // that.
  std::atomic<int> total{0};
  tbb::task_group_context context;
  tbb::parallel_for_each(
      atoms.begin(), atoms.end(),
      [&](const CDB_ATOM_NODE* atom) {
        // Cheap test first: atoms placed elsewhere are dropped before their terminals are looked
        // up.
        if (atom->get_location_element() != static_cast<CDB_DEV_ELEMENT>(k_pll_kind)) return;
        const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(k_pll_output_port, 0);
        // An atom without that output port does not count, nor does one whose port is left
        // unconnected.
        if (out != nullptr && cdb_is_connected(out, CDB_TRAVERSE::FLATTEN)) total.fetch_add(1, std::memory_order_relaxed);
      },
      context);
  return total.load();
}

// The logic-utilization rows (ALMs, virtual pins) of a netlist.
void write_logic_block(RDB_SUMMARY_TABLE_OBJECT* summary, CUT_SUMMARY_TYPE type, DEV_FAMILY_ENUM family,
                       const ROWS_TO_DISPLAY& rows, CMP_FACADE* facade, CDB_ATOM_NETLIST* netlist,
                       CUT_PROCESSING_STATUS status, CUT_RPT_REPORT_MODE mode, const CUT_RPT_ALE_COUNT* ale_counts,
                       int virtual_io_atoms) {
  CUT_PANEL_ASSERT_TEXT(facade != nullptr, "facade_for_alm_reporting");
  // Lets the usage exceed what the device has. After a failed run the excess is what the reader
  // needs to see, and for a synthesis estimate it shows that the design may not fit.
  const bool show_overflow = status == CUT_PROCESSING_FAILED || rows.synthesis_estimate;
  const bool from_placer = CUT_RPT_ATOM_LOCATIONS::did_placer_store_block_locations();
  // Placer data win: clustering is considered only when the placer stored nothing, so exactly one
  // of the three source flags is true.
  const bool from_cluster = !from_placer && CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations();
  const bool faked = !from_placer && !from_cluster;
  // With no stored locations the numbers would be made up, which is accepted for the synthesis
  // estimate alone. For the other kinds the ALM and virtual pin rows are left out, and the caller
  // goes on with the register row.
  if (faked && !rows.synthesis_estimate) return;
  // Counted only for the rows that read them: a pass over the whole netlist.
  CUT_RPT_ATOM_STATS atom_stats(netlist, family);

  cut_debug_line("%s", "Creating a Logic report with the following characteristics:");
  cut_debug_line("\tData from cluster: %d, Data faked: %d, Data from placer: %d", from_cluster ? 1 : 0,
                 faked ? 1 : 0, from_placer ? 1 : 0);
  const CUT_RPT_ALE_ARCH_INFO arch = CUT_RPT_ALE_UTIL(true).get_ale_arch_info();
  // Works on a copy, because the statistics call below gets a pointer to it, while the caller's
  // counts are shared by the stage and flow panels. Without given counts they are made here, faked
  // only if nothing was stored.
  CUT_RPT_ALE_COUNT counts = ale_counts != nullptr ? *ale_counts : count_ales_from_locations(netlist, facade, faked);
  // The difficulty is asked for only when the data come from clustering; the && keeps the call
  // from running on placed or faked data.
  const bool fill_labs = from_cluster && cut_rpt_whitespace_tracker.get_clustering_difficulty_of_atoms(netlist) == 3;
  CUT_ALE_UTILIZATION_STATISTICS statistics;
  cut_rpt_whitespace_tracker.get_logic_utilization_stats(statistics, netlist, &atom_stats, &counts, fill_labs, false);
  CUT_RPT_LOGIC_UTILIZATION logic;
  logic.collect_counts(counts, statistics);
  // ALMs are derived from LABs. 2,000 LABs of 10 ALEs each give 20,000, multiplied in 64 bits
  // before narrowing.
  const int available_alms = saturated(int64_t{available(k_lab_kind)} * arch.ales_per_lab);
  // Without clustering data from this run, an ALM row already in the panel is kept rather than
  // overwritten. The synthesis estimate is exempt and replaces it.
  const bool keep_existing_row =
      !CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations() && !rows.synthesis_estimate;
  write_logic_utilization_row(summary, type, logic, available_alms, show_overflow, keep_existing_row, mode);
  if (type == CUT_SUMMARY_FIT) write_virtual_pin_rows(summary, virtual_io_atoms, available_alms);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Texts, rows and gauges

std::string format_with_thousands_separators(int value) {
  // Works on the digits as text, so the sign is split off without negating the value. A comma goes
  // in wherever the number of digits still to come is a multiple of three: -1234567 has seven
  // digits, gets commas after the first and the fourth, and reads -1,234,567.
  const std::string digits = gen_itoa(value, 10);
  const size_t first_digit = !digits.empty() && digits[0] == '-' ? 1 : 0;
  std::string out = digits.substr(0, first_digit);
  const size_t count = digits.size() - first_digit;
  for (size_t i = 0; i < count; ++i) {
    if (i != 0 && (count - i) % 3 == 0) out += ',';
    out += digits[first_digit + i];
  }
  return out;
}

std::string format_used_of_available(int used, int available, bool percent_only) {
  const std::string used_text = format_with_thousands_separators(used);
  // Nothing to divide by. The percent-only form then reads as not applicable, and the long form
  // shows the used number alone, so 1234 used of 0 gives 1,234.
  if (available == 0) return percent_only ? std::string(RDB_NOT_APPLICABLE) : used_text;
  const double percent = static_cast<double>(used) / static_cast<double>(available) * 100.0;
  // Rounded half up and cut toward zero; shares beyond the int range are shown at its ends.
  const double half_up = std::clamp(percent + 0.5, static_cast<double>(std::numeric_limits<int>::min()),
                                    static_cast<double>(std::numeric_limits<int>::max()));
  // The cast cuts toward zero after 0.5 was added: 1,234 of 5,000 is 24.68, becomes 25.18 and then
  // 25. The clamp comes first because casting a double outside the int range is undefined.
  const int rounded = static_cast<int>(half_up);
  // A small but real use should not read as 0 %. 3 of 1,000 is 0.3 and prints as < 1 %, while 0
  // used prints as 0 %.
  const bool below_one = used != 0 && percent < 1.0;
  if (percent_only) return below_one ? cut_safe_printf_text("< 1 %%") : cut_safe_printf_text("%d %%", rounded);
  const std::string available_text = format_with_thousands_separators(available);
  if (below_one) return cut_safe_printf_text("%s / %s ( < 1 %% )", used_text, available_text);
  return cut_safe_printf_text("%s / %s ( %d %% )", used_text, available_text, rounded);
}

// Returns a raw pointer that the caller owns. In add_usage_row and in the memory bits row it goes
// straight into add_or_update_gauge, which takes it over.
RDB_GAUGES_DATA_ELEMENT* make_gauge_element(const std::string& key, int used, int available) {
  auto* element = new RDB_GAUGES_DATA_ELEMENT(key, false, 0, available, used, false);
  CUT_PANEL_ASSERT_TEXT(element != nullptr, "gauge_element != NULL");
  return element;
}

void add_or_update_gauge(RDB_SUMMARY_TABLE_OBJECT* summary, const std::string& key, const std::string& name,
                         RDB_GAUGES_DATA_ELEMENT* element) {
  // Takes ownership at once, so the element is freed when it merely updates a stored gauge or
  // finds no room. Callers must not use the pointer afterwards.
  std::unique_ptr<RDB_GAUGES_DATA_ELEMENT> incoming(element);
  CUT_PANEL_ASSERT_TEXT(incoming != nullptr, "gauge_element != NULL");
  CUT_PANEL_ASSERT_TEXT(summary != nullptr, "summary != 0");
  RDB_GAUGES_OBJECT* gauges = summary->get_gauges();
  // The gauge list is made with the first gauge of a panel and reused by later ones.
  if (gauges == nullptr) {
    gauges = new RDB_GAUGES_OBJECT("Testing Gauges", RDB_MAX_GAUGES);
    summary->set_gauges(gauges);
  }
  CUT_PANEL_ASSERT_TEXT(summary->get_gauges() != nullptr, "gauge_list != NULL");
  int first_empty = -1;
  for (int slot = 0; slot < RDB_MAX_GAUGES; ++slot) {
    RDB_GAUGES_DATA_ELEMENT* stored = gauges->get_data_at(slot);
    if (stored == nullptr) {
      // Remembers the first gap but keeps looking, since the matching gauge may sit in a later
      // slot; taking the gap right away could leave two gauges for one row.
      if (first_empty < 0) first_empty = slot;
      continue;
    }
    // Matches on the key or on the shown name, so a gauge stored under either is found; set_name
    // below then leaves it under the name.
    if (stored->get_name() != key && stored->get_name() != name) continue;
    // New values are taken when the used count changed or the available count grew. A stored 10 of
    // 100 stays as it is when 10 of 80 comes in, but is replaced by 12 of 80.
    if (incoming->get_available() > stored->get_available() || incoming->get_used() != stored->get_used())
      stored->copy_values_from(*incoming);
    stored->set_name(name);
    return;
  }
  // A full list keeps its elements; the row goes without a gauge.
  if (first_empty >= 0) gauges->set_data_at(first_empty, incoming.release());
}

void add_usage_row(RDB_SUMMARY_TABLE_OBJECT* summary, const std::string& key, int used, int available) {
  const std::string text = format_used_of_available(used, available, false);
  // Gauge and row are stored under the same key, which keeps the bar and the text of one resource
  // together.
  add_or_update_gauge(summary, key, key, make_gauge_element(key, used, available));
  rdb_set_summary_data(summary, key, text);
}

void add_element_kinds_row(const CUT_ATOM_COUNTER& counter, RDB_SUMMARY_TABLE_OBJECT* summary, const std::string& key,
                           std::vector<DEV_ELEMENT_ENUM> kinds) {
  // Summed in 64 bits over the kinds, since several large counts go into one row.
  int64_t total_available = 0;
  for (DEV_ELEMENT_ENUM kind : kinds) {
    if (!is_real_kind(kind)) continue;
    // For three named kinds the available number is derived from the user channels of the first
    // one rather than from their own element counts.
    const DEV_ELEMENT_ENUM channel_kind = kind_named("IPBRIMTOP_VYTOP_WRAP");
    if (is_real_kind(channel_kind) && kind == channel_kind) {
      total_available += CUT_RPT_UTILITY::get_user_hssi_channels_available(channel_kind);
    } else if (is_real_kind(channel_kind) &&
               (kind == kind_named("RK_HSSI_ELANE_MAC_1CH") || kind == kind_named("RK_HSSI_PCIE_CTL"))) {
      // Four channels make one unit of these kinds, rounded down: 30 channels give 7.
      total_available += CUT_RPT_UTILITY::get_user_hssi_channels_available(channel_kind) / 4;
    } else {
      // Other kinds are counted directly, and so are the two above when the catalogue does not
      // know the channel kind.
      total_available += CUT_RPT_UTILITY::get_dev_elements_available(kind);
    }
  }
  // No row is written for something the device does not offer, even if the counter found atoms of
  // the kind. A row that already exists keeps its old text.
  if (total_available <= 0) return;
  add_usage_row(summary, key, sum_of_counts(counter, kinds), saturated(total_available));
}

void add_element_kinds_row(const CUT_ATOM_COUNTER& counter, RDB_SUMMARY_TABLE_OBJECT* summary, const std::string& key,
                           DEV_ELEMENT_ENUM kind) {
  add_element_kinds_row(counter, summary, key, std::vector<DEV_ELEMENT_ENUM>{kind});
}

void write_logic_utilization_row(RDB_SUMMARY_TABLE_OBJECT* summary, CUT_SUMMARY_TYPE type,
                                 const CUT_RPT_LOGIC_UTILIZATION& logic, int available_alms, bool show_overflow,
                                 bool keep_existing_row, CUT_RPT_REPORT_MODE mode) {
  CUT_PANEL_ASSERT_TEXT(summary != nullptr, "summary != 0");
  // The synthesis summary overrides this choice on the next line, so the report mode matters only
  // for the other summary kinds.
  int value = mode == CUT_RPT_REPORT_MODE_FAST_PRESERVATION ? logic.get_used_ales() : logic.get_needed_ales();
  if (type == CUT_SUMMARY_SYN) value = logic.get_synth_estimate();
  const std::string key = type == CUT_SUMMARY_SYN ? RDB_LOGIC_UTILIZATION_ESTIMATE_IN_ALMS : RDB_LOGIC_UTILIZATION_IN_ALMS;
  // Caps the shown use unless overflow is wanted. With 1,050 needed of 1,000 the row reads 1,000 /
  // 1,000 ( 100 % ); with show_overflow it reads 1,050 / 1,000 ( 105 % ). An unknown total of 0
  // does not cap, or the use would drop to 0.
  if (value > available_alms && !show_overflow && available_alms > 0) value = available_alms;
  // With 0 ALMs available this asks for the percent-only form, which turns into the not-applicable
  // text instead of a bare number.
  const std::string text = format_used_of_available(value, available_alms, available_alms == 0);
  // Three cases: a total logic usage row is replaced under the new key, a panel with neither row
  // gets a new one, and an existing ALM row is replaced. The keep flag stops both replacements but
  // not the first insertion.
  if (summary->find_row(RDB_TOTAL_LOGIC_USAGE) != nullptr) {
    if (!keep_existing_row) rdb_replace_summary_data(summary, RDB_TOTAL_LOGIC_USAGE, key, text);
  } else if (summary->find_row(RDB_LOGIC_UTILIZATION_IN_ALMS) == nullptr) {
    rdb_set_summary_data(summary, key, text);
  } else if (!keep_existing_row) {
    rdb_replace_summary_data(summary, RDB_LOGIC_UTILIZATION_IN_ALMS, key, text);
  }
}

void write_virtual_pin_rows(RDB_SUMMARY_TABLE_OBJECT* summary, int virtual_io_count, int available_alms) {
  // The rows appear from 1,000 virtual pins on, and only with a known ALM total and virtual pins
  // not ignored in reports.
  if (virtual_io_count >= 1000 && available_alms > 0 && !CUT_RPT_ATOM_STATS::should_virtual_ios_be_ignored_for_all_reporting()) {
    rdb_set_summary_data(summary, RDB_LOGIC_UTILIZATION_WARNING,
                         "A large number of ALMs contain virtual pins and count towards logic utilization");
    rdb_set_summary_data(summary, RDB_NUM_ALMS_CONTAINING_VPINS,
                         format_used_of_available((virtual_io_count + 2) / 2, available_alms, false));
    return;
  }
  CUT_PANEL_ASSERT_TEXT(summary != nullptr, "summary != 0");
  for (const char* key : {RDB_LOGIC_UTILIZATION_WARNING, RDB_NUM_ALMS_CONTAINING_VPINS}) {
    // Clears rows left by an earlier write whose condition no longer holds. Rows that are not
    // there are not created just to be empty.
    if (summary->find_row(key) != nullptr) rdb_set_summary_data(summary, key, "");
  }
}

// ---------------------------------------------------------------------------------------------------
// Panel lookup, rows to display, counts

SUMMARY_PANEL find_or_create_summary_panel(RDB_FOLDER_OBJECT& folder, CUT_SUMMARY_TYPE type) {
  // The summary kinds a panel is made for: stage word and the debug line of the lookup.
  static constexpr struct {
    CUT_SUMMARY_TYPE type;
    const char* stage_word;
    const char* debug_line;
  } k_kinds[] = {
      {CUT_SUMMARY_FLOW, "Flow", "Summary Type is SUMMARY_FLOW"},
      {CUT_SUMMARY_FIT, RDB_FITTER, "Summary Type is SUMMARY_FIT"},
      {CUT_SUMMARY_POW, RDB_POWER_ANALYZER, "Summary Type is SUMMARY_POW"},
      {CUT_SUMMARY_GENERATE_WPX_FILE, RDB_WPX_FILE_GENERATOR, "Summary Type is SUMMARY_GENERATE_WPX_FILE"},
      {CUT_SUMMARY_FFC, RDB_FFC, "Summary Type is SUMMARY_FFC"},
      {CUT_SUMMARY_SYN, RDB_TECHNOLOGY_MAPPER2, "Summary Type is SUMMARY_SYN"},
  };
  SUMMARY_PANEL panel;
  // Also tells whether the table had a matching entry: still null after the loop means that the
  // summary kind has no panel.
  const char* debug_line = nullptr;
  for (const auto& kind : k_kinds) {
    if (kind.type != type) continue;
    panel.stage_word = kind.stage_word;
    debug_line = kind.debug_line;
  }
  CUT_PANEL_ASSERT_TEXT(debug_line != nullptr, "unsupported type");
  panel.is_stage_panel = type != CUT_SUMMARY_FLOW;
  // The FFC panel is plainly named Summary, yet its stage word is still used for the status row.
  panel.name = type == CUT_SUMMARY_FFC ? std::string("Summary") : std::string(panel.stage_word) + " Summary";
  cut_debug_line("%s", debug_line);
  panel.summary = rdb_find_summary_by_name(panel.name, folder);
  if (panel.summary == nullptr) {
    panel.summary = rdb_create_summary_object(panel.name);
    cut_debug_line("Couldn't find %s, so creating (%s) panel.", panel.name, panel.name);
    // A new table joins the folder at once, so the next lookup by the same name finds it and later
    // writes update it.
    folder.add_object(panel.summary);
  } else {
    cut_debug_line("Found (%s) panel.", panel.name);
  }
  return panel;
}

ROWS_TO_DISPLAY get_rows_to_display(const DEV_DEVICE* device, CUT_SUMMARY_TYPE type, DEV_FAMILY_ENUM family) {
  ROWS_TO_DISPLAY rows;
  const DEV_BASIC_INFO* info = device != nullptr ? device->get_basic_info() : nullptr;
  // Without a device description nothing can be decided, so the default set of rows goes back,
  // before the family is even looked at.
  if (info == nullptr) return rows;
  rows.macrocells = has(*info, k_macrocell_kind);
  // A device that lists its LABs but not their ALMs still has its logic counted in ALMs (ALEs per LAB).
  rows.logic_utilization = has(*info, k_alm_kind) || has(*info, k_lab_kind);
  rows.memory_bits = rows.block_rams = has(*info, k_block_ram_kind) || has(*info, k_second_ram_kind);
  rows.dsp_blocks = has(*info, k_dsp_block_kind) || has(*info, k_second_dsp_kind);
  // Needs a count above zero as well, so a device that lists the kind with none available gets no
  // row.
  rows.dib_channels = has(*info, k_dib_channel_kind) && available(k_dib_channel_kind) > 0;
  rows.dsp_kind_a = has(*info, k_dsp_kind_a);
  rows.dsp_kind_b = has(*info, k_dsp_kind_b);
  // Kinds asked for by name may be unknown to the catalogue; has_any then reads them as absent.
  const DEV_ELEMENT_ENUM named_tx[] = {kind_named("IPBRIMTOP_VYTOP_WRAP"), kind_named("RK_HSSI_ELANE_MAC_1CH"),
                                       kind_named("RK_HSSI_PCIE_CTL"), kind_named("SOC_HPS")};
  const bool pll_kind = has(*info, k_pll_kind);
  // The family decides the wording of the HSSI rows, the kinds that stand for receivers,
  // transmitters and PLLs, and how PLLs are counted. A new family needs its own case here, or the
  // default branch reports an internal error.
  switch (static_cast<int>(family)) {
    case 15:
    case 54:
      rows.hssi_channel_rx_wording = rows.hssi_channel_tx_wording = true;
      rows.hssi_receivers = has(*info, k_rx_pma_kind);
      rows.hssi_transmitters = has(*info, k_tx_pma_kind);
      rows.pll_detailed = true;
      // Either the plain PLL kind or one of the leading further kinds is enough to bring up the
      // PLL row.
      rows.plls = pll_kind || has_any_of_first(*info, k_further_pll_kinds, k_dravon_pll_presence_kinds);
      break;
    case 52:
    case 28:
    case 29:
      rows.hssi_channel_rx_wording = rows.hssi_channel_tx_wording = true;
      rows.hssi_receivers = has_any(*info, k_rx_group);
      rows.hssi_transmitters = has_any(*info, k_tx_group) || has_any(*info, named_tx);
      rows.pll_detailed = true;
      rows.plls = pll_kind || has_any_of_first(*info, k_further_pll_kinds, k_other_pll_presence_kinds);
      rows.esram = has(*info, k_esram_kind);
      rows.uib = has(*info, kind_named("HBMC"));
      break;
    case 44:
      rows.hssi_receivers = has_any(*info, k_rx_group);
      rows.hssi_transmitters = has_any(*info, k_tx_group);
      rows.plls = pll_kind || has_any_of_first(*info, k_further_pll_kinds, k_other_pll_presence_kinds);
      rows.esram = has(*info, k_esram_kind);
      break;
    default:
      MSG_INTERNAL_ERROR::report("unsupported device", "CUT", "cut_rpt_summary_panel", __LINE__);
  }
  rows.vhr_receivers = has(*info, k_transceiver_rx_kind);
  rows.vhr_transmitters = has(*info, k_transceiver_tx_kind);
  rows.dlls = has(*info, k_dll_kind);
  rows.ufms = has(*info, k_ufm_kind);
  rows.hvica_core = has(*info, kind_named("HVICA_CORE"));
  // These summaries show no resource rows. They start again from a default set with pins switched
  // off and carry over just the wording and PLL flags. The family switch has run by then, so an
  // unsupported family is reported for them as well.
  if (type == CUT_SUMMARY_POW || type == CUT_SUMMARY_GENERATE_WPX_FILE || type == CUT_SUMMARY_FFC) {
    ROWS_TO_DISPLAY none;
    none.pins = false;
    none.hssi_channel_rx_wording = rows.hssi_channel_rx_wording;
    none.hssi_channel_tx_wording = rows.hssi_channel_tx_wording;
    none.pll_detailed = rows.pll_detailed;
    return none;
  }
  // Synthesis runs before placement, so memory, pin, transceiver and PLL rows are switched off.
  // The macrocell, logic, DSP and DIB flags stay as found, with logic and DSP marked as estimates.
  if (type == CUT_SUMMARY_SYN) {
    rows.synthesis_estimate = rows.dsp_estimate = true;
    rows.memory_bits = rows.block_rams = false;
    rows.hssi_receivers = rows.vhr_receivers = rows.hssi_transmitters = rows.vhr_transmitters = false;
    rows.plls = rows.dlls = rows.ufms = rows.pins = false;
    rows.esram = rows.uib = rows.hvica_core = false;
  }
  return rows;
}

// Picks the best locations there are: placement, then clustering, then made-up ones if allowed.
// With none of these the counts come back empty, and a caller cannot tell that from a design
// without logic, so it should check the stored-location flags first.
CUT_RPT_ALE_COUNT count_ales_from_locations(CDB_ATOM_NETLIST* netlist, CMP_FACADE* facade, bool allow_fake) {
  CUT_RPT_ALE_COUNT counts;
  CUT_RPT_ATOM_LOCATIONS locations(netlist);
  if (CUT_RPT_ATOM_LOCATIONS::did_placer_store_block_locations()) {
    locations.get_locations_from_placed_netlist();
  } else if (CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations()) {
    locations.get_locations_from_clustered_netlist();
  } else if (allow_fake) {
    locations.generate_fake_locations_for_estimation(true);
  } else {
    return counts;
  }
  counts.update_ale_counts_from_placement(netlist, &locations, facade->get_family(), facade->get_hdb());
  return counts;
}

int count_virtual_io_atoms(const CDB_ATOM_NETLIST* netlist) {
  // Returns before the netlist is touched, so a null netlist trips the assertion only when virtual
  // pins are reported.
  if (CUT_RPT_ATOM_STATS::should_virtual_ios_be_ignored_for_all_reporting()) return 0;
  CUT_PANEL_ASSERT_TEXT(netlist != nullptr, "netlist!=0");
  int count = 0;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    CUT_PANEL_ASSERT_TEXT(atom != nullptr, "atom!=0");
    // Legality is asked first because the bit does not apply to every atom; the test is made only
    // where it does.
    if (atom->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO) && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO)) ++count;
  }
  return count;
}

// ---------------------------------------------------------------------------------------------------
// The panel writer

void update_summary(RDB_FOLDER_OBJECT& folder, CUT_SUMMARY_TYPE type, DEV_FAMILY_ENUM family,
                    DEV_FAMILY_ENUM user_family, int part, const std::string& revision_name,
                    const HDB_NAMESPACE* design_namespace, DISPLAY_UNTESTED_LINES display_untested,
                    CMP_FACADE* facade_for_alm_reporting, CDB_ATOM_NETLIST* netlist, CUT_PROCESSING_STATUS status,
                    CUT_RPT_REPORT_MODE mode, CUT_RPT_ALE_COUNT* ale_counts) {
  // Declared first and so destroyed last: the profile bin is still open while the typical device
  // is destroyed.
  PROFILE_BIN_GUARD profile("CUT_RPT_UTILITY::update_summary");
  CUT_PANEL_ASSERT_TEXT(display_untested == DISPLAY_UNTESTED_LINES::OFF || facade_for_alm_reporting != nullptr,
                        "display_untested == DISPLAY_UNTESTED_LINES::OFF || facade_for_alm_reporting != nullptr");
  // Value 0 is what the member update_summary passes. It admits the logic and register rows and
  // the use of the RAM estimator further down.
  const bool untested_lines_on = static_cast<int>(display_untested) == 0;
  const SUMMARY_PANEL panel = find_or_create_summary_panel(folder, type);
  RDB_SUMMARY_TABLE_OBJECT* summary = panel.summary;

  // The device; a typical one made here stays current until the writer returns.
  TYPICAL_DEVICE_GUARD typical;
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  // A device that is already current is used as it is. If no typical one can be made, device stays
  // null, and the rows that need it are skipped or fall back on defaults.
  if (device == nullptr) {
    if (DMGR_UTILITY::create_typical_device(user_family)) {
      cut_debug_line("Created typical device for %s.", dstr_get_user_string(user_family));
      typical.set_made();
      device = DMGR_UTILITY::get_current_device();
    } else {
      cut_debug_line("Unable to create typical device for %s.", dstr_get_user_string(user_family));
    }
  }
  const ROWS_TO_DISPLAY rows = get_rows_to_display(device, type, family);

  // Header rows.
  const char* status_word = status_text(status);
  std::string status_value = status_word;
  // Only the flow panel adds the word in front; a stage panel shows the bare failure text after
  // its own stage word.
  if (!panel.is_stage_panel && status == CUT_PROCESSING_FAILED) status_value = std::string("Flow ") + RDB_FAILED;
  rdb_set_summary_data(summary, std::string(panel.stage_word) + " " + RDB_STATUS,
                       status_value + " - " + gen_get_current_date_and_time());
  rdb_set_summary_data(summary, ver_get_ostrel_product_name() + " Version",
                       (ver_is_beta() ? std::string("(Beta) ") : std::string()) + ver_get_full_version_for_reports(true));
  rdb_set_summary_data(summary, RDB_REVISION_NAME, revision_name);
  // A design loaded from a snapshot that names no top-level entity gets no row, as a panel without a
  // design name space.
  const HDB_INSTANCE_NAME* root = design_namespace != nullptr ? design_namespace->get_rooted_at() : nullptr;
  if (root != nullptr && !root->get_entity().empty())
    rdb_set_summary_data(summary, RDB_TOP_LEVEL_ENTITY_NAME, root->get_entity());
  rdb_set_summary_data(summary, RDB_FAMILY, dstr_get_user_string(user_family));
  // A running stage gets its header rows and nothing else. What follows describes a finished
  // result.
  if (status == CUT_PROCESSING_IN_PROGRESS) return;

  cut_debug_line("Updating fields on (%s) panel", panel.name);
  CUT_RPT_UTILITY::set_summary_panel_timing_power_device_status(summary, part, user_family, type);
  // The timing, power and device rows above need no netlist. From here on the rows count atoms.
  if (netlist == nullptr) return;

  const int virtual_io_atoms = count_virtual_io_atoms(netlist);
  const bool zelo_registers = platform::cut_zelo::is_core_or_periphery_zelo_support_family(user_family);
  std::vector<CDB_ATOM_NODE*> atoms;
  // Only a first guess at the size: the loop below walks the flattened netlist, and the vector
  // grows if that holds more atoms than the local level.
  atoms.reserve(netlist->size(CDB_TRAVERSE::LOCAL));
  // One flat list serves the register count, the RAM bit count and the PLL count, which needs a
  // range it can split among threads.
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) atoms.push_back(atom);

  if (untested_lines_on && rows.logic_utilization) {
    write_logic_block(summary, type, family, rows, facade_for_alm_reporting, netlist, status, mode, ale_counts,
                      virtual_io_atoms);
    // The register row also when the ALM rows were left out.
    rdb_set_summary_data(summary, zelo_registers ? RDB_TOTAL_DEDICATED_LOGIC_REGISTERS : RDB_TOTAL_REGISTERS,
                         cut_safe_printf_text("%d", CUT_RPT_UTILITY::get_registers_used(atoms)));
  }

  CUT_ATOM_COUNTER counter;
  // Fills the counter that the element rows below read, so it has to run before them.
  counter.count_used_resources(netlist);

  if (rows.macrocells) {
    add_usage_row(summary, RDB_TOTAL_MACROCELLS, CUT_RPT_UTILITY::get_logic_elements_used(counter),
                  CUT_RPT_UTILITY::get_logic_elements_available());
  }
  if (rows.pins) {
    add_usage_row(summary, RDB_TOTAL_PINS, CUT_RPT_UTILITY::get_user_pins_used(netlist),
                  CUT_RPT_UTILITY::get_user_pins_available());
    if (DEV_FAMILY_MANAGER().test_trait_of(user_family, DEV_FAMILY_TRAIT_HAS_VIRTUAL_PINS) &&
        !CUT_RPT_ATOM_STATS::should_virtual_ios_be_ignored_for_all_reporting())
      add_usage_row(summary, RDB_TOTAL_VIRTUAL_PINS, virtual_io_atoms, 0);
  }
  if (rows.memory_bits) {
    std::string key;
    const int used = CUT_RPT_UTILITY::get_ram_bits_used(atoms, key);
    // The key comes back from the call above through the reference. The general memory key is
    // renamed to the block memory one before the text and the gauge use it, so that both agree.
    if (key == RDB_TOTAL_MEMORY_BITS) key = RDB_TOTAL_BLOCK_MEMORY_BITS;
    const int bits_available = CUT_RPT_UTILITY::get_ram_bits_available();
    std::string text = format_used_of_available(used, bits_available, false);
    int gauge_available = bits_available;
    if ((device == nullptr || typical.made()) && used != 0 && used > bits_available) {
      gauge_available = used;
      if (bits_available != 0) text += std::string(" ") + RDB_PRE_PACKED_COUNT;
    }
    add_or_update_gauge(summary, key, key, make_gauge_element(key, used, gauge_available));
    rdb_set_summary_data(summary, key, text);
  }
  if (rows.block_rams && device != nullptr) {
    int small_blocks = 0;
    int blocks = 0;
    int large_blocks = 0;
    CUT_RPT_UTILITY::get_memory_block_counts(netlist, device, &small_blocks, &blocks, &large_blocks);
    bool known = true;
    // No blocks found in the netlist may just mean that the memory is not mapped to blocks yet, so
    // the estimator is asked. If it finds none either, 0 is shown as a known result.
    if (blocks == 0 && untested_lines_on) {
      std::string why;
      known = estimate_block_rams(*device, netlist, revision_name, &blocks, &why);
      if (!known) cut_debug_line("The RAM estimator cannot be used: %s", why);
    }
    if (known) {
      add_usage_row(summary, RDB_TOTAL_BLOCK_RAMS, blocks, available(k_block_ram_kind));
    } else {
      // A failed estimate must not look like a design without RAM, so the row says not applicable
      // instead of 0.
      rdb_set_summary_data(summary, RDB_TOTAL_BLOCK_RAMS, RDB_NOT_APPLICABLE);
    }
  }
  if (rows.dsp_blocks || rows.dsp_kind_a || rows.dsp_kind_b) {
    // With 10 atoms on DSP blocks, 6 on MAC elements, 2 recoverable by dense merging, 3 of the
    // first floating-point kind and 1 of the second, the row shows 10 + 6 - 2 + 3 + 1 = 18 used.
    // The sum is kept in 64 bits and narrowed when the row is written.
    int64_t used = int64_t{sum_of_counts(counter, k_dsp_block_used_kinds)} -
                   CUT_RPT_UTILITY::get_recoverable_dsp_count_by_dense_merging(netlist) +
                   count_of(counter, k_dsp_kind_a);
    if (rows.dsp_kind_b) used += count_of(counter, k_dsp_kind_b);
    add_usage_row(summary, rows.dsp_estimate ? RDB_DSP_ESTIMATED_HLES : RDB_DSP_HLES, saturated(used),
                  available(k_dsp_block_kind));
  }
  if (rows.esram) add_element_kinds_row(counter, summary, RDB_TOTAL_ESRAM, k_esram_kind);
  if (rows.uib) add_element_kinds_row(counter, summary, RDB_TOTAL_UIB, kind_named("HBMC"));
  if (rows.dib_channels && device != nullptr)
    add_usage_row(summary, RDB_TOTAL_DIB_CHANNELS, count_of(counter, k_dib_channel_kind), available(k_dib_channel_kind));

  // The wording flag changes the row's key, while the numbers come from the same calls either way.
  if (rows.hssi_receivers && CUT_RPT_UTILITY::get_vl_rx_pma_available() > 0) {
    add_usage_row(summary, rows.hssi_channel_rx_wording ? "Total HSSI RX channels" : "Total HSSI PMA RX Deserializers",
                  CUT_RPT_UTILITY::get_vl_rx_pma_used(counter), CUT_RPT_UTILITY::get_vl_rx_pma_available());
  }
  if (rows.hssi_receivers && !rows.hssi_channel_rx_wording)
    add_element_kinds_row(counter, summary, "Total HSSI PMA RX ATT Deserializers", k_att_deserializer_kind);
  if (rows.vhr_receivers) {
    add_usage_row(summary, RDB_TOTAL_VHR_RXS, CUT_RPT_UTILITY::get_vhr_rxs_used(counter),
                  CUT_RPT_UTILITY::get_vhr_rxs_available());
  }
  // Same key, kind and counter as the row written for HSSI receivers, so a device with both
  // receiver flags gets the same text again and not a second figure.
  if (rows.vhr_receivers && !rows.hssi_channel_rx_wording)
    add_element_kinds_row(counter, summary, "Total HSSI PMA RX ATT Deserializers", k_att_deserializer_kind);
  if (rows.hssi_transmitters && CUT_RPT_UTILITY::get_vl_tx_pma_available() > 0) {
    add_usage_row(summary, rows.hssi_channel_tx_wording ? "Total HSSI TX channels" : "Total HSSI PMA TX Serializers",
                  CUT_RPT_UTILITY::get_vl_tx_pma_used(counter), CUT_RPT_UTILITY::get_vl_tx_pma_available());
  }
  if (rows.hssi_transmitters) {
    // These calls may list kinds that the device lacks: add_element_kinds_row writes nothing when
    // none are available.
    add_element_kinds_row(counter, summary, "Total HSSI J-Tiles", k_j_tile_kind);
    add_element_kinds_row(counter, summary, "Total HSSI K-Tile Channels", k_k_tile_channel_kind);
    add_element_kinds_row(counter, summary, "Total KVD Transceiver Channels", kind_named("IPBRIMTOP_VYTOP_WRAP"));
    add_element_kinds_row(counter, summary, "Total HSSI Ethernet Channels", kind_named("RK_HSSI_ELANE_MAC_1CH"));
    // Two kinds in braces select the overload that takes a vector, so both go into one row. On a
    // device with 2 of the first and 32 user channels, the available number is 2 + 32 / 4 = 10.
    add_element_kinds_row(counter, summary, "Total HSSI PCIEs", {k_pcie_kind, kind_named("RK_HSSI_PCIE_CTL")});
    add_element_kinds_row(counter, summary, "Total HSSI HPS", {k_hps_kind, kind_named("SOC_HPS")});
    const int hps_available = CUT_RPT_UTILITY::get_element_available(k_hps_available_kind);
    if (hps_available > 0) {
      // The number of parts in use is reduced to one: seven occupied interfaces still mean a
      // single HPS. This write uses the same key as the HPS row above and comes later, so its
      // numbers are the ones that count.
      const int hps_parts = count_of(counter, k_hps_available_kind) + sum_of_counts(counter, k_hps_part_kinds);
      add_usage_row(summary, "Total HSSI HPS", hps_parts >= 1 ? 1 : hps_parts, hps_available);
    }
    // The braces hold two pointers, which cannot become element kinds, so the vector is built from
    // the range between them rather than from two items.
    add_element_kinds_row(counter, summary, "Total HSSI EHIPs", {std::begin(k_ehip_kinds), std::end(k_ehip_kinds)});
    add_element_kinds_row(counter, summary, "Total HSSI M-Tiles", kind_named("HSSI_K4277R"));
    add_element_kinds_row(counter, summary, "Total HSSI N-Tiles", kind_named("HSSI_K4278R"));
    add_element_kinds_row(counter, summary, "Total HSSI W-Tiles", kind_named("HSSI_K6689R"));
    add_element_kinds_row(counter, summary, "Total HSSI Standalone ZOEKs", kind_named("HSSI_W5372V"));
  }
  if (rows.vhr_transmitters && CUT_RPT_UTILITY::get_vhr_txs_available() > 0) {
    add_usage_row(summary, RDB_TOTAL_VHR_TXS, CUT_RPT_UTILITY::get_vhr_txs_used(counter),
                  CUT_RPT_UTILITY::get_vhr_txs_available());
  }
  if (rows.plls) {
    int64_t used = 0;
    int64_t plls_available = 0;
    if (rows.pll_detailed) {
      // Atoms on the plain PLL kind count only if their clock output is connected, while those on
      // the further kinds count as soon as they are placed. The two sets do not overlap, because
      // DEV_ELEMENT_PLL is not among the further kinds.
      used = int64_t{sum_of_counts(counter, k_further_pll_kinds)} + count_connected_plls(atoms);
      for (DEV_ELEMENT_ENUM kind : k_further_pll_kinds) plls_available += available(kind);
      plls_available += available(k_pll_kind);
    } else {
      // The simple form takes the counter's number for the plain PLL kind as it is, without
      // looking at connections.
      used = count_of(counter, k_pll_kind);
      plls_available = available(k_pll_kind);
    }
    // No row appears when the device has no PLLs, even though the used count has been worked out
    // by then.
    if (plls_available > 0) add_usage_row(summary, RDB_TOTAL_PLLS, saturated(used), saturated(plls_available));
  }
  if (rows.dlls) add_element_kinds_row(counter, summary, RDB_TOTAL_DLLS, k_dll_kind);
  if (rows.ufms) {
    add_usage_row(summary, RDB_UFMS, CUT_RPT_UTILITY::get_ufm_blocks_used(netlist),
                  CUT_RPT_UTILITY::get_ufm_blocks_available());
  }
  if (rows.hvica_core) add_element_kinds_row(counter, summary, "Total HVICA_CORE", kind_named("HVICA_CORE"));
}

}  // namespace CUT_RPT_SUMMARY_PANEL_DETAILS

// ---------------------------------------------------------------------------------------------------
// The members of the report utility

void CUT_RPT_UTILITY::update_summaries(RDB_FOLDER_OBJECT& flow_folder, RDB_FOLDER_OBJECT& stage_folder,
                                       CUT_SUMMARY_TYPE type, CUT_PROCESSING_STATUS status, CUT_RPT_REPORT_MODE mode,
                                       bool count_ales) {
  // The flow panel is written by the second call below, so passing it as the stage kind would
  // write flow contents into the stage folder.
  KORVAN_ASSERT_MODULE_TEXT(type != CUT_SUMMARY_FLOW, "CUT", "summary_type != CUT_SUMMARY_FLOW");
  CUT_RPT_ALE_COUNT counts;
  // Null tells the panels that no counts were made. It points at the local object otherwise, which
  // outlives both calls.
  CUT_RPT_ALE_COUNT* given = nullptr;
  // Counts are made once from stored locations; with none stored each panel counts what it may
  // (the synthesis estimate packs the design itself) rather than take all-zero counts for real.
  if (count_ales && (CUT_RPT_ATOM_LOCATIONS::did_placer_store_block_locations() ||
                     CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations())) {
    counts = CUT_RPT_SUMMARY_PANEL_DETAILS::count_ales_from_locations(m_atom_netlist, m_facade, false);
    given = &counts;
  }
  // Both panels get the same status, mode and counts, so their logic rows rest on the same numbers
  // and the netlist is not counted twice for them.
  update_summary(stage_folder, type, m_facade, m_atom_netlist, status, mode, given);
  update_summary(flow_folder, CUT_SUMMARY_FLOW, m_facade, m_atom_netlist, status, mode, given);
}

void CUT_RPT_UTILITY::update_summary(RDB_FOLDER_OBJECT& folder, CUT_SUMMARY_TYPE type, CMP_FACADE* facade,
                                     CDB_ATOM_NETLIST* netlist, CUT_PROCESSING_STATUS status, CUT_RPT_REPORT_MODE mode,
                                     CUT_RPT_ALE_COUNT* ale_counts) {
  KORVAN_ASSERT_MODULE_TEXT(facade != nullptr, "CUT", "facade != NULL");
  // May be null; the writer then leaves out the top-level entity row.
  const HDB_NAMESPACE* design_namespace = facade->get_hdb();
  const std::string revision_name = facade->get_revision_name();
  const int part = facade->get_part();
  // The facade keeps one family: the user's family is the family of the compilation.
  const DEV_FAMILY_ENUM user_family = facade->get_family();
  const DEV_FAMILY_ENUM family = facade->get_family();
  CUT_RPT_SUMMARY_PANEL_DETAILS::update_summary(folder, type, family, user_family, part, revision_name, design_namespace,
                                                CUT_RPT_SUMMARY_PANEL_DETAILS::DISPLAY_UNTESTED_LINES{}, facade, netlist,
                                                status, mode, ale_counts);
}

// ---------------------------------------------------------------------------------------------------
// Where the estimator is

namespace platform {

// Affects estimates that look up the path afterwards. An empty string goes back to the directory
// of this code's own module, and a library already pinned under another path stays loaded.
void cut_rpt_set_ram_estimator_dir(const std::string& dir) {
  std::lock_guard<std::mutex> lock(CUT_RPT_SUMMARY_PANEL_DETAILS::g_estimator_mutex);
  CUT_RPT_SUMMARY_PANEL_DETAILS::g_estimator_dir = dir;
}

// Copies the directory under the lock and lets go before asking the loader, so the mutex is not
// held during that call. The caller must not hold it either.
std::string cut_rpt_ram_estimator_path() {
  std::string dir;
  {
    std::lock_guard<std::mutex> lock(CUT_RPT_SUMMARY_PANEL_DETAILS::g_estimator_mutex);
    dir = CUT_RPT_SUMMARY_PANEL_DETAILS::g_estimator_dir;
  }
  if (dir.empty())
    dir = thr_drl_module_dir(reinterpret_cast<const void*>(&CUT_RPT_SUMMARY_PANEL_DETAILS::estimator_anchor));
  // Empty means that the directory could not be found; estimate_block_rams takes it as a failure
  // and does not try to load a bare file name.
  if (dir.empty()) return std::string();
  return dir + "/" + RAMEST_LIBRARY_FILE_NAME;
}

}  // namespace platform
