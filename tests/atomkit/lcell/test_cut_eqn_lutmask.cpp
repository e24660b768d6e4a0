// Tests of LUT masks as expressions: the printed expression is parsed back and evaluated for every
// input combination against the mask, and the shapes builders rely on are checked cell by cell.
#include <cctype>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cut_eqn_util.h"
#include "tests/atomkit/lcell/test_cut_eqn_eval.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"

namespace {

using namespace cut_lc_test;

// One input of a conversion: its cell, and the inversion and global marks.
struct INPUT {
  CDB_EQN_CELL cell;
  bool inverted = false;
  bool global = false;
};

std::string convert(const CDB_LUTMASK& mask, const std::vector<INPUT>& inputs, CDB_EQN_INFO* eq) {
  std::vector<const CDB_EQN_CELL*> cells;
  std::vector<bool> inverted;
  std::vector<bool> global;
  for (const INPUT& input : inputs) {
    cells.push_back(&input.cell);
    inverted.push_back(input.inverted);
    global.push_back(input.global);
  }
  cut_eqn_lutmask_to_eqn(mask, cells, inverted, global, eq);
  return eq->to_string();
}

// Every combination of the named inputs: the mask, read through the literals the inputs stand for
// (a constant cell is fixed, an inverted input reads complemented), must equal the expression.
void expect_expression_equals_mask(const CDB_LUTMASK& mask, const std::vector<INPUT>& inputs) {
  CDB_EQN_INFO eq;
  const std::string text = convert(mask, inputs, &eq);
  const unsigned n = mask.get_num_inputs();
  for (unsigned names = 0; names < (1u << n); ++names) {
    std::map<std::string, bool> values;
    unsigned index = 0;
    for (unsigned k = 0; k < n; ++k) {
      const std::string& cell_text = inputs[k].cell.get_string();
      bool level = (names >> k) & 1u;
      if (cell_text == "VCC") level = true;
      if (cell_text == "GND") level = false;
      values[cell_text] = level;
      if (level != inputs[k].inverted) index |= 1u << k;
    }
    const bool want = (mask.get_value() >> index) & 1u;
    bool got = false;
    try {
      got = eval_expression(text, values);
    } catch (const std::runtime_error& error) {
      FAIL() << error.what() << " for mask " << mask;
    }
    ASSERT_EQ(got, want) << "mask " << mask << " reads \"" << text << "\" at combination " << names;
  }
}

std::vector<INPUT> named_inputs(unsigned n) {
  std::vector<INPUT> inputs;
  for (unsigned k = 0; k < n; ++k)
    inputs.push_back({CDB_EQN_CELL(std::string(1, static_cast<char>('a' + k)))});
  return inputs;
}

std::vector<std::string> cell_texts(const CDB_EQN_INFO& eq) {
  std::vector<std::string> texts;
  for (const CDB_EQN_CELL& cell : eq) texts.push_back(cell.to_string());
  return texts;
}

TEST(CutEqnLutmask, ShapesPrintAsTheirCells) {
  const CDB_LUTMASK a = ~CDB_LUTMASK::imask(2, 0);
  const CDB_LUTMASK b = ~CDB_LUTMASK::imask(2, 1);
  struct CASE {
    const char* what;
    CDB_LUTMASK mask;
    std::vector<std::string> cells;
  };
  const CASE cases[] = {
      {"and", a & b, {"(", "a", " & ", "b", ")"}},
      {"or", a | b, {"(", "a", ")", " # ", "(", "b", ")"}},
      {"xor", a ^ b, {"a", " $ ", "(", "b", ")"}},
      {"and not", a & ~b, {"(", "a", " & ", "!", "b", ")"}},
      {"not (one input)", CDB_LUTMASK::imask(1, 0), {"!", "a"}},
      {"identity (one input)", ~CDB_LUTMASK::imask(1, 0), {"a"}},
      // Input 0 costs as much as input 1 and wins the tie, but the function ignores it.
      {"only b", b, {"(", "b", ")"}},
      {"nor", ~(a | b), {"(", "!", "a", " & ", "!", "b", ")"}},
  };
  for (const CASE& c : cases) {
    CDB_EQN_INFO eq;
    convert(c.mask, named_inputs(c.mask.get_num_inputs()), &eq);
    EXPECT_EQ(cell_texts(eq), c.cells) << c.what;
  }
}

TEST(CutEqnLutmask, LiteralsFollowMarksAndConstants) {
  const CDB_LUTMASK id = ~CDB_LUTMASK::imask(1, 0);
  const CDB_LUTMASK inv = CDB_LUTMASK::imask(1, 0);
  struct CASE {
    const char* what;
    CDB_LUTMASK mask;
    INPUT input;
    const char* text;
  };
  const CASE cases[] = {
      {"identity", id, {CDB_EQN_CELL("a")}, "a"},
      {"identity of an inverted input", id, {CDB_EQN_CELL("a"), true}, "!a"},
      {"complement", inv, {CDB_EQN_CELL("a")}, "!a"},
      {"complement of an inverted input", inv, {CDB_EQN_CELL("a"), true}, "a"},
      {"global", id, {CDB_EQN_CELL("a"), false, true}, "GLOBAL(a)"},
      {"complement of a global", inv, {CDB_EQN_CELL("a"), false, true}, "!GLOBAL(a)"},
      {"complement of VCC", inv, {CDB_EQN_CELL("VCC")}, "GND"},
      {"complement of GND", inv, {CDB_EQN_CELL("GND")}, "VCC"},
      {"complement of an inverted VCC", inv, {CDB_EQN_CELL("VCC"), true}, "VCC"},
      {"identity of an inverted GND", id, {CDB_EQN_CELL("GND"), true}, "VCC"},
  };
  for (const CASE& c : cases) {
    CDB_EQN_INFO eq;
    EXPECT_EQ(convert(c.mask, {c.input}, &eq), c.text) << c.what;
  }
}

TEST(CutEqnLutmask, EveryMaskOfUpToThreeInputsReadsBack) {
  for (unsigned n = 1; n <= 3; ++n) {
    const uint64_t count = uint64_t{1} << (1u << n);
    for (uint64_t value = 1; value + 1 < count; ++value) {
      expect_expression_equals_mask(CDB_LUTMASK(n, value), named_inputs(n));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(CutEqnLutmask, WideMasksWithMarksAndConstantInputsReadBack) {
  std::mt19937_64 random(25);
  for (unsigned round = 0; round < 600; ++round) {
    const unsigned n = 2 + round % 5;
    uint64_t value = random();
    if (n < 6) value &= (uint64_t{1} << (1u << n)) - 1;
    const CDB_LUTMASK mask(n, value);
    if (mask.is_vcc() || mask.is_gnd()) continue;
    std::vector<INPUT> inputs = named_inputs(n);
    const uint64_t marks = random();
    for (unsigned k = 0; k < n; ++k) {
      inputs[k].inverted = (marks >> k) & 1u;
      inputs[k].global = (marks >> (8 + k)) & 1u;
      // Some inputs are tied to a constant: the expression folds them.
      const unsigned tie = (marks >> (16 + 2 * k)) & 3u;
      if (tie == 1) inputs[k].cell = CDB_EQN_CELL("VCC");
      if (tie == 2) inputs[k].cell = CDB_EQN_CELL("GND");
    }
    expect_expression_equals_mask(mask, inputs);
    if (HasFatalFailure()) return;
  }
}

// A mask meets many different inputs, and the same inputs many masks: whatever was expanded
// before, each expression is the mask over the inputs of its own call (names, marks and ties).
TEST(CutEqnLutmask, MasksMetAgainWithOtherInputsReadBack) {
  enum KIND : unsigned { PLAIN, INVERTED, GLOBAL, TIED_VCC, TIED_GND, INVERTED_GND, KINDS };
  // One run of conversions, so that a mask met again is replayed from what was recorded.
  const CUT_EQN_CACHE_SCOPE remembered;
  unsigned round = 0;
  for (unsigned n = 2; n <= 3; ++n) {
    unsigned patterns = 1;
    for (unsigned k = 0; k < n; ++k) patterns *= KINDS;
    const uint64_t count = uint64_t{1} << (1u << n);
    // Every mask meets several input patterns in a row: all of them for two inputs, a spread of
    // them for three.
    const unsigned per_mask = n == 2 ? patterns : 6;
    for (uint64_t value = 1; value + 1 < count; ++value) {
      for (unsigned j = 0; j < per_mask; ++j) {
        const unsigned pattern = n == 2 ? j : static_cast<unsigned>((value * 37 + j * 41) % patterns);
        std::vector<INPUT> inputs;
        unsigned rest = pattern;
        for (unsigned k = 0; k < n; ++k, rest /= KINDS) {
          const unsigned kind = rest % KINDS;
          // Names differ from call to call, so that a stale input shows.
          INPUT input{CDB_EQN_CELL("i" + std::to_string(round % 7) + "_" + std::to_string(k))};
          if (kind == TIED_VCC) input.cell = CDB_EQN_CELL("VCC");
          if (kind == TIED_GND || kind == INVERTED_GND) input.cell = CDB_EQN_CELL("GND");
          input.inverted = kind == INVERTED || kind == INVERTED_GND;
          input.global = kind == GLOBAL;
          inputs.push_back(input);
        }
        ++round;
        expect_expression_equals_mask(CDB_LUTMASK(n, value), inputs);
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(CutEqnLutmask, ReferencesToNetlistOutputsPrintTheirNames) {
  NETLIST_BUILDER b{"top"};
  CDB_ATOM_NODE* x = cell(b, "x");
  CDB_ATOM_NODE* y = cell(b, "y");
  const CDB_EQN_CELL cx(out(x, DB_COMB_OUT), "x");
  const CDB_EQN_CELL cy(out(y, DB_COMB_OUT), "y");
  const CDB_LUTMASK mask = ~CDB_LUTMASK::imask(2, 0) & CDB_LUTMASK::imask(2, 1);
  CDB_EQN_INFO eq;
  cut_eqn_lutmask_to_eqn(mask, {&cx, &cy}, {false, false}, {false, true}, &eq);
  EXPECT_EQ(eq.to_string(), "(x & !GLOBAL(y))");
  ASSERT_EQ(eq.size(), 6u);
  EXPECT_EQ(std::next(eq.begin())->get_ptr<CDB_ATOM_OTERM>(), out(x, DB_COMB_OUT));
}

TEST(CutEqnLutmask, SplitInputIsTheCheapestWithTheLowestIndexOnTies) {
  const CDB_LUTMASK a = ~CDB_LUTMASK::imask(3, 0);
  const CDB_LUTMASK b = ~CDB_LUTMASK::imask(3, 1);
  const CDB_LUTMASK c = ~CDB_LUTMASK::imask(3, 2);
  struct CASE {
    const char* what;
    CDB_LUTMASK mask;
    unsigned split;
  };
  const CASE cases[] = {
      {"and of three: all equal", a & b & c, 0},
      // c alone: inputs a and b cost as much as c (they are skipped, not split), so a wins.
      {"only c", c, 0},
      // c decides alone when it is 1: it is cheaper to split than a or b.
      {"a & b # c", (a & b) | c, 2},
      {"mux by c", (c & a) | (~c & b), 2},
  };
  for (const CASE& k : cases) EXPECT_EQ(cut_eqn_choose_split_input(k.mask), k.split) << k.what;
  EXPECT_EQ(cut_eqn_expansion_cost(a & b, 0), 2u);
  EXPECT_EQ(cut_eqn_expansion_cost(a & b & c, 2), 3u);
  EXPECT_TRUE(cut_eqn_is_xor_on_input(a ^ b, 1));
  EXPECT_FALSE(cut_eqn_is_xor_on_input(a & b, 1));
  EXPECT_TRUE(cut_eqn_has_gnd_cofactor(a & b, 0));
  EXPECT_FALSE(cut_eqn_has_gnd_cofactor(a ^ b, 0));
}

// What a run of conversions remembers (in a scope) changes no expression and no choice: different
// six-input masks (enough that the remembered choices outgrow their first room several times),
// each converted alone, then all of them in one scope twice (the second time from what was
// recorded) and in a scope within it, with inputs of every kind.
TEST(CutEqnLutmask, RememberedWorkChangesNoExpression) {
  std::mt19937_64 random(7);
  std::vector<CDB_LUTMASK> masks;
  while (masks.size() < 300) {
    const CDB_LUTMASK mask(6, random());
    if (!mask.is_vcc() && !mask.is_gnd()) masks.push_back(mask);
  }
  std::vector<INPUT> inputs;
  for (const char* name : {"a", "VCC", "c", "GND", "e", "f"}) inputs.push_back({CDB_EQN_CELL(name), false, false});
  inputs[2].inverted = true;
  inputs[3].inverted = true;
  inputs[4].global = true;
  auto convert_all = [&] {
    std::vector<std::string> texts;
    for (const CDB_LUTMASK& mask : masks) {
      CDB_EQN_INFO eq;
      texts.push_back(convert(mask, inputs, &eq) + " @" + std::to_string(cut_eqn_choose_split_input(mask)));
    }
    return texts;
  };
  const std::vector<std::string> alone = convert_all();
  {
    const CUT_EQN_CACHE_SCOPE scope;
    EXPECT_TRUE(convert_all() == alone);
    EXPECT_TRUE(convert_all() == alone);
    {
      const CUT_EQN_CACHE_SCOPE inner;
      EXPECT_TRUE(convert_all() == alone);
    }
    EXPECT_TRUE(convert_all() == alone);
  }
  for (std::size_t k : {std::size_t{0}, masks.size() / 2, masks.size() - 1}) {
    SCOPED_TRACE(k);
    expect_expression_equals_mask(masks[k], inputs);
  }
}

TEST(CutEqnLutmask, DroppingUnusedInputsKeepsTheFunctionOfTheRest) {
  // f = b AND NOT d over a, b, c, d.
  const CDB_LUTMASK f = ~CDB_LUTMASK::imask(4, 1) & CDB_LUTMASK::imask(4, 3);
  CDB_LUTMASK reduced = f;
  std::vector<uint8_t> flags;
  cut_eqn_drop_unused_lut_inputs(reduced, flags);
  EXPECT_EQ(flags, (std::vector<uint8_t>{0, 1, 0, 1}));
  EXPECT_EQ(reduced, ~CDB_LUTMASK::imask(2, 0) & CDB_LUTMASK::imask(2, 1));

  CDB_LUTMASK constant = CDB_LUTMASK::get_vcc_mask(3);
  cut_eqn_drop_unused_lut_inputs(constant, flags);
  EXPECT_EQ(flags, (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(constant.get_num_inputs(), 0u);
}

TEST(CutEqnLutmask, BadArgumentsAreInternalErrors) {
  CDB_LUTMASK none;
  std::vector<uint8_t> flags;
  EXPECT_EQ(internal_error_text([&] { cut_eqn_drop_unused_lut_inputs(none, flags); }), "num_inputs>=1");
  CDB_EQN_INFO eq;
  const CDB_EQN_CELL a("a");
  const CDB_EQN_CELL b("b");
  EXPECT_EQ(internal_error_text([&] { cut_eqn_lutmask_to_eqn(CDB_LUTMASK(1, 2), {}, {}, {}, &eq); }),
            "domain.size()>0");
  EXPECT_EQ(
      internal_error_text([&] { cut_eqn_lutmask_to_eqn(CDB_LUTMASK(2, 8), {&a}, {false}, {false}, &eq); }),
      "domain.size() == lut_mask.get_num_inputs()");
  EXPECT_EQ(internal_error_text(
                [&] { cut_eqn_lutmask_to_eqn(CDB_LUTMASK(1, 2), {nullptr}, {false}, {false}, &eq); }),
            "in_cell != 0");
  const CDB_EQN_CELL fin = CDB_EQN_CELL::make_fin();
  EXPECT_EQ(
      internal_error_text([&] { cut_eqn_lutmask_to_eqn(CDB_LUTMASK(1, 2), {&fin}, {false}, {false}, &eq); }),
      "cell_mode != CDB_EQN_CELL::FIN");
  EXPECT_EQ(
      internal_error_text([&] {
        cut_eqn_lutmask_to_eqn(CDB_LUTMASK::get_vcc_mask(2), {&a, &b}, {false, false}, {false, false}, &eq);
      }),
      "!lut_mask.is_vcc()");
  EXPECT_EQ(
      internal_error_text([&] {
        cut_eqn_lutmask_to_eqn(CDB_LUTMASK::get_gnd_mask(2), {&a, &b}, {false, false}, {false, false}, &eq);
      }),
      "!lut_mask.is_gnd()");
}

}  // namespace
