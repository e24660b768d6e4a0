// Interned symbols: KSYM, a 32-bit handle to a name interned in a namespace, and
// KSYM_SCOPED_SYMBOL, a symbol whose type says which namespace it belongs to.
#pragma once

// Overview
//   A namespace is itself a symbol, interned by name in a hidden root namespace:
//       KSYM ns  = KSYM::use_namespace("DEV_LOCATION_ELEMENT");
//       KSYM sym = KSYM::use(ns, "FF");        // created on first use
//       KSYM old = KSYM::get(ns, "FF");        // never creates; NULL_VALUE() when absent
//   Names are case-sensitive. Equal names in one namespace give equal symbols for the whole
//   process; equal names in different namespaces give different symbols.
//
//   Nested namespaces: the name text of any symbol names a namespace of its own, so
//       KSYM fields = KSYM::use_namespace(property.cname());
//   opens the namespace "nested under" `property`. Namespaces are keyed by name alone, so two
//   symbols with the same text in different namespaces share that nested namespace.
//
//   A namespace symbol answers get_namespace() with NULL_VALUE() and its full name is its own
//   name; any other symbol's full name is "<namespace>::<name>" (two colons, no blanks), which
//   find_namespace() and get() read back as long as the namespace name has no colons.
//
// Finalized namespaces
//   finalize_namespace(ns) closes a namespace: use() of a name it does not hold then returns
//   NULL_VALUE() (existing names are still found). The caller decides whether that is an error.
//
// Invariants
//   - Symbols and namespaces are never removed; cname() is a stable, NUL-terminated text for the
//     life of the process (the table is deliberately never destroyed, so symbols stay usable in
//     the destructors of other static objects).
//   - Ids are dense, in creation order; id 0 is NULL_VALUE(). Ordering by id is creation order,
//     which is deterministic for a single-threaded program.
//   - Thread-safe: concurrent use() of one name from many threads gives one symbol. Lookups take
//     a shared lock only; cname(), get_namespace() and id() take no lock at all.
//   - A null or empty name is rejected (NULL_VALUE()); so is a namespace argument that is not a
//     namespace symbol.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <type_traits>

namespace platform {
class KSYM_ACCESS;
}

class KSYM {
 public:
  // The null symbol.
  constexpr KSYM() noexcept = default;

  static constexpr KSYM NULL_VALUE() noexcept { return KSYM(); }

  // The namespace of that name, created on first use.
  static KSYM use_namespace(const char* name);
  // The namespace of that name if it exists, else NULL_VALUE(); never creates.
  static KSYM find_namespace(const char* name);

  // The symbol of that name in `ns`, created on first use. NULL_VALUE() when `ns` is not a
  // namespace, the name is null or empty, or `ns` is finalized and does not hold the name.
  static KSYM use(KSYM ns, const char* name);
  // The existing symbol of that name in `ns`, else NULL_VALUE(); never creates.
  static KSYM get(KSYM ns, const char* name);

  // The symbol whose id() is `id`, or NULL_VALUE() when no such symbol exists. For callers that
  // pack a symbol into a wider word and unpack it later.
  static KSYM from_id(std::uint32_t id);

  static bool namespace_is_finalized(KSYM ns);
  // Closes `ns` to new names; false when `ns` is not a namespace. Closing twice is harmless.
  static bool finalize_namespace(KSYM ns);

  // Name text; "" for the null symbol.
  const char* cname() const noexcept;
  // The namespace holding this symbol; NULL_VALUE() for namespaces and the null symbol.
  KSYM get_namespace() const noexcept;
  // "<namespace>::<name>"; a namespace's own name for a namespace; "" for the null symbol.
  std::string get_full_name() const;

  constexpr bool is_null() const noexcept { return m_id == 0; }
  bool is_namespace() const noexcept;
  constexpr std::uint32_t id() const noexcept { return m_id; }

  friend constexpr bool operator==(KSYM, KSYM) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(KSYM, KSYM) noexcept = default;

 private:
  friend class platform::KSYM_ACCESS;
  explicit constexpr KSYM(std::uint32_t id) noexcept : m_id(id) {}

  std::uint32_t m_id = 0;
};

static_assert(sizeof(KSYM) == 4);
static_assert(std::is_trivially_copyable_v<KSYM>);

// Writes the symbol's name text (cname()).
std::ostream& operator<<(std::ostream& os, KSYM sym);

template <>
struct std::hash<KSYM> {
  std::size_t operator()(KSYM sym) const noexcept { return std::hash<std::uint32_t>{}(sym.id()); }
};

// The fixed symbol namespaces of the tool chain, by id. ksym_get_debug_string names each; the
// namespace itself is KSYM::use_namespace of that name.
enum KSYM_NAMESPACE_ENUM : int {
  KSYM_NAMESPACE_CGA_PARAM = 7,             // parameter names of dynamic atoms
  KSYM_NAMESPACE_CGA_ENUM_DATA_VALUE = 14,  // values of dynamic atoms' enum parameters
};

// The name of a fixed namespace ("CGA_PARAM"); null for a value that names none.
constexpr const char* ksym_get_debug_string(KSYM_NAMESPACE_ENUM id) {
  switch (id) {
    case KSYM_NAMESPACE_CGA_PARAM:
      return "CGA_PARAM";
    case KSYM_NAMESPACE_CGA_ENUM_DATA_VALUE:
      return "CGA_ENUM_DATA_VALUE";
  }
  return nullptr;
}

namespace platform {

// "Symbol <full name> does not belong to namespace <namespace name>": the text of the internal
// error a caller raises when a symbol cannot be narrowed to a scoped symbol.
std::string ksym_namespace_mismatch_text(KSYM sym, KSYM expected_ns);

}  // namespace platform

// KSYM_SCOPED_SYMBOL<NAMESPACE_TAG>
//   A symbol of one fixed namespace. The tag names the namespace:
//       struct DEV_LOCATION_ELEMENT_NAMESPACE {
//         static constexpr const char* name() { return "DEV_LOCATION_ELEMENT"; }
//       };
//   The namespace symbol is interned once per process (thread-safe static). A scoped symbol is
//   either null or a symbol of that namespace: use()/get() intern or find within it, and a plain
//   KSYM is narrowed only through from_symbol(), which yields std::nullopt for a symbol of another
//   namespace (the caller reports mismatch_text() as an internal error). A null KSYM narrows to a
//   null scoped symbol. Widening to KSYM is implicit.
template <class NAMESPACE_TAG>
class KSYM_SCOPED_SYMBOL {
 public:
  constexpr KSYM_SCOPED_SYMBOL() noexcept = default;

  static KSYM namespace_symbol() {
    static const KSYM s_ns = KSYM::use_namespace(NAMESPACE_TAG::name());
    return s_ns;
  }

  static KSYM_SCOPED_SYMBOL use(const char* name) {
    return KSYM_SCOPED_SYMBOL(KSYM::use(namespace_symbol(), name));
  }
  static KSYM_SCOPED_SYMBOL get(const char* name) {
    return KSYM_SCOPED_SYMBOL(KSYM::get(namespace_symbol(), name));
  }

  static std::optional<KSYM_SCOPED_SYMBOL> from_symbol(KSYM sym) {
    if (!sym.is_null() && sym.get_namespace() != namespace_symbol()) return std::nullopt;
    return KSYM_SCOPED_SYMBOL(sym);
  }

  static std::string mismatch_text(KSYM sym) {
    return platform::ksym_namespace_mismatch_text(sym, namespace_symbol());
  }

  constexpr KSYM symbol() const noexcept { return m_sym; }
  constexpr operator KSYM() const noexcept { return m_sym; }

  const char* cname() const noexcept { return m_sym.cname(); }
  std::string get_full_name() const { return m_sym.get_full_name(); }
  constexpr bool is_null() const noexcept { return m_sym.is_null(); }
  constexpr std::uint32_t id() const noexcept { return m_sym.id(); }

  friend constexpr bool operator==(KSYM_SCOPED_SYMBOL, KSYM_SCOPED_SYMBOL) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(KSYM_SCOPED_SYMBOL,
                                                    KSYM_SCOPED_SYMBOL) noexcept = default;

 private:
  explicit constexpr KSYM_SCOPED_SYMBOL(KSYM sym) noexcept : m_sym(sym) {}

  KSYM m_sym;
};

template <class NAMESPACE_TAG>
struct std::hash<KSYM_SCOPED_SYMBOL<NAMESPACE_TAG>> {
  std::size_t operator()(KSYM_SCOPED_SYMBOL<NAMESPACE_TAG> sym) const noexcept {
    return std::hash<KSYM>{}(sym.symbol());
  }
};
