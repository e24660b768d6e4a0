// Tests of carry and share chains: collection (order, each atom once, loops), the link and
// arithmetic checks with the messages they post (ids, texts, order, quiet mode), the physical
// arithmetic mask, and the propagate properties of logic-module chains.
#include "cut_logic_module_util.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"
#include "tests/support/hierarchy_fixtures.h"

namespace {

using namespace cut_lc_test;

// Builds small netlists of logic cells, registers and a test-only logic module, then compares what
// the chain utilities answer and post with fixed expectations. The fixture sets the Pelgar family
// and a part of it before a test adds atoms to its builder, and the tests wire those atoms through
// carry, share and propagate ports. Message checks run twice on the same atoms, once posting under
// a capture and once quiet, so the verdict must not depend on whether messages are posted. The
// logic-module type is registered on first use and shared by the tests that need it.
constexpr CDB_ATOM_TYPE k_pelgar = CDB_ATOM_PELGAR_LCELL_COMB_ENUM;

// Members are constructed in the order declared and destroyed in reverse, so the family is current
// before the part is chosen, and the netlist goes away before the device and family are restored.
class CutLcellChain : public ::testing::Test {
 protected:
  platform::CGA_SCOPED_FAMILY m_family{DEV_FAMILY_PELGAR};
  platform::SCOPED_CURRENT_DEVICE m_device{DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR)};
  NETLIST_BUILDER b{"top"};

  // A fatal assertion in SetUp keeps the test body from running, so a missing Pelgar part shows up
  // as the device manager's error text and not as odd chain results.
  void SetUp() override { ASSERT_NE(m_device.get(), nullptr) << platform::dmgr_last_error(); }

  // a.cout -> b.cin (and a.shareout -> b.sharein when `share`).
  void link(CDB_ATOM_NODE* a, CDB_ATOM_NODE* bb, bool share = false) {
    // Nothing here limits the fan-out: a second call with the same source gives its carry-out two
    // destinations, which the ring and multiple-destination cases rely on.
    b.wire(a, DB_CARRY_OUT, bb, DB_CARRY_IN);
    if (share) b.wire(a, DB_SHARE_OUT, bb, DB_SHARE_IN);
  }
  // Collects the chain that holds the atom. A caller that passes no `ok` drops the verdict and
  // compares only the atoms; the loop tests must pass it, because a ring still returns atoms.
  std::vector<CDB_ATOM_NODE*> chain_of(CDB_ATOM_NODE* atom, bool* ok = nullptr) {
    // The two copies of the start atom are stale content: if the call appended to the vector, each
    // comparison in the tests would see two extra entries in front.
    std::vector<CDB_ATOM_NODE*> chain = {atom, atom};  // cleared by the call
    const bool result = CUT_LCELL_UTIL::get_atoms_in_chain(atom, chain);
    if (ok != nullptr) *ok = result;
    return chain;
  }
};

std::vector<std::string> lines(const platform::MSG_CAPTURE& capture) {
  return capture.lines();
}

TEST_F(CutLcellChain, CollectionOrderAndEachAtomOnce) {
  CDB_ATOM_NODE* a = cell(b, "a", k_pelgar);
  CDB_ATOM_NODE* c1 = cell(b, "c1", k_pelgar);
  CDB_ATOM_NODE* c2 = cell(b, "c2", k_pelgar);
  CDB_ATOM_NODE* c3 = cell(b, "c3", k_pelgar);
  link(a, c1, true);
  link(c1, c2, true);
  link(c2, c3);  // the share link ends one earlier
  const std::vector<CDB_ATOM_NODE*> all = {a, c1, c2, c3};
  // The result must not depend on where the walk starts: from c3, the last cell, the answer is
  // still a, c1, c2, c3, with the head first.
  for (CDB_ATOM_NODE* start : all) {
    bool ok = false;
    EXPECT_EQ(chain_of(start, &ok), all) << start->get_name();
    EXPECT_TRUE(ok);
  }
  EXPECT_TRUE(CUT_LCELL_UTIL::is_atom_part_of_chain(a));
  EXPECT_FALSE(CUT_LCELL_UTIL::is_atom_part_of_chain(b.ff("ff")));
  CDB_ATOM_NODE* lone = cell(b, "lone", k_pelgar);
  EXPECT_FALSE(CUT_LCELL_UTIL::is_atom_part_of_chain(lone));
  // Membership and collection differ for an unlinked cell: it is no chain member, yet collecting
  // from it gives a chain of one, the cell itself.
  EXPECT_EQ(chain_of(lone), std::vector<CDB_ATOM_NODE*>{lone});
  // A register between two cells ends the walk: it is no chain member.
  CDB_ATOM_NODE* reg = b.ff("reg");
  CDB_ATOM_NODE* after = cell(b, "after", k_pelgar);
  b.wire(c3, DB_CARRY_OUT, reg, DB_DATA_IN);
  // The register takes the carry-out of c3 and drives the carry-in of `after`, so there is a path
  // from the old chain to `after`. The backward walk must still stop at the register and leave all
  // four earlier cells out.
  b.wire(reg, DB_REG_OUT, after, DB_CARRY_IN);
  EXPECT_EQ(chain_of(after), std::vector<CDB_ATOM_NODE*>{after});
}

// Declared ahead because the next test needs the type, while the definition stands beside the
// propagate test.
CDB_ATOM_TYPE logic_module_type();

// Any one of the four chain links makes a logic cell a chain member, whichever kind it is; the
// other end of each link here is a plain LUT or register, which is in no chain.
TEST_F(CutLcellChain, OneLinkMakesAChainMember) {
  enum LINK { NONE, CIN, SHAREIN, COUT, SHAREOUT };
  struct CASE {
    const char* what;
    LINK link;
    bool member;
  };
  // The first row is the control: its cell has a data input and a used comb output like the
  // others, so a true answer in the other rows can come only from the one added link.
  const CASE cases[] = {
      {"data inputs and comb output only", NONE, false},
      {"carry-in driven", CIN, true},
      {"share-in driven", SHAREIN, true},
      {"carry-out feeding a register", COUT, true},
      {"share-out feeding a register", SHAREOUT, true},
  };
  // One builder holds the atoms of both loops, so the counter runs on across them to keep names
  // distinct: the cells take 0 to 9 and the three logic modules 10 to 12.
  unsigned counter = 0;
  for (CDB_ATOM_TYPE type : {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, k_pelgar}) {
    for (const CASE& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (type == k_pelgar ? ", Pelgar cell" : ", Dravon cell"));
      const std::string n = std::to_string(counter++);
      CDB_ATOM_NODE* x = cell(b, "x" + n, type);
      CDB_ATOM_OTERM* lut = out(b.lut("lut" + n, 1), DB_COMB_OUT);
      b.wire(lut, x, data(0));
      sink(b, out(x, DB_COMB_OUT), "comb_ff" + n);
      if (c.link == CIN) b.wire(lut, x, DB_CARRY_IN);
      if (c.link == SHAREIN) b.wire(lut, x, DB_SHARE_IN);
      if (c.link == COUT) sink(b, out(x, DB_CARRY_OUT), "ff" + n);
      if (c.link == SHAREOUT) sink(b, out(x, DB_SHARE_OUT), "ff" + n);
      EXPECT_EQ(CUT_LCELL_UTIL::is_atom_part_of_chain(x), c.member);
      // Each utility answers only for its own kind of atom: a cell with a carry link is still no
      // member for the logic-module utility, and the last check of the second loop asks the
      // reverse.
      EXPECT_FALSE(CUT_LOGIC_MODULE_UTIL::is_atom_part_of_chain(x));
    }
  }
  // A logic module has the carry links only; its propagate chain does not count.
  for (const CASE& c : cases) {
    // The share rows are skipped before the counter moves; the module type has no share ports to
    // wire.
    if (c.link == SHAREIN || c.link == SHAREOUT) continue;
    SCOPED_TRACE(std::string(c.what) + ", logic module");
    const std::string n = std::to_string(counter++);
    CDB_ATOM_NODE* x = b.atom(logic_module_type(), "lm" + n, {{DB_DATA_A, 0}, {DB_CARRY_IN, 0}},
                              {{DB_CARRY_OUT, 0}, {DB_CARRY_CHAIN_OUT, 0}});
    CDB_ATOM_OTERM* lut = out(b.lut("lut" + n, 1), DB_COMB_OUT);
    b.wire(lut, x, DB_DATA_A);
    // The propagate output is used in each remaining row, also in the one without a carry link.
    // That row must still answer false, which shows that this output alone makes no member.
    sink(b, out(x, DB_CARRY_CHAIN_OUT), "chain_ff" + n);
    if (c.link == CIN) b.wire(lut, x, DB_CARRY_IN);
    if (c.link == COUT) sink(b, out(x, DB_CARRY_OUT), "ff" + n);
    EXPECT_EQ(CUT_LOGIC_MODULE_UTIL::is_atom_part_of_chain(x), c.member);
    EXPECT_FALSE(CUT_LCELL_UTIL::is_atom_part_of_chain(x));
  }
}

TEST_F(CutLcellChain, LoopsAreFoundAndEndTheWalk) {
  // A ring through the start: false after the backward walk, the collected atoms then the start.
  CDB_ATOM_NODE* r1 = cell(b, "r1", k_pelgar);
  CDB_ATOM_NODE* r2 = cell(b, "r2", k_pelgar);
  CDB_ATOM_NODE* r3 = cell(b, "r3", k_pelgar);
  link(r1, r2);
  link(r2, r3);
  link(r3, r1);
  // Starts as true so that the false expected below can come only from the call.
  bool ok = true;
  // Going back from r1 the walk meets r3, then r2, then r1 again. Atoms found backwards stand
  // farthest first, so the result is r2, r3, r1, and no forward walk follows that would add r2 a
  // second time.
  EXPECT_EQ(chain_of(r1, &ok), (std::vector<CDB_ATOM_NODE*>{r2, r3, r1}));
  EXPECT_FALSE(ok);
  // A ring behind the start that does not pass through it: t1 feeds both the start and t2, and t2
  // feeds t1. The backward walk meets t1 again and stops there.
  CDB_ATOM_NODE* s = cell(b, "s", k_pelgar);
  CDB_ATOM_NODE* t1 = cell(b, "t1", k_pelgar);
  CDB_ATOM_NODE* t2 = cell(b, "t2", k_pelgar);
  link(t1, s);
  link(t2, t1);
  // This gives t1 a second destination beside s and closes the ring t1, t2, t1. Since s is not on
  // it, a walk that compared atoms only with its start would never end here.
  b.wire(t1, DB_CARRY_OUT, t2, DB_CARRY_IN);
  ok = true;
  EXPECT_EQ(chain_of(s, &ok), (std::vector<CDB_ATOM_NODE*>{t2, t1, s}));
  EXPECT_FALSE(ok);
}

TEST_F(CutLcellChain, ConnectionMessages) {
  CDB_ATOM_NODE* reg = b.ff("reg");
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_NODE* ok_cell = cell(b, "ok_cell", k_pelgar);
  b.wire(reg, DB_REG_OUT, ok_cell, DB_CARRY_IN);  // a register standing in the chain
  CDB_ATOM_NODE* inverter = cell(b, "inverter", k_pelgar);
  // Bits at even indices are set, so the output is 1 exactly when dataa is 0: the cell inverts its
  // input. A carry-in fed from it gets the invert message and not the general one about a wrong
  // source port.
  set_mask(inverter, 6, 0x5555555555555555ull);
  b.wire(src, DB_REG_OUT, inverter, DB_DATA_A);
  CDB_ATOM_NODE* after_inv = cell(b, "after_inv", k_pelgar);
  b.wire(inverter, DB_COMB_OUT, after_inv, DB_CARRY_IN);
  CDB_ATOM_NODE* and2 = cell(b, "and2", k_pelgar);
  // Only bit 3 of the four is set, the index where both inputs are 1. This is an AND, not an
  // inverter, so the cell behind it gets the general message about being driven from combout.
  set_mask(and2, 2, 0x8);
  CDB_ATOM_NODE* after_and = cell(b, "after_and", k_pelgar);
  b.wire(and2, DB_COMB_OUT, after_and, DB_CARRY_IN);
  CDB_ATOM_NODE* two = cell(b, "two", k_pelgar);
  link(two, cell(b, "n1", k_pelgar));
  link(two, cell(b, "n2", k_pelgar));
  CDB_ATOM_NODE* to_data = cell(b, "to_data", k_pelgar);
  b.wire(to_data, DB_CARRY_OUT, cell(b, "victim", k_pelgar), DB_DATA_A);
  CDB_ATOM_NODE* to_reg = cell(b, "to_reg", k_pelgar);
  // Carry-out may end at a register's data input, which the table expects to be legal, whereas the
  // data input of another logic cell, as in `to_data`, is not.
  b.wire(to_reg, DB_CARRY_OUT, b.ff("reg2"), DB_DATA_IN);

  struct ROW {
    CDB_ATOM_NODE* atom;
    bool legal;
    std::vector<std::string> lines;
  };
  // The message text carries the atom's id, which the netlist assigns, so the expected line is
  // built from the atom itself.
  const std::string inv_id = std::to_string(after_inv->get_id());
  // A connection error comes as two entries, the error naming the atom and its port, then an
  // indented info giving the reason. The invert error is a single line. Legal rows expect no lines
  // at all.
  const std::vector<ROW> rows = {
      {ok_cell, true, {}},
      {to_reg, true, {}},
      {after_inv,
       false,
       {"Error (22408): Atom 'after_inv' (atom id: " + inv_id +
        "): is part of a carry chain and has an invert on the carry in, this is an invalid connection"}},
      {after_and,
       false,
       {"Error (129001): Input port cin on atom \"after_and\", which is a pelgar_lcell_comb primitive, is not legally "
        "connected and/or configured",
        "    Info (129011): Input port cin is connected to output port combout on atom \"and2\", but the Compiler "
        "expects this input port to be connected to output port cout"}},
      {two,
       false,
       {"Error (129015): Output port cout on atom \"two\", which is a pelgar_lcell_comb primitive, is not legally "
        "connected and/or configured",
        "    Info (129018): Output port cout is connected to multiple destinations, but the Compiler expects this "
        "output port to have exactly one destination"}},
      {to_data,
       false,
       {"Error (129015): Output port cout on atom \"to_data\", which is a pelgar_lcell_comb primitive, is not "
        "legally connected and/or configured",
        "    Info (129021): Output port cout is connected to input port dataa on atom \"victim\", but the Compiler "
        "expects this output port to be connected to input port cin"}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.atom->get_name());
    {
      // The inner block ends this capture before the quiet one starts, so each holds only the
      // messages of its own call.
      platform::MSG_CAPTURE capture;
      EXPECT_EQ(CUT_LCELL_UTIL::carry_chain_atom_legally_connected(row.atom, DEV_FAMILY_PELGAR, true), row.legal);
      EXPECT_EQ(lines(capture), row.lines);
    }
    platform::MSG_CAPTURE quiet;
    EXPECT_EQ(CUT_LCELL_UTIL::carry_chain_atom_legally_connected(row.atom, DEV_FAMILY_PELGAR, false), row.legal);
    EXPECT_TRUE(quiet.messages().empty());
  }
  // The chain check goes on after a failure and posts in chain order.
  platform::MSG_CAPTURE capture;
  // The check takes the list as given: these three atoms are not linked to one another. The legal
  // cell in the middle adds nothing, and the last atom is still examined after the first has
  // failed.
  EXPECT_FALSE(CUT_LCELL_UTIL::carry_chain_connections_are_legal({after_inv, ok_cell, two}, true));
  // The info under an error counts as a message of its own: one for the inverted carry-in plus two
  // for the double destination make three.
  ASSERT_EQ(capture.messages().size(), 3u);
  EXPECT_EQ(capture.messages()[0].id, 22408u);
  EXPECT_EQ(capture.messages()[1].id, 129015u);
  EXPECT_EQ(capture.messages()[2].id, 129018u);
  // A null atom raises an internal error even in quiet mode, since the flag governs only the
  // posted messages.
  EXPECT_EQ(internal_error_text([] { CUT_LCELL_UTIL::carry_chain_connections_are_legal({nullptr}, false); }), "atom");
  // Without a device (a family without parts) the chain is checked under the attribute
  // interface's family.
  platform::SCOPED_CURRENT_DEVICE none;
  // An empty text means that no internal error was raised; the verdict itself is checked inside
  // the lambda.
  EXPECT_EQ(internal_error_text([&] { EXPECT_TRUE(CUT_LCELL_UTIL::carry_chain_connections_are_legal({ok_cell}, false)); }),
            "");
}

TEST_F(CutLcellChain, ArithmeticInputLimits) {
  // Eight sources; cells take the sources listed.
  std::vector<CDB_ATOM_NODE*> src;
  for (int i = 0; i < 8; ++i) src.push_back(b.ff("s" + std::to_string(i)));
  const auto arith = [&](const std::string& name, std::vector<int> inputs) {
    CDB_ATOM_NODE* atom = cell(b, name, k_pelgar);
    // The position in the list picks the data port and the value picks the source. The list {0, 1,
    // 2, 3, 3} thus drives five ports from four registers, with s3 on two of them.
    for (size_t i = 0; i < inputs.size(); ++i) b.wire(src[inputs[i]], DB_REG_OUT, atom, data(static_cast<unsigned>(i)));
    return atom;
  };
  // Messages are expected in posting order as id and text. An empty text means that only the id is
  // compared.
  struct ROW {
    const char* name;
    std::vector<std::vector<int>> cells;
    bool legal;
    std::vector<std::pair<unsigned, std::string>> messages;
  };
  // Cells are checked singly against 4 inputs and then in pairs against 6 distinct ones. Two cells
  // of four sharing two need 4 + 4 - 2 = 6 and pass; sharing one they need 7 and fail. In the row
  // with two and five inputs the pair would need 7 as well, but only the single-cell message is
  // expected. With three cells, c0 and c1 pair up and c2 stands alone.
  const std::vector<ROW> rows = {
      {"four and four sharing two", {{0, 1, 2, 3}, {2, 3, 4, 5}}, true, {}},
      {"four inputs alone", {{0, 1, 2, 3}}, true, {}},
      {"the second of a pair over the single limit",
       {{0, 1}, {2, 3, 4, 5, 6}},
       false,
       {{19804, "The arithmetic atom c1 has 5 unique input signals, exceeding the maximum allowed number of 4."}}},
      {"four and four sharing one",
       {{0, 1, 2, 3}, {3, 4, 5, 6}},
       false,
       {{19805,
         "The arithmetic atoms c1 and c0 in a carry chain have 7 shared unique input signals, exceeding the "
         "maximum allowed number of 6."}}},
      {"five inputs, two alike, count five",
       {{0, 1, 2, 3, 3}},
       false,
       {{19804, "The arithmetic atom c0 has 5 unique input signals, exceeding the maximum allowed number of 4."}}},
      {"the odd atom is checked alone", {{0, 1}, {0, 1}, {0, 1, 2, 3, 4}}, false, {{19804, ""}}},
      {"a failed single skips the pair", {{0, 1, 2, 3, 4}, {5, 6, 7, 0}}, false, {{19804, ""}}},
  };
  int n = 0;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    ++n;
    std::vector<CDB_ATOM_NODE*> chain;
    for (size_t i = 0; i < row.cells.size(); ++i) chain.push_back(arith("c" + std::to_string(i), row.cells[i]));
    // Links neighbours in list order; a row with one cell gets no link, because the bound is
    // tested as i + 1.
    for (size_t i = 0; i + 1 < chain.size(); ++i) link(chain[i], chain[i + 1]);
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_LCELL_UTIL::arithmetic_legal_carry_chain(chain, true), row.legal);
    ASSERT_EQ(capture.messages().size(), row.messages.size());
    for (size_t i = 0; i < row.messages.size(); ++i) {
      EXPECT_EQ(capture.messages()[i].id, row.messages[i].first);
      if (!row.messages[i].second.empty()) {
        EXPECT_EQ(capture.messages()[i].text, row.messages[i].second);
      }
    }
    platform::MSG_CAPTURE quiet;
    EXPECT_EQ(CUT_LCELL_UTIL::arithmetic_legal_carry_chain(chain, false), row.legal);
    EXPECT_TRUE(quiet.messages().empty());
    // Leave no links for the next row's chain to meet.
    for (CDB_ATOM_NODE* atom : chain) atom->set_name(atom->get_name() + "_done");
  }
}

TEST_F(CutLcellChain, PhysicalArithmeticMask) {
  HDB_NAME_MGR mgr;
  // Declared after the manager it points to, so it is destroyed first and the current manager
  // never dangles.
  platform::HDB_SCOPED_CURRENT_NAME_MGR current(&mgr);
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  mgr.set_cap_inst(ns);
  const auto arith = [&](const std::string& name, uint64_t mask) {
    CDB_ATOM_NODE* atom = cell(b, name, k_pelgar);
    set_mask(atom, 6, mask);
    // Using the sum output is what makes the cell arithmetic for this check; the `plain` cell
    // below has an overlapping mask but no used sum, and passes.
    sink(b, out(atom, DB_SUM_OUT), name + "_sum");
    return atom;
  };
  // F0 is bits 0-15, here 0x00FF, and F1 is bits 16-31, here 0xFF00. They share no set bit, so the
  // mask is legal.
  EXPECT_TRUE(CUT_LCELL_UTIL::physical_arith_lutmask_check(arith("legal", 0xFF0000FFull)));
  CDB_ATOM_NODE* plain = cell(b, "plain", k_pelgar);
  set_mask(plain, 6, 0x00010001ull);
  EXPECT_TRUE(CUT_LCELL_UTIL::physical_arith_lutmask_check(plain));  // not arithmetic
  CDB_ATOM_NODE* dravon = cell(b, "dravon");
  set_mask(dravon, 6, 0x00010001ull);
  sink(b, out(dravon, DB_SUM_OUT), "dravon_sum");
  // The same overlapping mask with a used sum passes for the fixture's default cell type, so the
  // rule is not applied to every arithmetic cell.
  EXPECT_TRUE(CUT_LCELL_UTIL::physical_arith_lutmask_check(dravon));
  // Bits 16-31 overlapping bits 0-15: a message for a cell of the user's design.
  CDB_ATOM_NODE* user = arith("user", 0x00010001ull);
  // The mark sits on the name entry, not on the atom, and is found through the matching name
  // "user". Apart from this entry the cell is set up like `made` below, which gets a report in
  // place of a message.
  platform::test::make_name(ns, "user")->get_flag().set_flag(1u << 4, true);
  {
    platform::MSG_CAPTURE capture;
    EXPECT_FALSE(CUT_LCELL_UTIL::physical_arith_lutmask_check(user));
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"Error (20189): Atom 'user' (atom id: " +
                                                        std::to_string(user->get_id()) +
                                                        "): has an illegal arithmetic lutmask. The lutmask should be "
                                                        "of form P = F0 ^ F1, G = F0 & F1"});
  }
  // Only the low two quarters count: bits 32-63 may overlap freely.
  EXPECT_TRUE(CUT_LCELL_UTIL::physical_arith_lutmask_check(arith("upper", 0x0001000100000000ull)));
  // Without the user's mark (a pass's cell, or any cell of a design read from a file) the mask is
  // reported with its value, the cell illegal.
  CDB_ATOM_NODE* made = arith("made", 0x00010001ull);
  bool legal = true;
  EXPECT_EQ(reports_of([&] { legal = CUT_LCELL_UTIL::physical_arith_lutmask_check(made); }),
            std::vector<std::string>{
                "Atom \"made\" of type \"CDB_ATOM_PELGAR_LCELL_COMB_ENUM\" cannot be handled: "
                "its arithmetic LUT mask 0x0000000000010001 is illegal (F0 & F1 must be 0); the "
                "cell is illegal"});
  EXPECT_FALSE(legal);
}

// A logic module registered for the tests: cin, cout, the propagate-chain ports and LUT inputs.
CDB_ATOM_TYPE logic_module_type() {
  // The static initializer runs once, so the primitive is registered a single time and later
  // calls, from whichever test, return the same atom type.
  static const CDB_ATOM_TYPE s_type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "cut_lc_test_logic_module";
    p.element = "GENERIC";
    p.kinds = platform::detail::cdb_kind_set({CDB_KIND_LOGIC_MODULE});
    // The full set of ports, each one bit wide. A test names the ones it wants when it creates an
    // atom, and the membership test leaves out the second LUT input and the propagate input.
    p.ports = {{"dataa", DB_DATA_A, 1, CVE_DODIWYG_PORT_INPUT},
               {"x3687", DB_LOGIC_MODULE_IN_3687, 1, CVE_DODIWYG_PORT_INPUT},
               {"cin", DB_CARRY_IN, 1, CVE_DODIWYG_PORT_INPUT},
               {"pin", DB_CARRY_CHAIN_IN, 1, CVE_DODIWYG_PORT_INPUT},
               {"cout", DB_CARRY_OUT, 1, CVE_DODIWYG_PORT_OUTPUT},
               {"pout", DB_CARRY_CHAIN_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return s_type;
}

TEST_F(CutLcellChain, LogicModulePropagateProperties) {
  CDB_ATOM_NODE* src = b.ff("src");
  std::vector<CDB_ATOM_NODE*> chain;
  const CGA_INTERFACE* cga = cga_current_interface();
  for (int i = 0; i < 12; ++i) {
    CDB_ATOM_NODE* lm = b.atom(logic_module_type(), "lm" + std::to_string(i),
                               {{DB_DATA_A, 0}, {DB_LOGIC_MODULE_IN_3687, 0}, {DB_CARRY_IN, 0}, {DB_CARRY_CHAIN_IN, 0}},
                               {{DB_CARRY_OUT, 0}, {DB_CARRY_CHAIN_OUT, 0}});
    if (!chain.empty()) {
      link(chain.back(), lm);
      b.wire(chain.back(), DB_CARRY_CHAIN_OUT, lm, DB_CARRY_CHAIN_IN);
    }
    // The tie-off pattern repeats every five modules: it is 1 at indices 1, 3, 6, 8 and 11. The
    // invert does not repeat: it is 1 at index 5 only, and index 10, in the same phase, keeps 0.
    // Twelve modules are enough to show both.
    const int phase = i % 5;
    cga->set_enum_data(lm, CGA_ENUM_PROPAGATE_TIE_OFF, phase == 1 || phase == 3 ? 1 : 0);
    cga->set_enum_data(lm, CGA_ENUM_PROPAGATE_INVERT, i == 5 ? 1 : 0);
    chain.push_back(lm);
  }
  b.wire(src, DB_REG_OUT, chain[0], DB_DATA_A);
  b.wire(src, DB_REG_OUT, chain[0], DB_LOGIC_MODULE_IN_3687);
  EXPECT_EQ(CUT_LOGIC_MODULE_UTIL::get_num_lut_inputs(chain[0]), 2);
  EXPECT_EQ(CUT_LOGIC_MODULE_UTIL::get_num_lut_inputs(src), 0);
  EXPECT_TRUE(CUT_LOGIC_MODULE_UTIL::is_atom_part_of_chain(chain[3]));
  EXPECT_FALSE(CUT_LCELL_UTIL::is_atom_part_of_chain(chain[3]));
  std::vector<CDB_ATOM_NODE*> collected;
  // Collection through the logic-cell utility also follows logic modules, although its membership
  // test just answered false for one. Starting in the middle, at index 4, it must return all
  // twelve.
  EXPECT_TRUE(CUT_LCELL_UTIL::get_atoms_in_chain(chain[4], collected));
  EXPECT_EQ(collected, chain);
  {
    platform::MSG_CAPTURE capture;
    EXPECT_TRUE(CUT_LOGIC_MODULE_UTIL::arithmetic_legal_carry_chain(chain));
    EXPECT_TRUE(capture.messages().empty()) << ::testing::PrintToString(capture.lines());
  }
  // Wrong properties at 1-based positions 3 (tie-off), 6 (invert) and 7 (invert).
  cga->set_enum_data(chain[2], CGA_ENUM_PROPAGATE_TIE_OFF, 1);
  cga->set_enum_data(chain[5], CGA_ENUM_PROPAGATE_INVERT, 0);
  cga->set_enum_data(chain[6], CGA_ENUM_PROPAGATE_INVERT, 1);
  platform::MSG_CAPTURE capture;
  EXPECT_FALSE(CUT_LOGIC_MODULE_UTIL::arithmetic_legal_carry_chain(chain));
  // The check goes on past the first error and posts in chain order. Names count from 0 and
  // positions from 1, so lm2 is reported in position 3.
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "Error (20460): Logic module atom \"lm2\" in position \"3\" of the propagate carry chain has an "
                "invalid propagate tie off property.",
                "Error (22313): Logic module atom \"lm5\" in position \"6\" of the propagate carry chain has an "
                "invalid propagate invert property.",
                "Error (22313): Logic module atom \"lm6\" in position \"7\" of the propagate carry chain has an "
                "invalid propagate invert property."}));
}

}  // namespace
