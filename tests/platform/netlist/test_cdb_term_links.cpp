// Term links as 32-bit references into the arena's window: the references at both ends of a window,
// a hierarchy whose terms lie at both ends, fan-out lists edited in the middle, terms added after
// their atom, the atom of an output term for every atom class, many netlists made and freed
// (also from several threads at once), and freed chunks kept within the process's room for kept
// memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/base/huge_pages.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_term_window.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

static_assert(sizeof(CDB_ATOM_ITERM) <= 20 && sizeof(CDB_ATOM_OTERM) <= 32, "terms stay compact");
// A copy of a term outside its window could not decode its links.
static_assert(!std::is_copy_constructible_v<CDB_ATOM_ITERM> && !std::is_copy_assignable_v<CDB_ATOM_ITERM>);
static_assert(!std::is_copy_constructible_v<CDB_ATOM_OTERM> && !std::is_copy_assignable_v<CDB_ATOM_OTERM>);

std::uintptr_t offset_in_window(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p) & (platform::k_term_window_bytes - 1);
}

// The names of the atoms on a raw fan-out list, in order, each checked to name its source.
std::vector<std::string> raw_fanout(const CDB_ATOM_OTERM* out) {
  std::vector<std::string> names;
  for (const CDB_ATOM_ITERM* t = out->begin_raw_iterm_fanout(); t != nullptr; t = t->get_next_fanout()) {
    EXPECT_EQ(t->get_source(), out);
    names.emplace_back(t->get_my_node()->get_name());
    if (names.size() > out->fanout_count()) break;  // a ring would not end
  }
  return names;
}

void expect_sound(const CDB_ATOM_NETLIST& n) {
  std::string problem;
  EXPECT_TRUE(n.verify(&problem)) << problem;
}

// Encoding and decoding only, on addresses of a window-aligned range that nothing is mapped at.
TEST(CdbTermLinks, ReferencesReachBothEndsOfAWindow) {
  const std::uintptr_t window = platform::k_term_window_bytes * 5;
  const std::uintptr_t top = window + platform::k_term_window_bytes;
  const std::uintptr_t addresses[] = {window + platform::CDB_TERM_WINDOWS::k_chunk_granule, window + 4,
                                      window + 0x12345678, top - 20, top - 4};
  for (std::uintptr_t anchor : addresses) {
    for (std::uintptr_t target : addresses) {
      const auto* a = reinterpret_cast<const void*>(anchor);
      const auto* t = reinterpret_cast<const void*>(target);
      const std::uint32_t ref = platform::cdb_term_ref(a, t);
      EXPECT_NE(ref, 0u);
      EXPECT_EQ(platform::cdb_term_at<const void>(a, ref), t) << std::hex << anchor << " -> " << target;
    }
    const auto* a = reinterpret_cast<const void*>(anchor);
    EXPECT_EQ(platform::cdb_term_ref(a, nullptr), 0u);
    EXPECT_EQ(platform::cdb_term_at<const void>(a, 0), nullptr);
    // A term of another window cannot be named: its reference would decode to a term of this one.
    EXPECT_THROW(platform::cdb_term_ref(a, reinterpret_cast<const void*>(top + 64)), platform::internal_error);
    EXPECT_THROW(platform::cdb_term_ref(a, reinterpret_cast<const void*>(window - 64)), platform::internal_error);
  }
  EXPECT_EQ(platform::cdb_term_ref(reinterpret_cast<const void*>(window + 8), reinterpret_cast<const void*>(top - 4)),
            0xFFFFFFFFu);
}

// One hierarchy whose first atom sits low in its window and whose later atoms fill the window's last
// chunks: links between them carry the largest references, across chunks.
TEST(CdbTermLinks, AHierarchyReachesAcrossItsWholeWindow) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* low = b.lut("low", 4);
  // Chunks kept from earlier netlists are taken first; fresh ones come from the window's top.
  constexpr std::size_t kTail = std::size_t{64} << 20;
  platform::CDB_TERM_WINDOWS::carve_near_end(low, kTail);
  std::vector<CDB_ATOM_NODE*> high;
  auto add = [&] { high.push_back(b.lut("h" + std::to_string(high.size()), 4)); };
  do add();
  while (offset_in_window(high.back()) < platform::k_term_window_bytes - kTail && high.size() < 400000);
  for (int i = 0; i < 100; ++i) add();
  EXPECT_LT(offset_in_window(low), platform::k_term_window_bytes - kTail);
  EXPECT_GE(offset_in_window(high.back()), platform::k_term_window_bytes - kTail);
  EXPECT_GE(offset_in_window(high.back()->get_preferred_oterm()), platform::k_term_window_bytes - kTail);

  // Low drives every high atom; the last high atoms drive low.
  CDB_ATOM_OTERM* low_out = NETLIST_BUILDER::out(low, DB_COMB_OUT);
  for (CDB_ATOM_NODE* h : high) b.wire(low_out, h, DB_DATA_B);
  const DB_INPUT_PORT_TYPE low_inputs[] = {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D};
  for (unsigned i = 0; i < 4; ++i) b.wire(high[high.size() - 1 - i], DB_COMB_OUT, low, low_inputs[i]);
  EXPECT_EQ(low_out->fanout_count(), high.size());
  EXPECT_EQ(raw_fanout(low_out).back(), high.back()->get_name());
  for (unsigned i = 0; i < 4; ++i) {
    const CDB_ATOM_ITERM* in = NETLIST_BUILDER::in(low, low_inputs[i]);
    EXPECT_EQ(in->get_source()->get_my_node(), high[high.size() - 1 - i]);
    EXPECT_EQ(NETLIST_BUILDER::out(high[high.size() - 1 - i], DB_COMB_OUT)->begin_raw_iterm_fanout(), in);
  }
  // The top atom's terms know it.
  for (const CDB_ATOM_ITERM* in : iterms(high.back())) EXPECT_EQ(in->get_my_node(), high.back());
  EXPECT_EQ(high.back()->get_preferred_oterm()->get_my_node(), high.back());

  // Unhook the last one (the list's end, at the window's top) and the first, and hook them again.
  b.netlist().disconnect(NETLIST_BUILDER::in(high.back(), DB_DATA_B));
  b.netlist().disconnect(NETLIST_BUILDER::in(high.front(), DB_DATA_B));
  EXPECT_EQ(raw_fanout(low_out).size(), high.size() - 2);
  EXPECT_EQ(raw_fanout(low_out).back(), high[high.size() - 2]->get_name());
  b.wire(low_out, high.front(), DB_DATA_B);
  EXPECT_EQ(raw_fanout(low_out).back(), "h0");
  expect_sound(b.netlist());
}

// The consistency check reads the backward links too, which only removal walks: a sink whose link
// to its predecessor names another term is found.
TEST(CdbTermLinks, VerifyFindsABackwardLinkThatDisagrees) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_OTERM* out = NETLIST_BUILDER::out(b.lut("a", 1), DB_COMB_OUT);
  std::vector<CDB_ATOM_ITERM*> sinks;
  for (int i = 0; i < 4; ++i) {
    sinks.push_back(NETLIST_BUILDER::in(b.lut("s" + std::to_string(i), 1), DB_DATA_A));
    b.wire(out, sinks.back());
  }
  expect_sound(b.netlist());
  // The third sink's reference to the second is the one word of it that holds that value.
  const std::uint32_t to_second = platform::cdb_term_ref(sinks[2], sinks[1]);
  const std::uint32_t to_first = platform::cdb_term_ref(sinks[2], sinks[0]);
  auto* bytes = reinterpret_cast<unsigned char*>(sinks[2]);
  int found = 0;
  for (std::size_t at = 0; at + 4 <= sizeof(CDB_ATOM_ITERM); at += 4) {
    std::uint32_t word;
    std::memcpy(&word, bytes + at, 4);
    if (word != to_second) continue;
    std::memcpy(bytes + at, &to_first, 4);
    ++found;
  }
  ASSERT_EQ(found, 1);
  EXPECT_EQ(raw_fanout(out), (std::vector<std::string>{"s0", "s1", "s2", "s3"})) << "the forward list is intact";
  std::string problem;
  EXPECT_FALSE(b.netlist().verify(&problem));
  EXPECT_NE(problem.find("backward links"), std::string::npos) << problem;
}

// Sinks leave from the middle of a long list and join another one; the lists keep their order and
// their ends, and every edit is O(1) (the list is not walked to find a neighbour).
TEST(CdbTermLinks, LongFanoutListsEditedInTheMiddle) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* a = b.lut("a", 1);
  CDB_ATOM_NODE* z = b.lut("z", 1);
  CDB_ATOM_OTERM* a_out = NETLIST_BUILDER::out(a, DB_COMB_OUT);
  CDB_ATOM_OTERM* z_out = NETLIST_BUILDER::out(z, DB_COMB_OUT);
  constexpr unsigned kSinks = 3000;
  std::vector<CDB_ATOM_NODE*> sinks;
  for (unsigned i = 0; i < kSinks; ++i) {
    sinks.push_back(b.lut("s" + std::to_string(i), 2));
    b.wire(a_out, sinks.back(), DB_DATA_A);
  }
  // Every third sink from the middle on moves to z, in that order.
  std::vector<std::string> stay, moved;
  for (unsigned i = 0; i < kSinks; ++i) {
    const bool moves = i >= kSinks / 2 && i % 3 == 0;
    (moves ? moved : stay).push_back(sinks[i]->get_name());
    if (moves) b.netlist().connect(z_out, NETLIST_BUILDER::in(sinks[i], DB_DATA_A));
  }
  EXPECT_EQ(raw_fanout(a_out), stay);
  EXPECT_EQ(raw_fanout(z_out), moved);
  EXPECT_EQ(a_out->fanout_count(), stay.size());
  // Ties to a constant and back, the list's first and last sink included.
  b.netlist().tie_constant(NETLIST_BUILDER::in(sinks.front(), DB_DATA_A), true);
  b.netlist().tie_constant(NETLIST_BUILDER::in(sinks.back(), DB_DATA_A), false);
  stay.erase(stay.begin());
  if (stay.back() == sinks.back()->get_name()) stay.pop_back();
  if (moved.back() == sinks.back()->get_name()) moved.pop_back();
  EXPECT_EQ(raw_fanout(a_out), stay);
  EXPECT_EQ(raw_fanout(z_out), moved);
  // All of z's sinks go back to a, at its end.
  b.netlist().adopt_fanouts(a_out, z_out);
  stay.insert(stay.end(), moved.begin(), moved.end());
  EXPECT_EQ(raw_fanout(a_out), stay);
  EXPECT_EQ(z_out->begin_raw_iterm_fanout(), nullptr);
  EXPECT_EQ(z_out->fanout_count(), 0u);
  expect_sound(b.netlist());
  // Removing atoms from the middle of the list unhooks them.
  const std::set<const CDB_ATOM_NODE*> doomed(sinks.begin() + kSinks / 3, sinks.begin() + kSinks / 2);
  EXPECT_EQ(b.netlist().remove_flagged_nodes([&](const CDB_ATOM_NODE* atom) { return doomed.count(atom) != 0; }),
            doomed.size());
  EXPECT_EQ(a_out->fanout_count(), stay.size() - doomed.size());
  expect_sound(b.netlist());
}

// Terms added after their atom live outside its block: as sources and as sinks they link like the
// others, and they find their atom.
TEST(CdbTermLinks, AddedTermsLinkLikeTheOthers) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("lut", 2);
  CDB_ATOM_NODE* ff = b.ff("ff");
  CDB_ATOM_OTERM* added_out = lut->create_oterm(DB_REG_OUT, 3);
  CDB_ATOM_ITERM* added_in = ff->create_iterm(DB_ENA, 0);
  EXPECT_EQ(added_out->get_my_node(), lut);
  EXPECT_EQ(lut->oterm_slot(lut->oterm_slot_count() - 1), added_out);
  b.wire(added_out, added_in);
  b.wire(added_out, ff, DB_DATA_IN);
  b.wire(ff, DB_REG_OUT, lut, DB_DATA_A);
  EXPECT_EQ(added_in->get_source(), added_out);
  EXPECT_EQ(raw_fanout(added_out), (std::vector<std::string>{"ff", "ff"}));
  EXPECT_EQ(added_out->begin_raw_iterm_fanout(), added_in);
  added_out->set_usage(DB_COMB_OUT);
  EXPECT_TRUE(added_out->is_used_as(DB_COMB_OUT));
  EXPECT_FALSE(NETLIST_BUILDER::out(lut, DB_COMB_OUT)->is_used_as(DB_COMB_OUT));
  expect_sound(b.netlist());
  // The atom with the added output goes: its sinks are unhooked.
  CDB_ATOM_NODE* doomed = lut;
  b.netlist().destroy_node(doomed);
  EXPECT_FALSE(added_in->is_connected());
  EXPECT_FALSE(NETLIST_BUILDER::in(ff, DB_DATA_IN)->is_connected());
  EXPECT_EQ(NETLIST_BUILDER::out(ff, DB_REG_OUT)->fanout_count(), 0u);
  expect_sound(b.netlist());
}

// An output term finds its atom past the atom object, whose size differs by class (plain atoms,
// blackboxes, boundary ports).
TEST(CdbTermLinks, EveryOutputSlotOfEveryClassFindsItsAtom) {
  NETLIST_BUILDER b("top");
  const std::vector<CDB_OPORT_SLOT> outs = {{DB_REG_OUT, 0}, {DB_REG_OUT, 1}, {DB_REG_OUT, 2}};
  const std::vector<CDB_IPORT_SLOT> ins = {{DB_DATA_IN, 0}};
  CDB_ATOM_BLACKBOX* box = b.box("box", ins, outs);
  b.child(box, "inner");
  std::vector<CDB_ATOM_NODE*> atoms = {b.atom(CDB_ATOM_DRAVON_FF_ENUM, "plain", ins, outs), box};
  for (CDB_ATOM_NODE* inner : box->get_child_netlist()->raw_nodes()) atoms.push_back(inner);
  for (CDB_ATOM_NODE* atom : atoms) {
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
      EXPECT_EQ(atom->oterm_slot(slot)->get_my_node(), atom) << atom->get_name() << " slot " << slot;
    }
    for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
      EXPECT_EQ(atom->iterm_slot(slot)->get_my_node(), atom) << atom->get_name() << " slot " << slot;
    }
  }
  // Signals flatten through the box, out of slot 2.
  CDB_ATOM_NODE* sink = b.ff("sink");
  b.wire(box, DB_REG_OUT, sink, DB_DATA_IN, 2);
  NETLIST_BUILDER inner(*box->get_child_netlist());
  CDB_ATOM_NODE* driver = inner.lut("driver", 1);
  inner.wire(driver, DB_COMB_OUT, NETLIST_BUILDER::inside(box, DB_REG_OUT, 2));
  EXPECT_EQ(NETLIST_BUILDER::in(sink, DB_DATA_IN)->get_source(CDB_TRAVERSE::FLATTEN)->get_my_node(), driver);
  expect_sound(b.netlist());
}

// Lists connected from several threads at once (the snapshot reader's way): a sink that two lists
// name goes to one of them, a tied sink to none, and every list keeps its order.
TEST(CdbTermLinks, FanoutListsConnectedFromSeveralThreads) {
  NETLIST_BUILDER b("top");
  constexpr unsigned kDrivers = 64, kThreads = 4;
  std::vector<CDB_ATOM_OTERM*> drivers;
  for (unsigned d = 0; d < kDrivers; ++d) drivers.push_back(NETLIST_BUILDER::out(b.lut("d" + std::to_string(d), 1), DB_COMB_OUT));
  std::vector<CDB_ATOM_ITERM*> sinks;
  for (unsigned k = 0; k < 2000; ++k) {
    for (CDB_ATOM_ITERM* in : iterms(b.lut("s" + std::to_string(k), 4))) sinks.push_back(in);
  }
  // Sink j is wanted by driver j % 64, every tenth also by the next driver; some are tied first.
  std::vector<std::vector<CDB_ATOM_ITERM*>> wanted(kDrivers);
  for (unsigned j = 0; j < sinks.size(); ++j) {
    wanted[j % kDrivers].push_back(sinks[j]);
    if (j % 10 == 0) wanted[(j + 1) % kDrivers].push_back(sinks[j]);
    if (j % 97 == 5) b.netlist().tie_constant(sinks[j], true);
  }
  std::vector<uint64_t> made(kThreads, 0);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (unsigned d = t; d < kDrivers; d += kThreads) {
        for (CDB_ATOM_ITERM* sink : wanted[d]) made[t] += CDB_ATOM_NETLIST::connect_new_sink(drivers[d], sink);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  uint64_t total = 0;
  for (uint64_t m : made) total += m;
  b.netlist().count_connections(total);

  uint64_t connected = 0;
  for (unsigned d = 0; d < kDrivers; ++d) {
    std::vector<const CDB_ATOM_ITERM*> expected, listed;
    for (const CDB_ATOM_ITERM* sink : wanted[d]) {
      if (sink->get_source() == drivers[d]) expected.push_back(sink);
    }
    for (const CDB_ATOM_ITERM* t = drivers[d]->begin_raw_iterm_fanout(); t != nullptr && listed.size() <= expected.size();
         t = t->get_next_fanout()) {
      listed.push_back(t);
    }
    EXPECT_EQ(listed, expected) << "driver " << d;
    connected += expected.size();
  }
  EXPECT_EQ(connected, total);
  for (unsigned j = 0; j < sinks.size(); ++j) {
    EXPECT_EQ(sinks[j]->is_connected(), j % 97 != 5) << "sink " << j;
  }
  expect_sound(b.netlist());
}

// Arenas come and go: freed chunks are reused by later netlists, whose links must not see what the
// earlier ones left. Several threads make netlists at once.
TEST(CdbTermLinks, ManyNetlistsMadeAndFreed) {
  auto make = [](unsigned i, std::vector<std::unique_ptr<CDB_ATOM_NETLIST>>& kept, std::string& problem) {
    NETLIST_BUILDER b("n" + std::to_string(i));
    CDB_ATOM_NODE* prev = b.lut("a0", 2);
    for (unsigned k = 1; k < 1 + i % 40; ++k) {
      CDB_ATOM_NODE* next = b.lut("a" + std::to_string(k), 2);
      b.wire(prev, DB_COMB_OUT, next, DB_DATA_A);
      b.wire(NETLIST_BUILDER::out(b.netlist().get_atom_by_id(0), DB_COMB_OUT), next, DB_DATA_B);
      prev = next;
    }
    if (!b.netlist().verify(&problem)) return false;
    const CDB_ATOM_OTERM* first = NETLIST_BUILDER::out(b.netlist().get_atom_by_id(0), DB_COMB_OUT);
    const unsigned chained = i % 40;  // atoms after a0: a0 feeds both inputs of a1 and input B of the rest
    if (first->fanout_count() != (chained == 0 ? 0 : chained + 1)) {
      problem = "fan-out " + std::to_string(first->fanout_count()) + " in netlist " + std::to_string(i);
      return false;
    }
    if (i % 7 == 0) kept.push_back(b.release());
    return true;
  };
  auto run = [&](unsigned from, unsigned to, std::string* problem) {
    std::vector<std::unique_ptr<CDB_ATOM_NETLIST>> kept;
    for (unsigned i = from; i < to; ++i) {
      if (!make(i, kept, *problem)) return;
    }
    for (const auto& n : kept) {
      if (!n->verify(problem)) return;
    }
  };
  std::string problems[4];
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) threads.emplace_back(run, 1000 * t, 1000 * t + 600, &problems[t]);
  for (std::thread& t : threads) t.join();
  for (const std::string& problem : problems) EXPECT_EQ(problem, "");
}

// Chunks given back are kept within the one room the huge-page resource shares: kept and counted
// while there is room, given back (not counted) when the room is full; a kept chunk is handed out
// again for its size, and releasing leaves nothing counted.
TEST(CdbTermLinks, FreedChunksKeepWithinTheSharedRoom) {
  constexpr std::size_t k_bytes = std::size_t{4} << 20;
  platform::release_kept_huge_pages();
  ASSERT_EQ(platform::kept_memory_bytes(), 0u);
  platform::CDB_TERM_WINDOW* window = platform::CDB_TERM_WINDOWS::open();
  void* a = platform::CDB_TERM_WINDOWS::take(window, k_bytes);
  void* b = platform::CDB_TERM_WINDOWS::take(window, k_bytes);
  std::memset(a, 1, k_bytes);
  std::memset(b, 2, k_bytes);
  platform::CDB_TERM_WINDOWS::give(window, a, k_bytes);
  EXPECT_EQ(platform::kept_memory_bytes(), k_bytes);
  const std::size_t rest = platform::kept_memory_limit() - k_bytes;
  ASSERT_TRUE(platform::take_kept_room(rest));  // another keeper fills the room
  platform::CDB_TERM_WINDOWS::give(window, b, k_bytes);
  EXPECT_EQ(platform::kept_memory_bytes(), k_bytes + rest);
  platform::give_kept_room(rest);
  void* again = platform::CDB_TERM_WINDOWS::take(window, k_bytes);
  EXPECT_TRUE(again == a || again == b);
  std::memset(again, 3, k_bytes);
  EXPECT_LE(platform::kept_memory_bytes(), k_bytes);
  platform::CDB_TERM_WINDOWS::give(window, again, k_bytes);
  platform::release_kept_huge_pages();
  EXPECT_EQ(platform::kept_memory_bytes(), 0u);
}

// The rooms a bulk reader faults in ahead are where the netlist then grows: once the arena's chunk
// is nearly used, the chunk it gives as the next one is where the next atoms go (and a name too long
// for it takes a chunk of its own, leaving it for later); the tables' rooms lie just past what they
// hold. The netlist stays sound across the switch.
TEST(CdbTermLinks, GrowthRoomsAreWhereTheNetlistGrows) {
  NETLIST_BUILDER b("rooms");
  CDB_ATOM_NETLIST& n = b.netlist();
  n.reserve_atoms(4000);
  CDB_ATOM_NODE* first = b.lut("a0", 2);
  auto rooms = n.growth_rooms();
  auto inside = [](const std::pair<void*, size_t>& room, const void* p) {
    const auto* at = static_cast<const std::byte*>(p);
    const auto* begin = static_cast<const std::byte*>(room.first);
    return at >= begin && at < begin + room.second;
  };
  ASSERT_NE(rooms[0].first, nullptr);
  ASSERT_NE(rooms[1].first, nullptr);  // the first chunk is far smaller than a huge page
  EXPECT_FALSE(inside(rooms[0], rooms[1].first));
  for (size_t table = 2; table < rooms.size(); ++table) EXPECT_GT(rooms[table].second, 0u) << table;
  const auto spare = rooms[1];
  // A name longer than the next chunk goes elsewhere; the next chunk is still the next.
  const std::string long_name(spare.second + 1, 'x');
  CDB_ATOM_NODE* big = b.lut(long_name, 1);
  EXPECT_FALSE(inside(spare, big));
  EXPECT_EQ(n.growth_rooms()[1], spare);
  CDB_ATOM_NODE* prev = first;
  bool reached = false;
  for (unsigned i = 1; i < 4000 && !reached; ++i) {
    const auto before = n.growth_rooms();
    CDB_ATOM_NODE* atom = b.lut("a" + std::to_string(i), 2);
    b.wire(prev, DB_COMB_OUT, atom, DB_DATA_A);
    EXPECT_TRUE(inside(before[0], atom) || inside(before[1], atom)) << i;
    reached = inside(spare, atom);
    // The atoms by id (4 bytes each) and the netlist's atom list (a pointer each) grow into their rooms.
    const auto after = n.growth_rooms();
    EXPECT_EQ(static_cast<const std::byte*>(after[2].first), static_cast<const std::byte*>(before[2].first) + 4) << i;
    EXPECT_EQ(static_cast<const std::byte*>(after[4].first),
              static_cast<const std::byte*>(before[4].first) + sizeof(CDB_ATOM_NODE*))
        << i;
    prev = atom;
  }
  EXPECT_TRUE(reached);
  b.wire(prev, DB_COMB_OUT, big, DB_DATA_A);
  EXPECT_EQ(big->get_name(), long_name);
  expect_sound(n);
}

}  // namespace
