// SEU routing and raw device counts: the used routing of networks and routed netlists counted per
// element kind (each edge case of the routing table), the three networks of a chip, the raw counts
// of a small device worked out by hand, the Pelgar block-model and routing-graph rules, and the raw
// counts of a large device in 64 bits.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cut_mac_util.h"
#include "cut_rpt_seu_panel.h"
#include "platform/device/cdb_re_netlist.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cga_interface.h"
#include "platform/netlist/kgl_forest.h"
#include "tests/platform/device/route_fixture.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/test_files.h"

namespace {

using platform::test::internal_error_text;

// tests/data/devices/seu_r1.device.json: routing nodes 0 to 19 are one element each of H2, H3, H4,
// H6, H10, H14, H24, H32, V2, V3, V4, V12, V14, V16, V27, LAB_LINE, LOCAL, LEIM, LEIM_INPUT and H20;
// node 20 a second H4; nodes 21 to 102 LAB input multiplexers of index 0 to 81; node 103 an element
// without a kind; nodes 104 and 105 the FCD ports of two logic elements.
std::unique_ptr<DEV_DEVICE> seu_device(std::string text = {}) {
  if (text.empty()) text = platform::test::read_all(platform::test::test_data_dir() + "/devices/seu_r1.device.json");
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = platform::test::route_device(text, &error);
  EXPECT_NE(device, nullptr) << error;
  return device;
}

CUT_SEU_VALUES values_of(DEV_FAMILY_ENUM family) {
  CUT_SEU_VALUES values{};
  values.initialize_transistor_values();
  values.set_tech_type(family);
  return values;
}

constexpr int k_lim = 10, k_leim = 11, k_dim = 12;

struct ROUTING_CASE {
  const char* what;
  DEV_FAMILY_ENUM family;  // 19: SEU family 1; 7: SEU family 0
  int node;
  int64_t bits;       // util and mitig [CRAM][ROUTING]
  int category;       // the transistor category that grows, -1: none
  int64_t pmos, nmos;
};

TEST(CutRptSeuRouting, EachNodeOfANetworkAddsItsKindsEntries) {
  platform::SCOPED_CURRENT_DEVICE current(seu_device());
  const PVKN_ROUTE_INFO* route = current.get()->get_route_info();
  const auto f1 = static_cast<DEV_FAMILY_ENUM>(19);
  const auto f0 = static_cast<DEV_FAMILY_ENUM>(7);
  const ROUTING_CASE cases[] = {
      {"H2: no bits, DIM without transistors", f1, 0, 0, k_dim, 0, 0},
      {"H3", f1, 1, 8, k_dim, 26, 75},
      {"H4 in family 1 has no column bits", f1, 2, 0, k_dim, 0, 0},
      {"H4 in family 0", f0, 2, 10, k_dim, 0, 0},
      {"H6", f1, 3, 8, k_dim, 26, 75},
      {"H10", f1, 4, 0, k_dim, 0, 0},
      {"H14", f1, 5, 14, k_dim, 0, 0},
      {"H24", f1, 6, 0, k_dim, 0, 0},
      {"H32: transistors without bits", f1, 7, 0, k_dim, 78, 237},
      {"V2", f1, 8, 8, k_dim, 0, 0},
      {"V3", f1, 9, 0, k_dim, 0, 0},
      {"V4", f1, 10, 8, k_dim, 24, 66},
      {"V12", f1, 11, 14, k_dim, 0, 0},
      {"V14", f1, 12, 0, k_dim, 0, 0},
      {"V16", f1, 13, 0, k_dim, 0, 0},
      {"V27", f1, 14, 0, k_dim, 82, 233},
      {"LAB_LINE", f1, 15, 8, k_lim, 26, 75},
      {"LOCAL: bits, no transistors", f1, 16, 1, -1, 0, 0},
      {"LEIM", f1, 17, 18, k_leim, 40, 188},
      {"LEIM_INPUT takes the LEIM column", f1, 18, 18, k_leim, 40, 188},
      {"H20: bits of its column, no transistors", f0, 19, 14, -1, 0, 0},
      {"a LAB input multiplexer below 80 is a LEIM input", f1, 21, 18, -1, 0, 0},
      {"index 79", f1, 100, 18, -1, 0, 0},
      {"index 80 adds nothing", f1, 101, 0, -1, 0, 0},
      {"index 81 adds nothing", f1, 102, 0, -1, 0, 0},
      {"an element without a kind", f1, 103, 0, -1, 0, 0},
      {"a block port without a kind", f1, 104, 0, -1, 0, 0},
      {"a node id that names no element", f1, 4711, 0, -1, 0, 0},
  };
  for (const ROUTING_CASE& c : cases) {
    SCOPED_TRACE(c.what);
    CUT_SEU_VALUES values = values_of(c.family);
    KGL::FOREST<int, int> network;
    network.add_root(c.node);
    CUT_RPT_SEU_PANEL::routing_network_traversal(&network, route, &values);
    EXPECT_EQ(values.get_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), c.bits);
    EXPECT_EQ(values.get_bit_count_mitigation(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), c.bits);
    for (int t = 0; t < 30; ++t) {
      const auto category = static_cast<CUT_TRANSISTOR_CATEGORIES>(t);
      EXPECT_EQ(values.get_pmos_util(category), t == c.category ? c.pmos : 0) << t;
      EXPECT_EQ(values.get_nmos_util(category), t == c.category ? c.nmos : 0) << t;
      EXPECT_EQ(values.get_pmos_raw(category), 0) << t;
    }
  }
}

// A routed netlist counts by the same table, except that a LAB input multiplexer is never a LEIM
// input; ripped-up nodes and nodes without an element count nothing.
TEST(CutRptSeuRouting, ARoutedNetlistCountsItsValidNodes) {
  platform::SCOPED_CURRENT_DEVICE current(seu_device());
  const PVKN_ROUTE_INFO* route = current.get()->get_route_info();
  CDB_RE_NETLIST netlist;
  for (unsigned gid : {101u, 103u, 115u, 117u, 118u, 116u, 200u, 190u}) netlist.add_node(gid);
  netlist.add_node(DEV_ILLEGAL_GLOBAL_ID);
  netlist.add_node(4711);
  netlist.rip_up(netlist.add_node(110));  // a ripped-up V4
  CUT_SEU_VALUES values = values_of(static_cast<DEV_FAMILY_ENUM>(19));
  CUT_RPT_SEU_PANEL::routing_netlist_traversal(&netlist, route, &values);
  // H3 8, H6 8, LAB_LINE 8, LEIM 18, LEIM_INPUT 18, LOCAL 1; the multiplexer and the kindless
  // element nothing.
  EXPECT_EQ(values.get_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 61);
  EXPECT_EQ(values.get_bit_count_mitigation(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 61);
  EXPECT_EQ(values.get_pmos_util(static_cast<CUT_TRANSISTOR_CATEGORIES>(k_dim)), 52);
  EXPECT_EQ(values.get_nmos_util(static_cast<CUT_TRANSISTOR_CATEGORIES>(k_dim)), 150);
  EXPECT_EQ(values.get_pmos_util(static_cast<CUT_TRANSISTOR_CATEGORIES>(k_lim)), 26);
  EXPECT_EQ(values.get_pmos_util(static_cast<CUT_TRANSISTOR_CATEGORIES>(k_leim)), 80);
  EXPECT_EQ(values.get_nmos_util(static_cast<CUT_TRANSISTOR_CATEGORIES>(k_leim)), 376);
}

std::vector<std::string> debug_lines_of(const std::function<void()>& run) {
  platform::msg_debug_enable("CUT", 2);
  std::vector<std::string> lines;
  {
    platform::MSG_CAPTURE capture;
    run();
    for (const auto& line : capture.debug_lines()) lines.push_back(line.text);
  }
  platform::msg_debug_reset();
  return lines;
}

// The debug lines count each kind once per node; the network form spells V3 "v3" and counts the
// LEIM-input multiplexers with the LEIM inputs.
TEST(CutRptSeuRouting, DebugLinesOfBothTraversals) {
  platform::SCOPED_CURRENT_DEVICE current(seu_device());
  const PVKN_ROUTE_INFO* route = current.get()->get_route_info();
  KGL::FOREST<int, int> network;
  const int root = network.add_root(2);  // H4
  for (int node : {20, 9, 17, 18, 21, 22, 101, 15, 16}) network.add_child(root, node, 0);
  CUT_SEU_VALUES values = values_of(static_cast<DEV_FAMILY_ENUM>(19));
  const std::vector<std::string> lines =
      debug_lines_of([&] { CUT_RPT_SEU_PANEL::routing_network_traversal(&network, route, &values); });
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Got H2 0 of", "Got H3 0 of", "Got H4 2 of", "Got H6 0 of", "Got H10 0 of", "Got H14 0 of",
                       "Got H24 0 of", "Got H32 0 of", "Got V2 0 of", "Got V4 0 of", "Got V12 0 of", "Got V14 0 of",
                       "Got V16 0 of", "Got V27 0 of", "Got v3 1 of", "Got LAB_LINE (LIM, LOCAL)? 1 of",
                       "Got local 1 of", "Got LEIM 1 of", "Got LEIM_INPUT 3 of", "total LEIM 4"}));

  CDB_RE_NETLIST netlist;
  for (unsigned gid : {109u, 118u, 200u}) netlist.add_node(gid);
  const std::vector<std::string> netlist_lines =
      debug_lines_of([&] { CUT_RPT_SEU_PANEL::routing_netlist_traversal(&netlist, route, &values); });
  ASSERT_EQ(netlist_lines.size(), 20u);
  EXPECT_EQ(netlist_lines[14], "Got V3 1 of");
  EXPECT_EQ(netlist_lines[18], "Got LEIM_INPUT 1 of");
  EXPECT_EQ(netlist_lines[19], "total LEIM 1");
}

// The chip's three networks add into one record, free slots count nothing, and a device without
// its routing graph is an internal error.
TEST(CutRptSeuRouting, TheChipsThreeNetworksAddUp) {
  platform::SCOPED_CURRENT_DEVICE current(seu_device());
  CDB_CHIP_DB_ENTRY chip;
  chip.get_blc_re_network()->add_root(1);   // H3: 8
  chip.get_crf_re_network()->add_root(3);   // H6: 8
  const int gone = chip.get_crf_re_network()->add_child(0, 5, 0);
  chip.get_crf_re_network()->remove_leaf(gone);  // H14, removed
  chip.get_fcd_re_network()->add_root(17);  // LEIM: 18
  CUT_SEU_VALUES values = values_of(static_cast<DEV_FAMILY_ENUM>(19));
  CUT_RPT_SEU_PANEL::routing_mux_count(current.get(), &chip, &values);
  EXPECT_EQ(values.get_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 34);
  EXPECT_EQ(values.get_pmos_util(static_cast<CUT_TRANSISTOR_CATEGORIES>(k_dim)), 52);
  EXPECT_EQ(values.get_pmos_util(static_cast<CUT_TRANSISTOR_CATEGORIES>(k_leim)), 40);

  std::string text = platform::test::read_all(platform::test::test_data_dir() + "/devices/seu_r1.device.json");
  text.erase(text.find(",\n\"routing\""), text.rfind('}') - text.find(",\n\"routing\""));
  platform::SCOPED_CURRENT_DEVICE unrouted(seu_device(text));
  platform::SCOPED_INTERNAL_ERROR_THROW throws;
  EXPECT_EQ(internal_error_text([&] { CUT_RPT_SEU_PANEL::routing_mux_count(unrouted.get(), &chip, &values); }), "dy");
}

// A LAB input multiplexer is looked up again through the current device.
TEST(CutRptSeuRouting, AMultiplexerNeedsTheCurrentDevice) {
  std::unique_ptr<DEV_DEVICE> device = seu_device();
  KGL::FOREST<int, int> network;
  network.add_root(21);
  CUT_SEU_VALUES values = values_of(static_cast<DEV_FAMILY_ENUM>(19));
  platform::SCOPED_INTERNAL_ERROR_THROW throws;
  platform::SCOPED_CURRENT_DEVICE none;
  EXPECT_EQ(internal_error_text([&] {
              CUT_RPT_SEU_PANEL::routing_network_traversal(&network, device->get_route_info(), &values);
            }),
            "dev_device != 0");
}

struct RAW_EXPECT {
  CUT_SEU_BIT_TYPE bit;
  CUT_SEU_CATAGORIES category;
  int64_t count;
};
struct TRANSISTOR_EXPECT {
  int category;
  int64_t pmos, nmos;
};

void expect_raw(const CUT_SEU_VALUES& values, const std::vector<RAW_EXPECT>& bits,
                const std::vector<TRANSISTOR_EXPECT>& transistors) {
  for (int b = 0; b < 7; ++b) {
    for (int c = 0; c < 11; ++c) {
      int64_t want = 0;
      for (const RAW_EXPECT& e : bits) {
        if (e.bit == b && e.category == c) want = e.count;
      }
      EXPECT_EQ(values.get_bit_count_raw(static_cast<CUT_SEU_BIT_TYPE>(b), static_cast<CUT_SEU_CATAGORIES>(c)), want)
          << "bit type " << b << " category " << c;
      EXPECT_EQ(values.get_bit_count_utilization(static_cast<CUT_SEU_BIT_TYPE>(b), static_cast<CUT_SEU_CATAGORIES>(c)), 0);
    }
  }
  for (int t = 0; t < 30; ++t) {
    TRANSISTOR_EXPECT want{t, 0, 0};
    for (const TRANSISTOR_EXPECT& e : transistors) {
      if (e.category == t) want = e;
    }
    EXPECT_EQ(values.get_pmos_raw(static_cast<CUT_TRANSISTOR_CATEGORIES>(t)), want.pmos) << "category " << t;
    EXPECT_EQ(values.get_nmos_raw(static_cast<CUT_TRANSISTOR_CATEGORIES>(t)), want.nmos) << "category " << t;
  }
}

// seu_r1 offers 5 LABs (3 "la_lab"/"la_mlab" instances), 2 medium and 1 large RAM block, 2 DSP
// blocks of 8 MAC elements, 1 HMC, 1 HSSI AUX, 2 IO AUX, 3 PCIe hard IPs, 4 transmit and 3 receive
// channels; 10 ALEs of 2 registers a LAB. Family 29 (Halvrin, SEU family 5) is in both family sets:
// DSP blocks count whole and the channel entries are divided by 6.
TEST(CutRptSeuRawCount, ASmallDeviceByHand) {
  platform::SCOPED_CURRENT_DEVICE current(seu_device());
  CDB_ATOM_NETLIST netlist("top");
  CUT_SEU_VALUES values = values_of(DEV_FAMILY_HALVRIN);
  CUT_RPT_SEU_PANEL::get_raw_count(current.get(), &values, &netlist, DEV_FAMILY_HALVRIN, nullptr);
  expect_raw(values,
             {
                 // RAM 2 x 150, DSP 2 x 530, LABs 5 x (495 + 640)
                 {CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, 300 + 1060 + 5675},
                 // RAM 2 x 3804, DSP 2 x 5004, LABs 5 x 2724
                 {CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING, 7608 + 10008 + 13620},
                 {CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM, 2 * 20480},
                 {CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_DSP_RAM_FF, 2 * 290 + 2 * 900},
                 {CUT_SEU_BIT_USER_FF, CUT_SEU_CAT_DESIGN_FF, 5 * 10 * 2},
                 // channels 4 x 18096 / 6, PCIe 3 x 3568, HMC 11020, IO AUX 2 x 104, HSSI AUX 344
                 {CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG, 12064 + 10704 + 11020 + 208 + 344},
                 // channels (int)(4 x 28934 / 6), PCIe 3 x 97926, HMC 59368, IO AUX 2 x 15000, HSSI AUX 15000
                 {CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF, 19289 + 293778 + 59368 + 30000 + 15000},
                 {CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HARD_IP, 3 * 245760 + 2 * 928464 + 638976},
             },
             {
                 {0, 5 * 14003, 5 * 15317},
                 {1, 5 * 6670, 5 * 22415},
                 {4, 2 * 47215, 2 * 141644},
                 {5, 2 * 48552, 2 * 63399},
                 {6, 2 * 9086, 2 * 32295},
                 {7, 2 * 93284, 2 * 93982},
                 {8, 2 * 11286, 2 * 39587},
                 {k_lim, 2 * 2600 + 2 * 4160 + 5 * 1560, 2 * 7500 + 2 * 12000 + 5 * 4500},
                 {k_leim, 2 * 3440 + 2 * 4080 + 5 * 2064, 2 * 16168 + 2 * 18960 + 5 * 9288},
                 {k_dim, 9 * 3046, 9 * 8627},
             });
}

// Pelgar counts the "la_lab" and "la_mlab" instances of the block model as its LABs and every
// element of the routing graph, then scales all raw routing bits.
TEST(CutRptSeuRawCount, PelgarCountsBlockInstancesAndTheRoutingGraph) {
  platform::SCOPED_CURRENT_DEVICE current(seu_device());
  CDB_ATOM_NETLIST netlist("top");
  CUT_SEU_VALUES values = values_of(DEV_FAMILY_PELGAR);
  CUT_RPT_SEU_PANEL::get_raw_count(current.get(), &values, &netlist, DEV_FAMILY_PELGAR, nullptr);
  // Graph elements of SEU family 5: H2 8, H4 2 x 8, H10 8, H24 21, V2 8, V3 8, V4 8, V16 21,
  // LAB_LINE 8, LEIM 20, LEIM_INPUT 20 = 146.
  const auto routing = static_cast<int64_t>((7608 + 10008 + 3 * 2724 + 146) * 0.86255311761);
  EXPECT_EQ(routing, 22369);
  expect_raw(values,
             {
                 {CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, 300 + 1060 + 3 * 1135},
                 {CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING, routing},
                 {CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM, 2 * 20480},
                 {CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_DSP_RAM_FF, 2 * 290 + 2 * 900},
                 {CUT_SEU_BIT_USER_FF, CUT_SEU_CAT_DESIGN_FF, 3 * 10 * 2},
                 {CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG, 12064 + 10704 + 11020 + 208 + 344},
                 {CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF, 19289 + 293778 + 59368 + 30000 + 15000},
                 {CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HARD_IP, 3 * 245760 + 2 * 928464 + 638976},
             },
             {
                 {0, 3 * 14003, 3 * 15317},
                 {1, 3 * 6670, 3 * 22415},
                 {4, 2 * 47215, 2 * 141644},
                 {5, 2 * 48552, 2 * 63399},
                 {6, 2 * 9086, 2 * 32295},
                 {7, 2 * 93284, 2 * 93982},
                 {8, 2 * 11286, 2 * 39587},
                 // the graph's LAB_LINE 26 / 75
                 {k_lim, 2 * 2600 + 2 * 4160 + 3 * 1560 + 26, 2 * 7500 + 2 * 12000 + 3 * 4500 + 75},
                 // the graph's LEIM and LEIM_INPUT 2 x 40 / 2 x 188
                 {k_leim, 2 * 3440 + 2 * 4080 + 3 * 2064 + 80, 2 * 16168 + 2 * 18960 + 3 * 9288 + 376},
                 // the graph's H3, H6, H32, V4, V27
                 {k_dim, 7 * 3046 + 236, 7 * 8627 + 686},
             });

  // A device file without the block model (an optional section): the die's 5 LABs are counted, with
  // a warning that names the device.
  std::string text = platform::test::read_all(platform::test::test_data_dir() + "/devices/seu_r1.device.json");
  std::string no_model = text;
  no_model.erase(no_model.find("\"block_model\""), no_model.find("\"routing\"") - no_model.find("\"block_model\""));
  platform::SCOPED_INTERNAL_ERROR_THROW throws;
  {
    platform::SCOPED_CURRENT_DEVICE modelless(seu_device(no_model));
    CUT_SEU_VALUES modelless_values = values_of(DEV_FAMILY_PELGAR);
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(internal_error_text([&] {
                CUT_RPT_SEU_PANEL::get_raw_count(modelless.get(), &modelless_values, &netlist, DEV_FAMILY_PELGAR,
                                                 nullptr);
              }),
              "");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"Warning (25800): Device \"" +
                                                        modelless.get()->get_basic_info()->get_device_name() +
                                                        "\" gives no block model -- the SEU report counts the LABs "
                                                        "of its die instead"});
    EXPECT_EQ(modelless_values.get_bit_count_raw(CUT_SEU_BIT_USER_FF, CUT_SEU_CAT_DESIGN_FF), 5 * 10 * 2);
    EXPECT_EQ(modelless_values.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC), 300 + 1060 + 5 * 1135);
  }
  std::string no_routing = text;
  no_routing.erase(no_routing.find(",\n\"routing\""), no_routing.rfind('}') - no_routing.find(",\n\"routing\""));
  // A device without routing data (as the shipped parts may be) is counted without a routing graph.
  platform::SCOPED_CURRENT_DEVICE unrouted(seu_device(no_routing));
  CUT_SEU_VALUES unrouted_values = values_of(DEV_FAMILY_PELGAR);
  EXPECT_EQ(internal_error_text([&] {
              CUT_RPT_SEU_PANEL::get_raw_count(unrouted.get(), &unrouted_values, &netlist, DEV_FAMILY_PELGAR,
                                               nullptr);
            }),
            "");
  // Its routing is that of the RAM blocks, the DSP blocks and the 3 LABs, without the graph's
  // elements and without the scaling that goes with them.
  EXPECT_EQ(unrouted_values.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 7608 + 10008 + 3 * 2724);
}

// A family outside both sets (7: SEU family 0) counts MAC elements K to a DSP block, the large RAM
// block's entries, and whole channel entries.
TEST(CutRptSeuRawCount, MacElementsLargeRamAndWholeChannels) {
  platform::SCOPED_CURRENT_DEVICE current(seu_device());
  CDB_ATOM_NETLIST netlist("top");
  const auto family = static_cast<DEV_FAMILY_ENUM>(7);
  CUT_SEU_VALUES values = values_of(family);
  CUT_RPT_SEU_PANEL::get_raw_count(current.get(), &values, &netlist, family, nullptr);
  const double k = CUT_MAC_UTIL::mac_block_uses_18_bit_elements() ? 4.0 : 2.0;
  // RAM 2 x 144, large RAM 144, MACs (int)(498 / K x 8), LABs 5 x (443 + 512)
  EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC),
            288 + 144 + static_cast<int64_t>(498 / k * 8) + 5 * 955);
  EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING),
            2 * 2900 + 1836 + static_cast<int64_t>(3006 / k * 8) + 5 * 3006);
  EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM), 2 * 9216 + 147456);
  EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_DSP_RAM_FF),
            2 * 92 + 184 + static_cast<int64_t>(668 / k * 8));
  // Channels 4 x 18096, PCIe 3 x 1000; no HMC, IO AUX or HSSI AUX entries in family 0.
  EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG), 4 * 18096 + 3 * 1000);
  EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF), 4 * 20000 + 3 * 20000);
  // DSP transistors count every MAC element, without K.
  EXPECT_EQ(values.get_pmos_raw(static_cast<CUT_TRANSISTOR_CATEGORIES>(7)), 8 * 93284);
}

// A LUTRAM placed alone in a LAB makes it a memory LAB: its bits and transistors count as an MLAB,
// the raw LAB configuration leaves it out, and the raw user flip-flops still count it. Dravon (15,
// SEU family 4) counts its logic in ALEs.
TEST(CutRptSeuRawCount, AMemoryLabCountsAsAnMlab) {
  std::string text = platform::test::read_all(platform::test::test_data_dir() + "/devices/seu_r1.device.json");
  text.replace(text.find("\"ALES_PER_LAB\""), 0, "\"FRAGMENTS_PER_ALE\": 4, ");
  platform::SCOPED_CURRENT_DEVICE current(seu_device(text));
  platform::test::NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lutram = b.atom(CDB_ATOM_DRAVON_MLAB_ENUM, "m", {}, {});
  ASSERT_TRUE(cga_init_for(DEV_FAMILY_DRAVON)->set_uint_data(lutram, CGA_UINT_ADDRESS_WIDTH, 5u));
  lutram->set_location(DEV_ELEMENT_LAB, 0);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = b.release();
  CUT_SEU_VALUES values = values_of(DEV_FAMILY_DRAVON);
  CUT_RPT_SEU_PANEL::get_raw_count(current.get(), &values, netlist.get(), DEV_FAMILY_DRAVON, nullptr);
  EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_LUTRAM, CUT_SEU_CAT_MLAB), 640);
  EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_USER_FF, CUT_SEU_CAT_DESIGN_FF), 5 * 10 * 2);
  // RAM 2 x 160, DSP 2 x 530, the MLAB 495, the other 4 LABs 4 x (495 + 640)
  EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC), 320 + 1060 + 495 + 4 * 1135);
  // RAM 2 x 3240, DSP 2 x 3704, the MLAB's and 4 LABs' 5 x 2812
  EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 6480 + 7408 + 5 * 2812);
  EXPECT_EQ(values.get_pmos_raw(CUT_TC_MLAB), 18820);
  EXPECT_EQ(values.get_nmos_raw(CUT_TC_MLAB_LOCAL), 22415);
  EXPECT_EQ(values.get_pmos_raw(CUT_TC_LAB), 4 * 14003);
  EXPECT_EQ(values.get_pmos_raw(CUT_TC_DIM), (2 + 2 + 4 + 1) * 3046);
}

// The compile's family decides: in the DSP-block families DSP blocks count whole, elsewhere MAC
// elements K to a block; in the wider set the channel entries are divided by 6. The record's SEU
// family stays 5, so only the family sets change the counts.
TEST(CutRptSeuRawCount, FamilySetsDecideTheDspAndChannelShares) {
  platform::SCOPED_CURRENT_DEVICE current(seu_device());
  CDB_ATOM_NETLIST netlist("top");
  const std::set<int> dsp_blocks{8, 9, 15, 19, 28, 29, 42, 44, 52, 54, 66, 67};
  const double k = CUT_MAC_UTIL::mac_block_uses_18_bit_elements() ? 4.0 : 2.0;
  for (int f = 0; f <= 80; ++f) {
    SCOPED_TRACE(f);
    const bool whole = dsp_blocks.count(f) != 0;
    const bool divided = whole || f == 58 || f == 70;
    CUT_SEU_VALUES values = values_of(DEV_FAMILY_HALVRIN);
    CUT_RPT_SEU_PANEL::get_raw_count(current.get(), &values, &netlist, static_cast<DEV_FAMILY_ENUM>(f), nullptr);
    EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_DSP_RAM_FF),
              2 * 290 + (whole ? 2 * 900 : static_cast<int64_t>(900 / k * 8)));
    EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG),
              (divided ? 12064 : 4 * 18096) + 10704 + 11020 + 208 + 344);
    EXPECT_EQ(values.get_pmos_raw(CUT_TC_DSP), (whole ? 2 : 8) * 93284);
  }
}

// A large generated device: counts and products beyond 32 bits.
TEST(CutRptSeuRawCount, ALargeDeviceCountsIn64Bits) {
  std::string text = platform::test::read_all(platform::test::test_data_dir() + "/devices/seu_r1.device.json");
  const auto set_count = [&](const std::string& element, long count) {
    const std::string from = "{\"element\": \"" + element + "\", \"int\": {\"COUNT\": ";
    const size_t at = text.find(from) + from.size();
    text.replace(at, text.find('}', at) - at, std::to_string(count));
  };
  set_count("LAB", 3'000'000);
  set_count("MEDIUM_EAB", 250'000);
  set_count("DSP_BLOCK", 500'000);
  platform::SCOPED_CURRENT_DEVICE current(seu_device(text));
  CDB_ATOM_NETLIST netlist("top");
  CUT_SEU_VALUES values = values_of(DEV_FAMILY_HALVRIN);
  CUT_RPT_SEU_PANEL::get_raw_count(current.get(), &values, &netlist, DEV_FAMILY_HALVRIN, nullptr);
  EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC),
            int64_t{250'000} * 150 + int64_t{500'000} * 530 + int64_t{3'000'000} * 1135);
  EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING),
            int64_t{250'000} * 3804 + int64_t{500'000} * 5004 + int64_t{3'000'000} * 2724);
  EXPECT_EQ(values.get_bit_count_raw(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM), int64_t{250'000} * 20480);
  EXPECT_EQ(values.get_pmos_raw(static_cast<CUT_TRANSISTOR_CATEGORIES>(0)), int64_t{3'000'000} * 14003);
  EXPECT_EQ(values.get_nmos_raw(static_cast<CUT_TRANSISTOR_CATEGORIES>(7)), int64_t{500'000} * 93982);
}

}  // namespace
