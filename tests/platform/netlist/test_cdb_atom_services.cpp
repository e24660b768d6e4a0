// Atom services: per-port defaults and capabilities from the port catalogue, the ports an input
// serves, the kind predicates of DSP and modal atoms, the mode symbol of dynamic atoms, and the
// two-step creation of output terms.
#include <gtest/gtest.h>

#include <string>

#include "platform/catalog/db_port_defaults.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_iterm_ports.h"
#include "tests/support/internal_errors.h"

namespace {

// Each row asks the same atom about a port and then asks the catalogue directly. The atom has only
// a DB_DATA_IN input, so the answers cannot depend on it having a term for the port.
TEST(AtomServices, PortDefaultsComeFromTheCatalogue) {
  CDB_ATOM_NETLIST netlist("top");
  CDB_ATOM_NODE* ff = netlist.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "r", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
  // A port may default to VCC, to GND or to neither, but no row expects both. DB_ADDNSUB0 is the
  // active-low row. The out-of-range port -1 must give the same answer as DB_DATA_A: active high
  // with no default, rather than an error.
  const struct {
    DB_INPUT_PORT_TYPE port;
    bool active_high, vcc, gnd;
  } rows[] = {
      {DB_ENA, true, true, false},        {DB_CLEAR, true, false, true},
      {DB_ADDNSUB0, false, true, false},  {DB_PORT_A_READ_ENABLE, true, true, false},
      {DB_IOPLL_RESET, true, false, true}, {DB_DATA_A, true, false, false},
      {static_cast<DB_INPUT_PORT_TYPE>(-1), true, false, false},
  };
  for (const auto& row : rows) {
    // The assertions are shared by all rows, so the trace is what tells which port failed.
    SCOPED_TRACE(static_cast<int>(row.port));
    EXPECT_EQ(ff->is_port_active_high(row.port), row.active_high);
    EXPECT_EQ(ff->is_port_default_vcc(row.port), row.vcc);
    EXPECT_EQ(ff->is_port_default_gnd(row.port), row.gnd);
    EXPECT_EQ(db_get_port_defaults(row.port).active_high, row.active_high);
  }
}

// The atoms are created without terms, so a capability can depend only on the atom's kind and the
// port asked about.
TEST(AtomServices, PortCapabilitiesComeFromTheCatalogueByKind) {
  CDB_ATOM_NETLIST netlist("top");
  CDB_ATOM_NODE* ff = netlist.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "r", {}, {});
  CDB_ATOM_NODE* lut = netlist.create_atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "l", {}, {});
  CDB_ATOM_NODE* obuf = netlist.create_atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, "o", {}, {});
  CDB_ATOM_NODE* generic = netlist.create_atom(CDB_ATOM_GENERIC_ENUM, "g", {}, {});
  // The same port is repeated across kinds on purpose: DB_CLOCK is invertible on the flip-flop but
  // not on the LUT or the generic atom, and DB_DATA_A is invertible on the LUT alone. Ties vary
  // separately: DB_CARRY_CHAIN_IN accepts only GND, DB_OBUF_IN neither.
  const struct {
    CDB_ATOM_NODE* atom;
    DB_INPUT_PORT_TYPE port;
    bool invert, vcc, gnd;
  } rows[] = {
      {lut, DB_DATA_A, true, true, true},
      {lut, DB_DATA_H, true, true, true},
      {lut, DB_CARRY_CHAIN_IN, false, false, true},
      {lut, DB_CLOCK, false, true, true},
      {ff, DB_CLOCK, true, true, true},
      {ff, DB_DATA_IN, false, true, true},
      {ff, DB_DATA_A, false, true, true},
      {obuf, DB_OBUF_IN, false, false, false},
      {obuf, DB_OUTPUT_ENABLE, false, true, true},
      {generic, DB_DATA_A, false, true, true},
      {generic, DB_CLOCK, false, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.atom->get_atom_type()) + " " + std::to_string(row.port));
    const DB_PORT_CAPS caps = cdb_port_caps(row.atom, row.port);
    EXPECT_EQ(caps.programmable_invert, row.invert);
    EXPECT_EQ(caps.vcc_tie, row.vcc);
    EXPECT_EQ(caps.gnd_tie, row.gnd);
  }
}

// A usage is added to an input's own port and does not replace it. Input a keeps no usage and
// serves as the control.
TEST(AtomServices, AnInputPlaysItsPortAndItsUsages) {
  CDB_ATOM_NETLIST netlist("top");
  CDB_ATOM_NODE* lut =
      netlist.create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "l", {{DB_DATA_A, 0}, {DB_DATA_B, 0}}, {});
  CDB_ATOM_ITERM* a = lut->get_input_term_by_type(DB_DATA_A, 0);
  CDB_ATOM_ITERM* b = lut->get_input_term_by_type(DB_DATA_B, 0);
  b->set_usage(DB_IPORT_INVERTA);
  // With no usage set, the lookup falls back to the port itself. Once one is set, it reports the
  // usage instead, so b no longer answers DB_DATA_B here although it still plays that port below.
  EXPECT_EQ(cdb_iterm_usage_port(a), DB_DATA_A);
  EXPECT_EQ(cdb_iterm_usage_port(b), DB_IPORT_INVERTA);
  EXPECT_TRUE(cdb_iterm_plays(a, DB_DATA_A));
  EXPECT_FALSE(cdb_iterm_plays(a, DB_IPORT_INVERTA));
  EXPECT_TRUE(cdb_iterm_plays(b, DB_DATA_B));
  EXPECT_TRUE(cdb_iterm_plays(b, DB_IPORT_INVERTA));
  EXPECT_FALSE(cdb_iterm_plays(b, DB_DATA_A));
}

TEST(AtomServices, KindPredicatesAndModeSymbol) {
  CDB_ATOM_NETLIST netlist("top");
  CDB_ATOM_NODE* fp = netlist.create_atom(CDB_ATOM_DRAVON_FP_MAC_ENUM, "fp", {}, {});
  CDB_ATOM_NODE* ff = netlist.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "r", {}, {});
  EXPECT_TRUE(fp->is_fp_mac());
  EXPECT_TRUE(fp->is_mac());
  EXPECT_FALSE(ff->is_fp_mac());
  EXPECT_FALSE(ff->is_modal());

  // A dynamic type has to be registered before an atom can be made from it: registration gives a
  // handle, the handle gives the atom type, and create_dynamic takes that type.
  platform::WYS_DYNAMIC_PRIMITIVE p;
  p.name = "atom_services_modal_ff";
  p.element = "FF";
  p.basic_type = CDB_ATOM_FF_ENUM;
  // The kind set carries CDB_KIND_MODAL beside CDB_KIND_FF, since being a flip-flop does not make
  // an atom modal, as the plain one above shows.
  p.kinds = platform::detail::cdb_kind_set({CDB_KIND_FF, CDB_KIND_MODAL});
  p.ports = {{"d", DB_DATA_IN, 1, CVE_DODIWYG_PORT_INPUT}, {"q", DB_REG_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
  const CDB_ATOM_TYPE type = platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  CDB_ATOM_DYNAMIC* modal = netlist.create_dynamic(type, "m", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
  EXPECT_TRUE(modal->is_modal());
  // Until a mode is set the symbol is null, so callers must test for that before converting it to
  // an enumerator.
  EXPECT_TRUE(modal->get_mode_sym().symbol().is_null());
  modal->set_mode("IO_IN_FF");
  EXPECT_EQ(modal->get_mode_sym(), dsym_enum_to_symbol(IO_IN_FF));
  EXPECT_EQ(dsym_symbol_to_enum(modal->get_mode_sym()), IO_IN_FF);
  // Setting a mode again replaces the earlier one. The text need not match the enumerator's
  // spelling: "LAB" becomes LAB_FF.
  modal->set_mode("LAB");
  EXPECT_EQ(dsym_symbol_to_enum(modal->get_mode_sym()), LAB_FF);
}

TEST(AtomServices, NewOutputTermIsCreatedThenInserted) {
  CDB_ATOM_NETLIST netlist("top");
  CDB_ATOM_NODE* ff = netlist.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "r", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
  CDB_ATOM_OTERM* term = nullptr;
  ASSERT_TRUE(ff->create_new_oterm(nullptr, &term, DB_REG_OUT));
  ASSERT_NE(term, nullptr);
  // The index is set between creation and insertion, so the term enters the atom as DB_REG_OUT 3,
  // beside the existing index 0.
  term->set_literal_index(3);
  ff->insert_unordered_fanout_term(term);
  EXPECT_EQ(ff->get_output_term_by_type(DB_REG_OUT, 3), term);
  EXPECT_EQ(term->get_my_node(), ff);
  std::string problem;
  EXPECT_TRUE(netlist.verify(&problem)) << problem;
  // On an invalid port the call returns false and also overwrites the out parameter with null, so
  // the pointer to the term inserted earlier is lost here.
  EXPECT_FALSE(ff->create_new_oterm(nullptr, &term, static_cast<DB_OUTPUT_PORT_TYPE>(-1)));
  EXPECT_EQ(term, nullptr);
  // A term of another atom is not this atom's to insert.
  CDB_ATOM_NODE* other = netlist.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "s", {}, {{DB_REG_OUT, 0}});
  const auto e = platform::test::internal_error_of(
      [&] { ff->insert_unordered_fanout_term(other->get_output_term_by_type(DB_REG_OUT, 0)); });
  // This must be a fatal assertion because the next line dereferences the result.
  ASSERT_TRUE(e);
  EXPECT_EQ(e->module(), "CDB");
}

// Terms connect and disconnect through their own operations exactly as through the netlist.
TEST(AtomServices, TermsConnectAndDisconnectThemselves) {
  CDB_ATOM_NETLIST netlist("top");
  CDB_ATOM_NODE* a = netlist.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "a", {}, {{DB_REG_OUT, 0}});
  CDB_ATOM_NODE* b = netlist.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "b", {{DB_DATA_IN, 0}, {DB_CLOCK, 0}}, {});
  CDB_ATOM_OTERM* q = a->get_output_term_by_type(DB_REG_OUT, 0);
  // The order of these two calls matters: the fanout is expected to begin with the input connected
  // first, so DB_DATA_IN leads and DB_CLOCK follows.
  q->insert_fanout(b->get_input_term_by_type(DB_DATA_IN, 0));
  q->insert_fanout(b->get_input_term_by_type(DB_CLOCK, 0));
  EXPECT_EQ(b->get_input_term_by_type(DB_DATA_IN, 0)->get_source(), q);
  EXPECT_EQ(q->begin_raw_iterm_fanout(), b->get_input_term_by_type(DB_DATA_IN, 0));
  // Disconnecting has to update both ends: the input loses its source, and the output's fanout
  // then begins at DB_CLOCK.
  b->get_input_term_by_type(DB_DATA_IN, 0)->disconnect_from_source();
  EXPECT_EQ(b->get_input_term_by_type(DB_DATA_IN, 0)->get_source(), nullptr);
  EXPECT_EQ(q->begin_raw_iterm_fanout(), b->get_input_term_by_type(DB_CLOCK, 0));
  std::string problem;
  EXPECT_TRUE(netlist.verify(&problem)) << problem;
  // An input of another netlist is not this output's to drive.
  CDB_ATOM_NETLIST other("other");
  CDB_ATOM_NODE* c = other.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "c", {{DB_DATA_IN, 0}}, {});
  const auto e = platform::test::internal_error_of([&] { q->insert_fanout(c->get_input_term_by_type(DB_DATA_IN, 0)); });
  ASSERT_TRUE(e);
  // The refused connection must leave the foreign input as it was, without a source.
  EXPECT_EQ(c->get_input_term_by_type(DB_DATA_IN, 0)->get_source(), nullptr);
}

}  // namespace
