// CUT_ATOM_UTIL: transceiver quads of a small device (bonded quads, quad of a block, BTI settings of
// the quads' pins), the design's BTI options, the CDR PLL's BTI mode and the package-variant query.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "cut_atom_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dev_device_sections.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::add_assignment;
using platform::test::make_name;

// Blocks: 0 quad level ("rk_quad"), 1 below it, 2 the pad of quad Q1; 3 quad level, 4 named
// "QUAD_UP_U0" below it, 5 and 6 the pads of quad Q2; 7 an ordinary pad.
const char* const k_device = R"({
"format": "korvan-device",
"version": 1,
"family": "HALVRIN_RK",
"device": "Q1",
"io_standards": [{"standard": "HSSI_DIFF"}, {"standard": "LVCMOS_18"}],
"banks": ["1A"],
"pads": [
  {"bank": 0, "block": 2, "io_standards": [0], "string": {"TILE_NAME": "x_rk_hssi_top", "TILE_CLASS": "hssi_mono",
   "TILE_TYPE": "rk_hssi_vy_rxtx_3", "QUAD_NAME": "bank_Q1"}},
  {"bank": 0, "block": 5, "io_standards": [0], "string": {"TILE_NAME": "hvm_hssi_top", "TILE_CLASS": "hssi_mono",
   "TILE_TYPE": "rk_hssi_vy_rxtx", "QUAD_NAME": "bank_Q2"}},
  {"bank": 0, "block": 6, "io_standards": [0], "string": {"TILE_NAME": "hvm_hssi_top", "TILE_CLASS": "hssi_mono",
   "TILE_TYPE": "rk_hssi_vy_rxtx", "QUAD_NAME": "Q2"}},
  {"bank": 0, "block": 7, "io_standards": [1], "string": {"TILE_NAME": "rk_hssi_top", "TILE_CLASS": "hssi_mono",
   "TILE_TYPE": "rk_hssi_vy_rxtx", "QUAD_NAME": "bank_Q3"}}
],
"pins": [
  {"name": "A1", "pads": [0], "bool": {"IO": true}},
  {"name": "A2", "pads": [1]},
  {"name": "A3", "pads": [2], "bool": {"IO": true}},
  {"name": "A4", "pads": [3], "bool": {"IO": true}}
],
"transceiver_quads": {"quad_blocks": [0, 3],
  "block_names": [[0, "rk_quad"], [1, "mid"], [2, "rx0"], [3, "hvm"], [4, "QUAD_UP_U0"]]},
"ostvar_types": ["k4200r_x", "k4200r"],
"die": {"width": 4, "height": 4, "blocks": [
  ["LAB", 0, 0, 0], ["LAB", 0, 0, 1, 0], ["IO_PAD", 0, 1, 0, 1],
  ["LAB", 1, 0, 0], ["LAB", 1, 0, 1, 3], ["IO_PAD", 1, 1, 0, 4], ["IO_PAD", 1, 2, 0, 4],
  ["IO_PAD", 2, 1, 0]
]}
}
)";

// Reads `text` as the device file of a single part, "Q1" with number 9301. A refused text gives
// null and a message in `error`, which the tests of mistakes rely on; the other callers check for
// null before they use the device.
std::unique_ptr<DEV_DEVICE> read_device(const std::string& text, std::string* error) {
  return platform::test::one_part_device("HALVRIN_RK", "Q1", 9301, text, error);
}

// Each test gets its own device, read from k_device, and an empty design namespace, both made
// current. The queries under test take neither as an argument, so a test that needs another device
// or design makes a nested scoped one, which covers these until it ends.
class CutAtomUtilQuads : public testing::Test {
 protected:
  // The device is made here and not in a member initializer, because a fatal assertion can stop
  // SetUp and report the reader's message.
  void SetUp() override {
    std::string error;
    auto device = read_device(k_device, &error);
    ASSERT_NE(device, nullptr) << error;
    m_device = std::make_unique<platform::SCOPED_CURRENT_DEVICE>(std::move(device));
    m_mgr.set_cap_inst(m_ns);
  }
  // The design pin on a pad, with TXRX_BTI_MITIGATION set to `value` ("" for not set).
  void pin_on_pad(unsigned pad, const std::string& value) {
    // `pad` is the index into "pads" of k_device. The name is read from the current device, so the
    // design pin matches the pad without the test repeating a name.
    const std::string name = DMGR_UTILITY::get_current_device()->get_pad_info()->get_pad(pad)->get_string_data(
        DEV_PAD_STRING_NAME);
    // The pin is created even when `value` is empty. That is the case of a pin in the design
    // without the option, which differs from a pad with no pin at all.
    make_name(m_ns, name);
    if (!value.empty()) add_assignment(m_ns, ACF_VAR_TXRX_BTI_MITIGATION, value, name);
  }

  std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> m_device;
  HDB_NAME_MGR m_mgr;
  // Declared after m_mgr because its initializer calls it. pin_on_pad works on whatever namespace
  // this points to, so a test can redirect it to one of its own.
  HDB_NAMESPACE* m_ns = m_mgr.create_namespace("top");
  platform::HDB_SCOPED_CURRENT_NAME_MGR m_current{&m_mgr};
};

TEST_F(CutAtomUtilQuads, BondedOutQuadsAreThoseOfTransceiverPadsOnIoPins) {
  // The old entry must be gone afterwards: the query replaces the content of the set and does not
  // add to it. Pad 0 gives "Q1" from "bank_Q1" and pad 2 gives "Q2" from a name without the
  // prefix, so both spellings lead to the bare quad name.
  std::set<std::string> quads{"stale"};
  EXPECT_TRUE(CUT_ATOM_UTIL::rk_get_bonded_out_quads(quads));
  // Pad 1's pin has no IO datum; pad 3 has no high-speed differential standard.
  EXPECT_EQ(quads, (std::set<std::string>{"Q1", "Q2"}));
}

// The search climbs from a block through its parents, which are the last number of a row under
// "blocks". Block 2 goes to 1 and then to 0, a listed quad block. Block 5 goes to 4 and stops
// there because of the name "QUAD_UP_U0", although the listed quad block is its parent 3. Block 7
// has no parent and is no quad, so it gives 0xFFFFFFFF, as do the invalid id and 99, which is not
// on the die.
TEST_F(CutAtomUtilQuads, QuadOfABlock) {
  const DEV_DIE_INFO* die = DMGR_UTILITY::get_current_device()->get_die_info();
  const DEV_TRANSCEIVER_QUADS* quads = DMGR_UTILITY::get_current_device()->get_sections().get_transceiver_quads();
  ASSERT_NE(quads, nullptr);
  const struct {
    unsigned gid, quad;
  } cases[] = {{2, 0}, {1, 0}, {0, 0}, {5, 4}, {4, 4}, {7, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFFFFFFFF}, {99, 0xFFFFFFFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gid);
    EXPECT_EQ(CUT_ATOM_UTIL::get_quad_gid_from_subblock_gid(c.gid, die, quads), c.quad);
  }
  // Without quad data there is nothing to match against, and the result is the same invalid id,
  // not an error.
  EXPECT_EQ(CUT_ATOM_UTIL::get_quad_gid_from_subblock_gid(2, die, nullptr), 0xFFFFFFFFu);
}

TEST_F(CutAtomUtilQuads, BtiSettingsOfTheQuads) {
  // For a pad, null means that the design has no such pin, "" means a pin without the option, and
  // other text is the assigned value.
  struct CASE {
    const char* what;
    const char* pad0;
    const char* pad1;
    const char* pad2;
    bool q1_valid, q1_on, q2_valid, q2_on;
  };
  // Pad 0 belongs to Q1, pads 1 and 2 to Q2. A quad is valid when its pins agree: OFF and ON on
  // pads 1 and 2 make Q2 invalid, with is_on still true because one pin is on. Pad 1 counts here
  // even though its pin has no IO datum, unlike in the bonded-out query. A quad without any design
  // pin is valid and on.
  const CASE cases[] = {
      {"no pin found in the design", nullptr, nullptr, nullptr, true, true, true, true},
      {"all on", "ON", "ON", "ON", true, true, true, true},
      {"all off", "OFF", "OFF", "OFF", true, false, true, false},
      {"mixed in one quad", "ON", "OFF", "ON", true, true, false, true},
      {"a pin without the option counts as off", "", "", "ON", true, false, false, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds a new design, so assignments of an earlier case cannot reach it. m_ns is
    // redirected because pin_on_pad writes there, and the scoped manager makes the query read the
    // same design.
    HDB_NAME_MGR mgr;
    m_ns = mgr.create_namespace("top");
    mgr.set_cap_inst(m_ns);
    platform::HDB_SCOPED_CURRENT_NAME_MGR current(&mgr);
    const char* values[] = {c.pad0, c.pad1, c.pad2};
    for (unsigned pad = 0; pad < 3; ++pad) {
      if (values[pad] != nullptr) pin_on_pad(pad, values[pad]);
    }
    std::unordered_map<std::string, _QUAD_DOWN_BOND_INFO_> quads;
    ASSERT_TRUE(CUT_ATOM_UTIL::rk_get_info_for_hssi_powered_down_quads(quads));
    // Checked before the lookups below, since operator[] would add a default entry for a missing
    // quad and hide its absence.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads["Q1"].quad_gid, 0u);
    // The quad of pads 5 and 6 is block 4, the one with the "QUAD_UP" name, and not the listed
    // block 3, in line with the block search tested above.
    EXPECT_EQ(quads["Q2"].quad_gid, 4u);
    EXPECT_EQ(quads["Q1"].is_valid, c.q1_valid);
    EXPECT_EQ(quads["Q1"].is_on, c.q1_on);
    EXPECT_EQ(quads["Q2"].is_valid, c.q2_valid);
    EXPECT_EQ(quads["Q2"].is_on, c.q2_on);
  }
}

TEST_F(CutAtomUtilQuads, WithoutANameSpaceThereIsNoAnswer) {
  // This manager has no namespace and no top instance. Made current, it covers the fixture's
  // manager, and the query reports failure through its result and not as an internal error.
  HDB_NAME_MGR empty;
  platform::HDB_SCOPED_CURRENT_NAME_MGR current(&empty);
  std::unordered_map<std::string, _QUAD_DOWN_BOND_INFO_> quads;
  EXPECT_FALSE(CUT_ATOM_UTIL::rk_get_info_for_hssi_powered_down_quads(quads));
}

// The BTI options apply to the RK line only: on a device of another family the global answer is on
// whatever the design assigns, and the per-pin reading is off.
TEST_F(CutAtomUtilQuads, DesignBtiOptions) {
  struct CASE {
    const char* txrx;
    const char* rx;
    int part;  // 0: the RK-line test device
    bool without_rx, with_rx, global, pin;
  };
  // An explicit OFF is needed to turn the global answer off: it stays on when nothing is assigned.
  // The RX option counts only when asked for, so OFF with RX ON gives false without it and true
  // with it. The rows for part 5201 show that is_bti_mitigation_enabled follows the assignments on
  // another family too, while the global and per-pin answers do not.
  const CASE cases[] = {
      {"", "", 0, false, false, true, false},      {"ON", "", 0, true, true, true, true},
      {"", "ON", 0, false, true, true, false},     {"OFF", "ON", 0, false, true, false, false},
      {"OFF", "", 0, false, false, false, false},  {"OFF", "", 5201, false, false, true, false},
      {"ON", "", 5201, true, true, true, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.txrx) + "/" + c.rx + " part " + std::to_string(c.part));
    // Filled only for rows with their own part. Otherwise the fixture's device stays current, and
    // at the end of each pass the optional gives the place back.
    std::optional<platform::SCOPED_CURRENT_DEVICE> other;
    if (c.part != 0) {
      other.emplace(c.part);
      ASSERT_NE(other->get(), nullptr) << platform::dmgr_last_error();
    }
    HDB_NAME_MGR mgr;
    HDB_NAMESPACE* ns = mgr.create_namespace("top");
    mgr.set_cap_inst(ns);
    platform::HDB_SCOPED_CURRENT_NAME_MGR current(&mgr);
    HDB_INSTANCE_NAME* pin = make_name(ns, "pin");
    if (*c.txrx != '\0') {
      // The value goes both on the whole design and on the pin, so that one row can test the
      // design-wide queries and the per-pin reading together.
      add_assignment(ns, ACF_VAR_TXRX_BTI_MITIGATION, c.txrx);
      add_assignment(ns, ACF_VAR_TXRX_BTI_MITIGATION, c.txrx, "pin");
    }
    if (*c.rx != '\0') add_assignment(ns, ACF_VAR_RX_BTI_MITIGATION, c.rx);
    EXPECT_EQ(CUT_ATOM_UTIL::is_bti_mitigation_enabled(false), c.without_rx);
    EXPECT_EQ(CUT_ATOM_UTIL::is_bti_mitigation_enabled(true), c.with_rx);
    EXPECT_EQ(CUT_ATOM_UTIL::is_hssi_global_bti_mitigation_enabled(), c.global);
    // The family comes from the device that is current in this row. That is why ON on the pin
    // still reads as off for part 5201.
    const DEV_FAMILY_ENUM family = DMGR_UTILITY::get_current_device()->get_basic_info()->get_family_enum();
    EXPECT_EQ(CUT_ATOM_UTIL::get_acf_bool_option(pin, ACF_VAR_TXRX_BTI_MITIGATION, family), c.pin);
  }
}

TEST_F(CutAtomUtilQuads, CdrPllBtiModeAndPackageVariants) {
  platform::CGA_SCOPED_FAMILY family{DEV_FAMILY_HALVRIN_RK};
  platform::test::NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* pll = b.atom(CDB_ATOM_HSSI_PMA_CDR_PLL_358_ENUM, "cdr", {}, {});
  // A PLL whose mode was never set counts as not in BTI mode.
  EXPECT_FALSE(CUT_ATOM_UTIL::is_cdr_pll_atom_in_BTI_mode(pll, 1));
  ASSERT_TRUE(cga_current_interface()->set_bool_data(pll, CGA_BOOL_CDR_PLL_BTI_MODE, true));
  platform::MSG_CAPTURE capture;
  // Debug output is switched on for this one call only, with the capture already in place. Exactly
  // one line is then expected, and the level is put back so later calls stay quiet.
  platform::msg_debug_enable("CUT", 2);
  EXPECT_TRUE(CUT_ATOM_UTIL::is_cdr_pll_atom_in_BTI_mode(pll, 1));
  platform::msg_debug_enable("CUT", 0);
  ASSERT_EQ(capture.debug_lines().size(), 1u);
  EXPECT_NE(capture.debug_lines()[0].text.find("No generated clock on CDR PLL atom 0 since it is in BTI"),
            std::string::npos);
  // "k4200r_x" only starts with the name; the exact one follows it.
  EXPECT_TRUE(CUT_ATOM_UTIL::is_device_using_ostvar1());
  std::string error;
  std::string text = k_device;
  // The 20 characters replaced are both list entries with their quotes and the separator: 10 for
  // "k4200r_x", 2 between and 8 for "k4200r". What remains is the longer name, which must not
  // match by its beginning.
  text.replace(text.find("\"k4200r_x\", \"k4200r\""), 20, "\"k4200r_x\"");
  // From here to the end of the test this device is current in place of the fixture's, so the last
  // query reads the shortened list.
  platform::SCOPED_CURRENT_DEVICE other(read_device(text, &error));
  ASSERT_NE(other.get(), nullptr) << error;
  EXPECT_FALSE(CUT_ATOM_UTIL::is_device_using_ostvar1());
}

}  // namespace

namespace {

// Mistakes in the new sections name the file, line and column; the device is not made.
TEST(CutDeviceSections, MistakesAreRefusedWithTheirPlace) {
  struct CASE {
    const char* from;
    const char* to;
    const char* what;
  };
  // Each row makes one change to k_device, which is itself accepted, so the refusal can only come
  // from that change. Sections that k_device lacks are put in front of "ostvar_types", which keeps
  // the text well-formed JSON.
  const CASE cases[] = {
      {"\"quad_blocks\": [0, 3]", "\"quad_blocks\": [0, 30]", "quad block 30 does not exist"},
      {"\"quad_blocks\": [0, 3]", "\"quad_blocks\": [0, 0]", "quad block listed twice"},
      {"\"quad_blocks\": [0, 3]", "\"quad_block\": [0, 3]", "unknown key \"quad_block\" in \"transceiver_quads\""},
      {"[1, \"mid\"]", "[0, \"mid\"]", "block named twice"},
      {"[1, \"mid\"]", "[1]", "a block name row is [global id, name]"},
      {"\"ostvar_types\": [\"k4200r_x\", \"k4200r\"]", "\"ostvar_types\": [\"\"]",
       "a package variant type is not empty"},
      // No section of DQS pads exists: no query reads one, so a file that names it is refused.
      {"\"ostvar_types\": [", "\"dqs_pads\": [1], \"ostvar_types\": [", "unknown key \"dqs_pads\""},
      {"\"ostvar_types\": [", "\"io_rates\": [{\"standard\": \"NO_SUCH\", \"side\": \"HPAD\"}], \"ostvar_types\": [",
       "unknown IO standard \"NO_SUCH\""},
      {"\"ostvar_types\": [", "\"io_rates\": [{\"standard\": \"LVDS\", \"side\": \"TOP\"}], \"ostvar_types\": [",
       "a die side is \"HPAD\" or \"VPAD\""},
      {"\"ostvar_types\": [",
       "\"io_rates\": [{\"standard\": \"LVDS\", \"side\": \"HPAD\", \"input_mbps\": 5}, "
       "{\"standard\": \"LVDS\", \"side\": \"HPAD\", \"input_mbps\": 6}], \"ostvar_types\": [",
       "the rate of LVDS on HPAD is given twice"},
      {"\"ostvar_types\": [",
       "\"io_rates\": [{\"standard\": \"LVDS\", \"side\": \"HPAD\", \"input_mbps\": 0}], \"ostvar_types\": [",
       "a data rate"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = k_device;
    const size_t at = text.find(c.from);
    // A row whose `from` no longer occurs in k_device stops here; replace would throw on npos.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size(), c.to);
    std::string error;
    EXPECT_EQ(read_device(text, &error), nullptr);
    // Finding the prefix at position 0 means that the message starts with the file name. The line
    // and column after it are not compared, so k_device may be laid out differently.
    EXPECT_EQ(error.rfind("q1.device.json:", 0), 0u) << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
  }
}

// A device file without the sections loads; the quad queries then say what is missing.
// The shipped RK-line device keeps its transceiver pad in a quad under a transceiver bank.
TEST(CutDeviceSections, TheShippedRkDeviceHasItsTransceiverQuad) {
  platform::SCOPED_CURRENT_DEVICE device(6701);
  ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
  const DEV_TRANSCEIVER_QUADS* quads = device.get()->get_sections().get_transceiver_quads();
  ASSERT_NE(quads, nullptr);
  std::set<std::string> bonded;
  EXPECT_TRUE(CUT_ATOM_UTIL::rk_get_bonded_out_quads(bonded));
  // The set is compared as a whole: a further quad on the shipped part would fail here.
  EXPECT_EQ(bonded, (std::set<std::string>{"Q0"}));
  HDB_NAME_MGR mgr;
  // The design has no pins, so the quad's validity below comes from the rule for quads without
  // design pins.
  mgr.set_cap_inst(mgr.create_namespace("top"));
  platform::HDB_SCOPED_CURRENT_NAME_MGR current(&mgr);
  std::unordered_map<std::string, _QUAD_DOWN_BOND_INFO_> info;
  ASSERT_TRUE(CUT_ATOM_UTIL::rk_get_info_for_hssi_powered_down_quads(info));
  // Makes sure that the entry exists, as at() throws for a missing key.
  ASSERT_EQ(info.count("Q0"), 1u);
  EXPECT_TRUE(quads->is_quad_block(info.at("Q0").quad_gid));
  EXPECT_TRUE(info.at("Q0").is_valid);
}

TEST(CutDeviceSections, AFileWithoutTheSectionsLoads) {
  std::string text = k_device;
  // Everything from "transceiver_quads" up to "die" is cut, which also takes "ostvar_types" out
  // because it stands between them. The cut ends right before the next key, so the commas still
  // fit. The order of these sections in k_device matters for this.
  const size_t from = text.find("\"transceiver_quads\"");
  const size_t to = text.find("\"die\"");
  text.erase(from, to - from);
  std::string error;
  platform::SCOPED_CURRENT_DEVICE device(read_device(text, &error));
  ASSERT_NE(device.get(), nullptr) << error;
  const DEV_DEVICE_SECTIONS& sections = device.get()->get_sections();
  EXPECT_EQ(sections.get_transceiver_quads(), nullptr);
  EXPECT_EQ(sections.get_io_rates(), nullptr);
  // A missing list of package variant types means that no variant is in use, not an error.
  EXPECT_FALSE(CUT_ATOM_UTIL::is_device_using_ostvar1());
  HDB_NAME_MGR mgr;
  mgr.set_cap_inst(mgr.create_namespace("top"));
  platform::HDB_SCOPED_CURRENT_NAME_MGR current(&mgr);
  std::unordered_map<std::string, _QUAD_DOWN_BOND_INFO_> quads;
  if (const auto e = platform::test::internal_error_of(
          [&] { CUT_ATOM_UTIL::rk_get_info_for_hssi_powered_down_quads(quads); })) {
    EXPECT_EQ(e->text(), "hier_info != NULL");
  }
}

}  // namespace

#include "tests/support/test_files.h"

namespace {

// The device-data fuzz seed with every new section is a good file of the shipped part it is read for.
TEST(CutDeviceSections, TheFuzzSeedWithTheSectionsReads) {
  std::string error;
  // The index supplies the data of the shipped parts, and the seed is read as the file of part
  // 5201 in it.
  const auto index = platform::dev_data_index(&error);
  ASSERT_NE(index, nullptr) << error;
  const std::string text =
      platform::test::read_all(platform::test::source_root() + "/tests/data/fuzz/device_data/device_sections.json");
  ASSERT_FALSE(text.empty());
  std::unique_ptr<DEV_DEVICE> device;
  ASSERT_TRUE(platform::dev_device_from_text(text, "device_sections.json", *index, 5201, &device, &error)) << error;
  const DEV_DEVICE_SECTIONS& sections = device->get_sections();
  EXPECT_NE(sections.get_transceiver_quads(), nullptr);
  // Starts at 0, so the 1250 below must have been written by find_rate.
  int mbps = 0;
  ASSERT_NE(sections.get_io_rates(), nullptr);
  EXPECT_TRUE(sections.get_io_rates()->find_rate(DEV_IO_STANDARD_LVDS, DEV_IO_RATES::VPAD, true, &mbps));
  EXPECT_EQ(mbps, 1250);
  EXPECT_EQ(sections.get_ostvar_types(), std::vector<std::string>{"k4200r"});
}

}  // namespace
