// The uNOC trace through the routing graph of a small device: initiators found along chains of
// single fan-ins, dead ends, rings, refused blocks, physical channels and shift values.
#include <gtest/gtest.h>

#include "test_cut_ram_fixture.h"
#include "platform/device/dmgr_utility.h"
#include "tests/platform/device/route_fixture.h"
#include "tests/support/test_files.h"

namespace {

using ram_test::internal_error_of;

class CutRamUnocTrace : public ram_test::RamTest {
 protected:
  CutRamUnocTrace() : RamTest(DEV_FAMILY_HALVRIN) {}
  // Makes the device of a text current for the test.
  void use_device(const std::string& text) {
    std::string error;
    std::unique_ptr<DEV_DEVICE> device = platform::test::route_device(text, &error);
    ASSERT_NE(device, nullptr) << error;
    m_device.reset();  // scopes end in the reverse order of their start
    m_device = std::make_unique<platform::SCOPED_CURRENT_DEVICE>(std::move(device));
  }
  std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> m_device;
};

TEST_F(CutRamUnocTrace, TracesToTheInitiatorOrEndsWithoutOne) {
  use_device(platform::test::k_route_device);
  struct CASE {
    const char* name;
    unsigned m20k;
    unsigned initiator;
  };
  const CASE cases[] = {
      {"a chain of single fan-ins reaches the initiator", 0, 2},
      {"the first fan-in is already the initiator", 1, 2},
      {"a port without fan-in: the column has no uNOC", 4, DEV_ILLEGAL_GLOBAL_ID},
      {"a ring of elements ends as a dead end", 6, DEV_ILLEGAL_GLOBAL_ID},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CUT_RAM_UTIL::get_noc_initiator_gid(c.m20k), c.initiator);
  }
  EXPECT_EQ(internal_error_of([] { CUT_RAM_UTIL::get_noc_initiator_gid(3); }),
            "m20k_gid_elem_enum == DEV_ELEMENT_MEDIUM_EAB");
  EXPECT_EQ(internal_error_of([] { CUT_RAM_UTIL::get_noc_initiator_gid(12345); }),
            "m20k_gid_elem_enum == DEV_ELEMENT_MEDIUM_EAB");
}

TEST_F(CutRamUnocTrace, BranchesAndMissingDataAreInternalErrors) {
  std::string text = platform::test::k_route_device;
  const auto edit = [&text](std::string_view from, std::string_view to) {
    text.replace(text.find(from), from.size(), to);
  };
  edit("[101, 1, [102]]", "[101, 1, [102, 104]]");                          // two fan-ins mid-trace
  edit("[110, 4, [], ", "[110, 4, [103, 101], ");                            // two fan-ins at the port
  edit("[111, 6, [105], \"unoc_virtual_clk\"]", "[111, 6, [105]]");      // the block has no port
  use_device(text);
  EXPECT_EQ(internal_error_of([] { CUT_RAM_UTIL::get_noc_initiator_gid(0); }),
            "fanin_vec.size() == 1 || fanin_vec.size() == 0");
  EXPECT_EQ(internal_error_of([] { CUT_RAM_UTIL::get_noc_initiator_gid(4); }),
            "m20k_port_fanin_vec.size() == 1 || m20k_port_fanin_vec.size() == 0");
  EXPECT_EQ(internal_error_of([] { CUT_RAM_UTIL::get_noc_initiator_gid(6); }),
            "m20k_port_gid != DEV_ILLEGAL_GLOBAL_ID");

  std::string plain = platform::test::k_route_device;
  plain.erase(plain.find(",\n\"routing\""), plain.rfind('}') - plain.find(",\n\"routing\""));
  use_device(plain);
  EXPECT_EQ(internal_error_of([] { CUT_RAM_UTIL::get_noc_initiator_gid(0); }), "pvkn_route_info");
  m_device.reset();
  m_device = std::make_unique<platform::SCOPED_CURRENT_DEVICE>();
  EXPECT_EQ(internal_error_of([] { CUT_RAM_UTIL::get_physical_unoc_channel_index(0); }), "current_device");
}

TEST_F(CutRamUnocTrace, ChannelsAndShiftValues) {
  use_device(platform::test::k_route_device);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_unoc_channel_index(0), 3);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_unoc_channel_index(1), 7);
  EXPECT_EQ(internal_error_of([] { CUT_RAM_UTIL::get_physical_unoc_channel_index(4); }),
            "unoc_channel_index != invalid_unoc_channel_inedx");

  // A RAM placed in an M20K block, or in a sub-block of one, takes the block's channel.
  struct CASE {
    unsigned gid;
    unsigned index;
    unsigned shift;
  };
  const CASE cases[] = {{0, 3, 0}, {0, 1, 6}, {1, 2, 3}, {5, 2, 3}, {0, 11, 0}, {1, 14, 7}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "gid " << c.gid << " index " << c.index);
    CDB_ATOM_NODE* ram = halvrin("r");
    CUT_RAM_UTIL::set_unoc_index_within_group(ram, c.index);
    ram->set_location(static_cast<CDB_DEV_ELEMENT>(DEV_ELEMENT_MEDIUM_EAB), c.gid);
    EXPECT_EQ(CUT_RAM_UTIL::get_shift_value_for_unoc(ram), c.shift);
  }
  CDB_ATOM_NODE* unplaced = halvrin("u");
  CUT_RAM_UTIL::set_unoc_index_within_group(unplaced, 1);
  EXPECT_EQ(internal_error_of([&] { CUT_RAM_UTIL::get_shift_value_for_unoc(unplaced); }),
            "atom_gid != DEV_ILLEGAL_GLOBAL_ID");
}

// The generator's uNOC device (gen_device --unoc yes, kept as tests/data/devices/unoc_r1.device.json):
// every M20K reaches the initiator at the foot of its own column, channels count up the column.
TEST_F(CutRamUnocTrace, TheGeneratedDeviceTracesEveryColumn) {
  use_device(platform::test::read_all(platform::test::source_root() + "/tests/data/devices/unoc_r1.device.json"));
  const DEV_DIE_INFO* die = DMGR_UTILITY::get_current_device()->get_die_info();
  const std::vector<unsigned> m20ks = die->get_blocks_of_element(DEV_ELEMENT_MEDIUM_EAB);
  ASSERT_GE(m20ks.size(), 2u);
  std::map<int, int> seen_in_column;
  for (unsigned m20k : m20ks) {
    const DEV_PLACE_BLOCK* block = die->get_block(m20k);
    const unsigned initiator = CUT_RAM_UTIL::get_noc_initiator_gid(m20k);
    ASSERT_NE(initiator, DEV_ILLEGAL_GLOBAL_ID) << m20k;
    EXPECT_EQ(die->get_block(initiator)->x, block->x);
    EXPECT_EQ(die->get_block(initiator)->y, 0);
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_unoc_channel_index(m20k), seen_in_column[block->x]++ % 8);
  }
}

}  // namespace
