// CDB_LUTMASK checked against a truth-table oracle: every mask of up to 3 inputs and a fixed random
// sample of 4- to 6-input masks, plus the fixed values, texts and range errors callers rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_lutmask.h"
#include "tests/support/internal_errors.h"

namespace {

// ---- The oracle: a function as one bool per input combination (entry b: input k is bit k of b). ----

struct TT {
  // The table has one entry per input combination, 2 to the power n in all, so a function of no
  // inputs still has one entry.
  unsigned n = 0;
  std::vector<bool> out;
};

// The position k must be below 32, the width of b; a larger shift would be undefined.
bool bit(unsigned b, unsigned k) {
  return ((b >> k) & 1u) != 0;
}

// Takes entry b from bit b of the mask's value. For CDB_LUTMASK(2, 0x8) only entry 3 is true,
// which is the AND of two inputs. The oracle thus relies on get_value and get_num_inputs, which
// the fixed-value tests check separately.
TT tt_of(const CDB_LUTMASK& m) {
  TT t{m.get_num_inputs(), std::vector<bool>(1u << m.get_num_inputs())};
  for (unsigned b = 0; b < t.out.size(); ++b) t.out[b] = ((m.get_value() >> b) & 1u) != 0;
  return t;
}

// Built entry by entry, so the value never has bits above the table: the canonical form.
CDB_LUTMASK mask_of(const TT& t) {
  // The value is 64 bits wide and the shifted one below is unsigned long long, because b reaches
  // 63 for six inputs.
  std::uint64_t v = 0;
  for (unsigned b = 0; b < t.out.size(); ++b)
    if (t.out[b]) v |= 1ull << b;
  return CDB_LUTMASK(t.n, v);
}

// Builds the table by calling f once for each entry number, so each expected result can be written
// as a rule that says what entry b holds.
TT tabulate(unsigned n, const std::function<bool(unsigned)>& f) {
  TT t{n, std::vector<bool>(1u << n)};
  for (unsigned b = 0; b < t.out.size(); ++b) t.out[b] = f(b);
  return t;
}

// The cofactor with input i held at v, input i removed.
TT cofactor(const TT& t, unsigned i, bool v) {
  // Each entry number c of the smaller table is opened at position i to let v in: bits below i
  // stay, the others move up by one. With i = 1 and c = 2, low is 0 and high is 1, so entry 4 + 2v
  // is read. The table needs at least one input, since the width drops by one.
  return tabulate(t.n - 1, [&](unsigned c) {
    const unsigned low = c & ((1u << i) - 1);
    const unsigned high = c >> i;
    return t.out[low | (unsigned(v) << i) | (high << (i + 1))];
  });
}

// An input matters if some pair of entries that differ only in that input hold different values.
bool depends_on(const TT& t, unsigned i) {
  for (unsigned b = 0; b < t.out.size(); ++b)
    if (t.out[b] != t.out[b ^ (1u << i)]) return true;
  return false;
}

// Looks at each pair once, from the entry where input i is 0 to its partner where it is 1. For AND
// (0x8) and input 0 the pairs read 0 to 0 and 0 to 1, so the function only rises and is positive.
// For XOR (0x6) one pair rises and the other falls, which gives UNKNOWN.
CDB_UNATENESS_ENUM unateness(const TT& t, unsigned i) {
  bool rises = false, falls = false;
  for (unsigned b = 0; b < t.out.size(); ++b) {
    if (bit(b, i)) continue;
    const bool lo = t.out[b], hi = t.out[b | (1u << i)];
    rises |= !lo && hi;
    falls |= lo && !hi;
  }
  if (!rises && !falls) return CDB_UNATENESS_NO_DEPENDENCY;
  if (!falls) return CDB_UNATENESS_POSITIVE;
  if (!rises) return CDB_UNATENESS_NEGATIVE;
  return CDB_UNATENESS_UNKNOWN;
}

// ---- The masks under test. ----

std::uint64_t width_bits(unsigned n) {
  // Six inputs need their own case, since the general formula would shift a 64-bit value by 64,
  // which is undefined. For n = 2 it gives (1 << 4) - 1 = 0xF.
  return n == 6 ? ~0ull : (1ull << (1u << n)) - 1;
}

// Every mask of 0 to 3 inputs.
std::vector<CDB_LUTMASK> small_masks() {
  // Gives 2 + 4 + 16 + 256 = 278 masks, the two constants of the zero-input mask among them.
  std::vector<CDB_LUTMASK> masks;
  for (unsigned n = 0; n <= 3; ++n)
    for (std::uint64_t v = 0; v <= width_bits(n); ++v) masks.emplace_back(n, v);
  return masks;
}

// A fixed sample of 4- to 6-input masks: random ones, and random ones made blind to a random set of
// inputs (random tables almost always use every input, which would leave the independent paths
// untested), plus constants and wires.
std::vector<CDB_LUTMASK> large_masks() {
  // The C++ standard fixes the output sequence of this generator for a given seed, so the sample
  // is the same on every run and platform. Adding or removing a draw changes all the masks after
  // it.
  std::mt19937_64 rng(0x5eed1234u);
  std::vector<CDB_LUTMASK> masks;
  for (unsigned k = 0; k < 300; ++k) {
    const unsigned n = 4 + static_cast<unsigned>(rng() % 3);
    const CDB_LUTMASK m(n, rng() & width_bits(n));
    masks.push_back(m);
    // Each set bit names an input to ignore. Clearing those bits in b makes entries that differ
    // only there read the same source entry: with blind = 3, entries 4 to 7 all read entry 4.
    const unsigned blind = static_cast<unsigned>(rng()) & ((1u << n) - 1);
    const TT t = tt_of(m);
    masks.push_back(mask_of(tabulate(n, [&](unsigned b) { return t.out[b & ~blind]; })));
  }
  for (unsigned n = 4; n <= 6; ++n) {
    masks.push_back(CDB_LUTMASK::get_gnd_mask(n));
    masks.push_back(CDB_LUTMASK::get_vcc_mask(n));
    for (unsigned i = 0; i < n; ++i) {
      // The first mask is true where input i is 0 and the second where it is 1, so wires of both
      // polarities are in the sample.
      masks.push_back(CDB_LUTMASK::imask(n, i));
      masks.push_back(~CDB_LUTMASK::imask(n, i));
    }
  }
  return masks;
}

std::vector<CDB_LUTMASK> all_masks() {
  // Every test that loops over this list also meets zero-input masks, for which its loops over the
  // inputs do not run at all.
  std::vector<CDB_LUTMASK> masks = small_masks();
  const std::vector<CDB_LUTMASK> large = large_masks();
  masks.insert(masks.end(), large.begin(), large.end());
  return masks;
}

// Every permutation of n positions when n is small, else a few fixed random ones and the reversal.
std::vector<std::vector<CDB_LUTMASK::INPUT_ID>> mappings(unsigned n, std::mt19937_64& rng) {
  std::vector<CDB_LUTMASK::INPUT_ID> p(n);
  std::iota(p.begin(), p.end(), 0u);
  std::vector<std::vector<CDB_LUTMASK::INPUT_ID>> maps;
  // next_permutation reaches every ordering only when it starts from the sorted one, which the
  // identity filled in above is. For n = 0 the loop body still runs once and yields the single
  // empty mapping.
  if (n <= 3) {
    do maps.push_back(p);
    while (std::next_permutation(p.begin(), p.end()));
    return maps;
  }
  // Taken while p is still in order, before the shuffles below disturb it.
  std::vector<CDB_LUTMASK::INPUT_ID> reversed(p.rbegin(), p.rend());
  maps.push_back(reversed);
  for (int k = 0; k < 3; ++k) {
    // How shuffle draws from the generator is left to the standard library, so these mappings may
    // differ between toolchains, though they repeat with any one of them.
    std::shuffle(p.begin(), p.end(), rng);
    maps.push_back(p);
  }
  return maps;
}

// The source name is checked so that an error raised by some other component does not pass for a
// range check of the mask class.
template <class F>
void expect_internal_error(F&& f, const std::string& what) {
  SCOPED_TRACE(what);
  if (const auto e = platform::test::internal_error_of(f)) {
    EXPECT_EQ(e->module(), "CDB");
    EXPECT_EQ(e->source(), "cdb_lutmask");
  }
}

// ---- Fixed values. ----

TEST(CdbLutmask, ImaskIsTheComplementOfTheInputForEveryWidth) {
  // Indexed by width, then by input. Row n has n values; the rest are filled with zero and not
  // read. Bit b is set where input i is 0: for two inputs and input 0 these are entries 0 and 2,
  // hence 0x5.
  const std::uint64_t expected[7][6] = {
      {},
      {0x1},
      {0x5, 0x3},
      {0x55, 0x33, 0x0F},
      {0x5555, 0x3333, 0x0F0F, 0x00FF},
      {0x55555555, 0x33333333, 0x0F0F0F0F, 0x00FF00FF, 0x0000FFFF},
      {0x5555555555555555, 0x3333333333333333, 0x0F0F0F0F0F0F0F0F, 0x00FF00FF00FF00FF, 0x0000FFFF0000FFFF,
       0x00000000FFFFFFFF},
  };
  for (unsigned n = 1; n <= 6; ++n) {
    for (unsigned i = 0; i < n; ++i) {
      const CDB_LUTMASK m = CDB_LUTMASK::imask(n, i);
      EXPECT_EQ(m.get_num_inputs(), n);
      EXPECT_EQ(m.get_value(), expected[n][i]) << "n=" << n << " i=" << i;
      // Ties the oracle's reading of the bits to the fixed values. If the two disagreed on the bit
      // order, the oracle tests would prove little.
      EXPECT_EQ(tt_of(m).out, tabulate(n, [&](unsigned b) { return !bit(b, i); }).out);
      // The complement must stay within the table: for one input, 0x1 turns into 0x2 and no higher
      // bits are set.
      EXPECT_EQ((~m).get_value(), expected[n][i] ^ width_bits(n)) << "the input itself";
    }
  }
}

TEST(CdbLutmask, BitConventionOfTheCallers) {
  // Complementing imask gives the literal of the input itself. In each group of four bits, input 0
  // reads 0xA and input 1 reads 0xC, from which the combined values below follow: 0x8, 0xE and
  // 0x6.
  const CDB_LUTMASK a = ~CDB_LUTMASK::imask(6, 0);
  const CDB_LUTMASK b = ~CDB_LUTMASK::imask(6, 1);
  EXPECT_EQ(a.get_value(), 0xAAAAAAAAAAAAAAAAull);
  EXPECT_EQ((a & b).get_value(), 0x8888888888888888ull);
  EXPECT_EQ((a | b).get_value(), 0xEEEEEEEEEEEEEEEEull);
  EXPECT_EQ((a ^ b).get_value(), 0x6666666666666666ull);
  // NAND of inputs as the mask clearing builds it: OR of complements.
  CDB_LUTMASK nand = CDB_LUTMASK::get_gnd_mask(4);
  for (unsigned i = 0; i < 4; ++i) nand |= CDB_LUTMASK::imask(4, i);
  EXPECT_EQ(nand.get_value(), 0x7FFFu);
}

// A mask without inputs still has one table bit, so the default mask is GND and its complement,
// with value 1, is VCC.
TEST(CdbLutmask, DefaultAndConstants) {
  const CDB_LUTMASK empty;
  EXPECT_EQ(empty.get_num_inputs(), 0u);
  EXPECT_EQ(empty.get_value(), 0u);
  EXPECT_TRUE(empty.is_gnd());
  EXPECT_FALSE(empty.is_vcc());
  EXPECT_EQ(empty, CDB_LUTMASK::get_gnd_mask(0));
  EXPECT_EQ(~empty, CDB_LUTMASK::get_vcc_mask(0));
  EXPECT_EQ(CDB_LUTMASK::max_num_inputs, 6u);
  for (unsigned n = 0; n <= 6; ++n) {
    EXPECT_EQ(CDB_LUTMASK::get_vcc_mask(n).get_value(), width_bits(n));
    EXPECT_TRUE(CDB_LUTMASK::get_vcc_mask(n).is_vcc());
    EXPECT_TRUE(CDB_LUTMASK::get_gnd_mask(n).is_gnd());
    EXPECT_EQ(~CDB_LUTMASK::get_gnd_mask(n), CDB_LUTMASK::get_vcc_mask(n));
  }
  // Equal tables of different widths are different masks.
  EXPECT_NE(CDB_LUTMASK(2, 0), CDB_LUTMASK(3, 0));
}

// The number in front is the table size in bits, 2 to the power n. The digits are upper-case
// hexadecimal, padded with zeros to the full table and at least one long: three inputs give 8 bits
// and two digits. All three ways of producing the text must agree.
TEST(CdbLutmask, TextForm) {
  const struct {
    unsigned n;
    std::uint64_t value;
    const char* text;
  } cases[] = {
      {0, 0x0, "1'h0"},
      {0, 0x1, "1'h1"},
      {1, 0x2, "2'h2"},
      {2, 0x8, "4'h8"},
      {3, 0x96, "8'h96"},
      {4, 0x00FF, "16'h00FF"},
      {5, 0x0000FFFF, "32'h0000FFFF"},
      {6, 0x0123456789ABCDEF, "64'h0123456789ABCDEF"},
      {6, 0x0, "64'h0000000000000000"},
      {6, 0xFFFFFFFFFFFFFFFF, "64'hFFFFFFFFFFFFFFFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(get_string_value(c.value, c.n), c.text);
    EXPECT_EQ(CDB_LUTMASK(c.n, c.value).to_string(), c.text);
    std::ostringstream out;
    out << CDB_LUTMASK(c.n, c.value);
    EXPECT_EQ(out.str(), c.text);
  }
}

// ---- Every operation against the oracle. ----

TEST(CdbLutmaskOracle, ComplementAndBinaryOperations) {
  std::mt19937_64 rng(7);
  for (const CDB_LUTMASK& m : all_masks()) {
    const TT t = tt_of(m);
    const unsigned n = t.n;
    EXPECT_EQ(~m, mask_of(tabulate(n, [&](unsigned b) { return !t.out[b]; }))) << m;
    CDB_LUTMASK inverted = m;
    inverted.invert();
    EXPECT_EQ(inverted, ~m) << m;
    EXPECT_EQ(m.is_vcc(), std::all_of(t.out.begin(), t.out.end(), [](bool x) { return x; })) << m;
    EXPECT_EQ(m.is_gnd(), std::none_of(t.out.begin(), t.out.end(), [](bool x) { return x; })) << m;

    // The partner is drawn at the same width as m, since operands of different widths are an
    // error.
    const CDB_LUTMASK other(n, rng() & width_bits(n));
    const TT u = tt_of(other);
    const TT and_tt = tabulate(n, [&](unsigned b) { return t.out[b] && u.out[b]; });
    const TT or_tt = tabulate(n, [&](unsigned b) { return t.out[b] || u.out[b]; });
    const TT xor_tt = tabulate(n, [&](unsigned b) { return t.out[b] != u.out[b]; });
    EXPECT_EQ(m & other, mask_of(and_tt));
    EXPECT_EQ(m | other, mask_of(or_tt));
    EXPECT_EQ(m ^ other, mask_of(xor_tt));
    CDB_LUTMASK acc = m;
    acc &= other;
    EXPECT_EQ(acc, mask_of(and_tt));
    // The accumulator is set back to m before each compound operator, so that one result does not
    // feed into the next.
    acc = m;
    acc |= other;
    EXPECT_EQ(acc, mask_of(or_tt));
    acc = m;
    acc ^= other;
    EXPECT_EQ(acc, mask_of(xor_tt));
  }
}

TEST(CdbLutmaskOracle, InputOperations) {
  for (const CDB_LUTMASK& m : all_masks()) {
    const TT t = tt_of(m);
    for (unsigned i = 0; i < t.n; ++i) {
      EXPECT_EQ(m.is_independent_of(i), !depends_on(t, i)) << m << " input " << i;
      EXPECT_EQ(CDB_LUTMASK::get_unateness(m, i), unateness(t, i)) << m << " input " << i;

      CDB_LUTMASK flipped = m;
      flipped.invert_input(i);
      // Entry b of the flipped mask is the old entry with bit i toggled, so the two halves of the
      // table along input i change places.
      EXPECT_EQ(flipped, mask_of(tabulate(t.n, [&](unsigned b) { return t.out[b ^ (1u << i)]; })))
          << m << " input " << i;

      CDB_LUTMASK f1 = m, f0 = m;
      // make_independent_of keeps the half where the input is 1, and the _bar form keeps the half
      // where it is 0. Both remove the input, so later inputs move down one place. For 0x8 and
      // input 0 the first leaves 0x2 over one input and the second leaves 0x0.
      f1.make_independent_of(i);
      f0.make_independent_of_bar(i);
      EXPECT_EQ(f1, mask_of(cofactor(t, i, true))) << m << " input " << i;
      EXPECT_EQ(f0, mask_of(cofactor(t, i, false))) << m << " input " << i;

      for (unsigned j = 0; j < t.n; ++j) {
        CDB_LUTMASK switched = m;
        switched.switch_inputs(i, j);
        const TT expected = tabulate(t.n, [&](unsigned b) {
          // Clears both positions, then puts each bit in the other's place. With i equal to j the
          // same bit goes back where it was, so that switch must change nothing.
          const unsigned x =
              (b & ~((1u << i) | (1u << j))) | (unsigned(bit(b, i)) << j) | (unsigned(bit(b, j)) << i);
          return t.out[x];
        });
        EXPECT_EQ(switched, mask_of(expected)) << m << " switch " << i << "," << j;
      }
    }
  }
}

TEST(CdbLutmaskOracle, SupportAndWidening) {
  for (const CDB_LUTMASK& m : all_masks()) {
    const TT t = tt_of(m);
    unsigned support = 0;
    // Collects the expected support as a bit set with bit i for input i, the form get_support is
    // compared with.
    for (unsigned i = 0; i < t.n; ++i) support |= depends_on(t, i) ? 1u << i : 0u;
    EXPECT_EQ(m.get_support(), support) << m;
    // Widening keeps the function: every entry of the wider table is the entry of its low inputs.
    for (unsigned wide = 0; wide <= CDB_LUTMASK::max_num_inputs; ++wide) {
      CDB_LUTMASK w = m;
      w.widen_to(wide);
      // Unlike set_num_inputs, widen_to does not lower the width: a request at or below the
      // present one leaves the mask alone.
      if (wide <= t.n) {
        EXPECT_EQ(w, m) << m << " widened to " << wide << " stays as it is";
        continue;
      }
      // The added inputs are ignored by masking them out of b, so the old table repeats. Widening
      // 0x8 from two to three inputs gives 0x88.
      EXPECT_EQ(w, mask_of(tabulate(wide, [&](unsigned b) { return t.out[b & ((1u << t.n) - 1)]; })))
          << m << " widened to " << wide;
      EXPECT_EQ(w.get_support(), support) << m;
    }
  }
}

// Masks of different widths become combinable, and inputs above the narrower width invertible.
TEST(CdbLutmask, WidenToCommonBeforeCombining) {
  CDB_LUTMASK a(2, 0x8), b(6, 0xF0F0F0F0F0F0F0F0ull);  // a & b over two inputs; input 2
  // Both operands are passed by reference and may change. Here a becomes 0x8 repeated sixteen
  // times, and OR with the alternating F and 0 digits of b gives F8 in every byte.
  CDB_LUTMASK::widen_to_common(a, b);
  EXPECT_EQ(a.get_num_inputs(), 6u);
  EXPECT_EQ(b, CDB_LUTMASK(6, 0xF0F0F0F0F0F0F0F0ull));
  EXPECT_EQ((a | b).get_value(), 0xF8F8F8F8F8F8F8F8ull);
  a.invert_input(5);  // a does not depend on input 5: unchanged
  EXPECT_EQ(a.get_value(), 0x8888888888888888ull);
  // The wider operand first, and operands of one width: each keeps its function.
  CDB_LUTMASK c(3, 0xE8), d(1, 0x2);  // majority of three; input 0
  // Only the second operand has to grow this time: 0x2 over one input repeats four times to make
  // 0xAA.
  CDB_LUTMASK::widen_to_common(c, d);
  EXPECT_EQ(c, CDB_LUTMASK(3, 0xE8));
  EXPECT_EQ(d, CDB_LUTMASK(3, 0xAA));
  CDB_LUTMASK e(2, 0x6), f(2, 0x8);
  CDB_LUTMASK::widen_to_common(e, f);
  EXPECT_EQ(e, CDB_LUTMASK(2, 0x6));
  EXPECT_EQ(f, CDB_LUTMASK(2, 0x8));
}

TEST(CdbLutmaskOracle, RotateMovesInputKToMappingK) {
  std::mt19937_64 rng(11);
  for (const CDB_LUTMASK& m : all_masks()) {
    const TT t = tt_of(m);
    // The generator is shared across the masks, so the larger ones are tried with mappings that
    // vary from mask to mask.
    for (const auto& map : mappings(t.n, rng)) {
      // New entry y reads old input k from its bit map[k].
      const TT expected = tabulate(t.n, [&](unsigned y) {
        unsigned x = 0;
        // Works backwards from the new entry. With the mapping {1, 0} and y = 1, old input 0 reads
        // bit 1, which is 0, and old input 1 reads bit 0, which is 1, so the old entry is 2. A
        // swap is its own inverse, so only longer cycles such as {1, 2, 0} would expose a mapping
        // applied in the wrong direction.
        for (unsigned k = 0; k < t.n; ++k) x |= unsigned(bit(y, map[k])) << k;
        return t.out[x];
      });
      CDB_LUTMASK rotated = m;
      rotated.rotate_inputs(map);
      EXPECT_EQ(rotated, mask_of(expected)) << m;
    }
  }
}

TEST(CdbLutmaskOracle, WireRecognition) {
  for (const CDB_LUTMASK& m : all_masks()) {
    const TT t = tt_of(m);
    bool expect = false;
    unsigned expect_input = 0;
    bool expect_inverted = false;
    for (unsigned i = 0; i < t.n && !expect; ++i) {
      for (bool inv : {false, true}) {
        // Tries each input in both polarities against the whole table. A table can match only one
        // of them, so the order of the search does not affect the result.
        if (tabulate(t.n, [&](unsigned b) { return bit(b, i) != inv; }).out == t.out) {
          expect = true;
          expect_input = i;
          expect_inverted = inv;
        }
      }
    }
    // 99 is no valid input index, so a wire reported without setting the output is noticed.
    unsigned input = 99;
    bool inverted = false;
    ASSERT_EQ(m.is_wire(&input, &inverted), expect) << m;
    // Either output may be null when the caller only wants the yes or no answer.
    EXPECT_TRUE(m.is_wire(nullptr, nullptr) == expect);
    // The outputs are compared only for wires; nothing is required of them otherwise.
    if (expect) {
      EXPECT_EQ(input, expect_input) << m;
      EXPECT_EQ(inverted, expect_inverted) << m;
    }
  }
}

TEST(CdbLutmaskOracle, NumInputsRaiseRepeatsAndLowerKeepsTheFunction) {
  for (const CDB_LUTMASK& m : all_masks()) {
    const TT t = tt_of(m);
    // Starts at the present width, so setting the same count is covered too and must change
    // nothing.
    for (unsigned wider = t.n; wider <= 6; ++wider) {
      CDB_LUTMASK raised = m;
      raised.set_num_inputs(wider);
      EXPECT_EQ(raised, mask_of(tabulate(wider, [&](unsigned b) { return t.out[b & ((1u << t.n) - 1)]; })))
          << m << " to " << wider;
      for (unsigned k = t.n; k < wider; ++k) EXPECT_TRUE(raised.is_independent_of(k));
      // Lowering succeeds here because the inputs just added are unused, and it must bring back
      // the exact original.
      raised.set_num_inputs(t.n);
      EXPECT_EQ(raised, m);
    }
  }
}

TEST(CdbLutmaskOracle, SubMasksAreQuartersOverInputsFourAndFive) {
  std::mt19937_64 rng(13);
  for (int k = 0; k < 300; ++k) {
    const CDB_LUTMASK m(6, rng());
    const TT t = tt_of(m);
    // Quarter q covers entries 16q to 16q + 15, so quarter 2 is bits 32 to 47 of the value.
    auto quarter = [&](unsigned q) { return tabulate(4, [&](unsigned b) { return t.out[16 * q + b]; }); };
    const CDB_LUTMASK q[4] = {m.get_sub_lutmask_from_4luts(true, false, false, false),
                              m.get_sub_lutmask_from_4luts(false, true, false, false),
                              m.get_sub_lutmask_from_4luts(false, false, true, false),
                              m.get_sub_lutmask_from_4luts(false, false, false, true)};
    for (unsigned i = 0; i < 4; ++i) {
      EXPECT_EQ(q[i], mask_of(quarter(i)));
      // Quarter k is the function with input 4 (E) = k & 1 and input 5 (F) = k >> 1.
      CDB_LUTMASK c = m;
      // Input 5 has to go before input 4. Removing input 4 first would move input 5 down to
      // position 4, and the second call would then name an input that no longer exists.
      if (i >> 1)
        c.make_independent_of(5);
      else
        c.make_independent_of_bar(5);
      if (i & 1)
        c.make_independent_of(4);
      else
        c.make_independent_of_bar(4);
      EXPECT_EQ(q[i], c);
    }
    // Two quarters: the 5-input mask with the first in its lower half. H0 = E at 0, H1 = E at 1.
    CDB_LUTMASK h0 = m, h1 = m;
    h0.make_independent_of_bar(4);
    h1.make_independent_of(4);
    // With input 4 held at 0, quarters 0 and 2 remain and the old input 5 becomes input 4. The
    // result therefore has quarter 0 in its lower half and quarter 2 in its upper half.
    EXPECT_EQ(m.get_sub_lutmask_from_4luts(true, false, true, false), h0);
    EXPECT_EQ(m.get_sub_lutmask_from_4luts(false, true, false, true), h1);
    const CDB_LUTMASK q01 = m.get_sub_lutmask_from_4luts(true, true, false, false);
    EXPECT_EQ(q01, CDB_LUTMASK(5, m.get_value() & 0xFFFFFFFFull));
    // Selecting all four quarters gives back the mask itself, still with six inputs.
    EXPECT_EQ(m.get_sub_lutmask_from_4luts(true, true, true, true), m);

    // The adder mask: a 5-input mask has quarters 0 and 1; a 4-input mask is its own quarter 0.
    const CDB_LUTMASK adder = q01;
    EXPECT_EQ(adder.get_sub_lutmask_from_4luts(true, false, false, false), q[0]);
    EXPECT_EQ(adder.get_sub_lutmask_from_4luts(false, true, false, false), q[1]);
    // A four-input mask counts as its own quarter 0, whichever quarter of a wider mask it came
    // from.
    EXPECT_EQ(q[2].get_sub_lutmask_from_4luts(true, false, false, false), q[2]);
  }
}

TEST(CdbLutmaskOracle, ThreeMaskUnatenessOfASelect) {
  std::mt19937_64 rng(17);
  for (int k = 0; k < 400; ++k) {
    // The remainder covers every width from 0 to 6.
    const unsigned n = static_cast<unsigned>(rng() % 7);
    // Related masks, so that the unate and independent answers occur, not only binate ones.
    const CDB_LUTMASK zero(n, rng() & width_bits(n));
    CDB_LUTMASK one = zero;
    switch (k % 4) {
      case 0:
        // Adding true entries to a copy of zero means no entry can fall, so the answer is positive
        // or no dependency. The AND of two draws keeps the additions sparse.
        one |= CDB_LUTMASK(n, rng() & rng() & width_bits(n));
        break;
      case 1:
        // The opposite case: entries are only cleared, so none can rise. The OR of two draws
        // leaves most bits set, and few entries are lost.
        one &= CDB_LUTMASK(n, (rng() | rng()) & width_bits(n));
        break;
      // one stays equal to zero, which must be reported as no dependency whatever the care set.
      case 2:
        break;
      default:
        one = CDB_LUTMASK(n, rng() & width_bits(n));
        break;
    }
    // Every third round cares about all entries, which is also what lets the comparison with the
    // one-mask form below run regularly.
    const CDB_LUTMASK care(n, (k % 3 == 0 ? ~0ull : rng()) & width_bits(n));
    // The oracle: the function s ? one : zero with s as a new top input, compared on the care set.
    const TT t1 = tt_of(one), t0 = tt_of(zero), tc = tt_of(care);
    bool rises = false, falls = false;
    for (unsigned b = 0; b < t1.out.size(); ++b) {
      // Entries outside the care set are skipped, so a change that occurs only there must not
      // influence the answer.
      if (!tc.out[b]) continue;
      rises |= !t0.out[b] && t1.out[b];
      falls |= t0.out[b] && !t1.out[b];
    }
    const CDB_UNATENESS_ENUM expected = !rises && !falls ? CDB_UNATENESS_NO_DEPENDENCY
                                        : !falls         ? CDB_UNATENESS_POSITIVE
                                        : !rises         ? CDB_UNATENESS_NEGATIVE
                                                         : CDB_UNATENESS_UNKNOWN;
    EXPECT_EQ(CDB_LUTMASK::get_unateness(one, zero, care), expected) << one << " " << zero << " " << care;
    // With a full care set it is the one-mask answer for the select placed on top.
    if (care.is_vcc() && n < 6) {
      // The select becomes a new input n, so this part needs a width below 6 to leave room for it.
      CDB_LUTMASK mux = zero;
      mux.set_num_inputs(n + 1);
      CDB_LUTMASK high = one;
      high.set_num_inputs(n + 1);
      const CDB_LUTMASK s = ~CDB_LUTMASK::imask(n + 1, n);
      // The half with the select at 0 comes from zero and the other half from one. For n = 1, zero
      // = 0x0 and one = 0x2, the widened one is 0xA and s is 0xC, so mux is 0x8: an AND, which is
      // positive in the select.
      mux = (mux & ~s) | (high & s);
      EXPECT_EQ(CDB_LUTMASK::get_unateness(mux, n), expected);
    }
  }
}

TEST(CdbLutmask, UnatenessOfTwoInputGates) {
  const CDB_LUTMASK a = ~CDB_LUTMASK::imask(2, 0), b = ~CDB_LUTMASK::imask(2, 1);
  EXPECT_EQ(CDB_LUTMASK::get_unateness(a & b, 0), CDB_UNATENESS_POSITIVE);
  // a & ~b is 0x2, true only in entry 1. Raising input 1 leads from entry 1 to entry 3 and the
  // value falls, hence negative.
  EXPECT_EQ(CDB_LUTMASK::get_unateness(a & ~b, 1), CDB_UNATENESS_NEGATIVE);
  EXPECT_EQ(CDB_LUTMASK::get_unateness(a ^ b, 0), CDB_UNATENESS_UNKNOWN);
  EXPECT_EQ(CDB_LUTMASK::get_unateness(a, 1), CDB_UNATENESS_NO_DEPENDENCY);
  EXPECT_EQ(CDB_LUTMASK::get_unateness(CDB_LUTMASK::get_vcc_mask(2), 0), CDB_UNATENESS_NO_DEPENDENCY);
}

TEST(CdbLutmask, PlacingASmallTableWithSetValueAndInvertInput) {
  // A quarter taken back into a 6-input mask sits in bits 0-15; inverting input 4 moves it to 16-31
  // and input 5 moves a half to 32-63, as the rotation recomputations assemble masks.
  const CDB_LUTMASK q(4, 0xBEEF);
  // The constructor puts the quarter in the lowest entries and leaves the rest 0. widen_to would
  // instead repeat it in all four quarters, and inverting an added input would then move nothing.
  CDB_LUTMASK wide(6, q.get_value());
  wide.invert_input(4);
  EXPECT_EQ(wide.get_value(), 0xBEEF0000ull);
  // Each entry b moves to b xor 32, so the block at 16-31 lands at 48-63.
  wide.invert_input(5);
  EXPECT_EQ(wide.get_value(), 0xBEEF000000000000ull);
}

// ---- Range errors. ----

TEST(CdbLutmaskErrors, EveryInputIndexAndCountIsChecked) {
  // Holds indices just past the valid range as well as very large ones. Those that are valid for
  // the width at hand are skipped in the loop.
  const unsigned bad_indices[] = {0, 1, 5, 6, 7, 63, 64, 1000, ~0u};
  for (unsigned n = 0; n <= 6; ++n) {
    // The pattern is cut to the table's width, as otherwise the constructor itself would raise the
    // error and hide the operation under test.
    const CDB_LUTMASK m(n, 0x6996966996696996ull & width_bits(n));
    for (unsigned i : bad_indices) {
      if (i < n) continue;
      const std::string what = "n=" + std::to_string(n) + " i=" + std::to_string(i);
      // The lambdas capture m and i by reference, so they have to run within this iteration, as
      // they do in the loop below.
      const std::function<void()> ops[] = {
          [&] { (void)m.is_independent_of(i); },
          [&] {
            // Operations that modify the mask work on a copy, which leaves m the same for the
            // cases after it.
            CDB_LUTMASK c = m;
            c.invert_input(i);
          },
          [&] {
            CDB_LUTMASK c = m;
            c.switch_inputs(i, 0);
          },
          [&] {
            CDB_LUTMASK c = m;
            c.switch_inputs(0, i);
          },
          [&] {
            CDB_LUTMASK c = m;
            c.make_independent_of(i);
          },
          [&] {
            CDB_LUTMASK c = m;
            c.make_independent_of_bar(i);
          },
          [&] { (void)CDB_LUTMASK::get_unateness(m, i); },
          [&] { (void)CDB_LUTMASK::imask(n, i); },
      };
      for (const auto& op : ops) expect_internal_error(op, what);
    }
  }
  // Counts above six, up to the largest unsigned value. A table size worked out from such a count
  // before checking it could involve an undefined shift.
  for (unsigned n : {7u, 8u, 64u, ~0u}) {
    const std::string what = "n=" + std::to_string(n);
    expect_internal_error(
        [&] {
          CDB_LUTMASK m;
          m.set_value(n, 0);
        },
        what);
    expect_internal_error([&] { CDB_LUTMASK m(n, 0); }, what);
    expect_internal_error(
        [&] {
          CDB_LUTMASK m;
          m.set_num_inputs(n);
        },
        what);
    expect_internal_error([&] { (void)CDB_LUTMASK::get_vcc_mask(n); }, what);
    expect_internal_error([&] { (void)CDB_LUTMASK::get_gnd_mask(n); }, what);
    expect_internal_error([&] { (void)CDB_LUTMASK::imask(n, 0); }, what);
    expect_internal_error([&] { (void)get_string_value(0, n); }, what);
  }
}

TEST(CdbLutmaskErrors, ValuesWiderThanTheTableAreRejected) {
  // Stops before six inputs, because that table uses all 64 bits and has no room for a stray one.
  for (unsigned n = 0; n < 6; ++n) {
    const std::uint64_t stray = width_bits(n) + 1;  // the first bit above the table
    expect_internal_error([&] { CDB_LUTMASK m(n, stray); }, "ctor n=" + std::to_string(n));
    expect_internal_error(
        [&] {
          CDB_LUTMASK m;
          // Uses the topmost bit, while the constructor case uses the first bit above the table,
          // so both ends of the forbidden range are tried.
          m.set_value(n, 1ull << 63);
        },
        "set_value n=" + std::to_string(n));
    expect_internal_error([&] { (void)get_string_value(stray, n); }, "text n=" + std::to_string(n));
  }
  // A rejected value leaves the mask as it was.
  CDB_LUTMASK m(2, 0x8);
  // 0x18 is the held value 0x8 plus bit 4, just beyond the four entries. It must be refused and
  // not cut down to 0x8.
  expect_internal_error([&] { m.set_value(2, 0x18); }, "keep");
  EXPECT_EQ(m, CDB_LUTMASK(2, 0x8));
}

TEST(CdbLutmaskErrors, LoweringTheCountMustNotDropAUsedInput) {
  CDB_LUTMASK m(6, 0x8888888888888888ull);  // a AND b
  // The value repeats 0x8, so inputs 2 to 5 are unused and can be dropped. Going down to one input
  // would lose input 1, on which the AND depends, so the next call must fail and leave the mask
  // alone.
  m.set_num_inputs(2);
  EXPECT_EQ(m, CDB_LUTMASK(2, 0x8));
  expect_internal_error([&] { m.set_num_inputs(1); }, "drops input 1");
  EXPECT_EQ(m, CDB_LUTMASK(2, 0x8));
  CDB_LUTMASK e = ~CDB_LUTMASK::imask(6, 4);
  // Going to three inputs drops 3, 4 and 5, of which only 4 is used. A check that looked just at
  // the first dropped input would miss it.
  expect_internal_error([&] { e.set_num_inputs(3); }, "drops input 4 behind an unused 3");
  EXPECT_EQ(e, ~CDB_LUTMASK::imask(6, 4));
}

TEST(CdbLutmaskErrors, OperandsOfDifferentWidths) {
  // Both masks hold the same value, so the width is the only thing that can cause the error. In
  // the three-mask form a mismatch in the second mask and one in the care set are tried
  // separately.
  const CDB_LUTMASK a(4, 0x1234), b(6, 0x1234);
  const std::function<void()> ops[] = {
      [&] { (void)(a & b); },
      [&] { (void)(a | b); },
      [&] { (void)(a ^ b); },
      [&] {
        CDB_LUTMASK c = a;
        c &= b;
      },
      [&] {
        CDB_LUTMASK c = a;
        c |= b;
      },
      [&] {
        CDB_LUTMASK c = a;
        c ^= b;
      },
      [&] { (void)CDB_LUTMASK::get_unateness(a, b, b); },
      [&] { (void)CDB_LUTMASK::get_unateness(a, a, b); },
  };
  for (const auto& op : ops) expect_internal_error(op, "mixed widths");
  // The caller that builds a 4-input mask from a default one must give it its width first.
  expect_internal_error(
      [&] {
        // A default mask does not take on the width of the other operand: it has zero inputs, and
        // combining it with four is refused.
        CDB_LUTMASK p;
        p |= CDB_LUTMASK::imask(4, 0);
      },
      "default has 0 inputs");
}

TEST(CdbLutmaskErrors, MappingsMustBePermutationsOfTheInputs) {
  const CDB_LUTMASK m(6, 0x0123456789ABCDEFull);
  const std::vector<std::vector<CDB_LUTMASK::INPUT_ID>> bad = {
      {},                     // no entries
      {0, 1, 2, 3, 4},        // too few
      {0, 1, 2, 3, 4, 5, 6},  // too many
      {0, 1, 2, 3, 4, 6},     // a position beyond the mask (an unfilled scan up to 8)
      {0, 1, 2, 3, 5, 5},     // two inputs onto one position
      {0, 1, 2, 3, 4, ~0u},   // an unset marker left in
  };
  for (const auto& map : bad) {
    // Each bad mapping is applied to a fresh copy, which must stay unchanged. The mapping
    // therefore has to be checked in full before any entry is moved.
    CDB_LUTMASK c = m;
    expect_internal_error([&] { c.rotate_inputs(map); }, "bad mapping of size " + std::to_string(map.size()));
    EXPECT_EQ(c, m) << "unchanged";
  }
  CDB_LUTMASK empty;
  // For a mask without inputs the empty mapping is a valid permutation, although it is an error
  // for the six-input mask above.
  empty.rotate_inputs({});
  EXPECT_EQ(empty, CDB_LUTMASK());
}

TEST(CdbLutmaskErrors, SubMaskSelections) {
  // Each value is the low part of the one before, so the masks differ in how many quarters they
  // have: four, two, one, and less than one for three inputs.
  const CDB_LUTMASK six(6, 0x0123456789ABCDEFull), five(5, 0x89ABCDEF), four(4, 0xCDEF), three(3, 0xEF);
  expect_internal_error([&] { (void)six.get_sub_lutmask_from_4luts(false, false, false, false); }, "none");
  // Three quarters hold 48 entries, which is not the table size of any input count.
  expect_internal_error([&] { (void)six.get_sub_lutmask_from_4luts(true, true, true, false); }, "three");
  expect_internal_error([&] { (void)five.get_sub_lutmask_from_4luts(false, false, true, false); }, "q2 of 5");
  expect_internal_error([&] { (void)five.get_sub_lutmask_from_4luts(true, true, true, true); }, "all of 5");
  expect_internal_error([&] { (void)four.get_sub_lutmask_from_4luts(false, true, false, false); }, "q1 of 4");
  expect_internal_error([&] { (void)three.get_sub_lutmask_from_4luts(true, false, false, false); },
                        "q0 of 3");
}

}  // namespace
