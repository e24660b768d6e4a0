// Fixture of the tests of logic-cell rewrites: a cell whose every LUT-side port is fed by a source of
// its own, and the functions its used outputs compute of those source signals, evaluated entry by
// entry from the cell's stored masks. Comparing the functions before and after a rewrite, for every
// combination of the sources, is the oracle of absorption, rotation and recomputation.
#pragma once

#include <array>
#include <random>
#include <string>
#include <vector>

#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"

namespace cut_lc_test {

// The ports fed by sources, in signal order: a..h, sharein, cin.
inline constexpr DB_INPUT_PORT_TYPE k_rig_ports[10] = {DB_DATA_A,   DB_DATA_B,  DB_DATA_C, DB_DATA_D,
                                                       DB_DATA_E,   DB_DATA_F,  DB_DATA_G, DB_DATA_H,
                                                       DB_SHARE_IN, DB_CARRY_IN};
inline constexpr unsigned k_signals = 10;

struct USED {
  bool comb = false, sum = false, cout = false, share = false;
};

struct CELL_RIG {
  CDB_ATOM_NODE* cell = nullptr;
  USED used;
  std::vector<CDB_ATOM_OTERM*> sources;  // source s drives the port k_rig_ports[s] at the start
};

// A cell of `type` with the given outputs in use and every port it has fed by a register of its own.
inline CELL_RIG make_rig(NETLIST_BUILDER& b, const std::string& name, CDB_ATOM_TYPE type, USED used) {
  CELL_RIG rig;
  rig.cell = cell(b, name, type);
  rig.used = used;
  for (unsigned s = 0; s < k_signals; ++s) {
    CDB_ATOM_NODE* src = b.ff(name + "_s" + std::to_string(s));
    rig.sources.push_back(out(src, DB_REG_OUT));
    if (rig.cell->get_input_term_by_type(k_rig_ports[s]) != nullptr)
      b.wire(rig.sources.back(), rig.cell, k_rig_ports[s]);
  }
  const struct {
    bool on;
    DB_OUTPUT_PORT_TYPE port;
  } outputs[] = {{used.comb, DB_COMB_OUT},
                 {used.sum, DB_SUM_OUT},
                 {used.cout, DB_CARRY_OUT},
                 {used.share, DB_SHARE_OUT}};
  for (const auto& o : outputs) {
    if (o.on) sink(b, out(rig.cell, o.port), name + "_sink" + std::to_string(o.port));
  }
  return rig;
}

// The masks of a cell, as stored.
struct STORED_MASKS {
  uint64_t lut = 0, adder = 0, share = 0;
  bool operator==(const STORED_MASKS&) const = default;
};

inline STORED_MASKS stored_masks(const CDB_ATOM_NODE* atom) {
  const CDB_LCELL_COMB_VIEW view(atom);
  return {view.get_lutmask(), view.get_adder_lutmask(true), view.get_share_lutmask()};
}

inline void store_masks(CDB_ATOM_NODE* atom, const STORED_MASKS& m) {
  const CDB_LCELL_COMB_VIEW view(atom);
  view.set_lutmask(atom, CDB_LUTMASK(6, m.lut), false);
  view.set_carry_lutmask(atom, CDB_LUTMASK(5, m.adder & 0xFFFFFFFFull), false);
  view.set_share_lutmask(atom, CDB_LUTMASK(4, m.share & 0xFFFFull), false);
}

inline STORED_MASKS random_masks(std::mt19937_64& rng) {
  return {rng(), rng() & 0xFFFFFFFFull, rng() & 0xFFFFull};
}
// The masks of a real cell: one 64-bit mask, the adder reading its quarters F0 and F2 (F2 with f in
// d's place), shareout its quarter F2.
inline STORED_MASKS consistent_masks(uint64_t x) {
  return {x, (x & 0xFFFFull) | ((x >> 32 & 0xFFFFull) << 16), x >> 32 & 0xFFFFull};
}
inline STORED_MASKS consistent_masks(std::mt19937_64& rng) {
  return consistent_masks(rng());
}

// What the outputs compute for the values on the ports (bit k of `ports`: port k_rig_ports[k]).
//   Dravon:  comb = e ? (f ? F3[n'] : F1[n']) : (f ? F2[n] : F0[n]), n' with g for c when extended;
//            second adder operand !P1[a,b,c,f] (sharein in shared mode); share S[a,b,c,d].
//   Pelgar:  comb a plain six-input LUT, or, extended, h ? upper(a,b,f,g,e) : lower(a,b,c,d,e);
//            second adder operand !P1[a,b,c,d].
struct OUTPUTS {
  bool comb, sum, cout, share;
};

inline OUTPUTS evaluate(const CDB_ATOM_NODE* atom, unsigned ports) {
  const auto v = [ports](unsigned k) { return (ports >> k) & 1u; };
  const unsigned a = v(0), b = v(1), c = v(2), d = v(3), e = v(4), f = v(5), g = v(6), h = v(7), si = v(8),
                 ci = v(9);
  const STORED_MASKS m = stored_masks(atom);
  const bool ext = atom->test_bit(CDB_ATOM_BITS_EXTENDED_LUT);
  const bool shr = atom->test_bit(CDB_ATOM_BITS_SHARED_ARITH);
  const bool pelgar = atom->get_atom_type() == CDB_ATOM_PELGAR_LCELL_COMB_ENUM;
  const auto bit = [](uint64_t mask, unsigned i) { return ((mask >> i) & 1u) != 0; };
  OUTPUTS o{};
  const unsigned abcd = a | b << 1 | c << 2 | d << 3;
  if (pelgar && ext) {
    o.comb = h ? bit(m.lut >> 32, a | b << 1 | f << 2 | g << 3 | e << 4) : bit(m.lut, abcd | e << 4);
  } else if (ext) {
    const unsigned abgd = a | b << 1 | g << 2 | d << 3;
    o.comb = e ? bit(m.lut, (f ? 48 : 16) + abgd) : bit(m.lut, (f ? 32 : 0) + abcd);
  } else {
    o.comb = bit(m.lut, abcd | e << 4 | f << 5);
  }
  const bool p = bit(m.adder, abcd);
  const bool q = shr ? si != 0 : !bit(m.adder, 16 + (pelgar ? abcd : (a | b << 1 | c << 2 | f << 3)));
  o.sum = p ^ q ^ (ci != 0);
  o.cout = (p + q + ci) >= 2;
  o.share = bit(m.share, abcd);
  return o;
}

// The functions of the used outputs over the source signals (bit s of an entry: source s). A port
// reads its term's source, complemented when the term is inverted; an open port reads 0.
struct FUNCTIONS {
  std::vector<uint8_t> comb, sum, cout, share;
  bool operator==(const FUNCTIONS&) const = default;
};

inline FUNCTIONS functions(const CELL_RIG& rig) {
  FUNCTIONS fn;
  // Which source feeds each port, and whether it is inverted.
  int from[k_signals];
  bool inverted[k_signals];
  for (unsigned k = 0; k < k_signals; ++k) {
    from[k] = -1;
    inverted[k] = false;
    const CDB_ATOM_ITERM* term = rig.cell->get_input_term_by_type(k_rig_ports[k]);
    if (term == nullptr || !term->is_connected(false)) continue;
    for (unsigned s = 0; s < k_signals; ++s) {
      if (term->get_source() == rig.sources[s]) from[k] = static_cast<int>(s);
    }
    inverted[k] = term->is_inverted();
  }
  for (unsigned x = 0; x < (1u << k_signals); ++x) {
    unsigned ports = 0;
    for (unsigned k = 0; k < k_signals; ++k) {
      const bool value = from[k] >= 0 && ((x >> from[k]) & 1u);
      ports |= static_cast<unsigned>(value != inverted[k]) << k;
    }
    const OUTPUTS o = evaluate(rig.cell, ports);
    if (rig.used.comb) fn.comb.push_back(o.comb);
    if (rig.used.sum) fn.sum.push_back(o.sum);
    if (rig.used.cout) fn.cout.push_back(o.cout);
    if (rig.used.share) fn.share.push_back(o.share);
  }
  return fn;
}

inline bool any_inverted(const CDB_ATOM_NODE* atom) {
  for (DB_INPUT_PORT_TYPE port : k_rig_ports) {
    const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(port);
    if (term != nullptr && term->is_inverted()) return true;
  }
  return false;
}

// A fresh netlist per test, and rigs of any kind and mode in it.
class REWRITE_FIXTURE : public ::testing::Test {
 protected:
  NETLIST_BUILDER b{"top"};

  CELL_RIG rig(CDB_ATOM_TYPE type, USED used, const STORED_MASKS& masks, bool ext = false, bool shr = false) {
    CELL_RIG r = make_rig(b, "c" + std::to_string(m_count++), type, used);
    store_masks(r.cell, masks);
    r.cell->set_bit(CDB_ATOM_BITS_EXTENDED_LUT, ext);
    r.cell->set_bit(CDB_ATOM_BITS_SHARED_ARITH, shr);
    return r;
  }

 private:
  int m_count = 0;
};

}  // namespace cut_lc_test
