// The summary panels of a compilation report: the stage's own panel and the flow summary panel,
// key/value tables whose resource rows read "used / available ( percent % )" and carry a gauge.
#pragma once

// Overview
//   The tool chain reaches the writer through CUT_RPT_UTILITY::update_summaries (both panels of a
//   stage) and CUT_RPT_UTILITY::update_summary (one panel); the writer is update_summary below:
//       update_summary(folder, CUT_SUMMARY_FIT, family, user_family, part, revision, name_space,
//                      DISPLAY_UNTESTED_LINES{}, facade, netlist, CUT_PROCESSING_SUCCESSFUL, mode, nullptr);
//   It finds (or creates and adds to the folder) the panel of the summary kind, writes the status,
//   version, revision, top-level entity and family rows, and, once the stage is no longer in
//   progress, the timing, power and device rows and one row per resource the current device offers.
//
//   Texts: numbers carry thousands separators after their sign ("-1,234"); a usage text is
//   "1,234 / 5,678 ( 22 % )", "3 / 1,000 ( < 1 % )" below one per cent of a used count that is not
//   0, the used number alone when nothing is available (or "N/A" when only a percentage is asked
//   for).
//
//   Gauges: a panel's gauge list ("Testing Gauges", RDB_MAX_GAUGES slots) gets one element per usage
//   row, named by the row's key. A row written again merges into the element of its name: the new
//   values replace the stored ones when the used count changed or more is available. With every
//   slot taken by other names the row is written without a gauge.
//
//   The block-RAM row of a netlist that has placed no RAM block yet takes the block count of the
//   RAM estimator (atomkit/ramest), loaded by full path from the directory of libatomkit. The first
//   use leaves one load of it in place for the rest of the process; each use loads and unloads it
//   once more around its one call. A library that cannot be loaded (or lacks its entry point) gives
//   the row the not-applicable text and a debug line saying why.
//
//   A typical device made because no device was current stays current until the writer returns,
//   then it is destroyed, so that every row reads a live device.
//
// Threads: one panel update at a time per process (the report database, the device manager and the
// process-wide whitespace and location records have no locks). The PLL count runs on the task
// scheduler and adds to one atomic total.

#include <string>
#include <vector>

#include "cut_rpt_ale_count.h"
#include "cut_rpt_utility.h"
#include "platform/catalog/dev_elements.h"
#include "platform/device/dev_enums.h"

class CDB_ATOM_NETLIST;
class CMP_FACADE;
class CUT_ATOM_COUNTER;
class CUT_RPT_LOGIC_UTILIZATION;
class DEV_DEVICE;
class HDB_NAMESPACE;
class RDB_FOLDER_OBJECT;
class RDB_GAUGES_DATA_ELEMENT;
class RDB_SUMMARY_TABLE_OBJECT;

namespace CUT_RPT_SUMMARY_PANEL_DETAILS {

// 0 (the value CUT_RPT_UTILITY::update_summary passes) shows the ALM rows and runs the RAM
// estimator; every value other than OFF needs a facade.
enum class DISPLAY_UNTESTED_LINES : int { OFF = 1 };

// The panel of one call.
struct SUMMARY_PANEL {
  RDB_SUMMARY_TABLE_OBJECT* summary = nullptr;  // owned by the folder
  bool is_stage_panel = false;                  // false only for the flow panel
  std::string name;
  const char* stage_word = nullptr;  // "Flow" or the stage's report word
};

// Which resource rows the device offers.
struct ROWS_TO_DISPLAY {
  bool macrocells = false;
  bool logic_utilization = false;
  bool synthesis_estimate = false;  // ALM rows without stored locations, no clamping of the logic row
  bool memory_bits = false;
  bool block_rams = false;
  bool dsp_blocks = false;
  bool dsp_estimate = false;  // the DSP row uses the estimate key
  bool dib_channels = false;
  bool dsp_kind_a = false;
  bool hssi_receivers = false;
  bool vhr_receivers = false;
  bool hssi_transmitters = false;
  bool vhr_transmitters = false;
  bool plls = false;
  bool dlls = false;
  bool ufms = false;
  bool pins = true;
  bool hssi_channel_rx_wording = false;  // receivers worded in channels, no ATT rows
  bool hssi_channel_tx_wording = false;
  bool esram = false;
  bool uib = false;
  bool pll_detailed = false;  // the PLL row counts every PLL kind
  bool dsp_kind_b = false;
  bool hvica_core = false;
};

// ---- the panel writer ----
void update_summary(RDB_FOLDER_OBJECT& folder, CUT_SUMMARY_TYPE type, DEV_FAMILY_ENUM family,
                    DEV_FAMILY_ENUM user_family, int part, const std::string& revision_name,
                    const HDB_NAMESPACE* design_namespace, DISPLAY_UNTESTED_LINES display_untested,
                    CMP_FACADE* facade_for_alm_reporting, CDB_ATOM_NETLIST* netlist, CUT_PROCESSING_STATUS status,
                    CUT_RPT_REPORT_MODE mode, CUT_RPT_ALE_COUNT* ale_counts);

SUMMARY_PANEL find_or_create_summary_panel(RDB_FOLDER_OBJECT& folder, CUT_SUMMARY_TYPE type);
ROWS_TO_DISPLAY get_rows_to_display(const DEV_DEVICE* device, CUT_SUMMARY_TYPE type, DEV_FAMILY_ENUM family);
// ALE counts from the placed, else the clustered locations, else (when allowed) a made-up packing
// that registers its whitespace records; all 0 when none of these exists.
CUT_RPT_ALE_COUNT count_ales_from_locations(CDB_ATOM_NETLIST* netlist, CMP_FACADE* facade, bool allow_fake);
// Virtual IO atoms of the FLATTEN walk; 0 when virtual IOs are hidden from all reports.
int count_virtual_io_atoms(const CDB_ATOM_NETLIST* netlist);

// ---- texts, rows and gauges ----
std::string format_with_thousands_separators(int value);
std::string format_used_of_available(int used, int available, bool percent_only);
// A new element (key, not highlighted, no warning, available, used, shown), owned by the caller.
RDB_GAUGES_DATA_ELEMENT* make_gauge_element(const std::string& key, int used, int available);
// Takes `element`: merges it into the stored element named `key` or `name` (which is then named
// `name`), else stores it in the first empty slot, else destroys it.
void add_or_update_gauge(RDB_SUMMARY_TABLE_OBJECT* summary, const std::string& key, const std::string& name,
                         RDB_GAUGES_DATA_ELEMENT* element);
void add_usage_row(RDB_SUMMARY_TABLE_OBJECT* summary, const std::string& key, int used, int available);
// A usage row summed over element kinds, written only when something is available. Kinds the
// catalogue does not know occupy nothing.
void add_element_kinds_row(const CUT_ATOM_COUNTER& counter, RDB_SUMMARY_TABLE_OBJECT* summary, const std::string& key,
                           std::vector<DEV_ELEMENT_ENUM> kinds);
void add_element_kinds_row(const CUT_ATOM_COUNTER& counter, RDB_SUMMARY_TABLE_OBJECT* summary, const std::string& key,
                           DEV_ELEMENT_ENUM kind);
void write_logic_utilization_row(RDB_SUMMARY_TABLE_OBJECT* summary, CUT_SUMMARY_TYPE type,
                                 const CUT_RPT_LOGIC_UTILIZATION& logic, int available_alms, bool show_overflow,
                                 bool keep_existing_row, CUT_RPT_REPORT_MODE mode);
void write_virtual_pin_rows(RDB_SUMMARY_TABLE_OBJECT* summary, int virtual_io_count, int available_alms);

}  // namespace CUT_RPT_SUMMARY_PANEL_DETAILS

namespace platform {

// Where the panel looks for the RAM estimator: "" (the default) is the directory of libatomkit;
// tests point it elsewhere.
void cut_rpt_set_ram_estimator_dir(const std::string& dir);
// The full path the panel loads the estimator from.
std::string cut_rpt_ram_estimator_path();

}  // namespace platform
