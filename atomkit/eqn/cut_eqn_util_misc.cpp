// LUT masks as expressions: the Shannon expansion that turns a truth table into equation cells.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "atomkit/include/cut_eqn_util.h"
#include "atomkit/eqn/cut_eqn_internal.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/huge_pages.h"
#include "platform/base/tst_regtest.h"
#include "platform/messages/msg_internal_error.h"

#define CUT_EQN_CHECK(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

// The operator and constant cells, built once and appended as copies.
struct EQN_OPERATOR_CELLS {
  CDB_EQN_CELL gnd{"GND"};
  CDB_EQN_CELL vcc{"VCC"};
  CDB_EQN_CELL bang{"!"};
  CDB_EQN_CELL open{"("};
  CDB_EQN_CELL close{")"};
  CDB_EQN_CELL and_op{" & "};
  CDB_EQN_CELL and_open{" & ("};
  CDB_EQN_CELL or_op{" # "};
  CDB_EQN_CELL xor_op{" $ "};
  CDB_EQN_CELL xor_open{" $ ("};

  // The cells by number, as recorded expansions name them.
  static constexpr unsigned k_count = 10;
  const CDB_EQN_CELL* by_number[k_count] = {&gnd, &vcc, &bang, &open, &close, &and_op, &and_open, &or_op, &xor_op, &xor_open};
  uint8_t number_of(const CDB_EQN_CELL& cell) const {
    uint8_t k = 0;
    while (by_number[k] != &cell) ++k;
    return k;
  }
};

const EQN_OPERATOR_CELLS& ops() {
  static const EQN_OPERATOR_CELLS cells;
  return cells;
}

bool is_text(const CDB_EQN_CELL* cell, const char* text) {
  return cell->get_mode() == CDB_EQN_CELL::STRING && cell->text() == text;
}

// The inputs of the mask being expanded, in mask input order.
struct EQN_DOMAIN {
  // At most one entry per mask input; fixed arrays, since every level of the expansion copies them.
  std::array<const CDB_EQN_CELL*, CDB_LUTMASK::max_num_inputs> cells{};
  std::array<bool, CDB_LUTMASK::max_num_inputs> inverted{};
  std::array<bool, CDB_LUTMASK::max_num_inputs> global{};
  std::array<uint8_t, CDB_LUTMASK::max_num_inputs> input{};  // the entry's place among the mask's inputs
  unsigned size = 0;

  EQN_DOMAIN without(unsigned pos) const {
    EQN_DOMAIN rest;
    for (unsigned k = 0; k < size; ++k) {
      if (k == pos) continue;
      rest.cells[rest.size] = cells[k];
      rest.inverted[rest.size] = inverted[k];
      rest.global[rest.size] = global[k];
      rest.input[rest.size] = input[k];
      ++rest.size;
    }
    return rest;
  }
};

CDB_LUTMASK cofactor(CDB_LUTMASK mask, unsigned input, bool value) {
  if (value) {
    mask.make_independent_of(input);
  } else {
    mask.make_independent_of_bar(input);
  }
  return mask;
}

bool is_constant(const CDB_LUTMASK& mask) {
  return mask.is_vcc() || mask.is_gnd();
}

// g is a literal of input q: one cofactor on q is GND and the other VCC.
bool is_literal_of(const CDB_LUTMASK& g, unsigned q) {
  const CDB_LUTMASK g1 = cofactor(g, q, true);
  const CDB_LUTMASK g0 = cofactor(g, q, false);
  return (g1.is_gnd() && g0.is_vcc()) || (g1.is_vcc() && g0.is_gnd());
}

// A regression run may ask for the input named "F" to be split first in six-input masks.
bool remap_test_is_on() {
  static const bool on = cfg_is_on("bexl_do_lutmask_remap_test") && tst_is_regtest_mode();
  return on;
}

// One cell of an expansion in a byte: an operator or constant (by its number in
// EQN_OPERATOR_CELLS), or a literal of the mask's input `input` with its inverted mark (the global
// mark is the input's own). A byte, so that the record of every four-input mask fits the caches'
// room and a replay reads one or two cache lines.
struct EQN_STEP {
  uint8_t code;

  static constexpr uint8_t k_input = 0x80;
  static constexpr uint8_t k_inverted = 0x40;
  static EQN_STEP op_step(uint8_t op) { return {op}; }
  static EQN_STEP input_step(uint8_t input, bool inverted) {
    return {static_cast<uint8_t>(k_input | (inverted ? k_inverted : 0) | input)};
  }
  bool is_input() const { return (code & k_input) != 0; }
  uint8_t op() const { return code; }
  uint8_t input() const { return code & 0x3F; }
  bool inverted() const { return (code & k_inverted) != 0; }

  // A record of steps starts with two that hold their count, low byte first.
  static constexpr std::size_t k_max_count = 0xFFFF;
  static constexpr std::size_t k_count_steps = 2;
  static std::size_t count_at(const EQN_STEP* record) {
    return record[0].code | (std::size_t{record[1].code} << 8);
  }
};
static_assert(CDB_LUTMASK::max_num_inputs < EQN_STEP::k_inverted);

// Expands a mask into the cells it prints as, recorded as steps: the steps depend only on the mask,
// the split input first taken and, of each input, its inverted mark and whether it is the constant
// VCC or GND, so an expansion once recorded serves every mask and inputs alike.
class EQN_EXPANDER {
 public:
  explicit EQN_EXPANDER(std::vector<EQN_STEP>& steps) : m_steps(steps) {}

  void expand(const CDB_LUTMASK& f, unsigned p, const EQN_DOMAIN& domain) {
    CUT_EQN_CHECK(p < domain.size && p < f.get_num_inputs(), "(pos < size) && (pos >= 0)");
    const CDB_EQN_CELL* cell = domain.cells[p];
    CUT_EQN_CHECK(cell != nullptr, "in_cell != 0");
    CUT_EQN_CHECK(cell->get_mode() != CDB_EQN_CELL::FIN, "cell_mode != CDB_EQN_CELL::FIN");
    const X x{cell, domain.inverted[p], domain.input[p]};

    if (f.get_num_inputs() == 1) {
      CUT_EQN_CHECK(!f.is_vcc(), "!lut_mask.is_vcc()");
      CUT_EQN_CHECK(!f.is_gnd(), "!lut_mask.is_gnd()");
      if (f == ~CDB_LUTMASK::imask(1, 0)) {
        literal(x);
      } else {
        complement(x);
      }
      return;
    }

    const CDB_LUTMASK f1 = cofactor(f, p, true);
    const CDB_LUTMASK f0 = cofactor(f, p, false);
    const EQN_DOMAIN rest = domain.without(p);

    if (cut_eqn_is_xor_on_input(f, p)) {
      const unsigned q = cut_eqn_choose_split_input(f0);
      const bool tight = cut_eqn_is_xor_on_input(f0, q) || is_literal_of(f0, q);
      literal(x);
      put(tight ? ops().xor_op : ops().xor_open);
      put(ops().open);
      expand(f0, q, rest);
      put(ops().close);
      if (!tight) put(ops().close);
      return;
    }

    if (f.is_independent_of(p)) {
      put(ops().open);
      expand_chosen(f1, rest);
      put(ops().close);
      return;
    }

    const bool x_is_vcc = is_text(x.cell, "VCC");
    const bool x_is_gnd = is_text(x.cell, "GND");
    if (!f1.is_gnd()) {
      put(ops().open);
      if (f1.is_vcc()) {
        literal(x);
      } else if (f0.is_vcc()) {
        expand_chosen(f1, rest);
      } else if (cut_eqn_has_gnd_cofactor(f1, cut_eqn_choose_split_input(f1))) {
        if (!x_is_vcc) {
          literal(x);
          put(ops().and_op);
        }
        expand_chosen(f1, rest);
      } else {
        if (x_is_vcc) {
          put(ops().open);
        } else {
          literal(x);
          put(ops().and_open);
        }
        expand_chosen(f1, rest);
        put(ops().close);
      }
      put(ops().close);
      if (!f0.is_gnd()) put(ops().or_op);
    }
    if (!f0.is_gnd()) {
      put(ops().open);
      if (f0.is_vcc()) {
        complement(x);
      } else if (f1.is_vcc()) {
        expand_chosen(f0, rest);
      } else if (x_is_vcc) {
        put(ops().gnd);
      } else if (cut_eqn_has_gnd_cofactor(f0, cut_eqn_choose_split_input(f0))) {
        if (!x_is_gnd) {
          negated_plain(x);
          put(ops().and_op);
        }
        expand_chosen(f0, rest);
      } else {
        if (x_is_gnd) {
          put(ops().open);
        } else {
          negated_plain(x);
          put(ops().and_open);
        }
        expand_chosen(f0, rest);
        put(ops().close);
      }
      put(ops().close);
    }
  }

  void expand_chosen(const CDB_LUTMASK& g, const EQN_DOMAIN& domain) {
    expand(g, cut_eqn_choose_split_input(g), domain);
  }

 private:
  struct X {
    const CDB_EQN_CELL* cell;
    bool inverted;
    uint8_t input;
  };

  void put(const CDB_EQN_CELL& cell) { m_steps.push_back(EQN_STEP::op_step(ops().number_of(cell))); }
  void literal(const X& x) { m_steps.push_back(EQN_STEP::input_step(x.input, x.inverted)); }
  void plain_literal(const X& x) { m_steps.push_back(EQN_STEP::input_step(x.input, false)); }
  // The complement of x without the constant folding: the plain literal when x is inverted.
  void negated_plain(const X& x) {
    if (!x.inverted) put(ops().bang);
    plain_literal(x);
  }
  void complement(const X& x) {
    if (is_text(x.cell, "VCC")) {
      put(ops().gnd);
    } else if (is_text(x.cell, "GND")) {
      put(ops().vcc);
    } else {
      negated_plain(x);
    }
  }

  std::vector<EQN_STEP>& m_steps;
};

}  // namespace

void cut_eqn_drop_unused_lut_inputs(CDB_LUTMASK& mask, std::vector<uint8_t>& flags) {
  const unsigned n = mask.get_num_inputs();
  CUT_EQN_CHECK(n >= 1, "num_inputs>=1");
  flags.assign(n, 0);
  for (unsigned i = n; i-- > 0;) {
    if (mask.is_independent_of(i)) {
      mask.make_independent_of(i);
      flags[i] = 0;
    } else {
      flags[i] = 1;
    }
  }
}

bool cut_eqn_is_xor_on_input(CDB_LUTMASK mask, unsigned input) {
  const CDB_LUTMASK f1 = cofactor(mask, input, true);
  const CDB_LUTMASK f0 = cofactor(mask, input, false);
  return !f1.is_gnd() && !f0.is_gnd() && f1 == ~f0;
}

bool cut_eqn_has_gnd_cofactor(CDB_LUTMASK mask, unsigned input) {
  return cofactor(mask, input, true).is_gnd() || cofactor(mask, input, false).is_gnd();
}

namespace {

// Frees a vector's room, giving its pages back first: the heap would keep a freed block of MBs
// resident for whatever comes next, and what a write remembered should leave nothing behind.
template <class T>
void give_back(std::vector<T>& v) {
  constexpr std::size_t k_small = std::size_t{64} << 10;  // left to the heap as it is
  if (v.capacity() * sizeof(T) >= k_small) platform::release_pages(v.data(), v.capacity() * sizeof(T));
  std::vector<T>().swap(v);
}

// A table from a mask and a nonzero word of what else an entry depends on to a 32-bit value, in
// one flat array probed linearly: a lookup touches one slot in the common case. It starts small and
// doubles while it has fewer entries than its limit (twice as many slots as entries, so that probe
// sequences stay short), so a short run of conversions costs little; at the limit it is full.
class MASK_TABLE {
 public:
  explicit MASK_TABLE(std::size_t limit) : m_limit(limit) {}
  MASK_TABLE(const MASK_TABLE&) = delete;
  MASK_TABLE& operator=(const MASK_TABLE&) = delete;
  ~MASK_TABLE() { give_back(m_slots); }

  const uint32_t* find(uint64_t mask, uint32_t inputs) const {
    if (m_slots.empty()) return nullptr;
    const std::size_t last = m_slots.size() - 1;
    for (std::size_t at = hash(mask, inputs) & last;; at = (at + 1) & last) {
      const SLOT& slot = m_slots[at];
      if (slot.inputs == 0) return nullptr;
      if (slot.inputs == inputs && slot.mask == mask) return &slot.value;
    }
  }
  bool full() const { return m_entries >= m_limit; }
  std::size_t entries() const { return m_entries; }
  std::size_t bytes() const { return m_slots.capacity() * sizeof(SLOT); }
  // The room of a full table: the slots double while the entries are fewer than half of them.
  static constexpr std::size_t bytes_at_limit(std::size_t limit) {
    std::size_t slots = k_first_slots;
    while (slots < 2 * limit) slots *= 2;
    return slots * sizeof(SLOT);
  }
  // Adds a key that is not in the table; the table must not be full.
  void insert(uint64_t mask, uint32_t inputs, uint32_t value) {
    if (2 * (m_entries + 1) > m_slots.size()) grow();
    place({mask, inputs, value});
    ++m_entries;
  }
  // Empties the table and keeps its room: a table that filled up once is likely to again.
  void clear() {
    std::fill(m_slots.begin(), m_slots.end(), SLOT{});
    m_entries = 0;
  }

 private:
  static constexpr std::size_t k_first_slots = 1024;
  struct SLOT {
    uint64_t mask = 0;
    uint32_t inputs = 0;  // 0: a free slot
    uint32_t value = 0;
  };
  static std::size_t hash(uint64_t mask, uint32_t inputs) {
    const uint64_t h = (mask ^ (uint64_t{inputs} << 40) ^ inputs) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
  void place(const SLOT& entry) {
    const std::size_t last = m_slots.size() - 1;
    std::size_t at = hash(entry.mask, entry.inputs) & last;
    while (m_slots[at].inputs != 0) at = (at + 1) & last;
    m_slots[at] = entry;
  }
  void grow() {
    std::vector<SLOT> old(std::max(k_first_slots, 2 * m_slots.size()));
    old.swap(m_slots);
    for (const SLOT& entry : old) {
      if (entry.inputs != 0) place(entry);
    }
    give_back(old);
  }

  std::size_t m_limit;
  std::size_t m_entries = 0;
  std::vector<SLOT> m_slots;  // a power of two in size, or empty
};

// The split input of a mask and the cost of expanding it there.
struct SPLIT_CHOICE {
  unsigned input;
  unsigned cost;
};

// How much a set of caches may hold: split choices, and recorded expansions and their steps.
struct CACHE_LIMITS {
  std::size_t choices;
  std::size_t expansions;
  std::size_t steps;
};

// The choice depends on the mask alone, and an expansion meets the same cofactors again and again
// (the cost of every input recurses into the cofactors' own choices), so the choices made are
// remembered, by input count and truth table. A table that fills up starts again.
class SPLIT_CHOICE_CACHE {
 public:
  explicit SPLIT_CHOICE_CACHE(std::size_t limit) : m_table(limit) {}
  bool find(const CDB_LUTMASK& mask, SPLIT_CHOICE* choice) const {
    const uint32_t* known = m_table.find(mask.get_value(), mask.get_num_inputs());
    if (known == nullptr) return false;
    *choice = {*known & 0xFFu, *known >> 8};
    return true;
  }
  void remember(const CDB_LUTMASK& mask, SPLIT_CHOICE choice) {
    if (m_table.full()) m_table.clear();
    m_table.insert(mask.get_value(), mask.get_num_inputs(), choice.input | (choice.cost << 8));
  }
  const MASK_TABLE& table() const { return m_table; }

 private:
  MASK_TABLE m_table;
};

// Recorded expansions, by mask and inputs (see EQN_EXPANDER): a logic cell's masks come back again
// and again, and replaying the steps costs far less than the expansion. The memory stays bounded:
// past either limit the record starts again.
class EXPANSION_CACHE {
 public:
  struct KEY {
    uint64_t mask;
    uint32_t inputs;  // input count, and per input its constant kind and inverted mark
  };

  // The recorded steps of `key` (valid until the next remember), or false.
  bool find(const KEY& key, std::span<const EQN_STEP>* steps) const {
    const uint32_t* first = m_table.find(key.mask, key.inputs);
    if (first == nullptr) return false;
    *steps = std::span<const EQN_STEP>(m_steps).subspan(*first + EQN_STEP::k_count_steps,
                                                         EQN_STEP::count_at(&m_steps[*first]));
    return true;
  }
  void remember(const KEY& key, const std::vector<EQN_STEP>& steps) {
    // A record longer than a count step holds is simply not kept (no mask comes near).
    if (steps.size() > EQN_STEP::k_max_count) return;
    if (m_table.full() || m_steps.size() + steps.size() + EQN_STEP::k_count_steps > m_step_limit) {
      m_table.clear();
      m_steps.clear();
    }
    // The steps' room doubles as it is outgrown, but never past its bound.
    const std::size_t needed = m_steps.size() + steps.size() + EQN_STEP::k_count_steps;
    if (needed > m_steps.capacity()) {
      std::vector<EQN_STEP> room;
      room.reserve(std::min(m_step_limit, std::max(needed, 2 * m_steps.capacity())));
      room.insert(room.end(), m_steps.begin(), m_steps.end());
      give_back(m_steps);
      m_steps.swap(room);
    }
    m_table.insert(key.mask, key.inputs, static_cast<uint32_t>(m_steps.size()));
    m_steps.push_back({static_cast<uint8_t>(steps.size() & 0xFF)});
    m_steps.push_back({static_cast<uint8_t>(steps.size() >> 8)});
    m_steps.insert(m_steps.end(), steps.begin(), steps.end());
  }
  // Room to record an expansion in.
  std::vector<EQN_STEP>& scratch() { return m_scratch; }

  EXPANSION_CACHE(std::size_t expansions, std::size_t steps) : m_step_limit(steps), m_table(expansions) {}
  EXPANSION_CACHE(const EXPANSION_CACHE&) = delete;
  EXPANSION_CACHE& operator=(const EXPANSION_CACHE&) = delete;
  ~EXPANSION_CACHE() { give_back(m_steps); }

  const MASK_TABLE& table() const { return m_table; }
  std::size_t steps() const { return m_steps.size(); }
  std::size_t bytes() const {
    return m_table.bytes() + (m_steps.capacity() + m_scratch.capacity()) * sizeof(EQN_STEP);
  }

 private:
  std::size_t m_step_limit;
  MASK_TABLE m_table;
  std::vector<EQN_STEP> m_steps;
  std::vector<EQN_STEP> m_scratch;
};

// What a write (or a scope) remembers: room for every mask of up to four inputs (2^16 of them, some
// forty steps each: a logic cell's quarters are such masks, and a large netlist meets all of them)
// and more, with the steps 6 MiB at most. A six-input mask's choice meets some tens of cofactors
// (a thousand at most), and masks share few but the smallest, which come back soon after a start
// again: room for some hundreds of masks is as fast as more, in 1 MiB.
constexpr CACHE_LIMITS k_scope_limits{std::size_t{1} << 15, std::size_t{1} << 17, std::size_t{6} << 20};
// What a thread remembers for its conversions outside any scope, kept as long as the thread lives.
constexpr CACHE_LIMITS k_thread_limits{platform::cut_eqn::k_thread_cache_choices,
                                       platform::cut_eqn::k_thread_cache_expansions,
                                       platform::cut_eqn::k_thread_cache_steps};
// Full tables and steps, and room to record the longest expansion of a six-input mask (a few
// hundred steps; the record of one is cut at EQN_STEP::k_max_count).
static_assert(MASK_TABLE::bytes_at_limit(k_thread_limits.choices) +
                  MASK_TABLE::bytes_at_limit(k_thread_limits.expansions) +
                  (k_thread_limits.steps + EQN_STEP::k_max_count) * sizeof(EQN_STEP) <=
              platform::cut_eqn::k_thread_cache_bytes);

}  // namespace

namespace platform::cut_eqn {

struct EQN_CACHES::DATA {
  explicit DATA(const CACHE_LIMITS& limits)
      : choices(limits.choices), expansions(limits.expansions, limits.steps) {}
  SPLIT_CHOICE_CACHE choices;
  EXPANSION_CACHE expansions;
};

EQN_CACHES::EQN_CACHES() : m_data(std::make_unique<DATA>(k_scope_limits)) {}
EQN_CACHES::~EQN_CACHES() = default;

namespace {

// The caches serving this thread's conversions; null outside any binding. A plain pointer: the
// thread keeps nothing when the binding's owner is gone.
thread_local EQN_CACHES::DATA* t_caches = nullptr;

// Threads that hold caches of their own now.
std::atomic<std::size_t> g_thread_caches{0};

// The caches of this thread's conversions outside any binding, made on its first such conversion
// and freed when the thread ends.
class THREAD_CACHES {
 public:
  THREAD_CACHES() { g_thread_caches.fetch_add(1, std::memory_order_relaxed); }
  ~THREAD_CACHES() { g_thread_caches.fetch_sub(1, std::memory_order_relaxed); }
  THREAD_CACHES(const THREAD_CACHES&) = delete;
  THREAD_CACHES& operator=(const THREAD_CACHES&) = delete;
  EQN_CACHES::DATA data{k_thread_limits};
};

thread_local std::unique_ptr<THREAD_CACHES> t_own;

EQN_CACHES::DATA& thread_caches() {
  if (t_own == nullptr) t_own = std::make_unique<THREAD_CACHES>();
  return t_own->data;
}

}  // namespace

THREAD_CACHE_USAGE thread_cache_usage() {
  THREAD_CACHE_USAGE usage;
  usage.threads = g_thread_caches.load(std::memory_order_relaxed);
  if (t_own == nullptr) return usage;
  const EQN_CACHES::DATA& data = t_own->data;
  usage.choices = data.choices.table().entries();
  usage.expansions = data.expansions.table().entries();
  usage.steps = data.expansions.steps();
  usage.bytes = data.choices.table().bytes() + data.expansions.bytes();
  return usage;
}

EQN_CACHES_BINDING::EQN_CACHES_BINDING(EQN_CACHES& caches) : m_previous(t_caches) {
  t_caches = caches.m_data.get();
}
EQN_CACHES_BINDING::~EQN_CACHES_BINDING() {
  t_caches = m_previous;
}

namespace {

// Runs `work` with the caches bound to this thread, else with the thread's own.
template <class WORK>
decltype(auto) with_caches(WORK&& work) {
  return work(t_caches != nullptr ? *t_caches : thread_caches());
}

}  // namespace
}  // namespace platform::cut_eqn

CUT_EQN_CACHE_SCOPE::CUT_EQN_CACHE_SCOPE()
    : m_caches(std::make_unique<platform::cut_eqn::EQN_CACHES>()),
      m_binding(std::make_unique<platform::cut_eqn::EQN_CACHES_BINDING>(*m_caches)) {}
CUT_EQN_CACHE_SCOPE::~CUT_EQN_CACHE_SCOPE() = default;

namespace {

using platform::cut_eqn::with_caches;

SPLIT_CHOICE choose(const CDB_LUTMASK& mask) {
  const unsigned n = mask.get_num_inputs();
  if (n <= 1) return {0, n == 1 && !is_constant(mask) ? 1u : 0u};
  return with_caches([&](platform::cut_eqn::EQN_CACHES::DATA& caches) {
    SPLIT_CHOICE best{0, 0};
    if (caches.choices.find(mask, &best)) return best;
    std::array<unsigned, CDB_LUTMASK::max_num_inputs> costs{};
    for (unsigned i = 0; i < n; ++i) costs[i] = cut_eqn_expansion_cost(mask, i);
    // The cheapest input that costs anything; the lowest index on equal costs.
    for (unsigned i = 0; i < n; ++i) {
      if (costs[i] == 0) continue;
      if (best.cost == 0 || costs[i] < best.cost) best = {i, costs[i]};
    }
    // With every cost 0 the choice is input 0, whose cost is then 0 as well.
    caches.choices.remember(mask, best);
    return best;
  });
}

}  // namespace

unsigned cut_eqn_expansion_cost(CDB_LUTMASK mask, unsigned input) {
  if (mask.get_num_inputs() == 1) return is_constant(mask) ? 0 : 1;
  const CDB_LUTMASK f1 = cofactor(mask, input, true);
  const CDB_LUTMASK f0 = cofactor(mask, input, false);
  auto cost = [](const CDB_LUTMASK& g) { return choose(g).cost; };
  if (mask.is_independent_of(input)) return cost(f0);
  if (cut_eqn_is_xor_on_input(mask, input) || is_constant(f1)) return cost(f0) + 1;
  if (is_constant(f0)) return cost(f1) + 1;
  return cost(f1) + 1 + cost(f0);
}

unsigned cut_eqn_choose_split_input(CDB_LUTMASK mask) {
  return choose(mask).input;
}

namespace {

void replay(std::span<const EQN_STEP> steps, const EQN_DOMAIN& domain, CDB_EQN_INFO* eq) {
  for (const EQN_STEP step : steps) {
    if (!step.is_input()) {
      eq->push_back(*ops().by_number[step.op()]);
    } else {
      eq->push_back_global(*domain.cells[step.input()], domain.global[step.input()], step.inverted());
    }
  }
}

// Appends the expansion of `mask` over `domain`, replayed when `cache` recorded it.
void expand_or_replay(const CDB_LUTMASK& mask, const EQN_DOMAIN& domain, EXPANSION_CACHE& cache, CDB_EQN_INFO* eq) {
  std::vector<EQN_STEP>& steps = cache.scratch();
  steps.clear();
  if (remap_test_is_on() && domain.size == 6) {
    unsigned pos = 0;
    while (pos < 6 && !(domain.cells[pos] != nullptr && domain.cells[pos]->text() == "F"))
      ++pos;
    CUT_EQN_CHECK(pos < 6, "new_pos<6");
    EQN_EXPANDER(steps).expand(mask, pos, domain);
    replay(steps, domain, eq);
    return;
  }
  // What the steps depend on besides the mask. Missing and end-marker cells are left to the
  // expansion, which stops on them.
  EXPANSION_CACHE::KEY key{mask.get_value(), domain.size};
  bool recordable = true;
  for (unsigned k = 0; k < domain.size; ++k) {
    const CDB_EQN_CELL* cell = domain.cells[k];
    if (cell == nullptr || cell->get_mode() == CDB_EQN_CELL::FIN) {
      recordable = false;
      break;
    }
    const uint32_t kind = is_text(cell, "VCC") ? 1u : is_text(cell, "GND") ? 2u : 0u;
    key.inputs |= (kind | (domain.inverted[k] ? 4u : 0u)) << (3 + 3 * k);
  }
  if (recordable) {
    std::span<const EQN_STEP> known;
    if (cache.find(key, &known)) {
      replay(known, domain, eq);
      return;
    }
  }
  EQN_EXPANDER(steps).expand(mask, cut_eqn_choose_split_input(mask), domain);
  if (recordable) cache.remember(key, steps);
  replay(steps, domain, eq);
}

}  // namespace

void cut_eqn_lutmask_to_eqn(const CDB_LUTMASK& mask, std::vector<const CDB_EQN_CELL*> cells,
                            std::vector<bool> inverted, std::vector<bool> global, CDB_EQN_INFO* eq) {
  CUT_EQN_CHECK(!cells.empty(), "domain.size()>0");
  CUT_EQN_CHECK(eq != nullptr, "eqn != NULL");
  CUT_EQN_CHECK(cells.size() == mask.get_num_inputs() && inverted.size() == cells.size() &&
                    global.size() == cells.size(),
                "domain.size() == lut_mask.get_num_inputs()");
  platform::cut_eqn::LUT_INPUTS inputs;
  for (std::size_t k = 0; k < cells.size() && k < CDB_LUTMASK::max_num_inputs; ++k) {
    inputs.cells[k] = cells[k];
    inputs.inverted[k] = inverted[k];
    inputs.global[k] = global[k];
    ++inputs.size;
  }
  platform::cut_eqn::lutmask_to_eqn(mask, inputs, eq);
}

namespace platform::cut_eqn {

void lutmask_to_eqn(const CDB_LUTMASK& mask, const LUT_INPUTS& inputs, CDB_EQN_INFO* eq) {
  CUT_EQN_CHECK(inputs.size > 0, "domain.size()>0");
  CUT_EQN_CHECK(eq != nullptr, "eqn != NULL");
  CUT_EQN_CHECK(inputs.size == mask.get_num_inputs(), "domain.size() == lut_mask.get_num_inputs()");
  // A constant input marked inverted is the other constant; folding it as marked would print an
  // expression whose value differs from the mask.
  EQN_DOMAIN domain;
  for (unsigned k = 0; k < inputs.size; ++k) {
    const CDB_EQN_CELL* cell = inputs.cells[k];
    bool inverted = inputs.inverted[k];
    if (inverted && cell != nullptr) {
      if (is_text(cell, "VCC")) {
        cell = &ops().gnd;
        inverted = false;
      } else if (is_text(cell, "GND")) {
        cell = &ops().vcc;
        inverted = false;
      }
    }
    domain.cells[k] = cell;
    domain.inverted[k] = inverted;
    domain.global[k] = inputs.global[k];
    domain.input[k] = static_cast<uint8_t>(k);
    ++domain.size;
  }

  with_caches([&](EQN_CACHES::DATA& caches) { expand_or_replay(mask, domain, caches.expansions, eq); });
}


}  // namespace platform::cut_eqn
