// The LAB Zelo register sites of a device: for each die block that is a Zelo register site of a LAB,
// the kind of LUTRAM input it serves. Read from the optional "lab_zelo_sites" section of a device
// file; a device without the section has no Zelo sites.
#pragma once

// Overview
//   "lab_zelo_sites": {"sites": [[12, 0], [13, 1], [14, 3]]}
//   Each row is [global id of a die block, site kind]; a block appears at most once. The kinds:
//     0  synchronous-clear register site      1  clock-enable register site
//     2  data register site                    3  read-address register site
//
//   std::shared_ptr<ZELO::UTIL> zelo = ZELO::UTIL::obtain();   // null: no current device or no data
//   int kind = zelo->get_lab_zelo_type(atom->get_location_index());   // -1: no Zelo site there
//
//   The device-graph view of the die (null: the device has no routing data):
//   const PVKN_DIE_INFO* die = device->get_pvkn_die_info();
//   bool zelo = ZELO::UTIL::is_lab_zelo(atom->get_location_index(), die->get_place_info());
//   The blocks that hold a block, and its kind (dev_place_hierarchy.h):
//   unsigned top = die->get_place_info()->get_place_block_hierarchy_info()->get_top_level_block_gid(gid);
//   DEV_ELEMENT_ENUM kind = die->get_element_enum(top);

#include <memory>
#include <unordered_map>

#include "platform/catalog/dev_elements.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_place_hierarchy.h"

namespace boost::json {
class value;
}

class DEV_LAB_ZELO_SITES {
 public:
  static constexpr int k_no_site = -1;
  static constexpr int k_max_kind = 3;

  // The site kind of a die block; k_no_site for a block that is no Zelo site.
  int get_kind(unsigned global_id) const {
    const auto found = m_kinds.find(global_id);
    return found == m_kinds.end() ? k_no_site : found->second;
  }
  size_t size() const { return m_kinds.size(); }
  // False when the block already has a kind.
  bool add(unsigned global_id, int kind) { return m_kinds.emplace(global_id, kind).second; }

 private:
  std::unordered_map<unsigned, int> m_kinds;
};

class DEV_DIE_INFO;
class PVKN_ROUTE_INFO;

// The placement view of a die for the device-graph queries: its blocks, their hierarchy and their
// LAB Zelo sites.
class PVKN_PLACE_INFO {
 public:
  PVKN_PLACE_INFO(const DEV_DIE_INFO* die, const DEV_LAB_ZELO_SITES* sites)
      : m_die(die), m_sites(sites), m_hierarchy(die) {}
  const DEV_DIE_INFO* get_die() const { return m_die; }
  const PVKN_PLACE_BLOCK_HIERARCHY_INFO* get_place_block_hierarchy_info() const { return &m_hierarchy; }
  // The Zelo site kind of a block; -1 when it is none (always, for a die without site data).
  int get_lab_zelo_type(unsigned global_id) const {
    return m_sites == nullptr ? DEV_LAB_ZELO_SITES::k_no_site : m_sites->get_kind(global_id);
  }

 private:
  const DEV_DIE_INFO* m_die;
  const DEV_LAB_ZELO_SITES* m_sites;  // null: no site data
  PVKN_PLACE_BLOCK_HIERARCHY_INFO m_hierarchy;
};

// The device-graph view of a die: its routing graph and its placement view; both live as long as
// the device.
class PVKN_DIE_INFO {
 public:
  PVKN_DIE_INFO(const PVKN_ROUTE_INFO* route, PVKN_PLACE_INFO place) : m_route(route), m_place(place) {}
  const PVKN_ROUTE_INFO* get_route_info() const { return m_route; }
  const PVKN_PLACE_INFO* get_place_info() const { return &m_place; }
  // The element kind of a die block (a LAB, an IO pad, ...); DEV_ELEMENT_INVALID for an id that is
  // no block of the die.
  DEV_ELEMENT_ENUM get_element_enum(unsigned gid) const {
    const DEV_PLACE_BLOCK* block = m_place.get_die()->get_block(gid);
    return block != nullptr ? block->element : DEV_ELEMENT_INVALID;
  }

 private:
  const PVKN_ROUTE_INFO* m_route;
  PVKN_PLACE_INFO m_place;
};

namespace ZELO {

// The pipeline-register view of the current device's LAB Zelo sites.
class UTIL {
 public:
  explicit UTIL(std::shared_ptr<const DEV_LAB_ZELO_SITES> sites) : m_sites(std::move(sites)) {}
  // Null when there is no current device or its file has no "lab_zelo_sites" section.
  static std::shared_ptr<UTIL> obtain();
  // The site kind at a register location (a die block's global id); -1 when it is no Zelo site.
  int get_lab_zelo_type(unsigned location_index) const { return m_sites->get_kind(location_index); }
  // Whether a register location (a die block's global id) is a LAB Zelo site of the die; false for
  // a null place info.
  static bool is_lab_zelo(unsigned location_index, const PVKN_PLACE_INFO* place) {
    return place != nullptr && place->get_lab_zelo_type(location_index) != DEV_LAB_ZELO_SITES::k_no_site;
  }

 private:
  std::shared_ptr<const DEV_LAB_ZELO_SITES> m_sites;
};

}  // namespace ZELO

namespace platform {
class DEV_JSON_CHECK;
// Reads the section (when the device file has it) into *out; `blocks` is the number of die blocks
// the rows may name. False with the checker's error (file, line, column) when it is malformed.
bool dev_read_lab_zelo_sites(const DEV_JSON_CHECK& check, const boost::json::value& root, unsigned blocks,
                             std::shared_ptr<const DEV_LAB_ZELO_SITES>* out);
}  // namespace platform
