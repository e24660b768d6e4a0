// Subgraph exports: the region each entry point selects, the document of each variant against its
// expected file, the per-node annotations, the device members, and the switch-driven dump.

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "platform/base/cfg_switches.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_lab_zelo_sites.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/a2c_interface.h"
#include "subgraph_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace cut_subgraph_test {
namespace {

using platform::test::NETLIST_BUILDER;

// Exports regions of a small five-atom netlist and checks the JSON that comes out, member by
// member or against stored expected files. The fixture builds the netlist afresh before each test;
// tests pass atom ids in and look the same ids up in the document through the small readers at the
// top. State the export finds other than through its arguments, such as a switch, the metadata
// store or the current device, is set up before the call and withdrawn afterwards. The dump
// reports trouble as messages, so its tests capture those around the call.
std::vector<int> ids_of(const boost::json::object& document, std::string_view array, std::string_view key) {
  std::vector<int> ids;
  for (const boost::json::value& v : document.at(array).as_array()) ids.push_back(static_cast<int>(v.at(key).as_int64()));
  return ids;
}

// Returns the pairs in document order and drops the port data, so two connections between the same
// two atoms come back as two equal pairs. Callers that don't care about order sort first.
std::vector<std::pair<int, int>> edges_of(const boost::json::object& document) {
  std::vector<std::pair<int, int>> edges;
  for (const boost::json::value& v : document.at(SG::k_edge_info).as_array()) {
    edges.emplace_back(static_cast<int>(v.at("source-id").as_int64()), static_cast<int>(v.at("target-id").as_int64()));
  }
  return edges;
}

// The result refers into the document, so the document must be a named object that outlives it,
// never a temporary. An id that is not there throws, which fails the running test with the id in
// the message.
const boost::json::object& node_of(const boost::json::object& document, int id) {
  for (const boost::json::value& v : document.at(SG::k_node_info).as_array()) {
    if (v.at("id").as_int64() == id) return v.as_object();
  }
  throw std::logic_error("no node " + std::to_string(id));
}

// x -> a.data_a; a -> f.data_in, a -> b.data_a; b -> f.clock; f -> c.data_a; f.clear tied to VCC.
class EXPORT_TEST : public SUBGRAPH_TEST {
 protected:
  void SetUp() override {
    m_netlist = netlist("top");
    NETLIST_BUILDER b(*m_netlist);
    m_x = b.lut("x", 1);
    m_a = b.lut("a", 2);
    m_b = b.lut("b", 2);
    m_f = b.ff("f");
    m_c = b.lut("c", 1);
    b.wire(m_x, DB_COMB_OUT, m_a, DB_DATA_A);
    b.wire(m_a, DB_COMB_OUT, m_f, DB_DATA_IN);
    b.wire(m_a, DB_COMB_OUT, m_b, DB_DATA_A);
    b.wire(m_b, DB_COMB_OUT, m_f, DB_CLOCK);
    b.wire(m_f, DB_REG_OUT, m_c, DB_DATA_A);
    // A tied input has no driving atom: it adds no edge to any document and shows up only as a
    // member on f.
    b.vcc(m_f, DB_CLEAR);
  }
  int id(const CDB_ATOM_NODE* atom) const { return static_cast<int>(atom->get_id()); }
  // Ids given twice collapse into one, and an empty list gives the empty set.
  SG::ATOM_ID_SET set(std::initializer_list<const CDB_ATOM_NODE*> atoms) const {
    SG::ATOM_ID_SET ids;
    for (const CDB_ATOM_NODE* a : atoms) ids.insert(id(a));
    return ids;
  }
  // The document against tests/data/subgraph/<name>; KORVAN_UPDATE_TEST_DATA=1 rewrites the file.
  void expect_document(const boost::json::object& document, const std::string& name) {
    const std::string path = platform::test::source_root() + "/tests/data/subgraph/" + name;
    const std::string text = boost::json::serialize(document);
    // Only the exact value 1 rewrites; any other value, or none, just compares.
    if (const char* update = std::getenv("KORVAN_UPDATE_TEST_DATA"); update != nullptr && std::string(update) == "1") {
      platform::test::write_all(path, text + "\n");
    }
    // Read back even after a rewrite, so an update run still goes through the parse and the
    // comparison below.
    const std::string expected = platform::test::read_all(path);
    // An empty text would make the parse below throw. The assertion returns from this helper only,
    // so a test that compares several documents goes on to the next one.
    ASSERT_FALSE(expected.empty()) << path;
    // Compared as JSON values: white space and the order of object members don't count, the order
    // of array elements does. The exported text is printed on a mismatch for a look at the whole
    // document.
    EXPECT_EQ(boost::json::parse(expected), boost::json::value(document)) << name << "\n" << text;
  }

  std::unique_ptr<CDB_ATOM_NETLIST> m_netlist;
  // Plain pointers into m_netlist, set in SetUp. Tests may change these atoms freely, since the
  // next test gets a new fixture and a new netlist.
  CDB_ATOM_NODE *m_x = nullptr, *m_a = nullptr, *m_b = nullptr, *m_f = nullptr, *m_c = nullptr;
};

// An edge is kept when its source is in the fan-out set or its target is in the fan-in set, and
// the atoms at its ends come with it. With a in both sets, x->a, a->f and a->b stay; b->f goes,
// because b is not in the fan-out set and f is not in the fan-in set, although both are nodes of
// the document.
TEST_F(EXPORT_TEST, TheSetsChooseTheRegionAndTheConnections) {
  struct ROW {
    const char* what;
    std::vector<const CDB_ATOM_NODE*> fanin, fanout;
    std::vector<const CDB_ATOM_NODE*> nodes;
    std::vector<std::pair<const CDB_ATOM_NODE*, const CDB_ATOM_NODE*>> edges;
  };
  // In the row for b alone, a->b is the connection left out: b is in the fan-out set but not in
  // the fan-in set, and a is in neither, so a does not become a node.
  const std::vector<ROW> rows = {
      {"both sets: drivers, fan-outs, connections in and out; none between neighbours",
       {m_a}, {m_a}, {m_x, m_a, m_b, m_f}, {{m_x, m_a}, {m_a, m_f}, {m_a, m_b}}},
      {"fan-in only: drivers and connections in", {m_f}, {}, {m_a, m_b, m_f}, {{m_a, m_f}, {m_b, m_f}}},
      {"fan-out only: fan-out atoms and connections out", {}, {m_f}, {m_f, m_c}, {{m_f, m_c}}},
      {"a connection from a neighbour into a fan-out-only atom is left out", {}, {m_b}, {m_b, m_f}, {{m_b, m_f}}},
      {"nothing selected", {}, {}, {}, {}},
  };
  for (const ROW& row : rows) {
    SG::ATOM_ID_SET fanin, fanout;
    for (const auto* a : row.fanin) fanin.insert(id(a));
    for (const auto* a : row.fanout) fanout.insert(id(a));
    const boost::json::object doc = SG::filter_and_export_subgraph(fanin, fanout, m_netlist.get(), CDB_TRAVERSE::LOCAL);
    std::vector<int> nodes;
    for (const auto* a : row.nodes) nodes.push_back(id(a));
    // Only the expected ids are sorted, so the comparison also requires the document to list its
    // nodes in ascending id order. For edges both sides are sorted below, which leaves their order
    // open.
    std::sort(nodes.begin(), nodes.end());
    EXPECT_EQ(ids_of(doc, SG::k_node_info, "id"), nodes) << row.what;
    std::vector<std::pair<int, int>> edges;
    for (const auto& [s, t] : row.edges) edges.emplace_back(id(s), id(t));
    auto got = edges_of(doc);
    std::sort(edges.begin(), edges.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, edges) << row.what;
    // Holds for the row that selects nothing too: its document still has the origin and both
    // arrays, since the readers above throw on a missing array.
    EXPECT_EQ(doc.at(SG::k_origin).as_string(), SG::k_origin_text) << row.what;
    // Explicit atoms are the set members; the others are marked expanded.
    for (const int n : nodes) {
      // Membership in either set is enough. In the row with f in the fan-in set, f has no mark
      // while its drivers a and b have one.
      const bool chosen = fanin.count(n) || fanout.count(n);
      EXPECT_EQ(node_of(doc, n).contains(SG::k_metadata), !chosen) << row.what << " node " << n;
    }
  }
}

TEST_F(EXPORT_TEST, ExplicitAtomsCarryTheirStateAndExpandedOnlyTheirDanglingOutput) {
  m_f->get_input_term_by_type(DB_DATA_IN)->set_inverted(true);
  // With f in both sets, its drivers a and b and its sink c come in as expanded atoms, so every
  // kind of neighbour is there to check.
  const boost::json::object doc = SG::filter_and_export_subgraph(set({m_f}), set({m_f}), m_netlist.get(), CDB_TRAVERSE::LOCAL);
  const boost::json::object& f = node_of(doc, id(m_f));
  EXPECT_EQ(f.at(SG::k_metadata_is_vcc).as_string(), "DB_CLEAR DB_CLEAR 0");
  EXPECT_EQ(f.at(SG::k_metadata_is_inverted).as_string(), "DB_DATA_IN DB_DATA_IN 0");
  // Nothing is listed in a state it is not in.
  EXPECT_FALSE(f.contains(SG::k_metadata_is_gnd));
  EXPECT_FALSE(f.contains(SG::k_metadata_is_global));
  EXPECT_FALSE(f.contains(SG::k_metadata_global_type));
  EXPECT_EQ(f.at(SG::k_metadata_name).as_string(), m_f->get_instance_name()->get_short_hpath(HDB_HPATH_FORMAT_TYPE(3)));
  EXPECT_FALSE(f.contains(SG::k_dangling_oterms));  // its output drives c
  // a drives f and b: b is outside the explicit atoms, so its output is dangling for the document.
  const boost::json::object& a = node_of(doc, id(m_a));
  EXPECT_EQ(a.at(SG::k_metadata).as_string(), SG::k_expanded);
  ASSERT_TRUE(a.contains(SG::k_dangling_oterms));
  // One entry for the output, although it feeds two inputs: here the entries count outputs, not
  // connections.
  EXPECT_EQ(a.at(SG::k_dangling_oterms).as_array().size(), 1u);
  EXPECT_EQ(a.at(SG::k_dangling_oterms).as_array()[0].at("type").as_string(), "DB_COMB_OUT");
  EXPECT_FALSE(a.contains(SG::k_metadata_is_vcc));
  // c's output feeds nothing: dangling too; b feeds only f, which is explicit: no entry.
  EXPECT_TRUE(node_of(doc, id(m_c)).contains(SG::k_dangling_oterms));
  // The one input b feeds belongs to f, so nothing of its output is lost from the document.
  EXPECT_FALSE(node_of(doc, id(m_b)).contains(SG::k_dangling_oterms));
}

TEST_F(EXPORT_TEST, EachVariantWritesItsExpectedDocument) {
  expect_document(SG::filter_and_export_subgraph(set({m_a}), m_netlist.get(), CDB_TRAVERSE::LOCAL), "plain_one_set.json");
  expect_document(SG::filter_and_export_subgraph_with_minimal_closure(set({m_a, m_b}), set({m_a, m_b}), m_netlist.get(),
                                                                      CDB_TRAVERSE::LOCAL),
                  "minimal_closure.json");
  // The null and the second b are deliberate: the stored document fixes what the export makes of
  // both, so a change in how they are handled shows up as a difference.
  const std::vector<CDB_ATOM_NODE*> list = {nullptr, m_b, m_a, m_b};
  // The span only views the list, which must stay alive and unchanged during the call.
  expect_document(SG::filter_and_export_subgraph_with_implied_sublocations(std::span<CDB_ATOM_NODE* const>(list),
                                                                           m_netlist.get(), CDB_TRAVERSE::LOCAL),
                  "implied_sublocations.json");
  // Here c is in both groups and the second group starts with a null, so the stored document also
  // fixes how an atom shared between groups is written.
  expect_document(SG::filter_and_export_subgraph_with_implied_groups({{m_c}, {nullptr, m_a, m_c}}, m_netlist.get(),
                                                                     CDB_TRAVERSE::LOCAL),
                  "implied_groups.json");
}

// Unlike the other exports, this one pulls in no neighbours. Each connection that crosses the
// border of the sets becomes a dangling entry with a generated name on the atom inside.
TEST_F(EXPORT_TEST, MinimalClosureNamesEveryConnectionToTheOutsideOnTheInsideAtom) {
  const boost::json::object doc =
      SG::filter_and_export_subgraph_with_minimal_closure(set({m_a}), set({m_a}), m_netlist.get(), CDB_TRAVERSE::LOCAL);
  // The braces matter: they make a vector holding this one id, where parentheses would make a
  // vector of that many zeros.
  EXPECT_EQ(ids_of(doc, SG::k_node_info, "id"), std::vector<int>{id(m_a)});
  // No connection has both ends at a, so no edge is left over.
  EXPECT_TRUE(doc.at(SG::k_edge_info).as_array().empty());
  const boost::json::object& a = node_of(doc, id(m_a));
  EXPECT_FALSE(a.contains(SG::k_metadata));
  // x -> a is edge 0, a -> f and a -> b follow: names count in edge order.
  const auto& in = a.at(SG::k_dangling_iterms).as_array();
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(in[0].at("name").as_string(), "CUT_GENERATED_NAME_0");
  EXPECT_EQ(in[0].at("type").as_string(), "DB_DATA_A");
  EXPECT_EQ(in[0].at("usage").as_string(), "DB_DATA_A");
  const auto& out = a.at(SG::k_dangling_oterms).as_array();
  // Both entries come from the one output of a, one for the connection to f and one for the
  // connection to b. The plain export would list that output once.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].at("name").as_string(), "CUT_GENERATED_NAME_1");
  EXPECT_EQ(out[1].at("name").as_string(), "CUT_GENERATED_NAME_2");
}

TEST_F(EXPORT_TEST, ImpliedAtomsAreClockBuffersAndTheBoundariesOnTheirWay) {
  // Adds to the fixture's netlist, so the atoms made here can be wired to the ones from SetUp.
  NETLIST_BUILDER b(*m_netlist);
  CDB_ATOM_NODE* clk = b.atom(CDB_ATOM_DRAVON_CLKBUF_ENUM, "clk", {{DB_DATA_IN, 0}}, {{DB_COMB_OUT, 0}});
  CDB_ATOM_NODE* r = b.ff("r");
  b.wire(clk, DB_COMB_OUT, r, DB_CLOCK);
  b.wire(m_c, DB_COMB_OUT, r, DB_DATA_IN);
  // Only r is listed. Its two drivers, clk and c, enter through its clock and data inputs and are
  // told apart by the checks below.
  const std::vector<CDB_ATOM_NODE*> list = {r};
  const boost::json::object doc = SG::filter_and_export_subgraph_with_implied_sublocations(
      std::span<CDB_ATOM_NODE* const>(list), m_netlist.get(), CDB_TRAVERSE::LOCAL);
  // The clock buffer is explicit (no "metadata" mark) but carries no position; c is expanded.
  EXPECT_FALSE(node_of(doc, id(clk)).contains(SG::k_metadata));
  EXPECT_FALSE(node_of(doc, id(clk)).contains(SG::k_metadata_sublocation));
  EXPECT_EQ(node_of(doc, id(m_c)).at(SG::k_metadata).as_string(), SG::k_expanded);
  // r is the first and only atom of the list and gets position 0. Having this member at all is
  // what separates a listed atom from an implied one, which is explicit but lacks it.
  EXPECT_EQ(node_of(doc, id(r)).at(SG::k_metadata_sublocation).as_int64(), 0);
}

TEST_F(EXPORT_TEST, TheWayBackToAClockBufferThroughABlackboxIsImpliedToo) {
  NETLIST_BUILDER b(*m_netlist);
  CDB_ATOM_BLACKBOX* box = b.box("sub", {}, {{DB_COMB_OUT, 0}});
  NETLIST_BUILDER inner = b.child(box, "sub_netlist");
  CDB_ATOM_NODE* clk = inner.atom(CDB_ATOM_DRAVON_CLKBUF_ENUM, "clk", {{DB_DATA_IN, 0}}, {{DB_COMB_OUT, 0}});
  // Ties the buffer to the inner side of the box's output; the wire to r starts from the outer
  // side of the same output. Without both halves, the way back from r's clock would never reach
  // the buffer.
  inner.wire(clk, DB_COMB_OUT, NETLIST_BUILDER::inside(box, DB_COMB_OUT));
  CDB_ATOM_NODE* r = b.ff("r");
  b.wire(box, DB_COMB_OUT, r, DB_CLOCK);
  const std::vector<CDB_ATOM_NODE*> list = {r};
  const boost::json::object doc = SG::filter_and_export_subgraph_with_implied_sublocations(
      std::span<CDB_ATOM_NODE* const>(list), m_netlist.get(), CDB_TRAVERSE::LOCAL);
  // In the netlist's own atoms the blackbox stands between: it is implied (explicit, no position).
  EXPECT_FALSE(node_of(doc, id(box)).contains(SG::k_metadata));
  EXPECT_FALSE(node_of(doc, id(box)).contains(SG::k_metadata_sublocation));
  EXPECT_EQ(node_of(doc, id(r)).at(SG::k_metadata_sublocation).as_int64(), 0);
}

TEST_F(EXPORT_TEST, BitsAndAtomMetadataAreWrittenForExplicitAtoms) {
  m_f->set_bit(CDB_ATOM_BITS_ENUM(4));
  // The export gets no store as an argument and finds this instance by itself, so it must exist,
  // filled, before the export runs.
  A2C_INTERFACE* store = A2C_INTERFACE::create_instance();
  const KSYM ns = KSYM::use_namespace("SUBGRAPH_TEST_KEYS");
  store->set_atom_metadata(*m_f, KSYM::use(ns, "k"), KSYM::use(ns, "v"));
  store->add_term_metadata(m_f->get_input_term_by_type(DB_DATA_IN), KSYM::use(ns, "s1"));
  // Adding keeps the symbol already there, so the input ends up with s1 and s2, written in that
  // order with a space between them.
  store->add_term_metadata(m_f->get_input_term_by_type(DB_DATA_IN), KSYM::use(ns, "s2"));
  const boost::json::object doc = SG::filter_and_export_subgraph(set({m_f}), m_netlist.get(), CDB_TRAVERSE::LOCAL);
  // Destroyed once the document exists and before the checks, so that later tests don't see it.
  // The document owns its texts and stays readable.
  A2C_INTERFACE::destroy_instance();
  const boost::json::object& f = node_of(doc, id(m_f));
  // Whether this kind of atom may have the bit is asked of the atom itself; where it may not, the
  // document is not checked for it.
  if (m_f->bit_is_legal(CDB_ATOM_BITS_ENUM(4))) {
    EXPECT_EQ(f.at(SG::k_atom_bits).at(cdb_atom_bit_text(CDB_ATOM_BITS_ENUM(4))).as_bool(), true);
  }
  EXPECT_EQ(f.at(SG::k_a2c).at("SUBGRAPH_TEST_KEYS::k").as_string(), "SUBGRAPH_TEST_KEYS::v");
  // Every symbol of an input, not only the last.
  EXPECT_EQ(f.at(SG::k_a2c_mapping).at("DB_INPUT_PORT_TYPE::DB_DATA_IN").as_string(), "SUBGRAPH_TEST_KEYS::s1 SUBGRAPH_TEST_KEYS::s2");
  // Logs always come with the data.
  EXPECT_EQ(f.at(SG::k_a2c_logs).as_object().size(), 3u);
  EXPECT_FALSE(node_of(doc, id(m_a)).contains(SG::k_a2c));
}

// The switch set for a scope.
struct SCOPED_SWITCH {
  SCOPED_SWITCH(const char* name, const std::string& value) : m_name(name) { platform::cfg_set_override(name, value); }
  // Clears the override and brings back no earlier value, so two of these for the same name should
  // not be nested. The name is kept as a copy, independent of the caller's pointer.
  ~SCOPED_SWITCH() { platform::cfg_clear_override(m_name); }
  std::string m_name;
};

size_t count_of(const platform::MSG_CAPTURE& capture, MSG_POST_TYPE type) {
  return capture.texts(type).size();
}

// A bar separates groups and a comma separates ids. A single group is written to the plain path,
// several to the path with .0, .1 and so on appended.
TEST_F(EXPORT_TEST, DumpSwitchGroupsAndMalformedValues) {
  struct ROW {
    std::string value;
    std::vector<std::string> files;  // suffixes written
    // Whether any error is expected, not how many.
    bool error;
  };
  const std::string a = std::to_string(id(m_a)), f = std::to_string(id(m_f));
  // With ids 1 and 3, "1||3" is three groups, and the empty middle one still gets its file, .1.
  // "1|" is a single group, because a separator at the end opens no further one. A number may have
  // a space or a plus sign before it and other characters after it, as in " 1x", but "x" and "+-5"
  // have no number to read and are errors.
  const std::vector<ROW> rows = {
      {a + "," + f, {""}, false},
      {a + "|" + f, {".0", ".1"}, false},
      {a + "||" + f, {".0", ".1", ".2"}, false},
      {a + "|", {""}, false},
      {a + ",", {""}, false},
      {" " + a + "x", {""}, false},
      {"", {}, false},
      {"1,,2", {}, true},
      {"x", {}, true},
      {"+-5", {}, true},
      {a + "|99999999999", {}, true},
      // Ids are ints: the ends of the range are ids (naming no atom here), one past them is an error.
      {a + "|2147483647", {".0", ".1"}, false},
      {a + "|-2147483648", {".0", ".1"}, false},
      {a + "|2147483648", {}, true},
      {a + "|-2147483649", {}, true},
      {"+" + a, {""}, false},
  };
  for (const ROW& row : rows) {
    // A new directory for each row, so a file left by an earlier row cannot pass for one written
    // now.
    platform::test::SCOPED_TEMP_DIR run;
    const std::string out = run.path("sub.json");
    SCOPED_SWITCH value(SG::k_dump_atom_ids_switch, row.value);
    // Created just before the dump, so messages from other rows are not counted.
    platform::MSG_CAPTURE capture;
    SG::dump_subgraph(m_netlist.get(), out);
    for (const std::string& suffix : row.files) {
      const std::string text = platform::test::read_all(out + suffix);
      EXPECT_FALSE(text.empty()) << row.value << suffix;
      // Also covers groups that select nothing, such as the empty one and those whose id names no
      // atom: their files must still be valid JSON.
      EXPECT_NO_THROW(boost::json::parse(text)) << row.value;
    }
    // A file that was not written reads as empty text, which is how its absence is recognised.
    EXPECT_EQ(platform::test::read_all(out + (row.files.size() > 1 ? ".0" : "")).empty(), row.files.empty()) << row.value;
    EXPECT_EQ(count_of(capture, MSG_TYPE_ERROR) != 0, row.error) << row.value;
  }
}

TEST_F(EXPORT_TEST, AFileThatCannotBeWrittenIsAWarning) {
  // The switch needs an id here: with an empty value the dump writes no file and would have
  // nothing to fail on.
  SCOPED_SWITCH value(SG::k_dump_atom_ids_switch, std::to_string(id(m_a)));
  platform::MSG_CAPTURE capture;
  // The dump must return normally; an exception would fail the test before the warning is counted.
  SG::dump_subgraph(m_netlist.get(), "/nonexistent-dir/x/sub.json");
  EXPECT_EQ(count_of(capture, MSG_TYPE_WARNING), 1u);
}

TEST_F(EXPORT_TEST, DocumentsReadWithPythonsJson) {
  platform::test::SCOPED_TEMP_DIR dir;
  const std::string path = dir.path("doc.json");
  m_a->set_bit(CDB_ATOM_BITS_ENUM(4));
  // The two sets differ, so f is selected for its inputs only while a is selected for both
  // directions.
  platform::test::write_all(path, SG::document_to_text(SG::filter_and_export_subgraph_with_minimal_closure(
                                      set({m_a, m_f}), set({m_a}), m_netlist.get(), CDB_TRAVERSE::LOCAL)));
  // The path goes in as a quoted argument rather than into the Python source, so no character in
  // it can break the script.
  const auto run = platform::test::run_command("python3 -c 'import json,sys; json.load(open(sys.argv[1]))' " +
                                               platform::test::shell_quote(path));
  // 127 is the shell's code for a command it cannot find. The test is then skipped, as nothing was
  // learned about the document.
  if (run.code == 127) GTEST_SKIP() << "no python3";
  EXPECT_EQ(run.code, 0) << run.output;
}

TEST_F(EXPORT_TEST, DeviceMembersNameFamilyPartAndPlacedExplicitAtoms) {
  const DEV_PART_MANAGER parts;
  const int part = parts.get_typical_part_of(DEV_FAMILY_ENUM(52));
  // Makes the part current until the end of the test. The export takes no device argument, so this
  // is where the family and part members come from.
  platform::SCOPED_CURRENT_DEVICE device(part);
  ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
  const DEV_DIE_INFO* die = device.get()->get_die_info();
  // The count is unsigned: at zero, the subtraction below would wrap to a huge block number.
  ASSERT_GT(die->get_number_of_blocks(), 0u);
  const unsigned block = die->get_number_of_blocks() - 1;
  m_f->set_location(die->get_block(block)->element, block);
  // Placed as well, at the same block, to show that it is being expanded, and not lack of a
  // location, that keeps the position members off a.
  m_a->set_location(die->get_block(block)->element, block);
  const boost::json::object doc = SG::filter_and_export_subgraph(set({m_f}), m_netlist.get(), CDB_TRAVERSE::LOCAL);
  EXPECT_EQ(doc.at(SG::k_metadata_family).as_string(), dstr_get_debug_string(device.get()->get_basic_info()->get_family_enum()));
  EXPECT_EQ(doc.at(SG::k_metadata_part).as_string(), parts.get_name_of(part));
  EXPECT_EQ(node_of(doc, id(m_f)).at(SG::k_metadata_location).as_string(), die->get_location_name(block));
  EXPECT_EQ(node_of(doc, id(m_f)).at(SG::k_metadata_element).as_string(), dsym_dev_element_to_string(die->get_block(block)->element));
  EXPECT_FALSE(node_of(doc, id(m_a)).contains(SG::k_metadata_location));  // expanded
  EXPECT_FALSE(node_of(doc, id(m_b)).contains(SG::k_metadata_location));  // unplaced
  EXPECT_FALSE(node_of(doc, id(m_a)).contains(SG::k_metadata_phys_impl));
  EXPECT_FALSE(node_of(doc, id(m_b)).contains(SG::k_metadata_phys_impl));
}

// A placed explicit atom names the physical implementation of its block: a LAB register, a Zelo
// register at a Zelo site, the default for any other block.
TEST_F(EXPORT_TEST, PlacedAtomsNameTheirBlocksPhysicalImplementation) {
  const DEV_PART_MANAGER parts;
  platform::SCOPED_CURRENT_DEVICE device(parts.get_typical_part_of(DEV_FAMILY_ENUM(52)));
  ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
  const DEV_DIE_INFO* die = device.get()->get_die_info();
  const DEV_LAB_ZELO_SITES* sites = device.get()->get_lab_zelo_sites();
  ASSERT_NE(sites, nullptr);
  const std::vector<unsigned> ffs = die->get_blocks_of_element(platform::dev_element_by_name("FF"));
  const std::vector<unsigned> labs = die->get_blocks_of_element(platform::dev_element_by_name("LAB"));
  ASSERT_FALSE(ffs.empty());
  ASSERT_FALSE(labs.empty());
  // Both start as illegal, so a kind of site the device doesn't have is caught by the assertions
  // after the loop instead of being used as a block number.
  unsigned lab_ff = DEV_ILLEGAL_GLOBAL_ID, zelo_ff = DEV_ILLEGAL_GLOBAL_ID;
  // The conditional picks the variable to assign to, so each one ends up with the last register
  // block of its kind.
  for (unsigned block : ffs) (sites->get_kind(block) == DEV_LAB_ZELO_SITES::k_no_site ? lab_ff : zelo_ff) = block;
  ASSERT_NE(lab_ff, DEV_ILLEGAL_GLOBAL_ID);
  ASSERT_NE(zelo_ff, DEV_ILLEGAL_GLOBAL_ID);
  const struct {
    unsigned block;
    const char* phys_impl;
  } rows[] = {{lab_ff, "LAB_FF"}, {zelo_ff, "ZELO_FF"}, {labs.front(), "DEV_PHYS_IMPL_DEFAULT"}};
  for (const auto& row : rows) {
    // Moves the same atom on each round. Element and block number are taken from the same block so
    // that they agree, and the document is exported anew for each place.
    m_f->set_location(die->get_block(row.block)->element, row.block);
    const boost::json::object doc = SG::filter_and_export_subgraph(set({m_f}), m_netlist.get(), CDB_TRAVERSE::LOCAL);
    EXPECT_EQ(node_of(doc, id(m_f)).at(SG::k_metadata_phys_impl).as_string(), row.phys_impl) << row.block;
  }
}

}  // namespace
}  // namespace cut_subgraph_test
