// The truth-table model of an adaptive logic cell and its mask solver (see cut_lcell_truth_table.h).
//
// The solver treats the 64 mask bits as variables. Each table index reads five of them and allows a
// set of codes; per index, what the outputs demand is a relation on at most two variables (comb and
// share read one bit each, sum and cout relate F0[n] and the F2 entry of Q), so the problem is
// 2-satisfiability. The indices that read the same five bits are joined into one constraint (16, or
// 32 in extended mode), and a depth-first search over the bits, 0 first, with propagation of every
// constraint that a new value touches, finds a mask without deep backtracking.
#include "cut_lcell_truth_table.h"

#include <array>
#include <optional>
#include <chrono>
#include <utility>

#include "cut_debug.h"
#include "platform/base/cfg_switches.h"

namespace platform::cut_lc {

namespace {

// The codes (of 32) whose bit k is set.
constexpr uint32_t k_code_bit[5] = {0xAAAAAAAAu, 0xCCCCCCCCu, 0xF0F0F0F0u, 0xFF00FF00u, 0xFFFF0000u};
constexpr uint32_t k_all_codes = 0xFFFFFFFFu;
constexpr unsigned k_vars = 64;

struct INDEX_BITS {
  unsigned a, b, c, d, e, f, g, si, ci;
  explicit INDEX_BITS(unsigned i)
      : a(i & 1),
        b(i >> 1 & 1),
        c(i >> 2 & 1),
        d(i >> 3 & 1),
        e(i >> 4 & 1),
        f(i >> 5 & 1),
        g(i >> 6 & 1),
        si(i >> 7 & 1),
        ci(i >> 8 & 1) {}
  unsigned n() const { return a + 2 * b + 4 * c + 8 * d; }
  unsigned n_ext(bool ext) const { return ext ? a + 2 * b + 4 * g + 8 * d : n(); }
  unsigned m() const { return a + 2 * b + 4 * c; }
};

// The five mask bits an index reads, in code-bit order. Indices that read the same five bits (all
// that share a, b, c, d, and g in extended mode) form one constraint, the intersection of their code
// sets; the search works on these constraints and on the constraints that read each mask bit.
constexpr unsigned k_max_keys = 32;

struct READ_MAP {
  uint8_t reads[k_lcell_table_size][5];
  uint8_t key_of[k_lcell_table_size];
  unsigned keys;
  uint8_t key_reads[k_max_keys][5];
  uint8_t readers[k_vars][k_max_keys];
  uint8_t reader_count[k_vars];
};

READ_MAP make_read_map(bool ext) {
  READ_MAP map{};
  map.keys = ext ? 32 : 16;
  for (unsigned i = 0; i < k_lcell_table_size; ++i) {
    const INDEX_BITS x(i);
    const unsigned bits[5] = {x.n(), 16 + x.n_ext(ext), 32 + x.m(), 40 + x.m(), 48 + x.n_ext(ext)};
    const unsigned key = x.n() | (ext ? x.g << 4 : 0u);
    map.key_of[i] = static_cast<uint8_t>(key);
    for (unsigned k = 0; k < 5; ++k) {
      map.reads[i][k] = static_cast<uint8_t>(bits[k]);
      map.key_reads[key][k] = static_cast<uint8_t>(bits[k]);
    }
  }
  for (unsigned key = 0; key < map.keys; ++key) {
    for (unsigned k = 0; k < 5; ++k) {
      const unsigned var = map.key_reads[key][k];
      map.readers[var][map.reader_count[var]++] = static_cast<uint8_t>(key);
    }
  }
  return map;
}

const READ_MAP& read_map(bool ext) {
  static const READ_MAP s_plain = make_read_map(false);
  static const READ_MAP s_ext = make_read_map(true);
  return ext ? s_ext : s_plain;
}

// The codes of index i that give every used output its entry.
uint32_t allowed_codes(const LCELL_TABLES& t, const LCELL_MODES& modes, unsigned i) {
  const INDEX_BITS x(i);
  uint32_t set = k_all_codes;
  const auto demand = [&set](bool value, uint32_t codes) { set &= value ? codes : ~codes; };
  if (modes.comb) {
    demand(t.comb.get(i), x.e ? (x.f ? k_code_bit[4] : k_code_bit[1])
                              : (x.f ? (x.d ? k_code_bit[3] : k_code_bit[2]) : k_code_bit[0]));
  }
  if (modes.sum || modes.cout) {
    const uint32_t q = modes.shr ? (x.si ? k_all_codes : 0u) : ~(x.f ? k_code_bit[3] : k_code_bit[2]);
    const uint32_t ci = x.ci ? k_all_codes : 0u;
    if (modes.sum) demand(t.sum.get(i), k_code_bit[0] ^ q ^ ci);
    if (modes.cout) demand(t.cout.get(i), (k_code_bit[0] & q) | (ci & (k_code_bit[0] | q)));
  }
  if (modes.share) demand(t.share.get(i), x.d ? k_code_bit[3] : k_code_bit[2]);
  return set;
}

// Depth-first search over the mask bits with propagation; the trail doubles as the work queue.
class MASK_SEARCH {
 public:
  MASK_SEARCH(const READ_MAP& map, const uint32_t* sets) : m_map(map) {
    m_value.fill(-1);
    m_sets.fill(k_all_codes);
    for (unsigned i = 0; i < k_lcell_table_size; ++i) m_sets[map.key_of[i]] &= sets[i];
  }

  bool run() {
    for (unsigned key = 0; key < m_map.keys; ++key) {
      if (!check(key)) return false;
    }
    return propagate() && search(0);
  }
  int value(unsigned var) const { return m_value[var]; }

 private:
  bool assign(unsigned var, int bit) {
    if (m_value[var] >= 0) return m_value[var] == bit;
    m_value[var] = static_cast<int8_t>(bit);
    m_trail[m_trail_size++] = static_cast<uint8_t>(var);
    return true;
  }
  // The codes of a constraint still possible; forces the bits they all agree on.
  bool check(unsigned key) {
    const uint8_t* reads = m_map.key_reads[key];
    uint32_t codes = m_sets[key];
    for (unsigned k = 0; k < 5; ++k) {
      const int v = m_value[reads[k]];
      if (v >= 0) codes &= v ? k_code_bit[k] : ~k_code_bit[k];
    }
    if (codes == 0) return false;
    for (unsigned k = 0; k < 5; ++k) {
      if (m_value[reads[k]] >= 0) continue;
      if ((codes & k_code_bit[k]) == 0) {
        assign(reads[k], 0);
      } else if ((codes & ~k_code_bit[k]) == 0) {
        assign(reads[k], 1);
      }
    }
    return true;
  }
  bool propagate() {
    while (m_done < m_trail_size) {
      const unsigned var = m_trail[m_done++];
      for (unsigned r = 0; r < m_map.reader_count[var]; ++r) {
        if (!check(m_map.readers[var][r])) return false;
      }
    }
    return true;
  }
  void undo(unsigned mark) {
    while (m_trail_size > mark) m_value[m_trail[--m_trail_size]] = -1;
    m_done = mark;
  }
  bool search(unsigned var) {
    while (var < k_vars && m_value[var] >= 0) ++var;
    if (var == k_vars) return true;
    for (int bit = 0; bit < 2; ++bit) {
      const unsigned mark = m_trail_size;
      if (assign(var, bit) && propagate() && search(var + 1)) return true;
      undo(mark);
    }
    return false;
  }

  const READ_MAP& m_map;
  std::array<uint32_t, k_max_keys> m_sets;
  std::array<int8_t, k_vars> m_value;
  std::array<uint8_t, k_vars> m_trail{};
  unsigned m_trail_size = 0;
  unsigned m_done = 0;
};

// The number of codes in a set, without a call into the compiler's run-time library (the build does
// not assume the processor's population-count instruction).
uint32_t count_codes(uint32_t set) {
  set = set - ((set >> 1) & 0x55555555u);
  set = (set & 0x33333333u) + ((set >> 2) & 0x33333333u);
  return (((set + (set >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

bool table_bit(uint64_t mask, unsigned bit) {
  return (mask >> bit) & 1u;
}

}  // namespace

int lcell_table_position(DB_INPUT_PORT_TYPE port) {
  for (unsigned k = 0; k < std::size(k_lcell_table_ports); ++k) {
    if (k_lcell_table_ports[k] == port) return static_cast<int>(k);
  }
  return -1;
}

LCELL_MODES lcell_modes(const CDB_ATOM_NODE* atom) {
  LCELL_MODES modes;
  modes.comb = has_fanout(oterm_of(atom, DB_COMB_OUT));
  modes.sum = has_fanout(oterm_of(atom, DB_SUM_OUT));
  modes.cout = has_fanout(oterm_of(atom, DB_CARRY_OUT));
  modes.share = has_fanout(oterm_of(atom, DB_SHARE_OUT));
  modes.ext = atom->test_bit(CDB_ATOM_BITS_EXTENDED_LUT);
  modes.shr = atom->test_bit(CDB_ATOM_BITS_SHARED_ARITH);
  return modes;
}

LCELL_MASKS lcell_masks(const CDB_LCELL_COMB_VIEW& view) {
  return {view.get_lutmask(), view.get_adder_lutmask(true), view.get_share_lutmask()};
}

void compute_lcell_truth_tables(const CDB_ATOM_NODE* atom, LCELL_TABLES& tables, const LCELL_MODES& modes) {
  const CDB_LCELL_COMB_VIEW view(atom);
  LCELL_MASKS masks;
  if (modes.comb) {
    CUT_LC_CHECK(view, "Unsupported family");
    masks.lut = view.get_lutmask();
  }
  if (modes.arithmetic()) {
    CUT_LC_CHECK(view, "Unsupported family");
    masks.adder = view.get_adder_lutmask(true);
  }
  if (modes.share) {
    CUT_LC_CHECK(view, "Unsupported family");
    masks.share = view.get_share_lutmask();
  }
  compute_lcell_truth_tables(masks, tables, modes);
}

void compute_lcell_truth_tables(const LCELL_MASKS& masks, LCELL_TABLES& tables, const LCELL_MODES& modes) {
  tables = LCELL_TABLES();
  const uint64_t lut = masks.lut, adder = masks.adder, share = masks.share;
  // A word of each table at a time: entry i is bit i % 32 of word i / 32.
  for (unsigned w = 0; w < 16; ++w) {
    uint32_t comb = 0, sum = 0, cout = 0, shared = 0;
    for (unsigned b = 0; b < 32; ++b) {
      const INDEX_BITS x(w * 32 + b);
      const unsigned n = x.n(), n_ext = x.n_ext(modes.ext);
      if (modes.comb) {
        comb |= uint32_t{x.e ? table_bit(lut, (x.f ? 48 : 16) + n_ext) : table_bit(lut, (x.f ? 32 : 0) + n)}
                << b;
      }
      if (modes.arithmetic()) {
        const bool p = table_bit(adder, n);
        const bool q = modes.shr ? x.si != 0 : !table_bit(adder, 16 + x.m() + 8 * x.f);
        const bool ci = x.ci != 0;
        sum |= uint32_t{modes.sum && (p ^ q ^ ci)} << b;
        cout |= uint32_t{modes.cout && (p + q + ci >= 2)} << b;
      }
      if (modes.share) shared |= uint32_t{table_bit(share, n)} << b;
    }
    tables.comb.words[w] = comb;
    tables.sum.words[w] = sum;
    tables.cout.words[w] = cout;
    tables.share.words[w] = shared;
  }
}

void invert_truth_table_input(LCELL_TRUTH_TABLE& table, unsigned k) {
  CUT_LC_ASSERT(k < 9);
  if (k >= 5) {
    const unsigned stride = 1u << (k - 5);
    for (unsigned w = 0; w < 16; ++w) {
      if ((w & stride) == 0) std::swap(table.words[w], table.words[w | stride]);
    }
    return;
  }
  constexpr uint32_t k_low[5] = {0x55555555u, 0x33333333u, 0x0F0F0F0Fu, 0x00FF00FFu, 0x0000FFFFu};
  const unsigned shift = 1u << k;
  for (uint32_t& word : table.words) word = ((word & k_low[k]) << shift) | ((word >> shift) & k_low[k]);
}

void swap_truth_table_inputs(LCELL_TRUTH_TABLE& table, unsigned j, unsigned k) {
  CUT_LC_ASSERT(j < 9 && k < 9);
  if (j == k) return;
  if (j > k) std::swap(j, k);
  // Entry i sits at bit i % 32 of word i / 32: inputs 0-4 choose the bit, inputs 5-8 the word. The
  // entries with input j at 1 and input k at 0 trade places with their partners that have j at 0
  // and k at 1, whole words at a time (rotation solves a table per cell of a design).
  constexpr uint32_t k_true[5] = {0xAAAAAAAAu, 0xCCCCCCCCu, 0xF0F0F0F0u, 0xFF00FF00u, 0xFFFF0000u};
  uint32_t* w = table.words;
  if (k < 5) {
    const unsigned distance = (1u << k) - (1u << j);
    const uint32_t moving = k_true[j] & ~k_true[k];
    for (unsigned i = 0; i < 16; ++i) {
      w[i] = (w[i] & ~(moving | moving << distance)) | ((w[i] & moving) << distance) |
             ((w[i] >> distance) & moving);
    }
  } else if (j >= 5) {
    const unsigned bj = 1u << (j - 5), bk = 1u << (k - 5);
    for (unsigned i = 0; i < 16; ++i) {
      if ((i & bj) != 0 && (i & bk) == 0) std::swap(w[i], w[i ^ bj ^ bk]);
    }
  } else {
    const unsigned shift = 1u << j, bk = 1u << (k - 5);
    for (unsigned i = 0; i < 16; ++i) {
      if ((i & bk) != 0) continue;
      const uint32_t low = w[i], high = w[i | bk];
      w[i] = (low & ~k_true[j]) | ((high & ~k_true[j]) << shift);
      w[i | bk] = (high & k_true[j]) | ((low & k_true[j]) >> shift);
    }
  }
}

namespace {

template <typename EDIT>
void each_used(LCELL_TABLES& t, const LCELL_MODES& modes, EDIT edit) {
  if (modes.comb) edit(t.comb);
  if (modes.sum) edit(t.sum);
  if (modes.cout) edit(t.cout);
  if (modes.share) edit(t.share);
}

}  // namespace

void invert_truth_table_input(LCELL_TABLES& tables, const LCELL_MODES& modes, unsigned k) {
  each_used(tables, modes, [k](LCELL_TRUTH_TABLE& t) { invert_truth_table_input(t, k); });
}

void swap_truth_table_inputs(LCELL_TABLES& tables, const LCELL_MODES& modes, unsigned j, unsigned k) {
  each_used(tables, modes, [j, k](LCELL_TRUTH_TABLE& t) { swap_truth_table_inputs(t, j, k); });
}

bool find_lutmask_solutions(const LCELL_TABLES& tables, const LCELL_MODES& modes,
                            LCELL_SOLUTIONS& solutions) {
  for (unsigned i = 0; i < k_lcell_table_size; ++i) {
    solutions.sets[i] = allowed_codes(tables, modes, i);
    solutions.counts[i] = count_codes(solutions.sets[i]);
    if (solutions.counts[i] == 0) return false;
  }
  const READ_MAP& map = read_map(modes.ext);
  MASK_SEARCH search(map, solutions.sets);
  if (!search.run()) return false;
  for (unsigned i = 0; i < k_lcell_table_size; ++i) {
    unsigned code = 0;
    for (unsigned k = 0; k < 5; ++k) code |= static_cast<unsigned>(search.value(map.reads[i][k])) << k;
    solutions.sets[i] = 1u << code;
    solutions.counts[i] = 1;
  }
  return true;
}

uint64_t lutmask_from_solutions(bool ext, const LCELL_SOLUTIONS& solutions) {
  static constexpr const char* k_set_texts[5] = {"!(mask_val_set & f0_bit) || (mask_val & f0_bit)",
                                                 "!(mask_val_set & f1_bit) || (mask_val & f1_bit)",
                                                 "!(mask_val_set & f2_a_bit) || (mask_val & f2_a_bit)",
                                                 "!(mask_val_set & f2_b_bit) || (mask_val & f2_b_bit)",
                                                 "!(mask_val_set & f3_bit) || (mask_val & f3_bit)"};
  static constexpr const char* k_clear_texts[5] = {"!(mask_val_set & f0_bit) || !(mask_val & f0_bit)",
                                                   "!(mask_val_set & f1_bit) || !(mask_val & f1_bit)",
                                                   "!(mask_val_set & f2_a_bit) || !(mask_val & f2_a_bit)",
                                                   "!(mask_val_set & f2_b_bit) || !(mask_val & f2_b_bit)",
                                                   "!(mask_val_set & f3_bit) || !(mask_val & f3_bit)"};
  const READ_MAP& map = read_map(ext);
  uint64_t value = 0, determined = 0;
  for (unsigned i = 0; i < k_lcell_table_size; ++i) {
    CUT_LC_CHECK(solutions.counts[i] == 1 && solutions.sets[i] != 0, "n_solns[i]==1");
    const unsigned code = static_cast<unsigned>(__builtin_ctz(solutions.sets[i]));
    for (unsigned k = 0; k < 5; ++k) {
      const uint64_t bit = 1ull << map.reads[i][k];
      const bool one = (code >> k) & 1u;
      CUT_LC_CHECK(!(one && (determined & bit) && !(value & bit)), k_set_texts[k]);
      CUT_LC_CHECK(!(!one && (determined & bit) && (value & bit)), k_clear_texts[k]);
      if (one) value |= bit;
      determined |= bit;
    }
  }
  CUT_LC_CHECK(~determined == 0, "(~mask_val_set)==0");
  return value;
}

bool lcell_report_msg_on() {
  static const platform::CFG_CACHED_BOOL s_report("cut_lcell_util_report_msg", false);
  return s_report.get();
}

namespace {
int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

LCELL_LAP::LCELL_LAP() : m_start_ns(now_ns()) {}

std::string LCELL_LAP::text() const {
  return cut_safe_printf_text("%.6f s", static_cast<double>(now_ns() - m_start_ns) * 1e-9);
}

// Exchanging two inputs that every quarter a used output reads takes at the same index bits permutes
// each quarter, and the exchanged cell's solutions are the permuted solutions of the cell. That holds
// for a..d except where the second adder operand reads F2 with f in d's place (d then is no index
// bit of it) and where the extended combinational half reads g in c's place. The search returns the
// least solution in mask-bit order, so the permuted mask is made canonical the same way: quarters no
// used output reads are 0, and where sum and carry leave two solutions for one a, b, c (the four
// operand entries each flipped), the one with F0[a,b,c,0] = 0 is taken.
std::optional<uint64_t> permuted_lutmask_solution(const LCELL_MODES& modes, const LCELL_MASKS& masks, unsigned j,
                                                  unsigned k) {
  constexpr uint64_t k_quarter = 0xFFFFull;
  constexpr unsigned k_d = 3, k_c = 2;
  const bool operand_reads_f2 = modes.arithmetic() && !modes.shr;
  if (j > k_d || k > k_d) return std::nullopt;
  if (operand_reads_f2 && (j == k_d || k == k_d)) return std::nullopt;
  if (modes.comb && modes.ext && (j == k_c || k == k_c)) return std::nullopt;
  const uint64_t adder_f0 = masks.adder & k_quarter, adder_f2 = masks.adder >> 16 & k_quarter;
  const uint64_t share = masks.share & k_quarter;
  uint64_t cell = 0;
  if (modes.comb) {
    // combout reads every bit; the other outputs must agree with it, or the solver decides.
    cell = masks.lut;
    const uint64_t f0 = cell & k_quarter, f2 = cell >> 32 & k_quarter;
    if (modes.arithmetic() && f0 != adder_f0) return std::nullopt;
    if (operand_reads_f2 && f2 != adder_f2) return std::nullopt;
    if (modes.share && f2 != share) return std::nullopt;
  } else {
    if (modes.share && operand_reads_f2 && share != adder_f2) return std::nullopt;
    const uint64_t f0 = modes.arithmetic() ? adder_f0 : 0;
    const uint64_t f2 = modes.share ? share : operand_reads_f2 ? adder_f2 : 0;
    cell = f0 | f2 << 32;
  }
  CDB_LUTMASK permuted(CDB_LUTMASK::max_num_inputs, cell);
  permuted.switch_inputs(j, k);
  cell = permuted.get_value();
  if (!modes.comb && !modes.share && operand_reads_f2) {
    // F0[a,b,c,d] and F2[a,b,c,f] only meet in the adder. The sum alone keeps F0 ^ !F2 for each
    // (d, f); with the carry, their count, which leaves a choice only where all four entries agree.
    for (unsigned m = 0; m < 8; ++m) {
      const uint64_t entries = (1ull << m) | (1ull << (m + 8)) | (1ull << (32 + m)) | (1ull << (40 + m));
      const bool f0_low = (cell >> m & 1u) != 0;
      const bool open = !modes.cout || (cell & entries) == 0 || (cell & entries) == entries;
      if (open && f0_low) cell ^= entries;
    }
  }
  return cell;
}

uint64_t adder_mask_of(uint64_t mask) {
  return (mask & 0xFFFFull) | (((mask >> 32) & 0xFFFFull) << 16);
}

uint64_t share_mask_of(uint64_t mask) {
  return (mask >> 32) & 0xFFFFull;
}

void write_solved_lutmasks(CDB_ATOM_NODE* atom, uint64_t mask, const LCELL_MODES& modes) {
  const CDB_LCELL_COMB_VIEW view = supported_view(atom);
  view.set_sum_lutmask(atom, CDB_LUTMASK(6, mask), false);
  if (modes.arithmetic()) view.set_carry_lutmask(atom, CDB_LUTMASK(5, adder_mask_of(mask)), false);
  if (modes.share) view.set_share_lutmask(atom, CDB_LUTMASK(4, share_mask_of(mask)), false);
}

}  // namespace platform::cut_lc
