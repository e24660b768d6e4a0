// The physical implementation of die blocks ("phys_impls" of a device file's "die"): what a block
// reports, the default for blocks not named, mistakes named at file, line and column; and the shipped
// Zelo devices, whose LAB registers are LAB or Zelo registers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dev_lab_zelo_sites.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "tests/support/device_fixtures.h"

namespace {

const char* const k_device = R"({
"format": "korvan-device",
"version": 1,
"family": "PELGAR",
"device": "Z1",
"die": {"width": 2, "height": 2, "blocks": [
  ["LAB", 1, 1, 0], ["FF", 1, 1, 0, 0], ["FF", 1, 1, 1, 0], ["FF", 1, 1, 2, 0]
], "phys_impls": [["LAB_FF", [1, 2]], ["ZELO_FF", [3]]]}
}
)";

// The family and device names passed here repeat those inside k_device. Null means the text was
// refused, and the finding is then in `error`.
std::unique_ptr<DEV_DEVICE> read_device(const std::string& text, std::string* error) {
  return platform::test::one_part_device("PELGAR", "Z1", 9101, text, error);
}

using platform::test::replaced;

TEST(DevPhysImpls, BlocksReportTheirImplementationOrTheDefault) {
  // Must match the list in k_device character for character, because it is the text that
  // replaced() looks for, here alone and further down with its key in front.
  const std::string rows = R"([["LAB_FF", [1, 2]], ["ZELO_FF", [3]]])";
  const struct {
    const char* what;
    std::string rows;
    // Indexed by block: entry 0 is the LAB, entries 1 to 3 the FFs. In the first case LAB_FF
    // covers 1 and 2, ZELO_FF covers 3, and block 0, named in no row, stays at the default. The
    // last case also shows that a name with an empty block list is accepted and assigns nothing.
    DEV_PHYS_IMPL_ENUM expected[4];
  } cases[] = {
      {"two implementations", rows, {DEV_PHYS_IMPL_DEFAULT, LAB_FF, LAB_FF, ZELO_FF}},
      {"none listed", "[]", {DEV_PHYS_IMPL_DEFAULT, DEV_PHYS_IMPL_DEFAULT, DEV_PHYS_IMPL_DEFAULT, DEV_PHYS_IMPL_DEFAULT}},
      {"a parent block", R"([["HLE", [0]], ["MLAB_FF", []]])", {HLE, DEV_PHYS_IMPL_DEFAULT, DEV_PHYS_IMPL_DEFAULT, DEV_PHYS_IMPL_DEFAULT}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const std::unique_ptr<DEV_DEVICE> device = read_device(replaced(k_device, rows, c.rows), &error);
    ASSERT_NE(device, nullptr) << error;
    for (unsigned block = 0; block < 4; ++block) {
      EXPECT_EQ(device->get_die_info()->get_block(block)->phys_impl, c.expected[block]) << block;
    }
  }
  // Without the list every block has the default implementation.
  std::string error;
  // The cut takes the comma before the key as well, so the list of blocks is followed directly by
  // the closing brace and the JSON stays valid.
  const std::unique_ptr<DEV_DEVICE> plain = read_device(replaced(k_device, ", \"phys_impls\": " + rows, ""), &error);
  ASSERT_NE(plain, nullptr) << error;
  EXPECT_EQ(plain->get_die_info()->get_block(3)->phys_impl, DEV_PHYS_IMPL_DEFAULT);
}

TEST(DevPhysImpls, MistakesAreNamedWhereTheyAre) {
  const std::string k_rows = R"([["LAB_FF", [1, 2]], ["ZELO_FF", [3]]])";
  const struct {
    const char* what;
    // Columns are counted with the replacement in place: the list opens at 18, its first row at
    // 19, the name at 20, the block list at 30 and the first block at 31. In "block twice" the
    // second row opens at 36 and its block stands at 49, so the finding points at the repeat and
    // not at the first use.
    std::string to, error;
  } cases[] = {
      {"block beyond the die", R"([["LAB_FF", [4]]])", "z1.device.json:8:31: a block must be between 0 and 3 (found 4)"},
      {"negative block", R"([["LAB_FF", [-1]]])", "z1.device.json:8:31: a block must not be negative (found -1)"},
      {"block twice", R"([["LAB_FF", [1]], ["ZELO_FF", [1]]])", "z1.device.json:8:49: block 1 is given a physical implementation twice"},
      {"mode symbol, not the name", R"([["LAB", [1]]])", "z1.device.json:8:20: unknown physical implementation \"LAB\""},
      {"unknown name", R"([["NO_SUCH_FF", [1]]])", "z1.device.json:8:20: unknown physical implementation \"NO_SUCH_FF\""},
      {"row of one", R"([["LAB_FF"]])", "z1.device.json:8:19: a physical implementation row is [name, [block, ...]]"},
      {"row of three", R"([["LAB_FF", [1], 2]])", "z1.device.json:8:19: a physical implementation row is [name, [block, ...]]"},
      {"blocks not a list", R"([["LAB_FF", 1]])", "z1.device.json:8:30: expected an array for the blocks of a physical implementation, found an integer"},
      {"not a list", R"({})", "z1.device.json:8:18: expected an array for \"phys_impls\", found an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(read_device(replaced(k_device, k_rows, c.to), &error), nullptr);
    // The whole string is compared, so a shifted column or a second finding fails the case too.
    EXPECT_EQ(error, c.error);
  }
}

// The shipped Zelo devices: every FF block of a LAB is a LAB register or, at a Zelo site, a Zelo
// register; other blocks keep the default.
TEST(DevPhysImpls, ShippedZeloDeviceNamesItsRegisters) {
  const DEV_PART_MANAGER parts;
  // Has to come before get_current_device(), which answers with the device this scope makes
  // current.
  platform::SCOPED_CURRENT_DEVICE current(parts.get_typical_part_of(DEV_FAMILY_PELGAR));
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  ASSERT_NE(device, nullptr);
  ASSERT_NE(device->get_lab_zelo_sites(), nullptr);
  const DEV_DIE_INFO* die = device->get_die_info();
  const DEV_ELEMENT_ENUM ff = platform::dev_element_by_name("FF");
  unsigned lab = 0, zelo = 0;
  for (unsigned block = 0; block < die->get_number_of_blocks(); ++block) {
    const DEV_PLACE_BLOCK* b = die->get_block(block);
    if (b->element != ff) {
      EXPECT_EQ(b->phys_impl, DEV_PHYS_IMPL_DEFAULT) << block;
      continue;
    }
    const bool site = device->get_lab_zelo_sites()->get_kind(block) != DEV_LAB_ZELO_SITES::k_no_site;
    EXPECT_EQ(b->phys_impl, site ? ZELO_FF : LAB_FF) << block;
    ++(site ? zelo : lab);
  }
  // The loop would also pass on a die without FF blocks, or with registers of one sort only; the
  // two counts rule that out.
  EXPECT_GT(lab, 0u);
  EXPECT_GT(zelo, 0u);
}

}  // namespace
