// Tests of the equation of an atom output: blackboxes, boundary ports, unsupported atoms, the hidden
// form and the input cells of the builders, over small netlists.
#include "cut_eqn_util.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"

namespace {

using namespace cut_lc_test;

std::string equation_of(CDB_ATOM_OTERM* oterm) {
  CDB_EQN_INFO eq;
  CUT_EQN_UTIL::fill_in_eqn(oterm, &eq, DB_DATA_A, -1, false);
  return eq.to_string();
}

class CutEqnVisitor : public ::testing::Test {
 protected:
  NETLIST_BUILDER b{"top"};
  CDB_ATOM_NODE* x = b.lut("top|x", 1);
  CDB_ATOM_NODE* y = b.lut("top|blk|y", 1);
  CDB_ATOM_OTERM* x_out = out(x, DB_COMB_OUT);
  CDB_ATOM_OTERM* y_out = out(y, DB_COMB_OUT);
};

TEST_F(CutEqnVisitor, BlackboxListsItsInputPortsOnItsFirstOutput) {
  CDB_ATOM_BLACKBOX* box = b.box("bb", {{DB_DATA_A, 0}, {DB_DATA_B, 0}, {DB_DATA_C, 0}, {DB_DATA_D, 0}},
                                 {{DB_COMB_OUT, 0}, {DB_COMB_OUT, 1}});
  b.wire(x_out, box, DB_DATA_A);
  b.vcc(box, DB_DATA_B);
  b.wire(y_out, box, DB_DATA_D);
  in(box, DB_DATA_D)->set_inverted(true);
  EXPECT_EQ(equation_of(NETLIST_BUILDER::out(box, DB_COMB_OUT, 0)),
            "bb(.dataa(x), .datab(VCC), .datac(GND), .datad(!y))");
  EXPECT_EQ(equation_of(NETLIST_BUILDER::out(box, DB_COMB_OUT, 1)), "");
  // The bits of a port: index 0 bare, the others with their index.
  CDB_ATOM_BLACKBOX* bus = b.box("bus", {{DB_DATA_A, 0}, {DB_DATA_A, 1}, {DB_DATA_A, 2}}, {{DB_COMB_OUT, 0}});
  b.wire(x_out, bus, DB_DATA_A, 0);
  b.vcc(bus, DB_DATA_A, 1);
  b.wire(y_out, bus, DB_DATA_A, 2);
  EXPECT_EQ(equation_of(NETLIST_BUILDER::out(bus, DB_COMB_OUT, 0)), "bus(.dataa(x), .dataa[1](VCC), .dataa[2](y))");
}

TEST_F(CutEqnVisitor, BoundaryPortsReadAsPortsOfTheChild) {
  CDB_ATOM_BLACKBOX* box = b.box("bb", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}});
  NETLIST_BUILDER sub = b.child(box, "sub");
  EXPECT_EQ(equation_of(NETLIST_BUILDER::inside(box, DB_DATA_A)), "INPUT()");

  CDB_ATOM_ITERM* leaving = NETLIST_BUILDER::inside(box, DB_COMB_OUT);
  CDB_ATOM_NODE* out_port = leaving->get_my_node();
  CDB_ATOM_OTERM* carried = out_port->create_oterm(DB_COMB_OUT, 0);
  CDB_ATOM_NODE* inner = sub.lut("bb|inner", 1);
  sub.wire(out(inner, DB_COMB_OUT), leaving);
  EXPECT_EQ(equation_of(carried), "OUTPUT(inner)");

  CDB_ATOM_ITERM* open_end = NETLIST_BUILDER::inside(box, DB_SUM_OUT);
  CDB_ATOM_OTERM* open_carried = open_end->get_my_node()->create_oterm(DB_SUM_OUT, 0);
  EXPECT_EQ(equation_of(open_carried), "OUTPUT(GND)");
  // A second output of a boundary port is not the signal it carries.
  EXPECT_EQ(equation_of(out_port->create_oterm(DB_CARRY_OUT, 0)), "");
}

TEST_F(CutEqnVisitor, AtomsWithoutABuilderAreUnsupported) {
  CDB_ATOM_NODE* pll = b.atom(CDB_ATOM_VELMORAV_PLL_ENUM, "top|pll", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
  b.wire(x_out, pll, DB_DATA_IN);
  EXPECT_EQ(equation_of(out(pll, DB_REG_OUT)), "EQUATION NOT SUPPORTED");
  EXPECT_EQ(internal_error_text([&] { equation_of(nullptr); }), "oterm != 0 && eq != 0");
}

TEST_F(CutEqnVisitor, HiddenFormNamesTheInputsTheOutputDependsOn) {
  CDB_ATOM_NODE* c = cell(b, "top|c");
  // a AND b AND NOT d over six inputs: c, e and f do not matter.
  const CDB_LUTMASK mask = ~CDB_LUTMASK::imask(6, 0) & ~CDB_LUTMASK::imask(6, 1) & CDB_LUTMASK::imask(6, 3);
  CDB_LCELL_COMB_VIEW(c).set_lutmask(c, mask, false);
  b.wire(x_out, c, data(0));
  b.wire(y_out, c, data(1));
  b.wire(x_out, c, data(2));
  b.gnd(c, data(3));
  in(c, data(1))->set_inverted(true);
  CDB_EQN_INFO eq;
  CUT_EQN_UTIL::fill_in_hidden_eqn(out(c, DB_COMB_OUT), &eq);
  EXPECT_EQ(eq.to_string(), "VOLX_FUNCTION(x, !y, GND)");

  // A register depends on all its inputs; its active-low clear prints its inversion reversed.
  CDB_ATOM_NODE* ff = b.ff("top|r");
  b.wire(x_out, ff, DB_DATA_IN);
  b.wire(y_out, ff, DB_CLEAR);
  CDB_EQN_INFO reg;
  CUT_EQN_UTIL::fill_in_hidden_eqn(out(ff, DB_REG_OUT), &reg);
  EXPECT_EQ(reg.to_string(), "VOLX_FUNCTION(x, !y)");
  // So does its active-low preset, beside a clear, each straight and inverted.
  CDB_ATOM_NODE* both = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "top|p",
                               {{DB_DATA_IN, 0}, {DB_CLEAR, 0}, {DB_PRESET, 0}}, {{DB_REG_OUT, 0}});
  b.wire(x_out, both, DB_DATA_IN);
  b.wire(y_out, both, DB_CLEAR);
  b.wire(x_out, both, DB_PRESET);
  CDB_EQN_INFO preset;
  CUT_EQN_UTIL::fill_in_hidden_eqn(out(both, DB_REG_OUT), &preset);
  EXPECT_EQ(preset.to_string(), "VOLX_FUNCTION(x, !y, !x)");
  in(both, DB_CLEAR)->set_inverted(true);
  in(both, DB_PRESET)->set_inverted(true);
  CDB_EQN_INFO inverted;
  CUT_EQN_UTIL::fill_in_hidden_eqn(out(both, DB_REG_OUT), &inverted);
  EXPECT_EQ(inverted.to_string(), "VOLX_FUNCTION(x, y, x)");

  CDB_ATOM_NODE* lone = cell(b, "top|lone");
  CDB_EQN_INFO empty;
  CUT_EQN_UTIL::fill_in_hidden_eqn(out(lone, DB_COMB_OUT), &empty);
  EXPECT_EQ(empty.to_string(), "VOLX_FUNCTION()");
}

TEST_F(CutEqnVisitor, InputCellsFollowTheTermTheyAreMadeFrom) {
  CDB_ATOM_NODE* c = cell(b, "top|c");
  b.wire(x_out, c, data(0));
  b.vcc(c, data(1));
  b.gnd(c, data(2));
  const CDB_EQN_CELL gnd("GND");
  const CDB_EQN_CELL vcc("VCC");
  const CDB_EQN_INFO::SOURCE_RESOLVER to_y = [&](const CDB_ATOM_ITERM*) { return y_out; };
  const CDB_EQN_INFO::SOURCE_RESOLVER to_none = [](const CDB_ATOM_ITERM*) -> CDB_ATOM_OTERM* { return nullptr; };
  struct CASE {
    const char* what;
    const CDB_ATOM_ITERM* iterm;
    CDB_EQN_INFO::SOURCE_RESOLVER resolver;
    CDB_EQN_CELL::CELL_MODE mode;
    const char* text;
    const CDB_ATOM_OTERM* ref;
  };
  const CASE cases[] = {
      {"no term", nullptr, {}, CDB_EQN_CELL::STRING, "UNCONNECTED_DATAA", nullptr},
      {"unconnected", in(c, data(3)), {}, CDB_EQN_CELL::STRING, "UNCONNECTED_DATAA", nullptr},
      {"tied to VCC", in(c, data(1)), {}, CDB_EQN_CELL::STRING, "VCC", nullptr},
      {"tied to GND", in(c, data(2)), {}, CDB_EQN_CELL::STRING, "GND", nullptr},
      {"driven", in(c, data(0)), {}, CDB_EQN_CELL::ATOM_REF, "x", x_out},
      {"driven, resolved elsewhere", in(c, data(0)), to_y, CDB_EQN_CELL::ATOM_REF, "y", y_out},
      // A resolver that finds no source leaves the input as good as unconnected.
      {"driven, resolved to nothing", in(c, data(0)), to_none, CDB_EQN_CELL::STRING, "UNCONNECTED_DATAA", nullptr},
  };
  for (const CASE& k : cases) {
    CDB_EQN_CELL made;
    cut_eqn_make_input_cell(k.iterm, made, gnd, vcc, "UNCONNECTED_DATAA", "A", k.resolver);
    EXPECT_EQ(made.get_mode(), k.mode) << k.what;
    EXPECT_EQ(made.to_string(), k.text) << k.what;
    if (k.ref != nullptr) {
      EXPECT_EQ(made.get_ptr<CDB_ATOM_OTERM>(), k.ref) << k.what;
    }
  }
  CDB_EQN_INFO eq;
  EXPECT_EQ(internal_error_text([&] { cut_eqn_push_vcc_or_gnd(&eq, in(c, data(0)), true, true); }),
            "atom_iterm->is_vcc_or_gnd()");
}

// Boundaries that lead back to themselves (a box whose child passes its input to its output, the
// output fed back to the input) drive an input with no atom: it reads as open, as an unconnected
// one does, and the walk ends.
TEST_F(CutEqnVisitor, AnInputFedByBoundariesThatLeadBackToThemselvesReadsAsOpen) {
  CDB_ATOM_NETLIST& n = b.netlist();
  CDB_ATOM_BLACKBOX* box = n.create_blackbox("top|box", {{DB_DATA_IN, 0}}, {{DB_COMB_OUT, 0}});
  CDB_ATOM_NETLIST* child = n.create_child_netlist(box, "child");
  child->connect(box->get_input_boundary(0)->oterm_slot(0), box->get_output_boundary(0)->iterm_slot(0));
  n.connect(box->get_output_term_by_type(DB_COMB_OUT), box->get_input_term_by_type(DB_DATA_IN));
  CDB_ATOM_NODE* c = cell(b, "top|c");
  n.connect(box->get_output_term_by_type(DB_COMB_OUT), in(c, data(0)));
  CDB_EQN_CELL made;
  cut_eqn_make_input_cell(in(c, data(0)), made, CDB_EQN_CELL("GND"), CDB_EQN_CELL("VCC"), "UNCONNECTED_DATAA",
                          "A", {});
  EXPECT_EQ(made.get_mode(), CDB_EQN_CELL::STRING);
  EXPECT_EQ(made.to_string(), "UNCONNECTED_DATAA");
}

}  // namespace
