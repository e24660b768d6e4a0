// A change of several files of a revision as one: the commit record, the renames under it, and the
// completion or taking back of an interrupted change by the next run.
#include "platform/design/khd_commit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

#include "platform/base/dir_handle.h"
#include "platform/base/file_error.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/base/text_words.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_revision_lock.h"
#include "platform/design/khd_text.h"

namespace platform {

namespace {

constexpr std::string_view k_journal_word = "journal_format";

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

// The whole file open at `fd`, from its start.
bool read_whole(int fd, std::string* text, std::string* why) {
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    text->append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

void sync_dir(const DIR_HANDLE& dir) {
  (void)::fsync(dir.fd());  // a directory held without reading rights cannot be synced
}

}  // namespace

void khd_set_commit_observer(std::function<void(const std::string& step)> observer) {
  std::lock_guard lock(g_observer_mutex);
  g_observer = std::move(observer);
}

// ---- the record ----

std::string khd_journal_text(const KHD_JOURNAL& journal) {
  std::string text = std::string(k_journal_word) + " " + std::to_string(k_khd_journal_format_version) + "\n";
  text += "revision " + quote_word(journal.revision) + "\n";
  for (const KHD_JOURNAL::FILE& file : journal.files) {
    text += "file " + quote_word(file.where) + " " + quote_word(file.temp) + " " + quote_word(file.name) + " " +
            kind_word(file.kind);
    if (file.kind == KHD_COMMIT_KIND::ahead) text += " " + quote_word(file.kept);
    text += "\n";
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
  if (!reader.next(&words)) {
    if (reader.failed()) return failed();
    reader.fail_file("empty file: expected \"" + std::string(k_journal_word) + " " +
                     std::to_string(k_khd_journal_format_version) + "\"");
    return failed();
  }
  if (words[0].quoted || words[0].text != k_journal_word || words.size() != 2)
    return fail(words[0].column, "expected \"" + std::string(k_journal_word) + " <version>\" first");
  if (words[1].text != std::to_string(k_khd_journal_format_version)) {
    return fail(words[1].column, "unsupported version \"" + words[1].text + "\" (this build reads " +
                                     std::to_string(k_khd_journal_format_version) + ")");
  }
  KHD_JOURNAL journal;
  bool have_revision = false;
  bool have_end = false;
  bool decides = false;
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
      if (words.size() < 5)
        return fail(words[0].column, "expected \"file <directory> <temporary> <file> <kind>\"");
      KHD_JOURNAL::FILE file;
      file.where = words[1].text;
      file.temp = words[2].text;
      file.name = words[3].text;
      if (!is_below_project(file.where))
        return fail(words[1].column, "\"" + file.where + "\" is no directory below the project directory");
      if (!is_file_name(file.name)) return fail(words[3].column, "\"" + file.name + "\" is no file name");
      if (khd_temp_file_writer_of(file.temp, file.name) == 0)
        return fail(words[2].column, "\"" + file.temp + "\" is no temporary of \"" + file.name + "\"");
      const std::string& kind = words[4].text;
      const size_t expected = kind == "ahead" ? 6 : 5;
      if (kind == "created") {
        file.kind = KHD_COMMIT_KIND::created;
      } else if (kind == "ahead") {
        file.kind = KHD_COMMIT_KIND::ahead;
      } else if (kind == "decides") {
        file.kind = KHD_COMMIT_KIND::decides;
        decides = true;
      } else {
        return fail(words[4].column, "unknown kind \"" + kind + "\" (expected created, ahead or decides)");
      }
      if (words.size() != expected) {
        return fail(words[0].column, kind == "ahead"
                                         ? "an \"ahead\" file needs the second name of its old file (\"\": none)"
                                         : "\"" + kind + "\" takes no more words");
      }
      if (file.kind == KHD_COMMIT_KIND::ahead) {
        file.kept = words[5].text;
        if (!file.kept.empty() && (khd_temp_file_writer_of(file.kept, file.name) == 0 || file.kept == file.temp))
          return fail(words[5].column, "\"" + file.kept + "\" is no second name of \"" + file.name + "\"");
      }
      for (const KHD_JOURNAL::FILE& earlier : journal.files) {
        if (earlier.where == file.where && earlier.name == file.name)
          return fail(words[3].column, "\"" + file.name + "\" is given twice");
      }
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
  std::string kept;  // an "ahead" file's old file under a second name; "" when it had none
  KHD_COMMIT_KIND kind = KHD_COMMIT_KIND::decides;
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
  return add(dir, where, name, std::move(temp), kind, error);
}

bool KHD_COMMIT::take(const DIR_HANDLE& dir, const std::string& where, const std::string& name, std::string temp,
                      KHD_COMMIT_KIND kind, std::string* error) {
  return add(dir, where, name, std::move(temp), kind, error);
}

bool KHD_COMMIT::add(const DIR_HANDLE& dir, const std::string& where, const std::string& name, std::string temp,
                     KHD_COMMIT_KIND kind, std::string* error) {
  FILE file;
  file.dir = &dir;
  file.where = where;
  file.name = name;
  file.temp = std::move(temp);
  file.kind = kind;
  // Kept in the list from here on, so that a refusal below removes the temporary too.
  m_files.push_back(file);
  const std::string path = dir.path_of(name);
  if (!is_below_project(where) || !is_file_name(name) || khd_temp_file_writer_of(m_files.back().temp, name) == 0) {
    *error = path + ": cannot be part of a change of revision \"" + m_revision + "\"";
    return false;
  }
  if (kind == KHD_COMMIT_KIND::ahead && exists_at(dir, name)) {
    int err = 0;
    if (!link_second_name(dir, name, &m_files.back().kept, &err)) {
      *error = "cannot write \"" + path + "\": cannot keep the old file under a second name: " + std::strerror(err);
      return false;
    }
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
    journal.files.push_back({file.where, file.temp, file.name, file.kind, file.kept});
  }
  if (!decides) {
    *error = record_path + ": a change of revision \"" + m_revision + "\" needs a file that decides it";
    abandon();
    return false;
  }

  // 1. The record, whole and synced under a name of its own, locked, then linked to its name: the
  // link fails when a record is there.
  std::string record_temp;
  {
    ATOMIC_FILE_WRITER writer;
    if (!writer.open(m_project, record, error)) {
      abandon();
      return false;
    }
    writer.write(khd_journal_text(journal));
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
    std::string why;
    bool under_way = false;
    const int other = ::openat(m_project.fd(), record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    under_way = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (other >= 0) ::close(other);
    *error = record_path + ": " +
             (under_way ? "another run is committing a change of revision \"" + m_revision +
                              "\" while this run holds its lock, so a lock file was removed or replaced meanwhile"
                        : "a change of revision \"" + m_revision +
                              "\" that another run began is not complete; the next run that locks the "
                              "revision completes it") +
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
        *error += "; the change is complete in " + record_path + ", and the next run that locks revision \"" +
                  m_revision + "\" puts the rest in place";
        return false;
      }
      // Nothing decided: what is in place goes back, then the record goes.
      for (size_t j = i; j-- > 0;) {
        FILE& done = m_files[j];
        const int at = done.dir->fd();
        if (done.kind == KHD_COMMIT_KIND::created || done.kept.empty()) {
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

bool khd_complete_commit(const DIR_HANDLE& project, const std::string& revision, std::string* error,
                         bool* under_way) {
  if (under_way != nullptr) *under_way = false;
  const std::string record = khd_journal_name(revision);
  const std::string record_path = project.path_of(record);
  if (!project.is_open() || !exists_at(project, record)) return true;
  const int fd = ::openat(project.fd(), record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  const auto fail = [&](const std::string& why) {
    if (fd >= 0) ::close(fd);
    *error = record_path + ": " + why;
    return false;
  };
  if (fd < 0) {
    if (errno == ENOENT) return true;  // its writer has just removed it
    return fail(std::string("cannot open the record of an interrupted change: ") +
                (errno == ELOOP ? "it is a symbolic link" : std::strerror(errno)));
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      if (under_way != nullptr) *under_way = true;
      return fail("another run is committing a change of revision \"" + revision +
                  "\" while this run holds its lock: a lock file was removed or replaced meanwhile");
    }
    return fail(std::string("cannot lock the record: ") + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (st.st_nlink == 0) {
    ::close(fd);  // its writer removed it before it let go
    return true;
  }
  if (!S_ISREG(st.st_mode)) return fail("the record of an interrupted change is not a regular file");
  std::string text;
  std::string why;
  if (!read_whole(fd, &text, &why)) return fail("cannot read the record of an interrupted change: " + why);
  KHD_JOURNAL journal;
  if (!khd_parse_journal_text(text, record_path, &journal, &why)) {
    return fail("the record of an interrupted change cannot be read, and the revision cannot be used until "
                "it is dealt with: " + why);
  }
  if (journal.revision != revision) {
    return fail("the record is of revision \"" + journal.revision + "\", not \"" + revision + "\"");
  }
  std::map<std::string, DIR_HANDLE> dirs;
  for (const KHD_JOURNAL::FILE& file : journal.files) {
    if (!open_where(project, file.where, &dirs, &why))
      return fail("cannot complete the interrupted change: " + why);
  }
  // The change happened once a deciding file is in place: its temporary is gone.
  bool decided = false;
  for (const KHD_JOURNAL::FILE& file : journal.files) {
    decided = decided || (file.kind == KHD_COMMIT_KIND::decides && !exists_at(dirs.at(file.where), file.temp));
  }
  const auto remove_record = [&] {
    if (::unlinkat(project.fd(), record.c_str(), 0) != 0 && errno != ENOENT) {
      return fail(std::string("cannot remove the record of a completed change: ") + std::strerror(errno));
    }
    sync_dir(project);
    return true;
  };
  if (decided) {
    for (const KHD_JOURNAL::FILE& file : journal.files) {
      const DIR_HANDLE& dir = dirs.at(file.where);
      if (!exists_at(dir, file.temp)) continue;
      if (::renameat(dir.fd(), file.temp.c_str(), dir.fd(), file.name.c_str()) != 0) {
        return fail("cannot complete the interrupted change: cannot replace \"" +
                    where_path(project, file.where, file.name) + "\": " + std::strerror(errno));
      }
      observe("renamed " + file.name);
    }
    for (const auto& [where, dir] : dirs) sync_dir(dir);
    if (!remove_record()) return false;
    for (const KHD_JOURNAL::FILE& file : journal.files) {
      if (!file.kept.empty()) ::unlinkat(dirs.at(file.where).fd(), file.kept.c_str(), 0);
    }
    observe("completed");
  } else {
    for (size_t i = journal.files.size(); i-- > 0;) {
      const KHD_JOURNAL::FILE& file = journal.files[i];
      const DIR_HANDLE& dir = dirs.at(file.where);
      if (file.kind == KHD_COMMIT_KIND::decides || exists_at(dir, file.temp)) continue;  // not in place
      if (file.kind == KHD_COMMIT_KIND::ahead && !file.kept.empty()) {
        if (exists_at(dir, file.kept) && ::renameat(dir.fd(), file.kept.c_str(), dir.fd(), file.name.c_str()) != 0) {
          return fail("cannot take back the interrupted change: cannot put back \"" +
                      where_path(project, file.where, file.name) + "\": " + std::strerror(errno));
        }
      } else if (::unlinkat(dir.fd(), file.name.c_str(), 0) != 0 && errno != ENOENT) {
        return fail("cannot take back the interrupted change: cannot remove \"" +
                    where_path(project, file.where, file.name) + "\": " + std::strerror(errno));
      }
      observe("taken back " + file.name);
    }
    for (const auto& [where, dir] : dirs) sync_dir(dir);
    if (!remove_record()) return false;
    for (const KHD_JOURNAL::FILE& file : journal.files) {
      const DIR_HANDLE& dir = dirs.at(file.where);
      ::unlinkat(dir.fd(), file.temp.c_str(), 0);
      if (!file.kept.empty()) ::unlinkat(dir.fd(), file.kept.c_str(), 0);
    }
    observe("taken back");
  }
  ::close(fd);
  return true;
}

}  // namespace platform
