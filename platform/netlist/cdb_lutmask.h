// LUT masks: CDB_LUTMASK, the truth table of a look-up table of up to six inputs, with the bitwise,
// input-permuting, cofactor and unateness operations the logic-cell code builds on.
#pragma once

// Overview
//   A mask is an input count n (0 to max_num_inputs = 6) and a 64-bit truth table. Bit b of the
//   table is the output for the input combination b, input 0 being the least significant bit of b:
//       CDB_LUTMASK a_and_b(2, 0x8);                          // inputs 0 and 1 both 1
//       CDB_LUTMASK dataa = ~CDB_LUTMASK::imask(6, 0);        // 0xAAAAAAAAAAAAAAAA
//   imask(n, i) is the mask of the COMPLEMENT of input i (imask(6, 0) == 0x5555555555555555); the
//   mask of input i itself is its complement, ~imask(n, i).
//
// Canonical form (the invariant every operation keeps)
//   An n-input mask has 2^n meaningful bits, bits 0 .. 2^n - 1; every bit above them is zero. A
//   default mask has 0 inputs and the value 0 (constant GND over no inputs). Because of this form,
//   equality is plain equality of input count and value, and ~ complements only the meaningful bits.
//
// Changing the input count
//   set_num_inputs(m) keeps the function: raising the count adds inputs the function does not depend
//   on (the table is repeated), lowering it drops inputs the function must not depend on. To place a
//   small table at the bottom of a wider one instead (the function is then 0 wherever an added input
//   is 1), use set_value(m, small.get_value()); invert_input on an added input then moves it up.
//
// Errors
//   Every input count above max_num_inputs, every input index not below the mask's input count, a
//   value with bits above the 2^n meaningful ones, operands of different input counts and a mapping
//   that is not a permutation are internal errors (MSG_INTERNAL_ERROR, module "CDB"); no operation
//   answers out of range or leaves a mask outside the canonical form.
//
// Text form
//   get_string_value(value, n) and to_string() give the table as a sized hexadecimal literal: the
//   number of meaningful bits (2^n), "'h", then upper-case hexadecimal digits, zero-filled to
//   ceil(2^n / 4) digits: "64'h8888888888888888" (6 inputs), "4'h8" (2 inputs), "2'h2" (1 input),
//   "1'h0" (0 inputs).

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// The unateness of a function in one of its inputs.
enum CDB_UNATENESS_ENUM : int {
  CDB_UNATENESS_POSITIVE = 0,       // raising the input never lowers the output
  CDB_UNATENESS_NEGATIVE = 1,       // raising the input never raises the output
  CDB_UNATENESS_UNKNOWN = 2,        // binate: the output moves both ways
  CDB_UNATENESS_NO_DEPENDENCY = 3,  // the output does not depend on the input
};

class CDB_LUTMASK {
 public:
  // A LUT input position; in a mapping, the new position of an input.
  using INPUT_ID = unsigned;

  // The largest input count a mask describes (64 table bits).
  static constexpr unsigned max_num_inputs = 6;

  // 0 inputs, value 0.
  CDB_LUTMASK() = default;
  // The mask of `num_inputs` inputs with truth table `value` (checked as set_value does).
  CDB_LUTMASK(unsigned num_inputs, std::uint64_t value);

  void set_value(unsigned num_inputs, std::uint64_t value);
  void set_num_inputs(unsigned num_inputs);
  unsigned get_num_inputs() const { return m_num_inputs; }
  std::uint64_t get_value() const { return m_value; }

  // Whether (num_inputs, value) is a mask in canonical form: at most max_num_inputs inputs and no
  // bits above the 2^num_inputs meaningful ones (what the constructor and set_value accept).
  static constexpr bool is_canonical(unsigned num_inputs, std::uint64_t value) {
    return num_inputs <= max_num_inputs && (num_inputs == max_num_inputs || (value >> (1u << num_inputs)) == 0);
  }

  // The mask of `num_inputs` inputs whose table is the low 2^num_inputs bits of `table` (bits above
  // are dropped, not refused: for readers of stored tables that hold the bits of a wider slot).
  static CDB_LUTMASK from_low_bits(unsigned num_inputs, std::uint64_t table) {
    CDB_LUTMASK mask;
    mask.m_num_inputs = num_inputs <= max_num_inputs ? num_inputs : max_num_inputs;
    mask.m_value = mask.m_num_inputs >= 6 ? table : table & ((1ull << (1u << mask.m_num_inputs)) - 1);
    return mask;
  }

  // Constant functions of `num_inputs` inputs.
  static CDB_LUTMASK get_vcc_mask(unsigned num_inputs);
  static CDB_LUTMASK get_gnd_mask(unsigned num_inputs);
  // The complement of input `input` over `num_inputs` inputs.
  static CDB_LUTMASK imask(unsigned num_inputs, unsigned input);

  bool is_vcc() const;
  bool is_gnd() const;

  // Equal input counts and equal tables; masks of different input counts are never equal.
  bool operator==(const CDB_LUTMASK& other) const = default;

  // Bitwise operations; the binary ones require equal input counts.
  CDB_LUTMASK operator~() const;
  CDB_LUTMASK operator&(const CDB_LUTMASK& other) const;
  CDB_LUTMASK operator|(const CDB_LUTMASK& other) const;
  CDB_LUTMASK operator^(const CDB_LUTMASK& other) const;
  CDB_LUTMASK& operator&=(const CDB_LUTMASK& other);
  CDB_LUTMASK& operator|=(const CDB_LUTMASK& other);
  CDB_LUTMASK& operator^=(const CDB_LUTMASK& other);
  // Complements the function in place (same as *this = ~*this).
  void invert();

  // True when the function does not depend on input `input`.
  bool is_independent_of(unsigned input) const;
  // The inputs the function depends on: bit i set when it depends on input i.
  unsigned get_support() const;
  // Widens to `num_inputs` inputs keeping the function (as set_num_inputs does); a mask that is
  // already as wide or wider stays as it is. Masks of different widths that are to be combined,
  // or inputs about to be inverted above a mask's width, are widened to the cell's input count
  // first, so that legal cell contents never meet the equal-count checks.
  void widen_to(unsigned num_inputs);
  // Both masks widened to the wider input count of the two.
  static void widen_to_common(CDB_LUTMASK& a, CDB_LUTMASK& b);
  // The function of the complemented input: f'(.., x_i, ..) = f(.., !x_i, ..).
  void invert_input(unsigned input);
  // Exchanges inputs `a` and `b`.
  void switch_inputs(unsigned a, unsigned b);
  // Input k moves to position mapping[k]; the mapping has one entry per input and is a permutation.
  void rotate_inputs(const std::vector<INPUT_ID>& mapping);

  // Cofactor with input `input` held at 1 (make_independent_of) or at 0 (make_independent_of_bar).
  // The input is removed: inputs above it move down by one and the input count falls by one.
  void make_independent_of(unsigned input);
  void make_independent_of_bar(unsigned input);

  // The 16-entry quarters of the table selected by the flags (quarter k holds entries 16k .. 16k+15,
  // that is inputs 4 and 5 at the value k), joined in ascending order: one flag gives a 4-input mask,
  // two a 5-input mask (the lower quarter in its lower half), all four the whole 6-input mask. Every
  // selected quarter must exist in this mask (quarter k needs 2^(n-4) > k).
  CDB_LUTMASK get_sub_lutmask_from_4luts(bool quarter0, bool quarter1, bool quarter2, bool quarter3) const;

  // True when the function equals one input (inverted false) or its complement (inverted true); the
  // input's position and the inversion are written through the pointers that are not null.
  bool is_wire(unsigned* input, bool* inverted) const;

  // Unateness of `mask` in input `input`.
  static CDB_UNATENESS_ENUM get_unateness(const CDB_LUTMASK& mask, unsigned input);
  // Unateness in a select input s of the function s ? when_one : when_zero, compared only where
  // `care` is 1. The three masks need equal input counts; s is not one of their inputs.
  static CDB_UNATENESS_ENUM get_unateness(const CDB_LUTMASK& when_one, const CDB_LUTMASK& when_zero,
                                          const CDB_LUTMASK& care);

  // The text form (see the overview).
  std::string to_string() const;

 private:
  unsigned m_num_inputs = 0;
  std::uint64_t m_value = 0;
};

// The text form of an n-input table (see the overview); the value must fit in 2^n bits.
std::string get_string_value(std::uint64_t value, unsigned num_inputs);

std::ostream& operator<<(std::ostream& out, const CDB_LUTMASK& mask);
