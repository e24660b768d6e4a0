// Navigation of IO cells: legs of differential buffers, registers behind delay chains, DDIO counts,
// register counts, boundary ports and pin names, transceiver PMAs, and walks too wide or cyclic for
// a fixed stack.
#include <gtest/gtest.h>

#include <memory>

#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"

namespace {

using namespace cut_io_test;

// A differential buffer has two pads and one output, so which leg a register belongs to has to be
// derived. With one register the true pad owns it and the complement pad gets null. With two, the
// register clocked through an inverted terminal goes to the true pad and the other to the
// complement pad. The first group of checks must therefore run before `reg_inv` is added.
TEST(CutAtomIoNav, LegsOfADifferentialInputBuffer) {
  IO_CELLS c;
  CDB_ATOM_NODE* pad_t = c.pad("pad_t");
  CDB_ATOM_NODE* pad_c = c.pad("pad_c");
  CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
  c.pad_to_ibuf(pad_t, ibuf);
  // The last argument connects this pad to the buffer's complement input, which is what
  // `get_input_buffer` reports through its out parameter below.
  c.pad_to_ibuf(pad_c, ibuf, true);
  CDB_ATOM_NODE* reg = c.reg("reg", "IO_IN_FF");
  c.wire(ibuf, 114, reg, DB_DATA_IN);

  // Starts opposite to the first expected value, so the false seen for `pad_t` proves that the
  // call wrote it.
  bool complement = true;
  EXPECT_EQ(CUT_ATOM_IO::get_input_buffer(pad_t, &complement), ibuf);
  EXPECT_FALSE(complement);
  EXPECT_EQ(CUT_ATOM_IO::get_input_buffer(pad_c, &complement), ibuf);
  EXPECT_TRUE(complement);
  // One input register belongs to the true leg.
  EXPECT_EQ(CUT_ATOM_IO::get_in_ff_from_pad(pad_t), reg);
  EXPECT_EQ(CUT_ATOM_IO::get_in_ff_from_pad(pad_c), nullptr);
  EXPECT_EQ(CUT_ATOM_IO::get_ddio_in_from_pad(pad_c), nullptr);
  EXPECT_EQ(CUT_ATOM_IO::get_pad_from_buffer(ibuf, true), pad_t);
  EXPECT_EQ(CUT_ATOM_IO::get_pad_from_buffer(ibuf, false), pad_c);
  // The way back from the register has the same two answers, and the flag picks the leg: true
  // leads to `pad_t`, as it does in `get_pad_from_buffer`.
  EXPECT_EQ(CUT_ATOM_IO::get_pad_from_io_ff(reg, true), pad_t);

  // A second register clocked through an inverted clock terminal belongs to the true leg.
  CDB_ATOM_NODE* reg_inv = c.reg("reg_inv", "IO_IN_FF");
  // Both registers now hang on the same buffer output 114, so the data connection no longer tells
  // the legs apart; only the clock terminals can.
  c.wire(ibuf, 114, reg_inv, DB_DATA_IN);
  CDB_ATOM_NODE* clk = c.lut("clk");
  c.wire(clk, DB_COMB_OUT, reg, DB_CLOCK);
  c.wire(clk, DB_COMB_OUT, reg_inv, DB_CLOCK);
  // This inversion decides the outcome. `reg` answered for `pad_t` while it was alone; now
  // `reg_inv` does, and `reg` moves to `pad_c` although its data input is wired as before.
  NETLIST_BUILDER::in(reg_inv, DB_CLOCK)->set_inverted(true);
  EXPECT_EQ(CUT_ATOM_IO::get_in_ff_from_pad(pad_t), reg_inv);
  EXPECT_EQ(CUT_ATOM_IO::get_in_ff_from_pad(pad_c), reg);
}

// Order of fanout matters here: the lookup does not search past the first load of a pad. A LUT in
// first place hides an input buffer that is properly connected in second place.
TEST(CutAtomIoNav, OnlyTheFirstFanoutOfAPadCanBeItsInputBuffer) {
  IO_CELLS c;
  CDB_ATOM_NODE* pad = c.pad("pad");
  CDB_ATOM_NODE* other = c.lut("other");
  CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
  // Must come before `pad_to_ibuf`: connections are made in fanout order, and swapping the two
  // lines would make the buffer the first fanout and the lookup succeed.
  c.wire(pad, 116, other, DB_DATA_A);
  c.pad_to_ibuf(pad, ibuf);
  bool complement = true;
  EXPECT_EQ(CUT_ATOM_IO::get_input_buffer(pad, &complement), nullptr);
  EXPECT_TRUE(complement) << "written only when a buffer is returned";
  EXPECT_EQ(CUT_ATOM_IO::get_output_buffer(pad), nullptr);
}

// Pins down how many delay chains a walk may cross between buffer and register, which differs by
// side: one on the input side, two on the output side. Each loop takes counts within the limit and
// the first count beyond it, and each pass builds a fresh set of cells.
TEST(CutAtomIoNav, DelayChainLimitsOfForwardAndBackwardWalks) {
  // Forward from an input buffer: one delay chain, not two.
  for (int chains : {0, 1, 2}) {
    SCOPED_TRACE(chains);
    IO_CELLS c;
    CDB_ATOM_NODE* pad = c.pad("pad");
    CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
    c.pad_to_ibuf(pad, ibuf);
    CDB_ATOM_NODE* from = ibuf;
    // The source starts as the buffer's output 114 and becomes the output of the latest chain.
    // With 0 chains the register is wired straight to 114; with 2 the path is buffer, `dc0`,
    // `dc1`, register.
    int from_port = 114;
    for (int i = 0; i < chains; ++i) {
      CDB_ATOM_NODE* dc = c.delay_chain("dc" + std::to_string(i));
      c.wire(from, from_port, dc, DB_DATA_IN);
      from = dc;
      from_port = DB_DATA_OUT;
    }
    CDB_ATOM_NODE* reg = c.reg("reg", "IO_IN_FF");
    c.wire(from, from_port, reg, DB_DATA_IN);
    EXPECT_EQ(CUT_ATOM_IO::get_in_ff_from_pad(pad), chains <= 1 ? reg : nullptr);
    EXPECT_EQ(CUT_ATOM_IO::get_in_reg_from_ibuf(ibuf), chains <= 1 ? reg : nullptr);
    // The opposite direction keeps the same limit, so a register that its pad cannot reach does
    // not claim that pad either.
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_io_ff(reg, true), chains <= 1 ? pad : nullptr);
  }
  // Backward from an output buffer: two delay chains, not three.
  for (int chains : {0, 2, 3}) {
    SCOPED_TRACE(chains);
    IO_CELLS c;
    CDB_ATOM_NODE* pad = c.pad("pad");
    CDB_ATOM_NODE* obuf = c.obuf("obuf");
    c.obuf_to_pad(obuf, pad);
    CDB_ATOM_NODE* reg = c.reg("reg", "IO_OUT_FF");
    // Wires run from driver to load, so the path is built from the register towards the buffer,
    // although `get_out_reg_from_obuf` follows it the other way.
    CDB_ATOM_NODE* from = reg;
    int from_port = 10;
    for (int i = 0; i < chains; ++i) {
      CDB_ATOM_NODE* dc = c.delay_chain("dc" + std::to_string(i));
      c.wire(from, from_port, dc, DB_DATA_IN);
      from = dc;
      from_port = DB_DATA_OUT;
    }
    c.wire(from, from_port, obuf, 9);
    EXPECT_EQ(CUT_ATOM_IO::get_out_reg_from_obuf(obuf), chains <= 2 ? reg : nullptr);
    EXPECT_EQ(CUT_ATOM_IO::get_out_ff_from_pad(pad), chains <= 2 ? reg : nullptr);
    // The same function that stops after one chain for an input register accepts two here, so its
    // limit depends on the side the register is on.
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_io_ff(reg, true), chains <= 2 ? pad : nullptr);
  }
}

// The DDIO output is counted through two delay chains, not three, on the data and the
// output-enable inputs; an output-enable register reaches its pad through two as well.
TEST(CutAtomIoNav, DelayChainLimitsOfTheOutputSideCounts) {
  // Declared before any cells, so it is destroyed after them and the family stays selected while
  // they are in use.
  platform::CGA_SCOPED_FAMILY family(52);
  for (int chains : {0, 1, 2, 3}) {
    // The same DDIO output atom is tried on the data input 9 and on the output-enable input 22.
    // Both give the same count, so being counted depends on the kind of atom and not on which of
    // the two inputs it drives.
    for (int port : {9, 22}) {
      SCOPED_TRACE(std::to_string(chains) + " chains to input " + std::to_string(port));
      IO_CELLS c;
      CDB_ATOM_NODE* pad = c.pad("pad");
      CDB_ATOM_NODE* obuf = c.obuf("obuf");
      c.obuf_to_pad(obuf, pad);
      CDB_ATOM_NODE* ddio = c.ddio_out("ddio_out");
      CDB_ATOM_NODE* from = ddio;
      for (int i = 0; i < chains; ++i) {
        CDB_ATOM_NODE* dc = c.delay_chain("dc" + std::to_string(i));
        c.wire(from, DB_DATA_OUT, dc, DB_DATA_IN);
        from = dc;
      }
      c.wire(from, DB_DATA_OUT, obuf, port);
      // One DDIO output counts as two registers. Beyond two chains the result drops to 0, not to
      // 1, since the atom is no longer found.
      EXPECT_EQ(CUT_ATOM_IO::get_ddio_out_count_from_pad(pad), chains <= 2 ? 2 : 0);
    }
    SCOPED_TRACE(std::to_string(chains) + " chains after the output-enable register");
    IO_CELLS c;
    CDB_ATOM_NODE* pad = c.pad("pad");
    CDB_ATOM_NODE* obuf = c.obuf("obuf");
    c.obuf_to_pad(obuf, pad);
    CDB_ATOM_NODE* reg = c.reg("oe_reg", "IO_OE_FF");
    CDB_ATOM_NODE* from = reg;
    int from_port = 10;
    for (int i = 0; i < chains; ++i) {
      CDB_ATOM_NODE* dc = c.delay_chain("dc" + std::to_string(i));
      c.wire(from, from_port, dc, DB_DATA_IN);
      from = dc;
      from_port = DB_DATA_OUT;
    }
    c.wire(from, from_port, obuf, 22);
    // Here the walk starts at the register and enters the buffer through 22 instead of 9; the
    // limit of two chains is the same as for an output register.
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_io_ff(reg, true), chains <= 2 ? pad : nullptr);
  }
}

// Which registers a pad's cell holds: an output, output-enable or input register, each a flip-flop
// of its mode or a DDIO atom of its kind, and nothing of the others.
TEST(CutAtomIoNav, RegistersOfACellByKind) {
  platform::CGA_SCOPED_FAMILY family(52);
  // The `has_` queries are called on an object, unlike the lookups called by class name elsewhere;
  // the `unique_ptr` takes ownership of what `create_util` returns.
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  enum WHAT { NONE, OUT_FF, OUT_DDIO, OE_FF, OE_DDIO, IN_FF, IN_DDIO };
  for (WHAT what : {NONE, OUT_FF, OUT_DDIO, OE_FF, OE_DDIO, IN_FF, IN_DDIO}) {
    // A failure prints the position in `WHAT`: 0 is the cell without a register, 6 the one with an
    // input DDIO.
    SCOPED_TRACE(static_cast<int>(what));
    IO_CELLS c;
    CDB_ATOM_NODE* pad = c.pad("pad");
    CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
    CDB_ATOM_NODE* obuf = c.obuf("obuf");
    // Both buffers are connected in every case, so a false answer below comes from the register
    // that is absent and not from an absent buffer.
    c.pad_to_ibuf(pad, ibuf);
    c.obuf_to_pad(obuf, pad);
    switch (what) {
      case OUT_FF: c.wire(c.reg("r", "IO_OUT_FF"), 10, obuf, 9); break;
      case OUT_DDIO: c.wire(c.ddio_out("d"), DB_DATA_OUT, obuf, 9); break;
      case OE_FF: c.wire(c.reg("r", "IO_OE_FF"), 10, obuf, 22); break;
      case OE_DDIO: c.wire(c.ddio_oe("d"), DB_DATA_OUT, obuf, 22); break;
      case IN_FF: c.wire(ibuf, 114, c.reg("r", "IO_IN_FF"), DB_DATA_IN); break;
      case IN_DDIO: c.wire(ibuf, 114, c.ddio_in("d"), DB_DATA_IN); break;
      case NONE: break;
    }
    // All three queries run for each case, so a register counted under a wrong heading fails too.
    // For `OE_DDIO`, for example, only `has_oe_register` may be true; for `NONE` all three must be
    // false.
    EXPECT_EQ(io->has_output_register(pad), what == OUT_FF || what == OUT_DDIO);
    EXPECT_EQ(io->has_oe_register(pad), what == OE_FF || what == OE_DDIO);
    EXPECT_EQ(io->has_input_register(pad), what == IN_FF || what == IN_DDIO);
  }
}

// The output register may stand behind one pseudo-differential node (its data input), never behind
// two: a ring of nodes, as a netlist file can hold, ends the walk.
TEST(CutAtomIoNav, OutputRegisterBehindAPseudoDifferentialNode) {
  for (bool ring : {false, true}) {
    SCOPED_TRACE(ring);
    IO_CELLS c;
    CDB_ATOM_NODE* obuf = c.obuf("obuf");
    // Only the data input 10 is wired in this test; 850 stays open. The second output, 115, is
    // there so that the ring can be closed without touching 114, which drives the buffer.
    CDB_ATOM_NODE* node = c.b().atom(CDB_ATOM_PSEUDO_DIFF_OUT_61_ENUM, "node", {{iport(10), 0}, {iport(850), 0}},
                                     {{oport(114), 0}, {oport(115), 0}});
    c.wire(node, 114, obuf, 9);
    CDB_ATOM_NODE* reg = c.reg("reg", "IO_OUT_FF");
    if (ring) {
      // The node now drives its own data input, so stepping back from 10 arrives at the same node
      // again. A walk that accepted any number of such nodes would never return.
      c.wire(node, 115, node, 10);
    } else {
      c.wire(reg, 10, node, 10);
    }
    // In the ring case `reg` exists but is wired to nothing, so null is the only right answer.
    EXPECT_EQ(CUT_ATOM_IO::get_out_reg_from_obuf(obuf), ring ? nullptr : reg);
  }
}

// Sharing alone and inversion alone both leave the register with the cell. Only the two together
// make the lookup answer null, which is why all four combinations are tried.
TEST(CutAtomIoNav, OutputRegisterSharedThroughAnInvertedInputIsNotTheCells) {
  for (bool shared : {false, true}) {
    for (bool inverted : {false, true}) {
      IO_CELLS c;
      CDB_ATOM_NODE* pad = c.pad("pad");
      CDB_ATOM_NODE* obuf = c.obuf("obuf");
      c.obuf_to_pad(obuf, pad);
      CDB_ATOM_NODE* reg = c.reg("reg", "IO_OUT_FF");
      c.wire(reg, 10, obuf, 9);
      // Added after the buffer, so the buffer remains the first fanout and the null answer cannot
      // be due to fanout order.
      if (shared) c.wire(reg, 10, c.lut("elsewhere"), DB_DATA_A);
      // The inversion sits on the buffer's input terminal, not on the register, so the other load
      // still sees the plain signal.
      NETLIST_BUILDER::in(obuf, iport(9))->set_inverted(inverted);
      EXPECT_EQ(CUT_ATOM_IO::get_out_reg_from_obuf(obuf), shared && inverted ? nullptr : reg)
          << shared << inverted;
    }
  }
}

// Three separate cells: one full of DDIO atoms, one full of single registers, and one where fanout
// order hides a DDIO output from the count.
TEST(CutAtomIoNav, RegisterCounts) {
  platform::CGA_SCOPED_FAMILY family(52);
  {
    IO_CELLS c;
    CDB_ATOM_NODE* pad = c.pad("pad");
    CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
    CDB_ATOM_NODE* obuf = c.obuf("obuf");
    c.pad_to_ibuf(pad, ibuf);
    c.obuf_to_pad(obuf, pad);
    CDB_ATOM_NODE* ddio_in = c.ddio_in("ddio_in");
    CDB_ATOM_NODE* ddio_out = c.ddio_out("ddio_out");
    CDB_ATOM_NODE* ddio_oe = c.ddio_oe("ddio_oe");
    c.wire(ibuf, 114, ddio_in, DB_DATA_IN);
    c.wire(ddio_out, DB_DATA_OUT, obuf, 9);
    c.wire(ddio_oe, DB_DATA_OUT, obuf, 22);
    // Each of the three DDIO atoms counts twice: 2 for input, 2 for output and 2 for output enable
    // make 6. The cell below, with single registers in the same three places, gives 3.
    EXPECT_EQ(CUT_ATOM_IO::get_number_of_io_registers(pad), 6);
    EXPECT_EQ(CUT_ATOM_IO::get_ddio_out_count_from_pad(pad), 2) << "the output-enable DDIO is no DDIO output";
    std::vector<CDB_ATOM_NODE*> atoms;
    CUT_ATOM_IO::get_io_pad_atoms_all_existing_sub_blocks_non_const(pad, &atoms, true);
    // The vectors are compared element by element, so the order is part of the expectation:
    // buffers first, then the input, output and output-enable DDIO atoms.
    EXPECT_EQ(atoms, (std::vector<CDB_ATOM_NODE*>{ibuf, obuf, ddio_in, ddio_out, ddio_oe}));
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_ddio(ddio_out, true), pad);
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_ddio(ddio_oe, true), pad);
    // The pad lies ahead of the two output-side DDIO atoms but behind this one, so a single lookup
    // has to serve both directions.
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_ddio(ddio_in, true), pad);
  }
  {
    IO_CELLS c;
    CDB_ATOM_NODE* pad = c.pad("pad");
    CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
    CDB_ATOM_NODE* obuf = c.obuf("obuf");
    c.pad_to_ibuf(pad, ibuf);
    c.obuf_to_pad(obuf, pad);
    c.wire(ibuf, 114, c.reg("in_reg", "IO_IN_FF"), DB_DATA_IN);
    c.wire(c.reg("out_reg", "IO_OUT_FF"), 10, obuf, 9);
    c.wire(c.reg("oe_reg", "IO_OE_FF"), 10, obuf, 22);
    EXPECT_EQ(CUT_ATOM_IO::get_number_of_io_registers(pad), 3);
    // An atom that is no pin has zero registers and raises no error, unlike `get_input_buffer`,
    // which treats a LUT as the caller's mistake.
    EXPECT_EQ(CUT_ATOM_IO::get_number_of_io_registers(c.lut("not_a_pin")), 0);
  }
  {
    // The DDIO output feeds another input first: the count does not take it.
    IO_CELLS c;
    CDB_ATOM_NODE* pad = c.pad("pad");
    CDB_ATOM_NODE* obuf = c.obuf("obuf");
    c.obuf_to_pad(obuf, pad);
    CDB_ATOM_NODE* ddio_out = c.ddio_out("ddio_out");
    // Wired before the buffer to take the first fanout place. The two lookups then disagree: the
    // count is 0, while `get_ddio_out_from_pad` still returns the atom.
    c.wire(ddio_out, DB_DATA_OUT, c.lut("first"), DB_DATA_A);
    c.wire(ddio_out, DB_DATA_OUT, obuf, 9);
    bool complement = true;
    EXPECT_EQ(CUT_ATOM_IO::get_ddio_out_count_from_pad(pad, &complement), 0);
    EXPECT_FALSE(complement) << "always cleared";
    EXPECT_EQ(CUT_ATOM_IO::get_ddio_out_from_pad(pad), ddio_out);
  }
}

// A wide output-side walk: a DDIO output (the wide kind) feeds a delay chain that fans out to more
// delay chains than a fixed 64-entry stack holds; the last one reaches the output buffer.
TEST(CutAtomIoNav, WideAndCyclicWalksEnd) {
  // Also serves the second set of cells further down, whose flag is set through the same `family`
  // object.
  platform::CGA_SCOPED_FAMILY family(52);
  IO_CELLS c;
  CDB_ATOM_NODE* pad = c.pad("pad");
  CDB_ATOM_NODE* obuf = c.obuf("obuf");
  c.obuf_to_pad(obuf, pad);
  CDB_ATOM_NODE* ddio_out = c.ddio_out("ddio_out");
  // The flag selects the wide walk this test is about. It is an ASSERT because without the flag
  // the checks below would exercise another path.
  ASSERT_TRUE(family.get()->set_bool_data(ddio_out, CGA_BOOL_DDIO_OUTPUT_FLAG, true));
  CDB_ATOM_NODE* root = c.delay_chain("root");
  c.wire(ddio_out, DB_DATA_OUT, root, DB_DATA_IN);
  CDB_ATOM_NODE* last = nullptr;
  // All 200 chains are direct loads of `root`, so they are pending side by side rather than one
  // behind another.
  for (int i = 0; i < 200; ++i) {
    last = c.delay_chain("dc" + std::to_string(i));
    c.wire(root, DB_DATA_OUT, last, DB_DATA_IN);
  }
  // Checked before the buffer is connected: every one of the 200 branches is a dead end, and the
  // walk has to run through them and answer null.
  EXPECT_EQ(CUT_ATOM_IO::get_pad_from_ddio(ddio_out, true), nullptr);
  // The only branch that leads anywhere is the one wired last, so a walk that dropped entries past
  // a fixed size could miss it.
  c.wire(last, DB_DATA_OUT, obuf, 9);
  EXPECT_EQ(CUT_ATOM_IO::get_pad_from_ddio(ddio_out, true), pad);

  // A ring (a DDIO output passes both its inputs 558 and 559 on) ends the walk with no pad.
  IO_CELLS r;
  CDB_ATOM_NODE* ring_ddio = r.ddio_out("ddio_out");
  ASSERT_TRUE(family.get()->set_bool_data(ring_ddio, CGA_BOOL_DDIO_OUTPUT_FLAG, true));
  // Two inputs are needed to close the ring: 558 takes the signal coming in from `ring_ddio`, and
  // 559 the signal returning from the delay chain.
  CDB_ATOM_NODE* d2 = r.b().netlist().create_dynamic(dynamic_type("cut_io_test_ddio_out", {CDB_KIND_DDIO_OUT}), "d2",
                                                      {{iport(558), 0}, {iport(559), 0}}, {{oport(3), 0}});
  CDB_ATOM_NODE* a = r.delay_chain("a");
  r.wire(ring_ddio, DB_DATA_OUT, d2, 558);
  r.wire(d2, DB_DATA_OUT, a, DB_DATA_IN);
  // Closes the loop: `d2` feeds `a`, and `a` feeds `d2` again. No output buffer hangs on it, so
  // the walk can end only by noticing that it has nothing new to visit, or by a bound.
  r.wire(a, DB_DATA_OUT, d2, 559);
  EXPECT_EQ(CUT_ATOM_IO::get_pad_from_ddio(ring_ddio, true), nullptr);
}

// A pad inside a lower-level netlist takes its user name from the boundary port it is connected
// to; a pad at the top has no such port and uses its own path.
TEST(CutAtomIoNav, PinNamesComeFromTheBoundaryPort) {
  IO_CELLS c;
  CDB_ATOM_NODE* top_pad = c.pad("top_pad");
  EXPECT_EQ(CUT_ATOM_IO::get_bp_from_io_pad(top_pad), nullptr);
  EXPECT_EQ(CUT_ATOM_IO::get_user_pin_name(top_pad), top_pad->get_string_hpath());

  CDB_ATOM_BLACKBOX* box = c.b().box("part", {{DB_DATA_IN, 0}}, {});
  NETLIST_BUILDER inner = c.b().child(box, "part_netlist");
  CDB_ATOM_NODE* pad = inner.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "pad", {{iport(25), 0}, {iport(3657), 0}},
                                  {{oport(116), 0}, {oport(4830), 0}});
  // `inside` gives the terminal of the box input as seen from the inner netlist. This connection
  // is what links the pad to a boundary port.
  inner.wire(NETLIST_BUILDER::inside(box, DB_DATA_IN), pad, iport(3657));
  CDB_ATOM_NODE* bp = CUT_ATOM_IO::get_bp_from_io_pad(pad);
  // Stops the test on null, since the lines below dereference the result.
  ASSERT_NE(bp, nullptr);
  EXPECT_TRUE(bp->is_boundary_port());
  EXPECT_EQ(CUT_ATOM_IO::get_user_pin_name(pad), bp->get_string_hpath());
  // Shows that the two paths differ, so the match above cannot come from falling back to the pad's
  // own path.
  EXPECT_NE(CUT_ATOM_IO::get_user_pin_name(pad), pad->get_string_hpath());
}

// The box holding the pad passes its input to its output, and its output feeds its input outside:
// the walk out of the box closes on itself and ends with the boundary port it met.
TEST(CutAtomIoNav, BoundariesThatLeadBackToThemselvesEndTheWalkToTheBoundaryPort) {
  IO_CELLS c;
  CDB_ATOM_BLACKBOX* box = c.b().box("part", {{DB_DATA_IN, 0}}, {{DB_COMB_OUT, 0}});
  NETLIST_BUILDER inner = c.b().child(box, "part_netlist");
  CDB_ATOM_NODE* pad = inner.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "pad", {{iport(25), 0}, {iport(3657), 0}},
                                  {{oport(116), 0}, {oport(4830), 0}});
  inner.wire(NETLIST_BUILDER::inside(box, DB_DATA_IN), pad, iport(3657));
  // Inner half of the loop, input to output; the next line adds the outer half, output back to
  // input. From the pad the walk reaches the box input, leaves to the outside, finds the box
  // output as driver, and through it is led back to the box input.
  inner.netlist().connect(NETLIST_BUILDER::inside(box, DB_DATA_IN), NETLIST_BUILDER::inside(box, DB_COMB_OUT));
  c.b().netlist().connect(box->get_output_term_by_type(DB_COMB_OUT), box->get_input_term_by_type(DB_DATA_IN));
  CDB_ATOM_NODE* bp = CUT_ATOM_IO::get_bp_from_io_pad(pad);
  ASSERT_NE(bp, nullptr);
  // The answer is the port the pad is wired to, the one met before the loop leads back, so a cycle
  // still yields a usable port rather than null.
  EXPECT_EQ(bp, NETLIST_BUILDER::inside(box, DB_DATA_IN)->get_my_node());
}

TEST(CutAtomIoNav, WrongAtomsAreInternalErrors) {
  IO_CELLS c;
  CDB_ATOM_NODE* lut = c.lut("lut");
  // A pin by kind but not of the new style, and without terminals. It triggers the message about
  // new style IO, while the LUT triggers the check for being a pad at all; the two cover different
  // preconditions of `get_input_buffer`.
  CDB_ATOM_NODE* old_style = c.b().netlist().create_dynamic(dynamic_type("cut_io_test_old_pin", {CDB_KIND_PIN}), "old",
                                                             {}, {});
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::get_input_buffer(old_style); }),
            "get_input_buffer() can only be used on new style IO starting from Coriel and beyond.");
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::get_ddio_oe_from_pad(old_style); }),
            "get_ddio_oe_from_pad() can only be used on new style IO starting from Coriel and beyond.");
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::get_input_buffer(lut); }), "pad != 0 && pad->is_io_pad()");
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::get_in_reg_from_ibuf(lut); }),
            "get_in_reg_from_ibuf() can only be used on new style IO with input buffer starting from Coriel and beyond.");
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::get_pad_from_buffer(lut, true); }),
            "get_pad_from_buffer() can't be used on pre-Coriel device families or non-buffer atom");
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::is_ddio_clock_port_from_dqsbus(lut, DB_CLOCK); }),
            "is_ddio_clock_port_from_dqsbus() is called on a non DDIO_IN atom");
  // With the right kind of atom the call is legal, and an unconnected clock simply gives false.
  EXPECT_FALSE(CUT_ATOM_IO::is_ddio_clock_port_from_dqsbus(c.ddio_in("d"), DB_CLOCK));
  EXPECT_EQ(CUT_ATOM_IO::get_register_mode(lut, CGA_ENUM_IO_STANDARD), 0);
}

// The fanout is chosen by output index, not by the order in which connections were made.
TEST(CutAtomIoNav, ReferenceClockFanout) {
  IO_CELLS c;
  CDB_ATOM_NODE* refclk =
      c.b().atom(CDB_ATOM_PELGAR_REFCLK_INPUT_ENUM, "refclk", {}, {{oport(22), 0}, {oport(22), 1}, {oport(22), 2}});
  // With none of the three outputs connected the answer is null, without an error.
  EXPECT_EQ(CUT_ATOM_IO::get_ref_clock_atom_up_or_down(refclk, oport(22)), nullptr);
  CDB_ATOM_NODE* second = c.lut("second");
  CDB_ATOM_NODE* third = c.lut("third");
  // Index 2 is wired before index 1, and index 0 stays open. Taking the first wire made would give
  // `third`; taking the lowest connected index gives `second`.
  c.b().wire(NETLIST_BUILDER::out(refclk, oport(22), 2), third, DB_DATA_A);
  c.b().wire(NETLIST_BUILDER::out(refclk, oport(22), 1), second, DB_DATA_A);
  EXPECT_EQ(CUT_ATOM_IO::get_ref_clock_atom_up_or_down(refclk, oport(22)), second) << "the lowest connected index";
  // Only the fact that an error is raised matters here, so its text is not compared.
  EXPECT_NE(internal_error_of([&] { CUT_ATOM_IO::get_ref_clock_atom_up_or_down(second, oport(22)); }), "");
}

// Goes through the receive side first, then the transmit side, and finally the clock path behind a
// transmit PMA. The variable `oct` is shared by the termination checks, so their order matters
// when reading its value.
TEST(CutAtomIoNav, TransceiverPmasAndTheirTermination) {
  platform::CGA_SCOPED_FAMILY family(52);
  IO_CELLS c;
  CDB_ATOM_NODE* rx_pad = c.pad("rx_pad");
  CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
  c.pad_to_ibuf(rx_pad, ibuf);
  CDB_ATOM_NODE* rx = c.b().atom(CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "rx", {{iport(21577), 0}}, {});
  c.wire(ibuf, 114, rx, 21577);
  EXPECT_EQ(CUT_ATOM_IO::get_hssi_rx_pma_from_pad(rx_pad), rx);
  EXPECT_EQ(CUT_ATOM_IO::get_pma_from_transceiver_pad(rx_pad), rx);
  // The receive PMA's termination is not described: "not known", testable, never an end.
  EXPECT_EQ(CUT_ATOM_IO::get_hssi_pma_oct_setting(rx), DEV_OCT_IMPEDANCE_MATCHING_INVALID);
  // Set to a value other than the "invalid" one, so the check after the failed call shows that the
  // argument was left as it was.
  DEV_OCT_IMPEDANCE_MATCHING_ENUM oct = DEV_OCT_IMPEDANCE_MATCHING_NONE;
  EXPECT_FALSE(CUT_ATOM_IO::get_hssi_rx_pma_oct_setting_from_pad(rx_pad, oct));
  EXPECT_EQ(oct, DEV_OCT_IMPEDANCE_MATCHING_NONE);
  EXPECT_EQ(CUT_ATOM_IO::get_clock_divider_from_transceiver_rx_pad(rx_pad), nullptr);

  CDB_ATOM_NODE* tx_pad = c.pad("tx_pad");
  CDB_ATOM_NODE* obuf = c.obuf("obuf");
  c.obuf_to_pad(obuf, tx_pad);
  CDB_ATOM_NODE* tx = c.b().atom(CDB_ATOM_HSSI_PMA_TX_BUF_368_ENUM, "tx", {}, {{oport(4811), 0}});
  c.wire(tx, 4811, obuf, 9);
  EXPECT_EQ(CUT_ATOM_IO::get_hssi_tx_pma_from_pad(tx_pad), tx);
  // Pairs of stored select and expected termination value. The results follow no fixed offset (2
  // gives 33, but 3 gives 36), so every select has its own entry.
  const int map[][2] = {{0, 35}, {1, 34}, {2, 33}, {3, 36}, {4, 1}};
  for (const auto& [sel, expected] : map) {
    ASSERT_TRUE(family.get()->set_enum_data(tx, CGA_ENUM_PM_TERM_SEL, sel));
    EXPECT_EQ(CUT_ATOM_IO::get_hssi_pma_oct_setting(tx), expected);
    // In contrast to the receive side, this returns true and overwrites `oct`, which is compared
    // anew for each select.
    EXPECT_TRUE(CUT_ATOM_IO::get_hssi_tx_pma_oct_setting_from_pad(tx_pad, oct));
    EXPECT_EQ(oct, expected);
  }
  // The transmit path: PMA <- clock divider (first connected reference input) <- PLL.
  {
    // `tx` was created without any inputs, so the lookup finds no reference clock. It must return
    // null and say so in exactly one message.
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_ATOM_IO::get_clock_divider_from_transceiver_tx_pad(tx_pad), nullptr);
    // An ASSERT, because the next check reads element 0.
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].text.find("no reference-clock input of its transmit PMA is connected; its "
                                              "transceiver clock divider is taken as none"),
              std::string::npos)
        << capture.messages()[0].text;
  }
  // This atom has an output buffer's type and is still returned as the divider: the lookup goes by
  // what drives the PMA's reference input, and then on through input 772.
  CDB_ATOM_NODE* divider = c.b().atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, "divider", {{iport(772), 0}}, {{oport(3), 0}});
  CDB_ATOM_NODE* pll = c.b().atom(CDB_ATOM_PELGAR_IOPLL_ENUM, "pll", {}, {{oport(22), 0}});
  // Has two reference inputs, 489 and 700. Only 700 gets a driver below, so the lookup has to pass
  // over the open one before it finds the divider.
  CDB_ATOM_NODE* tx_clocked = c.b().atom(CDB_ATOM_HSSI_PMA_TX_BUF_368_ENUM, "tx2", {{iport(489), 0}, {iport(700), 0}},
                                         {{oport(4811), 0}});
  CDB_ATOM_NODE* tx_pad2 = c.pad("tx_pad2");
  CDB_ATOM_NODE* obuf2 = c.obuf("obuf2");
  c.obuf_to_pad(obuf2, tx_pad2);
  c.wire(tx_clocked, 4811, obuf2, 9);
  c.wire(divider, 3, tx_clocked, 700);
  c.wire(pll, 22, divider, 772);
  EXPECT_EQ(CUT_ATOM_IO::get_clock_divider_from_transceiver_tx_pad(tx_pad2), divider);
  EXPECT_EQ(CUT_ATOM_IO::get_pll_from_transceiver_tx_pad(tx_pad2), pll);
  // The form without a direction does not accept this pad, although the transmit form has just
  // found the divider from it.
  EXPECT_EQ(CUT_ATOM_IO::get_clock_divider_from_transceiver_pad(tx_pad2), nullptr) << "a pad of neither direction";

  // A select outside the five (a PMA read from a file): reported, its termination not known.
  ASSERT_TRUE(family.get()->set_enum_data(tx, CGA_ENUM_PM_TERM_SEL, 5));
  // The select stored last by the loop was 4; 5 is the first value past the valid range. The call
  // must both return the "invalid" value and report the select it found.
  expect_row([&] { return std::to_string(CUT_ATOM_IO::get_hssi_pma_oct_setting(tx)); },
             std::to_string(DEV_OCT_IMPEDANCE_MATCHING_INVALID),
             "its CGA_ENUM_PM_TERM_SEL holds 5, no termination select (0 to 4): read as termination not known");
  // The bool becomes "0" through `to_string`, so a false result is expected along with the report.
  expect_row([&] { return std::to_string(CUT_ATOM_IO::get_hssi_tx_pma_oct_setting_from_pad(tx_pad, oct)); }, "0",
             "its CGA_ENUM_PM_TERM_SEL holds 5");
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::get_hssi_pma_oct_setting(ibuf); }), "unsupported atom type");
}

// A transceiver read from a netlist file may lack its PMA or the connections behind it: both forms
// answer null, the get_ ones reporting the pad and the piece missing, and the same atoms where the
// path is whole.
TEST(CutAtomIoNav, TransceiverClockLookupsOnALoadedDesign) {
  platform::CGA_SCOPED_FAMILY family(52);
  struct CASE {
    const char* what;
    // The flags build on each other: the divider is wired to the PMA and the PLL to the divider,
    // so `divider` needs `pma` and `pll` needs `divider`. A new case that breaks this would pass
    // null atoms to `wire`.
    bool pma, divider, pll;
    const char* tx_missing;  // what the get_ forms report missing ("": nothing)
    const char* rx_missing;
  };
  // Each case adds one more piece. The receive message stays the same when the divider appears,
  // because the receive path has none: its PLL drives the PMA directly.
  const CASE cases[] = {
      {"no PMA", false, false, false, "it has no transmit PMA", "it has no receive PMA"},
      {"PMAs without their clock and data inputs", true, false, false,
       "no reference-clock input of its transmit PMA is connected",
       "the recovered-data input of its receive PMA is not connected"},
      {"a clock divider without its clock", true, true, false, "the clock input of its clock divider is not connected",
       "the recovered-data input of its receive PMA is not connected"},
      {"the whole paths", true, true, true, "", ""},
  };
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.what);
    IO_CELLS c;
    CDB_ATOM_NODE* obuf = c.obuf("obuf");
    c.obuf_to_pad(obuf, c.pad("tx_pad"));
    CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
    c.pad_to_ibuf(c.pad("rx_pad"), ibuf);
    CDB_ATOM_NODE* tx = nullptr;
    CDB_ATOM_NODE* rx = nullptr;
    CDB_ATOM_NODE* divider = nullptr;
    if (k.pma) {
      tx = c.b().atom(CDB_ATOM_HSSI_PMA_TX_BUF_368_ENUM, "tx", {{iport(489), 0}, {iport(700), 0}}, {{oport(4811), 0}});
      c.wire(tx, 4811, obuf, 9);
      rx = c.b().atom(CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, "rx", {{iport(21577), 0}, {iport(689), 0}}, {});
      c.wire(ibuf, 114, rx, 21577);
    }
    if (k.divider) {
      divider = c.b().atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, "divider", {{iport(772), 0}}, {{oport(3), 0}});
      c.wire(divider, 3, tx, 700);
    }
    if (k.pll) {
      c.wire(c.b().atom(CDB_ATOM_PELGAR_IOPLL_ENUM, "pll", {}, {{oport(22), 0}}), 22, divider, 772);
      // Goes straight to input 689 of the receive PMA, so the receive lookup crosses one
      // connection fewer than the transmit one.
      c.wire(c.b().atom(CDB_ATOM_PELGAR_IOPLL_ENUM, "rx_pll", {}, {{oport(22), 0}}), 22, rx, 689);
    }
    std::unique_ptr<CDB_ATOM_NETLIST> loaded;
    std::string error;
    // Writes the netlist to JSON and reads it back, so the lookups run on atoms created by the
    // loader and not on those built above.
    ASSERT_TRUE(platform::cdb_netlist_from_json(platform::cdb_netlist_to_json(c.b().netlist()), "design.json",
                                                &loaded, &error))
        << error;
    const CDB_ATOM_NODE* tx_pad = loaded->find_atom_by_path("tx_pad");
    const CDB_ATOM_NODE* rx_pad = loaded->find_atom_by_path("rx_pad");
    ASSERT_TRUE(tx_pad != nullptr && rx_pad != nullptr);
    // Expected atoms must be fetched again by path, since the loaded ones are different objects.
    // Where a case left the atom out, the search gives null, which is then also the expected
    // answer.
    CDB_ATOM_NODE* loaded_divider = loaded->find_atom_by_path("divider");
    CDB_ATOM_NODE* loaded_pll = loaded->find_atom_by_path("pll");
    CDB_ATOM_NODE* loaded_rx_pll = loaded->find_atom_by_path("rx_pll");

    EXPECT_EQ(CUT_ATOM_IO::find_clock_divider_from_transceiver_tx_pad(tx_pad), loaded_divider);
    EXPECT_EQ(CUT_ATOM_IO::find_pll_from_transceiver_tx_pad(tx_pad), loaded_pll);
    EXPECT_EQ(CUT_ATOM_IO::find_pll_from_transceiver_rx_pad(rx_pad), loaded_rx_pll);
    // The transmit path may be complete, yet the form without a direction still answers null for
    // this pad.
    EXPECT_EQ(CUT_ATOM_IO::find_pll_from_transceiver_pad(tx_pad), nullptr) << "a pad of neither direction";
    // The get_ forms answer the same, reporting the pad and the missing piece.
    const auto reported = [](const std::function<CDB_ATOM_NODE*()>& lookup, CDB_ATOM_NODE* expected,
                             const std::string& missing) {
      // A new capture for each lookup, so the count of messages below covers that one call alone.
      platform::MSG_CAPTURE capture;
      EXPECT_EQ(lookup(), expected);
      std::string texts;
      for (const auto& message : capture.messages()) texts += message.text + "\n";
      if (missing.empty()) {
        EXPECT_EQ(texts, "");
      } else {
        EXPECT_EQ(capture.messages().size(), 1u) << texts;
        // The message is put together from the missing piece and a fixed ending that names the
        // PLL. The divider lookup in the test above ends its message with the clock divider
        // instead.
        EXPECT_NE(texts.find(missing + "; its transceiver PLL is taken as none"), std::string::npos) << texts;
      }
    };
    reported([&] { return CUT_ATOM_IO::get_pll_from_transceiver_tx_pad(tx_pad); }, loaded_pll, k.tx_missing);
    reported([&] { return CUT_ATOM_IO::get_pll_from_transceiver_rx_pad(rx_pad); }, loaded_rx_pll, k.rx_missing);
    if (k.pll) EXPECT_EQ(CUT_ATOM_IO::get_clock_divider_from_transceiver_tx_pad(tx_pad), loaded_divider);
    // An atom that is no pad is the caller's mistake, for both forms.
    EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::find_pll_from_transceiver_tx_pad(loaded_pll); }),
              "pad_atom != NULL && pad_atom->is_io_pad()");
  }
}

}  // namespace
