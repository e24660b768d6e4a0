// The equation files of the example project, end to end: opened and loaded as the console program
// does, written by the switches' leave to the default paths, and skipped when no switch asks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cut_eqn_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/design/acf_manager.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/example_project.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

class CutEqnWriterProject : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = m_temp.dir();
    std::string error;
    m_facade = platform::test::open_example_copy(m_dir, &error);
    ASSERT_TRUE(m_facade) << error;
  }
  void TearDown() override {
    for (const char* name : {"cut_generate_equation_files", "cut_skip_eqn_writer",
                             k_cut_eqn_user_setting_write, k_cut_eqn_user_setting_html, "rpl_no_reports"}) {
      platform::cfg_clear_override(name);
    }
    ACF_MANAGER::get_acf_manager()->close_project();
    m_facade.reset();
    KHD_ROOT::get().detach();
  }

  platform::SCOPED_CURRENT_DEVICE m_no_device;
  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_eqn_project"};
  fs::path m_dir;
  std::unique_ptr<CMP_FACADE> m_facade;
};

TEST_F(CutEqnWriterProject, SwitchesDecideWhetherAndWhatIsWritten) {
  platform::CGA_SCOPED_FAMILY family(m_facade->get_family());
  const fs::path eqn = m_dir / "sampler.fit.eqn";
  const fs::path twin = m_dir / "sampler.fit.eqn.htm";
  EXPECT_EQ(cut_get_equation_file_path(m_facade.get(), true).fullpath(), eqn.string());
  EXPECT_EQ(cut_get_html_equation_file_path(m_facade.get(), false).fullpath(),
            (m_dir / "sampler.map.eqn.htm").string());

  // Nothing asks for the files.
  std::string error;
  EXPECT_TRUE(cut_write_equation_files(m_facade.get(), true, &error).empty());
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_FALSE(fs::exists(eqn));

  // The user asks, but the skip switch wins over the user.
  platform::cfg_set_override(k_cut_eqn_user_setting_write, "on");
  platform::cfg_set_override("cut_skip_eqn_writer", "on");
  EXPECT_TRUE(cut_write_equation_files(m_facade.get(), true, &error).empty());
  EXPECT_FALSE(fs::exists(eqn));

  // The generating switch wins over both; HTML only when the user asks and reports are on.
  platform::cfg_set_override("cut_generate_equation_files", "on");
  platform::cfg_set_override(k_cut_eqn_user_setting_html, "on");
  platform::cfg_set_override("rpl_no_reports", "on");
  EXPECT_EQ(cut_write_equation_files(m_facade.get(), true, &error).fullpath(), eqn.string()) << error;
  EXPECT_TRUE(fs::exists(eqn));
  EXPECT_FALSE(fs::exists(twin));
  platform::cfg_clear_override("rpl_no_reports");
  EXPECT_EQ(cut_write_equation_files(m_facade.get(), true, &error).fullpath(), eqn.string()) << error;
  EXPECT_TRUE(fs::exists(twin));

  // The example's registers, memories and buffers, placed by the fitter.
  const std::string text = platform::test::read_all(eqn.string());
  for (const char* piece :
       {"--q[0] is core|ram_a|q[0] at MEDIUM_EAB_X4684\n--RAM Block Operation Mode: CDB_RAM_DUAL_PORT\n",
        "q[0]_PORT_B_data_out = MEMORY(q[0]_PORT_A_data_in, , q[0]_PORT_A_address, q[0]_PORT_B_address, ",
        "q[1] = q[0]_PORT_B_data_out[1];\n", " = DFFEAS(", "OUTPUT_BUFFER.o(.i("}) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
  }

  // Given paths are used as given, whatever the switches say.
  platform::cfg_clear_override("cut_generate_equation_files");
  platform::cfg_clear_override(k_cut_eqn_user_setting_write);
  const FIO_PATH own((m_dir / "own.eqn").string());
  const FIO_PATH own_twin((m_dir / "own.eqn.htm").string());
  EXPECT_TRUE(cut_write_equation_to_files(m_facade.get(), true, false, own, own_twin, &error)) << error;
  EXPECT_TRUE(fs::exists(own.str()));
  EXPECT_TRUE(fs::exists(own_twin.str()));
  // The analysis stage writes no locations.
  EXPECT_EQ(platform::test::read_all(own.str()).find(" at "), std::string::npos);

  // A file that cannot be written is a failure with its reason, never its path as if written.
  fs::remove(eqn);
  fs::create_directory(eqn);
  platform::cfg_set_override("cut_generate_equation_files", "on");
  error.clear();
  EXPECT_TRUE(cut_write_equation_files(m_facade.get(), true, &error).empty());
  EXPECT_NE(error.find(eqn.string()), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(eqn));
}

}  // namespace
