// Optional sections of a device file that describe transceiver quads, IO data rates and the package
// variants of the device's parts. Each section has its own reader; a device file
// without a section has none of its data (the queries answer "none", never a guess).
#pragma once

// Overview
//   "transceiver_quads": {"quad_blocks": [12], "block_names": [[12, "hssi_quad"], [13, "QUAD_UP_U0"]]}
//       quad_blocks: global ids of the placement blocks at quad level; block_names: the instance
//       names of placement blocks (global id, name), each block at most once.
//   "io_rates": [{"standard": "LVDS", "side": "HPAD", "input_mbps": 1600, "output_mbps": 1434}]
//       the highest data rate of an IO standard on the pads of one die side (HPAD or VPAD); a
//       direction left out has no rate. One row per (standard, side).
//   "ostvar_types": ["k4200r"]   the package-variant type names every part of the device has.
//
//   const DEV_DEVICE_SECTIONS& s = device->get_sections();
//   if (const DEV_TRANSCEIVER_QUADS* quads = s.get_transceiver_quads()) quads->is_quad_block(gid);

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/dev_enums.h"

namespace boost::json {
class value;
}

// The placement hierarchy's quad level and the instance names of placement blocks.
class DEV_TRANSCEIVER_QUADS {
 public:
  bool is_quad_block(unsigned global_id) const { return m_quad_blocks.count(global_id) != 0; }
  // The block's instance name; empty when the data names none.
  const std::string& get_block_name(unsigned global_id) const;

 private:
  friend struct DEV_DEVICE_SECTIONS_READER;
  std::set<unsigned> m_quad_blocks;
  std::map<unsigned, std::string> m_names;
};

// The pad nodes of the device timing model that stand for the pads of a die side.
enum DTM_NODE_ENUM : int { DTM_HPAD = 46, DTM_VPAD = 47 };

// Highest data rates of IO standards per die side and direction, in Mbps.
class DEV_IO_RATES {
 public:
  enum SIDE { HPAD = 0, VPAD = 1 };
  // False when the table has no rate for the standard, side and direction.
  bool find_rate(DEV_IO_STANDARD_ENUM standard, SIDE side, bool input, int* mbps) const;

 private:
  friend struct DEV_DEVICE_SECTIONS_READER;
  // (standard, side, input) -> Mbps
  std::map<std::tuple<int, int, bool>, int> m_rates;
};

class DEV_DEVICE_SECTIONS {
 public:
  // Null when the device file has no such section.
  const DEV_TRANSCEIVER_QUADS* get_transceiver_quads() const { return m_quads.get(); }
  const DEV_IO_RATES* get_io_rates() const { return m_rates.get(); }
  const std::vector<std::string>& get_ostvar_types() const { return m_ostvar_types; }

 private:
  friend struct DEV_DEVICE_SECTIONS_READER;
  std::unique_ptr<DEV_TRANSCEIVER_QUADS> m_quads;
  std::unique_ptr<DEV_IO_RATES> m_rates;
  std::vector<std::string> m_ostvar_types;
};

namespace platform {
class DEV_JSON_CHECK;
// The keys of the sections, for the device reader's list of known keys.
inline constexpr const char* k_dev_section_keys[] = {"transceiver_quads", "io_rates", "ostvar_types"};
// Reads every section the file has into *out; false with the checker's error (file, line, column)
// when one is malformed. Block ids are checked against the count given.
bool dev_read_device_sections(const DEV_JSON_CHECK& check, const boost::json::value& root, unsigned block_count, DEV_DEVICE_SECTIONS* out);
}  // namespace platform
