// Bank supply voltages from the compilation's chip entry: the pins of a bank's supply, pins that
// power every supply, banks given as lists, and the faults of missing data.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/gen_helpers.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device_file.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace cut_io_test;

// Part number 9601, device V1 and the file name appear again in the device text and the loading
// calls, and have to be changed together.
const char* const k_family = R"({"format": "korvan-device-family", "version": 1, "family": "PELGAR",
"typical_part": "V1-A", "devices": [{"name": "V1", "number": 9601, "file": "v1.device.json"}],
"parts": [{"name": "V1-A", "number": 9601, "device": "V1", "speed": "S2", "temperature": "INDUSTRIAL"}]})";

// Banks 0 and 1. Pins: 0 an IO pin of bank 0; 1 VCCIO of bank 0 (by its pad); 2 VCCIO of banks 0
// and 1 (a list); 3 powers every supply of bank 1; 4 the high-voltage VCCIO of bank 1; 5 VCCIO
// without a bank.
const char* const k_device = R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "V1",
"banks": ["1A", "1B"],
"pads": [{"bank": 0, "block": 0}, {"bank": 0, "block": 1}, {"bank": 1, "block": 2}, {"bank": 1, "block": 3}],
"pins": [
  {"name": "A1", "pads": [0]},
  {"name": "A2", "pads": [1], "int": {"POWER_TYPE": 1}},
  {"name": "A3", "int": {"POWER_TYPE": 1}, "int_vector": {"BANK_IDS": [0, 1]}},
  {"name": "A4", "pads": [2], "bool": {"POWERS_ALL_SUPPLIES": true}},
  {"name": "A5", "pads": [3], "int": {"POWER_TYPE": 94}},
  {"name": "A6", "int": {"POWER_TYPE": 1}}
],
"die": {"width": 2, "height": 4, "blocks": [["IO_PAD", 0, 0, 0], ["IO_PAD", 0, 1, 0], ["IO_PAD", 0, 2, 0],
  ["IO_PAD", 0, 3, 0]]}})";

// The chip entry belongs to a design state, so the fixture opens a real project in the temporary
// directory to get one. The device is parsed from text separately, and the tests hand its package
// to the voltage calls themselves.
class CutAtomIoVoltages : public platform::test::TEMP_DIR_TEST {
 protected:
  // The steps build on each other: the project file must exist before the facade opens it, the
  // facade is attached before the design is opened, and the new state is made current before it is
  // fetched. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(platform::kpf_write_project_file((m_dir / "chip.kpf").string(), {"chip", {"chip"}, "chip"}, nullptr));
    std::string error;
    m_facade = CMP_FACADE::open(m_dir.string(), "chip", "", &error);
    ASSERT_TRUE(m_facade) << error;
    ASSERT_TRUE(KHD_ROOT::get().attach_facade(m_facade.get()));
    KHD_DESIGN* design = KHD_ROOT::get().open_design("");
    ASSERT_NE(design, nullptr);
    design->set_current_state(KHD_DESIGN_STATE::create("chip"));
    m_state = design->get_current_state();
    ASSERT_TRUE(m_index.add_family_text(k_family, "v.family.json", "/data", &error) && m_index.finish(&error)) << error;
    ASSERT_TRUE(platform::dev_device_from_text(k_device, "v1.device.json", m_index, 9601, &m_device, &error)) << error;
  }
  void TearDown() override { m_facade.reset(); }
  // The device without pin A6 (the supply pin without a bank).
  std::unique_ptr<DEV_DEVICE> without_bankless_pin() {
    // Pin A6 has a supply type but no bank, which makes a VCCIO query raise an internal error, so
    // tests that need VCCIO answers use this reduced device.
    std::string text = k_device;
    // The leading comma and line break are part of the match so that the pin array stays valid
    // JSON. The text has to match `k_device` character for character; otherwise `find` fails and
    // `erase` throws.
    const std::string pin = ",\n  {\"name\": \"A6\", \"int\": {\"POWER_TYPE\": 1}}";
    text.erase(text.find(pin), pin.size());
    std::string error;
    std::unique_ptr<DEV_DEVICE> device;
    EXPECT_TRUE(platform::dev_device_from_text(text, "v1.device.json", m_index, 9601, &device, &error)) << error;
    return device;
  }

  // Being a member, this reads the project directory path before `SetUp` opens the project, and as
  // the first member declared it is destroyed after the others.
  platform::SCOPED_PROJECT_DIR_PATH m_keep_project_dir{gen_get_project_dir_path()};
  std::unique_ptr<CMP_FACADE> m_facade;
  // Borrowed from the design, not owned by the fixture.
  KHD_DESIGN_STATE* m_state = nullptr;
  platform::DEV_DATA_INDEX m_index;
  std::unique_ptr<DEV_DEVICE> m_device;
};

TEST_F(CutAtomIoVoltages, BankVoltagesFromTheChipEntry) {
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  const std::unique_ptr<DEV_DEVICE> device = without_bankless_pin();
  ASSERT_NE(device, nullptr);
  const DEV_PKG_INFO* pkg = device->get_pkg_info();
  HDB_NAMESPACE* cap = m_state->get_hdb();
  CDB_CHIP_DB_ENTRY* chip = m_state->get_chip_entry();
  struct CASE {
    const char* what;
    std::vector<std::pair<unsigned, int>> voltages;  // pin, voltage
    int bank;
    DEV_POWER_SUPPLY_ENUM supply;
    int expected;  // -1: the internal error "More than one voltage found in an iobank."
  };
  // Pins 1 and 2 both supply bank 0, so 12 and 12 give 12, while 12 and 13 raise the error. Pin 2
  // also answers for bank 1 through its list. Pin 3 has no supply type of its own, yet its 15
  // counts for VCCPT. When no matching pin holds a voltage the result is 1.
  const CASE cases[] = {
      {"no pin holds a voltage", {}, 0, DEV_POWER_SUPPLY_VCCIO, 1},
      {"the bank's VCCIO pin", {{1, 12}}, 0, DEV_POWER_SUPPLY_VCCIO, 12},
      {"a pin of a bank list", {{2, 13}}, 1, DEV_POWER_SUPPLY_VCCIO, 13},
      {"two pins that agree", {{1, 12}, {2, 12}}, 0, DEV_POWER_SUPPLY_VCCIO, 12},
      {"two pins that differ", {{1, 12}, {2, 13}}, 0, DEV_POWER_SUPPLY_VCCIO, -1},
      {"an IO pin does not count", {{0, 14}}, 0, DEV_POWER_SUPPLY_VCCIO, 1},
      {"a pin powering every supply", {{3, 15}}, 1, DEV_POWER_SUPPLY_VCCPT, 15},
      {"another bank's pin", {{1, 12}}, 1, DEV_POWER_SUPPLY_VCCIO, 1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    *chip = CDB_CHIP_DB_ENTRY();
    // The entry has just been overwritten with an empty one, so voltages of the previous case
    // cannot leak into this one. It is assigned in place, which keeps `chip` valid.
    for (const auto& [pin, voltage] : c.voltages) chip->set_voltage_at_pin(pin, voltage);
    if (c.expected < 0) {
      EXPECT_EQ(internal_error_of([&] { io->get_voltage_at_io_bank(c.bank, c.supply, pkg, cap); }),
                "More than one voltage found in an iobank.");
    } else {
      EXPECT_EQ(io->get_voltage_at_io_bank(c.bank, c.supply, pkg, cap), c.expected);
    }
  }
  EXPECT_EQ(internal_error_of([&] { io->get_voltage_at_io_bank(-1, DEV_POWER_SUPPLY_VCCPT, pkg, cap); }),
            "iobank_id >= 0");
  EXPECT_EQ(internal_error_of([&] { io->get_voltage_at_io_bank(0, DEV_POWER_SUPPLY_VCCPT, nullptr, cap); }),
            "pkg_info != NULL");
  // A supply pin without a bank is a fault of the device data.
  EXPECT_EQ(internal_error_of([&] { io->get_voltage_at_io_bank(1, DEV_POWER_SUPPLY_VCCIO, m_device->get_pkg_info(), cap); }),
            "Pin 5 is missing INT_IO_BANK_ID or VEC_INT_BANK_IDS required for INT_POWER_TYPE=DEV_POWER_SUPPLY_VCCIO "
            "(expecting bank ID 1)");
  // A namespace made by a separate name manager has no chip database entries, so the lookup fails
  // with an internal error instead of reporting that no voltage was found.
  HDB_NAME_MGR other;
  EXPECT_EQ(internal_error_of([&] {
              io->get_voltage_at_io_bank(0, DEV_POWER_SUPPLY_VCCPT, pkg, other.create_namespace("other"));
            }),
            "db_entries != NULL");
}

// The high-voltage supply is used only while the bank's plain VCCIO pins hold no voltage. Pin 4
// alone therefore gives 21 for bank 1.
TEST_F(CutAtomIoVoltages, VccioFallsBackToTheHighVoltageSupply) {
  const std::unique_ptr<DEV_DEVICE> device = without_bankless_pin();
  ASSERT_NE(device, nullptr);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  HDB_NAMESPACE* cap = m_state->get_hdb();
  CDB_CHIP_DB_ENTRY* chip = m_state->get_chip_entry();
  chip->set_voltage_at_pin(4, 21);
  EXPECT_EQ(io->get_vccio_voltage_at_io_bank(1, device->get_pkg_info(), cap), 21);
  // Pin 4 still holds 21, but the plain supply now answers with 13 and the two are not compared,
  // so differing values across the two supplies are no conflict.
  chip->set_voltage_at_pin(2, 13);
  EXPECT_EQ(io->get_vccio_voltage_at_io_bank(1, device->get_pkg_info(), cap), 13);
  // Bank 0 gets the same 13 because pin 2 lists both banks.
  EXPECT_EQ(io->get_vccio_voltage_at_io_bank(0, device->get_pkg_info(), cap), 13);
  EXPECT_EQ(internal_error_of([&] { io->get_vccio_voltage_at_io_bank(0, device->get_pkg_info(), nullptr); }),
            "cap != NULL");
}

}  // namespace
