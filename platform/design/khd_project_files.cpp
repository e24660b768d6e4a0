// Reading and writing the project file, the snapshot list and the version index.
#include "platform/design/khd_project_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>

#include "platform/base/dir_handle.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/design/khd_revision_lock.h"
#include "platform/design/khd_text.h"

namespace platform {

namespace {

constexpr std::string_view k_kpf_word = "kpf_format";
constexpr std::string_view k_list_word = "snapshots_format";
constexpr std::string_view k_info_word = "db_info_format";
constexpr int k_version_index = 1;

// The first record must be "<word> <version>" with a version this build reads.
bool read_format_line(KHD_LINE_READER& reader, std::string_view word, int version) {
  std::vector<TEXT_WORD> words;
  if (!reader.next(&words)) {
    if (reader.failed()) return false;
    return reader.fail_file("empty file: expected \"" + std::string(word) + " " + std::to_string(version) +
                            "\"");
  }
  if (words[0].text != word || words[0].quoted) {
    return reader.fail(words[0].column,
                       "expected \"" + std::string(word) + "\" first, found \"" + words[0].text + "\"");
  }
  if (words.size() != 2)
    return reader.fail(words[0].column, "expected \"" + std::string(word) + " <version>\"");
  uint64_t found = 0;
  if (!khd_parse_count(words[1].text, std::numeric_limits<int>::max(), &found)) {
    return reader.fail(words[1].column, "bad version \"" + words[1].text + "\"");
  }
  if (found != static_cast<uint64_t>(version)) {
    return reader.fail(words[1].column, "unsupported version " + std::to_string(found) +
                                            " (this build reads " + std::to_string(version) + ")");
  }
  return true;
}

bool expect_one_value(KHD_LINE_READER& reader, const std::vector<TEXT_WORD>& words) {
  if (words.size() == 2) return true;
  const size_t column = words.size() > 2 ? words[2].column : words[0].column;
  return reader.fail(column, "\"" + words[0].text + "\" takes exactly one value");
}

bool finish(KHD_LINE_READER& reader, std::string* error) {
  if (reader.failed()) {
    *error = reader.error();
    return false;
  }
  return true;
}

std::string db_dir(const std::string& project_dir) { return platform::khd_db_dir_path(project_dir); }

}  // namespace

bool khd_is_valid_design_name(std::string_view name) {
  return khd_design_name_problem(name).empty();
}

std::string khd_design_name_problem(std::string_view name) {
  if (name.empty()) return "it is empty";
  if (name == "." || name == "..") return "it is \"" + std::string(name) + "\"";
  for (const char c : name) {
    if (c == '/' || c == '\\') return std::string("it holds '") + c + "'";
  }
  const std::string control = control_character_text(name);
  return control.empty() ? control : "it holds " + control;
}

std::string khd_design_name_refusal(std::string_view name, std::string_view what) {
  return "\"" + control_characters_escaped(name) + "\" is not a valid " + std::string(what) +
         " name: " + khd_design_name_problem(name);
}

std::string khd_project_name_of_dir(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path resolved = fs::absolute(fs::path(dir), ec);
  if (ec) resolved = fs::path(dir);
  resolved = resolved.lexically_normal();
  if (!resolved.has_filename()) resolved = resolved.parent_path();
  return resolved.filename().string();
}

std::string kpf_project_file_path(const std::string& project_dir, const std::string& project) {
  return (std::filesystem::path(project_dir) / khd_project_file_name(project)).string();
}
std::string khd_settings_file_path(const std::string& project_dir, const std::string& revision) {
  return (std::filesystem::path(project_dir) / khd_settings_file_name(revision)).string();
}
std::string khd_db_dir_path(const std::string& project_dir) {
  return (std::filesystem::path(project_dir) / "db").string();
}

std::string khd_snapshot_list_path(const std::string& project_dir, const std::string& revision) {
  return (std::filesystem::path(db_dir(project_dir)) / khd_snapshot_list_name(revision)).string();
}
std::string khd_db_info_path(const std::string& project_dir, const std::string& revision) {
  return (std::filesystem::path(db_dir(project_dir)) / khd_db_info_name(revision)).string();
}
std::string khd_snapshot_path(const std::string& project_dir, const std::string& revision, uint64_t id) {
  return (std::filesystem::path(db_dir(project_dir)) / khd_snapshot_name(revision, id)).string();
}

// ---- directories ----

KHD_PROJECT_DIR khd_open_project(const std::string& path, std::string* error) {
  DIR_HANDLE dir;
  std::string why;
  if (!open_directory(path, &dir, &why)) {
    if (error != nullptr) *error = (path.empty() ? std::string(".") : path) + ": cannot open the project directory: " + why;
    return std::make_shared<const DIR_HANDLE>(-1, path);
  }
  // A ".." after a link is the system's: the parent of where the link leads. Messages then name the
  // directory that was opened, as the system names it, since a lexical reading of `path` could name
  // another one.
  bool climbs = false;
  for (const std::filesystem::path& part : std::filesystem::path(path)) climbs = climbs || part == "..";
  if (climbs) {
    char resolved[4096];
    const std::string proc = "/proc/self/fd/" + std::to_string(dir.fd());
    const ssize_t n = ::readlink(proc.c_str(), resolved, sizeof resolved);
    if (n > 0 && static_cast<size_t>(n) < sizeof resolved && resolved[0] == '/')
      dir = DIR_HANDLE(dir.release(), std::string(resolved, static_cast<size_t>(n)));
  }
  return std::make_shared<const DIR_HANDLE>(std::move(dir));
}

std::string khd_project_name_of(const DIR_HANDLE& project) {
  return khd_project_name_of_dir(project.path().empty() ? std::string(".") : project.path());
}

namespace {

// A second descriptor of an open directory (closed when `dir` is), for a walk that replaces it.
DIR_HANDLE duplicate(const DIR_HANDLE& dir) {
  return DIR_HANDLE(dir.is_open() ? ::fcntl(dir.fd(), F_DUPFD_CLOEXEC, 0) : -1, dir.path());
}

// Opens the directory `name` in `at` following a link, as a directory outside the project is
// taken; -1 with errno.
int open_followed_dir(const DIR_HANDLE& at, const std::string& name) {
  const int flags = O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
  const int fd = ::openat(at.fd(), name.c_str(), O_RDONLY | flags);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::openat(at.fd(), name.c_str(), O_PATH | flags);
}

// Whether the directory `dir` is the project directory or one below it, by identity: the walk up
// its ".." entries meets the project directory before the top. A directory reached by a name that
// does not start with the project's (a link of the user's to it or to one of its directories, or a
// path from above) is the project's all the same.
bool in_project_tree(const DIR_HANDLE& project, const DIR_HANDLE& dir) {
  struct stat own {};
  if (!project.is_open() || !dir.is_open() || ::fstat(project.fd(), &own) != 0) return false;
  DIR_HANDLE here = duplicate(dir);
  // Deeper than any path the system resolves (PATH_MAX allows 2048 levels): a bound, not a limit.
  for (int level = 0; here.is_open() && level < 4096; ++level) {
    struct stat st {};
    if (::fstat(here.fd(), &st) != 0) return false;
    if (st.st_dev == own.st_dev && st.st_ino == own.st_ino) return true;
    DIR_HANDLE up(::openat(here.fd(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC), "");
    struct stat above {};
    if (!up.is_open() || ::fstat(up.fd(), &above) != 0) return false;
    if (above.st_dev == st.st_dev && above.st_ino == st.st_ino) return false;  // the top
    here = std::move(up);
  }
  return false;
}

// The walk of khd_open_project_dir from `start` (the project directory, or with `start_outside` a
// directory outside it by name: "/" or the working directory, for a path a user gives), naming the
// directory `shown` in messages and in the handle and the directories on the way from `start_name`.
// A directory of the walk that is the project or below it, by identity, is the project's: a link
// in it is refused, however the walk came there; elsewhere links are the user's and followed.
bool walk_dirs(const DIR_HANDLE& project, const DIR_HANDLE& start, bool start_outside, const std::string& start_name,
               const std::string& below, bool make, DIR_HANDLE* out, bool* made, std::string* error,
               const std::string& shown) {
  namespace fs = std::filesystem;
  if (made != nullptr) *made = false;
  out->close();
  const auto refuse = [&](const std::string& why) {
    out->close();
    if (error != nullptr) *error = why;
    return false;
  };
  const auto cannot = [&](const std::string& why) {
    return refuse((shown.empty() ? std::string(".") : shown) + ": cannot " + (make ? "make" : "open") +
                  " the directory: " + why);
  };
  if (!start.is_open()) {
    if (make) return cannot(std::strerror(ENOENT));
    *out = DIR_HANDLE(-1, shown);  // no project directory: nothing to read
    return true;
  }
  // The directories from the start down, each opened relative to the one above it; a ".." inside
  // the project goes back one. Once a ".." leads above the project the walk is outside it, until it
  // comes to a directory of the project again.
  std::vector<DIR_HANDLE> walk;
  walk.push_back(duplicate(start));
  if (!walk.back().is_open()) return cannot(std::strerror(errno));
  std::vector<fs::path> named{fs::path(start_name)};
  bool outside = start_outside;
  for (const fs::path& part_path : fs::path(below)) {
    const std::string part = part_path.string();
    if (part.empty() || part == ".") continue;  // a trailing or doubled separator
    if (outside && part != ".." && in_project_tree(project, walk.back())) outside = false;
    // (From outside, a ".." is the system's: the parent of where a link led, not the name before it.)
    if (part == ".." && !outside && !start_outside && walk.size() > 1) {
      walk.pop_back();
      named.pop_back();
      continue;
    }
    const fs::path here = named.back() / part_path;
    const DIR_HANDLE& at = walk.back();
    DIR_HANDLE next;
    std::string why;
    bool made_here = false;
    if (part == ".." || outside) {
      // Outside the project: the user's own directories, links and all.
      outside = true;
      int fd = open_followed_dir(at, part);
      if (fd < 0 && errno == ENOENT && make) {
        if (::mkdirat(at.fd(), part.c_str(), 0777) != 0 && errno != EEXIST) return cannot(std::strerror(errno));
        made_here = true;
        fd = open_followed_dir(at, part);
      }
      if (fd < 0) {
        if (errno == ENOENT && !make) {
          *out = DIR_HANDLE(-1, shown);  // nothing there: nothing to read
          return true;
        }
        return cannot(std::strerror(errno));
      }
      next = DIR_HANDLE(fd, here.string());
    } else {
      bool missing = false;
      if (!open_directory_at(at, part, &next, &why, &missing)) {
        if (why == k_file_is_link) return refuse(here.string() + ": " + k_file_is_link);
        if (!missing) return cannot(why);
        if (!make) {
          *out = DIR_HANDLE(-1, shown);  // nothing there: nothing to read
          return true;
        }
        if (::mkdirat(at.fd(), part.c_str(), 0777) != 0 && errno != EEXIST) return cannot(std::strerror(errno));
        if (!open_directory_at(at, part, &next, &why))
          return why == k_file_is_link ? refuse(here.string() + ": " + k_file_is_link) : cannot(why);
        made_here = true;
      }
    }
    // *made tells of the last directory alone.
    if (made != nullptr) *made = made_here;
    walk.push_back(std::move(next));
    named.push_back(here);
  }
  *out = DIR_HANDLE(walk.back().release(), shown);
  return true;
}

}  // namespace

bool khd_open_project_dir(const DIR_HANDLE& project, const std::string& below, bool make, DIR_HANDLE* out,
                          bool* made, std::string* error) {
  return walk_dirs(project, project, false, project.path(), below, make, out, made, error,
                   below.empty() || below == "." ? project.path() : project.path_of(below));
}

bool khd_open_db_dir(const DIR_HANDLE& project, bool make, DIR_HANDLE* out, bool* made, std::string* error) {
  return khd_open_project_dir(project, "db", make, out, made, error);
}

bool khd_path_in_project(const DIR_HANDLE& project, const std::string& path, std::string* inside) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto absolute = [&](const std::string& text) {
    fs::path full = fs::absolute(fs::path(text.empty() ? "." : text), ec);
    return (ec ? fs::path(text) : full).lexically_normal();
  };
  const fs::path relative = absolute(path).lexically_relative(absolute(project.path()));
  if (relative.empty() || *relative.begin() == "..") return false;
  if (inside != nullptr) *inside = relative.string();
  return true;
}

bool khd_open_file_dir(const DIR_HANDLE& project, const std::string& path, bool make, DIR_HANDLE* dir,
                       std::string* name, std::string* error) {
  namespace fs = std::filesystem;
  const fs::path file(path);
  *name = file.filename().string();
  const std::string parent = file.has_parent_path() ? file.parent_path().string() : std::string();
  std::string inside;
  if (khd_path_in_project(project, parent, &inside)) {
    if (!khd_open_project_dir(project, inside, make, dir, nullptr, error)) return false;
  } else {
    // Outside the project by name: the user's own directories, links and all, unless the walk comes
    // to the project by another name (a link to it, a path from above): a link in it is refused.
    const bool absolute = file.is_absolute();
    DIR_HANDLE start;
    std::string why;
    if (!open_directory(absolute ? "/" : ".", &start, &why)) {
      if (error != nullptr) *error = (parent.empty() ? std::string(".") : parent) + ": cannot open the directory: " + why;
      return false;
    }
    const fs::path rest = fs::path(parent).relative_path();
    if (!walk_dirs(project, start, true, absolute ? "/" : "", rest.string(), make, dir, nullptr, error, parent))
      return false;
  }
  *dir = DIR_HANDLE(dir->release(), parent);
  return true;
}

int khd_open_project_file(const DIR_HANDLE& project, const std::string& path, std::string* reason) {
  DIR_HANDLE dir;
  std::string name;
  if (!khd_open_file_dir(project, path, false, &dir, &name, reason)) return -1;
  return open_regular_file_at(dir, name, O_RDONLY, reason);
}

bool khd_read_project_file(const DIR_HANDLE& project, const std::string& path, std::string* text,
                           std::string* reason) {
  DIR_HANDLE dir;
  std::string name;
  return khd_open_file_dir(project, path, false, &dir, &name, reason) && read_file_text_at(dir, name, text, reason);
}

bool khd_open_project_dir(const std::string& project_dir, const std::string& dir, bool make, DIR_HANDLE* out,
                          bool* made, std::string* error) {
  namespace fs = std::filesystem;
  if (made != nullptr) *made = false;
  out->close();
  std::error_code ec;
  const auto absolute = [&](const std::string& path) {
    fs::path full = fs::absolute(fs::path(path), ec);
    return (ec ? fs::path(path) : full).lexically_normal();
  };
  const fs::path root = absolute(project_dir);
  const fs::path target = absolute(dir);
  const fs::path inside = target.lexically_relative(root);
  const auto cannot = [&](const std::string& why) {
    out->close();
    if (error != nullptr) *error = dir + ": cannot " + (make ? "make" : "open") + " the directory: " + why;
    return false;
  };
  std::string why;
  if (inside.empty() || *inside.begin() == "..") {
    // Outside the project: the user's own directory, links and all.
    if (make) {
      const bool new_dir = fs::create_directories(target, ec);
      if (ec) return cannot(ec.message());
      if (made != nullptr) *made = new_dir;
    }
    if (open_directory(dir, out, &why)) return true;
    if (make || fs::exists(fs::symlink_status(target, ec))) return cannot(why);
    *out = DIR_HANDLE(-1, dir);  // nothing there: nothing to read
    return true;
  }
  // The project directory is opened as it is named (it may be a link, the user's own, as above the
  // project), and the directories below it are walked from its handle. Links below it are named by
  // the absolute path, messages about the directory by its name as the caller gave it.
  DIR_HANDLE project;
  if (!open_directory(project_dir, &project, &why)) return cannot(why);
  const DIR_HANDLE named(project.release(), root.string());
  return walk_dirs(named, named, false, named.path(), inside.string(), make, out, made, error, dir);
}

bool khd_make_project_dir(const std::string& project_dir, const std::string& dir, bool* made,
                          std::string* error) {
  DIR_HANDLE handle;
  return khd_open_project_dir(project_dir, dir, true, &handle, made, error);
}

bool khd_open_db_dir(const std::string& project_dir, bool make, DIR_HANDLE* out, bool* made,
                     std::string* error) {
  return khd_open_project_dir(project_dir, khd_db_dir_path(project_dir), make, out, made, error);
}

// ---- outputs the user names ----

namespace {

// The absolute path `path` resolves to: "." and ".." and the links of its existing part followed,
// and a last link followed also when what it names does not exist yet (a writer that opens the
// link creates that file). A loop of links or an unreadable link stops the walk where it is.
std::filesystem::path resolved_path(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path resolved = fs::absolute(fs::path(path), ec);
  if (ec) resolved = fs::path(path);
  constexpr int k_max_links = 40;  // as the system's own limit on links in one lookup
  for (int hop = 0; hop < k_max_links; ++hop) {
    fs::path canonical = fs::weakly_canonical(resolved, ec);
    if (ec) return resolved.lexically_normal();
    resolved = canonical;
    if (!fs::is_symlink(fs::symlink_status(resolved, ec))) return resolved;
    const fs::path link = fs::read_symlink(resolved, ec);
    if (ec) return resolved;
    resolved = resolved.parent_path() / link;  // an absolute link replaces the directory
  }
  return resolved;
}

// The revisions that the project files (<name>.kpf) in the project directory list, each once, and
// `revision`; a project file that does not read lists none.
std::vector<std::string> project_revisions(const DIR_HANDLE& project, const std::string& revision) {
  std::vector<std::string> revisions;
  std::set<std::string> seen;
  const auto add = [&](const std::string& name) {
    if (!name.empty() && seen.insert(name).second) revisions.push_back(name);
  };
  add(revision);
  for (const KPF_PROJECT_FILE& listed : kpf_read_project_files(project))
    for (const std::string& listed_revision : listed.revisions) add(listed_revision);
  return revisions;
}

// Where a directory lies in the project, by identity.
enum class DIR_PLACE { project, db, exports, elsewhere };

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The directory `name` of the project itself (never a link); false when there is none.
bool project_subdir(const DIR_HANDLE& project, const char* name, struct stat* st) {
  return ::fstatat(project.fd(), name, st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st->st_mode);
}

// The place of the open directory `dir`: the project directory, its db/ or a directory below it, its
// export/, or none of them, found by identity, whatever name led to it.
DIR_PLACE place_of_dir(const DIR_HANDLE& project, const DIR_HANDLE& dir) {
  struct stat own {};
  struct stat here {};
  if (!project.is_open() || !dir.is_open() || ::fstat(project.fd(), &own) != 0 ||
      ::fstat(dir.fd(), &here) != 0)
    return DIR_PLACE::elsewhere;
  if (same_file(here, own)) return DIR_PLACE::project;
  struct stat exports {};
  if (project_subdir(project, "export", &exports) && same_file(here, exports)) return DIR_PLACE::exports;
  struct stat db {};
  if (!project_subdir(project, "db", &db)) return DIR_PLACE::elsewhere;
  // db/ or a directory below it: the walk up meets db/ before the project directory or the top.
  DIR_HANDLE at = duplicate(dir);
  for (int level = 0; at.is_open() && level < 4096; ++level) {
    struct stat st {};
    if (::fstat(at.fd(), &st) != 0 || same_file(st, own)) return DIR_PLACE::elsewhere;
    if (same_file(st, db)) return DIR_PLACE::db;
    DIR_HANDLE up(::openat(at.fd(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC), "");
    struct stat above {};
    if (!up.is_open() || ::fstat(up.fd(), &above) != 0 || same_file(above, st)) return DIR_PLACE::elsewhere;
    at = std::move(up);
  }
  return DIR_PLACE::elsewhere;
}

// Refuses an output: *error names `target`, what it is, and the file by its path when that differs.
bool refuse_output(const std::string& target, const std::string& what, const std::string& file,
                   std::string* error) {
  *error = "\"" + target + "\" is " + what + (file == target ? "" : " (" + file + ")") +
           ": the project's own files are never written over; name another file";
  return false;
}

// Whether `file` (as the list answers for a name) may be written as the output for `kind` of
// `revision`: a file of no kind, or that very file. With no revision known (a project that does not
// read, which the run reports as it opens it), the file of that kind of any revision.
bool output_may_be(const KHD_RUN_FILE& file, const std::string& file_revision, KHD_RUN_FILE_KIND kind,
                   const std::string& revision) {
  if (!file.is_run_file()) return true;
  return file.kind == kind && !file.temporary() &&
         (!khd_run_file_is_revisions(kind) || revision.empty() || file_revision == revision);
}

// The check by path (khd_check_output): "." and "..", links followed, db/ however it is named.
bool check_output_path(const std::string& project_dir, const std::string& target,
                       const std::vector<std::string>& revisions, KHD_RUN_FILE_KIND kind,
                       const std::string& revision, std::string* error) {
  namespace fs = std::filesystem;
  const fs::path output = resolved_path(target);
  const auto refuse = [&](const std::string& what, const fs::path& file) {
    return refuse_output(target, what, file.string(), error);
  };
  const fs::path db = resolved_path(khd_db_dir_path(project_dir));
  const fs::path inside = output.lexically_relative(db);
  if (inside == ".") return refuse("the project database directory", db);
  if (!inside.empty() && *inside.begin() != "..") return refuse("in the project database directory", db);
  const fs::path exports = resolved_path(project_dir) / khd_place_dir(KHD_PROJECT_PLACE::exports);
  if (output == exports) return refuse("the project's export directory", exports);
  KHD_PROJECT_PLACE place{};
  const fs::path dir = output.parent_path().lexically_relative(resolved_path(project_dir));
  if (dir.empty() || !khd_place_of_dir(dir.string(), &place)) return true;
  std::string file_revision;
  const KHD_RUN_FILE file = khd_project_file_of(place, output.filename().string(), revisions, &file_revision);
  if (output_may_be(file, file_revision, kind, revision)) return true;
  return refuse(khd_run_file_text(file, file_revision), output);
}

// The check by handle (khd_check_output): the directory the writer writes in, by identity, and an
// existing target's other names (hard links).
bool check_output_at(const DIR_HANDLE& project, const DIR_HANDLE& dir, const std::string& name,
                     const std::string& target, const std::vector<std::string>& revisions,
                     KHD_RUN_FILE_KIND kind, const std::string& revision, std::string* error) {
  const DIR_PLACE where = place_of_dir(project, dir);
  const std::string db_path = project.path_of("db");
  if (where == DIR_PLACE::db)
    return refuse_output(target, "in the project database directory", db_path, error);
  if (where == DIR_PLACE::project && name == "db")
    return refuse_output(target, "the project database directory", db_path, error);
  // A file in place of export/ would fail every export after it.
  if (where == DIR_PLACE::project && name == khd_place_dir(KHD_PROJECT_PLACE::exports))
    return refuse_output(target, "the project's export directory", project.path_of(name), error);
  if (where == DIR_PLACE::project || where == DIR_PLACE::exports) {
    const KHD_PROJECT_PLACE place =
        where == DIR_PLACE::project ? KHD_PROJECT_PLACE::project : KHD_PROJECT_PLACE::exports;
    std::string file_revision;
    const KHD_RUN_FILE file = khd_project_file_of(place, name, revisions, &file_revision);
    if (!output_may_be(file, file_revision, kind, revision)) {
      const std::string below = place == KHD_PROJECT_PLACE::project ? name : "export/" + name;
      return refuse_output(target, khd_run_file_text(file, file_revision), project.path_of(below), error);
    }
  }
  // A file of one name is only itself; one of several may be one of the run's files by another name.
  struct stat st {};
  if (!dir.is_open() || ::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode) || st.st_nlink < 2)
    return true;
  for (const KHD_PROJECT_PLACE place :
       {KHD_PROJECT_PLACE::project, KHD_PROJECT_PLACE::db, KHD_PROJECT_PLACE::exports}) {
    const std::string below(khd_place_dir(place));
    DIR_HANDLE in;
    if (place == KHD_PROJECT_PLACE::project) {
      in = duplicate(project);
    } else if (!open_directory_at(project, below, &in)) {
      continue;
    }
    std::vector<std::string> names;
    if (!in.is_open() || !list_directory(in, &names)) continue;
    for (const std::string& other : names) {
      std::string file_revision;
      const KHD_RUN_FILE file = khd_project_file_of(place, other, revisions, &file_revision);
      // Everything in db/ is the database's.
      if (place != KHD_PROJECT_PLACE::db && output_may_be(file, file_revision, kind, revision)) continue;
      struct stat found {};
      if (::fstatat(in.fd(), other.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 || !same_file(found, st))
        continue;
      const std::string path =
          project.path_of(place == KHD_PROJECT_PLACE::project ? other : below + "/" + other);
      return place == KHD_PROJECT_PLACE::db
                 ? refuse_output(target, "in the project database directory", path, error)
                 : refuse_output(target, khd_run_file_text(file, file_revision), path, error);
    }
  }
  return true;
}

}  // namespace

bool khd_check_output(const DIR_HANDLE& project, const std::string& target, KHD_RUN_FILE_KIND kind,
                      const std::string& revision, std::string* error) {
  const std::vector<std::string> revisions = project_revisions(project, revision);
  const std::string project_dir = project.path().empty() ? std::string(".") : project.path();
  if (!check_output_path(project_dir, target, revisions, kind, revision, error)) return false;
  DIR_HANDLE dir;
  std::string name;
  std::string why;
  // A directory that cannot be opened is the writer's to report; a link below the project is refused.
  if (!khd_open_file_dir(project, target, false, &dir, &name, &why)) {
    if (why.find(k_file_is_link) == std::string::npos) return true;
    *error = why;
    return false;
  }
  return check_output_at(project, dir, name, target, revisions, kind, revision, error);
}

// ---- project file ----

bool kpf_parse_project_text(std::string_view text, const std::string& file_name, KPF_PROJECT_FILE* out,
                            std::string* error) {
  KHD_LINE_READER reader(text, file_name);
  if (!read_format_line(reader, k_kpf_word, k_kpf_format_version)) return finish(reader, error);
  KPF_PROJECT_FILE project;
  bool have_project = false;
  bool have_default = false;
  size_t default_line = 0, default_column = 0;
  std::set<std::string> seen;
  std::vector<TEXT_WORD> words;
  while (reader.next(&words)) {
    const std::string& key = words[0].text;
    if (key == "project" || key == "revision" || key == "default_revision") {
      if (!expect_one_value(reader, words)) break;
      const std::string& value = words[1].text;
      if (!khd_is_valid_design_name(value)) {
        reader.fail(words[1].column, khd_design_name_refusal(value, key));
        break;
      }
      if (key == "project") {
        if (have_project) {
          reader.fail(words[0].column, "a second \"project\" line");
          break;
        }
        project.project = value;
        have_project = true;
      } else if (key == "revision") {
        if (!seen.insert(value).second) {
          reader.fail(words[1].column, "revision \"" + value + "\" is listed twice");
          break;
        }
        project.revisions.push_back(value);
      } else {
        if (have_default) {
          reader.fail(words[0].column, "a second \"default_revision\" line");
          break;
        }
        project.default_revision = value;
        have_default = true;
        default_line = reader.line();
        default_column = words[1].column;
      }
    } else {
      reader.fail(words[0].column, "unknown keyword \"" + key + "\"");
      break;
    }
  }
  if (!finish(reader, error)) return false;
  if (!have_project) {
    *error = file_error_text(file_name, 0, 0, "no \"project\" line");
    return false;
  }
  if (project.revisions.empty()) {
    *error = file_error_text(file_name, 0, 0, "no \"revision\" line");
    return false;
  }
  if (!have_default) {
    project.default_revision = project.revisions.front();
  } else if (!seen.count(project.default_revision)) {
    *error =
        file_error_text(file_name, default_line, default_column,
                  "default revision \"" + project.default_revision + "\" is not a revision of the project");
    return false;
  }
  *out = std::move(project);
  return true;
}

bool kpf_read_project_file(const std::string& path, KPF_PROJECT_FILE* out, std::string* error) {
  std::string text;
  if (!khd_read_whole_file(path, &text, error)) return false;
  return kpf_parse_project_text(text, path, out, error);
}

bool kpf_read_project_file(const DIR_HANDLE& project, const std::string& name, KPF_PROJECT_FILE* out,
                           std::string* error) {
  std::string text;
  if (!khd_read_whole_file(project, name, &text, error)) return false;
  return kpf_parse_project_text(text, project.path_of(name), out, error);
}

std::vector<KPF_PROJECT_FILE> kpf_read_project_files(const DIR_HANDLE& dir) {
  std::vector<KPF_PROJECT_FILE> projects;
  std::vector<std::string> names;
  if (!dir.is_open() || !list_directory(dir, &names)) return projects;
  for (const std::string& name : names) {
    const KHD_RUN_FILE file = khd_revision_file_of(KHD_PROJECT_PLACE::project, name, {});
    if (file.kind != KHD_RUN_FILE_KIND::project_file || file.temporary()) continue;
    KPF_PROJECT_FILE project;
    std::string unread;
    if (kpf_read_project_file(dir, name, &project, &unread)) projects.push_back(std::move(project));
  }
  return projects;
}

bool kpf_project_text(const KPF_PROJECT_FILE& project, std::string* text, std::string* error) {
  text->clear();
  if (!khd_is_valid_design_name(project.project)) {
    *error = khd_design_name_refusal(project.project, "project");
    return false;
  }
  if (project.revisions.empty()) {
    *error = "project \"" + project.project + "\" has no revision";
    return false;
  }
  std::set<std::string> seen;
  for (const std::string& revision : project.revisions) {
    if (!khd_is_valid_design_name(revision)) {
      *error = khd_design_name_refusal(revision, "revision");
      return false;
    }
    if (!seen.insert(revision).second) {
      *error = "revision \"" + revision + "\" is listed twice";
      return false;
    }
  }
  const std::string& fallback =
      project.default_revision.empty() ? project.revisions.front() : project.default_revision;
  if (!seen.count(fallback)) {
    *error = "default revision \"" + fallback + "\" is not a revision of the project";
    return false;
  }
  std::string out = "# project file\n";
  out += std::string(k_kpf_word) + " " + std::to_string(k_kpf_format_version) + "\n";
  out += "project " + quote_word(project.project) + "\n";
  for (const std::string& revision : project.revisions) out += "revision " + quote_word(revision) + "\n";
  out += "default_revision " + quote_word(fallback) + "\n";
  *text = std::move(out);
  return true;
}

bool kpf_write_project_file(const std::string& path, const KPF_PROJECT_FILE& project, std::string* error) {
  std::string text;
  if (!kpf_project_text(project, &text, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return write_file_atomic(path, text, error);
}

// ---- snapshot list ----

bool khd_parse_snapshot_list(std::string_view text, const std::string& file_name, std::vector<uint64_t>* ids,
                             std::string* error) {
  KHD_LINE_READER reader(text, file_name);
  if (!read_format_line(reader, k_list_word, k_khd_snapshot_list_version)) return finish(reader, error);
  std::vector<uint64_t> found;
  std::vector<TEXT_WORD> words;
  while (reader.next(&words)) {
    if (words[0].text != "snapshot") {
      reader.fail(words[0].column, "unknown keyword \"" + words[0].text + "\"");
      break;
    }
    if (!expect_one_value(reader, words)) break;
    uint64_t id = 0;
    if (!khd_parse_count(words[1].text, std::numeric_limits<uint32_t>::max(), &id) || id == 0) {
      reader.fail(words[1].column, "bad snapshot id \"" + words[1].text + "\"");
      break;
    }
    if (!found.empty() && id <= found.back()) {
      reader.fail(words[1].column, "snapshot " + std::to_string(id) + " is not above the one before it");
      break;
    }
    found.push_back(id);
  }
  if (!finish(reader, error)) return false;
  *ids = std::move(found);
  return true;
}

bool khd_read_snapshot_list(const std::string& path, std::vector<uint64_t>* ids, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) && !ec) {
    ids->clear();
    return true;
  }
  std::string text;
  if (!khd_read_whole_file(path, &text, error)) return false;
  return khd_parse_snapshot_list(text, path, ids, error);
}

bool khd_read_snapshot_list(const DIR_HANDLE& db, const std::string& revision, std::vector<uint64_t>* ids,
                            std::string* error) {
  const std::string name = khd_snapshot_list_name(revision);
  struct stat st {};
  if (!db.is_open() || (::fstatat(db.fd(), name.c_str(), &st, 0) != 0 && errno == ENOENT)) {
    ids->clear();
    return true;
  }
  std::string text;
  if (!khd_read_whole_file(db, name, &text, error)) return false;
  return khd_parse_snapshot_list(text, db.path_of(name), ids, error);
}

std::string khd_snapshot_list_text(const std::vector<uint64_t>& ids) {
  std::string out = std::string(k_list_word) + " " + std::to_string(k_khd_snapshot_list_version) + "\n";
  for (uint64_t id : ids) out += "snapshot " + std::to_string(id) + "\n";
  return out;
}

namespace {

bool check_snapshot_ids(const std::string& path, const std::vector<uint64_t>& ids, std::string* error) {
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == 0 || (i > 0 && ids[i] <= ids[i - 1])) {
      *error = path + ": snapshot ids must be positive and ascending";
      return false;
    }
  }
  return true;
}

}  // namespace

bool khd_write_snapshot_list(const std::string& path, const std::vector<uint64_t>& ids, std::string* error) {
  return check_snapshot_ids(path, ids, error) && write_file_atomic(path, khd_snapshot_list_text(ids), error);
}

bool khd_write_snapshot_list(const DIR_HANDLE& db, const std::string& revision,
                             const std::vector<uint64_t>& ids, std::string* error) {
  const std::string name = khd_snapshot_list_name(revision);
  return check_snapshot_ids(db.path_of(name), ids, error) &&
         write_file_atomic(db, name, khd_snapshot_list_text(ids), error);
}

}  // namespace platform

// ---- version index ----

bool DBM_INFO::parse(std::string_view text, const std::string& file_name, DBM_INFO_DATA* out,
                     std::string* error) {
  using namespace platform;
  KHD_LINE_READER reader(text, file_name);
  if (!read_format_line(reader, k_info_word, k_dbm_info_format_version)) return finish(reader, error);
  DBM_INFO_DATA info;
  bool have_index = false, have_revision = false, have_latest = false;
  std::vector<TEXT_WORD> words;
  while (reader.next(&words)) {
    const std::string& key = words[0].text;
    bool* have = key == "version_index"     ? &have_index
                 : key == "revision"        ? &have_revision
                 : key == "latest_snapshot" ? &have_latest
                                            : nullptr;
    if (have == nullptr) {
      reader.fail(words[0].column, "unknown keyword \"" + key + "\"");
      break;
    }
    if (*have) {
      reader.fail(words[0].column, "a second \"" + key + "\" line");
      break;
    }
    if (!expect_one_value(reader, words)) break;
    *have = true;
    uint64_t number = 0;
    if (key == "revision") {
      if (!khd_is_valid_design_name(words[1].text)) {
        reader.fail(words[1].column, khd_design_name_refusal(words[1].text, "revision"));
        break;
      }
      info.revision = words[1].text;
    } else if (key == "version_index") {
      if (!khd_parse_count(words[1].text, std::numeric_limits<int>::max(), &number) || number == 0) {
        reader.fail(words[1].column, "bad version index \"" + words[1].text + "\"");
        break;
      }
      info.version_index = static_cast<int>(number);
    } else {
      if (!khd_parse_count(words[1].text, std::numeric_limits<uint32_t>::max(), &number)) {
        reader.fail(words[1].column, "bad snapshot id \"" + words[1].text + "\"");
        break;
      }
      info.latest_snapshot = number;
    }
  }
  if (!finish(reader, error)) return false;
  for (auto [have, key] : {std::pair{have_index, "version_index"}, std::pair{have_revision, "revision"},
                           std::pair{have_latest, "latest_snapshot"}}) {
    if (!have) {
      *error = file_error_text(file_name, 0, 0, std::string("no \"") + key + "\" line");
      return false;
    }
  }
  *out = std::move(info);
  return true;
}

bool DBM_INFO::read(const std::string& path, DBM_INFO_DATA* out, std::string* error) {
  std::string text;
  if (!platform::khd_read_whole_file(path, &text, error)) return false;
  return parse(text, path, out, error);
}

bool DBM_INFO::read(const platform::DIR_HANDLE& db, const std::string& revision, DBM_INFO_DATA* out,
                    std::string* error) {
  const std::string name = platform::khd_db_info_name(revision);
  std::string text;
  if (!platform::khd_read_whole_file(db, name, &text, error)) return false;
  return parse(text, db.path_of(name), out, error);
}

std::string DBM_INFO::text(const DBM_INFO_DATA& info) {
  std::string out =
      std::string(platform::k_info_word) + " " + std::to_string(platform::k_dbm_info_format_version) + "\n";
  out += "version_index " + std::to_string(info.version_index) + "\n";
  out += "revision " + platform::quote_word(info.revision) + "\n";
  out += "latest_snapshot " + std::to_string(info.latest_snapshot) + "\n";
  return out;
}

namespace {

bool check_info(const std::string& path, const DBM_INFO_DATA& info, std::string* error) {
  if (info.version_index > 0 && platform::khd_is_valid_design_name(info.revision)) return true;
  *error = path + ": a version index needs a positive version and a valid revision name";
  return false;
}

}  // namespace

bool DBM_INFO::write(const std::string& path, const DBM_INFO_DATA& info, std::string* error) {
  return check_info(path, info, error) && platform::write_file_atomic(path, text(info), error);
}

bool DBM_INFO::write(const platform::DIR_HANDLE& db, const DBM_INFO_DATA& info, std::string* error) {
  const std::string name = platform::khd_db_info_name(info.revision);
  return check_info(db.path_of(name), info, error) &&
         platform::write_file_atomic(db, name, text(info), error);
}

bool DBM_INFO::is_version_consistent(const std::string& file, bool /*report*/, bool /*strict*/) {
  DBM_INFO_DATA info;
  std::string error;
  return read(file, &info, &error);
}

int DBM_INFO::get_version_index(const std::string& file) {
  DBM_INFO_DATA info;
  std::string error;
  return read(file, &info, &error) ? info.version_index : -1;
}

int ver_get_current_version_index_number() {
  return platform::k_version_index;
}
