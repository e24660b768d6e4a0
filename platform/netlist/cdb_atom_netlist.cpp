// Atom netlists, atoms and terminals: creation, connections, hierarchy and removal.
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_constraints.h"
#include "platform/netlist/cdb_instance_names.h"
#include "platform/netlist/cdb_atom_added_iterms.h"
#include "platform/netlist/cdb_name_store.h"
#include "platform/netlist/cdb_pll_parameters.h"
#include "platform/netlist/dtrait_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <map>
#include <mutex>
#include <memory_resource>
#include <new>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "platform/base/huge_pages.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_term_window.h"

// Keeps atoms, their terms and the tree of netlists, and creates, connects, names and removes
// them. A root netlist and its children share one id space holding the arena, the id table, the
// names, the extensions and two change counters. Creating an atom carves one block from the arena,
// names it and gives it the next id; removing one unlinks its terms before destroying it, while
// the memory stays until the id space goes. Lookups by name use tables rebuilt after the name
// epoch moves, so an edit that affects them has to raise it.
#define CDB_CHECK(cond) KORVAN_ASSERT_MODULE(cond, "CDB")

namespace platform {

// What an atom rarely has: output terms added after creation, usage-as sets, delay chains. Kept
// apart, in the id space's table by atom id, so that the common atom stays small.
struct CDB_ATOM_EXTENSION {
  std::vector<CDB_ATOM_OTERM*> extra_oterms;                        // arena memory, owned by the id space
  std::vector<CDB_ATOM_ITERM*> added_iterms;                        // terms of CDB_ADDED_ITERM records, likewise
  std::map<unsigned, std::vector<DB_INPUT_PORT_TYPE>> iterm_usage;  // by input slot
  std::map<unsigned, std::map<int, int>> delay_chains;              // input slot -> chain type -> index
  std::set<std::pair<unsigned, int>> user_delay_chains;             // (input slot, chain type) the user set
  std::map<unsigned, std::vector<DB_OUTPUT_PORT_TYPE>> oterm_usage; // by output slot
  std::unique_ptr<CDB_ATOM_PLL_PARAMETERS> pll;                      // PLL atoms' parameter records
  std::string location_constraint;                                  // a Zelo site's text; empty: none
  uint16_t setter_mirror = 0;                                       // enum attribute 72's mirror
};

// Atoms and terms are carved from chunks and freed all at once. The memory is not zeroed: every
// byte handed out is constructed by its user. The chunks come from one window of 32-bit term
// references (cdb_term_window.h) and grow from 64 KiB to 16 MiB; the large ones are aligned for huge
// pages, which cut the page faults of building a large netlist. Under the address sanitizer, bytes
// not handed out stay poisoned.
class CDB_ARENA {
 public:
  CDB_ARENA() = default;
  CDB_ARENA(const CDB_ARENA&) = delete;
  CDB_ARENA& operator=(const CDB_ARENA&) = delete;
  // No destructor runs here for the objects inside the chunks. A netlist destroys the atoms it
  // lists in its own destructor, while it still holds the id space and so the arena.
  ~CDB_ARENA() {
    for (const CHUNK& chunk : m_chunks) CDB_TERM_WINDOWS::give(m_window, chunk.memory, chunk.bytes);
  }

  void* allocate(size_t bytes) {
    // Rounds the size up to a multiple of 8, so 13 bytes take 16.
    bytes = (bytes + 7) & ~size_t{7};
    // Texts may have left the next byte unaligned.
    const size_t pad = static_cast<size_t>(-reinterpret_cast<uintptr_t>(m_next)) & 7;
    // An address ending in 5 needs 3 bytes of padding. When the padding does not fit, at most 6
    // bytes are left, and a nonzero request, at least 8 after rounding, moves on to another chunk
    // anyway.
    if (pad != 0 && pad <= m_left) {
      m_next += pad;
      m_left -= pad;
      m_used += pad;
    }
    return allocate_bytes(bytes);
  }
  // Unaligned bytes, for texts.
  void* allocate_bytes(size_t bytes) {
    if (bytes > m_left) {
      m_used += m_left;  // the tail of the old chunk is never used
      CHUNK chunk = std::exchange(m_spare, CHUNK{});
      // With no spare the exchanged chunk has size 0, which is below the request, so that case
      // also ends in take_chunk().
      if (chunk.bytes < bytes) {
        if (chunk.memory != nullptr) m_spare = chunk;  // too small for these bytes: kept for the next
        chunk = take_chunk(bytes);
      }
      m_next = static_cast<std::byte*>(chunk.memory);
      m_left = chunk.bytes;
    }
    void* memory = m_next;
    // The bytes were poisoned when the chunk was taken, so they have to be opened before the
    // caller constructs anything in them.
    cdb_unpoison_memory(memory, bytes);
    m_next += bytes;
    m_left -= bytes;
    m_used += bytes;
    return memory;
  }
  // Bytes handed out, plus the unused tails of full chunks; the rest of the last chunk is untouched.
  uint64_t used_bytes() const { return m_used; }
  std::pair<void*, size_t> room() const { return {m_next, m_left}; }
  // The chunk the arena goes on to when the current one is used up: taken now (its memory not
  // touched) when the current chunk has less than `within` bytes left; {nullptr, 0} before that.
  std::pair<void*, size_t> next_room(size_t within) {
    // Asking for 1 byte gets a chunk of the size the arena has grown to. One spare at most is
    // held, and an arena without a first chunk takes none, so an empty netlist reserves nothing.
    if (m_spare.memory == nullptr && m_left < within && m_chunks.size() != 0) m_spare = take_chunk(1);
    return {m_spare.memory, m_spare.bytes};
  }
  uint64_t reserved_bytes() const { return m_reserved; }

 private:
  struct CHUNK {
    void* memory = nullptr;
    size_t bytes = 0;
  };

  // A new chunk of at least `bytes` and of the size the arena has grown to.
  CHUNK take_chunk(size_t bytes) {
    constexpr size_t granule = CDB_TERM_WINDOWS::k_chunk_granule;
    // The mask rounds up to whole granules and needs the granule to be a power of two. With 64 KiB
    // granules, a first request of 100000 bytes takes 131072.
    const size_t size = (std::max(bytes, m_chunk) + granule - 1) & ~(granule - 1);
    // The window is opened with the first chunk and kept for the later ones, so that a 32-bit
    // reference can reach from one chunk into another.
    if (m_window == nullptr) m_window = CDB_TERM_WINDOWS::open();
    // Room in the list is made before the chunk is taken, so that push_back cannot fail and lose a
    // chunk the destructor should give back.
    m_chunks.reserve(m_chunks.size() + 1);
    const CHUNK chunk{CDB_TERM_WINDOWS::take(m_window, size), size};
    m_chunks.push_back(chunk);
    cdb_poison_memory(chunk.memory, size);
    m_reserved += size;
    // The size doubles with each chunk taken, whatever the request was: eight doublings lead from
    // 64 KiB to the 16 MiB limit.
    m_chunk = std::min(m_chunk * 2, kMaxChunk);
    return chunk;
  }
  // Large chunks let a bulk reader fault in the pages ahead of the atoms on other threads for
  // longer (arena_room()); a chunk's pages are faulted in only as they are used.
  static constexpr size_t kMaxChunk = size_t{16} << 20;

  CDB_TERM_WINDOW* m_window = nullptr;
  size_t m_chunk = CDB_TERM_WINDOWS::k_chunk_granule;
  uint64_t m_used = 0;
  std::vector<CHUNK> m_chunks;
  std::byte* m_next = nullptr;
  size_t m_left = 0;
  uint64_t m_reserved = 0;
  CHUNK m_spare;  // taken ahead by next_room(), not used yet
};

// Shared by a root netlist and every netlist below it. The tables that grow with the atoms take
// their large blocks from the huge-page resource: few faults on a first load, and blocks a netlist
// before has freed on the next.
struct CDB_ATOM_ID_SPACE {
  CDB_ARENA arena;
  // Atoms by id, as references into the arena's window (0: removed); decoded from any atom of it.
  std::pmr::vector<uint32_t> by_id{huge_page_resource()};
  // The first atom added. It still serves as the base for decoding after that atom is removed,
  // because the arena keeps the memory and the address stays inside the window.
  const CDB_ATOM_NODE* window_anchor = nullptr;

  // An id past the end of the table gives null instead of a read out of range, so callers may
  // probe with an id that was not handed out.
  CDB_ATOM_NODE* atom_at(size_t id) const {
    return id < by_id.size() ? cdb_term_at<CDB_ATOM_NODE>(window_anchor, by_id[id]) : nullptr;
  }
  // The atom lands at the position that is the table's size now, so the caller has to set the
  // atom's id to by_id.size() just before, as register_atom() and allocate_atom() do.
  void add_atom(CDB_ATOM_NODE* atom) {
    if (window_anchor == nullptr) window_anchor = atom;
    by_id.push_back(cdb_term_ref(window_anchor, atom));
  }
  // Names of atoms and output terms by index, their texts in the arena.
  CDB_NAME_STORE names{[](void* a, size_t bytes) { return static_cast<CDB_ARENA*>(a)->allocate_bytes(bytes); },
                       &arena, huge_page_resource()};
  // Room to compose a name in while naming atoms (a write, so never shared by readers).
  std::string name_scratch;
  // Raised through touch() by edits to the structure, connections included. It is shared, so an
  // edit in a child netlist also shows in the cookie read from the root.
  uint64_t cookie = 1;
  // Changes with every edit that can change what a lookup by name finds (see names_changed).
  uint64_t name_epoch = 1;
  // Instance names, while a name space names the atoms (cdb_instance_names.h): the name's id by
  // atom id, and how many atoms hold each name id.
  HDB_NAMESPACE* name_space = nullptr;
  std::pmr::vector<uint32_t> instance_names{huge_page_resource()};
  std::pmr::vector<uint32_t> holders{huge_page_resource()};
  // The extensions of the atoms whose kStateHasExtension bit is set, by atom id.
  std::unordered_map<uint32_t, CDB_ATOM_EXTENSION> extensions;
  // Placer coordinates (x, y) by atom id, for the atoms whose kStateHasPlacerXy bit is set: a placed
  // design sets them on every atom, so they take a dense table rather than an extension each.
  std::pmr::vector<std::array<int32_t, 2>> placer_xy{huge_page_resource()};
  // Atoms the factory made that no netlist lists yet (CDB_ATOM_FACTORY, add_node).
  std::unordered_set<const CDB_ATOM_NODE*> unlisted;

  // Moves an atom from its present name id to `id`, where 0 means no name, and keeps the holder
  // counts in step. The name epoch rises because the lookup by instance name is built from this
  // table.
  void set_instance_name(CDB_ATOM_NODE* atom, uint32_t id) {
    const unsigned atom_id = atom->get_id();
    // Grows to cover the ids given out so far, not just this one, so naming a whole netlist
    // resizes once. The reference below is taken afterwards, since the resize may move the table.
    if (atom_id >= instance_names.size()) instance_names.resize(std::max<size_t>(by_id.size(), atom_id + 1), 0);
    uint32_t& held = instance_names[atom_id];
    ++name_epoch;
    // The old id is released before the new one is counted, so setting the id the atom already has
    // leaves its count unchanged. Id 0 is not counted on either side.
    if (held != 0) --holders[held];
    held = id;
    if (id != 0) {
      // At least doubling keeps name ids that arrive in rising order from resizing each time: id 5
      // with 4 entries grows the table to 8.
      if (id >= holders.size()) holders.resize(std::max<size_t>(id + 1, holders.size() * 2), 0);
      ++holders[id];
    }
  }
};

// The lookups by name of one netlist: tables of its FLATTEN walk, built on the first lookup after a
// change of names (the id space's name epoch), under the lock; readers that find them current read
// without it.
struct CDB_ATOM_LOOKUP {
  std::mutex building;
  // Name epochs start at 1, so 0 can stand for tables that were not built yet.
  std::atomic<uint64_t> built_at{0};  // the name epoch of the tables; 0: never built
  CDB_NAME_INDEX by_path;
  CDB_NAME_INDEX by_instance_name;
  // The path of each child netlist the walk enters: the part of its atoms' paths above them.
  std::unordered_map<const CDB_ATOM_NETLIST*, std::string> prefixes;

  // Whether `atom` reads as `path`, as the tables compose it; `names` is the atoms' name store.
  bool has_path(const CDB_NAME_STORE& names, const CDB_ATOM_NODE* atom, std::string_view path) const {
    // Atoms of the root netlist are compared by name alone; atoms further down have to match their
    // netlist's prefix, then a '|', then their own name.
    const CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
    // (An atom without a name has an index past the store's last: it reads as "".)
    if (netlist->get_parent_box() == nullptr) return !path.empty() && names.equals(atom->get_name_index(), path);
    // Prefixes exist just for the netlists the walk entered with a named atom; an atom of another
    // netlist is not in the tables and cannot match.
    const auto it = prefixes.find(netlist);
    if (it == prefixes.end()) return false;
    const std::string& prefix = it->second;
    // For the prefix "u1|u2" and the path "u1|u2|ff", "ff" is compared with the atom's name. The
    // size test comes first because it makes the read of the '|' position valid.
    return path.size() > prefix.size() && path.starts_with(prefix) && path[prefix.size()] == '|' &&
           names.equals(atom->get_name_index(), path.substr(prefix.size() + 1));
  }
};

namespace {
// Null until a table is installed. set_namespace() records a name space in the id space only when
// one is there, which is why name_atom() can use the table without a test; it has to stay
// installed as long as such a name space is set.
const CDB_INSTANCE_NAME_OPS* g_instance_name_ops = nullptr;
}  // namespace

void cdb_install_instance_name_ops(const CDB_INSTANCE_NAME_OPS* ops) { g_instance_name_ops = ops; }
const CDB_INSTANCE_NAME_OPS* cdb_instance_name_ops() { return g_instance_name_ops; }

}  // namespace platform

namespace {

constexpr int kGenericPrimitive = 387;

// Input terms made with the atom lie directly in front of the atom object, so the distance to it
// counts from the end: with 4 slots, the term 3 places before the atom is slot 1. Terms added
// later lie elsewhere and carry their slot in their record.
unsigned iterm_slot_of(const CDB_ATOM_ITERM* term) {
  if (term->is_added_later()) return platform::cdb_added_iterm_slot(term);
  const CDB_ATOM_NODE* atom = term->get_my_node();
  return static_cast<unsigned>(atom->base_iterm_slot_count() - (reinterpret_cast<const CDB_ATOM_ITERM*>(atom) - term));
}

unsigned oterm_slot_of(const CDB_ATOM_OTERM* term) { return platform::cdb_oterm_slot(term); }

// The netlist an atom lives in, when that netlist is the flattenable child of a blackbox.
bool in_flattenable_child(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
  return netlist->get_parent_box() != nullptr && netlist->is_flattenable();
}

bool is_flattenable_box(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox();
  return box != nullptr && box->get_child_netlist() != nullptr && box->get_child_netlist()->is_flattenable();
}

}  // namespace

// ---- terms ---------------------------------------------------------------------------------------

void CDB_ATOM_ITERM::set_port_type(DB_INPUT_PORT_TYPE port, unsigned short index) {
  m_port = static_cast<uint16_t>(port);
  m_index = index;
}

// In FLATTEN mode this climbs or descends through the hierarchy until the driver is an output term
// with no counterpart across a boundary. A sink inside a child thus leads over the child's input
// port to the blackbox's input and on to whatever drives that.
CDB_ATOM_OTERM* CDB_ATOM_ITERM::get_source(CDB_TRAVERSE mode) const {
  if (mode != CDB_TRAVERSE::FLATTEN) return source();
  // Boundary terms that lead back to themselves have no driving atom.
  CDB_ATOM_OTERM* source = this->source();
  CDB_LOOP_CHECK loop;
  while (source != nullptr) {
    // Null here means that the term belongs to an ordinary atom, or to a box or port that cannot
    // be crossed, so it is the driver looked for.
    CDB_ATOM_ITERM* across = cdb_hier_get_equivalent_iterm(source);
    if (across == nullptr) return source;
    if (loop.closes(across)) return nullptr;
    source = across->source();
  }
  // Reached when a term on the way has no source, so the net is open somewhere between the sink
  // and a driver.
  return nullptr;
}

// The FLATTEN walk does not test whether atoms are virtual, so it serves this call unchanged.
CDB_ATOM_OTERM* CDB_ATOM_ITERM::get_source_flatten_w_virtual() const { return get_source(CDB_TRAVERSE::FLATTEN); }

bool CDB_ATOM_ITERM::set_global_type(int type) {
  // A type out of range leaves the term as it was and is reported by the return value.
  if (type < 0 || type >= CDB_ATOM_ITERM_GLOBAL_TYPE_END) return false;
  // The type takes the low five bits of m_extra and the upper three are kept.
  // CDB_ATOM_ITERM_GLOBAL_TYPE_END therefore has to stay at or below 32.
  m_extra = static_cast<uint8_t>((m_extra & ~0x1Fu) | (static_cast<unsigned>(type) & 0x1Fu));
  return true;
}

bool CDB_ATOM_ITERM::is_used_as(DB_INPUT_PORT_TYPE port) const {
  // The flag in the term spares most terms the lookup in the extension table, and it promises that
  // the atom has an extension to read.
  if (!(m_flags & kHasUsage)) return false;
  const auto* ext = get_my_node()->extension();
  auto it = ext->iterm_usage.find(iterm_slot_of(this));
  return it != ext->iterm_usage.end() && std::find(it->second.begin(), it->second.end(), port) != it->second.end();
}

void CDB_ATOM_ITERM::set_usage(DB_INPUT_PORT_TYPE port) {
  // Making the extension asserts that the atom is registered, so a usage cannot be recorded before
  // the atom has its id.
  auto& usages = get_my_node()->ensure_extension().iterm_usage[iterm_slot_of(this)];
  // Repeats are dropped and the order of first setting is kept, which get_usages() hands on.
  if (std::find(usages.begin(), usages.end(), port) == usages.end()) usages.push_back(port);
  m_flags |= kHasUsage;
}

void CDB_ATOM_ITERM::clear_usage() {
  if (!(m_flags & kHasUsage)) return;
  get_my_node()->extension()->iterm_usage.erase(iterm_slot_of(this));
  m_flags &= ~kHasUsage;
}

std::vector<DB_INPUT_PORT_TYPE> CDB_ATOM_ITERM::get_usages() const {
  if (!(m_flags & kHasUsage)) return {};
  const auto* ext = get_my_node()->extension();
  auto it = ext->iterm_usage.find(iterm_slot_of(this));
  return it == ext->iterm_usage.end() ? std::vector<DB_INPUT_PORT_TYPE>{} : it->second;
}

bool CDB_ATOM_ITERM::use_delay_chain(int chain_type) const { return get_delay_chain_index(chain_type) >= 0; }

// Gives -1 at each step where nothing is recorded; stored indexes are 0 or more, so
// use_delay_chain() needs just the sign.
int CDB_ATOM_ITERM::get_delay_chain_index(int chain_type) const {
  if (!(m_flags & kHasDelayChain)) return -1;
  const auto* ext = get_my_node()->extension();
  auto it = ext->delay_chains.find(iterm_slot_of(this));
  if (it == ext->delay_chains.end()) return -1;
  auto chain = it->second.find(chain_type);
  return chain == it->second.end() ? -1 : chain->second;
}

// Sets or, with a negative index, removes one chain type on this term. The user mark follows the
// last call: setting index 5 as the user and then 7 without `user` leaves index 7 and no mark.
void CDB_ATOM_ITERM::set_delay_chain(int chain_type, int index, bool user) {
  platform::CDB_ATOM_EXTENSION& ext = get_my_node()->ensure_extension();
  const unsigned slot = iterm_slot_of(this);
  auto& chains = ext.delay_chains[slot];
  if (index < 0) {
    chains.erase(chain_type);
  } else {
    chains[chain_type] = index;
  }
  if (index >= 0 && user) {
    ext.user_delay_chains.emplace(slot, chain_type);
  } else {
    // Also reached when a chain is removed, so that no user mark outlives the chain it belongs to.
    ext.user_delay_chains.erase({slot, chain_type});
  }
  // The flag is taken from what is left for this slot, so removing one chain type keeps it while
  // another remains.
  set_flag(kHasDelayChain, !chains.empty());
}

bool CDB_ATOM_ITERM::has_user_delay_chain(int chain_type) const {
  if (!(m_flags & kHasDelayChain)) return false;
  return get_my_node()->extension()->user_delay_chains.count({iterm_slot_of(this), chain_type}) != 0;
}

std::vector<std::pair<int, int>> CDB_ATOM_ITERM::get_delay_chains() const {
  if (!(m_flags & kHasDelayChain)) return {};
  const auto* ext = get_my_node()->extension();
  auto it = ext->delay_chains.find(iterm_slot_of(this));
  if (it == ext->delay_chains.end()) return {};
  // The pairs come out in rising order of chain type, the order of the map.
  return {it->second.begin(), it->second.end()};
}

std::vector<DB_OUTPUT_PORT_TYPE> CDB_ATOM_OTERM::get_usages() const {
  if (!(m_bits & kHasUsage)) return {};
  const auto* ext = get_my_node()->extension();
  auto it = ext->oterm_usage.find(oterm_slot_of(this));
  return it == ext->oterm_usage.end() ? std::vector<DB_OUTPUT_PORT_TYPE>{} : it->second;
}

CDB_NAME_TEXT CDB_ATOM_OTERM::get_name() const { return CDB_NAME_TEXT(get_name_pieces()); }

CDB_NAME_PIECES CDB_ATOM_OTERM::get_name_pieces() const {
  return m_name == kNoName ? CDB_NAME_PIECES() : get_my_node()->get_parent_netlist()->name_pieces_at(m_name);
}

// The name epoch is left alone, because the lookup tables hold the names of atoms and not those of
// output terms.
void CDB_ATOM_OTERM::set_name(std::string_view name) { m_name = get_my_node()->get_parent_netlist()->intern_name(name); }

HDB_INSTANCE_NAME* CDB_ATOM_OTERM::get_instance_name() const {
  const platform::CDB_INSTANCE_NAME_OPS* ops = platform::cdb_instance_name_ops();
  // The term stores a bare number, which can be turned into a name just with the operations table
  // installed; without it the answer is null even for a term that has an id.
  if (m_hdb_name == 0 || ops == nullptr) return nullptr;
  return ops->name_of(get_my_node()->get_parent_netlist()->get_namespace(), m_hdb_name);
}

void CDB_ATOM_OTERM::set_instance_name(HDB_INSTANCE_NAME* name) {
  if (name == nullptr) {
    m_hdb_name = 0;
    return;
  }
  const platform::CDB_INSTANCE_NAME_OPS* ops = platform::cdb_instance_name_ops();
  // Only the id is stored, without its name space, so an id from another space would later be read
  // back as an unrelated name.
  KORVAN_ASSERT_MODULE_TEXT(
      ops != nullptr && ops->namespace_of(name) == get_my_node()->get_parent_netlist()->get_namespace(), "CDB",
      "the name belongs to the name space that names the netlist");
  m_hdb_name = ops->id_of(name);
}

bool CDB_ATOM_OTERM::is_used_as(DB_OUTPUT_PORT_TYPE port) const {
  if (!(m_bits & kHasUsage)) return false;
  const auto* ext = get_my_node()->extension();
  auto it = ext->oterm_usage.find(oterm_slot_of(this));
  return it != ext->oterm_usage.end() && std::find(it->second.begin(), it->second.end(), port) != it->second.end();
}

void CDB_ATOM_OTERM::set_usage(DB_OUTPUT_PORT_TYPE port) {
  auto& usages = get_my_node()->ensure_extension().oterm_usage[oterm_slot_of(this)];
  if (std::find(usages.begin(), usages.end(), port) == usages.end()) usages.push_back(port);
  set_bit(kHasUsage, true);
}

DB_OUTPUT_PORT_TYPE CDB_ATOM_OTERM::get_any_usage_as() const {
  const auto none = static_cast<DB_OUTPUT_PORT_TYPE>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
  if (!(m_bits & kHasUsage)) return none;
  const auto* ext = get_my_node()->extension();
  auto it = ext->oterm_usage.find(oterm_slot_of(this));
  // The front entry is the usage recorded first, so the answer does not change as further usages
  // are added.
  return it == ext->oterm_usage.end() || it->second.empty() ? none : it->second.front();
}

CDB_ATOM_FANOUT_ITERATOR<0> CDB_ATOM_OTERM::begin_iterm_fanout(CDB_TRAVERSE mode, bool include_virtual) {
  return CDB_ATOM_FANOUT_ITERATOR<0>(this, mode, include_virtual);
}
CDB_ATOM_FANOUT_ITERATOR<0> CDB_ATOM_OTERM::end_iterm_fanout() { return CDB_ATOM_FANOUT_ITERATOR<0>::end_of(this); }
CDB_ATOM_FANOUT_ITERATOR<1> CDB_ATOM_OTERM::begin_iterm_fanout(CDB_TRAVERSE mode, bool include_virtual) const {
  return CDB_ATOM_FANOUT_ITERATOR<1>(this, mode, include_virtual);
}
CDB_ATOM_FANOUT_ITERATOR<1> CDB_ATOM_OTERM::end_iterm_fanout() const {
  return CDB_ATOM_FANOUT_ITERATOR<1>::end_of(this);
}

CDB_ATOM_ITERM* CDB_ATOM_OTERM::get_first_fanout(CDB_TRAVERSE mode) const {
  auto it = begin_iterm_fanout(mode);
  return it == end_iterm_fanout() ? nullptr : const_cast<CDB_ATOM_ITERM*>(*it);
}

namespace {
// Counts fan-outs in a mode, stopping once the count passes `stop_after`.
unsigned count_fanouts(const CDB_ATOM_OTERM* oterm, CDB_TRAVERSE mode, unsigned stop_after) {
  // Counting ends at stop_after + 1, which is enough to tell "more than": with a limit of 2, a net
  // of 1000 sinks is left after 3. This matters in FLATTEN mode, where each step may cross
  // hierarchy.
  unsigned n = 0;
  for (auto it = oterm->begin_iterm_fanout(mode), end = oterm->end_iterm_fanout(); it != end && n <= stop_after; ++it) {
    ++n;
  }
  return n;
}
}  // namespace

bool CDB_ATOM_OTERM::has_fanout_exactly(int n, CDB_TRAVERSE mode) const {
  // Sorted out before the cast, which would turn -1 into the largest unsigned number.
  if (n < 0) return false;
  return count_fanouts(this, mode, static_cast<unsigned>(n)) == static_cast<unsigned>(n);
}

bool CDB_ATOM_OTERM::has_fanout_greater_than(int n, CDB_TRAVERSE mode) const {
  if (n < 0) return true;
  return count_fanouts(this, mode, static_cast<unsigned>(n)) > static_cast<unsigned>(n);
}

// The limit is one below the largest unsigned value, so that the count stops there at the latest
// and cannot wrap to 0.
unsigned CDB_ATOM_OTERM::count_flatten_fanouts() const { return count_fanouts(this, CDB_TRAVERSE::FLATTEN, ~0u - 1); }

// Both an empty net and one with a second sink are reported as internal errors, so callers use
// this where exactly one sink is already established.
CDB_ATOM_ITERM* CDB_ATOM_OTERM::get_only_fanout_or_die(CDB_TRAVERSE mode) const {
  auto it = begin_iterm_fanout(mode);
  const auto end = end_iterm_fanout();
  if (it == end) MSG_INTERNAL_ERROR::report("has exactly one fan-out", "CUT", "cdb_atom_oterm_sys", __LINE__);
  CDB_ATOM_ITERM* only = const_cast<CDB_ATOM_ITERM*>(*it);
  ++it;
  if (it != end) MSG_INTERNAL_ERROR::report("has exactly one fan-out", "CUT", "cdb_atom_oterm_sys", __LINE__);
  return only;
}

bool cdb_is_connected(const CDB_ATOM_OTERM* oterm, CDB_TRAVERSE mode) {
  // A null term counts as not connected, which saves callers the test.
  return oterm != nullptr && oterm->has_fanout(mode);
}

// Crosses a boundary in the direction of the signal. An input of a flattenable blackbox continues
// at the output term of its port inside the child; the input of an output port continues at the
// blackbox's output outside. Other terms have no counterpart and give null.
CDB_ATOM_OTERM* cdb_hier_get_equivalent_oterm(const CDB_ATOM_ITERM* iterm) {
  if (iterm == nullptr) return nullptr;
  const CDB_ATOM_NODE* atom = iterm->get_my_node();
  if (const CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox()) {
    if (!is_flattenable_box(box)) return nullptr;
    CDB_ATOM_BOUNDARY_PORT* port = box->get_input_boundary(iterm_slot_of(iterm));
    // A boundary port has a single term, so slot 0 is the one that stands for the box's slot.
    // Empty slots of the box have no port.
    return port ? port->oterm_slot(0) : nullptr;
  }
  if (const CDB_ATOM_BOUNDARY_PORT* port = atom->cast_to_boundary_port()) {
    // An input port takes its signal from the box outside and has no input term to cross from; a
    // port without a box has nothing outside it.
    if (port->get_direction() == CDB_BOUNDARY_INPUT || port->get_blackbox() == nullptr) return nullptr;
    if (!in_flattenable_child(port)) return nullptr;
    return port->get_blackbox()->oterm_slot(port->get_box_slot());
  }
  return nullptr;
}

CDB_ATOM_OTERM* cdb_hier_get_source_oterm(const CDB_ATOM_ITERM* iterm, bool through_virtual) {
  if (iterm == nullptr) return nullptr;
  return through_virtual ? iterm->get_source_flatten_w_virtual() : iterm->get_source(CDB_TRAVERSE::FLATTEN);
}

// The same crossing against the signal, used to look for drivers: an output of a flattenable
// blackbox leads to the input of its port inside, and the output of an input port leads to the
// blackbox's input outside.
CDB_ATOM_ITERM* cdb_hier_get_equivalent_iterm(const CDB_ATOM_OTERM* oterm) {
  if (oterm == nullptr) return nullptr;
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  if (const CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox()) {
    if (!is_flattenable_box(box)) return nullptr;
    CDB_ATOM_BOUNDARY_PORT* port = box->get_output_boundary(oterm_slot_of(oterm));
    return port ? port->iterm_slot(0) : nullptr;
  }
  if (const CDB_ATOM_BOUNDARY_PORT* port = atom->cast_to_boundary_port()) {
    if (port->get_direction() == CDB_BOUNDARY_OUTPUT || port->get_blackbox() == nullptr) return nullptr;
    if (!in_flattenable_child(port)) return nullptr;
    return port->get_blackbox()->iterm_slot(port->get_box_slot());
  }
  return nullptr;
}

// ---- atoms ---------------------------------------------------------------------------------------

CDB_ATOM_NODE::CDB_ATOM_NODE(CDB_ATOM_NETLIST* netlist, CDB_ATOM_TYPE type, unsigned iterms, unsigned oterms)
    : m_netlist(netlist),
      m_name(CDB_ATOM_OTERM::kNoName),
      m_type(static_cast<uint16_t>(type)),
      m_iterm_count(static_cast<uint16_t>(iterms)),
      m_oterm_count(static_cast<uint16_t>(oterms)) {}

// The extension is found by id through the netlist, so both have to be intact until here. Clearing
// the atom's entry in the id table beforehand does no harm, as the extension table is searched on
// its own.
CDB_ATOM_NODE::~CDB_ATOM_NODE() {
  platform::dtrait_forget_atom(this);
  if (m_state & kStateHasExtension) m_netlist->m_ids->extensions.erase(m_id);
}

CDB_NAME_TEXT CDB_ATOM_NODE::get_name() const { return CDB_NAME_TEXT(get_name_pieces()); }

CDB_NAME_PIECES CDB_ATOM_NODE::get_name_pieces() const {
  return m_name == CDB_ATOM_OTERM::kNoName ? CDB_NAME_PIECES() : m_netlist->name_pieces_at(m_name);
}

// Takes the text into the shared name store and keeps its index. The tables built for lookups by
// name are out of date from here on.
void CDB_ATOM_NODE::set_name(std::string_view name) {
  m_name = m_netlist->intern_name(name);
  m_netlist->names_changed();
  // A new atom is named when it is registered; one already registered is renamed here.
  const platform::CDB_ATOM_ID_SPACE& ids = *m_netlist->m_ids;
  // During creation the atom has no id of its own yet and its m_id may be that of another atom, so
  // the test compares addresses rather than asking whether the id is in range.
  if (ids.name_space != nullptr && ids.atom_at(m_id) == this) m_netlist->name_atom(this);
}

unsigned CDB_ATOM_NODE::get_instance_name_id() const {
  const platform::CDB_ATOM_ID_SPACE& ids = *m_netlist->m_ids;
  // The table grows when names are set, so it may be shorter than the id table; an atom past its
  // end has no name.
  return m_id < ids.instance_names.size() ? ids.instance_names[m_id] : 0;
}

HDB_INSTANCE_NAME* CDB_ATOM_NODE::get_instance_name() const {
  const unsigned id = get_instance_name_id();
  const platform::CDB_INSTANCE_NAME_OPS* ops = platform::cdb_instance_name_ops();
  if (id == 0 || ops == nullptr) return nullptr;
  return ops->name_of(m_netlist->m_ids->name_space, id);
}

void CDB_ATOM_NODE::set_instance_name(HDB_INSTANCE_NAME* name) {
  platform::CDB_ATOM_ID_SPACE& ids = *m_netlist->m_ids;
  if (name == nullptr) {
    // Clearing a name that is not there is skipped, which keeps the lookup tables valid.
    if (get_instance_name_id() != 0) ids.set_instance_name(this, 0);
    return;
  }
  const platform::CDB_INSTANCE_NAME_OPS* ops = platform::cdb_instance_name_ops();
  KORVAN_ASSERT_MODULE_TEXT(ops != nullptr && ids.name_space != nullptr && ops->namespace_of(name) == ids.name_space,
                            "CDB", "the name belongs to the name space that names the netlist");
  ids.set_instance_name(this, ops->id_of(name));
}

// Moves the atom below another node of the name tree while keeping its leaf name, then makes the
// plain name agree. A null hierarchy keeps the atom's present instance name and just derives the
// plain name from it again.
void CDB_ATOM_NODE::set_hierarchy(HDB_INSTANCE_NAME* hierarchy) {
  platform::CDB_ATOM_ID_SPACE& ids = *m_netlist->m_ids;
  const platform::CDB_INSTANCE_NAME_OPS* ops = platform::cdb_instance_name_ops();
  if (ops == nullptr || ids.name_space == nullptr) {
    KORVAN_ASSERT_MODULE_TEXT(hierarchy == nullptr, "CDB", "a hierarchy for an atom that no name space names");
    return;
  }
  HDB_NAMESPACE* ns = ids.name_space;
  unsigned id = get_instance_name_id();
  std::string text;
  if (hierarchy != nullptr) {
    KORVAN_ASSERT_MODULE_TEXT(ops->namespace_of(hierarchy) == ns, "CDB",
                              "the hierarchy belongs to the name space that names the netlist");
    // Prefers the path held in the name space and falls back on the atom's own name when there is
    // no instance name or its path cannot be given.
    if (id == 0 || !ops->path_below(ns, 0, id, &text)) append_name_to(text);
    // Only the part after the last '|' is kept: an atom at "a|b|ff" moved below "top|x" becomes
    // "top|x|ff".
    const size_t bar = text.rfind('|');
    const std::string leaf = bar == std::string::npos ? text : text.substr(bar + 1);
    id = ops->name_path(ns, ops->id_of(hierarchy), leaf);
    KORVAN_ASSERT_MODULE_TEXT(id != 0, "CDB", "the hierarchy takes the atom's leaf name");
  }
  // Reached with 0 when no hierarchy was given and the atom has no instance name, so there is
  // nothing to derive a name from.
  if (id == 0) return;
  const CDB_ATOM_BLACKBOX* box = m_netlist->get_parent_box();
  const unsigned above = box != nullptr ? box->get_instance_name_id() : 0;
  // An atom's plain name is relative to its netlist, so the path is taken from the parent box's
  // name downwards, or from the top (0) for the root. A name outside that part of the tree could
  // not be expressed and fails the assertion.
  KORVAN_ASSERT_MODULE_TEXT((box == nullptr || above != 0) && ops->path_below(ns, above, id, &text), "CDB",
                            "the atom's name lies in its netlist's part of the name tree");
  set_name(text);
  // set_name() has already named the atom from the text, so this comes second and settles on the
  // id worked out above.
  ids.set_instance_name(this, id);
}

bool CDB_ATOM_NODE::is_instance_name_unique() const {
  const unsigned id = get_instance_name_id();
  // Holders are counted over the whole id space, so an atom in another netlist of the tree also
  // makes the name shared.
  return id != 0 && m_netlist->m_ids->holders[id] == 1;
}

// Collects the names from the atom outwards to the root and joins them in reverse: atom "ff" in
// the child of "u2", itself in the child of "u1", reads "u1|u2|ff".
std::string CDB_ATOM_NODE::get_string_hpath() const {
  std::vector<CDB_NAME_PIECES> parts{get_name_pieces()};
  for (const CDB_ATOM_NETLIST* n = m_netlist; n->get_parent_box() != nullptr; n = n->get_parent()) {
    parts.push_back(n->get_parent_box()->get_name_pieces());
  }
  std::string path;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    // Testing the text built so far, not the position, keeps an unnamed outermost box from leaving
    // a leading '|'.
    if (!path.empty()) path += '|';
    it->append_to(path);
  }
  return path;
}

void CDB_ATOM_NODE::accept(CDB_ATOM_VISITOR& visitor) { visitor.visit_atom_default(this); }
void CDB_ATOM_BLACKBOX::accept(CDB_ATOM_VISITOR& visitor) { visitor.visit_atom_blackbox(this); }
void CDB_ATOM_BOUNDARY_PORT::accept(CDB_ATOM_VISITOR& visitor) { visitor.visit_atom_boundary_port(this); }
void CDB_ATOM_DYNAMIC::accept(CDB_ATOM_VISITOR& visitor) { visitor.visit_atom_dynamic(this); }

// The visits for special atoms fall back on the default one, so a visitor overrides just the kinds
// it treats differently.
void CDB_ATOM_VISITOR::visit_atom_blackbox(CDB_ATOM_BLACKBOX* atom) { visit_atom_default(atom); }
void CDB_ATOM_VISITOR::visit_atom_boundary_port(CDB_ATOM_BOUNDARY_PORT* atom) { visit_atom_default(atom); }
void CDB_ATOM_VISITOR::visit_atom_dynamic(CDB_ATOM_DYNAMIC* atom) { visit_atom_default(atom); }

unsigned CDB_ATOM_NODE::oterm_slot_count() const {
  const platform::CDB_ATOM_EXTENSION* ext = extension();
  return m_oterm_count + (ext ? static_cast<unsigned>(ext->extra_oterms.size()) : 0u);
}

// Slots run through the terms made with the atom and then those added later: with 3 of the first,
// slot 4 is extra_oterms[1]. A slot past both is a caller's error.
CDB_ATOM_OTERM* CDB_ATOM_NODE::oterm_slot(unsigned slot) {
  if (slot < m_oterm_count) return oterm_array() + slot;
  const platform::CDB_ATOM_EXTENSION* ext = extension();
  KORVAN_ASSERT_MODULE(ext != nullptr, "CDB");
  return ext->extra_oterms.at(slot - m_oterm_count);
}

CDB_ATOM_ITERM* CDB_ATOM_NODE::get_input_term_by_type(DB_INPUT_PORT_TYPE port, unsigned short index) const {
  auto* self = const_cast<CDB_ATOM_NODE*>(this);
  CDB_ATOM_ITERM* terms = self->iterm_array();
  for (unsigned slot = 0; slot < m_iterm_count; ++slot) {
    if (terms[slot].m_port == static_cast<uint16_t>(port) && terms[slot].m_index == index) return terms + slot;
  }
  // The state bit is set by create_iterm(), so atoms without added inputs are spared the lookup of
  // their extension.
  if (m_state & kStateAddedIterms) {
    for (CDB_ATOM_ITERM* term : extension()->added_iterms) {
      if (term->m_port == static_cast<uint16_t>(port) && term->m_index == index) return term;
    }
  }
  return nullptr;
}

// The atom's own output terms lie in one array, the terms added later in its extension, which is
// looked up once (not once a slot: an atom given terms one by one, as the subgraph import gives them,
// was searched in time quadratic in its terms).
CDB_ATOM_OTERM* CDB_ATOM_NODE::get_output_term_by_type(DB_OUTPUT_PORT_TYPE port, unsigned short index) const {
  auto* self = const_cast<CDB_ATOM_NODE*>(this);
  CDB_ATOM_OTERM* terms = self->oterm_array();
  for (unsigned slot = 0; slot < m_oterm_count; ++slot) {
    if (terms[slot].m_port == static_cast<uint16_t>(port) && terms[slot].m_literal == index) return terms + slot;
  }
  if (const platform::CDB_ATOM_EXTENSION* ext = extension()) {
    for (CDB_ATOM_OTERM* term : ext->extra_oterms) {
      if (term->m_port == static_cast<uint16_t>(port) && term->m_literal == index) return term;
    }
  }
  return nullptr;
}

// Gives the first output term that is not an empty slot, in slot order with the added ones last,
// or null when there is none.
CDB_ATOM_OTERM* CDB_ATOM_NODE::get_preferred_oterm() const {
  auto* self = const_cast<CDB_ATOM_NODE*>(this);
  CDB_ATOM_OTERM* terms = self->oterm_array();
  for (unsigned slot = 0; slot < m_oterm_count; ++slot) {
    if (!terms[slot].is_empty_slot()) return terms + slot;
  }
  if (const platform::CDB_ATOM_EXTENSION* ext = extension()) {
    for (CDB_ATOM_OTERM* term : ext->extra_oterms) {
      if (!term->is_empty_slot()) return term;
    }
  }
  return nullptr;
}

// Finds or creates: asking twice for the same port and index gives the same term, whereas
// create_iterm() makes a new one on each call.
CDB_ATOM_ITERM* CDB_ATOM_NODE::set_input_term_by_type(DB_INPUT_PORT_TYPE port, unsigned short index) {
  CDB_ATOM_ITERM* term = get_input_term_by_type(port, index);
  return term != nullptr ? term : create_iterm(port, index);
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::set_output_term_by_type(DB_OUTPUT_PORT_TYPE port, unsigned short index) {
  CDB_ATOM_OTERM* term = get_output_term_by_type(port, index);
  return term != nullptr ? term : create_oterm(port, index);
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::create_oterm(DB_OUTPUT_PORT_TYPE port, unsigned short literal_index) {
  const unsigned slot = oterm_slot_count();
  KORVAN_ASSERT_MODULE(slot < 0xFFFF, "CDB");  // slots stay 16-bit numbers, as in the block
  // The record names its owner because an added term does not lie beside its atom and cannot work
  // out the atom's address from its own.
  auto* record = new (m_netlist->m_ids->arena.allocate(sizeof(platform::CDB_ADDED_OTERM))) platform::CDB_ADDED_OTERM();
  record->owner = this;
  CDB_ATOM_OTERM* term = &record->term;
  term->m_slot = static_cast<uint16_t>(slot);
  term->m_port = static_cast<uint16_t>(port);
  term->m_literal = literal_index;
  ensure_extension().extra_oterms.push_back(term);
  m_netlist->touch();
  return term;
}

CDB_ATOM_ITERM* CDB_ATOM_NODE::create_iterm(DB_INPUT_PORT_TYPE port, unsigned short index) {
  const unsigned slot = iterm_slot_count();
  KORVAN_ASSERT_MODULE(slot + 1 < 0xFFFF, "CDB");  // slots stay 16-bit numbers, as in the block
  auto* record = new (m_netlist->m_ids->arena.allocate(sizeof(platform::CDB_ADDED_ITERM))) platform::CDB_ADDED_ITERM();
  record->owner = this;
  record->slot = slot;
  record->term.set_port_type(port, index);
  // The term has to be in the list, with the state bit set, before the boundary port is made,
  // since add_input_boundary() fetches it back by its slot.
  ensure_extension().added_iterms.push_back(&record->term);
  m_state |= kStateAddedIterms;
  // A blackbox's inputs each have their port inside the child netlist.
  if (CDB_ATOM_BLACKBOX* box = cast_to_blackbox(); box != nullptr && box->get_child_netlist() != nullptr) {
    m_netlist->add_input_boundary(box, slot);
  }
  m_netlist->touch();
  return &record->term;
}

unsigned CDB_ATOM_NODE::added_iterm_count() const {
  const platform::CDB_ATOM_EXTENSION* ext = extension();
  return ext ? static_cast<unsigned>(ext->added_iterms.size()) : 0u;
}

CDB_ATOM_ITERM* CDB_ATOM_NODE::added_iterm(unsigned slot) const {
  // The first comparison comes before the subtraction, which would otherwise wrap for a slot below
  // the atom's own count.
  KORVAN_ASSERT_MODULE(slot >= m_iterm_count && slot - m_iterm_count < added_iterm_count(), "CDB");
  return extension()->added_iterms[slot - m_iterm_count];
}

bool CDB_ATOM_NODE::test_bit(CDB_ATOM_BITS_ENUM bit) const {
  // Reading a bit out of range answers false, while set_bit() asserts on it; the range test also
  // keeps the shift defined.
  return bit >= 0 && bit < CDB_ATOM_BITS_COUNT && ((m_bits >> bit) & 1u);
}

void CDB_ATOM_NODE::set_bit(CDB_ATOM_BITS_ENUM bit, bool on) {
  CDB_CHECK(bit >= 0 && bit < CDB_ATOM_BITS_COUNT);
  const uint64_t mask = uint64_t{1} << bit;
  m_bits = on ? (m_bits | mask) : (m_bits & ~mask);
}

bool CDB_ATOM_NODE::bit_is_legal(CDB_ATOM_BITS_ENUM bit) const { return cdb_atom_bit_is_legal(get_atom_type(), bit); }

void CDB_ATOM_NODE::set_location(CDB_DEV_ELEMENT element, unsigned index) {
  m_location_element = static_cast<int16_t>(element);
  m_location_index = index;
}

// An atom that was not placed reads as -1 in both coordinates.
int CDB_ATOM_NODE::get_placer_x() const { return (m_state & kStateHasPlacerXy) ? m_netlist->m_ids->placer_xy[m_id][0] : -1; }
int CDB_ATOM_NODE::get_placer_y() const { return (m_state & kStateHasPlacerXy) ? m_netlist->m_ids->placer_xy[m_id][1] : -1; }
void CDB_ATOM_NODE::set_placer_xy(int x, int y) {
  platform::CDB_ATOM_ID_SPACE& ids = *m_netlist->m_ids;
  // The table is keyed by id: only a registered atom has one that is its own.
  KORVAN_ASSERT_MODULE(m_netlist->get_atom_by_id(m_id) == this, "CDB");
  if (m_id >= ids.placer_xy.size()) {
    // Sizes the table for the ids given out so far, so that placing a whole design does not resize
    // it once per atom.
    ids.placer_xy.resize(std::max<size_t>(m_netlist->get_max_atom_id(), m_id + 1), {-1, -1});
  }
  ids.placer_xy[m_id] = {x, y};
  m_state |= kStateHasPlacerXy;
}

void CDB_ATOM_NODE::set_virtual(bool on) {
  // Repeating the present value changes nothing and so does not cause the lookup tables to be
  // rebuilt.
  if (on == is_virtual()) return;
  m_state = on ? (m_state | kStateVirtual) : (m_state & ~kStateVirtual);
  m_netlist->names_changed();
}

void CDB_ATOM_NODE::set_power_up_level(int level) {
  KORVAN_ASSERT_MODULE(level >= 0 && level <= 7, "CDB");
  // The level lives in bits 1 to 3 of the state: level 5 is stored as 10, and the mask 0x0E clears
  // the old value without touching the neighbouring bits.
  m_state = static_cast<uint8_t>((m_state & ~0x0Eu) | (level << 1));
}

bool CDB_ATOM_NODE::is_modifiable() const { return m_netlist->is_modifiable(); }

// Returns the atom's extension, making an empty one on first use. Writers go through here; readers
// use extension(), which may be null.
platform::CDB_ATOM_EXTENSION& CDB_ATOM_NODE::ensure_extension() {
  if (m_state & kStateHasExtension) return *find_extension();
  platform::CDB_ATOM_ID_SPACE& ids = *m_netlist->m_ids;
  // The table is keyed by id: only a registered atom has one that is its own.
  KORVAN_ASSERT_MODULE(m_netlist->get_atom_by_id(m_id) == this, "CDB");
  // References to elements of an unordered_map survive insertions, so the result stays good while
  // other atoms get extensions, until this atom's own entry is erased.
  platform::CDB_ATOM_EXTENSION& ext = ids.extensions[m_id];
  ext = platform::CDB_ATOM_EXTENSION();  // nothing of an atom that held the id before
  m_state |= kStateHasExtension;
  return ext;
}

const CDB_ATOM_PLL_PARAMETERS* CDB_ATOM_NODE::get_pll_parameters() const {
  const platform::CDB_ATOM_EXTENSION* ext = extension();
  return ext ? ext->pll.get() : nullptr;
}

CDB_ATOM_PLL_PARAMETERS& CDB_ATOM_NODE::ensure_pll_parameters() {
  platform::CDB_ATOM_EXTENSION& ext = ensure_extension();
  if (!ext.pll) ext.pll = std::make_unique<CDB_ATOM_PLL_PARAMETERS>();
  return *ext.pll;
}

std::string_view CDB_ATOM_NODE::get_location_constraint() const {
  const platform::CDB_ATOM_EXTENSION* ext = extension();
  // The view points into the extension's string, so it goes stale when the constraint is set again
  // or the atom is removed.
  return ext ? std::string_view(ext->location_constraint) : std::string_view();
}

void CDB_ATOM_NODE::set_location_constraint(std::string_view text) {
  // Clearing a constraint on an atom without an extension is done already; going on would make an
  // extension just to hold an empty text.
  if (text.empty() && extension() == nullptr) return;
  ensure_extension().location_constraint.assign(text);
}

void CDB_ATOM_NODE::set_setter_mirror(uint16_t value) {
  // Atoms that do not keep the mirror drop the value without an error and without gaining an
  // extension.
  if (!keeps_setter_mirror()) return;
  ensure_extension().setter_mirror = value;
}

uint16_t CDB_ATOM_NODE::get_setter_mirror() const {
  const platform::CDB_ATOM_EXTENSION* ext = extension();
  return ext ? ext->setter_mirror : 0;
}

platform::CDB_ATOM_EXTENSION* CDB_ATOM_NODE::find_extension() const {
  auto& extensions = m_netlist->m_ids->extensions;
  const auto it = extensions.find(m_id);
  // The state bit and the table entry have to go together; a caller that gets here has seen the
  // bit, so a missing entry is a broken invariant.
  KORVAN_ASSERT_MODULE(it != extensions.end(), "CDB");
  return &it->second;
}

CDB_ATOM_BOUNDARY_PORT* CDB_ATOM_BLACKBOX::get_input_boundary(unsigned iterm_slot) const {
  // The lists are empty until the box gets a child netlist, and they hold null for empty slots and
  // for ports since removed, so callers have to expect null.
  return iterm_slot < m_input_boundaries.size() ? m_input_boundaries[iterm_slot] : nullptr;
}

CDB_ATOM_BOUNDARY_PORT* CDB_ATOM_BLACKBOX::get_output_boundary(unsigned oterm_slot) const {
  return oterm_slot < m_output_boundaries.size() ? m_output_boundaries[oterm_slot] : nullptr;
}

// ---- netlists ------------------------------------------------------------------------------------

CDB_ATOM_NETLIST::CDB_ATOM_NETLIST(const std::string& name)
    : m_name(name),
      m_ids(std::make_shared<platform::CDB_ATOM_ID_SPACE>()),
      m_lookup(std::make_unique<platform::CDB_ATOM_LOOKUP>()) {}

// Shares the parent's id space, so ids, names and the arena span the whole tree. The lookup tables
// are its own, as they cover the walk from this netlist down.
CDB_ATOM_NETLIST::CDB_ATOM_NETLIST(const std::string& name, CDB_ATOM_NETLIST* parent, CDB_ATOM_BLACKBOX* box)
    : m_name(name),
      m_parent(parent),
      m_parent_box(box),
      m_ids(parent->m_ids),
      m_lookup(std::make_unique<platform::CDB_ATOM_LOOKUP>()) {}

CDB_ATOM_NETLIST::~CDB_ATOM_NETLIST() {
  // Children first: their boundary ports refer to this netlist's blackboxes.
  m_children.clear();
  for (CDB_ATOM_NODE* atom : m_nodes) {
    // The entry is cleared before the atom is destroyed, so that its id no longer leads to it.
    m_ids->by_id[atom->get_id()] = 0;
    free_atom(atom);
  }
}

void CDB_ATOM_NETLIST::touch() { ++m_ids->cookie; }
// Not the cookie: connections, which a stage changes between lookups all the time, leave the
// lookups' tables as they are.
void CDB_ATOM_NETLIST::names_changed() { ++m_ids->name_epoch; }

void CDB_ATOM_NETLIST::set_flatten_marker(unsigned marker) {
  // Compared before the marker changes. Just the step between zero and nonzero decides whether a
  // FLATTEN walk enters the netlist, so going from 1 to 2 keeps the tables.
  if ((marker != 0) != is_flattenable()) names_changed();
  m_flatten_marker = marker;
}

// The tables are filled in the order of the entries' hashes: a hash picks its slot by scaling
// (cdb_name_store.h), so the slots are then written from the first to the last, not at random (a
// random slot per atom had been a cache and address-translation miss per atom at 10^6 atoms). Of
// entries with one hash, those earlier in the walk go first, so the first holder of a name keeps it.
const platform::CDB_ATOM_LOOKUP& CDB_ATOM_NETLIST::lookup_tables() const {
  platform::CDB_ATOM_LOOKUP& lookup = *m_lookup;
  const uint64_t epoch = m_ids->name_epoch;
  // The acquire here pairs with the release store at the end: a reader that sees the current epoch
  // also sees the finished tables and needs no lock.
  if (lookup.built_at.load(std::memory_order_acquire) == epoch) return lookup;
  std::lock_guard<std::mutex> lock(lookup.building);
  // Another thread may have built the tables while this one waited for the lock.
  if (lookup.built_at.load(std::memory_order_relaxed) == epoch) return lookup;
  const bool by_instance_name = m_ids->name_space != nullptr;
  lookup.prefixes.clear();
  // (hash << 32) | position in the walk, and the named atoms' ids by position.
  std::vector<uint64_t> paths, instance_names;
  std::vector<uint32_t> walked;
  std::string path;
  const CDB_ATOM_NETLIST* prefix_of = nullptr;
  const std::string* prefix = nullptr;
  for (const CDB_ATOM_NODE* atom : nodes(CDB_TRAVERSE::FLATTEN)) {
    const CDB_NAME_PIECES name = atom->get_name_pieces();
    // An atom without a name is left out of both tables, so no lookup by name finds it.
    if (name.empty()) continue;
    const CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
    path.clear();
    if (netlist->get_parent_box() != nullptr) {
      // The walk tends to stay in one netlist for a while, so the prefix is looked up again just
      // when the netlist changes.
      if (netlist != prefix_of) {
        auto [it, added] = lookup.prefixes.try_emplace(netlist);
        // The names of the blackboxes above, outermost first; a box without a name adds nothing.
        for (const CDB_ATOM_NETLIST* n = netlist; added && n->get_parent_box() != nullptr; n = n->get_parent()) {
          std::string level;
          n->get_parent_box()->append_name_to(level);
          // The loop goes from the inside out and puts each level in front: "u2" first, then
          // "u1|", giving "u1|u2". It runs once per netlist, when its entry is new.
          it->second.insert(0, it->second.empty() ? level : level + '|');
        }
        prefix_of = netlist;
        prefix = &it->second;
      }
      path.append(*prefix).push_back('|');
    }
    name.append_to(path);
    const uint64_t position = walked.size();
    const uint32_t id = atom->get_id();
    walked.push_back(id);
    // With the hash in the upper half, sorting the plain numbers orders by hash, and entries of
    // equal hash by position in the walk.
    paths.push_back((uint64_t{platform::CDB_NAME_INDEX::hash(path)} << 32) | position);
    const uint32_t name_id = by_instance_name && m_ids->instance_names.size() > id ? m_ids->instance_names[id] : 0;
    if (name_id != 0) instance_names.push_back((uint64_t{platform::CDB_NAME_INDEX::hash(name_id)} << 32) | position);
  }
  std::sort(paths.begin(), paths.end());
  lookup.by_path.reset(paths.size());
  for (const uint64_t entry : paths) {
    // The cast keeps the low 32 bits, the position, which leads back to the atom's id.
    const CDB_ATOM_NODE* atom = get_atom_by_id(walked[static_cast<uint32_t>(entry)]);
    bool composed = false;
    // Different paths can share a hash, so entries that collide are told apart by their text. The
    // path is composed again just for such an atom, and once at most however many comparisons
    // follow.
    lookup.by_path.add_first(static_cast<uint32_t>(entry >> 32), atom->get_id(), [&](uint32_t other) {
      if (!composed) {
        path.clear();
        if (const auto it = lookup.prefixes.find(atom->get_parent_netlist()); it != lookup.prefixes.end()) {
          path.append(it->second).push_back('|');
        }
        atom->append_name_to(path);
        composed = true;
      }
      return lookup.has_path(m_ids->names, get_atom_by_id(other), path);
    });
  }
  std::sort(instance_names.begin(), instance_names.end());
  if (by_instance_name) {
    lookup.by_instance_name.reset(instance_names.size());
  } else {
    // Without a name space the table serves no lookup, so its memory is given back rather than
    // kept empty.
    lookup.by_instance_name.release();
  }
  for (const uint64_t entry : instance_names) {
    const uint32_t id = walked[static_cast<uint32_t>(entry)];
    const uint32_t name_id = m_ids->instance_names[id];
    lookup.by_instance_name.add_first(static_cast<uint32_t>(entry >> 32), id, [&](uint32_t other) {
      return m_ids->instance_names[other] == name_id;
    });
  }
  // Stored last, after both tables are complete, since it is what lets other threads read them
  // without the lock.
  lookup.built_at.store(epoch, std::memory_order_release);
  return lookup;
}

// Expects the path from the root, also when asked of a child netlist, because the prefixes name
// the boxes all the way up. Of several atoms with one path, the first in the walk is found.
CDB_ATOM_NODE* CDB_ATOM_NETLIST::find_atom_by_path(std::string_view path) const {
  const platform::CDB_ATOM_LOOKUP& lookup = lookup_tables();
  const uint32_t id = lookup.by_path.find(platform::CDB_NAME_INDEX::hash(path), [&](uint32_t other) {
    return lookup.has_path(m_ids->names, get_atom_by_id(other), path);
  });
  return id == platform::CDB_NAME_INDEX::k_none ? nullptr : get_atom_by_id(id);
}

CDB_ATOM_NODE* CDB_ATOM_NETLIST::find_atom_by_instance_name_id(unsigned name_id) const {
  // Id 0 marks an atom without a name, so it cannot serve as a key; without a name space there is
  // no table to search.
  if (name_id == 0 || m_ids->name_space == nullptr) return nullptr;
  const platform::CDB_ATOM_LOOKUP& lookup = lookup_tables();
  const uint32_t id = lookup.by_instance_name.find(platform::CDB_NAME_INDEX::hash(name_id), [&](uint32_t other) {
    return m_ids->instance_names[other] == name_id;
  });
  return id == platform::CDB_NAME_INDEX::k_none ? nullptr : get_atom_by_id(id);
}

size_t CDB_ATOM_NETLIST::lookup_bytes() const {
  platform::CDB_ATOM_LOOKUP& lookup = *m_lookup;
  // Another thread may be building the tables, so their sizes are read under the lock. This
  // measures what is there and does not build anything.
  std::lock_guard<std::mutex> lock(lookup.building);
  size_t bytes = lookup.by_path.bytes() + lookup.by_instance_name.bytes();
  for (const auto& [netlist, prefix] : lookup.prefixes) bytes += sizeof(netlist) + sizeof(prefix) + prefix.capacity();
  return bytes;
}
// As many changes as connecting one at a time would have counted.
void CDB_ATOM_NETLIST::count_connections(uint64_t connections) { m_ids->cookie += connections; }

// Sets the name space for the whole tree, which is why it is accepted on the root netlist alone,
// and names the atoms that exist; later ones are named as they are listed.
void CDB_ATOM_NETLIST::set_namespace(HDB_NAMESPACE* ns) {
  KORVAN_ASSERT_MODULE(m_parent == nullptr, "CDB");
  m_namespace = ns;
  // The netlist remembers the name space in either case, but the id space names atoms in it only
  // when the operations to do so are installed.
  m_ids->name_space = platform::cdb_instance_name_ops() != nullptr ? ns : nullptr;
  // Ids and holder counts belong to the former name space. Both go together, as releasing an old
  // id against fresh counts would count below zero.
  m_ids->instance_names.clear();
  m_ids->holders.clear();
  names_changed();
  if (m_ids->name_space == nullptr) return;
  m_ids->instance_names.reserve(m_ids->by_id.size());
  const platform::CDB_INSTANCE_NAME_OPS* ops = platform::cdb_instance_name_ops();
  ops->begin_batch(ns);
  name_atoms(*this);
  ops->end_batch(ns);
}

// Blackboxes before their child netlists: a child's atoms are named below their blackbox's name.
void CDB_ATOM_NETLIST::name_atoms(CDB_ATOM_NETLIST& netlist) {
  for (CDB_ATOM_NODE* atom : netlist.m_nodes) {
    name_atom(atom);
    if (CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox(); box != nullptr && box->m_child != nullptr) {
      name_atoms(*box->m_child);
    }
  }
}

void CDB_ATOM_NETLIST::name_atom(CDB_ATOM_NODE* atom) {
  platform::CDB_ATOM_ID_SPACE& ids = *m_ids;
  const CDB_ATOM_BLACKBOX* box = atom->get_parent_netlist()->get_parent_box();
  // The name of an atom in a child netlist hangs below its blackbox's name; 0 stands for the top
  // of the tree.
  const unsigned parent = box != nullptr ? box->get_instance_name_id() : 0;
  unsigned id = 0;
  // When the blackbox has no name id, the atom gets none either: with parent 0 it would be named
  // at the top, as if it lay in the root netlist.
  if (box == nullptr || parent != 0) {
    // The buffer is shared to avoid an allocation per atom, which makes this a write to the id
    // space even if the name comes out the same.
    ids.name_scratch.clear();
    atom->append_name_to(ids.name_scratch);
    id = platform::cdb_instance_name_ops()->name_path(ids.name_space, parent, ids.name_scratch);
  }
  ids.set_instance_name(atom, id);
}
uint64_t CDB_ATOM_NETLIST::get_cookie() const { return m_ids->cookie; }

uint64_t CDB_ATOM_NETLIST::arena_bytes() const { return m_ids->arena.used_bytes(); }
uint64_t CDB_ATOM_NETLIST::name_bytes() const { return m_ids->names.bytes(); }
// Tells a bulk reader which memory the next atoms will be written to, so that it can touch the
// pages ahead. The ranges describe the present state and go stale as soon as one of the tables or
// the arena grows.
std::array<std::pair<void*, size_t>, CDB_ATOM_NETLIST::k_growth_rooms> CDB_ATOM_NETLIST::growth_rooms() {
  auto tail = [](auto& table) -> std::pair<void*, size_t> {
    using T = std::remove_reference_t<decltype(table[0])>;
    // The reserved but unused end of a table: capacity 100 and size 60 with 4-byte entries give
    // 160 bytes from entry 60 on.
    return {table.data() + table.size(), (table.capacity() - table.size()) * sizeof(T)};
  };
  platform::CDB_ATOM_ID_SPACE& ids = *m_ids;
  // Asking for the next room can take a chunk from the window, which is why this is not a const
  // method.
  return {ids.arena.room(), ids.arena.next_room(platform::k_huge_page_bytes), tail(ids.by_id), ids.names.room(),
          tail(m_nodes)};
}

uint32_t CDB_ATOM_NETLIST::intern_name(std::string_view name) {
  // The index about to be given out has to stay below kNoName, which marks a term or atom without
  // a name.
  KORVAN_ASSERT_MODULE(m_ids->names.size() < CDB_ATOM_OTERM::kNoName, "CDB");
  return m_ids->names.add(name);
}

CDB_NAME_PIECES CDB_ATOM_NETLIST::name_pieces_at(uint32_t index) const { return m_ids->names.pieces(index); }

CDB_NAME_PIECES CDB_ATOM_NETLIST::name_last_part_at(uint32_t index) const { return m_ids->names.last_part(index); }

CDB_NAME_TEXT CDB_ATOM_NETLIST::name_at(uint32_t index) const { return CDB_NAME_TEXT(name_pieces_at(index)); }

void* CDB_ATOM_NETLIST::arena_allocate(size_t bytes) { return m_ids->arena.allocate(bytes); }

// Lays an atom out as one block: input terms, then the object, then output terms. Terms find their
// atom by distance instead of a pointer, so this layout and the numbers stored in the terms have
// to change together.
template <typename T>
T* CDB_ATOM_NETLIST::allocate_atom(CDB_ATOM_TYPE type, std::string_view name,
                                   const std::vector<CDB_IPORT_SLOT>& iterms,
                                   const std::vector<CDB_OPORT_SLOT>& oterms, bool listed) {
  // Slots and term counts are kept as 16-bit numbers.
  KORVAN_ASSERT_MODULE(iterms.size() < 0xFFFF && oterms.size() < 0xFFFF, "CDB");
  constexpr size_t object = (sizeof(T) + 7) & ~size_t{7};
  static_assert(object / 8 <= 0xFF && alignof(T) <= 8, "an output term finds its atom by the object's size");
  // The block starts where the input terms end 8-aligned, at the atom object.
  const size_t iterm_bytes = iterms.size() * sizeof(CDB_ATOM_ITERM);
  // Padding in front of the input terms: 20 bytes of them need 4 so that they end at 24, where the
  // object starts aligned. The outer remainder turns 8 into 0 when they already end on a multiple
  // of 8.
  const size_t lead = (8 - iterm_bytes % 8) % 8;
  const size_t bytes = lead + iterm_bytes + object + oterms.size() * sizeof(CDB_ATOM_OTERM);
  char* block = static_cast<char*>(m_ids->arena.allocate(bytes)) + lead;
  auto* first_iterm = reinterpret_cast<CDB_ATOM_ITERM*>(block);
  T* atom = new (block + iterm_bytes)
      T(this, type, static_cast<unsigned>(iterms.size()), static_cast<unsigned>(oterms.size()));
  for (size_t slot = 0; slot < iterms.size(); ++slot) {
    auto* term = new (first_iterm + slot) CDB_ATOM_ITERM();
    term->m_port = static_cast<uint16_t>(iterms[slot].port);
    term->m_index = iterms[slot].index;
    // Counts the steps forward to the atom object: three input terms hold 3, 2 and 1.
    term->m_distance = static_cast<uint16_t>(iterms.size() - slot);
  }
  auto* first_oterm = reinterpret_cast<CDB_ATOM_OTERM*>(reinterpret_cast<char*>(atom) + object);
  for (size_t slot = 0; slot < oterms.size(); ++slot) {
    auto* term = new (first_oterm + slot) CDB_ATOM_OTERM();
    term->m_slot = static_cast<uint16_t>(slot);
    // With its slot and the object's size in units of 8 bytes, an output term can step back over
    // the terms before it and the object. The assertion above keeps the number within a byte.
    term->m_object_units = static_cast<uint8_t>(object / 8);
    term->m_port = static_cast<uint16_t>(oterms[slot].port);
    term->m_literal = oterms[slot].index;
  }
  atom->set_name(name);
  // The primitive of the atom type where the catalogue ties one, else the last generic primitive.
  const CDB_ATOM_DEFINITION* def = CDB_ATOM_DEFINITIONS::get_instance()->get_definition(type);
  atom->set_wysiwyg_type(def != nullptr && def->has_wysiwyg_type() ? def->get_wysiwyg_type()
                                                                   : static_cast<CVE_DODIWYG_TYPE>(kGenericPrimitive));
  if (listed) {
    register_atom(atom);
  } else {
    // An unlisted atom gets its id like a listed one, because adding terms needs an extension and
    // that needs an id. It stays out of the node list, and without an instance name, until
    // add_node().
    atom->m_id = static_cast<uint32_t>(m_ids->by_id.size());
    m_ids->add_atom(atom);
    m_ids->unlisted.insert(atom);
    touch();
  }
  return atom;
}

// Names: three for every two atoms (a synthesized design names 1.3 atoms and output terms an atom).
void CDB_ATOM_NETLIST::reserve_atoms(size_t atoms) {
  // Meant for one call ahead of a bulk load. reserve() may allocate exactly what is asked for, so
  // calling this for a few atoms at a time can copy the tables each time.
  m_ids->by_id.reserve(m_ids->by_id.size() + atoms);
  m_ids->names.reserve_more(atoms * 3 / 2);
  m_nodes.reserve(m_nodes.size() + atoms);
}

void CDB_ATOM_NETLIST::register_atom(CDB_ATOM_NODE* atom) {
  atom->m_id = static_cast<uint32_t>(m_ids->by_id.size());
  m_ids->add_atom(atom);
  register_listed(atom);
}

// The part of registration shared by new atoms and those add_node() takes in, whose id exists
// already. The atom's id and netlist have to be set, since naming it reads both.
void CDB_ATOM_NETLIST::register_listed(CDB_ATOM_NODE* atom) {
  m_nodes.push_back(atom);
  if (atom->is_box()) m_blackboxes.push_back(atom);
  if (m_ids->name_space != nullptr) name_atom(atom);
  touch();
  names_changed();
}

CDB_ATOM_NODE* CDB_ATOM_NETLIST::create_unlisted_atom(CDB_ATOM_TYPE type) {
  // Blackboxes and boundary ports are refused: the first are tied to a child netlist, the second
  // to a slot of a box, and neither can be made up later from an empty atom.
  KORVAN_ASSERT_MODULE(cdb_atom_type_is_valid(type) && !cdb_atom_type_has_kind(type, CDB_KIND_BOX) &&
                           !cdb_atom_type_has_kind(type, CDB_KIND_BOUNDARY_PORT),
                       "CDB");
  if (cdb_atom_type_has_kind(type, CDB_KIND_DYNAMIC))
    return allocate_atom<CDB_ATOM_DYNAMIC>(type, "", {}, {}, false);
  return allocate_atom<CDB_ATOM_PLAIN>(type, "", {}, {}, false);
}

void CDB_ATOM_NETLIST::add_node(CDB_ATOM_NODE* atom) {
  // Accepts just atoms still recorded as unlisted, so an atom cannot enter the node lists twice.
  KORVAN_ASSERT_MODULE(atom != nullptr && m_ids->unlisted.erase(atom) == 1, "CDB");
  // The atom may have been made through another netlist of the same id space. Its netlist is set
  // before it is listed because its instance name depends on the box above.
  atom->m_netlist = this;
  register_listed(atom);
}

unsigned CDB_ATOM_NETLIST::count_instance_name_holders(unsigned id) const {
  return id != 0 && id < m_ids->holders.size() ? m_ids->holders[id] : 0u;
}

bool CDB_ATOM_NETLIST::is_listed(const CDB_ATOM_NODE* atom) const {
  return m_ids->unlisted.count(atom) == 0;
}

// Picks the object class by the kind of the type, since blackboxes and dynamic atoms have their
// own classes and the rest are plain atoms.
CDB_ATOM_NODE* CDB_ATOM_NETLIST::create_atom(CDB_ATOM_TYPE type, std::string_view name,
                                             const std::vector<CDB_IPORT_SLOT>& iterms,
                                             const std::vector<CDB_OPORT_SLOT>& oterms) {
  KORVAN_ASSERT_MODULE(cdb_atom_type_is_valid(type), "CDB");
  if (cdb_atom_type_has_kind(type, CDB_KIND_BOX)) return create_blackbox(name, iterms, oterms);
  if (cdb_atom_type_has_kind(type, CDB_KIND_DYNAMIC)) return create_dynamic(type, name, iterms, oterms);
  // Boundary ports come into being with their box and slot, through create_child_netlist() and
  // add_input_boundary(), and would be unusable without them.
  KORVAN_ASSERT_MODULE(!cdb_atom_type_has_kind(type, CDB_KIND_BOUNDARY_PORT), "CDB");
  return allocate_atom<CDB_ATOM_PLAIN>(type, name, iterms, oterms);
}

CDB_ATOM_BLACKBOX* CDB_ATOM_NETLIST::create_blackbox(std::string_view name, const std::vector<CDB_IPORT_SLOT>& iterms,
                                                     const std::vector<CDB_OPORT_SLOT>& oterms) {
  return allocate_atom<CDB_ATOM_BLACKBOX>(CDB_ATOM_BLACKBOX_ENUM, name, iterms, oterms);
}

CDB_ATOM_DYNAMIC* CDB_ATOM_NETLIST::create_dynamic(CDB_ATOM_TYPE type, std::string_view name,
                                                   const std::vector<CDB_IPORT_SLOT>& iterms,
                                                   const std::vector<CDB_OPORT_SLOT>& oterms) {
  KORVAN_ASSERT_MODULE(cdb_atom_type_has_kind(type, CDB_KIND_DYNAMIC), "CDB");
  return allocate_atom<CDB_ATOM_DYNAMIC>(type, name, iterms, oterms);
}

// Gives a blackbox its child netlist and fills it with one boundary port per used slot of the box.
// The box has to belong to this netlist and have no child yet.
CDB_ATOM_NETLIST* CDB_ATOM_NETLIST::create_child_netlist(CDB_ATOM_BLACKBOX* box, const std::string& name,
                                                         bool flattenable) {
  KORVAN_ASSERT_MODULE(box != nullptr && box->get_parent_netlist() == this && box->m_child == nullptr, "CDB");
  m_children.push_back(std::unique_ptr<CDB_ATOM_NETLIST>(new CDB_ATOM_NETLIST(name, this, box)));
  CDB_ATOM_NETLIST* child = m_children.back().get();
  child->m_flatten_marker = flattenable ? 1 : 0;
  box->m_child = child;
  names_changed();
  // The lists are sized and cleared first, so that a slot without a port reads as null.
  box->m_input_boundaries.assign(box->iterm_slot_count(), nullptr);
  box->m_output_boundaries.assign(box->oterm_slot_count(), nullptr);
  // Inputs are made before outputs, which gives the child's atoms the order add_input_boundary()
  // later maintains.
  for (unsigned slot = 0; slot < box->iterm_slot_count(); ++slot) add_input_boundary(box, slot);
  for (unsigned slot = 0; slot < box->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* outer = box->oterm_slot(slot);
    if (outer->is_empty_slot()) continue;
    // An output of the box is driven from inside, so its port has one input term and no output.
    // For a box "u1", slot 0 gives the port "u1|out0".
    auto* port = child->allocate_atom<CDB_ATOM_BOUNDARY_PORT>(
        CDB_ATOM_BOUNDARY_PORT_ENUM, box->get_name() + "|out" + std::to_string(slot),
        {{static_cast<DB_INPUT_PORT_TYPE>(outer->get_port_type()), outer->get_literal_index()}}, {});
    port->m_box = box;
    port->m_box_slot = slot;
    port->m_direction = CDB_BOUNDARY_OUTPUT;
    box->m_output_boundaries[slot] = port;
  }
  return child;
}

// An input of the box drives logic inside the child, so its port has one output term and no input.
// This also serves inputs added after the child was made.
void CDB_ATOM_NETLIST::add_input_boundary(CDB_ATOM_BLACKBOX* box, unsigned slot) {
  const CDB_ATOM_ITERM* outer = box->iterm_slot(slot);
  if (outer->is_empty_slot()) return;
  auto* port = box->m_child->allocate_atom<CDB_ATOM_BOUNDARY_PORT>(
      CDB_ATOM_BOUNDARY_PORT_ENUM, box->get_name() + "|in" + std::to_string(slot), {},
      {{static_cast<DB_OUTPUT_PORT_TYPE>(outer->get_port_type()), outer->get_index()}});
  port->m_box = box;
  port->m_box_slot = slot;
  port->m_direction = CDB_BOUNDARY_INPUT;
  // A slot added after the child was made lies past the end of the list.
  if (box->m_input_boundaries.size() <= slot) box->m_input_boundaries.resize(slot + 1, nullptr);
  box->m_input_boundaries[slot] = port;
  // Input ports lead the child's atoms in slot order: a port made after the others moves up to the
  // last of them (a no-op while the child is being made).
  node_list& nodes = box->m_child->m_nodes;
  // The new port was just appended to the child's list, so it is the last element.
  const auto last = nodes.end() - 1;
  const auto first_other = std::find_if(nodes.begin(), last, [](const CDB_ATOM_NODE* atom) {
    const CDB_ATOM_BOUNDARY_PORT* other = atom->cast_to_boundary_port();
    return other == nullptr || other->get_direction() != CDB_BOUNDARY_INPUT;
  });
  // With atoms in0, in1, out0, ff and the new in2, this gives in0, in1, in2, out0, ff. The other
  // atoms keep their order.
  std::rotate(first_other, last, nodes.end());
  // The order of the walk decides which of two atoms with one name is found, so moving an atom
  // counts as a change of names.
  names_changed();
}

void CDB_ATOM_NETLIST::connect(CDB_ATOM_OTERM* source, CDB_ATOM_ITERM* sink) {
  KORVAN_ASSERT_MODULE(source != nullptr && sink != nullptr && !source->is_empty_slot() && !sink->is_empty_slot(),
                       "CDB");
  // Connecting a sink to the source it has already leaves its place in the fan-out list and the
  // cookie as they are.
  if (sink->m_source == platform::cdb_term_ref(sink, source)) return;
  disconnect(sink);
  // A term is either driven or tied to a constant, so a new driver ends the tie.
  sink->m_flags &= ~(CDB_ATOM_ITERM::kConstant | CDB_ATOM_ITERM::kVcc);
  // Free and untied now, the sink is appended as a bulk connect appends it.
  const bool appended = connect_new_sink(source, sink);
  KORVAN_ASSERT_MODULE(appended, "CDB");
  touch();
}

void CDB_ATOM_NETLIST::disconnect(CDB_ATOM_ITERM* sink) {
  KORVAN_ASSERT_MODULE(sink != nullptr, "CDB");
  CDB_ATOM_OTERM* source = sink->source();
  // A sink without a source is left alone and the cookie does not change, so callers may
  // disconnect without asking first.
  if (source == nullptr) return;
  // Takes the sink out of the source's doubly linked list. A missing neighbour means the sink was
  // at that end, so the source's own first or last reference is moved instead.
  if (CDB_ATOM_ITERM* prev = sink->prev()) {
    prev->m_next = sink->m_next;
  } else {
    source->m_first = sink->m_next;
  }
  if (CDB_ATOM_ITERM* next = sink->next()) {
    next->m_prev = sink->m_prev;
  } else {
    source->m_last = sink->m_prev;
  }
  --source->m_fanout_count;
  sink->m_source = 0;
  sink->m_prev = sink->m_next = 0;
  touch();
}

void CDB_ATOM_NETLIST::tie_constant(CDB_ATOM_ITERM* sink, bool vcc) {
  // Comes first so that a tied term does not remain in some source's fan-out list.
  disconnect(sink);
  sink->m_flags |= CDB_ATOM_ITERM::kConstant;
  sink->set_flag(CDB_ATOM_ITERM::kVcc, vcc);
  touch();
}

// Leaves the term open; a source it had before it was tied does not come back.
void CDB_ATOM_NETLIST::clear_constant(CDB_ATOM_ITERM* sink) {
  sink->m_flags &= ~(CDB_ATOM_ITERM::kConstant | CDB_ATOM_ITERM::kVcc);
  touch();
}

void CDB_ATOM_NETLIST::adopt_fanouts(CDB_ATOM_OTERM* to, CDB_ATOM_OTERM* from) {
  KORVAN_ASSERT_MODULE(to != nullptr && from != nullptr, "CDB");
  // Needed for the loop to end: connecting a sink to its own source does nothing, so the list
  // would not get shorter. Otherwise each connect takes the first sink away from `from`, and the
  // sinks keep their order.
  if (to == from) return;
  while (CDB_ATOM_ITERM* sink = from->first()) connect(to, sink);
}

// Detaches the atom on both sides: its inputs leave their sources' lists, and the sinks of its
// outputs are left without a source. Other atoms then hold no link to it and it can be destroyed.
void CDB_ATOM_NETLIST::unlink_terms(CDB_ATOM_NODE* atom) {
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) disconnect(atom->iterm_slot(slot));
  for (unsigned slot = 0, n = atom->oterm_slot_count(); slot < n; ++slot) {
    CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
    while (CDB_ATOM_ITERM* sink = term->first()) disconnect(sink);
  }
}

void CDB_ATOM_NETLIST::free_atom(CDB_ATOM_NODE* atom) {
  // Gives back the atom's share in the holder count while its id can still be read, so that
  // uniqueness stays right for atoms with the same name.
  if (atom->get_instance_name_id() != 0) m_ids->set_instance_name(atom, 0);
  // The arena keeps the memory until the id space goes; the object's own members are released now.
  atom->~CDB_ATOM_NODE();
}

// Removes atoms of this netlist together with the child netlists of doomed blackboxes. It first
// undoes the links, then shortens the lists in one pass each, and destroys the atoms last, since
// the earlier steps still read them. An atom should be given once, as the last loop runs per
// entry.
void CDB_ATOM_NETLIST::remove_nodes(const std::vector<CDB_ATOM_NODE*>& doomed) {
  if (doomed.empty()) return;
  std::unordered_set<const CDB_ATOM_NODE*> gone(doomed.begin(), doomed.end());
  // The child netlists of doomed blackboxes go in one pass after the loop: erasing each from the list
  // as its blackbox comes would walk the list once per blackbox.
  std::unordered_set<const CDB_ATOM_NETLIST*> gone_children;
  for (CDB_ATOM_NODE* atom : doomed) {
    KORVAN_ASSERT_MODULE(atom->get_parent_netlist() == this, "CDB");
    unlink_terms(atom);
    if (CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox(); box && box->m_child) {
      // Unlink the child's atoms from everything outside before it goes.
      for (CDB_ATOM_NODE* inner : box->m_child->m_nodes) box->m_child->unlink_terms(inner);
      gone_children.insert(box->m_child);
      // The box forgets its child before the child is destroyed, so it does not hold a pointer to
      // a dead netlist in between.
      box->m_child = nullptr;
    }
    if (CDB_ATOM_BOUNDARY_PORT* port = atom->cast_to_boundary_port(); port && port->m_box) {
      auto& list = port->m_direction == CDB_BOUNDARY_INPUT ? port->m_box->m_input_boundaries
                                                           : port->m_box->m_output_boundaries;
      // The box outlives the port, so its entry is cleared, provided the slot still refers to this
      // very port.
      if (port->m_box_slot < list.size() && list[port->m_box_slot] == port) list[port->m_box_slot] = nullptr;
    }
  }
  if (!gone_children.empty()) {
    // Erasing the owning pointers destroys the child netlists with their atoms. This happens while
    // the doomed blackboxes still exist, because the boundary ports in the children refer to them.
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                                    [&](const std::unique_ptr<CDB_ATOM_NETLIST>& child) {
                                      return gone_children.count(child.get()) != 0;
                                    }),
                     m_children.end());
  }
  auto doomed_pred = [&](const CDB_ATOM_NODE* atom) { return gone.count(atom) != 0; };
  m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(), doomed_pred), m_nodes.end());
  m_blackboxes.erase(std::remove_if(m_blackboxes.begin(), m_blackboxes.end(), doomed_pred), m_blackboxes.end());
  for (CDB_ATOM_NODE* atom : doomed) {
    // The id stays empty: new ids come from the size of the table, so a removed atom's id is not
    // handed out again here.
    m_ids->by_id[atom->get_id()] = 0;
    m_ids->unlisted.erase(atom);
    free_atom(atom);
  }
  touch();
  names_changed();
}

// Takes atoms out of the node list without destroying them: they keep their id, memory and
// connections, and add_node() can list them again. Blackboxes are refused.
void CDB_ATOM_NETLIST::unlist_nodes(const std::vector<CDB_ATOM_NODE*>& chosen) {
  if (chosen.empty()) return;
  std::unordered_set<const CDB_ATOM_NODE*> out(chosen.begin(), chosen.end());
  for (CDB_ATOM_NODE* atom : chosen) {
    KORVAN_ASSERT_MODULE(atom->get_parent_netlist() == this && !atom->is_box(), "CDB");
    m_ids->unlisted.insert(atom);
  }
  m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(),
                               [&](const CDB_ATOM_NODE* atom) { return out.count(atom) != 0; }),
                m_nodes.end());
  touch();
  names_changed();
}

// Works from whichever netlist it is called on, as the atom's own netlist does the removal, and it
// clears the caller's pointer. Each call goes through the whole node list, so many atoms are
// better passed to remove_nodes() together.
void CDB_ATOM_NETLIST::destroy_node(CDB_ATOM_NODE*& atom) {
  if (atom == nullptr) return;
  KORVAN_ASSERT_MODULE(atom->get_parent_netlist() != nullptr, "CDB");
  atom->get_parent_netlist()->remove_nodes({atom});
  atom = nullptr;
}

CDB_ATOM_NODE* CDB_ATOM_NETLIST::get_atom_by_id(unsigned id) const {
  return m_ids->atom_at(id);
}

// One past the highest id given out, with removed and skipped ids included: a bound for loops over
// ids, not a count of atoms.
unsigned CDB_ATOM_NETLIST::get_max_atom_id() const { return static_cast<unsigned>(m_ids->by_id.size()); }

// Makes the next atom get the id `id`: with 10 ids in use, skipping to 15 leaves 10 to 14 empty.
// Ids cannot go back, so a number already passed gives false.
bool CDB_ATOM_NETLIST::skip_atom_ids_to(unsigned id) {
  if (id < m_ids->by_id.size()) return false;
  m_ids->by_id.resize(id, 0);
  return true;
}

CDB_ATOM_NETLIST::RANGE<0> CDB_ATOM_NETLIST::nodes(CDB_TRAVERSE mode, bool include_virtual) {
  return {begin_node_list(mode, include_virtual), end_node_list()};
}

CDB_ATOM_NETLIST::RANGE<1> CDB_ATOM_NETLIST::nodes(CDB_TRAVERSE mode, bool include_virtual) const {
  return {begin_node_list(mode, include_virtual), end_node_list()};
}

CDB_ATOM_ITERATOR<0> CDB_ATOM_NETLIST::begin_node_list(CDB_TRAVERSE mode, bool include_virtual,
                                                       bool use_blackbox_list) {
  return CDB_ATOM_ITERATOR<0>(this, mode, include_virtual, use_blackbox_list);
}
CDB_ATOM_ITERATOR<0> CDB_ATOM_NETLIST::end_node_list() { return CDB_ATOM_ITERATOR<0>::end_of(this, false); }
CDB_ATOM_ITERATOR<1> CDB_ATOM_NETLIST::begin_node_list(CDB_TRAVERSE mode, bool include_virtual,
                                                       bool use_blackbox_list) const {
  return CDB_ATOM_ITERATOR<1>(this, mode, include_virtual, use_blackbox_list);
}
CDB_ATOM_ITERATOR<1> CDB_ATOM_NETLIST::end_node_list() const { return CDB_ATOM_ITERATOR<1>::end_of(this, false); }

uint64_t CDB_ATOM_NETLIST::size(CDB_TRAVERSE mode, bool include_virtual) const {
  // RAW answers from the length of the list and does not look at include_virtual; the other modes
  // walk the atoms, so their cost grows with the netlist.
  if (mode == CDB_TRAVERSE::RAW) return m_nodes.size();
  uint64_t n = 0;
  for (auto it = begin_node_list(mode, include_virtual), end = end_node_list(); it != end; ++it) ++n;
  return n;
}

// The slot count is read when the range is made, so input terms added during the walk lie past its
// end and are not visited.
CDB_TERM_RANGE<CDB_ATOM_VALID_ITERM_ITER> iterms(CDB_ATOM_NODE* atom) {
  return {{atom, 0, atom->iterm_slot_count()}, {atom, atom->iterm_slot_count(), atom->iterm_slot_count()}};
}
CDB_TERM_RANGE<CDB_ATOM_VALID_ITERM_CONST_ITER> iterms(const CDB_ATOM_NODE* atom) {
  return {{atom, 0, atom->iterm_slot_count()}, {atom, atom->iterm_slot_count(), atom->iterm_slot_count()}};
}
// Covers the output terms made with the atom and those added to it before the call, in slot order.
CDB_TERM_RANGE<CDB_ATOM_VALID_OTERM_ITER> oterms(CDB_ATOM_NODE* atom) {
  return {{atom, 0, atom->oterm_slot_count()}, {atom, atom->oterm_slot_count(), atom->oterm_slot_count()}};
}
CDB_TERM_RANGE<CDB_ATOM_VALID_OTERM_CONST_ITER> oterms(const CDB_ATOM_NODE* atom) {
  return {{atom, 0, atom->oterm_slot_count()}, {atom, atom->oterm_slot_count(), atom->oterm_slot_count()}};
}
