// The typed data of one device holder (a pad, a pin, the basic information, ...): values by id for
// each data kind, and the names of the ids that device files use.
#pragma once

// Overview
//   A DEV_DATA holds, per kind (bool, int, string, int vector, string vector, 2-D int), the data
//   the device file defined, sorted by id. has() is the validity test the holders' is_valid_*
//   answer; a getter of an absent datum gives the empty value (false, 0, "", {}) and callers
//   test validity first.
//       int id = 0;
//       if (platform::dev_datum_id(DEV_DATA_HOLDER::PAD, DEV_DATA_KIND::INT, "IO_BANK_ID", &id)) ...
//
// Invariants
//   - at most one value per (kind, id); filled by the device reader, read-only afterwards.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class DEV_DATA_KIND { BOOL, INT, STRING, VEC_INT, VEC_STRING, INT_2D, COUNT };
enum class DEV_DATA_HOLDER {
  BASIC_INFO,
  ELEMENT_DESC,
  PAD,
  PAD_INFO,
  PIN,
  PKG_INFO,
  IO_STANDARD_DESC,
  POWER_SUPPLY_DESC,
  COUNT
};

// The key of a kind in device files: "bool", "int", "string", "int_vector", "string_vector", "int_2d".
const char* dev_data_kind_key(DEV_DATA_KIND kind);
// The holder as named in error texts, with its article: "the basic information", "a pad", ...
const char* dev_data_holder_text(DEV_DATA_HOLDER holder);
// The id of a datum name of a holder and kind; false when the holder has no such datum.
bool dev_datum_id(DEV_DATA_HOLDER holder, DEV_DATA_KIND kind, std::string_view name, int* id);
// The name of a datum id; null when the holder has no such datum.
const char* dev_datum_name(DEV_DATA_HOLDER holder, DEV_DATA_KIND kind, int id);
// The data names of a holder and kind in id order (for writers and generators).
std::vector<std::pair<int, const char*>> dev_datum_names(DEV_DATA_HOLDER holder, DEV_DATA_KIND kind);

using DEV_INT_2D = std::vector<std::vector<int>>;

class DEV_DATA {
 public:
  bool has(DEV_DATA_KIND kind, int id) const;

  bool get_bool(int id) const;
  int get_int(int id) const;
  const std::string& get_string(int id) const;
  const std::vector<int>& get_vec_int(int id) const;
  const std::vector<std::string>& get_vec_string(int id) const;
  const DEV_INT_2D& get_int_2d(int id) const;

  // Setters replace an existing value of the same id.
  void set_bool(int id, bool value);
  void set_int(int id, int value);
  void set_string(int id, std::string value);
  void set_vec_int(int id, std::vector<int> value);
  void set_vec_string(int id, std::vector<std::string> value);
  void set_int_2d(int id, DEV_INT_2D value);

 private:
  template <class T>
  struct LIST {
    std::vector<std::pair<int, T>> items;  // ascending ids
    const T* find(int id) const;
    void set(int id, T value);
  };
  LIST<bool> m_bool;
  LIST<int> m_int;
  LIST<std::string> m_string;
  LIST<std::vector<int>> m_vec_int;
  LIST<std::vector<std::string>> m_vec_string;
  LIST<DEV_INT_2D> m_int_2d;
};

}  // namespace platform
