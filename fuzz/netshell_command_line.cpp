// netshell's command line: the input is the words after the program's name, separated by NUL bytes,
// and the run works in a fresh copy of two projects (tiny, and sampler with its memory files), so
// that the actions the words ask for really run. A run ends with 0 or with 1 after saying why; it
// never ends the process, and it takes no lock it does not give back.
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "netshell/katm_cmd.h"
#include "netshell/katm_msg_factories.h"
#include "netshell/katm_tcl.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dmgr_utility.h"
#include "platform/framework/kexe_framework.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  static const fuzz::SCRATCH_PROJECTS projects("fuzz_netshell_command_line", {"tests/data/projects/tiny", "examples/sampler"});
  static const bool registered = [] {
    katm_register_messages();
    katm_register_static_package();
    return true;
  }();
  (void)registered;
  const std::string dir = projects.copy();
  std::vector<std::string> words = fuzz::scratch_words(fuzz::text_of(data, size));
  words.insert(words.begin(), "netshell");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int code = 0;
  std::vector<MSG_RECORD> messages;
  {
    fuzz::SCOPED_WORKING_DIR in_scratch(dir);
    MSG_CAPTURE capture;
    KATM_FRAMEWORK::get_instance()->reset();
    code = msg_exe_main(static_cast<int>(words.size()), argv.data(), katm_main_callback);
    messages = capture.messages();
    KATM_FRAMEWORK::get_instance()->reset();
    cfg_clear_overrides();
    DMGR_UTILITY::destroy_current_device();
  }
  fuzz::check(code == KEXE_EXIT_SUCCESS || code == KEXE_EXIT_ERROR, "a run ends with 0 or 1",
              "exit code " + std::to_string(code));
  if (code == KEXE_EXIT_ERROR) {
    bool said_why = false;
    for (const MSG_RECORD& message : messages) said_why |= message.type == MSG_TYPE_ERROR;
    fuzz::check(said_why, "a failed run says why");
  }
  return 0;
}
