// Instance names: creation, path texts and searches below a name.
#include "platform/hierarchy/hdb_names.h"

#include <algorithm>
#include <string_view>

#include "platform/hierarchy/hdb_glob.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"

namespace {

bool is_valid_leaf(const std::string& leaf) {
  if (leaf.empty()) return false;
  for (char c : leaf) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '|' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

bool can_parent(const HDB_INSTANCE_NAME* parent) {
  return parent != nullptr && !parent->is_wildcard();
}

}  // namespace

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::get_child(const std::string& leaf) const {
  auto it = m_child_by_leaf.find(leaf);
  return it == m_child_by_leaf.end() ? nullptr : it->second;
}

void HDB_INSTANCE_NAME::get_short_hpath(std::string* out, HDB_HPATH_FORMAT_TYPE format) const {
  KORVAN_ASSERT_MODULE(format == HDB_HPATH_SHORT || format == HDB_HPATH_FULL || format == HDB_HPATH_ENTITY,
                       "HDB");
  out->clear();
  if (m_wildcard || m_parent == nullptr) {
    *out = m_leaf;
    return;
  }
  if (format == HDB_HPATH_SHORT) {
    *out = m_path;
    return;
  }
  const HDB_INSTANCE_NAME* root = m_namespace->get_rooted_at();
  *out = root->m_leaf;
  if (format == HDB_HPATH_FULL) {
    *out += '|';
    *out += m_path;
    return;
  }
  std::vector<const HDB_INSTANCE_NAME*> chain;
  for (const HDB_INSTANCE_NAME* n = this; n->m_parent != nullptr; n = n->m_parent) chain.push_back(n);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    *out += '|';
    if (!(*it)->m_entity.empty()) {
      *out += (*it)->m_entity;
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
  if (!can_parent(parent) || !is_valid_leaf(name)) return nullptr;
  return parent->m_namespace->adopt_name(parent, name, flags);
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::create_synthesized_name(HDB_INSTANCE_NAME* parent,
                                                              const std::string& name, bool make_unique,
                                                              bool registered, bool* renamed) {
  if (renamed != nullptr) *renamed = false;
  if (!can_parent(parent) || !is_valid_leaf(name)) return nullptr;
  const unsigned bits = HDB_INAME_SYNTHESIZED | (registered ? HDB_INAME_REGISTERED : 0u);
  HDB_INSTANCE_NAME* existing = parent->get_child(name);
  if (existing == nullptr) return parent->m_namespace->adopt_name(parent, name, HDB_INSTANCE_NAME_FLAG(bits));
  if (!make_unique) return existing;
  // Counting on from the last suffix handed out keeps many clashes on one base linear.
  unsigned& next = parent->m_next_unique[name];
  std::string candidate;
  do {
    candidate = name + "~" + std::to_string(++next);
  } while (parent->get_child(candidate) != nullptr);
  if (renamed != nullptr) *renamed = true;
  return parent->m_namespace->adopt_name(parent, candidate, HDB_INSTANCE_NAME_FLAG(bits));
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::find_in_descendants(const std::string& path, bool use_wildcards,
                                                          HDB_SCOPE_ENUM scope) const {
  if (m_wildcard || path.empty()) return nullptr;
  if (!use_wildcards) {
    const std::string plain = platform::hdb_unescape_name(path);
    if (scope == HDB_SCOPE_CHILDREN) return get_child(plain);
    return m_namespace->find_name(m_path.empty() ? plain : m_path + "|" + plain);
  }
  const platform::HDB_GLOB glob(path);
  if (scope == HDB_SCOPE_CHILDREN) {
    for (HDB_INSTANCE_NAME* child : m_children) {
      if (glob.matches(child->m_leaf)) return child;
    }
    return nullptr;
  }
  const size_t prefix = m_path.empty() ? 0 : m_path.size() + 1;
  std::vector<HDB_INSTANCE_NAME*> stack(m_children.rbegin(), m_children.rend());
  while (!stack.empty()) {
    HDB_INSTANCE_NAME* n = stack.back();
    stack.pop_back();
    if (glob.matches(std::string_view(n->m_path).substr(prefix))) return n;
    stack.insert(stack.end(), n->m_children.rbegin(), n->m_children.rend());
  }
  return nullptr;
}

std::vector<HDB_INSTANCE_NAME*> HDB_INSTANCE_NAME::find_all_in_descendants(const std::string& pattern,
                                                                           HDB_SCOPE_ENUM scope) const {
  std::vector<HDB_INSTANCE_NAME*> found;
  if (m_wildcard) return found;
  const platform::HDB_GLOB glob(pattern);
  const size_t prefix = m_path.empty() ? 0 : m_path.size() + 1;
  std::vector<HDB_INSTANCE_NAME*> stack(m_children.rbegin(), m_children.rend());
  while (!stack.empty()) {
    HDB_INSTANCE_NAME* n = stack.back();
    stack.pop_back();
    if (glob.matches(std::string_view(n->m_path).substr(prefix))) found.push_back(n);
    if (scope == HDB_SCOPE_DESCENDANTS)
      stack.insert(stack.end(), n->m_children.rbegin(), n->m_children.rend());
  }
  return found;
}

void HDB_INSTANCE_NAME::set_entity(const std::string& entity, const std::string& library) {
  m_entity = entity;
  m_library = library;
}

void HDB_INSTANCE_NAME::set_source_location(const std::string& file, int line) {
  m_source_file = file;
  m_source_line = line < 0 ? 0 : line;
}

bool HDB_INSTANCE_NAME::set_group(HDB_INSTANCE_NAME* group) {
  if (group == this || m_wildcard) return false;
  if (group != nullptr && (group->m_namespace != m_namespace || group->m_wildcard)) return false;
  if (m_group != nullptr) {
    auto& members = m_group->m_members;
    members.erase(std::find(members.begin(), members.end(), this));
  }
  m_group = group;
  if (group != nullptr) group->m_members.push_back(this);
  return true;
}

const HDB_OPTION_INTERFACE* HDB_INSTANCE_NAME::get_option_parent() const {
  if (m_wildcard) return nullptr;
  if (m_parent != nullptr) return m_parent;
  return m_namespace;
}
