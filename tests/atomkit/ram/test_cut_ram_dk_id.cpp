// Migration cells of LUTRAMs: the record a LUTRAM's depth, width and use select, the refused
// geometries, and the die data the legality checks ask the current device for.
#include <gtest/gtest.h>

#include "cut_device_information_util.h"
#include "platform/device/dev_dk_info.h"
#include "platform/device/dmgr_utility.h"
#include "test_cut_ram_fixture.h"
#include "tests/platform/device/route_fixture.h"
#include "tests/support/test_files.h"

namespace {

using ram_test::internal_error_of;

// Checks which migration record a LUTRAM selects, which geometries and atoms are refused, and
// which die data belongs to the current device. The fixture sets up the Halvrin family and loads a
// routing test device; lutram() then builds atoms with the sizes, clock and enable a case asks
// for. The lookup tests pass such an atom and a DEV_DK_INFO to get_dk_id_from_atom_properties()
// and compare the returned index or the error text. The die-data test gives m_device away to a
// scope, so nothing may use that member afterwards.
class CutRamDkId : public ram_test::RamTest {
 protected:
  CutRamDkId() : RamTest(DEV_FAMILY_HALVRIN) {
    std::string error;
    m_device = platform::test::route_device(platform::test::k_route_device, &error);
    EXPECT_NE(m_device, nullptr) << error;
  }
  // A LUTRAM with clock_0 and clock_enable_0, driven as asked.
  CDB_ATOM_NODE* lutram(unsigned address_width, unsigned data_width, bool clocked, bool enable_gnd) {
    CDB_ATOM_NODE* atom = builder().atom(CDB_ATOM_HALVRIN_MLAB_ENUM, "m" + std::to_string(m_count++),
                                         {{DB_CLOCK0, 0}, {DB_IPORT_CLOCK_ENABLE0, 0}}, {{DB_PORT_B_DATA_OUT, 0}});
    CGA_INTERFACE* cga = cga_current_interface();
    // A width of 0 leaves the attribute unset, which is how the refusal table reaches the lower
    // limit of either width.
    if (address_width != 0) {
      EXPECT_TRUE(cga->set_uint_data(atom, CGA_UINT_ADDRESS_WIDTH, address_width));
    }
    if (data_width != 0) {
      EXPECT_TRUE(cga->set_uint_data(atom, CGA_UINT_DATA_WIDTH, data_width));
    }
    // m_count has already moved on here, so atom m0 gets its clock from clk1; the number still
    // differs from call to call.
    if (clocked) builder().wire(lut("clk" + std::to_string(m_count)), DB_COMB_OUT, atom, DB_CLOCK0);
    if (enable_gnd) atom->get_parent_netlist()->tie_constant(atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0, 0), false);
    return atom;
  }
  std::unique_ptr<DEV_DEVICE> m_device;
  int m_count = 0;
};

TEST_F(CutRamDkId, TheRecordFollowsDepthWidthAndUse) {
  struct CASE {
    const char* name;
    unsigned address_width, data_width;
    bool clocked, enable_gnd, force_ram;
    int id;
  };
  // Address width 3 means 8 words, which the lookup raises to 16, so 3 x 10 and 4 x 10 share
  // record 0 as RAMs and record 1 as ROMs. An id of -1 stands for no match.
  const CASE cases[] = {
      {"written, depth 8 raised to 16", 3, 10, true, false, false, 0},
      {"unclocked reads as a ROM", 3, 10, false, false, false, 1},
      {"a grounded enable never writes", 4, 10, true, true, false, 1},
      {"forced to a RAM cell", 4, 10, false, false, true, 0},
      {"the plain name before the flipped one", 5, 4, true, false, false, 3},
      {"the flipped name when the plain one is missing", 6, 10, false, false, false, 4},
      {"no record", 6, 9, true, false, false, -1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    const CDB_ATOM_NODE* atom = lutram(c.address_width, c.data_width, c.clocked, c.enable_gnd);
    EXPECT_EQ(CUT_RAM_UTIL::get_dk_id_from_atom_properties(m_device->get_dk_info(), atom, c.force_ram), c.id);
  }
}

TEST_F(CutRamDkId, RefusedGeometriesAndAtoms) {
  const DEV_DK_INFO* dk = m_device->get_dk_info();
  struct CASE {
    unsigned address_width, data_width;
    const char* error;
  };
  // 2^7 = 128 words exceed the limit of 64. A width of 40 gives a depth that does not fit 32 bits
  // and must still be refused as too deep. At 64 words the data limit drops from 20 bits to 10.
  const CASE cases[] = {{0, 4, "addr_width >= 1"},  {7, 4, "ram_depth <= 64"},   {4, 0, "data_width >= 1"},
                        {4, 21, "data_width <= 20"}, {6, 11, "data_width <= 10"}, {40, 4, "ram_depth <= 64"}};
  for (const CASE& c : cases) {
    const CDB_ATOM_NODE* atom = lutram(c.address_width, c.data_width, true, false);
    EXPECT_EQ(internal_error_of([&] { CUT_RAM_UTIL::get_dk_id_from_atom_properties(dk, atom, false); }), c.error)
        << c.address_width << " x " << c.data_width;
  }
  const CDB_ATOM_NODE* block = halvrin("block");
  EXPECT_EQ(internal_error_of([&] { CUT_RAM_UTIL::get_dk_id_from_atom_properties(dk, block, false); }),
            "get_dk_id_from_atom_properties() called for non LUTRAM atom");
  // The block atom is unsuitable too, so this also fixes the order: the null table is reported
  // before the atom's type.
  EXPECT_EQ(internal_error_of([&] { CUT_RAM_UTIL::get_dk_id_from_atom_properties(nullptr, block, false); }),
            "dk_info != 0");
}

// The generator's cells (gen_device --migration-cells yes): every LUTRAM geometry has both cells.
TEST_F(CutRamDkId, TheGeneratedCellsCoverEveryGeometry) {
  std::string error;
  const std::unique_ptr<DEV_DEVICE> generated = platform::test::route_device(
      platform::test::read_all(platform::test::source_root() + "/tests/data/devices/unoc_r1.device.json"), &error);
  ASSERT_NE(generated, nullptr) << error;
  const DEV_DK_INFO* dk = generated->get_dk_info();
  ASSERT_NE(dk, nullptr);
  // 100 agrees with 20 + 20 + 10 data widths at depths 16, 32 and 64, each once as RAM and once as
  // ROM; shallower LUTRAMs use the 16-word records.
  EXPECT_EQ(dk->get_number_of_records(), 100u);
  for (unsigned address_width = 1; address_width <= 6; ++address_width) {
    for (unsigned data_width = 1; data_width <= (address_width == 6 ? 10u : 20u); ++data_width) {
      for (bool clocked : {true, false}) {
        const CDB_ATOM_NODE* atom = lutram(address_width, data_width, clocked, false);
        EXPECT_GE(CUT_RAM_UTIL::get_dk_id_from_atom_properties(dk, atom, false), 0)
            << address_width << " x " << data_width << (clocked ? " RAM" : " ROM");
      }
    }
  }
}

TEST_F(CutRamDkId, DieDataOfTheCurrentDevice) {
  {
    platform::SCOPED_CURRENT_DEVICE none;
    EXPECT_EQ(CUT_DEVICE_INFORMATION_UTIL::get_valid_device_pvkn_die_info(), nullptr);
  }
  // The pointer is read before the move, after which m_device no longer owns the device. The
  // device object itself stays where it is, so the addresses can be compared.
  const DEV_DIE_INFO* die = m_device->get_die_info();
  platform::SCOPED_CURRENT_DEVICE scoped(std::move(m_device));
  EXPECT_EQ(CUT_DEVICE_INFORMATION_UTIL::get_valid_device_pvkn_die_info(), die);
}

}  // namespace
