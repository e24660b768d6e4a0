// The reasons why register retiming must leave a node untouched: CUT_ZELO_DONT_TOUCH_REASONS, a
// 64-bit set with one bit per reason, over the plain bit set GEN_BITSET, and the reasons' texts.
#pragma once

// Overview
//   CUT_ZELO_DONT_TOUCH_REASONS r;
//   r.set(CUT_ZELO_DONT_TOUCH_REASONS::DT_AMM_FLAG_USER_DONT_TOUCH);
//   r.get_string();                                    // "DT_AMM_FLAG_USER_DONT_TOUCH"
//   CUT_ZELO_DONT_TOUCH_REASONS::get_user_str(type);   // the explanation shown to users
//
// Invariants
//   - a reason's number is its bit; reasons are bits 0..59, bits 60..63 carry none (set_all() leaves
//     them clear, operator~ flips them like any other bit, get_string() never names them);
//   - bit positions are taken modulo 64 (set(64) sets bit 0);
//   - the reasons, their type strings and user texts come from one table,
//     CUT_ZELO_DONT_TOUCH_REASON_ROWS; add rows at the end, never renumber.

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/catalog/db_port_types.h"

// A set of bits held in one unsigned integer (64 for unsigned long long); bit i is member i.
template <typename T>
class GEN_BITSET {
  static_assert(std::is_unsigned_v<T>, "a bit set is held in an unsigned integer");

 public:
  static constexpr unsigned long long kBits = sizeof(T) * 8;

  constexpr GEN_BITSET() = default;
  constexpr GEN_BITSET(T value) : m_value(value) {}  // NOLINT: sets convert from their raw value

  constexpr bool operator==(GEN_BITSET other) const { return m_value == other.m_value; }
  // An order for sorted containers (the raw values compared), not a subset test.
  constexpr bool operator<(GEN_BITSET other) const { return m_value < other.m_value; }
  constexpr GEN_BITSET operator&(GEN_BITSET other) const { return GEN_BITSET(m_value & other.m_value); }
  constexpr GEN_BITSET operator|(GEN_BITSET other) const { return GEN_BITSET(m_value | other.m_value); }
  constexpr GEN_BITSET& operator&=(GEN_BITSET other) {
    m_value &= other.m_value;
    return *this;
  }
  constexpr GEN_BITSET& operator|=(GEN_BITSET other) {
    m_value |= other.m_value;
    return *this;
  }

  constexpr bool any() const { return m_value != 0; }
  constexpr bool none() const { return m_value == 0; }
  constexpr bool only(unsigned long long bit) const { return m_value == mask(bit); }
  constexpr void set(unsigned long long bit) { m_value |= mask(bit); }
  constexpr void clear(unsigned long long bit) { m_value &= ~mask(bit); }
  constexpr void flip(unsigned long long bit) { m_value ^= mask(bit); }
  constexpr bool test(unsigned long long bit) const { return (m_value & mask(bit)) != 0; }
  constexpr GEN_BITSET& reset() {
    m_value = 0;
    return *this;
  }
  constexpr T to_integral_type() const { return m_value; }

 protected:
  static constexpr T mask(unsigned long long bit) { return T{1} << (bit % kBits); }
  T m_value = 0;
};

// CUT_ZELO_DONT_TOUCH_REASON_ROWS(X): X(enumerator, bit, "type string", "user text"). Bits 0 and 46
// share the type string "SCC"; the enumerator of bit 46 is SCC_2.
#define CUT_ZELO_DONT_TOUCH_REASON_ROWS(X)                                                                   \
  X(SCC, 0, "SCC", "Signal is part of combination loop, and cannot be retimed")                              \
  X(DT_AMM_FLAG_USER_DONT_TOUCH, 1, "DT_AMM_FLAG_USER_DONT_TOUCH", "Node has user don't-touch assignments")  \
  X(DT_AMM_FLAG_PRESERVE, 2, "DT_AMM_FLAG_PRESERVE", "Node has user preserve assignments")                   \
  X(DT_AMM_FLAG_GENERAL_DONT_TOUCH, 3, "DT_AMM_FLAG_GENERAL_DONT_TOUCH",                                     \
    "Node has general don't-touch assignments")                                                              \
  X(DT_AMM_FLAG_VIO, 4, "DT_AMM_FLAG_VIO", "Node is a virtual I/O pin")                                      \
  X(DT_AMM_FLAG_DRIVES_IO, 5, "DT_AMM_FLAG_DRIVES_IO", "Node directly drives I/O, and cannot be retimed")    \
  X(DT_AMM_FLAG_DRIVES_CLOCK, 6, "DT_AMM_FLAG_DRIVES_CLOCK", "Port is an I/O pin, and cannot be retimed")    \
  X(DT_AMM_FLAG_DRIVES_OTHER_CLOCK_DOMAIN, 7, "DT_AMM_FLAG_DRIVES_OTHER_CLOCK_DOMAIN",                       \
    "Node drives another clock domain")                                                                      \
  X(DT_AMM_FLAG_PARTITION_INPUT_PORT, 8, "DT_AMM_FLAG_PARTITION_INPUT_PORT",                                 \
    "Port is an I/O pin, and cannot be retimed")                                                             \
  X(DT_AMM_FLAG_PARTITION_OUTPUT_PORT, 9, "DT_AMM_FLAG_PARTITION_OUTPUT_PORT",                               \
    "Port is an I/O pin, and cannot be retimed")                                                             \
  X(DT_AMM_FLAG_INPUT_TO_PARTITION, 10, "DT_AMM_FLAG_INPUT_TO_PARTITION", "Node is a partition boundary")    \
  X(DT_AMM_FLAG_OUTPUT_OF_PARTITION, 11, "DT_AMM_FLAG_OUTPUT_OF_PARTITION", "Node is a partition boundary")  \
  X(DT_AMM_FLAG_IS_LATCH, 12, "DT_AMM_FLAG_IS_LATCH", "Node is a latch")                                     \
  X(DT_AMM_FLAG_TRANSITIVE_DRIVES_ASYNC_SIGNALS, 13, "DT_AMM_FLAG_TRANSITIVE_DRIVES_ASYNC_SIGNALS",          \
    "Node drives an asynchronous signal, such as an asynchronous clear")                                     \
  X(DT_AMM_FLAG_ECO_MODIFIED_ATOM, 14, "DT_AMM_FLAG_ECO_MODIFIED_ATOM",                                      \
    "Node is modified by an ECO operation, and cannot be retimed")                                           \
  X(DT_AMM_FLAG_IS_SYNCHRONIZATION_REGISTER_STA_ONLY, 15,                                                    \
    "DT_AMM_FLAG_IS_SYNCHRONIZATION_REGISTER_STA_ONLY",                                                      \
    "Register is part of a synchronization chain, and cannot be retimed")                                    \
  X(DT_AMM_FLAG_HAS_TIMING_ASSIGNMENT, 16, "DT_AMM_FLAG_HAS_TIMING_ASSIGNMENT",                              \
    "Register is part of a timing assignment, and cannot be retimed")                                        \
  X(DT_AMM_FLAG_DONT_RETIME, 17, "DT_AMM_FLAG_DONT_RETIME",                                                  \
    "Register has assignment ALLOW_REGISTER_RETIMING=OFF, and cannot be retimed")                            \
  X(DT_AMM_FLAG_DONT_MIRREN_RETIME, 18, "DT_AMM_FLAG_DONT_MIRREN_RETIME",                                    \
    "Register has assignment ALLOW_MIRREN_REGISTER_RETIMING=OFF, and cannot be retimed")                     \
  X(BURIED, 19, "BURIED", "Node is in a block that cannot be retimed")                                       \
  X(BURIED_DUAL_CLOCK_RAM, 20, "BURIED_DUAL_CLOCK_RAM",                                                      \
    "Node is in a dual-clock RAM that cannot be retimed")                                                    \
  X(BURIED_FAST_FORWARDABLE, 21, "BURIED_FAST_FORWARDABLE", "Node is in a block that cannot be retimed")     \
  X(DUAL_CLOCK, 22, "DUAL_CLOCK", "Node is in a dual-clock RAM that cannot be retimed")                      \
  X(LATCH, 23, "LATCH", "Node is a latch")                                                                   \
  X(TERMINAL, 24, "TERMINAL", "Node is in a block that cannot be retimed")                                   \
  X(CLOCK_SOURCE, 25, "CLOCK_SOURCE", "Node is a clock source and cannot be retimed")                        \
  X(MULTI_REQS_REG_1, 26, "MULTI_REQS_REG_1",                                                                \
    "Node is a path end-point with two or more different timing requirements")                               \
  X(MULTI_REQS_REG_2, 27, "MULTI_REQS_REG_2",                                                                \
    "Node is a path end-point with two or more different timing requirements")                               \
  X(MULTI_REQS_COMB_1, 28, "MULTI_REQS_COMB_1",                                                              \
    "Logic cluster has paths with two or more different timing requirements")                                \
  X(MULTI_REQS_COMB_2, 29, "MULTI_REQS_COMB_2",                                                              \
    "Logic cluster has paths with two or more different timing requirements")                                \
  X(CROSS_CLK_TRANSFER_REG, 30, "CROSS_CLK_TRANSFER_REG",                                                    \
    "Node is a path end-point that belongs to a cross-clock transfer")                                       \
  X(CROSS_CLK_TRANSFER_COMB, 31, "CROSS_CLK_TRANSFER_COMB",                                                  \
    "Logic cluster has paths that belong to a cross-clock transfer")                                         \
  X(MULTI_CLK_TRANSFERS_REG, 32, "MULTI_CLK_TRANSFERS_REG",                                                  \
    "Node is a path end-point that belongs to multiple clock transfers")                                     \
  X(MULTI_CLK_TRANSFERS_COMB, 33, "MULTI_CLK_TRANSFERS_COMB",                                                \
    "Logic cluster has paths that belong to multiple clock transfers")                                       \
  X(FAILED_EA, 34, "FAILED_EA", "Node is in a block that cannot be retimed")                                 \
  X(CONSTANT, 35, "CONSTANT",                                                                                \
    "Register has either no inputs or output, and retiming for such nodes has been disabled")                \
  X(MULTIPLE_SCTS, 36, "MULTIPLE_SCTS", "Node is in a region driven by multiple independent clock domains")  \
  X(DRIVEN_BY_LOCAL_CLOCK, 37, "DRIVEN_BY_LOCAL_CLOCK",                                                      \
    "Node is driven by a locally routed clock, and cannot be retimed")                                       \
  X(LOCAL_CLOCK_TRANSFER, 38, "LOCAL_CLOCK_TRANSFER",                                                        \
    "Node either drives or is driven by a register with a locally routed clock, and cannot be retimed")      \
  X(DRIVEN_BY_INVERTED_CLOCK, 39, "DRIVEN_BY_INVERTED_CLOCK", "Node is driven by an inverted clock")         \
  X(ON_CLOCK_NETWORK, 40, "ON_CLOCK_NETWORK",                                                                \
    "Node is driven by a clock on an input other than the clock pin")                                        \
  X(HAS_CONSTRAINTS, 41, "HAS_CONSTRAINTS", "Node has an SDC exception (such as false-path or multicycle)")  \
  X(HAS_ASYNCH_CLEAR, 42, "HAS_ASYNCH_CLEAR", "Node uses an asynchronous clear port")                        \
  X(INTERNAL, 43, "INTERNAL", "Node is in a block that cannot be retimed")                                   \
  X(ARCHITECTURAL, 44, "ARCHITECTURAL",                                                                      \
    "Register is constrained by the physical architecture, and cannot be retimed")                           \
  X(REPOPULATION, 45, "REPOPULATION", "")                                                                    \
  X(SCC_2, 46, "SCC", "Signal is part of combination loop, and cannot be retimed")                           \
  X(NON_SLOT_BURIED, 47, "NON_SLOT_BURIED", "Node is in a block that cannot be retimed")                     \
  X(READ_ONLY_PARTITION, 48, "READ_ONLY_PARTITION", "Node is in a preserved partition")                      \
  X(READ_ONLY_PARTITION_SLOT, 49, "READ_ONLY_PARTITION_SLOT", "Node is in a preserved partition")            \
  X(GLOBAL_NET, 50, "GLOBAL_NET", "Node uses global routing resources, and cannot be retimed")               \
  X(GLOBAL_NET_SLOT, 51, "GLOBAL_NET_SLOT", "Node uses global routing resources, and cannot be retimed")     \
  X(USELESS_SLOT, 52, "USELESS_SLOT", "Node is in a block that cannot be retimed")                           \
  X(USELESS_NON_SLOT, 53, "USELESS_NON_SLOT", "Node is in a block that cannot be retimed")                   \
  X(LOGIC_MODULE, 54, "LOGIC_MODULE", "Node is a logic_module")                                              \
  X(NON_SLOT_FAST_FORWARDABLE, 55, "NON_SLOT_FAST_FORWARDABLE", "Node is in a block that cannot be retimed") \
  X(IN_PR_PARTITION, 56, "IN_PR_PARTITION", "Node is in a preserved partition")                              \
  X(TESSEL_SYNTHESIS, 57, "TESSEL_SYNTHESIS", "Node is part of tessel synthesis")                            \
  X(DUPLICATE_REGISTER, 58, "DUPLICATE_REGISTER", "Node is a duplicate register")                            \
  X(FFC_SKIP, 59, "FFC_SKIP", "")

class CUT_ZELO_DONT_TOUCH_REASONS : public GEN_BITSET<unsigned long long> {
 public:
  enum TYPE : int {
#define CUT_ZELO_REASON_ENUMERATOR(name, bit, type_string, user_text) name = bit,
    CUT_ZELO_DONT_TOUCH_REASON_ROWS(CUT_ZELO_REASON_ENUMERATOR)
#undef CUT_ZELO_REASON_ENUMERATOR
  };
  // The number of reasons; bits at and above it carry none.
  static constexpr unsigned kReasonCount = 60;
  static constexpr unsigned long long kAllReasons = (1ULL << kReasonCount) - 1;

  CUT_ZELO_DONT_TOUCH_REASONS() = default;
  CUT_ZELO_DONT_TOUCH_REASONS(GEN_BITSET<unsigned long long> bits)  // NOLINT: results of & and | convert back
  : GEN_BITSET<unsigned long long>(bits) {}

  // All 64 bits complemented, the four without a reason included.
  CUT_ZELO_DONT_TOUCH_REASONS operator~() const {
    return CUT_ZELO_DONT_TOUCH_REASONS(~m_value);
  }
  // Exactly the 60 reasons.
  void set_all() {
    m_value = kAllReasons;
  }

  // The set's type strings in bit order, separated by one blank; "NONE" for the empty set.
  std::string get_string() const;
  // "<UNKNOWN RTM_DONT_TOUCH>" outside 0..59.
  static std::string get_type_string(TYPE type);
  // The empty text outside 0..59.
  static std::string get_user_str(TYPE type);
};

class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;

// CUT_ZELO_UTIL: questions about registers and the blocks around them on devices with Zelo
// registers. Every member is static and reads one atom, term or port; only disable_ff and enable_ff
// write (the bypass attribute of one flip-flop). Failed preconditions are internal errors (module
// "CUT", source "cut_zelo_util").
class CUT_ZELO_UTIL {
 public:
  // The bypass attribute (CGA_BOOL_BYPASSED) of a flip-flop. A refused write is reported on the
  // "CUT" debug channel. A flip-flop without the attribute reads as in use.
  static void disable_ff(CDB_ATOM_NODE* atom);
  static void enable_ff(CDB_ATOM_NODE* atom);
  static bool is_ff_bypassed(const CDB_ATOM_NODE* atom);
  static bool is_ff_enabled(const CDB_ATOM_NODE* atom);

  // No driven input other than the data input and the clock.
  static bool is_ff_atom_a_simple_ff(const CDB_ATOM_NODE* ff);
  // The flip-flop's register output feeds exactly one input, of the recognised LUTRAM type
  // (k_zelo_lutram_type); with require_zelo_mark the flip-flop must be Zelo-marked. A flip-flop
  // without a register output feeds nothing: false.
  static bool is_zelo_ff_atom_driving_lutram(const CDB_ATOM_NODE* atom, bool require_zelo_mark);

  static bool is_a_mac(const CDB_ATOM_NODE* atom);
  static bool is_a_sdm(const CDB_ATOM_NODE* atom);

  // RAM blocks.
  static bool is_dual_clock_ram(const CDB_ATOM_NODE* atom);
  static bool is_lutram_intrinsic_rom(const CDB_ATOM_NODE* atom);
  static bool has_all_oterms_registered(const CDB_ATOM_NODE* atom);
  static bool is_ram_output_port_unregistered(const CDB_ATOM_OTERM* oterm);
  // A RAM using ECC on port A or B whose ECC pipeline stage is not enabled (an undefined stage
  // attribute counts as not enabled).
  static bool is_ram_with_unpipelined_ecc(const CDB_ATOM_NODE* atom);
  // A RAM with an unregistered output that has fan-out, or with unpipelined ECC. Not a RAM: false.
  static bool is_unregistered_ram_node(const CDB_ATOM_NODE* atom);

  // DSP blocks, judged by the DSP facade of the current device: the floating-point facade for
  // floating-point blocks, the fixed-point one for the others (each built for the call). DSP pravix
  // blocks and atoms of no DSP kind answer false.
  // Not the clear, clock-enable, chain-input or a clock input, and the port's first register unused.
  static bool is_dsp_input_port_unregistered(const CDB_ATOM_ITERM* iterm);
  // The output register of the port unused.
  static bool is_dsp_output_port_unregistered(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  // Fixed point: not fully registered. Floating point: a timing-critical register of the atom's mode
  // that is unused while the inputs it would capture are not all tied to constants.
  static bool is_dsp_not_sufficiently_registered(const CDB_ATOM_NODE* atom);
};
