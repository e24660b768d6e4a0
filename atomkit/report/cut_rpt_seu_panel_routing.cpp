// SEU counts that look at no atom: the used routing of the chip's routing-element networks (or of a
// routed netlist) and the raw counts of everything the current device offers.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cut_debug.h"
#include "cut_mac_util.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_rpt_ale_count.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_seu_panel.h"
#include "cut_rpt_utility.h"
#include "platform/catalog/dev_elements.h"
#include "platform/design/cmp_facade.h"
#include "platform/device/cdb_re_netlist.h"
#include "platform/device/dbcm_block_model.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_lab_zelo_sites.h"
#include "platform/device/dev_route_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/kgl_forest.h"

// Multiplies counts of device elements by per-block table values to get bit and transistor totals,
// on a used side and a raw side. The used side walks routing elements, from the live nodes of
// three chip networks or from the nodes of a routed netlist, tallies them by kind and then adds
// utilization and mitigation amounts. The raw side asks how many blocks the device offers and adds
// their products as raw amounts. Both sides add to the caller's CUT_SEU_VALUES, so amounts pile up
// over calls; the Pelgar routing scale is the exception and has to follow the raw routing bits.
#define CUT_SEU_ROUTING_ASSERT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

// A LAB input multiplexer below this index within its kind is one of the LAB's LEIM inputs.
constexpr int k_leim_input_mux_count = 80;
// The share of the raw routing configuration bits that the Pelgar routing graph really exposes.
constexpr double k_pelgar_raw_routing_scale = 0.86255311761;

// The element kinds the debug lines count, in their order, with the line of each traversal.
struct ROUTING_DEBUG_LINE {
  DEV_ELEMENT_ENUM kind;
  // Text used for a walk over a routing-element network, where print gets false; the next field
  // serves the walk over a routed netlist. Both must hold one %d, because print passes a single
  // count.
  const char* network;
  const char* netlist;
};
// Row order is print order. The two text columns differ in the V3 row alone, in the case of the
// letter. A kind without a row here is still counted and still adds its bits and transistors; it
// just gets no debug line.
constexpr ROUTING_DEBUG_LINE k_debug_lines[] = {
    {DEV_ELEMENT_H2, "Got H2 %d of", "Got H2 %d of"},
    {DEV_ELEMENT_H3, "Got H3 %d of", "Got H3 %d of"},
    {DEV_ELEMENT_H4, "Got H4 %d of", "Got H4 %d of"},
    {DEV_ELEMENT_H6, "Got H6 %d of", "Got H6 %d of"},
    {DEV_ELEMENT_H10, "Got H10 %d of", "Got H10 %d of"},
    {DEV_ELEMENT_H14, "Got H14 %d of", "Got H14 %d of"},
    {DEV_ELEMENT_H24, "Got H24 %d of", "Got H24 %d of"},
    {DEV_ELEMENT_H32, "Got H32 %d of", "Got H32 %d of"},
    {DEV_ELEMENT_V2, "Got V2 %d of", "Got V2 %d of"},
    {DEV_ELEMENT_V4, "Got V4 %d of", "Got V4 %d of"},
    {DEV_ELEMENT_V12, "Got V12 %d of", "Got V12 %d of"},
    {DEV_ELEMENT_V14, "Got V14 %d of", "Got V14 %d of"},
    {DEV_ELEMENT_V16, "Got V16 %d of", "Got V16 %d of"},
    {DEV_ELEMENT_V27, "Got V27 %d of", "Got V27 %d of"},
    {DEV_ELEMENT_V3, "Got v3 %d of", "Got V3 %d of"},
    {DEV_ELEMENT_LAB_LINE, "Got LAB_LINE (LIM, LOCAL)? %d of", "Got LAB_LINE (LIM, LOCAL)? %d of"},
    {DEV_ELEMENT_LOCAL, "Got local %d of", "Got local %d of"},
    {DEV_ELEMENT_LEIM, "Got LEIM %d of", "Got LEIM %d of"},
    {DEV_ELEMENT_LEIM_INPUT, "Got LEIM_INPUT %d of", "Got LEIM_INPUT %d of"},
};

// Used routing elements of one traversal, counted per element kind; the bits and transistors of a
// kind are its count times the kind's table entries, added once at the end.
class ROUTING_TALLY {
 public:
  // One counter per element kind, indexed directly by the enum value. The vector is sized from the
  // catalogue's maximum, so a kind handed to add has to lie from 0 up to just below that maximum;
  // there is no range check on the way in.
  ROUTING_TALLY() : m_count(static_cast<size_t>(dsym_get_max_dev_element_enum()), 0) {}

  // The old count is tested before the increment takes effect, so a kind enters m_kinds on its
  // first meeting and not again. Three H4 elements leave m_count at 3 and a single H4 entry in
  // m_kinds, which keeps apply from adding the same total three times.
  void add(DEV_ELEMENT_ENUM kind) {
    if (m_count[static_cast<size_t>(kind)]++ == 0) m_kinds.push_back(kind);
  }
  // A LAB input multiplexer that feeds a LEIM input (counted with the LEIM inputs).
  void add_leim_input_mux() { ++m_leim_input_muxes; }

  // util and mitig [CRAM][ROUTING] and the utilized transistors; the multiplexers counted by
  // add_leim_input_mux take the LEIM column's bits.
  void apply(CUT_SEU_VALUES* values) const {
    // The family comes from the values object and selects the table column, so it has to be set
    // there before a traversal runs.
    const CUT_SEU_FAMILIES family = values->get_family();
    for (const DEV_ELEMENT_ENUM kind : m_kinds) {
      const int64_t n = static_cast<int64_t>(m_count[static_cast<size_t>(kind)]);
      // A kind without a routing column adds no bits, but the loop does not skip it, because the
      // same kind may still belong to a transistor category. The two conversions are independent
      // tests.
      if (CUT_BIT_VALUE_PER_BLOCK::convert_dev_to_routing(kind) != CUT_SEU_ROUTE_NONE) {
        // The multiplication is done once per kind: 300 elements at 12 bits each arrive as one
        // addition of 3600 bits.
        add_routing_bits(values, n * CUT_BIT_VALUE_PER_BLOCK::get_routing_bits(CUT_COUNT_BITS, family, kind));
      }
      const CUT_TRANSISTOR_CATEGORIES category = CUT_BIT_VALUE_PER_BLOCK::convert_dev_to_transistor_category(kind);
      if (category == CUT_TC_NONE) continue;
      // PMOS and NMOS amounts are looked up separately because a kind has its own table entry for
      // each, while both land in the same category.
      values->increment_transistor_count_utilization(
          CUT_TRANSISTOR_PMOS, category, n * CUT_BIT_VALUE_PER_BLOCK::get_routing_bits(CUT_COUNT_PMOS, family, kind), 0);
      values->increment_transistor_count_utilization(
          CUT_TRANSISTOR_NMOS, category, n * CUT_BIT_VALUE_PER_BLOCK::get_routing_bits(CUT_COUNT_NMOS, family, kind), 0);
    }
    // These multiplexers sit outside m_count, so the loop above has not seen them. They get bits
    // here and no transistors.
    if (m_leim_input_muxes != 0) {
      add_routing_bits(values, static_cast<int64_t>(m_leim_input_muxes) *
                                   CUT_BIT_VALUE_PER_BLOCK::get_routing_bits(CUT_COUNT_BITS, family, DEV_ELEMENT_LEIM));
    }
  }

  void print(bool netlist) const {
    for (const ROUTING_DEBUG_LINE& line : k_debug_lines) {
      // The LEIM input line includes the multiplexers from add_leim_input_mux. With 4 elements of
      // the LEIM input kind and 6 such multiplexers it prints 10, although m_count holds 4.
      uint64_t n = m_count[static_cast<size_t>(line.kind)];
      if (line.kind == DEV_ELEMENT_LEIM_INPUT) n += m_leim_input_muxes;
      cut_debug_line(netlist ? line.netlist : line.network, n);
    }
    // The separate multiplexer counter is added here again because it is not part of m_count. With
    // 10 LEIMs, 4 LEIM inputs and 6 multiplexers the total printed is 20.
    cut_debug_line("total LEIM %d", m_count[DEV_ELEMENT_LEIM] + m_count[DEV_ELEMENT_LEIM_INPUT] + m_leim_input_muxes);
  }

 private:
  // The same amount goes to utilization and to mitigation, so routing bits counted here raise both
  // figures equally. Keep the two calls together, or the pair drifts apart.
  static void add_routing_bits(CUT_SEU_VALUES* values, int64_t bits) {
    values->increment_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING, bits);
    values->increment_bit_count_mitigation(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING, bits);
  }

  std::vector<uint64_t> m_count;        // by element kind
  // Lets apply visit just the kinds that occurred instead of the whole enum range. It must stay in
  // step with m_count, which add takes care of.
  std::vector<DEV_ELEMENT_ENUM> m_kinds;  // kinds met, in order of first meeting
  uint64_t m_leim_input_muxes = 0;
};

// The index of a LAB input multiplexer within its kind, found through the current device.
int lab_input_mux_index(unsigned gid) {
  // The id is resolved in the current device's route info, not in the one the traversal was given.
  // The current device therefore has to be the device whose network is being walked, or the index
  // belongs to another element.
  const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
  CUT_SEU_ROUTING_ASSERT(dev_device != nullptr, "dev_device != 0");
  const PVKN_DIE_INFO* die_info = dev_device->get_pvkn_die_info();
  CUT_SEU_ROUTING_ASSERT(die_info != nullptr, "die_info");
  const PVKN_ROUTE_INFO* route_info = die_info->get_route_info();
  CUT_SEU_ROUTING_ASSERT(route_info != nullptr, "route_info");
  const PVKN_ROUTE_ELEMENT* route_element = route_info->get_route_element(gid);
  CUT_SEU_ROUTING_ASSERT(route_element != nullptr, "route_element");
  return route_element->get_element_index();
}


// n blocks' worth of the table's transistors of category `source`, added to the raw category
// `target` (a block's LIM and LEIM shares go to the LIM and LEIM categories).
void add_raw_transistors(CUT_SEU_VALUES* values, int64_t n, CUT_TRANSISTOR_CATEGORIES target,
                         CUT_TRANSISTOR_CATEGORIES source) {
  // The source category picks the table entry and the target category receives the product. They
  // differ where a block's own LIM or LEIM share is booked under the common one: 50 blocks with a
  // source entry of 200 PMOS add 10000 to the target's PMOS count.
  values->increment_transistor_count_raw(CUT_TRANSISTOR_PMOS, target,
                                         n * CUT_BIT_VALUE_PER_BLOCK::get_transistor_value(CUT_TRANSISTOR_PMOS, source), 0);
  values->increment_transistor_count_raw(CUT_TRANSISTOR_NMOS, target,
                                         n * CUT_BIT_VALUE_PER_BLOCK::get_transistor_value(CUT_TRANSISTOR_NMOS, source), 0);
}

}  // namespace

// Runs the same walk over three separate networks with one route info. Each walk adds its own
// tally to the same values object, so the result is the sum of the three, while the debug lines
// appear once per network.
void CUT_RPT_SEU_PANEL::routing_mux_count(DEV_DEVICE* device, CDB_CHIP_DB_ENTRY* chip_entry, CUT_SEU_VALUES* values) {
  const DEV_DIE_INFO* di = device->get_die_info();
  CUT_SEU_ROUTING_ASSERT(di != nullptr, "di");
  const PVKN_DIE_INFO* dy = device->get_pvkn_die_info();
  CUT_SEU_ROUTING_ASSERT(dy != nullptr, "dy");
  const PVKN_ROUTE_INFO* route_info = dy->get_route_info();
  routing_network_traversal(chip_entry->get_blc_re_network(), route_info, values);
  routing_network_traversal(chip_entry->get_crf_re_network(), route_info, values);
  routing_network_traversal(chip_entry->get_fcd_re_network(), route_info, values);
}

// Collects first and books afterwards. The lambda returns early to skip a node, which moves on to
// the next live node and does not end the walk.
void CUT_RPT_SEU_PANEL::routing_network_traversal(const KGL::FOREST<int, int>* network,
                                                  const PVKN_ROUTE_INFO* route_info, CUT_SEU_VALUES* values) {
  ROUTING_TALLY tally;
  network->for_each_live_node([&](int id) {
    // A node naming no routing element uses none.
    const PVKN_ROUTE_ELEMENT* element = route_info->get_route_element_of_node(network->value(id));
    if (element == nullptr) return;
    const DEV_ELEMENT_ENUM kind = element->get_element_enum();
    // LAB input multiplexers are not tallied under their own kind here. Those with index 0 to 79
    // count as LEIM input multiplexers; from index 80 on they are dropped, so they add neither
    // bits nor transistors.
    if (kind == DEV_ELEMENT_LAB_INPUT_MUX) {
      if (lab_input_mux_index(element->get_id()) < k_leim_input_mux_count) tally.add_leim_input_mux();
      return;
    }
    tally.add(kind);
  });
  // Must come once, after the walk is complete: apply adds the whole tally, so a second call would
  // book the same elements twice.
  tally.apply(values);
  tally.print(false);
}

// Counterpart of routing_network_traversal for a routed netlist. Element ids come straight from
// the nodes, and a kind is tallied as it stands, without the index test on LAB input multiplexers.
void CUT_RPT_SEU_PANEL::routing_netlist_traversal(const CDB_RE_NETLIST* netlist, const PVKN_ROUTE_INFO* route_info,
                                                  CUT_SEU_VALUES* values) {
  ROUTING_TALLY tally;
  for (const CDB_RE_NODE& node : netlist->get_nodes()) {
    const unsigned gid = node.get_global_id();
    // The illegal id is tested before the lookup, so get_route_element is not asked about it.
    // Nodes marked invalid are skipped even when they carry a legal id.
    if (gid == DEV_ILLEGAL_GLOBAL_ID || !node.is_valid()) continue;
    const PVKN_ROUTE_ELEMENT* element = route_info->get_route_element(gid);
    if (element != nullptr) tally.add(element->get_element_enum());
  }
  tally.apply(values);
  tally.print(true);
}

// Works through the block types in a fixed order with results carried forward: the memory LAB
// count of step 1 is taken off the LABs in step 5, the controller count of step 6 is used in step
// 8, and the scale in step 9 needs the routing bits of the earlier steps. Reordering the steps
// changes the totals.
void CUT_RPT_SEU_PANEL::get_raw_count(DEV_DEVICE* device, CUT_SEU_VALUES* values, CDB_ATOM_NETLIST* netlist,
                                      DEV_FAMILY_ENUM family, CMP_FACADE* facade) {
  const CUT_SEU_FAMILIES seu_family = values->get_family();
  // Returns 64 bits so that the products below are formed in 64 bits. A count of 200,000 with
  // 20,000 bits per block is 4,000,000,000, more than a 32-bit int can hold.
  auto bv = [seu_family](CUT_SEU_BIT_TYPE bit, CUT_SEU_BLOCK_TYPES block) -> int64_t {
    return CUT_BIT_VALUE_PER_BLOCK::get_bit_value(seu_family, block, bit);
  };
  auto raw = [values](CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES category, int64_t n) {
    values->increment_bit_count_raw(bit, category, n);
  };
  auto available = [](DEV_ELEMENT_ENUM kind) -> int64_t { return CUT_RPT_UTILITY::get_dev_elements_available(kind); };

  // 1. Memory LABs of the placement (none in a family whose logic is not counted in ALEs).
  CUT_RPT_ALE_COUNT counts;
  cut_seu_count_ales_of_placement(netlist, family, facade, &counts);
  // This count is needed twice, here as the multiplier for the memory LAB amounts and in step 5 as
  // the number to take off the LABs.
  const int64_t m = counts.get_memory_lab_count();
  // The memory bits of a memory LAB are read from the LUT mask entry, since its storage is the LUT
  // masks. The same entry is read as CRAM in step 5 for LABs used as logic.
  raw(CUT_SEU_BIT_LUTRAM, CUT_SEU_CAT_MLAB, m * bv(CUT_SEU_BIT_LUTRAM, CUT_SEU_BLK_LUT_MASKS));
  raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING, m * bv(CUT_SEU_BIT_CRAM, CUT_SEU_BLK_LAB_ROUTING));
  raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, m * bv(CUT_SEU_BIT_CRAM, CUT_SEU_BLK_MLAB));
  add_raw_transistors(values, m, CUT_TC_MLAB, CUT_TC_MLAB);
  add_raw_transistors(values, m, CUT_TC_MLAB_LOCAL, CUT_TC_MLAB_LOCAL);
  add_raw_transistors(values, m, CUT_TC_DIM, CUT_TC_DIM);
  cut_debug_line("raw mlab count %d", m);

  // 2. Medium embedded RAM blocks.
  const int64_t e = available(DEV_ELEMENT_MEDIUM_EAB);
  raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_DSP_RAM_FF, e * bv(CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_EMB));
  raw(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM, e * bv(CUT_SEU_BIT_ERAM, CUT_SEU_BLK_EMB));
  raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING, e * bv(CUT_SEU_BIT_CRAM, CUT_SEU_BLK_EMB_ROUTING));
  raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, e * bv(CUT_SEU_BIT_CRAM, CUT_SEU_BLK_EMB));
  add_raw_transistors(values, e, CUT_TC_M20K_ERAM, CUT_TC_M20K_ERAM);
  add_raw_transistors(values, e, CUT_TC_M20K_LOGIC, CUT_TC_M20K_LOGIC);
  add_raw_transistors(values, e, CUT_TC_EMB_LOCAL, CUT_TC_EMB_LOCAL);
  add_raw_transistors(values, e, CUT_TC_DIM, CUT_TC_DIM);
  // From here the block's own LIM and LEIM entries go to the shared LIM and LEIM categories, so
  // those categories gather the shares of RAM, DSP and LAB blocks.
  add_raw_transistors(values, e, CUT_TC_LIM, CUT_TC_EMB_LIM);
  add_raw_transistors(values, e, CUT_TC_LEIM, CUT_TC_EMB_LEIM);
  cut_debug_line("raw medium emb count %d", e);

  // 3. Large embedded RAM blocks.
  const int64_t g = available(DEV_ELEMENT_LARGE_EAB);
  cut_debug_line("raw mega ram count %d", g);
  raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_DSP_RAM_FF, g * bv(CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_MEGA_RAM));
  raw(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM, g * bv(CUT_SEU_BIT_ERAM, CUT_SEU_BLK_MEGA_RAM));
  raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING, g * bv(CUT_SEU_BIT_CRAM, CUT_SEU_BLK_MEGA_RAM_ROUTING));
  raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, g * bv(CUT_SEU_BIT_CRAM, CUT_SEU_BLK_MEGA_RAM));

  // 4. DSP blocks, or MAC elements shared K to a block.
  int64_t d = 0;
  // Stays 1.0 when whole DSP blocks are counted, so the division in share then changes nothing.
  double k = 1.0;
  if (cut_seu_counts_dsp_blocks(family)) {
    d = available(DEV_ELEMENT_DSP_BLOCK);
  } else {
    d = CUT_RPT_UTILITY::get_dsp_mac_elements_available();
    // Here d counts MAC elements while the tables describe a whole block, so k says how many
    // elements make up one block: four 18-bit ones, otherwise two.
    k = CUT_MAC_UTIL::mac_block_uses_18_bit_elements() ? 4.0 : 2.0;
  }
  // Divides in floating point and cuts to an integer once, at the end. With 1003 bits per block, k
  // = 4 and d = 3 the result is 752.25, cut to 752; integer division first would give 250 * 3 =
  // 750.
  const auto share = [&](CUT_SEU_BIT_TYPE bit, CUT_SEU_BLOCK_TYPES block) {
    return static_cast<int64_t>(static_cast<double>(bv(bit, block)) / k * static_cast<double>(d));
  };
  raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, share(CUT_SEU_BIT_CRAM, CUT_SEU_BLK_DSP));
  raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING, share(CUT_SEU_BIT_CRAM, CUT_SEU_BLK_DSP_ROUTING));
  raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_DSP_RAM_FF, share(CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_DSP));
  // Prints d as it was counted, so for families counted in MAC elements this is a number of
  // elements, not of blocks.
  cut_debug_line("raw DSP count %d", d);
  add_raw_transistors(values, d, CUT_TC_DSP, CUT_TC_DSP);
  add_raw_transistors(values, d, CUT_TC_DSP_LOCAL, CUT_TC_DSP_LOCAL);
  add_raw_transistors(values, d, CUT_TC_DIM, CUT_TC_DIM);
  add_raw_transistors(values, d, CUT_TC_LIM, CUT_TC_DSP_LIM);
  add_raw_transistors(values, d, CUT_TC_LEIM, CUT_TC_DSP_LEIM);

  // 5. LABs: the block model's LAB and MLAB instances on Pelgar, else the available LABs. The block
  // model is an optional section of a device file: a Pelgar device without one has its die's LABs
  // counted, and says so.
  int64_t n = 0;
  // The bundle is asked for on Pelgar alone. A null pointer therefore stands for two cases,
  // another family or a Pelgar device without a block model, and the family test below tells them
  // apart before the message is posted.
  const DBCM_BUNDLE* bundle = family == DEV_FAMILY_PELGAR ? DBCM_BUNDLE_SINGLETON::get_bundle() : nullptr;
  if (bundle != nullptr) {
    // Counts plain LABs and memory LABs together, which is why the memory LABs can be subtracted
    // further down.
    n = static_cast<int64_t>(bundle->get_device()->count_instances({"la_lab", "la_mlab"}, "", ""));
  } else {
    if (family == DEV_FAMILY_PELGAR) {
      cut_post_and_delete_msg(make_WCUT_SEU_DEVICE_DATA_MISSING(device->get_basic_info()->get_device_name(),
                                                                "block model", "the LABs of its die"),
                              nullptr);
    }
    n = available(DEV_ELEMENT_LAB);
  }
  const DEV_BASIC_INFO* basic = device->get_basic_info();
  // Has to be computed before n is reduced, because registers are counted for memory LABs too.
  // With 100 LABs, 10 ALEs per LAB and 4 registers per ALE the result is 4000, whatever the number
  // of memory LABs.
  const int64_t userff = n * basic->get_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB) *
                         basic->get_int_data(DEV_BASIC_INFO_INT_REGISTERS_PER_ALE);
  raw(CUT_SEU_BIT_USER_FF, CUT_SEU_CAT_DESIGN_FF, userff);
  // Step 1 has already booked the memory LABs, so they are taken out before the LAB amounts are
  // added. With 100 LABs, 10 of them memory LABs, the CRAM and transistor amounts below are for
  // 90.
  n -= m;
  raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC,
      n * (bv(CUT_SEU_BIT_CRAM, CUT_SEU_BLK_LAB) + bv(CUT_SEU_BIT_CRAM, CUT_SEU_BLK_LUT_MASKS)));
  raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING, n * bv(CUT_SEU_BIT_CRAM, CUT_SEU_BLK_LAB_ROUTING));
  add_raw_transistors(values, n, CUT_TC_LAB, CUT_TC_LAB);
  add_raw_transistors(values, n, CUT_TC_LAB_LOCAL, CUT_TC_LAB_LOCAL);
  add_raw_transistors(values, n, CUT_TC_DIM, CUT_TC_DIM);
  add_raw_transistors(values, n, CUT_TC_LIM, CUT_TC_LAB_LIM);
  add_raw_transistors(values, n, CUT_TC_LEIM, CUT_TC_LAB_LEIM);
  cut_debug_line("raw user ff count %d", userff);
  // Shows the count after the subtraction, so memory LABs are not in it.
  cut_debug_line("raw lab count %d", n);

  // 6. Hard memory controllers.
  const int64_t h = available(DEV_ELEMENT_HMC);
  cut_debug_line("raw HMC count %d", h);

  // 7. Transceiver channels.
  const int64_t x = std::max(available(DEV_ELEMENT_TX_PMA) + available(DEV_ELEMENT_HSSI_TX_CHANNEL),
                             available(DEV_ELEMENT_RX_PMA) + available(DEV_ELEMENT_HSSI_RX_CHANNEL));
  // Where a family shares these bits, one table entry covers six channels, so a channel carries a
  // sixth of it.
  const double divisor = cut_seu_shares_io_bits(family) ? 6.0 : 1.0;
  const double io = static_cast<double>(bv(CUT_SEU_BIT_IOCSR, CUT_SEU_BLK_XCVR_CHANNEL)) / divisor;
  const double ff = static_cast<double>(bv(CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_XCVR_CHANNEL)) / divisor;
  // The fraction is kept until the product is cut. At 100 bits shared by six, 5 channels give
  // 83.33 and so 83 bits; cutting the per-channel share to 16 first would give 80.
  raw(CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG, static_cast<int64_t>(static_cast<double>(x) * io));
  raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF, static_cast<int64_t>(static_cast<double>(x) * ff));

  // 8. Hard IP: PCIe, memory controllers, IO and transceiver auxiliary blocks.
  const int64_t a = available(DEV_ELEMENT_HSSI_AUX);
  const int64_t i = available(DEV_ELEMENT_IO_AUX);
  // The four PCIe kinds are added up because they share one block entry in the tables.
  const int64_t p = available(DEV_ELEMENT_PCIE_HIP) + available(DEV_ELEMENT_PCIE_HIP_B) +
                    available(DEV_ELEMENT_PCIE_HIP_C) + available(DEV_ELEMENT_PCIE_HIP_D);
  struct HARD_IP {
    int64_t count;
    CUT_SEU_BLOCK_TYPES block;
    // False for the memory controller, whose RAM entry is then not looked up; the other three
    // blocks in the list add hard IP RAM bits as well.
    bool ram;
  };
  for (const HARD_IP& hip : {HARD_IP{p, CUT_SEU_BLK_PCIE_HIP, true}, HARD_IP{h, CUT_SEU_BLK_HMC, false},
                             HARD_IP{i, CUT_SEU_BLK_IO_AUX, true}, HARD_IP{a, CUT_SEU_BLK_HSSI_AUX, true}}) {
    raw(CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG, hip.count * bv(CUT_SEU_BIT_IOCSR, hip.block));
    raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF, hip.count * bv(CUT_SEU_BIT_STD_FF, hip.block));
    if (hip.ram) raw(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HARD_IP, hip.count * bv(CUT_SEU_BIT_HARD_IP_RAM, hip.block));
  }

  // 9. Pelgar: every routing element of the die's graph, then the scale of all raw routing bits.
  // A device without routing data offers no routing elements to count.
  const PVKN_DIE_INFO* die_info = device->get_pvkn_die_info();
  // The die info may be null here, unlike in routing_mux_count, where its absence trips an
  // assertion. Step 9 is then skipped as a whole, including the scale.
  const PVKN_ROUTE_INFO* route_info = die_info != nullptr ? die_info->get_route_info() : nullptr;
  if (family == DEV_FAMILY_PELGAR && route_info != nullptr) {
    for (const DEV_ELEMENT_ENUM kind : dsym_get_dev_element_enums()) {
      const auto c = static_cast<int64_t>(route_info->get_number_of_elements(kind));
      // Kinds the die does not have are passed over before the tables are read.
      if (c == 0) continue;
      raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING, c * CUT_BIT_VALUE_PER_BLOCK::get_routing_bits(CUT_COUNT_BITS, seu_family, kind));
      const CUT_TRANSISTOR_CATEGORIES category = CUT_BIT_VALUE_PER_BLOCK::convert_dev_to_transistor_category(kind);
      // The bits are already booked at this point; a kind without a transistor category just adds
      // no transistors.
      if (category == CUT_TC_NONE) continue;
      values->increment_transistor_count_raw(
          CUT_TRANSISTOR_PMOS, category, c * CUT_BIT_VALUE_PER_BLOCK::get_routing_bits(CUT_COUNT_PMOS, seu_family, kind), 0);
      values->increment_transistor_count_raw(
          CUT_TRANSISTOR_NMOS, category, c * CUT_BIT_VALUE_PER_BLOCK::get_routing_bits(CUT_COUNT_NMOS, seu_family, kind), 0);
    }
    // Runs after the loop because it acts on the routing bits summed so far, those of the RAM, DSP
    // and LAB steps included. A sum of 1,000,000 bits becomes about 862,553. Routing bits added
    // after this line would stay unscaled.
    values->HACK_scale_bit_count_routing_raw(k_pelgar_raw_routing_scale);
  }

  // 10.
  cut_debug_line("raw HIP count %d", p);
  cut_debug_line("raw tranceiver count %d", x);
  cut_debug_line("raw hssi aux count %d", a);
  cut_debug_line("raw GPIO aux count %d", i);
  cut_debug_line("Raw logical Cram bits %d", values->get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC));
  // Read after step 9, so on a Pelgar device with routing data this is the scaled figure.
  cut_debug_line("Raw routing Cram bits %d", values->get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING));
  cut_debug_line("Raw lutram bits %d", values->get_bit_count_raw(CUT_SEU_BIT_LUTRAM, CUT_SEU_CAT_MLAB));
  cut_debug_line("Raw IOCSR bits %d", values->get_bit_count_raw(CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG));
  // Reads the hard IP category alone; flip-flops of RAM and DSP blocks are booked under
  // CUT_SEU_CAT_DSP_RAM_FF and do not appear in this number.
  cut_debug_line("Raw std_ff bits %d", values->get_bit_count_raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF));
  cut_debug_line("Raw eram bits %d", values->get_bit_count_raw(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM));
}
