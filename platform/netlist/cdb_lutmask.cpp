// LUT-mask operations. Word-wide bit tricks where they are short and obvious; the permutation and
// the input removal walk the (at most 64) table entries, which is cheaper to trust than to derive.
#include "platform/netlist/cdb_lutmask.h"

#include <array>
#include <ostream>

#include "platform/messages/msg_internal_error.h"

#define CDB_ASSERT(cond) KORVAN_ASSERT_MODULE(cond, "CDB")

namespace {

// k_input_true[i]: the 6-input table of input i itself (1 where bit i of the entry index is 1).
constexpr std::array<std::uint64_t, CDB_LUTMASK::max_num_inputs> k_input_true = {
    0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull, 0xF0F0F0F0F0F0F0F0ull,
    0xFF00FF00FF00FF00ull, 0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull,
};

// The meaningful bits of an n-input table.
constexpr std::uint64_t width_mask(unsigned num_inputs) {
  return num_inputs >= 6 ? ~0ull : (1ull << (1u << num_inputs)) - 1;
}

constexpr unsigned num_entries(unsigned num_inputs) {
  return 1u << num_inputs;
}

void check_num_inputs(unsigned num_inputs) {
  CDB_ASSERT(num_inputs <= CDB_LUTMASK::max_num_inputs);
}

// The table with input `input` held at 1 (or 0), repeated over both values of that input.
std::uint64_t cofactor_spread(std::uint64_t value, unsigned input, bool at_one) {
  const unsigned shift = 1u << input;
  const std::uint64_t ones = k_input_true[input];
  if (at_one) {
    const std::uint64_t half = value & ones;
    return half | (half >> shift);
  }
  const std::uint64_t half = value & ~ones;
  return half | (half << shift);
}

// The (n-1)-input table of the cofactor with input `input` held at `at_one`, the input removed.
// The entries kept lie in runs of 2^input between gaps as long; each step closes every other gap,
// so the runs double until they meet, in at most n - 1 - input steps rather than one per entry.
std::uint64_t cofactor_removed(std::uint64_t value, unsigned num_inputs, unsigned input, bool at_one) {
  const unsigned shift = 1u << input;
  std::uint64_t kept = at_one ? (value & k_input_true[input]) >> shift : value & ~k_input_true[input];
  // Entries past the table are 0: runs above the last input's half need no step.
  for (unsigned k = input; k + 1 < num_inputs; ++k) {
    const std::uint64_t first = ~k_input_true[k] & ~k_input_true[k + 1];
    const std::uint64_t second = k_input_true[k] & ~k_input_true[k + 1];
    kept = (kept & first) | ((kept >> (1u << k)) & second);
  }
  return kept & width_mask(num_inputs - 1);
}

}  // namespace

CDB_LUTMASK::CDB_LUTMASK(unsigned num_inputs, std::uint64_t value) {
  set_value(num_inputs, value);
}

void CDB_LUTMASK::set_value(unsigned num_inputs, std::uint64_t value) {
  check_num_inputs(num_inputs);
  // Bits above the table would be silently lost; the caller meant a different input count.
  CDB_ASSERT((value & ~width_mask(num_inputs)) == 0);
  m_num_inputs = num_inputs;
  m_value = value;
}

void CDB_LUTMASK::set_num_inputs(unsigned num_inputs) {
  check_num_inputs(num_inputs);
  // Dropping an input the function uses would change the function; check all before changing any.
  for (unsigned input = num_inputs; input < m_num_inputs; ++input) CDB_ASSERT(is_independent_of(input));
  if (num_inputs < m_num_inputs) m_value &= width_mask(num_inputs);
  for (; m_num_inputs < num_inputs; ++m_num_inputs) {
    // The new top input is one the function ignores: repeat the table above itself.
    m_value |= m_value << num_entries(m_num_inputs);
  }
  m_num_inputs = num_inputs;
}

CDB_LUTMASK CDB_LUTMASK::get_vcc_mask(unsigned num_inputs) {
  check_num_inputs(num_inputs);
  return CDB_LUTMASK(num_inputs, width_mask(num_inputs));
}

CDB_LUTMASK CDB_LUTMASK::get_gnd_mask(unsigned num_inputs) {
  check_num_inputs(num_inputs);
  return CDB_LUTMASK(num_inputs, 0);
}

CDB_LUTMASK CDB_LUTMASK::imask(unsigned num_inputs, unsigned input) {
  check_num_inputs(num_inputs);
  CDB_ASSERT(input < num_inputs);
  return CDB_LUTMASK(num_inputs, ~k_input_true[input] & width_mask(num_inputs));
}

bool CDB_LUTMASK::is_vcc() const {
  return m_value == width_mask(m_num_inputs);
}

bool CDB_LUTMASK::is_gnd() const {
  return m_value == 0;
}

CDB_LUTMASK CDB_LUTMASK::operator~() const {
  CDB_LUTMASK result = *this;
  result.invert();
  return result;
}

CDB_LUTMASK CDB_LUTMASK::operator&(const CDB_LUTMASK& other) const {
  CDB_LUTMASK result = *this;
  result &= other;
  return result;
}

CDB_LUTMASK CDB_LUTMASK::operator|(const CDB_LUTMASK& other) const {
  CDB_LUTMASK result = *this;
  result |= other;
  return result;
}

CDB_LUTMASK CDB_LUTMASK::operator^(const CDB_LUTMASK& other) const {
  CDB_LUTMASK result = *this;
  result ^= other;
  return result;
}

CDB_LUTMASK& CDB_LUTMASK::operator&=(const CDB_LUTMASK& other) {
  CDB_ASSERT(m_num_inputs == other.m_num_inputs);
  m_value &= other.m_value;
  return *this;
}

CDB_LUTMASK& CDB_LUTMASK::operator|=(const CDB_LUTMASK& other) {
  CDB_ASSERT(m_num_inputs == other.m_num_inputs);
  m_value |= other.m_value;
  return *this;
}

CDB_LUTMASK& CDB_LUTMASK::operator^=(const CDB_LUTMASK& other) {
  CDB_ASSERT(m_num_inputs == other.m_num_inputs);
  m_value ^= other.m_value;
  return *this;
}

void CDB_LUTMASK::invert() {
  m_value = ~m_value & width_mask(m_num_inputs);
}

bool CDB_LUTMASK::is_independent_of(unsigned input) const {
  CDB_ASSERT(input < m_num_inputs);
  return cofactor_spread(m_value, input, true) == cofactor_spread(m_value, input, false);
}

unsigned CDB_LUTMASK::get_support() const {
  unsigned support = 0;
  for (unsigned input = 0; input < m_num_inputs; ++input) {
    const unsigned shift = 1u << input;
    const std::uint64_t ones = k_input_true[input] & width_mask(m_num_inputs);
    // Entries with the input at 1 against their partners with it at 0.
    if (((m_value & ones) >> shift) != (m_value & (ones >> shift))) support |= 1u << input;
  }
  return support;
}

void CDB_LUTMASK::widen_to(unsigned num_inputs) {
  check_num_inputs(num_inputs);
  if (num_inputs > m_num_inputs) set_num_inputs(num_inputs);
}

void CDB_LUTMASK::widen_to_common(CDB_LUTMASK& a, CDB_LUTMASK& b) {
  const unsigned wider = a.m_num_inputs > b.m_num_inputs ? a.m_num_inputs : b.m_num_inputs;
  a.widen_to(wider);
  b.widen_to(wider);
}

void CDB_LUTMASK::invert_input(unsigned input) {
  CDB_ASSERT(input < m_num_inputs);
  const unsigned shift = 1u << input;
  const std::uint64_t ones = k_input_true[input];
  m_value = (((m_value & ones) >> shift) | ((m_value & ~ones) << shift)) & width_mask(m_num_inputs);
}

void CDB_LUTMASK::switch_inputs(unsigned a, unsigned b) {
  CDB_ASSERT(a < m_num_inputs);
  CDB_ASSERT(b < m_num_inputs);
  if (a == b) return;
  const unsigned low = a < b ? a : b;
  const unsigned high = a < b ? b : a;
  // Entries with the low input 1 and the high input 0 trade places with their partners that have
  // the low input 0 and the high input 1, which sit (2^high - 2^low) entries further up.
  const unsigned distance = (1u << high) - (1u << low);
  const std::uint64_t moving = k_input_true[low] & ~k_input_true[high] & width_mask(m_num_inputs);
  const std::uint64_t stay = m_value & ~(moving | (moving << distance));
  m_value = stay | ((m_value & moving) << distance) | ((m_value >> distance) & moving);
}

void CDB_LUTMASK::rotate_inputs(const std::vector<INPUT_ID>& mapping) {
  CDB_ASSERT(mapping.size() == m_num_inputs);
  unsigned taken = 0;
  for (INPUT_ID target : mapping) {
    CDB_ASSERT(target < m_num_inputs);
    CDB_ASSERT((taken & (1u << target)) == 0);  // two inputs moved onto one position
    taken |= 1u << target;
  }
  std::uint64_t result = 0;
  for (unsigned entry = 0; entry < num_entries(m_num_inputs); ++entry) {
    unsigned moved = 0;
    for (unsigned k = 0; k < m_num_inputs; ++k) moved |= ((entry >> k) & 1u) << mapping[k];
    result |= ((m_value >> entry) & 1u) << moved;
  }
  m_value = result;
}

void CDB_LUTMASK::make_independent_of(unsigned input) {
  CDB_ASSERT(input < m_num_inputs);
  m_value = cofactor_removed(m_value, m_num_inputs, input, true);
  --m_num_inputs;
}

void CDB_LUTMASK::make_independent_of_bar(unsigned input) {
  CDB_ASSERT(input < m_num_inputs);
  m_value = cofactor_removed(m_value, m_num_inputs, input, false);
  --m_num_inputs;
}

CDB_LUTMASK CDB_LUTMASK::get_sub_lutmask_from_4luts(bool quarter0, bool quarter1, bool quarter2,
                                                    bool quarter3) const {
  const bool selected[4] = {quarter0, quarter1, quarter2, quarter3};
  const unsigned quarters_here = m_num_inputs >= 4 ? 1u << (m_num_inputs - 4) : 0u;
  unsigned count = 0;
  std::uint64_t value = 0;
  for (unsigned q = 0; q < 4; ++q) {
    if (!selected[q]) continue;
    CDB_ASSERT(q < quarters_here);
    value |= ((m_value >> (16 * q)) & 0xFFFFull) << (16 * count);
    ++count;
  }
  CDB_ASSERT(count == 1 || count == 2 || count == 4);
  const unsigned num_inputs = count == 1 ? 4 : count == 2 ? 5 : 6;
  return CDB_LUTMASK(num_inputs, value);
}

bool CDB_LUTMASK::is_wire(unsigned* input, bool* inverted) const {
  const std::uint64_t width = width_mask(m_num_inputs);
  for (unsigned i = 0; i < m_num_inputs; ++i) {
    const std::uint64_t plain = k_input_true[i] & width;
    if (m_value != plain && m_value != (~plain & width)) continue;
    if (input) *input = i;
    if (inverted) *inverted = m_value != plain;
    return true;
  }
  return false;
}

namespace {

// Unateness of s in s ? one : zero, over the entries where care is 1.
CDB_UNATENESS_ENUM unateness_of(std::uint64_t one, std::uint64_t zero, std::uint64_t care) {
  const bool rises = (~zero & one & care) != 0;  // some entry goes 0 -> 1 when s goes 0 -> 1
  const bool falls = (zero & ~one & care) != 0;  // some entry goes 1 -> 0
  if (!rises && !falls) return CDB_UNATENESS_NO_DEPENDENCY;
  if (!falls) return CDB_UNATENESS_POSITIVE;
  if (!rises) return CDB_UNATENESS_NEGATIVE;
  return CDB_UNATENESS_UNKNOWN;
}

}  // namespace

CDB_UNATENESS_ENUM CDB_LUTMASK::get_unateness(const CDB_LUTMASK& mask, unsigned input) {
  CDB_ASSERT(input < mask.m_num_inputs);
  return unateness_of(cofactor_spread(mask.m_value, input, true), cofactor_spread(mask.m_value, input, false),
                      width_mask(mask.m_num_inputs));
}

CDB_UNATENESS_ENUM CDB_LUTMASK::get_unateness(const CDB_LUTMASK& when_one, const CDB_LUTMASK& when_zero,
                                              const CDB_LUTMASK& care) {
  CDB_ASSERT(when_one.m_num_inputs == when_zero.m_num_inputs);
  CDB_ASSERT(when_one.m_num_inputs == care.m_num_inputs);
  return unateness_of(when_one.m_value, when_zero.m_value, care.m_value);
}

std::string CDB_LUTMASK::to_string() const {
  return get_string_value(m_value, m_num_inputs);
}

std::string get_string_value(std::uint64_t value, unsigned num_inputs) {
  check_num_inputs(num_inputs);
  CDB_ASSERT((value & ~width_mask(num_inputs)) == 0);
  const unsigned bits = num_entries(num_inputs);
  const unsigned digits = (bits + 3) / 4;
  std::string text = std::to_string(bits) + "'h";
  for (unsigned d = digits; d-- > 0;) text += "0123456789ABCDEF"[(value >> (4 * d)) & 0xF];
  return text;
}

std::ostream& operator<<(std::ostream& out, const CDB_LUTMASK& mask) {
  return out << mask.to_string();
}
