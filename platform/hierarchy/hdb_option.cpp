// Options: making them from assignments, and the lookups with inheritance.
#include "platform/hierarchy/hdb_option.h"

#include "platform/hierarchy/hdb_assignment.h"

// Turns assignments into typed options and finds them again on a name or name space.
// hdb_make_option picks the option class from the kind of the variable and parses the value text
// once, so later reads need no parsing. The lookups walk from an object up its option parents and
// filter by variable and by kind. That filter is what makes the unchecked downcasts in the typed
// classes valid, so the class built for a kind and the kinds a lookup asks for must stay in step.
ACF_VARIABLE_TYPE_ENUM HDB_OPTION::get_variable() const {
  return m_assignment->get_acf_type();
}

const std::string& HDB_OPTION::get_value_str() const {
  return m_assignment->get_value();
}

HDB_OPTION* HDB_OPTION::get_option(const HDB_OPTION_INTERFACE* obj, ACF_VARIABLE_TYPE_ENUM variable,
                                   bool inherit,
                                   HDB_GEN_ENUM_FLAG<HDB_OPTION_INTERFACE::PROCESSING_FLAG_ENUM> flags) {
  // Kinds 0 and 0 switch the kind filter off, so the caller gets the base class and has to check
  // get_acf_type before casting.
  return platform::hdb_find_single_option(obj, variable, inherit, flags.raw(), 0, 0);
}

HDB_LOCATION_OPTION* HDB_LOCATION_OPTION::get_option(const HDB_OPTION_INTERFACE* obj, bool inherit) {
  // Every option of the location variable is made as an HDB_LOCATION_OPTION (hdb_make_option).
  return static_cast<HDB_LOCATION_OPTION*>(
      platform::hdb_find_single_option(obj, ACF_VAR_LOCATION, inherit, 0, ACF_VALUE_STRING, 0));
}

namespace platform {
namespace {

// A kind1 of 0 accepts every kind, and a kind2 of 0 means there is no second choice. The pair for
// BIG_TIME options accepts a time as well as a frequency, while a bool lookup with kind2 0 accepts
// bool alone.
bool kind_fits(ACF_VALUE_TYPE_ENUM kind, int kind1, int kind2) {
  return kind1 == 0 || kind == kind1 || (kind2 != 0 && kind == kind2);
}

}  // namespace

HDB_OPTION* hdb_find_single_option(const HDB_OPTION_INTERFACE* obj, ACF_VARIABLE_TYPE_ENUM variable,
                                   bool inherit, unsigned raw_flags, int kind1, int kind2) {
  const HDB_GEN_ENUM_FLAG<HDB_OPTION_INTERFACE::PROCESSING_FLAG_ENUM> flags(raw_flags);
  const bool exact_only = flags.test(HDB_OPTION_INTERFACE::EXACT_TARGETS_ONLY);
  const bool with_source = flags.test(HDB_OPTION_INTERFACE::WITH_SOURCE);
  const bool no_global = flags.test(HDB_OPTION_INTERFACE::NO_GLOBAL);
  for (const HDB_OPTION_INTERFACE* cur = obj; cur != nullptr;
       cur = inherit ? cur->get_option_parent() : nullptr) {
    // Stopping before the options are read also covers a lookup that starts on the name space
    // itself, which then finds nothing.
    if (no_global && cur->is_namespace()) break;
    HDB_OPTION* exact = nullptr;
    HDB_OPTION* wildcard = nullptr;
    // Options are in assignment order, so the last one that fits is the latest.
    for (HDB_OPTION* option : cur->get_options()) {
      if (option->get_variable() != variable || !kind_fits(option->get_acf_type(), kind1, kind2)) continue;
      // An option with a source concerns a pair of names, so it does not count as the value of
      // this one unless the caller asks for it.
      if (option->cast_source_to_iname() != nullptr && !with_source) continue;
      if (option->is_from_wildcard_target()) {
        // With EXACT_TARGETS_ONLY a wildcard match is not even remembered, so an inheriting search
        // goes on to the parent instead of stopping here.
        if (!exact_only) wildcard = option;
      } else {
        exact = option;
      }
    }
    // Both are judged per object, before moving to the parent: an exact target wins over a later
    // wildcard on the same object, but a wildcard on obj wins over an exact target on its parent.
    if (exact != nullptr) return exact;
    if (wildcard != nullptr) return wildcard;
  }
  return nullptr;
}

void hdb_collect_options(const HDB_OPTION_INTERFACE* obj, ACF_VARIABLE_TYPE_ENUM variable, bool inherit,
                         int kind1, int kind2, std::vector<HDB_OPTION*>* out) {
  for (const HDB_OPTION_INTERFACE* cur = obj; cur != nullptr;
       cur = inherit ? cur->get_option_parent() : nullptr) {
    // Unlike the single lookup, this neither skips options with a source nor ranks exact above
    // wildcard targets. It appends to *out without clearing it.
    for (HDB_OPTION* option : cur->get_options()) {
      if (option->get_variable() == variable && kind_fits(option->get_acf_type(), kind1, kind2))
        out->push_back(option);
    }
  }
}

std::unique_ptr<HDB_OPTION> hdb_make_option(HDB_ASSIGNMENT* assignment, HDB_OPTION_INTERFACE* target,
                                            HDB_INSTANCE_NAME* source, bool from_wildcard) {
  const ACF_VALUE_TYPE_ENUM kind = acf_get_value_type(assignment->get_acf_type());
  const std::string& text = assignment->get_value();
  switch (kind) {
    case ACF_VALUE_BOOL: {
      bool value;
      if (!acf_parse_bool(text, &value)) return nullptr;
      return std::make_unique<HDB_BOOL_OPTION>(kind, assignment, target, source, from_wildcard, value);
    }
    case ACF_VALUE_STRING:
      // HDB_LOCATION_OPTION::get_option casts whatever it finds for this variable, so location
      // options must be made as this class and not as a plain string option.
      if (assignment->get_acf_type() == ACF_VAR_LOCATION) {
        return std::make_unique<HDB_LOCATION_OPTION>(kind, assignment, target, source, from_wildcard, text);
      }
      return std::make_unique<HDB_STRING_OPTION>(kind, assignment, target, source, from_wildcard, text);
    case ACF_VALUE_INT: {
      int value;
      if (!acf_parse_int(text, &value)) return nullptr;
      return std::make_unique<HDB_INT_OPTION>(kind, assignment, target, source, from_wildcard, value);
    }
    case ACF_VALUE_DOUBLE: {
      double value;
      if (!acf_parse_double(text, &value)) return nullptr;
      return std::make_unique<HDB_DOUBLE_OPTION>(kind, assignment, target, source, from_wildcard, value);
    }
    case ACF_VALUE_ENUM: {
      ACF_ENUM_VALUE_ENUM value;
      if (!acf_parse_enum(text, &value)) return nullptr;
      return std::make_unique<HDB_ENUM_OPTION>(kind, assignment, target, source, from_wildcard, value);
    }
    // Both kinds share one class and one parser, but the option stores its actual kind, so
    // get_acf_type still tells a time from a frequency.
    case ACF_VALUE_TIME:
    case ACF_VALUE_FREQUENCY: {
      BIG_TIME value;
      if (!acf_parse_time(text, &value)) return nullptr;
      return std::make_unique<HDB_TIME_OPTION>(kind, assignment, target, source, from_wildcard, value);
    }
    case ACF_VALUE_NONE:
      break;
  }
  return nullptr;
}

}  // namespace platform
