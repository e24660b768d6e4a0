// The routing-graph data of a device that the library's traces need: routing elements with the
// placement block each belongs to, the elements that drive each, the named ports of blocks, and the
// physical uNOC channel of memory blocks. Read from the optional "routing" section of a device file;
// a device without the section has no routing data.
#pragma once

// Overview
//   "routing": {
//     "elements": [[gid, block, [fan-in gid, ...]], [gid, block, [fan-in ...], "port name"], ...],
//     "unoc_channels": [[block, channel], ...]
//   }
//   Routing elements share the id space of the die's placement blocks (a gid) and take ids above
//   them. An element with a port name is that port of its block:
//       const PVKN_ROUTE_INFO* route = device->get_route_info();          // null: no routing data
//       unsigned port = route->get_block_icd_port_gid(m20k, "unoc_virtual_clk");
//       std::vector<unsigned> fanin;
//       route->get_fanin(port, &fanin);      // replaces the list
//
// Invariants
//   - every element's block is a block of the die; every fan-in is an element; (block, port name)
//     pairs are unique; a block has at most one uNOC channel, 0 or more;
//   - the data is read once with the device and never changes; reads are safe from many threads.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace boost::json {
class value;
}

class DEV_DIE_INFO;
namespace platform {
class DEV_ROUTE_INFO_BUILDER;
}

class PVKN_ROUTE_INFO {
 public:
  bool is_routing_element(unsigned gid) const { return m_elements.count(gid) != 0; }
  size_t get_number_of_elements() const { return m_elements.size(); }
  // The placement block of a routing element; DEV_ILLEGAL_GLOBAL_ID for an id that is no element.
  unsigned get_blc_place_block_gid(unsigned gid) const;
  // The element that is the block's port of that name; DEV_ILLEGAL_GLOBAL_ID when the block has none.
  unsigned get_block_icd_port_gid(unsigned block_gid, std::string_view port_name) const;
  // Replaces *out with the elements that drive `gid`, in the file's order; empty for an element
  // without fan-in and for an id that is no element.
  void get_fanin(unsigned gid, std::vector<unsigned>* out) const;
  // The physical uNOC channel of a memory block; -1 when the block has none.
  int get_unoc_channel(unsigned block_gid) const;

 private:
  friend class platform::DEV_ROUTE_INFO_BUILDER;
  struct ELEMENT {
    unsigned block;
    std::vector<unsigned> fanin;
  };
  std::unordered_map<unsigned, ELEMENT> m_elements;
  std::map<std::pair<unsigned, std::string>, unsigned> m_ports;
  std::unordered_map<unsigned, int> m_unoc_channels;
};

namespace platform {
class DEV_JSON_CHECK;
// Reads the section (when the device file has it) into *out, checking it against the die read
// before it; false with the checker's error (file, line, column) when it is malformed.
bool dev_read_route_info(const DEV_JSON_CHECK& check, const boost::json::value& root, const DEV_DIE_INFO& die,
                         std::unique_ptr<PVKN_ROUTE_INFO>* out);
}  // namespace platform
