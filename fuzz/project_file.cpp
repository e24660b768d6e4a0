// The project file: read or refused; what was read writes a text that reads back the same.
#include "fuzz/fuzz_support.h"
#include "platform/design/khd_project_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  KPF_PROJECT_FILE project;
  std::string error;
  if (!kpf_parse_project_text(fuzz::text_of(data, size), "fuzz.kpf", &project, &error)) {
    fuzz::check_error_place(error, "fuzz.kpf", fuzz::text_of(data, size));
    return 0;
  }
  std::string written;
  fuzz::check(kpf_project_text(project, &written, &error), "what was read can be written", error);
  KPF_PROJECT_FILE again;
  fuzz::check(kpf_parse_project_text(written, "again.kpf", &again, &error), "and reads back", error);
  std::string rewritten;
  fuzz::check(kpf_project_text(again, &rewritten, &error) && rewritten == written, "to the same text", written);
  return 0;
}
