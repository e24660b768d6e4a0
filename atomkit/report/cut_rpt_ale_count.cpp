// ALE counting: the atoms to count, their location order, the rebuilt contents of each ALE and its
// classification into the half-ALE counters.
#include "cut_rpt_ale_count.h"

#include <algorithm>
#include <limits>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "atomkit/report/cut_rpt_atom_roles.h"
#include "cut_atom_util.h"
#include "cut_cga_util.h"
#include "cut_debug.h"
#include "cut_lcell_util.h"
#include "cut_msgr.h"
#include "cut_rpt_ale_util.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_atom_stats.h"
#include "cut_rpt_utility.h"
#include "cut_zelo_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_profile.h"
#include "platform/design/khd_design.h"
#include "platform/device/dbcm_block_model.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cga_interface.h"

// The condition is evaluated in every case, and its own text becomes the message. Conditions may
// therefore do real work: the sorter looks up locations inside this macro and uses the values it
// fills in afterwards.
#define CUT_ALE_ASSERT(cond) \
  if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "cut_rpt_ale_count", __LINE__)
// The shape of an ALE the made-up packing built; an ALE of a placement read from a file is counted
// as it stands.
#define CUT_ALE_CHECK(cond) \
  if (m_check_ale_shapes && !(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "cut_rpt_ale_count", __LINE__)
// Takes the message as an argument, for conditions whose source text is not what the report should
// show.
#define CUT_ALE_ASSERT_TEXT(cond, text) \
  if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_rpt_ale_count", __LINE__)

namespace {

// The legality test comes first, so that the bit is only read on atoms that have it.
bool is_virtual_io(const CDB_ATOM_NODE* atom) {
  return atom->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO) && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO);
}
bool is_lcell_register(const CDB_ATOM_NODE* atom) { return atom->is_ff() || atom->has_kind(CDB_KIND_LCELL_FF); }
bool is_logic_module(const CDB_ATOM_NODE* atom) { return atom->has_kind(CDB_KIND_LOGIC_MODULE); }

// A LUTRAM's address width; 0 when the attribute is not set.
int lutram_address_width(const CDB_ATOM_NODE* atom) {
  // Values above INT_MAX would not survive the cast: 4294967295 would come out as -1, which in l7a
  // and l7b means that no LUT is there. They become 0 instead, so the LUTRAM still reads as
  // present.
  const unsigned width = cut_cga_get_uint_data(atom, CGA_UINT_ADDRESS_WIDTH, true);
  return width > static_cast<unsigned>(INT_MAX) ? 0 : static_cast<int>(width);
}

// Closes the profiling bin when the count leaves.
struct PROFILE_BIN {
  // Opening in the constructor and closing in the destructor covers every way out of
  // count_physical_ales, including its early return when no atom is left.
  PROFILE_BIN() { GEN_PROFILE_BINS::open_with_tag("CUT", "count_physical_ales", 0, "CUT"); }
  ~PROFILE_BIN() { GEN_PROFILE_BINS::close("count_physical_ales"); }
  // A copy would close the same bin a second time.
  PROFILE_BIN(const PROFILE_BIN&) = delete;
  PROFILE_BIN& operator=(const PROFILE_BIN&) = delete;
};

}  // namespace

// ---- the sorter ----

CUT_ALE_COUNT_ATOM_SORTER::KEY CUT_ALE_COUNT_ATOM_SORTER::key_of(const CDB_ATOM_NODE* atom) const {
  // count_physical_ales calls this once per atom and sorts the stored keys, which saves the two
  // lookups operator() makes for each comparison. The atom must have a location;
  // find_quorvell_coriel_lcells passes on only those that do.
  CUT_ALE_ASSERT(m_data);
  KEY key{0, 0};
  int sub = 0;
  CUT_ALE_ASSERT_TEXT(m_data->get_location_of_atom_for_reporting(atom, key.cluster_id, sub),
                      "m_data->get_location_of_atom_for_reporting(atom, cluster, sub)");
  key.sub_location = sub;
  return key;
}

// Two atoms at the same location compare as equal, neither being less than the other. A sort that
// needs a fixed order among them must add its own tie-break, as count_physical_ales does with the
// netlist index.
bool CUT_ALE_COUNT_ATOM_SORTER::operator()(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) const {
  CUT_ALE_ASSERT(m_data);
  CUT_ALE_ASSERT(a);
  CUT_ALE_ASSERT(b);
  uint64_t cluster1 = 0, cluster2 = 0;
  int sub1 = 0, sub2 = 0;
  CUT_ALE_ASSERT(m_data->get_location_of_atom_for_reporting(a, cluster1, sub1));
  CUT_ALE_ASSERT(m_data->get_location_of_atom_for_reporting(b, cluster2, sub2));
  return KEY{cluster1, sub1} < KEY{cluster2, sub2};
}

// ---- the count ----

void CUT_RPT_ALE_COUNT::update_ale_counts_from_placement(const CDB_ATOM_NETLIST* netlist,
                                                         const CUT_RPT_ATOM_LOCATIONS* locations, DEV_FAMILY_ENUM family,
                                                         HDB_NAMESPACE* name_space) {
  const DEV_FAMILY_ENUM base_family = family;
  CUT_ALE_ASSERT_TEXT(family_has_ales(base_family),
                      "base_family == DEV_FAMILY_PELGAR || base_family == DEV_FAMILY_HALVRIN || base_family == "
                      "DEV_FAMILY_DRAVON || base_family == DEV_FAMILY_TAVIK10GX || base_family == DEV_FAMILY_YULDRIN");
  const CDB_ATOM_NETLIST* atom_netlist = netlist;
  CUT_ALE_ASSERT(atom_netlist != NULL);
  cga_init_for(static_cast<int>(family));
  std::vector<const CDB_ATOM_NODE*> atoms;
  find_quorvell_coriel_lcells(netlist, locations, atoms);
  // With no atoms to count, the whole object goes back to its defaults. Otherwise
  // count_physical_ales adds to whatever the counters already hold and resets none of them, so
  // counting a single netlist needs an object that starts out cleared.
  if (atoms.empty()) {
    clear_physical_ale_counts();
  } else {
    count_physical_ales(netlist, locations, atoms);
  }
  // Has to come after the count, because it compares the LAB counters just filled in with the
  // device's LABs.
  correct_no_fit_lab_count(netlist, name_space);
}

void CUT_RPT_ALE_COUNT::correct_no_fit_lab_count(const CDB_ATOM_NETLIST* netlist, HDB_NAMESPACE* name_space) {
  // Status 3 without 4: fitting ran and placed nothing.
  if (name_space == nullptr || !name_space->test_compile_status(3) || name_space->test_compile_status(4)) return;
  const int available_labs = CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_LAB);
  const KHD_DESIGN_STATE* db_entries = khd_get_db_entries(name_space);
  CUT_ALE_ASSERT(db_entries != 0);
  const CDB_CHIP_DB_ENTRY* chip_entry = db_entries->get_chip_entry();
  CUT_ALE_ASSERT(chip_entry != 0);
  const CDB_ATOM_NETLIST* chip_netlist = chip_entry->get_atom_netlist();
  // The correction applies only to the chip entry's own netlist. A different cookie or a different
  // number of atoms leaves the counters as they were.
  if (chip_netlist == nullptr || chip_netlist->get_cookie() != netlist->get_cookie() ||
      chip_netlist->size(CDB_TRAVERSE::FLATTEN) != netlist->size(CDB_TRAVERSE::FLATTEN)) {
    return;
  }
  const int post_greedy_labs = cut_rpt_greedy_stats.get_post_greedy_lab_count();
  // Only a count that seems to fit, yet is lower than the greedy one, is raised. With 100 LABs
  // available, 10 memory and 80 logic LABs counted and 95 after the greedy step, 90 is below 100
  // and 95 above 80, so the logic count becomes 95. The total of 105 then shows why nothing was
  // placed. The memory count is not changed.
  if (m_memory_lab_count + m_logic_lab_count >= available_labs || post_greedy_labs <= m_logic_lab_count) return;
  cut_debug_line("%s", "WARNING: I am increasing the LAB count to try and make the no-fit make sense. "
                       "You must have virtual IO blocks?\n");
  cut_debug_line("\tOriginal logic LAB count: %d, Fixed logic LAB count: %d\n", m_logic_lab_count, post_greedy_labs);
  m_logic_lab_count = post_greedy_labs;
}

void CUT_RPT_ALE_COUNT::find_quorvell_coriel_lcells(const CDB_ATOM_NETLIST* netlist,
                                                    const CUT_RPT_ATOM_LOCATIONS* locations,
                                                    std::vector<const CDB_ATOM_NODE*>& out) const {
  const bool inverters = cfg_is_on("cut_invertors_are_routing_wires").value();
  // Leaves the list empty, which makes the caller clear the counters.
  if (locations == nullptr) return;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    CUT_ALE_ASSERT(atom != NULL);
    if (!CUT_RPT_ATOM_STATS::should_atom_be_counted_in_utilization_stats(atom, inverters)) continue;
    // An atom made after the table was sized has no entry: it has no location to count.
    if (static_cast<int64_t>(atom->get_id()) >= locations->get_max_atom_id()) continue;
    // Atoms are appended in netlist order, and count_physical_ales later uses that order to break
    // ties between atoms at one location.
    if (locations->does_location_of_atom_exist(atom)) out.push_back(atom);
  }
}

bool CUT_RPT_ALE_COUNT::count_physical_ales(const CDB_ATOM_NETLIST* netlist, const CUT_RPT_ATOM_LOCATIONS* locations,
                                            const std::vector<const CDB_ATOM_NODE*>& atoms) {
  (void)netlist;
  PROFILE_BIN profile;
  const std::vector<const CDB_ATOM_NODE*>* lcell_list = &atoms;
  CUT_ALE_ASSERT(!lcell_list->empty());
  const CUT_RPT_ATOM_LOCATIONS* placement = locations;
  CUT_ALE_ASSERT(placement);
  const CUT_RPT_ALE_ARCH_INFO arch = CUT_RPT_ALE_UTIL(true).get_ale_arch_info();
  // A sub-location splits into three parts: sub / F is the ALE within the cluster, sub % F the
  // fragment within the ALE, and sub % H the position within the half. If F were 6 and H 3,
  // sub-location 10 would be ALE 1, fragment 4 (bottom half), position 1 (first register). The
  // last part relies on F being a multiple of H.
  const int F = arch.fragments_per_ale;
  const int H = arch.fragments_per_half_ale;
  const bool placement_was_faked = placement->is_placement_faked();
  // Must be set before the first update_ale_fragment_counts, whose CUT_ALE_CHECK lines read it.
  m_check_ale_shapes = placement_was_faked;

  // Location order; atoms at one location keep their netlist order (the index breaks ties).
  struct ENTRY {
    CUT_ALE_COUNT_ATOM_SORTER::KEY key;
    uint32_t order;
    const CDB_ATOM_NODE* atom;
  };
  const CUT_ALE_COUNT_ATOM_SORTER sorter(placement);
  std::vector<ENTRY> order;
  order.reserve(atoms.size());
  for (const CDB_ATOM_NODE* atom : atoms) {
    order.push_back({sorter.key_of(atom), static_cast<uint32_t>(order.size()), atom});
  }
  // std::sort is not stable, so the index settles ties. The order matters because
  // find_current_fragment overwrites: of two LUTs on the same fragment, the later one's input
  // count stays.
  std::sort(order.begin(), order.end(), [](const ENTRY& a, const ENTRY& b) {
    if (a.key < b.key) return true;
    if (b.key < a.key) return false;
    return a.order < b.order;
  });

  // A placed netlist read from a file may hold an atom where its ALE has no room for it (a register
  // on a LUT position): it is reported and left out. A made-up packing puts atoms only where they fit.
  if (!placement_was_faked) {
    // Applies the same placement rules that find_current_fragment asserts, so an atom that would
    // trip those assertions is reported to the user here and dropped first.
    const auto misplaced = [&](const ENTRY& entry) {
      const int sub = entry.key.sub_location;
      if (fits_fragment(entry.atom, sub % F, sub % H, H)) return false;
      cut_post_atom_not_supported(entry.atom,
                                  "it is placed at fragment " + std::to_string(sub % F) +
                                      " of an ALE, which cannot hold it; the ALE count leaves it out");
      return true;
    };
    // remove_if keeps the remaining atoms in order, so no second sort is needed, and it tests each
    // entry once, giving one message per misplaced atom.
    order.erase(std::remove_if(order.begin(), order.end(), misplaced), order.end());
    // The code below reads order.front(), which needs at least one entry.
    if (order.empty()) return true;
  }

  // Holds the one ALE being rebuilt. Sorting brings the atoms of an ALE together, so a single
  // record is enough; update_ale_fragment_counts empties it for the next.
  ALE ale;
  // The kind of LAB is read from the ALE still open when the LAB ends, so this must run before
  // update_ale_fragment_counts, which resets that ALE.
  const auto end_lab = [&] {
    if (ale.has_lutram) ++m_memory_lab_count;
    else ++m_logic_lab_count;
  };
  const auto add = [&](const CDB_ATOM_NODE* atom, int sub) {
    find_current_fragment(atom, sub % F, sub % H, ale, placement_was_faked, H);
  };

  // The first atom opens the first LAB and ALE, which gives the loop a current location to compare
  // with from its first pass.
  const CDB_ATOM_NODE* first = order.front().atom;
  uint64_t current_cluster = order.front().key.cluster_id;
  int current_ale = order.front().key.sub_location / F;
  add(first, order.front().key.sub_location);
  if (is_lcell_register(first) && CUT_ATOM_UTIL::is_latch_marked_reg(first)) ++m_latch_count;
  if (is_logic_module(first)) ++m_logic_module_count;

  for (size_t i = 1; i < order.size(); ++i) {
    const CDB_ATOM_NODE* atom = order[i].atom;
    // The tests that skip an atom stand before the location comparison, so a skipped atom neither
    // opens an ALE nor ends a LAB.
    if (is_virtual_io(atom)) continue;
    // A bypassed register is counted as such but takes no register position, so it does not make
    // its half ALE used.
    if (is_lcell_register(atom) && CUT_ZELO_UTIL::is_ff_bypassed(atom)) {
      ++m_bypass_reg_count;
      continue;
    }
    // Comes before the next skip, so a latch-marked register that cut_rpt_is_zelo_reg leaves out
    // of the ALEs still counts as a latch.
    if (is_lcell_register(atom) && CUT_ATOM_UTIL::is_latch_marked_reg(atom)) ++m_latch_count;
    if (platform::cut_rpt_is_zelo_reg(atom)) continue;
    const uint64_t cluster_id = order[i].key.cluster_id;
    const int ale_sub = order[i].key.sub_location;
    // The cluster is compared before the ALE index because indexes start again in each cluster:
    // ALE 0 of one cluster may be followed directly by ALE 0 of the next, and the index alone
    // would merge the two.
    if (cluster_id != current_cluster) {
      end_lab();
      update_ale_fragment_counts(ale);
      current_cluster = cluster_id;
      current_ale = ale_sub / F;
    } else if (ale_sub / F != current_ale) {
      update_ale_fragment_counts(ale);
      current_ale = ale_sub / F;
    }
    add(atom, ale_sub);
    if (is_logic_module(atom)) ++m_logic_module_count;
  }
  // Registers the block model shows wired through at power-up are bypassed too.
  if (cfg_is_on("cut_update_bypassed_reg_count", true).value()) {
    // Without a block model or a chip 0 nothing is added, and the count from the atoms stands
    // alone.
    if (const DBCM_DB_MANAGER* block_model = DBCM_DB_MANAGER::get_instance()) {
      const DBCM_CHIP* chip = block_model->get_chip(0);
      if (chip != nullptr) {
        m_bypass_reg_count += static_cast<int>(
            chip->count_instances({"cw_la_le_reg_ble", "cw_la_le_reg_ble2"}, "powermode_dc", "POWERUP_DC_WIRE"));
      }
    }
  }
  // No later atom closes the last LAB and ALE, so they are closed here, in the same order as in
  // the loop.
  end_lab();
  update_ale_fragment_counts(ale);
  return true;
}

// f is the fragment within the ALE and h the position within its half: 0 is the LUT position, 1
// and 2 the registers. A register may sit on the LUT position of the bottom half but not of the
// top one, and a logic module only on that of the top. Keep these rules in step with the
// assertions in find_current_fragment.
bool CUT_RPT_ALE_COUNT::fits_fragment(const CDB_ATOM_NODE* atom, int f, int h, int fragments_per_half_ale) {
  if (h == 0 && f < fragments_per_half_ale)
    return is_logic_module(atom) || atom->is_lcell_comb() || atom->is_lutram();
  if (h == 0) return atom->is_lcell_comb() || atom->is_lutram() || is_lcell_register(atom);
  return platform::cut_rpt_is_lab_reg(atom) && (h == 1 || h == 2);
}

void CUT_RPT_ALE_COUNT::find_current_fragment(const CDB_ATOM_NODE* atom, int f, int h, ALE& ale,
                                              bool placement_was_faked, int fragments_per_half_ale) {
  const bool top = f < fragments_per_half_ale;
  if (h == 0 && top) {
    CUT_ALE_ASSERT_TEXT(is_logic_module(atom) || atom->is_lcell_comb() || atom->is_lutram(),
                        "atom->is_logic_module() || atom->is_lcell_comb() || atom->is_lutram()");
    // In l7a and l7b, -1 means no LUT, while 0 is a LUT without data inputs, so later tests
    // compare with -1 and not with 0.
    if (atom->is_lcell_comb()) {
      ale.l7a = CUT_RPT_UTILITY::count_num_data_inputs(atom);
      ale.top_arith = CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell(atom);
    } else if (is_logic_module(atom)) {
      // A logic module has a field of its own and leaves l7a at -1, which is how
      // update_ale_fragment_counts tells it from a LUT.
      ale.logic_module_inputs = CUT_RPT_UTILITY::count_num_data_inputs(atom);
    } else {
      ale.l7a = lutram_address_width(atom);
      ale.has_lutram = true;
    }
    return;
  }
  if (h == 0) {
    CUT_ALE_ASSERT_TEXT(atom->is_lcell_comb() || atom->is_lutram() || is_lcell_register(atom),
                        "atom->is_lcell_comb() || atom->is_lutram() || (atom->is_ff() )");
    if (atom->is_lcell_comb()) {
      ale.l7b = CUT_RPT_UTILITY::count_num_data_inputs(atom);
      ale.bottom_arith = CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell(atom);
    } else if (atom->is_lutram()) {
      ale.l7b = lutram_address_width(atom);
      // One flag serves both halves: LUTRAM in either makes the whole ALE a memory ALE.
      ale.has_lutram = true;
    } else if (platform::cut_rpt_is_lut_reg(atom)) {
      ale.l7b = 0;
      ale.bottom_lut_reg = true;
    }
    return;
  }
  // Only a made-up packing may bring other atoms to a register position; for a placement read from
  // a file, fits_fragment has already removed them.
  CUT_ALE_ASSERT_TEXT(placement_was_faked || platform::cut_rpt_is_lab_reg(atom),
                      "placement_was_faked || atom->is_lcell_ff() || CUT_ATOM_UTIL::is_lab_marked_reg(atom)");
  const int half_sub_location = h;
  if (half_sub_location == 1) {
    (top ? ale.top_reg1 : ale.bottom_reg1) = true;
  } else {
    CUT_ALE_ASSERT(half_sub_location == 2);
    (top ? ale.top_reg2 : ale.bottom_reg2) = true;
  }
}

// Adds the finished ALE to the counters and empties it. Each used half goes into m_half_ale_count
// and, by its content, into one of the combinational, register or logic module counters.
void CUT_RPT_ALE_COUNT::update_ale_fragment_counts(ALE& ale) {
  const bool top_used = ale.top_used();
  const bool bottom_used = ale.bottom_used();
  const int* l7a = &ale.l7a;
  const int* l7b = &ale.l7b;
  if (top_used || bottom_used) {
    ++m_ale_count;
    if (ale.has_lutram) ++m_memory_ale_count;
    else ++m_logic_ale_count;
  }
  if (ale.logic_module_inputs != -1) {
    CUT_ALE_CHECK(*l7a == -1);
    if (bottom_used) CUT_ALE_CHECK(*l7b == -1);
  }

  bool bottom_done = false;
  if (top_used) {
    ++m_half_ale_count;
    const bool reg = ale.top_reg1 || ale.top_reg2;
    // Halves of an ALE with a LUT register on the bottom are counted by content only; they enter
    // neither the logic nor the memory half counters, nor the lonely LUT one.
    if (ale.bottom_lut_reg) {
      CUT_ALE_CHECK(*l7a <= 2);
      CUT_ALE_CHECK((*l7b == 0) && bottom_used);
      if (ale.top_reg1 && *l7a != -1) ++m_comb_with_reg_half_ale_count;
      else if (ale.top_reg1) ++m_reg_only_half_ale_count;
      else ++m_comb_only_half_ale_count;
    } else if (ale.has_lutram) {
      count_memory_half(reg, *l7a != -1);
      // A LUTRAM with 6 address bits and nothing below it takes the whole ALE, so the unused
      // bottom half is counted as well. Without registers, such an ALE adds 2 to the memory halves
      // and 2 to the combinational-only ones: one through count_memory_half, one here.
      if (*l7a == 6 && !bottom_used) {
        CUT_ALE_CHECK(*l7b == -1);
        ++m_comb_only_half_ale_count;
        ++m_mem_comb_only_half_ale_count;
        ++m_memory_half_ale_count;
        ++m_half_ale_count;
        bottom_done = true;
      }
    } else {
      ++m_logic_half_ale_count;
      if (reg && *l7a != -1) ++m_comb_with_reg_half_ale_count;
      else if (reg && ale.logic_module_inputs != -1) ++m_logic_module_with_reg_half_ale_count;
      else if (reg) ++m_reg_only_half_ale_count;
      else if (*l7a != -1) ++m_comb_only_half_ale_count;
      else ++m_logic_module_only_half_ale_count;
      // A LUT of 5 or more inputs, or an arithmetic one, with the other half empty counts once
      // more, as if it occupied both halves. In count_placement_logic_overuse a lone 5-input LUT
      // thus uses 2 half ALEs, a lone 4-input LUT only 1.
      if ((*l7a >= 5 || ale.top_arith) && !bottom_used) ++m_lonely_lut_half_ale_count;
    }
  }

  if (bottom_used && !bottom_done) {
    ++m_half_ale_count;
    const bool reg = ale.bottom_reg1 || ale.bottom_reg2;
    if (ale.bottom_lut_reg) {
      CUT_ALE_CHECK(*l7a <= 2);
      CUT_ALE_CHECK(*l7b == 0);
      if (ale.bottom_reg1) ++m_comb_with_reg_half_ale_count;
      else ++m_comb_only_half_ale_count;
    } else if (ale.has_lutram) {
      count_memory_half(reg, *l7b != -1);
    } else {
      ++m_logic_half_ale_count;
      // There is no logic module case here, since logic modules are recorded for the top half
      // only. A used half without a register counts as combinational.
      if (reg && *l7b != -1) ++m_comb_with_reg_half_ale_count;
      else if (!reg) ++m_comb_only_half_ale_count;
      else ++m_reg_only_half_ale_count;
      if ((*l7b >= 5 || ale.bottom_arith) && !top_used) ++m_lonely_lut_half_ale_count;
    }
  }

  // Registers are counted per half for every kind of ALE, memory ones included.
  count_primary_secondary(ale.top_reg1, ale.top_reg2);
  count_primary_secondary(ale.bottom_reg1, ale.bottom_reg2);
  // Without this reset the next ALE would inherit the registers, LUTs and LUTRAM flag of this one.
  ale = ALE{};
}

// A used half of an ALE holding LUTRAM: combinational with a register, combinational only, or
// register only, counted among all halves and among the memory halves.
void CUT_RPT_ALE_COUNT::count_memory_half(bool reg, bool has_lut) {
  // The caller raises m_half_ale_count itself. Each overall counter below moves together with its
  // m_mem_ partner, so count_placement_logic_overuse can subtract one from the other and keep the
  // non-memory halves.
  ++m_memory_half_ale_count;
  if (reg && has_lut) {
    ++m_comb_with_reg_half_ale_count;
    ++m_mem_comb_with_reg_half_ale_count;
  } else if (!reg) {
    ++m_comb_only_half_ale_count;
    ++m_mem_comb_only_half_ale_count;
  } else {
    ++m_reg_only_half_ale_count;
    ++m_mem_reg_only_half_ale_count;
  }
}

// A lone register is primary whichever position it holds: reg2 alone gives 1 primary and 0
// secondary, and both together give 1 of each.
void CUT_RPT_ALE_COUNT::count_primary_secondary(const bool& reg1, const bool& reg2) {
  if (reg1 && reg2) {
    ++m_primary_reg_count;
    ++m_secondary_reg_count;
  } else if (reg1 || reg2) {
    ++m_primary_reg_count;
  }
}

// Assigning a new object resets every member, m_check_ale_shapes included, so a counter added
// later is cleared too if it has a default value.
void CUT_RPT_ALE_COUNT::clear_physical_ale_counts() { *this = CUT_RPT_ALE_COUNT(); }

// True means that the two figures were worked out, not that the device is overfull; the caller
// compares them. On false both are 0.
bool CUT_RPT_ALE_COUNT::count_placement_logic_overuse(int* used, int* available) const {
  *used = 0;
  *available = 0;
  const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
  CUT_ALE_ASSERT(dev_device != 0);
  const DEV_BASIC_INFO* basic_info = dev_device->get_basic_info();
  CUT_ALE_ASSERT(basic_info != 0);
  const DEV_DEVICE_ENUM base_device = DEV_PART_MANAGER().get_base_device_of(basic_info->get_device_enum());
  if (base_device == DEV_DEVICE_INVALID || cfg_is_on("cut_rpt_disable_overuse_fix").value()) return false;
  // Memory LABs are taken off before the rest is turned into half ALEs. With 10 ALEs per LAB, 100
  // LABs and 20 of them memory, 10 * 80 * 2 = 1600 half ALEs are available; more memory LABs than
  // the device has give 0, not a negative number.
  const int ales_per_lab = CUT_RPT_ALE_UTIL(true).get_ale_arch_info().ales_per_lab;
  const int available_labs = CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_LAB);
  // (A device file may list some 50 million LABs of up to 1024 ALEs: counted in 64 bits, the answer
  // held at the largest int.)
  const int64_t half_ales = int64_t{ales_per_lab} * std::max<int64_t>(0, int64_t{available_labs} - m_memory_lab_count) * 2;
  *available = static_cast<int>(std::min<int64_t>(half_ales, std::numeric_limits<int>::max()));
  *used = (m_comb_with_reg_half_ale_count - m_mem_comb_with_reg_half_ale_count) + m_lonely_lut_half_ale_count +
          (m_comb_only_half_ale_count - m_mem_comb_only_half_ale_count) +
          (m_reg_only_half_ale_count - m_mem_reg_only_half_ale_count);
  // Forces an overuse for any used count above 0: 1500 used gives 501 available, and 500 used
  // gives 0.
  if (cfg_is_on("cut_rpt_fake_overuse").value()) *available = std::max(0, *used - 999);
  return true;
}
