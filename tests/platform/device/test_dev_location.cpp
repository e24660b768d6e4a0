// Location names of die blocks: "<ELEMENT>_X<x>_Y<y>_N<n>" to block and back, and clear refusals
// of texts that are no location name.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"

namespace {

// Turns an element and three numbers into a location name and back, first as plain text and then
// against the blocks of a real die. The parser accepts lower case while the formatter writes upper
// case, so a round trip ends in the canonical form. Refused texts must give an exact reason and
// leave the outputs alone. The last test looks up a LAB of the typical Pelgar part by name and by
// coordinates, and expects the same block id from both.
TEST(DevLocation, FormatAndParseRoundTrip) {
  EXPECT_EQ(platform::dev_format_location_name(DEV_ELEMENT_LAB, 12, 34, 5), "LAB_X12_Y34_N5");
  EXPECT_EQ(platform::dev_format_location_name(DEV_ELEMENT_IO_PAD, 0, 0, 0), "IO_PAD_X0_Y0_N0");
  EXPECT_EQ(platform::dev_format_location_name(DEV_ELEMENT_INVALID, 1, 1, 1), "");
  const struct {
    const char* text;
    DEV_ELEMENT_ENUM element;
    int x, y, n;
  } good[] = {
      {"LAB_X12_Y34_N5", DEV_ELEMENT_LAB, 12, 34, 5},
      {"lab_x12_y34_n5", DEV_ELEMENT_LAB, 12, 34, 5},
      {"IO_INPUT_BUFFER_X0_Y7_N3", DEV_ELEMENT_IO_INPUT_BUFFER, 0, 7, 3},
      {"HSSI_PMA_RX_BUF_X100_Y200_N0", DEV_ELEMENT_HSSI_PMA_RX_BUF, 100, 200, 0},
      {"LAB_X2147483647_Y2147483647_N2147483647", DEV_ELEMENT_LAB, 2147483647, 2147483647, 2147483647},
  };
  for (const auto& g : good) {
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    int x = -1, y = -1, n = -1;
    std::string why;
    ASSERT_TRUE(platform::dev_parse_location_name(g.text, &element, &x, &y, &n, &why))
        << g.text << ": " << why;
    EXPECT_EQ(element, g.element);
    EXPECT_EQ(x, g.x);
    EXPECT_EQ(y, g.y);
    EXPECT_EQ(n, g.n);
    // The formatter always writes upper case here, so the input is raised before the comparison.
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    std::string canonical = g.text;
    for (char& c : canonical) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(platform::dev_format_location_name(element, x, y, n), canonical);
  }
}

TEST(DevLocation, BadTextsAreRefusedWithTheReason) {
  // Texts of the wrong shape share one message. Numbers are strict: no sign, no leading zero, and
  // at most 2147483647, so 2147483648 is refused as a matter of form and not as a range error.
  const std::string form = " is not a location name of the form ELEMENT_X<x>_Y<y>_N<n>";
  const struct {
    // A std::string and not a char pointer, because one row contains a NUL. Its length of 14 is
    // given explicitly; without it the text would end after "LAB".
    std::string text;
    std::string why;
  } bad[] = {
      {"", "\"\"" + form},
      {"LAB", "\"LAB\"" + form},
      {"LAB_X1_Y2", "\"LAB_X1_Y2\"" + form},
      {"LAB_X1_Y2_N", "\"LAB_X1_Y2_N\"" + form},
      {"LAB_Y2_X1_N3", "\"LAB_Y2_X1_N3\"" + form},
      {"LAB_X-1_Y2_N3", "\"LAB_X-1_Y2_N3\"" + form},
      {"LAB_X01_Y2_N3", "\"LAB_X01_Y2_N3\"" + form},
      {"LAB_X1_Y2_N3 ", "\"LAB_X1_Y2_N3 \"" + form},
      {"LAB_X99999999999_Y2_N3", "\"LAB_X99999999999_Y2_N3\"" + form},
      {"LAB_X2147483648_Y2_N3", "\"LAB_X2147483648_Y2_N3\"" + form},
      {"LAB_X1_Y2_N2147483648", "\"LAB_X1_Y2_N2147483648\"" + form},
      {"LAB_X1a_Y2_N3", "\"LAB_X1a_Y2_N3\"" + form},
      {"LAB_X1_Y+2_N3", "\"LAB_X1_Y+2_N3\"" + form},
      {"_X1_Y2_N3", "\"_X1_Y2_N3\"" + form},
      {"X1_Y2_N3", "\"X1_Y2_N3\"" + form},
      {"NOPE_X1_Y2_N3", "unknown device element \"NOPE\" in location name \"NOPE_X1_Y2_N3\""},
      {std::string("LAB\0Q_X1_Y2_N3", 14), "a location name holds no NUL byte"},
  };
  for (const auto& b : bad) {
    // Values no parse is expected to produce from these texts, so a write before the refusal would
    // show.
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_FF;
    int x = 7, y = 7, n = 7;
    std::string why;
    EXPECT_FALSE(platform::dev_parse_location_name(b.text, &element, &x, &y, &n, &why)) << b.text;
    EXPECT_EQ(why, b.why) << b.text;
    EXPECT_EQ(element, DEV_ELEMENT_FF) << "outputs stay untouched";
    EXPECT_EQ(x, 7);
  }
}

TEST(DevLocation, BlocksOfADieByName) {
  DEV_PART_MANAGER parts;
  // Without a device there is no die to test, so the next line stops and reports why the part
  // could not be made current.
  platform::SCOPED_CURRENT_DEVICE scoped(parts.get_typical_part_of(DEV_FAMILY_PELGAR));
  ASSERT_NE(scoped.get(), nullptr) << platform::dmgr_last_error();
  const DEV_DIE_INFO* die = scoped.get()->get_die_info();
  const std::vector<unsigned> labs = die->get_blocks_of_element(DEV_ELEMENT_LAB);
  ASSERT_FALSE(labs.empty());
  const DEV_PLACE_BLOCK* lab = die->get_block(labs.front());
  const std::string name = die->get_location_name(labs.front());
  EXPECT_EQ(name, platform::dev_format_location_name(DEV_ELEMENT_LAB, lab->x, lab->y, lab->z));
  unsigned gid = 0;
  std::string why;
  ASSERT_TRUE(die->get_global_id_by_location_name(name, &gid, &why)) << why;
  EXPECT_EQ(gid, labs.front());
  // The n of a name is the z of the block. Finding by coordinates must agree with finding by name.
  EXPECT_EQ(die->find_block(DEV_ELEMENT_LAB, lab->x, lab->y, lab->z), labs.front());
  // Its sub-blocks are the logic elements and registers of the same place.
  ASSERT_FALSE(lab->sub_blocks.empty());
  for (unsigned sub : lab->sub_blocks) {
    EXPECT_EQ(die->get_block(sub)->parent, labs.front());
    EXPECT_EQ(die->get_block(sub)->x, lab->x);
  }
  // Well-formed names of places the die does not have.
  gid = 4242;
  // Two different failures: the first name is well formed but no block is there, the second is no
  // location name. Neither may write gid, which is checked once after both.
  EXPECT_FALSE(die->get_global_id_by_location_name("LAB_X9999_Y1_N0", &gid, &why));
  EXPECT_EQ(why, "no block at location \"LAB_X9999_Y1_N0\" on this device");
  EXPECT_FALSE(die->get_global_id_by_location_name("LAB X1", &gid, &why));
  EXPECT_EQ(gid, 4242u);
  // The number of blocks is the first id past the end. It yields an empty name and a null block
  // instead of an access outside the list.
  EXPECT_EQ(die->get_location_name(die->get_number_of_blocks()), "");
  EXPECT_EQ(die->get_block(die->get_number_of_blocks()), nullptr);
  EXPECT_FALSE(die->is_global_id_enabled(DEV_ILLEGAL_GLOBAL_ID));
}

}  // namespace
