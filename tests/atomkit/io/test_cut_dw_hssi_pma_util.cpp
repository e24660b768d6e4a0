// The silicon-revision statics of the Dravon transceiver PMA utility: the checked atom types, the
// revision of a device, and the match of a revision with a device with its internal errors.
#include <gtest/gtest.h>

#include "cut_dw_hssi_pma_util.h"
#include "platform/device/dev_part_manager.h"
#include "tests/support/internal_errors.h"

namespace {

using platform::test::internal_error_text;
using MATCH = CUT_DW_HSSI_PMA_UTIL::SILICON_REV_MATCH;

TEST(CutDwHssiPmaUtil, CheckedAtomTypes) {
  const struct {
    int type;
    bool checked;
  } cases[] = {{297, true}, {368, true}, {363, true}, {358, true}, {361, true},
               {298, false}, {359, false}, {0, false}, {10222, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::is_in_check_atom_type(static_cast<CDB_ATOM_TYPE>(c.type)), c.checked) << c.type;
  }
}

// DV80 is device 961; DV10 (938) is a variant of it; PG80 (801) is in no pair of the table.
TEST(CutDwHssiPmaUtil, RevisionOfADevice) {
  const DEV_PART_MANAGER parts;
  EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::get_silicon_rev(static_cast<DEV_DEVICE_ENUM>(961)), 107);
  EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::get_silicon_rev(parts.get_device_by_name("DV10")), 107);
  EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::get_silicon_rev(parts.get_device_by_name("TX10")), 108);
  EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::get_silicon_rev(parts.get_device_by_name("PG80")), -1);
}

TEST(CutDwHssiPmaUtil, RevisionMatchesDevice) {
  const struct {
    int revision, device;
    MATCH match;
    const char* error;  // the internal error of is_silicon_rev_match_device, or null
  } cases[] = {
      {107, 961, MATCH::MATCH, nullptr},
      {108, 961, MATCH::MISMATCH, nullptr},
      {115, 979, MATCH::MATCH, nullptr},
      {112, 961, MATCH::MISMATCH, nullptr},  // the device as given, not through its base device
      {107, 801, MATCH::UNKNOWN_DEVICE, "Legality Check: Not support this device=PG80 !"},
      {110, 961, MATCH::UNKNOWN_REVISION, "Legality Check: Not support this silicon revision=110 !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.revision) + " " + std::to_string(c.device));
    const auto device = static_cast<DEV_DEVICE_ENUM>(c.device);
    EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::match_silicon_rev(c.revision, device), c.match);
    if (c.error == nullptr) {
      EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::is_silicon_rev_match_device(c.revision, device), c.match == MATCH::MATCH);
    } else {
      EXPECT_EQ(internal_error_text([&] { CUT_DW_HSSI_PMA_UTIL::is_silicon_rev_match_device(c.revision, device); }),
                c.error);
    }
  }
}

}  // namespace
