// Test fixtures for atom netlists: a small builder that states a netlist in a few lines, and the
// loader of the example netlist files under tests/data/netlists.
#pragma once

// Overview
//   NETLIST_BUILDER b("top");
//   auto* a = b.lut("a", 4);                       // DB_DATA_A..DB_DATA_D in, DB_COMB_OUT out
//   auto* f = b.ff("f");                           // DB_DATA_IN, DB_CLOCK, DB_CLEAR in, DB_REG_OUT out
//   b.wire(a, DB_COMB_OUT, f, DB_DATA_IN);
//   b.vcc(f, DB_CLEAR);
//   auto* box = b.box("sub", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
//   NETLIST_BUILDER sub = b.child(box, "sub_netlist");   // a builder over the child netlist
//   sub.wire(sub.inside(box, DB_DATA_A), sub.lut("l", 1), DB_DATA_A);
//   std::unique_ptr<CDB_ATOM_NETLIST> top = b.release();
//
//   auto netlist = platform::test::load_fixture("small");  // tests/data/netlists/small.json
//
// A builder misused (a port the atom does not have) throws std::logic_error naming the mistake.

#include <memory>
#include <string>
#include <vector>

#include "platform/netlist/cdb_atom_netlist.h"

namespace platform::test {

class NETLIST_BUILDER {
 public:
  // Builds a new root netlist, owned by the builder until release().
  explicit NETLIST_BUILDER(const std::string& name);
  // Builds into a netlist that someone else owns (a child netlist, say).
  explicit NETLIST_BUILDER(CDB_ATOM_NETLIST& netlist);

  CDB_ATOM_NETLIST& netlist() const { return *m_netlist; }
  // The root netlist this builder made (null for a builder over an existing netlist).
  std::unique_ptr<CDB_ATOM_NETLIST> release() { return std::move(m_owned); }

  // A LUT with `inputs` data inputs DB_DATA_A, DB_DATA_B, ... (1 to 6) and the output DB_COMB_OUT.
  CDB_ATOM_NODE* lut(const std::string& name, unsigned inputs);
  // A flip-flop: inputs DB_DATA_IN, DB_CLOCK, DB_CLEAR; output DB_REG_OUT.
  CDB_ATOM_NODE* ff(const std::string& name);
  CDB_ATOM_NODE* atom(CDB_ATOM_TYPE type, const std::string& name, const std::vector<CDB_IPORT_SLOT>& in,
                      const std::vector<CDB_OPORT_SLOT>& out);
  CDB_ATOM_BLACKBOX* box(const std::string& name, const std::vector<CDB_IPORT_SLOT>& in,
                         const std::vector<CDB_OPORT_SLOT>& out);
  // Gives a blackbox of this netlist a child netlist and returns a builder over it.
  NETLIST_BUILDER child(CDB_ATOM_BLACKBOX* box, const std::string& name, bool flattenable = true);

  // Terms by port; a missing term throws.
  static CDB_ATOM_ITERM* in(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index = 0);
  static CDB_ATOM_OTERM* out(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index = 0);
  // Inside a blackbox's child netlist: the output term that carries a blackbox input in, and the
  // input term that carries a blackbox output out.
  static CDB_ATOM_OTERM* inside(CDB_ATOM_BLACKBOX* box, DB_INPUT_PORT_TYPE port, unsigned short index = 0);
  static CDB_ATOM_ITERM* inside(CDB_ATOM_BLACKBOX* box, DB_OUTPUT_PORT_TYPE port, unsigned short index = 0);

  // Connections (appended to the source's fan-out list).
  void wire(CDB_ATOM_OTERM* from, CDB_ATOM_ITERM* to);
  void wire(CDB_ATOM_NODE* from, DB_OUTPUT_PORT_TYPE out_port, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE in_port,
            unsigned short out_index = 0, unsigned short in_index = 0);
  void wire(CDB_ATOM_OTERM* from, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE in_port, unsigned short in_index = 0);
  void wire(CDB_ATOM_NODE* from, DB_OUTPUT_PORT_TYPE out_port, CDB_ATOM_ITERM* to);
  // Constant ties.
  void vcc(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index = 0);
  void gnd(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index = 0);

 private:
  std::unique_ptr<CDB_ATOM_NETLIST> m_owned;
  CDB_ATOM_NETLIST* m_netlist;
};

// The test data directory: $KORVAN_TEST_DATA (ctest sets it to tests/data), else the repository's
// tests/data, so that a test program run by hand finds its files too.
std::string test_data_dir();
// tests/data/netlists/<name>.json
std::string fixture_path(const std::string& name);
// Loads tests/data/netlists/<name>.json; on failure records a test failure with the reader's error
// and returns null.
std::unique_ptr<CDB_ATOM_NETLIST> load_fixture(const std::string& name);
// A netlist file (docs/formats.md) of netlist "top" holding the given atom lines, as a test reads
// it with cdb_netlist_from_json.
std::string netlist_text_of(const std::vector<std::string>& atoms);

}  // namespace platform::test
