// The routing and migration-cell sections of device files: what the queries answer, and each malformed section refused
// with one finding at its place.
#include <gtest/gtest.h>

#include <string>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dev_dk_info.h"
#include "platform/device/dev_lab_zelo_sites.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dev_place_hierarchy.h"
#include "platform/device/dev_route_info.h"
#include "platform/device/dmgr_utility.h"
#include "tests/platform/device/malformed_text.h"
#include "tests/platform/device/route_fixture.h"

namespace {

using platform::test::expect_rows_refused;
using platform::test::k_route_device;
using platform::test::MALFORMED_ROW;
using platform::test::route_device;
using platform::test::route_index;

// The answers follow from the fixture's text. Element 100 sits on block 0, has fan-in 101 and
// carries the port name "unoc_virtual_clk", so block 0 and that name lead back to gid 100. Another
// name, or a block without such a port, gives the illegal id.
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
  // Starts with a stray entry, so a query that appended would leave 42 in front of 101 and fail
  // the comparison.
  std::vector<unsigned> fanin{42};
  route->get_fanin(100, &fanin);
  EXPECT_EQ(fanin, std::vector<unsigned>{101});
  route->get_fanin(103, &fanin);  // replaced, not extended
  EXPECT_TRUE(fanin.empty());
  route->get_fanin(999, &fanin);
  EXPECT_TRUE(fanin.empty());
  // The fixture pairs block 0 with channel 3 and block 1 with channel 7. Negative channels are
  // refused when the file is read, so -1 for a block without a pair cannot be mistaken for a
  // channel.
  EXPECT_EQ(route->get_unoc_channel(0), 3);
  EXPECT_EQ(route->get_unoc_channel(3), -1);
}

// The die graph numbers the elements in file order; fan-outs mirror the fan-ins with their graphs.
TEST(DevRouteInfo, NodesFanOutsAndEdgeGraphs) {
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(k_route_device, &error);
  ASSERT_NE(device, nullptr) << error;
  const PVKN_ROUTE_INFO* route = device->get_route_info();
  ASSERT_NE(route, nullptr);
  struct NODE_CASE {
    PVKN_GRAPH_TYPE graph;
    unsigned gid;
    int node;
  };
  // A node id is the same in whichever graph it is asked for: 106 is node 8 in the die, FCD and
  // clock graphs. The graphs other than the die's know an element only through their edges, so 100
  // has no node in FCD, and 110, with neither fan-in nor fan-out, has none in the general graph.
  // Node order is not gid order either: 105 and 106 take the last two nodes, 7 and 8.
  const NODE_CASE nodes[] = {
      {PVKN_GRAPH_DIE, 100, 0},    {PVKN_GRAPH_DIE, 103, 3},      {PVKN_GRAPH_DIE, 106, 8},
      {PVKN_GRAPH_DIE, 5, -1},     {PVKN_GRAPH_DIE, 999, -1},     {PVKN_GRAPH_FCD, 105, 7},
      {PVKN_GRAPH_FCD, 106, 8},    {PVKN_GRAPH_FCD, 100, -1},     {PVKN_GRAPH_CLOCK, 106, 8},
      {PVKN_GRAPH_GENERAL, 100, 0}, {PVKN_GRAPH_GENERAL, 110, -1}, {PVKN_GRAPH_NONE, 100, -1},
      {static_cast<PVKN_GRAPH_TYPE>(4), 100, -1},
  };
  for (const NODE_CASE& c : nodes) {
    EXPECT_EQ(route->get_node_id(c.graph, c.gid), c.node) << c.graph << " " << c.gid;
  }
  // The way back from node to gid. Nine elements take nodes 0 to 8, so 9 and -1 are the nearest
  // values outside the range on each side.
  EXPECT_EQ(route->get_element_of_node(0), 100u);
  EXPECT_EQ(route->get_element_of_node(8), 106u);
  EXPECT_EQ(route->get_element_of_node(9), DEV_ILLEGAL_GLOBAL_ID);
  EXPECT_EQ(route->get_element_of_node(-1), DEV_ILLEGAL_GLOBAL_ID);

  // 103 drives 102 and 104 (file order); 105 drives 106 (FCD) and 111 (general).
  const PVKN_ROUTE_ELEMENT* e103 = route->get_route_element(103);
  ASSERT_NE(e103, nullptr);
  EXPECT_EQ(e103->get_id(), 103u);
  EXPECT_EQ(e103->get_block(), 2u);
  EXPECT_EQ(e103->get_node_id(), 3);
  // The file gives fan-ins only, listed with the driven element. This list is gathered from the
  // elements that name 103 as a fan-in, 102 and then 104. An index equal to the size is still a
  // valid question, answered with the illegal id and PVKN_GRAPH_NONE.
  ASSERT_EQ(e103->get_fanout_size(), 2u);
  EXPECT_EQ(e103->get_fanout(0), 102u);
  EXPECT_EQ(e103->get_fanout(1), 104u);
  EXPECT_EQ(e103->get_fanout(2), DEV_ILLEGAL_GLOBAL_ID);
  EXPECT_EQ(e103->get_fanout_graph(2), PVKN_GRAPH_NONE);
  EXPECT_EQ(route->get_route_element(5), nullptr);
  EXPECT_EQ(route->get_route_element(110)->get_fanout_size(), 0u);

  struct EDGE_CASE {
    unsigned from, to;
    PVKN_ELEMENT_KIND kind;
    PVKN_GRAPH_TYPE graph;
  };
  // `from` drives `to`, which means that `to` lists `from` as a fan-in. Only a direct edge counts:
  // 103 reaches 100 through 102 and 101, yet that pair has no graph. 105 and 106 drive each other,
  // and each direction has its own graph, FCD one way and clock the other, so the two gids must
  // not be swapped. An unknown gid or another element kind answers PVKN_GRAPH_NONE instead of
  // failing.
  const EDGE_CASE edges[] = {
      {105, 106, PVKN_ELEMENT_ROUTING, PVKN_GRAPH_FCD},
      {106, 105, PVKN_ELEMENT_ROUTING, PVKN_GRAPH_CLOCK},
      {105, 111, PVKN_ELEMENT_ROUTING, PVKN_GRAPH_GENERAL},
      {103, 104, PVKN_ELEMENT_ROUTING, PVKN_GRAPH_GENERAL},
      {104, 103, PVKN_ELEMENT_ROUTING, PVKN_GRAPH_NONE},  // edges have a direction
      {103, 100, PVKN_ELEMENT_ROUTING, PVKN_GRAPH_NONE},  // two edges away
      {999, 100, PVKN_ELEMENT_ROUTING, PVKN_GRAPH_NONE},
      {105, 106, static_cast<PVKN_ELEMENT_KIND>(1), PVKN_GRAPH_NONE},
  };
  for (const EDGE_CASE& c : edges) {
    EXPECT_EQ(route->get_top_level_graph_from_edge(c.from, c.to, c.kind), c.graph) << c.from << " -> " << c.to;
  }
  std::vector<unsigned> fanin;
  // Fan-ins come back as bare gids. That 105 reaches 106 through FCD has to be asked for
  // separately, with get_top_level_graph_from_edge().
  route->get_fanin(106, &fanin);
  EXPECT_EQ(fanin, std::vector<unsigned>{105});
}

// The die's device-graph view: routing and placement, with the LAB Zelo sites of the die.
TEST(DevRouteInfo, TheDieViewAnswersZeloSites) {
  std::string text = k_route_device;
  // The new key goes directly in front of "routing" and brings its own trailing comma, so the JSON
  // stays valid. Were "routing" not found, insert() would throw for a position past the end, so
  // the test cannot go on with an unchanged text.
  text.insert(text.find("\"routing\""), "\"lab_zelo_sites\": {\"sites\": [[3, 1]]},\n");
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(text, &error);
  ASSERT_NE(device, nullptr) << error;
  const PVKN_DIE_INFO* die = device->get_pvkn_die_info();
  ASSERT_NE(die, nullptr);
  // Compared by address: the view hands out the device's own routing and die objects, not copies
  // of them.
  EXPECT_EQ(die->get_route_info(), device->get_route_info());
  EXPECT_EQ(die->get_place_info()->get_die(), device->get_die_info());
  // Block 3 is in the site list added above and block 2 is not. A null place info answers false,
  // and so does a device without a site list, so a caller need not check for either first.
  EXPECT_TRUE(ZELO::UTIL::is_lab_zelo(3, die->get_place_info()));
  EXPECT_FALSE(ZELO::UTIL::is_lab_zelo(2, die->get_place_info()));
  EXPECT_FALSE(ZELO::UTIL::is_lab_zelo(3, nullptr));

  std::unique_ptr<DEV_DEVICE> without_sites = route_device(k_route_device, &error);
  ASSERT_NE(without_sites, nullptr) << error;
  EXPECT_FALSE(ZELO::UTIL::is_lab_zelo(3, without_sites->get_pvkn_die_info()->get_place_info()));
}

// The die view's block hierarchy on the shipped devices with routing data: a register's logic
// element sits in its LAB, and on the Pelgar parts an ALM sits in a logic element inside a LAB, two
// levels below its top-level block; a top-level block is its own.
TEST(DevRouteInfo, BlockHierarchyOfShippedDevices) {
  struct ROW {
    const char* part;
    const char* block;
    const char* parent;  // "" for a top-level block
    const char* top;
    DEV_ELEMENT_ENUM kind;
  };
  // Only the ALM rows tell one step up from the climb to the top: the parent is LE_COMB_X1_Y1_N0
  // but the top-level block is LAB_X1_Y1_N0. For the FF, HSSI_RX, IO_INPUT_BUFFER and TX_PMA rows
  // the two are the same block, and for LAB and MEDIUM_EAB the top-level block is the block
  // itself.
  const ROW rows[] = {
      {"PG10-P128-C1", "ALM_X1_Y1_N0", "LE_COMB_X1_Y1_N0", "LAB_X1_Y1_N0", DEV_ELEMENT_ALM},
      {"PG10-P128-C1", "FF_X1_Y1_N0", "LAB_X1_Y1_N0", "LAB_X1_Y1_N0", DEV_ELEMENT_FF},
      {"PG10-P128-C1", "HSSI_RX_X3_Y1_N1", "IO_PAD_X3_Y1_N1", "IO_PAD_X3_Y1_N1", DEV_ELEMENT_HSSI_RX},
      {"PG10-P128-C1", "LAB_X1_Y1_N0", "", "LAB_X1_Y1_N0", DEV_ELEMENT_LAB},
      {"HV80-P400-I2", "IO_INPUT_BUFFER_X0_Y1_N0", "IO_PAD_X0_Y1_N0", "IO_PAD_X0_Y1_N0", DEV_ELEMENT_IO_INPUT_BUFFER},
      {"HV80-P400-I2", "MEDIUM_EAB_X4_Y1_N0", "", "MEDIUM_EAB_X4_Y1_N0", DEV_ELEMENT_MEDIUM_EAB},
      {"PG80-P400-I2", "ALM_X1_Y1_N0", "LE_COMB_X1_Y1_N0", "LAB_X1_Y1_N0", DEV_ELEMENT_ALM},
      {"PG80-P400-I2", "TX_PMA_X5_Y1_N1", "IO_PAD_X5_Y1_N1", "IO_PAD_X5_Y1_N1", DEV_ELEMENT_TX_PMA},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(std::string(row.part) + " " + row.block);
    // Lives for one row, so a part is current only while its own row is checked. A null device
    // means the part could not be made current, and dmgr_last_error() then tells why.
    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name(row.part));
    ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
    const DEV_DIE_INFO* blocks = device.get()->get_die_info();
    const PVKN_DIE_INFO* die = device.get()->get_pvkn_die_info();
    ASSERT_NE(die, nullptr);
    const PVKN_PLACE_BLOCK_HIERARCHY_INFO* tree = die->get_place_info()->get_place_block_hierarchy_info();
    ASSERT_NE(tree, nullptr);
    // An empty name skips the lookup and yields the illegal id, which is what the tree answers for
    // the parent of a top-level block, so both sorts of row share one comparison. EXPECT_TRUE is
    // needed here because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    auto gid = [&](const char* name) {
      unsigned id = DEV_ILLEGAL_GLOBAL_ID;
      std::string why;
      EXPECT_TRUE(*name == 0 || blocks->get_global_id_by_location_name(name, &id, &why)) << name << ": " << why;
      return id;
    };
    const unsigned block = gid(row.block);
    EXPECT_EQ(tree->get_parent_block_gid(block), gid(row.parent));
    EXPECT_EQ(tree->get_top_level_block_gid(block), gid(row.top));
    EXPECT_EQ(die->get_element_enum(block), row.kind);
    // Ids that are no block of the die.
    const unsigned past = blocks->get_number_of_blocks();
    // Ids run from 0 to the count minus 1, so the count itself is the first id past the end. The
    // illegal id is tried because the parent query returns it for a top-level block: code that
    // climbs the tree may pass it back in, and must get it again.
    for (unsigned none : {past, DEV_ILLEGAL_GLOBAL_ID}) {
      EXPECT_EQ(tree->get_parent_block_gid(none), DEV_ILLEGAL_GLOBAL_ID);
      EXPECT_EQ(tree->get_top_level_block_gid(none), DEV_ILLEGAL_GLOBAL_ID);
      EXPECT_EQ(die->get_element_enum(none), DEV_ELEMENT_INVALID);
    }
  }
}

TEST(DevRouteInfo, ADeviceWithoutTheSectionHasNoRoutingData) {
  std::string text = k_route_device;
  const size_t at = text.find(",\n\"routing\"");
  // Removes everything from the comma before "routing" up to, but not including, the last brace,
  // which closes the whole device, so the rest still parses. If the section were not found, `at`
  // would be npos and erase() would throw.
  text.erase(at, text.rfind('}') - at);
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(text, &error);
  ASSERT_NE(device, nullptr) << error;
  EXPECT_EQ(device->get_route_info(), nullptr);
  // The die view is null together with the routing data, so code that wants its placement or
  // hierarchy has to check the view first.
  EXPECT_EQ(device->get_pvkn_die_info(), nullptr);
}

TEST(DevRouteInfo, MalformedSectionsNameTheirPlace) {
  // Each row swaps its first text for its second in the fixture and expects the finding in its
  // third. The limits are tried from just outside: a die of 7 blocks has ids 0 to 6, so block 7 is
  // refused; gids below 7 belong to blocks, so element 4 is refused; a graph may be 1 to 3, so 0
  // and 4 are refused; building blocks end at 1000000, so 1000001 is refused. A fan-in counts as
  // repeated by its gid alone, even if one entry is bare and the other names a graph.
  const MALFORMED_ROW rows[] = {
      {"\"unoc_channels\"", "\"channels\"", "unknown key \"channels\" in \"routing\""},
      {"[100, 0, [101], \"unoc_virtual_clk\"]", "[100, 0]",
       "a routing element is [gid, block, [fan-in, ...]] or [gid, block, [fan-in, ...], port]"},
      {"[100, 0, [101], \"unoc_virtual_clk\"]", "[100, 0, [101], \"unoc_virtual_clk\", 1]",
       "a routing element is [gid, block, [fan-in, ...]] or [gid, block, [fan-in, ...], port]"},
      {"[100, 0,", "[4, 0,", "routing element 4 takes the gid of a die block: routing gids start at 7"},
      {"[101, 1, [102]]", "[100, 1, [102]]", "routing element 100 is listed twice"},
      {"[101, 1, [102]]", "[101, 9, [102]]", "the block of a routing element 9 is no block: the die has 7 blocks"},
      {"[101, 1, [102]]", "[101, 7, [102]]", "the block of a routing element 7 is no block: the die has 7 blocks"},
      {"[101, 1, [102]]", "[101, 1, [777]]", "fan-in 777 is no routing element"},
      {"[101, 1, [102]]", "[101, 1, [-1]]", "a fan-in gid must not be negative (found -1)"},
      {"[101, 1, [102]]", "[101, 1, [102, 102]]", "fan-in 102 of routing element 101 is listed twice"},
      {"[101, 1, [102]]", "[101, 1, [102, [102, 3]]]", "fan-in 102 of routing element 101 is listed twice"},
      {"[101, 1, [102]]", "[101, 1, [[102]]]", "a fan-in is a gid or [gid, graph]"},
      {"[101, 1, [102]]", "[101, 1, [[102, 3, 1]]]", "a fan-in is a gid or [gid, graph]"},
      {"[101, 1, [102]]", "[101, 1, [[102, 4]]]", "a fan-in's graph must be between 1 and 3 (found 4)"},
      {"[101, 1, [102]]", "[101, 1, [[102, 0]]]", "a fan-in's graph must be between 1 and 3 (found 0)"},
      {"[101, 1, [102]]", "[101, 1, [[102, \"3\"]]]", "expected an integer for a fan-in's graph, found a string"},
      {"[101, 1, [102]]", "[101, 1, [[-5, 3]]]", "a fan-in gid must not be negative (found -5)"},
      {"[101, 1, [102]]", "[101, 1, [[778, 3]]]", "fan-in 778 is no routing element"},
      {"[110, 4, [], \"unoc_virtual_clk\"]", "[110, 0, [], \"unoc_virtual_clk\"]",
       "block 0 has two ports named \"unoc_virtual_clk\""},
      {"[110, 4, [], \"unoc_virtual_clk\"]", "[110, 4, [], \"\"]", "a port name must not be empty"},
      {"[0, 3]", "[0, 3], [0, 4]", "block 0 has two uNOC channels"},
      {"[0, 3]", "[0, -3]", "a uNOC channel must not be negative (found -3)"},
      {"[0, 3]", "[0]", "a uNOC channel is [block, channel]"},
      {"[0, 3]", "[0, 3, 1]", "a uNOC channel is [block, channel]"},
      // Each field of another kind, and the gids and blocks below zero.
      {"\"elements\": [", "\"elements\": 7, \"kinds\": [", "expected an array for \"elements\", found an integer",
       "7, \"kinds\""},
      {"[101, 1, [102]]", "101", "expected an array for a routing element, found an integer"},
      {"[100, 0,", "[-100, 0,", "a routing element's gid must not be negative (found -100)"},
      {"[101, 1, [102]]", "[101, -1, [102]]", "the block of a routing element must not be negative (found -1)"},
      {"[101, 1, [102]]", "[101, 1, 102]", "expected an array for a routing element's fan-in, found an integer"},
      {"[110, 4, [], \"unoc_virtual_clk\"]", "[110, 4, [], 7]", "expected a string for a port name, found an integer"},
      {"[[0, 3], [1, 7]]", "{}", "expected an array for \"unoc_channels\", found an object"},
      {"[0, 3]", "7", "expected an array for a uNOC channel, found an integer"},
      {"[0, 3]", "[-1, 3]", "the block of a uNOC channel must not be negative (found -1)"},
      {"[\"ROM\", \"HROM_D16_W10\"]", "3", "expected an array for a migration cell, found an integer"},
      {"[\"ROM\", \"HROM_D16_W10\"]", "[3, \"X\"]", "expected a string for a migration cell's kind, found an integer"},
      {"[\"ROM\", \"HROM_D16_W10\"]", "[\"ROM\", 3]", "expected a string for a migration cell's name, found an integer"},
      {"\"routing\": {", "\"routing\": [", "JSON syntax error", ": [\n    [100"},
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
  // The lambda reduces loading to whether a device came out; the device itself is dropped at once,
  // as only the refusal and its finding matter here.
  expect_rows_refused(k_route_device, "r1.device.json", rows, [](const std::string& text, std::string* error) {
    return route_device(text, error) != nullptr;
  });
}

TEST(DevDkInfo, RecordsMatchByKindAndName) {
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(k_route_device, &error);
  ASSERT_NE(device, nullptr) << error;
  const DEV_DK_INFO* dk = device->get_dk_info();
  ASSERT_NE(dk, nullptr);
  EXPECT_EQ(dk->get_number_of_records(), 5u);
  // Filled beforehand to show that the query replaces the list: of the two sevens nothing may
  // remain beside record 3.
  std::vector<int> ids{7, 7};
  EXPECT_EQ(dk->get_matching_records(DEV_DK_RECORD_RAM_CELL, DEV_DK_FIELD_NAME, "HRAM_D32_W4", &ids), 1);
  EXPECT_EQ(ids, std::vector<int>{3});
  // The same name of the other kind does not match.
  EXPECT_EQ(dk->get_matching_records(DEV_DK_RECORD_ROM_CELL, DEV_DK_FIELD_NAME, "HRAM_D32_W4", &ids), 0);
  // A search without a match returns 0 and empties the list, so the 3 found before is gone.
  EXPECT_TRUE(ids.empty());
  // An unknown record kind or field returns -1, apart from the 0 of a valid search that finds
  // nothing. Code that tests the result for nonzero would take -1 for a match.
  EXPECT_EQ(dk->get_matching_records(static_cast<DEV_DK_RECORD_KIND>(5), DEV_DK_FIELD_NAME, "x", &ids), -1);
  EXPECT_EQ(dk->get_matching_records(DEV_DK_RECORD_RAM_CELL, static_cast<DEV_DK_FIELD>(1), "x", &ids), -1);
}

TEST(DevDkInfo, RecordsTellTheirKindAndBuildingBlocks) {
  std::string text = k_route_device;
  const std::string plain = "[\"RAM\", \"HRAM_D32_W4\"]";
  // Gives a building block count to this one cell and leaves the others in the two-field form. The
  // searched text includes the closing bracket, so it fits only a cell written without a count.
  text.replace(text.find(plain), plain.size(), "[\"RAM\", \"HRAM_D32_W4\", 6]");
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(text, &error);
  ASSERT_NE(device, nullptr) << error;
  const DEV_DK_INFO* dk = device->get_dk_info();
  ASSERT_NE(dk, nullptr);
  struct ROW {
    int id, kind, blocks;
  };
  // Ids 0 to 4 are shared by both kinds, so an id alone does not tell RAM from ROM. Record 3 is
  // the cell changed above and answers 6; a cell without a count answers 0. Ids 5 and -1 are no
  // records and answer 0 as well, so only the kind of -1 tells a missing record from a cell
  // without a count.
  const ROW rows[] = {{0, DEV_DK_RECORD_RAM_CELL, 0}, {1, DEV_DK_RECORD_ROM_CELL, 0}, {3, DEV_DK_RECORD_RAM_CELL, 6},
                      {4, DEV_DK_RECORD_ROM_CELL, 0}, {5, -1, 0},                       {-1, -1, 0}};
  for (const ROW& row : rows) {
    EXPECT_EQ(dk->get_cell_record_type(row.id), row.kind) << row.id;
    EXPECT_EQ(dk->get_building_block_count(row.id), row.blocks) << row.id;
  }
}

}  // namespace
