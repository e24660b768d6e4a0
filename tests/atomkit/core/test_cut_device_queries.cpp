// Answers about the current device: element names, pin names, the migration pin report, the error-
// detection clock divisor and the calibration queries, on a small device read from text; and the
// device file's transceiver layout section, whose mistakes name file, line and column.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "cut_atom_util.h"
#include "cut_msg_factories.h"
#include "cut_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/internal_errors.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::dev_element_by_name;
using platform::test::NETLIST_BUILDER;

// Both parts belong to the one device T1. The tests read it as part 9001, and T1-B is the part its
// migration list names.
const char* const k_family = R"({
"format": "korvan-device-family",
"version": 1,
"family": "PELGAR",
"typical_part": "T1-A",
"devices": [{"name": "T1", "number": 9001, "file": "t1.device.json"}],
"parts": [
  {"name": "T1-A", "number": 9001, "device": "T1", "temperature": "INDUSTRIAL"},
  {"name": "T1-B", "number": 9002, "device": "T1", "temperature": "COMMERCIAL"}
]
}
)";

// Pads: 0 GND on pin A1, 1 GND on pin A2 (a tristated input), 2 not bonded and on no pin (never
// reported), 3 not bonded on pin A3 (NC), 4 an ordinary pad on pin A4.
const char* const k_device = R"({
"format": "korvan-device",
"version": 1,
"family": "PELGAR",
"device": "T1",
"basic": {"int": {"CRC_OSC_DIVISOR_MIN": 2, "CRC_OSC_DIVISOR_MAX": 128}},
"elements": [
  {"element": "LAB", "string": {"NAME": "LAB", "USER_NAME": "Logic array block"}},
  {"element": "LE_COMB", "string": {"NAME": "LE_COMB"}},
  {"element": "FF", "string": {"USER_NAME": "Register"}},
  {"element": "HSSI_RX_CHANNEL"}
],
"banks": ["2A"],
"pads": [
  {"bank": 0, "block": 0, "bool": {"MIGRATION_GND": true}},
  {"bank": 0, "block": 1, "bool": {"MIGRATION_GND": true}},
  {"bank": 0, "block": 2, "bool": {"BONDED": false}},
  {"bank": 0, "block": 3, "bool": {"BONDED": false}},
  {"bank": 0, "block": 4}
],
"pins": [
  {"name": "A1", "pads": [0]},
  {"name": "A2", "pads": [1], "bool": {"MIGRATION_TRISTATED_INPUT": true}},
  {"name": "A3", "pads": [3]},
  {"name": "A4", "pads": [4]}
],
"migration": ["T1-B"],
"transceiver_layout": {"calibration_elements": ["HSSI_RX_CHANNEL"]},
"die": {"width": 4, "height": 8, "blocks": [
  ["IO_PAD", 0, 1, 0], ["IO_PAD", 0, 2, 0], ["IO_PAD", 0, 3, 0], ["IO_PAD", 0, 4, 0], ["IO_PAD", 0, 5, 0]
]}
}
)";

// Adding the family text and finishing the index must both succeed; finish is not tried when the
// text is refused, so the error shown is that of the step that failed.
std::shared_ptr<platform::DEV_DATA_INDEX> test_index() {
  auto index = std::make_shared<platform::DEV_DATA_INDEX>();
  std::string error;
  const bool ok = index->add_family_text(k_family, "t.family.json", "/data", &error) && index->finish(&error);
  EXPECT_TRUE(ok) << error;
  return index;
}

// Reads the text as part 9001. A null result is the sign of failure, with the reason left in
// error, so the reader's own result is not looked at. The file name passed here is the one that
// error messages start with.
std::unique_ptr<DEV_DEVICE> read_device(const std::string& text, std::string* error) {
  // Built at the first call and shared by later ones, since the family text does not change
  // between tests.
  static const auto s_index = test_index();
  std::unique_ptr<DEV_DEVICE> device;
  platform::dev_device_from_text(text, "t1.device.json", *s_index, 9001, &device, error);
  return device;
}

// A failed read is recorded as a test failure but null is still returned, so the calling test goes
// on without a device.
std::unique_ptr<DEV_DEVICE> test_device() {
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = read_device(k_device, &error);
  EXPECT_NE(device, nullptr) << error;
  return device;
}

using platform::test::replaced;

using platform::test::internal_error_text;

TEST(CutDeviceData, TransceiverLayoutSectionIsCheckedWhereItIsWrong) {
  struct CASE {
    const char* what;
    std::string from, to, error;
  } cases[] = {
      {"unknown element", "[\"HSSI_RX_CHANNEL\"]", "[\"NO_SUCH\"]", "t1.device.json:28:49: unknown device element \"NO_SUCH\""},
      {"element twice", "[\"HSSI_RX_CHANNEL\"]", "[\"HSSI_RX_CHANNEL\", \"HSSI_RX_CHANNEL\"]",
       "t1.device.json:28:68: calibration element HSSI_RX_CHANNEL is listed twice"},
      {"unknown key", "{\"calibration_elements\"", "{\"quads\": [], \"calibration_elements\"",
       "t1.device.json:28:24: unknown key \"quads\" in \"transceiver_layout\""},
      {"list missing", "{\"calibration_elements\": [\"HSSI_RX_CHANNEL\"]}", "{}",
       "t1.device.json:28:23: \"transceiver_layout\" needs \"calibration_elements\""},
      {"not an object", "{\"calibration_elements\": [\"HSSI_RX_CHANNEL\"]}", "[]",
       "t1.device.json:28:23: expected an object for \"transceiver_layout\", found an array"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    // Failure must leave no device behind, as well as a message.
    EXPECT_EQ(read_device(replaced(k_device, c.from, c.to), &error), nullptr);
    EXPECT_EQ(error, c.error);
  }
  // A device file without the section has no layout data.
  std::string error;
  // The replaced text includes the trailing comma and line break, so the whole line goes and the
  // rest is still valid JSON.
  std::unique_ptr<DEV_DEVICE> plain =
      read_device(replaced(k_device, "\"transceiver_layout\": {\"calibration_elements\": [\"HSSI_RX_CHANNEL\"]},\n", ""),
                  &error);
  ASSERT_NE(plain, nullptr) << error;
  EXPECT_EQ(plain->get_transceiver_layout(), nullptr);
}

TEST(CutDeviceData, ElementAndPinNames) {
  // Has to come before the scoped device below, because it checks the answer when no device is
  // current: an empty string, not an error.
  EXPECT_EQ(CUT_UTIL::get_marketing_name(DEV_ELEMENT_ENUM(dev_element_by_name("LAB"))), "");  // no device
  platform::SCOPED_CURRENT_DEVICE scoped(test_device());
  // The four queries walk down the fallbacks: LAB has both names and gives the user name, LE_COMB
  // has only the plain one, HSSI_RX_CHANNEL is listed without names, and IO_PAD is not in the
  // element list at all.
  EXPECT_EQ(CUT_UTIL::get_marketing_name(dev_element_by_name("LAB")), "Logic array block");
  EXPECT_EQ(CUT_UTIL::get_marketing_name(dev_element_by_name("LE_COMB")), "LE_COMB");
  EXPECT_EQ(CUT_UTIL::get_marketing_name(dev_element_by_name("HSSI_RX_CHANNEL")), "<name not available>");
  EXPECT_EQ(CUT_UTIL::get_marketing_name(dev_element_by_name("IO_PAD")), "<name not available>");
  std::string name;
  // Pins are counted from zero in the order of the device text, so 1 is A2. With four pins, 99 is
  // out of range and overwrites the string with "Unknown".
  CUT_UTIL::find_pin_user_name(1, &name);
  EXPECT_EQ(name, "A2");
  CUT_UTIL::find_pin_user_name(99, &name);
  EXPECT_EQ(name, "Unknown");
  NETLIST_BUILDER b("top");
  EXPECT_EQ(CUT_UTIL::get_marketing_name(b.box("bb", {}, {})), "Boundary Port");
}

// An atom's element answers with its user name (datum 2) alone: an element with only its plain
// name gives "" here, where the element's own query falls back to the plain name.
TEST(CutDeviceData, AtomMarketingNames) {
  platform::SCOPED_CURRENT_DEVICE scoped(test_device());
  NETLIST_BUILDER b("top");
  // The flip-flop's element has only a user name, which is all the atom query needs.
  EXPECT_EQ(CUT_UTIL::get_marketing_name(b.ff("f")), "Register");
  EXPECT_EQ(CUT_UTIL::get_marketing_name(b.lut("l", 1)), "");
  EXPECT_EQ(CUT_UTIL::get_marketing_name(dev_element_by_name("LE_COMB")), "LE_COMB");
  EXPECT_EQ(internal_error_text([] { CUT_UTIL::get_marketing_name(nullptr); }), "atom != NULL");
}

// Without a current device the atom's query makes the typical device of the attached compile's
// family current, and it stays current; the switch forbids that, and a missing facade or family
// stops it.
class CutMarketingNameWithoutDevice : public platform::test::TEMP_DIR_TEST {
 protected:
  // The project file has to be on disk before the facade can be opened on it. The facade is not
  // attached yet; the test does that itself to see the error that comes first.
  void SetUp() override {
    ASSERT_TRUE(platform::kpf_write_project_file((m_dir / "chip.kpf").string(), {"chip", {"chip"}, "chip"}, nullptr));
    std::string error;
    m_facade = CMP_FACADE::open(m_dir.string(), "chip", "", &error);
    ASSERT_TRUE(m_facade) << error;
  }
  // The test may stop at an assertion while the switch is on, so it is cleared here too.
  void TearDown() override { platform::cfg_clear_override("cut_util_dont_create_device_when_null"); }

  platform::SCOPED_DESIGN_ROOT m_root;
  // Default-constructed, it stands for having no current device.
  platform::SCOPED_CURRENT_DEVICE m_no_device;
  std::unique_ptr<CMP_FACADE> m_facade;
};

// The steps depend on their order. Each query fails at the next missing condition (facade, family,
// then permission to create a device) and the following line supplies it. The successful query
// comes last because the device it makes stays current, after which the earlier failures could no
// longer be reached.
TEST_F(CutMarketingNameWithoutDevice, MakesTheTypicalDeviceOfTheCompile) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("l", 1);
  // Kept ahead of the failing queries to show that a box is answered without needing a device, and
  // without making one current.
  EXPECT_EQ(CUT_UTIL::get_marketing_name(b.box("bb", {}, {})), "Boundary Port");  // reads no device
  EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
  EXPECT_EQ(internal_error_text([&] { CUT_UTIL::get_marketing_name(lut); }), "facade != NULL");
  ASSERT_TRUE(KHD_ROOT::get().attach_facade(m_facade.get()));
  EXPECT_EQ(internal_error_text([&] { CUT_UTIL::get_marketing_name(lut); }),
            "user_family != DEV_FAMILY_INVALID && user_family < DEV_FAMILY_MAX");
  m_facade->set_family(DEV_FAMILY_PELGAR);
  // Facade and family are now in place, so the switch is the only thing left that stops a device
  // from being made. The query then fails on the missing device and leaves none current.
  platform::cfg_set_override("cut_util_dont_create_device_when_null", "on");
  EXPECT_EQ(internal_error_text([&] { CUT_UTIL::get_marketing_name(lut); }), "device != NULL");
  EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
  platform::cfg_clear_override("cut_util_dont_create_device_when_null");
  // This name comes from the family's own device data; in the small test device the same atom
  // gives an empty string.
  EXPECT_EQ(CUT_UTIL::get_marketing_name(lut), "Logic element");
  const DEV_DEVICE* made = DMGR_UTILITY::get_current_device();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->get_basic_info()->get_part_enum(), DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  EXPECT_EQ(CUT_UTIL::get_marketing_name(lut), "Logic element");
  // The same pointer means that the second query used the device already there and did not build
  // another.
  EXPECT_EQ(DMGR_UTILITY::get_current_device(), made);
}

// Pads without a package pin are skipped, whatever else they say.
TEST(CutDeviceData, MigrationReport) {
  // Pin A2's pad is marked both as ground and as tristated input, yet A2 appears only in the
  // tristated group, so that mark takes precedence. A1 is left for ground and A3 for not
  // connected; A4 has no mark and is not reported.
  platform::SCOPED_CURRENT_DEVICE scoped(test_device());
  platform::MSG_CAPTURE capture;
  CUT_UTIL::report_migration_io_info();
  std::vector<std::string> lines;
  for (const platform::MSG_RECORD& record : capture.messages()) lines.push_back(record.line());
  // Entries 2 and 4 are compared with themselves, so the wording of those two group headings is
  // not tested here; their ids are checked below. Three headings with one pin each make six
  // messages.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Info (15819): Selected device migration path implemented 1 pin(s) as tristated input(s)",
                       "    Info (15818): Pin \"A2\"",
                       capture.messages()[2].line(),
                       "    Info (15818): Pin \"A1\"",
                       capture.messages()[4].line(),
                       "    Info (15818): Pin \"A3\"",
                   }));
  ASSERT_EQ(capture.messages().size(), 6u);
  EXPECT_EQ(capture.messages()[2].id, CUT_MSG_ID_ICUT_CUT_MIGRATION_PIN_IMPLEMENTED_AS_GND);
  EXPECT_EQ(capture.messages()[4].id, CUT_MSG_ID_ICUT_CUT_MIGRATION_PIN_IMPLEMENTED_AS_NC);
}

TEST(CutDeviceData, CrcClockDivisor) {
  platform::SCOPED_CURRENT_DEVICE scoped(test_device());
  struct CASE {
    int divisor;
    // The device allows 2 to 128. 1 is below that and 256 above it, while 3 lies inside and is
    // still refused, so being within the limits is not enough. Zero and negative values are
    // refused as well.
    bool legal;
  } cases[] = {{1, false}, {2, true}, {64, true}, {128, true}, {256, false}, {3, false}, {0, false}, {-4, false}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.divisor);
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_UTIL::check_crc_clock_divisor(c.divisor, nullptr), c.legal);
    // A legal divisor is silent; a refused one gives exactly one message, which quotes the value
    // in parentheses.
    ASSERT_EQ(capture.messages().size(), c.legal ? 0u : 1u);
    if (!c.legal) {
      EXPECT_NE(capture.messages()[0].text.find("(" + std::to_string(c.divisor) + ")"), std::string::npos);
      EXPECT_NE(capture.messages()[0].text.find("range of 2 to 256"), std::string::npos);
    }
  }
}

TEST(CutDeviceData, Calibration) {
  platform::CGA_SCOPED_FAMILY family(52);
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("l", 1);
  CDB_ATOM_NODE* stored = nullptr;
  // The result is what matters here; the stored pointer is examined in the IOPLL test, where the
  // answer is true.
  EXPECT_FALSE(CUT_ATOM_UTIL::is_calibration_required_for_emif_io_atom(lut, &stored));
  EXPECT_EQ(internal_error_text([] { CUT_ATOM_UTIL::is_calibration_required_for_emif_io_atom(nullptr, nullptr); }),
            "atom");
  // No device, so no layout data: only external-memory IO atoms could answer, and there are none.
  EXPECT_FALSE(CUT_ATOM_UTIL::design_has_hssi_or_IOs_that_require_calibration(&b.netlist()));
  {
    platform::SCOPED_CURRENT_DEVICE scoped(test_device());
    // Layout data alone is not enough: the only atom is a lut that has not been placed on a
    // calibration element.
    EXPECT_FALSE(CUT_ATOM_UTIL::design_has_hssi_or_IOs_that_require_calibration(&b.netlist()));
    // The lut keeps this location for the two queries after the block. Even so, it yields no
    // receiver terms and no PLL.
    lut->set_location(dev_element_by_name("HSSI_RX_CHANNEL"), 0);
  }
  std::vector<CDB_ATOM_OTERM*> terms;
  CUT_ATOM_UTIL::get_rx_pld_pcs_if_atom_oterms_with_fanout(lut, terms);
  EXPECT_TRUE(terms.empty());
  EXPECT_EQ(CUT_ATOM_UTIL::get_cdrpll_atom_driven_by_refclk_mux(lut), nullptr);
}

// The shipped transceiver devices carry layout data: an atom on a receiver channel needs calibration.
TEST(CutDeviceData, ShippedDeviceCalibration) {
  const int part = DEV_PART_MANAGER().get_part_by_name("PG10-P128-C1");
  ASSERT_NE(part, DEV_PART_INVALID);
  // Built from a part number, so the device has to be loaded. The assertions that follow separate
  // a failed load, whose reason is printed, from a device without layout data.
  platform::SCOPED_CURRENT_DEVICE scoped(part);
  ASSERT_NE(DMGR_UTILITY::get_current_device(), nullptr) << platform::dmgr_last_error();
  ASSERT_NE(DMGR_UTILITY::get_current_device()->get_transceiver_layout(), nullptr);
  platform::CGA_SCOPED_FAMILY family(52);
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("l", 1);
  // Asked before the receiver atom is added, so that the true answer at the end can be due to that
  // atom alone.
  EXPECT_FALSE(CUT_ATOM_UTIL::design_has_hssi_or_IOs_that_require_calibration(&b.netlist()));
  // Registers a primitive whose basic type is an ordinary combinational cell but whose element is
  // the receiver channel. The atom is never given a location, so its type's element is what makes
  // the design need calibration.
  const CDB_ATOM_TYPE rx = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "cut_device_test_rx_channel";
    p.element = "HSSI_RX_CHANNEL";
    p.basic_type = CDB_ATOM_LCELL_COMB_ENUM;
    p.ports = {{"rx_in", DB_DATA_IN, 1, CVE_DODIWYG_PORT_INPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  b.atom(rx, "rx", {{DB_DATA_IN, 0}}, {});
  EXPECT_TRUE(CUT_ATOM_UTIL::design_has_hssi_or_IOs_that_require_calibration(&b.netlist()));
  (void)lut;
}

// An IOPLL (an external-memory IO atom that always needs calibration) asks for it only where the
// device has transceiver layout data: with no device, or one without transceivers, nothing is
// calibrated.
TEST(CutDeviceData, ExternalMemoryIoCalibrationNeedsLayoutData) {
  platform::CGA_SCOPED_FAMILY family(52);
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* iopll = b.atom(CDB_ATOM_PELGAR_IOPLL_ENUM, "iopll", {}, {});
  CDB_ATOM_NODE* stored = nullptr;
  // Holds with no device current: this query looks at the atom alone and hands back the atom to
  // calibrate, here the IOPLL itself. Only the query on the whole design brings in the device.
  ASSERT_TRUE(CUT_ATOM_UTIL::is_calibration_required_for_emif_io_atom(iopll, &stored));
  EXPECT_EQ(stored, iopll);
  struct CASE {
    const char* part;  // "": no device
    bool layout;
  };
  // The netlist is the same in all three cases, so the answer can change only with the device.
  const CASE cases[] = {{"", false}, {"PG10-P128-C1", true}, {"AR10-P128-C1", false}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.part);
    // Held by pointer because the constructor is chosen at run time. It is destroyed at the end of
    // each pass, so one case's device does not carry over into the next.
    std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> device =
        *c.part == '\0' ? std::make_unique<platform::SCOPED_CURRENT_DEVICE>()
                        : std::make_unique<platform::SCOPED_CURRENT_DEVICE>(DEV_PART_MANAGER().get_part_by_name(c.part));
    if (*c.part != '\0') {
      ASSERT_NE(DMGR_UTILITY::get_current_device(), nullptr) << platform::dmgr_last_error();
      // Checks the table's claim about the shipped device first, so that changed device data is
      // reported as such and not as a wrong calibration answer.
      ASSERT_EQ(DMGR_UTILITY::get_current_device()->get_transceiver_layout() != nullptr, c.layout);
    }
    EXPECT_EQ(CUT_ATOM_UTIL::design_has_hssi_or_IOs_that_require_calibration(&b.netlist()), c.layout);
  }
}

}  // namespace
