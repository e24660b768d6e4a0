// gen_device: writes a synthetic device file (and optionally a one-device family file) in the
// device data format, with as many pads and die blocks as asked for. The realistic parts shipped
// under data/devices are made with it (scripts/gen-devices.sh records the options of each and checks
// that regenerating gives the committed bytes); benchmarks use it for large devices.
//
//   gen_device --family PELGAR --device PG9 --pads 480 --blocks 8000 --out pg9.device.json
//              [--migration PART,PART] [--family-file pelgar.family.json --part PG9F1 --number 9001]
//   gen_device --pll-family DRAVON --out dravon.pll.json    (a family's PLL tables, gen_device_pll.cpp)
//   gen_device --pma-family DRAVON --out dravon.pma.json    (a family's PMA rules, gen_device_pma.cpp)
//
// The output depends only on the arguments.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/base/ostrel_fstream.h"

namespace {

struct OPTIONS {
  std::string family;
  std::string device;
  long pads = 48;
  long blocks = 1000;
  std::string out;
  std::vector<std::string> migration;
  std::vector<std::string> calibration_elements;  // the transceiver layout section, when given
  std::vector<std::string> io_rates;              // STANDARD:IN_MBPS:OUT_MBPS, both die sides
  std::vector<std::string> ostvar_types;          // the package-variant types section, when given
  bool unoc = false;  // NOC initiators above the memory columns and the routing section
  bool fcd_routing = false;  // the logic elements' fast-connection routing (fcd_route_rows)
  bool migration_cells = false;  // the RAM and ROM cells of every LUTRAM geometry
  long lab_zelo_sites = 0;  // Zelo register sites per LAB (the last FF sub-blocks); 0: no section
  bool phys_impls = false;  // the physical implementation of the LABs' FF blocks (LAB_FF, ZELO_FF)
  bool transceiver_quads = false;  // transceiver pads in quads of four under transceiver-bank blocks
  bool transceiver_clusters = false;  // the transceiver elements and cluster kinds of the layout section
  long xcvr_max_mbps = 0;             // the fastest data rate of a transceiver pad (0: no datum)
  bool availability = false;  // the blocks and pad flags the resource reports count (DLL, IOPLL, channels)
  bool block_model = false;   // the block-model instances of the LABs (and the FCD ports' port map)
  bool alm = false;           // an ALM (adaptive logic module) under every logic element
  long dsp_pravix = 0;        // DSP-pravix (tensor) blocks along the foot of the core
  bool lab_routing = false;   // the LABs' routing graph, its elements by kind (the SEU report counts them)
  std::string family_file;
  std::string part;
  long number = 0;
};

void usage() {
  std::fputs(
      "usage: gen_device --family SYMBOL --device NAME [--pads N] [--blocks N] --out FILE\n"
      "                  [--migration PART,...] [--calibration-elements ELEMENT,...] [--unoc yes]\n"
      "                  [--migration-cells yes] [--fcd-routing yes]\n"
      "                  [--lab-zelo-sites N] [--phys-impls yes] [--transceiver-quads yes]\n"
      "                  [--block-model yes] [--alm yes] [--dsp-pravix N] [--lab-routing yes]\n"
      "                  [--transceiver-clusters yes] [--xcvr-max-mbps N]\n"
      "                  [--io-rates STANDARD:IN:OUT,...] [--ostvar-types TYPE,...]\n"
      "                  [--family-file FILE --part NAME --number N]\n",
      stderr);
}

bool parse_count(const char* text, long min, long max, long* out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < min || value > max) return false;
  *out = value;
  return true;
}

// The transceiver options: --transceiver-clusters yes|no, --xcvr-max-mbps N.
bool parse_transceiver_option(std::string_view arg, const char* value, OPTIONS* o) {
  if (arg == "--xcvr-max-mbps") return parse_count(value, 1, 1'000'000, &o->xcvr_max_mbps);
  if (std::string_view(value) != "yes" && std::string_view(value) != "no") return false;
  o->transceiver_clusters = std::string_view(value) == "yes";
  return true;
}

// The resource-report option: --availability yes|no.
bool parse_availability_option(const char* value, OPTIONS* o) {
  if (std::string_view(value) != "yes" && std::string_view(value) != "no") return false;
  o->availability = std::string_view(value) == "yes";
  return true;
}

bool parse_args(int argc, char** argv, OPTIONS* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (arg == "--family") {
      o->family = value;
    } else if (arg == "--device") {
      o->device = value;
    } else if (arg == "--pads") {
      if (!parse_count(value, 1, 1'000'000, &o->pads)) return false;
    } else if (arg == "--blocks") {
      if (!parse_count(value, 1, 50'000'000, &o->blocks)) return false;
    } else if (arg == "--out") {
      o->out = value;
    } else if (arg == "--migration" || arg == "--calibration-elements" || arg == "--io-rates" ||
               arg == "--ostvar-types") {
      std::vector<std::string>& out = arg == "--migration"    ? o->migration
                                      : arg == "--io-rates"   ? o->io_rates
                                      : arg == "--ostvar-types" ? o->ostvar_types
                                                              : o->calibration_elements;
      std::string list = value;
      for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start) out.push_back(list.substr(start, comma - start));
        start = comma + 1;
      }
    } else if (arg == "--unoc" || arg == "--migration-cells" || arg == "--transceiver-quads" || arg == "--phys-impls" ||
               arg == "--block-model" || arg == "--alm" || arg == "--lab-routing") {
      if (std::string_view(value) != "yes" && std::string_view(value) != "no") return false;
      bool& flag = arg == "--unoc"               ? o->unoc
                   : arg == "--migration-cells" ? o->migration_cells
                   : arg == "--phys-impls"      ? o->phys_impls
                   : arg == "--block-model"     ? o->block_model
                   : arg == "--alm"             ? o->alm
                   : arg == "--lab-routing"     ? o->lab_routing
                                                : o->transceiver_quads;
      flag = std::string_view(value) == "yes";
    } else if (arg == "--availability") {
      if (!parse_availability_option(value, o)) return false;
    } else if (arg == "--transceiver-clusters" || arg == "--xcvr-max-mbps") {
      if (!parse_transceiver_option(arg, value, o)) return false;
    } else if (arg == "--fcd-routing") {
      if (std::string_view(value) != "yes" && std::string_view(value) != "no") return false;
      o->fcd_routing = std::string_view(value) == "yes";
    } else if (arg == "--dsp-pravix") {
      if (!parse_count(value, 0, 10'000, &o->dsp_pravix)) return false;
    } else if (arg == "--lab-zelo-sites") {
      if (!parse_count(value, 0, 20, &o->lab_zelo_sites)) return false;
    } else if (arg == "--family-file") {
      o->family_file = value;
    } else if (arg == "--part") {
      o->part = value;
    } else if (arg == "--number") {
      if (!parse_count(value, 1, 65534, &o->number)) return false;
    } else {
      return false;
    }
  }
  if (o->family.empty() || o->device.empty() || o->out.empty()) return false;
  return o->family_file.empty() || (!o->part.empty() && o->number > 0);
}

std::string json_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The IO data of a family: its IO standards (symbols, default and placeholder current strengths as
// current-strength values, drive-strength bit tables, terminations supported, VREF voltages), the
// descriptors user and transceiver pads list, the delay-chain maxima of its IO cells, the package's
// rails (supply, rail name, DEV_VOLTAGE_ENUM values) and voltage options (kind, default option; ""
// for a package without). One family's IO standards are named by other numbers (the high-voltage
// IO); every other family shares the general set.
struct IO_PROFILE {
  std::vector<std::string> standards;
  std::string user_descs;
  std::string transceiver_descs;
  std::string delay_chain_maxima;
  std::string rail_table;
  std::string voltage_option_table;
};

// (current strength, termination, bits) rows: by strength, then by non-calibrated series value.
const char* const k_cmos_bits =
    "\"int_2d\": {\"CURRENT_STRENGTHS\": [[4, 6, 7, 9, 12]], "
    "\"PULLUP_BIT_SETTINGS_FOR_DRIVE_STRENGTH\": [[4, 1, 3], [6, 1, 7], [7, 1, 15], [9, 1, 31], [12, 1, 63], "
    "[0, 25, 40], [0, 26, 36], [0, 28, 34]], "
    "\"PULLDOWN_BIT_SETTINGS_FOR_DRIVE_STRENGTH\": [[4, 1, 2], [6, 1, 6], [7, 1, 14], [9, 1, 30], [12, 1, 62], "
    "[0, 25, 41], [0, 26, 37], [0, 28, 35]]}";
const char* const k_series_octs =
    "\"OCT_SERIES_SUPPORTED\": true, \"OCT_SERIES_34_OHM\": true, \"OCT_SERIES_40_OHM\": true, "
    "\"OCT_SERIES_50_OHM\": true, \"OCT_PARALLEL_50_OHM\": true";

std::string cmos(const char* standard, int default_strength) {
  return std::string("{\"standard\": \"") + standard +
         "\", \"bool\": {\"DEFAULT\": true, \"OCT_SERIES_SUPPORTED\": true, \"OCT_SERIES_34_OHM\": true, "
         "\"OCT_SERIES_40_OHM\": true, \"OCT_SERIES_50_OHM\": true}, \"int\": {\"VREF_VOLTAGE\": 1, "
         "\"DEFAULT_CURRENT_STRENGTH\": " + std::to_string(default_strength) +
         ", \"CURRENT_STRENGTH_2\": 12, \"CURRENT_STRENGTH_3\": 4, \"DEFAULT_OUTPUT_LOAD_PF\": 0}, " + k_cmos_bits + "}";
}

std::string terminated(const char* standard, int vref, int default_oct) {
  return std::string("{\"standard\": \"") + standard + "\", \"bool\": {\"DEFAULT\": true, " + k_series_octs +
         "}, \"int\": {\"VREF_VOLTAGE\": " + std::to_string(vref) +
         ", \"DEFAULT_OUTPUT_OCT_IMPEDANCE\": " + std::to_string(default_oct) + ", \"DEFAULT_OUTPUT_LOAD_PF\": 0}}";
}

const char* const k_lvds =
    "{\"standard\": \"LVDS\", \"bool\": {\"DEFAULT\": true, \"DIFFERENTIAL\": true, \"WANTS_TRUE_DIFF_OUTPUT\": true, "
    "\"OCT_DIFF_SUPPORTED\": true}, \"int\": {\"VREF_VOLTAGE\": 1, \"DEFAULT_OUTPUT_LOAD_PF\": 0}}";
const char* const k_hssi =
    "{\"standard\": \"HSSI_DIFF\", \"bool\": {\"DEFAULT\": true, \"DIFFERENTIAL\": true, \"HSSI_ONLY\": true}, "
    "\"int\": {\"VREF_VOLTAGE\": 1}}";

const IO_PROFILE& io_profile_of(const std::string& family) {
  static const IO_PROFILE k_general = {
      {cmos("LVCMOS_18", 9), cmos("LVCMOS_12", 7), terminated("SSTL_12", 6, 25), terminated("POD_12", 4, 26), k_lvds,
       k_hssi},
      ", \"io_standards\": [0, 1, 2, 3, 4]",
      ", \"io_standards\": [5]",
      "\"DELAY_CHAIN_446_MAX_DELAY\": 64, \"DELAY_CHAIN_430_MAX_DELAY\": 16, \"DELAY_CHAIN_431_MAX_DELAY\": 16, "
      "\"DELAY_CHAIN_448_MAX_DELAY\": 128, \"DELAY_CHAIN_449_MAX_DELAY\": 128",
      "[[21, 0, 5], [1, 3, 14], [4, 4, 14, 10], [6, 2, 6], [11, 1, 5]]",
      "[[0, 0], [1, 2]]"};
  static const IO_PROFILE k_high_voltage = {
      {cmos("LVTTL_30", 9), cmos("LVCMOS_30", 9), cmos("LVCMOS_25", 9), cmos("LVCMOS_18_HV", 9),
       cmos("LVCMOS_12_HV", 7), terminated("SSTL_18_II", 7, 28), k_lvds, k_hssi},
      ", \"io_standards\": [0, 1, 2, 3, 4, 5, 6]",
      ", \"io_standards\": [7]",
      "\"DELAY_CHAIN_446_MAX_DELAY\": 32, \"DELAY_CHAIN_430_MAX_DELAY\": 8, \"DELAY_CHAIN_431_MAX_DELAY\": 8, "
      "\"DELAY_CHAIN_448_MAX_DELAY\": 32, \"DELAY_CHAIN_449_MAX_DELAY\": 32",
      "[[21, 0, 5], [1, 3, 17], [4, 4, 15, 14]]",
      ""};
  return family == "YULDRIN" ? k_high_voltage : k_general;
}

// The die: a grid of logic tiles (a LAB with 10 LE_COMB and 20 FF sub-blocks), every eighth column
// memory blocks and every twelfth DSP blocks; IO pads on the left and right edges, each with an
// input and an output buffer; a PLL in each corner.
struct BLOCK {
  const char* element;
  int x, y, n;
  long parent;  // -1: none
};

// A routing element: its gid, its block, its single fan-in (-1: none), port name and element kind
// (null: none).
struct ROUTE_ELEMENT {
  long gid;
  long block;
  long fanin;
  const char* port;
  const char* kind = nullptr;
};

struct DIE {
  int width = 0;
  int height = 0;
  std::vector<BLOCK> blocks;
  std::vector<long> pad_blocks;  // global id of the IO_PAD block of each pad
  std::vector<ROUTE_ELEMENT> route;
  std::vector<std::pair<long, int>> unoc_channels;  // (M20K block, channel)
  std::vector<long> ff_blocks;   // global id of every FF block, LAB by LAB, sub-block order
  std::vector<long> quad_blocks;  // global id of each transceiver-bank block, quad by quad
};

// Every 24th pad (from pad 5) is a transceiver pad; with quads, four of them share a quad.
bool is_transceiver_pad(long pad) {
  return pad % 24 == 5;
}
long quad_of(long pad) {
  return pad / 24 / 4;
}

// With uNOC: a NOC initiator on the bottom row of every memory column, whose output runs up the
// column through one wire element per M20K; each M20K's "unoc_virtual_clk" port is fed from its
// wire. Channels count the M20Ks of a column in groups of eight.
void add_unoc(DIE& die) {
  std::map<int, std::vector<long>> columns;
  for (size_t gid = 0; gid < die.blocks.size(); ++gid) {
    if (std::string_view(die.blocks[gid].element) == "MEDIUM_EAB") columns[die.blocks[gid].x].push_back(static_cast<long>(gid));
  }
  std::vector<long> initiators;
  for (const auto& [x, m20ks] : columns) {
    initiators.push_back(static_cast<long>(die.blocks.size()));
    die.blocks.push_back({"NOC_INITIATOR", x, 0, 0, -1});
  }
  long next = static_cast<long>(die.blocks.size());
  size_t column = 0;
  for (const auto& [x, m20ks] : columns) {
    long previous = next++;
    die.route.push_back({previous, initiators[column++], -1, nullptr});
    for (size_t i = 0; i < m20ks.size(); ++i) {
      const long wire = next++;
      die.route.push_back({wire, m20ks[i], previous, nullptr});
      die.route.push_back({next++, m20ks[i], wire, "unoc_virtual_clk"});
      die.unoc_channels.emplace_back(m20ks[i], static_cast<int>(i % 8));
      previous = wire;
    }
  }
}

// With LAB routing: each LAB's share of the general routing, as the SEU report counts it by kind.
// Two H4 and two V4 wires (each driven by the same wire of the LAB to its left or below it), an H24
// and a V16 wire, four LAB lines (driven by the H4 and V4 wires in turn) and one LEIM per logic
// element (driven by the LAB lines in turn). Gids follow the die's other routing elements.
void add_lab_routing(DIE& die) {
  long next = static_cast<long>(die.blocks.size());
  for (const ROUTE_ELEMENT& e : die.route) next = std::max(next, e.gid + 1);
  std::map<std::pair<int, int>, long> first_of;  // (x, y) of a LAB -> gid of its first wire
  for (size_t gid = 0; gid < die.blocks.size(); ++gid) {
    const BLOCK& b = die.blocks[gid];
    if (std::string_view(b.element) != "LAB") continue;
    const long lab = static_cast<long>(gid);
    const long first = next;
    first_of[{b.x, b.y}] = first;
    const auto neighbour = [&](int dx, int dy, long offset) {
      const auto it = first_of.find({b.x + dx, b.y + dy});
      return it == first_of.end() ? -1L : it->second + offset;
    };
    for (long i = 0; i < 2; ++i) die.route.push_back({next++, lab, neighbour(-1, 0, i), nullptr, "H4"});
    for (long i = 0; i < 2; ++i) die.route.push_back({next++, lab, neighbour(0, -1, 2 + i), nullptr, "V4"});
    die.route.push_back({next++, lab, -1, nullptr, "H24"});
    die.route.push_back({next++, lab, -1, nullptr, "V16"});
    const long lines = next;
    for (long i = 0; i < 4; ++i) die.route.push_back({next++, lab, first + i, nullptr, "LAB_LINE"});
    for (long i = 0; i < 10; ++i) die.route.push_back({next++, lab, lines + i % 4, nullptr, "LEIM"});
  }
}

// The routing elements of each kind, in gid order: the "kinds" rows (", ..." or "").
std::string route_kind_rows(const DIE& die) {
  std::map<std::string, std::vector<long>> by_kind;
  for (const ROUTE_ELEMENT& e : die.route) {
    if (e.kind != nullptr) by_kind[e.kind].push_back(e.gid);
  }
  if (by_kind.empty()) return std::string();
  std::string t = ", \"kinds\": [";
  bool first = true;
  for (const auto& [kind, gids] : by_kind) {
    t += std::string(first ? "" : ", ") + "[" + json_text(kind) + ", [";
    for (size_t i = 0; i < gids.size(); ++i) t += (i ? ", " : "") + std::to_string(gids[i]);
    t += "]]";
    first = false;
  }
  return t + "]";
}

// With ALMs: an ALM under every logic element, at its place. Appended after every other block (as
// the blocks below are) so that the ids of those stay as they are.
void add_alm_blocks(DIE& die) {
  const size_t blocks = die.blocks.size();
  for (size_t gid = 0; gid < blocks; ++gid) {
    const BLOCK b = die.blocks[gid];
    if (std::string_view(b.element) == "LE_COMB") die.blocks.push_back({"ALM", b.x, b.y, b.n, static_cast<long>(gid)});
  }
}

// With N DSP-pravix (tensor) blocks: a row of them along the foot of the core, the columns filled in
// turn.
void add_dsp_pravix_blocks(DIE& die, long count) {
  const int columns = std::max(die.width - 2, 1);
  for (long k = 0; k < count; ++k) {
    die.blocks.push_back({"DSP_PRAVIX", 1 + static_cast<int>(k % columns), 0, static_cast<int>(k / columns), -1});
  }
}

// With FCD routing: every logic element has an output element "fcd_out" and an input element
// "fcd_in". The output of element n of a LAB reaches the input of element n of the LAB above it by a
// fast connection (top-level graph 3) and the input of element n + 1 (mod 10) of its own LAB by the
// general routing (graph 1). The rows follow the die's other routing elements, gids counting on.
std::string fcd_route_rows(const DIE& die) {
  long next = static_cast<long>(die.blocks.size());
  for (const ROUTE_ELEMENT& e : die.route) next = std::max(next, e.gid + 1);
  std::map<std::tuple<int, int, int>, long> out_of;  // (x, y, n) of a logic element -> its "fcd_out"
  std::vector<std::pair<size_t, long>> elements;    // (block, gid of "fcd_out"); "fcd_in" is gid + 1
  for (size_t gid = 0; gid < die.blocks.size(); ++gid) {
    const BLOCK& b = die.blocks[gid];
    if (std::string_view(b.element) != "LE_COMB") continue;
    out_of[{b.x, b.y, b.n}] = next;
    elements.emplace_back(gid, next);
    next += 2;
  }
  std::string t;
  for (const auto& [block, out] : elements) {
    const BLOCK& b = die.blocks[block];
    t += ",\n  [" + std::to_string(out) + ", " + std::to_string(block) + ", [], \"fcd_out\"]";
    t += ",\n  [" + std::to_string(out + 1) + ", " + std::to_string(block) + ", [";
    const auto below = out_of.find({b.x, b.y - 1, b.n});
    if (below != out_of.end()) t += "[" + std::to_string(below->second) + ", 3], ";
    t += std::to_string(out_of.at({b.x, b.y, (b.n + 9) % 10})) + "], \"fcd_in\"]";
  }
  return t;
}

DIE make_die(long pads, long target_blocks, bool quads) {
  DIE die;
  constexpr int k_pads_per_io_tile = 4;
  // Rows hold the pads on both edges; columns follow from the blocks asked for.
  const long io_rows = (pads + 2 * k_pads_per_io_tile - 1) / (2 * k_pads_per_io_tile);
  die.height = static_cast<int>(std::max<long>(io_rows, 4)) + 2;
  const long core_blocks = std::max<long>(target_blocks - pads * 3 - 4, 31);
  const long tiles = std::max<long>(core_blocks / 31, 1);
  const long columns = std::max<long>((tiles + die.height - 3) / (die.height - 2), 1);
  die.width = static_cast<int>(columns) + 2;

  for (int corner = 0; corner < 4; ++corner) {
    die.blocks.push_back({"PLL", corner % 2 ? die.width - 1 : 0, corner / 2 ? die.height - 1 : 0, 0, -1});
  }
  // The transceiver banks come before the pads, as a block's parent precedes it.
  if (quads) {
    for (long q = 0; q <= (pads > 5 ? quad_of(pads - 1) : -1); ++q) {
      die.quad_blocks.push_back(static_cast<long>(die.blocks.size()));
      die.blocks.push_back({"XCVR_BANK", die.width - 1, 0, static_cast<int>(q) + 1, -1});
    }
  }
  long placed_pads = 0;
  for (int y = 1; y < die.height - 1 && placed_pads < pads; ++y) {
    for (int side = 0; side < 2 && placed_pads < pads; ++side) {
      const int x = side ? die.width - 1 : 0;
      for (int n = 0; n < k_pads_per_io_tile && placed_pads < pads; ++n, ++placed_pads) {
        const long pad = static_cast<long>(die.blocks.size());
        die.pad_blocks.push_back(pad);
        const bool banked = quads && is_transceiver_pad(placed_pads);
        die.blocks.push_back({"IO_PAD", x, y, n, banked ? die.quad_blocks[static_cast<size_t>(quad_of(placed_pads))] : -1});
        die.blocks.push_back({"IO_INPUT_BUFFER", x, y, n, pad});
        die.blocks.push_back({"IO_OUTPUT_BUFFER", x, y, n, pad});
      }
    }
  }
  long made = 0;
  for (int x = 1; x < die.width - 1 && made < tiles; ++x) {
    for (int y = 1; y < die.height - 1 && made < tiles; ++y, ++made) {
      if (x % 8 == 4) {
        die.blocks.push_back({"MEDIUM_EAB", x, y, 0, -1});
        continue;
      }
      if (x % 12 == 6) {
        const long dsp = static_cast<long>(die.blocks.size());
        die.blocks.push_back({"DSP_BLOCK", x, y, 0, -1});
        die.blocks.push_back({"MAC", x, y, 0, dsp});
        die.blocks.push_back({"MAC", x, y, 1, dsp});
        continue;
      }
      const long lab = static_cast<long>(die.blocks.size());
      die.blocks.push_back({"LAB", x, y, 0, -1});
      for (int n = 0; n < 10; ++n) die.blocks.push_back({"LE_COMB", x, y, n, lab});
      for (int n = 0; n < 20; ++n) {
        die.ff_blocks.push_back(static_cast<long>(die.blocks.size()));
        die.blocks.push_back({"FF", x, y, n, lab});
      }
    }
  }
  return die;
}

// The blocks the resource reports count beyond the core, appended after every other block so that
// the ids of those stay as they are: a DLL in the two top corners, an IOPLL per IO bank on the left
// edge, and under every transceiver pad its receive and transmit channel blocks (HSSI_RX, HSSI_TX,
// RX_PMA, TX_PMA at the pad's place).
void add_availability_blocks(DIE& die, long pads, long banks) {
  die.blocks.push_back({"DLL", 0, die.height - 1, 1, -1});
  die.blocks.push_back({"DLL", die.width - 1, die.height - 1, 1, -1});
  for (long b = 0; b < banks; ++b) {
    die.blocks.push_back({"IOPLL", 0, 1 + static_cast<int>(b % (die.height - 2)), 16 + static_cast<int>(b / (die.height - 2)), -1});
  }
  for (long p = 0; p < pads; ++p) {
    if (!is_transceiver_pad(p)) continue;
    const long pad = die.pad_blocks[static_cast<size_t>(p)];
    const BLOCK& at = die.blocks[static_cast<size_t>(pad)];
    for (const char* element : {"HSSI_RX", "HSSI_TX", "RX_PMA", "TX_PMA"}) die.blocks.push_back({element, at.x, at.y, at.n, pad});
  }
}

// The pad flags of the resource reports (", ..." or ""): a bonded transceiver pad is a bonded
// channel that reaches the core; the first pad of a bank carries the bank's PLL bonding.
std::string availability_pad_bools(long pad, bool bonded) {
  std::string t;
  if (is_transceiver_pad(pad) && bonded) t += ", \"BONDED_CHANNEL\": true, \"NO_CORE_ROUTING\": false";
  if (pad % 48 == 0) t += ", \"BANK_BONDING\": true";
  return t;
}

// The transceiver elements and the cluster kinds of the layout section: a bank gathers the PMA
// blocks wired together, with receive, transmit and reference-clock channels under it.
std::string transceiver_clusters_text() {
  return ",\n  \"transceiver_elements\": [\"HSSI_PMA_RX_BUF\", \"HSSI_PMA_TX_BUF\", \"HSSI_PMA_CDR_PLL\", "
         "\"HSSI_PMA_LC_PLL\", \"HSSI_PMA_TX_CGB\", \"RX_PMA\", \"TX_PMA\", \"XCVR_RX_PLL\", \"HSSI_REFCLK_DIVIDER\"],\n"
         "  \"clusters\": [\n"
         "    {\"kind\": \"BANK\", \"elements\": [\"HSSI_PMA_RX_BUF\", \"HSSI_PMA_TX_BUF\", \"HSSI_PMA_CDR_PLL\", "
         "\"HSSI_PMA_LC_PLL\", \"HSSI_PMA_TX_CGB\", \"RX_PMA\", \"TX_PMA\", \"XCVR_RX_PLL\", \"HSSI_REFCLK_DIVIDER\"]},\n"
         "    {\"kind\": \"RX_CHANNEL\", \"elements\": [\"IO_INPUT_BUFFER\", \"HSSI_PMA_RX_BUF\", \"RX_PMA\", "
         "\"HSSI_PMA_CDR_PLL\", \"XCVR_RX_PLL\"], \"parent\": \"BANK\"},\n"
         "    {\"kind\": \"TX_CHANNEL\", \"elements\": [\"IO_OUTPUT_BUFFER\", \"HSSI_PMA_TX_BUF\", \"HSSI_PMA_TX_CGB\", "
         "\"TX_PMA\"], \"parent\": \"BANK\"},\n"
         "    {\"kind\": \"REFCLK\", \"elements\": [\"IO_INPUT_BUFFER\", \"IO_OUTPUT_BUFFER\", \"HSSI_REFCLK_DIVIDER\"], "
         "\"parent\": \"BANK\"}\n  ]";
}

// The integer data of a transceiver pad beyond its decoder number (", ..." or "").
std::string transceiver_pad_ints(const OPTIONS& o) {
  return o.xcvr_max_mbps > 0 ? ", \"XCVR_MAX_DATA_RATE_MBPS\": " + std::to_string(o.xcvr_max_mbps) : "";
}

// The transceiver rails of the families with transceiver PMA rules (gen_device_pma.cpp): their
// valid voltages are the rail voltages of the power modes the family's transceivers offer.
std::string transceiver_rail_supplies(const std::string& family) {
  const bool dravon = family == "DRAVON" || family == "TAVIK10GX";
  if (!dravon && family != "PELGAR") return std::string();
  const char* tx = dravon ? "[1030, 1120, 1180], \"default_mv\": 1030" : "[1030, 1120], \"default_mv\": 1030";
  const char* rx = dravon ? "[1030, 1120, 1180], \"default_mv\": 1030" : "[1120, 1180], \"default_mv\": 1120";
  return std::string(",\n  {\"supply\": \"VCCET\", \"region\": \"PERIPHERY\", \"voltages_mv\": ") + tx +
         "},\n  {\"supply\": \"VCCER\", \"region\": \"PERIPHERY\", \"voltages_mv\": " + rx +
         "},\n  {\"supply\": \"VCCEHT\", \"region\": \"PERIPHERY\", \"voltages_mv\": [1800]}";
}

// The package's rails: the profile's, and on the families with transceiver rails those two (rail
// names VCCET and VCCER, their default voltages as in transceiver_rail_supplies).
std::string rail_table(const IO_PROFILE& io, const std::string& family) {
  const bool dravon = family == "DRAVON" || family == "TAVIK10GX";
  if (!dravon && family != "PELGAR") return io.rail_table;
  return io.rail_table.substr(0, io.rail_table.size() - 1) + (dravon ? ", [30, 9, 30], [32, 10, 30]]" : ", [30, 9, 30], [32, 10, 32]]");
}

// The reader's bounds on a place (docs/formats.md): at most 4096 rows, a block's n below 256.
bool die_fits(const DIE& die, std::string* why) {
  if (die.height > 4096) {
    *why = "the die would take " + std::to_string(die.height) + " rows, more than the 4096 a device file may have";
    return false;
  }
  for (const BLOCK& b : die.blocks) {
    if (b.n > 255) {
      *why = std::string("a ") + b.element + " block would take n " + std::to_string(b.n) +
             ", above the 255 a device file may give";
      return false;
    }
  }
  return true;
}

// The device file's text; false (why in *error) for a die the reader would refuse.
bool device_text(const OPTIONS& o, std::string* text, std::string* error) {
  DIE die = make_die(o.pads, o.blocks, o.transceiver_quads);
  const long banks = (o.pads + 47) / 48;
  if (o.availability) add_availability_blocks(die, o.pads, banks);
  if (o.alm) add_alm_blocks(die);
  add_dsp_pravix_blocks(die, o.dsp_pravix);
  if (o.unoc) add_unoc(die);
  if (o.lab_routing) add_lab_routing(die);
  if (!die_fits(die, error)) return false;
  std::map<std::string, long> counts;
  for (const BLOCK& b : die.blocks) ++counts[b.element];
  const IO_PROFILE& io = io_profile_of(o.family);

  std::string t;
  t += "{\n\"format\": \"korvan-device\",\n\"version\": 1,\n";
  t += "\"family\": " + json_text(o.family) + ",\n\"device\": " + json_text(o.device) + ",\n";
  t += "\"basic\": {\"bool\": {\"HAS_INPUT_PATH_TO_CORE\": true, \"DELAY_CHAIN_12_AVAILABLE\": true, "
       "\"DELAY_CHAIN_446_AVAILABLE\": true, \"DELAY_CHAIN_430_AVAILABLE\": true, \"DELAY_CHAIN_431_AVAILABLE\": true, "
       "\"DELAY_CHAIN_448_AVAILABLE\": true, \"DELAY_CHAIN_449_AVAILABLE\": true}, "
       "\"int\": {\"ALES_PER_LAB\": 10, \"REGISTERS_PER_ALE\": 2, \"CRC_OSC_DIVISOR_MIN\": 2, "
       "\"CRC_OSC_DIVISOR_MAX\": 256, \"DELAY_CHAIN_12_MAX_DELAY\": 16, \"CORE_RAIL\": 21, "
       "\"FRAGMENTS_PER_ALE\": 4, \"FRAGMENTS_PER_LAB\": 40, " +
       io.delay_chain_maxima + "}},\n";

  static const std::map<std::string, std::pair<const char*, int>> k_names = {
      {"ALM", {"Adaptive logic module", 0}},
      {"DLL", {"Delay-locked loop", 0}},
      {"DSP_BLOCK", {"Variable-precision DSP block", 0}},
      {"DSP_PRAVIX", {"Tensor DSP block", 0}},
      {"FF", {"Logic register", 0}},
      {"HSSI_RX", {"Transceiver receiver", 0}},
      {"HSSI_TX", {"Transceiver transmitter", 0}},
      {"IO_INPUT_BUFFER", {"IO input buffer", 0}},
      {"IO_OUTPUT_BUFFER", {"IO output buffer", 0}},
      {"IO_PAD", {"IO pad", 0}},
      {"IOPLL", {"IO PLL", 0}},
      {"LAB", {"Logic array block", 0}},
      {"LE_COMB", {"Logic element", 0}},
      {"MAC", {"Multiplier", 0}},
      {"MEDIUM_EAB", {"M20K memory block", 20480}},
      {"NOC_INITIATOR", {"NOC initiator", 0}},
      {"PLL", {"PLL", 0}},
      {"RX_PMA", {"Receiver PMA channel", 0}},
      {"TX_PMA", {"Transmitter PMA channel", 0}},
      {"XCVR_BANK", {"Transceiver bank", 0}}};
  t += "\"elements\": [\n";
  bool first = true;
  for (const auto& [element, count] : counts) {
    const auto& [user, bits] = k_names.at(element);
    t += first ? "" : ",\n";
    first = false;
    t += "  {\"element\": " + json_text(element) + ", \"int\": {\"COUNT\": " + std::to_string(count);
    if (bits) t += ", \"BITS\": " + std::to_string(bits);
    t += "}, \"string\": {\"NAME\": " + json_text(element) + ", \"USER_NAME\": " + json_text(user) + "}}";
  }
  t += "\n],\n";

  t += "\"io_standards\": [\n";
  for (size_t i = 0; i < io.standards.size(); ++i) t += "  " + io.standards[i] + (i + 1 < io.standards.size() ? ",\n" : "\n");
  t += "],\n";

  t += "\"banks\": [";
  for (long b = 0; b < banks; ++b) {
    t += b ? ", " : "";
    t += json_text(std::to_string(2 + b / 2) + (b % 2 ? "B" : "A"));
  }
  t += "],\n";
  // Programming mode 0 uses the pads powered by the programming supply.
  t += "\"pad_info\": {\"bool\": {\"VREFS_ARE_POWER_BONDED\": false}, "
       "\"int_2d\": {\"CONFIGURATION_PADS\": [[0, 97, 98], [1, 99]]}},\n";

  // Every 16th pad is not bonded; every 24th is a transceiver pad.
  t += "\"pads\": [\n";
  for (long p = 0; p < o.pads; ++p) {
    const bool bonded = p % 16 != 15;
    const bool transceiver = is_transceiver_pad(p);
    t += "  {\"bank\": " + std::to_string(p / 48) +
         ", \"block\": " + std::to_string(die.pad_blocks[static_cast<size_t>(p)]);
    t += transceiver ? io.transceiver_descs : io.user_descs;
    t += ", \"bool\": {\"BONDED\": " + std::string(bonded ? "true" : "false") +
         ", \"USER_PIN\": " + (transceiver ? "false" : "true");
    if (transceiver) t += ", \"TRANSCEIVER\": true";
    if (o.availability) t += availability_pad_bools(p, bonded);
    const std::string pad_ints = transceiver ? transceiver_pad_ints(o) : "";
    // The first pads of the device are powered by the programming supply.
    if (p < 4) t += p % 2 ? ", \"VCCPGM_POWERED_B\": true" : ", \"VCCPGM_POWERED_A\": true";
    t += "}, \"int\": {\"IO_DECODER_NUMBER\": " + std::to_string(p % 96) + pad_ints +
         "}, \"string\": {\"UID\": " + json_text("PAD_" + std::to_string(p));
    // A transceiver pad of a quad says which tile and quad it belongs to.
    if (transceiver && o.transceiver_quads) {
      t += ", \"TILE_NAME\": \"rk_hssi_top\", \"TILE_CLASS\": \"hssi_mono\", \"TILE_TYPE\": \"rk_hssi_vy_rxtx\", "
           "\"QUAD_NAME\": " + json_text("bank_Q" + std::to_string(quad_of(p)));
    }
    t += "}}";
    t += p + 1 < o.pads ? ",\n" : "\n";
  }
  t += "],\n";

  t += "\"package\": {\"name\": " + json_text("F" + std::to_string(o.pads + o.pads / 4)) +
       ", \"int\": {\"CORE_RAIL\": 21}, \"int_2d\": {\"RAIL_TABLE\": " + rail_table(io, o.family) +
       (io.voltage_option_table.empty() ? "" : ", \"VOLTAGE_OPTION_TABLE\": " + io.voltage_option_table) + "}},\n";
  // Pins: one per bonded pad, then power and ground pins without pads.
  t += "\"pins\": [\n";
  long pin = 0;
  auto pin_name = [](long index) {
    std::string row;
    long r = index / 40;
    do {
      row.insert(row.begin(), static_cast<char>('A' + r % 26));
      r = r / 26 - 1;
    } while (r >= 0);
    return row + std::to_string(index % 40 + 1);
  };
  for (long p = 0; p < o.pads; ++p) {
    if (p % 16 == 15) continue;
    t += "  {\"name\": " + json_text(pin_name(pin++)) + ", \"pads\": [" + std::to_string(p) +
         "], \"bool\": {\"IO\": true}, \"string\": {\"TYPE_NAME\": \"IO\"}},\n";
  }
  const long power_pins = std::max<long>(o.pads / 8, 2);
  for (long k = 0; k < power_pins; ++k) {
    const bool vcc = k % 2 == 0;
    t += "  {\"name\": " + json_text(pin_name(pin++)) +
         ", \"bool\": {\"IO\": false, \"POWERS_ALL_SUPPLIES\": false}, " +
         "\"int\": {\"POWER_TYPE\": " + (vcc ? "21" : "0") +
         "}, \"string\": {\"TYPE_NAME\": " + (vcc ? "\"VCC\"" : "\"GND\"") + "}}";
    t += k + 1 < power_pins ? ",\n" : "\n";
  }
  t += "],\n";

  // Supplies with their regions, voltages (the first region's default is "default_mv"), the
  // variables that carry a user's voltage per region, the element kinds each feeds, and for VCC and
  // VCCERAM the voltage options they allow (default first) with the variable that selects one.
  t += "\"power_regions\": [\"CORE\", \"PERIPHERY\", \"TRANSCEIVER\", \"CONFIGURATION\"],\n";
  t += "\"supplies\": [\n"
       "  {\"supply\": \"VCC\", \"region\": \"CORE\", \"voltages_mv\": [800, 850, 900, 950], \"default_mv\": 850, "
       "\"elements\": [{\"element\": \"LAB\"}, {\"element\": \"LE_COMB\"}, {\"element\": \"FF\"}], "
       "\"int_2d\": {\"VOLTAGE_OPTIONS\": [[0, 1]]}, \"string\": {\"VOLTAGE_VARIABLES\": \"CORE_SUPPLY_VOLTAGE\", "
       "\"VOLTAGE_OPTION_VARIABLE\": \"POWER_CORE_VOLTAGE_SCHEME\"}},\n"
       "  {\"supply\": \"VCCIO\", \"region\": \"PERIPHERY\", \"voltages_mv\": [1200, 1500, 1800], "
       "\"default_mv\": 1800, \"elements\": [{\"element\": \"IO_PAD\"}, {\"element\": \"IO_INPUT_BUFFER\"}, "
       "{\"element\": \"IO_OUTPUT_BUFFER\"}]},\n"
       "  {\"supply\": \"VCCPT\", \"region\": \"PERIPHERY\", \"voltages_mv\": [1800], "
       "\"elements\": [{\"element\": \"PLL\"}, {\"element\": \"IO_PAD\"}]},\n"
       "  {\"supply\": \"VCCERAM\", \"region\": \"CORE\", \"voltages_mv\": [900, 950], "
       "\"int_2d\": {\"VOLTAGE_OPTIONS\": [[2, 3]]}, \"string\": {\"VOLTAGE_VARIABLES\": \"VCCERAM_USER_VOLTAGE\", "
       "\"VOLTAGE_OPTION_VARIABLE\": \"POWER_MEMORY_VOLTAGE_SCHEME\"}},\n"
       "  {\"supply\": \"VCCP\", \"region\": \"CORE\", \"voltages_mv\": [800, 850, 900, 950], \"default_mv\": 850, "
       "\"regions\": [{\"region\": \"PERIPHERY\", \"default_mv\": 900}, {\"region\": \"TRANSCEIVER\", "
       "\"default_mv\": 900}], \"elements\": [{\"element\": \"PLL\", \"region\": \"PERIPHERY\"}, "
       "{\"element\": \"HSSI_PMA_RX_BUF\", \"region\": \"TRANSCEIVER\"}], "
       "\"string\": {\"VOLTAGE_VARIABLES\": \"VCCP_USER_VOLTAGE,VCCP_PERIPHERY_USER_VOLTAGE:PERIPHERY\"}},\n"
       "  {\"supply\": \"VCCFUSE\", \"region\": \"CONFIGURATION\", \"voltages_mv\": [1800], "
       "\"string\": {\"VOLTAGE_VARIABLES\": \"VCCFUSE_USER_VOLTAGE\"}},\n"
       "  {\"supply\": \"VCCIO_CFG\", \"region\": \"CONFIGURATION\", \"voltages_mv\": [1200, 1800]},\n"
       "  {\"supply\": \"VCCBAT\", \"region\": \"CONFIGURATION\", \"voltages_mv\": [1200, 1800, 3000]}" +
       transceiver_rail_supplies(o.family) + "\n],\n";

  if (!o.migration.empty()) {
    t += "\"migration\": [";
    for (size_t i = 0; i < o.migration.size(); ++i) t += (i ? ", " : "") + json_text(o.migration[i]);
    t += "],\n";
  }

  if (!o.calibration_elements.empty() || o.transceiver_clusters) {
    t += "\"transceiver_layout\": {\"calibration_elements\": [";
    for (size_t i = 0; i < o.calibration_elements.size(); ++i) {
      t += (i ? ", " : "") + json_text(o.calibration_elements[i]);
    }
    t += "]";
    if (o.transceiver_clusters) t += transceiver_clusters_text();
    t += "},\n";
  }

  if (o.migration_cells) {
    // Depths 16, 32 and 64 words, up to 20 bits wide (10 at 64 words), as RAM and ROM cells.
    t += "\"migration_cells\": [";
    bool first_cell = true;
    for (const char* kind : {"RAM", "ROM"}) {
      for (int depth : {16, 32, 64}) {
        for (int width = 1; width <= (depth == 64 ? 10 : 20); ++width) {
          t += first_cell ? "" : ", ";
          first_cell = false;
          t += "[\"" + std::string(kind) + "\", \"H" + kind + "_D" + std::to_string(depth) + "_W" + std::to_string(width) + "\"]";
        }
      }
    }
    t += "],\n";
  }

  // The last FF sub-blocks of each LAB are its Zelo register sites, their kinds cycling through the
  // synchronous-clear, clock-enable, data and read-address sites.
  if (o.lab_zelo_sites > 0) {
    t += "\"lab_zelo_sites\": {\"sites\": [";
    bool first = true;
    for (size_t i = 0; i < die.ff_blocks.size(); ++i) {
      const long n = static_cast<long>(i % 20);
      if (n < 20 - o.lab_zelo_sites) continue;
      t += (first ? "" : ", ") + std::string("[") + std::to_string(die.ff_blocks[i]) + ", " +
           std::to_string((n - (20 - o.lab_zelo_sites)) % 4) + "]";
      first = false;
    }
    t += "]},\n";
  }

  if (!o.io_rates.empty()) {
    // STANDARD:IN:OUT gives both die sides the same rates; 0 leaves a direction out.
    t += "\"io_rates\": [";
    bool first = true;
    for (const std::string& row : o.io_rates) {
      const size_t a = row.find(':');
      const size_t b = a == std::string::npos ? a : row.find(':', a + 1);
      if (b == std::string::npos) continue;
      for (const char* side : {"HPAD", "VPAD"}) {
        t += std::string(first ? "" : ", ") + "{\"standard\": " + json_text(row.substr(0, a)) +
             ", \"side\": \"" + side + "\"";
        const std::string in = row.substr(a + 1, b - a - 1), out = row.substr(b + 1);
        if (in != "0") t += ", \"input_mbps\": " + in;
        if (out != "0") t += ", \"output_mbps\": " + out;
        t += "}";
        first = false;
      }
    }
    t += "],\n";
  }
  if (!o.ostvar_types.empty()) {
    t += "\"ostvar_types\": [";
    for (size_t i = 0; i < o.ostvar_types.size(); ++i) t += (i ? ", " : "") + json_text(o.ostvar_types[i]);
    t += "],\n";
  }

  // Every LAB is a block instance: those of every third column are MLABs ("la_mlab"), the others
  // "la_lab". With FCD routing the port map names the logic elements' FCD ports.
  if (o.block_model) {
    t += "\"block_model\": {\"instances\": [";
    bool first = true;
    for (size_t gid = 0; gid < die.blocks.size(); ++gid) {
      const BLOCK& b = die.blocks[gid];
      if (std::string_view(b.element) != "LAB") continue;
      t += std::string(first ? "" : ", ") + "[\"" + (b.x % 3 == 0 ? "la_mlab" : "la_lab") + "\", " + std::to_string(gid) + "]";
      first = false;
    }
    t += "]";
    if (o.fcd_routing) t += ", \"port_map\": [[\"fcd_out\", \"OUTPUT\", \"DB_COMB_OUT\", 0], [\"fcd_in\", \"INPUT\", \"DB_DATA_A\", 0]]";
    t += "},\n";
  }

  if (!die.quad_blocks.empty()) {
    t += "\"transceiver_quads\": {\"quad_blocks\": [";
    for (size_t q = 0; q < die.quad_blocks.size(); ++q) t += (q ? ", " : "") + std::to_string(die.quad_blocks[q]);
    t += "], \"block_names\": [";
    for (size_t q = 0; q < die.quad_blocks.size(); ++q) {
      t += (q ? ", [" : "[") + std::to_string(die.quad_blocks[q]) + ", " + json_text("rk_quad_" + std::to_string(q)) + "]";
    }
    t += "]},\n";
  }

  t += "\"die\": {\"width\": " + std::to_string(die.width) + ", \"height\": " + std::to_string(die.height) +
       ", \"blocks\": [\n";
  for (size_t i = 0; i < die.blocks.size(); ++i) {
    const BLOCK& b = die.blocks[i];
    t += "  [" + json_text(b.element) + ", " + std::to_string(b.x) + ", " + std::to_string(b.y) + ", " +
         std::to_string(b.n);
    if (b.parent >= 0) t += ", " + std::to_string(b.parent);
    t += i + 1 < die.blocks.size() ? "],\n" : "]\n";
  }
  t += "]";
  if (o.phys_impls) {
    // The FF blocks of the LABs are LAB registers, their Zelo sites Zelo registers; every other block
    // has the default implementation.
    std::string lab, zelo;
    for (size_t i = 0; i < die.ff_blocks.size(); ++i) {
      std::string& list = static_cast<long>(i % 20) >= 20 - o.lab_zelo_sites ? zelo : lab;
      list += (list.empty() ? "" : ", ") + std::to_string(die.ff_blocks[i]);
    }
    t += ", \"phys_impls\": [[\"LAB_FF\", [" + lab + "]]";
    if (!zelo.empty()) t += ", [\"ZELO_FF\", [" + zelo + "]]";
    t += "]";
  }
  t += "}";
  const std::string fcd_rows = o.fcd_routing ? fcd_route_rows(die) : std::string();
  if (!die.route.empty() || !fcd_rows.empty()) {
    t += ",\n\"routing\": {\"elements\": [\n";
    for (size_t i = 0; i < die.route.size(); ++i) {
      const ROUTE_ELEMENT& e = die.route[i];
      t += "  [" + std::to_string(e.gid) + ", " + std::to_string(e.block) + ", [";
      if (e.fanin >= 0) t += std::to_string(e.fanin);
      t += "]";
      if (e.port != nullptr) t += ", " + json_text(e.port);
      t += i + 1 < die.route.size() ? "],\n" : "]";
    }
    t += die.route.empty() ? fcd_rows.substr(2) : fcd_rows;
    t += "\n], \"unoc_channels\": [";
    for (size_t i = 0; i < die.unoc_channels.size(); ++i) {
      t += (i ? ", [" : "[") + std::to_string(die.unoc_channels[i].first) + ", " +
           std::to_string(die.unoc_channels[i].second) + "]";
    }
    t += "]" + route_kind_rows(die) + "}";
  }
  t += "\n}\n";
  *text = std::move(t);
  return true;
}

std::string family_text(const OPTIONS& o, const std::string& device_file) {
  std::string t = "{\n\"format\": \"korvan-device-family\",\n\"version\": 1,\n";
  t += "\"family\": " + json_text(o.family) + ",\n\"typical_part\": " + json_text(o.part) + ",\n";
  t += "\"devices\": [{\"name\": " + json_text(o.device) + ", \"number\": " + std::to_string(o.number) +
       ", \"file\": " + json_text(device_file) + "}],\n";
  t += "\"parts\": [{\"name\": " + json_text(o.part) + ", \"number\": " + std::to_string(o.number) +
       ", \"device\": " + json_text(o.device) + ", \"speed\": \"S2\", \"temperature\": \"INDUSTRIAL\"}]\n}\n";
  return t;
}

}  // namespace

// The PLL table files (gen_device_pll.cpp).
int gen_pll_table_main(int argc, char** argv);
// The transceiver PMA rule files (gen_device_pma.cpp).
int gen_pma_rule_main(int argc, char** argv);

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--pll-family") return gen_pll_table_main(argc, argv);
  if (argc > 1 && std::string_view(argv[1]) == "--pma-family") return gen_pma_rule_main(argc, argv);
  OPTIONS options;
  if (!parse_args(argc, argv, &options)) {
    usage();
    return 2;
  }
  std::string error;
  std::string text;
  if (!device_text(options, &text, &error) || !platform::write_file_atomic(options.out, text, &error)) {
    std::fprintf(stderr, "gen_device: %s\n", error.c_str());
    return 1;
  }
  if (!options.family_file.empty()) {
    const size_t slash = options.out.find_last_of('/');
    const std::string device_file = slash == std::string::npos ? options.out : options.out.substr(slash + 1);
    if (!platform::write_file_atomic(options.family_file, family_text(options, device_file), &error)) {
      std::fprintf(stderr, "gen_device: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
