// The commit record of a change under way (<revision>.journal): read or refused with its place; what
// was read writes a text that reads back the same. A record read is then followed as the next run
// follows it, in a scratch project whose files it names (every second temporary there): whatever
// the record holds, only files below the project directory change, and a record followed is gone.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_support.h"
#include "platform/base/dir_handle.h"
#include "platform/design/khd_commit.h"
#include "platform/design/khd_revision_lock.h"

namespace {

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every entry below `root` but those of the directory `except` (and it), with its bytes.
std::map<std::string, std::string> files_outside(const std::filesystem::path& root, const std::string& except) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = fs::relative(it->path(), root).string();
    if (name == except || name.rfind(except + "/", 0) == 0) continue;
    std::ostringstream bytes;
    if (it->is_regular_file()) bytes << std::ifstream(it->path(), std::ios::binary).rdbuf();
    files[name] = it->is_symlink() ? "link" : bytes.str();
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  namespace fs = std::filesystem;
  const std::string_view text = fuzz::text_of(data, size);
  KHD_JOURNAL journal;
  std::string error;
  if (!khd_parse_journal_text(text, "fuzz.journal", &journal, &error)) {
    fuzz::check_error_place(error, "fuzz.journal", text);
    return 0;
  }
  const std::string written = khd_journal_text(journal);
  KHD_JOURNAL again;
  fuzz::check(khd_parse_journal_text(written, "again.journal", &again, &error) &&
                  khd_journal_text(again) == written,
              "what was written reads back", written + error);
  bool decides = false;
  for (const KHD_JOURNAL::FILE& file : journal.files) {
    fuzz::check(khd_temp_file_writer_of(file.temp, file.name) > 0, "a temporary is its file's", file.temp);
    fuzz::check(file.where == "." || ("/" + file.where + "/").find("/../") == std::string::npos,
                "a directory stays below the project", file.where);
    decides = decides || file.kind == KHD_COMMIT_KIND::decides;
  }
  fuzz::check(decides, "a record read has a deciding file", written);

  // Followed in a scratch project beside a file that must not change.
  static const fuzz::SCRATCH_PROJECTS scratch("fuzz_commit_record", {});
  const fs::path root = scratch.copy();
  const fs::path project = root / "p";
  std::error_code ec;
  fs::create_directories(project, ec);
  write_file(root / "outside", "outside\n");
  for (size_t i = 0; i < journal.files.size(); ++i) {
    const KHD_JOURNAL::FILE& file = journal.files[i];
    const fs::path dir = file.where == "." ? project : project / file.where;
    fs::create_directories(dir, ec);
    write_file(dir / file.name, "old\n");
    if (i % 2 == 0) write_file(dir / file.temp, "new\n");
  }
  write_file(project / khd_journal_name(journal.revision), written);
  const auto before = files_outside(root, "p");
  DIR_HANDLE handle;
  if (!open_directory(project.string(), &handle)) return 0;
  bool under_way = false;
  if (khd_complete_commit(handle, journal.revision, &error, &under_way)) {
    fuzz::check(!fs::exists(project / khd_journal_name(journal.revision)), "a record followed is gone", written);
  }
  fuzz::check(!under_way, "nobody else holds the record", written);
  fuzz::check(files_outside(root, "p") == before, "nothing outside the project changes", written);
  return 0;
}
