// RAM parameter accessors per family: the element split, defaults of undefined settings, the
// internal errors of families without a parameter, and the mode flags.
#include <gtest/gtest.h>

#include <set>

#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_sink.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cga_interface.h"
#include "test_cut_ram_fixture.h"
#include "tests/support/device_fixtures.h"

namespace {

using ram_test::internal_error_of;
using ram_test::RamTest;

constexpr const char* kA = "CUT_RAM_UTIL does not support the target device family";
constexpr const char* kG = "CUT_RAM_UTIL Generic does not support the target device family";

class RamAccessorTest : public RamTest {};

// Generic RAMs keep one value for both ports; per-port RAMs keep two.
TEST_F(RamAccessorTest, ElementSplit) {
  CDB_ATOM_NODE* generic = pelgar("generic");
  CDB_ATOM_NODE* split = halvrin("split");
  CUT_RAM_UTIL::set_data_width(generic, CDB_RAM_PORT_A, 16);
  CUT_RAM_UTIL::set_data_width(generic, CDB_RAM_PORT_B, 8);  // the same attribute: 8 for both
  CUT_RAM_UTIL::set_data_width(split, CDB_RAM_PORT_A, 16);
  CUT_RAM_UTIL::set_data_width(split, CDB_RAM_PORT_B, 8);
  EXPECT_EQ(CUT_RAM_UTIL::get_data_width(generic, CDB_RAM_PORT_A), 8u);
  EXPECT_EQ(CUT_RAM_UTIL::get_data_width(generic, CDB_RAM_PORT_B), 8u);
  EXPECT_EQ(CUT_RAM_UTIL::get_data_width(split, CDB_RAM_PORT_A), 16u);
  EXPECT_EQ(CUT_RAM_UTIL::get_data_width(split, CDB_RAM_PORT_B), 8u);
  // Any value other than port A reads port B.
  EXPECT_EQ(CUT_RAM_UTIL::get_data_width(split, CDB_RAM_PORT_BOTH), 8u);
  EXPECT_EQ(CUT_RAM_UTIL::get_data_width(split, static_cast<CDB_RAM_PORT_ENUM>(7)), 8u);
}

// The sizes a block lacks, as a tool asks before it reads them: the attribute the getter would read,
// by port on per-port atoms, the one attribute of both ports on the others.
TEST_F(RamAccessorTest, MissingSizes) {
  using SIZE = CUT_RAM_UTIL::SIZE;
  CDB_ATOM_NODE* generic = pelgar("generic");
  CDB_ATOM_NODE* split = halvrin("split");
  EXPECT_EQ(CUT_RAM_UTIL::get_missing_size(generic, CDB_RAM_PORT_BOTH, {SIZE::data_width}),
            "CGA_UINT_DATA_WIDTH");
  EXPECT_EQ(CUT_RAM_UTIL::get_missing_size(split, CDB_RAM_PORT_BOTH, {SIZE::data_width}),
            "CGA_UINT_PORT_A_DATA_WIDTH");
  CUT_RAM_UTIL::set_data_width(generic, CDB_RAM_PORT_B, 8);
  CUT_RAM_UTIL::set_data_width(split, CDB_RAM_PORT_A, 16);
  EXPECT_EQ(CUT_RAM_UTIL::get_missing_size(generic, CDB_RAM_PORT_BOTH, {SIZE::data_width}), "");
  EXPECT_EQ(CUT_RAM_UTIL::get_missing_size(split, CDB_RAM_PORT_A, {SIZE::data_width}), "");
  EXPECT_EQ(CUT_RAM_UTIL::get_missing_size(split, CDB_RAM_PORT_BOTH, {SIZE::data_width}),
            "CGA_UINT_PORT_B_DATA_WIDTH");
  // The first missing in the order asked; sizes kept per port only have no common attribute.
  EXPECT_EQ(CUT_RAM_UTIL::get_missing_size(generic, CDB_RAM_PORT_A,
                                           {SIZE::data_width, SIZE::last_address, SIZE::address_width}),
            "CGA_UINT_LAST_ADDRESS");
  EXPECT_EQ(CUT_RAM_UTIL::get_missing_size(generic, CDB_RAM_PORT_B, {SIZE::address2_width}),
            "CGA_UINT_PORT_B_ADDRESS2_WIDTH");
  EXPECT_EQ(CUT_RAM_UTIL::get_missing_size(split, CDB_RAM_PORT_A, {}), "");
}

// Which families have which parameter follows from the schemas; each row: atom type, call,
// expected internal error ("" when the family has the parameter) and, for a parameter the family has
// but the atom holds no value of (as a netlist file may give it), the attribute the error posted
// names; such a getter reads 0.
TEST_F(RamAccessorTest, UnsupportedParametersPerFamily) {
  struct ROW {
    CDB_ATOM_TYPE type;
    const char* what;
    std::function<void(CDB_ATOM_NODE*)> call;
    const char* error;
    const char* absent = nullptr;
  };
  const std::vector<ROW> rows = {
      {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "address2 width (Dravon has none)",
       [](CDB_ATOM_NODE* a) { CUT_RAM_UTIL::get_address2_width(a, CDB_RAM_PORT_A); }, kA},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "address2 width unset",
       [](CDB_ATOM_NODE* a) { EXPECT_EQ(CUT_RAM_UTIL::get_address2_width(a, CDB_RAM_PORT_B), 0u); }, "",
       "CGA_UINT_PORT_B_ADDRESS2_WIDTH"},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "generic data width unset",
       [](CDB_ATOM_NODE* a) { EXPECT_EQ(CUT_RAM_UTIL::get_data_width(a, CDB_RAM_PORT_A), 0u); }, "",
       "CGA_UINT_DATA_WIDTH"},
      {CDB_ATOM_HALVRIN_M20K_ENUM, "per-port data width unset",
       [](CDB_ATOM_NODE* a) { EXPECT_EQ(CUT_RAM_UTIL::get_data_width(a, CDB_RAM_PORT_A), 0u); }, "",
       "CGA_UINT_PORT_A_DATA_WIDTH"},
      {CDB_ATOM_HALVRIN_M20K_ENUM, "per-port data width of port B unset",
       [](CDB_ATOM_NODE* a) { EXPECT_EQ(CUT_RAM_UTIL::get_data_width(a, CDB_RAM_PORT_B), 0u); }, "",
       "CGA_UINT_PORT_B_DATA_WIDTH"},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "generic last address unset",
       [](CDB_ATOM_NODE* a) { EXPECT_EQ(CUT_RAM_UTIL::get_last_address(a, CDB_RAM_PORT_A), 0u); }, "",
       "CGA_UINT_LAST_ADDRESS"},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "generic first bit unset",
       [](CDB_ATOM_NODE* a) { EXPECT_EQ(CUT_RAM_UTIL::get_first_bit_number(a, CDB_RAM_PORT_A), 0u); }, "",
       "CGA_UINT_FIRST_BIT_NUMBER"},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "logical depth unset",
       [](CDB_ATOM_NODE* a) { EXPECT_EQ(CUT_RAM_UTIL::get_logical_depth(a, CDB_RAM_PORT_A), 0u); }, "",
       "CGA_UINT_LOGICAL_RAM_DEPTH"},
      {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "set ECC pipeline (Dravon has none)",
       [](CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_ecc_pipeline_stage_enabled(a, CDB_ECC_PIPELINE_STAGE_ENABLED_TRUE); },
       "CUT_RAM_UTIL::set_ecc_pipeline_stage_enabled() does not support target device family"},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "set ECC pipeline",
       [](CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_ecc_pipeline_stage_enabled(a, CDB_ECC_PIPELINE_STAGE_ENABLED_TRUE); },
       ""},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "set uNOC group (Pelgar has none)",
       [](CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_unoc_group_id(a, 3); },
       "CUT_RAM_UTIL::set_unoc_group_id() does not support the target device family"},
      {CDB_ATOM_HALVRIN_M20K_ENUM, "get uNOC group unset",
       [](CDB_ATOM_NODE* a) { EXPECT_EQ(CUT_RAM_UTIL::get_unoc_group_id(a), 0u); }, "", "CGA_UINT_UNOC_GROUP_ID"},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "get uNOC group (Pelgar has none)",
       [](CDB_ATOM_NODE* a) { CUT_RAM_UTIL::get_unoc_group_id(a); },
       "CUT_RAM_UTIL::get_unoc_group_id() does not support the target device family"},
      {CDB_ATOM_HALVRIN_M20K_ENUM, "set uNOC group", [](CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_unoc_group_id(a, 3); }, ""},
      {CDB_ATOM_DRAVON_MLAB_ENUM, "set interleave (MLAB has none)",
       [](CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_data_interleave_width_in_bits(a, 4); },
       "CUT_RAM_UTIL::set_data_interleave_width_in_bits() does not support target device family"},
      {CDB_ATOM_HALVRIN_M20K_ENUM, "generic set on a per-port atom writes the port's attribute",
       [](CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_last_address(a, CDB_RAM_PORT_B, 9); }, ""},
      {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "flags of a family with the common set only, none held yet",
       [](CDB_ATOM_NODE* a) { CUT_RAM_UTIL::get_ram_mode(a, CDB_RAM_PORT_A); }, ""},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string name = std::string("r_") + std::to_string(&row - rows.data());
    CDB_ATOM_NODE* atom = ram(row.type, name);
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(internal_error_of([&] { row.call(atom); }), row.error);
    const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
    if (row.absent == nullptr) {
      EXPECT_TRUE(errors.empty());
    } else {
      EXPECT_EQ(errors, std::vector<std::string>{"Atom \"" + name + "\" of type \"" +
                                                 cdb_atom_type_name(row.type) + "\" cannot be handled: it holds no " +
                                                 row.absent + ": read as 0"});
    }
  }
}

// The companion setting follows a new target block type only on a device with the companion
// attribute: on for the medium block, off for the alternate block (no assignment decides it here),
// untouched for automatic; a device without the datum never writes it.
TEST_F(RamAccessorTest, TargetBlockTypeSetsTheCompanionOnDevicesThatHaveIt) {
  struct ROW {
    bool device_has_companion;
    CDB_RAM_BLOCK_TYPE_ENUM type;
    int companion;  // -1: not written
  };
  const ROW rows[] = {
      {true, CDB_RAM_BLOCK_TYPE_MEDIUM, CDB_RAM_COMPANION_ON},
      {true, k_cdb_ram_alternate_block_type, CDB_RAM_COMPANION_OFF},
      {true, CDB_RAM_BLOCK_TYPE_AUTO, -1},
      {false, CDB_RAM_BLOCK_TYPE_MEDIUM, -1},
      {false, k_cdb_ram_alternate_block_type, -1},
  };
  for (const ROW& row : rows) {
    const std::string text = std::string(R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "CB1",
"basic": {"bool": {"HAS_COMPANION_BLOCK": )") + (row.device_has_companion ? "true" : "false") + R"(}},
"elements": [{"element": "LAB", "int": {"COUNT": 4}}]}
)";
    std::string error;
    platform::SCOPED_CURRENT_DEVICE device(platform::test::one_part_device("PELGAR", "CB1", 9612, text, &error));
    ASSERT_NE(device.get(), nullptr) << error;
    CDB_ATOM_NODE* atom = pelgar("companion" + std::to_string(&row - rows));
    CUT_RAM_UTIL::set_target_block_type(atom, row.type);
    EXPECT_EQ(CUT_RAM_UTIL::get_target_block_type(atom), row.type);
    int companion = -1;
    if (!cga_current_interface()->get_enum_data(atom, CGA_ENUM_RAM_COMPANION_BLOCK, &companion)) companion = -1;
    EXPECT_EQ(companion, row.companion) << (&row - rows);
  }
}

// Defaults of settings an atom does not have.
TEST_F(RamAccessorTest, Defaults) {
  CDB_ATOM_NODE* atom = pelgar("bare");
  EXPECT_EQ(CUT_RAM_UTIL::get_block_type(atom), CDB_RAM_BLOCK_TYPE_AUTO);
  EXPECT_EQ(CUT_RAM_UTIL::get_target_block_type(atom), CDB_RAM_BLOCK_TYPE_AUTO);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port(atom), CDB_RAM_PORT_NONE);
  EXPECT_EQ(CUT_RAM_UTIL::get_content_view(atom), CDB_RAM_PORT_NONE);
  EXPECT_EQ(CUT_RAM_UTIL::get_mixed_port_feed_through_mode(atom), k_cdb_ram_feed_through_default);
  EXPECT_EQ(CUT_RAM_UTIL::get_ecc_pipeline_stage_enabled(atom), CDB_ECC_PIPELINE_STAGE_ENABLED_FALSE);
  EXPECT_EQ(CUT_RAM_UTIL::get_enable_unoc(atom), CDB_ENABLE_UNOC_FALSE);
  EXPECT_EQ(CUT_RAM_UTIL::get_unoc_clock_switchover_mode(atom), CDB_UNOC_CLOCK_SWITCHOVER_MODE_STATIC_USER_WR_RD);
  EXPECT_EQ(CUT_RAM_UTIL::get_data_interleave_offset_in_bits(atom), 0u);
  EXPECT_EQ(CUT_RAM_UTIL::get_eccstatus_width(atom), 0u);
  EXPECT_EQ(CUT_RAM_UTIL::get_mif_filename(atom), "");
  EXPECT_TRUE(CUT_RAM_UTIL::get_content(atom).empty());
  EXPECT_TRUE(CUT_RAM_UTIL::get_unoc_beats_value(atom).empty());
  // No family selected: the defaults, never a crash.
  platform::CGA_SCOPED_FAMILY none(0);
  EXPECT_EQ(CUT_RAM_UTIL::get_block_type(nullptr), CDB_RAM_BLOCK_TYPE_AUTO);
  EXPECT_EQ(internal_error_of([] { CUT_RAM_UTIL::get_data_width(nullptr, CDB_RAM_PORT_A); }), kG);
}

// Settings round-trip; the content view and the file name live in the attribute of the atom type.
TEST_F(RamAccessorTest, SettingsRoundTrip) {
  CDB_ATOM_NODE* block = pelgar("block");
  CDB_ATOM_NODE* m20k = halvrin("m20k");
  for (CDB_ATOM_NODE* atom : {block, m20k}) {
    CUT_RAM_UTIL::set_block_type(atom, CDB_RAM_BLOCK_TYPE_MEDIUM);
    CUT_RAM_UTIL::set_content_view(atom, CDB_RAM_PORT_B);
    CUT_RAM_UTIL::set_port_b_rdaddress_clear(atom, CDB_PORT_B_RDADDRESS_CLEAR_CLEAR1);
    CUT_RAM_UTIL::set_content(atom, {true, false, true});
    EXPECT_EQ(CUT_RAM_UTIL::get_block_type(atom), CDB_RAM_BLOCK_TYPE_MEDIUM);
    EXPECT_EQ(CUT_RAM_UTIL::get_content_view(atom), CDB_RAM_PORT_B);
    EXPECT_EQ(CUT_RAM_UTIL::get_port_b_rdaddress_clear(atom), CDB_PORT_B_RDADDRESS_CLEAR_CLEAR1);
    EXPECT_EQ(CUT_RAM_UTIL::get_content(atom), (std::vector<bool>{true, false, true}));
  }
  const CGA_INTERFACE* cga = cga_current_interface();
  EXPECT_TRUE(cga->has_enum_data(block, CGA_ENUM_M20K_CONTENT_VIEW));
  EXPECT_TRUE(cga->has_enum_data(m20k, CGA_ENUM_RAM_CONTENT_VIEW));

  CUT_RAM_UTIL::set_user_parameters(*block, nullptr, "block.mif", CDB_RAM_FLAG_SET{CDB_RAM_ROM},
                                    CDB_RAM_FLAG_SET{CDB_RAM_REG_DATA_OUT});
  CUT_RAM_UTIL::set_user_parameters(*m20k, nullptr, "m20k.mif", CDB_RAM_FLAG_SET{}, CDB_RAM_FLAG_SET{});
  EXPECT_EQ(CUT_RAM_UTIL::get_mif_filename(block), "block.mif");
  EXPECT_EQ(CUT_RAM_UTIL::get_mif_filename(m20k), "m20k.mif");
  EXPECT_TRUE(cga->has_string_data(m20k, CGA_STRING_M20K_MIF_FILENAME));
  EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(block, CDB_RAM_PORT_A, CDB_RAM_ROM));
  EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(block, CDB_RAM_PORT_B, CDB_RAM_REG_DATA_OUT));
}

TEST_F(RamAccessorTest, BistFollowsTheSwitch) {
  CDB_ATOM_NODE* atom = pelgar("bist");
  cga_current_interface()->set_enum_data(atom, CGA_ENUM_BIST_ENA, CDB_BIST_ENA_TRUE);
  EXPECT_EQ(CUT_RAM_UTIL::get_bist_ena(atom), CDB_BIST_ENA_FALSE);
  CUT_RAM_UTIL::set_bist_ena(atom, CDB_BIST_ENA_FALSE);  // ignored while off
  platform::cfg_set_override("m20k_allow_use_of_bist_feature", "on");
  EXPECT_EQ(CUT_RAM_UTIL::get_bist_ena(atom), CDB_BIST_ENA_TRUE);
  CUT_RAM_UTIL::set_bist_ena(atom, CDB_BIST_ENA_FALSE);
  EXPECT_EQ(CUT_RAM_UTIL::get_bist_ena(atom), CDB_BIST_ENA_FALSE);
  platform::cfg_clear_override("m20k_allow_use_of_bist_feature");
}

TEST_F(RamAccessorTest, EccStatusWidthFromTheOutputs) {
  CDB_ATOM_NODE* atom = builder().atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "ecc", {{DB_CLOCK0, 0}},
                                       {{DB_PORT_B_ECC_STATUS, 0},
                                        {DB_PORT_B_ECC_STATUS, 1},
                                        {DB_PORT_B_DATA_OUT, 0},
                                        {DB_PORT_B_DATA_OUT, 9},
                                        {DB_PORT_A_DATA_OUT, 4}});
  // The other outputs, wider ones among them, are not the status port.
  EXPECT_EQ(CUT_RAM_UTIL::get_eccstatus_width(atom), 2u);
}

// ---- flags

TEST_F(RamAccessorTest, FlagSetsRoundTripAndBothPorts) {
  CDB_ATOM_NODE* atom = pelgar("flags");
  flags(atom, CDB_RAM_PORT_BOTH, {});
  CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_BOTH, CDB_RAM_REG_DATA_OUT);
  EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_REG_DATA_OUT));
  EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_B, CDB_RAM_REG_DATA_OUT));

  // copy with both ports replaces both (it used to replace port B only).
  const CDB_RAM_FLAG_SET copied{CDB_RAM_DUAL_PORT, CDB_RAM_ECC, static_cast<CDB_RAM_FLAG_ENUM>(92)};
  CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_BOTH, copied);
  EXPECT_EQ(CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A), copied);
  EXPECT_EQ(CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_B), copied);

  // clearing a set clears exactly its flags.
  CUT_RAM_UTIL::clear_ram_mode(atom, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{CDB_RAM_ECC, CDB_RAM_ROM});
  EXPECT_EQ(CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A),
            (CDB_RAM_FLAG_SET{CDB_RAM_DUAL_PORT, static_cast<CDB_RAM_FLAG_ENUM>(92)}));
  EXPECT_FALSE(CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{}));
  EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{CDB_RAM_ROM, CDB_RAM_DUAL_PORT}));
  EXPECT_EQ(CUT_RAM_UTIL::get_ram_mode(atom), CDB_RAM_DUAL_PORT);
  CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_A, CDB_RAM_ROM);
  EXPECT_EQ(CUT_RAM_UTIL::get_ram_mode(atom), CDB_RAM_ROM);  // ROM counts before dual port
  EXPECT_EQ(internal_error_of([] { CUT_RAM_UTIL::get_ram_mode(nullptr); }), "atom != 0");
}

TEST_F(RamAccessorTest, CommonSetStandsForBothPorts) {
  CDB_ATOM_NODE* atom = dravon("common");
  // An atom without flags yet starts from the empty set of the one set its family has.
  CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_A, CDB_RAM_OLD_DATA);
  EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_B, CDB_RAM_OLD_DATA));
  EXPECT_FALSE(cga_current_interface()->has_flag_data(atom, CGA_FLAG_RAM_PORT_A_FLAGS));
  CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET{CDB_RAM_ROM});  // falls back to the common set
  EXPECT_EQ(CUT_RAM_UTIL::get_ram_mode(atom), CDB_RAM_ROM);
}

// An atom that holds no flags yet reads the empty set when its type takes a flag set: a type with a
// schema that declares one, or a type without a schema (which takes every attribute), such as the
// EC block. Only a schema without any flag set makes the family unsupported.
TEST_F(RamAccessorTest, AtomsWithoutFlagsReadTheEmptySet) {
  ASSERT_FALSE(platform::cga_has_schema(CDB_ATOM_EC_64_ENUM));
  const CDB_ATOM_TYPE no_flags = CDB_ATOM_FF_78_ENUM;  // given a schema without flag sets here
  ASSERT_FALSE(platform::cga_has_schema(no_flags));
  ASSERT_TRUE(platform::cga_define_ids(no_flags, platform::CGA_KIND_UINT, {CGA_UINT_BYTE_SIZE}));
  struct CASE {
    CDB_ATOM_TYPE type;
    const char* error;
  };
  for (const CASE& c : {CASE{CDB_ATOM_EC_64_ENUM, ""}, CASE{CDB_ATOM_HALVRIN_M20K_ENUM, ""},
                        CASE{CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, ""}, CASE{no_flags, kA}}) {
    SCOPED_TRACE(cdb_atom_type_name(c.type));
    CDB_ATOM_NODE* atom = ram(c.type, std::string("bare_") + cdb_atom_type_name(c.type));
    EXPECT_EQ(internal_error_of([&] {
                EXPECT_EQ(CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A), CDB_RAM_FLAG_SET{});
                EXPECT_EQ(CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_B), CDB_RAM_FLAG_SET{});
                EXPECT_EQ(CUT_RAM_UTIL::get_ram_mode(atom), static_cast<CDB_RAM_FLAG_ENUM>(-1));
                EXPECT_FALSE(CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_ROM));
                EXPECT_EQ(CUT_RAM_UTIL::get_write_mode(atom, CDB_RAM_PORT_A), static_cast<CDB_RAM_FLAG_ENUM>(-1));
              }),
              c.error);
    if (c.error[0] != '\0') continue;
    // Reading left the atom as it was; the first write makes the set.
    CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_A, CDB_RAM_DUAL_PORT);
    EXPECT_EQ(CUT_RAM_UTIL::get_ram_mode(atom), CDB_RAM_DUAL_PORT);
  }
  platform::cga_clear_schema(no_flags);
}

TEST_F(RamAccessorTest, WriteModesAndReadDuringWrite) {
  CDB_ATOM_NODE* atom = pelgar("wm");
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_WRITE_MODE_3, CDB_RAM_WRITE_MODE_2});
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_FLOW_THRU_1, CDB_RAM_OLD_DATA});
  EXPECT_EQ(CUT_RAM_UTIL::get_write_mode(atom, CDB_RAM_PORT_A), CDB_RAM_WRITE_MODE_2);
  EXPECT_EQ(CUT_RAM_UTIL::get_write_mode(atom, CDB_RAM_PORT_B), static_cast<CDB_RAM_FLAG_ENUM>(-1));
  EXPECT_FALSE(CUT_RAM_UTIL::get_same_port_flow_thru(atom, CDB_RAM_PORT_A));
  // Both new and old data (as a netlist file may ask): new data, and a message naming the atom.
  platform::MSG_CAPTURE capture;
  EXPECT_TRUE(CUT_RAM_UTIL::get_same_port_flow_thru(atom, CDB_RAM_PORT_B));
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(capture.messages()[0].text,
            R"(Atom "wm" of type "CDB_ATOM_PELGAR_RAM_BLOCK_ENUM" cannot be handled: )"
            "its port B reads both new and old data during a write; new data is taken");
}

TEST(RamFlagNames, TableAndGeneratedNames) {
  EXPECT_EQ(cdb_ram_flag_name(CDB_RAM_DUAL_PORT), "CDB_RAM_DUAL_PORT");
  EXPECT_EQ(cdb_ram_flag_name(82), "CDB_RAM_ECC");
  EXPECT_EQ(cdb_ram_flag_name(92), "CDB_RAM_FLAG_92");
  EXPECT_EQ(cdb_ram_flag_name(93), "");
  CDB_RAM_FLAG_ENUM flag{};
  ASSERT_TRUE(cdb_ram_flag_from_name("CDB_RAM_FLAG_92", &flag));
  EXPECT_EQ(flag, 92);
  EXPECT_FALSE(cdb_ram_flag_from_name("CDB_RAM_NOPE", &flag));
  // Every member has a distinct name.
  std::set<std::string_view> names;
  for (unsigned f = 0; f < k_cdb_ram_flag_count; ++f) names.insert(cdb_ram_flag_name(f));
  EXPECT_EQ(names.size(), k_cdb_ram_flag_count);
}

}  // namespace
