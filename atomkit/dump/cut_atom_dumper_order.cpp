// The order of the readable dump sorted by path: atoms by the bytes of their full path text
// ("top|core|q"; "<unnamed>" for an atom without a name), atoms of equal texts in list order.
//
// Making every path as text and sorting the texts cost more than writing the dump itself: a million
// strings of some eighty bytes, compared over their long shared prefixes. The order follows from the
// name tree instead. Below a name, the paths of one child `c` are "c" itself and "c|...", so a child
// stands for two keys: its leaf (its own atoms) and its leaf followed by "|" (everything below it).
// Sorting those keys among siblings, and walking the tree in that order, lists the paths in text
// order: keys of siblings never tie (sibling leaves differ and hold no "|"), and every path below a
// key starts with it. Only leaves are compared, never a shared prefix.
//
// Where the tree cannot tell the order (atoms named in more than one name space, a wildcard name,
// a "|" or a repeated leaf where the tree forbids one), the texts are made and sorted.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "atomkit/dump/cut_atom_dumper_internal.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

constexpr std::string_view k_unnamed_key = "<unnamed>";

bool holds_bar(std::string_view text) {
  return text.find('|') != std::string_view::npos;
}

// The list positions in the order of the atoms' keys, every key made as text; equal keys keep the
// list order.
std::vector<unsigned> order_by_text(const std::vector<const HDB_INSTANCE_NAME*>& names) {
  std::vector<std::pair<std::string, unsigned>> keyed;
  keyed.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    keyed.emplace_back(names[i] != nullptr ? names[i]->get_short_hpath(HDB_HPATH_FULL) : std::string(k_unnamed_key),
                       static_cast<unsigned>(i));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<unsigned> order;
  order.reserve(keyed.size());
  for (const auto& entry : keyed) order.push_back(entry.second);
  return order;
}

// One of the two keys of a child: its leaf, or its leaf followed by "|" (`below`).
struct CHILD_KEY {
  std::string_view leaf;
  unsigned id;
  bool below;
};

bool key_less(const CHILD_KEY& a, const CHILD_KEY& b) {
  const size_t common = std::min(a.leaf.size(), b.leaf.size());
  const int c = common == 0 ? 0 : std::memcmp(a.leaf.data(), b.leaf.data(), common);
  if (c != 0) return c < 0;
  if (a.leaf.size() == b.leaf.size()) return !a.below && b.below;
  // The shorter leaf is a prefix of the longer: its key ends there (less) or goes on with "|",
  // which is compared with the longer leaf's next byte (never "|" itself).
  const auto bar = static_cast<unsigned char>('|');
  if (a.leaf.size() < b.leaf.size()) return !a.below || bar < static_cast<unsigned char>(b.leaf[common]);
  return b.below && static_cast<unsigned char>(a.leaf[common]) < bar;
}

// The walk over the names of one name space that name the atoms.
class TREE_ORDER {
 public:
  TREE_ORDER(const HDB_NAMESPACE* names, size_t atoms)
      : m_mgr(names->get_name_mgr()),
        m_first_atom(m_mgr->get_max_id(), k_none),
        m_first_child(m_mgr->get_max_id(), k_none),
        m_next_sibling(m_mgr->get_max_id(), k_none),
        m_next_atom(atoms, k_none) {}

  // Adds atom `index` of the list, named `name` (a name of the name space below its root); false
  // when the tree cannot place it. Atoms are added from the end of the list back, so that each
  // name's chain of atoms, made by adding at its head, is in list order.
  bool add(unsigned index, const HDB_INSTANCE_NAME* name) {
    const unsigned id = name->get_id();
    if (id >= m_first_atom.size()) return false;
    const bool linked = is_linked(id);
    m_next_atom[index] = m_first_atom[id];
    m_first_atom[id] = index;
    if (linked) return true;
    // Links the name and its parents up to the first one linked already (a name is linked once it
    // has an atom or a child).
    for (const HDB_INSTANCE_NAME* n = name;;) {
      const HDB_INSTANCE_NAME* parent = n->get_parent();
      if (parent == nullptr) {
        if (m_root != nullptr && m_root != n) return false;
        m_root = n;
        return true;
      }
      const unsigned parent_id = parent->get_id();
      if (n->is_wildcard() || parent_id >= m_first_atom.size()) return false;
      const bool parent_linked = is_linked(parent_id);
      m_next_sibling[n->get_id()] = m_first_child[parent_id];
      m_first_child[parent_id] = n->get_id();
      if (parent_linked) return true;
      n = parent;
    }
  }

  // The atoms added, in the order of their paths; false when a leaf holds a "|" or siblings repeat
  // a leaf.
  bool walk(std::vector<unsigned>* out) {
    if (m_root == nullptr) return true;
    struct FRAME {
      size_t begin, next, end;
    };
    std::vector<CHILD_KEY> keys;
    std::vector<FRAME> frames;
    const auto open = [&](unsigned id) {
      const size_t begin = keys.size();
      for (unsigned child = m_first_child[id]; child != k_none; child = m_next_sibling[child]) {
        const std::string_view leaf = m_mgr->get_instance_name(child)->get_name();
        if (holds_bar(leaf)) return false;
        if (m_first_atom[child] != k_none) keys.push_back({leaf, child, false});
        if (m_first_child[child] != k_none) keys.push_back({leaf, child, true});
      }
      std::sort(keys.begin() + static_cast<std::ptrdiff_t>(begin), keys.end(), key_less);
      for (size_t i = begin + 1; i < keys.size(); ++i) {
        if (keys[i].id != keys[i - 1].id && keys[i].leaf == keys[i - 1].leaf) return false;
      }
      frames.push_back({begin, begin, keys.size()});
      return true;
    };
    if (!open(m_root->get_id())) return false;
    while (!frames.empty()) {
      FRAME& frame = frames.back();
      if (frame.next == frame.end) {
        keys.resize(frame.begin);
        frames.pop_back();
        continue;
      }
      const CHILD_KEY key = keys[frame.next++];
      if (key.below) {
        if (!open(key.id)) return false;
      } else {
        for (unsigned i = m_first_atom[key.id]; i != k_none; i = m_next_atom[i]) out->push_back(i);
      }
    }
    return true;
  }

 private:
  static constexpr unsigned k_none = std::numeric_limits<unsigned>::max();
  bool is_linked(unsigned id) const { return m_first_atom[id] != k_none || m_first_child[id] != k_none; }

  const HDB_NAME_MGR* m_mgr;
  const HDB_INSTANCE_NAME* m_root = nullptr;
  // By name id: the first atom of the name (a list index), the others chained through m_next_atom;
  // the first child linked and the next sibling.
  std::vector<unsigned> m_first_atom, m_first_child, m_next_sibling;
  std::vector<unsigned> m_next_atom;
};

}  // namespace

namespace {

// The list positions in path order (the names are the atoms' names, in list order).
std::vector<unsigned> path_order(const std::vector<const HDB_INSTANCE_NAME*>& atom_names) {
  // Atoms whose key is a whole text of no "|" (no name: "<unnamed>"; the root's name: its leaf),
  // and the name space that names the others, whose keys all start with "<root>|".
  std::vector<std::pair<std::string_view, unsigned>> whole;
  const HDB_NAMESPACE* names = nullptr;
  for (size_t i = 0; i < atom_names.size(); ++i) {
    const HDB_INSTANCE_NAME* name = atom_names[i];
    if (name == nullptr) {
      whole.emplace_back(k_unnamed_key, static_cast<unsigned>(i));
    } else if (name->is_wildcard()) {
      return order_by_text(atom_names);
    } else if (name->get_parent() == nullptr) {
      if (holds_bar(name->get_name())) return order_by_text(atom_names);
      whole.emplace_back(name->get_name(), static_cast<unsigned>(i));
    } else if (names == nullptr) {
      names = name->get_namespace();
    } else if (name->get_namespace() != names) {
      return order_by_text(atom_names);
    }
  }
  std::stable_sort(whole.begin(), whole.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<unsigned> order;
  order.reserve(atom_names.size());
  auto it = whole.begin();
  if (names != nullptr) {
    if (names->get_name_mgr() == nullptr || names->get_rooted_at() == nullptr) return order_by_text(atom_names);
    std::string prefix = names->get_rooted_at()->get_name();
    if (holds_bar(prefix)) return order_by_text(atom_names);
    prefix += '|';
    // A whole key holds no "|": it sorts before every "<root>|..." exactly when it sorts before
    // "<root>|" itself.
    for (; it != whole.end() && it->first < std::string_view(prefix); ++it) order.push_back(it->second);
    TREE_ORDER tree(names, atom_names.size());
    for (size_t i = atom_names.size(); i-- > 0;) {
      const HDB_INSTANCE_NAME* name = atom_names[i];
      if (name == nullptr || name->get_parent() == nullptr) continue;
      if (!tree.add(static_cast<unsigned>(i), name)) return order_by_text(atom_names);
    }
    if (!tree.walk(&order)) return order_by_text(atom_names);
  }
  for (; it != whole.end(); ++it) order.push_back(it->second);
  return order;
}

}  // namespace

std::vector<unsigned> cut_dump_path_order(const std::vector<CDB_ATOM_NODE*>& atoms,
                                          std::vector<const HDB_INSTANCE_NAME*>* names) {
  // Each atom's name, looked up once: the atoms lie all over the netlist.
  names->clear();
  names->reserve(atoms.size());
  for (const CDB_ATOM_NODE* atom : atoms) names->push_back(atom->get_instance_name());
  return path_order(*names);
}
