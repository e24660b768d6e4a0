// The graph layer of subgraph documents: writing a filtered connection graph as "node-info" and
// "edge-info", reading it back with the node ids it was written with, the neighbour collectors,
// and the internal reports of the subgraph utility.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parser.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/serializer.hpp>

#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "cut_debug.h"
#include "platform/base/file_error.h"
#include "platform/base/huge_pages.h"
#include "platform/base/json_parse_error.h"
#include "platform/catalog/cdb_atom_definitions.h"

namespace CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT {

namespace {

constexpr const char* k_source = "cut_atom_netlist_subgraph_import_export_utility";

const char* json_kind_name(const boost::json::value& value) {
  switch (value.kind()) {
    case boost::json::kind::null:
      return "null";
    case boost::json::kind::bool_:
      return "a boolean";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
    case boost::json::kind::double_:
      return "a number";
    case boost::json::kind::string:
      return "a string";
    case boost::json::kind::array:
      return "an array";
    case boost::json::kind::object:
      return "an object";
  }
  return "a value";
}

// Where in the document a value is: the root, or an element of one of the root's arrays. Made into
// text only for an error, so that reading a large document builds no path texts.
struct JSON_PATH {
  std::string_view array;  // empty for the root
  size_t index = 0;
  std::string text() const { return array.empty() ? std::string() : std::string(array) + "[" + std::to_string(index) + "]"; }
};

std::string place(const JSON_PATH& path) { return path.array.empty() ? std::string("document") : path.text(); }

std::string member_path(const JSON_PATH& path, std::string_view key) {
  return path.array.empty() ? std::string(key) : path.text() + "." + std::string(key);
}

[[noreturn]] void wrong_type(const std::string& at, const char* expected, const boost::json::value& found) {
  throw SUBGRAPH_ERROR((at.empty() ? std::string("document") : at) + ": expected " + expected + ", found " +
                       json_kind_name(found));
}

// A member of an object that must be there, with the JSON type it must have.
const boost::json::value& member(const boost::json::object& object, std::string_view key, const JSON_PATH& path,
                                 const char* expected) {
  const boost::json::value* value = object.if_contains(key);
  if (value == nullptr) {
    throw SUBGRAPH_ERROR(place(path) + ": member \"" + std::string(key) + "\" not found (expected " + expected + ")");
  }
  return *value;
}


const boost::json::array& array_member(const boost::json::object& object, std::string_view key,
                                       const JSON_PATH& path) {
  const boost::json::value& value = member(object, key, path, "an array");
  if (!value.is_array()) wrong_type(member_path(path, key), "an array", value);
  return value.get_array();
}

const boost::json::string& string_member(const boost::json::object& object, std::string_view key,
                                         const JSON_PATH& path) {
  const boost::json::value& value = member(object, key, path, "a string");
  if (!value.is_string()) wrong_type(member_path(path, key), "a string", value);
  return value.get_string();
}

// A node id: a whole number from 0 to 2^31-2 (the largest int stays free as the graph's id count).
int id_member(const boost::json::object& object, std::string_view key, const JSON_PATH& path) {
  constexpr int64_t k_largest = std::numeric_limits<int>::max() - 1;
  const boost::json::value& value = member(object, key, path, "a whole number");
  const auto at = [&] { return member_path(path, key); };
  int64_t id = -1;
  if (value.is_int64()) {
    id = value.get_int64();
  } else if (value.is_uint64()) {
    id = value.get_uint64() > static_cast<uint64_t>(k_largest) ? k_largest + 1 : static_cast<int64_t>(value.get_uint64());
  } else if (value.is_double()) {
    const double d = value.get_double();
    if (!(d == std::floor(d))) throw SUBGRAPH_ERROR(at() + ": id " + boost::json::serialize(value) + " is not a whole number");
    id = d < 0 ? -1 : d > static_cast<double>(k_largest) ? k_largest + 1 : static_cast<int64_t>(d);
  } else {
    wrong_type(at(), "a whole number", value);
  }
  if (id < 0 || id > k_largest) {
    throw SUBGRAPH_ERROR(at() + ": id " + boost::json::serialize(value) + " is out of range (0 to " +
                         std::to_string(k_largest) + ")");
  }
  return static_cast<int>(id);
}

const boost::json::object& object_element(const boost::json::value& value, const JSON_PATH& path) {
  if (!value.is_object()) wrong_type(path.text(), "an object", value);
  return value.get_object();
}

// Boost.JSON's allocator interface over the huge-page resource. Boost's monotonic resource hands a
// block back with a smaller size than it took (its block header left out), while the huge-page
// resource files a block by its size: a block handed back under another size was never reused (every
// document took fresh memory, kept until a quarter of the machine's memory was held) or was taken
// for a slot of a shared page it never belonged to. So each block carries the size it was taken with.
class HUGE_PAGE_JSON_RESOURCE final : public boost::json::memory_resource {
  static constexpr std::size_t k_header = 64;  // keeps every alignment Boost.JSON asks for

  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (alignment > k_header) MSG_INTERNAL_ERROR::report("alignment <= k_header", "CUT", k_source, __LINE__);
    const std::size_t total = bytes + k_header;
    auto* block = static_cast<std::byte*>(platform::huge_page_resource()->allocate(total, k_header));
    std::memcpy(block, &total, sizeof total);
    return block + k_header;
  }
  void do_deallocate(void* p, std::size_t, std::size_t) override {
    std::byte* block = static_cast<std::byte*>(p) - k_header;
    std::size_t total = 0;
    std::memcpy(&total, block, sizeof total);
    platform::huge_page_resource()->deallocate(block, total, k_header);
  }
  bool do_is_equal(const boost::json::memory_resource& other) const noexcept override { return this == &other; }
};

}  // namespace

// ---- documents

boost::json::storage_ptr make_document_storage() {
  static HUGE_PAGE_JSON_RESOURCE s_upstream;
  return boost::json::make_shared_resource<boost::json::monotonic_resource>(std::size_t{64} << 10, &s_upstream);
}

namespace {

// A value, or the object a document is exported as, serialised in place: the object is never copied
// into a value first (at 3 * 10^5 atoms the copy alone held about 450 MB).
template <typename JSON>
void serialise(const JSON& document, std::string* text) {
  // Counting first costs little next to the memory: the text is then written once into a buffer of
  // its final size (the caller's, when large enough), never grown or copied.
  char chunk[1 << 16];
  std::size_t size = 0;
  boost::json::serializer counter;
  counter.reset(&document);
  while (!counter.done()) size += counter.read(chunk, sizeof chunk).size();
  text->clear();
  if (text->capacity() < size) {
    text->reserve(size);
    if (size >= 4 * platform::k_huge_page_bytes) platform::advise_huge_pages(text->data(), text->capacity());
  }
  boost::json::serializer out;
  out.reset(&document);
  while (!out.done()) text->append(out.read(chunk, sizeof chunk));
}

}  // namespace

void document_to_text(const boost::json::value& document, std::string* text) { serialise(document, text); }

void document_to_text(const boost::json::object& document, std::string* text) { serialise(document, text); }

std::string document_to_text(const boost::json::value& document) {
  std::string text;
  serialise(document, &text);
  return text;
}

std::string document_to_text(const boost::json::object& document) {
  std::string text;
  serialise(document, &text);
  return text;
}

boost::json::value parse_document(std::string_view text, boost::json::storage_ptr storage) {
  unsigned char temporary[4096];  // the parser's stack of unfinished values, off the heap
  // The constructor's resource is only for that stack when it outgrows the buffer; the document's
  // values go where reset() says (without it, every object and string came from the heap).
  // Names are bytes, as in the snapshot netlist file: a name that is not valid UTF-8 (a loaded netlist
  // may hold one) is written as it is by the export and read back unchanged.
  boost::json::parse_options options;
  options.allow_invalid_utf8 = true;
  boost::json::parser parser(boost::json::storage_ptr(), options, temporary, sizeof temporary);
  parser.reset(std::move(storage));
  boost::json::error_code ec;
  const std::size_t used = parser.write(text.data(), text.size(), ec);
  if (ec) {
    const platform::TEXT_PLACE at = platform::text_place_of(text, used);
    const char* words = platform::json_parse_error_text(ec);
    throw SUBGRAPH_ERROR("line " + std::to_string(at.line) + ", column " + std::to_string(at.column) + ": " +
                         (words != nullptr ? std::string(words) : ec.message()));
  }
  return parser.release();
}

// ---- texts of node and edge data

namespace {

const char* node_data_text(CDB_ATOM_BASIC_TYPE type) {
  const char* name = DBS_TRANSLATOR().get_debug_string_name(type);
  return name != nullptr ? name : "";
}

// The largest port value a terminal holds: 0xFFFF marks an empty slot. A port enum's size stands for
// "any port" and is no terminal's port either.
constexpr int k_largest_port = 0xFFFE;

template <class PORT>
void append_port(PORT port, std::string& text) {
  if (const char* name = dsym_enum_to_string(port)) {
    text += name;
    return;
  }
  char buffer[16];
  text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, static_cast<int>(port)).ptr);
}

template <class PORT>
bool parse_port(std::string_view text, PORT* out) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return false;  // c_str() would cut it
  if (text.front() >= '0' && text.front() <= '9') {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        (text.size() > 1 && text[0] == '0') || value > k_largest_port ||
        static_cast<unsigned>(value) == dsym_get_max_enum<PORT>() ||
        dsym_enum_to_string(static_cast<PORT>(value)) != nullptr) {
      return false;
    }
    *out = static_cast<PORT>(value);
    return true;
  }
  char buffer[64];
  if (text.size() >= sizeof buffer) return dsym_string_to_enum(std::string(text).c_str(), out);
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return dsym_string_to_enum(buffer, out);
}

// Appends the five fields of an edge's data to `text`.
void append_edge_data_text(const CDB_ATOM_CONN_EDGE_DATA& data, std::string& text) {
  const auto number = [&](uint16_t n) {
    char buffer[8];
    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, n).ptr);
  };
  append_port(data.source_port_type, text);
  text += ' ';
  number(data.source_literal_index);
  text += ' ';
  append_port(data.sink_port_type, text);
  text += ' ';
  number(data.sink_literal_index);
  text += ' ';
  append_port(data.sink_usage, text);
}

}  // namespace

void append_port_text(DB_INPUT_PORT_TYPE port, std::string& text) { append_port(port, text); }
void append_port_text(DB_OUTPUT_PORT_TYPE port, std::string& text) { append_port(port, text); }

std::string port_text(DB_INPUT_PORT_TYPE port) {
  std::string text;
  append_port(port, text);
  return text;
}

std::string port_text(DB_OUTPUT_PORT_TYPE port) {
  std::string text;
  append_port(port, text);
  return text;
}

bool parse_port_text(std::string_view text, DB_INPUT_PORT_TYPE* out) { return parse_port(text, out); }
bool parse_port_text(std::string_view text, DB_OUTPUT_PORT_TYPE* out) { return parse_port(text, out); }

std::string node_data_to_json(CDB_ATOM_BASIC_TYPE type) {
  return node_data_text(type);
}

std::string edge_data_to_json(const CDB_ATOM_CONN_EDGE_DATA& data) {
  std::string text;
  text.reserve(64);
  append_edge_data_text(data, text);
  return text;
}

bool parse_edge_data_text(std::string_view text, CDB_ATOM_CONN_EDGE_DATA* out, std::string* why) {
  std::string_view fields[5];
  size_t count = 0, start = 0;
  for (;;) {
    const size_t blank = text.find(' ', start);
    const std::string_view field = text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
    if (count == 5) {
      *why = "more than five fields";
      return false;
    }
    fields[count++] = field;
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  if (count != 5) {
    *why = "five fields expected (source port, source index, sink port, sink index, sink usage), found " +
           std::to_string(count);
    return false;
  }
  const auto index = [&](std::string_view field, uint16_t* value, const char* what) {
    const auto result = std::from_chars(field.data(), field.data() + field.size(), *value);
    if (field.empty() || result.ec != std::errc() || result.ptr != field.data() + field.size()) {
      *why = std::string(what) + " \"" + std::string(field) + "\" is not a 16-bit unsigned decimal";
      return false;
    }
    return true;
  };
  const auto port = [&](std::string_view field, auto* value, const char* what) {
    if (!parse_port(field, value)) {
      *why = std::string(what) + " \"" + std::string(field) + "\" names no port";
      return false;
    }
    return true;
  };
  CDB_ATOM_CONN_EDGE_DATA data;
  if (!port(fields[0], &data.source_port_type, "source port") ||
      !index(fields[1], &data.source_literal_index, "source index") ||
      !port(fields[2], &data.sink_port_type, "sink port") || !index(fields[3], &data.sink_literal_index, "sink index") ||
      !port(fields[4], &data.sink_usage, "sink usage")) {
    return false;
  }
  *out = data;
  return true;
}

// ---- writing

boost::json::object kgl_write_graph_to_json(const KGL::STATIC_FILTERED_GRAPH& view, boost::json::storage_ptr storage) {
  const CDB_ATOM_NETLIST_KGL_ADAPTER& base = view.base();
  boost::json::object root(storage);
  boost::json::array nodes(storage), edges(storage);
  nodes.reserve(view.get_num_nodes());
  edges.reserve(view.get_num_edges());
  for (int v = view.first_node(); v != view.end_node(); v = view.next_node(v)) {
    boost::json::object node(storage);
    node.reserve(2);
    node.emplace(k_id, v);
    node.emplace(k_data, std::string_view(node_data_text(base.get_node_data(v))));
    nodes.emplace_back(std::move(node));
  }
  std::string data;  // one buffer for every edge's text: the document copies it
  for (int e = view.first_edge(); e != view.end_edge(); e = view.next_edge(e)) {
    const CDB_ATOM_CONN_EDGE edge = base.get_edge(e);
    data.clear();
    append_edge_data_text(edge.data, data);
    boost::json::object object(storage);
    object.reserve(4);
    object.emplace(k_id, e);
    object.emplace(k_source_id, edge.source);
    object.emplace(k_target_id, edge.target);
    object.emplace(k_data, std::string_view(data));
    edges.emplace_back(std::move(object));
  }
  root.emplace(k_node_info, std::move(nodes));
  root.emplace(k_edge_info, std::move(edges));
  return root;
}

// ---- reading

void kgl_read_graph_from_json(const boost::json::object& root, SUBGRAPH_GRAPH& graph) {
  if (graph.get_num_node_ids() != 0) MSG_INTERNAL_ERROR::report("g.get_num_node_ids() == 0", "CUT", k_source, __LINE__);
  if (graph.get_num_edge_ids() != 0) MSG_INTERNAL_ERROR::report("g.get_num_edge_ids() == 0", "CUT", k_source, __LINE__);
  const boost::json::array& nodes = array_member(root, k_node_info, JSON_PATH{});
  const boost::json::array& edges = array_member(root, k_edge_info, JSON_PATH{});

  // Nodes in ascending id, so that ids come out in order; every entry is checked before any is used.
  struct ENTRY {
    int id;
    size_t index;
  };
  std::vector<ENTRY> order;
  order.reserve(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const JSON_PATH path{k_node_info, i};
    order.push_back(ENTRY{id_member(object_element(nodes[i], path), k_id, path), i});
  }
  std::sort(order.begin(), order.end(),
            [](const ENTRY& a, const ENTRY& b) { return a.id != b.id ? a.id < b.id : a.index < b.index; });
  graph.reserve(order.size(), edges.size());
  const DBS_TRANSLATOR translator;
  const CDB_ATOM_BASIC_TYPE no_type = static_cast<CDB_ATOM_BASIC_TYPE>(dsym_get_max_cdb_atom_basic_type());
  std::string word;
  for (size_t i = 0; i < order.size(); ++i) {
    const JSON_PATH path{k_node_info, order[i].index};
    if (i > 0 && order[i].id == order[i - 1].id) {
      throw SUBGRAPH_ERROR(path.text() + ".id: node id " + std::to_string(order[i].id) + " is also the id of " +
                           JSON_PATH{k_node_info, order[i - 1].index}.text());
    }
    const boost::json::object& node = nodes[order[i].index].get_object();
    const boost::json::string& data = string_member(node, k_data, path);
    const std::string_view text(data.data(), data.size());
    word.assign(text.substr(0, text.find(' ')));
    const CDB_ATOM_BASIC_TYPE type = translator.get_atom_basic_type_by_string(word.c_str());
    if (type == no_type) {
      throw SUBGRAPH_ERROR(path.text() + ".data: \"" + word + "\" is not the name of an atom basic type");
    }
    if (!graph.add_node_with_id(order[i].id, type)) {
      MSG_INTERNAL_ERROR::report("created_node_id == node_id", "CUT", k_source, __LINE__);
    }
  }

  for (size_t i = 0; i < edges.size(); ++i) {
    const JSON_PATH path{k_edge_info, i};
    const boost::json::object& edge = object_element(edges[i], path);
    const int source = id_member(edge, k_source_id, path);
    const int target = id_member(edge, k_target_id, path);
    const boost::json::string& data = string_member(edge, k_data, path);
    for (const auto& [end, key] : {std::pair{source, k_source_id}, std::pair{target, k_target_id}}) {
      if (!graph.has_node(end)) {
        throw SUBGRAPH_ERROR(member_path(path, key) + ": node " + std::to_string(end) + " is not in node-info");
      }
    }
    CDB_ATOM_CONN_EDGE_DATA edge_data;
    std::string why;
    if (!parse_edge_data_text(std::string_view(data.data(), data.size()), &edge_data, &why)) {
      throw SUBGRAPH_ERROR(member_path(path, k_data) + ": " + why);
    }
    graph.add_edge(source, target, edge_data);
  }
}

// ---- neighbours

void collect_fanout_ids_outside(const CDB_ATOM_NETLIST_KGL_ADAPTER& graph, int node, std::unordered_set<int>& out,
                                const std::unordered_set<int>& exclusion) {
  for (int e = graph.first_out_edge(node); e != -1; e = graph.next_out_edge(e, node)) {
    const int target = graph.get_edge(e).target;
    if (!exclusion.count(target)) out.insert(target);
  }
}

void collect_fanin_ids_outside(const CDB_ATOM_NETLIST_KGL_ADAPTER& graph, int node, std::unordered_set<int>& out,
                               const std::unordered_set<int>& exclusion) {
  for (int e = graph.first_in_edge(node); e != -1; e = graph.next_in_edge(e, node)) {
    const int source = graph.get_edge(e).source;
    if (!exclusion.count(source)) out.insert(source);
  }
}

// ---- internal reports

void report_symbol_namespace_mismatch(const std::string& symbol, const std::string& name_space) {
  const std::string text = cut_safe_printf_text(k_symbol_namespace_report, symbol.c_str(), name_space.c_str());
  MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", "ksym_sys", __LINE__);
}

void report_missing_a2c_iterm(const std::string& atom, const std::string& symbol) {
  const std::string text = cut_safe_printf_text(k_missing_iterm_report, atom.c_str(), symbol.c_str());
  MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", k_source, __LINE__);
}

void report_unsupported_param_type(int type) {
  const std::string text = cut_safe_printf_text(k_unsupported_param_type_report, type);
  MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", k_source, __LINE__);
}

}  // namespace CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT
