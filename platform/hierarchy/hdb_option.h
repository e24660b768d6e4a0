// Options: assignments as they apply to one name (or, for global assignments, to the name space),
// with their typed values, and the lookups that find them with inheritance.
#pragma once

// Overview
//   The name space makes an option for every (assignment, target) pair it can resolve: one per name
//   that an instance assignment's target names or matches, and one on the name space for a global
//   assignment outside any section. An assignment with a source makes options only once its source
//   resolves (a name of the tree, or the wildcard name of a source pattern). Options belong to their
//   assignment; callers read them and never free them. Assignments of variables this build does not
//   know, and enumerated values it does not know, make no option.
//
//   Typed classes, by the kind of the variable (ACF_VALUE_TYPE_ENUM):
//     HDB_DERIVED_OPTION<1, 0> bool     <2, 0> std::string    <4, 0> int    <5, 0> double
//     HDB_DERIVED_OPTION<6, 0> ACF_ENUM_VALUE_ENUM            <7, 8> BIG_TIME (time or frequency)
//   HDB_LOCATION_OPTION is the string option of the location variable.
//
// Lookups
//   get_single_option(obj, variable, inherit): the value of the variable on obj. Only options
//     without a source count. On one object, an exact target beats a wildcard target, and among
//     equals the latest assignment wins. With `inherit`, when obj has none the parent chain is asked
//     in turn: parent names up to the root, then the name space (global assignments).
//   get_all_options(obj, variable, inherit): every option of the variable on obj (with or without
//     source), in assignment order; with `inherit` the parent chain's follow, nearest first.
//   HDB_OPTION::get_option(obj, variable, inherit, flags): as get_single_option for any kind,
//     steered by HDB_OPTION_INTERFACE::PROCESSING_FLAG_ENUM bits.
//   A lookup on a null object finds nothing.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/big_time.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/hierarchy/hdb_names.h"

class HDB_ASSIGNMENT;

class HDB_OPTION {
 public:
  virtual ~HDB_OPTION() = default;
  HDB_OPTION(const HDB_OPTION&) = delete;
  HDB_OPTION& operator=(const HDB_OPTION&) = delete;

  // The value kind of the option's variable.
  ACF_VALUE_TYPE_ENUM get_acf_type() const { return m_kind; }
  ACF_VARIABLE_TYPE_ENUM get_variable() const;
  HDB_ASSIGNMENT* get_assignment() const { return m_assignment; }
  // The name or name space the option is set on.
  const HDB_OPTION_INTERFACE* get_target() const { return m_target; }
  // The source name (possibly a wildcard name), or null for an assignment without source.
  HDB_INSTANCE_NAME* cast_source_to_iname() const { return m_source; }
  // Whether the option came from a wildcard target.
  bool is_from_wildcard_target() const { return m_from_wildcard; }
  // The assignment's stored value text.
  const std::string& get_value_str() const;

  // The option of `variable` on obj of any kind (see the overview), or null.
  static HDB_OPTION* get_option(const HDB_OPTION_INTERFACE* obj, ACF_VARIABLE_TYPE_ENUM variable,
                                bool inherit,
                                HDB_GEN_ENUM_FLAG<HDB_OPTION_INTERFACE::PROCESSING_FLAG_ENUM> flags =
                                    HDB_GEN_ENUM_FLAG<HDB_OPTION_INTERFACE::PROCESSING_FLAG_ENUM>());

 protected:
  HDB_OPTION(ACF_VALUE_TYPE_ENUM kind, HDB_ASSIGNMENT* assignment, HDB_OPTION_INTERFACE* target,
             HDB_INSTANCE_NAME* source, bool from_wildcard)
      : m_kind(kind),
        m_assignment(assignment),
        m_target(target),
        m_source(source),
        m_from_wildcard(from_wildcard) {}

 private:
  ACF_VALUE_TYPE_ENUM m_kind;
  HDB_ASSIGNMENT* m_assignment;
  friend class HDB_NAMESPACE;
  HDB_OPTION_INTERFACE* m_target;
  HDB_INSTANCE_NAME* m_source;
  bool m_from_wildcard;
};

namespace platform {
// The C++ type of the values of a kind.
template <int KIND>
struct HDB_OPTION_VALUE_TYPE;
template <>
struct HDB_OPTION_VALUE_TYPE<ACF_VALUE_BOOL> {
  using type = bool;
};
template <>
struct HDB_OPTION_VALUE_TYPE<ACF_VALUE_STRING> {
  using type = std::string;
};
template <>
struct HDB_OPTION_VALUE_TYPE<ACF_VALUE_INT> {
  using type = int;
};
template <>
struct HDB_OPTION_VALUE_TYPE<ACF_VALUE_DOUBLE> {
  using type = double;
};
template <>
struct HDB_OPTION_VALUE_TYPE<ACF_VALUE_ENUM> {
  using type = ACF_ENUM_VALUE_ENUM;
};
template <>
struct HDB_OPTION_VALUE_TYPE<ACF_VALUE_TIME> {
  using type = BIG_TIME;
};

// The lookups behind the typed classes; kind1/kind2 filter the option kinds (0 for none).
HDB_OPTION* hdb_find_single_option(const HDB_OPTION_INTERFACE* obj, ACF_VARIABLE_TYPE_ENUM variable,
                                   bool inherit, unsigned raw_flags, int kind1, int kind2);
void hdb_collect_options(const HDB_OPTION_INTERFACE* obj, ACF_VARIABLE_TYPE_ENUM variable, bool inherit,
                         int kind1, int kind2, std::vector<HDB_OPTION*>* out);
// Makes the option of an assignment on a target; null when the value text is not a value of the
// variable's kind (or the variable is unknown).
std::unique_ptr<HDB_OPTION> hdb_make_option(HDB_ASSIGNMENT* assignment, HDB_OPTION_INTERFACE* target,
                                            HDB_INSTANCE_NAME* source, bool from_wildcard);
}  // namespace platform

template <int KIND1, int KIND2>
class HDB_DERIVED_OPTION : public HDB_OPTION {
 public:
  using value_type = typename platform::HDB_OPTION_VALUE_TYPE<KIND1>::type;

  const value_type& get_value() const { return m_value; }

  static bool holds_kind(ACF_VALUE_TYPE_ENUM kind) { return kind == KIND1 || (KIND2 != 0 && kind == KIND2); }

  static HDB_DERIVED_OPTION* get_single_option(const HDB_OPTION_INTERFACE* obj,
                                               ACF_VARIABLE_TYPE_ENUM variable, bool inherit) {
    return static_cast<HDB_DERIVED_OPTION*>(
        platform::hdb_find_single_option(obj, variable, inherit, 0, KIND1, KIND2));
  }
  static std::vector<HDB_DERIVED_OPTION*> get_all_options(const HDB_OPTION_INTERFACE* obj,
                                                          ACF_VARIABLE_TYPE_ENUM variable, bool inherit) {
    std::vector<HDB_OPTION*> found;
    platform::hdb_collect_options(obj, variable, inherit, KIND1, KIND2, &found);
    std::vector<HDB_DERIVED_OPTION*> out;
    out.reserve(found.size());
    for (HDB_OPTION* option : found) out.push_back(static_cast<HDB_DERIVED_OPTION*>(option));
    return out;
  }

  HDB_DERIVED_OPTION(ACF_VALUE_TYPE_ENUM kind, HDB_ASSIGNMENT* assignment, HDB_OPTION_INTERFACE* target,
                     HDB_INSTANCE_NAME* source, bool from_wildcard, value_type value)
      : HDB_OPTION(kind, assignment, target, source, from_wildcard), m_value(std::move(value)) {}

 private:
  value_type m_value;
};

using HDB_BOOL_OPTION = HDB_DERIVED_OPTION<ACF_VALUE_BOOL, 0>;
using HDB_STRING_OPTION = HDB_DERIVED_OPTION<ACF_VALUE_STRING, 0>;
using HDB_INT_OPTION = HDB_DERIVED_OPTION<ACF_VALUE_INT, 0>;
using HDB_DOUBLE_OPTION = HDB_DERIVED_OPTION<ACF_VALUE_DOUBLE, 0>;
using HDB_ENUM_OPTION = HDB_DERIVED_OPTION<ACF_VALUE_ENUM, 0>;
using HDB_TIME_OPTION = HDB_DERIVED_OPTION<ACF_VALUE_TIME, ACF_VALUE_FREQUENCY>;

// The location of a name: the string option of the location variable.
class HDB_LOCATION_OPTION : public HDB_STRING_OPTION {
 public:
  using HDB_STRING_OPTION::HDB_STRING_OPTION;
  const std::string& get_location() const { return get_value(); }
  // The location option on obj (inheriting as get_single_option does), or null.
  static HDB_LOCATION_OPTION* get_option(const HDB_OPTION_INTERFACE* obj, bool inherit);
};
