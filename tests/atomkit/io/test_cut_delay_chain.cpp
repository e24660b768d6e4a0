// Delay chains: the setting table, pad-to-core chain counts per family, the Dravon utility's
// settings, corners, maxima from the device and defaults, the cascade odometer, delay-chain atoms.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/base/cfg_switches.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"
#include "tests/support/device_fixtures.h"

namespace {

using namespace cut_io_test;

// Lets the tables use plain numbers, including ids that have no row in the setting table, such as
// 500.
CGA_UINT_DATA_ENUM setting(int id) {
  return static_cast<CGA_UINT_DATA_ENUM>(id);
}

// Every row of the setting table, ids between and past the rows, and every kind of the netlist.
TEST(CutDelayChain, SettingTable) {
  struct ROW {
    // One id and the five values looked up from it, in the order of the checks below: the
    // assignment variable, the netlist's bool, the device's bool, the device's maximum and the
    // timing-model id.
    int id, acf, cga_bool, dev_bool, dev_max, dtm;
  };
  // Ids without a row give 0 for the variable and the timing-model id and -1 for the other three:
  // 0, 297, 450 and 500 show this before, between and after the rows. A timing-model id of 0 does
  // not mark an unknown id by itself, since 446 and its neighbours have it too. Rows may share
  // values: 446 and 447 differ just in the netlist's bool, 27 against 28.
  const ROW rows[] = {
      {15, 1036, 107, 29, 26, 277},   {12, 1031, 104, 28, 25, 276},   {13, 1031, 105, 28, 25, 276},
      {16, 1039, 108, 35, 28, 279},   {14, 1038, 106, 34, 27, 275},   {17, 1049, 109, 37, 29, 285},
      {18, 1050, 110, 38, 30, 286},   {19, 1047, 111, 39, 31, 287},   {144, 1132, 264, 80, 58, 824},
      {145, 1134, 263, 81, 59, 825},  {146, 1135, 261, 82, 60, 826},  {147, 1135, 262, 82, 60, 826},
      {148, 1136, 265, 83, 61, 827},  {149, 1137, 266, 84, 62, 830},  {150, 1139, 267, 85, 63, 831},
      {151, 1140, 268, 86, 63, 831},  {152, 1141, 269, 87, 64, 832},  {153, 1143, 270, 88, 65, 833},
      {154, 1145, 271, 89, 64, 832},  {155, 1146, 272, 90, 65, 833},  {156, 1150, 273, 91, 66, 834},
      {157, 1151, 274, 92, 67, 834},  {158, 1152, 275, 93, 68, 834},  {294, 1036, 436, 29, 26, 277},
      {296, 1037, 437, 29, 26, 277},  {295, 1048, 435, 120, 77, 287}, {298, 1147, 450, 131, 78, 832},
      {299, 1148, 451, 132, 79, 833}, {300, 1133, 445, 133, 80, 1041}, {301, 1144, 448, 136, 83, 1044},
      {302, 1153, 452, 138, 85, 1045}, {303, 1149, 446, 137, 84, 1044}, {304, 1138, 444, 134, 81, 1042},
      {305, 1142, 449, 135, 82, 1043}, {446, 1224, 27, 158, 87, 0},    {447, 1224, 28, 158, 87, 0},
      {430, 1225, 29, 159, 88, 0},    {431, 1226, 30, 160, 89, 0},    {448, 1227, 31, 161, 91, 0},
      {449, 1228, 32, 162, 92, 0},    {500, 0, -1, -1, -1, 0},        {0, 0, -1, -1, -1, 0},
      {297, 0, -1, -1, -1, 0},        {450, 0, -1, -1, -1, 0},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(CUT_ATOM_IO::get_delay_chain_acf_variable(setting(row.id)), row.acf);
    EXPECT_EQ(CUT_ATOM_IO::get_delay_chain_cga_bool_enum(setting(row.id)), row.cga_bool);
    EXPECT_EQ(CUT_ATOM_IO::get_delay_chain_dev_bool_enum(setting(row.id)), row.dev_bool);
    EXPECT_EQ(CUT_ATOM_IO::get_delay_chain_dev_max_delay_value_enum(setting(row.id)), row.dev_max);
    EXPECT_EQ(CUT_ATOM_IO::get_delay_chain_dtm_enum(setting(row.id)), row.dtm);
  }
  // The overload for the netlist's chain kinds. Kinds 2 to 9 have a variable; 1 and 10, one step
  // outside on either side, give 0.
  const int kinds[][2] = {{2, 964}, {3, 965}, {4, 966}, {5, 959}, {6, 962},
                          {7, 963}, {8, 953}, {9, 960}, {1, 0},   {10, 0}};
  for (const auto& [kind, variable] : kinds) {
    EXPECT_EQ(CUT_ATOM_IO::get_delay_chain_acf_variable(static_cast<DB_DELAY_CHAIN_TYPE>(kind)), variable) << kind;
  }
}

// Pad-to-core chains: Dravon-based families have one, or two with the switch; the rest none. The
// object's count of chains follows for kind 8 and is 1 for any other kind.
TEST(CutDelayChain, PadToCoreChainsPerFamily) {
  IO_CELLS c;
  CDB_ATOM_NODE* pad = c.pad("pad");
  for (bool dual : {false, true}) {
    // Set anew on every pass, and the counts below are expected to follow it, so the switch has to
    // be read after this point and not once for the whole run.
    platform::cfg_set_override("ENABLE_DUAL_PAD_TO_CORE_DELAY_CHAIN", dual ? "on" : "off");
    for (DEV_FAMILY_ENUM family : DEV_FAMILY_MANAGER().get_families()) {
      const DEV_FAMILY_ENUM base = DEV_FAMILY_MANAGER().get_base_family_enum(family);
      // The "or" binds tighter than the conditional, so the whole comparison is the condition.
      // With the switch on, a family based on Dravon or Tavik 10 GX gives 2, with it off 1, and
      // any other base gives 0 either way.
      const int expected = base == DEV_FAMILY_DRAVON || base == DEV_FAMILY_TAVIK10GX ? (dual ? 2 : 1) : 0;
      EXPECT_EQ(CUT_ATOM_IO::get_max_pad_to_core_delay_chains(family), expected) << dstr_get_debug_string(family);
      std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, family, false));
      EXPECT_EQ(io->get_num_delay_chains(pad, static_cast<DB_DELAY_CHAIN_TYPE>(8)), expected);
      // Stays 1 even for a family whose count for kind 8 is 0, so callers must not take one kind's
      // count for another's.
      EXPECT_EQ(io->get_num_delay_chains(pad, static_cast<DB_DELAY_CHAIN_TYPE>(2)), 1);
    }
  }
  // An override stays in place until it is cleared, and later tests must see the switch's own
  // value.
  platform::cfg_clear_override("ENABLE_DUAL_PAD_TO_CORE_DELAY_CHAIN");
}

TEST(CutDelayChain, OdometerVisitsEveryCombination) {
  // The arguments are counts of values, not largest values: the first digit runs over 0 and 1, the
  // second over 0 to 2, which makes 2 * 3 = 6 combinations.
  CUT_CASCADE_CHAIN_VALUE_COUNTER counter({2, 3});
  // Starts with the combination the counter holds when it is built, because the first call of incr
  // already returns the next one. Five more calls then complete the six.
  std::vector<std::vector<unsigned>> seen = {{0, 0}};
  for (int i = 0; i < 5; ++i) seen.push_back(counter.incr());
  EXPECT_EQ(seen, (std::vector<std::vector<unsigned>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}));
  EXPECT_FALSE(counter.overflow());
  // The sixth step carries out of the last digit. The counter goes back to all zeros and raises
  // the overflow flag, which is the one way to tell this state from a fresh start. Calling reset
  // clears the flag.
  EXPECT_EQ(counter.incr(), (std::vector<unsigned>{0, 0}));
  EXPECT_TRUE(counter.overflow());
  EXPECT_EQ(counter.reset(), (std::vector<unsigned>{0, 0}));
  EXPECT_FALSE(counter.overflow());
  // Counts of combinations for cascades of several shapes.
  for (const std::vector<unsigned>& maxima : std::vector<std::vector<unsigned>>{{4}, {2, 2, 2}, {3, 1, 5}, {1, 7}}) {
    CUT_CASCADE_CHAIN_VALUE_COUNTER odometer(maxima);
    // Starts at 1 for the initial combination; the step that overflows ends the loop without being
    // counted. For {4} there are three good steps, so 4. In {3, 1, 5} the middle digit has the
    // single value 0 and passes each carry on, which gives 15.
    unsigned steps = 1;
    while (odometer.incr(), !odometer.overflow()) ++steps;
    unsigned product = 1;
    for (unsigned m : maxima) product *= m;
    EXPECT_EQ(steps, product);
  }
  // A cascade needs at least one chain.
  EXPECT_EQ(internal_error_of([] { CUT_CASCADE_CHAIN_VALUE_COUNTER({}); }), "m_max.size() > 0");
  // Here every maximum equals the starting value 0, so the counter would begin at its own end. The
  // constructor compares the two lists and refuses.
  EXPECT_EQ(internal_error_of([] { CUT_CASCADE_CHAIN_VALUE_COUNTER({0, 0}); }),
            "!equal(m_max.begin(), m_max.end(), m_current.begin())");
  // Pairs order by delay.
  std::vector<std::pair<std::vector<unsigned>, int>> pairs = {{{1}, 30}, {{2}, 10}, {{3}, 20}};
  // Sorts by the delay in the second member, smallest first: 10, 20, 30. The settings {2}, {3},
  // {1} just travel along.
  std::sort(pairs.begin(), pairs.end(), CUT_CASCADE_CHAIN_SETTING_DELAY_PAIR_COMP());
  EXPECT_EQ(pairs.front().second, 10);
  EXPECT_EQ(pairs.back().second, 30);
}

// Every family's typical device: the utility describes the chains and their largest settings from
// the device data.
TEST(CutDelayChain, DravonUtilityOnEveryFamily) {
  std::string error;
  const auto index = platform::dev_data_index(&error);
  // Must be fatal, since the loop below reads through the index for each family.
  ASSERT_NE(index, nullptr) << error;
  for (DEV_FAMILY_ENUM family : DEV_FAMILY_MANAGER().get_families()) {
    SCOPED_TRACE(dstr_get_debug_string(family));
    // The utility takes the largest settings from the current device, so the family's typical part
    // has to be current before any setting is asked for.
    platform::SCOPED_CURRENT_DEVICE device(index->typical_part_of(family));
    ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
    platform::CGA_SCOPED_FAMILY cga(family);
    std::unique_ptr<CUT_DELAY_CHAIN_UTIL> util(CUT_DELAY_CHAIN_UTIL::create_util(nullptr, family));
    // Fatal because the list comes back as a bare pointer, and the next lines read five elements
    // from it.
    ASSERT_EQ(util->get_num_supported_delay_chain_types(), 5);
    const CGA_UINT_DATA_ENUM* types = util->get_supported_delay_chain_types();
    EXPECT_EQ(std::vector<int>(types, types + 5), (std::vector<int>{446, 430, 431, 448, 449}));
    const CGA_UINT_DATA_ENUM* autos = util->get_supported_auto_delay_chain_types();
    // The automatic list leaves out 449, and neither list holds 447, although the setting table
    // has a row for it. A chain that is known to the table is thus not always one the utility
    // offers.
    EXPECT_EQ(std::vector<int>(autos, autos + util->get_num_supported_auto_delay_chain_types()),
              (std::vector<int>{446, 430, 431, 448}));
    const DEV_BASIC_INFO* basic = device.get()->get_basic_info();
    for (int i = 0; i < 5; ++i) {
      const DEV_BASIC_INFO_INT_DATA_ENUM max_id = CUT_ATOM_IO::get_delay_chain_dev_max_delay_value_enum(types[i]);
      // Must be checked before the value is read. The id comes from the setting table, so this
      // also ties the table to what the device data really holds.
      ASSERT_TRUE(basic->is_valid_int_enum(max_id)) << types[i];
      // Settings count from 0, so a device maximum of n allows 0 to n - 1. The subtraction has no
      // lower limit here, which is fine for a maximum of 1 or more; smaller ones have their own
      // test.
      EXPECT_EQ(util->get_max_delay_chain_setting(types[i]), static_cast<unsigned>(basic->get_int_data(max_id) - 1));
      EXPECT_TRUE(basic->get_bool_data(CUT_ATOM_IO::get_delay_chain_dev_bool_enum(types[i])));
    }
    // An id without a row has no device maximum to look up, and the answer is 0, the same as for a
    // chain the device does not describe.
    EXPECT_EQ(util->get_max_delay_chain_setting(setting(500)), 0u);
    EXPECT_EQ(util->get_max_delay_chain_setting(setting(144)), 0u) << "a chain the device does not describe";
    EXPECT_FALSE(util->has_fine_delay_chain(setting(446)));
    EXPECT_EQ(util->get_fine_delay_chain_type(setting(446)), -1);
  }
}

// The largest setting is one below the device's maximum. A maximum of 0 or below, which a device
// file may hold, leaves setting 0 only; the largest maximum the reader takes gives one less.
TEST(CutDelayChain, LargestSettingOneBelowTheDevicesMaximum) {
  // The maximum is kept as text because it is pasted into the device file, so the reader is tested
  // along with it. The row with -2147483648 matters most: taking one away before testing for a
  // value of 0 or below would overflow an int.
  const struct {
    const char* max;
    unsigned expected;
  } rows[] = {{"2", 1}, {"1", 0}, {"0", 0}, {"-1", 0}, {"-2147483648", 0}, {"88", 87}, {"2147483647", 2147483646u}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.max);
    // The device gives a maximum for chain 448 and for nothing else, which is what the check on
    // 449 at the end of the loop relies on.
    const std::string text = R"({"format": "korvan-device", "version": 1, "family": "DRAVON", "device": "DC1",
"basic": {"int": {"DELAY_CHAIN_448_MAX_DELAY": )" + std::string(row.max) + "}}}\n";
    std::string error;
    auto device = platform::test::one_part_device("DRAVON", "DC1", 9411, text, &error);
    ASSERT_NE(device, nullptr) << error;
    // Takes over the device, so the pointer must not be used after this line; the null check has
    // to stand before it.
    const platform::SCOPED_CURRENT_DEVICE current(std::move(device));
    const platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_DRAVON);
    std::unique_ptr<CUT_DELAY_CHAIN_UTIL> util(CUT_DELAY_CHAIN_UTIL::create_util(nullptr, DEV_FAMILY_DRAVON));
    EXPECT_EQ(util->get_max_delay_chain_setting(setting(448)), row.expected);
    EXPECT_EQ(util->get_max_delay_chain_setting(setting(449)), 0u) << "a maximum the device does not give";
  }
}

TEST(CutDelayChain, CornersFollowTheSwitches) {
  std::string error;
  const auto index = platform::dev_data_index(&error);
  platform::SCOPED_CURRENT_DEVICE device(index->typical_part_of(DEV_FAMILY_DRAVON));
  ASSERT_NE(device.get(), nullptr);
  struct ROW {
    const char* all;
    const char* multi;
    std::vector<CUT_TIMING_MODEL> corners;
  };
  // The switch for all corners wins: with it on there are three corners whatever the other one
  // says. The multi-corner switch matters when the first is off, and then adds the fast corner
  // without the slow-cold one.
  const ROW rows[] = {
      {"off", "off", {CUT_SLOW_HOT_MODEL}},
      {"off", "on", {CUT_SLOW_HOT_MODEL, CUT_FAST_MODEL}},
      {"on", "off", {CUT_SLOW_HOT_MODEL, CUT_SLOW_COLD_MODEL, CUT_FAST_MODEL}},
      {"on", "on", {CUT_SLOW_HOT_MODEL, CUT_SLOW_COLD_MODEL, CUT_FAST_MODEL}},
  };
  for (const ROW& row : rows) {
    platform::cfg_set_override("cut_delay_chain_optimize_for_all_corners", row.all);
    platform::cfg_set_override("fsac_auto_dc_multi_corner", row.multi);
    // Created after both overrides are in place and anew for every row, so the corners are right
    // whether the utility reads the switches when built or when asked.
    std::unique_ptr<CUT_DELAY_CHAIN_UTIL> util(CUT_DELAY_CHAIN_UTIL::create_util(nullptr, DEV_FAMILY_DRAVON));
    const int count = util->get_num_timing_corners_to_model();
    const CUT_TIMING_MODEL* corners = util->get_timing_corners_to_model();
    // Copies the corners out of the utility's list, whose length is known just from the separate
    // count, so that the two can be compared as vectors.
    EXPECT_EQ(std::vector<CUT_TIMING_MODEL>(corners, corners + count), row.corners) << row.all << row.multi;
  }
  platform::cfg_clear_override("cut_delay_chain_optimize_for_all_corners");
  platform::cfg_clear_override("fsac_auto_dc_multi_corner");
  EXPECT_EQ(CUT_DELAY_CHAIN_UTIL::get_dat_timing_model(CUT_SLOW_HOT_MODEL), DAT_SLOW_MODEL);
  EXPECT_EQ(CUT_DELAY_CHAIN_UTIL::get_dat_timing_model(CUT_FAST_MODEL), DAT_FAST_MODEL);
  // The slow-cold corner has no counterpart among the two models this conversion gives, so asking
  // for it is an internal error. A caller that goes through all corners must handle this one
  // separately.
  EXPECT_EQ(internal_error_of([] { CUT_DELAY_CHAIN_UTIL::get_dat_timing_model(CUT_SLOW_COLD_MODEL); }),
            "dtm != DAT_FASTEST_SLOW_MODEL");
  EXPECT_STREQ(CUT_DELAY_CHAIN_UTIL::get_timing_mondel_type_string(CUT_SLOW_COLD_MODEL), "Slow-Cold Model");
  // A value outside the enum gets a fallback text and no error, so the function can be used in
  // messages about bad values.
  EXPECT_STREQ(CUT_DELAY_CHAIN_UTIL::get_timing_mondel_type_string(static_cast<CUT_TIMING_MODEL>(9)), "Unknown Model");
}

// The Dravon utility on the family's typical device, with the family's attribute interface.
struct DRAVON_UTIL {
  // Static because it supplies the initial value of the first member, before the rest of the
  // object exists. It gives -1 when the index cannot be read, and uses a non-fatal check because
  // it returns a value.
  static int typical_part() {
    std::string error;
    const auto index = platform::dev_data_index(&error);
    EXPECT_NE(index, nullptr) << error;
    return index != nullptr ? index->typical_part_of(DEV_FAMILY_DRAVON) : -1;
  }
  // The order of these members matters. They are built from top to bottom and the utility's
  // initializer asks the device, so the device must come first; they are destroyed in reverse, so
  // the utility goes while device and family are still set.
  platform::SCOPED_CURRENT_DEVICE device{typical_part()};
  platform::CGA_SCOPED_FAMILY family{DEV_FAMILY_DRAVON};
  // Stays null when the device could not be loaded. Every test that uses this struct has to check
  // it first.
  std::unique_ptr<CUT_DELAY_CHAIN_UTIL> util{device.get() != nullptr
                                                 ? CUT_DELAY_CHAIN_UTIL::create_util(nullptr, DEV_FAMILY_DRAVON)
                                                 : nullptr};
};

// Follows one pad through a series of changes, each made on top of the one before, so the order of
// the steps is part of the test.
TEST(CutDelayChain, DefaultOfTheInputRegisterChain) {
  DRAVON_UTIL d;
  ASSERT_NE(d.util, nullptr) << platform::dmgr_last_error();
  CGA_INTERFACE* const cga = d.family.get();
  CUT_DELAY_CHAIN_UTIL* const util = d.util.get();
  IO_CELLS c;
  CDB_ATOM_NODE* pad = c.pad("pad");
  CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
  c.pad_to_ibuf(pad, ibuf);
  EXPECT_EQ(util->get_default_setting(pad, setting(448)), 0u) << "no fan-out";
  CDB_ATOM_NODE* reg = c.reg("reg", "IO_IN_FF");
  c.wire(ibuf, 114, reg, DB_DATA_IN);
  // A single IO input register at its data input raises the default of chain 448 from 0 to 125.
  // Chain 446 on the same pad is not affected and stays 0.
  EXPECT_EQ(util->get_default_setting(pad, setting(448)), 125u);
  EXPECT_EQ(util->get_default_setting(pad, setting(446)), 0u);
  // The switch replaces the value 125, but a negative number does not count: -4 still gives 125,
  // while 40 is taken as it is.
  platform::cfg_set_override("cut_default_io_12_lane_input_data_delay_chain_setting", "-4");
  EXPECT_EQ(util->get_default_setting(pad, setting(448)), 125u) << "a negative switch counts as 125";
  platform::cfg_set_override("cut_default_io_12_lane_input_data_delay_chain_setting", "40");
  EXPECT_EQ(util->get_default_setting(pad, setting(448)), 40u);
  platform::cfg_clear_override("cut_default_io_12_lane_input_data_delay_chain_setting");
  // The flag sits on the register the buffer feeds, not on the pad the question is about.
  ASSERT_TRUE(cga->set_bool_data(reg, CGA_BOOL_IO_12LANE_BLOCKED, true));
  EXPECT_EQ(util->get_default_setting(pad, setting(448)), 0u) << "blocked";
  // Lifts the block again, so that the 0 expected at the end can only be due to the atom added
  // next.
  ASSERT_TRUE(cga->set_bool_data(reg, CGA_BOOL_IO_12LANE_BLOCKED, false));
  // Has the port 14525 and no other. Wired beside the register, which still qualifies by itself,
  // it brings the default down to 0.
  CDB_ATOM_NODE* other = c.b().netlist().create_dynamic(dynamic_type("cut_io_test_delay_ctrl", {}), "ctrl",
                                                         {{iport(14525), 0}}, {});
  c.wire(ibuf, 114, other, 14525);
  EXPECT_EQ(util->get_default_setting(pad, setting(448)), 0u) << "an atom of the second kind anywhere";
}

// The 12-lane flag read in both forms (the bool, or the enum at 1), and each qualifying fan-out
// overwriting what an earlier one found: the last IO input register or DDIO input decides.
TEST(CutDelayChain, TheLastInputRegisterDecidesTheDefault) {
  DRAVON_UTIL d;
  ASSERT_NE(d.util, nullptr) << platform::dmgr_last_error();
  CGA_INTERFACE* const cga = d.family.get();
  CUT_DELAY_CHAIN_UTIL* const util = d.util.get();
  struct LOAD {
    int port;
    // The flag is written in its enum form. The value 1 blocks; 0 and 2 do not, so the test is for
    // exactly 1 and not for any value but zero.
    int blocked_enum;                // -1: not set
    const char* mode = "IO_IN_FF";  // a register's implementation; null: a DDIO input
  };
  // A load that qualifies writes the result anew, whether to 125 or to 0: a clock pin of an IO
  // input register after a data pin gives 0, and the other order gives 125. A load that does not
  // qualify leaves it alone, so the clock of an IO output register after the data pin still gives
  // 125.
  const struct {
    const char* what;
    std::vector<LOAD> loads;
    unsigned expected;
  } rows[] = {
      {"the enum at 1 blocks", {{DB_DATA_IN, 1}}, 0},
      {"the enum at 0 does not", {{DB_DATA_IN, 0}}, 125},
      {"the enum at 2 does not", {{DB_DATA_IN, 2}}, 125},
      {"a blocked register, then one that is not", {{DB_DATA_IN, 1}, {DB_DATA_IN, 0}}, 125},
      {"a register that is not blocked, then a blocked one", {{DB_DATA_IN, 0}, {DB_DATA_IN, 1}}, 0},
      {"the data input, then a clock", {{DB_DATA_IN, -1}, {DB_CLOCK, -1}}, 0},
      {"a clock, then the data input", {{DB_CLOCK, -1}, {DB_DATA_IN, -1}}, 125},
      {"a DDIO input at its data input", {{DB_DATA_IN, -1, nullptr}}, 125},
      {"a blocked DDIO input", {{DB_DATA_IN, 1, nullptr}}, 0},
      {"an IO output register at its data input", {{DB_DATA_IN, -1, "IO_OUT_FF"}}, 0},
      {"the data input, then an IO output register's clock", {{DB_DATA_IN, -1}, {DB_CLOCK, -1, "IO_OUT_FF"}}, 125},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    IO_CELLS c;
    CDB_ATOM_NODE* pad = c.pad("pad");
    CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
    c.pad_to_ibuf(pad, ibuf);
    int n = 0;
    for (const LOAD& load : row.loads) {
      // The loads share one netlist, and the counter gives them different names. They are wired in
      // the order of the row, which is the order the fan-out is expected to be read in.
      const std::string name = "load" + std::to_string(n++);
      CDB_ATOM_NODE* reg = load.mode ? c.reg(name, load.mode) : c.ddio_in(name);
      c.wire(ibuf, 114, reg, load.port);
      if (load.blocked_enum >= 0) {
        ASSERT_TRUE(cga->set_enum_data(reg, CGA_ENUM_IO_12LANE_BLOCKED, load.blocked_enum));
      }
    }
    EXPECT_EQ(util->get_default_setting(pad, setting(448)), row.expected);
  }
}

// The memory-interface class of a pin: with a partner whose input buffer has a pad on its bar leg,
// differential for the standards 32, 33, 88 and 89 and none otherwise; without one, a DDIO input
// marked as such, else SSTL for 28 to 31, 86 and 87, HSTL for 45, 46, 49, 50, 77 and 78, else none.
TEST(CutDelayChain, MemoryInterfaceClassOfAPin) {
  DRAVON_UTIL d;
  ASSERT_NE(d.util, nullptr) << platform::dmgr_last_error();
  CGA_INTERFACE* const cga = d.family.get();
  CUT_DELAY_CHAIN_UTIL* const util = d.util.get();
  // PAIRED has an input buffer with pads on both legs. TRUE_LEG_ONLY has the buffer but no pad on
  // the bar leg, and NO_BUFFER is just a pad; the last two are treated as if no partner had been
  // given.
  enum class PARTNER { NONE, PAIRED, TRUE_LEG_ONLY, NO_BUFFER };
  struct ROW {
    int standard;
    PARTNER partner;
    bool ddio;
    CUT_DDR_MEMORY_TYPE_ENUM expected;
  };
  std::vector<ROW> rows;
  for (int standard : {32, 33, 88, 89}) rows.push_back({standard, PARTNER::PAIRED, false, CUT_DDR_DIFF});
  // With a real partner the single-ended classes are out of reach: 28, 31 and 87 would be SSTL
  // alone but give none here. The values 34 and 90 lie just past the differential ones.
  for (int standard : {28, 31, 34, 87, 90}) rows.push_back({standard, PARTNER::PAIRED, false, CUT_DDR_NONE});
  // The partner is looked at before the DDIO flag, so the flag on this pin has no effect.
  rows.push_back({28, PARTNER::PAIRED, true, CUT_DDR_NONE});
  for (int standard : {28, 29, 30, 31, 86, 87}) rows.push_back({standard, PARTNER::NONE, false, CUT_DDR_SSTL});
  for (int standard : {45, 46, 49, 50, 77, 78}) rows.push_back({standard, PARTNER::NONE, false, CUT_DDR_HSTL});
  // The neighbours of the accepted ranges, to fix their ends: 47 and 48 fall in the gap between 46
  // and 49. The standards 32 and 88 are differential, but without a partner they give none.
  for (int standard : {27, 32, 44, 47, 48, 51, 76, 79, 85, 88}) rows.push_back({standard, PARTNER::NONE, false, CUT_DDR_NONE});
  rows.push_back({0, PARTNER::NONE, true, CUT_DDR_DDIO});
  // The flag goes before the standard: 28 alone would be SSTL.
  rows.push_back({28, PARTNER::NONE, true, CUT_DDR_DDIO});
  // A partner without a pad on its buffer's bar leg, or without an input buffer, is no partner.
  rows.push_back({32, PARTNER::TRUE_LEG_ONLY, false, CUT_DDR_NONE});
  rows.push_back({28, PARTNER::TRUE_LEG_ONLY, false, CUT_DDR_SSTL});
  rows.push_back({45, PARTNER::NO_BUFFER, false, CUT_DDR_HSTL});
  for (const ROW& row : rows) {
    SCOPED_TRACE(testing::Message() << "standard " << row.standard << " partner " << static_cast<int>(row.partner)
                                    << (row.ddio ? " ddio" : ""));
    IO_CELLS c;
    CDB_ATOM_NODE* pin = c.pad("pin");
    CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
    c.pad_to_ibuf(pin, ibuf);
    ASSERT_TRUE(cga->set_enum_data(pin, CGA_ENUM_IO_STANDARD, row.standard));
    CDB_ATOM_NODE* ddio = c.ddio_in("ddio");
    c.wire(ibuf, 114, ddio, DB_DATA_IN);
    // The pin feeds a DDIO input in every row and just the flag differs, so being wired to one is
    // not enough for the DDIO class.
    ASSERT_TRUE(cga->set_bool_data(ddio, CGA_BOOL_DDIO_INPUT_FLAG, row.ddio));
    CDB_ATOM_NODE* partner = nullptr;
    if (row.partner != PARTNER::NONE) {
      partner = c.pad("partner");
      if (row.partner != PARTNER::NO_BUFFER) {
        CDB_ATOM_NODE* partner_ibuf = c.ibuf("partner_ibuf");
        c.pad_to_ibuf(partner, partner_ibuf);
        // The third argument puts the extra pad on the bar leg of the partner's buffer. This is
        // the step that turns a lone pad into a usable partner.
        if (row.partner == PARTNER::PAIRED) c.pad_to_ibuf(c.pad("partner_n"), partner_ibuf, true);
      }
    }
    EXPECT_EQ(util->get_mem_type_index(pin, partner), row.expected);
  }
}

// Each source and load kind a chain's rule names, on both sides: the output chains (430 data, 431
// output enable, enable driven) apply unless a PLL's clock output (either clock kind) drives the
// buffer's data; the input chains 448 and 449 apply where the input buffer feeds a DDIO input or an
// IO input register at its data input (448), or an atom with the port 14525 at one of 14525 .. 14539
// (449).
TEST(CutDelayChain, EachSourceAndLoadKindTheRulesName) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  struct OUTPUT_ROW {
    const char* what;
    CDB_ATOM_TYPE source_type;
    DB_OUTPUT_PORT_TYPE source_port;
    bool applies;
  };
  // Both halves of the rule are tested separately: a PLL driving from an output that is no clock,
  // and a clock output on an atom that is no PLL. In both cases the chains still apply.
  const OUTPUT_ROW outputs[] = {
      {"a PLL's clock output", CDB_ATOM_VELMORAV_PLL_ENUM, DB_CLOCK_OUT, false},
      {"a PLL's external clock output", CDB_ATOM_VELMORAV_PLL_ENUM, DB_EXTCLK, false},
      {"another output of a PLL", CDB_ATOM_VELMORAV_PLL_ENUM, DB_DATA_OUT, true},
      {"a clock output of an atom that is no PLL", CDB_ATOM_DRAVON_CLKBUF_ENUM, DB_CLOCK_OUT, true},
  };
  for (const OUTPUT_ROW& row : outputs) {
    SCOPED_TRACE(row.what);
    IO_CELLS c;
    CDB_ATOM_NODE* pad = c.pad("pad");
    CDB_ATOM_NODE* obuf = c.obuf("obuf");
    c.obuf_to_pad(obuf, pad);
    CDB_ATOM_NODE* source = c.b().atom(row.source_type, "source", {}, {{row.source_port, 0}});
    c.b().wire(source, row.source_port, obuf, iport(9));
    CDB_ATOM_NODE* enable = c.lut("enable");
    // Chain 431 also wants its enable driven. With a plain LUT on input 22 in every row, the
    // source of the data input is the only thing left to decide, and both chains give the same
    // answer.
    c.b().wire(enable, DB_COMB_OUT, obuf, iport(22));
    EXPECT_EQ(io->is_delay_chain_applicable(pad, setting(430)), row.applies);
    EXPECT_EQ(io->is_delay_chain_applicable(pad, setting(431)), row.applies);
  }
  struct INPUT_ROW {
    const char* what;
    // A function and not an atom, because each row has a netlist of its own and the load must be
    // created in that one.
    std::function<CDB_ATOM_NODE*(IO_CELLS&)> load;
    int port;
    bool chain_448, chain_449;
  };
  // One atom with ports at both ends of the counted range, one just past it, and a plain data
  // input. It shows that having port 14525 is not enough; the port the buffer really feeds must
  // lie in the range.
  const auto with_14525 = [](IO_CELLS& c) {
    return c.b().netlist().create_dynamic(dynamic_type("cut_io_test_lane", {}), "lane",
                                          {{iport(14525), 0}, {iport(14539), 0}, {iport(14540), 0}, {DB_DATA_IN, 0}},
                                          {});
  };
  const INPUT_ROW inputs[] = {
      {"a DDIO input at its data input", [](IO_CELLS& c) { return c.ddio_in("ddio"); }, DB_DATA_IN, true, false},
      {"a DDIO input at its clock", [](IO_CELLS& c) { return c.ddio_in("ddio"); }, DB_CLOCK, false, false},
      {"an IO input register at its data input", [](IO_CELLS& c) { return c.reg("reg", "IO_IN_FF"); }, DB_DATA_IN,
       true, false},
      {"an IO output register at its data input", [](IO_CELLS& c) { return c.reg("reg", "IO_OUT_FF"); }, DB_DATA_IN,
       false, false},
      {"an atom with port 14525, at 14525", with_14525, 14525, false, true},
      {"the same atom at 14539, the last port counted", with_14525, 14539, false, true},
      {"the same atom at 14540, past the ports counted", with_14525, 14540, false, false},
      {"the same atom at its data input", with_14525, DB_DATA_IN, false, false},
      {"a LUT, which has no port 14525", [](IO_CELLS& c) { return c.lut("core"); }, DB_DATA_A, false, false},
  };
  for (const INPUT_ROW& row : inputs) {
    SCOPED_TRACE(row.what);
    IO_CELLS c;
    CDB_ATOM_NODE* pad = c.pad("pad");
    CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
    c.pad_to_ibuf(pad, ibuf);
    c.wire(ibuf, 114, row.load(c), row.port);
    EXPECT_EQ(io->is_delay_chain_applicable(pad, setting(448)), row.chain_448);
    EXPECT_EQ(io->is_delay_chain_applicable(pad, setting(449)), row.chain_449);
  }
}

// An input buffer that feeds a PLL's reference inputs (its clock, the transceiver clock, the
// non-core input 179) has no path to the core through them; any other PLL input is one.
TEST(CutDelayChain, PllReferenceInputsAreNoPathToTheCore) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  // Clears the current device for the test, so that no device data can answer the question in
  // place of the wiring.
  const platform::SCOPED_CURRENT_DEVICE none;
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  const struct {
    DB_INPUT_PORT_TYPE port;
    bool to_core;
  } rows[] = {{DB_CLOCK, false}, {DB_PLL_XCVR_CLK, false}, {DB_PLL_NONCORE_IN_179, false}, {DB_DATA_IN, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.port);
    IO_CELLS c;
    CDB_ATOM_NODE* pad = c.pad("pad");
    CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
    c.pad_to_ibuf(pad, ibuf);
    // The PLL has just the one input under test, so no other load can give the pad a path to the
    // core.
    CDB_ATOM_NODE* pll = c.b().atom(CDB_ATOM_VELMORAV_PLL_ENUM, "pll", {{row.port, 0}}, {});
    c.wire(ibuf, 114, pll, row.port);
    EXPECT_EQ(io->has_input_path_to_core(pad), row.to_core);
  }
}

TEST(CutDelayChain, ApplicabilityOfTheCellsChains) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  IO_CELLS c;
  CDB_ATOM_NODE* pad = c.pad("pad");
  CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
  CDB_ATOM_NODE* obuf = c.obuf("obuf");
  c.pad_to_ibuf(pad, ibuf);
  c.obuf_to_pad(obuf, pad);
  ASSERT_TRUE(family.get()->set_bool_data(pad, CGA_BOOL_IS_DQS, false));
  // The two families differ in one check, the one on chain 431 with its enable unconnected; the
  // others must agree.
  for (DEV_FAMILY_ENUM f : {DEV_FAMILY_PELGAR, DEV_FAMILY_TAVIK10GX}) {
    std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, f, false));
    // The buffer's data input has no driver at all here. Chain 430 applies all the same, since it
    // is ruled out by a PLL clock as the source and not by the lack of one.
    EXPECT_TRUE(io->is_delay_chain_applicable(pad, setting(430)));
    // Output enable unconnected: only family 54 without an output register goes on.
    EXPECT_EQ(io->is_delay_chain_applicable(obuf, setting(431)), f == DEV_FAMILY_TAVIK10GX);
    EXPECT_FALSE(io->is_delay_chain_applicable(pad, setting(448)));
    // Id 12 has a row in the setting table, yet this utility does not handle it. Being in the
    // table does not make an id a valid argument here.
    EXPECT_EQ(internal_error_of([&] { io->is_delay_chain_applicable(pad, setting(12)); }), "Unknown Delay Chain for Coriel");
  }
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  CDB_ATOM_NODE* reg = c.reg("reg", "IO_IN_FF");
  c.wire(ibuf, 114, reg, DB_DATA_IN);
  // The same question was false above when the input buffer had no load; the register at its data
  // input is what changed.
  EXPECT_TRUE(io->is_delay_chain_applicable(pad, setting(448)));
  // Pad-to-core chains need a path to the core: an input buffer feeding only its register has none
  // (without the device flag).
  {
    platform::SCOPED_CURRENT_DEVICE none;
    EXPECT_FALSE(io->has_input_path_to_core(pad));
    EXPECT_FALSE(io->is_delay_chain_applicable(pad, setting(446)));
    CDB_ATOM_NODE* core = c.lut("core");
    c.wire(ibuf, 114, core, DB_DATA_A);
    // Marks the core input as using chain kind 8 at index 0. Of the two pad-to-core settings 446
    // then applies and 447 does not, although both share one assignment variable.
    NETLIST_BUILDER::in(core, DB_DATA_A)->set_delay_chain(8, 0);
    EXPECT_TRUE(io->has_input_path_to_core(pad));
    EXPECT_TRUE(io->is_delay_chain_applicable(pad, setting(446)));
    EXPECT_FALSE(io->is_delay_chain_applicable(pad, setting(447)));
  }
  // The setting's datum, read and as text.
  ASSERT_TRUE(family.get()->set_uint_data(pad, setting(430), 7));
  EXPECT_EQ(io->get_delay_chain_setting(pad, setting(430)), 7u);
  EXPECT_EQ(io->get_delay_chain_setting_string(pad, setting(430)), "7");
  // Nothing was written for 431 on this pad, and the read gives 0 without an error. A caller
  // cannot tell this from a setting of 0 that was written.
  EXPECT_EQ(io->get_delay_chain_setting(pad, setting(431)), 0u);
}

// Delay-chain atoms by basic type, and their neighbours: the input chain's driver at port 82, the
// first load of an output-enable chain's "ereg_dout" and of an output chain's "oreg_dout".
TEST(CutDelayChain, DelayChainAtomsAndTheirNeighbours) {
  // Registers a primitive that has just a name and a basic type, and gives back its atom type.
  const auto chain_type = [](const char* name, CDB_ATOM_BASIC_TYPE basic) {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = name;
    p.basic_type = basic;
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  };
  IO_CELLS c;
  // All atoms get the same input and the same two outputs, whatever their basic type. The ports
  // therefore cannot tell them apart, and the generic one shows that having them does not make a
  // delay chain.
  const auto chain = [&](const char* name, CDB_ATOM_BASIC_TYPE basic) {
    return c.b().netlist().create_dynamic(chain_type(name, basic), name, {{DB_DELAY_CHAIN_IN, 0}},
                                          {{DB_OPORT_EREG_DOUT, 0}, {DB_OPORT_OREG_DOUT, 0}});
  };
  CDB_ATOM_NODE* in = chain("cut_io_test_input_chain", CDB_ATOM_INPUT_DELAY_CHAIN_ENUM);
  CDB_ATOM_NODE* oe = chain("cut_io_test_oe_chain", CDB_ATOM_OE_DELAY_CHAIN_ENUM);
  CDB_ATOM_NODE* out = chain("cut_io_test_out_chain", CDB_ATOM_OUT_DELAY_CHAIN_ENUM);
  CDB_ATOM_NODE* other = chain("cut_io_test_generic_chain", CDB_ATOM_BASIC_GENERIC);
  const struct {
    CDB_ATOM_NODE* atom;
    bool input, output_enable, output;
  } rows[] = {{in, true, false, false}, {oe, false, true, false}, {out, false, false, true}, {other, false, false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.atom->get_name());
    EXPECT_EQ(CUT_ATOM_IO::is_io_input_delay_chain(row.atom), row.input);
    EXPECT_EQ(CUT_ATOM_IO::is_io_oe_delay_chain(row.atom), row.output_enable);
    EXPECT_EQ(CUT_ATOM_IO::is_io_output_delay_chain(row.atom), row.output);
    EXPECT_EQ(CUT_ATOM_IO::is_io_delay_chain(row.atom), row.input || row.output_enable || row.output);
  }
  EXPECT_EQ(CUT_ATOM_IO::get_ibuf_from_input_delay_chain(in), nullptr) << "undriven";
  EXPECT_EQ(CUT_ATOM_IO::get_obuf_from_oe_delay_chain(oe), nullptr) << "no load";
  EXPECT_EQ(CUT_ATOM_IO::get_ibuf_from_input_delay_chain(c.lut("lut")), nullptr) << "no port 82";
  CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
  c.wire(ibuf, 114, in, DB_DELAY_CHAIN_IN);
  EXPECT_EQ(CUT_ATOM_IO::get_ibuf_from_input_delay_chain(in), ibuf);
  // Each output chain's own port: the other port's load is not its buffer.
  CDB_ATOM_NODE* oe_obuf = c.obuf("oe_obuf");
  CDB_ATOM_NODE* oe_other = c.obuf("oe_other");
  // The output-enable chain is given a load on the wrong output first. The lookup must still give
  // null, and finds its buffer once the other output is wired.
  c.wire(oe, DB_OPORT_OREG_DOUT, oe_other, 9);
  EXPECT_EQ(CUT_ATOM_IO::get_obuf_from_oe_delay_chain(oe), nullptr);
  c.wire(oe, DB_OPORT_EREG_DOUT, oe_obuf, 22);
  CDB_ATOM_NODE* out_obuf = c.obuf("out_obuf");
  // Again the wrong output gets its load first, and then the right one gets two. The lookup must
  // pass over the former and return the earlier of the latter.
  c.wire(out, DB_OPORT_EREG_DOUT, c.obuf("out_other"), 22);
  c.wire(out, DB_OPORT_OREG_DOUT, out_obuf, 9);
  c.wire(out, DB_OPORT_OREG_DOUT, c.obuf("out_second"), 9);
  EXPECT_EQ(CUT_ATOM_IO::get_obuf_from_oe_delay_chain(oe), oe_obuf);
  EXPECT_EQ(CUT_ATOM_IO::get_obuf_from_output_delay_chain(out), out_obuf) << "the first load";
}

// A DQ pin by either of its two flags.
TEST(CutDelayChain, DqPinByEitherFlag) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_DRAVON);
  IO_CELLS c;
  const struct {
    bool dq, dq_alt, expected;
  } rows[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
  for (const auto& row : rows) {
    // The name holds both flags, for example "pad10" for the first flag set and the second clear,
    // because all four pads live in one netlist.
    CDB_ATOM_NODE* pad = c.pad("pad" + std::to_string(row.dq) + std::to_string(row.dq_alt));
    ASSERT_TRUE(family.get()->set_bool_data(pad, CGA_BOOL_IS_DQ, row.dq));
    ASSERT_TRUE(family.get()->set_bool_data(pad, CGA_BOOL_IS_DQ_ALT, row.dq_alt));
    EXPECT_EQ(CUT_DELAY_CHAIN_UTIL::is_dq(pad), row.expected) << row.dq << row.dq_alt;
  }
  // Neither flag has been written on this pad, which counts as false and not as an error.
  EXPECT_FALSE(CUT_DELAY_CHAIN_UTIL::is_dq(c.pad("unset")));
  EXPECT_EQ(internal_error_of([] { CUT_DELAY_CHAIN_UTIL::is_dq(nullptr); }), "atom != NULL");
}

TEST(CutDelayChain, DelayChainAtomValue) {
  IO_CELLS c;
  CDB_ATOM_NODE* dc = c.delay_chain("dc");
  CUT_ATOM_IO::set_io_delay_chain_value(dc, 5);
  // The number is stored as a named value of the DELAY parameter: 5 becomes "DELAY_DLY5". Code
  // that reads the parameter back has to expect the text and not the number.
  EXPECT_STREQ(dc->cast_to_dynamic()->get_enum_parameter_value(CGA_PARAM_SYMBOL::use("DELAY")).cname(), "DELAY_DLY5");
  // The atom itself is required. An atom that cannot hold the parameter is a different case,
  // passed over without an error below.
  EXPECT_EQ(internal_error_of([] { CUT_ATOM_IO::set_io_delay_chain_value(nullptr, 1); }), "atom");
  // An atom without named parameters (a blackbox) has no delay to write: it is left as it is.
  CDB_ATOM_BLACKBOX* box = c.b().box("top|bb", {}, {});
  CUT_ATOM_IO::set_io_delay_chain_value(box, 5);
  CUT_ATOM_IO::set_io_standard_on_buffer(box, DEV_IO_STANDARD_LVDS);
  EXPECT_EQ(box->cast_to_dynamic(), nullptr);
  // A delay chain is not a pin, and both questions answer false for it instead of raising an
  // error.
  EXPECT_FALSE(CUT_DELAY_CHAIN_UTIL::is_dqs(dc));
  EXPECT_FALSE(CUT_DELAY_CHAIN_UTIL::is_dqsn(dc));
}

}  // namespace
