// Crosstalk between PR partitions: collecting the analysis data, the text dump, the avoidance list
// and the output-terminal names of stitched-network nodes.
#include "cut_rpt_pr_xtalk_utility.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/base/ostrel_fstream.h"
#include "platform/catalog/cdb_traverse.h"
#include "platform/catalog/db_port_types.h"
#include "platform/design/khd_design.h"
#include "platform/device/dbcm_block_model.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_lab_zelo_sites.h"
#include "platform/device/dev_route_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"

// Collects the routing and atom data for a crosstalk check between PR partitions, writes the
// check's results as text, and pairs a partition with the routing boxes of the partitions it is
// not nested in. The collecting step fills an id-to-atom map, and the dump later uses it to turn
// each net's source node into an output-terminal name. That map holds plain pointers into the
// netlist, so the netlist has to stay alive as long as the map is used. Absent design or device
// data goes to the assertion macro, while a name that cannot be found becomes an id or an empty
// string.
#define CUT_XTALK_ASSERT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

// A partition's name, or its id when the design has no partition of that id.
std::string partition_name(const KHD_DESIGN& design, int32_t id) {
  const KHD_PARTITION* partition = design.get_partition(id);
  return partition != nullptr ? partition->get_name() : std::to_string(id);
}

// The node count printed here comes from the net record, while the list below is filtered by each
// node's own flag. Whoever fills the record has to keep the two in step.
void append_net(std::string& t, const KHD_DESIGN& design, const CUT_RPT_PR_XTALK_NET& net,
                const CUT_RPT_PR_XTALK_ATOMS_BY_ID& atoms_by_id) {
  t += "Net: Oterm: " + get_oterm_name(net.source, atoms_by_id) + "\n===\n";
  t += "# Potential Aggressed Nodes: " + std::to_string(net.num_aggressed_nodes) + "\n";
  t += "Aggressor Partitions: [ ";
  for (const int32_t id : net.aggressor_partitions) t += partition_name(design, id) + " ";
  t += "]\n===\n";
  for (const CUT_RPT_PR_XTALK_NODE& node : net.nodes) {
    if (node.aggressed == 0) continue;
    t += "Node: " + std::to_string(node.node_id) + "\n";
    for (const CUT_RPT_PR_XTALK_AGGRESSOR& a : node.aggressors) {
      t += "\tAggressor: " + std::to_string(a.node_id) + " from Partition: " + partition_name(design, a.partition_id) + "\n";
    }
    t += "\n";
  }
  t += "\n";
}

}  // namespace

void collect_pr_xtalk_data(KHD_DESIGN& design, CDB_ATOM_NETLIST* atom_netlist,
                           const U2B2_PORT_MAP_INTERFACE* port_map_interface,
                           CDB_RE_STITCHED_NETWORK*& stitched_network, CUT_RPT_PR_XTALK_USED_RE_MAP& used_routing,
                           CUT_RPT_PR_XTALK_ATOMS_BY_ID& atoms_by_id) {
  const KHD_DESIGN_STATE* state = design.get_current_state();
  CDB_CHIP_DB_ENTRY* chip_entry = state != nullptr ? state->get_chip_entry() : nullptr;
  CUT_XTALK_ASSERT(chip_entry != nullptr, "chip_entry != NULL");
  const std::vector<const KGL::FOREST<int, int>*> networks{chip_entry->get_crf_re_network(),
                                                           chip_entry->get_blc_re_network(),
                                                           chip_entry->get_fcd_re_network()};
  const DBCM_BUNDLE* bundle = DBCM_BUNDLE_SINGLETON::get_bundle();
  CUT_XTALK_ASSERT(bundle != nullptr, "bundle != NULL");
  CUT_XTALK_ASSERT(bundle->get_port_map_db() != nullptr, "port_map_db != NULL");
  CUT_XTALK_ASSERT(port_map_interface != nullptr, "port_map_interface != NULL");
  CUT_XTALK_ASSERT(atom_netlist != nullptr, "atom_netlist != NULL");

  // A bundle exists only for a current device.
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const PVKN_DIE_INFO* die = device->get_pvkn_die_info();
  const PVKN_ROUTE_INFO* route_info = die != nullptr ? die->get_route_info() : nullptr;
  stitched_network = cdb_re_create_stitched_network(networks, atom_netlist, port_map_interface, route_info);
  CUT_XTALK_ASSERT(route_info != nullptr, "pvkn_route_info != NULL");

  // Entry 0 is the CRF network, so the order of the initializer above matters. The stitching takes
  // all three networks, but used_routing is filled from this one alone.
  const KGL::FOREST<int, int>& crf = *networks[0];
  crf.for_each_live_node([&](int id) {
    // A node id that names no routing element uses none.
    const unsigned gid = route_info->get_global_id(PVKN_GRAPH_DIE, crf.value(id));
    if (gid != DEV_ILLEGAL_GLOBAL_ID) used_routing.insert(gid, true);
  });
  // Stitched nodes carry an atom id and no pointer, so the map is what leads from a node back to
  // its atom.
  for (CDB_ATOM_NODE* atom : atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) atoms_by_id.insert(atom->get_id(), atom);
}

// The text is built completely in memory and handed over in a single write at the end.
void dump_pr_xtalk_info(std::string path, KHD_DESIGN& design, CUT_RPT_PR_XTALK_STATS stats,
                        std::vector<CUT_RPT_PR_XTALK_PARTITION>& partitions,
                        const CUT_RPT_PR_XTALK_ATOMS_BY_ID& atoms_by_id) {
  std::string t;
  t += "Number of Potential Aggressed Nodes: " + std::to_string(stats.num_aggressed_nodes) + "\n";
  t += "Number of Potential Aggressed Nets: " + std::to_string(stats.num_aggressed_nets) + "\n";
  t += "Number of Potential Aggressed Nets From Multiple PR Partitions: " +
       std::to_string(stats.num_multi_partition_nets) + "\n";
  for (const CUT_RPT_PR_XTALK_PARTITION& partition : partitions) {
    t += "\n*** " + partition_name(design, partition.partition_id) + " ***\n\n";
    for (const CUT_RPT_PR_XTALK_NET& net : partition.nets) {
      // A net without aggressed nodes is left out, but its partition keeps its heading, so a
      // partition with nothing to report shows up as an empty section.
      if (net.aggressed != 0) append_net(t, design, net, atoms_by_id);
    }
    t += "\n";
  }
  // A dump that cannot be written is no failure of the compile.
  (void)platform::write_file_atomic(path, t, nullptr);
}

// Walks up from the partition to the root and drops the partition itself and its ancestors from
// the candidates. With partition 5 under 2 under 0 and the candidates 0, 2, 5, 7 and 9, the result
// holds 7 and 9, in the order given. Children of the partition are not filtered out.
std::vector<std::pair<int, CUT_RPT_PR_XTALK_BBOXES>> get_avoidance_pr_partitions(
    const KHD_PARTITION* partition, std::vector<const KHD_PARTITION*> pr_partitions,
    CUT_RPT_PR_XTALK_ROUTE_BBOXES pr_route_bboxes) {
  std::vector<int> ancestors;
  for (const KHD_PARTITION* p = partition->get_parent(); p != nullptr; p = p->get_parent()) ancestors.push_back(p->get_id());
  std::vector<std::pair<int, CUT_RPT_PR_XTALK_BBOXES>> result;
  for (const KHD_PARTITION* other : pr_partitions) {
    const int id = other->get_id();
    if (id == partition->get_id() || std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) continue;
    // A box is required just for the candidates that are kept; an ancestor or the partition itself
    // may lack one.
    const auto pr_route_bbox = pr_route_bboxes.find(id);
    CUT_XTALK_ASSERT(pr_route_bbox != pr_route_bboxes.end(), "pr_route_bbox != pr_route_bboxes.end()");
    result.emplace_back(id, pr_route_bbox->second);
  }
  return result;
}

std::string get_oterm_name(CDB_RE_STITCHED_NETWORK_NODE node, const CUT_RPT_PR_XTALK_ATOMS_BY_ID& atoms_by_id) {
  const auto found = atoms_by_id.find(node.atom_id);
  if (found == atoms_by_id.end() || found->second == nullptr) return "";
  const unsigned inputs = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
  // Port codes number the input types first and the output types after them: with 10 input types,
  // code 12 is output type 2. The lower bound is tested before the subtraction so that an input
  // code cannot wrap or go negative. The bit index is limited because the cast below keeps 16
  // bits, and 65536 would otherwise look up bit 0.
  if (node.port_code < inputs || node.port_code - inputs >= dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>() ||
      node.bit_index > 0xFFFFu) {
    return "";
  }
  const auto type = static_cast<DB_OUTPUT_PORT_TYPE>(node.port_code - inputs);
  const CDB_ATOM_OTERM* oterm = found->second->get_output_term_by_type(type, static_cast<unsigned short>(node.bit_index));
  if (oterm == nullptr) return "";
  const HDB_INSTANCE_NAME* name = oterm->get_instance_name();
  return name == nullptr ? std::string() : name->get_short_hpath(HDB_HPATH_SHORT);
}
