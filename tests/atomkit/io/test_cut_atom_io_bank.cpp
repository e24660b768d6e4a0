// IO banks: the pads of every shipped device map to their banks by UID; small devices show the rules
// (shared and case-blind UIDs, sub-banks, transceiver banks per family, bonded banks, rail voltages,
// configuration pads, IO tiles).
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dev_lab_zelo_sites.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"

namespace {

using namespace cut_io_test;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold.
std::string lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// Compares each lookup with an answer worked out here by a plain search over all pads, so shipped
// data with shared UIDs is covered without listing any expected values.
TEST(CutAtomIoBanks, EveryPadOfEveryShippedDeviceMapsToItsBank) {
  std::string error;
  const auto index = platform::dev_data_index(&error);
  ASSERT_NE(index, nullptr) << error;
  std::set<int> devices_seen;
  for (const auto& [number, part] : index->parts()) {
    // Several parts can share a device, and the pads belong to the device, so only the first part
    // of each is examined.
    if (!devices_seen.insert(part.device).second) continue;
    SCOPED_TRACE(part.name);
    platform::SCOPED_CURRENT_DEVICE device(number);
    ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
    const DEV_PAD_INFO* pads = device.get()->get_pad_info();
    const auto& names = pads->get_vec_string_data(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES);
    // Without pads the loop below would check nothing and still pass.
    ASSERT_GT(pads->get_number_of_pads(), 0u);
    for (unsigned id = 0; id < pads->get_number_of_pads(); ++id) {
      const DEV_PAD* pad = pads->get_pad(id);
      ASSERT_TRUE(pad->is_valid_string_enum(DEV_PAD_STRING_UID));
      const std::string& uid = pad->get_string_data(DEV_PAD_STRING_UID);
      // The oracle: the first pad whose UID equals this one in any letter case.
      int first_bank = -1;
      std::set<int> all_banks;
      for (unsigned other = 0; other < pads->get_number_of_pads(); ++other) {
        const DEV_PAD* p = pads->get_pad(other);
        if (lower(p->get_string_data(DEV_PAD_STRING_UID)) != lower(uid)) continue;
        // Pads are visited in rising id order, so this keeps the bank of the lowest matching id,
        // while the set collects the bank of every match.
        if (first_bank < 0) first_bank = p->get_bank_id();
        all_banks.insert(p->get_bank_id());
      }
      EXPECT_EQ(CUT_ATOM_IO::get_bank_id_from_uid(uid), first_bank);
      // The lower-case UID has to find the same bank, since matching ignores letter case.
      EXPECT_EQ(CUT_ATOM_IO::get_bank_id_from_uid(lower(uid)), first_bank);
      std::set<int> banks;
      CUT_ATOM_IO::get_bank_ids_from_uid_by_loop_all_pads(uid, banks);
      EXPECT_EQ(banks, all_banks);
      std::string name;
      ASSERT_TRUE(CUT_ATOM_IO::get_bank_name_from_uid(uid, name));
      EXPECT_EQ(name, names[static_cast<size_t>(first_bank)]);
      const int decoder = pad->get_int_data(DEV_PAD_INT_IO_DECODER_NUMBER);
      // Decoder numbers up to 47 belong to the bottom half and those from 48 to the top. The right
      // half gives this pad's own bank, and the other half has to give -1.
      EXPECT_EQ(CUT_ATOM_IO::get_sub_bank_id_from_uid(uid, decoder > 47 ? IO96_SUB_BANK_TOP : IO96_SUB_BANK_BOTTOM),
                pad->get_bank_id());
      EXPECT_EQ(CUT_ATOM_IO::get_sub_bank_id_from_uid(uid, decoder > 47 ? IO96_SUB_BANK_BOTTOM : IO96_SUB_BANK_TOP), -1);
    }
    EXPECT_EQ(CUT_ATOM_IO::get_bank_id_from_uid("NO_SUCH_PAD"), -1);
    // Filled beforehand to show that a failed lookup leaves the caller's string unchanged.
    std::string name = "kept";
    EXPECT_FALSE(CUT_ATOM_IO::get_bank_name_from_uid("NO_SUCH_PAD", name));
    EXPECT_EQ(name, "kept");

    // Banks with transceiver pads follow the family's rule; every bank with a package pin is bonded.
    const int family = device.get()->get_basic_info()->get_family_enum();
    // For these four family values a bank counts as a transceiver bank only if all its pads are
    // transceiver pads. For the others one such pad is enough.
    const bool whole_bank = family == 15 || family == 29 || family == 52 || family == 54;
    // A std::vector<bool> packs its flags and cannot hand out a pointer to bool, so characters are
    // used. The extra element keeps the vector from being empty on a device without banks.
    std::vector<char> bonded_flags(pads->get_number_of_banks() + 1, false);
    bool* bonded = reinterpret_cast<bool*>(bonded_flags.data());
    CUT_ATOM_IO::find_io_banks_bonded(bonded, static_cast<int>(pads->get_number_of_banks()));
    for (unsigned bank = 0; bank < pads->get_number_of_banks(); ++bank) {
      int transceiver = 0, other = 0;
      bool has_pin = false;
      for (unsigned pad_id : pads->get_pads_of_bank(bank)) {
        const DEV_PAD* pad = pads->get_pad(pad_id);
        (pad->is_valid_bool_enum(DEV_PAD_BOOL_TRANSCEIVER) && pad->get_bool_data(DEV_PAD_BOOL_TRANSCEIVER)) ? ++transceiver
                                                                                                            : ++other;
        has_pin = has_pin || pad->get_pin_id() != DEV_ILLEGAL_PIN_ID;
      }
      // With one transceiver pad and one ordinary pad the bank qualifies on most families, but not
      // on the four above, where the second count has to be zero.
      EXPECT_EQ(CUT_ATOM_IO::is_transceiver_bank(static_cast<int>(bank)), transceiver > 0 && (!whole_bank || other == 0))
          << bank;
      EXPECT_EQ(bonded[bank], has_pin) << bank;
    }
  }
}

// The part number 9101 has to match the one given to make(), and the device name the one in the
// device text.
const char* const k_families = R"({"format": "korvan-device-family", "version": 1, "family": "HALVRIN",
"typical_part": "H1-A", "devices": [{"name": "H1", "number": 9101, "file": "h1.device.json"}],
"parts": [{"name": "H1-A", "number": 9101, "device": "H1", "temperature": "INDUSTRIAL", "iobank_revision": "rev_IO96B"}]})";
// The same shape for the second family, with its own part number and no IO-bank revision.
const char* const k_families_rk = R"({"format": "korvan-device-family", "version": 1, "family": "HALVRIN_RK",
"typical_part": "R1-A", "devices": [{"name": "R1", "number": 9102, "file": "r1.device.json"}],
"parts": [{"name": "R1-A", "number": 9102, "device": "R1", "temperature": "INDUSTRIAL"}]})";

// Two banks: bank 0 mixes a transceiver pad and an ordinary one and shares a UID with bank 1; bank 1
// has one transceiver pad under a transceiver-bank block that has a parent, so it is bonded.
std::string device_text(const char* family, const char* name) {
  // The fifth number of a die block is the index of its parent. Pad 0 sits on block 1, which has
  // none. Pad 1 sits on block 3 under block 2, a transceiver bank at the top. Pad 2 sits on block
  // 5 under block 4, whose parent is block 0. Only pad 0 has a package pin.
  return std::string(R"({"format": "korvan-device", "version": 1, "family": ")") + family + R"(", "device": ")" + name +
         R"(",
"banks": ["3A", "3B"],
"pad_info": {"int_2d": {"CONFIGURATION_PADS": [[0, 97], [2, 98, 99]]}},
"pads": [
  {"bank": 0, "block": 1, "bool": {"TRANSCEIVER": true, "VCCPGM_POWERED_A": true}, "int": {"IO_DECODER_NUMBER": 47}, "string": {"UID": "U_0"}},
  {"bank": 0, "block": 3, "int": {"IO_DECODER_NUMBER": 48}, "string": {"UID": "Shared"}},
  {"bank": 1, "block": 5, "bool": {"TRANSCEIVER_B": true}, "int": {"IO_DECODER_NUMBER": 3}, "string": {"UID": "SHARED"}}
],
"package": {"name": "P9", "int_2d": {"RAIL_TABLE": [[21, 0, 5], [1, 0, 14, 10], [4, 9]]}},
"pins": [{"name": "A1", "pads": [0]}],
"die": {"width": 4, "height": 4, "blocks": [
  ["HSSI_TX", 3, 3, 0], ["IO_PAD", 0, 0, 0], ["XCVR_BANK", 1, 0, 0], ["IO_PAD", 0, 1, 0, 2],
  ["XCVR_BANK", 2, 0, 0, 0], ["IO_PAD", 2, 1, 0, 4]
]}})";
}

// Holds the index that the small devices are parsed against. Tests declare it before the device
// scope, so it is destroyed after the device.
struct TEST_DEVICES {
  platform::DEV_DATA_INDEX index;
  // A parse error fails the test but still returns the pointer, which is then null; callers check
  // the scope before they use it.
  std::unique_ptr<DEV_DEVICE> make(const char* family, const char* name, int part) {
    std::unique_ptr<DEV_DEVICE> device;
    std::string error;
    EXPECT_TRUE(platform::dev_device_from_text(device_text(family, name), "x.device.json", index, part, &device, &error))
        << error;
    return device;
  }
  TEST_DEVICES() {
    std::string error;
    // Both families have to be added before finish() is called. The chain stops at the first
    // failure, so the error text printed is that of the step that failed.
    EXPECT_TRUE(index.add_family_text(k_families, "h.family.json", "/data", &error) &&
                index.add_family_text(k_families_rk, "r.family.json", "/data", &error) && index.finish(&error))
        << error;
  }
};

TEST(CutAtomIoBanks, RulesOnASmallDevice) {
  TEST_DEVICES devices;
  platform::SCOPED_CURRENT_DEVICE halvrin(devices.make("HALVRIN", "H1", 9101));
  ASSERT_NE(halvrin.get(), nullptr);
  // A shared UID: the first pad's bank, both banks in the set form.
  EXPECT_EQ(CUT_ATOM_IO::get_bank_id_from_uid("shared"), 0);
  std::set<int> banks;
  CUT_ATOM_IO::get_bank_ids_from_uid_by_loop_all_pads("SHARED", banks);
  EXPECT_EQ(banks, (std::set<int>{0, 1}));
  std::set<std::string> names;
  CUT_ATOM_IO::get_bank_names_from_uid_by_loop_all_pads("Shared", names);
  EXPECT_EQ(names, (std::set<std::string>{"3A", "3B"}));
  EXPECT_EQ(CUT_ATOM_IO::get_bank_id_from_uid("U_"), -1) << "a prefix is no match";
  // Decoder 47 is in the half of every position but 0.
  EXPECT_EQ(CUT_ATOM_IO::get_sub_bank_id_from_uid("U_0", IO96_SUB_BANK_BOTTOM), 0);
  EXPECT_EQ(CUT_ATOM_IO::get_sub_bank_id_from_uid("U_0", IO96_SUB_BANK_TOP), -1);
  // The half picks between the two pads with this UID: decoder 48 is in the top and leads to bank
  // 0, decoder 3 is in the bottom and leads to bank 1. The search therefore cannot stop at the
  // first UID match.
  EXPECT_EQ(CUT_ATOM_IO::get_sub_bank_id_from_uid("shared", IO96_SUB_BANK_TOP), 0);
  EXPECT_EQ(CUT_ATOM_IO::get_sub_bank_id_from_uid("shared", IO96_SUB_BANK_BOTTOM), 1);

  // Family 29 needs a bank of transceiver pads only.
  EXPECT_FALSE(CUT_ATOM_IO::is_transceiver_bank(0));
  // Bank 1's only pad has TRANSCEIVER_B set and not TRANSCEIVER, so either flag makes a
  // transceiver pad.
  EXPECT_TRUE(CUT_ATOM_IO::is_transceiver_bank(1));
  // A bank number the device does not have answers false instead of failing.
  EXPECT_FALSE(CUT_ATOM_IO::is_transceiver_bank(7));
  // Bank 1's pad sits under a transceiver-bank block with a parent. Bank 0's second pad sits under a
  // transceiver-bank block without one: there is no id to ask the die about, which is no answer.
  EXPECT_TRUE(CUT_ATOM_IO::is_transceiver_bank_bonded(1));
  EXPECT_FALSE(CUT_ATOM_IO::is_transceiver_bank_bonded(0));
  bool bonded[2] = {false, false};
  CUT_ATOM_IO::find_io_banks_bonded(bonded, 2);
  // Bank 0 is bonded through pin A1 on pad 0. Bank 1 has no package pin, so its flag can only come
  // from the transceiver-bank rule.
  EXPECT_TRUE(bonded[0]) << "a package pin";
  EXPECT_TRUE(bonded[1]) << "a bonded transceiver bank";
  // Pin A1 leads to bank 0, which is out of range for a count of 0. The range check comes before
  // any write, so the null array is never touched.
  EXPECT_EQ(internal_error_of([] { CUT_ATOM_IO::find_io_banks_bonded(nullptr, 0); }),
            "current_bank < bank_count && current_bank >= 0")
      << "a pin's bank outside the flags";

  // Rail voltages.
  const DEV_PKG_INFO* package = halvrin.get()->get_pkg_info();
  bool flags[DEV_VOLTAGE_MAX] = {};
  // A rail with one voltage returns that voltage and sets its flag.
  EXPECT_EQ(CUT_ATOM_IO::get_power_supply_voltage(package, DEV_POWER_SUPPLY_VCC, flags), 5);
  EXPECT_TRUE(flags[5]);
  EXPECT_EQ(CUT_ATOM_IO::get_power_supply_voltage(package, DEV_POWER_SUPPLY_VCCIO, flags), DEV_VOLTAGE_MULTIPLE);
  // The flag for 5 from the call before is gone, so each call clears the array before it marks the
  // voltages of its own rail. Two different voltages return DEV_VOLTAGE_MULTIPLE, and the flags
  // tell which they are.
  EXPECT_TRUE(flags[14] && flags[10] && !flags[5]);
  // The flag array is optional, and a rail for which no voltage is found returns 0.
  EXPECT_EQ(CUT_ATOM_IO::get_power_supply_voltage(package, DEV_POWER_SUPPLY_VCCPT, nullptr), 0);
  EXPECT_EQ(CUT_ATOM_IO::get_power_supply_voltage(package, DEV_POWER_SUPPLY_VCCBAT, nullptr), 0);

  // Configuration pads, programming-supply pads.
  const DEV_PAD_INFO* info = halvrin.get()->get_pad_info();
  EXPECT_TRUE(CUT_ATOM_IO::is_current_configuration_pad(info->get_pad(0), info, DEV_FAMILY_HALVRIN, 0));
  EXPECT_FALSE(CUT_ATOM_IO::is_current_configuration_pad(info->get_pad(1), info, DEV_FAMILY_HALVRIN, 0));
  // The mode is matched against the first number of each row and is not a row index: the table has
  // only two rows, yet mode 2 is found.
  EXPECT_FALSE(CUT_ATOM_IO::is_current_configuration_pad(info->get_pad(0), info, DEV_FAMILY_HALVRIN, 2));
  // No row starts with 5. An unknown mode is an internal error, unlike a pad that is merely not
  // used in a known mode.
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::is_current_configuration_pad(info->get_pad(0), info, DEV_FAMILY_HALVRIN, 5); }),
            "found_mode");
  // Pad 0 has the programming-supply flag and pad 1 does not. DRAVON and TAVIK10GX put the first
  // on that supply and the second on the bank supply, while HALVRIN answers false to both
  // questions for both pads.
  for (DEV_FAMILY_ENUM f : {DEV_FAMILY_DRAVON, DEV_FAMILY_TAVIK10GX, DEV_FAMILY_HALVRIN}) {
    const bool dravon = f != DEV_FAMILY_HALVRIN;
    EXPECT_EQ(CUT_ATOM_IO::is_vccpgm_powered(info->get_pad(0), f), dravon);
    EXPECT_FALSE(CUT_ATOM_IO::is_vccio_powered(info->get_pad(0), f));
    EXPECT_EQ(CUT_ATOM_IO::is_vccio_powered(info->get_pad(1), f), dravon);
  }
  // A value outside the enumeration raises an internal error and is not taken for a missing tile.
  EXPECT_EQ(internal_error_of([] { CUT_ATOM_IO::device_has_tile(static_cast<CUT_ATOM_IO::TILE>(7)); }),
            "Unknown CUT_ATOM_IO::TILE enum");
}

// The pads are the same as on the small HALVRIN device. Bank 0, with one transceiver pad and one
// ordinary pad, was refused there and is accepted here, so the family alone makes the difference.
TEST(CutAtomIoBanks, AnyTransceiverPadMakesATransceiverBankOnOtherFamilies) {
  TEST_DEVICES devices;
  platform::SCOPED_CURRENT_DEVICE rk(devices.make("HALVRIN_RK", "R1", 9102));
  ASSERT_NE(rk.get(), nullptr);
  EXPECT_TRUE(CUT_ATOM_IO::is_transceiver_bank(0));
  EXPECT_TRUE(CUT_ATOM_IO::is_transceiver_bank(1));
}

// IO tiles follow the part's IO-bank revision text; the high-voltage tile follows the family.
TEST(CutAtomIoBanks, IoTilesOfShippedParts) {
  std::string error;
  const auto index = platform::dev_data_index(&error);
  ASSERT_NE(index, nullptr) << error;
  struct ROW {
    const char* part;
    bool io96b, io96a, none, hvio;
  };
  // The four answers are independent. The second part has none of them, so TILE_NONE is more than
  // the absence of the other tiles, and the last part has both TILE_NONE and the high-voltage
  // tile.
  const ROW rows[] = {
      {"HV80-P400-I2", true, false, false, false},  // "io96b_rev_b_hvio" names io96b; Halvrin has no hvio tile
      {"HV10-P128-C1", false, false, false, false},
      {"AR10-P128-C1", false, false, true, false},  // no revision text
      {"RK10-P128-I2", false, false, true, true},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.part);
    const platform::DEV_PART_RECORD* part = index->find_part_by_name(row.part);
    ASSERT_NE(part, nullptr);
    platform::SCOPED_CURRENT_DEVICE device(part->number);
    ASSERT_NE(device.get(), nullptr);
    EXPECT_EQ(CUT_ATOM_IO::device_has_tile(CUT_ATOM_IO::TILE_IO96B), row.io96b);
    EXPECT_EQ(CUT_ATOM_IO::device_has_tile(CUT_ATOM_IO::TILE_IO96A), row.io96a);
    EXPECT_EQ(CUT_ATOM_IO::device_has_tile(CUT_ATOM_IO::TILE_NONE), row.none);
    EXPECT_EQ(CUT_ATOM_IO::device_has_tile(CUT_ATOM_IO::TILE_HVIO), row.hvio);
  }
}

// The top-level block of a die block, on the shipped devices with routing data (the others have no
// device-graph view of their die): a register and an ALM lie under their LAB however deep, a
// transceiver block under its IO pad; neither the block's own kind nor its parent's is the top's.
TEST(CutAtomIoBanks, BlocksUnderTopLevelBlocksOfShippedDevices) {
  struct ROW {
    const char* part;
    const char* block;
    DEV_ELEMENT_ENUM element;
    bool under;
  };
  // The false rows name kinds that a shortcut would accept: the ALM's own kind, for instance, has
  // to be refused because the block at the top of its tree is a LAB. A block that is itself at the
  // top, such as LAB_X1_Y1_N0, counts as being under its own kind.
  const ROW rows[] = {
      {"PG10-P128-C1", "ALM_X1_Y1_N0", DEV_ELEMENT_LAB, true},
      {"PG10-P128-C1", "ALM_X1_Y1_N0", DEV_ELEMENT_LE_COMB, false},
      {"PG10-P128-C1", "ALM_X1_Y1_N0", DEV_ELEMENT_ALM, false},
      {"PG10-P128-C1", "FF_X1_Y1_N0", DEV_ELEMENT_LAB, true},
      {"PG10-P128-C1", "HSSI_RX_X3_Y1_N1", DEV_ELEMENT_IO_PAD, true},
      {"PG10-P128-C1", "HSSI_RX_X3_Y1_N1", DEV_ELEMENT_LAB, false},
      {"PG10-P128-C1", "LAB_X1_Y1_N0", DEV_ELEMENT_LAB, true},
      {"PG10-P128-C1", "PLL_X0_Y0_N0", DEV_ELEMENT_LAB, false},
      {"HV80-P400-I2", "IO_OUTPUT_BUFFER_X0_Y1_N0", DEV_ELEMENT_IO_PAD, true},
      {"HV80-P400-I2", "MEDIUM_EAB_X4_Y1_N0", DEV_ELEMENT_MEDIUM_EAB, true},
      {"HV80-P400-I2", "FF_X1_Y1_N0", DEV_ELEMENT_MEDIUM_EAB, false},
      {"PG80-P400-I2", "TX_PMA_X5_Y1_N1", DEV_ELEMENT_IO_PAD, true},
      {"PG80-P400-I2", "DSP_PRAVIX_X1_Y0_N0", DEV_ELEMENT_DSP_PRAVIX, true},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(std::string(row.part) + " " + row.block);
    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name(row.part));
    ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
    const PVKN_DIE_INFO* die = device.get()->get_pvkn_die_info();
    ASSERT_NE(die, nullptr);
    const PVKN_PLACE_BLOCK_HIERARCHY_INFO* tree = die->get_place_info()->get_place_block_hierarchy_info();
    unsigned gid = DEV_ILLEGAL_GLOBAL_ID;
    // Rows name blocks by location, and the global id is looked up on the current device. A
    // misspelt name stops the test here instead of passing as a false answer further down.
    ASSERT_TRUE(device.get()->get_die_info()->get_global_id_by_location_name(row.block, &gid, nullptr));
    EXPECT_EQ(CUT_ATOM_IO::is_block_gid_under_top_level_block_type(gid, row.element, tree, die), row.under);
    // The kinds compare as 16-bit values.
    const auto wide = static_cast<DEV_ELEMENT_ENUM>(static_cast<int>(row.element) + 0x10000);
    EXPECT_EQ(CUT_ATOM_IO::is_block_gid_under_top_level_block_type(gid, wide, tree, die), row.under);
    // No block, no kind, no view: no answer but false.
    const unsigned past = device.get()->get_die_info()->get_number_of_blocks();
    // Each entry spoils at least one argument. The pair of a missing block and the invalid kind
    // matters most: if a failed lookup gave the invalid kind, a plain comparison would find the
    // two equal and answer true.
    const struct {
      unsigned gid;
      DEV_ELEMENT_ENUM element;
      const PVKN_PLACE_BLOCK_HIERARCHY_INFO* tree;
      const PVKN_DIE_INFO* die;
    } none[] = {
        {past, row.element, tree, die},        {DEV_ILLEGAL_GLOBAL_ID, row.element, tree, die},
        {past, DEV_ELEMENT_INVALID, tree, die}, {gid, DEV_ELEMENT_INVALID, tree, die},
        {gid, row.element, nullptr, die},       {gid, row.element, tree, nullptr},
    };
    for (const auto& n : none)
      EXPECT_FALSE(CUT_ATOM_IO::is_block_gid_under_top_level_block_type(n.gid, n.element, n.tree, n.die)) << n.gid;
  }
}

}  // namespace
