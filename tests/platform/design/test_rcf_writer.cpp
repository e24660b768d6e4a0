// The routing-constraints writer: the exact file text of a tiny placed netlist in both name modes
// (a blackbox child included), collection refused for an unplaced netlist, and atomic writing with
// failures that name the path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/design/rcf_writer.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using platform::test::read_all;

namespace fs = std::filesystem;
using platform::test::NETLIST_BUILDER;

// A pad feeding an input buffer (with a pad-to-core delay chain on its input), which feeds a
// register; the register feeds a LUT inside the blackbox "sub" and an unplaced LUT, which drives
// nothing routed. Placed on the first blocks of each element of the PG10 device.
class RcfWriter : public platform::test::TEMP_DIR_TEST {
 protected:
  void SetUp() override {
    ASSERT_NE(m_device.get(), nullptr) << platform::dmgr_last_error();
    const DEV_DIE_INFO* die = m_device.get()->get_die_info();
    m_pad = die->get_blocks_of_element(DEV_ELEMENT_IO_PAD).at(0);
    m_ibuf = die->get_block(m_pad)->sub_blocks.at(0);
    ASSERT_EQ(die->get_block(m_ibuf)->element, DEV_ELEMENT_IO_INPUT_BUFFER);
    m_ff = die->get_blocks_of_element(DEV_ELEMENT_FF).at(0);
    m_lut = die->get_blocks_of_element(DEV_ELEMENT_LE_COMB).at(0);
    m_lut2 = die->get_blocks_of_element(DEV_ELEMENT_LE_COMB).at(1);
    m_netlist = build("din", "sub", "mix");
  }
  // The netlist above with the pad, the blackbox and the LUT inside it named as given.
  std::unique_ptr<CDB_ATOM_NETLIST> build(const std::string& pad_name, const std::string& box_name,
                                          const std::string& inner_name) const {
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* pad = b.atom(CDB_ATOM_IO_PAD_42_ENUM, pad_name, {}, {{DB_PADIO, 0}});
    CDB_ATOM_NODE* ibuf =
        b.atom(CDB_ATOM_IO_IBUF_43_ENUM, "din~input", {{DB_IBUF_IN, 0}}, {{DB_DATA_OUT, 0}});
    CDB_ATOM_NODE* ff = b.ff("q");
    CDB_ATOM_NODE* loose = b.lut("loose", 1);
    CDB_ATOM_BLACKBOX* box = b.box(box_name, {{DB_DATA_A, 0}}, {});
    NETLIST_BUILDER sub = b.child(box, "sub_netlist");
    CDB_ATOM_NODE* inner = sub.lut(inner_name, 1);
    b.wire(pad, DB_PADIO, ibuf, DB_IBUF_IN);
    b.wire(ibuf, DB_DATA_OUT, ff, DB_DATA_IN);
    b.wire(ff, DB_REG_OUT, box, DB_DATA_A);
    b.wire(ff, DB_REG_OUT, loose, DB_DATA_A);
    sub.wire(NETLIST_BUILDER::inside(box, DB_DATA_A), inner, DB_DATA_A);
    ibuf->iterm_slot(0)->set_delay_chain(DB_DELAY_CHAIN_PAD_TO_CORE, 2);
    pad->set_location(DEV_ELEMENT_IO_PAD, m_pad);
    ibuf->set_location(DEV_ELEMENT_IO_INPUT_BUFFER, m_ibuf);
    ff->set_location(DEV_ELEMENT_FF, m_ff);
    inner->set_location(DEV_ELEMENT_LE_COMB, m_lut);
    return b.release();
  }
  std::string name(unsigned block) const { return m_device.get()->get_die_info()->get_location_name(block); }

  platform::SCOPED_CURRENT_DEVICE m_device{DEV_PART_MANAGER().get_part_by_name("PG10-P128-C1")};
  unsigned m_pad = 0, m_ibuf = 0, m_ff = 0, m_lut = 0, m_lut2 = 0;
  std::unique_ptr<CDB_ATOM_NETLIST> m_netlist;
};

TEST_F(RcfWriter, WritesEveryPlacedSignalWithItsPlacedSinks) {
  // The records in atom order; `n` quotes a name as the mode writes it.
  auto body = [&](auto n) {
    return "signal " + n("din") + " DB_PADIO 0 " + name(m_pad) + "\n" + "sink " + n("din~input") +
           " DB_IBUF_IN 0 " + name(m_ibuf) + " delay_chain DB_DELAY_CHAIN_PAD_TO_CORE 2\n" + "signal " +
           n("din~input") + " DB_DATA_OUT 0 " + name(m_ibuf) + "\n" + "sink " + n("q") + " DB_DATA_IN 0 " +
           name(m_ff) + "\n" + "signal " + n("q") + " DB_REG_OUT 0 " + name(m_ff) + "\n" + "sink " +
           n("mix") + " DB_DATA_A 0 " + name(m_lut) + "\n";
  };
  auto atom_name = [](const std::string& leaf) { return "\"" + leaf + "\""; };
  auto rtl_name = [](const std::string& leaf) {
    return "\"top|" + std::string(leaf == "mix" ? "sub|" : "") + leaf + "\"";
  };
  const std::string header = "rcf_format 1\ndesign \"top\"\npart \"PG10-P128-C1\"\ndevice \"PG10\"\n";
  ASSERT_EQ(name(m_pad), "IO_PAD_X0_Y1_N0");  // the location names are the die's

  std::unique_ptr<RCF_DRL_RCF_WRAPPER> rcf = rcf_drl_rcf_wrapper_factory();
  ASSERT_TRUE(rcf);
  CDB_CHIP_DB_ENTRY chip;
  chip.set_part_name("PG10-P128-C1");
  rcf->set_chip_entry(&chip, 0);
  ASSERT_TRUE(rcf->collect_routing_constraints(m_netlist.get(), false, 2)) << rcf->get_last_error();
  EXPECT_EQ(rcf->to_text(), header + "names atom\n" + body(atom_name));

  // RTL names: instance paths from the root, through the blackbox.
  rcf->set_rtl_dump_mode(true);
  const std::string path = (m_dir / "top.rcf").string();
  ASSERT_TRUE(rcf->write_all_routing_constraints_to_file(path, false, 0, m_netlist.get(), false))
      << rcf->get_last_error();
  rcf->complete(true, path);
  EXPECT_EQ(rcf->get_written_path(), path);
  EXPECT_EQ(read_all(path), header + "names rtl\n" + body(rtl_name));

  // An edit after collection is seen by the next write, which replaces the file.
  CDB_ATOM_NODE* loose = m_netlist->raw_nodes().at(3);
  ASSERT_EQ(loose->get_name(), "loose");
  loose->set_location(DEV_ELEMENT_LE_COMB, m_lut2);
  rcf->set_rtl_dump_mode(false);
  ASSERT_TRUE(rcf->write_all_routing_constraints_to_file(path, false, 0, m_netlist.get(), false));
  EXPECT_EQ(read_all(path),
            header + "names atom\n" + body(atom_name) + "sink \"loose\" DB_DATA_A 0 " + name(m_lut2) + "\n");
  // Only the file: no temporary left beside it.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(m_dir)) {
    ++files;
    EXPECT_EQ(entry.path(), fs::path(path));
  }
  EXPECT_EQ(files, 1);
}

TEST_F(RcfWriter, RefusesUnplacedNetlistsAndUnwritablePaths) {
  std::unique_ptr<RCF_DRL_RCF_WRAPPER> rcf = rcf_drl_rcf_wrapper_factory();
  std::unique_ptr<CDB_ATOM_NETLIST> unplaced = platform::test::load_fixture("small");
  ASSERT_TRUE(unplaced);
  EXPECT_FALSE(rcf->collect_routing_constraints(unplaced.get(), false, 2));
  EXPECT_NE(rcf->get_last_error().find("no placed atom"), std::string::npos) << rcf->get_last_error();
  const std::string target = (m_dir / "u.rcf").string();
  EXPECT_FALSE(rcf->write_all_routing_constraints_to_file(target, false, 0, unplaced.get(), false));
  EXPECT_NE(rcf->get_last_error().find(target), std::string::npos) << rcf->get_last_error();
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(rcf->collect_routing_constraints(nullptr, false, 2));

  const std::string missing = (m_dir / "no_such_dir" / "top.rcf").string();
  EXPECT_FALSE(rcf->write_all_routing_constraints_to_file(missing, false, 0, m_netlist.get(), false));
  EXPECT_NE(rcf->get_last_error().find(missing), std::string::npos) << rcf->get_last_error();
  rcf->complete(false, missing);
  EXPECT_EQ(rcf->get_written_path(), "");

  // A location that is no block of its element in the current device.
  m_netlist->raw_nodes().at(2)->set_location(DEV_ELEMENT_FF, m_lut);
  EXPECT_FALSE(rcf->collect_routing_constraints(m_netlist.get(), false, 2));
  EXPECT_NE(rcf->get_last_error().find("\"q\""), std::string::npos) << rcf->get_last_error();
  m_netlist->raw_nodes().at(2)->set_location(DEV_ELEMENT_FF, m_ff);

  // The locations are the current device's: a chip entry of another part is refused naming both;
  // the part's name in another letter case (as a snapshot may give it) is the same part.
  CDB_CHIP_DB_ENTRY chip;
  rcf->set_chip_entry(&chip, 0);
  chip.set_part_name("PG80-P400-I2");
  EXPECT_FALSE(rcf->collect_routing_constraints(m_netlist.get(), false, 2));
  EXPECT_NE(rcf->get_last_error().find("the current device is of part \"PG10-P128-C1\", not of the chip entry's "
                                       "part \"PG80-P400-I2\""),
            std::string::npos)
      << rcf->get_last_error();
  chip.set_part_name("pg10-p128-c1");
  EXPECT_TRUE(rcf->collect_routing_constraints(m_netlist.get(), false, 2)) << rcf->get_last_error();
  rcf->set_chip_entry(nullptr, 0);

  // No device, no location names.
  platform::SCOPED_CURRENT_DEVICE none;
  m_netlist->raw_nodes().at(2)->set_location(DEV_ELEMENT_FF, m_ff);
  EXPECT_FALSE(rcf->collect_routing_constraints(m_netlist.get(), false, 2));
  EXPECT_NE(rcf->get_last_error().find("no device"), std::string::npos) << rcf->get_last_error();
}

// A name the file cannot hold on its line (a control character, from a snapshot edited by hand) is
// refused naming the atom by id and path, the byte shown as \xNN: a source's or a sink's, and in
// RTL mode also a blackbox's, whose name is then part of the atom's; in atom mode the blackbox's
// name is written nowhere.
TEST_F(RcfWriter, NamesWithAControlCharacterAreRefusedNamingTheAtom) {
  const struct {
    const char* pad;
    const char* box;
    const char* inner;
    bool rtl;
    const char* refused;  // the name of the atom refused, nullptr when the netlist is collected
    const char* shown;    // its path as the refusal shows it
  } cases[] = {
      {"d\nin", "sub", "mix", false, "d\nin", "d\\x0ain"},
      {"din", "sub", "mi\x01x", false, "mi\x01x", "sub|mi\\x01x"},
      {"din", "sub", "mi\x01x", true, "mi\x01x", "sub|mi\\x01x"},
      {"din", "s\x1fub", "mix", false, nullptr, nullptr},
      {"din", "s\x1fub", "mix", true, "mix", "s\\x1fub|mix"},
      {"din", "s ub", "mix", true, nullptr, nullptr},
      // Every level of an atom's own name is checked, not its leaf alone: the first level, a middle
      // one, and the stem that names of one pattern share; DEL is a control character too.
      {"i\x7f|din", "sub", "mix", false, "i\x7f|din", "i\\x7f|din"},
      {"io|d\x1f|din", "sub", "mix", false, "io|d\x1f|din", "io|d\\x1f|din"},
      {"din", "sub", "u\x01|mix", false, "u\x01|mix", "sub|u\\x01|mix"},
      {"din", "sub", "u\x01|mix", true, "u\x01|mix", "sub|u\\x01|mix"},
      {"din", "sub", "mixstem\x7f.12", false, "mixstem\x7f.12", "sub|mixstem\\x7f.12"},
      // The printable neighbours and bytes from 0x80 up are plain text.
      {"i~|d n", "sub", "u\x80|mix", false, nullptr, nullptr},
      {"io|d\xff|din", "sub", "mixstem~.12", true, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.box) + "|" + c.inner + (c.rtl ? " rtl" : " atom"));
    std::unique_ptr<CDB_ATOM_NETLIST> netlist = build(c.pad, c.box, c.inner);
    std::unique_ptr<RCF_DRL_RCF_WRAPPER> rcf = rcf_drl_rcf_wrapper_factory();
    rcf->set_rtl_dump_mode(c.rtl);
    if (c.refused == nullptr) {
      EXPECT_TRUE(rcf->collect_routing_constraints(netlist.get(), false, 2)) << rcf->get_last_error();
      continue;
    }
    const CDB_ATOM_NODE* named = nullptr;
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN))
      if (atom->get_name() == c.refused) named = atom;
    ASSERT_NE(named, nullptr);
    EXPECT_FALSE(rcf->collect_routing_constraints(netlist.get(), false, 2));
    EXPECT_EQ(rcf->get_last_error(), "atom " + std::to_string(named->get_id()) + " (\"" + c.shown +
                                         "\") has a name holding a control character");
    // The writer names the file it did not write, and makes none.
    const std::string path = (m_dir / "top.rcf").string();
    EXPECT_FALSE(rcf->write_all_routing_constraints_to_file(path, false, 0, netlist.get(), false));
    EXPECT_EQ(rcf->get_last_error().rfind(path + ": not written: atom ", 0), 0u) << rcf->get_last_error();
    EXPECT_FALSE(fs::exists(path));
  }
}

}  // namespace
