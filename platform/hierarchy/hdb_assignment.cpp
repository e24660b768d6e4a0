// Assignments, their flags, and the containers of sections.
#include "platform/hierarchy/hdb_assignment.h"

#include <strings.h>

#include <atomic>

#include "platform/hierarchy/hdb_option.h"
#include "platform/messages/msg_internal_error.h"

// Implements flag marking, target and source matching, and searches within sections. Flags live in
// one atomic word, changed by single read-modify-write steps, so marks from several threads are
// not lost. Matching uses the glob when there is one and the unescaped name otherwise, whereas the
// section searches compare the stored texts literally. The destructor is defined here because
// m_options owns HDB_OPTION objects, a type the header only declares.
HDB_ASSIGNMENT::~HDB_ASSIGNMENT() = default;

HDB_CHIP::HDB_CHIP(HDB_NAMESPACE* ns) : m_namespace(ns) {
  static std::atomic<std::uint64_t> s_next_design_id{1};
  // Ids start at 1. Relaxed order is enough, as only the uniqueness of the number matters.
  m_design_id = s_next_design_id.fetch_add(1, std::memory_order_relaxed);
}

ACF_VALUE_TYPE_ENUM HDB_ASSIGNMENT::get_value_type() const {
  return acf_get_value_type(m_variable);
}

void HDB_ASSIGNMENT::check_namespace(const HDB_NAMESPACE* ns) const {
  // Null skips the check, so callers may leave the name space out.
  KORVAN_ASSERT_MODULE(ns == nullptr || ns == m_namespace, "HDB");
}

void HDB_ASSIGNMENT::get_value_str(std::string* out, const HDB_NAMESPACE* ns) const {
  check_namespace(ns);
  *out = m_value;
}

void HDB_ASSIGNMENT::get_target_str(std::string* out, const HDB_NAMESPACE* ns) const {
  check_namespace(ns);
  *out = m_target;
}

void HDB_ASSIGNMENT::set_flag(FLAG_ENUM flag, const HDB_NAMESPACE* ns) {
  check_namespace(ns);
  // Shifting a 32-bit value by 32 or more is undefined. FLAG_GENERATED, bit 5, gives the mask
  // 0x20.
  KORVAN_ASSERT_MODULE(flag < FLAG_MAX, "HDB");
  m_flags.fetch_or(1u << flag, std::memory_order_relaxed);
}

void HDB_ASSIGNMENT::clear_flag(FLAG_ENUM flag, const HDB_NAMESPACE* ns) {
  check_namespace(ns);
  KORVAN_ASSERT_MODULE(flag < FLAG_MAX, "HDB");
  m_flags.fetch_and(~(1u << flag), std::memory_order_relaxed);
}

bool HDB_ASSIGNMENT::test_flag(FLAG_ENUM flag) const {
  // An out-of-range flag reads as not set, unlike in the setters, which assert.
  return flag < FLAG_MAX && ((m_flags.load(std::memory_order_relaxed) >> flag) & 1u);
}

bool HDB_ASSIGNMENT::target_matches(const std::string& relative_path) const {
  // A global assignment matches no path, not even an empty one.
  if (m_target.empty()) return false;
  return m_target_glob ? m_target_glob->matches(relative_path) : m_target_name == relative_path;
}

bool HDB_ASSIGNMENT::source_matches(const std::string& relative_path) const {
  if (m_source.empty()) return false;
  return m_source_glob ? m_source_glob->matches(relative_path) : m_source_name == relative_path;
}

HDB_ASSIGNMENT* HDB_ASGN_CONTAINER::find_assignment(ACF_VARIABLE_TYPE_ENUM variable,
                                                    const std::string& target,
                                                    const std::string& source) const {
  // Walks backwards so that the latest of several equal assignments wins. A pattern target is
  // found only by its own text, not by a path it covers.
  for (auto it = m_assignments.rbegin(); it != m_assignments.rend(); ++it) {
    const HDB_ASSIGNMENT* a = *it;
    if (a->get_acf_type() == variable && a->get_target() == target && a->get_source() == source) return *it;
  }
  return nullptr;
}

HDB_ASSIGNMENT* HDB_ASGN_CONTAINER::find_assignment_by_name(const std::string& variable_name,
                                                            const std::string& target,
                                                            const std::string& source) const {
  for (auto it = m_assignments.rbegin(); it != m_assignments.rend(); ++it) {
    const HDB_ASSIGNMENT* a = *it;
    // Only the variable name ignores letter case; target and source must match exactly.
    if (strcasecmp(a->get_variable_name().c_str(), variable_name.c_str()) == 0 && a->get_target() == target &&
        a->get_source() == source) {
      return *it;
    }
  }
  return nullptr;
}

HDB_SECTION* HDB_SECTION::find_section(ACF_SECTION_TYPE_ENUM kind, const std::string& name) const {
  // Looks at direct children only, and the name is case-sensitive.
  for (const auto& child : m_children) {
    if (child->m_kind == kind && child->m_name == name) return child.get();
  }
  return nullptr;
}
