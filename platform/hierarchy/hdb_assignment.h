// Assignments (a variable set to a value text, globally or on a target, optionally from a source and
// inside a section) and the sections that group them.
#pragma once

// Overview
//   An HDB_ASSIGNMENT is what one line of a settings file says: the variable (ACF_VARIABLE_NONE with
//   the name kept when this build does not know it), the target text (empty for a global
//   assignment), the source text (point-to-point assignments), the value text, an entity text, and
//   the section it sits in. Target and source texts are paths below the root, or globs
//   (hdb_glob.h). The name space owns assignments and changes them; callers read them and set flags.
//   Flags are bits of FLAG_ENUM kept in one atomic word, so lookups on several threads may mark
//   assignments used at once.
//
//   Sections: every name space has a top-level section (kind ACF_SECTION_NONE) holding the
//   assignments outside any section, and one child section per (kind, name) used. A section lists
//   its own assignments in the order they were added (HDB_ASGN_CONTAINER).

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/hierarchy/acf_types.h"
#include "platform/hierarchy/hdb_glob.h"

class DEV_DEVICE;
class HDB_NAMESPACE;
class HDB_SECTION;
class HDB_OPTION;
namespace platform {
struct HDB_SETTINGS_ACCESS;
}

// What an assignment says, for HDB_NAMESPACE::add_assignment.
struct HDB_ASSIGNMENT_FIELDS {
  // The variable; when ACF_VARIABLE_NONE, `variable_name` names it (an unknown name is kept as is).
  ACF_VARIABLE_TYPE_ENUM variable = ACF_VARIABLE_NONE;
  std::string variable_name;
  std::string value;
  std::string target;  // empty: a global assignment
  std::string source;  // needs a target
  std::string entity;
  // The section: ACF_SECTION_NONE for none; `section_name` may be empty.
  ACF_SECTION_TYPE_ENUM section_kind = ACF_SECTION_NONE;
  std::string section_name;
};

class HDB_ASSIGNMENT {
 public:
  // Flag bits (bit numbers).
  enum FLAG_ENUM : unsigned {
    FLAG_LOCATION_CHECKED = 1,  // marked by location validation
    FLAG_GENERATED = 5,         // made by a compilation stage, not by the user
    FLAG_USED = 14,             // honoured by a compilation stage
    FLAG_MAX = 32,
  };

  HDB_ASSIGNMENT(const HDB_ASSIGNMENT&) = delete;
  HDB_ASSIGNMENT& operator=(const HDB_ASSIGNMENT&) = delete;
  ~HDB_ASSIGNMENT();

  // The variable (ACF_VARIABLE_NONE when unknown to this build) and its name as written.
  ACF_VARIABLE_TYPE_ENUM get_acf_type() const { return m_variable; }
  const std::string& get_variable_name() const { return m_variable_name; }
  ACF_VALUE_TYPE_ENUM get_value_type() const;

  const std::string& get_value() const { return m_value; }
  const std::string& get_target() const { return m_target; }
  const std::string& get_source() const { return m_source; }
  const std::string& get_entity() const { return m_entity; }
  // The stored texts written into the caller's buffer. The name space, when given, must be the
  // assignment's own (the texts are the same from any view of it).
  void get_value_str(std::string* out, const HDB_NAMESPACE* ns = nullptr) const;
  void get_target_str(std::string* out, const HDB_NAMESPACE* ns = nullptr) const;

  bool is_global() const { return m_target.empty(); }
  bool is_point_to_point() const { return !m_source.empty(); }
  bool has_wildcard_target() const { return m_target_glob != nullptr; }
  bool has_wildcard_source() const { return m_source_glob != nullptr; }
  HDB_SECTION* get_section() const { return m_section; }
  HDB_NAMESPACE* get_namespace() const { return m_namespace; }
  // Position in the name space's order of assignments (grows with every assignment added).
  std::uint64_t get_serial() const { return m_serial; }
  // The options this assignment makes, in target order.
  const std::vector<std::unique_ptr<HDB_OPTION>>& get_options() const { return m_options; }

  // Flags. The name space, when given, must be the assignment's own (a caller fault otherwise).
  void set_flag(FLAG_ENUM flag, const HDB_NAMESPACE* ns = nullptr);
  void clear_flag(FLAG_ENUM flag, const HDB_NAMESPACE* ns = nullptr);
  bool test_flag(FLAG_ENUM flag) const;

  // Whether the target (source) text stands for the name with this path below the root.
  bool target_matches(const std::string& relative_path) const;
  bool source_matches(const std::string& relative_path) const;

 private:
  friend class HDB_NAMESPACE;
  friend struct platform::HDB_SETTINGS_ACCESS;
  HDB_ASSIGNMENT() = default;
  void check_namespace(const HDB_NAMESPACE* ns) const;

  std::uint64_t m_serial = 0;
  ACF_VARIABLE_TYPE_ENUM m_variable = ACF_VARIABLE_NONE;
  std::string m_variable_name;
  std::string m_value, m_target, m_source, m_entity;
  std::string m_target_name, m_source_name;  // unescaped texts of non-pattern target and source
  std::unique_ptr<platform::HDB_GLOB> m_target_glob, m_source_glob;
  HDB_SECTION* m_section = nullptr;
  HDB_NAMESPACE* m_namespace = nullptr;
  std::atomic<std::uint32_t> m_flags{0};
  std::vector<std::unique_ptr<HDB_OPTION>> m_options;
  // Settings-file text: the line as read (with its line end) while the assignment is unchanged, and
  // the lines before it that were no assignment (comments, blanks, lines kept as they were).
  std::optional<std::string> m_origin_line;
  std::string m_leading_lines;
};

using HDB_ASGN_MMAP_ITERATOR = std::vector<HDB_ASSIGNMENT*>::const_iterator;

// The assignments of one section, in the order they were added.
class HDB_ASGN_CONTAINER {
 public:
  HDB_ASGN_MMAP_ITERATOR begin_assignment() const { return m_assignments.begin(); }
  HDB_ASGN_MMAP_ITERATOR end_assignment() const { return m_assignments.end(); }
  size_t size() const { return m_assignments.size(); }
  // The latest assignment of the variable with this target and source text (empty texts for a
  // global assignment), or null.
  HDB_ASSIGNMENT* find_assignment(ACF_VARIABLE_TYPE_ENUM variable, const std::string& target = std::string(),
                                  const std::string& source = std::string()) const;
  // The same for a variable known only by name (any letter case).
  HDB_ASSIGNMENT* find_assignment_by_name(const std::string& variable_name,
                                          const std::string& target = std::string(),
                                          const std::string& source = std::string()) const;

 private:
  friend class HDB_NAMESPACE;
  std::vector<HDB_ASSIGNMENT*> m_assignments;
};

class HDB_SECTION : public HDB_ASGN_CONTAINER {
 public:
  ACF_SECTION_TYPE_ENUM get_kind() const { return m_kind; }
  const std::string& get_name() const { return m_name; }
  HDB_SECTION* get_parent() const { return m_parent; }
  // The child section of this kind and name, or null.
  HDB_SECTION* find_section(ACF_SECTION_TYPE_ENUM kind, const std::string& name) const;
  // Child sections in the order they were made.
  const std::vector<std::unique_ptr<HDB_SECTION>>& get_sections() const { return m_children; }

 private:
  friend class HDB_NAMESPACE;
  ACF_SECTION_TYPE_ENUM m_kind = ACF_SECTION_NONE;
  std::string m_name;
  HDB_SECTION* m_parent = nullptr;
  std::vector<std::unique_ptr<HDB_SECTION>> m_children;
};

// The chip of a design in the name hierarchy: its name space's top-level section (the assignments
// outside any section, global and per instance, in the order added), the name space, and the device
// the chip is compiled for. HDB_NAMESPACE::get_chip and CDB_CHIP_DB_ENTRY::get_chip give it.
class HDB_CHIP : public HDB_SECTION {
 public:
  HDB_NAMESPACE* get_namespace() const { return m_namespace; }
  // The device once the design's device is current (the design database sets it); not owned.
  DEV_DEVICE* get_device() const { return m_device; }
  void set_device(DEV_DEVICE* device) { m_device = device; }
  // A number no other chip of the process has had: what keys state kept per design.
  std::uint64_t get_design_id() const { return m_design_id; }

 private:
  friend class HDB_NAMESPACE;
  explicit HDB_CHIP(HDB_NAMESPACE* ns);
  HDB_NAMESPACE* m_namespace;
  DEV_DEVICE* m_device = nullptr;
  std::uint64_t m_design_id;
};
