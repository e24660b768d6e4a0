// Crosstalk between PR partitions: the dump of a small partition set compared whole, the avoidance
// list, terminal names of stitched-network nodes, and collecting the analysis data from a chip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cut_rpt_pr_xtalk_utility.h"
#include "platform/catalog/db_port_types.h"
#include "platform/design/khd_design.h"
#include "platform/device/dbcm_block_model.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "tests/platform/device/route_fixture.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using platform::test::NETLIST_BUILDER;
using platform::test::internal_error_text;

// A design with two LUTs, q1 (its output named "core|q1") and q2 (unnamed), and partitions
// root_partition (0), pr_a (1, below 0), pr_b (2, below 1) and pr_c (3, below 0).
struct XTALK_DESIGN {
  // The netlist is built first, then handed to the state's chip entry, and the state is handed to
  // the design, which ends up holding both. Partitions and the atom map are filled last, through
  // the pointers left over from building.
  XTALK_DESIGN() {
    auto state = KHD_DESIGN_STATE::create("top");
    NETLIST_BUILDER b("top");
    q1 = b.lut("q1", 2);
    q2 = b.lut("q2", 2);
    q1->set_location(DEV_ELEMENT_LE_COMB, 1);
    q2->set_location(DEV_ELEMENT_LE_COMB, 2);
    b.netlist().set_namespace(state->get_hdb());
    NETLIST_BUILDER::out(q1, DB_COMB_OUT)->set_instance_name(platform::test::make_name(state->get_hdb(), "core|q1"));
    // The builder gives up its netlist here. The raw q1 and q2 pointers are used below and in the
    // tests, so the nodes must live on inside the chip entry.
    state->get_chip_entry()->set_atom_netlist(b.release());
    design.set_current_state(std::move(state));
    // The unique pointer was moved from on the line above, so the netlist has to be read back
    // through the design.
    netlist = design.get_current_state()->get_chip_entry()->get_atom_netlist();
    // The second argument is the parent's id. The order of these calls matters: pr_b names 1 as
    // its parent, and the tests use 1, 2 and 3 as literal ids.
    a = design.add_partition("pr_a", 0, netlist);
    p_b = design.add_partition("pr_b", 1, nullptr);
    c = design.add_partition("pr_c", 0, nullptr);
    atoms.insert(q1->get_id(), q1);
    atoms.insert(q2->get_id(), q2);
  }
  // A port code covers both directions in one number: input types keep their own value, output
  // types are shifted up by the count of input types. The collecting test expects the same coding,
  // inputs + DB_COMB_OUT for q1.
  CDB_RE_STITCHED_NETWORK_NODE port_of(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned bit = 0) const {
    return {atom->get_id(), static_cast<uint32_t>(port) + dsym_get_max_enum<DB_INPUT_PORT_TYPE>(), bit};
  }

  // Members are destroyed in reverse order, so the map and the raw pointers below go away before
  // the design that holds the atoms.
  KHD_DESIGN design{"/nowhere", "top"};
  CDB_ATOM_NETLIST* netlist = nullptr;
  CDB_ATOM_NODE* q1 = nullptr;
  CDB_ATOM_NODE* q2 = nullptr;
  KHD_PARTITION* a = nullptr;
  KHD_PARTITION* p_b = nullptr;
  KHD_PARTITION* c = nullptr;
  CUT_RPT_PR_XTALK_ATOMS_BY_ID atoms;
};

// The records are filled by hand, with one case for each choice the dump makes: flag set or clear,
// id with or without a name, atom known or unknown.
TEST(CutRptPrXtalk, TheDumpOfASmallPartitionSet) {
  XTALK_DESIGN d;
  std::vector<CUT_RPT_PR_XTALK_PARTITION> partitions;
  partitions.emplace_back(1);
  {
    CUT_RPT_PR_XTALK_NET net(d.port_of(d.q1, DB_COMB_OUT));
    net.aggressed = 1;
    net.num_aggressed_nodes = 2;
    net.aggressor_partitions = {2, 7};  // 7 names no partition: printed as its id
    CUT_RPT_PR_XTALK_NODE hit(10);
    hit.aggressed = 1;
    // Each pair is an aggressor node and its partition. Partition 2 prints as pr_b, while 9
    // belongs to no partition and prints as the number.
    hit.aggressors = {{20, 2}, {21, 9}};
    CUT_RPT_PR_XTALK_NODE quiet(11);  // not aggressed: left out
    // The aggressor list is filled although the flag stays clear, which shows that the flag
    // decides what is printed, not the list.
    quiet.aggressors = {{22, 3}};
    CUT_RPT_PR_XTALK_NODE bare(12);
    // A value other than 1 also counts as aggressed. With no aggressors the node still gets its
    // own line and the empty line after it.
    bare.aggressed = 5;
    net.nodes = {hit, quiet, bare};
    partitions.back().nets.push_back(net);
  }
  partitions.back().nets.emplace_back(d.port_of(d.q2, DB_COMB_OUT));  // not aggressed: left out
  {
    // No aggressor partitions, and a source atom the map does not hold.
    CUT_RPT_PR_XTALK_NET net(CDB_RE_STITCHED_NETWORK_NODE{999, 0, 0});
    // The net is still printed: the name after "Oterm: " is empty and the partition list shrinks
    // to "[ ]".
    net.aggressed = 1;
    partitions.back().nets.push_back(net);
  }
  partitions.emplace_back(2);  // nothing aggressed: the title and two empty lines
  partitions.back().nets.emplace_back(d.port_of(d.q1, DB_COMB_OUT));
  partitions.emplace_back(5);  // no such partition
  CUT_RPT_PR_XTALK_STATS stats;
  // Printed through a signed 32-bit type this would read -1294967296. The value also shows that
  // the totals come from the statistics record and are not summed from the partitions, which hold
  // only a few nodes.
  stats.num_aggressed_nodes = 3000000000u;  // above the signed range
  stats.num_aggressed_nets = 2;
  stats.num_multi_partition_nets = 1;

  platform::test::SCOPED_TEMP_DIR temp("korvan_xtalk");
  dump_pr_xtalk_info(temp.path("xtalk.txt"), d.design, stats, partitions, d.atoms);
  // The empty lines follow a fixed pattern: one before and one after a title, one after each
  // printed node, one at the end of each printed net and one at the end of each partition. After
  // node 12 two of them meet, the node's and the net's; after the second net it is the net's and
  // the partition's.
  EXPECT_EQ(platform::test::read_all(temp.path("xtalk.txt")),
            "Number of Potential Aggressed Nodes: 3000000000\n"
            "Number of Potential Aggressed Nets: 2\n"
            "Number of Potential Aggressed Nets From Multiple PR Partitions: 1\n"
            "\n*** pr_a ***\n\n"
            "Net: Oterm: core|q1\n===\n"
            "# Potential Aggressed Nodes: 2\n"
            "Aggressor Partitions: [ pr_b 7 ]\n===\n"
            "Node: 10\n"
            "\tAggressor: 20 from Partition: pr_b\n"
            "\tAggressor: 21 from Partition: 9\n"
            "\n"
            "Node: 12\n"
            "\n"
            "\n"
            "Net: Oterm: \n===\n"
            "# Potential Aggressed Nodes: 0\n"
            "Aggressor Partitions: [ ]\n===\n"
            "\n"
            "\n"
            "\n*** pr_b ***\n\n"
            "\n"
            "\n*** 5 ***\n\n"
            "\n");
}

TEST(CutRptPrXtalk, AnEmptyListGivesOnlyTheCounts) {
  XTALK_DESIGN d;
  std::vector<CUT_RPT_PR_XTALK_PARTITION> none;
  platform::test::SCOPED_TEMP_DIR temp("korvan_xtalk");
  dump_pr_xtalk_info(temp.path("xtalk.txt"), d.design, CUT_RPT_PR_XTALK_STATS{}, none, d.atoms);
  EXPECT_EQ(platform::test::read_all(temp.path("xtalk.txt")),
            "Number of Potential Aggressed Nodes: 0\nNumber of Potential Aggressed Nets: 0\n"
            "Number of Potential Aggressed Nets From Multiple PR Partitions: 0\n");
  // A path that cannot be written is skipped.
  dump_pr_xtalk_info(temp.path("no_dir/xtalk.txt"), d.design, CUT_RPT_PR_XTALK_STATS{}, none, d.atoms);
  // The call must return normally and must not create the missing directory on the way.
  EXPECT_FALSE(std::filesystem::exists(temp.path("no_dir")));
}

TEST(CutRptPrXtalk, RecordsCopyAndMove) {
  CUT_RPT_PR_XTALK_PARTITION p(4);
  p.nets.emplace_back(CDB_RE_STITCHED_NETWORK_NODE{1, 2, 3});
  p.nets.back().nodes.emplace_back(8);
  const CUT_RPT_PR_XTALK_PARTITION copy = p;
  EXPECT_EQ(copy.partition_id, 4);
  ASSERT_EQ(copy.nets.size(), 1u);
  EXPECT_EQ(copy.nets[0].source, (CDB_RE_STITCHED_NETWORK_NODE{1, 2, 3}));
  EXPECT_EQ(copy.nets[0].nodes[0].node_id, 8u);
  // If the record lost its move constructor, std::move would quietly copy, p would keep its net
  // and the emptiness check below would fail.
  CUT_RPT_PR_XTALK_PARTITION moved = std::move(p);
  EXPECT_EQ(moved.nets.size(), 1u);
  EXPECT_TRUE(p.nets.empty());  // NOLINT(bugprone-use-after-move): moving leaves the source empty
  // A const object without an initializer compiles only if the class gives its members their
  // starting values, so this line guards the defaults as well as the sum below.
  const CUT_RPT_PR_XTALK_STATS stats;
  EXPECT_EQ(stats.num_aggressed_nodes + stats.num_aggressed_nets + stats.num_multi_partition_nets, 0u);
}

TEST(CutRptPrXtalk, AvoidanceLeavesOutThePartitionAndItsAncestors) {
  XTALK_DESIGN d;
  const KHD_PARTITION* top = d.design.get_top_partition();
  CUT_RPT_PR_XTALK_ROUTE_BBOXES boxes;
  // The top partition has a box too, so its absence from all the results comes from its being an
  // ancestor and not from a missing entry.
  boxes.insert(0, CUT_RPT_PR_XTALK_BBOXES{KTL::BBOX<2, int>(0, 0, 9, 9)});
  boxes.insert(1, CUT_RPT_PR_XTALK_BBOXES{KTL::BBOX<2, int>(1, 1, 2, 2)});
  boxes.insert(2, CUT_RPT_PR_XTALK_BBOXES{KTL::BBOX<2, int>(3, 3, 4, 4)});
  // Two boxes for one partition check that the whole list is handed back, not just its first box.
  boxes.insert(3, CUT_RPT_PR_XTALK_BBOXES{KTL::BBOX<2, int>(5, 5, 6, 6), KTL::BBOX<2, int>(7, 7, 8, 8)});
  const std::vector<const KHD_PARTITION*> all{top, d.a, d.p_b, d.c};
  struct CASE {
    const KHD_PARTITION* partition;
    std::vector<int> ids;
  };
  const CASE cases[] = {
      {d.p_b, {3}},       // pr_a and the top are its ancestors
      {d.a, {2, 3}},      // its child pr_b is no ancestor
      {d.c, {1, 2}},      // siblings and their children
      {top, {1, 2, 3}},
  };
  // The ids are compared in the order the result yields them, so the result must run in ascending
  // id order. Each list must equal the one stored for that id.
  for (const CASE& c : cases) {
    const auto result = get_avoidance_pr_partitions(c.partition, all, boxes);
    std::vector<int> ids;
    for (const auto& [id, list] : result) {
      ids.push_back(id);
      EXPECT_EQ(list, boxes.find(id)->second) << id;
    }
    EXPECT_EQ(ids, c.ids) << c.partition->get_name();
  }
  // From here on an internal error is thrown as an exception, which lets internal_error_text
  // return its text for comparison.
  platform::SCOPED_INTERNAL_ERROR_THROW throws;
  CUT_RPT_PR_XTALK_ROUTE_BBOXES partial;
  // Only pr_c has an entry, and its list is empty. For pr_b that is enough, since only 3 is looked
  // up and an empty list still counts as an entry. For pr_a, partition 2 is needed as well and its
  // missing entry is an error.
  partial.insert(3, CUT_RPT_PR_XTALK_BBOXES{});
  EXPECT_EQ(get_avoidance_pr_partitions(d.p_b, all, partial).size(), 1u);
  EXPECT_EQ(internal_error_text([&] { get_avoidance_pr_partitions(d.a, all, partial); }),
            "pr_route_bbox != pr_route_bboxes.end()");
  EXPECT_EQ(internal_error_text([&] { get_avoidance_pr_partitions(d.a, all, CUT_RPT_PR_XTALK_ROUTE_BBOXES{}); }),
            "pr_route_bbox != pr_route_bboxes.end()");
}

TEST(CutRptPrXtalk, OutputTerminalNames) {
  XTALK_DESIGN d;
  // This is the first code that stands for an output: inputs - 1 is still an input, and inputs +
  // DB_COMB_OUT is the combinational output.
  const uint32_t inputs = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
  struct CASE {
    CDB_RE_STITCHED_NETWORK_NODE node;
    const char* name;
  };
  const CASE cases[] = {
      {d.port_of(d.q1, DB_COMB_OUT), "core|q1"},
      {d.port_of(d.q1, DB_COMB_OUT, 1), ""},                        // no such bit
      {d.port_of(d.q1, DB_REG_OUT), ""},                            // no such output
      {d.port_of(d.q2, DB_COMB_OUT), ""},                           // unnamed terminal
      {{d.q1->get_id(), static_cast<uint32_t>(DB_DATA_A), 0}, ""},  // an input port
      {{d.q1->get_id(), inputs - 1, 0}, ""},
      {{d.q1->get_id(), inputs + dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>() + DB_COMB_OUT, 0}, ""},  // no port type
      {{d.q1->get_id(), inputs + DB_COMB_OUT, 0x10000}, ""},         // a bit beyond any index
      {{12345, inputs + DB_COMB_OUT, 0}, ""},                       // an atom not in the map
      {{CDB_RE_STITCHED_NETWORK_NODE::k_no_atom, inputs + DB_COMB_OUT, 0}, ""},
      // beyond the output types, though its low 16 bits name the terminal's port
      {{d.q1->get_id(), inputs + 0x10000 + DB_COMB_OUT, 0}, ""},
  };
  // Codes and bit indexes must be checked at full width before they are narrowed. Cut to 16 bits,
  // bit 0x10000 would become 0 and the lookup would wrongly return "core|q1".
  for (const CASE& c : cases) {
    EXPECT_EQ(get_oterm_name(c.node, d.atoms), c.name) << c.node.atom_id << " " << c.node.port_code << " " << c.node.bit_index;
  }

  // The highest bit index a terminal can have, and an atom id the map holds without an atom.
  HDB_NAMESPACE* hdb = d.design.get_current_state()->get_hdb();
  // This builder is not released, so it keeps the wide atom alive until the end of the test. It
  // shares the design's name space, where the terminal's name is made.
  NETLIST_BUILDER b("wide");
  b.netlist().set_namespace(hdb);
  CDB_ATOM_NODE* wide = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "wide", {}, {{DB_COMB_OUT, 0xFFFF}});
  NETLIST_BUILDER::out(wide, DB_COMB_OUT, 0xFFFF)->set_instance_name(platform::test::make_name(hdb, "core|wide"));
  CUT_RPT_PR_XTALK_ATOMS_BY_ID atoms;
  atoms.insert(wide->get_id(), wide);
  // A key that is present with a null atom must give an empty name just as a missing key does, so
  // finding the key is not enough.
  atoms.insert(wide->get_id() + 1, nullptr);
  EXPECT_EQ(get_oterm_name({wide->get_id(), inputs + DB_COMB_OUT, 0xFFFF}, atoms), "core|wide");
  EXPECT_EQ(get_oterm_name({wide->get_id() + 1, inputs + DB_COMB_OUT, 0}, atoms), "");
}

// A device whose LAB (block 0) holds two logic elements (blocks 1 and 2), each with an FCD port,
// and a wire element on the LAB; node ids 0 (fcd_out of 1), 1 (fcd_in of 2), 2 (the wire).
constexpr const char* k_xtalk_device = R"({
"format": "korvan-device",
"version": 1,
"family": "HALVRIN",
"device": "R1",
"die": {"width": 4, "height": 4, "blocks": [["LAB", 1, 1, 0], ["LE_COMB", 1, 1, 0, 0], ["LE_COMB", 1, 1, 1, 0]]},
"block_model": {"instances": [["la_lab", 0]],
  "port_map": [["fcd_out", "OUTPUT", "DB_COMB_OUT", 0], ["fcd_in", "INPUT", "DB_DATA_B", 0]]},
"routing": {"elements": [[100, 1, [], "fcd_out"], [101, 2, [[100, 3]], "fcd_in"], [102, 0, [100]]]}
}
)";

// The text is a parameter so that a test can load a changed device. A failed load is reported here
// but does not stop the test, which then goes on with a null device.
std::unique_ptr<DEV_DEVICE> xtalk_device(std::string text = k_xtalk_device) {
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = platform::test::route_device(text, &error);
  EXPECT_NE(device, nullptr) << error;
  return device;
}

// Three separate routing networks describe pieces of one route. The wire, node 2, is a leaf in the
// first and the root of the second, so stitching must join them into 0 -> 2 -> 1.
TEST(CutRptPrXtalk, CollectingStitchesTheNetworksAndFillsTheMaps) {
  XTALK_DESIGN d;
  platform::SCOPED_CURRENT_DEVICE current(xtalk_device());
  CDB_CHIP_DB_ENTRY* chip = d.design.get_current_state()->get_chip_entry();
  // The calls take a routing node id and return the tree's own index, which is what add_child and
  // remove_leaf expect. The two numberings must not be mixed.
  const int root = chip->get_crf_re_network()->add_root(0);   // fcd_out of q1
  chip->get_crf_re_network()->add_child(root, 2, 0);          // the wire
  const int gone = chip->get_crf_re_network()->add_child(root, 1, 0);
  chip->get_crf_re_network()->remove_leaf(gone);              // a free slot uses nothing
  chip->get_blc_re_network()->add_child(chip->get_blc_re_network()->add_root(2), 1, 0);  // wire -> fcd_in of q2
  // Node 7 is absent from the device's routing. It must still appear in the stitched network as a
  // root without an atom, and it adds no used element.
  chip->get_fcd_re_network()->add_root(7);                   // no such node

  // The port map is reached through the current device's bundle, so the device has to be made
  // current first.
  const U2B2_PORT_MAP_INTERFACE* map = DBCM_BUNDLE_SINGLETON::get_bundle()->get_port_map_db()->get_port_map_interface();
  CUT_RPT_PR_XTALK_USED_RE_MAP used;
  used.insert(100, false);  // kept: inserts leave present keys alone
  CUT_RPT_PR_XTALK_ATOMS_BY_ID atoms;
  // The null entry for q2 is put in beforehand to show that collecting keeps present keys; q1 is
  // missing and must be added.
  atoms.insert(d.q2->get_id(), nullptr);
  CDB_RE_STITCHED_NETWORK* network = nullptr;
  collect_pr_xtalk_data(d.design, d.netlist, map, network, used, atoms);
  // The network comes back through a reference to a raw pointer and the caller has to free it, so
  // it is wrapped at once, before a failing assertion can leave the test.
  std::unique_ptr<CDB_RE_STITCHED_NETWORK> owned(network);
  ASSERT_NE(network, nullptr);

  std::vector<std::pair<unsigned, bool>> used_entries(used.begin(), used.end());
  // Used elements are keyed by element id, not node id: node 0 is element 100 and node 2 is
  // element 102. Element 101 belongs to node 1, whose slot in the first network was freed, and
  // must not be listed.
  EXPECT_EQ(used_entries, (std::vector<std::pair<unsigned, bool>>{{100, false}, {102, true}}));
  EXPECT_EQ(atoms.size(), 2u);
  EXPECT_EQ(atoms.find(d.q1->get_id())->second, d.q1);
  EXPECT_EQ(atoms.find(d.q2->get_id())->second, nullptr);

  const uint32_t inputs = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
  std::vector<std::string> nodes;
  // Each live node becomes one line of text with its routing node, its parent's routing node and
  // the port it is tied to, so the shape and the ports are compared together.
  network->for_each_live_node([&](int id) {
    const CDB_RE_STITCHED_NETWORK_NODE& port = network->edge(id);
    nodes.push_back(std::to_string(network->value(id)) + " parent " +
                    (network->parent(id) < 0 ? std::string("-") : std::to_string(network->value(network->parent(id)))) +
                    " atom " + (port.atom_id == CDB_RE_STITCHED_NETWORK_NODE::k_no_atom ? std::string("-") : std::to_string(port.atom_id)) +
                    " code " + std::to_string(port.port_code) + " bit " + std::to_string(port.bit_index));
  });
  const std::string q1 = std::to_string(d.q1->get_id()), q2 = std::to_string(d.q2->get_id());
  // The wire is listed once although two networks hold it. q2's input keeps its plain port value
  // while q1's output carries the shift, and nodes without a port show code 0 and bit 0.
  EXPECT_EQ(nodes, (std::vector<std::string>{
                       "0 parent - atom " + q1 + " code " + std::to_string(inputs + DB_COMB_OUT) + " bit 0",
                       "2 parent 0 atom - code 0 bit 0",
                       "1 parent 2 atom " + q2 + " code " + std::to_string(DB_DATA_B) + " bit 0",
                       "7 parent - atom - code 0 bit 0"}));
  // The port code written by collecting can be fed straight to get_oterm_name, together with the
  // atom map filled by the same call.
  EXPECT_EQ(get_oterm_name(network->edge(0), atoms), "core|q1");
}

TEST(CutRptPrXtalk, CollectingWithoutItsLinksIsAnInternalError) {
  XTALK_DESIGN d;
  platform::SCOPED_INTERNAL_ERROR_THROW throws;
  CUT_RPT_PR_XTALK_USED_RE_MAP used;
  CUT_RPT_PR_XTALK_ATOMS_BY_ID atoms;
  CDB_RE_STITCHED_NETWORK* network = nullptr;
  {
    // No device is current inside these braces, so there is no bundle. The null port map passed
    // here goes unreported, which fixes the order of the two checks.
    platform::SCOPED_CURRENT_DEVICE none;
    EXPECT_EQ(internal_error_text([&] { collect_pr_xtalk_data(d.design, d.netlist, nullptr, network, used, atoms); }),
              "bundle != NULL");
  }
  platform::SCOPED_CURRENT_DEVICE current(xtalk_device());
  const U2B2_PORT_MAP_INTERFACE* map = DBCM_BUNDLE_SINGLETON::get_bundle()->get_port_map_db()->get_port_map_interface();
  EXPECT_EQ(internal_error_text([&] { collect_pr_xtalk_data(d.design, d.netlist, nullptr, network, used, atoms); }),
            "port_map_interface != NULL");
  EXPECT_EQ(internal_error_text([&] { collect_pr_xtalk_data(d.design, nullptr, map, network, used, atoms); }),
            "atom_netlist != NULL");
  // This design was never given a state, so it has no chip entry to read.
  KHD_DESIGN empty("/nowhere", "top");
  EXPECT_EQ(internal_error_text([&] { collect_pr_xtalk_data(empty, d.netlist, map, network, used, atoms); }),
            "chip_entry != NULL");
  EXPECT_EQ(network, nullptr);

  std::string text = k_xtalk_device;
  // The cut runs from the comma before "routing" up to, but not including, the last closing brace,
  // so the remaining text is still well-formed.
  text.erase(text.find(",\n\"routing\""), text.rfind('}') - text.find(",\n\"routing\""));
  platform::SCOPED_CURRENT_DEVICE unrouted(xtalk_device(text));
  // The map is fetched again because another device is current now.
  const U2B2_PORT_MAP_INTERFACE* map2 = DBCM_BUNDLE_SINGLETON::get_bundle()->get_port_map_db()->get_port_map_interface();
  EXPECT_EQ(internal_error_text([&] { collect_pr_xtalk_data(d.design, d.netlist, map2, network, used, atoms); }),
            "pvkn_route_info != NULL");
  // Deleting works whether the last call failed before or after creating a network, since deleting
  // a null pointer does nothing.
  delete network;
  // None of the failed calls may leave used elements behind.
  EXPECT_EQ(used.size(), 0u);
}

}  // namespace
