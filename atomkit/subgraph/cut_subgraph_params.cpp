// Typed parameters of atoms in subgraph documents: writing each readable, persistent parameter into
// its node object, and setting parameter members back on the atoms of an imported netlist.
#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "cut_debug.h"
#include "cut_lcell_util.h"
#include "platform/catalog/cga_translators.h"
#include "platform/netlist/cdb_atom_latch_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cga_interface.h"
#include "platform/netlist/cdb_atom_node.h"

namespace CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT {

using platform::CGA_KIND;

namespace {

// Goes with __LINE__ into each internal error report in this namespace's code below.
constexpr const char* k_source = "cut_atom_netlist_subgraph_import_export_utility";

// One row ties a kind to the word that opens its member names. The table is searched both ways, by
// word when loading and by kind when writing. The enum kind has no row: its members take their
// word from k_enum_type and are loaded by load_cga_enum_value.
struct TYPE_WORD {
  CGA_KIND kind;
  std::string_view word;
};
// The kinds with a value loader, in the order the writer's steps take them.
constexpr TYPE_WORD k_type_words[] = {
    {platform::CGA_KIND_UINT, k_uint_type},           {platform::CGA_KIND_INT, k_int_type},
    {platform::CGA_KIND_QWORD, k_qword_type},         {platform::CGA_KIND_STRING, k_string_type},
    {platform::CGA_KIND_BOOL, k_bool_type},           {platform::CGA_KIND_LUTMASK, k_lutmask_type},
    {platform::CGA_KIND_TIME, k_time_type},           {platform::CGA_KIND_HDBID, k_hdb_name_id_type},
    {platform::CGA_KIND_BITVEC, k_bitvec_type},       {platform::CGA_KIND_FLAG, k_flag_type},
    {platform::CGA_KIND_UINT_VEC, k_uint_vector_type}, {platform::CGA_KIND_INT_VEC, k_int_vector_type},
    {platform::CGA_KIND_STRING_VEC, k_string_vector_type}, {platform::CGA_KIND_FLAG_VEC, k_flag_vector_type},
    {platform::CGA_KIND_INT_2D, k_int_2d_type},
};

// The parameter names already reported as unrecognized, shared by every loader.
std::unordered_set<std::string>& unrecognized_names() {
  // Built at the first call and kept until the process ends, so a name is reported once per
  // process rather than once per import. Kinds share the set as well: a name reported under one
  // kind stays quiet under another. The 61 is a starting bucket count, not a limit.
  static std::unordered_set<std::string> s_names(61);
  return s_names;
}

// Reads one parameter into its text; false when the member is not to be written (not defined on
// the atom, read refused, or not persistent where the kind asks it).
bool read_parameter_text(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CGA_KIND kind, int id, std::string* text) {
  // The id is cast to the enum of its kind, so kind and id must come from the same get_data_ids
  // call. The atom is asked first and persistence second, and a refusal by either leaves the
  // member out without an error.
  switch (kind) {
    case platform::CGA_KIND_UINT: {
      unsigned v = 0;
      if (!cga->get_uint_data(atom, CGA_UINT_DATA_ENUM(id), &v) || !cga_is_uint_persistent(CGA_UINT_DATA_ENUM(id))) return false;
      *text = value_to_text(v);
      return true;
    }
    case platform::CGA_KIND_INT: {
      int v = 0;
      if (!cga->get_int_data(atom, CGA_INT_DATA_ENUM(id), &v) || !cga_is_int_persistent(CGA_INT_DATA_ENUM(id))) return false;
      *text = value_to_text(v);
      return true;
    }
    case platform::CGA_KIND_QWORD: {
      uint64_t v = 0;
      if (!cga->get_qword_data(atom, CGA_QWORD_DATA_ENUM(id), &v) || !cga_is_qword_persistent(CGA_QWORD_DATA_ENUM(id))) {
        return false;
      }
      *text = value_to_text(v);
      return true;
    }
    case platform::CGA_KIND_STRING: {
      thread_local std::string v;  // scratch: its memory serves every atom
      if (!cga->get_string_data(atom, CGA_STRING_DATA_ENUM(id), &v) ||
          !cga_is_string_persistent(CGA_STRING_DATA_ENUM(id))) {
        return false;
      }
      *text = std::move(v);
      return true;
    }
    case platform::CGA_KIND_BOOL: {
      bool v = false;
      if (!cga->get_bool_data(atom, CGA_BOOL_DATA_ENUM(id), &v) || !cga_is_bool_persistent(CGA_BOOL_DATA_ENUM(id))) return false;
      *text = value_to_text(v);
      return true;
    }
    case platform::CGA_KIND_LUTMASK: {
      // Every mask as the atom stores it, at its own width: a logic cell's LUT mask too, whether or
      // not its arithmetic outputs are used. The adder and share masks travel as members of their
      // own, so putting the adder mask in the LUT mask's place would lose the LUT mask (and a carry
      // cell without an adder mask would travel as constant 0).
      LUTMASK_VALUE v;
      if (!cga->get_lutmask_data(atom, CGA_LUTMASK_DATA_ENUM(id), &v.inputs, &v.mask) ||
          !cga_is_lutmask_persistent(CGA_LUTMASK_DATA_ENUM(id))) {
        return false;
      }
      *text = value_to_text(v);
      return true;
    }
    case platform::CGA_KIND_TIME: {
      BIG_TIME v;
      if (!cga->get_time_data(atom, CGA_TIME_DATA_ENUM(id), &v) || !cga_is_time_persistent(CGA_TIME_DATA_ENUM(id))) return false;
      *text = value_to_text(v);
      return true;
    }
    case platform::CGA_KIND_HDBID: {
      unsigned v = 0;
      // No persistence test for this kind: what the atom returns gets written. The number is
      // turned into text with the help of the atom, and parse_hdb_name_id_text takes the atom
      // again when the text is loaded.
      if (!cga->get_hdbid_data(atom, CGA_HDBID_DATA_ENUM(id), &v)) return false;
      *text = hdb_name_id_to_text(atom, v);
      return true;
    }
    case platform::CGA_KIND_ENUM: {
      int v = 0;
      if (!cga->get_enum_data(atom, CGA_ENUM_DATA_ENUM(id), &v) || !cga_is_enum_persistent(CGA_ENUM_DATA_ENUM(id))) return false;
      // Here the conversion to text can refuse too. Its result is passed on, so a false from it
      // leaves the member out just as a refused read does.
      return astr_get_enum_data_debug_string(CGA_ENUM_DATA_ENUM(id), v, text);
    }
    case platform::CGA_KIND_BITVEC: {
      thread_local std::vector<bool> v;  // scratch: its memory serves every atom
      if (!cga->get_bitvec_data(atom, CGA_BITVEC_DATA_ENUM(id), &v) ||
          !cga_is_bitvec_persistent(CGA_BITVEC_DATA_ENUM(id))) {
        return false;
      }
      *text = value_to_text(v);
      return true;
    }
    case platform::CGA_KIND_FLAG: {
      thread_local std::vector<bool> v;  // scratch: its memory serves every atom
      if (!cga->get_flag_data(atom, CGA_FLAG_DATA_ENUM(id), &v) || !cga_is_flag_persistent(CGA_FLAG_DATA_ENUM(id))) return false;
      *text = value_to_text(v);
      return true;
    }
    case platform::CGA_KIND_UINT_VEC: {
      thread_local std::vector<unsigned> v;  // scratch: its memory serves every atom
      // As with the HDBID kind, a successful read is enough here; the other vector kinds also ask
      // for persistence.
      if (!cga->get_uint_vec(atom, CGA_UINT_VEC_DATA_ENUM(id), &v)) return false;
      *text = value_to_text(v);
      return true;
    }
    case platform::CGA_KIND_INT_VEC: {
      thread_local std::vector<int> v;  // scratch: its memory serves every atom
      if (!cga->get_int_vec(atom, CGA_INT_VEC_DATA_ENUM(id), &v) || !cga_is_int_vec_persistent(CGA_INT_VEC_DATA_ENUM(id))) {
        return false;
      }
      *text = value_to_text(v);
      return true;
    }
    case platform::CGA_KIND_STRING_VEC: {
      thread_local std::vector<std::string> v;  // scratch: its memory serves every atom
      if (!cga->get_string_vec(atom, CGA_STRING_VEC_DATA_ENUM(id), &v) ||
          !cga_is_string_vec_persistent(CGA_STRING_VEC_DATA_ENUM(id))) {
        return false;
      }
      *text = value_to_text(v);
      return true;
    }
    case platform::CGA_KIND_FLAG_VEC: {
      thread_local std::vector<std::vector<bool>> v;  // scratch: its memory serves every atom
      if (!cga->get_flag_vec(atom, CGA_FLAG_VEC_DATA_ENUM(id), &v) ||
          !cga_is_flag_vec_persistent(CGA_FLAG_VEC_DATA_ENUM(id))) {
        return false;
      }
      *text = value_to_text(v);
      return true;
    }
    case platform::CGA_KIND_INT_2D: {
      thread_local std::vector<std::vector<int>> v;  // scratch: its memory serves every atom
      if (!cga->get_int_2d(atom, CGA_INT_2D_DATA_ENUM(id), &v) || !cga_is_int_2d_persistent(CGA_INT_2D_DATA_ENUM(id))) {
        return false;
      }
      *text = value_to_text(v);
      return true;
    }
    // A kind without a case above yields no member, so a kind newly added to the table needs a
    // case here before it is written.
    default:
      return false;
  }
}

void annotate_kinds(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, boost::json::object& node,
                    std::initializer_list<CGA_KIND> kinds) {
  if (cga == nullptr || atom == nullptr) return;
  // The ids first, so that the node object grows once rather than member by member.
  std::vector<int> ids[std::size(k_type_words) + 1];
  // The array has a list for each of the 15 table rows and one more for the enum kind, 16 in all,
  // which is exactly what annotate_cga_data_on_node passes. k indexes it without a check, so a
  // longer `kinds` list needs a larger array.
  size_t count = 0, k = 0;
  for (const CGA_KIND kind : kinds) {
    ids[k] = cga->get_data_ids(atom, kind);
    count += ids[k++].size();
  }
  if (count == 0) return;
  // The count is an upper bound, since a read may still be refused. With 4 members present and 10
  // ids found, room is made for 14 even if 3 of the ids end up unwritten.
  node.reserve(node.size() + count);
  // Member names repeat from atom to atom; each thread keeps the ones it has made.
  thread_local std::unordered_map<uint64_t, std::string> t_keys;
  std::string text;
  // Both loops walk `kinds` in the same order, so k starts again at 0 and must advance once per
  // kind, also for a kind without ids; otherwise ids would be read as those of another kind.
  k = 0;
  for (const CGA_KIND kind : kinds) {
    for (const int id : ids[k]) {
      if (!read_parameter_text(cga, atom, kind, id, &text)) continue;
      // Packs the kind into the upper 32 bits and the id into the lower 32: kind 2 with id 5 gives
      // 0x0000000200000005. The cast of the id to 32 unsigned bits comes before the OR, so that a
      // negative id could not spread its sign over the kind's half.
      std::string& key = t_keys[(uint64_t{static_cast<uint32_t>(kind)} << 32) | static_cast<uint32_t>(id)];
      // An empty string marks an entry that operator[] has just inserted. A finished key holds at
      // least the blank between word and name, so it can't be mistaken for a new one.
      if (key.empty()) {
        const std::string name = platform::cga_id_to_debug_name(kind, id);
        // A member without a parameter name could not be read back, because the loaders reject a
        // key that ends after the blank. The test runs when a thread first meets the id; later
        // atoms use the stored key.
        if (name.empty()) MSG_INTERNAL_ERROR::report("astr_value", "CUT", k_source, __LINE__);
        // type_word_of would give an empty word for the enum kind, which is why that word is
        // chosen here.
        key.assign(kind == platform::CGA_KIND_ENUM ? k_enum_type : type_word_of(kind)).append(1, ' ').append(name);
      }
      // Values of every kind, numbers included, are stored as JSON strings, which is what the
      // loaders demand. The JSON value takes its own copy, so `text` can be used again for the
      // next id.
      node[key] = std::string_view(text);
    }
    ++k;
  }
}

// The value in a message: quoted, cut short when long.
std::string quoted_value(std::string_view value) {
  // A value of 80 characters is shown whole; one of 81 shows its first 80, then "..." and "(81
  // characters)". This keeps a long mask or vector from flooding the message.
  constexpr size_t k_shown = 80;
  if (value.size() <= k_shown) return "\"" + std::string(value) + "\"";
  return "\"" + std::string(value.substr(0, k_shown)) + "...\" (" + std::to_string(value.size()) + " characters)";
}

// Gives the typed and the enum loader one message form: place, member, value, problem. It doesn't
// return, and both loaders rely on that: the code after their `fail` calls assumes that the tested
// condition held.
[[noreturn]] void value_error(std::string_view where, std::string_view key, std::string_view value,
                              const std::string& problem) {
  throw SUBGRAPH_ERROR(std::string(where) + ", member \"" + std::string(key) + "\": value " + quoted_value(value) + ": " +
                       problem);
}

// Parses and stores one value of a typed kind under `id`; false with *why when the text does not
// parse, true with *stored telling whether the atom took it. Parsing happens before the id is
// known to be valid (id < 0), so a bad value is reported whatever the name.
template <class T, class SET>
bool parse_and_store(std::string_view text, int id, std::string* why, bool* stored, SET set) {
  // With a negative id `set` isn't called, so its cast to the kind's enum is made just for ids
  // that were found.
  T value{};
  if (!parse_value_text(text, &value, why)) return false;
  *stored = id < 0 ? true : set(value);
  // True says that the text was parsed, whatever the atom answered. On the false return above,
  // *stored is not written and keeps the caller's value.
  return true;
}

// Reports two kinds of failure apart: false with *why for a text that can't be used, and true with
// *stored false for a value the atom's setter turned down. load_cga_value throws for both, with
// different messages. *stored has a meaning only after a true return.
bool store_value(CGA_INTERFACE* cga, CDB_ATOM_NODE* atom, CGA_KIND kind, int id, std::string_view text,
                 std::string* why, bool* stored) {
  switch (kind) {
    case platform::CGA_KIND_UINT:
      return parse_and_store<unsigned>(text, id, why, stored,
                                       [&](unsigned v) { return cga->set_uint_data(atom, CGA_UINT_DATA_ENUM(id), v); });
    case platform::CGA_KIND_INT:
      return parse_and_store<int>(text, id, why, stored,
                                  [&](int v) { return cga->set_int_data(atom, CGA_INT_DATA_ENUM(id), v); });
    case platform::CGA_KIND_QWORD:
      return parse_and_store<uint64_t>(text, id, why, stored,
                                       [&](uint64_t v) { return cga->set_qword_data(atom, CGA_QWORD_DATA_ENUM(id), v); });
    // Written out instead of using parse_and_store because the port check has to stand between
    // parsing and storing. It needs a known id, so for an unrecognized name just the text form is
    // checked.
    case platform::CGA_KIND_STRING: {
      std::string v;
      if (!parse_value_text(text, &v, why)) return false;
      // A latch port text names a port of its direction, as the netlist file reader requires too:
      // the latch information read from it never meets a text that names none.
      if (id >= 0 && !platform::cdb_latch_port_text_is_valid(id, v)) {
        *why = std::string("names no ") + platform::cdb_latch_port_direction(id);
        return false;
      }
      *stored = id < 0 ? true : cga->set_string_data(atom, CGA_STRING_DATA_ENUM(id), v);
      return true;
    }
    case platform::CGA_KIND_BOOL:
      return parse_and_store<bool>(text, id, why, stored,
                                   [&](bool v) { return cga->set_bool_data(atom, CGA_BOOL_DATA_ENUM(id), v); });
    case platform::CGA_KIND_LUTMASK:
      return parse_and_store<LUTMASK_VALUE>(text, id, why, stored, [&](const LUTMASK_VALUE& v) {
        // The LUT mask of an atom that gives a combinational cell view is set through
        // CUT_LCELL_UTIL instead of the parameter interface, and counts as stored at once. Other
        // masks, and the LUT mask of other atoms, take the interface's answer.
        if (id == CGA_LUTMASK_LUT_MASK && CDB_LCELL_COMB_VIEW(atom)) {
          CUT_LCELL_UTIL::set_sum_lutmask(atom, CDB_LUTMASK(v.inputs, v.mask), false);
          return true;
        }
        return cga->set_lutmask_data(atom, CGA_LUTMASK_DATA_ENUM(id), v.inputs, v.mask);
      });
    case platform::CGA_KIND_TIME:
      return parse_and_store<BIG_TIME>(text, id, why, stored,
                                       [&](const BIG_TIME& v) { return cga->set_time_data(atom, CGA_TIME_DATA_ENUM(id), v); });
    // The text is parsed with the atom at hand, which parse_and_store has no argument for, so its
    // steps are repeated here in the same order: parse, then store if the id is known.
    case platform::CGA_KIND_HDBID: {
      unsigned v = 0;
      if (!parse_hdb_name_id_text(text, atom, &v, why)) return false;
      *stored = id < 0 ? true : cga->set_hdbid_data(atom, CGA_HDBID_DATA_ENUM(id), v);
      return true;
    }
    case platform::CGA_KIND_BITVEC:
      return parse_and_store<std::vector<bool>>(text, id, why, stored, [&](const std::vector<bool>& v) {
        return cga->set_bitvec_data(atom, CGA_BITVEC_DATA_ENUM(id), v);
      });
    // Flags and bit vectors parse to the same C++ type; what separates them is the setter, chosen
    // by the kind that the member's type word gave.
    case platform::CGA_KIND_FLAG:
      return parse_and_store<std::vector<bool>>(text, id, why, stored, [&](const std::vector<bool>& v) {
        return cga->set_flag_data(atom, CGA_FLAG_DATA_ENUM(id), v);
      });
    case platform::CGA_KIND_UINT_VEC:
      return parse_and_store<std::vector<unsigned>>(text, id, why, stored, [&](const std::vector<unsigned>& v) {
        return cga->set_uint_vec(atom, CGA_UINT_VEC_DATA_ENUM(id), v);
      });
    case platform::CGA_KIND_INT_VEC:
      return parse_and_store<std::vector<int>>(text, id, why, stored, [&](const std::vector<int>& v) {
        return cga->set_int_vec(atom, CGA_INT_VEC_DATA_ENUM(id), v);
      });
    case platform::CGA_KIND_STRING_VEC:
      return parse_and_store<std::vector<std::string>>(text, id, why, stored, [&](const std::vector<std::string>& v) {
        return cga->set_string_vec(atom, CGA_STRING_VEC_DATA_ENUM(id), v);
      });
    case platform::CGA_KIND_FLAG_VEC:
      return parse_and_store<std::vector<std::vector<bool>>>(text, id, why, stored,
                                                             [&](const std::vector<std::vector<bool>>& v) {
                                                               return cga->set_flag_vec(atom, CGA_FLAG_VEC_DATA_ENUM(id), v);
                                                             });
    case platform::CGA_KIND_INT_2D:
      return parse_and_store<std::vector<std::vector<int>>>(text, id, why, stored,
                                                            [&](const std::vector<std::vector<int>>& v) {
                                                              return cga->set_int_2d(atom, CGA_INT_2D_DATA_ENUM(id), v);
                                                            });
    // The enum kind ends here too, as its values go through load_cga_enum_value. The text becomes
    // the problem part of load_cga_value's error.
    default:
      *why = "no loader for this kind";
      return false;
  }
}

// The fallback notes of the kinds that dynamic atoms have no store of their own for.
const char* dynamic_fallback_note(CGA_KIND kind) {
  // Each text has two "{}" places, filled by load_cga_value with the name and then the value, so a
  // new note needs both in that order. Null means that the kind has no note.
  switch (kind) {
    case platform::CGA_KIND_QWORD:
      return "Warning: QWORD params do not currently have a custom implementation for dynamic atom interface, "
             "falling back to old enum support for param '{}' with value '{}'";
    case platform::CGA_KIND_UINT_VEC:
      return "Warning: Unsigned int vector params do not currently have a custom implementation for dynamic atom "
             "interface, falling back to old enum support for param '{}' with value '{}'";
    case platform::CGA_KIND_INT_VEC:
      return "Warning: Int vector params do not currently have a custom implementation for dynamic atom interface, "
             "falling back to old enum support for param '{}' with value '{}'";
    case platform::CGA_KIND_STRING_VEC:
      return "Warning: String vector params do not currently have a custom implementation for dynamic atom "
             "interface, falling back to old enum support for param '{}' with value '{}'";
    case platform::CGA_KIND_FLAG_VEC:
      return "Warning: Flag vector params do not currently have a custom implementation for dynamic atom interface, "
             "falling back to old enum support for param '{}' with value '{}'";
    case platform::CGA_KIND_INT_2D:
      return "Warning: 2D int vector params do not currently have a custom implementation for dynamic atom "
             "interface, falling back to old enum support for param '{}' with value '{}'";
    default:
      return nullptr;
  }
}

// The name in upper case; `buffer` holds the text when it had to change.
std::string_view upper_case(std::string_view text, std::string* buffer) {
  // The result refers either to `text` itself or to *buffer, so both must outlive it. Only ASCII
  // letters change, whatever the locale: "Ab_1" becomes "AB_1" in the buffer, while "AB_1" comes
  // back uncopied.
  if (std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return text;
  buffer->assign(text);
  for (char& c : *buffer) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return *buffer;
}

}  // namespace

// Compares whole words and respects case. On false *kind is left alone; load_typed_cga_members
// takes that answer as a sign that the member is not one of its own.
bool kind_of_type_word(std::string_view word, CGA_KIND* kind) {
  for (const TYPE_WORD& row : k_type_words) {
    if (row.word == word) {
      *kind = row.kind;
      return true;
    }
  }
  return false;
}

// A kind without a row, such as the enum kind, gives an empty view, so callers that may meet one
// have to supply its word themselves.
std::string_view type_word_of(CGA_KIND kind) {
  for (const TYPE_WORD& row : k_type_words) {
    if (row.kind == kind) return row.word;
  }
  return {};
}

// First of four partial writers. Called in the order integral, singular, bit vector, vector on one
// node, they add the same members as annotate_typed_cga_data_on_node; none of them covers enum
// parameters.
void annotate_integral_cga_data_on_node(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom,
                                        boost::json::object& node) {
  annotate_kinds(cga, atom, node,
                 {platform::CGA_KIND_UINT, platform::CGA_KIND_INT, platform::CGA_KIND_QWORD});
}

// The traverse mode has no influence on what is written; the same holds for the other writers that
// take one.
void annotate_singular_cga_data_on_node(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom,
                                        boost::json::object& node, CDB_TRAVERSE /*mode*/) {
  annotate_kinds(cga, atom, node,
                 {platform::CGA_KIND_STRING, platform::CGA_KIND_BOOL, platform::CGA_KIND_LUTMASK,
                  platform::CGA_KIND_TIME, platform::CGA_KIND_HDBID});
}

void annotate_bitvec_cga_data_on_node(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom,
                                      boost::json::object& node) {
  annotate_kinds(cga, atom, node, {platform::CGA_KIND_BITVEC, platform::CGA_KIND_FLAG});
}

void annotate_vector_cga_data_on_node(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom,
                                      boost::json::object& node) {
  annotate_kinds(cga, atom, node,
                 {platform::CGA_KIND_UINT_VEC, platform::CGA_KIND_INT_VEC, platform::CGA_KIND_STRING_VEC,
                  platform::CGA_KIND_FLAG_VEC, platform::CGA_KIND_INT_2D});
}

// One call makes room in the node once, where the separate steps would do so up to four times.
// Enum parameters are left to annotate_cga_data_on_node.
void annotate_typed_cga_data_on_node(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom,
                                     boost::json::object& node, CDB_TRAVERSE /*mode*/) {
  // The four steps' kinds in their order, in one pass.
  annotate_kinds(cga, atom, node,
                 {platform::CGA_KIND_UINT, platform::CGA_KIND_INT, platform::CGA_KIND_QWORD, platform::CGA_KIND_STRING,
                  platform::CGA_KIND_BOOL, platform::CGA_KIND_LUTMASK, platform::CGA_KIND_TIME, platform::CGA_KIND_HDBID,
                  platform::CGA_KIND_BITVEC, platform::CGA_KIND_FLAG, platform::CGA_KIND_UINT_VEC,
                  platform::CGA_KIND_INT_VEC, platform::CGA_KIND_STRING_VEC, platform::CGA_KIND_FLAG_VEC,
                  platform::CGA_KIND_INT_2D});
}

// Looks the name up, parses and stores the value, then sorts out the result. An unknown name is
// tolerated with a debug warning, while a malformed or refused value throws SUBGRAPH_ERROR.
void load_cga_value(CGA_INTERFACE* cga, CGA_KIND kind, const std::string& name, std::string_view value,
                    CDB_ATOM_NODE* atom, std::string_view where) {
  if (cga == nullptr) MSG_INTERNAL_ERROR::report("cga", "CUT", k_source, __LINE__);
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom", "CUT", k_source, __LINE__);
  // The texts of an error are made only when there is one: loading runs once per member.
  const auto fail = [&](const std::string& problem) {
    // Without a place from the caller the message names the atom by its id, for instance "atom
    // 17".
    const std::string place = where.empty() ? "atom " + std::to_string(atom->get_id()) : std::string(where);
    value_error(place, std::string(type_word_of(kind)) + " " + name, value, problem);
  };
  // The note changes nothing in the load: the value goes on through store_value like that of any
  // other atom.
  if (const char* note = dynamic_fallback_note(kind); note != nullptr && atom->is_pure_dynamic()) {
    cut_debug_fmt(note, name, value);
  }
  std::string buffer;
  // Typed names are looked up in upper case, so their spelling in the document may vary in case.
  // The enum loader looks its names up as written.
  const std::string_view upper = upper_case(name, &buffer);
  const int found = platform::cga_id_from_name(kind, upper);
  // An id at or past the kind's size counts as unknown, like a negative one: with a size of 40, 39
  // is kept and 40 becomes -1. The code below then has a single test, id < 0.
  const int id = found >= platform::cga_kind_size(kind) ? -1 : found;
  std::string why;
  bool stored = false;
  if (!store_value(cga, atom, kind, id, value, &why, &stored)) fail(why);
  if (id < 0) {
    // insert tells whether the name is new, so the warning appears the first time only. The
    // upper-case form is what is stored, which makes spellings that differ in case count as one
    // name.
    if (unrecognized_names().insert(std::string(upper)).second) {
      cut_debug_line("Warning: Unrecognized CGA enum %s", std::string(upper).c_str());
    }
    return;
  }
  // Reached with a known id and a parsed text, so a false `stored` can only be the setter's
  // answer.
  if (!stored) fail("refused by the atom (its type does not take the parameter, or the value is out of its range)");
}

// Takes the members in the node's order and passes over those without a blank or with an unlisted
// first word, since a node also carries data for other loaders. Once the first word is a listed
// type word, the rest must be well formed or the load ends with an error.
void load_typed_cga_members(CGA_INTERFACE* cga, const boost::json::object& node, CDB_ATOM_NODE* atom,
                            std::string_view path) {
  std::string where;  // made for the first member that needs it
  const auto place = [&]() -> const std::string& {
    if (where.empty()) where = std::string(path) + " (atom " + std::to_string(atom->get_id()) + ")";
    return where;
  };
  std::string name;
  for (const auto& member : node) {
    const std::string_view key = member.key();
    // The key is split at its first blank: "W ABC" gives the word "W" and the name "ABC". If W is
    // a listed word, "W " and "W ABC D" are errors, the first for its empty name, the second for
    // its further blank.
    const size_t blank = key.find(' ');
    CGA_KIND kind{};
    if (blank == std::string_view::npos || !kind_of_type_word(key.substr(0, blank), &kind)) continue;
    const std::string_view rest = key.substr(blank + 1);
    if (rest.empty() || rest.find(' ') != std::string_view::npos) {
      throw SUBGRAPH_ERROR(place() + ", member \"" + std::string(key) +
                           "\": a parameter member is named by its type word and one parameter name");
    }
    // if_string gives null for any other JSON type, so a bare 5 is rejected where "5" is accepted.
    const boost::json::string* value = member.value().if_string();
    if (value == nullptr) {
      throw SUBGRAPH_ERROR(std::string(path) + "." + std::string(key) + ": expected a string");
    }
    name.assign(rest);
    load_cga_value(cga, kind, name, std::string_view(value->data(), value->size()), atom, place());
  }
}

// Writes the full parameter set of an atom, enums included, through the current interface.
// load_annotated_cga_data_on_node is its counterpart on import.
void annotate_cga_data_on_node(const CDB_ATOM_NODE* atom, boost::json::object& node, CDB_TRAVERSE /*mode*/) {
  const CGA_INTERFACE* cga = cga_current_interface();
  if (cga == nullptr) MSG_INTERNAL_ERROR::report("cga", "CUT", k_source, __LINE__);
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom_node != nullptr", "CUT", k_source, __LINE__);
  if (atom->is_pure_dynamic()) {
    // The parameters of a dynamic atom are enum symbols: each one written as an enum member, in
    // the one text form the enum loader reads back.
    const CDB_ATOM_DYNAMIC* dynamic = atom->cast_to_dynamic();
    // The cast result is used right below, so a null here is reported as an internal error first.
    if (dynamic == nullptr) MSG_INTERNAL_ERROR::report("atom_node && atom_node->is_pure_dynamic()", "CUT", k_source, __LINE__);
    std::string key;
    for (const auto& [name, value] : dynamic->get_enum_parameters()) {
      key.assign(k_enum_type).append(1, ' ').append(name.cname());
      node[key] = std::string_view(value.cname());
    }
  }
  // Dynamic atoms come through here as well. Should a kind produce a key that the loop above has
  // already written, the text stored here replaces the earlier one.
  annotate_kinds(cga, atom, node,
                 {platform::CGA_KIND_UINT, platform::CGA_KIND_INT, platform::CGA_KIND_QWORD, platform::CGA_KIND_STRING,
                  platform::CGA_KIND_BOOL, platform::CGA_KIND_LUTMASK, platform::CGA_KIND_TIME, platform::CGA_KIND_HDBID,
                  platform::CGA_KIND_ENUM, platform::CGA_KIND_BITVEC, platform::CGA_KIND_FLAG,
                  platform::CGA_KIND_UINT_VEC, platform::CGA_KIND_INT_VEC, platform::CGA_KIND_STRING_VEC,
                  platform::CGA_KIND_FLAG_VEC, platform::CGA_KIND_INT_2D});
}

// Has two routes: a dynamic atom stores name and value as symbols, while any other atom needs the
// name's id and the number its value text stands for. `where` is used as given, so an empty one
// leaves the error without a place.
void load_cga_enum_value(CGA_INTERFACE* cga, const std::string& name, std::string_view value, CDB_ATOM_NODE* atom,
                         std::string_view where) {
  const auto fail = [&](const std::string& problem) {
    value_error(where, std::string(k_enum_type) + " " + name, value, problem);
  };
  if (atom->is_pure_dynamic()) {
    CDB_ATOM_DYNAMIC* dynamic = atom->cast_to_dynamic();
    if (dynamic == nullptr) MSG_INTERNAL_ERROR::report("dyn_atom", "CUT", k_source, __LINE__);
    const CGA_PARAM_SYMBOL param = CGA_PARAM_SYMBOL::use(name.c_str());
    // The view need not end in a null character, so a string is made for the call; it lives until
    // `use` has returned.
    const CGA_ENUM_VALUE_SYMBOL symbol = CGA_ENUM_VALUE_SYMBOL::use(std::string(value).c_str());
    // The name is checked before the value, so when both are bad the message speaks of the name. A
    // dynamic atom's name is not looked up in the enum ids, hence no unrecognized-name warning on
    // this route.
    if (param.is_null()) fail("not a parameter name");
    if (symbol.is_null()) fail("not an enum value name");
    dynamic->set_enum_parameter_value(param, symbol);
    return;
  }
  const int found = platform::cga_id_from_name(platform::CGA_KIND_ENUM, name);
  if (found < 0 || found >= platform::cga_kind_size(platform::CGA_KIND_ENUM)) {
    // Unlike the typed loader, this returns before looking at the value, because a value text can
    // be resolved only against a known attribute.
    if (unrecognized_names().insert(name).second) cut_debug_line("Warning: Unrecognized CGA enum %s", name.c_str());
    return;
  }
  const auto id = CGA_ENUM_DATA_ENUM(found);
  int v = 0;
  if (value.empty() && id == CGA_ENUM_RESET_ON_EMPTY_TEXT) {
    v = 0;  // this attribute's empty text stands for its first value
  } else if (!platform::cga_enum_value_from_text(platform::CGA_KIND_ENUM, found, value, &v)) {
    fail("names no value of the attribute");
  }
  // `fail` throws, so the mirror below is updated only after the atom has taken the value.
  if (!cga->set_enum_data(atom, id, v)) {
    fail("refused by the atom (its type does not take the parameter, or the value is out of its range)");
  }
  // An atom that mirrors this attribute keeps its value as a 16-bit number too.
  if (id == CGA_ENUM_ATOM_SETTER_MIRROR && atom->keeps_setter_mirror()) atom->set_setter_mirror(static_cast<uint16_t>(v));
}

// Passes over the node twice, typed members first and enum members second, so enums are set last
// wherever they stand in the document. An error leaves the parameters set so far on the atom;
// during an import the whole netlist is then dropped.
void load_annotated_cga_data_on_node(const boost::json::object& node, CDB_ATOM_NODE* atom, std::string_view path) {
  CGA_INTERFACE* cga = cga_current_interface();
  if (cga == nullptr) MSG_INTERNAL_ERROR::report("cga_interface", "CUT", k_source, __LINE__);
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom_node != nullptr", "CUT", k_source, __LINE__);
  load_typed_cga_members(cga, node, atom, path);
  std::string where;
  for (const auto& member : node) {
    const std::string_view key = member.key();
    // The length test must come first: it ensures that the character after the type word exists.
    // With a word of 4 characters, a key needs at least 5 and key[4] must be the blank, so a
    // longer word that merely begins the same way is passed over.
    if (key.size() <= k_enum_type.size() || key.substr(0, k_enum_type.size()) != k_enum_type ||
        key[k_enum_type.size()] != ' ') {
      continue;
    }
    const std::string_view rest = key.substr(k_enum_type.size() + 1);
    // The same naming rule as for typed members: exactly one name after the type word, with no
    // further blank.
    if (rest.empty() || rest.find(' ') != std::string_view::npos) {
      throw SUBGRAPH_ERROR(std::string(path) + ", member \"" + std::string(key) +
                           "\": a parameter member is named by its type word and one parameter name");
    }
    const boost::json::string* value = member.value().if_string();
    if (value == nullptr) throw SUBGRAPH_ERROR(std::string(path) + "." + std::string(key) + ": expected a string");
    // Made at the node's first enum member and shared by the rest, so nodes without one don't pay
    // for it.
    if (where.empty()) where = std::string(path) + " (atom " + std::to_string(atom->get_id()) + ")";
    load_cga_enum_value(cga, std::string(rest), std::string_view(value->data(), value->size()), atom, where);
  }
}

}  // namespace CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT
