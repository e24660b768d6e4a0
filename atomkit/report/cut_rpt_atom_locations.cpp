// Atom locations for reporting: the table by atom id, its four fills (placement, stored clustering
// blocks, a made-up packing for an estimate, the placer's overuse-adjusted copy), and the
// process-wide tables and flags.
#include "cut_rpt_atom_locations.h"

#include <algorithm>
#include <climits>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "atomkit/report/cut_rpt_atom_roles.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_rpt_utility.h"
#include "cut_rpt_whitespace_tracker.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"

// Keeps a cluster id and a sub-location for each atom id, so that reports read locations in one
// way whichever stage produced them. An instance is sized from its netlist, then one of the fills
// writes its entries and clears the not-yet-set flag; the reads assert on that flag, so a fill
// must come first. Clustering blocks go into one static table and are copied out by atom id later.
// The overuse adjustment puts a changed copy into a second static table, which later placement
// fills for the same netlist use instead of the device.
#define CUT_LOC_ASSERT(cond) \
  if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "cut_rpt_atom_locations", __LINE__)
#define CUT_LOC_ASSERT_TEXT(cond, text) \
  if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_rpt_atom_locations", __LINE__)

// constinit makes these statics ready before any dynamic initialization runs, so start-up order
// cannot matter.
constinit CUT_RPT_ATOM_LOCATIONS CUT_RPT_ATOM_LOCATIONS::s_clustered_locations;
constinit CUT_RPT_ATOM_LOCATIONS CUT_RPT_ATOM_LOCATIONS::s_overuse_adjusted_locations;
constinit bool CUT_RPT_ATOM_LOCATIONS::s_clustering_stored_block_locations = false;
constinit bool CUT_RPT_ATOM_LOCATIONS::s_clustering_locations_from_pre_checker = false;
constinit bool CUT_RPT_ATOM_LOCATIONS::s_clustering_locations_partial = false;
constinit bool CUT_RPT_ATOM_LOCATIONS::s_placer_stored_block_locations = false;
constinit bool CUT_RPT_ATOM_LOCATIONS::s_use_overuse_adjusted_locations = false;
// Holds a table size; at -1 no sized table can pass the comparison in
// get_locations_from_placed_netlist.
constinit int CUT_RPT_ATOM_LOCATIONS::s_overuse_adjusted_max_atom_id = -1;

namespace {

// Atom ids are unsigned in the netlist; the tables hold int ids, so an id above INT_MAX is the
// negative id of a signed table.
int atom_id_of(const CDB_ATOM_NODE* atom) {
  // Callers treat -1 differently: some assert on it, while the placement fill skips the atom.
  const unsigned id = atom->get_id();
  return id > static_cast<unsigned>(INT_MAX) ? -1 : static_cast<int>(id);
}

// The register kinds the packing reads: a register atom and its physical implementation.
bool is_lcell_register(const CDB_ATOM_NODE* atom) { return atom->is_ff() || atom->has_kind(CDB_KIND_LCELL_FF); }
bool is_logic_module(const CDB_ATOM_NODE* atom) { return atom->has_kind(CDB_KIND_LOGIC_MODULE); }
int phys_impl_of(const CDB_ATOM_NODE* atom) {
  return platform::cut_rpt_register_impl(atom);
}

// Sets a register's physical implementation (its mode symbol); atoms without a mode keep theirs.
void set_phys_impl(const CDB_ATOM_NODE* atom, const char* mode) {
  // The change reaches the netlist's own atom despite the const pointer. An atom with no dynamic
  // form is silently left as it is.
  CDB_ATOM_DYNAMIC* dynamic = const_cast<CDB_ATOM_NODE*>(atom)->cast_to_dynamic();
  if (dynamic != nullptr) dynamic->set_mode(mode);
}

bool invertors_are_routing_wires() { return cfg_is_on("cut_invertors_are_routing_wires").value(); }

bool fake_packing_debug() {
  static platform::CFG_CACHED_BOOL s_debug("cut_rpt_fake_packing_debug", false);
  return s_debug.get();
}

// Fragments per ALE and per LAB of the current device: without a device 4 and 32; a device must
// have its basic information.
struct GEOMETRY {
  int fragments_per_ale = 4;
  int fragments_per_lab = 32;
};

GEOMETRY current_geometry() {
  GEOMETRY g;
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return g;
  const DEV_BASIC_INFO* dev_basic_info = device->get_basic_info();
  CUT_LOC_ASSERT(dev_basic_info != NULL);
  if (dev_basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_FRAGMENTS_PER_ALE))
    g.fragments_per_ale = dev_basic_info->get_int_data(DEV_BASIC_INFO_INT_FRAGMENTS_PER_ALE);
  // A device without an ALE count yields 0 fragments per LAB, not the default 32. With 4 fragments
  // and 10 ALEs the result is 40.
  const int ales_per_lab = dev_basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_ALES_PER_LAB)
                               ? dev_basic_info->get_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB)
                               : 0;
  g.fragments_per_lab = g.fragments_per_ale * ales_per_lab;
  return g;
}

// A location of the ordered sets of the overuse reduction: the key compared unsigned, then the
// sub-location.
using SLOT = std::pair<uint64_t, int>;

}  // namespace

// Ids may have gaps, so the table is sized by the highest id rather than by the number of atoms. A
// null netlist gets no table here.
CUT_RPT_ATOM_LOCATIONS::CUT_RPT_ATOM_LOCATIONS(const CDB_ATOM_NETLIST* netlist) : m_netlist(netlist) {
  if (netlist == nullptr) return;
  int max_id = -1;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    const int atom_id = atom_id_of(atom);
    CUT_LOC_ASSERT(atom_id >= 0);
    max_id = std::max(max_id, atom_id);
  }
  reset_table(max_id + 1);
}

CUT_RPT_ATOM_LOCATIONS::~CUT_RPT_ATOM_LOCATIONS() {
  m_atom_locations.reset();
  m_atom_locations_have_not_been_set = true;
}

void CUT_RPT_ATOM_LOCATIONS::reset_table(int size) {
  m_atom_locations = std::make_unique<CUT_RPT_ATOM_LOCATION[]>(static_cast<size_t>(size));
  // Despite its name this is the entry count, one past the highest id: a highest id of 9 stores
  // 10. Range checks therefore use a strict less-than.
  m_max_atom_id = size;
}

// ---- process-wide sources ----

void CUT_RPT_ATOM_LOCATIONS::store_clustered_block_locations(int count, const CUT_RPT_BLOCK_LOCATION_FROM_VPR* blocks,
                                                             bool from_pre_checker, bool partial) {
  // The block values are copied into the static table, replacing any earlier set, so the caller's
  // array is not needed afterwards.
  s_clustered_locations.store_locations_from_vpr(count, blocks);
  s_clustering_locations_from_pre_checker = from_pre_checker;
  s_clustering_stored_block_locations = true;
  s_clustering_locations_partial = partial;
}

bool CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations() { return s_clustering_stored_block_locations; }
bool CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations_come_from_pre_checker() {
  return s_clustering_stored_block_locations && s_clustering_locations_from_pre_checker;
}
bool CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations_of_all_elements() {
  // Also true when nothing has been stored, so ask did_clustering_store_block_locations first.
  return !s_clustering_locations_partial;
}
bool CUT_RPT_ATOM_LOCATIONS::did_placer_store_block_locations() { return s_placer_stored_block_locations; }
void CUT_RPT_ATOM_LOCATIONS::set_placer_stored_block_locations() { s_placer_stored_block_locations = true; }
void CUT_RPT_ATOM_LOCATIONS::unset_placer_stored_block_locations() { s_placer_stored_block_locations = false; }

void CUT_RPT_ATOM_LOCATIONS::clear_process_wide_locations() {
  // Puts both tables back to the unfilled state, so reading them asserts until they are filled
  // again. The flags below must go with them, or a fill would turn to an emptied table.
  for (CUT_RPT_ATOM_LOCATIONS* table : {&s_clustered_locations, &s_overuse_adjusted_locations}) {
    table->m_netlist = nullptr;
    table->m_atom_locations.reset();
    table->m_max_atom_id = -1;
    table->m_atom_locations_have_not_been_set = true;
    table->m_placement_based_on_real_locations = false;
    table->m_placement_faked = false;
  }
  s_clustering_stored_block_locations = false;
  s_clustering_locations_from_pre_checker = false;
  s_clustering_locations_partial = false;
  s_placer_stored_block_locations = false;
  s_use_overuse_adjusted_locations = false;
  s_overuse_adjusted_max_atom_id = -1;
}

// ---- reads ----

bool CUT_RPT_ATOM_LOCATIONS::does_location_of_atom_exist(const CDB_ATOM_NODE* atom) const {
  const int atom_id = atom_id_of(atom);
  // Stricter than get_location_of_atom_for_reporting: an id past the end of the table asserts here
  // instead of meaning no location.
  CUT_LOC_ASSERT_TEXT(atom_id >= 0 && atom_id < m_max_atom_id, "atom_id >=0 && atom_id < m_max_atom_id");
  CUT_LOC_ASSERT(!m_atom_locations_have_not_been_set);
  return m_atom_locations[static_cast<size_t>(atom_id)].has_location;
}

bool CUT_RPT_ATOM_LOCATIONS::get_location_of_atom_for_reporting(const CDB_ATOM_NODE* atom, uint64_t& cluster_id,
                                                                int& sub_location) const {
  const int atom_id = atom_id_of(atom);
  CUT_LOC_ASSERT_TEXT(atom_id >= 0, "atom_id >=0");
  CUT_LOC_ASSERT(!m_atom_locations_have_not_been_set);
  // An atom created after the table was sized simply has no location. On false the output
  // arguments keep their values.
  if (atom_id >= m_max_atom_id) return false;
  const CUT_RPT_ATOM_LOCATION& entry = m_atom_locations[static_cast<size_t>(atom_id)];
  if (!entry.has_location) return false;
  cluster_id = entry.cluster_id;
  sub_location = entry.sub_location;
  return true;
}

// ---- fills ----

void CUT_RPT_ATOM_LOCATIONS::get_locations_from_placed_netlist() {
  // Set even for a null netlist, so later reads return no location instead of asserting; the size
  // check keeps them away from the absent table.
  m_atom_locations_have_not_been_set = false;
  m_placement_based_on_real_locations = true;
  if (m_netlist == nullptr) return;

  // The adjusted copy belongs to the netlist it was made from; any other netlist reads placement.
  if (s_use_overuse_adjusted_locations && s_overuse_adjusted_locations.m_netlist == m_netlist &&
      m_max_atom_id <= s_overuse_adjusted_max_atom_id) {
    // Reached only when this table is no larger than the one the copy was made from. A table sized
    // later for additional ids reads the placement below instead.
    const CUT_RPT_ATOM_LOCATIONS& adjusted = s_overuse_adjusted_locations;
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      const int atom_id = atom_id_of(atom);
      CUT_LOC_ASSERT_TEXT(atom_id >= 0, "atom_id >=0");
      CUT_LOC_ASSERT_TEXT(!adjusted.m_atom_locations_have_not_been_set, "!m_atom_locations_have_not_been_set");
      if (atom_id >= m_max_atom_id) continue;  // an atom made after this table: nothing to keep it in
      CUT_RPT_ATOM_LOCATION& entry = m_atom_locations[static_cast<size_t>(atom_id)];
      if (atom_id < adjusted.m_max_atom_id && adjusted.m_atom_locations[static_cast<size_t>(atom_id)].has_location) {
        entry = adjusted.m_atom_locations[static_cast<size_t>(atom_id)];
      } else {
        // Clearing the flag is enough, because the reads ignore the other fields without it.
        entry.has_location = false;
      }
    }
    cut_debug_line("%s", "Logic Reporting: Used fix up virtual locations for this report panel!");
    return;
  }

  // A current device is required only from here on; the adjusted path above does without one.
  const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
  CUT_LOC_ASSERT(dev_device != 0);
  const DEV_DIE_INFO* dev_die_info = dev_device->get_die_info();
  CUT_LOC_ASSERT(dev_die_info != 0);
  for (const CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    // Skipped atoms keep whatever their entry held before this fill.
    if (!atom->is_placed() || platform::cut_rpt_is_zelo_reg(atom)) continue;
    // A location index that names no block of the die gives the atom no location.
    const DEV_PLACE_BLOCK* block = dev_die_info->get_block(atom->get_location_index());
    const int atom_id = atom_id_of(atom);
    if (block == nullptr || atom_id < 0 || atom_id >= m_max_atom_id) continue;
    CUT_RPT_ATOM_LOCATION& entry = m_atom_locations[static_cast<size_t>(atom_id)];
    // Packs y above bit 32 and x below it, so that each LAB position has its own id: x = 3, y = 2
    // gives 2 * 2^32 + 3 = 8589934595.
    entry.cluster_id = (static_cast<uint64_t>(static_cast<int64_t>(block->y)) << 32) +
                       static_cast<uint64_t>(static_cast<int64_t>(block->x));
    entry.sub_location = platform::cut_rpt_fragment_slot(*dev_die_info, dev_device->get_basic_info(), *block);
    entry.has_location = true;
  }
}

void CUT_RPT_ATOM_LOCATIONS::get_locations_from_clustered_netlist() {
  // Without stored blocks there is nothing to copy, so store_clustered_block_locations has to run
  // first.
  CUT_LOC_ASSERT(did_clustering_store_block_locations());
  const int fragments_per_ale = current_geometry().fragments_per_ale;
  if (m_netlist != nullptr) {
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      if (platform::cut_rpt_is_zelo_reg(atom)) continue;
      uint64_t cluster_id = 0;
      int sub_location = 0;
      // Atoms that clustering gave no block keep their current entry.
      if (!s_clustered_locations.get_location_of_atom_for_reporting(atom, cluster_id, sub_location)) continue;
      const int atom_id = atom_id_of(atom);
      if (atom_id >= m_max_atom_id) continue;  // an atom made after this table: nothing to keep it in
      CUT_RPT_ATOM_LOCATION& entry = m_atom_locations[static_cast<size_t>(atom_id)];
      entry.cluster_id = cluster_id;
      entry.sub_location = sub_location;
      entry.has_location = true;
      // With 4 fragments per ALE the slot decides the register's mode, and this fill writes a
      // mismatch back to the netlist. Sub-location 6 gives 6 & 3 = 2, so a LAB_FF there becomes
      // LUT_FF; a LUT_FF at sub-location 5 goes back to LAB. Registers that already agree are not
      // touched.
      if (fragments_per_ale == 4 && is_lcell_register(atom)) {
        const int impl = phys_impl_of(atom);
        if ((sub_location & 3) == 2 && impl == LAB_FF) {
          set_phys_impl(atom, "LUT_FF");
        } else if ((sub_location & 3) != 2 && impl == LUT_FF) {
          set_phys_impl(atom, "LAB");
        }
      }
    }
  }
  m_atom_locations_have_not_been_set = false;
}

void CUT_RPT_ATOM_LOCATIONS::store_locations_from_vpr(int count, const CUT_RPT_BLOCK_LOCATION_FROM_VPR* blocks) {
  CUT_LOC_ASSERT(count >= 0);
  CUT_LOC_ASSERT(count == 0 || blocks != nullptr);
  m_atom_locations.reset();
  // Starting at 0 gives a table of at least one entry, even for a count of 0 or when all the ids
  // are -1.
  int max_id = 0;
  for (int i = 0; i < count; ++i) max_id = std::max(max_id, blocks[i].atom_id);
  // The table size is max_id + 1, which would overflow at INT_MAX.
  CUT_LOC_ASSERT(max_id < INT_MAX);
  reset_table(max_id + 1);
  for (int i = 0; i < count; ++i) {
    const CUT_RPT_BLOCK_LOCATION_FROM_VPR& block = blocks[i];
    // -1 marks a block without an atom and is passed over; other negative ids assert below.
    if (block.atom_id == -1) continue;
    const int atom_id = block.atom_id;
    const int max_id_of_table = m_max_atom_id;
    CUT_LOC_ASSERT(atom_id >= 0);
    CUT_LOC_ASSERT_TEXT(atom_id < max_id_of_table, "atom_id < max_id");
    CUT_RPT_ATOM_LOCATION& entry = m_atom_locations[static_cast<size_t>(atom_id)];
    // The block id itself serves as the cluster id, with no coordinates in it. If an atom id
    // occurs twice, the later block wins.
    entry.cluster_id = static_cast<uint64_t>(static_cast<int64_t>(block.block_id));
    entry.sub_location = block.sub_location;
    entry.has_location = true;
  }
  m_atom_locations_have_not_been_set = false;
}

// Invents a packing in netlist order so that area can be estimated before any clustering.
// Registers are first paired with their LUTs, then everything is given slots, and the last two
// passes estimate whitespace from what stayed unpaired. The netlist must not have gained ids
// beyond this table since it was sized.
void CUT_RPT_ATOM_LOCATIONS::generate_fake_locations_for_estimation(bool register_whitespace) {
  int fragments_per_ale = 4;
  int fragments_per_lab = 32;
  if (DMGR_UTILITY::get_current_device() != nullptr) {
    const GEOMETRY g = current_geometry();
    fragments_per_ale = g.fragments_per_ale;
    fragments_per_lab = g.fragments_per_lab;
    CUT_LOC_ASSERT(fragments_per_ale == 2 || fragments_per_ale == 4 || fragments_per_ale == 6);
  }
  const int F = fragments_per_ale;
  const int P = fragments_per_lab;
  const int N = std::max(m_max_atom_id, 0);
  const auto n = static_cast<size_t>(N);

  // Holds the partner's atom id, or -1 for none. Pairs are recorded on both sides, so either atom
  // leads to the other.
  std::vector<int> atom_is_fake_packed_with(n, -1);
  std::vector<char> nimble(n, 0);
  // Only paired LUTs that are logic modules go in here; pass 2 uses it to recognise a register
  // whose partner needs a whole ALE.
  std::unordered_set<int> lut_ids;
  int nimble_ffs = 0;

  // Pass 1: pair every LAB register with the LUT that feeds it, when that LUT is still free.
  if (m_netlist != nullptr) {
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      const int atom_id = atom_id_of(atom);
      CUT_LOC_ASSERT_TEXT(atom_id >= 0 && atom_id < m_max_atom_id, "atom_id >=0 && atom_id < m_max_atom_id");
      if (!is_lcell_register(atom) || phys_impl_of(atom) != LAB_FF || platform::cut_rpt_is_zelo_reg(atom))
        continue;
      const CDB_ATOM_OTERM* source = cdb_hier_get_source_oterm(atom->get_input_term_by_type(DB_DATA_IN, 0), false);
      const CDB_ATOM_NODE* lut = source != nullptr ? source->get_my_node() : nullptr;
      if (lut != nullptr && lut->is_lcell_comb()) {
        const int lut_id = atom_id_of(lut);
        // A LUT feeding several registers goes to the first one in traversal order; the others
        // stay unpaired.
        if (lut_id >= 0 && lut_id < N && atom_is_fake_packed_with[static_cast<size_t>(lut_id)] == -1) {
          CUT_LOC_ASSERT_TEXT(atom_is_fake_packed_with[static_cast<size_t>(atom_id)] == -1,
                              "atom_is_fake_packed_with[ atom_id ] == -1");
          atom_is_fake_packed_with[static_cast<size_t>(atom_id)] = lut_id;
          atom_is_fake_packed_with[static_cast<size_t>(lut_id)] = atom_id;
          if (is_logic_module(lut)) lut_ids.insert(lut_id);
        }
      }
      // A register still unpaired and with no connected DB_ADATASDATA input counts as nimble,
      // meaning that the later estimate may assume it packs elsewhere.
      const CDB_ATOM_ITERM* sdata = atom->get_input_term_by_type(DB_ADATASDATA, 0);
      if (!cdb_iterm_is_connected(sdata, false) && atom_is_fake_packed_with[static_cast<size_t>(atom_id)] == -1) {
        nimble[static_cast<size_t>(atom_id)] = 1;
        ++nimble_ffs;
      }
    }
  }

  // Pass 2: place. -2 in the copy marks an atom already placed.
  std::vector<int> atom_is_fake_packed_with_duplicate = atom_is_fake_packed_with;
  // L is the current LAB, B the first fragment of the current ALE within it and O the offset
  // inside that ALE, so a slot is B + O plus 0 or 1.
  int L = 0, B = 0, O = 0;
  // The three kinds of cluster id start at 0, N and 2N to keep them apart: with N = 100, ordinary
  // LABs count from 0, lone registers from 100 and LUT RAM clusters from 200.
  uint64_t U = static_cast<uint64_t>(N);
  uint64_t R = 2 * static_cast<uint64_t>(N);
  int Q = 0;
  const auto place = [&](int id, uint64_t cluster, int sub) {
    CUT_RPT_ATOM_LOCATION& entry = m_atom_locations[static_cast<size_t>(id)];
    entry.cluster_id = cluster;
    entry.sub_location = sub;
    entry.has_location = true;
  };
  const auto next_lab_if_full = [&] {
    if (B >= P) {
      ++L;
      B = 0;
    }
  };
  if (m_netlist != nullptr) {
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      const int i = atom_id_of(atom);
      const bool is_register = is_lcell_register(atom);
      // Registers outside the LAB_FF kind were never paired in pass 1, so each takes a cluster of
      // its own at sub-location 1.
      if (is_register && phys_impl_of(atom) != LAB_FF) {
        place(i, U, 1);
        ++U;
        continue;
      }
      if (atom->is_lutram()) {
        place(i, R, Q);
        // Each LUT RAM atom uses two fragments, so a 32-fragment LAB holds 16 of them before R
        // moves on.
        Q += 2;
        if (Q >= P) {
          ++R;
          Q = 0;
        }
        continue;
      }
      // Already placed together with its partner; placing it again would use up a second slot.
      if (atom_is_fake_packed_with_duplicate[static_cast<size_t>(i)] == -2) continue;
      const int partner = atom_is_fake_packed_with[static_cast<size_t>(i)];
      const bool full = is_logic_module(atom) || (partner >= 0 && lut_ids.count(partner) != 0);
      // O reaches 3 only with 6 fragments per ALE. An atom needing the whole ALE cannot share the
      // half-filled one, so that one is closed and a new one begun.
      if (full && O % 6 == 3) {
        O = 0;
        B += 6;
        next_lab_if_full();
      }
      // A LUT takes the first fragment of its pair and a register the next, whichever of them the
      // traversal meets first.
      const int r = is_register ? 1 : 0;
      place(i, static_cast<uint64_t>(L), B + O + r);
      if (partner != -1) {
        const int partner_id = partner;
        CUT_LOC_ASSERT(partner_id >= 0 && partner_id < m_max_atom_id);
        // The partner must still point back at this atom; -2 here would mean it had been placed on
        // its own.
        CUT_LOC_ASSERT_TEXT(atom_is_fake_packed_with_duplicate[static_cast<size_t>(partner_id)] == i,
                            "atom_is_fake_packed_with_duplicate[ partner_id ] == atom_id");
        // Gives the partner the other fragment: with B = 8 and O = 2, a register goes to 11 and
        // its LUT to 10, while a LUT goes to 10 and its register to 11.
        place(partner_id, static_cast<uint64_t>(L), B + O - r + 1);
        atom_is_fake_packed_with_duplicate[static_cast<size_t>(partner_id)] = -2;
      }
      atom_is_fake_packed_with_duplicate[static_cast<size_t>(i)] = -2;
      // An unpaired atom advances as far as a pair. An ALE of 2 fragments holds one such unit, one
      // of 4 holds two, and one of 6 holds two, or one that needs it all.
      if (F == 2) {
        B += 2;
      } else if (F == 4) {
        O += 2;
        if (O >= 4) {
          B += 4;
          O = 0;
        }
      } else {
        CUT_LOC_ASSERT(fragments_per_ale == 6);
        O += full ? 6 : 3;
        if (O >= 6) {
          B += 6;
          O = 0;
        }
      }
      next_lab_if_full();
    }
  }
  m_atom_locations_have_not_been_set = false;
  m_placement_faked = true;

  // Pass 3: one whitespace record per atom id; count the 6-input and the nimble LUTs.
  std::vector<S_CUT_RPT_WHITESPACE_ACCOUNTING_BY_KORVAN_ATOM> records(n);
  // Ids that no atom uses get a record too, so a record can be indexed directly by atom id.
  for (int i = 0; i < N; ++i) {
    records[static_cast<size_t>(i)].atom_id = i;
    records[static_cast<size_t>(i)].clustering_difficulty = 3;
  }
  int six_luts = 0;
  int nimble_luts = 0;
  std::vector<std::pair<int, int>> lut_inputs;  // (atom id, data inputs) of every LUT
  if (m_netlist != nullptr) {
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      if (!atom->is_lcell_comb()) continue;
      const int i = atom_id_of(atom);
      const int inputs = CUT_RPT_UTILITY::count_num_data_inputs(atom);
      lut_inputs.emplace_back(i, inputs);
      if (inputs == 6) ++six_luts;
      // A LUT is nimble when it has fewer than 5 inputs and no register was paired with it.
      if (inputs < 5 && atom_is_fake_packed_with[static_cast<size_t>(i)] == -1) {
        nimble[static_cast<size_t>(i)] = 1;
        ++nimble_luts;
      }
    }
  }
  // Taken before nimble_ffs is reduced below, since the recoverable share is later spread over all
  // the marked atoms.
  const int nimble_atoms = static_cast<int>(std::count(nimble.begin(), nimble.end(), 1));
  cut_debug_line("cut_rpt_atom_locations - fake_placement Nimble FFs %d Nimble LUTs %d Nimble atoms %d 6 LUTs %d",
                 nimble_ffs, nimble_luts, nimble_atoms, six_luts);

  // Assumes two thirds of the nimble registers can join 6-input LUTs, limited by how many such
  // LUTs exist. With 9 registers and 10 LUTs, min(6, 10) = 6 are paired and 3 registers remain.
  const int paired = std::min((2 * nimble_ffs) / 3, six_luts);
  nimble_ffs -= paired;
  cut_debug_line("cut_rpt_atom_locations - Paired %d nimble DFFs with 6 LUTs. %d nimble DFFs left\n", paired, nimble_ffs);
  // The 6-input LUTs left without a register are averaged over all of them: (10 - 6) / 10 = 0.4
  // each. The test for 0 avoids a division by zero.
  const float six_lut_share =
      six_luts == 0 ? 0.0f : static_cast<float>(six_luts - paired) / static_cast<float>(six_luts);
  cut_debug_line("cut_rpt_atom_locations - Distributed %g heuristic whitespace to all 6 LUTs\n",
                 static_cast<double>(six_lut_share));
  // Uses the registers left after the pairing above, so none counts twice: 3 registers and 6
  // nimble LUTs give 2 * 3 / 3 = 2 pairs.
  const int recoverable_pairs = (2 * std::min(nimble_ffs, nimble_luts)) / 3;
  cut_debug_line("cut_rpt_atom_locations - %d LUT-FF pairs are deemed recoverable with aggressive register packing",
                 recoverable_pairs);
  // In the same example 2 pairs over 9 + 6 = 15 nimble atoms give about 0.13 each.
  const float share_per_nimble_atom =
      nimble_atoms == 0 ? 0.0f : static_cast<float>(recoverable_pairs) / static_cast<float>(nimble_atoms);
  cut_debug_line("cut_rpt_atom_locations - Distributing %g recoverable per nimble atom\n",
                 static_cast<double>(share_per_nimble_atom));

  // Pass 4: the LUT-size whitespace and the recoverable share of every nimble atom.
  for (const auto& [i, inputs] : lut_inputs) {
    // LUTs of other sizes keep the record's initial whitespace values.
    S_CUT_RPT_WHITESPACE_ACCOUNTING_BY_KORVAN_ATOM& record = records[static_cast<size_t>(i)];
    if (inputs == 8) record.eight_input_lut_whitespace = 1.0f;
    else if (inputs == 7) record.seven_input_lut_whitespace = 1.0f;
    else if (inputs == 6) record.six_input_lut_whitespace = six_lut_share;
  }
  for (size_t i = 0; i < n; ++i) {
    if (nimble[i]) records[i].recoverable_by_register_packing += share_per_nimble_atom;
  }

  // A LAB that has been started counts as a whole one; if B and O are both 0, LAB L is still empty
  // and is left out.
  const int lab_count = (B == 0 && O == 0) ? L : L + 1;
  const int alut_ff_count = lab_count * P / 2 + B / 2 + O / 2;
  cut_rpt_greedy_stats.set_post_greedy_ale_stats(lab_count, alut_ff_count);

  // The greedy statistics above are set in either case; only the whitespace records depend on the
  // argument.
  if (register_whitespace) {
    cut_rpt_whitespace_tracker.register_whitespace_for_atoms(N, records.data(), 0, nullptr,
                                                             CUT_RPT_WHITESPACE::WHITESPACE_FROM_PLACEMENT_ESTIMATE);
  }
}

// Leaves this table unchanged and writes the result to the static adjusted copy, which
// get_locations_from_placed_netlist then prefers. This table should already be filled, as its
// entries are the starting point.
void CUT_RPT_ATOM_LOCATIONS::adjust_placement_to_reduce_overuse(const CDB_ATOM_NETLIST* netlist, int overuse) const {
  const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
  CUT_LOC_ASSERT(dev_device != 0);
  const DEV_BASIC_INFO* basic_info = dev_device->get_basic_info();
  CUT_LOC_ASSERT(basic_info != 0);
  // With 2 fragments per ALE the half computed here is a single fragment, with no second slot to
  // move a register into, so the flags and the copy stay as they were.
  if (current_geometry().fragments_per_ale / 2 < 2) return;
  s_use_overuse_adjusted_locations = true;
  s_overuse_adjusted_max_atom_id = m_max_atom_id;
  s_overuse_adjusted_locations.store_locations_from_adjust_placement_to_reduce_overuse(netlist, overuse,
                                                                                     m_atom_locations.get(), m_max_atom_id);
}

void CUT_RPT_ATOM_LOCATIONS::store_locations_from_adjust_placement_to_reduce_overuse(
    const CDB_ATOM_NETLIST* netlist, int overuse, const CUT_RPT_ATOM_LOCATION* source, int source_size) {
  // A table that was never sized reports -1, which is treated as empty.
  const int orig_max_id = std::max(source_size, 0);
  CUT_LOC_ASSERT(orig_max_id == 0 || source != nullptr);
  reset_table(orig_max_id);
  std::copy(source, source + orig_max_id, m_atom_locations.get());
  m_netlist = netlist;
  m_atom_locations_have_not_been_set = false;
  m_placement_based_on_real_locations = true;
  m_placement_faked = false;
  // Without a netlist the result is a plain copy with nothing moved.
  if (netlist == nullptr) return;

  const int H = current_geometry().fragments_per_ale / 2;
  // Rounds a sub-location down to the first fragment of its half: 5 becomes 4 when H is 2, and 3
  // when H is 3.
  const auto A = [H](int s) { return s - s % H; };
  const bool inverters = invertors_are_routing_wires();
  std::set<SLOT> occupied, lonely_luts, lonely_ffs;
  const auto occupy = [&](uint64_t key, int slot) {
    // The first atom in a half takes its base slot and the second takes base + 1. An occupied base
    // + 1 therefore means that the half has company, which is what phase 2 tests.
    if (occupied.insert({key, slot}).second) return;
    occupied.insert({key, slot + 1});
  };
  const auto entry_of = [&](const CDB_ATOM_NODE* atom) -> CUT_RPT_ATOM_LOCATION& {
    const int atom_id = atom_id_of(atom);
    CUT_LOC_ASSERT(atom_id >= 0);
    // The netlist must not hold atoms newer than the source table, because every atom is looked up
    // here.
    CUT_LOC_ASSERT_TEXT(atom_id < orig_max_id, "atom_id < orig_max_id");
    return m_atom_locations[static_cast<size_t>(atom_id)];
  };

  // Phase 1: which slot of each ALE half is taken.
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    const CUT_RPT_ATOM_LOCATION& entry = entry_of(atom);
    // Wire LUTs are ignored, so a register beside one can still count as alone.
    if (!entry.has_location || CUT_RPT_UTILITY::atom_is_a_wire_lut(atom, inverters)) continue;
    const int slot = A(entry.sub_location);
    occupy(entry.cluster_id, slot);
    if (atom->is_lcell_comb() && CUT_RPT_UTILITY::count_num_data_inputs(atom) >= 5) {
      // A LUT with 5 or more inputs also claims the other half of its ALE, so an atom sitting
      // there is not taken for lonely. With H = 2, slot 4 also claims 6, and slot 6 also claims 4.
      occupy(entry.cluster_id, slot % (2 * H) != 0 ? slot - H : slot + H);
    }
  }
  // Phase 2: LUTs and LAB registers alone in their half.
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    const CUT_RPT_ATOM_LOCATION& entry = entry_of(atom);
    if (!entry.has_location) continue;
    const bool lut = atom->is_lcell_comb() && !CUT_RPT_UTILITY::atom_is_a_wire_lut(atom, inverters);
    // Registers made by the router are not candidates for moving.
    const bool lab_ff = is_lcell_register(atom) && phys_impl_of(atom) == LAB_FF &&
                        !(atom->bit_is_legal(CDB_ATOM_BITS_ROUTER_CREATED) && atom->test_bit(CDB_ATOM_BITS_ROUTER_CREATED));
    if (!lut && !lab_ff) continue;
    // Looks at base + 1, not at the atom's own slot, since the atom itself filled the base in
    // phase 1.
    if (occupied.count({entry.cluster_id, A(entry.sub_location) + 1}) != 0) continue;
    (lut ? lonely_luts : lonely_ffs).insert({entry.cluster_id, entry.sub_location});
  }
  if (fake_packing_debug()) {
    cut_debug_line("Logic Reporting: I found %zu lonely LUTs and %zu lonely FFs", lonely_luts.size(), lonely_ffs.size());
  }
  occupied.clear();

  // Phase 3: move lonely registers next to lonely LUTs (or, with halves of more than two
  // fragments, next to another lonely register) until the budget is spent.
  int moved_to_luts = 0;
  int moved_to_ffs = 0;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (moved_to_luts + moved_to_ffs > overuse) {
      cut_debug_line("Logic Reporting: I packed lonely FFs %d and %d", moved_to_luts, moved_to_ffs);
      return;
    }
    CUT_RPT_ATOM_LOCATION& entry = entry_of(atom);
    if (!entry.has_location) continue;
    // A register already chosen as another's target has left the set, so it stays where its new
    // neighbour expects it.
    const auto mine = lonely_ffs.find({entry.cluster_id, entry.sub_location});
    if (mine == lonely_ffs.end()) continue;
    // Removed before a target is sought, so that a register cannot be paired with itself. If no
    // target is found, it keeps its location.
    lonely_ffs.erase(mine);
    if (!lonely_luts.empty()) {
      // The set is ordered, so the lowest cluster id and sub-location are used up first and the
      // outcome is repeatable. Erasing the target keeps a second register from landing there.
      const SLOT target = *lonely_luts.begin();
      lonely_luts.erase(lonely_luts.begin());
      entry.cluster_id = target.first;
      // The register goes directly after the LUT: a LUT at 4 puts it at 5.
      entry.sub_location = target.second + 1;
      ++moved_to_luts;
    } else if (H > 2 && !lonely_ffs.empty()) {
      const SLOT target = *lonely_ffs.begin();
      lonely_ffs.erase(lonely_ffs.begin());
      entry.cluster_id = target.first;
      // Picks a slot next to the other register, trying the one below first. With H = 3, a target
      // at 5 gives 4, while a target at 4 gives 5, because 3 is the base slot of the half.
      entry.sub_location = (target.second - 1) % H != 0 ? target.second - 1 : target.second + 1;
      ++moved_to_ffs;
    }
  }
  cut_debug_line("Logic Reporting: I packed lonely FFs %d and %d (out of %d)", moved_to_luts, moved_to_ffs, overuse);
}
