// A change of several files of a revision as one: the commit record, the renames under it, and the
// completion or taking back of an interrupted change by the next run that takes the revision.
#include "platform/design/khd_commit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/base/dir_handle.h"
#include "platform/base/file_error.h"
#include "platform/base/gen_md5.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/base/text_words.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_text.h"

namespace platform {

namespace {

constexpr std::string_view k_journal_word = "journal_format";
// Sizes as the system gives them (off_t): a record's larger size describes no file.
constexpr uint64_t k_largest_size = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

std::mutex g_observer_mutex;
std::function<void(const std::string&)> g_observer;

void observe(const std::string& step) {
  std::function<void(const std::string&)> observer;
  {
    std::lock_guard lock(g_observer_mutex);
    observer = g_observer;
  }
  if (observer) observer(step);
}

const char* kind_word(KHD_COMMIT_KIND kind) {
  switch (kind) {
    case KHD_COMMIT_KIND::created:
      return "created";
    case KHD_COMMIT_KIND::ahead:
      return "ahead";
    case KHD_COMMIT_KIND::decides:
      return "decides";
  }
  return "decides";
}

bool is_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         is_clean_text(name);
}

// A directory below the project: "." itself, else components that are file names.
bool is_below_project(std::string_view where) {
  if (where == ".") return true;
  if (where.empty()) return false;
  size_t from = 0;
  while (from <= where.size()) {
    const size_t slash = std::min(where.find('/', from), where.size());
    if (!is_file_name(where.substr(from, slash - from))) return false;
    from = slash + 1;
  }
  return true;
}

std::string where_path(const DIR_HANDLE& project, const std::string& where, const std::string& name) {
  return where == "." ? project.path_of(name) : project.path_of(where + "/" + name);
}

struct CLOSE_FD {
  int fd;
  ~CLOSE_FD() {
    if (fd >= 0) ::close(fd);
  }
};

// What stands at a name: nothing, a regular file (its identity and what it holds), or anything else.
struct FOUND {
  enum WHAT { absent, file, other } what = absent;
  dev_t dev = 0;
  ino_t ino = 0;
  // For a file: its size, and its digest when the size is one of those asked about (else "", which
  // equals no description).
  KHD_FILE_SUM sum;
  std::string why;  // for anything else: what it is
};

// Looks at `name` in `dir` without following a link and without opening anything but a regular
// file; the digest is read (no further than the size) only when the size is that of one of `like`.
FOUND look_at(const DIR_HANDLE& dir, const std::string& name, std::initializer_list<const KHD_FILE_SUM*> like) {
  FOUND found;
  struct stat st {};
  if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return found;
    found.what = FOUND::other;
    found.why = std::strerror(errno);
    return found;
  }
  found.what = FOUND::other;
  if (S_ISLNK(st.st_mode)) {
    found.why = "a symbolic link";
    return found;
  }
  if (!S_ISREG(st.st_mode)) {
    found.why = S_ISDIR(st.st_mode) ? "a directory" : "not a regular file";
    return found;
  }
  const int fd = ::openat(dir.fd(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  const CLOSE_FD closer{fd};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    found.why = fd < 0 && errno == ENOENT ? "removed while it was looked at" : std::strerror(errno);
    return found;
  }
  if (!S_ISREG(st.st_mode)) {
    found.why = "not a regular file";
    return found;
  }
  found.what = FOUND::file;
  found.dev = st.st_dev;
  found.ino = st.st_ino;
  found.sum.present = true;
  found.sum.size = static_cast<uint64_t>(st.st_size);
  for (const KHD_FILE_SUM* sum : like) {
    if (sum->present && sum->size == found.sum.size) {
      std::string why;
      if (!gen_sha256_of_fd(fd, found.sum.size, &found.sum.sha256, &why)) {
        found.what = FOUND::other;
        found.why = "cannot be read: " + why;
      }
      break;
    }
  }
  return found;
}

// Whether what was found is the file `sum` describes (or nothing, for a description of none).
bool is(const FOUND& found, const KHD_FILE_SUM& sum) {
  return sum.present ? found.what == FOUND::file && found.sum == sum : found.what == FOUND::absent;
}

// Whether `name` in `dir` is still what was found there.
bool still(const DIR_HANDLE& dir, const std::string& name, const FOUND& found) {
  struct stat st {};
  if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT && found.what == FOUND::absent;
  return found.what == FOUND::file && S_ISREG(st.st_mode) && st.st_dev == found.dev && st.st_ino == found.ino;
}

// The description of the file `name` in `dir`, read whole; absent when there is none. False with
// *why for anything but a regular file, or one that changes while it is read.
bool describe_at(const DIR_HANDLE& dir, const std::string& name, KHD_FILE_SUM* sum, std::string* why) {
  struct stat st {};
  if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) {
      *why = std::strerror(errno);
      return false;
    }
    *sum = KHD_FILE_SUM{};
    return true;
  }
  const KHD_FILE_SUM size_of{true, static_cast<uint64_t>(st.st_size), ""};
  const FOUND found = look_at(dir, name, {&size_of});
  if (found.what == FOUND::other) {
    *why = found.why;
    return false;
  }
  if (found.what == FOUND::absent || found.sum.sha256.empty()) {
    *why = "it changed while it was read";
    return false;
  }
  *sum = found.sum;
  return true;
}

// A second name for the file `name` in `dir`, named as a temporary of it: the next exclusive lock
// removes it should this run end before it does.
bool link_second_name(const DIR_HANDLE& dir, const std::string& name, std::string* second, int* err) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = temp_file_name(name, ::getpid(), counter.fetch_add(1));
    if (::linkat(dir.fd(), name.c_str(), dir.fd(), candidate.c_str(), 0) == 0) {
      *second = candidate;
      return true;
    }
    if (errno != EEXIST) break;
  }
  *err = errno;
  return false;
}

// Opens each directory of the record once: "." is the project directory, the others are reached
// from it one component at a time, never through a link.
bool open_where(const DIR_HANDLE& project, const std::string& where, std::map<std::string, DIR_HANDLE>* dirs,
                std::string* error) {
  if (dirs->count(where) != 0) return true;
  DIR_HANDLE dir(::fcntl(project.fd(), F_DUPFD_CLOEXEC, 0), project.path());
  if (!dir.is_open()) {
    *error = project.path() + ": " + std::strerror(errno);
    return false;
  }
  if (where != ".") {
    size_t from = 0;
    while (from <= where.size()) {
      const size_t slash = std::min(where.find('/', from), where.size());
      DIR_HANDLE next;
      std::string why;
      if (!open_directory_at(dir, where.substr(from, slash - from), &next, &why)) {
        *error = dir.path_of(where.substr(from, slash - from)) + ": " + why;
        return false;
      }
      dir = std::move(next);
      from = slash + 1;
    }
  }
  dirs->emplace(where, std::move(dir));
  return true;
}

bool exists_at(const DIR_HANDLE& dir, const std::string& name) {
  struct stat st {};
  return ::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// At most `limit` bytes of the file open at `fd`, from its start; *whole false when there is more.
bool read_bounded(int fd, size_t limit, std::string* text, bool* whole, std::string* why) {
  char buffer[65536];
  *whole = true;
  for (off_t at = 0;;) {
    const size_t want = std::min(sizeof buffer, limit + 1 - text->size());
    const ssize_t n = ::pread(fd, buffer, want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    text->append(buffer, static_cast<size_t>(n));
    at += n;
    if (text->size() > limit) {
      *whole = false;
      text->resize(limit);
      return true;
    }
  }
}

void sync_dir(const DIR_HANDLE& dir) {
  (void)::fsync(dir.fd());  // a directory held without reading rights cannot be synced
}

// Whether this process may make and remove names in `dir`; else the system's reason.
bool can_write_in(const DIR_HANDLE& dir, std::string* why) {
  if (::faccessat(dir.fd(), ".", W_OK | X_OK, AT_EACCESS) == 0) return true;
  *why = std::strerror(errno);
  return false;
}

// 1 when a record of the revision is in the project directory, 0 when none is, -1 when the
// directory cannot be looked in (*error then says so: nothing tells whether a change was left).
int record_there(const DIR_HANDLE& project, const std::string& revision, std::string* error) {
  if (!project.is_open()) return 0;
  struct stat st {};
  if (::fstatat(project.fd(), khd_journal_name(revision).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return 1;
  if (errno == ENOENT) return 0;
  *error = (project.path().empty() ? std::string(".") : project.path()) +
           ": cannot look in the project directory for the record of an interrupted change of revision \"" +
           revision + "\": " + std::strerror(errno) + "; nothing of the revision was read or changed";
  return -1;
}

// What a user does about a record that stops every run: the record goes, and the files stay as
// they stand (the next run that changes the revision removes the temporaries it named).
std::string remove_record_advice(const std::string& record_path) {
  return "; to use the revision with its files as they stand, remove " + record_path + " and run again";
}

bool parse_sum(const std::vector<TEXT_WORD>& words, size_t at, KHD_FILE_SUM* sum) {
  uint64_t size = 0;
  if (at + 1 >= words.size() || !khd_parse_count(words[at].text, k_largest_size, &size) ||
      !gen_is_sha256_hex(words[at + 1].text))
    return false;
  *sum = KHD_FILE_SUM{true, size, words[at + 1].text};
  return true;
}

std::string sum_text(const KHD_FILE_SUM& sum) {
  return sum.present ? std::to_string(sum.size) + " " + sum.sha256 : "absent";
}

// Whether the file `name` of the project directory is the routing-constraints file of a revision
// other than `revision` that the directory holds (its settings or its lock file is there).
bool is_other_revisions_rcf(const DIR_HANDLE& project, const std::string& revision, const std::string& name) {
  if (!name.ends_with(".rcf") || name == revision + ".rcf") return false;
  const std::string other = name.substr(0, name.size() - 4);
  for (const char* suffix : {".ksf", ".lock"}) {
    struct stat st {};
    if (::fstatat(project.fd(), (other + suffix).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return true;
  }
  return false;
}

}  // namespace

KHD_FILE_SUM khd_file_sum(std::string_view bytes) {
  return KHD_FILE_SUM{true, bytes.size(), gen_sha256_hex(bytes)};
}

void khd_set_commit_observer(std::function<void(const std::string& step)> observer) {
  std::lock_guard lock(g_observer_mutex);
  g_observer = std::move(observer);
}

bool khd_journal_may_name(const std::string& revision, std::string_view where, std::string_view name,
                          KHD_COMMIT_KIND kind, std::string* why) {
  const auto refuse = [&](const std::string& what) {
    if (why != nullptr) *why = what;
    return false;
  };
  if (!is_below_project(where) || !is_file_name(name)) return refuse("it is no file below the project directory");
  const std::string_view first = where.substr(0, where.find('/'));
  KHD_PROJECT_PLACE place = KHD_PROJECT_PLACE::project;
  const bool run_place = khd_place_of_dir(where, &place);
  if (!run_place && (first == khd_place_dir(KHD_PROJECT_PLACE::db) || first == khd_place_dir(KHD_PROJECT_PLACE::exports)))
    return refuse("it is none of the files a change of revision \"" + revision + "\" writes");
  const KHD_RUN_FILE file = run_place ? khd_revision_file_of(place, name, revision) : KHD_RUN_FILE{};
  if (!file.is_run_file()) {
    // A routing-constraints file a user named for a back-annotation: in the project directory (where
    // another revision's is refused by the files beside it) or a directory of the user's.
    if ((!run_place || place == KHD_PROJECT_PLACE::project) && name.ends_with(".rcf")) {
      if (kind == KHD_COMMIT_KIND::decides) return true;
      return refuse(std::string("a routing-constraints file goes in place as a \"decides\" file, not \"") +
                    kind_word(kind) + "\"");
    }
    return refuse(run_place ? "it is none of the files a change of revision \"" + revision + "\" writes"
                            : std::string("a change writes no file but a routing-constraints file (\".rcf\") "
                                          "outside the project's own directories"));
  }
  // One of the run's files: only those a change writes, each in its part.
  bool written = !file.temporary();
  KHD_COMMIT_KIND part = KHD_COMMIT_KIND::decides;
  switch (file.kind) {
    case KHD_RUN_FILE_KIND::settings:
    case KHD_RUN_FILE_KIND::rcf:
    case KHD_RUN_FILE_KIND::snapshot_list:
      break;
    case KHD_RUN_FILE_KIND::db_info:
      part = KHD_COMMIT_KIND::ahead;
      break;
    case KHD_RUN_FILE_KIND::snapshot:
      part = KHD_COMMIT_KIND::created;
      break;
    default:
      written = false;
  }
  if (!written) return refuse("it is " + khd_run_file_text(file, revision) + ", which no change writes");
  if (part != kind) {
    return refuse(std::string("a change of revision \"") + revision + "\" writes it as a \"" + kind_word(part) +
                  "\" file, not \"" + kind_word(kind) + "\"");
  }
  return true;
}

// ---- the record ----

std::string khd_journal_text(const KHD_JOURNAL& journal) {
  std::string text = std::string(k_journal_word) + " " + std::to_string(k_khd_journal_format_version) + "\n";
  text += "revision " + quote_word(journal.revision) + "\n";
  for (const KHD_JOURNAL::FILE& file : journal.files) {
    text += "file " + quote_word(file.where) + " " + quote_word(file.temp) + " " + quote_word(file.name) + " " +
            kind_word(file.kind);
    if (file.kind != KHD_COMMIT_KIND::decides) text += " " + quote_word(file.kept);
    text += " new " + sum_text(file.written) + " old " + sum_text(file.old) + "\n";
  }
  text += "end " + std::to_string(journal.files.size()) + "\n";
  return text;
}

bool khd_parse_journal_text(std::string_view text, const std::string& file_name, KHD_JOURNAL* out,
                            std::string* error) {
  KHD_LINE_READER reader(text, file_name);
  std::vector<TEXT_WORD> words;
  const auto failed = [&] {
    *error = reader.error();
    return false;
  };
  const auto fail = [&](size_t column, const std::string& what) {
    reader.fail(column, what);
    return failed();
  };
  const std::string version = std::to_string(k_khd_journal_format_version);
  if (!reader.next(&words)) {
    if (reader.failed()) return failed();
    reader.fail_file("empty file: expected \"" + std::string(k_journal_word) + " " + version + "\"");
    return failed();
  }
  if (words[0].quoted || words[0].text != k_journal_word || words.size() != 2)
    return fail(words[0].column, "expected \"" + std::string(k_journal_word) + " <version>\" first");
  if (words[1].text == "1") {
    return fail(words[1].column,
                "a record of an older version of this program (format 1), which does not say what the files it "
                "names hold, so no run can tell whether they are still as that change left them: complete the "
                "change by running that version once on the revision");
  }
  if (words[1].text != version)
    return fail(words[1].column, "unsupported version \"" + words[1].text + "\" (this build reads " + version + ")");
  KHD_JOURNAL journal;
  bool have_revision = false;
  bool have_end = false;
  bool decides = false;
  long writer = 0;
  std::set<std::pair<std::string, std::string>> named;
  while (reader.next(&words)) {
    if (have_end) return fail(words[0].column, "nothing may follow \"end\"");
    const std::string& key = words[0].text;
    if (key == "revision" && !words[0].quoted) {
      if (have_revision) return fail(words[0].column, "a second \"revision\" line");
      if (words.size() != 2) return fail(words[0].column, "\"revision\" takes exactly one value");
      if (!khd_is_valid_design_name(words[1].text))
        return fail(words[1].column, "\"" + words[1].text + "\" is not a valid revision name");
      journal.revision = words[1].text;
      have_revision = true;
    } else if (key == "file" && !words[0].quoted) {
      if (!have_revision) return fail(words[0].column, "\"file\" before \"revision\"");
      if (journal.files.size() == k_khd_journal_max_files) {
        return fail(words[0].column, "more than " + std::to_string(k_khd_journal_max_files) +
                                         " files: no change writes so many");
      }
      const std::string form =
          "expected \"file <directory> <temporary> <file> <kind> [<second name of the old file>] new <size> <sha256> "
          "old (<size> <sha256> | absent)\"";
      if (words.size() < 5) return fail(words[0].column, form);
      KHD_JOURNAL::FILE file;
      file.where = words[1].text;
      file.temp = words[2].text;
      file.name = words[3].text;
      if (!is_below_project(file.where))
        return fail(words[1].column, "\"" + file.where + "\" is no directory below the project directory");
      if (!is_file_name(file.name)) return fail(words[3].column, "\"" + file.name + "\" is no file name");
      const std::string& kind = words[4].text;
      if (kind == "created") {
        file.kind = KHD_COMMIT_KIND::created;
      } else if (kind == "ahead") {
        file.kind = KHD_COMMIT_KIND::ahead;
      } else if (kind == "decides") {
        file.kind = KHD_COMMIT_KIND::decides;
      } else {
        return fail(words[4].column, "unknown kind \"" + kind + "\" (expected created, ahead or decides)");
      }
      std::string why;
      if (!khd_journal_may_name(journal.revision, file.where, file.name, file.kind, &why)) {
        return fail(words[3].column, "\"" + (file.where == "." ? file.name : file.where + "/" + file.name) +
                                         "\" cannot be part of a change: " + why);
      }
      if (!named.emplace(file.where, file.name).second)
        return fail(words[3].column, "\"" + file.name + "\" is given twice");
      // Every temporary of a change is its writer's: one process made them all.
      const auto of_writer = [&](const TEXT_WORD& word, const char* what) {
        const long pid = khd_temp_file_writer_of(word.text, file.name);
        if (pid == 0) return fail(word.column, "\"" + word.text + "\" is no " + what + " of \"" + file.name + "\"");
        if (writer != 0 && pid != writer) {
          return fail(word.column, "\"" + word.text + "\" is not of the process that wrote the first temporary (" +
                                       std::to_string(writer) + ")");
        }
        writer = pid;
        return true;
      };
      if (!of_writer(words[2], "temporary")) return false;
      size_t at = 5;
      if (file.kind != KHD_COMMIT_KIND::decides) {
        if (words.size() < 6) return fail(words[0].column, form);
        file.kept = words[5].text;
        if (file.kept == file.temp)
          return fail(words[5].column, "\"" + file.kept + "\" is no second name of \"" + file.name + "\"");
        if (!file.kept.empty() && !of_writer(words[5], "second name")) return false;
        at = 6;
      }
      if (words.size() <= at || words[at].text != "new" || words[at].quoted) return fail(words[0].column, form);
      if (!parse_sum(words, at + 1, &file.written))
        return fail(words[std::min(at + 1, words.size() - 1)].column, "expected a size and a SHA-256 digest after \"new\"");
      at += 3;
      if (words.size() <= at || words[at].text != "old" || words[at].quoted) return fail(words[0].column, form);
      if (words.size() == at + 2 && words[at + 1].text == "absent" && !words[at + 1].quoted) {
        file.old = KHD_FILE_SUM{};
      } else if (words.size() != at + 3 || !parse_sum(words, at + 1, &file.old)) {
        return fail(words[std::min(at + 1, words.size() - 1)].column,
                    "expected \"absent\" or a size and a SHA-256 digest after \"old\", and nothing more");
      }
      // A file that is not deciding keeps its old file under a second name exactly when it had one.
      if (file.kind != KHD_COMMIT_KIND::decides && file.kept.empty() != !file.old.present) {
        return fail(words[5].column, file.old.present ? "an old file needs its second name"
                                                      : "a second name of no old file");
      }
      decides = decides || file.kind == KHD_COMMIT_KIND::decides;
      journal.files.push_back(std::move(file));
    } else if (key == "end" && !words[0].quoted) {
      uint64_t count = 0;
      if (words.size() != 2 || !khd_parse_count(words[1].text, std::numeric_limits<uint32_t>::max(), &count))
        return fail(words[0].column, "expected \"end <number of files>\"");
      if (count != journal.files.size()) {
        return fail(words[1].column, "the record holds " + std::to_string(journal.files.size()) +
                                         " files, \"end\" says " + words[1].text);
      }
      have_end = true;
    } else {
      return fail(words[0].column, "unknown keyword \"" + key + "\"");
    }
  }
  if (reader.failed()) return failed();
  if (!have_end) {
    reader.fail_file("no \"end\" line: the record is cut short");
    return failed();
  }
  if (!decides) {
    reader.fail_file("no file decides the change");
    return failed();
  }
  *out = std::move(journal);
  return true;
}

// ---- a change ----

struct KHD_COMMIT::FILE {
  const DIR_HANDLE* dir = nullptr;
  std::string where;
  std::string name;
  std::string temp;
  std::string kept;  // a file's old file under a second name until the change is complete; "" when none
  KHD_COMMIT_KIND kind = KHD_COMMIT_KIND::decides;
  KHD_FILE_SUM written;
  KHD_FILE_SUM old;
  bool applied = false;
};

KHD_COMMIT::KHD_COMMIT(const KHD_REVISION_LOCK& lock, const DIR_HANDLE& project, std::string revision)
    : m_lock(lock), m_project(project), m_revision(std::move(revision)) {}

KHD_COMMIT::~KHD_COMMIT() {
  abandon();
}

void KHD_COMMIT::abandon() {
  for (FILE& file : m_files) {
    if (!file.applied && !file.temp.empty()) ::unlinkat(file.dir->fd(), file.temp.c_str(), 0);
    if (!file.kept.empty()) ::unlinkat(file.dir->fd(), file.kept.c_str(), 0);
  }
  m_files.clear();
}

bool KHD_COMMIT::write(const DIR_HANDLE& dir, const std::string& where, const std::string& name,
                       std::string_view text, KHD_COMMIT_KIND kind, std::string* error) {
  ATOMIC_FILE_WRITER writer;
  std::string temp;
  if (!writer.open(dir, name, error)) return false;
  writer.write(text);
  if (!writer.hand_over(&temp, error)) return false;
  // Described by the bytes as they were written.
  const KHD_FILE_SUM written = khd_file_sum(text);
  return add(dir, where, name, std::move(temp), &written, kind, error);
}

bool KHD_COMMIT::take(const DIR_HANDLE& dir, const std::string& where, const std::string& name, std::string temp,
                      KHD_COMMIT_KIND kind, std::string* error) {
  return add(dir, where, name, std::move(temp), nullptr, kind, error);
}

bool KHD_COMMIT::add(const DIR_HANDLE& dir, const std::string& where, const std::string& name, std::string temp,
                     const KHD_FILE_SUM* written, KHD_COMMIT_KIND kind, std::string* error) {
  FILE file;
  file.dir = &dir;
  file.where = where;
  file.name = name;
  file.temp = std::move(temp);
  file.kind = kind;
  m_files.push_back(file);
  FILE& added = m_files.back();
  const std::string path = dir.path_of(name);
  std::string why;
  // A file refused is no part of the change: its temporary (and second name) go at once.
  const auto drop = [&] {
    ::unlinkat(dir.fd(), m_files.back().temp.c_str(), 0);
    if (!m_files.back().kept.empty()) ::unlinkat(dir.fd(), m_files.back().kept.c_str(), 0);
    m_files.pop_back();
    return false;
  };
  const auto refuse = [&](const std::string& what) {
    *error = path + ": cannot be part of a change of revision \"" + m_revision + "\": " + what;
    return drop();
  };
  if (!khd_journal_may_name(m_revision, where, name, kind, &why)) return refuse(why);
  if (where == "." && is_other_revisions_rcf(dir, m_revision, name))
    return refuse("it is the routing-constraints file of another revision");
  if (khd_temp_file_writer_of(added.temp, name) != static_cast<long>(::getpid())) return refuse("\"" + added.temp + "\" is no temporary of it made by this run");
  if (m_files.size() > k_khd_journal_max_files) {
    return refuse("a change holds at most " + std::to_string(k_khd_journal_max_files) + " files");
  }
  // What the temporary holds: as written, or read back from it.
  if (written != nullptr) {
    added.written = *written;
  } else if (!describe_at(dir, added.temp, &added.written, &why) || !added.written.present) {
    return refuse("its temporary \"" + added.temp + "\" cannot be read: " + (why.empty() ? "it is gone" : why));
  }
  // What the file holds now. A file that a change takes back keeps its old file under a second name
  // until the change is complete, so that taking it back leaves the file as it was (none: the record
  // says there was none).
  if (kind != KHD_COMMIT_KIND::decides) {
    if (exists_at(dir, name)) {
      int err = 0;
      if (!link_second_name(dir, name, &added.kept, &err)) {
        *error = "cannot write \"" + path + "\": cannot keep the old file under a second name: " + std::strerror(err);
        return drop();
      }
      if (!describe_at(dir, added.kept, &added.old, &why) || !added.old.present)
        return refuse("its old file " + (why.empty() ? std::string("went while it was kept") : "is " + why));
    }
  } else if (!describe_at(dir, name, &added.old, &why)) {
    return refuse("the file is " + why);
  }
  observe("written " + name);
  return true;
}

bool KHD_COMMIT::commit(std::string* error) {
  m_left = false;
  m_not_put_back.clear();
  const std::string record = khd_journal_name(m_revision);
  const std::string record_path = m_project.path_of(record);
  bool decides = false;
  KHD_JOURNAL journal;
  journal.revision = m_revision;
  for (const FILE& file : m_files) {
    decides = decides || file.kind == KHD_COMMIT_KIND::decides;
    journal.files.push_back({file.where, file.temp, file.name, file.kind, file.kept, file.written, file.old});
  }
  if (!decides) {
    *error = record_path + ": a change of revision \"" + m_revision + "\" needs a file that decides it";
    abandon();
    return false;
  }
  const std::string text = khd_journal_text(journal);
  if (text.size() > k_khd_journal_max_bytes) {
    *error = record_path + ": the record of this change of revision \"" + m_revision + "\" would take " +
             std::to_string(text.size()) + " bytes, more than the " + std::to_string(k_khd_journal_max_bytes) +
             " a record may (names too long)";
    abandon();
    return false;
  }

  // 1. The record, whole and synced under a name of its own, locked, then linked to its name (the
  // link fails when a record is there), and the link made durable before any file goes in place.
  std::string record_temp;
  {
    ATOMIC_FILE_WRITER writer;
    if (!writer.open(m_project, record, error)) {
      abandon();
      return false;
    }
    writer.write(text);
    if (!writer.hand_over(&record_temp, error)) {
      abandon();
      return false;
    }
  }
  const int fd = ::openat(m_project.fd(), record_temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  const auto unlink_record_temp = [&] { ::unlinkat(m_project.fd(), record_temp.c_str(), 0); };
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    unlink_record_temp();
    abandon();
    *error = "cannot write \"" + record_path + "\": cannot lock the record: " + std::strerror(err);
    return false;
  }
  if (::linkat(m_project.fd(), record_temp.c_str(), m_project.fd(), record.c_str(), 0) != 0) {
    const int err = errno;
    ::close(fd);
    unlink_record_temp();
    abandon();
    if (err != EEXIST) {
      *error = "cannot write \"" + record_path + "\": " + std::strerror(err);
      return false;
    }
    // Under the lock nobody else commits: another run's record means that one of the two runs
    // holds a lock file that has lost its name.
    bool under_way = false;
    const int other = ::openat(m_project.fd(), record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    under_way = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (other >= 0) ::close(other);
    *error = record_path + ": " +
             (under_way ? "another run is committing a change of revision \"" + m_revision +
                              "\" while this run holds its lock, so a lock file was removed or replaced meanwhile"
                        : "a change of revision \"" + m_revision +
                              "\" that another run began is not complete; the next run that takes the "
                              "revision deals with it") +
             "; this run saves nothing";
    return false;
  }
  unlink_record_temp();
  sync_dir(m_project);
  observe("recorded");
  const auto remove_record = [&] {
    ::unlinkat(m_project.fd(), record.c_str(), 0);
    sync_dir(m_project);
    ::close(fd);
  };

  // 2. Still this run's revision: else another run may have taken it, and read what this one
  // would now replace.
  if (!m_lock.still_held(error)) {
    remove_record();
    abandon();
    return false;
  }

  // 3. In place, in order.
  bool decided = false;
  for (size_t i = 0; i < m_files.size(); ++i) {
    FILE& file = m_files[i];
    if (::renameat(file.dir->fd(), file.temp.c_str(), file.dir->fd(), file.name.c_str()) != 0) {
      const int err = errno;
      *error = "cannot write \"" + file.dir->path_of(file.name) + "\": cannot replace the file: " + std::strerror(err);
      if (decided) {
        // What is in place decides the change: it is never taken back. The record and the
        // temporaries of the rest stay for the next run.
        for (FILE& done : m_files) {
          if (!done.applied) done.applied = true;  // the record's now
          done.kept.clear();
        }
        for (const FILE& done : m_files) sync_dir(*done.dir);
        ::close(fd);
        m_left = true;
        *error += "; the change is complete in " + record_path + ", and the next run that takes revision \"" +
                  m_revision + "\" puts the rest in place";
        return false;
      }
      // Nothing decided: what is in place goes back, then the record goes.
      for (size_t j = i; j-- > 0;) {
        FILE& done = m_files[j];
        const int at = done.dir->fd();
        if (done.kept.empty()) {
          ::unlinkat(at, done.name.c_str(), 0);
        } else if (::renameat(at, done.kept.c_str(), at, done.name.c_str()) == 0) {
          done.kept.clear();
        } else {
          m_not_put_back.push_back("cannot put back \"" + done.dir->path_of(done.name) + "\": " + std::strerror(errno));
        }
        observe("taken back " + done.name);
      }
      remove_record();
      abandon();
      return false;
    }
    file.applied = true;
    decided = decided || file.kind == KHD_COMMIT_KIND::decides;
    observe("renamed " + file.name);
  }

  // 4. Durable, then the record goes.
  std::vector<int> synced;
  for (const FILE& file : m_files) {
    if (std::find(synced.begin(), synced.end(), file.dir->fd()) != synced.end()) continue;
    synced.push_back(file.dir->fd());
    sync_dir(*file.dir);
  }
  remove_record();
  observe("done");
  abandon();
  return true;
}

// ---- an interrupted change ----

namespace {

// Where a file of a record stands: its temporary not yet renamed (pending), renamed over the file
// (in place), or renamed and then taken back (the file removed, or its old file put back).
// In the order a change's files stand in at any step: those in place, then those taken back, then
// those not yet in place.
enum class STANDS { in_place, taken_back, pending };

constexpr const char* k_stands_text[] = {"in place", "taken back", "not yet in place"};

const char* stands_text(STANDS stands) {
  return k_stands_text[static_cast<size_t>(stands)];
}

struct SEEN {
  STANDS stands = STANDS::pending;
  FOUND temp;
  FOUND file;
  FOUND kept;
};

// Where the file of the record stands, judged by both its descriptions; false with *differs saying
// what is not as the record describes it.
bool judge(const DIR_HANDLE& project, const KHD_JOURNAL::FILE& file, const DIR_HANDLE& dir, SEEN* seen,
           std::string* differs) {
  const std::string path = where_path(project, file.where, file.name);
  const bool has_kept = file.kind != KHD_COMMIT_KIND::decides && !file.kept.empty();
  seen->temp = look_at(dir, file.temp, {&file.written});
  seen->file = look_at(dir, file.name, {&file.old, &file.written});
  if (has_kept) seen->kept = look_at(dir, file.kept, {&file.old});
  for (const auto& [found, name] : {std::pair<const FOUND&, const std::string&>{seen->temp, file.temp},
                                    {seen->file, file.name}, {seen->kept, file.kept}}) {
    if (found.what == FOUND::other) {
      *differs = where_path(project, file.where, name) + " is " + found.why;
      return false;
    }
  }
  if (seen->temp.what == FOUND::file) {
    seen->stands = STANDS::pending;
    if (!is(seen->temp, file.written)) {
      *differs = where_path(project, file.where, file.temp) + " does not hold what the change wrote";
    } else if (!is(seen->file, file.old)) {
      *differs = path + " is not the file the change replaces, though the change did not put it in place";
    } else if (has_kept && !is(seen->kept, file.old)) {
      *differs = where_path(project, file.where, file.kept) + " is not the old file the change keeps";
    } else {
      return true;
    }
    return false;
  }
  if (is(seen->file, file.written)) {
    seen->stands = STANDS::in_place;
    if (!has_kept || is(seen->kept, file.old)) return true;
    *differs = where_path(project, file.where, file.kept) + " is not the old file the change keeps";
    return false;
  }
  const bool back = has_kept ? is(seen->file, file.old) && seen->kept.what == FOUND::absent
                             : seen->file.what == FOUND::absent;
  if (file.kind != KHD_COMMIT_KIND::decides && back) {
    seen->stands = STANDS::taken_back;
    return true;
  }
  *differs = path + " is neither the file the change replaces nor the one it puts in place";
  return false;
}

}  // namespace

bool khd_complete_commit(const DIR_HANDLE& project, const std::string& revision, std::string* error,
                         bool* under_way) {
  if (under_way != nullptr) *under_way = false;
  const std::string record = khd_journal_name(revision);
  const std::string record_path = project.path_of(record);
  const int there = record_there(project, revision, error);
  if (there <= 0) return there == 0;
  const int fd = ::openat(project.fd(), record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  const CLOSE_FD closer{fd};
  const auto fail = [&](const std::string& why) {
    *error = record_path + ": " + why;
    return false;
  };
  const auto refuse = [&](const std::string& why) { return fail(why + remove_record_advice(record_path)); };
  if (fd < 0) {
    if (errno == ENOENT) return true;  // its writer has just removed it
    return refuse(std::string("cannot open the record of an interrupted change: ") +
                  (errno == ELOOP ? "it is a symbolic link" : std::strerror(errno)));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return refuse("the record of an interrupted change is not a regular file");
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      if (under_way != nullptr) *under_way = true;
      return fail("another run is committing a change of revision \"" + revision +
                  "\" while this run holds its lock: a lock file was removed or replaced meanwhile");
    }
    return fail(std::string("cannot lock the record: ") + std::strerror(errno));
  }
  if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (st.st_nlink == 0) return true;  // its writer removed it before it let go
  std::string text;
  std::string why;
  bool whole = true;
  if (!read_bounded(fd, k_khd_journal_max_bytes, &text, &whole, &why))
    return fail("cannot read the record of an interrupted change: " + why);
  if (!whole) {
    return refuse("the record of an interrupted change holds more than the " + std::to_string(k_khd_journal_max_bytes) +
                  " bytes any change writes, so no change of this program wrote it; nothing was changed");
  }
  KHD_JOURNAL journal;
  if (!khd_parse_journal_text(text, record_path, &journal, &why)) {
    return refuse("the record of an interrupted change cannot be followed, and the revision cannot be used until "
                  "it is dealt with: " + why + "; nothing was changed");
  }
  if (journal.revision != revision)
    return refuse("the record is of revision \"" + journal.revision + "\", not \"" + revision + "\"; nothing was changed");

  for (const KHD_JOURNAL::FILE& file : journal.files) {
    if (file.where == "." && is_other_revisions_rcf(project, revision, file.name)) {
      return refuse("the record names " + project.path_of(file.name) +
                    ", the routing-constraints file of another revision, which no change of revision \"" + revision +
                    "\" writes; nothing was changed");
    }
  }
  std::map<std::string, DIR_HANDLE> dirs;
  for (const KHD_JOURNAL::FILE& file : journal.files) {
    if (!open_where(project, file.where, &dirs, &why)) {
      return refuse("cannot complete the interrupted change: " + why + "; nothing was changed");
    }
  }
  // Nothing is changed unless every change can be made: a run that cannot write where the record's
  // files are (a reader of a read-only project) refuses the revision rather than stop half-way.
  std::vector<const DIR_HANDLE*> writes_in{&project};
  for (const auto& [where, handle] : dirs) writes_in.push_back(&handle);
  for (const DIR_HANDLE* dir : writes_in) {
    if (!can_write_in(*dir, &why)) {
      return fail("a change of revision \"" + revision +
                  "\" was interrupted, and this run cannot complete it or take it back: it cannot write in " +
                  (dir->path().empty() ? std::string(".") : dir->path()) + " (" + why +
                  "); nothing was changed. Run the program once on the revision as a user who can write there");
    }
  }

  // Where each file stands, before anything changes: every file as a step of the change (or of a
  // run dealing with its record) left it, the files in place first, then those taken back, then
  // those not yet in place; none taken back once a deciding file is in place.
  std::vector<SEEN> seen(journal.files.size());
  bool decided = false;
  bool taken_back = false;
  for (size_t i = 0; i < journal.files.size(); ++i) {
    const KHD_JOURNAL::FILE& file = journal.files[i];
    std::string differs;
    if (!judge(project, file, dirs.at(file.where), &seen[i], &differs)) {
      return refuse("the record of an interrupted change of revision \"" + revision +
                    "\" does not describe the files as they stand (" + differs +
                    "), as after a backup restored or a file changed since the change was interrupted; nothing "
                    "was changed");
    }
    if (i > 0 && seen[i].stands < seen[i - 1].stands) {
      return refuse("the record of an interrupted change of revision \"" + revision +
                    "\" does not describe the files as they stand (" +
                    where_path(project, file.where, file.name) + " is " + stands_text(seen[i].stands) + ", " +
                    where_path(project, journal.files[i - 1].where, journal.files[i - 1].name) + " before it " +
                    stands_text(seen[i - 1].stands) + ", which no step of a change leaves); nothing was changed");
    }
    decided = decided || (file.kind == KHD_COMMIT_KIND::decides && seen[i].stands == STANDS::in_place);
    taken_back = taken_back || seen[i].stands == STANDS::taken_back;
  }
  if (decided && taken_back) {
    return refuse("the record of an interrupted change of revision \"" + revision +
                  "\" does not describe the files as they stand (a file is taken back though a deciding file is "
                  "in place, which no step of a change leaves); nothing was changed");
  }

  // Each step changes only a file still as it was judged.
  const auto moved = [&](const KHD_JOURNAL::FILE& file, const std::string& name) {
    return fail("cannot " + std::string(decided ? "complete" : "take back") + " the interrupted change: " +
                where_path(project, file.where, name) +
                " changed while this run dealt with the record; the record stays for the next run");
  };
  if (decided) {
    for (size_t i = 0; i < journal.files.size(); ++i) {
      const KHD_JOURNAL::FILE& file = journal.files[i];
      const DIR_HANDLE& dir = dirs.at(file.where);
      if (seen[i].stands != STANDS::pending) continue;
      if (!still(dir, file.temp, seen[i].temp)) return moved(file, file.temp);
      if (!still(dir, file.name, seen[i].file)) return moved(file, file.name);
      if (::renameat(dir.fd(), file.temp.c_str(), dir.fd(), file.name.c_str()) != 0) {
        return fail("cannot complete the interrupted change: cannot replace \"" +
                    where_path(project, file.where, file.name) + "\": " + std::strerror(errno));
      }
      seen[i].stands = STANDS::in_place;
      observe("renamed " + file.name);
    }
  } else {
    for (size_t i = journal.files.size(); i-- > 0;) {
      const KHD_JOURNAL::FILE& file = journal.files[i];
      const DIR_HANDLE& dir = dirs.at(file.where);
      if (seen[i].stands != STANDS::in_place) continue;
      if (!still(dir, file.name, seen[i].file)) return moved(file, file.name);
      if (!file.kept.empty()) {
        if (!still(dir, file.kept, seen[i].kept)) return moved(file, file.kept);
        if (::renameat(dir.fd(), file.kept.c_str(), dir.fd(), file.name.c_str()) != 0) {
          return fail("cannot take back the interrupted change: cannot put back \"" +
                      where_path(project, file.where, file.name) + "\": " + std::strerror(errno));
        }
      } else if (::unlinkat(dir.fd(), file.name.c_str(), 0) != 0 && errno != ENOENT) {
        return fail("cannot take back the interrupted change: cannot remove \"" +
                    where_path(project, file.where, file.name) + "\": " + std::strerror(errno));
      }
      seen[i].stands = STANDS::taken_back;
      observe("taken back " + file.name);
    }
  }
  for (const auto& [where, dir] : dirs) sync_dir(dir);
  if (::unlinkat(project.fd(), record.c_str(), 0) != 0 && errno != ENOENT) {
    return fail(std::string(decided ? "the interrupted change is complete" : "the interrupted change is taken back") +
                ", but its record cannot be removed: " + std::strerror(errno) + "; remove " + record_path +
                " and run again");
  }
  sync_dir(project);
  // What the record no longer names: the temporaries not put in place and the old files' second
  // names, each only as it was judged.
  for (size_t i = 0; i < journal.files.size(); ++i) {
    const KHD_JOURNAL::FILE& file = journal.files[i];
    const DIR_HANDLE& dir = dirs.at(file.where);
    if (seen[i].stands == STANDS::pending && still(dir, file.temp, seen[i].temp))
      ::unlinkat(dir.fd(), file.temp.c_str(), 0);
    if (!file.kept.empty() && seen[i].kept.what == FOUND::file && still(dir, file.kept, seen[i].kept))
      ::unlinkat(dir.fd(), file.kept.c_str(), 0);
  }
  observe(decided ? "completed" : "taken back");
  return true;
}

// ---- taking the revision ----

std::unique_ptr<KHD_REVISION_LOCK> khd_lock_revision(const DIR_HANDLE& project, const std::string& revision,
                                                     KHD_LOCK_MODE mode, std::chrono::milliseconds wait,
                                                     const KHD_REVISION_LOCK::WAIT_NOTICE& notice,
                                                     std::string* error, bool* busy) {
  std::string unused_error;
  bool unused_busy = false;
  if (error == nullptr) error = &unused_error;
  if (busy == nullptr) busy = &unused_busy;
  *busy = false;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  const auto left = [&] {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
  };
  const long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
  bool noticed = false;
  const KHD_REVISION_LOCK::WAIT_NOTICE once = [&](const std::string& text) {
    if (!noticed && notice) notice(text);
    noticed = true;
  };
  for (;;) {
    std::unique_ptr<KHD_REVISION_LOCK> lock =
        KHD_REVISION_LOCK::acquire(project, revision, mode, left(), once, error, busy);
    // A process that held the revision already dealt with its record when it took it.
    if (!lock || !lock->first()) return lock;
    const int there = record_there(project, revision, error);
    if (there < 0) return nullptr;
    if (there == 0) return lock;
    std::string why;
    if (!can_write_in(project, &why)) {
      *error = project.path_of(khd_journal_name(revision)) + ": a change of revision \"" + revision +
               "\" was interrupted, and this run cannot complete it or take it back: it cannot write in the "
               "project directory (" + why +
               "); nothing was changed. Run the program once on the revision as a user who can write there";
      return nullptr;
    }
    // A reader deals with the record holding the revision exclusively, then reads it shared.
    if (mode == KHD_LOCK_MODE::shared) {
      lock.reset();
      lock = KHD_REVISION_LOCK::acquire(project, revision, KHD_LOCK_MODE::exclusive, left(), once, error, busy);
      if (!lock) return nullptr;
    }
    bool under_way = false;
    if (khd_complete_commit(project, revision, error, &under_way)) {
      // The temporaries the record held are nobody's now; and the record, whatever it named, left
      // the lock file as it was.
      KHD_REVISION_LOCK::remove_stale_temp_files(project, revision);
      if (!lock->still_held(error)) return nullptr;
      if (mode == KHD_LOCK_MODE::exclusive) return lock;
      continue;  // shared again, and looked at again: another run may have changed it meanwhile
    }
    if (!under_way || std::chrono::steady_clock::now() >= deadline) {
      *busy = under_way;
      if (under_way && wait.count() > 0) *error += "; gave up after waiting " + std::to_string(seconds) + " s";
      return nullptr;
    }
    once(*error + "; waiting up to " + std::to_string(seconds) + " s for it");
    lock.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::unique_ptr<KHD_REVISION_LOCK> khd_lock_revision(const std::string& project_dir, const std::string& revision,
                                                     KHD_LOCK_MODE mode, std::chrono::milliseconds wait,
                                                     const KHD_REVISION_LOCK::WAIT_NOTICE& notice,
                                                     std::string* error, bool* busy) {
  DIR_HANDLE project;
  if (!open_directory(project_dir, &project)) project = DIR_HANDLE(-1, project_dir);
  // Files are named as before: the directory as the caller gave it.
  const DIR_HANDLE named(project.release(), project_dir);
  return khd_lock_revision(named, revision, mode, wait, notice, error, busy);
}

}  // namespace platform
