// Subgraph export and import on compiled designs loaded from disk: the bundled example and a project
// that tools/gen_example_project writes. Every atom is exported, imported and exported again; the
// documents agree, the imported atoms compare equal to the originals, and the figures of the
// document match counts taken from the netlist itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "cut_compare_atoms.h"
#include "cut_msgr.h"
#include "platform/design/acf_manager.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/a2c_interface.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cga_interface.h"
#include "subgraph_fixture.h"
#include "subgraph_round_trip.h"
#include "tests/support/example_project.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;

// What a walk over the netlist counts, to hold the document's figures against.
struct COUNTS {
  size_t atoms = 0;
  size_t edges = 0;             // connected inputs, each one edge of the document
  size_t lut_masks = 0;         // logic cells with a LUT mask
  size_t narrow_lut_masks = 0;  // of those, narrower than six inputs
  size_t carry_cells = 0;       // logic cells whose sum or carry output drives something
  size_t placed = 0;
  std::map<unsigned, size_t> mask_widths;
};

COUNTS count(const CDB_ATOM_NETLIST& netlist, const CGA_INTERFACE& cga) {
  COUNTS c;
  for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::LOCAL)) {
    ++c.atoms;
    c.placed += atom->is_placed() ? 1 : 0;
    for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
      const CDB_ATOM_ITERM* t = atom->iterm_slot(slot);
      if (t != nullptr && !t->is_empty_slot() && t->get_source(CDB_TRAVERSE::LOCAL) != nullptr) ++c.edges;
    }
    if (!CDB_LCELL_COMB_VIEW(atom)) continue;
    unsigned inputs = 0;
    uint64_t mask = 0;
    if (cga.get_lutmask_data(atom, CGA_LUTMASK_LUT_MASK, &inputs, &mask)) {
      ++c.lut_masks;
      c.narrow_lut_masks += inputs < 6 ? 1 : 0;
      ++c.mask_widths[inputs];
    }
    const auto drives = [&](DB_OUTPUT_PORT_TYPE port) {
      const CDB_ATOM_OTERM* t = atom->get_output_term_by_type(port, 0);
      return t != nullptr && t->has_fanout(CDB_TRAVERSE::LOCAL);
    };
    c.carry_cells += drives(DB_SUM_OUT) || drives(DB_CARRY_OUT) ? 1 : 0;
  }
  return c;
}

// The same figures read from a document: nodes, edges, and the widths of the LUT masks it carries.
COUNTS count(const boost::json::object& doc) {
  COUNTS c;
  c.atoms = doc.at("node-info").as_array().size();
  c.edges = doc.at("edge-info").as_array().size();
  for (const boost::json::value& node : doc.at("node-info").as_array()) {
    const boost::json::value* mask = node.as_object().if_contains("lutmask CGA_LUTMASK_LUT_MASK");
    if (node.as_object().contains("metadata location")) ++c.placed;
    if (mask == nullptr) continue;
    SG::LUTMASK_VALUE value;
    std::string why;
    if (!SG::parse_value_text(std::string(mask->as_string()), &value, &why)) ADD_FAILURE() << why;
    ++c.lut_masks;
    c.narrow_lut_masks += value.inputs < 6 ? 1 : 0;
    ++c.mask_widths[value.inputs];
  }
  return c;
}

class DesignRoundTrip : public ::testing::Test {
 protected:
  void TearDown() override {
    A2C_INTERFACE::destroy_instance();
    ACF_MANAGER::get_acf_manager()->close_project();
    m_facade.reset();
    KHD_ROOT::get().detach();
  }

  void open_example() {
    std::string error;
    m_facade = platform::test::open_example_copy(m_temp.dir() / "sampler", &error);
    ASSERT_TRUE(m_facade) << error;
  }

  // A project of `stages` mixing stages and `rams` RAM blocks, written by the project generator and
  // opened from disk.
  void open_generated(unsigned stages, unsigned rams) {
    const std::filesystem::path dir = m_temp.dir() / "generated";
    std::string error;
    ASSERT_TRUE(platform::test::make_generated_project(
        dir, "generated", "--stages " + std::to_string(stages) + " --rams " + std::to_string(rams), &error))
        << error;
    m_facade = platform::test::open_project(dir, "generated", &error);
    ASSERT_TRUE(m_facade) << error;
  }

  CDB_ATOM_NETLIST* design() const {
    CDB_CHIP_DB_ENTRY* chip = kcu_get_chip_entry(m_facade.get());
    return chip != nullptr ? chip->get_atom_netlist() : nullptr;
  }

  static SG::ATOM_ID_SET all_ids(const CDB_ATOM_NETLIST& netlist) {
    SG::ATOM_ID_SET ids;
    for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::LOCAL))
      ids.insert(static_cast<int>(atom->get_id()));
    return ids;
  }

  std::unique_ptr<CDB_ATOM_NETLIST> import(const std::string& text) {
    const boost::json::value doc = SG::parse_document(text);
    return std::unique_ptr<CDB_ATOM_NETLIST>(
        SG::import_subgraph_for_test(doc.as_object(), m_facade->get_family(), &m_parent));
  }

  // Every atom of the design exported (the whole-netlist entry point), imported, and exported again.
  void check_whole_design(const COUNTS& expected_at_least) {
    CDB_ATOM_NETLIST* netlist = design();
    ASSERT_NE(netlist, nullptr);
    ASSERT_NE(DMGR_UTILITY::get_current_device(), nullptr);
    const platform::CGA_SCOPED_FAMILY cga(m_facade->get_family());
    const COUNTS walked = count(*netlist, *cga.get());
    EXPECT_GE(walked.atoms, expected_at_least.atoms);
    EXPECT_GE(walked.narrow_lut_masks, expected_at_least.narrow_lut_masks);
    EXPECT_GE(walked.carry_cells, expected_at_least.carry_cells);

    const boost::json::object first =
        SG::filter_and_export_subgraph(all_ids(*netlist), netlist, CDB_TRAVERSE::LOCAL);
    const std::string first_text = SG::document_to_text(first);
    const COUNTS written = count(first);
    EXPECT_EQ(written.atoms, walked.atoms);
    EXPECT_EQ(written.edges, walked.edges);
    EXPECT_EQ(written.lut_masks, walked.lut_masks);
    EXPECT_EQ(written.narrow_lut_masks, walked.narrow_lut_masks);
    EXPECT_EQ(written.mask_widths, walked.mask_widths);
    EXPECT_EQ(written.placed, walked.placed);

    const auto imported = import(first_text);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(count(*imported, *cga.get()).mask_widths, walked.mask_widths);
    const CUT_COMPARE_ATOMS compare;
    size_t unequal = 0;
    std::string first_unequal;
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::LOCAL)) {
      CDB_ATOM_NODE* twin = imported->get_atom_by_id(atom->get_id());
      ASSERT_NE(twin, nullptr) << atom->get_id();
      EXPECT_EQ(twin->get_atom_type(), atom->get_atom_type());
      EXPECT_EQ(twin->get_location_index(), atom->get_location_index());
      std::vector<CDB_ATOM_NODE*> pair = {atom, twin};
      platform::MSG_CAPTURE why;
      CUT_MSGR msgr(CUT_MSGR::IMMEDIATE);
      if (!compare.are_atoms_equivalent(pair, CUT_COMPARE_CHECK_PARAMETERS, &msgr) && unequal++ == 0) {
        atom->append_name_to(first_unequal);
        for (const std::string& text : why.texts()) first_unequal += "\n" + text;
      }
    }
    EXPECT_EQ(unequal, 0u) << "the first: " << first_unequal;

    // Imported below a root of the design's top's leaf, every atom keeps its path: the second
    // document is the first, byte for byte (outputs that drive nothing and had no name would come
    // back with generated names), and a third made from the second is the second.
    const std::string second_text = SG::document_to_text(
        SG::filter_and_export_subgraph(all_ids(*imported), imported.get(), CDB_TRAVERSE::LOCAL));
    expect_same_text(cut_subgraph_test::document_without_generated_names(second_text), first_text);
    const auto again = import(second_text);
    ASSERT_NE(again, nullptr);
    expect_same_text(SG::document_to_text(
                         SG::filter_and_export_subgraph(all_ids(*again), again.get(), CDB_TRAVERSE::LOCAL)),
                     second_text);
    // The names are the design's: each imported atom's path below the root is its original's.
    size_t renamed = 0;
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::LOCAL)) {
      const HDB_INSTANCE_NAME* name = atom->get_instance_name();
      const HDB_INSTANCE_NAME* twin = imported->get_atom_by_id(atom->get_id())->get_instance_name();
      if (name == nullptr || twin == nullptr ? name != twin
                                             : name->get_relative_path() != twin->get_relative_path())
        ++renamed;
    }
    EXPECT_EQ(renamed, 0u);
    // A snapshot keeps a term's name as its text: every named output of the import holds its
    // name's path as text too, or a snapshot saved after the import would lose it.
    size_t without_text = 0;
    std::string first_without;
    for (const CDB_ATOM_NODE* atom : imported->nodes(CDB_TRAVERSE::LOCAL)) {
      for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
        const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
        const HDB_INSTANCE_NAME* name = term->is_empty_slot() ? nullptr : term->get_instance_name();
        if (name == nullptr) continue;
        const bool kept = term->get_name_index() != CDB_ATOM_OTERM::kNoName &&
                          term->get_name().str() == name->get_short_hpath();
        if (!kept && without_text++ == 0) first_without = name->get_short_hpath();
      }
    }
    EXPECT_EQ(without_text, 0u) << "the first: " << first_without;
  }

  // Texts that should be equal, reported at their first difference.
  static void expect_same_text(const std::string& got, const std::string& expected) {
    const auto differ = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    const auto at = static_cast<size_t>(differ.first - got.begin());
    EXPECT_TRUE(differ.first == got.end() && differ.second == expected.end())
        << "the documents differ at byte " << at << ": \"" << got.substr(at, 80) << "\" against \""
        << expected.substr(at, 80) << "\"";
  }

  // The imported netlists' names go into a name space of their own, whose root has the leaf of the
  // design's top.
  void name_imports_like_the_design() {
    CDB_ATOM_NETLIST* netlist = design();
    ASSERT_NE(netlist, nullptr);
    ASSERT_NE(netlist->get_namespace(), nullptr);
    m_parent.set_namespace(m_names.create_namespace(netlist->get_namespace()->get_rooted_at()->get_name()));
  }

  platform::SCOPED_CURRENT_DEVICE m_no_device;
  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_subgraph_designs"};
  std::unique_ptr<CMP_FACADE> m_facade;
  HDB_NAME_MGR m_names;
  CDB_ATOM_NETLIST m_parent{"parent"};
};

TEST_F(DesignRoundTrip, TheExampleTravelsWholeAndComesBackEqual) {
  open_example();
  if (HasFatalFailure()) return;
  name_imports_like_the_design();
  if (HasFatalFailure()) return;
  COUNTS at_least;
  // 80 four-input LUTs and 24 carry cells (the counter's 8, stage 3's 16) with six-input masks.
  at_least.atoms = 294;
  at_least.narrow_lut_masks = 80;
  at_least.carry_cells = 24;
  check_whole_design(at_least);
  // Every region export, in every traversal mode (the shapes of test_subgraph_shapes.cpp).
  const platform::CGA_SCOPED_FAMILY cga(m_facade->get_family());
  cut_subgraph_test::expect_every_document_imports(*design(), m_facade->get_family(), &m_parent, false);
}

TEST_F(DesignRoundTrip, AGeneratedProjectTravelsWholeAndComesBackEqual) {
  open_generated(100, 6);
  if (HasFatalFailure()) return;
  name_imports_like_the_design();
  if (HasFatalFailure()) return;
  COUNTS at_least;
  // Every eighth stage from stage 3 on (13 of 100) adds through a chain of 16 carry cells.
  at_least.atoms = 100 * 32;
  at_least.narrow_lut_masks = (100 - 13) * 16;
  at_least.carry_cells = 8 + 13 * 16;
  check_whole_design(at_least);
  const platform::CGA_SCOPED_FAMILY cga(m_facade->get_family());
  cut_subgraph_test::expect_every_document_imports(*design(), m_facade->get_family(), &m_parent, false);
}

// A region of the example through each outer entry point: the explicit atoms come back with their
// parameters, and the neighbours the region reaches come back as expanded atoms.
TEST_F(DesignRoundTrip, RegionsOfTheExample) {
  open_example();
  if (HasFatalFailure()) return;
  m_parent.set_namespace(m_names.create_namespace("imported"));
  CDB_ATOM_NETLIST* netlist = design();
  ASSERT_NE(netlist, nullptr);
  const platform::CGA_SCOPED_FAMILY cga(m_facade->get_family());
  // The first ten logic cells, every RAM and one output buffer (whose pad, a neighbour without
  // outputs, comes as an expanded atom).
  std::vector<CDB_ATOM_NODE*> region;
  size_t cells = 0, buffers = 0;
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::LOCAL)) {
    if (CDB_LCELL_COMB_VIEW(atom) && cells < 10) {
      ++cells;
      region.push_back(atom);
    } else if (atom->is_ram() || (atom->is_io_obuf() && buffers++ == 0)) {
      region.push_back(atom);
    }
  }
  ASSERT_GE(region.size(), 13u);
  SG::ATOM_ID_SET ids;
  for (const CDB_ATOM_NODE* atom : region) ids.insert(static_cast<int>(atom->get_id()));
  // Neighbours one step away on either side, counted from the netlist's connections.
  SG::ATOM_ID_SET neighbours;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::LOCAL)) {
    for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
      const CDB_ATOM_ITERM* t = atom->iterm_slot(slot);
      const CDB_ATOM_OTERM* source =
          t != nullptr && !t->is_empty_slot() ? t->get_source(CDB_TRAVERSE::LOCAL) : nullptr;
      if (source == nullptr) continue;
      const int from = static_cast<int>(source->get_my_node()->get_id());
      const int to = static_cast<int>(atom->get_id());
      if (ids.count(to)) neighbours.insert(from);
      if (ids.count(from)) neighbours.insert(to);
    }
  }
  for (const int id : ids) neighbours.erase(id);

  struct ENTRY {
    const char* name;
    boost::json::object doc;
    size_t expected_nodes;
  };
  ENTRY entries[] = {
      {"plain", SG::filter_and_export_subgraph(ids, netlist, CDB_TRAVERSE::LOCAL),
       ids.size() + neighbours.size()},
      {"minimal closure",
       SG::filter_and_export_subgraph_with_minimal_closure(ids, ids, netlist, CDB_TRAVERSE::LOCAL),
       ids.size()},
      {"implied sublocations",
       SG::filter_and_export_subgraph_with_implied_sublocations(std::span<CDB_ATOM_NODE* const>(region),
                                                                netlist, CDB_TRAVERSE::LOCAL),
       0},
  };
  const CUT_COMPARE_ATOMS compare;
  for (ENTRY& entry : entries) {
    SCOPED_TRACE(entry.name);
    const boost::json::array& nodes = entry.doc.at("node-info").as_array();
    if (entry.expected_nodes != 0) EXPECT_EQ(nodes.size(), entry.expected_nodes);
    size_t expanded = 0;
    for (const boost::json::value& node : nodes) {
      const boost::json::value* mark = node.as_object().if_contains("metadata");
      expanded += mark != nullptr && mark->as_string() == "expanded" ? 1 : 0;
    }
    EXPECT_EQ(nodes.size() - expanded, ids.size());
    const auto imported = import(SG::document_to_text(entry.doc));
    ASSERT_NE(imported, nullptr);
    for (CDB_ATOM_NODE* atom : region) {
      CDB_ATOM_NODE* twin = imported->get_atom_by_id(atom->get_id());
      ASSERT_NE(twin, nullptr);
      EXPECT_EQ(twin->get_location_index(), atom->get_location_index());
      std::vector<CDB_ATOM_NODE*> pair = {atom, twin};
      std::string name;
      atom->append_name_to(name);
      EXPECT_TRUE(compare.are_atoms_equivalent(pair, CUT_COMPARE_CHECK_PARAMETERS, nullptr)) << name;
    }
  }
}

}  // namespace
