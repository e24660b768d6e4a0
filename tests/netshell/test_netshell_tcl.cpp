// Tests of the ::korvan::database_manager Tcl package: loading, argument tables and parsing, and
// is_database_compatible on real version index files.
#include <gtest/gtest.h>
#include <tcl.h>
#include <unistd.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "netshell/katm_cmd.h"
#include "netshell/katm_tcl.h"
#include "netshell/katm_tcl_args_auto.h"
#include "platform/design/khd_project_files.h"
#include "platform/framework/kexe_tcl.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_report_file.h"
#include "platform/messages/msg_sink.h"
#include "tests/netshell/netshell_binary.h"
#include "tests/support/internal_errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

fs::path example_project() {
  const char* data = std::getenv("KORVAN_TEST_DATA");
  const fs::path root =
      data != nullptr ? fs::path(data) : fs::path(platform::test::source_root()) / "tests" / "data";
  return root / "projects" / "tiny";
}

struct CALL_RESULT {
  int status;
  std::string result;
};

// An interpreter with the package attached and loaded; commands are called with one Tcl object per
// word, so no argument is ever parsed as script text.
class NetshellTcl : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::katm_dbm_attach(interp_.get());
    const platform::KEXE_TCL_RESULT loaded =
        interp_.eval_trusted("package require ::korvan::database_manager");
    ASSERT_TRUE(loaded.ok) << loaded.result;
    ASSERT_EQ(loaded.result, "1.0");
  }

  // The first word is a command of the package, named without its namespace.
  CALL_RESULT call(std::vector<std::string> words) {
    words[0] = "::korvan::database_manager::" + words[0];
    std::vector<Tcl_Obj*> objs;
    for (const std::string& word : words) {
      Tcl_Obj* obj = Tcl_NewStringObj(word.data(), static_cast<int>(word.size()));
      Tcl_IncrRefCount(obj);
      objs.push_back(obj);
    }
    Tcl_Interp* interp = interp_.get();
    const int status = Tcl_EvalObjv(interp, static_cast<int>(objs.size()), objs.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* obj : objs) Tcl_DecrRefCount(obj);
    return {status, Tcl_GetStringResult(interp)};
  }

  platform::KEXE_TCL_INTERPRETER interp_;
};

TEST_F(NetshellTcl, PackageIsProvidedAtOneZeroWithItsFourCommandsExported) {
  EXPECT_EQ(interp_.eval_trusted("package provide ::korvan::database_manager").result, "1.0");
  EXPECT_EQ(interp_.eval_trusted("package require ::korvan::database_manager 1.0").result, "1.0");
  EXPECT_FALSE(interp_.eval_trusted("package require -exact ::korvan::database_manager 2.0").ok);
  for (const char* command :
       {"update_mif", "check_netlist_for_import_database", "is_database_compatible", "read_message_file"}) {
    const std::string full = std::string("::korvan::database_manager::") + command;
    EXPECT_EQ(interp_.eval_trusted("info commands " + full).result, full);
    EXPECT_EQ(interp_.eval_trusted(std::string("info commands ") + command).result, "");  // not global
  }
  EXPECT_EQ(interp_.eval_trusted("lsort [namespace eval ::korvan::database_manager {namespace export}]").result,
            "check_netlist_for_import_database is_database_compatible read_message_file update_mif");
  EXPECT_EQ(interp_.eval_trusted("info procs _internal_check_netlist_for_import_database_internal_").result,
            "_internal_check_netlist_for_import_database_internal_");
}

TEST_F(NetshellTcl, EachInterpreterLoadsItsOwnCommands) {
  platform::KEXE_TCL_INTERPRETER other;
  const char* probe = "info commands ::korvan::database_manager::is_database_compatible";
  EXPECT_EQ(other.eval_trusted(probe).result, "");
  platform::katm_dbm_attach(other.get());
  EXPECT_EQ(other.eval_trusted("package require ::korvan::database_manager").result, "1.0");
  EXPECT_EQ(other.eval_trusted(probe).result, "::korvan::database_manager::is_database_compatible");
}

// The script directory comes from the environment, outside input: unset or empty it is the
// program's own, and any other value is a path and nothing more; a directory whose name holds
// Tcl's special characters (the "[exit 3]" would end this process) is sourced from, never run.
TEST(NetshellTclInit, TheScriptDirectoryNamedByTheEnvironmentIsOnlyAPath) {
  const std::string own = [] {
    const platform::test::SCOPED_ENV unset("NETSHELL_SCRIPT_DIR", std::nullopt);
    return platform::katm_get_tcl_internal_fullpath();
  }();
  EXPECT_TRUE(fs::is_regular_file(fs::path(own) / "katm_dbm_check.tcl")) << own;
  const struct {
    const char* name;
    std::string value;
    std::string dir;  // the directory the value gives
  } cases[] = {
      {"empty: the program's own", "", own},
      {"Tcl's special characters", "/nonexistent/d [exit 3] $x {\\", "/nonexistent/d [exit 3] $x {\\"},
      {"a long name", std::string(100000, 's'), std::string(100000, 's')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::test::SCOPED_ENV env("NETSHELL_SCRIPT_DIR", c.value);
    EXPECT_EQ(platform::katm_get_tcl_internal_fullpath(), c.dir);
    platform::KEXE_TCL_INTERPRETER interp;
    platform::katm_dbm_attach(interp.get());
    // The package's load script sources exactly <dir>/katm_dbm_check.tcl.
    EXPECT_EQ(interp.eval_trusted("lindex [split [package ifneeded ::korvan::database_manager 1.0] \\n] 1 1")
                  .result,
              c.dir + "/katm_dbm_check.tcl");
    const platform::KEXE_TCL_RESULT loaded =
        interp.eval_trusted("package require ::korvan::database_manager");
    EXPECT_EQ(loaded.ok, c.dir == own) << loaded.result;
  }
}

TEST(NetshellTclInit, InitRegistersInTheInterpreterItIsGiven) {
  platform::KEXE_TCL_INTERPRETER tcl;
  EXPECT_EQ(Dbm_Init(tcl.get()), TCL_OK);
  EXPECT_EQ(tcl.eval_trusted("package provide ::korvan::database_manager").result, "1.0");
  EXPECT_EQ(Dbm_Init(nullptr), TCL_ERROR);  // no interpreter: refused, the process goes on
}

TEST(NetshellTclArgs, ResolversFollowTheirTables) {
  struct CASE {
    int (*resolver)(const char*);
    const char* text;
    int expected;
  };
  const CASE cases[] = {
      {katm_resolve_read_message_file_argument, "h", KATM_ARG_H},
      {katm_resolve_read_message_file_argument, "he", KATM_ARG_NONE},  // help or help_ids
      {katm_resolve_read_message_file_argument, "hel", KATM_ARG_NONE},
      {katm_resolve_read_message_file_argument, "help", KATM_ARG_HELP},
      {katm_resolve_read_message_file_argument, "help_", KATM_ARG_HELP_IDS},
      {katm_resolve_read_message_file_argument, "help_ids", KATM_ARG_HELP_IDS},
      {katm_resolve_read_message_file_argument, "t", KATM_ARG_TYPES},
      {katm_resolve_read_message_file_argument, "d", KATM_ARG_DISABLE_ALL_BANNERS},
      {katm_resolve_read_message_file_argument, "disable_all_banner", KATM_ARG_DISABLE_ALL_BANNERS},
      {katm_resolve_read_message_file_argument, "get_message_coun", KATM_ARG_GET_MESSAGE_COUNT},
      {katm_resolve_read_message_file_argument, "long_hel", KATM_ARG_LONG_HELP},
      {katm_resolve_read_message_file_argument, ".kmsg", KATM_ARG_NONE},  // positional
      {katm_resolve_read_message_file_argument, "typesx", KATM_ARG_NONE},
      {katm_resolve_update_mif_argument, "he", KATM_ARG_HELP},
      {katm_resolve_update_mif_argument, "l", KATM_ARG_LONG_HELP},
      {katm_resolve_update_mif_argument, "types", KATM_ARG_NONE},  // another command's name
      {katm_resolve_is_database_compatible_argument, "hel", KATM_ARG_HELP},
      {katm_resolve_is_database_compatible_argument, ".db_info", KATM_ARG_NONE},
      {katm_resolve_check_netlist_for_import_database_argument, "rev", KATM_ARG_REVISION},
      {katm_resolve_check_netlist_for_import_database_argument, "r", KATM_ARG_REVISION},
      {katm_resolve_check_netlist_for_import_database_argument, "revision", KATM_ARG_REVISION},
      {katm_resolve_check_netlist_for_import_database_argument, "project", KATM_ARG_NONE},
  };
  for (const CASE& c : cases) EXPECT_EQ(c.resolver(c.text), c.expected) << c.text;
  for (auto resolver :
       {katm_resolve_update_mif_argument, katm_resolve_is_database_compatible_argument,
        katm_resolve_check_netlist_for_import_database_argument, katm_resolve_read_message_file_argument}) {
    EXPECT_EQ(resolver(""), KATM_ARG_EMPTY);
    EXPECT_EQ(resolver(nullptr), KATM_ARG_EMPTY);
  }
}

TEST(NetshellTclArgs, ArgumentNamesAndIllegalValues) {
  EXPECT_STREQ(katm_get_argument_name(KATM_ARG_H), "h");
  EXPECT_STREQ(katm_get_argument_name(KATM_ARG_DB_INFO), ".db_info");
  EXPECT_STREQ(katm_get_argument_name(KATM_ARG_TYPES), "types");
  platform::SCOPED_INTERNAL_ERROR_THROW throwing;
  for (int bad : {0, 12, -1}) {
    SCOPED_TRACE(::testing::Message() << bad);
    if (const auto e = platform::test::internal_error_of([&] { katm_get_argument_name(bad); })) {
      EXPECT_NE(std::string(e->what()).find("illegal KATM_AUTO_ARGUMENT_ENUM"), std::string::npos)
          << e->what();
    }
  }
  EXPECT_THROW(katm_dbm_register_tcl(), platform::internal_error);  // no interpreter is being loaded
}

TEST_F(NetshellTcl, ArgumentErrorsAndHelp) {
  struct CASE {
    std::vector<std::string> words;
    int status;
    std::string result;  // exact, or a prefix when it ends in '*'
  };
  const std::vector<CASE> cases = {
      {{"is_database_compatible", "-foo", "x"}, TCL_ERROR, "is_database_compatible: unknown option \"-foo\""},
      {{"is_database_compatible"}, TCL_ERROR, "is_database_compatible: missing argument <.db_info>"},
      {{"is_database_compatible", "a", "b"}, TCL_ERROR, "is_database_compatible: unexpected argument \"b\""},
      {{"is_database_compatible", "-"}, TCL_ERROR, "is_database_compatible: unknown option \"-\""},
      {{"read_message_file", "-types"}, TCL_ERROR, "read_message_file: option -types needs a value"},
      {{"read_message_file", "-ty", "info", "-typ", "error", "m.kmsg"},
       TCL_ERROR,
       "read_message_file: option -types is given more than once"},
      {{"read_message_file", "-he", "x"}, TCL_ERROR, "read_message_file: unknown option \"-he\""},
      {{"check_netlist_for_import_database", "-rev"},
       TCL_ERROR,
       "check_netlist_for_import_database: option -revision needs a value"},
      {{"check_netlist_for_import_database", "-project", "p"},
       TCL_ERROR,
       "check_netlist_for_import_database: unknown option \"-project\""},
      {{"check_netlist_for_import_database", "p"},
       TCL_ERROR,
       "check_netlist_for_import_database: missing option -revision"},
      {{"update_mif", "extra"}, TCL_ERROR, "update_mif: unexpected argument \"extra\""},
      // Help is shown instead of running the body, even when other arguments are wrong.
      {{"is_database_compatible", "-hel"},
       TCL_OK,
       "Usage: is_database_compatible [-h | -help | -long_help] <.db_info>"},
      {{"read_message_file", "-h"},
       TCL_OK,
       "Usage: read_message_file [-h | -help | -long_help] [-disable_all_banners] [-get_message_count] "
       "[-help_ids <help_ids>] [-types <types>] <.kmsg>"},
      {{"check_netlist_for_import_database", "-lo"},
       TCL_OK,
       "Usage: check_netlist_for_import_database [-h | -help | -long_help] -revision <revision> "
       "<project>\n*"},
      // Parsed arguments reach the bodies.
      {{"update_mif"}, TCL_ERROR, "update_mif: no compiled design is open in this process"},
      {{"read_message_file", "-d", "-g", "-help_", "{a b}", "-t", "info", "--", "-file.kmsg"},
       TCL_ERROR,
       "ERROR: The .kmsg file doesn't exist, isn't readable, or contains an incompatible format: -file.kmsg. "
       "Specify a legal .kmsg file.\n-file.kmsg: cannot read the file: No such file or directory"},
  };
  for (const CASE& c : cases) {
    const CALL_RESULT got = call(c.words);
    EXPECT_EQ(got.status, c.status) << c.words[0] << ": " << got.result;
    if (!c.result.empty() && c.result.back() == '*') {
      EXPECT_EQ(got.result.rfind(c.result.substr(0, c.result.size() - 1), 0), 0u) << got.result;
    } else {
      EXPECT_EQ(got.result, c.result);
    }
  }
}

// Copies of the example project: the compatible original, one written by another database version,
// one whose version index does not read.
class NetshellTclDatabase : public NetshellTcl {
 protected:
  void SetUp() override {
    NetshellTcl::SetUp();
    root_ = m_temp.dir();
    for (const char* variant : {"other_version", "broken"}) {
      fs::create_directories(root_ / variant);
      fs::copy(example_project(), root_ / variant / "tiny", fs::copy_options::recursive);
    }
    DBM_INFO_DATA info;
    std::string error;
    const std::string other = (root_ / "other_version/tiny/db/tiny.db_info").string();
    ASSERT_TRUE(DBM_INFO::read(other, &info, &error)) << error;
    info.version_index = ver_get_current_version_index_number() + 1;
    ASSERT_TRUE(DBM_INFO::write(other, info, &error)) << error;
    std::ofstream(root_ / "broken/tiny/db/tiny.db_info", std::ios::trunc) << "not a version index\n";
  }

  platform::test::SCOPED_TEMP_DIR m_temp{"netshell_tcl"};
  fs::path root_;
};

TEST_F(NetshellTclDatabase, IsDatabaseCompatibleReadsTheVersionIndex) {
  struct CASE {
    std::string file;
    const char* expected;
  };
  const CASE cases[] = {
      {(example_project() / "db/tiny.db_info").string(), "1"},
      {(root_ / "other_version/tiny/db/tiny.db_info").string(), "0"},
      {(root_ / "broken/tiny/db/tiny.db_info").string(), "0"},
      {(root_ / "missing.db_info").string(), "0"},
  };
  for (const CASE& c : cases) {
    const CALL_RESULT got = call({"is_database_compatible", c.file});
    EXPECT_EQ(got.status, TCL_OK) << got.result;
    EXPECT_EQ(got.result, c.expected) << c.file;
  }
}

// A message file of every type, with a banner and a sub-message.
constexpr const char* kMessages =
    "kmsg_format 1\n"
    "message 0 info 1 \"IKEXE_START_BANNER_PRODUCT\" \"banner\"\n"
    "message 0 info 2 \"I_A\" \"an info\"\n"
    "message 0 extra_info 3 \"I_X\" \"extra\"\n"
    "message 0 warning 4 \"W_B\" \"a warning\"\n"
    "message 0 critical_warning 5 \"W_C\" \"critical\"\n"
    "message 0 error 6 \"E_C\" \"an error\"\n"
    "message 1 info 7 \"I_SUB\" \"under the error\"\n"
    "end 7\n";

TEST_F(NetshellTclDatabase, ReadMessageFileCountsFiltersAndReplays) {
  const std::string file = (root_ / "run.kmsg").string();
  platform::test::write_all(file, kMessages);
  const std::string bad = (root_ / "bad.kmsg").string();
  platform::test::write_all(bad, "kmsg_format 1\nmessage 0 fatal 1 \"X\" \"y\"\nend 1\n");
  const std::string illegal =
      "ERROR: Illegal message type: %s. Specify \"info\", \"extra_info\", \"warning\", \"critical_warning\", or "
      "\"error\".";
  const auto illegal_type = [&](const std::string& text) {
    return illegal.substr(0, illegal.find("%s")) + text + illegal.substr(illegal.find("%s") + 2);
  };
  struct CASE {
    std::vector<std::string> words;  // before the file
    int status;
    std::string result;
    std::vector<std::string> replayed;  // console lines of the replayed messages
  };
  const std::vector<CASE> cases = {
      {{}, TCL_OK, "2 1 1 1 1",
       {"Info (1): banner", "Info (2): an info", "Extra Info (3): extra", "Warning (4): a warning",
        "Critical Warning (5): critical", "Error (6): an error", "    Info (7): under the error"}},
      {{"-types", "Info error"}, TCL_OK, "2 0 0 0 1",
       {"Info (1): banner", "Info (2): an info", "Error (6): an error", "    Info (7): under the error"}},
      {{"-ty", "{INFO}", "-disable_all_banners"}, TCL_OK, "1 0 0 0 0", {"Info (2): an info"}},
      {{"-t", "extra_info critical_warning", "-get_message_count"}, TCL_OK, "0 1 0 1 0", {}},
      {{"-help_ids", "w_b E_C nothing"}, TCL_OK, "0 0 1 0 1",
       {"Warning (4): a warning", "Error (6): an error", "    Info (7): under the error"}},
      {{"-g"}, TCL_OK, "2 1 1 1 1", {}},
      // Every illegal type is reported, the legal ones are still read, and the file is not.
      {{"-types", "bogus info also_bad"}, TCL_ERROR, illegal_type("bogus") + "\n" + illegal_type("also_bad"), {}},
      // A value that is no list is refused rather than read as "no filter".
      {{"-types", "{info"}, TCL_ERROR,
       "read_message_file: the value of -types is not a well-formed Tcl list: unmatched open brace in list", {}},
      {{"-help_ids", "a \"b"}, TCL_ERROR,
       "read_message_file: the value of -help_ids is not a well-formed Tcl list: unmatched open quote in list", {}},
  };
  for (const CASE& c : cases) {
    std::vector<std::string> words = {"read_message_file"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    words.push_back(file);
    platform::MSG_CAPTURE capture;
    const CALL_RESULT got = call(words);
    EXPECT_EQ(got.status, c.status) << got.result;
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(capture.lines(), c.replayed) << got.result;
  }
  const std::string format_error =
      "ERROR: The .kmsg file doesn't exist, isn't readable, or contains an incompatible format: " + bad +
      ". Specify a legal .kmsg file.\n" + bad +
      ":2:11: unknown message type \"fatal\" (error, info, warning, extra_info or critical_warning)";
  const CALL_RESULT got = call({"read_message_file", bad});
  EXPECT_EQ(got.status, TCL_ERROR);
  EXPECT_EQ(got.result, format_error);
}

// Names that would run commands or break the procedure call if they were pasted into script text.
TEST_F(NetshellTclDatabase, CheckNetlistForImportTakesEveryNameAsPlainText) {
  ASSERT_TRUE(interp_.eval_trusted("set ::touched 0").ok);
  const std::vector<std::string> names = {"[exit]", "[set ::touched 1]", "$x", "a;set ::touched 2", "{",
                                          "}", "{a b}", "\"", "a b", "\\", "x\\n[set ::touched 3]"};
  for (const std::string& name : names) {
    for (const bool as_project : {true, false}) {
      platform::MSG_CAPTURE capture;
      const std::string project = as_project ? name : example_project().string();
      const std::string revision = as_project ? "tiny" : name;
      const CALL_RESULT got = call({"check_netlist_for_import_database", "-revision", revision, project});
      EXPECT_EQ(got.status, TCL_OK) << name << ": " << got.result;
      EXPECT_EQ(got.result, "0") << name;
      ASSERT_FALSE(capture.messages().empty()) << name;
      const std::string& text = capture.messages().front().text;
      EXPECT_NE(text.find(as_project ? "of project \"" + name + "\"" : "revision \"" + name + "\""),
                std::string::npos)
          << text;
    }
  }
  EXPECT_EQ(interp_.eval_trusted("set ::touched").result, "0");
}

TEST_F(NetshellTclDatabase, CheckNetlistForImportLoadsTheLatestSnapshot) {
  fs::create_directories(root_ / "nosnapshot");
  fs::copy(example_project(), root_ / "nosnapshot/tiny", fs::copy_options::recursive);
  fs::remove(root_ / "nosnapshot/tiny/db/tiny.1.kdb");
  fs::create_directories(root_ / "noinfo");
  fs::copy(example_project(), root_ / "noinfo/tiny", fs::copy_options::recursive);
  fs::remove(root_ / "noinfo/tiny/db/tiny.db_info");
  // The latest snapshot's file holds another snapshot (a copy of snapshot 1 as snapshot 2), or the
  // snapshot of another revision.
  for (const char* variant : {"otherid", "otherrevision"}) {
    fs::create_directories(root_ / variant);
    fs::copy(example_project(), root_ / variant / "tiny", fs::copy_options::recursive);
  }
  // db/ a link to a copy outside the project (never read through), a list that names no snapshot,
  // and a snapshot cut short in its netlist.
  for (const char* variant : {"dblink", "emptylist", "damaged"}) {
    fs::create_directories(root_ / variant);
    fs::copy(example_project(), root_ / variant / "tiny", fs::copy_options::recursive);
  }
  fs::rename(root_ / "dblink/tiny/db", root_ / "dblink/outside_db");
  fs::create_directory_symlink(root_ / "dblink/outside_db", root_ / "dblink/tiny/db");
  platform::test::write_all((root_ / "emptylist/tiny/db/tiny.snapshots").string(), "snapshots_format 1\n");
  fs::resize_file(root_ / "damaged/tiny/db/tiny.1.kdb", fs::file_size(root_ / "damaged/tiny/db/tiny.1.kdb") * 3 / 4);
  std::string error;
  ASSERT_TRUE(platform::khd_write_snapshot_list((root_ / "otherid/tiny/db/tiny.snapshots").string(), {1, 2}, &error))
      << error;
  fs::copy_file(root_ / "otherid/tiny/db/tiny.1.kdb", root_ / "otherid/tiny/db/tiny.2.kdb");
  const fs::path other_revision = root_ / "otherrevision/tiny/db/tiny.1.kdb";
  std::string kdb = platform::test::read_all(other_revision.string());
  ASSERT_EQ(kdb.find("revision \"tiny\"\n"), kdb.find('\n') + 1);
  kdb.replace(kdb.find("revision \"tiny\"\n"), 16, "revision \"tinz\"\n");
  platform::test::write_all(other_revision.string(), kdb);
  struct CASE {
    fs::path project;
    std::string revision;
    const char* result;
    std::string message;  // a part of the first message's text
  };
  const std::vector<CASE> cases = {
      {example_project(), "tiny", "1", "passes the import checks: 2 atoms, part PG10-P128-C1"},
      {example_project(), "other", "0", "the project has no revision of that name"},
      {root_ / "other_version/tiny", "tiny", "0", "the database was not written by this version"},
      {root_ / "broken/tiny", "tiny", "0", "the database was not written by this version"},
      {root_ / "nosnapshot/tiny", "tiny", "0", "tiny.1.kdb: cannot read the file"},
      // As --update_mif: a database without its version index was written by an unknown version.
      {root_ / "noinfo/tiny", "tiny", "0",
       "tiny.db_info is missing: the version that wrote the database is unknown"},
      {root_ / "missing", "tiny", "0", "missing.kpf: cannot read the file"},
      {root_ / "otherid/tiny", "tiny", "0", "tiny.2.kdb holds snapshot 1 of revision \"tiny\""},
      {root_ / "otherrevision/tiny", "tiny", "0", "tiny.1.kdb holds snapshot 1 of revision \"tinz\""},
      {root_ / "dblink/tiny", "tiny", "0", "tiny/db: a symbolic link, which is never written through"},
      {root_ / "emptylist/tiny", "tiny", "0", "the revision has no compiled snapshot"},
      {root_ / "damaged/tiny", "tiny", "0", "tiny.1.kdb:"},
      // A settings file as the project names its revision, which a project file there must list.
      {example_project() / "nothere.ksf", "nothere", "0",
       "nothere.ksf is the settings file of revision \"nothere\", but no project file in"},
  };
  for (const CASE& c : cases) {
    platform::MSG_CAPTURE capture;
    const CALL_RESULT got = call({"check_netlist_for_import_database", "-rev", c.revision, c.project.string()});
    EXPECT_EQ(got.status, TCL_OK) << got.result;
    EXPECT_EQ(got.result, c.result) << c.project;
    ASSERT_EQ(capture.messages().size(), 1u) << c.project;
    EXPECT_NE(capture.messages()[0].text.find(c.message), std::string::npos) << capture.messages()[0].text;
  }
  // The check reads the snapshot on its own: the process's open design and device stay as they were.
  EXPECT_EQ(call({"update_mif"}).result, "update_mif: no compiled design is open in this process");

  // A netlist of 20 or 21 names each held twice: twenty problems are posted word for word, and past
  // twenty one more message counts the rest.
  for (const size_t names : {20u, 21u}) {
    SCOPED_TRACE(names);
    const fs::path project = root_ / ("many" + std::to_string(names)) / "tiny";
    fs::create_directories(project.parent_path());
    fs::copy(example_project(), project, fs::copy_options::recursive);
    const fs::path many = project / "db/tiny.1.kdb";
    kdb = platform::test::read_all(many.string());
    std::string netlist =
        R"({"format":"korvan-netlist","version":1,"netlist":{"name":"small","flatten":0,"modifiable":true,"atoms":[)";
    for (size_t i = 0; i < 2 * names; ++i) {
      netlist += std::string(i == 0 ? "\n" : ",\n") + R"({"id":)" + std::to_string(i) +
                 R"(,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"d)" + std::to_string(i / 2) +
                 R"(","in":[["DB_DATA_A",0]],"out":[["DB_COMB_OUT",0]]})";
    }
    netlist += "\n]}}\n";
    kdb = kdb.substr(0, kdb.find("\nnetlist ")) + "\nnetlist " + std::to_string(netlist.size()) + "\n" + netlist;
    platform::test::write_all(many.string(), kdb);
    platform::MSG_CAPTURE capture;
    const CALL_RESULT got = call({"check_netlist_for_import_database", "-rev", "tiny", project.string()});
    EXPECT_EQ(got.result, "0");
    ASSERT_EQ(capture.messages().size(), names);
    EXPECT_NE(capture.messages()[0].text.find("atoms #0 and #1 share the name \"d0\""), std::string::npos)
        << capture.messages()[0].text;
    EXPECT_NE(capture.messages()[19].text.find("atoms #38 and #39 share the name \"d19\""), std::string::npos)
        << capture.messages()[19].text;
    if (names == 21) {
      EXPECT_NE(capture.messages()[20].text.find(": 1 more problems"), std::string::npos)
          << capture.messages()[20].text;
    }
  }
}

// The scripts of the actions ask where a project argument points: its directory (as the system opens
// it), the project's name and the revision, the one given or else the project file's default; what
// names no project is an error saying why.
TEST_F(NetshellTclDatabase, LocateProjectAnswersTheDirectoryNameAndRevision) {
  const fs::path tiny = example_project();
  fs::create_directories(root_ / "tworev");
  fs::copy(tiny, root_ / "tworev/tiny", fs::copy_options::recursive);
  std::ofstream(root_ / "tworev/tiny/tiny.kpf", std::ios::trunc)
      << "kpf_format 1\nproject \"tiny\"\nrevision \"tiny\"\nrevision \"late\"\ndefault_revision \"late\"\n";
  const std::string two = (root_ / "tworev/tiny").string();
  struct CASE {
    std::vector<std::string> words;
    int status;
    std::string result;
  };
  const std::vector<CASE> cases = {
      {{"internal::locate_project", tiny.string(), ""}, TCL_OK, tiny.string() + " tiny tiny"},
      {{"internal::locate_project", tiny.string() + "/tiny.kpf", "tiny"}, TCL_OK, tiny.string() + " tiny tiny"},
      {{"internal::locate_project", two, ""}, TCL_OK, two + " tiny late"},
      {{"internal::locate_project", two, "tiny"}, TCL_OK, two + " tiny tiny"},
      {{"internal::locate_project", two + "/tiny.ksf", ""}, TCL_OK, two + " tiny tiny"},
      {{"internal::locate_project", "", "tiny"}, TCL_ERROR, "a project is required"},
      {{"internal::locate_project", (root_ / "missing").string(), ""},
       TCL_ERROR,
       "can't read project file " + (root_ / "missing.kpf").string() + " (" + (root_ / "missing.kpf").string() +
           ": cannot read the file: No such file or directory)"},
      {{"internal::locate_project", two + "/none.ksf", ""}, TCL_ERROR, "*none.ksf is the settings file of revision"},
      {{"internal::locate_project", tiny.string()}, TCL_ERROR, "*wrong # args"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.words[1]);
    const CALL_RESULT got = call(c.words);
    EXPECT_EQ(got.status, c.status) << got.result;
    if (!c.result.empty() && c.result.front() == '*') {
      EXPECT_NE(got.result.find(c.result.substr(1)), std::string::npos) << got.result;
    } else {
      EXPECT_EQ(got.result, c.result);
    }
  }
}

// Each internal command takes a fixed number of words: one fewer and one more are refused with the
// command's usage before it looks at any of them (the project named does not exist, so a command that
// went on would fail with another reason).
TEST_F(NetshellTcl, InternalCommandsTakeTheirNumberOfWords) {
  const std::string missing = (fs::temp_directory_path() / "korvan-no-such-project").string();
  const struct {
    const char* name;
    int words;
    const char* usage;
  } commands[] = {{"export_design", 3, "dir revision file"},      {"import_design", 3, "dir revision file"},
                  {"export_block", 3, "dir revision block"},      {"import_block", 3, "dir revision block"},
                  {"extract_metadata", 3, "dir revision file"},   {"convert_partition", 2, "dir revision"},
                  {"locate_project", 2, "project revision"},      {"read_file", 1, "file"},
                  {"current_project", 0, ""},                     {"check_netlist_for_import", 2, "project revision"}};
  for (const auto& command : commands) {
    for (const int count : {command.words - 1, command.words + 1}) {
      if (count < 0) continue;
      SCOPED_TRACE(std::string(command.name) + " with " + std::to_string(count) + " words");
      std::vector<std::string> words = {std::string("internal::") + command.name};
      for (int i = 0; i < count; ++i) words.push_back(i == 0 ? missing : "w" + std::to_string(i));
      const CALL_RESULT got = call(words);
      EXPECT_EQ(got.status, TCL_ERROR);
      const std::string usage = *command.usage ? std::string(" ") + command.usage : std::string();
      EXPECT_EQ(got.result, "wrong # args: should be \"::korvan::database_manager::internal::" +
                                std::string(command.name) + usage + "\"");
    }
  }
  EXPECT_FALSE(fs::exists(missing));
}

// An empty project or revision name is refused, not taken for the working directory's project or
// the project's default revision; the internal command refuses an empty revision as well.
TEST_F(NetshellTclDatabase, CheckNetlistForImportRefusesEmptyNames) {
  const std::string tiny = example_project().string();
  struct CASE {
    std::vector<std::string> words;
    int status;
    std::string result;
    std::string message;  // a part of the one message posted, or "" for none
  };
  const std::vector<CASE> cases = {
      {{"check_netlist_for_import_database", "-revision", "", tiny},
       TCL_ERROR,
       "check_netlist_for_import_database: the revision name is empty",
       ""},
      {{"check_netlist_for_import_database", "-revision", "tiny", ""},
       TCL_ERROR,
       "check_netlist_for_import_database: the project name is empty",
       ""},
      {{"internal::check_netlist_for_import", tiny, ""}, TCL_OK, "0", "the revision name is empty"},
      {{"internal::check_netlist_for_import", tiny, "tiny"}, TCL_OK, "1", "passes the import checks"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.words[0] + " [" + c.words[c.words.size() - 2] + "] [" + c.words.back() + "]");
    platform::MSG_CAPTURE capture;
    const CALL_RESULT got = call(c.words);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.result, c.result);
    if (c.message.empty()) {
      EXPECT_TRUE(capture.messages().empty());
    } else {
      ASSERT_EQ(capture.messages().size(), 1u);
      EXPECT_NE(capture.messages()[0].text.find(c.message), std::string::npos) << capture.messages()[0].text;
    }
  }
}

// The program's own interpreter offers the package to a -t script; the file path travels in argv.
TEST_F(NetshellTclDatabase, ScriptOfTheProgramLoadsThePackage) {
  const fs::path binary = platform::test::netshell_binary();
  ASSERT_TRUE(fs::exists(binary)) << binary;
  std::ofstream(root_ / "check.tcl") << "puts \"v=[package require ::korvan::database_manager] "
                                        "c=[::korvan::database_manager::is_database_compatible "
                                        "[lindex $argv 0]]\"\n";
  struct CASE {
    fs::path file;
    const char* expected;
  };
  const CASE cases[] = {{example_project() / "db/tiny.db_info", "v=1.0 c=1"},
                        {root_ / "other_version/tiny/db/tiny.db_info", "v=1.0 c=0"}};
  for (const CASE& c : cases) {
    const platform::test::COMMAND_RUN run =
        platform::test::run_command(platform::test::shell_quote(binary.string()) + " -t " +
                                    platform::test::shell_quote((root_ / "check.tcl").string()) + " " +
                                    platform::test::shell_quote(c.file.string()));
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
  }
}

}  // namespace

namespace {

fs::path sampler_project() {
  return fs::path(platform::test::source_root()) / "examples" / "sampler";
}

// netshell's script mode: a project named as the script's first argument is opened before the script
// runs, and every run that opened a project leaves its messages in <revision>.netshell.kmsg.
class NetshellScriptMode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(platform::test::netshell_binary()));
    root_ = m_temp.dir();
    fs::copy(sampler_project(), root_ / "sampler", fs::copy_options::recursive);
    fs::copy(example_project(), root_ / "tiny", fs::copy_options::recursive);
    std::ofstream(root_ / "update.tcl")
        << "package require ::korvan::database_manager\n"
           "namespace import ::korvan::database_manager::update_mif\n"
           "update_mif\n"
           "puts \"args=$argv\"\n";
    std::ofstream(root_ / "count.tcl")
        << "package require ::korvan::database_manager\n"
           "puts \"counts=[::korvan::database_manager::read_message_file -get_message_count "
           "[lindex $argv 0]]\"\n";
  }

  platform::test::COMMAND_RUN netshell(const std::vector<std::string>& args) {
    std::string command = "cd " + platform::test::shell_quote(root_.string()) + " && " +
                          platform::test::shell_quote(platform::test::netshell_binary().string());
    for (const std::string& arg : args) command += " " + platform::test::shell_quote(arg);
    return platform::test::run_command(command);
  }

  platform::test::SCOPED_TEMP_DIR m_temp{"netshell_tcl"};
  fs::path root_;
};

TEST_F(NetshellScriptMode, ScriptUpdatesTheDesignOfTheProjectItNames) {
  const platform::test::COMMAND_RUN run = netshell({"-t", "update.tcl", "sampler", "more"});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("Info (39025): Processed Memory Initialization File " +
                            (root_ / "sampler/sampler_ram_a.mif").string()),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("args=sampler more"), std::string::npos) << run.output;  // argv is untouched
  MSG_REPORT_FILE kmsg((root_ / "sampler/sampler.netshell.kmsg").string());
  ASSERT_TRUE(kmsg.read_messages(nullptr)) << kmsg.get_last_error();
  ASSERT_EQ(kmsg.size(), 1u);
  EXPECT_EQ((*kmsg.begin_messages())->get_help_id(), "IKATM_MIFS_PROCESSED");

  // Another run reads the first one's file.
  const platform::test::COMMAND_RUN count = netshell({"-t", "count.tcl", "sampler/sampler.netshell.kmsg"});
  EXPECT_EQ(count.code, 0) << count.output;
  EXPECT_NE(count.output.find("counts=1 0 0 0 0"), std::string::npos) << count.output;
}

TEST_F(NetshellScriptMode, UpdateMifFailuresAreScriptErrors) {
  struct CASE {
    const char* project;
    std::vector<std::string> expected;
  };
  const CASE cases[] = {
      {"not_a_project", {"update_mif: no compiled design is open in this process"}},
      // tiny has no memory-initialization file: the update posts its error and the command fails.
      {"tiny", {"Error (39022)", "update_mif: the memory-initialization update failed; its messages say why"}},
  };
  for (const CASE& c : cases) {
    const platform::test::COMMAND_RUN run = netshell({"-t", "update.tcl", c.project});
    EXPECT_EQ(run.code, 1) << run.output;
    for (const std::string& text : c.expected) EXPECT_NE(run.output.find(text), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("args="), std::string::npos) << run.output;  // the script stopped there
  }
}

TEST_F(NetshellScriptMode, EveryRunThatOpensAProjectWritesItsMessageFile) {
  // tiny has no memory-initialization file: the update fails, and the file says why.
  const platform::test::COMMAND_RUN run = netshell({"tiny", "--update_mif"});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_EQ(platform::test::read_all((root_ / "tiny/tiny.netshell.kmsg").string()),
            "kmsg_format 1\n"
            "message 0 error 39022 \"EKATM_NO_MIFS_PROCESSED\" \"Found no valid Memory Initialization File to "
            "process\"\n"
            "message 0 info 39095 \"IKATM_NOTHING_SAVED\" \"Nothing was saved: the compiled design of revision "
            "\\\"tiny\\\" is unchanged\"\n"
            "end 2\n");
  // A run that opens no project writes none.
  fs::remove(root_ / "tiny/tiny.netshell.kmsg");
  EXPECT_EQ(netshell({"-t", "count.tcl", "nothing.kmsg"}).code, 1);
  EXPECT_FALSE(fs::exists(root_ / "tiny/tiny.netshell.kmsg"));
}

// A run that takes the revision lock writes its own message file whether its action succeeds or
// fails, a script action that fails in its callback included: after a memory update, each failing
// action leaves its error there and none of the update's messages. A run refused the lock leaves the
// holder's file alone.
TEST_F(NetshellScriptMode, AFailedActionLeavesItsErrorInTheMessageFile) {
  const fs::path project = root_ / "sampler";
  const fs::path kmsg = project / "sampler.netshell.kmsg";
  const fs::path ksf = project / "sampler.ksf";
  const std::string settings = platform::test::read_all(ksf.string());
  ASSERT_EQ(netshell({"sampler", "--update_mif"}).code, 0);
  const std::string updated = platform::test::read_all(kmsg.string());
  ASSERT_NE(updated.find("IKATM_MIFS_PROCESSED"), std::string::npos) << updated;
  const std::string failed = "message 0 error 39096 \"EKATM_SCRIPT_ACTION_FAILED\" \"The --";
  const std::string of = " action of Compiler Database Interface (netshell) failed: sampler/";
  const struct {
    std::vector<std::string> args;
    const char* conversion;  // a PARTITION_CONVERSION line added to the settings
    std::string error;       // the run's one message as the file gives it (escaped)
  } cases[] = {
      {{"--import_design"},
       nullptr,
       failed + "import_design" + of +
           "export/sampler.kdb is missing: export a design there with --export_design first\""},
      {{"--export_block=nosuch"},
       nullptr,
       failed + "export_block" + of + "db/sampler.2.kdb: no blackbox has the block path \\\"nosuch\\\"\""},
      {{"--convert_partition"},
       "BLACKBOX -to nosuch|path",
       failed + "convert_partition" + of + "db/sampler.2.kdb: no atom lies below \\\"nosuch|path\\\"\""},
      {{"--import_block=core|stage3"},
       nullptr,
       failed + "import_block" + of + "export/core_stage3.kblk: cannot read the file: No such file or directory\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    platform::test::write_all(kmsg.string(), updated);
    platform::test::write_all(ksf.string(), c.conversion == nullptr
                                                ? settings
                                                : settings + "set_instance_assignment -name PARTITION_CONVERSION " +
                                                      c.conversion + "\n");
    std::vector<std::string> args = {"sampler"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const platform::test::COMMAND_RUN run = netshell(args);
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_EQ(platform::test::read_all(kmsg.string()), "kmsg_format 1\n" + c.error + "\nend 1\n");
  }
  platform::test::write_all(ksf.string(), settings);

  // Another program holds the revision: the refused run says so on its output only.
  platform::test::write_all(kmsg.string(), updated);
  platform::test::LOCK_HOLDER_PROCESS holder((project / "sampler.lock").string());
  ASSERT_GT(holder.pid(), 0);
  const platform::test::COMMAND_RUN refused =
      netshell({"sampler", "--import_design", "--ini", "revision_lock_wait=0"});
  EXPECT_EQ(refused.code, 1) << refused.output;
  EXPECT_NE(refused.output.find("Error (39092)"), std::string::npos) << refused.output;
  EXPECT_EQ(platform::test::read_all(kmsg.string()), updated);
  holder.end();

  // A reader holds it: a run that read beside it (the export) and then needs it for a change (the
  // update) gave its shared hold up and was refused the exclusive one, so the file is not its own.
  platform::test::LOCK_HOLDER_PROCESS reader((project / "sampler.lock").string(), true);
  ASSERT_GT(reader.pid(), 0);
  const platform::test::COMMAND_RUN upgraded =
      netshell({"sampler", "--export_design", "--update_mif", "--ini", "revision_lock_wait=0"});
  EXPECT_EQ(upgraded.code, 1) << upgraded.output;
  EXPECT_NE(upgraded.output.find("Exported snapshot"), std::string::npos) << upgraded.output;
  EXPECT_NE(upgraded.output.find("Error (39092)"), std::string::npos) << upgraded.output;
  EXPECT_EQ(platform::test::read_all(kmsg.string()), updated);
}

}  // namespace
