// The "routing" section of device files and the routing-graph queries.
#include "platform/device/dev_route_info.h"

#include <boost/json.hpp>
#include <string>
#include <unordered_set>

#include "platform/device/dev_device.h"
#include "platform/device/dev_json.h"

// Reads a die's routing graph from the device file and answers queries on it. Elements are kept in
// file order, and an element's position in that list is its node id, with a map from gid to node
// id for lookups. The file gives fan-ins only; fan-outs and graph membership are derived from them
// once all elements are known. The builder hands the graph over only when every part of the
// section has passed, and the queries answer an unknown id with an invalid value or an empty list.
unsigned PVKN_ROUTE_ELEMENT::get_fanout(unsigned i) const {
  return i < m_fanout.size() ? m_fanout[i].to : DEV_ILLEGAL_GLOBAL_ID;
}

// The index is the one get_fanout takes: both read the same entry, so get_fanout(i) and
// get_fanout_graph(i) describe one edge.
PVKN_GRAPH_TYPE PVKN_ROUTE_ELEMENT::get_fanout_graph(unsigned i) const {
  return i < m_fanout.size() ? m_fanout[i].graph : PVKN_GRAPH_NONE;
}

bool PVKN_ROUTE_ELEMENT::is_in_graph(PVKN_GRAPH_TYPE graph) const {
  // Every element belongs to the die graph, even one without edges, so no bit is kept for it.
  if (graph == PVKN_GRAPH_DIE) return true;
  // The range test comes first so that an out-of-range value never reaches the shift. Graph number
  // n is tested as bit n, so number 2 is tested with mask 4; link_fanouts sets these bits.
  return graph > PVKN_GRAPH_DIE && graph <= k_pvkn_graph_last && (m_graphs & (1u << graph)) != 0;
}

const PVKN_ROUTE_ELEMENT* PVKN_ROUTE_INFO::get_route_element(unsigned gid) const {
  const auto it = m_node_of.find(gid);
  // The map holds positions and not pointers, so its entries stay right while the builder is still
  // growing m_elements.
  return it == m_node_of.end() ? nullptr : &m_elements[static_cast<size_t>(it->second)];
}

unsigned PVKN_ROUTE_INFO::get_blc_place_block_gid(unsigned gid) const {
  const PVKN_ROUTE_ELEMENT* element = get_route_element(gid);
  return element == nullptr ? DEV_ILLEGAL_GLOBAL_ID : element->get_block();
}

unsigned PVKN_ROUTE_INFO::get_block_icd_port_gid(unsigned block_gid, std::string_view port_name) const {
  // The key has the form read_elements stored, block and name together, because different blocks
  // may have ports of the same name.
  const auto it = m_ports.find(std::make_pair(block_gid, std::string(port_name)));
  return it == m_ports.end() ? DEV_ILLEGAL_GLOBAL_ID : it->second;
}

void PVKN_ROUTE_INFO::get_fanin(unsigned gid, std::vector<unsigned>* out) const {
  // Cleared before the lookup, so an unknown gid gives an empty list and not the caller's earlier
  // contents.
  out->clear();
  if (const PVKN_ROUTE_ELEMENT* element = get_route_element(gid)) *out = element->get_fanins();
}

int PVKN_ROUTE_INFO::get_unoc_channel(unsigned block_gid) const {
  const auto it = m_unoc_channels.find(block_gid);
  // -1 cannot be mistaken for a channel, since read_channels accepts only numbers from 0 up.
  return it == m_unoc_channels.end() ? -1 : it->second;
}

int PVKN_ROUTE_INFO::get_node_id(PVKN_GRAPH_TYPE graph, unsigned gid) const {
  const PVKN_ROUTE_ELEMENT* element = get_route_element(gid);
  // An element has the same node id in each graph it belongs to; the graph only decides whether
  // the id is given out.
  return element != nullptr && element->is_in_graph(graph) ? element->get_node_id() : -1;
}

unsigned PVKN_ROUTE_INFO::get_element_of_node(int node_id) const {
  // Node ids run from 0 to the number of elements less one: with 3 elements, 2 is the last valid
  // id and 3 gives DEV_ILLEGAL_GLOBAL_ID.
  if (node_id < 0 || static_cast<size_t>(node_id) >= m_elements.size()) return DEV_ILLEGAL_GLOBAL_ID;
  return m_elements[static_cast<size_t>(node_id)].get_id();
}

unsigned PVKN_ROUTE_INFO::get_global_id(PVKN_GRAPH_TYPE graph, int node_id) const {
  const PVKN_ROUTE_ELEMENT* element = get_route_element_of_node(node_id);
  return element != nullptr && element->is_in_graph(graph) ? element->get_id() : DEV_ILLEGAL_GLOBAL_ID;
}

PVKN_GRAPH_TYPE PVKN_ROUTE_INFO::get_top_level_graph_from_edge(unsigned from, unsigned to,
                                                               PVKN_ELEMENT_KIND kind) const {
  if (kind != PVKN_ELEMENT_ROUTING) return PVKN_GRAPH_NONE;
  const PVKN_ROUTE_ELEMENT* element = get_route_element(from);
  if (element == nullptr) return PVKN_GRAPH_NONE;
  // The first match is the only one: read_elements refuses a fan-in listed twice for one element,
  // so two elements have at most one edge in each direction.
  for (unsigned i = 0; i < element->get_fanout_size(); ++i) {
    if (element->get_fanout(i) == to) return element->get_fanout_graph(i);
  }
  return PVKN_GRAPH_NONE;
}

namespace platform {

// Holds the graph under construction in m_route while a section is read. It keeps references to
// the checker and the die, so both must outlive it.
class DEV_ROUTE_INFO_BUILDER {
 public:
  DEV_ROUTE_INFO_BUILDER(const DEV_JSON_CHECK& check, const DEV_DIE_INFO& die) : m_check(check), m_die(die) {}

  bool read(const boost::json::value& section, std::unique_ptr<PVKN_ROUTE_INFO>* out) {
    const boost::json::object* object = m_check.object(section, "\"routing\"");
    if (object == nullptr || !m_check.known_keys(*object, {"elements", "unoc_channels", "kinds"}, "\"routing\"")) {
      return false;
    }
    m_route = std::make_unique<PVKN_ROUTE_INFO>();
    // Each of the three parts may be left out; an empty "routing" object gives an empty graph and
    // not an error.
    if (const boost::json::value* elements = DEV_JSON_CHECK::find(section, "elements")) {
      if (!read_elements(*elements)) return false;
    }
    if (const boost::json::value* channels = DEV_JSON_CHECK::find(section, "unoc_channels")) {
      if (!read_channels(*channels)) return false;
    }
    // Kinds are read after the elements, whatever their order in the file, because read_kinds
    // looks up each gid among the elements already stored.
    if (const boost::json::value* kinds = DEV_JSON_CHECK::find(section, "kinds")) {
      if (!read_kinds(*kinds)) return false;
    }
    *out = std::move(m_route);
    return true;
  }

 private:
  bool block(const boost::json::value& value, std::string_view what, unsigned* out) const {
    int64_t n = 0;
    // The upper bound keeps DEV_ILLEGAL_GLOBAL_ID itself from being read as an id. The die's block
    // count is tested separately so that the message can name it.
    if (!m_check.integer(value, what, 0, DEV_ILLEGAL_GLOBAL_ID - 1, &n)) return false;
    if (n >= m_die.get_number_of_blocks()) {
      return m_check.fail(value, std::string(what) + " " + std::to_string(n) + " is no block: the die has " +
                                     std::to_string(m_die.get_number_of_blocks()) + " blocks");
    }
    *out = static_cast<unsigned>(n);
    return true;
  }

  bool read_elements(const boost::json::value& value) {
    const boost::json::array* list = m_check.array(value, "\"elements\"");
    if (list == nullptr) return false;
    // Fan-ins may name elements listed later; they are checked once all are known.
    std::vector<std::pair<unsigned, const boost::json::value*>> fanins;
    for (const boost::json::value& item : *list) {
      const boost::json::array* fields = m_check.array(item, "a routing element");
      if (fields == nullptr) return false;
      if (fields->size() != 3 && fields->size() != 4) {
        return m_check.fail(item, "a routing element is [gid, block, [fan-in, ...]] or [gid, block, [fan-in, ...], port]");
      }
      int64_t n = 0;
      if (!m_check.integer((*fields)[0], "a routing element's gid", 0, DEV_ILLEGAL_GLOBAL_ID - 1, &n)) return false;
      const auto gid = static_cast<unsigned>(n);
      // Blocks and routing elements share one range of ids: on a die with 100 blocks, 0 to 99 are
      // blocks and 100 is the first gid a routing element may take.
      if (gid < m_die.get_number_of_blocks()) {
        return m_check.fail((*fields)[0], "routing element " + std::to_string(gid) +
                                              " takes the gid of a die block: routing gids start at " +
                                              std::to_string(m_die.get_number_of_blocks()));
      }
      PVKN_ROUTE_ELEMENT element;
      element.m_id = gid;
      // This is the position the element will get from the push_back at the end of the loop body;
      // nothing else may be added to m_elements in between.
      element.m_node = static_cast<int>(m_route->m_elements.size());
      if (!block((*fields)[1], "the block of a routing element", &element.m_block)) return false;
      const boost::json::array* fanin = m_check.array((*fields)[2], "a routing element's fan-in");
      if (fanin == nullptr) return false;
      // The set is made anew for each element: one driver may feed many elements, but may feed a
      // given element only once, even if the second entry names another graph.
      std::unordered_set<unsigned> seen;
      for (const boost::json::value& f : *fanin) {
        unsigned from = 0;
        PVKN_GRAPH_TYPE graph = PVKN_GRAPH_GENERAL;
        if (!read_fanin(f, &from, &graph)) return false;
        if (!seen.insert(from).second) {
          return m_check.fail(f, "fan-in " + std::to_string(from) + " of routing element " + std::to_string(gid) +
                                     " is listed twice");
        }
        // These two lists run in parallel, and link_fanouts reads both with one index.
        element.m_fanin.push_back(from);
        element.m_fanin_graph.push_back(graph);
        // The address of the JSON value is kept so that the later check can place its message at
        // this fan-in; the document owns the value and outlasts this call.
        fanins.emplace_back(from, &f);
      }
      if (fields->size() == 4) {
        std::string port;
        if (!m_check.string((*fields)[3], "a port name", &port)) return false;
        if (port.empty()) return m_check.fail((*fields)[3], "a port name must not be empty");
        // The pair takes a copy of the name, so port is still whole for the message and for the
        // move into the element below.
        if (!m_route->m_ports.emplace(std::make_pair(element.m_block, port), gid).second) {
          return m_check.fail((*fields)[3], "block " + std::to_string(element.m_block) + " has two ports named " +
                                                dev_json_quote(port));
        }
        element.m_port = std::move(port);
      }
      if (!m_route->m_node_of.emplace(gid, element.m_node).second) {
        return m_check.fail((*fields)[0], "routing element " + std::to_string(gid) + " is listed twice");
      }
      m_route->m_elements.push_back(std::move(element));
    }
    for (const auto& [gid, where] : fanins) {
      if (!m_route->is_routing_element(gid)) {
        return m_check.fail(*where, "fan-in " + std::to_string(gid) + " is no routing element");
      }
    }
    // This has to follow the check above: link_fanouts looks up drivers with at(), which throws
    // for a gid that is no element.
    link_fanouts();
    return true;
  }

  // A fan-in: a gid (an edge of the general routing) or [gid, graph].
  bool read_fanin(const boost::json::value& value, unsigned* from, PVKN_GRAPH_TYPE* graph) const {
    int64_t n = 0;
    // Points at the value itself or at the first entry of the pair, so one check serves both forms
    // and its message lands on the gid. A plain 120 leaves *graph as the caller set it, to
    // PVKN_GRAPH_GENERAL.
    const boost::json::value* gid = &value;
    if (value.is_array()) {
      const boost::json::array& pair = value.get_array();
      if (pair.size() != 2) return m_check.fail(value, "a fan-in is a gid or [gid, graph]");
      gid = &pair[0];
      if (!m_check.integer(pair[1], "a fan-in's graph", PVKN_GRAPH_GENERAL, k_pvkn_graph_last, &n)) return false;
      *graph = static_cast<PVKN_GRAPH_TYPE>(n);
    }
    if (!m_check.integer(*gid, "a fan-in gid", 0, DEV_ILLEGAL_GLOBAL_ID - 1, &n)) return false;
    *from = static_cast<unsigned>(n);
    return true;
  }

  // Each fan-in edge, once all elements are known, as a fan-out of its driver (in file order of the
  // driven elements); both ends join the edge's graph.
  void link_fanouts() {
    // No element is added from here on, so the references to both ends of an edge stay valid, also
    // when an element lists itself as a fan-in.
    std::vector<PVKN_ROUTE_ELEMENT>& elements = m_route->m_elements;
    for (PVKN_ROUTE_ELEMENT& to : elements) {
      for (size_t i = 0; i < to.m_fanin.size(); ++i) {
        PVKN_ROUTE_ELEMENT& from = elements[static_cast<size_t>(m_route->m_node_of.at(to.m_fanin[i]))];
        const PVKN_GRAPH_TYPE graph = to.m_fanin_graph[i];
        // If element 101 lists 100 as a fan-in, 100 gains a fan-out to 101 here, and both get the
        // graph's bit below.
        from.m_fanout.push_back({to.m_id, graph});
        // The mask is cut to eight bits, so a graph number above 7 would be lost here.
        from.m_graphs |= static_cast<uint8_t>(1u << graph);
        to.m_graphs |= static_cast<uint8_t>(1u << graph);
      }
    }
  }

  // Rows [element kind, [gid, ...]]: each kind once, each element in at most one row.
  bool read_kinds(const boost::json::value& value) {
    const boost::json::array* list = m_check.array(value, "\"kinds\"");
    if (list == nullptr) return false;
    for (const boost::json::value& item : *list) {
      const boost::json::array* fields = m_check.array(item, "a routing kind row");
      if (fields == nullptr) return false;
      if (fields->size() != 2) return m_check.fail(item, "a routing kind row is [element kind, [gid, ...]]");
      std::string name;
      if (!m_check.string((*fields)[0], "an element kind", &name)) return false;
      const DEV_ELEMENT_ENUM kind = dev_element_by_name(name.c_str());
      // Converting the kind back to text and comparing demands the exact spelling, should the
      // lookup accept any other.
      if (!dev_element_is_real(kind) || name != dsym_dev_element_to_string(kind)) {
        return m_check.fail((*fields)[0], "unknown device element " + dev_json_quote(name));
      }
      // A kind is entered in the counts even when its list is empty, so a second row for it is
      // refused in that case too.
      if (m_route->m_kind_counts.count(kind) != 0) {
        return m_check.fail((*fields)[0], "routing kind " + name + " has two rows");
      }
      const boost::json::array* gids = m_check.array((*fields)[1], "the elements of a routing kind");
      if (gids == nullptr) return false;
      int index = 0;
      for (const boost::json::value& g : *gids) {
        int64_t n = 0;
        if (!m_check.integer(g, "a routing element's gid", 0, DEV_ILLEGAL_GLOBAL_ID - 1, &n)) return false;
        const auto found = m_route->m_node_of.find(static_cast<unsigned>(n));
        if (found == m_route->m_node_of.end()) {
          return m_check.fail(g, "routing kind " + name + " lists " + std::to_string(n) + ", which is no routing element");
        }
        PVKN_ROUTE_ELEMENT& element = m_route->m_elements[static_cast<size_t>(found->second)];
        // DEV_ELEMENT_INVALID marks an element that has no kind yet. The test also catches a gid
        // repeated within one row, since its first occurrence has already set the kind.
        if (element.m_element != DEV_ELEMENT_INVALID) {
          return m_check.fail(g, "routing element " + std::to_string(n) + " has two kinds");
        }
        element.m_element = kind;
        // The index follows the order in the row and not the gid: in a row listing 300, 120, 210
        // they get 0, 1 and 2.
        element.m_index = index++;
      }
      // Stored only after the whole row has passed, so the count is also one more than the last
      // index given out.
      m_route->m_kind_counts[kind] = gids->size();
    }
    return true;
  }

  bool read_channels(const boost::json::value& value) {
    const boost::json::array* list = m_check.array(value, "\"unoc_channels\"");
    if (list == nullptr) return false;
    for (const boost::json::value& item : *list) {
      const boost::json::array* fields = m_check.array(item, "a uNOC channel");
      if (fields == nullptr) return false;
      if (fields->size() != 2) return m_check.fail(item, "a uNOC channel is [block, channel]");
      unsigned gid = 0;
      if (!block((*fields)[0], "the block of a uNOC channel", &gid)) return false;
      int64_t channel = 0;
      if (!m_check.integer((*fields)[1], "a uNOC channel", 0, 1'000'000, &channel)) return false;
      // A block has at most one channel, but several blocks may name the same channel.
      if (!m_route->m_unoc_channels.emplace(gid, static_cast<int>(channel)).second) {
        return m_check.fail((*fields)[0], "block " + std::to_string(gid) + " has two uNOC channels");
      }
    }
    return true;
  }

  const DEV_JSON_CHECK& m_check;
  const DEV_DIE_INFO& m_die;
  std::unique_ptr<PVKN_ROUTE_INFO> m_route;
};

bool dev_read_route_info(const DEV_JSON_CHECK& check, const boost::json::value& root, const DEV_DIE_INFO& die,
                         std::unique_ptr<PVKN_ROUTE_INFO>* out) {
  const boost::json::value* section = DEV_JSON_CHECK::find(root, "routing");
  // Without the section the read succeeds and *out keeps what it held, so a caller must be ready
  // for a device with no routing graph.
  if (section == nullptr) return true;
  // The builder lives for this call only: when reading fails, the half-built graph goes with it
  // and *out is unchanged.
  return DEV_ROUTE_INFO_BUILDER(check, die).read(*section, out);
}

}  // namespace platform
