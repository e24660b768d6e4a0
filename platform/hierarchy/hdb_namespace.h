// Name spaces (one design's instance names, assignments, sections and options), the name manager
// that holds name spaces and resolves names by id, and the current name manager of the process.
#pragma once

// Overview
//   HDB_NAME_MGR owns its name spaces and every name they make; ids are dense per manager, from 1.
//   The first name space made is the manager's cap instance (the name space of the current
//   compile) until set_cap_inst says otherwise.
//
//   HDB_NAMESPACE owns its assignments (in the order added) and sections, and keeps the options of
//   every name up to date: adding, changing or removing an assignment, and making a name, update
//   the options at once (no lazy caches, so lookups never write).
//     HDB_NAME_MGR mgr;
//     HDB_NAMESPACE* ns = mgr.create_namespace("top");
//     HDB_INSTANCE_NAME* q = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "q");
//     HDB_ASSIGNMENT_FIELDS fields;
//     fields.variable = ACF_VAR_IO_STANDARD;
//     fields.target = "q";
//     fields.value = "LVDS";
//     ns->add_assignment(fields, &error);
//     HDB_STRING_OPTION::get_single_option(q, ACF_VAR_IO_STANDARD, true)->get_value();  // "LVDS"
//
//   The name space also owns the design's source-file records (hdb_source_file.h), in the order
//   added, one per kind and name.
//
//   Costs: making a name costs nothing more while the name space has no assignment with a target;
//   else it looks up the assignments naming its path (hashed) and tries the wildcard-target
//   assignments whose literal start fits the path. Naming many names at once (the atoms of a
//   netlist, between begin_name_batch and end_name_batch) leaves the wildcard targets to one walk
//   of the tree at the end, which skips every subtree a pattern's literal start rules out, or that
//   the pattern can no longer match; each level's text is matched once, however deep it lies
//   (hdb_glob.h). Adding a wildcard-target assignment walks the tree the same way.
//
//   The current name manager (hdb_get_current_name_mgr) is process-wide, as the interface requires;
//   tests set it with platform::HDB_SCOPED_CURRENT_NAME_MGR, and code that works on one design's
//   names with platform::HDB_SCOPED_CAP_INSTANCE. Making a manager installs the
//   hierarchy's answers to HUT_UTIL (hdb_hut.h).
//
// Threads: reads (lookups, paths, flags of assignments) are safe from many threads while nobody
// edits; edits (names, assignments, sections) need the caller's exclusion.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/hierarchy/acf_types.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/hierarchy/hdb_source_file.h"

class HDB_NAME_MGR;

using HDB_ASGN_LIST = std::list<std::unique_ptr<HDB_ASSIGNMENT>>;
using HDB_SOURCE_FILE_LIST = std::vector<HDB_SOURCE_FILE*>;

class HDB_NAMESPACE : public HDB_OPTION_INTERFACE {
 public:
  ~HDB_NAMESPACE() override;

  HDB_NAME_MGR* get_name_mgr() const { return m_mgr; }
  // The root name (the top of the design).
  HDB_INSTANCE_NAME* get_rooted_at() const { return m_root; }
  // The name of this name space with the id, or null (also for names of other name spaces).
  HDB_INSTANCE_NAME* get_instance_name(unsigned id) const;
  // The tree name with this path below the root (exact text, no escapes), or null. "" is the root.
  HDB_INSTANCE_NAME* find_name(std::string_view relative_path) const;
  // The name with this path ("a|b|c", exact text) below `from`, made (as create_name makes names)
  // where missing; null when a level is not a valid leaf or `from` is null or a wildcard.
  HDB_INSTANCE_NAME* make_path(HDB_INSTANCE_NAME* from, std::string_view path);
  // Between these, names made leave their wildcard-target options to one pass at the end (see
  // Costs). Batches nest; lookups of options of names made in a batch wait for its end.
  void begin_name_batch();
  void end_name_batch();
  // Every tree name below the root, in creation order.
  const std::vector<HDB_INSTANCE_NAME*>& get_names() const { return m_names; }
  // The wildcard name of a pattern, made on first use.
  HDB_INSTANCE_NAME* get_wildcard_name(const std::string& pattern);

  // Assignments. add_assignment checks the fields (hdb_check_assignment_fields) and returns null with
  // *error set when it is refused; the new assignment goes last in the order.
  HDB_ASSIGNMENT* add_assignment(const HDB_ASSIGNMENT_FIELDS& fields, std::string* error);
  // Removes and destroys the assignment with its options; false when it is not one of ours.
  bool remove_assignment(HDB_ASSIGNMENT* assignment);
  // Many at once, in time linear in the assignments (removing them one by one shifts the lists
  // they are in every time): adds every entry of `list` in order as add_assignment does, binding
  // the wildcard targets among them in one walk of the tree; stops at the first refusal, with
  // *error set, keeping the ones added before it. Answers how many were added.
  size_t add_assignments(const std::vector<HDB_ASSIGNMENT_FIELDS>& list, std::string* error);
  // For each (name, duplicate) pair of this name space: every assignment whose target is exactly
  // that name (no wildcard) is added again with the duplicate's path as its target, after every
  // assignment, in the order of the name's options; a point-to-point assignment keeps its source.
  // With `variables`, only assignments of those variables. Answers how many were added; a pair of
  // names of another name space adds nothing. The cost is that of the names' own options.
  size_t mk_options_for_duplicated_names(const std::multimap<HDB_INSTANCE_NAME*, HDB_INSTANCE_NAME*>& pairs,
                                         const std::vector<ACF_VARIABLE_TYPE_ENUM>* variables = nullptr);
  // Removes every assignment `which` answers true for, as remove_assignment does; how many.
  size_t remove_assignments(const std::function<bool(const HDB_ASSIGNMENT&)>& which);
  // Changes the value text (checked as add_assignment does) and remakes the options.
  bool set_assignment_value(HDB_ASSIGNMENT* assignment, const std::string& value, std::string* error);
  // Every assignment in order.
  const HDB_ASGN_LIST& get_assignments() const { return m_assignments; }

  // Sections: the top level, and the child section of a kind and name.
  HDB_SECTION* get_root_section() const { return m_root_section.get(); }
  // The design's chip: the top-level section seen as the chip (hdb_assignment.h).
  HDB_CHIP* get_chip() const { return m_root_section.get(); }
  HDB_SECTION* find_section(ACF_SECTION_TYPE_ENUM kind, const std::string& name) const;

  // Appends to *pairs one (source name, assignment) pair for every point-to-point assignment of the
  // variable whose target stands for `target` and whose source stands for one of `sources` (each
  // distinct matching name once per assignment, in list order), in assignment order. True when it
  // appended any. Null names in `sources` are skipped.
  bool get_pt_to_pt_assignments(ACF_VARIABLE_TYPE_ENUM variable,
                                const std::vector<HDB_INSTANCE_NAME*>& sources,
                                const HDB_INSTANCE_NAME* target,
                                std::vector<std::pair<HDB_INSTANCE_NAME*, HDB_ASSIGNMENT*>>* pairs) const;

  // Source files. add_source_file returns the record of the kind and name, made (last in the order)
  // when there is none; null for a kind without a row or a name that cannot name a file
  // (platform::hdb_is_valid_source_file_name). Records live as long as the name space.
  HDB_SOURCE_FILE* add_source_file(HDB_SOURCE_FILE::TYPE type, const std::string& name);
  // The record of a kind and name, or null.
  HDB_SOURCE_FILE* find_source_file(HDB_SOURCE_FILE::TYPE type, const std::string& name) const;
  HDB_SOURCE_FILE_LIST::const_iterator begin_source_file() const { return m_source_file_order.begin(); }
  HDB_SOURCE_FILE_LIST::const_iterator end_source_file() const { return m_source_file_order.end(); }
  // Every record in order, for range-for.
  const HDB_SOURCE_FILE_LIST& source_files() const { return m_source_file_order; }
  size_t source_file_count() const { return m_source_file_order.size(); }

  const HDB_OPTION_INTERFACE* get_option_parent() const override { return nullptr; }
  bool is_namespace() const override { return true; }

  // The compile status: the stages of a compile mark what they did, one flag per status number
  // 0 .. 31 (among them 3: fitting ran; 4: the design is placed). Kept in memory for the compile,
  // not in the design's files. Numbers outside 0 .. 31 are never set and test false.
  void set_compile_status(int status, bool on = true);
  bool test_compile_status(int status) const;

  // Settings-file text kept for a faithful rewrite (hdb_settings_file.h): the lines after the last
  // assignment, and whether the name space was read from a file.
  const std::string& get_trailing_lines() const { return m_trailing_lines; }
  bool was_read_from_file() const { return m_read_from_file; }

 private:
  friend class HDB_NAME_MGR;
  friend class HDB_INSTANCE_NAME;
  friend struct platform::HDB_SETTINGS_ACCESS;
  HDB_NAMESPACE(HDB_NAME_MGR* mgr, const std::string& root_name);

  // Makes the child (the leaf is valid); an existing one gains the flags.
  HDB_INSTANCE_NAME* adopt_name(HDB_INSTANCE_NAME* parent, std::string_view leaf, HDB_INSTANCE_NAME_FLAG flags);
  // The child of `parent` with the leaf, through the child table; null when none.
  HDB_INSTANCE_NAME* find_child(const HDB_INSTANCE_NAME* parent, std::string_view leaf) const;
  HDB_INSTANCE_NAME* find_below(const HDB_INSTANCE_NAME* from, std::string_view path) const;
  void grow_child_table();
  // Gives the options of wildcard-target assignments to the matching names with ids in
  // [low_id, high_id), in creation order, in one walk of the tree that enters a subtree only with the
  // patterns whose literal start can lead into it.
  void bind_wildcards(const std::vector<HDB_ASSIGNMENT*>& assignments, unsigned low_id, unsigned high_id);
  HDB_SECTION* section_for(ACF_SECTION_TYPE_ENUM kind, const std::string& name);
  void index_assignment(HDB_ASSIGNMENT* assignment);
  void unindex_assignment(HDB_ASSIGNMENT* assignment);
  // Option upkeep.
  void bind(HDB_ASSIGNMENT* assignment);
  void unbind(HDB_ASSIGNMENT* assignment);
  bool resolve_source(HDB_ASSIGNMENT* assignment, HDB_INSTANCE_NAME** source);
  void add_option(HDB_ASSIGNMENT* assignment, HDB_OPTION_INTERFACE* target, HDB_INSTANCE_NAME* source,
                  bool from_wildcard);
  void on_name_created(HDB_INSTANCE_NAME* name);

  HDB_NAME_MGR* m_mgr;
  HDB_INSTANCE_NAME* m_root = nullptr;
  std::vector<HDB_INSTANCE_NAME*> m_names;
  // Every name below the root by (parent, leaf): open addressing, a power-of-two size, at most half
  // full.
  std::vector<HDB_INSTANCE_NAME*> m_child_table;
  size_t m_child_count = 0;
  // The open batch (depth, and the first id made in it), and the path text made last (make_path
  // looks the levels a path shares with it up only once).
  unsigned m_batch_depth = 0;
  unsigned m_batch_first_id = 0;
  // While add_assignments runs: the wildcard-target assignments it added, bound at its end.
  bool m_defer_wildcards = false;
  std::vector<HDB_ASSIGNMENT*> m_deferred_wildcards;
  const HDB_INSTANCE_NAME* m_last_from = nullptr;
  std::string m_last_prefix;
  HDB_INSTANCE_NAME* m_last_prefix_name = nullptr;
  std::string m_path_scratch;
  std::unordered_map<std::string, HDB_INSTANCE_NAME*> m_wildcard_names;
  std::unique_ptr<HDB_CHIP> m_root_section;
  HDB_ASGN_LIST m_assignments;
  std::unordered_map<const HDB_ASSIGNMENT*, HDB_ASGN_LIST::iterator> m_position;
  std::uint64_t m_next_serial = 1;
  // Assignments by the exact name their target or source names, and those with a wildcard target.
  std::unordered_map<std::string, std::vector<HDB_ASSIGNMENT*>> m_by_target_name, m_by_source_name;
  std::vector<HDB_ASSIGNMENT*> m_wildcard_targets;
  std::unordered_map<int, std::vector<HDB_ASSIGNMENT*>> m_pt_to_pt_by_variable;
  std::string m_trailing_lines;
  bool m_read_from_file = false;
  std::uint32_t m_compile_status = 0;
  std::vector<std::unique_ptr<HDB_SOURCE_FILE>> m_source_files;
  HDB_SOURCE_FILE_LIST m_source_file_order;
  // Kind and name to record, for add_source_file's "one per kind and name".
  std::unordered_map<std::string, HDB_SOURCE_FILE*> m_source_file_by_key;
};

class HDB_NAME_MGR {
 public:
  HDB_NAME_MGR();
  ~HDB_NAME_MGR();
  HDB_NAME_MGR(const HDB_NAME_MGR&) = delete;
  HDB_NAME_MGR& operator=(const HDB_NAME_MGR&) = delete;

  // A new name space whose root name is `root_name` (null when the name is not a valid leaf).
  HDB_NAMESPACE* create_namespace(const std::string& root_name);
  HDB_NAMESPACE* get_cap_inst() const { return m_cap_inst; }
  // Makes one of this manager's name spaces the cap instance; false for another manager's.
  bool set_cap_inst(HDB_NAMESPACE* ns);
  // The name with the id, or null.
  HDB_INSTANCE_NAME* get_instance_name(unsigned id) const;
  // One past the largest id in use.
  unsigned get_max_id() const { return static_cast<unsigned>(m_names.size()); }

 private:
  friend class HDB_NAMESPACE;
  HDB_INSTANCE_NAME* new_name();

  // Names live in blocks, made as needed: the first of kFirstBlockNames, each next one twice the
  // last, up to kBlockNames. A name is a few hundred bytes with its own constructor, and most
  // managers (a block import, a design of a few atoms, a copy of a netlist) hold few names, so a
  // whole block of the largest size at the first name cost more than the names themselves. Declared
  // before the name spaces, so that name spaces (whose options point at names) go first.
  static constexpr size_t kFirstBlockNames = 16;
  static constexpr size_t kBlockNames = 4096;
  std::vector<std::unique_ptr<HDB_INSTANCE_NAME[]>> m_blocks;
  size_t m_block_size = 0;
  size_t m_block_used = 0;
  std::vector<HDB_INSTANCE_NAME*> m_names;  // index = id; [0] is null
  std::vector<std::unique_ptr<HDB_NAMESPACE>> m_namespaces;
  HDB_NAMESPACE* m_cap_inst = nullptr;
};

// The name manager of the current compile, or null.
HDB_NAME_MGR* hdb_get_current_name_mgr();

namespace platform {

// Sets the current name manager and returns the previous one.
HDB_NAME_MGR* hdb_set_current_name_mgr(HDB_NAME_MGR* mgr);

// Sets the current name manager while alive and restores the previous one after.
class HDB_SCOPED_CURRENT_NAME_MGR {
 public:
  explicit HDB_SCOPED_CURRENT_NAME_MGR(HDB_NAME_MGR* mgr) : m_previous(hdb_set_current_name_mgr(mgr)) {}
  ~HDB_SCOPED_CURRENT_NAME_MGR() { hdb_set_current_name_mgr(m_previous); }
  HDB_SCOPED_CURRENT_NAME_MGR(const HDB_SCOPED_CURRENT_NAME_MGR&) = delete;
  HDB_SCOPED_CURRENT_NAME_MGR& operator=(const HDB_SCOPED_CURRENT_NAME_MGR&) = delete;

 private:
  HDB_NAME_MGR* m_previous;
};

// While alive, `ns` is the cap instance of its name manager and that manager is the current one
// (the state a compile stage that loaded a design has); the previous current manager and cap
// instance are restored after. A null name space changes nothing.
class HDB_SCOPED_CAP_INSTANCE {
 public:
  explicit HDB_SCOPED_CAP_INSTANCE(HDB_NAMESPACE* ns);
  ~HDB_SCOPED_CAP_INSTANCE();
  HDB_SCOPED_CAP_INSTANCE(const HDB_SCOPED_CAP_INSTANCE&) = delete;
  HDB_SCOPED_CAP_INSTANCE& operator=(const HDB_SCOPED_CAP_INSTANCE&) = delete;

 private:
  HDB_NAME_MGR* m_mgr = nullptr;
  HDB_NAMESPACE* m_previous_cap = nullptr;
  HDB_NAME_MGR* m_previous_current = nullptr;
};

// Checks an assignment's fields as add_assignment does. On refusal returns false with *why (what is
// wrong) and *field ("value", "target", "source", "variable", "section" or "entity": where).
// An unknown variable name, or an enumerated value this build does not know, is no refusal.
bool hdb_check_assignment_fields(const HDB_ASSIGNMENT_FIELDS& fields, std::string* why, std::string* field);

}  // namespace platform
