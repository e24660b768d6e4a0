// Per-node annotations of subgraph documents beyond typed parameters: connection properties of
// input terminals, dangling terminals, atom-metadata store entries and atom flag bits, each with its
// writer and its loader.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <type_traits>
#include <utility>

#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/netlist/a2c_interface.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT {

namespace {

// Turns what an atom records about its terminals, flag bits and metadata into members of a JSON
// node, and reads those members back onto an atom. The writers walk the filled terminal slots and
// add a member only when there is something to record. The loaders find or create the terminals
// that the members name, since an unconnected terminal has no edge that would make it. Bad input
// goes through fail(), which throws with the member's path. Loaders change the atom as they read,
// and nothing here undoes the earlier changes when a later member fails.
constexpr const char* k_source = "cut_atom_netlist_subgraph_import_export_utility";
// The netlist numbers an atom's terminal slots with 16 bits; a document cannot ask for more.
constexpr unsigned k_term_slot_limit = 0xFFFF;

// The message reads "path.key: what"; an empty key drops the dot, so a caller can pass a complete
// place as the path. It does not return, so callers use the checked value right after it.
[[noreturn]] void fail(std::string_view path, std::string_view key, const std::string& what) {
  throw SUBGRAPH_ERROR(std::string(path) + (key.empty() ? "" : ".") + std::string(key) + ": " + what);
}

// A member that is a JSON string, or null when absent; another JSON type is an error.
const boost::json::string* string_member_or_null(const boost::json::object& node, std::string_view key,
                                                 std::string_view path) {
  const boost::json::value* value = node.if_contains(key);
  if (value == nullptr) return nullptr;
  // An explicit JSON null is present but is no string, so it fails here and does not count as
  // absent.
  if (!value->is_string()) fail(path, key, "expected a string");
  return &value->get_string();
}

// Makes no copy: the view holds only while the JSON string it came from is alive and unchanged.
std::string_view view_of(const boost::json::string& s) { return std::string_view(s.data(), s.size()); }

// Blank-separated words; an empty word (two blanks, a blank at either end) is an error.
std::vector<std::string_view> words_of(std::string_view text, std::string_view path, std::string_view key) {
  std::vector<std::string_view> words;
  // An empty text means no words, not one empty word, so it is accepted where the loop would
  // refuse it.
  if (text.empty()) return words;
  size_t start = 0;
  for (;;) {
    const size_t blank = text.find(' ', start);
    const std::string_view word = text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
    // For "a " the first round gives "a" and sets start to 2, the end of the text; the second
    // round then finds an empty word and fails here. Two blanks in a row fail in the same way.
    if (word.empty()) fail(path, key, "empty word in \"" + std::string(text) + "\" (words are separated by single blanks)");
    words.push_back(word);
    if (blank == std::string_view::npos) return words;
    start = blank + 1;
  }
}

// Serves input and output ports alike through parse_port_text. The zero value that port starts
// with does not reach a caller after a failed parse, because fail() throws.
template <class PORT>
PORT port_of(std::string_view word, std::string_view path, std::string_view key) {
  PORT port{};
  if (!parse_port_text(word, &port)) fail(path, key, "\"" + std::string(word) + "\" names no port");
  return port;
}

uint16_t index_of(std::string_view word, std::string_view path, std::string_view key) {
  uint16_t index = 0;
  const auto result = std::from_chars(word.data(), word.data() + word.size(), index);
  // The number must use up the whole word: "12x" fails, as do "65536" (beyond 16 bits) and "-1"
  // (no sign is read for an unsigned type). "0" passes and "07" does not, so each index has
  // exactly one spelling.
  if (word.empty() || result.ec != std::errc() || result.ptr != word.data() + word.size() ||
      (word.size() > 1 && word[0] == '0')) {
    fail(path, key, "literal index \"" + std::string(word) + "\" is not a 16-bit unsigned decimal");
  }
  return index;
}

// The first recorded usage stands for the terminal. With none recorded the port type is the usage,
// which fits find_or_create_input_term: it stores a usage only when it differs from the port.
DB_INPUT_PORT_TYPE usage_of(const CDB_ATOM_ITERM* iterm) {
  const std::vector<DB_INPUT_PORT_TYPE> usages = iterm->get_usages();
  return usages.empty() ? iterm->get_port_type() : usages.front();
}

// Calls f in slot order for the filled input slots. A slot can be null or hold a terminal marked
// empty, and both are passed over.
template <class F>
void for_each_iterm(const CDB_ATOM_NODE* atom, F&& f) {
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* t = atom->iterm_slot(slot);
    if (t != nullptr && !t->is_empty_slot()) f(t);
  }
}

// The same walk over the output slots; the dangling lists and the metadata writer rely on it to
// leave out empty slots.
template <class F>
void for_each_oterm(const CDB_ATOM_NODE* atom, F&& f) {
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* t = atom->oterm_slot(slot);
    if (t != nullptr && !t->is_empty_slot()) f(t);
  }
}

// Undoes words_of for texts that are not empty. Input labels carry two blanks of their own, so two
// joined labels come back as six words, and the loader has to regroup them by three.
std::string join(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) {
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

// The lookup adds a null member when the key is absent, so one type test covers a new member and
// one of another type, which is replaced. The object is made on the node's storage so that the
// assignment can move it; with different storages it would be a copy.
boost::json::object& object_member(boost::json::object& node, std::string_view key) {
  boost::json::value& value = node[key];
  if (!value.is_object()) value = boost::json::object(node.storage());
  return value.get_object();
}

// Array counterpart of object_member. A list that is already there keeps its entries, so repeated
// calls append to it.
boost::json::array& array_member(boost::json::object& node, std::string_view key) {
  boost::json::value& value = node[key];
  if (!value.is_array()) value = boost::json::array(node.storage());
  return value.get_array();
}

// The entry of a dangling output; an output without an instance name gets an empty "name" (the
// loader reads the port and index only).
void append_oterm_entry(boost::json::object& node, const CDB_ATOM_OTERM* oterm) {
  const HDB_INSTANCE_NAME* name = oterm->get_instance_name();
  // Made on the node's storage, so that moving it into the array at the end is not a deep copy.
  boost::json::object entry(node.storage());
  entry.emplace(k_term_name, name != nullptr ? name->get_short_hpath(HDB_HPATH_FORMAT_TYPE(3)) : std::string());
  entry.emplace(k_term_type, port_text(oterm->get_port_type()));
  entry.emplace(k_term_literal_index, oterm->get_literal_index());
  array_member(node, k_dangling_oterms).emplace_back(std::move(entry));
}

}  // namespace

// ---- connection properties

std::string input_term_label(const CDB_ATOM_ITERM* terminal) {
  // The result is "port usage index", three words such as "X Y 3".
  // load_connection_property_data_on_node reads its lists in units of three words, so neither the
  // order nor the count can change on one side only.
  std::string label;
  append_port_text(terminal->get_port_type(), label);
  label += ' ';
  append_port_text(usage_of(terminal), label);
  label += ' ';
  label += std::to_string(terminal->get_index());
  return label;
}

// Gathers one list of labels for each property and writes the lists that are not empty as
// blank-separated strings. A terminal with two properties, say inverted and global, is named in
// both lists.
void annotate_connection_property_data_on_node(const CDB_ATOM_NODE* atom, boost::json::object& node) {
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom_node != nullptr", "CUT", k_source, __LINE__);
  std::vector<std::string> vcc, gnd, inverted;
  std::vector<std::pair<std::string, std::string>> global;
  for_each_iterm(atom, [&](const CDB_ATOM_ITERM* t) {
    // An ordinary input has nothing to record, so no label text is built for it.
    if (!t->is_vcc() && !t->is_gnd() && !t->is_inverted() && !t->is_global()) return;
    const std::string label = input_term_label(t);
    if (t->is_gnd()) gnd.push_back(label);
    if (t->is_vcc()) vcc.push_back(label);
    if (t->is_inverted()) inverted.push_back(label);
    if (t->is_global()) {
      global.emplace_back(label,
                          dsym_enum_text(static_cast<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>(t->get_global_type()),
                                         ENUM_STRING_REP_USER));
    }
  });
  // Sorted text does not depend on the slot order, so two atoms with the same properties give the
  // same strings.
  std::sort(vcc.begin(), vcc.end());
  std::sort(gnd.begin(), gnd.end());
  std::sort(inverted.begin(), inverted.end());
  // Label and kind are sorted together as pairs. Sorting two separate lists would lose which kind
  // belongs to which input.
  std::sort(global.begin(), global.end());
  if (!vcc.empty()) node[k_metadata_is_vcc] = join(vcc);
  if (!gnd.empty()) node[k_metadata_is_gnd] = join(gnd);
  if (!inverted.empty()) node[k_metadata_is_inverted] = join(inverted);
  if (!global.empty()) {
    // Splits the sorted pairs into two parallel lists: kind number i belongs to the label that
    // starts at word 3 * i, which is how the loader matches them.
    std::vector<std::string> labels, kinds;
    for (auto& [label, kind] : global) {
      labels.push_back(label);
      kinds.push_back(kind);
    }
    node[k_metadata_is_global] = join(labels);
    node[k_metadata_global_type] = join(kinds);
  }
}

// Returns null when the atom's slots are used up, and passes on what create_oterm returns. The
// loaders turn a null into an error that names the document's member.
CDB_ATOM_OTERM* find_or_create_output_term(CDB_ATOM_NODE* atom, unsigned short index, DB_OUTPUT_PORT_TYPE port) {
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom_node != nullptr", "CUT", k_source, __LINE__);
  // Outputs are held to the bound of the input class: the value that marks an empty slot cannot be
  // a port.
  if (static_cast<unsigned>(port) >= CDB_ATOM_ITERM::kEmptyPort) {
    MSG_INTERNAL_ERROR::report("port_type < CDB_ATOM_ITERM::kEmptyPort", "CUT", k_source, __LINE__);
  }
  // Looking first keeps a second mention of the same port and index from making a duplicate
  // terminal.
  if (CDB_ATOM_OTERM* existing = atom->get_output_term_by_type(port, index)) return existing;
  if (atom->oterm_slot_count() >= k_term_slot_limit) return nullptr;
  return atom->create_oterm(port, index);
}

// The usage counts only for a terminal made here; one that exists is returned with the usages it
// has. When two members of a document name an input with different usages, the one loaded first
// decides.
CDB_ATOM_ITERM* find_or_create_input_term(CDB_ATOM_NODE* atom, unsigned short index, DB_INPUT_PORT_TYPE port,
                                          DB_INPUT_PORT_TYPE usage) {
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom_node != nullptr", "CUT", k_source, __LINE__);
  // A terminal holds any port value but the empty slot's mark, named by the port tables or not.
  if (static_cast<unsigned>(port) >= CDB_ATOM_ITERM::kEmptyPort) {
    MSG_INTERNAL_ERROR::report("port_type < CDB_ATOM_ITERM::kEmptyPort", "CUT", k_source, __LINE__);
  }
  if (static_cast<unsigned>(usage) >= CDB_ATOM_ITERM::kEmptyPort) {
    MSG_INTERNAL_ERROR::report("port_usage < CDB_ATOM_ITERM::kEmptyPort", "CUT", k_source, __LINE__);
  }
  if (CDB_ATOM_ITERM* existing = atom->get_input_term_by_type(port, index)) return existing;
  if (atom->iterm_slot_count() + 1 >= k_term_slot_limit) return nullptr;
  CDB_ATOM_ITERM* made = atom->create_iterm(port, index);
  // A usage equal to the port is not stored, because usage_of falls back to the port type when it
  // finds none.
  if (made != nullptr && usage != port) made->set_usage(usage);
  return made;
}

// Reads the ties first, then inversion, then the global inputs, creating inputs that are missing.
// Absent members change nothing, and a property that a list does not mention is not cleared.
void load_connection_property_data_on_node(const boost::json::object& node, CDB_ATOM_NODE* atom,
                                           std::string_view path) {
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom_node != nullptr", "CUT", k_source, __LINE__);
  CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
  const boost::json::string* kinds_text = string_member_or_null(node, k_metadata_global_type, path);
  std::vector<std::string_view> kinds;
  // These words are views into the document's string, so node must stay unchanged until the loop
  // over the keys ends.
  if (kinds_text != nullptr) kinds = words_of(view_of(*kinds_text), path, k_metadata_global_type);
  for (const std::string_view key : {k_metadata_is_vcc, k_metadata_is_gnd, k_metadata_is_inverted, k_metadata_is_global}) {
    const boost::json::string* text = string_member_or_null(node, key, path);
    if (text == nullptr) continue;
    const std::vector<std::string_view> words = words_of(view_of(*text), path, key);
    // An empty string passes, as 0 is a multiple of 3, and the loop below then has nothing to do.
    if (words.size() % 3 != 0) fail(path, key, "labels are three words each (port, usage, literal index)");
    // Six label words are two inputs and need two kinds. Checking the count before the loop keeps
    // kinds[i / 3] in range. Without a kinds member the inputs become global and no kind is set on
    // them.
    if (key == k_metadata_is_global && kinds_text != nullptr && kinds.size() != words.size() / 3) {
      fail(path, k_metadata_global_type,
           std::to_string(kinds.size()) + " global kinds for " + std::to_string(words.size() / 3) + " global inputs");
    }
    for (size_t i = 0; i < words.size(); i += 3) {
      const auto port = port_of<DB_INPUT_PORT_TYPE>(words[i], path, key);
      const auto usage = port_of<DB_INPUT_PORT_TYPE>(words[i + 1], path, key);
      const uint16_t index = index_of(words[i + 2], path, key);
      CDB_ATOM_ITERM* t = find_or_create_input_term(atom, index, port, usage);
      if (t == nullptr) fail(path, key, "the atom cannot take the input " + std::string(words[i]));
      if (key == k_metadata_is_vcc || key == k_metadata_is_gnd) {
        // A connected input already has its source, so a tie to a constant is refused and the
        // connection is left alone.
        if (t->is_connected()) fail(path, key, "the input " + input_term_label(t) + " is connected and cannot be tied");
        netlist->tie_constant(t, key == k_metadata_is_vcc);
      } else if (key == k_metadata_is_inverted) {
        t->set_inverted(true);
      } else {
        t->set_global(true);
        if (kinds_text != nullptr) {
          CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM kind{};
          // At i = 6 the label is the third one, and its kind is kinds[2].
          const std::string word(kinds[i / 3]);
          // Fails for a word that is no name of the enum and also for a kind that the terminal
          // does not accept.
          if (!dsym_string_to_enum(word.c_str(), &kind) || !t->set_global_type(kind)) {
            fail(path, k_metadata_global_type, "\"" + word + "\" names no global kind");
          }
        }
      }
    }
  }
}

// One routine for both directions: outputs selects the list and the port type. An entry needs its
// type, and an input its usage as well; a missing literal index counts as 0. When names is given,
// it collects each output with its name and its position in the list; for inputs it is not
// touched.
void load_dangling_terms_on_node(const boost::json::object& node, CDB_ATOM_NODE* atom, bool outputs,
                                 std::string_view path, std::vector<DANGLING_OUTPUT_NAME>* names) {
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom_node != nullptr", "CUT", k_source, __LINE__);
  const std::string_view key = outputs ? k_dangling_oterms : k_dangling_iterms;
  const boost::json::value* member = node.if_contains(key);
  if (member == nullptr) return;
  if (!member->is_array()) fail(path, key, "expected an array");
  const boost::json::array& entries = member->get_array();
  for (size_t i = 0; i < entries.size(); ++i) {
    // The entry's place, and a member's below it, made only for an error.
    const auto at = [&](std::string_view below = {}) {
      std::string text = std::string(key) + "[" + std::to_string(i) + "]";
      if (!below.empty()) text.append(1, '.').append(below);
      return text;
    };
    if (!entries[i].is_object()) fail(path, at(), "expected an object");
    const boost::json::object& entry = entries[i].get_object();
    uint16_t index = 0;
    if (const boost::json::value* n = entry.if_contains(k_term_literal_index)) {
      boost::json::error_code ec;
      // The conversion accepts a number without a fraction, so 3.0 passes and 3.5 sets ec. The
      // range test then refuses -1 and 65536, which the cast to 16 bits would wrap to other
      // indexes.
      const int64_t whole = n->to_number<int64_t>(ec);
      if (ec || whole < 0 || whole > 0xffff) fail(path, at(k_term_literal_index), "expected a whole number from 0 to 65535");
      index = static_cast<uint16_t>(whole);
    }
    // Follows the rule of string_member_or_null, but builds the place with the entry's index, so
    // an error points at one element of the array.
    const auto string_of = [&](std::string_view name) -> const boost::json::string* {
      const boost::json::value* value = entry.if_contains(name);
      if (value == nullptr) return nullptr;
      if (!value->is_string()) fail(path, at(name), "expected a string");
      return &value->get_string();
    };
    const boost::json::string* type = string_of(k_term_type);
    // The error names the entry and not the member, since there is no member to point at.
    if (type == nullptr) fail(path, at(), "member \"type\" not found (expected a string)");
    if (outputs) {
      DB_OUTPUT_PORT_TYPE port{};
      if (!parse_port_text(view_of(*type), &port)) fail(path, at(k_term_type), "\"" + std::string(view_of(*type)) + "\" names no port");
      CDB_ATOM_OTERM* made = find_or_create_output_term(atom, index, port);
      if (made == nullptr) fail(path, at(k_term_type), "the atom cannot take the output " + std::string(view_of(*type)));
      if (names != nullptr) {
        const boost::json::string* name = string_of(k_term_name);
        // An entry without a name and one with an empty name look alike here; append_oterm_entry
        // writes the empty name for an output that has none.
        names->push_back({made, name != nullptr ? view_of(*name) : std::string_view(), i});
      }
    } else {
      DB_INPUT_PORT_TYPE port{}, use{};
      if (!parse_port_text(view_of(*type), &port)) fail(path, at(k_term_type), "\"" + std::string(view_of(*type)) + "\" names no port");
      const boost::json::string* usage = string_of(k_term_usage);
      if (usage == nullptr) fail(path, at(), "member \"usage\" not found (expected a string)");
      // Both port texts are parsed before the terminal is looked up, so a bad usage does not leave
      // a new input behind.
      if (!parse_port_text(view_of(*usage), &use)) fail(path, at(k_term_usage), "\"" + std::string(view_of(*usage)) + "\" names no port");
      if (find_or_create_input_term(atom, index, port, use) == nullptr) {
        fail(path, at(k_term_type), "the atom cannot take the input " + std::string(view_of(*type)));
      }
    }
  }
}

// ---- atom bits and dangling outputs

void write_atom_bit_data_on_node(const CDB_ATOM_NODE* atom, boost::json::object& node) {
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom_node != nullptr", "CUT", k_source, __LINE__);
  for (int bit = 0; bit < CDB_ATOM_BITS_COUNT; ++bit) {
    const auto b = static_cast<CDB_ATOM_BITS_ENUM>(bit);
    // Only set bits are written, so a bit that is missing from the document reads as clear.
    if (!atom->bit_is_legal(b) || !atom->test_bit(b)) continue;
    const char* name = cdb_atom_bit_text(b);
    // The member comes into being with the first set bit; an atom with none gets no empty object.
    object_member(node, k_atom_bits)[name != nullptr ? name : std::to_string(bit)] = true;
  }
}

// Goes through the bits that are legal for this atom and looks each up by name, so members that
// match none are ignored and raise no error. Only a JSON true sets a bit, and no bit is cleared:
// false, another type or absence leaves the atom's bit as it is.
void load_atom_bit_data_on_node(const boost::json::object& node, CDB_ATOM_NODE* atom, std::string_view path) {
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom_node != nullptr", "CUT", k_source, __LINE__);
  const boost::json::value* member = node.if_contains(k_atom_bits);
  if (member == nullptr) return;
  if (!member->is_object()) fail(path, k_atom_bits, "expected an object");
  const boost::json::object& bits = member->get_object();
  for (int bit = 0; bit < CDB_ATOM_BITS_COUNT; ++bit) {
    const auto b = static_cast<CDB_ATOM_BITS_ENUM>(bit);
    if (!atom->bit_is_legal(b)) continue;
    const char* name = cdb_atom_bit_text(b);
    if (name == nullptr) continue;
    const boost::json::value* value = bits.if_contains(name);
    if (value != nullptr && value->is_bool() && value->get_bool()) atom->set_bit(b);
  }
}

// Fan-out is judged in the given traversal mode, so it should be the mode that the document's
// edges were taken in; an output can have fan-out in one mode and none in another.
void write_dangling_oterm_data_on_node(const CDB_ATOM_NODE* atom, boost::json::object& node, CDB_TRAVERSE mode) {
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom_node != nullptr", "CUT", k_source, __LINE__);
  for_each_oterm(atom, [&](const CDB_ATOM_OTERM* t) {
    if (!t->has_fanout(mode)) append_oterm_entry(node, t);
  });
}

// Meant for atoms that are in the document only as neighbours: it looks at the preferred output
// alone and writes it when part of its fan-out lies outside the explicit atoms, or when it has no
// fan-out at all.
void write_expanded_dangling_oterm_data_on_node(const CDB_ATOM_NODE* atom, boost::json::object& node,
                                                CDB_TRAVERSE mode, const ATOM_ID_SET& explicit_ids) {
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom_node != nullptr", "CUT", k_source, __LINE__);
  const CDB_ATOM_OTERM* preferred = atom->get_preferred_oterm();
  if (preferred == nullptr) return;  // nothing to describe
  bool dangling = true;
  if (preferred->has_fanout(mode)) {
    dangling = false;
    for (auto it = preferred->begin_iterm_fanout(mode); it != preferred->end_iterm_fanout(); ++it) {
      // With fan-out to atoms 5 and 9 and explicit ids {5}, atom 9 is outside and the entry is
      // written; with {5, 9} every reader is covered and there is no entry. One atom outside is
      // enough, so the search stops there.
      if (!explicit_ids.count(static_cast<int>((*it)->get_my_node()->get_id()))) {
        dangling = true;
        break;
      }
    }
  }
  if (dangling) append_oterm_entry(node, preferred);
}

// ---- atom metadata

namespace {

// The member name of a terminal's list: its port symbol's full name, "[index]" added above 0.
template <class TERM>
std::string mapping_key(const TERM* t, unsigned index) {
  // load_a2c_data_on_node tells inputs from outputs by comparing with these same two texts, so a
  // change here needs the same change there.
  const char* ns = std::is_same_v<TERM, CDB_ATOM_ITERM> ? "DB_INPUT_PORT_TYPE" : "DB_OUTPUT_PORT_TYPE";
  std::string key = std::string(ns) + "::";
  append_port_text(t->get_port_type(), key);
  // Index 0 has no bracket and index 2 adds "[2]". The loader refuses "[0]", so a terminal has a
  // single key.
  if (index != 0) key += "[" + std::to_string(index) + "]";
  return key;
}

std::string full_name(KSYM s) { return s.get_full_name(); }

// One symbol from its full name; `create` makes a missing name.
KSYM symbol_of(std::string_view token, bool create, std::string_view path, std::string_view key) {
  // In "A::B" the colon is at 1 and the name starts at 3. An empty namespace ("::B"), an empty
  // name ("A::") and any further colon ("A::B::C") are refused.
  const size_t colon = token.find("::");
  if (colon == std::string_view::npos || colon == 0 || colon + 2 >= token.size() ||
      token.find(':', colon + 2) != std::string_view::npos) {
    fail(path, key, "\"" + std::string(token) + "\" is no symbol (namespace::name)");
  }
  const std::string ns_name(token.substr(0, colon));
  const std::string name(token.substr(colon + 2));
  // The loaders below pass create as true, so a document can bring in namespaces and names that
  // the symbol table does not hold yet.
  const KSYM ns = create ? KSYM::use_namespace(ns_name.c_str()) : KSYM::find_namespace(ns_name.c_str());
  if (ns.is_null()) fail(path, key, "no symbol namespace is named \"" + ns_name + "\"");
  const KSYM symbol = create ? KSYM::use(ns, name.c_str()) : KSYM::get(ns, name.c_str());
  if (symbol.is_null()) fail(path, key, "\"" + std::string(token) + "\" names no symbol");
  return symbol;
}

}  // namespace

// Writes up to three objects: the atom's own keys and values, the symbol list of each terminal
// that has one, and the log symbols for what the first two mention. Without a store there is
// nothing to write, and none is created for the purpose.
void write_a2c_data_on_node(const CDB_ATOM_NODE* atom, boost::json::object& node) {
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom_node != nullptr", "CUT", k_source, __LINE__);
  const A2C_INTERFACE* store = A2C_INTERFACE::get_instance();
  if (store == nullptr) return;
  // Collects the metadata keys and the terminals' symbols, but not the metadata values, for the
  // log lookup at the end. A symbol met twice only writes the same member again.
  std::vector<KSYM> logged;
  for (const auto& [key, value] : store->get_all_atom_metadata(*atom)) {
    logged.push_back(key);
    object_member(node, k_a2c)[full_name(key)] = full_name(value);
  }
  const auto add_mapping = [&](const void* term, const std::string& key) {
    const std::vector<KSYM> symbols = store->get_term_metadata(term);
    if (symbols.empty()) return;
    std::vector<std::string> names;
    for (const KSYM s : symbols) {
      logged.push_back(s);
      names.push_back(full_name(s));
    }
    object_member(node, k_a2c_mapping)[key] = join(names);
  };
  for_each_iterm(atom, [&](const CDB_ATOM_ITERM* t) { add_mapping(t, mapping_key(t, t->get_index())); });
  for_each_oterm(atom, [&](const CDB_ATOM_OTERM* t) { add_mapping(t, mapping_key(t, t->get_literal_index())); });
  const A2C_LOGGER* logger = A2C_LOGGER::get_instance();
  // The lookup goes by atom id and symbol. load_a2c_data_on_node reads the other two objects and
  // not this one.
  for (const KSYM s : logged) {
    object_member(node, k_a2c_logs)[full_name(s)] = full_name(logger->get_log_symbol(atom->get_id(), s));
  }
}

// Replaces the symbol list of each terminal named and the value of each key named; metadata that
// the document does not mention stays in the store.
void load_a2c_data_on_node(const boost::json::object& node, CDB_ATOM_NODE* atom, std::string_view path) {
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom_node != nullptr", "CUT", k_source, __LINE__);
  const boost::json::value* mapping = node.if_contains(k_a2c_mapping);
  const boost::json::value* metadata = node.if_contains(k_a2c);
  if (mapping != nullptr && !mapping->is_object()) fail(path, k_a2c_mapping, "expected an object");
  if (metadata != nullptr && !metadata->is_object()) fail(path, k_a2c, "expected an object");
  if (mapping == nullptr && metadata == nullptr) return;
  // Reached only when there is something to load and both members have the right type, so a node
  // without metadata does not bring a store into being.
  A2C_INTERFACE* store = A2C_INTERFACE::get_or_create_instance();
  if (mapping != nullptr) {
    std::string at;
    for (const auto& member : mapping->get_object()) {
      at.assign(k_a2c_mapping).append(1, '.').append(member.key());
      if (!member.value().is_string()) fail(path, at, "expected a string");
      // "<port namespace>::<port>" and an optional "[index]".
      std::string_view key = member.key();
      unsigned index = 0;
      if (!key.empty() && key.back() == ']') {
        const size_t open = key.rfind('[');
        // For the key "P::A[12]", of 8 characters, open is 4 and the 2 digits from position 5 are
        // taken. A "]" without a "[" gives empty digits, which index_of refuses, so open is a real
        // position when the key is cut below.
        const std::string_view digits = open == std::string_view::npos ? std::string_view() : key.substr(open + 1, key.size() - open - 2);
        index = index_of(digits, path, at);
        if (index == 0) fail(path, at, "index 0 is written without brackets");
        key = key.substr(0, open);
      }
      const size_t colon = key.find("::");
      // A key without "::" counts as all namespace with an empty port text.
      const std::string_view ns = colon == std::string_view::npos ? key : key.substr(0, colon);
      const std::string port = colon == std::string_view::npos ? std::string() : std::string(key.substr(colon + 2));
      // A terminal connected to nothing has no edge that would have made it.
      const void* term = nullptr;
      const auto index16 = static_cast<unsigned short>(index);
      if (ns == "DB_INPUT_PORT_TYPE") {
        // The key holds no usage, so a terminal made here takes its port as its usage.
        const auto type = port_of<DB_INPUT_PORT_TYPE>(port, path, at);
        term = find_or_create_input_term(atom, index16, type, type);
      } else if (ns == "DB_OUTPUT_PORT_TYPE") {
        const auto type = port_of<DB_OUTPUT_PORT_TYPE>(port, path, at);
        term = find_or_create_output_term(atom, index16, type);
      } else {
        fail(path, at, "a terminal is named by a DB_INPUT_PORT_TYPE or DB_OUTPUT_PORT_TYPE symbol");
      }
      if (term == nullptr) {
        const boost::json::string* name = string_member_or_null(node, k_metadata_name, path);
        fail(path, at,
             "atom \"" + (name != nullptr && !name->empty() ? std::string(view_of(*name)) : std::string("<unknown>")) +
                 "\" cannot take the " + (ns == "DB_INPUT_PORT_TYPE" ? "input " : "output ") + port +
                 (index != 0 ? "[" + std::to_string(index) + "]" : std::string()));
      }
      // All symbols are resolved before the old list is cleared, so a bad token leaves the
      // terminal's metadata as it was. An empty string is valid and leaves the terminal with no
      // symbols.
      std::vector<KSYM> symbols;
      for (const std::string_view token : words_of(view_of(member.value().get_string()), path, at)) {
        symbols.push_back(symbol_of(token, true, path, at));
      }
      store->clear_term_metadata(term);
      for (const KSYM s : symbols) store->add_term_metadata(term, s);
    }
  }
  if (metadata != nullptr) {
    std::string at;
    for (const auto& member : metadata->get_object()) {
      at.assign(k_a2c).append(1, '.').append(member.key());
      if (!member.value().is_string()) fail(path, at, "expected a string");
      const KSYM key = symbol_of(member.key(), true, path, at);
      const std::vector<std::string_view> tokens = words_of(view_of(member.value().get_string()), path, at);
      // An empty string gives no words, so it is refused here just as two symbols are.
      if (tokens.size() != 1) fail(path, at, "a metadata key holds one symbol");
      const KSYM value = symbol_of(tokens[0], true, path, at);
      // The old value is dropped only after the new one has been parsed, so a bad value keeps the
      // entry that was there.
      store->delete_atom_metadata(*atom, key);
      store->set_atom_metadata(*atom, key, value);
    }
  }
}

}  // namespace CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT
