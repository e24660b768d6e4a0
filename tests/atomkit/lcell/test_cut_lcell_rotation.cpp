// Tests of LUT input rotation: the solver-backed exchange of two inputs in every family that has a
// logic cell, and the mask recomputation after a pass moved the terms itself. The oracle is the
// function of every used output over the source signals, before and after.
#include <optional>
#include <random>

#include "atomkit/lcell/cut_lcell_truth_table.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "tests/atomkit/lcell/test_cut_lcell_rewrite_fixture.h"
#include "tests/support/hierarchy_fixtures.h"

namespace {

using namespace cut_lc_test;

constexpr CDB_ATOM_TYPE k_dravon = CDB_ATOM_DRAVON_LCELL_COMB_ENUM;
constexpr CDB_ATOM_TYPE k_pelgar = CDB_ATOM_PELGAR_LCELL_COMB_ENUM;

class CutLcellRotation : public REWRITE_FIXTURE {};

// The ports of the cell's terms, slot by slot.
std::vector<int> term_ports(const CDB_ATOM_NODE* atom) {
  std::vector<int> ports;
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot)
    ports.push_back(atom->iterm_slot(slot)->get_port_type());
  return ports;
}

// Moves terms the way a pass does: each (from, to) term ends on `to`, all at once.
void move_terms(CDB_ATOM_NODE* atom,
                const std::vector<std::pair<DB_INPUT_PORT_TYPE, DB_INPUT_PORT_TYPE>>& moves) {
  std::vector<std::pair<CDB_ATOM_ITERM*, DB_INPUT_PORT_TYPE>> terms;
  for (const auto& [from, to] : moves) terms.push_back({in(atom, from), to});
  for (const auto& [term, to] : terms) term->set_port_type(to, 0);
}

// ---- exchange by the solver

TEST_F(CutLcellRotation, EveryFamilyWithLogicCellsRotates) {
  const DEV_FAMILY_ENUM families[] = {DEV_FAMILY_DRAVON,     DEV_FAMILY_TAVIK10GX, DEV_FAMILY_PELGAR,
                                      DEV_FAMILY_HALVRIN,    DEV_FAMILY_YULDRIN,   DEV_FAMILY_HALVRIN_SX,
                                      DEV_FAMILY_HALVRIN_DX, DEV_FAMILY_HALVRIN_RK};
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  for (DEV_FAMILY_ENUM family : families) {
    SCOPED_TRACE(family);
    const std::string tag = "f" + std::to_string(family);
    CDB_ATOM_NODE* dst = b.ff(tag + "_dst");
    CELL_RIG r;
    r.cell = CUT_LCELL_UTIL::create_specified_lcell_atom(family, platform::test::make_name(ns, tag), nullptr,
                                                         6, 0x0123456789ABCDEFull, false, in(dst, DB_DATA_IN),
                                                         &b.netlist());
    r.used.comb = true;
    for (unsigned s = 0; s < k_signals; ++s) {
      r.sources.push_back(out(b.ff(tag + "_s" + std::to_string(s)), DB_REG_OUT));
      if (r.cell->get_input_term_by_type(k_rig_ports[s]) != nullptr)
        b.wire(r.sources[s], r.cell, k_rig_ports[s]);
    }
    CDB_ATOM_ITERM* a = in(r.cell, DB_DATA_A);
    CDB_ATOM_ITERM* f = in(r.cell, DB_DATA_F);
    const FUNCTIONS before = functions(r);
    ASSERT_TRUE(CUT_LCELL_UTIL::rotate_inputs_if_possible(r.cell, DB_DATA_A, DB_DATA_F));
    EXPECT_EQ(functions(r), before);
    EXPECT_EQ(a->get_port_type(), DB_DATA_F);
    EXPECT_EQ(f->get_port_type(), DB_DATA_A);
    EXPECT_EQ(r.cell->get_input_term_by_type(DB_DATA_F), a);
  }
}

TEST_F(CutLcellRotation, AnExchangeKeepsEveryFunctionOrLeavesTheCellAlone) {
  std::mt19937_64 rng(17);
  int rotated = 0, refused = 0;
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE(trial);
    const bool pelgar = rng() % 4 == 0;
    const USED used{(rng() & 1) != 0, (rng() & 1) != 0, (rng() & 1) != 0, (rng() & 1) != 0};
    CELL_RIG r =
        rig(pelgar ? k_pelgar : k_dravon, used, consistent_masks(rng), rng() % 3 == 0, rng() % 4 == 0);
    in(r.cell, DB_DATA_B)->set_usage(DB_DATA_B);
    const DB_INPUT_PORT_TYPE p1 = platform::cut_lc::k_lcell_table_ports[rng() % 9];
    const DB_INPUT_PORT_TYPE p2 = platform::cut_lc::k_lcell_table_ports[rng() % 9];
    const FUNCTIONS before = functions(r);
    const STORED_MASKS masks = stored_masks(r.cell);
    const std::vector<int> ports = term_ports(r.cell);
    CDB_ATOM_ITERM* t1 = in(r.cell, p1);
    if (CUT_LCELL_UTIL::rotate_inputs_if_possible(r.cell, p1, p2)) {
      ++rotated;
      EXPECT_EQ(functions(r), before);
      EXPECT_EQ(t1->get_port_type(), p2);
      // A usage of the old port moves with the term.
      if (p1 == DB_DATA_B) {
        EXPECT_TRUE(t1->is_used_as(p2));
        if (p2 != DB_DATA_B) EXPECT_FALSE(t1->is_used_as(DB_DATA_B));
      }
    } else {
      ++refused;
      EXPECT_EQ(stored_masks(r.cell), masks);
      EXPECT_EQ(term_ports(r.cell), ports);
    }
  }
  EXPECT_GT(rotated, 0);
  EXPECT_GT(refused, 0);
}

// The mask the solver finds for `cell` with its table inputs j and k exchanged; none when it finds
// none.
std::optional<uint64_t> solver_mask(const CDB_ATOM_NODE* cell, unsigned j, unsigned k) {
  using namespace platform::cut_lc;
  const LCELL_MODES modes = lcell_modes(cell);
  LCELL_TABLES tables;
  compute_lcell_truth_tables(cell, tables, modes);
  swap_truth_table_inputs(tables, modes, j, k);
  LCELL_SOLUTIONS solutions;
  if (!find_lutmask_solutions(tables, modes, solutions)) return std::nullopt;
  return lutmask_from_solutions(modes.ext, solutions);
}

// A cell that drives only its combinational output (most cells of a design) gets the mask the
// solver would find, for every pair of the six plain inputs, in both kinds; the other outputs' masks
// stay as they were.
TEST_F(CutLcellRotation, PlainLutCellsGetTheSolversMaskForEveryPair) {
  using namespace platform::cut_lc;
  std::mt19937_64 rng(5);
  for (CDB_ATOM_TYPE type : {k_dravon, k_pelgar}) {
    for (unsigned j = 0; j < 6; ++j) {
      for (unsigned k = j + 1; k < 6; ++k) {
        for (uint64_t value :
             std::initializer_list<uint64_t>{0x0123456789ABCDEFull, 0x8000000000000001ull, rng()}) {
          SCOPED_TRACE(testing::Message() << type << " " << j << "<->" << k << " " << std::hex << value);
          CELL_RIG r = rig(type, {true, false, false, false}, consistent_masks(value));
          const std::optional<uint64_t> solved = solver_mask(r.cell, j, k);
          ASSERT_TRUE(solved);
          STORED_MASKS expected = stored_masks(r.cell);
          expected.lut = *solved;
          const FUNCTIONS before = functions(r);
          ASSERT_TRUE(CUT_LCELL_UTIL::rotate_inputs_if_possible(r.cell, k_lcell_table_ports[j],
                                                                k_lcell_table_ports[k]));
          EXPECT_EQ(stored_masks(r.cell), expected);
          EXPECT_EQ(functions(r), before);
        }
      }
    }
  }
}

// Adders and shared cells exchanging two of a..d store what the solver finds, in every mask an
// output reads, and keep every function.
TEST_F(CutLcellRotation, ArithmeticCellsGetTheSolversMasks) {
  using namespace platform::cut_lc;
  std::mt19937_64 rng(9);
  const USED used_sets[] = {{false, true, true, false}, {false, true, false, false}, {false, false, true, false},
                            {true, true, true, false},  {false, true, true, true},   {false, false, false, true}};
  for (const USED& used : used_sets) {
    for (const bool shr : {false, true}) {
      for (unsigned j = 0; j < 4; ++j) {
        for (unsigned k = j + 1; k < 4; ++k) {
          for (const uint64_t value : std::initializer_list<uint64_t>{0x6666666666666666ull, 0x0000FFFF0000FFFFull, rng()}) {
            SCOPED_TRACE(testing::Message() << used.comb << used.sum << used.cout << used.share << " shr " << shr
                                            << " " << j << "<->" << k << " " << std::hex << value);
            CELL_RIG r = rig(k_dravon, used, consistent_masks(value), false, shr);
            const LCELL_MODES modes = lcell_modes(r.cell);
            const STORED_MASKS masks = stored_masks(r.cell);
            const std::optional<uint64_t> solved = solver_mask(r.cell, j, k);
            if (!solved) {
              // d moves the second operand off F2's index: a refusal leaves the cell alone.
              EXPECT_FALSE(CUT_LCELL_UTIL::rotate_inputs_if_possible(r.cell, k_lcell_table_ports[j],
                                                                     k_lcell_table_ports[k]));
              EXPECT_EQ(stored_masks(r.cell), masks);
              continue;
            }
            const uint64_t mask = *solved;
            STORED_MASKS expected = masks;
            expected.lut = mask;
            if (modes.arithmetic()) expected.adder = adder_mask_of(mask);
            if (modes.share) expected.share = share_mask_of(mask);
            const FUNCTIONS before = functions(r);
            ASSERT_TRUE(CUT_LCELL_UTIL::rotate_inputs_if_possible(r.cell, k_lcell_table_ports[j],
                                                                  k_lcell_table_ports[k]));
            EXPECT_EQ(stored_masks(r.cell), expected);
            EXPECT_EQ(functions(r), before);
          }
        }
      }
    }
  }
}

TEST_F(CutLcellRotation, ExchangeErrorsAndRefusals) {
  CELL_RIG r = rig(k_dravon, {true, false, false, false}, consistent_masks(0x0F0F3333AAAA5555ull));
  EXPECT_EQ(
      internal_error_text([&] { CUT_LCELL_UTIL::rotate_inputs_if_possible(r.cell, DB_DATA_A, DB_DATA_H); }),
      "found");
  // A Pelgar cell in arithmetic use reads its inputs where the model does not: not rotated.
  CELL_RIG p = rig(k_pelgar, {false, true, false, false}, consistent_masks(0x1234));
  EXPECT_FALSE(CUT_LCELL_UTIL::rotate_inputs_if_possible(p.cell, DB_DATA_A, DB_DATA_B));
  EXPECT_EQ(in(p.cell, DB_DATA_A)->get_port_type(), DB_DATA_A);
  // So is a combout-only Pelgar cell in the extended or the shared-arithmetic mode; out of both, the
  // same cell is rotated.
  for (const auto& [ext, shr, rotated] : {std::tuple{true, false, false}, std::tuple{false, true, false},
                                          std::tuple{false, false, true}}) {
    CELL_RIG m = rig(k_pelgar, {true, false, false, false}, consistent_masks(0x0F0F3333AAAA5555ull), ext, shr);
    const CDB_ATOM_ITERM* was_a = in(m.cell, DB_DATA_A);
    EXPECT_EQ(CUT_LCELL_UTIL::rotate_inputs_if_possible(m.cell, DB_DATA_A, DB_DATA_B), rotated) << ext << shr;
    EXPECT_EQ(m.cell->get_input_term_by_type(DB_DATA_B) == was_a, rotated) << ext << shr;
  }

  // g, which a plain LUT does not read, named first and exchanged with a: refused while the function
  // reads a, taken with the mask as it was when it does not.
  const STORED_MASKS masks = stored_masks(r.cell);
  const std::vector<int> ports = term_ports(r.cell);
  EXPECT_FALSE(CUT_LCELL_UTIL::rotate_inputs_if_possible(r.cell, DB_DATA_G, DB_DATA_A));
  EXPECT_EQ(stored_masks(r.cell), masks);
  EXPECT_EQ(term_ports(r.cell), ports);
  CELL_RIG free = rig(k_dravon, {true, false, false, false}, consistent_masks(0xF0F0F0F0CCCC3333ull));
  CDB_ATOM_ITERM* a = in(free.cell, DB_DATA_A);
  const FUNCTIONS before = functions(free);
  ASSERT_TRUE(CUT_LCELL_UTIL::rotate_inputs_if_possible(free.cell, DB_DATA_G, DB_DATA_A));
  EXPECT_EQ(free.cell->get_input_term_by_type(DB_DATA_G), a);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(free.cell), 0xF0F0F0F0CCCC3333ull);
  EXPECT_EQ(functions(free), before);

  // Stored masks that disagree on F2 (a netlist file may hold them so): combout reads the LUT
  // mask's F2 and the second adder operand the adder's, which no single mask gives. Refused.
  const uint64_t lut = 0x0123456789ABCDEFull;
  CELL_RIG apart =
      rig(k_dravon, {true, true, true, false}, {lut, (lut & 0xFFFF) | 0x5A5Aull << 16, lut >> 32 & 0xFFFF});
  const STORED_MASKS apart_masks = stored_masks(apart.cell);
  EXPECT_FALSE(CUT_LCELL_UTIL::rotate_inputs_if_possible(apart.cell, DB_DATA_A, DB_DATA_B));
  EXPECT_EQ(stored_masks(apart.cell), apart_masks);
}

// ---- recomputation after a pass moved the terms

using MOVES = std::vector<std::pair<DB_INPUT_PORT_TYPE, DB_INPUT_PORT_TYPE>>;

MOVES exchange(DB_INPUT_PORT_TYPE x, DB_INPUT_PORT_TYPE y) {
  return {{x, y}, {y, x}};
}

// A 4-input table that does not depend on input `input`.
uint64_t without(uint64_t table, unsigned input) {
  CDB_LUTMASK mask(4, table & 0xFFFF);
  const unsigned shift = 1u << input;
  uint64_t value = mask.get_value();
  for (unsigned x = 0; x < 16; ++x) {
    if (x & shift) value = (value & ~(1ull << x)) | (((value >> (x ^ shift)) & 1u) << x);
  }
  return value;
}

// The mask `value` of `inputs` inputs with input k moved to position mapping[k]: the entry of index x
// lands at the index whose bit mapping[k] is bit k of x.
uint64_t moved_inputs(uint64_t value, unsigned inputs, const std::vector<unsigned>& mapping) {
  uint64_t result = 0;
  for (unsigned x = 0; x < (1u << inputs); ++x) {
    unsigned y = 0;
    for (unsigned k = 0; k < inputs; ++k) y |= ((x >> k) & 1u) << mapping[k];
    result |= ((value >> x) & 1u) << y;
  }
  return result;
}

TEST_F(CutLcellRotation, RecomputedMasksKeepEveryFunction) {
  struct ROW {
    const char* what;
    CDB_ATOM_TYPE type;
    USED used;
    bool ext, shr;
    MOVES moves;
    std::vector<DB_INPUT_PORT_TYPE> open;  // terms disconnected first
  };
  const USED comb{true, false, false, false}, adder{false, true, true, false},
      share{false, false, false, true}, shared_adder{false, true, true, true},
      comb_adder{true, true, true, false};
  const MOVES cycle{{DB_DATA_A, DB_DATA_C}, {DB_DATA_C, DB_DATA_E}, {DB_DATA_E, DB_DATA_A}};
  const MOVES all_six{{DB_DATA_A, DB_DATA_F}, {DB_DATA_B, DB_DATA_A}, {DB_DATA_C, DB_DATA_B},
                      {DB_DATA_D, DB_DATA_C}, {DB_DATA_E, DB_DATA_D}, {DB_DATA_F, DB_DATA_E}};
  const std::vector<DB_INPUT_PORT_TYPE> high{DB_DATA_E, DB_DATA_F, DB_DATA_G, DB_DATA_H};
  const ROW rows[] = {
      {"Dravon LUT, a and b", k_dravon, comb, false, false, exchange(DB_DATA_A, DB_DATA_B), {}},
      {"Dravon LUT, a c e cycle", k_dravon, comb, false, false, cycle, {}},
      {"Dravon LUT, all six", k_dravon, comb, false, false, all_six, {}},
      {"Dravon extended, a and b, d and f",
       k_dravon,
       comb,
       true,
       false,
       {{DB_DATA_A, DB_DATA_B}, {DB_DATA_B, DB_DATA_A}, {DB_DATA_D, DB_DATA_F}, {DB_DATA_F, DB_DATA_D}},
       {}},
      {"Dravon shareout, a and b", k_dravon, share, false, false, exchange(DB_DATA_A, DB_DATA_B), {}},
      {"Dravon adder, a and b", k_dravon, adder, false, false, exchange(DB_DATA_A, DB_DATA_B), {}},
      {"Dravon adder, d and f", k_dravon, adder, false, false, exchange(DB_DATA_D, DB_DATA_F), {}},
      // Sum and carry read sharein, not F2: a may go to d; the share mask follows the move.
      {"Dravon shared adder with shareout, a and d",
       k_dravon,
       shared_adder,
       false,
       true,
       exchange(DB_DATA_A, DB_DATA_D),
       {}},
      {"Dravon shared adder with shareout, c and d",
       k_dravon,
       shared_adder,
       false,
       true,
       exchange(DB_DATA_C, DB_DATA_D),
       {}},
      {"Pelgar LUT, a and f", k_pelgar, comb, false, false, exchange(DB_DATA_A, DB_DATA_F), {}},
      {"Pelgar LUT, all six", k_pelgar, comb, false, false, all_six, {}},
      {"Pelgar extended, a and e, c and d, f and g",
       k_pelgar,
       comb,
       true,
       false,
       {{DB_DATA_A, DB_DATA_E},
        {DB_DATA_E, DB_DATA_A},
        {DB_DATA_C, DB_DATA_D},
        {DB_DATA_D, DB_DATA_C},
        {DB_DATA_F, DB_DATA_G},
        {DB_DATA_G, DB_DATA_F}},
       {}},
      {"Pelgar adder, a and d", k_pelgar, adder, false, false, exchange(DB_DATA_A, DB_DATA_D), high},
      // e to h stay where they are; combout, which reads e and f, keeps its function too.
      {"Pelgar adder with combout, a and d",
       k_pelgar,
       comb_adder,
       false,
       false,
       exchange(DB_DATA_A, DB_DATA_D),
       {}},
  };
  std::mt19937_64 rng(31);
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    for (int trial = 0; trial < 4; ++trial) {
      CELL_RIG r = rig(row.type, row.used, row.type == k_pelgar ? random_masks(rng) : consistent_masks(rng),
                       row.ext, row.shr);
      for (DB_INPUT_PORT_TYPE port : row.open) in(r.cell, port)->disconnect_from_source();
      const FUNCTIONS before = functions(r);
      std::unique_ptr<CUT_LCELL_UTIL::INPUT_STATE> state;
      CUT_LCELL_UTIL::get_input_state(r.cell, state);
      ASSERT_NE(state, nullptr);
      move_terms(r.cell, row.moves);
      ASSERT_TRUE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(r.cell, state));
      EXPECT_EQ(functions(r), before);
    }
  }
}

TEST_F(CutLcellRotation, AdderExchangeOfAAndDNeedsAnF2FreeOfA) {
  // a moves to d, which F2 does not read: F2 must not depend on a.
  const uint64_t f0 = 0x6A5C, f2 = without(0x93E1, 0);
  CELL_RIG r = rig(k_dravon, {false, true, true, false}, consistent_masks(f0 | f2 << 32));
  const FUNCTIONS before = functions(r);
  std::unique_ptr<CUT_LCELL_UTIL::INPUT_STATE> state;
  CUT_LCELL_UTIL::get_input_state(r.cell, state);
  move_terms(r.cell, exchange(DB_DATA_A, DB_DATA_D));
  ASSERT_TRUE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(r.cell, state));
  EXPECT_EQ(functions(r), before);

  CELL_RIG bad = rig(k_dravon, {false, true, true, false}, consistent_masks(f0 | 0x93E1ull << 32));
  CUT_LCELL_UTIL::get_input_state(bad.cell, state);
  move_terms(bad.cell, exchange(DB_DATA_A, DB_DATA_D));
  EXPECT_EQ(
      internal_error_text([&] { CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(bad.cell, state); }),
      "Lcell comb adder F2 lutmask independency error");
}

// A term of a to c moved onto f, which only the second operand reads: F0 must not read the input the
// term left. With sharein as the second operand, a to d stay among a to d for the share mask, and
// F2 may read a term moved onto d.
TEST_F(CutLcellRotation, AdderMovesOntoTheSecondOperandsInput) {
  struct ROW {
    const char* what;
    bool shr;
    MOVES moves;
    uint64_t f0, f2;
    const char* error;  // null: the move is taken and every function kept
  };
  const uint64_t f0 = 0x6A5C, f2 = 0x93E1;
  const ROW rows[] = {
      {"a onto f, F0 free of a", false, exchange(DB_DATA_A, DB_DATA_F), without(f0, 0), f2, nullptr},
      {"a onto f, F0 reads a", false, exchange(DB_DATA_A, DB_DATA_F), f0, f2,
       "Lcell comb adder F0 lutmask independency error"},
      {"b onto f, F0 reads b", false, exchange(DB_DATA_B, DB_DATA_F), f0, f2,
       "Lcell comb adder F0 lutmask independency error"},
      {"shared: a onto d, F2 reads a", true, exchange(DB_DATA_A, DB_DATA_D), f0, f2, nullptr},
      {"shared: a onto f", true, exchange(DB_DATA_A, DB_DATA_F), without(f0, 0), f2,
       "Lcell comb with shareout has illegally swapped dataa"},
      {"shared: c onto f", true, exchange(DB_DATA_C, DB_DATA_F), without(f0, 2), f2,
       "Lcell comb with shareout has illegally swapped datac"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    CELL_RIG r =
        rig(k_dravon, {false, true, true, false}, consistent_masks(row.f0 | row.f2 << 32), false, row.shr);
    const FUNCTIONS before = functions(r);
    std::unique_ptr<CUT_LCELL_UTIL::INPUT_STATE> state;
    CUT_LCELL_UTIL::get_input_state(r.cell, state);
    move_terms(r.cell, row.moves);
    if (row.error == nullptr) {
      ASSERT_TRUE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(r.cell, state));
      EXPECT_EQ(functions(r), before);
    } else {
      EXPECT_EQ(internal_error_text(
                    [&] { CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(r.cell, state); }),
                row.error);
    }
  }
}

// A shared adder in extended mode takes its c and g terms exchanged: the share mask then reads the
// other half that e selects, so F2 becomes the old quarter 3; F0 stays, and quarters 1 and 3 are 0.
TEST_F(CutLcellRotation, ExtendedSharedAdderTakesCAndGExchanged) {
  const uint64_t value = 0x0123456789ABCDEFull, expected = 0x000001230000CDEFull;
  CELL_RIG r = rig(k_dravon, {false, true, true, true}, consistent_masks(value), true, true);
  std::unique_ptr<CUT_LCELL_UTIL::INPUT_STATE> state;
  CUT_LCELL_UTIL::get_input_state(r.cell, state);
  move_terms(r.cell, exchange(DB_DATA_C, DB_DATA_G));
  CDB_LUTMASK mask(6, value);
  ASSERT_TRUE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(r.cell, mask, state));
  EXPECT_EQ(mask.get_value(), expected);
  ASSERT_TRUE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(r.cell, state));
  EXPECT_EQ(stored_masks(r.cell), consistent_masks(expected));
}

// Positions no recorded term claims are given, in entry order, the lowest positions no recorded
// term moved to.
TEST_F(CutLcellRotation, UnrecordedEntriesTakeTheLowestFreePositions) {
  struct ROW {
    const char* what;
    CDB_ATOM_TYPE type;
    USED used;
    bool ext;
    std::vector<DB_INPUT_PORT_TYPE> recorded;  // the only terms the record holds
    MOVES moves;
    uint64_t expected;
  };
  const uint64_t value = 0x0123456789ABCDEFull;
  const USED comb{true, false, false, false}, adder{false, true, true, false};
  const MOVES ab_onto_cd{
      {DB_DATA_A, DB_DATA_C}, {DB_DATA_B, DB_DATA_D}, {DB_DATA_C, DB_DATA_A}, {DB_DATA_D, DB_DATA_B}};
  const ROW rows[] = {
      // The mapping is (2, 3, 0, 1, 4, 5).
      {"Dravon LUT, a and b onto c and d",
       k_dravon,
       comb,
       false,
       {DB_DATA_A, DB_DATA_B},
       ab_onto_cd,
       moved_inputs(value, 6, {2, 3, 0, 1, 4, 5})},
      {"Pelgar LUT, a and b onto c and d",
       k_pelgar,
       comb,
       false,
       {DB_DATA_A, DB_DATA_B},
       ab_onto_cd,
       moved_inputs(value, 6, {2, 3, 0, 1, 4, 5})},
      // F0 and F2 both follow; quarters 1 and 3 are 0.
      {"Dravon adder, a and b exchanged",
       k_dravon,
       adder,
       false,
       {DB_DATA_A, DB_DATA_B},
       exchange(DB_DATA_A, DB_DATA_B),
       moved_inputs(0xCDEF, 4, {1, 0, 2, 3}) | moved_inputs(0x4567, 4, {1, 0, 2, 3}) << 32},
      // The upper half (a, b, f, g, e) takes the mapping (0, 1, 3, 2, 4), the lower half none.
      {"Pelgar extended, f onto g",
       k_pelgar,
       comb,
       true,
       {DB_DATA_F},
       exchange(DB_DATA_F, DB_DATA_G),
       (value & 0xFFFFFFFFull) | moved_inputs(value >> 32, 5, {0, 1, 3, 2, 4}) << 32},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    CELL_RIG r = rig(row.type, row.used, consistent_masks(value), row.ext);
    std::vector<CDB_ATOM_ITERM*> recorded(row.type == k_dravon ? 7 : 8, nullptr);
    for (DB_INPUT_PORT_TYPE port : row.recorded)
      recorded[CDB_LCELL_COMB_VIEW::data_input_index(port)] = in(r.cell, port);
    std::unique_ptr<CUT_LCELL_UTIL::INPUT_STATE> state;
    CUT_LCELL_UTIL::get_input_state(r.cell, recorded, state);
    move_terms(r.cell, row.moves);
    CDB_LUTMASK mask(6, value);
    ASSERT_TRUE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(r.cell, mask, state));
    EXPECT_EQ(mask.get_value(), row.expected);
  }
}

TEST_F(CutLcellRotation, ForbiddenMovesStop) {
  struct ROW {
    CDB_ATOM_TYPE type;
    USED used;
    bool ext, shr;
    MOVES moves;
    std::string text;  // "%d" stands for the atom id
  };
  const USED comb{true, false, false, false}, adder{false, true, true, false};
  const ROW rows[] = {
      {k_dravon, comb, true, false, exchange(DB_DATA_C, DB_DATA_G),
       "C & G swap not allowed in extended LUT mode"},
      {k_dravon, comb, true, false, exchange(DB_DATA_C, DB_DATA_D),
       "An lcell comb in extended_lut mode has had its datac or datag inputs illegally rotated"},
      // g holds the old c, but c holds the old d, not the old g: moved, not exchanged.
      {k_dravon,
       comb,
       true,
       false,
       {{DB_DATA_C, DB_DATA_G}, {DB_DATA_G, DB_DATA_D}, {DB_DATA_D, DB_DATA_C}},
       "An lcell comb in extended_lut mode has had its datac or datag inputs illegally rotated"},
      {k_dravon, comb, true, false, exchange(DB_DATA_A, DB_DATA_E),
       "An lcell comb in extended_lut mode has had its datae input illegally rotated"},
      {k_dravon, comb, false, false, exchange(DB_DATA_A, DB_DATA_G), "i == datac"},
      {k_dravon, adder, false, false, exchange(DB_DATA_A, DB_DATA_E),
       "Lcell comb in adder mode has illegally swapped datae"},
      {k_dravon, adder, false, true, exchange(DB_DATA_D, DB_DATA_F),
       "Lcell comb which uses its adder has illegally swapped dataf (with datad in shared mode)"},
      {k_dravon, adder, true, true, exchange(DB_DATA_C, DB_DATA_D),
       "An lcell comb in extended_lut mode has had its datac or datag inputs illegally rotated"},
      {k_pelgar, comb, false, false, exchange(DB_DATA_A, DB_DATA_G),
       "Unexpected input rotation on lcell %d. DATA_G and DATA_H are not expected to be used when lcell is "
       "not in "
       "extended mode."},
      {k_pelgar, comb, true, false, exchange(DB_DATA_C, DB_DATA_F), "Illegal port rotation on atom #%d"},
      {k_pelgar, comb, true, false, exchange(DB_DATA_H, DB_DATA_A), "Illegal port rotation on atom #%d"},
      {k_pelgar, adder, false, false, exchange(DB_DATA_A, DB_DATA_E),
       "Atom #%d is using data inputs outside the DATA_A to DATA_D range"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.text);
    CELL_RIG r = rig(row.type, row.used, consistent_masks(0x0123456789ABCDEFull), row.ext, row.shr);
    std::unique_ptr<CUT_LCELL_UTIL::INPUT_STATE> state;
    CUT_LCELL_UTIL::get_input_state(r.cell, state);
    move_terms(r.cell, row.moves);
    std::string expected = row.text;
    if (const size_t at = expected.find("%d"); at != std::string::npos) {
      expected.replace(at, 2, std::to_string(r.cell->get_id()));
    }
    EXPECT_EQ(
        internal_error_text([&] { CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(r.cell, state); }),
        expected);
  }

  // The switch that relaxes the Pelgar adder's range check changes only the text.
  platform::cfg_set_override("cdb_atom_pelgar_skip_arithmetic_assert", "on");
  CELL_RIG p = rig(k_pelgar, adder, consistent_masks(0x0123456789ABCDEFull));
  std::unique_ptr<CUT_LCELL_UTIL::INPUT_STATE> state;
  CUT_LCELL_UTIL::get_input_state(p.cell, state);
  move_terms(p.cell, exchange(DB_DATA_A, DB_DATA_E));
  EXPECT_EQ(
      internal_error_text([&] { CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(p.cell, state); }),
      "unexpected code reached");
  platform::cfg_clear_override("cdb_atom_pelgar_skip_arithmetic_assert");
}

// A recorded term that now sits where the recomputation has no entry for it is answered false, with
// the masks as they were.
TEST_F(CutLcellRotation, TermsOutsideTheTablesAreRefused) {
  CELL_RIG r = rig(k_dravon, {true, false, false, false}, consistent_masks(0x0123456789ABCDEFull));
  std::unique_ptr<CUT_LCELL_UTIL::INPUT_STATE> state;
  CUT_LCELL_UTIL::get_input_state(r.cell, state);
  move_terms(r.cell, {{DB_DATA_B, DB_CARRY_IN}, {DB_CARRY_IN, DB_DATA_B}});
  const STORED_MASKS masks = stored_masks(r.cell);
  EXPECT_FALSE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(r.cell, state));
  EXPECT_EQ(stored_masks(r.cell), masks);
  CDB_LUTMASK mask(6, 0x0123456789ABCDEFull);
  EXPECT_FALSE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(r.cell, mask, state));
  EXPECT_EQ(mask.get_value(), 0x0123456789ABCDEFull);

  // The Pelgar adder has four places: an open a moved to e is passed over, the e term now on a has none.
  CELL_RIG p = rig(k_pelgar, {false, true, true, false}, consistent_masks(0x1234));
  for (DB_INPUT_PORT_TYPE port : {DB_DATA_A, DB_DATA_F, DB_DATA_G, DB_DATA_H})
    in(p.cell, port)->disconnect_from_source();
  CUT_LCELL_UTIL::get_input_state(p.cell, state);
  move_terms(p.cell, exchange(DB_DATA_A, DB_DATA_E));
  const STORED_MASKS pelgar_masks = stored_masks(p.cell);
  EXPECT_FALSE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(p.cell, state));
  EXPECT_EQ(stored_masks(p.cell), pelgar_masks);
}

TEST_F(CutLcellRotation, Records) {
  CELL_RIG dravon = rig(k_dravon, {true, false, false, false}, consistent_masks(0x0123456789ABCDEFull));
  CELL_RIG pelgar = rig(k_pelgar, {true, false, false, false}, consistent_masks(0x0123456789ABCDEFull));
  std::unique_ptr<CUT_LCELL_UTIL::INPUT_STATE> state;
  // Another atom: no record, and the update does nothing.
  CUT_LCELL_UTIL::get_input_state(b.ff("ff"), state);
  EXPECT_EQ(state, nullptr);
  EXPECT_TRUE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(dravon.cell, state));
  CDB_LUTMASK untouched(6, 0x0123456789ABCDEFull);
  EXPECT_TRUE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(dravon.cell, untouched, state));
  EXPECT_EQ(untouched.get_value(), 0x0123456789ABCDEFull);
  // A record of null terms leaves the mask alone.
  CUT_LCELL_UTIL::get_input_state(dravon.cell, std::vector<CDB_ATOM_ITERM*>(7, nullptr), state);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->get_state_type(), k_dravon);
  move_terms(dravon.cell, exchange(DB_DATA_A, DB_DATA_B));
  EXPECT_TRUE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(dravon.cell, state));
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(dravon.cell), 0x0123456789ABCDEFull);
  EXPECT_TRUE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(dravon.cell, untouched, state));
  EXPECT_EQ(untouched.get_value(), 0x0123456789ABCDEFull);
  // A record of one kind does not fit a cell of the other.
  CUT_LCELL_UTIL::get_input_state(dravon.cell, state);
  EXPECT_EQ(internal_error_text(
                [&] { CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(pelgar.cell, state); }),
            "CDB_ATOM_PELGAR_LCELL_COMB_ENUM == initial_state->get_state_type ()");
  EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::get_input_state(pelgar.cell, {nullptr}, state); }),
            "lcell_comb_state->m_iterms.size () == iterms.size ()");
  // The mask form transforms the caller's mask only: a and b exchanged.
  CUT_LCELL_UTIL::get_input_state(pelgar.cell, state);
  move_terms(pelgar.cell, exchange(DB_DATA_A, DB_DATA_B));
  CDB_LUTMASK mask(6, 0x0123456789ABCDEFull), expected = mask;
  expected.switch_inputs(0, 1);
  EXPECT_TRUE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(pelgar.cell, mask, state));
  EXPECT_EQ(mask, expected);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(pelgar.cell), 0x0123456789ABCDEFull);
  // A Pelgar mask keeps its input count.
  CDB_LUTMASK five(5, 0x89ABCDEFull);
  EXPECT_TRUE(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(pelgar.cell, five, state));
  EXPECT_EQ(five.get_num_inputs(), 5u);
  EXPECT_EQ(five.get_value(), moved_inputs(0x89ABCDEFull, 5, {1, 0, 2, 3, 4}));

  EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::update_lutmask_from_lutmask_map(dravon.cell); }),
            "CUT_LCELL_UTIL_ROTATION::update_lutmask_from_lutmask_map unexpectedly called");
  CUT_LCELL_UTIL::update_lutmask_from_lutmask_map(nullptr);
}

}  // namespace
