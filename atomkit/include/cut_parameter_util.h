// Parameter lists of atoms: CUT_ATOM_PARAMETER (one named, typed setting) and CUT_PARAMETER_UTIL,
// which lists an atom's settings in the order its atom type's list gives.
#pragma once

// Overview
//   CUT_PARAMETER_UTIL params(&cut_util);
//   std::vector<CUT_ATOM_PARAMETER> list;                     // must be empty
//   params.get_parameter_list(atom, &list, true, false);      // (reserved, extended settings)
//   for (const CUT_ATOM_PARAMETER& p : list) ... p.get_name(), p.get_type(), p.get_string_value()
//
//   The atom type chooses the list: a table-driven list of named attributes, a list that looks at
//   the atom's connections, flags and assignments, or the generic listing of the type's parameters.
//   Booleans read from atoms arrive as STRING entries holding WYS_TRUE or WYS_FALSE; an entry's
//   type decides which getter may be called (the others are internal errors).
//
//   Unsigned attribute values are INTEGER entries that remember they are unsigned: get_int_value
//   gives the 32 bits as an int, get_uint_value and get_value_text the value itself, so 2^31 and
//   above never print as negative numbers.
//
// Threads: one call at a time per CUT_PARAMETER_UTIL; separate objects are independent. A list is
// the caller's; nothing here keeps a pointer to it after the call.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CDB_ATOM_NODE;
class CUT_UTIL;
class CUT_PARAMETER_UTIL_IMPL;

class CUT_ATOM_PARAMETER {
 public:
  enum VALUE_TYPE : int {
    UNSET = 0,
    INTEGER = 1,
    STRING = 2,
    HEX_STRING = 3,
    BOOLEAN = 4,
    BIT_VECTOR = 5,
    ENUM = 6,
  };

  CUT_ATOM_PARAMETER() = default;
  // STRING.
  CUT_ATOM_PARAMETER(const std::string& name, const std::string& value);
  // The text with the given type, unchecked (HEX_STRING, BIT_VECTOR).
  CUT_ATOM_PARAMETER(const std::string& name, const std::string& value, VALUE_TYPE type);
  // ENUM with its number and text.
  CUT_ATOM_PARAMETER(const std::string& name, int value, const std::string& text);
  // INTEGER or BOOLEAN (non-zero is true); any other type is an internal error.
  CUT_ATOM_PARAMETER(const std::string& name, int value, VALUE_TYPE type);
  // An INTEGER read from an unsigned datum: keeps the unsigned value.
  static CUT_ATOM_PARAMETER make_unsigned(const std::string& name, unsigned value);

  CUT_ATOM_PARAMETER(const CUT_ATOM_PARAMETER& other);
  const CUT_ATOM_PARAMETER& operator=(const CUT_ATOM_PARAMETER& other);
  CUT_ATOM_PARAMETER(CUT_ATOM_PARAMETER&& other) noexcept = default;
  CUT_ATOM_PARAMETER& operator=(CUT_ATOM_PARAMETER&& other) noexcept = default;
  ~CUT_ATOM_PARAMETER() = default;

  std::string get_name() const { return m_name; }
  const std::string& name() const { return m_name; }
  VALUE_TYPE get_type() const { return m_type; }
  // BOOLEAN only.
  bool get_bool_value() const;
  // INTEGER or ENUM; an unsigned INTEGER gives its 32 bits as an int.
  int get_int_value() const;
  // INTEGER only: whether the value came from an unsigned datum, and the value as unsigned.
  bool is_unsigned() const { return m_unsigned; }
  unsigned get_uint_value() const;
  // STRING, BIT_VECTOR, HEX_STRING or ENUM.
  const std::string& get_string_value() const;
  // INTEGER only: the number in decimal, unsigned when the value came from an unsigned datum.
  std::string get_value_text() const;

 private:
  void copy_value(const CUT_ATOM_PARAMETER& other);

  std::string m_name;
  VALUE_TYPE m_type = UNSET;
  std::string m_string_value;
  int32_t m_value = 0;  // INTEGER and ENUM number; BOOLEAN (and UNSET) flag as 0 or 1
  bool m_unsigned = false;
};

class CUT_PARAMETER_UTIL {
 public:
  // A null utility is an internal error; the utility is kept, not owned.
  explicit CUT_PARAMETER_UTIL(CUT_UTIL* cut_util);
  ~CUT_PARAMETER_UTIL();
  CUT_PARAMETER_UTIL(const CUT_PARAMETER_UTIL&) = delete;
  CUT_PARAMETER_UTIL& operator=(const CUT_PARAMETER_UTIL&) = delete;

  // Appends the atom's settings to `param_list`, which must be empty. `extended_settings` adds the
  // settings the lists give only on request (hexadecimal LUT masks, target RAM block types, ...).
  void get_parameter_list(CDB_ATOM_NODE* atom, std::vector<CUT_ATOM_PARAMETER>* param_list, bool reserved_flag,
                          bool extended_settings);
  // The entries of get_parameter_list(atom, param_list, false, false) whose names equal one of
  // `names` without regard to case, in the list's order and with the same texts. The other entries
  // are not built: for a caller that looks for a few names in the lists of many atoms.
  void get_named_parameters(CDB_ATOM_NODE* atom, std::vector<CUT_ATOM_PARAMETER>* param_list,
                            std::span<const std::string_view> names);

 private:
  std::unique_ptr<CUT_PARAMETER_UTIL_IMPL> m_impl;
};
