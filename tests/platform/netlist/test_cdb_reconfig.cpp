// The memory update of one RAM atom (CDB_ATOM_NODE::reconfigure): which words of its logical memory
// it takes from a file, and the slices and geometries it refuses before making any contents.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/device/dev_enums.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_reconfig.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

constexpr unsigned k_unset = ~0u;

TEST(CdbReconfig, TakesItsSliceOfTheFileAndRefusesSlicesAndGeometriesOutsideTheLimits) {
  platform::test::SCOPED_TEMP_DIR temp("korvan_reconfig");
  // Eight 8-bit words, word a holding a + 1.
  platform::test::write_all(temp.path("m.mif"),
                            "WIDTH=8;\nDEPTH=8;\nADDRESS_RADIX=DEC;\nDATA_RADIX=DEC;\nCONTENT BEGIN\n"
                            "0 : 1 2 3 4 5 6 7 8;\nEND;\n");
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  CGA_INTERFACE* cga = family.get();
  ASSERT_NE(cga, nullptr);

  struct CASE {
    const char* name;
    unsigned width;
    unsigned depth;
    unsigned first;  // k_unset: the attribute is not set
    unsigned last;
    unsigned first_word;  // of the file, when taken; the words run to `last`
    const char* error;    // part of the error when refused
  };
  const CASE cases[] = {
      {"the whole memory by default", 8, 8, k_unset, k_unset, 0, nullptr},
      {"an inner slice", 8, 8, 2, 5, 2, nullptr},
      {"the last word alone", 8, 8, 7, 7, 7, nullptr},
      {"a slice ending at the depth", 8, 8, 0, 8, 0,
       "its words 0..8 lie outside its logical memory of depth 8"},
      {"a slice running backwards", 8, 8, 5, 4, 0, "its words 5..4 lie outside"},
      {"a depth past every limit", 8, 4294967295u, 0, 7, 0, "is above the limit"},
      {"a word wider than any memory", 5000, 8, k_unset, k_unset, 0, "is above the limit"},
      // The file declares its own shape, and may not declare more than the memory it is for.
      {"a file deeper than the memory", 8, 4, k_unset, k_unset, 0,
       "m.mif:2:1: DEPTH 8 is above the depth 4 of the memory the file initializes"},
      {"a file wider than the memory", 4, 8, k_unset, k_unset, 0,
       "m.mif:1:1: WIDTH 8 is above the width 4 of the memory the file initializes"},
      {"a file narrower than the memory", 16, 8, k_unset, k_unset, 0,
       "holds 8 words of 8 bits, but memory ram has 8 words of 16 bits"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CDB_ATOM_NETLIST netlist("top");
    CDB_ATOM_NODE* ram = netlist.create_atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "ram", {}, {});
    ASSERT_TRUE(cga->set_uint_data(ram, CGA_UINT_LOGICAL_RAM_WIDTH, c.width));
    ASSERT_TRUE(cga->set_uint_data(ram, CGA_UINT_LOGICAL_RAM_DEPTH, c.depth));
    if (c.first != k_unset) {
      ASSERT_TRUE(cga->set_uint_data(ram, CGA_UINT_FIRST_ADDRESS, c.first));
    }
    if (c.last != k_unset) {
      ASSERT_TRUE(cga->set_uint_data(ram, CGA_UINT_LAST_ADDRESS, c.last));
    }
    ASSERT_TRUE(cga->set_string_data(ram, k_cdb_ram_init_file_attr, "m.mif"));

    const std::string mif_path = temp.path("m.mif");
    const FIO_PATH project_dir(temp.dir().string());
    CDB_RECONFIG_INFO info(&mif_path, &project_dir, nullptr);
    const bool changed = ram->reconfigure(info);
    std::vector<bool> bits;
    const bool has_contents = cga->get_bitvec_data(ram, CGA_BITVEC_MEM_CONTENTS, &bits);
    if (c.error != nullptr) {
      EXPECT_FALSE(changed);
      EXPECT_EQ(info.get_mif_file_usage(), CDB_RECONFIG_INFO::ILLEGAL_MIF_USAGE);
      EXPECT_NE(info.get_error().find(c.error), std::string::npos) << info.get_error();
      EXPECT_NE(info.get_error().find("ram"), std::string::npos) << "names the atom: " << info.get_error();
      EXPECT_FALSE(has_contents) << "a refused file makes no contents";
      continue;
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(info.get_mif_file_usage(), CDB_RECONFIG_INFO::MIF_FILE_USED) << info.get_error();
    const unsigned last = c.last == k_unset ? c.depth - 1 : c.last;
    std::vector<bool> want;
    for (unsigned word = c.first_word; word <= last; ++word) {
      for (unsigned bit = 0; bit < 8; ++bit) want.push_back(((word + 1) >> bit) & 1u);
    }
    EXPECT_EQ(bits, want);
  }
}

}  // namespace
