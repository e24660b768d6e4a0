// The transceiver cluster graph, the registered factory of transceiver-netlist objects, and the
// factory that builds clusters from the current device's transceiver layout.
#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "cut_atom_io_internal.h"
#include "cut_atom_util.h"
#include "cut_hssi_util.h"

// ---------------------------------------------------------------------------------------------
// Clusters.

namespace {

// Keeps insertion order and drops repeats, so linking the same pair twice leaves one entry. The
// scan is linear.
template <typename T>
void append_once(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

// Records only the downward half of a link. The caller must also call add_parent on the child, as
// build does, or upward searches from the child will miss this cluster.
void CUT_HSSI_CLUSTER::add_child(CUT_HSSI_CLUSTER* child) { append_once(m_children, child); }
void CUT_HSSI_CLUSTER::add_child(CDB_ATOM_NODE* atom) { append_once(m_atoms, atom); }
void CUT_HSSI_CLUSTER::add_parent(CUT_HSSI_CLUSTER* parent) { append_once(m_parents, parent); }

// Leaves the child's own parent list untouched and does nothing when the child is not listed.
void CUT_HSSI_CLUSTER::remove_child(CUT_HSSI_CLUSTER* child) {
  const auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it != m_children.end()) m_children.erase(it);
}

void CUT_HSSI_CLUSTER::replace_parent(CUT_HSSI_CLUSTER* old_parent, CUT_HSSI_CLUSTER* new_parent) {
  std::replace(m_parents.begin(), m_parents.end(), old_parent, new_parent);
}

// Moves the children and atoms of other into this cluster, then unhooks other from its parents.
// Those parents are not passed on to this cluster, and other stays allocated but empty.
void CUT_HSSI_CLUSTER::adopt(CUT_HSSI_CLUSTER* other) {
  // Without this return, self-adoption would clear the cluster's own children and atoms.
  if (other == this) return;
  for (CUT_HSSI_CLUSTER* child : other->m_children) {
    // The child's upward link is redirected in place, so its position among the child's parents,
    // and thus the search order, is kept.
    child->replace_parent(other, this);
    add_child(child);
  }
  other->m_children.clear();
  m_atoms.insert(m_atoms.end(), other->m_atoms.begin(), other->m_atoms.end());
  other->m_atoms.clear();
  // remove_child edits the parent's list and not the one being walked, so the loop's iterators
  // stay valid.
  for (CUT_HSSI_CLUSTER* parent : other->m_parents) parent->remove_child(other);
  other->m_parents.clear();
}

// Depth-first search that counts the cluster itself as a match and tries parents in the order they
// were added. The parent links must not form a cycle, or the recursion would not end.
const CUT_HSSI_CLUSTER* CUT_HSSI_CLUSTER::find_ancestor(HINF_CLUSTER_TYPE_ENUM kind) const {
  if (m_kind == kind) return this;
  for (const CUT_HSSI_CLUSTER* parent : m_parents) {
    if (const CUT_HSSI_CLUSTER* found = parent->find_ancestor(kind)) return found;
  }
  return nullptr;
}

CUT_HSSI_CLUSTER* CUT_HSSI_CLUSTER::find_ancestor(HINF_CLUSTER_TYPE_ENUM kind) {
  return const_cast<CUT_HSSI_CLUSTER*>(static_cast<const CUT_HSSI_CLUSTER*>(this)->find_ancestor(kind));
}

// A cluster without parents is its own top. With several parents, the first one recorded decides
// the result.
const CUT_HSSI_CLUSTER* CUT_HSSI_CLUSTER::find_top() const {
  if (m_parents.empty()) return this;
  for (const CUT_HSSI_CLUSTER* parent : m_parents) {
    if (const CUT_HSSI_CLUSTER* top = parent->find_top()) return top;
  }
  return nullptr;
}

CUT_HSSI_CLUSTER* CUT_HSSI_CLUSTER::find_top() {
  return const_cast<CUT_HSSI_CLUSTER*>(static_cast<const CUT_HSSI_CLUSTER*>(this)->find_top());
}

// The cluster's own atoms win over those of its children, which are then searched depth-first in
// insertion order.
CDB_ATOM_NODE* CUT_HSSI_CLUSTER::find_atom(DEV_ELEMENT_ENUM element) const {
  for (CDB_ATOM_NODE* atom : m_atoms) {
    if (platform::cut_atom_dev_element(atom) == element) return atom;
  }
  for (const CUT_HSSI_CLUSTER* child : m_children) {
    if (CDB_ATOM_NODE* found = child->find_atom(element)) return found;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The registered factory.

CUT_HSSI_NETLIST_UTIL_FACTORY* CUT_HSSI_NETLIST_UTIL::m_factory_instance = nullptr;

// A factory must have been registered through set_factory before this call.
CUT_HSSI_NETLIST_UTIL* CUT_HSSI_NETLIST_UTIL::create(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family,
                                                     DEV_FAMILY_ENUM base_family) {
  CUT_IO_ASSERT(m_factory_instance != NULL);
  return m_factory_instance->create(netlist, family, base_family);
}

// Goes to the factory registered now, so the one that created util must still be in place when it
// is destroyed.
void CUT_HSSI_NETLIST_UTIL::destroy(CUT_HSSI_NETLIST_UTIL* util) {
  CUT_IO_ASSERT(m_factory_instance != NULL);
  m_factory_instance->destroy(util);
}

// Accepts the same instance again, or null to unregister. Switching to a different factory takes a
// null call first. Only the pointer is stored.
void CUT_HSSI_NETLIST_UTIL::set_factory(CUT_HSSI_NETLIST_UTIL_FACTORY* instance) {
  CUT_IO_ASSERT(instance == NULL || m_factory_instance == NULL || instance == m_factory_instance);
  m_factory_instance = instance;
}

// ---------------------------------------------------------------------------------------------
// Clusters from the device layout.

namespace {

class LAYOUT_NETLIST_UTIL : public CUT_HSSI_NETLIST_UTIL {
 public:
  explicit LAYOUT_NETLIST_UTIL(CDB_ATOM_NETLIST* netlist) : m_netlist(netlist) {}

  std::vector<CUT_HSSI_CLUSTER*> get_clusters() const override {
    std::vector<CUT_HSSI_CLUSTER*> out;
    out.reserve(m_clusters.size());
    for (const auto& c : m_clusters) out.push_back(c.get());
    return out;
  }
  // Returns null for an atom that ended up in no cluster of this kind.
  CUT_HSSI_CLUSTER* get_cluster(HINF_CLUSTER_TYPE_ENUM kind, CDB_ATOM_NODE* atom) const override {
    const auto it = m_by_kind_atom.find(key(kind, atom));
    return it == m_by_kind_atom.end() ? nullptr : it->second;
  }
  CDB_ATOM_NETLIST* get_netlist() const override { return m_netlist; }

  void build(const DEV_TRANSCEIVER_LAYOUT& layout);

 private:
  using KEY = std::pair<int, const CDB_ATOM_NODE*>;
  struct KEY_HASH {
    size_t operator()(const KEY& k) const {
      // Mixing in the kind lets one atom be filed under several kinds without those keys sharing a
      // hash.
      return std::hash<const void*>()(k.second) ^ (static_cast<size_t>(k.first) * 0x9E3779B97F4A7C15ull);
    }
  };
  static KEY key(HINF_CLUSTER_TYPE_ENUM kind, const CDB_ATOM_NODE* atom) { return {kind, atom}; }

  void build_kind(const DEV_TRANSCEIVER_LAYOUT::CLUSTER_KIND& kind, const std::vector<CDB_ATOM_NODE*>& atoms,
                  const std::unordered_set<int>& transceiver_elements);

  CDB_ATOM_NETLIST* m_netlist;
  // Owns the clusters. Holding them by pointer keeps their addresses stable while the vector
  // grows, which the index and the parent and child links rely on.
  std::vector<std::unique_ptr<CUT_HSSI_CLUSTER>> m_clusters;
  std::unordered_map<KEY, CUT_HSSI_CLUSTER*, KEY_HASH> m_by_kind_atom;
};

// Union-find over positions.
int find_root(std::vector<int>& up, int i) {
  while (up[i] != i) {
    up[i] = up[up[i]];
    i = up[i];
  }
  return i;
}

// Groups the atoms of one kind into connected sets and turns the qualifying sets into clusters.
void LAYOUT_NETLIST_UTIL::build_kind(const DEV_TRANSCEIVER_LAYOUT::CLUSTER_KIND& kind,
                                     const std::vector<CDB_ATOM_NODE*>& atoms,
                                     const std::unordered_set<int>& transceiver_elements) {
  const std::unordered_set<int> members(kind.elements.begin(), kind.elements.end());
  std::vector<CDB_ATOM_NODE*> chosen;
  std::unordered_map<const CDB_ATOM_NODE*, int> position;
  for (CDB_ATOM_NODE* atom : atoms) {
    if (members.count(platform::cut_atom_dev_element(atom)) == 0) continue;
    // The position equals the atom's index in chosen, which is also its index in the union-find
    // array.
    position.emplace(atom, static_cast<int>(chosen.size()));
    chosen.push_back(atom);
  }
  std::vector<int> up(chosen.size());
  std::iota(up.begin(), up.end(), 0);
  // Every wire between two members joins their sets; each wire is seen from its input side.
  for (size_t i = 0; i < chosen.size(); ++i) {
    CDB_ATOM_NODE* atom = chosen[i];
    for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
      const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
      if (iterm->is_empty_slot() || !iterm->is_connected()) continue;
      const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::FLATTEN);
      // A missing source and a source outside this kind both give end(), so neither joins sets.
      const auto it = source == nullptr ? position.end() : position.find(source->get_my_node());
      if (it == position.end()) continue;
      // Hangs the sink's root under the source's root. If both are already in one set, the root is
      // assigned to itself and nothing changes.
      up[static_cast<size_t>(find_root(up, static_cast<int>(i)))] = find_root(up, it->second);
    }
  }
  // One cluster per set that holds a transceiver element, its atoms in netlist order.
  std::map<int, std::vector<CDB_ATOM_NODE*>> sets;
  for (size_t i = 0; i < chosen.size(); ++i) sets[find_root(up, static_cast<int>(i))].push_back(chosen[i]);
  std::vector<std::pair<size_t, const std::vector<CDB_ATOM_NODE*>*>> ordered;
  // Roots depend on wire direction, so map order is not netlist order. If atom 2 drives atom 0 and
  // atom 1 stands alone, the roots are 2 and 1, yet sorting by first atom puts {0, 2} before {1}.
  for (const auto& [root, list] : sets) ordered.emplace_back(static_cast<size_t>(position[list.front()]), &list);
  std::sort(ordered.begin(), ordered.end());
  for (const auto& [first, list] : ordered) {
    const bool has_transceiver = std::any_of(list->begin(), list->end(), [&](const CDB_ATOM_NODE* a) {
      return transceiver_elements.count(platform::cut_atom_dev_element(a)) != 0;
    });
    if (!has_transceiver) continue;
    m_clusters.push_back(std::make_unique<CUT_HSSI_CLUSTER>(kind.kind));
    CUT_HSSI_CLUSTER* cluster = m_clusters.back().get();
    for (CDB_ATOM_NODE* atom : *list) {
      cluster->add_child(atom);
      m_by_kind_atom.emplace(key(kind.kind, atom), cluster);
    }
  }
}

// With no netlist or no cluster kinds, the object stays empty and its lookups return null.
void LAYOUT_NETLIST_UTIL::build(const DEV_TRANSCEIVER_LAYOUT& layout) {
  if (m_netlist == nullptr || layout.get_cluster_kinds().empty()) return;
  std::vector<CDB_ATOM_NODE*> atoms;
  for (auto it = m_netlist->begin_node_list(CDB_TRAVERSE::FLATTEN); it != m_netlist->end_node_list(); ++it) {
    atoms.push_back(*it);
  }
  const std::unordered_set<int> transceiver_elements(layout.get_transceiver_elements().begin(),
                                                     layout.get_transceiver_elements().end());
  // Every kind is built before any parent is looked up, because a parent kind may come later in
  // the layout than its child.
  for (const auto& kind : layout.get_cluster_kinds()) build_kind(kind, atoms, transceiver_elements);
  // Parents: the clusters of the parent kind holding one of the cluster's atoms.
  for (const auto& cluster : m_clusters) {
    const auto& kinds = layout.get_cluster_kinds();
    const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.kind == cluster->get_type(); });
    if (kind->parent == HINF_CLUSTER_TYPE_INVALID) continue;
    for (CDB_ATOM_NODE* atom : cluster->get_atoms()) {
      CUT_HSSI_CLUSTER* parent = get_cluster(kind->parent, atom);
      // Skips atoms that no parent cluster holds, and a cluster that would become its own parent.
      if (parent == nullptr || parent == cluster.get()) continue;
      // Atoms sharing a parent repeat this pair of calls, and append_once absorbs the repeats.
      // Atoms spread over two parent clusters give the cluster two parents.
      cluster->add_parent(parent);
      parent->add_child(cluster.get());
    }
  }
}

}  // namespace

// Ignores both family arguments and takes the layout from the current device. Without a layout the
// result is an empty object, not null. The caller owns it until destroy.
CUT_HSSI_NETLIST_UTIL* CUT_HSSI_LAYOUT_NETLIST_FACTORY::create(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM,
                                                               DEV_FAMILY_ENUM) {
  auto util = std::make_unique<LAYOUT_NETLIST_UTIL>(netlist);
  // The device data lives until this function returns, which covers build. The finished object
  // keeps no pointer into the layout.
  std::unique_ptr<HINF_DEVICE_DATA, void (*)(HINF_DEVICE_DATA*)> data(hinf_device_data_create_from_current_device(true),
                                                                     &hinf_device_data_destroy);
  if (const DEV_TRANSCEIVER_LAYOUT* layout = hinf_device_data_get_layout(data.get())) util->build(*layout);
  return util.release();
}

// The clusters are freed along with util, so pointers obtained from get_clusters or get_cluster
// must not be used afterwards.
void CUT_HSSI_LAYOUT_NETLIST_FACTORY::destroy(CUT_HSSI_NETLIST_UTIL* util) { delete util; }
