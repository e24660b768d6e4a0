// Tests of LUT masks as expressions: the printed expression is parsed back and evaluated for every
// input combination against the mask, and the shapes builders rely on are checked cell by cell.
#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "atomkit/eqn/cut_eqn_internal.h"
#include "cut_eqn_util.h"
#include "tests/atomkit/eqn/test_cut_eqn_eval.h"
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

// Runs `work` on a thread of its own: its caches start empty and go with it.
template <class WORK>
void on_fresh_thread(WORK&& work) {
  std::thread thread(std::forward<WORK>(work));
  thread.join();
}

// Converts `mask` into `eq`, emptied first: for loops of many conversions, where the equation's
// room is kept and nothing is printed.
void convert_into(const CDB_LUTMASK& mask, const std::vector<INPUT>& inputs, CDB_EQN_INFO& eq) {
  platform::cut_eqn::LUT_INPUTS gathered;
  for (const INPUT& input : inputs) {
    gathered.cells[gathered.size] = &input.cell;
    gathered.inverted[gathered.size] = input.inverted;
    gathered.global[gathered.size++] = input.global;
  }
  eq.clear();
  platform::cut_eqn::lutmask_to_eqn(mask, gathered, &eq);
}

// The expression and split input of `mask` over `inputs`, as one text.
std::string converted(const CDB_LUTMASK& mask, const std::vector<INPUT>& inputs) {
  CDB_EQN_INFO eq;
  return convert(mask, inputs, &eq) + " @" + std::to_string(cut_eqn_choose_split_input(mask));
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
  // Every input of a constant costs 0: the choice is input 0.
  EXPECT_EQ(cut_eqn_choose_split_input(CDB_LUTMASK::get_vcc_mask(3)), 0u);
  EXPECT_EQ(cut_eqn_choose_split_input(CDB_LUTMASK::get_gnd_mask(4)), 0u);
  EXPECT_EQ(cut_eqn_expansion_cost(a & b, 0), 2u);
  EXPECT_EQ(cut_eqn_expansion_cost(a & b & c, 2), 3u);
  EXPECT_TRUE(cut_eqn_is_xor_on_input(a ^ b, 1));
  EXPECT_FALSE(cut_eqn_is_xor_on_input(a & b, 1));
  EXPECT_TRUE(cut_eqn_has_gnd_cofactor(a & b, 0));
  EXPECT_FALSE(cut_eqn_has_gnd_cofactor(a ^ b, 0));
}

// What a run of conversions remembers (in a scope, or in the thread's own caches) changes no
// expression and no choice: different six-input masks (enough that the remembered choices outgrow
// their first room several times), each converted alone, then all of them outside a scope, in one
// scope twice (the second time from what was recorded) and in a scope within it, with inputs of
// every kind.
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
    for (const CDB_LUTMASK& mask : masks) texts.push_back(converted(mask, inputs));
    return texts;
  };
  // Each mask alone: on a thread of its own, which remembers nothing before it.
  std::vector<std::string> alone;
  for (const CDB_LUTMASK& mask : masks) on_fresh_thread([&] { alone.push_back(converted(mask, inputs)); });
  // One after another outside a scope, in the thread's own caches (which start again meanwhile).
  EXPECT_TRUE(convert_all() == alone);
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

// A record holds its step count in two bytes, low byte first: one of the longest expansions of a
// six-input mask (238 cells; a hill-climbing search over some 20,000 masks found none longer, so
// no mask reaches the count's second byte), recorded and then replayed, comes back whole, as it
// expands on a thread that remembers nothing.
TEST(CutEqnLutmask, TheLongestExpansionsReplayWhole) {
  const std::vector<INPUT> inputs = named_inputs(6);
  const CDB_LUTMASK longest(6, 0x128e1d6f7918e572);
  std::vector<std::string> alone;
  on_fresh_thread([&] {
    CDB_EQN_INFO eq;
    convert_into(longest, inputs, eq);
    alone = cell_texts(eq);
  });
  ASSERT_GT(alone.size(), 200u);
  const CUT_EQN_CACHE_SCOPE scope;
  CDB_EQN_INFO recorded, replayed;
  convert_into(longest, inputs, recorded);
  convert_into(longest, inputs, replayed);
  EXPECT_EQ(cell_texts(recorded), alone);
  EXPECT_EQ(cell_texts(replayed), alone);
  expect_expression_equals_mask(longest, inputs);
}

// Conversions outside a scope remember their work in the thread's own small caches: whatever they
// hold (nothing yet, the same masks, many other masks since they started again) and inside a scope,
// each mask converts as it does first on a thread of its own.
TEST(CutEqnLutmask, ThreadCachesChangeNoExpression) {
  auto in = [](unsigned n, unsigned i) { return ~CDB_LUTMASK::imask(n, i); };
  std::mt19937_64 random(11);
  struct CASE {
    const char* what;
    CDB_LUTMASK mask;
  };
  std::vector<CASE> cases = {
      {"and of six", in(6, 0) & in(6, 1) & in(6, 2) & in(6, 3) & in(6, 4) & in(6, 5)},
      {"xor of six", in(6, 0) ^ in(6, 1) ^ in(6, 2) ^ in(6, 3) ^ in(6, 4) ^ in(6, 5)},
      {"four-way mux", (~in(6, 4) & ~in(6, 5) & in(6, 0)) | (in(6, 4) & ~in(6, 5) & in(6, 1)) |
                           (~in(6, 4) & in(6, 5) & in(6, 2)) | (in(6, 4) & in(6, 5) & in(6, 3))},
      {"sum and carry in", (in(5, 0) ^ in(5, 1) ^ in(5, 2)) | (in(5, 3) & in(5, 4))},
      {"majority of three and two more",
       ((in(5, 0) & in(5, 1)) | (in(5, 1) & in(5, 2)) | (in(5, 0) & in(5, 2))) ^ in(5, 4)},
      {"or of four", in(4, 0) | in(4, 1) | in(4, 2) | in(4, 3)},
      {"xor of two", in(2, 0) ^ in(2, 1)},
  };
  for (unsigned n : {5u, 6u, 6u, 6u}) {
    const CDB_LUTMASK mask(n, n == 6 ? random() : random() & 0xFFFFFFFFu);
    if (!mask.is_vcc() && !mask.is_gnd()) cases.push_back({"random", mask});
  }
  // Inputs of every kind: plain, tied, inverted, global.
  auto inputs_for = [](unsigned n) {
    std::vector<INPUT> inputs;
    const char* names[] = {"a", "VCC", "c", "GND", "e", "f"};
    for (unsigned k = 0; k < n; ++k) inputs.push_back({CDB_EQN_CELL(names[k]), k == 2 || k == 3, k == 4});
    return inputs;
  };
  std::vector<std::string> first;
  for (const CASE& c : cases) {
    on_fresh_thread([&] { first.push_back(converted(c.mask, inputs_for(c.mask.get_num_inputs()))); });
  }
  on_fresh_thread([&] {
    auto convert_all = [&] {
      std::vector<std::string> texts;
      for (const CASE& c : cases) texts.push_back(converted(c.mask, inputs_for(c.mask.get_num_inputs())));
      return texts;
    };
    EXPECT_EQ(convert_all(), first) << "converted one after another";
    EXPECT_EQ(convert_all(), first) << "met again";
    // Other masks, until the split choices have started again.
    const std::vector<INPUT> four = named_inputs(4);
    CDB_EQN_INFO eq;
    std::size_t before = platform::cut_eqn::thread_cache_usage().choices;
    for (uint64_t value = 1; platform::cut_eqn::thread_cache_usage().choices >= before; ++value) {
      before = platform::cut_eqn::thread_cache_usage().choices;
      const CDB_LUTMASK mask(4, value * 0x9E37u & 0xFFFFu);
      if (!mask.is_vcc() && !mask.is_gnd()) convert_into(mask, four, eq);
    }
    EXPECT_EQ(convert_all(), first) << "after the caches started again";
    {
      const CUT_EQN_CACHE_SCOPE scope;
      EXPECT_EQ(convert_all(), first) << "in a scope";
    }
  });
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].what);
    expect_expression_equals_mask(cases[k].mask, inputs_for(cases[k].mask.get_num_inputs()));
  }
}

// A thread's own caches hold at most their room, however many distinct masks it converts: each
// table starts again when full. A scope's conversions leave them as they are, and they go with
// the thread.
TEST(CutEqnLutmask, ThreadCachesStayWithinTheirRoomAndGoWithTheThread) {
  using platform::cut_eqn::THREAD_CACHE_USAGE;
  using platform::cut_eqn::thread_cache_usage;
  const std::size_t threads_before = thread_cache_usage().threads;
  on_fresh_thread([&] {
    // Nothing before the thread's first conversion.
    const THREAD_CACHE_USAGE fresh = thread_cache_usage();
    EXPECT_EQ(fresh.choices, 0u);
    EXPECT_EQ(fresh.expansions, 0u);
    EXPECT_EQ(fresh.steps, 0u);
    EXPECT_EQ(fresh.bytes, 0u);
    EXPECT_EQ(fresh.threads, threads_before);
    THREAD_CACHE_USAGE most;
    THREAD_CACHE_USAGE last;
    unsigned restarts[3] = {0, 0, 0};
    CDB_EQN_INFO eq;
    auto convert_and_watch = [&](const CDB_LUTMASK& mask, const std::vector<INPUT>& inputs) {
      if (mask.is_vcc() || mask.is_gnd()) return;
      convert_into(mask, inputs, eq);
      const THREAD_CACHE_USAGE now = thread_cache_usage();
      // Which limit made the record start again: its expansions, or their steps.
      restarts[0] += now.choices < last.choices;
      const bool record_restarted = now.expansions < last.expansions;
      restarts[1] += record_restarted && last.expansions == platform::cut_eqn::k_thread_cache_expansions;
      restarts[2] += record_restarted && last.expansions < platform::cut_eqn::k_thread_cache_expansions;
      most.choices = std::max(most.choices, now.choices);
      most.expansions = std::max(most.expansions, now.expansions);
      most.steps = std::max(most.steps, now.steps);
      most.bytes = std::max(most.bytes, now.bytes);
      last = now;
    };
    // Inputs of `pattern`, in base 4 per input: plain, tied to VCC, tied to GND, inverted.
    auto inputs_of = [](unsigned n, unsigned pattern) {
      std::vector<INPUT> inputs = named_inputs(n);
      for (INPUT& input : inputs) {
        const unsigned kind = pattern % 4;
        pattern /= 4;
        if (kind == 1) input.cell = CDB_EQN_CELL("VCC");
        if (kind == 2) input.cell = CDB_EQN_CELL("GND");
        input.inverted = kind == 3;
      }
      return inputs;
    };
    // Every mask of two and three inputs over every pattern: more short expansions than the
    // record holds.
    for (unsigned n = 2; n <= 3; ++n) {
      for (unsigned pattern = 0; pattern < (1u << (2 * n)); ++pattern) {
        for (uint64_t value = 1; value + 1 < (uint64_t{1} << (1u << n)); ++value)
          convert_and_watch(CDB_LUTMASK(n, value), inputs_of(n, pattern));
      }
    }
    // A few six-input masks over many patterns: long expansions, until their steps outgrow the
    // record.
    std::mt19937_64 random(3);
    const CDB_LUTMASK wide[] = {CDB_LUTMASK(6, random()), CDB_LUTMASK(6, random()), CDB_LUTMASK(6, random())};
    for (unsigned round = 0; round < 3 * 4096 && restarts[2] == 0; ++round) {
      convert_and_watch(wide[round % 3], inputs_of(6, round / 3));
    }
    // Distinct four-input masks, until their split choices outgrow the table.
    for (uint64_t value = 1; value < 0xFFFF && restarts[0] == 0; ++value) {
      convert_and_watch(CDB_LUTMASK(4, value * 40503u & 0xFFFFu), named_inputs(4));
    }
    EXPECT_LE(most.choices, platform::cut_eqn::k_thread_cache_choices);
    EXPECT_LE(most.expansions, platform::cut_eqn::k_thread_cache_expansions);
    EXPECT_LE(most.steps, platform::cut_eqn::k_thread_cache_steps);
    EXPECT_LE(most.bytes, platform::cut_eqn::k_thread_cache_bytes);
    // Every limit was reached.
    EXPECT_GT(restarts[0], 0u);
    EXPECT_GT(restarts[1], 0u);
    EXPECT_GT(restarts[2], 0u);
    // A scope's conversions leave the thread's caches alone.
    {
      const CUT_EQN_CACHE_SCOPE scope;
      for (unsigned round = 0; round < 20; ++round)
        converted(CDB_LUTMASK(5, random() & 0xFFFFFFFFu), named_inputs(5));
      const THREAD_CACHE_USAGE now = thread_cache_usage();
      EXPECT_EQ(now.choices, last.choices);
      EXPECT_EQ(now.expansions, last.expansions);
      EXPECT_EQ(now.steps, last.steps);
    }
    EXPECT_EQ(thread_cache_usage().threads, threads_before + 1);
  });
  EXPECT_EQ(thread_cache_usage().threads, threads_before);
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
  // The marks' lists have one entry per input too.
  EXPECT_EQ(internal_error_text([&] {
              cut_eqn_lutmask_to_eqn(CDB_LUTMASK(2, 8), {&a, &b}, {false}, {false, false}, &eq);
            }),
            "domain.size() == lut_mask.get_num_inputs()");
  EXPECT_EQ(internal_error_text([&] {
              cut_eqn_lutmask_to_eqn(CDB_LUTMASK(2, 8), {&a, &b}, {false, false}, {false}, &eq);
            }),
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
