// The simple FCD router on the generator's small FCD device (tests/data/devices/fcd_r1.device.json:
// one column of four LABs; the output element "fcd_out" of logic element n reaches "fcd_in" of
// element n of the LAB above by an FCD edge and "fcd_in" of element n + 1 of its own LAB by a
// general edge).
#include <gtest/gtest.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cut_atom_util.h"
#include "cut_simple_fcd_router.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_lab_zelo_sites.h"
#include "platform/device/dev_route_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_routing.h"
#include "tests/atomkit/core/test_cut_atom_util_fixture.h"
#include "tests/platform/device/route_fixture.h"
#include "tests/support/internal_errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using platform::test::internal_error_text;
using platform::test::NETLIST_BUILDER;
using cut_au_test::mode_ff;

constexpr unsigned k_none = CUT_SIMPLE_FCD_ROUTER::k_no_element;

std::string fcd_device_text() {
  return platform::test::read_all(platform::test::source_root() + "/tests/data/devices/fcd_r1.device.json");
}

// The routing mode switch, restored at the end of a test.
struct SCOPED_RE_ROUTING {
  explicit SCOPED_RE_ROUTING(bool on) : old(CDB_RE_ROUTING_INI::use_cdb_re_routing()) {
    CDB_RE_ROUTING_INI::set_use_cdb_re_routing(on);
  }
  ~SCOPED_RE_ROUTING() { CDB_RE_ROUTING_INI::set_use_cdb_re_routing(old); }
  bool old;
};

class CutSimpleFcdRouter : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    std::unique_ptr<DEV_DEVICE> device = platform::test::route_device(fcd_device_text(), &error);
    ASSERT_NE(device, nullptr) << error;
    m_device = std::make_unique<platform::SCOPED_CURRENT_DEVICE>(std::move(device));
    m_route = DMGR_UTILITY::get_current_device()->get_route_info();
    ASSERT_NE(m_route, nullptr);
  }
  void TearDown() override { platform::cfg_clear_override("cut_simple_fcd_router_dump_network"); }

  const DEV_DIE_INFO* die() const { return DMGR_UTILITY::get_current_device()->get_die_info(); }
  // The logic element n of the LAB at (1, y).
  unsigned le(int y, int n) const { return die()->find_block(DEV_ELEMENT_LE_COMB, 1, y, n); }
  unsigned out_re(int y, int n) const { return m_route->get_block_icd_port_gid(le(y, n), "fcd_out"); }
  unsigned in_re(int y, int n) const { return m_route->get_block_icd_port_gid(le(y, n), "fcd_in"); }
  int node(unsigned re) const { return m_route->get_node_id(PVKN_GRAPH_DIE, re); }

  // Terminal -> element maps the callbacks read (only read during the search: safe from threads).
  CUT_SIMPLE_FCD_ROUTER::OTERM_RE_FN oterm_fn() const {
    return [this](CDB_ATOM_OTERM* oterm, std::vector<unsigned>* res) {
      const auto it = m_sources.find(oterm->get_my_node());
      if (it != m_sources.end()) *res = it->second;
      return true;
    };
  }
  CUT_SIMPLE_FCD_ROUTER::ITERM_RE_FN iterm_fn() const {
    return [this](CDB_ATOM_ITERM* iterm, unsigned* re) {
      const auto it = m_sinks.find(iterm->get_my_node());
      if (it != m_sinks.end()) *re = it->second;
      return true;
    };
  }
  // A LUT at logic element (y, n), with its own elements as source and sink.
  CDB_ATOM_NODE* placed_lut(const std::string& name, int y, int n) {
    CDB_ATOM_NODE* lut = b.lut(name, 2);
    lut->set_location(DEV_ELEMENT_LE_COMB, le(y, n));
    m_sources[lut] = {out_re(y, n)};
    m_sinks[lut] = in_re(y, n);
    return lut;
  }
  void wire(CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE port = DB_DATA_A) {
    b.wire(from, DB_COMB_OUT, to, port);
  }
  CDB_CHIP_DB_ENTRY& chip() {
    if (m_chip.get_atom_netlist() == nullptr) m_chip.set_atom_netlist(b.release());
    return m_chip;
  }
  void run() {
    CUT_SIMPLE_FCD_ROUTER router(&chip(), m_route, oterm_fn(), iterm_fn());
    router.work();
  }
  // The trees of the FCD network as (root value, child values) rows.
  std::vector<std::vector<int>> trees() const {
    const KGL::FOREST<int, int>& net = m_chip.get_fcd_network();
    std::vector<std::vector<int>> out;
    for (int root : net.roots()) {
      std::vector<int> row{net.value(root)};
      for (int child : net.children(root)) row.push_back(net.value(child));
      out.push_back(row);
    }
    return out;
  }

  std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> m_device;
  const PVKN_ROUTE_INFO* m_route = nullptr;
  NETLIST_BUILDER b{"top"};
  CDB_CHIP_DB_ENTRY m_chip;
  std::map<const CDB_ATOM_NODE*, std::vector<unsigned>> m_sources;
  std::map<const CDB_ATOM_NODE*, unsigned> m_sinks;
  platform::SCOPED_INTERNAL_ERROR_THROW m_throws;
};

// The generated graph: FCD edges go up the column only; the general edge stays in the LAB.
TEST_F(CutSimpleFcdRouter, TheGeneratedGraphHasFcdEdgesUpTheColumn) {
  CUT_SIMPLE_FCD_ROUTER router(&chip(), m_route, oterm_fn(), iterm_fn());
  struct CASE {
    int y, n;
    std::vector<unsigned> sinks;
  };
  const CASE cases[] = {{1, 0, {in_re(2, 0)}}, {3, 9, {in_re(4, 9)}}, {4, 0, {}}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "y " << c.y << " n " << c.n);
    const CUT_SIMPLE_FCD_ROUTER::SINK_SET set = router.get_sink_set(out_re(c.y, c.n));
    EXPECT_EQ(std::vector<unsigned>(set.begin(), set.end()), c.sinks);
    // The general edge to the next element of the LAB is a fan-out too, but not in the set.
    EXPECT_EQ(m_route->get_top_level_graph_from_edge(out_re(c.y, c.n), in_re(c.y, (c.n + 1) % 10), PVKN_ELEMENT_ROUTING),
              PVKN_GRAPH_GENERAL);
  }
  EXPECT_TRUE(router.get_sink_set(in_re(2, 0)).empty());
  EXPECT_TRUE(router.get_sink_set(k_none).empty());
  EXPECT_EQ(router.get_pvkn_route_graph_id(out_re(1, 0)), node(out_re(1, 0)));
  EXPECT_EQ(router.get_pvkn_route_graph_id(le(1, 0)), -1);  // a block, no element
}

// Which loads get a connection: only a direct FCD fan-out of a source element.
TEST_F(CutSimpleFcdRouter, NetworkModeConnectsDirectFcdFanOutsOnly) {
  const SCOPED_RE_ROUTING off(false);
  CDB_ATOM_NODE* a = placed_lut("a", 1, 0);
  CDB_ATOM_NODE* up = placed_lut("up", 2, 0);          // FCD edge: connected
  CDB_ATOM_NODE* beside = placed_lut("beside", 1, 1);  // general edge only
  CDB_ATOM_NODE* two_up = placed_lut("two_up", 3, 0);  // two FCD edges away
  CDB_ATOM_NODE* unmapped = b.lut("unmapped", 1);      // the sink callback leaves no element
  wire(a, up);
  wire(a, beside);
  wire(a, two_up);
  wire(a, unmapped);
  run();
  EXPECT_EQ(trees(), (std::vector<std::vector<int>>{{node(out_re(1, 0)), node(in_re(2, 0))}}));
  EXPECT_TRUE(m_chip.get_routing().sources().empty());
}

// With routing on, each connection is source -> wire (source node) -> wire (sink node) -> sink.
TEST_F(CutSimpleFcdRouter, RoutingModeInsertsSourceWiresAndSink) {
  const SCOPED_RE_ROUTING on(true);
  CDB_ATOM_NODE* a = placed_lut("a", 1, 0);
  CDB_ATOM_NODE* up = placed_lut("up", 2, 0);
  CDB_ATOM_NODE* c = placed_lut("c", 2, 1);
  CDB_ATOM_NODE* d = placed_lut("d", 3, 1);
  wire(a, up);
  wire(c, d);
  wire(c, d, DB_DATA_B);
  run();
  EXPECT_TRUE(m_chip.get_fcd_network().empty());
  std::ostringstream dump;
  m_chip.get_routing().debug_dump(dump);
  const std::string ids[] = {std::to_string(a->get_id()), std::to_string(up->get_id()), std::to_string(c->get_id()),
                             std::to_string(d->get_id())};
  EXPECT_EQ(dump.str(), "re_routing 1\n"
                        "nodes 11 sources 2 changes 9\n"
                        "source 0 atom " + ids[0] + " port " + std::to_string(DB_COMB_OUT) + " index 0\n"
                        "  wire 2 node " + std::to_string(node(out_re(1, 0))) + "\n"
                        "    wire 3 node " + std::to_string(node(in_re(2, 0))) + "\n"
                        "      sink 1 atom " + ids[1] + " port " + std::to_string(DB_DATA_A) + " index 0\n"
                        "source 4 atom " + ids[2] + " port " + std::to_string(DB_COMB_OUT) + " index 0\n"
                        "  wire 6 node " + std::to_string(node(out_re(2, 1))) + "\n"
                        "    wire 7 node " + std::to_string(node(in_re(3, 1))) + "\n"
                        "      sink 5 atom " + ids[3] + " port " + std::to_string(DB_DATA_A) + " index 0\n"
                        "  wire 9 node " + std::to_string(node(out_re(2, 1))) + "\n"
                        "    wire 10 node " + std::to_string(node(in_re(3, 1))) + "\n"
                        "      sink 8 atom " + ids[3] + " port " + std::to_string(DB_DATA_B) + " index 0\n");
  // The router's sinks are real connections: a dump that skips the sinks marked for skipping keeps them all.
  std::ostringstream skipping;
  m_chip.get_routing().debug_dump(skipping, CDB_RE_ROUTING_ZELO_SKIP{});
  EXPECT_EQ(skipping.str(), dump.str());
}

// An element's FCD targets, wherever its FCD edges stand among its fan-outs. In the fixture each
// output's general edge comes first; here element 155 takes its fan-in from 152 by an FCD edge, so
// 152's first fan-out is an FCD edge too.
TEST_F(CutSimpleFcdRouter, SinkSetsTakeEveryFcdFanOut) {
  std::string text = fcd_device_text();
  const std::string general = "[155, 30, [152], \"fcd_in\"]";
  const size_t at = text.find(general);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, general.size(), "[155, 30, [[152, 3]], \"fcd_in\"]");
  std::string error;
  const std::unique_ptr<DEV_DEVICE> device = platform::test::route_device(text, &error);
  ASSERT_NE(device, nullptr) << error;
  const CUT_SIMPLE_FCD_ROUTER router(&chip(), device->get_route_info(), oterm_fn(), iterm_fn());
  const struct {
    unsigned re;
    std::vector<unsigned> sinks;
  } cases[] = {{152, {155, 173}}, {154, {175}}, {212, {}}, {155, {}}, {9999, {}}};
  for (const auto& c : cases) {
    const CUT_SIMPLE_FCD_ROUTER::SINK_SET sinks = router.get_sink_set(c.re);
    std::vector<unsigned> got(sinks.begin(), sinks.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.sinks) << c.re;
  }
}

// Trees already in the network stay; their root nodes start no connection.
TEST_F(CutSimpleFcdRouter, ExistingRootsAreKeptAndStartNothing) {
  const SCOPED_RE_ROUTING off(false);
  KGL::FOREST<int, int>& net = m_chip.get_fcd_network();
  const int old_root = net.add_root(node(out_re(1, 0)));
  net.add_child(old_root, 4711, 5);
  CDB_ATOM_NODE* a = placed_lut("a", 1, 0);
  CDB_ATOM_NODE* a_up = placed_lut("a_up", 2, 0);
  CDB_ATOM_NODE* c = placed_lut("c", 1, 2);
  CDB_ATOM_NODE* c_up = placed_lut("c_up", 2, 2);
  wire(a, a_up);
  wire(c, c_up);
  CUT_SIMPLE_FCD_ROUTER router(&chip(), m_route, oterm_fn(), iterm_fn());
  EXPECT_TRUE(router.is_existing_root_node_in_fcd_network(node(out_re(1, 0))));
  EXPECT_FALSE(router.is_existing_root_node_in_fcd_network(4711));
  // The sink set itself does not look at the roots.
  EXPECT_EQ(router.get_sink_set(out_re(1, 0)).size(), 1u);
  router.work();
  EXPECT_EQ(trees(), (std::vector<std::vector<int>>{{node(out_re(1, 0)), 4711},
                                                    {node(out_re(1, 2)), node(in_re(2, 2))}}));
  EXPECT_EQ(net.edge(net.children(old_root)[0]), 5);
  // A second router sees the new tree's root as existing.
  CUT_SIMPLE_FCD_ROUTER again(&m_chip, m_route, oterm_fn(), iterm_fn());
  again.work();
  EXPECT_EQ(trees().size(), 2u);
}

// Every source element of the vector is tried: a repeated element or two elements reaching the same
// sink give one connection each; connections come in atom-id, output, fan-out and vector order.
TEST_F(CutSimpleFcdRouter, EverySourceElementIsTriedInOrder) {
  const SCOPED_RE_ROUTING off(false);
  CDB_ATOM_NODE* a = placed_lut("a", 1, 0);
  CDB_ATOM_NODE* up = placed_lut("up", 2, 0);
  CDB_ATOM_NODE* up1 = placed_lut("up1", 2, 1);
  CDB_ATOM_NODE* z = placed_lut("z", 3, 0);
  CDB_ATOM_NODE* z_up = placed_lut("z_up", 4, 0);
  m_sources[a] = {out_re(1, 1), out_re(1, 0), out_re(1, 0)};
  wire(a, up);   // reached from (1, 0) twice
  wire(a, up1);  // reached from (1, 1)
  wire(z, z_up);
  run();
  const int a0 = node(out_re(1, 0)), a1 = node(out_re(1, 1));
  EXPECT_EQ(trees(), (std::vector<std::vector<int>>{{a0, node(in_re(2, 0))},
                                                    {a0, node(in_re(2, 0))},
                                                    {a1, node(in_re(2, 1))},
                                                    {node(out_re(3, 0)), node(in_re(4, 0))}}));
}

// Sources and loads take part only when the fitter places them, or when they are Zelo-marked
// registers at a LAB Zelo site of the die.
TEST_F(CutSimpleFcdRouter, OnlyQualifyingAtomsTakePart) {
  const SCOPED_RE_ROUTING off(false);
  const std::vector<unsigned> ffs = die()->get_blocks_of_element(DEV_ELEMENT_FF);
  const DEV_LAB_ZELO_SITES* sites = DMGR_UTILITY::get_current_device()->get_lab_zelo_sites();
  ASSERT_NE(sites, nullptr);
  unsigned site = k_none, plain_block = k_none;
  for (unsigned gid : ffs) (sites->get_kind(gid) >= 0 ? site : plain_block) = gid;
  ASSERT_NE(site, k_none);
  ASSERT_NE(plain_block, k_none);

  struct CASE {
    const char* what;
    const char* mode;
    bool at_site;
    size_t trees;
  };
  const CASE cases[] = {
      {"a Zelo register at a Zelo site", "ZELO", true, 2},
      {"a Zelo register elsewhere", "ZELO", false, 0},
      {"a LAB register", "LAB", false, 2},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    NETLIST_BUILDER nb("top");
    CDB_ATOM_NODE* src = nb.lut("src", 1);
    CDB_ATOM_NODE* ff = mode_ff(nb, "ff", c.mode);
    CDB_ATOM_NODE* load = nb.lut("load", 1);
    ff->set_location(DEV_ELEMENT_FF, c.at_site ? site : plain_block);
    nb.wire(src, DB_COMB_OUT, ff, DB_DATA_IN);
    nb.wire(ff, DB_REG_OUT, load, DB_DATA_A);
    m_sources = {{src, {out_re(1, 0)}}, {ff, {out_re(2, 0)}}};
    m_sinks = {{ff, in_re(2, 0)}, {load, in_re(3, 0)}};
    CDB_CHIP_DB_ENTRY chip;
    chip.set_atom_netlist(nb.release());
    CUT_SIMPLE_FCD_ROUTER router(&chip, m_route, oterm_fn(), iterm_fn());
    router.work();
    EXPECT_EQ(chip.get_fcd_network().roots().size(), c.trees);
  }
}

// A callback that answers false gives no element, whatever it wrote.
TEST_F(CutSimpleFcdRouter, ACallbackAnsweringFalseGivesNoElement) {
  const SCOPED_RE_ROUTING off(false);
  CDB_ATOM_NODE* a = placed_lut("a", 1, 0);
  CDB_ATOM_NODE* up = placed_lut("up", 2, 0);
  wire(a, up);
  struct CASE {
    const char* what;
    bool oterm_answer, iterm_answer;
    size_t trees;
  };
  const CASE cases[] = {{"both answer true", true, true, 1}, {"the output callback fails", false, true, 0},
                        {"the input callback fails", true, false, 0}};
  CDB_CHIP_DB_ENTRY& c = chip();
  for (const CASE& row : cases) {
    SCOPED_TRACE(row.what);
    c.get_fcd_network().clear();
    const auto oterm = [&](CDB_ATOM_OTERM* o, std::vector<unsigned>* res) { return oterm_fn()(o, res) && row.oterm_answer; };
    const auto iterm = [&](CDB_ATOM_ITERM* i, unsigned* re) { return iterm_fn()(i, re) && row.iterm_answer; };
    CUT_SIMPLE_FCD_ROUTER router(&c, m_route, oterm, iterm);
    router.work();
    EXPECT_EQ(c.get_fcd_network().roots().size(), row.trees);
  }
}

// The output callback is asked only for outputs with fan-out; the input callback only when the
// output gave elements.
TEST_F(CutSimpleFcdRouter, CallbacksAreAskedOnlyWhenNeeded) {
  CDB_ATOM_NODE* a = placed_lut("a", 1, 0);
  CDB_ATOM_NODE* lonely = placed_lut("lonely", 1, 1);  // no fan-out
  CDB_ATOM_NODE* up = placed_lut("up", 2, 0);
  CDB_ATOM_NODE* quiet = placed_lut("quiet", 3, 3);
  CDB_ATOM_NODE* quiet_load = placed_lut("quiet_load", 4, 3);
  m_sources[quiet] = {};
  wire(a, up);
  wire(quiet, quiet_load);
  std::atomic<int> oterm_calls{0}, iterm_calls{0};
  const auto oterm = [&](CDB_ATOM_OTERM* o, std::vector<unsigned>* res) {
    ++oterm_calls;
    EXPECT_NE(o->get_my_node(), lonely);
    return oterm_fn()(o, res);
  };
  const auto iterm = [&](CDB_ATOM_ITERM* i, unsigned* re) {
    ++iterm_calls;
    EXPECT_EQ(*re, k_none);
    EXPECT_NE(i->get_my_node(), quiet_load);
    return iterm_fn()(i, re);
  };
  CUT_SIMPLE_FCD_ROUTER router(&chip(), m_route, oterm, iterm);
  router.work();
  EXPECT_EQ(oterm_calls, 2);
  EXPECT_EQ(iterm_calls, 1);
}

// The same chip data with 1, 2, 4 and 8 threads, in both recording modes.
TEST_F(CutSimpleFcdRouter, TheResultDoesNotDependOnTheThreads) {
  // Every logic element holds a LUT; each drives the LUTs of the same and the next slot one LAB up,
  // and every third also a LUT two LABs up.
  std::vector<CDB_ATOM_NODE*> luts;
  for (int y = 1; y <= 4; ++y) {
    for (int n = 0; n < 10; ++n) luts.push_back(placed_lut("l" + std::to_string(y) + "_" + std::to_string(n), y, n));
  }
  for (int y = 1; y <= 3; ++y) {
    for (int n = 0; n < 10; ++n) {
      CDB_ATOM_NODE* from = luts[static_cast<size_t>((y - 1) * 10 + n)];
      wire(from, luts[static_cast<size_t>(y * 10 + n)], DB_DATA_A);
      wire(from, luts[static_cast<size_t>(y * 10 + (n + 1) % 10)], DB_DATA_B);
      if (y <= 2 && n % 3 == 0) wire(from, luts[static_cast<size_t>((y + 1) * 10 + n)], DB_DATA_B);
      m_sources[from] = {out_re(y, (n + 1) % 10), out_re(y, n)};
    }
  }
  CDB_CHIP_DB_ENTRY& c = chip();
  for (const bool routing : {false, true}) {
    const SCOPED_RE_ROUTING mode(routing);
    std::string first;
    for (const int threads : {1, 2, 4, 8}) {
      SCOPED_TRACE(testing::Message() << (routing ? "routing" : "network") << ", threads " << threads);
      c.get_fcd_network().clear();
      c.get_routing() = CDB_RE_ROUTING();
      tbb::task_arena arena(threads);
      arena.execute([&] { run(); });
      std::ostringstream text;
      if (routing) {
        c.get_routing().debug_dump(text);
      } else {
        platform::cdb_re_dump_network(text, c.get_fcd_network());
      }
      if (first.empty()) {
        first = text.str();
        // 30 drivers, each reaching the load on its own slot one LAB up from its second element and
        // the load on the next slot from its first; the loads two LABs up are out of reach.
        EXPECT_NE(first.find(routing ? "sources 30" : "trees 60"), std::string::npos) << first;
      }
      EXPECT_EQ(text.str(), first);
    }
  }
}

TEST_F(CutSimpleFcdRouter, MissingPiecesAreInternalErrors) {
  CDB_CHIP_DB_ENTRY& c = chip();
  EXPECT_EQ(internal_error_text([&] { CUT_SIMPLE_FCD_ROUTER(nullptr, m_route, oterm_fn(), iterm_fn()).work(); }),
            "m_chip_db");
  EXPECT_EQ(internal_error_text([&] { CUT_SIMPLE_FCD_ROUTER(&c, nullptr, oterm_fn(), iterm_fn()).work(); }),
            "m_route_info");
  // An empty callback is refused before any worker could call it.
  EXPECT_EQ(internal_error_text([&] { CUT_SIMPLE_FCD_ROUTER(&c, m_route, nullptr, iterm_fn()).work(); }),
            "m_oterm_re_fn");
  EXPECT_EQ(internal_error_text([&] { CUT_SIMPLE_FCD_ROUTER(&c, m_route, oterm_fn(), nullptr).work(); }),
            "m_iterm_re_fn");
  // A current device without routing data has no device-graph view of its die.
  std::string text = platform::test::k_route_device;
  const size_t at = text.find(",\n\"routing\"");
  text.erase(at, text.find("\"migration_cells\"") - at - 2);
  std::string error;
  std::unique_ptr<DEV_DEVICE> plain = platform::test::route_device(text, &error);
  ASSERT_NE(plain, nullptr) << error;
  platform::SCOPED_CURRENT_DEVICE current(std::move(plain));
  EXPECT_EQ(internal_error_text([&] { CUT_SIMPLE_FCD_ROUTER(&c, m_route, oterm_fn(), iterm_fn()).work(); }), "die");
}

// A netlist without atoms: nothing is searched, and the dumps are still written when asked for.
TEST_F(CutSimpleFcdRouter, DumpsAreWrittenUnderTheirNames) {
  platform::test::SCOPED_TEMP_DIR temp("korvan_fcd");
  const std::filesystem::path old_dir = std::filesystem::current_path();
  std::filesystem::current_path(temp.dir());
  platform::cfg_set_override("cut_simple_fcd_router_dump_network", "on");
  CDB_CHIP_DB_ENTRY& c = chip();
  for (const bool routing : {false, true}) {
    const SCOPED_RE_ROUTING mode(routing);
    run();
  }
  std::filesystem::current_path(old_dir);
  EXPECT_EQ(platform::test::read_all(temp.path("pre_simple_fcd_router.fcd")), "re_network 1\nnodes 0 trees 0\n");
  EXPECT_EQ(platform::test::read_all(temp.path("cut_post_fcd_router.fcd")), "re_network 1\nnodes 0 trees 0\n");
  EXPECT_EQ(platform::test::read_all(temp.path("cut_pre_fcd_router.rt")), "re_routing 1\nnodes 0 sources 0 changes 0\n");
  EXPECT_EQ(platform::test::read_all(temp.path("cut_post_fcd_router.rt")), "re_routing 1\nnodes 0 sources 0 changes 0\n");
  static_cast<void>(c);
}

// With the switch off nothing is written.
TEST_F(CutSimpleFcdRouter, NoDumpsWithoutTheSwitch) {
  platform::test::SCOPED_TEMP_DIR temp("korvan_fcd");
  const std::filesystem::path old_dir = std::filesystem::current_path();
  std::filesystem::current_path(temp.dir());
  run();
  std::filesystem::current_path(old_dir);
  EXPECT_TRUE(std::filesystem::is_empty(temp.dir()));
}

}  // namespace
