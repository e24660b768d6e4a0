// CUT_ACF_ASSIGNMENT_UTIL: assignment lookups on output terminals and atoms through the name
// hierarchy of the current compile.
#include "cut_acf_assignment_util.h"

#include <cctype>
#include <charconv>
#include <climits>

#include "atomkit/core/cut_load.h"
#include "atomkit/core/cut_util_internal.h"
#include "cut_debug.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/mem_segments.h"
#include "platform/hierarchy/hdb_derived_option_sys.h"
#include "platform/hierarchy/hdb_msg_location.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"

namespace platform {

namespace {
// The path of a terminal: its own name beside its atom, or its atom's path when it has none.
std::string oterm_path(const CDB_ATOM_OTERM* oterm) {
  // The atom is read without a null check, so callers must pass a terminal that belongs to an
  // atom.
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  std::string path = atom->get_string_hpath();
  if (oterm->get_name_index() == CDB_ATOM_OTERM::kNoName) return path;
  // Cuts the atom's own name off the end of its path and keeps the prefix, separator included, for
  // the terminal's name. This relies on the path ending in exactly the atom's name: with path
  // "a|b|reg" and name "reg", 7 - 3 leaves "a|b|", and a terminal called "q" gives "a|b|q".
  path.resize(path.size() - atom->get_name().size());
  return path + oterm->get_name();
}
}  // namespace

HDB_INSTANCE_NAME* cut_get_atom_iname(const CDB_ATOM_NODE* atom) {
  return hdb_atom_instance_name(atom);
}

HDB_INSTANCE_NAME* cut_get_oterm_iname(const CDB_ATOM_OTERM* oterm) {
  if (oterm == nullptr) return nullptr;
  // A name object held by the terminal itself wins; the search by path in the parent netlist's
  // name space runs only when there is none.
  if (HDB_INSTANCE_NAME* own = oterm->get_instance_name()) return own;
  // Output terms keep their names as texts: the name of the term's path.
  return cut_find_oterm_path_name(cut_namespace_of(oterm->get_my_node()->get_parent_netlist()), oterm);
}

std::string cut_get_oterm_hpath(const CDB_ATOM_OTERM* oterm) {
  return oterm == nullptr ? "" : oterm_path(oterm);
}

}  // namespace platform

namespace {

constexpr const char* k_module = "CUT";

// Read from the load-time settings on every call, so lookup takes it once and keeps the answer for
// all the lines of one search.
bool lookup_debug_on() {
  return cut_load_time().assignment_lookups.value.debug_msg.get();
}

// Takes the line from the caller so that the report points at the public overload that was called,
// not at the shared template. Being noreturn, it lets the code after a failed check assume the
// check held.
[[noreturn]] void internal_error(const char* condition, int line) {
  MSG_INTERNAL_ERROR::report(condition, k_module, platform::source_base_name(__FILE__), line);
}

// The value goes straight to a printf-style formatter, so its type has to match the format: an int
// with %d, a double with %f.
std::string number_text(const char* format, auto value) {
  std::string out;
  MEM_DETAIL::stl_raw_sprintf(&out, format, value);
  return out;
}

// Texts of stored values, read the way the point-to-point pass reads them.
bool text_is_on(const std::string& text) {
  // Only the two letters count, in either case and without trimming: "on" and "On" are true, while
  // "1", "TRUE" and " ON" are false. The casts keep negative char values out of toupper, where
  // they would be undefined.
  return text.size() == 2 && std::toupper(static_cast<unsigned char>(text[0])) == 'O' &&
         std::toupper(static_cast<unsigned char>(text[1])) == 'N';
}

size_t skip_space(const std::string& text) {
  // Returns an index, not a shortened copy; for an empty or all-blank text it equals the size, so
  // callers must test the bound before reading.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The decimal integer at the start of the text; 0 without digits; clamped to the int range.
int leading_int(const std::string& text) {
  size_t i = skip_space(text);
  bool negative = false;
  // One sign at most is consumed, and the index moves past it in the same expression that tests
  // for minus.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at INT_MAX + 1 after each digit keeps the long long from overflowing on long inputs,
    // and still leaves room for INT_MIN. "-99999999999" stops at 2147483648 and negates to
    // -2147483648, while the same digits without the sign fall to the check below and give
    // 2147483647.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

// The decimal number at the start of the text (sign, digits, fraction, exponent); 0.0 without one.
double leading_double(const std::string& text) {
  const size_t start = skip_space(text);
  size_t i = start;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the point together, so "5." and ".5" both read as numbers while
  // "." or a lone sign gives 0.0.
  size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // The exponent is scanned with its own index and accepted only when a digit follows. In "3e"
    // or "3em" the end stays before the "e" and the text reads as 3.0.
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < text.size() && is_digit(text[e])) {
      while (e < text.size() && is_digit(text[e])) ++e;
      i = e;
    }
  }
  size_t first = start;
  // from_chars accepts a leading minus but not a leading plus, so the plus is stepped over.
  // "+2.5e3 x" passes "2.5e3" and gives 2500. At least one digit was found above, so indexing the
  // text here is in range.
  if (text[first] == '+') ++first;
  double value = 0.0;
  auto [end, ec] = std::from_chars(text.data() + first, text.data() + i, value);
  // A number beyond the range of double reads as no number.
  (void)end;
  return ec == std::errc() ? value : 0.0;
}

}  // namespace

namespace platform {

// The type of the out pointer selects the conversion, which lets lookup make the same call for
// every kind. The bool, string, int and double forms accept any text, so "abc" read as an int is a
// valid 0 and not a failure.
bool cut_acf_value_from_text(const std::string& text, bool* out) {
  *out = text_is_on(text);
  return true;
}

bool cut_acf_value_from_text(const std::string& text, std::string* out) {
  *out = text;
  return true;
}

bool cut_acf_value_from_text(const std::string& text, int* out) {
  *out = leading_int(text);
  return true;
}

bool cut_acf_value_from_text(const std::string& text, double* out) {
  *out = leading_double(text);
  return true;
}

// A text that names no value gives no entry: an invalid value would pass for an honoured one.
bool cut_acf_value_from_text(const std::string& text, ACF_ENUM_VALUE_ENUM* out) {
  // ACF_ENUM_VALUE_MAX serves as the "no such value" answer. On that path the output is left
  // untouched, so the caller must have initialised it.
  const ACF_ENUM_VALUE_ENUM value = acf_string_to_enum_type_enum(text);
  if (value == ACF_ENUM_VALUE_MAX) return false;
  *out = value;
  return true;
}

// A text that does not read as a time gives no entry and leaves the assignment unmarked.
bool cut_acf_value_from_text(const std::string& text, BIG_TIME* out) {
  // The parser's own result is passed on, so unlike the plain number forms this one can reject a
  // text.
  return acf_parse_time(text, out);
}

}  // namespace platform

namespace {

// What differs between the overloads.
template <typename T>
struct KIND;

// Each specialisation gives lookup the option class to search with, the check on the variable's
// value type, the text reported when that check fails, and the debug formatting. The primary
// template is only declared, so calling lookup with a type that has no specialisation does not
// compile.
template <>
struct KIND<bool> {
  using OPTION = HDB_DERIVED_OPTION<1, 0>;
  static constexpr const char* k_condition = "ACF_VALUE_BOOL == ::acf_get_value_type(assignment)";
  static bool fits(ACF_VALUE_TYPE_ENUM k) { return k == ACF_VALUE_BOOL; }
  // The stored text is ignored here; the parameter exists so that lookup can call text() the same
  // way for all kinds.
  static std::string text(bool value, const std::string*) { return value ? "ON" : "OFF"; }
};

template <>
struct KIND<std::string> {
  using OPTION = HDB_DERIVED_OPTION<2, 0>;
  static constexpr const char* k_condition = "ACF_VALUE_STRING == ::acf_get_value_type(assignment)";
  static bool fits(ACF_VALUE_TYPE_ENUM k) { return k == ACF_VALUE_STRING; }
  static std::string text(const std::string& value, const std::string*) { return value; }
};

template <>
struct KIND<int> {
  using OPTION = HDB_DERIVED_OPTION<4, 0>;
  static constexpr const char* k_condition = "ACF_VALUE_INT == ::acf_get_value_type(assignment)";
  static bool fits(ACF_VALUE_TYPE_ENUM k) { return k == ACF_VALUE_INT; }
  static std::string text(int value, const std::string*) { return number_text("%d", value); }
};

template <>
struct KIND<double> {
  using OPTION = HDB_DERIVED_OPTION<5, 0>;
  static constexpr const char* k_condition = "ACF_VALUE_DOUBLE == ::acf_get_value_type(assignment)";
  static bool fits(ACF_VALUE_TYPE_ENUM k) { return k == ACF_VALUE_DOUBLE; }
  // Prints six decimals, so 2.5 appears as "2.500000". Only debug lines use this form; the result
  // keeps the full double.
  static std::string text(double value, const std::string*) { return number_text("%f", value); }
};

template <>
struct KIND<ACF_ENUM_VALUE_ENUM> {
  using OPTION = HDB_DERIVED_OPTION<6, 0>;
  static constexpr const char* k_condition = "ACF_VALUE_ENUM == ::acf_get_value_type(assignment)";
  static bool fits(ACF_VALUE_TYPE_ENUM k) { return k == ACF_VALUE_ENUM; }
  // The stored text for point-to-point pairs, the value's name otherwise.
  static std::string text(ACF_ENUM_VALUE_ENUM value, const std::string* stored) {
    if (stored != nullptr) return *stored;
    // A value without a name falls back to its number, which also avoids building a string from a
    // null pointer.
    const char* name = platform::acf_enum_value_to_string(value);
    return name != nullptr ? name : number_text("%d", static_cast<int>(value));
  }
};

template <>
struct KIND<BIG_TIME> {
  using OPTION = HDB_DERIVED_OPTION<7, 8>;
  static constexpr const char* k_condition =
      "(ACF_VALUE_TIME == ::acf_get_value_type(assignment)) || "
      "(ACF_VALUE_FREQUENCY == ::acf_get_value_type(assignment))";
  // The one kind that accepts two value types, so its reported condition names both.
  static bool fits(ACF_VALUE_TYPE_ENUM k) { return k == ACF_VALUE_TIME || k == ACF_VALUE_FREQUENCY; }
  // The stored text for point-to-point pairs, the value in its own unit otherwise.
  static std::string text(const BIG_TIME& value, const std::string* stored) {
    return stored != nullptr ? *stored : value.to_raw_string();
  }
};

void print_line(const std::string& line) {
  // The finished line is passed as an argument and not as the format, because paths and stored
  // texts may contain percent signs.
  cut_debug_printf(2, "%s", line.c_str());
}

void print_destination_line(const std::string& destination, const std::string& value) {
  print_line(cut_safe_printf_text("          -to %s value = %s", destination, value));
}

void print_source_line(const std::string& source, const std::string& destination, const std::string& value) {
  print_line(cut_safe_printf_text("          -from %s -to %s value = %s", source, destination, value));
}

// A candidate terminal with its two names, resolved once per lookup.
struct CANDIDATE {
  // Either name may be null, and a null terminal leaves both null. The names are compared by
  // pointer, so they identify a terminal only as the same name objects that the assignments refer
  // to.
  CDB_ATOM_OTERM* oterm;
  HDB_INSTANCE_NAME* own;
  HDB_INSTANCE_NAME* atom;
};

std::vector<CANDIDATE> resolve_candidates(const std::vector<CDB_ATOM_OTERM*>& sources) {
  std::vector<CANDIDATE> out;
  out.reserve(sources.size());
  for (CDB_ATOM_OTERM* oterm : sources) {
    // Null terminals keep their place in the list with two null names; they contribute no source
    // name and can never be matched later.
    out.push_back({oterm, platform::cut_get_oterm_iname(oterm),
                   oterm != nullptr ? platform::cut_get_atom_iname(oterm->get_my_node()) : nullptr});
  }
  return out;
}

// Own names, then atom names where they differ, in candidate order; duplicates stay.
std::vector<HDB_INSTANCE_NAME*> collect_source_inames(const std::vector<CANDIDATE>& candidates) {
  std::vector<HDB_INSTANCE_NAME*> names;
  for (const CANDIDATE& c : candidates) {
    if (c.own != nullptr) names.push_back(c.own);
    // The second test drops the atom's name only when it repeats this candidate's own name. Two
    // outputs of one atom can still each add that atom's name.
    if (c.atom != nullptr && c.atom != c.own) names.push_back(c.atom);
  }
  return names;
}

// The first match in candidate order wins. When two outputs of one atom are candidates, an
// assignment on the atom's name is credited to the one listed first. The null check matters
// because candidates without a name hold null too and would otherwise match.
CDB_ATOM_OTERM* find_source_oterm(const HDB_INSTANCE_NAME* name, const std::vector<CANDIDATE>& candidates) {
  if (name == nullptr) return nullptr;
  for (const CANDIDATE& c : candidates) {
    if (c.own == name || c.atom == name) return c.oterm;
  }
  return nullptr;
}

std::string oterm_debug_path(const CDB_ATOM_OTERM* oterm) {
  return oterm == nullptr ? std::string() : platform::cut_get_oterm_hpath(oterm);
}

// Shared body of all the get_acf_assignments overloads. With no sources it looks for a single
// option on the destination; otherwise it gathers point-to-point pairs, if extended_search is set,
// and then the options on the destination's names. Results are appended and never cleared. The
// return value is true even when nothing was found, so callers must look at the results.
template <typename T>
bool lookup(ACF_VARIABLE_TYPE_ENUM variable, bool extended_search,
            const std::vector<CDB_ATOM_OTERM*>& sources, CDB_ATOM_OTERM* destination,
            std::vector<std::pair<CDB_ATOM_OTERM*, T>>* results, int line) {
  using K = KIND<T>;
  using OPTION = typename K::OPTION;
  // Checked before any search, since the option class and the conversion below are chosen from T
  // alone and would misread a variable of another value type.
  if (!K::fits(acf_get_value_type(variable))) internal_error(K::k_condition, line);

  const std::vector<CANDIDATE> candidates = resolve_candidates(sources);
  const std::vector<HDB_INSTANCE_NAME*> source_names = collect_source_inames(candidates);
  const bool debug = lookup_debug_on();
  if (debug) {
    print_line(cut_safe_printf_text("ACF_ASSIGNMENT_UTIL: Looking for %s assignment(s)",
                                    acf_variable_type_to_string(variable)));
  }
  const std::string destination_path = oterm_debug_path(destination);
  HDB_INSTANCE_NAME* destination_name = platform::cut_get_oterm_iname(destination);
  HDB_INSTANCE_NAME* destination_atom_name =
      destination != nullptr ? platform::cut_get_atom_iname(destination->get_my_node()) : nullptr;

  if (sources.empty()) {
    // Without sources the entry found is paired with the destination itself.
    OPTION* option = OPTION::get_single_option(destination_name, variable, true);
    constexpr bool is_enum = std::is_same_v<T, ACF_ENUM_VALUE_ENUM>;
    // Only enum variables fall back to the atom's name here, and only when extended_search is set.
    // For the other kinds a miss on the terminal's name leaves the results unchanged.
    if (is_enum && option == nullptr && extended_search) {
      option = OPTION::get_single_option(destination_atom_name, variable, true);
    }
    if (option != nullptr) {
      results->emplace_back(destination, option->get_value());
      if (debug) {
        const std::string value = K::text(option->get_value(), nullptr);
        if (is_enum) {
          // An enum line uses the from/to form with the destination on both sides, while the other
          // kinds print only the destination.
          print_source_line(destination_path, destination_path, value);
        } else {
          print_destination_line(destination_path, value);
        }
      }
    }
    return true;
  }

  if (extended_search) {
    // The name space the names belong to: the destination netlist's, else the current compile's.
    HDB_NAMESPACE* cap_inst =
        destination != nullptr ? platform::cut_namespace_of(destination->get_my_node()->get_parent_netlist())
                               : platform::cut_current_namespace();
    KORVAN_ASSERT_MODULE(cap_inst != 0, k_module);
    std::vector<std::pair<HDB_INSTANCE_NAME*, HDB_ASSIGNMENT*>> pairs;
    // The atom's name is tried only when the call on the terminal's own name returns false, so a
    // success there hides pairs set on the atom.
    if (!cap_inst->get_pt_to_pt_assignments(variable, source_names, destination_name, &pairs)) {
      cap_inst->get_pt_to_pt_assignments(variable, source_names, destination_atom_name, &pairs);
    }
    std::string text;
    for (const auto& [name, assignment] : pairs) {
      if (assignment == nullptr) continue;
      assignment->get_value_str(&text, nullptr);
      // May be null when the name belongs to no candidate; the pair then gives no entry but is
      // still printed in debug mode.
      CDB_ATOM_OTERM* source = find_source_oterm(name, candidates);
      T value{};
      // The entry and the used mark go together: a pair whose text does not convert, or whose
      // source is not a candidate, gets neither. The value is initialised first because a rejected
      // text leaves it unset.
      if (platform::cut_acf_value_from_text(text, &value) && source != nullptr) {
        results->emplace_back(source, value);
        assignment->set_flag(HDB_ASSIGNMENT::FLAG_USED, nullptr);
      }
      // Passes the stored text along, so an enum or time that failed to convert is shown as it was
      // written and not as the default value.
      if (debug) print_source_line(oterm_debug_path(source), destination_path, K::text(value, &text));
    }
  }

  // The options on the destination's name, else, when it has none of the variable, on its atom's.
  std::vector<OPTION*> options;
  // This pass also runs after the point-to-point one and appends to the same results. Nothing here
  // removes duplicates, so one source can appear more than once.
  hdb_get_all_options(destination_name, variable, false, &options, k_module);
  const bool from_atom = options.empty();
  if (from_atom) hdb_get_all_options(destination_atom_name, variable, false, &options, k_module);
  for (OPTION* option : options) {
    HDB_INSTANCE_NAME* source_name = option->cast_source_to_iname();
    // Options with no source name, or with a wildcard one, are passed over, as they cannot be
    // matched by pointer to a single candidate. They are neither returned, marked nor printed.
    if (source_name == nullptr || source_name->is_wildcard()) continue;
    CDB_ATOM_OTERM* source = find_source_oterm(source_name, candidates);
    if (source != nullptr) {
      // Adds an entry for each option whose source is a candidate, and marks its assignment as
      // used only in that case.
      results->emplace_back(source, option->get_value());
      option->get_assignment()->set_flag(HDB_ASSIGNMENT::FLAG_USED, nullptr);
    }
    // An option whose source is not a candidate is still printed with an empty source path, except
    // for int variables, where that happens only if the options came from the atom's name.
    const bool print = debug && (source != nullptr || from_atom || !std::is_same_v<T, int>);
    if (print)
      print_source_line(oterm_debug_path(source), destination_path, K::text(option->get_value(), nullptr));
  }
  return true;
}

// Printed by the enum getter before each name it tries, without consulting lookup_debug_on. The
// path and assignment lines are left out for a null name or a zero variable.
void print_enum_option_lookup(const char* title, const HDB_INSTANCE_NAME* name,
                              ACF_VARIABLE_TYPE_ENUM variable) {
  cut_debug_printf(2, "%s", title);
  if (name != nullptr) {
    std::string path;
    name->get_short_hpath(&path, HDB_HPATH_SHORT);
    cut_debug_printf(2, "\tiname       = '%s'", path.c_str());
  }
  if (variable != 0) cut_debug_printf(2, "\tassignment  = '%s'", acf_variable_type_to_string(variable));
}

// The bool and int getters: the preferred output terminal's name when it has one, then the atom's.
template <typename OPTION>
OPTION* option_on_atom(CDB_ATOM_NODE* atom, ACF_VARIABLE_TYPE_ENUM variable) {
  // The atom is dereferenced at once and must not be null. An option on the preferred output hides
  // one on the atom; the atom's name is used when there is no such output, it has no name, or it
  // carries no option.
  OPTION* option = nullptr;
  if (CDB_ATOM_OTERM* pref = atom->get_preferred_oterm()) {
    if (HDB_INSTANCE_NAME* iname = platform::cut_get_oterm_iname(pref)) {
      option = OPTION::get_single_option(iname, variable, true);
    }
  }
  if (option == nullptr)
    option = OPTION::get_single_option(platform::cut_get_atom_iname(atom), variable, true);
  return option;
}

}  // namespace

// The overloads differ only in the element type of the results, from which lookup deduces T. Each
// passes its own __LINE__, so an internal error on the value type tells which one was called.
bool CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VARIABLE_TYPE_ENUM variable, bool extended_search,
                                                  const std::vector<CDB_ATOM_OTERM*>& sources,
                                                  CDB_ATOM_OTERM* destination,
                                                  std::vector<std::pair<CDB_ATOM_OTERM*, bool>>* results) {
  return lookup(variable, extended_search, sources, destination, results, __LINE__);
}

bool CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(
    ACF_VARIABLE_TYPE_ENUM variable, bool extended_search, const std::vector<CDB_ATOM_OTERM*>& sources,
    CDB_ATOM_OTERM* destination, std::vector<std::pair<CDB_ATOM_OTERM*, std::string>>* results) {
  return lookup(variable, extended_search, sources, destination, results, __LINE__);
}

bool CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VARIABLE_TYPE_ENUM variable, bool extended_search,
                                                  const std::vector<CDB_ATOM_OTERM*>& sources,
                                                  CDB_ATOM_OTERM* destination,
                                                  std::vector<std::pair<CDB_ATOM_OTERM*, int>>* results) {
  return lookup(variable, extended_search, sources, destination, results, __LINE__);
}

bool CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VARIABLE_TYPE_ENUM variable, bool extended_search,
                                                  const std::vector<CDB_ATOM_OTERM*>& sources,
                                                  CDB_ATOM_OTERM* destination,
                                                  std::vector<std::pair<CDB_ATOM_OTERM*, double>>* results) {
  return lookup(variable, extended_search, sources, destination, results, __LINE__);
}

bool CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(
    ACF_VARIABLE_TYPE_ENUM variable, bool extended_search, const std::vector<CDB_ATOM_OTERM*>& sources,
    CDB_ATOM_OTERM* destination, std::vector<std::pair<CDB_ATOM_OTERM*, ACF_ENUM_VALUE_ENUM>>* results) {
  return lookup(variable, extended_search, sources, destination, results, __LINE__);
}

bool CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(
    ACF_VARIABLE_TYPE_ENUM variable, bool extended_search, const std::vector<CDB_ATOM_OTERM*>& sources,
    CDB_ATOM_OTERM* destination, std::vector<std::pair<CDB_ATOM_OTERM*, BIG_TIME>>* results) {
  return lookup(variable, extended_search, sources, destination, results, __LINE__);
}

// Returns the option itself, not its value, and the result is null when neither name gives one.
HDB_DERIVED_OPTION<1, 0>* CUT_ACF_ASSIGNMENT_UTIL::get_bool_option_from_acf(CDB_ATOM_NODE* atom,
                                                                            ACF_VARIABLE_TYPE_ENUM variable) {
  return option_on_atom<HDB_DERIVED_OPTION<1, 0>>(atom, variable);
}

HDB_DERIVED_OPTION<4, 0>* CUT_ACF_ASSIGNMENT_UTIL::get_int_option_from_acf(CDB_ATOM_NODE* atom,
                                                                           ACF_VARIABLE_TYPE_ENUM variable) {
  return option_on_atom<HDB_DERIVED_OPTION<4, 0>>(atom, variable);
}

HDB_DERIVED_OPTION<6, 0>* CUT_ACF_ASSIGNMENT_UTIL::get_enum_option_from_acf(CDB_ATOM_NODE* atom,
                                                                            ACF_VARIABLE_TYPE_ENUM variable) {
  // An output or atom without an instance name (a netlist file may leave an output unnamed, and an
  // atom whose name the name tree refused has none) carries no assignment.
  HDB_DERIVED_OPTION<6, 0>* option = nullptr;
  // Follows the same order as option_on_atom but is written out so that each name is printed just
  // before it is searched. Both names are tested first, so an unnamed output falls through to the
  // atom, and an unnamed atom gives null.
  if (CDB_ATOM_OTERM* pref = atom->get_preferred_oterm()) {
    if (HDB_INSTANCE_NAME* iname = platform::cut_get_oterm_iname(pref)) {
      print_enum_option_lookup("get_enum_option_from_acf (pref oterm)", iname, variable);
      option = HDB_DERIVED_OPTION<6, 0>::get_single_option(iname, variable, true);
    }
  }
  if (option == nullptr) {
    if (HDB_INSTANCE_NAME* iname = platform::cut_get_atom_iname(atom)) {
      print_enum_option_lookup("get_enum_option_from_acf", iname, variable);
      option = HDB_DERIVED_OPTION<6, 0>::get_single_option(iname, variable, true);
    }
  }
  return option;
}

// The untyped form: it searches the output and then the atom as the typed getters do, but makes no
// check of the value type. Callers can ask get_option_value_type which kind of value they
// received.
HDB_OPTION* CUT_ACF_ASSIGNMENT_UTIL::get_option_from_acf(CDB_ATOM_NODE* atom,
                                                         ACF_VARIABLE_TYPE_ENUM variable) {
  const HDB_GEN_ENUM_FLAG<HDB_OPTION_INTERFACE::PROCESSING_FLAG_ENUM> flags(4);
  HDB_OPTION* option = nullptr;
  if (CDB_ATOM_OTERM* pref = atom->get_preferred_oterm()) {
    option = HDB_OPTION::get_option(platform::cut_get_oterm_iname(pref), variable, true, flags);
  }
  if (option == nullptr)
    option = HDB_OPTION::get_option(platform::cut_get_atom_iname(atom), variable, true, flags);
  return option;
}

// Reads through the pointer directly, so a null result from get_option_from_acf has to be ruled
// out first.
ACF_VALUE_TYPE_ENUM CUT_ACF_ASSIGNMENT_UTIL::get_option_value_type(HDB_OPTION* option) {
  return option->get_acf_type();
}
