// The SEU tables: the layout and rounding of the FIT table from a filled record, both tables of two
// small designs (Dravon with ECC RAM, LUTRAM and DSP; Sevrin, whose MLABs hold no LUTRAM bits)
// compared whole, and the cases that give no table.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cut_ram_util.h"
#include "cut_rpt_seu_panel.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "tests/atomkit/report/test_cut_rpt_designs.h"

namespace {

using cut_rpt_test::REPORT_DESIGN;

std::vector<std::vector<std::string>> rows_of(const RDB_TABLE_OBJECT& table) {
  std::vector<std::vector<std::string>> out;
  for (const RDB_ROW& row : table.get_rows()) {
    std::vector<std::string> cells;
    for (const auto& cell : row) cells.push_back(cell->get_text());
    out.push_back(cells);
  }
  return out;
}

// The SEU settings of a design name space: the report on or off, and the neutron-flux multiplier.
void set_seu(HDB_NAMESPACE* ns, const char* enabled, const char* flux) {
  std::string error;
  HDB_ASSIGNMENT_FIELDS on;
  on.variable = ACF_VAR_SEU_FIT_REPORT;
  on.value = enabled;
  on.section_kind = ACF_SECTION_SEU;
  ASSERT_NE(ns->add_assignment(on, &error), nullptr) << error;
  if (flux == nullptr) return;
  HDB_ASSIGNMENT_FIELDS multiplier;
  multiplier.variable = ACF_VAR_NEUTRON_FLUX_MULTIPLIER;
  multiplier.value = flux;
  multiplier.section_kind = ACF_SECTION_SEU;
  ASSERT_NE(ns->add_assignment(multiplier, &error), nullptr) << error;
}

// Both tables of the facade's design, as the report file shows them; the FIT table once more with
// the rates per 2^10 bits ("cut_seu_use_larger_number"), where a small design's figures show.
std::string both_tables(CMP_FACADE* facade) {
  std::string text = REPORT_DESIGN::render(CUT_RPT_SEU_PANEL::create_panel(facade, true)) +
                     REPORT_DESIGN::render(CUT_RPT_SEU_PANEL::create_panel_seu_input(facade, true));
  platform::cfg_set_override("cut_seu_use_larger_number", "on");
  text += REPORT_DESIGN::render(CUT_RPT_SEU_PANEL::create_panel(facade, true));
  platform::cfg_clear_override("cut_seu_use_larger_number");
  return text;
}

// A record of SEU family 6 (technology 5: CRAM 113 + 33, ERAM 151 + 135, STD_FF 76 + 76 FIT per
// 2^20 bits; multiplier 1):
//   CRAM logic:   raw 2^21 -> 292, used 2^20 -> 146, exposed 2^20 -> 146 (AVF 73, 36.5)
//   ERAM:         raw 2^19 -> 143, used 2^18 -> 71.5, exposed 0
//   Hard-IP FFs:  2^12 in all three -> 0.59375 (AVF 0.296875, 0.1484375)
// Group headers sum the rounded values: Registers 1 1 1 0 0; TOTAL 436 219 147 73 37.
TEST(SEU_TABLE, RowsGroupsAndRoundingOfARecord) {
  CUT_SEU_VALUES v{};
  v.family = CUT_SEU_FAMILY_6;
  v.tech_type = CUT_FAMILY_TO_TECHNOLOGY::get_technology(CUT_SEU_FAMILY_6);
  v.set_neutron_flux(1.0);
  v.increment_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, 1 << 21);
  v.increment_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, 1 << 20);
  v.increment_bit_count_mitigation(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, 1 << 20);
  v.increment_bit_count_raw(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM, 1 << 19);
  v.increment_bit_count_utilization(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM, 1 << 18);
  v.increment_bit_count_raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF, 1 << 12);
  v.increment_bit_count_utilization(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF, 1 << 12);
  v.increment_bit_count_mitigation(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF, 1 << 12);
  std::unique_ptr<RDB_TABLE_OBJECT> table(CUT_RPT_SEU_PANEL::create_seu_table(&v));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->get_name(), "Projected SEU FIT by Component Usage");
  std::vector<std::string> header;
  for (const auto& cell : table->get_header()) header.push_back(cell->get_text());
  EXPECT_EQ(header,
            (std::vector<std::string>{"Component", "Raw", "Utilized", "w/ECC", "AVF 0.5", "AVF 0.25"}));
  const std::vector<std::vector<std::string>> expected = {
      {"Configuration (CRAM)", "292", "146", "146", "73", "37"},
      {"   --Logic", "292", "146", "146", "73", "37"},
      {"   --Routing", "0", "0", "0", "0", "0"},
      {"   --I/O config", "0", "0", "0", "0", "0"},
      // no hard-IP and no MLAB rows in SEU family 6; no HPS rows without an HPS
      {"RAM", "143", "72", "0", "0", "0"},
      {"   --Embedded RAM", "143", "72", "0", "0", "0"},
      {"Registers", "1", "1", "1", "0", "0"},
      {"   --Hard-IP FF", "<1", "<1", "<1", "<1", "<1"},
      {"   --DSP/M9K FF", "0", "0", "0", "0", "0"},
      {"   --Design FF", "0", "0", "0", "0", "0"},
      {" ", " ", "", "", "", ""},
      {"TOTAL", "436", "219", "147", "73", "37"},
  };
  EXPECT_EQ(rows_of(*table), expected);
  EXPECT_EQ(table->get_footer(), "");
}

TEST(SEU_TABLE, LabelsAndRowsFollowTheFamily) {
  struct CASE {
    CUT_SEU_FAMILIES family;
    const char* dsp_ram_row;
    bool hard_ip_row;
    bool mlab_row;
    bool hps_sram_row;  // only where the technology gives hard-IP RAM a FIT rate
    const char* footer;
  };
  const CASE cases[] = {
      {CUT_SEU_FAMILY_0, "   --DSP/M9K FF", false, true, false, ""},
      {CUT_SEU_FAMILY_1, "   --DSP/M10K FF", true, true, true, ""},
      {CUT_SEU_FAMILY_3, "   --DSP/M20K FF", true, true, true, ""},
      {CUT_SEU_FAMILY_5, "   --DSP/M20K FF", true, true, true,
       "Note: Current SEU report excludes HSSI and PCIe for Velmora 10"},
      {CUT_SEU_FAMILY_7, "   --DSP/M9K FF", false, false, false, ""},
  };
  for (const CASE& c : cases) {
    CUT_SEU_VALUES v{};
    v.family = c.family;
    v.tech_type = CUT_FAMILY_TO_TECHNOLOGY::get_technology(c.family);
    // An HPS on the device shows its rows even when unused.
    v.increment_bit_count_raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF, 1000);
    v.increment_bit_count_raw(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM, 1000);
    std::unique_ptr<RDB_TABLE_OBJECT> table(CUT_RPT_SEU_PANEL::create_seu_table(&v));
    std::vector<std::string> labels;
    for (const auto& row : rows_of(*table)) labels.push_back(row[0]);
    std::vector<std::string> expected = {"Configuration (CRAM)", "   --Logic", "   --Routing",
                                         "   --I/O config", "RAM"};
    if (c.hard_ip_row) expected.push_back("   --HARD-IP (E.G. PCIe)");
    expected.push_back("   --Embedded RAM");
    if (c.mlab_row) expected.push_back("   --MLAB (LUTRAM)");
    if (c.hps_sram_row) expected.push_back("   --HPS SRAM");
    for (const char* label : {"Registers", "   --Hard-IP FF"}) expected.push_back(label);
    expected.push_back(c.dsp_ram_row);
    for (const char* label : {"   --Design FF", "   --HPS FF", " ", "TOTAL"}) expected.push_back(label);
    EXPECT_EQ(labels, expected) << c.family;
    EXPECT_EQ(table->get_footer(), c.footer) << c.family;
  }
}

// The Dravon design of the shared report fixture (SEU family 4, technology 2: CRAM 42 + 8, ERAM
// 120 + 92, LUTRAM 84 + 42 FIT per 2^20 bits), with ECC on its RAM block and a LUTRAM beside it;
// the neutron-flux multiplier is 2.
//   RAM u_mem|ram: 2^9 words x 40 bits = 20480 bits, ECC on port A: all used, none exposed, so
//   the embedded-RAM row's w/ECC and AVF columns are 0.
//   LUTRAM: 2^5 x 10 = 320 bits, none protected.
//   DSP u_alu|u_mul|mac: one block (Dravon counts blocks).
// Checked by hand in the table per 2^10 bits (multiplier 2):
//   Embedded RAM used 20480 / 1024 x (2 x 120 + 92) = 6640, w/ECC 0; MLAB 320 / 1024 x 210 = 66.
//   Logic CRAM: LUT masks 16 + 64 + 4 + 16 (u_mem|dec has four inputs) + RAM block 160 + DSP block
//   530 + one LAB x 35 = 825 bits -> 825 / 1024 x 92 = 74.
//   DSP/M20K FF: RAM ff 40 + 40 + 9 + 9 + 16 + 2 = 116 and the DSP block's 668 -> 784 / 1024 x 895 =
//   685. Design FF: 4 registers -> 4 / 1024 x 1215 = 5.
struct DRAVON_SEU {
  DRAVON_SEU() {
    CDB_ATOM_NODE* ram = d.ram;
    CUT_RAM_UTIL::set_address_width(ram, CDB_RAM_PORT_A, 9);
    CUT_RAM_UTIL::set_data_width(ram, CDB_RAM_PORT_A, 40);
    CUT_RAM_UTIL::set_address_width(ram, CDB_RAM_PORT_B, 9);
    CUT_RAM_UTIL::set_data_width(ram, CDB_RAM_PORT_B, 40);
    CUT_RAM_UTIL::set_ram_mode(ram, CDB_RAM_PORT_A, CDB_RAM_ECC);
    CDB_ATOM_NODE* mlab = d.builder().atom(CDB_ATOM_DRAVON_MLAB_ENUM, "u_mem|lutram", {{DB_CLOCK0, 0}},
                                           {{DB_PORT_B_DATA_OUT, 0}});
    CUT_RAM_UTIL::set_address_width(mlab, CDB_RAM_PORT_A, 5);
    CUT_RAM_UTIL::set_data_width(mlab, CDB_RAM_PORT_A, 10);
    set_seu(d.ns, "ON", "2.0");
    d.facade->get_chip_entry()->set_device_name("RPT1");
  }
  REPORT_DESIGN d{DEV_FAMILY_DRAVON};
};

TEST(SEU_PANELS, DravonDesignWithEccRamLutramAndDsp) {
  DRAVON_SEU p;
  const std::string text = both_tables(p.d.facade.get());
  cut_rpt_test::expect_golden(text, "seu_dravon.fit.rpt");
  // Built again in the same process: the same text (the per-design counters start afresh).
  EXPECT_EQ(both_tables(p.d.facade.get()), text);
  EXPECT_EQ(CUT_RPT_SEU_PANEL::get_counters().dsp_count, 1);
}

// Checked by hand in the table per 2^10 bits: Embedded RAM 9216 / 1024 x 286 = 2574, w/ECC 0;
// Logic CRAM 80 + 141 + 52 = 273 -> 39; DSP/M9K FF 106 + 128 = 234 -> 35; raw RAM 2 blocks -> 5148.
// A small placed design on a Sevrin device (SEU family 7, technology 5: DSP atoms count MAC
// elements, two to a block without 18-bit elements; MLABs hold no LUTRAM bits). The atoms are of
// the Pelgar kinds, read through the Pelgar attributes; the device RPT1 of the shared fixture.
//   LUTs: 4 inputs (ALE 0), 6 and 2 inputs sharing ALE 1 (the second gets 0 of the 64 mask bits)
//     -> 16 + 64 + 0 = 80 CRAM bits; Sevrin has no ALE counts, so no ALM bits and no user FFs.
//   LUTRAM 2^5 x 10 = 320 bits: counted, but no MLAB transistors (no bits per MLAB to share by).
//   RAM block: 2^8 x 36 = 9216 bits, ECC on port B: none exposed; 141 CRAM bits, ff 36 + 36 + 8 +
//     8 + 16 + 2 = 106 (no pipeline stage).
//   DSP: a small multiplier of base width 12 and a 36-bit one: one element each -> 2 elements,
//     K = 2: 2 x 52 / 2 = 52 CRAM bits and 2 x 128 / 2 = 128 flip-flops.
//   Pin din, placed on pad 0 (bank 0, under the package's only IO pin): one used and one available
//     GPIO pin, 42 IOCSR and 42 STD_FF bits each, used and raw (SEU family 7 shares nothing over 48
//     pins). Per 2^10 bits: I/O config 42 / 1024 x 48 = 1.97 -> 2, Hard-IP FF 42 / 1024 x 152 = 6.2.
struct SEVRIN_DESIGN {
  static constexpr int k_part = 9721;
  SEVRIN_DESIGN() {
    CDB_ATOM_NETLIST* netlist = nullptr;
    CDB_CHIP_DB_ENTRY* chip =
        cut_rpt_test::open_compilation(dir, DEV_FAMILY_SEVRIN, k_part, facade, ns, builder, netlist);
    if (chip == nullptr) return;
    chip->set_device_name("RPT1");
    build();
    set_seu(ns, "ON", nullptr);
  }
  ~SEVRIN_DESIGN() {
    KHD_ROOT::get().detach();
    facade.reset();
  }

  static std::shared_ptr<const platform::DEV_DATA_INDEX> index() {
    auto index = std::make_shared<platform::DEV_DATA_INDEX>();
    std::string error;
    EXPECT_TRUE(index->add_family_text(cut_rpt_test::rpt1_family_text("SEVRIN", k_part), "rpt1.family.json",
                                       "/data", &error) &&
                index->finish(&error))
        << error;
    return index;
  }
  // RPT1 with an IO pad block (block 32) under pad 0 and a package pin A1 on that pad.
  static std::string device_text() {
    std::string text = cut_rpt_test::rpt1_device_text("SEVRIN", 4);
    text = platform::test::replaced(text, "[\"DSP_BLOCK\", 0, 2, 0]", "[\"DSP_BLOCK\", 0, 2, 0], [\"IO_PAD\", 4, 1, 0]");
    text = platform::test::replaced(text, "\"pads\": [{\"bank\": 0,", "\"pads\": [{\"block\": 32, \"bank\": 0,");
    return platform::test::replaced(text, "]}}\n", "]},\n\"package\": {\"name\": \"P1\"},\n\"pins\": [{\"name\": \"A1\", \"pads\": [0], \"bool\": {\"IO\": true}}]}\n");
  }
  static std::unique_ptr<DEV_DEVICE> device() {
    std::string error;
    auto device = platform::test::device_from_texts(
        cut_rpt_test::rpt1_family_text("SEVRIN", k_part), "rpt1.family.json",
        device_text(), "rpt1.device.json", k_part, &error);
    EXPECT_NE(device, nullptr) << error;
    return device;
  }

  CDB_ATOM_NODE* lut(const std::string& name, unsigned inputs, int ale, int fragment) {
    CDB_ATOM_NODE* atom = cut_rpt_test::cell(*builder, name);
    for (unsigned i = 0; i < inputs; ++i)
      builder->wire(src, DB_REG_OUT, atom, static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + i));
    cut_rpt_test::set_mask(atom, std::clamp(inputs, 2u, 6u), 0x6);
    atom->set_location(DEV_ELEMENT_LE_COMB, static_cast<unsigned>(layout.slot_block(ale, fragment)));
    return atom;
  }
  CDB_ATOM_NODE* dsp(const std::string& name, CDB_ATOM_BITS_ENUM bit, unsigned width) {
    CDB_ATOM_NODE* atom = builder->atom(CDB_ATOM_MAC_52_ENUM, name, {}, {});
    atom->set_bit(bit);
    EXPECT_TRUE(cga_current_interface()->set_uint_data(atom, CGA_UINT_AX_WIDTH, width));
    return atom;
  }
  void build() {
    src = builder->ff("src");
    lut("l4", 4, 0, 0);
    lut("l6", 6, 1, 0);
    lut("l2", 2, 1, 3);
    CDB_ATOM_NODE* mlab =
        builder->atom(CDB_ATOM_PELGAR_MLAB_ENUM, "lutram", {{DB_CLOCK0, 0}}, {{DB_PORT_B_DATA_OUT, 0}});
    CUT_RAM_UTIL::set_address_width(mlab, CDB_RAM_PORT_A, 5);
    CUT_RAM_UTIL::set_data_width(mlab, CDB_RAM_PORT_A, 10);
    CDB_ATOM_NODE* ram =
        builder->atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "ram", {{DB_CLOCK0, 0}}, {{DB_PORT_A_DATA_OUT, 0}});
    for (CDB_RAM_PORT_ENUM port : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
      CUT_RAM_UTIL::set_address_width(ram, port, 8);
      CUT_RAM_UTIL::set_data_width(ram, port, 36);
    }
    CUT_RAM_UTIL::set_ram_mode(ram, CDB_RAM_PORT_B, CDB_RAM_ECC);
    CUT_RAM_UTIL::set_target_block_type(ram, CDB_RAM_BLOCK_TYPE_MEDIUM);
    ram->set_location(DEV_ELEMENT_MEDIUM_EAB, cut_rpt_test::RPT1_LAYOUT::k_first_ram);
    dsp("small_mult", CDB_ATOM_BITS_DSP_SMALL_MULT, 12);
    dsp("wide_mult", CDB_ATOM_BITS_DSP_WIDTH_36, 18);
    builder->atom(CDB_ATOM_IO_PAD_42_ENUM, "din", {}, {})->set_location(DEV_ELEMENT_IO_PAD, 32);
  }

  platform::test::SCOPED_TEMP_DIR dir{"cut_seu_sevrin"};
  platform::SCOPED_DESIGN_ROOT root;
  platform::SCOPED_DEVICE_DATA_INDEX data{index()};
  platform::SCOPED_CURRENT_DEVICE current{device()};
  platform::CGA_SCOPED_FAMILY cga{DEV_FAMILY_PELGAR};
  cut_rpt_test::RPT1_LAYOUT layout{4};
  std::unique_ptr<CMP_FACADE> facade;
  HDB_NAMESPACE* ns = nullptr;
  std::unique_ptr<platform::test::NETLIST_BUILDER> builder;
  CDB_ATOM_NODE* src = nullptr;
};

TEST(SEU_PANELS, SevrinDesignWhoseMlabsHoldNoLutramBits) {
  SEVRIN_DESIGN s;
  const std::string text = both_tables(s.facade.get());
  cut_rpt_test::expect_golden(text, "seu_sevrin.fit.rpt");
  EXPECT_EQ(both_tables(s.facade.get()), text);
  const CUT_SEU_DESIGN_COUNTERS& c = CUT_RPT_SEU_PANEL::get_counters();
  EXPECT_EQ(c.dsp_count, 2);
  EXPECT_EQ(c.small_multipliers, 0);  // no 18-bit elements in Sevrin
  EXPECT_EQ(c.luts_by_inputs[4], 1);
  EXPECT_EQ(c.luts_by_inputs[6], 1);
  EXPECT_EQ(c.luts_by_inputs[2], 1);
}

TEST(SEU_PANELS, NoTableWhenDisabledUnsetOrWithoutDevice) {
  {
    DRAVON_SEU p;
    EXPECT_EQ(CUT_RPT_SEU_PANEL::create_panel(p.d.facade.get(), false), nullptr);
    EXPECT_EQ(CUT_RPT_SEU_PANEL::create_panel_seu_input(p.d.facade.get(), false), nullptr);
    EXPECT_EQ(CUT_RPT_SEU_PANEL::create_panel(nullptr, true), nullptr);
    // No current device: nothing to count against.
    platform::SCOPED_CURRENT_DEVICE none;
    EXPECT_EQ(CUT_RPT_SEU_PANEL::create_panel(p.d.facade.get(), true), nullptr);
    EXPECT_EQ(CUT_RPT_SEU_PANEL::create_panel_seu_input(p.d.facade.get(), true), nullptr);
  }
  {
    REPORT_DESIGN d(DEV_FAMILY_PELGAR);  // no SEU assignment
    EXPECT_EQ(CUT_RPT_SEU_PANEL::create_panel(d.facade.get(), true), nullptr);
    EXPECT_EQ(CUT_RPT_SEU_PANEL::create_panel_seu_input(d.facade.get(), true), nullptr);
  }
  {
    REPORT_DESIGN d(DEV_FAMILY_PELGAR);
    set_seu(d.ns, "OFF", nullptr);
    EXPECT_EQ(CUT_RPT_SEU_PANEL::create_panel(d.facade.get(), true), nullptr);
  }
}

// The family sets, by the device database's family numbers.
TEST(SEU_PANELS, FamilySets) {
  const std::vector<int> tested = {7, 8, 9, 15, 18, 19, 29, 52, 54, 58, 62, 66, 67, 70};
  const std::vector<int> dsp_blocks = {8, 9, 15, 19, 28, 29, 42, 44, 52, 54, 66, 67};
  const std::vector<int> shared_io = {8, 9, 15, 19, 28, 29, 42, 44, 52, 54, 58, 66, 67, 70};
  auto in = [](const std::vector<int>& set, int f) {
    return std::find(set.begin(), set.end(), f) != set.end();
  };
  for (int f = 0; f < DEV_FAMILY_MAX; ++f) {
    const auto family = static_cast<DEV_FAMILY_ENUM>(f);
    EXPECT_EQ(CUT_RPT_SEU_PANEL::is_tested_family(family), in(tested, f)) << f;
    EXPECT_EQ(cut_seu_counts_dsp_blocks(family), in(dsp_blocks, f)) << f;
    EXPECT_EQ(cut_seu_shares_io_bits(family), in(shared_io, f)) << f;
  }
}

}  // namespace
