// Tests of inversion absorption: every absorbed inversion leaves each used output computing the same
// function of the source signals, the query agrees with the edit, and an inversion that cannot be
// absorbed stops the edit before anything changed.
#include <random>

#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "tests/atomkit/lcell/test_cut_lcell_rewrite_fixture.h"

namespace {

using namespace cut_lc_test;

class CutLcellInversion : public REWRITE_FIXTURE {};

constexpr CDB_ATOM_TYPE k_dravon = CDB_ATOM_DRAVON_LCELL_COMB_ENUM;
constexpr CDB_ATOM_TYPE k_pelgar = CDB_ATOM_PELGAR_LCELL_COMB_ENUM;

// Each row runs the same sequence on fresh cells: flag the inversions, record the functions, run
// the edit, then compare functions and flags. A new case needs only a new row.
TEST_F(CutLcellInversion, AbsorbedInversionsKeepEveryUsedOutputsFunction) {
  struct ROW {
    const char* what;
    CDB_ATOM_TYPE type;
    USED used;
    // Mode switches handed on to rig(): the extended mode and the shared mode.
    bool ext, shr;
    std::vector<DB_INPUT_PORT_TYPE> inverted;
    std::vector<DB_INPUT_PORT_TYPE> kept;  // flags the edit leaves (ports it does not look at)
  };
  // The four flags stand for combout, sumout, carry-out and shareout, in that order, so adder uses
  // sumout and carry-out and leaves the other two unused.
  const USED comb{true, false, false, false}, adder{false, true, true, false},
      comb_adder{true, true, true, false}, share{false, false, false, true},
      comb_share{true, false, false, true}, all{true, true, true, true};
  const ROW rows[] = {
      {"plain combout, datac", k_dravon, comb, false, false, {DB_DATA_C}, {}},
      {"plain combout, every data input",
       k_dravon,
       comb,
       false,
       false,
       {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E, DB_DATA_F, DB_DATA_G},
       {}},
      {"extended combout, datac and datag", k_dravon, comb, true, false, {DB_DATA_C, DB_DATA_G}, {}},
      {"plain combout leaves cin alone", k_dravon, comb, false, false, {DB_DATA_A}, {DB_CARRY_IN}},
      {"adder, dataa and datab", k_dravon, adder, false, false, {DB_DATA_A, DB_DATA_B}, {}},
      {"adder, datad (solver)", k_dravon, adder, false, false, {DB_DATA_D}, {}},
      {"combout and adder, dataa and datab (solver)",
       k_dravon,
       comb_adder,
       false,
       false,
       {DB_DATA_A, DB_DATA_B},
       {}},
      {"sumout in extended mode, cin (solver)",
       k_dravon,
       {false, true, false, false},
       true,
       false,
       {DB_CARRY_IN},
       {}},
      {"shared sumout in extended mode, sharein and dataa (solver)",
       k_dravon,
       {false, true, false, false},
       true,
       true,
       {DB_SHARE_IN, DB_DATA_A},
       {}},
      {"shareout alone, datad", k_dravon, share, false, false, {DB_DATA_D}, {}},
      {"shareout in shared mode, datae", k_dravon, share, false, true, {DB_DATA_E}, {}},
      {"combout and shareout, datab", k_dravon, comb_share, false, false, {DB_DATA_B}, {}},
      {"every output, dataa", k_dravon, all, false, false, {DB_DATA_A}, {}},
      {"Pelgar combout, dataa and datah", k_pelgar, comb, false, false, {DB_DATA_A, DB_DATA_H}, {}},
      {"Pelgar shareout, datad", k_pelgar, comb_share, false, false, {DB_DATA_D}, {}},
  };
  // A fixed seed, so a failing row and trial can be run again.
  std::mt19937_64 rng(21);
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    for (int trial = 0; trial < 4; ++trial) {
      // The cell is rebuilt for each trial because the edit rewrites its masks and clears its
      // flags; a reused cell would carry the last trial's result into the next.
      CELL_RIG r = rig(row.type, row.used, consistent_masks(rng), row.ext, row.shr);
      // A Pelgar cell's query asks for an open cin.
      if (row.type == k_pelgar) in(r.cell, DB_CARRY_IN)->disconnect_from_source();
      // These flags are set before the functions are recorded, so they count on both sides of the
      // comparison. The edit has to leave them standing.
      for (DB_INPUT_PORT_TYPE port : row.kept) in(r.cell, port)->set_inverted(true);
      for (DB_INPUT_PORT_TYPE port : row.inverted) {
        // The query is asked before the port's own flag is set but with the earlier ports of the
        // row already flagged. For datac and datag, datag is asked about on a cell whose datac
        // inversion is still pending.
        EXPECT_TRUE(CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(in(r.cell, port))) << port;
        in(r.cell, port)->set_inverted(true);
      }
      // Recorded after the flags are set: the edit must keep what the cell computes with its
      // inversions. Recorded earlier, it would describe the cell without them and differ wherever
      // a used output depends on a flagged input.
      const FUNCTIONS before = functions(r);
      CUT_LCELL_UTIL::process_inverted_lut_inputs(r.cell);
      EXPECT_EQ(functions(r), before);
      // Equal functions alone would also pass for an edit that did nothing; the cleared flags show
      // that the inversions went into the masks.
      for (DB_INPUT_PORT_TYPE port : row.inverted) EXPECT_FALSE(in(r.cell, port)->is_inverted()) << port;
      for (DB_INPUT_PORT_TYPE port : row.kept) EXPECT_TRUE(in(r.cell, port)->is_inverted()) << port;
    }
  }
}

// The calling order of the passes: invert each input the query allows, then absorb them all. The
// edit must then succeed and keep every function, in every mode.
TEST_F(CutLcellInversion, WhatTheQueryAllowsTheEditAbsorbs) {
  std::mt19937_64 rng(99);
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE(trial);
    const bool pelgar = rng() % 4 == 0;
    // Braces evaluate their draws from left to right, so each output keeps its own place in the
    // random sequence. A cell with no used output can come up too.
    const USED used{(rng() & 1) != 0, (rng() & 1) != 0, (rng() & 1) != 0, (rng() & 1) != 0};
    CELL_RIG r =
        rig(pelgar ? k_pelgar : k_dravon, used, consistent_masks(rng), rng() % 3 == 0, rng() % 3 == 0);
    // About half of the Pelgar cells lose their cin, so the query meets both states. Its answer
    // for datah depends on this, as the Queries test shows.
    if (pelgar && (rng() & 1)) in(r.cell, DB_CARRY_IN)->disconnect_from_source();
    const FUNCTIONS before = functions(r);
    int inverted = 0;
    for (DB_INPUT_PORT_TYPE port : k_rig_ports) {
      CDB_ATOM_ITERM* term = r.cell->get_input_term_by_type(port);
      // A port the cell lacks is skipped before a number is drawn; of the ports it has, about one
      // in three goes on to the query.
      if (term == nullptr || rng() % 3 != 0) continue;
      // Inversions accepted earlier in the loop are already flagged here, so each yes has to hold
      // together with those before it. The single edit below then absorbs them all at once.
      if (!CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(term)) continue;
      term->set_inverted(true);
      ++inverted;
    }
    const FUNCTIONS with_flags = functions(r);
    CUT_LCELL_UTIL::process_inverted_lut_inputs(r.cell);
    EXPECT_EQ(functions(r), with_flags);
    // With nothing flagged, the functions must also match those from before the loop, which shows
    // that neither the queries nor the edit disturbed the cell.
    if (inverted == 0) {
      EXPECT_EQ(functions(r), before);
    }
  }
}

// Pins the exact mask, where the tests above compare only functions. Inverting input 2, datac,
// exchanges entries whose indices differ by 4, which swaps the two hex digits of each byte:
// 0x0123456789ABCDEF becomes 0x1032547698BADCFE.
TEST_F(CutLcellInversion, PlainCellInvertsTheMaskInput) {
  CELL_RIG r = rig(k_dravon, {true, false, false, false}, {0x0123456789ABCDEFull, 0, 0});
  in(r.cell, DB_DATA_C)->set_inverted(true);
  CUT_LCELL_UTIL::process_inverted_lut_inputs(r.cell);
  CDB_LUTMASK expected(6, 0x0123456789ABCDEFull);
  expected.invert_input(2);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(r.cell), expected.get_value());
}

// Combout and shareout of a plain-mode cell both read F2 (combout where e = 0 and f = 1): inverting
// datae would need F3 there, which differs, so no mask exists.
TEST_F(CutLcellInversion, AnImpossibleAbsorptionChangesNothing) {
  // In groups of sixteen bits from the low end, F0 is 0x5678, F1 is 0x1234, F2 is 0x0000 and F3 is
  // 0xFFFF. F2 and F3 differ in every entry, so combout's need for F3 cannot be met while shareout
  // still needs F2.
  const STORED_MASKS masks{0xFFFF000012345678ull, 0, 0x0000};
  CELL_RIG r = rig(k_dravon, {true, false, false, true}, masks);
  EXPECT_FALSE(CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(in(r.cell, DB_DATA_E)));
  // Inverting dataa only reorders entries inside each group, so both outputs can go on sharing F2.
  EXPECT_TRUE(CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(in(r.cell, DB_DATA_A)));
  in(r.cell, DB_DATA_A)->set_inverted(true);
  // One input that could be absorbed is flagged beside one that could not, to show that the edit
  // takes all inversions or none.
  in(r.cell, DB_DATA_E)->set_inverted(true);
  const STORED_MASKS before = stored_masks(r.cell);
  EXPECT_EQ(
      reports_of([&] { CUT_LCELL_UTIL::process_inverted_lut_inputs(r.cell); }),
      std::vector<std::string>{"Atom \"" + r.cell->get_name().str() +
                               "\" of type \"CDB_ATOM_DRAVON_LCELL_COMB_ENUM\" "
                               "cannot be handled: no LUT mask absorbs its inverted inputs; the cell is left "
                               "as it was"});
  // Decided before any edit: no flag cleared, no mask written.
  EXPECT_TRUE(in(r.cell, DB_DATA_A)->is_inverted());
  EXPECT_TRUE(in(r.cell, DB_DATA_E)->is_inverted());
  EXPECT_EQ(stored_masks(r.cell), before);
}

TEST_F(CutLcellInversion, PelgarComplexModesAreRefusedWhole) {
  // The second mask is the one get_adder_lutmask() reads back below; a nonzero value makes any
  // rewrite visible.
  CELL_RIG r = rig(k_pelgar, {false, true, true, false}, {0, 0x89ABCDEFull, 0});
  // Nothing inverted: nothing to do, the masks stay.
  CUT_LCELL_UTIL::process_inverted_lut_inputs(r.cell);
  EXPECT_EQ(CUT_LCELL_UTIL::get_adder_lutmask(r.cell, true), 0x89ABCDEFull);
  EXPECT_FALSE(CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(in(r.cell, DB_DATA_A)));
  in(r.cell, DB_DATA_A)->set_inverted(true);
  EXPECT_EQ(reports_of([&] { CUT_LCELL_UTIL::process_inverted_lut_inputs(r.cell); }),
            std::vector<std::string>{
                "Atom \"" + r.cell->get_name().str() +
                "\" of type \"CDB_ATOM_PELGAR_LCELL_COMB_ENUM\" "
                "cannot be handled: its inverted inputs cannot be absorbed in its arithmetic or "
                "extended mode; the cell is left as it was"});
  EXPECT_TRUE(in(r.cell, DB_DATA_A)->is_inverted());
  EXPECT_EQ(CUT_LCELL_UTIL::get_adder_lutmask(r.cell, true), 0x89ABCDEFull);
}

// The extended mode alone, combout only, refuses the whole cell as the arithmetic mode does; the same
// cell out of the extended mode absorbs the inversion.
TEST_F(CutLcellInversion, PelgarExtendedModeIsRefusedWhole) {
  // The loop variable doubles as the expected result: true stands for one report, a flag still set
  // and an unchanged mask, false for the opposite of each.
  for (const bool ext : {true, false}) {
    SCOPED_TRACE(ext ? "extended" : "plain");
    CELL_RIG r = rig(k_pelgar, {true, false, false, false}, {0x0123456789ABCDEFull, 0, 0}, ext);
    in(r.cell, DB_DATA_B)->set_inverted(true);
    const std::vector<std::string> reports = reports_of([&] { CUT_LCELL_UTIL::process_inverted_lut_inputs(r.cell); });
    EXPECT_EQ(reports.size(), ext ? 1u : 0u);
    EXPECT_EQ(in(r.cell, DB_DATA_B)->is_inverted(), ext);
    // The mask depends on datab, so absorbing the inversion must change it: its hex digit E (1110)
    // becomes B (1011).
    EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(r.cell) == 0x0123456789ABCDEFull, ext);
  }
}

TEST_F(CutLcellInversion, Queries) {
  CELL_RIG pelgar = rig(k_pelgar, {true, false, false, false}, {});
  EXPECT_FALSE(
      CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(in(pelgar.cell, DB_DATA_H)));  // cin in use
  // Only cin changes between the two queries on datah, so the change of answer comes from cin
  // alone.
  in(pelgar.cell, DB_CARRY_IN)->disconnect_from_source();
  EXPECT_TRUE(CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(in(pelgar.cell, DB_DATA_H)));
  // Pelgar's cin is refused even when it is open.
  EXPECT_FALSE(CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(in(pelgar.cell, DB_CARRY_IN)));
  // A Dravon cell decides cin by the solver: a combout-only cell does not read it.
  CELL_RIG dravon = rig(k_dravon, {true, false, false, false}, {0x6996966996696996ull, 0, 0});
  // The mask is the parity of the six data inputs, so combout depends on each of them, yet cin can
  // still be absorbed.
  EXPECT_TRUE(CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(in(dravon.cell, DB_CARRY_IN)));

  CELL_RIG both = rig(k_dravon, {true, false, false, true}, {});
  CELL_RIG alone = rig(k_dravon, {true, false, false, false}, {});
  CELL_RIG adder = rig(k_dravon, {true, true, false, false}, {});
  // Combout and shareout read the same mask, so complementing it for combout would change shareout
  // as well.
  EXPECT_FALSE(CUT_LCELL_UTIL::oterm_inversion_may_be_absorbed_by_lut(out(both.cell, DB_COMB_OUT)));
  EXPECT_TRUE(CUT_LCELL_UTIL::oterm_inversion_may_be_absorbed_by_lut(out(alone.cell, DB_COMB_OUT)));
  EXPECT_FALSE(CUT_LCELL_UTIL::oterm_inversion_may_be_absorbed_by_lut(out(adder.cell, DB_SUM_OUT)));

  EXPECT_EQ(internal_error_text([] { CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(nullptr); }),
            "CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(..) was passed a null iterm pointer");
  CDB_ATOM_NODE* ff = b.ff("ff");
  EXPECT_EQ(internal_error_text(
                [&] { CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(in(ff, DB_DATA_IN)); }),
            "CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(..) called for input of non- lcell or "
            "lcell_comb "
            "atom");
  EXPECT_EQ(internal_error_text([] { CUT_LCELL_UTIL::process_inverted_lut_inputs(nullptr); }),
            "CUT_LCELL_UTIL::process_inverted_lut_inputs(..) was passed a null atom pointer");
}

// With the report switch on, every solver-backed edit says what it did and in which modes.
TEST_F(CutLcellInversion, ReportLines) {
  CELL_RIG r = rig(k_dravon, {true, false, false, false}, consistent_masks(0x0123456789ABCDEFull), true);
  msg_initialize();
  platform::msg_debug_enable("CUT", 2);
  platform::cfg_set_override("cut_lcell_util_report_msg", "on");
  std::vector<std::string> lines;
  {
    // The capture lives only in this block, so the lines are copied out before it ends.
    platform::MSG_CAPTURE capture;
    in(r.cell, DB_DATA_A)->set_inverted(true);
    CUT_LCELL_UTIL::process_inverted_lut_inputs(r.cell);
    CUT_LCELL_UTIL::rotate_inputs_if_possible(r.cell, DB_DATA_A, DB_DATA_B);
    for (const auto& line : capture.debug_lines()) lines.push_back(line.text);
  }
  // The switches are put back before the assertions, since a failing ASSERT_EQ returns at once and
  // would leave them on for later tests.
  platform::cfg_clear_override("cut_lcell_util_report_msg");
  platform::msg_debug_enable("CUT", 0);
  // Stops here unless there is one line for each of the two edits, as both are indexed below.
  ASSERT_EQ(lines.size(), 2u);
  const std::string inversions = "CUT_LCELL_UTIL Test: atom = " + std::to_string(r.cell->get_id()) +
                                 ", lutmask_remap: inversions - success  ";
  EXPECT_EQ(lines[0].substr(0, inversions.size()), inversions);
  const std::string rotate = "CUT_LCELL_UTIL Test: lutmask_remap: rotate - success  ";
  EXPECT_EQ(lines[1].substr(0, rotate.size()), rotate);
  // A star marks each output in use and each mode that is on: here combout and the extended mode,
  // as the rig was built.
  const std::string modes = "(comb,sum,cout,shrout) = (*, , , )  (ext,shr) = (*, )";
  for (const std::string& line : lines) EXPECT_EQ(line.substr(line.size() - modes.size()), modes) << line;
}

TEST_F(CutLcellInversion, InvertedCombOutput) {
  CELL_RIG r = rig(k_dravon, {true, false, false, false}, {0x0F0F0F0F33333333ull, 0, 0}, true);
  // Not inverted: nothing changes.
  CUT_LCELL_UTIL::process_inverted_lut_output(r.cell);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(r.cell), 0x0F0F0F0F33333333ull);
  out(r.cell, DB_COMB_OUT)->set_inverted(true);
  CUT_LCELL_UTIL::process_inverted_lut_output(r.cell);
  // In the extended mode too, the whole 64-bit mask is complemented, and the flag is then cleared
  // so that the inversion does not count twice.
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(r.cell), ~0x0F0F0F0F33333333ull);
  EXPECT_FALSE(out(r.cell, DB_COMB_OUT)->is_inverted());
  // Beside a used shareout the inversion stays where it is.
  CELL_RIG s = rig(k_dravon, {true, false, false, true}, {0x1234, 0, 0});
  out(s.cell, DB_COMB_OUT)->set_inverted(true);
  CUT_LCELL_UTIL::process_inverted_lut_output(s.cell);
  EXPECT_TRUE(out(s.cell, DB_COMB_OUT)->is_inverted());
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(s.cell), 0x1234u);
}

}  // namespace
