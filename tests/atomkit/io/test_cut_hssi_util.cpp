// Transceiver predicates and links on fixture netlists, the cluster graph and its searches, the
// factory registration, clusters built from a fixture device's layout, the speed tests of
// transceiver pads, and the layout section's mistakes with file, line and column.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cut_hssi_util.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"
#include "tests/support/device_fixtures.h"

namespace {

using namespace cut_io_test;

// The one device is named X1, the part X1-A, and both have the number 9101. fixture_device asks
// for the part by that number, and passes the device text under the file name x1.device.json given
// here, so these values have to change together.
const char* const k_family = R"({
"format": "korvan-device-family",
"version": 1,
"family": "BRELLA",
"typical_part": "X1-A",
"devices": [{"name": "X1", "number": 9101, "file": "x1.device.json"}],
"parts": [{"name": "X1-A", "number": 9101, "device": "X1", "temperature": "INDUSTRIAL"}]
}
)";

// Pads 0 and 1 run their transceivers up to 9000 and 7000 Mbps; pad 2 says nothing.
const char* const k_device = R"({
"format": "korvan-device",
"version": 1,
"family": "BRELLA",
"device": "X1",
"banks": ["1A"],
"pads": [
  {"bank": 0, "block": 0, "int": {"XCVR_MAX_DATA_RATE_MBPS": 9000}},
  {"bank": 0, "block": 1, "int": {"XCVR_MAX_DATA_RATE_MBPS": 7000}},
  {"bank": 0, "block": 2}
],
"transceiver_layout": {"calibration_elements": [],
  "transceiver_elements": ["HSSI_PMA_RX_BUF", "HSSI_PMA_TX_BUF", "HSSI_PMA_CDR_PLL"],
  "clusters": [
    {"kind": "BANK", "elements": ["HSSI_PMA_RX_BUF", "HSSI_PMA_TX_BUF", "HSSI_PMA_CDR_PLL", "RX_PMA", "HSSI_PMA_TX_CGB"]},
    {"kind": "RX_CHANNEL", "elements": ["IO_INPUT_BUFFER", "HSSI_PMA_RX_BUF", "RX_PMA", "HSSI_PMA_CDR_PLL"], "parent": "BANK"},
    {"kind": "TX_CHANNEL", "elements": ["IO_OUTPUT_BUFFER", "HSSI_PMA_TX_BUF", "HSSI_PMA_TX_CGB"], "parent": "BANK"}
  ]},
"die": {"width": 2, "height": 4, "blocks": [["IO_PAD", 0, 1, 0], ["IO_PAD", 0, 2, 0], ["IO_PAD", 0, 3, 0]]}
}
)";

// Swaps the first occurrence of `from` and leaves later ones alone, so `from` must be long enough
// to hit the intended place. If it is not found the test is marked as failed and the text comes
// back unchanged; otherwise a row whose pattern no longer matches k_device would quietly test the
// correct layout.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Builds the X1 device from the two JSON texts, with no files on disk. A text that does not load
// gives a null device, so callers check the result or hand it to a scope and check that. The
// loader's message goes to error_out when the caller asks for it.
std::unique_ptr<DEV_DEVICE> fixture_device(const std::string& device_text = k_device, std::string* error_out = nullptr) {
  std::string error;
  auto device = platform::test::device_from_texts(k_family, "x.family.json", device_text, "x1.device.json", 9101, &error);
  if (error_out) *error_out = error;
  return device;
}

// An atom of a dynamic primitive that sits on `element`, with one input 1 and one output 2.
CDB_ATOM_NODE* element_atom(IO_CELLS& c, const char* element, const std::string& name,
                            std::initializer_list<CDB_ATOM_KIND> kinds = {}) {
  platform::WYS_DYNAMIC_PRIMITIVE p;
  // The primitive's name is made from the element, so two atoms on the same element, such as cgb
  // and lone_cgb below, register the same description twice.
  p.name = std::string("hssi_test_") + element;
  p.element = element;
  p.kinds = platform::detail::cdb_kind_set(kinds);
  const CDB_ATOM_TYPE type = platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  // Input 3 gives a second input buffer something to drive after input 1 has been taken, as the
  // tile checks need.
  return c.b().netlist().create_dynamic(type, name, {{iport(1), 0}, {iport(3), 0}}, {{oport(2), 0}});
}

// Input 21577 is the one these tests drive from an input buffer; input 1 takes the signal from
// RX_PMA in the cluster test.
CDB_ATOM_NODE* rx_buf(IO_CELLS& c, const std::string& name) {
  return c.b().atom(CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, name, {{iport(21577), 0}, {iport(1), 0}}, {{oport(2), 0}});
}
// Output 4811 is the one wired to output buffers, and input 1 is where the clock generation block
// connects.
CDB_ATOM_NODE* tx_buf(IO_CELLS& c, const std::string& name) {
  return c.b().atom(CDB_ATOM_HSSI_PMA_TX_BUF_368_ENUM, name, {{iport(1), 0}}, {{oport(4811), 0}});
}
// Output 2 exists twice, at index 0 and 1, so that one PLL can feed the receive side and the clock
// generation block over separate nets.
CDB_ATOM_NODE* cdr_pll(IO_CELLS& c, const std::string& name) {
  return c.b().atom(CDB_ATOM_HSSI_PMA_CDR_PLL_358_ENUM, name, {}, {{oport(2), 0}, {oport(2), 1}});
}

TEST(CutHssiUtil, ModeNamesAndTheFamiliesThatHaveModes) {
  // The position in this array is the numeric value of the mode. The loop below takes its bound
  // from the enum and not from the array, so a mode added to the enum needs its name added here at
  // the same position.
  const char* const names[] = {"DEFAULT", "8BIT",  "10BIT", "16BIT_SINGLE_WIDTH", "16BIT_DOUBLE_WIDTH",
                               "20BIT_SINGLE_WIDTH", "20BIT_DOUBLE_WIDTH", "32BIT", "40BIT", "DPRIO",
                               "PMA_DIRECT", "CPRI"};
  for (int mode = 0; mode < CUT_HSSI_NUMBER_OF_MODES; ++mode) {
    EXPECT_STREQ(CUT_HSSI_UTIL::get_mode_name(static_cast<CUT_HSSI_MODE_ENUM>(mode)), names[mode]);
  }
  // Valid modes run from 0 to 11, so -1 and 12 are the nearest values outside on either side. The
  // error text is the failed condition itself, and rewording that condition in the code breaks the
  // comparison.
  for (int bad : {-1, 12}) {
    EXPECT_EQ(internal_error_of([&] { CUT_HSSI_UTIL::get_mode_name(static_cast<CUT_HSSI_MODE_ENUM>(bad)); }),
              "mode >= 0 && mode < CUT_HSSI_NUMBER_OF_MODES");
  }
  // A null atom is answered with -1 here and is not an internal error.
  EXPECT_EQ(CUT_HSSI_UTIL::get_protocol_hint(nullptr), -1);

  IO_CELLS c;
  CDB_ATOM_NODE* refclk = c.b().atom(CDB_ATOM_DRAVON_REFCLK_INPUT_ENUM, "refclk", {}, {{oport(22), 0}});
  CDB_ATOM_NODE* lut = c.lut("lut");
  c.wire(refclk, 22, lut, DB_DATA_A);
  const CDB_ATOM_ITERM* iterm = NETLIST_BUILDER::in(lut, DB_DATA_A);
  {
    // The inner block limits how long the fixture device is current, because the same atoms are
    // asked again afterwards under another family.
    platform::SCOPED_CURRENT_DEVICE current(fixture_device());  // family 7
    ASSERT_NE(current.get(), nullptr);
    EXPECT_EQ(CUT_HSSI_UTIL::get_mode(refclk), CUT_HSSI_MODE_DEFAULT);
    EXPECT_EQ(CUT_HSSI_UTIL::get_mode(lut), CUT_HSSI_MODE_NONE);
    // In this family the remapped index equals the iterm's own index, whatever the flag says.
    for (bool flag : {false, true}) EXPECT_EQ(CUT_HSSI_UTIL::get_remapped_bus_index(iterm, flag), iterm->get_index());
    EXPECT_EQ(internal_error_of([] { CUT_HSSI_UTIL::get_remapped_bus_index(nullptr, false); }), "iterm != 0");
  }
  // The atoms have not changed since the block above; what makes both calls fail now is the family
  // of the current device.
  platform::SCOPED_CURRENT_DEVICE other(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_DRAVON));
  ASSERT_NE(other.get(), nullptr);
  EXPECT_EQ(internal_error_of([&] { CUT_HSSI_UTIL::get_mode(refclk); }), "Unsupported family");
  EXPECT_EQ(internal_error_of([&] { CUT_HSSI_UTIL::get_remapped_bus_index(iterm, false); }), "Unsupported family");
}

TEST(CutHssiUtil, FamiliesWithModesOnTheShippedDevices) {
  const DEV_PART_MANAGER parts;
  IO_CELLS c;
  CDB_ATOM_NODE* refclk = c.b().atom(CDB_ATOM_DRAVON_REFCLK_INPUT_ENUM, "refclk", {}, {{oport(22), 0}});
  const struct {
    DEV_FAMILY_ENUM family;
    // Names do not decide the outcome: DURROW_II_C has modes while DURROW_C has none, and
    // SEVRIN_GX has them while SEVRIN does not.
    bool modes;
  } cases[] = {{DEV_FAMILY_BRELLA, true},    {DEV_FAMILY_DURROW_II, true},  {DEV_FAMILY_BRELLA_II, true},
               {DEV_FAMILY_SEVRIN_GX, true}, {DEV_FAMILY_DURROW_II_C, true}, {DEV_FAMILY_DURROW_C, false},
               {DEV_FAMILY_DRAVON, false},   {DEV_FAMILY_SEVRIN, false}};
  for (const auto& row : cases) {
    platform::SCOPED_CURRENT_DEVICE current(parts.get_typical_part_of(row.family));
    ASSERT_NE(current.get(), nullptr) << row.family;
    // What is tested is whether get_mode accepts the family; the mode it returns is not compared.
    EXPECT_EQ(internal_error_of([&] { CUT_HSSI_UTIL::get_mode(refclk); }), row.modes ? "" : "Unsupported family")
        << row.family;
  }
}

TEST(CutHssiUtil, AssignmentKindsOfTransceiverPins) {
  // The range takes in neighbours on both sides of the accepted kinds. 1203, 1205 and 1206 lie
  // between accepted values and must be refused, so a simple range check in the predicates would
  // fail.
  for (int kind = 1195; kind <= 1210; ++kind) {
    const auto k = static_cast<ACF_VARIABLE_TYPE_ENUM>(kind);
    const bool pin = kind == 1201 || kind == 1202 || kind == 1207;
    // The receive and transmit predicates accept the same three kinds, 1201, 1202 and 1207, so
    // they cannot tell the direction of a pin. Reference pins are kept apart as 1204.
    EXPECT_EQ(CUT_HSSI_UTIL::is_hssi_rx_pin_assignment(k), pin) << kind;
    EXPECT_EQ(CUT_HSSI_UTIL::is_hssi_tx_pin_assignment(k), pin) << kind;
    EXPECT_EQ(CUT_HSSI_UTIL::is_hssi_ref_pin_assignment(k), kind == 1204) << kind;
  }
}

TEST(CutHssiUtil, FamiliesFromTheHalvrinPhaseTwoOn) {
  const DEV_PART_MANAGER parts;
  // This has to run before the loop makes a device current; without one the answer is false and no
  // error is raised.
  EXPECT_FALSE(CUT_HSSI_UTIL::is_family_hk8_onwards()) << "no current device";
  const struct {
    const char* part;
    bool expected;
  } cases[] = {{"HV80-P400-I2", true}, {"RK10-P128-I2", true}, {"DV80-P400-I2", false}};
  for (const auto& row : cases) {
    const int part = parts.get_part_by_name(row.part);
    // The name lookup is checked before the number is used, so a part missing from the shipped
    // data shows up as such and not as a wrong answer of the predicate.
    ASSERT_TRUE(parts.is_real_part(part)) << row.part;
    platform::SCOPED_CURRENT_DEVICE current(part);
    ASSERT_NE(current.get(), nullptr) << row.part;
    EXPECT_EQ(CUT_HSSI_UTIL::is_family_hk8_onwards(), row.expected) << row.part;
  }
}

TEST(CutHssiUtil, KindsOfAtomsAndTheIoThatReachesThem) {
  IO_CELLS c;
  CDB_ATOM_NODE* rx = rx_buf(c, "rx");
  // This is the one element atom here registered with a kind. The others have an empty kind set,
  // so what tells them apart is the element they were registered with.
  CDB_ATOM_NODE* hps = element_atom(c, "HPS_PERIPHERAL_EMAC", "hps", {CDB_KIND_HPS});
  CDB_ATOM_NODE* mpfe = element_atom(c, "SOC_MPFE", "mpfe");
  CDB_ATOM_NODE* rk_mpfe = element_atom(c, "RK_SOC_MPFE", "rk_mpfe");
  CDB_ATOM_NODE* lite = element_atom(c, "RK_SOC_MPFE_LITE", "lite");
  CDB_ATOM_NODE* vtile = element_atom(c, "VTILE_XCVR", "vtile");
  CDB_ATOM_NODE* mtile = element_atom(c, "MTILE_XCVR_PLL", "mtile");
  CDB_ATOM_NODE* lut = c.lut("lut");
  {
    // The same atom counts as a transceiver atom further down, once the fixture device is current.
    // The set of transceiver elements therefore comes from the device's layout and not from the
    // atom type.
    platform::SCOPED_CURRENT_DEVICE none;
    EXPECT_FALSE(CUT_HSSI_UTIL::is_hssi_atom(rx)) << "no layout data: no transceiver atom";
  }
  platform::SCOPED_CURRENT_DEVICE current(fixture_device());
  ASSERT_NE(current.get(), nullptr);
  const struct {
    CDB_ATOM_NODE* atom;
    // The columns exclude each other: RK_SOC_MPFE counts as mpfe just like SOC_MPFE, but
    // RK_SOC_MPFE_LITE counts as lite and not as mpfe. Null is accepted and is none of them.
    bool hssi, hps, mpfe, lite;
  } kinds[] = {{rx, true, false, false, false},    {hps, false, true, false, false},  {mpfe, false, false, true, false},
               {rk_mpfe, false, false, true, false}, {lite, false, false, false, true}, {lut, false, false, false, false},
               {nullptr, false, false, false, false}};
  for (const auto& k : kinds) {
    EXPECT_EQ(CUT_HSSI_UTIL::is_hssi_atom(k.atom), k.hssi);
    EXPECT_EQ(CUT_HSSI_UTIL::is_hps_atom(k.atom), k.hps);
    EXPECT_EQ(CUT_HSSI_UTIL::is_mpfe_atom(k.atom), k.mpfe);
    EXPECT_EQ(CUT_HSSI_UTIL::is_mpfe_lite_atom(k.atom), k.lite);
  }

  // An input buffer whose first fan-out is a plain LUT and whose second is each kind in turn.
  const struct {
    CDB_ATOM_NODE* second;
    // The rows for vtile and mtile expect false throughout: the tile predicates judge by the first
    // fan-out, which is the LUT, while the hssi, hps and mpfe predicates also find their atom in
    // second place.
    bool hssi, hps, mpfe, vtile, mtile;
  } fanouts[] = {{rx, true, false, false, false, false},   {hps, false, true, false, false, false},
                 {mpfe, false, false, true, false, false}, {vtile, false, false, false, false, false},
                 {mtile, false, false, false, false, false}};
  int n = 0;
  for (const auto& f : fanouts) {
    CDB_ATOM_NODE* pad = c.pad("pad" + std::to_string(n));
    // The counter goes up in this line, so row 0 has pad0 and ibuf0 but a LUT called first1, and
    // the failure messages below number the rows from 1.
    CDB_ATOM_NODE* ibuf = c.ibuf("ibuf" + std::to_string(n++));
    c.pad_to_ibuf(pad, ibuf);
    // The LUT must be wired before the atom under test, since the order of the wire calls decides
    // which fan-out comes first.
    c.wire(ibuf, 114, c.lut("first" + std::to_string(n)), DB_DATA_A);
    c.wire(ibuf, 114, f.second, f.second == rx ? 21577 : 1);
    // Pad and buffer must give the same answer, as the pad is judged through the input buffer it
    // drives.
    for (CDB_ATOM_NODE* io : {pad, ibuf}) {
      EXPECT_EQ(CUT_HSSI_UTIL::is_hssi_io(io), f.hssi) << n;
      EXPECT_EQ(CUT_HSSI_UTIL::is_hps_io(io), f.hps) << n;
      EXPECT_EQ(CUT_HSSI_UTIL::is_mpfe_io(io), f.mpfe) << n;
      EXPECT_EQ(CUT_HSSI_UTIL::is_vtile_io(io), f.vtile) << n;
      EXPECT_EQ(CUT_HSSI_UTIL::is_mtile_io(io), f.mtile) << n;
    }
  }
  // The first fan-out counts for the tiles.
  CDB_ATOM_NODE* tile_ibuf = c.ibuf("tile_ibuf");
  // Both tile atoms already had input 1 wired in the loop above, hence input 3. The vtile atom is
  // wired first, so it decides the answer, and the mtile atom behind it goes unnoticed.
  c.wire(tile_ibuf, 114, vtile, 3);
  c.wire(tile_ibuf, 114, mtile, 3);
  EXPECT_TRUE(CUT_HSSI_UTIL::is_vtile_io(tile_ibuf));
  EXPECT_FALSE(CUT_HSSI_UTIL::is_mtile_io(tile_ibuf));

  // Output buffers: input 9 tied to VCC is passed over, input 22 from a transceiver atom counts,
  // except for the tile tests, which look at input 9 only and do not skip constants.
  CDB_ATOM_NODE* obuf = c.obuf("obuf");
  c.b().vcc(obuf, iport(9));
  CDB_ATOM_NODE* tx = tx_buf(c, "tx");
  c.wire(tx, 4811, obuf, 22);
  EXPECT_TRUE(CUT_HSSI_UTIL::is_hssi_io(obuf));
  EXPECT_FALSE(CUT_HSSI_UTIL::is_hps_io(obuf));
  // The same pattern is repeated with GND on input 9, so either constant is passed over. Each
  // buffer is also asked for the other kind, which must be false.
  for (CDB_ATOM_NODE* kind : {hps, mpfe}) {
    CDB_ATOM_NODE* oe_obuf = c.obuf("oe_" + kind->get_string_hpath());
    c.b().gnd(oe_obuf, iport(9));
    c.wire(kind, 2, oe_obuf, 22);
    EXPECT_EQ(CUT_HSSI_UTIL::is_hps_io(oe_obuf), kind == hps);
    EXPECT_EQ(CUT_HSSI_UTIL::is_mpfe_io(oe_obuf), kind == mpfe);
  }
  CDB_ATOM_NODE* tile_obuf = c.obuf("tile_obuf");
  // Here the atom sits on input 9 itself, with no constant in the way, which is the place the tile
  // predicates look at.
  c.wire(mtile, 2, tile_obuf, 9);
  EXPECT_TRUE(CUT_HSSI_UTIL::is_mtile_io(tile_obuf));
  EXPECT_FALSE(CUT_HSSI_UTIL::is_vtile_io(tile_obuf));
  CDB_ATOM_NODE* oe_only = c.obuf("oe_only");
  c.wire(vtile, 2, oe_only, 22);
  EXPECT_FALSE(CUT_HSSI_UTIL::is_vtile_io(oe_only)) << "input 22 is not looked at";

  // A pad with both buffers is judged by its input buffer only.
  CDB_ATOM_NODE* both = c.pad("both");
  CDB_ATOM_NODE* both_ibuf = c.ibuf("both_ibuf");
  CDB_ATOM_NODE* both_obuf = c.obuf("both_obuf");
  // both_ibuf drives nothing, so the pad has no transceiver on its receive side. The one on the
  // transmit side makes both_obuf true and still leaves the pad false.
  c.pad_to_ibuf(both, both_ibuf);
  c.obuf_to_pad(both_obuf, both);
  c.wire(tx, 4811, both_obuf, 9);
  EXPECT_TRUE(CUT_HSSI_UTIL::is_hssi_io(both_obuf));
  EXPECT_FALSE(CUT_HSSI_UTIL::is_hssi_io(both));
  // A LUT is no IO atom at all, and a pad without buffers has nothing to be judged by; both give
  // false, as null does.
  EXPECT_FALSE(CUT_HSSI_UTIL::is_hssi_io(lut));
  EXPECT_FALSE(CUT_HSSI_UTIL::is_hssi_io(nullptr));
  EXPECT_FALSE(CUT_HSSI_UTIL::is_hssi_io(c.pad("lonely")));
}

TEST(CutHssiUtil, LinksBetweenIoAndKindAtoms) {
  IO_CELLS c;
  platform::SCOPED_CURRENT_DEVICE current(fixture_device());
  ASSERT_NE(current.get(), nullptr);
  CDB_ATOM_NODE* rx = rx_buf(c, "rx");
  CDB_ATOM_NODE* tx = tx_buf(c, "tx");
  CDB_ATOM_NODE* pad = c.pad("pad");
  CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
  c.pad_to_ibuf(pad, ibuf);
  c.wire(ibuf, 114, rx, 21577);
  CDB_ATOM_NODE* opad = c.pad("opad");
  CDB_ATOM_NODE* obuf = c.obuf("obuf");
  c.obuf_to_pad(obuf, opad);
  c.wire(tx, 4811, obuf, 9);
  CDB_ATOM_NODE* plain_pad = c.pad("plain_pad");
  CDB_ATOM_NODE* plain_ibuf = c.ibuf("plain_ibuf");
  c.pad_to_ibuf(plain_pad, plain_ibuf);
  const struct {
    CDB_ATOM_NODE* a;
    CDB_ATOM_NODE* b;
    // Links have a direction, from source to sink: pad to ibuf is one, ibuf to pad is not. The
    // pair must also be neighbours in kind, so pad to rx fails although the signal gets there
    // through ibuf. The pair rx and obuf is a link without any wire between them: it is enough
    // that rx is a transceiver atom and obuf is a transceiver IO, thanks to tx.
    bool link;
  } cases[] = {
      {pad, ibuf, true},        {plain_pad, plain_ibuf, false}, {ibuf, rx, true},   {ibuf, pad, false},
      {obuf, opad, true},       {tx, obuf, true},               {rx, obuf, true},   {obuf, tx, false},
      {nullptr, ibuf, false},   {pad, nullptr, false},          {pad, rx, false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(CUT_HSSI_UTIL::is_hssi_io_link(row.a, row.b), row.link)
        << (row.a ? row.a->get_string_hpath() : "null") << " " << (row.b ? row.b->get_string_hpath() : "null");
    // No HPS or MPFE atom exists yet in this netlist, so the sister predicates must refuse the
    // very pairs accepted above.
    EXPECT_FALSE(CUT_HSSI_UTIL::is_hps_io_link(row.a, row.b));
    EXPECT_FALSE(CUT_HSSI_UTIL::is_mpfe_io_link(row.a, row.b));
  }
  // For a pad and its input buffer the link is worth exactly what the buffer is.
  EXPECT_EQ(CUT_HSSI_UTIL::is_hssi_io_link(pad, ibuf), CUT_HSSI_UTIL::is_hssi_io(ibuf));

  CDB_ATOM_NODE* mpfe = element_atom(c, "SOC_MPFE", "mpfe");
  CDB_ATOM_NODE* lite = element_atom(c, "RK_SOC_MPFE_LITE", "lite");
  CDB_ATOM_NODE* noc = element_atom(c, "NOC_FABRIC_ADAPTOR", "noc");
  CDB_ATOM_NODE* iossm = element_atom(c, "IOSSM", "iossm");
  // None of these atoms is wired, so the pairs are judged by their elements alone. The NOC adaptor
  // goes with the MPFE and the IOSSM with the lite variant, in either order, and a null on either
  // side gives false.
  const struct {
    CDB_ATOM_NODE* a;
    CDB_ATOM_NODE* b;
    bool link;
  } fabric[] = {{noc, mpfe, true},   {mpfe, noc, true},  {iossm, lite, true}, {lite, iossm, true},
                {noc, iossm, false}, {mpfe, lite, false}, {noc, nullptr, false}, {nullptr, mpfe, false}};
  for (const auto& row : fabric) EXPECT_EQ(CUT_HSSI_UTIL::is_mpfe_iossm_nocfa_link(row.a, row.b), row.link);
}

TEST(CutHssiCluster, ListsSearchesAndAdoption) {
  IO_CELLS c;
  CDB_ATOM_NODE* rx = rx_buf(c, "rx");
  CDB_ATOM_NODE* rx2 = rx_buf(c, "rx2");
  CDB_ATOM_NODE* cdr = cdr_pll(c, "cdr");
  CUT_HSSI_CLUSTER top_a(HINF_CLUSTER_TYPE_TILE), top_b(HINF_CLUSTER_TYPE_TILE);
  CUT_HSSI_CLUSTER bank_a(HINF_CLUSTER_TYPE_BANK), bank_b(HINF_CLUSTER_TYPE_BANK);
  CUT_HSSI_CLUSTER channel(HINF_CLUSTER_TYPE_RX_CHANNEL), leaf(HINF_CLUSTER_TYPE_PLL);
  // Clusters hold plain pointers to each other, and the test records both directions of an edge
  // itself. The clusters are locals of the test, which outlive the edges' use here.
  const auto link = [](CUT_HSSI_CLUSTER& parent, CUT_HSSI_CLUSTER& child) {
    parent.add_child(&child);
    child.add_parent(&parent);
  };
  link(top_a, bank_a);
  link(top_b, bank_b);
  // bank_b is linked before bank_a on purpose: it becomes the channel's first parent, which is the
  // one upward searches follow.
  link(bank_b, channel);
  link(bank_a, channel);
  link(channel, leaf);
  channel.add_parent(&bank_b);  // no duplicate
  EXPECT_EQ(channel.get_parents(), (std::vector<CUT_HSSI_CLUSTER*>{&bank_b, &bank_a}));
  EXPECT_EQ(channel.find_top(), &top_b) << "through the first parent";
  // The path goes from leaf to channel to bank_b. The search starts with the cluster itself, so
  // asking leaf for its own kind returns leaf, and a kind that is not on the path gives null.
  EXPECT_EQ(leaf.find_ancestor(HINF_CLUSTER_TYPE_BANK), &bank_b);
  EXPECT_EQ(leaf.find_ancestor(HINF_CLUSTER_TYPE_PLL), &leaf);
  EXPECT_EQ(leaf.find_ancestor(HINF_CLUSTER_TYPE_TX_CHANNEL), nullptr);
  const CUT_HSSI_CLUSTER& const_leaf = leaf;
  EXPECT_EQ(const_leaf.find_top(), &top_b);

  leaf.add_child(cdr);
  // Adding the same atom again leaves a single entry.
  leaf.add_child(cdr);
  channel.add_child(rx);
  EXPECT_EQ(leaf.get_atoms().size(), 1u);
  // top_b has no atoms of its own; the search goes down through bank_b and channel to leaf, where
  // the PLL is.
  EXPECT_EQ(top_b.find_atom(DEV_ELEMENT_HSSI_PMA_CDR_PLL), cdr) << "depth first into the children";
  EXPECT_EQ(channel.find_atom(DEV_ELEMENT_HSSI_PMA_RX_BUF), rx);
  EXPECT_EQ(channel.find_atom(DEV_ELEMENT_HSSI_PMA_TX_BUF), nullptr);

  // bank_a adopts bank_b: its child (channel) now names bank_a twice over as a parent, once in each
  // former slot; bank_b is empty and unhooked from top_b.
  bank_b.add_child(rx2);
  // Adopting itself must change nothing; emptying the adopted cluster without this guard would
  // lose the bank's own contents.
  bank_a.adopt(&bank_a);
  EXPECT_EQ(bank_a.get_children().size(), 1u);
  bank_a.adopt(&bank_b);
  EXPECT_TRUE(bank_b.get_parents().empty());
  EXPECT_TRUE(bank_b.get_children().empty());
  EXPECT_TRUE(bank_b.get_atoms().empty());
  EXPECT_TRUE(top_b.get_children().empty());
  // The channel was a child of both banks and still appears once in the list of bank_a.
  EXPECT_EQ(bank_a.get_children(), std::vector<CUT_HSSI_CLUSTER*>{&channel});
  EXPECT_EQ(bank_a.get_atoms(), std::vector<CDB_ATOM_NODE*>{rx2});
  // The parents were bank_b, bank_a. Replacing bank_b in its slot gives bank_a twice, because a
  // replacement does not merge duplicates the way add_parent does.
  EXPECT_EQ(channel.get_parents(), (std::vector<CUT_HSSI_CLUSTER*>{&bank_a, &bank_a}));

  // Both slots change, so the replacement does not stop at the first match.
  channel.replace_parent(&bank_a, &bank_b);
  EXPECT_EQ(channel.get_parents(), (std::vector<CUT_HSSI_CLUSTER*>{&bank_b, &bank_b}));
  CUT_HSSI_CLUSTER other(HINF_CLUSTER_TYPE_PLL);
  channel.add_child(&other);
  // The list goes from leaf to leaf, other; this repeat changes nothing, the first removal leaves
  // other, and the second finds nothing to remove.
  channel.add_child(&leaf);  // already there
  channel.remove_child(&leaf);
  channel.remove_child(&leaf);  // absent: nothing
  EXPECT_EQ(channel.get_children(), std::vector<CUT_HSSI_CLUSTER*>{&other});
}

// Stands in for a real factory and counts the calls that reach it. It creates no object, so there
// is nothing to free, and the null it returns can be passed on to destroy.
struct COUNTING_FACTORY : CUT_HSSI_NETLIST_UTIL_FACTORY {
  int made = 0, released = 0;
  CUT_HSSI_NETLIST_UTIL* create(CDB_ATOM_NETLIST*, DEV_FAMILY_ENUM, DEV_FAMILY_ENUM) override {
    ++made;
    return nullptr;
  }
  void destroy(CUT_HSSI_NETLIST_UTIL*) override { ++released; }
};

TEST(CutHssiNetlistUtil, FactoryRegistration) {
  COUNTING_FACTORY f, g;
  // These two checks need a process with no factory registered yet, so they come before the first
  // set_factory, and other tests must clear theirs when they end.
  EXPECT_EQ(internal_error_of([] { CUT_HSSI_NETLIST_UTIL::create(nullptr, DEV_FAMILY_DRAVON, DEV_FAMILY_DRAVON); }),
            "m_factory_instance != NULL");
  EXPECT_EQ(internal_error_of([] { CUT_HSSI_NETLIST_UTIL::destroy(nullptr); }), "m_factory_instance != NULL");
  CUT_HSSI_NETLIST_UTIL::set_factory(&f);
  // Registering the same instance again is allowed, while a different one is refused until the
  // first has been cleared with null.
  CUT_HSSI_NETLIST_UTIL::set_factory(&f);
  EXPECT_EQ(internal_error_of([&] { CUT_HSSI_NETLIST_UTIL::set_factory(&g); }),
            "instance == NULL || m_factory_instance == NULL || instance == m_factory_instance");
  CUT_HSSI_NETLIST_UTIL::create(nullptr, DEV_FAMILY_DRAVON, DEV_FAMILY_DRAVON);
  // Even a null pointer is handed on to the factory, which is why the release count below is 1.
  CUT_HSSI_NETLIST_UTIL::destroy(nullptr);
  EXPECT_EQ(f.made, 1);
  EXPECT_EQ(f.released, 1);
  CUT_HSSI_NETLIST_UTIL::set_factory(nullptr);
  CUT_HSSI_NETLIST_UTIL::set_factory(&g);
  CUT_HSSI_NETLIST_UTIL::create(nullptr, DEV_FAMILY_DRAVON, DEV_FAMILY_DRAVON);
  EXPECT_EQ(g.made, 1);
  // Both factories are locals of the test. A registration left behind would point to a dead object
  // and would also make the next test's set_factory fail.
  CUT_HSSI_NETLIST_UTIL::set_factory(nullptr);
}

// Registers the layout factory for a test and clears it after.
struct SCOPED_LAYOUT_FACTORY {
  // The factory is a member, so it lives as long as its registration: the destructor's body clears
  // the pointer before the member is destroyed. Since set_factory refuses a second instance, two
  // of these scopes cannot be nested.
  CUT_HSSI_LAYOUT_NETLIST_FACTORY factory;
  SCOPED_LAYOUT_FACTORY() { CUT_HSSI_NETLIST_UTIL::set_factory(&factory); }
  ~SCOPED_LAYOUT_FACTORY() { CUT_HSSI_NETLIST_UTIL::set_factory(nullptr); }
};

TEST(CutHssiNetlistUtil, ClustersFromTheDeviceLayout) {
  // Declared first so that it is destroyed last; destroy needs a registered factory just as create
  // does.
  SCOPED_LAYOUT_FACTORY registered;
  platform::SCOPED_CURRENT_DEVICE current(fixture_device());
  ASSERT_NE(current.get(), nullptr);
  IO_CELLS c;
  // Receive channel: pad -> ibuf -> rx <- rx_pma <- cdr; transmit channel: cgb -> tx -> obuf -> pad;
  // the CDR PLL also feeds the clock generation block, so both channels share one bank.
  CDB_ATOM_NODE* pad = c.pad("pad");
  CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
  c.pad_to_ibuf(pad, ibuf);
  CDB_ATOM_NODE* rx = rx_buf(c, "rx");
  c.wire(ibuf, 114, rx, 21577);
  CDB_ATOM_NODE* rx_pma = element_atom(c, "RX_PMA", "rx_pma");
  c.wire(rx_pma, 2, rx, 1);
  CDB_ATOM_NODE* cdr = cdr_pll(c, "cdr");
  c.wire(cdr, 2, rx_pma, 1);
  CDB_ATOM_NODE* cgb = element_atom(c, "HSSI_PMA_TX_CGB", "cgb");
  // The second index of the PLL's output is used here, index 0 being wired to rx_pma. This
  // connection is what joins the two channels into one bank.
  c.b().wire(NETLIST_BUILDER::out(cdr, oport(2), 1), cgb, iport(1));
  CDB_ATOM_NODE* tx = tx_buf(c, "tx");
  c.wire(cgb, 2, tx, 1);
  CDB_ATOM_NODE* opad = c.pad("opad");
  CDB_ATOM_NODE* obuf = c.obuf("obuf");
  c.obuf_to_pad(obuf, opad);
  c.wire(tx, 4811, obuf, 9);
  // An ordinary input buffer and a lone clock generation block make no cluster.
  CDB_ATOM_NODE* plain = c.ibuf("plain");
  c.wire(plain, 114, c.lut("lut"), DB_DATA_A);
  // Its element is listed for BANK and TX_CHANNEL but not among the transceiver elements. Wired to
  // nothing, it gets no cluster, while cgb gets one through its connections.
  CDB_ATOM_NODE* lone_cgb = element_atom(c, "HSSI_PMA_TX_CGB", "lone_cgb");

  CUT_HSSI_NETLIST_UTIL* hssi = CUT_HSSI_NETLIST_UTIL::create(&c.b().netlist(), DEV_FAMILY_BRELLA, DEV_FAMILY_BRELLA);
  ASSERT_NE(hssi, nullptr);
  EXPECT_EQ(hssi->get_netlist(), &c.b().netlist());
  CUT_HSSI_CLUSTER* rx_channel = hssi->get_cluster(HINF_CLUSTER_TYPE_RX_CHANNEL, rx);
  ASSERT_NE(rx_channel, nullptr);
  // The lists are compared with their order, and the order expected for the three clusters is that
  // in which the atoms are created above, not that of the layout. BANK lists the TX buffer second,
  // yet tx comes last below. Moving the lines that create atoms can break these checks.
  EXPECT_EQ(rx_channel->get_atoms(), (std::vector<CDB_ATOM_NODE*>{ibuf, rx, rx_pma, cdr}));
  for (CDB_ATOM_NODE* member : {ibuf, rx_pma, cdr}) {
    EXPECT_EQ(hssi->get_cluster(HINF_CLUSTER_TYPE_RX_CHANNEL, member), rx_channel);
  }
  EXPECT_EQ(rx_channel->find_atom(DEV_ELEMENT_IO_INPUT_BUFFER), ibuf);
  CUT_HSSI_CLUSTER* tx_channel = hssi->get_cluster(HINF_CLUSTER_TYPE_TX_CHANNEL, tx);
  ASSERT_NE(tx_channel, nullptr);
  EXPECT_EQ(tx_channel->get_atoms(), (std::vector<CDB_ATOM_NODE*>{cgb, tx, obuf}));
  // The PLL belongs to a receive channel and to a bank at once, so a lookup needs the kind as well
  // as the atom.
  CUT_HSSI_CLUSTER* bank = hssi->get_cluster(HINF_CLUSTER_TYPE_BANK, cdr);
  ASSERT_NE(bank, nullptr);
  // The IO buffers are missing here because the layout does not list their elements for BANK. They
  // are reached through the child channels, as the search for the output buffer shows.
  EXPECT_EQ(bank->get_atoms(), (std::vector<CDB_ATOM_NODE*>{rx, rx_pma, cdr, cgb, tx}));
  EXPECT_EQ(bank->get_children(), (std::vector<CUT_HSSI_CLUSTER*>{rx_channel, tx_channel}));
  EXPECT_EQ(rx_channel->get_parents(), std::vector<CUT_HSSI_CLUSTER*>{bank});
  EXPECT_EQ(tx_channel->find_top(), bank);
  EXPECT_EQ(bank->find_atom(DEV_ELEMENT_IO_OUTPUT_BUFFER), obuf) << "through the transmit channel";
  // The pad is outside too although it is wired to ibuf, since no cluster kind in the layout lists
  // its element.
  for (CDB_ATOM_NODE* outside : {plain, lone_cgb, pad}) {
    for (HINF_CLUSTER_TYPE_ENUM kind : {HINF_CLUSTER_TYPE_BANK, HINF_CLUSTER_TYPE_RX_CHANNEL, HINF_CLUSTER_TYPE_TX_CHANNEL}) {
      EXPECT_EQ(hssi->get_cluster(kind, outside), nullptr);
    }
  }
  EXPECT_EQ(hssi->get_clusters().size(), 3u);
  CUT_HSSI_NETLIST_UTIL::destroy(hssi);

  // Without layout data: no cluster at all.
  platform::SCOPED_CURRENT_DEVICE none;
  CUT_HSSI_NETLIST_UTIL* empty = CUT_HSSI_NETLIST_UTIL::create(&c.b().netlist(), DEV_FAMILY_BRELLA, DEV_FAMILY_BRELLA);
  EXPECT_TRUE(empty->get_clusters().empty());
  EXPECT_EQ(empty->get_cluster(HINF_CLUSTER_TYPE_RX_CHANNEL, rx), nullptr);
  CUT_HSSI_NETLIST_UTIL::destroy(empty);
}

TEST(CutHssiUtil, SpeedOfATransceiverPadFromItsDeviceData) {
  platform::SCOPED_CURRENT_DEVICE current(fixture_device());
  ASSERT_NE(current.get(), nullptr);
  IO_CELLS c;
  // A receive pad on each device pad, and one transmit pad on device pad 1.
  std::vector<CDB_ATOM_NODE*> pads;
  // The ordinary pads of the fixture do not count as input pins, as not_input shows below, so the
  // receive pads need a type of their own with the input kind.
  const CDB_ATOM_TYPE input_pad = dynamic_type("hssi_test_input_pad", {CDB_KIND_PIN, CDB_KIND_IO_PAD, CDB_KIND_INPUT});
  const auto make_input_pad = [&](const std::string& name) -> CDB_ATOM_NODE* {
    return c.b().netlist().create_dynamic(input_pad, name, {{iport(25), 0}}, {{oport(116), 0}});
  };
  for (unsigned block = 0; block < 3; ++block) {
    CDB_ATOM_NODE* pad = make_input_pad("rx_pad" + std::to_string(block));
    CDB_ATOM_NODE* ibuf = c.ibuf("ibuf" + std::to_string(block));
    c.pad_to_ibuf(pad, ibuf);
    c.wire(ibuf, 114, rx_buf(c, "rx" + std::to_string(block)), 21577);
    // The block number is the index into the device's pads, which gives rx_pad0 9000 Mbps, rx_pad1
    // 7000 Mbps and rx_pad2 no rate at all.
    pad->set_location(static_cast<CDB_DEV_ELEMENT>(DEV_ELEMENT_IO_PAD), block);
    pads.push_back(pad);
  }
  CDB_ATOM_NODE* tx_pad = c.pad("tx_pad");
  CDB_ATOM_NODE* obuf = c.obuf("obuf");
  c.obuf_to_pad(obuf, tx_pad);
  c.wire(tx_buf(c, "tx"), 4811, obuf, 9);
  tx_pad->set_location(static_cast<CDB_DEV_ELEMENT>(DEV_ELEMENT_IO_PAD), 1);
  // A placed pad with no transceiver behind it, a transceiver pad that is not placed, and a receive
  // pad that is no input pin: only its transmit side is looked at.
  CDB_ATOM_NODE* plain = c.pad("plain");
  // Placed on the pad with the highest rate, so that the missing transceiver alone explains a
  // false answer. The same goes for not_input below.
  plain->set_location(static_cast<CDB_DEV_ELEMENT>(DEV_ELEMENT_IO_PAD), 0);
  CDB_ATOM_NODE* unplaced = make_input_pad("unplaced");
  CDB_ATOM_NODE* unplaced_ibuf = c.ibuf("unplaced_ibuf");
  c.pad_to_ibuf(unplaced, unplaced_ibuf);
  c.wire(unplaced_ibuf, 114, rx_buf(c, "rx_unplaced"), 21577);
  CDB_ATOM_NODE* not_input = c.pad("not_input");
  CDB_ATOM_NODE* not_input_ibuf = c.ibuf("not_input_ibuf");
  c.pad_to_ibuf(not_input, not_input_ibuf);
  c.wire(not_input_ibuf, 114, rx_buf(c, "rx_not_input"), 21577);
  not_input->set_location(static_cast<CDB_DEV_ELEMENT>(DEV_ELEMENT_IO_PAD), 0);

  const struct {
    CDB_ATOM_NODE* pad;
    // 9000 Mbps sets all three columns, 7000 Mbps sets the warning alone, and a pad without a rate
    // sets none. The table therefore places the GT limit somewhere between those two rates without
    // fixing its exact value.
    bool gt, warning, above_8000_mbps;
  } cases[] = {{pads[0], true, true, true},   {pads[1], false, true, false}, {pads[2], false, false, false},
               {tx_pad, false, true, false},  {plain, false, false, false},  {unplaced, false, false, false},
               {not_input, false, false, false}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.pad->get_string_hpath());
    EXPECT_EQ(CUT_HSSI_UTIL::is_pll_running_at_gt_speeds(row.pad), row.gt);
    EXPECT_EQ(CUT_HSSI_UTIL::is_pll_speeds_require_warning(row.pad), row.warning);
    // With 8000 Mbps as the limit, 9000 is above it and 7000 is not.
    EXPECT_EQ(CUT_HSSI_UTIL::is_pll_speeds_above_specify_speeds(row.pad, BIG_TIME("8000 Mbps")), row.above_8000_mbps);
  }
  EXPECT_FALSE(CUT_HSSI_UTIL::is_pll_speeds_above_specify_speeds(pads[0], BIG_TIME("9000 Mbps"))) << "strictly above";
  {
    // Without a current device there is no pad data to ask: false, the process goes on.
    platform::SCOPED_CURRENT_DEVICE none;
    EXPECT_FALSE(CUT_HSSI_UTIL::is_pll_running_at_gt_speeds(pads[0]));
    EXPECT_FALSE(CUT_HSSI_UTIL::is_pll_speeds_require_warning(pads[0]));
    // The limit of 1 Mbps lies far below the pad's 9000, so false can only be due to the missing
    // device.
    EXPECT_FALSE(CUT_HSSI_UTIL::is_pll_speeds_above_specify_speeds(pads[0], BIG_TIME("1 Mbps")));
  }
  // Unlike the IO predicates, which answer null with false, the speed tests demand a real pad:
  // null and an output buffer are both internal errors.
  EXPECT_EQ(internal_error_of([] { CUT_HSSI_UTIL::is_pll_running_at_gt_speeds(nullptr); }), "pad_atom != 0");
  EXPECT_EQ(internal_error_of([&] { CUT_HSSI_UTIL::is_pll_speeds_require_warning(obuf); }), "pad_atom->is_io_pad()");
}

TEST(CutHssiNetlistUtil, LayoutSectionIsCheckedWhereItIsWrong) {
  const struct {
    const char* what;
    // Each row puts one mistake into an otherwise correct k_device. In the cycle row BANK gets the
    // parent TX_CHANNEL, whose own parent is BANK. In the row for the unlisted parent BANK becomes
    // TILE, while both channels still name BANK. The line break in the pattern of the unknown
    // element picks out the transceiver_elements list, as the PLL also ends the list of
    // RX_CHANNEL.
    std::string from, to, error;
  } cases[] = {
      {"unknown kind", "\"kind\": \"BANK\"", "\"kind\": \"BANKS\"", "unknown cluster kind \"BANKS\""},
      {"kind twice", "\"kind\": \"TX_CHANNEL\"", "\"kind\": \"RX_CHANNEL\"", "cluster kind RX_CHANNEL is listed twice"},
      {"parent not listed", "{\"kind\": \"BANK\", ", "{\"kind\": \"TILE\", ", "parent cluster kind BANK is not listed"},
      {"cycle", "{\"kind\": \"BANK\", ", "{\"kind\": \"BANK\", \"parent\": \"TX_CHANNEL\", ",
       "the parents of cluster kind BANK form a cycle"},
      {"element twice", "\"HSSI_PMA_TX_CGB\"]}", "\"HSSI_PMA_TX_CGB\", \"RX_PMA\"]}", "cluster element RX_PMA is listed twice"},
      {"unknown element", "\"HSSI_PMA_CDR_PLL\"],\n", "\"NO_SUCH\"],\n", "unknown device element \"NO_SUCH\""},
      {"elements not a list", "\"elements\": [\"IO_OUTPUT_BUFFER\", \"HSSI_PMA_TX_BUF\", \"HSSI_PMA_TX_CGB\"]",
       "\"elements\": \"IO_OUTPUT_BUFFER\"", "expected an array for \"elements\""},
      {"transceiver elements not a list", "\"transceiver_elements\": [\"HSSI_PMA_RX_BUF\", \"HSSI_PMA_TX_BUF\", \"HSSI_PMA_CDR_PLL\"]",
       "\"transceiver_elements\": {}", "expected an array for \"transceiver_elements\""},
      {"unknown key", "\"parent\": \"BANK\"},\n    {\"kind\": \"TX", "\"parent\": \"BANK\", \"size\": 1},\n    {\"kind\": \"TX",
       "unknown key \"size\" in a cluster kind"},
      {"no elements", "{\"kind\": \"BANK\", \"elements\": [\"HSSI_PMA_RX_BUF\", \"HSSI_PMA_TX_BUF\", \"HSSI_PMA_CDR_PLL\", "
                      "\"RX_PMA\", \"HSSI_PMA_TX_CGB\"]}",
       "{\"kind\": \"BANK\"}", "a cluster kind needs \"elements\""},
  };
  for (const auto& row : cases) {
    std::string error;
    // The device must be refused as a whole; a bad layout section does not yield a device without
    // clusters.
    EXPECT_EQ(fixture_device(replaced(k_device, row.from, row.to), &error), nullptr) << row.what;
    // The check covers the file name and the colon after it. No position is compared, so lines can
    // be added to k_device without touching the rows.
    EXPECT_NE(error.find("x1.device.json:"), std::string::npos) << error;
    EXPECT_NE(error.find(row.error), std::string::npos) << row.what << ": " << error;
  }
}

}  // namespace
