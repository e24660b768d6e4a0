// The option parser: the input is a command line, its words separated by NUL bytes, parsed against
// a table with an option of every kind. Mistakes are posted as messages (captured here).
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/framework/kexe_options.h"
#include "platform/messages/msg_sink.h"

// Turns the bytes into an argument vector, runs kexe_parse_options on it while a capture collects
// what it posts, and checks two things: a refusal leaves at least one message, and an integer
// option reported as given has a non-empty value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const KEXE_OPTION_DEFINITION k_table[] = {
      {.name = "flag", .kind = KEXE_OPTION_NONE, .help_text = "a flag"},
      {.name = "f", .alias_of = "flag", .kind = KEXE_OPTION_NONE},
      {.name = "on", .value_label = "on|off", .kind = KEXE_OPTION_BOOL, .help_text = "a switch"},
      {.name = "count", .value_label = "n", .kind = KEXE_OPTION_INT, .help_text = "an integer"},
      {.name = "text", .value_label = "t", .kind = KEXE_OPTION_STRING, .help_text = "a text"},
      {.name = "maybe", .value_label = "t", .kind = KEXE_OPTION_STRING, .help_text = "optional", .value_optional = true},
      {.name = "file", .value_label = "f", .kind = KEXE_OPTION_FILE, .help_text = "a file"},
      {.name = "many", .value_label = "t", .kind = KEXE_OPTION_LIST, .help_text = "a list"},
      {},
  };
  // A null pointer ends the list of tables, as an empty entry ends the table, because the call
  // passes no count for either.
  static const KEXE_OPTION_DEFINITION* const k_tables[] = {k_table, nullptr};
  std::vector<std::string> words{"prog"};
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  // The last word has no NUL behind it, so it is added here even when empty: no input at all still
  // gives "prog" and one empty word.
  words.push_back(word);
  std::vector<const char*> argv;
  // These pointers reach into the strings of words, which must not change until parsing is over.
  for (const std::string& w : words) argv.push_back(w.c_str());
  platform::MSG_CAPTURE capture;
  const auto parsed = kexe_parse_options(k_tables, static_cast<int>(argv.size()), argv.data());
  platform::fuzz::check(parsed.has_value() || !capture.messages().empty(), "a refused command line says why");
  if (parsed && parsed->is_given("count")) {
    const std::string value = parsed->value("count").value_or("");
    platform::fuzz::check(!value.empty(), "an integer option has a value");
  }
  return 0;
}
