// The source checks of CUT_COMPARE_ATOMS (same, consistent and partition-crossing source) over a
// table of input pairs (router-created wires looked through, with the inversions on the way), rings
// of router-created wires, and the partition-boundary check with a manager of the test's own.

#include <cstdio>
#include <cstdlib>
#include <set>

#include "compare_fixture.h"
#include "cut_util.h"
#include "platform/messages/msg_debug.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"

namespace cut_compare_test {
namespace {

class PORT_TEST : public COMPARE_TEST {
 protected:
  CDB_ATOM_NODE* m_src1 = m_b.ff("src1");
  CDB_ATOM_NODE* m_src2 = m_b.ff("src2");
  CDB_ATOM_NODE* m_src3 = m_b.lut("src3", 1);
  CDB_ATOM_NODE* m_a = m_b.lut("a", 1);
  CDB_ATOM_NODE* m_b_atom = m_b.lut("b", 1);

};

// How one input is driven. VIA_WIRES: src1 through two router-created wires, which are looked
// through; the inversions on the way (the atom's own terminal, the first wire's dataa) count.
enum class DRIVE {
  SRC1,
  SRC1_INVERTED,
  SRC2,
  SRC3,
  GND,
  VCC,
  OPEN,
  ABSENT,  // the atom has no term of the port at all
  VIA_WIRES,
  INVERTED_IN_FRONT_OF_WIRES,
  VIA_INVERTING_WIRE,
  INVERTED_TWICE_VIA_WIRES
};

struct PORT_CASE {
  const char* label;
  DRIVE a;
  DRIVE b;
  bool same;        // passes the same-source check
  bool consistent;  // passes the consistent-source check
};

TEST_F(PORT_TEST, SourceChecksOverATableOfInputPairs) {
  const PORT_CASE cases[] = {
      {"same source", DRIVE::SRC1, DRIVE::SRC1, true, true},
      {"two sources of one type", DRIVE::SRC1, DRIVE::SRC2, false, true},
      {"sources of two types", DRIVE::SRC1, DRIVE::SRC3, false, false},
      {"both ground", DRIVE::GND, DRIVE::GND, true, true},
      {"ground and vcc", DRIVE::GND, DRIVE::VCC, false, false},
      {"driven and open", DRIVE::SRC1, DRIVE::OPEN, false, false},
      {"both open", DRIVE::OPEN, DRIVE::OPEN, true, true},
      // An open input stands for its port's default tie (the port catalogue ties a LUT's open data
      // input to ground), whichever side it is on; a compared atom without the term is different
      // from a tied one and the same as an open one.
      {"ground and open", DRIVE::GND, DRIVE::OPEN, true, true},
      {"open and ground", DRIVE::OPEN, DRIVE::GND, true, true},
      {"vcc and open", DRIVE::VCC, DRIVE::OPEN, false, false},
      {"open and vcc", DRIVE::OPEN, DRIVE::VCC, false, false},
      {"vcc and no term", DRIVE::VCC, DRIVE::ABSENT, false, false},
      {"open and no term", DRIVE::OPEN, DRIVE::ABSENT, true, true},
      {"one inverted", DRIVE::SRC1, DRIVE::SRC1_INVERTED, false, false},
      {"through router wires", DRIVE::VIA_WIRES, DRIVE::SRC1, true, true},
      {"inverted in front of router wires", DRIVE::INVERTED_IN_FRONT_OF_WIRES, DRIVE::SRC1, false, false},
      {"inverted in front of router wires, and inverted", DRIVE::INVERTED_IN_FRONT_OF_WIRES, DRIVE::SRC1_INVERTED,
       true, true},
      {"inverted on a router wire's input", DRIVE::VIA_INVERTING_WIRE, DRIVE::SRC1, false, false},
      {"inverted twice on the way", DRIVE::INVERTED_TWICE_VIA_WIRES, DRIVE::SRC1, true, true},
  };
  for (const PORT_CASE& c : cases) {
    SCOPED_TRACE(c.label);
    NETLIST_BUILDER b("n");
    CDB_ATOM_NODE* src1 = b.ff("src1");
    CDB_ATOM_NODE* src2 = b.ff("src2");
    CDB_ATOM_NODE* src3 = b.lut("src3", 1);
    CDB_ATOM_NODE* x = b.lut("x", 1);
    // A LUT without the term: only its other data input (a netlist file may give such a cell).
    CDB_ATOM_NODE* y = c.b == DRIVE::ABSENT ? b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "y", {{DB_DATA_B, 0}}, {{DB_COMB_OUT, 0}})
                                            : b.lut("y", 1);
    auto drive = [&](CDB_ATOM_NODE* atom, DRIVE d) -> std::string {
      switch (d) {
        case DRIVE::SRC1:
        case DRIVE::SRC1_INVERTED:
          b.wire(src1, DB_REG_OUT, atom, DB_DATA_A);
          NETLIST_BUILDER::in(atom, DB_DATA_A)->set_inverted(d == DRIVE::SRC1_INVERTED);
          return src1->get_string_hpath();
        case DRIVE::SRC2:
          b.wire(src2, DB_REG_OUT, atom, DB_DATA_A);
          return src2->get_string_hpath();
        case DRIVE::SRC3:
          b.wire(src3, DB_COMB_OUT, atom, DB_DATA_A);
          return src3->get_string_hpath();
        case DRIVE::GND:
          b.gnd(atom, DB_DATA_A);
          return "gnd";
        case DRIVE::VCC:
          b.vcc(atom, DB_DATA_A);
          return "vcc";
        case DRIVE::VIA_WIRES:
        case DRIVE::INVERTED_IN_FRONT_OF_WIRES:
        case DRIVE::VIA_INVERTING_WIRE:
        case DRIVE::INVERTED_TWICE_VIA_WIRES: {
          CDB_ATOM_NODE* w1 = cut_lc_test::router_wire(b, atom->get_name() + "_w1");
          CDB_ATOM_NODE* w2 = cut_lc_test::router_wire(b, atom->get_name() + "_w2");
          b.wire(src1, DB_REG_OUT, w1, DB_DATA_A);
          b.wire(w1, DB_COMB_OUT, w2, DB_DATA_A);
          b.wire(w2, DB_COMB_OUT, atom, DB_DATA_A);
          NETLIST_BUILDER::in(atom, DB_DATA_A)
              ->set_inverted(d == DRIVE::INVERTED_IN_FRONT_OF_WIRES || d == DRIVE::INVERTED_TWICE_VIA_WIRES);
          NETLIST_BUILDER::in(w1, DB_DATA_A)
              ->set_inverted(d == DRIVE::VIA_INVERTING_WIRE || d == DRIVE::INVERTED_TWICE_VIA_WIRES);
          return src1->get_string_hpath();
        }
        case DRIVE::OPEN:
        case DRIVE::ABSENT:
          break;
      }
      return "not connected";
    };
    const std::string tx = drive(x, c.a);
    const std::string ty = drive(y, c.b);
    const CUT_COMPARE_ATOMS cmp;
    RUN same = run(cmp, {x, y}, CUT_COMPARE_CHECK_SAME_SOURCE);
    EXPECT_EQ(same.result, c.same);
    if (!c.same) {
      EXPECT_EQ(same.lines, (std::vector<std::string>{
                                "Error (21087): Input port \"dataa\" must be driven by the same source",
                                source_info(x, tx), source_info(y, ty)}));
    } else {
      EXPECT_TRUE(same.lines.empty());
    }
    RUN consistent = run(cmp, {x, y}, CUT_COMPARE_CHECK_CONSISTENT_SOURCE);
    EXPECT_EQ(consistent.result, c.consistent);
    if (!c.consistent) {
      EXPECT_EQ(consistent.lines, (std::vector<std::string>{
                                      "Error (21088): Input port \"dataa\" must be driven by a consistent source",
                                      source_info(x, tx), source_info(y, ty)}));
    }
    // Without a messenger: each check alone, and every check walking the sources once.
    EXPECT_EQ(quiet(cmp, {x, y}, CUT_COMPARE_CHECK_SAME_SOURCE), c.same);
    EXPECT_EQ(quiet(cmp, {x, y}, CUT_COMPARE_CHECK_CONSISTENT_SOURCE), c.consistent);
    EXPECT_EQ(quiet(cmp, {x, y}), c.same && c.consistent);
    // Sources across partition boundaries are left to the partition manager: every bit passes.
    RUN partition = run(cmp, {x, y}, CUT_COMPARE_CHECK_PARTITION_SOURCE);
    EXPECT_TRUE(partition.result);
    EXPECT_TRUE(partition.lines.empty());
  }
}

TEST_F(PORT_TEST, ThreeAtomsOfWhichTwoDifferGiveOneErrorForThePortBit) {
  CDB_ATOM_NODE* c = m_b.lut("c", 1);
  m_b.wire(m_src1, DB_REG_OUT, m_a, DB_DATA_A);
  m_b.wire(m_src2, DB_REG_OUT, m_b_atom, DB_DATA_A);
  m_b.gnd(c, DB_DATA_A);
  RUN r = run(CUT_COMPARE_ATOMS(), {m_a, m_b_atom, c}, CUT_COMPARE_CHECK_SAME_SOURCE);
  EXPECT_FALSE(r.result);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"Error (21087): Input port \"dataa\" must be driven by the same source",
                                                source_info(m_a, m_src1->get_string_hpath()),
                                                source_info(m_b_atom, m_src2->get_string_hpath()),
                                                source_info(c, "gnd")}));
}

// A port of several bits is compared bit by bit, and the message names the bit that differs by its
// index; a one-bit port is named bare. Rows at bits 0, 1 and 2 and at each port's last bit: an MLAB's
// byte mask (2 bits), a MAC's clock (3 bits), an MLAB's clock (1 bit).
TEST_F(PORT_TEST, EachBitOfAWidePortIsComparedAndNamedByItsIndex) {
  const struct {
    CDB_ATOM_TYPE type;
    CVE_DODIWYG_TYPE primitive;
    DB_INPUT_PORT_TYPE port;
    unsigned width;
    unsigned short bit;  // the bit the second atom drives from another source
    const char* name;
  } rows[] = {
      {CDB_ATOM_DRAVON_MLAB_ENUM, platform::WYS_LUTRAM_10, DB_PORT_A_BYTE_MASK, 2, 0, "port_a_byte_mask[0]"},
      {CDB_ATOM_DRAVON_MLAB_ENUM, platform::WYS_LUTRAM_10, DB_PORT_A_BYTE_MASK, 2, 1, "port_a_byte_mask[1]"},
      {CDB_ATOM_DRAVON_MAC_ENUM, platform::WYS_MAC_8, DB_CLOCK, 3, 0, "clk[0]"},
      {CDB_ATOM_DRAVON_MAC_ENUM, platform::WYS_MAC_8, DB_CLOCK, 3, 1, "clk[1]"},
      {CDB_ATOM_DRAVON_MAC_ENUM, platform::WYS_MAC_8, DB_CLOCK, 3, 2, "clk[2]"},
      {CDB_ATOM_DRAVON_MLAB_ENUM, platform::WYS_LUTRAM_10, DB_CLOCK0, 1, 0, "clock0"},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<CDB_IPORT_SLOT> inputs;
    for (unsigned short bit = 0; bit < row.width; ++bit) inputs.push_back({row.port, bit});
    CDB_ATOM_NODE* atoms[2];
    for (CDB_ATOM_NODE*& atom : atoms) {
      atom = m_b.atom(row.type, "w" + std::to_string(n++), inputs, {});
      atom->set_wysiwyg_type(row.primitive);
    }
    for (unsigned short bit = 0; bit < row.width; ++bit) {
      m_b.wire(NETLIST_BUILDER::out(m_src1, DB_REG_OUT), atoms[0], row.port, bit);
      m_b.wire(NETLIST_BUILDER::out(bit == row.bit ? m_src2 : m_src1, DB_REG_OUT), atoms[1], row.port, bit);
    }
    const RUN r = run(CUT_COMPARE_ATOMS(), {atoms[0], atoms[1]}, CUT_COMPARE_CHECK_SAME_SOURCE);
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.lines, (std::vector<std::string>{
                           std::string("Error (21087): Input port \"") + row.name + "\" must be driven by the same source",
                           source_info(atoms[0], m_src1->get_string_hpath()),
                           source_info(atoms[1], m_src2->get_string_hpath())}));
  }
  // A bit the reference atom has no term for (a netlist file may leave one out) against one the
  // compared atom ties: different; against one it leaves open too: the same.
  for (const bool tied : {true, false}) {
    SCOPED_TRACE(tied ? "tied" : "open");
    CDB_ATOM_NODE* ref = m_b.atom(CDB_ATOM_DRAVON_MLAB_ENUM, tied ? "ref_t" : "ref_o", {{DB_PORT_A_BYTE_MASK, 0}}, {});
    CDB_ATOM_NODE* other = m_b.atom(CDB_ATOM_DRAVON_MLAB_ENUM, tied ? "oth_t" : "oth_o",
                                    {{DB_PORT_A_BYTE_MASK, 0}, {DB_PORT_A_BYTE_MASK, 1}}, {});
    for (CDB_ATOM_NODE* atom : {ref, other}) atom->set_wysiwyg_type(platform::WYS_LUTRAM_10);
    m_b.wire(NETLIST_BUILDER::out(m_src1, DB_REG_OUT), ref, DB_PORT_A_BYTE_MASK, 0);
    m_b.wire(NETLIST_BUILDER::out(m_src1, DB_REG_OUT), other, DB_PORT_A_BYTE_MASK, 0);
    if (tied) m_b.vcc(other, DB_PORT_A_BYTE_MASK, 1);
    EXPECT_EQ(quiet(CUT_COMPARE_ATOMS(), {ref, other}, CUT_COMPARE_CHECK_SAME_SOURCE), !tied);
  }
}

// The three difference reports answer true only when, after the call, both infos exist and the
// compared atom's was made in this call: the reference's info present or made now, the compared
// atom's made now (partner present) or not (partner absent, or its text empty); false without a
// messenger.
TEST_F(PORT_TEST, DifferenceReportsAnswerWhetherBothInfosWereMade) {
  struct REPORTER : CUT_COMPARE_ATOMS {
    using CUT_COMPARE_ATOMS::khd_boundry_error_msg;
    using CUT_COMPARE_ATOMS::param_error_msg;
    using CUT_COMPARE_ATOMS::port_error_msg;
  };
  const REPORTER reporter;
  enum KIND { PARAM, PORT, BOUNDARY };
  const struct {
    KIND kind;
    bool messenger;
    bool compared;  // a compared atom is given
    const char* compared_text;
    bool answer;
  } rows[] = {
      {PARAM, true, true, "2", true},      {PARAM, true, false, "2", false}, {PARAM, true, true, "", false},
      {PARAM, false, true, "2", false},    {PORT, true, true, "src2", true}, {PORT, true, false, "src2", false},
      {PORT, true, true, "", false},       {PORT, false, true, "src2", false}, {BOUNDARY, true, true, "", true},
      {BOUNDARY, true, false, "", false},  {BOUNDARY, false, true, "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.kind) + (row.messenger ? " messenger" : "") + (row.compared ? " compared" : "") +
                 " '" + row.compared_text + "'");
    CUT_MSGR msgr(CUT_MSGR::QUEUE);
    CUT_MSGR* m = row.messenger ? &msgr : nullptr;
    const CDB_ATOM_NODE* b = row.compared ? m_b_atom : nullptr;
    MSG_POST* error = nullptr;
    MSG_I* info = nullptr;
    bool answer = false;
    switch (row.kind) {
      case PARAM:
        answer = reporter.param_error_msg(m_a, b, "p", "1", row.compared_text, error, info, m);
        break;
      case PORT:
        answer = reporter.port_error_msg(m_a, b, "dataa", "src1", row.compared_text, CUT_COMPARE_CHECK_SAME_SOURCE,
                                         error, info, m);
        break;
      case BOUNDARY:
        answer = reporter.khd_boundry_error_msg(m_a, b, error, info, m);
        break;
    }
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(error != nullptr, row.messenger);
    if (row.messenger && row.compared) {
      // A second compared atom: the reference's info is kept, the new atom's made.
      const MSG_I* first = info;
      bool again = false;
      switch (row.kind) {
        case PARAM:
          again = reporter.param_error_msg(m_a, m_src3, "p", "1", "3", error, info, m);
          break;
        case PORT:
          again = reporter.port_error_msg(m_a, m_src3, "dataa", "src1", "src3", CUT_COMPARE_CHECK_SAME_SOURCE, error,
                                          info, m);
          break;
        case BOUNDARY:
          again = reporter.khd_boundry_error_msg(m_a, m_src3, error, info, m);
          break;
      }
      EXPECT_TRUE(again);
      EXPECT_EQ(info, first);
    }
    delete error;
  }
  // Without a name for the error (and none made before), no error and no infos.
  {
    CUT_MSGR msgr(CUT_MSGR::QUEUE);
    MSG_POST* error = nullptr;
    MSG_I* info = nullptr;
    EXPECT_FALSE(reporter.param_error_msg(m_a, m_b_atom, nullptr, "1", "2", error, info, &msgr));
    EXPECT_FALSE(reporter.port_error_msg(m_a, m_b_atom, nullptr, "src1", "src2", CUT_COMPARE_CHECK_SAME_SOURCE, error,
                                         info, &msgr));
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(info, nullptr);
  }
  // A check type other than the three source checks builds no error.
  for (const CUT_COMPARE_CHECK_TYPE check : {CUT_COMPARE_CHECK_ALL, CUT_COMPARE_CHECK_PARAMETERS}) {
    CUT_MSGR msgr(CUT_MSGR::QUEUE);
    MSG_POST* error = nullptr;
    MSG_I* info = nullptr;
    EXPECT_FALSE(reporter.port_error_msg(m_a, m_b_atom, "dataa", "src1", "src2", check, error, info, &msgr));
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(info, nullptr);
  }
}

TEST_F(PORT_TEST, RingsOfRouterCreatedWiresEnd) {
  using cut_lc_test::router_wire;
  m_b.wire(m_src1, DB_REG_OUT, m_b_atom, DB_DATA_A);

  // A ring of router-created wires in front of an atom: the walk ends, and the atom is seen as
  // driven by a wire of the ring, not by src1.
  CDB_ATOM_NODE* r1 = router_wire(m_b, "r1");
  CDB_ATOM_NODE* r2 = router_wire(m_b, "r2");
  m_b.wire(r1, DB_COMB_OUT, r2, DB_DATA_A);
  m_b.wire(r2, DB_COMB_OUT, r1, DB_DATA_A);
  CDB_ATOM_NODE* c = m_b.lut("c", 1);
  m_b.wire(r2, DB_COMB_OUT, c, DB_DATA_A);
  EXPECT_FALSE(run(CUT_COMPARE_ATOMS(), {m_b_atom, c}, CUT_COMPARE_CHECK_SAME_SOURCE).result);
}

TEST_F(PORT_TEST, APortHookThatRefusesABitLeavesItOut) {
  struct NO_DATAA : CUT_COMPARE_ATOMS {
    using CUT_COMPARE_ATOMS::is_valid_for_compare;
    bool is_valid_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE port, unsigned short,
                              CUT_COMPARE_CHECK_TYPE) const override {
      return port != DB_DATA_A;
    }
  };
  m_b.wire(m_src1, DB_REG_OUT, m_a, DB_DATA_A);
  m_b.wire(m_src2, DB_REG_OUT, m_b_atom, DB_DATA_A);
  EXPECT_TRUE(run(NO_DATAA(), {m_a, m_b_atom}, CUT_COMPARE_CHECK_SAME_SOURCE).result);
  EXPECT_TRUE(quiet(NO_DATAA(), {m_a, m_b_atom}));
  EXPECT_FALSE(quiet(CUT_COMPARE_ATOMS(), {m_a, m_b_atom}));
  // A hook that admits a bit for one check only: the quiet walk applies each check where admitted.
  struct CONSISTENT_ONLY : CUT_COMPARE_ATOMS {
    using CUT_COMPARE_ATOMS::is_valid_for_compare;
    bool is_valid_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE, unsigned short,
                              CUT_COMPARE_CHECK_TYPE check) const override {
      return check == CUT_COMPARE_CHECK_CONSISTENT_SOURCE;
    }
  };
  EXPECT_TRUE(quiet(CONSISTENT_ONLY(), {m_a, m_b_atom}));
  EXPECT_TRUE(run(CONSISTENT_ONLY(), {m_a, m_b_atom}).result);
  EXPECT_FALSE(run(CUT_COMPARE_ATOMS(), {m_a, m_b_atom}, CUT_COMPARE_CHECK_SAME_SOURCE).result);
}

// A partition manager that refuses every pair holding one of its outsiders.
class TEST_MANAGER : public AMM_ATOM_MOD_MANAGER {
 public:
  std::set<const CDB_ATOM_NODE*> outsiders;
  mutable int asked = 0;
  bool are_partitions_equivalent(const std::vector<CDB_ATOM_NODE*>& atoms, int mode) const override {
    ++asked;
    EXPECT_EQ(mode, 0);
    for (const CDB_ATOM_NODE* atom : atoms)
      if (outsiders.count(atom)) return false;
    return true;
  }
  std::string get_partition_name(const CDB_ATOM_NODE* atom) const override {
    return outsiders.count(atom) ? "side" : "root";
  }
};

TEST_F(PORT_TEST, PartitionBoundariesAreAskedOfTheManagerCurrentAtConstruction) {
  CDB_ATOM_NODE* c = m_b.lut("c", 1);
  TEST_MANAGER manager;
  manager.outsiders = {m_b_atom, c};
  const CUT_COMPARE_ATOMS before;  // made before there is a manager: never asks one
  CUT_UTIL::set_atom_mod_manager(&manager);
  const CUT_COMPARE_ATOMS cmp;
  CUT_UTIL::set_atom_mod_manager(nullptr);

  EXPECT_TRUE(run(before, {m_a, m_b_atom, c}, CUT_COMPARE_CHECK_PARTITION_BOUNDARY).result);
  EXPECT_EQ(manager.asked, 0);

  RUN r = run(cmp, {m_a, m_b_atom, c}, CUT_COMPARE_CHECK_PARTITION_BOUNDARY);
  EXPECT_FALSE(r.result);
  EXPECT_EQ(r.lines,
            (std::vector<std::string>{
                "Error (21092): Instantiation blocks of the following are not equivalent due to inconsistent "
                "partition assignments",
                "    Info (21093): \"" + m_a->get_string_hpath() + "\" in partition \"root\"",
                "    Info (21093): \"" + m_b_atom->get_string_hpath() + "\" in partition \"side\"",
                "    Info (21093): \"" + c->get_string_hpath() + "\" in partition \"side\""}));
  manager.asked = 0;
  EXPECT_FALSE(quiet(cmp, {m_a, m_b_atom, c}, CUT_COMPARE_CHECK_PARTITION_BOUNDARY));
  EXPECT_EQ(manager.asked, 1);
}

// The partition-boundary messages announce their shortcut (the partition text) on the debug channel:
// one four-line record per site (the reference's info, a compared atom's info), at the site's first
// use in the process. Runs in a fresh process, so that the once-flags start clear.
TEST_F(PORT_TEST, PartitionMessagesAnnounceTheirShortcutOncePerSite) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto child = [&] {
    msg_initialize();
    platform::msg_debug_enable("CUT", 2);
    CDB_ATOM_NODE* c = m_b.lut("c", 1);
    TEST_MANAGER manager;
    manager.outsiders = {m_b_atom, c};
    CUT_UTIL::set_atom_mod_manager(&manager);
    const CUT_COMPARE_ATOMS cmp;
    CUT_UTIL::set_atom_mod_manager(nullptr);
    platform::MSG_CAPTURE capture;
    run(cmp, {m_a, m_b_atom, c}, CUT_COMPARE_CHECK_PARTITION_BOUNDARY);
    run(cmp, {m_a, c}, CUT_COMPARE_CHECK_PARTITION_BOUNDARY);
    std::vector<std::string> texts;
    for (const auto& line : capture.debug_lines()) texts.push_back(line.text);
    bool ok = texts.size() == 8;
    for (size_t site = 0; ok && site < 2; ++site) {
      const std::string* r = &texts[site * 4];
      ok =
          r[0] == "****** HACK WARNING ******" && r[1].starts_with("\tcut_compare_atoms(") &&
          r[1].ends_with(") contains a hack by atomkit and is tracked by case " + std::to_string(site + 1)) &&
          r[2] == "\tDescription: get partition name from KHD or netlist." &&
          r[3] == "**** END HACK WARNING ****";
    }
    for (const std::string& text : texts) std::fprintf(stderr, "[%s]\n", text.c_str());
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST_F(PORT_TEST, ADifferenceInParametersAndInAPortIsReportedOnceEach) {
  cga()->set_int_data(m_a, CGA_INT_NUM_CLK, 1);
  cga()->set_int_data(m_b_atom, CGA_INT_NUM_CLK, 2);
  m_b.wire(m_src1, DB_REG_OUT, m_a, DB_DATA_A);
  m_b.wire(m_src3, DB_COMB_OUT, m_b_atom, DB_DATA_A);
  RUN r = run(CUT_COMPARE_ATOMS(), {m_a, m_b_atom});
  EXPECT_FALSE(r.result);
  EXPECT_EQ(r.queued, 3u);  // the parameter, then same source, then consistent source
  ASSERT_EQ(r.lines.size(), 9u);
  EXPECT_EQ(r.lines[0], param_error("num_of_clk"));
  EXPECT_EQ(r.lines[3], "Error (21087): Input port \"dataa\" must be driven by the same source");
  EXPECT_EQ(r.lines[6], "Error (21088): Input port \"dataa\" must be driven by a consistent source");
}

}  // namespace
}  // namespace cut_compare_test
