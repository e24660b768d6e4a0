// Tests of CUT_ATOM_UTIL collections: atoms by type, destinations (through delay chains, rings
// included) and chains of registers in series (rings included).
#include "tests/atomkit/core/test_cut_atom_util_fixture.h"

namespace {

using namespace cut_au_test;
using ATOMS = std::vector<CDB_ATOM_NODE*>;
// Checks the collectors that gather atoms by type, from the destinations of an output, through
// delay chains and along registers in series. Small netlists are wired by helpers, and the
// collected vectors are compared with their order and duplicates. The collectors treat the
// caller's vector differently: the one by type demands an empty vector, the untyped delay-chain
// one scans what is already there, and the series one replaces it. Rings are included because a
// walk that did not notice a repeated atom would not end.
constexpr CDB_TRAVERSE kFlat = CDB_TRAVERSE::FLATTEN;

bool only_ff(const CDB_ATOM_NODE* atom) {
  return atom->is_ff();
}
// Selects by name, so that registers of the same kind as the seed can still be refused in the
// series test.
bool only_b(const CDB_ATOM_NODE* atom) {
  return atom->get_name() == "b";
}

TEST(CutAtomUtilCollect, AtomsByType) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* f1 = b.ff("f1");
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  CDB_ATOM_BLACKBOX* box = b.box("box", {}, {});
  NETLIST_BUILDER child = b.child(box, "child");
  CDB_ATOM_NODE* f2 = child.ff("f2");
  // The enum maximum is no atom type of its own and stands for any type, so the first row returns
  // registers and LUT alike.
  const auto any = static_cast<CDB_ATOM_TYPE>(dsym_get_max_cdb_atom_type());
  struct ROW {
    CDB_ATOM_TYPE type;
    CUT_ATOM_FILTER filter;
    ATOMS expected;
  };
  // The atoms of top come before f2 from the child netlist, and the box itself is not returned
  // even when any type is asked for.
  const ROW rows[] = {
      {any, nullptr, {f1, lut, f2}},
      {any, only_ff, {f1, f2}},
      {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, nullptr, {lut}},
      {CDB_ATOM_MAC_52_ENUM, nullptr, {}},
  };
  for (const ROW& row : rows) {
    ATOMS got;
    CUT_ATOM_UTIL::get_atoms_by_type(got, &b.netlist(), row.type, row.filter);
    EXPECT_EQ(got, row.expected);
  }
  ATOMS full{f1};
  EXPECT_EQ(internal_error_text([&] { CUT_ATOM_UTIL::get_atoms_by_type(full, &b.netlist(), any, nullptr); }),
            "atom_vec.empty()");
  // The vector is still not empty, yet the netlist is what gets reported, so the null check has to
  // come before the emptiness check.
  EXPECT_EQ(internal_error_text([&] { CUT_ATOM_UTIL::get_atoms_by_type(full, nullptr, any, nullptr); }),
            "atom_netlist != NULL");
}

TEST(CutAtomUtilCollect, DestinationsKeepDuplicates) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_NODE* lut = b.lut("lut", 2);
  CDB_ATOM_NODE* ff = b.ff("ff");
  b.wire(src, DB_REG_OUT, lut, DB_DATA_A);
  b.wire(src, DB_REG_OUT, ff, DB_DATA_IN);
  // A second connection to the same LUT. The destinations follow the order of wiring, one entry
  // per connection, which gives lut, ff, lut.
  b.wire(src, DB_REG_OUT, lut, DB_DATA_B);
  ATOMS got;
  CUT_ATOM_UTIL::get_atoms_via_atom_oterm(got, src, DB_REG_OUT, 0, nullptr, kFlat);
  EXPECT_EQ(got, (ATOMS{lut, ff, lut}));
  got.clear();
  CUT_ATOM_UTIL::get_atoms_via_atom_oterm(got, src, DB_REG_OUT, 0, only_ff, kFlat);
  EXPECT_EQ(got, (ATOMS{ff}));
  got.clear();
  // An output without destinations gives an empty result, not an error.
  CUT_ATOM_UTIL::get_atoms_via_atom_oterm(got, ff, DB_REG_OUT, 0, nullptr, kFlat);
  EXPECT_TRUE(got.empty());
}

// Links from -> to through data ports, recording the usages the typed collectors read.
void link(NETLIST_BUILDER& b, CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, unsigned short in_index = 0) {
  // The driver decides the output port. Anything that is not a delay chain is taken for a
  // register, so passing a LUT as driver would pick the wrong port.
  const DB_OUTPUT_PORT_TYPE out = from->has_kind(CDB_KIND_DELAY_CHAIN) ? DB_DATA_OUT : DB_REG_OUT;
  used_wire(b, from, out, to, DB_DATA_IN, in_index);
}
// A LUT fed at DB_DATA_A: the end of a delay-chain path.
CDB_ATOM_NODE* end_lut(NETLIST_BUILDER& b, CDB_ATOM_NODE* from, const std::string& name) {
  CDB_ATOM_NODE* lut = b.lut(name, 1);
  // The input used is DB_DATA_A, where link uses DB_DATA_IN. That lets a typed collector asked for
  // DB_DATA_A pick these LUTs and pass over registers and delay chains.
  used_wire(b, from, from->has_kind(CDB_KIND_DELAY_CHAIN) ? DB_DATA_OUT : DB_REG_OUT, lut, DB_DATA_A);
  return lut;
}
// A delay chain with a second data input, to close rings without cutting the path into it.
CDB_ATOM_NODE* ring_delay_chain(NETLIST_BUILDER& b, const std::string& name) {
  // Index 0 takes the way in and index 1 the feedback, which is why the ring cases pass 1 to link.
  return b.atom(delay_chain_type(), name, {{DB_DATA_IN, 0}, {DB_DATA_IN, 1}}, {{DB_DATA_OUT, 0}});
}

// Delay-chain netlists behind `src`; each returns the LUTs the collectors must find, in order.
struct CHAIN_CASE {
  const char* name;
  // A plain function pointer, so the lambdas below cannot capture anything and get builder and
  // source as arguments.
  ATOMS (*build)(NETLIST_BUILDER& b, CDB_ATOM_NODE* src);
};

const CHAIN_CASE k_chain_cases[] = {
    {"one delay chain feeding two LUTs",
     [](NETLIST_BUILDER& b, CDB_ATOM_NODE* src) {
       CDB_ATOM_NODE* dc = delay_chain(b, "dc");
       link(b, src, dc);
       CDB_ATOM_NODE* l1 = end_lut(b, dc, "l1");
       CDB_ATOM_NODE* l2 = end_lut(b, dc, "l2");
       return ATOMS{l1, l2};
     }},
    {"six delay chains in a row",
     [](NETLIST_BUILDER& b, CDB_ATOM_NODE* src) {
       // Each round hangs a new delay chain on the last one, src to dc0 up to dc5. Looking through
       // a single level would leave dc1 in the result instead of the LUT.
       CDB_ATOM_NODE* prev = src;
       for (int i = 0; i < 6; ++i) {
         CDB_ATOM_NODE* dc = delay_chain(b, "dc" + std::to_string(i));
         link(b, prev, dc);
         prev = dc;
       }
       return ATOMS{end_lut(b, prev, "end")};
     }},
    {"ring of delay chains",
     [](NETLIST_BUILDER& b, CDB_ATOM_NODE* src) {
       CDB_ATOM_NODE* d1 = ring_delay_chain(b, "d1");
       CDB_ATOM_NODE* d2 = delay_chain(b, "d2");
       // Wired to src before d1, so it comes first among the destinations and must keep that place
       // once d1 has been replaced by what lies behind it.
       CDB_ATOM_NODE* direct = end_lut(b, src, "direct");
       link(b, src, d1);
       link(b, d1, d2);
       CDB_ATOM_NODE* out = end_lut(b, d2, "out");
       // Closes the ring after out is attached. Replacing delay chains takes {direct, d1} to
       // {direct, d2}, then to {direct, out, d1}; d1 was looked through already and must be
       // dropped, not expanded again.
       link(b, d2, d1, 1);
       return ATOMS{direct, out};
     }},
    {"delay chain feeding itself",
     [](NETLIST_BUILDER& b, CDB_ATOM_NODE* src) {
       CDB_ATOM_NODE* self = ring_delay_chain(b, "self");
       link(b, src, self);
       // The delay chain is its own first destination, ahead of the LUT. It must vanish from the
       // result without hiding the LUT behind it.
       link(b, self, self, 1);
       return ATOMS{end_lut(b, self, "out")};
     }},
};

TEST(CutAtomUtilCollect, SkipDelayChainsToAFixedPoint) {
  for (const CHAIN_CASE& c : k_chain_cases) {
    SCOPED_TRACE(c.name);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* src = b.ff("src");
    const ATOMS expected = c.build(b, src);

    ATOMS got;
    CUT_ATOM_UTIL::get_atoms_via_atom_oterm_skip_delay_chains(got, src, DB_REG_OUT, 0, nullptr, kFlat);
    EXPECT_EQ(got, expected);

    ATOMS typed;
    // No filter here: the input kind and basic type do the selecting, and since the paths end in
    // LUTs fed at DB_DATA_A, the list must be the same.
    CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type_skip_delay_chains(
        src, DB_REG_OUT, DB_DATA_A, CDB_ATOM_LCELL_COMB_ENUM, &typed, kFlat);
    EXPECT_EQ(typed, expected);
  }
}

TEST(CutAtomUtilCollect, SkipDelayChainsFiltersEverythingScanned) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_NODE* dc = delay_chain(b, "dc");
  link(b, src, dc);
  CDB_ATOM_NODE* reg = b.ff("reg");
  link(b, dc, reg);
  end_lut(b, dc, "lut");
  CDB_ATOM_NODE* earlier_lut = b.lut("earlier", 1);
  ATOMS got{earlier_lut};  // the caller's content is scanned too
  // The vector starts as {earlier}, gains dc, and dc gives way to reg and lut. The filter then
  // removes both LUTs, including the one the caller put in, and leaves reg.
  CUT_ATOM_UTIL::get_atoms_via_atom_oterm_skip_delay_chains(got, src, DB_REG_OUT, 0, only_ff, kFlat);
  EXPECT_EQ(got, ATOMS{reg});
}

TEST(CutAtomUtilCollect, TypedCollectorLooksIntoDelayChainsOnlyWhenAsked) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_NODE* dc = delay_chain(b, "dc");
  // Wired before l2, so with skipping, l1 takes the place of dc and precedes l2.
  link(b, src, dc);
  CDB_ATOM_NODE* l1 = end_lut(b, dc, "l1");
  CDB_ATOM_NODE* l2 = end_lut(b, src, "l2");
  // As with atom types, the maximum of each enum stands for "any" in the rows below.
  const auto any_out = static_cast<DB_OUTPUT_PORT_TYPE>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
  const auto any_in = static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
  const auto any_basic = static_cast<CDB_ATOM_BASIC_TYPE>(dsym_get_max_cdb_atom_basic_type());
  struct ROW {
    const char* name;
    DB_OUTPUT_PORT_TYPE out;
    DB_INPUT_PORT_TYPE in;
    CDB_ATOM_BASIC_TYPE basic;
    bool skip;
    ATOMS expected;
  };
  const ROW rows[] = {
      {"no skipping", DB_REG_OUT, DB_DATA_A, any_basic, false, {l2}},
      {"skipping", DB_REG_OUT, DB_DATA_A, any_basic, true, {l1, l2}},
      {"skipping, registers only", DB_REG_OUT, DB_DATA_A, CDB_ATOM_FF_ENUM, true, {}},
      {"any output kind", any_out, DB_DATA_A, CDB_ATOM_LCELL_COMB_ENUM, true, {l1, l2}},
      // A destination used as the input kind is taken as it is, even a delay chain.
      {"any input kind", DB_REG_OUT, any_in, any_basic, true, {dc, l2}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    ATOMS got;
    CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type(src, row.out, row.in, row.basic, &got, 0, row.skip,
                                                       kFlat);
    EXPECT_EQ(got, row.expected);
  }
  ATOMS got;
  // The output was wired as DB_REG_OUT, so asking for DB_COMB_OUT is a caller's mistake and raises
  // an error instead of giving an empty result. This overload takes neither an output index nor a
  // skip flag.
  EXPECT_EQ(internal_error_text([&] {
              CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type(src, DB_COMB_OUT, DB_DATA_A, any_basic, &got,
                                                                 kFlat);
            }),
            "port_map.port_type_index == oterm_type");
  EXPECT_EQ(internal_error_text([&] {
              CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type(nullptr, DB_REG_OUT, DB_DATA_A, any_basic,
                                                                 &got, 0, false, kFlat);
            }),
            "start_atom != NULL");
  EXPECT_EQ(internal_error_text([&] {
              CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type(src, DB_REG_OUT, DB_DATA_A, any_basic,
                                                                 nullptr, 0, false, kFlat);
            }),
            "atom_vec != NULL");
}

// Registers in series: a -> b -> c and variations, asked from seed b.
struct SERIES_CASE {
  const char* name;
  void (*build)(NETLIST_BUILDER& b, CDB_ATOM_NODE* a, CDB_ATOM_NODE* bb, CDB_ATOM_NODE* c);
  CUT_ATOM_FILTER filter;
  std::vector<const char*> expected;
  // Position of b in the expected chain, which the collector returns: 1 in a, b, c, but 2 in the
  // ring's c, a, b.
  int seed_index;
};

const SERIES_CASE k_series_cases[] = {
    {"plain chain",
     [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a, CDB_ATOM_NODE* bb, CDB_ATOM_NODE* c) {
       link(b, a, bb);
       link(b, bb, c);
     },
     nullptr,
     {"a", "b", "c"},
     1},
    {"other kind between a and b",
     [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a, CDB_ATOM_NODE* bb, CDB_ATOM_NODE* c) {
       CDB_ATOM_NODE* dc = delay_chain(b, "dc");
       link(b, a, dc);
       link(b, dc, bb);
       // link wires a delay chain from DB_DATA_OUT, while the series walk is asked for DB_REG_OUT,
       // so the output is given that usage after linking. The walk then passes through dc to a
       // without listing dc.
       NETLIST_BUILDER::out(dc, DB_DATA_OUT)->set_usage(DB_REG_OUT);
       link(b, bb, c);
     },
     nullptr,
     {"a", "b", "c"},
     1},
    {"b drives two registers",
     [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a, CDB_ATOM_NODE* bb, CDB_ATOM_NODE* c) {
       link(b, a, bb);
       link(b, bb, c);
       // With two destinations there is no single next register, so the forward walk stops at b
       // and neither c nor d is taken. The backward walk still finds a.
       link(b, bb, b.ff("d"));
     },
     nullptr,
     {"a", "b"},
     1},
    {"filter stops both walks",
     [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a, CDB_ATOM_NODE* bb, CDB_ATOM_NODE* c) {
       // a and c are registers too, but the filter refuses them, so the seed stays alone at index
       // 0.
       link(b, a, bb);
       link(b, bb, c);
     },
     only_b,
     {"b"},
     0},
    {"ring a -> b -> c -> a",
     [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a, CDB_ATOM_NODE* bb, CDB_ATOM_NODE* c) {
       link(b, a, bb);
       link(b, bb, c);
       // The walk back from b collects a, then c, and stops on meeting b again. That puts the seed
       // last, and the forward walk must not add c a second time.
       link(b, c, a);
     },
     nullptr,
     {"c", "a", "b"},
     2},
    {"ring through another kind",
     [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a, CDB_ATOM_NODE* bb, CDB_ATOM_NODE*) {
       // b <- x <- y <- x: the walk back never meets b again, only x.
       CDB_ATOM_NODE* x = delay_chain(b, "x");
       CDB_ATOM_NODE* y = delay_chain(b, "y");
       link(b, x, bb);
       link(b, y, x);
       // x now drives both b and y, so the walk back goes x, y, x. Neither is a register, so
       // checking just the collected atoms for repeats would not end it.
       link(b, x, y);
       for (CDB_ATOM_NODE* dc : {x, y}) NETLIST_BUILDER::out(dc, DB_DATA_OUT)->set_usage(DB_REG_OUT);
       (void)a;
     },
     nullptr,
     {"b"},
     0},
};

TEST(CutAtomUtilCollect, SeriesChains) {
  for (const SERIES_CASE& c : k_series_cases) {
    SCOPED_TRACE(c.name);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* a = b.ff("a");
    CDB_ATOM_NODE* bb = b.ff("b");
    CDB_ATOM_NODE* cc = b.ff("c");
    c.build(b, a, bb, cc);
    // Stale content is replaced.
    ATOMS got{cc, cc};
    // The two zeros are the indexes of the input and output ports to follow.
    const int seed_at = CUT_ATOM_UTIL::get_atoms_of_same_type_connected_in_series(
        bb, DB_DATA_IN, DB_REG_OUT, &got, 0, 0, c.filter, kFlat);
    // The table is built before any atoms exist, so it holds names, and the result is turned into
    // names for the comparison.
    std::vector<std::string> names;
    for (CDB_ATOM_NODE* atom : got) names.push_back(atom->get_name());
    EXPECT_EQ(names, std::vector<std::string>(c.expected.begin(), c.expected.end()));
    EXPECT_EQ(seed_at, c.seed_index);
  }
  EXPECT_EQ(internal_error_text([] {
              ATOMS v;
              CUT_ATOM_UTIL::get_atoms_of_same_type_connected_in_series(nullptr, DB_DATA_IN, DB_REG_OUT, &v,
                                                                        0, 0, nullptr, CDB_TRAVERSE::FLATTEN);
            }),
            "seed_atom");
}

}  // namespace
