// Which resource types the utilization tables show for a family: the rules that follow from the
// options and from the elements of the device, checked as whole sets of shown types.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <set>
#include <string>

#include "cut_rpt_entity_utilization_collectors_sys.h"
#include "cut_rpt_utility.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dmgr_utility.h"
#include "tests/support/device_fixtures.h"

namespace {

using U = CUT_RESOURCE_USAGE;
using SHOWN = std::set<int>;

// Keeps the process-wide flags of the type table as they were before the test.
class SAVED_FLAGS {
 public:
  SAVED_FLAGS() {
    for (int t = 0; t < U::CUT_MAX_RESOURCE_TYPES_ENUM; ++t) m_saved[t] = cut_rpt_resource_type_is_enabled(t);
  }
  ~SAVED_FLAGS() {
    for (int t = 0; t < U::CUT_MAX_RESOURCE_TYPES_ENUM; ++t) cut_rpt_set_resource_type_enabled(t, m_saved[t]);
  }

 private:
  bool m_saved[U::CUT_MAX_RESOURCE_TYPES_ENUM];
};

void set_all(bool on) {
  for (int t = 0; t < U::CUT_MAX_RESOURCE_TYPES_ENUM; ++t) cut_rpt_set_resource_type_enabled(t, on);
}

SHOWN shown() {
  SHOWN out;
  for (int t = 0; t < U::CUT_MAX_RESOURCE_TYPES_ENUM; ++t) {
    if (cut_rpt_resource_type_is_enabled(t)) out.insert(t);
  }
  return out;
}

SHOWN all_but(const SHOWN& off) {
  SHOWN out;
  for (int t = 0; t < U::CUT_MAX_RESOURCE_TYPES_ENUM; ++t) {
    if (!off.count(t)) out.insert(t);
  }
  return out;
}

TEST(CutRptEntityCells, AFamilyWithoutNewDeviceDataTouchesOnlyTheOptionTypes) {
  SAVED_FLAGS saved;
  platform::SCOPED_CURRENT_DEVICE no_device;
  set_all(true);
  CUT_RPT_UTILITY::enable_entity_cells_for_family(DEV_FAMILY_ARDEN, true, true, true, true);
  // Pins on, boundary ports off, the five always-off types, no virtual pins for this family.
  EXPECT_EQ(shown(), all_but({47, 53, 16, 17, 18, 29, 48}));
  set_all(false);
  CUT_RPT_UTILITY::enable_entity_cells_for_family(DEV_FAMILY_ARDEN, true, true, false, true);
  EXPECT_EQ(shown(), (SHOWN{47, 67}));
  set_all(false);
  platform::cfg_set_override("cut_dump_max_lut_depth_per_entity", "off");
  CUT_RPT_UTILITY::enable_entity_cells_for_family(DEV_FAMILY_ARDEN, true, true, false, true);
  platform::cfg_clear_override("cut_dump_max_lut_depth_per_entity");
  EXPECT_EQ(shown(), (SHOWN{47}));
  CUT_RPT_UTILITY::enable_entity_cells_for_family(DEV_FAMILY_ARDEN, true, true, true, false);
  EXPECT_EQ(shown(), (SHOWN{46}));
}

// One pass of the Pelgar column rules per case, from nothing shown, under the case's options.
struct COLUMN_CASE {
  bool placed, alm_columns, count_pins, allow_max_depth, classic;
  SHOWN want;
};

template <std::size_t N>
void expect_columns(const COLUMN_CASE (&cases)[N]) {
  for (const COLUMN_CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.placed << c.alm_columns << c.count_pins << c.allow_max_depth
                                    << c.classic);
    set_all(false);
    platform::cfg_set_override("cut_show_classic_ale_rpt", c.classic ? "on" : "off");
    CUT_RPT_UTILITY::enable_entity_cells_for_family(DEV_FAMILY_PELGAR, c.placed, c.alm_columns, c.count_pins,
                                                    c.allow_max_depth);
    platform::cfg_clear_override("cut_show_classic_ale_rpt");
    EXPECT_EQ(shown(), c.want);
  }
}

const char* const k_family = R"({"format": "korvan-device-family", "version": 1, "family": "PELGAR",
"typical_part": "E1-A", "devices": [{"name": "E1", "number": 9621, "file": "e1.device.json"}],
"parts": [{"name": "E1-A", "number": 9621, "device": "E1", "speed": "S2", "temperature": "INDUSTRIAL"}]})";

const char* const k_device = R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "E1",
"elements": [{"element": "LE_COMB"}, {"element": "M512"}, {"element": "MEDIUM_EAB"}, {"element": "DSP_BLOCK"},
  {"element": "DKCELL"}, {"element": "ALM"}, {"element": "IOPLL"}, {"element": "HSSI_RX"}],
"die": {"width": 2, "height": 2, "blocks": [["LAB", 1, 1, 0]]}})";

// A device of the same family with the elements the first one lacks.
const char* const k_family_2 = R"({"format": "korvan-device-family", "version": 1, "family": "PELGAR",
"typical_part": "E2-A", "devices": [{"name": "E2", "number": 9622, "file": "e2.device.json"}],
"parts": [{"name": "E2-A", "number": 9622, "device": "E2", "speed": "S2", "temperature": "INDUSTRIAL"}]})";

const char* const k_device_2 = R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "E2",
"elements": [{"element": "LCELL"}, {"element": "ALM_HALF"}, {"element": "LARGE_EAB"}, {"element": "FP_MAC"},
  {"element": "MACROCELL"}, {"element": "UFM"}, {"element": "CMU_FPLL"}, {"element": "XCVR_PLL"},
  {"element": "HSSI_RX_CHANNEL"}, {"element": "HSSI_TX"}, {"element": "HSSI_TX_CHANNEL"}],
"die": {"width": 2, "height": 2, "blocks": [["LAB", 1, 1, 0]]}})";

TEST(CutRptEntityCells, TheOtherElementsOfASecondDeviceChooseTheirColumns) {
  SAVED_FLAGS saved;
  std::string error;
  platform::SCOPED_CURRENT_DEVICE device(
      platform::test::device_from_texts(k_family_2, "e.family.json", k_device_2, "e2.device.json", 9622, &error));
  ASSERT_NE(device.get(), nullptr) << error;
  // Block memory 26 (not 25), M-RAMs 33 when placed; DSP 38-40 placed, else 37; macrocells 35;
  // LCELL 22 and ALM_HALF 23 in the classic view, else 20 and 21; UFM 36, ADCs 59, fPLLs 61,
  // HSSI RX PMA 63, TX PCS 64, TX PMA 65; ALUTs 5 classic or combinational ALUTs 13, ALMs 19.
  const COLUMN_CASE cases[] = {
      {true, false, true, false, false, {13, 19, 20, 21, 26, 33, 35, 36, 38, 39, 40, 46, 48, 59, 61, 63, 64, 65}},
      {false, false, false, true, true, {5, 19, 22, 23, 26, 35, 36, 37, 47, 48, 59, 61, 63, 64, 65, 67}},
  };
  expect_columns(cases);
}

TEST(CutRptEntityCells, TheDeviceElementsAndOptionsChooseTheColumns) {
  SAVED_FLAGS saved;
  std::string error;
  platform::SCOPED_CURRENT_DEVICE device(
      platform::test::device_from_texts(k_family, "e.family.json", k_device, "e1.device.json", 9621, &error));
  ASSERT_NE(device.get(), nullptr) << error;
  // Logic cells 0, 24, 49-52; RAM 26 (not 25); DKCells 1, 2; IOPLLs 60; HSSI RX PCS 62; virtual pins 48.
  const COLUMN_CASE cases[] = {
      {true, true, true, true, false, {0,  1,  2,  6,  7,  9,  10, 11, 13, 20, 21, 24, 26, 27,
                                       32, 38, 39, 40, 46, 48, 49, 50, 51, 52, 60, 62, 67}},
      {false,
       false,
       false,
       false,
       true,
       {0, 1, 2, 5, 19, 23, 24, 26, 32, 37, 47, 48, 49, 50, 51, 52, 60, 62}},
      {false,
       false,
       true,
       false,
       false,
       {0, 1, 2, 13, 19, 20, 21, 24, 26, 32, 37, 46, 48, 49, 50, 51, 52, 60, 62}},
  };
  expect_columns(cases);
  // Types the rules do not name keep their state.
  set_all(true);
  CUT_RPT_UTILITY::enable_entity_cells_for_family(DEV_FAMILY_PELGAR, true, true, true, true);
  EXPECT_EQ(shown(), all_but({25, 47, 53, 16, 17, 18, 29, 19, 23}));
  EXPECT_EQ(DMGR_UTILITY::get_current_device(), device.get());
}

TEST(CutRptEntityCells, WithoutACurrentDeviceTheTypicalDeviceServesTheCallOnly) {
  SAVED_FLAGS saved;
  platform::SCOPED_CURRENT_DEVICE no_device;
  set_all(false);
  CUT_RPT_UTILITY::enable_entity_cells_for_family(DEV_FAMILY_PELGAR, true, true, true, false);
  EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
  const SHOWN got = shown();
  EXPECT_TRUE(got.count(46) && got.count(48));
  EXPECT_TRUE(got.count(7)) << "the typical device has a die, so the ALM columns show";
}

}  // namespace
