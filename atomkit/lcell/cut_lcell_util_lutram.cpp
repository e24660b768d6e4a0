// The assembler LUT mask of the LUT that holds one or two LUT RAMs, and the report of logic cells
// whose masks depend on unconnected LUT inputs.
#include <map>
#include <optional>
#include <string>

#include "cut_lcell_internal.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_signal.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/netlist/cga_interface.h"

using namespace platform::cut_lc;

namespace {

constexpr CDB_ATOM_TYPE k_lutram_type = CDB_ATOM_DRAVON_MLAB_ENUM;  // atom type 10
constexpr unsigned k_max_address_width = 6;

enum LUTRAM_MODE : bool { LUTRAM_32 = false, LUTRAM_64 = true };

bool initialize_as_one() {
  // Read at every call: the assembler may change it between designs.
  return cfg_is_on("MLAB_CONTENT_INITIALIZE_AS_ONE", false).value();
}

const CGA_INTERFACE* interface_or_die() {
  const CGA_INTERFACE* cga = cga_current_interface();
  CUT_LC_CHECK(cga != nullptr, "cga_interface != NULL");
  return cga;
}

// A LUT RAM whose contents cannot go into the mask (a netlist file may leave out what the mask needs,
// or hold more than a LUT has room for): reported, and left out of the mask.
constexpr const char* k_left_out = "; its contents are left out of the assembler LUT mask";

void left_out(const CDB_ATOM_NODE* lutram, const std::string& why) {
  cut_post_atom_not_supported(lutram, why + k_left_out);
}

// The address width of a LUT RAM the mask can hold; none when it is left out.
std::optional<unsigned> address_width(const CDB_ATOM_NODE* lutram) {
  if (lutram->get_atom_type() != k_lutram_type) {
    left_out(lutram, "its atom type is no LUT-RAM type the assembler knows");
    return std::nullopt;
  }
  unsigned width = 0;
  if (!interface_or_die()->get_uint_data(lutram, CGA_UINT_ADDRESS_WIDTH, &width)) {
    left_out(lutram, "it holds no CGA_UINT_ADDRESS_WIDTH");
    return std::nullopt;
  }
  if (width > k_max_address_width) {
    left_out(lutram, "its address width " + std::to_string(width) + " is more than a LUT holds (" +
                         std::to_string(k_max_address_width) + ")");
    return std::nullopt;
  }
  return width;
}

LUTRAM_MODE mode_of_width(unsigned width) {
  return width == k_max_address_width ? LUTRAM_64 : LUTRAM_32;
}

// The stored contents of one LUT RAM, in reverse order from the top of its aligned size; none when
// it is left out. Contents that reach past the aligned size would wrap into the other LUT RAM's half:
// a set bit there (a 0 bit when contents start as all ones) is refused.
std::optional<uint64_t> lutram_contents(const CDB_ATOM_NODE* lutram, unsigned width, LUTRAM_MODE mode) {
  const bool as_one = initialize_as_one();
  uint64_t result = as_one ? ~0ull : 0ull;
  const CGA_INTERFACE* cga = interface_or_die();
  std::vector<bool> content;
  if (!cga->get_bitvec_data(lutram, CGA_BITVEC_MEM_CONTENTS, &content)) {
    left_out(lutram, "it holds no CGA_BITVEC_MEM_CONTENTS");
    return std::nullopt;
  }
  const size_t size = content.size();
  const size_t capacity = mode == LUTRAM_64 ? 0x40 : 0x20;
  const size_t aligned_size = size_t{1} << width;
  if (size > capacity) {
    left_out(lutram, "its " + std::to_string(size) + " content bits are more than its LUT half holds (" +
                         std::to_string(capacity) + ")");
    return std::nullopt;
  }
  std::string init;
  const bool checked =
      !as_one || (cga->get_string_data(lutram, CGA_STRING_MEM_INIT_CONTENTS, &init) && init != "NONE");
  for (size_t i = aligned_size; checked && i < size; ++i) {
    if (content[i] != as_one) {
      left_out(lutram, "its content bit " + std::to_string(i) + " lies past its " +
                           std::to_string(aligned_size) + " addresses");
      return std::nullopt;
    }
  }
  if (!as_one) {
    for (size_t i = 0; i < size && i < aligned_size; ++i) {
      if (content[i]) result |= 1ull << (aligned_size - i - 1);
    }
  }
  return result;
}

// Whether the LUT RAM's write port is in use: its clock connected to a real source, and its
// enable not tied to the constant that disables it.
bool uses_write_port(const CDB_ATOM_NODE* lutram) {
  const bool old_ports = has_iport(lutram, DB_CLOCK);
  const DB_INPUT_PORT_TYPE clock = old_ports ? DB_CLOCK : DB_CLOCK0;
  const DB_INPUT_PORT_TYPE enable = old_ports ? DB_ENA : DB_IPORT_CLOCK_ENABLE0;
  const bool enable_defaults_to_vcc = platform::cut_port_ties_to_vcc_by_default(lutram, enable);
  const CDB_ATOM_ITERM* clock_term = iterm_of(lutram, clock);
  if (!connected(clock_term) || constant_tied(clock_term)) return false;
  const CDB_ATOM_ITERM* enable_term = iterm_of(lutram, enable);
  if (enable_term != nullptr && enable_term->is_connected(true) && constant_tied(enable_term))
    return enable_term->is_vcc() == enable_defaults_to_vcc;
  return true;
}

// Index bits 2 and 3 exchanged in each entry of the upper word.
uint64_t rearrange_upper(uint64_t bits) {
  uint64_t upper = 0;
  for (unsigned i = 0; i < 32; ++i) {
    if (((bits >> (32 + i)) & 1u) == 0) continue;
    const unsigned moved = (i & ~0xCu) | ((i & 0x4u) << 1) | ((i & 0x8u) >> 1);
    upper |= 1ull << moved;
  }
  return (bits & 0xFFFFFFFFull) | (upper << 32);
}

}  // namespace

uint64_t CUT_LCELL_UTIL::get_lutram_assembler_lutmask(CDB_ATOM_NODE* lutram0, CDB_ATOM_NODE* lutram1) {
  CUT_LC_CHECK(lutram0 != nullptr || lutram1 != nullptr, "lutram0 != nullptr || lutram1 != nullptr");
  uint64_t bits = initialize_as_one() ? ~0ull : 0ull;
  interface_or_die();
  if (lutram0 != nullptr) CUT_LC_CHECK(lutram0->is_lutram(), "lutram0->is_lutram()");
  if (lutram1 != nullptr) CUT_LC_CHECK(lutram1->is_lutram(), "lutram1->is_lutram()");
  // A LUT RAM left out counts as not given.
  LUTRAM_MODE mode0 = LUTRAM_32;
  std::optional<bool> uses0, uses1;
  if (const std::optional<unsigned> width = lutram0 != nullptr ? address_width(lutram0) : std::nullopt) {
    const LUTRAM_MODE mode = mode_of_width(*width);
    if (const std::optional<uint64_t> contents = lutram_contents(lutram0, *width, mode)) {
      mode0 = mode;
      bits = *contents;
      uses0 = uses_write_port(lutram0);
    }
  }
  if (const std::optional<unsigned> width = lutram1 != nullptr ? address_width(lutram1) : std::nullopt) {
    if (*width == k_max_address_width) {
      left_out(lutram1, "a second LUT RAM cannot be 64 deep");
    } else if (mode0 == LUTRAM_64) {
      left_out(lutram1, "the first LUT RAM fills the LUT (64 deep)");
    } else if (const std::optional<uint64_t> contents = lutram_contents(lutram1, *width, LUTRAM_32)) {
      bits |= *contents << 32;
      uses1 = uses_write_port(lutram1);
      // The LUT has one write port: the second LUT RAM's use decides, as it does alone.
      if (uses0 && *uses0 != *uses1) {
        cut_post_atom_not_supported(lutram1, std::string("its write port is ") + (*uses1 ? "" : "not ") +
                                                 "in use, the first LUT RAM's is" + (*uses0 ? "" : " not") +
                                                 "; the mask follows this one");
      }
    }
  }
  const bool uses = uses1 ? *uses1 : uses0.value_or(false);
  if (uses) return ~bits;
  return ~rearrange_upper(bits);
}

void CUT_LCELL_UTIL::post_lutmask_unconnected_input_error_msg(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "atom != nullptr");
  const CDB_LCELL_COMB_VIEW view(atom);
  if (!view) return;  // only logic cells have mask inputs
  std::vector<std::pair<const CDB_ATOM_OTERM*, std::vector<std::string>>> unconnected;
  for (const CDB_ATOM_OTERM* oterm : oterms(atom)) {
    std::vector<std::string>* names = nullptr;
    for (unsigned i = 0; i < 8; ++i) {
      const DB_INPUT_PORT_TYPE port = data_port(i);
      if (!view.output_depends_on(oterm->get_port_type(), port)) continue;
      const CDB_ATOM_ITERM* term = iterm_of(atom, port);
      if (term != nullptr && term->is_connected(true)) continue;
      if (names == nullptr) names = &unconnected.emplace_back(oterm, std::vector<std::string>()).second;
      names->push_back(dsym_enum_text(port, ENUM_STRING_REP_USER));
    }
  }
  if (unconnected.empty()) return;
  const auto join = [](const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
  };
  std::vector<std::string> connected_names;
  for (const CDB_ATOM_ITERM* term : iterms(atom)) {
    if (!term->is_connected(false)) continue;
    connected_names.push_back(dsym_enum_text(term->get_port_type(), ENUM_STRING_REP_USER));
  }
  const std::string connected_text = connected_names.empty() ? "none" : join(connected_names);
  for (const auto& [oterm, names] : unconnected) {
    MSG_POST* msg = make_ECUT_LUTMASK_DEPENDING_ON_UNCONNECTED_ITERMS(
        atom->get_string_hpath(), dsym_enum_text(oterm->get_port_type(), ENUM_STRING_REP_USER), join(names),
        connected_text);
    CUT_MSGR::add_atom_location_to_msg(msg, atom);
    cut_post_and_delete_msg(msg, nullptr);
  }
}
