// Parsing of the command line against option tables, the parsed-option set and the help text.
#include "platform/framework/kexe_options.h"

#include <charconv>
#include <map>
#include <string>

#include "platform/framework/kexe_messages.h"
#include "platform/messages/msg_internal_error.h"

namespace {

// Turns argv into a set of given options and positional words by looking each name up in an index
// built from the option tables, and formats the same tables as help text. Each name, alias or not,
// leads to one primary record, which decides how a value is taken; the record actually typed is
// kept beside it. A mistake is posted when met and parsing goes on, so one run can report several,
// but a single one leaves the caller without a result. The parsed set holds pointers into the
// tables, so the tables must outlive it.
struct OPTION_ENTRY {
  const KEXE_OPTION_DEFINITION* record;
  const KEXE_OPTION_DEFINITION* primary;
};

// A badly built table is a fault of the program, not of its user, so it ends as an internal error.
// The callers rely on no return: index_tables uses its iterator right after the check.
[[noreturn]] void table_error(const std::string& text) {
  MSG_INTERNAL_ERROR::report(text.c_str(), "KEXE", "kexe_options", __LINE__);
}

// Every name of every table, with its primary record. Aliases may precede their primary.
std::map<std::string, OPTION_ENTRY, std::less<>> index_tables(const KEXE_OPTION_DEFINITION* const* tables) {
  std::map<std::string, OPTION_ENTRY, std::less<>> index;
  for (auto table = tables; table && *table; ++table) {
    for (const KEXE_OPTION_DEFINITION* rec = *table; rec->name; ++rec) {
      // A description row only carries help text, so its name cannot be typed as an option. It
      // still needs a non-null name, since a null one ends the table.
      if (rec->kind == KEXE_OPTION_DESCRIPTION) continue;
      // An alias gets a null primary here as a mark for the second pass, because its target may
      // not be indexed yet.
      if (!index.emplace(rec->name, OPTION_ENTRY{rec, rec->alias_of ? nullptr : rec}).second) {
        table_error(std::string("option --") + rec->name + " is defined twice");
      }
    }
  }
  for (auto& [name, entry] : index) {
    if (entry.primary) continue;
    auto it = index.find(std::string_view(entry.record->alias_of));
    // An alias of an alias is refused, so one step always reaches the primary record.
    if (it == index.end() || it->second.record->alias_of) {
      table_error("option --" + name + " is an alias of --" + entry.record->alias_of +
                  ", which is no primary option");
    }
    entry.primary = it->second.record;
  }
  return index;
}

// What a value of each kind must be, for error texts; kinds without a row say their value label.
const char* kind_description(const KEXE_OPTION_DEFINITION& rec) {
  static constexpr struct {
    KEXE_OPTION_KIND kind;
    const char* text;
  } k_texts[] = {{KEXE_OPTION_BOOL, "on or off"}, {KEXE_OPTION_INT, "an integer"}};
  for (const auto& row : k_texts) {
    if (row.kind == rec.kind) return row.text;
  }
  return rec.value_label ? rec.value_label : "a value";
}

// Maps the accepted spellings to "on" or "off", so "YES" gives "on". An empty result means the
// word is no boolean, which the parser also uses to decide whether the next word belongs to the
// option.
std::optional<std::string> normalise_bool(std::string_view text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "on" || lower == "true" || lower == "yes" || lower == "1") return "on";
  if (lower == "off" || lower == "false" || lower == "no" || lower == "0") return "off";
  return std::nullopt;
}

// The whole text must be consumed and fit: "12x", an empty text and, with a 32-bit int,
// "2147483648" all fail. from_chars accepts a minus but no plus, so a leading plus is stepped over
// first.
bool is_int(std::string_view text) {
  int value = 0;  // callbacks convert the text to an int, so the range is that of an int
  const char* first = text.data();
  const char* last = first + text.size();
  // One sign at most: "+-5" is no integer.
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  return first != last && ec == std::errc() && ptr == last;
}

// A command-line word that one of the tables (or help) takes as an option: "-name", "--name" or either
// with "=value". A lone "-" or "--", and a dash word no table knows ("-5"), are not.
bool names_option(const std::map<std::string, OPTION_ENTRY, std::less<>>& index, std::string_view word) {
  if (word.size() < 2 || word[0] != '-' || word == "--") return false;
  std::string_view body = word.substr(word[1] == '-' ? 2 : 1);
  body = body.substr(0, body.find('='));
  return index.find(body) != index.end() || body == "help" || body == "h";
}

}  // namespace

// The parser proper: a friend of the parsed set so that it fills it directly.
class KEXE_OPTION_PARSER {
 public:
  static std::optional<KEXE_PARSED_OPTIONS> parse(const KEXE_OPTION_DEFINITION* const* tables, int argc,
                                                  const char* const* argv) {
    kexe_register_messages();
    const auto index = index_tables(tables);
    KEXE_PARSED_OPTIONS parsed;
    // The set keeps its own name map so that later lookups accept any spelling: value("c") also
    // finds what was given as --rev.
    for (const auto& [name, entry] : index) parsed.m_primary_of.emplace(name, entry.primary);
    bool ok = true;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
      const std::string_view token = argv[i] ? argv[i] : "";
      // A lone "-" and an empty word are positional, as is everything after "--".
      if (options_ended || token.size() < 2 || token[0] != '-') {
        parsed.m_positional.emplace_back(token);
        continue;
      }
      if (token == "--") {
        options_ended = true;
        continue;
      }
      std::string_view body = token.substr(token[1] == '-' ? 2 : 1);
      std::optional<std::string> inline_value;
      if (const auto eq = body.find('='); eq != std::string_view::npos) {
        inline_value = std::string(body.substr(eq + 1));
        body = body.substr(0, eq);
      }
      const auto found = index.find(body);
      if (found == index.end()) {
        // Help is built in only where no table defines the name, and "--help=x" is an unknown
        // option. Parsing continues after it, so a mistake elsewhere on the line still wins over
        // the help request.
        if ((body == "help" || body == "h") && !inline_value) {
          parsed.m_help = true;
        } else {
          platform::kexe_post(EKEXE_UNKNOWN_OPTION, {std::string(token)});
          ok = false;
        }
        continue;
      }
      const KEXE_OPTION_DEFINITION& primary = *found->second.primary;
      KEXE_GIVEN_OPTION given{found->second.record, &primary, std::string(token), std::nullopt};
      const std::string name(body);
      // The value: inline, else the next token where the kind needs one.
      switch (primary.kind) {
        case KEXE_OPTION_NONE:
          if (inline_value) {
            platform::kexe_post(EKEXE_OPTION_TAKES_NO_VALUE, {kexe_option_word(name), *inline_value});
            ok = false;
            // Inside the switch, continue goes on with the next word of the outer loop, so a
            // faulty option is never stored.
            continue;
          }
          break;
        case KEXE_OPTION_BOOL: {
          std::optional<std::string> text = inline_value;
          // The next word is taken only if it reads as a boolean: an option followed by "off"
          // consumes it, while one followed by "proj" means on and leaves "proj" positional.
          if (!text && i + 1 < argc && argv[i + 1] && normalise_bool(argv[i + 1])) text = argv[++i];
          if (!text) {
            given.value = "on";
          } else if (auto value = normalise_bool(*text)) {
            given.value = *value;
          } else {
            platform::kexe_post(EKEXE_BAD_OPTION_VALUE, {kexe_option_word(name), kind_description(primary), *text});
            ok = false;
            continue;
          }
          break;
        }
        default: {
          // An option whose value is optional takes it only after "=", so a following word stays
          // positional and the stored value stays empty.
          std::optional<std::string> text = inline_value;
          // The next word is the value unless it is itself one of the options ("-c --update_mif"
          // lacks its revision; it does not name revision "--update_mif" and drop the action).
          if (!text && !primary.value_optional && i + 1 < argc && argv[i + 1] &&
              !names_option(index, argv[i + 1]))
            text = argv[++i];
          if (!text && !primary.value_optional) {
            platform::kexe_post(EKEXE_MISSING_OPTION_VALUE, {kexe_option_word(name), kind_description(primary)});
            ok = false;
            continue;
          }
          if (text && primary.kind == KEXE_OPTION_INT && !is_int(*text)) {
            platform::kexe_post(EKEXE_BAD_OPTION_VALUE, {kexe_option_word(name), kind_description(primary), *text});
            ok = false;
            continue;
          }
          given.value = std::move(text);
          break;
        }
      }
      // Repetition is judged by primary record, so "-c a --rev b" is an error even though the
      // spellings differ. Only list options may collect several entries.
      if (primary.kind != KEXE_OPTION_LIST && parsed.is_given(primary.name)) {
        platform::kexe_post(EKEXE_OPTION_REPEATED, {kexe_option_word(primary.name)});
        ok = false;
        continue;
      }
      parsed.m_options.push_back(std::move(given));
    }
    if (!ok) return std::nullopt;
    return parsed;
  }
};

// Searches from the back, so for a list option the latest entry is found. A name no table defines
// gives null, just like one that was not given.
const KEXE_GIVEN_OPTION* KEXE_PARSED_OPTIONS::find_last(std::string_view name) const {
  const auto primary = m_primary_of.find(name);
  if (primary == m_primary_of.end()) return nullptr;
  for (auto it = m_options.rbegin(); it != m_options.rend(); ++it) {
    if (it->primary == primary->second) return &*it;
  }
  return nullptr;
}

bool KEXE_PARSED_OPTIONS::is_given(std::string_view name) const {
  return find_last(name) != nullptr;
}

// Empty both when the option was not given and when it was given without a value; is_given tells
// the two apart.
std::optional<std::string> KEXE_PARSED_OPTIONS::value(std::string_view name) const {
  const KEXE_GIVEN_OPTION* given = find_last(name);
  return given ? given->value : std::nullopt;
}

// Values come in command-line order across all spellings of the option; entries without a value
// are left out.
std::vector<std::string> KEXE_PARSED_OPTIONS::values(std::string_view name) const {
  const KEXE_GIVEN_OPTION* last = find_last(name);
  std::vector<std::string> result;
  if (!last) return result;
  for (const KEXE_GIVEN_OPTION& given : m_options) {
    if (given.primary == last->primary && given.value) result.push_back(*given.value);
  }
  return result;
}

// Counts by the record typed, not its primary, so an alias counts for the table that holds the
// alias row. A record belongs to the table if its address lies between the first row and the
// terminator.
size_t KEXE_PARSED_OPTIONS::count_given_in(const KEXE_OPTION_DEFINITION* table) const {
  if (table == nullptr) return 0;
  const KEXE_OPTION_DEFINITION* end = table;
  while (end->name) ++end;
  // std::less gives a total order even for pointers into different arrays, which the built-in <
  // does not promise.
  const std::less<const KEXE_OPTION_DEFINITION*> before;
  size_t count = 0;
  for (const KEXE_GIVEN_OPTION& given : m_options) {
    if (!before(given.record, table) && before(given.record, end)) ++count;
  }
  return count;
}

// One-letter names get one dash and longer ones two: "c" becomes "-c", "ini" becomes "--ini".
std::string kexe_option_word(std::string_view name) {
  return (name.size() == 1 ? "-" : "--") + std::string(name);
}

std::optional<KEXE_PARSED_OPTIONS> kexe_parse_options(const KEXE_OPTION_DEFINITION* const* tables, int argc,
                                                      const char* const* argv) {
  return KEXE_OPTION_PARSER::parse(tables, argc, argv);
}

std::string kexe_format_help(const KEXE_OPTION_DEFINITION* const* tables, std::string_view program) {
  std::string description;
  std::string lines;
  // Aliases are gathered in a pass of their own, since one may stand after its primary or in
  // another table.
  std::map<std::string, std::string, std::less<>> aliases_of;  // primary name -> "--a, --b"
  for (auto table = tables; table && *table; ++table) {
    for (const KEXE_OPTION_DEFINITION* rec = *table; rec->name; ++rec) {
      if (!rec->alias_of) continue;
      std::string& list = aliases_of[rec->alias_of];
      list += std::string(list.empty() ? "" : ", ") + kexe_option_word(rec->name);
    }
  }
  for (auto table = tables; table && *table; ++table) {
    for (const KEXE_OPTION_DEFINITION* rec = *table; rec->name; ++rec) {
      if (rec->kind == KEXE_OPTION_DESCRIPTION) {
        description += std::string(rec->help_text ? rec->help_text
                                   : rec->help_id ? rec->help_id
                                                  : rec->name) +
                       "\n";
        continue;
      }
      // An alias gets no line of its own; it shows up in the "(also ...)" note of its primary.
      if (rec->alias_of) continue;
      std::string head = "  " + kexe_option_word(rec->name);
      if (rec->kind == KEXE_OPTION_BOOL) {
        head += "[=on|off]";
      } else if (rec->kind != KEXE_OPTION_NONE) {
        const std::string label = std::string("<") + (rec->value_label ? rec->value_label : "value") + ">";
        head += rec->value_optional ? "[=" + label + "]" : " " + label;
      }
      const auto found = aliases_of.find(std::string_view(rec->name));
      const std::string aliases = found == aliases_of.end() ? std::string() : found->second;
      // Help texts start at column 40: "  --ini <name=value>" has 20 characters and is padded with
      // 20 more. A head of 40 or longer just gets two spaces.
      if (head.size() < 40)
        head.resize(40, ' ');
      else
        head += "  ";
      lines += head + (rec->help_text ? rec->help_text : rec->help_id ? rec->help_id : "");
      if (!aliases.empty()) lines += " (also " + aliases + ")";
      lines += "\n";
    }
  }
  return "Usage: " + std::string(program) + " [options] [project]\n" + description + "Options:\n" + lines +
         "  --help                                Show this list and exit.\n";
}

// Words are joined without quoting, so an argument "a b" looks like two, and the text cannot be
// split back into argv.
std::string kexe_join_command_line(int argc, const char* const* argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i) line += ' ';
    if (argv[i]) line += argv[i];
  }
  return line;
}
