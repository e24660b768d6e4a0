// Atom netlists: the atoms of one partition or blackbox, their hierarchy of child netlists, and the
// iterators that walk atoms and fan-outs in each traversal mode.
//
// Overview
//   A netlist owns its atoms (an ordered raw node list, and the list of its blackbox atoms) and the
//   child netlists of its blackboxes. A root netlist and every netlist below it share one id space:
//   atom ids are dense and unique across the hierarchy, get_atom_by_id works from any of them.
//
// Usage
//   CDB_ATOM_NETLIST top("top");
//   auto* lut = top.create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "lut", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
//   for (CDB_ATOM_NODE* atom : top.nodes(CDB_TRAVERSE::FLATTEN)) ...
//
// Invariants
//   - every atom of the raw node list has get_parent_netlist() == this; blackboxes are also on the
//     blackbox list;
//   - destroy_node unlinks every term of the atom before it goes;
//   - iterators are valid while the netlists they walk are neither edited nor destroyed.
#pragma once

#include <array>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/huge_pages.h"
#include "platform/netlist/cdb_atom_node.h"

class HDB_NAMESPACE;
class CDB_CONSTRAINTS_T;

namespace platform {
struct CDB_ATOM_ID_SPACE;
struct CDB_ATOM_LOOKUP;
}

struct CDB_IPORT_SLOT {
  DB_INPUT_PORT_TYPE port;
  unsigned short index;
};
struct CDB_OPORT_SLOT {
  DB_OUTPUT_PORT_TYPE port;
  unsigned short index;
};

template <int IS_CONST>
class CDB_ATOM_ITERATOR;

class CDB_ATOM_NETLIST {
 public:
  // Large node lists take their blocks from the huge-page resource: few faults as a netlist grows.
  using node_list = std::pmr::vector<CDB_ATOM_NODE*>;

  // A root netlist with its own id space.
  explicit CDB_ATOM_NETLIST(const std::string& name);
  ~CDB_ATOM_NETLIST();
  CDB_ATOM_NETLIST(const CDB_ATOM_NETLIST&) = delete;
  CDB_ATOM_NETLIST& operator=(const CDB_ATOM_NETLIST&) = delete;

  const std::string& get_name() const { return m_name; }
  unsigned get_instance_name_id() const { return m_instance_name_id; }
  void set_instance_name_id(unsigned id) { m_instance_name_id = id; }
  CDB_ATOM_NETLIST* get_parent() const { return m_parent; }
  CDB_ATOM_BLACKBOX* get_parent_box() const { return m_parent_box; }
  CDB_ATOM_NETLIST* get_root() { return m_parent ? m_parent->get_root() : this; }
  // The instance-name space the atoms' names belong to (not owned); a child netlist answers its
  // root's. Null until the design that holds the netlist sets it.
  HDB_NAMESPACE* get_namespace() const { return m_parent ? m_parent->get_namespace() : m_namespace; }
  // Names the atoms of this root netlist and of every netlist below it in the name space (see
  // cdb_instance_names.h); atoms made later are named as they are made. Null leaves the atoms
  // without instance names.
  void set_namespace(HDB_NAMESPACE* ns);

  bool is_modifiable() const { return m_modifiable; }
  void set_modifiable(bool on) { m_modifiable = on; }
  // Non-zero when the netlist takes part in flattening.
  unsigned get_flatten_marker() const { return m_flatten_marker; }
  void set_flatten_marker(unsigned marker);
  bool is_flattenable() const { return m_flatten_marker != 0; }

  // Making atoms. Terms are made in the slots given, in that order.
  CDB_ATOM_NODE* create_atom(CDB_ATOM_TYPE type, std::string_view name, const std::vector<CDB_IPORT_SLOT>& iterms,
                             const std::vector<CDB_OPORT_SLOT>& oterms);
  CDB_ATOM_BLACKBOX* create_blackbox(std::string_view name, const std::vector<CDB_IPORT_SLOT>& iterms,
                                     const std::vector<CDB_OPORT_SLOT>& oterms);
  CDB_ATOM_DYNAMIC* create_dynamic(CDB_ATOM_TYPE type, std::string_view name,
                                   const std::vector<CDB_IPORT_SLOT>& iterms,
                                   const std::vector<CDB_OPORT_SLOT>& oterms);
  // Gives a blackbox a child netlist with one boundary port per blackbox term (input ports for its
  // inputs, output ports for its outputs, in slot order). The child is owned by this netlist.
  CDB_ATOM_NETLIST* create_child_netlist(CDB_ATOM_BLACKBOX* box, const std::string& name, bool flattenable = true);

  // Connections. An input term has one source; connecting a connected input moves it.
  void connect(CDB_ATOM_OTERM* source, CDB_ATOM_ITERM* sink);
  void disconnect(CDB_ATOM_ITERM* sink);
  // Ties an input to VCC or GND (disconnecting it first).
  void tie_constant(CDB_ATOM_ITERM* sink, bool vcc);
  void clear_constant(CDB_ATOM_ITERM* sink);
  // Moves every fan-out of `from` to `to`, keeping their order after the existing fan-out of `to`.
  void adopt_fanouts(CDB_ATOM_OTERM* to, CDB_ATOM_OTERM* from);
  // Connecting many fan-out lists at once (cdb_atom_bulk_connect.cpp), each list by one thread and
  // several lists at a time: makes `source` the source of `sink`, last on its fan-out list, when the
  // sink is a new one (no source, no constant tie). Claiming the sink is atomic, so of two lists
  // that name one sink one gets it and the other is told (false, nothing changed). The caller counts
  // the connections made and passes them to count_connections once the lists are done.
  static bool connect_new_sink(CDB_ATOM_OTERM* source, CDB_ATOM_ITERM* sink);
  // Connecting many fan-out lists whose order is known before any is connected (the reader knows
  // every list of a file), term by term in whatever order suits memory: link_new_sink makes `source`
  // the source of a new sink (no source, no constant tie) between `prev` and `next` on its list;
  // false (nothing changed) when the sink is taken or tied. set_new_fanout_list gives an output term
  // without fan-out the ends and the length of its list. Arguments are references
  // (cdb_term_window.h; 0: none). Several threads may call them at once, each term written by one
  // thread; the caller makes the links agree and counts the connections for count_connections.
  static bool link_new_sink(CDB_ATOM_ITERM* sink, uint32_t source, uint32_t prev, uint32_t next);
  static void set_new_fanout_list(CDB_ATOM_OTERM* source, uint32_t first, uint32_t last, uint32_t count);
  void count_connections(uint64_t connections);
  // A hint before making about `atoms` more atoms in this netlist (a reader that knows its file's
  // size): the tables by id, of names and of this netlist's atoms get their room at once instead of
  // growing step by step, copying as they go. Only room is taken; call it once, not per atom.
  void reserve_atoms(size_t atoms);

  // Lists an atom the factory made in this netlist's id space (CDB_ATOM_FACTORY::create_node) as the
  // last of this netlist's atoms and names it as create_atom names atoms. Until then the atom has its
  // id (get_atom_by_id finds it) and takes terms and connections, but no walk reports it and no file
  // holds it. An atom that is listed already, or of another id space, is an internal error.
  void add_node(CDB_ATOM_NODE* atom);
  // False for an atom of this id space that the factory made and no netlist lists yet.
  bool is_listed(const CDB_ATOM_NODE* atom) const;

  // Removes the atom (listed or not): unlinks every term, removes it from its lists, and nulls the
  // caller's pointer. A blackbox takes its child netlist with it.
  void destroy_node(CDB_ATOM_NODE*& atom);
  // Removes every atom for which the predicate holds, in one linear pass; returns how many.
  template <typename PRED>
  size_t remove_flagged_nodes(PRED pred) {
    return apply_to_listed_nodes_where(pred, &CDB_ATOM_NETLIST::remove_nodes);
  }

  // Takes every atom of this netlist's list for which the predicate holds off the lists, in one
  // linear pass, and keeps it as an atom the factory made and no netlist lists yet: its id, terms,
  // connections and instance name stay, no walk reports it, and add_node lists it again (a pass
  // that sets atoms aside for a while). The caller cuts the connections to listed atoms it does not
  // want walked. A blackbox is an internal error (its child netlist cannot be set aside). Returns
  // how many.
  template <typename PRED>
  size_t unlist_flagged_nodes(PRED pred) {
    return apply_to_listed_nodes_where(pred, &CDB_ATOM_NETLIST::unlist_nodes);
  }

  // Lookups.
  CDB_ATOM_NODE* get_atom_by_id(unsigned id) const;
  // The first atom of the FLATTEN walk from this netlist whose path reads exactly `path`: the names
  // of the blackboxes above it from the root netlist down, then its own, "|"-separated (an atom of
  // the root's own list: its name alone). An atom without a name is never found; null when none.
  CDB_ATOM_NODE* find_atom_by_path(std::string_view path) const;
  // The first atom of the same walk that has a name and holds the instance name with that id (see
  // cdb_instance_names.h); null for id 0 or when none.
  CDB_ATOM_NODE* find_atom_by_instance_name_id(unsigned id) const;
  // How many atoms of this netlist's id space hold the instance name with that id (0 for id 0); no
  // table is built.
  unsigned count_instance_name_holders(unsigned id) const;
  // Both lookups cost the text's length (a hash and one compare, mostly). The first lookup after
  // the netlist hierarchy's atoms or names changed (atoms made, removed or renamed, instance names,
  // child netlists, flatten markers, virtual atoms) builds this netlist's tables of the walk once,
  // linear in the atoms: 12 bytes a named atom for paths, as many again for instance names when a
  // name space names the netlist, plus the path of each child netlist walked. A load builds
  // nothing. The tables are built under a lock, so lookups stay safe from many threads; they are
  // freed with the netlist. Bytes they hold now:
  size_t lookup_bytes() const;
  // One past the largest atom id in use in this netlist's id space (size arrays indexed by id by it).
  unsigned get_max_atom_id() const;
  // The next atom made (in this netlist or any of its tree) gets the id `id`; the ids skipped name
  // no atom, as the ids of destroyed atoms. False, nothing changed, when `id` is below
  // get_max_atom_id(). For builders that recreate atoms under recorded ids.
  bool skip_atom_ids_to(unsigned id);

  // Lists and walks.
  const node_list& raw_nodes() const { return m_nodes; }
  const node_list& blackboxes() const { return m_blackboxes; }
  CDB_ATOM_NODE* const* begin_raw_node_list() const { return m_nodes.data(); }
  CDB_ATOM_NODE* const* end_raw_node_list() const { return m_nodes.data() + m_nodes.size(); }
  CDB_ATOM_NODE* const* begin_blackboxes() const { return m_blackboxes.data(); }
  CDB_ATOM_NODE* const* end_blackboxes() const { return m_blackboxes.data() + m_blackboxes.size(); }
  const std::vector<std::unique_ptr<CDB_ATOM_NETLIST>>& child_netlists() const { return m_children; }

  template <int IS_CONST>
  struct RANGE {
    CDB_ATOM_ITERATOR<IS_CONST> b, e;
    CDB_ATOM_ITERATOR<IS_CONST> begin() const { return b; }
    CDB_ATOM_ITERATOR<IS_CONST> end() const { return e; }
  };
  RANGE<0> nodes(CDB_TRAVERSE mode, bool include_virtual = false);
  RANGE<1> nodes(CDB_TRAVERSE mode, bool include_virtual = false) const;
  CDB_ATOM_ITERATOR<0> begin_node_list(CDB_TRAVERSE mode, bool include_virtual = false,
                                       bool use_blackbox_list = false);
  CDB_ATOM_ITERATOR<0> end_node_list();
  CDB_ATOM_ITERATOR<1> begin_node_list(CDB_TRAVERSE mode, bool include_virtual = false,
                                       bool use_blackbox_list = false) const;
  CDB_ATOM_ITERATOR<1> end_node_list() const;
  // The number of atoms the same walk reports.
  uint64_t size(CDB_TRAVERSE mode, bool include_virtual = false) const;

  // Names of atoms and output terms, kept in the id space's arena as their head (the text before
  // the last "|", or a synthesized name's stem, kept once for every name that shares it) and their
  // leaf (cdb_name_text.h, cdb_name_store.h). Each call stores a new name and gives it a new index:
  // 8 bytes in the index table, and in the arena the head's number, the leaf's length, the leaf
  // and a NUL. Reading a name stores nothing.
  uint32_t intern_name(std::string_view name);
  CDB_NAME_TEXT name_at(uint32_t index) const;
  // The pieces of the name at `index` (empty pieces for an index that names nothing).
  CDB_NAME_PIECES name_pieces_at(uint32_t index) const;
  // Only the part of that name after its last "|" (all of it when it has none), as pieces: a
  // prefix before the last "|" is not looked at.
  CDB_NAME_PIECES name_last_part_at(uint32_t index) const;

  // A number that changes with every edit of this netlist's hierarchy (connections, atoms).
  uint64_t get_cookie() const;
  // Bytes that the atoms and terms of this netlist's id space take in its arena.
  uint64_t arena_bytes() const;
  // Bytes that its names take (in the arena and the name store's tables).
  uint64_t name_bytes() const;
  // Where the id space's memory grows next as atoms are made, each [first, first + bytes) writable
  // memory not used yet ({nullptr, 0}: none): the rest of the arena's current chunk; the chunk the
  // arena goes on to, taken (not touched) once the current one has less than a huge page left; the
  // room reserved in the tables by id (atoms, names) and in this netlist's list of atoms. A bulk
  // reader faults them in from other threads ahead of the thread that makes atoms (see
  // platform::populate_pages), so that that thread pays no fault for fresh memory. Valid until the
  // next atom is made; called on the thread that makes atoms.
  static constexpr size_t k_growth_rooms = 5;
  std::array<std::pair<void*, size_t>, k_growth_rooms> growth_rooms();
  // Checks the invariants of this netlist and the child netlists below it: every atom belongs to
  // its list and answers to its id, every term to its atom, every connected input is on its
  // source's fan-out list exactly once and every list entry names that source, fan-out counts
  // match, constant ties have no source. True when all hold; otherwise false, and `problem` (when
  // not null) says what the first broken one is. Linear in atoms, terms and connections.
  bool verify(std::string* problem = nullptr) const;

 private:
  friend class CDB_ATOM_NODE;
  friend class CDB_ATOM_ITERM;
  friend class CDB_ATOM_OTERM;
  friend class CDB_ATOM_FACTORY;
  CDB_ATOM_NETLIST(const std::string& name, CDB_ATOM_NETLIST* parent, CDB_ATOM_BLACKBOX* box);

  template <typename T>
  T* allocate_atom(CDB_ATOM_TYPE type, std::string_view name, const std::vector<CDB_IPORT_SLOT>& iterms,
                   const std::vector<CDB_OPORT_SLOT>& oterms, bool listed = true);
  // An atom of the type without terms and without a name, in this id space but on no list (the
  // factory's); not a blackbox or a boundary port.
  CDB_ATOM_NODE* create_unlisted_atom(CDB_ATOM_TYPE type);
  void register_atom(CDB_ATOM_NODE* atom);
  void register_listed(CDB_ATOM_NODE* atom);
  // Memory of the id space's arena, kept until the id space goes (8-byte aligned, not zeroed).
  void* arena_allocate(size_t bytes);
  // The child's boundary port of a blackbox input slot (none for an empty slot).
  void add_input_boundary(CDB_ATOM_BLACKBOX* box, unsigned slot);
  void unlink_terms(CDB_ATOM_NODE* atom);
  void free_atom(CDB_ATOM_NODE* atom);
  // This netlist's listed atoms for which the predicate holds, in list order.
  template <typename PRED>
  std::vector<CDB_ATOM_NODE*> listed_nodes_where(PRED pred) const {
    std::vector<CDB_ATOM_NODE*> chosen;
    for (CDB_ATOM_NODE* atom : m_nodes) {
      if (pred(atom)) chosen.push_back(atom);
    }
    return chosen;
  }
  // Collects the listed atoms the predicate picks in one pass, then hands them to `action` at once.
  template <typename PRED>
  size_t apply_to_listed_nodes_where(PRED pred,
                                     void (CDB_ATOM_NETLIST::*action)(const std::vector<CDB_ATOM_NODE*>&)) {
    const std::vector<CDB_ATOM_NODE*> chosen = listed_nodes_where(pred);
    (this->*action)(chosen);
    return chosen.size();
  }
  void remove_nodes(const std::vector<CDB_ATOM_NODE*>& doomed);
  void unlist_nodes(const std::vector<CDB_ATOM_NODE*>& chosen);
  void touch();
  // Every edit that can change what the lookups by name find calls this.
  void names_changed();
  const platform::CDB_ATOM_LOOKUP& lookup_tables() const;
  // Instance names (cdb_instance_names.h).
  void name_atoms(CDB_ATOM_NETLIST& netlist);
  void name_atom(CDB_ATOM_NODE* atom);

  std::string m_name;
  CDB_ATOM_NETLIST* m_parent = nullptr;
  CDB_ATOM_BLACKBOX* m_parent_box = nullptr;
  std::shared_ptr<platform::CDB_ATOM_ID_SPACE> m_ids;
  node_list m_nodes{platform::huge_page_resource()};
  node_list m_blackboxes{platform::huge_page_resource()};
  std::vector<std::unique_ptr<CDB_ATOM_NETLIST>> m_children;
  std::unique_ptr<CDB_CONSTRAINTS_T> m_constraints;  // CDB_CONSTRAINTS_MGR; null until made
  friend class CDB_CONSTRAINTS_MGR;
  // The lookups' tables, made with the netlist and filled on the first lookup.
  std::unique_ptr<platform::CDB_ATOM_LOOKUP> m_lookup;
  HDB_NAMESPACE* m_namespace = nullptr;
  unsigned m_instance_name_id = 0;
  unsigned m_flatten_marker = 0;
  bool m_modifiable = true;
};

// Walks the atoms of a netlist in a traversal mode; IS_CONST 1 gives const atoms.
template <int IS_CONST>
class CDB_ATOM_ITERATOR {
 public:
  using netlist_type = std::conditional_t<IS_CONST, const CDB_ATOM_NETLIST, CDB_ATOM_NETLIST>;
  using value_type = std::conditional_t<IS_CONST, const CDB_ATOM_NODE*, CDB_ATOM_NODE*>;
  struct POSITION {
    CDB_ATOM_NODE* const* it = nullptr;
    netlist_type* netlist = nullptr;
    bool operator==(const POSITION&) const = default;
  };

  CDB_ATOM_ITERATOR() = default;
  // Settled on the first atom the mode reports (or the end).
  CDB_ATOM_ITERATOR(netlist_type* netlist, CDB_TRAVERSE mode, bool include_virtual, bool use_blackbox_list);
  // The end of a walk over `netlist`.
  static CDB_ATOM_ITERATOR end_of(netlist_type* netlist, bool use_blackbox_list);

  value_type operator*() const { return *m_current.it; }
  CDB_ATOM_ITERATOR& operator++() {
    ++m_current.it;
    // Atoms lie apart in memory; fetching a few ahead hides the latency of the walk.
    if (get_atom_iterator_end(m_current.netlist) - m_current.it > kPrefetchDistance) {
      __builtin_prefetch(m_current.it[kPrefetchDistance]);
    }
    advance_to_valid();
    return *this;
  }
  bool operator==(const CDB_ATOM_ITERATOR& other) const {
    return m_current == other.m_current && m_stack.size() == other.m_stack.size();
  }
  size_t depth() const { return m_stack.size(); }

 private:
  CDB_ATOM_NODE* const* list_begin(netlist_type* netlist) const;
  CDB_ATOM_NODE* const* get_atom_iterator_end(netlist_type* netlist) const;
  bool is_flattenable_box(const CDB_ATOM_NODE* atom) const;
  void follow_hierarchy();
  void advance_to_valid();

  static constexpr ptrdiff_t kPrefetchDistance = 8;

  POSITION m_current;
  std::vector<POSITION> m_stack;
  CDB_TRAVERSE m_traverse = CDB_TRAVERSE::LOCAL;
  bool m_use_blackbox_list = false;
  bool m_include_virtual = false;
};

// Walks the input terms fed by an output term in a traversal mode.
template <int IS_CONST>
class CDB_ATOM_FANOUT_ITERATOR {
 public:
  using oterm_type = std::conditional_t<IS_CONST, const CDB_ATOM_OTERM, CDB_ATOM_OTERM>;
  using value_type = std::conditional_t<IS_CONST, const CDB_ATOM_ITERM*, CDB_ATOM_ITERM*>;
  struct POSITION {
    CDB_ATOM_ITERM* it = nullptr;
    oterm_type* oterm = nullptr;
    bool operator==(const POSITION&) const = default;
  };

  CDB_ATOM_FANOUT_ITERATOR() = default;
  CDB_ATOM_FANOUT_ITERATOR(oterm_type* oterm, CDB_TRAVERSE mode, bool include_virtual);
  static CDB_ATOM_FANOUT_ITERATOR end_of(oterm_type* oterm);

  value_type operator*() const { return m_current.it; }
  CDB_ATOM_FANOUT_ITERATOR& operator++() {
    step();
    return *this;
  }
  CDB_ATOM_FANOUT_ITERATOR operator++(int) {
    CDB_ATOM_FANOUT_ITERATOR before = *this;
    step();
    return before;
  }
  // Two iterators are equal at the same term with the same stack depth; every end is equal.
  bool operator==(const CDB_ATOM_FANOUT_ITERATOR& other) const {
    if (m_current.it == nullptr || other.m_current.it == nullptr) {
      return m_current.it == other.m_current.it && m_stack.empty() && other.m_stack.empty();
    }
    return m_current == other.m_current && m_stack.size() == other.m_stack.size();
  }

 private:
  void step() {
    m_current.it = m_current.it->next();
    advance_to_valid();
  }
  bool descend();
  void follow_hierarchy();
  void advance_to_valid();

  POSITION m_current;
  std::vector<POSITION> m_stack;
  CDB_TRAVERSE m_traverse = CDB_TRAVERSE::LOCAL;
  bool m_include_virtual = false;
};

// Walks the existing terms of one atom in slot order.
template <typename TERM, typename NODE>
class CDB_ATOM_VALID_TERM_ITER {
 public:
  CDB_ATOM_VALID_TERM_ITER(NODE* node, unsigned index, unsigned count) : m_node(node), m_index(index), m_count(count) {
    skip_empty();
  }
  TERM* operator*() const;
  CDB_ATOM_VALID_TERM_ITER& operator++() {
    ++m_index;
    skip_empty();
    return *this;
  }
  bool operator==(const CDB_ATOM_VALID_TERM_ITER& other) const { return m_index == other.m_index; }

 private:
  void skip_empty() {
    while (m_index < m_count && (**this)->is_empty_slot()) ++m_index;
  }
  NODE* m_node;
  unsigned m_index;
  unsigned m_count;
};

using CDB_ATOM_VALID_ITERM_ITER = CDB_ATOM_VALID_TERM_ITER<CDB_ATOM_ITERM, CDB_ATOM_NODE>;
using CDB_ATOM_VALID_ITERM_CONST_ITER = CDB_ATOM_VALID_TERM_ITER<const CDB_ATOM_ITERM, const CDB_ATOM_NODE>;
using CDB_ATOM_VALID_OTERM_ITER = CDB_ATOM_VALID_TERM_ITER<CDB_ATOM_OTERM, CDB_ATOM_NODE>;
using CDB_ATOM_VALID_OTERM_CONST_ITER = CDB_ATOM_VALID_TERM_ITER<const CDB_ATOM_OTERM, const CDB_ATOM_NODE>;

template <typename ITER>
struct CDB_TERM_RANGE {
  ITER b, e;
  ITER begin() const { return b; }
  ITER end() const { return e; }
};

CDB_TERM_RANGE<CDB_ATOM_VALID_ITERM_ITER> iterms(CDB_ATOM_NODE* atom);
CDB_TERM_RANGE<CDB_ATOM_VALID_ITERM_CONST_ITER> iterms(const CDB_ATOM_NODE* atom);
CDB_TERM_RANGE<CDB_ATOM_VALID_OTERM_ITER> oterms(CDB_ATOM_NODE* atom);
CDB_TERM_RANGE<CDB_ATOM_VALID_OTERM_CONST_ITER> oterms(const CDB_ATOM_NODE* atom);

#include "platform/netlist/cdb_atom_iterators_inl.h"
