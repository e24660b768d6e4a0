// Crediting counts to every hierarchy level of a name, and the counts that follow from where atoms
// sit: ALUT pairs, ALM groups, LUT input classes and ALUT/register pair classes, checked whole
// against a small placed design worked out by hand.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "atomkit/report/cut_rpt_entity_utilization_tables.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using namespace cut_rpt_entity;
using USAGE = CUT_RESOURCE_USAGE;

// Every non-zero count of the counter, one "key type own/total" line each, in key and type order.
std::vector<std::string> lines_of(const RESOURCE_COUNTER& counter) {
  std::vector<std::string> lines;
  for (const auto& [key, counts] : counter) {
    for (int t = 0; t < USAGE::CUT_MAX_RESOURCE_TYPES_ENUM; ++t) {
      const float own = counts.first.get(t);
      const float total = counts.second.get(t);
      if (own == 0.0f && total == 0.0f) continue;
      char text[128];
      std::snprintf(text, sizeof text, "%s %d %g/%g", key.c_str(), t, own, total);
      lines.emplace_back(text);
    }
  }
  return lines;
}

TEST(CutRptEntityCredit, PrefixesAreCreditedToEveryLevelAndOwnOnlyToTheInnermost) {
  struct CASE {
    const char* what;
    std::string text;
    std::vector<std::string> partners;  // none: plain crediting; "ram": RAM-bit crediting
    std::vector<std::string> want;
  };
  const CASE cases[] = {
      {"plain", "|top|u1|a", {}, {"|top| 5 0/1", "|top|u1| 5 1/1"}},
      {"no leading bar", "top|lut", {}, {"top| 5 1/1"}},
      {"no bar after the first character", "|top", {}, {}},
      {"same entity", "|top|u1|a", {"|top|u1|"}, {}},
      {"sibling entity", "|top|u2|a", {"|top|u1|"}, {"|top|u2| 5 1/1"}},
      {"deeper than the partner", "|top|u1|x|a", {"|top|u1|"}, {"|top|u1|x| 5 1/1"}},
      {"partner elsewhere", "|top|u1|a", {"|other|u1|"}, {"|top| 5 0/1", "|top|u1| 5 1/1"}},
      {"empty partner", "|a|b|c", {""}, {"|a| 5 0/1", "|a|b| 5 1/1"}},
      {"five partners, one shares the top", "|top|u3|a", {"", "|top|u1|", "", "", ""}, {"|top|u3| 5 1/1"}},
      {"five partners, one shares all", "|top|u3|a", {"", "", "", "", "|top|u3|"}, {}},
      {"ram bits, no leading bar", "top|mem", {"ram"}, {"|| 5 0/1", "||top| 5 1/1"}},
      {"ram bits, leading bar", "|top|mem|q", {"ram"}, {"|top| 5 0/1", "|top|mem| 5 1/1"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    RESOURCE_COUNTER counter;
    LOCATION_MAP locations;
    const INCREMENTS inc{{USAGE::CUT_ALUTS, 1.0f}};
    if (c.partners.empty()) {
      const LOCATION key{0, 0, 7};
      credit_name_prefixes(c.text, locations, counter, inc, &key);
      EXPECT_EQ(locations.at(key), entity_path(c.text));
    } else if (c.partners[0] == "ram") {
      credit_ram_bits_by_path(c.text, counter, inc);
    } else if (c.partners.size() == 1) {
      credit_unshared_prefixes(c.text, c.partners[0], counter, inc);
    } else {
      std::array<std::string, 5> five;
      std::copy(c.partners.begin(), c.partners.end(), five.begin());
      credit_unshared_prefixes(c.text, five, counter, inc);
    }
    EXPECT_EQ(lines_of(counter), c.want);
  }
  // A second registration under a key changes nothing.
  RESOURCE_COUNTER counter;
  const LOCATION key{0, 0, 7};
  LOCATION_MAP locations{{key, "|first|"}};
  credit_name_prefixes("|top|a", locations, counter, {{USAGE::CUT_ALMS, 2.0f}}, &key);
  EXPECT_EQ(locations.at(key), "|first|");
  EXPECT_EQ(lines_of(counter), std::vector<std::string>{"|top| 19 2/2"});
  EXPECT_EQ(entity_path("no_bar"), "");
  EXPECT_EQ(full_name_text(nullptr), "");
}

const char* const k_family = R"({"format": "korvan-device-family", "version": 1, "family": "PELGAR",
"typical_part": "R1-A", "devices": [{"name": "R1", "number": 9601, "file": "r1.device.json"}],
"parts": [{"name": "R1-A", "number": 9601, "device": "R1", "speed": "S2", "temperature": "INDUSTRIAL"}]})";

// One LAB at (1, 1) with twelve logic slots (global ids 0 to 11, slot = id).
const char* const k_device = R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "R1",
"die": {"width": 3, "height": 3, "blocks": [
  ["LE_COMB", 1, 1, 0], ["LE_COMB", 1, 1, 1], ["LE_COMB", 1, 1, 2], ["LE_COMB", 1, 1, 3],
  ["LE_COMB", 1, 1, 4], ["LE_COMB", 1, 1, 5], ["LE_COMB", 1, 1, 6], ["LE_COMB", 1, 1, 7],
  ["LE_COMB", 1, 1, 8], ["LE_COMB", 1, 1, 9], ["LE_COMB", 1, 1, 10], ["LE_COMB", 1, 1, 11]]}})";

struct PLACED_DESIGN {
  PLACED_DESIGN() {
    std::string error;
    device = platform::test::device_from_texts(k_family, "r.family.json", k_device, "r1.device.json", 9601,
                                               &error);
    EXPECT_NE(device, nullptr) << error;
    b.netlist().set_namespace(ns);
  }
  // A user LUT named `path` below the root, at `slot` of the LAB (-1: unplaced).
  const CDB_ATOM_NODE* lut(const std::string& path, int slot) {
    CDB_ATOM_NODE* atom = b.lut(path.substr(path.rfind('|') + 1), 4);
    atom->set_flag_byte(2);  // a user logic cell: counted whatever its function
    atom->set_instance_name(platform::test::make_name(ns, path));
    if (slot >= 0) atom->set_location(DEV_ELEMENT_LE_COMB, static_cast<unsigned>(slot));
    return atom;
  }

  HDB_NAME_MGR names;
  HDB_NAMESPACE* ns = names.create_namespace("top");
  platform::test::NETLIST_BUILDER b{"top"};
  std::unique_ptr<DEV_DEVICE> device;
};

TEST(CutRptEntityPlacement, PairsGroupsInputClassesAndPairClassesCountOncePerLevel) {
  PLACED_DESIGN d;
  ASSERT_NE(d.device, nullptr);
  const DEV_DIE_INFO* die = d.device->get_die_info();
  const DEV_BASIC_INFO* basic = d.device->get_basic_info();
  // Slots 0..5 are one ALM group, 6..11 another; pairs are (0, 1), (2, 3), ...
  const CDB_ATOM_NODE* a0 = d.lut("u1|a0", 0);
  const CDB_ATOM_NODE* a1 = d.lut("u1|a1", 1);
  const CDB_ATOM_NODE* a2 = d.lut("u1|a2", 2);
  const CDB_ATOM_NODE* a3 = d.lut("u2|a3", 3);
  const CDB_ATOM_NODE* a4 = d.lut("u3|a4", 4);
  const CDB_ATOM_NODE* b7 = d.lut("u2|b7", 7);
  const CDB_ATOM_NODE* c8 = d.lut("u1|c8", 8);
  const CDB_ATOM_NODE* loose = d.lut("u4|loose", -1);
  RESOURCE_COUNTER counter;
  LOCATION_MAP locations;
  for (const CDB_ATOM_NODE* atom : {a0, a1, a2, a3, a4, b7, c8, loose}) {
    count_alut_pairs(atom, die, basic, locations, counter);
    count_alm_groups(atom, die, basic, locations, counter);
  }
  EXPECT_EQ(locations.size(), 7u);  // the unplaced atom has no location
  // Six-input LUTs at slot 0 (slots 2 and 3 taken: no) and 8 (10 and 11 free: yes); a seven-input
  // LUT at slot 2 (slots 0 and 1 taken: no); LUT registers at slot 2 (slot 0 taken: yes), slot 4
  // (remainder 0: never) and unplaced.
  count_lut_input_classes({a0, c8, loose}, {a2}, {a2, a4, loose}, die, basic, locations, counter);
  for (int type : {USAGE::CUT_COMB_NO_REG_PAIRS, USAGE::CUT_REG_ONLY_PAIRS, USAGE::CUT_COMB_WITH_REG_PAIRS}) {
    count_lut_register_pairs(locations, counter, type, basic);
  }
  // ALUTs (5): pair 0/1 credits |top| and u1 once; 2/3 |top| once, u1 and u2 once each; 4/5 u3;
  // 6/7 u2; 8/9 u1. ALMs (19): group 0..5 credits |top|, u1, u2 and u3 once each; group 6..11
  // |top|, u2 and u1. Pair classes: 54 at slots 4 and 8, 55 at slot 7, 56 for pairs 0/1 (u1) and
  // 2/3 (u1, u2).
  const std::vector<std::string> want = {
      "|top| 5 0/5",     "|top| 16 0/1",    "|top| 18 0/1",    "|top| 19 0/2",    "|top| 54 0/2",
      "|top| 55 0/1",    "|top| 56 0/2",    "|top|u1| 5 3/3",  "|top|u1| 16 1/1", "|top|u1| 18 1/1",
      "|top|u1| 19 2/2", "|top|u1| 54 1/1", "|top|u1| 56 2/2", "|top|u2| 5 2/2",  "|top|u2| 19 2/2",
      "|top|u2| 55 1/1", "|top|u2| 56 1/1", "|top|u3| 5 1/1",  "|top|u3| 19 1/1", "|top|u3| 54 1/1",
  };
  EXPECT_EQ(lines_of(counter), want);
  // With slots 0 and 1 free, the seven-input LUT at slot 2 counts.
  RESOURCE_COUNTER alone;
  count_lut_input_classes({}, {a2}, {}, die, basic, LOCATION_MAP(), alone);
  EXPECT_EQ(lines_of(alone), (std::vector<std::string>{"|top| 17 0/1", "|top|u1| 17 1/1"}));
}

// A 64-deep LUTRAM (address width above 5) at a slot of remainder 0 also takes the next ALUT pair: it
// marks LAB slot + 2 taken, owned by no entity, whether its own partner slot is taken or free. The
// mark is a present partner sharing nothing in the pair classes, so a LUT at slot + 3 is
// "Combinational with a register" (56) rather than "Register-Only" (55). A 32-deep LUTRAM (width 5),
// one without a width, and one at another remainder mark nothing. LUTRAM u1|ram at slot s, its
// partner u2|p (a LUT at s + 1) counted first when present, a LUT u3|x at s + 3 counted last.
TEST(CutRptEntityPlacement, ADeepLutramTakesTheNextAlutPairWithItsPartnerPresentOrAbsent) {
  const std::vector<std::string> marked_alone = {"|top| 5 0/2",      "|top| 54 0/1",     "|top| 56 0/1",
                                                 "|top|u1| 5 1/1",   "|top|u1| 54 1/1",  "|top|u3| 5 1/1",
                                                 "|top|u3| 56 1/1"};
  const std::vector<std::string> unmarked_alone = {"|top| 5 0/2",      "|top| 54 0/1",     "|top| 55 0/1",
                                                   "|top|u1| 5 1/1",   "|top|u1| 54 1/1",  "|top|u3| 5 1/1",
                                                   "|top|u3| 55 1/1"};
  const std::vector<std::string> marked_with_partner = {
      "|top| 5 0/2",     "|top| 56 0/2",    "|top|u1| 5 1/1", "|top|u1| 56 1/1",
      "|top|u2| 5 1/1",  "|top|u2| 56 1/1", "|top|u3| 5 1/1", "|top|u3| 56 1/1"};
  const std::vector<std::string> unmarked_with_partner = {
      "|top| 5 0/2",     "|top| 55 0/1",    "|top| 56 0/1",    "|top|u1| 5 1/1", "|top|u1| 56 1/1",
      "|top|u2| 5 1/1",  "|top|u2| 56 1/1", "|top|u3| 5 1/1",  "|top|u3| 55 1/1"};
  const struct {
    const char* what;
    int slot;
    std::optional<unsigned> address_width;
    bool partner;
    const std::vector<std::string>* want;
  } rows[] = {
      {"64 deep, partner absent", 0, 6, false, &marked_alone},
      {"64 deep, partner present", 0, 6, true, &marked_with_partner},
      {"32 deep, partner absent", 0, 5, false, &unmarked_alone},
      {"32 deep, partner present", 0, 5, true, &unmarked_with_partner},
      {"no address width", 0, std::nullopt, false, &unmarked_alone},
      {"the largest address width", 0, 0xFFFFFFFFu, true, &marked_with_partner},
      {"64 deep at remainder 2", 2, 6, false, &unmarked_alone},
      {"64 deep at slot 4, remainder 0", 4, 6, false, &marked_alone},
      {"64 deep at slot 4, partner present", 4, 6, true, &marked_with_partner},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    PLACED_DESIGN d;
    ASSERT_NE(d.device, nullptr);
    platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
    const DEV_DIE_INFO* die = d.device->get_die_info();
    const DEV_BASIC_INFO* basic = d.device->get_basic_info();
    CDB_ATOM_NODE* ram = d.b.atom(CDB_ATOM_PELGAR_MLAB_ENUM, "ram", {{DB_CLOCK0, 0}}, {{DB_PORT_B_DATA_OUT, 0}});
    ram->set_instance_name(platform::test::make_name(d.ns, "u1|ram"));
    ram->set_location(DEV_ELEMENT_LE_COMB, static_cast<unsigned>(row.slot));
    if (row.address_width) ASSERT_TRUE(cga.get()->set_uint_data(ram, CGA_UINT_ADDRESS_WIDTH, *row.address_width));
    std::vector<const CDB_ATOM_NODE*> order;
    if (row.partner) order.push_back(d.lut("u2|p", row.slot + 1));
    order.push_back(ram);
    order.push_back(d.lut("u3|x", row.slot + 3));
    RESOURCE_COUNTER counter;
    LOCATION_MAP locations;
    for (const CDB_ATOM_NODE* atom : order) count_alut_pairs(atom, die, basic, locations, counter);
    for (int type : {USAGE::CUT_COMB_NO_REG_PAIRS, USAGE::CUT_REG_ONLY_PAIRS, USAGE::CUT_COMB_WITH_REG_PAIRS}) {
      count_lut_register_pairs(locations, counter, type, basic);
    }
    EXPECT_EQ(lines_of(counter), *row.want);
  }
}

// The LUT input classes follow from which slots of the other ALUT pair are taken. A six- or
// seven-input LUT counts at remainder 0 when slots z + 2 and z + 3 are both free, at remainder 2 when
// z - 2 and z - 1 are, never at 1 or 3; a LUT register counts as an unavailable ALUT at remainder 2
// when z - 2 is taken, never elsewhere. Each row: the list, the atom's slot, the slots taken.
TEST(CutRptEntityPlacement, LutInputClassesAtEachRemainderWithTheOtherPairTakenOrFree) {
  enum LIST { SIX, SEVEN, LUT_REGISTER };
  const struct {
    LIST list;
    int slot;
    std::vector<int> taken;
    bool counts;
  } rows[] = {
      {SIX, 4, {}, true},          {SIX, 4, {6}, false},          {SIX, 4, {7}, false},
      {SIX, 4, {5}, true},         {SIX, 6, {}, true},            {SIX, 6, {4}, false},
      {SIX, 6, {5}, false},        {SIX, 6, {7}, true},           {SIX, 5, {}, false},
      {SIX, 7, {}, false},         {SEVEN, 0, {}, true},          {SEVEN, 0, {2}, false},
      {SEVEN, 0, {3}, false},      {SEVEN, 2, {}, true},          {SEVEN, 2, {0}, false},
      {SEVEN, 2, {1}, false},      {SEVEN, 1, {}, false},         {SEVEN, 3, {}, false},
      {LUT_REGISTER, 6, {4}, true}, {LUT_REGISTER, 6, {5}, false}, {LUT_REGISTER, 6, {}, false},
      {LUT_REGISTER, 6, {4, 5}, true}, {LUT_REGISTER, 4, {2}, false}, {LUT_REGISTER, 4, {}, false},
      {LUT_REGISTER, 5, {3}, false}, {LUT_REGISTER, 7, {5}, false},
  };
  const int types[] = {USAGE::CUT_6_INPUTS, USAGE::CUT_7_INPUTS, USAGE::CUT_UNAVAILABLE_LUT_REG_ALUTS};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.list) + " at slot " + std::to_string(row.slot) + ", " +
                 std::to_string(row.taken.size()) + " taken");
    PLACED_DESIGN d;
    ASSERT_NE(d.device, nullptr);
    const CDB_ATOM_NODE* atom = d.lut("u1|a", row.slot);
    LOCATION_MAP locations;
    for (const int z : row.taken) locations.emplace(LOCATION{1, 1, z}, "|top|u2|");
    std::vector<const CDB_ATOM_NODE*> lists[3];
    lists[row.list].push_back(atom);
    RESOURCE_COUNTER counter;
    count_lut_input_classes(lists[SIX], lists[SEVEN], lists[LUT_REGISTER], d.device->get_die_info(),
                            d.device->get_basic_info(), locations, counter);
    const int t = types[row.list];
    const std::vector<std::string> want =
        row.counts ? std::vector<std::string>{"|top| " + std::to_string(t) + " 0/1", "|top|u1| " + std::to_string(t) + " 1/1"}
                   : std::vector<std::string>{};
    EXPECT_EQ(lines_of(counter), want);
  }
}

TEST(CutRptEntityPlacement, MissingDataSkipsOrStops) {
  PLACED_DESIGN d;
  ASSERT_NE(d.device, nullptr);
  const CDB_ATOM_NODE* a = d.lut("u1|a", 0);
  RESOURCE_COUNTER counter;
  LOCATION_MAP locations;
  // Without a die nothing counts; without basic information the pair count stops, the group count skips.
  count_alut_pairs(a, nullptr, d.device->get_basic_info(), locations, counter);
  count_alm_groups(a, d.device->get_die_info(), nullptr, locations, counter);
  EXPECT_TRUE(counter.empty());
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { count_alut_pairs(a, d.device->get_die_info(), nullptr, locations, counter); }),
            "basic_info != NULL");
  EXPECT_EQ(platform::test::internal_error_text([&] {
              count_lut_input_classes({nullptr}, {}, {}, d.device->get_die_info(), d.device->get_basic_info(),
                                      locations, counter);
            }),
            "atom != NULL");
  locations.emplace(LOCATION{0, 0, 0}, "|top|");
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { count_lut_register_pairs(locations, counter, USAGE::CUT_COMB_NO_REG_PAIRS, nullptr); }),
            "basic_info != NULL");
  // A location index beyond the die counts nothing.
  CDB_ATOM_NODE* far = d.b.lut("far", 2);
  far->set_flag_byte(2);
  far->set_instance_name(platform::test::make_name(d.ns, "u1|far"));
  far->set_location(DEV_ELEMENT_LE_COMB, 999);
  LOCATION_MAP fresh;
  count_alut_pairs(far, d.device->get_die_info(), d.device->get_basic_info(), fresh, counter);
  EXPECT_TRUE(fresh.empty());
}

}  // namespace

// A LUT deep in its LAB and one at the foot of the LAB above: the pair counts take each in its own
// place. Slot n x 4 of a LAB of 4-fragment ALEs passes 255 at n 64, where a slot of 8 bits would
// wrap into the row above; the largest n a device file may give is 255.
TEST(CutRptEntityPlacement, PlacesInRowsNextToEachOtherStayApart) {
  for (const int n : {63, 64, 255}) {
    SCOPED_TRACE(n);
    const std::string device_text =
        R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "R1",
"basic": {"int": {"FRAGMENTS_PER_ALE": 4, "ALES_PER_LAB": 1024}},
"die": {"width": 3, "height": 3, "blocks": [["LAB", 1, 1, 0], ["LE_COMB", 1, 1, )" +
        std::to_string(n) + R"(, 0], ["LAB", 1, 2, 0], ["LE_COMB", 1, 2, 0, 2]]}})";
    std::string error;
    const std::unique_ptr<DEV_DEVICE> device =
        platform::test::device_from_texts(k_family, "r.family.json", device_text, "r1.device.json", 9601, &error);
    ASSERT_NE(device, nullptr) << error;
    HDB_NAME_MGR names;
    HDB_NAMESPACE* ns = names.create_namespace("top");
    platform::test::NETLIST_BUILDER b{"top"};
    b.netlist().set_namespace(ns);
    std::vector<const CDB_ATOM_NODE*> luts;
    for (const auto& [path, gid] : {std::pair<std::string, unsigned>{"deep|a", 1}, {"foot|b", 3}}) {
      CDB_ATOM_NODE* atom = b.lut(path.substr(path.rfind('|') + 1), 4);
      atom->set_flag_byte(2);
      atom->set_instance_name(platform::test::make_name(ns, path));
      atom->set_location(DEV_ELEMENT_LE_COMB, gid);
      luts.push_back(atom);
    }
    RESOURCE_COUNTER counter;
    LOCATION_MAP locations;
    for (const CDB_ATOM_NODE* atom : luts) {
      count_alut_pairs(atom, device->get_die_info(), device->get_basic_info(), locations, counter);
    }
    count_lut_register_pairs(locations, counter, USAGE::CUT_COMB_NO_REG_PAIRS, device->get_basic_info());
    EXPECT_EQ(locations.size(), 2u);
    EXPECT_EQ(lines_of(counter), (std::vector<std::string>{"|top| 5 0/2", "|top| 54 0/2", "|top|deep| 5 1/1",
                                                           "|top|deep| 54 1/1", "|top|foot| 5 1/1",
                                                           "|top|foot| 54 1/1"}));
  }
}
