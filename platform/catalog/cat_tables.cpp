// Name tables of the catalogues.
#include "platform/catalog/cat_tables.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "platform/messages/msg_internal_error.h"

namespace platform {

namespace {

// Where `value` stands in the pages of the index by value, its page being number `page` (plus one).
size_t index_of(int value, uint16_t page, size_t page_shift) {
  // `page` is stored plus one and must not be 0. With a shift of 5, value 70 on page 2 gives (1 <<
  // 5) | 6 = 38.
  return (static_cast<size_t>(page - 1) << page_shift) | (static_cast<size_t>(value) & ((size_t{1} << page_shift) - 1));
}

// Open-addressing tables at most half full.
size_t slots_for(size_t keys) {
  // The power of two lets the probes wrap with a mask, and the free half guarantees a free slot
  // that ends each search: 20 keys ask for 40 and get 64 slots.
  return std::bit_ceil(std::max<size_t>(16, 2 * keys));
}

}  // namespace

CAT_NAME_TABLE::CAT_NAME_TABLE(std::span<const ROW> rows, std::span<const ALIAS> aliases,
                               const char* namespace_name) {
  build(rows, aliases, namespace_name);
}

CAT_NAME_TABLE::CAT_NAME_TABLE(std::vector<OWNED_ROW> rows, const char* namespace_name,
                               bool symbols_from_text) {
  size_t bytes = 0;
  // The 2 covers the NULs of name and text. The block gets its full size up front because entries
  // point into it and it must not move.
  for (const OWNED_ROW& row : rows) bytes += row.name.size() + row.text.size() + 2;
  m_owned_texts = std::make_unique_for_overwrite<char[]>(std::max<size_t>(bytes, 1));
  char* next = m_owned_texts.get();
  auto keep = [&next](const std::string& text) {
    char* kept = next;
    std::memcpy(kept, text.c_str(), text.size() + 1);
    next += text.size() + 1;
    return kept;
  };
  m_entries.reserve(rows.size());
  for (const OWNED_ROW& row : rows) {
    const char* name = keep(row.name);
    m_entries.push_back({row.value, name, keep(row.text), !row.text.empty(), KSYM()});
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
  // Rows are stored as index plus one in 16 bits with 0 for none, so the count must stay below
  // 65535.
  KORVAN_ASSERT_MODULE(m_entries.size() < UINT16_MAX, "CAT");
  int largest = -1;
  for (const ENTRY& entry : m_entries) {
    KORVAN_ASSERT_MODULE(entry.value >= 0, "CAT");
    KORVAN_ASSERT_MODULE(*entry.name != '\0', "CAT");
    largest = std::max(largest, entry.value);
  }
  m_size = static_cast<unsigned>(largest + 1);
  // Rounds up to whole pages: a size of 70 gives (70 + 31) >> 5 = 3.
  m_page_of.assign((m_size + k_page - 1) >> k_page_shift, 0);
  for (const ENTRY& entry : m_entries) {
    uint16_t& page = m_page_of[static_cast<size_t>(entry.value) >> k_page_shift];
    if (page != 0) continue;
    // The new page is appended zeroed, so its number plus one is the page count after growing: the
    // first page is stored as 1.
    m_by_value.resize(m_by_value.size() + k_page, 0);
    page = static_cast<uint16_t>(m_by_value.size() >> k_page_shift);
  }
  if (namespace_name != nullptr) m_namespace = KSYM::use_namespace(namespace_name);
  // The slot tables never grow, so they are sized for the most keys possible: a name and a text
  // for each row, plus the aliases.
  const size_t names = 2 * m_entries.size() + aliases.size();
  m_values.reserve(m_entries.size());
  m_names.reserve(names);
  m_name_slots.assign(slots_for(names), 0);
  if (!m_namespace.is_null()) m_symbol_slots.assign(slots_for(m_entries.size() + aliases.size()), {0, 0});

  for (size_t i = 0; i < m_entries.size(); ++i) {
    ENTRY& entry = m_entries[i];
    const uint16_t page = m_page_of[static_cast<size_t>(entry.value) >> k_page_shift];
    uint16_t& row = m_by_value[index_of(entry.value, page, k_page_shift)];
    KORVAN_ASSERT_MODULE(row == 0, "CAT");
    row = static_cast<uint16_t>(i + 1);
    m_values.push_back(entry.value);
    KORVAN_ASSERT_MODULE(add_name(entry.name, entry.value), "CAT");
    // A text equal to its row's own name is skipped, since add_name would report it as a
    // duplicate.
    if (entry.has_text && std::string_view(entry.text) != entry.name) {
      KORVAN_ASSERT_MODULE(add_name(entry.text, entry.value), "CAT");
    }
    if (!m_namespace.is_null()) {
      const char* symbol_text = symbols_from_text && entry.has_text ? entry.text : entry.name;
      entry.symbol = KSYM::use(m_namespace, symbol_text);
      KORVAN_ASSERT_MODULE(!entry.symbol.is_null() && add_symbol(entry.symbol, entry.value), "CAT");
    }
  }
  // Rows may come in any order, while values() promises ascending ones.
  std::sort(m_values.begin(), m_values.end());

  // Aliases come after all rows, because value_of must find the name they refer to, whichever row
  // has it.
  for (const ALIAS& alias : aliases) {
    int value = 0;
    KORVAN_ASSERT_MODULE(alias.alias != nullptr && *alias.alias != '\0', "CAT");
    KORVAN_ASSERT_MODULE(value_of(alias.name, &value), "CAT");
    KORVAN_ASSERT_MODULE(add_name(alias.alias, value), "CAT");
    if (!m_namespace.is_null()) {
      const KSYM symbol = KSYM::use(m_namespace, alias.alias);
      KORVAN_ASSERT_MODULE(!symbol.is_null(), "CAT");
      // The result is not checked: if the symbol is already present, its first value stays.
      add_symbol(symbol, value);
    }
  }
}

// Linear probing from the text's hash to the first free slot or an equal text. Only a view is
// stored, so the characters must outlive the table.
bool CAT_NAME_TABLE::add_name(std::string_view text, int value) {
  const size_t mask = m_name_slots.size() - 1;
  for (size_t i = std::hash<std::string_view>{}(text) & mask;; i = (i + 1) & mask) {
    if (m_name_slots[i] == 0) {
      m_names.push_back({text, value});
      m_name_slots[i] = static_cast<uint32_t>(m_names.size());
      return true;
    }
    if (m_names[m_name_slots[i] - 1].text == text) return false;
  }
}

const CAT_NAME_TABLE::NAMED* CAT_NAME_TABLE::find_name(std::string_view text) const {
  // With no slots the mask would wrap to all ones and the loop would read outside the vector.
  if (m_name_slots.empty()) return nullptr;
  const size_t mask = m_name_slots.size() - 1;
  for (size_t i = std::hash<std::string_view>{}(text) & mask; m_name_slots[i] != 0; i = (i + 1) & mask) {
    const NAMED& named = m_names[m_name_slots[i] - 1];
    if (named.text == text) return &named;
  }
  return nullptr;
}

bool CAT_NAME_TABLE::add_symbol(KSYM symbol, int value) {
  const size_t mask = m_symbol_slots.size() - 1;
  // value_of(KSYM) must start from the same product, or it misses stored symbols. Id 0 marks a
  // free slot and cannot be a key.
  for (size_t i = std::hash<uint32_t>{}(symbol.id() * 0x9E3779B1u) & mask;; i = (i + 1) & mask) {
    if (m_symbol_slots[i].id == 0) {
      m_symbol_slots[i] = {symbol.id(), value};
      return true;
    }
    if (m_symbol_slots[i].id == symbol.id()) return false;
  }
}

const CAT_NAME_TABLE::ENTRY* CAT_NAME_TABLE::entry_of(int value) const {
  if (value < 0 || static_cast<unsigned>(value) >= m_size) return nullptr;
  const uint16_t page = m_page_of[static_cast<size_t>(value) >> k_page_shift];
  // Page 0 means no row in this block of 32 values, and index_of would wrap on it.
  if (page == 0) return nullptr;
  const uint16_t row = m_by_value[index_of(value, page, k_page_shift)];
  return row == 0 ? nullptr : &m_entries[row - 1];
}

const char* CAT_NAME_TABLE::name_of(int value) const {
  const ENTRY* entry = entry_of(value);
  return entry ? entry->name : nullptr;
}

const char* CAT_NAME_TABLE::text_of(int value) const {
  const ENTRY* entry = entry_of(value);
  return entry && entry->has_text ? entry->text : nullptr;
}

bool CAT_NAME_TABLE::value_of(std::string_view name_or_text, int* out) const {
  const NAMED* named = find_name(name_or_text);
  if (named == nullptr) return false;
  *out = named->value;
  return true;
}

KSYM CAT_NAME_TABLE::symbol_of(int value) const {
  const ENTRY* entry = entry_of(value);
  return entry ? entry->symbol : KSYM::NULL_VALUE();
}

bool CAT_NAME_TABLE::value_of(KSYM symbol, int* out) const {
  if (symbol.is_null() || m_symbol_slots.empty()) return false;
  const size_t mask = m_symbol_slots.size() - 1;
  for (size_t i = std::hash<uint32_t>{}(symbol.id() * 0x9E3779B1u) & mask; m_symbol_slots[i].id != 0;
       i = (i + 1) & mask) {
    if (m_symbol_slots[i].id == symbol.id()) {
      *out = m_symbol_slots[i].value;
      return true;
    }
  }
  return false;
}

std::string cat_strip_affixes(std::string_view name, std::initializer_list<std::string_view> prefixes,
                              std::string_view suffix) {
  // Only the first match in list order is removed, so longer prefixes go before shorter ones:
  // {"A_", "A_B_"} turns "A_B_X" into "B_X".
  for (std::string_view prefix : prefixes) {
    if (name.substr(0, prefix.size()) == prefix) {
      name.remove_prefix(prefix.size());
      break;
    }
  }
  // The suffix is tested on what the prefix left, so the two cannot overlap; a name equal to the
  // suffix becomes empty. The size test keeps the subtraction from wrapping.
  if (!suffix.empty() && name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix) {
    name.remove_suffix(suffix.size());
  }
  return std::string(name);
}

}  // namespace platform
