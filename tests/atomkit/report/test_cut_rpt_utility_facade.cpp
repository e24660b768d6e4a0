// The report utility's binding to a compilation, the PG4P device test, the device and model-status
// rows of a summary panel, and the names the reports give atoms.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cut_rpt_utility.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dev_data_index.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/report/rdb_report.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using platform::test::internal_error_text;

// A facade over a one-revision project in a temporary directory.
struct PROJECT {
  // Members are destroyed in reverse order, so the facade goes first, while the directory holding
  // its project files still exists. Keep dir declared before facade.
  platform::test::SCOPED_TEMP_DIR dir{"cut_rpt"};
  std::unique_ptr<CMP_FACADE> facade;
  PROJECT() {
    // gtest's ASSERT macros can't be used in a constructor, so a failure here is recorded and
    // construction goes on. That is why the tests check project.facade again before they use it.
    EXPECT_TRUE(platform::kpf_write_project_file(dir.path("chip.kpf"), {"chip", {"chip"}, "chip"}, nullptr));
    std::string error;
    facade = CMP_FACADE::open(dir.dir().string(), "chip", "", &error);
    EXPECT_TRUE(facade) << error;
  }
};

TEST(CutRptUtilityFacade, BindsToTheCompilation) {
  PROJECT project;
  ASSERT_TRUE(project.facade);
  project.facade->set_family(DEV_FAMILY_PELGAR);
  // With no name space set on the facade, construction succeeds and the cap and the netlist read
  // as null, while the family still comes through.
  const CUT_RPT_UTILITY without_design(project.facade.get());
  EXPECT_EQ(without_design.get_facade(), project.facade.get());
  EXPECT_EQ(without_design.get_cap(), nullptr);
  EXPECT_EQ(without_design.get_atom_netlist(), nullptr);
  EXPECT_EQ(without_design.get_family(), DEV_FAMILY_PELGAR);
  const CUT_RPT_UTILITY copy = without_design;
  EXPECT_EQ(copy.get_family(), DEV_FAMILY_PELGAR);

  // A design name space without a compiled chip is a broken invariant.
  const platform::SCOPED_DESIGN_ROOT root;
  HDB_NAME_MGR names;
  HDB_NAMESPACE* ns = names.create_namespace("chip");
  project.facade->set_hdb(ns, 0);
  // internal_error_text gives back the source text of the check that failed, so rewording that
  // condition in the utility breaks this comparison.
  EXPECT_EQ(internal_error_text([&] { CUT_RPT_UTILITY bound(project.facade.get()); }),
            "db_entries != NULL && db_entries->get_chip_db_entry() != NULL");
  // names is declared after project and dies first. Clearing the facade's pointer here keeps it
  // from outliving the name space it refers to.
  project.facade->set_hdb(nullptr, 0);
  EXPECT_EQ(internal_error_text([] { CUT_RPT_UTILITY none(nullptr); }), "m_facade != NULL");
}

// The two parts differ on purpose: RP1-A carries three model statuses, RP2-A has none, and the
// device of RP2-A has pg4p in lower case in its name.
const char* const k_family = R"({
"format": "korvan-device-family",
"version": 1,
"family": "PELGAR",
"typical_part": "RP1-A",
"devices": [{"name": "RP1", "number": 9401, "file": "rp1.device.json"},
            {"name": "rp_pg4p_2", "number": 9402, "file": "rp2.device.json"}],
"parts": [{"name": "RP1-A", "number": 9401, "device": "RP1", "temperature": "INDUSTRIAL",
           "model_status": {"timing": "FINAL", "power": "ADVANCE", "device": "PRELIMINARY"}},
          {"name": "RP2-A", "number": 9402, "device": "rp_pg4p_2", "temperature": "INDUSTRIAL"}]
}
)";

std::shared_ptr<platform::DEV_DATA_INDEX> family_index() {
  auto index = std::make_shared<platform::DEV_DATA_INDEX>();
  std::string error;
  // The && runs finish only after the text was accepted, so error holds the message of whichever
  // step failed. The check is non-fatal because ASSERT macros can't be used in a function that
  // returns a value.
  EXPECT_TRUE(index->add_family_text(k_family, "rp.family.json", "/data", &error) && index->finish(&error))
      << error;
  return index;
}

TEST(CutRptUtilityFacade, Pg4pDeviceIsFoundByNameInAnyCase) {
  const platform::SCOPED_DEVICE_DATA_INDEX data(family_index());
  PROJECT project;
  ASSERT_TRUE(project.facade);
  const platform::SCOPED_DESIGN_ROOT root;
  // No facade attached: no PG4P device.
  EXPECT_FALSE(CUT_RPT_UTILITY::is_pg4p_device());
  // is_pg4p_device takes no argument and finds the facade through the root, so attaching must come
  // before the loop. The root scope was opened after project and so closes before the facade is
  // destroyed.
  ASSERT_TRUE(KHD_ROOT::get().attach_facade(project.facade.get()));
  struct ROW {
    int part;
    // Part 9402 sits on device rp_pg4p_2 and answers true, 9401 sits on RP1 and answers false.
    // Part 0 is not in the index and must give false, not an error.
    bool pg4p;
  } rows[] = {{9401, false}, {9402, true}, {0, false}};
  for (const ROW& row : rows) {
    project.facade->set_part(row.part);
    EXPECT_EQ(CUT_RPT_UTILITY::is_pg4p_device(), row.pg4p) << row.part;
  }
}

TEST(CutRptUtilityFacade, SummaryRowsOfDeviceAndModels) {
  const platform::SCOPED_DEVICE_DATA_INDEX data(family_index());
  struct ROW {
    const char* what;
    int part;
    // The family is passed apart from the part and decides what a missing power status means: 9402
    // gives "Preliminary" with the Arden family here, but fails a check with Pelgar further down.
    DEV_FAMILY_ENUM family;
    CUT_SUMMARY_TYPE type;
    // Pairs of label and value in the order the panel must hold them, since the loop compares by
    // position.
    std::vector<std::pair<std::string, std::string>> rows;
  } rows[] = {
      {"statuses from the data",
       9401,
       DEV_FAMILY_PELGAR,
       CUT_SUMMARY_FIT,
       {{RDB_DEVICE, "RP1-A"},
        {RDB_TIMING_MODELS, "Final"},
        {RDB_POWER_MODELS, "Advance"},
        {RDB_DEVICE_STATUS, "Preliminary"}}},
      {"no power status in a family that needs none: preliminary",
       9402,
       DEV_FAMILY_ARDEN,
       CUT_SUMMARY_FLOW,
       {{RDB_DEVICE, "RP2-A"},
        {RDB_TIMING_MODELS, ""},
        {RDB_POWER_MODELS, "Preliminary"},
        {RDB_DEVICE_STATUS, ""}}},
      {"power analysis",
       9401,
       DEV_FAMILY_PELGAR,
       CUT_SUMMARY_POW,
       {{RDB_DEVICE, "RP1-A"},
        {RDB_TIMING_MODELS, "Final"},
        {RDB_POWER_MODELS, "Advance"},
        {RDB_DEVICE_STATUS, "Preliminary"}}},
      {"power estimation file: the device only",
       9401,
       DEV_FAMILY_PELGAR,
       CUT_SUMMARY_GENERATE_WPX_FILE,
       {{RDB_DEVICE, "RP1-A"}}},
      {"fast forward: the device only", 9401, DEV_FAMILY_PELGAR, CUT_SUMMARY_FFC, {{RDB_DEVICE, "RP1-A"}}},
      {"synthesis: the device only", 9401, DEV_FAMILY_PELGAR, CUT_SUMMARY_SYN, {{RDB_DEVICE, "RP1-A"}}},
  };
  for (const ROW& row : rows) {
    // A new panel for each case, so that the row count below belongs to a single call.
    std::unique_ptr<RDB_SUMMARY_TABLE_OBJECT> panel(rdb_create_summary_object("Panel"));
    CUT_RPT_UTILITY::set_summary_panel_timing_power_device_status(panel.get(), row.part, row.family,
                                                                  row.type);
    // Fatal on purpose: with fewer rows than expected, the loop below would index past the end of
    // the panel's rows.
    ASSERT_EQ(panel->get_rows().size(), row.rows.size()) << row.what;
    for (size_t i = 0; i < row.rows.size(); ++i) {
      EXPECT_EQ(panel->get_rows()[i][0]->get_text(), row.rows[i].first) << row.what;
      EXPECT_EQ(panel->get_rows()[i][1]->get_text(), row.rows[i].second) << row.what;
    }
  }
  std::unique_ptr<RDB_SUMMARY_TABLE_OBJECT> panel(rdb_create_summary_object("Panel"));
  // A family that requires a power model status, on a part without one.
  EXPECT_EQ(internal_error_text([&] {
              CUT_RPT_UTILITY::set_summary_panel_timing_power_device_status(
                  panel.get(), 9402, DEV_FAMILY_PELGAR, CUT_SUMMARY_FIT);
            }),
            "power_status != DEV_POWER_MODEL_STATUS_INVALID");
  // Both markers for "no real part" stop at the same check, so the expected text is the same for
  // the two.
  for (int part : {static_cast<int>(DEV_PART_INVALID), static_cast<int>(DEV_PART_GENERIC)}) {
    EXPECT_EQ(internal_error_text([&] {
                CUT_RPT_UTILITY::set_summary_panel_timing_power_device_status(
                    panel.get(), part, DEV_FAMILY_PELGAR, CUT_SUMMARY_FIT);
              }),
              "part_enum != DEV_PART_INVALID && part_enum != DEV_PART_GENERIC")
        << part;
  }
}

TEST(CutRptUtilityFacade, AtomNames) {
  platform::test::NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("l", 1);
  CDB_ATOM_NODE* pad = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "pad", {{static_cast<DB_INPUT_PORT_TYPE>(25), 0}},
                              {{static_cast<DB_OUTPUT_PORT_TYPE>(116), 0}});
  CDB_ATOM_NODE* no_outputs = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "x", {}, {});
  (void)no_outputs;
  // The type is borrowed from an ordinary LUT, which gives an atom of that same type with one
  // input and no output at all.
  CDB_ATOM_NODE* sink = b.atom(b.lut("t", 1)->get_atom_type(), "sink", {{DB_DATA_A, 0}}, {});
  // Without a name space the atoms have no instance names.
  EXPECT_EQ(CUT_RPT_UTILITY::get_atom_name(lut), "");
  // The two functions say "no name" differently: get_atom_name returns an empty string and
  // get_pin_iname a null pointer.
  EXPECT_EQ(CUT_RPT_UTILITY::get_pin_iname(lut), nullptr);
  EXPECT_EQ(CUT_RPT_UTILITY::get_atom_name(pad), "pad");
  {
    // The capture covers this block alone. The single error counted below therefore comes from
    // get_pin_iname, as get_atom_name(pad) ran before it.
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_RPT_UTILITY::get_pin_iname(pad), nullptr);
    ASSERT_EQ(capture.texts(MSG_TYPE_ERROR).size(), 1u);
    EXPECT_NE(capture.texts(MSG_TYPE_ERROR)[0].find("it has no instance name; its pin has none"), std::string::npos);
  }
  // A netlist file may give an atom no output, whose name would name it: it has none, which is
  // reported (by its id when its own text is no name either).
  CDB_ATOM_NODE* unnamed_sink = b.atom(sink->get_atom_type(), "", {{DB_DATA_A, 0}}, {});
  const struct {
    const CDB_ATOM_NODE* atom;
    std::string error;
  } sinks[] = {
      {sink,
       R"(Atom "sink" of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: it has no output, whose )"
       "name would name it; it has none"},
      {unnamed_sink,
       "Atom with id " + std::to_string(unnamed_sink->get_id()) +
           R"( of type "CDB_ATOM_DRAVON_LCELL_COMB_ENUM" cannot be handled: it has no output, whose )"
           "name would name it; it has none"},
  };
  // The capture is made anew for each atom, so errors of the first sink don't count towards the
  // second.
  for (const auto& row : sinks) {
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_RPT_UTILITY::get_atom_name(row.atom), "");
    EXPECT_EQ(CUT_RPT_UTILITY::get_pin_iname(row.atom), nullptr);
    // Both calls above report the missing output with the same text, hence two equal entries.
    EXPECT_EQ(capture.texts(MSG_TYPE_ERROR), std::vector<std::string>(2, row.error));
  }
  // One check is written with NULL and the other with nullptr, and the expected texts follow that
  // spelling.
  EXPECT_EQ(internal_error_text([] { CUT_RPT_UTILITY::get_atom_name(nullptr); }), "atom != NULL");
  EXPECT_EQ(internal_error_text([] { CUT_RPT_UTILITY::get_pin_iname(nullptr); }), "atom != nullptr");
}

}  // namespace
