// Crosstalk between partial-reconfiguration (PR) partitions: the records in which a compile stage's
// analysis keeps the potentially aggressed nets and routing nodes of each PR partition, the data
// that analysis needs (the chip's stitched routing network, the used routing elements and the atoms
// by id), the text dump of its findings, and the PR partitions whose routing a partition must keep
// away from.
#pragma once

// Overview
//   KTL_HASH_LITE<unsigned, bool> used;                   // global routing-element id -> true
//   CUT_RPT_PR_XTALK_ATOMS_BY_ID atoms;                  // atom id -> atom
//   CDB_RE_STITCHED_NETWORK* network = nullptr;          // the caller's to delete
//   collect_pr_xtalk_data(design, netlist, port_map, network, used, atoms);
//   ... the caller's analysis fills CUT_RPT_PR_XTALK_PARTITION records ...
//   dump_pr_xtalk_info("pr_xtalk.txt", design, stats, partitions, atoms);
//
// The dump (docs/formats.md, "Crosstalk dump") lists only nets and nodes marked aggressed. A
// partition id that names no partition of the design is printed as the id, an atom id that is not
// in the map gives an empty terminal name.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/ktl_containers.h"
#include "platform/base/ktl_geometry.h"
#include "platform/device/cdb_re_stitched_network.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class KHD_DESIGN;
class KHD_PARTITION;
class U2B2_PORT_MAP_INTERFACE;

using CUT_RPT_PR_XTALK_USED_RE_MAP = KTL_HASH_LITE<unsigned, bool>;
using CUT_RPT_PR_XTALK_ATOMS_BY_ID = KTL_HASH_LITE<unsigned, CDB_ATOM_NODE*>;
using CUT_RPT_PR_XTALK_BBOXES = std::vector<KTL::BBOX<2, int>>;
using CUT_RPT_PR_XTALK_ROUTE_BBOXES = KTL_HASH_LITE<int, CUT_RPT_PR_XTALK_BBOXES>;

// Whole-design counts.
struct CUT_RPT_PR_XTALK_STATS {
  uint32_t num_aggressed_nodes = 0;
  uint32_t num_aggressed_nets = 0;
  uint32_t num_multi_partition_nets = 0;  // aggressed by more than one PR partition
};

// One aggressor of a routing node: its routing node id and the id of its partition.
struct CUT_RPT_PR_XTALK_AGGRESSOR {
  uint32_t node_id;
  int32_t partition_id;
};
static_assert(sizeof(CUT_RPT_PR_XTALK_AGGRESSOR) == 8);

struct CUT_RPT_PR_XTALK_NODE {
  explicit CUT_RPT_PR_XTALK_NODE(uint32_t id) : node_id(id) {}
  uint32_t aggressed = 0;  // non-zero: listed by the dump
  uint32_t node_id;
  std::vector<CUT_RPT_PR_XTALK_AGGRESSOR> aggressors;
};

struct CUT_RPT_PR_XTALK_NET {
  explicit CUT_RPT_PR_XTALK_NET(const CDB_RE_STITCHED_NETWORK_NODE& driver) : source(driver) {}
  uint32_t aggressed = 0;  // non-zero: listed by the dump
  CDB_RE_STITCHED_NETWORK_NODE source;
  std::vector<CUT_RPT_PR_XTALK_NODE> nodes;
  std::vector<int32_t> aggressor_partitions;
  uint32_t num_aggressed_nodes = 0;
};

struct CUT_RPT_PR_XTALK_PARTITION {
  explicit CUT_RPT_PR_XTALK_PARTITION(int32_t id) : partition_id(id) {}
  std::vector<CUT_RPT_PR_XTALK_NET> nets;
  int32_t partition_id;
};

// Builds the stitched network of the design's chip entry (its CRF, BLC and FCD networks, in that
// order) into `stitched_network` (a new object the caller owns), adds every used CRF routing
// element (global id -> true) and every atom of the netlist, flattened blackboxes included (id ->
// atom), to the maps; keys already present keep their entries. Internal errors: "chip_entry !=
// NULL", "bundle != NULL", "port_map_db != NULL", "port_map_interface != NULL", "atom_netlist !=
// NULL", "pvkn_route_info != NULL".
void collect_pr_xtalk_data(KHD_DESIGN& design, CDB_ATOM_NETLIST* atom_netlist,
                           const U2B2_PORT_MAP_INTERFACE* port_map_interface,
                           CDB_RE_STITCHED_NETWORK*& stitched_network, CUT_RPT_PR_XTALK_USED_RE_MAP& used_routing,
                           CUT_RPT_PR_XTALK_ATOMS_BY_ID& atoms_by_id);

// Writes the crosstalk text to `path`; a file that cannot be written is skipped silently.
void dump_pr_xtalk_info(std::string path, KHD_DESIGN& design, CUT_RPT_PR_XTALK_STATS stats,
                        std::vector<CUT_RPT_PR_XTALK_PARTITION>& partitions,
                        const CUT_RPT_PR_XTALK_ATOMS_BY_ID& atoms_by_id);

// The other PR partitions (not the partition, not one of its ancestors) in list order, each with a
// copy of its routing bounding boxes. A listed partition without boxes in the map is the internal
// error "pr_route_bbox != pr_route_bboxes.end()".
std::vector<std::pair<int, CUT_RPT_PR_XTALK_BBOXES>> get_avoidance_pr_partitions(
    const KHD_PARTITION* partition, std::vector<const KHD_PARTITION*> pr_partitions,
    CUT_RPT_PR_XTALK_ROUTE_BBOXES pr_route_bboxes);

// The short hierarchy path of the output terminal behind a stitched-network node; "" when the atom
// is not in the map, the node is no output port of it, or the terminal has no instance name.
std::string get_oterm_name(CDB_RE_STITCHED_NETWORK_NODE node, const CUT_RPT_PR_XTALK_ATOMS_BY_ID& atoms_by_id);
