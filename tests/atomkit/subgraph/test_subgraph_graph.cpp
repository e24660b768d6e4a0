// The connection graph of a netlist, its filtered view, the graph layer written from the view and
// read back with the same node ids and edges, and the errors of malformed graph layers.

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <oneapi/tbb/task_arena.h>

#include <random>

#include "cut_lcell_util.h"
#include "platform/base/huge_pages.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "subgraph_fixture.h"
#include "tests/support/internal_errors.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace cut_subgraph_test {
namespace {

using platform::test::NETLIST_BUILDER;

// a --comb--> f.data_in, a --comb--> b.dataa, b --comb--> f.clock, b --comb--> b.datab (a loop),
// f.clear tied to VCC (no edge), c on its own.
class GRAPH_TEST : public SUBGRAPH_TEST {
 protected:
  void SetUp() override {
    m_netlist = netlist("top");
    NETLIST_BUILDER b(*m_netlist);
    m_a = b.lut("a", 2);
    m_b = b.lut("b", 2);
    m_c = b.lut("c", 1);
    m_f = b.ff("f");
    b.wire(m_a, DB_COMB_OUT, m_f, DB_DATA_IN);
    b.wire(m_a, DB_COMB_OUT, m_b, DB_DATA_A);
    b.wire(m_b, DB_COMB_OUT, m_f, DB_CLOCK);
    b.wire(m_b, DB_COMB_OUT, m_b, DB_DATA_B);
    b.vcc(m_f, DB_CLEAR);
    m_graph = cdb_atom_make_connection_graph(m_netlist.get(), CDB_TRAVERSE::LOCAL);
  }
  static int id(const CDB_ATOM_NODE* atom) { return static_cast<int>(atom->get_id()); }
  std::vector<std::pair<int, int>> out_edges(int node) const {
    std::vector<std::pair<int, int>> ends;
    for (int e = m_graph->first_out_edge(node); e != -1; e = m_graph->next_out_edge(e, node)) {
      ends.emplace_back(m_graph->get_edge(e).source, m_graph->get_edge(e).target);
    }
    return ends;
  }
  std::vector<DB_INPUT_PORT_TYPE> in_ports(int node) const {
    std::vector<DB_INPUT_PORT_TYPE> ports;
    for (int e = m_graph->first_in_edge(node); e != -1; e = m_graph->next_in_edge(e, node)) {
      ports.push_back(m_graph->get_edge(e).data.sink_port_type);
    }
    return ports;
  }
  std::string read_error(const std::string& text) {
    SG::SUBGRAPH_GRAPH graph;
    try {
      SG::kgl_read_graph_from_json(boost::json::parse(text).as_object(), graph);
    } catch (const SG::SUBGRAPH_ERROR& e) {
      return e.what();
    }
    return {};
  }

  std::unique_ptr<CDB_ATOM_NETLIST> m_netlist;
  CDB_ATOM_NODE *m_a = nullptr, *m_b = nullptr, *m_c = nullptr, *m_f = nullptr;
  std::unique_ptr<CDB_ATOM_NETLIST_KGL_ADAPTER> m_graph;
};

TEST_F(GRAPH_TEST, NodesAreAtomsAndEdgesConnectedInputsInAdjacencyOrder) {
  EXPECT_EQ(m_graph->get_num_nodes(), 4);
  for (const CDB_ATOM_NODE* atom : {m_a, m_b, m_c, m_f}) {
    EXPECT_EQ(m_graph->get_atom(id(atom)), atom);
    EXPECT_EQ(m_graph->get_node_data(id(atom)), atom->get_basic_type());
  }
  EXPECT_EQ(m_graph->get_num_edge_ids(), 4);  // the VCC tie is no edge
  // Out-edges of one output in fan-out order, in-edges in input-slot order.
  EXPECT_EQ(out_edges(id(m_a)), (std::vector<std::pair<int, int>>{{id(m_a), id(m_f)}, {id(m_a), id(m_b)}}));
  EXPECT_EQ(out_edges(id(m_b)), (std::vector<std::pair<int, int>>{{id(m_b), id(m_f)}, {id(m_b), id(m_b)}}));
  EXPECT_EQ(in_ports(id(m_f)), (std::vector<DB_INPUT_PORT_TYPE>{DB_DATA_IN, DB_CLOCK}));
  EXPECT_EQ(in_ports(id(m_b)), (std::vector<DB_INPUT_PORT_TYPE>{DB_DATA_A, DB_DATA_B}));
  EXPECT_EQ(m_graph->first_in_edge(id(m_a)), -1);
  EXPECT_EQ(m_graph->first_out_edge(id(m_c)), -1);
  EXPECT_EQ(m_graph->first_in_edge(9999), -1);
  const CDB_ATOM_CONN_EDGE edge = m_graph->get_edge(m_graph->first_in_edge(id(m_f)));
  EXPECT_EQ(edge.data, (CDB_ATOM_CONN_EDGE_DATA{DB_COMB_OUT, DB_DATA_IN, DB_DATA_IN, 0, 0}));
}

// Flattened, a signal through a blackbox is one edge from the driver outside to the sink inside, in
// the driver's out-edges and the sink's in-edges alike.
TEST_F(SUBGRAPH_TEST, AFlattenedGraphCrossesBlackboxes) {
  auto top = netlist("top");
  NETLIST_BUILDER b(*top);
  CDB_ATOM_NODE* driver = b.lut("driver", 1);
  CDB_ATOM_BLACKBOX* box = b.box("box", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  b.wire(driver, DB_COMB_OUT, box, DB_DATA_A);
  NETLIST_BUILDER inside = b.child(box, "inner");
  CDB_ATOM_NODE* sink = inside.lut("sink", 1);
  inside.wire(NETLIST_BUILDER::inside(box, DB_DATA_A), sink, DB_DATA_A);
  const auto graph = cdb_atom_make_connection_graph(top.get(), CDB_TRAVERSE::FLATTEN);
  const int d = static_cast<int>(driver->get_id()), s = static_cast<int>(sink->get_id());
  ASSERT_TRUE(graph->has_node(d));
  ASSERT_TRUE(graph->has_node(s));
  const int in = graph->first_in_edge(s);
  ASSERT_NE(in, -1);
  EXPECT_EQ(graph->get_edge(in).source, d);
  EXPECT_EQ(graph->first_out_edge(d), in);
  EXPECT_EQ(graph->next_out_edge(in, d), -1);
}

// A netlist of many atoms (enough that the build walks blocks of them side by side, in more than
// one round), wired at random across the whole netlist and through a blackbox, with tied and open
// inputs: built with one thread or several, the graph is the one a plain walk expects, edge ids and
// lists in order.
TEST_F(SUBGRAPH_TEST, AGraphBuiltSideBySideIsTheOneAPlainWalkGives) {
  auto top = netlist("top");
  NETLIST_BUILDER b(*top);
  std::mt19937 random(11);
  std::vector<CDB_ATOM_NODE*> luts;
  for (int k = 0; k < 70'000; ++k) luts.push_back(b.lut("l" + std::to_string(k), 3));
  CDB_ATOM_BLACKBOX* box = b.box("box", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  NETLIST_BUILDER inside = b.child(box, "inner");
  CDB_ATOM_NODE* first_inside = inside.lut("in0", 1);
  CDB_ATOM_NODE* last_inside = inside.lut("in1", 1);
  inside.wire(NETLIST_BUILDER::inside(box, DB_DATA_A), first_inside, DB_DATA_A);
  inside.wire(first_inside, DB_COMB_OUT, last_inside, DB_DATA_A);
  inside.wire(last_inside, DB_COMB_OUT, NETLIST_BUILDER::inside(box, DB_COMB_OUT));
  b.wire(luts[123], DB_COMB_OUT, box, DB_DATA_A);
  const DB_INPUT_PORT_TYPE ports[] = {DB_DATA_A, DB_DATA_B, DB_DATA_C};
  for (CDB_ATOM_NODE* lut : luts) {
    for (const DB_INPUT_PORT_TYPE port : ports) {
      const unsigned roll = random() % 20;
      if (roll == 0) continue;  // open
      if (roll == 1) {
        b.vcc(lut, port);
      } else if (roll == 2) {
        b.wire(box, DB_COMB_OUT, lut, port);
      } else {
        b.wire(luts[random() % luts.size()], DB_COMB_OUT, lut, port);
      }
    }
  }

  // What a plain walk expects: edges in walk and slot order, out-lists in slot and fan-out order.
  std::vector<const CDB_ATOM_NODE*> walk;
  for (const CDB_ATOM_NODE* atom : top->nodes(CDB_TRAVERSE::FLATTEN)) walk.push_back(atom);
  std::vector<bool> is_node(top->get_max_atom_id());
  for (const CDB_ATOM_NODE* atom : walk) is_node[atom->get_id()] = true;
  struct EDGE {
    int source, target;
    const CDB_ATOM_ITERM* iterm;
    bool operator==(const EDGE&) const = default;
  };
  std::vector<EDGE> edges;
  for (const CDB_ATOM_NODE* atom : walk) {
    for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
      const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
      if (iterm->is_empty_slot()) continue;
      const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::FLATTEN);
      if (source == nullptr || !is_node[source->get_my_node()->get_id()]) continue;
      edges.push_back({static_cast<int>(source->get_my_node()->get_id()), static_cast<int>(atom->get_id()), iterm});
    }
  }
  ASSERT_GT(edges.size(), 150'000u);

  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    std::unique_ptr<CDB_ATOM_NETLIST_KGL_ADAPTER> graph;
    tbb::task_arena(threads).execute([&] { graph = cdb_atom_make_connection_graph(top.get(), CDB_TRAVERSE::FLATTEN); });
    ASSERT_EQ(graph->get_num_nodes(), static_cast<int>(walk.size()));
    ASSERT_EQ(graph->get_num_edge_ids(), static_cast<int>(edges.size()));
    std::vector<EDGE> got;
    for (int e = 0; e < graph->get_num_edge_ids(); ++e) {
      got.push_back({graph->get_edge(e).source, graph->get_edge(e).target, graph->get_iterm(e)});
    }
    EXPECT_TRUE(got == edges);
    std::vector<int> in_lists, out_lists, expected_out;
    for (const CDB_ATOM_NODE* atom : walk) {
      const int v = static_cast<int>(atom->get_id());
      for (int e = graph->first_in_edge(v); e != -1; e = graph->next_in_edge(e, v)) in_lists.push_back(e);
      for (int e = graph->first_out_edge(v); e != -1; e = graph->next_out_edge(e, v)) out_lists.push_back(e);
      for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
        const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
        if (oterm->is_empty_slot()) continue;
        for (auto it = oterm->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != oterm->end_iterm_fanout(); ++it) {
          const int e = graph->get_edge_of(*it);
          if (e >= 0 && graph->get_iterm(e) == *it && edges[static_cast<size_t>(e)].source == v) expected_out.push_back(e);
        }
      }
    }
    // In-lists of the walk's atoms, one after another, are the edges in id order.
    ASSERT_EQ(in_lists.size(), edges.size());
    for (size_t e = 0; e < in_lists.size(); ++e) ASSERT_EQ(in_lists[e], static_cast<int>(e));
    EXPECT_TRUE(out_lists == expected_out);
    EXPECT_EQ(out_lists.size(), edges.size());
  }
}

TEST_F(GRAPH_TEST, AFilteredViewKeepsChosenNodesAndTheEdgesOfTheirSets) {
  // fan-out set {a}, fan-in set {f}: node set a, f, b; edges a->f, a->b, b->f; not b->b.
  const std::unordered_set<int> fanout{id(m_a)}, fanin{id(m_f)};
  const std::unordered_set<int> nodes{id(m_a), id(m_f), id(m_b), 12345};
  KGL::STATIC_FILTERED_GRAPH view(
      m_graph.get(), [&](int v) { return nodes.count(v) != 0; },
      [&](int e) {
        const CDB_ATOM_CONN_EDGE edge = m_graph->get_edge(e);
        return fanout.count(edge.source) != 0 || fanin.count(edge.target) != 0;
      });
  EXPECT_EQ(view.get_num_nodes(), 3u);  // 12345 is no node of the graph
  EXPECT_EQ(view.get_num_edges(), 3u);
  std::vector<int> kept;
  for (int v = view.first_node(); v != view.end_node(); v = view.next_node(v)) kept.push_back(v);
  EXPECT_EQ(kept, (std::vector<int>{id(m_a), id(m_b), id(m_f)}));
  for (int e = view.first_edge(); e != view.end_edge(); e = view.next_edge(e)) {
    const CDB_ATOM_CONN_EDGE edge = m_graph->get_edge(e);
    EXPECT_FALSE(edge.source == id(m_b) && edge.target == id(m_b));
  }
  // The neighbours outside a set, each once.
  std::unordered_set<int> outside;
  SG::collect_fanout_ids_outside(*m_graph, id(m_b), outside, {id(m_b)});
  SG::collect_fanin_ids_outside(*m_graph, id(m_f), outside, {id(m_b)});
  EXPECT_EQ(outside, (std::unordered_set<int>{id(m_f), id(m_a)}));
  const auto e = platform::test::internal_error_of([] { KGL::STATIC_FILTERED_GRAPH(nullptr, nullptr, nullptr); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text(), "m_base != 0");
}

TEST_F(GRAPH_TEST, TheGraphLayerReadsBackWithTheSameIdsAndEdges) {
  KGL::STATIC_FILTERED_GRAPH view(
      m_graph.get(), [&](int v) { return v != id(m_a); }, [](int) { return true; });
  const boost::json::object layer = SG::kgl_write_graph_to_json(view);
  const std::string text = boost::json::serialize(layer);
  // Members in the documented order, the edge data as five fields.
  EXPECT_EQ(text.find("{\"node-info\":[{\"id\":"), 0u) << text;
  EXPECT_NE(text.find("\"data\":\"DB_COMB_OUT 0 DB_DATA_B 0 DB_DATA_B\""), std::string::npos) << text;

  SG::SUBGRAPH_GRAPH graph;
  SG::kgl_read_graph_from_json(boost::json::parse(text).as_object(), graph);
  std::vector<int> written;
  for (int v = view.first_node(); v != view.end_node(); v = view.next_node(v)) written.push_back(v);
  EXPECT_EQ(graph.get_node_ids(), written);
  EXPECT_FALSE(graph.has_node(id(m_a)));
  for (const int v : written) EXPECT_EQ(*graph.get_node_data(v), m_graph->get_node_data(v));
  int read_edge = 0;
  for (int e = view.first_edge(); e != view.end_edge(); e = view.next_edge(e), ++read_edge) {
    ASSERT_LT(read_edge, graph.get_num_edge_ids());
    const CDB_ATOM_CONN_EDGE written_edge = m_graph->get_edge(e);
    EXPECT_EQ(graph.get_edge(read_edge).source, written_edge.source);
    EXPECT_EQ(graph.get_edge(read_edge).target, written_edge.target);
    EXPECT_EQ(graph.get_edge(read_edge).data, written_edge.data);
  }
  EXPECT_EQ(read_edge, graph.get_num_edge_ids());
  // The in-list of f holds both of its edges, in the written order.
  const int first = graph.first_in_edge(id(m_f));
  ASSERT_NE(first, -1);
  EXPECT_EQ(graph.get_edge(first).data.sink_port_type, DB_CLOCK);  // a -> f.data_in was filtered out
}

// Ids written as whole numbers in a floating form read as those numbers, 0 included.
TEST_F(GRAPH_TEST, WholeIdsInAFloatingFormRead) {
  SG::SUBGRAPH_GRAPH graph;
  SG::kgl_read_graph_from_json(
      boost::json::parse(R"({"node-info":[{"id":0.0,"data":"FF"},{"id":5e0,"data":"FF"}],"edge-info":[]})").as_object(),
      graph);
  EXPECT_EQ(graph.get_node_ids(), (std::vector<int>{0, 5}));
}

TEST_F(GRAPH_TEST, SparseIdsMakeNoFillersAndComeBackInOrder) {
  SG::SUBGRAPH_GRAPH graph;
  SG::kgl_read_graph_from_json(boost::json::parse(R"({"node-info":[{"id":2147483646,"data":"FF"},{"id":3,"data":"LCELL_COMB x"},
      {"id":0,"data":"FF"}],"edge-info":[{"source-id":0,"target-id":2147483646,"data":"DB_REG_OUT 0 DB_DATA_IN 1 DB_DATA_IN"}]})")
                                   .as_object(),
                               graph);
  EXPECT_EQ(graph.get_node_ids(), (std::vector<int>{0, 3, 2147483646}));
  EXPECT_EQ(graph.get_num_nodes(), 3);
  EXPECT_EQ(graph.get_num_node_ids(), 2147483647);
  EXPECT_FALSE(graph.has_node(1));
  ASSERT_EQ(graph.get_num_edge_ids(), 1);
  EXPECT_EQ(graph.get_edge(0).data.sink_literal_index, 1);
  EXPECT_EQ(graph.first_out_edge(0), 0);
  EXPECT_EQ(graph.first_in_edge(2147483646), 0);
}

TEST_F(GRAPH_TEST, MalformedGraphLayersAreErrorsWithTheirJsonPath) {
  struct CASE {
    const char* text;
    const char* message;
  };
  const CASE cases[] = {
      {R"({"edge-info":[]})", "document: member \"node-info\" not found (expected an array)"},
      {R"({"node-info":[]})", "document: member \"edge-info\" not found (expected an array)"},
      {R"({"node-info":null,"edge-info":[]})", "node-info: expected an array, found null"},
      {R"({"node-info":[],"edge-info":{}})", "edge-info: expected an array, found an object"},
      {R"({"node-info":[7],"edge-info":[]})", "node-info[0]: expected an object, found a number"},
      {R"({"node-info":[{"data":"FF"}],"edge-info":[]})", "node-info[0]: member \"id\" not found (expected a whole number)"},
      {R"({"node-info":[{"id":"1","data":"FF"}],"edge-info":[]})", "node-info[0].id: expected a whole number, found a string"},
      {R"({"node-info":[{"id":2.9,"data":"FF"}],"edge-info":[]})", "node-info[0].id: id 2.9"},
      {R"({"node-info":[{"id":0.5,"data":"FF"}],"edge-info":[]})", "is not a whole number"},
      {R"({"node-info":[{"id":-1,"data":"FF"}],"edge-info":[]})", "node-info[0].id: id -1 is out of range"},
      {R"({"node-info":[{"id":2147483647,"data":"FF"}],"edge-info":[]})", "node-info[0].id: id 2147483647 is out of range"},
      {R"({"node-info":[{"id":1e300,"data":"FF"}],"edge-info":[]})", "is out of range"},
      {R"({"node-info":[{"id":18446744073709551615,"data":"FF"}],"edge-info":[]})", "is out of range"},
      {R"({"node-info":[{"id":1,"data":"FF"},{"id":1,"data":"FF"}],"edge-info":[]})",
       "node-info[1].id: node id 1 is also the id of node-info[0]"},
      {R"({"node-info":[{"id":1}],"edge-info":[]})", "node-info[0]: member \"data\" not found (expected a string)"},
      {R"({"node-info":[{"id":1,"data":5}],"edge-info":[]})", "node-info[0].data: expected a string, found a number"},
      {R"({"node-info":[{"id":1,"data":"NOT_A_TYPE"}],"edge-info":[]})",
       "node-info[0].data: \"NOT_A_TYPE\" is not the name of an atom basic type"},
      {R"({"node-info":[{"id":1,"data":"FF"}],"edge-info":[{"source-id":1,"target-id":2,"data":"DB_REG_OUT 0 DB_DATA_IN 0 DB_DATA_IN"}]})",
       "edge-info[0].target-id: node 2 is not in node-info"},
      {R"({"node-info":[{"id":1,"data":"FF"}],"edge-info":[{"target-id":1,"data":""}]})",
       "edge-info[0]: member \"source-id\" not found (expected a whole number)"},
      {R"({"node-info":[{"id":1,"data":"FF"}],"edge-info":[{"source-id":1,"target-id":1,"data":"DB_REG_OUT 0 DB_DATA_IN 0"}]})",
       "edge-info[0].data: five fields expected"},
      {R"({"node-info":[{"id":1,"data":"FF"}],"edge-info":[{"source-id":1,"target-id":1,"data":"DB_REG_OUT 0 DB_DATA_IN 0 DB_DATA_IN x"}]})",
       "edge-info[0].data: more than five fields"},
      {R"({"node-info":[{"id":1,"data":"FF"}],"edge-info":[{"source-id":1,"target-id":1,"data":"DB_NOPE 0 DB_DATA_IN 0 DB_DATA_IN"}]})",
       "edge-info[0].data: source port \"DB_NOPE\" names no port"},
      {R"({"node-info":[{"id":1,"data":"FF"}],"edge-info":[{"source-id":1,"target-id":1,"data":"DB_REG_OUT 65536 DB_DATA_IN 0 DB_DATA_IN"}]})",
       "edge-info[0].data: source index \"65536\" is not a 16-bit unsigned decimal"},
      {R"({"node-info":[{"id":1,"data":"FF"}],"edge-info":[{"source-id":1,"target-id":1,"data":"DB_REG_OUT 0  DB_DATA_IN 0"}]})",
       "edge-info[0].data: sink port \"\" names no port"},
      // A port enum's size stands for "any port" (24808 output port kinds, 21652 input port kinds).
      {R"({"node-info":[{"id":1,"data":"FF"}],"edge-info":[{"source-id":1,"target-id":1,"data":"24808 0 DB_DATA_IN 0 DB_DATA_IN"}]})",
       "edge-info[0].data: source port \"24808\" names no port"},
      {R"({"node-info":[{"id":1,"data":"FF"}],"edge-info":[{"source-id":1,"target-id":1,"data":"DB_REG_OUT 0 21652 0 DB_DATA_IN"}]})",
       "edge-info[0].data: sink port \"21652\" names no port"},
      {R"({"node-info":[{"id":1,"data":"FF"}],"edge-info":[{"source-id":1,"target-id":1,"data":"DB_REG_OUT 0 DB_DATA_IN 0 21652"}]})",
       "edge-info[0].data: sink usage \"21652\" names no port"},
      {R"({"node-info":[{"id":1,"data":"FF"}],"edge-info":[[]]})", "edge-info[0]: expected an object, found an array"},
  };
  for (const CASE& c : cases) {
    const std::string error = read_error(c.text);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n got: " << error;
  }
}

TEST_F(GRAPH_TEST, AGraphThatIsNotEmptyIsACallersMistake) {
  SG::SUBGRAPH_GRAPH graph;
  ASSERT_TRUE(graph.add_node_with_id(0, CDB_ATOM_BASIC_TYPE{}));
  const auto e = platform::test::internal_error_of([&] {
    SG::kgl_read_graph_from_json(boost::json::parse(R"({"node-info":[],"edge-info":[]})").as_object(), graph);
  });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text(), "g.get_num_node_ids() == 0");
  EXPECT_EQ(e->module(), "CUT");
}

// The document the fuzz target starts from reads whole: graph and every parameter member.
TEST_F(SUBGRAPH_TEST, TheSeedDocumentReadsWhole) {
  std::string text;
  ASSERT_TRUE(platform::read_file_text(platform::test::source_root() + "/tests/data/subgraph/two_atoms.json", &text));
  const boost::json::value doc = boost::json::parse(text);
  SG::SUBGRAPH_GRAPH graph;
  SG::kgl_read_graph_from_json(doc.as_object(), graph);
  EXPECT_EQ(graph.get_node_ids(), (std::vector<int>{0, 3}));
  EXPECT_EQ(graph.get_num_edge_ids(), 2);
  auto n = netlist("n");
  platform::test::NETLIST_BUILDER b(*n);
  const boost::json::array& nodes = doc.at("node-info").as_array();
  for (size_t i = 0; i < nodes.size(); ++i) {
    CDB_ATOM_NODE* atom = b.ff("f" + std::to_string(i));
    SG::load_typed_cga_members(cga(), nodes[i].as_object(), atom, "node-info");
    size_t loaded = 0;
    for (int kind = 0; kind < platform::CGA_KIND_COUNT; ++kind) {
      loaded += cga()->get_data_ids(atom, platform::CGA_KIND(kind)).size();
    }
    EXPECT_EQ(loaded, i == 0 ? 10u : 5u);
  }
  EXPECT_NE(ns()->find_name("core|fifo"), nullptr);
}

// An export as a flow writes it: the flattened graph without its last node (a view that leaves
// edges out), each node with its parameters.
std::string export_document(const CGA_INTERFACE* cga, const CDB_ATOM_NETLIST* netlist) {
  const auto graph = cdb_atom_make_connection_graph(netlist, CDB_TRAVERSE::FLATTEN);
  const int nodes = graph->get_num_node_ids();
  const KGL::STATIC_FILTERED_GRAPH view(
      graph.get(), [&](int id) { return id < nodes - 1; }, [](int) { return true; });
  boost::json::value doc = SG::kgl_write_graph_to_json(view, SG::make_document_storage());
  for (boost::json::value& node : doc.as_object().at("node-info").as_array()) {
    const int id = static_cast<int>(node.as_object().at("id").as_int64());
    SG::annotate_typed_cga_data_on_node(cga, graph->get_atom(id), node.as_object(), CDB_TRAVERSE::FLATTEN);
  }
  return SG::document_to_text(doc);
}

// Users diff these documents: the same netlist gives the same text however its atoms lie in
// memory, whether built in this process or read back from its file, once or again.
TEST_F(SUBGRAPH_TEST, TheSameNetlistExportsTheSameTextWhereverItLies) {
  auto top = netlist("top");
  NETLIST_BUILDER b(*top);
  std::vector<CDB_ATOM_NODE*> luts;
  for (int i = 0; i < 24; ++i) {
    CDB_ATOM_NODE* lut = b.lut("l" + std::to_string(i), 1 + i % 6);
    CUT_LCELL_UTIL::set_lutmask(lut, CDB_LUTMASK(6, 0x9E3779B97F4A7C15ull * (i + 1)), false);
    for (int k = 0; k < 1 + i % 6 && !luts.empty(); ++k) {
      b.wire(luts[(i * 7 + k * 5) % luts.size()], DB_COMB_OUT, lut,
             static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + k));
    }
    luts.push_back(lut);
  }
  CDB_ATOM_NODE* adder = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "adder", {{DB_DATA_A, 0}, {DB_DATA_B, 0}},
                                {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}});
  CUT_LCELL_UTIL::set_carry_lutmask(adder, CDB_LUTMASK(2, 0x6), false);
  b.wire(luts[3], DB_COMB_OUT, adder, DB_DATA_A);
  b.wire(luts[9], DB_COMB_OUT, adder, DB_DATA_B);
  for (int i = 0; i < 8; ++i) {
    CDB_ATOM_NODE* ff = b.ff("r" + std::to_string(i));
    b.wire(i == 0 ? adder : luts[i * 3], i == 0 ? DB_SUM_OUT : DB_COMB_OUT, ff, DB_DATA_IN);
    b.wire(luts[0], DB_COMB_OUT, ff, DB_CLOCK);
    b.gnd(ff, DB_CLEAR);
  }
  const std::string built = export_document(cga(), top.get());
  ASSERT_NE(built.find("CGA_LUTMASK_ADDER_MASK"), std::string::npos);

  platform::test::SCOPED_TEMP_DIR dir("korvan_subgraph");
  const std::string path = dir.path("top.knl.json");
  std::string error;
  ASSERT_TRUE(platform::cdb_write_netlist_file(*top, path, &error)) << error;
  std::unique_ptr<CDB_ATOM_NETLIST> first, second;
  ASSERT_TRUE(platform::cdb_read_netlist_file(path, &first, &error)) << error;
  // The second copy lands elsewhere: the first still holds its memory, and more is taken between.
  std::vector<std::unique_ptr<char[]>> filler;
  for (size_t size = 24; size < 4096; size += 56) filler.push_back(std::make_unique<char[]>(size));
  ASSERT_TRUE(platform::cdb_read_netlist_file(path, &second, &error)) << error;
  EXPECT_EQ(export_document(cga(), first.get()), built);
  EXPECT_EQ(export_document(cga(), second.get()), built);
  top.reset();
  first.reset();
  EXPECT_EQ(export_document(cga(), second.get()), built);
}

TEST(SUBGRAPH_DOCUMENT_TEXT, OneValueReadsAndTheTextWritesBack) {
  const std::string text = R"({"node-info":[{"id":1,"data":"FF","uint X":"1"}],"edge-info":[]})";
  const boost::json::value doc = SG::parse_document(text);
  EXPECT_EQ(SG::document_to_text(doc), text);
  std::string reused(1 << 12, 'x');
  SG::document_to_text(doc, &reused);
  EXPECT_EQ(reused, text);
  struct CASE {
    const char* text;
    const char* message;
  };
  const CASE cases[] = {
      {"{} {}", "line 1, column 4: "},
      {"{\"a\":\n  tru}", "line 2, column "},
      {"", "line 1, column 1: "},
  };
  for (const CASE& c : cases) {
    try {
      SG::parse_document(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const SG::SUBGRAPH_ERROR& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

// An exported document is an object, and is written as it is: the same bytes as the value that holds
// it, into a buffer of its size, with no copy of its members on the heap (a copy of this one holds
// its node list in one block of 40,000 values).
TEST(SUBGRAPH_DOCUMENT_TEXT, AnObjectIsWrittenWithoutACopy) {
  std::string text = R"({"node-info":[)";
  for (int id = 0; id < 40'000; ++id) text += (id == 0 ? "" : ",") + std::to_string(id);
  text += R"(],"edge-info":[],"name":"top"})";
  const boost::json::value doc = SG::parse_document(text);
  const boost::json::object& object = doc.as_object();
  // Counted first, then written into a buffer of exactly its size: never grown on the way.
  const std::string written = SG::document_to_text(object);
  EXPECT_EQ(written, text);
  EXPECT_EQ(written.capacity(), text.size());
  std::string reused(text.size() + 1, 'x');
  {
    const platform::test::LARGEST_ALLOCATION largest;
    SG::document_to_text(object, &reused);
    EXPECT_EQ(reused, text);
    if (platform::test::LARGEST_ALLOCATION::counting()) {
      EXPECT_LT(largest.bytes(), 40'000 * sizeof(boost::json::value) / 4) << "the object was copied";
    }
  }
  std::string from_value;
  SG::document_to_text(doc, &from_value);
  EXPECT_EQ(from_value, text);
  EXPECT_EQ(from_value.capacity(), text.size());
}

// A document's memory goes back where the next document finds it: documents of one size, one after
// the other, hold no more memory than the first (the storage once handed its blocks back under
// another size, so each document took fresh memory and the old blocks piled up).
TEST(SUBGRAPH_DOCUMENT_TEXT, DocumentsOfOneSizeReuseTheirMemory) {
  const auto build = [] {
    boost::json::value doc = boost::json::object(SG::make_document_storage());
    boost::json::array& nodes = doc.as_object()[SG::k_node_info].emplace_array();
    for (int id = 0; id < 40'000; ++id) {
      boost::json::object node(nodes.storage());
      node.emplace(SG::k_id, id);
      node.emplace(SG::k_data, "a node's data, long enough to leave the inline buffer");
      nodes.emplace_back(std::move(node));
    }
    return nodes.size();
  };
  ASSERT_EQ(build(), 40'000u);
  const size_t kept = platform::kept_huge_page_bytes();
  for (int round = 0; round < 3; ++round) build();
  EXPECT_EQ(platform::kept_huge_page_bytes(), kept);
}

TEST(SUBGRAPH_ADJACENCY_LIST, IdsEdgesAndRefusals) {
  SG::SUBGRAPH_GRAPH graph;
  EXPECT_EQ(graph.add_node(CDB_ATOM_BASIC_TYPE{}), 0);
  EXPECT_EQ(graph.add_node(CDB_ATOM_BASIC_TYPE{}), 1);
  EXPECT_TRUE(graph.add_node_with_id(10, CDB_ATOM_BASIC_TYPE{}));
  EXPECT_EQ(graph.add_node(CDB_ATOM_BASIC_TYPE{}), 11);
  EXPECT_FALSE(graph.add_node_with_id(10, CDB_ATOM_BASIC_TYPE{}));
  EXPECT_FALSE(graph.add_node_with_id(-1, CDB_ATOM_BASIC_TYPE{}));
  EXPECT_EQ(graph.add_edge(0, 5, CDB_ATOM_CONN_EDGE_DATA{}), -1);
  const int first = graph.add_edge(0, 1, CDB_ATOM_CONN_EDGE_DATA{});
  const int second = graph.add_edge(0, 10, CDB_ATOM_CONN_EDGE_DATA{});
  EXPECT_EQ(graph.first_out_edge(0), first);
  EXPECT_EQ(graph.next_out_edge(first), second);
  EXPECT_EQ(graph.next_out_edge(second), -1);
  // Ids out of order switch the lookups to an index; every node stays found.
  EXPECT_TRUE(graph.add_node_with_id(5, CDB_ATOM_BASIC_TYPE{}));
  EXPECT_FALSE(graph.add_node_with_id(1, CDB_ATOM_BASIC_TYPE{}));
  for (const int id : {0, 1, 5, 10, 11}) EXPECT_TRUE(graph.has_node(id)) << id;
  EXPECT_FALSE(graph.has_node(4));
  EXPECT_EQ(graph.get_node_ids(), (std::vector<int>{0, 1, 5, 10, 11}));
  EXPECT_NE(graph.add_edge(5, 11, CDB_ATOM_CONN_EDGE_DATA{}), -1);
}

}  // namespace
}  // namespace cut_subgraph_test
