// The assembler LUT mask of the LUT that holds one or two LUT RAMs, and the report of logic cells
// whose masks depend on unconnected LUT inputs.
#include <map>

#include "cut_lcell_internal.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_signal.h"
#include "platform/base/cfg_switches.h"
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

unsigned address_width(const CDB_ATOM_NODE* lutram) {
  unsigned width = 0;
  CUT_LC_CHECK(interface_or_die()->get_uint_data(lutram, CGA_UINT_ADDRESS_WIDTH, &width),
               "missing address width data from LUTRAM atom");
  return width;
}

LUTRAM_MODE mode_of_width(unsigned width) {
  CUT_LC_CHECK(width <= k_max_address_width, "don't know how to handle address width for LUTRAM atom");
  return width == k_max_address_width ? LUTRAM_64 : LUTRAM_32;
}

// The stored contents of one LUT RAM, in reverse order from the top of its aligned size. Contents
// that reach past the aligned size would wrap into the other LUT RAM's half: a set bit there (a 0
// bit when contents start as all ones) is refused.
uint64_t lutram_contents(const CDB_ATOM_NODE* lutram, LUTRAM_MODE mode) {
  const bool as_one = initialize_as_one();
  uint64_t result = as_one ? ~0ull : 0ull;
  const CGA_INTERFACE* cga = interface_or_die();
  std::vector<bool> content;
  CUT_LC_CHECK(cga->get_bitvec_data(lutram, CGA_BITVEC_MEM_CONTENTS, &content),
               "missing RAM content data from LUTRAM atom");
  const size_t size = content.size();
  CUT_LC_CHECK(size <= static_cast<unsigned int>(mode ? 0x40 : 0x20),
               "size <= static_cast<unsigned int>(lutram_mode ? 0x40 : 0x20)");
  const unsigned width = address_width(lutram);
  CUT_LC_CHECK(width <= k_max_address_width, "unrecognized number of address lines for LUTRAM");
  const size_t aligned_size = size_t{1} << width;
  if (as_one) {
    std::string init;
    const bool checked = cga->get_string_data(lutram, CGA_STRING_MEM_INIT_CONTENTS, &init) && init != "NONE";
    for (size_t i = 0; checked && i < size; ++i) {
      if (!content[i]) CUT_LC_CHECK(aligned_size >= i + 1, "aligned_size >= i+1");
    }
  } else {
    for (size_t i = 0; i < size; ++i) {
      if (!content[i]) continue;
      CUT_LC_CHECK(aligned_size >= i + 1, "aligned_size >= i+1");
      result |= 1ull << (aligned_size - i - 1);
    }
  }
  CUT_LC_CHECK(lutram->get_atom_type() == k_lutram_type, "unknown LUTRAM atom type");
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
  LUTRAM_MODE mode0 = LUTRAM_32;
  bool uses0 = false, uses1 = false;
  if (lutram0 != nullptr) {
    CUT_LC_CHECK(lutram0->is_lutram(), "lutram0->is_lutram()");
    mode0 = mode_of_width(address_width(lutram0));
    bits = lutram_contents(lutram0, mode0);
    uses0 = uses_write_port(lutram0);
  }
  if (lutram1 != nullptr) {
    CUT_LC_CHECK(lutram1->is_lutram(), "lutram1->is_lutram()");
    const unsigned width = address_width(lutram1);
    CUT_LC_CHECK(width != k_max_address_width, "lutram1 cannot be in 64-deep mode");
    mode_of_width(width);
    CUT_LC_CHECK(mode0 == LUTRAM_32, "lutram_mode_0 == LUTRAM_32");
    bits |= lutram_contents(lutram1, LUTRAM_32) << 32;
    uses1 = uses_write_port(lutram1);
    if (lutram0 != nullptr) CUT_LC_CHECK(uses0 == uses1, "uses_write_port_lutram0 == uses_write_port_lutram1");
  }
  const CDB_ATOM_NODE* typed = lutram0 != nullptr ? lutram0 : lutram1;
  CUT_LC_CHECK(typed->get_atom_type() == k_lutram_type, "unknown LUTRAM atom type");
  const bool uses = lutram1 != nullptr ? uses1 : uses0;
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
      names->push_back(dsym_enum_to_string(port, ENUM_STRING_REP_USER));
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
    const char* name = dsym_enum_to_string(term->get_port_type(), ENUM_STRING_REP_USER);
    connected_names.push_back(name != nullptr ? name : "");
  }
  const std::string connected_text = connected_names.empty() ? "none" : join(connected_names);
  for (const auto& [oterm, names] : unconnected) {
    const char* out_name = dsym_enum_to_string(oterm->get_port_type(), ENUM_STRING_REP_USER);
    MSG_POST* msg = make_ECUT_LUTMASK_DEPENDING_ON_UNCONNECTED_ITERMS(
        atom->get_string_hpath(), out_name != nullptr ? out_name : "", join(names), connected_text);
    CUT_MSGR::add_atom_location_to_msg(msg, atom);
    cut_post_and_delete_msg(msg, nullptr);
  }
}
