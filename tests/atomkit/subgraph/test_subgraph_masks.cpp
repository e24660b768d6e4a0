// LUT masks in subgraph documents: the real logic-cell atom types, plain and arithmetic (carry
// cells), with masks stored at every width as a loaded design stores them, travel through a document
// and come back at the same width with the same table; earlier documents still read.
#include <algorithm>
#include <string>
#include <vector>

#include "cut_compare_atoms.h"
#include "subgraph_fixture.h"

namespace cut_subgraph_test {
namespace {

using platform::test::NETLIST_BUILDER;

// Parity of all inputs: a function of every input at each width.
constexpr uint64_t k_parity[] = {0x1, 0x2, 0x6, 0x96, 0x6996, 0x96696996, 0x6996966996696996ull};
constexpr DB_INPUT_PORT_TYPE k_data[] = {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E, DB_DATA_F};

struct MASK {
  bool present = false;
  unsigned inputs = 0;
  uint64_t table = 0;
  bool operator==(const MASK&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MASK& m) {
  if (!m.present) return out << "(none)";
  return out << m.inputs << " inputs, 0x" << std::hex << m.table << std::dec;
}

uint64_t table_bits(unsigned inputs) { return inputs >= 6 ? ~uint64_t{0} : (uint64_t{1} << (1u << inputs)) - 1; }

class MASK_TEST : public SUBGRAPH_TEST {
 protected:
  MASK stored(const CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id) const {
    MASK m;
    m.present = cga()->get_lutmask_data(atom, id, &m.inputs, &m.table);
    return m;
  }
  void store(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, unsigned inputs, uint64_t table) const {
    ASSERT_TRUE(cga()->set_lutmask_data(atom, id, inputs, table & table_bits(inputs))) << inputs;
  }

  // Every atom exported as one document text.
  static std::string export_all(CDB_ATOM_NETLIST* netlist) {
    SG::ATOM_ID_SET all;
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::LOCAL)) all.insert(static_cast<int>(atom->get_id()));
    return SG::document_to_text(SG::filter_and_export_subgraph(all, netlist, CDB_TRAVERSE::LOCAL));
  }
  std::unique_ptr<CDB_ATOM_NETLIST> import(const std::string& text) {
    const boost::json::value doc = SG::parse_document(text);
    return std::unique_ptr<CDB_ATOM_NETLIST>(
        SG::import_subgraph_for_test(doc.as_object(), DEV_FAMILY_ENUM(52), m_parent.get()));
  }
  static const boost::json::object& node_of(const boost::json::value& doc, const CDB_ATOM_NODE* atom) {
    for (const boost::json::value& node : doc.at("node-info").as_array()) {
      if (node.at("id").to_number<int64_t>() == atom->get_id()) return node.as_object();
    }
    throw std::logic_error("no node for atom " + std::to_string(atom->get_id()));
  }

  std::unique_ptr<CDB_ATOM_NETLIST> m_parent = netlist("parent");
};

// A logic cell of each real logic-cell type at every width 1 to 6, its LUT mask stored at that
// width (as the snapshot reader and the example's generator store it): combinational, or a carry
// cell (its sum and carry outputs used) with only a LUT mask, as synthesis writes them, or with an
// adder mask and a share mask too. Each mask is written at its width and comes back at its width with
// its table; the atoms compare equal on every parameter, and the imported netlist writes the same
// document again (but for the names the import makes).
TEST_F(MASK_TEST, EveryMaskOfLogicAndCarryCellsKeepsItsWidth) {
  struct ROW {
    const char* name;
    CDB_ATOM_TYPE type;
    bool carry;
    bool adder_and_share;
  };
  const ROW rows[] = {
      {"pelgar logic", CDB_ATOM_PELGAR_LCELL_COMB_ENUM, false, false},
      {"pelgar carry", CDB_ATOM_PELGAR_LCELL_COMB_ENUM, true, false},
      {"pelgar carry with adder and share", CDB_ATOM_PELGAR_LCELL_COMB_ENUM, true, true},
      {"dravon logic", CDB_ATOM_DRAVON_LCELL_COMB_ENUM, false, false},
      {"dravon carry with adder and share", CDB_ATOM_DRAVON_LCELL_COMB_ENUM, true, true},
  };
  for (const ROW& row : rows) {
    auto source = netlist(std::string("source ") + row.name);
    NETLIST_BUILDER b(*source);
    CDB_ATOM_NODE* feed = b.ff("feed");
    std::vector<CDB_ATOM_NODE*> cells;
    for (unsigned w = 1; w <= 6; ++w) {
      std::vector<CDB_IPORT_SLOT> in;
      for (unsigned i = 0; i < w; ++i) in.push_back({k_data[i], 0});
      std::vector<CDB_OPORT_SLOT> out = {{DB_COMB_OUT, 0}};
      if (row.carry) {
        in.push_back({DB_CARRY_IN, 0});
        out = {{DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}};
      }
      CDB_ATOM_NODE* cell = b.atom(row.type, "cell" + std::to_string(w), in, out);
      for (unsigned i = 0; i < w; ++i) b.wire(feed, DB_REG_OUT, cell, k_data[i]);
      b.wire(cell, row.carry ? DB_SUM_OUT : DB_COMB_OUT, b.ff("sink" + std::to_string(w)), DB_DATA_IN);
      if (row.carry) {
        if (cells.empty()) {
          b.gnd(cell, DB_CARRY_IN);
        } else {
          b.wire(cells.back(), DB_CARRY_OUT, cell, DB_CARRY_IN);
        }
      }
      store(cell, CGA_LUTMASK_LUT_MASK, w, k_parity[w]);
      if (row.adder_and_share) {
        store(cell, CGA_LUTMASK_ADDER_MASK, std::min(w, 5u), ~k_parity[std::min(w, 5u)]);
        store(cell, CGA_LUTMASK_SHARE_MASK, std::min(w, 4u), k_parity[std::min(w, 4u)] >> 1);
      }
      cells.push_back(cell);
    }
    const std::string text = export_all(source.get());
    const boost::json::value doc = SG::parse_document(text);
    const auto imported = import(text);
    ASSERT_NE(imported, nullptr);
    const CUT_COMPARE_ATOMS compare;
    for (unsigned w = 1; w <= 6; ++w) {
      SCOPED_TRACE(std::string(row.name) + ", width " + std::to_string(w));
      const CDB_ATOM_NODE* cell = cells[w - 1];
      CDB_ATOM_NODE* twin = imported->get_atom_by_id(cell->get_id());
      ASSERT_NE(twin, nullptr);
      // The document holds the mask as stored, whatever the cell's outputs feed.
      EXPECT_EQ(node_of(doc, cell).at("lutmask CGA_LUTMASK_LUT_MASK").as_string(),
                SG::value_to_text(SG::LUTMASK_VALUE{w, k_parity[w]}));
      EXPECT_EQ(node_of(doc, cell).contains("lutmask CGA_LUTMASK_ADDER_MASK"), row.adder_and_share);
      for (const CGA_LUTMASK_DATA_ENUM id : {CGA_LUTMASK_LUT_MASK, CGA_LUTMASK_ADDER_MASK, CGA_LUTMASK_SHARE_MASK}) {
        EXPECT_EQ(stored(twin, id), stored(cell, id)) << "mask id " << id;
      }
      std::vector<CDB_ATOM_NODE*> pair = {const_cast<CDB_ATOM_NODE*>(cell), twin};
      EXPECT_TRUE(compare.are_atoms_equivalent(pair, CUT_COMPARE_CHECK_PARAMETERS, nullptr));
    }
    // The imported netlist writes the same document; only the outputs that drive nothing and had no
    // name come back with generated names.
    EXPECT_EQ(document_without_generated_names(export_all(imported.get())), text) << row.name;
  }
}

// Documents of earlier versions wrote a logic cell's LUT mask six inputs wide, and a carry cell's
// as its adder mask (constant 0 when it had none): such texts still read, and the cell takes what
// the member says.
TEST_F(MASK_TEST, EarlierDocumentsStillRead) {
  struct ROW {
    const char* text;
    MASK expected;
  };
  const ROW rows[] = {
      {"6 6996699669966996", {true, 6, 0x6996699669966996ull}},
      {"4 6996", {true, 4, 0x6996}},
      {"6 0", {true, 6, 0}},
      {"0 1", {true, 0, 1}},
  };
  for (const ROW& row : rows) {
    const std::string text = std::string(R"({"node-info": [{"id": 0, "data": "LCELL_COMB CDB_ATOM_PELGAR_LCELL_COMB_ENUM", )") +
                             R"("lutmask CGA_LUTMASK_LUT_MASK": ")" + row.text + R"("}], "edge-info": []})";
    const auto imported = import(text);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(stored(imported->get_atom_by_id(0), CGA_LUTMASK_LUT_MASK), row.expected) << row.text;
  }
}

}  // namespace
}  // namespace cut_subgraph_test
