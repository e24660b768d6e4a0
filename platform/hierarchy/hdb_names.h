// Instance names: the tree of design instances of a name space, with ids, flags, path texts and the
// options that assignments set on each name.
#pragma once

// Overview
//   Every HDB_INSTANCE_NAME belongs to one HDB_NAMESPACE (hdb_namespace.h), whose root name stands
//   for the top of the design. A name has a leaf text, a parent (null for the root), its children in
//   creation order, a dense id that the name manager resolves (HDB_NAME_MGR::get_instance_name), a
//   flag word, and optional design facts (entity, library, source file and line, group).
//   Wildcard names are not in the tree: the name space makes one for each pattern that an assignment
//   uses as its source, so that an option can name it (is_wildcard() is true; their path is the
//   pattern text).
//
// Path texts ("|" separates levels; HDB_HPATH_FORMAT_TYPE):
//   0 HDB_HPATH_SHORT      the path below the root: "core|fifo|q". This is the form of atom paths and
//                          of assignment targets. The root itself shows its leaf name.
//   1 HDB_HPATH_FULL       the path from the root, root included: "top|core|fifo|q".
//   3 HDB_HPATH_ENTITY     as 1, with "entity:instance" at every level below the root whose entity
//                          is known: "top|cpu:core|fifo|q". get_hierarchy_path() gives this form.
//
// Options (HDB_OPTION_INTERFACE) are held by names and by the name space itself (global options).
// Their parent chain (name, parent name, ..., root, name space) is the inheritance path of option
// lookups (hdb_option.h).
//
// Invariants
//   - a leaf text is not empty and holds no "|"; siblings have distinct leaf texts;
//   - a name lies at most k_hdb_max_name_depth levels below its root (get_depth()): the tree makes
//     no deeper name, however it is asked, and every reader of names refuses one;
//   - names are never removed or renamed while their name space lives, so pointers, ids and paths
//     stay valid; reads are safe from many threads while nobody edits the name space.
//
// Cost
//   A name is one slot of its manager's name blocks (no allocation of its own): its leaf text (held
//   in the object up to 15 characters), parent, name space, id and flags, about 90 bytes. Paths are
//   not stored: get_relative_path() and the other path texts are made from the leaves when asked.
//   Children are found through one hash table of the name space keyed by parent and leaf. What few
//   names have (children, options, design facts, a group) is made on first use.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class HDB_OPTION;
class HDB_NAMESPACE;

// Whether the name tree takes `path` as a path of names: levels separated by "|", each of them not
// empty and without control characters (the rule of HDB_INSTANCE_NAME::create_name per level). A
// netlist file may name an atom with any text; an atom whose text fails this has no instance name.
// Every "|" separates, however the text was spelled ("\u007c" in JSON, "\|" in Tcl) and whatever
// stands around it: a name has no escapes, so a backslash is a character of its level ("a|\|b" has
// the three levels a, \ and b; in "\a|b " the "|" separates "\a" from "b ").
bool hdb_is_name_path(std::string_view path);

// Whether the tree takes `leaf` as one level: a path of names without "|".
bool hdb_is_name_leaf(std::string_view leaf);

// The deepest a name lies below its root. Real hierarchies are a few dozen levels deep; a file can
// make a chain of names as long as it is, and what lists the names by their paths (reports, pattern
// searches) would cost the square of its length. A file's deeper name is refused like an empty level.
inline constexpr size_t k_hdb_max_name_depth = 256;

// What keeps the tree from taking a text as a path of names; an empty level is named before a control
// character (the texts of assignments may hold a tab, never an empty level), and both before a path
// too deep.
enum class HDB_NAME_PATH_FAULT { NONE, EMPTY, EMPTY_LEVEL, CONTROL_CHARACTER, TOO_DEEP };
// The fault of the text that `parts` make one after another (a name kept in pieces is checked
// without joining them), as a path below a name `depth_above` levels deep (0: the root).
HDB_NAME_PATH_FAULT hdb_name_path_fault(std::initializer_list<std::string_view> parts, size_t depth_above = 0);
// The fault in words, to follow the quoted text: "is empty", "has an empty level", "holds a control
// character", "lies more than 256 levels deep"; "" for NONE.
const char* hdb_name_path_fault_text(HDB_NAME_PATH_FAULT fault);

// A set of flags of an enumeration, one bit per enumerator value.
template <typename E>
class HDB_GEN_ENUM_FLAG {
 public:
  constexpr HDB_GEN_ENUM_FLAG() = default;
  constexpr explicit HDB_GEN_ENUM_FLAG(unsigned raw) : m_raw(raw) {}
  constexpr HDB_GEN_ENUM_FLAG& set(E flag) {
    m_raw |= 1u << static_cast<unsigned>(flag);
    return *this;
  }
  constexpr bool test(E flag) const { return (m_raw >> static_cast<unsigned>(flag)) & 1u; }
  constexpr unsigned raw() const { return m_raw; }

 private:
  unsigned m_raw = 0;
};

class HDB_OPTION_INTERFACE {
 public:
  // How an untyped option lookup (HDB_OPTION::get_option) chooses; each enumerator is one bit.
  enum PROCESSING_FLAG_ENUM : unsigned {
    EXACT_TARGETS_ONLY = 0,  // raw 1: options of wildcard targets do not count
    WITH_SOURCE = 1,         // raw 2: point-to-point options (those with a source) count too
    NO_GLOBAL = 2,           // raw 4: the name space's global options do not count
  };

  HDB_OPTION_INTERFACE() = default;
  HDB_OPTION_INTERFACE(const HDB_OPTION_INTERFACE&) = delete;
  HDB_OPTION_INTERFACE& operator=(const HDB_OPTION_INTERFACE&) = delete;
  virtual ~HDB_OPTION_INTERFACE() = default;

  // The options set on this object, in the order of their assignments.
  const std::vector<HDB_OPTION*>& get_options() const { return m_options ? *m_options : k_no_options; }
  // The object whose options this one inherits: the parent name, the name space for the root, null
  // for the name space.
  virtual const HDB_OPTION_INTERFACE* get_option_parent() const = 0;
  // True for the name space (its options are the global ones).
  virtual bool is_namespace() const { return false; }

 private:
  friend class HDB_NAMESPACE;
  static const std::vector<HDB_OPTION*> k_no_options;
  // Made with the first option: most names never get one.
  std::unique_ptr<std::vector<HDB_OPTION*>> m_options;
};

// Flag bits of an instance name (masks). Bits without a constant are free for callers.
enum HDB_INSTANCE_NAME_FLAG_ENUM : unsigned {
  HDB_INAME_REGISTERED = 0x1,
  HDB_INAME_SYNTHESIZED = 0x2,
  HDB_INAME_VIRTUAL_INPUT = 0x4,
  HDB_INAME_GLOBAL_SIGNAL_BACKANNOTATED = 0x100,
  // Names of pins the tool adds: the pin's directions, the complement pin of a differential pair,
  // and any name the tool made for an atom it added (a complement pad, buffer or node).
  HDB_INAME_INPUT_PIN = 0x10,
  HDB_INAME_OUTPUT_PIN = 0x20,
  HDB_INAME_COMPLEMENT_PIN = 0x2000,
  HDB_INAME_TOOL_ADDED = 0x4000,
};

class HDB_INSTANCE_NAME_FLAG {
 public:
  HDB_INSTANCE_NAME_FLAG() = default;
  explicit HDB_INSTANCE_NAME_FLAG(unsigned bits) : m_bits(bits) {}

  // True when any bit of `mask` is set.
  bool test_flag(unsigned mask) const { return (m_bits & mask) != 0; }
  void set_flag(unsigned mask, bool on) { m_bits = on ? (m_bits | mask) : (m_bits & ~mask); }
  bool is_registered() const { return test_flag(HDB_INAME_REGISTERED); }
  void set_registered(bool on) { set_flag(HDB_INAME_REGISTERED, on); }
  void set_input_pin(bool on) { set_flag(HDB_INAME_INPUT_PIN, on); }
  void set_output_pin(bool on) { set_flag(HDB_INAME_OUTPUT_PIN, on); }
  unsigned get_bits() const { return m_bits; }

 private:
  unsigned m_bits = 0;
};

enum HDB_HPATH_FORMAT_TYPE : int {
  HDB_HPATH_SHORT = 0,
  HDB_HPATH_FULL = 1,
  HDB_HPATH_ENTITY = 3,
};

// How far find_in_descendants looks.
enum HDB_SCOPE_ENUM : int {
  HDB_SCOPE_CHILDREN = 0,     // the direct children only
  HDB_SCOPE_DESCENDANTS = 1,  // the whole subtree below the name
};

// What a design records of an IP instance (hdb_ip.h): its component and how the IP names itself.
struct HDB_IP_RECORD {
  std::string component_name;
  std::string display_name;
  std::string description;
  std::string author;
  std::string group;
  std::string entity_name;
};

class HDB_INSTANCE_NAME : public HDB_OPTION_INTERFACE {
 public:
  unsigned get_id() const { return m_id; }
  const std::string& get_name() const { return m_leaf; }
  HDB_INSTANCE_NAME* get_parent() const { return m_parent; }
  HDB_NAMESPACE* get_namespace() const { return m_namespace; }
  bool is_root() const { return m_parent == nullptr && !m_wildcard; }
  bool is_wildcard() const { return m_wildcard; }
  // The levels below the root: 0 for the root (and a wildcard name), 1 for its children, at most
  // k_hdb_max_name_depth.
  unsigned get_depth() const { return m_depth; }
  const std::vector<HDB_INSTANCE_NAME*>& get_children() const;
  // The child with this leaf text, or null.
  HDB_INSTANCE_NAME* get_child(std::string_view leaf) const;

  std::string get_short_hpath(HDB_HPATH_FORMAT_TYPE format = HDB_HPATH_SHORT) const;
  void get_short_hpath(std::string* out, HDB_HPATH_FORMAT_TYPE format) const;
  // The path with entities (format 3).
  std::string get_hierarchy_path() const;
  // The path below the root ("" for the root; the pattern for a wildcard name); the text assignment
  // targets are matched against.
  std::string get_relative_path() const;
  void get_relative_path(std::string* out) const;

  // A child named `name` under `parent` with the given flags. Making a name that exists returns the
  // existing one (its flags gain `flags`). Null when the parent is null or a wildcard or already
  // k_hdb_max_name_depth deep, or the name is empty or holds "|" or a control character.
  static HDB_INSTANCE_NAME* create_name(HDB_INSTANCE_NAME* parent, const std::string& name,
                                        HDB_INSTANCE_NAME_FLAG flags = HDB_INSTANCE_NAME_FLAG());
  // A name the tool made itself (flag HDB_INAME_SYNTHESIZED; also HDB_INAME_REGISTERED when
  // `registered`). When the name is taken and `make_unique` is set, the first free "name~N" (N = 1,
  // 2, ...) is used and *renamed (when given) is set; without `make_unique` the existing name is
  // returned. Null on the failures of create_name.
  static HDB_INSTANCE_NAME* create_synthesized_name(HDB_INSTANCE_NAME* parent, const std::string& name,
                                                    bool make_unique, bool registered, bool* renamed);

  // A name below this one. Without wildcards, `path` is a path relative to this name ("a|b"; with
  // HDB_SCOPE_CHILDREN a single leaf); "\*", "\?" and "\\" stand for the characters. With wildcards,
  // `path` is a glob (hdb_glob.h) matched against each candidate's path relative to this name, and
  // the first match in depth-first creation order is returned. Null when nothing matches.
  HDB_INSTANCE_NAME* find_in_descendants(const std::string& path, bool use_wildcards,
                                         HDB_SCOPE_ENUM scope) const;
  // Every name in scope whose relative path matches the glob, in depth-first creation order.
  std::vector<HDB_INSTANCE_NAME*> find_all_in_descendants(const std::string& pattern,
                                                          HDB_SCOPE_ENUM scope) const;

  HDB_INSTANCE_NAME_FLAG& get_flag() { return m_flag; }
  const HDB_INSTANCE_NAME_FLAG& get_flag() const { return m_flag; }
  bool test_flag(unsigned mask) const { return m_flag.test_flag(mask); }

  // Design facts; empty (line 0) when unknown.
  const std::string& get_entity() const;
  const std::string& get_library() const;
  void set_entity(const std::string& entity, const std::string& library);
  const std::string& get_source_file() const;
  int get_source_line() const;
  void set_source_location(const std::string& file, int line);

  // The group this name is a member of (a name that stands for the group), or null.
  HDB_INSTANCE_NAME* get_group() const;
  const std::vector<HDB_INSTANCE_NAME*>& get_group_members() const;
  // Makes this name a member of `group` (null leaves any group). A name cannot be its own group.
  bool set_group(HDB_INSTANCE_NAME* group);

  // The IP record of an IP instance's name (hdb_ip.h); null for a name that is no IP instance.
  const HDB_IP_RECORD* get_ip_record() const;
  void set_ip_record(const HDB_IP_RECORD& record);

  const HDB_OPTION_INTERFACE* get_option_parent() const override;

 private:
  friend class HDB_NAMESPACE;
  friend class HDB_NAME_MGR;
  // What few names have.
  struct EXTRA {
    std::vector<HDB_INSTANCE_NAME*> children;
    std::unordered_map<std::string, unsigned> next_unique;  // next "~N" to try per synthesized base
    std::string entity, library, source_file;
    int source_line = 0;
    HDB_INSTANCE_NAME* group = nullptr;
    std::vector<HDB_INSTANCE_NAME*> members;
    std::unique_ptr<HDB_IP_RECORD> ip;
  };
  HDB_INSTANCE_NAME() = default;
  EXTRA& extra();

  std::string m_leaf;  // the pattern for a wildcard name
  HDB_INSTANCE_NAME* m_parent = nullptr;
  HDB_NAMESPACE* m_namespace = nullptr;
  std::unique_ptr<EXTRA> m_extra;
  unsigned m_id = 0;
  HDB_INSTANCE_NAME_FLAG m_flag;
  bool m_wildcard = false;
  unsigned m_depth = 0;  // in the padding after m_wildcard: a name costs no more
};
