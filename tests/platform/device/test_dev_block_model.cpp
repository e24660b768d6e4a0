// Routing-element kinds and the block model of device files: what the queries answer, the stitched
// routing network and the routed netlist built on them, and each malformed row refused at its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/cdb_re_netlist.h"
#include "platform/device/cdb_re_stitched_network.h"
#include "platform/device/dbcm_block_model.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_route_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/catalog/cdb_traverse.h"
#include "platform/catalog/db_port_types.h"
#include "platform/netlist/cdb_re_routing.h"
#include "tests/platform/device/malformed_text.h"
#include "tests/platform/device/route_fixture.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::expect_rows_refused;
using platform::test::k_route_device;
using platform::test::MALFORMED_ROW;
using platform::test::route_device;

// The routing fixture with kinds for its elements and a block model on its blocks.
std::string kinded_device() {
  // The splice points are found by key text, so the fixture must keep both keys. If one is
  // missing, find returns npos and insert throws std::out_of_range.
  std::string text = k_route_device;
  // The H4 row lists its gids out of numeric order, so a test can tell position in the row from
  // gid order. Element 100 is left out of every row to serve as the element without a kind.
  text.insert(text.find("\"unoc_channels\""),
              "\"kinds\": [[\"H4\", [103, 101, 102]], [\"LAB_INPUT_MUX\", [105]], [\"LOCAL\", [106]]],\n  ");
  // Two instances share the name la_lab and differ in powermode_dc, one lacking it and one holding
  // OTHER, so counting by name and counting by property give different answers. The port map has
  // one row per direction because the two directions are coded differently.
  text.insert(text.find("\"routing\""),
              "\"block_model\": {\"instances\": [[\"la_lab\", 3], [\"la_mlab\", 1, {\"powermode_dc\": \"POWERUP_DC_WIRE\"}], "
              "[\"la_lab\", 4, {\"powermode_dc\": \"OTHER\"}]],\n"
              " \"port_map\": [[\"unoc_virtual_clk\", \"INPUT\", \"DB_CLOCK\", 2], [\"fcd_out\", \"OUTPUT\", \"DB_COMB_OUT\", 0]]},\n");
  return text;
}

// An element's index is its position in its kind's row: 103 comes first in the H4 row and gets 0,
// while 101 gets 1 although its gid is smaller. An element in no row answers DEV_ELEMENT_INVALID
// with index -1.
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
  // The gid is streamed into each check because all cases share the same source lines and a
  // failure would otherwise not say which element it concerns.
  for (const CASE& c : cases) {
    const PVKN_ROUTE_ELEMENT* e = route->get_route_element(c.gid);
    ASSERT_NE(e, nullptr) << c.gid;
    EXPECT_EQ(e->get_element_enum(), c.kind) << c.gid;
    EXPECT_EQ(e->get_element_index(), c.index) << c.gid;
  }
  // Counts follow the kind rows: three gids under H4, one under LOCAL, and zero for V4, which has
  // no row at all.
  EXPECT_EQ(route->get_number_of_elements(DEV_ELEMENT_H4), 3u);
  EXPECT_EQ(route->get_number_of_elements(DEV_ELEMENT_LOCAL), 1u);
  EXPECT_EQ(route->get_number_of_elements(DEV_ELEMENT_V4), 0u);
  // An element without a port answers an empty name, so callers can compare the text without first
  // asking whether a port exists.
  EXPECT_EQ(route->get_route_element(100)->get_port_name(), "unoc_virtual_clk");
  EXPECT_EQ(route->get_route_element(101)->get_port_name(), "");

  // Global ids of node ids: any node of the die graph; of a top-level graph only its nodes.
  struct GID_CASE {
    PVKN_GRAPH_TYPE graph;
    int node;
    unsigned gid;
  };
  // Node ids and gids are separate numberings: die node 7 is gid 105 and node 8 is 106, so a gid
  // cannot be computed by adding 100. Node 9 is one past the end and -1 is below it, and both give
  // the illegal id. Node 0 exists in the die graph yet is refused for PVKN_GRAPH_FCD, which does
  // accept node 7.
  const GID_CASE gids[] = {
      {PVKN_GRAPH_DIE, 0, 100},  {PVKN_GRAPH_DIE, 8, 106},          {PVKN_GRAPH_DIE, 9, DEV_ILLEGAL_GLOBAL_ID},
      {PVKN_GRAPH_DIE, -1, DEV_ILLEGAL_GLOBAL_ID},                  {PVKN_GRAPH_FCD, 7, 105},
      {PVKN_GRAPH_FCD, 0, DEV_ILLEGAL_GLOBAL_ID},                   {PVKN_GRAPH_GENERAL, 0, 100},
  };
  for (const GID_CASE& c : gids) EXPECT_EQ(route->get_global_id(c.graph, c.node), c.gid) << c.graph << " " << c.node;
  // Lookup by die node and lookup by gid must give the same object, not just equal contents, hence
  // the pointer comparison. Node 9, past the last one, gives null.
  EXPECT_EQ(route->get_route_element_of_node(3), route->get_route_element(103));
  EXPECT_EQ(route->get_route_element_of_node(9), nullptr);
}

TEST(DevBlockModel, InstancesPropertiesAndThePortMap) {
  std::string error;
  std::unique_ptr<DEV_DEVICE> owned = route_device(kinded_device(), &error);
  ASSERT_NE(owned, nullptr) << error;
  // The bundle's address is taken before ownership moves. Moving the unique_ptr leaves the device
  // itself where it is, so this pointer stays good for the comparison further down.
  const DBCM_BUNDLE* model = owned->get_block_model();
  ASSERT_NE(model, nullptr);
  {
    // With no device in the scope, both global entry points answer null. The braces end this scope
    // before the real device is made current.
    platform::SCOPED_CURRENT_DEVICE none;
    EXPECT_EQ(DBCM_BUNDLE_SINGLETON::get_bundle(), nullptr);
    EXPECT_EQ(DBCM_DB_MANAGER::get_instance(), nullptr);
  }
  // From here the scope object owns the device and the local unique_ptr is empty, so everything
  // below goes through the singletons or through pointers taken earlier.
  platform::SCOPED_CURRENT_DEVICE current(std::move(owned));
  const DBCM_BUNDLE* bundle = DBCM_BUNDLE_SINGLETON::get_bundle();
  ASSERT_EQ(bundle, model);
  const DBCM_DEVICE* device = bundle->get_device();
  ASSERT_EQ(device->get_number_of_instances(), 3u);
  // Instances keep the order of their rows in the device text, so index 1 is la_mlab on block 1.
  EXPECT_EQ(device->get_instances()[1].get_name(), "la_mlab");
  EXPECT_EQ(device->get_instances()[1].get_block(), 1u);
  EXPECT_EQ(device->get_instances()[1].get_property("powermode_dc"), "POWERUP_DC_WIRE");
  // A property the row does not give reads as empty text rather than as an error.
  EXPECT_EQ(device->get_instances()[0].get_property("powermode_dc"), "");
  // Names are matched against the whole list, and an empty property name turns the property filter
  // off. So both names give 2 + 1 = 3, and la_lab alone gives 2.
  EXPECT_EQ(device->count_instances({"la_lab", "la_mlab"}, "", ""), 3u);
  EXPECT_EQ(device->count_instances({"la_lab"}, "", ""), 2u);
  // With a property given, name and value must both match: la_mlab holds POWERUP_DC_WIRE, the
  // la_lab on block 3 has no such property, and the one on block 4 holds OTHER. That leaves 1 here
  // and 0 when only la_lab is asked for.
  EXPECT_EQ(device->count_instances({"la_lab", "la_mlab"}, "powermode_dc", "POWERUP_DC_WIRE"), 1u);
  EXPECT_EQ(device->count_instances({"la_lab"}, "powermode_dc", "POWERUP_DC_WIRE"), 0u);
  const DBCM_DB_MANAGER* manager = DBCM_DB_MANAGER::get_instance();
  ASSERT_NE(manager, nullptr);
  // The manager offers the device as chip 0 only, and its chip hands out the same device object as
  // the bundle. Chip 1 is null.
  ASSERT_NE(manager->get_chip(0), nullptr);
  EXPECT_EQ(manager->get_chip(0)->get_device(), device);
  EXPECT_EQ(manager->get_chip(1), nullptr);

  const U2B2_PORT_MAP_INTERFACE* map = bundle->get_port_map_db()->get_port_map_interface();
  // Both outputs start at 7, a value no port-map row yields, so the failed lookup below shows that
  // it leaves the code as it was.
  uint32_t code = 7, bit = 7;
  EXPECT_FALSE(map->get_atom_port("nothing", &code, &bit));
  EXPECT_EQ(code, 7u);
  ASSERT_TRUE(map->get_atom_port("unoc_virtual_clk", &code, &bit));
  EXPECT_EQ(code, static_cast<uint32_t>(DB_CLOCK));
  EXPECT_EQ(bit, 2u);
  ASSERT_TRUE(map->get_atom_port("fcd_out", &code, &bit));
  // Output ports are shifted up by the maximum of the input enumeration, so one uint32_t can carry
  // ports of both directions. The input port above keeps its plain enumerator value. A reader of
  // the code must undo the shift for outputs.
  EXPECT_EQ(code, static_cast<uint32_t>(DB_COMB_OUT) + dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
  EXPECT_EQ(bit, 0u);
}

TEST(DevBlockModel, ADeviceWithoutTheSectionHasNoBundle) {
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(k_route_device, &error);
  ASSERT_NE(device, nullptr) << error;
  // The section is optional: the device still loads without it, and the block model is null
  // instead of an empty bundle. Making such a device current leaves the singleton null too.
  EXPECT_EQ(device->get_block_model(), nullptr);
  platform::SCOPED_CURRENT_DEVICE current(std::move(device));
  EXPECT_EQ(DBCM_BUNDLE_SINGLETON::get_bundle(), nullptr);
}

TEST(DevBlockModel, MalformedRowsNameTheirPlace) {
  // Each row gives a piece of the good text, its replacement and the message expected. The pieces
  // must match the strings spliced in by kinded_device character for character, so the two change
  // together. A replacement breaks one rule at a time: 103 is added to LOCAL while H4 already
  // lists it, and block 7 is just past the last block, 6. The two port-map length rows carry a
  // fourth string, the start of the whole row, because the replaced text lies in its middle.
  const MALFORMED_ROW rows[] = {
      {"[\"LOCAL\", [106]]", "[\"LOCAL\", [106]], [\"H4\", [110]]", "routing kind H4 has two rows"},
      {"[\"LOCAL\", [106]]", "[\"LOCAL\", [106, 103]]", "routing element 103 has two kinds"},
      {"[\"LOCAL\", [106]]", "[\"LOCAL\", [7]]", "routing kind LOCAL lists 7, which is no routing element"},
      {"[\"LOCAL\", [106]]", "[\"NOPE\", [106]]", "unknown device element \"NOPE\""},
      {"[\"LOCAL\", [106]]", "[\"local\", [106]]", "unknown device element \"local\""},
      {"[\"LOCAL\", [106]]", "[\"LOCAL\"]", "a routing kind row is [element kind, [gid, ...]]"},
      {"[\"LOCAL\", [106]]", "[\"LOCAL\", [106], 1]", "a routing kind row is [element kind, [gid, ...]]"},
      {"[[\"H4\", [103, 101, 102]], [\"LAB_INPUT_MUX\", [105]], [\"LOCAL\", [106]]]", "{}",
       "expected an array for \"kinds\", found an object"},
      {"[\"LOCAL\", [106]]", "\"LOCAL\"", "expected an array for a routing kind row, found a string"},
      {"[\"LOCAL\", [106]]", "[7, [106]]", "expected a string for an element kind, found an integer"},
      {"[\"LOCAL\", [106]]", "[\"LOCAL\", 106]", "the elements of a routing kind"},
      {"[\"LOCAL\", [106]]", "[\"LOCAL\", [-1]]", "a routing element's gid must not be negative (found -1)"},
      {"\"instances\"", "\"instance\"", "unknown key \"instance\" in \"block_model\""},
      {"[\"la_lab\", 3]", "[\"la_lab\"]", "a block instance is [name, block] or [name, block, {property: text, ...}]"},
      {"[\"la_lab\", 3]", "[\"la_lab\", 3, {}, 1]",
       "a block instance is [name, block] or [name, block, {property: text, ...}]"},
      {"[\"la_lab\", 3]", "[\"\", 3]", "a block instance's name must not be empty"},
      {"[\"la_lab\", 3]", "[\"la_lab\", 7]", "a block instance's block must be between 0 and 6 (found 7)"},
      {"[\"la_lab\", 3]", "[\"la_lab\", 3, []]", "a block instance's properties"},
      {"[\"la_lab\", 3]", "[\"la_lab\", 3, {\"a\": 1}]", "a block instance's property"},
      {"[\"la_lab\", 3]", "[3, 3]", "a block instance's name"},
      {"[[\"la_lab\", 3], [\"la_mlab\", 1, {\"powermode_dc\": \"POWERUP_DC_WIRE\"}], [\"la_lab\", 4, {\"powermode_dc\": \"OTHER\"}]]",
       "5", "expected an array for \"instances\", found an integer"},
      {"[\"la_lab\", 3]", "\"la_lab\"", "expected an array for a block instance, found a string"},
      {"[[\"unoc_virtual_clk\", \"INPUT\", \"DB_CLOCK\", 2], [\"fcd_out\", \"OUTPUT\", \"DB_COMB_OUT\", 0]]", "{}",
       "expected an array for \"port_map\", found an object"},
      {"[\"fcd_out\", \"OUTPUT\", \"DB_COMB_OUT\", 0]", "7", "expected an array for a port-map row, found an integer"},
      {"[\"fcd_out\",", "[7,", "expected a string for a block port's name, found an integer"},
      {"\"DB_CLOCK\", 2]", "\"DB_CLOCK\"]", "a port-map row is [port name, direction, atom port, bit]",
       "[\"unoc_virtual_clk\", \"INPUT\""},
      {"\"DB_CLOCK\", 2]", "\"DB_CLOCK\", 2, 0]", "a port-map row is [port name, direction, atom port, bit]",
       "[\"unoc_virtual_clk\", \"INPUT\""},
      {"\"DB_CLOCK\", 2]", "\"DB_NO_SUCH\", 2]", "unknown input port \"DB_NO_SUCH\""},
      {"\"DB_COMB_OUT\", 0]", "\"DB_CLOCK_NOPE\", 0]", "unknown output port \"DB_CLOCK_NOPE\""},
      // Ports are enumerator names, spelled exactly: no user text, no alias, nothing after a NUL.
      {"\"DB_CLOCK\", 2]", "\"clk\", 2]", "unknown input port \"clk\""},
      {"\"DB_COMB_OUT\", 0]", "\"DB_COMBOUT\", 0]", "unknown output port \"DB_COMBOUT\""},
      {"\"DB_COMB_OUT\", 0]", "\"DB_COMB_OUT\\u0000x\", 0]", "unknown output port \"DB_COMB_OUT?x\""},
      {"\"INPUT\", \"DB_CLOCK\"", "\"IN\", \"DB_CLOCK\"", "a port direction is \"INPUT\" or \"OUTPUT\", not \"IN\""},
      {"\"DB_CLOCK\", 2]", "\"DB_CLOCK\", 65536]", "a port bit must be between 0 and 65535 (found 65536)"},
      {"[\"fcd_out\",", "[\"unoc_virtual_clk\",", "block port \"unoc_virtual_clk\" is mapped twice"},
      {"[\"fcd_out\",", "[\"\",", "a block port's name must not be empty"},
      {"\"INPUT\", \"DB_CLOCK\"", "1, \"DB_CLOCK\"", "expected a string for a port direction, found an integer"},
      {"\"INPUT\", \"DB_CLOCK\"", "\"INPUT\", 1", "expected a string for an atom port, found an integer"},
      {"\"DB_CLOCK\", 2]", "\"DB_CLOCK\", -1]", "a port bit must not be negative (found -1)"},
  };
  // The lambda reduces loading to accepted or refused. A null device means refused, with the
  // reason left in the error string.
  expect_rows_refused(kinded_device(), "r1.device.json", rows, [](const std::string& text, std::string* error) {
    return route_device(text, error) != nullptr;
  });
}

// The routed netlist names each wire by its element's gid; ripped-up nodes stay, invalid.
TEST(CdbReNetlist, WiresOfTheRoutingByGlobalId) {
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(kinded_device(), &error);
  ASSERT_NE(device, nullptr) << error;
  CDB_RE_ROUTING routing;
  // Terms are only compared by address here; the netlist reads wires alone.
  const auto* source = reinterpret_cast<const CDB_ATOM_OTERM*>(&routing);
  // Any two distinct objects would serve as the terms. These pointers must not be dereferenced,
  // since neither object is an atom terminal.
  const auto* sink = reinterpret_cast<const CDB_ATOM_ITERM*>(&error);
  CDB_RE_ROUTING_MODIFIER modifier(&routing, "test");
  const int s = modifier.insert_source(source);
  const int k = modifier.insert_sink(s, sink, false);
  // Each call puts a wire directly above the sink, so the second lands between the first and the
  // sink: source, 3, 42, sink.
  modifier.insert_wire_as_parent(k, 3);   // 103
  modifier.insert_wire_as_parent(k, 42);  // no element
  std::unique_ptr<CDB_RE_NETLIST> net = CDB_RE_NETLIST::create(routing, *device->get_route_info());
  // Only the two wires become netlist nodes; the source and the sink do not. Wire 42 keeps its
  // place with the illegal gid, so a wire without an element is not silently dropped.
  ASSERT_EQ(net->get_nodes().size(), 2u);
  EXPECT_EQ(net->get_nodes()[0].get_global_id(), 103u);
  EXPECT_EQ(net->get_nodes()[1].get_global_id(), DEV_ILLEGAL_GLOBAL_ID);
  EXPECT_TRUE(net->get_nodes()[0].is_valid());
  // Ripping up node 0 marks it invalid without moving the others, so the index returned by
  // add_node before the rip-up still finds its node afterwards.
  const int added = net->add_node(106);
  net->rip_up(0);
  EXPECT_FALSE(net->get_nodes()[0].is_valid());
  EXPECT_TRUE(net->get_nodes()[static_cast<size_t>(added)].is_valid());
  // The added node is the last one, so added + 1 is the first index out of range. The negative
  // index is reported by the same check as the one that is too large.
  for (const int index : {-1, added + 1}) {
    EXPECT_EQ(platform::test::internal_error_text([&] { net->rip_up(index); }), "index < nodes.size()") << index;
  }
}

// Trees of later networks continue where an earlier tree reached their root's node; other roots
// start trees of their own. Without a netlist no node reaches an atom port.
TEST(CdbReStitchedNetwork, LaterTreesJoinEarlierOnes) {
  KGL::FOREST<int, int> crf, blc, fcd;
  // add_root and add_child return the new node's id, which is what later calls take as parent; the
  // value, here 10, is a separate number. This tree is the chain 10, 11, 12.
  const int a = crf.add_root(10);
  crf.add_child(crf.add_child(a, 11, 1), 12, 2);
  const int b = blc.add_root(12);  // continues below crf's 12
  blc.add_child(b, 13, 3);
  blc.add_child(b, 14, 4);
  fcd.add_root(20);  // a tree of its own
  // The leaf is added and removed again so that the forest holds a dead node. Value 21 must not
  // appear in the stitched network.
  const int leaf = fcd.add_child(fcd.roots()[0], 21, 5);
  fcd.remove_leaf(leaf);
  // The order of the forests matters: crf comes first, so that its 12 already exists when blc's
  // root 12 is looked up. The null entry stands for an absent network and is skipped.
  std::unique_ptr<CDB_RE_STITCHED_NETWORK> net(
      cdb_re_create_stitched_network({&crf, &blc, nullptr, &fcd}, nullptr, nullptr, nullptr));
  ASSERT_NE(net, nullptr);
  ASSERT_EQ(net->roots().size(), 2u);
  // Three nodes come from crf, two from blc, whose root merges into the existing 12, and one from
  // fcd: 6 in all, under the two roots 10 and 20.
  EXPECT_EQ(net->live_count(), 6);
  std::string text;
  // Each node is written as its value and its parent's value, with a dash for a root. The
  // resulting text checks both the joins and the visiting order, in which a parent comes before
  // its children.
  net->for_each_live_node([&](int id) {
    text += std::to_string(net->value(id)) + "<" +
            (net->parent(id) < 0 ? std::string("-") : std::to_string(net->value(net->parent(id)))) + " ";
    EXPECT_EQ(net->edge(id).atom_id, CDB_RE_STITCHED_NETWORK_NODE::k_no_atom);
  });
  EXPECT_EQ(text, "10<- 11<10 12<11 13<12 14<12 20<- ");
}

// A node whose element is a die block's port names the placed atom of lowest id on that block and
// the atom port the port map gives for the port's name. Other nodes name no atom: an element without
// a port, a port the map does not have, a block without a placed atom, a node id that is no element,
// and every node when the netlist, the port map or the routing graph is missing.
TEST(CdbReStitchedNetwork, BlockPortsNameTheAtomOnTheirBlock) {
  std::string text = kinded_device();
  const std::string mapped = "[110, 4, [], \"unoc_virtual_clk\"]";
  // Element 110 gets a port name that the port map lacks. Block 4 still has a placed atom, so only
  // the missing map row can keep this node from naming one.
  text.replace(text.find(mapped), mapped.size(), "[110, 4, [], \"unmapped\"]");
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = route_device(text, &error);
  ASSERT_NE(device, nullptr) << error;
  // Both pointers reach into the device, which therefore stays owned by this test until the end.
  const PVKN_ROUTE_INFO* route = device->get_route_info();
  const U2B2_PORT_MAP_INTERFACE* map = device->get_block_model()->get_port_map_db()->get_port_map_interface();

  // Block 0 holds an atom of the top netlist and a later, higher-id atom of a child netlist, which
  // the walk meets first; block 1 two atoms of the top netlist, met lowest id first; block 4 an atom
  // behind the unmapped port; one atom is not placed.
  platform::test::NETLIST_BUILDER b("top");
  // The box is created before any other atom of the top netlist, which lets the flattened walk
  // enter its child netlist before it meets the atom low.
  CDB_ATOM_BLACKBOX* box = b.box("sub", {}, {});
  CDB_ATOM_NODE* low = b.lut("low", 1);
  platform::test::NETLIST_BUILDER sub = b.child(box, "sub_netlist");
  CDB_ATOM_NODE* high = sub.lut("high", 1);
  CDB_ATOM_NODE* unplaced = b.lut("unplaced", 1);
  CDB_ATOM_NODE* on_1 = b.lut("on_1", 1);
  CDB_ATOM_NODE* on_1_later = b.lut("on_1_later", 1);
  CDB_ATOM_NODE* on_4 = b.lut("on_4", 1);
  ASSERT_LT(low->get_id(), high->get_id());
  high->set_location(DEV_ELEMENT_LE_COMB, 0);
  low->set_location(DEV_ELEMENT_LE_COMB, 0);
  on_1->set_location(DEV_ELEMENT_LE_COMB, 1);
  on_1_later->set_location(DEV_ELEMENT_LE_COMB, 1);
  on_4->set_location(DEV_ELEMENT_LE_COMB, 4);
  (void)unplaced;
  // The atom pointers taken above are still used below, so the released netlist has to live as
  // long as they do.
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = b.release();
  std::vector<const CDB_ATOM_NODE*> walk;
  for (const CDB_ATOM_NODE* atom : std::as_const(*netlist).nodes(CDB_TRAVERSE::FLATTEN)) walk.push_back(atom);
  // These two orders make the lowest-id rule the only one that fits. Taking the first atom met
  // would give high on block 0, and taking the last would give on_1_later on block 1.
  ASSERT_LT(std::find(walk.begin(), walk.end(), high), std::find(walk.begin(), walk.end(), low));
  ASSERT_LT(std::find(walk.begin(), walk.end(), on_1), std::find(walk.begin(), walk.end(), on_1_later));

  // Node ids: 0 is element 100 (block 0's port), 4 is 104 (block 1's), 5 is 110 (block 4's, unmapped),
  // 6 is 111 (block 6's, no atom there), 1 is 101 (no port); 42 is no element.
  KGL::FOREST<int, int> crf;
  const int root = crf.add_root(0);
  for (const int node : {4, 5, 6, 1, 42}) crf.add_child(root, node, 0);
  const CDB_RE_STITCHED_NETWORK_NODE none;
  // The fields are atom id, port code and bit. DB_CLOCK is an input, so its code carries no shift,
  // and bit 2 comes from the port map row.
  const CDB_RE_STITCHED_NETWORK_NODE clock_of_low{low->get_id(), static_cast<uint32_t>(DB_CLOCK), 2};
  // Node 4 has the same port name as node 0 but sits on block 1, so only the atom differs.
  const CDB_RE_STITCHED_NETWORK_NODE clock_of_on_1{on_1->get_id(), static_cast<uint32_t>(DB_CLOCK), 2};
  struct CASE {
    const char* what;
    const CDB_ATOM_NETLIST* netlist;
    const U2B2_PORT_MAP_INTERFACE* map;
    const PVKN_ROUTE_INFO* route;
    std::vector<CDB_RE_STITCHED_NETWORK_NODE> ports;  // of nodes 0, 4, 5, 6, 1, 42
  };
  // The first case gives all three inputs, and each of the others withholds exactly one. The
  // network must still be built with all six nodes, just without atoms.
  const CASE cases[] = {
      {"all given", netlist.get(), map, route, {clock_of_low, clock_of_on_1, none, none, none, none}},
      {"no netlist", nullptr, map, route, {none, none, none, none, none, none}},
      {"no port map", netlist.get(), nullptr, route, {none, none, none, none, none, none}},
      {"no routing graph", netlist.get(), map, nullptr, {none, none, none, none, none, none}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CDB_RE_STITCHED_NETWORK> net(cdb_re_create_stitched_network({&crf}, c.netlist, c.map, c.route));
    std::vector<CDB_RE_STITCHED_NETWORK_NODE> ports;
    net->for_each_live_node([&](int id) { ports.push_back(net->edge(id)); });
    // The sizes must agree before the loop indexes both lists by the same position, so a mismatch
    // ends the test here.
    ASSERT_EQ(ports.size(), c.ports.size());
    for (size_t i = 0; i < ports.size(); ++i) {
      EXPECT_EQ(ports[i].atom_id, c.ports[i].atom_id) << i;
      EXPECT_EQ(ports[i].port_code, c.ports[i].port_code) << i;
      EXPECT_EQ(ports[i].bit_index, c.ports[i].bit_index) << i;
    }
  }
}

}  // namespace
