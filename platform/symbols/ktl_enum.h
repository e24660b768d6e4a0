// Run-time sized enums: the name table of one enum (platform::KTL_ENUM_TRANSLATOR) and the
// enum value holders bound to it (KTL_ENUM_BASE, typed as KTL_ENUM_TYPE<E>).
#pragma once

// Overview
//   A translator is the table of one enum: values 0..size()-1 in insertion order, each with a
//   name text and a symbol interned in the enum's own namespace (named after the enum, e.g. the
//   values of "DB_INPUT_PORT_TYPE" are symbols of the namespace "DB_INPUT_PORT_TYPE"). It is built
//   once, from a static array of names or by add() at load, and is read-only afterwards:
//       static const auto s_modes = platform::KTL_ENUM_TRANSLATOR::from_names("MODE", names);
//       s_modes->value_of("FAST");   // size() when there is no such name
//   size() is the enum's run-time "max": the value that stands for "not found" or "any".
//
//   KTL_ENUM_BASE holds one int value of an enum, optionally bound to the enum's translator, and
//   answers the table's questions through it. A default-constructed holder has no translator
//   (size() 0, no names) and value 0; readers fill it with set_value(). KTL_ENUM_TYPE<E> is the
//   same holder typed by a C++ enum E, so values go in and out as E.
//
// Invariants
//   - Names within one table are unique, non-empty and case-sensitive; lookups by name or symbol
//     are hash lookups, never scans.
//   - A name's text pointer is its symbol's cname(): stable for the whole process.
//   - Reads are safe from many threads once the table is built; add() is not (build at load).
//   - A holder does not own its translator, which must outlive it.

#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/symbols/ksym.h"

namespace platform {

class KTL_ENUM_TRANSLATOR {
 public:
  // An empty table whose symbols live in the namespace named `enum_name`. With a null or empty
  // name, or when that namespace is finalized against the new names, add() fails.
  explicit KTL_ENUM_TRANSLATOR(const char* enum_name);

  // A table holding `names` as values 0, 1, ... in order; std::nullopt when a name is null, empty
  // or repeated, or cannot be interned (see add()).
  static std::optional<KTL_ENUM_TRANSLATOR> from_names(const char* enum_name,
                                                       std::span<const char* const> names);

  KTL_ENUM_TRANSLATOR(KTL_ENUM_TRANSLATOR&&) noexcept = default;
  KTL_ENUM_TRANSLATOR& operator=(KTL_ENUM_TRANSLATOR&&) noexcept = default;
  KTL_ENUM_TRANSLATOR(const KTL_ENUM_TRANSLATOR&) = delete;
  KTL_ENUM_TRANSLATOR& operator=(const KTL_ENUM_TRANSLATOR&) = delete;

  // Appends `name` as the next value and returns it; -1 (table unchanged) when the name is null,
  // empty or already in the table, or the enum's namespace refuses it.
  int add(const char* name);

  int size() const noexcept { return static_cast<int>(m_symbols.size()); }
  // The enum's name and namespace.
  const char* get_name() const noexcept { return m_namespace.cname(); }
  KSYM get_namespace() const noexcept { return m_namespace; }

  // Null when `value` is out of range.
  const char* name_of(int value) const noexcept;
  // NULL_VALUE() when `value` is out of range.
  KSYM symbol_of(int value) const noexcept;
  // size() when the table has no such name.
  int value_of(const char* name) const;
  int value_of(std::string_view name) const;
  // size() when `sym` is not one of the table's symbols.
  int value_of(KSYM sym) const;

 private:
  KSYM m_namespace;
  std::vector<KSYM> m_symbols;
  std::unordered_map<std::string_view, int> m_value_by_name;  // views of the symbols' cname()
};

}  // namespace platform

class KTL_ENUM_BASE {
 public:
  KTL_ENUM_BASE() noexcept = default;
  explicit KTL_ENUM_BASE(const platform::KTL_ENUM_TRANSLATOR& translator, int value = 0) noexcept
      : m_translator(&translator), m_value(value) {}

  int get_value() const noexcept { return m_value; }
  // Stores any int; is_valid() tells whether the table knows it.
  void set_value(int value) noexcept { m_value = value; }
  // Sets the value named `name`; false (value unchanged) when the table has no such name.
  bool set_value_by_name(const char* name);
  bool is_valid() const noexcept { return m_value >= 0 && m_value < size(); }

  // Null for an unbound holder.
  const platform::KTL_ENUM_TRANSLATOR* get_translator() const noexcept { return m_translator; }

  // The table's answers; an unbound holder has size() 0 and knows no names.
  int size() const noexcept { return m_translator == nullptr ? 0 : m_translator->size(); }
  const char* name_of(int value) const noexcept;
  int value_of(const char* name) const;
  KSYM symbol_of(int value) const noexcept;

  // Name and symbol of the held value (null when it is out of range).
  const char* name() const noexcept { return name_of(m_value); }
  KSYM symbol() const noexcept { return symbol_of(m_value); }

 private:
  const platform::KTL_ENUM_TRANSLATOR* m_translator = nullptr;
  int m_value = 0;
};

// The holder typed by the C++ enum E whose values the table names. Adds no state, so a
// KTL_ENUM_TYPE<E> can be filled through a KTL_ENUM_BASE pointer.
template <class E>
requires std::is_enum_v<E>
class KTL_ENUM_TYPE : public KTL_ENUM_BASE {
 public:
  KTL_ENUM_TYPE() noexcept = default;
  explicit KTL_ENUM_TYPE(const platform::KTL_ENUM_TRANSLATOR& translator, E value = E{}) noexcept
      : KTL_ENUM_BASE(translator, static_cast<int>(value)) {}

  E get_value() const noexcept { return static_cast<E>(KTL_ENUM_BASE::get_value()); }
  void set_value(E value) noexcept { KTL_ENUM_BASE::set_value(static_cast<int>(value)); }

  const char* name_of(E value) const noexcept { return KTL_ENUM_BASE::name_of(static_cast<int>(value)); }
  KSYM symbol_of(E value) const noexcept { return KTL_ENUM_BASE::symbol_of(static_cast<int>(value)); }
  // static_cast<E>(size()) when the table has no such name.
  E value_of(const char* name) const { return static_cast<E>(KTL_ENUM_BASE::value_of(name)); }
  E max_value() const noexcept { return static_cast<E>(size()); }
};
