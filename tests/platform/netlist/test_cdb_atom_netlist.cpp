// The atom netlist: connections kept in step, removal, visitors, and the iterators' walks in every
// traversal mode over small hierarchies.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_walk_runs.h"
#include "platform/netlist/cga_store.h"

namespace {

constexpr CDB_ATOM_TYPE kLut = CDB_ATOM_DRAVON_LCELL_COMB_ENUM;
constexpr CDB_ATOM_TYPE kFf = CDB_ATOM_DRAVON_FF_ENUM;

CDB_ATOM_NODE* make_lut(CDB_ATOM_NETLIST& n, const std::string& name) {
  return n.create_atom(kLut, name, {{DB_DATA_A, 0}, {DB_DATA_B, 0}}, {{DB_COMB_OUT, 0}});
}

std::vector<std::string> walk(const CDB_ATOM_NETLIST& n, CDB_TRAVERSE mode, bool include_virtual = false) {
  std::vector<std::string> names;
  for (const CDB_ATOM_NODE* atom : n.nodes(mode, include_virtual)) names.push_back(atom->get_name());
  return names;
}

std::vector<std::string> fanout(const CDB_ATOM_OTERM* o, CDB_TRAVERSE mode, bool include_virtual = false) {
  std::vector<std::string> names;
  for (auto it = o->begin_iterm_fanout(mode, include_virtual), end = o->end_iterm_fanout(); it != end; ++it) {
    names.push_back((*it)->get_my_node()->get_name() + "." + std::to_string((*it)->get_port_type()));
  }
  return names;
}

// Every input term's source has it on its fan-out list, and every list entry names its source.
void expect_symmetric(const CDB_ATOM_NETLIST& n) {
  for (const CDB_ATOM_NODE* atom : n.nodes(CDB_TRAVERSE::RAW)) {
    for (const CDB_ATOM_ITERM* in : iterms(atom)) {
      if (const CDB_ATOM_OTERM* src = in->get_source(CDB_TRAVERSE::RAW)) {
        bool found = false;
        for (auto* t = src->begin_raw_iterm_fanout(); t; t = t->get_next_fanout(CDB_TRAVERSE::RAW)) found |= t == in;
        EXPECT_TRUE(found) << atom->get_name();
      }
    }
    for (const CDB_ATOM_OTERM* out : oterms(atom)) {
      unsigned count = 0;
      for (auto* t = out->begin_raw_iterm_fanout(); t; t = t->get_next_fanout(CDB_TRAVERSE::RAW)) {
        EXPECT_EQ(t->get_source(CDB_TRAVERSE::RAW), out);
        ++count;
      }
      EXPECT_EQ(count, out->fanout_count());
    }
  }
  for (const auto& child : n.child_netlists()) expect_symmetric(*child);
}

TEST(CdbAtomNetlist, TermsFindTheirAtomAndSlots) {
  CDB_ATOM_NETLIST n("top");
  CDB_ATOM_NODE* lut = n.create_atom(kLut, "lut", {{DB_DATA_A, 0}, {DB_DATA_B, 0}, {DB_DATA_C, 0}},
                                     {{DB_COMB_OUT, 0}, {DB_REG_OUT, 0}});
  ASSERT_EQ(lut->iterm_slot_count(), 3u);
  for (CDB_ATOM_ITERM* in : iterms(lut)) EXPECT_EQ(in->get_my_node(), lut);
  for (CDB_ATOM_OTERM* out : oterms(lut)) EXPECT_EQ(out->get_my_node(), lut);
  EXPECT_EQ(lut->get_input_term_by_type(DB_DATA_C)->get_port_type(), DB_DATA_C);
  EXPECT_EQ(lut->get_input_term_by_type(DB_DATA_D), nullptr);
  EXPECT_EQ(lut->get_input_term_by_type(DB_DATA_A, 1), nullptr);
  EXPECT_EQ(lut->get_preferred_oterm(), lut->get_output_term_by_type(DB_COMB_OUT));
  EXPECT_TRUE(lut->is_lcell_comb());
  EXPECT_FALSE(lut->is_ff());

  CDB_ATOM_OTERM* extra = lut->create_oterm(DB_CLOCK_OUT, 2);
  EXPECT_EQ(lut->get_output_term_by_type(DB_CLOCK_OUT, 2), extra);
  EXPECT_EQ(extra->get_my_node(), lut);
  EXPECT_EQ(lut->oterm_slot_count(), 3u);

  CDB_ATOM_NODE* empty = n.create_atom(kFf, "no_terms", {}, {});
  EXPECT_EQ(iterms(empty).begin(), iterms(empty).end());
  EXPECT_EQ(empty->get_preferred_oterm(), nullptr);
}

// Names live in the id space's arena: texts of every length (empty, past the small-string size, an
// arena chunk's worth, holding NUL bytes) read back whole and NUL-terminated, across many arena
// chunks, and a rename leaves views of the old text valid.
TEST(CdbAtomNetlist, NamesKeepTheirTextsInTheArena) {
  CDB_ATOM_NETLIST top("top");
  const std::string texts[] = {"", "q", "a|b|c", std::string(15, 'x'), std::string(16, 'y'),
                               std::string("nul\0inside", 10), std::string(300000, 'z')};
  std::vector<CDB_ATOM_NODE*> atoms;
  for (const std::string& text : texts) {
    atoms.push_back(make_lut(top, text));
    atoms.back()->get_preferred_oterm()->set_name(text + "~out");
  }
  // Enough small names to span several chunks.
  for (int i = 0; i < 20000; ++i) make_lut(top, "core|fifo|mem[" + std::to_string(i) + "]");
  for (size_t i = 0; i < atoms.size(); ++i) {
    SCOPED_TRACE(i);
    const CDB_NAME_TEXT name = atoms[i]->get_name();
    EXPECT_EQ(std::string_view(name), texts[i]);
    EXPECT_EQ(name.c_str()[name.size()], '\0');
    EXPECT_EQ(std::string(atoms[i]->get_preferred_oterm()->get_name()), texts[i] + "~out");
  }
  EXPECT_EQ(top.raw_nodes().back()->get_name(), "core|fifo|mem[19999]");
  // Renaming stores a new text; the pieces of the old one stay readable until the netlist goes.
  const CDB_NAME_PIECES old = atoms[2]->get_name_pieces();
  atoms[2]->set_name(atoms[2]->get_name() + "|renamed");
  EXPECT_EQ(atoms[2]->get_name(), "a|b|c|renamed");
  EXPECT_EQ(old.prefix, "a|b");
  EXPECT_EQ(old.leaf, "c");
  // An unnamed output term has an empty name, not an arena text.
  CDB_ATOM_NODE* lut = make_lut(top, "n");
  EXPECT_TRUE(lut->get_preferred_oterm()->get_name().empty());
  EXPECT_EQ(lut->get_preferred_oterm()->get_name_index(), CDB_ATOM_OTERM::kNoName);
  // Attributes of an atom live inside it, those past one on the heap, and go with it.
  lut->ensure_attrs().set_lutmask(CGA_LUTMASK_LUT_MASK, 2, 0x8);
  for (int id = 0; id < 8; ++id) lut->ensure_attrs().set_word(platform::CGA_KIND_BOOL, id, 1);
  top.destroy_node(lut);
}

// The attribute store sits inside the atom: none until asked for, kept (empty or not) once made,
// a LUT mask held without a heap block, many values spilling and coming back, all without touching
// the terms around the atom or the atoms beside it.
TEST(CdbAtomNetlist, AttributesLiveInsideTheAtom) {
  static_assert(sizeof(CDB_ATOM_NODE) <= 64, "a LUT atom's header and its mask in one cache line");
  CDB_ATOM_NETLIST n("top");
  std::vector<CDB_ATOM_NODE*> luts;
  for (int i = 0; i < 3; ++i) luts.push_back(make_lut(n, "lut" + std::to_string(i)));
  CDB_ATOM_NODE* lut = luts[1];
  n.connect(luts[0]->get_preferred_oterm(), lut->get_input_term_by_type(DB_DATA_A));
  n.connect(lut->get_preferred_oterm(), luts[2]->get_input_term_by_type(DB_DATA_B));
  for (CDB_ATOM_NODE* each : luts) EXPECT_EQ(each->get_attrs(), nullptr);

  EXPECT_TRUE(lut->ensure_attrs().empty());
  ASSERT_NE(lut->get_attrs(), nullptr);  // an empty store is a store
  lut->ensure_attrs().set_lutmask(CGA_LUTMASK_LUT_MASK, 6, 0xFEEDFACECAFEBEEFull);
  luts[0]->ensure_attrs().set_lutmask(CGA_LUTMASK_LUT_MASK, 2, 0x6);
  EXPECT_EQ(lut->get_attrs()->heap_bytes(), 0u);

  // Enough values to spill, then erased again: the mask and the neighbours come through unchanged.
  for (int id = 0; id < 40; ++id) lut->ensure_attrs().set_word(platform::CGA_KIND_INT, id, 1000 + id);
  *lut->ensure_attrs().emplace<std::string>(platform::CGA_KIND_STRING, 2) = std::string(100, 's');
  EXPECT_GT(lut->get_attrs()->heap_bytes(), 0u);
  for (int id = 0; id < 40; ++id) ASSERT_TRUE(lut->get_attrs()->erase(platform::CGA_KIND_INT, id));
  ASSERT_TRUE(lut->get_attrs()->erase(platform::CGA_KIND_STRING, 2));
  EXPECT_EQ(lut->get_attrs()->heap_bytes(), 0u);
  unsigned inputs = 0;
  uint64_t mask = 0;
  ASSERT_TRUE(lut->get_attrs()->get_lutmask(CGA_LUTMASK_LUT_MASK, &inputs, &mask));
  EXPECT_EQ(mask, 0xFEEDFACECAFEBEEFull);
  ASSERT_TRUE(luts[0]->get_attrs()->get_lutmask(CGA_LUTMASK_LUT_MASK, &inputs, &mask));
  EXPECT_EQ(mask, 0x6u);
  EXPECT_EQ(luts[2]->get_attrs(), nullptr);
  EXPECT_EQ(lut->get_input_term_by_type(DB_DATA_A)->get_source(), luts[0]->get_preferred_oterm());
  EXPECT_EQ(lut->get_preferred_oterm()->fanout_count(), 1u);
  expect_symmetric(n);

  // A whole store moved in, as a reader does; a spilled store goes with its atom (the leak check
  // of the sanitizer run sees a store that is not released).
  platform::CGA_ATOM_ATTRS loaded;
  for (int id = 0; id < 5; ++id) loaded.set_word(platform::CGA_KIND_BOOL, id, 1);
  luts[2]->ensure_attrs() = std::move(loaded);
  EXPECT_EQ(luts[2]->get_attrs()->size(), 5u);
  n.destroy_node(luts[2]);
  EXPECT_TRUE(lut->ensure_attrs().erase(platform::CGA_KIND_LUTMASK, CGA_LUTMASK_LUT_MASK));
  EXPECT_NE(lut->get_attrs(), nullptr) << "emptied, the store stays";
}

// Extension data (added output and input terms, usage sets, delay chains, placer coordinates) is
// kept by atom id beside the atoms: on a large netlist with a child sharing its ids, each atom sees
// exactly its own, also after atoms around it are removed and new ones made.
TEST(CdbAtomNetlist, ExtensionDataStaysWithItsAtom) {
  CDB_ATOM_NETLIST top("top");
  CDB_ATOM_BLACKBOX* box = top.create_blackbox("box", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  CDB_ATOM_NETLIST* child = top.create_child_netlist(box, "child", true);
  std::vector<CDB_ATOM_NODE*> atoms;
  for (int i = 0; i < 3000; ++i) atoms.push_back(make_lut(i % 4 == 3 ? *child : top, "a" + std::to_string(i)));
  auto placed = [](int i) { return i % 7 == 0; };
  auto extra_out = [](int i) { return i % 11 == 0; };
  auto extra_in = [](int i) { return i % 13 == 0; };
  auto used = [](int i) { return i % 17 == 0; };
  for (int i = 0; i < 3000; ++i) {
    CDB_ATOM_NODE* atom = atoms[i];
    if (placed(i)) atom->set_placer_xy(i, 2 * i);
    if (extra_out(i)) atom->create_oterm(DB_CLOCK_OUT, static_cast<unsigned short>(i % 5));
    if (extra_in(i)) atom->create_iterm(DB_DATA_D, 0);
    if (used(i)) {
      atom->get_input_term_by_type(DB_DATA_B)->set_usage(DB_DATA_C);
      atom->get_input_term_by_type(DB_DATA_A)->set_delay_chain(1, i % 9);
      atom->get_preferred_oterm()->set_usage(DB_REG_OUT);
    }
  }
  auto check = [&](int i) {
    SCOPED_TRACE(i);
    const CDB_ATOM_NODE* atom = atoms[i];
    EXPECT_EQ(atom->get_placer_x(), placed(i) ? i : -1);
    EXPECT_EQ(atom->get_placer_y(), placed(i) ? 2 * i : -1);
    ASSERT_EQ(atom->oterm_slot_count(), extra_out(i) ? 2u : 1u);
    if (extra_out(i)) {
      const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(DB_CLOCK_OUT, static_cast<unsigned short>(i % 5));
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(out, atom->oterm_slot(1));
      EXPECT_EQ(out->get_my_node(), atom);
    }
    ASSERT_EQ(atom->iterm_slot_count(), extra_in(i) ? 3u : 2u);
    if (extra_in(i)) {
      EXPECT_EQ(atom->iterm_slot(2)->get_my_node(), atom);
      EXPECT_EQ(atom->get_input_term_by_type(DB_DATA_D), atom->iterm_slot(2));
    }
    EXPECT_EQ(atom->get_input_term_by_type(DB_DATA_B)->is_used_as(DB_DATA_C), used(i));
    EXPECT_EQ(atom->get_input_term_by_type(DB_DATA_A)->get_delay_chain_index(1), used(i) ? i % 9 : -1);
    EXPECT_EQ(atom->get_preferred_oterm()->is_used_as(DB_REG_OUT), used(i));
  };
  for (int i = 0; i < 3000; ++i) check(i);

  // Remove every third atom, in both netlists, then make new ones: they start with nothing.
  std::set<const CDB_ATOM_NODE*> doomed;
  for (int i = 0; i < 3000; i += 3) doomed.insert(atoms[i]);
  auto is_doomed = [&](const CDB_ATOM_NODE* atom) { return doomed.count(atom) != 0; };
  EXPECT_EQ(top.remove_flagged_nodes(is_doomed) + child->remove_flagged_nodes(is_doomed), doomed.size());
  for (int i = 0; i < 3000; ++i) {
    if (i % 3 != 0) check(i);
  }
  for (int i = 0; i < 200; ++i) {
    CDB_ATOM_NODE* fresh = make_lut(i % 2 ? *child : top, "fresh" + std::to_string(i));
    EXPECT_EQ(fresh->get_placer_x(), -1);
    EXPECT_EQ(fresh->oterm_slot_count(), 1u);
    EXPECT_EQ(fresh->iterm_slot_count(), 2u);
    EXPECT_FALSE(fresh->get_input_term_by_type(DB_DATA_B)->is_used_as(DB_DATA_C));
  }
  // An atom made after the coordinates' table was sized gets its own entry; the others keep theirs.
  CDB_ATOM_NODE* late = top.raw_nodes().back();
  late->set_placer_xy(7, 8);
  EXPECT_EQ(late->get_placer_x(), 7);
  EXPECT_EQ(late->get_placer_y(), 8);
  for (int i = 1; i < 3000; i += 3) check(i);
  // Placer coordinates can be set back to "unset" and the atom keeps its other extension data.
  atoms[22]->set_placer_xy(-1, -1);
  EXPECT_EQ(atoms[22]->get_placer_x(), -1);
  EXPECT_EQ(atoms[22]->oterm_slot_count(), 2u);
}

TEST(CdbAtomNetlist, ConnectionsStayInStep) {
  CDB_ATOM_NETLIST n("top");
  CDB_ATOM_NODE* a = make_lut(n, "a");
  CDB_ATOM_NODE* b = make_lut(n, "b");
  CDB_ATOM_NODE* c = make_lut(n, "c");
  CDB_ATOM_OTERM* ao = a->get_output_term_by_type(DB_COMB_OUT);
  CDB_ATOM_OTERM* bo = b->get_output_term_by_type(DB_COMB_OUT);
  n.connect(ao, b->get_input_term_by_type(DB_DATA_A));
  n.connect(ao, c->get_input_term_by_type(DB_DATA_A));
  n.connect(ao, c->get_input_term_by_type(DB_DATA_B));
  expect_symmetric(n);
  EXPECT_EQ(fanout(ao, CDB_TRAVERSE::FLATTEN), (std::vector<std::string>{"b.12", "c.12", "c.13"}));

  n.connect(bo, c->get_input_term_by_type(DB_DATA_A));  // moves the input to another source
  expect_symmetric(n);
  EXPECT_EQ(fanout(ao, CDB_TRAVERSE::FLATTEN), (std::vector<std::string>{"b.12", "c.13"}));

  n.tie_constant(c->get_input_term_by_type(DB_DATA_B), true);
  CDB_ATOM_ITERM* tied = c->get_input_term_by_type(DB_DATA_B);
  EXPECT_EQ(tied->get_source(), nullptr);
  EXPECT_TRUE(tied->is_vcc());
  EXPECT_FALSE(tied->is_connected(false));
  EXPECT_TRUE(tied->is_connected(true));
  tied->set_inverted(true);
  EXPECT_TRUE(tied->is_logical_gnd());
  expect_symmetric(n);

  n.adopt_fanouts(bo, ao);
  EXPECT_EQ(ao->fanout_count(), 0u);
  EXPECT_EQ(fanout(bo, CDB_TRAVERSE::FLATTEN), (std::vector<std::string>{"c.12", "b.12"}));
  expect_symmetric(n);
}

TEST(CdbAtomNetlist, DestroyNodeLeavesNoDanglingTerm) {
  CDB_ATOM_NETLIST n("top");
  CDB_ATOM_NODE* a = make_lut(n, "a");
  CDB_ATOM_NODE* b = make_lut(n, "b");
  CDB_ATOM_NODE* c = make_lut(n, "c");
  n.connect(a->get_output_term_by_type(DB_COMB_OUT), b->get_input_term_by_type(DB_DATA_A));
  n.connect(b->get_output_term_by_type(DB_COMB_OUT), c->get_input_term_by_type(DB_DATA_A));
  n.connect(b->get_output_term_by_type(DB_COMB_OUT), a->get_input_term_by_type(DB_DATA_B));
  const unsigned b_id = b->get_id();

  n.destroy_node(b);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(n.get_atom_by_id(b_id), nullptr);
  EXPECT_EQ(walk(n, CDB_TRAVERSE::LOCAL), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(a->get_output_term_by_type(DB_COMB_OUT)->fanout_count(), 0u);
  EXPECT_EQ(c->get_input_term_by_type(DB_DATA_A)->get_source(), nullptr);
  EXPECT_EQ(a->get_input_term_by_type(DB_DATA_B)->get_source(), nullptr);
  expect_symmetric(n);

  EXPECT_EQ(n.remove_flagged_nodes([](const CDB_ATOM_NODE* atom) { return atom->get_name() == "c"; }), 1u);
  EXPECT_EQ(walk(n, CDB_TRAVERSE::LOCAL), (std::vector<std::string>{"a"}));
}

struct COUNTING_VISITOR : CDB_ATOM_VISITOR {
  std::vector<std::string> seen;
  void visit_atom_blackbox(CDB_ATOM_BLACKBOX* atom) override { seen.push_back("box:" + atom->get_name()); }
  void visit_atom_boundary_port(CDB_ATOM_BOUNDARY_PORT* atom) override { seen.push_back("port:" + atom->get_name()); }
  void visit_atom_default(CDB_ATOM_NODE* atom) override { seen.push_back("atom:" + atom->get_name()); }
};

TEST(CdbAtomNetlist, VisitorDispatchByClass) {
  CDB_ATOM_NETLIST n("top");
  make_lut(n, "lut");
  CDB_ATOM_BLACKBOX* box = n.create_blackbox("box", {{DB_DATA_IN, 0}}, {});
  CDB_ATOM_NETLIST* child = n.create_child_netlist(box, "child");
  COUNTING_VISITOR v;
  for (CDB_ATOM_NODE* atom : n.nodes(CDB_TRAVERSE::FLATTEN_WITH_BOUNDARIES)) atom->accept(v);
  EXPECT_EQ(v.seen, (std::vector<std::string>{"atom:lut", "port:box|in0", "box:box"}));
  EXPECT_EQ(child->raw_nodes().size(), 1u);
}

// ---- iteration table -----------------------------------------------------------------------------

// Fixtures: each builds a netlist and returns it.
using FIXTURE = std::function<std::unique_ptr<CDB_ATOM_NETLIST>()>;

std::unique_ptr<CDB_ATOM_NETLIST> empty_netlist() { return std::make_unique<CDB_ATOM_NETLIST>("top"); }

// top: in_lut, box(child marked?: x, y), out_lut
std::unique_ptr<CDB_ATOM_NETLIST> box_with_child(bool marked, int child_atoms) {
  auto n = std::make_unique<CDB_ATOM_NETLIST>("top");
  make_lut(*n, "first");
  CDB_ATOM_BLACKBOX* box = n->create_blackbox("box", {}, {});
  CDB_ATOM_NETLIST* child = n->create_child_netlist(box, "child", marked);
  for (int i = 0; i < child_atoms; ++i) make_lut(*child, "c" + std::to_string(i));
  make_lut(*n, "last");
  return n;
}

// top: box1 whose child starts with box2 (marked) holding "deep", then "mid"; top port "tp".
std::unique_ptr<CDB_ATOM_NETLIST> nested() {
  auto n = std::make_unique<CDB_ATOM_NETLIST>("top");
  CDB_ATOM_BLACKBOX* box1 = n->create_blackbox("box1", {{DB_DATA_IN, 0}}, {});
  CDB_ATOM_NETLIST* c1 = n->create_child_netlist(box1, "c1");  // its first atom is the port box1|in0
  CDB_ATOM_BLACKBOX* box2 = c1->create_blackbox("box2", {}, {});
  CDB_ATOM_NETLIST* c2 = c1->create_child_netlist(box2, "c2");
  make_lut(*c2, "deep");
  make_lut(*c1, "mid");
  return n;
}

std::unique_ptr<CDB_ATOM_NETLIST> first_atom_is_box() {
  auto n = std::make_unique<CDB_ATOM_NETLIST>("top");
  CDB_ATOM_BLACKBOX* box1 = n->create_blackbox("box1", {}, {});
  CDB_ATOM_NETLIST* c1 = n->create_child_netlist(box1, "c1");
  CDB_ATOM_BLACKBOX* box2 = c1->create_blackbox("box2", {}, {});
  CDB_ATOM_NETLIST* c2 = c1->create_child_netlist(box2, "c2");
  make_lut(*c2, "deep");
  make_lut(*c1, "mid");
  make_lut(*n, "top_lut");
  return n;
}

std::unique_ptr<CDB_ATOM_NETLIST> with_virtual() {
  auto n = std::make_unique<CDB_ATOM_NETLIST>("top");
  make_lut(*n, "a");
  make_lut(*n, "v")->set_virtual(true);
  CDB_ATOM_BLACKBOX* box = n->create_blackbox("box", {}, {});
  CDB_ATOM_NETLIST* child = n->create_child_netlist(box, "child");
  make_lut(*child, "cv")->set_virtual(true);
  make_lut(*child, "c");
  return n;
}

struct WALK_CASE {
  const char* name;
  FIXTURE fixture;
  CDB_TRAVERSE mode;
  bool include_virtual;
  std::vector<std::string> expected;
};

TEST(CdbAtomIterator, WalksPerMode) {
  using M = CDB_TRAVERSE;
  auto marked2 = [] { return box_with_child(true, 2); };
  auto unmarked2 = [] { return box_with_child(false, 2); };
  auto marked0 = [] { return box_with_child(true, 0); };
  const std::vector<WALK_CASE> cases = {
      {"empty", empty_netlist, M::LOCAL, false, {}},
      {"empty", empty_netlist, M::FLATTEN, false, {}},
      {"empty", empty_netlist, M::FLATTEN_WITH_BOUNDARIES, false, {}},
      {"empty", empty_netlist, M::RAW, false, {}},
      {"marked child", marked2, M::FLATTEN, false, {"first", "c0", "c1", "last"}},
      {"marked child", marked2, M::FLATTEN_WITH_BOUNDARIES, false, {"first", "c0", "c1", "box", "last"}},
      {"marked child", marked2, M::LOCAL, false, {"first", "box", "last"}},
      {"marked child", marked2, M::RAW, false, {"first", "box", "last"}},
      {"unmarked child", unmarked2, M::FLATTEN, false, {"first", "box", "last"}},
      {"unmarked child", unmarked2, M::FLATTEN_WITH_BOUNDARIES, false, {"first", "box", "last"}},
      {"unmarked child", unmarked2, M::LOCAL, false, {"first", "box", "last"}},
      {"marked empty child", marked0, M::FLATTEN, false, {"first", "last"}},
      {"marked empty child", marked0, M::LOCAL, false, {"first", "box", "last"}},
      {"marked empty child", marked0, M::FLATTEN_WITH_BOUNDARIES, false, {"first", "box", "last"}},
      {"child boundary ports", nested, M::FLATTEN, false, {"deep", "mid"}},
      {"child boundary ports", nested, M::FLATTEN_WITH_BOUNDARIES, false,
       {"box1|in0", "deep", "box2", "mid", "box1"}},
      {"two levels in one step", first_atom_is_box, M::FLATTEN, false, {"deep", "mid", "top_lut"}},
      {"two levels in one step", first_atom_is_box, M::FLATTEN_WITH_BOUNDARIES, false,
       {"deep", "box2", "mid", "box1", "top_lut"}},
      {"virtual", with_virtual, M::LOCAL, false, {"a", "box"}},
      {"virtual", with_virtual, M::LOCAL, true, {"a", "v", "box"}},
      {"virtual", with_virtual, M::FLATTEN, false, {"a", "c"}},
      {"virtual", with_virtual, M::FLATTEN, true, {"a", "v", "cv", "c"}},
      {"virtual", with_virtual, M::FLATTEN_WITH_BOUNDARIES, false, {"a", "c", "box"}},
      {"virtual", with_virtual, M::RAW, false, {"a", "v", "box"}},
  };
  for (const auto& c : cases) {
    auto n = c.fixture();
    EXPECT_EQ(walk(*n, c.mode, c.include_virtual), c.expected)
        << c.name << " in " << cdb_traverse_name(c.mode) << (c.include_virtual ? " with virtual" : "");
    EXPECT_EQ(n->size(c.mode, c.include_virtual), c.expected.size()) << c.name;
    // The same atoms through the runs of node lists, each once (in another order).
    std::vector<std::string> by_runs;
    for (const CDB_ATOM_WALK_RUN& run : cdb_atom_walk_runs(*n, c.mode)) {
      for (CDB_ATOM_NODE* const* it = run.begin; it != run.end; ++it) {
        if (cdb_atom_in_walk(*it, c.mode, c.include_virtual, run.top)) by_runs.push_back((*it)->get_name());
      }
    }
    std::vector<std::string> sorted = c.expected;
    std::sort(sorted.begin(), sorted.end());
    std::sort(by_runs.begin(), by_runs.end());
    EXPECT_EQ(by_runs, sorted) << c.name << " by runs in " << cdb_traverse_name(c.mode);
  }
}

TEST(CdbAtomIterator, TopLevelBoundaryPortsAppearInFlatten) {
  // A child netlist walked on its own is the top level: its boundary ports are reported.
  auto n = box_with_child(true, 0);
  CDB_ATOM_BLACKBOX* box = n->create_blackbox("box_io", {{DB_DATA_IN, 0}}, {{DB_COMB_OUT, 0}});
  CDB_ATOM_NETLIST* child = n->create_child_netlist(box, "child_io");
  EXPECT_EQ(walk(*child, CDB_TRAVERSE::FLATTEN), (std::vector<std::string>{"box_io|in0", "box_io|out0"}));
}

// src drives a boundary input of box; inside, the boundary drives three inputs.
struct FANOUT_FIXTURE {
  std::unique_ptr<CDB_ATOM_NETLIST> n = std::make_unique<CDB_ATOM_NETLIST>("top");
  CDB_ATOM_NODE* src;
  CDB_ATOM_NODE* out_lut;
  FANOUT_FIXTURE() {
    src = make_lut(*n, "src");
    CDB_ATOM_BLACKBOX* box = n->create_blackbox("box", {{DB_DATA_IN, 0}}, {{DB_COMB_OUT, 0}});
    CDB_ATOM_NETLIST* child = n->create_child_netlist(box, "child");
    CDB_ATOM_OTERM* inside = box->get_input_boundary(0)->oterm_slot(0);
    for (const char* name : {"x", "y", "z"}) {
      CDB_ATOM_NODE* lut = make_lut(*child, name);
      child->connect(inside, lut->get_input_term_by_type(DB_DATA_A));
    }
    n->connect(src->get_output_term_by_type(DB_COMB_OUT), box->get_input_term_by_type(DB_DATA_IN));
    // The child's x drives the box output; outside it feeds out_lut.
    child->connect(child->raw_nodes()[2]->get_output_term_by_type(DB_COMB_OUT),
                   box->get_output_boundary(0)->iterm_slot(0));
    out_lut = make_lut(*n, "out");
    n->connect(box->get_output_term_by_type(DB_COMB_OUT), out_lut->get_input_term_by_type(DB_DATA_B));
  }
};

TEST(CdbFanoutIterator, CrossesBoundaries) {
  FANOUT_FIXTURE f;
  const CDB_ATOM_OTERM* o = f.src->get_output_term_by_type(DB_COMB_OUT);
  EXPECT_EQ(fanout(o, CDB_TRAVERSE::FLATTEN), (std::vector<std::string>{"x.12", "y.12", "z.12"}));
  EXPECT_EQ(fanout(o, CDB_TRAVERSE::FLATTEN_WITH_BOUNDARIES),
            (std::vector<std::string>{"x.12", "y.12", "z.12", "box.20"}));
  EXPECT_EQ(fanout(o, CDB_TRAVERSE::LOCAL), (std::vector<std::string>{"box.20"}));
  EXPECT_EQ(fanout(o, CDB_TRAVERSE::RAW), (std::vector<std::string>{"box.20"}));
  EXPECT_TRUE(o->has_fanout_exactly(3, CDB_TRAVERSE::FLATTEN));
  EXPECT_TRUE(o->has_fanout_greater_than(2, CDB_TRAVERSE::FLATTEN));
  EXPECT_FALSE(o->has_fanout_greater_than(3, CDB_TRAVERSE::FLATTEN));
  EXPECT_EQ(o->count_flatten_fanouts(), 3u);

  // Upwards: x drives the box output, which feeds "out" in the parent.
  const CDB_ATOM_NETLIST* child = f.n->child_netlists()[0].get();
  const CDB_ATOM_OTERM* x_out = child->raw_nodes()[2]->get_output_term_by_type(DB_COMB_OUT);
  EXPECT_EQ(fanout(x_out, CDB_TRAVERSE::FLATTEN), (std::vector<std::string>{"out.13"}));
  // Sources cross boundaries in FLATTEN only.
  const CDB_ATOM_ITERM* y_in = child->raw_nodes()[2]->get_input_term_by_type(DB_DATA_A);
  EXPECT_EQ(y_in->get_source(CDB_TRAVERSE::FLATTEN), o);
  EXPECT_EQ(y_in->get_source(CDB_TRAVERSE::RAW)->get_my_node()->get_name(), "box|in0");
  EXPECT_EQ(f.out_lut->get_input_term_by_type(DB_DATA_B)->get_source(CDB_TRAVERSE::FLATTEN), x_out);
}

// Blackboxes whose children pass their input straight to their output, in a row: fed by an atom,
// every flattened source read through them is that atom's output; with the last output fed back
// to the first input instead, the boundaries lead back to themselves and no atom drives them, so
// every such source is none, from outside the boxes and from inside, at any loop length.
TEST(CdbFanoutIterator, BoundariesThatLeadBackToThemselvesHaveNoSource) {
  for (const bool looped : {false, true}) {
    for (const size_t boxes : {1u, 2u, 3u, 5u, 9u}) {
      SCOPED_TRACE(std::to_string(boxes) + (looped ? " boxes in a loop" : " boxes in a row"));
      CDB_ATOM_NETLIST n("top");
      std::vector<CDB_ATOM_BLACKBOX*> row;
      std::vector<CDB_ATOM_NODE*> inside;
      for (size_t i = 0; i < boxes; ++i) {
        const std::string tag = std::to_string(i);
        CDB_ATOM_BLACKBOX* box = n.create_blackbox("box" + tag, {{DB_DATA_IN, 0}}, {{DB_COMB_OUT, 0}});
        CDB_ATOM_NETLIST* child = n.create_child_netlist(box, "child" + tag);
        CDB_ATOM_OTERM* in = box->get_input_boundary(0)->oterm_slot(0);
        child->connect(in, box->get_output_boundary(0)->iterm_slot(0));
        inside.push_back(make_lut(*child, "x" + tag));
        child->connect(in, inside.back()->get_input_term_by_type(DB_DATA_A));
        row.push_back(box);
      }
      for (size_t i = 0; i + 1 < boxes; ++i)
        n.connect(row[i]->get_output_term_by_type(DB_COMB_OUT),
                  row[i + 1]->get_input_term_by_type(DB_DATA_IN));
      CDB_ATOM_NODE* src = make_lut(n, "src");
      const CDB_ATOM_OTERM* driver = looped ? nullptr : src->get_output_term_by_type(DB_COMB_OUT);
      n.connect(looped ? row.back()->get_output_term_by_type(DB_COMB_OUT)
                       : src->get_output_term_by_type(DB_COMB_OUT),
                row.front()->get_input_term_by_type(DB_DATA_IN));
      CDB_ATOM_NODE* user = make_lut(n, "user");
      n.connect(row.back()->get_output_term_by_type(DB_COMB_OUT), user->get_input_term_by_type(DB_DATA_A));
      EXPECT_EQ(user->get_input_term_by_type(DB_DATA_A)->get_source(CDB_TRAVERSE::FLATTEN), driver);
      for (const CDB_ATOM_NODE* x : inside)
        EXPECT_EQ(x->get_input_term_by_type(DB_DATA_A)->get_source(CDB_TRAVERSE::FLATTEN), driver);
      // The fan-out walk from the output that closes the loop (or from the driver) reaches every atom
      // input the boundaries lead to, once each, and ends.
      std::vector<std::string> expected{"user.12"};
      for (size_t i = 0; i < boxes; ++i) expected.push_back("x" + std::to_string(i) + ".12");
      std::sort(expected.begin(), expected.end());
      std::vector<std::string> sinks =
          fanout(looped ? row.back()->get_output_term_by_type(DB_COMB_OUT) : driver, CDB_TRAVERSE::FLATTEN);
      std::sort(sinks.begin(), sinks.end());
      EXPECT_EQ(sinks, expected);
    }
  }
}

// A file may connect a blackbox's output to its own child's output port: the port leads straight
// back to the output, a loop no atom drives. The output's flattened fan-out is what it feeds outside,
// and the port's input has no source.
TEST(CdbFanoutIterator, BoxOutputFeedingItsOwnOutputPortReachesOnlyItsSinksOutside) {
  CDB_ATOM_NETLIST n("top");
  CDB_ATOM_BLACKBOX* box = n.create_blackbox("box", {}, {{DB_COMB_OUT, 0}});
  CDB_ATOM_NETLIST* child = n.create_child_netlist(box, "child");
  CDB_ATOM_OTERM* out = box->get_output_term_by_type(DB_COMB_OUT);
  CDB_ATOM_ITERM* port_in = box->get_output_boundary(0)->iterm_slot(0);
  child->connect(out, port_in);
  CDB_ATOM_NODE* user = make_lut(n, "user");
  n.connect(out, user->get_input_term_by_type(DB_DATA_A));
  EXPECT_EQ(fanout(out, CDB_TRAVERSE::FLATTEN), (std::vector<std::string>{"user.12"}));
  EXPECT_EQ(out->count_flatten_fanouts(), 1u);
  EXPECT_EQ(port_in->get_source(CDB_TRAVERSE::FLATTEN), nullptr);
  EXPECT_EQ(user->get_input_term_by_type(DB_DATA_A)->get_source(CDB_TRAVERSE::FLATTEN), nullptr);
}

TEST(CdbFanoutIterator, VirtualTermsAndOnlyFanout) {
  CDB_ATOM_NETLIST n("top");
  CDB_ATOM_NODE* a = make_lut(n, "a");
  CDB_ATOM_NODE* b = make_lut(n, "b");
  CDB_ATOM_OTERM* o = a->get_output_term_by_type(DB_COMB_OUT);
  n.connect(o, b->get_input_term_by_type(DB_DATA_A));
  n.connect(o, b->get_input_term_by_type(DB_DATA_B));
  b->get_input_term_by_type(DB_DATA_A)->set_virtual(true);
  EXPECT_EQ(fanout(o, CDB_TRAVERSE::FLATTEN), (std::vector<std::string>{"b.13"}));
  EXPECT_EQ(fanout(o, CDB_TRAVERSE::FLATTEN, true), (std::vector<std::string>{"b.12", "b.13"}));
  EXPECT_EQ(fanout(o, CDB_TRAVERSE::RAW), (std::vector<std::string>{"b.12", "b.13"}));
  EXPECT_EQ(o->get_only_fanout_or_die(CDB_TRAVERSE::FLATTEN), b->get_input_term_by_type(DB_DATA_B));
  EXPECT_THROW(o->get_only_fanout_or_die(CDB_TRAVERSE::RAW), platform::internal_error);
  EXPECT_FALSE(cdb_iterm_is_connected(nullptr, false));
}

}  // namespace
