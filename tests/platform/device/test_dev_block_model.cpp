// Routing-element kinds and the block model of device files: what the queries answer, the stitched
// routing network and the routed netlist built on them, and each malformed row refused at its place.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/device/cdb_re_netlist.h"
#include "platform/device/cdb_re_stitched_network.h"
#include "platform/device/dbcm_block_model.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_route_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/catalog/db_port_types.h"
#include "platform/netlist/cdb_re_routing.h"
#include "tests/platform/device/route_fixture.h"

namespace {

using platform::test::k_route_device;
using platform::test::route_device;

// The routing fixture with kinds for its elements and a block model on its blocks.
std::string kinded_device() {
  std::string text = k_route_device;
  text.insert(text.find("\"unoc_channels\""),
              "\"kinds\": [[\"H4\", [103, 101, 102]], [\"LAB_INPUT_MUX\", [105]], [\"LOCAL\", [106]]],\n  ");
  text.insert(text.find("\"routing\""),
              "\"block_model\": {\"instances\": [[\"la_lab\", 3], [\"la_mlab\", 1, {\"powermode_dc\": \"POWERUP_DC_WIRE\"}], "
              "[\"la_lab\", 4, {\"powermode_dc\": \"OTHER\"}]],\n"
              " \"port_map\": [[\"unoc_virtual_clk\", \"INPUT\", \"DB_CLOCK\", 2], [\"fcd_out\", \"OUTPUT\", \"DB_COMB_OUT\", 0]]},\n");
  return text;
}

TEST(DevRouteKinds, KindsIndicesCountsAndGlobalIds) {
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(kinded_device(), &error);
  ASSERT_NE(device, nullptr) << error;
  const PVKN_ROUTE_INFO* route = device->get_route_info();
  ASSERT_NE(route, nullptr);
  struct CASE {
    unsigned gid;
    DEV_ELEMENT_ENUM kind;
    int index;
  };
  const CASE cases[] = {
      {103, DEV_ELEMENT_H4, 0},    {101, DEV_ELEMENT_H4, 1},           {102, DEV_ELEMENT_H4, 2},
      {105, DEV_ELEMENT_LAB_INPUT_MUX, 0}, {106, DEV_ELEMENT_LOCAL, 0}, {100, DEV_ELEMENT_INVALID, -1},
  };
  for (const CASE& c : cases) {
    const PVKN_ROUTE_ELEMENT* e = route->get_route_element(c.gid);
    ASSERT_NE(e, nullptr) << c.gid;
    EXPECT_EQ(e->get_element_enum(), c.kind) << c.gid;
    EXPECT_EQ(e->get_element_index(), c.index) << c.gid;
  }
  EXPECT_EQ(route->get_number_of_elements(DEV_ELEMENT_H4), 3u);
  EXPECT_EQ(route->get_number_of_elements(DEV_ELEMENT_LOCAL), 1u);
  EXPECT_EQ(route->get_number_of_elements(DEV_ELEMENT_V4), 0u);
  EXPECT_EQ(route->get_route_element(100)->get_port_name(), "unoc_virtual_clk");
  EXPECT_EQ(route->get_route_element(101)->get_port_name(), "");

  // Global ids of node ids: any node of the die graph; of a top-level graph only its nodes.
  struct GID_CASE {
    PVKN_GRAPH_TYPE graph;
    int node;
    unsigned gid;
  };
  const GID_CASE gids[] = {
      {PVKN_GRAPH_DIE, 0, 100},  {PVKN_GRAPH_DIE, 8, 106},          {PVKN_GRAPH_DIE, 9, DEV_ILLEGAL_GLOBAL_ID},
      {PVKN_GRAPH_DIE, -1, DEV_ILLEGAL_GLOBAL_ID},                  {PVKN_GRAPH_FCD, 7, 105},
      {PVKN_GRAPH_FCD, 0, DEV_ILLEGAL_GLOBAL_ID},                   {PVKN_GRAPH_GENERAL, 0, 100},
  };
  for (const GID_CASE& c : gids) EXPECT_EQ(route->get_global_id(c.graph, c.node), c.gid) << c.graph << " " << c.node;
  EXPECT_EQ(route->get_route_element_of_node(3), route->get_route_element(103));
  EXPECT_EQ(route->get_route_element_of_node(9), nullptr);
}

TEST(DevBlockModel, InstancesPropertiesAndThePortMap) {
  std::string error;
  std::unique_ptr<DEV_DEVICE> owned = route_device(kinded_device(), &error);
  ASSERT_NE(owned, nullptr) << error;
  const DBCM_BUNDLE* model = owned->get_block_model();
  ASSERT_NE(model, nullptr);
  {
    platform::SCOPED_CURRENT_DEVICE none;
    EXPECT_EQ(DBCM_BUNDLE_SINGLETON::get_bundle(), nullptr);
    EXPECT_EQ(DBCM_DB_MANAGER::get_instance(), nullptr);
  }
  platform::SCOPED_CURRENT_DEVICE current(std::move(owned));
  const DBCM_BUNDLE* bundle = DBCM_BUNDLE_SINGLETON::get_bundle();
  ASSERT_EQ(bundle, model);
  const DBCM_DEVICE* device = bundle->get_device();
  ASSERT_EQ(device->get_number_of_instances(), 3u);
  EXPECT_EQ(device->get_instances()[1].get_name(), "la_mlab");
  EXPECT_EQ(device->get_instances()[1].get_block(), 1u);
  EXPECT_EQ(device->get_instances()[1].get_property("powermode_dc"), "POWERUP_DC_WIRE");
  EXPECT_EQ(device->get_instances()[0].get_property("powermode_dc"), "");
  EXPECT_EQ(device->count_instances({"la_lab", "la_mlab"}, "", ""), 3u);
  EXPECT_EQ(device->count_instances({"la_lab"}, "", ""), 2u);
  EXPECT_EQ(device->count_instances({"la_lab", "la_mlab"}, "powermode_dc", "POWERUP_DC_WIRE"), 1u);
  EXPECT_EQ(device->count_instances({"la_lab"}, "powermode_dc", "POWERUP_DC_WIRE"), 0u);
  const DBCM_DB_MANAGER* manager = DBCM_DB_MANAGER::get_instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->get_chip(0), nullptr);
  EXPECT_EQ(manager->get_chip(0)->get_device(), device);
  EXPECT_EQ(manager->get_chip(1), nullptr);

  const U2B2_PORT_MAP_INTERFACE* map = bundle->get_port_map_db()->get_port_map_interface();
  uint32_t code = 7, bit = 7;
  EXPECT_FALSE(map->get_atom_port("nothing", &code, &bit));
  EXPECT_EQ(code, 7u);
  ASSERT_TRUE(map->get_atom_port("unoc_virtual_clk", &code, &bit));
  EXPECT_EQ(code, static_cast<uint32_t>(DB_CLOCK));
  EXPECT_EQ(bit, 2u);
  ASSERT_TRUE(map->get_atom_port("fcd_out", &code, &bit));
  EXPECT_EQ(code, static_cast<uint32_t>(DB_COMB_OUT) + dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
  EXPECT_EQ(bit, 0u);
}

TEST(DevBlockModel, ADeviceWithoutTheSectionHasNoBundle) {
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(k_route_device, &error);
  ASSERT_NE(device, nullptr) << error;
  EXPECT_EQ(device->get_block_model(), nullptr);
  platform::SCOPED_CURRENT_DEVICE current(std::move(device));
  EXPECT_EQ(DBCM_BUNDLE_SINGLETON::get_bundle(), nullptr);
}

TEST(DevBlockModel, MalformedRowsNameTheirPlace) {
  struct CASE {
    const char* find;
    const char* replace;
    const char* what;
  };
  const CASE cases[] = {
      {"[\"LOCAL\", [106]]", "[\"LOCAL\", [106]], [\"H4\", [110]]", "routing kind H4 has two rows"},
      {"[\"LOCAL\", [106]]", "[\"LOCAL\", [106, 103]]", "routing element 103 has two kinds"},
      {"[\"LOCAL\", [106]]", "[\"LOCAL\", [7]]", "routing kind LOCAL lists 7, which is no routing element"},
      {"[\"LOCAL\", [106]]", "[\"NOPE\", [106]]", "unknown device element \"NOPE\""},
      {"[\"LOCAL\", [106]]", "[\"local\", [106]]", "unknown device element \"local\""},
      {"[\"LOCAL\", [106]]", "[\"LOCAL\"]", "a routing kind row is [element kind, [gid, ...]]"},
      {"[\"LOCAL\", [106]]", "[\"LOCAL\", 106]", "the elements of a routing kind"},
      {"[\"LOCAL\", [106]]", "[\"LOCAL\", [-1]]", "a routing element's gid must not be negative (found -1)"},
      {"\"instances\"", "\"instance\"", "unknown key \"instance\" in \"block_model\""},
      {"[\"la_lab\", 3]", "[\"la_lab\"]", "a block instance is [name, block] or [name, block, {property: text, ...}]"},
      {"[\"la_lab\", 3]", "[\"\", 3]", "a block instance's name must not be empty"},
      {"[\"la_lab\", 3]", "[\"la_lab\", 7]", "a block instance's block must be between 0 and 6 (found 7)"},
      {"[\"la_lab\", 3]", "[\"la_lab\", 3, []]", "a block instance's properties"},
      {"[\"la_lab\", 3]", "[\"la_lab\", 3, {\"a\": 1}]", "a block instance's property"},
      {"[\"la_lab\", 3]", "[3, 3]", "a block instance's name"},
      {"\"DB_CLOCK\", 2]", "\"DB_CLOCK\"]", "a port-map row is [port name, direction, atom port, bit]"},
      {"\"DB_CLOCK\", 2]", "\"DB_NO_SUCH\", 2]", "unknown input port \"DB_NO_SUCH\""},
      {"\"DB_COMB_OUT\", 0]", "\"DB_CLOCK_NOPE\", 0]", "unknown output port \"DB_CLOCK_NOPE\""},
      {"\"INPUT\", \"DB_CLOCK\"", "\"IN\", \"DB_CLOCK\"", "a port direction is \"INPUT\" or \"OUTPUT\", not \"IN\""},
      {"\"DB_CLOCK\", 2]", "\"DB_CLOCK\", 65536]", "a port bit must be between 0 and 65535 (found 65536)"},
      {"[\"fcd_out\",", "[\"unoc_virtual_clk\",", "block port \"unoc_virtual_clk\" is mapped twice"},
      {"[\"fcd_out\",", "[\"\",", "a block port's name must not be empty"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = kinded_device();
    const size_t at = text.find(c.find);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string_view(c.find).size(), c.replace);
    std::string error;
    EXPECT_EQ(route_device(text, &error), nullptr);
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
    EXPECT_EQ(error.rfind("r1.device.json:", 0), 0u) << error;
  }
}

// The routed netlist names each wire by its element's gid; ripped-up nodes stay, invalid.
TEST(CdbReNetlist, WiresOfTheRoutingByGlobalId) {
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(kinded_device(), &error);
  ASSERT_NE(device, nullptr) << error;
  CDB_RE_ROUTING routing;
  // Terms are only compared by address here; the netlist reads wires alone.
  const auto* source = reinterpret_cast<const CDB_ATOM_OTERM*>(&routing);
  const auto* sink = reinterpret_cast<const CDB_ATOM_ITERM*>(&error);
  CDB_RE_ROUTING_MODIFIER modifier(&routing, "test");
  const int s = modifier.insert_source(source);
  const int k = modifier.insert_sink(s, sink, false);
  modifier.insert_wire_as_parent(k, 3);   // 103
  modifier.insert_wire_as_parent(k, 42);  // no element
  std::unique_ptr<CDB_RE_NETLIST> net = CDB_RE_NETLIST::create(routing, *device->get_route_info());
  ASSERT_EQ(net->get_nodes().size(), 2u);
  EXPECT_EQ(net->get_nodes()[0].get_global_id(), 103u);
  EXPECT_EQ(net->get_nodes()[1].get_global_id(), DEV_ILLEGAL_GLOBAL_ID);
  EXPECT_TRUE(net->get_nodes()[0].is_valid());
  const int added = net->add_node(106);
  net->rip_up(0);
  EXPECT_FALSE(net->get_nodes()[0].is_valid());
  EXPECT_TRUE(net->get_nodes()[static_cast<size_t>(added)].is_valid());
}

// Trees of later networks continue where an earlier tree reached their root's node; other roots
// start trees of their own. Without a netlist no node reaches an atom port.
TEST(CdbReStitchedNetwork, LaterTreesJoinEarlierOnes) {
  KGL::FOREST<int, int> crf, blc, fcd;
  const int a = crf.add_root(10);
  crf.add_child(crf.add_child(a, 11, 1), 12, 2);
  const int b = blc.add_root(12);  // continues below crf's 12
  blc.add_child(b, 13, 3);
  blc.add_child(b, 14, 4);
  fcd.add_root(20);  // a tree of its own
  const int leaf = fcd.add_child(fcd.roots()[0], 21, 5);
  fcd.remove_leaf(leaf);
  std::unique_ptr<CDB_RE_STITCHED_NETWORK> net(
      cdb_re_create_stitched_network({&crf, &blc, nullptr, &fcd}, nullptr, nullptr, nullptr));
  ASSERT_NE(net, nullptr);
  ASSERT_EQ(net->roots().size(), 2u);
  EXPECT_EQ(net->live_count(), 6);
  std::string text;
  net->for_each_live_node([&](int id) {
    text += std::to_string(net->value(id)) + "<" +
            (net->parent(id) < 0 ? std::string("-") : std::to_string(net->value(net->parent(id)))) + " ";
    EXPECT_EQ(net->edge(id).atom_id, CDB_RE_STITCHED_NETWORK_NODE::k_no_atom);
  });
  EXPECT_EQ(text, "10<- 11<10 12<11 13<12 14<12 20<- ");
}

}  // namespace
