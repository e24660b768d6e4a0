// Subgraph export: the region of a netlist that two id sets select, as one document (plain, with
// implied groups or sublocations, or as a minimal closure), its per-node and device annotations,
// and the switch-driven dump of such documents to files.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_profile.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/catalog/dev_elements.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT {

namespace {

// Builds a JSON document for a region of a netlist and writes such documents to files. An export
// makes a connection graph, picks the nodes and edges that two id sets reach, writes them as the
// graph layer, annotates the nodes and adds the device last. Atoms of either set are explicit and
// get the full annotations. Neighbours get an expanded mark and little else, or, in the minimal
// closure, are replaced by generated dangling entries. The group and sublocation forms and the
// dump prepare their id sets and then go through the plain export.
constexpr const char* k_source = "cut_atom_netlist_subgraph_import_export_utility";

// Keeps a profile bin open for as long as the object lives, so an early return or an exception
// closes it too. Only the pointer is kept, so the text must outlive the object; the callers pass
// literals.
struct PROFILE {
  const char* name;
  explicit PROFILE(const char* bin) : name(bin) { GEN_PROFILE_BINS::open_with_tag("CUT", bin, 0, "CUT"); }
  ~PROFILE() { GEN_PROFILE_BINS::close(name); }
};

int node_id(const boost::json::object& node) {
  const boost::json::value& id = node.at(k_id);
  // An id held as another number kind goes through double, which represents each int exactly.
  return id.is_int64() ? static_cast<int>(id.get_int64()) : static_cast<int>(id.to_number<double>());
}

// The map has to come from the same netlist and traversal mode as the document; otherwise an id
// may have no atom, which is reported as an internal error.
CDB_ATOM_NODE* atom_of(const std::unordered_map<unsigned, CDB_ATOM_NODE*>& atoms, int id) {
  const auto it = atoms.find(static_cast<unsigned>(id));
  if (it == atoms.end()) MSG_INTERNAL_ERROR::report("atom of a node id", "CUT", k_source, __LINE__);
  return it->second;
}

// The graph layer of the nodes in `keep` and of the edges out of `fanout_atom_ids` or into
// `fanin_atom_ids` between them.
boost::json::object graph_layer(const CDB_ATOM_NETLIST_KGL_ADAPTER& graph, const ATOM_ID_SET& keep,
                                const ATOM_ID_SET& fanin_atom_ids, const ATOM_ID_SET& fanout_atom_ids) {
  const KGL::STATIC_FILTERED_GRAPH view(
      &graph, [&](int v) { return keep.count(v) != 0; },
      [&](int e) {
        const CDB_ATOM_CONN_EDGE edge = graph.get_edge(e);
        // An edge between two neighbours drops out here. With 1 alone in both sets and edges 1->2,
        // 1->3 and 2->3, all three nodes are kept but only the first two edges.
        return fanout_atom_ids.count(edge.source) != 0 || fanin_atom_ids.count(edge.target) != 0;
      });
  return kgl_write_graph_to_json(view, make_document_storage());
}

// The atoms of both sets, and the neighbours outside them that the sets reach: the fan-out atoms of
// `fanout_atom_ids` atoms and the drivers of `fanin_atom_ids` atoms, one step deep.
struct REGION {
  ATOM_ID_SET explicit_ids;
  ATOM_ID_SET neighbours;
};

REGION region_of(const CDB_ATOM_NETLIST_KGL_ADAPTER& graph, const ATOM_ID_SET& fanin_atom_ids,
                 const ATOM_ID_SET& fanout_atom_ids) {
  REGION region;
  region.explicit_ids = fanout_atom_ids;
  region.explicit_ids.insert(fanin_atom_ids.begin(), fanin_atom_ids.end());
  for (const int v : region.explicit_ids) {
    // An id that the graph does not have brings no neighbours. It stays in explicit_ids, where it
    // matches no node of the document.
    if (!graph.has_node(v)) continue;
    if (fanout_atom_ids.count(v)) collect_fanout_ids_outside(graph, v, region.neighbours, region.explicit_ids);
    if (fanin_atom_ids.count(v)) collect_fanin_ids_outside(graph, v, region.neighbours, region.explicit_ids);
  }
  return region;
}

// Has to run after annotate_subgraph_nodes: the device step knows neighbours by their expanded
// mark, and without it they would get placement members as well. With no current device only the
// origin is written.
void add_origin_and_device(boost::json::object& document, CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE mode) {
  document[k_origin] = k_origin_text;
  if (const DEV_DEVICE* device = DMGR_UTILITY::get_current_device()) {
    const DEV_BASIC_INFO* info = device->get_basic_info();
    if (info == nullptr) MSG_INTERNAL_ERROR::report("basic_info != nullptr", "CUT", k_source, __LINE__);
    annotate_device_metadata(document, netlist, info->get_family_enum(), info->get_part_enum(), mode);
  }
}

// The nodes of a document by id.
std::unordered_map<int, boost::json::object*> nodes_by_id(boost::json::object& document) {
  // The pointers lead into the document's node array and hold only while that array does not grow.
  // Adding members to the nodes themselves is fine.
  std::unordered_map<int, boost::json::object*> nodes;
  for (boost::json::value& node : document.at(k_node_info).as_array()) {
    nodes.emplace(node_id(node.as_object()), &node.as_object());
  }
  return nodes;
}

// Adds the clock buffers that feed `atom` and the blackbox and boundary atoms between them and the
// atom (in `mode`) to `fanin_atom_ids`.
void add_implied_atoms(const CDB_ATOM_NODE* atom, CDB_TRAVERSE mode, ATOM_ID_SET& fanin_atom_ids) {
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
    if (iterm == nullptr || iterm->is_empty_slot() || !iterm->is_connected(false)) continue;
    // The flattened source looks through the hierarchy, so a clock buffer is found even when
    // boundary atoms lie between it and the input.
    const CDB_ATOM_OTERM* seen = iterm->get_source(CDB_TRAVERSE::FLATTEN);
    const CDB_ATOM_NODE* clkbuf = seen != nullptr ? seen->get_my_node() : nullptr;
    if (clkbuf == nullptr || !clkbuf->is_clkbuf()) continue;
    fanin_atom_ids.insert(static_cast<int>(clkbuf->get_id()));
    // Walks back in the document's own mode, where the atoms in between show up as nodes. From
    // each box or boundary port it crosses from the output to the equivalent input and goes on to
    // that input's source. The walk ends at the first atom of another kind or when there is no
    // driver: for buffer C, port P, input, it adds P and stops at C, which was added above.
    for (const CDB_ATOM_OTERM* driver = iterm->get_source(mode); driver != nullptr;) {
      const CDB_ATOM_NODE* boundary = driver->get_my_node();
      if (boundary == nullptr || !(boundary->is_box() || boundary->is_boundary_port())) break;
      fanin_atom_ids.insert(static_cast<int>(boundary->get_id()));
      const CDB_ATOM_ITERM* across = cdb_hier_get_equivalent_iterm(driver);
      if (across == nullptr) MSG_INTERNAL_ERROR::report("driver_iterm != nullptr", "CUT", k_source, __LINE__);
      driver = across->get_source(mode);
    }
  }
}

// The export of given atoms with their implied atoms; `lists` are the caller's lists in order.
template <class ATOM>
boost::json::object export_with_implied(const std::vector<std::span<ATOM const>>& lists, bool groups,
                                        CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE mode) {
  ATOM_ID_SET fanin_atom_ids;
  for (const auto& list : lists) {
    for (const auto* atom : list) {
      if (atom != nullptr) fanin_atom_ids.insert(static_cast<int>(atom->get_id()));
    }
  }
  // Copied before the implied atoms join, so these are in the fan-in set only. Their drivers are
  // exported, but not their whole fan-out, which for a clock buffer can be very large.
  const ATOM_ID_SET fanout_atom_ids = fanin_atom_ids;
  for (const auto& list : lists) {
    for (const auto* atom : list) {
      if (atom != nullptr) add_implied_atoms(atom, mode, fanin_atom_ids);
    }
  }
  boost::json::object document = filter_and_export_subgraph(fanin_atom_ids, fanout_atom_ids, netlist, mode);
  // Null entries still count as positions: in {a, null, b} atom b gets position 2. emplace does
  // not overwrite, so an atom listed twice keeps its first place.
  std::unordered_map<int, std::pair<int, int>> place;  // atom id -> (group, position), first occurrence
  for (size_t g = 0; g < lists.size(); ++g) {
    for (size_t i = 0; i < lists[g].size(); ++i) {
      if (lists[g][i] != nullptr) place.emplace(static_cast<int>(lists[g][i]->get_id()), std::pair{int(g), int(i)});
    }
  }
  for (boost::json::value& value : document.at(k_node_info).as_array()) {
    boost::json::object& node = value.as_object();
    const auto it = place.find(node_id(node));
    // Neighbours and implied atoms that are in none of the lists get neither member.
    if (it == place.end()) continue;
    node[k_metadata_sublocation] = it->second.second;
    if (groups) node[k_metadata_group] = it->second.first;
  }
  return document;
}

// One piece of a switch value: a decimal int, blanks before it and characters after its digits
// allowed (the reading the switch has always had).
bool parse_atom_id_piece(std::string_view piece, int* out) {
  // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over first. "
  // 12abc" gives 12, while "abc" and an empty piece fail.
  size_t at = 0;
  while (at < piece.size() && std::isspace(static_cast<unsigned char>(piece[at]))) ++at;
  if (at < piece.size() && piece[at] == '+') ++at;
  const char* first = piece.data() + at;
  const char* last = piece.data() + piece.size();
  long long value = 0;
  const auto result = std::from_chars(first, last, value);
  if (result.ec != std::errc() || result.ptr == first) return false;
  // Reading into long long lets a value just beyond int be refused here; the cast below would
  // change it without notice.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
  // Once a plus has been skipped, from_chars would still take a minus, so "+-5" is refused here.
  // On every failure *out is left untouched.
  if (at > 0 && piece[at - 1] == '+' && first < last && *first == '-') return false;
  *out = static_cast<int>(value);
  return true;
}

// Pieces of a text cut at `separator`, as a line reader with that line end gives them: a piece
// after the last separator only when it is not empty.
std::vector<std::string_view> pieces_of(std::string_view text, char separator) {
  // With ',' as separator "1,2," gives "1" and "2", ",1" gives an empty piece and "1", and an
  // empty text gives no pieces. The pieces are views into text and need it alive.
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start < text.size()) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return pieces;
}

}  // namespace

// Holds the atoms that a walk in this mode visits, so pass the mode that the document's graph was
// made with. Each call walks the netlist again.
std::unordered_map<unsigned, CDB_ATOM_NODE*> make_atom_id_map(CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE mode) {
  std::unordered_map<unsigned, CDB_ATOM_NODE*> atoms;
  if (netlist == nullptr) MSG_INTERNAL_ERROR::report("netlist", "CUT", k_source, __LINE__);
  fill_atom_id_index(netlist->begin_node_list(mode), netlist->end_node_list(), atoms);
  return atoms;
}

// ---- the plain export

boost::json::object filter_and_export_subgraph(const ATOM_ID_SET& fanin_atom_ids, const ATOM_ID_SET& fanout_atom_ids,
                                               CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE mode) {
  PROFILE profile("CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT::filter_and_export_subgraph");
  if (netlist == nullptr) MSG_INTERNAL_ERROR::report("netlist", "CUT", k_source, __LINE__);
  const auto graph = cdb_atom_make_connection_graph(netlist, mode);
  REGION region = region_of(*graph, fanin_atom_ids, fanout_atom_ids);
  // From here on neighbours holds the whole node set for the graph layer. explicit_ids stays
  // separate, because the annotation step has to tell the two kinds of node apart.
  region.neighbours.insert(region.explicit_ids.begin(), region.explicit_ids.end());
  boost::json::object document = graph_layer(*graph, region.neighbours, fanin_atom_ids, fanout_atom_ids);
  annotate_subgraph_nodes(netlist, region.explicit_ids, document, mode);
  add_origin_and_device(document, netlist, mode);
  return document;
}

// With one set for both directions each atom brings in its drivers as well as its fan-out atoms.
boost::json::object filter_and_export_subgraph(const ATOM_ID_SET& ids, CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE mode) {
  return filter_and_export_subgraph(ids, ids, netlist, mode);
}

// Run it once per document: the atom type is appended to the node's data text and dangling outputs
// to their lists, so a second pass would double both.
void annotate_subgraph_nodes(CDB_ATOM_NETLIST* netlist, const ATOM_ID_SET& explicit_ids, boost::json::object& document,
                             CDB_TRAVERSE mode) {
  const auto atoms = make_atom_id_map(netlist, mode);
  // Without a namespace the nodes get no name member at all; with one, an atom that has no
  // instance name gets an empty name.
  const bool named = netlist->get_namespace() != nullptr;
  std::string path;
  for (boost::json::value& value : document.at(k_node_info).as_array()) {
    boost::json::object& node = value.as_object();
    const int id = node_id(node);
    const CDB_ATOM_NODE* atom = atom_of(atoms, id);
    // The atom type after the basic type, so that an import makes the same kind of atom.
    if (const char* type = cdb_atom_type_name(atom->get_atom_type()); type != nullptr) {
      boost::json::string& data = node.at(k_data).as_string();
      data.append(" ");
      data.append(type);
    }
    annotate_cga_data_on_node(atom, node, mode);
    if (named) {
      const HDB_INSTANCE_NAME* name = atom->get_instance_name();
      // The buffer is reused, and an atom without a name would otherwise show the name of the atom
      // before it.
      path.clear();
      if (name != nullptr) name->get_short_hpath(&path, HDB_HPATH_FORMAT_TYPE(3));
      node[k_metadata_name] = std::string_view(path);
    }
    // An explicit atom carries everything that the loaders can put back. A neighbour is there for
    // its connections, so it gets the mark and at most its preferred output.
    if (explicit_ids.count(id)) {
      write_dangling_oterm_data_on_node(atom, node, mode);
      annotate_connection_property_data_on_node(atom, node);
      write_a2c_data_on_node(atom, node);
      write_atom_bit_data_on_node(atom, node);
    } else {
      node[k_metadata] = k_expanded;
      write_expanded_dangling_oterm_data_on_node(atom, node, mode, explicit_ids);
    }
  }
}

// Family and part go on the document even without a netlist. The placement members need both a
// netlist and a current device; when either is missing the nodes stay as they are.
void annotate_device_metadata(boost::json::object& document, CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family,
                              int part, CDB_TRAVERSE mode) {
  // Family 0 and DEV_PART_INVALID count as not set, and the member is then left out.
  if (family != 0) document[k_metadata_family] = dstr_get_debug_string(family);
  if (part != DEV_PART_INVALID) document[k_metadata_part] = DEV_PART_MANAGER().get_name_of(part);
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (netlist == nullptr || device == nullptr) return;
  const auto atoms = make_atom_id_map(netlist, mode);
  const DEV_DIE_INFO* die = device->get_die_info();
  for (boost::json::value& value : document.at(k_node_info).as_array()) {
    boost::json::object& node = value.as_object();
    // Only the exact expanded mark excludes a node; a missing member or another value does not.
    if (const boost::json::value* mark = node.if_contains(k_metadata); mark != nullptr && mark->is_string() &&
                                                                         mark->get_string() == k_expanded) {
      continue;
    }
    const CDB_ATOM_NODE* atom = atom_of(atoms, node_id(node));
    if (!atom->is_placed()) continue;
    const unsigned index = atom->get_location_index();
    const std::string name = die->get_location_name(index);
    if (name.empty()) continue;  // a location of no block of this die has no name to give
    node[k_metadata_location] = name;
    const DEV_PLACE_BLOCK* block = die->get_block(index);
    // A location can have a name and yet no block. The node then keeps its location and gets no
    // element or implementation member.
    if (static_cast<int>(index) < 0 || block == nullptr) continue;
    node[k_metadata_element] = dsym_dev_element_text(block->element);
    node[k_metadata_phys_impl] = dsym_enum_text(block->phys_impl);
  }
}

// ---- variants

boost::json::object filter_and_export_subgraph_with_implied_groups(std::vector<std::vector<CDB_ATOM_NODE*>> groups,
                                                                   CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE mode) {
  // The spans point into groups, which is a by-value parameter and so lives until the export is
  // done.
  std::vector<std::span<CDB_ATOM_NODE* const>> lists(groups.begin(), groups.end());
  return export_with_implied(lists, true, netlist, mode);
}

boost::json::object filter_and_export_subgraph_with_implied_sublocations(std::span<CDB_ATOM_NODE* const> atoms,
                                                                         CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE mode) {
  // Adds const to the pointed-to atoms without copying the list, so that the call picks the const
  // overload and not this one again.
  const std::span<const CDB_ATOM_NODE* const> view(const_cast<const CDB_ATOM_NODE* const*>(atoms.data()), atoms.size());
  return filter_and_export_subgraph_with_implied_sublocations(view, netlist, mode);
}

boost::json::object filter_and_export_subgraph_with_implied_sublocations(std::span<const CDB_ATOM_NODE* const> atoms,
                                                                         CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE mode) {
  // There is a single list, so a group number would be 0 on each atom and is not written.
  return export_with_implied(std::vector<std::span<const CDB_ATOM_NODE* const>>{atoms}, false, netlist, mode);
}

boost::json::object filter_and_export_subgraph_with_minimal_closure(const ATOM_ID_SET& fanin_atom_ids,
                                                                    const ATOM_ID_SET& fanout_atom_ids,
                                                                    CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE mode) {
  PROFILE profile("CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT::filter_and_export_subgraph_with_minimal_closure");
  if (netlist == nullptr) MSG_INTERNAL_ERROR::report("netlist", "CUT", k_source, __LINE__);
  const auto graph = cdb_atom_make_connection_graph(netlist, mode);
  const REGION region = region_of(*graph, fanin_atom_ids, fanout_atom_ids);
  const ATOM_ID_SET& explicit_ids = region.explicit_ids;
  const ATOM_ID_SET& boundary = region.neighbours;
  // Only explicit atoms become nodes, so an edge to a neighbour lacks one end and falls out of the
  // graph layer. The loop below records it as a dangling entry.
  boost::json::object document = graph_layer(*graph, explicit_ids, fanin_atom_ids, fanout_atom_ids);
  // Runs before the loop, so outputs with no fan-out come first in a node's list and the generated
  // entries are appended after them.
  annotate_subgraph_nodes(netlist, explicit_ids, document, mode);

  // Each connection between a node and a boundary atom is one entry on the node's side, numbered
  // in edge order.
  const auto nodes = nodes_by_id(document);
  // Output and input entries share the counter, and it moves only when an entry is made, so the
  // first entry gets 0, the next 1, and no generated name repeats within a document.
  unsigned counter = 0;
  const auto name = [&] { return std::string(k_generated_name_prefix) + std::to_string(counter++); };
  // Walks the full graph and not the document, since the edges wanted here are the ones that the
  // document has lost.
  for (int e = 0; e < graph->get_num_edge_ids(); ++e) {
    const CDB_ATOM_CONN_EDGE edge = graph->get_edge(e);
    // There is one entry per edge: an output that feeds three boundary inputs gets three entries
    // with the same port and index and different names.
    if (boundary.count(edge.target)) {
      if (const auto it = nodes.find(edge.source); it != nodes.end()) {
        boost::json::object entry(document.storage());
        entry.emplace(k_term_name, name());
        entry.emplace(k_term_type, port_text(edge.data.source_port_type));
        entry.emplace(k_term_literal_index, edge.data.source_literal_index);
        boost::json::value& list = (*it->second)[k_dangling_oterms];
        if (!list.is_array()) list = boost::json::array(document.storage());
        list.get_array().emplace_back(std::move(entry));
      }
    }
    if (boundary.count(edge.source)) {
      // An edge between two boundary atoms passes the test above but finds no node here, and adds
      // nothing.
      if (const auto it = nodes.find(edge.target); it != nodes.end()) {
        boost::json::object entry(document.storage());
        entry.emplace(k_term_name, name());
        entry.emplace(k_term_type, port_text(edge.data.sink_port_type));
        entry.emplace(k_term_literal_index, edge.data.sink_literal_index);
        // load_dangling_terms_on_node refuses an input entry without a usage; output entries have
        // none.
        entry.emplace(k_term_usage, port_text(edge.data.sink_usage));
        boost::json::value& list = (*it->second)[k_dangling_iterms];
        if (!list.is_array()) list = boost::json::array(document.storage());
        list.get_array().emplace_back(std::move(entry));
      }
    }
  }
  add_origin_and_device(document, netlist, mode);
  return document;
}

// ---- the dump

bool parse_dump_atom_id_groups(std::string_view value, std::vector<ATOM_ID_SET>* groups, std::string* why) {
  // Parsed into a local list first, so *groups changes only when the whole value is good, and *why
  // is set only on failure. "1,2|3" gives {1, 2} and {3}, "1||2" has an empty group in the middle,
  // and an empty value gives no groups.
  std::vector<ATOM_ID_SET> parsed;
  const std::vector<std::string_view> group_texts = pieces_of(value, '|');
  for (size_t g = 0; g < group_texts.size(); ++g) {
    ATOM_ID_SET ids;
    for (const std::string_view piece : pieces_of(group_texts[g], ',')) {
      int id = 0;
      // An empty piece between commas, as in "1,,2", fails here, while a trailing comma makes no
      // piece and is accepted.
      if (!parse_atom_id_piece(piece, &id)) {
        *why = "group " + std::to_string(g) + ": \"" + std::string(piece) + "\" is no atom id (a decimal number of int range)";
        return false;
      }
      // A repeated id is kept once.
      ids.insert(id);
    }
    parsed.push_back(std::move(ids));
  }
  *groups = std::move(parsed);
  return true;
}

void dump_subgraph(CDB_ATOM_NETLIST* netlist, const std::string& path) {
  PROFILE profile("CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT::dump_subgraph");
  const std::string value = cfg_get_value(k_dump_atom_ids_switch);
  std::vector<ATOM_ID_SET> groups;
  std::string why;
  // One bad piece stops the whole dump before any file is written. An empty switch value is not an
  // error: it gives no groups, and the loop below writes nothing.
  if (!parse_dump_atom_id_groups(value, &groups, &why)) {
    cut_post_and_delete_msg(make_ECUT_SUBGRAPH_DUMP_BAD_ATOM_IDS(k_dump_atom_ids_switch, value, why), nullptr);
    return;
  }
  std::string text;
  for (size_t i = 0; i < groups.size(); ++i) {
    // Each group is exported on its own with its graph built anew, so groups may share atoms.
    const boost::json::object document = filter_and_export_subgraph(groups[i], netlist, CDB_TRAVERSE::LOCAL);
    // A single group goes to path itself; two groups go to path.0 and path.1, numbered by their
    // place in the switch value.
    const std::string file = groups.size() == 1 ? path : path + "." + std::to_string(i);
    document_to_text(document, &text);
    // A failed write is posted as a message and the loop goes on, so the other groups still get
    // their files.
    if (!platform::write_file_atomic(fio_get_unc_full_path(file.c_str()), text, &why)) {
      cut_post_and_delete_msg(make_WCUT_SUBGRAPH_DUMP_CANNOT_WRITE(file, why), nullptr);
    }
  }
}

}  // namespace CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT
