// Command-line option tables of the executable framework: the option record, the parser that turns argv
// into the set of options actually given, and the help text built from the tables.
//
// Usage: a program declares static arrays of KEXE_OPTION_DEFINITION ended by an all-zero record (name
// null), hands a null-terminated array of such tables to kexe_parse_options (or to kexe_standard_main,
// which parses and then fires the callbacks), and asks the resulting KEXE_PARSED_OPTIONS which options
// were given. Options are written "--name", "-name", "--name=value" or "--name value"; "--" ends the
// options. Help and messages show a one-letter name with one dash ("-t", "-c") and the others with two. An alias record names its primary in `alias_of` and repeats the primary's kind and callback;
// every query on the parsed set answers for the primary name, whichever spelling the user typed.
//
// Invariants: parsing reports every user mistake (unknown option, missing or bad value, an option given
// twice) as an error message and never fires a callback of a command line that has one; the parsed set
// keeps the options in command-line order.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KEXE_FRAMEWORK;

// What an option's value is. The numbers 0, 1, 3, 4 and 5 are those of the tool chain's tables.
enum KEXE_OPTION_KIND : int {
  KEXE_OPTION_NONE = 0,         // no value
  KEXE_OPTION_BOOL = 1,         // on/off; "--x" alone means on, "--x=off" or "--x off" turns it off
  KEXE_OPTION_INT = 2,          // a decimal integer in the range of an int
  KEXE_OPTION_STRING = 3,       // a text
  KEXE_OPTION_FILE = 4,         // a file name (a text shown with its label in help)
  KEXE_OPTION_DESCRIPTION = 5,  // not an option: the program's description, shown at the top of help
  KEXE_OPTION_LIST = 6,         // a text that may be given many times; every value is kept
};

// Called for each given option with the value text (null for KEXE_OPTION_NONE; "on"/"off" for
// KEXE_OPTION_BOOL; the value as typed otherwise). Returns false to reject the option.
using KEXE_OPTION_CALLBACK = bool (*)(KEXE_FRAMEWORK* context, const char* value);

struct KEXE_OPTION_DEFINITION {
  const char* name = nullptr;         // given after one or two dashes; null ends a table
  const char* alias_of = nullptr;     // the primary option's name; null for a primary option
  const char* value_label = nullptr;  // names the value in help; null when the option takes none
  KEXE_OPTION_KIND kind = KEXE_OPTION_NONE;
  int flag = 0;  // carried for the program; the parser does not read it
  KEXE_OPTION_CALLBACK callback = nullptr;
  const char* help_id = nullptr;    // key of the help text
  const char* help_file = nullptr;  // where the help id is looked up
  int script_flags[2] = {0, 0};
  const char* script = nullptr;     // the Tcl script that serves the option, if any
  const char* help_text = nullptr;  // shown by --help; the help id is shown when absent
  // A text option whose value may be left out: it then takes a value only as "--x=value", and the
  // callback receives null for "--x" alone and "" for "--x=".
  bool value_optional = false;
};

// How help and messages write an option: "-c" for a one-letter name, "--name" for the others. The
// parser takes either spelling of any name.
std::string kexe_option_word(std::string_view name);

// One option as given on the command line.
struct KEXE_GIVEN_OPTION {
  const KEXE_OPTION_DEFINITION* record = nullptr;   // the record the user spelled (maybe an alias)
  const KEXE_OPTION_DEFINITION* primary = nullptr;  // the primary record of that option
  std::string spelling;                             // the token as typed, e.g. "--export_block"
  std::optional<std::string> value;                 // normalised: "on"/"off" for bool options
};

// The options actually given, in command-line order, and the positional arguments.
class KEXE_PARSED_OPTIONS {
 public:
  // Whether the option (by its primary name or any alias) was given.
  bool is_given(std::string_view name) const;
  // The value of the option's last occurrence; empty when not given or given without a value.
  std::optional<std::string> value(std::string_view name) const;
  // Every value of the option, in order (for list options; one entry for the others).
  std::vector<std::string> values(std::string_view name) const;
  // How many of the given options come from `table` (ended by a null name).
  size_t count_given_in(const KEXE_OPTION_DEFINITION* table) const;

  const std::vector<KEXE_GIVEN_OPTION>& options() const { return m_options; }
  const std::vector<std::string>& positional() const { return m_positional; }
  bool help_requested() const { return m_help; }

 private:
  friend class KEXE_OPTION_PARSER;
  const KEXE_GIVEN_OPTION* find_last(std::string_view name) const;

  std::map<std::string, const KEXE_OPTION_DEFINITION*, std::less<>> m_primary_of;  // every name of the tables
  std::vector<KEXE_GIVEN_OPTION> m_options;
  std::vector<std::string> m_positional;
  bool m_help = false;
};

// Parses argv (argv[0] is the program) against a null-terminated array of tables. Returns the parsed
// set, or nothing after posting one error message per mistake. "--help" and "-h" request help; they
// are answered by the caller. An internal error reports a table whose alias names no primary, or a
// name defined twice.
std::optional<KEXE_PARSED_OPTIONS> kexe_parse_options(const KEXE_OPTION_DEFINITION* const* tables, int argc,
                                                      const char* const* argv);

// The help text of the tables: the description records first, then one line per primary option in
// table order with its value label, aliases and help text.
std::string kexe_format_help(const KEXE_OPTION_DEFINITION* const* tables, std::string_view program);

// The command line as one text, arguments separated by single spaces (for logs; never parse it).
std::string kexe_join_command_line(int argc, const char* const* argv);
