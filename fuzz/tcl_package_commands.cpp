// The commands of the ::korvan::database_manager Tcl package, public and internal: the input's first
// byte picks the command, the rest are its words, separated by NUL bytes. Each call works in a fresh
// copy of two projects (tiny, and sampler with its memory files), so project and revision words can
// name real ones. A call returns TCL_OK or TCL_ERROR with a reason; it never ends the process.
#include <tcl.h>

#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "netshell/katm_cmd.h"
#include "netshell/katm_tcl.h"
#include "platform/device/dmgr_utility.h"
#include "platform/framework/atcl_support.h"
#include "platform/framework/kexe_tcl.h"
#include "platform/messages/msg_sink.h"

namespace {

constexpr const char* k_commands[] = {
    "::korvan::database_manager::update_mif",
    "::korvan::database_manager::check_netlist_for_import_database",
    "::korvan::database_manager::is_database_compatible",
    "::korvan::database_manager::read_message_file",
    "::korvan::database_manager::internal::check_netlist_for_import",
    "::korvan::database_manager::internal::export_design",
    "::korvan::database_manager::internal::import_design",
    "::korvan::database_manager::internal::export_block",
    "::korvan::database_manager::internal::import_block",
    "::korvan::database_manager::internal::extract_metadata",
    "::korvan::database_manager::internal::convert_partition",
    "::korvan::database_manager::internal::current_project",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  if (size == 0) return 0;
  static const fuzz::SCRATCH_PROJECTS projects("fuzz_tcl_package_commands",
                                               {"tests/data/projects/tiny", "examples/sampler"});
  static KEXE_TCL_INTERPRETER* const interp = [] {
    auto* made = new KEXE_TCL_INTERPRETER();  // lives as long as the process, as Tcl's own state does
    katm_dbm_attach(made->get());
    const KEXE_TCL_RESULT loaded = made->eval_trusted("package require ::korvan::database_manager");
    fuzz::check(loaded.ok, "the package loads", loaded.result);
    return made;
  }();
  const std::string dir = projects.copy();
  std::vector<std::string> words = fuzz::scratch_words(fuzz::text_of(data + 1, size - 1));
  words.insert(words.begin(), k_commands[data[0] % std::size(k_commands)]);
  int status = TCL_OK;
  std::string result;
  {
    fuzz::SCOPED_WORKING_DIR in_scratch(dir);
    MSG_CAPTURE capture;
    KATM_FRAMEWORK::get_instance()->reset();
    status = atcl_tcl_eval_objv(interp->get(), words);
    result = Tcl_GetStringResult(interp->get());
    KATM_FRAMEWORK::get_instance()->reset();
    DMGR_UTILITY::destroy_current_device();
  }
  fuzz::check(status == TCL_OK || status == TCL_ERROR, "a command returns ok or error", std::to_string(status));
  fuzz::check(status == TCL_OK || !result.empty(), "a failed command says why");
  return 0;
}
