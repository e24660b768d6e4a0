// The transceiver side of the IO utility: predicates over transceiver (HSSI), processor-system
// (HPS) and memory front-end (MPFE) atoms and their links to IO atoms (CUT_HSSI_UTIL), the
// transceiver cluster graph (CUT_HSSI_CLUSTER), the transceiver-netlist object that maps atoms to
// their clusters (CUT_HSSI_NETLIST_UTIL), made by a factory that the calling program registers, and
// the factory that builds the graph from the current device's transceiver layout.
#pragma once

// Overview
//   Predicates need a current device only where they say so; null atoms and atoms of the wrong
//   kind answer false.
//
//   The calling program registers a factory once, then makes and releases netlist objects:
//       CUT_HSSI_LAYOUT_NETLIST_FACTORY factory;           // clusters from the device layout
//       CUT_HSSI_NETLIST_UTIL::set_factory(&factory);
//       CUT_HSSI_NETLIST_UTIL* hssi = CUT_HSSI_NETLIST_UTIL::create(netlist, family, family);
//       CUT_HSSI_CLUSTER* rx = hssi->get_cluster(HINF_CLUSTER_TYPE_RX_CHANNEL, pma_rx_buf);
//       CDB_ATOM_NODE* cdr = rx ? rx->find_atom(DEV_ELEMENT_HSSI_PMA_CDR_PLL) : nullptr;
//       CUT_HSSI_NETLIST_UTIL::destroy(hssi);
//
//   The layout factory: for each cluster kind of the layout, the atoms whose element is one of the
//   kind's elements and that are wired to each other directly (either direction, through the
//   flattened netlist) form one cluster, kept when it holds a transceiver element of the layout.
//   A cluster's parents are the clusters of the parent kind that hold one of its atoms.
//
// Invariants
//   - a cluster owns neither its parents, its children nor its atoms; the graph has no cycle;
//     parent and child lists built through add_parent / add_child hold no duplicates;
//   - the registered factory is process-wide; it is set before any create and changed only by
//     clearing it first.
//
// Threads: the predicates keep nothing between calls; a netlist object and its clusters serve one
// thread at a time.

#include <memory>
#include <vector>

#include "platform/base/big_time.h"
#include "platform/catalog/dev_elements.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_transceiver_layout.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"

// The transceiver data-path mode (-1: none).
enum CUT_HSSI_MODE_ENUM : int {
  CUT_HSSI_MODE_NONE = -1,
  CUT_HSSI_MODE_DEFAULT = 0,
  CUT_HSSI_MODE_8BIT,
  CUT_HSSI_MODE_10BIT,
  CUT_HSSI_MODE_16BIT_SINGLE_WIDTH,
  CUT_HSSI_MODE_16BIT_DOUBLE_WIDTH,
  CUT_HSSI_MODE_20BIT_SINGLE_WIDTH,
  CUT_HSSI_MODE_20BIT_DOUBLE_WIDTH,
  CUT_HSSI_MODE_32BIT,
  CUT_HSSI_MODE_40BIT,
  CUT_HSSI_MODE_DPRIO,
  CUT_HSSI_MODE_PMA_DIRECT,
  CUT_HSSI_MODE_CPRI,
  CUT_HSSI_NUMBER_OF_MODES
};

// The protocol hint of a clock-data-recovery block (-1: no hint).
enum CDB_CDR_PROTOCOL_HINT_ENUM : int { CDB_CDR_PROTOCOL_HINT_NONE = -1 };

class CUT_HSSI_UTIL {
 public:
  // 0 when the atom is a transceiver reference-clock atom, else -1; only on the families 7, 40, 58,
  // 62 and 70 of the current device, internal error "Unsupported family" on any other.
  static CUT_HSSI_MODE_ENUM get_mode(const CDB_ATOM_NODE* atom);
  // "DEFAULT" .. "CPRI"; internal error "mode >= 0 && mode < CUT_HSSI_NUMBER_OF_MODES" outside.
  static const char* get_mode_name(CUT_HSSI_MODE_ENUM mode);
  static CDB_CDR_PROTOCOL_HINT_ENUM get_protocol_hint(const CDB_ATOM_NODE* atom);
  // The term's own index on the families of get_mode (internal errors "iterm != 0", "atom != 0",
  // "Unsupported family").
  static int get_remapped_bus_index(const CDB_ATOM_ITERM* iterm, bool unused);

  // Whether the atom's element is a transceiver element of the current device's layout data.
  static bool is_hssi_atom(CDB_ATOM_NODE* atom);
  static bool is_hps_atom(CDB_ATOM_NODE* atom);
  static bool is_mpfe_atom(CDB_ATOM_NODE* atom);
  static bool is_mpfe_lite_atom(CDB_ATOM_NODE* atom);
  // IO atoms (pad, input or output buffer) wired to an atom of the kind.
  static bool is_hssi_io(CDB_ATOM_NODE* atom);
  static bool is_hps_io(CDB_ATOM_NODE* atom);
  static bool is_mpfe_io(CDB_ATOM_NODE* atom);
  static bool is_vtile_io(CDB_ATOM_NODE* atom);
  static bool is_mtile_io(CDB_ATOM_NODE* atom);
  // Whether the ordered pair is a link of that kind between an IO atom and a kind atom.
  static bool is_hssi_io_link(CDB_ATOM_NODE* a, CDB_ATOM_NODE* b);
  static bool is_hps_io_link(CDB_ATOM_NODE* a, CDB_ATOM_NODE* b);
  static bool is_mpfe_io_link(CDB_ATOM_NODE* a, CDB_ATOM_NODE* b);
  static bool is_mpfe_iossm_nocfa_link(CDB_ATOM_NODE* a, CDB_ATOM_NODE* b);
  // Assignment kinds of transceiver pins.
  static bool is_hssi_ref_pin_assignment(ACF_VARIABLE_TYPE_ENUM kind);
  static bool is_hssi_rx_pin_assignment(ACF_VARIABLE_TYPE_ENUM kind);
  static bool is_hssi_tx_pin_assignment(ACF_VARIABLE_TYPE_ENUM kind);
  static bool is_family_hk8_onwards();

  // Whether the transceiver channel of a pad runs above a speed: the pad's device datum
  // XCVR_MAX_DATA_RATE_MBPS (the placed pad of the current device) compared with the threshold;
  // false for a pad without a transceiver PMA or without the datum. Internal errors
  // "pad_atom != 0" and "pad_atom->is_io_pad()".
  static bool is_pll_running_at_gt_speeds(const CDB_ATOM_NODE* pad);        // above 8500 MHz
  static bool is_pll_speeds_require_warning(const CDB_ATOM_NODE* pad);      // above 6500 Mbps
  static bool is_pll_speeds_above_specify_speeds(const CDB_ATOM_NODE* pad, BIG_TIME threshold);
};

// A node of the transceiver cluster graph.
class CUT_HSSI_CLUSTER {
 public:
  explicit CUT_HSSI_CLUSTER(HINF_CLUSTER_TYPE_ENUM kind) : m_kind(kind) {}
  CUT_HSSI_CLUSTER(const CUT_HSSI_CLUSTER&) = delete;
  CUT_HSSI_CLUSTER& operator=(const CUT_HSSI_CLUSTER&) = delete;

  // Append unless already there; the other side is not touched.
  void add_child(CUT_HSSI_CLUSTER* child);
  void add_child(CDB_ATOM_NODE* atom);
  void add_parent(CUT_HSSI_CLUSTER* parent);
  // Erases the first occurrence (the order of the rest stays); nothing when absent.
  void remove_child(CUT_HSSI_CLUSTER* child);
  // Every occurrence of old_parent becomes new_parent.
  void replace_parent(CUT_HSSI_CLUSTER* old_parent, CUT_HSSI_CLUSTER* new_parent);
  // Takes over other's children and atoms and unhooks other from its parents; other stays alive,
  // empty. Nothing when other is this cluster.
  void adopt(CUT_HSSI_CLUSTER* other);

  // This cluster or the first ancestor of the kind (depth first through parents in order).
  CUT_HSSI_CLUSTER* find_ancestor(HINF_CLUSTER_TYPE_ENUM kind);
  const CUT_HSSI_CLUSTER* find_ancestor(HINF_CLUSTER_TYPE_ENUM kind) const;
  // The top reached through first parents.
  CUT_HSSI_CLUSTER* find_top();
  const CUT_HSSI_CLUSTER* find_top() const;
  // The first own atom of the element, else the first found in the children (depth first).
  CDB_ATOM_NODE* find_atom(DEV_ELEMENT_ENUM element) const;

  HINF_CLUSTER_TYPE_ENUM get_type() const { return m_kind; }
  const std::vector<CUT_HSSI_CLUSTER*>& get_parents() const { return m_parents; }
  const std::vector<CUT_HSSI_CLUSTER*>& get_children() const { return m_children; }
  const std::vector<CDB_ATOM_NODE*>& get_atoms() const { return m_atoms; }

 private:
  HINF_CLUSTER_TYPE_ENUM m_kind;
  std::vector<CUT_HSSI_CLUSTER*> m_parents;
  std::vector<CUT_HSSI_CLUSTER*> m_children;
  std::vector<CDB_ATOM_NODE*> m_atoms;
};

class CUT_HSSI_NETLIST_UTIL;

// Made by the calling program: creates and destroys the netlist objects.
class CUT_HSSI_NETLIST_UTIL_FACTORY {
 public:
  virtual ~CUT_HSSI_NETLIST_UTIL_FACTORY() = default;
  virtual CUT_HSSI_NETLIST_UTIL* create(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family,
                                        DEV_FAMILY_ENUM base_family) = 0;
  virtual void destroy(CUT_HSSI_NETLIST_UTIL* util) = 0;
};

// The transceiver atoms of a netlist mapped to their clusters.
class CUT_HSSI_NETLIST_UTIL {
 public:
  CUT_HSSI_NETLIST_UTIL() = default;
  CUT_HSSI_NETLIST_UTIL(const CUT_HSSI_NETLIST_UTIL&) = default;
  CUT_HSSI_NETLIST_UTIL& operator=(const CUT_HSSI_NETLIST_UTIL&) = default;
  virtual ~CUT_HSSI_NETLIST_UTIL() = default;
  // Every cluster of the object, in the order it was built.
  virtual std::vector<CUT_HSSI_CLUSTER*> get_clusters() const = 0;
  // The cluster of the kind that holds the atom; null when none.
  virtual CUT_HSSI_CLUSTER* get_cluster(HINF_CLUSTER_TYPE_ENUM kind, CDB_ATOM_NODE* atom) const = 0;
  // The netlist the object was made for.
  virtual CDB_ATOM_NETLIST* get_netlist() const = 0;

  // Forward to the registered factory; internal error "m_factory_instance != NULL" without one.
  static CUT_HSSI_NETLIST_UTIL* create(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family, DEV_FAMILY_ENUM base_family);
  static void destroy(CUT_HSSI_NETLIST_UTIL* util);
  // Registers (null clears); a second, different factory while one is registered is the internal
  // error "instance == NULL || m_factory_instance == NULL || instance == m_factory_instance".
  static void set_factory(CUT_HSSI_NETLIST_UTIL_FACTORY* instance);

  static CUT_HSSI_NETLIST_UTIL_FACTORY* m_factory_instance;
};

// The factory of netlist objects whose clusters come from the current device's transceiver layout
// (see the overview); without layout data or cluster kinds the object has no cluster.
class CUT_HSSI_LAYOUT_NETLIST_FACTORY : public CUT_HSSI_NETLIST_UTIL_FACTORY {
 public:
  CUT_HSSI_NETLIST_UTIL* create(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family, DEV_FAMILY_ENUM base_family) override;
  void destroy(CUT_HSSI_NETLIST_UTIL* util) override;
};
