// The atom factory: atoms by type and by family, made on no netlist's list until add_node lists
// them, given terms one by one; and destroy_node leaving no link to a removed atom.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/netlist/cdb_atom_factory.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

// Follows atoms through their life in a netlist: made by the factory, given terms, connected,
// listed, set aside, listed again or destroyed. Being known to a netlist and standing on its list
// are separate states: an unlisted atom is found by id and can hold connections, while walks, path
// lookup and saved text pass over it. The tests compare these views around each step, with
// listed() collecting the walk in order, and use verify to check that the links still agree.
std::vector<const CDB_ATOM_NODE*> listed(const CDB_ATOM_NETLIST& netlist) {
  std::vector<const CDB_ATOM_NODE*> atoms;
  for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) atoms.push_back(atom);
  return atoms;
}

// Each row goes through the lookup alone and then through create_node, so both must agree on the
// type and on refusal. Families can share a type: 52 and 67 both give
// CDB_ATOM_PSEUDO_DIFF_OUT_61_ENUM, so a type does not tell which family was asked for.
TEST(CdbAtomFactory, FamilyTableGivesTheTypeOfEachBasicType) {
  struct ROW {
    int family;
    CDB_ATOM_BASIC_TYPE basic;
    std::optional<CDB_ATOM_TYPE> type;
  };
  const std::vector<ROW> rows = {
      {15, CDB_ATOM_IO_PAD_ENUM, CDB_ATOM_DRAVON_IO_PAD_ENUM},
      {15, CDB_ATOM_IO_IBUF_ENUM, CDB_ATOM_DRAVON_IO_IBUF_ENUM},
      {54, CDB_ATOM_IO_OBUF_ENUM, CDB_ATOM_DRAVON_IO_OBUF_ENUM},
      {52, CDB_ATOM_IO_PAD_ENUM, CDB_ATOM_IO_PAD_42_ENUM},
      {52, CDB_ATOM_IO_IBUF_ENUM, CDB_ATOM_IO_IBUF_43_ENUM},
      {52, CDB_ATOM_IO_OBUF_ENUM, CDB_ATOM_IO_OBUF_44_ENUM},
      {52, CDB_ATOM_PSEUDO_DIFF_OUT_ENUM, CDB_ATOM_PSEUDO_DIFF_OUT_61_ENUM},
      {67, CDB_ATOM_PSEUDO_DIFF_OUT_ENUM, CDB_ATOM_PSEUDO_DIFF_OUT_61_ENUM},
      {52, CDB_ATOM_FF_ENUM, std::nullopt},     // a basic type the table has no column for
      {3, CDB_ATOM_IO_PAD_ENUM, std::nullopt},  // a family without a row
  };
  NETLIST_BUILDER b("top");
  for (const ROW& r : rows) {
    SCOPED_TRACE(std::to_string(r.family) + "/" + std::to_string(r.basic));
    // Preset to a value that no row expects, so that a failed lookup which wrote to it would show.
    CDB_ATOM_TYPE type = CDB_ATOM_GENERIC_ENUM;
    EXPECT_EQ(CDB_ATOM_FACTORY::atom_type_of(r.family, r.basic, &type), r.type.has_value());
    CDB_ATOM_NODE* atom = CDB_ATOM_FACTORY::create_node(b.netlist(), r.family, r.basic, true);
    if (!r.type) {
      EXPECT_EQ(type, CDB_ATOM_GENERIC_ENUM);  // nothing written
      EXPECT_EQ(atom, nullptr);
      continue;
    }
    EXPECT_EQ(type, *r.type);
    ASSERT_NE(atom, nullptr);
    EXPECT_EQ(atom->get_atom_type(), *r.type);
    EXPECT_TRUE(atom->is_wysiwyg());
  }
  EXPECT_FALSE(CDB_ATOM_FACTORY::create_node(b.netlist(), CDB_ATOM_DRAVON_FF_ENUM, false)->is_wysiwyg());
}

TEST(CdbAtomFactory, AnAtomJoinsTheNetlistOnlyWhenAdded) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* src = b.lut("src", 1);
  CDB_ATOM_NETLIST& top = b.netlist();
  // Size and saved text are taken before the atom is made, so that any trace of it in either would
  // show as a difference.
  const uint64_t before = top.size(CDB_TRAVERSE::FLATTEN);
  const std::string saved = platform::cdb_netlist_to_json(top);

  CDB_ATOM_NODE* obuf = CDB_ATOM_FACTORY::create_node(top, CDB_ATOM_IO_OBUF_44_ENUM, false);
  EXPECT_EQ(obuf->iterm_slot_count(), 0u);
  EXPECT_EQ(obuf->oterm_slot_count(), 0u);
  // The id works from creation on, before the atom is listed.
  EXPECT_EQ(top.get_atom_by_id(obuf->get_id()), obuf);
  EXPECT_FALSE(top.is_listed(obuf));
  EXPECT_TRUE(top.is_listed(src));
  EXPECT_EQ(top.size(CDB_TRAVERSE::FLATTEN), before);
  EXPECT_EQ(platform::cdb_netlist_to_json(top), saved);  // no file holds it yet

  // Terms one by one: asking again answers the same term.
  CDB_ATOM_ITERM* in = obuf->set_input_term_by_type(DB_OBUF_IN);
  EXPECT_EQ(obuf->set_input_term_by_type(DB_OBUF_IN), in);
  CDB_ATOM_ITERM* oe = obuf->set_input_term_by_type(DB_OUTPUT_ENABLE, 1);
  CDB_ATOM_OTERM* out = obuf->set_output_term_by_type(DB_BUFFER_OUT);
  EXPECT_EQ(obuf->set_output_term_by_type(DB_BUFFER_OUT), out);
  EXPECT_NE(obuf->set_output_term_by_type(DB_BUFFER_OUTBAR), out);
  EXPECT_EQ(obuf->get_input_term_by_type(DB_OUTPUT_ENABLE, 1), oe);
  EXPECT_EQ(obuf->get_input_term_by_type(DB_OUTPUT_ENABLE, 0), nullptr);
  // Slots count the terms made, not the highest index. Asking for DB_OUTPUT_ENABLE 1 made no index
  // 0, so the two inputs are DB_OBUF_IN 0 and DB_OUTPUT_ENABLE 1.
  EXPECT_EQ(obuf->iterm_slot_count(), 2u);
  EXPECT_EQ(obuf->oterm_slot_count(), 2u);
  EXPECT_EQ(in->get_my_node(), obuf);
  EXPECT_EQ(out->get_my_node(), obuf);
  // A listed atom may drive one that is not listed yet; the link is in place before add_node and
  // verify accepts it afterwards.
  top.connect(NETLIST_BUILDER::out(src, DB_COMB_OUT), in);

  obuf->set_name("ob");
  top.add_node(obuf);
  EXPECT_TRUE(top.is_listed(obuf));
  const std::vector<const CDB_ATOM_NODE*> atoms = listed(top);
  // Stops the test on a wrong count, since back() on an empty vector is undefined.
  ASSERT_EQ(atoms.size(), before + 1);
  EXPECT_EQ(atoms.back(), obuf);
  EXPECT_EQ(top.find_atom_by_path("ob"), obuf);
  std::string problem;
  EXPECT_TRUE(top.verify(&problem)) << problem;
  EXPECT_NE(platform::cdb_netlist_to_json(top).find("\"ob\""), std::string::npos);

  // Listing twice, or in another id space, is a caller fault.
  EXPECT_TRUE(platform::test::internal_error_of([&] { top.add_node(obuf); }));
  NETLIST_BUILDER other("other");
  CDB_ATOM_NODE* stranger = CDB_ATOM_FACTORY::create_node(other.netlist(), CDB_ATOM_IO_OBUF_44_ENUM, false);
  EXPECT_TRUE(platform::test::internal_error_of([&] { top.add_node(stranger); }));
}

TEST(CdbAtomFactory, AnAtomNeverAddedCanBeDropped) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* src = b.lut("src", 1);
  CDB_ATOM_NETLIST& top = b.netlist();
  const std::string saved = platform::cdb_netlist_to_json(top);
  CDB_ATOM_NODE* node = CDB_ATOM_FACTORY::create_node(top, CDB_ATOM_PSEUDO_DIFF_OUT_61_ENUM, false);
  // Kept aside because destroy_node sets the caller's pointer to null, after which the id can no
  // longer be read from the atom.
  const unsigned id = node->get_id();
  // Gives src a fan-out entry that belongs to an unlisted atom, so destroy_node has a link to undo
  // even though the atom never joined the list.
  top.connect(NETLIST_BUILDER::out(src, DB_COMB_OUT), node->set_input_term_by_type(DB_IBUF_IN));
  top.destroy_node(node);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(top.get_atom_by_id(id), nullptr);
  EXPECT_FALSE(NETLIST_BUILDER::out(src, DB_COMB_OUT)->has_fanout(CDB_TRAVERSE::RAW));
  EXPECT_EQ(platform::cdb_netlist_to_json(top), saved);
  std::string problem;
  EXPECT_TRUE(top.verify(&problem)) << problem;
}

// Removing an atom leaves no term of another atom pointing at it, and the caller's pointer is null.
TEST(CdbAtomFactory, DestroyNodeUnlinksEveryTerm) {
  // The atom to be removed gets every kind of link: a driven input, a constant, an output with two
  // sinks, and an input and an output added after it was made.
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* a = b.lut("a", 1);
  CDB_ATOM_NODE* mid = b.lut("mid", 2);
  CDB_ATOM_NODE* c = b.lut("c", 2);
  b.wire(a, DB_COMB_OUT, mid, DB_DATA_A);
  b.vcc(mid, DB_DATA_B);
  b.wire(mid, DB_COMB_OUT, c, DB_DATA_A);
  b.wire(mid, DB_COMB_OUT, c, DB_DATA_B);
  CDB_ATOM_ITERM* added = mid->create_iterm(DB_DATA_C, 0);
  b.wire(a, DB_COMB_OUT, added);
  CDB_ATOM_OTERM* extra = mid->create_oterm(DB_REG_OUT, 0);
  // Closes a loop from a through mid back to a, so the removal has to clear both an output and an
  // input of the same neighbour.
  b.wire(extra, a, DB_DATA_A);
  b.netlist().destroy_node(mid);
  EXPECT_EQ(mid, nullptr);
  // Output a fed mid twice, through DB_DATA_A and through the added DB_DATA_C; both entries must
  // leave its fan-out list.
  EXPECT_FALSE(NETLIST_BUILDER::out(a, DB_COMB_OUT)->has_fanout(CDB_TRAVERSE::RAW));
  EXPECT_FALSE(NETLIST_BUILDER::in(c, DB_DATA_A)->is_connected());
  EXPECT_FALSE(NETLIST_BUILDER::in(c, DB_DATA_B)->is_connected());
  EXPECT_FALSE(NETLIST_BUILDER::in(a, DB_DATA_A)->is_connected());
  std::string problem;
  EXPECT_TRUE(b.netlist().verify(&problem)) << problem;
  // destroy_node changes the pointer it is given, so the null is passed in a variable.
  CDB_ATOM_NODE* none = nullptr;
  b.netlist().destroy_node(none);  // a null atom is nothing to remove
}

}  // namespace

namespace {

// Setting an atom aside differs from destroying it: the caller's pointer, the id and the remaining
// connections stay good, and add_node is enough to bring the atom back.
TEST(CdbAtomFactory, AnUnlistedAtomKeepsItsTermsAndComesBackWithAddNode) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* a = b.lut("a", 1);
  CDB_ATOM_NODE* c = b.lut("c", 1);
  CDB_ATOM_NODE* d = b.lut("d", 1);
  b.wire(a, DB_COMB_OUT, c, DB_DATA_A);
  b.wire(c, DB_COMB_OUT, d, DB_DATA_A);
  CDB_ATOM_NETLIST& top = b.netlist();
  const std::string saved = platform::cdb_netlist_to_json(top);
  // Cut what joins c to listed atoms, then set c aside.
  top.disconnect(NETLIST_BUILDER::in(d, DB_DATA_A));
  // The predicate picks the atoms to take off the list, and the result is how many were taken,
  // here only c.
  EXPECT_EQ(top.unlist_flagged_nodes([&](const CDB_ATOM_NODE* atom) { return atom == c; }), 1u);
  EXPECT_FALSE(top.is_listed(c));
  EXPECT_TRUE(top.is_listed(a));
  EXPECT_EQ(listed(top), (std::vector<const CDB_ATOM_NODE*>{a, d}));
  EXPECT_EQ(top.find_atom_by_path("c"), nullptr);
  EXPECT_EQ(top.get_atom_by_id(c->get_id()), c);
  // Only the link from c to d was cut. The input of c is still driven by a, so a listed atom's
  // fan-out can reach an unlisted one.
  EXPECT_EQ(NETLIST_BUILDER::in(c, DB_DATA_A)->get_source(), NETLIST_BUILDER::out(a, DB_COMB_OUT));
  // Listed again it is walked and found; its connections never left.
  top.add_node(c);
  // add_node puts back only the listing, so the link that was cut by hand has to be made again by
  // hand.
  top.connect(NETLIST_BUILDER::out(c, DB_COMB_OUT), NETLIST_BUILDER::in(d, DB_DATA_A));
  // add_node appends, so the order a, c, d becomes a, d, c. The saved text follows the list, which
  // is why it differs below.
  EXPECT_EQ(listed(top), (std::vector<const CDB_ATOM_NODE*>{a, d, c}));
  EXPECT_EQ(top.find_atom_by_path("c"), c);
  std::string problem;
  EXPECT_TRUE(top.verify(&problem)) << problem;
  EXPECT_NE(platform::cdb_netlist_to_json(top), saved);  // the list order changed, nothing else
  // A blackbox cannot be set aside (its child netlist would be lost from the hierarchy).
  CDB_ATOM_BLACKBOX* box = b.box("box", {}, {});
  EXPECT_TRUE(platform::test::internal_error_of(
      [&] { top.unlist_flagged_nodes([&](const CDB_ATOM_NODE* atom) { return atom == box; }); }));
}

}  // namespace
