// Tests of CUT_ATOM_UTIL ports: names and widths from the primitive catalogue, control-signal usage
// of input terms and the synchronous-clear decision.
#include "tests/atomkit/core/test_cut_atom_util_fixture.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"

namespace {

using namespace cut_au_test;

// Names and widths are looked up for two primitives: a register, whose ports are single bits, and
// a RAM block, whose port A data input is a 40-bit bus. The same calls on both show where the bus
// rule changes the result.
TEST(CutAtomUtilPorts, NamesAndWidths) {
  const CVE_DODIWYG_TYPE ff = platform::WYS_FF_37;
  const CVE_DODIWYG_TYPE ram = platform::WYS_DRAVON_RAM_BLOCK;
  EXPECT_EQ(CUT_ATOM_UTIL::get_port_name(ff, DB_DATA_IN, 0), "d");
  EXPECT_EQ(CUT_ATOM_UTIL::get_port_name(ff, DB_REG_OUT, 0), "q");
  EXPECT_EQ(CUT_ATOM_UTIL::get_port_name(ram, DB_PORT_A_DATA_IN, 3), "PORT_A_data_in[3]");
  // Index 0 of a bus still gets brackets, while index 0 of the register's "d" does not. The suffix
  // depends on the port being a bus, not on the index being above zero.
  EXPECT_EQ(CUT_ATOM_UTIL::get_port_name(ram, DB_PORT_A_DATA_IN, 0), "PORT_A_data_in[0]");
  EXPECT_EQ(CUT_ATOM_UTIL::get_base_port_name(ram, DB_PORT_A_DATA_IN), "PORT_A_data_in");
  const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_input_port_map_value(ram, DB_PORT_A_DATA_IN, 1);
  ASSERT_NE(entry, nullptr);
  // With the last argument true the index is dropped: index 3 gives the base name here, where the
  // call by port type above gives "PORT_A_data_in[3]".
  EXPECT_EQ(CUT_ATOM_UTIL::get_port_name(ram, *entry, 3, true), "PORT_A_data_in");
  EXPECT_EQ(internal_error_text([&] { CUT_ATOM_UTIL::get_port_name(ff, DB_DATA_IN, 1); }),
            "cant get port-name for non-zero index port that's not a bus");

  EXPECT_EQ(CUT_ATOM_UTIL::get_port_size(ram, DB_PORT_A_DATA_IN), 40);
  EXPECT_EQ(CUT_ATOM_UTIL::get_port_size(ff, DB_REG_OUT), 1);
  EXPECT_EQ(
      internal_error_text([&] { CUT_ATOM_UTIL::get_port_size(ff, DB_DATA_A); }),
      "Illegal input to get_port_size() -> WYSIWYG \"ff_37\" does not have DB_INPUT_PORT_TYPE=\"dataa\"");
  // The enum's maximum has no port name to print, so the message carries the text of the
  // expression, where the input case above carries "dataa".
  EXPECT_EQ(internal_error_text([&] {
              CUT_ATOM_UTIL::get_port_size(
                  ff, static_cast<DB_OUTPUT_PORT_TYPE>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()));
            }),
            "Illegal input to get_port_size() -> WYSIWYG \"ff_37\" does not have "
            "DB_OUTPUT_PORT_TYPE=\"dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()\"");
}

TEST(CutAtomUtilPorts, SignalUsageTable) {
  // One data input serves all rows. Its port never changes, so a result other than the one for
  // plain data can only come from the usage set on the term.
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* ff = b.ff("ff");
  CDB_ATOM_ITERM* term = NETLIST_BUILDER::in(ff, DB_DATA_IN);
  struct ROW {
    int usage;
    CUT_ATOM_CTRL_PORT_ENUM kind;
    bool clock;
  };
  // The kind and the clock answer are separate decisions and neither may be derived from the
  // other: 367 has the clock kind but is no clock, while 111 is a clock whose kind is NONE.
  const ROW rows[] = {
      {7, CUT_ATOM_CTRL_PORT_CLK, true},        {71, CUT_ATOM_CTRL_PORT_CLK, true},
      {367, CUT_ATOM_CTRL_PORT_CLK, false},     {368, CUT_ATOM_CTRL_PORT_CLK, false},
      {111, CUT_ATOM_CTRL_PORT_NONE, true},     {3059, CUT_ATOM_CTRL_PORT_NONE, true},
      {591, CUT_ATOM_CTRL_PORT_NONE, false},    {8, CUT_ATOM_CTRL_PORT_CE, false},
      {46, CUT_ATOM_CTRL_PORT_RE, false},       {34, CUT_ATOM_CTRL_PORT_WE, false},
      {22, CUT_ATOM_CTRL_PORT_OE, false},       {30, CUT_ATOM_CTRL_PORT_SCLEAR, false},
      {6, CUT_ATOM_CTRL_PORT_CLR, false},       {376, CUT_ATOM_CTRL_PORT_CLR, false},
      {1, CUT_ATOM_CTRL_PORT_ALOAD, false},     {33, CUT_ATOM_CTRL_PORT_SLOAD, false},
      {169, CUT_ATOM_CTRL_PORT_INVERTA, false}, {163, CUT_ATOM_CTRL_PORT_PRESET, false},
      {61, CUT_ATOM_CTRL_PORT_SPRESET, false},  {284, CUT_ATOM_CTRL_PORT_ADDNSUB, false},
      {20, CUT_ATOM_CTRL_PORT_NONE, false},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.usage);
    // Each row starts from a term without usages, so a value left by the row before cannot decide
    // the result.
    term->clear_usage();
    term->set_usage(static_cast<DB_INPUT_PORT_TYPE>(row.usage));
    EXPECT_EQ(CUT_ATOM_UTIL::get_signal_usage_enum(term), row.kind);
    // The text is compared with the one for the expected kind, which keeps this test independent
    // of the wording.
    EXPECT_EQ(CUT_ATOM_UTIL::get_signal_usage(term), CUT_ATOM_UTIL::get_signal_usage(row.kind));
    EXPECT_EQ(CUT_ATOM_UTIL::is_iterm_clock(term), row.clock);
  }
  // Without a usage the term's own port counts.
  EXPECT_EQ(CUT_ATOM_UTIL::get_signal_usage_enum(NETLIST_BUILDER::in(ff, DB_CLOCK)), CUT_ATOM_CTRL_PORT_CLK);
  EXPECT_FALSE(CUT_ATOM_UTIL::is_iterm_clock(nullptr));
  // 99 stands for a kind without a text of its own; it gets the same text as NONE.
  EXPECT_EQ(CUT_ATOM_UTIL::get_signal_usage(CUT_ATOM_CTRL_PORT_NONE),
            CUT_ATOM_UTIL::get_signal_usage(static_cast<CUT_ATOM_CTRL_PORT_ENUM>(99)));
  // Without this check the text comparisons above would also hold if one text were returned for
  // every kind.
  EXPECT_NE(CUT_ATOM_UTIL::get_signal_usage(CUT_ATOM_CTRL_PORT_CLK),
            CUT_ATOM_UTIL::get_signal_usage(CUT_ATOM_CTRL_PORT_NONE));

  // 591 is a clock only on output DDIO atoms.
  platform::WYS_DYNAMIC_PRIMITIVE p;
  // Only the kind set tells this atom from the register in the table, where usage 591 gave false.
  // Element and basic type are left at their defaults.
  p.name = "cut_au_test_ddio_out";
  p.kinds = platform::detail::cdb_kind_set({CDB_KIND_DDIO_OUT});
  p.ports = {{"clk", DB_CLOCK, 1, CVE_DODIWYG_PORT_INPUT}};
  CDB_ATOM_NODE* ddio =
      b.atom(platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p)), "ddio", {{DB_CLOCK, 0}}, {});
  NETLIST_BUILDER::in(ddio, DB_CLOCK)->set_usage(static_cast<DB_INPUT_PORT_TYPE>(591));
  EXPECT_TRUE(CUT_ATOM_UTIL::is_iterm_clock(NETLIST_BUILDER::in(ddio, DB_CLOCK)));
}

TEST(CutAtomUtilPorts, SynchronousClears) {
  // The family stays current for the whole test, and its interface stores the clear types and RAM
  // flags that the decision reads.
  platform::CGA_SCOPED_FAMILY family(52);
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* reg = b.ff("reg");
  CDB_ATOM_NODE* mac = b.atom(CDB_ATOM_MAC_52_ENUM, "mac", {{DB_CLEAR, 0}}, {});
  CDB_ATOM_NODE* mac_sync = b.atom(CDB_ATOM_MAC_52_ENUM, "mac_sync", {{DB_CLEAR, 0}}, {});
  CDB_ATOM_NODE* fp_mac_sync = b.atom(CDB_ATOM_FP_MAC_57_ENUM, "fp_mac_sync", {{DB_CLEAR, 0}}, {});
  CDB_ATOM_NODE* mlab = b.atom(CDB_ATOM_DRAVON_MLAB_ENUM, "mlab", {{DB_CLEAR, 0}}, {});
  CDB_ATOM_NODE* mlab_sync = b.atom(CDB_ATOM_DRAVON_MLAB_ENUM, "mlab_sync", {{DB_CLEAR, 0}}, {});
  // Clear type 1 makes a DSP clear synchronous. The atom "mac" is left unset and must read as an
  // asynchronous clear.
  ASSERT_TRUE(family.get()->set_enum_data(mac_sync, CGA_ENUM_CLEAR_TYPE, 1));
  ASSERT_TRUE(family.get()->set_enum_data(fp_mac_sync, CGA_ENUM_CLEAR_TYPE, 1));
  // Flag 22 alone marks the MLAB clear as synchronous. The other MLAB gets only its neighbour,
  // flag 21, so reading the wrong index would swap the two results.
  std::vector<bool> flags(93, false);
  flags[22] = true;
  ASSERT_TRUE(family.get()->set_flag_data(mlab_sync, CGA_FLAG_RAM_FLAGS, flags));
  flags[22] = false;
  flags[21] = true;
  ASSERT_TRUE(family.get()->set_flag_data(mlab, CGA_FLAG_RAM_FLAGS, flags));
  const struct {
    CDB_ATOM_NODE* atom;
    CUT_ATOM_CTRL_PORT_ENUM kind;
  } rows[] = {
      {reg, CUT_ATOM_CTRL_PORT_CLR},         {mac, CUT_ATOM_CTRL_PORT_CLR},
      {mac_sync, CUT_ATOM_CTRL_PORT_SCLEAR}, {fp_mac_sync, CUT_ATOM_CTRL_PORT_SCLEAR},
      {mlab, CUT_ATOM_CTRL_PORT_CLR},        {mlab_sync, CUT_ATOM_CTRL_PORT_SCLEAR},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.atom->get_name());
    // No usage was recorded on these terms, so the DB_CLEAR port itself is what leads to the clear
    // decision.
    EXPECT_EQ(CUT_ATOM_UTIL::get_signal_usage_enum(NETLIST_BUILDER::in(row.atom, DB_CLEAR)), row.kind);
  }
  CDB_ATOM_ITERM* mac_clear = NETLIST_BUILDER::in(mac_sync, DB_CLEAR);
  // With false as second argument the atom's own setting is enough, and no current device is
  // needed.
  EXPECT_TRUE(CUT_ATOM_UTIL::is_clear_iterm_sclear_thread_safe(mac_clear, false));
  // The facade path needs the current device.
  EXPECT_EQ(internal_error_text([&] { CUT_ATOM_UTIL::is_clear_iterm_sclear_thread_safe(mac_clear, true); }),
            "dev_device");
  // With a device of the family the DSP facade answers: the block's clear type, through its utility.
  {
    platform::SCOPED_CURRENT_DEVICE pelgar(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
    EXPECT_TRUE(CUT_ATOM_UTIL::is_clear_iterm_sclear_thread_safe(mac_clear, true));
    EXPECT_FALSE(CUT_ATOM_UTIL::is_clear_iterm_sclear_thread_safe(NETLIST_BUILDER::in(mac, DB_CLEAR), true));
    // Clear type 2 is set but still not synchronous, so the facade looks for the value 1 and not
    // for any non-zero value. The table above has read this atom by now.
    ASSERT_TRUE(family.get()->set_enum_data(mac, CGA_ENUM_CLEAR_TYPE, 2));
    EXPECT_FALSE(CUT_ATOM_UTIL::is_clear_iterm_sclear_thread_safe(NETLIST_BUILDER::in(mac, DB_CLEAR), true));
  }
  {
    platform::SCOPED_CURRENT_DEVICE dravon(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_DRAVON));
    // The atom still has clear type 1; only the current device changed, and with it the facade's
    // answer.
    EXPECT_FALSE(CUT_ATOM_UTIL::is_clear_iterm_sclear_thread_safe(mac_clear, true));
  }
  // The query accepts only terms used as a clear. A data input or a null term is an internal
  // error, not a false.
  EXPECT_EQ(internal_error_text([&] {
              CUT_ATOM_UTIL::is_clear_iterm_sclear_thread_safe(NETLIST_BUILDER::in(reg, DB_DATA_IN), false);
            }),
            "iterm->get_any_usage_as() == DB_CLEAR");
  EXPECT_EQ(internal_error_text([&] { CUT_ATOM_UTIL::is_clear_iterm_sclear_thread_safe(nullptr, false); }),
            "iterm");
}

}  // namespace
