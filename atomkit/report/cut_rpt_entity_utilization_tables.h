// The counting steps of the entity utilization tables, shared by the table builders of
// cut_rpt_entity_utilization_tables.cpp: what one atom uses, the memory bits per logical RAM, and
// the counts that follow from where atoms sit (ALUT pairs, ALMs, LUT input classes, ALUT/register
// pairs), credited to every hierarchy level of a name.
#pragma once

// Overview
//   A table build keeps one resource counter (hierarchy key -> own and total usage) and one
//   location map (location key text -> entity path) for its atom pass:
//       for each atom:  count_alut_pairs(...); count_alm_groups(...);
//                       collect_atom_resource_usage(atom, usage, device, basic, cut_util, rams, ...);
//       then:           credit_ram_bits_by_path(...) per owner of collect_memory_bits_by_ram;
//                       count_lut_input_classes(...); count_lut_register_pairs(..., type) for 54, 55, 56.
//   Keys are prefixes of a name's full text ("|top|u1:inst|lut" gives "|top|" and "|top|u1:inst|"),
//   ending just after a "|", ordered byte by byte. Placement-based counts use "union" crediting: a
//   pair of slots or a group of six adds 1 to every level holding at least one of its atoms.
//
// Invariants: the counting reads the netlist and the device only (an atom's "max_lut_depth" trait
// included); the one process-wide effect is the "Logic modules" column flag.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cut_rpt_entity_utilization_collectors_sys.h"
#include "cut_rpt_utility.h"
#include "platform/device/dev_enums.h"

class CDB_ATOM_NODE;
class CUT_UTIL;
class DEV_BASIC_INFO;
class DEV_DEVICE;
class DEV_DIE_INFO;
class HDB_INSTANCE_NAME;
class HDB_NAMESPACE;

namespace cut_rpt_entity {

// The current device, or the family's typical device made for one call and destroyed at its end
// (also when the call stops early); get() is null when neither can be had.
class TYPICAL_DEVICE_FOR_CALL {
 public:
  explicit TYPICAL_DEVICE_FOR_CALL(DEV_FAMILY_ENUM family);
  ~TYPICAL_DEVICE_FOR_CALL();
  TYPICAL_DEVICE_FOR_CALL(const TYPICAL_DEVICE_FOR_CALL&) = delete;
  TYPICAL_DEVICE_FOR_CALL& operator=(const TYPICAL_DEVICE_FOR_CALL&) = delete;
  const DEV_DEVICE* get() const { return m_device; }

 private:
  const DEV_DEVICE* m_device = nullptr;
  bool m_made = false;
};

// (resource type, amount) pairs credited together.
using INCREMENTS = std::vector<std::pair<int, float>>;
// Hierarchy key -> (own, total).
using RESOURCE_COUNTER = std::map<std::string, std::pair<CUT_RESOURCE_USAGE, CUT_RESOURCE_USAGE>>;
// A place of the location map: x, y and slot as the device gives them. (The report's 32-bit key text
// holds 11, 12 and 8 bits of them: ALE 256 of a LAB would take the key of ALE 0 of the LAB above.)
struct LOCATION {
  int x = 0;
  int y = 0;
  int z = 0;
  auto operator<=>(const LOCATION&) const = default;
};
// Place -> entity path; a second insert under a place changes nothing.
using LOCATION_MAP = std::map<LOCATION, std::string>;
// Memory bits of each RAM owner: one entry per counted data output.
using MEMORY_BITS = std::multimap<const HDB_INSTANCE_NAME*, INCREMENTS>;

// The medium and large RAM blocks counted so far in one walk, so that a block counts once however
// many RAM atoms share it (in the order first met).
class RAM_LOCATIONS {
 public:
  // True when the location was new (and is now held).
  bool add(unsigned location);
  bool holds(unsigned location) const { return m_seen.count(location) != 0; }
  const std::vector<unsigned>& in_order() const { return m_in_order; }

 private:
  std::vector<unsigned> m_in_order;
  std::unordered_set<unsigned> m_seen;
};

// The full-name text of an instance, "|" + its hierarchy path ("|top|u1:inst|lut"); "" for null.
std::string full_name_text(const HDB_INSTANCE_NAME* iname);
// The text up to and including its last "|"; "" without one.
std::string entity_path(const std::string& text);

// ---- table texts

// The first cell of a hierarchy key's row: "|top|u1:inst|" gives three blanks and "|u1:inst|" (one
// indent per level below the top; the top level "|top|" gives "|top").
std::string make_hierarchy_label(const std::string& key);
// The instance of a hierarchy path text ("|top|alu:u_alu", "top|u_alu"; each level the leaf or
// "entity:leaf"), or null.
HDB_INSTANCE_NAME* name_of_hierarchy_text(const HDB_NAMESPACE* name_space, std::string_view text);
// Usage against capacity: "0 / 0", a bare used count against nothing, "%d / %d ( < 1 %% )" below one
// per cent, else "%d / %d ( %d %% )". The float form prints the used count with one decimal; the
// ratio form compares two floats. Counts are 64-bit: a capacity is a count of blocks times the
// shape of a LAB (device data), a count of used blocks a sum over the netlist.
std::string format_int_usage(int64_t used, int64_t capacity);
std::string format_float_usage(float used, int64_t capacity);
std::string format_float_ratio(float part, float whole);
// The type cells of one entity row, one per enabled type in type order; sets `two_numbers` when a
// cell shows a total and an own value. The first row carries the reserved DKCell estimate.
std::vector<std::string> format_utilization_cells(const CUT_RESOURCE_USAGE& own,
                                                  const CUT_RESOURCE_USAGE& total, bool& two_numbers,
                                                  bool all_ram_placed, bool first_row,
                                                  CUT_RPT_REPORT_MODE mode);

// ---- per-atom usage

// Fills `usage` (cleared first) with what the atom uses. `device` and `cut_util` are required
// (internal errors "device != NULL", "cut_util != 0"), so is an attribute interface ("iface !=
// NULL"); `basic_info` may be null. Medium RAM blocks are skipped with `skip_medium_rams`;
// boundary ports count as "Pins" with `boundary_ports_as_pins`, else as "Boundary Ports".
void collect_atom_resource_usage(const CDB_ATOM_NODE* atom, CUT_RESOURCE_USAGE& usage,
                                 const DEV_DEVICE* device, const DEV_BASIC_INFO* basic_info,
                                 CUT_UTIL* cut_util, RAM_LOCATIONS& ram_locations, bool skip_medium_rams,
                                 bool boundary_ports_as_pins);
// "Memory Bits" and "Block Memory Bits" per read data output of each RAM (the port met first only),
// keyed by the logical RAM's name (or the atom's name for the family that has no logical RAMs).
void collect_memory_bits_by_ram(const std::vector<const CDB_ATOM_NODE*>& rams, MEMORY_BITS& bits,
                                DEV_FAMILY_ENUM family);

// ---- crediting by hierarchy prefix

void credit_hierarchy_prefix(RESOURCE_COUNTER& counter, const std::string& key, const INCREMENTS& increments,
                             bool innermost);
// Registers (place, entity path of `text`) first when a place is given, then credits every prefix of
// `text`.
void credit_name_prefixes(const std::string& text, LOCATION_MAP& locations, RESOURCE_COUNTER& counter,
                          const INCREMENTS& increments, const LOCATION* location = nullptr);
// Credits each prefix of `text` that no partner path shares at the same level.
void credit_unshared_prefixes(const std::string& text, const std::string& partner, RESOURCE_COUNTER& counter,
                              const INCREMENTS& increments);
void credit_unshared_prefixes(const std::string& text, const std::array<std::string, 5>& partners,
                              RESOURCE_COUNTER& counter, const INCREMENTS& increments);
// A path without a leading "|" becomes "||" + path; then every prefix is credited.
void credit_ram_bits_by_path(std::string path, RESOURCE_COUNTER& counter, const INCREMENTS& increments);

// ---- counts from locations

// "ALUTs" by slot pairs; registers the atom's location. Run before count_alm_groups for each atom.
void count_alut_pairs(const CDB_ATOM_NODE* atom, const DEV_DIE_INFO* die, const DEV_BASIC_INFO* basic_info,
                      LOCATION_MAP& locations, RESOURCE_COUNTER& counter);
// "ALMs" by groups of six slots.
void count_alm_groups(const CDB_ATOM_NODE* atom, const DEV_DIE_INFO* die, const DEV_BASIC_INFO* basic_info,
                      LOCATION_MAP& locations, RESOURCE_COUNTER& counter);
// "6 inputs", "7 inputs" and "Unavailable LUT_REG ALUTs" from the slots the location map holds.
void count_lut_input_classes(const std::vector<const CDB_ATOM_NODE*>& six_input,
                             const std::vector<const CDB_ATOM_NODE*>& seven_input,
                             const std::vector<const CDB_ATOM_NODE*>& lut_registers, const DEV_DIE_INFO* die,
                             const DEV_BASIC_INFO* basic_info, const LOCATION_MAP& locations,
                             RESOURCE_COUNTER& counter);
// One of the ALUT/register pair classes (types 54, 55 and 56) over the location map.
void count_lut_register_pairs(const LOCATION_MAP& locations, RESOURCE_COUNTER& counter, int type,
                              const DEV_BASIC_INFO* basic_info);

}  // namespace cut_rpt_entity
