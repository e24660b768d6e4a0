// netshell's entry point: the start-up sequence in its fixed order, then one run of the framework.
#include "netshell/katm_cmd.h"
#include "netshell/katm_fatal.h"
#include "netshell/katm_msg_factories.h"
#include "netshell/katm_stop.h"
#include "netshell/katm_tcl.h"
#include "platform/base/mem_segments.h"
#include "platform/base/thr_threads.h"

#include <csignal>

int main(int argc, char** argv) {
  // A write past the file-size limit (ulimit -f, a quota enforced that way) then fails with EFBIG,
  // which the writer reports naming the file, and its temporary is removed; the signal's default
  // would end the run mid-write without a word and leave the temporary behind.
  std::signal(SIGXFSZ, SIG_IGN);
  // Before any other thread starts, so that every thread leaves the stop signals to the one thread
  // that takes them: a run stopped after it took the revision lock leaves its message file.
  platform::katm_start_stop_watch();
  katm_install_process_handlers();
  // The per-thread handlers: on this thread now, and first on every thread the program starts.
  katm_install_thread_handlers();
  platform::thr_add_thread_start_hook(katm_install_thread_handlers);
  const MEM_INITIALIZER katm_memory_tag("KATM");
  katm_register_messages();
  katm_register_static_package();
  return platform::katm_end_run(msg_exe_main(argc, argv, katm_main_callback));
}
