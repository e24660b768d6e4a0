// The routing and migration-cell sections of device files: what the queries answer, and each malformed section refused
// with one finding at its place.
#include <gtest/gtest.h>

#include <string>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "tests/platform/device/route_fixture.h"

namespace {

using platform::test::k_route_device;
using platform::test::route_device;
using platform::test::route_index;

TEST(DevRouteInfo, QueriesAnswerFromTheSection) {
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(k_route_device, &error);
  ASSERT_NE(device, nullptr) << error;
  const PVKN_ROUTE_INFO* route = device->get_route_info();
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->get_number_of_elements(), 9u);
  EXPECT_EQ(route->get_block_icd_port_gid(0, "unoc_virtual_clk"), 100u);
  EXPECT_EQ(route->get_block_icd_port_gid(0, "other"), DEV_ILLEGAL_GLOBAL_ID);
  EXPECT_EQ(route->get_block_icd_port_gid(3, "unoc_virtual_clk"), DEV_ILLEGAL_GLOBAL_ID);
  EXPECT_EQ(route->get_blc_place_block_gid(101), 1u);
  EXPECT_EQ(route->get_blc_place_block_gid(5), DEV_ILLEGAL_GLOBAL_ID);  // a block, not an element
  std::vector<unsigned> fanin{42};
  route->get_fanin(100, &fanin);
  EXPECT_EQ(fanin, std::vector<unsigned>{101});
  route->get_fanin(103, &fanin);  // replaced, not extended
  EXPECT_TRUE(fanin.empty());
  route->get_fanin(999, &fanin);
  EXPECT_TRUE(fanin.empty());
  EXPECT_EQ(route->get_unoc_channel(0), 3);
  EXPECT_EQ(route->get_unoc_channel(3), -1);
}

TEST(DevRouteInfo, ADeviceWithoutTheSectionHasNoRoutingData) {
  std::string text = k_route_device;
  const size_t at = text.find(",\n\"routing\"");
  text.erase(at, text.rfind('}') - at);
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(text, &error);
  ASSERT_NE(device, nullptr) << error;
  EXPECT_EQ(device->get_route_info(), nullptr);
}

TEST(DevRouteInfo, MalformedSectionsNameTheirPlace) {
  struct CASE {
    const char* find;
    const char* replace;
    const char* what;
  };
  const CASE cases[] = {
      {"\"unoc_channels\"", "\"channels\"", "unknown key \"channels\" in \"routing\""},
      {"[100, 0, [101], \"unoc_virtual_clk\"]", "[100, 0]",
       "a routing element is [gid, block, [fan-in, ...]] or [gid, block, [fan-in, ...], port]"},
      {"[100, 0,", "[4, 0,", "routing element 4 takes the gid of a die block: routing gids start at 7"},
      {"[101, 1, [102]]", "[100, 1, [102]]", "routing element 100 is listed twice"},
      {"[101, 1, [102]]", "[101, 9, [102]]", "the block of a routing element 9 is no block: the die has 7 blocks"},
      {"[101, 1, [102]]", "[101, 1, [777]]", "fan-in 777 is no routing element"},
      {"[101, 1, [102]]", "[101, 1, [-1]]", "a fan-in gid must not be negative (found -1)"},
      {"[110, 4, [], \"unoc_virtual_clk\"]", "[110, 0, [], \"unoc_virtual_clk\"]",
       "block 0 has two ports named \"unoc_virtual_clk\""},
      {"[110, 4, [], \"unoc_virtual_clk\"]", "[110, 4, [], \"\"]", "a port name must not be empty"},
      {"[0, 3]", "[0, 3], [0, 4]", "block 0 has two uNOC channels"},
      {"[0, 3]", "[0, -3]", "a uNOC channel must not be negative (found -3)"},
      {"[0, 3]", "[0]", "a uNOC channel is [block, channel]"},
      {"\"routing\": {", "\"routing\": [", "JSON syntax error"},
      {"[\"ROM\", \"HROM_D16_W10\"]", "[\"RAM\", \"HRAM_D16_W10\"]", "RAM cell \"HRAM_D16_W10\" is listed twice"},
      {"[\"ROM\", \"HROM_D16_W10\"]", "[\"CAM\", \"X\"]", "a migration cell's kind is \"RAM\" or \"ROM\", not \"CAM\""},
      {"[\"ROM\", \"HROM_D16_W10\"]", "[\"ROM\"]", "a migration cell is [kind, name]"},
      {"[\"ROM\", \"HROM_D16_W10\"]", "[\"ROM\", \"\"]", "a migration cell's name must not be empty"},
      {"[\"ROM\", \"HROM_D16_W10\"]", "[\"ROM\", \"X\", 1, 2]",
       "a migration cell is [kind, name] or [kind, name, building blocks]"},
      {"[\"ROM\", \"HROM_D16_W10\"]", "[\"ROM\", \"X\", -1]",
       "a migration cell's building blocks are a whole number from 0 to 1000000"},
      {"[\"ROM\", \"HROM_D16_W10\"]", "[\"ROM\", \"X\", 1.5]",
       "a migration cell's building blocks are a whole number from 0 to 1000000"},
      {"[\"ROM\", \"HROM_D16_W10\"]", "[\"ROM\", \"X\", 1000001]",
       "a migration cell's building blocks are a whole number from 0 to 1000000"},
      {"[\"ROM\", \"HROM_D16_W10\"]", "[\"ROM\", \"X\", \"2\"]",
       "a migration cell's building blocks are a whole number from 0 to 1000000"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = k_route_device;
    const size_t at = text.find(c.find);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string_view(c.find).size(), c.replace);
    std::string error;
    EXPECT_EQ(route_device(text, &error), nullptr);
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
    EXPECT_EQ(error.rfind("r1.device.json:", 0), 0u) << error;
  }
}

TEST(DevDkInfo, RecordsMatchByKindAndName) {
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(k_route_device, &error);
  ASSERT_NE(device, nullptr) << error;
  const DEV_DK_INFO* dk = device->get_dk_info();
  ASSERT_NE(dk, nullptr);
  EXPECT_EQ(dk->get_number_of_records(), 5u);
  std::vector<int> ids{7, 7};
  EXPECT_EQ(dk->get_matching_records(DEV_DK_RECORD_RAM_CELL, DEV_DK_FIELD_NAME, "HRAM_D32_W4", &ids), 1);
  EXPECT_EQ(ids, std::vector<int>{3});
  // The same name of the other kind does not match.
  EXPECT_EQ(dk->get_matching_records(DEV_DK_RECORD_ROM_CELL, DEV_DK_FIELD_NAME, "HRAM_D32_W4", &ids), 0);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(dk->get_matching_records(static_cast<DEV_DK_RECORD_KIND>(5), DEV_DK_FIELD_NAME, "x", &ids), -1);
  EXPECT_EQ(dk->get_matching_records(DEV_DK_RECORD_RAM_CELL, static_cast<DEV_DK_FIELD>(1), "x", &ids), -1);
}

TEST(DevDkInfo, RecordsTellTheirKindAndBuildingBlocks) {
  std::string text = k_route_device;
  const std::string plain = "[\"RAM\", \"HRAM_D32_W4\"]";
  text.replace(text.find(plain), plain.size(), "[\"RAM\", \"HRAM_D32_W4\", 6]");
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(text, &error);
  ASSERT_NE(device, nullptr) << error;
  const DEV_DK_INFO* dk = device->get_dk_info();
  ASSERT_NE(dk, nullptr);
  struct ROW {
    int id, kind, blocks;
  };
  const ROW rows[] = {{0, DEV_DK_RECORD_RAM_CELL, 0}, {1, DEV_DK_RECORD_ROM_CELL, 0}, {3, DEV_DK_RECORD_RAM_CELL, 6},
                      {4, DEV_DK_RECORD_ROM_CELL, 0}, {5, -1, 0},                       {-1, -1, 0}};
  for (const ROW& row : rows) {
    EXPECT_EQ(dk->get_cell_record_type(row.id), row.kind) << row.id;
    EXPECT_EQ(dk->get_building_block_count(row.id), row.blocks) << row.id;
  }
}

}  // namespace
