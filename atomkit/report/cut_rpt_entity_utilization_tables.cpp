// The entity utilization tables: what each atom uses, memory bits per logical RAM, the crediting of
// counts to every hierarchy level of a name, and the counts that follow from where atoms sit.
#include "atomkit/report/cut_rpt_entity_utilization_tables.h"

#include <string_view>

#include "cut_atom_io.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_mac_unified_util.h"
#include "cut_ram_util.h"
#include "cut_rpt_utility.h"
#include "cut_util.h"
#include "cut_zelo_util.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"
#include "platform/netlist/dtrait_table.h"

#define CUT_ET_ASSERT(cond) KORVAN_ASSERT_MODULE(cond, "CUT")
#define CUT_ET_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace cut_rpt_entity {

namespace {

using USAGE = CUT_RESOURCE_USAGE;

// Component numbers of a device location: x, y, the slot within (x, y), and the slot as the LAB
// numbers its ALUTs. This device model places a block by (x, y, z), so both slot views read z.
constexpr int k_component_x = 13;
constexpr int k_component_y = 14;
constexpr int k_component_sub_location = 15;
constexpr int k_component_lab_slot = 17;

// Device numbers of the rules below, by role.
constexpr int k_dk_logic_cell_kinds[] = {5, 8, 9};
constexpr CDB_IO_RESERVED_TYPE_ENUM k_reserved_non_user_pins[] = {
    static_cast<CDB_IO_RESERVED_TYPE_ENUM>(2), static_cast<CDB_IO_RESERVED_TYPE_ENUM>(4),
    static_cast<CDB_IO_RESERVED_TYPE_ENUM>(3), static_cast<CDB_IO_RESERVED_TYPE_ENUM>(6)};
constexpr DB_INPUT_PORT_TYPE k_carry_inputs[] = {DB_CARRY_CHAIN_IN, DB_CARRY_KIND_IN_107,
                                                 DB_CARRY_KIND_IN_108};
constexpr DB_OUTPUT_PORT_TYPE k_carry_outputs[] = {DB_CARRY_CHAIN_OUT, DB_CARRY_KIND_OUT_44,
                                                   DB_CARRY_KIND_OUT_45};
// LUTRAMs wider than this many address bits fill two ALUTs (64 deep rather than 32).
constexpr unsigned k_lutram_single_alut_address_bits = 5;

struct ATOM_PLACE {
  int x = 0;
  int y = 0;
  int slot = 0;
  int lab_slot = 0;
};

int component_of(const DEV_PLACE_BLOCK& block, int component) {
  switch (component) {
    case k_component_x:
      return block.x;
    case k_component_y:
      return block.y;
    case k_component_sub_location:
    case k_component_lab_slot:
      return block.z;
    default:
      return 0;
  }
}

// The place of a placed atom; false when it is unplaced or its index names no block of the die.
bool place_of(const CDB_ATOM_NODE* atom, const DEV_DIE_INFO* die, const DEV_BASIC_INFO* basic_info,
              ATOM_PLACE* place) {
  const DEV_PLACE_BLOCK* block = die->get_block(atom->get_location_index());
  if (block == nullptr) return false;
  const int slot_component = basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_LOCATION_SLOT_COMPONENT)
                                 ? basic_info->get_int_data(DEV_BASIC_INFO_INT_LOCATION_SLOT_COMPONENT)
                                 : k_component_sub_location;
  place->x = block->x;
  place->y = block->y;
  place->slot = component_of(*block, slot_component);
  place->lab_slot = component_of(*block, k_component_lab_slot);
  return true;
}

std::string location_key(int x, int y, int z) {
  std::string key;
  CUT_RPT_UTILITY::cut_create_key_string_from_location(x, y, z, key);
  return key;
}

bool is_virtual_pin(const CDB_ATOM_NODE* atom) {
  return atom->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO) && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO);
}

// A LUT that counts as logic: not a pass-through wire unless the user made or inserted it.
bool is_counted_lut(const CDB_ATOM_NODE* atom) {
  return atom->is_lcell_comb() && (atom->is_user_lcell() || atom->is_user_inserted() ||
                                   !CUT_RPT_UTILITY::atom_is_a_wire_lut(atom, false));
}

bool is_qualifying_logic_atom(const CDB_ATOM_NODE* atom) {
  if (is_virtual_pin(atom)) return false;
  return is_counted_lut(atom) || CUT_RPT_UTILITY::atom_is_lab_ff(atom) || atom->is_lutram() ||
         CUT_RPT_UTILITY::atom_is_lut_ff(atom);
}

bool is_placed(const CDB_ATOM_NODE* atom) {
  return atom->get_location_index() != CDB_ATOM_NODE::kUnplaced;
}

const CGA_INTERFACE* interface_or_die() {
  const CGA_INTERFACE* iface = cga_current_interface();
  CUT_ET_ASSERT_TEXT(iface != nullptr, "iface != NULL");
  return iface;
}

unsigned lutram_address_width(const CDB_ATOM_NODE* atom) {
  unsigned width = 0;
  interface_or_die()->get_uint_data(atom, CGA_UINT_ADDRESS_WIDTH, &width);
  return width;
}

// The positions of every "|" at 1 or more.
std::vector<size_t> bar_positions(const std::string& text) {
  std::vector<size_t> bars;
  for (size_t p = text.find('|', 1); p != std::string::npos; p = text.find('|', p + 1)) bars.push_back(p);
  return bars;
}

// Credits every prefix of `text`, innermost at its last "|".
void credit_prefixes(const std::string& text, RESOURCE_COUNTER& counter, const INCREMENTS& increments) {
  const std::vector<size_t> bars = bar_positions(text);
  for (size_t i = 0; i < bars.size(); ++i) {
    credit_hierarchy_prefix(counter, text.substr(0, bars[i] + 1), increments, i + 1 == bars.size());
  }
}

template <class PARTNERS>
void credit_unshared(const std::string& text, const PARTNERS& partners, RESOURCE_COUNTER& counter,
                     const INCREMENTS& increments) {
  const std::vector<size_t> bars = bar_positions(text);
  std::vector<size_t> next(std::size(partners), 1);  // where each partner's next search starts
  for (size_t i = 0; i < bars.size(); ++i) {
    const std::string_view prefix(text.data(), bars[i] + 1);
    bool shared = false;
    size_t k = 0;
    for (const std::string& partner : partners) {
      const size_t bar = partner.find('|', next[k]);
      std::string_view partner_prefix(partner);
      if (bar == std::string::npos) {
        next[k] = 0;
      } else {
        partner_prefix = std::string_view(partner.data(), bar + 1);
        next[k] = bar + 1;
      }
      if (partner_prefix == prefix) shared = true;
      ++k;
    }
    if (!shared) credit_hierarchy_prefix(counter, std::string(prefix), increments, i + 1 == bars.size());
  }
}

}  // namespace

// ---- names and RAM locations

bool RAM_LOCATIONS::add(unsigned location) {
  if (!m_seen.insert(location).second) return false;
  m_in_order.push_back(location);
  return true;
}

std::string full_name_text(const HDB_INSTANCE_NAME* iname) {
  return iname == nullptr ? std::string() : "|" + iname->get_hierarchy_path();
}

std::string entity_path(const std::string& text) {
  const size_t bar = text.rfind('|');
  return bar == std::string::npos ? std::string() : text.substr(0, bar + 1);
}

// ---- per-atom usage

void collect_atom_resource_usage(const CDB_ATOM_NODE* atom, CUT_RESOURCE_USAGE& usage,
                                 const DEV_DEVICE* device, const DEV_BASIC_INFO* basic_info,
                                 CUT_UTIL* cut_util, RAM_LOCATIONS& ram_locations, bool skip_medium_rams,
                                 bool boundary_ports_as_pins) {
  usage.clear();
  CUT_ET_ASSERT_TEXT(device != nullptr, "device != NULL");
  const CGA_INTERFACE* iface = interface_or_die();
  CUT_ET_ASSERT(cut_util != 0);

  const bool lut = atom->is_lcell_comb();
  const bool lab_ff = CUT_RPT_UTILITY::atom_is_lab_ff(atom);
  const bool reg = atom->is_ff() && !CUT_ZELO_UTIL::is_ff_bypassed(atom) &&
                   (lab_ff || CUT_ATOM_UTIL::is_zelo_marked_reg(atom));
  const bool virtual_pin = is_virtual_pin(atom);
  const bool pin = atom->is_pin();

  // The logic depth is read only: the report leaves the netlist's traits as it found them.
  static const DTRAIT::TRAIT_ID s_depth =
      DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get().find_or_create_float_trait("max_lut_depth", 0.0f);
  float depth = 0.0f;
  DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get().get_value(s_depth, atom, &depth);
  usage.at(USAGE::CUT_MAX_DEPTH) = depth;

  if (const DEV_DK_INFO* dk = device->get_dk_info()) {
    int cell = -1;
    iface->get_int_data(atom, CGA_INT_STRUCTURED_CELL_ID, &cell);
    if (cell >= 0) {
      const int kind = dk->get_cell_record_type(cell);
      bool counts = lut || lab_ff || atom->is_lutram();
      for (int k : k_dk_logic_cell_kinds) counts = counts || kind == k;
      const int blocks = dk->get_building_block_count(cell);
      if (counts && blocks > 0) usage.at(USAGE::CUT_DKCELLS) += static_cast<float>(blocks);
    }
  }

  if (lut && !virtual_pin && is_counted_lut(atom)) {
    usage.at(USAGE::CUT_COMB_ALUTS_COUNTED) += 1.0f;
    usage.at(USAGE::CUT_COMB_MACROS) += 1.0f;
  }
  if (virtual_pin) {
    usage.at(USAGE::CUT_VIRTUAL_PINS) += 1.0f;
  } else if (reg) {
    usage.at(USAGE::CUT_DEDICATED_LOGIC_REGS_COUNTED) += 1.0f;
    usage.at(USAGE::CUT_REG_MACROS) += 1.0f;
    usage.at(USAGE::CUT_DEDICATED_LOGIC_REGS) += 1.0f;
  }

  if (lut) {
    bool carry = false;
    for (unsigned s = 0; s < atom->iterm_slot_count() && !carry; ++s) {
      const CDB_ATOM_ITERM* term = atom->iterm_slot(s);
      if (term->is_empty_slot()) continue;
      for (DB_INPUT_PORT_TYPE kind : k_carry_inputs) carry = carry || term->is_used_as(kind);
    }
    for (unsigned s = 0; s < atom->oterm_slot_count() && !carry; ++s) {
      const CDB_ATOM_OTERM* term = atom->oterm_slot(s);
      if (term->is_empty_slot()) continue;
      for (DB_OUTPUT_PORT_TYPE kind : k_carry_outputs) carry = carry || term->is_used_as(kind);
    }
    if (carry) usage.at(USAGE::CUT_CARRY_CHAIN_LCS) += 1.0f;
  }

  if (pin) {
    const CUT_ATOM_IO* io = cut_util->get_cut_io();
    bool user_pin = true;
    if (io == nullptr) {
      cut_debug_line("Warning: no IO utility for this family; pin %s counts as a user pin",
                     full_name_text(atom->get_instance_name()).c_str());
    } else {
      for (CDB_IO_RESERVED_TYPE_ENUM type : k_reserved_non_user_pins) {
        user_pin = user_pin && !io->is_io_reserved_pin_type(atom, type);
      }
    }
    if (user_pin) usage.at(USAGE::CUT_PINS) += 1.0f;
  }
  if (atom->is_boundary_port())
    usage.at(boundary_ports_as_pins ? USAGE::CUT_PINS : USAGE::CUT_BOUNDARY_PORTS) += 1.0f;

  const bool ram_family =
      basic_info == nullptr || CUT_RAM_UTIL::family_uses_cut_ram_util(basic_info->get_base_family_enum());
  if (atom->is_ram() && ram_family) {
    const CDB_RAM_BLOCK_TYPE_ENUM block_type = CUT_RAM_UTIL::get_target_block_type(atom);
    // The block that holds the RAM: its unique-ID block, else its own location; none when unplaced.
    auto block_location = [&](unsigned* location) {
      if (atom->get_location_element() == DEV_ELEMENT_RAM_UID) {
        *location = CUT_RAM_UTIL::get_ram_uid_location(device, atom);
      } else if (atom->get_location_element() != 0) {
        *location = atom->get_location_index();
      } else {
        return false;
      }
      return *location != CDB_ATOM_NODE::kUnplaced;
    };
    unsigned location = 0;
    if (block_type == CDB_RAM_BLOCK_TYPE_SMALL) {
      usage.at(USAGE::CUT_M512S) += 1.0f;
    } else if (block_type == CDB_RAM_BLOCK_TYPE_MEDIUM) {
      if (!skip_medium_rams && block_location(&location) && ram_locations.add(location)) {
        for (int type : {USAGE::CUT_M4KS, USAGE::CUT_M9KS, USAGE::CUT_M20KS, USAGE::CUT_M10KS})
          usage.at(type) += 1.0f;
      }
    } else if (block_type == CDB_RAM_BLOCK_TYPE_LARGE) {
      if (block_location(&location) && ram_locations.add(location)) {
        usage.at(USAGE::CUT_MRAMS) += 1.0f;
        usage.at(USAGE::CUT_M144KS) += 1.0f;
      }
    }
  }

  if (atom->is_mac() || atom->is_fp_mac() || atom->has_kind(CDB_KIND_DSP_PRAVIX)) {
    usage.at(USAGE::CUT_DSP_BLOCKS_FINAL) += 1.0f;
    usage.at(USAGE::CUT_DSP_BLOCKS) += 1.0f;
    // Floating-point blocks carry the MAC kind too; only fixed-point MACs have a usage estimate.
    if (atom->is_mac() && !atom->is_fp_mac()) {
      CUT_MAC_UNIFIED_UTIL mac_util{CUT_MAC_ATOM_PARAM_MOD_PTR()};
      if (mac_util.get_usage_estimation(atom) < 1.0) usage.at(USAGE::CUT_DSP_BLOCKS_RECOVERABLE) += 1.0f;
    }
  }

  if (atom->is_lutram()) {
    const bool deep = lutram_address_width(atom) > k_lutram_single_alut_address_bits;
    usage.at(USAGE::CUT_MEMORY_ALUTS) += deep ? 2.0f : 1.0f;
    usage.at(USAGE::CUT_ALMS_FOR_MEMORY) += deep ? 1.0f : 0.5f;
  }
  if (CUT_RPT_UTILITY::atom_is_lut_ff(atom)) usage.at(USAGE::CUT_LUT_REGS) += 1.0f;
  if (pin && !virtual_pin) {
    usage.at(USAGE::CUT_IO_REGS) += static_cast<float>(CUT_ATOM_IO::get_number_of_io_registers(atom));
  }
  if (CUT_RPT_UTILITY::atom_is_iopll(atom)) usage.at(USAGE::CUT_IOPLLS) += 1.0f;
  if (atom->has_kind(CDB_KIND_LOGIC_MODULE)) {
    cut_rpt_set_resource_type_enabled(USAGE::CUT_LOGIC_MODULES, true);
    usage.at(USAGE::CUT_LOGIC_MODULES) += 1.0f;
  }
}

void collect_memory_bits_by_ram(const std::vector<const CDB_ATOM_NODE*>& rams, MEMORY_BITS& bits,
                                DEV_FAMILY_ENUM family) {
  const bool logical_rams = CUT_RAM_UTIL::family_uses_cut_ram_util(family);
  for (const CDB_ATOM_NODE* node : rams) {
    CUT_ET_ASSERT_TEXT(node != nullptr, "node != NULL");
    // Only the read data of the port met first count: a true dual-port RAM holds its bits once.
    DB_OUTPUT_PORT_TYPE port = static_cast<DB_OUTPUT_PORT_TYPE>(-1);
    for (unsigned s = 0; s < node->oterm_slot_count(); ++s) {
      const CDB_ATOM_OTERM* out = node->oterm_slot(s);
      if (out->is_empty_slot()) continue;
      DB_OUTPUT_PORT_TYPE used = static_cast<DB_OUTPUT_PORT_TYPE>(-1);
      if (out->is_used_as(DB_PORT_A_DATA_OUT)) {
        used = DB_PORT_A_DATA_OUT;
      } else if (out->is_used_as(DB_PORT_B_DATA_OUT)) {
        used = DB_PORT_B_DATA_OUT;
      } else {
        continue;
      }
      if (port == static_cast<DB_OUTPUT_PORT_TYPE>(-1)) port = used;
      if (used != port) continue;
      const float count = static_cast<float>(CUT_RPT_UTILITY::get_ram_bits_used_in_atom(node, out));
      const HDB_INSTANCE_NAME* owner = nullptr;
      if (logical_rams) {
        const CDB_RAM_SLICE_INFO slice = CUT_RAM_UTIL::get_slice_info(node, out);
        const HDB_INSTANCE_NAME* own = node->get_instance_name();
        const HDB_NAMESPACE* names = own != nullptr ? own->get_namespace() : nullptr;
        const HDB_INSTANCE_NAME* iname =
            names != nullptr ? names->get_instance_name(slice.logical_ram_name_id) : nullptr;
        CUT_ET_ASSERT(iname != nullptr);
        owner = iname;
      } else {
        owner = node->get_instance_name();
      }
      bits.emplace(owner, INCREMENTS{{USAGE::CUT_MEMORY_BITS, count}, {USAGE::CUT_BLOCK_MEMORY_BITS, count}});
    }
  }
}

// ---- crediting by hierarchy prefix

void credit_hierarchy_prefix(RESOURCE_COUNTER& counter, const std::string& key, const INCREMENTS& increments,
                             bool innermost) {
  auto& [own, total] = counter.try_emplace(key).first->second;
  for (const auto& [type, amount] : increments) {
    total.at(type) += amount;
    if (innermost) own.at(type) += amount;
  }
}

void credit_name_prefixes(const std::string& text, LOCATION_MAP& locations, RESOURCE_COUNTER& counter,
                          const INCREMENTS& increments, const std::string* location_key) {
  if (location_key != nullptr) locations.try_emplace(*location_key, entity_path(text));
  credit_prefixes(text, counter, increments);
}

void credit_unshared_prefixes(const std::string& text, const std::string& partner, RESOURCE_COUNTER& counter,
                              const INCREMENTS& increments) {
  const std::array<std::string, 1> partners{partner};
  credit_unshared(text, partners, counter, increments);
}

void credit_unshared_prefixes(const std::string& text, const std::array<std::string, 5>& partners,
                              RESOURCE_COUNTER& counter, const INCREMENTS& increments) {
  credit_unshared(text, partners, counter, increments);
}

void credit_ram_bits_by_path(std::string path, RESOURCE_COUNTER& counter, const INCREMENTS& increments) {
  if (path.empty() || path[0] != '|') path = "||" + path;
  credit_prefixes(path, counter, increments);
}

// ---- counts from locations

void count_alut_pairs(const CDB_ATOM_NODE* atom, const DEV_DIE_INFO* die, const DEV_BASIC_INFO* basic_info,
                      LOCATION_MAP& locations, RESOURCE_COUNTER& counter) {
  if (!is_qualifying_logic_atom(atom) || !is_placed(atom) || die == nullptr) return;
  CUT_ET_ASSERT_TEXT(basic_info != nullptr, "basic_info != NULL");
  ATOM_PLACE place;
  if (!place_of(atom, die, basic_info, &place)) return;
  const std::string key = location_key(place.x, place.y, place.slot);
  const HDB_INSTANCE_NAME* iname = atom->get_instance_name();
  if (iname == nullptr) return;
  const std::string name = full_name_text(iname);
  const std::string path = entity_path(name);
  const int r = place.slot % 4;
  const int partner_slot = (r == 0 || r == 2) ? place.slot + 1 : place.slot - 1;
  // A 64-deep LUTRAM takes the next ALUT pair as well: mark it taken, owned by no entity.
  std::string marked;
  if (r == 0 && atom->is_lutram()) {
    if (lutram_address_width(atom) > k_lutram_single_alut_address_bits) {
      marked = location_key(place.x, place.y, place.lab_slot + 2);
    }
  }
  const INCREMENTS increments{{USAGE::CUT_ALUTS, 1.0f}};
  const auto partner = locations.find(location_key(place.x, place.y, partner_slot));
  if (partner == locations.end()) {
    credit_name_prefixes(name, locations, counter, increments, &key);
    if (!marked.empty()) locations.try_emplace(marked, std::string());
  } else {
    const std::string partner_path = partner->second;
    locations.try_emplace(key, path);
    if (!marked.empty()) locations.try_emplace(marked, std::string());
    credit_unshared_prefixes(name, partner_path, counter, increments);
  }
}

void count_alm_groups(const CDB_ATOM_NODE* atom, const DEV_DIE_INFO* die, const DEV_BASIC_INFO* basic_info,
                      LOCATION_MAP& locations, RESOURCE_COUNTER& counter) {
  if (!is_qualifying_logic_atom(atom) || !is_placed(atom) || die == nullptr || basic_info == nullptr) return;
  ATOM_PLACE place;
  if (!place_of(atom, die, basic_info, &place)) return;
  const HDB_INSTANCE_NAME* iname = atom->get_instance_name();
  if (iname == nullptr) return;
  const int first = place.slot - place.slot % 6;
  std::array<std::string, 5> others;
  size_t k = 0;
  for (int slot = first; slot < first + 6; ++slot) {
    if (slot == place.slot) continue;
    const auto it = locations.find(location_key(place.x, place.y, slot));
    others[k++] = it == locations.end() ? std::string() : it->second;
  }
  credit_unshared_prefixes(full_name_text(iname), others, counter, {{USAGE::CUT_ALMS, 1.0f}});
}

void count_lut_input_classes(const std::vector<const CDB_ATOM_NODE*>& six_input,
                             const std::vector<const CDB_ATOM_NODE*>& seven_input,
                             const std::vector<const CDB_ATOM_NODE*>& lut_registers, const DEV_DIE_INFO* die,
                             const DEV_BASIC_INFO* basic_info, const LOCATION_MAP& locations,
                             RESOURCE_COUNTER& counter) {
  auto taken = [&](const ATOM_PLACE& place, int slot) {
    return locations.count(location_key(place.x, place.y, slot)) != 0;
  };
  // A six- or seven-input LUT counts when the other ALUT pair of its half is free.
  auto other_pair_free = [&](const ATOM_PLACE& place, int r) {
    if (r == 0) return !taken(place, place.slot + 2) && !taken(place, place.slot + 3);
    if (r == 2) return !taken(place, place.slot - 2) && !taken(place, place.slot - 1);
    return false;
  };
  struct LIST {
    const std::vector<const CDB_ATOM_NODE*>* atoms;
    int type;
  };
  const LIST lists[] = {{&six_input, USAGE::CUT_6_INPUTS},
                        {&seven_input, USAGE::CUT_7_INPUTS},
                        {&lut_registers, USAGE::CUT_UNAVAILABLE_LUT_REG_ALUTS}};
  for (const LIST& list : lists) {
    for (const CDB_ATOM_NODE* atom : *list.atoms) {
      CUT_ET_ASSERT_TEXT(atom != nullptr, "atom != NULL");
      if (!is_placed(atom) || die == nullptr) continue;
      CUT_ET_ASSERT_TEXT(basic_info != nullptr, "basic_info != NULL");
      ATOM_PLACE place;
      if (!place_of(atom, die, basic_info, &place)) continue;
      const int r = place.slot % 4;
      const bool counts = list.type == USAGE::CUT_UNAVAILABLE_LUT_REG_ALUTS
                              ? r == 2 && taken(place, place.slot - 2)
                              : other_pair_free(place, r);
      if (counts) credit_prefixes(full_name_text(atom->get_instance_name()), counter, {{list.type, 1.0f}});
    }
  }
}

void count_lut_register_pairs(const LOCATION_MAP& locations, RESOURCE_COUNTER& counter, int type,
                              const DEV_BASIC_INFO* basic_info) {
  const INCREMENTS increments{{type, 1.0f}};
  for (const auto& [key, path] : locations) {
    CUT_ET_ASSERT_TEXT(basic_info != nullptr, "basic_info != NULL");
    int x = 0, y = 0, z = 0;
    CUT_RPT_UTILITY::cut_get_location_from_key_string(key, x, y, z);
    const bool even = z % 2 == 0;
    const auto partner = locations.find(location_key(x, y, even ? z + 1 : z - 1));
    const bool present = partner != locations.end();
    if (type == USAGE::CUT_COMB_NO_REG_PAIRS && even && !present) {
      credit_prefixes(path, counter, increments);
    } else if (type == USAGE::CUT_REG_ONLY_PAIRS && !even && !present) {
      credit_prefixes(path, counter, increments);
    } else if (type == USAGE::CUT_COMB_WITH_REG_PAIRS && present) {
      if (even) {
        credit_prefixes(path, counter, increments);
      } else {
        credit_unshared_prefixes(path, partner->second, counter, increments);
      }
    }
  }
}

}  // namespace cut_rpt_entity
