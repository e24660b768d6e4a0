// Fixture pieces of the location, ALE and logic-utilization tests: a small device with a chosen
// ALE geometry and LAB blocks, registers with a physical implementation, LUTs whose data inputs are
// driven, and a clean slate of the process-wide location records.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "cut_rpt_atom_locations.h"
#include "cut_rpt_utility.h"
#include "cut_rpt_whitespace_tracker.h"
#include "platform/device/dmgr_utility.h"
#include "tests/atomkit/core/test_cut_atom_util_fixture.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/netlist_fixtures.h"

namespace cut_rpt_loc_test {

using platform::test::NETLIST_BUILDER;

inline const char* const k_family = R"({
"format": "korvan-device-family",
"version": 1,
"family": "DRAVON",
"typical_part": "RL1-A",
"devices": [{"name": "RL1", "number": 9301, "file": "rl1.device.json"}],
"parts": [{"name": "RL1-A", "number": 9301, "device": "RL1", "temperature": "INDUSTRIAL"}]
}
)";

// A device of `fragments_per_ale` fragments per ALE and `ales_per_lab` ALEs per LAB (no datum when
// negative); its die holds the LAB blocks [x, y, z] given, global ids in that order. `sections`:
// further top-level members of the device file ("elements", "block_model"), each ending in ",\n".
inline std::unique_ptr<DEV_DEVICE> device_of(int fragments_per_ale, int ales_per_lab,
                                              const std::vector<std::array<int, 3>>& blocks = {},
                                              const std::string& sections = "") {
  std::string ints;
  if (fragments_per_ale >= 0) ints += "\"FRAGMENTS_PER_ALE\": " + std::to_string(fragments_per_ale);
  if (ales_per_lab >= 0) ints += std::string(ints.empty() ? "" : ", ") + "\"ALES_PER_LAB\": " + std::to_string(ales_per_lab);
  std::string die;
  for (const auto& b : blocks) {
    die += std::string(die.empty() ? "" : ", ") + "[\"LAB\", " + std::to_string(b[0]) + ", " + std::to_string(b[1]) +
           ", " + std::to_string(b[2]) + "]";
  }
  const std::string text = "{\n\"format\": \"korvan-device\",\n\"version\": 1,\n\"family\": \"DRAVON\",\n"
                           "\"device\": \"RL1\",\n" + sections + "\"basic\": {\"int\": {" + ints + "}},\n"
                           "\"die\": {\"width\": 64, \"height\": 64, \"blocks\": [" + die + "]}\n}\n";
  std::string error;
  auto device = platform::test::device_from_texts(k_family, "rl.family.json", text, "rl1.device.json", 9301, &error);
  EXPECT_NE(device, nullptr) << error;
  return device;
}

// Builds the netlists of the tests: LUTs with `inputs` driven data inputs, registers of a mode.
// The first atom of every netlist is the driver of the LUT inputs: a register built outside the LABs
// (mode "HLE"), which the counts leave out and the made-up packing puts in a cluster of its own.
struct NETLIST {
  NETLIST_BUILDER b{"top"};
  CDB_ATOM_NODE* driver = cut_au_test::mode_ff(b, "driver", "HLE");

  CDB_ATOM_NODE* lut(const std::string& name, unsigned inputs) {
    CDB_ATOM_NODE* l = b.lut(name, inputs);
    static constexpr DB_INPUT_PORT_TYPE k_data[] = {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E, DB_DATA_F};
    for (unsigned i = 0; i < inputs; ++i) b.wire(driver, DB_REG_OUT, l, k_data[i]);
    return l;
  }
  // A register of mode "LAB", "LUT_FF" or "ZELO"; fed by `from` when given.
  CDB_ATOM_NODE* reg(const std::string& name, const std::string& mode, CDB_ATOM_NODE* from = nullptr) {
    CDB_ATOM_NODE* r = cut_au_test::mode_ff(b, name, mode);
    if (from != nullptr) b.wire(from, DB_COMB_OUT, r, DB_DATA_IN);
    return r;
  }
  const CDB_ATOM_NETLIST* get() const { return &b.netlist(); }
};

inline int id(const CDB_ATOM_NODE* atom) { return static_cast<int>(atom->get_id()); }

// The location of an atom, or {-1, -1} without one.
inline std::pair<int64_t, int> where(const CUT_RPT_ATOM_LOCATIONS& table, const CDB_ATOM_NODE* atom) {
  uint64_t cluster = 0;
  int sub = 0;
  if (!table.get_location_of_atom_for_reporting(atom, cluster, sub)) return {-1, -1};
  return {static_cast<int64_t>(cluster), sub};
}

// Every test starts and ends without stored locations, whitespace records or greedy counts.
class LOCATIONS_TEST : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    CUT_RPT_ATOM_LOCATIONS::clear_process_wide_locations();
    cut_rpt_whitespace_tracker.clear();
    cut_rpt_greedy_stats = CUT_RPT_GREEDY_STATS();
  }
};

}  // namespace cut_rpt_loc_test
