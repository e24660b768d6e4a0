// The names of the run's files and their temporaries, as found in a directory of a project: the input
// is a directory entry name and a revision, separated by the first NUL byte. In each of the three
// directories, a name is claimed only as a file of that revision (or of the project's, or a block's)
// that the table's own name maker gives back, or as a temporary of one; the pid a temporary gives
// is a positive decimal number written in it, and the lock's clean-up claims only such temporaries.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/design/khd_revision_files.h"

using platform::KHD_PROJECT_PLACE;
using platform::KHD_RUN_FILE;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = platform::fuzz::text_of(data, size);
  const size_t nul = text.find('\0');
  const std::string_view name = text.substr(0, nul);
  const std::string revision =
      nul == std::string_view::npos ? std::string("top") : std::string(text.substr(nul + 1));
  const std::string shown(name);

  std::string_view target;
  const long pid = platform::temp_file_writer(name, &target);
  if (pid != 0) {
    platform::fuzz::check(pid > 0, "a writer's pid is positive", shown);
    platform::fuzz::check(shown.find(".tmp-" + std::to_string(pid) + "-") != std::string::npos,
                          "the pid is the one written in the name", shown);
    platform::fuzz::check(name.substr(0, target.size() + 1) == "." + std::string(target) && !target.empty(),
                          "a temporary's file is named after its dot", shown);
    platform::fuzz::check(platform::khd_temp_file_writer_of(name, target) == pid,
                          "the temporary is its file's", shown);
  }
  for (const KHD_PROJECT_PLACE place :
       {KHD_PROJECT_PLACE::project, KHD_PROJECT_PLACE::db, KHD_PROJECT_PLACE::exports}) {
    const KHD_RUN_FILE file = platform::khd_revision_file_of(place, name, revision);
    const long stale = platform::khd_revision_temp_writer(place, name, revision);
    platform::fuzz::check(stale == 0 || (file.temporary() && stale == pid && stale == file.writer),
                          "only a temporary of a file of the list is a stale one", shown);
    if (!file.is_run_file()) continue;
    platform::fuzz::check(platform::khd_run_file_place(file.kind) == place, "a file lies in its row's place",
                          shown);
    platform::fuzz::check(file.writer == pid && file.file == (pid != 0 ? target : name),
                          "a file is the name or the temporary's target", shown);
    const bool own = platform::khd_run_file_is_revisions(file.kind);
    const std::string_view owner =
        own ? std::string_view(revision)
            : file.file.substr(0, file.file.size() - (platform::khd_run_file_name(file.kind, "").size()));
    platform::fuzz::check(platform::khd_run_file_name(file.kind, owner, file.part) == file.file,
                          "the name maker gives the name back", shown);
  }
  return 0;
}
