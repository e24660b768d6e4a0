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

#include "netshell/katm_tcl.h"
#include "netshell/katm_tcl_args_auto.h"
#include "platform/design/khd_project_files.h"
#include "platform/framework/kexe_tcl.h"
#include "platform/messages/msg_internal_error.h"
#include "tests/netshell/netshell_binary.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

fs::path example_project() {
  const char* data = std::getenv("KORVAN_TEST_DATA");
  const fs::path root =
      data != nullptr ? fs::path(data) : fs::path(__FILE__).parent_path().parent_path() / "data";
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

  CALL_RESULT call(const std::vector<std::string>& words) {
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

TEST_F(NetshellTcl, PackageIsProvidedAtOneZeroWithItsFourCommands) {
  EXPECT_EQ(interp_.eval_trusted("package provide ::korvan::database_manager").result, "1.0");
  EXPECT_EQ(interp_.eval_trusted("package require ::korvan::database_manager 1.0").result, "1.0");
  EXPECT_FALSE(interp_.eval_trusted("package require -exact ::korvan::database_manager 2.0").ok);
  for (const char* command :
       {"update_mif", "check_netlist_for_import_database", "is_database_compatible", "read_message_file"}) {
    EXPECT_EQ(interp_.eval_trusted(std::string("info commands ") + command).result, command);
  }
}

TEST_F(NetshellTcl, EachInterpreterLoadsItsOwnCommands) {
  platform::KEXE_TCL_INTERPRETER other;
  EXPECT_EQ(other.eval_trusted("info commands is_database_compatible").result, "");
  platform::katm_dbm_attach(other.get());
  EXPECT_EQ(other.eval_trusted("package require ::korvan::database_manager").result, "1.0");
  EXPECT_EQ(other.eval_trusted("info commands is_database_compatible").result, "is_database_compatible");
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
    try {
      katm_get_argument_name(bad);
      ADD_FAILURE() << bad;
    } catch (const platform::internal_error& e) {
      EXPECT_NE(std::string(e.what()).find("illegal KATM_AUTO_ARGUMENT_ENUM"), std::string::npos) << e.what();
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
      // Parsed arguments reach a body that says it cannot run yet; no result is made up.
      {{"update_mif"}, TCL_ERROR, "update_mif: no compiled design is open in this process"},
      {{"check_netlist_for_import_database", "-r", "rev; exit", "[p]"},
       TCL_ERROR,
       "check_netlist_for_import_database: this command is not available yet"},
      {{"read_message_file", "-d", "-g", "-help_", "{a b}", "-t", "info", "--", "-file.kmsg"},
       TCL_ERROR,
       "read_message_file: this command is not available yet"},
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
    root_ = fs::temp_directory_path() / ("netshell_tcl_" + std::to_string(::getpid()));
    fs::remove_all(root_);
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
  void TearDown() override { fs::remove_all(root_); }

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

// The program's own interpreter offers the package to a -t script; the file path travels in argv.
TEST_F(NetshellTclDatabase, ScriptOfTheProgramLoadsThePackage) {
  const fs::path binary = platform::test::netshell_binary();
  ASSERT_TRUE(fs::exists(binary)) << binary;
  std::ofstream(root_ / "check.tcl") << "puts \"v=[package require ::korvan::database_manager] "
                                        "c=[is_database_compatible [lindex $argv 0]]\"\n";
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
