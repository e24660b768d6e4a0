// The text form of every typed parameter value of a subgraph document: one writer and one reader per
// kind, so that a text reads back to the value it was written from.
#include <charconv>
#include <optional>

#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_lutmask.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT {

namespace {

// An empty element of a vector of texts, of bit vectors or of rows; a text element also escapes
// its backslashes and blanks, so that blanks only ever separate elements.
constexpr std::string_view k_empty_element = "\\e";

// The buffer needs no overflow check: the longest 64-bit decimals, "18446744073709551615" and
// "-9223372036854775808", take 20 characters, so to_chars always fits into the 24.
template <class T>
std::string integer_text(T value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Strict reader under the number, mask and time readers. It reads with from_chars, then writes the
// value back and compares, so "007" reads as 7, is written "7" and is refused. *out is set only on
// success; on failure *why gets the reason, with `what` naming the expected kind.
template <class T>
bool parse_integer(std::string_view text, T* out, std::string* why, const char* what) {
  T value{};
  const char* first = text.data();
  const char* last = first + text.size();
  if (text.empty()) {
    *why = std::string("empty text where ") + what + " was expected";
    return false;
  }
  const auto result = std::from_chars(first, last, value);
  // Tested before the trailing characters, so "4294967296x" read as a 32-bit unsigned is reported
  // as out of range.
  if (result.ec == std::errc::result_out_of_range) {
    *why = std::string("number out of the range of ") + what;
    return false;
  }
  // from_chars skips no blanks and takes no plus sign, and it takes a minus only for signed types;
  // " 1", "+1" and an unsigned "-1" all end here.
  if (result.ec != std::errc() || result.ptr == first) {
    *why = std::string("not ") + what;
    return false;
  }
  if (result.ptr != last) {
    *why = std::string("characters after the digits of ") + what;
    return false;
  }
  // Only the written form: no leading zeros, no "-0".
  if (integer_text(value) != text) {
    *why = std::string("not written as ") + what + " is (\"" + integer_text(value) + "\")";
    return false;
  }
  *out = value;
  return true;
}

// Cuts a text at every occurrence of `separator`; the pieces may be empty.
std::vector<std::string_view> split(std::string_view text, char separator) {
  // The pieces are views into `text` and live no longer than its characters. A text with n
  // separators gives n + 1 pieces, so even the empty text gives one empty piece.
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// The elements of a blank-joined vector text: none for the empty text; an empty element (two
// blanks in a row, a blank at either end) is an error.
bool split_elements(std::string_view text, char separator, std::vector<std::string_view>* pieces, std::string* why) {
  pieces->clear();
  // Has to come before the split, whose single empty piece for "" would otherwise be refused below
  // as an empty element.
  if (text.empty()) return true;
  *pieces = split(text, separator);
  for (size_t i = 0; i < pieces->size(); ++i) {
    // "a  b" with two blanks splits into "a", "" and "b", and is refused at element 1.
    if ((*pieces)[i].empty()) {
      *why = "element " + std::to_string(i) + " is empty (an empty element is written \\e)";
      return false;
    }
  }
  return true;
}

// For unsigned and int there is no argument-dependent lookup, so their value_to_text overloads
// must be declared ahead of this template; the definitions further down would not be found.
template <class T>
std::string join(const std::vector<T>& values, char separator) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i != 0) text += separator;
    text += value_to_text(values[i]);
  }
  return text;
}

// The elements of a vector text, each read by `parse` (which names what is wrong in *why).
template <class T, class PARSE>
bool parse_elements(std::string_view text, char separator, const char* what, std::vector<T>* out, std::string* why,
                    PARSE parse) {
  std::vector<std::string_view> pieces;
  if (!split_elements(text, separator, &pieces, why)) return false;
  // Elements are read into a local vector that is moved to *out only once all have passed, so a
  // failure leaves *out as it was. T cannot be bool: &values[i] needs elements with an address,
  // which vector<bool> does not have.
  std::vector<T> values(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    // The prefix is put before the reason the element reader gave, so nested readers build a path
    // such as "row 1: element 0: not a 32-bit signed decimal".
    if (!parse(pieces[i], &values[i], why)) {
      *why = std::string(what) + " " + std::to_string(i) + ": " + *why;
      return false;
    }
  }
  *out = std::move(values);
  return true;
}

// The lambda lets the types of its parameters choose the parse_value_text overload; the bare name
// of an overload set could not be passed for PARSE to be deduced.
template <class T>
bool parse_number_vector(std::string_view text, std::vector<T>* out, std::string* why) {
  return parse_elements(text, ' ', "element", out, why,
                        [](std::string_view piece, T* value, std::string* w) { return parse_value_text(piece, value, w); });
}

// Since each backslash is doubled, an element that really consists of a backslash and an "e" is
// written \\e and cannot be taken for the empty-element mark \e. Tabs and line breaks pass through
// unchanged.
std::string escape_element(const std::string& element) {
  if (element.empty()) return std::string(k_empty_element);
  std::string text;
  text.reserve(element.size());
  for (const char c : element) {
    if (c == '\\') {
      text += "\\\\";
    } else if (c == ' ') {
      text += "\\s";
    } else {
      text += c;
    }
  }
  return text;
}

// Reverses escape_element. The empty-element mark counts only as the whole token: "a\e" is a bad
// escape. On failure *out keeps the part decoded so far, which parse_elements discards with its
// local vector.
bool unescape_element(std::string_view token, std::string* out, std::string* why) {
  out->clear();
  if (token == k_empty_element) return true;
  for (size_t i = 0; i < token.size(); ++i) {
    if (token[i] != '\\') {
      *out += token[i];
      continue;
    }
    // A backslash at the very end gets '\0' here, which matches no escape and so is refused
    // without reading past the token.
    const char next = i + 1 < token.size() ? token[i + 1] : '\0';
    if (next == '\\') {
      *out += '\\';
    } else if (next == 's') {
      *out += ' ';
    } else {
      *why = "bad escape in an element (\\\\, \\s, or \\e alone for an empty element)";
      return false;
    }
    // Steps over the escape's second character, the loop's own increment having only passed the
    // backslash; without it \s would decode to a blank followed by "s".
    ++i;
  }
  return true;
}

}  // namespace

// ---- writers

std::string value_to_text(unsigned value) { return integer_text(value); }
std::string value_to_text(int value) { return integer_text(value); }
std::string value_to_text(uint64_t value) { return integer_text(value); }
// A lone string is written as it is; only strings inside a vector are escaped, because only there
// do blanks separate anything.
std::string value_to_text(const std::string& value) { return value; }
std::string value_to_text(bool value) { return value ? "True" : "False"; }

// Written as the decimal input count, a blank and the mask in lower-case hexadecimal without
// prefix or leading zeros: 2 inputs with mask 8 give "2 8".
std::string value_to_text(const LUTMASK_VALUE& value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.mask, 16);
  return integer_text(value.inputs) + " " + std::string(buffer, result.ptr);
}

namespace {
// Declared ahead because the writer below tests its raw text by reading it back. read_time_text
// must not call the time writer in turn, or the two would recurse without end.
bool read_time_text(std::string_view text, BIG_TIME* out, std::string* why);
}  // namespace

std::string value_to_text(const BIG_TIME& value) {
  // The raw text is rounded for values with many decimals; a fraction keeps those exact. A time
  // without a unit is the number alone ("0", "1.5", "1/3").
  const std::string raw = value.to_raw_string();
  BIG_TIME back;
  std::string why;
  // The raw text is kept only if it reads back to exactly the same unit and value. `back` is
  // meaningful only after a successful read, hence the order of the tests.
  if (read_time_text(raw, &back, &why) && back.get_unit() == value.get_unit() &&
      back.get_value() == value.get_value()) {
    return raw;
  }
  std::string text = integer_text(value.get_value().numerator()) + "/" + integer_text(value.get_value().denominator());
  const char* unit = BIG_TIME::get_unit_name(value.get_unit());
  // A time without a unit gets no trailing blank, since the reader takes a blank after the slash
  // as the start of a unit name and refuses an empty one.
  if (*unit != '\0') text += std::string(" ") + unit;
  return text;
}

// Element 0 is the leftmost character, so {true, false, false} becomes "100", not the "001" of a
// binary number with its lowest bit last.
std::string value_to_text(const std::vector<bool>& value) {
  std::string text(value.size(), '0');
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i]) text[i] = '1';
  }
  return text;
}

std::string value_to_text(const std::vector<unsigned>& value) { return join(value, ' '); }
std::string value_to_text(const std::vector<int>& value) { return join(value, ' '); }

// A vector without elements gives "", while a vector holding one empty string gives \e, so the two
// stay distinct when read back.
std::string value_to_text(const std::vector<std::string>& value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (i != 0) text += ' ';
    text += escape_element(value[i]);
  }
  return text;
}

std::string value_to_text(const std::vector<std::vector<bool>>& value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (i != 0) text += ' ';
    text += value[i].empty() ? std::string(k_empty_element) : value_to_text(value[i]);
  }
  return text;
}

// Rows are separated by '|' because blanks already separate the numbers within a row: {{1, 2}, {},
// {3}} becomes 1 2|\e|3.
std::string value_to_text(const std::vector<std::vector<int>>& value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (i != 0) text += '|';
    text += value[i].empty() ? std::string(k_empty_element) : value_to_text(value[i]);
  }
  return text;
}

// ---- readers

bool parse_value_text(std::string_view text, unsigned* out, std::string* why) {
  return parse_integer(text, out, why, "a 32-bit unsigned decimal");
}

bool parse_value_text(std::string_view text, int* out, std::string* why) {
  return parse_integer(text, out, why, "a 32-bit signed decimal");
}

bool parse_value_text(std::string_view text, uint64_t* out, std::string* why) {
  return parse_integer(text, out, why, "a 64-bit unsigned decimal");
}

// Takes any text, the empty one included, and cannot fail, so the reason parameter is unnamed.
bool parse_value_text(std::string_view text, std::string* out, std::string*) {
  out->assign(text);
  return true;
}

bool parse_value_text(std::string_view text, bool* out, std::string* why) {
  if (text == "True" || text == "False") {
    *out = text == "True";
    return true;
  }
  *why = "not True or False";
  return false;
}

bool parse_value_text(std::string_view text, LUTMASK_VALUE* out, std::string* why) {
  // Only the first blank separates; a further one stays in the mask part and is refused there,
  // because from_chars stops before the end.
  const size_t blank = text.find(' ');
  if (blank == std::string_view::npos) {
    *why = "not an input count and a hexadecimal mask separated by one blank";
    return false;
  }
  LUTMASK_VALUE value;
  if (!parse_integer(text.substr(0, blank), &value.inputs, why, "a decimal input count")) return false;
  if (value.inputs > CDB_LUTMASK::max_num_inputs) {
    *why = "more than " + std::to_string(CDB_LUTMASK::max_num_inputs) + " inputs";
    return false;
  }
  const std::string_view hex = text.substr(blank + 1);
  const char* first = hex.data();
  const char* last = first + hex.size();
  const auto result = hex.empty() ? std::from_chars_result{first, std::errc::invalid_argument}
                                  : std::from_chars(first, last, value.mask, 16);
  if (result.ec == std::errc::result_out_of_range) {
    *why = "mask wider than 64 bits";
    return false;
  }
  if (result.ec != std::errc() || result.ptr != last) {
    *why = "mask is not hexadecimal digits";
    return false;
  }
  // A mask of n inputs uses 2^n bits. With 2 inputs, f >> 4 is 0 and passes, while 10
  // (hexadecimal) >> 4 is 1 and is refused. Six inputs fill all 64 bits, and a shift by 64 would
  // be undefined, so that count is left out.
  if (value.inputs < 6 && (value.mask >> (1u << value.inputs)) != 0) {
    *why = "mask has bits above the 2^inputs of its input count";
    return false;
  }
  // Refuses other spellings of the same mask: "2 0F" reads as 15 but is written "2 f".
  if (value_to_text(value) != text) {
    *why = "not written as a mask is (\"" + value_to_text(value) + "\")";
    return false;
  }
  *out = value;
  return true;
}

namespace {

// Any text of a time that names one: the written form and the raw texts the writer picks from.
bool read_time_text(std::string_view text, BIG_TIME* out, std::string* why) {
  // A slash selects the fraction form; without one the text goes to BIG_TIME::from_string.
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    std::optional<BIG_TIME> time = BIG_TIME::from_string(text);
    // A number that reads only with a unit given is a time without a unit: the same number.
    if (!time) {
      if (const std::optional<BIG_TIME> number = BIG_TIME::from_string(text, BIG_TIME::UNIT_PS))
        time = BIG_TIME(number->get_value(), BIG_TIME::UNIT_NONE);
    }
    if (!time || text.find_first_of("\t\n\r") != std::string_view::npos) {
      *why = "not a time or frequency (a number with its unit, or a number alone)";
      return false;
    }
    *out = *time;
    return true;
  }
  // "numerator/denominator unit", or "numerator/denominator" for a time without a unit
  const size_t blank = text.find(' ', slash);
  int64_t numerator = 0, denominator = 0;
  // In "1/3 ns" the slash is at 1 and the blank at 3, so the denominator is the one character from
  // 2. Without a blank, npos as the length takes the rest of the text.
  if (!parse_integer(text.substr(0, slash), &numerator, why, "a 64-bit numerator") ||
      !parse_integer(text.substr(slash + 1, blank == std::string_view::npos ? blank : blank - slash - 1), &denominator,
                     why, "a 64-bit denominator")) {
    return false;
  }
  // The denominator is read as a signed number, so "1/0" and "1/-3" get as far as this test.
  if (denominator <= 0) {
    *why = "denominator not positive";
    return false;
  }
  BIG_TIME::TIME_UNIT unit_of = BIG_TIME::UNIT_NONE;
  if (blank != std::string_view::npos) {
    const std::string_view unit_name = text.substr(blank + 1);
    // The unit name is looked up by letting from_string read a zero quantity in that unit; only
    // the unit of the result is used.
    const std::optional<BIG_TIME> unit = BIG_TIME::from_string("0 " + std::string(unit_name));
    if (!unit || unit_name.empty() || unit_name.find(' ') != std::string_view::npos) {
      *why = "unknown unit";
      return false;
    }
    unit_of = unit->get_unit();
  }
  // A big_time_error from building the value becomes an ordinary failure with its reason in *why,
  // like the other refusals here.
  try {
    *out = BIG_TIME(BIG_FRACTION(numerator, denominator), unit_of);
  } catch (const platform::big_time_error& e) {
    *why = e.what();
    return false;
  }
  return true;
}

}  // namespace

// read_time_text stays lenient because the writer needs it to test raw texts; the demand for the
// one written form is made here, by writing the time again and comparing.
bool parse_value_text(std::string_view text, BIG_TIME* out, std::string* why) {
  BIG_TIME time;
  if (!read_time_text(text, &time, why)) return false;
  // Only the written form ("1.0 ns", "+1 ns", "2/6 ns" and a unit without its blank name the same
  // values as written texts but are not one).
  if (const std::string written = value_to_text(time); written != text) {
    *why = "not written as a time is (\"" + written + "\")";
    return false;
  }
  *out = time;
  return true;
}

bool parse_value_text(std::string_view text, std::vector<bool>* out, std::string* why) {
  std::vector<bool> bits(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '0' && text[i] != '1') {
      *why = "character " + std::to_string(i) + " is not 0 or 1";
      return false;
    }
    bits[i] = text[i] == '1';
  }
  *out = std::move(bits);
  return true;
}

bool parse_value_text(std::string_view text, std::vector<unsigned>* out, std::string* why) {
  return parse_number_vector(text, out, why);
}

bool parse_value_text(std::string_view text, std::vector<int>* out, std::string* why) {
  return parse_number_vector(text, out, why);
}

bool parse_value_text(std::string_view text, std::vector<std::string>* out, std::string* why) {
  return parse_elements(text, ' ', "element", out, why, unescape_element);
}

// The mark \e leaves `bits` as the empty vector it was created as. It must be tested first, since
// the bit reader would refuse the backslash.
bool parse_value_text(std::string_view text, std::vector<std::vector<bool>>* out, std::string* why) {
  return parse_elements(text, ' ', "element", out, why, [](std::string_view piece, std::vector<bool>* bits, std::string* w) {
    return piece == k_empty_element || parse_value_text(piece, bits, w);
  });
}

// The text is cut at '|' first and each row at its blanks after that, so "1 2|3 x" fails with "row
// 1: element 1: not a 32-bit signed decimal".
bool parse_value_text(std::string_view text, std::vector<std::vector<int>>* out, std::string* why) {
  return parse_elements(text, '|', "row", out, why, [](std::string_view row, std::vector<int>* values, std::string* w) {
    return row == k_empty_element || parse_number_vector(row, values, w);
  });
}

// ---- instance-name ids

namespace {

HDB_NAMESPACE* namespace_of(const CDB_ATOM_NODE* atom) {
  return atom != nullptr && atom->get_parent_netlist() != nullptr ? atom->get_parent_netlist()->get_namespace()
                                                                   : nullptr;
}

}  // namespace

// Looks the id up in the name space of the atom's netlist first, then in the current name manager.
// Id 0, an id found in neither and a wildcard name all give the empty text, which
// parse_hdb_name_id_text reads back as 0.
std::string hdb_name_id_to_text(const CDB_ATOM_NODE* atom, unsigned id) {
  if (id == 0) return {};
  const HDB_INSTANCE_NAME* name = nullptr;
  if (const HDB_NAMESPACE* ns = namespace_of(atom)) name = ns->get_instance_name(id);
  if (name == nullptr) {
    if (const HDB_NAME_MGR* mgr = hdb_get_current_name_mgr()) name = mgr->get_instance_name(id);
  }
  if (name == nullptr || name->is_wildcard()) return {};
  return name->is_root() ? std::string("|") : name->get_relative_path();
}

// Walks down from the root of the atom's name space, calling create_name for each level: "a|b"
// takes "a" under the root, then "b" under that. *out is set only when the whole path has passed.
bool parse_hdb_name_id_text(std::string_view text, const CDB_ATOM_NODE* atom, unsigned* out, std::string* why) {
  if (text.empty()) {
    *out = 0;
    return true;
  }
  HDB_NAMESPACE* ns = namespace_of(atom);
  if (ns == nullptr) {
    *why = "the atom's netlist has no name space to hold the name";
    return false;
  }
  HDB_INSTANCE_NAME* name = ns->get_rooted_at();
  // "|" alone is the root, as hdb_name_id_to_text writes it. It has to skip the loop, because
  // split would turn it into two empty levels.
  if (text != "|") {
    for (const std::string_view leaf : split(text, '|')) {
      if (leaf.empty()) {
        *why = "empty level in a name path";
        return false;
      }
      // Tested before the next level is created: a name already at the greatest depth can have
      // nothing below it.
      if (name->get_depth() >= k_hdb_max_name_depth) {
        *why = std::string("the name ") + hdb_name_path_fault_text(HDB_NAME_PATH_FAULT::TOO_DEEP);
        return false;
      }
      name = HDB_INSTANCE_NAME::create_name(name, std::string(leaf));
      if (name == nullptr) {
        *why = "not a valid instance name";
        return false;
      }
    }
  }
  *out = name->get_id();
  return true;
}

}  // namespace CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT
