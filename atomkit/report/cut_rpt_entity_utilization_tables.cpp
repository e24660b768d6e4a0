// The entity utilization tables: what each atom uses, memory bits per logical RAM, the crediting of
// counts to every hierarchy level of a name, and the counts that follow from where atoms sit.
#include "atomkit/report/cut_rpt_entity_utilization_tables.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "atomkit/core/cut_util_internal.h"
#include "atomkit/report/cut_rpt_atom_roles.h"
#include "cut_atom_io.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_mac_unified_util.h"
#include "cut_ram_util.h"
#include "cut_rpt_ale_util.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_atom_stats.h"
#include "cut_rpt_utility.h"
#include "cut_rpt_whitespace_tracker.h"
#include "cut_util.h"
#include "cut_zelo_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/ktl_geometry.h"
#include "platform/base/mem_segments.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_dk_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_location.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cga_interface.h"
#include "platform/netlist/dtrait_table.h"
#include "platform/report/rdb_report.h"

// Both wrappers tag a failed condition with the module "CUT". The text form lets a call report
// wording that differs from the expression tested, as interface_or_die does with "iface != NULL".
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
// Carry ports: the chain kinds a term is used as, and the carry cell's own carry-in and carry-out.
constexpr DB_INPUT_PORT_TYPE k_carry_inputs[] = {DB_CARRY_CHAIN_IN, DB_CARRY_KIND_IN_107,
                                                 DB_CARRY_KIND_IN_108, DB_CARRY_IN};
constexpr DB_OUTPUT_PORT_TYPE k_carry_outputs[] = {DB_CARRY_CHAIN_OUT, DB_CARRY_KIND_OUT_44,
                                                   DB_CARRY_KIND_OUT_45, DB_CARRY_OUT};
// LUTRAMs wider than this many address bits fill two ALUTs (64 deep rather than 32).
constexpr unsigned k_lutram_single_alut_address_bits = 5;

// Where an atom sits. `slot` follows the location component the device names for slots, while
// `lab_slot` is the fragment slot whatever the device names. The two are equal when the device
// names component 15 or names none, so code that mixes them, as the LUTRAM marking in
// count_alut_pairs does, depends on which one it takes.
struct ATOM_PLACE {
  int x = 0;
  int y = 0;
  int slot = 0;
  int lab_slot = 0;
};

// Components 15 and 17 both read the raw z of the block. A number outside the four known ones
// gives 0 instead of failing, so a caller cannot tell it from a real coordinate of 0.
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
  // The location index of an unplaced atom is looked up like any other, so the null test below is
  // what turns an atom without a block into a false return. `place` is written only after that
  // test and keeps its old contents on failure.
  const DEV_PLACE_BLOCK* block = die->get_block(atom->get_location_index());
  if (block == nullptr) return false;
  // The component number is read only when the device declares it; otherwise the sub-location rule
  // applies. `basic_info` is dereferenced here without a test, so callers assert or check it
  // before they call.
  const int slot_component = basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_LOCATION_SLOT_COMPONENT)
                                 ? basic_info->get_int_data(DEV_BASIC_INFO_INT_LOCATION_SLOT_COMPONENT)
                                 : k_component_sub_location;
  place->x = block->x;
  place->y = block->y;
  // The sub-location is the block's fragment slot in its LAB.
  const int fragment_slot = platform::cut_rpt_fragment_slot(*die, basic_info, *block);
  // Component 15 gives the fragment slot and not the raw z that component_of would return for it.
  // Any other component goes through component_of: a device naming 17 gets z, and one naming 13
  // would get x.
  place->slot =
      slot_component == k_component_sub_location ? fragment_slot : component_of(*block, slot_component);
  place->lab_slot = fragment_slot;
  return true;
}

LOCATION location_key(int x, int y, int z) { return {x, y, z}; }

// The bit is read only after it is known to be legal for this kind of atom, so the order of the
// two tests matters. Atoms for which the bit is not legal are simply not virtual pins.
bool is_virtual_pin(const CDB_ATOM_NODE* atom) {
  return atom->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO) && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO);
}

// A LUT that counts as logic: not a pass-through wire unless the user made or inserted it.
bool is_counted_lut(const CDB_ATOM_NODE* atom) {
  return atom->is_lcell_comb() && (atom->is_user_lcell() || atom->is_user_inserted() ||
                                   !CUT_RPT_UTILITY::atom_is_a_wire_lut(atom, false));
}

// A logic-array register the tables count: not bypassed, a LAB or a Zelo register.
bool is_counted_register(const CDB_ATOM_NODE* atom) {
  // The bypass test comes before the kind tests, so a bypassed flip-flop is no counted register
  // whichever kind it is. cell_register_of relies on this: a LUT feeding a bypassed register is
  // treated as a LUT alone.
  return atom->is_ff() && !CUT_ZELO_UTIL::is_ff_bypassed(atom) &&
         (CUT_RPT_UTILITY::atom_is_lab_ff(atom) || platform::cut_rpt_is_zelo_reg(atom));
}

// A counted LUT whose only fan-out is a counted register's data input shares a logic cell with it.
const CDB_ATOM_NODE* cell_register_of(const CDB_ATOM_NODE* lut) {
  // The register shares the cell with the LUT's combinational output, or with a carry cell's sum.
  const CDB_ATOM_OTERM* out = lut->get_output_term_by_type(DB_COMB_OUT, 0);
  // The sum output is tried only when the combinational output is missing or drives nothing. A LUT
  // that uses both outputs is therefore judged by its combinational output alone, whatever the sum
  // feeds.
  if (out == nullptr || out->fanout_count() == 0) out = lut->get_output_term_by_type(DB_SUM_OUT, 0);
  // Exactly one fan-out is required. With two, the LUT's value is needed outside the register's
  // cell, so the LUT and the register are counted as separate cells.
  if (out == nullptr || out->fanout_count() != 1) return nullptr;
  const CDB_ATOM_ITERM* sink = out->get_first_fanout(CDB_TRAVERSE::RAW);
  // A sink on a port other than data, such as an enable or a clear, does not pack the LUT with the
  // register even when it is the single fan-out.
  if (sink == nullptr || sink->get_port_type() != DB_DATA_IN) return nullptr;
  const CDB_ATOM_NODE* reg = sink->get_my_node();
  return is_counted_register(reg) && !is_virtual_pin(reg) ? reg : nullptr;
}

// The reverse of cell_register_of: from the register back to the LUT that shares its cell.
// collect_atom_resource_usage asks one function at the LUT and the other at the register, so the
// two must agree or a shared cell would be counted twice or not at all.
const CDB_ATOM_NODE* cell_lut_of(const CDB_ATOM_NODE* reg) {
  const CDB_ATOM_ITERM* data = reg->get_input_term_by_type(DB_DATA_IN, 0);
  const CDB_ATOM_OTERM* source = data != nullptr ? data->get_source(CDB_TRAVERSE::RAW) : nullptr;
  if (source == nullptr) return nullptr;
  const CDB_ATOM_NODE* lut = source->get_my_node();
  if (!is_counted_lut(lut) || is_virtual_pin(lut)) return nullptr;
  // Asking the LUT for its register settles the cases this side cannot see. A LUT that drives this
  // register and one more sink gives null there, so the register is reported as having no LUT.
  return cell_register_of(lut) == reg ? lut : nullptr;
}

// The atoms that take part in the location counts of ALUTs and ALMs. LAB registers qualify here
// without the bypass test of is_counted_register, and LUTRAMs and LUT registers are included
// because they occupy slots as well.
bool is_qualifying_logic_atom(const CDB_ATOM_NODE* atom) {
  if (is_virtual_pin(atom)) return false;
  return is_counted_lut(atom) || CUT_RPT_UTILITY::atom_is_lab_ff(atom) || atom->is_lutram() ||
         CUT_RPT_UTILITY::atom_is_lut_ff(atom);
}

bool is_placed(const CDB_ATOM_NODE* atom) {
  return atom->get_location_index() != CDB_ATOM_NODE::kUnplaced;
}

// A missing interface stops here with an assertion, so callers use the returned pointer without a
// test of their own.
const CGA_INTERFACE* interface_or_die() {
  const CGA_INTERFACE* iface = cga_current_interface();
  CUT_ET_ASSERT_TEXT(iface != nullptr, "iface != NULL");
  return iface;
}

unsigned lutram_address_width(const CDB_ATOM_NODE* atom) {
  // The width starts at 0. If the interface leaves it unset, the LUTRAM compares as no wider than
  // five bits and is counted as taking a single ALUT.
  unsigned width = 0;
  interface_or_die()->get_uint_data(atom, CGA_UINT_ADDRESS_WIDTH, &width);
  return width;
}

// The positions of every "|" at 1 or more.
std::vector<size_t> bar_positions(const std::string& text) {
  // The search starts at 1 so that a leading "|" does not count as the end of a level. "|top|u1|q"
  // gives 4 and 7, hence the prefixes "|top|" and "|top|u1|"; the last element, q, has no bar
  // after it and forms no level. Text without a bar past the first character gives an empty list.
  std::vector<size_t> bars;
  for (size_t p = text.find('|', 1); p != std::string::npos; p = text.find('|', p + 1)) bars.push_back(p);
  return bars;
}

// Credits every prefix of `text`, innermost at its last "|".
void credit_prefixes(const std::string& text, RESOURCE_COUNTER& counter, const INCREMENTS& increments) {
  // For "|top|u1|q" the key "|top|" is credited as an outer level and "|top|u1|" as the innermost.
  // Text without levels, an empty string included, credits nothing, and callers rely on that for
  // atoms without a name.
  const std::vector<size_t> bars = bar_positions(text);
  for (size_t i = 0; i < bars.size(); ++i) {
    credit_hierarchy_prefix(counter, text.substr(0, bars[i] + 1), increments, i + 1 == bars.size());
  }
}

// Credits the levels of `text` that no partner has in common with it. Partners are atoms seen
// earlier that share the same pair or group, and they have already credited the common levels.
// With text "|top|a|q" and partner "|top|b|", the level "|top|" is skipped and only "|top|a|" is
// credited, so the shared hardware counts once at the common parent and once in each of the two
// entities.
template <class PARTNERS>
void credit_unshared(const std::string& text, const PARTNERS& partners, RESOURCE_COUNTER& counter,
                     const INCREMENTS& increments) {
  const std::vector<size_t> bars = bar_positions(text);
  std::vector<size_t> next(std::size(partners), 1);  // where each partner's next search starts
  for (size_t i = 0; i < bars.size(); ++i) {
    const std::string_view prefix(text.data(), bars[i] + 1);
    bool shared = false;
    size_t k = 0;
    // Each partner advances one level per turn of the outer loop, so prefixes of equal depth are
    // compared. `next[k]` and the partner must keep the same index, which is why `k` advances on
    // every pass.
    for (const std::string& partner : partners) {
      const size_t bar = partner.find('|', next[k]);
      std::string_view partner_prefix(partner);
      // This partner has no level left at this depth. The whole partner is compared instead, and
      // the search wraps to its start on later turns. Neither can match by mistake: what is
      // offered then holds fewer bars than the prefix under test. An empty partner never matches,
      // since every prefix ends in a bar.
      if (bar == std::string::npos) {
        next[k] = 0;
      } else {
        partner_prefix = std::string_view(partner.data(), bar + 1);
        next[k] = bar + 1;
      }
      if (partner_prefix == prefix) shared = true;
      ++k;
    }
    // The innermost level is decided by position in `text`, not by what was credited. When the
    // last level is shared, nothing is added to that entity's own record, because the partner has
    // added it already.
    if (!shared) credit_hierarchy_prefix(counter, std::string(prefix), increments, i + 1 == bars.size());
  }
}

}  // namespace

// ---- names and RAM locations

bool RAM_LOCATIONS::add(unsigned location) {
  // The result tells the caller whether this is the first RAM seen in the block. Several RAM atoms
  // packed into one block give true once, which is how collect_atom_resource_usage counts blocks
  // and not atoms. The list keeps the order of first sight without repeats.
  if (!m_seen.insert(location).second) return false;
  m_in_order.push_back(location);
  return true;
}

// A null name gives an empty text, which the prefix functions built on bar_positions take as
// having no levels. Any other name starts with "|", as the level search expects.
std::string full_name_text(const HDB_INSTANCE_NAME* iname) {
  return iname == nullptr ? std::string() : "|" + iname->get_hierarchy_path();
}

// The path keeps its closing bar: "|top|u1|q" becomes "|top|u1|". This makes the entity itself the
// last level when the path is later split into prefixes, and it makes paths directly comparable
// with the keys of the counter. Text without a bar gives an empty path.
std::string entity_path(const std::string& text) {
  const size_t bar = text.rfind('|');
  return bar == std::string::npos ? std::string() : text.substr(0, bar + 1);
}

// ---- per-atom usage

void collect_atom_resource_usage(const CDB_ATOM_NODE* atom, CUT_RESOURCE_USAGE& usage,
                                 const DEV_DEVICE* device, const DEV_BASIC_INFO* basic_info,
                                 CUT_UTIL* cut_util, RAM_LOCATIONS& ram_locations, bool skip_medium_rams,
                                 bool boundary_ports_as_pins) {
  // Callers reuse one usage record for the whole atom pass, so it has to be emptied first or the
  // counts of the previous atom would be credited again to this one. The record then holds only
  // what this atom adds; spreading it over the hierarchy is left to the caller.
  usage.clear();
  CUT_ET_ASSERT_TEXT(device != nullptr, "device != NULL");
  const CGA_INTERFACE* iface = interface_or_die();
  CUT_ET_ASSERT(cut_util != 0);

  // These flags are taken once and combined below. `lut` is any combinational cell, including
  // pass-through wires, while `reg` is already limited to counted registers. That is why the LUT
  // branch tests is_counted_lut again and the register branch needs no second test.
  const bool lut = atom->is_lcell_comb();
  const bool lab_ff = CUT_RPT_UTILITY::atom_is_lab_ff(atom);
  const bool reg = is_counted_register(atom);
  const bool virtual_pin = is_virtual_pin(atom);
  const bool pin = atom->is_pin();

  // The logic depth is read only: the report leaves the netlist's traits as it found them.
  static const DTRAIT::TRAIT_ID s_depth =
      DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get().find_or_create_float_trait("max_lut_depth", 0.0f);
  float depth = 0.0f;
  DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get().get_value(s_depth, atom, &depth);
  usage.at(USAGE::CUT_MAX_DEPTH) = depth;

  if (const DEV_DK_INFO* dk = device->get_dk_info()) {
    // -1 stands for an atom without a structured cell, so 0 remains a usable cell number.
    int cell = -1;
    iface->get_int_data(atom, CGA_INT_STRUCTURED_CELL_ID, &cell);
    if (cell >= 0) {
      const int kind = dk->get_cell_record_type(cell);
      // A cell counts for what the atom is or for the kind of its record; either is enough. The
      // amount added is the number of building blocks, so an atom in a three-block cell adds 3,
      // and a cell with none adds nothing.
      bool counts = lut || lab_ff || atom->is_lutram();
      for (int k : k_dk_logic_cell_kinds) counts = counts || kind == k;
      const int blocks = dk->get_building_block_count(cell);
      if (counts && blocks > 0) usage.at(USAGE::CUT_DKCELLS) += static_cast<float>(blocks);
    }
  }

  // Logic cells: a counted LUT, with the register its only output feeds or alone; a register no
  // such LUT feeds, alone. The cell of a LUT and its register counts at the LUT.
  if (lut && !virtual_pin && is_counted_lut(atom)) {
    usage.at(USAGE::CUT_COMB_ALUTS_COUNTED) += 1.0f;
    usage.at(USAGE::CUT_COMB_MACROS) += 1.0f;
    // CUT_LCELLS rises together with exactly one of the three split counts: LUT with register, LUT
    // only, or register only. A LUT feeding its own register adds 1 here and the register then
    // adds no cell, so the pair makes one cell. Changing one side without the other breaks the
    // sum.
    usage.at(USAGE::CUT_LCELLS) += 1.0f;
    usage.at(cell_register_of(atom) != nullptr ? USAGE::CUT_LUT_REG_LCS : USAGE::CUT_LUT_ONLY_LCS) += 1.0f;
  }
  // A virtual pin is counted as such in place of a register, just as the LUT branch above leaves
  // it out, so it takes no logic cell.
  if (virtual_pin) {
    usage.at(USAGE::CUT_VIRTUAL_PINS) += 1.0f;
  } else if (reg) {
    usage.at(USAGE::CUT_DEDICATED_LOGIC_REGS_COUNTED) += 1.0f;
    usage.at(USAGE::CUT_REG_MACROS) += 1.0f;
    usage.at(USAGE::CUT_DEDICATED_LOGIC_REGS) += 1.0f;
    usage.at(USAGE::CUT_LC_REGS) += 1.0f;
    // The register itself has been counted already; only the cell is in question. When cell_lut_of
    // finds a LUT, that LUT has added the cell from its own side.
    if (cell_lut_of(atom) == nullptr) {
      usage.at(USAGE::CUT_LCELLS) += 1.0f;
      usage.at(USAGE::CUT_REG_ONLY_LCS) += 1.0f;
    }
  }

  if (lut) {
    // One match is enough and both loops stop at it, so an atom with carry-in and carry-out adds 1
    // and not 2. The outputs are searched only when no input matched.
    bool carry = false;
    for (unsigned s = 0; s < atom->iterm_slot_count() && !carry; ++s) {
      const CDB_ATOM_ITERM* term = atom->iterm_slot(s);
      if (term->is_empty_slot()) continue;
      // A carry cell read from a file names its carry ports by their own port types.
      const bool connected = term->get_source() != nullptr;
      for (DB_INPUT_PORT_TYPE kind : k_carry_inputs)
        carry = carry || term->is_used_as(kind) || (connected && term->get_port_type() == kind);
    }
    for (unsigned s = 0; s < atom->oterm_slot_count() && !carry; ++s) {
      const CDB_ATOM_OTERM* term = atom->oterm_slot(s);
      if (term->is_empty_slot()) continue;
      const bool connected = term->get_first_fanout(CDB_TRAVERSE::LOCAL) != nullptr;
      for (DB_OUTPUT_PORT_TYPE kind : k_carry_outputs)
        carry = carry || term->is_used_as(kind) || (connected && term->get_port_type() == kind);
    }
    if (carry) usage.at(USAGE::CUT_CARRY_CHAIN_LCS) += 1.0f;
  }

  if (pin) {
    const CUT_ATOM_IO* io = cut_util->get_cut_io();
    if (io == nullptr) {
      cut_debug_line("Warning: no IO utility for this family; pin %s counts as a user pin",
                     full_name_text(atom->get_instance_name()).c_str());
    }
    if (platform::cut_rpt_is_user_pin(io, atom)) usage.at(USAGE::CUT_PINS) += 1.0f;
  }
  // The flag decides which count the port goes to, and the port adds to one of them only.
  // Synthesis tables can thus show the ports of a preserved partition as its pins.
  if (atom->is_boundary_port())
    usage.at(boundary_ports_as_pins ? USAGE::CUT_PINS : USAGE::CUT_BOUNDARY_PORTS) += 1.0f;

  // Without device information the family is taken as one whose RAMs are counted here. The null
  // test has to come first, since the second operand reads the base family from the pointer.
  const bool ram_family =
      basic_info == nullptr || CUT_RAM_UTIL::family_uses_cut_ram_util(basic_info->get_base_family_enum());
  if (atom->is_ram() && ram_family) {
    const int block_type = platform::cut_rpt_ram_block_type(atom);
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
    // Small RAMs are counted per atom, placed or not. The medium and large kinds below are counted
    // per occupied block and need a location.
    if (block_type == CDB_RAM_BLOCK_TYPE_SMALL) {
      usage.at(USAGE::CUT_M512S) += 1.0f;
    } else if (block_type == CDB_RAM_BLOCK_TYPE_MEDIUM) {
      // The tests run from left to right and `add` comes last on purpose. A skipped or unplaced
      // RAM must not enter the list of locations, and `location` is meaningful only after
      // block_location has returned true.
      if (!skip_medium_rams && block_location(&location) && ram_locations.add(location)) {
        // The same block is counted under all four names. The tables print only the types enabled
        // for the family, so the column in use finds the right number without a family test here.
        for (int type : {USAGE::CUT_M4KS, USAGE::CUT_M9KS, USAGE::CUT_M20KS, USAGE::CUT_M10KS})
          usage.at(type) += 1.0f;
      }
    } else if (block_type == CDB_RAM_BLOCK_TYPE_LARGE) {
      // The location list is shared with the medium RAMs and lives as long as the caller's atom
      // pass. A list started afresh for every atom would count a block once per RAM atom in it.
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
      // A MAC estimated to use less than a whole block adds 1 here. The tables halve this count
      // and round down, so two such MACs free one block: with 5 blocks and 3 recoverable entries
      // the needed count is 5 - 3 / 2 = 4.
      if (mac_util.get_usage_estimation(atom) < 1.0) usage.at(USAGE::CUT_DSP_BLOCKS_RECOVERABLE) += 1.0f;
    }
  }

  if (atom->is_lutram()) {
    // With 6 address bits the LUTRAM adds 2 ALUTs and 1 ALM; with 5 bits or fewer it adds 1 ALUT
    // and half an ALM. Counts are floats because of such halves, and they are cut to whole numbers
    // only when a cell is formatted.
    const bool deep = lutram_address_width(atom) > k_lutram_single_alut_address_bits;
    usage.at(USAGE::CUT_MEMORY_ALUTS) += deep ? 2.0f : 1.0f;
    usage.at(USAGE::CUT_ALMS_FOR_MEMORY) += deep ? 1.0f : 0.5f;
  }
  if (CUT_RPT_UTILITY::atom_is_lut_ff(atom)) usage.at(USAGE::CUT_LUT_REGS) += 1.0f;
  if (pin && !virtual_pin) {
    usage.at(USAGE::CUT_IO_REGS) += static_cast<float>(CUT_ATOM_IO::get_number_of_io_registers(atom));
  }
  if (CUT_RPT_UTILITY::atom_is_iopll(atom)) usage.at(USAGE::CUT_IOPLLS) += 1.0f;
  // Meeting such an atom switches its column on while the atoms are being read. Headers and rows
  // both skip disabled types, so the header must be built after the atom pass; if it were built
  // before, the rows could have one cell more than the titles.
  if (atom->has_kind(CDB_KIND_LOGIC_MODULE)) {
    cut_rpt_set_resource_type_enabled(USAGE::CUT_LOGIC_MODULES, true);
    usage.at(USAGE::CUT_LOGIC_MODULES) += 1.0f;
  }
}

// Reads the used bits from the data outputs of each RAM atom and files them under the logical RAM
// they belong to, or under the block itself when no logical RAM can be named. The callers then
// spread the result over the hierarchy. A null entry in `rams` is an assertion failure.
void collect_memory_bits_by_ram(const std::vector<const CDB_ATOM_NODE*>& rams, MEMORY_BITS& bits,
                                DEV_FAMILY_ENUM family) {
  const bool logical_rams = CUT_RAM_UTIL::family_uses_cut_ram_util(family);
  for (const CDB_ATOM_NODE* node : rams) {
    CUT_ET_ASSERT_TEXT(node != nullptr, "node != NULL");
    // Only the read data of the port met first count: a true dual-port RAM holds its bits once.
    DB_OUTPUT_PORT_TYPE port = static_cast<DB_OUTPUT_PORT_TYPE>(-1);
    // Outputs are taken in slot order, and the first one with words fixes the port for the whole
    // atom. Outputs that serve neither port A nor port B read data are passed over.
    for (unsigned s = 0; s < node->oterm_slot_count(); ++s) {
      const CDB_ATOM_OTERM* out = node->oterm_slot(s);
      if (out->is_empty_slot()) continue;
      DB_OUTPUT_PORT_TYPE used = static_cast<DB_OUTPUT_PORT_TYPE>(-1);
      if (platform::cut_serves_as(out, DB_PORT_A_DATA_OUT)) {
        used = DB_PORT_A_DATA_OUT;
      } else if (platform::cut_serves_as(out, DB_PORT_B_DATA_OUT)) {
        used = DB_PORT_B_DATA_OUT;
      } else {
        continue;
      }
      // An output that holds no words (a port the block does not read) is no port met.
      const int words = CUT_RPT_UTILITY::get_ram_bits_used_in_atom(node, out);
      if (words == 0) continue;
      // The port is fixed only after the test for zero words. If port A is present but holds
      // nothing and port B holds 512, B becomes the counted port. With both at 512, the first met
      // counts and the other is dropped, giving 512 and not 1024.
      if (port == static_cast<DB_OUTPUT_PORT_TYPE>(-1)) port = used;
      if (used != port) continue;
      const float count = static_cast<float>(words);
      // The logical RAM of the output's slice; a block without slices is a logical RAM of its own.
      const HDB_INSTANCE_NAME* owner = node->get_instance_name();
      CDB_RAM_SLICE_INFO slice;
      // Slices are read only for families that use the RAM utility. When no slice can be read,
      // `owner` stays the name of the atom; it can be null, and collect_entity_utilization_table
      // skips null owners.
      if (logical_rams && platform::cut_rpt_read_slice(node, out, &slice)) {
        const HDB_NAMESPACE* names = owner != nullptr ? owner->get_namespace() : nullptr;
        const HDB_INSTANCE_NAME* iname =
            names != nullptr ? names->get_instance_name(slice.logical_ram_name_id) : nullptr;
        // A slice naming no instance of the design leaves the bits with the block.
        if (iname != nullptr) owner = iname;
      }
      bits.emplace(owner, INCREMENTS{{USAGE::CUT_MEMORY_BITS, count}, {USAGE::CUT_BLOCK_MEMORY_BITS, count}});
    }
  }
}

// ---- crediting by hierarchy prefix

void credit_hierarchy_prefix(RESOURCE_COUNTER& counter, const std::string& key, const INCREMENTS& increments,
                             bool innermost) {
  // A key seen for the first time gets an empty pair of records. The first record holds what the
  // entity uses by itself, the second holds the entity with everything below it. Each call adds to
  // the total, and to the own record only at the innermost level, so callers must pass `innermost`
  // for one level of a name at most.
  auto& [own, total] = counter.try_emplace(key).first->second;
  for (const auto& [type, amount] : increments) {
    total.at(type) += amount;
    if (innermost) own.at(type) += amount;
  }
}

void credit_name_prefixes(const std::string& text, LOCATION_MAP& locations, RESOURCE_COUNTER& counter,
                          const INCREMENTS& increments, const LOCATION* location) {
  // The first atom to claim a location keeps it: try_emplace leaves an existing entry alone. What
  // is stored is the path of the entity with its closing bar, not the name of the atom, because
  // later lookups compare entities. Without a location only the counts are credited.
  if (location != nullptr) locations.try_emplace(*location, entity_path(text));
  credit_prefixes(text, counter, increments);
}

void credit_unshared_prefixes(const std::string& text, const std::string& partner, RESOURCE_COUNTER& counter,
                              const INCREMENTS& increments) {
  // Wraps the single partner in an array so that it shares one implementation with the
  // five-partner form used for ALM groups.
  const std::array<std::string, 1> partners{partner};
  credit_unshared(text, partners, counter, increments);
}

void credit_unshared_prefixes(const std::string& text, const std::array<std::string, 5>& partners,
                              RESOURCE_COUNTER& counter, const INCREMENTS& increments) {
  credit_unshared(text, partners, counter, increments);
}

void credit_ram_bits_by_path(std::string path, RESOURCE_COUNTER& counter, const INCREMENTS& increments) {
  // A path without a leading bar is put below an extra root level: "top|a|" becomes "||top|a|" and
  // credits "||", "||top|" and "||top|a|". A path that begins with a bar is used as it is, so both
  // kinds end up in one counter with consistent keys.
  if (path.empty() || path[0] != '|') path = "||" + path;
  credit_prefixes(path, counter, increments);
}

// ---- counts from locations

void count_alut_pairs(const CDB_ATOM_NODE* atom, const DEV_DIE_INFO* die, const DEV_BASIC_INFO* basic_info,
                      LOCATION_MAP& locations, RESOURCE_COUNTER& counter) {
  // Atoms that take no logic slot, or that have no place yet, leave both the counter and the
  // location map alone. Without a die there is nothing to look up, so an unplaced design passes
  // through with no location counts.
  if (!is_qualifying_logic_atom(atom) || !is_placed(atom) || die == nullptr) return;
  CUT_ET_ASSERT_TEXT(basic_info != nullptr, "basic_info != NULL");
  ATOM_PLACE place;
  if (!place_of(atom, die, basic_info, &place)) return;
  const LOCATION key = location_key(place.x, place.y, place.slot);
  const HDB_INSTANCE_NAME* iname = atom->get_instance_name();
  if (iname == nullptr) return;
  const std::string name = full_name_text(iname);
  const std::string path = entity_path(name);
  // Slots form pairs (0,1), (2,3) within each group of four. Slot 5 has r = 1 and looks at slot 4;
  // slot 6 has r = 2 and looks at slot 7.
  const int r = place.slot % 4;
  const int partner_slot = (r == 0 || r == 2) ? place.slot + 1 : place.slot - 1;
  // A 64-deep LUTRAM takes the next ALUT pair as well: mark it taken, owned by no entity.
  std::optional<LOCATION> marked;
  if (r == 0 && atom->is_lutram()) {
    if (lutram_address_width(atom) > k_lutram_single_alut_address_bits) {
      // The mark goes two slots on, to the first slot of the next pair. Its path is the empty
      // string, so it shares no level with any atom and credits nothing itself, yet later location
      // tests see the slot as occupied.
      marked = location_key(place.x, place.y, place.lab_slot + 2);
    }
  }
  const INCREMENTS increments{{USAGE::CUT_ALUTS, 1.0f}};
  const auto partner = locations.find(location_key(place.x, place.y, partner_slot));
  // No partner has been met so far, so this atom opens the pair and credits every level of its
  // name. Its location is entered on the same path, which lets the second atom of the pair find
  // it.
  if (partner == locations.end()) {
    credit_name_prefixes(name, locations, counter, increments, &key);
    if (marked) locations.try_emplace(*marked, std::string());
  } else {
    // The path is copied before the map changes, so the credit below does not depend on the
    // iterator surviving the insertions.
    const std::string partner_path = partner->second;
    locations.try_emplace(key, path);
    if (marked) locations.try_emplace(*marked, std::string());
    // The second atom of a pair adds only the levels the first did not reach. If slot 0 belongs to
    // "|top|a|" and slot 1 to "|top|b|", the pair counts 1 in a, 1 in b and still 1 in top.
    credit_unshared_prefixes(name, partner_path, counter, increments);
  }
}

// Counts groups of six slots by the same rule as the pairs: the first atom of a group credits all
// its levels and later ones only the levels that are new. It reads the location map but does not
// write it, so it depends on count_alut_pairs having entered the earlier atoms.
void count_alm_groups(const CDB_ATOM_NODE* atom, const DEV_DIE_INFO* die, const DEV_BASIC_INFO* basic_info,
                      LOCATION_MAP& locations, RESOURCE_COUNTER& counter) {
  if (!is_qualifying_logic_atom(atom) || !is_placed(atom) || die == nullptr || basic_info == nullptr) return;
  ATOM_PLACE place;
  if (!place_of(atom, die, basic_info, &place)) return;
  const HDB_INSTANCE_NAME* iname = atom->get_instance_name();
  if (iname == nullptr) return;
  // Rounds down to the start of the group. Slot 8 gives 8 - 2 = 6, so the group is slots 6 to 11.
  const int first = place.slot - place.slot % 6;
  std::array<std::string, 5> others;
  size_t k = 0;
  for (int slot = first; slot < first + 6; ++slot) {
    // The atom's own slot is left out because count_alut_pairs has entered it just before.
    // Comparing with it would find every level shared and nothing would ever be credited. Leaving
    // out one slot of six also keeps `k` within the five entries of the array.
    if (slot == place.slot) continue;
    const auto it = locations.find(location_key(place.x, place.y, slot));
    // A free slot, or one whose atom comes later in the pass, gives an empty path and thus no
    // shared level.
    others[k++] = it == locations.end() ? std::string() : it->second;
  }
  credit_unshared_prefixes(full_name_text(iname), others, counter, {{USAGE::CUT_ALMS, 1.0f}});
}

void count_lut_input_classes(const std::vector<const CDB_ATOM_NODE*>& six_input,
                             const std::vector<const CDB_ATOM_NODE*>& seven_input,
                             const std::vector<const CDB_ATOM_NODE*>& lut_registers, const DEV_DIE_INFO* die,
                             const DEV_BASIC_INFO* basic_info, const LOCATION_MAP& locations,
                             RESOURCE_COUNTER& counter) {
  // Tests only whether a slot has an entry, so slots marked by a deep LUTRAM count as taken too.
  // The answers are meaningful only once all atoms have been entered, which is why this function
  // runs after the atom pass.
  auto taken = [&](const ATOM_PLACE& place, int slot) {
    return locations.count(location_key(place.x, place.y, slot)) != 0;
  };
  // A six- or seven-input LUT counts when the other ALUT pair of its half is free.
  auto other_pair_free = [&](const ATOM_PLACE& place, int r) {
    // A LUT at slot 4 needs 6 and 7 free, and one at slot 6 needs 4 and 5 free. A LUT at an odd
    // slot never counts, since wide LUTs are looked for at the start of a pair only.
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
      // LUT registers follow a rule of their own: they count at the third slot of a group of four
      // when the first one is taken. A LUT register at slot 6 counts if slot 4 has an entry; one
      // at slot 4 does not count.
      const int r = place.slot % 4;
      const bool counts = list.type == USAGE::CUT_UNAVAILABLE_LUT_REG_ALUTS
                              ? r == 2 && taken(place, place.slot - 2)
                              : other_pair_free(place, r);
      // The full name is credited at every level with no comparison against partners, because each
      // LUT or LUT register here is a use of its own. An atom without a name credits nothing.
      if (counts) credit_prefixes(full_name_text(atom->get_instance_name()), counter, {{list.type, 1.0f}});
    }
  }
}

// Sorts the occupied locations into one kind of pair, chosen by `type`: an even slot alone, an odd
// slot alone, or both present. The caller runs it once per type over the finished map. Each call
// adds to that one type only, and a type other than the three adds nothing.
void count_lut_register_pairs(const LOCATION_MAP& locations, RESOURCE_COUNTER& counter, int type,
                              const DEV_BASIC_INFO* basic_info) {
  const INCREMENTS increments{{type, 1.0f}};
  for (const auto& [place, path] : locations) {
    CUT_ET_ASSERT_TEXT(basic_info != nullptr, "basic_info != NULL");
    const auto [x, y, z] = place;
    const bool even = z % 2 == 0;
    // The partner of z = 4 is 5, and that of z = 5 is 4. Both ends of a full pair are visited in
    // this loop, so each case below has to say which end does the crediting.
    const auto partner = locations.find(location_key(x, y, even ? z + 1 : z - 1));
    const bool present = partner != locations.end();
    if (type == USAGE::CUT_COMB_NO_REG_PAIRS && even && !present) {
      credit_prefixes(path, counter, increments);
    } else if (type == USAGE::CUT_REG_ONLY_PAIRS && !even && !present) {
      credit_prefixes(path, counter, increments);
    } else if (type == USAGE::CUT_COMB_WITH_REG_PAIRS && present) {
      // The even slot credits all levels of its entity, and the odd slot adds only the levels the
      // even one lacks. A pair inside one entity therefore counts once, and a pair split over two
      // entities counts once in each and once in their common parents.
      if (even) {
        credit_prefixes(path, counter, increments);
      } else {
        credit_unshared_prefixes(path, partner->second, counter, increments);
      }
    }
  }
}

}  // namespace cut_rpt_entity

// ---- the tables

namespace cut_rpt_entity {

// Uses the device already loaded if there is one and otherwise creates a typical one for the
// family. `m_made` records that this object created it. If creation fails the device stays null,
// and callers give up without a table.
TYPICAL_DEVICE_FOR_CALL::TYPICAL_DEVICE_FOR_CALL(DEV_FAMILY_ENUM family) {
  m_device = DMGR_UTILITY::get_current_device();
  if (m_device == nullptr && DMGR_UTILITY::create_typical_device(family)) {
    m_device = DMGR_UTILITY::get_current_device();
    m_made = m_device != nullptr;
  }
}

// Only a device made by this object is destroyed; one that was loaded before is left in place.
// Pointers taken from the device, such as its die and basic information, are valid only as long as
// this object lives when it made the device.
TYPICAL_DEVICE_FOR_CALL::~TYPICAL_DEVICE_FOR_CALL() {
  if (m_made) DMGR_UTILITY::destroy_device();
}

std::string make_hierarchy_label(const std::string& key) {
  std::string label = key;
  // Two bars mark a top-level key, so n is the depth below it and each step indents by three
  // spaces. "|top|" has n = 0 and becomes "|top". "|top|u1|" has n = 1 and becomes three spaces
  // and "|u1|", with the closing bar kept.
  const int n = static_cast<int>(std::count(key.begin(), key.end(), '|')) - 2;
  if (n >= 0 && key.size() >= 2) {
    // The search starts just before the closing bar, so it finds the bar that opens the last
    // level. The size test above keeps this index from wrapping below zero.
    const size_t b = key.rfind('|', key.size() - 2);
    label.assign(static_cast<size_t>(n) * 3, ' ');
    label += key.substr(b == std::string::npos ? 0 : b, key.size() - 1);
  }
  if (label.empty()) label = "|";
  return label;
}

// Walks the instance tree level by level along the text and returns the instance reached, or null
// as soon as a level does not exist. The first level has to equal the name of the root itself and
// is not looked up as a child. One leading bar is accepted, so "|top|u1" and "top|u1" give the
// same result.
HDB_INSTANCE_NAME* name_of_hierarchy_text(const HDB_NAMESPACE* name_space, std::string_view text) {
  if (name_space == nullptr) return nullptr;
  HDB_INSTANCE_NAME* at = name_space->get_rooted_at();
  if (!text.empty() && text.front() == '|') text.remove_prefix(1);
  bool first = true;
  while (at != nullptr) {
    const size_t bar = text.find('|');
    const std::string_view level = text.substr(0, bar);
    if (first) {
      if (level != at->get_name()) return nullptr;
      first = false;
    } else {
      HDB_INSTANCE_NAME* child = at->get_child(level);
      // A level may be written as entity and instance joined by a colon. The full level is tried
      // first; only if that fails is the part after the first colon tried, so "sub:u1" can find a
      // child named "u1".
      const size_t colon = level.find(':');
      if (child == nullptr && colon != std::string_view::npos) child = at->get_child(level.substr(colon + 1));
      at = child;
    }
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return at;
}

namespace {

// The counts a cell prints lie within +-2^53 (a float's whole part, clamped): a hundred times one
// still fits in 64 bits.
constexpr double k_count_limit = 9007199254740992.0;

// The whole part of a float as a count; NaN counts as 0.
int64_t whole_count(double value) {
  if (!(value == value)) return 0;
  // The value is clamped while it is still a double. Converting a double outside the range of a
  // 64-bit integer is undefined in C++, so clamping after the cast would come too late.
  return static_cast<int64_t>(std::clamp(std::trunc(value), -k_count_limit, k_count_limit));
}

int64_t clamp_count(int64_t value) {
  const auto limit = static_cast<int64_t>(k_count_limit);
  return std::clamp(value, -limit, limit);
}

}  // namespace

std::string format_int_usage(int64_t used, int64_t capacity) {
  used = clamp_count(used);
  capacity = clamp_count(capacity);
  // The two tests for zero capacity must stay ahead of the division at the end. Nothing used of
  // nothing prints "0 / 0"; 5 used of nothing prints just "5", as no share can be given.
  if (used == 0 && capacity == 0) return "0 / 0";
  if (used != 0 && capacity == 0) return std::to_string(used);
  // With capacity 200, a use of 1 gives 100 < 200 and prints "1 / 200 ( < 1 % )", while 2 gives
  // 200 and falls through to 1 %. Without this line a small use would read 0 %. Shares are rounded
  // down, so 199 of 200 prints 99 %.
  if (used != 0 && used * 100 < capacity) return fmt::sprintf("%d / %d ( < 1 %% )", used, capacity);
  return fmt::sprintf("%d / %d ( %d %% )", used, capacity, used * 100 / capacity);
}

std::string format_float_usage(float used, int64_t capacity) {
  if (capacity != 0) {
    capacity = clamp_count(capacity);
    // The same rule as for whole counts, applied to a hundred times the fractional use. For 1.5 of
    // 200, 150 < 200 prints "< 1 %"; for 1.5 of 100 the share is 1.5 and prints as 1 %. Zero use
    // is excluded so that it prints 0 %.
    if (used != 0.0f && whole_count(used * 100.0f) < capacity)
      return fmt::sprintf("%.1f / %d ( < 1 %% )", static_cast<double>(used), capacity);
    const float share = (used * 100.0f) / static_cast<float>(capacity);
    return fmt::sprintf("%.1f / %d ( %d %% )", static_cast<double>(used), capacity, whole_count(share));
  }
  if (used != 0.0f) return fmt::sprintf("%.1f", static_cast<double>(used));
  return "0.0 / 0";
}

std::string format_float_ratio(float part, float whole) {
  // The tests run in this order so that a zero `whole` never reaches the division. 30.5 of 61.0
  // gives 3050 / 61 and prints "30.5 / 61.0 ( 50 % )"; the share is cut to a whole number, not
  // rounded.
  if (part == 0.0f && whole == 0.0f) return "0.0 / 0.0";
  if (whole == 0.0f) return fmt::sprintf("%.1f", static_cast<double>(part));
  const float share = part * 100.0f / whole;
  return fmt::sprintf("%.1f / %.1f ( %d %% )", static_cast<double>(part), static_cast<double>(whole),
                      static_cast<int>(share));
}

namespace {

using RPT = CUT_RPT_UTILITY;

// A usage count: the whole part of its float, clamped (whole_count).
int64_t whole(float value) {
  return whole_count(value);
}

// The first-row estimate of the DKCells kept for test and other overhead.
std::string reserved_dkcells_text(const USAGE& total) {
  // The current device is asked for here and not passed in, so the caller has to keep it alive
  // until the rows are formatted. Without one the estimate is "0".
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return "0";
  const DEV_BASIC_INFO* basic_info = device->get_basic_info();
  CUT_ET_ASSERT_TEXT(basic_info != nullptr, "basic_info != NULL");
  CUT_ET_ASSERT_TEXT(basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_HLE_USAGE_CONSTANT_FOR_REPORTING),
                     "basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_HLE_USAGE_CONSTANT_FOR_REPORTING)");
  CUT_ET_ASSERT_TEXT(basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_HLE_USAGE_MULTIPLIER_FOR_REPORTING),
                     "basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_HLE_USAGE_MULTIPLIER_FOR_REPORTING)");
  // (64-bit: the constant and multiplier are any int a device file gives, the count a clamped one.)
  const int64_t constant = basic_info->get_int_data(DEV_BASIC_INFO_INT_HLE_USAGE_CONSTANT_FOR_REPORTING);
  const int64_t multiplier = basic_info->get_int_data(DEV_BASIC_INFO_INT_HLE_USAGE_MULTIPLIER_FOR_REPORTING);
  const int64_t used = std::clamp<int64_t>(whole(total.get(USAGE::CUT_DKCELLS)), 0, INT32_MAX);
  // The reserve is a fixed part plus a percentage of what is used. With constant 10, multiplier 2
  // and 1000 used it is 10 + 2000 / 100 = 30. The used count is held between 0 and the largest
  // 32-bit integer, so the product fits in 64 bits.
  const int64_t reserved = constant + (multiplier * used) / 100;
  const int64_t available = RPT::get_dev_elements_available(DEV_ELEMENT_DKCELL);
  // The reserve is normally limited to what is left on the device: with 1000 used, 30 reserved and
  // 1020 available, the result is 20. When the use alone already exceeds the device, what is left
  // would be negative, so the unlimited reserve is printed.
  if (used > available) return std::to_string(reserved);
  if (reserved + used > available) return std::to_string(available - used);
  return std::to_string(reserved);
}

std::string total_and_own(const char* format, double total, double own) {
  return fmt::sprintf(format, total, own);
}

}  // namespace

// Makes one cell for each enabled type in index order, the same walk entity_table_header makes for
// the titles. Each case must push exactly one cell, or all later columns shift. `two_numbers` is
// only ever set to true, so a caller can start it at false, pass it through all rows and decide on
// the footer at the end.
std::vector<std::string> format_utilization_cells(const USAGE& own, const USAGE& total, bool& two_numbers,
                                                  bool all_ram_placed, bool first_row,
                                                  CUT_RPT_REPORT_MODE mode) {
  std::vector<std::string> cells;
  for (int t = 0; t < USAGE::CUT_MAX_RESOURCE_TYPES_ENUM; ++t) {
    if (!cut_rpt_resource_type_is_enabled(t)) continue;
    // The total is printed first and the entity's own count in parentheses. Writing the cell also
    // records that the table needs the footer explaining the two numbers.
    const auto ints = [&](int type) {
      two_numbers = true;
      return fmt::sprintf("%d (%d)", whole(total.get(type)), whole(own.get(type)));
    };
    const auto floats = [&](int type) {
      two_numbers = true;
      return total_and_own("%.1f (%.1f)", total.get(type), own.get(type));
    };
    switch (t) {
      // These cases name types by their index, so they follow the order of the enumeration:
      // inserting or moving a type changes which columns print a total with an own count. An index
      // that coincides with a named case below is a duplicate label and does not compile.
      case 0:
      case 1:
      case 3:
      case 4:
      case 14:
      case 19:
      case 20:
      case 21:
      case 22:
      case 23:
      case 49:
      case 50:
      case 51:
      case 52:
      case 53:
      case 54:
      case 55:
      case 56:
      case 60:
      case 61:
      case 62:
      case 63:
      case 64:
      case 65:
        cells.push_back(ints(t));
        break;
      case USAGE::CUT_DKCELLS_RESERVED:
        // The reserve is worked out from the total of the row passed as the first one. Every other
        // row prints "0", since the estimate is for the design and not for one entity.
        cells.push_back(first_row ? reserved_dkcells_text(total) : "0");
        break;
      case USAGE::CUT_ALUTS:
      case USAGE::CUT_COMB_ALUTS:
        // Both ALUT columns print the number of counted LUTs, not the counter that carries the
        // type's own name.
        cells.push_back(ints(USAGE::CUT_COMB_ALUTS_COUNTED));
        break;
      case USAGE::CUT_ALMS_NEEDED:
        // In the fast-preservation mode the needed ALMs are the final ALMs, because the
        // recoverable and unavailable parts are not shown in that mode.
        cells.push_back(floats(mode == CUT_RPT_REPORT_MODE_FAST_PRESERVATION ? USAGE::CUT_ALMS_FINAL
                                                                             : USAGE::CUT_ALMS_NEEDED));
        break;
      case USAGE::CUT_ALMS_FINAL:
      case USAGE::CUT_ALMS_FOR_MEMORY:
        cells.push_back(floats(t));
        break;
      case USAGE::CUT_ALMS_RECOVERABLE:
      case USAGE::CUT_ALMS_UNAVAILABLE:
        if (mode == CUT_RPT_REPORT_MODE_NORMAL) {
          cells.push_back(floats(t));
        } else {
          // The cell holds no numbers here, yet the flag is set just as in the normal mode, so the
          // footer does not depend on the mode.
          two_numbers = true;
          cells.emplace_back(RDB_NOT_APPLICABLE);
        }
        break;
      case USAGE::CUT_LUT_REGS:
        two_numbers = true;
        cells.push_back(fmt::sprintf(
            "%d (%d)",
            whole(total.get(USAGE::CUT_LUT_REGS) + total.get(USAGE::CUT_UNAVAILABLE_LUT_REG_ALUTS)),
            whole(own.get(USAGE::CUT_LUT_REGS) + own.get(USAGE::CUT_UNAVAILABLE_LUT_REG_ALUTS))));
        break;
      case USAGE::CUT_M4KS:
      case USAGE::CUT_M9KS:
      case USAGE::CUT_M10KS:
      case USAGE::CUT_M20KS:
        // An unplaced RAM adds no block in collect_atom_resource_usage, so with even one of them
        // the block count would be too low and the cell says so instead of giving a number. Half
        // the packed count, rounded down, is taken off: 10 blocks with 3 packed print 9.
        cells.push_back(all_ram_placed ? std::to_string(whole(total.get(t)) -
                                                        whole(total.get(USAGE::CUT_PACKED_M4KS)) / 2)
                                       : std::string(RDB_NOT_APPLICABLE));
        break;
      case USAGE::CUT_DSP_BLOCKS_NEEDED:
        // Two recoverable entries free one block, so half of them, rounded down, is taken off the
        // final count. region_cell uses the same rule, and the two need to stay alike for the
        // tables to agree.
        cells.push_back(std::to_string(whole(total.get(USAGE::CUT_DSP_BLOCKS_FINAL)) -
                                       whole(total.get(USAGE::CUT_DSP_BLOCKS_RECOVERABLE)) / 2));
        break;
      case USAGE::CUT_DSP_BLOCKS_RECOVERABLE:
        cells.push_back(std::to_string(whole(total.get(USAGE::CUT_DSP_BLOCKS_RECOVERABLE)) / 2));
        break;
      case USAGE::CUT_MAX_DEPTH:
        cells.push_back(total_and_own("%.1f (%.1f)", total.get(t), own.get(t)));
        break;
      default:
        cells.push_back(std::to_string(whole(total.get(t))));
        break;
    }
  }
  return cells;
}

}  // namespace cut_rpt_entity

// ---- entity utilization table

namespace {

using namespace cut_rpt_entity;
using USAGE = CUT_RESOURCE_USAGE;

const char k_two_numbers_footer[] =
    "Note: For table entries with two numbers listed, the numbers in parentheses indicate the number of "
    "resources "
    "of the given type used by the specific entity alone. The numbers listed outside of parentheses indicate "
    "the "
    "total resources of the given type used by the specific entity and all of its sub-entities in the "
    "hierarchy.";

// Whole seconds of the calendar clock, for the phase lines of the debug channel.
class PHASE_CLOCK {
 public:
  PHASE_CLOCK() : m_start(std::time(nullptr)) {}
  // Each call closes one phase and opens the next, so the debug lines give the time between
  // consecutive calls. Calling it when no line is printed would hide that phase from the report.
  long restart() {
    const std::time_t now = std::time(nullptr);
    const long seconds = static_cast<long>(now - m_start);
    m_start = now;
    return seconds;
  }

 private:
  std::time_t m_start;
};

// Seconds spent in one step of the atom pass, summed over atoms; read only with the debug channel on.
class PHASE_SUM {
 public:
  explicit PHASE_SUM(bool on) : m_on(on) {}
  template <class F>
  void run(F&& step) {
    // The step is run in both cases; only the timing is optional. Leaving the clock alone when
    // timing is off saves two calls per step for each atom.
    if (!m_on) {
      step();
      return;
    }
    const std::time_t start = std::time(nullptr);
    step();
    // The clock counts whole seconds, so a short step usually adds 0 and adds 1 when it happens to
    // cross a second. The sums are a rough split of the loop time and not exact.
    m_total += static_cast<int64_t>(std::time(nullptr) - start);
  }
  long total() const { return static_cast<long>(m_total); }

 private:
  bool m_on;
  int64_t m_total = 0;
};

// Every level of the atom's name gets the usage in its total; the innermost also in its own record.
void credit_usage_prefixes(std::string text, RESOURCE_COUNTER& counter, const USAGE& usage) {
  // The same treatment of names as in credit_ram_bits_by_path, so that atoms and RAM bits meet
  // under the same keys of the counter. An empty text becomes "||" and would credit the root level
  // alone.
  if (text.empty() || text[0] != '|') text = "||" + text;
  const size_t last = text.rfind('|');
  for (size_t p = text.find('|', 1); p != std::string::npos; p = text.find('|', p + 1)) {
    // The whole usage record is merged at once, where credit_hierarchy_prefix adds single amounts.
    // Both write the same pair of records, own first and total second.
    auto& [own, total] = counter.try_emplace(text.substr(0, p + 1)).first->second;
    USAGE::combine(total, usage);
    if (p == last) USAGE::combine(own, usage);
  }
}

// Both tests are needed: the RAM must have a kind of location and a location index. The block
// column is printed only if this holds for all RAMs of the design.
bool ram_is_placed(const CDB_ATOM_NODE* atom) {
  return atom->get_location_element() != 0 && atom->get_location_index() != CDB_ATOM_NODE::kUnplaced;
}

// The cell standing for the instance, showing `text`.
std::unique_ptr<RDB_TABLE_ELEMENT> instance_cell(HDB_INSTANCE_NAME* iname, const std::string& text) {
  // Rows whose text matches no instance pass a null name, and the assertion requires a cell for
  // them as well. The text is set afterwards, so the shown label is independent of what the
  // instance is called.
  std::unique_ptr<RDB_TABLE_ELEMENT> cell = rdb_create_table_element_from_iname(iname, "");
  CUT_ET_ASSERT_TEXT(cell != nullptr, "iname_element");
  cell->set_string(text);
  return cell;
}

// The entity cell (linked to where the instance's source is, when known) and the library cell.
void add_entity_and_library_cells(const HDB_INSTANCE_NAME* iname, RDB_ROW& row) {
  const std::string library = iname != nullptr ? iname->get_library() : std::string();
  // An instance without an entity name, like a missing instance, gets the not-applicable text.
  // Exactly two cells are added on every path, which keeps the row as long as the header.
  if (iname != nullptr && !iname->get_entity().empty()) {
    const std::string& entity = iname->get_entity();
    if (!iname->get_source_file().empty()) {
      row.push_back(std::make_unique<RDB_TABLE_LOCATION_SCHEMA_ELEMENT>(
          entity, MSG_TEXT_LOCATION_SCHEMA(iname->get_source_file(), iname->get_source_line(), 0)));
    } else {
      row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>(entity));
    }
  } else {
    row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>(RDB_NOT_APPLICABLE));
  }
  row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>(library.empty() ? std::string(RDB_NOT_APPLICABLE)
                                                                           : library));
}

// The header titles of the entity tables; in the fast-preservation mode the recoverable and
// unavailable ALM titles carry the not-shown note when `mark_not_shown`.
std::vector<std::string> entity_table_header(CUT_RPT_REPORT_MODE mode, bool mark_not_shown) {
  // The titles follow the order in which the rows are filled: the hierarchy label, the enabled
  // types, the full name, the entity and the library. A change here needs the same change in both
  // functions that build entity rows.
  std::vector<std::string> titles{RDB_COMPILATION_HIERARCHY_NODE};
  for (int t = 0; t < USAGE::CUT_MAX_RESOURCE_TYPES_ENUM; ++t) {
    if (!cut_rpt_resource_type_is_enabled(t)) continue;
    std::string title = cut_rpt_get_resource_type_name(t);
    if (mark_not_shown && mode == CUT_RPT_REPORT_MODE_FAST_PRESERVATION &&
        (t == USAGE::CUT_ALMS_RECOVERABLE || t == USAGE::CUT_ALMS_UNAVAILABLE)) {
      title += "\n";
      title += RDB_BBIC_REPORT_SECTION_NOT_SHOWN;
    }
    titles.push_back(std::move(title));
  }
  titles.emplace_back(RDB_FULL_HIERARCHY_NAME);
  titles.emplace_back(RDB_ENTITY_NAME);
  titles.emplace_back(RDB_LIBRARY_NAME);
  return titles;
}

RDB_TABLE_OBJECT* create_entity_table(const std::vector<std::string>& titles) {
  RDB_TABLE_OBJECT* table = rdb_create_table(RDB_ENTITY_RESOURCE_UTILIZATION, titles.size());
  if (table != nullptr) table->set_header(titles);
  return table;
}

// Whether the design has a final placement: the placer has stored its block locations.
bool design_is_placed(const HDB_NAMESPACE* cap) {
  return cap != nullptr && CUT_RPT_ATOM_LOCATIONS::did_placer_store_block_locations();
}

}  // namespace

RDB_OBJECT* CUT_RPT_UTILITY::collect_entity_utilization_table(bool skip_medium_rams, bool ascii_writable,
                                                              bool count_pins) const {
  PHASE_CLOCK clock;
  // Without a netlist, a name space to name its rows by or a device to count against: no table.
  if (m_atom_netlist == nullptr || m_cap == nullptr) return nullptr;
  // This object has to live until the function returns. The basic information and the die are read
  // throughout the pass, and formatting the reserved DKCells asks for the current device again.
  const TYPICAL_DEVICE_FOR_CALL device_for_call(m_family);
  const DEV_DEVICE* device = device_for_call.get();
  if (device == nullptr) return nullptr;
  const DEV_BASIC_INFO* basic_info = device->get_basic_info();
  CUT_ET_ASSERT_TEXT(basic_info != nullptr, "basic_info != NULL");
  const DEV_DIE_INFO* die = device->get_die_info();
  const bool placed = design_is_placed(m_cap);
  // The columns are chosen before the atoms are read, because the pass itself may switch on a
  // further type and this call would otherwise come too late to respect it.
  enable_entity_cells_for_family(m_family, placed, false, count_pins, true);
  CUT_UTIL cut_util(m_family, MEM_MANAGER::get_default_segment());
  cut_debug_line("Spent %ld seconds seting upl", clock.restart());

  // ---- one pass over the atoms
  const bool timed = cut_debug_messages_enabled(2);
  PHASE_SUM alut_sum(timed), alm_sum(timed), atom_sum(timed), parent_sum(timed);
  // These collections carry the whole calculation. `counter` gathers own and total usage per
  // hierarchy key and becomes the rows. `locations` is filled slot by slot during the pass and
  // read again once complete. `ram_locations` keeps a block from being counted twice, and the
  // lists hold the atoms needing a second look when all places are known.
  RESOURCE_COUNTER counter;
  LOCATION_MAP locations;
  RAM_LOCATIONS ram_locations;
  std::vector<const CDB_ATOM_NODE*> six_input, seven_input, lut_registers, rams;
  USAGE usage;
  for (const CDB_ATOM_NODE* atom : m_atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    CUT_ET_ASSERT_TEXT(atom != nullptr, "atom != NULL");
    // This call comes before the ALM count of the same atom because it writes the location map and
    // the ALM count only reads it. Both give each atom its share from what earlier atoms left in
    // the map.
    alut_sum.run([&] { count_alut_pairs(atom, die, basic_info, locations, counter); });
    alm_sum.run([&] { count_alm_groups(atom, die, basic_info, locations, counter); });
    if (is_counted_lut(atom) && !is_virtual_pin(atom)) {
      // The LUT is only listed here. Whether it counts depends on the slots around it, and these
      // may belong to atoms that come later in the pass.
      const int inputs = count_num_data_inputs(atom);
      if (inputs == 6) six_input.push_back(atom);
      if (inputs == 7) seven_input.push_back(atom);
    }
    if (atom_is_lut_ff(atom)) lut_registers.push_back(atom);
    if (atom->is_ram()) rams.push_back(atom);
    atom_sum.run([&] {
      collect_atom_resource_usage(atom, usage, device, basic_info, &cut_util, ram_locations, skip_medium_rams,
                                  count_pins);
    });
    const HDB_INSTANCE_NAME* iname = atom->get_instance_name();
    // An atom without a name has no level to credit. Its call to collect_atom_resource_usage above
    // still takes effect, as it may claim a RAM block or switch on a type.
    if (iname != nullptr)
      parent_sum.run([&] { credit_usage_prefixes(full_name_text(iname), counter, usage); });
  }
  cut_debug_line("Spent %ld seconds looping\n\t%ld alut\n\t%ld alm\n\t %ld atom\n\t %ld parent",
                 clock.restart(), alut_sum.total(), alm_sum.total(), atom_sum.total(), parent_sum.total());

  MEMORY_BITS bits;
  collect_memory_bits_by_ram(rams, bits, m_family);
  for (const auto& [owner, increments] : bits) {
    // The bits are credited to the levels of the logical RAM's name, which can lie in another
    // entity than the block atom that holds them.
    if (owner != nullptr) credit_ram_bits_by_path(full_name_text(owner), counter, increments);
  }
  // From here on the location map is complete, which the tests for free and taken slots need. Run
  // inside the loop, they would see slots as free whose atoms had not been reached yet.
  count_lut_input_classes(six_input, seven_input, lut_registers, die, basic_info, locations, counter);
  for (int type : {USAGE::CUT_COMB_NO_REG_PAIRS, USAGE::CUT_REG_ONLY_PAIRS, USAGE::CUT_COMB_WITH_REG_PAIRS})
    count_lut_register_pairs(locations, counter, type, basic_info);
  cut_debug_line("Spent %ld seconds updating resource count", clock.restart());

  // ---- the table
  RDB_TABLE_OBJECT* table = create_entity_table(entity_table_header(CUT_RPT_REPORT_MODE_NORMAL, false));
  cut_debug_line("Spent %ld seconds create_table", clock.restart());
  // A design without RAMs gives true, so its RAM columns print a plain 0 and not the
  // not-applicable text.
  const bool all_ram_placed = std::all_of(rams.begin(), rams.end(), ram_is_placed);
  bool two_numbers = false;
  bool first_row = true;
  for (const auto& [key, counts] : counter) {
    // Keys end in a bar that the shown name does not have. "||top|a|" is shown as "top|a" and
    // "|top|a|" as "|top|a". The key "||" is the root level and is shown as "|".
    std::string text = key.substr(0, key.size() - 1);
    if (key.size() > 2 && key.compare(0, 2, "||") == 0) text.erase(0, 2);
    if (key == "||") text = "|";
    // The lookup can fail for a level that has counts but no instance. The row is written all the
    // same, with the not-applicable text for entity and library.
    HDB_INSTANCE_NAME* iname = name_of_hierarchy_text(m_cap, text);
    RDB_ROW row;
    row.push_back(instance_cell(iname, make_hierarchy_label(key)));
    for (std::string& cell : format_utilization_cells(counts.first, counts.second, two_numbers,
                                                      all_ram_placed, first_row, CUT_RPT_REPORT_MODE_NORMAL))
      row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>(std::move(cell)));
    row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>(text));
    add_entity_and_library_cells(iname, row);
    table->add_row(std::move(row));
    // The flag is lowered after the first row, whichever key that is, so the reserved DKCells are
    // printed once in the table.
    first_row = false;
  }
  if (!ascii_writable) table->set_not_ascii_writable();
  cut_debug_line("Spent %ld seconds filling table", clock.restart());
  if (two_numbers) table->set_footer(k_two_numbers_footer);
  return table;
}

// Writes the rows for one instance and everything below it, from the counts the manager has
// stored. `two_numbers` is passed through all rows and only raised. The caller must have finished
// filling the manager, since own and cumulative counts are read as they stand.
void CUT_RPT_UTILITY::collect_table_rows(HDB_NAMESPACE* name_space, bool& two_numbers, bool all_ram_placed,
                                         CUT_HIERARCHY_RESOURCE_MANAGER* manager,
                                         const HDB_INSTANCE_NAME* iname, RDB_TABLE_OBJECT* table,
                                         CUT_RPT_REPORT_MODE mode) {
  // A walk of its own, so that a deep hierarchy cannot exhaust the stack; the order is that of the
  // recursion (a node, then each child's rows in the children's order).
  std::vector<const HDB_INSTANCE_NAME*> pending{iname};
  while (!pending.empty()) {
    const HDB_INSTANCE_NAME* at = pending.back();
    pending.pop_back();
    // Each instance reached has to have a node. The children come from the nodes themselves, so a
    // miss means that the manager and the name given as the start do not belong together.
    const CUT_HIERARCHY_RESOURCE_MANAGER::HIERARCHY_RESOURCE_COUNTER_NODE* node = manager->locate_node(at);
    CUT_ET_ASSERT_TEXT(node != nullptr, "curr_counter != nullptr");
    std::string full_name = node->name;
    if (full_name.compare(0, 2, "||") == 0) full_name.erase(0, 2);
    HDB_INSTANCE_NAME* iname2 = name_of_hierarchy_text(name_space, full_name);
    RDB_ROW row;
    // The names of nodes have no closing bar, while the label function expects a key that ends in
    // one. The bar is added to the raw name, before the "||" is removed, so that the depth is
    // counted from all the bars.
    row.push_back(instance_cell(iname2, make_hierarchy_label(node->name + "|")));
    // No row is passed as the first one, so the reserved DKCells column reads "0" throughout this
    // table.
    for (std::string& cell : format_utilization_cells(node->self_counts, node->cumulative_counts, two_numbers,
                                                      all_ram_placed, false, mode))
      row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>(std::move(cell)));
    row.push_back(instance_cell(iname2, full_name));
    add_entity_and_library_cells(iname2, row);
    table->add_row(std::move(row));
    // The children are pushed in reverse because the last one pushed is taken first. With children
    // a, b, c the stack gives a first and finishes all of a's descendants before b.
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
      pending.push_back(*child);
  }
}

// ---- synthesis entity tables

void CUT_RPT_UTILITY::create_synthesis_entity_utilization_table(RDB_FOLDER_OBJECT& folder,
                                                                IDU_PARTITION* /*partition*/, bool /*unused*/,
                                                                bool ascii_writable, bool count_pins) const {
  // The medium RAMs are counted in this table. A null result means that there was no netlist, name
  // space or device, and the folder is then left unchanged.
  RDB_OBJECT* table = collect_entity_utilization_table(false, ascii_writable, count_pins);
  if (table == nullptr) return;
  // The folder's name goes in front of the table's name before the table is added, so the object
  // enters the folder under its final name.
  table->set_name(folder.get_name() + " " + table->get_name());
  folder.add_object(table);
  std::string path;
  for (const std::string& level : table->get_path(true)) path += (path.empty() ? "" : "||") + level;
  cut_debug_line("the unique path : %s", path);
}

void CUT_RPT_UTILITY::create_preserved_synthesis_entity_utilization_table(RDB_FOLDER_OBJECT& folder,
                                                                          const std::string& /*unused*/,
                                                                          bool ascii_writable) const {
  // This table leaves the medium RAM blocks uncounted and counts boundary ports as pins. The
  // assertion below makes a missing table an error here, unlike in the function above.
  RDB_OBJECT* object = collect_entity_utilization_table(true, ascii_writable, true);
  CUT_ET_ASSERT_TEXT(object != nullptr, "object");
  object->set_name(folder.get_name() + " " + object->get_name());
  folder.add_object(object);
  CUT_ET_ASSERT_TEXT(rdb_object_exists_in_folder(&folder, object->get_name()),
                     "rdb_object_exists_in_folder( &partition_folder, object->get_name())");
}

// ---- fractional entity table

bool CUT_RPT_UTILITY::populate_hierarchy_resource_manager(CUT_HIERARCHY_RESOURCE_MANAGER& manager,
                                                          DEV_FAMILY_ENUM family, bool placed,
                                                          CDB_ATOM_NETLIST* netlist) {
  // The base family picks the columns and the utility object, while the typical device and the
  // memory bits go by the family given. Keep the two apart when adding calls.
  const DEV_FAMILY_ENUM base_family = DEV_FAMILY_MANAGER().get_base_family_enum(family);
  const TYPICAL_DEVICE_FOR_CALL device_for_call(family);
  const DEV_DEVICE* device = device_for_call.get();
  if (device == nullptr) return false;
  const DEV_BASIC_INFO* basic_info = device->get_basic_info();
  CUT_ET_ASSERT_TEXT(basic_info != nullptr, "basic_info != NULL");
  const DEV_DIE_INFO* die = device->get_die_info();
  enable_entity_cells_for_family(base_family, placed, true, true, false);

  // The ALM and LUTRAM shares cannot be settled one atom at a time, since several entities may
  // share an ALM or a LAB. These collectors gather the pieces during the pass and hand them to the
  // hierarchy at the end.
  CUT_ALM_COLLECTOR final_alms;
  CUT_ALM_COLLECTOR post_greedy_alms;
  CUT_MLAB_COLLECTOR mlabs;
  const CUT_RPT_ALE_UTIL ale_util(true);
  CUT_RPT_ATOM_LOCATIONS final_locations(netlist);
  CUT_RPT_ATOM_LOCATIONS post_greedy_locations(netlist);
  // Clustered locations are used only if they were stored for all elements. A partial store counts
  // as none, and the locations are then estimated.
  const bool clustered = CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations() &&
                         CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations_of_all_elements();
  // Two sets of locations are prepared: the final one and the one before later optimization. A
  // placed design takes the final set from the placement. Without a placement both sets come from
  // the same source, either the clustering or the estimate, so the final and post-greedy counts
  // then rest on equal locations.
  if (placed) {
    if (clustered) {
      post_greedy_locations.get_locations_from_clustered_netlist();
    } else {
      post_greedy_locations.generate_fake_locations_for_estimation(false);
    }
    final_locations.get_locations_from_placed_netlist();
  } else if (clustered) {
    post_greedy_locations.get_locations_from_clustered_netlist();
    final_locations.get_locations_from_clustered_netlist();
    cut_rpt_whitespace_tracker.make_sure_all_data_is_live();
  } else {
    post_greedy_locations.generate_fake_locations_for_estimation(false);
    final_locations.generate_fake_locations_for_estimation(false);
  }
  const bool inverters_are_wires = cfg_is_on("cut_invertors_are_routing_wires").value();
  CUT_UTIL cut_util(base_family, MEM_MANAGER::get_default_segment());

  std::vector<const CDB_ATOM_NODE*> rams;
  RAM_LOCATIONS ram_locations;
  USAGE usage;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    CUT_ET_ASSERT_TEXT(atom != nullptr, "atom != NULL");
    const HDB_INSTANCE_NAME* name = atom->get_instance_name();
    CUT_ET_ASSERT_TEXT(name != nullptr, "atom->get_instance_name() != NULL");
    // Names of this hierarchy are canonical: the lower-equivalent of a name is the name.
    const HDB_INSTANCE_NAME* lower = name;
    // LUTRAMs are kept out of the ALM collectors because the branch further down shares them out
    // by LAB; adding them here would count their area in two places.
    if (CUT_RPT_ATOM_STATS::should_atom_be_counted_in_utilization_stats(atom, inverters_are_wires) &&
        !atom->is_lutram() && !platform::cut_rpt_is_zelo_reg(atom)) {
      uint64_t key = 0;
      int sub_location = 0;
      // The key is looked up in the final locations and decides for both collectors. An atom
      // without a final ALE adds nothing to the post-greedy count either.
      if (ale_util.get_ale_key_from_atom_locations(atom, &final_locations, key, sub_location)) {
        final_alms.add_atom_fragment(atom, final_locations, ale_util, lower);
        post_greedy_alms.add_atom_fragment(atom, post_greedy_locations, ale_util, lower);
        const CUT_RPT_WHITESPACE::RECORD* record = nullptr;
        // The record is read only when the tracker returns true. Its entries are weighted by one
        // half before they are added, so a recoverable entry of 3 adds 1.5 ALMs.
        if (cut_rpt_whitespace_tracker.get_whitespace_account_for_atom(atom, record)) {
          manager.update_hierarchy_node_with_a_specific_count(name, USAGE::CUT_ALMS_RECOVERABLE,
                                                              0.5f * record->recoverable_by_register_packing);
          manager.update_hierarchy_node_with_a_specific_count(
              name, USAGE::CUT_ALMS_UNAVAILABLE,
              0.5f * (record->lab_wide_signal_conflict_whitespace + record->input_limit_whitespace +
                      record->locked_logic_whitespace));
        }
      }
    }
    if (atom->is_lutram()) {
      // The weights are those collect_atom_resource_usage uses for the memory ALMs: 1 for more
      // than five address bits and one half otherwise. A change to one needs the same change to
      // the other.
      const float weight = lutram_address_width(atom) > k_lutram_single_alut_address_bits ? 1.0f : 0.5f;
      if (is_placed(atom)) {
        CUT_ET_ASSERT_TEXT(die != nullptr, "dev_die_info");
        if (const DEV_PLACE_BLOCK* block = die->get_block(atom->get_location_index()); block != nullptr) {
          // The coordinate is widened with its sign before it becomes unsigned, so a negative
          // value is carried over in a defined way. With the third component fixed at 0, all
          // LUTRAMs at one x and y get the same key and are shared out together.
          const uint64_t x = static_cast<uint64_t>(static_cast<int64_t>(component_of(*block, k_component_x)));
          const int64_t key = static_cast<int64_t>(
              cut_create_key_int_from_location(x, component_of(*block, k_component_y), 0));
          mlabs.add_lutram(key, lower, weight);
        }
      }
    }
    if (atom->is_ram()) rams.push_back(atom);
    // This runs for every atom, also for those without an ALE or a place. It counts medium RAMs
    // and treats boundary ports as pins. The record is reused, which works because the function
    // empties it first.
    collect_atom_resource_usage(atom, usage, device, basic_info, &cut_util, ram_locations, false, true);
    manager.update_hierarchy_resource_with_global_counts(name, usage);
  }
  // The order of these steps matters. The collectors need the whole pass behind them, and the
  // manager is finalized only after the collectors and the memory bits have added their parts, as
  // the tables read its counts directly afterwards.
  final_alms.distribute_to_hierarchy(manager, USAGE::CUT_ALMS_FINAL);
  post_greedy_alms.distribute_to_hierarchy(manager, USAGE::CUT_ALMS_POST_GREEDY);
  mlabs.distribute_to_hierarchy(manager, USAGE::CUT_ALMS_MEM_SMEARED);
  MEMORY_BITS bits;
  collect_memory_bits_by_ram(rams, bits, family);
  for (const auto& [owner, increments] : bits)
    manager.update_hierarchy_resource_with_specific_counts(owner, increments);
  manager.finalize_counts();
  return true;
}

// Turns a filled manager into the entity table, starting from the manager's root. The manager must
// have been populated before: that also sets which types are enabled, and the header reads those.
RDB_OBJECT* CUT_RPT_UTILITY::print_entity_utilization_to_table(CDB_ATOM_NETLIST* netlist,
                                                               HDB_NAMESPACE* name_space,
                                                               CUT_HIERARCHY_RESOURCE_MANAGER* manager,
                                                               CUT_RPT_REPORT_MODE mode) {
  CUT_ET_ASSERT_TEXT(netlist != nullptr, "atom_netlist");
  CUT_ET_ASSERT_TEXT(name_space != nullptr, "cap");
  RDB_TABLE_OBJECT* table = create_entity_table(entity_table_header(mode, true));
  bool all_ram_placed = true;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    // One unplaced RAM is enough to make the block counts unusable for the whole table, so the
    // search ends at the first. A netlist without RAMs leaves the flag true.
    if (atom->is_ram() && !ram_is_placed(atom)) {
      all_ram_placed = false;
      break;
    }
  }
  bool two_numbers = false;
  collect_table_rows(name_space, two_numbers, all_ram_placed, manager, manager->get_root_iname(), table,
                     mode);
  if (two_numbers) table->set_footer(k_two_numbers_footer);
  return table;
}

RDB_OBJECT* CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(CDB_ATOM_NETLIST* netlist,
                                                                         HDB_NAMESPACE* name_space,
                                                                         DEV_FAMILY_ENUM family, bool placed,
                                                                         CUT_RPT_REPORT_MODE mode) {
  // Without a netlist, a name space or a device: no table.
  if (netlist == nullptr || name_space == nullptr) return nullptr;
  CUT_HIERARCHY_RESOURCE_MANAGER manager(false);
  // The manager gets its nodes from the name space before any counts arrive. The three steps,
  // initialize, populate and print, depend on each other in this order.
  manager.initialize(*name_space);
  if (!populate_hierarchy_resource_manager(manager, family, placed, netlist)) return nullptr;
  return print_entity_utilization_to_table(netlist, name_space, &manager, mode);
}

// ---- region members

void CUT_RPT_UTILITY::REGION_UTILIZATION_ARGS::populate_from_hdb_instance_names(
    const std::vector<const HDB_INSTANCE_NAME*>& names) {
  std::vector<const HDB_INSTANCE_NAME*> expanded;
  for (const HDB_INSTANCE_NAME* name : names) {
    if (name == nullptr) continue;
    if (name->is_wildcard()) {
      // A pattern stands for the names below its parent (the name space's root for a pattern of
      // the whole design) whose paths it matches.
      const HDB_INSTANCE_NAME* parent = name->get_parent();
      // The parent is looked up in the name space only for a pattern that has none. If neither
      // gives a parent, the assertion below fails, since there would be nowhere to search.
      if (parent == nullptr && name->get_namespace() != nullptr)
        parent = name->get_namespace()->get_rooted_at();
      CUT_ET_ASSERT_TEXT(parent != nullptr, "parent");
      for (const HDB_INSTANCE_NAME* match :
           parent->find_all_in_descendants(name->get_short_hpath(HDB_HPATH_SHORT), HDB_SCOPE_DESCENDANTS)) {
        if (!match->is_wildcard()) expanded.push_back(match);
      }
    } else {
      // Names of this hierarchy have no member lists: the name stands for itself.
      expanded.push_back(name);
    }
  }
  // The topmost names, each once, in first-seen order.
  const std::unordered_set<const HDB_INSTANCE_NAME*> set(expanded.begin(), expanded.end());
  // The ancestors are tested against the full set of names and not just those kept so far, so the
  // order of the input does not matter. The names a|b, a, c, a give a and c: a|b is covered
  // although it comes before a, and the second a is dropped as a repeat.
  std::unordered_set<const HDB_INSTANCE_NAME*> kept;
  for (const HDB_INSTANCE_NAME* name : expanded) {
    bool covered = false;
    for (const HDB_INSTANCE_NAME* up = name->get_parent(); up != nullptr && !covered; up = up->get_parent())
      covered = set.count(up) != 0;
    if (covered || !kept.insert(name).second) continue;
    // The two lists are filled in step, so index i means the same member in both. Nothing is
    // cleared here, so a second call on the same object adds to what is there. Keeping only the
    // topmost names lets region_usage add up cumulative counts without counting a subtree twice.
    member_inames.push_back(name);
    member_paths.push_back(name->get_short_hpath(HDB_HPATH_SHORT));
  }
}

// ---- region and partition tables

namespace {

using REGION = CUT_RPT_UTILITY::REGION_UTILIZATION_ARGS;
using REGIONS = std::vector<REGION>;
using MANAGER = CUT_HIERARCHY_RESOURCE_MANAGER;

// The element kinds the region columns are measured against: LABs, block RAMs and the two DSP kinds.
constexpr DEV_ELEMENT_ENUM k_region_lab = DEV_ELEMENT_LAB;
constexpr DEV_ELEMENT_ENUM k_region_ram = DEV_ELEMENT_MEDIUM_EAB;
constexpr DEV_ELEMENT_ENUM k_region_dsp_a = DEV_ELEMENT_DSP_BLOCK;
constexpr DEV_ELEMENT_ENUM k_region_dsp_b = DEV_ELEMENT_DSP_BLOCK_B;

// Rows of a table under construction: rows may have any number of cells; the table gets as many
// columns as the widest row (header included) and shorter rows are filled with empty cells.
class TABLE_ROWS {
 public:
  void set_header(std::vector<std::string> titles) { m_header = std::move(titles); }
  void add(RDB_ROW row) {
    // Rows and note flags are parallel lists. Whatever adds a row must add a flag, because finish
    // reads both by the same index.
    m_rows.push_back(std::move(row));
    m_notes.push_back(false);
  }
  void add(std::vector<std::string> texts) { add(string_row(std::move(texts))); }
  // A note row: its cells after the first are filler, cut to the table's width.
  void add_note(std::vector<std::string> texts) {
    // A note row does not widen the table. With a header of two columns, a note of three cells
    // loses its last one, while a normal row of three cells would make the table three wide.
    m_rows.push_back(string_row(std::move(texts)));
    m_notes.push_back(true);
  }
  void blank() { add(RDB_ROW()); }
  // The table, or null when the report database makes none.
  RDB_TABLE_OBJECT* finish(const std::string& name) {
    // The width starts at the header, with at least one column, and grows to the longest normal
    // row. The table is created only now because its column count has to be known first.
    size_t width = std::max<size_t>(m_header.size(), 1);
    for (size_t i = 0; i < m_rows.size(); ++i) {
      if (!m_notes[i]) width = std::max(width, m_rows[i].size());
    }
    RDB_TABLE_OBJECT* table = rdb_create_table(name, width);
    if (table == nullptr) return nullptr;
    m_header.resize(width);
    table->set_header(m_header);
    for (RDB_ROW& row : m_rows) {
      // Cutting comes before filling, and the smaller of the two sizes is used so that this step
      // never grows the row. Growing it here would add null cells; the loop below adds real empty
      // ones instead. The rows are moved out, so finish can be called only once.
      row.resize(std::min(row.size(), width));
      while (row.size() < width) row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>(""));
      table->add_row(std::move(row));
    }
    return table;
  }

 private:
  static RDB_ROW string_row(std::vector<std::string> texts) {
    RDB_ROW row;
    for (std::string& text : texts)
      row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>(std::move(text)));
    return row;
  }
  std::vector<std::string> m_header;
  std::vector<RDB_ROW> m_rows;
  std::vector<bool> m_notes;
};

// The enabled resource types in index order.
std::vector<int> enabled_types() {
  std::vector<int> types;
  for (int t = 0; t < USAGE::CUT_MAX_RESOURCE_TYPES_ENUM; ++t) {
    if (cut_rpt_resource_type_is_enabled(t)) types.push_back(t);
  }
  return types;
}

// The copy of a region whose members all have a node of the manager.
REGION working_copy(const REGION& region, const MANAGER* manager) {
  // Everything but the members is copied, including the boxes, the netlist and the flags. Members
  // without a node are dropped, so region_usage can require a node for each one that is left.
  REGION copy = region;
  copy.member_inames.clear();
  copy.member_paths.clear();
  for (size_t i = 0; i < region.member_inames.size(); ++i) {
    if (manager->locate_node(region.member_inames[i]) == nullptr) continue;
    copy.member_inames.push_back(region.member_inames[i]);
    // A member without a path gets an empty one, which keeps the two lists equally long.
    copy.member_paths.push_back(i < region.member_paths.size() ? region.member_paths[i] : std::string());
  }
  return copy;
}

// One copy is made per region, even if none of its members has a node. Index c thus means the same
// region in the copies, in the header and in the availability array.
REGIONS working_copies(const REGIONS& regions, const MANAGER* manager) {
  REGIONS copies;
  copies.reserve(regions.size());
  for (const REGION& region : regions) copies.push_back(working_copy(region, manager));
  return copies;
}

// "Statistic" and the name of every region.
std::vector<std::string> statistic_header(const REGIONS& regions) {
  std::vector<std::string> header{"Statistic"};
  for (const REGION& region : regions) header.push_back(region.region_name);
  return header;
}

USAGE region_usage(const REGION& copy, const MANAGER* manager) {
  USAGE usage;
  // Cumulative counts already include everything below a member, so members must not lie inside
  // one another. A region with no members left gives an empty record and its column shows zeros.
  for (const HDB_INSTANCE_NAME* member : copy.member_inames) {
    const MANAGER::HIERARCHY_RESOURCE_COUNTER_NODE* node = manager->locate_node(member);
    CUT_ET_ASSERT_TEXT(node != nullptr, "curr_node != nullptr");
    USAGE::combine(usage, node->cumulative_counts);
  }
  return usage;
}

// What a region offers.
struct AVAILABILITY {
  int64_t labs = 0;
  int64_t rams = 0;
  int64_t dsps = 0;
};

struct DEVICE_SHAPE {
  int64_t ales_per_lab = 0;
  int64_t registers_per_ale = 0;
};

DEVICE_SHAPE current_device_shape() {
  DEVICE_SHAPE shape;
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_BASIC_INFO* basic_info = device != nullptr ? device->get_basic_info() : nullptr;
  // Values that cannot be read stay 0. The ALM and register capacities are then 0 too, and the
  // formatting functions print the used count without a share.
  if (basic_info == nullptr) return shape;
  if (basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_ALES_PER_LAB))
    shape.ales_per_lab = basic_info->get_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB);
  if (basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_REGISTERS_PER_ALE))
    shape.registers_per_ale = basic_info->get_int_data(DEV_BASIC_INFO_INT_REGISTERS_PER_ALE);
  return shape;
}

KTL_2D_ARRAY<int> availability_by_region(const REGIONS& copies) {
  // The rows of the result follow the order of the regions, and the columns are addressed by the
  // element kind itself, as boxed_availability does.
  return CUT_RPT_UTILITY::get_dev_elements_available_for_regions(
      copies, {k_region_lab, k_region_ram, k_region_dsp_a, k_region_dsp_b});
}

// The region's own cells of the availability array.
AVAILABILITY boxed_availability(const KTL_2D_ARRAY<int>& cells, size_t row) {
  // The two DSP kinds are added. The first is widened to 64 bits beforehand so that the sum is not
  // formed in int.
  return {cells.at(row, k_region_lab), cells.at(row, k_region_ram),
          int64_t{cells.at(row, k_region_dsp_a)} + cells.at(row, k_region_dsp_b)};
}

AVAILABILITY region_availability(const REGION& copy, const KTL_2D_ARRAY<int>& cells, size_t row) {
  // A region with boxes is measured against what its boxes contain. One without boxes may use the
  // whole device, so it gets the device's numbers, with the larger of the two DSP kinds standing
  // for the DSP blocks.
  if (!copy.placement_boxes.empty()) return boxed_availability(cells, row);
  return {CUT_RPT_UTILITY::get_dev_elements_available(k_region_lab),
          CUT_RPT_UTILITY::get_dev_elements_available(k_region_ram),
          std::max(CUT_RPT_UTILITY::get_dev_elements_available(k_region_dsp_b),
                   CUT_RPT_UTILITY::get_dev_elements_available(k_region_dsp_a))};
}

// The cell of one resource type of a region.
std::string region_cell(int type, const USAGE& v, const AVAILABILITY& a, const DEVICE_SHAPE& shape,
                        CUT_RPT_REPORT_MODE mode) {
  // Both capacities are derived from the LABs. With 4 LABs of 10 ALEs and 4 registers per ALE, a
  // region offers 40 ALMs and 160 registers. Without LABs both are 0 and no share is printed.
  const int64_t alm_capacity = a.labs * shape.ales_per_lab;
  const int64_t register_capacity = a.labs * shape.registers_per_ale * shape.ales_per_lab;
  const bool fast = mode == CUT_RPT_REPORT_MODE_FAST_PRESERVATION;
  switch (type) {
    case USAGE::CUT_ALUTS:
    case USAGE::CUT_COMB_ALUTS:
      return std::to_string(whole(v.get(USAGE::CUT_COMB_ALUTS_COUNTED)));
    case USAGE::CUT_ALMS_NEEDED:
      // As in the entity table, the fast-preservation mode shows the final ALMs as the needed
      // ones. Here the number is also set against the region's capacity.
      return format_float_usage(v.get(fast ? USAGE::CUT_ALMS_FINAL : USAGE::CUT_ALMS_NEEDED), alm_capacity);
    case USAGE::CUT_ALMS_FINAL:
      return format_float_usage(v.get(type), alm_capacity);
    case USAGE::CUT_ALMS_RECOVERABLE:
    case USAGE::CUT_ALMS_UNAVAILABLE:
      return fast ? std::string(RDB_NOT_APPLICABLE) : format_float_usage(v.get(type), alm_capacity);
    case USAGE::CUT_ALMS_FOR_MEMORY:
      return fmt::sprintf("%.1f", static_cast<double>(v.get(type)));
    case USAGE::CUT_LUT_REGS:
      return std::to_string(whole(v.get(USAGE::CUT_LUT_REGS)) +
                            whole(v.get(USAGE::CUT_UNAVAILABLE_LUT_REG_ALUTS)));
    case USAGE::CUT_DEDICATED_LOGIC_REGS:
    case USAGE::CUT_DEDICATED_LOGIC_REGS_COUNTED:
    case USAGE::CUT_REG_ONLY_LCS:
      return format_int_usage(whole(v.get(type)), register_capacity);
    case USAGE::CUT_M4KS:
    case USAGE::CUT_M9KS:
    case USAGE::CUT_M10KS:
    case USAGE::CUT_M20KS:
      // The block count is printed whether or not all RAMs are placed, unlike in the entity table.
      // The packed share is halved and rounded down in the same way.
      return format_int_usage(whole(v.get(type)) - whole(v.get(USAGE::CUT_PACKED_M4KS)) / 2, a.rams);
    case USAGE::CUT_DSP_BLOCKS:
    case USAGE::CUT_DSP_BLOCKS_FINAL:
    case USAGE::CUT_DSP_36X36:
      return format_int_usage(whole(v.get(type)), a.dsps);
    case USAGE::CUT_DSP_BLOCKS_NEEDED:
      // The net number of blocks is set against the region's DSP blocks. With 5 final, 3
      // recoverable and 10 offered, 5 - 1 = 4 gives "4 / 10 ( 40 % )".
      return format_int_usage(
          whole(v.get(USAGE::CUT_DSP_BLOCKS_FINAL)) - whole(v.get(USAGE::CUT_DSP_BLOCKS_RECOVERABLE)) / 2,
          a.dsps);
    case USAGE::CUT_DSP_BLOCKS_RECOVERABLE:
      return format_int_usage(whole(v.get(USAGE::CUT_DSP_BLOCKS_RECOVERABLE)) / 2, a.dsps);
    default:
      return std::to_string(whole(v.get(type)));
  }
}

// The label of a resource row; names of a bracketed part get `indent` in front.
std::string resource_label(int type, const char* indent) {
  std::string label = cut_rpt_get_resource_type_name(type);
  if (!label.empty() && label.front() == '[') label = indent + label;
  return label;
}

std::string region_description(const REGION& region) {
  // A dash means that the region has no boxes, which is also the case in which region_availability
  // measures it against the whole device. Several boxes are joined with "; ".
  if (region.placement_boxes.empty()) return "-";
  std::string text;
  for (const auto& box : region.placement_boxes) {
    if (!text.empty()) text += "; ";
    text += fmt::sprintf("(%d, %d) to (%d, %d)", box.lo(0), box.lo(1), box.hi(0), box.hi(1));
  }
  return text;
}

void add_region_placement_rows(TABLE_ROWS& rows, const REGIONS& regions) {
  rows.blank();
  std::vector<std::string> row{"Region Placement"};
  for (const REGION& region : regions) {
    row.push_back(region_description(region));
    cut_debug_line("Adding Plotkeep placement region '%s' to partition '%s'.", row.back(),
                   region.region_name);
  }
  rows.add(std::move(row));
}

// The direction of a boundary port: a bidirectional port is both an input and an output.
bool is_input_port(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_BOUNDARY_PORT* port = atom->cast_to_boundary_port();
  // The cast gives null for atoms that are no boundary port, and these are neither inputs nor
  // outputs. Testing against the opposite direction is what lets a bidirectional port pass here
  // and in is_output_port.
  return port != nullptr && port->get_direction() != CDB_BOUNDARY_OUTPUT;
}

bool is_output_port(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_BOUNDARY_PORT* port = atom->cast_to_boundary_port();
  return port != nullptr && port->get_direction() != CDB_BOUNDARY_INPUT;
}

// Boundary ports of the netlist's own atoms that are inputs, and those that are outputs.
std::pair<int, int> count_partition_ports(const CDB_ATOM_NETLIST* netlist) {
  int inputs = 0;
  int outputs = 0;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::LOCAL)) {
    if (is_input_port(atom)) {
      ++inputs;
    } else if (is_output_port(atom)) {
      ++outputs;
    }
  }
  return {inputs, outputs};
}

void add_partition_port_rows(TABLE_ROWS& rows, const REGIONS& regions) {
  std::vector<std::string> in{"    -- Input Ports"};
  std::vector<std::string> out{"    -- Output Ports"};
  for (const REGION& region : regions) {
    // The netlist is followed without a test. The caller adds these rows only when every region
    // has one.
    const auto [inputs, outputs] = count_partition_ports(region.region_netlist);
    in.push_back(std::to_string(inputs));
    out.push_back(std::to_string(outputs));
  }
  rows.blank();
  rows.add({"Partition Ports"});
  rows.add(std::move(in));
  rows.add(std::move(out));
}

// Whether an output of the atom may depend on the input: a logic cell answers from its function;
// any other atom is taken to pass every input on.
bool output_depends_on(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* out, const CDB_ATOM_ITERM* in) {
  const CDB_LCELL_COMB_VIEW view(atom);
  // Assuming that an unknown atom passes every input on is the cautious answer:
  // add_connection_rows then does not call the connection registered merely because the atom
  // cannot be examined.
  if (!view) return true;
  return view.output_depends_on(out->get_port_type(), in->get_port_type());
}

void add_connection_rows(TABLE_ROWS& rows, const CDB_ATOM_NETLIST* netlist, const REGIONS& regions) {
  const size_t n = regions.size();
  std::unordered_map<const CDB_ATOM_NETLIST*, size_t> region_of;
  // Atoms are assigned to regions by the netlist that holds them. Two regions with the same
  // netlist would leave the entry to the later one, and the earlier column would receive no
  // connections.
  for (size_t i = 0; i < n; ++i) region_of[regions[i].region_netlist] = i;
  std::vector<int> total(n), registered(n), input(n), registered_input(n), output(n), registered_output(n);
  std::vector<std::vector<int>> pairs(n, std::vector<int>(n));
  std::vector<const CDB_ATOM_OTERM*> unregistered;
  if (netlist != nullptr) {
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      const auto sink_region = region_of.find(atom->get_parent_netlist());
      // Connections are counted at the atom that receives them, so an atom outside all the regions
      // is passed over with all its inputs.
      if (sink_region == region_of.end()) continue;
      const size_t s = sink_region->second;
      bool has_registered_output = false;
      unregistered.clear();
      for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
        const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
        // Outputs that drive nothing are left out, as they must not decide whether the inputs of
        // the atom are registered.
        if (oterm->is_empty_slot() || !oterm->has_fanout(CDB_TRAVERSE::FLATTEN)) continue;
        if (oterm->is_registered()) {
          has_registered_output = true;
        } else {
          unregistered.push_back(oterm);
        }
      }
      for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
        const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
        if (iterm->is_empty_slot()) continue;
        const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::FLATTEN);
        if (source == nullptr) continue;
        const CDB_ATOM_NODE* src_atom = source->get_my_node();
        CUT_ET_ASSERT_TEXT(src_atom != nullptr, "src_atom");
        const auto source_region = region_of.find(src_atom->get_parent_netlist());
        // A source outside all regions is treated as if it lay in the region of the receiving
        // atom, so the connection counts as internal and appears in no external row.
        const size_t r = source_region == region_of.end() ? s : source_region->second;
        const bool reg = source->is_registered();
        total[r] += 1;
        if (reg) registered[r] += 1;
        // Inside one region the connection has been counted once and is done. One that crosses
        // regions goes on and is counted in the total of the other region as well, so it adds 1 to
        // each side.
        if (r == s) continue;
        input[r] += 1;
        if (reg) registered_input[r] += 1;
        pairs[s][r] += 1;
        // A connection counts as captured when the atom has a registered output in use and no
        // unregistered output depends on this input. If the input also reaches a combinational
        // output, its value leaves the atom unregistered and the flag is cleared.
        bool captured = has_registered_output;
        for (const CDB_ATOM_OTERM* oterm : unregistered) {
          CUT_ET_ASSERT_TEXT(oterm != nullptr, "oterm");
          if (captured && output_depends_on(atom, oterm, iterm)) captured = false;
        }
        total[s] += 1;
        output[s] += 1;
        if (captured) {
          registered[s] += 1;
          registered_output[s] += 1;
        }
        // The pair is entered in both directions, so the table of external connections is
        // symmetric and can be read by row or by column. Its diagonal stays 0, because connections
        // within a region never get this far.
        pairs[r][s] += 1;
      }
    }
  }
  const auto counts_row = [](const char* label, const std::vector<int>& counts) {
    std::vector<std::string> row{label};
    for (int count : counts) row.push_back(std::to_string(count));
    return row;
  };
  rows.blank();
  rows.add({"Connections"});
  rows.add(counts_row("    -- Input Connections", input));
  rows.add(counts_row("    -- Registered Input Connections", registered_input));
  rows.add(counts_row("    -- Output Connections", output));
  rows.add(counts_row("    -- Registered Output Connections", registered_output));
  rows.blank();
  rows.add({"Internal Connections"});
  rows.add(counts_row("    -- Total Connections", total));
  rows.add(counts_row("    -- Registered Connections", registered));
  rows.blank();
  rows.add({"External Connections"});
  for (size_t t = 0; t < n; ++t) {
    RDB_ROW row;
    const std::vector<const HDB_INSTANCE_NAME*>& members = regions[t].member_inames;
    // The first member stands for the region in the row's label. A region without members gets a
    // cell with no instance behind it but with the same text.
    row.push_back(instance_cell(members.empty() ? nullptr : const_cast<HDB_INSTANCE_NAME*>(members.front()),
                                "    -- " + regions[t].region_name));
    for (size_t c = 0; c < n; ++c)
      row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>(std::to_string(pairs[t][c])));
    rows.add(std::move(row));
  }
}

bool every_region_has_a_netlist(const REGIONS& regions) {
  return std::all_of(regions.begin(), regions.end(),
                     [](const REGION& r) { return r.region_netlist != nullptr; });
}

}  // namespace

RDB_OBJECT* CUT_RPT_UTILITY::collect_region_utilization_table_fractional(
    const std::string& table_name, const std::vector<REGION_UTILIZATION_ARGS>& regions, bool placed,
    bool key_by_given_name, CUT_RPT_REPORT_MODE mode) const {
  if (m_atom_netlist == nullptr) return nullptr;
  CUT_ET_ASSERT_TEXT(m_cap != nullptr, "m_cap != nullptr");
  // The flag sets how the manager finds nodes for the names it is given. The members of the
  // regions are looked up in this same manager later, so they depend on that setting too.
  CUT_HIERARCHY_RESOURCE_MANAGER manager(key_by_given_name);
  manager.initialize(*m_cap);
  if (!populate_hierarchy_resource_manager(manager, m_family, placed, m_atom_netlist)) return nullptr;
  return print_region_utilization_to_table(&manager, table_name, regions, m_atom_netlist, mode);
}

RDB_OBJECT* CUT_RPT_UTILITY::print_region_utilization_to_table(
    const CUT_HIERARCHY_RESOURCE_MANAGER* manager, const std::string& table_name,
    const std::vector<REGION_UTILIZATION_ARGS>& regions, CDB_ATOM_NETLIST* netlist,
    CUT_RPT_REPORT_MODE mode) {
  // The enabled types are read once, after the manager has been populated, and this list then
  // fixes the rows for all regions. Reading it earlier could miss a type that the atom pass
  // switched on.
  const std::vector<int> types = enabled_types();
  const DEVICE_SHAPE shape = current_device_shape();
  const REGIONS copies = working_copies(regions, manager);
  TABLE_ROWS rows;
  rows.set_header(statistic_header(regions));

  const KTL_2D_ARRAY<int> available = availability_by_region(copies);
  // The grid is addressed by type first and region second. It is filled one region at a time
  // because the usage and the availability are worked out per region, and printed one type at a
  // time because each type is a row.
  std::vector<std::vector<std::string>> grid(types.size(), std::vector<std::string>(copies.size()));
  float preserved = 0.0f;
  float whole_design = 0.0f;
  for (size_t c = 0; c < copies.size(); ++c) {
    const USAGE usage = region_usage(copies[c], manager);
    const AVAILABILITY offer = region_availability(copies[c], available, c);
    for (size_t k = 0; k < types.size(); ++k) grid[k][c] = region_cell(types[k], usage, offer, shape, mode);
    const float final_alms = usage.get(USAGE::CUT_ALMS_FINAL);
    // A region with just the preserved flag adds its final ALMs, and one with just the subtracted
    // flag takes them off. With both flags or neither it has no effect. The sum is used only for
    // the debug line below.
    if (copies[c].is_preserved && !copies[c].is_subtracted_from_preserved) preserved += final_alms;
    if (copies[c].is_subtracted_from_preserved && !copies[c].is_preserved) preserved -= final_alms;
    // The region named "|" stands for the whole design. If there is none, the whole stays 0 and
    // the ratio prints without a share.
    if (copies[c].region_name == "|") whole_design = final_alms;
  }
  if (table_name == "Fitter Partition Statistics")
    cut_debug_line("total ALM preserved percentage is %s", format_float_ratio(preserved, whole_design));

  for (size_t k = 0; k < types.size(); ++k) {
    std::vector<std::string> row{resource_label(types[k], RDB_TAB)};
    row.insert(row.end(), grid[k].begin(), grid[k].end());
    rows.add(std::move(row));
    if (mode == CUT_RPT_REPORT_MODE_FAST_PRESERVATION &&
        (types[k] == USAGE::CUT_ALMS_RECOVERABLE || types[k] == USAGE::CUT_ALMS_UNAVAILABLE)) {
      // The note gets a row of its own under the resource it explains. It is added as a note so
      // that its filler cells cannot widen a table with few regions.
      rows.add_note({std::string(RDB_TAB) + RDB_TAB + RDB_BBIC_REPORT_SECTION_NOT_SHOWN, " ", " "});
    }
  }
  add_region_placement_rows(rows, copies);
  // The port and connection rows follow the netlist pointers directly, so one region without a
  // netlist leaves out these rows for all of them.
  if (every_region_has_a_netlist(regions)) {
    add_partition_port_rows(rows, regions);
    add_connection_rows(rows, netlist, regions);
  }
  return rows.finish(table_name);
}

// ---- partial-reconfiguration table

namespace {

using ATOM_COUNTS = std::map<std::string, int>;

// The count keys of the core atom kinds and the preservation rows they feed (include, exclude), in
// key order.
struct PRESERVED_KIND {
  const char* key;
  const char* include_row;
  const char* exclude_row;
};
constexpr PRESERVED_KIND k_preserved_kinds[] = {
    {"core_atoms", "preserv_all_include_row", "preserv_all_exclude_row"},
    {"dsp_atoms", "preserv_dsp_include_row", "preserv_dsp_exclude_row"},
    {"ff_atoms", "preserv_ff_include_row", "preserv_ff_exclude_row"},
    {"lcell_comb_atoms", "preserv_comb_include_row", "preserv_comb_exclude_row"},
    {"lutram_atoms", "preserv_lutram_include_row", "preserv_lutram_exclude_row"},
    {"m20k_atoms", "preserv_m20k_include_row", "preserv_m20k_exclude_row"},
};

// Row keys with their first cells, and the order the preservation rows of a section are shown in.
constexpr std::pair<const char*, const char*> k_partition_rows[] = {
    {"bp_row", "Boundary Ports"},
    {"iport_row", "    Input Ports"},
    {"oport_row", "    Output Ports"},
    {"preserv_all_include_row", "Total Preserved Core Logic"},
    {"preserv_ff_include_row", "    Preserved Dedicated Logic Registers"},
    {"preserv_comb_include_row", "    Preserved Combinational ALUTs"},
    {"preserv_m20k_include_row", "    Preserved M20Ks"},
    {"preserv_lutram_include_row", "    Preserved ALMs used for memory"},
    {"preserv_dsp_include_row", "    Preserved DSP Blocks"},
    {"preserv_all_exclude_row", "    Total Preserved Core Logic"},
    {"preserv_ff_exclude_row", "    Preserved Dedicated Logic Registers"},
    {"preserv_comb_exclude_row", "    Preserved Combinational ALUTs"},
    {"preserv_m20k_exclude_row", "    Preserved M20Ks"},
    {"preserv_lutram_exclude_row", "    Preserved ALMs used for memory"},
    {"preserv_dsp_exclude_row", "    Preserved DSP Blocks"},
};
constexpr const char* k_include_rows[] = {"preserv_all_include_row",    "preserv_ff_include_row",
                                          "preserv_comb_include_row",   "preserv_m20k_include_row",
                                          "preserv_lutram_include_row", "preserv_dsp_include_row"};
constexpr const char* k_exclude_rows[] = {"preserv_all_exclude_row",    "preserv_ff_exclude_row",
                                          "preserv_comb_exclude_row",   "preserv_m20k_exclude_row",
                                          "preserv_lutram_exclude_row", "preserv_dsp_exclude_row"};

// Atom counts and direct sub-blocks per partition netlist. A netlist that is not among the
// partitions gives 0 and an empty list, so a sub-block that is no partition itself adds nothing to
// the shares.
struct PARTITION_ATOMS {
  std::map<const CDB_ATOM_NETLIST*, ATOM_COUNTS> counts;
  std::map<const CDB_ATOM_NETLIST*, std::vector<const CDB_ATOM_NETLIST*>> sub_blocks;
  int count_of(const CDB_ATOM_NETLIST* netlist, const std::string& key) const {
    const auto it = counts.find(netlist);
    if (it == counts.end()) return 0;
    const auto value = it->second.find(key);
    return value == it->second.end() ? 0 : value->second;
  }
  const std::vector<const CDB_ATOM_NETLIST*>& sub_blocks_of(const CDB_ATOM_NETLIST* netlist) const {
    // The list is returned by reference, so the empty one has to outlive the call. It is static
    // for that reason.
    static const std::vector<const CDB_ATOM_NETLIST*> none;
    const auto it = sub_blocks.find(netlist);
    return it == sub_blocks.end() ? none : it->second;
  }
};

PARTITION_ATOMS collect_partition_atom_counts(const REGIONS& copies) {
  PARTITION_ATOMS atoms;
  for (const REGION& copy : copies) {
    const CDB_ATOM_NETLIST* netlist = copy.region_netlist;
    ATOM_COUNTS counts{{"bp_count", 0},     {"iport_count", 0},      {"oport_count", 0},
                       {"core_atoms", 0},   {"m20k_atoms", 0},       {"dsp_atoms", 0},
                       {"lutram_atoms", 0}, {"lcell_comb_atoms", 0}, {"ff_atoms", 0}};
    // The reference into the map stays valid while other entries are added, as std::map does not
    // move its elements. It also creates an empty entry for a partition without sub-blocks.
    std::vector<const CDB_ATOM_NETLIST*>& subs = atoms.sub_blocks[netlist];
    // Each core atom is counted once in its kind and once in the sum, so core_atoms equals the
    // five kinds added together. A new kind should go through this helper to keep that true.
    const auto core = [&](const char* key) {
      counts["core_atoms"] += 1;
      counts[key] += 1;
    };
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::LOCAL)) {
      if (atom->is_boundary_port()) {
        counts["bp_count"] += 1;
        // A bidirectional port passes both tests and counts on both sides, so inputs and outputs
        // together can exceed the number of boundary ports.
        if (is_input_port(atom)) counts["iport_count"] += 1;
        if (is_output_port(atom)) counts["oport_count"] += 1;
      } else if (atom->is_box()) {
        const CDB_ATOM_NETLIST* child = static_cast<const CDB_ATOM_BLACKBOX*>(atom)->get_child_netlist();
        // A netlist used by several boxes is listed once, so its atoms enter the shares of the
        // parent once however often it is instantiated.
        if (child != nullptr && std::find(subs.begin(), subs.end(), child) == subs.end())
          subs.push_back(child);
      } else if (atom->is_ff()) {
        core("ff_atoms");
      } else if (atom->is_lcell_comb()) {
        core("lcell_comb_atoms");
      } else if (atom->is_ram() && !atom->is_lutram()) {
        core("m20k_atoms");
      } else if (atom->is_lutram()) {
        core("lutram_atoms");
      } else if (CUT_ZELO_UTIL::is_a_mac(atom)) {
        core("dsp_atoms");
      }
    }
    atoms.counts[netlist] = std::move(counts);
  }
  return atoms;
}

// Gives a percentage with two decimals: 1 of 3 prints "33.33%". When there are no atoms of the
// kind a dash is printed, which avoids dividing by zero and keeps "none present" apart from "none
// preserved".
std::string preserved_share(int preserved, int all) {
  if (all == 0) return "-";
  const float value = static_cast<float>(static_cast<double>(preserved) * 100.0 / static_cast<double>(all));
  return fmt::sprintf("%.2f%%", static_cast<double>(value));
}

void fill_preservation_rows(const REGIONS& copies, const PARTITION_ATOMS& atoms,
                            std::map<std::string, std::vector<std::string>>& row_map) {
  for (const REGION& copy : copies) {
    const CDB_ATOM_NETLIST* netlist = copy.region_netlist;
    for (const char* key : {"bp_count", "iport_count", "oport_count"}) {
      // The row key is the part of the count key before the first underscore with "_row" added, so
      // "iport_count" feeds "iport_row". Renaming a count key needs the matching row key in
      // k_partition_rows.
      const std::string row = std::string(key).substr(0, std::string(key).find('_')) + "_row";
      row_map[row].push_back(std::to_string(atoms.count_of(netlist, key)));
    }
    for (const PRESERVED_KIND& kind : k_preserved_kinds) {
      const int own = atoms.count_of(netlist, kind.key);
      // Preservation is a property of the netlist as a whole: all its own atoms count as preserved
      // or none do. The share without sub-blocks is therefore 0.00%, 100.00% or a dash.
      const int own_preserved = netlist->is_modifiable() ? 0 : own;
      int sub = 0;
      int sub_preserved = 0;
      // Only direct sub-blocks are added. With 100 own atoms in a modifiable netlist and 50 in a
      // sub-block that is not modifiable, the including row shows 50 of 150, or 33.33%, and the
      // excluding row shows 0.00%.
      for (const CDB_ATOM_NETLIST* child : atoms.sub_blocks_of(netlist)) {
        const int count = atoms.count_of(child, kind.key);
        sub += count;
        if (!child->is_modifiable()) sub_preserved += count;
      }
      row_map[kind.include_row].push_back(preserved_share(own_preserved + sub_preserved, own + sub));
      row_map[kind.exclude_row].push_back(preserved_share(own_preserved, own));
    }
  }
}

// The resource rows of one section, each label followed by its grid row.
void add_resource_rows(TABLE_ROWS& rows, const std::vector<int>& types,
                       const std::vector<std::vector<std::string>>& grid, CUT_RPT_REPORT_MODE mode,
                       const char* fast_note) {
  for (size_t k = 0; k < types.size(); ++k) {
    std::vector<std::string> row{resource_label(types[k], "    ")};
    if (mode == CUT_RPT_REPORT_MODE_FAST_PRESERVATION &&
        (types[k] == USAGE::CUT_ALMS_RECOVERABLE || types[k] == USAGE::CUT_ALMS_UNAVAILABLE)) {
      // The note goes into the label cell on a line of its own and not into a separate row as in
      // the region table. The caller gives the text, since the two sections word it differently.
      row[0] += "\n";
      row[0] += fast_note;
    }
    row.insert(row.end(), grid[k].begin(), grid[k].end());
    rows.add(std::move(row));
  }
}

}  // namespace

RDB_OBJECT* CUT_RPT_UTILITY::collect_partial_reconfiguration_utilization_table_fractional(
    const std::string& table_name, const std::vector<REGION_UTILIZATION_ARGS>& partitions, bool placed,
    bool key_by_given_name, CUT_RPT_REPORT_MODE mode) const {
  // Without a netlist, a name space or a device: no table.
  if (m_atom_netlist == nullptr || m_cap == nullptr) return nullptr;
  CUT_HIERARCHY_RESOURCE_MANAGER manager(key_by_given_name);
  manager.initialize(*m_cap);
  if (!populate_hierarchy_resource_manager(manager, m_family, placed, m_atom_netlist)) return nullptr;
  return print_partial_reconfiguration_utilization_to_table(&manager, table_name, partitions, mode);
}

RDB_OBJECT* CUT_RPT_UTILITY::print_partial_reconfiguration_utilization_to_table(
    const CUT_HIERARCHY_RESOURCE_MANAGER* manager, const std::string& table_name,
    const std::vector<REGION_UTILIZATION_ARGS>& partitions, CUT_RPT_REPORT_MODE mode) {
  // Every partition is counted from its own netlist.
  for (const REGION& partition : partitions) {
    // The message is built only for a partition that fails, so that it can name it. After this
    // loop each partition is known to have a netlist, and the atom counts below use the pointers
    // without a test.
    if (partition.region_netlist != nullptr) continue;
    const std::string why = "partition '" + partition.region_name + "' has no netlist";
    CUT_ET_ASSERT_TEXT(partition.region_netlist != nullptr, why.c_str());
  }
  const std::vector<int> types = enabled_types();
  const DEVICE_SHAPE shape = current_device_shape();
  const REGIONS copies = working_copies(partitions, manager);
  TABLE_ROWS rows;
  rows.set_header(statistic_header(partitions));
  std::vector<std::string> paths{"Hierarchical Path"};
  for (const REGION& partition : partitions) {
    // Each member path takes a cell of its own, so this row can be longer than the header; the
    // finished table is then widened to fit. An empty path stands for the top and is shown as "|".
    for (const std::string& path : partition.member_paths) paths.push_back(path.empty() ? "|" : path);
  }
  rows.add(std::move(paths));
  rows.blank();

  std::map<std::string, std::vector<std::string>> row_map;
  // Each row starts with its label before any value is added, and fill_preservation_rows then
  // appends one cell per partition. Seeding the rows later would wipe out the values.
  for (const auto& [key, first] : k_partition_rows) row_map[key] = {first};
  const PARTITION_ATOMS atoms = collect_partition_atom_counts(copies);
  fill_preservation_rows(copies, atoms, row_map);
  for (const char* key : {"bp_row", "iport_row", "oport_row"}) rows.add(row_map[key]);
  rows.blank();

  const KTL_2D_ARRAY<int> available = availability_by_region(copies);
  std::vector<std::vector<std::string>> include(types.size(), std::vector<std::string>(copies.size()));
  std::vector<std::vector<std::string>> exclude = include;
  for (size_t c = 0; c < copies.size(); ++c) {
    USAGE usage = region_usage(copies[c], manager);
    AVAILABILITY offer = region_availability(copies[c], available, c);
    // The including section is worked out first, from the full usage and offer. Both are then
    // reduced in place for the excluding section, so these two steps cannot change places.
    for (size_t k = 0; k < types.size(); ++k)
      include[k][c] = region_cell(types[k], usage, offer, shape, mode);
    // Without the partition's direct sub-blocks: their usage and what their boxes offer go.
    const std::vector<const CDB_ATOM_NETLIST*>& subs = atoms.sub_blocks_of(copies[c].region_netlist);
    for (size_t d = 0; d < copies.size(); ++d) {
      // Sub-blocks are recognized by their netlist among the partitions of this table. One that is
      // not listed there has no usage to take off and stays part of its parent.
      if (std::find(subs.begin(), subs.end(), copies[d].region_netlist) == subs.end()) continue;
      for (const HDB_INSTANCE_NAME* member : copies[d].member_inames) {
        const MANAGER::HIERARCHY_RESOURCE_COUNTER_NODE* node = manager->locate_node(member);
        CUT_ET_ASSERT_TEXT(node != nullptr, "curr_node != nullptr");
        // Every resource is reduced by the sub-block's cumulative count but never below 0. A
        // partition with 100 ALMs and a sub-block with 30 leaves 70. Shares divided between
        // entities may not cancel exactly, and the floor keeps negative numbers out of the cells.
        for (int t = 0; t < USAGE::CUT_MAX_RESOURCE_TYPES_ENUM; ++t)
          usage.at(t) = std::max(0.0f, usage.get(t) - node->cumulative_counts.get(t));
      }
      // What the sub-block's own boxes contain is removed from the partition's offer, so use and
      // capacity are reduced together. A partition offering 20 LABs with a sub-block boxed in 5 is
      // measured against 15.
      const AVAILABILITY sub_offer = boxed_availability(available, d);
      offer.labs -= sub_offer.labs;
      offer.rams -= sub_offer.rams;
      offer.dsps -= sub_offer.dsps;
    }
    for (size_t k = 0; k < types.size(); ++k)
      exclude[k][c] = region_cell(types[k], usage, offer, shape, mode);
  }

  // Empty cells, one per partition, bring the section titles to the width of the other rows.
  const std::vector<std::string> section_spacer(partitions.size(), "");
  std::vector<std::string> include_title{"Include Partial Reconfigurable Sub-blocks"};
  include_title.insert(include_title.end(), section_spacer.begin(), section_spacer.end());
  rows.add(std::move(include_title));
  add_resource_rows(rows, types, include, mode, RDB_BBIC_REPORT_SECTION_NOT_SHOWN);
  for (const char* key : k_include_rows) rows.add(row_map[key]);
  rows.blank();
  std::vector<std::string> exclude_title{"Exclude Partial Reconfigurable Sub-blocks"};
  exclude_title.insert(exclude_title.end(), section_spacer.begin(), section_spacer.end());
  rows.add(std::move(exclude_title));
  // The same types are printed a second time with the reduced numbers. The grids have equal shapes
  // because one was copied from the other, so both sections list the same rows in the same order.
  add_resource_rows(rows, types, exclude, mode, "--Resource count not available due to fast preservation");
  for (const char* key : k_exclude_rows) rows.add(row_map[key]);
  return rows.finish(table_name);
}
