// The netlist snapshot file's reader: making netlists, atoms and connections from the records the
// event handler or the scanner filled.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>
#include <string>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/netlist/cdb_attr_bounds.h"
#include "platform/netlist/cdb_netlist_file_reader.h"
#include "platform/netlist/cdb_pll_parameters.h"

namespace platform::cdb_file::reader {

// Makes the netlist whose atoms begin: the root, or the child netlist of the enclosing blackbox.
bool NETLIST_HANDLER::begin_atoms() {
  NETLIST_REC& nl = m_netlists.back();
  if (m_netlists.size() == 1) {
    m_root = std::make_unique<CDB_ATOM_NETLIST>(nl.name);
    if (m_expected_atoms != 0) m_root->reserve_atoms(m_expected_atoms);
    nl.netlist = m_root.get();
    m_made_netlists.push_back(nl.netlist);
    return true;
  }
  CDB_ATOM_BLACKBOX* box = nl.box;
  nl.netlist = box->get_parent_netlist()->create_child_netlist(box, nl.name, true);
  m_made_netlists.push_back(nl.netlist);
  for (CDB_ATOM_NODE* atom : nl.netlist->raw_nodes()) nl.ports.push_back(atom->cast_to_boundary_port());
  nl.named.assign(nl.ports.size(), false);
  nl.ports_settled = false;
  return true;
}

// ---- making atoms

// Removes the boundary ports of a child netlist that the file does not list.
bool NETLIST_HANDLER::settle_ports(NETLIST_REC& nl) {
  for (size_t i = 0; i < nl.ports.size(); ++i) {
    if (nl.named[i]) continue;
    CDB_ATOM_NODE* port = nl.ports[i];
    nl.netlist->destroy_node(port);
  }
  nl.ports.clear();
  nl.named.clear();
  nl.ports_settled = true;
  return true;
}

bool NETLIST_HANDLER::match_port(NETLIST_REC& nl, ATOM_REC& r, CDB_ATOM_BOUNDARY_PORT** out) {
  const std::string what = "boundary port for " + std::string(k_directions[r.direction]) + " slot " +
                           std::to_string(r.box_slot) + " of blackbox \"" + nl.box->get_name() + "\"";
  size_t i = nl.next_port;
  while (i < nl.ports.size() &&
         !(nl.ports[i]->get_direction() == r.direction && nl.ports[i]->get_box_slot() == r.box_slot)) {
    ++i;
  }
  if (i == nl.ports.size()) {
    return fail_at_with(r.at_boundary, [&] {
      return "no " + what + " (boundary ports follow the blackbox's slots in order)";
    });
  }
  CDB_ATOM_BOUNDARY_PORT* port = nl.ports[i];
  bool same = port->iterm_slot_count() == r.in.size() && port->base_oterm_slot_count() == r.out.size();
  for (size_t s = 0; same && s < r.in.size(); ++s) {
    const CDB_ATOM_ITERM* t = port->iterm_slot(static_cast<unsigned>(s));
    same = static_cast<uint16_t>(t->get_port_type()) == r.in[s].port && t->get_index() == r.in[s].index;
  }
  for (size_t s = 0; same && s < r.out.size(); ++s) {
    const CDB_ATOM_OTERM* t = port->oterm_slot(static_cast<unsigned>(s));
    same = static_cast<uint16_t>(t->get_port_type()) == r.out[s].port &&
           t->get_literal_index() == r.out[s].literal;
  }
  if (!same)
    return fail_at_with(r.at_boundary,
                        [&] { return "the terms of the " + what + " differ from the blackbox's"; });
  nl.named[i] = true;
  nl.next_port = i + 1;
  *out = port;
  return true;
}

// Every term of an atom has a port and index of its own: each lookup (get_input_term_by_type, a
// tool's walk from a port) finds the first term of a pair, so a second one, listed again, would be
// a connection only a walk from its driver could see. The library makes no such atom (every term is
// made where the atom has none of its port and index), so no file it wrote holds one; the reader
// refuses a file that does, at the list that holds the second.
bool NETLIST_HANDLER::check_terms_listed_once(const ATOM_REC& r) {
  const auto first_repeat = [this](size_t count, auto&& key_of) -> std::pair<uint32_t, uint32_t> {
    m_term_keys.clear();
    for (size_t i = 0; i < count; ++i) {
      const uint64_t key = key_of(i);
      if (key != UINT64_MAX) m_term_keys.push_back(key << 32 | i);
    }
    std::sort(m_term_keys.begin(), m_term_keys.end());
    std::pair<uint32_t, uint32_t> found{UINT32_MAX, UINT32_MAX};  // the two slots whose later one is first
    for (size_t k = 1; k < m_term_keys.size(); ++k) {
      if ((m_term_keys[k] >> 32) != (m_term_keys[k - 1] >> 32)) continue;
      const auto later = static_cast<uint32_t>(m_term_keys[k]);
      if (later < found.second) found = {static_cast<uint32_t>(m_term_keys[k - 1]), later};
    }
    return found;
  };
  const auto port_text = [](auto port) { return dsym_enum_text(port); };
  const std::pair<uint32_t, uint32_t> in_pair = first_repeat(r.in.size(), [&](size_t i) {
    return r.in[i].port == k_empty_port ? UINT64_MAX : uint64_t{r.in[i].port} << 16 | r.in[i].index;
  });
  if (in_pair.second != UINT32_MAX) {
    const ISLOT& s = r.in[in_pair.second];
    return fail_at_with(r.at_in, [&] {
      return atom_text() + ": input " + port_text(static_cast<DB_INPUT_PORT_TYPE>(s.port)) + " " +
             std::to_string(s.index) + " is listed twice (slots " + std::to_string(in_pair.first) + " and " +
             std::to_string(in_pair.second) + ")";
    });
  }
  const size_t made = r.out.size();
  const std::pair<uint32_t, uint32_t> out_pair = first_repeat(made + r.extra.size(), [&](size_t i) {
    const OSLOT& s = i < made ? r.out[i] : r.extra[i - made];
    return s.port == k_empty_port ? UINT64_MAX : uint64_t{s.port} << 16 | s.literal;
  });
  if (out_pair.second != UINT32_MAX) {
    const uint32_t out_second = out_pair.second;
    const OSLOT& s = out_second < made ? r.out[out_second] : r.extra[out_second - made];
    const auto where = [&](uint32_t slot) {
      return slot < made ? "\"out\" " + std::to_string(slot) : "\"extra\" " + std::to_string(slot - made);
    };
    return fail_at_with(out_second < made ? r.at_out : r.at_extra, [&] {
      return atom_text() + ": output " + port_text(static_cast<DB_OUTPUT_PORT_TYPE>(s.port)) + " " +
             std::to_string(s.literal) + " is listed twice (" + where(out_pair.first) + " and " + where(out_second) + ")";
    });
  }
  return true;
}

bool NETLIST_HANDLER::make_atom(uint64_t seen) {
  ATOM_REC& r = rec();
  for (FIELD field : {F_ID, F_TYPE, F_NAME}) {
    if (!(seen & bit(field))) return fail_with([&] { return atom_text() + ": missing " + key_name(field); });
  }
  NETLIST_REC& nl = m_netlists.back();
  const bool is_port = cdb_atom_type_has_kind(r.type, CDB_KIND_BOUNDARY_PORT);
  if ((seen & bit(F_MODE)) && !cdb_atom_type_has_kind(r.type, CDB_KIND_DYNAMIC)) {
    return fail_at_with(r.at_mode, [&] { return atom_text() + ": \"mode\" on an atom that is not dynamic"; });
  }
  if ((seen & bit(F_PARAMS)) && !cdb_atom_type_has_kind(r.type, CDB_KIND_DYNAMIC)) {
    return fail_at_with(r.at_params,
                        [&] { return atom_text() + ": \"params\" on an atom that is not dynamic"; });
  }
  CDB_ATOM_PLL_PARAMETERS pll;
  if (seen & bit(F_PLL)) {
    if (!cdb_atom_type_has_kind(r.type, CDB_KIND_PLL)) {
      return fail_at_with(r.at_pll, [&] { return atom_text() + ": \"pll\" on an atom that is not a PLL"; });
    }
    std::string why;
    if (!cdb_pll_parameters_from_text(r.pll, &pll, &why)) {
      return fail_at_with(r.at_pll, [&] { return atom_text() + ": \"pll\": " + why; });
    }
  }
  if (r.attrs) {
    std::string why;
    if (!platform::cdb_attrs_within_bounds(r.type, *r.attrs, &why) ||
        !platform::cdb_attrs_taken_by_type(r.type, *r.attrs, &why)) {
      return fail_at_with(r.at_attrs, [&] { return atom_text() + ": " + why; });
    }
  }
  if (cdb_atom_type_has_kind(r.type, CDB_KIND_BOX) && r.type != CDB_ATOM_BLACKBOX_ENUM) {
    return fail_at_with(r.at_type, [&] {
      return atom_text() + ": blackboxes are of type \"" + cdb_atom_type_name(CDB_ATOM_BLACKBOX_ENUM) + "\"";
    });
  }
  CDB_ATOM_NODE* atom = nullptr;
  if (is_port) {
    if (nl.box == nullptr)
      return fail_at_with(r.at_type,
                          [&] { return atom_text() + ": a boundary port outside a child netlist"; });
    if (!(seen & bit(F_BOUNDARY))) return fail_with([&] { return atom_text() + ": missing \"boundary\""; });
    if (nl.ports_settled) {
      return fail_at_with(r.at_type, [&] {
        return atom_text() + ": boundary ports must come before the other atoms of a netlist";
      });
    }
    CDB_ATOM_BOUNDARY_PORT* port = nullptr;
    if (!match_port(nl, r, &port)) return false;
    port->set_name(r.name);
    atom = port;
  } else {
    if (seen & bit(F_BOUNDARY)) {
      return fail_at_with(r.at_boundary, [&] {
        return atom_text() + ": \"boundary\" on an atom that is not a boundary port";
      });
    }
    if (!nl.ports_settled) settle_ports(nl);
    if (!check_terms_listed_once(r)) return false;
    m_islots.clear();
    m_oslots.clear();
    for (const ISLOT& s : r.in) m_islots.push_back({static_cast<DB_INPUT_PORT_TYPE>(s.port), s.index});
    for (const OSLOT& s : r.out) m_oslots.push_back({static_cast<DB_OUTPUT_PORT_TYPE>(s.port), s.literal});
    atom = nl.netlist->create_atom(r.type, r.name, m_islots, m_oslots);
  }
  apply(atom, r);
  if ((seen & bit(F_PLL)) && !(pll == cdb_default_pll_parameters())) atom->ensure_pll_parameters() = std::move(pll);
  r.atom = atom;
  KORVAN_ASSERT_MODULE(m_made.size() == r.ordinal, "CDB");
  KORVAN_ASSERT_MODULE(atom->get_parent_netlist() == nl.netlist, "CDB");
  KORVAN_ASSERT_MODULE(atom->iterm_slot_count() == atom->base_iterm_slot_count(), "CDB");  // its terms lie before it
  m_made.add(atom);
  return true;
}

// The atom is new (a boundary port too: it was made with its child netlist), so only what differs
// from the state of a new atom is set.
void NETLIST_HANDLER::apply(CDB_ATOM_NODE* atom, ATOM_REC& r) {
  CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
  if (r.has_wysiwyg) atom->set_wysiwyg_type(static_cast<CVE_DODIWYG_TYPE>(r.wysiwyg));
  if (r.flag_byte != 0) atom->set_flag_byte(r.flag_byte);
  if (r.bits != 0) atom->set_bits(r.bits);
  if (r.loc_element != 0 || r.loc_index != CDB_ATOM_NODE::kUnplaced)
    atom->set_location(r.loc_element, r.loc_index);
  if (r.x != -1 || r.y != -1) atom->set_placer_xy(r.x, r.y);
  if (r.is_virtual) atom->set_virtual(true);
  if (r.power_up != 0) atom->set_power_up_level(r.power_up);
  if (!r.mode.empty() || !r.params.empty()) {
    if (CDB_ATOM_DYNAMIC* dynamic = atom->cast_to_dynamic()) {
      if (!r.mode.empty()) dynamic->set_mode(r.mode);
      for (const auto& [name, value] : r.params) dynamic->set_enum_parameter_value(name, value);
    }
  }
  for (const OSLOT& s : r.extra) atom->create_oterm(static_cast<DB_OUTPUT_PORT_TYPE>(s.port), s.literal);
  for (size_t i = 0; i < r.in.size(); ++i) {
    const ISLOT& s = r.in[i];
    if (s.port == k_empty_port || !s.has_options()) continue;
    CDB_ATOM_ITERM* term = atom->iterm_slot(static_cast<unsigned>(i));
    if (s.constant != 0) netlist->tie_constant(term, s.constant == 1);
    if (s.inverted) term->set_inverted(true);
    if (s.is_virtual) term->set_virtual(true);
    if (s.global) term->set_global(true);
    if (s.special_asm) term->set_special_for_assembler(true);
    if (s.global_type != 0) term->set_global_type(s.global_type);
  }
  for (const USAGE& u : r.in_usage)
    atom->iterm_slot(u.slot)->set_usage(static_cast<DB_INPUT_PORT_TYPE>(u.port));
  for (const DELAY& d : r.delays) atom->iterm_slot(d.slot)->set_delay_chain(d.kind, d.index, d.user);
  const unsigned base = static_cast<unsigned>(r.out.size());
  auto oslot = [base](uint32_t slot) { return slot & k_extra_slot ? base + (slot & ~k_extra_slot) : slot; };
  for (size_t i = 0; i < r.out.size() + r.extra.size(); ++i) {
    const OSLOT& s = i < r.out.size() ? r.out[i] : r.extra[i - r.out.size()];
    if (s.port == k_empty_port || !s.has_options()) continue;
    CDB_ATOM_OTERM* term = atom->oterm_slot(static_cast<unsigned>(i));
    if (s.has_name) {
      m_name.assign(r.names, s.name_offset, s.name_size);
      term->set_name(m_name);
    }
    if (s.flags != 0) term->set_flags(s.flags);
    if (s.registered) term->set_registered(true);
    if (s.inverted) term->set_inverted(true);
  }
  for (const USAGE& u : r.out_usage) {
    atom->oterm_slot(oslot(u.slot))->set_usage(static_cast<DB_OUTPUT_PORT_TYPE>(u.port));
  }
  if (r.attrs) atom->ensure_attrs() = std::move(*r.attrs);
}

void NETLIST_HANDLER::prefetch_pending(const MADE_ATOMS::VIEW& made, size_t i, size_t end) const {
  // The driven terms lie anywhere in memory. A few connections ahead, ask for the driven atom's
  // entries; a few less ahead, for its input term; so that the waits overlap.
  static constexpr size_t k_ahead = 16;
  const size_t atoms = m_made.size();
  PENDING_LIST::ITEM q{};
  if (i + 2 * k_ahead < end && m_pending.connection_at(i + 2 * k_ahead, &q) && q.id < atoms) made.prefetch(q.id);
  if (i + k_ahead < end && m_pending.connection_at(i + k_ahead, &q) && q.id < atoms) {
    const unsigned count = made.iterm_count(q.id);
    if (q.slot < count) {
      const auto* term = reinterpret_cast<const char*>(made.iterm(q.id, q.slot, count));
      prefetch(term);
      prefetch(term + sizeof(CDB_ATOM_ITERM) - 1);  // a term may straddle two cache lines
    }
  }
}

CDB_ATOM_OTERM* NETLIST_HANDLER::pending_driver(const MADE_ATOMS::VIEW& made, const PENDING_LIST::ITEM& head) {
  // Slots of "extra" output terms count from the atom's last slot made with it.
  CDB_ATOM_NODE* from = made.atom(head.id);
  const uint32_t slot = head.slot;
  return from->oterm_slot(slot & k_extra_slot ? from->base_oterm_slot_count() + (slot & ~k_extra_slot) : slot);
}

bool NETLIST_HANDLER::resolve_fanouts() {
  const size_t count = m_pending.size();
  const size_t atoms = m_made.size();
  const MADE_ATOMS::VIEW made = m_made.view();
  CDB_ATOM_OTERM* driver = nullptr;
  size_t connection = 0;  // connections before entry i
  for (size_t i = 0, next = 0; i < count; i = next) {
    prefetch_pending(made, i, count);
    const PENDING_LIST::ITEM p = m_pending.item(i, &next);
    if (p.head) {
      driver = pending_driver(made, p);
      continue;
    }
    const LINE_COL at = connection < m_pending_at.size() ? m_pending_at[connection] : LINE_COL{};
    ++connection;
    auto sink = [&p] { return "input slot " + std::to_string(p.slot) + " of atom " + std::to_string(p.id); };
    if (p.id >= atoms)
      return fail_at_with(at, [&] { return "fan-out to atom " + std::to_string(p.id) + ": no such atom"; });
    const unsigned slots = made.iterm_count(p.id);
    if (p.slot >= slots) {
      return fail_at_with(at, [&] {
        return "fan-out to " + sink() + ": the atom has " + std::to_string(slots) + " input slots";
      });
    }
    CDB_ATOM_ITERM* term = made.iterm(p.id, p.slot, slots);
    if (term->is_empty_slot())
      return fail_at_with(at, [&] { return "fan-out to " + sink() + ": the slot is empty"; });
    if (term->get_source(CDB_TRAVERSE::RAW) != nullptr)
      return fail_at_with(at, [&] { return sink() + " is driven twice"; });
    if (term->is_constant())
      return fail_at_with(at, [&] { return sink() + " is tied to a constant and also driven"; });
    made.atom(p.id)->get_parent_netlist()->connect(driver, term);
  }
  m_pending.clear();
  m_pending_at.clear();
  return true;
}

bool NETLIST_HANDLER::connect_scanned_fanouts() {
  for (size_t g = m_waiting.first_open(); g < m_waiting.groups(); ++g) {
    if (!connect_list(m_waiting.group(g))) return false;
  }
  if (!m_made_netlists.empty()) m_made_netlists.front()->count_connections(m_waiting.connections());
  return true;
}

bool NETLIST_HANDLER::connect_whole_groups() {
  const uint64_t made = m_made.size();
  while (m_waiting.first_open() < m_waiting.groups() && m_waiting.made_before_whole(m_waiting.first_open()) <= made) {
    if (!connect_list(m_waiting.group(m_waiting.first_open()))) return false;
    m_waiting.close_first();
  }
  return true;
}

bool NETLIST_HANDLER::connect_list(PENDING_LIST& list) {
  // The sinks of a list lie anywhere in memory: written in list order, a large netlist would miss the
  // cache (and the TLB) on nearly every connection. So every list is first laid out, in file order,
  // as the links its sinks are to hold, sorted by where their sinks lie (buckets of neighbouring
  // atom ids, whose terms are neighbours in memory); then each bucket's sinks are written, near each
  // other. A list's order is the file's whatever the order of writing, and so are ids and counts.
  const size_t count = list.size();
  const size_t atoms = m_made.size();
  // Buckets of 2^shift atoms: at most 2048 (their terms fit a core's cache), at least a few dozen
  // buckets in a netlist of any size.
  static constexpr int k_max_shift = 11;
  const int shift = std::clamp(static_cast<int>(std::bit_width(atoms)) - 6, 0, k_max_shift);
  // A large group's lists are connected a share of whole lists at a time, so that the links
  // waiting to be written take a bounded buffer, used again for each share.
  for (size_t first = 0; first < count;) {
    const size_t last = next_pending_head(list, std::min(count, first + std::max<size_t>(m_share_entries, 1)));
    if (!connect_share(list, first, last, shift)) return false;
    first = last;
  }
  list.clear();
  return true;
}

bool NETLIST_HANDLER::connect_share(const PENDING_LIST& list, size_t first, size_t last, int shift) {
  CONNECT_ROOM& room = m_connect_room;
  const size_t count = last - first;
  room.links.resize_discard(count);
  SINK_LINK* const links = room.links.data();
  const size_t atoms = m_made.size();
  const MADE_ATOMS::VIEW made = m_made.view();
  // Ranges of whole lists, each laid out by one thread.
  static constexpr size_t k_range_entries = size_t{8} << 10;
  static constexpr size_t k_max_ranges = 64;
  const size_t ranges = std::clamp<size_t>(count / k_range_entries, 1, k_max_ranges);
  std::vector<size_t> range_at(ranges + 1, last);
  range_at[0] = first;
  for (size_t r = 1; r < ranges; ++r)
    range_at[r] = next_pending_head(list, std::min(last, std::max(range_at[r - 1], first + r * (count / ranges))));
  const size_t buckets = (atoms >> shift) + 1;
  // Where each range's links of each bucket go: bucket after bucket, range after range in a bucket.
  room.at.resize_discard(ranges * buckets);
  size_t* const at = room.at.data();
  std::fill_n(at, ranges * buckets, size_t{0});
  std::atomic<bool> failed{false};
  tbb::parallel_for(size_t{0}, ranges, [&](size_t r) {
    size_t* here = &at[r * buckets];
    for (size_t i = range_at[r], next = 0; i < range_at[r + 1]; i = next) {
      const PENDING_LIST::ITEM p = list.item(i, &next);
      if (p.head) continue;
      if (p.id >= atoms) {
        failed.store(true, std::memory_order_relaxed);
        return;
      }
      ++here[p.id >> shift];
    }
  });
  if (failed.load()) return false;
  room.bucket_at.resize_discard(buckets + 1);
  size_t* const bucket_at = room.bucket_at.data();
  size_t next = 0;
  for (size_t b = 0; b < buckets; ++b) {
    bucket_at[b] = next;
    for (size_t r = 0; r < ranges; ++r) next += std::exchange(at[r * buckets + b], next);
  }
  bucket_at[buckets] = next;

  tbb::parallel_for(size_t{0}, ranges, [&](size_t r) {
    if (!lay_out_links(made, list, range_at[r], range_at[r + 1], shift, &at[r * buckets], links))
      failed.store(true, std::memory_order_relaxed);
  });
  if (failed.load()) return false;
  const CDB_ATOM_NODE* anchor = made.anchor();
  tbb::parallel_for(tbb::blocked_range<size_t>(0, buckets, 4), [&](const tbb::blocked_range<size_t>& range) {
    static constexpr size_t k_ahead = 8;
    const size_t end = bucket_at[range.end()];
    for (size_t k = bucket_at[range.begin()]; k < end; ++k) {
      if (k + k_ahead < end) prefetch(cdb_term_at<CDB_ATOM_ITERM>(anchor, links[k + k_ahead].sink));
      const SINK_LINK& link = links[k];
      auto* term = cdb_term_at<CDB_ATOM_ITERM>(anchor, link.sink);
      if (term->is_empty_slot() || !CDB_ATOM_NETLIST::link_new_sink(term, link.source, link.prev, link.next)) {
        failed.store(true, std::memory_order_relaxed);
        return;
      }
    }
  });
  return !failed.load();
}

size_t NETLIST_HANDLER::next_pending_head(const PENDING_LIST& list, size_t i) {
  const size_t count = list.size();
  while (i < count && !list.starts_head(i)) ++i;
  return i;
}

bool NETLIST_HANDLER::lay_out_links(const MADE_ATOMS::VIEW& made, const PENDING_LIST& list, size_t first,
                                    size_t last, int shift, size_t* at, SINK_LINK* links) {
  static constexpr size_t k_ahead = 16;
  const size_t atoms = m_made.size();
  const CDB_ATOM_NODE* const anchor = made.anchor();
  CDB_ATOM_OTERM* driver = nullptr;
  uint32_t source = 0;
  uint32_t list_first = 0;
  uint32_t list_size = 0;
  SINK_LINK* prev = nullptr;
  PENDING_LIST::ITEM q{};
  for (size_t i = first, next = 0; i < last; i = next) {
    // Ahead, the entries of sinks and sources; a little less ahead, the heads of the sources, which
    // the lists waiting in a group leave scattered over the atoms made before.
    if (i + k_ahead < last && list.connection_at(i + k_ahead, &q) && q.id < atoms) made.prefetch(q.id);
    if (const size_t j = i + k_ahead / 2; j < last && list.starts_head(j)) {
      size_t after = 0;
      q = list.item(j, &after);  // a head's second word is always there
      if (q.id < atoms) {
        const auto* atom = reinterpret_cast<const char*>(made.atom(q.id));
        prefetch(atom);
        prefetch(atom + sizeof(CDB_ATOM_NODE));
      }
    }
    const PENDING_LIST::ITEM p = list.item(i, &next);
    if (p.head) {
      if (driver != nullptr) CDB_ATOM_NETLIST::set_new_fanout_list(driver, list_first, prev->sink, list_size);
      driver = pending_driver(made, p);
      source = cdb_term_ref(anchor, driver);
      list_size = 0;
      prev = nullptr;
      continue;
    }
    const unsigned slots = made.iterm_count(p.id);
    if (p.slot >= slots) return false;
    const uint32_t term = made.iterm_ref(p.id, p.slot, slots);  // not read here: its bucket writes it
    if (prev == nullptr) list_first = term;
    SINK_LINK& link = links[at[p.id >> shift]++];
    link = {term, source, prev != nullptr ? prev->sink : 0, 0};
    if (prev != nullptr) prev->next = link.sink;
    prev = &link;
    ++list_size;
  }
  if (driver != nullptr) CDB_ATOM_NETLIST::set_new_fanout_list(driver, list_first, prev->sink, list_size);
  return true;
}

}  // namespace platform::cdb_file::reader
