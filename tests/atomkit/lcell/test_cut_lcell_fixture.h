// Fixture pieces of the logic-cell tests: cells with every logic-cell port, a sink that gives an
// output fan-out, masks, a brute-force truth-table oracle and the internal-error catcher.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cut_lcell_util.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace cut_lc_test {

using platform::test::NETLIST_BUILDER;

// A logic cell of `type` with every data input of its kind, cin, sharein and the four outputs.
inline CDB_ATOM_NODE* cell(NETLIST_BUILDER& b, const std::string& name,
                           CDB_ATOM_TYPE type = CDB_ATOM_DRAVON_LCELL_COMB_ENUM,
                           const std::vector<CDB_IPORT_SLOT>& extra_in = {},
                           const std::vector<CDB_OPORT_SLOT>& extra_out = {}) {
  const unsigned data = type == CDB_ATOM_PELGAR_LCELL_COMB_ENUM ? 8 : 7;
  std::vector<CDB_IPORT_SLOT> in;
  for (unsigned i = 0; i < data; ++i) in.push_back({static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + i), 0});
  in.push_back({DB_CARRY_IN, 0});
  in.push_back({DB_SHARE_IN, 0});
  in.insert(in.end(), extra_in.begin(), extra_in.end());
  std::vector<CDB_OPORT_SLOT> out = {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}, {DB_SHARE_OUT, 0}};
  out.insert(out.end(), extra_out.begin(), extra_out.end());
  return b.atom(type, name, in, out);
}

inline CDB_ATOM_ITERM* in(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  return NETLIST_BUILDER::in(atom, port);
}
inline CDB_ATOM_OTERM* out(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  return NETLIST_BUILDER::out(atom, port);
}
inline DB_INPUT_PORT_TYPE data(unsigned i) {
  return static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + i);
}

// Gives the output a fan-out: a register fed by it.
inline CDB_ATOM_NODE* sink(NETLIST_BUILDER& b, CDB_ATOM_OTERM* from, const std::string& name) {
  CDB_ATOM_NODE* ff = b.ff(name);
  b.wire(from, ff, DB_DATA_IN);
  return ff;
}

inline void set_mask(CDB_ATOM_NODE* atom, unsigned inputs, uint64_t value) {
  CDB_LCELL_COMB_VIEW(atom).set_lutmask(atom, CDB_LUTMASK(inputs, value), false);
}

// A wire the router made: a logic cell that passes dataa through, with the router's mark.
inline CDB_ATOM_NODE* router_wire(NETLIST_BUILDER& b, const std::string& name) {
  CDB_ATOM_NODE* w = cell(b, name);
  set_mask(w, 6, 0xAAAAAAAAAAAAAAAAull);
  w->set_bit(CDB_ATOM_BITS_ROUTER_CREATED);
  return w;
}

using platform::test::internal_error_text;

// The texts of the ECUT_ATOM_CONTENT_NOT_SUPPORTED reports posted while `run` runs: what a query met
// in a design that it cannot handle.
template <typename RUN>
std::vector<std::string> reports_of(RUN run) {
  platform::MSG_CAPTURE capture;
  run();
  std::vector<std::string> texts;
  for (const platform::MSG_RECORD& m : capture.messages()) {
    if (m.id_name == "ECUT_ATOM_CONTENT_NOT_SUPPORTED") texts.push_back(m.text);
  }
  return texts;
}

// Brute-force facts about an n-input truth table, entry by entry.
struct TRUTH_TABLE {
  unsigned n;
  uint64_t table;
  bool at(unsigned x) const { return (table >> x) & 1u; }
  bool depends_on(unsigned i) const {
    for (unsigned x = 0; x < (1u << n); ++x) {
      if (at(x) != at(x ^ (1u << i))) return true;
    }
    return false;
  }
  unsigned support() const {
    unsigned s = 0;
    for (unsigned i = 0; i < n; ++i) s |= depends_on(i) ? 1u << i : 0u;
    return s;
  }
  // Whether the table is f(x) == op over the inputs of `s`, for every entry.
  template <typename OP>
  bool is(unsigned s, OP op) const {
    for (unsigned x = 0; x < (1u << n); ++x) {
      if (at(x) != op(x & s, s)) return false;
    }
    return true;
  }
  CUT_LCELL_UTIL::COMB_LOGIC_TYPE classify() const {
    const unsigned s = support();
    const int k = __builtin_popcount(s);
    if (k == 0) return CUT_LCELL_UTIL::CONSTANT;
    const auto all = [](unsigned v, unsigned m) { return v == m; };
    const auto any = [](unsigned v, unsigned) { return v != 0; };
    if (k == 1) return is(s, all) ? CUT_LCELL_UTIL::WIRE : CUT_LCELL_UTIL::INVERTER;
    if (is(s, all)) return CUT_LCELL_UTIL::AND;
    if (is(s, any)) return CUT_LCELL_UTIL::OR;
    if (is(s, [&](unsigned v, unsigned m) { return !all(v, m); })) return CUT_LCELL_UTIL::NAND;
    if (is(s, [&](unsigned v, unsigned m) { return !any(v, m); })) return CUT_LCELL_UTIL::NOR;
    return CUT_LCELL_UTIL::COMPLEX;
  }
};

}  // namespace cut_lc_test
