// Input terms added to an atom after it was made: they take the slots after the block's, and every
// way of reaching a term (slot, port lookup, term iterator, fan-out list, its atom, per-slot data,
// removal, the consistency check, the snapshot) treats them as ordinary terms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/netlist/cdb_netlist_file.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

TEST(CdbAddedIterms, AnAddedTermIsReachedLikeTheOthers) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* src = b.lut("src", 1);
  CDB_ATOM_NODE* ff = b.ff("ff");  // DB_DATA_IN, DB_CLOCK, DB_CLEAR: no free slot
  ff->set_power_up_level(5);
  ff->set_virtual(true);
  const unsigned base = ff->iterm_slot_count();
  b.wire(src, DB_COMB_OUT, ff, DB_DATA_IN);

  CDB_ATOM_ITERM* ena = ff->create_iterm(DB_ENA, 0);
  CDB_ATOM_ITERM* sload = ff->create_iterm(DB_SLOAD, 0);
  ASSERT_NE(ena, nullptr);
  EXPECT_TRUE(ena->is_added_later());
  EXPECT_FALSE(ff->iterm_slot(0)->is_added_later());
  EXPECT_EQ(ff->iterm_slot_count(), base + 2);
  EXPECT_EQ(ff->base_iterm_slot_count(), base);
  EXPECT_EQ(ff->iterm_slot(base), ena);
  EXPECT_EQ(ff->iterm_slot(base + 1), sload);
  EXPECT_EQ(ena->get_my_node(), ff);
  EXPECT_EQ(ff->get_input_term_by_type(DB_ENA, 0), ena);
  EXPECT_EQ(ff->get_input_term_by_type(DB_SLOAD, 0), sload);
  EXPECT_EQ(ff->get_input_term_by_type(DB_ENA, 1), nullptr);
  EXPECT_TRUE(ff->implements(DB_ENA));
  // The atom's state bits are its own: growing a term changes neither power-up level nor the mark.
  EXPECT_EQ(ff->get_power_up_level(), 5);
  EXPECT_TRUE(ff->is_virtual());
  ff->set_power_up_level(2);
  ff->set_virtual(false);
  EXPECT_EQ(ff->iterm_slot_count(), base + 2);

  std::vector<const CDB_ATOM_ITERM*> walked;
  for (const CDB_ATOM_ITERM* t : iterms(static_cast<const CDB_ATOM_NODE*>(ff))) walked.push_back(t);
  ASSERT_EQ(walked.size(), base + 2);
  EXPECT_EQ(walked[base], ena);
  EXPECT_EQ(walked[base + 1], sload);

  // Connections, and per-slot data kept apart from the block's slot of the same number.
  CDB_ATOM_OTERM* out = NETLIST_BUILDER::out(src, DB_COMB_OUT);
  b.wire(out, ena);
  EXPECT_EQ(ena->get_source(), out);
  EXPECT_EQ(out->fanout_count(), 2u);
  EXPECT_EQ(out->begin_raw_iterm_fanout()->get_next_fanout()->get_my_node(), ff);
  ena->set_usage(DB_DATA_B);
  ena->set_delay_chain(1, 3);
  EXPECT_TRUE(ena->is_used_as(DB_DATA_B));
  EXPECT_FALSE(ff->iterm_slot(0)->is_used_as(DB_DATA_B));
  EXPECT_FALSE(sload->is_used_as(DB_DATA_B));
  EXPECT_EQ(ena->get_delay_chain_index(1), 3);
  EXPECT_EQ(ff->iterm_slot(1)->get_delay_chain_index(1), -1);
  b.netlist().tie_constant(sload, true);
  EXPECT_TRUE(sload->is_vcc());
  std::string problem;
  EXPECT_TRUE(b.netlist().verify(&problem)) << problem;

  // Removing the atom unlinks the added term from its source.
  b.netlist().destroy_node(ff);
  EXPECT_EQ(out->fanout_count(), 0u);
  EXPECT_TRUE(b.netlist().verify(&problem)) << problem;
}

// A blackbox that grows an input gets its port inside the child netlist, as its other inputs have,
// so signals flatten through it and the box saves and loads with its child.
TEST(CdbAddedIterms, ABlackboxInputAddedLaterHasItsPortInside) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* src = b.lut("src", 1);
  CDB_ATOM_BLACKBOX* box = b.box("sub", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  NETLIST_BUILDER inner = b.child(box, "sub_netlist");
  CDB_ATOM_ITERM* added = box->create_iterm(DB_DATA_B, 0);
  CDB_ATOM_OTERM* inside = cdb_hier_get_equivalent_oterm(added);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(cdb_hier_get_equivalent_iterm(inside), added);
  CDB_ATOM_NODE* user = inner.lut("user", 1);
  inner.wire(inside, user, DB_DATA_A);
  b.wire(NETLIST_BUILDER::out(src, DB_COMB_OUT), added);
  EXPECT_EQ(user->get_input_term_by_type(DB_DATA_A, 0)->get_source(CDB_TRAVERSE::FLATTEN),
            NETLIST_BUILDER::out(src, DB_COMB_OUT));
  std::string problem;
  EXPECT_TRUE(b.netlist().verify(&problem)) << problem;

  std::unique_ptr<CDB_ATOM_NETLIST> top = b.release();
  const std::string text = platform::cdb_netlist_to_json(*top);
  std::unique_ptr<CDB_ATOM_NETLIST> back;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(text, "box.json", &back, &error)) << error;
  EXPECT_EQ(platform::cdb_netlist_to_json(*back), text);
}

TEST(CdbAddedIterms, AGrownAtomSavesAndLoadsAsOrdinaryTerms) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* src = b.lut("src", 1);
  CDB_ATOM_NODE* other = b.lut("other", 1);
  CDB_ATOM_NODE* ff = b.ff("ff");
  b.wire(src, DB_COMB_OUT, other, DB_DATA_A);
  b.wire(src, DB_COMB_OUT, ff, DB_DATA_IN);
  CDB_ATOM_ITERM* ena = ff->create_iterm(DB_ENA, 0);
  ena->set_inverted(true);
  ena->set_usage(DB_DATA_B);
  b.netlist().connect(NETLIST_BUILDER::out(src, DB_COMB_OUT), ena);
  b.netlist().tie_constant(ff->create_iterm(DB_SLOAD, 2), false);
  std::unique_ptr<CDB_ATOM_NETLIST> top = b.release();

  const std::string text = platform::cdb_netlist_to_json(*top);
  std::unique_ptr<CDB_ATOM_NETLIST> back;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(text, "grown.json", &back, &error)) << error;
  EXPECT_EQ(platform::cdb_netlist_to_json(*back), text);  // nothing lost or reordered

  const CDB_ATOM_NODE* loaded = back->raw_nodes()[2];
  ASSERT_EQ(loaded->get_name(), "ff");
  EXPECT_EQ(loaded->iterm_slot_count(), ff->iterm_slot_count());
  EXPECT_EQ(loaded->base_iterm_slot_count(), loaded->iterm_slot_count());  // back in the block
  const CDB_ATOM_ITERM* ena_back = loaded->get_input_term_by_type(DB_ENA, 0);
  ASSERT_NE(ena_back, nullptr);
  EXPECT_FALSE(ena_back->is_added_later());
  EXPECT_TRUE(ena_back->is_inverted());
  EXPECT_TRUE(ena_back->is_used_as(DB_DATA_B));
  const CDB_ATOM_OTERM* src_out = back->raw_nodes()[0]->get_output_term_by_type(DB_COMB_OUT, 0);
  ASSERT_EQ(ena_back->get_source(), src_out);
  // The fan-out list keeps its order: other, ff's data input, ff's added enable.
  const CDB_ATOM_ITERM* sink = src_out->begin_raw_iterm_fanout();
  EXPECT_EQ(sink->get_my_node()->get_name(), "other");
  sink = sink->get_next_fanout();
  EXPECT_EQ(sink, loaded->get_input_term_by_type(DB_DATA_IN, 0));
  EXPECT_EQ(sink->get_next_fanout(), ena_back);
  const CDB_ATOM_ITERM* sload_back = loaded->get_input_term_by_type(DB_SLOAD, 2);
  ASSERT_NE(sload_back, nullptr);
  EXPECT_TRUE(sload_back->is_gnd());
  std::string problem;
  EXPECT_TRUE(back->verify(&problem)) << problem;
}

}  // namespace
