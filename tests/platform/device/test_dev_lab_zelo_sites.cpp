// The "lab_zelo_sites" section of device files: the site kinds a device reports, the Zelo view of
// the current device, and mistakes named at file, line and column; and the shipped Pelgar device
// that carries the section.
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

// Reads small device texts with a "lab_zelo_sites" section and checks the kinds the device then
// reports for its blocks, both directly and through the ZELO::UTIL view of the current device. The
// good text has five blocks, a LAB with id 0 and four FFs with ids 1 to 4, and gives kinds to 1, 2
// and 3. Broken variants are made from it by replacing one piece of text, and the complete error
// is compared. The last test makes a shipped device current instead.
const char* const k_device = R"({
"format": "korvan-device",
"version": 1,
"family": "PELGAR",
"device": "Z1",
"lab_zelo_sites": {"sites": [[1, 0], [2, 1], [3, 3]]},
"die": {"width": 2, "height": 2, "blocks": [
  ["LAB", 1, 1, 0], ["FF", 1, 1, 0, 0], ["FF", 1, 1, 1, 0], ["FF", 1, 1, 2, 0], ["FF", 1, 1, 3, 0]
]}
}
)";

// Wraps the text as the only device of a one-part family, so a test needs no family file. Null
// means refused, with the reason in error.
std::unique_ptr<DEV_DEVICE> read_device(const std::string& text, std::string* error) {
  return platform::test::one_part_device("PELGAR", "Z1", 9101, text, error);
}

using platform::test::replaced;

TEST(DevLabZeloSites, KindsAndCurrentDeviceView) {
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = read_device(k_device, &error);
  ASSERT_NE(device, nullptr) << error;
  const DEV_LAB_ZELO_SITES* sites = device->get_lab_zelo_sites();
  ASSERT_NE(sites, nullptr);
  EXPECT_EQ(sites->size(), 3u);
  // Block 0 is the LAB, 4 is an FF without a row and 1000 lies past the die; all three answer -1.
  // That is why 0 can be a real kind, as it is for block 1.
  const struct {
    unsigned block;
    int kind;
  } table[] = {{0, -1}, {1, 0}, {2, 1}, {3, 3}, {4, -1}, {1000, -1}};
  for (const auto& row : table) EXPECT_EQ(sites->get_kind(row.block), row.kind) << row.block;

  EXPECT_EQ(ZELO::UTIL::obtain(), nullptr);  // no current device
  std::shared_ptr<ZELO::UTIL> zelo;
  {
    // The device moves into the scope object, and the raw pointer sites is not used from here on.
    platform::SCOPED_CURRENT_DEVICE current(std::move(device));
    zelo = ZELO::UTIL::obtain();
    ASSERT_NE(zelo, nullptr);
  }
  // The view outlives the device being current.
  EXPECT_EQ(zelo->get_lab_zelo_type(3), 3);

  // Without the section there is no Zelo data.
  std::unique_ptr<DEV_DEVICE> plain =
      read_device(replaced(k_device, "\"lab_zelo_sites\": {\"sites\": [[1, 0], [2, 1], [3, 3]]},\n", ""), &error);
  ASSERT_NE(plain, nullptr) << error;
  EXPECT_EQ(plain->get_lab_zelo_sites(), nullptr);
  // A current device alone is not enough for a view: without the section obtain() gives null, as
  // it does with no device at all.
  platform::SCOPED_CURRENT_DEVICE current(std::move(plain));
  EXPECT_EQ(ZELO::UTIL::obtain(), nullptr);
}

TEST(DevLabZeloSites, MistakesAreNamedWhereTheyAre) {
  const std::string k_rows = "[[1, 0], [2, 1], [3, 3]]";
  const struct {
    const char* what;
    std::string from, to, error;
  } cases[] = {
      {"block beyond the die", k_rows, "[[5, 0]]", "z1.device.json:6:31: a Zelo site block must be between 0 and 4 (found 5)"},
      {"negative block", k_rows, "[[-1, 0]]", "z1.device.json:6:31: a Zelo site block must not be negative (found -1)"},
      {"kind out of range", k_rows, "[[1, 4]]", "z1.device.json:6:34: a Zelo site kind must be between 0 and 3 (found 4)"},
      {"block twice", k_rows, "[[1, 0], [1, 2]]", "z1.device.json:6:38: Zelo site block 1 is listed twice"},
      {"row of three", k_rows, "[[1, 0, 2]]", "z1.device.json:6:30: a Zelo site row is [block, kind]"},
      {"unknown key", "{\"sites\"", "{\"lanes\": [], \"sites\"", "z1.device.json:6:20: unknown key \"lanes\" in \"lab_zelo_sites\""},
      {"sites missing", "{\"sites\": " + k_rows + "}", "{}", "z1.device.json:6:19: \"lab_zelo_sites\" needs \"sites\""},
      {"section not an object", "{\"sites\": " + k_rows + "}", "[1]",
       "z1.device.json:6:19: expected an object for \"lab_zelo_sites\", found an array"},
      {"sites not an array", k_rows, "{}", "z1.device.json:6:29: expected an array for \"sites\", found an object"},
      {"row not an array", k_rows, "[[1, 0], 2]", "z1.device.json:6:38: expected an array for a Zelo site row, found an integer"},
      {"row of one", k_rows, "[[1]]", "z1.device.json:6:30: a Zelo site row is [block, kind]"},
      {"block not a number", k_rows, "[[\"1\", 0]]", "z1.device.json:6:31: expected an integer for a Zelo site block, found a string"},
      {"negative kind", k_rows, "[[1, -1]]", "z1.device.json:6:34: a Zelo site kind must not be negative (found -1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(read_device(replaced(k_device, c.from, c.to), &error), nullptr);
    EXPECT_EQ(error, c.error);
  }
}

// The shipped Pelgar device of realistic size names Zelo sites among its register sub-blocks.
TEST(DevLabZeloSites, ShippedDeviceHasSitesOnRegisterBlocks) {
  const DEV_PART_MANAGER parts;
  int part = DEV_PART_INVALID;
  for (int candidate : parts.get_parts_of_family(DEV_FAMILY_PELGAR)) {
    // rfind with position 0 tests whether the name begins with PG80. If several names do, the last
    // one is taken.
    if (parts.get_name_of(candidate).rfind("PG80", 0) == 0) part = candidate;
  }
  ASSERT_NE(part, DEV_PART_INVALID);
  platform::SCOPED_CURRENT_DEVICE current(part);
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  ASSERT_NE(device, nullptr);
  ASSERT_NE(device->get_lab_zelo_sites(), nullptr);
  EXPECT_GT(device->get_lab_zelo_sites()->size(), 0u);
  const std::vector<unsigned> ffs = device->get_die_info()->get_blocks_of_element(platform::dev_element_by_name("FF"));
  // One counter for each kind. Indexing with kind relies on the reader's limit of 0 to 3, and -1,
  // a block without a site, is skipped.
  int kinds[4] = {0, 0, 0, 0};
  for (unsigned block : ffs) {
    const int kind = device->get_lab_zelo_sites()->get_kind(block);
    if (kind >= 0) ++kinds[kind];
  }
  // Each of the four kinds has to occur on some FF block, so a section that uses one kind only
  // would fail.
  for (int count : kinds) EXPECT_GT(count, 0);
}

}  // namespace
