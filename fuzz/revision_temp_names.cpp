// The names of temporary files the revision lock removes: the input is a directory entry name and a
// revision, separated by the first NUL byte. A name is only ever claimed as a temporary file of that
// revision's own files, and the pid it gives is a positive decimal number written in it.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/design/khd_revision_lock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = platform::fuzz::text_of(data, size);
  const size_t nul = text.find('\0');
  const std::string_view name = text.substr(0, nul);
  const std::string revision = nul == std::string_view::npos ? std::string("top") : std::string(text.substr(nul + 1));
  const long pid = platform::khd_temp_file_writer(name, revision);
  if (pid != 0) {
    platform::fuzz::check(pid > 0, "a writer's pid is positive", std::string(name));
    platform::fuzz::check(name.size() > revision.size() + 1 && name[0] == '.' &&
                              name.substr(1, revision.size()) == revision,
                          "a claimed name belongs to the revision", std::string(name));
    platform::fuzz::check(std::string(name).find(".tmp-" + std::to_string(pid) + "-") != std::string::npos,
                          "the pid is the one written in the name", std::string(name));
  }
  const long block_pid = platform::khd_block_temp_file_writer(name);
  if (block_pid != 0) {
    platform::fuzz::check(block_pid > 0, "a block writer's pid is positive", std::string(name));
    platform::fuzz::check(std::string(name).find(".kblk.tmp-" + std::to_string(block_pid) + "-") != std::string::npos,
                          "a claimed block name is a block file's with the pid written in it", std::string(name));
  }
  return 0;
}
