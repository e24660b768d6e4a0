// The stage and flow summary panels: which rows a device and a summary kind get, the header rows,
// the status texts, the typical device, the RAM estimator (present, absent, its estimates), the
// same bytes for any number of threads, and the internal errors of broken calls.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "atomkit/ramest/ramest_wrapper_sys.h"
#include "atomkit/report/cut_rpt_summary_panel.h"
#include "cut_ram_util.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_utility.h"
#include "cut_rpt_whitespace_tracker.h"
#include "platform/base/gen_date_time.h"
#include "platform/base/thr_loader.h"
#include "platform/base/ver_strings.h"
#include "platform/base/cfg_switches.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "platform/report/rdb_report.h"
#include "tests/atomkit/report/test_cut_rpt_designs.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

namespace P = CUT_RPT_SUMMARY_PANEL_DETAILS;
using platform::test::internal_error_text;
using platform::test::NETLIST_BUILDER;

// The shipped parts the panels are checked on.
constexpr int k_pelgar_part = 5202;  // PG80-P400-I2
// Status rows end in " - " and this text, so the expected values can be written out whole. The
// fixture's m_date holds the clock at it for the length of a test; without that the status rows,
// and the golden files that contain them, would differ from run to run.
constexpr char k_date[] = "Tue Dec 15 20:21:06 2026";

// A facade over a one-revision project in a temporary directory.
struct PROJECT {
  // Declared before the facade on purpose: members are destroyed in reverse order, so the facade
  // goes first and the directory it was opened from is removed only after it.
  platform::test::SCOPED_TEMP_DIR dir{"cut_rpt_panel"};
  std::unique_ptr<CMP_FACADE> facade;
  // A constructor cannot use the ASSERT macros, which return from the function, so a failed write
  // or open is recorded with EXPECT and leaves the facade null. Tests that build a PROJECT
  // therefore assert project.facade before they use it.
  explicit PROJECT(DEV_FAMILY_ENUM family = DEV_FAMILY_PELGAR, int part = k_pelgar_part) {
    EXPECT_TRUE(platform::kpf_write_project_file(dir.path("chip.kpf"), {"chip", {"chip"}, "chip"}, nullptr));
    std::string error;
    facade = CMP_FACADE::open(dir.dir().string(), "chip", "", &error);
    EXPECT_TRUE(facade) << error;
    if (facade) {
      // The family and the part are set on the open facade, not written to the project file. The
      // defaults match the shipped part that most tests also make the current device, so that the
      // facade and the device agree.
      facade->set_family(family);
      facade->set_part(part);
    }
  }
};

// The process-wide records the panel reads start empty in every test.
class SummaryPanel : public ::testing::Test {
 protected:
  // The records are cleared before a test as well as after it, so a test does not depend on what
  // ran earlier in the same process, inside this fixture or outside it.
  void SetUp() override {
    msg_initialize();
    reset();
  }
  // Undoes what a test may have changed for the whole process: the records, the estimator's
  // directory and the debug switches. It belongs here and not at the end of the test bodies,
  // because a failed ASSERT leaves the body at once while TearDown still runs.
  void TearDown() override {
    reset();
    platform::cut_rpt_set_ram_estimator_dir("");
    platform::msg_debug_reset();
  }
  // Static and callable from a test body, because several tests loop over designs, families or
  // thread counts and need empty records at the start of each pass. The greedy statistics matter
  // most there: one panel update can leave them set, and the next update would then start from
  // different input.
  static void reset() {
    cut_rpt_whitespace_tracker.clear();
    CUT_RPT_ATOM_LOCATIONS::clear_process_wide_locations();
    cut_rpt_greedy_stats = CUT_RPT_GREEDY_STATS();  // the estimate's packing sets it
  }
  // A member and not a local of SetUp, so the clock is already fixed when SetUp runs and is
  // released only after TearDown.
  platform::SCOPED_FIXED_DATE_AND_TIME m_date{k_date};
};

// The panel's rows as "key=value" texts, in order.
std::vector<std::string> rows_of(const RDB_SUMMARY_TABLE_OBJECT& summary) {
  // Comparing this list checks the order of the rows and the absence of extra ones, which looking
  // up single keys with value_of cannot do. It reads the first two cells of a row, so it needs
  // rows of at least two cells.
  std::vector<std::string> out;
  for (const RDB_ROW& row : summary.get_rows()) out.push_back(row[0]->get_text() + "=" + row[1]->get_text());
  return out;
}

// Turns both kinds of absence into text: "(no panel)" when the lookup of the panel failed and "(no
// row)" when the panel lacks the key. Case tables can then list a missing row as an ordinary
// expected value, and a missing panel fails with a readable message instead of a null dereference.
std::string value_of(const RDB_SUMMARY_TABLE_OBJECT* summary, const std::string& key) {
  if (summary == nullptr) return "(no panel)";
  const std::string* value = summary->get_data(key);
  return value != nullptr ? *value : "(no row)";
}

// Puts the expected row together from the build's own version functions, so the tests hold for any
// version and for beta builds as well. For a beta build the row reads the product name, "
// Version=(Beta) " and then the full version.
std::string version_row() {
  return ver_get_ostrel_product_name() + " Version=" + (ver_is_beta() ? "(Beta) " : "") +
         ver_get_full_version_for_reports(true);
}

// A Pelgar RAM block atom of the given logical size (sizes of 0 are left unset).
CDB_ATOM_NODE* ram(NETLIST_BUILDER& b, const std::string& name, unsigned width, unsigned depth) {
  // The atom gets one clock and one bit of port A data output, and no location, so it counts as a
  // logical RAM but not as a placed block. The sizes are written through the current CGA
  // interface, which is why the callers hold a CGA_SCOPED_FAMILY before they call this.
  CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, name, {{DB_CLOCK0, 0}}, {{DB_PORT_A_DATA_OUT, 0}});
  const CGA_INTERFACE* cga = cga_current_interface();
  // Leaving a size unset is a case of its own: the estimator tests use it for RAMs that must need
  // no blocks, such as 0 x 100 and 100 x 0.
  if (width != 0) {
    EXPECT_TRUE(cga->set_uint_data(atom, CGA_UINT_LOGICAL_RAM_WIDTH, width));
  }
  if (depth != 0) {
    EXPECT_TRUE(cga->set_uint_data(atom, CGA_UINT_LOGICAL_RAM_DEPTH, depth));
  }
  return atom;
}

// ---------------------------------------------------------------------------------------------------
// Rows to display

// The flags that are set, by name.
std::string flags_of(const P::ROWS_TO_DISPLAY& r) {
  // Joins the names of the set flags with single spaces, in the fixed order of the calls below.
  // The expected strings in the tests must list their flags in that same order. With no flag set
  // the result is empty, as for the fast-forward panel on Yuldrin.
  std::string out;
  const auto add = [&](bool on, const char* name) {
    // The separator goes in front of a name and only once something has been written, so the text
    // has no leading or trailing space.
    if (on) out += std::string(out.empty() ? "" : " ") + name;
  };
  add(r.macrocells, "macrocells");
  add(r.logic_utilization, "logic");
  add(r.synthesis_estimate, "synthesis_estimate");
  add(r.memory_bits, "memory_bits");
  add(r.block_rams, "block_rams");
  add(r.dsp_blocks, "dsp");
  add(r.dsp_estimate, "dsp_estimate");
  add(r.dib_channels, "dib");
  add(r.dsp_kind_a, "dsp_a");
  add(r.hssi_receivers, "hssi_rx");
  add(r.vhr_receivers, "vhr_rx");
  add(r.hssi_transmitters, "hssi_tx");
  add(r.vhr_transmitters, "vhr_tx");
  add(r.plls, "plls");
  add(r.dlls, "dlls");
  add(r.ufms, "ufms");
  add(r.pins, "pins");
  add(r.hssi_channel_rx_wording, "rx_wording");
  add(r.hssi_channel_tx_wording, "tx_wording");
  add(r.esram, "esram");
  add(r.uib, "uib");
  add(r.pll_detailed, "pll_detailed");
  add(r.dsp_kind_b, "dsp_b");
  add(r.hvica_core, "hvica");
  return out;
}

// A made-up device with just enough elements to switch rows on or off. Its DIB wrapper is present
// with a count of 0, so no expected list contains "dib". Its only PLL is the LC PLL, which is why
// "plls" appears for Pelgar, Halvrin and Yuldrin but not for Dravon and Tavik10GX.
const char* const k_rows_device = R"({
"format": "korvan-device",
"version": 1,
"family": "PELGAR",
"device": "SR1",
"elements": [
  {"element": "ALM", "int": {"COUNT": 20}},
  {"element": "LAB", "int": {"COUNT": 2}},
  {"element": "MACROCELL", "int": {"COUNT": 4}},
  {"element": "LARGE_EAB", "int": {"COUNT": 1, "BITS": 1024}},
  {"element": "FP_MAC", "int": {"COUNT": 2}},
  {"element": "MAC", "int": {"COUNT": 2}},
  {"element": "DIB_DIB_IO_WRP", "int": {"COUNT": 0}},
  {"element": "RX_PMA", "int": {"COUNT": 2}},
  {"element": "VTILE_XCVR", "int": {"COUNT": 1}},
  {"element": "HSSI_TX", "int": {"COUNT": 1}},
  {"element": "HSSI_PMA_LC_PLL", "int": {"COUNT": 1}},
  {"element": "DLL", "int": {"COUNT": 1}},
  {"element": "ESRAM", "int": {"COUNT": 1}},
  {"element": "HBMC", "int": {"COUNT": 1}}
]
}
)";

// One device is queried under many kinds and families, so a difference between two expected lists
// comes from the arguments and not from the hardware. Later blocks switch to devices with a single
// element, to show which element alone is enough for a row.
TEST_F(SummaryPanel, RowsFollowTheDeviceTheFamilyAndTheKind) {
  std::string error;
  auto device = platform::test::one_part_device("PELGAR", "SR1", 9721, k_rows_device, &error);
  ASSERT_TRUE(device) << error;
  // The flags shared by the fit and flow cases on this device. The synthesis case is spelled out
  // on its own because it drops memory_bits and block_rams and puts two estimate flags between the
  // others.
  const std::string common = "macrocells logic memory_bits block_rams dsp dsp_a";
  const struct {
    CUT_SUMMARY_TYPE type;
    DEV_FAMILY_ENUM family;
    std::string flags;
  } cases[] = {
      // Pelgar: the receiver group (a J-tile kind), the transmitter group (a J-tile kind), four PLL
      // kinds of presence (the fourth here), ESRAM and UIB.
      {CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR,
       common + " hssi_rx hssi_tx vhr_tx plls dlls pins rx_wording tx_wording esram uib pll_detailed"},
      {CUT_SUMMARY_FLOW, DEV_FAMILY_HALVRIN,
       common + " hssi_rx hssi_tx vhr_tx plls dlls pins rx_wording tx_wording esram uib pll_detailed"},
      {CUT_SUMMARY_FIT, DEV_FAMILY_HALVRIN_SX,
       common + " hssi_rx hssi_tx vhr_tx plls dlls pins rx_wording tx_wording esram uib pll_detailed"},
      // Dravon: only the PMA kinds and three PLL kinds of presence (the LC PLL is the fourth).
      {CUT_SUMMARY_FIT, DEV_FAMILY_DRAVON, common + " hssi_rx vhr_tx dlls pins rx_wording tx_wording pll_detailed"},
      {CUT_SUMMARY_FIT, DEV_FAMILY_TAVIK10GX, common + " hssi_rx vhr_tx dlls pins rx_wording tx_wording pll_detailed"},
      // Yuldrin: channel groups, plain wording, no UIB.
      {CUT_SUMMARY_FIT, DEV_FAMILY_YULDRIN, common + " hssi_rx hssi_tx vhr_tx plls dlls pins esram"},
      // Power, power-estimation file and fast-forward panels: no resource rows.
      {CUT_SUMMARY_POW, DEV_FAMILY_PELGAR, "rx_wording tx_wording pll_detailed"},
      {CUT_SUMMARY_GENERATE_WPX_FILE, DEV_FAMILY_PELGAR, "rx_wording tx_wording pll_detailed"},
      {CUT_SUMMARY_FFC, DEV_FAMILY_YULDRIN, ""},
      // Synthesis: estimates, no memory, transceiver, clock or pin rows.
      {CUT_SUMMARY_SYN, DEV_FAMILY_PELGAR,
       "macrocells logic synthesis_estimate dsp dsp_estimate dsp_a rx_wording tx_wording pll_detailed"},
  };
  // The whole set is compared as one string, so a flag that is wrongly on fails the test just like
  // one that is missing.
  for (const auto& c : cases) {
    EXPECT_EQ(flags_of(P::get_rows_to_display(device.get(), c.type, c.family)), c.flags)
        << c.type << " " << c.family;
  }
  // Without a device only the pin row is asked for. Even the wording and detailed PLL flags stay
  // off, although Pelgar sets them for panels that have no resource rows at all.
  EXPECT_EQ(flags_of(P::get_rows_to_display(nullptr, CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR)), "pins");
  // The DIB channel row needs the element and at least one channel of it.
  for (int channels : {0, 1, 2}) {
    // With counts of 0, 1 and 2, the first device has the element but no channels and must not get
    // the row. It separates "the element exists" from "there is something to count".
    const std::string text =
        R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "SD1", "elements": [)"
        R"({"element": "DIB_DIB_IO_WRP", "int": {"COUNT": )" +
        std::to_string(channels) + "}}]}\n";
    auto dib = platform::test::one_part_device("PELGAR", "SD1", 9723, text, &error);
    ASSERT_TRUE(dib) << error;
    // Ownership of the device moves into the scope object here, so the call below reads it back
    // through current.get(); the moved-from pointer must not be used again.
    platform::SCOPED_CURRENT_DEVICE current(std::move(dib));
    EXPECT_EQ(P::get_rows_to_display(current.get(), CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR).dib_channels,
              channels > 0)
        << channels;
  }
  // An HPS alone gives the transmitter rows of the Pelgar and Halvrin families, not of Yuldrin.
  {
    // The processor system is the only element, so any transceiver flag in the result can only
    // come from it. On Pelgar it yields hssi_tx but not vhr_tx, so the two transmitter flags are
    // decided separately.
    const std::string text =
        R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "SD1", "elements": [)"
        R"({"element": "SOC_HPS", "int": {"COUNT": 1}}]})"
        "\n";
    auto hps = platform::test::one_part_device("PELGAR", "SD1", 9723, text, &error);
    ASSERT_TRUE(hps) << error;
    EXPECT_EQ(flags_of(P::get_rows_to_display(hps.get(), CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR)),
              "hssi_tx pins rx_wording tx_wording pll_detailed");
    // On Yuldrin the wording and detailed PLL flags are gone too: they follow the family argument,
    // not the device, which is the same object as in the check above.
    EXPECT_EQ(flags_of(P::get_rows_to_display(hps.get(), CUT_SUMMARY_FIT, DEV_FAMILY_YULDRIN)), "pins");
  }
  // The logic rows need the ALM element or the LABs (whose ALMs the device's ALEs per LAB give).
  for (const char* elements :
       {R"({"element": "ALM", "int": {"COUNT": 20}})", R"({"element": "LAB", "int": {"COUNT": 2}})",
        R"({"element": "FF", "int": {"COUNT": 2}})"}) {
    const std::string text =
        std::string(
            R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "SD1", "elements": [)") +
        elements + "]}\n";
    auto logic = platform::test::one_part_device("PELGAR", "SD1", 9723, text, &error);
    ASSERT_TRUE(logic) << error;
    // The expectation is derived from the element's text: only the "FF" entry contains that name,
    // so the ALM and LAB devices must give the logic row and the flip-flop device, the
    // counterexample, must not.
    EXPECT_EQ(P::get_rows_to_display(logic.get(), CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR).logic_utilization,
              std::string(elements).find("\"FF\"") == std::string::npos)
        << elements;
  }
  // Reuses the full device from the top of the test, so the family is the only thing that can be
  // refused.
  EXPECT_EQ(internal_error_text([&] { P::get_rows_to_display(device.get(), CUT_SUMMARY_FIT, DEV_FAMILY_ARDEN); }),
            "unsupported device");
}

// ---------------------------------------------------------------------------------------------------
// Header rows, statuses, lookup

TEST_F(SummaryPanel, InProgressWritesTheHeaderRowsOnly) {
  // A current device and a netlist are both supplied although the expected panel has no device or
  // resource rows. This shows that the in-progress status alone holds those rows back, not a lack
  // of data.
  platform::SCOPED_CURRENT_DEVICE device(k_pelgar_part);
  ASSERT_NE(device.get(), nullptr);
  NETLIST_BUILDER b("top");
  b.lut("l", 2);
  const platform::SCOPED_DESIGN_ROOT root;
  HDB_NAME_MGR names;
  HDB_NAMESPACE* ns = names.create_namespace("chip");
  // Gives the root of the namespace its entity name. The "Top-level Entity Name" row must show
  // this text and not the name "top" that the netlist was built with.
  ns->get_rooted_at()->set_entity("chip_top", "work");
  RDB_FOLDER_OBJECT folder("Fitter");
  P::update_summary(folder, CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR, DEV_FAMILY_PELGAR, k_pelgar_part, "rev_a", ns,
                    P::DISPLAY_UNTESTED_LINES::OFF, nullptr, &b.netlist(), CUT_PROCESSING_IN_PROGRESS,
                    CUT_RPT_REPORT_MODE_NORMAL, nullptr);
  const RDB_SUMMARY_TABLE_OBJECT* summary = folder.find_summary("Fitter Summary");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(rows_of(*summary), (std::vector<std::string>{std::string("Fitter Status=In Progress - ") + k_date,
                                                          version_row(), "Revision Name=rev_a",
                                                          "Top-level Entity Name=chip_top", "Family=Pelgar"}));
  // No resource row was written, so the panel has no gauge object at all. Code that reads gauges
  // has to allow for this null on header-only panels.
  EXPECT_EQ(summary->get_gauges(), nullptr);

  // A design whose snapshot names no top-level entity gets the panel without that row.
  ns->get_rooted_at()->set_entity("", "");
  // A new folder is used so that the update creates a new panel; in the first folder it would find
  // the old one, which already has the entity row.
  RDB_FOLDER_OBJECT other("Fitter");
  EXPECT_EQ(internal_error_text([&] {
              P::update_summary(other, CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR, DEV_FAMILY_PELGAR, k_pelgar_part,
                                "r", ns, P::DISPLAY_UNTESTED_LINES::OFF, nullptr, nullptr,
                                CUT_PROCESSING_IN_PROGRESS, CUT_RPT_REPORT_MODE_NORMAL, nullptr);
            }),
            "");
  const RDB_SUMMARY_TABLE_OBJECT* without = other.find_summary("Fitter Summary");
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(rows_of(*without), (std::vector<std::string>{std::string("Fitter Status=In Progress - ") + k_date,
                                                         version_row(), "Revision Name=r", "Family=Pelgar"}));
}

// The panel's name, the key of its status row and the status text all depend on the kind, and the
// names follow no single pattern: the fast-forward panel is called just "Summary", and a failure
// reads "Flow Failed" on the flow panel but "Failed" on the fitter's.
TEST_F(SummaryPanel, StatusTextsAndPanelNames) {
  platform::SCOPED_CURRENT_DEVICE device(k_pelgar_part);
  const struct {
    CUT_SUMMARY_TYPE type;
    CUT_PROCESSING_STATUS status;
    const char* panel;
    const char* key;
    const char* text;
  } cases[] = {
      {CUT_SUMMARY_FIT, CUT_PROCESSING_SUCCESSFUL, "Fitter Summary", "Fitter Status", "Successful"},
      {CUT_SUMMARY_FIT, CUT_PROCESSING_FAILED, "Fitter Summary", "Fitter Status", "Failed"},
      {CUT_SUMMARY_FLOW, CUT_PROCESSING_FAILED, "Flow Summary", "Flow Status", "Flow Failed"},
      {CUT_SUMMARY_FLOW, CUT_PROCESSING_ANALYZED, "Flow Summary", "Flow Status", "Analyzed"},
      {CUT_SUMMARY_POW, CUT_PROCESSING_SUCCESSFUL, "Power Analyzer Summary", "Power Analyzer Status", "Successful"},
      {CUT_SUMMARY_GENERATE_WPX_FILE, CUT_PROCESSING_IN_PROGRESS, "Power Estimation File Generator Summary",
       "Power Estimation File Generator Status", "In Progress"},
      {CUT_SUMMARY_FFC, CUT_PROCESSING_SUCCESSFUL, "Summary", "Fast Forward Compile Status", "Successful"},
      {CUT_SUMMARY_SYN, CUT_PROCESSING_ANALYZED, "Synthesis Summary", "Synthesis Status", "Analyzed"},
  };
  // Every case gets its own folder, so a panel left by an earlier case cannot be found in place of
  // the one that should be created now.
  for (const auto& c : cases) {
    RDB_FOLDER_OBJECT folder("stage");
    P::update_summary(folder, c.type, DEV_FAMILY_PELGAR, DEV_FAMILY_PELGAR, k_pelgar_part, "r", nullptr,
                      P::DISPLAY_UNTESTED_LINES::OFF, nullptr, nullptr, c.status, CUT_RPT_REPORT_MODE_NORMAL, nullptr);
    EXPECT_EQ(value_of(folder.find_summary(c.panel), c.key), std::string(c.text) + " - " + k_date) << c.panel;
    // One child means that the panel was created under the expected name and that nothing else was
    // put into the stage's folder.
    ASSERT_EQ(folder.get_children().size(), 1u) << c.panel;
  }
}

// Runs the same update twice on one folder with different revision names. The debug lines show the
// lookup taking its two paths, and the rows show that the second update replaced values instead of
// adding to them.
TEST_F(SummaryPanel, PanelIsFoundAgainAndUpdatedInPlace) {
  platform::SCOPED_CURRENT_DEVICE device(k_pelgar_part);
  platform::MSG_CAPTURE capture;
  // Without this the lookup's debug lines are not there to capture. The capture object is created
  // first so that it sees them from the first update on, and the fixture's TearDown switches the
  // messages off again.
  platform::msg_debug_enable("CUT", 2);
  RDB_FOLDER_OBJECT folder("Fitter");
  for (const char* revision : {"first", "second"}) {
    P::update_summary(folder, CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR, DEV_FAMILY_PELGAR, k_pelgar_part, revision, nullptr,
                      P::DISPLAY_UNTESTED_LINES::OFF, nullptr, nullptr, CUT_PROCESSING_SUCCESSFUL,
                      CUT_RPT_REPORT_MODE_NORMAL, nullptr);
  }
  ASSERT_EQ(folder.get_children().size(), 1u);
  const RDB_SUMMARY_TABLE_OBJECT* summary = folder.find_summary("Fitter Summary");
  EXPECT_EQ(value_of(summary, RDB_REVISION_NAME), "second");
  // Without a netlist: the header rows and the device and model rows.
  EXPECT_EQ(rows_of(*summary),
            (std::vector<std::string>{std::string("Fitter Status=Successful - ") + k_date, version_row(),
                                      "Revision Name=second", "Family=Pelgar", "Device=PG80-P400-I2",
                                      "Timing Models=Final", "Power Models=Final", "Device Status=Final"}));
  // Each update leaves three lines: the kind, the outcome of the lookup and the start of the
  // update. Only the middle line differs between the two runs, "Couldn't find" first and "Found"
  // second.
  std::vector<std::string> lines;
  for (const auto& line : capture.debug_lines()) lines.push_back(line.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"Summary Type is SUMMARY_FIT",
                                             "Couldn't find Fitter Summary, so creating (Fitter Summary) panel.",
                                             "Updating fields on (Fitter Summary) panel", "Summary Type is SUMMARY_FIT",
                                             "Found (Fitter Summary) panel.", "Updating fields on (Fitter Summary) panel"}));
}

// The messages are compared word for word. One of them is the text of the asserted condition
// itself, so rewording that condition in the code under test means changing the expectation here
// as well.
TEST_F(SummaryPanel, BrokenCallsAreInternalErrors) {
  platform::SCOPED_CURRENT_DEVICE device(k_pelgar_part);
  RDB_FOLDER_OBJECT folder("f");
  // Kind and status are taken as plain integers and cast inside, so that values the panel code
  // does not support can be passed without a cast at every call.
  const auto call = [&](int type, int status, P::DISPLAY_UNTESTED_LINES untested) {
    return internal_error_text([&] {
      P::update_summary(folder, static_cast<CUT_SUMMARY_TYPE>(type), DEV_FAMILY_PELGAR, DEV_FAMILY_PELGAR,
                        k_pelgar_part, "r", nullptr, untested, nullptr, nullptr,
                        static_cast<CUT_PROCESSING_STATUS>(status), CUT_RPT_REPORT_MODE_NORMAL, nullptr);
    });
  };
  EXPECT_EQ(call(2, 1, P::DISPLAY_UNTESTED_LINES::OFF), "unsupported type");
  EXPECT_EQ(call(4, 1, P::DISPLAY_UNTESTED_LINES::OFF), "unsupported type");
  EXPECT_EQ(call(8, 1, P::DISPLAY_UNTESTED_LINES::OFF), "unsupported type");
  EXPECT_EQ(call(1, 4, P::DISPLAY_UNTESTED_LINES::OFF), "Invalid Status");
  // A value-initialized DISPLAY_UNTESTED_LINES is not OFF, so it asks for the extra lines, and
  // those need a facade. The lambda passes a null facade, which is the combination the condition
  // forbids; other tests use the same value together with a real facade.
  EXPECT_EQ(call(1, 1, P::DISPLAY_UNTESTED_LINES{}),
            "display_untested == DISPLAY_UNTESTED_LINES::OFF || facade_for_alm_reporting != nullptr");

  PROJECT project;
  ASSERT_TRUE(project.facade);
  CUT_RPT_UTILITY utility(project.facade.get());
  RDB_FOLDER_OBJECT flow("Flow");
  // update_summaries takes a stage folder and a flow folder and updates the flow panel itself, so
  // naming the flow kind as the stage is refused.
  EXPECT_EQ(internal_error_text([&] {
              utility.update_summaries(flow, folder, CUT_SUMMARY_FLOW, CUT_PROCESSING_SUCCESSFUL,
                                       CUT_RPT_REPORT_MODE_NORMAL, false);
            }),
            "summary_type != CUT_SUMMARY_FLOW");
}

TEST_F(SummaryPanel, StagePanelComesBeforeTheFlowPanel) {
  platform::SCOPED_CURRENT_DEVICE device(k_pelgar_part);
  PROJECT project;
  ASSERT_TRUE(project.facade);
  platform::MSG_CAPTURE capture;
  platform::msg_debug_enable("CUT", 2);
  CUT_RPT_UTILITY utility(project.facade.get());
  RDB_FOLDER_OBJECT flow("Flow");
  RDB_FOLDER_OBJECT fitter("Fitter");
  // A single call with a single status serves both panels, which word it differently: the checks
  // below expect "Failed" on the fitter's panel and "Flow Failed" on the flow panel.
  utility.update_summaries(flow, fitter, CUT_SUMMARY_FIT, CUT_PROCESSING_FAILED, CUT_RPT_REPORT_MODE_NORMAL, true);
  // The order of the panels cannot be seen in the finished folders, so it is read from the debug
  // output: each update logs its kind when it looks up its panel, and keeping only those lines
  // gives the sequence.
  std::vector<std::string> lookups;
  for (const auto& line : capture.debug_lines())
    if (line.text.rfind("Summary Type is", 0) == 0) lookups.push_back(line.text);
  EXPECT_EQ(lookups, (std::vector<std::string>{"Summary Type is SUMMARY_FIT", "Summary Type is SUMMARY_FLOW"}));
  EXPECT_EQ(value_of(fitter.find_summary("Fitter Summary"), "Fitter Status"), std::string("Failed - ") + k_date);
  EXPECT_EQ(value_of(flow.find_summary("Flow Summary"), "Flow Status"), std::string("Flow Failed - ") + k_date);
  // No revision is passed to update_summaries, so this row has to come from the facade, which was
  // opened on the revision "chip".
  EXPECT_EQ(value_of(flow.find_summary("Flow Summary"), RDB_REVISION_NAME), "chip");
}

// ---------------------------------------------------------------------------------------------------
// Transceiver, hard IP and clock rows

const char* const k_transceiver_device = R"({
"format": "korvan-device",
"version": 1,
"family": "YULDRIN",
"device": "SX1",
"elements": [
  {"element": "RX_PMA", "int": {"COUNT": 2}},
  {"element": "TX_PMA", "int": {"COUNT": 3}},
  {"element": "HSSI_PMA_RX_DESER", "int": {"COUNT": 1}},
  {"element": "HSSI_RX", "int": {"COUNT": 4}},
  {"element": "HSSI_TX", "int": {"COUNT": 5}},
  {"element": "VTILE_XCVR", "int": {"COUNT": 1}},
  {"element": "HSSI_XCVR", "int": {"COUNT": 6}},
  {"element": "PCIE_HIP", "int": {"COUNT": 2}},
  {"element": "SOC_HPS", "int": {"COUNT": 1}},
  {"element": "HPS_PIN", "int": {"COUNT": 3}},
  {"element": "HSSI_EHIP_CORE", "int": {"COUNT": 1}},
  {"element": "HSSI_OV2_EHIP_CORE", "int": {"COUNT": 1}},
  {"element": "HSSI_K4277R", "int": {"COUNT": 1}},
  {"element": "HSSI_K4278R", "int": {"COUNT": 2}},
  {"element": "HSSI_K6689R", "int": {"COUNT": 3}},
  {"element": "HSSI_W5372V", "int": {"COUNT": 4}},
  {"element": "PLL", "int": {"COUNT": 2}},
  {"element": "IOPLL", "int": {"COUNT": 3}},
  {"element": "DLL", "int": {"COUNT": 1}},
  {"element": "UFM", "int": {"COUNT": 2}},
  {"element": "ESRAM", "int": {"COUNT": 2}},
  {"element": "HBMC", "int": {"COUNT": 1}}
],
"banks": ["1A"],
"pads": [{"bank": 0, "bool": {"BONDED": true, "USER_PIN": true}}]
}
)";

// The netlist uses none of the listed resources, so every used count is 0 and the totals carry the
// test. They show which elements feed a row: the EHIP total of 2 adds one core of each of the two
// EHIP kinds, and the PLL total is 2 on Yuldrin but 2 + 3 = 5 on Pelgar, where the IO PLLs count
// too.
TEST_F(SummaryPanel, TransceiverHardIpAndClockRows) {
  std::string family_text = platform::test::one_part_family_text("YULDRIN", "SX1", 9731);
  const std::string plain = "\"temperature\": \"INDUSTRIAL\"}";
  // Checked before the replace below, so that a change in the helper's generated text fails here
  // with a clear message. std::string::replace would otherwise throw on a position of npos.
  ASSERT_NE(family_text.find(plain), std::string::npos);
  // Adds model statuses to the generated part. One of the cases runs under Pelgar, which requires
  // a power model status, and the search for the end of the model rows further down relies on the
  // "Device Status" row.
  family_text.replace(family_text.find(plain), plain.size(),
                      "\"temperature\": \"INDUSTRIAL\", \"model_status\": {\"timing\": \"FINAL\", \"power\": "
                      "\"FINAL\", \"device\": \"FINAL\"}}");
  auto index = std::make_shared<platform::DEV_DATA_INDEX>();
  std::string error;
  ASSERT_TRUE(index->add_family_text(family_text, "sx1.family.json", "/data", &error) && index->finish(&error))
      << error;
  // The index has to be in place before the panel reads the part's model statuses. It is declared
  // ahead of the current device, so it also outlives it.
  const platform::SCOPED_DEVICE_DATA_INDEX data(index);
  auto device = platform::test::one_part_device("YULDRIN", "SX1", 9731, k_transceiver_device, &error);
  ASSERT_TRUE(device) << error;
  platform::SCOPED_CURRENT_DEVICE current(std::move(device));
  // Channels as the device counts them, not capped by bonded transceiver pads.
  platform::cfg_set_override("cut_report_bonded_hssi_channels", "off");
  NETLIST_BUILDER b("top");
  b.lut("l", 2);
  const struct {
    DEV_FAMILY_ENUM family;
    std::vector<std::string> rows;
  } cases[] = {
      // Plain wording: deserializers and serializers, and the ATT rows; only the plain PLL kind.
      {DEV_FAMILY_YULDRIN,
       {"Total pins=0 / 1 ( 0 % )", "Total virtual pins=0", "Total eSRAMs=0 / 2 ( 0 % )", "Total HSSI PMA RX Deserializers=0 / 2 ( 0 % )",
        "Total HSSI PMA RX ATT Deserializers=0 / 1 ( 0 % )", "Total HSSI RX channels=0 / 4 ( 0 % )",
        "Total HSSI PMA TX Serializers=0 / 3 ( 0 % )", "Total HSSI J-Tiles=0 / 1 ( 0 % )",
        "Total HSSI K-Tile Channels=0 / 6 ( 0 % )", "Total HSSI PCIEs=0 / 2 ( 0 % )", "Total HSSI HPS=0 / 3 ( 0 % )",
        "Total HSSI EHIPs=0 / 2 ( 0 % )", "Total HSSI M-Tiles=0 / 1 ( 0 % )", "Total HSSI N-Tiles=0 / 2 ( 0 % )",
        "Total HSSI W-Tiles=0 / 3 ( 0 % )", "Total HSSI Standalone ZOEKs=0 / 4 ( 0 % )",
        "Total HSSI TX channels=0 / 5 ( 0 % )", "Total PLLs=0 / 2 ( 0 % )", "Total DLLs=0 / 1 ( 0 % )",
        "UFM blocks=0 / 2 ( 0 % )"}},
      // Channel wording, no ATT rows, every PLL kind, the UIB.
      {DEV_FAMILY_PELGAR,
       {"Total pins=0 / 1 ( 0 % )", "Total virtual pins=0", "Total eSRAMs=0 / 2 ( 0 % )", "Total UIBs=0 / 1 ( 0 % )",
        "Total HSSI RX channels=0 / 4 ( 0 % )", "Total HSSI TX channels=0 / 5 ( 0 % )",
        "Total HSSI J-Tiles=0 / 1 ( 0 % )", "Total HSSI K-Tile Channels=0 / 6 ( 0 % )",
        "Total HSSI PCIEs=0 / 2 ( 0 % )", "Total HSSI HPS=0 / 3 ( 0 % )", "Total HSSI EHIPs=0 / 2 ( 0 % )",
        "Total HSSI M-Tiles=0 / 1 ( 0 % )", "Total HSSI N-Tiles=0 / 2 ( 0 % )", "Total HSSI W-Tiles=0 / 3 ( 0 % )",
        "Total HSSI Standalone ZOEKs=0 / 4 ( 0 % )", "Total PLLs=0 / 5 ( 0 % )", "Total DLLs=0 / 1 ( 0 % )",
        "UFM blocks=0 / 2 ( 0 % )"}},
  };
  // The device and the part stay the same and only the family changes, so wording, row order and
  // totals can differ only because of the family.
  for (const auto& c : cases) {
    RDB_FOLDER_OBJECT folder("Fitter");
    P::update_summary(folder, CUT_SUMMARY_FIT, c.family, c.family, 9731, "r", nullptr, P::DISPLAY_UNTESTED_LINES::OFF,
                      nullptr, &b.netlist(), CUT_PROCESSING_SUCCESSFUL, CUT_RPT_REPORT_MODE_NORMAL, nullptr);
    std::vector<std::string> rows = rows_of(*folder.find_summary("Fitter Summary"));
    // After the header, device and model rows.
    const auto first = std::find_if(rows.begin(), rows.end(),
                                    [](const std::string& row) { return row.rfind("Device Status=", 0) == 0; });
    // Everything up to the "Device Status" row is skipped, since other tests cover it. The
    // remainder is compared as a whole list, so an unexpected resource row fails as surely as a
    // missing one.
    ASSERT_NE(first, rows.end());
    EXPECT_EQ(std::vector<std::string>(first + 1, rows.end()), c.rows) << c.family;
  }
  // The fixture does not reset configuration overrides, so a test that sets one also clears it, or
  // later tests would count channels differently.
  platform::cfg_clear_override("cut_report_bonded_hssi_channels");
}

// The receiver and transmitter channel rows need both the device's PMA kind and channels of it.
TEST_F(SummaryPanel, ChannelRowsNeedTheKindAndChannels) {
  platform::cfg_set_override("cut_report_bonded_hssi_channels", "off");
  NETLIST_BUILDER b("top");
  b.lut("l", 2);
  // The cases take the two conditions apart. The second has the element with a count of 0, the
  // third has channels but of element kinds that do not mark a transceiver on Dravon, and neither
  // may produce a row.
  const struct {
    const char* what;
    const char* elements;
    const char* rx;
    const char* tx;
  } cases[] = {
      {"kinds with channels",
       R"({"element": "RX_PMA", "int": {"COUNT": 2}}, {"element": "TX_PMA", "int": {"COUNT": 3}})",
       "0 / 2 ( 0 % )", "0 / 3 ( 0 % )"},
      {"kinds without channels",
       R"({"element": "RX_PMA", "int": {"COUNT": 0}}, {"element": "TX_PMA", "int": {"COUNT": 0}})",
       "(no row)", "(no row)"},
      // Channels of kinds that do not mark a Dravon device's transceivers.
      {"channels without the kinds",
       R"({"element": "RX_PMA_B", "int": {"COUNT": 2}}, {"element": "TX_PMA_B", "int": {"COUNT": 3}})",
       "(no row)", "(no row)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text =
        std::string(
            R"({"format": "korvan-device", "version": 1, "family": "DRAVON", "device": "SC1", "elements": [)") +
        c.elements + "]}\n";
    std::string error;
    auto made = platform::test::one_part_device("DRAVON", "SC1", 9725, text, &error);
    ASSERT_TRUE(made) << error;
    platform::SCOPED_CURRENT_DEVICE current(std::move(made));
    RDB_FOLDER_OBJECT folder("Fitter");
    // A user family that needs no power model status of the made-up part.
    P::update_summary(folder, CUT_SUMMARY_FIT, DEV_FAMILY_DRAVON, DEV_FAMILY_SEVRIN, 9725, "r", nullptr,
                      P::DISPLAY_UNTESTED_LINES::OFF, nullptr, &b.netlist(), CUT_PROCESSING_SUCCESSFUL,
                      CUT_RPT_REPORT_MODE_NORMAL, nullptr);
    const RDB_SUMMARY_TABLE_OBJECT* summary = folder.find_summary("Fitter Summary");
    EXPECT_EQ(value_of(summary, "Total HSSI RX channels"), c.rx);
    EXPECT_EQ(value_of(summary, "Total HSSI TX channels"), c.tx);
  }
  platform::cfg_clear_override("cut_report_bonded_hssi_channels");
}

// The PLL row. Where every PLL kind counts, an atom placed at a PLL counts when its PLL output
// drives something; elsewhere the row counts the atoms of the PLL kind alone. The atom here is of
// a type that occupies no PLL kind of its own.
TEST_F(SummaryPanel, PllRowCountsPlacedPllsWithADrivingOutput) {
  platform::SCOPED_CURRENT_DEVICE device(k_pelgar_part);
  ASSERT_NE(device.get(), nullptr);
  // The first three cases vary one condition at a time under Pelgar. The last repeats the counted
  // case under Yuldrin, where the same atom must give 0 because only atoms of the plain PLL kind
  // count there.
  const struct {
    const char* what;
    DEV_FAMILY_ENUM family;
    bool placed;
    bool driving;
    const char* used;
  } cases[] = {
      {"placed, driving", DEV_FAMILY_PELGAR, true, true, "1"},
      {"placed, output open", DEV_FAMILY_PELGAR, true, false, "0"},
      {"not placed, driving", DEV_FAMILY_PELGAR, false, true, "0"},
      {"placed, driving, plain PLL count", DEV_FAMILY_YULDRIN, true, true, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The netlist is rebuilt for each case, so that a location or a connection from one case
    // cannot reach the next.
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* pll = b.atom(CDB_ATOM_PELGAR_MULTIPLY_DIVIDE_PLL_ENUM, "pll", {}, {{DB_PLL_OUTCLK, 0}});
    if (c.placed) pll->set_location(static_cast<CDB_DEV_ELEMENT>(DEV_ELEMENT_PLL), 0);
    CDB_ATOM_NODE* load = b.lut("load", 1);
    // The load LUT always exists and only the wire depends on the case. An open output therefore
    // means no fan-out, not a different number of atoms in the netlist.
    if (c.driving) b.wire(pll, DB_PLL_OUTCLK, load, DB_DATA_A);
    RDB_FOLDER_OBJECT folder("Fitter");
    P::update_summary(folder, CUT_SUMMARY_FIT, c.family, DEV_FAMILY_PELGAR, k_pelgar_part, "r", nullptr,
                      P::DISPLAY_UNTESTED_LINES::OFF, nullptr, &b.netlist(), CUT_PROCESSING_SUCCESSFUL,
                      CUT_RPT_REPORT_MODE_NORMAL, nullptr);
    // Only the used count is compared, the text before the first space: "0 / 11 ( 0 % )" gives
    // "0". A missing row is not mistaken for a zero, because "(no row)" gives "(no".
    const std::string row = value_of(folder.find_summary("Fitter Summary"), RDB_TOTAL_PLLS);
    EXPECT_EQ(row.substr(0, row.find(' ')), c.used) << row;
  }
}

// The virtual-pin row: only for a family with virtual pins, and not while virtual IOs are hidden.
TEST_F(SummaryPanel, VirtualPinRowFollowsTheFamilyAndTheSwitch) {
  platform::SCOPED_CURRENT_DEVICE device(k_pelgar_part);
  NETLIST_BUILDER b("top");
  // Two LUTs carry the virtual IO bit and the one added after them does not, so a row of "2" shows
  // that the bit is counted and not the atoms.
  for (const char* name : {"v0", "v1"}) b.lut(name, 1)->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
  b.lut("plain", 1);
  const struct {
    const char* what;
    DEV_FAMILY_ENUM user_family;
    bool hidden;
    const char* row;
  } cases[] = {
      {"a family with virtual pins", DEV_FAMILY_PELGAR, false, "2"},
      {"a family without", DEV_FAMILY_SEVRIN, false, "(no row)"},
      {"virtual IOs hidden", DEV_FAMILY_PELGAR, true, "(no row)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.hidden) platform::cfg_set_override("cut_rpt_hide_virtual_io", "on");
    RDB_FOLDER_OBJECT folder("Fitter");
    // The device family stays Pelgar in all three cases and only the user family changes, so it is
    // the user family that decides whether the row exists.
    P::update_summary(folder, CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR, c.user_family, k_pelgar_part, "r", nullptr,
                      P::DISPLAY_UNTESTED_LINES::OFF, nullptr, &b.netlist(), CUT_PROCESSING_SUCCESSFUL,
                      CUT_RPT_REPORT_MODE_NORMAL, nullptr);
    // Cleared on every pass and before the check, so the setting cannot carry over to the next
    // case or, after a failure, to another test.
    platform::cfg_clear_override("cut_rpt_hide_virtual_io");
    EXPECT_EQ(value_of(folder.find_summary("Fitter Summary"), RDB_TOTAL_VIRTUAL_PINS), c.row);
  }
}

// ---------------------------------------------------------------------------------------------------
// The typical device

TEST_F(SummaryPanel, TypicalDeviceServesEveryRowAndGoesAfterwards) {
  // A default-constructed scope leaves the process with no current device, as the next line
  // confirms. The update then has to provide a typical device for itself.
  const platform::SCOPED_CURRENT_DEVICE none;
  ASSERT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
  PROJECT project;
  ASSERT_TRUE(project.facade);
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  ram(b, "r0", 40, 512);
  platform::MSG_CAPTURE capture;
  platform::msg_debug_enable("CUT", 2);
  RDB_FOLDER_OBJECT folder("Fitter");
  // Ten RAM blocks and eleven PLLs appear as totals below although no device is current, so they
  // must come from the typical device. The one used block is the RAM's estimate: 40 x 512 is
  // 20,480 bits, exactly one block.
  P::update_summary(folder, CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR, DEV_FAMILY_PELGAR, k_pelgar_part, "r", nullptr,
                    P::DISPLAY_UNTESTED_LINES{}, project.facade.get(), &b.netlist(), CUT_PROCESSING_SUCCESSFUL,
                    CUT_RPT_REPORT_MODE_NORMAL, nullptr);
  // The typical device was current for the whole update and is gone now.
  EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
  const RDB_SUMMARY_TABLE_OBJECT* summary = folder.find_summary("Fitter Summary");
  EXPECT_EQ(value_of(summary, RDB_TOTAL_BLOCK_RAMS), "1 / 10 ( 10 % )");
  EXPECT_EQ(value_of(summary, RDB_TOTAL_PLLS), "0 / 11 ( 0 % )");
  // The totals alone would not say where the device came from, so the debug line is looked for as
  // well. The |= keeps a match once it is found, whatever lines follow.
  bool created = false;
  for (const auto& line : capture.debug_lines()) created |= line.text == "Created typical device for Pelgar.";
  EXPECT_TRUE(created);

  // A family without a typical device: header, device and model rows, and the pin row.
  RDB_FOLDER_OBJECT other("Fitter");
  P::update_summary(other, CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR, DEV_FAMILY_GENERIC, k_pelgar_part, "r", nullptr,
                    P::DISPLAY_UNTESTED_LINES{}, project.facade.get(), &b.netlist(), CUT_PROCESSING_SUCCESSFUL,
                    CUT_RPT_REPORT_MODE_NORMAL, nullptr);
  const RDB_SUMMARY_TABLE_OBJECT* bare = other.find_summary("Fitter Summary");
  ASSERT_NE(bare, nullptr);
  // Without a device there is no total to compare with, so the pin row is the bare count, without
  // the slash and the percentage.
  EXPECT_EQ(value_of(bare, RDB_TOTAL_PINS), "0");
  EXPECT_EQ(value_of(bare, RDB_TOTAL_BLOCK_RAMS), "(no row)");
  EXPECT_EQ(value_of(bare, RDB_TOTAL_REGISTERS), "(no row)");
}

// The memory-bits gauge of a panel as "used/available".
std::string memory_bits_gauge(const RDB_SUMMARY_TABLE_OBJECT* summary) {
  // Searches the gauge slots by name, because a gauge's position depends on which rows the panel
  // has. Slots can be empty, hence the null check. The panel must own a gauge object, so this is
  // not for header-only panels.
  for (int slot = 0; slot < summary->get_gauges()->get_slot_count(); ++slot) {
    const RDB_GAUGES_DATA_ELEMENT* e = summary->get_gauges()->get_data_at(slot);
    if (e != nullptr && e->get_name() == RDB_TOTAL_BLOCK_MEMORY_BITS)
      return std::to_string(e->get_used()) + "/" + std::to_string(e->get_available());
  }
  return "(no gauge)";
}

TEST_F(SummaryPanel, MemoryBitsBeyondTheDeviceOnlyWithoutARealDevice) {
  PROJECT project;
  ASSERT_TRUE(project.facade);
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* big = ram(b, "big", 40, 512);
  // The RAM itself is small, 40 x 512 or one block. The large bit count is forced through the
  // slice information of this one output, so the test needs no netlist with thousands of atoms.
  CDB_ATOM_OTERM* out = NETLIST_BUILDER::out(big, DB_PORT_A_DATA_OUT, 0);
  out->set_usage(DB_PORT_A_DATA_OUT);
  // 300,001 words on one output: more than the 204,800 bits of the device's ten blocks.
  CUT_RAM_UTIL::set_slice_info(big, out, CDB_RAM_SLICE_INFO{7, 0, 0, 300000});
  // The first pass runs without a current device and the second on the shipped part. Both devices
  // offer 204,800 bits, so the differences in text and gauge come only from whether the device is
  // real.
  for (bool typical : {true, false}) {
    // Which constructor runs depends on the pass, so the scope object sits behind a pointer. It is
    // destroyed at the end of each pass, which puts the earlier current device back before the
    // next one starts.
    std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> device =
        typical ? std::make_unique<platform::SCOPED_CURRENT_DEVICE>()
                : std::make_unique<platform::SCOPED_CURRENT_DEVICE>(k_pelgar_part);
    RDB_FOLDER_OBJECT folder("Fitter");
    P::update_summary(folder, CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR, DEV_FAMILY_PELGAR, k_pelgar_part, "r", nullptr,
                      P::DISPLAY_UNTESTED_LINES::OFF, nullptr, &b.netlist(), CUT_PROCESSING_SUCCESSFUL,
                      CUT_RPT_REPORT_MODE_NORMAL, nullptr);
    const RDB_SUMMARY_TABLE_OBJECT* summary = folder.find_summary("Fitter Summary");
    if (typical) {
      EXPECT_EQ(value_of(summary, RDB_TOTAL_BLOCK_MEMORY_BITS), "300,001 / 204,800 ( 146 % ) (pre-packing count)");
      // For a pre-packing count the gauge's available number is raised to the used one, 300,001,
      // while the row's text keeps the device's 204,800. On the real part the gauge keeps 204,800
      // and shows the overrun.
      EXPECT_EQ(memory_bits_gauge(summary), "300001/300001");
    } else {
      EXPECT_EQ(value_of(summary, RDB_TOTAL_BLOCK_MEMORY_BITS), "300,001 / 204,800 ( 146 % )");
      EXPECT_EQ(memory_bits_gauge(summary), "300001/204800");
    }
  }
}

// Without a real device the count is pre-packed only once the bits exceed the device's 204,800:
// at the count itself the row and its gauge are the plain ones.
TEST_F(SummaryPanel, MemoryBitsAtAndJustPastTheTypicalDevicesCount) {
  PROJECT project;
  ASSERT_TRUE(project.facade);
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  const struct {
    // The address of the last word, counted from 0: 204799 means 204,800 words of one bit, exactly
    // the device's size, and 204800 means one bit more.
    unsigned last_word;
    const char* text;
    const char* gauge;
  } rows[] = {
      {204799, "204,800 / 204,800 ( 100 % )", "204800/204800"},
      {204800, "204,801 / 204,800 ( 100 % ) (pre-packing count)", "204801/204801"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.last_word);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* big = ram(b, "big", 40, 512);
    CDB_ATOM_OTERM* out = NETLIST_BUILDER::out(big, DB_PORT_A_DATA_OUT, 0);
    out->set_usage(DB_PORT_A_DATA_OUT);
    CUT_RAM_UTIL::set_slice_info(big, out, CDB_RAM_SLICE_INFO{7, 0, 0, row.last_word});
    const platform::SCOPED_CURRENT_DEVICE none;
    RDB_FOLDER_OBJECT folder("Fitter");
    P::update_summary(folder, CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR, DEV_FAMILY_PELGAR, k_pelgar_part, "r", nullptr,
                      P::DISPLAY_UNTESTED_LINES::OFF, nullptr, &b.netlist(), CUT_PROCESSING_SUCCESSFUL,
                      CUT_RPT_REPORT_MODE_NORMAL, nullptr);
    const RDB_SUMMARY_TABLE_OBJECT* summary = folder.find_summary("Fitter Summary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(value_of(summary, RDB_TOTAL_BLOCK_MEMORY_BITS), row.text);
    EXPECT_EQ(memory_bits_gauge(summary), row.gauge);
  }
}

// ---------------------------------------------------------------------------------------------------
// The RAM estimator

TEST_F(SummaryPanel, RamEstimatorFillsTheBlockRowAndStaysLoaded) {
  // The RAMs are never placed, so the two updates in this test tell the sources of the row apart:
  // with the extra lines on it shows the estimate of 1 + 2 = 3 blocks, and with them off it shows
  // the 0 placed blocks.
  platform::SCOPED_CURRENT_DEVICE device(k_pelgar_part);
  ASSERT_NE(device.get(), nullptr);
  PROJECT project;
  ASSERT_TRUE(project.facade);
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  ram(b, "r0", 40, 512);   // 1 block
  ram(b, "r1", 32, 1024);  // 2 blocks
  RDB_FOLDER_OBJECT folder("Fitter");
  P::update_summary(folder, CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR, DEV_FAMILY_PELGAR, k_pelgar_part, "r", nullptr,
                    P::DISPLAY_UNTESTED_LINES{}, project.facade.get(), &b.netlist(), CUT_PROCESSING_SUCCESSFUL,
                    CUT_RPT_REPORT_MODE_NORMAL, nullptr);
  EXPECT_EQ(value_of(folder.find_summary("Fitter Summary"), RDB_TOTAL_BLOCK_RAMS), "3 / 10 ( 30 % )");
  // The first use left one load in place.
  const std::string path = platform::cut_rpt_ram_estimator_path();
  EXPECT_EQ(std::filesystem::path(path).filename(), RAMEST_LIBRARY_FILE_NAME);
  // RTLD_NOLOAD returns a handle only if the library is already in the process, so a non-null
  // result shows that the panel update left it loaded. The call also takes a reference of its own,
  // which the dlclose below gives back.
  void* kept = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(kept, nullptr) << path;
  if (kept != nullptr) ::dlclose(kept);

  // With the estimator's lines off the row counts placed blocks only.
  RDB_FOLDER_OBJECT off("Fitter");
  P::update_summary(off, CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR, DEV_FAMILY_PELGAR, k_pelgar_part, "r", nullptr,
                    P::DISPLAY_UNTESTED_LINES::OFF, nullptr, &b.netlist(), CUT_PROCESSING_SUCCESSFUL,
                    CUT_RPT_REPORT_MODE_NORMAL, nullptr);
  EXPECT_EQ(value_of(off.find_summary("Fitter Summary"), RDB_TOTAL_BLOCK_RAMS), "0 / 10 ( 0 % )");
}

// A missing estimator must not fail the panel. The block row then holds the not-applicable text
// and has no gauge, the rest of the panel is written as usual, and the reason goes to the debug
// output.
TEST_F(SummaryPanel, MissingRamEstimatorGivesTheNotApplicableRow) {
  platform::SCOPED_CURRENT_DEVICE device(k_pelgar_part);
  PROJECT project;
  ASSERT_TRUE(project.facade);
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  ram(b, "r0", 40, 512);
  platform::test::SCOPED_TEMP_DIR empty("cut_rpt_no_estimator");
  // An existing but empty directory makes the load fail for want of the file. TearDown sets the
  // directory back, so later tests find the real estimator again.
  platform::cut_rpt_set_ram_estimator_dir(empty.dir().string());
  EXPECT_EQ(platform::cut_rpt_ram_estimator_path(), empty.path(RAMEST_LIBRARY_FILE_NAME));
  platform::MSG_CAPTURE capture;
  platform::msg_debug_enable("CUT", 2);
  RDB_FOLDER_OBJECT folder("Fitter");
  P::update_summary(folder, CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR, DEV_FAMILY_PELGAR, k_pelgar_part, "r", nullptr,
                    P::DISPLAY_UNTESTED_LINES{}, project.facade.get(), &b.netlist(), CUT_PROCESSING_SUCCESSFUL,
                    CUT_RPT_REPORT_MODE_NORMAL, nullptr);
  const RDB_SUMMARY_TABLE_OBJECT* summary = folder.find_summary("Fitter Summary");
  EXPECT_EQ(value_of(summary, RDB_TOTAL_BLOCK_RAMS), RDB_NOT_APPLICABLE);
  // The row has no gauge; the other rows keep theirs.
  ASSERT_NE(summary->get_gauges(), nullptr);
  for (int slot = 0; slot < summary->get_gauges()->get_slot_count(); ++slot) {
    const RDB_GAUGES_DATA_ELEMENT* e = summary->get_gauges()->get_data_at(slot);
    if (e != nullptr) {
      // Empty slots are skipped; among the filled ones none may carry the block row's name, since
      // "not applicable" has no numbers to draw.
      EXPECT_NE(e->get_name(), RDB_TOTAL_BLOCK_RAMS);
    }
  }
  std::string why;
  for (const auto& line : capture.debug_lines())
    if (line.text.rfind("The RAM estimator cannot be used: ", 0) == 0) why = line.text;
  // The reason has to name the full path that was tried, so that someone reading the debug output
  // can see which directory was searched.
  EXPECT_NE(why.find(empty.path(RAMEST_LIBRARY_FILE_NAME)), std::string::npos) << why;

  // A library without the entry point is refused the same way.
  platform::test::SCOPED_TEMP_DIR wrong("cut_rpt_wrong_estimator");
  // A valid shared library is needed that loads but lacks the estimator's entry point. dladdr
  // finds the file that holds zlibVersion, and the copy below gives it the estimator's file name.
  Dl_info zlib{};
  ASSERT_NE(::dladdr(reinterpret_cast<const void*>(&zlibVersion), &zlib), 0);
  std::filesystem::copy_file(zlib.dli_fname, wrong.path(RAMEST_LIBRARY_FILE_NAME));
  platform::cut_rpt_set_ram_estimator_dir(wrong.dir().string());
  RDB_FOLDER_OBJECT again("Fitter");
  P::update_summary(again, CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR, DEV_FAMILY_PELGAR, k_pelgar_part, "r", nullptr,
                    P::DISPLAY_UNTESTED_LINES{}, project.facade.get(), &b.netlist(), CUT_PROCESSING_SUCCESSFUL,
                    CUT_RPT_REPORT_MODE_NORMAL, nullptr);
  EXPECT_EQ(value_of(again.find_summary("Fitter Summary"), RDB_TOTAL_BLOCK_RAMS), RDB_NOT_APPLICABLE);
  // The capture still holds the reason from the missing file. The loop does not stop at the first
  // match, so it ends with the latest reason, the one for the library without the entry point.
  std::string missing_entry;
  for (const auto& line : capture.debug_lines())
    if (line.text.rfind("The RAM estimator cannot be used: ", 0) == 0) missing_entry = line.text;
  EXPECT_NE(missing_entry.find(RAMEST_ENTRY_POINT_NAME), std::string::npos) << missing_entry;
}

// Calls the estimator's entry point directly instead of reading its result from a panel row. Null
// arguments, block geometries and sizes near the integer limits can then be tried one by one.
TEST_F(SummaryPanel, RamEstimatorFitsLogicalRamsIntoBlocks) {
  platform::SCOPED_CURRENT_DEVICE device(k_pelgar_part);
  ASSERT_NE(device.get(), nullptr);
  // The handle must stay loaded until the last call through the function pointer, which points
  // into the library. It is therefore released only at the end of the test.
  THR_DRL_HANDLE handle = thr_drl_load(platform::cut_rpt_ram_estimator_path());
  ASSERT_NE(handle, nullptr) << thr_drl_get_error();
  // The cast is unchecked: the compiler cannot compare this type with the function the library
  // exports, so the two have to be kept in step by hand.
  const auto estimate =
      reinterpret_cast<RAMEST_GET_MEAB_ESTIMATE_FN>(thr_drl_find_function(handle, RAMEST_ENTRY_POINT_NAME));
  ASSERT_NE(estimate, nullptr);
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  // Blocks of 20480 bits: 512 x 40, 1024 x 20, 2048 x 10, 4096 x 5, 8192 x 2, 16384 x 1.
  const struct {
    unsigned width;
    unsigned depth;
    // The fewest blocks over the shapes listed above, with width and depth each rounded up to
    // whole blocks. For 41 x 512 the 512 x 40 shape needs two side by side. For 1 x 16385 the
    // 16384 x 1 shape needs two in depth, while 8192 x 2 would need three.
    int blocks;
  } cases[] = {
      {40, 512, 1}, {41, 512, 2},    {32, 1024, 2},   {20, 1024, 1}, {10, 2048, 1},  {5, 4096, 1},
      {1, 16384, 1}, {1, 16385, 2}, {80, 1024, 4},   {3, 100, 1},   {0, 100, 0},    {100, 0, 0},
      {64, 256, 2},  {2, 8192, 1},  {3, 8192, 2},  {3, 1, 1},
  };
  for (const auto& c : cases) {
    NETLIST_BUILDER b("top");
    ram(b, "r", c.width, c.depth);
    EXPECT_EQ(estimate(device.get()->get_basic_info(), &b.netlist(), "r"), c.blocks) << c.width << " x " << c.depth;
  }
  // Slices of one logical RAM count once; LUTRAMs never; a RAM without sizes needs nothing.
  NETLIST_BUILDER b("top");
  // Two atoms of 40 x 1024, two blocks each when taken alone. The same logical RAM name id makes
  // them slices of one RAM, so together they must give 2 and not 4.
  CDB_ATOM_NODE* a = ram(b, "a", 40, 1024);
  CDB_ATOM_NODE* c = ram(b, "c", 40, 1024);
  EXPECT_TRUE(cga_current_interface()->set_hdbid_data(a, CGA_HDBID_LOGICAL_RAM_NAME, 7u));
  EXPECT_TRUE(cga_current_interface()->set_hdbid_data(c, CGA_HDBID_LOGICAL_RAM_NAME, 7u));
  ram(b, "unsized", 0, 0);
  // Given a full size of 40 x 512 on purpose. It would add a third block if atoms of this type
  // were counted, so the expected 2 shows that it is left out because of its type and not for lack
  // of a size.
  CDB_ATOM_NODE* mlab = b.atom(CDB_ATOM_PELGAR_MLAB_ENUM, "mlab", {{DB_CLOCK0, 0}}, {{DB_PORT_B_DATA_OUT, 0}});
  cga_current_interface()->set_uint_data(mlab, CGA_UINT_LOGICAL_RAM_WIDTH, 40u);
  cga_current_interface()->set_uint_data(mlab, CGA_UINT_LOGICAL_RAM_DEPTH, 512u);
  EXPECT_EQ(estimate(device.get()->get_basic_info(), &b.netlist(), "r"), 2);
  // A missing device description or netlist is answered with 0 rather than a crash, so a caller
  // cannot tell it from a design without RAMs.
  EXPECT_EQ(estimate(nullptr, &b.netlist(), "r"), 0);
  EXPECT_EQ(estimate(device.get()->get_basic_info(), nullptr, "r"), 0);

  // Sizes kept per port (the medium-block atoms): port A's count.
  NETLIST_BUILDER per_port("top");
  CDB_ATOM_NODE* p =
      per_port.atom(CDB_ATOM_HALVRIN_M20K_ENUM, "p", {{DB_CLOCK0, 0}}, {{DB_PORT_A_DATA_OUT, 0}});
  // 80 x 512 fits two blocks of 512 x 40 side by side. The port B sizes are left unset, so the
  // result rests on port A alone.
  EXPECT_TRUE(cga_current_interface()->set_uint_data(p, CGA_UINT_PORT_A_LOGICAL_RAM_WIDTH, 80u));
  EXPECT_TRUE(cga_current_interface()->set_uint_data(p, CGA_UINT_PORT_A_LOGICAL_RAM_DEPTH, 512u));
  EXPECT_EQ(estimate(device.get()->get_basic_info(), &per_port.netlist(), "r"), 2);

  // Block geometry from the device: blocks under 512 bits are one column; no bits, no estimate.
  const struct {
    // The element's text fixes the block size for a case. The case with only a LARGE_EAB must give
    // 0 although that block has bits, which shows that the estimate reads the medium block.
    const char* ram_element;
    unsigned width;
    unsigned depth;
    // Blocks of 256 bits are 256 x 1, so 2 x 300 needs two columns of two, or 4. Blocks of
    // 2147483647 bits hold 4194303 columns of 512 words, the quotient rounded down, so the 4194303
    // x 512 RAM just fits into one.
    int blocks;
  } geometries[] = {
      {R"({"element": "MEDIUM_EAB", "int": {"COUNT": 4, "BITS": 256}})", 2, 300, 4},
      {R"({"element": "MEDIUM_EAB", "int": {"COUNT": 4, "BITS": 256}})", 1, 256, 1},
      {R"({"element": "MEDIUM_EAB", "int": {"COUNT": 4, "BITS": 512}})", 1, 513, 2},
      {R"({"element": "MEDIUM_EAB", "int": {"COUNT": 4, "BITS": 1024}})", 2, 512, 1},
      {R"({"element": "MEDIUM_EAB", "int": {"COUNT": 4, "BITS": 0}})", 2, 512, 0},
      {R"({"element": "MEDIUM_EAB", "int": {"COUNT": 4}})", 2, 512, 0},
      {R"({"element": "LARGE_EAB", "int": {"COUNT": 4, "BITS": 1024}})", 2, 512, 0},
      // A block of one bit holds one word of one bit: as many blocks as the RAM has bits, the
      // largest int once they do not fit one (the product itself needs 64 bits).
      {R"({"element": "MEDIUM_EAB", "int": {"COUNT": 4, "BITS": 1}})", 1, 2147483646, 2147483646},
      {R"({"element": "MEDIUM_EAB", "int": {"COUNT": 4, "BITS": 1}})", 1, 2147483647, 2147483647},
      {R"({"element": "MEDIUM_EAB", "int": {"COUNT": 4, "BITS": 1}})", 1, 2147483648u, 2147483647},
      {R"({"element": "MEDIUM_EAB", "int": {"COUNT": 4, "BITS": 1}})", 4294967295u, 4294967295u, 2147483647},
      {R"({"element": "MEDIUM_EAB", "int": {"COUNT": 4, "BITS": 2}})", 4294967295u, 2, 2147483647},
      // The widest block: one of 2147483647 bits holds the largest RAM in shapes of 512 words.
      {R"({"element": "MEDIUM_EAB", "int": {"COUNT": 4, "BITS": 2147483647}})", 4194303, 512, 1},
      {R"({"element": "MEDIUM_EAB", "int": {"COUNT": 4, "BITS": 2147483647}})", 4294967295u, 4294967295u, 2147483647},
  };
  // The two largest sizes multiply to nearly 2 to the power of 64, which fits an unsigned 64-bit
  // number but not a signed one. A change to the arithmetic has to keep that range before the
  // result is cut down to the largest int.
  for (const auto& g : geometries) {
    const std::string text = std::string(R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "SG1",
"elements": [)") + g.ram_element + "]}\n";
    std::string error;
    auto small = platform::test::one_part_device("PELGAR", "SG1", 9741, text, &error);
    ASSERT_TRUE(small) << error;
    NETLIST_BUILDER one("top");
    ram(one, "r", g.width, g.depth);
    EXPECT_EQ(estimate(small->get_basic_info(), &one.netlist(), "r"), g.blocks) << g.ram_element << " " << g.width
                                                                               << " x " << g.depth;
  }
  EXPECT_TRUE(thr_drl_unload(handle));
}

// The register row's key: "dedicated logic registers" for the families with Zelo registers (Pelgar
// and the Halvrin line), "registers" for the others; the count either way.
TEST_F(SummaryPanel, RegisterRowKeyFollowsTheUserFamily) {
  platform::SCOPED_CURRENT_DEVICE device(k_pelgar_part);
  PROJECT project;
  ASSERT_TRUE(project.facade);
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  // Three registers, so the expected count differs both from zero and from one, which a broken
  // count could easily produce.
  for (int i = 0; i < 3; ++i) b.ff("f" + std::to_string(i));
  const struct {
    DEV_FAMILY_ENUM user_family;
    bool dedicated;
  } cases[] = {{DEV_FAMILY_PELGAR, true},     {DEV_FAMILY_HALVRIN, true},    {DEV_FAMILY_HALVRIN_SX, true},
               {DEV_FAMILY_HALVRIN_DX, true}, {DEV_FAMILY_HALVRIN_RK, true}, {DEV_FAMILY_DRAVON, false},
               {DEV_FAMILY_YULDRIN, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(dstr_get_user_string(c.user_family));
    // The update packs the design for its estimate and leaves statistics behind. Without this
    // reset, a later family would be counted with the results of an earlier one.
    reset();
    RDB_FOLDER_OBJECT folder("Fitter");
    P::update_summary(folder, CUT_SUMMARY_FIT, DEV_FAMILY_PELGAR, c.user_family, k_pelgar_part, "r", nullptr,
                      P::DISPLAY_UNTESTED_LINES{}, project.facade.get(), &b.netlist(), CUT_PROCESSING_SUCCESSFUL,
                      CUT_RPT_REPORT_MODE_NORMAL, nullptr);
    const RDB_SUMMARY_TABLE_OBJECT* summary = folder.find_summary("Fitter Summary");
    // Both keys are checked for every family, so a panel that wrote the count under both names
    // would fail as well.
    EXPECT_EQ(value_of(summary, RDB_TOTAL_DEDICATED_LOGIC_REGISTERS), c.dedicated ? "3" : "(no row)");
    EXPECT_EQ(value_of(summary, RDB_TOTAL_REGISTERS), c.dedicated ? "(no row)" : "3");
  }
}

// ---------------------------------------------------------------------------------------------------
// The same bytes for any number of threads

TEST_F(SummaryPanel, SameBytesAcrossRunsAndThreadCounts) {
  // Each pass builds a complete report from the same netlist and the rendered text is compared, so
  // a result that depended on the order in which threads finish would show up as a difference.
  platform::SCOPED_CURRENT_DEVICE device(k_pelgar_part);
  PROJECT project;
  ASSERT_TRUE(project.facade);
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  // The LUTs cycle through 1 to 4 inputs, which gives the packing a mix of sizes to combine
  // instead of forty equal atoms.
  for (int i = 0; i < 40; ++i) b.lut("l" + std::to_string(i), 1 + i % 4);
  for (int i = 0; i < 12; ++i) b.ff("f" + std::to_string(i));
  ram(b, "r0", 40, 2048);
  std::vector<std::string> texts;
  // One thread appears twice, with a parallel run in between. The third text would differ from the
  // first if a run left something behind, even where the number of threads itself has no effect.
  for (int threads : {1, 4, 1, 8}) {
    // The limit holds for as long as this object lives, which is one pass of the loop.
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    reset();
    RDB_REPORT report;
    RDB_FOLDER_OBJECT* fitter = report.get_root_folder()->create_folder("Fitter");
    RDB_FOLDER_OBJECT* flow = report.get_root_folder()->create_folder("Flow");
    // The flow panel is updated after each of the two stage kinds, so its second update works on
    // the panel that the first one created. That path is covered by the comparison too.
    for (CUT_SUMMARY_TYPE type : {CUT_SUMMARY_FIT, CUT_SUMMARY_SYN}) {
      CUT_RPT_UTILITY::update_summary(*fitter, type, project.facade.get(), &b.netlist(), CUT_PROCESSING_SUCCESSFUL,
                                      CUT_RPT_REPORT_MODE_NORMAL, nullptr);
      CUT_RPT_UTILITY::update_summary(*flow, CUT_SUMMARY_FLOW, project.facade.get(), &b.netlist(),
                                      CUT_PROCESSING_SUCCESSFUL, CUT_RPT_REPORT_MODE_NORMAL, nullptr);
    }
    texts.push_back(report.render_json());
  }
  for (size_t i = 1; i < texts.size(); ++i) EXPECT_EQ(texts[i], texts[0]) << i;
}

// ---------------------------------------------------------------------------------------------------
// Whole panels of the two small designs

// The report text with the build's version text replaced by "@VERSION@".
// The report text with the build's version text replaced by "@VERSION@" (padded to the version's
// width in the text form, so that the columns stay aligned).
std::string without_version(std::string text, bool padded) {
  const std::string version = ver_get_full_version_for_reports(true);
  std::string mark = "@VERSION@";
  // The mark has 9 characters, so a version text of 20 gets 11 spaces after it. A version shorter
  // than the mark is not padded for, and the JSON form is left unpadded because the spaces would
  // end up inside the string values.
  if (padded && mark.size() < version.size()) mark.append(version.size() - mark.size(), ' ');
  // The search goes on behind the inserted mark, so replaced text is not scanned again, and every
  // occurrence is covered, not just the first.
  for (size_t at = text.find(version); at != std::string::npos; at = text.find(version, at + mark.size()))
    text.replace(at, version.size(), mark);
  return text;
}

// The design's device data with model statuses for its part, which the device and model rows of a
// panel read (the Pelgar family requires a power model status).
std::shared_ptr<const platform::DEV_DATA_INDEX> index_with_model_statuses(const cut_rpt_test::REPORT_DESIGN& d) {
  std::string family = cut_rpt_test::rpt1_family_text(d.family() == DEV_FAMILY_DRAVON ? "DRAVON" : "PELGAR", d.part());
  const std::string plain = "\"temperature\": \"INDUSTRIAL\"}";
  const size_t at = family.find(plain);
  // The function returns a value, so it cannot use ASSERT. The failed search is recorded here and
  // the replace is skipped by the condition below, which lets the test go on and report the
  // missing statuses.
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) {
    // The three statuses differ from each other on purpose: if the timing, power and device rows
    // were mixed up, the compared panels would show it.
    family.replace(at, plain.size(),
                   "\"temperature\": \"INDUSTRIAL\", \"model_status\": {\"timing\": \"FINAL\", \"power\": "
                   "\"PRELIMINARY\", \"device\": \"ADVANCE\"}}");
  }
  auto index = std::make_shared<platform::DEV_DATA_INDEX>();
  std::string error;
  EXPECT_TRUE(index->add_family_text(family, "rpt1.family.json", "/data", &error) && index->finish(&error)) << error;
  return index;
}

// The synthesis panel, then the fitter panel of the placed design, each followed by the flow panel,
// as the stages write them.
void write_panels(cut_rpt_test::REPORT_DESIGN& d, RDB_REPORT& report) {
  // The index is active only while the panels are written and goes when this function returns. The
  // report already holds the finished texts by then, so callers can read it without the index.
  const platform::SCOPED_DEVICE_DATA_INDEX data(index_with_model_statuses(d));
  RDB_FOLDER_OBJECT* flow = report.get_root_folder()->create_folder("Flow");
  RDB_FOLDER_OBJECT* synthesis = report.get_root_folder()->create_folder("Synthesis");
  RDB_FOLDER_OBJECT* fitter = report.get_root_folder()->create_folder("Fitter");
  CUT_RPT_UTILITY rpt = d.utility();
  rpt.update_summaries(*flow, *synthesis, CUT_SUMMARY_SYN, CUT_PROCESSING_SUCCESSFUL, CUT_RPT_REPORT_MODE_NORMAL,
                       false);
  // Must come between the two updates. The synthesis panel is meant to be written before placement
  // is known, and the fitter panel reads the locations that this call records for the whole
  // process.
  CUT_RPT_ATOM_LOCATIONS::set_placer_stored_block_locations();
  rpt.update_summaries(*flow, *fitter, CUT_SUMMARY_FIT, CUT_PROCESSING_SUCCESSFUL, CUT_RPT_REPORT_MODE_NORMAL,
                       true);
}

TEST_F(SummaryPanel, PanelsOfTheSmallDesignsCompareWhole) {
  for (DEV_FAMILY_ENUM family : {DEV_FAMILY_PELGAR, DEV_FAMILY_DRAVON}) {
    // The placer's locations are kept process-wide, so without this the second design's synthesis
    // panel would start with the locations of the first design.
    reset();
    cut_rpt_test::REPORT_DESIGN d(family);
    ASSERT_TRUE(d.facade);
    RDB_REPORT report;
    write_panels(d, report);
    const std::string name = family == DEV_FAMILY_PELGAR ? "pelgar_summary" : "dravon_summary";
    // The text form has aligned columns and needs the padded mark; the JSON form takes the plain
    // one. Both are compared because they are rendered separately from the same report.
    cut_rpt_test::expect_golden(without_version(report.render_text(), true), name + ".rpt");
    cut_rpt_test::expect_golden(without_version(report.render_json(), false), name + ".rpt.json");
  }
}

// Repeats the main figures with numbers that can be worked out from the small design. The golden
// files can be regenerated with a mistake in them; these expectations have to be changed by hand.
TEST_F(SummaryPanel, PelgarDesignFiguresByHand) {
  cut_rpt_test::REPORT_DESIGN d(DEV_FAMILY_PELGAR);
  ASSERT_TRUE(d.facade);
  RDB_REPORT report;
  write_panels(d, report);
  const RDB_SUMMARY_TABLE_OBJECT* fitter = report.get_root_folder()->find_folder("Fitter")->find_summary("Fitter Summary");
  const RDB_SUMMARY_TABLE_OBJECT* flow = report.get_root_folder()->find_folder("Flow")->find_summary("Flow Summary");
  // Four LAB registers, three of twelve pins, 1024 bits in one of two RAM blocks (the device gives
  // no bits per block: the count alone), one of two DSP blocks, the one IO PLL; the top entity.
  for (const RDB_SUMMARY_TABLE_OBJECT* panel : {fitter, flow}) {
    EXPECT_EQ(value_of(panel, RDB_TOTAL_DEDICATED_LOGIC_REGISTERS), "4");
    EXPECT_EQ(value_of(panel, RDB_TOTAL_PINS), "3 / 12 ( 25 % )");
    EXPECT_EQ(value_of(panel, RDB_TOTAL_BLOCK_MEMORY_BITS), "1,024");
    EXPECT_EQ(value_of(panel, RDB_TOTAL_BLOCK_RAMS), "1 / 2 ( 50 % )");
    EXPECT_EQ(value_of(panel, RDB_DSP_HLES), "1 / 2 ( 50 % )");
    EXPECT_EQ(value_of(panel, RDB_TOTAL_PLLS), "1 / 1 ( 100 % )");
    EXPECT_EQ(value_of(panel, RDB_TOP_LEVEL_ENTITY_NAME), "top");
    // 3 of 40 is 7.5 percent, which the row shows rounded up to 8.
    EXPECT_EQ(value_of(panel, RDB_REVISION_NAME), "chip");
    // Placed ALEs: 0 and 3 use their top half, 1 and 2 both: 6 halves, 3 ALMs of 4 LABs x 10.
    EXPECT_EQ(value_of(panel, RDB_LOGIC_UTILIZATION_IN_ALMS), "3 / 40 ( 8 % )");
  }
  // Synthesis: the DSP row is an estimate, and there are no memory or pin rows.
  const RDB_SUMMARY_TABLE_OBJECT* synthesis =
      report.get_root_folder()->find_folder("Synthesis")->find_summary("Synthesis Summary");
  EXPECT_EQ(value_of(synthesis, RDB_DSP_ESTIMATED_HLES), "1 / 2 ( 50 % )");
  // The pin and block rows are missing, not zero: the synthesis kind never asks for them, although
  // the device has both pins and RAM blocks.
  EXPECT_EQ(value_of(synthesis, RDB_TOTAL_PINS), "(no row)");
  EXPECT_EQ(value_of(synthesis, RDB_TOTAL_BLOCK_RAMS), "(no row)");
}

// The logic block of a panel: the debug line naming where the locations came from, and the
// virtual-pin warning rows, which only the fitter's panel writes (here it clears an earlier
// warning: the design has no virtual IOs); the flow panel keeps what it had.
TEST_F(SummaryPanel, LogicBlockSourceLineAndFitterOnlyVirtualPinRows) {
  cut_rpt_test::REPORT_DESIGN d(DEV_FAMILY_PELGAR);
  ASSERT_TRUE(d.facade);
  const platform::SCOPED_DEVICE_DATA_INDEX data(index_with_model_statuses(d));
  RDB_REPORT report;
  RDB_FOLDER_OBJECT* flow = report.get_root_folder()->create_folder("Flow");
  RDB_FOLDER_OBJECT* synthesis = report.get_root_folder()->create_folder("Synthesis");
  RDB_FOLDER_OBJECT* fitter = report.get_root_folder()->create_folder("Fitter");
  // Creates the two panels before any stage has run and plants a warning in each. The updates must
  // find these panels and reuse them, and the "old" text shows afterwards which of them touched
  // the row.
  for (const auto& [folder, name] : {std::pair{flow, "Flow Summary"}, std::pair{fitter, "Fitter Summary"}}) {
    RDB_SUMMARY_TABLE_OBJECT* panel = rdb_create_summary_object(name);
    folder->add_object(panel);
    rdb_set_summary_data(panel, RDB_LOGIC_UTILIZATION_WARNING, "old");
  }
  platform::MSG_CAPTURE capture;
  platform::msg_debug_enable("CUT", 2);
  CUT_RPT_UTILITY rpt = d.utility();
  rpt.update_summaries(*flow, *synthesis, CUT_SUMMARY_SYN, CUT_PROCESSING_SUCCESSFUL,
                       CUT_RPT_REPORT_MODE_NORMAL, false);
  CUT_RPT_ATOM_LOCATIONS::set_placer_stored_block_locations();
  rpt.update_summaries(*flow, *fitter, CUT_SUMMARY_FIT, CUT_PROCESSING_SUCCESSFUL, CUT_RPT_REPORT_MODE_NORMAL,
                       true);
  std::vector<std::string> sources;
  for (const auto& line : capture.debug_lines())
    if (line.text.find("Data from cluster") != std::string::npos) sources.push_back(line.text);
  // The first line is written before the placer's locations are set, when the panel has to make up
  // locations; the other two come after it and name the placer. Moving the call that sets the
  // locations would change this sequence.
  EXPECT_EQ(sources,
            (std::vector<std::string>{"\tData from cluster: 0, Data faked: 1, Data from placer: 0",
                                      "\tData from cluster: 0, Data faked: 0, Data from placer: 1",
                                      "\tData from cluster: 0, Data faked: 0, Data from placer: 1"}));
  EXPECT_EQ(value_of(fitter->find_summary("Fitter Summary"), RDB_LOGIC_UTILIZATION_WARNING), "");
  EXPECT_EQ(value_of(flow->find_summary("Flow Summary"), RDB_LOGIC_UTILIZATION_WARNING), "old");
}

// Clustered locations: when clustering was hard (the pre-checker's blocks, or a mean clustering
// difficulty of 3 in the whitespace records) every LAB in use counts as full in the logic row; the
// placer's locations, where present, are never filled. The synthesis estimate shows it.
TEST_F(SummaryPanel, HardClusteringFillsTheLabsInUse) {
  cut_rpt_test::REPORT_DESIGN d(DEV_FAMILY_PELGAR);
  ASSERT_TRUE(d.facade);
  const platform::SCOPED_DEVICE_DATA_INDEX data(index_with_model_statuses(d));
  // The logic of the design in one cluster, on the slots the placer gave it (6 fragments per ALE):
  // 6 half-ALEs, 3 ALMs, of one LAB of 10 ALMs.
  std::vector<CUT_RPT_BLOCK_LOCATION_FROM_VPR> blocks;
  // The slot number is the ALE times 6 plus the fragment: r1 at ALE 1, fragment 4 gets 10, and dec
  // at ALE 2, fragment 3 gets 15. ALEs 0 and 3 have fragments in one half only, ALEs 1 and 2 in
  // both, which makes 1 + 2 + 2 + 1 = 6 halves.
  for (const auto& [atom, ale, fragment] :
       {std::tuple{d.top_l, 0, 0}, {d.top_r, 0, 1}, {d.a0, 1, 0}, {d.r0, 1, 1}, {d.r1, 1, 4}, {d.a1, 2, 0},
        {d.dec, 2, 3}, {d.mul_r, 3, 1}})
    blocks.push_back({static_cast<int32_t>(atom->get_id()), 0, ale * 6 + fragment});
  struct CASE {
    const char* what;
    bool pre_checker;
    // The records of one case all carry the same value, so their mean is that value. Difficulty 4
    // leaves the count at 3 just as 2 does, so the LABs are filled for 3 itself and not for
    // everything from 3 upwards.
    int difficulty;  // of every logic atom's whitespace record; 0: no records
    // The last case combines this with both signs of hard clustering, so it shows that the
    // placer's locations take precedence over them.
    bool placed;
    const char* alms;
  };
  const CASE cases[] = {
      {"the pre-checker's blocks", true, 0, false, "10 / 40 ( 25 % )"},
      {"records of difficulty 3", false, 3, false, "10 / 40 ( 25 % )"},
      {"records of difficulty 2", false, 2, false, "3 / 40 ( 8 % )"},
      {"records of difficulty 4", false, 4, false, "3 / 40 ( 8 % )"},
      {"no records", false, 0, false, "3 / 40 ( 8 % )"},
      {"the placer's locations at difficulty 3", true, 3, true, "3 / 40 ( 8 % )"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    // Has to follow the reset above, which clears these statistics.
    cut_rpt_greedy_stats.set_post_greedy_ale_stats(1, 6);  // the clusterer's count: nothing to recover
    if (c.difficulty != 0) {
      std::vector<CUT_RPT_WHITESPACE::RECORD> records;
      for (const CUT_RPT_BLOCK_LOCATION_FROM_VPR& block : blocks) {
        // The braces zero the remaining fields, so the atom and the difficulty are the only
        // information in a record.
        CUT_RPT_WHITESPACE::RECORD r{};
        r.atom_id = block.atom_id;
        r.clustering_difficulty = c.difficulty;
        records.push_back(r);
      }
      cut_rpt_whitespace_tracker.register_whitespace_for_atoms(static_cast<int64_t>(records.size()),
                                                               records.data(), 0, nullptr,
                                                               CUT_RPT_WHITESPACE::WHITESPACE_FROM_CLUSTERING);
    }
    // Every case stores the same blocks in cluster 0 and only the pre-checker flag changes, so a
    // different ALM count cannot come from a different packing.
    CUT_RPT_ATOM_LOCATIONS::store_clustered_block_locations(static_cast<int>(blocks.size()), blocks.data(),
                                                            c.pre_checker, false);
    if (c.placed) CUT_RPT_ATOM_LOCATIONS::set_placer_stored_block_locations();
    RDB_REPORT report;
    RDB_FOLDER_OBJECT* flow = report.get_root_folder()->create_folder("Flow");
    RDB_FOLDER_OBJECT* synthesis = report.get_root_folder()->create_folder("Synthesis");
    // Only the synthesis update is run, since its estimate row is enough to show whether the LAB
    // was filled: 10 of 40 ALMs when the one LAB in use counts as full, 3 of 40 when only the
    // occupied halves count.
    d.utility().update_summaries(*flow, *synthesis, CUT_SUMMARY_SYN, CUT_PROCESSING_SUCCESSFUL,
                                 CUT_RPT_REPORT_MODE_NORMAL, false);
    EXPECT_EQ(value_of(synthesis->find_summary("Synthesis Summary"), RDB_LOGIC_UTILIZATION_ESTIMATE_IN_ALMS),
              c.alms);
  }
}

}  // namespace
