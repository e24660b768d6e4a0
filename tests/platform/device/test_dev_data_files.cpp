// The shipped device data: every family file and every device file loads, and what they describe
// holds together (references resolve both ways, counts agree, location names round-trip).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dev_family_manager.h"

namespace {

// Walks the process-wide device data index from families to parts to whole devices, and checks
// that what one record says of another also holds from the other side. shipped() supplies the
// index and turns a load failure into a test failure with the reader's own message; it can still
// return null, so callers assert on the pointer before they use it. Two tests work on families,
// their typical parts and the size of the main ones. The last reads a device for each part in the
// index and hands it to check_device, which compares blocks, pads, pins, supplies and migration
// parts with each other.
std::shared_ptr<const platform::DEV_DATA_INDEX> shipped() {
  std::string error;
  auto index = platform::dev_data_index(&error);
  EXPECT_NE(index, nullptr) << error;
  return index;
}

// The families per-family code branches on by number all have data.
TEST(DevDataFiles, EveryFamilyHasAFamilyFileWithATypicalPart) {
  const auto index = shipped();
  ASSERT_NE(index, nullptr);
  const DEV_FAMILY_MANAGER families;
  for (DEV_FAMILY_ENUM family : families.get_families()) {
    const DEV_PART_ENUM typical = index->typical_part_of(family);
    // A family without a typical part ends the test here, because the next check dereferences the
    // record found for that part.
    ASSERT_NE(typical, DEV_PART_INVALID) << dstr_get_debug_string(family);
    EXPECT_EQ(index->find_part(typical)->family, family);
    const auto parts = index->parts_of_family(family);
    EXPECT_GE(parts.size(), 1u);
    EXPECT_LE(parts.size(), 2u);
  }
  // The loop covers the families the manager lists; equal counts add that there are no more family
  // files than families.
  EXPECT_EQ(index->family_files().size(), families.get_families().size());
}

// The realistic part of each main family is large: hundreds of pads, thousands of blocks.
TEST(DevDataFiles, MainFamiliesShipARealisticPart) {
  for (DEV_FAMILY_ENUM family :
       {DEV_FAMILY_DRAVON, DEV_FAMILY_HALVRIN, DEV_FAMILY_YULDRIN, DEV_FAMILY_PELGAR, DEV_FAMILY_TAVIK10GX}) {
    const auto index = shipped();
    ASSERT_NE(index, nullptr);
    // Maxima over the family's parts, so a small part may stand beside one large part. The two are
    // taken separately and may come from different parts.
    unsigned most_pads = 0, most_blocks = 0;
    for (DEV_PART_ENUM part : index->parts_of_family(family)) {
      std::unique_ptr<DEV_DEVICE> device;
      std::string error;
      ASSERT_TRUE(platform::dev_read_device(*index, part, &device, &error)) << error;
      most_pads = std::max(most_pads, device->get_pad_info()->get_number_of_pads());
      most_blocks = std::max(most_blocks, device->get_die_info()->get_number_of_blocks());
    }
    EXPECT_GE(most_pads, 200u) << dstr_get_debug_string(family);
    EXPECT_GE(most_blocks, 2000u) << dstr_get_debug_string(family);
  }
}

// An ASSERT returns only from the function it stands in. A failed one ends the checks of this
// device, and the caller goes on with the next part.
void check_device(const DEV_DEVICE& device, const platform::DEV_PART_RECORD& part) {
  const DEV_BASIC_INFO* basic = device.get_basic_info();
  EXPECT_EQ(basic->get_part_enum(), part.number);
  EXPECT_EQ(basic->get_family_enum(), part.family);
  EXPECT_EQ(basic->get_device_enum(), part.device);

  const DEV_DIE_INFO* die = device.get_die_info();
  std::map<DEV_ELEMENT_ENUM, int> blocks_of;
  for (unsigned gid = 0; gid < die->get_number_of_blocks(); ++gid) {
    const DEV_PLACE_BLOCK* block = die->get_block(gid);
    ++blocks_of[block->element];
    // A parent has a smaller id than its sub-blocks, and it must list the block in its own
    // sub_blocks. The assertion comes before the parent's id is used for a lookup.
    if (block->parent != DEV_ILLEGAL_GLOBAL_ID) {
      ASSERT_LT(block->parent, gid);
      const auto& siblings = die->get_block(block->parent)->sub_blocks;
      EXPECT_NE(std::find(siblings.begin(), siblings.end(), gid), siblings.end());
    }
    // Starts at the illegal id, so a lookup that reports success without writing the id fails the
    // comparison.
    unsigned back = DEV_ILLEGAL_GLOBAL_ID;
    std::string why;
    ASSERT_TRUE(die->get_global_id_by_location_name(die->get_location_name(gid), &back, &why)) << why;
    EXPECT_EQ(back, gid);
  }
  // Element counts agree with the die.
  for (const DEV_ELEMENT_DESC* desc : basic->get_element_descs()) {
    EXPECT_EQ(basic->get_element_by_enum(desc->get_element_enum()), desc);
    // COUNT is optional. For a described element without a block on the die, operator[] yields 0,
    // so its COUNT has to be 0.
    if (desc->is_valid_int_enum(DEV_ELEMENT_DESC_INT_COUNT)) {
      EXPECT_EQ(desc->get_int_data(DEV_ELEMENT_DESC_INT_COUNT), blocks_of[desc->get_element_enum()])
          << dsym_dev_element_to_string(desc->get_element_enum());
    }
  }

  const DEV_PAD_INFO* pads = device.get_pad_info();
  const DEV_PKG_INFO* pkg = device.get_pkg_info();
  EXPECT_EQ(pads->get_int_data(DEV_PAD_INFO_INT_NUMBER_OF_IO_BANKS),
            static_cast<int>(pads->get_number_of_banks()));
  for (unsigned id = 0; id < pads->get_number_of_pads(); ++id) {
    const DEV_PAD* pad = pads->get_pad(id);
    EXPECT_EQ(pad->get_pad_id(), id);
    ASSERT_LT(pad->get_bank_id(), static_cast<int>(pads->get_number_of_banks()));
    // A pad need not sit on a die block. If it does, the block must lead back to the same pad
    // object and lend it its location name.
    if (pad->get_global_id() != DEV_ILLEGAL_GLOBAL_ID) {
      EXPECT_EQ(die->get_block(pad->get_global_id())->element, DEV_ELEMENT_IO_PAD);
      EXPECT_EQ(pads->get_pad_by_global_id(pad->get_global_id()), pad);
      EXPECT_EQ(pad->get_string_data(DEV_PAD_STRING_NAME), die->get_location_name(pad->get_global_id()));
    }
    const int pin = pad->get_int_data(DEV_PAD_INT_PACKAGE_PIN);
    // An unbonded pad holds -1 here. The continue also skips the descriptor checks at the end of
    // the loop, which are made for bonded pads.
    if (pin == -1) {
      EXPECT_EQ(pad->get_pin_id(), DEV_ILLEGAL_PIN_ID);
      continue;
    }
    const auto& bonded = pkg->get_list_of_pad_ids(static_cast<unsigned>(pin));
    EXPECT_NE(std::find(bonded.begin(), bonded.end(), id), bonded.end())
        << "pin " << pin << " does not list pad " << id;
    for (const DEV_IO_STANDARD_DESC* desc : pad->get_io_standard_descs()) {
      EXPECT_EQ(pad->get_io_standard_desc_by_enum(desc->get_io_standard_enum()), desc);
    }
  }
  // The other direction of the pad check above: a listed pad must name this pin as its own. So two
  // pins cannot both list one pad.
  for (unsigned pin = 0; pin < pkg->get_number_of_pins(); ++pin) {
    EXPECT_EQ(pkg->get_pin_by_name(pkg->get_pin_name(pin)), pin);
    for (unsigned pad : pkg->get_list_of_pad_ids(pin)) {
      ASSERT_LT(pad, pads->get_number_of_pads());
      EXPECT_EQ(pads->get_pad(pad)->get_pin_id(), pin);
    }
  }
  const DEV_POWER_SUPPLY_INFO* power = device.get_power_supply_info();
  for (const auto& supply : power->get_supply_descs()) {
    const auto& voltages = supply->get_valid_voltages();
    EXPECT_NE(std::find(voltages.begin(), voltages.end(), supply->get_default_voltage()), voltages.end());
  }
  // Migration data is optional; null leaves nothing to check.
  if (const DEV_MIGRATION_INFO* migration = device.get_migration_info()) {
    for (unsigned i = 0; i < migration->get_number_of_migratable_parts(); ++i) {
      EXPECT_NE(migration->get_migratable_part(i), part.number) << "a part does not migrate to itself";
    }
  }
}

TEST(DevDataFiles, EveryShippedDeviceLoadsAndHoldsTogether) {
  const auto index = shipped();
  ASSERT_NE(index, nullptr);
  // Parts may share a device, and the set counts it once. Equal sizes at the end mean that no
  // device in the index lacks a part.
  std::set<int> devices_read;
  for (const auto& [number, part] : index->parts()) {
    SCOPED_TRACE(part.name);
    std::unique_ptr<DEV_DEVICE> device;
    std::string error;
    ASSERT_TRUE(platform::dev_read_device(*index, number, &device, &error)) << error;
    check_device(*device, part);
    devices_read.insert(part.device);
  }
  EXPECT_EQ(devices_read.size(), index->devices().size()) << "every device has a part";
}

}  // namespace
