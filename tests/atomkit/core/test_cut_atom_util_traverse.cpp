// Tests of CUT_ATOM_UTIL traversal: drivers and destinations through terms, wire and inverter LUTs,
// delay chains (rings included), uniqueness searches and element searches.
#include "tests/atomkit/core/test_cut_atom_util_fixture.h"
#include "cut_lcell_util.h"

namespace {

using namespace cut_au_test;
// FLATTEN lets a search cross black box boundaries. DriverThroughBlackboxFlattens shows the
// difference from LOCAL, which stops at the boundary.
constexpr CDB_TRAVERSE kFlat = CDB_TRAVERSE::FLATTEN;

// A filter returns true for an atom that a search may accept. This one makes the delay chain walk
// stop at its first delay chain.
bool not_delay_chain(const CDB_ATOM_NODE* atom) {
  return !atom->has_kind(CDB_KIND_DELAY_CHAIN);
}
bool only_ff(const CDB_ATOM_NODE* atom) {
  return atom->is_ff();
}
// The exact opposite of only_ff, so for one set of destinations the two filters split it without
// overlap.
bool no_ff(const CDB_ATOM_NODE* atom) {
  return !atom->is_ff();
}

// The family is declared before the builder, so it is current before the first atom is made and
// until the netlist is gone.
class CutAtomUtilTraverse : public ::testing::Test {
 protected:
  platform::CGA_SCOPED_FAMILY m_family{52};
  NETLIST_BUILDER b{"top"};
};

TEST_F(CutAtomUtilTraverse, DriverThroughWireAndInverterLuts) {
  // src -> wire -> dst_w.d ; src -> inv -> dst_i.d ; open (wire, input undriven) -> dst_o.d ;
  // and3 (not a wire) -> dst_a.d ; loop: a wire LUT fed by its own output -> dst_l.d
  CDB_ATOM_NODE* src = b.ff("src");
  // Bit i of a mask is the output for input value i. Mask 0x2 is 1 only for A = 1 and so passes A
  // on; 0x1 is 1 only for A = 0 and inverts it; 0x8 over two inputs needs A and B both 1.
  CDB_ATOM_NODE* wire = mask_lut(b, "wire", 1, 0x2);
  CDB_ATOM_NODE* inv = mask_lut(b, "inv", 1, 0x1);
  CDB_ATOM_NODE* open = mask_lut(b, "open", 1, 0x2);
  CDB_ATOM_NODE* and2 = mask_lut(b, "and2", 2, 0x8);
  CDB_ATOM_NODE* loop = mask_lut(b, "loop", 1, 0x2);
  b.wire(src, DB_REG_OUT, wire, DB_DATA_A);
  b.wire(src, DB_REG_OUT, inv, DB_DATA_A);
  b.wire(src, DB_REG_OUT, and2, DB_DATA_A);
  // A walk that skips wire LUTs would come back to this one for ever, so it has to notice the
  // loop. The expected answer is the LUT itself.
  b.wire(loop, DB_COMB_OUT, loop, DB_DATA_A);
  struct ROW {
    const char* name;
    CDB_ATOM_NODE* lut;
    CDB_ATOM_NODE* skipped;  // expected with skip_wire_luts
  };
  // Without skipping, the answer is always the LUT next to the destination. With skipping, the
  // walk moves on only if the LUT is a wire or inverter and has a driver to move to; otherwise it
  // stays at that LUT.
  const ROW rows[] = {
      {"wire", wire, src},     {"inverter", inv, src},    {"undriven wire", open, open},
      {"no wire", and2, and2}, {"self loop", loop, loop},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row has its own register, so its data input has exactly the LUT under test as driver.
    CDB_ATOM_NODE* dst = b.ff(std::string("dst_") + row.name);
    b.wire(row.lut, DB_COMB_OUT, dst, DB_DATA_IN);
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm(dst, DB_DATA_IN, 0, false, nullptr, kFlat), row.lut);
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm(dst, DB_DATA_IN, 0, true, nullptr, kFlat), row.skipped);
  }
  // This query starts at the LUT itself and not at a destination. It gives null for a LUT with a
  // real function and for an atom that is no LUT.
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_driving_wirelut_or_inverter_lut(wire, kFlat), src);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_driving_wirelut_or_inverter_lut(inv, kFlat), src);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_driving_wirelut_or_inverter_lut(and2, kFlat), nullptr);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_driving_wirelut_or_inverter_lut(src, kFlat), nullptr);

  // A logic cell of a primitive the LUT queries do not know is no wire: the walk stops at it.
  CDB_ATOM_NODE* odd = b.atom(CDB_ATOM_LCELL_COMB_10106_ENUM, "odd", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  CDB_ATOM_NODE* odd_dst = b.ff("odd_dst");
  b.wire(src, DB_REG_OUT, odd, DB_DATA_A);
  b.wire(odd, DB_COMB_OUT, odd_dst, DB_DATA_IN);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm(odd_dst, DB_DATA_IN, 0, true, nullptr, kFlat), odd);
  EXPECT_EQ(internal_error_text([] { CUT_LCELL_UTIL::get_wire_lut_iterm(nullptr); }),
            "CUT_LCELL_UTIL::get_wire_lut_iterm(..) was passed a null atom pointer");
}

TEST_F(CutAtomUtilTraverse, LutQueriesFollowTheMask) {
  // Masks over two inputs (A is input 0, B input 1); only A is connected.
  CDB_ATOM_NODE* src = b.ff("src");
  struct ROW {
    const char* name;
    uint64_t mask;
    bool wire, inverter;
  };
  // 0xA has bits 1 and 3 set, the input values with A = 1, so the output equals A. 0x5 has bits 0
  // and 2 and is the inverse. 0xC has bits 2 and 3, which follow B; as B is not connected, neither
  // query gives a term. 0xF and 0x8 are no copy of a single input.
  const ROW rows[] = {
      {"passes A", 0xA, true, false},
      {"inverts A", 0x5, false, true},
      {"passes unconnected B", 0xC, false, false},
      {"constant", 0xF, false, false},
      {"and", 0x8, false, false},
  };
  int n = 0;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    CDB_ATOM_NODE* lut = mask_lut(b, "lut" + std::to_string(n), 2, row.mask);
    b.wire(src, DB_REG_OUT, lut, DB_DATA_A);
    // The counter moves on here, after the LUT of this row has used it, so a LUT and its register
    // share a number and no name repeats.
    b.wire(lut, DB_COMB_OUT, b.ff("dst" + std::to_string(n++)), DB_DATA_IN);
    EXPECT_EQ(CUT_LCELL_UTIL::get_wire_lut_iterm(lut) != nullptr, row.wire);
    EXPECT_EQ(CUT_LCELL_UTIL::get_inverter_lut_iterm(lut) != nullptr, row.inverter);
  }
}

TEST_F(CutAtomUtilTraverse, DriverConditions) {
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_NODE* dst = b.ff("dst");
  b.wire(src, DB_REG_OUT, dst, DB_DATA_IN);
  // A constant on the clear input is a connection without a driving atom, so the search gives null
  // there, the same as for the unconnected clock.
  b.vcc(dst, DB_CLEAR);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_iterm(NETLIST_BUILDER::in(dst, DB_DATA_IN), kFlat), src);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_iterm(NETLIST_BUILDER::in(dst, DB_CLEAR), kFlat), nullptr);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_iterm(NETLIST_BUILDER::in(dst, DB_CLOCK), kFlat), nullptr);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_iterm(nullptr, kFlat), nullptr);
  // The source kind counts only when the output is used as it.
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_iterm_oterm(NETLIST_BUILDER::in(dst, DB_DATA_IN), DB_REG_OUT, kFlat),
            nullptr);
  EXPECT_EQ(
      CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(dst, DB_DATA_IN, DB_REG_OUT, 0, false, nullptr, kFlat),
      nullptr);
  // From here on the output is used as DB_REG_OUT. The two null results above need it unset, so
  // this line must stay between the two groups of checks.
  NETLIST_BUILDER::out(src, DB_REG_OUT)->set_usage(DB_REG_OUT);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_iterm_oterm(NETLIST_BUILDER::in(dst, DB_DATA_IN), DB_REG_OUT, kFlat),
            src);
  EXPECT_EQ(
      CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(dst, DB_DATA_IN, DB_REG_OUT, 0, false, nullptr, kFlat),
      src);
  // Filters, missing ports, null atoms.
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm(dst, DB_DATA_IN, 0, false, only_ff, kFlat), src);
  // A rejected driver gives null; the search does not look for another one behind it.
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm(dst, DB_DATA_IN, 0, false, no_ff, kFlat), nullptr);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm(dst, DB_DATA_A, 0, false, nullptr, kFlat), nullptr);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm(nullptr, DB_DATA_IN, 0, false, nullptr, kFlat), nullptr);
  EXPECT_EQ(CUT_ATOM_UTIL::get_input_term_by_type(dst, DB_DATA_IN), NETLIST_BUILDER::in(dst, DB_DATA_IN));
  // The clear port exists but is tied to a constant, and it is not returned. In the same way the
  // output of dst, which drives nothing, gives null below.
  EXPECT_EQ(CUT_ATOM_UTIL::get_input_term_by_type(dst, DB_CLEAR), nullptr);
  EXPECT_EQ(CUT_ATOM_UTIL::get_output_term_by_type(src, DB_REG_OUT), NETLIST_BUILDER::out(src, DB_REG_OUT));
  EXPECT_EQ(CUT_ATOM_UTIL::get_output_term_by_type(dst, DB_REG_OUT), nullptr);
}

TEST_F(CutAtomUtilTraverse, DriverThroughBlackboxFlattens) {
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_BLACKBOX* box = b.box("box", {{DB_DATA_A, 0}}, {});
  NETLIST_BUILDER child = b.child(box, "child");
  CDB_ATOM_NODE* inner = child.ff("inner");
  b.wire(src, DB_REG_OUT, box, DB_DATA_A);
  // The black box port has two sides. The parent netlist drives the outer one and the child
  // netlist reads the inner one, which is the term used here.
  child.wire(NETLIST_BUILDER::inside(box, DB_DATA_A), inner, DB_DATA_IN);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm(inner, DB_DATA_IN, 0, false, nullptr, kFlat), src);
  // The LOCAL search stays in the child netlist and ends at the node that stands for the port
  // there.
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm(inner, DB_DATA_IN, 0, false, nullptr, CDB_TRAVERSE::LOCAL),
            NETLIST_BUILDER::inside(box, DB_DATA_A)->get_my_node());
}

TEST_F(CutAtomUtilTraverse, DriverThroughDelayChains) {
  // src -> dc1 -> dc2 -> dst ; ring: r1 <-> r2, r2 also feeds ring_dst
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_NODE* dc1 = delay_chain(b, "dc1");
  CDB_ATOM_NODE* dc2 = delay_chain(b, "dc2");
  CDB_ATOM_NODE* dst = b.ff("dst");
  b.wire(src, DB_REG_OUT, dc1, DB_DATA_IN);
  b.wire(dc1, DB_DATA_OUT, dc2, DB_DATA_IN);
  b.wire(dc2, DB_DATA_OUT, dst, DB_DATA_IN);
  CDB_ATOM_NODE* r1 = delay_chain(b, "r1");
  CDB_ATOM_NODE* r2 = delay_chain(b, "r2");
  CDB_ATOM_NODE* ring_dst = b.ff("ring_dst");
  b.wire(r1, DB_DATA_OUT, r2, DB_DATA_IN);
  b.wire(r2, DB_DATA_OUT, r1, DB_DATA_IN);
  b.wire(r2, DB_DATA_OUT, ring_dst, DB_DATA_IN);
  // The shortest ring: one delay chain that drives itself. Like the ring of two, it has no real
  // source.
  CDB_ATOM_NODE* self = delay_chain(b, "self");
  CDB_ATOM_NODE* self_dst = b.ff("self_dst");
  b.wire(self, DB_DATA_OUT, self, DB_DATA_IN);
  b.wire(self, DB_DATA_OUT, self_dst, DB_DATA_IN);
  struct ROW {
    const char* name;
    CDB_ATOM_NODE* start;
    CUT_ATOM_FILTER filter;
    CDB_ATOM_NODE* expected;
  };
  // From dst the walk passes dc2 and dc1 and ends at src. With the filter, dc2 is rejected at the
  // first step, so src is never reached. From ring_dst it meets r2, r1 and r2 again, and must give
  // up with null. The last row starts at dc1: only drivers are skipped, and its driver is already
  // src.
  const ROW rows[] = {
      {"two in a row", dst, nullptr, src},   {"filter rejects delay chains", dst, not_delay_chain, nullptr},
      {"ring", ring_dst, nullptr, nullptr},  {"self ring", self_dst, nullptr, nullptr},
      {"no delay chain", dc1, nullptr, src},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm_skip_delay_chains(row.start, DB_DATA_IN, 0, false,
                                                                       row.filter, kFlat),
              row.expected);
  }
}

TEST_F(CutAtomUtilTraverse, FirstDestinationOnly) {
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  CDB_ATOM_NODE* ff = b.ff("ff");
  // The order of these two calls matters: the LUT is wired first and so becomes the first
  // destination, which is the only one this search looks at.
  b.wire(src, DB_REG_OUT, lut, DB_DATA_A);
  b.wire(src, DB_REG_OUT, ff, DB_DATA_IN);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_oterm(src, DB_REG_OUT, 0, nullptr, kFlat), lut);
  // The first destination is rejected, so the accepted second one does not count.
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_oterm(src, DB_REG_OUT, 0, only_ff, kFlat), nullptr);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_oterm(ff, DB_REG_OUT, 0, nullptr, kFlat), nullptr);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_oterm(nullptr, DB_REG_OUT, 0, nullptr, kFlat), nullptr);
}

TEST_F(CutAtomUtilTraverse, UniqueDestinationAndLegalOterm) {
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_NODE* lut = b.lut("lut", 2);
  CDB_ATOM_NODE* ff = b.ff("ff");
  CDB_ATOM_NODE* idle = b.ff("idle");
  // These searches go by the usage recorded on the terms, so the connection is made with used_wire
  // and not with a plain wire.
  used_wire(b, src, DB_REG_OUT, ff, DB_DATA_IN);
  CDB_ATOM_OTERM* out = NETLIST_BUILDER::out(src, DB_REG_OUT);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_oterm_iterm(src, DB_REG_OUT, DB_DATA_IN, nullptr, kFlat), ff);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_oterm_iterm(out, DB_DATA_IN, nullptr, kFlat), ff);
  EXPECT_EQ(
      CUT_ATOM_UTIL::get_atom_via_atom_oterm_iterm_type(src, DB_REG_OUT, DB_DATA_IN, CDB_ATOM_FF_ENUM, kFlat),
      ff);
  // The destination matches by its input, but its type is not the one asked for, so it does not
  // count.
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_oterm_iterm_type(src, DB_REG_OUT, DB_DATA_IN,
                                                              CDB_ATOM_LCELL_COMB_ENUM, kFlat),
            nullptr);
  // Nothing is used as DB_DATA_A at this point. The LUT inputs are connected further down, so this
  // check has to come first.
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_oterm_iterm(src, DB_REG_OUT, DB_DATA_A, nullptr, kFlat),
            nullptr);

  struct LEGAL_ROW {
    const char* name;
    CDB_ATOM_OTERM* oterm;
    CUT_ATOM_FILTER filter;
    bool legal;
  };
  used_wire(b, src, DB_REG_OUT, lut, DB_DATA_A);
  used_wire(b, src, DB_REG_OUT, lut, DB_DATA_B);
  // Both LUT inputs now count as data inputs although their ports are DB_DATA_A and DB_DATA_B.
  // This gives the output three destinations used as DB_DATA_IN: the register and the LUT twice.
  NETLIST_BUILDER::in(lut, DB_DATA_A)->set_usage(DB_DATA_IN);
  NETLIST_BUILDER::in(lut, DB_DATA_B)->set_usage(DB_DATA_IN);
  // An output is legal when the filter accepts at most one of its destinations. only_ff accepts
  // the register alone; no_ff accepts the LUT through two inputs, which is one too many. An output
  // without destinations has none to reject, and a null filter makes even the three destinations
  // legal.
  const LEGAL_ROW rows[] = {
      {"null filter", out, nullptr, true},
      {"unconnected", NETLIST_BUILDER::out(idle, DB_REG_OUT), only_ff, true},
      {"one accepted", out, only_ff, true},
      {"two accepted", out, no_ff, false},
  };
  for (const LEGAL_ROW& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CUT_ATOM_UTIL::check_legal_oterm(row.oterm, DB_DATA_IN, row.filter, kFlat), row.legal);
  }
  // Now three inputs are used as the data input: a second match is an internal error.
  EXPECT_EQ(internal_error_text([&] {
              CUT_ATOM_UTIL::get_atom_via_atom_oterm_iterm(src, DB_REG_OUT, DB_DATA_IN, nullptr, kFlat);
            }),
            "matched_atom == 0");
  // The filter is applied before matches are counted, so the two LUT inputs drop out and the
  // register is a single match again.
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_oterm_iterm(src, DB_REG_OUT, DB_DATA_IN, only_ff, kFlat), ff);
}

TEST_F(CutAtomUtilTraverse, SearchByDeviceElement) {
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  CDB_ATOM_NODE* ff = b.ff("ff");
  b.wire(src, DB_REG_OUT, lut, DB_DATA_A);
  b.wire(src, DB_REG_OUT, ff, DB_DATA_IN);
  // Elements are looked up by name, so the test does not depend on their numbers.
  const DEV_ELEMENT_ENUM ff_element = platform::dev_element_by_name("FF");
  const DEV_ELEMENT_ENUM lut_element = platform::dev_element_by_name("LE_COMB");
  // Plain wires are enough here: no usage is recorded, and the terms match by their own ports.
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_driver_atom_iterm(src, DB_REG_OUT, ff_element, DB_DATA_IN, kFlat),
            ff);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_driver_atom_iterm(src, DB_REG_OUT, lut_element, DB_DATA_A, kFlat),
            lut);
  // Element and input port must both fit. The LUT has the right element but is reached through
  // DB_DATA_A, and the register with DB_DATA_IN has the wrong element.
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_driver_atom_iterm(src, DB_REG_OUT, lut_element, DB_DATA_IN, kFlat),
            nullptr);
  // This search runs the other way, from an atom back to the one that drives it, and the element
  // is that of the driver.
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_driver_atom_oterm(ff, ff_element, DB_REG_OUT, kFlat), src);
  EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_driver_atom_oterm(ff, lut_element, DB_REG_OUT, kFlat), nullptr);
  // A null atom is an internal error in both element searches, while get_atom_via_atom_iterm and
  // get_atom_via_atom_oterm answer null for it.
  EXPECT_EQ(internal_error_text([] {
              CUT_ATOM_UTIL::get_atom_via_driver_atom_iterm(nullptr, DB_REG_OUT, DEV_ELEMENT_INVALID,
                                                            DB_DATA_IN, CDB_TRAVERSE::FLATTEN);
            }),
            "atom");
  EXPECT_EQ(internal_error_text([] {
              CUT_ATOM_UTIL::get_atom_via_driver_atom_oterm(nullptr, DEV_ELEMENT_INVALID, DB_REG_OUT,
                                                            CDB_TRAVERSE::FLATTEN);
            }),
            "atom");
}

}  // namespace
