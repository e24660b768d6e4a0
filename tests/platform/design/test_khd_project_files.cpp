// The project file, the snapshot list and the version index: round trips, atomic writes, and tables
// of malformed files that must fail with the file, line and column of the fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/ostrel_fstream.h"
#include "platform/base/text_words.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_revision_lock.h"
#include "platform/design/khd_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using platform::test::read_all;

namespace fs = std::filesystem;

class ProjectFiles : public platform::test::TEMP_DIR_TEST {
 protected:
};

TEST_F(ProjectFiles, ProjectRoundTrips) {
  platform::KPF_PROJECT_FILE one{"blinky", {"blinky"}, ""};
  ASSERT_TRUE(platform::kpf_write_project_file(path("blinky.kpf"), one, nullptr));
  platform::KPF_PROJECT_FILE back;
  std::string error;
  ASSERT_TRUE(platform::kpf_read_project_file(path("blinky.kpf"), &back, &error)) << error;
  EXPECT_EQ(back.project, "blinky");
  EXPECT_EQ(back.revisions, std::vector<std::string>{"blinky"});
  EXPECT_EQ(back.default_revision, "blinky");  // the first revision when none is named
  const std::string first = read_all(path("blinky.kpf"));
  ASSERT_TRUE(platform::kpf_write_project_file(path("blinky.kpf"), back, &error)) << error;
  EXPECT_EQ(read_all(path("blinky.kpf")), first);

  // Names with blanks and quotes survive; the default keeps its place.
  platform::KPF_PROJECT_FILE two{"my \"chip\"", {"a b", "c'd"}, "c'd"};
  ASSERT_TRUE(platform::kpf_write_project_file(path("two.kpf"), two, &error)) << error;
  ASSERT_TRUE(platform::kpf_read_project_file(path("two.kpf"), &back, &error)) << error;
  EXPECT_EQ(back.project, two.project);
  EXPECT_EQ(back.revisions, two.revisions);
  EXPECT_EQ(back.default_revision, "c'd");
}

// A project or revision name is a file name: why one cannot be, for the messages that refuse it.
TEST(DesignNames, ARefusedNameSaysWhy) {
  const struct {
    std::string name;
    const char* problem;  // "" for a good name
  } cases[] = {
      {"top", ""},
      {"a", ""},
      {"a.b", ""},
      {"...", ""},
      {"a b~", ""},
      {"\xc3\xa9", ""},
      {"", "it is empty"},
      {".", "it is \".\""},
      {"..", "it is \"..\""},
      {"a/b", "it holds '/'"},
      {"/", "it holds '/'"},
      {"a\\b", "it holds '\\'"},
      {"s\x01", "it holds control character 0x01"},
      {"\x1f", "it holds control character 0x1F"},
      {"a\tb", "it holds control character 0x09"},
      {"a\x7f", "it holds control character 0x7F"},
      {std::string("a\0b", 3), "it holds control character 0x00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::control_characters_escaped(c.name));
    EXPECT_EQ(platform::khd_design_name_problem(c.name), c.problem);
    EXPECT_EQ(platform::khd_is_valid_design_name(c.name), std::string(c.problem).empty());
  }
  EXPECT_EQ(platform::khd_design_name_refusal("s\x01", "revision"),
            "\"s\\x01\" is not a valid revision name: it holds control character 0x01");
  std::string error;
  std::string text;
  EXPECT_FALSE(platform::kpf_project_text({"p", {"a\x02"}, ""}, &text, &error));
  EXPECT_EQ(error, "\"a\\x02\" is not a valid revision name: it holds control character 0x02");
}

TEST_F(ProjectFiles, WriterRefusesWhatItCouldNotReadAndKeepsTheOldFile) {
  ASSERT_TRUE(platform::kpf_write_project_file(path("p.kpf"), {"p", {"r"}, "r"}, nullptr));
  const std::string before = read_all(path("p.kpf"));
  const platform::KPF_PROJECT_FILE bad[] = {
      {"", {"r"}, ""},    {"p", {}, ""},     {"p", {"r", "r"}, ""}, {"p", {"r"}, "other"},
      {"p", {"a/b"}, ""}, {"p", {".."}, ""}, {"p\n", {"r"}, ""},
  };
  for (const auto& project : bad) {
    std::string error;
    EXPECT_FALSE(platform::kpf_write_project_file(path("p.kpf"), project, &error)) << project.project;
    EXPECT_NE(error.find(path("p.kpf")), std::string::npos) << error;
  }
  EXPECT_EQ(read_all(path("p.kpf")), before);
}

struct MALFORMED {
  const char* text;
  const char* where;  // ":line:column:" or ": " for faults without a place
  const char* what;
};

// Runs one parser over a table; every error must start with the file name and its place.
template <typename PARSE>
void expect_errors(const char* file, const std::vector<MALFORMED>& cases, PARSE parse) {
  for (const MALFORMED& c : cases) {
    std::string error;
    EXPECT_FALSE(parse(c.text, file, &error)) << c.text;
    EXPECT_EQ(error.rfind(std::string(file) + c.where, 0), 0u) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(ProjectNames, ADirectoryNamesItsProjectByTheDirectoryItResolvesTo) {
  const std::string cwd = fs::current_path().filename().string();
  struct CASE {
    std::string dir;
    std::string name;
  } cases[] = {
      {"work/demo", "demo"}, {"work/demo/", "demo"},   {"work/demo/..", "work"}, {"work/./demo//", "demo"},
      {".", cwd},            {"/", ""},                {"/tmp", "tmp"},
  };
  for (const CASE& c : cases) EXPECT_EQ(platform::khd_project_name_of_dir(c.dir), c.name) << c.dir;
}

TEST(MalformedFiles, ProjectFile) {
  expect_errors("x.kpf",
                {
                    {"", ": ", "empty file"},
                    {"# only a comment\n", ": ", "empty file"},
                    {"project \"p\"\n", ":1:1:", "expected \"kpf_format\" first"},
                    {"kpf_format 2\n", ":1:12:", "unsupported version 2"},
                    {"kpf_format one\n", ":1:12:", "bad version"},
                    {"\"kpf_format\" 1\n", ":1:1:", "expected \"kpf_format\" first"},
                    {"kpf_format 1 1\n", ":1:1:", "expected \"kpf_format <version>\""},
                    {"kpf_format 1\nproject \"p\nrevision r\n", ":2:9:", "unterminated quoted word"},
                    {"kpf_format 1\nproject \"p\"x\n", ":2:12:", "expected a blank after the closing quote"},
                    {"kpf_format 1\nproject p q\n", ":2:11:", "exactly one value"},
                    {"kpf_format 1\nproject\n", ":2:1:", "exactly one value"},
                    {"kpf_format 1\nproject p\nproject q\n", ":3:1:", "a second \"project\""},
                    {"kpf_format 1\nproject p\nrevision r\nrevision r\n", ":4:10:", "listed twice"},
                    {"kpf_format 1\nproject p\nrevision \"a/b\"\n", ":3:10:", "not a valid revision name"},
                    {"kpf_format 1\nproject p\nrevisions r\n", ":3:1:", "unknown keyword \"revisions\""},
                    {"kpf_format 1\nproject p\nrevision r\x01\n", ":3:11:", "control character"},
                    {"kpf_format 1\nrevision r\n", ": ", "no \"project\" line"},
                    {"kpf_format 1\nproject p\n", ": ", "no \"revision\" line"},
                    {"kpf_format 1\nproject p\nrevision r\ndefault_revision s\n", ":4:18:", "not a revision"},
                    {"kpf_format 1\nproject p\nrevision r\ndefault_revision r\ndefault_revision r\n", ":5:1:",
                     "a second \"default_revision\""},
                },
                [](const char* text, const char* file, std::string* error) {
                  platform::KPF_PROJECT_FILE out;
                  return platform::kpf_parse_project_text(text, file, &out, error);
                });
}

TEST(MalformedFiles, SnapshotList) {
  expect_errors("r.snapshots",
                {
                    {"snapshot 1\n", ":1:1:", "expected \"snapshots_format\" first"},
                    {"snapshots_format 1\nsnapshot 0\n", ":2:10:", "bad snapshot id \"0\""},
                    {"snapshots_format 1\nsnapshot -3\n", ":2:10:", "bad snapshot id"},
                    {"snapshots_format 1\nsnapshot 99999999999\n", ":2:10:", "bad snapshot id"},
                    {"snapshots_format 1\nsnapshot 4294967296\n", ":2:10:", "bad snapshot id \"4294967296\""},
                    {"snapshots_format 1\nsnapshot 2\nsnapshot 2\n", ":3:10:", "not above"},
                    {"snapshots_format 1\nsnapshot 3\nsnapshot 1\n", ":3:10:", "not above"},
                    {"snapshots_format 1\nlatest 1\n", ":2:1:", "unknown keyword"},
                    {"snapshots_format 1\nsnapshot 1 2\n", ":2:", "exactly one value"},
                },
                [](const char* text, const char* file, std::string* error) {
                  std::vector<uint64_t> ids;
                  return platform::khd_parse_snapshot_list(text, file, &ids, error);
                });
}

TEST(MalformedFiles, VersionIndex) {
  const std::string good = "db_info_format 1\nversion_index 1\nrevision r\nlatest_snapshot 2\n";
  DBM_INFO_DATA info;
  std::string error;
  ASSERT_TRUE(DBM_INFO::parse(good, "r.db_info", &info, &error)) << error;
  expect_errors("r.db_info",
                {
                    {"version_index 1\n", ":1:1:", "expected \"db_info_format\" first"},
                    {"db_info_format 1\nversion_index x\n", ":2:15:", "bad version index"},
                    {"db_info_format 1\nversion_index 0\n", ":2:15:", "bad version index"},
                    {"db_info_format 1\nversion_index 1\nversion_index 1\n", ":3:1:", "a second"},
                    {"db_info_format 1\nrevision \"\"\n", ":2:10:", "not a valid revision name"},
                    {"db_info_format 1\nversion_index 1\nrevision r\n", ": ", "no \"latest_snapshot\" line"},
                    {"db_info_format 1\nrevision r\nlatest_snapshot 0\n", ": ", "no \"version_index\" line"},
                    {"db_info_format 1\nversion_index 1 2\n", ":2:", "exactly one value"},
                    {"db_info_format 1\nlatest 1\n", ":2:1:", "unknown keyword"},
                    {"db_info_format 1\nversion_index 1\nrevision r\nlatest_snapshot x\n", ":4:17:", "bad"},
                    {"db_info_format 1\nversion_index 1\nrevision r\nlatest_snapshot 4294967296\n", ":4:17:", "bad"},
                },
                [](const char* text, const char* file, std::string* error) {
                  DBM_INFO_DATA out;
                  return DBM_INFO::parse(text, file, &out, error);
                });
}

// The line rules common to the files: LF or CR LF line ends, the last line without one, blank lines,
// and comment lines (a first word that starts with "#"; a quoted "#" word is a record) read as the
// plain file does.
TEST(MalformedFiles, LineEndsBlankLinesAndCommentsAsThePlainFile) {
  const auto dressed = [](const std::vector<std::string>& lines) {
    std::string text = "# written by hand\r\n\r\n";
    for (const std::string& line : lines) text += line + "\r\n  \t\r\n#" + line + "\r\n";
    text.resize(text.size() - 2);  // the last line without its line end
    return text;
  };
  std::string error;
  platform::KPF_PROJECT_FILE project;
  ASSERT_TRUE(platform::kpf_parse_project_text(
      dressed({"kpf_format 1", "project \"p\"", "revision a", "revision \"b\"", "default_revision b"}), "x.kpf",
      &project, &error))
      << error;
  EXPECT_EQ(project.project, "p");
  EXPECT_EQ(project.revisions, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(project.default_revision, "b");
  // Without a default_revision line the first revision is the default.
  ASSERT_TRUE(platform::kpf_parse_project_text("kpf_format 1\nproject p\nrevision a\nrevision b\n", "x.kpf", &project,
                                               &error))
      << error;
  EXPECT_EQ(project.default_revision, "a");
  std::vector<uint64_t> ids;
  ASSERT_TRUE(platform::khd_parse_snapshot_list(dressed({"snapshots_format 1", "snapshot 2", "snapshot 7"}),
                                                "r.snapshots", &ids, &error))
      << error;
  EXPECT_EQ(ids, (std::vector<uint64_t>{2, 7}));
  // The largest id a snapshot can have (one past it is refused, MalformedFiles.SnapshotList).
  ASSERT_TRUE(platform::khd_parse_snapshot_list("snapshots_format 1\nsnapshot 4294967294\nsnapshot 4294967295",
                                                "r.snapshots", &ids, &error))
      << error;
  EXPECT_EQ(ids, (std::vector<uint64_t>{4294967294u, 4294967295u}));
  DBM_INFO_DATA info;
  ASSERT_TRUE(DBM_INFO::parse(
      dressed({"db_info_format 1", "version_index 3", "revision \"r\"", "latest_snapshot 7"}), "r.db_info", &info,
      &error))
      << error;
  EXPECT_EQ(info.version_index, 3);
  EXPECT_EQ(info.revision, "r");
  EXPECT_EQ(info.latest_snapshot, 7u);
  ASSERT_TRUE(DBM_INFO::parse("db_info_format 1\nversion_index 1\nrevision r\nlatest_snapshot 4294967295\n", "r.db_info",
                              &info, &error))
      << error;
  EXPECT_EQ(info.latest_snapshot, 4294967295u);

  expect_errors("r.snapshots",
                {
                    {"snapshots_format 1\r\n\"#snapshot\" 1\r\n", ":2:1:", "unknown keyword"},
                    {"snapshots_format 1\r\nsnapshot 1\r\r\n", ":2:", "control character"},
                },
                [](const char* text, const char* file, std::string* error) {
                  std::vector<uint64_t> ids;
                  return platform::khd_parse_snapshot_list(text, file, &ids, error);
                });
}

TEST_F(ProjectFiles, SnapshotListAndVersionIndexRoundTrip) {
  std::vector<uint64_t> ids;
  std::string error;
  // A revision never compiled has no list: an empty list, not an error; something else in the
  // list's place is an error.
  ids = {7};
  ASSERT_TRUE(platform::khd_read_snapshot_list(path("none.snapshots"), &ids, &error)) << error;
  EXPECT_TRUE(ids.empty());
  fs::create_directories(path("dir.snapshots"));
  EXPECT_FALSE(platform::khd_read_snapshot_list(path("dir.snapshots"), &ids, &error));
  EXPECT_NE(error.find("dir.snapshots: cannot read the file"), std::string::npos) << error;
  ASSERT_TRUE(platform::khd_write_snapshot_list(path("r.snapshots"), {1, 4, 9}, &error)) << error;
  ASSERT_TRUE(platform::khd_read_snapshot_list(path("r.snapshots"), &ids, &error)) << error;
  EXPECT_EQ(ids, (std::vector<uint64_t>{1, 4, 9}));
  EXPECT_FALSE(platform::khd_write_snapshot_list(path("r.snapshots"), {4, 1}, &error));

  DBM_INFO_DATA info;
  info.version_index = ver_get_current_version_index_number();
  info.revision = "r";
  info.latest_snapshot = 9;
  ASSERT_TRUE(DBM_INFO::write(path("r.db_info"), info, &error)) << error;
  DBM_INFO_DATA back;
  ASSERT_TRUE(DBM_INFO::read(path("r.db_info"), &back, &error)) << error;
  EXPECT_EQ(back.version_index, info.version_index);
  EXPECT_EQ(back.revision, "r");
  EXPECT_EQ(back.latest_snapshot, 9u);
  EXPECT_TRUE(DBM_INFO::is_version_consistent(path("r.db_info"), false, false));
  EXPECT_EQ(DBM_INFO::get_version_index(path("r.db_info")), ver_get_current_version_index_number());

  // An older database reads, but with another index; a missing or broken one is not consistent.
  info.version_index = ver_get_current_version_index_number() + 1;
  ASSERT_TRUE(DBM_INFO::write(path("new.db_info"), info, &error)) << error;
  EXPECT_NE(DBM_INFO::get_version_index(path("new.db_info")), ver_get_current_version_index_number());
  EXPECT_FALSE(DBM_INFO::is_version_consistent(path("missing.db_info"), false, false));
  EXPECT_EQ(DBM_INFO::get_version_index(path("missing.db_info")), -1);
  EXPECT_FALSE(DBM_INFO::read(path("missing.db_info"), &back, &error));
  EXPECT_EQ(error.rfind(path("missing.db_info") + ": cannot read the file", 0), 0u) << error;
}

}  // namespace

namespace {

// A project "p" with revisions "a" (compiled, with settings and a lock) and "b" (never compiled, no
// settings yet), a project file that does not read, and the links and names a user may type.
class OutputsOutsideDatabase : public platform::test::TEMP_DIR_TEST {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::kpf_write_project_file(path("p.kpf"), {"p", {"a", "b"}, "a"}, nullptr));
    platform::test::write_all(path("a.ksf"), "set_global_assignment -name DEVICE X\n");
    platform::test::write_all(path("a.lock"), "");
    fs::create_directories(m_dir / "db");
    fs::create_directories(m_dir / "dbx");
    fs::create_directories(m_dir / "export");
    platform::test::write_all(path("db/a.1.kdb"), "kdb_format 1\n");
    platform::test::write_all(path("broken.kpf"), "not a project file\n");
    platform::test::write_all(path("notes.txt"), "mine\n");
    fs::create_symlink("a.ksf", m_dir / "settings.link");
    fs::create_symlink("settings.link", m_dir / "settings2.link");
    fs::create_symlink("db/a.9.kdb", m_dir / "dangling.link");
    fs::create_symlink("dangling.link", m_dir / "chain.link");
    fs::create_symlink(m_dir / "db" / "new.kdb", m_dir / "absolute.link");
    fs::create_symlink("b.ksf", m_dir / "future.link");
    fs::create_symlink("loop.link", m_dir / "loop.link");
    fs::create_symlink("db", m_dir / "dblink");
    fs::create_symlink("notes.txt", m_dir / "notes.link");
    fs::create_hard_link(m_dir / "p.kpf", m_dir / "kpf.hard");
    fs::create_hard_link(m_dir / "a.ksf", m_dir / "export" / "a.ksf");
    fs::create_hard_link(m_dir / "db" / "a.1.kdb", m_dir / "snapshot.hard");
    fs::create_hard_link(m_dir / "notes.txt", m_dir / "dbx" / "notes.txt");
    fs::create_hard_link(m_dir / "notes.txt", m_dir / "notes.hard");
    fs::create_symlink("a.journal", m_dir / "journal.link");
    fs::create_symlink("export", m_dir / "export.link");
  }
};

// What khd_check_output answers for a target below the project directory, written for the file of
// `kind` of `revision`.
struct OUTPUT_CASE {
  std::string target;  // below the project directory
  const char* what;    // in the refusal; null: the write is allowed
  platform::KHD_RUN_FILE_KIND kind = platform::KHD_RUN_FILE_KIND::none;
  std::string revision = "a";
};

TEST_F(OutputsOutsideDatabase, RefusesEveryFileOfTheRunHoweverItIsNamed) {
  using K = platform::KHD_RUN_FILE_KIND;
  const OUTPUT_CASE cases[] = {
      {"p.kpf", "is the project file"},
      {"broken.kpf", "is the project file"},
      {"a.ksf", "is the settings file of revision \"a\""},
      {"b.ksf", "is the settings file of revision \"b\""},
      {"a.lock", "is the lock of revision \"a\""},
      {"b.lock", "is the lock of revision \"b\""},
      {"a.journal", "is the record of a change of revision \"a\""},
      {"b.journal", "is the record of a change of revision \"b\""},
      {"a.netshell.kmsg", "is a message file of revision \"a\""},
      {"b.netshell.kmsg", "is a message file of revision \"b\""},
      {"a.rcf", "is the routing-constraints file of revision \"a\""},
      {".a.ksf.tmp-12-0", "is a temporary of the settings file of revision \"a\""},
      {".a.journal.tmp-12-0", "is a temporary of the record of a change of revision \"a\""},
      {"export/a.kdb", "is the exported design of revision \"a\""},
      {"export/b.kmeta", "is the atom metadata of revision \"b\""},
      {"export/core.kblk", "is a block file"},
      {"export/.core.kblk.tmp-3-3", "is a temporary of a block file"},
      {"db", "is the project database directory"},
      {"db/", "is the project database directory"},
      {"export", "is the project's export directory"},
      {"export/", "is the project's export directory"},
      {"export.link", "is the project's export directory"},
      {"dbx/../export", "is the project's export directory"},
      {"db/a.1.kdb", "is in the project database directory"},
      {"db/a.snapshots", "is in the project database directory"},
      {"db/sub/new.rcf", "is in the project database directory"},
      {"./db/./a.1.kdb", "is in the project database directory"},
      {"export/../db/a.1.kdb", "is in the project database directory"},
      {"nowhere/../a.ksf", "is the settings file of revision \"a\""},
      {"dbx/../p.kpf", "is the project file"},
      {"settings.link", "is the settings file of revision \"a\""},
      {"settings2.link", "is the settings file of revision \"a\""},
      {"dangling.link", "is in the project database directory"},
      {"chain.link", "is in the project database directory"},
      {"absolute.link", "is in the project database directory"},
      {"future.link", "is the settings file of revision \"b\""},
      {"journal.link", "is the record of a change of revision \"a\""},
      {"dblink/a.1.kdb", "is in the project database directory"},
      {"dblink/new.rcf", "is in the project database directory"},
      {"kpf.hard", "is the project file"},
      {"export/a.ksf", "is the settings file of revision \"a\""},
      {"snapshot.hard", "is in the project database directory"},
      // The one file the output is for, and only that one.
      {"a.rcf", nullptr, K::rcf},
      {"b.rcf", "is the routing-constraints file of revision \"b\"", K::rcf},
      {"b.rcf", nullptr, K::rcf, ""},
      {"b.journal", "is the record of a change of revision \"b\"", K::rcf, ""},
      {".a.rcf.tmp-5-0", "is a temporary of the routing-constraints file of revision \"a\"", K::rcf},
      {"a.ksf", "is the settings file of revision \"a\"", K::rcf},
      {"export/a.kdb", nullptr, K::exported_design},
      {"export/b.kdb", "is the exported design of revision \"b\"", K::exported_design},
      {"export/a.kdb", "is the exported design of revision \"a\"", K::metadata},
      {"export/a.kmeta", nullptr, K::metadata},
      {"export/core.kblk", nullptr, K::block},
      {"export/a.kmeta", "is the atom metadata of revision \"a\"", K::block},
      // A revision the run names is the project's even where no project file lists it.
      {"c.journal", "is the record of a change of revision \"c\"", K::none, "c"},
      // What the run does not write is the user's, over an existing file too.
      {"out.rcf", nullptr},
      {"notes.txt", nullptr},
      {"new.kpf.txt", nullptr},
      {"a.ksf.rcf", nullptr},
      {"c.ksf", nullptr},
      {"c.journal", nullptr},
      {"a.b.kmsg.txt", nullptr},
      {"db.rcf", nullptr},
      {"export.rcf", nullptr},
      {"dbx/a.1.kdb", nullptr},
      {"dbx/a.journal", nullptr},
      {"export/notes.txt", nullptr},
      {"export/a.1.kdb", nullptr},
      {"notes.hard", nullptr},
      {"loop.link", nullptr},  // the writer reports the loop
  };
  const platform::KHD_PROJECT_DIR project = platform::khd_open_project(m_dir.string());
  for (const OUTPUT_CASE& c : cases) {
    SCOPED_TRACE(c.target + " for " + platform::khd_run_file_what(c.kind));
    const std::string target = path(c.target);
    std::string error;
    const bool allowed = platform::khd_check_output(*project, target, c.kind, c.revision, &error);
    if (c.what == nullptr) {
      EXPECT_TRUE(allowed) << error;
      EXPECT_EQ(error, "");
      continue;
    }
    EXPECT_FALSE(allowed);
    EXPECT_EQ(error.rfind("\"" + target + "\" " + c.what, 0), 0u) << error;
    EXPECT_NE(error.find("name another file"), std::string::npos) << error;
  }
}

// The error names the file the target would replace when a link, ".." or another name hides it,
// and only then.
TEST_F(OutputsOutsideDatabase, NamesTheHiddenFileOnlyWhenTheNameDiffers) {
  const platform::KHD_PROJECT_DIR project = platform::khd_open_project(m_dir.string());
  const auto check = [&](const std::string& target) {
    std::string error;
    EXPECT_FALSE(platform::khd_check_output(*project, target, platform::KHD_RUN_FILE_KIND::none, "a", &error))
        << target;
    return error;
  };
  const std::string kept = fs::weakly_canonical(m_dir / "a.ksf").string();
  const std::string db = fs::weakly_canonical(m_dir / "db").string();
  EXPECT_NE(check(path("settings.link")).find("\"a\" (" + kept + "):"), std::string::npos);
  EXPECT_NE(check(path("dblink/x")).find("directory (" + db + "):"), std::string::npos);
  EXPECT_NE(check(path("kpf.hard")).find("the project file (" + path("p.kpf") + "):"), std::string::npos);
  EXPECT_EQ(check(kept), "\"" + kept +
                             "\" is the settings file of revision \"a\": the project's own files are never "
                             "written over; name another file");
  EXPECT_EQ(check(db).find(" ("), std::string::npos);
}

// The project directory may be named relatively, or through a link of its own: the database is the
// same directory. Renamed after the run opened it, it is still the run's: the directory a target
// leads to is judged by what it is.
TEST_F(OutputsOutsideDatabase, TheProjectDirectoryMayBeALinkOrRenamed) {
  const fs::path link = m_dir.parent_path() / (m_dir.filename().string() + ".link");
  fs::create_symlink(m_dir, link);
  const auto allowed = [](const platform::DIR_HANDLE& project, const std::string& target) {
    std::string error;
    return platform::khd_check_output(project, target, platform::KHD_RUN_FILE_KIND::none, "a", &error);
  };
  const platform::KHD_PROJECT_DIR by_link = platform::khd_open_project(link.string());
  const platform::KHD_PROJECT_DIR by_name = platform::khd_open_project(m_dir.string());
  EXPECT_FALSE(allowed(*by_link, path("db/a.1.kdb")));
  EXPECT_FALSE(allowed(*by_name, (link / "a.ksf").string()));
  EXPECT_FALSE(allowed(*by_link, (link / "b.lock").string()));
  EXPECT_FALSE(allowed(*by_link, (link / "a.journal").string()));
  EXPECT_TRUE(allowed(*by_link, (link / "out.rcf").string()));
  fs::remove(link);

  const fs::path moved = m_dir.parent_path() / (m_dir.filename().string() + ".moved");
  fs::rename(m_dir, moved);
  EXPECT_FALSE(allowed(*by_name, (moved / "db").string()));
  EXPECT_FALSE(allowed(*by_name, (moved / "export").string()));
  EXPECT_FALSE(allowed(*by_name, (moved / "a.journal").string()));
  EXPECT_FALSE(allowed(*by_name, (moved / "a.netshell.kmsg").string()));
  EXPECT_FALSE(allowed(*by_name, (moved / "db" / "new.rcf").string()));
  EXPECT_FALSE(allowed(*by_name, (moved / "export" / "a.kdb").string()));
  EXPECT_TRUE(allowed(*by_name, (moved / "out.rcf").string()));
  fs::rename(moved, m_dir);
}

}  // namespace

namespace {

// A project directory "proj" in `dir` with links below it (db/ and a dangling one to `outside`,
// inner/ to its own real/) and a file, a project link "proj.link", a link "elsewhere" to `outside`
// and a file "plain" beside it.
std::string linked_project(const fs::path& dir, const fs::path& outside) {
  const std::string project = (dir / "proj").string();
  fs::create_directories(project + "/real");
  fs::create_directory_symlink(outside, project + "/db");
  fs::create_directory_symlink("real", project + "/inner");
  fs::create_symlink(outside / "nothing", project + "/dangling");
  platform::test::write_all(project + "/file", "");
  platform::test::write_all((dir / "plain").string(), "");
  fs::create_directory_symlink(project, dir / "proj.link");
  fs::create_directory_symlink(outside, dir / "elsewhere");
  return project;
}

// The directories a run writes in: made where missing, never through a link below the project
// directory (however the link is named or where it leads), followed above it and outside it.
TEST_F(ProjectFiles, ProjectDirectoriesAreMadeButNeverThroughALinkInTheProject) {
  platform::test::SCOPED_TEMP_DIR outside("project_dir_victim");
  const std::string project = linked_project(m_dir, outside.dir());
  const std::string link = std::string(platform::k_file_is_link);
  const struct {
    std::string root;
    std::string dir;
    std::string error;  // "" when made or already there
    bool made;
  } cases[] = {
      {project, project + "/export", "", true},
      {project, project + "/export", "", false},
      {project, project + "/a/b/c", "", true},
      {project, project + "/real", "", false},
      {project, project + "/real/", "", false},
      {project, project, "", false},
      {project, project + "/db", project + "/db: " + link, false},
      {project, project + "/db/sub", project + "/db: " + link, false},
      {project, project + "/inner/x", project + "/inner: " + link, false},
      {project, project + "/./real/../db", project + "/db: " + link, false},
      {project, project + "/dangling", project + "/dangling: " + link, false},
      {project, project + "/file", project + "/file: cannot make the directory: Not a directory", false},
      {project, project + "/file/sub", project + "/file/sub: cannot make the directory: Not a directory", false},
      // Above the project and outside it, links are the user's.
      {path("proj.link"), path("proj.link") + "/made", "", true},
      {path("proj.link"), path("proj.link"), "", false},
      {project, path("elsewhere") + "/out", "", true},
      {project, path("proj/../elsewhere/out2"), "", true},
      {project, path("plain/out"), path("plain/out") + ": cannot make the directory: Not a directory", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    std::string error = "untouched";
    bool made = !c.made;
    EXPECT_EQ(platform::khd_make_project_dir(c.root, c.dir, &made, &error), c.error.empty()) << error;
    EXPECT_EQ(error, c.error.empty() ? "untouched" : c.error);
    EXPECT_EQ(made, c.made);
    if (c.error.empty()) EXPECT_TRUE(fs::is_directory(c.dir));
  }
  // Neither the reason nor whether it was made need be asked for.
  EXPECT_FALSE(platform::khd_make_project_dir(project, project + "/db", nullptr, nullptr));
  EXPECT_TRUE(platform::khd_make_project_dir(project, project + "/more", nullptr, nullptr));
  EXPECT_TRUE(fs::is_directory(project + "/more"));
  // Nothing was made where a link in the project leads.
  EXPECT_EQ(std::distance(fs::directory_iterator(outside.dir()), fs::directory_iterator()), 2);
  EXPECT_TRUE(fs::is_directory(outside.path("out")));
  EXPECT_TRUE(fs::is_directory(outside.path("out2")));
  EXPECT_FALSE(fs::exists(project + "/real/x"));
}

// The same walk for reading: the handle is of the directory named, never reached through a link
// below the project directory; one that is not there is nothing to read (a closed handle named as
// the directory), and is not made.
TEST_F(ProjectFiles, ProjectDirectoriesAreOpenedForReadingNeverThroughALinkInTheProject) {
  platform::test::SCOPED_TEMP_DIR outside("project_dir_read");
  const std::string project = linked_project(m_dir, outside.dir());
  platform::test::write_all(project + "/real/kept", "kept");
  platform::test::write_all(outside.path("kept"), "outside");
  const std::string link = std::string(platform::k_file_is_link);
  const struct {
    std::string root;
    std::string dir;
    std::string error;  // "" when opened or not there
    bool open;
  } cases[] = {
      {project, project + "/real", "", true},
      {project, project + "/real/", "", true},
      {project, project + "/absent", "", false},
      {project, project + "/absent/deeper", "", false},
      {project, project + "/db", project + "/db: " + link, false},
      {project, project + "/inner", project + "/inner: " + link, false},
      {project, project + "/dangling", project + "/dangling: " + link, false},
      {project, project + "/file", project + "/file: cannot open the directory: Not a directory", false},
      {path("proj.link"), path("proj.link") + "/real", "", true},
      {project, path("elsewhere"), "", true},
      {project, path("nowhere"), "", false},
      {project, path("plain"), path("plain") + ": cannot open the directory: Not a directory", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    platform::DIR_HANDLE dir;
    std::string error = "untouched";
    bool made = true;
    EXPECT_EQ(platform::khd_open_project_dir(c.root, c.dir, false, &dir, &made, &error), c.error.empty());
    EXPECT_EQ(error, c.error.empty() ? "untouched" : c.error);
    EXPECT_EQ(dir.is_open(), c.open);
    EXPECT_FALSE(made);
    if (!c.error.empty()) continue;
    EXPECT_EQ(dir.path(), c.dir);
    std::string text;
    std::string why;
    EXPECT_EQ(platform::khd_read_whole_file(dir, "kept", &text, &why), c.open) << why;
    if (!c.open) EXPECT_EQ(why, dir.path_of("kept") + ": cannot read the file: No such file or directory");
  }
  EXPECT_FALSE(fs::exists(project + "/absent"));
  EXPECT_FALSE(fs::exists(path("nowhere")));
  EXPECT_EQ(std::distance(fs::directory_iterator(outside.dir()), fs::directory_iterator()), 1);
}

// A file a user names that comes to the project another way than by the project's own name (a
// link of the user's to the project, or ".." back into it) is the project's from there on: a link
// in the project on the rest of its way is refused, for reading as for writing; links outside the
// project and above it are the user's.
TEST_F(ProjectFiles, AFileNamedThroughAnotherNameOfTheProjectNeverGoesThroughItsLinks) {
  platform::test::SCOPED_TEMP_DIR outside("project_alias_victim");
  const std::string project = linked_project(m_dir, outside.dir());
  platform::test::write_all(project + "/real/kept", "kept");
  platform::test::write_all(outside.path("kept"), "outside");
  // A link of the user's to a directory below the project, and a link in that directory.
  fs::create_directory_symlink(project + "/real", path("realalias"));
  fs::create_directory_symlink(outside.dir(), project + "/real/sub");
  const platform::KHD_PROJECT_DIR handle = platform::khd_open_project(project);
  ASSERT_TRUE(handle->is_open());
  const std::string link = std::string(platform::k_file_is_link);
  const struct {
    std::string file;
    std::string error;  // "" when read
    std::string text;
  } cases[] = {
      {path("realalias") + "/kept", "", "kept"},
      {path("realalias") + "/sub/kept", path("realalias") + "/sub: " + link, ""},
      {path("proj.link") + "/real/kept", "", "kept"},
      {path("proj.link") + "/inner/kept", path("proj.link") + "/inner: " + link, ""},
      {path("proj.link") + "/db/kept", path("proj.link") + "/db: " + link, ""},
      {path("proj.link") + "/real/../inner/kept", path("proj.link") + "/real/../inner: " + link, ""},
      {path("proj/../proj.link/db/kept"), path("proj/../proj.link/db") + ": " + link, ""},
      {path("elsewhere") + "/kept", "", "outside"},
      {path("proj/../elsewhere/kept"), "", "outside"},
      {project + "/inner/kept", project + "/inner: " + link, ""},
      {project + "/real/kept", "", "kept"},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string text;
    std::string why = "untouched";
    EXPECT_EQ(platform::khd_read_project_file(*handle, c.file, &text, &why), c.error.empty()) << why;
    EXPECT_EQ(c.error.empty() ? text : why, c.error.empty() ? c.text : c.error);
    // Writing takes the same way: nothing is made where the project's link leads.
    const std::string made = "new" + std::to_string(++row);
    platform::DIR_HANDLE dir;
    std::string name;
    std::string error = "untouched";
    EXPECT_EQ(platform::khd_open_file_dir(*handle, (fs::path(c.file).parent_path() / made / "o.rcf").string(), true,
                                          &dir, &name, &error),
              c.error.empty())
        << error;
    if (c.error.empty()) continue;
    EXPECT_FALSE(fs::exists(outside.path(made)));
    EXPECT_FALSE(fs::exists(project + "/real/" + made));
  }
  // A directory outside the project that is not there is nothing to read, and no error.
  platform::DIR_HANDLE none;
  std::string name;
  std::string why = "untouched";
  EXPECT_TRUE(platform::khd_open_file_dir(*handle, path("elsewhere") + "/absent/deeper/o.rcf", false, &none, &name,
                                          &why))
      << why;
  EXPECT_FALSE(none.is_open());
  EXPECT_EQ(why, "untouched");
  // A ".." after a link is the system's: the handle names the directory it resolved, absolutely.
  fs::create_directory_symlink(project + "/real", path("deep"));
  EXPECT_EQ(platform::khd_open_project(path("deep") + "/..")->path(), fs::canonical(project).string());
  EXPECT_EQ(platform::khd_open_project(project)->path(), project);
}

// The project directory exchanged again and again with a link to a copy of it (whose files differ)
// while a run reads its files by the names the design gives them and takes its lock: every file
// comes from the directory the run opened, and the lock file is made there, never in the copy.
TEST_F(ProjectFiles, TheFilesOfTheProjectComeFromTheDirectoryItOpenedWhileItsNameIsExchanged) {
  const fs::path work = m_dir / "work" / "p";
  const fs::path copy = m_dir / "copy" / "p";
  for (const auto& [dir, text] : {std::pair{work, "own"}, std::pair{copy, "copy"}}) {
    fs::create_directories(dir / "db");
    platform::test::write_all((dir / "m.mif").string(), text);
    platform::test::write_all((dir / "db" / "x").string(), text);
  }
  fs::create_directories(m_dir / "links");
  fs::create_directory_symlink(copy, m_dir / "links" / "p");
  const platform::KHD_PROJECT_DIR handle = platform::khd_open_project(work.string());
  ASSERT_TRUE(handle->is_open());
  int wrong = 0;
  {
    platform::test::EXCHANGE_LOOP_PROCESS loop(work, m_dir / "links" / "p");
    for (int i = 0; i < 400; ++i) {
      std::string text;
      std::string why;
      if (!platform::khd_read_project_file(*handle, (work / "m.mif").string(), &text, &why) || text != "own") ++wrong;
      platform::DIR_HANDLE db;
      if (!platform::khd_open_db_dir(*handle, false, &db, nullptr, &why) ||
          !platform::khd_read_whole_file(db, "x", &text, &why) || text != "own")
        ++wrong;
      if (i % 20 != 0) continue;
      std::string error;
      const auto lock = platform::KHD_REVISION_LOCK::acquire(*handle, "p", platform::KHD_LOCK_MODE::exclusive,
                                                             std::chrono::milliseconds(0), nullptr, &error);
      if (!lock) ++wrong;
    }
    EXPECT_GT(loop.stop(), 0u);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(fs::is_regular_file(work / "p.lock"));
  EXPECT_FALSE(fs::exists(copy / "p.lock"));
}

}  // namespace
