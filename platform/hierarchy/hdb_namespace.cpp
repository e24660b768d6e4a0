// Name spaces and the name manager: names by id and path, assignments, sections, and the upkeep of
// the options that assignments set on names.
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_netlist_names.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "platform/hierarchy/hdb_glob.h"
#include "platform/hierarchy/hdb_hut.h"
#include "platform/messages/msg_internal_error.h"

namespace {

// The process-wide current manager. It is held as a plain pointer, not owned: whoever sets a
// manager here keeps it alive, and the destructor of HDB_NAME_MGR takes its own pointer out again.
std::atomic<HDB_NAME_MGR*> g_current_mgr{nullptr};

// The test goes through unsigned char because a plain char may be signed: the byte 0xC3 of a UTF-8
// letter would be negative there and count as below 0x20. Bytes from 0x80 up pass, 0x7f is
// refused, and a tab passes, so callers that want no tab must test for it themselves.
bool has_control_character(const std::string& text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7f) return true;
  }
  return false;
}

// A target or source names a path of the tree: levels separated by "|", none of them empty. (Its
// control characters are refused apart, a tab aside.)
bool has_empty_level(const std::string& path) {
  // Just the two faults about emptiness count here. A path that is too deep passes and stays
  // harmless: adopt_name makes no name that deep, so the assignment finds nothing to bind to.
  const HDB_NAME_PATH_FAULT fault = hdb_name_path_fault({path});
  return fault == HDB_NAME_PATH_FAULT::EMPTY || fault == HDB_NAME_PATH_FAULT::EMPTY_LEVEL;
}

// Takes out the first entry equal to `item` and keeps the order of the rest, which the option and
// assignment lists rely on. An item that is not in the list changes nothing.
template <typename T>
void erase_one(std::vector<T*>& list, const T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

HDB_NAME_MGR* hdb_get_current_name_mgr() {
  return g_current_mgr.load(std::memory_order_acquire);
}

namespace platform {

// Returns the manager that was current before, so that a caller can put it back, as
// HDB_SCOPED_CAP_INSTANCE does.
HDB_NAME_MGR* hdb_set_current_name_mgr(HDB_NAME_MGR* mgr) {
  return g_current_mgr.exchange(mgr);
}

// Makes `ns` the cap instance of its manager and that manager the current one until the object
// goes. Both earlier values are kept, so scopes may nest if they end in the reverse order of their
// making. The manager has to outlive the scope, as the destructor writes to it.
HDB_SCOPED_CAP_INSTANCE::HDB_SCOPED_CAP_INSTANCE(HDB_NAMESPACE* ns) {
  // With a null name space nothing is changed, and the destructor takes the null m_mgr as the sign
  // that there is nothing to restore.
  if (ns == nullptr) return;
  m_mgr = ns->get_name_mgr();
  m_previous_cap = m_mgr->get_cap_inst();
  m_mgr->set_cap_inst(ns);
  m_previous_current = hdb_set_current_name_mgr(m_mgr);
}

HDB_SCOPED_CAP_INSTANCE::~HDB_SCOPED_CAP_INSTANCE() {
  if (m_mgr == nullptr) return;
  hdb_set_current_name_mgr(m_previous_current);
  m_mgr->set_cap_inst(m_previous_cap);
}

// Checks stop at the first failure, whose text goes to `why` and whose field name goes to `field`;
// either may be null. Nothing is changed on success. add_assignment and set_assignment_value both
// rely on this check before they touch any state.
bool hdb_check_assignment_fields(const HDB_ASSIGNMENT_FIELDS& fields, std::string* why, std::string* field) {
  auto refuse = [&](const char* where, std::string what) {
    if (why != nullptr) *why = std::move(what);
    if (field != nullptr) *field = where;
    return false;
  };
  // A variable id takes precedence: when one is given, the name is not looked at. Otherwise the
  // name is looked up, and a word that names no known variable is still accepted; such an
  // assignment is kept, but bind() makes no option of it.
  ACF_VARIABLE_TYPE_ENUM variable = fields.variable;
  if (variable != ACF_VARIABLE_NONE) {
    if (!acf_is_known_variable(variable)) {
      return refuse("variable", "unknown variable id " + std::to_string(static_cast<int>(variable)));
    }
  } else {
    if (fields.variable_name.empty()) return refuse("variable", "missing variable name");
    if (has_control_character(fields.variable_name) ||
        fields.variable_name.find_first_of(" \t") != std::string::npos) {
      return refuse("variable", "a variable name is one word without control characters");
    }
    variable = acf_find_variable(fields.variable_name);
  }
  if (has_control_character(fields.value)) return refuse("value", "the value holds a control character");
  if (has_control_character(fields.target)) return refuse("target", "the target holds a control character");
  if (has_control_character(fields.source)) return refuse("source", "the source holds a control character");
  if (has_control_character(fields.entity)) return refuse("entity", "the entity holds a control character");
  if (has_control_character(fields.section_name))
    return refuse("section", "the section name holds a control character");
  if (!fields.source.empty() && fields.target.empty()) return refuse("source", "a source needs a target");
  // Patterns skip the level check because their text is matched as a glob and is not looked up
  // level by level. A plain target is unescaped first, so that the check sees the same text that
  // add_assignment stores as m_target_name.
  if (!fields.target.empty() && !hdb_is_wildcard_text(fields.target) &&
      has_empty_level(hdb_unescape_name(fields.target))) {
    return refuse("target", "the target '" + fields.target + "' has an empty level");
  }
  if (!fields.source.empty() && !hdb_is_wildcard_text(fields.source) &&
      has_empty_level(hdb_unescape_name(fields.source))) {
    return refuse("source", "the source '" + fields.source + "' has an empty level");
  }
  // Without a kind the assignment belongs to the root section, which has no name, so a name alone
  // could not be placed. A kind without a name is accepted.
  if (fields.section_kind == ACF_SECTION_NONE) {
    if (!fields.section_name.empty()) return refuse("section", "a section name needs a section kind");
  } else if (acf_section_type_to_string(fields.section_kind) == nullptr) {
    return refuse("section", "unknown section kind " + std::to_string(static_cast<int>(fields.section_kind)));
  }
  const ACF_VALUE_TYPE_ENUM kind = acf_get_value_type(variable);
  // An enumerated value this build does not know is kept; it only makes no option.
  std::string expected;
  if (kind != ACF_VALUE_ENUM && !acf_check_value(kind, fields.value, &expected)) {
    return refuse("value", "'" + fields.value + "' is not a value of " + acf_value_type_to_string(kind) +
                               " variable " + acf_variable_type_to_string(variable) + " (expected " +
                               expected + ")");
  }
  return true;
}

}  // namespace platform

// ---------------------------------------------------------------------------------------------------
// HDB_NAME_MGR

HDB_NAME_MGR::HDB_NAME_MGR() {
  m_names.push_back(nullptr);  // id 0 is no name
  platform::hdb_install_hut_hooks();
  platform::hdb_install_netlist_name_ops();
}

HDB_NAME_MGR::~HDB_NAME_MGR() {
  if (hdb_get_current_name_mgr() == this) platform::hdb_set_current_name_mgr(nullptr);
}

// Hands out the next slot of the newest block and gives it the next id. Full blocks are left where
// they are and new ones are added, so the address of a name does not change as more are made.
// Since entry 0 of m_names is the null entry, the first name finds a size of 2 after its push and
// gets id 1.
HDB_INSTANCE_NAME* HDB_NAME_MGR::new_name() {
  if (m_block_used == m_block_size) {
    // Block sizes start at kFirstBlockNames and double up to kBlockNames, so a small design takes
    // little memory and a large one needs few allocations.
    m_block_size = m_blocks.empty() ? kFirstBlockNames : std::min(2 * m_block_size, kBlockNames);
    // A named block rather than a temporary in the push_back: there GCC 12 at -O3 takes the emptied
    // temporary's destructor for a use of the block after delete[] (-Wuse-after-free). (The names'
    // constructor is private to this class, so make_unique cannot make them.)
    std::unique_ptr<HDB_INSTANCE_NAME[]> block(new HDB_INSTANCE_NAME[m_block_size]);
    m_blocks.push_back(std::move(block));
    m_block_used = 0;
  }
  HDB_INSTANCE_NAME* name = &m_blocks.back()[m_block_used++];
  m_names.push_back(name);
  name->m_id = static_cast<unsigned>(m_names.size() - 1);
  return name;
}

// The root name follows the rules of a leaf text. The tab needs its own test, since
// has_control_character lets it pass. Null is returned for a refused name; the first name space
// made while there is no cap instance becomes it.
HDB_NAMESPACE* HDB_NAME_MGR::create_namespace(const std::string& root_name) {
  if (root_name.empty() || root_name.find('|') != std::string::npos || has_control_character(root_name) ||
      root_name.find('\t') != std::string::npos) {
    return nullptr;
  }
  m_namespaces.push_back(std::unique_ptr<HDB_NAMESPACE>(new HDB_NAMESPACE(this, root_name)));
  HDB_NAMESPACE* ns = m_namespaces.back().get();
  if (m_cap_inst == nullptr) m_cap_inst = ns;
  return ns;
}

// Null clears the cap instance. A name space of another manager is refused and leaves the current
// choice as it was.
bool HDB_NAME_MGR::set_cap_inst(HDB_NAMESPACE* ns) {
  if (ns != nullptr && ns->m_mgr != this) return false;
  m_cap_inst = ns;
  return true;
}

// Id 0 and ids not given out yet both answer null. Wildcard names take ids from the same row, so
// an id may also lead to one of them.
HDB_INSTANCE_NAME* HDB_NAME_MGR::get_instance_name(unsigned id) const {
  return id < m_names.size() ? m_names[id] : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// HDB_NAMESPACE: names

HDB_NAMESPACE::HDB_NAMESPACE(HDB_NAME_MGR* mgr, const std::string& root_name)
    : m_mgr(mgr), m_root_section(new HDB_CHIP(this)) {
  // The root is made here directly and not through adopt_name: it is in no child table and
  // on_name_created does not run for it. Its depth stays 0 and its parent null, which is what
  // is_root() tests.
  m_root = mgr->new_name();
  m_root->m_leaf = root_name;
  m_root->m_namespace = this;
}

HDB_NAMESPACE::~HDB_NAMESPACE() = default;

namespace {
// The status word has 32 bits, so statuses run from 0 to 31. Shifting a 32-bit value by 32 or more
// is undefined, hence the range tests in both methods below.
constexpr int k_compile_statuses = 32;
}  // namespace

// Status 3, for example, is the mask 0x8. A status out of range is ignored here and reads as false
// in test_compile_status.
void HDB_NAMESPACE::set_compile_status(int status, bool on) {
  if (status < 0 || status >= k_compile_statuses) return;
  const std::uint32_t bit = std::uint32_t{1} << status;
  m_compile_status = on ? (m_compile_status | bit) : (m_compile_status & ~bit);
}

bool HDB_NAMESPACE::test_compile_status(int status) const {
  if (status < 0 || status >= k_compile_statuses) return false;
  return (m_compile_status >> status & 1u) != 0;
}

// ---------------------------------------------------------------------------------------------------
// HDB_NAMESPACE: source files

namespace {

// The line end keeps the number and the name apart: type 1 with name "2x" gives "1\n2x" and type
// 12 with name "x" gives "12\nx", where plain joining would make both "12x".
std::string source_file_key(HDB_SOURCE_FILE::TYPE type, const std::string& name) {
  return std::to_string(static_cast<int>(type)) + '\n' + name;  // names hold no line end
}

}  // namespace

// Adding a file that is already there under the same type returns the existing object, and the
// same name under another type is a different file. Null means that the type or the name was
// refused.
HDB_SOURCE_FILE* HDB_NAMESPACE::add_source_file(HDB_SOURCE_FILE::TYPE type, const std::string& name) {
  if (!platform::hdb_is_source_file_type(static_cast<int>(type)) ||
      !platform::hdb_is_valid_source_file_name(name)) {
    return nullptr;
  }
  // One lookup serves both cases: the null put in for a new key is replaced below once the object
  // exists.
  auto [it, fresh] = m_source_file_by_key.try_emplace(source_file_key(type, name), nullptr);
  if (!fresh) return it->second;
  m_source_files.push_back(std::unique_ptr<HDB_SOURCE_FILE>(new HDB_SOURCE_FILE(type, name)));
  it->second = m_source_files.back().get();
  m_source_file_order.push_back(it->second);
  return it->second;
}

HDB_SOURCE_FILE* HDB_NAMESPACE::find_source_file(HDB_SOURCE_FILE::TYPE type, const std::string& name) const {
  auto it = m_source_file_by_key.find(source_file_key(type, name));
  return it == m_source_file_by_key.end() ? nullptr : it->second;
}

// Ids are shared by the name spaces of one manager, so an id that exists may belong to another of
// them; that answers null here.
HDB_INSTANCE_NAME* HDB_NAMESPACE::get_instance_name(unsigned id) const {
  HDB_INSTANCE_NAME* name = m_mgr->get_instance_name(id);
  return name != nullptr && name->m_namespace == this ? name : nullptr;
}

// An empty path gives the root itself, which is why callers that look for a name below the root
// compare the result with m_root.
HDB_INSTANCE_NAME* HDB_NAMESPACE::find_name(std::string_view relative_path) const {
  return find_below(m_root, relative_path);
}

namespace {

// The parent id is mixed in so that a leaf used under many parents, such as "q", does not pile up
// in one run of slots. The hash depends on id, parent and leaf, which therefore have to stay fixed
// once a name is in the table.
size_t child_hash(const HDB_INSTANCE_NAME* parent, std::string_view leaf) {
  return std::hash<std::string_view>{}(leaf) ^ (size_t{parent->get_id()} * 0x9E3779B97F4A7C15u);
}

}  // namespace

// Open addressing with linear probing. An empty slot ends the search, which is right because names
// are not taken out of the table, and one is always met because adopt_name keeps the table at most
// half full.
HDB_INSTANCE_NAME* HDB_NAMESPACE::find_child(const HDB_INSTANCE_NAME* parent, std::string_view leaf) const {
  if (m_child_table.empty()) return nullptr;
  const size_t mask = m_child_table.size() - 1;
  // The table size is a power of two, so the mask wraps the index: in a table of 1024 slots, 1023
  // is followed by (1023 + 1) & 1023 = 0.
  for (size_t i = child_hash(parent, leaf) & mask;; i = (i + 1) & mask) {
    HDB_INSTANCE_NAME* slot = m_child_table[i];
    if (slot == nullptr) return nullptr;
    if (slot->m_parent == parent && slot->m_leaf == leaf) return slot;
  }
}

// Sizes go 1024, 2048, 4096 and so on; a size that is no power of two would break the masks. The
// names are placed again without comparing them, as they are known to be distinct.
void HDB_NAMESPACE::grow_child_table() {
  std::vector<HDB_INSTANCE_NAME*> old(std::max<size_t>(1024, 2 * m_child_table.size()), nullptr);
  old.swap(m_child_table);
  const size_t mask = m_child_table.size() - 1;
  for (HDB_INSTANCE_NAME* name : old) {
    if (name == nullptr) continue;
    size_t i = child_hash(name->m_parent, name->m_leaf) & mask;
    while (m_child_table[i] != nullptr) i = (i + 1) & mask;
    m_child_table[i] = name;
  }
}

// For "core|fifo" the first bar is at 4, giving "core", and the next round starts at 5 and takes
// the rest, "fifo". An empty level ("a||b", "|a", "a|") or a missing one ends the walk with null.
HDB_INSTANCE_NAME* HDB_NAMESPACE::find_below(const HDB_INSTANCE_NAME* from, std::string_view path) const {
  if (path.empty()) return const_cast<HDB_INSTANCE_NAME*>(from);
  const HDB_INSTANCE_NAME* at = from;
  for (size_t start = 0;;) {
    const size_t bar = path.find('|', start);
    const std::string_view leaf = path.substr(start, bar == std::string_view::npos ? bar : bar - start);
    at = leaf.empty() ? nullptr : find_child(at, leaf);
    if (at == nullptr || bar == std::string_view::npos) return const_cast<HDB_INSTANCE_NAME*>(at);
    start = bar + 1;
  }
}

// Finds or makes each level of `path` below `from` and returns the last one. Null comes back for a
// wildcard start, a start in another name space or an empty path. The depth is tested before
// anything is made: "a|b|c" below the root has two bars, so it needs 0 + 2 + 1 = 3 levels.
HDB_INSTANCE_NAME* HDB_NAMESPACE::make_path(HDB_INSTANCE_NAME* from, std::string_view path) {
  if (from == nullptr || from->m_wildcard || from->m_namespace != this || path.empty()) return nullptr;
  // A path too deep makes no level of it (as one with an empty level makes none past it).
  if (from->m_depth + static_cast<size_t>(std::count(path.begin(), path.end(), '|')) + 1 > k_hdb_max_name_depth) {
    return nullptr;
  }
  HDB_INSTANCE_NAME* at = from;
  std::string_view leaf = path;
  if (const size_t bar = path.rfind('|'); bar != std::string_view::npos) {
    const std::string_view prefix = path.substr(0, bar);
    leaf = path.substr(bar + 1);
    // Names of one level usually follow each other: their common levels are looked up once.
    if (from == m_last_from && m_last_prefix_name != nullptr && prefix == m_last_prefix) {
      at = m_last_prefix_name;
    } else {
      for (size_t start = 0;;) {
        const size_t next = prefix.find('|', start);
        const std::string_view level =
            prefix.substr(start, next == std::string_view::npos ? next : next - start);
        // Levels made before a refused one stay in the tree.
        if (!hdb_is_name_leaf(level)) return nullptr;
        at = adopt_name(at, level, HDB_INSTANCE_NAME_FLAG());
        if (next == std::string_view::npos) break;
        start = next + 1;
      }
      // The prefix is remembered only after its levels have all been made, so a failure leaves the
      // earlier entry in place. The entry cannot go stale, because names are neither removed nor
      // renamed.
      m_last_from = from;
      m_last_prefix.assign(prefix);
      m_last_prefix_name = at;
    }
  }
  // The leaf is checked last, after the levels above it exist; a refused leaf returns null and
  // leaves those levels in the tree.
  if (!hdb_is_name_leaf(leaf)) return nullptr;
  return adopt_name(at, leaf, HDB_INSTANCE_NAME_FLAG());
}

// Between begin and end, new names get no options from wildcard targets, so that one walk at the
// end replaces a glob test per name and pattern. Options of plain targets and sources are still
// made at once. Batches may nest; the outermost one sets the first id.
void HDB_NAMESPACE::begin_name_batch() {
  if (m_batch_depth++ == 0) m_batch_first_id = m_mgr->get_max_id();
}

void HDB_NAMESPACE::end_name_batch() {
  KORVAN_ASSERT_MODULE(m_batch_depth > 0, "HDB");
  if (--m_batch_depth != 0) return;
  // Names below this id have their wildcard options already, whether from bind() or from before
  // the batch. Binding starts at the id, so that no name gets the same option twice.
  const unsigned first = m_batch_first_id;
  m_batch_first_id = 0;
  if (first >= m_mgr->get_max_id()) return;
  bind_wildcards(m_wildcard_targets, first, ~0u);
}

// One name per pattern text, shared by the assignments that use it as their source. It has an id
// but no parent and is in no child table, so searches by path do not reach it.
HDB_INSTANCE_NAME* HDB_NAMESPACE::get_wildcard_name(const std::string& pattern) {
  auto it = m_wildcard_names.find(pattern);
  if (it != m_wildcard_names.end()) return it->second;
  HDB_INSTANCE_NAME* name = m_mgr->new_name();
  name->m_wildcard = true;
  name->m_leaf = pattern;
  name->m_namespace = this;
  m_wildcard_names.emplace(pattern, name);
  return name;
}

// Finds or makes the child `leaf`. The text is not checked here: callers test it first with
// hdb_is_name_leaf or an equal rule. An existing child keeps its flags and gains those in `flags`.
// Null is returned only for a parent that is already at the greatest depth.
HDB_INSTANCE_NAME* HDB_NAMESPACE::adopt_name(HDB_INSTANCE_NAME* parent, std::string_view leaf,
                                             HDB_INSTANCE_NAME_FLAG flags) {
  if (parent->m_depth >= k_hdb_max_name_depth) return nullptr;
  // One probe finds the existing child or the free slot the new one takes (the table grows first,
  // so that the slot stays free).
  if (2 * (m_child_count + 1) > m_child_table.size()) grow_child_table();
  // The table is kept at most half full: 1024 slots hold 512 names, and with 512 present the next
  // call doubles the table. The mask is read after that growth, as it would otherwise belong to
  // the old size.
  const size_t mask = m_child_table.size() - 1;
  size_t i = child_hash(parent, leaf) & mask;
  for (; m_child_table[i] != nullptr; i = (i + 1) & mask) {
    HDB_INSTANCE_NAME* existing = m_child_table[i];
    if (existing->m_parent == parent && existing->m_leaf == leaf) {
      existing->m_flag.set_flag(flags.get_bits(), true);
      return existing;
    }
  }
  HDB_INSTANCE_NAME* name = m_mgr->new_name();
  name->m_leaf.assign(leaf);
  name->m_parent = parent;
  name->m_namespace = this;
  name->m_flag = flags;
  name->m_depth = parent->m_depth + 1;
  parent->extra().children.push_back(name);
  // Nothing since the probe has changed the table, so slot i is still the free one found above.
  m_child_table[i] = name;
  ++m_child_count;
  m_names.push_back(name);
  // This comes last because it builds the path from the parents and looks names up through the
  // child table; a name not yet entered there could not be found as the source or target of an
  // assignment.
  on_name_created(name);
  return name;
}

// ---------------------------------------------------------------------------------------------------
// HDB_NAMESPACE: assignments

HDB_SECTION* HDB_NAMESPACE::find_section(ACF_SECTION_TYPE_ENUM kind, const std::string& name) const {
  // Without a kind just the empty name has a meaning, the root section; any other text finds
  // nothing.
  if (kind == ACF_SECTION_NONE) return name.empty() ? m_root_section.get() : nullptr;
  return m_root_section->find_section(kind, name);
}

// New sections are placed directly below the root section, and later assignments with the same
// kind and name share them.
HDB_SECTION* HDB_NAMESPACE::section_for(ACF_SECTION_TYPE_ENUM kind, const std::string& name) {
  if (HDB_SECTION* existing = find_section(kind, name)) return existing;
  auto section = std::make_unique<HDB_SECTION>();
  section->m_kind = kind;
  section->m_name = name;
  section->m_parent = m_root_section.get();
  m_root_section->m_children.push_back(std::move(section));
  return m_root_section->m_children.back().get();
}

// Stores a checked assignment, enters it in the indexes and makes its options. A target or source
// that names nothing yet is no error: the assignment stays without options until on_name_created
// sees the name.
HDB_ASSIGNMENT* HDB_NAMESPACE::add_assignment(const HDB_ASSIGNMENT_FIELDS& fields, std::string* error) {
  std::string why;
  if (!platform::hdb_check_assignment_fields(fields, &why, nullptr)) {
    if (error != nullptr) *error = why;
    return nullptr;
  }
  auto owned = std::unique_ptr<HDB_ASSIGNMENT>(new HDB_ASSIGNMENT());
  HDB_ASSIGNMENT* a = owned.get();
  // Serials grow with each assignment. add_option sorts by them, so an option made late still
  // takes its place by the age of its assignment.
  a->m_serial = m_next_serial++;
  a->m_variable = fields.variable != ACF_VARIABLE_NONE ? fields.variable
                                                       : platform::acf_find_variable(fields.variable_name);
  // A known variable is stored under its standard spelling, an unknown one under the word given.
  a->m_variable_name =
      a->m_variable != ACF_VARIABLE_NONE ? acf_variable_type_to_string(a->m_variable) : fields.variable_name;
  a->m_value = fields.value;
  a->m_target = fields.target;
  a->m_source = fields.source;
  a->m_entity = fields.entity;
  // Exactly one of glob and name is set for a target, and the code below tells patterns from plain
  // paths by whether the glob exists. The source follows the same rule.
  if (!a->m_target.empty()) {
    if (platform::hdb_is_wildcard_text(a->m_target)) {
      a->m_target_glob = std::make_unique<platform::HDB_GLOB>(a->m_target);
    } else {
      a->m_target_name = platform::hdb_unescape_name(a->m_target);
    }
  }
  if (!a->m_source.empty()) {
    if (platform::hdb_is_wildcard_text(a->m_source)) {
      a->m_source_glob = std::make_unique<platform::HDB_GLOB>(a->m_source);
    } else {
      a->m_source_name = platform::hdb_unescape_name(a->m_source);
    }
  }
  // The section has to be set before index_assignment, which lists the assignment in it, and
  // before bind, which makes global options only for the root section.
  a->m_section = section_for(fields.section_kind, fields.section_name);
  a->m_namespace = this;
  m_assignments.push_back(std::move(owned));
  m_position.emplace(a, std::prev(m_assignments.end()));
  index_assignment(a);
  bind(a);
  return a;
}

// An assignment that is not in this name space is refused with false. Options and index entries go
// first, while the object is alive; erasing it from m_assignments destroys it, so the pointer must
// not be used afterwards.
bool HDB_NAMESPACE::remove_assignment(HDB_ASSIGNMENT* assignment) {
  auto pos = m_position.find(assignment);
  if (pos == m_position.end()) return false;
  unbind(assignment);
  unindex_assignment(assignment);
  // Comments and kept lines before the assignment stay where they were: before what follows it.
  auto next = std::next(pos->second);
  if (next != m_assignments.end()) {
    (*next)->m_leading_lines.insert(0, assignment->m_leading_lines);
  } else {
    m_trailing_lines.insert(0, assignment->m_leading_lines);
  }
  m_assignments.erase(pos->second);
  m_position.erase(pos);
  return true;
}

// Stops at the first assignment that is refused and returns how many were added before it; those
// stay and are bound. Patterns are collected meanwhile, so the tree is walked once for the whole
// list.
size_t HDB_NAMESPACE::add_assignments(const std::vector<HDB_ASSIGNMENT_FIELDS>& list, std::string* error) {
  KORVAN_ASSERT_MODULE(!m_defer_wildcards, "HDB");
  m_defer_wildcards = true;
  size_t added = 0;
  for (const HDB_ASSIGNMENT_FIELDS& fields : list) {
    if (add_assignment(fields, error) == nullptr) break;
    ++added;
  }
  m_defer_wildcards = false;
  std::vector<HDB_ASSIGNMENT*> deferred;
  deferred.swap(m_deferred_wildcards);
  // Names of an open name batch get theirs when it ends.
  bind_wildcards(deferred, 0, m_batch_depth != 0 ? m_batch_first_id : ~0u);
  return added;
}

// Copies the options that were set on a name by its plain path onto each of its duplicates, as new
// assignments with the duplicate's path as target. Pattern options are left out: those belong to
// whatever names the pattern matches. A null `variables` copies each variable. Pairs with a null,
// with a name of another name space or with a wildcard duplicate are skipped.
size_t HDB_NAMESPACE::mk_options_for_duplicated_names(
    const std::multimap<HDB_INSTANCE_NAME*, HDB_INSTANCE_NAME*>& pairs,
    const std::vector<ACF_VARIABLE_TYPE_ENUM>* variables) {
  // The copies are collected before any is added. Adding changes the option lists being read, and
  // with the pairs a to b and b to c, the options that b gets from a would otherwise be passed on
  // to c as well.
  std::vector<HDB_ASSIGNMENT_FIELDS> copies;
  for (const auto& [name, duplicate] : pairs) {
    if (name == nullptr || duplicate == nullptr || name->get_namespace() != this ||
        duplicate->get_namespace() != this || duplicate->is_wildcard()) {
      continue;
    }
    const std::string target = duplicate->get_relative_path();
    for (const HDB_OPTION* option : name->get_options()) {
      const HDB_ASSIGNMENT* a = option->get_assignment();
      if (option->is_from_wildcard_target() || option->get_target() != name) continue;
      if (variables != nullptr &&
          std::find(variables->begin(), variables->end(), a->get_acf_type()) == variables->end()) {
        continue;
      }
      HDB_ASSIGNMENT_FIELDS fields;
      fields.variable = a->get_acf_type();
      fields.variable_name = a->get_variable_name();
      fields.value = a->get_value();
      fields.target = target;
      fields.source = a->get_source();
      fields.entity = a->get_entity();
      if (const HDB_SECTION* section = a->get_section();
          section != nullptr && section != m_root_section.get()) {
        fields.section_kind = section->get_kind();
        fields.section_name = section->get_name();
      }
      copies.push_back(std::move(fields));
    }
  }
  if (copies.empty()) return 0;
  std::string error;
  return add_assignments(copies, &error);
}

// Removes in one pass over each index, where a call of remove_assignment per item would search the
// lists again each time. The assignments are destroyed at the very end, as the sweeps before still
// compare their pointers and keys.
size_t HDB_NAMESPACE::remove_assignments(const std::function<bool(const HDB_ASSIGNMENT&)>& which) {
  std::unordered_set<const HDB_ASSIGNMENT*> gone;
  // Comments and kept lines before a removed assignment stay where they were: before what follows.
  std::string carried;
  for (const auto& a : m_assignments) {
    if (which(*a)) {
      gone.insert(a.get());
      unbind(a.get());
      // With A and B removed and C kept, the lines of A and then B are gathered and put before
      // those of C. What is left after the last assignment goes in front of the trailing lines.
      carried += a->m_leading_lines;
    } else if (!carried.empty()) {
      a->m_leading_lines.insert(0, carried);
      carried.clear();
    }
  }
  if (gone.empty()) return 0;
  m_trailing_lines.insert(0, carried);
  const auto is_gone = [&](const HDB_ASSIGNMENT* a) { return gone.count(a) != 0; };
  const auto sweep = [&](std::vector<HDB_ASSIGNMENT*>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), is_gone), list.end());
  };
  std::vector<HDB_SECTION*> sections{m_root_section.get()};
  // The list grows while it is walked, so the loop uses an index; iterators would be invalidated
  // by push_back.
  for (size_t i = 0; i < sections.size(); ++i) {
    sweep(sections[i]->m_assignments);
    for (const auto& child : sections[i]->m_children) sections.push_back(child.get());
  }
  sweep(m_wildcard_targets);
  // Emptied entries are dropped here, so that on_name_created can still take its quick way out
  // once no assignment names a target or source.
  for (auto* index : {&m_by_target_name, &m_by_source_name}) {
    for (auto it = index->begin(); it != index->end();) {
      sweep(it->second);
      it = it->second.empty() ? index->erase(it) : std::next(it);
    }
  }
  for (auto& [variable, list] : m_pt_to_pt_by_variable) sweep(list);
  for (auto it = m_assignments.begin(); it != m_assignments.end();) {
    if (is_gone(it->get())) {
      m_position.erase(it->get());
      it = m_assignments.erase(it);
    } else {
      ++it;
    }
  }
  return gone.size();
}

// A refused value leaves the assignment and its options untouched. Serial and position do not
// change, so the new options take the same places in their lists as the old ones.
bool HDB_NAMESPACE::set_assignment_value(HDB_ASSIGNMENT* assignment, const std::string& value,
                                         std::string* error) {
  if (m_position.find(assignment) == m_position.end()) {
    if (error != nullptr) *error = "the assignment is not one of this name space";
    return false;
  }
  // Variable and value are enough here; target, source, entity and section were checked when the
  // assignment was added and stay the same.
  HDB_ASSIGNMENT_FIELDS fields;
  fields.variable = assignment->m_variable;
  fields.variable_name = assignment->m_variable_name;
  fields.value = value;
  std::string why;
  if (!platform::hdb_check_assignment_fields(fields, &why, nullptr)) {
    if (error != nullptr) *error = why;
    return false;
  }
  unbind(assignment);
  assignment->m_value = value;
  assignment->m_origin_line.reset();
  bind(assignment);
  return true;
}

// The indexes serve later events: the target and source maps and the pattern list tell
// on_name_created what a new name wakes, and the list per variable serves
// get_pt_to_pt_assignments. A pattern source is not in the source map, as it can be resolved at
// any time.
void HDB_NAMESPACE::index_assignment(HDB_ASSIGNMENT* a) {
  a->m_section->m_assignments.push_back(a);
  if (!a->m_target.empty()) {
    if (a->m_target_glob) {
      m_wildcard_targets.push_back(a);
    } else {
      m_by_target_name[a->m_target_name].push_back(a);
    }
  }
  if (!a->m_source.empty()) {
    if (!a->m_source_glob) m_by_source_name[a->m_source_name].push_back(a);
    m_pt_to_pt_by_variable[a->m_variable].push_back(a);
  }
}

// Mirrors index_assignment entry by entry, so the target, source, variable and section have to be
// the same as when the assignment was indexed.
void HDB_NAMESPACE::unindex_assignment(HDB_ASSIGNMENT* a) {
  erase_one(a->m_section->m_assignments, a);
  if (!a->m_target.empty()) {
    if (a->m_target_glob) {
      erase_one(m_wildcard_targets, a);
    } else {
      erase_one(m_by_target_name[a->m_target_name], a);
    }
  }
  if (!a->m_source.empty()) {
    if (!a->m_source_glob) erase_one(m_by_source_name[a->m_source_name], a);
    erase_one(m_pt_to_pt_by_variable[a->m_variable], a);
  }
}

// ---------------------------------------------------------------------------------------------------
// HDB_NAMESPACE: options

bool HDB_NAMESPACE::resolve_source(HDB_ASSIGNMENT* a, HDB_INSTANCE_NAME** source) {
  *source = nullptr;
  // True with a null *source means that the assignment has no source. False means that its source
  // names nothing below the root so far; the caller then makes no option, and on_name_created
  // binds the assignment when the name appears.
  if (a->m_source.empty()) return true;
  if (a->m_source_glob) {
    *source = get_wildcard_name(a->m_source);
    return true;
  }
  HDB_INSTANCE_NAME* name = find_name(a->m_source_name);
  if (name == nullptr || name == m_root) return false;
  *source = name;
  return true;
}

// The assignment owns the option and the target holds a plain pointer to it. No option is made
// when hdb_make_option returns null.
void HDB_NAMESPACE::add_option(HDB_ASSIGNMENT* a, HDB_OPTION_INTERFACE* target, HDB_INSTANCE_NAME* source,
                               bool from_wildcard) {
  std::unique_ptr<HDB_OPTION> option = platform::hdb_make_option(a, target, source, from_wildcard);
  if (!option) return;
  if (!target->m_options) target->m_options = std::make_unique<std::vector<HDB_OPTION*>>();
  auto& list = *target->m_options;
  // Keeps the list in order of serials whatever the order of binding: with options of serials 2
  // and 7 present, one of serial 5 goes in before 7. upper_bound puts it after any of the same
  // serial.
  auto at = std::upper_bound(
      list.begin(), list.end(), a->m_serial,
      [](std::uint64_t serial, const HDB_OPTION* o) { return serial < o->get_assignment()->get_serial(); });
  list.insert(at, option.get());
  a->m_options.push_back(std::move(option));
}

// Makes the options of one assignment from scratch, so it has none when this is called: it is new,
// freshly unbound, or its source did not exist until now. Unknown variables make none.
void HDB_NAMESPACE::bind(HDB_ASSIGNMENT* a) {
  if (a->m_variable == ACF_VARIABLE_NONE) return;
  if (a->m_target.empty()) {
    // Global assignments inside a section are settings of that section, not defaults of the design.
    if (a->m_section == m_root_section.get()) add_option(a, this, nullptr, false);
    return;
  }
  if (a->m_target_glob) {
    if (m_defer_wildcards) {
      m_deferred_wildcards.push_back(a);  // add_assignments binds them all in one walk
      return;
    }
    // Names of an open batch get theirs when it ends.
    bind_wildcards({a}, 0, m_batch_depth != 0 ? m_batch_first_id : ~0u);
    return;
  }
  HDB_INSTANCE_NAME* source = nullptr;
  if (!resolve_source(a, &source)) return;
  // The root takes no options through a target; settings for the whole design are those with an
  // empty target.
  if (HDB_INSTANCE_NAME* name = find_name(a->m_target_name); name != nullptr && name != m_root) {
    add_option(a, name, source, false);
  }
}

// Adds an option of each pattern to the matching names whose id is in [low_id, high_id). The
// limits let an open batch split the work: ids below its first are bound at once and the others at
// its end. The walk goes down from the root, and the root itself is not tested. For "core|st*",
// the pattern enters at "core", and its child "stage" then completes a match.
void HDB_NAMESPACE::bind_wildcards(const std::vector<HDB_ASSIGNMENT*>& assignments, unsigned low_id,
                                   unsigned high_id) {
  // A pattern can match only below the deepest whole level of its literal start ("core|st*" only
  // below "core"): that level is its key, and the patterns sorted by key let each name find the
  // ones that enter at it, and whether any lies deeper, by binary search.
  struct PATTERN {
    std::string key;
    HDB_ASSIGNMENT* assignment;
    HDB_INSTANCE_NAME* source;
    // Matches are gathered first and turned into options after the walk, which meets names in tree
    // order and not in order of ids.
    std::vector<HDB_INSTANCE_NAME*> matched;
  };
  std::vector<PATTERN> patterns;
  for (HDB_ASSIGNMENT* a : assignments) {
    HDB_INSTANCE_NAME* source = nullptr;
    if (a->m_variable == ACF_VARIABLE_NONE || !resolve_source(a, &source)) continue;
    const std::string& start = a->m_target_glob->literal_prefix();
    const size_t bar = start.rfind('|');
    // The key is the literal start up to its last bar: "core|fifo|st" gives "core|fifo", and a
    // start without a bar gives the empty key.
    patterns.push_back({bar == std::string::npos ? std::string() : start.substr(0, bar), a, source, {}});
  }
  if (patterns.empty()) return;
  std::stable_sort(patterns.begin(), patterns.end(),
                   [](const PATTERN& x, const PATTERN& y) { return x.key < y.key; });
  // The patterns a name has entered, each with its state after the name's path (hdb_glob.h): a
  // level's text is looked at once, whatever lies above it, and a pattern whose state is dead is
  // not carried into the subtree. The walk keeps its own stack: names nest as deep as the tree goes.
  struct ENTERED {
    // A pointer to a pattern stays valid because the vector is not changed after the sort. A state
    // is an offset instead, since `states` grows during the walk and may move.
    PATTERN* pattern;
    size_t state;  // offset of its words in `states`
  };
  std::vector<ENTERED> entered;
  std::vector<uint64_t> states;
  // Starts the pattern and feeds it the whole path down to the name, so that from here on it can
  // be carried along level by level.
  const auto fresh_state = [&](const PATTERN& p, std::string_view path) {
    const platform::HDB_GLOB& glob = *p.assignment->m_target_glob;
    const size_t at = states.size();
    states.resize(at + glob.state_words());
    glob.start(&states[at]);
    glob.advance(&states[at], path);
    return at;
  };
  const auto enter = [&](size_t lo, size_t hi, const std::string& path) {
    // The patterns in [lo, hi) whose key is `path` enter here; the range of those whose key lies
    // below it is handed down.
    const auto begin = patterns.begin() + static_cast<std::ptrdiff_t>(lo);
    const auto end = patterns.begin() + static_cast<std::ptrdiff_t>(hi);
    const auto less = [](const PATTERN& p, const std::string& k) { return p.key < k; };
    auto at = std::lower_bound(begin, end, path, less);
    for (; at != end && at->key == path; ++at) entered.push_back({&*at, fresh_state(*at, path)});
    const auto index = [&](auto it) { return static_cast<size_t>(it - patterns.begin()); };
    // Keys are sorted, so the empty ones come first and `at` now stands behind them.
    if (path.empty()) return std::make_pair(index(at), hi);  // every other key lies below the root
    const std::string start = path + '|';
    // A second search is needed because keys with the path as a mere text prefix can lie in
    // between: "core2" sorts after "core" but before "core|fifo", as '2' is less than '|'.
    const auto first = std::lower_bound(begin, end, start, less);
    const auto last = std::partition_point(first, end, [&](const PATTERN& p) { return p.key.rfind(start, 0) == 0; });
    return std::make_pair(index(first), index(last));
  };
  // One open name of the walk. Both `entered` and `states` work as stacks: a child's entries lie
  // above its parent's, so leaving a name is a matter of cutting them back.
  struct LEVEL {
    const std::vector<HDB_INSTANCE_NAME*>* children;
    size_t next;          // the child visited next
    size_t lo, hi;        // the patterns whose key lies below the name
    size_t first, last;   // the name's entered patterns: entered[first, last)
    size_t states_begin, states_end;  // their states; the children's follow them
    size_t path_size;
  };
  std::string path;
  // Patterns without a whole level in their start enter at the root.
  const auto [root_lo, root_hi] = enter(0, patterns.size(), path);
  std::vector<LEVEL> stack{{&m_root->get_children(), 0, root_lo, root_hi, 0, entered.size(), 0, states.size(), 0}};
  while (!stack.empty()) {
    LEVEL& level = stack.back();
    // All children are done: what this name added is cut away, and the parent goes on with its own
    // entries intact.
    if (level.next == level.children->size()) {
      entered.resize(level.first);
      states.resize(level.states_begin);
      stack.pop_back();
      continue;
    }
    const HDB_INSTANCE_NAME* child = (*level.children)[level.next++];
    // What the previous child added goes.
    entered.resize(level.last);
    states.resize(level.states_end);
    const size_t first = entered.size();
    const size_t states_begin = states.size();
    // Each pattern of the parent is copied with its state and moved on by the child's text. The
    // parent's state stays as it is, since the next child starts from it again.
    for (size_t i = level.first; i < level.last; ++i) {
      const platform::HDB_GLOB& glob = *entered[i].pattern->assignment->m_target_glob;
      const size_t at = states.size();
      for (size_t w = 0; w < glob.state_words(); ++w) {
        const uint64_t word = states[entered[i].state + w];
        states.push_back(word);
      }
      // Below the root no bar is fed, as paths are relative to it: the child "core" is "core" and
      // not "|core".
      if (level.path_size != 0) glob.advance(&states[at], "|");
      glob.advance(&states[at], child->m_leaf);
      if (glob.is_dead(&states[at])) {
        states.resize(at);
      } else {
        entered.push_back({entered[i].pattern, at});
      }
    }
    path.resize(level.path_size);
    if (!path.empty()) path += '|';
    path += child->m_leaf;
    // An empty range is handed on when no key lies deeper, which spares the searches in `enter`.
    const auto [below_lo, below_hi] = level.lo < level.hi ? enter(level.lo, level.hi, path)
                                                          : std::make_pair(level.hi, level.hi);
    // Names outside the id range are still walked through, as names inside it may lie below them;
    // they are just not recorded.
    if (child->m_id >= low_id && child->m_id < high_id) {
      for (size_t i = first; i < entered.size(); ++i) {
        if (entered[i].pattern->assignment->m_target_glob->accepts(&states[entered[i].state]))
          entered[i].pattern->matched.push_back(const_cast<HDB_INSTANCE_NAME*>(child));
      }
    }
    // The subtree is left out when no pattern is still alive at the child and no key lies below
    // it, since nothing in it could match.
    if (below_lo < below_hi || entered.size() > first) {
      stack.push_back(
          {&child->get_children(), 0, below_lo, below_hi, first, entered.size(), states_begin, states.size(), path.size()});
    }
  }
  for (PATTERN& p : patterns) {
    // Ids follow creation, the order the options of one assignment keep.
    std::sort(p.matched.begin(), p.matched.end(),
              [](const HDB_INSTANCE_NAME* x, const HDB_INSTANCE_NAME* y) { return x->m_id < y->m_id; });
    for (HDB_INSTANCE_NAME* name : p.matched) add_option(p.assignment, name, p.source, true);
  }
}

// The plain pointers are taken out of the targets' lists before clear() destroys the options; the
// other order would leave those lists pointing at freed objects. Each target has a list, as
// add_option made it.
void HDB_NAMESPACE::unbind(HDB_ASSIGNMENT* a) {
  for (const auto& option : a->m_options) erase_one(*option->m_target->m_options, option.get());
  a->m_options.clear();
}

// Gives a new name the options of assignments that were waiting for it as source or target. The
// early return spares building the path while no assignment could apply.
void HDB_NAMESPACE::on_name_created(HDB_INSTANCE_NAME* name) {
  if (m_by_source_name.empty() && m_by_target_name.empty() && m_wildcard_targets.empty()) return;
  name->get_relative_path(&m_path_scratch);
  // The scratch buffer saves an allocation per name. It keeps its text during the calls below
  // because binding makes no names in the tree, so this method is not entered again.
  const std::string& path = m_path_scratch;
  std::vector<HDB_ASSIGNMENT*> done;
  // Assignments whose source is this name made no option so far: bind them whole.
  if (auto it = m_by_source_name.find(path); it != m_by_source_name.end()) {
    for (HDB_ASSIGNMENT* a : it->second) {
      bind(a);
      done.push_back(a);
    }
  }
  auto add_for_name = [&](HDB_ASSIGNMENT* a, bool from_wildcard) {
    // An assignment whose source and target both name this new name was bound whole above, as were
    // patterns with this source; without this test they would get a second option here.
    if (a->m_variable == ACF_VARIABLE_NONE || std::find(done.begin(), done.end(), a) != done.end()) return;
    HDB_INSTANCE_NAME* source = nullptr;
    if (resolve_source(a, &source)) add_option(a, name, source, from_wildcard);
  };
  if (auto it = m_by_target_name.find(path); it != m_by_target_name.end()) {
    for (HDB_ASSIGNMENT* a : it->second) add_for_name(a, false);
  }
  if (m_batch_depth != 0) return;  // the batch's end binds the wildcard targets in one pass
  for (HDB_ASSIGNMENT* a : m_wildcard_targets) {
    const std::string& start = a->m_target_glob->literal_prefix();
    // Comparing the literal start first is cheaper than running the glob: for "core|st*" the path
    // "core|rx" fails on the start "core|st" at once.
    if (path.compare(0, start.size(), start) == 0 && a->m_target_glob->matches(path)) add_for_name(a, true);
  }
}

// Lists which of `sources` have an assignment of `variable` to `target`, by matching path texts.
// Pairs are appended to what `pairs` holds, in the order of the assignments and, within one, of
// `sources`. The result is true when at least one was added.
bool HDB_NAMESPACE::get_pt_to_pt_assignments(
    ACF_VARIABLE_TYPE_ENUM variable, const std::vector<HDB_INSTANCE_NAME*>& sources,
    const HDB_INSTANCE_NAME* target,
    std::vector<std::pair<HDB_INSTANCE_NAME*, HDB_ASSIGNMENT*>>* pairs) const {
  if (target == nullptr || pairs == nullptr || target->m_namespace != this || target->is_wildcard() ||
      target == m_root) {
    return false;
  }
  auto it = m_pt_to_pt_by_variable.find(variable);
  if (it == m_pt_to_pt_by_variable.end()) return false;
  bool found = false;
  std::vector<HDB_INSTANCE_NAME*> matched;
  const std::string target_path = target->get_relative_path();
  std::string source_path;
  for (HDB_ASSIGNMENT* a : it->second) {
    if (!a->target_matches(target_path)) continue;
    // Repeats are judged per assignment: a source listed twice gives one pair for an assignment,
    // but it can pair again with the next one.
    matched.clear();
    for (HDB_INSTANCE_NAME* source : sources) {
      if (source == nullptr || source->m_namespace != this || source->is_wildcard() || source == m_root)
        continue;
      if (std::find(matched.begin(), matched.end(), source) != matched.end()) continue;
      source->get_relative_path(&source_path);
      if (!a->source_matches(source_path)) continue;
      matched.push_back(source);
      pairs->emplace_back(source, a);
      found = true;
    }
  }
  return found;
}
