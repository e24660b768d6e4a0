// A name table of a sparse enum built from its rows: value -> name by dense index over the value
// range, name -> value by hash, and optionally each name interned as a symbol of the enum's own
// namespace. Built once, read-only afterwards.
#pragma once

// Overview
//   Every catalogue (port types, atom types, basic types, bits, elements, ...) keeps its rows in an
//   X-macro .def file and builds one CAT_NAME_TABLE from them in a function-local static:
//       static const platform::CAT_NAME_TABLE table(k_rows, k_aliases, "DB_INPUT_PORT_TYPE");
//   A row has a value, an enumerator name and a second representation (the user text, may be
//   null). An alias is a second enumerator name for the value of an existing row.
//
// Invariants (checked while building; a broken table is an internal error of module "CAT")
//   - values are >= 0 and unique; names, aliases and texts are unique across the whole table
//     (a row's text may equal its own name);
//   - size() is the largest value plus one: the enum's run-time "max";
//   - with a namespace, every name and alias is a symbol of it, and symbol_of(value) is the
//     symbol of the row's name (never of an alias); tables of OWNED_ROWs may intern the texts
//     instead of the names;
//   - text pointers stay valid for the life of the table; reads are safe from many threads.
//
// A ROW's texts are kept by pointer (the rows are literals of the .def files); an OWNED_ROW's are
// copied into one block. Tables are built on first use, often by the first load of a netlist in
// a process, which waits for them: the build allocates a handful of flat arrays rather than a
// node per name, and the index by value is paged (port values run to tens of thousands for a few
// hundred rows: two bytes a value took 50 KB a table, a dozen page faults of a first load for each,
// where the pages that hold rows take about 4 KB).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/symbols/ksym.h"

namespace platform {

class CAT_NAME_TABLE {
 public:
  struct ROW {
    int value;
    const char* name;
    const char* text;  // a second representation (user text), may be null
  };
  struct ALIAS {
    const char* alias;
    const char* name;  // the name of an existing row
  };
  // A row whose texts are made at load (derived names); the table keeps its own copies.
  struct OWNED_ROW {
    int value;
    std::string name;
    std::string text;
  };

  template <size_t N>
  explicit CAT_NAME_TABLE(const ROW (&rows)[N]) {
    build(std::span<const ROW>(rows, N), {}, nullptr);
  }
  CAT_NAME_TABLE(std::span<const ROW> rows, std::span<const ALIAS> aliases, const char* namespace_name);
  // With `symbols_from_text`, a row's symbol is its text (its name when it has none).
  CAT_NAME_TABLE(std::vector<OWNED_ROW> rows, const char* namespace_name, bool symbols_from_text = false);

  CAT_NAME_TABLE(const CAT_NAME_TABLE&) = delete;
  CAT_NAME_TABLE& operator=(const CAT_NAME_TABLE&) = delete;

  // Largest value plus one (0 for an empty table).
  unsigned size() const { return m_size; }
  // Number of rows (aliases not counted).
  size_t row_count() const { return m_entries.size(); }
  // The values of the rows, ascending.
  const std::vector<int>& values() const { return m_values; }

  const char* name_of(int value) const;
  // Null when the value has no row, or its row has no text.
  const char* text_of(int value) const;
  // The value of a name, alias or text.
  bool value_of(std::string_view name_or_text, int* out) const;
  bool contains(int value) const { return entry_of(value) != nullptr; }

  // The enum's namespace; NULL_VALUE() for a table built without one.
  KSYM namespace_symbol() const { return m_namespace; }
  // The symbol of the row's name; NULL_VALUE() when the value has no row or there is no namespace.
  KSYM symbol_of(int value) const;
  // The value of a symbol of the namespace (name or alias); false for any other symbol.
  bool value_of(KSYM symbol, int* out) const;

 private:
  struct ENTRY {
    int value;
    const char* name;
    const char* text;  // "" when the row has none
    bool has_text;
    KSYM symbol;
  };
  // A name, alias or text and the value it stands for.
  struct NAMED {
    std::string_view text;
    int value;
  };
  struct SYMBOL_SLOT {
    uint32_t id;  // 0: free
    int value;
  };
  void build(std::span<const ROW> rows, std::span<const ALIAS> aliases, const char* namespace_name);
  void index(std::span<const ALIAS> aliases, const char* namespace_name, bool symbols_from_text);
  // Adds a text for `value`; false when the table already has that text.
  bool add_name(std::string_view text, int value);
  const NAMED* find_name(std::string_view text) const;
  // Adds a symbol for `value`; false (the first value kept) when the table already has it.
  bool add_symbol(KSYM symbol, int value);
  const ENTRY* entry_of(int value) const;

  // The index by value in pages of k_page values, made only where rows are: the page of value v is
  // number m_page_of[v >> k_page_shift] (plus one; 0: no row there), its entries in m_by_value.
  static constexpr unsigned k_page_shift = 5;
  static constexpr size_t k_page = size_t{1} << k_page_shift;

  std::vector<ENTRY> m_entries;
  unsigned m_size = 0;
  std::vector<uint16_t> m_page_of;
  std::vector<uint16_t> m_by_value;  // the row's index plus one; 0: no row
  std::vector<int> m_values;
  std::vector<NAMED> m_names;
  std::vector<uint32_t> m_name_slots;  // open addressing: an index into m_names plus one; 0: free
  std::vector<SYMBOL_SLOT> m_symbol_slots;
  std::unique_ptr<char[]> m_owned_texts;  // the texts of OWNED_ROWs, each ended by a NUL
  KSYM m_namespace;
};

// An append-only list of heap items with reads that take no lock: items are published by a
// release store of the count, and never move or die before the list. Writers must be serialised by
// the caller (one mutex around push()). The capacity is fixed so that the slot array never moves.
template <class T>
class CAT_APPEND_ONLY {
 public:
  explicit CAT_APPEND_ONLY(unsigned capacity) : m_capacity(capacity) {}
  CAT_APPEND_ONLY(const CAT_APPEND_ONLY&) = delete;
  CAT_APPEND_ONLY& operator=(const CAT_APPEND_ONLY&) = delete;

  unsigned capacity() const { return m_capacity; }
  unsigned size() const { return m_count.load(std::memory_order_acquire); }
  // Null for an index not below size().
  const T* at(unsigned index) const { return index < size() ? m_slots[index].get() : nullptr; }
  // Appends `item`; false (item dropped) when the list is full.
  bool push(std::unique_ptr<T> item) {
    const unsigned count = m_count.load(std::memory_order_relaxed);
    if (count >= m_capacity) return false;
    if (!m_slots) m_slots = std::make_unique<std::unique_ptr<T>[]>(m_capacity);
    m_slots[count] = std::move(item);
    m_count.store(count + 1, std::memory_order_release);
    return true;
  }

 private:
  unsigned m_capacity;
  std::unique_ptr<std::unique_ptr<T>[]> m_slots;  // allocated by the first push
  std::atomic<unsigned> m_count{0};
};

// `name` without the first of `prefixes` it starts with and without `suffix` at its end (each only
// when present): cat_strip_affixes("CDB_ATOM_FF_ENUM", {"CDB_ATOM_"}, "_ENUM") is "FF".
std::string cat_strip_affixes(std::string_view name, std::initializer_list<std::string_view> prefixes,
                              std::string_view suffix);

// Largest value plus one of a list of values (0 for none); for compile-time maxima of .def rows.
constexpr int cat_max_plus_one(std::initializer_list<int> values) {
  int largest = -1;
  for (int value : values) largest = value > largest ? value : largest;
  return largest + 1;
}

}  // namespace platform
