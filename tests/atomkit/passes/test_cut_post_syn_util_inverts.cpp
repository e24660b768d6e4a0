// The programmable-invert fix-up: a table of fixtures per family and switch. The oracle: every input
// of the fixture's own atoms sees the same logical value before and after, for every assignment of
// the fixture's free signals (the outputs of its atoms other than combinational cells); and the new cells
// have the expected names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "atomkit/passes/cut_post_syn_util_internal.h"
#include "cut_lcell_util.h"
#include "cut_post_syn_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/mem_segments.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_project_files.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/netlist/cdb_lutmask.h"
#include "tests/atomkit/passes/passes_fixture.h"
#include "tests/support/internal_errors.h"
#include "tests/support/temp_dir.h"

namespace {

using passes_test::iport;
using passes_test::oport;
using platform::test::NETLIST_BUILDER;

// The value each input sees, by (atom id, input slot): the free signals are the outputs of every atom
// but the combinational cells, whose masks are evaluated.
class EVALUATOR {
 public:
  // The map is held by reference, so it must outlive the evaluator and hold every
  // non-combinational atom that can be reached as a source.
  explicit EVALUATOR(const std::map<const CDB_ATOM_NODE*, bool>& free) : m_free(free) {}

  // Works backwards from an input to its driver: a constant gives its own value, a connected input
  // asks output() for the driver's value, and an input with neither reads 0. seen() and output()
  // call each other, and the depth grows by one for each cell passed: a register behind two cells
  // is reached at depth 3.
  bool seen(const CDB_ATOM_ITERM* iterm, int depth = 0) const {
    bool value = false;
    if (iterm->is_constant()) {
      value = iterm->is_vcc();
    } else if (const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::FLATTEN)) {
      value = output(source, depth + 1);
    }
    // On two bools, != is an exclusive or, so the input's own inversion is applied last, to
    // constants as well as signals: an inverted VCC is true != true, which is 0.
    return value != iterm->is_inverted();
  }

 private:
  bool output(const CDB_ATOM_OTERM* oterm, int depth) const {
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    auto free = m_free.find(atom);
    // The map is asked before the type check, so masks are evaluated just for atoms that are not
    // free. A free atom has one value for all its outputs, whichever port is read.
    if (free != m_free.end()) return free->second;
    if (!atom->is_lcell_comb() || depth > 16) ADD_FAILURE() << "the fixture has an unexpected source";
    // Bit i of the index is the value on the i-th data input counted from A, and a data input the
    // cell does not have leaves its bit at 0. With A at 0 and B at 1 the index is 2, so the result
    // is bit 2 of the mask.
    unsigned index = 0;
    for (unsigned i = 0; i < CDB_LUTMASK::max_num_inputs; ++i) {
      const CDB_ATOM_ITERM* in =
          atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + i), 0);
      // Going through seen() applies an inversion on the cell's own input too, so an inverted LUT
      // input that the pass leaves alone and one it replaces by an inverter compare as equal.
      if (in != nullptr && seen(in, depth)) index |= 1u << i;
    }
    return (CUT_LCELL_UTIL::get_lutmask(atom) >> index) & 1u;
  }

  const std::map<const CDB_ATOM_NODE*, bool>& m_free;
};

// For every assignment of the free signals, the value seen at each input of the given atoms.
std::vector<std::map<std::pair<unsigned, unsigned>, bool>> seen_values(
    const std::vector<CDB_ATOM_NODE*>& atoms) {
  // The free signals come from the atoms passed in, not from the netlist. Passing the same list
  // before and after the pass keeps their number and order, so assignment n means the same thing
  // both times, while cells added in between are evaluated through their masks.
  std::vector<const CDB_ATOM_NODE*> free;
  for (const CDB_ATOM_NODE* atom : atoms) {
    if (!atom->is_lcell_comb()) free.push_back(atom);
  }
  std::vector<std::map<std::pair<unsigned, unsigned>, bool>> out;
  // The number of assignments doubles with every free atom, 8 for three registers, so fixtures
  // have to stay small. Atoms that drive nothing, such as an output buffer, count as well.
  for (unsigned assignment = 0; assignment < (1u << free.size()); ++assignment) {
    std::map<const CDB_ATOM_NODE*, bool> values;
    // Bit i of the assignment is the value of free atom i: assignment 5 is binary 101 and sets the
    // first and third atoms to 1 and the second to 0.
    for (size_t i = 0; i < free.size(); ++i) values[free[i]] = (assignment >> i) & 1u;
    EVALUATOR eval(values);
    std::map<std::pair<unsigned, unsigned>, bool> seen;
    for (const CDB_ATOM_NODE* atom : atoms) {
      for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
        const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
        // The key is the atom's id and the slot number, not the port, so two inputs of one port
        // type stay apart. Empty slots have no value to compare and are left out.
        if (!iterm->is_empty_slot()) seen[{atom->get_id(), slot}] = eval.seen(iterm);
      }
    }
    out.push_back(std::move(seen));
  }
  return out;
}

// A fixture netlist in a name space, with a facade of the family.
struct FIXUP_DESIGN : passes_test::NAMED_NETLIST {
  // The project file has to exist before the facade opens the directory, and the family is set on
  // the opened facade before a case builds its atoms. A failed step is recorded as a test failure
  // and construction goes on.
  explicit FIXUP_DESIGN(DEV_FAMILY_ENUM family) : dir("cut_prog_inv") {
    b.netlist().set_namespace(ns);
    if (!platform::kpf_write_project_file(dir.path("chip.kpf"), {"chip", {"chip"}, "chip"}, nullptr)) {
      ADD_FAILURE() << "no project file";
    }
    std::string error;
    facade = CMP_FACADE::open(dir.dir().string(), "chip", "", &error);
    if (!facade) ADD_FAILURE() << error;
    if (facade) facade->set_family(family);
    // The pass's count lines and verbose lines are debug output; the tests that compare them read
    // them back from the capture.
    platform::msg_debug_enable("CUT", 2);
  }
  // The body runs before members and bases are destroyed, so the netlist lets go of the namespace
  // while both still exist. The debug level belongs to the tag, not to this object, so it is put
  // back to 0 for whatever runs next.
  ~FIXUP_DESIGN() {
    platform::msg_debug_enable("CUT", 0);
    b.netlist().set_namespace(nullptr);
  }

  CDB_ATOM_NODE* ff(const std::string& name) { return b.ff(name); }
  // Not a combinational cell, so seen_values() counts it among the free signals although nothing
  // reads its output.
  CDB_ATOM_NODE* obuf(const std::string& name) {
    return b.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, name, {{DB_OBUF_IN, 0}}, {{oport(114), 0}});
  }
  // Gives the cases a LUT input that is not a data input: an inverted constant on the carry chain
  // input needs a new cell, and the value check covers that input like any other.
  CDB_ATOM_NODE* carry_lut(const std::string& name) {
    return b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, name, {{DB_DATA_A, 0}, {DB_CARRY_CHAIN_IN, 0}},
                  {{DB_COMB_OUT, 0}});
  }
  CDB_ATOM_ITERM* in(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) { return NETLIST_BUILDER::in(atom, port); }
  void invert(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) { in(atom, port)->set_inverted(true); }
  // Source register -> sink input, inverted.
  void inverted_wire(CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE port) {
    // The inversion is set on the sink's input, not on the connection, so one source can feed
    // inverted and plain inputs at once. The source must have a DB_REG_OUT output.
    b.wire(from, DB_REG_OUT, to, port);
    invert(to, port);
  }

  // Declared before the facade, so it is destroyed after it: the project is closed while its
  // directory still exists.
  platform::test::SCOPED_TEMP_DIR dir;
  std::unique_ptr<CMP_FACADE> facade;
};

// The short path leaves out the top: the cell that the verbose line calls top|s_wirecell is
// s_wirecell here. A cell without a name object shows up as a dash in the comparison instead of
// being passed over.
std::string name_of(const CDB_ATOM_NODE* atom) {
  const HDB_INSTANCE_NAME* name = atom->get_instance_name();
  return name != nullptr ? name->get_short_hpath() : "-";
}

// One row of the tables: run_case() lets build fill an empty design, runs the pass once and
// compares the cells it added with the expected list. An empty list is a claim too, that no cell
// is made.
struct INVERT_CASE {
  const char* what;
  DEV_FAMILY_ENUM family;
  // Switches set before the pass ("name=value"); a case with once-per-process switches runs in a
  // child process.
  std::vector<std::pair<const char*, const char*>> switches;
  // Adds atoms and connections and must not run the pass itself, since run_case() records the
  // values between the two.
  std::function<void(FIXUP_DESIGN&)> build;
  // The new cells, in the netlist's order: "name" of each.
  std::vector<std::string> cells;
  // The DONT_MOD mark expected on the new cells; false unless a row says otherwise, so every other
  // row also checks that the mark is absent.
  bool dont_mod = false;
};

// Runs one case; returns what went wrong ("" when all held).
std::string run_case(const INVERT_CASE& c) {
  // The overrides go in before the design is made and the pass reads them, and they are still set
  // on return. The caller clears them with a SWITCH_GUARD or ends the process.
  for (const auto& [name, value] : c.switches) platform::cfg_set_override(name, value);
  FIXUP_DESIGN d(c.family);
  c.build(d);
  // Taken before the pass, this list does two jobs: its atoms are the ones whose inputs are
  // compared, and whatever the netlist holds beyond them afterwards is a new cell.
  std::vector<CDB_ATOM_NODE*> atoms;
  for (CDB_ATOM_NODE* atom : d.b.netlist().nodes(CDB_TRAVERSE::FLATTEN)) atoms.push_back(atom);
  // The pass rewires the netlist in place, so the reference values have to be computed now.
  const auto before = seen_values(atoms);
  const std::set<const CDB_ATOM_NODE*> old(atoms.begin(), atoms.end());
  cut_fix_programmable_inverts(d.facade.get(), &d.b.netlist(), false, nullptr);
  // Problems are collected as text and not asserted on the spot, so one run names all of them, and
  // a child process can print them and turn them into its exit code.
  std::string failure;
  if (seen_values(atoms) != before) failure += "a sink sees another value; ";
  std::vector<std::string> cells;
  // Dravon and Tavik share the Dravon cell; the other families in the tables, Pelgar, Halvrin and
  // Yuldrin, get the Pelgar one.
  const CDB_ATOM_TYPE cell_type = (c.family == DEV_FAMILY_DRAVON || c.family == DEV_FAMILY_TAVIK10GX)
                                      ? CDB_ATOM_DRAVON_LCELL_COMB_ENUM
                                      : CDB_ATOM_PELGAR_LCELL_COMB_ENUM;
  for (CDB_ATOM_NODE* atom : d.b.netlist().nodes(CDB_TRAVERSE::FLATTEN)) {
    if (old.count(atom) != 0) continue;
    cells.push_back(name_of(atom));
    if (atom->get_atom_type() != cell_type) failure += "cell of the wrong type; ";
    if (atom->test_bit(CDB_ATOM_BITS_DONT_MOD) != c.dont_mod) failure += "DONT_MOD mark; ";
    if (atom->get_string_hpath() != name_of(atom)) failure += "cell text is not its name; ";
  }
  for (CDB_ATOM_NODE* atom : atoms) {
    // The value check alone would accept a plain wire cell in front of an input that stays
    // inverted, since the two together still give the old value. This check demands that the
    // inversion has moved into the cell.
    for (const CDB_ATOM_ITERM* iterm : iterms(atom)) {
      const CDB_ATOM_OTERM* source = iterm->get_source();
      if (source != nullptr && old.count(source->get_my_node()) == 0 && iterm->is_inverted()) {
        failure += "an input of a new cell kept its inversion; ";
      }
    }
  }
  // Order counts as well as content: the names are compared in the order in which the netlist
  // lists the cells.
  if (cells != c.cells) {
    failure += "cells:";
    for (const std::string& cell : cells) failure += " " + cell;
  }
  std::string problem;
  if (!d.b.netlist().verify(&problem)) failure += " netlist: " + problem;
  return failure;
}

constexpr DEV_FAMILY_ENUM k_dravon = DEV_FAMILY_DRAVON;
constexpr DEV_FAMILY_ENUM k_pelgar = DEV_FAMILY_PELGAR;

// These rows share one process, so a switch used here must be one that the pass reads afresh on
// each run. A row whose switch is read once belongs in once_cases().
const std::vector<INVERT_CASE>& cases() {
  static const std::vector<INVERT_CASE> table = {
      {"no inversion and no VCC: no cell",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         CDB_ATOM_NODE* s = d.ff("s");
         d.b.wire(s, DB_REG_OUT, d.ff("r"), DB_DATA_IN);
         // A plain GND on a register's clear input shows that a constant alone is no reason for a
         // cell.
         d.b.gnd(s, DB_CLEAR);
       },
       {}},
      {"two register inputs inverted from one source share one inverter",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         CDB_ATOM_NODE* s = d.ff("s");
         d.inverted_wire(s, d.ff("r1"), DB_DATA_IN);
         d.inverted_wire(s, d.ff("r2"), DB_DATA_IN);
       },
       {"s_wirecell"}},
      {"the same in the Pelgar family makes a Pelgar cell",
       k_pelgar,
       {},
       [](FIXUP_DESIGN& d) { d.inverted_wire(d.ff("s"), d.ff("r"), DB_DATA_IN); },
       {"s_wirecell"}},
      {"Tavik makes a Dravon cell",
       DEV_FAMILY_TAVIK10GX,
       {},
       [](FIXUP_DESIGN& d) { d.inverted_wire(d.ff("s"), d.ff("r"), DB_DATA_IN); },
       {"s_wirecell"}},
      {"Halvrin makes a Pelgar cell",
       DEV_FAMILY_HALVRIN,
       {},
       [](FIXUP_DESIGN& d) { d.inverted_wire(d.ff("s"), d.ff("r"), DB_DATA_IN); },
       {"s_wirecell"}},
      {"Yuldrin makes a Pelgar cell",
       DEV_FAMILY_YULDRIN,
       {},
       [](FIXUP_DESIGN& d) { d.inverted_wire(d.ff("s"), d.ff("r"), DB_DATA_IN); },
       {"s_wirecell"}},
      {"an inverted clock is programmable: no cell",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) { d.inverted_wire(d.ff("s"), d.ff("r"), DB_CLOCK); },
       {}},
      {"an inverted LUT input is programmable: no cell",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) { d.inverted_wire(d.ff("s"), d.b.lut("l", 2), DB_DATA_B); },
       {}},
      {"cells come in source-name order, a second use of a base is numbered",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         // The sources are made in the opposite order to their names, and b_src is used both
         // before and after a_src. The expected list still starts with a_src and holds one cell
         // for b_src.
         CDB_ATOM_NODE* b_src = d.ff("b_src");
         CDB_ATOM_NODE* a_src = d.ff("a_src");
         d.inverted_wire(b_src, d.ff("r1"), DB_DATA_IN);
         d.inverted_wire(a_src, d.ff("r2"), DB_DATA_IN);
         d.inverted_wire(b_src, d.ff("r3"), DB_DATA_IN);
         // Takes the name the first cell would get, so that cell has to become a_src_wirecell_1.
         HDB_INSTANCE_NAME::create_name(d.ns->get_rooted_at(), "a_src_wirecell");
       },
       {"a_src_wirecell_1", "b_src_wirecell"}},
      {"a generic source names the cell after its destination",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         CDB_ATOM_NODE* g = d.b.atom(CDB_ATOM_GENERIC_ENUM, "g", {}, {{DB_REG_OUT, 0}});
         CDB_ATOM_NODE* r = d.ff("r");
         d.b.wire(g, DB_REG_OUT, r, DB_DATA_IN);
         d.invert(r, DB_DATA_IN);
       },
       {"r_wirecell"}},
      {"a source output with a name of its own names the cell",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         CDB_ATOM_NODE* s = d.ff("s");
         // The atom is s and its output s_q: the output's own name wins, and the cell is not
         // called s_wirecell.
         NETLIST_BUILDER::out(s, DB_REG_OUT)->set_instance_name(
             HDB_INSTANCE_NAME::create_name(d.ns->get_rooted_at(), "s_q"));
         d.inverted_wire(s, d.ff("r"), DB_DATA_IN);
       },
       {"s_q_wirecell"}},
      {"a generic source: the destination's output with a name of its own names the cell",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         CDB_ATOM_NODE* g = d.b.atom(CDB_ATOM_GENERIC_ENUM, "g", {}, {{DB_REG_OUT, 0}});
         CDB_ATOM_NODE* r = d.ff("r");
         // The same preference on the destination's side: with a generic source the name comes
         // from r's output, not from r.
         NETLIST_BUILDER::out(r, DB_REG_OUT)->set_instance_name(
             HDB_INSTANCE_NAME::create_name(d.ns->get_rooted_at(), "r_q"));
         d.b.wire(g, DB_REG_OUT, r, DB_DATA_IN);
         d.invert(r, DB_DATA_IN);
       },
       {"r_q_wirecell"}},
      {"a generic source and a destination without outputs: the destination's own name",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         CDB_ATOM_NODE* g = d.b.atom(CDB_ATOM_GENERIC_ENUM, "g", {}, {{DB_REG_OUT, 0}});
         // Made by hand without outputs, so there is no output whose name could be tried before
         // the atom's own.
         CDB_ATOM_NODE* r = d.b.atom(CDB_ATOM_DRAVON_FF_ENUM, "r", {{DB_DATA_IN, 0}}, {});
         d.b.wire(g, DB_REG_OUT, r, DB_DATA_IN);
         d.invert(r, DB_DATA_IN);
       },
       {"r_wirecell"}},
      {"a generic source and a generic destination: a created name beside the destination",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         CDB_ATOM_NODE* g = d.b.atom(CDB_ATOM_GENERIC_ENUM, "g", {}, {{DB_REG_OUT, 0}});
         CDB_ATOM_NODE* h = d.b.atom(CDB_ATOM_GENERIC_ENUM, "h", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
         d.b.wire(g, DB_REG_OUT, h, DB_DATA_IN);
         d.invert(h, DB_DATA_IN);
       },
       {"~KORVAN_CREATED_WIRE_wirecell"}},
      {"an inverted VCC on register data reads a GND cell",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         // VCC inverted is 0, so a GND cell takes its place and the input loses its inversion.
         CDB_ATOM_NODE* r = d.ff("r");
         d.b.vcc(r, DB_DATA_IN);
         d.invert(r, DB_DATA_IN);
       },
       {"~KORVAN_CREATED_GNDI"}},
      {"an inverted GND on a carry-in reads a VCC cell",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         // The mirror image: GND inverted is 1, which takes a VCC cell.
         CDB_ATOM_NODE* l = d.carry_lut("l");
         d.b.gnd(l, DB_CARRY_CHAIN_IN);
         d.invert(l, DB_CARRY_CHAIN_IN);
       },
       {"~KORVAN_CREATED_VCCI"}},
      {"inverted constants of both values get one cell each",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         CDB_ATOM_NODE* l = d.carry_lut("l");
         d.b.gnd(l, DB_CARRY_CHAIN_IN);
         d.invert(l, DB_CARRY_CHAIN_IN);
         // Both registers want a 0 and must share the one GND cell, so three inverted constants
         // give two cells.
         for (const char* name : {"r1", "r2"}) {
           CDB_ATOM_NODE* r = d.ff(name);
           d.b.vcc(r, DB_DATA_IN);
           d.invert(r, DB_DATA_IN);
         }
       },
       {"~KORVAN_CREATED_VCCI", "~KORVAN_CREATED_GNDI"}},
      {"an inverted GND on a clock is left alone",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         // The input goes on reading an inverted GND, that is 1, as it did before the pass.
         CDB_ATOM_NODE* r = d.ff("r");
         d.b.gnd(r, DB_CLOCK);
         d.invert(r, DB_CLOCK);
       },
       {}},
      {"an inverted GND on an output buffer is left alone",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         // The buffer sees a 1 here, as it does in the next row, yet just the plain VCC of that
         // row gets a cell.
         CDB_ATOM_NODE* o = d.obuf("o");
         d.b.gnd(o, DB_OBUF_IN);
         d.invert(o, DB_OBUF_IN);
       },
       {}},
      {"a VCC on an output buffer reads a VCC cell",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) { d.b.vcc(d.obuf("o"), DB_OBUF_IN); },
       {"~KORVAN_CREATED_VCCI"}},
      {"a VCC a register takes stays",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         // The same constant on register data or on a buffer can need a cell; on the enable input
         // it may stay.
         d.b.vcc(d.b.atom(CDB_ATOM_DRAVON_FF_ENUM, "r", {{DB_DATA_IN, 0}, {DB_ENA, 0}}, {{DB_REG_OUT, 0}}),
                 DB_ENA);
       },
       {}},
      {"a VCC on a generic atom reads a VCC cell",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         d.b.vcc(d.b.atom(CDB_ATOM_GENERIC_ENUM, "g", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}}), DB_DATA_IN);
       },
       {"~KORVAN_CREATED_VCCI"}},
      {"a VCC on inverta reads a VCC cell",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         d.b.vcc(d.b.atom(CDB_ATOM_MAC_52_ENUM, "m", {{DB_IPORT_INVERTA, 0}}, {}), DB_IPORT_INVERTA);
       },
       {"~KORVAN_CREATED_VCCI"}},
      {"VCC on LUT data inputs: one cell for all of them",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         // The two inputs differ in port and in LUT size, and one cell still serves both.
         d.b.vcc(d.b.lut("l1", 2), DB_DATA_B);
         d.b.vcc(d.b.lut("l2", 4), DB_DATA_D);
       },
       {"~KORVAN_CREATED_VCCI"}},
      {"VCC and inverted VCC on LUT data inputs: a VCC and a GND cell",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         // An inverted register signal on a LUT input needs no cell, but a constant does: the
         // plain VCC reads a VCC cell, and the inverted one, which is 0, a GND cell.
         d.b.vcc(d.b.lut("l1", 2), DB_DATA_B);
         CDB_ATOM_NODE* l2 = d.b.lut("l2", 2);
         d.b.vcc(l2, DB_DATA_A);
         d.invert(l2, DB_DATA_A);
       },
       {"~KORVAN_CREATED_VCCI", "~KORVAN_CREATED_GNDI"}},
      {"a VCC on a logic-module input reads a VCC cell",
       k_pelgar,
       {},
       [](FIXUP_DESIGN& d) {
         // This row and the next differ in the port alone: the VCC on 3687 gets a cell, the one on
         // 3688 stays.
         d.b.vcc(d.b.atom(CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM, "lm", {{iport(3687), 0}}, {}), iport(3687));
       },
       {"~KORVAN_CREATED_VCCI"}},
      {"a VCC on another logic-module input stays",
       k_pelgar,
       {},
       [](FIXUP_DESIGN& d) {
         d.b.vcc(d.b.atom(CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM, "lm", {{iport(3688), 0}}, {}), iport(3688));
       },
       {}},
      {"no VCC cell for inverta when switched off",
       k_dravon,
       {{"scl_dont_insert_vcc_lcell_for_inverta", "on"}},
       [](FIXUP_DESIGN& d) {
         // The atom that gets a VCC cell a few rows above; the switch alone makes the difference.
         d.b.vcc(d.b.atom(CDB_ATOM_MAC_52_ENUM, "m", {{DB_IPORT_INVERTA, 0}}, {}), DB_IPORT_INVERTA);
       },
       {}},
      {"no VCC cell for LUT data when switched off",
       k_dravon,
       {{"scl_dont_insert_vcc_for_quor_data", "on"}},
       [](FIXUP_DESIGN& d) { d.b.vcc(d.b.lut("l1", 2), DB_DATA_B); },
       {}},
      // Atoms a netlist file named with texts the name tree refused have no names to give a cell.
      {"a source without a name names the cell after its destination",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) { d.inverted_wire(d.ff("s\x7f"), d.ff("r"), DB_DATA_IN); },
       {"r_wirecell"}},
      {"without a name on either side the cell is named at the netlist's top",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) { d.inverted_wire(d.ff(""), d.ff("r\t"), DB_DATA_IN); },
       {"~KORVAN_CREATED_WIRE_wirecell"}},
      {"an inverted VCC of a register without a name reads a GND cell at the netlist's top",
       k_pelgar,
       {},
       [](FIXUP_DESIGN& d) {
         // The doubled bar leaves an empty step in the path, which the name tree refuses, so this
         // register has no name to lend.
         CDB_ATOM_NODE* r = d.ff("a||r");
         d.b.vcc(r, DB_DATA_IN);
         d.invert(r, DB_DATA_IN);
       },
       {"~KORVAN_CREATED_GNDI"}},
      {"inside a blackbox without a name no cell can be named: the inputs stay",
       k_dravon,
       {},
       [](FIXUP_DESIGN& d) {
         // The atoms inside have ordinary names; it is the blackbox above them that leaves no
         // place for a cell. Both ways of needing one are tried, an inverted signal and an
         // inverted VCC, and both inputs keep what they had.
         NETLIST_BUILDER inside = d.b.child(d.b.box("b\x7f", {}, {}), "inside");
         CDB_ATOM_NODE* r = inside.ff("r");
         inside.wire(inside.ff("s"), DB_REG_OUT, r, DB_DATA_IN);
         NETLIST_BUILDER::in(r, DB_DATA_IN)->set_inverted(true);
         CDB_ATOM_NODE* v = inside.ff("v");
         inside.vcc(v, DB_DATA_IN);
         NETLIST_BUILDER::in(v, DB_DATA_IN)->set_inverted(true);
       },
       {}},
  };
  return table;
}

// Cases whose switches are read once per process: each runs in a child process.
const std::vector<INVERT_CASE>& once_cases() {
  // In a shared process the first read would fix a switch for every later row, so a row could pass
  // or fail because of the one before it.
  static const std::vector<INVERT_CASE> table = {
      {"Pelgar without programmable inversion: an inverted clock gets an inverter",
       k_pelgar,
       {{"cut_pelgar_disable_prog_inv", "on"}},
       [](FIXUP_DESIGN& d) { d.inverted_wire(d.ff("s"), d.ff("r"), DB_CLOCK); },
       {"s_wirecell"}},
      {"the Pelgar switch means nothing to Dravon",
       k_dravon,
       {{"cut_pelgar_disable_prog_inv", "on"}},
       [](FIXUP_DESIGN& d) { d.inverted_wire(d.ff("s"), d.ff("r"), DB_CLOCK); },
       {}},
      {"old constant naming: the cell is named after its destination",
       k_dravon,
       {{"scl_new_const_node_naming", "off"}},
       [](FIXUP_DESIGN& d) { d.b.vcc(d.obuf("o"), DB_OBUF_IN); },
       {"o_wirecell"}},
      {"destination naming for a source's cell",
       k_dravon,
       {{"scl_use_dest_name_when_insert_wire_lcells", "on"}},
       [](FIXUP_DESIGN& d) { d.inverted_wire(d.ff("s"), d.ff("r"), DB_DATA_IN); },
       {"r_wirecell"}},
      {"protected cells are marked",
       k_dravon,
       {{"scl_protect_inserted_wire_cell", "on"}},
       [](FIXUP_DESIGN& d) { d.inverted_wire(d.ff("s"), d.ff("r"), DB_DATA_IN); },
       {"s_wirecell"},
       true},
      {"no VCC cell for a logic module when switched off",
       k_pelgar,
       {{"synth_insert_vcc_lcells_for_logic_module", "off"}},
       [](FIXUP_DESIGN& d) {
         // The atom and port that get a VCC cell in cases(), with the insertion switched off.
         d.b.vcc(d.b.atom(CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM, "lm", {{iport(3687), 0}}, {}), iport(3687));
       },
       {}},
  };
  return table;
}

// Clears the overrides on the way in and on the way out, so a case neither inherits switches nor
// leaves any behind, even when a fatal assertion returns early. Declared ahead of the design, it
// outlives it, and the switches hold until the design is gone.
struct SWITCH_GUARD {
  SWITCH_GUARD() { platform::cfg_clear_overrides(); }
  ~SWITCH_GUARD() { platform::cfg_clear_overrides(); }
};

// The guard sits inside the loop, so each row starts without the overrides of the row before. The
// trace puts the row's description into any failure message.
TEST(ProgrammableInvertFixup, EverySinkSeesTheSameValueThroughTheNewCells) {
  for (const INVERT_CASE& c : cases()) {
    SCOPED_TRACE(c.what);
    SWITCH_GUARD guard;
    EXPECT_EQ(run_case(c), "");
  }
}

TEST(ProgrammableInvertFixup, SwitchesReadOncePerProcess) {
  // The child runs this test afresh, so the switches are read for the first time there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The parent never calls run_case() itself; it just waits for one child per row. That is why no
  // SWITCH_GUARD is needed here: the overrides end with the child.
  for (const INVERT_CASE& c : once_cases()) {
    SCOPED_TRACE(c.what);
    auto child = [&c] {
      const std::string failure = run_case(c);
      // The failure text would be lost with the child, but the death test captures its stderr and
      // shows it when the exit code is not the expected one.
      std::fprintf(stderr, "%s\n", failure.c_str());
      // Ends the child at once, without static destructors. run_case() has returned by then, so
      // its design and temporary directory are already cleaned up.
      std::_Exit(failure.empty() ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
  }
}

// The counts are reported even when there was nothing to do. The lists are compared whole, so any
// further debug line captured from the pass would make this test fail.
TEST(ProgrammableInvertFixup, FourCountLinesWithZeros) {
  SWITCH_GUARD guard;
  FIXUP_DESIGN d(k_dravon);
  d.ff("r");
  cut_fix_programmable_inverts(d.facade.get(), &d.b.netlist(), false, nullptr);
  std::vector<std::string> lines;
  for (const auto& line : d.capture.debug_lines()) lines.push_back(line.text);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "CUT is post checking the flat net...", "Inserted 0 cells to absorb 0 dangerous prog inverts",
                "Inserted 0 cells to absorb 0 dangerous floating VCCs",
                "Inserted 0 cells to drive 0 VCC INVERT_As", "Inserted 0 cells to drive 0 VCC Quor Datas"}));
}

TEST(ProgrammableInvertFixup, VerboseLines) {
  // The verbose switches are read once per process: a child that runs this test afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto child = [] {
    // The overrides must be in place before the pass first reads the switches.
    platform::cfg_set_override("cut_fix_programmable_inverts_verbose", "on");
    platform::cfg_set_override("cut_insert_wire_lcells_verbose", "on");
    FIXUP_DESIGN v(k_dravon);
    // Made one after the other: the line names the register by its id.
    CDB_ATOM_NODE* s = v.ff("s");
    // Making s first gives r the id 1 that the third expected line shows. Were both made as
    // arguments of this one call, C++ would leave their order open.
    v.inverted_wire(s, v.ff("r"), DB_DATA_IN);
    cut_fix_programmable_inverts(v.facade.get(), &v.b.netlist(), false, nullptr);
    std::vector<std::string> texts;
    for (const auto& line : v.capture.debug_lines()) texts.push_back(line.text);
    const std::vector<std::string> expected = {
        "CUT is post checking the flat net...",
        "Adding inverter to fix prog. invert because !atom->has_programmable_invert(in_type)",
        "Insert wire LCELL for prog invert on: 1 r DB_DATA_IN",
        "cut_insert_wire_lcells: inserting wire top|s_wirecell between top|s->top|r",
        "Inserted 1 cells to absorb 1 dangerous prog inverts",
    };
    // Just the beginning is compared: the remaining count lines may follow the five expected ones.
    // The size is tested first so that the loop never reads past the end of a shorter list.
    bool ok = texts.size() >= expected.size();
    for (size_t i = 0; ok && i < expected.size(); ++i) ok = texts[i] == expected[i];
    // Every captured line is printed, so a mismatch can be read from the child's output.
    for (const std::string& text : texts) std::fprintf(stderr, "[%s]\n", text.c_str());
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// Both calls must stop with an internal error, whose text is compared: first for a null netlist,
// then for a family that has no cell to insert.
TEST(ProgrammableInvertFixup, InternalErrors) {
  SWITCH_GUARD guard;
  FIXUP_DESIGN d(DEV_FAMILY_DURROW);
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { cut_fix_programmable_inverts(d.facade.get(), nullptr, false, nullptr); }),
            "atom_netlist != 0");
  // The companion family of Durrow has no wire cell.
  d.inverted_wire(d.ff("s"), d.ff("r"), DB_DATA_IN);
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { cut_fix_programmable_inverts(d.facade.get(), &d.b.netlist(), true, nullptr); }),
            "Unsupported family");
}

// Below a blackbox whose name the name tree refused, a cell can be named nowhere: each input left
// as it is is reported, naming its atom by its id (the atom's name is refused with its blackbox's).
TEST(ProgrammableInvertFixup, InputsLeftInsideABlackboxWithoutANameAreReported) {
  SWITCH_GUARD guard;
  FIXUP_DESIGN d(k_dravon);
  NETLIST_BUILDER inside = d.b.child(d.b.box("b\x7f", {}, {}), "inside");
  CDB_ATOM_NODE* r = inside.ff("r");
  inside.wire(inside.ff("s"), DB_REG_OUT, r, DB_DATA_IN);
  NETLIST_BUILDER::in(r, DB_DATA_IN)->set_inverted(true);
  CDB_ATOM_NODE* v = inside.ff("v");
  inside.vcc(v, DB_DATA_IN);
  NETLIST_BUILDER::in(v, DB_DATA_IN)->set_inverted(true);
  cut_fix_programmable_inverts(d.facade.get(), &d.b.netlist(), false, nullptr);
  std::vector<std::string> expected;
  // Just r and v are expected in the reports. The register s, which drives r, has no input that
  // needs a cell.
  for (const CDB_ATOM_NODE* atom : {r, v}) {
    expected.push_back(
        "Atom with id " + std::to_string(atom->get_id()) +
        " of type \"CDB_ATOM_DRAVON_FF_ENUM\" cannot be handled: it lies below a blackbox without an "
        "instance name, where no cell can be named; its DB_DATA_IN input is left as it is");
  }
  std::vector<std::string> posted = d.capture.texts(MSG_TYPE_ERROR);
  // Both lists are sorted, so the test does not depend on the order in which the two inputs are
  // reported, nor on how their ids compare as text.
  std::sort(posted.begin(), posted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(posted, expected);
  // Reporting the input must not change it: it still reads s through its inversion.
  EXPECT_TRUE(NETLIST_BUILDER::in(r, DB_DATA_IN)->is_inverted());
}

// Only Durrow and Durrow II have a companion family: any other keeps its own cells with the flag.
TEST(ProgrammableInvertFixup, CompanionFlagKeepsTheCellsOfOtherFamilies) {
  SWITCH_GUARD guard;
  FIXUP_DESIGN d(k_dravon);
  CDB_ATOM_NODE* r = d.ff("r");
  d.inverted_wire(d.ff("s"), r, DB_DATA_IN);
  cut_fix_programmable_inverts(d.facade.get(), &d.b.netlist(), true, nullptr);
  // After the pass r is driven by the inserted inverter. Had no cell been made, the source would
  // still be the register s and the type check below would fail.
  const CDB_ATOM_OTERM* source = r->get_input_term_by_type(DB_DATA_IN)->get_source();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->get_my_node()->get_atom_type(), CDB_ATOM_DRAVON_LCELL_COMB_ENUM);
}

// Calls the cell maker directly, without the pass, for the four combinations of source and
// inversion. Without a source the cell is a constant: 1 when plain, 0 when inverted.
TEST(WireCell, MakesAWireAnInverterAndBothConstants) {
  struct ROW {
    bool source;
    bool invert;
    uint64_t mask;
  };
  // The wire's mask is the complement of the inverter's. With A at 1 and the other inputs absent
  // the index is 1, so bit 1 is set for the wire and clear for the inverter. A constant has the
  // same value in all its bits and needs no input.
  const ROW rows[] = {
      {true, false, (~CDB_LUTMASK::imask(6, 0)).get_value()},
      {true, true, CDB_LUTMASK::imask(6, 0).get_value()},
      {false, false, CDB_LUTMASK::get_vcc_mask(6).get_value()},
      {false, true, CDB_LUTMASK::get_gnd_mask(6).get_value()},
  };
  for (const ROW& row : rows) {
    // Guard and design are made anew for every row, so no row meets the cell of another.
    SWITCH_GUARD guard;
    FIXUP_DESIGN d(k_pelgar);
    CDB_ATOM_NODE* s = d.ff("s");
    HDB_INSTANCE_NAME* name = HDB_INSTANCE_NAME::create_name(d.ns->get_rooted_at(), "cell");
    CDB_ATOM_OTERM* source = row.source ? NETLIST_BUILDER::out(s, DB_REG_OUT) : nullptr;
    CDB_ATOM_OTERM* out = cut_make_wire_lcell(DEV_FAMILY_PELGAR, MEM_MANAGER::get_default_segment(), name,
                                              source, row.invert, nullptr, &d.b.netlist());
    ASSERT_NE(out, nullptr);
    CDB_ATOM_NODE* cell = out->get_my_node();
    EXPECT_EQ(cell->get_atom_type(), CDB_ATOM_PELGAR_LCELL_COMB_ENUM);
    EXPECT_EQ(out->get_port_type(), DB_COMB_OUT);
    // The cell and its output term carry the same name object, the one passed in.
    EXPECT_EQ(cell->get_instance_name(), name);
    EXPECT_EQ(out->get_instance_name(), name);
    // The term's text, which a saved netlist keeps.
    EXPECT_EQ(out->get_name().str(), "cell");
    EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(cell), row.mask);
    const CDB_ATOM_ITERM* data = cell->get_input_term_by_type(DB_DATA_A, 0);
    // For a wire or inverter, input A must read the given source. For a constant source is null,
    // so an input A that exists but is unconnected would make the left side true and fail: the
    // cell must have no input A at all.
    EXPECT_EQ(data != nullptr && data->get_source() == source, row.source);
    EXPECT_TRUE(d.b.netlist().is_listed(cell));
  }
  SWITCH_GUARD guard;
  FIXUP_DESIGN d(k_pelgar);
  HDB_INSTANCE_NAME* name = HDB_INSTANCE_NAME::create_name(d.ns->get_rooted_at(), "cell");
  // A family without a wire cell is refused even for a plain constant, which needs no source.
  for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DURROW, DEV_FAMILY_DURROW_C, DEV_FAMILY_INVALID}) {
    EXPECT_EQ(platform::test::internal_error_text([&] {
                cut_make_wire_lcell(family, nullptr, name, nullptr, false, nullptr, &d.b.netlist());
              }),
              "Unsupported family");
  }
}

// This order is what makes the inserted cells come out by source name and not by the order in
// which inputs were met. Being total, it leaves no two different keys tied, so the result does not
// depend on the sorting algorithm.
TEST(SourceOrder, IsATotalOrderUnnamedFirstThenPathThenFirstSeen) {
  using cut_post_syn::SOURCE_KEY;
  SOURCE_KEY unnamed0;
  unnamed0.first_seen = 0;
  SOURCE_KEY unnamed3;
  unnamed3.first_seen = 3;
  auto named = [](const char* path, unsigned first) {
    SOURCE_KEY key;
    key.named = true;
    key.path = path;
    key.first_seen = first;
    return key;
  };
  // Neighbours show which field decides: unnamed3 comes before the b first seen at 1, so being
  // unnamed beats an early sighting; a seen at 5 comes before that b, so the path beats it too;
  // the two a keys fall back on first_seen; and b comes before b|c, a path that extends it.
  const SOURCE_KEY keys[] = {unnamed0,      unnamed3,      named("a", 4),
                             named("a", 5), named("b", 1), named("b|c", 2)};
  // Listed in ascending order: each is before every later one and after none of them.
  for (size_t i = 0; i < std::size(keys); ++i) {
    // A key is not less than itself, as the standard library's sorting and ordered containers
    // require of a comparison.
    EXPECT_FALSE(cut_post_syn::source_key_less(keys[i], keys[i])) << i;
    // Every pair is tried in both directions, 15 pairs for the six keys, and not just neighbours,
    // so a comparison that is not transitive across this list is caught.
    for (size_t j = i + 1; j < std::size(keys); ++j) {
      EXPECT_TRUE(cut_post_syn::source_key_less(keys[i], keys[j])) << i << " " << j;
      EXPECT_FALSE(cut_post_syn::source_key_less(keys[j], keys[i])) << i << " " << j;
    }
  }
}

}  // namespace
