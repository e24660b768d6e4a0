// The two small report designs: the figures their comments work out by hand, read back through the
// netlist counters, and the compilation they are bound to.
#include "tests/atomkit/report/test_cut_rpt_designs.h"

#include <gtest/gtest.h>

#include <string>

#include "cut_rpt_utility.h"
#include "platform/device/dmgr_utility.h"

namespace {

TEST(CutRptDesigns, BothFamiliesGiveTheHandWorkedFigures) {
  for (DEV_FAMILY_ENUM family : {DEV_FAMILY_PELGAR, DEV_FAMILY_DRAVON}) {
    SCOPED_TRACE(family);
    // Each pass builds its own design; its destructor detaches the facade and its scopes restore
    // the globals before the next family starts.
    cut_rpt_test::REPORT_DESIGN d(family);
    ASSERT_NE(d.device(), nullptr);
    // The design's constructor returns early when the project does not open, leaving the pointers
    // used below null, so the test must stop here.
    ASSERT_TRUE(d.facade);
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), d.device());
    const CUT_RPT_UTILITY rpt = d.utility();
    EXPECT_EQ(rpt.get_cap(), d.ns);
    EXPECT_EQ(rpt.get_atom_netlist(), d.netlist);
    EXPECT_EQ(rpt.get_family(), family);
    EXPECT_EQ(CUT_RPT_UTILITY::get_registers_used(d.netlist), 4);
    EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_used(d.netlist), 3);
    EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_available(), 12);
    // Two outputs of 512 words each (addresses 0 to 511), one bit per word: 2 * 512 = 1024.
    EXPECT_EQ(CUT_RPT_UTILITY::get_ram_bits_used(d.netlist, nullptr), 1024);
    EXPECT_EQ(CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_LAB), 4);
    EXPECT_EQ(CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_DSP_BLOCK), 2);
    EXPECT_EQ(CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_MEDIUM_EAB), 2);
    EXPECT_EQ(d.iname("u_alu|u_mul")->get_hierarchy_path(), "top|alu:u_alu|mult:u_mul");
    // This compares pointers: the atom must hold the very instance name that the path finds in the
    // name space.
    EXPECT_EQ(d.a0->get_instance_name(), d.iname("u_alu|a0"));
  }
}

}  // namespace
