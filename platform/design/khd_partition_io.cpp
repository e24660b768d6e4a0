// Design and partition transfer of a revision: design import, block files, atom metadata and
// partition conversion.
//
// Netlist edits that move atoms between netlists work on the netlist file's JSON form: the atoms of a
// hierarchy are one depth-first list of ids there, and fan-out lists refer to atoms by id, so moving
// a subtree is a move of objects plus one renumbering pass. Every edited text goes back through the
// netlist reader, which checks it as it checks any file, and the writer gives it its canonical form;
// a large edit is read as it is made (see EDIT), so the design's text is held once.
#include "platform/design/khd_partition_io.h"

#include <boost/json.hpp>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <functional>
#include <istream>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/base/dir_handle.h"
#include "platform/base/file_error.h"
#include "platform/base/gen_helpers.h"
#include "platform/base/huge_pages.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/base/piece_stream.h"
#include "platform/base/text_words.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/design/acf_manager.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_import_check.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_snapshot_file.h"
#include "platform/design/khd_text.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/hierarchy/hdb_settings_file.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/a2c_interface.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace platform {
namespace {

namespace json = boost::json;

constexpr const char* k_kblk_word = "kblk_format";
constexpr const char* k_kmeta_word = "kmeta_format";
// Ids given to atoms while they move, above every id a netlist can have; renumbering replaces them.
constexpr int64_t k_moving_id_base = int64_t{1} << 40;

bool fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

bool path_in_block(std::string_view path, std::string_view block) {
  return path == block || (path.size() > block.size() && path.substr(0, block.size()) == block &&
                           path[block.size()] == '|');
}

// Why `path` is no block path: the blackboxes' names from the root down, a path the name tree takes
// (so "core||x", "|core" and "core|" are none); "" when it is one.
std::string block_path_fault(std::string_view path) {
  const HDB_NAME_PATH_FAULT fault = hdb_name_path_fault({path});
  if (fault == HDB_NAME_PATH_FAULT::NONE) return "";
  return "\"" + control_characters_escaped(path) + "\" is no block path: it " +
         hdb_name_path_fault_text(fault);
}

// ---- the revision's files ----

// The revision's settings in a name space of their own; a revision without a settings file has none.
struct SETTINGS {
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = nullptr;
  std::string name;  // in the project directory
  std::string path;  // for messages
};

bool read_settings(const DIR_HANDLE& project, const std::string& revision, SETTINGS* out, std::string* error) {
  out->name = khd_settings_file_name(revision);
  out->path = project.path_of(out->name);
  out->ns = out->mgr.create_namespace(revision);
  if (out->ns == nullptr) return fail(error, out->path + ": revision \"" + revision + "\" cannot name a root");
  if (!file_exists_at(project, out->name)) return true;
  HDB_KSF_RESULT result;
  if (!hdb_read_settings_file(project, out->name, out->ns, &result)) {
    return fail(error, result.errors.empty() ? out->path + ": cannot read the settings" : result.errors.front());
  }
  return true;
}

// The revision's database directory db/, opened once for the whole operation (never through a
// link): the latest snapshot is read through it and its successor committed through it.
bool open_db(const DIR_HANDLE& project, DIR_HANDLE* db, std::string* error) {
  return khd_open_db_dir(project, false, db, nullptr, error);
}

// The latest snapshot of the revision in `db` as a new state (its device is not made current).
bool read_latest_state(const DIR_HANDLE& db, const std::string& revision,
                       std::unique_ptr<KHD_DESIGN_STATE>* state, uint64_t* id, std::string* error,
                       std::string* file_text = nullptr) {
  const std::string list_name = khd_snapshot_list_name(revision);
  std::vector<uint64_t> ids;
  if (!file_exists_at(db, list_name)) {
    return fail(error, db.path_of(list_name) + ": revision \"" + revision + "\" has no compiled snapshot");
  }
  if (!khd_read_snapshot_list(db, revision, &ids, error)) return false;
  if (ids.empty()) return fail(error, db.path_of(list_name) + ": the list holds no snapshot");
  const std::string name = khd_snapshot_name(revision, ids.back());
  const std::string path = db.path_of(name);
  // A caller that keeps the text gets it read; one that only wants the state, mapped.
  std::string text;
  KHD_FILE_TEXT mapped;
  if (file_text != nullptr ? !khd_read_whole_file(db, name, &text, error)
                           : !khd_map_whole_file(db, name, &mapped, error))
    return false;
  std::string file_revision;
  if (!khd_parse_snapshot_text(file_text != nullptr ? std::string_view(text) : mapped.view(), path, state,
                               &file_revision, id, error))
    return false;
  if (file_revision != revision) {
    return fail(error, path + ": the snapshot is of revision \"" + file_revision + "\", not \"" + revision + "\"");
  }
  if (file_text != nullptr) *file_text = std::move(text);
  return true;
}

// Commits what an import made as the revision's next snapshot, once the design passes the import
// check: a design the check refuses is not saved, and the error names its atoms. `where` is the
// file the design came from, `subject` what it is ("the design", "the converted design"). `db` is
// the handle the design was read through (closed when none was read): the commit goes through it.
bool commit_state(const KHD_PROJECT_DIR& project, DIR_HANDLE db, const std::string& revision,
                  std::unique_ptr<KHD_DESIGN_STATE> state, const std::string& where,
                  const std::string& subject, uint64_t* id, std::string* error,
                  const std::vector<KHD_CHANGED_FILE>& also = {}) {
  const KHD_IMPORT_CHECK check = khd_check_netlist_for_import(state->get_chip_entry()->get_atom_netlist());
  if (!check.passed()) {
    return fail(error, where + ": " + subject +
                           " fails the import check, so nothing is saved: " + khd_import_check_text(check));
  }
  KHD_DESIGN design(project, revision);
  design.get_database_utils()->use_database_dir(std::move(db));
  design.set_current_state(std::move(state));
  KHD_SNAPSHOT next = KHD_NO_SNAPSHOT;
  if (!design.get_database_utils()->commit(&next, error, also)) return false;
  if (id != nullptr) *id = next;
  return true;
}

// ---- the netlist's JSON form ----

bool parse_dom(std::string_view text, json::value* out, std::string* error) {
  boost::system::error_code ec;
  json::parse_options options;
  options.max_depth = 4096;
  // Names are held as bytes: the writer passes bytes that are not UTF-8 through, and so do edits.
  options.allow_invalid_utf8 = true;
  *out = json::parse(text, ec, {}, options);
  if (ec || !out->is_object()) return fail(error, "the netlist text does not parse: " + ec.message());
  return true;
}

json::object& netlist_of(json::value& doc) {
  return doc.as_object()["netlist"].as_object();
}

json::array& atoms_of(json::object& netlist) {
  return netlist["atoms"].as_array();
}

std::string name_of(const json::object& atom) {
  const json::value* name = atom.if_contains("name");
  return name != nullptr && name->is_string() ? std::string(name->as_string()) : std::string();
}

int64_t id_of(const json::object& atom) {
  return atom.at("id").as_int64();
}

void walk_atoms(json::object& netlist, const std::function<void(json::object&)>& visit) {
  for (json::value& value : atoms_of(netlist)) {
    json::object& atom = value.as_object();
    visit(atom);
    if (json::value* child = atom.if_contains("child")) walk_atoms(child->as_object(), visit);
  }
}

// The fan-out list of each output term of the atom, made when `make` is set and the term has none.
json::array* fanout_list(json::value& term, bool make) {
  json::array* slot = term.if_array();
  if (slot == nullptr) return nullptr;
  if (slot->size() < 3) {
    if (!make) return nullptr;
    slot->push_back(json::object());
  }
  json::object* options = (*slot)[2].if_object();
  if (options == nullptr) return nullptr;
  json::value* list = options->if_contains("fanout");
  if (list == nullptr) {
    if (!make) return nullptr;
    list = &((*options)["fanout"] = json::array());
  }
  return list->if_array();
}

void for_each_fanout_list(json::object& atom, const std::function<void(json::array&)>& visit) {
  for (const char* key : {"out", "extra"}) {
    json::value* terms = atom.if_contains(key);
    if (terms == nullptr || !terms->is_array()) continue;
    for (json::value& term : terms->as_array()) {
      if (json::array* list = fanout_list(term, false)) visit(*list);
    }
  }
}

// Gives the atoms ids 0, 1, ... in file order and points every fan-out at the new ids. False when a
// fan-out names an atom that is not in the netlist.
bool renumber(json::object& netlist, std::string* error) {
  std::unordered_map<int64_t, int64_t> ids;
  int64_t next = 0;
  walk_atoms(netlist, [&](json::object& atom) { ids.emplace(id_of(atom), next++); });
  bool ok = true;
  walk_atoms(netlist, [&](json::object& atom) {
    atom["id"] = ids.at(id_of(atom));
    for_each_fanout_list(atom, [&](json::array& list) {
      for (json::value& ref : list) {
        json::array& pair = ref.as_array();
        const auto found = ids.find(pair[0].as_int64());
        if (found == ids.end()) {
          ok = false;
        } else {
          pair[0] = found->second;
        }
      }
    });
  });
  return ok || fail(error, "a connection leaves the netlist");
}

// The netlist text of an edited form, in the writer's canonical form; false with the reader's
// complaint when the edit broke a rule of the format.
bool canonical_text(const json::value& doc, const std::string& what, std::unique_ptr<CDB_ATOM_NETLIST>* netlist,
                    std::string* text, std::string* error) {
  std::unique_ptr<CDB_ATOM_NETLIST> built;
  std::string why;
  if (!cdb_netlist_from_json(json::serialize(doc), what, &built, &why)) return fail(error, why);
  if (text != nullptr) *text = cdb_netlist_to_json(*built);
  if (netlist != nullptr) *netlist = std::move(built);
  return true;
}

// The blackbox of a block path in a netlist, or null.
json::object* find_block(json::object& netlist, std::string_view path) {
  for (json::value& value : atoms_of(netlist)) {
    json::object& atom = value.as_object();
    json::value* child = atom.if_contains("child");
    if (child == nullptr) continue;
    const std::string name = name_of(atom);
    if (path == name) return &atom;
    if (!name.empty() && path_in_block(path, name)) {
      if (json::object* found = find_block(child->as_object(), path.substr(name.size() + 1))) return found;
    }
  }
  return nullptr;
}

// The blackboxes from a netlist down to the block of a path, as find_block finds it in the JSON form
// (the same walk on the netlist itself: atoms in file order, a blackbox with a child netlist named
// by its path or by a "|"-prefix of it); false when no blackbox has the path.
bool block_chain(CDB_ATOM_NETLIST& netlist, std::string_view path, std::vector<CDB_ATOM_NODE*>* chain) {
  std::string name;
  for (CDB_ATOM_NODE* atom : netlist.raw_nodes()) {
    CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox();
    if (box == nullptr || box->get_child_netlist() == nullptr) continue;
    name.clear();
    atom->append_name_to(name);
    chain->push_back(atom);
    if (path == name) return true;
    if (!name.empty() && path_in_block(path, name) &&
        block_chain(*box->get_child_netlist(), path.substr(name.size() + 1), chain))
      return true;
    chain->pop_back();
  }
  return false;
}

// Leaves in each netlist from the root down only the blackbox of the chain (a netlist that is to be
// thrown away): what is left is the block with the blackboxes above it, whose text is small
// whatever the design's size. One linear pass per netlist on the way.
void keep_only_chain(CDB_ATOM_NETLIST& root, const std::vector<CDB_ATOM_NODE*>& chain) {
  CDB_ATOM_NETLIST* netlist = &root;
  for (CDB_ATOM_NODE* kept : chain) {
    netlist->remove_flagged_nodes([kept](const CDB_ATOM_NODE* atom) { return atom != kept; });
    netlist = kept->cast_to_blackbox()->get_child_netlist();
  }
}

// The place of an atom in the writer's order (its id in the netlist's text): depth first, a child
// netlist right after its blackbox.
bool file_id_of(const CDB_ATOM_NETLIST& netlist, const CDB_ATOM_NODE* target, uint64_t* id) {
  for (const CDB_ATOM_NODE* atom : netlist.raw_nodes()) {
    if (atom == target) return true;
    ++*id;
    const CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox();
    if (box != nullptr && box->get_child_netlist() != nullptr && file_id_of(*box->get_child_netlist(), target, id))
      return true;
  }
  return false;
}

// ---- the writer's text, edited by lines ----
//
// In the writer's own form every atom has a line of its own that starts `{"id":N,`; a blackbox with
// a child netlist ends its line with the child's start (`,"child":{...,"atoms":[`), or holds an
// empty child whole (`"atoms":[]}}`), and the child's atoms are followed by a line `]}}` (with a
// `,` when an atom follows). Fan-outs are `"fanout":[[id,slot],...]`. Inside a string every `"` is
// escaped and no line ends, so none of these marks can be part of a name or a value.

bool starts_with(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}
bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string_view line_at(std::string_view text, size_t at) {
  const size_t end = text.find('\n', at);
  return text.substr(at, (end == std::string_view::npos ? text.size() : end) - at);
}

constexpr size_t k_npos = std::string_view::npos;

const char* const k_not_writer_form = "the netlist text is not in the writer's form";

// The id written at `at` (digits only, as the writer writes ids: at most 19, so that it fits);
// `at` moves past it. False when there is none, or a longer one.
bool parse_id(std::string_view text, size_t& at, uint64_t* value) {
  const size_t first = at;
  *value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    if (at - first == 19) return false;
    *value = *value * 10 + static_cast<uint64_t>(text[at++] - '0');
  }
  return at > first;
}

// The id at the start of an atom's line (`{"id":N,`); false for any other line.
bool line_id(std::string_view line, uint64_t* id) {
  constexpr std::string_view k_id = "{\"id\":";
  if (!starts_with(line, k_id)) return false;
  size_t at = k_id.size();
  return parse_id(line, at, id) && at < line.size() && line[at] == ',';
}

// Visits every atom line of the text with its id, after checking that the whole text is in the
// writer's form: a first line that opens the root's list, then lines that are each one atom (ids 0,
// 1, 2, ... in order) or close a child netlist, the lists balanced. *count gets the atoms. False
// when the text is in another form (an atom over several lines, say): no edit by lines is safe then.
template <typename VISIT>
bool for_each_line(std::string_view text, VISIT visit, uint64_t* count) {
  const std::string_view first = line_at(text, 0);
  if (!starts_with(first, "{\"format\":") || first.size() == text.size()) return false;
  int64_t depth = ends_with(first, "\"atoms\":[") ? 1 : 0;
  if (depth == 0 && !ends_with(first, "\"atoms\":[]}}")) return false;
  uint64_t next = 0;
  for (size_t at = first.size() + 1; at < text.size();) {
    const std::string_view line = line_at(text, at);
    uint64_t id = 0;
    if (depth <= 0) return false;  // something after the root's end
    if (line_id(line, &id)) {
      if (id != next++) return false;
      if (ends_with(line, "\"atoms\":[")) {
        ++depth;
      } else if (!ends_with(line, "}") && !ends_with(line, "},")) {
        return false;
      }
      if (!visit(at, line, id)) return false;
    } else if (line == "]}}" || line == "]}},") {
      --depth;
    } else {
      return false;
    }
    at += line.size() + 1;
  }
  if (depth != 0 || text.back() != '\n') return false;
  *count = next;
  return true;
}

// Where the line of the atom with file id `id` starts; npos when there is none.
size_t atom_line(std::string_view text, uint64_t id) {
  const std::string head = "\n{\"id\":" + std::to_string(id) + ",";
  const size_t at = text.find(head);
  return at == std::string_view::npos ? at : at + 1;
}

// The child netlist of the blackbox whose line starts at `line`: [begin, end) runs from its
// `,"child":` to the `]}` that closes its atom list (the blackbox's own closing brace follows);
// `atoms` counts the atoms in it, those of nested child netlists too.
struct CHILD_SPAN {
  size_t begin = 0;
  size_t end = 0;
  uint64_t atoms = 0;
};
bool child_span(std::string_view text, size_t line, CHILD_SPAN* span) {
  const std::string_view first = line_at(text, line);
  const size_t key = first.rfind(",\"child\":{");
  if (key == std::string_view::npos) return false;
  span->begin = line + key;
  span->atoms = 0;
  if (ends_with(first, "\"atoms\":[]}}") || ends_with(first, "\"atoms\":[]}},")) {
    span->end = line + first.rfind("]}}") + 2;
    return true;
  }
  if (!ends_with(first, "\"atoms\":[")) return false;
  int depth = 1;
  for (size_t at = line + first.size() + 1; at < text.size();) {
    const std::string_view current = line_at(text, at);
    if (starts_with(current, "]}}")) {
      if (--depth == 0) {
        span->end = at + 2;
        return true;
      }
    } else if (starts_with(current, "{\"id\":")) {
      ++span->atoms;
      if (ends_with(current, "\"atoms\":[")) ++depth;
    }
    at += current.size() + 1;
  }
  return false;
}

// Frees the design's text once the netlist is read back from it. Its pages go back to the system
// first: the commit that follows writes a text of about the same size, and the heap would keep
// these pages resident beside that one's.
void drop_text(std::string* text) {
  release_pages(text->data(), text->capacity());
  std::string().swap(*text);
}

// Room for an edited text made from `bytes` of text (renumbered ids may gain a digit), marked for
// huge pages: the text is written once from end to end, and its 4 KiB faults would cost more than
// the copy.
void reserve_edit(std::string* edited, size_t bytes) {
  edited->reserve(bytes + bytes / 8);
  advise_huge_pages(edited->data(), edited->capacity());
}

// Appends `text` to `out` with every atom id and every fan-out's atom id passed through `map`
// (old id -> new id; false: the id may not appear here, and the copy fails). A caller that makes a
// whole edit in memory reserves room for it once (see reserve_edit): a reservation per piece would
// copy what is there.
template <typename MAP>
bool copy_with_ids(std::string_view text, MAP map, std::string* out) {
  constexpr std::string_view k_id = "{\"id\":";
  constexpr std::string_view k_fanout = "\"fanout\":[";
  // The id at `at`, mapped; `at` moves past it.
  const auto number = [&](size_t& at) {
    uint64_t value = 0;
    uint64_t mapped = 0;
    if (!parse_id(text, at, &value) || !map(value, &mapped)) return false;
    *out += std::to_string(mapped);
    return true;
  };
  size_t copied = 0;
  for (size_t line = 0; line < text.size();) {
    const std::string_view current = line_at(text, line);
    const size_t line_end = line + current.size();
    if (starts_with(current, k_id)) {
      size_t at = line + k_id.size();
      out->append(text.substr(copied, at - copied));
      if (!number(at)) return false;
      copied = at;
      // Searched within the line: a search past it would walk the rest of the text once per line.
      const auto next_list = [&](size_t from) {
        const size_t found = current.find(k_fanout, from - line);
        return found == std::string_view::npos ? line_end : line + found;
      };
      for (size_t list = next_list(at); list < line_end; list = next_list(at)) {
        at = list + k_fanout.size();
        out->append(text.substr(copied, at - copied));
        copied = at;
        // [id,slot],[id,slot],...]
        while (at < line_end && text[at] == '[') {
          out->push_back('[');
          ++at;
          if (!number(at)) return false;
          copied = at;
          at = text.find(']', at);
          if (at >= line_end) return false;
          ++at;
          if (at < line_end && text[at] == ',') ++at;
          out->append(text.substr(copied, at - copied));
          copied = at;
        }
      }
    }
    line = line_end + 1;
  }
  out->append(text.substr(std::min(copied, text.size())));
  return true;
}

// ---- an edit's text, made as it is read ----
//
// An edit of a design's text is a list of steps: ranges of a source text copied with their ids
// mapped (in a conversion, with the entries it changed in place of their keys) and texts of the
// edit's own. The edited text is made a piece at a time as the netlist reader takes it through a
// stream, so that an edit holds the design's text once (its source), not twice.

// The entries a conversion edits, by id (file order), parsed from their lines.
struct ENTRY {
  size_t begin = 0;
  size_t head_end = 0;
  bool has_child = false;  // the entry's text goes on with its child netlist
  json::object atom;
};
using ENTRIES = std::map<uint64_t, ENTRY>;

// Old id -> new id; false: the id may not appear where it is.
using ID_MAPPER = std::function<bool(uint64_t, uint64_t*)>;

// The text of an edited entry: its keys (a blackbox's without the closing brace, its child follows).
std::string entry_text(const ENTRY& entry) {
  std::string text = json::serialize(entry.atom);
  if (entry.has_child) text.pop_back();
  return text;
}

class EDIT {
 public:
  // Bytes of source a piece takes at most, give or take a line.
  static constexpr size_t k_piece_bytes = size_t{1} << 20;

  EDIT() = default;
  EDIT(const EDIT&) = delete;
  EDIT& operator=(const EDIT&) = delete;

  bool empty() const { return m_steps.empty(); }
  void clear() {
    m_steps.clear();
    m_texts.clear();
    m_maps.clear();
    m_entries.clear();
    m_places.clear();
    restart();
  }

  // A mapping the steps use, kept by the edit.
  const ID_MAPPER* keep_mapping(ID_MAPPER map) { return &m_maps.emplace_back(std::move(map)); }
  // The entries that take the place of their keys in the steps that ask for them.
  void keep_entries(ENTRIES entries) {
    m_entries = std::move(entries);
    m_places.clear();
    for (const auto& [id, entry] : m_entries) m_places.emplace(entry.begin, &entry);
  }

  // text[from, to) of a source that outlives the edit, its ids through `map` (null: as it is), the
  // kept entries in place of their keys when `entries` is set (their places are offsets in `text`).
  void copy(std::string_view text, size_t from, size_t to, const ID_MAPPER* map, bool entries = false) {
    if (from < to) m_steps.push_back({text, from, to, map, entries});
  }
  // A text of the edit's own.
  void add(std::string text, const ID_MAPPER* map = nullptr) {
    const std::string& kept = m_texts.emplace_back(std::move(text));
    copy(kept, 0, kept.size(), map);
  }

  // About how many bytes the edited text has (ids that change their number of digits aside).
  uint64_t size_hint() const {
    uint64_t bytes = 0;
    for (const STEP& step : m_steps) bytes += step.to - step.from;
    return bytes;
  }

  // Appends the next piece of the text to `out` (whole lines of a source where a step is long);
  // false when the text is done or the edit failed (see failed()).
  bool next(std::string* out) {
    while (!m_failed && m_step < m_steps.size()) {
      const STEP& step = m_steps[m_step];
      const size_t from = std::max(m_at, step.from);
      size_t to = step.to;
      if (to - from > k_piece_bytes) {
        const size_t line_end = step.text.find('\n', from + k_piece_bytes);
        if (line_end < to - 1) to = line_end + 1;
      }
      m_at = to;
      if (to == step.to) {
        ++m_step;
        m_at = 0;
      }
      if (step.map == nullptr) {
        out->append(step.text.substr(from, to - from));
      } else if (!(step.entries ? emit(step.text, from, to, *step.map, out)
                                : copy_with_ids(step.text.substr(from, to - from), *step.map, out))) {
        m_failed = true;
        return false;
      }
      return true;
    }
    return false;
  }
  // True when a step met an id its mapping refuses: a connection leaves the netlist.
  bool failed() const { return m_failed; }
  // Back to the text's start.
  void restart() {
    m_step = 0;
    m_at = 0;
    m_failed = false;
  }
  // The whole text, in memory (for an edit that a further one reads); false when the edit failed.
  bool text(std::string* out) {
    restart();
    out->clear();
    reserve_edit(out, size_hint());
    while (next(out)) {
    }
    return !m_failed;
  }

 private:
  struct STEP {
    std::string_view text;
    size_t from;
    size_t to;
    const ID_MAPPER* map;
    bool entries;
  };

  // text[from, to) with ids mapped and every kept entry's text in place of its keys.
  bool emit(std::string_view text, size_t from, size_t to, const ID_MAPPER& map, std::string* out) const {
    for (auto at = m_places.lower_bound(from); at != m_places.end() && at->first < to; ++at) {
      if (!copy_with_ids(text.substr(from, at->first - from), map, out) ||
          !copy_with_ids(entry_text(*at->second), map, out))
        return false;
      from = at->second->head_end;
    }
    return copy_with_ids(text.substr(from, to - from), map, out);
  }

  std::vector<STEP> m_steps;
  std::deque<std::string> m_texts;  // deques: the steps point into them
  std::deque<ID_MAPPER> m_maps;
  ENTRIES m_entries;
  std::map<size_t, const ENTRY*> m_places;
  size_t m_step = 0;
  size_t m_at = 0;  // where in the current step's range the next piece starts (0: at its start)
  bool m_failed = false;
};

// The netlist an edit makes, read from its text as the text is made. False with *why: the reader's
// complaint about the text, or an empty *why when the edit failed (a connection leaves the
// netlist), which counts before anything the reader says, as it would if the text were made first.
bool read_edit(EDIT& edit, const std::string& file_name, std::unique_ptr<CDB_ATOM_NETLIST>* out, std::string* why) {
  edit.restart();
  PIECE_STREAM_BUF buffer([&](std::string* piece) { return edit.next(piece); }, [&] { edit.restart(); });
  std::istream in(&buffer);
  const bool read = cdb_read_netlist_stream(in, file_name, out, why, nullptr, k_cdb_netlist_read_chunk, edit.size_hint());
  if (!read && !edit.failed()) {
    // The reader stopped at a fault of the text: the rest of the edit is made only to see whether
    // it fails too.
    std::string rest;
    while (edit.next(&rest)) rest.clear();
  }
  if (edit.failed()) {
    out->reset();
    why->clear();
    return false;
  }
  return read;
}

// (port, index) of every slot of a term list, null slots as null: what a blackbox offers.
json::array slot_signature(const json::object& atom, const char* key) {
  json::array signature;
  if (const json::value* terms = atom.if_contains(key)) {
    for (const json::value& term : terms->as_array()) {
      if (const json::array* slot = term.if_array()) {
        signature.push_back(json::array{(*slot)[0], (*slot)[1]});
      } else {
        signature.push_back(nullptr);
      }
    }
  }
  return signature;
}

// ---- where fan-out lists point ----

struct SINK_KEY {
  int64_t atom;
  int64_t slot;
  bool operator<(const SINK_KEY& other) const {
    return atom != other.atom ? atom < other.atom : slot < other.slot;
  }
};

// Replaces the reference to (atom, slot) in the list by `with`, in its place.
void replace_ref(json::array& list, SINK_KEY key, const json::array& with) {
  for (size_t i = 0; i < list.size(); ++i) {
    const json::array& pair = list[i].as_array();
    if (pair[0].as_int64() == key.atom && pair[1].as_int64() == key.slot) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), with.begin(), with.end());
      return;
    }
  }
}

// Ties the input slot of an atom to a constant.
void tie_slot(json::object& atom, int64_t slot, const json::value& constant) {
  json::array& in = atom["in"].as_array();
  json::array& term = in[static_cast<size_t>(slot)].as_array();
  if (term.size() < 3) term.push_back(json::object());
  term[2].as_object()["const"] = constant;
}

}  // namespace

// ---- block file ----

std::string khd_block_text(const KHD_BLOCK_FILE& block) {
  std::string text = std::string(k_kblk_word) + " " + std::to_string(k_kblk_format_version) + "\n";
  text += "block " + quote_word(block.block) + "\n";
  text += "revision " + quote_word(block.revision) + "\n";
  text += "snapshot " + std::to_string(block.snapshot) + "\n";
  text += "part " + quote_word(block.part) + "\n";
  for (const KHD_BLOCK_FILE::NAME& name : block.names) {
    text += "name " + std::to_string(name.parent) + " " + quote_word(name.leaf) + " " + std::to_string(name.flags) + "\n";
  }
  for (const std::string& line : block.assignments) text += "assignment " + quote_word(line) + "\n";
  text += "netlist " + std::to_string(block.netlist.size()) + "\n";
  text += block.netlist;
  return text;
}

bool khd_parse_block_text(std::string_view text, const std::string& file_name, KHD_BLOCK_FILE* out,
                          std::string* error) {
  KHD_LINE_READER reader(text, file_name);
  std::vector<TEXT_WORD> words;
  const auto at = [&](size_t column, const std::string& what) {
    reader.fail(column, what);
    return fail(error, reader.error());
  };
  if (!reader.next(&words)) {
    return fail(error, reader.failed() ? reader.error()
                                       : file_error_text(file_name, 0, 0, "empty file: expected \"kblk_format 1\""));
  }
  if (words[0].quoted || words[0].text != k_kblk_word || words.size() != 2) {
    return at(words[0].column, "expected \"kblk_format <version>\" first");
  }
  if (words[1].text != std::to_string(k_kblk_format_version)) {
    return at(words[1].column, "unsupported version \"" + words[1].text + "\" (this build reads " +
                                   std::to_string(k_kblk_format_version) + ")");
  }
  KHD_BLOCK_FILE block;
  enum { BLOCK, REVISION, SNAPSHOT, PART, FIELDS };
  constexpr const char* field_words[FIELDS] = {"block", "revision", "snapshot", "part"};
  bool have[FIELDS] = {};
  bool have_netlist = false;
  uint64_t netlist_bytes = 0;
  size_t netlist_line = 0;
  std::set<std::pair<uint64_t, std::string>> leaves;  // (parent, leaf) of the names so far
  std::vector<size_t> depths;                         // of the names so far
  while (!have_netlist && reader.next(&words)) {
    const std::string& key = words[0].text;
    int field = -1;
    for (int f = 0; f < FIELDS; ++f) {
      if (!words[0].quoted && key == field_words[f]) field = f;
    }
    if (field >= 0) {
      if (have[field]) return at(words[0].column, "a second \"" + key + "\" line");
      if (words.size() != 2) return at(words[0].column, "\"" + key + "\" takes exactly one value");
      have[field] = true;
      const std::string& value = words[1].text;
      if (field == BLOCK) {
        if (const std::string why = block_path_fault(value); !why.empty()) return at(words[1].column, why);
        block.block = value;
      } else if (field == REVISION) {
        if (!khd_is_valid_design_name(value))
          return at(words[1].column, khd_design_name_refusal(value, "revision"));
        block.revision = value;
      } else if (field == SNAPSHOT) {
        if (!khd_parse_count(value, std::numeric_limits<uint32_t>::max(), &block.snapshot) || block.snapshot == 0)
          return at(words[1].column, "bad snapshot id \"" + value + "\"");
      } else {
        if (value.empty()) return at(words[1].column, "the part is empty");
        block.part = value;
      }
      continue;
    }
    if (!have[BLOCK] && !words[0].quoted && (key == "name" || key == "assignment" || key == "netlist")) {
      return at(words[0].column, "\"" + key + "\" before \"block\"");
    }
    if (!words[0].quoted && key == "name") {
      if (words.size() != 4) return at(words[0].column, "expected \"name <parent> <leaf> <flags>\"");
      KHD_BLOCK_FILE::NAME name;
      uint64_t flags = 0;
      if (!khd_parse_count(words[1].text, block.names.size(), &name.parent))
        return at(words[1].column, "bad parent \"" + words[1].text + "\": expected 0.." + std::to_string(block.names.size()));
      // One level of the tree: a name the tree refuses would leave the names below it without a
      // parent.
      if (!hdb_is_name_leaf(words[2].text))
        return at(words[2].column, "\"" + words[2].text + "\" is not a valid instance name");
      if (!khd_parse_count(words[3].text, std::numeric_limits<uint32_t>::max(), &flags))
        return at(words[3].column, "bad name flags \"" + words[3].text + "\"");
      if (!leaves.emplace(name.parent, words[2].text).second)
        return at(words[2].column, "name \"" + words[2].text + "\" is given twice under the same parent");
      // Below the block's name, which lies as deep as its path has levels.
      const size_t depth = (name.parent == 0 ? 1 + std::count(block.block.begin(), block.block.end(), '|')
                                             : depths[name.parent - 1]) +
                           1;
      if (depth > k_hdb_max_name_depth) {
        return at(words[1].column,
                  "name \"" + words[2].text + "\" " + hdb_name_path_fault_text(HDB_NAME_PATH_FAULT::TOO_DEEP));
      }
      depths.push_back(depth);
      name.leaf = words[2].text;
      name.flags = static_cast<uint32_t>(flags);
      block.names.push_back(std::move(name));
      continue;
    }
    if (!words[0].quoted && key == "assignment") {
      if (words.size() != 2) return at(words[0].column, "expected \"assignment <settings line>\"");
      // Each line must be one assignment the settings reader takes, with a target inside the block.
      HDB_NAME_MGR mgr;
      HDB_NAMESPACE* ns = mgr.create_namespace("block");
      HDB_KSF_RESULT result;
      const std::string one = "ksf_format 1\n" + words[1].text + "\n";
      if (!hdb_read_settings_text(one, file_name, ns, &result)) {
        std::string why = result.errors.empty() ? std::string("not a settings line") : result.errors.front();
        // The reader places its complaint in the two-line text; the file's place is this line.
        const size_t cut = why.find(": ", why.find(':', file_name.size() + 1) + 1);
        if (cut != std::string::npos) why = why.substr(cut + 2);
        return at(words[1].column, "bad assignment: " + why);
      }
      if (ns->get_assignments().size() != 1) return at(words[1].column, "expected exactly one assignment");
      const HDB_ASSIGNMENT& assignment = *ns->get_assignments().front();
      if (!path_in_block(assignment.get_target(), block.block)) {
        return at(words[1].column, "the assignment's target \"" + assignment.get_target() +
                                       "\" is not inside block \"" + block.block + "\"");
      }
      block.assignments.push_back(words[1].text);
      continue;
    }
    if (!words[0].quoted && key == "netlist") {
      if (words.size() != 2 || !khd_parse_count(words[1].text, text.size(), &netlist_bytes))
        return at(words[0].column, "expected \"netlist <byte count>\"");
      have_netlist = true;
      netlist_line = reader.line();
      continue;
    }
    return at(words[0].column, "unknown record \"" + key + "\"");
  }
  if (reader.failed()) return fail(error, reader.error());
  for (int f = 0; f < FIELDS; ++f) {
    if (!have[f]) return fail(error, file_error_text(file_name, 0, 0, std::string("no \"") + field_words[f] + "\" line"));
  }
  if (!have_netlist) return fail(error, file_error_text(file_name, 0, 0, "no \"netlist\" line"));
  const std::string_view rest = text.substr(reader.offset());
  if (rest.size() != netlist_bytes) {
    return fail(error, file_error_text(file_name, netlist_line, 0,
                                       "the netlist is " + std::to_string(rest.size()) + " bytes, not " +
                                           std::to_string(netlist_bytes)));
  }
  // The netlist: any text the netlist reader takes, holding the block's blackbox and nothing else.
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  CDB_NETLIST_FILE_ERROR detail;
  std::string why;
  if (!cdb_netlist_from_json(rest, file_name, &netlist, &why, &detail)) {
    if (detail.line != 0) detail.line += netlist_line;
    return fail(error, detail.line != 0 ? detail.text() : why);
  }
  const CDB_ATOM_NETLIST::node_list& roots = netlist->raw_nodes();
  if (roots.size() != 1 || netlist->child_netlists().size() != 1) {
    return fail(error, file_error_text(file_name, netlist_line + 1, 1,
                                       "the netlist must hold exactly one atom: the block's blackbox with its child netlist"));
  }
  block.netlist = cdb_netlist_to_json(*netlist);
  *out = std::move(block);
  return true;
}

std::string khd_export_design_path(const std::string& project_dir, const std::string& revision) {
  return (std::filesystem::path(project_dir) / khd_place_dir(KHD_PROJECT_PLACE::exports) /
          khd_exported_design_name(revision))
      .string();
}

std::string khd_block_file_path(const std::string& project_dir, const std::string& block) {
  return (std::filesystem::path(project_dir) / khd_place_dir(KHD_PROJECT_PLACE::exports) /
          khd_block_file_name(block))
      .string();
}

std::string khd_metadata_path(const std::string& project_dir, const std::string& revision) {
  return (std::filesystem::path(project_dir) / khd_place_dir(KHD_PROJECT_PLACE::exports) /
          khd_metadata_name(revision))
      .string();
}

// ---- design import ----

namespace {

// The project directory `project_dir` opened for one operation, named as the caller named it (the
// files the caller names in it begin with that name).
KHD_PROJECT_DIR open_named_project(const std::string& project_dir) {
  DIR_HANDLE dir;
  if (!open_directory(project_dir, &dir)) return std::make_shared<const DIR_HANDLE>(-1, project_dir);
  return std::make_shared<const DIR_HANDLE>(dir.release(), project_dir);
}

// Writes `text` to `file` atomically, through its directory's handle (khd_open_file_dir: in the
// project never through a link below it).
bool write_output(const DIR_HANDLE& project, const std::string& file, std::string_view text, std::string* error) {
  DIR_HANDLE dir;
  std::string name;
  return khd_open_file_dir(project, file, true, &dir, &name, error) && write_file_atomic(dir, name, text, error);
}

}  // namespace

bool khd_export_design(const std::string& project_dir, const std::string& revision, const std::string& file,
                       uint64_t* id, std::string* error) {
  return khd_export_design(open_named_project(project_dir), revision, file, id, error);
}

bool khd_export_design(const KHD_PROJECT_DIR& project, const std::string& revision, const std::string& file,
                       uint64_t* id, std::string* error) {
  // The snapshot is read in full first: a damaged one must not leave as an export another project
  // would only find out about on import.
  std::unique_ptr<KHD_DESIGN_STATE> state;
  std::string text;
  uint64_t snapshot = 0;
  DIR_HANDLE db;
  if (!open_db(*project, &db, error) || !read_latest_state(db, revision, &state, &snapshot, error, &text) ||
      !write_output(*project, file, text, error))
    return false;
  if (id != nullptr) *id = snapshot;
  return true;
}

bool khd_import_design(const std::string& project_dir, const std::string& revision, const std::string& file,
                       uint64_t* id, std::string* error) {
  return khd_import_design(open_named_project(project_dir), revision, file, id, error);
}

bool khd_import_design(const KHD_PROJECT_DIR& project, const std::string& revision, const std::string& file,
                       uint64_t* id, std::string* error) {
  KHD_FILE_TEXT text;
  DIR_HANDLE file_dir;
  std::string file_name;
  if (!khd_open_file_dir(*project, file, false, &file_dir, &file_name, error) ||
      !khd_map_whole_file(file_dir, file_name, &text, error))
    return false;
  std::unique_ptr<KHD_DESIGN_STATE> state;
  std::string file_revision;
  uint64_t file_id = 0;
  if (!khd_parse_snapshot_text(text.view(), file, &state, &file_revision, &file_id, error)) return false;
  // A design of another part would be committed only for every later run on the revision to refuse
  // it; the settings' DEVICE decides (AUTO takes any part).
  SETTINGS settings;
  if (!read_settings(*project, revision, &settings, error)) return false;
  if (const HDB_STRING_OPTION* device = HDB_STRING_OPTION::get_single_option(settings.ns, ACF_VAR_DEVICE, true)) {
    const std::string& assigned = device->get_value();
    const std::string& compiled = state->get_chip_entry()->get_part_name();
    if (gen_stricmp(assigned.c_str(), "AUTO") != 0 && gen_stricmp(assigned.c_str(), compiled.c_str()) != 0) {
      return fail(error, file + ": the design is compiled for part " + compiled + ", but " + settings.path +
                             " assigns revision \"" + revision + "\" the device " + assigned);
    }
  }
  // The names of an exported design are rooted at its own revision; the snapshot writer writes them
  // below whatever root the importing revision has.
  return commit_state(project, DIR_HANDLE(), revision, std::move(state), file, "the design", id, error);
}

// ---- block export and import ----

bool khd_export_block(const std::string& project_dir, const std::string& revision, const std::string& block,
                      const std::string& file, std::string* error) {
  return khd_export_block(open_named_project(project_dir), revision, block, file, error);
}

bool khd_export_block(const KHD_PROJECT_DIR& project, const std::string& revision, const std::string& block,
                      const std::string& file, std::string* error) {
  if (const std::string why = block_path_fault(block); !why.empty()) return fail(error, why);
  std::unique_ptr<KHD_DESIGN_STATE> state;
  uint64_t snapshot = 0;
  DIR_HANDLE db;
  if (!open_db(*project, &db, error) || !read_latest_state(db, revision, &state, &snapshot, error))
    return false;
  CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
  std::vector<CDB_ATOM_NODE*> chain;
  if (!block_chain(*chip->get_atom_netlist(), block, &chain)) {
    return fail(error, db.path_of(khd_snapshot_name(revision, snapshot)) + ": no blackbox has the block path \"" +
                           block + "\"");
  }
  KHD_BLOCK_FILE out;
  out.block = block;
  out.revision = revision;
  out.snapshot = snapshot;
  out.part = chip->get_part_name();
  if (const HDB_INSTANCE_NAME* top = state->get_hdb()->find_name(block)) {
    // Depth first, each name before its children, children in their order. A snapshot's names nest
    // as deep as its lines go, so the walk keeps its own stack: (name, its number, next child).
    struct LEVEL {
      const HDB_INSTANCE_NAME* name;
      uint64_t number;
      size_t next;
    };
    std::vector<LEVEL> stack{{top, 0, 0}};
    while (!stack.empty()) {
      LEVEL& level = stack.back();
      const std::vector<HDB_INSTANCE_NAME*>& children = level.name->get_children();
      if (level.next == children.size()) {
        stack.pop_back();
        continue;
      }
      const HDB_INSTANCE_NAME* child = children[level.next++];
      out.names.push_back({level.number, child->get_name(), child->get_flag().get_bits()});
      stack.push_back({child, out.names.size(), 0});
    }
  }
  // Only the block goes into the JSON form: the state is this export's own, so everything else of
  // the netlist is dropped first (the names are taken above, before any atom goes).
  keep_only_chain(*chip->get_atom_netlist(), chain);
  json::value doc;
  if (!parse_dom(cdb_netlist_to_json(*chip->get_atom_netlist()), &doc, error)) return false;
  json::object* box = find_block(netlist_of(doc), block);
  KORVAN_ASSERT_MODULE(box != nullptr, "KHD");  // the chain's blackbox is what is left
  // The block's file holds the blackbox alone: what its outputs feed lies outside the block.
  json::object copy = *box;
  if (json::value* out = copy.if_contains("out")) {
    for (json::value& term : out->as_array()) {
      if (json::array* slot = term.if_array(); slot != nullptr && slot->size() >= 3) {
        if (json::object* options = (*slot)[2].if_object()) options->erase("fanout");
      }
    }
  }
  json::value block_doc = {{"format", doc.as_object()["format"]},
                           {"version", doc.as_object()["version"]},
                           {"netlist", {{"name", name_of(copy)}, {"flatten", 0}, {"modifiable", true}, {"atoms", json::array{copy}}}}};
  if (!renumber(netlist_of(block_doc), error) ||
      !canonical_text(block_doc, file, nullptr, &out.netlist, error)) {
    return fail(error, db.path_of(khd_snapshot_name(revision, snapshot)) + ": block \"" + block +
                           "\" cannot stand alone: " + *error);
  }
  SETTINGS settings;
  if (!read_settings(*project, revision, &settings, error)) return false;
  for (const auto& assignment : settings.ns->get_assignments()) {
    if (path_in_block(assignment->get_target(), block)) out.assignments.push_back(hdb_assignment_line(*assignment));
  }
  return write_output(*project, file, khd_block_text(out), error);
}

bool khd_import_block(const std::string& project_dir, const std::string& revision, const std::string& file,
                      const std::string& block_path, uint64_t* id, std::string* error) {
  return khd_import_block(open_named_project(project_dir), revision, file, block_path, id, error);
}

bool khd_import_block(const KHD_PROJECT_DIR& project, const std::string& revision, const std::string& file,
                      const std::string& block_path, uint64_t* id, std::string* error) {
  if (!block_path.empty()) {
    if (const std::string why = block_path_fault(block_path); !why.empty()) return fail(error, why);
  }
  std::string text;
  {
    DIR_HANDLE file_dir;
    std::string file_name;
    if (!khd_open_file_dir(*project, file, false, &file_dir, &file_name, error) ||
        !khd_read_whole_file(file_dir, file_name, &text, error))
      return false;
  }
  KHD_BLOCK_FILE block;
  if (!khd_parse_block_text(text, file, &block, error)) return false;
  if (!block_path.empty() && block.block != block_path) {
    return fail(error, file + ": the file holds block \"" + block.block + "\", not \"" + block_path + "\"");
  }
  // The block's assignments go into the settings: settings marked read-only refuse the import before
  // anything is read or committed, as they refuse a back-annotation.
  if (acf_settings_read_only(*project, khd_settings_file_name(revision))) {
    return fail(error,
                project->path_of(khd_settings_file_name(revision)) +
                    ": the settings file is read-only; the block (and its assignments) is not imported");
  }
  std::unique_ptr<KHD_DESIGN_STATE> state;
  uint64_t snapshot = 0;
  DIR_HANDLE db;
  if (!open_db(*project, &db, error) || !read_latest_state(db, revision, &state, &snapshot, error))
    return false;
  const std::string snapshot_path = db.path_of(khd_snapshot_name(revision, snapshot));
  CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
  std::vector<CDB_ATOM_NODE*> chain;
  if (!block_chain(*chip->get_atom_netlist(), block.block, &chain)) {
    return fail(error, file + ": block \"" + block.block + "\" names no blackbox of " + snapshot_path);
  }
  const auto misfit = [&](const std::string& why) {
    return fail(error, file + ": block \"" + block.block + "\" does not fit " + snapshot_path + ": " + why);
  };
  // The block's netlist in the writer's form (the file's text may be in any form the reader takes).
  std::string incoming;
  {
    std::unique_ptr<CDB_ATOM_NETLIST> block_netlist;
    std::string why;
    if (!cdb_netlist_from_json(block.netlist, file, &block_netlist, &why)) return fail(error, why);
    incoming = cdb_netlist_to_json(*block_netlist);
  }
  // The design's text is edited where the blackbox's child netlist lies and renumbered around it;
  // only the two blackboxes' own entries are parsed, for their terms.
  std::string design = cdb_netlist_to_json(*chip->get_atom_netlist());
  uint64_t box_id = 0;
  const bool placed = file_id_of(*chip->get_atom_netlist(), chain.back(), &box_id);
  KORVAN_ASSERT_MODULE(placed, "KHD");  // the chain's blackbox is in the netlist
  // From here on the design lives as its text: the netlist goes, and the one read back takes its
  // memory.
  chip->set_atom_netlist(nullptr);
  chain.clear();
  // Both texts are checked to be in the form the edit reads (they come from the writer, which puts
  // an atom on a line): an edit by lines of any other form could renumber some ids and not others.
  uint64_t atoms = 0;
  const auto by_lines = [&](std::string_view text) {
    return for_each_line(text, [](size_t, std::string_view, uint64_t) { return true; }, &atoms);
  };
  const size_t box_line = atom_line(design, box_id);
  const size_t incoming_line = atom_line(incoming, 0);
  CHILD_SPAN old_child;
  CHILD_SPAN new_child;
  if (!by_lines(design) || !by_lines(incoming) || box_line == std::string::npos ||
      !child_span(design, box_line, &old_child)) {
    return fail(error, snapshot_path + ": " + k_not_writer_form);
  }
  if (incoming_line == std::string::npos || !child_span(incoming, incoming_line, &new_child)) {
    return misfit("its blackbox has no child netlist");
  }
  const auto entry_of = [](std::string_view text, size_t line, const CHILD_SPAN& child, json::value* entry,
                           std::string* why) {
    return parse_dom(std::string(text.substr(line, child.begin - line)) + "}", entry, why);
  };
  json::value box_entry;
  json::value incoming_entry;
  if (!entry_of(design, box_line, old_child, &box_entry, error) ||
      !entry_of(incoming, incoming_line, new_child, &incoming_entry, error))
    return false;
  if (slot_signature(incoming_entry.as_object(), "in") != slot_signature(box_entry.as_object(), "in") ||
      slot_signature(incoming_entry.as_object(), "out") != slot_signature(box_entry.as_object(), "out")) {
    return fail(error, file + ": the terms of block \"" + block.block + "\" differ from those of its blackbox in " +
                           snapshot_path);
  }
  // The new child's atoms take the old child's place after the blackbox; the atoms after it move by
  // the difference. Nothing outside a child netlist names an atom inside it, and nothing inside the
  // block's names an atom outside it.
  const uint64_t old_end = box_id + old_child.atoms;  // the old child's last id
  const uint64_t new_count = new_child.atoms;
  const auto outside = [&](uint64_t id, uint64_t* to) {
    if (id > box_id && id <= old_end) return false;
    *to = id <= box_id ? id : id - old_child.atoms + new_count;
    return true;
  };
  const auto inside = [&](uint64_t id, uint64_t* to) {
    if (id == 0 || id > new_count) return false;
    *to = id + box_id;
    return true;
  };
  EDIT edit;
  const ID_MAPPER* around = edit.keep_mapping(outside);
  edit.copy(design, 0, old_child.begin, around);
  edit.copy(incoming, new_child.begin, new_child.end, edit.keep_mapping(inside));
  edit.copy(design, old_child.end, design.size(), around);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::string why;
  if (!read_edit(edit, file, &netlist, &why)) return misfit(why.empty() ? "a connection leaves the netlist" : why);
  edit.clear();
  drop_text(&design);
  std::string().swap(incoming);

  // Its names and assignments; the settings are read first so that nothing is committed when they
  // do not read.
  SETTINGS settings;
  if (!read_settings(*project, revision, &settings, error)) return false;
  HDB_NAMESPACE* ns = state->get_hdb();
  HDB_INSTANCE_NAME* top = ns->get_rooted_at();
  size_t from = 0;
  while (from <= block.block.size()) {
    const size_t bar = std::min(block.block.find('|', from), block.block.size());
    top = HDB_INSTANCE_NAME::create_name(top, block.block.substr(from, bar - from));
    if (top == nullptr) return fail(error, file + ": block path \"" + block.block + "\" cannot be an instance name");
    from = bar + 1;
  }
  std::vector<HDB_INSTANCE_NAME*> made;
  for (const KHD_BLOCK_FILE::NAME& name : block.names) {
    HDB_INSTANCE_NAME* parent = name.parent == 0 ? top : made[name.parent - 1];
    made.push_back(HDB_INSTANCE_NAME::create_name(parent, name.leaf, HDB_INSTANCE_NAME_FLAG(name.flags)));
  }
  chip->set_atom_netlist(std::move(netlist));

  // The block's assignments replace the old block's, in the same change as the design: the settings
  // and the snapshot go in place together, or neither does (khd_commit.h).
  std::vector<HDB_ASSIGNMENT*> outgoing;
  for (const auto& assignment : settings.ns->get_assignments()) {
    if (path_in_block(assignment->get_target(), block.block)) outgoing.push_back(assignment.get());
  }
  for (HDB_ASSIGNMENT* assignment : outgoing) settings.ns->remove_assignment(assignment);
  std::string lines;  // appended to a read file: no format line of their own
  for (const std::string& line : block.assignments) lines += line + "\n";
  HDB_KSF_RESULT result;
  if (!hdb_read_settings_text(lines, file, settings.ns, &result)) {
    return fail(error, result.errors.empty() ? file + ": the assignments do not read" : result.errors.front());
  }
  const std::vector<KHD_CHANGED_FILE> also{{project.get(), ".", settings.name, hdb_settings_text(*settings.ns)}};
  uint64_t committed = 0;
  if (!commit_state(project, std::move(db), revision, std::move(state), file,
                    "the design with block \"" + block.block + "\" in place", &committed, error, also))
    return false;
  if (id != nullptr) *id = committed;
  return true;
}

// ---- atom metadata ----

bool khd_extract_metadata(const std::string& project_dir, const std::string& revision, const std::string& file,
                          uint64_t* atoms, std::string* error) {
  return khd_extract_metadata(open_named_project(project_dir), revision, file, atoms, error);
}

bool khd_extract_metadata(const KHD_PROJECT_DIR& project, const std::string& revision, const std::string& file,
                          uint64_t* atoms, std::string* error) {
  std::unique_ptr<KHD_DESIGN_STATE> state;
  uint64_t snapshot = 0;
  DIR_HANDLE db;
  if (!open_db(*project, &db, error) || !read_latest_state(db, revision, &state, &snapshot, error))
    return false;
  DIR_HANDLE file_dir;
  std::string file_name;
  if (!khd_open_file_dir(*project, file, true, &file_dir, &file_name, error)) return false;
  // Written as it is made: the metadata of a large design runs to hundreds of MB.
  ATOMIC_FILE_WRITER writer;
  if (!writer.open(file_dir, file_name, error)) return false;
  KHD_RECORD_OUT out(&writer);
  std::string& text = out.text();
  const CDB_ATOM_NETLIST* netlist = state->get_chip_entry()->get_atom_netlist();
  text += std::string(k_kmeta_word) + " " + std::to_string(k_kmeta_format_version) + "\n";
  text += "revision " + quote_word(revision) + "\n";
  text += "snapshot " + std::to_string(snapshot) + "\n";
  text += "part " + quote_word(state->get_chip_entry()->get_part_name()) + "\n";
  const A2C_INTERFACE* a2c = A2C_INTERFACE::get_instance();
  uint64_t count = 0;
  // An atom whose path holds a control character (a NUL byte, a line end) cannot be named on a line
  // of the file. The import check keeps such names out of the database; a snapshot edited by hand
  // may still hold one, and then no file is written.
  const CDB_ATOM_NODE* unnamable = nullptr;
  // The child netlists of each blackbox, found once per netlist rather than once per atom.
  const std::function<void(const CDB_ATOM_NETLIST&)> visit = [&](const CDB_ATOM_NETLIST& list) {
    std::unordered_map<const CDB_ATOM_NODE*, std::vector<const CDB_ATOM_NETLIST*>> children;
    for (const auto& child : list.child_netlists()) children[child->get_parent_box()].push_back(child.get());
    for (const CDB_ATOM_NODE* atom : list.raw_nodes()) {
      if (unnamable != nullptr) return;
      const std::string path = atom->get_string_hpath();
      if (!is_clean_text(path)) {
        unnamable = atom;
        return;
      }
      ++count;
      text += "atom " + std::to_string(atom->get_id()) + " " + quote_word(path) + " " +
              cdb_atom_type_name(atom->get_atom_type()) + " " + std::to_string(atom->get_wysiwyg_type()) + " ";
      if (atom->is_placed()) {
        text += dsym_dev_element_text(atom->get_location_element());
        text += " " + std::to_string(atom->get_location_index()) + "\n";
      } else {
        text += "unplaced\n";
      }
      if (a2c != nullptr) {
        for (const auto& [key, value] : a2c->get_all_atom_metadata(*atom)) {
          text += "meta " + quote_word(key.cname()) + " " + quote_word(value.cname()) + "\n";
        }
      }
      out.done();
      if (const auto it = children.find(atom); it != children.end()) {
        for (const CDB_ATOM_NETLIST* child : it->second) visit(*child);
      }
    }
  };
  visit(*netlist);
  if (unnamable != nullptr) {
    writer.abandon();
    return fail(error, db.path_of(khd_snapshot_name(revision, snapshot)) + ": " +
                           khd_control_character_name_text(*unnamable) + ", which no line of " + file +
                           " can hold");
  }
  text += "end " + std::to_string(count) + "\n";
  out.flush();
  if (!writer.commit(error)) return false;
  if (atoms != nullptr) *atoms = count;
  return true;
}

// ---- partition conversion ----
//
// Conversion edits the writer's text of the design (see "the writer's text, edited by lines"): only
// the entries of the atoms it changes are parsed (the partition's own, and those whose fan-out
// crosses its boundary), the atoms that move are moved as text, and every id is renumbered in the
// same linear copy, which the netlist reader takes a piece at a time. Besides the design's text, its
// extra memory is the partition's entries and a piece of the new text, whatever the design's size
// (a conversion that a further one in the same run reads is made whole first).

namespace {

constexpr std::string_view k_child_key = ",\"child\":{";

// An atom's entry in the writer's text: its line starts at `begin`; its own keys end at `head_end`
// (its `,"child":{`, or the end of its object); [begin, end) holds it with everything below it. A
// blackbox with a child netlist has the child's list at `list` (right after its `[`); `last` is the
// last id below it (its own id when it holds no atoms).
struct ITEM {
  uint64_t id = 0;
  size_t begin = 0;
  size_t head_end = 0;
  size_t list = k_npos;
  size_t end = 0;
  uint64_t last = 0;
};

// Where the atom's own keys end in its line, and whether a child netlist follows them.
bool head_of(std::string_view line, size_t* head_end, bool* has_child) {
  const std::string_view own = line.substr(0, line.size() - (ends_with(line, ",") ? 1 : 0));
  // Only a blackbox's line ends with its child's list (opened, or empty and closed): the key is
  // looked for near the end only there.
  *has_child = ends_with(line, "\"atoms\":[") || ends_with(own, "\"atoms\":[]}}");
  if (*has_child) {
    *head_end = line.rfind(k_child_key);
    return *head_end != k_npos;
  }
  *head_end = own.size();
  return ends_with(own, "}");
}

bool item_at(std::string_view text, size_t begin, ITEM* item) {
  const std::string_view line = line_at(text, begin);
  if (!line_id(line, &item->id)) return false;
  bool has_child = false;
  if (!head_of(line, &item->head_end, &has_child)) return false;
  item->begin = begin;
  item->head_end += begin;
  item->last = item->id;
  if (!has_child) {
    item->list = k_npos;
    item->end = item->head_end;
    return true;
  }
  const size_t tail = ends_with(line, ",") ? 1 : 0;
  const std::string_view own = line.substr(0, line.size() - tail);
  if (ends_with(own, "\"atoms\":[]}}")) {
    item->list = begin + own.size() - 3;
    item->end = begin + own.size();
    return true;
  }
  CHILD_SPAN span;
  if (tail != 0 || !child_span(text, begin, &span) || span.end >= text.size() || text[span.end] != '}') return false;
  item->list = begin + line.size();
  item->end = span.end + 1;
  item->last = item->id + span.atoms;
  return true;
}

// Visits the items of the list that starts at `list` until `visit` returns false; false when the
// text is not in the writer's form there.
template <typename VISIT>
bool for_each_item(std::string_view text, size_t list, VISIT visit) {
  if (list >= text.size()) return false;
  if (text[list] == ']') return true;
  if (text[list] != '\n') return false;
  for (size_t at = list + 1;;) {
    ITEM item;
    if (!item_at(text, at, &item)) return false;
    if (!visit(item)) return true;
    const std::string_view next = text.substr(item.end, 2);
    if (next == ",\n") {
      at = item.end + 2;
    } else {
      return next == "\n]";
    }
  }
}

// The list of the root netlist: right after the first line's `"atoms":[`.
bool root_list(std::string_view text, size_t* list) {
  const std::string_view first = line_at(text, 0);
  const size_t key = first.find("\"atoms\":[");
  if (!starts_with(first, "{\"format\":") || key == k_npos) return false;
  *list = key + 9;
  return true;
}

// The atom's name (empty when it has none): the writer puts it right after the type.
bool atom_name(std::string_view text, const ITEM& item, std::string* name) {
  const std::string_view head = text.substr(item.begin, item.head_end - item.begin);
  constexpr std::string_view k_type = ",\"type\":\"";
  constexpr std::string_view k_name = ",\"name\":\"";
  name->clear();
  const size_t type = head.find(k_type);
  const size_t type_end = type == k_npos ? k_npos : head.find('"', type + k_type.size());
  if (type_end == k_npos) return false;
  if (head.substr(type_end + 1, k_name.size()) != k_name) return true;
  const size_t first = type_end + 1 + k_name.size();
  bool escaped = false;
  for (size_t at = first; at < head.size(); ++at) {
    if (head[at] == '\\') {
      escaped = true;
      ++at;
    } else if (head[at] == '"') {
      if (!escaped) {
        name->assign(head.substr(first, at - first));
        return true;
      }
      json::value value;
      if (!parse_dom("{\"n\":" + std::string(head.substr(first - 1, at - first + 2)) + "}", &value, nullptr)) return false;
      name->assign(value.as_object()["n"].as_string());
      return true;
    }
  }
  return false;
}

// Visits every fan-out entry (atom id, slot) of an atom's line; false when a list is not in the
// writer's form.
template <typename VISIT>
bool for_each_ref(std::string_view line, VISIT visit) {
  constexpr std::string_view k_fanout = "\"fanout\":[";
  for (size_t list = line.find(k_fanout); list != k_npos; list = line.find(k_fanout, list)) {
    size_t at = list + k_fanout.size();
    for (;;) {
      uint64_t atom = 0;
      uint64_t slot = 0;
      if (at >= line.size() || line[at] != '[') return false;
      ++at;
      if (!parse_id(line, at, &atom) || at >= line.size() || line[at] != ',') return false;
      ++at;
      if (!parse_id(line, at, &slot) || at >= line.size() || line[at] != ']') return false;
      ++at;
      visit(atom, slot);
      if (at < line.size() && line[at] == ',') {
        ++at;
      } else if (at < line.size() && line[at] == ']') {
        break;
      } else {
        return false;
      }
    }
    list = at;
  }
  return true;
}

// What a walk down the blackboxes with child netlists toward a block path finds: the blackbox of the
// path, or else the innermost one whose path leads to it (its path a "|"-prefix of the block path),
// the first in file order of each path, as find_block finds it.
struct BOX_WALK {
  bool exact = false;
  ITEM box;                // the blackbox of the path, when exact
  size_t outer_bytes = 0;  // else the innermost one on the way (0: none), and its path's length
  ITEM outer;
};

// Walks the list at `list`, where path[0, done) is the path of the blackbox holding it; false when
// the text is not in the writer's form on the way. Only the blackboxes whose paths lead to `path`
// are looked into, each once, and the walk ends at the blackbox of the path.
bool walk_to_box(std::string_view text, size_t list, std::string_view path, size_t done, BOX_WALK* walk) {
  bool form = true;
  std::string name;
  const bool listed = for_each_item(text, list, [&](const ITEM& item) {
    if (item.list == k_npos) return true;
    if (!atom_name(text, item, &name)) return form = false;
    const std::string_view rest = path.substr(done);
    if (rest == name) {
      walk->exact = true;
      walk->box = item;
      return false;
    }
    if (name.empty() || !path_in_block(rest, name)) return true;
    const size_t bytes = done + name.size();
    if (bytes > walk->outer_bytes) {
      walk->outer_bytes = bytes;
      walk->outer = item;
    }
    if (!walk_to_box(text, item.list, path, bytes + 1, walk)) return form = false;
    return !walk->exact;
  });
  return listed && form;
}

bool parse_entry(std::string_view text, size_t begin, ENTRIES* entries, std::string* error) {
  const std::string_view line = line_at(text, begin);
  uint64_t id = 0;
  ENTRY entry;
  entry.begin = begin;
  if (!line_id(line, &id) || !head_of(line, &entry.head_end, &entry.has_child)) {
    return fail(error, k_not_writer_form);
  }
  json::value value;
  if (!parse_dom(std::string(line.substr(0, entry.head_end)) + (entry.has_child ? "}" : ""), &value, error)) return false;
  entry.head_end += begin;
  entry.atom = std::move(value.as_object());
  (*entries)[id] = std::move(entry);
  return true;
}

// New ids: ranges of old ids in their new places; the atoms a conversion makes (ids from
// k_moving_id_base) go from `made_at` on.
struct ID_MAP {
  struct RANGE {
    uint64_t first;
    uint64_t last;
    uint64_t to;
  };
  std::vector<RANGE> ranges;
  uint64_t made_at = 0;

  void add(uint64_t first, uint64_t last, uint64_t to) {
    if (first <= last) ranges.push_back({first, last, to});
  }
  void done() {
    std::sort(ranges.begin(), ranges.end(), [](const RANGE& a, const RANGE& b) { return a.first < b.first; });
  }
  bool operator()(uint64_t id, uint64_t* to) const {
    if (id >= static_cast<uint64_t>(k_moving_id_base)) {
      *to = made_at + (id - static_cast<uint64_t>(k_moving_id_base));
      return true;
    }
    auto at = std::upper_bound(ranges.begin(), ranges.end(), id, [](uint64_t v, const RANGE& r) { return v < r.first; });
    if (at == ranges.begin()) return false;
    --at;
    if (id > at->last) return false;
    *to = at->to + (id - at->first);
    return true;
  }
};

// For every input slot that a fan-out list of the entries names, the list that names it.
std::map<SINK_KEY, json::array*> entry_drivers(ENTRIES& entries) {
  std::map<SINK_KEY, json::array*> drivers;
  for (auto& [id, entry] : entries) {
    for_each_fanout_list(entry.atom, [&](json::array& list) {
      for (const json::value& ref : list) {
        const json::array& pair = ref.as_array();
        drivers[{pair[0].as_int64(), pair[1].as_int64()}] = &list;
      }
    });
  }
  return drivers;
}

// Dissolves the blackbox `box` into its parent netlist: the child's atoms take the blackbox's place,
// named by their paths, and the connections through the boundary ports become direct ones.
bool dissolve(const std::string& text, const ITEM& box, EDIT* edit, std::string* error) {
  ENTRIES entries;
  if (!parse_entry(text, box.begin, &entries, error)) return false;
  std::vector<ITEM> kept;
  std::vector<uint64_t> ports;  // ids of the boundary ports
  bool parsed = true;
  const bool form = for_each_item(text, box.list, [&](const ITEM& item) {
    if (!parse_entry(text, item.begin, &entries, error)) return parsed = false;
    if (entries.at(item.id).atom.contains("boundary")) {
      if (item.last != item.id) return parsed = fail(error, k_not_writer_form);  // a port holds no atoms
      ports.push_back(item.id);
    } else {
      kept.push_back(item);
    }
    return true;
  });
  if (!parsed) return false;
  if (!form) return fail(error, k_not_writer_form);
  json::object& box_atom = entries.at(box.id).atom;
  const std::string prefix = name_of(box_atom);
  const int64_t box_id = static_cast<int64_t>(box.id);
  std::map<int64_t, json::object*> in_ports, out_ports;  // by blackbox slot
  for (uint64_t id : ports) {
    json::object& atom = entries.at(id).atom;
    const json::array& kind = atom.at("boundary").as_array();
    (kind[0].as_string() == "input" ? in_ports : out_ports)[kind[1].as_int64()] = &atom;
  }
  // Besides those: the entries that drive the blackbox's inputs or its output ports, and those that
  // a constant may be tied to (what the blackbox's outputs and its input ports feed).
  std::vector<uint64_t> keys{box.id};
  std::vector<uint64_t> targets;
  for (const auto& [slot, port] : out_ports) keys.push_back(static_cast<uint64_t>(id_of(*port)));
  const auto add_targets = [&](json::object& atom) {
    for_each_fanout_list(atom, [&](json::array& list) {
      for (const json::value& ref : list) targets.push_back(static_cast<uint64_t>(ref.as_array()[0].as_int64()));
    });
  };
  add_targets(box_atom);
  for (const auto& [slot, port] : in_ports) add_targets(*port);
  std::sort(keys.begin(), keys.end());
  std::sort(targets.begin(), targets.end());
  uint64_t count = 0;
  const bool lines = for_each_line(text, [&](size_t at, std::string_view line, uint64_t id) {
    if (entries.count(id) != 0) return true;
    bool wanted = std::binary_search(targets.begin(), targets.end(), id);
    if (!for_each_ref(line, [&](uint64_t atom, uint64_t) { wanted = wanted || std::binary_search(keys.begin(), keys.end(), atom); }))
      return false;
    return !wanted || (parse_entry(text, at, &entries, error) || (parsed = false));
  }, &count);
  if (!parsed) return false;
  if (!lines) return fail(error, k_not_writer_form);

  std::map<SINK_KEY, json::array*> drivers = entry_drivers(entries);
  const auto atom_at = [&](int64_t id) -> json::object& { return entries.at(static_cast<uint64_t>(id)).atom; };
  const auto const_of = [](const json::object& atom, int64_t slot) -> const json::value* {
    const json::value* in = atom.if_contains("in");
    if (in == nullptr || static_cast<size_t>(slot) >= in->as_array().size()) return nullptr;
    const json::array* term = in->as_array()[static_cast<size_t>(slot)].if_array();
    if (term == nullptr || term->size() < 3) return nullptr;
    return term->at(2).as_object().if_contains("const");
  };
  // Outputs first: the outside sinks of a blackbox output go where its boundary port's input came from.
  json::array& box_out = box_atom["out"].as_array();
  for (const auto& [slot, port] : out_ports) {
    json::array* sinks = static_cast<size_t>(slot) < box_out.size() ? fanout_list(box_out[static_cast<size_t>(slot)], false) : nullptr;
    const json::array moved = sinks != nullptr ? *sinks : json::array();
    const SINK_KEY key{id_of(*port), 0};
    if (const auto found = drivers.find(key); found != drivers.end()) {
      replace_ref(*found->second, key, moved);
      for (const json::value& ref : moved) drivers[{ref.as_array()[0].as_int64(), ref.as_array()[1].as_int64()}] = found->second;
    } else if (const json::value* constant = const_of(*port, 0)) {
      for (const json::value& ref : moved) tie_slot(atom_at(ref.as_array()[0].as_int64()), ref.as_array()[1].as_int64(), *constant);
    }
  }
  // Inputs: what drove the blackbox input now drives the boundary port's sinks.
  for (const auto& [slot, port] : in_ports) {
    json::array& port_out = (*port)["out"].as_array();
    json::array* sinks = port_out.empty() ? nullptr : fanout_list(port_out[0], false);
    const json::array moved = sinks != nullptr ? *sinks : json::array();
    const SINK_KEY key{box_id, slot};
    if (const auto found = drivers.find(key); found != drivers.end()) {
      replace_ref(*found->second, key, moved);
    } else if (const json::value* constant = const_of(box_atom, slot)) {
      const json::value tie = *constant;
      for (const json::value& ref : moved) tie_slot(atom_at(ref.as_array()[0].as_int64()), ref.as_array()[1].as_int64(), tie);
    }
  }
  for (const ITEM& item : kept) {
    json::object& atom = entries.at(item.id).atom;
    if (const std::string name = name_of(atom); !name.empty()) atom["name"] = prefix + "|" + name;
  }

  // The kept atoms take the blackbox's ids on; the atoms after it move down by what went.
  ID_MAP ids;
  if (box.id > 0) ids.add(0, box.id - 1, 0);
  uint64_t next = box.id;
  for (const ITEM& item : kept) {
    ids.add(item.id, item.last, next);
    next += item.last - item.id + 1;
  }
  ids.add(box.last + 1, std::numeric_limits<uint64_t>::max() - 1, next);
  ids.done();
  entries.erase(box.id);
  edit->keep_entries(std::move(entries));
  const ID_MAPPER* map = edit->keep_mapping(ids);
  if (!kept.empty()) {
    edit->copy(text, 0, box.begin, map, true);
    for (size_t i = 0; i < kept.size(); ++i) {
      if (i > 0) edit->add(",\n");
      edit->copy(text, kept[i].begin, kept[i].end, map, true);
    }
    edit->copy(text, box.end, text.size(), map, true);
  } else if (box.begin >= 2 && text.substr(box.begin - 2, 2) == ",\n") {
    edit->copy(text, 0, box.begin - 2, map, true);
    edit->copy(text, box.end, text.size(), map, true);
  } else if (text.substr(box.end, 2) == ",\n") {
    edit->copy(text, 0, box.begin, map, true);
    edit->copy(text, box.end + 2, text.size(), map, true);
  } else {
    // The blackbox was all its list held: the list is left empty.
    edit->copy(text, 0, box.begin - 1, map, true);
    edit->copy(text, box.end + 1, text.size(), map, true);
  }
  return true;
}

// The atoms of the list at `list` whose names lie below `path` (an atom named `path` itself does
// not), in list order; false when the text is not in the writer's form.
bool items_below(std::string_view text, size_t list, std::string_view path, std::vector<ITEM>* members) {
  std::string name;
  bool named = true;
  const bool form = for_each_item(text, list, [&](const ITEM& item) {
    if (!atom_name(text, item, &name)) return named = false;
    if (name.size() > path.size() && path_in_block(name, path)) members->push_back(item);
    return true;
  });
  return form && named;
}

// Makes `members`, the atoms of one list whose names lie below `path` (items_below; at least one),
// one blackbox named `path`; `list_last` is the last id below that list (k_npos for the root's list:
// the text's last id).
bool enclose(const std::string& text, const std::vector<ITEM>& members, uint64_t list_last, const std::string& path,
             EDIT* edit, std::string* error) {
  // The members' entries and those of the atoms that feed them.
  std::vector<uint64_t> inside_ids;
  for (const ITEM& item : members) inside_ids.push_back(item.id);
  const auto inside_id = [&](int64_t id) {
    return std::binary_search(inside_ids.begin(), inside_ids.end(), static_cast<uint64_t>(id));
  };
  ENTRIES entries;
  bool parsed = true;
  uint64_t count = 0;
  const bool lines = for_each_line(text, [&](size_t at, std::string_view line, uint64_t id) {
    bool wanted = std::binary_search(inside_ids.begin(), inside_ids.end(), id);
    if (!for_each_ref(line, [&](uint64_t atom, uint64_t) { wanted = wanted || inside_id(static_cast<int64_t>(atom)); }))
      return false;
    return !wanted || (parse_entry(text, at, &entries, error) || (parsed = false));
  }, &count);
  if (!parsed) return false;
  if (!lines) return fail(error, k_not_writer_form);
  if (list_last == k_npos) list_last = count - 1;
  // The blackbox's inputs: one per outside output term feeding the members, in the order met; its
  // outputs: one per member output term feeding outside atoms.
  struct INPUT {
    json::array* list;
    json::array sinks;
  };
  std::vector<INPUT> inputs;
  std::map<json::array*, size_t> input_of;
  struct OUTPUT {
    json::array* list;
    json::array sinks;
  };
  std::vector<OUTPUT> outputs;
  for (auto& [id, entry] : entries) {
    const bool member = inside_id(static_cast<int64_t>(id));
    for_each_fanout_list(entry.atom, [&](json::array& fanout) {
      for (const json::value& ref : fanout) {
        const bool to_member = inside_id(ref.as_array()[0].as_int64());
        if (!member && to_member) {
          auto [at, fresh] = input_of.emplace(&fanout, inputs.size());
          if (fresh) inputs.push_back({&fanout, {}});
          inputs[at->second].sinks.push_back(ref);
        } else if (member && !to_member) {
          if (outputs.empty() || outputs.back().list != &fanout) outputs.push_back({&fanout, {}});
          outputs.back().sinks.push_back(ref);
        }
      }
    });
  }
  if (inputs.size() > 65536 || outputs.size() > 65536) return fail(error, "\"" + path + "\" has too many boundary terms");
  // The blackbox and its boundary ports as the netlist makes them.
  CDB_ATOM_NETLIST scratch("scratch");
  std::vector<CDB_IPORT_SLOT> in_slots;
  std::vector<CDB_OPORT_SLOT> out_slots;
  for (size_t i = 0; i < inputs.size(); ++i) in_slots.push_back({DB_DATA_IN, static_cast<unsigned short>(i)});
  for (size_t i = 0; i < outputs.size(); ++i) out_slots.push_back({DB_DATA_OUT, static_cast<unsigned short>(i)});
  CDB_ATOM_BLACKBOX* made = scratch.create_blackbox(path, in_slots, out_slots);
  scratch.create_child_netlist(made, path);
  json::value scratch_doc;
  if (!parse_dom(cdb_netlist_to_json(scratch), &scratch_doc, error)) return false;
  json::object box = atoms_of(netlist_of(scratch_doc))[0].as_object();
  walk_atoms(box["child"].as_object(), [](json::object& atom) { atom["id"] = id_of(atom) + k_moving_id_base; });
  box["id"] = k_moving_id_base;
  json::array& child_atoms = atoms_of(box["child"].as_object());
  std::map<int64_t, json::object*> in_ports, out_ports;
  for (json::value& value : child_atoms) {
    json::object& atom = value.as_object();
    const json::array& kind = atom["boundary"].as_array();
    (kind[0].as_string() == "input" ? in_ports : out_ports)[kind[1].as_int64()] = &atom;
  }
  for (size_t k = 0; k < inputs.size(); ++k) {
    json::array& port_out = (*in_ports.at(static_cast<int64_t>(k)))["out"].as_array();
    *fanout_list(port_out[0], true) = inputs[k].sinks;
    // The outside driver feeds the blackbox once, where it fed the first member.
    json::array& fanout = *inputs[k].list;
    const json::array first = inputs[k].sinks[0].as_array();
    json::array rest;
    for (const json::value& ref : fanout) {
      const json::array& pair = ref.as_array();
      if (pair == first) {
        rest.push_back(json::array{k_moving_id_base, static_cast<int64_t>(k)});
      } else if (!inside_id(pair[0].as_int64())) {
        rest.push_back(ref);
      }
    }
    fanout = std::move(rest);
  }
  json::array& box_out = box["out"].as_array();
  for (size_t j = 0; j < outputs.size(); ++j) {
    *fanout_list(box_out[j], true) = outputs[j].sinks;
    json::array& fanout = *outputs[j].list;
    json::array rest;
    bool placed = false;
    for (const json::value& ref : fanout) {
      if (inside_id(ref.as_array()[0].as_int64())) {
        rest.push_back(ref);
      } else if (!placed) {
        rest.push_back(json::array{id_of(*out_ports.at(static_cast<int64_t>(j))), 0});
        placed = true;
      }
    }
    fanout = std::move(rest);
  }
  for (const ITEM& item : members) {
    json::object& atom = entries.at(item.id).atom;
    atom["name"] = name_of(atom).substr(path.size() + 1);
  }

  // The blackbox takes the first member's place and id, its ports and the members (with what lies
  // below them) follow it, then the atoms that lay between and after the members in the list; the
  // atoms after the list move up by the blackbox and its ports.
  const uint64_t first = members.front().id;
  const uint64_t made_atoms = 1 + child_atoms.size();
  ID_MAP ids;
  ids.made_at = first;
  if (first > 0) ids.add(0, first - 1, 0);
  uint64_t next = first + made_atoms;
  for (const ITEM& item : members) {
    ids.add(item.id, item.last, next);
    next += item.last - item.id + 1;
  }
  for (size_t i = 0; i < members.size(); ++i) {
    const uint64_t from = members[i].last + 1;
    const uint64_t to = i + 1 < members.size() ? members[i + 1].id - 1 : list_last;
    if (from <= to) {
      ids.add(from, to, next);
      next += to - from + 1;
    }
  }
  ids.add(list_last + 1, std::numeric_limits<uint64_t>::max() - 1, list_last + 1 + made_atoms);
  ids.done();
  // The blackbox's text in the writer's form: its keys and its child's start on its line, a line for
  // each port, the members, and the line that closes the child.
  json::object child = box["child"].as_object();
  box.erase("child");
  std::string made_text = json::serialize(box);
  made_text.pop_back();
  json::array port_atoms = std::move(child["atoms"].as_array());
  child["atoms"] = json::array();
  const std::string child_text = json::serialize(child);
  if (!ends_with(child_text, "\"atoms\":[]}")) return fail(error, k_not_writer_form);
  made_text += ",\"child\":" + child_text.substr(0, child_text.size() - 2) + "\n";
  for (const json::value& port : port_atoms) made_text += json::serialize(port) + ",\n";
  edit->keep_entries(std::move(entries));
  const ID_MAPPER* map = edit->keep_mapping(ids);
  edit->copy(text, 0, members.front().begin, map, true);
  edit->add(std::move(made_text), map);
  for (size_t i = 0; i < members.size(); ++i) {
    if (i > 0) edit->add(",\n");
    edit->copy(text, members[i].begin, members[i].end, map, true);
  }
  edit->add("\n]}}");
  for (size_t i = 0; i + 1 < members.size(); ++i) {
    if (members[i + 1].begin > members[i].end + 2) {
      edit->add(",\n");
      edit->copy(text, members[i].end + 2, members[i + 1].begin - 2, map, true);
    }
  }
  edit->copy(text, members.back().end, text.size(), map, true);
  return true;
}

}  // namespace

bool khd_convert_partitions(const std::string& project_dir, const std::string& revision, uint64_t* id,
                            std::vector<std::string>* done, std::string* error) {
  return khd_convert_partitions(open_named_project(project_dir), revision, id, done, error);
}

bool khd_convert_partitions(const KHD_PROJECT_DIR& project, const std::string& revision, uint64_t* id,
                            std::vector<std::string>* done, std::string* error) {
  if (id != nullptr) *id = 0;
  SETTINGS settings;
  if (!read_settings(*project, revision, &settings, error)) return false;
  std::vector<std::pair<std::string, bool>> requests;  // (path, to a blackbox)
  for (const auto& assignment : settings.ns->get_assignments()) {
    if (assignment->get_acf_type() != ACF_VAR_PARTITION_CONVERSION) continue;
    const std::string& value = assignment->get_value();
    const bool to_box = gen_stricmp(value.c_str(), "BLACKBOX") == 0;
    if (!to_box && gen_stricmp(value.c_str(), "FLAT") != 0) {
      return fail(error, settings.path + ": PARTITION_CONVERSION of \"" + assignment->get_target() + "\" is \"" +
                             value + "\"; expected BLACKBOX or FLAT");
    }
    requests.emplace_back(assignment->get_target(), to_box);
  }
  if (requests.empty()) {
    return fail(error, settings.path + ": no PARTITION_CONVERSION assignment says what to convert");
  }
  std::unique_ptr<KHD_DESIGN_STATE> state;
  uint64_t snapshot = 0;
  DIR_HANDLE db;
  if (!open_db(*project, &db, error) || !read_latest_state(db, revision, &state, &snapshot, error))
    return false;
  const std::string snapshot_path = db.path_of(khd_snapshot_name(revision, snapshot));
  const auto failed = [&](const std::string& why) { return fail(error, snapshot_path + ": " + why); };
  // The design lives on as its text while it is converted: the netlist goes until the edited text
  // is read back.
  std::string text = cdb_netlist_to_json(*state->get_chip_entry()->get_atom_netlist());
  state->get_chip_entry()->set_atom_netlist(nullptr);
  // The last conversion's edit is read as it is made; one that a further conversion reads is made
  // in memory first.
  EDIT edit;
  bool changed = false;
  for (const auto& [path, to_box] : requests) {
    if (!edit.empty()) {
      std::string made;
      if (!edit.text(&made)) return failed("a connection leaves the netlist");
      edit.clear();
      text = std::move(made);
    }
    size_t root = 0;
    if (!root_list(text, &root)) return failed(k_not_writer_form);
    BOX_WALK walk;
    if (!walk_to_box(text, root, path, 0, &walk)) return failed(k_not_writer_form);
    if (!walk.exact) {
      // The atoms of the path lie in the netlist of the innermost blackbox whose path leads to it,
      // named relative to it. Either way a path with no atom below it names nothing to convert: a
      // mistyped path is refused rather than taken as done.
      const bool inner = walk.outer_bytes != 0;
      const std::string relative = inner ? path.substr(walk.outer_bytes + 1) : path;
      std::vector<ITEM> members;
      if (!items_below(text, inner ? walk.outer.list : root, relative, &members)) return failed(k_not_writer_form);
      if (members.empty()) return failed("no atom lies below \"" + path + "\"");
      if (!to_box) continue;  // no blackbox of that path, but its atoms: flat already
      if (!enclose(text, members, inner ? walk.outer.last : k_npos, relative, &edit, error)) return failed(*error);
      if (done != nullptr) done->push_back(path + ": blackbox");
    } else {
      if (to_box) continue;  // a blackbox already
      if (!dissolve(text, walk.box, &edit, error)) return failed(*error);
      if (done != nullptr) done->push_back(path + ": flat");
    }
    changed = true;
  }
  if (!changed) return true;
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  if (edit.empty()) {
    // The last change was made in memory for a request after it that changed nothing.
    if (!cdb_netlist_from_json(text, snapshot_path, &netlist, error)) return false;
  } else {
    std::string why;
    if (!read_edit(edit, snapshot_path, &netlist, &why)) {
      return why.empty() ? failed("a connection leaves the netlist") : fail(error, why);
    }
    edit.clear();
  }

  drop_text(&text);
  state->get_chip_entry()->set_atom_netlist(std::move(netlist));
  return commit_state(project, std::move(db), revision, std::move(state), snapshot_path,
                      "the converted design", id, error);
}

}  // namespace platform
