// A compile for the voltage and operating-condition tests: two families of small devices (a Dravon
// part, whose supplies follow the core voltage, and a Halvrin part, whose family selects its core
// voltage and allows temperature derating), an opened revision whose settings take assignments, and
// the design's chip entry.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/gen_helpers.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "tests/support/temp_dir.h"

namespace cut_voltage_test {

constexpr int k_dravon_part = 9701;
constexpr int k_halvrin_part = 9702;
constexpr int k_halvrin_single_core_part = 9703;

inline const char* const k_dravon_family = R"({"format": "korvan-device-family", "version": 1, "family": "DRAVON",
"typical_part": "T1-C", "devices": [{"name": "T1", "number": 9701, "file": "t1.device.json"}],
"parts": [{"name": "T1-C", "number": 9701, "device": "T1", "speed": "S1", "temperature": "COMMERCIAL",
  "operating_conditions": {"core_mv": [900, 950], "default_core_mv": 900, "min_temps": [0], "max_temps": [85, 100],
    "default_min_temp": 0, "default_max_temp": 85, "selectable_temperature_range": true}}]})";

inline const char* const k_halvrin_family = R"({"format": "korvan-device-family", "version": 1, "family": "HALVRIN",
"typical_part": "T2-I", "devices": [{"name": "T2", "number": 9702, "file": "t2.device.json"}],
"parts": [{"name": "T2-I", "number": 9702, "device": "T2", "speed": "S1", "temperature": "INDUSTRIAL",
  "operating_conditions": {"core_mv": [800, 850], "default_core_mv": 850, "selectable_core_voltage": true,
    "min_temps": [-40, 0], "max_temps": [100], "default_min_temp": -40, "default_max_temp": 100}},
  {"name": "T2-C", "number": 9703, "device": "T2", "speed": "S2", "temperature": "COMMERCIAL",
  "operating_conditions": {"core_mv": [850], "default_core_mv": 850, "min_temps": [0], "max_temps": [85],
    "default_min_temp": 0, "default_max_temp": 85}}]})";

// Supplies: VCC (the core), VCCERAM and VCCP (tied to the core on Dravon), VCCP with a second
// region, VCCFUSE, the configuration IO supply, and VCCPT without variables. Voltage options: VCC
// and VCCERAM with a selecting variable, VCCP with one of another family, VCCFUSE with none.
// Rails: the Dravon device's package has a rail table (core rail VCC: rail names VCC, VCCERAM, VCCP,
// VCCPT without a voltage, VCCIO with two) and a voltage option table, which win over the device's
// core rail (VCCP); the Halvrin device has no
// package tables: its own rail table names VCCP the core rail, its own option table has one row.
inline std::string device_text(const char* family, const char* device, bool rails = true) {
  const bool package_tables = std::string(family) == "DRAVON";
  return std::string(R"({"format": "korvan-device", "version": 1, "family": ")") + family + R"(", "device": ")" +
         device + "\",\n" +
         (!rails ? ""
          : package_tables
              ? R"("package": {"name": "P1", "int": {"CORE_RAIL": 21}, "int_2d": {
  "RAIL_TABLE": [[21, 0, 6], [6, 2, 6], [11, 1, 5], [4, 4], [1, 3, 14, 10]],
  "VOLTAGE_OPTION_TABLE": [[0, 0], [1, 2], [2, 3]]}},
"basic": {"int": {"CORE_RAIL": 11}},
)"
              : R"("basic": {"int": {"CORE_RAIL": 11}, "int_2d": {"RAIL_TABLE": [[21, 0, 6], [11, 1, 5]],
  "VOLTAGE_OPTION_TABLE": [[3, 1]]}},
)") +
         R"("power_regions": ["CORE", "PERIPHERY", "CONFIGURATION"],
"supplies": [
  {"supply": "VCC", "region": "CORE", "voltages_mv": [800, 850, 900, 950], "default_mv": 900,
   "elements": [{"element": "LAB"}], "int_2d": {"VOLTAGE_OPTIONS": [[0, 1]]},
   "string": {"VOLTAGE_VARIABLES": "CORE_SUPPLY_VOLTAGE", "VOLTAGE_OPTION_VARIABLE": "POWER_CORE_VOLTAGE_SCHEME"}},
  {"supply": "VCCERAM", "region": "CORE", "voltages_mv": [900, 950], "int_2d": {"VOLTAGE_OPTIONS": [[2, 3]]},
   "string": {"VOLTAGE_VARIABLES": "VCCERAM_USER_VOLTAGE", "VOLTAGE_OPTION_VARIABLE": "POWER_MEMORY_VOLTAGE_SCHEME"}},
  {"supply": "VCCP", "region": "CORE", "voltages_mv": [850, 900, 950], "default_mv": 900,
   "regions": [{"region": "PERIPHERY", "default_mv": 850}],
   "elements": [{"element": "LAB"}, {"element": "PLL", "region": "PERIPHERY"}], "int_2d": {"VOLTAGE_OPTIONS": [[1]]},
   "string": {"VOLTAGE_VARIABLES": "VCCP_USER_VOLTAGE,VCCP_PERIPHERY_USER_VOLTAGE:PERIPHERY",
              "VOLTAGE_OPTION_VARIABLE": "POWER_TRANSCEIVER_VOLTAGE_SCHEME"}},
  {"supply": "VCCFUSE", "region": "CONFIGURATION", "voltages_mv": [1800], "int_2d": {"VOLTAGE_OPTIONS": [[3, 0]]},
   "string": {"VOLTAGE_VARIABLES": "VCCFUSE_USER_VOLTAGE|VCCERAM_USER_VOLTAGE"}},
  {"supply": "VCCIO_CFG", "region": "CONFIGURATION", "voltages_mv": [1200, 1800]},
  {"supply": "VCCPT", "region": "PERIPHERY", "voltages_mv": [1800]}
],
"die": {"width": 2, "height": 2, "blocks": [["LAB", 0, 0, 0], ["PLL", 1, 0, 0], ["IO_PAD", 1, 1, 0]]}})";
}

class VOLTAGE_COMPILE : public platform::test::TEMP_DIR_TEST {
 protected:
  void SetUp() override {
    std::string error;
    auto index = std::make_shared<platform::DEV_DATA_INDEX>();
    ASSERT_TRUE(index->add_family_text(k_dravon_family, "t1.family.json", "/data", &error)) << error;
    ASSERT_TRUE(index->add_family_text(k_halvrin_family, "t2.family.json", "/data", &error)) << error;
    ASSERT_TRUE(index->finish(&error)) << error;
    m_index = index;
    m_scoped_index = std::make_unique<platform::SCOPED_DEVICE_DATA_INDEX>(index);
    ASSERT_TRUE(platform::kpf_write_project_file((m_dir / "chip.kpf").string(), {"chip", {"chip"}, "chip"}, nullptr));
    m_facade = CMP_FACADE::open(m_dir.string(), "chip", "", &error);
    ASSERT_TRUE(m_facade) << error;
    ASSERT_TRUE(KHD_ROOT::get().attach_facade(m_facade.get()));
    KHD_DESIGN* design = KHD_ROOT::get().open_design("");
    ASSERT_NE(design, nullptr);
    design->set_current_state(KHD_DESIGN_STATE::create("chip"));
    use_part(k_dravon_part);
  }
  void TearDown() override {
    m_device.reset();
    m_facade.reset();
  }

  // Makes the part the facade's and its device current.
  void use_part(int part) {
    m_device.reset();
    std::string error;
    std::unique_ptr<DEV_DEVICE> device;
    const bool dravon = part == k_dravon_part;
    ASSERT_TRUE(platform::dev_device_from_text(device_text(dravon ? "DRAVON" : "HALVRIN", dravon ? "T1" : "T2"),
                                               dravon ? "t1.device.json" : "t2.device.json", *m_index, part, &device,
                                               &error))
        << error;
    m_device = std::make_unique<platform::SCOPED_CURRENT_DEVICE>(std::move(device));
    m_facade->set_part(part);
  }

  // The Halvrin part on a device without rail or option tables.
  void use_device_without_rails() {
    m_device.reset();
    std::string error;
    std::unique_ptr<DEV_DEVICE> device;
    ASSERT_TRUE(platform::dev_device_from_text(device_text("HALVRIN", "T2", false), "t2.device.json", *m_index,
                                               k_halvrin_part, &device, &error))
        << error;
    m_device = std::make_unique<platform::SCOPED_CURRENT_DEVICE>(std::move(device));
    m_facade->set_part(k_halvrin_part);
  }

  // A global assignment of the revision, or one in the operating-conditions section.
  void assign(ACF_VARIABLE_TYPE_ENUM variable, const std::string& value, bool operating_section = false) {
    HDB_ASSIGNMENT_FIELDS fields;
    fields.variable = variable;
    fields.value = value;
    if (operating_section) fields.section_kind = ACF_SECTION_OPERATING_CONDITIONS;
    std::string error;
    ASSERT_NE(m_facade->get_revision_namespace()->add_assignment(fields, &error), nullptr) << error;
  }
  void clear_assignments() {
    m_facade->get_revision_namespace()->remove_assignments([](const HDB_ASSIGNMENT&) { return true; });
  }
  CDB_CHIP_DB_ENTRY* chip() const { return m_facade->get_chip_entry(); }

  platform::SCOPED_PROJECT_DIR_PATH m_keep_project_dir{gen_get_project_dir_path()};
  std::shared_ptr<platform::DEV_DATA_INDEX> m_index;
  std::unique_ptr<platform::SCOPED_DEVICE_DATA_INDEX> m_scoped_index;
  std::unique_ptr<CMP_FACADE> m_facade;
  std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> m_device;
};

}  // namespace cut_voltage_test
