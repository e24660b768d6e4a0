// The IO assignment check: a fixture with a pin for every reason, its two report tables read back
// from the report's text exactly, the messages posted, the project default standard, the family
// wordings, OUTPUT_PIN_LOAD sections, and the checker's own life.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cut_atom_io_assignment_legality.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_helpers.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_project_files.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "platform/report/rdb_report.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"
#include "tests/atomkit/io/test_cut_atom_io_pair_device.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace cut_io_test;
using ROWS = std::vector<std::vector<std::string>>;

// The pair device with `from` in its text replaced by `to`, current for the scope.
std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> edited_pair_device(const std::string& from, const std::string& to) {
  // Only the first occurrence of `from` is replaced. If it is missing, the expectation fails the
  // test, and the helper goes on with the unedited text.
  std::string text = pair_device_text("PELGAR");
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  // The part number 9310 and the file name p1.device.json have to agree with the arguments given
  // to device_from_texts below.
  const std::string family_text =
      R"({"format": "korvan-device-family", "version": 1, "family": "PELGAR", "typical_part": "P1-A", "devices": [{"name": "P1", "number": 9310, "file": "p1.device.json"}], "parts": [{"name": "P1-A", "number": 9310, "device": "P1", "temperature": "INDUSTRIAL"}]})";
  std::string error;
  auto device = platform::test::device_from_texts(family_text, "p.family.json", text, "p1.device.json", 9310, &error);
  EXPECT_NE(device, nullptr) << error;
  // The scope takes over the device, and the caller has to keep the returned pointer alive for as
  // long as the device should be current. A failed parse still returns a scope, which is why
  // callers assert that get() is not null before they go on.
  return std::make_unique<platform::SCOPED_CURRENT_DEVICE>(std::move(device));
}

// Gives each test a project named chip in its temporary folder, one namespace for the assignments
// and one netlist for the pins. The device is left to the tests, since many of them need an edited
// or a different one; a test has to make it current before it runs the checker.
class CutAtomIoAssignmentLegality : public platform::test::TEMP_DIR_TEST {
 protected:
  // The facade and the netlist must share one namespace: assignments are added to it by pin name,
  // and the checker reaches them from the facade and the atoms.
  void SetUp() override {
    open_facade(m_ns);
    m_cells.b().netlist().set_namespace(m_ns);
  }
  // Tests with several rows call this again with a fresh namespace. The old facade is dropped
  // before the project file is rewritten and opened, so each call starts with a new report. The
  // family goes back to PELGAR each time, so a test that wants another one sets it afterwards.
  void open_facade(HDB_NAMESPACE* ns) {
    m_facade.reset();
    ASSERT_TRUE(platform::kpf_write_project_file((m_dir / "chip.kpf").string(), {"chip", {"chip"}, "chip"}, nullptr));
    std::string error;
    m_facade = CMP_FACADE::open(m_dir.string(), "chip", "", &error);
    ASSERT_TRUE(m_facade) << error;
    m_facade->set_family(DEV_FAMILY_PELGAR);
    m_facade->set_hdb(ns, 0);
  }
  // The facade is declared before the name manager, so plain member destruction would destroy the
  // namespace first. Resetting it here lets it go while the namespace it was given still exists.
  void TearDown() override { m_facade.reset(); }

  // Makes a pad with the given direction and reserved type 0, the value of an ordinary pin. Tests
  // that want a pin skipped overwrite the type with 2 or 3 afterwards.
  CDB_ATOM_NODE* pin(const std::string& name, CDB_ATOM_BITS_ENUM direction) {
    CDB_ATOM_NODE* p = m_cells.pad(name);
    p->set_bit(direction);
    EXPECT_TRUE(m_cga.get()->set_enum_data(p, CGA_ENUM_IO_RESERVED_TYPE, 0));
    return p;
  }
  void assign(ACF_VARIABLE_TYPE_ENUM variable, const std::string& value, const std::string& target) {
    platform::test::add_assignment(m_ns, variable, value, target);
  }
  // The report's tables as its text holds them.
  std::vector<platform::RDB_TEXT_TABLE> tables() const {
    // Goes through the rendered text and its reader instead of the report's own objects, so the
    // expected rows also cover how the tables are written out.
    std::vector<platform::RDB_TEXT_TABLE> out;
    std::string error;
    EXPECT_TRUE(platform::rdb_read_report_text(m_facade->get_report()->render_text(), "r", &out, &error)) << error;
    return out;
  }
  // Also checks the two column headings of the table it finds. A report without that table gives
  // an empty list, so expecting no rows is met by an absent table.
  ROWS rows_of(const std::string& name) const {
    for (const auto& t : tables()) {
      if (t.name == name) {
        EXPECT_EQ(t.header, (std::vector<std::string>{"Pin Name", "Reason"}));
        return t.rows;
      }
    }
    return {};
  }

  // Declared first and so destroyed last, after the facade and the other members. It starts from
  // the project directory path that was current before SetUp opened the project.
  platform::SCOPED_PROJECT_DIR_PATH m_keep_project_dir{gen_get_project_dir_path()};
  std::unique_ptr<CMP_FACADE> m_facade;
  HDB_NAME_MGR m_mgr;
  // Built from m_mgr, so it has to stay declared after it.
  HDB_NAMESPACE* m_ns = m_mgr.create_namespace("top");
  platform::CGA_SCOPED_FAMILY m_cga{DEV_FAMILY_PELGAR};
  IO_CELLS m_cells;
};

// Each pin is set up for one outcome and named after it. The pins expected in neither table matter
// as much as the listed ones, because the row lists are compared whole.
TEST_F(CutAtomIoAssignmentLegality, EveryReasonInTheTwoTables) {
  PAIR_DEVICE device;
  pin("in_none", CDB_ATOM_BITS_INPUT);
  pin("in_slew", CDB_ATOM_BITS_INPUT);
  // An input with a slew rate but no standard is not reported, while in_none, with no assignment
  // at all, is. For an input only the completely empty set counts.
  assign(ACF_VAR_SLEW_RATE, "1", "in_slew");
  pin("out_none", CDB_ATOM_BITS_OUTPUT);
  pin("out_drive", CDB_ATOM_BITS_OUTPUT);
  // A drive strength without a standard is an error, not a warning: the pin has some assignments,
  // so the text for an incomplete set does not apply.
  assign(ACF_VAR_CURRENT_STRENGTH, "8MA", "out_drive");
  pin("out_ok", CDB_ATOM_BITS_OUTPUT);
  assign(ACF_VAR_IO_STANDARD, "1.8 V", "out_ok");
  assign(ACF_VAR_CURRENT_STRENGTH, "8MA", "out_ok");
  assign(ACF_VAR_SLEW_RATE, "1", "out_ok");
  pin("out_no_slew", CDB_ATOM_BITS_OUTPUT);
  assign(ACF_VAR_IO_STANDARD, "1.8 V", "out_no_slew");
  assign(ACF_VAR_CURRENT_STRENGTH, "8MA", "out_no_slew");
  pin("out_no_drive", CDB_ATOM_BITS_OUTPUT);
  assign(ACF_VAR_IO_STANDARD, "1.8 V", "out_no_drive");
  assign(ACF_VAR_SLEW_RATE, "0", "out_no_drive");
  pin("out_neither", CDB_ATOM_BITS_OUTPUT);
  assign(ACF_VAR_IO_STANDARD, "1.8 V", "out_neither");
  pin("out_fixed", CDB_ATOM_BITS_OUTPUT);
  // The pair device lists a single slew rate for 1.2 V, so there is nothing to choose, and the pin
  // stays out of both tables with its standard alone.
  assign(ACF_VAR_IO_STANDARD, "1.2 V", "out_fixed");
  pin("out_term", CDB_ATOM_BITS_OUTPUT);
  assign(ACF_VAR_IO_STANDARD, "1.8 V", "out_term");
  // The termination stands in for the drive strength. The pin is not reported for its unset slew
  // rate either, unlike out_no_slew, which has a current strength.
  assign(ACF_VAR_TERMINATION_1121, "SERIES 50 OHM", "out_term");
  pin("bidir_none", CDB_ATOM_BITS_BIDIR);
  assign(ACF_VAR_CURRENT_STRENGTH, "8MA", "bidir_none");
  // Never reported: a reserved pin, and the complement leg of a differential input or output buffer.
  CDB_ATOM_NODE* reserved = pin("reserved", CDB_ATOM_BITS_OUTPUT);
  // With no assignments this output would get the same row as out_none if its reserved type did
  // not exclude it.
  ASSERT_TRUE(m_cga.get()->set_enum_data(reserved, CGA_ENUM_IO_RESERVED_TYPE, 3));
  CDB_ATOM_NODE* ibuf = m_cells.ibuf("ibuf");
  m_cells.pad_to_ibuf(pin("leg_true", CDB_ATOM_BITS_INPUT), ibuf);
  // The last argument connects the pad as the complement leg. The pin has no assignments, so only
  // its place on the buffer keeps it out of the warnings.
  m_cells.pad_to_ibuf(pin("leg_bar", CDB_ATOM_BITS_INPUT), ibuf, true);
  assign(ACF_VAR_SLEW_RATE, "1", "leg_true");
  CDB_ATOM_NODE* obuf = m_cells.obuf("obuf");
  m_cells.obuf_to_pad(obuf, pin("out_leg_true", CDB_ATOM_BITS_OUTPUT));
  m_cells.obuf_to_pad(obuf, pin("out_leg_bar", CDB_ATOM_BITS_OUTPUT), true);
  // The true leg is checked like any other output, so it gets all three settings to stay out of
  // the tables. The bar leg gets none.
  assign(ACF_VAR_IO_STANDARD, "1.8 V", "out_leg_true");
  assign(ACF_VAR_CURRENT_STRENGTH, "8MA", "out_leg_true");
  assign(ACF_VAR_SLEW_RATE, "1", "out_leg_true");

  // Capturing starts after the setup, so the list below holds the messages of the check alone.
  platform::MSG_CAPTURE capture;
  EXPECT_FALSE(CUT_ATOM_IO_ASSIGNMENT_LEGALITY::check_legality(m_facade.get(), &m_cells.b().netlist()));
  // check_legality leaves no checker behind, so a later create_utility starts with a new one.
  EXPECT_EQ(CUT_ATOM_IO_ASSIGNMENT_LEGALITY::get_utility(), nullptr);
  const std::string incomplete =
      "Incomplete set of assignments. Missing I/O standard, drive strength and slew rate assignments";
  // The order matters in this comparison: rows come in the order the pins were made. Warnings
  // alone would not make the check fail; the two error rows below do.
  EXPECT_EQ(rows_of("I/O Assignment Warnings"),
            (ROWS{{"in_none", incomplete},
                  {"out_none", incomplete},
                  {"out_no_slew", "Missing slew rate"},
                  {"out_no_drive", "Missing drive strength"},
                  {"out_neither", "Missing drive strength and slew rate"}}));
  EXPECT_EQ(rows_of("I/O Assignment Errors"),
            (ROWS{{"out_drive", "Missing I/O standard"}, {"bidir_none", "Missing I/O standard"}}));
  // One summary warning, then the summary error carrying one error per pin.
  std::vector<std::string> lines;
  // Id and depth together show the nesting. The five warning rows give one message at depth 0, and
  // the two error rows give a summary at depth 0 with two children at depth 1.
  for (const auto& m : capture.messages()) lines.push_back(std::to_string(m.id) + "/" + std::to_string(m.depth));
  EXPECT_EQ(lines, (std::vector<std::string>{"15714/0", "15715/0", "15716/1", "15716/1"}));
  EXPECT_EQ(capture.messages()[2].text, "Pin out_drive is missing an I/O standard assignment");
  EXPECT_EQ(capture.messages()[0].text,
            "Some pins have incomplete I/O assignments. Refer to the I/O Assignment Warnings report for details");
}

TEST_F(CutAtomIoAssignmentLegality, ProjectDefaultStandardAndFamilyWordings) {
  // The family and part choose the device, while facade_family is set on the facade by itself.
  // Rows can therefore change the wording without changing the device.
  struct ROW {
    const char* family;
    int part;
    int facade_family;
    bool with_default;
    bool result;
    ROWS warnings;
    ROWS errors;
  };
  const std::string incomplete =
      "Incomplete set of assignments. Missing I/O standard, drive strength and slew rate assignments";
  // In the first two rows the default supplies the standard, and the same device is asked for a
  // drive strength under PELGAR but for a termination setting under family value 29. The last two
  // rows have a current strength and no standard: an error that fails the check under PELGAR, a
  // warning that passes under VELMORA_V.
  const ROW rows[] = {
      // The project's default standard counts as the pin's own.
      {"PELGAR", 9301, DEV_FAMILY_PELGAR, true, true, {{"p", "Missing drive strength and slew rate"}}, {}},
      {"PELGAR", 9301, 29, true, true, {{"p", "Missing termination setting and slew rate"}}, {}},
      {"PELGAR", 9301, DEV_FAMILY_PELGAR, false, false, {}, {{"p", "Missing I/O standard"}}},
      // A family whose missing standards are warnings.
      {"VELMORA_V", 9302, DEV_FAMILY_VELMORA_V, false, true, {{"p", "Missing I/O standard"}}, {}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(testing::Message() << row.family << row.facade_family << row.with_default);
    HDB_NAME_MGR mgr;
    HDB_NAMESPACE* ns = mgr.create_namespace("top");
    // A new facade for each row means a new report, so tables from the row before cannot mix with
    // this one's.
    open_facade(ns);
    IO_CELLS cells;
    cells.b().netlist().set_namespace(ns);
    PAIR_DEVICE device(row.family, row.part);
    // Has to follow open_facade, which sets PELGAR.
    m_facade->set_family(static_cast<DEV_FAMILY_ENUM>(row.facade_family));
    CDB_ATOM_NODE* p = cells.pad("p");
    p->set_bit(CDB_ATOM_BITS_OUTPUT);
    ASSERT_TRUE(m_cga.get()->set_enum_data(p, CGA_ENUM_IO_RESERVED_TYPE, 0));
    // The full path serves both as the target of the assignment and as the expected pin name, in
    // place of the short "p" written in the rows.
    const std::string name = p->get_string_hpath();
    if (row.with_default) {
      platform::test::add_assignment(ns, ACF_VAR_DEFAULT_IO_STANDARD, "1.8 V");
    } else {
      // One setting makes the set partial. Without it the pin would be reported as having an
      // incomplete set instead of a missing standard.
      platform::test::add_assignment(ns, ACF_VAR_CURRENT_STRENGTH, "8MA", name);
    }
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_ATOM_IO_ASSIGNMENT_LEGALITY::check_legality(m_facade.get(), &cells.b().netlist()), row.result);
    // Works on a copy of the expected rows and swaps the first column for the pin's path. The copy
    // leaves the row table unchanged, and an empty list stays empty.
    auto renamed = [&](ROWS r) {
      for (auto& cells : r) cells[0] = name;
      return r;
    };
    EXPECT_EQ(rows_of("I/O Assignment Warnings"), renamed(row.warnings));
    EXPECT_EQ(rows_of("I/O Assignment Errors"), renamed(row.errors));
  }
}

TEST_F(CutAtomIoAssignmentLegality, EveryTerminationCapabilityAsksForATermination) {
  CDB_ATOM_NODE* p = pin("p", CDB_ATOM_BITS_OUTPUT);
  assign(ACF_VAR_IO_STANDARD, "1.8 V", "p");
  for (int id : {38, 39, 40, 41, 42, 43, 44, 46, 47, 49, 51, 53, 54, 56}) {
    SCOPED_TRACE(id);
    // Number 38 replaces the text by itself and so tests the device unedited. Every other number
    // takes the place of that capability, so the answer has to come from the number under test.
    const auto current = edited_pair_device("TERMINATION_CAPABILITY_38", "TERMINATION_CAPABILITY_" + std::to_string(id));
    ASSERT_NE(current->get(), nullptr);
    CUT_ATOM_IO_ASSIGNMENT_LEGALITY* checker = CUT_ATOM_IO_ASSIGNMENT_LEGALITY::create_utility(m_facade.get());
    EXPECT_TRUE(checker->atom_needs_termination_setting(p));
    // The same pin also needs a drive strength: the two questions are not exclusive, and a
    // termination is one way to answer the second.
    EXPECT_TRUE(checker->atom_needs_drive_strength_setting(p));
    // Needed in every round, because create_utility hands back the living checker instead of
    // making a new one for the next device.
    CUT_ATOM_IO_ASSIGNMENT_LEGALITY::destroy_utility();
  }
  // The standard without the capability asks for none; a current strength answers it.
  PAIR_DEVICE device;
  CUT_ATOM_IO_ASSIGNMENT_LEGALITY* checker = CUT_ATOM_IO_ASSIGNMENT_LEGALITY::create_utility(m_facade.get());
  EXPECT_TRUE(checker->atom_needs_termination_setting(p));
  // Added while the checker is alive. The changed answer below shows that settings are looked up
  // at each call and not stored when the checker is created.
  assign(ACF_VAR_CURRENT_STRENGTH, "8MA", "p");
  EXPECT_FALSE(checker->atom_needs_termination_setting(p));
  // A current strength counts as a drive strength setting but not as a termination setting, though
  // it removes the need for one.
  EXPECT_TRUE(checker->atom_has_user_drive_strength_setting(p));
  EXPECT_FALSE(checker->atom_has_user_termination_setting(p));
  EXPECT_TRUE(checker->atom_has_user_io_standard_setting(p));
  EXPECT_FALSE(checker->atom_has_user_slew_rate_setting(p));
  // A pin without an IO standard needs both a current strength and a termination.
  CDB_ATOM_NODE* bare = pin("bare", CDB_ATOM_BITS_OUTPUT);
  EXPECT_TRUE(checker->atom_needs_termination_setting(bare));
  EXPECT_TRUE(checker->atom_needs_current_strength_setting(bare));
  CUT_ATOM_IO_ASSIGNMENT_LEGALITY::destroy_utility();
}

// Only the first row of a standard's slew rates counts: one rate there offers no choice, whatever the
// rows after it hold.
TEST_F(CutAtomIoAssignmentLegality, TheFirstRowOfSlewRatesDecides) {
  // The edits add a second row that disagrees with the first. For 1.2 V the first row keeps one
  // rate, so no setting is needed; for 1.8 V it keeps two, so one is. Reading the last row would
  // turn both answers round, and merging the rows would turn the first.
  const struct {
    const char* pin;
    const char* standard;
    const char* from;
    const char* to;
    bool needs;
  } rows[] = {
      {"p12", "1.2 V", R"("SLEW_RATES": [[0]])", R"("SLEW_RATES": [[0], [0, 1]])", false},
      {"p18", "1.8 V", R"("SLEW_RATES": [[0, 1]])", R"("SLEW_RATES": [[0, 1], [0]])", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.to);
    // The pins stay in the fixture's netlist from one round to the next, so each row brings its
    // own pin name.
    CDB_ATOM_NODE* p = pin(row.pin, CDB_ATOM_BITS_OUTPUT);
    assign(ACF_VAR_IO_STANDARD, row.standard, row.pin);
    const auto current = edited_pair_device(row.from, row.to);
    ASSERT_NE(current->get(), nullptr);
    CUT_ATOM_IO_ASSIGNMENT_LEGALITY* checker = CUT_ATOM_IO_ASSIGNMENT_LEGALITY::create_utility(m_facade.get());
    EXPECT_EQ(checker->atom_needs_slew_rate_setting(p), row.needs);
    CUT_ATOM_IO_ASSIGNMENT_LEGALITY::destroy_utility();
  }
}

// A termination setting is one of the two text or three enumerated termination variables, on the pin
// or inherited from a global assignment.
TEST_F(CutAtomIoAssignmentLegality, TerminationSettingsOnThePinOrInherited) {
  // The rows alternate between pin and global targets, so both ways of finding a setting are used
  // for the text variables and for the enumerated ones.
  const struct {
    ACF_VARIABLE_TYPE_ENUM variable;
    const char* value;
    bool on_pin;
  } rows[] = {{ACF_VAR_TERMINATION_1121, "SERIES 50 OHM", true}, {ACF_VAR_TERMINATION_1122, "SERIES 50 OHM", false},
              {ACF_VAR_TERMINATION_948, "NONE", true},            {ACF_VAR_TERMINATION_949, "NONE", false},
              {ACF_VAR_TERMINATION_950, "NONE", false}};
  PAIR_DEVICE device;
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.variable << (row.on_pin ? " on the pin" : " global"));
    HDB_NAME_MGR mgr;
    HDB_NAMESPACE* ns = mgr.create_namespace("top");
    // The fresh namespace keeps a global assignment of an earlier row from being inherited here,
    // which would break the first expectation below.
    open_facade(ns);
    IO_CELLS cells;
    cells.b().netlist().set_namespace(ns);
    CDB_ATOM_NODE* p = cells.pad("p");
    p->set_bit(CDB_ATOM_BITS_OUTPUT);
    CUT_ATOM_IO_ASSIGNMENT_LEGALITY* checker = CUT_ATOM_IO_ASSIGNMENT_LEGALITY::create_utility(m_facade.get());
    EXPECT_FALSE(checker->atom_has_user_termination_setting(p));
    // An empty target makes the assignment global, and the pin then has to inherit it.
    platform::test::add_assignment(ns, row.variable, row.value, row.on_pin ? p->get_string_hpath() : "");
    EXPECT_TRUE(checker->atom_has_user_termination_setting(p));
    // A termination of any of these kinds also counts as a drive strength setting. The reverse
    // does not hold for a current strength.
    EXPECT_TRUE(checker->atom_has_user_drive_strength_setting(p));
    CUT_ATOM_IO_ASSIGNMENT_LEGALITY::destroy_utility();
  }
}

TEST_F(CutAtomIoAssignmentLegality, OutputPinLoadSectionsAndNothingFound) {
  PAIR_DEVICE device;
  CDB_ATOM_NODE* p = pin("p", CDB_ATOM_BITS_INPUT);
  // An input with only a slew rate gives no finding, so in both checks below the pins contribute
  // nothing.
  assign(ACF_VAR_SLEW_RATE, "1", "p");
  {
    platform::MSG_CAPTURE capture;
    EXPECT_TRUE(CUT_ATOM_IO_ASSIGNMENT_LEGALITY::check_legality(m_facade.get(), &m_cells.b().netlist()));
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_TRUE(m_facade->get_report()->get_root_folder()->get_children().empty()) << "no table without findings";
  }
  // Both sections have the same variable and value, so only the section name can make the
  // difference.
  for (const char* section : {"LVDS", "NOT_A_STANDARD"}) {
    HDB_ASSIGNMENT_FIELDS fields;
    fields.variable = ACF_VAR_OUTPUT_PIN_LOAD;
    fields.value = "5";
    fields.section_kind = ACF_SECTION_IO_STANDARD;
    fields.section_name = section;
    std::string error;
    ASSERT_NE(m_ns->add_assignment(fields, &error), nullptr) << error;
  }
  platform::MSG_CAPTURE capture;
  // The failure comes from the section alone. The exact message list also shows that the LVDS
  // section is accepted without a word.
  EXPECT_FALSE(CUT_ATOM_IO_ASSIGNMENT_LEGALITY::check_legality(m_facade.get(), &m_cells.b().netlist()));
  EXPECT_EQ(capture.texts(), std::vector<std::string>{"Unknown OUTPUT_PIN_LOAD section \"NOT_A_STANDARD\""});
  (void)p;
}

TEST_F(CutAtomIoAssignmentLegality, SwitchOffAndTheSingletonsLife) {
  PAIR_DEVICE device;
  pin("p", CDB_ATOM_BITS_OUTPUT);
  platform::cfg_set_override("enable_cut_atom_io_assignment_legality", "off");
  // The result alone would prove little, since warnings also return true. The pin has no
  // assignments and would get a warning row, so the empty report shows that the check did not run.
  EXPECT_TRUE(CUT_ATOM_IO_ASSIGNMENT_LEGALITY::check_legality(m_facade.get(), &m_cells.b().netlist()));
  platform::cfg_clear_override("enable_cut_atom_io_assignment_legality");
  EXPECT_TRUE(m_facade->get_report()->get_root_folder()->get_children().empty());

  CUT_ATOM_IO_ASSIGNMENT_LEGALITY* checker = CUT_ATOM_IO_ASSIGNMENT_LEGALITY::create_utility(m_facade.get());
  // While a checker is alive the argument is ignored, so even a null facade returns the existing
  // one.
  EXPECT_EQ(CUT_ATOM_IO_ASSIGNMENT_LEGALITY::create_utility(nullptr), checker) << "the first facade stays";
  EXPECT_EQ(CUT_ATOM_IO_ASSIGNMENT_LEGALITY::get_utility(), checker);
  // A programming pin reports nothing even when asked directly.
  CDB_ATOM_NODE* programming = pin("prog", CDB_ATOM_BITS_OUTPUT);
  ASSERT_TRUE(m_cga.get()->set_enum_data(programming, CGA_ENUM_IO_RESERVED_TYPE, 2));
  EXPECT_TRUE(checker->is_legal(programming));
  // The question is only allowed for pins. Any other atom raises an internal error whose text is
  // the failed condition.
  EXPECT_EQ(internal_error_of([&] { checker->is_legal(m_cells.lut("l")); }), "atom->is_pin()");
  // post() sends what is queued: the error rows of direct calls, under one summary.
  assign(ACF_VAR_CURRENT_STRENGTH, "8MA", "p");
  platform::MSG_CAPTURE capture;
  EXPECT_FALSE(checker->is_legal(m_cells.b().netlist().find_atom_by_path("p")));
  // Two messages go out, the summary and one error for the pin, and the queue is emptied. The
  // second call therefore has nothing to send and returns true without a message.
  EXPECT_FALSE(checker->post());
  EXPECT_EQ(capture.messages().size(), 2u);
  EXPECT_TRUE(checker->post()) << "posted once";
  EXPECT_EQ(capture.messages().size(), 2u);
  CUT_ATOM_IO_ASSIGNMENT_LEGALITY::destroy_utility();
  EXPECT_EQ(CUT_ATOM_IO_ASSIGNMENT_LEGALITY::get_utility(), nullptr);
  // Destroying when no checker is left has to be accepted as well.
  CUT_ATOM_IO_ASSIGNMENT_LEGALITY::destroy_utility();
}

}  // namespace
