// Tests of paths, the file streams and the atomic file writer.
#include "platform/base/ostrel_fstream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class FileTest : public platform::test::TEMP_DIR_TEST {
 protected:
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

};

// ---------------------------------------------------------------------------------------------
// FIO_PATH and friends

TEST(FioPath, PartsOfTheLastComponent) {
  struct CASE {
    const char* path;
    const char* filename;
    const char* base;
    const char* extension;
  };
  const CASE cases[] = {
      {"dir/report.rpt.txt", "report.rpt.txt", "report.rpt", ".txt"},
      {"/proj/db/top.kdb", "top.kdb", "top", ".kdb"},
      {"noext", "noext", "noext", ""},
      {"/a/b/.hidden", ".hidden", ".hidden", ""},
      {"dir/", "", "", ""},
      {"", "", "", ""},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.path);
    const FIO_PATH p(c.path);
    EXPECT_EQ(p.filename(), c.filename);
    EXPECT_EQ(p.base(), c.base);
    EXPECT_EQ(p.extension(), c.extension);
    EXPECT_EQ(static_cast<std::string>(p), c.path);
  }
  EXPECT_TRUE(FIO_PATH(static_cast<const char*>(nullptr)).empty());
}

TEST(FioPath, FullPathIsAbsoluteAndNormal) {
  EXPECT_EQ(FIO_PATH("/a/./b/../c").fullpath(), "/a/c");
  EXPECT_EQ(FIO_PATH(std::string("//a//b")).fullpath(), "/a/b");
  EXPECT_EQ(FIO_PATH("x/../y.txt").fullpath(), (fs::current_path() / "y.txt").string());
  EXPECT_EQ(FIO_PATH().fullpath(), "");

  FIO_PATH project("/work/proj");
  EXPECT_EQ(project.join("db").str(), "/work/proj/db");
  EXPECT_EQ(project.str(), "/work/proj");  // join leaves the path alone
  project.cd("db").cd("../output_files");
  EXPECT_EQ(project.fullpath(), "/work/proj/output_files");
  EXPECT_EQ(project.cd("/abs").str(), "/abs");
  EXPECT_EQ(FIO_PATH("/a/b/c.txt").parent().str(), "/a/b");

  EXPECT_EQ(fio_get_unc_full_path("/tmp/./x/../report.txt"), "/tmp/report.txt");
  EXPECT_EQ(fio_get_unc_full_path("rel.txt"), (fs::current_path() / "rel.txt").string());
  EXPECT_EQ(fio_get_unc_full_path(nullptr), "");
  EXPECT_EQ(fio_get_unc_full_path(""), "");
}

TEST_F(FileTest, FileSystemExists) {
  std::ofstream(path("present.txt")) << "x";
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(path("present.txt").c_str()));
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(m_dir.c_str()));
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(path("absent.txt").c_str()));
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(path("absent/deeper.txt").c_str()));
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(""));
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(nullptr));
}

// ---------------------------------------------------------------------------------------------
// File streams

TEST_F(FileTest, WriteAndReadBack) {
  const std::string file = path("dump.txt");
  {
    platform::ostrel_ofstream out;
    out.open(file.c_str());
    ASSERT_TRUE(out.good());
    ASSERT_TRUE(out.is_open());
    out << "line 1\n" << 42 << "\n";
  }
  platform::ostrel_ifstream in(file);
  ASSERT_TRUE(in.good());
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "line 1");
  int value = 0;
  in >> value;
  EXPECT_EQ(value, 42);

  // Append mode keeps what is there; the two-way stream reads and writes one file.
  {
    platform::ostrel_ofstream out(file, std::ios_base::app);
    out << "tail\n";
  }
  EXPECT_EQ(read(file), "line 1\n42\ntail\n");
  platform::ostrel_fstream both(file);
  ASSERT_TRUE(both.is_open());
  both.seekp(0);
  both << "LINE";
  both.seekg(0);
  std::getline(both, line);
  EXPECT_EQ(line, "LINE 1");
}

TEST_F(FileTest, SecondOpenFailsAndKeepsTheFirstFile) {
  const std::string first = path("first.txt");
  const std::string second = path("second.txt");
  platform::ostrel_ofstream out(first);
  out << "one\n";
  ASSERT_TRUE(out.good());

  out.open(second.c_str());
  EXPECT_TRUE(out.fail());
  EXPECT_TRUE(out.is_open());
  out << "meant for the second file\n";  // refused: the stream is in the fail state
  out.close();

  EXPECT_EQ(read(first), "one\n");
  EXPECT_FALSE(fs::exists(second));

  // Once closed, the stream opens again and reports success.
  out.open(second);
  EXPECT_TRUE(out.good());
  out << "two\n";
  out.close();
  EXPECT_EQ(read(second), "two\n");
}

TEST_F(FileTest, OpenFailuresSetFail) {
  platform::ostrel_ofstream out;
  out.open(path("missing_dir/x.txt"));
  EXPECT_TRUE(out.fail());
  EXPECT_FALSE(out.is_open());
  EXPECT_FALSE(fs::exists(path("missing_dir")));

  platform::ostrel_ofstream null_path;
  null_path.open(static_cast<const char*>(nullptr));
  EXPECT_TRUE(null_path.fail());

  platform::ostrel_ifstream in(path("absent.txt"));
  EXPECT_TRUE(in.fail());
  EXPECT_FALSE(in.is_open());

  // A failed open followed by a good one: the state is cleared.
  out.open(path("x.txt"));
  EXPECT_TRUE(out.good());
}

// ---------------------------------------------------------------------------------------------
// open_regular_file and what opens through it

// A FIFO with a reader holding it open (so that opening it to write would not fail by itself), a
// FIFO without one, links, a device, a directory: each open refuses what is not a regular file at
// once, and a write never goes through a link. The link's target and a truncated file's contents
// show that nothing was written or emptied before the refusal.
TEST_F(FileTest, OpenRegularFileRefusesAtOnceAndNeverWritesThroughALink) {
  platform::test::SCOPED_TEMP_DIR outside("open_victim");
  const std::string victim = outside.path("victim.txt");
  std::ofstream(victim) << "the user's own file";
  std::ofstream(path("file")) << "contents";
  fs::create_symlink(victim, path("link"));
  fs::create_symlink(outside.path("made.txt"), path("dangling"));
  fs::create_symlink("/dev/null", path("null_link"));
  fs::create_directory(path("dir"));
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(path("read_fifo").c_str(), 0600), 0);
  const int reader = ::open(path("read_fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  constexpr int k_write = O_WRONLY | O_CREAT | O_TRUNC;
  const auto open_descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const auto descriptors_before = open_descriptors();
  const struct {
    const char* leaf;  // in the test's directory, or an absolute path
    int flags;
    const char* reason;  // "" when it opens
  } cases[] = {
      {"file", O_RDONLY, ""},
      {"file", O_RDWR, ""},
      {"link", O_RDONLY, ""},
      {"absent", O_RDONLY, "No such file or directory"},
      {"new", k_write, ""},
      {"link", k_write, platform::k_file_is_link},
      {"link", O_RDWR, platform::k_file_is_link},
      {"link", O_WRONLY | O_APPEND, platform::k_file_is_link},
      {"dangling", k_write, platform::k_file_is_link},
      {"null_link", k_write, platform::k_file_is_link},
      {"null_link", O_RDONLY, platform::k_file_is_device},
      {"/dev/null", O_RDONLY, platform::k_file_is_device},
      {"/dev/null", O_WRONLY, platform::k_file_is_device},
      {"dir", O_RDONLY, "Is a directory"},
      {"dir", k_write, "Is a directory"},
      {"fifo", O_RDONLY, platform::k_file_is_not_regular},
      {"fifo", k_write, platform::k_file_is_not_regular},
      {"read_fifo", k_write, platform::k_file_is_not_regular},
      {"read_fifo", O_RDWR, platform::k_file_is_not_regular},
  };
  for (const auto& c : cases) {
    const std::string file = c.leaf[0] == '/' ? std::string(c.leaf) : path(c.leaf);
    SCOPED_TRACE(file + " flags " + std::to_string(c.flags));
    std::string reason = "untouched";
    const int fd = platform::open_regular_file(file, c.flags, &reason);
    if (*c.reason == '\0') {
      ASSERT_GE(fd, 0) << reason;
      EXPECT_EQ(reason, "untouched");
      // Blocking and closed on exec, as a plain open would give.
      EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
      EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
      ::close(fd);
    } else {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(reason, c.reason);
    }
  }
  // What was opened and refused was closed again.
  EXPECT_EQ(open_descriptors(), descriptors_before);
  ::close(reader);
  EXPECT_EQ(read(victim), "the user's own file");
  EXPECT_FALSE(fs::exists(outside.path("made.txt")));
  EXPECT_EQ(read(path("file")), "contents");
  EXPECT_EQ(read(path("new")), "");
  // O_TRUNC empties a regular file once it is open.
  const int fd = platform::open_regular_file(path("file"), k_write);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(read(path("file")), "");
}

// Every mode a file stream takes opens the file as std::filebuf would (create, truncate, append, at
// the end); a mode none takes fails. Each row writes "X" into a file holding "old".
TEST_F(FileTest, StreamModesOpenAsTheStandardSays) {
  using std::ios_base;
  const struct {
    ios_base::openmode mode;
    const char* after;  // null when the open fails
  } cases[] = {
      {ios_base::out, "X"},
      {ios_base::out | ios_base::trunc, "X"},
      {ios_base::out | ios_base::binary, "X"},
      {ios_base::app, "oldX"},
      {ios_base::out | ios_base::app, "oldX"},
      {ios_base::in | ios_base::out, "Xld"},
      {ios_base::in | ios_base::out | ios_base::trunc, "X"},
      {ios_base::in | ios_base::app, "oldX"},
      {ios_base::in | ios_base::out | ios_base::app, "oldX"},
      {ios_base::in | ios_base::out | ios_base::ate, "oldX"},
      {ios_base::out | ios_base::ate, "X"},
      {ios_base::trunc, nullptr},
      {ios_base::in | ios_base::trunc, nullptr},
      {ios_base::app | ios_base::trunc, nullptr},
      {ios_base::openmode{}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    const std::string file = path("mode.txt");
    platform::test::write_all(file, "old");
    platform::ostrel_fstream both(file, c.mode);
    EXPECT_EQ(both.is_open(), c.after != nullptr);
    if (c.after == nullptr) {
      EXPECT_TRUE(both.fail());
      continue;
    }
    both << "X";
    both.close();
    EXPECT_FALSE(both.fail());
    EXPECT_EQ(read(file), c.after);
  }
  // A stream reads what the file holds, from the start.
  platform::test::write_all(path("mode.txt"), "line\n");
  platform::ostrel_ifstream in(path("mode.txt"));
  std::string line;
  EXPECT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "line");
}

// The streams and C stdio open through the same judge: a link is not written through, a FIFO is not
// waited on, and the failure is the stream's fail state or a null FILE with the reason.
TEST_F(FileTest, StreamsAndStdioRefuseLinksAndFifos) {
  platform::test::SCOPED_TEMP_DIR outside("stream_victim");
  const std::string victim = outside.path("victim.txt");
  std::ofstream(victim) << "the user's own file";
  fs::create_symlink(victim, path("link"));
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  {
    platform::ostrel_ofstream out(path("link"));
    EXPECT_TRUE(out.fail());
    EXPECT_FALSE(out.is_open());
    platform::ostrel_ofstream append(path("link"), std::ios_base::app);
    EXPECT_FALSE(append.is_open());
    platform::ostrel_ifstream in(path("fifo"));
    EXPECT_TRUE(in.fail());
    platform::ostrel_fstream both(path("fifo"));
    EXPECT_FALSE(both.is_open());
  }
  // Through a link a stream reads.
  platform::ostrel_ifstream through(path("link"));
  std::string line;
  EXPECT_TRUE(std::getline(through, line));
  EXPECT_EQ(line, "the user's own file");

  const struct {
    const char* leaf;
    const char* mode;
    const char* reason;  // "" when it opens
  } cases[] = {
      {"new.txt", "w", ""},      {"new.txt", "a", ""},          {"new.txt", "r", ""},
      {"new.txt", "r+", ""},     {"new.txt", "wb+", ""},        {"new.txt", "wx", "File exists"},
      {"link", "r", ""},         {"link", "w", platform::k_file_is_link},
      {"link", "a+", platform::k_file_is_link},                 {"fifo", "r", platform::k_file_is_not_regular},
      {"fifo", "w", platform::k_file_is_not_regular},           {"new.txt", "q", "Invalid argument"},
      {"new.txt", nullptr, "Invalid argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.leaf) + " " + (c.mode != nullptr ? c.mode : "(null)"));
    std::string reason = "untouched";
    std::FILE* file = platform::fopen_regular_file(path(c.leaf), c.mode, &reason);
    EXPECT_EQ(file != nullptr, *c.reason == '\0') << reason;
    if (file != nullptr) {
      EXPECT_EQ(reason, "untouched");
      std::fclose(file);
    } else {
      EXPECT_EQ(reason, c.reason);
    }
  }
  EXPECT_EQ(read(victim), "the user's own file");
}

// ---------------------------------------------------------------------------------------------
// write_file_atomic

TEST_F(FileTest, AtomicWriteCreatesAndReplaces) {
  const std::string target = path("settings.ksf");
  std::string error = "untouched";
  ASSERT_TRUE(platform::write_file_atomic(target, "first version, rather long\n", &error));
  EXPECT_EQ(error, "untouched");
  EXPECT_EQ(read(target), "first version, rather long\n");
  // A new file gets what any new file of the process gets: 0666 less the umask.
  const mode_t umask_now = ::umask(0);
  ::umask(umask_now);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666u & ~umask_now);

  // A replaced one keeps the permissions the old one had.
  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(platform::write_file_atomic(target, "short\n", nullptr));
  EXPECT_EQ(read(target), "short\n");  // replaced whole, no tail of the old contents
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  ASSERT_TRUE(platform::write_file_atomic(target, "", nullptr));
  EXPECT_EQ(read(target), "");
  EXPECT_EQ(entries(), std::vector<std::string>{"settings.ksf"});  // no temporary left behind
}

// A writer that may lose the right to replace its target while it writes is asked once its new file
// is written and synced, just before it goes in place: while it may, the file is replaced; once it
// may not, a file there stays (the call fails, saying so) and the new file goes in only where none is.
// No temporary stays either way.
TEST_F(FileTest, AtomicWriteThatMayNoLongerReplaceLeavesAFileThere) {
  const struct {
    bool there;
    bool may_replace;
    bool written;
  } cases[] = {{true, true, true}, {true, false, false}, {false, false, true}, {false, true, true}};
  platform::DIR_HANDLE dir;
  ASSERT_TRUE(platform::open_directory(m_dir.string(), &dir));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.there ? "a file there" : "no file there") + (c.may_replace ? ", may replace" : ", may not"));
    const std::string target = path("run.kmsg");
    fs::remove(target);
    if (c.there) platform::test::write_all(target, "another run's\n");
    int asked = 0;
    const auto may_replace = [&] {
      ++asked;
      // Asked with the new file whole beside the target, which is as it was.
      std::vector<std::string> names = entries();
      EXPECT_EQ(names.size(), c.there ? 2u : 1u);
      const auto temp = std::find_if(names.begin(), names.end(), [](const std::string& name) {
        return name.starts_with(".run.kmsg.tmp-");
      });
      EXPECT_NE(temp, names.end());
      if (temp != names.end()) EXPECT_EQ(read(path(*temp)), "this run's\n");
      EXPECT_EQ(read(target), c.there ? "another run's\n" : "");
      return c.may_replace;
    };
    bool kept = !c.there;
    std::string error;
    EXPECT_EQ(platform::write_file_atomic(dir, "run.kmsg", "this run's\n", may_replace, &kept, &error), c.written)
        << error;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(kept, !c.written);
    EXPECT_EQ(read(target), c.written ? "this run's\n" : "another run's\n");
    EXPECT_EQ(error, c.written ? "" : "cannot write \"" + target + "\": a file of that name is there, which this writer may not replace");
    EXPECT_EQ(entries(), std::vector<std::string>{"run.kmsg"});
  }
}

// What stands where the atomic writer would put its file: a regular file is replaced; a link (to a
// file outside, to a directory, to nothing), a FIFO, a socket-like special file or a directory is
// refused before a byte is written, and stays as it was with what it points to; no temporary is
// left. The writer in pieces refuses at open().
TEST_F(FileTest, AtomicWriteRefusesLinksAndWhatIsNotARegularFile) {
  platform::test::SCOPED_TEMP_DIR outside("atomic_victim");
  const std::string victim = outside.path("victim.txt");
  std::ofstream(victim) << "the user's own file";
  fs::create_directory(m_dir / "a_directory");
  struct CASE {
    const char* name;
    std::function<void(const std::string&)> make;
    std::string reason;  // after "cannot write "<target>": "; "" when the write goes through
  };
  const CASE cases[] = {
      {"regular", [](const std::string& p) { std::ofstream(p) << "old"; }, ""},
      {"absent", [](const std::string&) {}, ""},
      {"link to an outside file", [&](const std::string& p) { fs::create_symlink(victim, p); },
       platform::k_file_is_link},
      {"dangling link", [&](const std::string& p) { fs::create_symlink(outside.path("made.txt"), p); },
       platform::k_file_is_link},
      {"link to a directory", [&](const std::string& p) { fs::create_directory_symlink(outside.dir(), p); },
       platform::k_file_is_link},
      {"link to a device", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, platform::k_file_is_link},
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, platform::k_file_is_not_regular},
      {"directory", [](const std::string& p) { fs::create_directory(p); }, "cannot replace the file: Is a directory"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = path(std::string("target_") + c.name);
    c.make(target);
    const fs::file_status before = fs::symlink_status(target);
    std::string error;
    const bool written = platform::write_file_atomic(target, "new", &error);
    EXPECT_EQ(written, c.reason.empty()) << error;
    if (c.reason.empty()) {
      EXPECT_EQ(read(target), "new");
      continue;
    }
    EXPECT_EQ(error, "cannot write \"" + target + "\": " + c.reason);
    EXPECT_EQ(fs::symlink_status(target).type(), before.type());
    platform::ATOMIC_FILE_WRITER pieces;
    EXPECT_FALSE(pieces.open(target, &error));
    EXPECT_EQ(error, "cannot write \"" + target + "\": " + c.reason);
  }
  EXPECT_EQ(read(victim), "the user's own file");
  EXPECT_FALSE(fs::exists(outside.path("made.txt")));
  for (const std::string& name : entries()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

// Whether a file may be renamed over a path: only where nothing or a regular file stands.
TEST_F(FileTest, FileMayBeReplacedOnlyWhereARegularFileOrNothingIs) {
  std::ofstream(path("file")) << "x";
  fs::create_symlink(path("file"), path("link"));
  fs::create_symlink(path("nothing"), path("dangling"));
  fs::create_directory(path("dir"));
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* reason;  // "" when it may
  } cases[] = {{path("file"), ""},
               {path("absent"), ""},
               {path("absent_dir/file"), ""},
               {path("link"), platform::k_file_is_link},
               {path("dangling"), platform::k_file_is_link},
               {path("dir"), "Is a directory"},
               {path("fifo"), platform::k_file_is_not_regular},
               {"/dev/null", platform::k_file_is_device}};
  for (const auto& c : cases) {
    std::string reason = "untouched";
    EXPECT_EQ(platform::file_may_be_replaced(c.path, &reason), *c.reason == '\0') << c.path;
    EXPECT_EQ(reason, *c.reason == '\0' ? "untouched" : c.reason) << c.path;
  }
}

TEST_F(FileTest, AtomicWriteFailuresNameThePath) {
  struct CASE {
    std::string target;
    const char* reason;
  };
  fs::create_directory(m_dir / "a_directory");
  std::ofstream(path("keep.txt")) << "kept";
  const CASE cases[] = {
      {path("missing_dir/out.txt"), "target directory missing"},
      {path("a_directory"), "target is a directory"},
      {path("a_directory/"), "no file name"},
      {"", "empty path"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.reason);
    std::string error;
    EXPECT_FALSE(platform::write_file_atomic(c.target, "data", &error));
    EXPECT_NE(error.find("\"" + c.target + "\""), std::string::npos) << error;
    EXPECT_FALSE(platform::write_file_atomic(c.target, "data", nullptr));
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"a_directory", "keep.txt"}));
  EXPECT_TRUE(fs::is_empty(m_dir / "a_directory"));
  EXPECT_EQ(read(path("keep.txt")), "kept");
}

// Exchanges the two names (renameat2 with RENAME_EXCHANGE): each then names what the other did.
void exchange(const fs::path& a, const fs::path& b) {
  ASSERT_EQ(::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE), 0)
      << std::strerror(errno);
}

// A directory handle keeps to the directory it opened: a writer opened through it, and the reader and
// writer of whole files, make, rename, sync and read their files there after its name has been
// exchanged for a link to another directory, which stays as it was, temporaries and all.
TEST_F(FileTest, FilesOfADirectoryHandleStayInItsDirectory) {
  const fs::path project = m_dir / "project";
  fs::create_directories(project / "db");
  std::ofstream(project / "db" / "list") << "old list";
  platform::test::SCOPED_TEMP_DIR outside("dir_handle_outside");
  fs::create_directories(outside.dir() / "copy");
  std::ofstream(outside.dir() / "copy" / "list") << "the outside copy";
  fs::create_directory_symlink(outside.dir() / "copy", m_dir / "link");
  const auto outside_before = platform::test::tree_of(outside.dir());

  std::string why;
  platform::DIR_HANDLE top;
  platform::DIR_HANDLE db;
  ASSERT_TRUE(platform::open_directory(project.string(), &top, &why)) << why;
  ASSERT_TRUE(platform::open_directory_at(top, "db", &db, &why)) << why;
  EXPECT_EQ(db.path(), (project / "db").string());
  platform::ATOMIC_FILE_WRITER pieces;
  ASSERT_TRUE(pieces.open(db, "payload", &why)) << why;
  ASSERT_TRUE(pieces.write("the payload"));

  // From here on project/db is the link and m_dir/link the project's directory.
  exchange(project / "db", m_dir / "link");
  ASSERT_TRUE(fs::is_symlink(project / "db"));
  ASSERT_TRUE(pieces.commit(&why)) << why;
  std::string error;
  ASSERT_TRUE(platform::write_file_atomic(db, "list", "new list", &error)) << error;
  std::string text;
  ASSERT_TRUE(platform::read_file_text_at(db, "payload", &text, &why)) << why;
  EXPECT_EQ(text, "the payload");
  EXPECT_TRUE(platform::file_exists_at(db, "list"));
  EXPECT_FALSE(platform::file_exists_at(db, "none"));
  std::vector<std::string> names;
  ASSERT_TRUE(platform::list_directory(db, &names, &why)) << why;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"list", "payload"})) << "no temporary stays";
  // Opened by name now, the link is refused and not followed.
  platform::DIR_HANDLE again;
  bool missing = true;
  EXPECT_FALSE(platform::open_directory_at(top, "db", &again, &why, &missing));
  EXPECT_EQ(why, platform::k_file_is_link);
  EXPECT_FALSE(missing);
  EXPECT_FALSE(again.is_open());
  EXPECT_TRUE(platform::test::tree_of(outside.dir()) == outside_before);

  exchange(project / "db", m_dir / "link");
  EXPECT_EQ(read((project / "db" / "list").string()), "new list");
  EXPECT_EQ(read((project / "db" / "payload").string()), "the payload");
}

// What a handle cannot be had for, and what a closed one (a directory that is not there) gives.
TEST_F(FileTest, DirectoryHandlesSayWhyNot) {
  std::ofstream(path("file")) << "x";
  fs::create_directory(m_dir / "sub");
  platform::DIR_HANDLE top;
  std::string why;
  ASSERT_TRUE(platform::open_directory(m_dir.string(), &top, &why)) << why;
  const struct {
    const char* name;
    std::string reason;
    bool missing;
  } cases[] = {
      {"absent", std::strerror(ENOENT), true},
      {"file", std::strerror(ENOTDIR), false},
      {"a/b", std::strerror(EINVAL), false},
      {"", std::strerror(EINVAL), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::DIR_HANDLE dir;
    bool missing = !c.missing;
    EXPECT_FALSE(platform::open_directory_at(top, c.name, &dir, &why, &missing));
    EXPECT_EQ(why, c.reason);
    EXPECT_EQ(missing, c.missing);
  }
  platform::DIR_HANDLE sub;
  EXPECT_FALSE(platform::open_directory_at(top, "absent", &sub)) << "neither reason nor missing asked for";
  ASSERT_TRUE(platform::open_directory_at(top, "sub", &sub, &why)) << why;
  EXPECT_EQ(sub.path_of("x"), (m_dir / "sub" / "x").string());
  EXPECT_FALSE(platform::open_directory(path("absent"), &sub, &why));
  EXPECT_EQ(why, std::strerror(ENOENT));

  // A closed handle holds no file, and nothing is written in it; a name must be a file's name.
  const platform::DIR_HANDLE none(-1, path("gone"));
  std::string text;
  why.clear();
  EXPECT_FALSE(platform::read_file_text_at(none, "file", &text, &why));
  EXPECT_EQ(why, std::strerror(ENOENT));
  EXPECT_FALSE(platform::file_exists_at(none, "file"));
  std::string error;
  EXPECT_FALSE(platform::write_file_atomic(none, "file", "x", &error));
  EXPECT_EQ(error, "cannot write \"" + path("gone/file") + "\": cannot create a temporary file in \"" +
                       path("gone") + "\": " + std::strerror(ENOENT));
  for (const char* name : {"", "a/b", ".", ".."}) {
    EXPECT_FALSE(platform::write_file_atomic(top, name, "x", &error)) << name;
    EXPECT_NE(error.find(": not a file name"), std::string::npos) << error;
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"file", "sub"}));
}

// A handle holds one descriptor for as long as it lives: one put in its place, moved or released is
// closed once, and a run that opens its directories again and again holds no more descriptors for it.
// A writer keeps its own descriptors of the file and its directory only until it is done: committed,
// abandoned or dropped, and whether it opened a path or a name in a handle.
TEST_F(FileTest, DirectoryHandlesHoldOneDescriptorEach) {
  const auto open_descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  fs::create_directory(m_dir / "sub");
  const auto before = open_descriptors();
  {
    platform::DIR_HANDLE top;
    platform::DIR_HANDLE sub;
    for (int i = 0; i < 20; ++i) {
      ASSERT_TRUE(platform::open_directory(m_dir.string(), &top));
      ASSERT_TRUE(platform::open_directory_at(top, "sub", &sub));
      platform::DIR_HANDLE moved(std::move(sub));
      sub = std::move(moved);
      EXPECT_FALSE(moved.is_open());
      std::vector<std::string> names;
      ASSERT_TRUE(platform::list_directory(top, &names));
    }
    EXPECT_EQ(open_descriptors(), before + 2);
    for (int i = 0; i < 5; ++i) {
      platform::ATOMIC_FILE_WRITER committed;
      platform::ATOMIC_FILE_WRITER abandoned;
      platform::ATOMIC_FILE_WRITER dropped;
      ASSERT_TRUE(committed.open(sub, "committed", nullptr));
      ASSERT_TRUE(abandoned.open(path("abandoned"), nullptr));
      ASSERT_TRUE(dropped.open(sub, "dropped", nullptr));
      EXPECT_EQ(open_descriptors(), before + 2 + 6);
      ASSERT_TRUE(committed.commit(nullptr));
      abandoned.abandon();
      EXPECT_EQ(open_descriptors(), before + 2 + 2);
    }
    EXPECT_EQ(open_descriptors(), before + 2);
    const int fd = top.release();
    EXPECT_FALSE(top.is_open());
    ::close(fd);
    EXPECT_EQ(open_descriptors(), before + 1);
  }
  EXPECT_EQ(open_descriptors(), before);
}

// A directory this process may write in but not list, or list but not search: the handle is had, and
// what cannot be done in it says why.
TEST_F(FileTest, DirectoryHandlesOfDirectoriesWithoutEveryRight) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  fs::create_directory(m_dir / "write_only");
  fs::create_directory(m_dir / "list_only");
  std::ofstream(m_dir / "list_only" / "kept") << "kept";
  ::chmod((m_dir / "write_only").c_str(), 0300);
  ::chmod((m_dir / "list_only").c_str(), 0600);
  platform::DIR_HANDLE top;
  ASSERT_TRUE(platform::open_directory(m_dir.string(), &top));
  std::string why;
  platform::DIR_HANDLE write_only;
  ASSERT_TRUE(platform::open_directory_at(top, "write_only", &write_only, &why)) << why;
  std::string error;
  EXPECT_TRUE(platform::write_file_atomic(write_only, "made", "x", &error)) << error;
  std::vector<std::string> names;
  EXPECT_FALSE(platform::list_directory(write_only, &names, &why));
  EXPECT_EQ(why, std::strerror(EACCES));
  platform::DIR_HANDLE list_only;
  ASSERT_TRUE(platform::open_directory_at(top, "list_only", &list_only, &why)) << why;
  std::string text;
  EXPECT_FALSE(platform::read_file_text_at(list_only, "kept", &text, &why));
  EXPECT_EQ(why, std::strerror(EACCES));
  ::chmod((m_dir / "write_only").c_str(), 0700);
  ::chmod((m_dir / "list_only").c_str(), 0700);
  EXPECT_EQ(read((m_dir / "write_only" / "made").string()), "x");
}

// Written in pieces: readers see the old file until commit, the new one whole after it.
TEST_F(FileTest, AtomicWriterInPiecesReplacesOnCommitOnly) {
  const std::string target = path("design.json");
  std::ofstream(target) << "old";
  std::string error;
  platform::ATOMIC_FILE_WRITER out;
  ASSERT_TRUE(out.open(target, &error)) << error;
  EXPECT_FALSE(out.open(target, &error)) << "one file per writer";
  EXPECT_EQ(error, "cannot write \"" + target + "\": the writer is already in use");
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    const std::string piece = "piece " + std::to_string(i) + std::string(static_cast<size_t>(i % 97), '.') + "\n";
    ASSERT_TRUE(out.write(piece));
    expected += piece;
  }
  EXPECT_EQ(read(target), "old");
  ASSERT_TRUE(out.commit(&error)) << error;
  EXPECT_EQ(read(target), expected);
  EXPECT_EQ(entries(), std::vector<std::string>{"design.json"});
  EXPECT_FALSE(out.write("late")) << "a committed writer takes nothing more";
}

// A field left blank is filled in once what follows it is written; a write that would reach past
// the written bytes (and so leave a hole or grow the file unseen) fails the commit.
TEST_F(FileTest, AtomicWriterFillsInWhatItLeftBlank) {
  const std::string target = path("payload");
  const struct {
    uint64_t offset;
    const char* bytes;
    bool fits;
    const char* result;
  } cases[] = {
      {6, "42", true, "count 42\nbody\n"},
      {0, "COUNT", true, "COUNT 00\nbody\n"},
      {12, "!\n", true, "count 00\nbod!\n"},
      {13, "!\n", false, nullptr},
      {16, "", false, nullptr},
      {uint64_t{1} << 63, "x", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " " + c.bytes);
    std::string error;
    platform::ATOMIC_FILE_WRITER out;
    ASSERT_TRUE(out.open(target, &error)) << error;
    ASSERT_TRUE(out.write("count 00\n"));
    ASSERT_TRUE(out.write("body\n"));
    EXPECT_EQ(out.written(), 14u);
    EXPECT_EQ(out.write_at(c.offset, c.bytes), c.fits);
    EXPECT_EQ(out.written(), 14u);
    EXPECT_EQ(out.commit(&error), c.fits) << error;
    if (c.fits) {
      EXPECT_EQ(read(target), c.result);
    } else {
      EXPECT_NE(error.find("lies beyond the 14 bytes written"), std::string::npos) << error;
      EXPECT_FALSE(fs::exists(target));
    }
    fs::remove(target);
    EXPECT_TRUE(entries().empty());
  }
}

// Large files take other paths: tasks pass the written bytes on to the disk as they come (and sync
// every few tens of MB), and a large old file is let go of after the rename. The new contents are
// whole either way, and a writer dropped while that write-back works leaves the file as it was.
TEST_F(FileTest, AtomicWriterReplacesALargeFileWithALargeOne) {
  const std::string target = path("design.json");
  {
    std::ofstream old(target, std::ios::binary);
    const std::string block(1 << 20, 'o');
    for (int i = 0; i < 64; ++i) old << block;
  }
  std::string expected;
  for (int round = 0; round < 3; ++round) {
    const bool dropped = round == 2;
    SCOPED_TRACE(round == 0 ? "over a large file" : dropped ? "dropped part-way" : "over the file just written");
    std::string error;
    std::string written;
    {
      platform::ATOMIC_FILE_WRITER out;
      ASSERT_TRUE(out.open(target, &error)) << error;
      // Past several write-back steps and a background sync (40 MB).
      written.reserve(size_t{41} << 20);
      for (int i = 0; i < 80; ++i) {
        const size_t start = written.size();
        written.append(size_t{1} << 19 | static_cast<size_t>(round * 7 + i), static_cast<char>('a' + i % 26));
        ASSERT_TRUE(out.write(std::string_view(written).substr(start)));
      }
      if (!dropped) {
        ASSERT_TRUE(out.commit(&error)) << error;
      }
    }
    if (!dropped) expected = std::move(written);
    std::string text;
    ASSERT_TRUE(platform::read_file_text(target, &text));
    EXPECT_TRUE(text == expected);
    EXPECT_EQ(entries(), std::vector<std::string>{"design.json"});
  }
}

// A writer dropped or failing part-way leaves the target as it was and no temporary behind.
TEST_F(FileTest, AtomicWriterLeavesNoPartialFile) {
  const std::string target = path("design.json");
  std::ofstream(target) << "old";
  {
    platform::ATOMIC_FILE_WRITER dropped;
    ASSERT_TRUE(dropped.open(target, nullptr));
    ASSERT_TRUE(dropped.write("new contents"));
  }
  EXPECT_EQ(read(target), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"design.json"});

  std::string error;
  {
    platform::test::FILE_SIZE_LIMIT limit(4096);
    ASSERT_TRUE(limit.active());
    platform::ATOMIC_FILE_WRITER out;
    ASSERT_TRUE(out.open(target, &error)) << error;
    EXPECT_TRUE(out.write(std::string(3000, 'a')));
    EXPECT_FALSE(out.write(std::string(3000, 'b')));
    EXPECT_FALSE(out.write("c")) << "nothing is written after a failure";
    EXPECT_FALSE(out.commit(&error));
  }
  EXPECT_EQ(error, "cannot write \"" + target + "\": write failed: File too large");
  EXPECT_EQ(read(target), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"design.json"});

  platform::ATOMIC_FILE_WRITER never_opened;
  EXPECT_FALSE(never_opened.write("x"));
  EXPECT_FALSE(never_opened.commit(&error));
}

// Runs `body` in a child process that has a small file system of its own (a tmpfs of 64 KiB) at
// `dir`, mounted in a mount namespace that only the child sees, and gives back the text body
// returns. False when this system allows no such mount: no namespace, or no mount in it.
bool run_on_small_file_system(const std::string& dir, const std::function<std::string()>& body, std::string* report) {
  constexpr int k_cannot = 77;  // the child's exit when it cannot make the mount
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(fds[0]);
    if (::unshare(CLONE_NEWNS) != 0) {
      // Not privileged here: a user namespace of its own, in which this process is root.
      const uid_t uid = ::getuid();
      const gid_t gid = ::getgid();
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(k_cannot);
      auto put = [](const char* file, const std::string& text) {
        const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) ::close(fd);
        return ok;
      };
      put("/proc/self/setgroups", "deny");
      if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        ::_exit(k_cannot);
      }
    }
    // Nothing mounted here may reach the parent's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0) {
      ::_exit(k_cannot);
    }
    const std::string text = body();
    const bool sent = ::write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == k_cannot) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
  *report = text;
  return true;
}

// A full disk and a folder that cannot be written to: the writer says which and why, the old file
// stays as it was, and no temporary is left (tried on a tmpfs of 64 KiB, full after a few pieces).
TEST_F(FileTest, AtomicWriterOnAFullOrReadOnlyFileSystem) {
  struct CASE {
    const char* what;
    bool read_only;
    std::string error;  // after the target's name
  };
  const std::string dir = m_dir.string();
  const std::string target = path("design.json");
  const CASE cases[] = {
      {"the disk fills up", false, "write failed: No space left on device"},
      {"the folder is read-only", true,
       "cannot create a temporary file in \"" + dir + "\": Read-only file system"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::string report;
    const bool ran = run_on_small_file_system(dir, [&] {
      std::string error;
      if (!platform::write_file_atomic(target, "old", &error)) return "cannot write the old file: " + error;
      if (c.read_only && ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        return std::string("cannot remount: ") + std::strerror(errno);
      }
      platform::ATOMIC_FILE_WRITER out;
      bool wrote = out.open(target, &error);
      for (int i = 0; wrote && i < 16; ++i) wrote = out.write(std::string(size_t{16} << 10, static_cast<char>('a' + i)));
      const bool committed = out.commit(&error);  // after a failure: its text, and the temporary removed
      std::string names;
      for (const std::string& name : entries()) names += " " + name;
      return std::string(committed ? "committed" : "failed") + "|" + error + "|" + read(target) + "|" + names;
    }, &report);
    if (!ran) GTEST_SKIP() << "this system mounts no file system for a test";
    EXPECT_EQ(report, "failed|cannot write \"" + target + "\": " + c.error + "|old| design.json");
  }
}

// ---------------------------------------------------------------------------------------------
// read_file_text

// Every byte comes back (NUL and CR included, a file larger than the first read), and what cannot
// be read says why and leaves the out value alone.
TEST_F(FileTest, ReadFileTextReadsEveryByteOrSaysWhy) {
  std::string big(300000, 'x');
  for (size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>(i % 256);
  const std::string cases[] = {"", std::string("a\0b\r\n", 5), big};
  for (const std::string& contents : cases) {
    ASSERT_TRUE(platform::write_file_atomic(path("f.bin"), contents, nullptr));
    std::string text = "stale";
    ASSERT_TRUE(platform::read_file_text(path("f.bin"), &text));
    EXPECT_EQ(text, contents);
  }
  fs::create_directories(m_dir / "dir");
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  struct BAD {
    std::string path;
    const char* reason;
  };
  // A device may never end: reading /dev/zero whole would take all memory. A FIFO without a writer
  // would hold the reader for ever: refused unread, at once.
  const BAD bad[] = {{path("absent"), "No such file or directory"},
                     {path("dir"), "Is a directory"},
                     {path("fifo"), "not a regular file"},
                     {"/dev/zero", "a device, not a file"},
                     {"/dev/null", "a device, not a file"}};
  for (const BAD& b : bad) {
    std::string text = "kept";
    std::string reason;
    EXPECT_FALSE(platform::read_file_text(b.path, &text, &reason));
    EXPECT_EQ(reason, b.reason);
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(platform::read_file_text(b.path, &text));
  }
}

// Only a regular file that can be opened passes, without being read; a pipe without a writer is
// refused at once rather than waited on.
TEST_F(FileTest, RegularFileIsReadableSaysWhyNot) {
  ASSERT_TRUE(platform::write_file_atomic(path("f.mif"), "x", nullptr));
  fs::create_directories(m_dir / "dir");
  fs::create_symlink(path("f.mif"), path("link.mif"));
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  struct CASE {
    std::string path;
    const char* reason;  // "" when readable
  };
  const CASE cases[] = {{path("f.mif"), ""},
                        {path("link.mif"), ""},
                        {path("absent"), "No such file or directory"},
                        {path("dir"), "Is a directory"},
                        {"/dev/null", "a device, not a file"},
                        {path("pipe"), "not a regular file"}};
  for (const CASE& c : cases) {
    std::string reason = "stale";
    EXPECT_EQ(platform::regular_file_is_readable(c.path, &reason), *c.reason == '\0') << c.path;
    if (*c.reason != '\0') {
      EXPECT_EQ(reason, c.reason) << c.path;
    }
  }
}

}  // namespace
