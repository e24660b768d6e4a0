// The SEU counters of single atoms and of the device's IO banks, against hand-computed bits and
// transistors: LUT masks shared in an ALE, LUTRAM, embedded RAM with and without ECC, GPIO banks,
// the hard processor system and the used transceiver, PCI Express and memory-controller blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cut_atom_counter.h"
#include "cut_ram_util.h"
#include "cut_rpt_seu_panel.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/report/test_cut_rpt_designs.h"

namespace {

using cut_rpt_test::REPORT_DESIGN;
using cut_rpt_test::RPT1_LAYOUT;

CUT_SEU_VALUES record_of(DEV_FAMILY_ENUM family) {
  CUT_SEU_VALUES v{};
  v.set_tech_type(family);
  v.set_neutron_flux(1.0);
  return v;
}

int64_t logic_cram(const CUT_SEU_VALUES& v) {
  return v.get_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC);
}

// Every debug line printed while the object lives.
struct DEBUG_LINES {
  DEBUG_LINES() {
    msg_initialize();
    platform::msg_debug_enable("CUT", 2);
  }
  ~DEBUG_LINES() { platform::msg_debug_reset(); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& d : capture.debug_lines()) out.push_back(d.text);
    return out;
  }
  bool has(const std::string& text) const {
    for (const std::string& t : texts())
      if (t == text) return true;
    return false;
  }
  platform::MSG_CAPTURE capture;
};

class SEU_COUNTING : public testing::Test {
 protected:
  SEU_COUNTING() { CUT_RPT_SEU_PANEL::reset_counters(); }
  ~SEU_COUNTING() override { CUT_RPT_SEU_PANEL::reset_counters(); }

  // A Pelgar LUT with `inputs` connected data inputs, at (ale, fragment) of the LAB at (1,1), or
  // unplaced for ale -1.
  CDB_ATOM_NODE* lut(const std::string& name, unsigned inputs, int ale, int fragment) {
    platform::test::NETLIST_BUILDER& b = d.builder();
    CDB_ATOM_NODE* atom = cut_rpt_test::cell(b, name);
    for (unsigned i = 0; i < inputs; ++i)
      b.wire(src, DB_REG_OUT, atom, static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + i));
    cut_rpt_test::set_mask(atom, std::clamp(inputs, 2u, 6u), 0x6);  // an XOR of the first two: no wire
    if (ale >= 0) atom->set_location(DEV_ELEMENT_LE_COMB, static_cast<unsigned>(ale * 6 + fragment));
    return atom;
  }
  CDB_ATOM_NODE* ram(const std::string& name, unsigned aa, unsigned da, unsigned ab, unsigned db) {
    CDB_ATOM_NODE* atom =
        d.builder().atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, name, {{DB_CLOCK0, 0}}, {{DB_PORT_A_DATA_OUT, 0}});
    CUT_RAM_UTIL::set_address_width(atom, CDB_RAM_PORT_A, aa);
    CUT_RAM_UTIL::set_data_width(atom, CDB_RAM_PORT_A, da);
    CUT_RAM_UTIL::set_address_width(atom, CDB_RAM_PORT_B, ab);
    CUT_RAM_UTIL::set_data_width(atom, CDB_RAM_PORT_B, db);
    CUT_RAM_UTIL::set_target_block_type(atom, CDB_RAM_BLOCK_TYPE_MEDIUM);
    return atom;
  }

  REPORT_DESIGN d{DEV_FAMILY_PELGAR};
  CDB_ATOM_NODE* src = d.builder().ff("seu_src");
};

// bits per LUT: 2^inputs (64 from 6 inputs on); PMOS bits * 636 / 64 + 71, NMOS bits * 708 / 64 + 109.
TEST_F(SEU_COUNTING, LutMasksAndTheirShareOfAnAle) {
  struct STEP {
    const char* name;
    unsigned inputs;
    int ale;       // -1: unplaced
    int fragment;  // 0: the top half's LUT, 3: the bottom half's
    int64_t bits;
  };
  const STEP steps[] = {
      {"l4", 4, 0, 0, 16},          {"l0", 0, 3, 0, 0},
      {"five_a", 5, 1, 0, 32},      {"five_b", 5, 1, 3, 32},       // 32 + 32 fit the ALE's 64
      {"six", 6, 2, 0, 64},         {"beside_six", 2, 2, 3, 0},    // 4 + 64 > 64: what is left of 64
      {"unplaced_a", 6, -1, 0, 64}, {"unplaced_b", 6, -1, 0, 64},  // unplaced LUTs share no ALE
  };
  CUT_SEU_VALUES v = record_of(DEV_FAMILY_PELGAR);
  std::map<int64_t, int> alm_map;
  int64_t cram = 0;
  int64_t pmos = 0;
  int64_t nmos = 0;
  for (const STEP& s : steps) {
    ASSERT_TRUE(CUT_RPT_SEU_PANEL::lut_count(lut(s.name, s.inputs, s.ale, s.fragment), &v, &alm_map));
    cram += s.bits;
    pmos += s.bits * 636 / 64 + 71;
    nmos += s.bits * 708 / 64 + 109;
    EXPECT_EQ(logic_cram(v), cram) << s.name;
    EXPECT_EQ(v.get_bit_count_mitigation(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC), cram) << s.name;
    EXPECT_EQ(v.get_pmos_util(CUT_TC_LAB), pmos) << s.name;
    EXPECT_EQ(v.get_nmos_util(CUT_TC_LAB), nmos) << s.name;
  }
  EXPECT_EQ(alm_map.size(), 4u);  // ALEs 0 to 3; the unplaced LUTs have none
  const CUT_SEU_DESIGN_COUNTERS& c = CUT_RPT_SEU_PANEL::get_counters();
  EXPECT_EQ(c.luts_by_inputs[0], 1);
  EXPECT_EQ(c.luts_by_inputs[2], 1);
  EXPECT_EQ(c.luts_by_inputs[4], 1);
  EXPECT_EQ(c.luts_by_inputs[5], 2);
  EXPECT_EQ(c.luts_by_inputs[6], 3);

  // Not a LUT: nothing.
  EXPECT_FALSE(CUT_RPT_SEU_PANEL::lut_count(src, &v, &alm_map));
  EXPECT_EQ(logic_cram(v), cram);
}

TEST_F(SEU_COUNTING, ALutBesideASevenInputLutIsNeverNegative) {
  CUT_SEU_VALUES v = record_of(DEV_FAMILY_PELGAR);
  std::map<int64_t, int> alm_map;
  ASSERT_TRUE(CUT_RPT_SEU_PANEL::lut_count(lut("seven", 7, 0, 0), &v, &alm_map));
  EXPECT_EQ(logic_cram(v), 64);
  DEBUG_LINES debug;
  ASSERT_TRUE(CUT_RPT_SEU_PANEL::lut_count(lut("beside", 1, 0, 3), &v, &alm_map));
  EXPECT_EQ(logic_cram(v), 64);
  EXPECT_EQ(v.get_pmos_util(CUT_TC_LAB), 636 + 71 + 71);
  EXPECT_TRUE(debug.has("lut mask per alm can't be greater than 64, 2, 64, "))
      << testing::PrintToString(debug.texts());
  EXPECT_TRUE(debug.has("lut mask per alm can't be greater than 64, bits used 0 "));
  EXPECT_EQ(CUT_RPT_SEU_PANEL::get_counters().luts_by_inputs[7], 1);
  EXPECT_EQ(alm_map.begin()->second, 7);  // the map keeps the first LUT
}

TEST_F(SEU_COUNTING, WireAndArithmeticLuts) {
  CUT_SEU_VALUES v = record_of(DEV_FAMILY_PELGAR);
  std::map<int64_t, int> alm_map;
  // A wire: 8 bits, 79 and 88 transistors, whatever its inputs; it takes no place in the ALM map.
  CDB_ATOM_NODE* wire = lut("wire", 1, 0, 0);
  cut_rpt_test::set_mask(wire, 6, 0xAAAAAAAAAAAAAAAAull);
  wire->set_flag_byte(2);  // a user logic cell
  ASSERT_TRUE(CUT_RPT_SEU_PANEL::lut_count(wire, &v, &alm_map));
  EXPECT_EQ(logic_cram(v), 8);
  EXPECT_EQ(v.get_pmos_util(CUT_TC_LAB), 79);
  EXPECT_EQ(v.get_nmos_util(CUT_TC_LAB), 88);
  EXPECT_TRUE(alm_map.empty());
  EXPECT_EQ(CUT_RPT_SEU_PANEL::get_counters().wire_luts, 1);
  EXPECT_EQ(CUT_RPT_SEU_PANEL::get_counters().user_wire_luts, 1);

  // Arithmetic: 250 and 321 more.
  CDB_ATOM_NODE* arith = lut("arith", 2, 1, 0);
  d.builder().wire(arith, DB_CARRY_OUT, lut("next", 1, 1, 3), DB_CARRY_IN);
  CUT_SEU_VALUES a = record_of(DEV_FAMILY_PELGAR);
  ASSERT_TRUE(CUT_RPT_SEU_PANEL::lut_count(arith, &a, &alm_map));
  EXPECT_EQ(logic_cram(a), 4);
  EXPECT_EQ(a.get_pmos_util(CUT_TC_LAB), 4 * 636 / 64 + 71 + 250);
  EXPECT_EQ(a.get_nmos_util(CUT_TC_LAB), 4 * 708 / 64 + 109 + 321);
}

// bits = data width x 2^address width, saturating where it leaves 64 bits; the MLAB transistors
// (Pelgar: 18820 per 640 bits, saturating too).
TEST_F(SEU_COUNTING, LutramBitsOfEachShape) {
  struct CASE {
    unsigned address_width, data_width;
    int64_t bits;
    int64_t share;
  };
  const CASE cases[] = {
      {4, 1, 16, 16 * 18820 / 640},  // one bit wide
      {0, 3, 3, 3 * 18820 / 640},    // one word
      {7, 0, 0, 0},                  // no data bits
      {62, 1, int64_t{1} << 62, INT64_MAX},
      {62, 2, INT64_MAX, INT64_MAX},
      {63, 1, INT64_MAX, INT64_MAX},
      {200, 1, INT64_MAX, INT64_MAX},
  };
  for (const CASE& c : cases) {
    CDB_ATOM_NODE* mlab =
        d.builder().atom(CDB_ATOM_PELGAR_MLAB_ENUM, "mlab", {{DB_CLOCK0, 0}}, {{DB_PORT_B_DATA_OUT, 0}});
    CUT_RAM_UTIL::set_address_width(mlab, CDB_RAM_PORT_A, c.address_width);
    CUT_RAM_UTIL::set_data_width(mlab, CDB_RAM_PORT_A, c.data_width);
    CUT_SEU_VALUES v = record_of(DEV_FAMILY_PELGAR);
    ASSERT_TRUE(CUT_RPT_SEU_PANEL::lutram_count(mlab, &v, nullptr));
    EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_LUTRAM, CUT_SEU_CAT_MLAB), c.bits)
        << c.address_width << " x " << c.data_width;
    EXPECT_EQ(v.get_pmos_util(CUT_TC_MLAB), c.share) << c.address_width << " x " << c.data_width;
  }
}

// bits = data width x 2^address width; the MLAB transistors in proportion to one MLAB's LUTRAM bits.
TEST_F(SEU_COUNTING, LutramBitsAndTheirTransistorShare) {
  CDB_ATOM_NODE* mlab =
      d.builder().atom(CDB_ATOM_PELGAR_MLAB_ENUM, "mlab", {{DB_CLOCK0, 0}}, {{DB_PORT_B_DATA_OUT, 0}});
  CUT_RAM_UTIL::set_address_width(mlab, CDB_RAM_PORT_A, 5);
  CUT_RAM_UTIL::set_data_width(mlab, CDB_RAM_PORT_A, 10);  // 320 bits
  struct CASE {
    DEV_FAMILY_ENUM family;
    int64_t share;
  };
  const CASE cases[] = {
      {DEV_FAMILY_PELGAR, 320 * 18820 / 640},  // SEU family 5: 640 bits per MLAB
      {DEV_FAMILY_BRELLA, 320 * 18820 / 512},  // SEU family 0: 512
      {DEV_FAMILY_SEVRIN, 0},                  // SEU family 7: MLABs hold no LUTRAM bits
  };
  for (const CASE& c : cases) {
    CUT_SEU_VALUES v = record_of(c.family);
    ASSERT_TRUE(CUT_RPT_SEU_PANEL::lutram_count(mlab, &v, nullptr));
    EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_LUTRAM, CUT_SEU_CAT_MLAB), 320) << c.family;
    EXPECT_EQ(v.get_bit_count_mitigation(CUT_SEU_BIT_LUTRAM, CUT_SEU_CAT_MLAB), 320) << c.family;
    EXPECT_EQ(v.get_pmos_util(CUT_TC_MLAB), c.share) << c.family;
    EXPECT_EQ(v.get_nmos_util(CUT_TC_MLAB), c.share) << c.family;
  }
  CUT_SEU_VALUES v = record_of(DEV_FAMILY_PELGAR);
  EXPECT_FALSE(CUT_RPT_SEU_PANEL::lutram_count(src, &v, nullptr));
}

// Pelgar (SEU family 5): an embedded RAM block holds 20480 ERAM bits, 290 flip-flops and 150 CRAM
// bits. ff of a block's first atom: both data and address widths + 16 (+2 with ECC, +36 with its
// pipeline stage, +1 per registered write or read enable of a port); a later atom of the same
// block adds its data widths only and no CRAM.
TEST_F(SEU_COUNTING, EmbeddedRamBlocksWithAndWithoutEcc) {
  struct STEP {
    const char* name;
    unsigned aa, da, ab, db;
    int location;  // -1: unplaced
    bool ecc_a, ecc_b, pipeline;
    bool write_enable_a;
    int64_t ff;
    int64_t cram;
    int64_t exposed;
  };
  const STEP steps[] = {
      // 40 x 2^9 = 20480 bits
      {"plain", 9, 40, 9, 40, 28, false, false, false, false, 40 + 40 + 9 + 9 + 16, 150, 20480},
      // the same block again: its data widths only
      {"same_block", 8, 10, 8, 10, 28, true, false, true, false, 10 + 10, 0, 0},
      // unplaced: never the block's CRAM
      {"unplaced", 4, 8, 4, 8, -1, false, true, false, false, 8 + 8, 0, 0},
      // a new block with ECC and its pipeline stage and a registered write enable
      {"ecc_block", 10, 20, 10, 20, 29, true, false, true, true, 20 + 20 + 10 + 10 + 16 + 2 + 36 + 1, 150, 0},
      // ECC without the pipeline stage
      {"ecc_no_pipe", 6, 4, 6, 4, 30, false, true, false, false, 4 + 4 + 6 + 6 + 16 + 2, 150, 0},
  };
  CUT_SEU_VALUES v = record_of(DEV_FAMILY_PELGAR);
  std::vector<unsigned> counted;
  int64_t ff = 0, cram = 0, bits = 0, exposed = 0, eram_p = 0, eram_n = 0, logic = 0;
  for (const STEP& s : steps) {
    CDB_ATOM_NODE* atom = ram(s.name, s.aa, s.da, s.ab, s.db);
    if (s.location >= 0) atom->set_location(DEV_ELEMENT_MEDIUM_EAB, static_cast<unsigned>(s.location));
    if (s.ecc_a) CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_A, CDB_RAM_ECC);
    if (s.ecc_b) CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_B, CDB_RAM_ECC);
    if (s.write_enable_a) CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_A, CDB_RAM_REG_WRITE_ENABLE);
    CUT_RAM_UTIL::set_ecc_pipeline_stage_enabled(
        atom, s.pipeline ? CDB_ECC_PIPELINE_STAGE_ENABLED_TRUE : CDB_ECC_PIPELINE_STAGE_ENABLED_FALSE);
    ASSERT_TRUE(CUT_RPT_SEU_PANEL::emb_count(atom, &v, &counted)) << s.name;
    const int64_t atom_bits = int64_t{s.da} << s.aa;
    ff += s.ff;
    cram += s.cram;
    bits += atom_bits;
    exposed += s.exposed;
    eram_p += atom_bits * 47215 / 20480;
    eram_n += atom_bits * 141644 / 20480;
    logic += s.ff * 42788 / 290 + (s.ecc_a || s.ecc_b ? 5764 : 0);
    EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_DSP_RAM_FF), ff) << s.name;
    EXPECT_EQ(v.get_bit_count_mitigation(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_DSP_RAM_FF), ff) << s.name;
    EXPECT_EQ(logic_cram(v), cram) << s.name;
    EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM), bits) << s.name;
    EXPECT_EQ(v.get_bit_count_mitigation(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM), exposed) << s.name;
    EXPECT_EQ(v.get_pmos_util(CUT_TC_M20K_ERAM), eram_p) << s.name;
    EXPECT_EQ(v.get_nmos_util(CUT_TC_M20K_ERAM), eram_n) << s.name;
    EXPECT_EQ(v.get_pmos_util(CUT_TC_M20K_LOGIC), logic) << s.name;
    EXPECT_EQ(v.get_nmos_util(CUT_TC_M20K_LOGIC), logic) << s.name;
  }
  EXPECT_EQ(counted, (std::vector<unsigned>{28, 29, 30}));

  // A large block adds the large block's CRAM (SEU family 0 has one); a small one is not counted.
  CUT_SEU_VALUES brella = record_of(DEV_FAMILY_BRELLA);
  CDB_ATOM_NODE* large = ram("large", 4, 4, 4, 4);
  CUT_RAM_UTIL::set_target_block_type(large, CDB_RAM_BLOCK_TYPE_LARGE);
  large->set_location(DEV_ELEMENT_MEDIUM_EAB, 31);
  ASSERT_TRUE(CUT_RPT_SEU_PANEL::emb_count(large, &brella, &counted));
  EXPECT_EQ(logic_cram(brella), 144);
  CDB_ATOM_NODE* small = ram("small", 4, 4, 4, 4);
  CUT_RAM_UTIL::set_target_block_type(small, CDB_RAM_BLOCK_TYPE_SMALL);
  EXPECT_FALSE(CUT_RPT_SEU_PANEL::emb_count(small, &brella, &counted));
  EXPECT_FALSE(CUT_RPT_SEU_PANEL::emb_count(src, &brella, &counted));
}

// A RAM block or an MLAB that a netlist file gives without one of its widths is reported, naming the
// atom and the first width it lacks, and its bits are left out (it counts as no memory of its kind);
// the same atom with all its widths counts.
TEST_F(SEU_COUNTING, AMemoryWithoutItsWidthsIsReportedAndLeftOut) {
  const struct {
    const char* what;
    bool mlab;
    bool address, data;
    const char* missing;  // the attribute named; null: counted
  } rows[] = {
      {"block, all widths", false, true, true, nullptr},
      {"block, no address width", false, false, true, "CGA_UINT_ADDRESS_WIDTH"},
      {"block, no data width", false, true, false, "CGA_UINT_DATA_WIDTH"},
      {"mlab, both widths", true, true, true, nullptr},
      {"mlab, no address width", true, false, true, "CGA_UINT_ADDRESS_WIDTH"},
      {"mlab, no data width", true, true, false, "CGA_UINT_DATA_WIDTH"},
      {"mlab, neither", true, false, false, "CGA_UINT_ADDRESS_WIDTH"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    platform::MSG_CAPTURE capture;
    const std::string name =
        std::string(row.mlab ? "m_" : "w_") + (row.address ? "a" : "") + (row.data ? "d" : "");
    CDB_ATOM_NODE* atom =
        row.mlab ? d.builder().atom(CDB_ATOM_PELGAR_MLAB_ENUM, name, {{DB_CLOCK0, 0}}, {{DB_PORT_B_DATA_OUT, 0}})
                 : d.builder().atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, name, {{DB_CLOCK0, 0}}, {{DB_PORT_A_DATA_OUT, 0}});
    for (const CDB_RAM_PORT_ENUM port : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
      if (row.address) CUT_RAM_UTIL::set_address_width(atom, port, 4);
      if (row.data) CUT_RAM_UTIL::set_data_width(atom, port, 8);
    }
    CUT_SEU_VALUES v = record_of(DEV_FAMILY_PELGAR);
    const bool counted = row.missing == nullptr;
    if (row.mlab) {
      EXPECT_EQ(CUT_RPT_SEU_PANEL::lutram_count(atom, &v, nullptr), counted);
      EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_LUTRAM, CUT_SEU_CAT_MLAB), counted ? 8 << 4 : 0);
    } else {
      CUT_RAM_UTIL::set_target_block_type(atom, CDB_RAM_BLOCK_TYPE_MEDIUM);
      std::vector<unsigned> locations;
      EXPECT_EQ(CUT_RPT_SEU_PANEL::emb_count(atom, &v, &locations), counted);
      EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM), counted ? 8 << 4 : 0);
    }
    const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
    if (counted) {
      EXPECT_TRUE(errors.empty());
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors.front().find("\"" + name + "\""), std::string::npos) << errors.front();
      EXPECT_NE(errors.front().find(std::string("holds no ") + row.missing + ";"), std::string::npos) << errors.front();
    }
  }
}

// Outside the DSP-block families a DSP atom counts its MAC elements. Where MAC blocks use 18-bit
// elements (the current device is a Dravon), a small multiplier of width 10 to 12 shares one element
// with two more (the first of every three adds it) and one of width 13 to 18 takes two; the width
// flags 36 and 32 replace the base width. In a DSP-block family every atom is one block.
TEST(SEU_DSP, MacElementsOfSmallAndMediumMultipliers) {
  REPORT_DESIGN d(DEV_FAMILY_DRAVON);
  CUT_RPT_SEU_PANEL::reset_counters();
  struct STEP {
    const char* name;
    bool small;
    CDB_ATOM_BITS_ENUM width_flag;  // CDB_ATOM_BITS_DSP_SMALL_MULT: none
    unsigned base_width;
    DEV_FAMILY_ENUM device_family;
    int64_t elements;
    int small_multipliers;
  };
  const CDB_ATOM_BITS_ENUM none = CDB_ATOM_BITS_DSP_SMALL_MULT;
  const STEP steps[] = {
      {"s12_first", true, none, 12, DEV_FAMILY_SEVRIN, 2, 1},
      {"s10", true, none, 10, DEV_FAMILY_SEVRIN, 1, 2},
      {"s11", true, none, 11, DEV_FAMILY_SEVRIN, 1, 3},
      {"s12_fourth", true, none, 12, DEV_FAMILY_SEVRIN, 2, 4},
      {"s9", true, none, 9, DEV_FAMILY_SEVRIN, 1, 4},
      {"s13", true, none, 13, DEV_FAMILY_SEVRIN, 2, 4},
      {"s18", true, none, 18, DEV_FAMILY_SEVRIN, 2, 4},
      {"s19", true, none, 19, DEV_FAMILY_SEVRIN, 1, 4},  // wider than an 18-bit element
      {"plain12", false, none, 12, DEV_FAMILY_SEVRIN, 1, 4},
      {"plain15", false, none, 15, DEV_FAMILY_SEVRIN, 1, 4},
      {"w36", false, CDB_ATOM_BITS_DSP_WIDTH_36, 12, DEV_FAMILY_SEVRIN, 1, 4},
      {"small_w32", true, CDB_ATOM_BITS_DSP_WIDTH_32, 12, DEV_FAMILY_SEVRIN, 1, 4},
      {"block", true, none, 12, DEV_FAMILY_DRAVON, 1, 4},
  };
  int64_t count = 0;
  for (const STEP& s : steps) {
    CDB_ATOM_NODE* mac = d.builder().atom(CDB_ATOM_DRAVON_MAC_ENUM, s.name, {}, {});
    if (s.small) mac->set_bit(CDB_ATOM_BITS_DSP_SMALL_MULT);
    if (s.width_flag != none) mac->set_bit(s.width_flag);
    ASSERT_TRUE(cga_current_interface()->set_uint_data(mac, CGA_UINT_AX_WIDTH, s.base_width));
    CUT_SEU_VALUES v = record_of(DEV_FAMILY_SEVRIN);
    ASSERT_TRUE(CUT_RPT_SEU_PANEL::dsp_count(mac, &v, s.device_family)) << s.name;
    count += s.elements;
    EXPECT_EQ(CUT_RPT_SEU_PANEL::get_counters().dsp_count, count) << s.name;
    EXPECT_EQ(CUT_RPT_SEU_PANEL::get_counters().small_multipliers, s.small_multipliers) << s.name;
  }
  CUT_SEU_VALUES v = record_of(DEV_FAMILY_SEVRIN);
  EXPECT_FALSE(CUT_RPT_SEU_PANEL::dsp_count(d.ram, &v, DEV_FAMILY_SEVRIN));
  EXPECT_EQ(CUT_RPT_SEU_PANEL::get_counters().dsp_count, count);
  CUT_RPT_SEU_PANEL::reset_counters();
}

// The configuration bits of the used logic of a family with ALEs: 35 a used LAB and 46 a needed ALE.
// Both designs use one LAB. Without greedy statistics every used ALE counts as recoverable, so none
// is needed; with a greedy count above the placement's, none is recoverable.
TEST(SEU_LOGIC, ConfigurationBitsOfTheUsedLabsAndAles) {
  struct CASE {
    DEV_FAMILY_ENUM family;
    int greedy_alut_ffs;
    int64_t needed_ales;
  };
  const CASE cases[] = {
      {DEV_FAMILY_PELGAR, 0, 0},
      {DEV_FAMILY_PELGAR, 100, 3},  // the three ALMs of the design (see test_cut_rpt_designs.h)
      {DEV_FAMILY_DRAVON, 100, 3},
  };
  for (const CASE& c : cases) {
    REPORT_DESIGN d(c.family);
    cut_rpt_greedy_stats.set_post_greedy_ale_stats(1, c.greedy_alut_ffs);
    CUT_SEU_VALUES v = record_of(c.family);
    CUT_RPT_SEU_PANEL::alms_lab_count(d.netlist, c.family, d.facade.get(), &v);
    cut_rpt_greedy_stats.set_post_greedy_ale_stats(0, 0);
    EXPECT_EQ(logic_cram(v), 35 + c.needed_ales * 46) << c.family << " " << c.greedy_alut_ffs;
    EXPECT_EQ(v.get_bit_count_mitigation(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC), logic_cram(v));
  }
}

// A GPIO test device: banks 1A, 2A (transceiver) and 3A.
//   pad 0 bank 0 user pin                       pin A1 (IO)     available
//   pad 1 bank 0 user pin, configuration only   pin A2 (IO)     not available, may be used
//   pad 2 bank 0 user pin, config + dual purpose pin A3 (IO)    available
//   pad 3 bank 1 transceiver                    pin A4 (IO)     a transceiver bank: left out
//   pad 4 bank 2 bonded, neither user pin nor transceiver  A5   skipped
//   pad 5 bank 2 user pin, not bonded           pin A6 (IO)     skipped
//   pad 6 bank 2 user pin                       pin A7 (not IO) skipped
//   pad 7 bank 2 user pin                       pin A8 (IO)     available
//   pad 8 bank 2 user pin, bonded set to false  pin A9 (IO)     skipped
std::string gpio_device_text() {
  const char* pads[] = {
      R"({"bank": 0, "bool": {"BONDED": true, "USER_PIN": true}})",
      R"({"bank": 0, "bool": {"BONDED": true, "USER_PIN": true, "CONFIG_ONLY": true}})",
      R"({"bank": 0, "bool": {"BONDED": true, "USER_PIN": true, "CONFIG_ONLY": true, "CONFIG_DUAL_PURPOSE": true}})",
      R"({"bank": 1, "bool": {"BONDED": true, "TRANSCEIVER": true}})",
      R"({"bank": 2, "bool": {"BONDED": true}})",
      R"({"bank": 2, "bool": {"USER_PIN": true}})",
      R"({"bank": 2, "bool": {"BONDED": true, "USER_PIN": true}})",
      R"({"bank": 2, "bool": {"BONDED": true, "USER_PIN": true}})",
      R"({"bank": 2, "bool": {"BONDED": false, "USER_PIN": true}})",
  };
  std::string pad_text, pin_text;
  for (int i = 0; i < static_cast<int>(std::size(pads)); ++i) {
    pad_text += std::string(i == 0 ? "" : ", ") + pads[i];
    pin_text += std::string(i == 0 ? "" : ", ") + "{\"name\": \"A" + std::to_string(i + 1) +
                "\", \"pads\": [" + std::to_string(i) +
                "], \"bool\": {\"IO\": " + (i == 6 ? "false" : "true") + "}}";
  }
  return "{\"format\": \"korvan-device\", \"version\": 1, \"family\": \"SEVRIN\", \"device\": \"GP1\",\n"
         "\"basic\": {}, \"elements\": [{\"element\": \"LAB\", \"int\": {\"COUNT\": 1}}],\n"
         "\"banks\": [\"1A\", \"2A\", \"3A\"],\n\"pads\": [" +
         pad_text + "],\n\"package\": {\"name\": \"P8\"},\n\"pins\": [" + pin_text + "]}\n";
}

TEST(SEU_GPIO, UsedAndAvailablePinsOfTheNonTransceiverBanks) {
  std::string error;
  auto device = platform::test::one_part_device("SEVRIN", "GP1", 9731, gpio_device_text(), &error);
  ASSERT_NE(device, nullptr) << error;
  platform::SCOPED_CURRENT_DEVICE current(std::move(device));
  platform::test::NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* pin = b.ff("pin");
  // Used: pads 0 and 1 (bank 0), pad 3 (a transceiver bank); pad 7 has no atom.
  std::map<unsigned, CDB_ATOM_NODE*> pad_map = {{0, pin}, {1, pin}, {3, pin}, {7, nullptr}};
  struct CASE {
    DEV_FAMILY_ENUM compile_family;
    int64_t used_bits;  // per kind (STD_FF and IOCSR hold 42 bits a bank in SEU family 7)
    int64_t raw_bits;
  };
  const CASE cases[] = {
      {DEV_FAMILY_SEVRIN, 2 * 42, 3 * 42},
      // Shared out over 48 pins, truncated per bank: bank 0 1.75, bank 2 0.875.
      {DEV_FAMILY_PELGAR, 1, 1},
  };
  for (const CASE& c : cases) {
    CUT_SEU_VALUES v = record_of(DEV_FAMILY_SEVRIN);
    DEBUG_LINES debug;
    CUT_RPT_SEU_PANEL::gpio_count(current.get(), &v, &pad_map, c.compile_family);
    for (CUT_SEU_BIT_TYPE bit : {CUT_SEU_BIT_STD_FF, CUT_SEU_BIT_IOCSR}) {
      const CUT_SEU_CATAGORIES cat =
          bit == CUT_SEU_BIT_STD_FF ? CUT_SEU_CAT_HARD_IP_FF : CUT_SEU_CAT_IO_CONFIG;
      EXPECT_EQ(v.get_bit_count_utilization(bit, cat), c.used_bits) << c.compile_family << " " << bit;
      EXPECT_EQ(v.get_bit_count_mitigation(bit, cat), c.used_bits) << c.compile_family << " " << bit;
      EXPECT_EQ(v.get_bit_count_raw(bit, cat), c.raw_bits) << c.compile_family << " " << bit;
    }
    EXPECT_TRUE(debug.has("used GPIO pins 2"));
    EXPECT_TRUE(debug.has("available GPIO pins 3"));
  }
  // No device: nothing.
  CUT_SEU_VALUES v = record_of(DEV_FAMILY_SEVRIN);
  CUT_RPT_SEU_PANEL::gpio_count(nullptr, &v, &pad_map, DEV_FAMILY_SEVRIN);
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG), 0);
}

// A device of one bank counts that bank: one used user pin gives the bank's bits, used and offered.
TEST(SEU_GPIO, OneBankDeviceCountsItsBank) {
  const std::string text =
      "{\"format\": \"korvan-device\", \"version\": 1, \"family\": \"SEVRIN\", \"device\": \"GP2\",\n"
      "\"basic\": {}, \"elements\": [{\"element\": \"LAB\", \"int\": {\"COUNT\": 1}}],\n"
      "\"banks\": [\"1A\"],\n\"pads\": [{\"bank\": 0, \"bool\": {\"BONDED\": true, \"USER_PIN\": true}}],\n"
      "\"package\": {\"name\": \"P1\"},\n"
      "\"pins\": [{\"name\": \"A1\", \"pads\": [0], \"bool\": {\"IO\": true}}]}\n";
  std::string error;
  auto device = platform::test::one_part_device("SEVRIN", "GP2", 9732, text, &error);
  ASSERT_NE(device, nullptr) << error;
  platform::SCOPED_CURRENT_DEVICE current(std::move(device));
  platform::test::NETLIST_BUILDER b("top");
  std::map<unsigned, CDB_ATOM_NODE*> pad_map = {{0, b.ff("pin")}};
  CUT_SEU_VALUES v = record_of(DEV_FAMILY_SEVRIN);
  CUT_RPT_SEU_PANEL::gpio_count(current.get(), &v, &pad_map, DEV_FAMILY_SEVRIN);
  EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG), 42);
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG), 42);
}

// The hard processor system counts once, used or only offered, whatever the number of its elements.
TEST(SEU_HPS, TheProcessorCountsOnce) {
  const std::string device_text =
      platform::test::replaced(gpio_device_text(), "[{\"element\": \"LAB\", \"int\": {\"COUNT\": 1}}]",
                               "[{\"element\": \"LAB\", \"int\": {\"COUNT\": 1}}, {\"element\": "
                               "\"HPS_INTERFACE_DDR\", \"int\": {\"COUNT\": "
                               "2}}, {\"element\": \"HPS_PERIPHERAL_CAN\", \"int\": {\"COUNT\": 1}}]");
  std::string error;
  auto device = platform::test::one_part_device("SEVRIN", "GP1", 9732, device_text, &error);
  ASSERT_NE(device, nullptr) << error;
  platform::SCOPED_CURRENT_DEVICE current(std::move(device));
  platform::test::NETLIST_BUILDER b("top");
  b.lut("logic", 2);
  CUT_SEU_VALUES v = record_of(DEV_FAMILY_PELGAR);  // SEU family 5: 8413152 SRAM bits, 962640 FFs
  CUT_RPT_SEU_PANEL::hps_count(&b.netlist(), &v);
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM), 8413152);
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF), 962640);
  EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM), 0);

  const CDB_ATOM_TYPE hps_type = platform::wys_dynamic_atom_type(
      platform::wys_register_dynamic("seu_test_hps_ddr", "HPS_INTERFACE_DDR"));
  b.atom(hps_type, "ddr0", {}, {});
  b.atom(hps_type, "ddr1", {}, {});
  CUT_SEU_VALUES used = record_of(DEV_FAMILY_PELGAR);
  CUT_RPT_SEU_PANEL::hps_count(&b.netlist(), &used);
  EXPECT_EQ(used.get_bit_count_utilization(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM), 8413152);
  EXPECT_EQ(used.get_bit_count_mitigation(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM), 0);
  EXPECT_EQ(used.get_bit_count_utilization(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF), 962640);
  EXPECT_EQ(used.get_bit_count_mitigation(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF), 962640);
  EXPECT_EQ(used.get_bit_count_raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF), 962640);
}

// Used hard blocks in a record of SEU family 5 (Pelgar), per block: transceiver channel IOCSR 18096,
// STD_FF 28934; HSSI AUX 344, 15000 and 638976 hard-IP RAM bits; PCIe hard IP 3568, 97926 and 245760;
// HMC 11020, 59368 and no RAM. A channel counts once for its transmit and its receive side (the
// larger of the two); Pelgar as compile family shares the channel entries out over 6 channels, the
// product truncated (18096 / 6 = 3016, 28934 / 6 = 4822.33); Sevrin shares nothing.
TEST(SEU_HARD_BLOCKS, UsedChannelsAuxPcieAndMemoryControllers) {
  enum KIND { TX_PMA, HSSI_TX, RX_PMA, HSSI_RX, AUX, PCIE, PCIE_B, PCIE_C, PCIE_D, HMC, KINDS };
  const char* const elements[KINDS] = {"TX_PMA",   "HSSI_TX_CHANNEL", "RX_PMA",     "HSSI_RX_CHANNEL",
                                       "HSSI_AUX", "PCIE_HIP",        "PCIE_HIP_B", "PCIE_HIP_C",
                                       "PCIE_HIP_D", "HMC"};
  struct ROW {
    const char* what;
    std::vector<std::pair<KIND, int>> atoms;
    DEV_FAMILY_ENUM compile_family;
    int64_t iocsr;  // [IOCSR][IO_CONFIG], used and exposed
    int64_t ff;     // [STD_FF][HARD_IP_FF], used and exposed
    int64_t ram;    // [HARD_IP_RAM][HARD_IP], used only
  };
  const ROW rows[] = {
      {"nothing used", {}, DEV_FAMILY_PELGAR, 0, 0, 0},
      {"one transmit PMA", {{TX_PMA, 1}}, DEV_FAMILY_PELGAR, 3016, 4822, 0},
      {"one HSSI transmit channel", {{HSSI_TX, 1}}, DEV_FAMILY_PELGAR, 3016, 4822, 0},
      {"one receive PMA", {{RX_PMA, 1}}, DEV_FAMILY_PELGAR, 3016, 4822, 0},
      {"one HSSI receive channel", {{HSSI_RX, 1}}, DEV_FAMILY_PELGAR, 3016, 4822, 0},
      // 2 x 4822.33 = 9644.67
      {"transmit 2 (both kinds) over receive 1", {{TX_PMA, 1}, {HSSI_TX, 1}, {RX_PMA, 1}}, DEV_FAMILY_PELGAR,
       6032, 9644, 0},
      {"receive 2 (both kinds) over transmit 1", {{RX_PMA, 1}, {HSSI_RX, 1}, {HSSI_TX, 1}}, DEV_FAMILY_PELGAR,
       6032, 9644, 0},
      // 3 x 4822.33 = 14467: the product is truncated, not each channel's share
      {"3 on each side: 3 channels, not 6", {{TX_PMA, 1}, {HSSI_TX, 2}, {RX_PMA, 2}, {HSSI_RX, 1}},
       DEV_FAMILY_PELGAR, 9048, 14467, 0},
      {"a whole channel where nothing is shared", {{RX_PMA, 1}}, DEV_FAMILY_SEVRIN, 18096, 28934, 0},
      {"two whole channels", {{TX_PMA, 2}, {HSSI_RX, 1}}, DEV_FAMILY_SEVRIN, 2 * 18096, 2 * 28934, 0},
      {"one HSSI AUX (never shared out)", {{AUX, 1}}, DEV_FAMILY_PELGAR, 344, 15000, 638976},
      {"two HSSI AUX", {{AUX, 2}}, DEV_FAMILY_SEVRIN, 2 * 344, 2 * 15000, 2 * 638976},
      {"PCIe hard IP", {{PCIE, 1}}, DEV_FAMILY_PELGAR, 3568, 97926, 245760},
      {"PCIe hard IP B", {{PCIE_B, 1}}, DEV_FAMILY_PELGAR, 3568, 97926, 245760},
      {"PCIe hard IP C", {{PCIE_C, 1}}, DEV_FAMILY_PELGAR, 3568, 97926, 245760},
      {"PCIe hard IP D", {{PCIE_D, 1}}, DEV_FAMILY_PELGAR, 3568, 97926, 245760},
      {"two of one PCIe kind", {{PCIE_C, 2}}, DEV_FAMILY_SEVRIN, 2 * 3568, 2 * 97926, 2 * 245760},
      {"the four PCIe kinds add up", {{PCIE, 1}, {PCIE_B, 1}, {PCIE_C, 1}, {PCIE_D, 1}}, DEV_FAMILY_PELGAR,
       4 * 3568, 4 * 97926, 4 * 245760},
      {"one HMC", {{HMC, 1}}, DEV_FAMILY_PELGAR, 11020, 59368, 0},
      {"two HMC", {{HMC, 2}}, DEV_FAMILY_SEVRIN, 2 * 11020, 2 * 59368, 0},
      {"one of each block, shared channels", {{TX_PMA, 1}, {AUX, 1}, {PCIE_B, 1}, {HMC, 1}}, DEV_FAMILY_PELGAR,
       3016 + 344 + 3568 + 11020, 4822 + 15000 + 97926 + 59368, 638976 + 245760},
  };
  CDB_ATOM_TYPE types[KINDS];
  for (int k = 0; k < KINDS; ++k) {
    types[k] = platform::wys_dynamic_atom_type(
        platform::wys_register_dynamic((std::string("seu_test_hard_") + elements[k]).c_str(), elements[k]));
  }
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    platform::test::NETLIST_BUILDER b("top");
    b.lut("logic", 2);  // an atom of no hard block
    int n = 0;
    for (const auto& [kind, count] : row.atoms) {
      for (int i = 0; i < count; ++i) b.atom(types[kind], "hard" + std::to_string(n++), {}, {});
    }
    CUT_ATOM_COUNTER counter;
    counter.count_used_resources(&b.netlist());
    CUT_SEU_VALUES v = record_of(DEV_FAMILY_PELGAR);
    CUT_RPT_SEU_PANEL::hard_block_count(counter, &v, row.compile_family);
    for (int bit = 0; bit < CUT_SEU_NUM_BIT_TYPES; ++bit) {
      for (int cat = 0; cat < CUT_SEU_NUM_CATEGORIES; ++cat) {
        const auto b_type = static_cast<CUT_SEU_BIT_TYPE>(bit);
        const auto c_type = static_cast<CUT_SEU_CATAGORIES>(cat);
        int64_t used = 0, exposed = 0;
        if (b_type == CUT_SEU_BIT_IOCSR && c_type == CUT_SEU_CAT_IO_CONFIG) used = exposed = row.iocsr;
        if (b_type == CUT_SEU_BIT_STD_FF && c_type == CUT_SEU_CAT_HARD_IP_FF) used = exposed = row.ff;
        if (b_type == CUT_SEU_BIT_HARD_IP_RAM && c_type == CUT_SEU_CAT_HARD_IP) used = row.ram;
        EXPECT_EQ(v.get_bit_count_utilization(b_type, c_type), used) << "bit type " << bit << " category " << cat;
        EXPECT_EQ(v.get_bit_count_mitigation(b_type, c_type), exposed) << "bit type " << bit << " category " << cat;
        EXPECT_EQ(v.get_bit_count_raw(b_type, c_type), 0) << "bit type " << bit << " category " << cat;
      }
    }
  }

  // The debug lines give each count: transmit 1, receive 2 + 1, so 3 channels; 2 AUX, one PCIe hard
  // IP of each kind, no HMC.
  platform::test::NETLIST_BUILDER b("top");
  int n = 0;
  for (KIND kind : {HSSI_TX, RX_PMA, RX_PMA, HSSI_RX, AUX, AUX, PCIE, PCIE_B, PCIE_C, PCIE_D})
    b.atom(types[kind], "hard" + std::to_string(n++), {}, {});
  CUT_ATOM_COUNTER counter;
  counter.count_used_resources(&b.netlist());
  CUT_SEU_VALUES v = record_of(DEV_FAMILY_PELGAR);
  DEBUG_LINES debug;
  CUT_RPT_SEU_PANEL::hard_block_count(counter, &v, DEV_FAMILY_PELGAR);
  EXPECT_EQ(debug.texts(), (std::vector<std::string>{"used tx (tranceiver) channels 1",
                                                     "used rx (tranceiver) channels 3", "used transceivers channels 3",
                                                     "used HSSI AUX 2", "used PCIe HIPs 4", "used HMC 0"}));
}

}  // namespace
