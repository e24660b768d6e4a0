// Name and persistence tables of the attribute ids, built once from the id tables.
#include "platform/catalog/cga_data_ids.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages/msg_internal_error.h"

namespace platform {
namespace {

struct KIND_ROW {
  const char* enum_name;
  const char* text;
  bool persistent;
};

constexpr KIND_ROW k_kinds[] = {
#define CGA_KIND_ROW(kind, data_enum, size, word, persistent, value_class, stem, type, accessors) \
  {#data_enum, word, persistent != 0},
#include "platform/catalog/cga_kinds.def"
#undef CGA_KIND_ROW
};
static_assert(std::size(k_kinds) == CGA_KIND_COUNT);

// Each kind's values, closed by a sentinel so that a kind without rows still has an array, and
// its names in one text: the debug and the user name of each row in row order, each ended by a
// NUL. A table of pointers would cost every process that loads the library a relocation per name
// and a private copy of its pages at start-up (two names of 6,000 rows); the rows with pointers
// are made for a kind on its first use.
struct PACKED_ROW {
  int value;
  bool persistent;
};
#define CGA_ID(name, value, debug_name, user_name, persistent) {value, persistent != 0},
#define CGA_SENTINEL \
  { -1, false }
constexpr PACKED_ROW k_rows_BOOL[] = {
#include "platform/catalog/cga_bool_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_INT[] = {
#include "platform/catalog/cga_int_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_UINT[] = {
#include "platform/catalog/cga_uint_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_QWORD[] = {
#include "platform/catalog/cga_qword_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_STRING[] = {
#include "platform/catalog/cga_string_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_TIME[] = {
#include "platform/catalog/cga_time_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_ENUM[] = {
#include "platform/catalog/cga_enum_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_BITVEC[] = {
#include "platform/catalog/cga_bitvec_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_FLAG[] = {
#include "platform/catalog/cga_flag_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_LUTMASK[] = {
#include "platform/catalog/cga_lutmask_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_HDBID[] = {
#include "platform/catalog/cga_hdbid_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_INT_VEC[] = {
#include "platform/catalog/cga_int_vec_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_UINT_VEC[] = {
#include "platform/catalog/cga_uint_vec_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_STRING_VEC[] = {
#include "platform/catalog/cga_string_vec_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_FLAG_VEC[] = {
#include "platform/catalog/cga_flag_vec_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_INT_2D[] = {
#include "platform/catalog/cga_int_2d_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_ENUM_VEC[] = {
#include "platform/catalog/cga_enum_vec_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_POINTER[] = {
#include "platform/catalog/cga_pointer_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJECT[] = {
#include "platform/catalog/cga_object_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_ITERM_VEC[] = {
#include "platform/catalog/cga_iterm_vec_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OTERM_VEC[] = {
#include "platform/catalog/cga_oterm_vec_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJECT_VEC[] = {
#include "platform/catalog/cga_object_vec_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJPTR[] = {
#include "platform/catalog/cga_objptr_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJPTR_VEC[] = {
#include "platform/catalog/cga_objptr_vec_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJPTR_2D[] = {
#include "platform/catalog/cga_objptr_2d_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJECT_BOOL[] = {
#include "platform/catalog/cga_object_bool_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJECT_ENUM[] = {
#include "platform/catalog/cga_object_enum_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJECT_ENUM_VEC[] = {
#include "platform/catalog/cga_object_enum_vec_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJECT_FLOAT[] = {
#include "platform/catalog/cga_object_float_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJECT_HDBID[] = {
#include "platform/catalog/cga_object_hdbid_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJECT_INT[] = {
#include "platform/catalog/cga_object_int_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJECT_INT_VEC[] = {
#include "platform/catalog/cga_object_int_vec_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJECT_STRING[] = {
#include "platform/catalog/cga_object_string_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJECT_UINT[] = {
#include "platform/catalog/cga_object_uint_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJECT_OBJPTR[] = {
#include "platform/catalog/cga_object_objptr_ids.def"
    CGA_SENTINEL};
constexpr PACKED_ROW k_rows_OBJECT_OBJPTR_VEC[] = {
#include "platform/catalog/cga_object_objptr_vec_ids.def"
    CGA_SENTINEL};
#undef CGA_SENTINEL
#undef CGA_ID
#define CGA_ID(name, value, debug_name, user_name, persistent) debug_name "\0" user_name "\0"
constexpr char k_names_BOOL[] =
#include "platform/catalog/cga_bool_ids.def"
    "";
constexpr char k_names_INT[] =
#include "platform/catalog/cga_int_ids.def"
    "";
constexpr char k_names_UINT[] =
#include "platform/catalog/cga_uint_ids.def"
    "";
constexpr char k_names_QWORD[] =
#include "platform/catalog/cga_qword_ids.def"
    "";
constexpr char k_names_STRING[] =
#include "platform/catalog/cga_string_ids.def"
    "";
constexpr char k_names_TIME[] =
#include "platform/catalog/cga_time_ids.def"
    "";
constexpr char k_names_ENUM[] =
#include "platform/catalog/cga_enum_ids.def"
    "";
constexpr char k_names_BITVEC[] =
#include "platform/catalog/cga_bitvec_ids.def"
    "";
constexpr char k_names_FLAG[] =
#include "platform/catalog/cga_flag_ids.def"
    "";
constexpr char k_names_LUTMASK[] =
#include "platform/catalog/cga_lutmask_ids.def"
    "";
constexpr char k_names_HDBID[] =
#include "platform/catalog/cga_hdbid_ids.def"
    "";
constexpr char k_names_INT_VEC[] =
#include "platform/catalog/cga_int_vec_ids.def"
    "";
constexpr char k_names_UINT_VEC[] =
#include "platform/catalog/cga_uint_vec_ids.def"
    "";
constexpr char k_names_STRING_VEC[] =
#include "platform/catalog/cga_string_vec_ids.def"
    "";
constexpr char k_names_FLAG_VEC[] =
#include "platform/catalog/cga_flag_vec_ids.def"
    "";
constexpr char k_names_INT_2D[] =
#include "platform/catalog/cga_int_2d_ids.def"
    "";
constexpr char k_names_ENUM_VEC[] =
#include "platform/catalog/cga_enum_vec_ids.def"
    "";
constexpr char k_names_POINTER[] =
#include "platform/catalog/cga_pointer_ids.def"
    "";
constexpr char k_names_OBJECT[] =
#include "platform/catalog/cga_object_ids.def"
    "";
constexpr char k_names_ITERM_VEC[] =
#include "platform/catalog/cga_iterm_vec_ids.def"
    "";
constexpr char k_names_OTERM_VEC[] =
#include "platform/catalog/cga_oterm_vec_ids.def"
    "";
constexpr char k_names_OBJECT_VEC[] =
#include "platform/catalog/cga_object_vec_ids.def"
    "";
constexpr char k_names_OBJPTR[] =
#include "platform/catalog/cga_objptr_ids.def"
    "";
constexpr char k_names_OBJPTR_VEC[] =
#include "platform/catalog/cga_objptr_vec_ids.def"
    "";
constexpr char k_names_OBJPTR_2D[] =
#include "platform/catalog/cga_objptr_2d_ids.def"
    "";
constexpr char k_names_OBJECT_BOOL[] =
#include "platform/catalog/cga_object_bool_ids.def"
    "";
constexpr char k_names_OBJECT_ENUM[] =
#include "platform/catalog/cga_object_enum_ids.def"
    "";
constexpr char k_names_OBJECT_ENUM_VEC[] =
#include "platform/catalog/cga_object_enum_vec_ids.def"
    "";
constexpr char k_names_OBJECT_FLOAT[] =
#include "platform/catalog/cga_object_float_ids.def"
    "";
constexpr char k_names_OBJECT_HDBID[] =
#include "platform/catalog/cga_object_hdbid_ids.def"
    "";
constexpr char k_names_OBJECT_INT[] =
#include "platform/catalog/cga_object_int_ids.def"
    "";
constexpr char k_names_OBJECT_INT_VEC[] =
#include "platform/catalog/cga_object_int_vec_ids.def"
    "";
constexpr char k_names_OBJECT_STRING[] =
#include "platform/catalog/cga_object_string_ids.def"
    "";
constexpr char k_names_OBJECT_UINT[] =
#include "platform/catalog/cga_object_uint_ids.def"
    "";
constexpr char k_names_OBJECT_OBJPTR[] =
#include "platform/catalog/cga_object_objptr_ids.def"
    "";
constexpr char k_names_OBJECT_OBJPTR_VEC[] =
#include "platform/catalog/cga_object_objptr_vec_ids.def"
    "";
#undef CGA_ID

template <size_t N>
constexpr std::span<const PACKED_ROW> rows_of(const PACKED_ROW (&rows)[N]) {
  return {rows, N - 1};
}

// The rows and the names of each kind, in the order of the kind table.
constexpr std::span<const PACKED_ROW> k_rows[] = {
#define CGA_KIND_ROW(kind, data_enum, size, word, persistent, value_class, stem, type, accessors) rows_of(k_rows_##kind),
#include "platform/catalog/cga_kinds.def"
#undef CGA_KIND_ROW
};
static_assert(std::size(k_rows) == CGA_KIND_COUNT);
constexpr std::string_view k_names[] = {
#define CGA_KIND_ROW(kind, data_enum, size, word, persistent, value_class, stem, type, accessors) \
  std::string_view(k_names_##kind, sizeof(k_names_##kind) - 1),
#include "platform/catalog/cga_kinds.def"
#undef CGA_KIND_ROW
};

// Every row's value lies in its kind's range and no value repeats within a kind.
// Linear in the rows (a mark per id), so the tables can hold thousands of rows.
constexpr int largest_kind_size() {
  int largest = 0;
  for (int size : k_cga_kind_sizes) largest = size > largest ? size : largest;
  return largest;
}
constexpr bool rows_are_well_formed() {
  for (int kind = 0; kind < CGA_KIND_COUNT; ++kind) {
    const auto rows = k_rows[kind];
    if (rows.empty()) continue;
    std::array<bool, largest_kind_size()> seen{};
    for (const PACKED_ROW& row : rows) {
      if (row.value < 0 || row.value >= k_cga_kind_sizes[kind]) return false;
      if (seen[static_cast<size_t>(row.value)]) return false;
      seen[static_cast<size_t>(row.value)] = true;
    }
  }
  return true;
}
static_assert(rows_are_well_formed(), "an attribute id table has a value out of range or twice");

// The generated name's prefix of a kind: "CGA_BOOL_DATA_" for CGA_BOOL_DATA_ENUM.
constexpr std::string_view generated_prefix(int kind) {
  std::string_view enum_name = k_kinds[kind].enum_name;
  enum_name.remove_suffix(std::string_view("ENUM").size());
  return enum_name;
}

// The id a generated name stands for, or -1 when the text is not one of the kind.
int parse_generated(CGA_KIND kind, std::string_view text) {
  const std::string_view prefix = generated_prefix(kind);
  if (!text.starts_with(prefix)) return -1;
  const std::string_view digits = text.substr(prefix.size());
  // The writer's form only: decimal digits without a sign ("-0" is no name of id 0) or a leading zero.
  if (digits.empty() || digits.size() > 9 || digits[0] < '0' || digits[0] > '9' ||
      (digits.size() > 1 && digits[0] == '0')) {
    return -1;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return -1;
  return cga_id_in_range(kind, value) ? value : -1;
}

// A kind's rows by value, and their debug and user names for lookup by name: an open-addressing
// table, at most half full, of 2-byte slots naming a row and which of its names. A kind's table is
// built on the process's first use of the kind, which a first load of a netlist may wait for: only
// the kinds used are built (a netlist holds a few of them), with no allocation per name.
class KIND_TABLE {
 public:
  explicit KIND_TABLE(CGA_KIND kind) {
    const std::string_view names = k_names[kind];
    const char* name = names.data();
    m_rows.reserve(k_rows[kind].size());
    for (const PACKED_ROW& row : k_rows[kind]) {
      const char* debug_name = name;
      name += std::strlen(name) + 1;
      const char* user_name = name;
      name += std::strlen(name) + 1;
      m_rows.push_back({row.value, debug_name, user_name, row.persistent});
    }
    KORVAN_ASSERT_MODULE(name == names.data() + names.size(), "CGA");  // two names a row
    std::sort(m_rows.begin(), m_rows.end(),
              [](const CGA_ID_ROW& a, const CGA_ID_ROW& b) { return a.value < b.value; });
    size_t capacity = 16;
    while (capacity < 4 * m_rows.size()) capacity *= 2;
    m_slots.assign(capacity, 0);
    for (size_t r = 0; r < m_rows.size(); ++r) {
      const CGA_ID_ROW& row = m_rows[r];
      // A name may serve as both the debug and the user name of one id, never as a name of two ids,
      // and never as the generated name of another id.
      for (const bool user : {false, true}) {
        const char* name = user ? row.user_name : row.debug_name;
        KORVAN_ASSERT_MODULE(name != nullptr && *name != '\0', "CGA");
        KORVAN_ASSERT_MODULE(insert(r, user) == row.value, "CGA");
        const int generated = parse_generated(kind, name);
        KORVAN_ASSERT_MODULE(generated < 0 || generated == row.value, "CGA");
      }
    }
  }
  std::span<const CGA_ID_ROW> rows() const { return m_rows; }
  // The value of the row with the name, or -1.
  int find(std::string_view name) const {
    const uint16_t slot = m_slots[slot_of(name)];
    return slot == 0 ? -1 : m_rows[(slot - 1) / 2].value;
  }

 private:
  // 0: free; else 2 * row + 1 for its debug name, + 2 for its user name.
  using SLOT = uint16_t;
  static_assert(std::ranges::all_of(k_rows, [](auto rows) { return 2 * rows.size() < UINT16_MAX; }),
                "an attribute id table's rows outgrow the name index's slots");

  // Adds the name of m_rows[row] (its user name where `user`, else its debug name), or returns the
  // value of the row that already has the name.
  int insert(size_t row, bool user) {
    const auto named = static_cast<SLOT>(2 * row + (user ? 2 : 1));
    SLOT& slot = m_slots[slot_of(name_of(named))];
    if (slot == 0) slot = named;
    return m_rows[(slot - 1) / 2].value;
  }
  std::string_view name_of(SLOT slot) const {
    const CGA_ID_ROW& row = m_rows[(slot - 1) / 2];
    return slot % 2 == 0 ? row.user_name : row.debug_name;
  }
  // The name's slot, or the free slot where it would go.
  size_t slot_of(std::string_view name) const {
    const size_t mask = m_slots.size() - 1;
    for (size_t i = std::hash<std::string_view>{}(name) & mask;; i = (i + 1) & mask) {
      if (m_slots[i] == 0 || name_of(m_slots[i]) == name) return i;
    }
  }

  std::vector<CGA_ID_ROW> m_rows;  // by value
  std::vector<SLOT> m_slots;
};

const KIND_TABLE& table(CGA_KIND kind) {
  static std::once_flag s_built[CGA_KIND_COUNT];
  static std::optional<KIND_TABLE> s_tables[CGA_KIND_COUNT];
  std::call_once(s_built[kind], [kind] { s_tables[kind].emplace(kind); });
  return *s_tables[kind];
}

}  // namespace

const char* cga_kind_enum_name(CGA_KIND kind) {
  return cga_kind_is_valid(kind) ? k_kinds[kind].enum_name : nullptr;
}

const char* cga_kind_text(CGA_KIND kind) {
  return cga_kind_is_valid(kind) ? k_kinds[kind].text : nullptr;
}

bool cga_kind_from_text(std::string_view text, CGA_KIND* out) {
  for (int k = 0; k < CGA_KIND_COUNT; ++k) {
    if ((k_kinds[k].text != nullptr && text == k_kinds[k].text) || text == k_kinds[k].enum_name) {
      *out = static_cast<CGA_KIND>(k);
      return true;
    }
  }
  return false;
}

std::span<const CGA_ID_ROW> cga_named_ids(CGA_KIND kind) {
  if (!cga_kind_is_valid(kind)) return {};
  return table(kind).rows();
}

const CGA_ID_ROW* cga_id_row(CGA_KIND kind, int id) {
  if (!cga_id_in_range(kind, id)) return nullptr;
  const std::span<const CGA_ID_ROW> rows = table(kind).rows();
  const auto it = std::lower_bound(rows.begin(), rows.end(), id,
                                   [](const CGA_ID_ROW& row, int value) { return row.value < value; });
  return it != rows.end() && it->value == id ? &*it : nullptr;
}

std::string cga_id_to_debug_name(CGA_KIND kind, int id) {
  if (!cga_id_in_range(kind, id)) return {};
  if (const CGA_ID_ROW* row = cga_id_row(kind, id)) return row->debug_name;
  return std::string(generated_prefix(kind)) + std::to_string(id);
}

std::string cga_id_to_user_name(CGA_KIND kind, int id) {
  if (!cga_id_in_range(kind, id)) return {};
  if (const CGA_ID_ROW* row = cga_id_row(kind, id)) return row->user_name;
  return std::string(generated_prefix(kind)) + std::to_string(id);
}

int cga_id_from_name(CGA_KIND kind, std::string_view text) {
  if (!cga_kind_is_valid(kind)) return 0;
  if (const int value = table(kind).find(text); value >= 0) return value;
  const int generated = parse_generated(kind, text);
  return generated >= 0 ? generated : cga_kind_size(kind);
}

bool cga_is_persistent(CGA_KIND kind, int id) {
  if (!cga_id_in_range(kind, id)) return false;
  if (const CGA_ID_ROW* row = cga_id_row(kind, id)) return row->persistent;
  return k_kinds[kind].persistent;
}

}  // namespace platform
