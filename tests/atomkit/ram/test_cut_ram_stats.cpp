// RAM statistics and device queries, the write-mode visitor, logical names and slices, and the
// uNOC attributes and initiator lookup.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/base/cfg_switches.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_snapshot_file.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "test_cut_ram_fixture.h"
#include "tests/support/test_files.h"

namespace {

using ram_test::internal_error_of;
using ram_test::RamTest;

class RamStatsTest : public RamTest {
 protected:
  void geometry(CDB_ATOM_NODE* atom, unsigned data, unsigned address, unsigned first, unsigned last) {
    for (CDB_RAM_PORT_ENUM p : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
      CUT_RAM_UTIL::set_data_width(atom, p, data);
      CUT_RAM_UTIL::set_address_width(atom, p, address);
      CUT_RAM_UTIL::set_first_address(atom, p, first);
      CUT_RAM_UTIL::set_last_address(atom, p, last);
    }
  }
  // Simple dual-port widths per port: one 32-bit word of port A against 8-bit words of port B from
  // address 16, whose last address the test sets.
  CDB_ATOM_NODE* one_word_slice(const char* name) {
    CDB_ATOM_NODE* sdp = halvrin(name);
    CUT_RAM_UTIL::set_data_width(sdp, CDB_RAM_PORT_A, 32);
    CUT_RAM_UTIL::set_address_width(sdp, CDB_RAM_PORT_A, 9);
    CUT_RAM_UTIL::set_first_address(sdp, CDB_RAM_PORT_A, 4);
    CUT_RAM_UTIL::set_last_address(sdp, CDB_RAM_PORT_A, 4);
    CUT_RAM_UTIL::set_data_width(sdp, CDB_RAM_PORT_B, 8);
    CUT_RAM_UTIL::set_address_width(sdp, CDB_RAM_PORT_B, 11);
    CUT_RAM_UTIL::set_first_address(sdp, CDB_RAM_PORT_B, 16);
    return sdp;
  }
};

TEST_F(RamStatsTest, RamBits) {
  CDB_ATOM_NODE* tdp = pelgar("tdp");
  geometry(tdp, 20, 10, 0, 1023);
  flags(tdp, CDB_RAM_PORT_BOTH, {CDB_RAM_BIDIR_DUAL_PORT});
  EXPECT_EQ(CUT_RAM_UTIL::get_num_rambits(tdp), 20480u);

  // Wide memories need 64 bits: 40 data bits at 2^30 words.
  CDB_ATOM_NODE* wide = pelgar("wide");
  geometry(wide, 40, 30, 0, 0);
  flags(wide, CDB_RAM_PORT_BOTH, {CDB_RAM_SINGLE_PORT});
  EXPECT_EQ(CUT_RAM_UTIL::get_num_rambits(wide), uint64_t{40} << 30);

  // Per-port widths: a one-word slice on port A compares width x span, not 2^width products.
  CDB_ATOM_NODE* sdp = one_word_slice("sdp");
  CUT_RAM_UTIL::set_last_address(sdp, CDB_RAM_PORT_B, 19);
  flags(sdp, CDB_RAM_PORT_BOTH, {CDB_RAM_DUAL_PORT});
  EXPECT_EQ(CUT_RAM_UTIL::get_num_rambits(sdp), 32u * 512u);

  // The same when port B is the one-word slice: four 8-bit words of port A against one 32-bit word of
  // port B agree, though the 2^width products (8 x 2^11 and 32 x 2^10) do not.
  CDB_ATOM_NODE* sdp_b = halvrin("sdp_b");
  CUT_RAM_UTIL::set_data_width(sdp_b, CDB_RAM_PORT_A, 8);
  CUT_RAM_UTIL::set_address_width(sdp_b, CDB_RAM_PORT_A, 11);
  CUT_RAM_UTIL::set_first_address(sdp_b, CDB_RAM_PORT_A, 16);
  CUT_RAM_UTIL::set_last_address(sdp_b, CDB_RAM_PORT_A, 19);
  CUT_RAM_UTIL::set_data_width(sdp_b, CDB_RAM_PORT_B, 32);
  CUT_RAM_UTIL::set_address_width(sdp_b, CDB_RAM_PORT_B, 10);
  CUT_RAM_UTIL::set_first_address(sdp_b, CDB_RAM_PORT_B, 4);
  CUT_RAM_UTIL::set_last_address(sdp_b, CDB_RAM_PORT_B, 4);
  flags(sdp_b, CDB_RAM_PORT_BOTH, {CDB_RAM_DUAL_PORT});
  platform::MSG_CAPTURE capture;
  EXPECT_EQ(CUT_RAM_UTIL::get_num_rambits(sdp_b), 32u * 1024u);
  EXPECT_EQ(capture.texts(), std::vector<std::string>{});
}

// data width x 2^address width in 64 bits, saturating where the product or the shift leaves them; no
// data bits make no memory whatever the address width.
TEST_F(RamStatsTest, MemoryBitsOfEachShape) {
  struct CASE {
    uint64_t address_width, data_width, bits;
  };
  const CASE cases[] = {
      {0, 0, 0},
      {0, 3, 3},
      {10, 20, 20480},
      {7, 0, 0},
      {63, 0, 0},
      {200, 0, 0},
      {32, 0xFFFFFFFFu, 0xFFFFFFFF00000000u},
      {62, 3, uint64_t{3} << 62},
      {62, 4, UINT64_MAX},
      {61, 9, UINT64_MAX},
      {63, 1, UINT64_MAX},
      {64, 1, UINT64_MAX},
      {200, 1, UINT64_MAX},
      {0, UINT64_MAX, UINT64_MAX},
      {1, UINT64_MAX / 2, UINT64_MAX - 1},
      {1, UINT64_MAX / 2 + 1, UINT64_MAX},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(CUT_RAM_UTIL::memory_bits(c.address_width, c.data_width), c.bits)
        << c.address_width << " x " << c.data_width;
  }
  // The count of a block: a port of no data bits holds none, however wide its address.
  CDB_ATOM_NODE* empty = pelgar("empty");
  geometry(empty, 0, 70, 0, 0);
  flags(empty, CDB_RAM_PORT_BOTH, {CDB_RAM_SINGLE_PORT});
  EXPECT_EQ(CUT_RAM_UTIL::get_num_rambits(empty), 0u);
  CUT_RAM_UTIL::set_data_width(empty, CDB_RAM_PORT_B, 2);
  EXPECT_EQ(CUT_RAM_UTIL::get_num_rambits(empty), UINT64_MAX);
}

// A block read from a netlist file may lack its sizes or give its ports sizes or modes that do not
// agree: the count goes on, and a message names the atom and what was counted.
TEST_F(RamStatsTest, RamBitsOfBlocksThatDoNotAgree) {
  CDB_ATOM_NODE* sdp = one_word_slice("sdp");
  flags(sdp, CDB_RAM_PORT_BOTH, {CDB_RAM_DUAL_PORT});
  const std::string prefix = R"(Atom "sdp" of type "CDB_ATOM_HALVRIN_M20K_ENUM" cannot be handled: )";
  const auto count = [&](uint64_t bits, const std::string& why) {
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_RAM_UTIL::get_num_rambits(sdp), bits) << why;
    EXPECT_EQ(capture.texts(), std::vector<std::string>{prefix + why});
  };
  count(0, "its RAM bits are counted as 0: it holds no CGA_UINT_PORT_B_LAST_ADDRESS");
  CUT_RAM_UTIL::set_last_address(sdp, CDB_RAM_PORT_B, 20);
  count(8u * 2048u, "port A holds 32 bits and port B 40; its RAM bits are counted as the larger port's");
  // A range that ends before it starts holds nothing.
  CUT_RAM_UTIL::set_last_address(sdp, CDB_RAM_PORT_B, 15);
  count(8u * 2048u, "port A holds 32 bits and port B 0; its RAM bits are counted as the larger port's");
  // Nor does a word of no data bits.
  CUT_RAM_UTIL::set_data_width(sdp, CDB_RAM_PORT_A, 0);
  CUT_RAM_UTIL::set_last_address(sdp, CDB_RAM_PORT_B, 19);
  count(8u * 2048u, "port A holds 0 bits and port B 32; its RAM bits are counted as the larger port's");
  flags(sdp, CDB_RAM_PORT_B, {});
  count(8u * 2048u,
        "port A is simple dual-port and port B is not; its RAM bits are counted as the larger port's");
}

TEST_F(RamStatsTest, LowPowerFmax) {
  const DEV_PART_MANAGER parts;
  int s1_part = DEV_PART_INVALID;
  for (int part : parts.get_parts_of_family(DEV_FAMILY_PELGAR)) {
    if (parts.get_speed_of(part) == DEV_SPEED_S1) s1_part = part;
  }
  ASSERT_NE(s1_part, DEV_PART_INVALID) << "the Pelgar data has a speed grade 1 part";
  platform::SCOPED_CURRENT_DEVICE device(s1_part);
  ASSERT_NE(device.get(), nullptr);
  EXPECT_EQ(CUT_RAM_UTIL::get_device_speed_grade(), DEV_SPEED_S1);
  EXPECT_FALSE(CUT_RAM_UTIL::is_rk_device());
  CDB_ATOM_NODE* atom = pelgar("lp");
  flags(atom, CDB_RAM_PORT_BOTH, {CDB_RAM_DUAL_PORT});
  CUT_RAM_UTIL::set_mixed_port_feed_through_mode(atom, CDB_RAM_FEED_THROUGH_OLD_DATA);
  EXPECT_EQ(CUT_RAM_UTIL::get_lp_fmax(atom), 680);
  CUT_RAM_UTIL::set_mixed_port_feed_through_mode(atom, k_cdb_ram_feed_through_default);
  EXPECT_EQ(CUT_RAM_UTIL::get_lp_fmax(atom), 850);
  CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_A, CDB_RAM_ECC);
  EXPECT_EQ(CUT_RAM_UTIL::get_lp_fmax(atom), 500);
  // A mode the table has no row for (as a netlist file may give): 0, and a message naming the atom.
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_SINGLE_PORT});
  platform::MSG_CAPTURE capture;
  EXPECT_EQ(CUT_RAM_UTIL::get_lp_fmax(atom), 0);
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(capture.messages()[0].text,
            R"(Atom "lp" of type "CDB_ATOM_PELGAR_RAM_BLOCK_ENUM" cannot be handled: )"
            "its operation mode has no low-power maximum frequency; 0 is given");
}

// Every row of the low-power table that the device data reaches: a speed grade of a family, each
// figure by the configuration that selects it; S5 off the RK line has no row.
TEST_F(RamStatsTest, LowPowerFmaxTable) {
  struct ROW {
    DEV_FAMILY_ENUM family;
    DEV_SPEED_ENUM grade;
    int true_dual_port, unpipelined_ecc, high, low;
  };
  const ROW rows[] = {
      {DEV_FAMILY_PELGAR, DEV_SPEED_S2, 400, 400, 664, 540},
      {DEV_FAMILY_HALVRIN_RK, DEV_SPEED_S2, 400, 400, 664, 540},
      {DEV_FAMILY_HALVRIN_SX, DEV_SPEED_S3, 357, 357, 567, 476},
      {DEV_FAMILY_HALVRIN_SX, DEV_SPEED_S4, 290, 265, 510, 410},
  };
  const DEV_PART_MANAGER parts;
  auto part_of = [&parts](DEV_FAMILY_ENUM family, DEV_SPEED_ENUM grade) {
    for (int part : parts.get_parts_of_family(family)) {
      if (parts.get_speed_of(part) == grade) return part;
    }
    return static_cast<int>(DEV_PART_INVALID);
  };
  CDB_ATOM_NODE* atom = halvrin("lp_table");
  for (const ROW& row : rows) {
    SCOPED_TRACE(std::to_string(static_cast<int>(row.family)) + " S" +
                 std::to_string(static_cast<int>(row.grade)));
    const int part = part_of(row.family, row.grade);
    ASSERT_NE(part, DEV_PART_INVALID);
    platform::SCOPED_CURRENT_DEVICE device(part);
    ASSERT_NE(device.get(), nullptr);
    flags(atom, CDB_RAM_PORT_BOTH, {CDB_RAM_DUAL_PORT});
    CUT_RAM_UTIL::set_mixed_port_feed_through_mode(atom, CDB_RAM_FEED_THROUGH_OLD_DATA);
    CUT_RAM_UTIL::set_ecc_pipeline_stage_enabled(atom, CDB_ECC_PIPELINE_STAGE_ENABLED_FALSE);
    EXPECT_EQ(CUT_RAM_UTIL::get_lp_fmax(atom), row.low);
    CUT_RAM_UTIL::set_mixed_port_feed_through_mode(atom, k_cdb_ram_feed_through_default);
    EXPECT_EQ(CUT_RAM_UTIL::get_lp_fmax(atom), row.high);
    CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_A, CDB_RAM_ECC);
    EXPECT_EQ(CUT_RAM_UTIL::get_lp_fmax(atom), row.unpipelined_ecc);
    // ECC with its pipeline stage: the high figure, also with old data.
    CUT_RAM_UTIL::set_ecc_pipeline_stage_enabled(atom, CDB_ECC_PIPELINE_STAGE_ENABLED_TRUE);
    CUT_RAM_UTIL::set_mixed_port_feed_through_mode(atom, CDB_RAM_FEED_THROUGH_OLD_DATA);
    EXPECT_EQ(CUT_RAM_UTIL::get_lp_fmax(atom), row.high);
    flags(atom, CDB_RAM_PORT_BOTH, {CDB_RAM_BIDIR_DUAL_PORT});
    EXPECT_EQ(CUT_RAM_UTIL::get_lp_fmax(atom), row.true_dual_port);
    flags(atom, CDB_RAM_PORT_BOTH, {CDB_RAM_QUAD_PORT});
    EXPECT_EQ(CUT_RAM_UTIL::get_lp_fmax(atom), row.true_dual_port);
    flags(atom, CDB_RAM_PORT_BOTH, {CDB_RAM_ROM});
    CUT_RAM_UTIL::set_ecc_pipeline_stage_enabled(atom, CDB_ECC_PIPELINE_STAGE_ENABLED_FALSE);
    EXPECT_EQ(CUT_RAM_UTIL::get_lp_fmax(atom), row.low);
  }
  {
    SCOPED_TRACE("speed grade 2 with the uNOC on");
    platform::SCOPED_CURRENT_DEVICE device(part_of(DEV_FAMILY_HALVRIN, DEV_SPEED_S2));
    ASSERT_NE(device.get(), nullptr);
    flags(atom, CDB_RAM_PORT_BOTH, {CDB_RAM_DUAL_PORT});
    CUT_RAM_UTIL::set_enable_unoc(atom, CDB_ENABLE_UNOC_TRUE);
    EXPECT_EQ(CUT_RAM_UTIL::get_lp_fmax(atom), 0);
    flags(atom, CDB_RAM_PORT_BOTH, {CDB_RAM_BIDIR_DUAL_PORT});
    EXPECT_EQ(CUT_RAM_UTIL::get_lp_fmax(atom), 400);
    CUT_RAM_UTIL::set_enable_unoc(atom, CDB_ENABLE_UNOC_FALSE);
  }
  {
    SCOPED_TRACE("speed grade 3 with the uNOC on: only grade 2 answers 0");
    platform::SCOPED_CURRENT_DEVICE device(part_of(DEV_FAMILY_HALVRIN_SX, DEV_SPEED_S3));
    ASSERT_NE(device.get(), nullptr);
    flags(atom, CDB_RAM_PORT_BOTH, {CDB_RAM_DUAL_PORT});
    CUT_RAM_UTIL::set_mixed_port_feed_through_mode(atom, k_cdb_ram_feed_through_default);
    CUT_RAM_UTIL::set_enable_unoc(atom, CDB_ENABLE_UNOC_TRUE);
    EXPECT_EQ(CUT_RAM_UTIL::get_lp_fmax(atom), 567);
    CUT_RAM_UTIL::set_enable_unoc(atom, CDB_ENABLE_UNOC_FALSE);
  }
  {
    SCOPED_TRACE("speed grade 5 off the RK line");
    platform::SCOPED_CURRENT_DEVICE device(part_of(DEV_FAMILY_VELMORA_IV, DEV_SPEED_S5));
    ASSERT_NE(device.get(), nullptr);
    EXPECT_FALSE(CUT_RAM_UTIL::is_rk_device());
    EXPECT_EQ(internal_error_of([&] { CUT_RAM_UTIL::get_lp_fmax(atom); }),
              "Cut ram util fail to configure device speed for low power.");
  }
}

TEST_F(RamStatsTest, RkLineFromTheDeviceData) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_HALVRIN_RK));
  ASSERT_NE(device.get(), nullptr);
  EXPECT_TRUE(CUT_RAM_UTIL::is_rk_device());
  platform::SCOPED_CURRENT_DEVICE nothing;
  EXPECT_EQ(internal_error_of([] { CUT_RAM_UTIL::get_device_speed_grade(); }), "basic_info != NULL");
}

TEST_F(RamStatsTest, EmulatedRatioAndIntrinsicRom) {
  CDB_ATOM_NODE* atom = halvrin("emu");
  CUT_RAM_UTIL::set_data_width(atom, CDB_RAM_PORT_A, 8);
  CUT_RAM_UTIL::set_data_width(atom, CDB_RAM_PORT_B, 32);
  CUT_RAM_UTIL::set_logical_width(atom, CDB_RAM_PORT_A, 16);
  CUT_RAM_UTIL::set_logical_width(atom, CDB_RAM_PORT_B, 128);
  flags(atom, CDB_RAM_PORT_BOTH, {CDB_RAM_DUAL_PORT});
  EXPECT_EQ(CUT_RAM_UTIL::get_emulated_ratio(atom), 2);
  platform::cfg_set_override("cut_skip_ram_emulated_ratio", "on");
  EXPECT_EQ(CUT_RAM_UTIL::get_emulated_ratio(atom), 1);
  platform::cfg_clear_override("cut_skip_ram_emulated_ratio");
  // A block without its widths (as a netlist file may hold it) has no replication, and says why.
  {
    CDB_ATOM_NODE* bare = halvrin("bare");
    flags(bare, CDB_RAM_PORT_BOTH, {CDB_RAM_DUAL_PORT});
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_RAM_UTIL::get_emulated_ratio(bare), 1);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text,
              R"(Atom "bare" of type "CDB_ATOM_HALVRIN_M20K_ENUM" cannot be handled: )"
              "its emulated ratio is taken as 1: it holds no CGA_UINT_PORT_A_DATA_WIDTH");
  }

  CDB_ATOM_NODE* sp = pelgar("sp");
  flags(sp, CDB_RAM_PORT_BOTH, {CDB_RAM_SINGLE_PORT});
  builder().gnd(sp, DB_PORT_A_WRITE_ENABLE);
  EXPECT_TRUE(CUT_RAM_UTIL::is_intrinsic_rom(sp));
  builder().wire(lut("we"), DB_COMB_OUT, sp, DB_PORT_A_WRITE_ENABLE);
  EXPECT_FALSE(CUT_RAM_UTIL::is_intrinsic_rom(sp));
  flags(sp, CDB_RAM_PORT_A, {CDB_RAM_QUAD_PORT});
  EXPECT_FALSE(CUT_RAM_UTIL::is_intrinsic_rom(sp));
  flags(sp, CDB_RAM_PORT_A, {CDB_RAM_ROM});
  EXPECT_TRUE(CUT_RAM_UTIL::is_intrinsic_rom(sp));

  // A true dual-port RAM is a ROM only when neither port writes.
  CDB_ATOM_NODE* tdp = pelgar("tdp_rom");
  flags(tdp, CDB_RAM_PORT_BOTH, {CDB_RAM_BIDIR_DUAL_PORT});
  builder().gnd(tdp, DB_PORT_A_WRITE_ENABLE);
  builder().gnd(tdp, DB_PORT_B_WRITE_ENABLE);
  EXPECT_TRUE(CUT_RAM_UTIL::is_intrinsic_rom(tdp));
  builder().wire(lut("tdp_web"), DB_COMB_OUT, tdp, DB_PORT_B_WRITE_ENABLE);
  EXPECT_FALSE(CUT_RAM_UTIL::is_intrinsic_rom(tdp));
  // A simple dual-port RAM writes through port A only.
  flags(tdp, CDB_RAM_PORT_BOTH, {CDB_RAM_DUAL_PORT});
  EXPECT_TRUE(CUT_RAM_UTIL::is_intrinsic_rom(tdp));
}

// The emulated ratio is 1 whenever one of the four widths is 0, and for a single port; otherwise
// the logical ratio over the data ratio of the wider port.
TEST_F(RamStatsTest, EmulatedRatioTable) {
  struct ROW {
    unsigned data_a, data_b, logical_a, logical_b;
    CDB_RAM_FLAG_ENUM mode;
    int ratio;
  };
  const ROW rows[] = {
      {8, 32, 16, 128, CDB_RAM_DUAL_PORT, 2},
      {32, 8, 128, 16, CDB_RAM_DUAL_PORT, 2},
      {32, 8, 128, 16, CDB_RAM_BIDIR_DUAL_PORT, 2},
      {32, 8, 128, 16, CDB_RAM_SINGLE_PORT, 1},
      {32, 8, 128, 16, CDB_RAM_ROM, 1},
      {8, 8, 128, 16, CDB_RAM_DUAL_PORT, 1},
      {0, 8, 128, 16, CDB_RAM_DUAL_PORT, 1},
      {32, 0, 128, 16, CDB_RAM_DUAL_PORT, 1},
      {32, 8, 0, 16, CDB_RAM_DUAL_PORT, 1},
      {32, 8, 128, 0, CDB_RAM_DUAL_PORT, 1},
      {32, 4, 256, 4, CDB_RAM_DUAL_PORT, 8},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(&row - rows);
    CDB_ATOM_NODE* atom = halvrin("emu" + std::to_string(&row - rows));
    CUT_RAM_UTIL::set_data_width(atom, CDB_RAM_PORT_A, row.data_a);
    CUT_RAM_UTIL::set_data_width(atom, CDB_RAM_PORT_B, row.data_b);
    CUT_RAM_UTIL::set_logical_width(atom, CDB_RAM_PORT_A, row.logical_a);
    CUT_RAM_UTIL::set_logical_width(atom, CDB_RAM_PORT_B, row.logical_b);
    flags(atom, CDB_RAM_PORT_BOTH, {row.mode});
    EXPECT_EQ(CUT_RAM_UTIL::get_emulated_ratio(atom), row.ratio);
  }
}

// ---- write modes: one row per case, the flags of both ports and the feed-through mode in,
// the write mode of each port out.
TEST_F(RamStatsTest, WriteModeTable) {
  struct ROW {
    const char* what;
    std::vector<CDB_RAM_FLAG_ENUM> a, b;
    int feed_through;  // -1: none
    bool writes;       // write enables driven (no intrinsic ROM)
    CDB_RAM_FLAG_ENUM wa, wb;
  };
  const std::vector<ROW> rows = {
      {"single port without read-during-write flags",
       {CDB_RAM_SINGLE_PORT},
       {},
       -1,
       true,
       CDB_RAM_WRITE_MODE_1,
       CDB_RAM_WRITE_MODE_1},
      {"simple dual port, default feed-through",
       {CDB_RAM_DUAL_PORT},
       {CDB_RAM_OLD_DATA},
       k_cdb_ram_feed_through_default,
       true,
       CDB_RAM_WRITE_MODE_1,
       CDB_RAM_WRITE_MODE_1},
      {"true dual port, new data on both, old-data feed-through",
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_FLOW_THRU_1},
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_FLOW_THRU_1},
       CDB_RAM_FEED_THROUGH_OLD_DATA,
       true,
       CDB_RAM_WRITE_MODE_2,
       CDB_RAM_WRITE_MODE_2},
      {"true dual port, old data on both",
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_OLD_DATA},
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_OLD_DATA},
       CDB_RAM_FEED_THROUGH_OLD_DATA,
       true,
       CDB_RAM_WRITE_MODE_3,
       CDB_RAM_WRITE_MODE_3},
      {"intrinsic ROM", {CDB_RAM_ROM}, {}, -1, false, CDB_RAM_WRITE_MODE_1, CDB_RAM_WRITE_MODE_1},
      {"true dual port without read-during-write flags, default feed-through",
       {CDB_RAM_BIDIR_DUAL_PORT},
       {CDB_RAM_BIDIR_DUAL_PORT},
       k_cdb_ram_feed_through_default,
       true,
       CDB_RAM_WRITE_MODE_1,
       CDB_RAM_WRITE_MODE_1},
      {"true dual port, new data on port A only, old-data feed-through",
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_FLOW_THRU_1},
       {CDB_RAM_BIDIR_DUAL_PORT},
       CDB_RAM_FEED_THROUGH_OLD_DATA,
       true,
       CDB_RAM_WRITE_MODE_2,
       CDB_RAM_WRITE_MODE_3},
      {"true dual port, new data on both, new-data feed-through",
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_FLOW_THRU_1},
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_FLOW_THRU_1},
       CDB_RAM_FEED_THROUGH_NEW_DATA,
       true,
       CDB_RAM_WRITE_MODE_3,
       CDB_RAM_WRITE_MODE_3},
      {"true dual port, port B on clock_1",
       {CDB_RAM_BIDIR_DUAL_PORT},
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_INPUT_CLOCK1},
       CDB_RAM_FEED_THROUGH_OLD_DATA,
       true,
       CDB_RAM_WRITE_MODE_1,
       CDB_RAM_WRITE_MODE_1},
      {"simple dual port, old-data feed-through",
       {CDB_RAM_DUAL_PORT},
       {},
       CDB_RAM_FEED_THROUGH_OLD_DATA,
       true,
       CDB_RAM_WRITE_MODE_3,
       CDB_RAM_WRITE_MODE_3},
      {"true dual port, flow-through 2 on port A, new data on port B, old-data feed-through",
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_FLOW_THRU_2},
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_FLOW_THRU_1},
       CDB_RAM_FEED_THROUGH_OLD_DATA,
       true,
       CDB_RAM_WRITE_MODE_3,
       CDB_RAM_WRITE_MODE_2},
      {"true dual port, no flags on port A, new data on port B, default feed-through",
       {CDB_RAM_BIDIR_DUAL_PORT},
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_FLOW_THRU_1},
       k_cdb_ram_feed_through_default,
       true,
       CDB_RAM_WRITE_MODE_1,
       CDB_RAM_WRITE_MODE_1},
      {"true dual port, new data on port A, old data on port B, default feed-through",
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_FLOW_THRU_1},
       {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_OLD_DATA},
       k_cdb_ram_feed_through_default,
       true,
       CDB_RAM_WRITE_MODE_2,
       CDB_RAM_WRITE_MODE_3},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const ROW& row = rows[i];
    CDB_ATOM_NODE* atom = pelgar("wm" + std::to_string(i));
    CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{});
    CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET{});
    for (CDB_RAM_FLAG_ENUM f : row.a) CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_A, f);
    for (CDB_RAM_FLAG_ENUM f : row.b) CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_B, f);
    if (row.feed_through >= 0) {
      CUT_RAM_UTIL::set_mixed_port_feed_through_mode(atom, static_cast<CDB_RAM_FEED_THROUGH_MODE_ENUM>(row.feed_through));
    }
    if (row.writes) {
      builder().wire(lut("wea" + std::to_string(i)), DB_COMB_OUT, atom, DB_PORT_A_WRITE_ENABLE);
      builder().wire(lut("web" + std::to_string(i)), DB_COMB_OUT, atom, DB_PORT_B_WRITE_ENABLE);
    }
    cut_ram_set_write_mode(atom);
    EXPECT_EQ(CUT_RAM_UTIL::get_write_mode(atom, CDB_RAM_PORT_A), row.wa) << row.what;
    EXPECT_EQ(CUT_RAM_UTIL::get_write_mode(atom, CDB_RAM_PORT_B), row.wb) << row.what;
  }
  // The other three types that carry a write mode decide it too; a single port ends with W1.
  for (const CDB_ATOM_TYPE type : {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, CDB_ATOM_HALVRIN_M20K_ENUM, CDB_ATOM_DRAVON_MLAB_ENUM}) {
    CDB_ATOM_NODE* atom = ram(type, "wm_type" + std::to_string(type));
    flags(atom, CDB_RAM_PORT_BOTH, {CDB_RAM_SINGLE_PORT});
    builder().wire(lut("wm_we" + std::to_string(type)), DB_COMB_OUT, atom, DB_PORT_A_WRITE_ENABLE);
    cut_ram_set_write_mode(atom);
    EXPECT_EQ(CUT_RAM_UTIL::get_write_mode(atom, CDB_RAM_PORT_A), CDB_RAM_WRITE_MODE_1) << type;
  }
  // Not a RAM type with write modes: unchanged. A null atom: internal error.
  CDB_ATOM_NODE* mlab = ram(CDB_ATOM_PELGAR_MLAB_ENUM, "mlab");
  flags(mlab, CDB_RAM_PORT_BOTH, {CDB_RAM_SINGLE_PORT});
  cut_ram_set_write_mode(mlab);
  EXPECT_EQ(CUT_RAM_UTIL::get_write_mode(mlab, CDB_RAM_PORT_A), static_cast<CDB_RAM_FLAG_ENUM>(-1));
  EXPECT_EQ(internal_error_of([] { cut_ram_set_write_mode(nullptr); }), "atom != NULL");
}

// ---- logical names and slices

class RamNamesTest : public RamTest {
 protected:
  void SetUp() override {
    mgr = std::make_unique<HDB_NAME_MGR>();
    ns = mgr->create_namespace("top");
    m_builder.netlist().set_namespace(ns);
  }
  void TearDown() override {
    while (loads-- > 0) CUT_RAM_UTIL::destroy_logical_name_map();
    m_builder.netlist().set_namespace(nullptr);
  }
  // A RAM with a tree name of its own and the logical name `logical`.
  CDB_ATOM_NODE* named_ram(const std::string& name, HDB_INSTANCE_NAME* logical) {
    CDB_ATOM_NODE* atom = pelgar(name);
    HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), name);
    if (logical != nullptr) CUT_RAM_UTIL::set_user_parameters(*atom, logical, "", {}, {});
    return atom;
  }
  void load() {
    CUT_RAM_UTIL::load_logical_name_map(&m_builder.netlist());
    ++loads;
  }
  void destroy() {
    CUT_RAM_UTIL::destroy_logical_name_map();
    --loads;
  }
  std::unique_ptr<HDB_NAME_MGR> mgr;
  HDB_NAMESPACE* ns = nullptr;
  int loads = 0;
};

TEST_F(RamNamesTest, LogicalNamesAndTheMap) {
  HDB_INSTANCE_NAME* mem = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "mem");
  CDB_ATOM_NODE* r1 = named_ram("r1", mem);
  named_ram("r2", mem);
  CDB_ATOM_NODE* plain = named_ram("plain", nullptr);
  // A name the tree refuses leaves the atom without an instance name: the map has none to list.
  CDB_ATOM_NODE* nameless = pelgar("no||name");
  CUT_RAM_UTIL::set_user_parameters(*nameless, mem, "", {}, {});
  ASSERT_EQ(nameless->get_instance_name(), nullptr);
  EXPECT_EQ(CUT_RAM_UTIL::get_logical_name(r1), mem);
  std::string text = "stale";
  EXPECT_EQ(&CUT_RAM_UTIL::get_logical_name_str(plain, &text), &text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(CUT_RAM_UTIL::get_logical_name_str(r1, &text), "mem");
  EXPECT_EQ(internal_error_of([&] { CUT_RAM_UTIL::get_logical_name_str(r1, nullptr); }), "Name string cannot be null");

  const std::list<HDB_INSTANCE_NAME*>* names = nullptr;
  CUT_RAM_UTIL::get_atom_names_by_logical_name(mem, &names);
  EXPECT_EQ(names, nullptr);  // not loaded: untouched
  load();
  load();
  destroy();  // still loaded
  CUT_RAM_UTIL::get_atom_names_by_logical_name(mem, &names);
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->size(), 2u);
  EXPECT_EQ(names->front()->get_short_hpath(), "r1");

  // An edit of the netlist makes the next load read it again; the list handed out before stays as it
  // was.
  const std::list<HDB_INSTANCE_NAME*>* before = names;
  named_ram("r3", mem);
  load();
  names = nullptr;
  CUT_RAM_UTIL::get_atom_names_by_logical_name(mem, &names);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->size(), 3u);
  EXPECT_EQ(before->size(), 2u);
  destroy();
  destroy();
  names = nullptr;
  CUT_RAM_UTIL::get_atom_names_by_logical_name(mem, &names);
  EXPECT_EQ(names, nullptr);
  CUT_RAM_UTIL::destroy_logical_name_map();  // an unmatched destroy changes nothing and never goes below zero
  load();
  CUT_RAM_UTIL::get_atom_names_by_logical_name(mem, &names);
  EXPECT_NE(names, nullptr);
}

// A second netlist, of a name space of its own, loaded while the first is: both answer, each with
// its own RAMs, and what the first load handed out stays valid and unchanged through both destroys
// but the last.
TEST_F(RamNamesTest, ASecondNetlistAddsItsNames) {
  HDB_INSTANCE_NAME* mem = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "mem");
  named_ram("r1", mem);
  named_ram("r2", mem);
  // The other netlist is made as this one was, so it has as many atoms and edits.
  platform::test::NETLIST_BUILDER other("other");
  HDB_NAMESPACE* other_ns = mgr->create_namespace("other");
  other.netlist().set_namespace(other_ns);
  HDB_INSTANCE_NAME* other_mem = HDB_INSTANCE_NAME::create_name(other_ns->get_rooted_at(), "mem");
  for (const char* name : {"o1", "o2"}) {
    CDB_ATOM_NODE* atom = other.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, name, ram_test::ram_inputs(false), ram_test::ram_outputs());
    HDB_INSTANCE_NAME::create_name(other_ns->get_rooted_at(), name);
    CUT_RAM_UTIL::set_user_parameters(*atom, other_mem, "", {}, {});
  }
  ASSERT_EQ(other.netlist().get_max_atom_id(), m_builder.netlist().get_max_atom_id());

  auto lookup = [](HDB_INSTANCE_NAME* name) {
    const std::list<HDB_INSTANCE_NAME*>* names = nullptr;
    CUT_RAM_UTIL::get_atom_names_by_logical_name(name, &names);
    return names;
  };
  auto paths = [](const std::list<HDB_INSTANCE_NAME*>* names) {
    std::vector<std::string> out;
    if (names != nullptr)
      for (const HDB_INSTANCE_NAME* name : *names) out.push_back(name->get_short_hpath());
    return out;
  };
  load();
  const std::list<HDB_INSTANCE_NAME*>* first = lookup(mem);
  EXPECT_EQ(lookup(other_mem), nullptr);
  CUT_RAM_UTIL::load_logical_name_map(&other.netlist());
  ++loads;
  EXPECT_EQ(lookup(mem), first);
  EXPECT_EQ(paths(first), (std::vector<std::string>{"r1", "r2"}));
  EXPECT_EQ(paths(lookup(other_mem)), (std::vector<std::string>{"o1", "o2"}));
  CUT_RAM_UTIL::get_atom_names_by_logical_name(mem, nullptr);  // no place to answer: nothing happens
  // Loading either again reads nothing new.
  const std::list<HDB_INSTANCE_NAME*>* second = lookup(other_mem);
  load();
  CUT_RAM_UTIL::load_logical_name_map(&other.netlist());
  ++loads;
  EXPECT_EQ(lookup(mem), first);
  EXPECT_EQ(lookup(other_mem), second);
  for (int i = 0; i < 3; ++i) destroy();
  EXPECT_EQ(paths(first), (std::vector<std::string>{"r1", "r2"}));
  EXPECT_EQ(paths(second), (std::vector<std::string>{"o1", "o2"}));
  destroy();
  EXPECT_EQ(lookup(mem), nullptr);
  EXPECT_EQ(lookup(other_mem), nullptr);
  other.netlist().set_namespace(nullptr);
}

// The example's snapshot read twice, as two designs of their own name spaces, both loaded into the
// map: every RAM atom of each is listed under its logical name in that design, in walk order, and
// the first design's lists stay as they were when the second is added.
TEST(RamNamesOfLoadedDesigns, TwoCopiesOfTheExampleAnswerEachForItsOwnRams) {
  const std::string path = platform::test::source_root() + "/examples/sampler/db/sampler.1.kdb";
  const std::string text = platform::test::read_all(path);
  std::unique_ptr<KHD_DESIGN_STATE> states[2];
  for (auto& state : states) {
    std::string revision, error;
    uint64_t id = 0;
    ASSERT_TRUE(platform::khd_parse_snapshot_text(text, path, &state, &revision, &id, &error)) << error;
    state->get_chip_entry()->get_atom_netlist()->set_namespace(state->get_hdb());
  }
  const platform::CGA_SCOPED_FAMILY family(states[0]->get_chip_entry()->get_base_family_enum());
  // What each design should answer, from a walk of this test's own.
  using EXPECTED = std::map<HDB_INSTANCE_NAME*, std::vector<HDB_INSTANCE_NAME*>>;
  EXPECTED expected[2];
  for (int d = 0; d < 2; ++d) {
    CDB_ATOM_NETLIST* netlist = states[d]->get_chip_entry()->get_atom_netlist();
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      unsigned logical = 0;
      if (!atom->is_ram() || !cga_current_interface()->get_hdbid_data(atom, CGA_HDBID_LOGICAL_RAM_NAME, &logical))
        continue;
      expected[d][states[d]->get_hdb()->get_instance_name(logical)].push_back(atom->get_instance_name());
    }
  }
  ASSERT_EQ(expected[0].size(), 2u) << "the example's two logical RAMs";
  auto answers = [](const EXPECTED& want) {
    EXPECTED got;
    for (const auto& [logical, atoms] : want) {
      const std::list<HDB_INSTANCE_NAME*>* names = nullptr;
      CUT_RAM_UTIL::get_atom_names_by_logical_name(logical, &names);
      if (names != nullptr) got[logical].assign(names->begin(), names->end());
    }
    return got;
  };
  CUT_RAM_UTIL::load_logical_name_map(states[0]->get_chip_entry()->get_atom_netlist());
  EXPECT_EQ(answers(expected[0]), expected[0]);
  EXPECT_EQ(answers(expected[1]), EXPECTED{});
  CUT_RAM_UTIL::load_logical_name_map(states[1]->get_chip_entry()->get_atom_netlist());
  EXPECT_EQ(answers(expected[0]), expected[0]);
  EXPECT_EQ(answers(expected[1]), expected[1]);
  CUT_RAM_UTIL::destroy_logical_name_map();
  CUT_RAM_UTIL::destroy_logical_name_map();
  EXPECT_EQ(answers(expected[0]), EXPECTED{});
}

TEST_F(RamNamesTest, SliceInformation) {
  CDB_ATOM_NODE* atom = pelgar("slices");
  const CDB_ATOM_OTERM* b1 = atom->get_output_term_by_type(DB_PORT_B_DATA_OUT, 1);
  const CDB_RAM_SLICE_INFO info{7, 1, 16, 31};
  CUT_RAM_UTIL::set_slice_info(atom, b1, info);
  EXPECT_EQ(CUT_RAM_UTIL::size_of_slice_info(*atom, CDB_RAM_PORT_B), 2u);
  EXPECT_EQ(CUT_RAM_UTIL::size_of_slice_info(*atom, CDB_RAM_PORT_A), 0u);
  EXPECT_EQ(CUT_RAM_UTIL::get_slice_info(*atom, CDB_RAM_PORT_B, 1), info);
  EXPECT_EQ(CUT_RAM_UTIL::get_slice_info(atom, b1), info);
  EXPECT_EQ(CUT_RAM_UTIL::get_slice_info(*atom, CDB_RAM_PORT_B, 0), CDB_RAM_SLICE_INFO{});
  // Bits past the entries held (a netlist file may give fewer, or none): reported, read as no slice.
  for (const auto& [at_port, at_index] : {std::pair{CDB_RAM_PORT_A, 0}, std::pair{CDB_RAM_PORT_B, 2}}) {
    const CDB_RAM_PORT_ENUM port = at_port;
    const int index = at_index;
    platform::MSG_CAPTURE capture;
    CDB_RAM_SLICE_INFO read{1, 1, 1, 1};
    EXPECT_EQ(internal_error_of([&] { read = CUT_RAM_UTIL::get_slice_info(*atom, port, index); }), "");
    EXPECT_EQ(read, CDB_RAM_SLICE_INFO{});
    const std::string attribute = port == CDB_RAM_PORT_A ? "CGA_UINT_VEC_RAM_PORT_A_SLICE_INFO" : "CGA_UINT_VEC_RAM_PORT_B_SLICE_INFO";
    EXPECT_EQ(capture.texts(MSG_TYPE_ERROR),
              std::vector<std::string>{"Atom \"slices\" of type \"CDB_ATOM_PELGAR_RAM_BLOCK_ENUM\" cannot be handled: it "
                                       "holds no " + attribute + " entry of data output bit " + std::to_string(index) +
                                       ": read as no slice"});
  }
  EXPECT_EQ(internal_error_of([&] { CUT_RAM_UTIL::set_slice_info(*atom, CDB_RAM_PORT_A, 3, info); }), "res");
  EXPECT_EQ(internal_error_of([&] { CUT_RAM_UTIL::get_slice_info(atom, nullptr); }), "oterm != nullptr");

  CDB_ATOM_NODE* mlab = ram(CDB_ATOM_PELGAR_MLAB_ENUM, "mlab");
  const CDB_ATOM_OTERM& out = *mlab->get_output_term_by_type(DB_PORT_A_DATA_OUT, 1);
  CUT_LUTRAM_UTIL::set_slice_info(*mlab, out, info);
  EXPECT_EQ(CUT_LUTRAM_UTIL::get_slice_info(*mlab, out), info);
  EXPECT_EQ(internal_error_of([&] { CUT_LUTRAM_UTIL::get_slice_info(*atom, out); }), "atom.is_lutram()");
}

// ---- uNOC

TEST_F(RamStatsTest, UnocAttributesAndInitiator) {
  CDB_ATOM_NODE* atom = ram(CDB_ATOM_HALVRIN_M20K_ENUM, "unoc", false, {{DB_UNOCCLK, 0}});
  CUT_RAM_UTIL::set_unoc_beats_value(atom, {true, false});
  EXPECT_EQ(CUT_RAM_UTIL::get_unoc_beats_value(atom), (std::vector<bool>{true, false}));
  CUT_RAM_UTIL::set_unoc_index_within_group(atom, 5);
  EXPECT_EQ(CUT_RAM_UTIL::get_unoc_index_within_group(atom), 5u);
  EXPECT_EQ(CUT_RAM_UTIL::get_noc_initiator_atom(atom), nullptr);  // undriven
  CDB_ATOM_NODE* cell = lut("cell");
  builder().wire(cell, DB_COMB_OUT, atom, DB_UNOCCLK);
  EXPECT_EQ(CUT_RAM_UTIL::get_noc_initiator_atom(atom), nullptr);  // not an initiator
  CDB_ATOM_NODE* noc = builder().atom(CDB_ATOM_HALVRIN_NOC_INITIATOR_ENUM, "noc", {}, {{DB_COMB_OUT, 0}});
  builder().wire(noc, DB_COMB_OUT, atom, DB_UNOCCLK);
  EXPECT_EQ(CUT_RAM_UTIL::get_noc_initiator_atom(atom), noc);
  EXPECT_EQ(CUT_RAM_UTIL::get_noc_initiator_atom(nullptr), nullptr);

  struct ROW {
    unsigned index;
    int channel;
    unsigned shift;
  };
  for (const ROW& row : {ROW{5, 5, 0}, ROW{2, 7, 3}, ROW{9, 0, 1}, ROW{1, 3, 6}}) {
    EXPECT_EQ(CUT_RAM_UTIL::get_unoc_shift(row.index, row.channel), row.shift) << row.index << " " << row.channel;
  }
}

TEST_F(RamStatsTest, UidLocationFromTheDie) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  ASSERT_NE(device.get(), nullptr);
  CDB_ATOM_NODE* atom = pelgar("placed");
  EXPECT_EQ(CUT_RAM_UTIL::get_ram_uid_location(device.get(), atom), DEV_ILLEGAL_GLOBAL_ID);  // unplaced
  EXPECT_EQ(CUT_RAM_UTIL::get_ram_uid_location(nullptr, atom), DEV_ILLEGAL_GLOBAL_ID);
  const DEV_DIE_INFO* die = device.get()->get_die_info();
  const std::vector<unsigned> rams = die->get_blocks_of_element(DEV_ELEMENT_MEDIUM_EAB);
  ASSERT_FALSE(rams.empty());
  atom->set_location(DEV_ELEMENT_MEDIUM_EAB, rams.front());
  const unsigned uid = CUT_RAM_UTIL::get_ram_uid_location(device.get(), atom);
  // The answer is a unique-id block above the RAM's place, or none when the die has no such block.
  if (uid != DEV_ILLEGAL_GLOBAL_ID) {
    EXPECT_EQ(die->get_block(uid)->element, DEV_ELEMENT_RAM_UID);
  }
}

}  // namespace
