// Numbers of a device file and of a PLL table at every value their readers take. The input picks
// the numbers, one "name value" line each (fuzz/corpus/device_numbers/ holds examples; a name the
// target does not know is passed over, a value outside what the reader takes is brought to the
// nearest it takes). The target writes a device file for a shipped part, the family's PLL table
// with its numbers replaced, and a design placed on that device (LUTs and registers in a LAB and in
// the LAB above it, a LUTRAM, a RAM block of the given logical size, a loop of generic PLLs of the
// given frequencies); it reads them through the readers, which must take them, makes the device and
// the tables current, and runs what reads device numbers: the RAM estimate, the device's resource
// counts, the summary panel, ALE counts, the utilization tables and the SEU counters over placement,
// the IO queries, the PLL queries and computation, and the generic PLL conversion with its
// harmonisation.
//
// Promises checked beyond a clean run: the RAM estimate is at least the blocks the logical RAM's bits
// fill (or the largest int), and two placed atoms in different ALEs never share an ALE key.
#include <boost/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "atomkit/include/cut_generic_pll_conversion.h"
#include "atomkit/include/cut_pll_computation_util.h"
#include "atomkit/include/cut_rpt_ale_count.h"
#include "atomkit/include/cut_rpt_ale_util.h"
#include "atomkit/include/cut_rpt_atom_locations.h"
#include "atomkit/include/cut_rpt_utility.h"
#include "atomkit/ramest/ramest_wrapper_sys.h"
#include "atomkit/report/cut_rpt_summary_panel.h"
#include "fuzz/fuzz_internal_errors.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/netlist_queries.h"
#include "fuzz/stages_clock.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dmgr_exchange.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "platform/pll/pll_device_settings.h"
#include "platform/pll/pllc_pll.h"
#include "platform/report/rdb_report.h"

namespace {

using platform::fuzz::check;

// ---- the numbers the input picks

// A number of the input: its name, what the reader takes, and the value when the input gives none.
struct NUMBER {
  const char* name;
  int64_t lowest;
  int64_t highest;
  int64_t value;
};

constexpr int64_t k_int_min = std::numeric_limits<int32_t>::min();
constexpr int64_t k_int_max = std::numeric_limits<int32_t>::max();
constexpr int64_t k_uint_max = std::numeric_limits<uint32_t>::max();
constexpr int64_t k_max_period = 1'000'000'000;  // a PLL table's periods: 1 ms

// The defaults are a small device of the shipped kind; every range is the reader's (docs/formats.md).
const NUMBER k_numbers[] = {
    // The device file.
    {"family", 0, 1, 0},                    // 0: a Dravon part, 1: a Pelgar part
    {"width", 1, 1'000'000, 8},             // the die
    {"height", 1, 4096, 8},
    {"lab_x", 0, 999'999, 1},               // the LAB, within the die
    {"lab_y", 0, 4095, 1},
    {"lut_n0", 0, 255, 0},                  // LE_COMB, FF and LUTRAM sub-blocks of the LAB
    {"lut_n1", 0, 255, 1},
    {"ff_n0", 0, 255, 0},
    {"ff_n1", 0, 255, 1},
    {"above_n", 0, 255, 0},                 // a LE_COMB of the LAB above (when the die has a row)
    {"ram_x", 0, 999'999, 2},               // the RAM block
    {"ram_y", 0, 4095, 1},
    {"fragments_per_ale", 2, 6, 4},         // 2, 4 or 6
    {"ales_per_lab", 0, 1024, 10},
    {"registers_per_ale", 0, 16, 2},
    {"fragments_per_lab", k_int_min, k_int_max, 40},
    {"location_slot_component", k_int_min, k_int_max, 15},
    {"hle_constant", k_int_min, k_int_max, 0},
    {"hle_multiplier", k_int_min, k_int_max, 100},
    {"crc_divisor_min", k_int_min, k_int_max, 2},
    {"crc_divisor_max", k_int_min, k_int_max, 256},
    {"delay_chain_max", k_int_min, k_int_max, 16},
    {"ram_block_bits", k_int_min, k_int_max, 20480},  // the block-RAM kind's BITS
    {"ram_block_count", k_int_min, k_int_max, 10},
    {"element_count", k_int_min, k_int_max, 4},      // COUNT of the other kinds
    {"element_count_fallback", k_int_min, k_int_max, 2},
    {"pll_table_entry", k_int_min, k_int_max, 10},   // loop tables and phase-error rows of the PLL kind
    {"pad_xcvr_mbps", k_int_min, k_int_max, 12500},
    {"pad_io_decoder", k_int_min, k_int_max, 1},
    {"io_rate_mbps", 1, 1'000'000, 1600},
    {"migration_building_blocks", 0, 1'000'000, 4},
    {"hle_given", 0, 1, 1},                             // the two HLE data at all
    {"io_current_strength", k_int_min, k_int_max, 9},   // the pad's IO standard: strengths, load,
    {"io_output_load_pf", k_int_min, k_int_max, 0},     // bit tables
    {"io_output_load_given", 0, 1, 1},
    {"io_bits", k_int_min, k_int_max, 31},
    {"io_bit_tables_given", 0, 1, 1},
    {"configuration_mode", k_int_min, k_int_max, 0},    // the pad information's configuration row
    // The PLL table: every type, every timing record.
    {"number_of_output_counters", 1, 20, 0},  // 0 below 1: the shipped value
    {"m_counter_max", 0, 100'000, 0},
    {"n_counter_max", 0, 100'000, 0},
    {"output_counter_max", 0, 100'000, 0},
    {"output_min_period", -1, k_max_period, -1},  // -1: the shipped value; 0 sets no bound
    {"output_max_period", -1, k_max_period, -1},
    {"input_min_period", -1, k_max_period, -1},
    {"input_max_period", -1, k_max_period, -1},
    {"pfd_min_period", -1, k_max_period, -1},
    {"pfd_max_period", -1, k_max_period, -1},
    {"vco_min_period", 0, k_max_period, 0},  // 0: the shipped rows
    {"vco_max_period", 0, k_max_period, 0},
    // The design.
    {"ram_width", 0, k_uint_max, 40},
    {"ram_depth", 0, k_uint_max, 512},
    {"lutram_address_width", 0, 16, 5},
    {"reference_hz", 1, std::numeric_limits<int64_t>::max(), 100'000'000},
    {"output_hz", 1, std::numeric_limits<int64_t>::max(), 300'000'000},
    {"output2_hz", 1, std::numeric_limits<int64_t>::max(), 100'000'000},
    {"output_as_period", 0, 1, 1},  // the first output given as its period, 1 / f s: the loop is harmonised
};

struct NUMBERS {
  std::map<std::string_view, int64_t> values;
  int64_t operator[](std::string_view name) const { return values.at(name); }
};

// "name value" lines; the last line of a name counts.
NUMBERS numbers_of(std::string_view text) {
  NUMBERS out;
  for (const NUMBER& n : k_numbers) out.values[n.name] = n.value;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, space);
    const std::string digits(line.substr(space + 1));
    const NUMBER* number = std::find_if(std::begin(k_numbers), std::end(k_numbers),
                                        [&](const NUMBER& n) { return n.name == name; });
    if (number == std::end(k_numbers) || digits.empty()) continue;
    char* stop = nullptr;
    long long value = std::strtoll(digits.c_str(), &stop, 10);
    if (stop == digits.c_str()) continue;  // strtoll holds the ends of its range on overflow
    out.values[number->name] = std::clamp<int64_t>(value, number->lowest, number->highest);
  }
  // Ranges that depend on another number.
  auto& v = out.values;
  v["lab_x"] = std::min(v["lab_x"], v["width"] - 1);
  v["lab_y"] = std::min(v["lab_y"], v["height"] - 1);
  v["ram_x"] = std::min(v["ram_x"], v["width"] - 1);
  v["ram_y"] = std::min(v["ram_y"], v["height"] - 1);
  v["fragments_per_ale"] -= v["fragments_per_ale"] % 2;
  return out;
}

// ---- the files

struct PART {
  const char* name;
  DEV_FAMILY_ENUM family;
};
constexpr PART k_parts[] = {{"DV10-P128-C1", DEV_FAMILY_DRAVON}, {"PG10-P128-C1", DEV_FAMILY_PELGAR}};

std::string number(int64_t n) { return std::to_string(n); }

// The blocks of the die, with the global id of each one the design is placed on.
struct DIE {
  std::string rows;
  int count = 0;
  int lab = -1, lut0 = -1, lut1 = -1, ff0 = -1, ff1 = -1, above = -1, ram = -1, pad = -1;
  // The place (x, y, n) of each block, for the key check.
  std::vector<std::tuple<int64_t, int64_t, int64_t>> places;

  int add(const char* element, int64_t x, int64_t y, int64_t n, int parent = -1) {
    const std::tuple<int64_t, int64_t, int64_t> place{x, y, n};
    // Two blocks of one element at one place: the second is the first.
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (kinds[i] == element && places[i] == place) return static_cast<int>(i);
    }
    rows += std::string(rows.empty() ? "" : ",\n  ") + "[\"" + element + "\", " + number(x) + ", " + number(y) + ", " +
            number(n) + (parent >= 0 ? ", " + number(parent) : "") + "]";
    kinds.emplace_back(element);
    places.push_back(place);
    return count++;
  }
  std::vector<std::string> kinds;
};

DIE make_die(const NUMBERS& n) {
  DIE die;
  const int64_t x = n["lab_x"];
  const int64_t y = n["lab_y"];
  die.lab = die.add("LAB", x, y, 0);
  die.lut0 = die.add("LE_COMB", x, y, n["lut_n0"], die.lab);
  die.lut1 = die.add("LE_COMB", x, y, n["lut_n1"], die.lab);
  die.ff0 = die.add("FF", x, y, n["ff_n0"], die.lab);
  die.ff1 = die.add("FF", x, y, n["ff_n1"], die.lab);
  if (y + 1 < n["height"]) {
    const int above_lab = die.add("LAB", x, y + 1, 0);
    die.above = die.add("LE_COMB", x, y + 1, n["above_n"], above_lab);
  }
  die.ram = die.add("MEDIUM_EAB", n["ram_x"], n["ram_y"], 0);
  die.pad = die.add("IO_PAD", 0, 0, 0);
  die.add("PLL", 0, 0, 1);
  return die;
}

std::string element(const char* kind, const std::string& data) {
  return std::string("{\"element\": \"") + kind + "\", " + data + "}";
}

std::string device_text(const NUMBERS& n, const platform::DEV_DEVICE_RECORD& device, const DIE& die) {
  const std::string count = "\"COUNT\": " + number(n["element_count"]) + ", \"COUNT_FALLBACK\": " +
                            number(n["element_count_fallback"]);
  const std::string entry = number(n["pll_table_entry"]);
  std::string t = "{\"format\": \"korvan-device\", \"version\": 1, \"family\": \"" +
                  std::string(platform::dev_family_symbol(device.family)) + "\", \"device\": \"" + device.name + "\",\n";
  t += "\"basic\": {\"int\": {\"FRAGMENTS_PER_ALE\": " + number(n["fragments_per_ale"]) +
       ", \"ALES_PER_LAB\": " + number(n["ales_per_lab"]) + ", \"REGISTERS_PER_ALE\": " +
       number(n["registers_per_ale"]) + ", \"FRAGMENTS_PER_LAB\": " + number(n["fragments_per_lab"]) +
       ", \"LOCATION_SLOT_COMPONENT\": " + number(n["location_slot_component"]) +
       (n["hle_given"] != 0 ? ", \"HLE_USAGE_CONSTANT_FOR_REPORTING\": " + number(n["hle_constant"]) +
                                  ", \"HLE_USAGE_MULTIPLIER_FOR_REPORTING\": " + number(n["hle_multiplier"])
                            : std::string()) +
       ", \"CRC_OSC_DIVISOR_MIN\": " + number(n["crc_divisor_min"]) + ", \"CRC_OSC_DIVISOR_MAX\": " +
       number(n["crc_divisor_max"]) + ", \"DELAY_CHAIN_12_MAX_DELAY\": " + number(n["delay_chain_max"]) +
       ", \"DELAY_CHAIN_446_MAX_DELAY\": " + number(n["delay_chain_max"]) + "}},\n";
  t += "\"elements\": [" + element("MEDIUM_EAB", "\"int\": {\"COUNT\": " + number(n["ram_block_count"]) +
                                                     ", \"BITS\": " + number(n["ram_block_bits"]) + "}");
  for (const char* kind : {"LAB", "LE_COMB", "MACROCELL", "M9K", "EAB", "M512", "LARGE_EAB", "MAC", "DLL", "UFM",
                           "HSSI_RX", "XCVR_RX", "HSSI_TX", "XCVR_TX", "RX_PMA", "TX_PMA", "IOPLL", "DKCELL"}) {
    t += ",\n  " + element(kind, "\"int\": {" + count + ", \"BITS\": " + number(n["ram_block_bits"]) + "}");
  }
  std::string phase_errors;
  for (int i = 0; i < 7; ++i) {
    phase_errors += ", \"STATIC_PHASE_ERROR_" + number(i) + "\": [[-1, " + entry + "]]";
  }
  t += ",\n  " + element("PLL", "\"int\": {" + count + "}, \"int_2d\": {\"CHARGE_PUMP_CURRENTS\": [[" + entry + ", " +
                                    entry + "]], \"LOOP_FILTER_RESISTANCES\": [[" + entry +
                                    "]], \"LOOP_FILTER_CAPACITANCES\": [[" + entry + "]]" + phase_errors + "}");
  t += "],\n";
  const std::string strength = number(n["io_current_strength"]);
  const std::string bits = "[[" + strength + ", 0, " + number(n["io_bits"]) + "], [0, 1, " + number(n["io_bits"]) + "]]";
  t += "\"io_standards\": [{\"standard\": \"LVCMOS_18\", \"bool\": {\"DEFAULT\": true, \"OCT_SERIES_SUPPORTED\": true}, "
       "\"int\": {\"DEFAULT_CURRENT_STRENGTH\": " + strength + ", \"CURRENT_STRENGTH_2\": " + strength +
       ", \"CURRENT_STRENGTH_3\": " + strength +
       (n["io_output_load_given"] != 0 ? ", \"DEFAULT_OUTPUT_LOAD_PF\": " + number(n["io_output_load_pf"]) : std::string()) +
       "}, \"int_2d\": {\"CURRENT_STRENGTHS\": [[" + strength + "]]" +
       (n["io_bit_tables_given"] != 0 ? ", \"PULLUP_BIT_SETTINGS_FOR_DRIVE_STRENGTH\": " + bits +
                                            ", \"PULLDOWN_BIT_SETTINGS_FOR_DRIVE_STRENGTH\": " + bits
                                      : std::string()) +
       "}}],\n";
  t += "\"banks\": [\"1A\"],\n";
  t += "\"pad_info\": {\"int_2d\": {\"CONFIGURATION_PADS\": [[" + number(n["configuration_mode"]) + ", 0, 7]]}},\n";
  t += "\"pads\": [{\"bank\": 0, \"block\": " + number(die.pad) + ", \"io_standards\": [0]" +
       ", \"bool\": {\"BONDED\": true, \"USER_PIN\": true, \"TRANSCEIVER\": true, \"BONDED_CHANNEL\": true, "
       "\"NO_CORE_ROUTING\": false, \"BANK_BONDING\": true}, \"int\": {\"XCVR_MAX_DATA_RATE_MBPS\": " +
       number(n["pad_xcvr_mbps"]) + ", \"IO_DECODER_NUMBER\": " + number(n["pad_io_decoder"]) + "}}],\n";
  t += "\"pins\": [{\"name\": \"A1\", \"pads\": [0]}],\n";
  t += "\"io_rates\": [{\"standard\": \"LVDS\", \"side\": \"HPAD\", \"input_mbps\": " + number(n["io_rate_mbps"]) +
       ", \"output_mbps\": " + number(n["io_rate_mbps"]) + "}],\n";
  t += "\"migration_cells\": [[\"RAM\", \"HRAM\", " + number(n["migration_building_blocks"]) + "]],\n";
  t += "\"die\": {\"width\": " + number(n["width"]) + ", \"height\": " + number(n["height"]) + ", \"blocks\": [\n  " +
       die.rows + "]}\n}\n";
  return t;
}

// The family's shipped PLL table with the input's numbers in every type and timing record.
std::string pll_table_text(const NUMBERS& n, DEV_FAMILY_ENUM family) {
  static std::map<DEV_FAMILY_ENUM, boost::json::value> s_shipped;
  boost::json::value& shipped = s_shipped[family];
  if (shipped.is_null()) {
    std::string symbol = platform::dev_family_symbol(family);
    std::transform(symbol.begin(), symbol.end(), symbol.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string text;
    const std::string path = platform::fuzz::source_dir() + "/data/devices/" + symbol + ".pll.json";
    check(platform::read_file_text(path, &text), "the shipped PLL table reads", path);
    shipped = boost::json::parse(text);
  }
  boost::json::value table = shipped;
  for (boost::json::value& type : table.at("types").as_array()) {
    boost::json::object& ints = type.as_object()["int"].as_object();
    if (n["number_of_output_counters"] >= 1) ints["number_of_output_counters"] = n["number_of_output_counters"];
    for (const char* item : {"m_counter_max", "n_counter_max", "output_counter_max"}) {
      if (n[item] < 1) continue;
      ints[item] = n[item];
    }
    // A maximum below its minimum: the minimum comes down with it.
    for (const auto& [low, high] : {std::pair{"m_counter_min", "m_counter_max"},
                                    std::pair{"m_counter_preferred_min", "m_counter_preferred_max"}}) {
      if (ints.contains(low) && ints.contains(high) && ints[low].as_int64() > ints[high].as_int64()) ints[low] = ints[high];
    }
    if (ints.contains("m_counter_preferred_max") && ints.contains("m_counter_max") &&
        ints["m_counter_preferred_max"].as_int64() > ints["m_counter_max"].as_int64()) {
      ints["m_counter_preferred_max"] = ints["m_counter_max"];
      if (ints["m_counter_preferred_min"].as_int64() > ints["m_counter_max"].as_int64())
        ints["m_counter_preferred_min"] = ints["m_counter_max"];
    }
    for (boost::json::value& record : type.as_object()["timing"].as_array()) {
      boost::json::object& timing = record.as_object();
      for (const char* kind : {"output", "input", "pfd"}) {
        const std::string low = std::string(kind) + "_min_period";
        const std::string high = std::string(kind) + "_max_period";
        if (n[low] >= 0) timing[low] = n[low];
        if (n[high] >= 0) timing[high] = n[high];
        const int64_t max = timing.contains(high) ? timing[high].as_int64() : 0;
        if (max > 0 && timing.contains(low) && timing[low].as_int64() > max) timing[low] = max;
      }
      if (n["vco_min_period"] > 0 || n["vco_max_period"] > 0) {
        const int64_t low = std::max<int64_t>(1, n["vco_min_period"]);
        const int64_t high = std::max(low, n["vco_max_period"]);
        for (boost::json::value& row : timing["vco"].as_array()) {
          row.as_array()[0] = low;
          row.as_array()[1] = high;
          row.as_array()[2] = low + (high - low) / 2;
        }
      }
    }
  }
  return boost::json::serialize(table);
}

// The design: a pin feeding a loop of two generic PLLs whose clocks drive the two registers; the two
// LUTs feed them; a LUT of the LAB above; a LUTRAM on the LAB; the RAM block.
std::string netlist_text(const NUMBERS& n, const DIE& die) {
  const auto loc = [](const char* element, int gid) {
    return gid < 0 ? std::string() : std::string(",\"loc\":[\"") + element + "\"," + number(gid) + "]";
  };
  const auto hz = [](int64_t value) { return "[" + number(value) + ",1,\"Hz\"]"; };
  const auto period = [](int64_t value) { return "[1," + number(value) + ",\"s\"]"; };
  std::string t = "{\"format\":\"korvan-netlist\",\"version\":1,\"netlist\":{\"name\":\"top\",\"flatten\":0,"
                  "\"modifiable\":true,\"atoms\":[\n";
  // 0: the pin; 1, 2: the generic PLLs; 3, 4: the registers; 5, 6: their LUTs; 7: the LUT above;
  // 8: the LUTRAM; 9: the RAM block; 10: the pad that feeds the pin.
  t += "{\"id\":0,\"type\":\"CDB_ATOM_DRAVON_IO_IBUF_ENUM\",\"name\":\"pin\",\"in\":[[\"DB_IBUF_IN\",0]]"
       ",\"out\":[[\"DB_DATA_OUT\",0,{\"name\":\"pin\",\"fanout\":[[1,0],[2,0]]}]]},\n";
  for (int g = 1; g <= 2; ++g) {
    const std::string name = "g" + number(g);
    t += "{\"id\":" + number(g) + ",\"type\":\"CDB_ATOM_VELMORAV_PLL_ENUM\",\"name\":\"" + name +
         "\",\"in\":[[\"DB_PLL_REFCLK\",0],[\"DB_PLL_RESET\",0,{\"const\":\"gnd\"}],[\"DB_IPORT_FBCLK\",0]],"
         "\"out\":[[\"DB_PLL_OUTCLK\",0,{\"name\":\"" + name + "\",\"fanout\":[[" + number(g + 2) + ",1]]}]," +
         (g == 1 ? "[\"DB_PLL_FBOUTCLK\",0,{\"name\":\"g1_fb\",\"fanout\":[[1,2],[2,2]]}]"
                 : "[\"DB_PLL_FBOUTCLK\",0,{\"name\":\"g2_fb\"}]") +
         ",[\"DB_PLL_LOCKED\",0,{\"name\":\"" + name + "_locked\"}]],\"attrs\":{\"bool\":{"
         "\"CGA_BOOL_FRACTIONAL_VCO_MULTIPLIER\":0},\"time\":{\"CGA_TIME_OUTPUT_CLOCK_FREQUENCY\":" +
         (g == 1 ? (n["output_as_period"] != 0 ? period(n["output_hz"]) : hz(n["output_hz"])) : hz(n["output2_hz"])) +
         ",\"CGA_TIME_REFCLK_FREQUENCY\":" + hz(n["reference_hz"]) +
         "}}},\n";
  }
  for (int r = 0; r < 2; ++r) {
    t += "{\"id\":" + number(3 + r) + ",\"type\":\"CDB_ATOM_DRAVON_FF_ENUM\",\"name\":\"f" + number(r) +
         "\"" + loc("FF", r == 0 ? die.ff0 : die.ff1) +
         ",\"in\":[[\"DB_DATA_IN\",0],[\"DB_CLOCK\",0],[\"DB_CLEAR\",0,{\"const\":\"vcc\"}]],"
         "\"out\":[[\"DB_REG_OUT\",0,{\"name\":\"f" + number(r) + "\"}]]},\n";
  }
  for (int l = 0; l < 3; ++l) {
    const int gid = l == 0 ? die.lut0 : l == 1 ? die.lut1 : die.above;
    const std::string fanout = l < 2 ? ",\"fanout\":[[" + number(3 + l) + ",0]]" : "";
    t += "{\"id\":" + number(5 + l) + ",\"type\":\"CDB_ATOM_DRAVON_LCELL_COMB_ENUM\",\"name\":\"u|l" + number(l) +
         "\",\"flags\":2" + loc("LE_COMB", gid) +
         ",\"in\":[[\"DB_DATA_A\",0],[\"DB_DATA_B\",0]],\"out\":[[\"DB_COMB_OUT\",0,{\"name\":\"u|l" + number(l) + "\"" +
         fanout + "}]],\"attrs\":{\"lutmask\":{\"CGA_LUTMASK_LUT_MASK\":[2,6]}}},\n";
  }
  t += "{\"id\":8,\"type\":\"CDB_ATOM_DRAVON_MLAB_ENUM\",\"name\":\"u|m\"" + loc("LAB", die.lab) +
       ",\"in\":[[\"DB_CLOCK0\",0]],\"out\":[[\"DB_PORT_B_DATA_OUT\",0,{\"name\":\"u|m\"}]],\"attrs\":{\"uint\":{"
       "\"CGA_UINT_ADDRESS_WIDTH\":" + number(n["lutram_address_width"]) + "}}},\n";
  t += "{\"id\":9,\"type\":\"CDB_ATOM_DRAVON_RAM_BLOCK_ENUM\",\"name\":\"r\"" + loc("MEDIUM_EAB", die.ram) +
       ",\"in\":[[\"DB_CLOCK0\",0]],\"out\":[[\"DB_PORT_A_DATA_OUT\",0,{\"name\":\"r\"}]],\"attrs\":{\"uint\":{"
       "\"CGA_UINT_LOGICAL_RAM_WIDTH\":" + number(n["ram_width"]) + ",\"CGA_UINT_LOGICAL_RAM_DEPTH\":" +
       number(n["ram_depth"]) + "}}},\n";
  t += "{\"id\":10,\"type\":\"CDB_ATOM_DRAVON_IO_PAD_ENUM\",\"name\":\"pad\"" + loc("IO_PAD", die.pad) +
       ",\"out\":[[\"DB_PAD_OUT\",0,{\"name\":\"pad\",\"fanout\":[[0,0]]}]],\"attrs\":{\"enum\":{"
       "\"CGA_ENUM_IO_STANDARD\":12,\"CGA_ENUM_CURRENT_STRENGTH\":9}}}\n";
  t += "]}}\n";
  return t;
}

// ---- what reads the numbers

// The block-RAM estimate: a RAM of w x d bits needs at least ceil(w * d / B) blocks of B bits.
void run_ram_estimate(const DEV_DEVICE& device, CDB_ATOM_NETLIST& netlist, const NUMBERS& n) {
  const int estimate = ramest_wrapper_sys_get_meab_estimate(device.get_basic_info(), &netlist, "r");
  const int64_t bits = n["ram_block_bits"];
  if (bits <= 0 || n["ram_width"] == 0 || n["ram_depth"] == 0) return;
  const __int128 needed = (static_cast<__int128>(n["ram_width"]) * n["ram_depth"] + bits - 1) / bits;
  check(estimate >= std::min<__int128>(needed, std::numeric_limits<int>::max()),
        "the RAM estimate holds the RAM's bits", number(estimate) + " blocks");
}

// The counts of what the device offers.
void run_availability() {
  using RPT = CUT_RPT_UTILITY;
  (void)RPT::get_dsp_mac_elements_available();
  (void)RPT::get_dlls_available();
  (void)RPT::get_ufm_blocks_available();
  (void)RPT::get_logic_elements_available();
  (void)RPT::get_ram_bits_available();
  (void)RPT::get_vhr_rxs_available();
  (void)RPT::get_vhr_txs_available();
  (void)RPT::get_vl_rx_pma_available();
  (void)RPT::get_vl_tx_pma_available();
  (void)RPT::get_user_pins_available();
  (void)RPT::count_num_bonded_banks();
  const std::vector<KTL::BBOX<2, int>> boxes = {KTL::BBOX<2, int>(0, 0, 1'000'000, 4096)};
  (void)RPT::get_dev_elements_available_in_region(DEV_ELEMENT_LAB, boxes);
  RPT::REGION_UTILIZATION_ARGS region;
  region.region_name = "r";
  region.placement_boxes = {KTL::BBOX<2, int, KTL::DEFAULT_COORDINATE_SPACE>(0, 0, 1'000'000, 4096)};
  (void)RPT::get_dev_elements_available_for_regions({region}, {DEV_ELEMENT_LAB, DEV_ELEMENT_MEDIUM_EAB});
}

// ALE keys of placed atoms: one key per (x, y, ALE), whatever the die's size and the LAB's shape.
void check_ale_keys(const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device) {
  const CUT_RPT_ALE_UTIL util(true);
  const int fragments = util.get_ale_arch_info().fragments_per_ale;
  std::map<uint64_t, std::tuple<int, int, int>> places;
  for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    uint64_t key = 0;
    int sub_location = 0;
    if (!atom->is_placed() || !util.get_ale_key_from_placement(atom, key, sub_location)) continue;
    const DEV_PLACE_BLOCK* block = device.get_die_info()->get_block(atom->get_location_index());
    const std::tuple<int, int, int> place{block->x, block->y, sub_location / fragments};
    const auto [at, added] = places.emplace(key, place);
    check(added || at->second == place, "two ALEs never share a key",
          atom->get_name() + " key " + std::to_string(key));
  }
}

// ALE counts and the entity table over the placement, the summary panel, the SEU counters.
void run_reports(CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM family, int part) {
  CUT_RPT_ATOM_LOCATIONS::clear_process_wide_locations();
  {
    CUT_RPT_ATOM_LOCATIONS locations(&netlist);
    locations.get_locations_from_placed_netlist();
    CUT_RPT_ALE_COUNT counts;
    counts.update_ale_counts_from_placement(&netlist, &locations, family, netlist.get_root()->get_namespace());
    (void)counts.get_half_ale_count();
  }
  std::unique_ptr<RDB_OBJECT> table(CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(
      &netlist, netlist.get_root()->get_namespace(), family, true, CUT_RPT_REPORT_MODE_NORMAL));
  RDB_FOLDER_OBJECT folder("Fitter");
  CUT_RPT_SUMMARY_PANEL_DETAILS::update_summary(
      folder, CUT_SUMMARY_FIT, family, family, part, "r", netlist.get_root()->get_namespace(),
      CUT_RPT_SUMMARY_PANEL_DETAILS::DISPLAY_UNTESTED_LINES::OFF, nullptr, &netlist, CUT_PROCESSING_SUCCESSFUL,
      CUT_RPT_REPORT_MODE_NORMAL, nullptr);
  platform::fuzz::run_seu_counters(netlist, family);
  CUT_RPT_ATOM_LOCATIONS::clear_process_wide_locations();
}

// The PLL queries, the computation with the current tables (a computation of this input only: the
// tables go when it ends) and the generic PLL conversion, which harmonises the loop's frequencies.
void run_plls(CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM family) {
  std::vector<CDB_ATOM_NODE*> atoms;
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) atoms.push_back(atom);
  for (CDB_ATOM_NODE* atom : atoms) {
    if (atom->is_pll()) platform::fuzz::clock_stage::run_pll(atom, family, true);
  }
  if (CUT_PLL_COMPUTATION_UTIL::is_family_supported(family)) {
    CUT_PLL_COMPUTATION_UTIL computation(family);
    platform::fuzz::clock_stage::NO_ENTRIES database;
    for (CDB_ATOM_NODE* atom : atoms) {
      if (!atom->is_pll()) continue;
      (void)computation.calculate_real_parameters(atom, &database, false);
      (void)computation.calculate_real_external_parameters(atom);
      (void)computation.do_post_pll_placement_checks(atom, true);
    }
  }
  std::vector<CDB_ATOM_TYPE> types;
  CDB_ATOM_NODE* generic = netlist.get_atom_by_id(1);
  if (generic != nullptr && CUT_GENERIC_PLL_CONVERSION::get_supported_types(generic, &types))
    (void)CUT_GENERIC_PLL_CONVERSION::convert_atom(generic, types.front());
}

// Makes the device and the tables current for a scope, and puts back those that were.
class SCOPED_DEVICE_AND_TABLES {
 public:
  SCOPED_DEVICE_AND_TABLES(std::unique_ptr<DEV_DEVICE> device, std::unique_ptr<PLLC_PLL_MANAGER> tables)
      : m_device(platform::dmgr_exchange_current_device(std::move(device))),
        m_tables(platform::pll_exchange_device_tables(std::move(tables))) {}
  ~SCOPED_DEVICE_AND_TABLES() {
    (void)platform::pll_exchange_device_tables(std::move(m_tables));
    (void)platform::dmgr_exchange_current_device(std::move(m_device));
  }
  SCOPED_DEVICE_AND_TABLES(const SCOPED_DEVICE_AND_TABLES&) = delete;
  SCOPED_DEVICE_AND_TABLES& operator=(const SCOPED_DEVICE_AND_TABLES&) = delete;

 private:
  std::unique_ptr<DEV_DEVICE> m_device;
  std::unique_ptr<PLLC_PLL_MANAGER> m_tables;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::fuzz::abort_on_internal_errors();
  const NUMBERS n = numbers_of(platform::fuzz::text_of(data, size));
  std::string error;
  const std::shared_ptr<const platform::DEV_DATA_INDEX> index = platform::dev_data_index(&error);
  check(index != nullptr, "the shipped device data reads", error);
  const PART& part = k_parts[n["family"]];
  const platform::DEV_PART_RECORD* part_record = index->find_part_by_name(part.name);
  check(part_record != nullptr, "the shipped part is there", part.name);
  const platform::DEV_DEVICE_RECORD* device_record = index->find_device(part_record->device);
  check(device_record != nullptr, "the shipped part has its device", part.name);

  const DIE die = make_die(n);
  const std::string device_file = device_text(n, *device_record, die);
  std::unique_ptr<DEV_DEVICE> device;
  check(platform::dev_device_from_text(device_file, "fuzz.device.json", *index, part_record->number, &device, &error),
        "a device within the documented bounds reads", error + "\n" + device_file);
  auto tables = std::make_unique<PLLC_PLL_MANAGER>();
  const std::string table_file = pll_table_text(n, part.family);
  check(tables->read_text(table_file, "fuzz.pll.json", &error), "a PLL table within the documented bounds reads",
        error);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  const std::string netlist_file = netlist_text(n, die);
  check(platform::cdb_netlist_from_json(netlist_file, "fuzz.json", &netlist, &error), "the design reads", error);

  const DEV_DEVICE& current = *device;
  const SCOPED_DEVICE_AND_TABLES scope(std::move(device), std::move(tables));
  const platform::CGA_SCOPED_FAMILY cga(part.family);
  HDB_NAME_MGR names;
  netlist->set_namespace(names.create_namespace("top"));
  const bool console = platform::msg_set_console(false);

  run_ram_estimate(current, *netlist, n);
  run_availability();
  check_ale_keys(*netlist, current);
  run_reports(*netlist, part.family, part_record->number);
  std::vector<CDB_ATOM_NODE*> atoms;
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) atoms.push_back(atom);
  platform::fuzz::run_io_queries_on_current_device(atoms, part.family);
  run_plls(*netlist, part.family);

  platform::msg_set_console(console);
  netlist->set_namespace(nullptr);
  return 0;
}
