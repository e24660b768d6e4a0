// The atom-type catalogue (static rows and purely dynamic types) and the debug-name translator.
#include "platform/catalog/cdb_atom_definitions.h"

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/gen_helpers.h"
#include "platform/catalog/cat_tables.h"
#include "platform/messages/msg_internal_error.h"

namespace {

using platform::detail::cdb_kind_set;
#define CDB_KINDS(...) cdb_kind_set({__VA_ARGS__})

struct ATOM_TYPE_ROW {
  int value;
  const char* name;
  CDB_ATOM_BASIC_TYPE basic;
  const char* element;
  CDB_ATOM_KIND_SET kinds;
};

constexpr ATOM_TYPE_ROW k_atom_types[] = {
#define CDB_ATOM_TYPE_ROW(name, value, basic, element, kinds) {value, #name, basic, element, kinds},
#include "platform/catalog/cdb_atom_types.def"
#undef CDB_ATOM_TYPE_ROW
};

}  // namespace

// The strings are taken by value and moved into place. A negative wysiwyg means the type has no
// primitive.
CDB_ATOM_DEFINITION::CDB_ATOM_DEFINITION(CDB_ATOM_TYPE type, std::string name, std::string debug_name,
                                         std::string dev_element, CDB_ATOM_BASIC_TYPE basic_type,
                                         CDB_ATOM_KIND_SET kinds, int wysiwyg, bool pure_dynamic)
    : m_type(type),
      m_name(std::move(name)),
      m_debug_name(std::move(debug_name)),
      m_dev_element(std::move(dev_element)),
      m_basic_type(basic_type),
      m_kinds(kinds),
      m_wysiwyg(wysiwyg),
      m_pure_dynamic(pure_dynamic) {}

CVE_DODIWYG_TYPE CDB_ATOM_DEFINITION::get_wysiwyg_type() const {
  // The maximum is read on every call, so the "no primitive" answer can differ before and after a
  // registration. Use has_wysiwyg_type() for a test that does not shift.
  if (m_wysiwyg < 0) return static_cast<CVE_DODIWYG_TYPE>(dsym_get_max_cve_dodiwyg_type());
  return static_cast<CVE_DODIWYG_TYPE>(m_wysiwyg);
}

// The two name maps hold views into the strings owned by the definitions. A definition must
// therefore stay at its address once its names are indexed: moving one could leave the keys
// dangling.
struct CDB_ATOM_DEFINITIONS::STATE {
  std::vector<CDB_ATOM_DEFINITION> statics;                 // row order; never resized after the build
  // The row of each static value (static_size() slots; k_no_row: none). Values run past 10,000 for
  // some 130 rows: a byte a slot is what a first load in a fresh process faults in, not a pointer.
  static constexpr uint8_t k_no_row = 0xFF;
  // The bound is strict because 0xFF marks an empty slot: at most 254 rows fit, with indices 0 to
  // 253.
  static_assert(std::size(k_atom_types) < k_no_row, "a row's index fits a byte");
  std::vector<uint8_t> row_by_value;
  std::unordered_map<std::string_view, int> static_by_name;
  std::vector<int> atom_type_of_static_wysiwyg;  // -1: none

  // Slot i holds the atom type with value m_static_size + i, so the push order fixes the type
  // numbers.
  platform::CAT_APPEND_ONLY<CDB_ATOM_DEFINITION> dynamics{platform::WYS_DYNAMIC_CAPACITY};
  // Guards dynamic_by_name alone. The static members are filled in the constructor and only read
  // afterwards, so they need no lock.
  mutable std::shared_mutex dynamic_names_mutex;
  std::unordered_map<std::string_view, int> dynamic_by_name;
};

// Works in two passes. The first creates the definitions and finds the largest value; the second
// indexes them by value and name, once the vector has stopped growing and the string addresses are
// final.
CDB_ATOM_DEFINITIONS::CDB_ATOM_DEFINITIONS() : m_state(std::make_unique<STATE>()) {
  STATE& state = *m_state;
  int largest = -1;
  state.statics.reserve(std::size(k_atom_types));
  state.atom_type_of_static_wysiwyg.assign(platform::WYS_STATIC_PRIMITIVE_COUNT, -1);
  for (const ATOM_TYPE_ROW& row : k_atom_types) {
    largest = std::max(largest, row.value);
    // The primitive of the same number, when it occupies the same element.
    int wysiwyg = -1;
    // The range test comes first because the value then indexes the static primitive tables. Type
    // 9 and primitive 9 are both logic cells, so each maps to the other; on differing elements
    // both directions stay at -1.
    if (row.value < platform::WYS_STATIC_PRIMITIVE_COUNT &&
        platform::wys_dev_element_of(static_cast<CVE_DODIWYG_TYPE>(row.value)) ==
            platform::dev_element_by_name(row.element)) {
      wysiwyg = row.value;
      state.atom_type_of_static_wysiwyg[row.value] = row.value;
    }
    // A type above the static range may have a primitive of the catalogue's own.
    for (size_t i = 0; i < std::size(platform::k_wys_type_primitives); ++i) {
      // Row i of this table stands for primitive 388 + i, so a match at i = 2 gives 390. A match
      // here replaces a same-number primitive found above.
      if (static_cast<int>(platform::k_wys_type_primitives[i].atom_type) == row.value) {
        wysiwyg = platform::WYS_STATIC_PRIMITIVE_COUNT + static_cast<int>(i);
      }
    }
    state.statics.emplace_back(static_cast<CDB_ATOM_TYPE>(row.value), row.name,
                               platform::cat_strip_affixes(row.name, {"CDB_ATOM_"}, "_ENUM"), row.element,
                               row.basic, row.kinds, wysiwyg, false);
  }
  // Values may have gaps: rows 0, 2 and 5 give a size of 6, with slots 1, 3 and 4 left at
  // k_no_row. An empty table gives 0, since largest starts at -1.
  m_static_size = static_cast<unsigned>(largest + 1);
  state.row_by_value.assign(m_static_size, STATE::k_no_row);
  for (size_t row = 0; row < state.statics.size(); ++row) {
    const CDB_ATOM_DEFINITION& def = state.statics[row];
    // Two rows with the same value would make the later one hide the earlier, so the slot must
    // still be free.
    KORVAN_ASSERT_MODULE(state.row_by_value[def.get_atom_type()] == STATE::k_no_row, "CAT");
    state.row_by_value[def.get_atom_type()] = static_cast<uint8_t>(row);
    // Names and debug names share one map, so a name may not equal the debug name of any row, its
    // own included.
    KORVAN_ASSERT_MODULE(state.static_by_name.emplace(def.get_name(), def.get_atom_type()).second, "CAT");
    KORVAN_ASSERT_MODULE(state.static_by_name.emplace(def.get_debug_name(), def.get_atom_type()).second,
                         "CAT");
  }
}

// Defined here because destroying the unique_ptr needs the complete STATE, which the header only
// declares.
CDB_ATOM_DEFINITIONS::~CDB_ATOM_DEFINITIONS() = default;

CDB_ATOM_DEFINITIONS* CDB_ATOM_DEFINITIONS::get_instance() {
  // The language runs this initialisation once, even when several threads make the first call
  // together.
  static CDB_ATOM_DEFINITIONS s_instance;
  return &s_instance;
}

unsigned CDB_ATOM_DEFINITIONS::size() const {
  return m_static_size + m_state->dynamics.size();
}

const CDB_ATOM_DEFINITION* CDB_ATOM_DEFINITIONS::get_definition(CDB_ATOM_TYPE type) const {
  // Without this test a negative type would turn into a huge unsigned value and be taken for a
  // dynamic one.
  if (type < 0) return nullptr;
  const unsigned value = static_cast<unsigned>(type);
  if (value < m_static_size) {
    const uint8_t row = m_state->row_by_value[value];
    return row == STATE::k_no_row ? nullptr : &m_state->statics[row];
  }
  return m_state->dynamics.at(value - m_static_size);
}

bool CDB_ATOM_DEFINITIONS::is_pure_dynamic(CDB_ATOM_TYPE type) const {
  const CDB_ATOM_DEFINITION* def = get_definition(type);
  return def != nullptr && def->is_pure_dynamic();
}

const CDB_ATOM_DEFINITION* CDB_ATOM_DEFINITIONS::find_definition(std::string_view name) const {
  // Static names are searched first and without a lock, so they win over an equal dynamic name.
  if (auto it = m_state->static_by_name.find(name); it != m_state->static_by_name.end()) {
    return get_definition(static_cast<CDB_ATOM_TYPE>(it->second));
  }
  // A shared lock lets lookups run side by side while keeping out the insertion in add_dynamic().
  std::shared_lock lock(m_state->dynamic_names_mutex);
  if (auto it = m_state->dynamic_by_name.find(name); it != m_state->dynamic_by_name.end()) {
    return get_definition(static_cast<CDB_ATOM_TYPE>(it->second));
  }
  return nullptr;
}

CDB_ATOM_TYPE CDB_ATOM_DEFINITIONS::get_atom_type_by_wysiwyg_type(CVE_DODIWYG_TYPE type) const {
  const auto none = static_cast<CDB_ATOM_TYPE>(size());
  if (type < 0) return none;
  if (type < platform::WYS_STATIC_PRIMITIVE_COUNT) {
    const int atom_type = m_state->atom_type_of_static_wysiwyg[type];
    return atom_type < 0 ? none : static_cast<CDB_ATOM_TYPE>(atom_type);
  }
  // Primitives from 388 up have no slot in the static table. The type found for them is returned
  // only if the catalogue holds a definition for it.
  const CDB_ATOM_TYPE atom_type = platform::wys_dynamic_atom_type(type);
  return get_definition(atom_type) != nullptr ? atom_type : none;
}

const CDB_ATOM_DEFINITION* CDB_ATOM_DEFINITIONS::add_dynamic(const platform::WYS_DYNAMIC_PRIMITIVE& primitive,
                                                             int wysiwyg) {
  STATE& state = *m_state;
  // The new value is the current size, which is also the slot the push below will fill. Two
  // registrations at once would take the same value, hence the need for the caller to serialise
  // them.
  const auto type = static_cast<CDB_ATOM_TYPE>(size());
  std::string debug_name = primitive.name;
  gen_toupper(debug_name);
  // The definition lives on the heap, so its address and its strings stay put when ownership moves
  // to the registry. The dynamic kind is added to whatever kinds the primitive brings.
  auto def = std::make_unique<CDB_ATOM_DEFINITION>(
      type, primitive.name, std::move(debug_name), primitive.element, primitive.basic_type,
      primitive.kinds | (CDB_ATOM_KIND_SET{1} << CDB_KIND_DYNAMIC), wysiwyg, true);
  const CDB_ATOM_DEFINITION* added = def.get();
  {
    // Names first: a reader who finds a name before the type is published gets no definition, and
    // one who sees the new size also finds the name.
    std::unique_lock lock(state.dynamic_names_mutex);
    // A type registered as "foo" gets the keys "foo" and "FOO". If the name is already in upper
    // case, the second emplace finds the key present and changes nothing.
    state.dynamic_by_name.emplace(added->get_name(), type);
    state.dynamic_by_name.emplace(added->get_debug_name(), type);
  }
  // This step publishes the type: from here on size() counts it and get_definition() can reach it.
  const bool pushed = state.dynamics.push(std::move(def));
  KORVAN_ASSERT_MODULE(pushed, "CAT");  // the caller has checked the capacity
  return added;
}

const char* DBS_TRANSLATOR::get_debug_string_name(CDB_ATOM_TYPE type) const {
  const CDB_ATOM_DEFINITION* def = CDB_ATOM_DEFINITIONS::get_instance()->get_definition(type);
  return def ? def->get_debug_name() : nullptr;
}

const char* DBS_TRANSLATOR::get_debug_string_name(CDB_ATOM_BASIC_TYPE basic) const {
  return cdb_atom_basic_type_text(basic);
}

CDB_ATOM_TYPE DBS_TRANSLATOR::get_atom_type_by_wysiwyg_type(CVE_DODIWYG_TYPE type) const {
  return CDB_ATOM_DEFINITIONS::get_instance()->get_atom_type_by_wysiwyg_type(type);
}

CDB_ATOM_TYPE DBS_TRANSLATOR::get_atom_type_by_string(const char* name) const {
  CDB_ATOM_TYPE type{};
  // A null name also ends here, because the lookup rejects it.
  if (!cdb_atom_type_from_name(name, &type)) return static_cast<CDB_ATOM_TYPE>(dsym_get_max_cdb_atom_type());
  return type;
}

CDB_ATOM_BASIC_TYPE DBS_TRANSLATOR::get_atom_basic_type_by_string(const char* name) const {
  CDB_ATOM_BASIC_TYPE basic{};
  if (!cdb_atom_basic_type_from_name(name, &basic)) {
    return static_cast<CDB_ATOM_BASIC_TYPE>(dsym_get_max_cdb_atom_basic_type());
  }
  return basic;
}
