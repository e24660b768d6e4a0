// Name tables of the catalogues.
#include "platform/catalog/cat_tables.h"

#include <algorithm>

#include "platform/messages/msg_internal_error.h"

namespace platform {

CAT_NAME_TABLE::CAT_NAME_TABLE(std::span<const ROW> rows, std::span<const ALIAS> aliases,
                               const char* namespace_name) {
  build(rows, aliases, namespace_name);
}

CAT_NAME_TABLE::CAT_NAME_TABLE(std::vector<OWNED_ROW> rows, const char* namespace_name,
                               bool symbols_from_text) {
  m_entries.reserve(rows.size());
  for (auto& row : rows) {
    const bool has_text = !row.text.empty();
    m_entries.push_back({row.value, std::move(row.name), std::move(row.text), has_text, KSYM()});
  }
  index({}, namespace_name, symbols_from_text);
}

void CAT_NAME_TABLE::build(std::span<const ROW> rows, std::span<const ALIAS> aliases,
                           const char* namespace_name) {
  m_entries.reserve(rows.size());
  for (const ROW& row : rows) {
    KORVAN_ASSERT_MODULE(row.name != nullptr && *row.name != '\0', "CAT");
    const bool has_text = row.text != nullptr && *row.text != '\0';
    m_entries.push_back({row.value, row.name, has_text ? row.text : "", has_text, KSYM()});
  }
  index(aliases, namespace_name, false);
}

void CAT_NAME_TABLE::index(std::span<const ALIAS> aliases, const char* namespace_name,
                           bool symbols_from_text) {
  int largest = -1;
  for (const ENTRY& entry : m_entries) {
    KORVAN_ASSERT_MODULE(entry.value >= 0, "CAT");
    largest = std::max(largest, entry.value);
  }
  m_by_value.assign(static_cast<size_t>(largest + 1), nullptr);
  if (namespace_name != nullptr) m_namespace = KSYM::use_namespace(namespace_name);
  // Sized once: the tables are built on first use, which a first load of a netlist waits for.
  m_values.reserve(m_entries.size());
  m_by_name.reserve(2 * m_entries.size() + aliases.size());
  if (!m_namespace.is_null()) m_by_symbol.reserve(m_entries.size() + aliases.size());

  for (ENTRY& entry : m_entries) {
    KORVAN_ASSERT_MODULE(m_by_value[entry.value] == nullptr, "CAT");
    m_by_value[entry.value] = &entry;
    m_values.push_back(entry.value);
    KORVAN_ASSERT_MODULE(m_by_name.emplace(entry.name, entry.value).second, "CAT");
    if (entry.has_text && entry.text != entry.name) {
      KORVAN_ASSERT_MODULE(m_by_name.emplace(entry.text, entry.value).second, "CAT");
    }
    if (!m_namespace.is_null()) {
      const std::string& symbol_text = symbols_from_text && entry.has_text ? entry.text : entry.name;
      entry.symbol = KSYM::use(m_namespace, symbol_text.c_str());
      KORVAN_ASSERT_MODULE(!entry.symbol.is_null(), "CAT");
      KORVAN_ASSERT_MODULE(m_by_symbol.emplace(entry.symbol, entry.value).second, "CAT");
    }
  }
  std::sort(m_values.begin(), m_values.end());

  m_alias_names.reserve(aliases.size());
  for (const ALIAS& alias : aliases) m_alias_names.emplace_back(alias.alias);
  for (size_t i = 0; i < aliases.size(); ++i) {
    int value = 0;
    KORVAN_ASSERT_MODULE(value_of(aliases[i].name, &value), "CAT");
    KORVAN_ASSERT_MODULE(m_by_name.emplace(m_alias_names[i], value).second, "CAT");
    if (!m_namespace.is_null()) {
      const KSYM symbol = KSYM::use(m_namespace, m_alias_names[i].c_str());
      KORVAN_ASSERT_MODULE(!symbol.is_null(), "CAT");
      m_by_symbol.emplace(symbol, value);
    }
  }
}

const CAT_NAME_TABLE::ENTRY* CAT_NAME_TABLE::entry_of(int value) const {
  if (value < 0 || static_cast<size_t>(value) >= m_by_value.size()) return nullptr;
  return m_by_value[value];
}

const char* CAT_NAME_TABLE::name_of(int value) const {
  const ENTRY* entry = entry_of(value);
  return entry ? entry->name.c_str() : nullptr;
}

const char* CAT_NAME_TABLE::text_of(int value) const {
  const ENTRY* entry = entry_of(value);
  return entry && entry->has_text ? entry->text.c_str() : nullptr;
}

bool CAT_NAME_TABLE::value_of(std::string_view name_or_text, int* out) const {
  auto it = m_by_name.find(name_or_text);
  if (it == m_by_name.end()) return false;
  *out = it->second;
  return true;
}

KSYM CAT_NAME_TABLE::symbol_of(int value) const {
  const ENTRY* entry = entry_of(value);
  return entry ? entry->symbol : KSYM::NULL_VALUE();
}

bool CAT_NAME_TABLE::value_of(KSYM symbol, int* out) const {
  auto it = m_by_symbol.find(symbol);
  if (it == m_by_symbol.end()) return false;
  *out = it->second;
  return true;
}

std::string cat_strip_affixes(std::string_view name, std::initializer_list<std::string_view> prefixes,
                              std::string_view suffix) {
  for (std::string_view prefix : prefixes) {
    if (name.substr(0, prefix.size()) == prefix) {
      name.remove_prefix(prefix.size());
      break;
    }
  }
  if (!suffix.empty() && name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix) {
    name.remove_suffix(suffix.size());
  }
  return std::string(name);
}

}  // namespace platform
