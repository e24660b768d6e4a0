// Typed device data by id, and the datum names of every holder from the data-id tables.
#include "platform/device/dev_data.h"

#include <algorithm>
#include <array>
#include <span>

namespace platform {
namespace {

// Stores typed device values by integer id and translates between those ids and their names. The
// name tables are built at compile time by including each .def list once per kind with a different
// row macro, and k_tables arranges them by holder and kind. The name functions all go through
// table_of, which picks the table and hides its sentinel row. DEV_DATA works apart from the
// tables: it keeps one id-sorted list per kind, and its setters accept an id without checking that
// it has a name.
struct NAMED {
  int id;
  const char* name;
};

// The tables start with a sentinel row so that a holder without a kind still has an array.
#define DEV_TABLE_BEGIN(table) constexpr NAMED table[] = {{-1, nullptr},
// Closes the initializer opened by DEV_TABLE_BEGIN. Each row macro ends in a comma, which an
// initializer list allows before the closing brace.
#define DEV_TABLE_END \
  }                   \
  ;

// Turns a list entry into a table row: DEV_BOOL(abc, 7) becomes {7, "abc"}. The value is the id
// and the name is kept as text. There is no #undef here, so dropping the macro after use is left
// to the .def file.
#define DEV_BOOL(name, value) {value, #name},
DEV_TABLE_BEGIN(k_basic_bool)
#include "platform/device/dev_basic_info_data.def"
DEV_TABLE_END
#define DEV_INT(name, value) {value, #name},
DEV_TABLE_BEGIN(k_basic_int)
#include "platform/device/dev_basic_info_data.def"
DEV_TABLE_END
#define DEV_INT_2D(name, value) {value, #name},
DEV_TABLE_BEGIN(k_basic_2d)
#include "platform/device/dev_basic_info_data.def"
DEV_TABLE_END

#define DEV_INT(name, value) {value, #name},
DEV_TABLE_BEGIN(k_element_int)
#include "platform/device/dev_element_desc_data.def"
DEV_TABLE_END
#define DEV_STRING(name, value) {value, #name},
DEV_TABLE_BEGIN(k_element_string)
#include "platform/device/dev_element_desc_data.def"
DEV_TABLE_END
#define DEV_INT_2D(name, value) {value, #name},
DEV_TABLE_BEGIN(k_element_2d)
#include "platform/device/dev_element_desc_data.def"
DEV_TABLE_END

#define DEV_BOOL(name, value) {value, #name},
DEV_TABLE_BEGIN(k_pad_bool)
#include "platform/device/dev_pad_data.def"
DEV_TABLE_END
#define DEV_INT(name, value) {value, #name},
DEV_TABLE_BEGIN(k_pad_int)
#include "platform/device/dev_pad_data.def"
DEV_TABLE_END
#define DEV_STRING(name, value) {value, #name},
DEV_TABLE_BEGIN(k_pad_string)
#include "platform/device/dev_pad_data.def"
DEV_TABLE_END
#define DEV_INT_2D(name, value) {value, #name},
DEV_TABLE_BEGIN(k_pad_2d)
#include "platform/device/dev_pad_data.def"
DEV_TABLE_END

#define DEV_BOOL(name, value) {value, #name},
DEV_TABLE_BEGIN(k_pad_info_bool)
#include "platform/device/dev_pad_info_data.def"
DEV_TABLE_END
#define DEV_INT(name, value) {value, #name},
DEV_TABLE_BEGIN(k_pad_info_int)
#include "platform/device/dev_pad_info_data.def"
DEV_TABLE_END
#define DEV_VEC_STRING(name, value) {value, #name},
DEV_TABLE_BEGIN(k_pad_info_vec_string)
#include "platform/device/dev_pad_info_data.def"
DEV_TABLE_END
#define DEV_INT_2D(name, value) {value, #name},
DEV_TABLE_BEGIN(k_pad_info_2d)
#include "platform/device/dev_pad_info_data.def"
DEV_TABLE_END

#define DEV_BOOL(name, value) {value, #name},
DEV_TABLE_BEGIN(k_pin_bool)
#include "platform/device/dev_pin_data.def"
DEV_TABLE_END
#define DEV_INT(name, value) {value, #name},
DEV_TABLE_BEGIN(k_pin_int)
#include "platform/device/dev_pin_data.def"
DEV_TABLE_END
#define DEV_VEC_INT(name, value) {value, #name},
DEV_TABLE_BEGIN(k_pin_vec_int)
#include "platform/device/dev_pin_data.def"
DEV_TABLE_END
#define DEV_STRING(name, value) {value, #name},
DEV_TABLE_BEGIN(k_pin_string)
#include "platform/device/dev_pin_data.def"
DEV_TABLE_END

#define DEV_INT(name, value) {value, #name},
DEV_TABLE_BEGIN(k_pkg_int)
#include "platform/device/dev_pkg_info_data.def"
DEV_TABLE_END
#define DEV_INT_2D(name, value) {value, #name},
DEV_TABLE_BEGIN(k_pkg_2d)
#include "platform/device/dev_pkg_info_data.def"
DEV_TABLE_END

#define DEV_BOOL(name, value) {value, #name},
DEV_TABLE_BEGIN(k_io_bool)
#include "platform/device/dev_io_standard_desc_data.def"
DEV_TABLE_END
#define DEV_INT(name, value) {value, #name},
DEV_TABLE_BEGIN(k_io_int)
#include "platform/device/dev_io_standard_desc_data.def"
DEV_TABLE_END
#define DEV_INT_2D(name, value) {value, #name},
DEV_TABLE_BEGIN(k_io_2d)
#include "platform/device/dev_io_standard_desc_data.def"
DEV_TABLE_END

#define DEV_STRING(name, value) {value, #name},
DEV_TABLE_BEGIN(k_supply_string)
#include "platform/device/dev_power_supply_desc_data.def"
DEV_TABLE_END
#define DEV_INT_2D(name, value) {value, #name},
DEV_TABLE_BEGIN(k_supply_2d)
#include "platform/device/dev_power_supply_desc_data.def"
DEV_TABLE_END

constexpr NAMED k_none[] = {{-1, nullptr}};

using TABLE = std::span<const NAMED>;
// The number of columns in k_tables. A new kind needs an entry in every holder's row, k_none where
// the holder has no such data: a column left out would be an empty span, and table_of may not skip
// a sentinel that is not there. The rows must follow the order of DEV_DATA_HOLDER, as both enums
// serve directly as indexes.
constexpr size_t k_kinds = static_cast<size_t>(DEV_DATA_KIND::COUNT);

// [holder][kind]; kinds: BOOL, INT, STRING, VEC_INT, VEC_STRING, INT_2D.
const std::array<std::array<TABLE, k_kinds>, static_cast<size_t>(DEV_DATA_HOLDER::COUNT)> k_tables = {{
    {k_basic_bool, k_basic_int, k_none, k_none, k_none, k_basic_2d},
    {k_none, k_element_int, k_element_string, k_none, k_none, k_element_2d},
    {k_pad_bool, k_pad_int, k_pad_string, k_none, k_none, k_pad_2d},
    {k_pad_info_bool, k_pad_info_int, k_none, k_none, k_pad_info_vec_string, k_pad_info_2d},
    {k_pin_bool, k_pin_int, k_pin_string, k_pin_vec_int, k_none, k_none},
    {k_none, k_pkg_int, k_none, k_none, k_none, k_pkg_2d},
    {k_io_bool, k_io_int, k_none, k_none, k_none, k_io_2d},
    {k_none, k_none, k_supply_string, k_none, k_none, k_supply_2d},
}};

// An out-of-range holder or kind gets k_none without its only row, a span of length 0. The
// callers' loops then simply find nothing and need no range check of their own.
TABLE table_of(DEV_DATA_HOLDER holder, DEV_DATA_KIND kind) {
  if (holder >= DEV_DATA_HOLDER::COUNT || kind >= DEV_DATA_KIND::COUNT) return TABLE(k_none).subspan(1);
  // The sentinel has to be skipped because its name is null and dev_datum_id compares names as
  // text.
  return k_tables[static_cast<size_t>(holder)][static_cast<size_t>(kind)].subspan(1);  // past the sentinel
}

// Shared results for ids that have no value. The getters return references, so a miss needs an
// object that outlives the call.
const std::string k_empty_string;
const std::vector<int> k_empty_ints;
const std::vector<std::string> k_empty_strings;
const DEV_INT_2D k_empty_2d;

}  // namespace

const char* dev_data_kind_key(DEV_DATA_KIND kind) {
  // In the order of DEV_DATA_KIND.
  static constexpr const char* k_keys[] = {"bool", "int", "string", "int_vector", "string_vector", "int_2d"};
  // Catches a kind added without a key, but not keys in the wrong order.
  static_assert(std::size(k_keys) == static_cast<size_t>(DEV_DATA_KIND::COUNT));
  const auto index = static_cast<size_t>(kind);
  // COUNT and anything beyond it give "", so the result can be printed without a null test.
  return index < std::size(k_keys) ? k_keys[index] : "";
}

// Indexed by the enum value, so a new holder needs its text at the matching position; a value past
// the end of the list reads as "".
const char* dev_data_holder_text(DEV_DATA_HOLDER holder) {
  static constexpr const char* k_texts[] = {"the basic information",
                                            "an element description",
                                            "a pad",
                                            "the pad information",
                                            "a package pin",
                                            "the package",
                                            "an IO-standard descriptor",
                                            "a power-supply descriptor"};
  const auto index = static_cast<size_t>(holder);
  return index < std::size(k_texts) ? k_texts[index] : "";
}

// Scans the table from the start and compares names exactly, including case. *id is written only
// on a match. A name is looked up within one holder and kind, so the right name under the wrong
// kind is not found.
bool dev_datum_id(DEV_DATA_HOLDER holder, DEV_DATA_KIND kind, std::string_view name, int* id) {
  for (const NAMED& row : table_of(holder, kind)) {
    if (name == row.name) {
      *id = row.id;
      return true;
    }
  }
  return false;
}

// The reverse of dev_datum_id, returning the first row with the id. The text is a string literal
// and stays valid for the whole run; null means that the holder has no datum of this kind with
// that id.
const char* dev_datum_name(DEV_DATA_HOLDER holder, DEV_DATA_KIND kind, int id) {
  for (const NAMED& row : table_of(holder, kind)) {
    if (row.id == id) return row.name;
  }
  return nullptr;
}

std::vector<std::pair<int, const char*>> dev_datum_names(DEV_DATA_HOLDER holder, DEV_DATA_KIND kind) {
  std::vector<std::pair<int, const char*>> names;
  for (const NAMED& row : table_of(holder, kind)) names.emplace_back(row.id, row.name);
  // The tables keep the order of the .def lists, so the rows are sorted here by id. Rows with
  // equal ids would be ordered by the address of their names, not by their text.
  std::sort(names.begin(), names.end());
  return names;
}

// Binary search, which relies on the items being in ascending id order. With ids 2, 5 and 9, a
// search for 6 stops at 9, and the id comparison turns that into null. The pointer refers into the
// list, so do not keep it across a later set.
template <class T>
const T* DEV_DATA::LIST<T>::find(int id) const {
  auto it = std::lower_bound(items.begin(), items.end(), id,
                             [](const auto& item, int key) { return item.first < key; });
  return it != items.end() && it->first == id ? &it->second : nullptr;
}

// Keeps the ids ascending and unique, as find needs. With ids 2, 5 and 9, setting 5 replaces its
// value, while setting 6 inserts before 9 and gives 2, 5, 6, 9.
template <class T>
void DEV_DATA::LIST<T>::set(int id, T value) {
  auto it = std::lower_bound(items.begin(), items.end(), id,
                             [](const auto& item, int key) { return item.first < key; });
  if (it != items.end() && it->first == id) {
    it->second = std::move(value);
  } else {
    items.emplace(it, id, std::move(value));
  }
}

// Tells a stored false, 0 or empty value from a missing one, which the getters report alike. Each
// kind has its own list, so the same id can be present under one kind and absent under another.
bool DEV_DATA::has(DEV_DATA_KIND kind, int id) const {
  switch (kind) {
    case DEV_DATA_KIND::BOOL:
      return m_bool.find(id) != nullptr;
    case DEV_DATA_KIND::INT:
      return m_int.find(id) != nullptr;
    case DEV_DATA_KIND::STRING:
      return m_string.find(id) != nullptr;
    case DEV_DATA_KIND::VEC_INT:
      return m_vec_int.find(id) != nullptr;
    case DEV_DATA_KIND::VEC_STRING:
      return m_vec_string.find(id) != nullptr;
    case DEV_DATA_KIND::INT_2D:
      return m_int_2d.find(id) != nullptr;
    // Listed in place of a default label, so that a compiler that warns about unhandled
    // enumerators can point out a new kind here.
    case DEV_DATA_KIND::COUNT:
      break;
  }
  return false;
}

// The null test comes first, so a missing id reads as false.
bool DEV_DATA::get_bool(int id) const {
  const bool* v = m_bool.find(id);
  return v && *v;
}
int DEV_DATA::get_int(int id) const {
  const int* v = m_int.find(id);
  return v ? *v : 0;
}
// Returns a reference into the list or to the shared empty string. Copy the text if it must
// survive a later set_string on this object.
const std::string& DEV_DATA::get_string(int id) const {
  const std::string* v = m_string.find(id);
  return v ? *v : k_empty_string;
}
const std::vector<int>& DEV_DATA::get_vec_int(int id) const {
  const std::vector<int>* v = m_vec_int.find(id);
  return v ? *v : k_empty_ints;
}
const std::vector<std::string>& DEV_DATA::get_vec_string(int id) const {
  const std::vector<std::string>* v = m_vec_string.find(id);
  return v ? *v : k_empty_strings;
}
const DEV_INT_2D& DEV_DATA::get_int_2d(int id) const {
  const DEV_INT_2D* v = m_int_2d.find(id);
  return v ? *v : k_empty_2d;
}

// Storing false still creates an entry, so has() is true for the id afterwards. The same holds for
// zero and empty values in the other setters.
void DEV_DATA::set_bool(int id, bool value) {
  m_bool.set(id, value);
}
void DEV_DATA::set_int(int id, int value) {
  m_int.set(id, value);
}
// Takes the value by copy and moves it on, so a caller that passes a temporary or moves its own
// string pays for no deep copy. The vector and 2D setters work the same way.
void DEV_DATA::set_string(int id, std::string value) {
  m_string.set(id, std::move(value));
}
void DEV_DATA::set_vec_int(int id, std::vector<int> value) {
  m_vec_int.set(id, std::move(value));
}
void DEV_DATA::set_vec_string(int id, std::vector<std::string> value) {
  m_vec_string.set(id, std::move(value));
}
void DEV_DATA::set_int_2d(int id, DEV_INT_2D value) {
  m_int_2d.set(id, std::move(value));
}

}  // namespace platform
