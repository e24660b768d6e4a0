// netshell's entry point: the start-up sequence in its fixed order, then one run of the framework.
#include "netshell/katm_cmd.h"
#include "netshell/katm_fatal.h"
#include "netshell/katm_msg_factories.h"
#include "platform/base/mem_segments.h"

int main(int argc, char** argv) {
  katm_install_process_handlers();
  katm_install_thread_handlers();
  const MEM_INITIALIZER katm_memory_tag("KATM");
  katm_register_messages();
  return msg_exe_main(argc, argv, katm_main_callback);
}
