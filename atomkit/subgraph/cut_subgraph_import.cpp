// Subgraph import for tests: a document read back into a new netlist, atom by atom under the ids
// it was written with, with every per-node annotation restored.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>

#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "platform/base/gen_profile.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/base/text_words.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dev_zelo_constraint_util.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/a2c_interface.h"
#include "platform/netlist/cdb_atom_factory.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT {

namespace {

constexpr const char* k_source = "cut_atom_netlist_subgraph_import_export_utility";

const boost::json::string* optional_string(const boost::json::object& object, std::string_view key,
                                           const std::string& path) {
  const boost::json::value* value = object.if_contains(key);
  if (value == nullptr) return nullptr;
  if (!value->is_string()) throw SUBGRAPH_ERROR(path + "." + std::string(key) + ": expected a string");
  return &value->get_string();
}

void sanitize_name_in_place(std::string& name) {
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
}

// The names of one import, made from the paths the export writes ("metadata name", a dangling
// output's "name"): the design's top, then one level per "|", each "entity:instance" where the
// level's entity is known. The top stands for the root of the name space the netlist is imported
// into, and every level below it becomes a level of the tree, so that names keep their parents and
// a second export writes the same path (when the root has the top's leaf). A text without "|" names
// a leaf directly below the root. Consecutive atoms usually share their levels above the leaf: the
// last such prefix is looked up once.
class NAME_PATHS {
 public:
  explicit NAME_PATHS(HDB_NAMESPACE* ns) : m_root(ns->get_rooted_at()) {}

  // The name of a path; null with *why set when a level is no valid instance name. The top is a
  // level too: "|core|q" has an empty one, as "core||q" and "core|q|" have.
  HDB_INSTANCE_NAME* name_of(std::string_view path, std::string* why) {
    if (hdb_name_path_fault({path}) == HDB_NAME_PATH_FAULT::EMPTY_LEVEL) {
      *why = "\"" + platform::control_characters_escaped(path) + "\" has an empty level";
      return nullptr;
    }
    // Below the top, each "|" is a level of the tree.
    if (static_cast<size_t>(std::count(path.begin(), path.end(), '|')) > k_hdb_max_name_depth) {
      *why = "\"" + platform::control_characters_escaped(path) + "\" " +
             hdb_name_path_fault_text(HDB_NAME_PATH_FAULT::TOO_DEEP);
      return nullptr;
    }
    const size_t top = path.find('|');
    if (top == std::string_view::npos) return level(m_root, path, true, why);
    const std::string_view below = path.substr(top + 1);
    const size_t bar = below.rfind('|');
    HDB_INSTANCE_NAME* parent = m_root;
    if (bar != std::string_view::npos) {
      const std::string_view prefix = below.substr(0, bar);
      if (m_prefix_name != nullptr && prefix == m_prefix) {
        parent = m_prefix_name;
      } else {
        for (size_t start = 0;;) {
          const size_t next = prefix.find('|', start);
          parent = level(parent, prefix.substr(start, next == std::string_view::npos ? next : next - start),
                         false, why);
          if (parent == nullptr) return nullptr;
          if (next == std::string_view::npos) break;
          start = next + 1;
        }
        m_prefix.assign(prefix);
        m_prefix_name = parent;
      }
    }
    return level(parent, bar == std::string_view::npos ? below : below.substr(bar + 1), true, why);
  }

 private:
  // A level's name below `parent`. Above the leaf, "entity:instance" is the instance with that
  // entity (a leaf text holding ':' of its own reads back to the same path either way); a name
  // that already has another entity keeps it, and the whole text is the leaf instead.
  static HDB_INSTANCE_NAME* level(HDB_INSTANCE_NAME* parent, std::string_view text, bool leaf,
                                  std::string* why) {
    if (leaf) return made(parent, text, why);
    if (HDB_INSTANCE_NAME* found = parent->get_child(text)) return found;
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos && colon != 0 && colon + 1 < text.size()) {
      const std::string entity(text.substr(0, colon));
      HDB_INSTANCE_NAME* name = HDB_INSTANCE_NAME::create_name(parent, std::string(text.substr(colon + 1)));
      if (name != nullptr && name->get_entity().empty()) name->set_entity(entity, std::string());
      if (name != nullptr && name->get_entity() == entity) return name;
    }
    return made(parent, text, why);
  }

  static HDB_INSTANCE_NAME* made(HDB_INSTANCE_NAME* parent, std::string_view text, std::string* why) {
    HDB_INSTANCE_NAME* name = HDB_INSTANCE_NAME::create_name(parent, std::string(text));
    if (name == nullptr) *why = "\"" + std::string(text) + "\" is no instance name";
    return name;
  }

  HDB_INSTANCE_NAME* m_root;
  std::string m_prefix;
  HDB_INSTANCE_NAME* m_prefix_name = nullptr;
};

// Gives the atom the instance name of its path and names its outputs: the preferred output the
// atom's name when the atom drives anything. An empty path (the atom had no name) takes away the
// name the atom maker gave.
void name_atom(CDB_ATOM_NODE* atom, NAME_PATHS& paths, std::string_view text, const std::string& path) {
  if (text.empty()) {
    atom->set_instance_name(nullptr);
    return;
  }
  std::string why;
  HDB_INSTANCE_NAME* name = paths.name_of(text, &why);
  if (name == nullptr) throw SUBGRAPH_ERROR(path + "." + std::string(k_metadata_name) + ": " + why);
  atom->set_instance_name(name);
  bool drives = false;
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* t = atom->oterm_slot(slot);
    if (t != nullptr && !t->is_empty_slot() && t->has_fanout(CDB_TRAVERSE::FLATTEN)) drives = true;
  }
  if (CDB_ATOM_OTERM* preferred = atom->get_preferred_oterm(); drives && preferred != nullptr) {
    platform::cut_io::name_term(preferred, name);
  }
}

// Dangling outputs whose entry holds a path get the name it names. Other texts are left alone: an
// empty one (the output had no name) and the labels of a minimal closure, which name nothing.
void name_dangling_outputs(const std::vector<DANGLING_OUTPUT_NAME>& outputs, NAME_PATHS& paths,
                           const std::string& path) {
  std::string why;
  for (const DANGLING_OUTPUT_NAME& output : outputs) {
    if (output.text.find('|') == std::string_view::npos) continue;
    HDB_INSTANCE_NAME* name = paths.name_of(output.text, &why);
    if (name == nullptr) {
      throw SUBGRAPH_ERROR(path + "." + std::string(k_dangling_oterms) + "[" + std::to_string(output.entry) +
                           "]." + std::string(k_term_name) + ": " + why);
    }
    platform::cut_io::name_term(output.terminal, name);
  }
}

// `text` is a buffer reused from atom to atom.
void name_unnamed_outputs(CDB_ATOM_NODE* atom, std::string& text) {
  HDB_INSTANCE_NAME* parent = atom->get_instance_name();
  if (parent == nullptr) return;
  unsigned n = 0;
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    CDB_ATOM_OTERM* t = atom->oterm_slot(slot);
    if (t == nullptr || t->is_empty_slot() || t->get_instance_name() != nullptr) continue;
    char digits[16];
    text.assign(k_generated_name_prefix).append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    HDB_INSTANCE_NAME* name = HDB_INSTANCE_NAME::create_synthesized_name(parent, text, true, false, nullptr);
    // An atom named as deep as names go has no room for names below it: the output stays unnamed.
    if (name == nullptr) return;
    platform::cut_io::name_term(t, name);
    ++n;
  }
}

// Places the atom at its "metadata location" on the current device; a text that is no location of
// the die is kept as the atom's Zelo location constraint.
void load_location(const boost::json::object& node, CDB_ATOM_NODE* atom, CUT_DEV_ZELO_CONSTRAINT_UTIL& zelo,
                   CDB_ATOM_NETLIST* netlist, const std::string& path) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return;
  const boost::json::string* text = optional_string(node, k_metadata_location, path);
  if (text == nullptr) return;
  const std::string_view location(text->data(), text->size());
  // The block's physical implementation follows from the location; the member is only checked.
  if (const boost::json::string* impl = optional_string(node, k_metadata_phys_impl, path)) {
    DEV_PHYS_IMPL_ENUM value{};
    const char* name = dsym_string_to_enum(impl->c_str(), &value) ? dsym_enum_to_string(value) : nullptr;
    if (name == nullptr || std::string_view(*impl) != name) {
      throw SUBGRAPH_ERROR(path + "." + std::string(k_metadata_phys_impl) + ": \"" +
                           std::string(impl->c_str()) + "\" names no physical implementation");
    }
  }
  const DEV_DIE_INFO* die = device->get_die_info();
  unsigned global_id = 0;
  if (die->get_global_id_by_location_name(location, &global_id, nullptr)) {
    atom->set_location(die->get_block(global_id)->element, global_id);
    return;
  }
  std::string why;
  if (!zelo.add_zelo_atom_constraint(location, atom, netlist, &why)) {
    throw SUBGRAPH_ERROR(path + "." + std::string(k_metadata_location) + ": " + why);
  }
}

// "node-info[i]" in `path`, reusing its memory from node to node.
void node_path(size_t i, std::string& path) {
  char digits[24];
  path.assign(k_node_info)
      .append(1, '[')
      .append(digits, std::to_chars(digits, digits + sizeof digits, i).ptr)
      .append(1, ']');
}

void load_subgraph_node_data(const boost::json::object& document, CDB_ATOM_NETLIST* netlist) {
  CUT_DEV_ZELO_CONSTRAINT_UTIL zelo(get_part_enum_from_metadata(document), false);
  HDB_NAMESPACE* ns = netlist->get_namespace();
  const boost::json::array& nodes = document.at(k_node_info).get_array();  // checked by the graph reader
  // The test netlist holds every node under its id (the atom maker's promise), so the atoms are
  // found by id in the netlist's own table; an id without an atom is the same error as ever.
  std::vector<CDB_ATOM_NODE*> order;
  order.reserve(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const boost::json::object& node = nodes[i].get_object();
    const auto id = static_cast<unsigned>(node.at(k_id).to_number<int64_t>());
    CDB_ATOM_NODE* atom = netlist->get_atom_by_id(id);
    if (atom == nullptr) throw std::out_of_range("invalid unordered_map<K, T> key");
    order.push_back(atom);
  }
  std::optional<NAME_PATHS> paths;
  if (ns != nullptr) paths.emplace(ns);
  std::string path, name_text;
  std::vector<DANGLING_OUTPUT_NAME> outputs;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const boost::json::object& node = nodes[i].get_object();
    CDB_ATOM_NODE* atom = order[i];
    node_path(i, path);
    load_connection_property_data_on_node(node, atom, path);
    load_atom_bit_data_on_node(node, atom, path);
    load_annotated_cga_data_on_node(node, atom, path);
    const boost::json::string* name = optional_string(node, k_metadata_name, path);
    const bool naming = paths && name != nullptr;
    if (naming) name_atom(atom, *paths, std::string_view(name->data(), name->size()), path);
    // Dangling terminals belong to the atom whether or not names are restored.
    outputs.clear();
    load_dangling_terms_on_node(node, atom, true, path, &outputs);
    load_dangling_terms_on_node(node, atom, false, path);
    if (naming) {
      name_dangling_outputs(outputs, *paths, path);
      name_unnamed_outputs(atom, name_text);
    }
    load_a2c_data_on_node(node, atom, path);
  }
  if (DMGR_UTILITY::get_current_device() == nullptr) return;  // locations are read only with a device
  for (size_t i = 0; i < nodes.size(); ++i) {
    node_path(i, path);
    load_location(nodes[i].get_object(), order[i], zelo, netlist, path);
  }
}

// Drops what the atom-metadata store holds for the atoms of a netlist about to go.
void forget_metadata(const CDB_ATOM_NETLIST& netlist) {
  A2C_INTERFACE* store = A2C_INTERFACE::get_instance();
  if (store == nullptr) return;
  for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::LOCAL)) {
    store->forget_atom(*atom);
    for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot)
      store->clear_term_metadata(atom->iterm_slot(slot));
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot)
      store->clear_term_metadata(atom->oterm_slot(slot));
  }
}

// The atom types that node "data" texts name after the basic type (checked by the graph reader).
std::unordered_map<int, CDB_ATOM_TYPE> atom_types_of(const boost::json::object& document) {
  std::unordered_map<int, CDB_ATOM_TYPE> types;
  const boost::json::array& nodes = document.at(k_node_info).get_array();
  types.reserve(nodes.size());
  std::string word;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const boost::json::object& node = nodes[i].get_object();
    const boost::json::string& data = node.at(k_data).get_string();
    const std::string_view text(data.data(), data.size());
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos) continue;
    word.assign(text.substr(blank + 1));
    CDB_ATOM_TYPE type{};
    if (word.find_first_of(std::string_view(" \0", 2)) != std::string::npos ||
        !cdb_atom_type_from_name(word.c_str(), &type)) {
      throw SUBGRAPH_ERROR(std::string(k_node_info) + "[" + std::to_string(i) + "].data: \"" + word +
                           "\" is not the name of an atom type");
    }
    types.emplace(static_cast<int>(node.at(k_id).to_number<int64_t>()), type);
  }
  return types;
}

}  // namespace

std::string sanitize_name(const std::string& name) {
  std::string out = name;
  sanitize_name_in_place(out);
  return out;
}

CDB_ATOM_NETLIST* import_subgraph_for_test(const boost::json::object& document, DEV_FAMILY_ENUM family,
                                           CDB_ATOM_NETLIST* parent) {
  GEN_PROFILER profile("CUT", "CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT::import_subgraph_for_test", nullptr);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  {
    SUBGRAPH_GRAPH graph;
    kgl_read_graph_from_json(document, graph);
    std::string why;
    const std::unordered_map<int, CDB_ATOM_TYPE> types = atom_types_of(document);
    netlist = cdb_atom_factory_create_test_atom_netlist(family, graph, parent, &why, &types);
    if (netlist == nullptr) throw SUBGRAPH_ERROR("document: " + why);
  }
  try {
    load_subgraph_node_data(document, netlist.get());
  } catch (...) {
    forget_metadata(*netlist);
    throw;
  }
  return netlist.release();
}

CDB_ATOM_NETLIST* read_subgraph_for_test(const std::string& path, DEV_FAMILY_ENUM family, CDB_ATOM_NETLIST* parent) {
  platform::ostrel_ifstream in(path, std::ios::in | std::ios::binary);
  if (!in) throw SUBGRAPH_ERROR(path + ": cannot be opened for reading");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw SUBGRAPH_ERROR(path + ": cannot be read");
  try {
    const boost::json::value document = parse_document(text);
    if (!document.is_object()) throw SUBGRAPH_ERROR("document: expected an object");
    return import_subgraph_for_test(document.get_object(), family, parent);
  } catch (const SUBGRAPH_ERROR& e) {
    throw SUBGRAPH_ERROR(path + ": " + e.what());
  }
}

DEV_FAMILY_ENUM get_family_enum_from_metadata(const boost::json::object& document) {
  const boost::json::string* text = optional_string(document, k_metadata_family, "document");
  if (text == nullptr) return DEV_FAMILY_ENUM(0);
  DEV_FAMILY_ENUM family{};
  if (!dstr_get_family_by_string(std::string(text->c_str()), &family)) {
    throw SUBGRAPH_ERROR(std::string(k_metadata_family) + ": \"" + std::string(text->c_str()) +
                         "\" names no family");
  }
  return family;
}

int get_part_enum_from_metadata(const boost::json::object& document) {
  const boost::json::string* text = optional_string(document, k_metadata_part, "document");
  if (text == nullptr) return DEV_PART_INVALID;
  const int part = DEV_PART_MANAGER().get_part_by_name(std::string_view(text->data(), text->size()));
  if (part == DEV_PART_INVALID) {
    throw SUBGRAPH_ERROR(std::string(k_metadata_part) + ": \"" + std::string(text->c_str()) +
                         "\" names no part");
  }
  return part;
}

int get_subloc_from_string(const std::string& location) {
  static const std::regex s_pattern("_X\\d+_Y\\d+_N(\\d+)", std::regex::ECMAScript);
  std::smatch match;
  if (!std::regex_search(location, match, s_pattern)) {
    MSG_INTERNAL_ERROR::report("Location string did not match regex expression", "CUT", k_source, __LINE__);
  }
  const std::string digits = match[1].str();
  int value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec != std::errc()) throw std::out_of_range("stoi argument out of range");
  return value;
}

}  // namespace CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT
