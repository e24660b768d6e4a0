// Per-instance resource accounting of the utilization tables: the 68-count usage record, the
// process-wide table of resource types (column texts and the flags that show them), the hierarchy
// resource manager that keeps own and cumulative counts per design instance, and the ALM and MLAB
// collectors that share ALMs and the free room of LUTRAM LABs fractionally among instances.
#pragma once

// Overview
//   CUT_HIERARCHY_RESOURCE_MANAGER mgr(false);       // false: an atom's name counts at its parent
//   mgr.initialize(*name_space);
//   mgr.update_hierarchy_resource_with_global_counts(atom_iname, usage);  // per atom
//   alm_collector.add_fragment(key, position, atom_iname, lut_class);     // per logic atom
//   alm_collector.distribute_to_hierarchy(mgr, CUT_RESOURCE_USAGE::CUT_ALMS_FINAL);
//   mgr.finalize_counts();                            // LUTRAM, unavailable, cumulative, recoverable, needed
//   const auto* node = mgr.locate_node(mgr.get_root_iname());  // node->cumulative_counts: the design
//
// Invariants
//   - every node made for a name is linked into its parent's children up to an instance that
//     already had a node (normally the root), so a walk from the root reaches every count;
//   - "Max Depth" (type 67) combines by maximum, every other type by sum;
//   - cumulative counts are valid after finalize_counts until the next update;
//   - the type table's flags live for the process: enable_entity_cells_for_family sets or clears
//     only the types its rules name, and counting a logic module shows "Logic modules". Tables are
//     therefore built one at a time per process.
//
// Names: a node is keyed by the instance name itself (names of this name hierarchy are canonical,
// so the lower-equivalent of a name is the name); children are ordered by their leaf texts, byte by
// byte, a shorter text first on a tie.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "platform/base/ktl_containers.h"

class CDB_ATOM_NODE;
class CUT_RPT_ALE_UTIL;
class CUT_RPT_ATOM_LOCATIONS;
class HDB_INSTANCE_NAME;
class HDB_NAMESPACE;

// 68 counts of one instance (or one atom), in type order; floats because ALMs are shared.
class CUT_RESOURCE_USAGE {
 public:
  enum RESOURCE_TYPES : int {
#define CUT_RESOURCE_TYPE_ROW(name, index, text) name = index,
#include "cut_rpt_resource_types.def"
#undef CUT_RESOURCE_TYPE_ROW
    CUT_MAX_RESOURCE_TYPES_ENUM
  };

  CUT_RESOURCE_USAGE() {
    m_counts.fill(0.0f);
  }

  // The count of a type; a type outside 0..67 is an internal error.
  float get(int type) const;
  float& at(int type);
  void clear() {
    m_counts.fill(0.0f);
  }
  bool operator==(const CUT_RESOURCE_USAGE&) const = default;

  // Adds `add` into `into` type by type; "Max Depth" takes the larger of the two.
  static void combine(CUT_RESOURCE_USAGE& into, const CUT_RESOURCE_USAGE& add);

 private:
  std::array<float, CUT_MAX_RESOURCE_TYPES_ENUM> m_counts;
};

// One entry of the resource type table: whether tables show the type, and its column text.
struct CUT_RESOURCE_TYPE_ENTRY {
  bool enabled;
  const char* name;
};

// The process-wide resource type table, in type order; every flag starts off.
extern CUT_RESOURCE_TYPE_ENTRY cut_rpt_resource_types[CUT_RESOURCE_USAGE::CUT_MAX_RESOURCE_TYPES_ENUM];

// The column text of a type; a type outside 0..67 is an internal error.
const char* cut_rpt_get_resource_type_name(int type);
// The enabled flag of a type, with the same range check.
bool cut_rpt_resource_type_is_enabled(int type);
void cut_rpt_set_resource_type_enabled(int type, bool enabled);

class CUT_ALM_COLLECTOR;
class CUT_MLAB_COLLECTOR;

// The per-instance counter tree of one utilization table.
class CUT_HIERARCHY_RESOURCE_MANAGER {
 public:
  // Orders children by leaf text, byte by byte (unsigned), a shorter text first on a tie.
  struct UNIT_NAME_LESS {
    bool operator()(const HDB_INSTANCE_NAME* a, const HDB_INSTANCE_NAME* b) const;
  };

  struct HIERARCHY_RESOURCE_COUNTER_NODE {
    // The root's hierarchy path; "||" + path for every other instance ("|" for an empty path).
    std::string name;
    CUT_RESOURCE_USAGE self_counts;
    CUT_RESOURCE_USAGE cumulative_counts;  // valid after finalize_counts
    std::set<const HDB_INSTANCE_NAME*, UNIT_NAME_LESS> children;
  };

  // `key_by_given_name` false: a name passed to an update counts at its parent instance (the
  // instance that holds the atom); true: at the name itself.
  explicit CUT_HIERARCHY_RESOURCE_MANAGER(bool key_by_given_name);
  // Writes three lines to "utilization_collectors.dump" when the switch logic_util_debug_msgs is on.
  ~CUT_HIERARCHY_RESOURCE_MANAGER();
  CUT_HIERARCHY_RESOURCE_MANAGER(const CUT_HIERARCHY_RESOURCE_MANAGER&) = delete;
  CUT_HIERARCHY_RESOURCE_MANAGER& operator=(const CUT_HIERARCHY_RESOURCE_MANAGER&) = delete;

  // Takes the name space's root and makes its node. Call before any update.
  void initialize(HDB_NAMESPACE& name_space);
  const HDB_INSTANCE_NAME* get_root_iname() const { return m_root_iname; }
  // The node of the name itself (no parent mapping), or null.
  const HIERARCHY_RESOURCE_COUNTER_NODE* locate_node(const HDB_INSTANCE_NAME* iname) const;

  // Adds a non-zero value to one type of the name's node.
  void update_hierarchy_node_with_a_specific_count(const HDB_INSTANCE_NAME* iname, const int& type,
                                                   const float& value);
  // Combines a record into the name's node.
  void update_hierarchy_resource_with_global_counts(const HDB_INSTANCE_NAME* iname,
                                                    const CUT_RESOURCE_USAGE& usage);
  // Adds each (type, value) to the name's node, in order.
  void update_hierarchy_resource_with_specific_counts(const HDB_INSTANCE_NAME* iname,
                                                      const std::vector<std::pair<int, float>>& counts);
  // Derives memory ALMs, unavailable ALMs, cumulative counts, recoverable ALMs and ALMs needed.
  void finalize_counts();

  // The number of nodes, for tests and statistics.
  size_t get_node_count() const { return m_nodes.size(); }

 private:
  friend class CUT_ALM_COLLECTOR;
  friend class CUT_MLAB_COLLECTOR;
  using NODE = HIERARCHY_RESOURCE_COUNTER_NODE;

  NODE* locate_or_create_node(const HDB_INSTANCE_NAME* iname);
  NODE* find(const HDB_INSTANCE_NAME* key) const;
  NODE* create(const HDB_INSTANCE_NAME* key);
  // The nodes reachable from the subtree root, each before its children.
  std::vector<NODE*> subtree_in_order(const HDB_INSTANCE_NAME* subtree_root) const;
  const CUT_RESOURCE_USAGE& collect_cumulative_counts(const HDB_INSTANCE_NAME* subtree_root);
  void compute_lutram_counts(const HDB_INSTANCE_NAME* subtree_root);
  void compute_unavailable_counts(const HDB_INSTANCE_NAME* subtree_root);
  void compute_recoverable_counts(const HDB_INSTANCE_NAME* subtree_root);
  void compute_alms_needed(const HDB_INSTANCE_NAME* subtree_root);
  void delete_descendants();

  KTL_HASH_LITE<const HDB_INSTANCE_NAME*, std::unique_ptr<NODE>> m_nodes{60};
  const HDB_INSTANCE_NAME* m_root_iname = nullptr;
  bool m_key_by_given_name;
};

// Gathers, per ALM, which instances placed which fragments there, and charges each ALM (1.0 when
// both halves are used, 0.5 when one is) to those instances in equal shares per fragment.
class CUT_ALM_COLLECTOR {
 public:
  struct FRAGMENT {
    const HDB_INSTANCE_NAME* name = nullptr;
    int lut_class = 8;  // 0 (7 or 8 inputs) .. 7 (arithmetic, up to 3 inputs); 8: not a LUT
    int is_mirror = 0;  // stands in the other half's LUT position for a LUT filling both halves
  };
  struct ALM_RECORD {
    int64_t key = 0;
    // (position, fragment) in position order, a position once: 0..2 the top half, 3..5 the bottom
    // half. An ALM has at most those six, held in place (a position outside them, which only a
    // caller's add_fragment gives, is kept too and leaves the record's room).
    boost::container::small_vector<std::pair<int, FRAGMENT>, 6> fragments;
    // True when exactly one half holds a fragment; a record without fragments in 0..5 is an
    // internal error.
    bool uses_one_half() const;
  };

  CUT_ALM_COLLECTOR() = default;
  CUT_ALM_COLLECTOR(const CUT_ALM_COLLECTOR&) = delete;
  CUT_ALM_COLLECTOR& operator=(const CUT_ALM_COLLECTOR&) = delete;

  void add_fragment(const int64_t& key, const int& position, const HDB_INSTANCE_NAME* name,
                    const int& lut_class);
  // Adds the atom's fragment, owned by `name`, at the ALE the locations give it; nothing when they
  // give it none.
  void add_atom_fragment(const CDB_ATOM_NODE* atom, const CUT_RPT_ATOM_LOCATIONS& locations,
                         const CUT_RPT_ALE_UTIL& ale_util, const HDB_INSTANCE_NAME* name);
  float get_alm_count() const;
  // Charges the ALMs in key order, so that every instance's sum is the same from run to run.
  void distribute_to_hierarchy(CUT_HIERARCHY_RESOURCE_MANAGER& manager, const int& type) const;
  // The records in key order.
  std::vector<const ALM_RECORD*> get_records_by_key() const;

 private:
  // A fragment costs no allocation of its own. Records lie in blocks that never move, numbered in
  // the order their ALMs were first met and found by key through the index; the record met last is
  // tried first, as a placement gives an ALM's fragments one after another.
  static constexpr uint32_t k_block_records = 256;
  ALM_RECORD& record(uint32_t number) const {
    return m_blocks[number / k_block_records][number % k_block_records];
  }
  ALM_RECORD& find_or_add_record(int64_t key);
  template <class VISIT>
  void for_each_record(VISIT visit) const {
    for (uint32_t n = 0; n < m_record_count; ++n) visit(record(n));
  }

  std::vector<std::unique_ptr<ALM_RECORD[]>> m_blocks;
  uint32_t m_record_count = 0;
  KTL_HASH_LITE<int64_t, uint32_t> m_index;
  ALM_RECORD* m_last = nullptr;
};

// Gathers the LUTRAM weight of each instance per LAB and charges the ALEs a LAB's LUTRAMs leave
// empty to those instances, in proportion to their weights.
class CUT_MLAB_COLLECTOR {
 public:
  struct MLAB_RECORD {
    int64_t key = 0;
    KTL_HASH_LITE<const HDB_INSTANCE_NAME*, float> weights{60};
    // Charges capacity - (sum of weights) to the owners; an overfull LAB is reported on the debug
    // channel and charged nothing.
    void distribute_to_hierarchy(CUT_HIERARCHY_RESOURCE_MANAGER& manager, const int& type,
                                 const int& capacity) const;
  };

  CUT_MLAB_COLLECTOR() = default;
  ~CUT_MLAB_COLLECTOR();
  CUT_MLAB_COLLECTOR(const CUT_MLAB_COLLECTOR&) = delete;
  CUT_MLAB_COLLECTOR& operator=(const CUT_MLAB_COLLECTOR&) = delete;

  void add_lutram(const int64_t& key, const HDB_INSTANCE_NAME* name, const float& weight);
  void distribute_to_hierarchy(CUT_HIERARCHY_RESOURCE_MANAGER& manager, const int& type) const;
  const std::map<int64_t, std::unique_ptr<MLAB_RECORD>>& get_records() const { return m_records; }

 private:
  static CUT_HIERARCHY_RESOURCE_MANAGER::NODE* node_of(CUT_HIERARCHY_RESOURCE_MANAGER& manager,
                                                       const HDB_INSTANCE_NAME* name);
  std::map<int64_t, std::unique_ptr<MLAB_RECORD>> m_records;
};
