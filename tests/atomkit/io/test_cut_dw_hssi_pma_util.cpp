// The transceiver PMA utilities: the checked atom types, silicon revisions from the device data
// (also across compiles on other devices), neighbours and data rates on fixture clusters, power
// classes, speed grades, rail voltages through the rule engine's tables per family, the Pelgar power
// modes, and the power-mode, power-rail and rail-voltage parameters.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cut_dw_hssi_pma_util.h"
#include "cut_voltage_util.h"
#include "cut_pg_hssi_pma_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/config_rule_engine.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "tests/support/hierarchy_fixtures.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/internal_errors.h"

namespace {

using platform::test::internal_error_text;
using MATCH = CUT_DW_HSSI_PMA_UTIL::SILICON_REV_MATCH;

// The numbers are cast straight to the atom type, so the table pins raw enum values. 298 and 359
// sit right beside the accepted 297 and 358, so a check written as one range from 297 to 368 would
// fail here; 0 and 10222 lie outside that range on both sides.
TEST(CutDwHssiPmaUtil, CheckedAtomTypes) {
  const struct {
    int type;
    bool checked;
  } cases[] = {{297, true}, {368, true}, {363, true}, {358, true}, {361, true},
               {298, false}, {359, false}, {0, false}, {10222, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::is_in_check_atom_type(static_cast<CDB_ATOM_TYPE>(c.type)), c.checked) << c.type;
  }
}

// DV80 is device 961; DV10 (938) is a variant of it; PG80 (801) is in no pair of the table.
TEST(CutDwHssiPmaUtil, RevisionOfADevice) {
  const DEV_PART_MANAGER parts;
  EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::get_silicon_rev(static_cast<DEV_DEVICE_ENUM>(961)), 107);
  EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::get_silicon_rev(parts.get_device_by_name("DV10")), 107);
  EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::get_silicon_rev(parts.get_device_by_name("TX10")), 108);
  // A device without a pair gives -1 here, not an internal error. The Pelgar counterpart,
  // CUT_PG_HSSI_PMA_UTIL::get_silicon_rev, stops with an internal error instead, as
  // SiliconRevisionsPerGenerationAcrossCompiles shows, so callers can't treat the two alike.
  EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::get_silicon_rev(parts.get_device_by_name("PG80")), -1);
}

// match_silicon_rev tells four outcomes apart, and is_silicon_rev_match_device folds them into a
// bool: MATCH is true, MISMATCH is false, and the two unknown outcomes stop with an internal
// error. 107 with device 801 fails on the device, while 110 with device 961 fails on the revision.
TEST(CutDwHssiPmaUtil, RevisionMatchesDevice) {
  const struct {
    int revision, device;
    MATCH match;
    const char* error;  // the internal error of is_silicon_rev_match_device, or null
  } cases[] = {
      {107, 961, MATCH::MATCH, nullptr},
      {108, 961, MATCH::MISMATCH, nullptr},
      {115, 979, MATCH::MATCH, nullptr},
      {112, 961, MATCH::MISMATCH, nullptr},  // the device as given, not through its base device
      {107, 801, MATCH::UNKNOWN_DEVICE, "Legality Check: Not support this device=PG80 !"},
      {110, 961, MATCH::UNKNOWN_REVISION, "Legality Check: Not support this silicon revision=110 !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.revision) + " " + std::to_string(c.device));
    const auto device = static_cast<DEV_DEVICE_ENUM>(c.device);
    EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::match_silicon_rev(c.revision, device), c.match);
    // A null error means the bool form must return normally. A mismatch such as 108 on device 961
    // belongs here: both values are known, they just don't belong together, so the answer is false
    // without an error.
    if (c.error == nullptr) {
      EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::is_silicon_rev_match_device(c.revision, device), c.match == MATCH::MATCH);
    } else {
      EXPECT_EQ(internal_error_text([&] { CUT_DW_HSSI_PMA_UTIL::is_silicon_rev_match_device(c.revision, device); }),
                c.error);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Fixtures: a Dravon-generation family of parts over one small device with transceiver rails, atoms
// of each transceiver kind, and a transceiver-netlist object over clusters made by hand.

using namespace cut_io_test;
using VOLTAGES = std::vector<DEV_VOLTAGE_ENUM>;
// In the fixtures below these three stand for 1030, 1120 and 1180 mV. A rail parameter of 1180
// gives V37, for example, and the VCCET list of 1120 and 1030 gives V32 and then V30.
constexpr DEV_VOLTAGE_ENUM V30 = CUT_DW_RAIL_LOW;
constexpr DEV_VOLTAGE_ENUM V32 = CUT_DW_RAIL_MID;
constexpr DEV_VOLTAGE_ENUM V37 = CUT_DW_RAIL_HIGH;

// Parts by their temperature, transceiver speed grade, core speed and family variant.
std::string family_text(const char* family) {
  // Eight parts share the one device Q1, so a test changes temperature, grades or variant just by
  // choosing another part number. Q1-I0 has no hssi_speed on purpose of the grade tables: it is
  // the row where the transceiver grade can't be found. Q1-GT differs from Q1-I2 in its variant
  // and hssi_speed alone.
  return std::string(R"({"format": "korvan-device-family", "version": 1, "family": ")") + family +
         R"(", "typical_part": "Q1-I2",
"devices": [{"name": "Q1", "number": 9201, "file": "q1.device.json"}],
"parts": [
  {"name": "Q1-I2", "number": 9201, "device": "Q1", "speed": "S2", "temperature": "INDUSTRIAL", "variant": "LX", "hssi_speed": 2},
  {"name": "Q1-E5", "number": 9202, "device": "Q1", "speed": "S1", "temperature": "EXTENDED", "variant": "LX", "hssi_speed": 5},
  {"name": "Q1-M4", "number": 9203, "device": "Q1", "speed": "S3", "temperature": "MILITARY", "variant": "LX", "hssi_speed": 4},
  {"name": "Q1-M1", "number": 9204, "device": "Q1", "speed": "S1", "temperature": "MILITARY", "variant": "LX", "hssi_speed": 1},
  {"name": "Q1-C1", "number": 9205, "device": "Q1", "speed": "S1", "temperature": "COMMERCIAL", "variant": "LX", "hssi_speed": 1},
  {"name": "Q1-I0", "number": 9206, "device": "Q1", "speed": "S1L", "temperature": "INDUSTRIAL", "variant": "LX"},
  {"name": "Q1-H3", "number": 9207, "device": "Q1", "speed": "S5", "temperature": "EXTENDED_HIGH", "variant": "LX", "hssi_speed": 3},
  {"name": "Q1-GT", "number": 9208, "device": "Q1", "speed": "S2", "temperature": "INDUSTRIAL", "variant": "GT", "hssi_speed": 1}
]})";
}

// VCCER offers the three rail voltages (the Pelgar one only the upper two); VCCEHT has four.
std::string device_text(const char* family, const char* vccer = "[1030, 1120, 1180], \"default_mv\": 1030") {
  // The vccer text is pasted in right after "voltages_mv": and before the closing brace of the
  // supply, so it must start with the list and may carry more keys, such as default_mv or regions.
  // VCCET is listed from high to low, which lets a test see whether a result keeps the device's
  // order or sorts it.
  return std::string(R"({"format": "korvan-device", "version": 1, "family": ")") + family + R"(", "device": "Q1",
"banks": ["1A"], "pads": [{"bank": 0, "block": 0}],
"power_regions": ["CORE", "PERIPHERY"],
"supplies": [
  {"supply": "VCCET", "region": "PERIPHERY", "voltages_mv": [1120, 1030], "default_mv": 1030},
  {"supply": "VCCER", "region": "PERIPHERY", "voltages_mv": )" + vccer + R"(},
  {"supply": "VCCEHT", "region": "PERIPHERY", "voltages_mv": [900, 950, 1000, 1800]}
],
"die": {"width": 2, "height": 2, "blocks": [["IO_PAD", 0, 0, 0]]}})";
}

// A compile on a fixture part: the fixture family is the device data for the scope (the part
// queries read it) and the part's device is current.
class FIXTURE_COMPILE {
 public:
  // The steps depend on each other: the family text is added and the index finished, then the
  // device is read against that index, and only then are both made current. The checks are EXPECT
  // and not ASSERT because a fatal gtest assertion returns from the function, which a constructor
  // doesn't allow.
  explicit FIXTURE_COMPILE(int part, const char* family = "DRAVON", const char* vccer = nullptr) {
    auto index = std::make_shared<platform::DEV_DATA_INDEX>();
    std::string error;
    EXPECT_TRUE(index->add_family_text(family_text(family), "q.family.json", "/data", &error) && index->finish(&error))
        << error;
    std::unique_ptr<DEV_DEVICE> device;
    // A null vccer selects the overload without that argument, so device_text supplies its own
    // default. Passing the null on would append a null pointer to a std::string, which is
    // undefined behaviour.
    EXPECT_TRUE(platform::dev_device_from_text(vccer ? device_text(family, vccer) : device_text(family), "q1.device.json",
                                               *index, part, &device, &error))
        << error;
    m_index = std::make_unique<platform::SCOPED_DEVICE_DATA_INDEX>(index);
    m_device = std::make_unique<platform::SCOPED_CURRENT_DEVICE>(std::move(device));
  }
  DEV_DEVICE* get() const { return m_device->get(); }

 private:
  // Members are destroyed in reverse order, so the current device is withdrawn first and the index
  // it was read from last. Swapping these two declarations would turn that round.
  std::unique_ptr<platform::SCOPED_DEVICE_DATA_INDEX> m_index;
  std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> m_device;
};

// An atom of a transceiver kind sitting on an element, with an input 1 and an output 2.
CDB_ATOM_NODE* xcvr(IO_CELLS& c, CDB_ATOM_BASIC_TYPE kind, const char* element, const std::string& name,
                    std::initializer_list<CDB_ATOM_KIND> kinds = {}) {
  // The primitive's name is built from all the traits that set it apart: basic type, element and
  // atom kinds. The receive buffer in CHANNELS carries CDB_KIND_XCVR_RX_PMA and a buffer like
  // lone_rx carries no kind, so the suffix gives them different primitives though type and element
  // agree. A trait added to this helper has to go into the name as well.
  platform::WYS_DYNAMIC_PRIMITIVE p;
  p.name = "pma_test_" + std::to_string(kind) + "_" + element;
  for (CDB_ATOM_KIND k : kinds) p.name += "_" + std::to_string(static_cast<int>(k));
  p.element = element;
  p.basic_type = kind;
  p.kinds = platform::detail::cdb_kind_set(kinds);
  const CDB_ATOM_TYPE type = platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  return c.b().netlist().create_dynamic(type, name, {{iport(1), 0}}, {{oport(2), 0}});
}

// Clusters made by hand: an atom's cluster of a kind is the first of the kind that holds it.
class FIXED_HSSI_NETLIST : public CUT_HSSI_NETLIST_UTIL {
 public:
  // The netlist is borrowed and has to outlive this object; the clusters made by add are owned
  // here.
  explicit FIXED_HSSI_NETLIST(CDB_ATOM_NETLIST* netlist) : m_netlist(netlist) {}
  CUT_HSSI_CLUSTER* add(HINF_CLUSTER_TYPE_ENUM kind, std::initializer_list<CDB_ATOM_NODE*> atoms) {
    // Each cluster is allocated by itself, so the raw pointers given out by add, get_clusters and
    // get_cluster stay valid when the vector grows.
    m_clusters.push_back(std::make_unique<CUT_HSSI_CLUSTER>(kind));
    for (CDB_ATOM_NODE* atom : atoms) m_clusters.back()->add_child(atom);
    return m_clusters.back().get();
  }
  std::vector<CUT_HSSI_CLUSTER*> get_clusters() const override {
    std::vector<CUT_HSSI_CLUSTER*> out;
    for (const auto& c : m_clusters) out.push_back(c.get());
    return out;
  }
  // Both the kind and the membership must fit, and the earliest cluster added wins. That matters
  // when an atom sits in two clusters: some tests add a second receive channel holding the same
  // ibuf, and a lookup by ibuf still gives the first channel, while a lookup by the new buffer
  // gives the second. An atom in no cluster of the kind gives null.
  CUT_HSSI_CLUSTER* get_cluster(HINF_CLUSTER_TYPE_ENUM kind, CDB_ATOM_NODE* atom) const override {
    for (const auto& c : m_clusters) {
      const auto& atoms = c->get_atoms();
      if (c->get_type() == kind && std::find(atoms.begin(), atoms.end(), atom) != atoms.end()) return c.get();
    }
    return nullptr;
  }
  CDB_ATOM_NETLIST* get_netlist() const override { return m_netlist; }

 private:
  CDB_ATOM_NETLIST* m_netlist;
  std::vector<std::unique_ptr<CUT_HSSI_CLUSTER>> m_clusters;
};

// The rate is taken as text so that limits such as 11300.01 reach BIG_TIME as written, without
// passing through a double here.
BIG_TIME mbps(const char* text) { return BIG_TIME(std::string(text) + " Mbps"); }

// A receive channel (pad -> IO input buffer, receive buffer, receive PMA, CDR PLL) and a transmit
// channel (transmit buffer, clock generation block, IO output buffer -> pad).
struct CHANNELS {
  // The order of the members is part of the setup, since they are initialised from top to bottom:
  // c must exist before hssi takes its netlist, and before the atoms are created in it. The
  // constructor body then wires and groups what is already there.
  IO_CELLS c;
  FIXED_HSSI_NETLIST hssi{&c.b().netlist()};
  CDB_ATOM_NODE* rx_pad = c.pad("rx_pin");
  CDB_ATOM_NODE* ibuf = c.ibuf("rx_ibuf");
  CDB_ATOM_NODE* rx = xcvr(c, CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, "HSSI_PMA_RX_BUF", "rx_buf", {CDB_KIND_XCVR_RX_PMA});
  // This atom and cgb share the generic basic type, so the type alone can't tell them apart; they
  // differ in their element and name.
  CDB_ATOM_NODE* rx_pma = xcvr(c, CDB_ATOM_BASIC_GENERIC, "RX_PMA", "rx_pma");
  CDB_ATOM_NODE* cdr = xcvr(c, CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM, "HSSI_PMA_CDR_PLL", "cdr");
  CDB_ATOM_NODE* tx = xcvr(c, CDB_ATOM_HSSI_PMA_TX_BUF_ENUM, "HSSI_PMA_TX_BUF", "tx_buf");
  CDB_ATOM_NODE* cgb = xcvr(c, CDB_ATOM_BASIC_GENERIC, "HSSI_PMA_TX_CGB", "cgb");
  CDB_ATOM_NODE* obuf = c.obuf("tx_obuf");
  CDB_ATOM_NODE* tx_pad = c.pad("tx_pin");
  CGA_INTERFACE* cga = cga_current_interface();

  // Without the receive PMA the atom still exists in the netlist but is left out of the channel's
  // cluster. The DataRates test uses this to show that the receive buffer's rate then comes out as
  // 0, although the CDR PLL has its frequency.
  explicit CHANNELS(bool with_rx_pma = true) {
    // Only the IO buffers are wired to pads. The transceiver atoms have no connection to a pad and
    // are tied to one through the cluster they share with ibuf or obuf.
    c.pad_to_ibuf(rx_pad, ibuf);
    c.obuf_to_pad(obuf, tx_pad);
    if (with_rx_pma) {
      hssi.add(HINF_CLUSTER_TYPE_RX_CHANNEL, {ibuf, rx, rx_pma, cdr});
    } else {
      hssi.add(HINF_CLUSTER_TYPE_RX_CHANNEL, {ibuf, rx, cdr});
    }
    hssi.add(HINF_CLUSTER_TYPE_TX_CHANNEL, {tx, cgb, obuf});
    // The receive rate is stored as a PLL frequency and the transmit rate as a data rate on cgb.
    // 5156.25 MHz reads back as 10312.5 Mbps, because the utility doubles the frequency.
    cga->set_time_data(cdr, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, BIG_TIME("5156.25 MHz"));
    cga->set_time_data(cgb, CGA_TIME_PM_CGB_DATARATE, mbps("12000"));
  }
  // The utility reports twice the CDR PLL's frequency, so the wanted rate is halved first and its
  // number reused as MHz: "12000" is stored as 6000 MHz and read back as 12000 Mbps.
  void set_rx_rate(const char* rate_mbps) {
    BIG_TIME half = mbps(rate_mbps) / 2;
    cga->set_time_data(cdr, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, BIG_TIME(half.get_value(), BIG_TIME::UNIT_MHZ));
  }
};

// A registered rule engine for one test: every buffer gets the listed power modes and GT flag.
struct SCOPED_RULES : CONFIG_RULE_ENGINE {
  std::shared_ptr<const CONFIG_RULES> rules;
  std::vector<std::string> asked;  // rule sets asked for
  SCOPED_RULES(std::vector<std::string> modes, std::vector<std::string> gt = {}) {
    // The row holds only legal values and no conditions, and the receive and transmit blocks share
    // it, so the answer doesn't depend on rate, link or protocol. Without a gt list the GT key is
    // absent from the row altogether, which is different from answering "FALSE".
    CONFIG_RULE row;
    row.legal.push_back({"power_mode", std::move(modes)});
    if (!gt.empty()) row.legal.push_back({"xcdr_deser.xcdr.requires_gt_capable_channel", std::move(gt)});
    rules = platform::config_rules_from_rows({{"pm_rx_path", {row}}, {"pm_tx_path", {row}}});
    // Registration comes last, after rules is filled, so that load_rules can't hand out an empty
    // pointer.
    config_rule_engine_set(this);
  }
  ~SCOPED_RULES() override { config_rule_engine_set(nullptr); }
  // The device is ignored and the name of the rule set is recorded. Tests read asked to learn
  // whether the utility went to the rules at all, which the returned rails alone wouldn't show.
  std::shared_ptr<const CONFIG_RULES> load_rules(DEV_DEVICE_ENUM, const std::string& rule_set) override {
    asked.push_back(rule_set);
    return rules;
  }
};

class CutDwHssiPmaUtilTest : public testing::Test {
 protected:
  // The record of pads that already got the default-voltage message is reset through a static
  // call, so it isn't tied to one utility object. Without the reset, a message given in an earlier
  // test could silence the one a later test counts.
  void SetUp() override { CUT_VOLTAGE_UTIL::reset_default_voltage_messages(); }
  // Dravon is the atom data family for the whole test. Tests on Pelgar atom data put a second
  // CGA_SCOPED_FAMILY on top of this one.
  platform::CGA_SCOPED_FAMILY m_family{DEV_FAMILY_DRAVON};
};

// The lookups start from different atoms of a channel and must end at the same neighbours. From
// cdr, for example, the cluster leads to rx and ibuf, and the wiring of ibuf leads to rx_pad.
TEST_F(CutDwHssiPmaUtilTest, NeighboursOfTransceiverAtoms) {
  CHANNELS ch;
  CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
  EXPECT_EQ(pma.get_hssi_buf_atom(ch.cdr), ch.rx);
  EXPECT_EQ(pma.get_hssi_buf_atom(ch.cgb), ch.tx);
  EXPECT_EQ(pma.get_pad_atom(ch.cdr), ch.rx_pad);
  EXPECT_EQ(pma.get_pad_atom(ch.cgb), ch.tx_pad);
  EXPECT_EQ(pma.get_io_buffer_from_hssi_buffer(ch.rx), ch.ibuf);
  EXPECT_EQ(pma.get_io_buffer_from_hssi_buffer(ch.tx), ch.obuf);
  EXPECT_EQ(pma.get_pin_from_hssi_buffer(ch.rx), ch.rx_pad);
  EXPECT_EQ(pma.get_pin_from_hssi_buffer(ch.tx), ch.tx_pad);
  EXPECT_EQ(pma.get_cgb_from_tx_buffer(ch.tx), ch.cgb);
  // An atom in no cluster has no neighbours.
  CDB_ATOM_NODE* lone = xcvr(ch.c, CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, "HSSI_PMA_RX_BUF", "lone_rx");
  // The PIPE kind is one of those get_io_buffer_from_hssi_buffer accepts, as the condition text
  // further down lists. It therefore gets null for having no cluster, while a kind outside the
  // list, such as the CDR PLL, stops with an internal error.
  CDB_ATOM_NODE* pipe = xcvr(ch.c, CDB_ATOM_HSSI_PIPE_GEN1_2_ENUM, "HSSI_PMA_RX_BUF", "pipe");
  EXPECT_EQ(pma.get_pad_atom(lone), nullptr);
  EXPECT_EQ(pma.get_hssi_buf_atom(lone), nullptr);
  EXPECT_EQ(pma.get_pin_from_hssi_buffer(lone), nullptr);
  EXPECT_EQ(pma.get_io_buffer_from_hssi_buffer(pipe), nullptr);
  EXPECT_EQ(pma.get_pin_from_io_buffer(ch.ibuf), ch.rx_pad);
  EXPECT_EQ(pma.get_pin_from_io_buffer(ch.obuf), ch.tx_pad);

  // A utility may be built without a netlist object, but its lookups then differ. The IO buffer
  // and clock block lookups answer null, whereas get_pad_atom and get_hssi_buf_atom need the
  // object and stop on their own condition.
  CUT_DW_HSSI_PMA_UTIL without(nullptr);
  EXPECT_EQ(without.get_io_buffer_from_hssi_buffer(ch.rx), nullptr);
  EXPECT_EQ(without.get_cgb_from_tx_buffer(ch.tx), nullptr);
  // The expected texts are the failed conditions word for word, down to the missing space before
  // one of the || signs. Rewriting or even reformatting such a condition in the utility changes
  // its message and fails this table.
  const struct {
    std::function<void()> call;
    const char* error;
  } faults[] = {
      {[&] { without.get_pad_atom(ch.rx); }, "m_netlist_util != NULL"},
      {[&] { without.get_hssi_buf_atom(ch.rx); }, "m_netlist_util != NULL"},
      {[&] { pma.get_io_buffer_from_hssi_buffer(nullptr); }, "atom != NULL"},
      {[&] { pma.get_io_buffer_from_hssi_buffer(ch.cdr); },
       "(basic_type == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM) || (basic_type == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM)|| (basic_type == "
       "CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM) || (basic_type == CDB_ATOM_HSSI_OV_PMA_TX_BUF_ENUM) || (basic_type == "
       "CDB_ATOM_HSSI_REFCLK_DIVIDER_ENUM) || (basic_type == CDB_ATOM_HSSI_PIPE_GEN1_2_ENUM) || (basic_type == "
       "CDB_ATOM_HSSI_OV2_PMA_RX_BUF_ENUM) || (basic_type == CDB_ATOM_HSSI_OV2_PMA_TX_BUF_ENUM)"},
      {[&] { pma.get_pin_from_io_buffer(ch.rx); }, "atom->is_io_ibuf() || atom->is_io_obuf()"},
      {[&] { pma.get_cgb_from_tx_buffer(ch.rx); }, "(basic_type == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM)"},
  };
  for (const auto& f : faults) EXPECT_EQ(internal_error_of(f.call), f.error);
}

// The rate is read from a different atom for each kind: the receive buffer's from the channel's
// CDR PLL, the transmit buffer's from cgb, and a PLL's or master block's from the atom itself.
// fpll and mcgb are in no cluster and still have a rate.
TEST_F(CutDwHssiPmaUtilTest, DataRates) {
  CHANNELS ch;
  CHANNELS no_pma(false);
  CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
  CUT_DW_HSSI_PMA_UTIL pma_no_pma(&no_pma.hssi);
  CDB_ATOM_NODE* fpll = xcvr(ch.c, CDB_ATOM_CMU_FPLL_ENUM, "HSSI_PMA_LC_PLL", "fpll");
  CDB_ATOM_NODE* mcgb = xcvr(ch.c, CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM, "HSSI_PMA_TX_CGB", "mcgb");
  // 6.4453125 Gbps is 6445.3125 Mbps. It has more than two decimals, so the check below sees it
  // come back as 6445.31.
  ch.cga->set_time_data(fpll, CGA_TIME_CMU_FPLL_DATARATE, BIG_TIME("6.4453125 Gbps"));
  ch.cga->set_time_data(mcgb, CGA_TIME_PM_CGB_MASTER_DATARATE, mbps("9830.4"));
  EXPECT_EQ(pma.get_data_rate_from_hssi_buffer(ch.rx), mbps("10312.5"));  // twice the CDR PLL's frequency
  EXPECT_EQ(pma_no_pma.get_data_rate_from_hssi_buffer(no_pma.rx), mbps("0"));
  EXPECT_EQ(pma.get_data_rate_from_hssi_buffer(ch.tx), mbps("12000"));
  EXPECT_EQ(pma.get_data_rate_from_hssi_pll(ch.cdr), mbps("10312.5"));
  EXPECT_EQ(pma.get_data_rate_from_hssi_pll(fpll), mbps("6445.31"));   // rounded to two decimals
  EXPECT_EQ(pma.get_data_rate_from_hssi_mcgb(mcgb), mbps("9830.4"));
  // The zero-rate flag on the transmit buffer overrides the clock block: cgb still holds 12000
  // Mbps, yet the buffer's rate is 0.
  ch.cga->set_bool_data(ch.tx, CGA_BOOL_TX_PMA_BUFFER_ZERO_RATE, true);
  EXPECT_EQ(pma.get_data_rate_from_hssi_buffer(ch.tx), mbps("0"));

  // No frequency is set on this PLL. It serves the missing-attribute table further down, where
  // asking for its rate gives a message and 0.
  CDB_ATOM_NODE* bare_pll = xcvr(ch.c, CDB_ATOM_HSSI_PMA_LC_PLL_ENUM, "HSSI_PMA_LC_PLL", "bare_pll");
  const struct {
    std::function<void()> call;
    const char* error;
  } faults[] = {
      {[&] { pma.get_data_rate_from_hssi_buffer(nullptr); }, "atom != NULL"},
      {[&] { pma.get_data_rate_from_hssi_buffer(ch.cdr); },
       "(basic_type == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM) || (basic_type == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM)"},
      {[&] { pma.get_data_rate_from_hssi_pll(ch.rx); },
       "(basic_type == CDB_ATOM_PLL_ENUM) || (basic_type == CDB_ATOM_CMU_FPLL_ENUM) || (basic_type == "
       "CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM) || (basic_type == CDB_ATOM_HSSI_PMA_LC_PLL_ENUM)"},
      {[&] { pma.get_data_rate_from_hssi_mcgb(ch.rx); }, "basic_type == CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM"},
  };
  for (const auto& f : faults) EXPECT_EQ(internal_error_of(f.call), f.error);
  // A rate a netlist file leaves out: reported on the atom that lacks it, the rate is 0.
  ch.cga->set_bool_data(ch.tx, CGA_BOOL_TX_PMA_BUFFER_ZERO_RATE, false);
  ch.cga->clear_time_data(ch.cgb, CGA_TIME_PM_CGB_DATARATE);
  CDB_ATOM_NODE* bare_mcgb = xcvr(ch.c, CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM, "HSSI_PMA_TX_CGB", "bare");
  CDB_ATOM_NODE* bare_fpll = xcvr(ch.c, CDB_ATOM_CMU_FPLL_ENUM, "HSSI_PMA_LC_PLL", "bare_fpll");
  // The message names the atom that lacks the attribute, which needn't be the atom asked about. In
  // the last row the question is about tx, but the rate lives on the clock block, so "cgb" is
  // reported.
  const struct {
    std::function<BIG_TIME()> call;
    const char* atom;
    const char* attribute;
  } missing[] = {
      {[&] { return pma.get_data_rate_from_hssi_pll(bare_pll); }, "bare_pll",
       "CGA_TIME_OUTPUT_CLOCK_FREQUENCY"},
      {[&] { return pma.get_data_rate_from_hssi_mcgb(bare_mcgb); }, "bare",
       "CGA_TIME_PM_CGB_MASTER_DATARATE"},
      {[&] { return pma.get_data_rate_from_hssi_pll(bare_fpll); }, "bare_fpll", "CGA_TIME_CMU_FPLL_DATARATE"},
      {[&] { return pma.get_data_rate_from_hssi_buffer(ch.tx); }, "cgb", "CGA_TIME_PM_CGB_DATARATE"},
  };
  for (const auto& m : missing) {
    SCOPED_TRACE(m.attribute);
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(m.call(), mbps("0"));
    // This is an ASSERT because the checks after it read the first line, which must exist.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find(std::string("Atom \"") + m.atom + "\""), std::string::npos)
        << capture.lines()[0];
    EXPECT_NE(capture.lines()[0].find(std::string("it holds no ") + m.attribute +
                                      "; its data rate is taken as 0 Mbps"),
              std::string::npos)
        << capture.lines()[0];
  }
}

// Power classes at the limits, with the default limits and with the switches.
TEST_F(CutDwHssiPmaUtilTest, PowerClassesOfDataRates) {
  CHANNELS ch;
  CDB_ATOM_NODE* mcgb = xcvr(ch.c, CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM, "HSSI_PMA_TX_CGB", "mcgb");
  // Both limits belong to the lower class: 11300 is still low power and 11300.01 is medium, 17400
  // is still medium and 17400.01 is high performance.
  const struct {
    const char* rate;
    CUT_DW_VCCET_VCCER_ENUM power_class;
  } cases[] = {
      {"0", CUT_DW_VCCET_VCCER_LOW_POWER},       {"11300", CUT_DW_VCCET_VCCER_LOW_POWER},
      {"11300.01", CUT_DW_VCCET_VCCER_MID_POWER}, {"17400", CUT_DW_VCCET_VCCER_MID_POWER},
      {"17400.01", CUT_DW_VCCET_VCCER_HIGH_PERF},
  };
  CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
  for (const auto& c : cases) {
    ch.cga->set_time_data(mcgb, CGA_TIME_PM_CGB_MASTER_DATARATE, mbps(c.rate));
    EXPECT_EQ(pma.allow_low_power_vccer_vccet_for_hssi_atom(mcgb), c.power_class) << c.rate;
  }
  // The limits are read from the switches when a utility is constructed. The overrides are set
  // just before tuned is made and cleared straight after, and tuned keeps 5000 and 6000 for the
  // rest of the test.
  platform::cfg_set_override("max_data_rate_for_dw_low_power", "5000");
  platform::cfg_set_override("max_data_rate_for_dw_medium_power", "6000");
  CUT_DW_HSSI_PMA_UTIL tuned(&ch.hssi);
  platform::cfg_clear_override("max_data_rate_for_dw_low_power");
  platform::cfg_clear_override("max_data_rate_for_dw_medium_power");
  // 5500 Mbps lies between the two tuned limits and so is medium; under the default limits it
  // would be low power, being below 11300.
  ch.cga->set_time_data(mcgb, CGA_TIME_PM_CGB_MASTER_DATARATE, mbps("5500"));
  EXPECT_EQ(tuned.allow_low_power_vccer_vccet_for_hssi_atom(mcgb), CUT_DW_VCCET_VCCER_MID_POWER);
  // 6000.02 is stored as 3000.01 MHz and doubled back to a rate just above the tuned limit of
  // 6000. The buffer and its CDR PLL land in the same class because they share that frequency.
  ch.set_rx_rate("6000.02");
  EXPECT_EQ(tuned.allow_low_power_vccer_vccet_for_hssi_atom(ch.rx), CUT_DW_VCCET_VCCER_HIGH_PERF);
  EXPECT_EQ(tuned.allow_low_power_vccer_vccet_for_hssi_atom(ch.cdr), CUT_DW_VCCET_VCCER_HIGH_PERF);
  // The switches are already cleared at this point, so a copy that read them afresh would report
  // the default limits. It has to take the limits over from the object it copies.
  CUT_DW_HSSI_PMA_UTIL copy(tuned);
  EXPECT_EQ(copy.get_max_low_power_data_rate(), mbps("5000"));
  EXPECT_EQ(copy.get_max_medium_power_data_rate(), mbps("6000"));
  EXPECT_EQ(internal_error_of([&] { pma.allow_low_power_vccer_vccet_for_hssi_atom(ch.ibuf); }),
            "Unsupported HSSI atom type");
}

// Speed grades by part: temperature group and transceiver grade for PMA atoms, marketing speed for
// PCS atoms; every value or internal error of the tables.
TEST_F(CutDwHssiPmaUtilTest, SpeedGradesPerPart) {
  // The two grades come from separate tables. Parts 9201 and 9208 have the same temperature and
  // core speed but transceiver grades 2 and 1, so the PMA value changes from 3 to 1 while the PCS
  // value stays 3. One table can fail where the other succeeds: 9206 has no transceiver grade but
  // a known core speed, and 9207 is the reverse.
  const struct {
    int part;
    int pm_value;  // -1: the internal error below
    const char* pm_error;
    int pcs_value;
    const char* pcs_error;
  } cases[] = {
      {9201, 3, nullptr, 3, nullptr},  // industrial, grade 2, speed 2
      {9202, 10, nullptr, 0, nullptr},  // extended, grade 5, speed 1
      {9203, 8, nullptr, 5, nullptr},   // military, grade 4, speed 3
      {9204, -1, "Unknown hssi speed grade for military temperature", -1,
       "Unknown Marketing core speed grade for military temperature"},
      {9205, -1, "Unknown temperature_enum", -1, "Unknown Marketing Core Speed Enum"},
      {9206, -1, "Unknown hssi speed grade for industrial temperature", 1, nullptr},  // speed 1L
      {9207, 4, nullptr, -1, "Unknown Marketing core speed grade for extended temperature"},  // speed 5 off its devices
      {9208, 1, nullptr, 3, nullptr},
  };
  IO_CELLS c;
  CDB_ATOM_NODE* buffer = xcvr(c, CDB_ATOM_HSSI_PMA_TX_BUF_ENUM, "HSSI_PMA_TX_BUF", "tx");
  CDB_ATOM_NODE* pll = xcvr(c, CDB_ATOM_HSSI_PMA_LC_PLL_ENUM, "HSSI_PMA_LC_PLL", "lc");
  CDB_ATOM_NODE* pcs = xcvr(c, CDB_ATOM_HSSI_PCS_184_ENUM, "HSSI_PMA_TX_BUF", "pcs");
  CDB_ATOM_NODE* other = c.lut("lut");
  CGA_INTERFACE* cga = cga_current_interface();
  for (const auto& row : cases) {
    SCOPED_TRACE(row.part);
    FIXTURE_COMPILE current(row.part);
    // Speed grades need only the atom and the current part, so no netlist object is given.
    CUT_DW_HSSI_PMA_UTIL pma(nullptr);
    // The atoms are shared by all rows. Clearing the grades first makes sure a value read below
    // was written for this part and is not left over from the row before.
    cga->clear_enum_data(buffer, CGA_ENUM_PM_SPEED_GRADE);
    cga->clear_enum_data(pcs, CGA_ENUM_PCS_CORE_SPEED_GRADE);
    if (row.pm_error == nullptr) {
      EXPECT_TRUE(pma.set_speed_grade_param_of_hssi_atom(buffer));
      EXPECT_TRUE(pma.set_speed_grade_param_of_hssi_atom(pll));
      int value = -1;
      EXPECT_TRUE(cga->get_enum_data(buffer, CGA_ENUM_PM_SPEED_GRADE, &value));
      EXPECT_EQ(value, row.pm_value);
      EXPECT_TRUE(cga->get_enum_data(pll, CGA_ENUM_PM_SPEED_GRADE, &value));
      EXPECT_EQ(value, row.pm_value);
    } else {
      EXPECT_EQ(internal_error_of([&] { pma.set_speed_grade_param_of_hssi_atom(buffer); }), row.pm_error);
    }
    if (row.pcs_error == nullptr) {
      EXPECT_TRUE(pma.set_speed_grade_param_of_hssi_atom(pcs));
      int value = -1;
      EXPECT_TRUE(cga->get_enum_data(pcs, CGA_ENUM_PCS_CORE_SPEED_GRADE, &value));
      EXPECT_EQ(value, row.pcs_value);
    } else {
      EXPECT_EQ(internal_error_of([&] { pma.set_speed_grade_param_of_hssi_atom(pcs); }), row.pcs_error);
    }
    // True here doesn't mean that something was written: an atom kind without a speed grade is
    // accepted and left without the parameter.
    EXPECT_TRUE(pma.set_speed_grade_param_of_hssi_atom(other));
    EXPECT_FALSE(cga->has_enum_data(other, CGA_ENUM_PM_SPEED_GRADE));
  }
  // With the allow-GT switch every part takes grade 2 and core grade 0.
  platform::cfg_set_override("cut_dw_hssi_allow_gt_on_any_part", "on");
  CUT_DW_HSSI_PMA_UTIL gt(nullptr);
  platform::cfg_clear_override("cut_dw_hssi_allow_gt_on_any_part");
  // Part 9205 is the commercial one that fails both tables above. Getting 2 and 0 for it shows
  // that the switch bypasses the part's temperature and grades.
  FIXTURE_COMPILE current(9205);
  EXPECT_TRUE(gt.set_speed_grade_param_of_hssi_atom(buffer));
  EXPECT_TRUE(gt.set_speed_grade_param_of_hssi_atom(pcs));
  int value = -1;
  EXPECT_TRUE(cga->get_enum_data(buffer, CGA_ENUM_PM_SPEED_GRADE, &value));
  EXPECT_EQ(value, 2);
  EXPECT_TRUE(cga->get_enum_data(pcs, CGA_ENUM_PCS_CORE_SPEED_GRADE, &value));
  EXPECT_EQ(value, 0);
  // Without a current device nothing is written.
  platform::SCOPED_CURRENT_DEVICE none;
  cga->clear_enum_data(buffer, CGA_ENUM_PM_SPEED_GRADE);
  EXPECT_TRUE(gt.set_speed_grade_param_of_hssi_atom(buffer));
  EXPECT_FALSE(cga->has_enum_data(buffer, CGA_ENUM_PM_SPEED_GRADE));
}

// The master clock generation block: legal rails by power class without an assignment.
TEST_F(CutDwHssiPmaUtilTest, MasterClockBlockRails) {
  FIXTURE_COMPILE current(9201);
  CHANNELS ch;
  CDB_ATOM_NODE* mcgb = xcvr(ch.c, CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM, "HSSI_PMA_TX_CGB", "mcgb");
  CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
  // The power class sets the lowest rail and the higher ones stay legal. Low power at 11300 Mbps
  // allows all three, medium power drops V30, and high performance leaves only V37.
  const struct {
    const char* rate;
    VOLTAGES legal;
  } cases[] = {{"11300", {V30, V32, V37}}, {"12000", {V32, V37}}, {"17400.01", {V37}}};
  for (const auto& c : cases) {
    ch.cga->set_time_data(mcgb, CGA_TIME_PM_CGB_MASTER_DATARATE, mbps(c.rate));
    // The list starts with three wrong entries to show that the Dravon utility replaces what it
    // holds. The Pelgar utility doesn't clear it first, so the two must not be swapped under a
    // caller that reuses a list.
    VOLTAGES list = {V37, V37, V37};
    BIG_TIME rate;
    DEV_VOLTAGE_ENUM required = DEV_VOLTAGE_INVALID;
    EXPECT_TRUE(pma.get_power_supply_voltage_for_hssi_atom(mcgb, CUT_DW_SUPPLY_VCCER, list, &rate, &required)) << c.rate;
    EXPECT_EQ(list, c.legal) << c.rate;
    EXPECT_EQ(rate, mbps(c.rate));
    EXPECT_EQ(required, DEV_VOLTAGE_INVALID);
  }
  VOLTAGES list;
  // The master block refuses VCCEH as unsupported, while the same supply on a receive buffer is
  // accepted and changes nothing.
  EXPECT_EQ(internal_error_of([&] { pma.get_power_supply_voltage_for_hssi_atom(mcgb, CUT_DW_SUPPLY_VCCEH, list, nullptr, nullptr); }),
            "Unsupported power type");
}

// The lowest receive rail is VCCER's default in its region: the core and periphery regions must
// agree; a region without VCCER does not count, and regions that disagree are a user error.
TEST_F(CutDwHssiPmaUtilTest, TheReceiveRailIsTheRegionsDefault) {
  // The vccer texts extend the device's supply entry. The first has no entry for the core region,
  // so that region has no default; the second adds the same 1030 mV for the core; the third sets
  // the core to 1120 mV against 1030 mV in the periphery.
  const struct {
    const char* what;
    const char* vccer;
    DEV_VOLTAGE_ENUM core, periphery;
    bool answer;
    VOLTAGES legal;
  } cases[] = {
      {"periphery only", "[1030, 1120, 1180], \"default_mv\": 1030", DEV_VOLTAGE_INVALID, V30, true, {V30, V32, V37}},
      {"both regions agree", "[1030, 1120, 1180], \"default_mv\": 1030, \"regions\": [{\"region\": \"CORE\", \"default_mv\": 1030}]",
       V30, V30, true, {V30, V32, V37}},
      {"the regions disagree", "[1030, 1120, 1180], \"default_mv\": 1030, \"regions\": [{\"region\": \"CORE\", \"default_mv\": 1120}]",
       V32, V30, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FIXTURE_COMPILE current(9201, "DRAVON", c.vccer);
    CHANNELS ch;
    CDB_ATOM_NODE* mcgb = xcvr(ch.c, CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM, "HSSI_PMA_TX_CGB", "mcgb");
    // 11300 Mbps is in the low power class, where V30 is still legal, so the list starts from the
    // lowest rail that the region defaults decide.
    ch.cga->set_time_data(mcgb, CGA_TIME_PM_CGB_MASTER_DATARATE, mbps("11300"));
    CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
    EXPECT_EQ(pma.get_default_voltage_for_current_part(CUT_DW_SUPPLY_VCCER, DEV_POWER_REGION_CORE), c.core);
    EXPECT_EQ(pma.get_default_voltage_for_current_part(CUT_DW_SUPPLY_VCCER, DEV_POWER_REGION_PERIPHERY), c.periphery);
    platform::MSG_CAPTURE capture;
    VOLTAGES list = {V37};
    // The rate and the required voltage may both be null when the caller doesn't want them. When
    // the regions disagree the answer is false, and the list is emptied of the V37 put in above.
    EXPECT_EQ(pma.get_power_supply_voltage_for_hssi_atom(mcgb, CUT_DW_SUPPLY_VCCER, list, nullptr, nullptr), c.answer);
    EXPECT_EQ(list, c.legal);
    if (c.answer) {
      EXPECT_TRUE(capture.lines().empty());
    } else {
      ASSERT_EQ(capture.lines().size(), 1u);
      EXPECT_NE(capture.lines()[0].find("Atom \"mcgb\""), std::string::npos) << capture.lines()[0];
      EXPECT_NE(capture.lines()[0].find("core region but"), std::string::npos) << capture.lines()[0];
    }
  }
}

// Rails of buffers and PLLs through the rule engine: the modes it answers become rail voltages,
// the high-performance rail only on GT-capable parts or with the switch.
TEST_F(CutDwHssiPmaUtilTest, BufferAndPllRailsFromTheRuleEngine) {
  const std::vector<std::string> all = {"LOW_POWER", "MID_POWER", "HIGH_PERF"};
  // The modes are put in order by name, not by voltage. HIGH_PERF, LOW_POWER, MID_POWER is
  // alphabetical, hence V37, V30, V32 on the GT part. In the mixed-case row the capital M of
  // "Mid_Power" sorts before the small h of "high_perf" in ASCII, hence V32 before V37. TURBO
  // names no rail and is dropped, leaving nothing.
  const struct {
    int part;
    std::vector<std::string> modes;
    bool allow_gt;
    VOLTAGES legal;
  } cases[] = {
      {9201, {"MID_POWER", "LOW_POWER"}, false, {V30, V32}},          // distinct names ascending
      {9208, {"MID_POWER", "LOW_POWER", "HIGH_PERF"}, false, {V37, V30, V32}},  // a GT part
      {9201, {"HIGH_PERF"}, false, {}},
      {9201, {"high_perf", "Mid_Power"}, true, {V32, V37}},            // names in any case
      {9201, {"TURBO"}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    FIXTURE_COMPILE current(c.part);
    // The rules are scoped to one row, so asked starts empty each time and the counts below belong
    // to this row alone.
    SCOPED_RULES rules(c.modes);
    CHANNELS ch;
    if (c.allow_gt) platform::cfg_set_override("cut_dw_hssi_allow_gt_on_any_part", "on");
    CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
    platform::cfg_clear_override("cut_dw_hssi_allow_gt_on_any_part");
    platform::MSG_CAPTURE capture;
    VOLTAGES list = {V37};
    BIG_TIME rate;
    DEV_VOLTAGE_ENUM required = DEV_VOLTAGE_INVALID;
    // An empty list and a false answer go together. The rate is filled in even then, as the check
    // on 10312.5 Mbps runs for failing rows too.
    EXPECT_EQ(pma.get_power_supply_voltage_for_hssi_atom(ch.rx, CUT_DW_SUPPLY_VCCER, list, &rate, &required),
              !c.legal.empty());
    EXPECT_EQ(list, c.legal);
    EXPECT_EQ(rate, mbps("10312.5"));
    EXPECT_EQ(required, DEV_VOLTAGE_INVALID);
    EXPECT_EQ(rules.asked, std::vector<std::string>{"s3_default"});
    // The PLL's modes are all three, whatever the rules say.
    VOLTAGES pll_list;
    // A PLL starts from all three modes and then meets the same GT filter as a buffer: V37 is
    // present only for part 9208 or with the switch. The count of rule requests stays at one, so
    // the PLL didn't ask.
    EXPECT_TRUE(pma.get_power_supply_voltage_for_hssi_atom(ch.cdr, CUT_DW_SUPPLY_VCCET, pll_list, &rate, nullptr));
    EXPECT_EQ(pll_list, (c.allow_gt || c.part == 9208 ? VOLTAGES{V37, V30, V32} : VOLTAGES{V30, V32}));
    EXPECT_EQ(rules.asked.size(), 1u);
    // Supplies 33 and 34 change nothing.
    VOLTAGES untouched = {V32};
    // The 1 Mbps is a marker: for these supplies neither the list nor the rate may be written,
    // although a place for the rate is given.
    BIG_TIME kept = mbps("1");
    EXPECT_TRUE(pma.get_power_supply_voltage_for_hssi_atom(ch.rx, CUT_DW_SUPPLY_VCCEH, untouched, &kept, nullptr));
    EXPECT_TRUE(pma.get_power_supply_voltage_for_hssi_atom(ch.cdr, CUT_DW_SUPPLY_VCCEHT, untouched, &kept, nullptr));
    EXPECT_EQ(untouched, VOLTAGES{V32});
    EXPECT_EQ(kept, mbps("1"));
  }
  // A transmit buffer that runs at no rate takes every mode without asking the rules.
  FIXTURE_COMPILE current(9201);
  // The mode list is empty, so if the transmit buffer did go to the rules it could not come back
  // with all three modes.
  SCOPED_RULES rules({});
  CHANNELS ch;
  ch.cga->set_bool_data(ch.tx, CGA_BOOL_TX_PMA_BUFFER_ZERO_RATE, true);
  CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
  EXPECT_EQ(pma.solve_power_mode(ch.tx), all);
  EXPECT_EQ(pma.solve_power_mode(ch.cdr), all);
  // An atom that is neither a transceiver buffer nor a PLL gives an empty list and no internal
  // error. get_vccer_vccet_via_kvt_solver is stricter and stops on the same atom further down.
  EXPECT_EQ(pma.solve_power_mode(ch.ibuf), std::vector<std::string>{});
  EXPECT_TRUE(rules.asked.empty());
  VOLTAGES list;
  EXPECT_EQ(internal_error_of([&] { pma.get_power_supply_voltage_for_hssi_atom(ch.rx, DEV_POWER_SUPPLY_VCC, list, nullptr, nullptr); }),
            "Unsupported power type");
  EXPECT_EQ(internal_error_of([&] { pma.get_power_supply_voltage_for_hssi_atom(nullptr, CUT_DW_SUPPLY_VCCER, list, nullptr, nullptr); }),
            "hssi_atom != NULL");
  EXPECT_EQ(internal_error_of([&] { pma.get_vccer_vccet_via_kvt_solver(ch.ibuf, list, nullptr); }),
            "(basic_type == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM) || (basic_type == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM) || "
            "(basic_type == CDB_ATOM_PLL_ENUM) || (basic_type == CDB_ATOM_CMU_FPLL_ENUM) || (basic_type == "
            "CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM) || (basic_type == CDB_ATOM_HSSI_PMA_LC_PLL_ENUM)");
  // Another atom kind gets the device's legal voltages of the supply (device order).
  CDB_ATOM_NODE* aux = xcvr(ch.c, CDB_ATOM_HSSI_PMA_AUX_ENUM, "HSSI_PMA_TX_BUF", "aux");
  // The rate starts at 5 Mbps to show that it is overwritten with 0 for this kind, unlike the
  // supplies above that leave the rate as it was.
  BIG_TIME rate = mbps("5");
  EXPECT_TRUE(pma.get_power_supply_voltage_for_hssi_atom(aux, CUT_DW_SUPPLY_VCCET, list, &rate, nullptr));
  EXPECT_EQ(list, (VOLTAGES{V32, V30}));
  EXPECT_EQ(rate, mbps("0"));
}

// The rules' GT answer goes to the receive channel's PLL: 1 only for exactly one "TRUE".
TEST_F(CutDwHssiPmaUtilTest, GtCapableChannelFlagOnTheChannelPll) {
  FIXTURE_COMPILE current(9201);
  // The flag's text is compared with its case, so "true" counts as 0, although the mode names are
  // accepted in any case. Two answers leave the matter open and also give 0.
  const struct {
    std::vector<std::string> gt;
    int flag;
  } cases[] = {{{"TRUE"}, 1}, {{"FALSE"}, 0}, {{"TRUE", "FALSE"}, 0}, {{"true"}, 0}};
  for (const auto& c : cases) {
    SCOPED_RULES rules({"MID_POWER"}, c.gt);
    CHANNELS ch;
    CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
    EXPECT_EQ(pma.solve_pma_buf_power_mode(ch.rx), std::vector<std::string>{"MID_POWER"});
    // Starting from -1 keeps "not written" apart from a written 0. The query is made on the
    // receive buffer, but the flag is stored on the channel's CDR PLL.
    int flag = -1;
    EXPECT_TRUE(ch.cga->get_enum_data(ch.cdr, CGA_ENUM_PLL_REQUIRES_GT_CHANNEL, &flag));
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(rules.asked, std::vector<std::string>{"s3_default"});
  }
}

// A receive buffer whose rail parameter already holds a voltage the device knows keeps it and the
// rules are not asked; a value the device does not know leaves the choice to the rules.
TEST_F(CutDwHssiPmaUtilTest, ARailParameterAlreadySetDecides) {
  FIXTURE_COMPILE current(9201);
  SCOPED_RULES rules({"MID_POWER"});
  CHANNELS ch;
  CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
  // 1180 mV gives V37 even though part 9201 has no GT channels, so a parameter already set is not
  // passed through the GT filter that applies to the rules' answers.
  ch.cga->set_int_data(ch.rx, CGA_INT_PM_POWER_RAIL_ER, 1180);
  VOLTAGES list;
  EXPECT_TRUE(pma.get_vccer_vccet_via_kvt_solver(ch.rx, list, nullptr));
  EXPECT_EQ(list, VOLTAGES{V37});
  EXPECT_TRUE(rules.asked.empty());
  // 1234 mV matches no voltage of the device, so the rules are asked once and MID_POWER gives V32.
  // The list still holds V37 from the call above and must end with V32 alone.
  ch.cga->set_int_data(ch.rx, CGA_INT_PM_POWER_RAIL_ER, 1234);
  EXPECT_TRUE(pma.get_vccer_vccet_via_kvt_solver(ch.rx, list, nullptr));
  EXPECT_EQ(list, VOLTAGES{V32});
  EXPECT_EQ(rules.asked.size(), 1u);
}

// The solver query on the shipped rules: the buffer's speed grade (written from the part), link,
// protocol mode and rate; the GT flag goes to the channel's PLL.
TEST_F(CutDwHssiPmaUtilTest, SolverQueryOnTheShippedRules) {
  const DEV_PART_MANAGER parts;
  const struct {
    const char* part;
    const char* rate_mbps;
    int link;  // CGA_ENUM_RX_LINK value; -1: none set (the link assignment's default 2, "lr")
    std::vector<std::string> modes;
    int gt;
  } cases[] = {
      {"DV80-P400-I2", "10000", -1, {"LOW_POWER", "MID_POWER", "HIGH_PERF"}, 0},
      {"DV80-P400-I2", "12000", -1, {"MID_POWER", "HIGH_PERF"}, 0},
      {"DV80-P400-I2", "14200", -1, {}, 0},                        // above grade 2's fastest rate
      {"PG80-P400-I2", "25000", -1, {"MID_POWER", "HIGH_PERF"}, 0},
      {"PG80-P400-I2", "25800.02", -1, {}, 0},                     // grade 2 tops out at 25800
      {"TX80-P400-I2", "11301", -1, {"MID_POWER", "HIGH_PERF"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.part) + " " + c.rate_mbps);
    platform::SCOPED_CURRENT_DEVICE current(parts.get_part_by_name(c.part));
    ASSERT_NE(current.get(), nullptr);
    CHANNELS ch;
    ch.set_rx_rate(c.rate_mbps);
    CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
    // The solver reads the grade from the buffer, not from the part, so it has to be written
    // before the query. In the debug line further down it appears as i2.
    pma.set_speed_grade_param_of_hssi_atom(ch.rx);
    ch.cga->set_enum_data(ch.rx, CGA_ENUM_RX_PATH_PROT_MODE, 0);  // basic
    platform::MSG_CAPTURE capture;
    // Solving has side effects that the next checks rely on: the link is written to the buffer and
    // the GT flag to the CDR PLL. The flag is written as 0 even in rows where no mode is legal.
    EXPECT_EQ(pma.solve_power_mode(ch.rx), c.modes);
    int link = -1;
    EXPECT_TRUE(ch.cga->get_enum_data(ch.rx, CGA_ENUM_RX_LINK, &link));
    EXPECT_EQ(link, 2);
    int gt = -1;
    EXPECT_TRUE(ch.cga->get_enum_data(ch.cdr, CGA_ENUM_PLL_REQUIRES_GT_CHANNEL, &gt));
    EXPECT_EQ(gt, c.gt);
  }
  // Every query leaves one debug line with what it asked and what it got.
  platform::SCOPED_CURRENT_DEVICE current(parts.get_part_by_name("DV80-P400-I2"));
  CHANNELS ch;
  ch.set_rx_rate("12000");
  CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
  pma.set_speed_grade_param_of_hssi_atom(ch.rx);
  ch.cga->set_enum_data(ch.rx, CGA_ENUM_RX_PATH_PROT_MODE, 3);  // PCIe Gen3
  // This replaces the 12000 set above, so the query runs at 8000 Mbps, the rate of PCIe Gen3.
  // LOW_POWER is missing from the answer although the basic protocol still has it at 10000 Mbps,
  // so here the protocol mode narrows the choice and not the rate.
  ch.set_rx_rate("8000");
  {
    platform::MSG_CAPTURE capture;
    // Debug output is on for this single query and off again before the lines are read.
    platform::msg_debug_enable("CUT", 2);
    EXPECT_EQ(pma.solve_power_mode(ch.rx), (std::vector<std::string>{"MID_POWER", "HIGH_PERF"}));
    platform::msg_debug_enable("CUT", 0);
    std::vector<std::string> lines;
    for (const auto& d : capture.debug_lines()) lines.push_back(d.text);
    // The line shows the result in name order, HIGH_PERF first, while the returned list has
    // MID_POWER first. The rate is printed in bits per second, so 8000 Mbps becomes 8000000000.00.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "PMA KVT Solver: prot_mode: pcie_gen3_rx, speed_grade: i2, link: lr, data_rate: 8000000000.00 bps, "
                        "solver_result: HIGH_PERF,MID_POWER"),
              lines.end());
  }
  // The transmit path asks its own block with its own link and protocol mode.
  ch.cga->set_enum_data(ch.tx, CGA_ENUM_TX_PATH_PROT_MODE, 0);
  // The grade is written by hand here; 3 is the value an industrial part of grade 2 gets in
  // SpeedGradesPerPart.
  ch.cga->set_enum_data(ch.tx, CGA_ENUM_PM_SPEED_GRADE, 3);
  EXPECT_EQ(pma.solve_power_mode(ch.tx), (std::vector<std::string>{"MID_POWER", "HIGH_PERF"}));  // 12000 Mbps
  // The rate stays at 12000 Mbps, so the return of LOW_POWER in the next check comes from the link
  // alone, which goes from the default 2 to 0.
  ch.cga->set_enum_data(ch.tx, CGA_ENUM_TX_LINK, 0);  // short reach, set by hand
  EXPECT_EQ(pma.solve_pma_buf_power_mode(ch.tx), (std::vector<std::string>{"LOW_POWER", "MID_POWER", "HIGH_PERF"}));
  EXPECT_EQ(internal_error_of([&] { pma.solve_pma_buf_power_mode(ch.cdr); }),
            "basic_type == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM || basic_type == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM");
  // No rules can be loaded for a Halvrin device. That stops with an internal error and isn't
  // reported as an empty list of modes, which would read as "nothing is legal".
  platform::SCOPED_CURRENT_DEVICE halvrin(parts.get_part_by_name("HV80-P400-I2"));
  EXPECT_EQ(internal_error_of([&] { pma.solve_pma_buf_power_mode(ch.rx); }), "KVT load failed");
}

// The default-voltage message: once per pad for each device and design, never for a buffer the
// fitter inserted or one without a pad; a second compile on another device gets it again.
TEST_F(CutDwHssiPmaUtilTest, DefaultVoltageMessageOncePerPadDeviceAndDesign) {
  SCOPED_RULES rules({"MID_POWER"});
  CHANNELS ch;
  CDB_ATOM_NODE* inserted = xcvr(ch.c, CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, "HSSI_PMA_RX_BUF", "FITTER_INSERTED_rx");
  // The inserted buffer shares ibuf with the first channel and therefore leads to the same pad,
  // rx_pin.
  ch.hssi.add(HINF_CLUSTER_TYPE_RX_CHANNEL, {ch.ibuf, inserted});
  // One utility, made before any device is current, serves both compiles below. The device must
  // therefore be looked up at the time of each call.
  CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
  // Returns how many user messages one query gave, counted in a capture of its own so that earlier
  // messages don't add to it. The query has to succeed whether or not it tells anything.
  auto ask = [&](CDB_ATOM_NODE* atom) {
    platform::MSG_CAPTURE capture;
    VOLTAGES list;
    EXPECT_TRUE(pma.get_vccer_vccet_via_kvt_solver(atom, list, nullptr));
    return capture.texts().size();
  };
  {
    FIXTURE_COMPILE first(9201);
    platform::MSG_CAPTURE capture;
    VOLTAGES list;
    EXPECT_TRUE(pma.get_vccer_vccet_via_kvt_solver(ch.rx, list, nullptr));
    ASSERT_EQ(capture.texts().size(), 1u);
    // rfind with position 0 compares only the start of the text, so the rest of the message is
    // left open.
    EXPECT_EQ(capture.texts()[0].rfind("A default voltage has been automatically assigned to \"rx_pin\".", 0), 0u)
        << capture.texts()[0];
    EXPECT_EQ(ask(ch.rx), 0u);
    EXPECT_EQ(ask(inserted), 0u);
    EXPECT_EQ(ask(ch.cdr), 0u);  // PLLs never tell
  }
  // The fixture compile has ended and another device is current. The same pad is told once more
  // and then not again, so the record depends on the device as well as on the pad.
  platform::SCOPED_CURRENT_DEVICE second(DEV_PART_MANAGER().get_part_by_name("DV80-P400-I2"));
  EXPECT_EQ(ask(ch.rx), 1u);
  EXPECT_EQ(ask(ch.rx), 0u);
}

// Silicon revisions come from the rule file of the device's family: a compile on a Pelgar device
// after one on a Dravon device reads the Pelgar revisions.
TEST_F(CutDwHssiPmaUtilTest, SiliconRevisionsPerGenerationAcrossCompiles) {
  const DEV_PART_MANAGER parts;
  {
    // The Dravon compile is closed before the Pelgar one starts. A revision table kept from the
    // first compile without regard to the family would give wrong answers in the second.
    platform::SCOPED_CURRENT_DEVICE dravon(parts.get_part_by_name("DV80-P400-I2"));
    EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::get_silicon_rev(parts.get_device_by_name("DV10")), 107);
    EXPECT_TRUE(CUT_DW_HSSI_PMA_UTIL::is_silicon_rev_match_device(108, parts.get_device_by_name("TX80")));
  }
  platform::SCOPED_CURRENT_DEVICE pelgar(parts.get_part_by_name("PG80-P400-I2"));
  const struct {
    const char* device;
    int revision;
  } cases[] = {{"PG80", 25}, {"PG10", 25}};  // PG10 is a variant of PG80
  for (const auto& c : cases) {
    EXPECT_EQ(CUT_PG_HSSI_PMA_UTIL::get_silicon_rev(parts.get_device_by_name(c.device)), c.revision) << c.device;
  }
  // Looking up and matching treat a variant differently. get_silicon_rev gives PG10 the 25 of its
  // base device PG80, but the match takes PG10 as itself, so 22 fits and 25 does not.
  EXPECT_TRUE(CUT_PG_HSSI_PMA_UTIL::is_silicon_rev_match_device(22, parts.get_device_by_name("PG10")));
  EXPECT_FALSE(CUT_PG_HSSI_PMA_UTIL::is_silicon_rev_match_device(25, parts.get_device_by_name("PG10")));
  // Device DV80 is in no Pelgar table. The lookup fails on its internal condition, whereas the
  // match, asked with the known revision 22, reports the device by name.
  EXPECT_EQ(internal_error_of([&] { CUT_PG_HSSI_PMA_UTIL::get_silicon_rev(parts.get_device_by_name("DV80")); }),
            "it != cut_pg_device_to_silicon_rev.end()");
  EXPECT_EQ(internal_error_of([&] { CUT_PG_HSSI_PMA_UTIL::is_silicon_rev_match_device(107, parts.get_device_by_name("PG10")); }),
            "Legality Check: Not support this silicon revision=107 !");
  EXPECT_EQ(internal_error_of([&] { CUT_PG_HSSI_PMA_UTIL::is_silicon_rev_match_device(22, parts.get_device_by_name("DV80")); }),
            "Legality Check: Not support this device=DV80 !");
  // The Dravon utility still reads the Dravon table on a Pelgar compile.
  EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::get_silicon_rev(parts.get_device_by_name("PG80")), -1);
  EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::get_silicon_rev(parts.get_device_by_name("DV80")), 107);
}

// Pelgar rails follow the power mode and the power-mode parameter assignments.
TEST_F(CutDwHssiPmaUtilTest, PelgarRailsFromPowerModes) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  // VCCER is listed from high to low here and yet the legal lists below run upwards, so the Pelgar
  // result doesn't follow the device's order.
  FIXTURE_COMPILE current(9201, "PELGAR", "[1180, 1120], \"default_mv\": 1120");
  IO_CELLS c;
  FIXED_HSSI_NETLIST hssi(&c.b().netlist());
  CUT_PG_HSSI_PMA_UTIL pma(&hssi);
  CGA_INTERFACE* cga = cga_current_interface();
  // Mode 0 allows the rails from V30 up, mode 1 from V32 and mode 2 only V37, each cut down to
  // what the supply offers. For K121 and some other parameters the value is one higher than the
  // mode: 3 means mode 2 and gives V37, while 0 means no mode. Mode 2 on VCCET finds no V37 to
  // offer, so the answer is false and V37 is returned as required. A value that is no mode is also
  // false, but requires nothing.
  const struct {
    CDB_ATOM_BASIC_TYPE kind;
    CGA_ENUM_DATA_ENUM param;
    int value;
    DEV_POWER_SUPPLY_ENUM supply;
    bool answer;
    VOLTAGES legal;
    DEV_VOLTAGE_ENUM required;
  } cases[] = {
      {CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K136, 0, CUT_DW_SUPPLY_VCCER, true, {V32, V37}, DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K136, 1, CUT_DW_SUPPLY_VCCER, true, {V32, V37}, DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K136, 2, CUT_DW_SUPPLY_VCCER, true, {V37}, DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K136, 3, CUT_DW_SUPPLY_VCCER, false, {}, DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_OV2_PMA_RX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K121, 0, CUT_DW_SUPPLY_VCCER, false, {}, DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_OV2_PMA_RX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K121, 3, CUT_DW_SUPPLY_VCCER, true, {V37}, DEV_VOLTAGE_INVALID},
      // The mode at the limits of an int, with and without the offset of -1: no power mode.
      {CDB_ATOM_HSSI_OV2_PMA_RX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K121, -2147483647 - 1, CUT_DW_SUPPLY_VCCER, false, {},
       DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_OV2_PMA_RX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K121, 2147483647, CUT_DW_SUPPLY_VCCER, false, {},
       DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K136, 2147483647, CUT_DW_SUPPLY_VCCER, false, {},
       DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K136, -1, CUT_DW_SUPPLY_VCCER, false, {},
       DEV_VOLTAGE_INVALID},
      {CDB_ATOM_CMU_FPLL_ENUM, CGA_ENUM_PM_POWER_MODE_K11, 0, CUT_DW_SUPPLY_VCCET, true, {V30, V32}, DEV_VOLTAGE_INVALID},
      {CDB_ATOM_CMU_FPLL_ENUM, CGA_ENUM_PM_POWER_MODE_K11, 2, CUT_DW_SUPPLY_VCCET, false, {}, V37},
      {CDB_ATOM_HSSI_OV_KIND_111_ENUM, CGA_ENUM_PM_POWER_MODE_K111, 2, CUT_DW_SUPPLY_VCCET, true, {V32}, DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_OV_KIND_117_ENUM, CGA_ENUM_PM_POWER_MODE_K117, 1, CUT_DW_SUPPLY_VCCET, true, {V30, V32}, DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_OV_KIND_119_ENUM, CGA_ENUM_PM_POWER_MODE_K119, 3, CUT_DW_SUPPLY_VCCER, true, {V37}, DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_OV2_PMA_TX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K126, 2, CUT_DW_SUPPLY_VCCET, true, {V32}, DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_RAIL_KIND_134_ENUM, CGA_ENUM_PM_POWER_MODE_K134, 1, CUT_DW_SUPPLY_VCCET, true, {V32}, DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_OV_PMA_TX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K139, 0, CUT_DW_SUPPLY_VCCER, true, {V32, V37}, DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM, CGA_ENUM_PM_POWER_MODE_K161, 1, CUT_DW_SUPPLY_VCCER, true, {V32, V37}, DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM, CGA_ENUM_PM_POWER_MODE_K161, 1, CUT_DW_SUPPLY_VCCEHT, true, {V30}, DEV_VOLTAGE_INVALID},
      {CDB_ATOM_HSSI_PMA_LC_PLL_ENUM, CGA_ENUM_PM_POWER_MODE_K161, 1, CUT_DW_SUPPLY_VCCER, true, {V30}, DEV_VOLTAGE_INVALID},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::to_string(row.kind) + " mode " + std::to_string(row.value) + " supply " + std::to_string(row.supply));
    CDB_ATOM_NODE* atom = xcvr(c, row.kind, "HSSI_PMA_RX_BUF", "pg_" + std::to_string(row.kind));
    cga->set_enum_data(atom, row.param, row.value);
    // Rows expecting only V30 start with V30 already in the list, so they pass when the utility
    // leaves the list alone. This covers VCCEHT on the CDR PLL and the LC PLL on VCCER, a supply
    // that doesn't even offer V30 on this device.
    VOLTAGES list = row.legal == VOLTAGES{V30} ? VOLTAGES{V30} : VOLTAGES{};  // the list is not cleared first
    DEV_VOLTAGE_ENUM required = DEV_VOLTAGE_INVALID;
    BIG_TIME rate = mbps("7");
    EXPECT_EQ(pma.get_power_supply_voltage_for_hssi_atom(atom, row.supply, list, &rate, &required), row.answer);
    EXPECT_EQ(list, row.legal);
    EXPECT_EQ(required, row.required);
    // The rate must still be the 7 Mbps put in above: the Pelgar utility doesn't fill it in,
    // unlike the Dravon one for buffers.
    EXPECT_EQ(rate, mbps("7"));
  }
  VOLTAGES list;
  EXPECT_EQ(internal_error_of([&] { pma.get_power_supply_voltage_for_hssi_atom(nullptr, CUT_DW_SUPPLY_VCCER, list, nullptr, nullptr); }),
            "hssi_atom != NULL");
  // A supply voltage that is no rail voltage stops.
  CDB_ATOM_NODE* pll = xcvr(c, CDB_ATOM_CMU_FPLL_ENUM, "HSSI_PMA_LC_PLL", "pg_bad");
  // One odd entry is enough: 1120 mV is a known rail, but the 900 mV beside it maps to none and
  // stops the query.
  FIXTURE_COMPILE odd(9201, "PELGAR", "[1120, 900], \"default_mv\": 1120");
  EXPECT_EQ(internal_error_of([&] { pma.get_power_supply_voltage_for_hssi_atom(pll, CUT_DW_SUPPLY_VCCER, list, nullptr, nullptr); }),
            "vol_enum == DEV_VOLTAGE_INVALID");
}

TEST_F(CutDwHssiPmaUtilTest, ParameterAssignmentTexts) {
  // The split is at the first equals sign, so "ab==c" keeps the second one in the value. Outer
  // spaces and those around the sign are trimmed, inner ones stay, and both sides are lower-cased.
  // The name needs at least two characters, which is why "a=b" is refused while "ab=" passes with
  // an empty value.
  const struct {
    const char* text;
    bool split;
    const char* name;
    const char* value;
  } cases[] = {
      {"  PMA_RX_BUF_PM_OV_RX_PATH_POWER_MODE = High_Perf  ", true, "pma_rx_buf_pm_ov_rx_path_power_mode", "high_perf"},
      {"ab=c d", true, "ab", "c d"},
      {"ab=", true, "ab", ""},
      {"a=b", false, "", ""},
      {"=ab", false, "", ""},
      {"abc", false, "", ""},
      {"ab==c", true, "ab", "=c"},
      {"x y = z", true, "x y", "z"},
  };
  for (const auto& c : cases) {
    std::string name;
    std::string value;
    EXPECT_EQ(CUT_DW_HSSI_PMA_UTIL::split_param_assignment(c.text, &name, &value), c.split) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// Power-mode, power-rail and rail-voltage parameters per family and kind.
TEST_F(CutDwHssiPmaUtilTest, PowerModeRailAndVoltageParameters) {
  IO_CELLS c;
  CGA_INTERFACE* cga = cga_current_interface();
  CUT_DW_HSSI_PMA_UTIL pma(nullptr);
  // Gives -1 for a parameter that isn't set, so a missing value and mode 0 stay distinct in the
  // checks below.
  auto enum_of = [&](CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id) {
    int v = -1;
    return cga->get_enum_data(atom, id, &v) ? v : -1;
  };
  {
    FIXTURE_COMPILE dravon(9201);
    // The three rail voltages map to modes in rising order: 1030 mV is 0, 1120 mV is 1 and 1180 mV
    // is 2. The rows with -1 are skipped without complaint, since the call returns true for them
    // too.
    const struct {
      CDB_ATOM_BASIC_TYPE kind;
      DEV_POWER_SUPPLY_ENUM supply;
      unsigned mv;
      int mode;  // -1: nothing written
    } cases[] = {
        {CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, CUT_DW_SUPPLY_VCCER, 1120, 1},
        {CDB_ATOM_HSSI_PMA_TX_BUF_ENUM, CUT_DW_SUPPLY_VCCER, 1180, 2},
        {CDB_ATOM_PLL_ENUM, CUT_DW_SUPPLY_VCCER, 1030, 0},
        {CDB_ATOM_HSSI_RAIL_KIND_172_ENUM, CUT_DW_SUPPLY_VCCER, 1030, 0},
        {CDB_ATOM_HSSI_RAIL_KIND_173_ENUM, CUT_DW_SUPPLY_VCCER, 1120, 1},
        {CDB_ATOM_HSSI_RAIL_KIND_174_ENUM, CUT_DW_SUPPLY_VCCER, 1180, 2},
        {CDB_ATOM_CMU_FPLL_ENUM, CUT_DW_SUPPLY_VCCER, 1180, 2},
        {CDB_ATOM_HSSI_RAIL_KIND_134_ENUM, CUT_DW_SUPPLY_VCCER, 1120, 1},
        {CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM, CUT_DW_SUPPLY_VCCER, 1120, 1},
        {CDB_ATOM_HSSI_OV_PMA_TX_BUF_ENUM, CUT_DW_SUPPLY_VCCER, 1030, 0},
        {CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM, CUT_DW_SUPPLY_VCCER, 1180, 2},
        {CDB_ATOM_HSSI_PMA_LC_PLL_ENUM, CUT_DW_SUPPLY_VCCER, 1120, 1},
        {CDB_ATOM_HSSI_OV2_PMA_RX_BUF_ENUM, CUT_DW_SUPPLY_VCCER, 1120, -1},  // not a kind with a power mode
        {CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, CUT_DW_SUPPLY_VCCET, 1120, -1},  // only the receive rail
        {CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, CUT_DW_SUPPLY_VCCER, 1200, -1},  // no valid voltage
        {CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM, CUT_DW_SUPPLY_VCCER, 1030, -1},
    };
    for (const auto& row : cases) {
      CDB_ATOM_NODE* atom = xcvr(c, row.kind, "HSSI_PMA_RX_BUF", "dw_" + std::to_string(row.kind) + "_" + std::to_string(row.mv));
      EXPECT_TRUE(pma.set_power_mode_param_for_hssi_atom(atom, row.supply, row.mv));
      EXPECT_EQ(enum_of(atom, CGA_ENUM_PM_POWER_MODE_INDEX), row.mode) << row.kind << " " << row.mv;
    }
    CDB_ATOM_NODE* rx = xcvr(c, CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, "HSSI_PMA_RX_BUF", "dw_index");
    // The abstract setter is called directly here. 1800 mV is a real voltage of VCCEHT in the
    // fixture, but no power mode belongs to it, so this stops, where
    // set_power_mode_param_for_hssi_atom passes over a voltage or supply it can't use.
    EXPECT_EQ(internal_error_of([&] { pma.set_abstract_power_mode_param_for_hssi_atom(rx, CUT_DW_SUPPLY_VCCEHT, 1800); }),
              "Unknown power mode");
    EXPECT_EQ(internal_error_of([&] { pma.set_power_rail_for_hssi_atom(rx, CUT_DW_SUPPLY_VCCET, 1030); }),
              "family_enum == DEV_FAMILY_PELGAR");
  }
  {
    // The test's atom data family is still Dravon; only the compile changes to Pelgar. The choice
    // of parameters below therefore follows the current device's family, and the same utility
    // object serves both.
    FIXTURE_COMPILE pelgar(9201, "PELGAR");
    CDB_ATOM_NODE* k136 = xcvr(c, CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM, "HSSI_PMA_RX_BUF", "pg_136");
    EXPECT_TRUE(pma.set_abstract_power_mode_param_for_hssi_atom(k136, CUT_DW_SUPPLY_VCCER, 1180));
    // This kind gets two parameters from one call, both with mode 2 for 1180 mV. Code that changes
    // one has to keep the other in step.
    EXPECT_EQ(enum_of(k136, CGA_ENUM_PM_POWER_MODE_K136), 2);
    EXPECT_EQ(enum_of(k136, CGA_ENUM_PM_POWER_MODE_INDEX_K136), 2);
    const struct {
      CDB_ATOM_BASIC_TYPE kind;
      CGA_ENUM_DATA_ENUM param;
    } mode_params[] = {{CDB_ATOM_CMU_FPLL_ENUM, CGA_ENUM_PM_POWER_MODE_K11},
                       {CDB_ATOM_HSSI_RAIL_KIND_134_ENUM, CGA_ENUM_PM_POWER_MODE_K134},
                       {CDB_ATOM_HSSI_OV_PMA_TX_BUF_ENUM, CGA_ENUM_PM_POWER_MODE_K139},
                       {CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM, CGA_ENUM_PM_POWER_MODE_K161},
                       {CDB_ATOM_HSSI_RAIL_KIND_172_ENUM, CGA_ENUM_PM_POWER_MODE_INDEX_K172},
                       {CDB_ATOM_HSSI_RAIL_KIND_173_ENUM, CGA_ENUM_PM_POWER_MODE_INDEX_K173},
                       {CDB_ATOM_HSSI_RAIL_KIND_174_ENUM, CGA_ENUM_PM_POWER_MODE_INDEX_K174}};
    // On Pelgar each of these kinds has a parameter of its own for the mode. The index parameter
    // used on Dravon must stay unset, which the second check in the loop makes sure of.
    for (const auto& row : mode_params) {
      CDB_ATOM_NODE* atom = xcvr(c, row.kind, "HSSI_PMA_RX_BUF", "pg_mode_" + std::to_string(row.kind));
      EXPECT_TRUE(pma.set_abstract_power_mode_param_for_hssi_atom(atom, CUT_DW_SUPPLY_VCCER, 1120));
      EXPECT_EQ(enum_of(atom, row.param), 1) << row.kind;
      EXPECT_EQ(enum_of(atom, CGA_ENUM_PM_POWER_MODE_INDEX), -1) << row.kind;
    }
    // Power rails: the 12-bit vector of the millivolts, for the listed kind and supply pairs.
    const struct {
      CDB_ATOM_BASIC_TYPE kind;
      DEV_POWER_SUPPLY_ENUM supply;
      unsigned mv;
      CGA_BITVEC_DATA_ENUM param;
      bool written;
    } rails[] = {
        {CDB_ATOM_HSSI_OV_PMA_TX_BUF_ENUM, CUT_DW_SUPPLY_VCCET, 1030, CGA_BITVEC_PM_POWER_RAIL_K139, true},
        {CDB_ATOM_CMU_FPLL_ENUM, CUT_DW_SUPPLY_VCCET, 1120, CGA_BITVEC_PM_POWER_RAIL_K11, true},
        {CDB_ATOM_HSSI_RAIL_KIND_134_ENUM, CUT_DW_SUPPLY_VCCET, 1030, CGA_BITVEC_PM_POWER_RAIL_K134, true},
        {CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM, CUT_DW_SUPPLY_VCCER, 1180, CGA_BITVEC_PM_POWER_RAIL_K136, true},
        {CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM, CUT_DW_SUPPLY_VCCET, 1030, CGA_BITVEC_PM_POWER_RAIL_K136, false},
        {CDB_ATOM_HSSI_OV_PMA_TX_BUF_ENUM, CUT_DW_SUPPLY_VCCET, 1180, CGA_BITVEC_PM_POWER_RAIL_K139, false},
    };
    for (const auto& row : rails) {
      SCOPED_TRACE(std::to_string(row.kind) + " " + std::to_string(row.mv));
      CDB_ATOM_NODE* atom = xcvr(c, row.kind, "HSSI_PMA_RX_BUF", "pg_rail_" + std::to_string(row.kind) + "_" + std::to_string(row.mv) + "_" + std::to_string(row.supply));
      EXPECT_TRUE(pma.set_power_mode_param_for_hssi_atom(atom, row.supply, row.mv));
      std::vector<bool> bits;
      EXPECT_EQ(cga->get_bitvec_data(atom, row.param, &bits), row.written);
      if (!row.written) continue;
      ASSERT_EQ(bits.size(), 12u);
      unsigned value = 0;
      // Bit 0 is the least significant. 1030 is 1024 + 4 + 2, so bits 10, 2 and 1 are set. Twelve
      // bits hold up to 4095, enough for the rails used here.
      for (unsigned i = 0; i < 12; ++i) value |= bits[i] ? 1u << i : 0u;
      EXPECT_EQ(value, row.mv);
    }
  }
  // Rail voltages in millivolts by kind; a value already there needs no write.
  FIXTURE_COMPILE dravon(9201);
  // The supply and the kind decide together. VCCET is written on transmit buffers and PLLs, VCCER
  // on receive buffers, VCCEHT on both buffers but not on the CDR PLL, and VCCEH nowhere in this
  // table. Combinations without a write still return true.
  const struct {
    CDB_ATOM_BASIC_TYPE kind;
    DEV_POWER_SUPPLY_ENUM supply;
    CGA_INT_DATA_ENUM param;
    bool written;
  } volts[] = {
      {CDB_ATOM_CMU_FPLL_ENUM, CUT_DW_SUPPLY_VCCET, CGA_INT_PM_POWER_RAIL_ET, true},
      {CDB_ATOM_HSSI_PMA_LC_PLL_ENUM, CUT_DW_SUPPLY_VCCET, CGA_INT_PM_POWER_RAIL_ET, true},
      {CDB_ATOM_HSSI_PMA_TX_BUF_ENUM, CUT_DW_SUPPLY_VCCET, CGA_INT_PM_POWER_RAIL_ET, true},
      {CDB_ATOM_PLL_ENUM, CUT_DW_SUPPLY_VCCET, CGA_INT_PM_POWER_RAIL_ET, true},
      {CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, CUT_DW_SUPPLY_VCCET, CGA_INT_PM_POWER_RAIL_ET, false},
      {CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, CUT_DW_SUPPLY_VCCER, CGA_INT_PM_POWER_RAIL_ER, true},
      {CDB_ATOM_HSSI_PMA_TX_BUF_ENUM, CUT_DW_SUPPLY_VCCER, CGA_INT_PM_POWER_RAIL_ER, false},
      {CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, CUT_DW_SUPPLY_VCCEHT, CGA_INT_PM_POWER_RAIL_EHT, true},
      {CDB_ATOM_HSSI_PMA_TX_BUF_ENUM, CUT_DW_SUPPLY_VCCEHT, CGA_INT_PM_POWER_RAIL_EHT, true},
      {CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM, CUT_DW_SUPPLY_VCCEHT, CGA_INT_PM_POWER_RAIL_EHT, false},
      {CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, CUT_DW_SUPPLY_VCCEH, CGA_INT_PM_POWER_RAIL_EHT, false},
  };
  for (const auto& row : volts) {
    CDB_ATOM_NODE* atom = xcvr(c, row.kind, "HSSI_PMA_RX_BUF", "volt_" + std::to_string(row.kind) + "_" + std::to_string(row.supply));
    EXPECT_TRUE(pma.set_power_supply_voltage_param_for_hssi_atom(atom, row.supply, 1120));
    int mv = 0;
    EXPECT_EQ(cga->get_int_data(atom, row.param, &mv), row.written) << row.kind << " " << row.supply;
    if (row.written) {
      EXPECT_EQ(mv, 1120);
    }
  }
  CDB_ATOM_NODE* tx = xcvr(c, CDB_ATOM_HSSI_PMA_TX_BUF_ENUM, "HSSI_PMA_TX_BUF", "locked_tx");
  // The value is set while the netlist can still be changed. Afterwards asking for the same 1030
  // mV succeeds because there is nothing to write, 1120 mV would change it and stops, and VCCEHT
  // stops because it has no value yet.
  cga->set_int_data(tx, CGA_INT_PM_POWER_RAIL_ET, 1030);
  c.b().netlist().set_modifiable(false);
  EXPECT_TRUE(pma.set_vccet_param_for_hssi_atom(tx, 1030));
  EXPECT_EQ(internal_error_of([&] { pma.set_vccet_param_for_hssi_atom(tx, 1120); }),
            "Unable to set CGA_INT_PM_POWER_RAIL_ET parameter in KHD mode");
  EXPECT_EQ(internal_error_of([&] { pma.set_vcceht_param_for_hssi_atom(tx, 1120); }),
            "Unable to set CGA_INT_PM_POWER_RAIL_EHT parameter in KHD mode");
  // The netlist is opened again so that the remaining checks fail for their own reasons and not
  // because it is locked.
  c.b().netlist().set_modifiable(true);
  EXPECT_EQ(internal_error_of([&] { pma.set_vccer_param_for_hssi_atom(nullptr, 1120); }), "atom != NULL");
  platform::SCOPED_CURRENT_DEVICE halvrin(DEV_PART_MANAGER().get_part_by_name("HV80-P400-I2"));
  EXPECT_EQ(internal_error_of([&] { pma.set_abstract_power_mode_param_for_hssi_atom(tx, CUT_DW_SUPPLY_VCCER, 1030); }),
            "family_enum == DEV_FAMILY_DRAVON || family_enum == DEV_FAMILY_TAVIK10GX || family_enum == DEV_FAMILY_PELGAR");
}

// Settings for the auxiliary and microcontroller atoms; IO standards of receive inputs.
TEST_F(CutDwHssiPmaUtilTest, FixedSettingsAndInputStandards) {
  CHANNELS ch;
  CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
  CDB_ATOM_NODE* aux = xcvr(ch.c, CDB_ATOM_HSSI_PMA_AUX_ENUM, "HSSI_PMA_TX_BUF", "aux");
  CDB_ATOM_NODE* uc = xcvr(ch.c, CDB_ATOM_HSSI_PMA_UC_ENUM, "HSSI_PMA_TX_BUF", "uc");
  pma.set_atom_parameters_for_hssi_pma_aux_atom(aux);
  pma.set_atom_parameters_for_hssi_pma_uc_atom(uc);
  // The two setters are also called on each other's atom. The last two rows of the table expect -1
  // there, so an atom of the wrong kind is left alone without an error.
  pma.set_atom_parameters_for_hssi_pma_aux_atom(uc);
  pma.set_atom_parameters_for_hssi_pma_uc_atom(aux);
  const struct {
    CDB_ATOM_NODE* atom;
    CGA_ENUM_DATA_ENUM id;
    int value;
  } settings[] = {{aux, CGA_ENUM_PMA_AUX_SETTING_0, 1}, {aux, CGA_ENUM_PMA_AUX_SETTING_1, 0},
                  {aux, CGA_ENUM_PMA_AUX_SETTING_2, 1}, {uc, CGA_ENUM_PMA_UC_SETTING_0, 0},
                  {uc, CGA_ENUM_PMA_UC_SETTING_1, 0},   {uc, CGA_ENUM_PMA_UC_SETTING_2, 0},
                  {aux, CGA_ENUM_PMA_UC_SETTING_0, -1}, {uc, CGA_ENUM_PMA_AUX_SETTING_0, -1}};
  for (const auto& s : settings) {
    int v = -1;
    // The return value is ignored on purpose of the -1 rows: v keeps its starting value when the
    // parameter isn't set.
    ch.cga->get_enum_data(s.atom, s.id, &v);
    EXPECT_EQ(v, s.value) << s.id;
  }
  const struct {
    int standard;
    int value;  // -1: the internal error
  } rx_cases[] = {{8, 0}, {56, 3}, {68, 2}, {72, 1}, {113, -1}};
  for (const auto& row : rx_cases) {
    // The standard is placed on the pad, under the atom data id 15, and the propagation carries it
    // over to the receive buffer in the coding of that parameter. For example, 56 on the pad
    // becomes 3 on the buffer, and 113 has no counterpart and stops.
    ch.cga->set_enum_data(ch.rx_pad, static_cast<CGA_ENUM_DATA_ENUM>(15), row.standard);
    if (row.value < 0) {
      EXPECT_EQ(internal_error_of([&] { pma.pre_solver_parameter_propagation(&ch.c.b().netlist()); }),
                "Invalid I/O standard found on RX pin");
      continue;
    }
    pma.pre_solver_parameter_propagation(&ch.c.b().netlist());
    int v = -1;
    EXPECT_TRUE(ch.cga->get_enum_data(ch.rx, CGA_ENUM_RX_IO_STANDARD, &v));
    EXPECT_EQ(v, row.value) << row.standard;
  }
  // Having a pad without a standard is an internal error, while having no pad at all is accepted
  // just below.
  ch.cga->clear_enum_data(ch.rx_pad, static_cast<CGA_ENUM_DATA_ENUM>(15));
  EXPECT_EQ(internal_error_of([&] { pma.set_io_standard_param_of_hssi_atom(ch.rx); }), "Cannot retrieve I/O standard");
  // A buffer without a pad is left alone; so is an atom that is neither a receive nor a reference-clock atom.
  pma.set_io_standard_param_of_hssi_atom(xcvr(ch.c, CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, "HSSI_PMA_RX_BUF", "padless"));
  // The transmit pad gets 56, a standard that would give 3 on a receive buffer. The transmit
  // buffer must still end up with neither of the two parameters.
  ch.cga->set_enum_data(ch.tx_pad, static_cast<CGA_ENUM_DATA_ENUM>(15), 56);
  pma.set_io_standard_param_of_hssi_atom(ch.tx);
  EXPECT_FALSE(ch.cga->has_enum_data(ch.tx, CGA_ENUM_RX_IO_STANDARD));
  EXPECT_FALSE(ch.cga->has_enum_data(ch.tx, CGA_ENUM_REFCLK_IO_STANDARD));
}

// ---------------------------------------------------------------------------------------------
// User assignments: rail voltages, links and parameter assignments through the name space.

struct NAMED_CHANNELS : CHANNELS {
  // The base class builds the netlist and atoms first, and the constructor body attaches the name
  // space afterwards. mgr owns the name space and so has to be declared before ns. Assignments
  // find their atoms by name, so targets such as "rx_pin" and "mcgb" must match the names given at
  // creation.
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  NAMED_CHANNELS() { c.b().netlist().set_namespace(ns); }
  HDB_ASSIGNMENT* assign(ACF_VARIABLE_TYPE_ENUM variable, const std::string& value, const std::string& target) {
    return platform::test::add_assignment(ns, variable, value, target);
  }
};

// The master clock generation block with an assignment: every (assignment, power class) pair.
TEST_F(CutDwHssiPmaUtilTest, MasterClockBlockRailAssignments) {
  FIXTURE_COMPILE current(9201);
  // The assignment must be a rail the rate's class allows. V30 at 12000 Mbps is too low for the
  // medium class, so the answer is false, V30 is returned as required and the list holds V32. At
  // 18000 Mbps only V37 would do, so a refused assignment leaves the list empty. "NONE" is refused
  // as well, but names no required voltage.
  const struct {
    const char* assigned;
    const char* rate;  // class 0, 1, 2
    bool answer;
    VOLTAGES legal;
    DEV_VOLTAGE_ENUM required;
  } cases[] = {
      {"XCVR_VOLTAGE_30", "10000", true, {V30}, DEV_VOLTAGE_INVALID},
      {"XCVR_VOLTAGE_30", "12000", false, {V32}, V30},
      {"XCVR_VOLTAGE_30", "18000", false, {}, V30},
      {"XCVR_VOLTAGE_32", "10000", true, {V32}, DEV_VOLTAGE_INVALID},
      {"XCVR_VOLTAGE_32", "12000", true, {V32}, DEV_VOLTAGE_INVALID},
      {"XCVR_VOLTAGE_32", "18000", false, {}, V32},
      {"XCVR_VOLTAGE_37", "10000", true, {V37}, DEV_VOLTAGE_INVALID},
      {"XCVR_VOLTAGE_37", "18000", true, {V37}, DEV_VOLTAGE_INVALID},
      {"NONE", "10000", false, {}, DEV_VOLTAGE_INVALID},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.assigned) + " " + row.rate);
    NAMED_CHANNELS ch;
    CDB_ATOM_NODE* mcgb = xcvr(ch.c, CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM, "HSSI_PMA_TX_CGB", "mcgb");
    ch.cga->set_time_data(mcgb, CGA_TIME_PM_CGB_MASTER_DATARATE, mbps(row.rate));
    // The assignment is in place before the utility is made, and the channels are new for each
    // row, so no row sees another's assignment.
    ch.assign(ACF_VAR_XCVR_VCCR_VCCT_VOLTAGE, row.assigned, "mcgb");
    CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
    VOLTAGES list = {V37, V37};
    DEV_VOLTAGE_ENUM required = DEV_VOLTAGE_INVALID;
    EXPECT_EQ(pma.get_vccer_vccet_for_hssi_mcgb(mcgb, list, nullptr, &required), row.answer);
    EXPECT_EQ(list, row.legal);
    EXPECT_EQ(required, row.required);
  }
}

// A buffer's assignment on itself or its pad narrows the rules' rails to the one asked for, or
// answers false with the voltage required; no message then.
TEST_F(CutDwHssiPmaUtilTest, BufferRailAssignments) {
  FIXTURE_COMPILE current(9201);
  // The rules offer all three modes, but part 9201 has no GT channels, which leaves V30 and V32 to
  // choose from. An assignment of V37 is thus refused and the list keeps both rails. "NONE" is
  // refused in the same way without a required voltage; for the master block it empties the list
  // instead.
  const struct {
    const char* target;  // "rx_buf", "rx_pin" or "tx_buf"
    const char* assigned;
    bool answer;
    VOLTAGES legal;
    DEV_VOLTAGE_ENUM required;
  } cases[] = {
      {"rx_buf", "XCVR_VOLTAGE_32", true, {V32}, DEV_VOLTAGE_INVALID},
      {"rx_pin", "XCVR_VOLTAGE_30", true, {V30}, DEV_VOLTAGE_INVALID},
      {"rx_pin", "XCVR_VOLTAGE_37", false, {V30, V32}, V37},  // not a part with GT channels
      {"rx_buf", "NONE", false, {V30, V32}, DEV_VOLTAGE_INVALID},
      {"tx_pin", "XCVR_VOLTAGE_32", true, {V32}, DEV_VOLTAGE_INVALID},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.target) + " " + row.assigned);
    SCOPED_RULES rules({"MID_POWER", "LOW_POWER", "HIGH_PERF"});
    NAMED_CHANNELS ch;
    ch.assign(ACF_VAR_XCVR_VCCR_VCCT_VOLTAGE, row.assigned, row.target);
    platform::MSG_CAPTURE capture;
    // Both the debug level and the switch are turned on before the utility is made, because one of
    // the two expected lines comes from its construction.
    platform::msg_debug_enable("CUT", 2);
    platform::cfg_set_override("cut_dw_hssi_pma_util_debug", "on");
    CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
    platform::cfg_clear_override("cut_dw_hssi_pma_util_debug");
    VOLTAGES list;
    DEV_VOLTAGE_ENUM required = DEV_VOLTAGE_INVALID;
    // The first letter of the target picks the channel: "tx_pin" asks about the transmit buffer,
    // the others about the receive buffer.
    CDB_ATOM_NODE* buffer = row.target[0] == 't' ? ch.tx : ch.rx;
    EXPECT_EQ(pma.get_vccer_vccet_via_kvt_solver(buffer, list, &required), row.answer);
    platform::msg_debug_enable("CUT", 0);
    EXPECT_EQ(list, row.legal);
    EXPECT_EQ(required, row.required);
    EXPECT_TRUE(capture.texts().empty());
    // The debug trace tells the utility was made and names the assignment it found, once each.
    int made = 0;
    int found = 0;
    for (const auto& d : capture.debug_lines()) {
      made += d.text == "CUT_DW_HSSI_PMA_UTIL successfully CREATED";
      found += d.text.rfind("----- Found VCCER/VCCET Voltage ACF assignment of ", 0) == 0;
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(found, 1);
  }
  // A transmit buffer running at no rate does not look at its pad's assignment: it takes the default.
  SCOPED_RULES rules({});
  NAMED_CHANNELS ch;
  ch.assign(ACF_VAR_XCVR_VCCR_VCCT_VOLTAGE, "XCVR_VOLTAGE_37", "tx_pin");
  ch.cga->set_bool_data(ch.tx, CGA_BOOL_TX_PMA_BUFFER_ZERO_RATE, true);
  CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
  platform::MSG_CAPTURE capture;
  VOLTAGES list;
  // The assigned V37 would be refused on this part. Success with V30 and V32, together with the
  // one default-voltage message counted below, shows that the assignment was not used. The rails
  // are all three modes less the GT-only one.
  EXPECT_TRUE(pma.get_vccer_vccet_via_kvt_solver(ch.tx, list, nullptr));
  EXPECT_EQ(list, (VOLTAGES{V30, V32}));
  EXPECT_EQ(capture.texts().size(), 1u);
}

// Links from the pad's link assignment (the alternative one when the first is absent), else 2.
TEST_F(CutDwHssiPmaUtilTest, LinkValuesFromThePad) {
  // SR is stored as 0 and MR as 1. The last two rows fall back to 2: a receive link placed on the
  // transmit pad doesn't count for the transmit buffer, and "NONE" is treated like no assignment.
  const struct {
    ACF_VARIABLE_TYPE_ENUM variable;
    const char* value;
    bool tx;
    int link;
  } cases[] = {
      {ACF_VAR_RX_BUFFER_LINK, "SR", false, 0},   {ACF_VAR_RX_BUFFER_LINK_ALT, "MR", false, 1},
      {ACF_VAR_TX_BUFFER_LINK, "SR", true, 0},    {ACF_VAR_TX_BUFFER_LINK_ALT, "SR", true, 0},
      {ACF_VAR_RX_BUFFER_LINK, "SR", true, 2},    {ACF_VAR_RX_BUFFER_LINK, "NONE", false, 2},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.value) + (row.tx ? " tx" : " rx"));
    NAMED_CHANNELS ch;
    ch.assign(row.variable, row.value, row.tx ? "tx_pin" : "rx_pin");
    CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
    CDB_ATOM_NODE* buffer = row.tx ? ch.tx : ch.rx;
    pma.set_pma_buf_link_value(buffer);
    int link = -1;
    EXPECT_TRUE(ch.cga->get_enum_data(buffer, row.tx ? CGA_ENUM_TX_LINK : CGA_ENUM_RX_LINK, &link));
    EXPECT_EQ(link, row.link);
  }
  NAMED_CHANNELS ch;
  // Both variables are on the same pad with different values. The main one says MR and the
  // alternative SR, so a link of 1 shows that the main one was taken.
  ch.assign(ACF_VAR_RX_BUFFER_LINK, "MR", "rx_pin");
  ch.assign(ACF_VAR_RX_BUFFER_LINK_ALT, "SR", "rx_pin");
  CUT_DW_HSSI_PMA_UTIL pma(&ch.hssi);
  pma.set_pma_buf_link_value(ch.rx);
  int link = -1;
  EXPECT_TRUE(ch.cga->get_enum_data(ch.rx, CGA_ENUM_RX_LINK, &link));
  EXPECT_EQ(link, 1);  // the first kind found decides
  EXPECT_EQ(internal_error_of([&] { pma.set_pma_buf_link_value(ch.cdr); }),
            "basic_type == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM || basic_type == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM");
}

// Parameter assignments: lower-cased, the first of two different values kept with one warning;
// on Pelgar they set the power mode.
TEST_F(CutDwHssiPmaUtilTest, ParameterAssignmentsAndPelgarPowerModes) {
  NAMED_CHANNELS ch;
  // Of the entries on cdr, the first is kept in lower case and the second conflicts with it, which
  // gives the warning. The third repeats the kept value and adds none. "x=1" is dropped because
  // its name is a single character, and the entry on rx_pin belongs to another atom.
  ch.assign(ACF_VAR_XCVR_PARAMETER, "CDR_PLL_POWER_MODE = mid_power", "cdr");
  ch.assign(ACF_VAR_XCVR_PARAMETER, "cdr_pll_power_mode=HIGH_PERF", "cdr");
  ch.assign(ACF_VAR_XCVR_PARAMETER, "cdr_pll_power_mode=mid_power", "cdr");
  ch.assign(ACF_VAR_XCVR_PARAMETER, "x=1", "cdr");
  ch.assign(ACF_VAR_XCVR_PARAMETER, "cmu_fpll_power_mode=low_power", "rx_pin");
  CUT_PG_HSSI_PMA_UTIL pma(&ch.hssi);
  std::map<CDB_ATOM_NODE*, std::map<std::string, std::string>> found;
  // The stale entry checks that the atom's map is replaced and not added to.
  found[ch.cdr] = {{"old", "entry"}};
  platform::MSG_CAPTURE capture;
  pma.get_xcvr_param_assignment(ch.cdr, found);
  EXPECT_EQ(found[ch.cdr], (std::map<std::string, std::string>{{"cdr_pll_power_mode", "mid_power"}}));
  ASSERT_EQ(capture.texts().size(), 1u);
  EXPECT_EQ(capture.texts()[0],
            "Parameter assignment \"cdr_pll_power_mode\" is found with multiple values on \"cdr\". Using value "
            "\"mid_power\" and ignoring \"high_perf\".");

  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  FIXTURE_COMPILE current(9201, "PELGAR");
  CGA_INTERFACE* cga = cga_current_interface();
  // Mode 0 would also allow V30, which this compile's VCCER offers. Its absence from the result
  // below shows that the assignment's mid_power, mode 1, goes before the parameter on the atom.
  cga->set_enum_data(ch.cdr, CGA_ENUM_PM_POWER_MODE_K161, 0);
  VOLTAGES list;
  EXPECT_TRUE(pma.get_power_supply_voltage_for_hssi_atom(ch.cdr, CUT_DW_SUPPLY_VCCER, list, nullptr, nullptr));
  EXPECT_EQ(list, (VOLTAGES{V32, V37}));  // mode 1 from the assignment, not 0
  // A receive buffer of the Pelgar kinds reads its pad's assignments.
  CDB_ATOM_NODE* ov_rx = xcvr(ch.c, CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM, "HSSI_PMA_RX_BUF", "ov_rx");
  // The new buffer joins a cluster with ibuf, and through ibuf it reaches rx_pin. Without this
  // cluster it would have no pad to read the assignment from.
  ch.hssi.add(HINF_CLUSTER_TYPE_RX_CHANNEL, {ch.ibuf, ov_rx});
  ch.assign(ACF_VAR_XCVR_PARAMETER, "pma_rx_buf_pm_ov_rx_path_power_mode=high_perf", "rx_pin");
  cga->set_enum_data(ov_rx, CGA_ENUM_PM_POWER_MODE_K136, 0);
  // The Pelgar utility adds to the list it is given, so V32 and V37 from the query above have to
  // be removed first.
  list.clear();
  EXPECT_TRUE(pma.get_power_supply_voltage_for_hssi_atom(ov_rx, CUT_DW_SUPPLY_VCCER, list, nullptr, nullptr));
  // high_perf is mode 2, which leaves V37 alone, although the atom's own parameter says 0. The
  // fractional PLL's low_power entry on the same pad has no effect, since its name belongs to
  // another kind.
  EXPECT_EQ(list, VOLTAGES{V37});
}

}  // namespace
