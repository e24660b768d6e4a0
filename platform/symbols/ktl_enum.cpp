// Name tables of run-time sized enums and the value holders that answer through them.
#include "platform/symbols/ktl_enum.h"

namespace platform {

// Names go in through add(), which interns each one and records it twice: in a vector indexed by
// value and in a hash map from text to value. The two grow together, so the vector's size is both
// the next value handed out and the answer for an unknown name. The holder methods at the end
// forward to the bound table and give a fixed answer when there is none.
KTL_ENUM_TRANSLATOR::KTL_ENUM_TRANSLATOR(const char* enum_name)
    : m_namespace(KSYM::use_namespace(enum_name)) {}

std::optional<KTL_ENUM_TRANSLATOR> KTL_ENUM_TRANSLATOR::from_names(const char* enum_name,
                                                                   std::span<const char* const> names) {
  KTL_ENUM_TRANSLATOR table(enum_name);
  table.m_symbols.reserve(names.size());
  table.m_value_by_name.reserve(names.size());
  for (const char* name : names) {
    // One refused name drops the whole table; skipping it would shift every later name off its
    // position in `names`.
    if (table.add(name) < 0) return std::nullopt;
  }
  return table;
}

int KTL_ENUM_TRANSLATOR::add(const char* name) {
  if (name == nullptr || name[0] == '\0' || m_value_by_name.contains(name)) return -1;
  const KSYM sym = KSYM::use(m_namespace, name);
  if (sym.is_null()) return -1;
  const int value = size();
  m_symbols.push_back(sym);
  // The key views the interned text, since a view of the caller's `name` would dangle once that
  // buffer is gone.
  m_value_by_name.emplace(sym.cname(), value);
  return value;
}

const char* KTL_ENUM_TRANSLATOR::name_of(int value) const noexcept {
  return value >= 0 && value < size() ? m_symbols[static_cast<std::size_t>(value)].cname() : nullptr;
}

KSYM KTL_ENUM_TRANSLATOR::symbol_of(int value) const noexcept {
  return value >= 0 && value < size() ? m_symbols[static_cast<std::size_t>(value)] : KSYM::NULL_VALUE();
}

int KTL_ENUM_TRANSLATOR::value_of(std::string_view name) const {
  const auto it = m_value_by_name.find(name);
  return it == m_value_by_name.end() ? size() : it->second;
}

int KTL_ENUM_TRANSLATOR::value_of(const char* name) const {
  return name == nullptr ? size() : value_of(std::string_view(name));
}

int KTL_ENUM_TRANSLATOR::value_of(KSYM sym) const {
  // A symbol of another namespace may carry the same text, which the lookup by text below would
  // accept.
  if (sym.is_null() || sym.get_namespace() != m_namespace) return size();
  return value_of(std::string_view(sym.cname()));
}

}  // namespace platform

bool KTL_ENUM_BASE::set_value_by_name(const char* name) {
  const int value = value_of(name);
  // An unbound holder gets 0 for both value and size(), so it also fails here.
  if (value >= size()) return false;
  m_value = value;
  return true;
}

const char* KTL_ENUM_BASE::name_of(int value) const noexcept {
  return m_translator == nullptr ? nullptr : m_translator->name_of(value);
}

int KTL_ENUM_BASE::value_of(const char* name) const {
  return m_translator == nullptr ? 0 : m_translator->value_of(name);
}

KSYM KTL_ENUM_BASE::symbol_of(int value) const noexcept {
  return m_translator == nullptr ? KSYM::NULL_VALUE() : m_translator->symbol_of(value);
}
