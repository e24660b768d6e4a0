// CUT_SIMPLE_FCD_ROUTER: finds the fast connections (FCD) of a chip's netlist on the die's routing
// graph and records them in the chip. A connection is made from an output terminal to an input
// terminal it feeds wherever one routing element of the output terminal has the routing element of
// the input terminal among its direct fan-outs through an edge of the FCD graph (PVKN_GRAPH_FCD).
#pragma once

// Overview
//   CUT_SIMPLE_FCD_ROUTER router(chip, route_info,
//       [](CDB_ATOM_OTERM* o, std::vector<unsigned>* res) { res->push_back(...); return true; },
//       [](CDB_ATOM_ITERM* i, unsigned* re) { *re = ...; return true; });
//   router.work();
//
//   The callbacks map terminals to routing-element ids (gids): the output-terminal callback appends
//   the elements a connection may start at, the input-terminal callback writes the element the
//   input is reached at (or leaves k_no_element). Their bool results are not used. They are called
//   from worker threads, concurrently, and must be safe for that.
//
//   Connections are recorded in the chip's routing through a modifier named "vpr_fcd_router" when
//   CDB_RE_ROUTING_INI::use_cdb_re_routing() is on (source -> wire of the source node -> wire of the
//   sink node -> sink), otherwise as two-node trees (source node, sink node) at the end of the
//   chip's FCD network. Node values are die-graph node ids. Sources whose node is the value of a
//   root of the FCD network when the router is made are left alone.
//
//   Only atoms the fitter places (CUT_ATOM_UTIL::is_placeable_by_fitter), or Zelo-marked registers
//   at a LAB Zelo site of the current device's die, take part, as sources and as sinks.
//
//   With the switch cut_simple_fcd_router_dump_network on, work() writes the routing to
//   "cut_pre_fcd_router.rt" and "cut_post_fcd_router.rt" (routing on) or the FCD network to
//   "pre_simple_fcd_router.fcd" and "cut_post_fcd_router.fcd" (routing off) in the working
//   directory, before the search and after the creation.
//
// Threads: the search runs on oneTBB over atom ids, each chunk with its own cache of sink sets; the
// creation runs on the caller's thread in atom-id order, so the chip ends up the same for any
// number of threads. Failed internal conditions report MSG_INTERNAL_ERROR (module "CUT").

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ktl_containers.h"

class CDB_CHIP_DB_ENTRY;
class CDB_ATOM_OTERM;
class CDB_ATOM_ITERM;
class CDB_RE_ROUTING_MODIFIER;
class PVKN_ROUTE_INFO;
namespace KGL {
template <typename NODE_VALUE, typename EDGE_DATA>
class FOREST;
}

class CUT_SIMPLE_FCD_ROUTER {
 public:
  using OTERM_RE_FN = std::function<bool(CDB_ATOM_OTERM*, std::vector<unsigned>*)>;
  using ITERM_RE_FN = std::function<bool(CDB_ATOM_ITERM*, unsigned*)>;
  using SINK_SET = KTL_HASH_SET_LITE<unsigned>;
  static constexpr unsigned k_no_element = 0xFFFFFFFFu;

  CUT_SIMPLE_FCD_ROUTER(CDB_CHIP_DB_ENTRY* chip_db, const PVKN_ROUTE_INFO* route_info, OTERM_RE_FN oterm_re_fn,
                        ITERM_RE_FN iterm_re_fn);
  ~CUT_SIMPLE_FCD_ROUTER();
  CUT_SIMPLE_FCD_ROUTER(const CUT_SIMPLE_FCD_ROUTER&) = delete;
  CUT_SIMPLE_FCD_ROUTER& operator=(const CUT_SIMPLE_FCD_ROUTER&) = delete;

  // Finds the connections and records them. Internal errors: "m_chip_db", "m_route_info",
  // "m_network" (before anything else), "die", "pi" (no device-graph view or place info of the
  // current device's die), "m_oterm_re_fn", "m_iterm_re_fn" (an empty callback, before the search).
  void work();

  // The die-graph node id of a routing element; -1 for an id that is no element.
  int get_pvkn_route_graph_id(unsigned re) const;
  // The elements the element reaches by one FCD edge, each once.
  SINK_SET get_sink_set(unsigned re) const;
  bool is_existing_root_node_in_fcd_network(int node_id) const;

 private:
  struct RECORD {
    unsigned source_re;
    unsigned sink_re;
    const CDB_ATOM_ITERM* sink;
  };
  void build_existing_fcd_root_node_id_set();
  void create_fcd_connection(int source_node, int sink_node, const CDB_ATOM_ITERM* sink);
  void dump_fcd_network(std::string name) const;
  void dump(bool before) const;

  CDB_CHIP_DB_ENTRY* m_chip_db;
  const PVKN_ROUTE_INFO* m_route_info;
  KGL::FOREST<int, int>* m_network;
  OTERM_RE_FN m_oterm_re_fn;
  ITERM_RE_FN m_iterm_re_fn;
  KTL_HASH_SET_LITE<int> m_existing_fcd_root_node_id_set;
  std::unique_ptr<CDB_RE_ROUTING_MODIFIER> m_modifier;
};
