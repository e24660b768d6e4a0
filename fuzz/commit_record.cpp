// The commit record of a change under way (<revision>.journal): read or refused with its place; what
// was read writes a text that reads back the same and names only files a change of its revision
// writes. A record read is then followed as the next run follows it, in a scratch project where
// each file it names stands as the input picks (not yet in place, in place, taken back, or changed by
// hand), the record describing the files planted: a record that describes them as some step of a
// change leaves them is followed, and every file ends as before the change or every file as after
// it; any other changes nothing at all. The lock file, the user's files, another revision's files
// and everything outside the project never change.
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

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every entry below `root`, with its bytes ("link" for a link, "" for a directory).
std::map<std::string, std::string> tree_of(const fs::path& root) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::ostringstream bytes;
    if (it->is_regular_file() && !it->is_symlink()) bytes << std::ifstream(it->path(), std::ios::binary).rdbuf();
    files[fs::relative(it->path(), root).string()] = it->is_symlink() ? "link" : bytes.str();
  }
  return files;
}

// Where the input puts a file of the record.
enum class PLANT { pending, in_place, taken_back, by_hand };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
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
  fuzz::check(journal.files.size() <= k_khd_journal_max_files, "a record read holds few files", written);
  bool decides = false;
  long writer = 0;
  for (const KHD_JOURNAL::FILE& file : journal.files) {
    fuzz::check(khd_journal_may_name(journal.revision, file.where, file.name, file.kind),
                "a record read names only files a change of its revision writes", written);
    const long pid = khd_temp_file_writer_of(file.temp, file.name);
    fuzz::check(pid > 0 && (writer == 0 || pid == writer), "a record's temporaries are one writer's", file.temp);
    writer = pid;
    fuzz::check(file.where == "." || ("/" + file.where + "/").find("/../") == std::string::npos,
                "a directory stays below the project", file.where);
    decides = decides || file.kind == KHD_COMMIT_KIND::decides;
  }
  fuzz::check(decides, "a record read has a deciding file", written);

  // The files planted, and the record made to describe them: the input's bytes pick each file's place.
  static const fuzz::SCRATCH_PROJECTS scratch("fuzz_commit_record", {});
  const fs::path root = scratch.copy();
  const fs::path project = root / "p";
  std::error_code ec;
  fs::create_directories(project / "db", ec);
  const std::string& revision = journal.revision;
  write_file(root / "outside", "outside\n");
  const std::map<std::string, std::string> bystanders = {
      {revision + ".lock", "4242\n"},
      {"user.mif", "user's memory\n"},
      {revision + ".kpf", "project\n"},
      {revision + ".netshell.kmsg", "messages\n"},
      {"other_" + revision + ".ksf", "other revision's settings\n"},
      {"db/other_" + revision + ".snapshots", "other revision's list\n"},
  };
  for (const auto& [name, bytes] : bystanders) write_file(project / name, bytes);
  size_t pick = 0;
  for (const uint8_t byte : text) pick = pick * 31 + byte;
  std::vector<PLANT> plants;
  bool valid = true;
  bool decided = false;
  bool any_taken_back = false;
  PLANT last = PLANT::in_place;
  for (size_t i = 0; i < journal.files.size(); ++i) {
    KHD_JOURNAL::FILE& file = journal.files[i];
    const PLANT plant = static_cast<PLANT>((pick >> (2 * (i % 16))) & 3);
    // A file a change may take back has an old file exactly when the record keeps it.
    const bool has_old = file.kind != KHD_COMMIT_KIND::decides ? !file.kept.empty() : ((pick >> (40 + i % 16)) & 1) != 0;
    const std::string now = "new " + std::to_string(i) + "\n";
    const std::string before = "old " + std::to_string(i) + "\n";
    file.written = khd_file_sum(now);
    file.old = has_old ? khd_file_sum(before) : KHD_FILE_SUM{};
    const fs::path dir = file.where == "." ? project : project / file.where;
    fs::create_directories(dir, ec);
    const bool has_kept = !file.kept.empty();
    switch (plant) {
      case PLANT::pending:
        write_file(dir / file.temp, now);
        if (has_old) write_file(dir / file.name, before);
        if (has_kept) write_file(dir / file.kept, before);
        break;
      case PLANT::in_place:
        write_file(dir / file.name, now);
        if (has_kept) write_file(dir / file.kept, before);
        break;
      case PLANT::taken_back:
        if (has_kept) write_file(dir / file.name, before);
        break;
      case PLANT::by_hand:
        write_file(dir / file.temp, now);
        write_file(dir / file.name, "changed by hand\n");
        break;
    }
    // As docs/formats.md states the steps: the files in place first, then those taken back, then
    // those not yet in place; a deciding file is never taken back, and none is once one is in place.
    const auto order = [](PLANT p) { return p == PLANT::in_place ? 0 : p == PLANT::taken_back ? 1 : 2; };
    valid = valid && plant != PLANT::by_hand && !(plant == PLANT::taken_back && file.kind == KHD_COMMIT_KIND::decides) &&
            (i == 0 || order(plant) >= order(last));
    decided = decided || (plant == PLANT::in_place && file.kind == KHD_COMMIT_KIND::decides);
    any_taken_back = any_taken_back || plant == PLANT::taken_back;
    last = plant;
    plants.push_back(plant);
  }
  valid = valid && !(decided && any_taken_back);
  const std::string record = khd_journal_name(revision);
  write_file(project / record, khd_journal_text(journal));
  const auto outside_before = tree_of(root);

  DIR_HANDLE handle;
  if (!open_directory(project.string(), &handle)) return 0;
  bool under_way = false;
  const bool followed = khd_complete_commit(handle, revision, &error, &under_way);
  fuzz::check(!under_way, "nobody else holds the record", written);
  const auto after = tree_of(root);
  for (const auto& [name, bytes] : bystanders) {
    fuzz::check(after.count("p/" + name) != 0 && after.at("p/" + name) == bytes,
                "the lock, the user's and other revisions' files stay", name);
  }
  for (const auto& [name, bytes] : outside_before) {
    if (name.rfind("p/", 0) != 0 && name != "p")
      fuzz::check(after.count(name) != 0 && after.at(name) == bytes, "nothing outside the project changes", name);
  }
  fuzz::check(followed == valid, valid ? "a record describing the files is followed" : "any other record is refused",
              khd_journal_text(journal) + error);
  if (!followed) {
    fuzz::check(after == outside_before, "a refused record changes nothing", error);
    return 0;
  }
  fuzz::check(after.count("p/" + record) == 0, "a record followed is gone", written);
  for (size_t i = 0; i < journal.files.size(); ++i) {
    const KHD_JOURNAL::FILE& file = journal.files[i];
    const std::string dir = file.where == "." ? "p/" : "p/" + file.where + "/";
    const std::string expected = decided ? "new " + std::to_string(i) + "\n" : "old " + std::to_string(i) + "\n";
    const bool present = decided || file.old.present;
    fuzz::check(after.count(dir + file.name) == (present ? 1u : 0u) && (!present || after.at(dir + file.name) == expected),
                decided ? "every file is as after the change" : "every file is as before the change", file.name);
    fuzz::check(after.count(dir + file.temp) == 0 && (file.kept.empty() || after.count(dir + file.kept) == 0),
                "the temporaries go with the record", file.name);
  }
  return 0;
}
