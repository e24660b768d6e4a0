// Subgraph documents, inner layer: the key texts of a document, the text form of every typed
// parameter value with its writer and loaders, the graph layer ("node-info", "edge-info") with its
// writer and reader, the atom index, and the internal reports of the subgraph export and import.
#pragma once

// Overview
//   Export: build the connection graph (cdb_connection_graph.h), filter it, write its graph layer
//   with kgl_write_graph_to_json, then add each atom's parameters to its node object with
//   annotate_typed_cga_data_on_node.
//       auto graph = cdb_atom_make_connection_graph(&netlist, CDB_TRAVERSE::LOCAL);
//       KGL::STATIC_FILTERED_GRAPH view(graph.get(), keep_node, keep_edge);
//       boost::json::object doc = SUBGRAPH::kgl_write_graph_to_json(view);
//   Import: kgl_read_graph_from_json rebuilds the graph with the node ids it was written with;
//   load_typed_cga_members sets a node object's parameter members back on an atom.
//
// Value texts (docs/formats.md, "Subgraph documents"): one form per kind, written and read by the
// same pair of functions (value_to_text, parse_value_text), so what is written reads back to the
// same value. Readers accept only that form.
//
// Errors: everything wrong with a document (a member missing or of the wrong JSON type, an id that
// is not a whole number in range or names no node, a value text that does not parse, a value the
// atom refuses) throws SUBGRAPH_ERROR, whose text names the place in the document (its JSON path,
// and for values the atom, member and value). Broken invariants of the caller (a non-empty graph
// given to the reader, a null atom in a walk) are internal errors, module "CUT".
//
// State: the set of parameter names already reported as unrecognized is process-wide and only
// grows (each such name is reported once per process); no lock, one import at a time.

#include <boost/json/object.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/base/big_time.h"
#include "platform/catalog/cdb_traverse.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_connection_graph.h"

class CDB_ATOM_NODE;
class CDB_ATOM_NETLIST;
class CGA_INTERFACE;

namespace CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT {

// ---- key texts

// Type words of parameter members ("<type word> <parameter name>"), matched case-sensitively.
inline constexpr std::string_view k_uint_type = "uint";
inline constexpr std::string_view k_int_type = "int";
inline constexpr std::string_view k_qword_type = "qword";
inline constexpr std::string_view k_string_type = "string";
inline constexpr std::string_view k_bool_type = "bool";
inline constexpr std::string_view k_lutmask_type = "lutmask";
inline constexpr std::string_view k_time_type = "time";
inline constexpr std::string_view k_hdb_name_id_type = "hdb_name_id";
inline constexpr std::string_view k_bitvec_type = "bitvec";
inline constexpr std::string_view k_flag_type = "flag";
inline constexpr std::string_view k_uint_vector_type = "uint_vector";
inline constexpr std::string_view k_int_vector_type = "int_vector";
inline constexpr std::string_view k_string_vector_type = "string_vector";
inline constexpr std::string_view k_flag_vector_type = "flag_vector";
inline constexpr std::string_view k_int_2d_type = "int_2d";
inline constexpr std::string_view k_enum_type = "enum";
inline constexpr std::string_view k_slice_info_type = "slice_info";

// Connection-property members of explicit atoms.
inline constexpr std::string_view k_metadata_is_vcc = "metadata is_vcc";
inline constexpr std::string_view k_metadata_is_gnd = "metadata is_gnd";
inline constexpr std::string_view k_metadata_is_inverted = "metadata is_inverted";
inline constexpr std::string_view k_metadata_is_global = "metadata is_global";
inline constexpr std::string_view k_metadata_global_type = "metadata global_type";

// Members of the graph layer.
inline constexpr std::string_view k_node_info = "node-info";
inline constexpr std::string_view k_edge_info = "edge-info";
inline constexpr std::string_view k_id = "id";
inline constexpr std::string_view k_data = "data";
inline constexpr std::string_view k_source_id = "source-id";
inline constexpr std::string_view k_target_id = "target-id";

// The fifteen kinds that have a value loader, by their type word; false for any other word
// ("enum" and "slice_info" included).
bool kind_of_type_word(std::string_view word, platform::CGA_KIND* kind);
// The type word of a kind with a value loader; empty for other kinds.
std::string_view type_word_of(platform::CGA_KIND kind);

// ---- errors

// A document that cannot be read as asked: the text names where and what.
class SUBGRAPH_ERROR : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- value texts

// A LUT mask as a document carries it: the input count and the truth table.
struct LUTMASK_VALUE {
  unsigned inputs = 0;
  uint64_t mask = 0;
  bool operator==(const LUTMASK_VALUE&) const = default;
};

std::string value_to_text(unsigned value);
std::string value_to_text(int value);
std::string value_to_text(uint64_t value);
std::string value_to_text(const std::string& value);
std::string value_to_text(bool value);
std::string value_to_text(const LUTMASK_VALUE& value);
std::string value_to_text(const BIG_TIME& value);
std::string value_to_text(const std::vector<bool>& value);  // bit vectors and flag sets
std::string value_to_text(const std::vector<unsigned>& value);
std::string value_to_text(const std::vector<int>& value);
std::string value_to_text(const std::vector<std::string>& value);
std::string value_to_text(const std::vector<std::vector<bool>>& value);
std::string value_to_text(const std::vector<std::vector<int>>& value);

// Reads a value text; false with *why (what is wrong, without the value) when the text is not in
// the form value_to_text writes. *out is only changed on success.
bool parse_value_text(std::string_view text, unsigned* out, std::string* why);
bool parse_value_text(std::string_view text, int* out, std::string* why);
bool parse_value_text(std::string_view text, uint64_t* out, std::string* why);
bool parse_value_text(std::string_view text, std::string* out, std::string* why);
bool parse_value_text(std::string_view text, bool* out, std::string* why);
bool parse_value_text(std::string_view text, LUTMASK_VALUE* out, std::string* why);
bool parse_value_text(std::string_view text, BIG_TIME* out, std::string* why);
bool parse_value_text(std::string_view text, std::vector<bool>* out, std::string* why);
bool parse_value_text(std::string_view text, std::vector<unsigned>* out, std::string* why);
bool parse_value_text(std::string_view text, std::vector<int>* out, std::string* why);
bool parse_value_text(std::string_view text, std::vector<std::string>* out, std::string* why);
bool parse_value_text(std::string_view text, std::vector<std::vector<bool>>* out, std::string* why);
bool parse_value_text(std::string_view text, std::vector<std::vector<int>>* out, std::string* why);

// A hierarchy instance-name id as text: the name's path below the root of the atom's name space
// ("a|b"), "|" for the root itself, "" for id 0 or an id that names nothing.
std::string hdb_name_id_to_text(const CDB_ATOM_NODE* atom, unsigned id);
// The id of the name a text gives, made in the name space of the atom's netlist when missing; 0
// for "". False with *why when the text is no path or the netlist has no name space.
bool parse_hdb_name_id_text(std::string_view text, const CDB_ATOM_NODE* atom, unsigned* out, std::string* why);

// ---- writing parameters

// Adds one member "<type word> <debug name of the id>" per readable, persistent parameter of the
// kinds of each step (uint, int, qword; string, bool, lutmask, time, hdb_name_id; bitvec, flag;
// uint_vector, int_vector, string_vector, flag_vector, int_2d), replacing members of the same
// name. The LUT-mask of a logic cell's first mask parameter is the cell's computed mask, its plain
// or adder mask by whether an arithmetic output is connected in `mode`.
void annotate_integral_cga_data_on_node(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom,
                                        boost::json::object& node);
void annotate_singular_cga_data_on_node(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom,
                                        boost::json::object& node, CDB_TRAVERSE mode);
void annotate_bitvec_cga_data_on_node(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom,
                                      boost::json::object& node);
void annotate_vector_cga_data_on_node(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom,
                                      boost::json::object& node);
// All four steps in that order.
void annotate_typed_cga_data_on_node(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom,
                                     boost::json::object& node, CDB_TRAVERSE mode);

// ---- loading parameters

// Sets one parameter on the atom from its type word, parameter name (any letter case) and value
// text. A name that is no parameter of the kind drops the value with a debug warning, once per name
// per process. Throws SUBGRAPH_ERROR naming `where`, the member and the value when the text does not
// parse or the atom refuses the value. `where` says which node ("atom 17" when empty).
void load_cga_value(CGA_INTERFACE* cga, platform::CGA_KIND kind, const std::string& name, std::string_view value,
                    CDB_ATOM_NODE* atom, std::string_view where = {});

// Loads every parameter member of a node object onto the atom, in member order; members of other
// kinds ("metadata ...", "enum ...", "slice_info ...") are left to their own loaders. A member
// whose first word is a loader's type word but that has no single parameter name after it, or
// whose value is not a JSON string, throws SUBGRAPH_ERROR. `path` is the node's JSON path.
void load_typed_cga_members(CGA_INTERFACE* cga, const boost::json::object& node, CDB_ATOM_NODE* atom,
                            std::string_view path);

// ---- documents

// Storage for one document: a monotonic arena whose large blocks come from the huge-page resource
// (fresh memory is faulted in cheaply); it is freed with the last value that uses it. Building or
// parsing a large document in it costs a fraction of the general heap's allocations.
boost::json::storage_ptr make_document_storage();
// The JSON text of a document (compact), written once into a buffer of its final size. The second
// form replaces *text, reusing its memory when large enough (repeated writes fault no new pages).
std::string document_to_text(const boost::json::value& document);
void document_to_text(const boost::json::value& document, std::string* text);
// Parses one JSON value from a text into `storage` (by default make_document_storage()); a text
// that is no JSON, or holds more than one value, throws SUBGRAPH_ERROR with the place of the fault.
boost::json::value parse_document(std::string_view text, boost::json::storage_ptr storage);
inline boost::json::value parse_document(std::string_view text) { return parse_document(text, make_document_storage()); }

// ---- graph layer

using SUBGRAPH_GRAPH = KGL::ADJACENCY_LIST<CDB_ATOM_BASIC_TYPE, CDB_ATOM_CONN_EDGE_DATA>;

// The text of a node's basic type and of an edge's data, as the graph layer writes them.
std::string node_data_to_json(CDB_ATOM_BASIC_TYPE type);
std::string edge_data_to_json(const CDB_ATOM_CONN_EDGE_DATA& data);
// Reads an edge data text: exactly five fields separated by single blanks. False with *why.
bool parse_edge_data_text(std::string_view text, CDB_ATOM_CONN_EDGE_DATA* out, std::string* why);

// The graph layer of a filtered view: a new object with "node-info" (kept nodes in ascending id:
// "id", "data") and "edge-info" (kept edges in ascending id: "id", "source-id", "target-id",
// "data"). The document's values are allocated from `storage` (a monotonic resource makes a large
// document much cheaper to build).
boost::json::object kgl_write_graph_to_json(const KGL::STATIC_FILTERED_GRAPH& view,
                                            boost::json::storage_ptr storage = {});

// Fills an empty graph from a document's graph layer: every node under the id it was written with
// (whole numbers from 0 to 2^31-2, each once), then the edges in array order. Throws SUBGRAPH_ERROR
// for a malformed layer, an edge whose end names no node of "node-info", or an unreadable data
// text; the graph may then hold part of the layer. Internal error when the graph is not empty.
void kgl_read_graph_from_json(const boost::json::object& root, SUBGRAPH_GRAPH& graph);

// Neighbours of `node` outside `exclusion`: the targets of its out-edges, or the sources of its
// in-edges, inserted into `out` (each once).
void collect_fanout_ids_outside(const CDB_ATOM_NETLIST_KGL_ADAPTER& graph, int node, std::unordered_set<int>& out,
                                const std::unordered_set<int>& exclusion);
void collect_fanin_ids_outside(const CDB_ATOM_NETLIST_KGL_ADAPTER& graph, int node, std::unordered_set<int>& out,
                               const std::unordered_set<int>& exclusion);

// ---- atom index and internal reports

// Fills `index` from a walk over a netlist's atoms: atom id to atom, the first atom met keeping an
// id. Internal error "atom" for a null atom in the walk.
template <class ITER, class NODE>
void fill_atom_id_index(ITER begin, ITER end, std::unordered_map<unsigned, NODE*>& index) {
  for (; begin != end; ++begin) {
    NODE* atom = *begin;
    if (atom == nullptr) {
      MSG_INTERNAL_ERROR::report("atom", "CUT", "cut_atom_netlist_subgraph_import_export_utility", __LINE__);
    }
    index.emplace(atom->get_id(), atom);
  }
}

inline constexpr const char* k_symbol_namespace_report = "Symbol %s does not belong to namespace %s";
inline constexpr const char* k_missing_iterm_report = "Atom %s has a missing iterm referenced by a2c symbol %s";
inline constexpr const char* k_unsupported_param_type_report = "Unsupported param type: %d";

// The internal reports of the subgraph utility, formatted from the texts above.
[[noreturn]] void report_symbol_namespace_mismatch(const std::string& symbol, const std::string& name_space);
[[noreturn]] void report_missing_a2c_iterm(const std::string& atom, const std::string& symbol);
[[noreturn]] void report_unsupported_param_type(int type);

}  // namespace CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT
