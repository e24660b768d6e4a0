// Subgraph import for tests: a whole netlist exported and imported again compares equal to its
// source, every annotation comes back, and malformed documents are errors naming their place.

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "cut_compare_atoms.h"
#include "cut_lcell_util.h"
#include "platform/catalog/cga_translators.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/netlist/a2c_interface.h"
#include "platform/netlist/cdb_atom_factory.h"
#include "subgraph_fixture.h"
#include "tests/support/internal_errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace cut_subgraph_test {
namespace {

using platform::test::NETLIST_BUILDER;

// Fixture for the import tests, with three ways in. round_trip exports a whole built netlist and
// imports the result, import_error feeds a document text through parsing and import and returns
// the error text, and import_into_design imports a single node below a fresh name space. The round
// trip and the error helper use a netlist of the base fixture as parent, so those names land in
// the fixture's name space, whose root is "top".
class IMPORT_TEST : public SUBGRAPH_TEST {
 protected:
  // The atom-metadata store is one shared instance, so it is destroyed after each test. Otherwise
  // symbols attached by one test would still be there for the next, and tests that count the
  // store's entries from zero would fail.
  void TearDown() override { A2C_INTERFACE::destroy_instance(); }

  // Every atom of the netlist, exported and imported under a parent in the same name space.
  std::unique_ptr<CDB_ATOM_NETLIST> round_trip(CDB_ATOM_NETLIST* source) {
    // The export is given ids, not atoms, so the set is filled from a walk over the source. An
    // atom missing from the set would be missing from the document too, and its twin would be
    // null.
    SG::ATOM_ID_SET all;
    for (const CDB_ATOM_NODE* atom : source->nodes(CDB_TRAVERSE::LOCAL)) all.insert(static_cast<int>(atom->get_id()));
    const boost::json::object doc = SG::filter_and_export_subgraph(all, source, CDB_TRAVERSE::LOCAL);
    // The text is kept in a member before it is parsed, so that a test can print it when a check
    // fails, and compare a later export with it. Going through text also covers the writer and the
    // parser, not just the JSON objects in memory.
    m_text = SG::document_to_text(doc);
    const boost::json::value back = SG::parse_document(m_text);
    // This parent is local and is gone when the function returns, so the netlist handed back
    // outlives it. The atoms' names can still be read afterwards, because they belong to the
    // shared name space and not to the parent.
    auto parent = netlist("parent");
    return std::unique_ptr<CDB_ATOM_NETLIST>(
        SG::import_subgraph_for_test(back.as_object(), DEV_FAMILY_ENUM(52), parent.get()));
  }
  static std::string name_of(const CDB_ATOM_NODE* atom) {
    std::string text;
    atom->append_name_to(text);
    return text;
  }
  // Works because the import keeps the node ids of the document: an atom and its copy have the
  // same id in their two netlists. Gives null when the id was not imported, which one test uses to
  // show that an atom was left out.
  static CDB_ATOM_NODE* twin(const CDB_ATOM_NETLIST& imported, const CDB_ATOM_NODE* atom) {
    return imported.get_atom_by_id(atom->get_id());
  }
  // The error text of importing a document text; empty when it imports.
  std::string import_error(const std::string& text) {
    // Parsing and importing are both inside the try, so an error of either stage is returned as
    // text. Just SUBGRAPH_ERROR is caught; another exception escapes and fails the test instead of
    // passing for a refused document.
    try {
      const boost::json::value doc = SG::parse_document(text);
      auto parent = netlist("parent");
      // Declared after the parent, so it is destroyed before it. The netlist is thrown away at
      // once: what counts here is whether the import throws.
      std::unique_ptr<CDB_ATOM_NETLIST> n(SG::import_subgraph_for_test(doc.as_object(), DEV_FAMILY_ENUM(52), parent.get()));
    } catch (const SG::SUBGRAPH_ERROR& e) {
      return e.what();
    }
    return {};
  }

  // One node imported below a name space of its own, whose root is "design": the netlist, or null
  // with *error set when the document is refused. The last netlist must be gone before the next call.
  std::unique_ptr<CDB_ATOM_NETLIST> import_into_design(const boost::json::object& node, std::string* error) {
    // The order matters. The old parent points to a name space of the old name manager, so it goes
    // before the manager is replaced on the next line. The atoms of an earlier result have names
    // in that manager too, which is why that netlist must already be gone.
    m_design_parent.reset();
    m_design_names = std::make_unique<HDB_NAME_MGR>();
    m_design_parent = std::make_unique<CDB_ATOM_NETLIST>("parent");
    m_design_parent->set_namespace(m_design_names->create_namespace("design"));
    // The edge list is written although it is empty, because a document without an "edge-info"
    // member is refused before its nodes could be tested.
    const boost::json::object doc{{"node-info", boost::json::array{node}}, {"edge-info", boost::json::array{}}};
    try {
      return std::unique_ptr<CDB_ATOM_NETLIST>(SG::import_subgraph_for_test(doc, DEV_FAMILY_ENUM(52), m_design_parent.get()));
    } catch (const SG::SUBGRAPH_ERROR& e) {
      *error = e.what();
      return nullptr;
    }
  }

  std::string m_text;
  // Declared before m_design_parent, so it is destroyed after it: members go in reverse order, and
  // the parent refers to a name space this manager owns.
  std::unique_ptr<HDB_NAME_MGR> m_design_names;
  std::unique_ptr<CDB_ATOM_NETLIST> m_design_parent;
};

// Builds one netlist that carries as many kinds of annotation as possible, sends it through
// round_trip, and then checks it twice: atom by atom with the general comparison, and piece by
// piece for the parts whose loss should be reported on their own.
TEST_F(IMPORT_TEST, AnExportedNetlistImportsEqualUnderTheParameterComparison) {
  auto source = netlist("source");
  NETLIST_BUILDER b(*source);
  // LUT masks of every width, each a function of all its inputs.
  std::vector<CDB_ATOM_NODE*> luts;
  // Indexed by the LUT's width, so masks[0] is a placeholder that the loop, starting at 1, does
  // not read. A LUT of w inputs has 2^w mask bits: three inputs take the 8 bits of 0x96, and six
  // fill the whole 64-bit word.
  const uint64_t masks[] = {0x1, 0x2, 0x6, 0x96, 0x6996, 0x96696996, 0x6996966996696996};
  for (unsigned w = 1; w <= 6; ++w) {
    CDB_ATOM_NODE* lut = b.lut("lut" + std::to_string(w), w);
    CUT_LCELL_UTIL::set_lutmask(lut, CDB_LUTMASK(w, masks[w]), false);
    luts.push_back(lut);
  }
  CDB_ATOM_NODE* f = b.ff("f");
  CDB_ATOM_NODE* g = b.ff("g");
  // luts[i] has i + 1 inputs. So luts[2] is the three-input LUT, with A wired and B tied high, and
  // luts[3] has four inputs, enough for a tie on C. Wired, tied and idle inputs then occur side by
  // side in one netlist.
  b.wire(luts[0], DB_COMB_OUT, f, DB_DATA_IN);
  b.wire(f, DB_REG_OUT, luts[2], DB_DATA_A);
  b.wire(luts[5], DB_COMB_OUT, g, DB_CLOCK);
  b.vcc(luts[2], DB_DATA_B);
  b.gnd(luts[3], DB_DATA_C);
  b.gnd(g, DB_CLEAR);
  // The inverted input is one that a connection drives, so the import has to put the inversion on
  // the terminal its edge makes and not on a second one.
  f->get_input_term_by_type(DB_DATA_IN)->set_inverted(true);
  // Attribute kinds on the flip-flops.
  const int uint_id = persistent_id(platform::CGA_KIND_UINT);
  const int string_id = persistent_id(platform::CGA_KIND_STRING);
  const int bitvec_id = persistent_id(platform::CGA_KIND_BITVEC);
  const int int_2d_id = persistent_id(platform::CGA_KIND_INT_2D);
  const int time_id = persistent_id(platform::CGA_KIND_TIME);
  // 4294967295 is the largest 32-bit unsigned value; a path through a signed int would turn it
  // into -1 or refuse it.
  ASSERT_TRUE(cga()->set_uint_data(f, CGA_UINT_DATA_ENUM(uint_id), 4294967295u));
  // Leading and trailing blanks, an inner blank and a bar: trimming the text or splitting it at a
  // separator would change it.
  ASSERT_TRUE(cga()->set_string_data(g, CGA_STRING_DATA_ENUM(string_id), " a b|c "));
  // The bits 1011 read backwards are 1101, so a reversed bit order shows up as a difference.
  ASSERT_TRUE(cga()->set_bitvec_data(f, CGA_BITVEC_DATA_ENUM(bitvec_id), std::vector<bool>{true, false, true, true}));
  // Rows of different lengths, an empty one between two filled ones, and a negative number. A
  // format that drops empty rows or assumes a rectangle would not give this table back.
  ASSERT_TRUE(cga()->set_int_2d(g, CGA_INT_2D_DATA_ENUM(int_2d_id), {{1, -2}, {}, {3}}));
  // One third of a nanosecond has no finite decimal form, so the value comes back equal only if
  // the fraction itself is written.
  ASSERT_TRUE(cga()->set_time_data(f, CGA_TIME_DATA_ENUM(time_id), BIG_TIME(BIG_FRACTION(1, 3), BIG_TIME::UNIT_NS)));
  // An enum attribute with a value enum.
  for (int id = 0; id < platform::cga_kind_size(platform::CGA_KIND_ENUM); ++id) {
    // Takes the first persistent enum attribute that has a value enum, has a text for value 1 and
    // can be set on g. The search is needed because which attributes an atom accepts depends on
    // the catalog; if none fits, the test goes on without one.
    if (!cga_is_enum_persistent(CGA_ENUM_DATA_ENUM(id)) || platform::cga_value_enum_name(platform::CGA_KIND_ENUM, id) == nullptr) continue;
    std::string text;
    if (astr_get_enum_data_debug_string(CGA_ENUM_DATA_ENUM(id), 1, &text) &&
        cga()->set_enum_data(g, CGA_ENUM_DATA_ENUM(id), 1)) {
      break;
    }
  }
  if (g->bit_is_legal(CDB_ATOM_BITS_ENUM(4))) g->set_bit(CDB_ATOM_BITS_ENUM(4));
  // The store has to exist before the export, since the symbols are attached to the source's atoms
  // and terminals here and read from the store when the document is written. The imported copies
  // get entries of their own in the same store.
  A2C_INTERFACE* store = A2C_INTERFACE::create_instance();
  const KSYM ns = KSYM::use_namespace("SUBGRAPH_IMPORT_TEST");
  store->set_atom_metadata(*f, KSYM::use(ns, "key"), KSYM::use(ns, "value"));
  // Two symbols on one terminal, added as a and then b. The check further down compares a vector,
  // so their order must survive as well as their number.
  store->add_term_metadata(f->get_input_term_by_type(DB_DATA_IN), KSYM::use(ns, "a"));
  store->add_term_metadata(f->get_input_term_by_type(DB_DATA_IN), KSYM::use(ns, "b"));
  store->add_term_metadata(f->get_output_term_by_type(DB_REG_OUT), KSYM::use(ns, "c"));
  // Terminals of higher indices are named with their index ("[1]", "[12]").
  CDB_ATOM_NODE* ram = b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "ram", {{DB_PORT_A_ADDRESS, 1}, {DB_PORT_A_ADDRESS, 12}},
                              {{DB_PORT_B_DATA_OUT, 10}});
  // The last two arguments are the indices of the output and of the input. One output drives the
  // address inputs 1 and 12, so the connections, too, must keep a one-digit and a two-digit index
  // apart.
  b.wire(f, DB_REG_OUT, ram, DB_PORT_A_ADDRESS, 0, 1);
  b.wire(f, DB_REG_OUT, ram, DB_PORT_A_ADDRESS, 0, 12);
  store->add_term_metadata(ram->get_input_term_by_type(DB_PORT_A_ADDRESS, 1), KSYM::use(ns, "a1"));
  store->add_term_metadata(ram->get_input_term_by_type(DB_PORT_A_ADDRESS, 12), KSYM::use(ns, "a12"));
  store->add_term_metadata(ram->get_output_term_by_type(DB_PORT_B_DATA_OUT, 10), KSYM::use(ns, "q10"));

  const auto imported = round_trip(source.get());
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->size(CDB_TRAVERSE::LOCAL), source->size(CDB_TRAVERSE::LOCAL));
  const CUT_COMPARE_ATOMS compare;
  for (CDB_ATOM_NODE* atom : source->nodes(CDB_TRAVERSE::LOCAL)) {
    CDB_ATOM_NODE* other = twin(*imported, atom);
    // An assertion rather than an expectation, because the comparison below is given both
    // pointers.
    ASSERT_NE(other, nullptr) << atom->get_id();
    std::vector<CDB_ATOM_NODE*> pair = {atom, other};
    EXPECT_TRUE(compare.are_atoms_equivalent(pair, CUT_COMPARE_CHECK_PARAMETERS, nullptr)) << name_of(atom) << "\n" << m_text;
    // Imported into the source's own name space, the written path leads back to the very name.
    ASSERT_NE(other->get_instance_name(), nullptr);
    EXPECT_EQ(other->get_instance_name(), atom->get_instance_name());
    EXPECT_EQ(other->get_bits(), atom->get_bits());
  }
  // The masks keep their widths.
  for (const CDB_ATOM_NODE* lut : luts) {
    unsigned a = 0, b2 = 0;
    uint64_t ma = 0, mb = 0;
    // Width and mask are read together, because the number alone would not show a lost width: 0x6
    // is the same value in a mask of 4 bits and in one of 8.
    ASSERT_TRUE(cga()->get_lutmask_data(lut, CGA_LUTMASK_LUT_MASK, &a, &ma));
    ASSERT_TRUE(cga()->get_lutmask_data(twin(*imported, lut), CGA_LUTMASK_LUT_MASK, &b2, &mb));
    EXPECT_EQ(b2, a) << name_of(lut);
    EXPECT_EQ(mb, ma) << name_of(lut);
  }
  // Ties, inversions and connections.
  EXPECT_TRUE(twin(*imported, luts[2])->get_input_term_by_type(DB_DATA_B)->is_vcc());
  EXPECT_TRUE(twin(*imported, luts[3])->get_input_term_by_type(DB_DATA_C)->is_gnd());
  EXPECT_TRUE(twin(*imported, g)->get_input_term_by_type(DB_CLEAR)->is_gnd());
  EXPECT_TRUE(twin(*imported, f)->get_input_term_by_type(DB_DATA_IN)->is_inverted());
  // Compares pointers, so the driver has to be the imported copy of the LUT. A terminal still
  // connected to the source netlist's LUT would fail here although names and ids agree.
  EXPECT_EQ(twin(*imported, f)->get_input_term_by_type(DB_DATA_IN)->get_source()->get_my_node(), twin(*imported, luts[0]));
  // Atom metadata, every symbol of a terminal.
  CDB_ATOM_NODE* f2 = twin(*imported, f);
  EXPECT_EQ(store->get_atom_metadata(*f2, KSYM::use(ns, "key")), KSYM::use(ns, "value"));
  EXPECT_EQ(store->get_term_metadata(f2->get_input_term_by_type(DB_DATA_IN)),
            (std::vector<KSYM>{KSYM::use(ns, "a"), KSYM::use(ns, "b")}));
  EXPECT_EQ(store->get_term_metadata(f2->get_output_term_by_type(DB_REG_OUT)), std::vector<KSYM>{KSYM::use(ns, "c")});
  CDB_ATOM_NODE* ram2 = twin(*imported, ram);
  ASSERT_NE(ram2, nullptr);
  EXPECT_EQ(store->get_term_metadata(ram2->get_input_term_by_type(DB_PORT_A_ADDRESS, 1)), std::vector<KSYM>{KSYM::use(ns, "a1")});
  EXPECT_EQ(store->get_term_metadata(ram2->get_input_term_by_type(DB_PORT_A_ADDRESS, 12)),
            std::vector<KSYM>{KSYM::use(ns, "a12")});
  EXPECT_EQ(store->get_term_metadata(ram2->get_output_term_by_type(DB_PORT_B_DATA_OUT, 10)),
            std::vector<KSYM>{KSYM::use(ns, "q10")});
}

TEST_F(IMPORT_TEST, DynamicAtomsKeepTheirTypeAndParameters) {
  // The type is registered at run time and its atom type is taken from the registration, so this
  // has to come before the atom is made. The type stays registered for the import, which has to
  // find the same one again from the document.
  const CVE_DODIWYG_TYPE primitive = platform::wys_register_dynamic("subgraph_test_dynamic", "iopll");
  const CDB_ATOM_TYPE type = platform::wys_dynamic_atom_type(primitive);
  auto source = netlist("source");
  CDB_ATOM_DYNAMIC* dyn = source->create_dynamic(type, "dyn", {{DB_DATA_IN, 0}}, {{DB_COMB_OUT, 0}});
  ASSERT_TRUE(dyn->is_pure_dynamic());
  // Parameters of a dynamic atom are pairs of symbols, not numbered catalog attributes, so they
  // are set and compared through the atom itself and not through cga().
  dyn->set_enum_parameter_value(CGA_PARAM_SYMBOL::use("MODE"), CGA_ENUM_VALUE_SYMBOL::use("FAST"));
  dyn->set_enum_parameter_value(CGA_PARAM_SYMBOL::use("WIDTH_KIND"), CGA_ENUM_VALUE_SYMBOL::use("WIDE"));
  const auto imported = round_trip(source.get());
  const CDB_ATOM_NODE* other = twin(*imported, dyn);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->get_atom_type(), type);
  // Asserted before the cast in the next line, which is meant for atoms of this kind.
  ASSERT_TRUE(other->is_pure_dynamic()) << m_text;
  EXPECT_EQ(other->cast_to_dynamic()->get_enum_parameters(), dyn->get_enum_parameters());
}

TEST_F(IMPORT_TEST, NamesDanglingTerminalsAndGeneratedOutputNames) {
  auto source = netlist("source");
  NETLIST_BUILDER b(*source);
  // The name has two levels and a leaf with a dot and brackets. It must come back as the same name
  // object, so none of these characters may be replaced on the way.
  CDB_ATOM_NODE* a = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "top|a.b[1]", {{DB_DATA_A, 0}},
                            {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}});
  CDB_ATOM_NODE* f = b.ff("f");
  b.wire(a, DB_COMB_OUT, f, DB_DATA_IN);
  // a minimal closure of a alone: its connection to f becomes a dangling output.
  const boost::json::object doc = SG::filter_and_export_subgraph_with_minimal_closure(
      {static_cast<int>(a->get_id())}, {static_cast<int>(a->get_id())}, source.get(), CDB_TRAVERSE::LOCAL);
  auto parent = netlist("parent");
  std::unique_ptr<CDB_ATOM_NETLIST> imported(SG::import_subgraph_for_test(doc, DEV_FAMILY_ENUM(52), parent.get()));
  const CDB_ATOM_NODE* a2 = twin(*imported, a);
  ASSERT_NE(a2, nullptr);
  // f was not among the exported ids. What is left of the connection is an entry for a's output,
  // not a node for f.
  EXPECT_EQ(twin(*imported, f), nullptr);
  ASSERT_NE(a2->get_instance_name(), nullptr);
  EXPECT_EQ(a2->get_instance_name(), a->get_instance_name());
  // All three outputs are back; none drives anything, so each has a generated name.
  std::vector<std::string> names;
  for (DB_OUTPUT_PORT_TYPE port : {DB_COMB_OUT, DB_SUM_OUT, DB_CARRY_OUT}) {
    const CDB_ATOM_OTERM* t = a2->get_output_term_by_type(port);
    ASSERT_NE(t, nullptr) << port;
    ASSERT_NE(t->get_instance_name(), nullptr);
    names.push_back(t->get_instance_name()->get_name());
  }
  // Sorted, so this test fixes which three names are generated but not which output gets which.
  // The order is checked in the test on the names of dangling outputs.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CUT_GENERATED_NAME_0", "CUT_GENERATED_NAME_1", "CUT_GENERATED_NAME_2"}));
  // Each of the characters | . [ ] and blank becomes one underscore and runs are not merged, so "]
  // " before the d turns into two. Different texts can therefore give the same result, such as
  // "a|b" and "a.b".
  EXPECT_EQ(SG::sanitize_name("a|b.c[1] d"), "a_b_c_1__d");
}

// A netlist file may name an atom with a text the name tree refuses (or any text below a blackbox
// whose name it refused): the export writes the empty "metadata name" and the empty name for its
// dangling output, and the import leaves the atom and its outputs without names, beside named atoms
// that keep theirs.
TEST_F(IMPORT_TEST, AnAtomWithoutAnInstanceNameTravelsWithoutOne) {
  auto source = netlist("source");
  NETLIST_BUILDER b(*source);
  // The box's own name holds a character the name tree refuses, so the box has no name. An atom
  // inside it stays unnamed as well, although its leaf "r" would be accepted at the top.
  CDB_ATOM_BLACKBOX* box = b.box("b\x7f", {}, {});
  NETLIST_BUILDER inside = b.child(box, "inside");
  // The unnamed rows cover different causes: an empty text, a DEL character, a tab, an empty level
  // in the path, and a good leaf below an unnamed box. The named row shows that its neighbours do
  // not disturb it.
  const struct {
    CDB_ATOM_NODE* atom;
    bool named;
  } rows[] = {
      {b.lut("named", 1), true}, {b.lut("", 1), false},     {b.lut("r\x7f", 1), false},
      {b.lut("r\t", 1), false},  {b.lut("a||r", 1), false}, {inside.lut("r", 1), false},
  };
  SG::ATOM_ID_SET ids;
  for (const auto& row : rows) ids.insert(static_cast<int>(row.atom->get_id()));
  // The walk is flattened because one of the atoms lives in the box's child netlist; the import
  // puts them side by side in a single netlist, where twin finds each by its id.
  const boost::json::object doc = SG::filter_and_export_subgraph(ids, source.get(), CDB_TRAVERSE::FLATTEN);
  auto parent = netlist("parent");
  std::unique_ptr<CDB_ATOM_NETLIST> imported(
      SG::import_subgraph_for_test(doc, DEV_FAMILY_ENUM(52), parent.get()));
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.atom->get_string_hpath()));
    // Checks the source first. If the name tree began to accept one of these texts, the row would
    // fail here and not look like a fault of export or import.
    ASSERT_EQ(row.atom->get_instance_name() != nullptr, row.named);
    const boost::json::object* node = nullptr;
    for (const boost::json::value& v : doc.at(SG::k_node_info).as_array()) {
      if (v.at("id").as_int64() == row.atom->get_id()) node = &v.as_object();
    }
    ASSERT_NE(node, nullptr);
    // "top" is the leaf of the root of the fixture's name space; the written path starts with it.
    EXPECT_EQ(node->at(SG::k_metadata_name).as_string(), row.named ? "top|named" : "");
    const boost::json::array& dangling = node->at(SG::k_dangling_oterms).as_array();
    ASSERT_EQ(dangling.size(), 1u);
    // Empty for the named atom too, since its idle output was given no name of its own. After the
    // import the two cases part: an unnamed atom's output stays unnamed, because there is no atom
    // name to put a generated one below.
    EXPECT_EQ(dangling[0].at("name").as_string(), "");
    const CDB_ATOM_NODE* back = twin(*imported, row.atom);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_instance_name() != nullptr, row.named);
    if (!row.named) EXPECT_EQ(back->get_output_term_by_type(DB_COMB_OUT)->get_instance_name(), nullptr);
  }
}

TEST_F(IMPORT_TEST, APreferredOutputThatDrivesTakesItsAtomsName) {
  auto source = netlist("source");
  NETLIST_BUILDER b(*source);
  CDB_ATOM_NODE* a = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "top|a", {{DB_DATA_A, 0}},
                            {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}});
  CDB_ATOM_NODE* f = b.ff("f");
  b.wire(a, DB_COMB_OUT, f, DB_DATA_IN);
  std::unique_ptr<CDB_ATOM_NETLIST> imported = round_trip(source.get());
  const CDB_ATOM_NODE* a2 = twin(*imported, a);
  ASSERT_NE(a2, nullptr) << m_text;
  ASSERT_NE(a2->get_instance_name(), nullptr);
  const CDB_ATOM_OTERM* preferred = const_cast<CDB_ATOM_NODE*>(a2)->get_preferred_oterm();
  ASSERT_NE(preferred, nullptr);
  // The premise of the test. An output without fan-out would be treated as idle, and the check of
  // its name below would then mean nothing.
  ASSERT_TRUE(preferred->has_fanout(CDB_TRAVERSE::FLATTEN)) << m_text;
  // The output that drives carries the atom's own name; the idle ones get generated names.
  EXPECT_EQ(preferred->get_instance_name(), a2->get_instance_name());
  for (DB_OUTPUT_PORT_TYPE port : {DB_SUM_OUT, DB_CARRY_OUT}) {
    const CDB_ATOM_OTERM* t = a2->get_output_term_by_type(port);
    // An output may be absent or may be the preferred one itself; neither says anything about idle
    // outputs, so both are passed over.
    if (t == nullptr || t == preferred) continue;
    EXPECT_NE(t->get_instance_name(), a2->get_instance_name()) << port;
  }
}

TEST_F(IMPORT_TEST, LocationsComeBackWithACurrentDevice) {
  const DEV_PART_MANAGER parts;
  // The device is current for the whole test because both directions need it: the export writes
  // the part and family, and the import looks the location up on the die.
  platform::SCOPED_CURRENT_DEVICE device(parts.get_typical_part_of(DEV_FAMILY_ENUM(52)));
  ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
  const DEV_DIE_INFO* die = device.get()->get_die_info();
  // A block from the middle of the die, so that an index that got lost and became zero would not
  // pass by chance.
  const unsigned block = die->get_number_of_blocks() / 2;
  auto source = netlist("source");
  NETLIST_BUILDER b(*source);
  CDB_ATOM_NODE* f = b.ff("f");
  f->set_location(die->get_block(block)->element, block);
  const auto imported = round_trip(source.get());
  EXPECT_EQ(twin(*imported, f)->get_location_index(), block);
  EXPECT_EQ(twin(*imported, f)->get_location_element(), die->get_block(block)->element);
  EXPECT_EQ(SG::get_part_enum_from_metadata(SG::parse_document(m_text).as_object()), device.get()->get_basic_info()->get_part_enum());
  EXPECT_EQ(SG::get_family_enum_from_metadata(SG::parse_document(m_text).as_object()),
            device.get()->get_basic_info()->get_family_enum());
}

TEST_F(IMPORT_TEST, MetadataHelpers) {
  // A missing member is not an error: the family then reads as 0 and the part as the invalid part.
  // An unknown name is an error, as the table below shows.
  EXPECT_EQ(SG::get_family_enum_from_metadata(boost::json::object{}), DEV_FAMILY_ENUM(0));
  EXPECT_EQ(SG::get_part_enum_from_metadata(boost::json::object{}), DEV_PART_INVALID);
  EXPECT_EQ(SG::get_subloc_from_string("LAB_X12_Y34_N5"), 5);
  // The first group of X, Y and N decides, so this gives 0 from "_X1_Y2_N0" and not 9 from the
  // group at the end. Text before and after that group is allowed.
  EXPECT_EQ(SG::get_subloc_from_string("x_X1_Y2_N0_X3_Y4_N9"), 0);
  // A text without the N part is an internal error, not a SUBGRAPH_ERROR, so a handler written for
  // refused documents does not see it.
  EXPECT_EQ(platform::test::internal_error_text([] { SG::get_subloc_from_string("LAB_X12_Y34"); }),
            "Location string did not match regex expression");
  // The sub-location is an int: the largest reads, one more is the conversion's range error.
  EXPECT_EQ(SG::get_subloc_from_string("LAB_X1_Y1_N2147483647"), 2147483647);
  EXPECT_THROW(SG::get_subloc_from_string("LAB_X1_Y1_N2147483648"), std::out_of_range);
  // A family or part the document names that the device data does not know is an error.
  const struct {
    const char* key;
    const char* value;
    const char* error;
  } table[] = {
      {"metadata family", "DEV_FAMILY_NOPE", "metadata family: \"DEV_FAMILY_NOPE\" names no family"},
      {"metadata part", "NOPE-1", "metadata part: \"NOPE-1\" names no part"},
  };
  for (const auto& row : table) {
    const boost::json::object doc{{row.key, row.value}};
    try {
      // The key is wrapped in a string_view because comparing two const char pointers would
      // compare addresses, not text.
      if (std::string_view(row.key) == "metadata family") {
        SG::get_family_enum_from_metadata(doc);
      } else {
        SG::get_part_enum_from_metadata(doc);
      }
      // Reached when the call returned normally. Without it a name that is wrongly accepted would
      // let the row pass in silence.
      ADD_FAILURE() << row.value << " was taken";
    } catch (const SG::SUBGRAPH_ERROR& e) {
      EXPECT_EQ(std::string(e.what()), row.error);
    }
  }
}

// Every malformed document is an error naming where it went wrong; none gets further.
TEST_F(IMPORT_TEST, MalformedDocumentsAreErrorsNamingTheirPlace) {
  // The edge list most rows share: one connection from node 0 to the data input of node 1. A row
  // built with doc is therefore complete apart from the fault it introduces, and a second node
  // that does not have id 1 is itself a fault.
  const std::string two = R"("edge-info": [{"id": 0, "source-id": 0, "target-id": 1, "data": "DB_COMB_OUT 0 DB_DATA_IN 0 DB_DATA_IN"}])";
  const auto doc = [&](const std::string& n0, const std::string& n1 = R"({"id": 1, "data": "FF"})") {
    return R"({"node-info": [)" + n0 + ", " + n1 + "], " + two + "}";
  };
  struct ROW {
    std::string text;
    std::string message;
  };
  // A message is looked for as a part of the error text, so a row may give just the telling words
  // or also the place in front. The row with id 99999999 shows an order: the edge to the absent
  // node 1 is reported, although that id alone would be above the largest a test netlist takes.
  // Ends of edges are thus resolved before the netlist's size limit is applied.
  const std::vector<ROW> rows = {
      {R"({"node-info": []})", "member \"edge-info\" not found"},
      {doc(R"({"id": 0, "data": "LCELL_COMB NO_SUCH_TYPE"})"), "node-info[0].data: \"NO_SUCH_TYPE\" is not the name of an atom type"},
      {doc(R"({"id": 0, "data": "LCELL_COMB CDB_ATOM_DRAVON_FF_ENUM"})"), "cannot be made for its basic type"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "DB_NOPE DB_DATA_A 0"})"), "node-info[0].metadata is_vcc: \"DB_NOPE\" names no port"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "DB_DATA_A DB_DATA_A"})"), "labels are three words each"},
      // A port text longer than any port name, and numbers: only a value the tables do not name
      // reads as a number, without leading zeros, below the empty slot's mark.
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": ")" + std::string(100, 'D') + R"( DB_DATA_A 0"})"),
       "\"" + std::string(100, 'D') + "\" names no port"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "65535 65535 0"})"), "\"65535\" names no port"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "060000 60000 0"})"), "\"060000\" names no port"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": ")" + std::to_string(static_cast<int>(DB_DATA_A)) +
           R"( DB_DATA_A 0"})"),
       "\"" + std::to_string(static_cast<int>(DB_DATA_A)) + "\" names no port"},
      // A port enum's size (21652 input port kinds, 24808 output port kinds) stands for "any port";
      // the number below it names a port (read by its name only), the one above is a port of its own.
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "21651 DB_DATA_A 0"})"), "\"21651\" names no port"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "21652 DB_DATA_A 0"})"), "\"21652\" names no port"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "DB_DATA_A 21652 0"})"), "\"21652\" names no port"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata dangling-oterms": [{"type": "24807"}]})"), "\"24807\" names no port"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata dangling-oterms": [{"type": "24808"}]})"), "\"24808\" names no port"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": 3})"), "node-info[0].metadata is_vcc: expected a string"},
      // A label's literal index is a 16-bit decimal as written: no leading zero, nothing else.
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "DB_DATA_B DB_DATA_B 01"})"),
       "literal index \"01\" is not a 16-bit unsigned decimal"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "DB_DATA_B DB_DATA_B x"})"),
       "literal index \"x\" is not a 16-bit unsigned decimal"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "DB_DATA_B DB_DATA_B 65536"})"),
       "literal index \"65536\" is not a 16-bit unsigned decimal"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "DB_DATA_B DB_DATA_B 1x"})"),
       "literal index \"1x\" is not a 16-bit unsigned decimal"},
      // The index of a mapped terminal: bracketed from 1 on, a decimal as above.
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata a2c_mapping": {"DB_INPUT_PORT_TYPE::DB_DATA_B[0]": "K::a"}})"),
       "index 0 is written without brackets"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata a2c_mapping": {"DB_INPUT_PORT_TYPE::DB_DATA_B[]": "K::a"}})"),
       "literal index \"\" is not a 16-bit unsigned decimal"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata a2c_mapping": {"DB_INPUT_PORT_TYPE::DB_DATA_B[65536]": "K::a"}})"),
       "literal index \"65536\" is not a 16-bit unsigned decimal"},
      // Node ids are whole numbers from 0 to 2147483646, whatever JSON number form they take.
      {R"({"node-info": [{"id": true, "data": "FF"}], "edge-info": []})", "node-info[0].id: expected a whole number, found a boolean"},
      {R"({"node-info": [{"id": 1.5, "data": "FF"}], "edge-info": []})", "node-info[0].id: id 1.5E0 is not a whole number"},
      {R"({"node-info": [{"id": -1, "data": "FF"}], "edge-info": []})", "node-info[0].id: id -1 is out of range (0 to 2147483646)"},
      {R"({"node-info": [{"id": -1.0, "data": "FF"}], "edge-info": []})", "is out of range (0 to 2147483646)"},
      {R"({"node-info": [{"id": 2147483647, "data": "FF"}], "edge-info": []})", "id 2147483647 is out of range"},
      {R"({"node-info": [{"id": 3E9, "data": "FF"}], "edge-info": []})", "is out of range (0 to 2147483646)"},
      {R"({"node-info": [{"id": 18446744073709551615, "data": "FF"}], "edge-info": []})", "id 18446744073709551615 is out of range"},
      {R"({"node-info": [{"id": 2147483646, "data": "FF"}], "edge-info": []})", "above the largest id a test netlist takes"},
      {R"({"node-info": [{"id": 16777216, "data": "FF"}], "edge-info": []})", "above the largest id a test netlist takes"},
      // Edge indices are 16-bit decimals.
      {R"({"node-info": [{"id": 0, "data": "LCELL_COMB"}, {"id": 1, "data": "FF"}], "edge-info": [)"
       R"({"id": 0, "source-id": 0, "target-id": 1, "data": "DB_COMB_OUT x DB_DATA_IN 0 DB_DATA_IN"}]})",
       "source index \"x\" is not a 16-bit unsigned decimal"},
      {R"({"node-info": [{"id": 0, "data": "LCELL_COMB"}, {"id": 1, "data": "FF"}], "edge-info": [)"
       R"({"id": 0, "source-id": 0, "target-id": 1, "data": "DB_COMB_OUT 0 DB_DATA_IN 65536 DB_DATA_IN"}]})",
       "sink index \"65536\" is not a 16-bit unsigned decimal"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_global": "DB_DATA_A DB_DATA_A 0 DB_DATA_B DB_DATA_B 0", "metadata global_type": "GLOBAL_1"})"),
       "1 global kinds for 2 global inputs"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_global": "DB_DATA_A DB_DATA_A 0", "metadata global_type": "BLUE"})"),
       "\"BLUE\" names no global kind"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata dangling-iterms": [{"type": "DB_DATA_B"}]})"), "member \"usage\" not found"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata dangling-iterms": [{"usage": "DB_DATA_B"}]})"), "member \"type\" not found"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata dangling-oterms": [{"type": "DB_DATA_B"}]})"), "\"DB_DATA_B\" names no port"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata dangling-oterms": [{"type": "DB_SUM_OUT", "literal_index": -1}]})"),
       "expected a whole number from 0 to 65535"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata dangling-oterms": [{"type": "DB_SUM_OUT", "literal_index": 65536}]})"),
       "expected a whole number from 0 to 65535"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata dangling-oterms": [{"type": "DB_SUM_OUT", "literal_index": 1.5}]})"),
       "expected a whole number from 0 to 65535"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata dangling-oterms": {}})"), "expected an array"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "cdb_atom_bits": []})"), "node-info[0].cdb_atom_bits: expected an object"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata a2c": {"K::k": "X"}})"), "\"X\" is no symbol"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata a2c": {"nocolons": "K::v"}})"), "\"nocolons\" is no symbol"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata a2c": {"K::": "K::v"}})"), "\"K::\" is no symbol"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata a2c": {"K::k": "K::a K::b"}})"), "a metadata key holds one symbol"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata a2c_mapping": {"OTHER::DB_CLOCK": "K::a"}})"),
       "a terminal is named by a DB_INPUT_PORT_TYPE or DB_OUTPUT_PORT_TYPE symbol"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata a2c_mapping": 1})"), "expected an object"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "metadata name": 5})"), "node-info[0].metadata name: expected a string"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "enum CGA_ENUM_DATA_0": 5})"), "expected a string"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "enum ": "X"})"), "member \"enum \": a parameter member is named by its type word and one parameter name"},
      {doc(R"({"id": 0, "data": "LCELL_COMB", "enum A B": "X"})"), "member \"enum A B\": a parameter member is named"},
      {doc(R"({"id": 0, "data": "LCELL_COMB"})", R"({"id": 99999999, "data": "FF"})"), "edge-info[0].target-id: node 1 is not in node-info"},
      {R"({"node-info": [{"id": 20000000, "data": "FF"}], "edge-info": []})", "above the largest id a test netlist takes"},
      {R"({"node-info": [{"id": 0, "data": "HSSI_PMA_AUX"}], "edge-info": []})", "no atom can be made of the basic type"},
      {R"({"node-info": [{"id": 0, "data": "LCELL_COMB"}, {"id": 1, "data": "FF"}], "edge-info": [)"
       R"({"id": 0, "source-id": 0, "target-id": 1, "data": "DB_COMB_OUT 0 DB_DATA_IN 0 DB_DATA_IN"},)"
       R"({"id": 1, "source-id": 0, "target-id": 1, "data": "DB_COMB_OUT 0 DB_DATA_IN 0 DB_DATA_IN"}]})",
       "two connections into one input"},
  };
  for (const ROW& row : rows) {
    // Each row runs the complete import, so a fault must be met by the import itself and must come
    // out as a SUBGRAPH_ERROR. An empty string here means the document was taken, and the search
    // below then fails and prints the text.
    const std::string error = import_error(row.text);
    EXPECT_NE(error.find(row.message), std::string::npos) << row.text << "\ngot: " << error;
  }
  // A well-formed document of the same shape imports.
  EXPECT_EQ(import_error(doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "DB_DATA_B DB_DATA_B 0"})")), "");
  // The largest value a terminal holds, named by no table, reads as its number.
  EXPECT_EQ(import_error(doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "65534 65534 0"})")), "");
  // One above 21652, the input port enum's size: the first number that reads as a port of its own.
  EXPECT_EQ(import_error(doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "21653 21653 0"})")), "");
  // 65535 is refused as a port but is a valid index, because an index may use the whole 16-bit
  // range.
  EXPECT_EQ(import_error(doc(R"({"id": 0, "data": "LCELL_COMB", "metadata is_vcc": "DB_DATA_B DB_DATA_B 65535"})")), "");
  // The same edge for outputs, whose enum size is 24808, not 21652. Inputs and outputs are
  // therefore checked against different limits.
  EXPECT_EQ(import_error(doc(R"({"id": 0, "data": "LCELL_COMB", "metadata dangling-oterms": [{"type": "24809"}]})")), "");
  EXPECT_EQ(import_error(doc(R"({"id": 0, "data": "LCELL_COMB", "metadata dangling-oterms": [{"type": "DB_SUM_OUT", "literal_index": 65535}]})")),
            "");
  // 1 is the smallest index written in brackets; index 0 goes without them, and "[0]" is refused
  // above.
  EXPECT_EQ(import_error(doc(R"({"id": 0, "data": "LCELL_COMB", "metadata a2c_mapping": {"DB_INPUT_PORT_TYPE::DB_DATA_B[1]": "K::a"}})")),
            "");
  // A boundary port (of a walk with boundaries) comes as a blackbox without a child, with its terms.
  const std::string port = R"({"id": 0, "data": "BOUNDARY_PORT CDB_ATOM_BOUNDARY_PORT_ENUM"})";
  // The shared edge starts at this node, so the boundary port must also take the output terminal
  // that the connection needs.
  EXPECT_EQ(import_error(doc(port)), "");
  // Here the node gives its basic type alone, without an atom type word, and has no connections.
  EXPECT_EQ(import_error(R"({"node-info": [{"id": 0, "data": "BOUNDARY_PORT"}], "edge-info": []})"), "");
}

TEST_F(IMPORT_TEST, UnknownEnumValuesAreErrorsUnknownNamesAreDropped) {
  int id = -1;
  std::string value;
  // Searches for the first enum attribute whose value 1 has a text and stops by way of the id < 0
  // condition. The text found is then fed back to the loader, so the test does not depend on a
  // particular attribute or spelling.
  for (int i = 0; i < platform::cga_kind_size(platform::CGA_KIND_ENUM) && id < 0; ++i) {
    if (platform::cga_value_enum_name(platform::CGA_KIND_ENUM, i) != nullptr &&
        astr_get_enum_data_debug_string(CGA_ENUM_DATA_ENUM(i), 1, &value)) {
      id = i;
    }
  }
  // Without such an attribute the rest has nothing to load, so the test stops here rather than use
  // -1 as an id.
  ASSERT_GE(id, 0);
  auto n = netlist("n");
  NETLIST_BUILDER b(*n);
  CDB_ATOM_NODE* f = b.ff("f");
  const std::string name = platform::cga_id_to_debug_name(platform::CGA_KIND_ENUM, id);
  boost::json::object node{{"enum " + name, value}};
  // Calls the loader directly on an atom, without a document around it. The last argument is the
  // place that the caller passes in for error texts.
  SG::load_annotated_cga_data_on_node(node, f, "node-info[0]");
  int got = -1;
  ASSERT_TRUE(cga()->get_enum_data(f, CGA_ENUM_DATA_ENUM(id), &got));
  EXPECT_EQ(got, 1);
  // The attribute is known, so a value it does not have is an error: dropping it would change the
  // atom unnoticed.
  node = {{"enum " + name, "NOT_A_VALUE"}};
  try {
    SG::load_annotated_cga_data_on_node(node, f, "node-info[0]");
    ADD_FAILURE() << "accepted an unknown value";
  } catch (const SG::SUBGRAPH_ERROR& e) {
    EXPECT_NE(std::string(e.what()).find("names no value of the attribute"), std::string::npos) << e.what();
  }
  // An attribute name the catalog does not know is skipped without an error, in contrast to the
  // unknown value above.
  node = {{"enum NO_SUCH_ENUM_NAME", "X"}};
  EXPECT_NO_THROW(SG::load_annotated_cga_data_on_node(node, f, "node-info[0]"));
}

TEST_F(IMPORT_TEST, AFileHoldsExactlyOneDocument) {
  platform::test::SCOPED_TEMP_DIR dir;
  struct ROW {
    std::string text;
    std::string message;
  };
  // An empty message means the file reads. The second row is valid up to its closing brace, so it
  // shows that the reader looks on after the first document. The empty file is reported with the
  // line where parsing stopped.
  const std::vector<ROW> rows = {
      {R"({"node-info": [], "edge-info": []})", ""},
      {R"({"node-info": [], "edge-info": []} {})", "text after the end of the document"},
      {"", "line 1"},
      {"[1]", "expected an object"},
  };
  for (const ROW& row : rows) {
    // The same path is written anew for each row, so a row must not rely on what an earlier one
    // left in the file.
    const std::string path = dir.path("doc.json");
    platform::test::write_all(path, row.text);
    std::string error;
    try {
      std::unique_ptr<CDB_ATOM_NETLIST> n(SG::read_subgraph_for_test(path, DEV_FAMILY_ENUM(52)));
      EXPECT_NE(n, nullptr);
    } catch (const SG::SUBGRAPH_ERROR& e) {
      error = e.what();
    }
    if (row.message.empty()) {
      EXPECT_EQ(error, "") << row.text;
    } else {
      EXPECT_NE(error.find(row.message), std::string::npos) << row.text << "\ngot: " << error;
    }
  }
  // A file that is not there gives the same exception type as a malformed one, so a caller needs a
  // single handler.
  EXPECT_THROW(SG::read_subgraph_for_test(dir.path("missing.json"), DEV_FAMILY_ENUM(52)), SG::SUBGRAPH_ERROR);
  // A name-id value needs a name space: without one the file is refused, with a parent's it reads.
  const std::string named = dir.path("named.json");
  platform::test::write_all(named, R"({"node-info": [{"id": 0, "data": "FF", "hdb_name_id CGA_HDBID_LOGICAL_RAM_NAME": "top|q"}], "edge-info": []})");
  EXPECT_THROW(SG::read_subgraph_for_test(named, DEV_FAMILY_ENUM(52)), SG::SUBGRAPH_ERROR);
  auto parent = netlist("parent");
  std::unique_ptr<CDB_ATOM_NETLIST> read(SG::read_subgraph_for_test(named, DEV_FAMILY_ENUM(52), parent.get()));
  ASSERT_NE(read, nullptr);
  unsigned id = 0;
  EXPECT_TRUE(cga()->get_hdbid_data(read->get_atom_by_id(0), CGA_HDBID_LOGICAL_RAM_NAME, &id));
  // The attribute holds a number, not text. It is turned back into a path by way of the atom,
  // which has the name space that the number belongs to.
  EXPECT_EQ(SG::hdb_name_id_to_text(read->get_atom_by_id(0), id), "top|q");
}

// With a current device a location the die knows places the atom; any other text is kept as the
// atom's Zelo location constraint. Without a device locations are not read.
TEST_F(IMPORT_TEST, LocationsPlaceOrBecomeZeloConstraints) {
  const DEV_PART_MANAGER parts;
  // Held by pointer so that the device can be dropped in the middle of the test; the part after
  // the rows needs to run without one.
  std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> device =
      std::make_unique<platform::SCOPED_CURRENT_DEVICE>(parts.get_typical_part_of(DEV_FAMILY_ENUM(52)));
  ASSERT_NE(device->get(), nullptr) << platform::dmgr_last_error();
  const DEV_DIE_INFO* die = device->get()->get_die_info();
  const unsigned block = die->get_number_of_blocks() / 2;
  // The name is asked of the die and not written out, so the placed rows stay valid for whichever
  // part is the typical one of the family.
  const std::string place = die->get_location_name(block);
  // The members are pasted in directly after the "data" member, so each non-empty text has to
  // begin with a comma.
  const auto doc = [](const std::string& members) {
    return R"({"node-info": [{"id": 0, "data": "FF")" + members + R"(}], "edge-info": []})";
  };
  struct ROW {
    std::string members;
    unsigned location;  // kUnplaced: not placed
    std::string constraint;
    std::string error;
  };
  // An unknown place is not an error but becomes a constraint, while an empty or non-text one is
  // refused. The same holds for the physical implementation, which has to be a known name. Rows
  // with an error do not use their location, so it is just 0 there.
  const std::vector<ROW> rows = {
      {R"(, "metadata location": ")" + place + "\"", block, "", ""},
      {R"(, "metadata location": ")" + place + R"(", "metadata phys_impl": "DEV_PHYS_IMPL_DEFAULT")", block, "", ""},
      {R"(, "metadata location": "LAB_X1_Y1_N0_ZELO2")", CDB_ATOM_NODE::kUnplaced, "LAB_X1_Y1_N0_ZELO2", ""},
      {R"(, "metadata location": "LAB_X999_Y1_N0")", CDB_ATOM_NODE::kUnplaced, "LAB_X999_Y1_N0", ""},
      {"", CDB_ATOM_NODE::kUnplaced, "", ""},
      {R"(, "metadata location": "")", 0, "", "node-info[0].metadata location: an empty location"},
      {R"(, "metadata location": 4)", 0, "", "node-info[0].metadata location: expected a string"},
      {R"(, "metadata location": ")" + place + R"(", "metadata phys_impl": "LAB")", 0, "",
       "node-info[0].metadata phys_impl: \"LAB\" names no physical implementation"},
      {R"(, "metadata location": ")" + place + R"(", "metadata phys_impl": ["LAB_FF"])", 0, "",
       "node-info[0].metadata phys_impl: expected a string"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.members);
    if (!row.error.empty()) {
      // Compares the whole message, not a part of it, so the place in front of the colon is fixed
      // as well.
      EXPECT_EQ(import_error(doc(row.members)), row.error);
      continue;
    }
    const boost::json::value back = SG::parse_document(doc(row.members));
    auto parent = netlist("parent");
    const std::unique_ptr<CDB_ATOM_NETLIST> n(SG::import_subgraph_for_test(back.as_object(), DEV_FAMILY_ENUM(52), parent.get()));
    const CDB_ATOM_NODE* atom = n->get_atom_by_id(0);
    EXPECT_EQ(atom->get_location_index(), row.location);
    EXPECT_EQ(atom->get_location_constraint(), row.constraint);
  }
  // From here on no device is current. The text used below became a constraint in the rows above;
  // now it leaves neither a placement nor a constraint.
  device.reset();
  const boost::json::value back = SG::parse_document(doc(R"(, "metadata location": "LAB_X1_Y1_N0_ZELO2")"));
  auto parent = netlist("parent");
  const std::unique_ptr<CDB_ATOM_NETLIST> n(SG::import_subgraph_for_test(back.as_object(), DEV_FAMILY_ENUM(52), parent.get()));
  EXPECT_FALSE(n->get_atom_by_id(0)->is_placed());
  EXPECT_EQ(n->get_atom_by_id(0)->get_location_constraint(), "");
}

// Enumeration attribute 72 is also kept as the atom's 16-bit mirror, by atoms that keep one.
TEST_F(IMPORT_TEST, TheMirroredEnumAttributeReachesTheAtomsSetter) {
  // The member's name is derived from the attribute's id, so the test follows the catalog if the
  // debug name changes.
  const std::string name = platform::cga_id_to_debug_name(platform::CGA_KIND_ENUM, CGA_ENUM_ATOM_SETTER_MIRROR);
  struct ROW {
    bool wysiwyg;
    std::string text;
    uint16_t mirror;
  };
  // The attribute itself keeps the full number and only its mirror is cut: 65537 is 0x10001, whose
  // low 16 bits are 1. The last row shows that an atom without the flag stores the attribute and
  // leaves its mirror at 0.
  const std::vector<ROW> rows = {
      {true, "513", 513},
      {true, "65535", 65535},
      {true, "65537", 1},  // the mirror is the value's low 16 bits
      {false, "513", 0},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.text + (row.wysiwyg ? " wysiwyg" : " plain"));
    auto n = netlist("n");
    NETLIST_BUILDER b(*n);
    CDB_ATOM_NODE* f = b.ff("f");
    // Bit 0 of the flag byte decides whether the atom keeps a mirror. It is or-ed in, so the other
    // flags that the builder set stay as they are. It has to be set before the load, which is when
    // the mirror is written.
    if (row.wysiwyg) f->set_flag_byte(static_cast<uint8_t>(f->get_flag_byte() | 1));
    const boost::json::object node{{"enum " + name, row.text}};
    SG::load_annotated_cga_data_on_node(node, f, "node-info[0]");
    int value = -1;
    ASSERT_TRUE(cga()->get_enum_data(f, CGA_ENUM_ATOM_SETTER_MIRROR, &value));
    EXPECT_EQ(std::to_string(value), row.text);
    EXPECT_EQ(f->get_setter_mirror(), row.mirror);
  }
}

// An import that fails leaves nothing in the atom-metadata store, wherever it failed after atom
// metadata had been loaded.
TEST_F(IMPORT_TEST, AFailedImportLeavesNoAtomMetadataBehind) {
  // The first node is valid in every row and brings both sorts of entry: a key with its symbol on
  // the atom, and a list on an output terminal. The fault always sits in the second node, so there
  // is something to take back when it is found.
  const std::string with_metadata =
      R"({"id": 0, "data": "LCELL_COMB", "metadata a2c": {"K::k": "K::v"}, )"
      R"("metadata a2c_mapping": {"DB_OUTPUT_PORT_TYPE::DB_COMB_OUT": "K::a K::b"}})";
  const auto doc = [&](const std::string& second) {
    return R"({"node-info": [)" + with_metadata + ", " + second +
           R"(], "edge-info": [{"id": 0, "source-id": 0, "target-id": 1, "data": "DB_COMB_OUT 0 DB_DATA_IN 0 DB_DATA_IN"}]})";
  };
  struct ROW {
    std::string second;
    std::string error;  // empty: imports
  };
  const std::vector<ROW> rows = {
      {R"({"id": 1, "data": "FF", "metadata is_vcc": "DB_NOPE DB_CLEAR 0"})", "\"DB_NOPE\" names no port"},
      {R"({"id": 1, "data": "FF", "metadata a2c_mapping": {"DB_INPUT_PORT_TYPE::DB_DATA_IN": "K::x"}, "metadata a2c": {"K::k": "bad"}})",
       "\"bad\" is no symbol"},
      {R"({"id": 1, "data": "FF", "metadata a2c": {"K::k": "K::v"}, "metadata location": ""})", "an empty location"},
      {R"({"id": 1, "data": "FF", "metadata name": 5})", "expected a string"},
      {R"({"id": 1, "data": "FF", "metadata a2c": {"K::k": "K::v"}})", ""},
  };
  // A current device is needed for the row with the empty location: without one locations are not
  // read, and that row would import.
  const DEV_PART_MANAGER parts;
  platform::SCOPED_CURRENT_DEVICE device(parts.get_typical_part_of(DEV_FAMILY_ENUM(52)));
  ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
  A2C_INTERFACE* store = A2C_INTERFACE::create_instance();
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.second);
    // Every row starts from an empty store, or a later count could not tell its own leftovers from
    // those of the row before. Failing rows must therefore clean up by themselves, and the row
    // that imports is cleared by hand.
    ASSERT_EQ(store->size(), 0u);
    if (row.error.empty()) {
      const boost::json::value back = SG::parse_document(doc(row.second));
      auto parent = netlist("parent");
      std::unique_ptr<CDB_ATOM_NETLIST> n(SG::import_subgraph_for_test(back.as_object(), DEV_FAMILY_ENUM(52), parent.get()));
      // The list on the terminal holds two symbols but counts as one entry, so the sum is 2 + 1 =
      // 3 and not 4.
      EXPECT_EQ(store->size(), 3u);  // two atoms with pairs, one terminal with a list
      for (const CDB_ATOM_NODE* atom : n->nodes(CDB_TRAVERSE::LOCAL)) {
        // Atoms and terminals have separate entries, so forgetting the atom is followed by a pass
        // over its output slots. This is done while the netlist is alive, since the entries are
        // found by the atom and terminal themselves.
        store->forget_atom(*atom);
        for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) store->clear_term_metadata(atom->oterm_slot(slot));
      }
      continue;
    }
    const std::string error = import_error(doc(row.second));
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
    EXPECT_EQ(store->size(), 0u);
  }
}

// "metadata name" is a path of the tree: below the top (which stands for the root of the name space
// the netlist is imported into), each level a name of its own, "entity:instance" above the leaf.
TEST_F(IMPORT_TEST, NamesComeBackAsPathsOfTheTree) {
  struct ROW {
    const char* text;
    const char* path;      // below the root; "" leaves the atom unnamed
    const char* entities;  // the entities along the path, "|"-separated
    const char* error;     // when not null, the import fails naming this
  };
  // As an example, "design|cpu:core|fifo:f|q" loses its top, which the root replaces. The levels
  // core and f get the entities cpu and fifo, and the leaf q has none. The path is then "core|f|q"
  // and the entities are "cpu|fifo|", with nothing after the last bar. A colon splits a level only
  // when there is text on both sides of it and the level is not the leaf.
  const ROW rows[] = {
      {"design|core|q[0]", "core|q[0]", "|", nullptr},
      {"other|core|q[0]", "core|q[0]", "|", nullptr},  // whatever the top's leaf
      {"design|q", "q", "", nullptr},
      {"q", "q", "", nullptr},  // no bar: a leaf below the root
      {"design|a.b c|d_e", "a.b c|d_e", "|", nullptr},  // no character is replaced
      {"", "", "", nullptr},
      {"design|cpu:core|fifo:f|q", "core|f|q", "cpu|fifo|", nullptr},
      {"design|a:b", "a:b", "", nullptr},   // the leaf keeps its colon
      {"design|:x|q", ":x|q", "|", nullptr},  // no entity before the colon
      {"design|x:|q", "x:|q", "|", nullptr},  // no instance after it
      // An empty level, wherever it stands: the top is a level too.
      {"design|", nullptr, nullptr, "node-info[0].metadata name: \"design|\" has an empty level"},
      {"design||q", nullptr, nullptr, "node-info[0].metadata name: \"design||q\" has an empty level"},
      {"|q", nullptr, nullptr, "node-info[0].metadata name: \"|q\" has an empty level"},
      {"|design|q", nullptr, nullptr, "node-info[0].metadata name: \"|design|q\" has an empty level"},
      {"|", nullptr, nullptr, "node-info[0].metadata name: \"|\" has an empty level"},
      {"design|\\|q", "\\|q", "|", nullptr},  // a backslash is a level like another
      {"design|a\x01" "b", nullptr, nullptr, "is no instance name"},
      {"\x01", nullptr, nullptr, "is no instance name"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.text);
    std::string error;
    const auto n = import_into_design({{"id", 0}, {"data", "LCELL_COMB"}, {"metadata name", row.text}}, &error);
    if (row.error != nullptr) {
      EXPECT_EQ(n, nullptr);
      EXPECT_NE(error.find(row.error), std::string::npos) << error;
      continue;
    }
    ASSERT_NE(n, nullptr) << error;
    const HDB_INSTANCE_NAME* name = n->get_atom_by_id(0)->get_instance_name();
    // Rows with an error have a null path and have left the loop by now, so the pointer may be
    // read here.
    if (*row.path == '\0') {
      EXPECT_EQ(name, nullptr);
      continue;
    }
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->get_relative_path(), row.path);
    std::string entities;
    // Walks from the leaf up to the root, which is left out, and puts each entity in front of what
    // is there. For q, f and core with the entities "", "fifo" and "cpu" the text grows from "" to
    // "fifo|" to "cpu|fifo|". The leaf adds no bar, so there is one fewer bar than there are
    // levels.
    for (const HDB_INSTANCE_NAME* at = name; !at->is_root(); at = at->get_parent()) {
      entities.insert(0, (at == name ? "" : "|") ).insert(0, at->get_entity());
    }
    EXPECT_EQ(entities, row.entities);
    // Written again, the path is the text, below this root.
    const std::string text(row.text);
    // The expected text is the row's own with its top exchanged for this root: "other|core|q[0]"
    // is written as "design|core|q[0]", and "q", which has no bar, as "design|q".
    EXPECT_EQ(name->get_short_hpath(HDB_HPATH_FORMAT_TYPE(3)),
              text.find('|') == std::string::npos ? "design|" + text : "design" + text.substr(text.find('|')));
  }
}

// Names that one character set apart stay apart, and a level that already has another entity is
// not taken for the written one.
TEST_F(IMPORT_TEST, NamesThatDifferInPunctuationStayApart) {
  // The manager, the parent and later the netlist are declared in this order so that they are
  // destroyed in reverse, with the names outliving what refers to them.
  HDB_NAME_MGR names;
  CDB_ATOM_NETLIST parent("parent");
  HDB_NAMESPACE* ns = names.create_namespace("design");
  parent.set_namespace(ns);
  HDB_INSTANCE_NAME* core = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "core");
  // The level core exists before the import and already has an entity. The last text asks for a
  // core of the entity cpu, so it must not be joined to this one; it gets a level of its own that
  // is called "cpu:core" as a whole.
  core->set_entity("other", "");
  boost::json::array nodes;
  // The first two texts differ in a bar against an underscore, the next two in brackets against
  // underscores. Replacing punctuation would make each pair collide.
  const char* texts[] = {"design|core|x", "design|core_x", "design|core|x[0]", "design|core|x_0_", "design|cpu:core|y"};
  for (int i = 0; i < 5; ++i) nodes.push_back(boost::json::object{{"id", i}, {"data", "FF"}, {"metadata name", texts[i]}});
  const boost::json::object doc{{"node-info", nodes}, {"edge-info", boost::json::array{}}};
  std::unique_ptr<CDB_ATOM_NETLIST> n(SG::import_subgraph_for_test(doc, DEV_FAMILY_ENUM(52), &parent));
  std::vector<std::string> paths;
  for (unsigned id = 0; id < 5; ++id) paths.push_back(n->get_atom_by_id(id)->get_instance_name()->get_relative_path());
  EXPECT_EQ(paths, (std::vector<std::string>{"core|x", "core_x", "core|x[0]", "core|x_0_", "cpu:core|y"}));
  // The existing level must keep its entity; taking over the written one would change the names of
  // the other atoms below it.
  EXPECT_EQ(core->get_entity(), "other");
  EXPECT_EQ(n->get_atom_by_id(4)->get_instance_name()->get_short_hpath(HDB_HPATH_FORMAT_TYPE(3)), "design|cpu:core|y");
}

// A dangling output's "name" that is a path names the output; an empty one (it had no name) and
// a minimal closure's label leave it to the generated names, in slot order.
TEST_F(IMPORT_TEST, DanglingOutputsTakeTheNamesTheirEntriesWrite) {
  struct ROW {
    const char* entries;
    std::vector<std::string> paths;  // SUM_OUT, CARRY_OUT, COMB_OUT; "" unnamed
    const char* error;
  };
  // In the first row the sum output has a path and keeps it, the empty name gets number 0, and the
  // label with the 7 is not kept but becomes number 1. Numbers are thus counted among the
  // generated names alone. In the second row an output shares the atom's own name, another lies in
  // a different branch, and a missing "name" member works like an empty one.
  const ROW rows[] = {
      {R"([{"name": "design|a|s~out", "type": "DB_SUM_OUT"}, {"name": "", "type": "DB_CARRY_OUT"},
           {"name": "CUT_GENERATED_NAME_7", "type": "DB_COMB_OUT"}])",
       {"a|s~out", "a|CUT_GENERATED_NAME_0", "a|CUT_GENERATED_NAME_1"}, nullptr},
      {R"([{"name": "design|a", "type": "DB_SUM_OUT"}, {"name": "design|b|c", "type": "DB_CARRY_OUT"},
           {"type": "DB_COMB_OUT"}])",
       {"a", "b|c", "a|CUT_GENERATED_NAME_0"}, nullptr},
      {R"([{"name": "design||x", "type": "DB_SUM_OUT"}])", {}, "node-info[0].metadata dangling-oterms[0].name: \"design||x\" has an empty level"},
      {R"([{"name": "|x", "type": "DB_SUM_OUT"}])", {}, "node-info[0].metadata dangling-oterms[0].name: \"|x\" has an empty level"},
      {R"([{"name": 5, "type": "DB_SUM_OUT"}])", {}, "metadata dangling-oterms[0].name: expected a string"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.entries);
    boost::json::object node{{"id", 0}, {"data", "LCELL_COMB"}, {"metadata name", "design|a"}};
    node["metadata dangling-oterms"] = boost::json::parse(row.entries);
    std::string error;
    const auto n = import_into_design(node, &error);
    if (row.error != nullptr) {
      EXPECT_EQ(n, nullptr);
      EXPECT_NE(error.find(row.error), std::string::npos) << error;
      continue;
    }
    ASSERT_NE(n, nullptr) << error;
    const CDB_ATOM_NODE* a = n->get_atom_by_id(0);
    std::vector<std::string> paths;
    // The ports are visited in the order in which the rows list their paths, which is not the
    // order of the enum names used elsewhere in these tests; the two lists must be changed
    // together.
    for (DB_OUTPUT_PORT_TYPE port : {DB_SUM_OUT, DB_CARRY_OUT, DB_COMB_OUT}) {
      const CDB_ATOM_OTERM* t = a->get_output_term_by_type(port);
      ASSERT_NE(t, nullptr) << port;
      paths.push_back(t->get_instance_name() != nullptr ? t->get_instance_name()->get_relative_path() : "");
    }
    EXPECT_EQ(paths, row.paths);
  }
}

// A design with levels, entities and named idle outputs (one named as another atom), imported into
// a name space of its own whose root has the top's leaf: the document comes back byte for byte,
// round after round.
TEST_F(IMPORT_TEST, AHierarchicalNetlistWritesItsDocumentAgain) {
  auto source = netlist("source");
  NETLIST_BUILDER b(*source);
  CDB_ATOM_NODE* a = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "core|a:b", {{DB_DATA_A, 0}},
                            {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}});
  CDB_ATOM_NODE* f = b.ff("core|fifo|q[3]");
  // This name is what "core|fifo|q[3]" would become with its punctuation replaced, so both atoms
  // stay distinct only if names travel unchanged.
  CDB_ATOM_NODE* g = b.ff("core_fifo_q_3_");
  g->get_output_term_by_type(DB_REG_OUT)->set_instance_name(g->get_instance_name());
  // An atom without a name comes back without one (and its idle output without a generated one).
  b.ff("unnamed")->set_instance_name(nullptr);
  b.wire(a, DB_COMB_OUT, f, DB_DATA_IN);
  b.wire(f, DB_REG_OUT, a, DB_DATA_A);
  // The entity is set after the atoms are made, because the level core comes into being with the
  // first atom below it and find_name needs it to be there.
  ns()->find_name("core")->set_entity("cpu", "work");
  // Three idle outputs are named in different ways: g's has its own atom's name, this one a new
  // name below its atom, and the carry output the name of the other atom f. All must be written as
  // given and not be replaced by generated names.
  a->get_output_term_by_type(DB_SUM_OUT)->set_instance_name(HDB_INSTANCE_NAME::create_name(a->get_instance_name(), "sum"));
  a->get_output_term_by_type(DB_CARRY_OUT)->set_instance_name(f->get_instance_name());
  SG::ATOM_ID_SET all;
  for (const CDB_ATOM_NODE* atom : source->nodes(CDB_TRAVERSE::LOCAL)) all.insert(static_cast<int>(atom->get_id()));
  const std::string first = SG::document_to_text(SG::filter_and_export_subgraph(all, source.get(), CDB_TRAVERSE::LOCAL));
  // These searches make sure that the first document really holds an entity, a name below an atom
  // and an empty name. Otherwise the comparison in the loop could succeed without having tested
  // them.
  ASSERT_NE(first.find("\"top|cpu:core|a:b\""), std::string::npos) << first;
  ASSERT_NE(first.find("\"top|cpu:core|a:b|sum\""), std::string::npos) << first;
  ASSERT_NE(first.find("\"metadata name\":\"\""), std::string::npos) << first;
  std::string text = first;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Each round gets its own manager, so no name can be found again just because an earlier round
    // or the source left it in the tree. The root has to be called "top", since the root's leaf
    // opens every written path.
    HDB_NAME_MGR names;
    CDB_ATOM_NETLIST parent("parent");
    parent.set_namespace(names.create_namespace("top"));
    std::unique_ptr<CDB_ATOM_NETLIST> back(
        SG::import_subgraph_for_test(SG::parse_document(text).as_object(), DEV_FAMILY_ENUM(52), &parent));
    // The ids collected from the source serve here as well, because the import keeps them. The
    // text is carried into the next round, so the second round imports what the first one wrote.
    text = SG::document_to_text(SG::filter_and_export_subgraph(all, back.get(), CDB_TRAVERSE::LOCAL));
    EXPECT_EQ(text, first);
    EXPECT_EQ(back->get_atom_by_id(f->get_id())->get_instance_name()->get_relative_path(), "core|fifo|q[3]");
  }
}

// Terminals that the document's connections do not make (an input or an output connected to
// nothing) are made for the atom metadata that names them; an atom without room for another
// terminal is an error naming the atom and the port.
TEST_F(IMPORT_TEST, TerminalsConnectedToNothingTakeTheirAtomMetadata) {
  struct ROW {
    const char* mapping;
    bool input;
    int port;
    unsigned short index;
    bool tied;
  };
  const ROW rows[] = {
      {R"({"DB_INPUT_PORT_TYPE::DB_DATA_C": "K::c"})", true, DB_DATA_C, 0, false},
      {R"({"DB_INPUT_PORT_TYPE::DB_DATA_B[3]": "K::c"})", true, DB_DATA_B, 3, false},
      {R"({"DB_INPUT_PORT_TYPE::DB_DATA_D": "K::c"})", true, DB_DATA_D, 0, true},  // made by its tie
      {R"({"DB_INPUT_PORT_TYPE::DB_DATA_A": "K::c"})", true, DB_DATA_A, 0, false},  // connected
      {R"({"DB_OUTPUT_PORT_TYPE::DB_SUM_OUT": "K::c"})", false, DB_SUM_OUT, 0, false},
      {R"({"DB_OUTPUT_PORT_TYPE::DB_COMB_OUT": "K::c"})", false, DB_COMB_OUT, 0, false},  // connected
  };
  // Symbols are looked up by their text, so this is the same symbol the import makes from "K::c".
  const KSYM c = KSYM::use(KSYM::use_namespace("K"), "c");
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.mapping);
    // Two atoms drive each other's input A, and input D of atom 0 is tied low. Atom 0 thus always
    // has inputs A and D and the output COMB_OUT, before its metadata adds a terminal.
    const std::string text = std::string(R"({"node-info": [{"id": 0, "data": "LCELL_COMB", "metadata is_gnd": "DB_DATA_D DB_DATA_D 0", )") +
                             R"("metadata a2c_mapping": )" + row.mapping + R"(}, {"id": 1, "data": "LCELL_COMB"}], "edge-info": [)" +
                             R"({"id": 0, "source-id": 1, "target-id": 0, "data": "DB_COMB_OUT 0 DB_DATA_A 0 DB_DATA_A"},)" +
                             R"({"id": 1, "source-id": 0, "target-id": 1, "data": "DB_COMB_OUT 0 DB_DATA_A 0 DB_DATA_A"}]})";
    ASSERT_EQ(import_error(text), "");
    auto parent = netlist("parent");
    std::unique_ptr<CDB_ATOM_NETLIST> n(
        SG::import_subgraph_for_test(SG::parse_document(text).as_object(), DEV_FAMILY_ENUM(52), parent.get()));
    CDB_ATOM_NODE* a = n->get_atom_by_id(0);
    // Inputs and outputs have different classes; the untyped pointer lets one variable hold
    // either, and the store looks a terminal up by its address.
    const void* term = row.input ? static_cast<const void*>(a->get_input_term_by_type(DB_INPUT_PORT_TYPE(row.port), row.index))
                                 : static_cast<const void*>(a->get_output_term_by_type(DB_OUTPUT_PORT_TYPE(row.port), row.index));
    ASSERT_NE(term, nullptr);
    EXPECT_EQ(A2C_INTERFACE::get_instance()->get_term_metadata(term), std::vector<KSYM>{c});
    if (row.input) EXPECT_EQ(a->get_input_term_by_type(DB_INPUT_PORT_TYPE(row.port), row.index)->is_gnd(), row.tied);
    // Nothing else was made: one made input at most, the two outputs the document has at most.
    EXPECT_EQ(a->iterm_slot_count(), 2u + (row.input && row.port != DB_DATA_A && row.port != DB_DATA_D ? 1u : 0u));
    // COMB_OUT exists through its connection, so an output is added in the SUM_OUT row alone,
    // which gives 1 + 1 = 2. The inputs likewise grow from 2 to 3 just for B and C.
    EXPECT_EQ(a->oterm_slot_count(), 1u + (row.input || row.port == DB_COMB_OUT ? 0u : 1u));
    // Entries are kept by address, and a later row's terminal may be given an address used before,
    // so the store is emptied between rows.
    A2C_INTERFACE::destroy_instance();
  }
  // An atom holding as many terminals as the netlist numbers takes no other.
  for (const bool input : {true, false}) {
    auto n = netlist("full");
    NETLIST_BUILDER b(*n);
    CDB_ATOM_NODE* a = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "full", {}, {});
    if (input) {
      // The limits differ by one. This loop ends after index 65533, which makes 65534 inputs,
      // while the one for outputs ends after index 65534 and makes 65535. The atom was built
      // without terminals, so these are its totals.
      for (unsigned i = 0; i + 1 < 0xFFFF; ++i) a->create_iterm(DB_DATA_A, static_cast<unsigned short>(i));
    } else {
      for (unsigned i = 0; i < 0xFFFF; ++i) a->create_oterm(DB_COMB_OUT, static_cast<unsigned short>(i));
    }
    // The loader is called directly, since the atom must be full beforehand. The error names the
    // atom by the node's "metadata name", and the port as a mapping writes it: with "[2]" for that
    // index, and without brackets for index 0.
    const boost::json::object node{{"metadata name", "top|full"},
                                   {"metadata a2c_mapping", boost::json::object{{input ? "DB_INPUT_PORT_TYPE::DB_DATA_B[2]" : "DB_OUTPUT_PORT_TYPE::DB_SUM_OUT", "K::c"}}}};
    try {
      SG::load_a2c_data_on_node(node, a, "node-info[4]");
      ADD_FAILURE() << "loaded";
    } catch (const SG::SUBGRAPH_ERROR& e) {
      EXPECT_TRUE(std::string_view(e.what()).ends_with(input ? "atom \"top|full\" cannot take the input DB_DATA_B[2]"
                                                              : "atom \"top|full\" cannot take the output DB_SUM_OUT"))
          << e.what();
    }
    A2C_INTERFACE::destroy_instance();
  }
}

// Inputs the import makes for a tie, an inversion, a global mark or a dangling entry are used as
// their label says; an existing input keeps its usage.
TEST_F(IMPORT_TEST, MadeInputsTakeTheUsageTheirLabelNames) {
  struct ROW {
    const char* member;
    const char* text;
    DB_INPUT_PORT_TYPE port;
    DB_INPUT_PORT_TYPE usage;
  };
  // A label in the string rows reads port, usage, index, so "DB_DATA_B DB_DATA_C 0" makes input B
  // with index 0, used as C. In the last row the connection has already made input A, so the label
  // adds the inversion but its usage B is not taken over.
  const ROW rows[] = {
      {"metadata is_vcc", R"("DB_DATA_B DB_DATA_C 0")", DB_DATA_B, DB_DATA_C},
      {"metadata is_gnd", R"("DB_DATA_D DB_DATA_D 1")", DB_DATA_D, DB_DATA_D},
      {"metadata is_inverted", R"("DB_DATA_E DB_DATA_F 0")", DB_DATA_E, DB_DATA_F},
      {"metadata dangling-iterms", R"([{"type": "DB_DATA_C", "usage": "DB_DATA_B", "literal_index": 2}])", DB_DATA_C,
       DB_DATA_B},
      {"metadata is_inverted", R"("DB_DATA_A DB_DATA_B 0")", DB_DATA_A, DB_DATA_A},  // made by its connection
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.text);
    boost::json::object node{{"id", 0}, {"data", "LCELL_COMB"}};
    // The row's text is itself JSON, which lets a label string and a dangling array go through the
    // same line; that is why the labels have quotes inside the raw string.
    node[row.member] = boost::json::parse(row.text);
    const std::string text = R"({"node-info": [)" + boost::json::serialize(node) +
                             R"(, {"id": 1, "data": "LCELL_COMB"}], "edge-info": [)"
                             R"({"id": 0, "source-id": 1, "target-id": 0, "data": "DB_COMB_OUT 0 DB_DATA_A 0 DB_DATA_A"}]})";
    ASSERT_EQ(import_error(text), "");
    auto parent = netlist("parent");
    std::unique_ptr<CDB_ATOM_NETLIST> n(
        SG::import_subgraph_for_test(SG::parse_document(text).as_object(), DEV_FAMILY_ENUM(52), parent.get()));
    const CDB_ATOM_NODE* a = n->get_atom_by_id(0);
    // Repeats the indices written in the rows: 1 for D, 2 for C, and 0 for the others. A new row
    // with another index for one of these ports needs a change here as well.
    const unsigned short index = row.port == DB_DATA_D ? 1 : row.port == DB_DATA_C ? 2 : 0;
    const CDB_ATOM_ITERM* t = a->get_input_term_by_type(row.port, index);
    ASSERT_NE(t, nullptr);
    const std::vector<DB_INPUT_PORT_TYPE> usages = t->get_usages();
    // An input without recorded usages is used as its own port type, so the port type stands in
    // for an empty list.
    EXPECT_EQ(usages.empty() ? t->get_port_type() : usages.front(), row.usage);
  }
}

// An input that nothing drives and that carries atom metadata, exported from a netlist, imports and
// writes the same document again.
TEST_F(IMPORT_TEST, AnIdleInputWithAtomMetadataTravels) {
  auto source = netlist("source");
  NETLIST_BUILDER b(*source);
  CDB_ATOM_NODE* f = b.ff("f");
  CDB_ATOM_NODE* g = b.ff("g");
  // The two flip-flops drive each other, so their data inputs and register outputs are connected,
  // while the clock input tested below is left without a driver.
  b.wire(f, DB_REG_OUT, g, DB_DATA_IN);
  b.wire(g, DB_REG_OUT, f, DB_DATA_IN);
  A2C_INTERFACE* store = A2C_INTERFACE::create_instance();
  const KSYM k = KSYM::use_namespace("SUBGRAPH_IMPORT_TEST");
  store->add_term_metadata(g->get_input_term_by_type(DB_CLOCK), KSYM::use(k, "clk"));
  // States the premise: with a driver the clock would be made by an edge, and its metadata would
  // not need a terminal made for it.
  ASSERT_EQ(g->get_input_term_by_type(DB_CLOCK)->get_source(), nullptr);
  const auto imported = round_trip(source.get());
  ASSERT_NE(imported, nullptr) << m_text;
  const CDB_ATOM_ITERM* clock = twin(*imported, g)->get_input_term_by_type(DB_CLOCK);
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(store->get_term_metadata(clock), std::vector<KSYM>{KSYM::use(k, "clk")});
  SG::ATOM_ID_SET all;
  for (const CDB_ATOM_NODE* atom : imported->nodes(CDB_TRAVERSE::LOCAL)) all.insert(static_cast<int>(atom->get_id()));
  // The import may have given names to idle outputs that had none in the source, so those are
  // taken out of the new text before it is compared with the text of the first export.
  EXPECT_EQ(document_without_generated_names(SG::document_to_text(SG::filter_and_export_subgraph(all, imported.get(), CDB_TRAVERSE::LOCAL))),
            m_text);
}

}  // namespace
}  // namespace cut_subgraph_test
