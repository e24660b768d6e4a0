// Instance names: creation, path texts and searches below a name.
#include "platform/hierarchy/hdb_names.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/hierarchy/hdb_glob.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"

namespace {

// Checks name texts, spells the paths of instance names, creates names below a parent and searches
// the tree below a name. Creation checks parent and leaf here, then leaves the insertion to the
// name space's adopt_name; exact lookups go to its find_child and find_below, while pattern
// searches walk the child lists with one glob state per level. Children, entity, source place,
// group and IP record sit in an EXTRA block made on the first write, and without it the getters
// return shared empty values, zero or null.
bool is_control(char c) {
  // Where char is signed, a byte such as 0xc3 is negative and would pass the < 0x20 test; the cast
  // keeps bytes from 0x80 up allowed.
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f;
}

}  // namespace

bool hdb_is_name_leaf(std::string_view leaf) {
  if (leaf.empty()) return false;
  for (char c : leaf) {
    if (c == '|' || is_control(c)) return false;
  }
  return true;
}

// Reads the parts as one joined text with nothing put between them, so {"a|", "b"} is judged as
// "a|b" and a level may span parts. With several faults the first in the order empty, empty level,
// control character, too deep is reported.
HDB_NAME_PATH_FAULT hdb_name_path_fault(std::initializer_list<std::string_view> parts, size_t depth_above) {
  bool level_start = true;  // no byte of the current level yet
  bool empty_level = false;
  bool control = false;
  bool any = false;
  size_t bars = 0;
  for (const std::string_view part : parts) {
    for (const char c : part) {
      any = true;
      if (c == '|') {
        // A bar met at a level's start closes an empty level, as in "|a" or "a||b"; a trailing bar
        // shows only after the loop, as level_start still being true.
        empty_level = empty_level || level_start;
        level_start = true;
        ++bars;
        continue;
      }
      control = control || is_control(c);
      level_start = false;
    }
  }
  if (!any) return HDB_NAME_PATH_FAULT::EMPTY;
  if (empty_level || level_start) return HDB_NAME_PATH_FAULT::EMPTY_LEVEL;
  if (control) return HDB_NAME_PATH_FAULT::CONTROL_CHARACTER;
  // The levels are the bars and one; the sum stays far from overflowing, a bar being a byte.
  return depth_above + bars + 1 > k_hdb_max_name_depth ? HDB_NAME_PATH_FAULT::TOO_DEEP : HDB_NAME_PATH_FAULT::NONE;
}

const char* hdb_name_path_fault_text(HDB_NAME_PATH_FAULT fault) {
  // Static and built before k_texts, which keeps a pointer into this string.
  static const std::string k_too_deep = "lies more than " + std::to_string(k_hdb_max_name_depth) + " levels deep";
  // In the order of the enumeration.
  static const char* const k_texts[] = {"", "is empty", "has an empty level", "holds a control character",
                                        k_too_deep.c_str()};
  const auto at = static_cast<size_t>(fault);
  return at < std::size(k_texts) ? k_texts[at] : "";
}

bool hdb_is_name_path(std::string_view path) {
  return hdb_name_path_fault({path}) == HDB_NAME_PATH_FAULT::NONE;
}

namespace {

// Calls found(name) for every name below `from` whose path relative to it the glob matches, depth
// first in creation order, until it answers false. Each level's text is matched once (hdb_glob.h),
// a subtree that no longer text can match is left, and the walk keeps its own stack.
template <typename F>
void for_each_match(const HDB_INSTANCE_NAME* from, const platform::HDB_GLOB& glob, F&& found) {
  struct LEVEL {
    const std::vector<HDB_INSTANCE_NAME*>* children;
    size_t next;
  };
  const size_t words = glob.state_words();
  std::vector<uint64_t> states(words);  // at [d * words, (d + 1) * words): the state d levels below
  glob.start(states.data());
  std::vector<LEVEL> stack{{&from->get_children(), 0}};
  // With the glob "core|*", a child "io" kills the state at its first character and its subtree is
  // skipped. "core" is not accepted but stays alive, so its children are stacked, and "fifo" below
  // it is accepted after "|" and its leaf.
  while (!stack.empty()) {
    LEVEL& level = stack.back();
    if (level.next == level.children->size()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before anything is pushed, because push_back below may move the stack and
    // leave `level` dangling.
    HDB_INSTANCE_NAME* child = (*level.children)[level.next++];
    const size_t depth = stack.size();
    // The resize may move the buffer, so the state pointer is taken after it. Siblings overwrite
    // the same slot; the parent's state one slot lower stays intact for them.
    states.resize((depth + 1) * words);
    uint64_t* state = &states[depth * words];
    std::copy_n(&states[(depth - 1) * words], words, state);
    // Direct children get no bar, since paths are relative to `from`.
    if (depth > 1) glob.advance(state, "|");
    glob.advance(state, child->get_name());
    if (glob.is_dead(state)) continue;
    if (glob.accepts(state) && !found(child)) return;
    if (!child->get_children().empty()) stack.push_back({&child->get_children(), 0});
  }
}

// A parent at the depth limit is refused, as its child would lie one level too deep.
bool can_parent(const HDB_INSTANCE_NAME* parent) {
  return parent != nullptr && !parent->is_wildcard() && parent->get_depth() < k_hdb_max_name_depth;
}

}  // namespace

const std::vector<HDB_OPTION*> HDB_OPTION_INTERFACE::k_no_options;

namespace {
const std::vector<HDB_INSTANCE_NAME*> k_no_names;
const std::string k_no_text;
}  // namespace

HDB_INSTANCE_NAME::EXTRA& HDB_INSTANCE_NAME::extra() {
  if (!m_extra) m_extra = std::make_unique<EXTRA>();
  return *m_extra;
}

const std::vector<HDB_INSTANCE_NAME*>& HDB_INSTANCE_NAME::get_children() const {
  return m_extra ? m_extra->children : k_no_names;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::get_child(std::string_view leaf) const {
  if (m_wildcard || !m_extra || m_extra->children.empty()) return nullptr;
  return m_namespace->find_child(this, leaf);
}

void HDB_INSTANCE_NAME::get_relative_path(std::string* out) const {
  out->clear();
  if (m_wildcard) {
    *out = m_leaf;
    return;
  }
  if (m_parent == nullptr) return;
  size_t size = 0;
  // Each level counts its leaf and one bar, one bar too many: core|fifo gives 10 and is resized to
  // 9. The root returned above, so size is never 0 here and size - 1 cannot wrap.
  for (const HDB_INSTANCE_NAME* n = this; n->m_parent != nullptr; n = n->m_parent) size += n->m_leaf.size() + 1;
  out->resize(size - 1);
  // Filled from the end: the leaf last, each parent before it.
  size_t at = size - 1;
  for (const HDB_INSTANCE_NAME* n = this; n->m_parent != nullptr; n = n->m_parent) {
    at -= n->m_leaf.size();
    n->m_leaf.copy(out->data() + at, n->m_leaf.size());
    // For core|fifo, "fifo" lands at 5, the bar at 4 and "core" at 0, where no further bar is due.
    if (at != 0) (*out)[--at] = '|';
  }
}

std::string HDB_INSTANCE_NAME::get_relative_path() const {
  std::string path;
  get_relative_path(&path);
  return path;
}

// For "core" of entity "cpu" under the root "top", the formats give "core", "top|core" and
// "top|cpu:core". The root and wildcard names give their own leaf in every format, whereas
// get_relative_path leaves the root's text empty.
void HDB_INSTANCE_NAME::get_short_hpath(std::string* out, HDB_HPATH_FORMAT_TYPE format) const {
  KORVAN_ASSERT_MODULE(format == HDB_HPATH_SHORT || format == HDB_HPATH_FULL || format == HDB_HPATH_ENTITY,
                       "HDB");
  out->clear();
  if (m_wildcard || m_parent == nullptr) {
    *out = m_leaf;
    return;
  }
  if (format == HDB_HPATH_SHORT) {
    get_relative_path(out);
    return;
  }
  const HDB_INSTANCE_NAME* root = m_namespace->get_rooted_at();
  if (format == HDB_HPATH_FULL) {
    get_relative_path(out);
    out->insert(0, root->m_leaf + '|');
    return;
  }
  *out = root->m_leaf;
  // Collected from the name upwards and read backwards, so levels come out top first; the root is
  // already written and not in the chain.
  std::vector<const HDB_INSTANCE_NAME*> chain;
  for (const HDB_INSTANCE_NAME* n = this; n->m_parent != nullptr; n = n->m_parent) chain.push_back(n);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    *out += '|';
    if (!(*it)->get_entity().empty()) {
      *out += (*it)->get_entity();
      *out += ':';
    }
    *out += (*it)->m_leaf;
  }
}

std::string HDB_INSTANCE_NAME::get_short_hpath(HDB_HPATH_FORMAT_TYPE format) const {
  std::string out;
  get_short_hpath(&out, format);
  return out;
}

std::string HDB_INSTANCE_NAME::get_hierarchy_path() const {
  return get_short_hpath(HDB_HPATH_ENTITY);
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::create_name(HDB_INSTANCE_NAME* parent, const std::string& name,
                                                  HDB_INSTANCE_NAME_FLAG flags) {
  if (!can_parent(parent) || !hdb_is_name_leaf(name)) return nullptr;
  return parent->m_namespace->adopt_name(parent, name, flags);
}

// On a clash without make_unique the existing name is returned as it is, its flags not updated.
// *renamed becomes true only when a suffix was added, and null is returned for an unfit parent or
// leaf.
HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::create_synthesized_name(HDB_INSTANCE_NAME* parent,
                                                              const std::string& name, bool make_unique,
                                                              bool registered, bool* renamed) {
  if (renamed != nullptr) *renamed = false;
  if (!can_parent(parent) || !hdb_is_name_leaf(name)) return nullptr;
  const unsigned bits = HDB_INAME_SYNTHESIZED | (registered ? HDB_INAME_REGISTERED : 0u);
  HDB_INSTANCE_NAME* existing = parent->get_child(name);
  if (existing == nullptr) return parent->m_namespace->adopt_name(parent, name, HDB_INSTANCE_NAME_FLAG(bits));
  if (!make_unique) return existing;
  // Counting on from the last suffix handed out keeps many clashes on one base linear.
  unsigned& next = parent->extra().next_unique[name];
  std::string candidate;
  do {
    // The first clash on "reg" tries "reg~1", the next "reg~2"; a suffixed name that already
    // exists is stepped over.
    candidate = name + "~" + std::to_string(++next);
  } while (parent->get_child(candidate) != nullptr);
  if (renamed != nullptr) *renamed = true;
  return parent->m_namespace->adopt_name(parent, candidate, HDB_INSTANCE_NAME_FLAG(bits));
}

// Without wildcards the text is unescaped first, so "q\*" looks up the name q*. With them, the
// first match wins: depth first in creation order, or among the direct children by leaf alone.
HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::find_in_descendants(const std::string& path, bool use_wildcards,
                                                          HDB_SCOPE_ENUM scope) const {
  if (m_wildcard || path.empty()) return nullptr;
  if (!use_wildcards) {
    const std::string plain = platform::hdb_unescape_name(path);
    if (scope == HDB_SCOPE_CHILDREN) return get_child(plain);
    return m_namespace->find_below(this, plain);
  }
  const platform::HDB_GLOB glob(path);
  if (scope == HDB_SCOPE_CHILDREN) {
    for (HDB_INSTANCE_NAME* child : get_children()) {
      if (glob.matches(child->m_leaf)) return child;
    }
    return nullptr;
  }
  HDB_INSTANCE_NAME* found = nullptr;
  for_each_match(this, glob, [&](HDB_INSTANCE_NAME* n) {
    found = n;
    return false;
  });
  return found;
}

// Parents come before their descendants in the result. An empty pattern matches only an empty
// text.
std::vector<HDB_INSTANCE_NAME*> HDB_INSTANCE_NAME::find_all_in_descendants(const std::string& pattern,
                                                                           HDB_SCOPE_ENUM scope) const {
  std::vector<HDB_INSTANCE_NAME*> found;
  if (m_wildcard) return found;
  const platform::HDB_GLOB glob(pattern);
  if (scope == HDB_SCOPE_CHILDREN) {
    for (HDB_INSTANCE_NAME* child : get_children()) {
      if (glob.matches(child->m_leaf)) found.push_back(child);
    }
    return found;
  }
  for_each_match(this, glob, [&](HDB_INSTANCE_NAME* n) {
    found.push_back(n);
    return true;
  });
  return found;
}

const std::string& HDB_INSTANCE_NAME::get_entity() const { return m_extra ? m_extra->entity : k_no_text; }
const std::string& HDB_INSTANCE_NAME::get_library() const { return m_extra ? m_extra->library : k_no_text; }
const std::string& HDB_INSTANCE_NAME::get_source_file() const {
  return m_extra ? m_extra->source_file : k_no_text;
}
int HDB_INSTANCE_NAME::get_source_line() const { return m_extra ? m_extra->source_line : 0; }
HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::get_group() const { return m_extra ? m_extra->group : nullptr; }
const HDB_IP_RECORD* HDB_INSTANCE_NAME::get_ip_record() const {
  return m_extra ? m_extra->ip.get() : nullptr;
}

// Replaces the owned record, so a pointer got earlier from get_ip_record() is no longer valid.
void HDB_INSTANCE_NAME::set_ip_record(const HDB_IP_RECORD& record) {
  extra().ip = std::make_unique<HDB_IP_RECORD>(record);
}

const std::vector<HDB_INSTANCE_NAME*>& HDB_INSTANCE_NAME::get_group_members() const {
  return m_extra ? m_extra->members : k_no_names;
}

void HDB_INSTANCE_NAME::set_entity(const std::string& entity, const std::string& library) {
  // Clearing a name that has no block needs no block. Otherwise both texts are replaced, so an
  // empty library erases the old one.
  if (entity.empty() && library.empty() && !m_extra) return;
  extra().entity = entity;
  extra().library = library;
}

void HDB_INSTANCE_NAME::set_source_location(const std::string& file, int line) {
  if (file.empty() && line <= 0 && !m_extra) return;
  extra().source_file = file;
  extra().source_line = line < 0 ? 0 : line;
}

bool HDB_INSTANCE_NAME::set_group(HDB_INSTANCE_NAME* group) {
  if (group == this || m_wildcard) return false;
  if (group != nullptr && (group->m_namespace != m_namespace || group->m_wildcard)) return false;
  // Membership is kept on both sides: the name leaves its old group's list before joining the new
  // one. Setting the same group again therefore moves it to the end of that list.
  if (HDB_INSTANCE_NAME* old = get_group()) {
    auto& members = old->m_extra->members;
    members.erase(std::find(members.begin(), members.end(), this));
  }
  if (group == nullptr && !m_extra) return true;
  extra().group = group;
  if (group != nullptr) group->extra().members.push_back(this);
  return true;
}

// Option lookups climb from a name through its ancestors, and from the root to the name space; a
// wildcard name has nothing above it.
const HDB_OPTION_INTERFACE* HDB_INSTANCE_NAME::get_option_parent() const {
  if (m_wildcard) return nullptr;
  if (m_parent != nullptr) return m_parent;
  return m_namespace;
}
