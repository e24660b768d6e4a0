// The vocabulary of RAM block atoms: the 93 RAM mode flags (table cdb_ram_flags.def) and their
// fixed-size flag set, the port, block-type and feed-through enums, the small setting enums of RAM
// attributes, the slice record, and which atom types keep per-port attributes.
#pragma once

// Overview
//   A RAM atom keeps its operation mode, registers, clocks, enables, clears and write modes as
//   flag sets over CDB_RAM_FLAG_ENUM (a port-A set, a port-B set and a common set, as its family's
//   attribute schema has them). CDB_RAM_FLAG_SET is such a set by value: three 32-bit words, flag f
//   at bit f % 32 of word f / 32; it never allocates.
//       CDB_RAM_FLAG_SET flags;
//       flags.set(CDB_RAM_DUAL_PORT);
//       if (flags.is_set(CDB_RAM_REG_ADDRESS)) ...
//   Setting values are plain enums; each names its default (the value an atom without the
//   attribute reads as) in a k_..._default constant.
//
// Invariants
//   - flag values are 0 .. 92; the numbers the netlist documents give are kept;
//   - a set holds no bit at or above 93.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/catalog/cdb_atom_types.h"

enum CDB_RAM_FLAG_ENUM : int {
#define CDB_RAM_FLAG(name, value) name = value,
#include "platform/catalog/cdb_ram_flags.def"
#undef CDB_RAM_FLAG
  // The quad-port operation mode is the simple quad-port flag.
  CDB_RAM_QUAD_PORT = CDB_RAM_SIMPLE_QUAD_PORT,
};
inline constexpr unsigned k_cdb_ram_flag_count = 93;

// The enumerator name of a flag ("CDB_RAM_DUAL_PORT"), or "CDB_RAM_FLAG_<n>" for a member without a
// row; empty for a value outside 0 .. 92.
std::string_view cdb_ram_flag_name(unsigned flag);
// The flag of an enumerator or generated name; false (out untouched) when none has it.
bool cdb_ram_flag_from_name(std::string_view name, CDB_RAM_FLAG_ENUM* out);

// A set of RAM flags by value.
class CDB_RAM_FLAG_SET {
 public:
  static constexpr unsigned k_words = (k_cdb_ram_flag_count + 31) / 32;

  constexpr CDB_RAM_FLAG_SET() = default;
  constexpr CDB_RAM_FLAG_SET(std::initializer_list<CDB_RAM_FLAG_ENUM> flags) {
    for (CDB_RAM_FLAG_ENUM f : flags) set(f);
  }

  // Flags outside 0 .. 92 are never set; setting one does nothing.
  constexpr bool is_set(int flag) const {
    return in_range(flag) && ((m_words[static_cast<unsigned>(flag) / 32] >> (flag % 32)) & 1u) != 0;
  }
  constexpr void set(int flag) {
    if (in_range(flag)) m_words[static_cast<unsigned>(flag) / 32] |= 1u << (flag % 32);
  }
  constexpr void clear(int flag) {
    if (in_range(flag)) m_words[static_cast<unsigned>(flag) / 32] &= ~(1u << (flag % 32));
  }
  constexpr void set_all(const CDB_RAM_FLAG_SET& other) {
    for (unsigned w = 0; w < k_words; ++w) m_words[w] |= other.m_words[w];
  }
  // Clears every flag of `other`, keeping the rest.
  constexpr void clear_all(const CDB_RAM_FLAG_SET& other) {
    for (unsigned w = 0; w < k_words; ++w) m_words[w] &= ~other.m_words[w];
  }
  // Whether the two sets share a flag.
  constexpr bool intersects(const CDB_RAM_FLAG_SET& other) const {
    for (unsigned w = 0; w < k_words; ++w) {
      if ((m_words[w] & other.m_words[w]) != 0) return true;
    }
    return false;
  }
  constexpr bool none() const {
    for (uint32_t w : m_words) {
      if (w != 0) return false;
    }
    return true;
  }
  constexpr unsigned size() const { return k_cdb_ram_flag_count; }
  const std::array<uint32_t, k_words>& words() const { return m_words; }
  std::array<uint32_t, k_words>& words() { return m_words; }
  // Drops bits at or above the flag count (after words were written from outside).
  constexpr void trim() { m_words[k_words - 1] &= (1u << (k_cdb_ram_flag_count % 32)) - 1u; }
  constexpr bool operator==(const CDB_RAM_FLAG_SET&) const = default;

 private:
  static constexpr bool in_range(int flag) { return flag >= 0 && static_cast<unsigned>(flag) < k_cdb_ram_flag_count; }
  std::array<uint32_t, k_words> m_words{};
};

// RAM ports. Accessors read port B for every value other than port A; only the flag setters and
// clearers understand CDB_RAM_PORT_BOTH. -1 is "no port".
enum CDB_RAM_PORT_ENUM : int {
  CDB_RAM_PORT_NONE = -1,
  CDB_RAM_PORT_A = 0,
  CDB_RAM_PORT_B = 1,
  CDB_RAM_PORT_BOTH = 2,
};

// RAM block types. LARGE is the block type whose atoms have alternate clock, clock-enable and
// clear inputs for port B.
enum CDB_RAM_BLOCK_TYPE_ENUM : int {
  CDB_RAM_BLOCK_TYPE_SMALL = 0,
  CDB_RAM_BLOCK_TYPE_MEDIUM = 1,
  CDB_RAM_BLOCK_TYPE_LARGE = 2,
  CDB_RAM_BLOCK_TYPE_AUTO = 3,
};
inline constexpr CDB_RAM_BLOCK_TYPE_ENUM k_cdb_ram_alternate_block_type = CDB_RAM_BLOCK_TYPE_LARGE;

// What a read on one port returns while the other port writes the same address.
enum CDB_RAM_FEED_THROUGH_MODE_ENUM : int {
  CDB_RAM_FEED_THROUGH_OLD_DATA = 0,
  CDB_RAM_FEED_THROUGH_DONT_CARE = 1,
  CDB_RAM_FEED_THROUGH_NEW_DATA = 2,  // new data on port A, old data on port B
};
inline constexpr CDB_RAM_FEED_THROUGH_MODE_ENUM k_cdb_ram_feed_through_default = CDB_RAM_FEED_THROUGH_DONT_CARE;

enum CDB_OPTIMIZATION_OPTION_ENUM : int {
  CDB_OPTIMIZATION_OPTION_AUTO = 0,
  CDB_OPTIMIZATION_OPTION_HIGH_SPEED = 1,
  CDB_OPTIMIZATION_OPTION_LOW_POWER = 2,
};
// The enabled pipeline stage is 0; an atom without the attribute has none.
enum CDB_ECC_PIPELINE_STAGE_ENABLED_ENUM : int {
  CDB_ECC_PIPELINE_STAGE_ENABLED_TRUE = 0,
  CDB_ECC_PIPELINE_STAGE_ENABLED_FALSE = 1,
};
enum CDB_ENABLE_COHERENT_READ_ENUM : int { CDB_ENABLE_COHERENT_READ_FALSE = 0, CDB_ENABLE_COHERENT_READ_TRUE = 1 };
enum CDB_ENABLE_ECC_ENCODER_BYPASS_ENUM : int {
  CDB_ENABLE_ECC_ENCODER_BYPASS_FALSE = 0,
  CDB_ENABLE_ECC_ENCODER_BYPASS_TRUE = 1,
};
enum CDB_ENABLE_FORCE_TO_ZERO_ENUM : int { CDB_ENABLE_FORCE_TO_ZERO_FALSE = 0, CDB_ENABLE_FORCE_TO_ZERO_TRUE = 1 };
enum CDB_PORT_A_ADDRESS_CLEAR_ENUM : int {
  CDB_PORT_A_ADDRESS_CLEAR_NONE = 0,
  CDB_PORT_A_ADDRESS_CLEAR_CLEAR0 = 1,
  CDB_PORT_A_ADDRESS_CLEAR_CLEAR1 = 2,
};
enum CDB_PORT_A_RDADDRESS_CLEAR_ENUM : int {
  CDB_PORT_A_RDADDRESS_CLEAR_NONE = 0,
  CDB_PORT_A_RDADDRESS_CLEAR_CLEAR0 = 1,
  CDB_PORT_A_RDADDRESS_CLEAR_CLEAR1 = 2,
};
enum CDB_PORT_B_ADDRESS_CLEAR_ENUM : int {
  CDB_PORT_B_ADDRESS_CLEAR_NONE = 0,
  CDB_PORT_B_ADDRESS_CLEAR_CLEAR0 = 1,
  CDB_PORT_B_ADDRESS_CLEAR_CLEAR1 = 2,
};
enum CDB_PORT_B_RDADDRESS_CLEAR_ENUM : int {
  CDB_PORT_B_RDADDRESS_CLEAR_NONE = 0,
  CDB_PORT_B_RDADDRESS_CLEAR_CLEAR0 = 1,
  CDB_PORT_B_RDADDRESS_CLEAR_CLEAR1 = 2,
};
enum CDB_BIST_ENA_ENUM : int { CDB_BIST_ENA_FALSE = 0, CDB_BIST_ENA_TRUE = 1 };
enum CDB_ENABLE_UNOC_ENUM : int { CDB_ENABLE_UNOC_FALSE = 0, CDB_ENABLE_UNOC_TRUE = 1 };
enum CDB_ENABLE_UNOC_PLACE_CONTIGUOUS_ENUM : int {
  CDB_ENABLE_UNOC_PLACE_CONTIGUOUS_FALSE = 0,
  CDB_ENABLE_UNOC_PLACE_CONTIGUOUS_TRUE = 1,
};
enum CDB_UNOC_CLOCK_SWITCHOVER_MODE_ENUM : int {
  CDB_UNOC_CLOCK_SWITCHOVER_MODE_STATIC_USER_WR_RD = 0,
  CDB_UNOC_CLOCK_SWITCHOVER_MODE_STATIC_UNOC_WR_RD = 1,
  CDB_UNOC_CLOCK_SWITCHOVER_MODE_DYNAMIC = 2,
};
// The companion block setting written when a medium target block type is chosen.
enum CDB_RAM_COMPANION_ENUM : int { CDB_RAM_COMPANION_OFF = 0, CDB_RAM_COMPANION_ON = 1 };

// Which logical RAM, which bit and which address range one data-output bit of a RAM slice holds.
struct CDB_RAM_SLICE_INFO {
  unsigned logical_ram_name_id = 0xFFFFFFFFu;  // a hierarchy name id; all ones: none
  unsigned bit_number = 0;
  unsigned first_address = 0;
  unsigned last_address = 0;
  bool operator==(const CDB_RAM_SLICE_INFO&) const = default;
};

namespace platform::detail {
constexpr bool cdb_ram_per_port_element(std::string_view element) { return element == "MEDIUM_EAB"; }
struct CDB_RAM_LAYOUT_ROW {
  int value;
  bool per_port;
};
inline constexpr CDB_RAM_LAYOUT_ROW k_ram_layout_rows[] = {
#define CDB_ATOM_TYPE_ROW(name, value, basic, element, kinds) {value, cdb_ram_per_port_element(element)},
#include "platform/catalog/cdb_atom_types.def"
#undef CDB_ATOM_TYPE_ROW
};
inline constexpr auto k_ram_per_port = [] {
  std::array<bool, cdb_fixed_atom_type_count()> table{};
  for (const auto& row : k_ram_layout_rows) table[static_cast<size_t>(row.value)] = row.per_port;
  return table;
}();
}  // namespace platform::detail

// Whether atoms of the type report the per-port RAM element (the medium embedded RAM block) and so
// keep separate port-A and port-B widths, depths and addresses.
inline bool cdb_ram_type_has_per_port_layout(CDB_ATOM_TYPE type) {
  const auto index = static_cast<size_t>(type);
  return index < platform::detail::k_ram_per_port.size() && platform::detail::k_ram_per_port[index];
}
