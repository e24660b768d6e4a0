// The simple FCD router: a parallel search for fast connections, then a serial creation in atom-id
// order (cut_simple_fcd_router.h).
#include "cut_simple_fcd_router.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cut_atom_dumper.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_lab_zelo_sites.h"
#include "platform/device/dev_route_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_routing.h"
#include "platform/netlist/kgl_forest.h"

namespace {

// Finds pairs of routing elements joined by a direct edge of the FCD graph and records each pair
// as a connection. The constructor takes a snapshot of the roots already in the network; work()
// then checks its inputs, searches the atoms in parallel and creates the connections serially. The
// search works on route element numbers obtained from two callbacks, and these are translated to
// graph node ids only for the root test and for the creation. Results go either to the chip's
// routing through a modifier or to the FCD network, depending on a global switch.
constexpr const char* k_dump_switch = "cut_simple_fcd_router_dump_network";

// Marked noreturn, so the code after a failed check in work() can rely on the pointer it tested.
[[noreturn]] void fail(const char* condition, int line) {
  MSG_INTERNAL_ERROR::report(condition, "CUT", "cut_simple_fcd_router", line);
}

// The sink sets one chunk of the search has computed, by source element.
using SINK_CACHE = KTL_HASH_LITE<unsigned, CUT_SIMPLE_FCD_ROUTER::SINK_SET>;

}  // namespace

// A null chip database is tolerated here and leaves the network null and the root set empty;
// work() is the place that insists on both. The callbacks are moved in, so the router keeps its
// own.
CUT_SIMPLE_FCD_ROUTER::CUT_SIMPLE_FCD_ROUTER(CDB_CHIP_DB_ENTRY* chip_db, const PVKN_ROUTE_INFO* route_info,
                                             OTERM_RE_FN oterm_re_fn, ITERM_RE_FN iterm_re_fn)
    : m_chip_db(chip_db),
      m_route_info(route_info),
      m_network(chip_db != nullptr ? chip_db->get_fcd_re_network() : nullptr),
      m_oterm_re_fn(std::move(oterm_re_fn)),
      m_iterm_re_fn(std::move(iterm_re_fn)) {
  build_existing_fcd_root_node_id_set();
  if (CDB_RE_ROUTING_INI::use_cdb_re_routing() && chip_db != nullptr) {
    m_modifier = std::make_unique<CDB_RE_ROUTING_MODIFIER>(&chip_db->get_routing(), "vpr_fcd_router");
  }
}

CUT_SIMPLE_FCD_ROUTER::~CUT_SIMPLE_FCD_ROUTER() = default;

void CUT_SIMPLE_FCD_ROUTER::build_existing_fcd_root_node_id_set() {
  if (m_network == nullptr) return;
  // The set holds the node ids stored at the roots, not the root indices, because the search later
  // asks by node id.
  for (const int root : m_network->roots()) m_existing_fcd_root_node_id_set.insert(m_network->value(root));
}

// Element numbers and node ids are different number spaces. The callbacks and the sink sets use
// elements, while the root set and the created connections use ids of the die graph.
int CUT_SIMPLE_FCD_ROUTER::get_pvkn_route_graph_id(unsigned re) const {
  return m_route_info->get_node_id(PVKN_GRAPH_DIE, re);
}

// Keeps the fan-outs whose edge belongs to the FCD graph and drops the rest. An unknown element
// gives an empty set, which the search treats as a source without fast connections.
CUT_SIMPLE_FCD_ROUTER::SINK_SET CUT_SIMPLE_FCD_ROUTER::get_sink_set(unsigned re) const {
  SINK_SET sinks;
  const PVKN_ROUTE_ELEMENT* element = m_route_info->get_route_element(re);
  if (element == nullptr) return sinks;
  for (unsigned i = 0; i < element->get_fanout_size(); ++i) {
    const unsigned to = element->get_fanout(i);
    if (m_route_info->get_top_level_graph_from_edge(re, to, PVKN_ELEMENT_ROUTING) == PVKN_GRAPH_FCD) sinks.insert(to);
  }
  return sinks;
}

bool CUT_SIMPLE_FCD_ROUTER::is_existing_root_node_in_fcd_network(int node_id) const {
  return m_existing_fcd_root_node_id_set.contains(node_id);
}

// Exactly one of the two stores receives the connection. In the network each call adds a root of
// its own, so a source with two sinks appears as two roots with one child each.
void CUT_SIMPLE_FCD_ROUTER::create_fcd_connection(int source_node, int sink_node, const CDB_ATOM_ITERM* sink) {
  if (CDB_RE_ROUTING_INI::use_cdb_re_routing()) {
    // The switch may have been turned on after construction: the routing still takes the connection.
    if (m_modifier == nullptr) {
      m_modifier = std::make_unique<CDB_RE_ROUTING_MODIFIER>(&m_chip_db->get_routing(), "vpr_fcd_router");
    }
    // The modifier path needs the netlist as well: the source term is looked up from the sink, and
    // both wires are then attached to the sink entry, first the source node and then the sink
    // node.
    const int source = m_modifier->insert_source(sink->get_source(CDB_TRAVERSE::FLATTEN));
    const int k = m_modifier->insert_sink(source, sink, false);
    m_modifier->insert_wire_as_parent(k, source_node);
    m_modifier->insert_wire_as_parent(k, sink_node);
    return;
  }
  const int root = m_network->add_root(source_node);
  m_network->add_child(root, sink_node, 0);
}

void CUT_SIMPLE_FCD_ROUTER::dump_fcd_network(std::string name) const {
  name += ".fcd";
  cut_dump_re_network(name.c_str(), *m_network);
}

// Does nothing unless the dump switch is on. The file follows the store in use, so the dumps
// before and after a run can be compared. A failed write leaves only a debug line and does not
// stop the routing.
void CUT_SIMPLE_FCD_ROUTER::dump(bool before) const {
  if (!cfg_is_on(k_dump_switch)) return;
  if (!CDB_RE_ROUTING_INI::use_cdb_re_routing()) {
    dump_fcd_network(before ? "pre_simple_fcd_router" : "cut_post_fcd_router");
    return;
  }
  std::ostringstream text;
  m_chip_db->get_routing().debug_dump(text, CDB_RE_ROUTING_ZELO_SKIP{});
  std::string error;
  if (!platform::write_file_atomic(before ? "cut_pre_fcd_router.rt" : "cut_post_fcd_router.rt", text.str(), &error)) {
    cut_debug_printf(2, "%s", error.c_str());
  }
}

void CUT_SIMPLE_FCD_ROUTER::work() {
  if (m_chip_db == nullptr) fail("m_chip_db", __LINE__);
  if (m_route_info == nullptr) fail("m_route_info", __LINE__);
  if (m_network == nullptr) fail("m_network", __LINE__);

  dump(true);

  CDB_ATOM_NETLIST* netlist = m_chip_db->get_atom_netlist();
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const PVKN_DIE_INFO* die = device != nullptr ? device->get_pvkn_die_info() : nullptr;
  if (die == nullptr) fail("die", __LINE__);
  const PVKN_PLACE_INFO* place = die->get_place_info();
  // The callbacks are checked on the calling thread, before any task starts.
  if (place == nullptr) fail("pi", __LINE__);
  // An empty callback would throw on a worker thread; a router without both finds nothing sound.
  if (!m_oterm_re_fn) fail("m_oterm_re_fn", __LINE__);
  if (!m_iterm_re_fn) fail("m_iterm_re_fn", __LINE__);

  const unsigned next_id = netlist != nullptr ? netlist->get_max_atom_id() : 0;
  // Indexed by atom id, with null for atoms that do not take part. This gives the parallel loop a
  // plain integer range and lets a sink atom be tested by one lookup.
  std::vector<CDB_ATOM_NODE*> atoms(next_id, nullptr);
  if (netlist != nullptr) {
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      const bool qualifies =
          CUT_ATOM_UTIL::is_placeable_by_fitter(atom) ||
          (CUT_ATOM_UTIL::is_zelo_marked_reg(atom) && ZELO::UTIL::is_lab_zelo(atom->get_location_index(), place));
      // The bound keeps an id outside the table from writing past its end.
      if (qualifies && atom->get_id() < next_id) atoms[atom->get_id()] = atom;
    }
  }
  // One slot per source atom. A task appends only to the slots of its own ids, so the tasks need
  // no lock.
  std::vector<std::vector<RECORD>> connections(next_id);

  auto search = [&](unsigned id, SINK_CACHE& cache) {
    CDB_ATOM_NODE* atom = atoms[id];
    if (atom == nullptr) return;
    std::vector<unsigned> sources;
    for (CDB_ATOM_OTERM* oterm : oterms(atom)) {
      if (!oterm->has_fanout(CDB_TRAVERSE::FLATTEN)) continue;
      sources.clear();
      // A callback that answers false gives no element, whatever it wrote.
      if (!m_oterm_re_fn(oterm, &sources) || sources.empty()) continue;
      for (auto it = oterm->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != oterm->end_iterm_fanout(); ++it) {
        CDB_ATOM_ITERM* iterm = *it;
        const unsigned sink_atom = iterm->get_my_node()->get_id();
        // Both ends must qualify: a sink whose atom was left out of the table is skipped before
        // its callback is asked.
        if (sink_atom >= next_id || atoms[sink_atom] == nullptr) continue;
        unsigned sink_re = k_no_element;
        if (!m_iterm_re_fn(iterm, &sink_re) || sink_re == k_no_element) continue;
        for (const unsigned f : sources) {
          auto found = cache.find(f);
          if (found == cache.end()) {
            const int node = get_pvkn_route_graph_id(f);
            // A source that is already a root gets an empty set, so it yields no new connection.
            // The set is cached by element, and further sinks of the same source cost one lookup.
            found = cache.insert(f, is_existing_root_node_in_fcd_network(node) ? SINK_SET() : get_sink_set(f)).first;
          }
          // The loop goes on after a hit. If sources 10 and 11 both reach sink 50, two records are
          // stored for that sink.
          if (found->second.contains(sink_re)) connections[id].push_back(RECORD{f, sink_re, iterm});
        }
      }
    }
  };
  if (next_id != 0) {
    tbb::parallel_for(
        tbb::blocked_range<unsigned>(0, next_id, 1),
        [&](const tbb::blocked_range<unsigned>& chunk) {
          // The cache belongs to one chunk and is not shared between threads. Neighbouring chunks
          // may compute the same set again, but with the same result.
          SINK_CACHE cache;
          for (unsigned id = chunk.begin(); id != chunk.end(); ++id) search(id, cache);
        },
        tbb::auto_partitioner());
  }

  int count = 0;
  // Creation is serial because it changes shared routing data. Reading the slots by id makes the
  // order independent of how the chunks were scheduled, and since the search is over, new roots
  // cannot affect it.
  for (const std::vector<RECORD>& records : connections) {
    for (const RECORD& r : records) {
      create_fcd_connection(get_pvkn_route_graph_id(r.source_re), get_pvkn_route_graph_id(r.sink_re), r.sink);
      ++count;
    }
  }
  cut_debug_printf(2, "%s", cut_safe_printf_text("CUT_SIMPLE_FCD_ROUTER generated %d FCD connection\n", count).c_str());

  dump(false);
}
