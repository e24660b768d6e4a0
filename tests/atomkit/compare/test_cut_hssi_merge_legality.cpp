// Transceiver merge legality: the pairwise constant check of the ports the framework leaves out, the
// parameter kinds left out, the generations' types, and atoms that cannot be compared at all.

#include <optional>
#include <vector>

#include "compare_fixture.h"
#include "cut_hssi_merge_legality.h"

namespace cut_compare_test {
namespace {

class HSSI_TEST : public COMPARE_TEST {
 protected:
  // A transceiver interface with every port the checks know; the three ports of the pairwise check
  // tied to ground, so that a fresh pair may merge.
  // `without`: a port the atom does not have at all (a netlist file may leave one out).
  CDB_ATOM_NODE* xcvr(const std::string& name, CDB_ATOM_TYPE type = CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM,
                      std::optional<DB_INPUT_PORT_TYPE> without = std::nullopt) {
    std::vector<CDB_IPORT_SLOT> inputs;
    for (DB_INPUT_PORT_TYPE port : {DB_XCVR_UNCOMPARED_IN_3358, DB_XCVR_USER_IN_3359, DB_XCVR_UNCOMPARED_IN_3361,
                                    DB_XCVR_USER_IN_3362, DB_XCVR_USER_IN_3368, DB_XCVR_USER_IN_3369,
                                    DB_XCVR_USER_IN_3370, DB_XCVR_IGNORE_IN}) {
      if (port != without) inputs.push_back({port, 0});
    }
    CDB_ATOM_NODE* atom = m_b.atom(type, name, inputs, {{DB_DATA_OUT, 0}});
    for (DB_INPUT_PORT_TYPE port : {DB_XCVR_UNCOMPARED_IN_3358, DB_XCVR_UNCOMPARED_IN_3361, DB_XCVR_IGNORE_IN})
      if (port != without) m_b.gnd(atom, port);
    return atom;
  }
  void drive(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, const char* how) {
    CDB_ATOM_ITERM* in = NETLIST_BUILDER::in(atom, port);
    m_b.netlist().disconnect(in);
    m_b.netlist().clear_constant(in);
    if (std::string(how) == "gnd") m_b.gnd(atom, port);
    if (std::string(how) == "vcc") m_b.vcc(atom, port);
    if (std::string(how) == "signal") m_b.wire(m_src, DB_REG_OUT, atom, port);
  }
  static bool merge(const CUT_HSSI_MERGE_LEGALITY& legality, CDB_ATOM_NODE* a, CDB_ATOM_NODE* b,
                    CUT_MSGR* msgr = nullptr) {
    return legality.are_two_atoms_equivalent(a, b, CUT_COMPARE_CHECK_ALL, msgr);
  }
  CDB_ATOM_NODE* m_src = m_b.ff("src");
};

struct CONSTANT_CASE {
  DB_INPUT_PORT_TYPE port;
  const char* first;
  const char* second;
  bool mergeable;
};

TEST_F(HSSI_TEST, PortsLeftToThePairwiseCheck) {
  const CONSTANT_CASE cases[] = {
      // Either side tied to ground lets the bit be shared.
      {DB_XCVR_UNCOMPARED_IN_3358, "gnd", "signal", true},
      {DB_XCVR_UNCOMPARED_IN_3358, "signal", "gnd", true},
      {DB_XCVR_UNCOMPARED_IN_3358, "signal", "signal", false},
      {DB_XCVR_UNCOMPARED_IN_3361, "vcc", "vcc", false},
      // The ignore input: a signal on the first atom passes, constants must agree.
      {DB_XCVR_IGNORE_IN, "vcc", "vcc", true},
      {DB_XCVR_IGNORE_IN, "vcc", "gnd", false},
      {DB_XCVR_IGNORE_IN, "signal", "vcc", true},
      {DB_XCVR_IGNORE_IN, "signal", "signal", true},
      {DB_XCVR_IGNORE_IN, "gnd", "signal", false},
      // A bit connected on neither or one side cannot be shown safe: not mergeable, no crash.
      {DB_XCVR_UNCOMPARED_IN_3358, "open", "gnd", false},
  };
  const CUT_DW_HSSI_MERGE_LEGALITY legality;
  for (const CONSTANT_CASE& c : cases) {
    SCOPED_TRACE(std::string(dsym_enum_to_string(c.port, ENUM_STRING_REP_USER)) + " " + c.first + "/" + c.second);
    CDB_ATOM_NODE* a = xcvr("a");
    CDB_ATOM_NODE* b = xcvr("b");
    drive(a, c.port, c.first);
    drive(b, c.port, c.second);
    CUT_MSGR msgr;
    EXPECT_EQ(merge(legality, a, b, &msgr), c.mergeable);
    EXPECT_EQ(msgr.size(), 0u);  // the pairwise check reports nothing
  }
  // A port of the pairwise check that one atom does not have: not mergeable, whichever atom lacks it;
  // with both having it (tied to ground), mergeable.
  for (DB_INPUT_PORT_TYPE port : {DB_XCVR_UNCOMPARED_IN_3358, DB_XCVR_IGNORE_IN}) {
    SCOPED_TRACE(dsym_enum_to_string(port, ENUM_STRING_REP_USER));
    CDB_ATOM_NODE* whole = xcvr("whole");
    CDB_ATOM_NODE* lacking = xcvr("lacking", CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM, port);
    EXPECT_FALSE(merge(legality, whole, lacking));
    EXPECT_FALSE(merge(legality, lacking, whole));
    EXPECT_TRUE(merge(legality, whole, xcvr("whole2")));
  }
}

TEST_F(HSSI_TEST, UnsignedPointerAndNameIdParametersAreNotCompared) {
  CDB_ATOM_NODE* a = xcvr("a");
  CDB_ATOM_NODE* b = xcvr("b");
  cga()->set_uint_data(a, CGA_UINT_DATA_ENUM(3), 1);
  cga()->set_uint_data(b, CGA_UINT_DATA_ENUM(3), 2);
  cga()->set_pointer_data(a, CGA_POINTER_DATA_ENUM(1), 1);
  cga()->set_hdbid_data(b, CGA_HDBID_DATA_ENUM(1), 5);
  EXPECT_TRUE(merge(CUT_HSSI_MERGE_LEGALITY(), a, b));
  EXPECT_TRUE(merge(CUT_DW_HSSI_MERGE_LEGALITY(), a, b));
  EXPECT_TRUE(merge(CUT_PG_HSSI_MERGE_LEGALITY(), a, b));
  cga()->set_int_data(a, CGA_INT_NUM_CLK, 1);
  CUT_MSGR msgr;
  EXPECT_FALSE(merge(CUT_DW_HSSI_MERGE_LEGALITY(), a, b, &msgr));
  EXPECT_EQ(msgr.size(), 1u);
}

TEST_F(HSSI_TEST, EachGenerationJudgesItsOwnTransceiverTypes) {
  // Pelgar: its two types alike, and the Dravon type like any other type.
  for (CDB_ATOM_TYPE type : {CDB_ATOM_PELGAR_HSSI_ZOXN1_IF_ENUM, CDB_ATOM_PELGAR_HSSI_ZOXN2_IF_ENUM}) {
    CDB_ATOM_NODE* a = xcvr("pa", type);
    CDB_ATOM_NODE* b = xcvr("pb", type);
    drive(a, DB_XCVR_UNCOMPARED_IN_3358, "signal");
    drive(b, DB_XCVR_UNCOMPARED_IN_3358, "signal");
    EXPECT_FALSE(merge(CUT_PG_HSSI_MERGE_LEGALITY(), a, b));
    // The Dravon class compares these ports through the framework: the same source passes.
    EXPECT_TRUE(merge(CUT_DW_HSSI_MERGE_LEGALITY(), a, b));
  }
  CDB_ATOM_NODE* a = xcvr("da");
  CDB_ATOM_NODE* b = xcvr("db");
  drive(a, DB_XCVR_UNCOMPARED_IN_3358, "signal");
  drive(b, DB_XCVR_UNCOMPARED_IN_3358, "signal");
  EXPECT_TRUE(merge(CUT_PG_HSSI_MERGE_LEGALITY(), a, b));
  EXPECT_FALSE(merge(CUT_DW_HSSI_MERGE_LEGALITY(), a, b));
  // The base class compares every port through the framework.
  EXPECT_TRUE(merge(CUT_HSSI_MERGE_LEGALITY(), a, b));
  EXPECT_TRUE(CUT_DW_HSSI_MERGE_LEGALITY().is_user_input_for_compare(CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM,
                                                                       DB_XCVR_USER_IN_3368));
  EXPECT_FALSE(CUT_HSSI_MERGE_LEGALITY().is_user_input_for_compare(CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM,
                                                                    DB_XCVR_USER_IN_3368));
  EXPECT_TRUE(CUT_PG_HSSI_MERGE_LEGALITY().is_ignore_input_for_compare(CDB_ATOM_PELGAR_HSSI_ZOXN2_IF_ENUM,
                                                                         DB_XCVR_IGNORE_IN));
}

// The hooks of each class on its own generation's types and on the other's: user inputs, the ignore
// input, and the ports left to the pairwise check; the base class marks nothing.
TEST_F(HSSI_TEST, HooksOfEachClassByGenerationAndPort) {
  const CUT_HSSI_MERGE_LEGALITY base;
  const CUT_DW_HSSI_MERGE_LEGALITY dw;
  const CUT_PG_HSSI_MERGE_LEGALITY pg;
  constexpr CDB_ATOM_TYPE dravon = CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM, pelgar1 = CDB_ATOM_PELGAR_HSSI_ZOXN1_IF_ENUM,
                          pelgar2 = CDB_ATOM_PELGAR_HSSI_ZOXN2_IF_ENUM;
  struct ROW {
    const CUT_HSSI_MERGE_LEGALITY* legality;
    const char* name;
    CDB_ATOM_TYPE type;
    DB_INPUT_PORT_TYPE port;
    bool user, ignore, compared;
  };
  const ROW rows[] = {
      {&dw, "Dravon", dravon, DB_XCVR_USER_IN_3359, true, false, true},
      {&dw, "Dravon", pelgar1, DB_XCVR_USER_IN_3359, false, false, true},
      {&dw, "Dravon", dravon, DB_XCVR_IGNORE_IN, false, true, false},
      {&dw, "Dravon", pelgar2, DB_XCVR_IGNORE_IN, false, false, true},
      {&dw, "Dravon", dravon, DB_XCVR_UNCOMPARED_IN_3361, false, false, false},
      {&pg, "Pelgar", pelgar1, DB_XCVR_USER_IN_3362, true, false, true},
      {&pg, "Pelgar", pelgar2, DB_XCVR_USER_IN_3370, true, false, true},
      {&pg, "Pelgar", dravon, DB_XCVR_USER_IN_3370, false, false, true},
      {&pg, "Pelgar", pelgar2, DB_XCVR_IGNORE_IN, false, true, false},
      {&pg, "Pelgar", dravon, DB_XCVR_IGNORE_IN, false, false, true},
      {&pg, "Pelgar", pelgar1, DB_XCVR_UNCOMPARED_IN_3358, false, false, false},
      {&base, "base", dravon, DB_XCVR_USER_IN_3359, false, false, true},
      {&base, "base", pelgar1, DB_XCVR_IGNORE_IN, false, false, true},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " class, type " + std::to_string(r.type) + ", " +
                 dsym_enum_to_string(r.port, ENUM_STRING_REP_USER));
    EXPECT_EQ(r.legality->is_user_input_for_compare(r.type, r.port), r.user);
    EXPECT_EQ(r.legality->is_ignore_input_for_compare(r.type, r.port), r.ignore);
    EXPECT_EQ(r.legality->is_valid_for_compare(r.type, r.port, 0, CUT_COMPARE_CHECK_SAME_SOURCE), r.compared);
  }
}

// The Pelgar class's pairwise check on its types: the same rules as the Dravon class's on Dravon's.
TEST_F(HSSI_TEST, PelgarPairwiseCheck) {
  const CONSTANT_CASE cases[] = {
      {DB_XCVR_UNCOMPARED_IN_3361, "gnd", "signal", true},
      {DB_XCVR_UNCOMPARED_IN_3361, "signal", "signal", false},
      {DB_XCVR_IGNORE_IN, "gnd", "gnd", true},
      {DB_XCVR_IGNORE_IN, "gnd", "vcc", false},
      {DB_XCVR_IGNORE_IN, "signal", "gnd", true},
      {DB_XCVR_UNCOMPARED_IN_3358, "gnd", "open", false},
  };
  const CUT_PG_HSSI_MERGE_LEGALITY legality;
  for (const CONSTANT_CASE& c : cases) {
    SCOPED_TRACE(std::string(dsym_enum_to_string(c.port, ENUM_STRING_REP_USER)) + " " + c.first + "/" + c.second);
    CDB_ATOM_NODE* a = xcvr("a", CDB_ATOM_PELGAR_HSSI_ZOXN2_IF_ENUM);
    CDB_ATOM_NODE* b = xcvr("b", CDB_ATOM_PELGAR_HSSI_ZOXN2_IF_ENUM);
    drive(a, c.port, c.first);
    drive(b, c.port, c.second);
    EXPECT_EQ(merge(legality, a, b), c.mergeable);
  }
}

TEST_F(HSSI_TEST, AtomsOfDifferentTypesAreNotMergeable) {
  CDB_ATOM_NODE* a = xcvr("a");
  CDB_ATOM_NODE* b = xcvr("b", CDB_ATOM_PELGAR_HSSI_ZOXN1_IF_ENUM);
  CUT_MSGR msgr;
  // Only the source checks run: the type difference is still found and reported.
  EXPECT_FALSE(CUT_DW_HSSI_MERGE_LEGALITY().are_two_atoms_equivalent(a, b, CUT_COMPARE_CHECK_SAME_SOURCE, &msgr));
  ASSERT_EQ(msgr.size(), 1u);
  platform::MSG_CAPTURE capture;
  msgr.post();
  EXPECT_EQ(capture.lines().front(), param_error("atom type"));
}

}  // namespace
}  // namespace cut_compare_test
