// Atom legality and whole-netlist legality on every atom, under one family (its typical device
// current, when it has one), as the netlist_stages target runs them on every netlist text that
// loads: the checker on each atom as a compilation stage and as a placed-netlist check call it, the
// exported rule classes on each atom's first input and output port (as a legality plug-in builds
// them; under the design's own family only), and the whole-netlist check.
#pragma once

#include <boost/optional.hpp>

#include <vector>

#include "atomkit/include/cut_atom_legality.h"
#include "atomkit/include/cut_atom_legality_rule_sys.h"
#include "atomkit/include/cut_post_syn_util.h"
#include "fuzz/netlist_queries.h"
#include "platform/device/dev_enums.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace platform::fuzz {

// Every rule class once on the atom, each for the first input port and the first output port the
// atom has; a rule posts through the quiet checker.
inline void run_legality_rules(CUT_ATOM_LEGALITY& checker, CDB_ATOM_NODE* atom) {
  using IRULE = CUT_ATOM_IPORT_LEGALITY_RULE;
  using ORULE = CUT_ATOM_OPORT_LEGALITY_RULE;
  const auto process = [&](CUT_ATOM_LEGALITY_RULE& rule) { rule.process(&checker, atom); };
  const CDB_ATOM_ITERM* first_in = nullptr;
  for (unsigned slot = 0; slot < atom->iterm_slot_count() && first_in == nullptr; ++slot) {
    if (!atom->iterm_slot(slot)->is_empty_slot()) first_in = atom->iterm_slot(slot);
  }
  const CDB_ATOM_OTERM* first_out = nullptr;
  for (unsigned slot = 0; slot < atom->oterm_slot_count() && first_out == nullptr; ++slot) {
    if (!atom->oterm_slot(slot)->is_empty_slot()) first_out = atom->oterm_slot(slot);
  }
  if (first_in != nullptr) {
    const auto port = static_cast<DB_INPUT_PORT_TYPE>(first_in->get_port_type());
    CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE driven(port);
    process(driven);
    CUT_ATOM_IPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE unconnected(port, MSG_TYPE_WARNING);
    process(unconnected);
    CUT_ATOM_IPORT_NOT_SUPPORTED_LEGALITY_RULE unsupported(port);
    process(unsupported);
    CUT_ATOM_IPORT_MUST_NOT_BE_DRIVEN_LEGALITY_RULE undriven(port);
    process(undriven);
    CUT_ATOM_IPORT_MUST_BE_DRIVEN_BY_LEGALITY_RULE by_pad(port, CDB_ATOM_IO_PAD_ENUM, DB_PAD_OUT,
                                                          IRULE::COMPUTE_SRC_LOOK_THROUGH, 0);
    process(by_pad);
    CUT_ATOM_IPORT_CAN_BE_DRIVEN_BY_LEGALITY_RULE by_cell(port, CDB_ATOM_LCELL_COMB_ENUM, DB_COMB_OUT, 0,
                                                          IRULE::IPORT_ANY_SOURCE_INDEX);
    process(by_cell);
    CUT_ATOM_INVERSION_LEGALITY_RULE inversion(port, CUT_ATOM_INVERSION_LEGALITY_RULE::INVERSION_MUST_MATCH,
                                               IRULE::COMPUTE_SRC_LOOK_THROUGH);
    process(inversion);
    CUT_ATOM_IPORT_COMMON_HIERARCHY_LEGALITY_RULE hierarchy(port, IRULE::COMPUTE_SRC_LOOK_THROUGH);
    process(hierarchy);
    CUT_ATOM_MUST_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE sources(port, IRULE::COMPUTE_SRC_LOOK_THROUGH, 0);
    sources.add_legal_source(CDB_ATOM_IO_PAD_ENUM, DB_PAD_OUT);
    sources.add_legal_source(CDB_ATOM_LCELL_COMB_ENUM, DB_COMB_OUT);
    process(sources);
    CUT_ATOMS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE common;
    common.add_atom_and_port_type_to_check(atom, port, true);
    process(common);
    CUT_ATOM_IPORTS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE ports;
    ports.add_port_type_to_check(port, false);
    process(ports);
  }
  if (first_out != nullptr) {
    const auto port = static_cast<DB_OUTPUT_PORT_TYPE>(first_out->get_port_type());
    CUT_ATOM_OPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE unconnected(port, MSG_TYPE_WARNING);
    process(unconnected);
    CUT_ATOM_OPORT_NOT_SUPPORTED_LEGALITY_RULE unsupported(port);
    process(unsupported);
    CUT_ATOM_OPORT_MUST_HAVE_FANOUT_LEGALITY_RULE fanout(port);
    process(fanout);
    CUT_ATOM_OPORT_CAN_ONLY_DRIVE_LEGALITY_RULE can_drive(port, CDB_ATOM_IO_PAD_ENUM, DB_PAD_OBUF_IN, 0);
    process(can_drive);
    CUT_ATOM_OPORT_MUST_ONLY_DRIVE_WITH_FANOUT_LIMIT_LEGALITY_RULE limited(
        port, CDB_ATOM_LCELL_COMB_ENUM, DB_DATA_A, 2, ORULE::COMPUTE_DEST_LOOK_THROUGH);
    process(limited);
    CUT_ATOM_OPORT_MUST_EXCLUSIVELY_DRIVE_LEGALITY_RULE exclusive(port, CDB_ATOM_IO_PAD_ENUM, DB_PAD_OBUF_IN,
                                                                  ORULE::COMPUTE_DEST_LOOK_THROUGH);
    process(exclusive);
    CUT_ATOM_OPORT_MUST_DRIVE_LEGALITY_RULE drive(port, CDB_ATOM_FF_ENUM, DB_DATA_IN, 0);
    process(drive);
    CUT_ATOM_OPORT_COMMON_HIERARCHY_LEGALITY_RULE hierarchy(port, ORULE::COMPUTE_DEST_LOOK_THROUGH);
    process(hierarchy);
    CUT_ATOM_OPORT_MUST_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE only(port, ORULE::COMPUTE_DEST_LOOK_THROUGH);
    only.set_max_total_fanout(4);
    only.add_legal_destination(CDB_ATOM_IO_PAD_ENUM, DB_PAD_OBUF_IN);
    only.add_legal_destination(CDB_ATOM_FF_ENUM, DB_DATA_IN);
    process(only);
    CUT_ATOM_OPORT_CAN_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE can_only(port, 0);
    can_only.add_legal_destination(CDB_ATOM_FF_ENUM, DB_CLOCK);
    process(can_only);
  }
  if (first_in != nullptr && first_out != nullptr) {
    CUT_ATOM_PORTS_MUST_BE_CONNECTED_TO_COMMON_ATOM_LEGALITY_RULE same;
    same.add_iport_type_to_check(static_cast<DB_INPUT_PORT_TYPE>(first_in->get_port_type()), true);
    same.add_oport_type_to_check(static_cast<DB_OUTPUT_PORT_TYPE>(first_out->get_port_type()));
    process(same);
  }
  CUT_ATOM_MUST_HAVE_FANOUT_LEGALITY_RULE any_fanout(MSG_TYPE_WARNING);
  process(any_fanout);
  CUT_ATOM_NOT_SUPPORTED_LEGALITY_RULE not_supported;
  process(not_supported);
  CUT_ATOM_POWER_UP_PARAMETER_LEGALITY_RULE power_up(CGA_ENUM_ASYNC_MODE);
  process(power_up);
  static const CGA_PARAM_SYMBOL k_mode = CGA_PARAM_SYMBOL::use("operation_mode");
  static const CGA_ENUM_VALUE_SYMBOL k_normal = CGA_ENUM_VALUE_SYMBOL::use("normal");
  CUT_ATOM_ENUM_DATA_PARAM_RULE mode(k_mode, k_normal);
  process(mode);
  CUT_ATOM_BOOL_PARAM_VALUE_NOT_SUPPORTED_LEGALITY_RULE bus_hold(CGA_BOOL_BUS_HOLD, true);
  process(bus_hold);
  CUT_ATOM_TIME_PARAM_VALUE_LEGALITY_RULE frequency(CGA_TIME_REFCLK_FREQUENCY, BIG_TIME::UNIT_NS,
                                                    BIG_TIME(1, BIG_TIME::UNIT_NS),
                                                    BIG_TIME(100, BIG_TIME::UNIT_NS));
  process(frequency);
}

inline void run_legality_stage(CDB_ATOM_NETLIST& netlist, const std::vector<CDB_ATOM_NODE*>& atoms,
                               DEV_FAMILY_ENUM family) {
  {
    // A compilation stage checks each atom as synthesis left it; a placed netlist is checked again
    // in post-fit mode, with the flow that placed it.
    CUT_ATOM_LEGALITY checker(family, 2);
    checker.set_dont_post_error_messages(true);
    for (CDB_ATOM_NODE* atom : atoms) (void)checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER);
    checker.set_post_fit_mode(true);
    for (CDB_ATOM_NODE* atom : atoms) (void)checker.check_atom(atom, KVTGEN_FLOW_TYPE_ASSEMBLER);
    checker.set_post_fit_mode(false);
    // The rules judge the same under every family (the family only names primitives in their
    // messages), and building the message of each failing rule on every atom under all the families
    // took most of a design's time: they run under the design's own family.
    if (family == family_of(netlist)) {
      for (CDB_ATOM_NODE* atom : atoms) run_legality_rules(checker, atom);
    }
  }
  bool non_wysiwyg_failure = false;
  (void)cut_legality_check_atom_netlist(family, boost::none, &netlist, &non_wysiwyg_failure, false, true, {});
}

}  // namespace platform::fuzz
