// The RAM attribute schemas of the catalogue, the word form of flag sets, and snapshots written
// before the memory-initialization file name had a name of its own.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "platform/catalog/cdb_ram_enums.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_reconfig.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Each family's RAM types define exactly their attributes: rows of (type, kind, id, defined).
TEST(CgaRamSchemas, FamiliesDefineTheirOwnAttributes) {
  struct ROW {
    CDB_ATOM_TYPE type;
    platform::CGA_KIND kind;
    int id;
    bool defined;
  };
  const ROW rows[] = {
      {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, platform::CGA_KIND_FLAG, CGA_FLAG_RAM_FLAGS, true},
      {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, platform::CGA_KIND_FLAG, CGA_FLAG_RAM_PORT_A_FLAGS, false},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, platform::CGA_KIND_FLAG, CGA_FLAG_RAM_PORT_B_FLAGS, true},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, platform::CGA_KIND_UINT, CGA_UINT_PORT_A_DATA_WIDTH, false},
      {CDB_ATOM_HALVRIN_M20K_ENUM, platform::CGA_KIND_UINT, CGA_UINT_PORT_A_DATA_WIDTH, true},
      {CDB_ATOM_HALVRIN_M20K_ENUM, platform::CGA_KIND_UINT, CGA_UINT_DATA_WIDTH, false},
      {CDB_ATOM_HALVRIN_M20K_ENUM, platform::CGA_KIND_UINT, CGA_UINT_UNOC_GROUP_ID, true},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, platform::CGA_KIND_UINT, CGA_UINT_UNOC_GROUP_ID, false},
      {CDB_ATOM_HALVRIN_M20K_ENUM, platform::CGA_KIND_STRING, CGA_STRING_M20K_MIF_FILENAME, true},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, platform::CGA_KIND_STRING, CGA_STRING_MIF_FILENAME, true},
      {CDB_ATOM_PELGAR_MLAB_ENUM, platform::CGA_KIND_UINT_VEC, CGA_UINT_VEC_LUTRAM_SLICE_INFO, true},
      // Types without a schema take every id.
      {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, platform::CGA_KIND_UINT, CGA_UINT_PORT_A_DATA_WIDTH, true},
  };
  for (const ROW& row : rows) {
    EXPECT_EQ(platform::cga_is_defined(row.type, row.kind, row.id), row.defined)
        << cdb_atom_type_name(row.type) << " " << platform::cga_id_to_debug_name(row.kind, row.id);
  }
  EXPECT_TRUE(cdb_ram_type_has_per_port_layout(CDB_ATOM_HALVRIN_M20K_ENUM));
  EXPECT_FALSE(cdb_ram_type_has_per_port_layout(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM));
  EXPECT_FALSE(cdb_ram_type_has_per_port_layout(static_cast<CDB_ATOM_TYPE>(-1)));
}

TEST(CgaRamSchemas, FlagWords) {
  platform::CGA_SCOPED_FAMILY family(52);
  CDB_ATOM_NETLIST top("top");
  CDB_ATOM_NODE* ram = top.create_atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "ram", {}, {});
  const CGA_INTERFACE* cga = family.get();
  const std::array<uint32_t, 3> words = {0x80000001u, 0, 1u << 28};  // flags 0, 31 and 92
  ASSERT_TRUE(cga->set_flag_words(ram, CGA_FLAG_RAM_PORT_A_FLAGS, words.data(), 93));
  std::array<uint32_t, 3> back{7, 7, 7};
  ASSERT_TRUE(cga->get_flag_words(ram, CGA_FLAG_RAM_PORT_A_FLAGS, back.data(), 3));
  EXPECT_EQ(back, words);
  std::vector<bool> bits;
  ASSERT_TRUE(cga->get_flag_data(ram, CGA_FLAG_RAM_PORT_A_FLAGS, &bits));
  EXPECT_EQ(bits.size(), 93u);
  // A flag beyond the count is refused, not dropped; a type without the set refuses it.
  const std::array<uint32_t, 3> too_far = {0, 0, 1u << 29};
  EXPECT_FALSE(cga->set_flag_words(ram, CGA_FLAG_RAM_PORT_B_FLAGS, too_far.data(), 93));
  CDB_ATOM_NODE* dravon = top.create_atom(CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "dravon", {}, {});
  EXPECT_FALSE(cga->set_flag_words(dravon, CGA_FLAG_RAM_PORT_A_FLAGS, words.data(), 93));
  EXPECT_FALSE(cga->get_flag_words(dravon, CGA_FLAG_RAM_FLAGS, back.data(), 3));
}

// A snapshot written before the file-name attribute was named calls it by its number; it loads into
// the named attribute and is written back under the name.
TEST(CgaRamSchemas, OldFileNameAttributeLoads) {
  const std::string old_text =
      "{\"format\":\"korvan-netlist\",\"version\":1,\"netlist\":{\"name\":\"top\",\"flatten\":0,\"modifiable\":true,\"atoms\":[\n"
      "{\"id\":0,\"type\":\"CDB_ATOM_PELGAR_RAM_BLOCK_ENUM\",\"name\":\"ram\",\"wys\":53,"
      "\"attrs\":{\"string\":{\"CGA_STRING_DATA_70\":\"ram.mif\"}}}\n]}}\n";
  platform::CGA_SCOPED_FAMILY family(52);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(old_text, "old.json", &netlist, &error)) << error;
  const CDB_ATOM_NODE* ram = netlist->raw_nodes().front();
  std::string name;
  ASSERT_TRUE(family.get()->get_string_data(ram, cdb_ram_init_file_attr(ram), &name));
  EXPECT_EQ(name, "ram.mif");
  EXPECT_NE(platform::cdb_netlist_to_json(*netlist).find("\"CGA_STRING_MIF_FILENAME\":\"ram.mif\""), std::string::npos);
}

}  // namespace
