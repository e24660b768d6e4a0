// The settings file: a parser that checks every line before anything is built, the
// builder that adds the assignments to a name space, and the writer.
#include "platform/hierarchy/hdb_settings_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/base/dir_handle.h"
#include "platform/base/file_error.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/base/text_words.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"

namespace platform {

// The settings file keeps its own text in the model; only this file touches it.
struct HDB_SETTINGS_ACCESS {
  // A stored origin line makes hdb_settings_text write the assignment back exactly as it was read
  // instead of composing a new line.
  static void set_origin(HDB_ASSIGNMENT* a, std::string line, std::string leading) {
    a->m_origin_line = std::move(line);
    a->m_leading_lines = std::move(leading);
  }
  static const std::optional<std::string>& origin(const HDB_ASSIGNMENT& a) { return a.m_origin_line; }
  static const std::string& leading(const HDB_ASSIGNMENT& a) { return a.m_leading_lines; }
  static std::string take_trailing(HDB_NAMESPACE* ns) {
    // The exchange leaves the name space without trailing lines, so text left over from an earlier
    // read can move in front of the next assignment without being written twice.
    return std::exchange(ns->m_trailing_lines, std::string());
  }
  static void set_trailing(HDB_NAMESPACE* ns, std::string lines) { ns->m_trailing_lines = std::move(lines); }
  // Once set, the writer adds no header of its own, because the text that was read is written
  // back.
  static void mark_read(HDB_NAMESPACE* ns) { ns->m_read_from_file = true; }
};

namespace {

constexpr const char* k_format_command = "ksf_format";
constexpr const char* k_global_command = "set_global_assignment";
constexpr const char* k_instance_command = "set_instance_assignment";
constexpr const char* k_location_command = "set_location_assignment";

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

using TOKEN = TEXT_WORD;

// The settings file's words: '#' at a word's start begins a comment, and a quote belongs only at a
// word's ends.
constexpr WORD_SYNTAX k_syntax{true, true};

// The letter after the dash keeps negative numbers usable as values: -5 is a value, -to is an
// option. A quoted word is never an option, so a value such as -abc has to be written in quotes.
// The cast is needed because isalpha is undefined for negative char values.
bool looks_like_option(const TOKEN& token) {
  return !token.quoted && token.text.size() >= 2 && token.text[0] == '-' &&
         std::isalpha(static_cast<unsigned char>(token.text[1]));
}

// The order must match k_options, since the same index selects the option's text and its slots in
// assignment_line.
enum OPTION_INDEX { OPT_NAME, OPT_TO, OPT_FROM, OPT_ENTITY, OPT_SECTION, OPT_SECTION_ID, OPT_COUNT };
constexpr const char* k_options[OPT_COUNT] = {"-name", "-to", "-from", "-entity", "-section", "-section_id"};

// With is_assignment false only raw matters: the line is carried along as text and written back
// unchanged.
struct PARSED_LINE {
  std::string raw;  // the line with its line end
  bool is_assignment = false;
  HDB_ASSIGNMENT_FIELDS fields;
};

// Checks the text line by line and keeps the result in order, without touching a name space.
// Problems go to the result as errors or warnings, and parsing goes on after an error so that one
// read reports the problems of several lines. It holds the source name by reference and the result
// by pointer, so both must outlive it.
class PARSER {
 public:
  PARSER(const std::string& source, HDB_KSF_RESULT* result) : m_source(source), m_result(result) {}

  void line(int number, std::string_view raw) {
    m_number = number;
    std::string_view body = raw;
    // The newline goes first so that a carriage return before it becomes the last character and
    // can go too. Only body is trimmed; parsed.raw keeps the line end for writing back.
    if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
    if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
    PARSED_LINE parsed;
    parsed.raw = std::string(raw);
    // The command word decides whether the line is ours to check; unknown lines are kept as they are.
    size_t start = 0;
    while (start < body.size() && is_blank(body[start])) ++start;
    size_t end = start;
    while (end < body.size() && !is_blank(body[end])) ++end;
    const std::string_view command = body.substr(start, end - start);
    // Blank lines and comments are kept as plain text, which preserves the layout of the file.
    if (command.empty() || command[0] == '#') {
      m_lines.push_back(std::move(parsed));
      return;
    }
    // This comes before the line is split into words, so odd quoting in a line with an unknown
    // command cannot cause an error.
    if (command != k_format_command && command != k_global_command && command != k_instance_command &&
        command != k_location_command) {
      // Columns count from 1 while start counts from 0: after two leading blanks the command is
      // reported at column 3.
      warn(static_cast<int>(start) + 1, "unknown command '" + std::string(command) + "' kept as it is");
      m_lines.push_back(std::move(parsed));
      return;
    }
    std::vector<TOKEN> tokens;
    TEXT_WORD_PROBLEM problem;
    if (!split_words(body, k_syntax, &tokens, &problem)) {
      // The refused line is not stored. That loses nothing, because any error stops
      // hdb_read_settings_text before it builds from the lines.
      error(static_cast<int>(problem.column), problem.what);
      return;
    }
    // A format line is stored as text even when it is refused, and its own error blocks the build.
    if (command == k_format_command) {
      format_line(tokens, body);
      m_lines.push_back(std::move(parsed));
      return;
    }
    if (assignment_line(tokens, body, &parsed.fields)) {
      parsed.is_assignment = true;
      // Set only for accepted assignments; format_line uses it to refuse a ksf_format that comes
      // too late.
      m_seen_assignment = true;
      m_lines.push_back(std::move(parsed));
    }
  }

  std::vector<PARSED_LINE>& lines() { return m_lines; }
  // A large design's settings run to 10^5 lines and more: growing the list step by step moves every
  // parsed line (its texts and fields) again at each step.
  void expect_lines(size_t count) { m_lines.reserve(count); }

 private:
  std::string where(int column, const std::string& what) const {
    return file_error_text(m_source, static_cast<uint64_t>(m_number), static_cast<uint64_t>(column), what);
  }
  void error(int column, const std::string& what) { m_result->errors.push_back(where(column, what)); }
  void warn(int column, const std::string& what) { m_result->warnings.push_back(where(column, what)); }

  void format_line(const std::vector<TOKEN>& tokens, std::string_view body) {
    // Only the first problem of the line is reported. The flag is set before the remaining checks,
    // so a later ksf_format counts as the second even if this one turns out to be wrong.
    if (m_seen_format) return error(tokens[0].column, "a second ksf_format line");
    m_seen_format = true;
    if (m_seen_assignment) return error(tokens[0].column, "ksf_format must come before every assignment");
    if (tokens.size() < 2)
      return error(static_cast<int>(body.size()) + 1, "ksf_format needs a version number");
    if (tokens.size() > 2)
      return error(tokens[2].column, "unexpected '" + tokens[2].text + "' after the version");
    int version = 0;
    if (!acf_parse_int(tokens[1].text, &version) || version < 1) {
      return error(tokens[1].column, "'" + tokens[1].text + "' is not a format version");
    }
    // Versions from 1 up to the reader's own are accepted; a newer one is an error and not a
    // warning, so nothing of such a file is built.
    if (version > HDB_KSF_FORMAT_VERSION) {
      error(tokens[1].column, "format version " + std::to_string(version) + " is newer than this reader (" +
                                  std::to_string(HDB_KSF_FORMAT_VERSION) + ")");
    }
  }

  // Works in three steps: sort the words into options and one value, check which options the
  // command allows and needs, then fill the fields and have hdb_check_assignment_fields judge
  // them. It returns false after reporting one error. Unknown variables and enumerated values only
  // warn and still return true.
  bool assignment_line(const std::vector<TOKEN>& tokens, std::string_view body,
                       HDB_ASSIGNMENT_FIELDS* fields) {
    const std::string& command = tokens[0].text;
    const TOKEN* options[OPT_COUNT] = {};  // the value word of each option given
    const TOKEN* option_words[OPT_COUNT] = {};
    const TOKEN* value = nullptr;
    // Word 0 is the command. In "set_global_assignment -name X 5", word 1 is an option that takes
    // word 2 with it, and word 3 becomes the value. The value may stand before, between or after
    // the options.
    for (size_t i = 1; i < tokens.size(); ++i) {
      const TOKEN& token = tokens[i];
      if (!looks_like_option(token)) {
        if (value != nullptr) {
          error(token.column, "unexpected '" + token.text + "': the value is already '" + value->text + "'");
          return false;
        }
        value = &token;
        continue;
      }
      int index = 0;
      while (index < OPT_COUNT && token.text != k_options[index]) ++index;
      if (index == OPT_COUNT) {
        error(token.column, "unknown option '" + token.text + "'");
        return false;
      }
      if (options[index] != nullptr) {
        error(token.column, "option " + token.text + " given twice");
        return false;
      }
      // An option-like next word means the value was left out. To pass such a word as a value it
      // must be quoted.
      if (i + 1 >= tokens.size() || looks_like_option(tokens[i + 1])) {
        error(token.column, "option " + token.text + " needs a value");
        return false;
      }
      option_words[index] = &token;
      // The extra step skips the option's value, which would otherwise be taken for the value of
      // the assignment. The pointers stay valid because tokens is not changed while they are in
      // use.
      options[index] = &tokens[++i];
    }
    const int end_column = static_cast<int>(body.size()) + 1;
    const bool global = command == k_global_command;
    const bool location = command == k_location_command;
    // Returns true when the option was given and has been reported, so the chained calls below
    // stop at the first one refused.
    auto refuse_option = [&](OPTION_INDEX index, const char* why) {
      if (options[index] == nullptr) return false;
      error(option_words[index]->column, command + " takes no " + k_options[index] + why);
      return true;
    };
    if (global && (refuse_option(OPT_TO, " (use set_instance_assignment)") ||
                   refuse_option(OPT_FROM, " (use set_instance_assignment)"))) {
      return false;
    }
    // The command itself fixes the variable to the location, so a -name would be a second say in
    // the matter.
    if (location && (refuse_option(OPT_NAME, " (it sets LOCATION)") || refuse_option(OPT_FROM, "")))
      return false;
    if (!location && options[OPT_NAME] == nullptr) {
      error(tokens[0].column, command + " needs -name");
      return false;
    }
    // Instance and location assignments both need a target; global ones were already refused if
    // they had one.
    if (!global && options[OPT_TO] == nullptr) {
      error(tokens[0].column, command + " needs -to");
      return false;
    }
    // The column is one past the end of the line, where the value would have stood. A quoted empty
    // value is a word and passes this test; hdb_check_assignment_fields decides about it.
    if (value == nullptr) {
      error(end_column, location ? "missing location" : "missing value");
      return false;
    }
    // Only a quoted empty word can get here with no text, and it must not be mistaken for an
    // option that was not given: further on, an absent option simply leaves its field unset.
    for (OPTION_INDEX index : {OPT_TO, OPT_FROM}) {
      if (options[index] != nullptr && options[index]->text.empty()) {
        error(options[index]->column, std::string("empty ") + (index == OPT_TO ? "target" : "source"));
        return false;
      }
    }
    if (options[OPT_SECTION_ID] != nullptr && options[OPT_SECTION] == nullptr) {
      error(options[OPT_SECTION_ID]->column, "-section_id needs -section");
      return false;
    }
    // The call also stores the kind in fields->section_kind; without -section the field keeps its
    // default.
    if (options[OPT_SECTION] != nullptr &&
        !acf_find_section_type(options[OPT_SECTION]->text, &fields->section_kind)) {
      error(options[OPT_SECTION]->column, "unknown section kind '" + options[OPT_SECTION]->text + "'");
      return false;
    }
    if (location) {
      // variable_name stays unset here, as a location line has no -name to copy.
      fields->variable = ACF_VAR_LOCATION;
    } else {
      fields->variable_name = options[OPT_NAME]->text;
      fields->variable = acf_find_variable(fields->variable_name);
    }
    fields->value = value->text;
    if (options[OPT_TO] != nullptr) fields->target = options[OPT_TO]->text;
    if (options[OPT_FROM] != nullptr) fields->source = options[OPT_FROM]->text;
    if (options[OPT_ENTITY] != nullptr) fields->entity = options[OPT_ENTITY]->text;
    if (options[OPT_SECTION_ID] != nullptr) fields->section_name = options[OPT_SECTION_ID]->text;

    std::string why, field;
    // The check names the field it objects to, and the chain below maps that to the word to point
    // at. For a section the id is preferred when there is one.
    if (!hdb_check_assignment_fields(*fields, &why, &field)) {
      const TOKEN* at = field == "value"    ? value
                        : field == "target" ? options[OPT_TO]
                        : field == "source" ? options[OPT_FROM]
                        : field == "entity" ? options[OPT_ENTITY]
                        : field == "section"
                            ? (options[OPT_SECTION_ID] ? options[OPT_SECTION_ID] : options[OPT_SECTION])
                            : options[OPT_NAME];
      // The word can be missing, for example -name on a location line, so the command word serves
      // as the position then.
      error(at != nullptr ? at->column : tokens[0].column, why);
      return false;
    }
    // An unknown variable is still a complete assignment: it is added and written back, though it
    // makes no option. Reading -name here is fine, because a location line has its variable set.
    if (fields->variable == ACF_VARIABLE_NONE) {
      warn(options[OPT_NAME]->column, "unknown variable '" + fields->variable_name + "' kept as it is");
    } else if (acf_get_value_type(fields->variable) == ACF_VALUE_ENUM &&
               acf_string_to_enum_type_enum(fields->value) == ACF_ENUM_VALUE_MAX) {
      // As with an unknown variable, the assignment is kept, but hdb_make_option cannot parse the
      // value and makes no option of it.
      warn(value->column, "'" + fields->value + "' is not a known value of " +
                              acf_variable_type_to_string(fields->variable) +
                              "; kept as it is, without effect");
    }
    return true;
  }

  const std::string& m_source;
  HDB_KSF_RESULT* m_result;
  int m_number = 0;
  bool m_seen_format = false;
  bool m_seen_assignment = false;
  std::vector<PARSED_LINE> m_lines;
};

// Quotes are needed where the parser would read the bare word differently: an empty word would
// vanish, a leading '#' would begin a comment, and a leading '-' could look like an option. The
// dash test is broader than looks_like_option, so -5 is quoted as well, which reads back as the
// same value.
std::string quote(const std::string& word) {
  bool needs = word.empty() || word[0] == '#' || word[0] == '-';
  for (char c : word) needs = needs || c == ' ' || c == '\t' || c == '"';
  return needs ? quote_word(word) : word;
}

// Appends a piece of text, first ending an unfinished last line.
void append(std::string& out, const std::string& piece) {
  // An empty piece must not add a line end. Otherwise "a" followed by "b\n" becomes "a\nb\n", so a
  // last line read without its newline does not run into the next piece.
  if (piece.empty()) return;
  if (!out.empty() && out.back() != '\n') out += '\n';
  out += piece;
}

}  // namespace

bool hdb_read_settings_text(std::string_view text, const std::string& source_name, HDB_NAMESPACE* ns,
                            HDB_KSF_RESULT* result) {
  HDB_KSF_RESULT local;
  HDB_KSF_RESULT* out = result != nullptr ? result : &local;
  // The caller's result may already hold errors from an earlier read, so only those added by this
  // text count against it.
  const size_t errors_before = out->errors.size();
  PARSER parser(source_name, out);
  // One more than the number of newlines leaves room for a last line without one.
  parser.expect_lines(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    // The newline stays with its line and the next line starts after it. "a\nb" gives "a\n" and
    // "b", while a final newline does not produce an extra empty line.
    end = end == std::string_view::npos ? text.size() : end + 1;
    parser.line(++number, text.substr(start, end - start));
    start = end;
  }
  // Nothing has been added to the name space so far, so a failed read leaves it as it was. With a
  // null ns the text is still checked and its messages are reported, but the result is false.
  if (ns == nullptr || out->errors.size() != errors_before) return false;

  // Nothing can fail from here on: every line was checked as add_assignment checks it.
  std::string pending = HDB_SETTINGS_ACCESS::take_trailing(ns);
  for (PARSED_LINE& line : parser.lines()) {
    if (!line.is_assignment) {
      // Comments, blank lines, unknown commands and the format line gather here until an
      // assignment follows that can carry them.
      pending += line.raw;
      continue;
    }
    std::string error;
    HDB_ASSIGNMENT* a = ns->add_assignment(line.fields, &error);
    KORVAN_ASSERT_MODULE(a != nullptr, "HDB");
    // The assignment takes over the gathered text and pending starts empty again. For a comment,
    // assignment A, a blank line and assignment B, A leads with the comment and B with the blank
    // line.
    HDB_SETTINGS_ACCESS::set_origin(a, std::move(line.raw), std::exchange(pending, std::string()));
  }
  // Text after the last assignment has none to lead, so the name space keeps it. If the file held
  // no assignment, that is the whole text.
  HDB_SETTINGS_ACCESS::set_trailing(ns, std::move(pending));
  HDB_SETTINGS_ACCESS::mark_read(ns);
  return true;
}

bool hdb_read_settings_file(const std::string& path, HDB_NAMESPACE* ns, HDB_KSF_RESULT* result) {
  HDB_KSF_RESULT local;
  HDB_KSF_RESULT* out = result != nullptr ? result : &local;
  std::string text;
  std::string reason;
  if (!read_file_text(path, &text, &reason)) {
    // Line and column are 0 because the problem concerns the file as a whole.
    out->errors.push_back(file_error_text(path, 0, 0, "cannot read the file: " + reason));
    return false;
  }
  return hdb_read_settings_text(text, path, ns, out);
}

bool hdb_read_settings_file(const DIR_HANDLE& dir, const std::string& name, HDB_NAMESPACE* ns,
                            HDB_KSF_RESULT* result) {
  HDB_KSF_RESULT local;
  HDB_KSF_RESULT* out = result != nullptr ? result : &local;
  std::string text;
  std::string reason;
  // The joined path serves only for messages; the file itself is read through the directory handle
  // and the name.
  const std::string path = dir.path_of(name);
  if (!read_file_text_at(dir, name, &text, &reason)) {
    out->errors.push_back(file_error_text(path, 0, 0, "cannot read the file: " + reason));
    return false;
  }
  return hdb_read_settings_text(text, path, ns, out);
}

std::string hdb_assignment_line(const HDB_ASSIGNMENT& a) {
  std::string line;
  // set_location_assignment takes no -from and needs -to, so a location assignment that is global
  // or has a source is written in the general form with -name.
  const bool location = a.get_acf_type() == ACF_VAR_LOCATION && !a.is_global() && !a.is_point_to_point();
  if (location) {
    line = std::string(k_location_command) + " " + quote(a.get_value()) + " -to " + quote(a.get_target());
  } else {
    line = a.is_global() ? k_global_command : k_instance_command;
    line += " -name " + quote(a.get_variable_name());
    if (a.is_point_to_point()) line += " -from " + quote(a.get_source());
    if (!a.is_global()) line += " -to " + quote(a.get_target());
  }
  if (!a.get_entity().empty()) line += " -entity " + quote(a.get_entity());
  // The section id is written only together with its kind, because the parser refuses -section_id
  // without -section.
  if (const HDB_SECTION* section = a.get_section();
      section != nullptr && section->get_kind() != ACF_SECTION_NONE) {
    line += std::string(" -section ") + acf_section_type_to_string(section->get_kind());
    if (!section->get_name().empty()) line += " -section_id " + quote(section->get_name());
  }
  // The location form has already put its value right after the command; the parser accepts the
  // value in either place.
  if (!location) line += " " + quote(a.get_value());
  return line;
}

std::string hdb_settings_text(const HDB_NAMESPACE& ns) {
  std::string out;
  // A name space that was read from a file brings its own opening lines along as leading text, so
  // a header here would add a second ksf_format line, which the parser refuses.
  if (!ns.was_read_from_file()) {
    out = "# Assignments of design " + ns.get_rooted_at()->get_name() + "\n" + k_format_command + " " +
          std::to_string(HDB_KSF_FORMAT_VERSION) + "\n";
  }
  for (const auto& a : ns.get_assignments()) {
    // Leading text goes before its assignment, which restores the order in which the lines were
    // read.
    append(out, HDB_SETTINGS_ACCESS::leading(*a));
    const auto& origin = HDB_SETTINGS_ACCESS::origin(*a);
    // An origin line carries its own line end, if it had one, while a composed line needs one
    // added. A missing end is made up by the next call of append.
    append(out, origin ? *origin : hdb_assignment_line(*a) + "\n");
  }
  append(out, ns.get_trailing_lines());
  return out;
}

bool hdb_write_settings_file(const HDB_NAMESPACE& ns, const std::string& path, std::string* error) {
  // The complete text is built in memory before the write begins.
  return write_file_atomic(path, hdb_settings_text(ns), error);
}

bool hdb_write_settings_file(const HDB_NAMESPACE& ns, const DIR_HANDLE& dir, const std::string& name,
                             std::string* error) {
  return write_file_atomic(dir, name, hdb_settings_text(ns), error);
}

}  // namespace platform
