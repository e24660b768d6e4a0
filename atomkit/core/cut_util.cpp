// CUT_UTIL: the per-family utility object, the name-uniqueness checks, lookups by name and the
// instance-name flags of an atom.
#include "cut_util.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <string_view>
#include <vector>

#include "atomkit/core/cut_load.h"
#include "atomkit/core/cut_util_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_atom_le.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_profile.h"
#include "platform/base/mem_segments.h"
#include "platform/design/cmp_facade.h"
#include "platform/device/dev_family_manager.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cga_interface.h"

struct CUT_UTIL::IMPL {
  ~IMPL() {
    delete le;
    if (io != nullptr) cut_load_time().io_tables.value.destroy_util(io);
  }
  CUT_ATOM_LE* le = nullptr;
  CUT_ATOM_IO* io = nullptr;
};

namespace {

AMM_ATOM_MOD_MANAGER* s_atom_mod_manager = nullptr;

// An instance name as the pieces it is made of, so that no path text is built per atom: the path
// of the netlist the atom sits in (the blackbox names above it) and the atom's or term's own name
// as the netlist keeps it. The path is prefix + "|" + name, or the name alone for an empty prefix.
struct PATH_KEY {
  const std::string* prefix;
  CDB_NAME_PIECES name;  // the netlist keeps the texts
  std::uint32_t hash;
};

std::uint32_t hash_text(std::uint32_t h, std::string_view text) {
  for (char ch : text) {
    const auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(ch)));
    h ^= (h << 5) + (h >> 2) + c;
  }
  return h;
}

// The path of a key as up to five pieces.
struct PATH_PIECES {
  std::string_view piece[5];
  size_t size() const {
    size_t n = 0;
    for (std::string_view p : piece) n += p.size();
    return n;
  }
};
PATH_PIECES pieces_of(const PATH_KEY& key) {
  const std::string_view bar("|");
  return PATH_PIECES{{*key.prefix, key.prefix->empty() ? std::string_view() : bar, key.name.prefix,
                      key.name.has_prefix ? bar : std::string_view(), key.name.leaf}};
}

PATH_KEY make_key(const std::string& prefix, const CDB_NAME_PIECES& name) {
  PATH_KEY key{&prefix, name, 0};
  for (std::string_view piece : pieces_of(key).piece) key.hash = hash_text(key.hash, piece);
  return key;
}

// The order of two paths' texts (memcmp's sign; a path comes before the longer ones it begins),
// compared run by run over both piece lists without making either text.
int compare_paths(const PATH_KEY& a, const PATH_KEY& b) {
  // Names that share their stored prefix under one path differ only in their leaves.
  if (a.prefix == b.prefix && a.name.has_prefix == b.name.has_prefix && a.name.prefix.data() == b.name.prefix.data() &&
      a.name.prefix.size() == b.name.prefix.size()) {
    return a.name.leaf.compare(b.name.leaf);
  }
  const PATH_PIECES pa = pieces_of(a), pb = pieces_of(b);
  constexpr size_t k_pieces = std::size(PATH_PIECES{}.piece);
  size_t ia = 0, ib = 0, oa = 0, ob = 0;
  for (;;) {
    while (ia < k_pieces && oa == pa.piece[ia].size()) ++ia, oa = 0;
    while (ib < k_pieces && ob == pb.piece[ib].size()) ++ib, ob = 0;
    if (ia == k_pieces || ib == k_pieces) return (ia == k_pieces ? 0 : 1) - (ib == k_pieces ? 0 : 1);
    const size_t n = std::min(pa.piece[ia].size() - oa, pb.piece[ib].size() - ob);
    if (const int c = std::memcmp(pa.piece[ia].data() + oa, pb.piece[ib].data() + ob, n)) return c;
    oa += n, ob += n;
  }
}

// The paths a duplicate check meets, in walk order, and the first repeat among them: the item that
// repeats a path met before it, earliest in the walk, with the item that met the path first (where
// a map filled along the walk would stop). The paths are sorted by hash (a stable radix sort, four
// passes over a small record per item) and only paths of equal hash are compared. A map probed
// once per atom had cost a random access of memory per atom, which at 10^6 atoms is a miss of the
// cache and of the address translation each time; the passes read and write in order.
template <class ITEM>
class PATH_SET {
 public:
  explicit PATH_SET(size_t expected) {
    m_order.reserve(expected);
    m_items.reserve(expected);
  }
  void add(const PATH_KEY& key, const ITEM* item) {
    m_order.push_back({key.hash, static_cast<std::uint32_t>(m_items.size())});
    m_items.push_back({key.prefix, item});
  }
  struct REPEAT {
    const ITEM* item = nullptr;   // null when every path is met once
    const ITEM* first = nullptr;  // the item that met the path first
    PATH_KEY key{};               // the repeated path
  };
  REPEAT first_repeat() {
    sort_by_hash();
    size_t repeat = SIZE_MAX, first = 0;
    std::vector<ENTRY> run;
    for (size_t at = 0; at < m_order.size();) {
      size_t end = at + 1;
      while (end < m_order.size() && m_order[end].hash == m_order[at].hash) ++end;
      if (end - at > 1) {
        // Equal hashes: the run's paths in text order, walk order kept among equal texts, so that
        // many names of one hash cost a sort, not a comparison of every pair.
        run.assign(m_order.begin() + static_cast<std::ptrdiff_t>(at),
                   m_order.begin() + static_cast<std::ptrdiff_t>(end));
        std::stable_sort(run.begin(), run.end(), [&](const ENTRY& a, const ENTRY& b) {
          return compare_paths(key_of(a), key_of(b)) < 0;
        });
        for (size_t i = 0; i + 1 < run.size();) {
          size_t j = i + 1;
          while (j < run.size() && compare_paths(key_of(run[i]), key_of(run[j])) == 0) ++j;
          if (j - i > 1 && run[i + 1].index < repeat) repeat = run[i + 1].index, first = run[i].index;
          i = j;
        }
      }
      at = end;
    }
    if (repeat == SIZE_MAX) return {};
    return {m_items[repeat].item, m_items[first].item, key_of(ENTRY{0, static_cast<std::uint32_t>(repeat)})};
  }

 private:
  struct ENTRY {
    std::uint32_t hash;
    std::uint32_t index;  // into m_items: the walk position
  };
  struct ITEM_PATH {
    const std::string* prefix;
    const ITEM* item;
  };

  PATH_KEY key_of(const ENTRY& e) const {
    const ITEM_PATH& at = m_items[e.index];
    return PATH_KEY{at.prefix, at.item->get_name_pieces(), e.hash};
  }
  void sort_by_hash() {
    std::vector<ENTRY> moved(m_order.size());
    for (unsigned shift = 0; shift < 32; shift += 8) {
      size_t start[257] = {};
      for (const ENTRY& e : m_order) ++start[((e.hash >> shift) & 0xFFu) + 1];
      for (unsigned digit = 0; digit < 256; ++digit) start[digit + 1] += start[digit];
      for (const ENTRY& e : m_order) moved[start[(e.hash >> shift) & 0xFFu]++] = e;
      m_order.swap(moved);
    }
  }

  std::vector<ENTRY> m_order;
  std::vector<ITEM_PATH> m_items;
};

std::string path_text(const PATH_KEY& key) {
  std::string text;
  for (std::string_view piece : pieces_of(key).piece) text += piece;
  return text;
}

// The walk of the duplicate checks: every netlist of the hierarchy, last found first, with the path
// of each. The paths are kept in the caller's deque, so that keys may point at them after the walk.
template <typename VISIT>
void walk_hierarchy(const CDB_ATOM_NETLIST* netlist, std::deque<std::string>& prefixes, VISIT visit) {
  prefixes.assign(1, std::string());
  std::vector<std::pair<const CDB_ATOM_NETLIST*, const std::string*>> stack{{netlist, &prefixes.front()}};
  while (!stack.empty()) {
    auto [current, prefix] = stack.back();
    stack.pop_back();
    for (const CDB_ATOM_NODE* atom : current->raw_nodes()) {
      if (const CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox()) {
        if (const CDB_ATOM_NETLIST* child = box->get_child_netlist()) {
          prefixes.push_back(prefix->empty() ? box->get_name() : *prefix + "|" + box->get_name());
          stack.emplace_back(child, &prefixes.back());
        }
        continue;
      }
      if (atom->is_boundary_port()) continue;
      visit(atom, *prefix);
    }
  }
}

// The first repeated path among the items `add_items` hands to its `add` for each atom of the
// hierarchy; an item without a name has no instance name to share and is left out. The key of the
// repeat points into `prefixes`.
template <class ITEM, class ADD_ITEMS>
typename PATH_SET<ITEM>::REPEAT first_repeated_path(const CDB_ATOM_NETLIST* netlist,
                                                    std::deque<std::string>& prefixes, ADD_ITEMS add_items) {
  PATH_SET<ITEM> seen(netlist->raw_nodes().size());
  walk_hierarchy(netlist, prefixes, [&](const CDB_ATOM_NODE* atom, const std::string& prefix) {
    add_items(atom, [&](const ITEM* item) {
      const CDB_NAME_PIECES name = item->get_name_pieces();
      if (!name.empty()) seen.add(make_key(prefix, name), item);
    });
  });
  return seen.first_repeat();
}

void dump_before_stopping(const CDB_ATOM_NETLIST* netlist) {
  if (!cfg_is_on("cut_atom_dump_on_duplicate_names")) return;
  cut_load_time().dump_answers.value.dump_netlist(const_cast<CDB_ATOM_NETLIST*>(netlist)->get_root(),
                                                  "fitter_end.dump");
}

HDB_NAMESPACE* namespace_of(const CDB_ATOM_NETLIST* netlist) { return platform::cut_namespace_of(netlist); }

void add_flag(HDB_INSTANCE_NAME* name, unsigned bits) {
  if (name == nullptr) return;
  name->get_flag().set_flag(bits, true);
  if (HDB_INSTANCE_NAME* group = name->get_group()) group->get_flag().set_flag(bits, true);
}

}  // namespace

CUT_UTIL::CUT_UTIL(int family, MEM_SEGMENT* segment) {
  if (segment == nullptr) segment = MEM_MANAGER::get_default_segment();
  const int base = DEV_FAMILY_MANAGER().get_base_family_enum(static_cast<DEV_FAMILY_ENUM>(family));
  auto impl = std::make_unique<IMPL>();
  if (CUT_ATOM_LE::is_available(base)) impl->le = CUT_ATOM_LE::create_util(segment, base);
  impl->io = cut_load_time().io_tables.value.create_util(segment, base);
  m_impl = std::move(impl);
}

CUT_UTIL::~CUT_UTIL() = default;

CUT_ATOM_IO* CUT_UTIL::get_cut_io() const { return m_impl ? m_impl->io : nullptr; }
CUT_ATOM_LE* CUT_UTIL::get_cut_le() const { return m_impl ? m_impl->le : nullptr; }

void CUT_UTIL::set_atom_mod_manager(AMM_ATOM_MOD_MANAGER* manager) { s_atom_mod_manager = manager; }
AMM_ATOM_MOD_MANAGER* CUT_UTIL::get_atom_mod_manager() { return s_atom_mod_manager; }

void CUT_UTIL::check_duplicate_atom_names(const CDB_ATOM_NETLIST* netlist) {
  GEN_PROFILER profile("CUT", "CUT_UTIL::check_duplicate_atom_names", nullptr);
  // Only a missing netlist ends the check early: a single blackbox may hold a whole hierarchy.
  if (netlist == nullptr) return;
  std::deque<std::string> prefixes;
  const auto repeat = first_repeated_path<CDB_ATOM_NODE>(
      netlist, prefixes, [](const CDB_ATOM_NODE* atom, auto add) { add(atom); });
  if (repeat.item == nullptr) return;
  dump_before_stopping(netlist);
  // A netlist read from a file (a synthesis netlist, an edited export) may hold two atoms of one
  // name: that is the design's content, reported against the atom, not a reason to stop.
  const std::string text = cut_safe_printf_text(
      "Found duplicate atoms with name %s!  Atom IDs = %d and %d.", path_text(repeat.key).c_str(),
      static_cast<int>(repeat.item->get_id()), static_cast<int>(repeat.first->get_id()));
  cut_post_atom_not_supported(repeat.item, text + " The first repeat is reported; cut_sanity_check_atom_names makes the names unique");
}

void CUT_UTIL::check_duplicate_oterm_names(const CDB_ATOM_NETLIST* netlist) {
  GEN_PROFILER profile("CUT", "CUT_UTIL::check_duplicate_oterm_names", nullptr);
  if (netlist == nullptr) return;
  std::deque<std::string> prefixes;
  const auto repeat =
      first_repeated_path<CDB_ATOM_OTERM>(netlist, prefixes, [](const CDB_ATOM_NODE* atom, auto add) {
        for (const CDB_ATOM_OTERM* oterm : oterms(atom)) {
          // A term without a name of its own stands under its atom's name; it has none to share.
          if (cdb_is_connected(oterm, CDB_TRAVERSE::RAW) &&
              oterm->get_name_index() != CDB_ATOM_OTERM::kNoName)
            add(oterm);
        }
      });
  if (repeat.item == nullptr) return;
  dump_before_stopping(netlist);
  const CDB_ATOM_NODE* atom = repeat.item->get_my_node();
  const std::string& prefix = *repeat.key.prefix;
  const std::string atom_path = prefix.empty() ? atom->get_name() : prefix + "|" + atom->get_name();
  const std::string text = cut_safe_printf_text(
      "Found more than one oterm with the name %s on atom %s, ID = %d", path_text(repeat.key).c_str(),
      atom_path.c_str(), static_cast<int>(atom->get_id()));
  cut_post_atom_not_supported(atom, text + ". The first repeat is reported");
}

void CUT_UTIL::create_duplicate_atom_names(CMP_FACADE* facade, CDB_ATOM_NETLIST* atom_netlist) {
  CUT_UTIL_CHECK(facade != 0);
  CUT_UTIL_CHECK(atom_netlist != 0);
  CUT_UTIL_CHECK(::cfg_is_on("test_duplicate_names"));
  if (atom_netlist->size(CDB_TRAVERSE::RAW) < 2) return;
  auto it = atom_netlist->begin_node_list(CDB_TRAVERSE::FLATTEN);
  const auto end = atom_netlist->end_node_list();
  CDB_ATOM_NODE* atom0 = it == end ? nullptr : *it;
  CUT_UTIL_CHECK(atom0 != 0);
  if (it != end) ++it;
  CDB_ATOM_NODE* atom1 = it == end ? nullptr : *it;
  CUT_UTIL_CHECK(atom1 != 0);
  if (HDB_NAMESPACE* ns = facade->get_hdb()) {
    HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "duplicate", HDB_INSTANCE_NAME_FLAG());
  }
  atom0->set_name("duplicate");
  atom1->set_name("duplicate");
}

CDB_ATOM_NODE* CUT_UTIL::find_atom_by_instance_name(const CDB_ATOM_NETLIST* atom_netlist,
                                                    const HDB_INSTANCE_NAME* name) {
  CUT_UTIL_CHECK(atom_netlist != 0);
  HDB_NAMESPACE* ns = namespace_of(atom_netlist);
  if (name == nullptr) {
    // Rare (a caller looking for a free atom), and an atom outside the name space is asked of it by
    // its path: a walk.
    for (const CDB_ATOM_NODE* atom : atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      CUT_UTIL_CHECK(atom != 0);
      if (platform::cut_atom_iname_in(ns, atom) == nullptr) return const_cast<CDB_ATOM_NODE*>(atom);
    }
    return nullptr;
  }
  if (name->is_wildcard()) return nullptr;
  // The atoms of a netlist that the name space names hold the name itself; others are matched by
  // the name's path.
  if (ns != nullptr && atom_netlist->get_namespace() == ns) {
    if (name->get_namespace() != ns) return nullptr;
    CDB_ATOM_NODE* atom = atom_netlist->find_atom_by_instance_name_id(name->get_id());
    return atom != nullptr && atom->get_instance_name() == name ? atom : nullptr;
  }
  std::string path;
  name->get_relative_path(&path);
  return atom_netlist->find_atom_by_path(path);
}

CDB_ATOM_NODE* CUT_UTIL::find_atom_by_name(const CDB_ATOM_NETLIST* atom_netlist, const std::string& text) {
  CUT_UTIL_CHECK(atom_netlist != 0);
  return atom_netlist->find_atom_by_path(text);
}

void CUT_UTIL::add_flag_to_all_atom_names(CDB_ATOM_NODE* node, HDB_INSTANCE_NAME_FLAG flag) {
  CUT_UTIL_CHECK(node);
  HDB_NAMESPACE* hdb_names = namespace_of(node->get_parent_netlist());
  CUT_UTIL_CHECK(hdb_names);
  const CGA_INTERFACE* cga_iface = cga_current_interface();
  CUT_UTIL_CHECK(cga_iface);
  const unsigned bits = flag.get_bits();
  add_flag(platform::cut_atom_iname_in(hdb_names, node), bits);
  for (int kind = 0; kind <= 8; ++kind) {
    unsigned id = 0;
    if (!cga_iface->get_hdbid_data(node, static_cast<CGA_HDBID_DATA_ENUM>(kind), &id) || id == 0) continue;
    add_flag(hdb_names->get_instance_name(id), bits);
  }
  for (const CDB_ATOM_OTERM* oterm : oterms(node)) {
    if (oterm->get_name_index() == CDB_ATOM_OTERM::kNoName || oterm->get_name().empty()) continue;
    add_flag(platform::cut_find_oterm_path_name(hdb_names, oterm), bits);
  }
}

// A processor-system atom: its type is of the processor-system kind, or it is placed on the device's
// processor-system element.
bool CUT_UTIL::is_hps_hhp_atom(CDB_ATOM_NODE* const atom) {
  CUT_UTIL_CHECK(atom != 0);
  return atom->has_kind(CDB_KIND_HPS) || platform::cut_atom_dev_element(atom) == DEV_ELEMENT_HPS_HPS;
}
