// OTP resolution: it checks and changes nothing (the chip's netlist saves to the same bytes before
// and after), writes its dumps only under its debug switch, and stops on an output buffer that
// drives nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cut_post_syn_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/design/acf_manager.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "tests/support/example_project.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

// TearDown clears this override, so a test can switch it on without undoing it and the next test
// starts with it off.
const char* const k_switch = "scl_resolve_otp_conversion_with_counter_debug";

// Runs each test on its own copy of the example project, with the working directory moved into an
// empty run folder. Dumps written under relative names land there, so files() lists what the pass
// wrote and nothing of the project.
class CutResolveOtp : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = m_temp.dir();
    std::string error;
    m_facade = platform::test::open_example_copy(m_dir, &error);
    ASSERT_TRUE(m_facade) << error;
    m_current_names =
        std::make_unique<platform::HDB_SCOPED_CURRENT_NAME_MGR>(m_facade->get_hdb()->get_name_mgr());
    // The pass's debug lines reach m_capture only while this category is on. They do not depend on
    // k_switch, so they are expected even with the switch off.
    platform::msg_debug_enable("CUT", 2);
    m_old_dir = fs::current_path();
    // The folder must exist first, because current_path throws on a missing directory.
    fs::create_directories(m_dir / "run");
    fs::current_path(m_dir / "run");
  }
  void TearDown() override {
    // Leaves the temporary directory before m_temp removes it, since some platforms refuse to
    // delete a process's current directory.
    fs::current_path(m_old_dir);
    platform::msg_debug_enable("CUT", 0);
    // This scope was built on the name manager of the facade's hierarchy, so it has to end before
    // the facade is released below.
    m_current_names.reset();
    platform::cfg_clear_override(k_switch);
    ACF_MANAGER::get_acf_manager()->close_project();
    m_facade.reset();
    KHD_ROOT::get().detach();
  }

  CDB_ATOM_NETLIST* chip_netlist() const { return kcu_get_chip_entry(m_facade.get())->get_atom_netlist(); }
  // Turns the whole netlist into text, so comparing two results shows a change anywhere in it
  // without listing what to check.
  std::string saved() const { return platform::cdb_netlist_to_json(*chip_netlist()); }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(m_dir / "run"))
      out.push_back(entry.path().filename().string());
    // Directory iteration has no specified order. Sorting makes the list comparable, and a name
    // that is a prefix of another comes first.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> debug_texts() const {
    std::vector<std::string> out;
    for (const auto& line : m_capture.debug_lines()) out.push_back(line.text);
    return out;
  }

  platform::SCOPED_CURRENT_DEVICE m_no_device;
  // Declared before m_facade, so it is destroyed after it and the directory outlasts the open
  // project.
  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_otp"};
  fs::path m_dir;
  fs::path m_old_dir;
  std::unique_ptr<CMP_FACADE> m_facade;
  std::unique_ptr<platform::HDB_SCOPED_CURRENT_NAME_MGR> m_current_names;
  platform::MSG_CAPTURE m_capture;
};

TEST_F(CutResolveOtp, ChangesNothingAndWritesNothingWithTheSwitchOff) {
  const std::string before = saved();
  cut_resolve_otp(chip_netlist(), m_facade->get_family());
  EXPECT_EQ(saved(), before);
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(debug_texts(),
            (std::vector<std::string>{" Dumping atoms ", " Dump this way ", " Creating FV lcell "}));
}

TEST_F(CutResolveOtp, WritesItsThreeDumpsWithTheSwitchOnAndStillChangesNothing) {
  platform::cfg_set_override(k_switch, "on");
  const std::string before = saved();
  cut_resolve_otp(chip_netlist(), m_facade->get_family());
  EXPECT_EQ(saved(), before);
  EXPECT_EQ(files(), (std::vector<std::string>{"cut_dump_netlist_before_searching_otp_atom",
                                               "sampler.post_syn_otp_resolve_netlist",
                                               "sampler.post_syn_otp_resolve_netlist_before_emulate"}));
}

TEST_F(CutResolveOtp, AnOutputBufferThatDrivesNothingStopsAfterTheFirstTwoDumps) {
  platform::cfg_set_override(k_switch, "on");
  platform::SCOPED_INTERNAL_ERROR_THROW throws;
  platform::test::NETLIST_BUILDER b("given");
  // The buffer has an output port, but nothing is wired to it, which is the condition that stops
  // the pass.
  b.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, "o", {{DB_OBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
  EXPECT_EQ(
      platform::test::internal_error_text([&] { cut_resolve_otp(&b.netlist(), m_facade->get_family()); }),
      "atom_obuf_iterm !=0");
  // The third dump is absent, which places the stop after the second one. The netlist is called
  // "given" while the files still begin with "sampler", so that prefix does not come from the
  // netlist passed in.
  EXPECT_EQ(files(), (std::vector<std::string>{"cut_dump_netlist_before_searching_otp_atom",
                                               "sampler.post_syn_otp_resolve_netlist_before_emulate"}));
}

TEST(CutResolveOtpWithoutCompilation, IsAnInternalErrorBeforeAnyLine) {
  // There is no fixture here, hence no open project. The category is switched on so that an empty
  // capture means the pass stopped before its first line, not that the lines were filtered out.
  platform::MSG_CAPTURE capture;
  platform::msg_debug_enable("CUT", 2);
  const std::string text =
      platform::test::internal_error_text([] { cut_resolve_otp(nullptr, DEV_FAMILY_PELGAR); });
  // Either check may be the one that fails first, so both texts are accepted.
  EXPECT_TRUE(text == "facade != NULL" || text == "facade_util != NULL") << text;
  EXPECT_TRUE(capture.debug_lines().empty());
  platform::msg_debug_enable("CUT", 0);
}

TEST(CutResolveOtpFfFactory, AnswersNullForEveryFamily) {
  for (DEV_FAMILY_ENUM family :
       {DEV_FAMILY_INVALID, DEV_FAMILY_DRAVON, DEV_FAMILY_PELGAR, DEV_FAMILY_DURROW}) {
    EXPECT_EQ(cut_resolve_otp_ff_atom_factory(family), nullptr);
  }
}

}  // namespace
