// The exported queries of the logic-cell utilities, under one family (its typical device current, when
// it has one), as the netlist_stages target runs them on every netlist text that loads: kinds, wires
// and constants, masks and logic types at every output, chains and their legality, latches (detection
// at every output and the stored information's checks), LUT-RAM masks and the per-family tables. The
// unateness of every arc, the same under every family, runs once per netlist (run_lcell_family_free).
// The queries that edit the netlist (inversions absorbed, inputs rotated, masks recomputed and
// cleared, and the self test under each of its switches) run once, after every other stage.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "atomkit/include/cut_atom_le.h"
#include "atomkit/include/cut_latches.h"
#include "atomkit/include/cut_lcell_latch_info.h"
#include "atomkit/include/cut_lcell_util.h"
#include "atomkit/include/cut_logic_module_util.h"
#include "atomkit/include/cut_unateness.h"
#include "atomkit/lcell/cut_lcell_self_test.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace platform::fuzz {

namespace lcell_stage {

// The terms of an atom of one literal index each: a multi-bit port is asked once.
// Each is the term get_input_term_by_type(port, 0) (get_output_term_by_type) finds, the first slot of
// its port with index 0, found in one walk of the slots: looked up term by term, a wide port (a DSP
// block's) walked every slot for each of its terms.
inline std::vector<CDB_ATOM_ITERM*> first_iterms(CDB_ATOM_NODE* atom) {
  std::unordered_set<unsigned> ports;
  std::unordered_set<const CDB_ATOM_ITERM*> firsts;
  for (unsigned slot = 0, n = atom->iterm_slot_count(); slot < n; ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (term->get_index() == 0 && ports.insert(term->get_port_type()).second) firsts.insert(term);
  }
  std::vector<CDB_ATOM_ITERM*> terms;
  for (CDB_ATOM_ITERM* term : iterms(atom)) {
    if (firsts.count(term) != 0) terms.push_back(term);
  }
  return terms;
}
inline std::vector<CDB_ATOM_OTERM*> first_oterms(CDB_ATOM_NODE* atom) {
  std::unordered_set<unsigned> ports;
  std::unordered_set<const CDB_ATOM_OTERM*> firsts;
  for (unsigned slot = 0, n = atom->oterm_slot_count(); slot < n; ++slot) {
    const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
    if (term->get_literal_index() == 0 && ports.insert(term->get_port_type()).second) firsts.insert(term);
  }
  std::vector<CDB_ATOM_OTERM*> terms;
  for (CDB_ATOM_OTERM* term : oterms(atom)) {
    if (firsts.count(term) != 0) terms.push_back(term);
  }
  return terms;
}

// The queries of one atom that read it alone: kinds, wires, constants, masks, latches, unateness.
inline void run_atom_queries(CDB_ATOM_NODE* atom, const DEV_DK_INFO* dk_info) {
  using UTIL = CUT_LCELL_UTIL;
  const bool lcell = UTIL::atom_is_lcell_or_lcell_comb(atom);
  (void)UTIL::atom_is_arithmetic_mode_lcell(atom);
  (void)UTIL::atom_is_lcell_in_carry_chain(atom);
  (void)UTIL::atom_is_wire_lut(atom);
  (void)UTIL::atom_is_inverter_lut(atom);
  (void)UTIL::atom_is_router_created_wire(atom);
  (void)UTIL::atom_is_wire_lut_used_for_routing(atom);
  (void)UTIL::get_wire_lut_iterm(atom);
  (void)UTIL::get_inverter_lut_iterm(atom);
  (void)UTIL::node_is_comb_gnd(atom);
  (void)UTIL::node_is_comb_vcc(atom);
  (void)UTIL::node_is_comb_gnd_or_vcc(atom);
  (void)UTIL::get_num_lut_inputs(atom);
  (void)UTIL::all_lutmask_inputs_connected(atom);
  (void)UTIL::is_atom_part_of_chain(atom);
  (void)UTIL::physical_arith_lutmask_check(atom);
  (void)UTIL::debug_output(atom);
  UTIL::post_lutmask_unconnected_input_error_msg(atom);
  (void)CUT_LOGIC_MODULE_UTIL::is_atom_part_of_chain(atom);
  (void)CUT_LOGIC_MODULE_UTIL::get_num_lut_inputs(atom);
  (void)cut_get_atom_latch_info(atom);
  (void)cut_sanity_check_atom_latch_info(atom, false);
  (void)cut_sanity_check_atom_latch_info(atom, true);
  if (lcell) {
    (void)UTIL::get_lutmask(atom);
    (void)UTIL::get_lutmask(atom, CDB_LUTMASK(1, 0x2));
    (void)UTIL::get_adder_lutmask(atom, true);
    (void)UTIL::get_adder_lutmask(atom, false);
    (void)UTIL::get_share_lutmask(atom);
    std::unique_ptr<UTIL::INPUT_STATE> state;
    UTIL::get_input_state(atom, state);
  }
  if (atom->is_lutram()) {
    (void)UTIL::get_num_lcell_combs_needed_for_lutram(atom);
    (void)UTIL::get_lutram_assembler_lutmask(atom, nullptr);
    (void)UTIL::get_lutram_assembler_lutmask(nullptr, atom);
    (void)UTIL::get_lutram_assembler_lutmask(atom, atom);
  }
  if (atom->is_ff()) (void)UTIL::get_num_lcell_combs_needed_for_lutreg(atom);
  if (dk_info != nullptr && (lcell || atom->is_lcell() || atom->is_ff()))
    (void)UTIL::get_dk_id_from_atom_properties(dk_info, atom, 0);

  for (CDB_ATOM_ITERM* iterm : iterms(atom)) {
    (void)UTIL::get_iterm_from_non_router_created_wire(iterm);
    if (lcell) (void)UTIL::iterm_inversion_may_be_absorbed_by_lut(iterm);
  }
  for (CDB_ATOM_OTERM* oterm : oterms(atom)) {
    (void)UTIL::atom_is_wire_lut_used_for_routing(oterm);
    (void)UTIL::get_oterm_from_non_router_created_wire(oterm);
    (void)UTIL::oterm_is_comb_gnd(oterm);
    (void)UTIL::oterm_is_comb_vcc(oterm);
    CUT_LCELL_LATCH_INFO latch;
    (void)UTIL::oterm_is_fed_by_latch(oterm, &latch);
    if (lcell) {
      (void)UTIL::get_lutmask_at_oterm(oterm);
      (void)UTIL::get_logic_type_at_oterm(oterm);
      (void)UTIL::oterm_inversion_may_be_absorbed_by_lut(oterm);
    }
  }
}

// The unateness of every arc of the atom, and the buried forms through the first buried port: it
// reads the atom and its masks alone, the same under every family (run_lcell_family_free asks it once).
inline void run_unateness_queries(CDB_ATOM_NODE* atom) {
  const std::vector<CDB_ATOM_ITERM*> ins = first_iterms(atom);
  const std::vector<CDB_ATOM_OTERM*> outs = first_oterms(atom);
  const auto buried = static_cast<DB_BURIED_PORT_TYPE>(0);
  for (const CDB_ATOM_ITERM* in : ins) {
    for (const CDB_ATOM_OTERM* out : outs)
      (void)cut_get_unateness(atom, in->get_port_type(), out->get_port_type());
    (void)cut_get_unateness(atom, in->get_port_type(), buried);
  }
  for (const CDB_ATOM_OTERM* out : outs) (void)cut_get_unateness(atom, buried, out->get_port_type());
  (void)cut_get_unateness(atom, buried, buried);
}

// Every chain once, from its first atom met: its members, their links and arithmetic (the checks
// name primitives by the current device's family, so they run when a device is current).
inline void run_chain_queries(const std::vector<CDB_ATOM_NODE*>& atoms) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_FAMILY_ENUM family =
      device != nullptr ? device->get_basic_info()->get_family_enum() : DEV_FAMILY_DRAVON;
  std::unordered_set<const CDB_ATOM_NODE*> collected;
  std::vector<CDB_ATOM_NODE*> chain;
  for (CDB_ATOM_NODE* atom : atoms) {
    const bool lcell = CUT_LCELL_UTIL::is_atom_part_of_chain(atom);
    const bool module = CUT_LOGIC_MODULE_UTIL::is_atom_part_of_chain(atom);
    if ((!lcell && !module) || collected.count(atom) != 0) continue;
    (void)CUT_LCELL_UTIL::get_atoms_in_chain(atom, chain);
    collected.insert(chain.begin(), chain.end());
    if (device == nullptr) continue;
    for (const CDB_ATOM_NODE* member : chain)
      (void)CUT_LCELL_UTIL::carry_chain_atom_legally_connected(member, family, false);
    (void)CUT_LCELL_UTIL::carry_chain_connections_are_legal(chain, true);
    (void)CUT_LCELL_UTIL::arithmetic_legal_carry_chain(chain, true);
    if (module) (void)CUT_LOGIC_MODULE_UTIL::arithmetic_legal_carry_chain(chain);
  }
}

}  // namespace lcell_stage

// What is the same under every family, once per netlist: the unateness of every arc of every atom.
inline void run_lcell_family_free(const std::vector<CDB_ATOM_NODE*>& atoms) {
  for (CDB_ATOM_NODE* atom : atoms) lcell_stage::run_unateness_queries(atom);
}

inline void run_lcell_stage(CDB_ATOM_NETLIST& netlist, const std::vector<CDB_ATOM_NODE*>& atoms,
                            DEV_FAMILY_ENUM family) {
  // The per-family tables; the input limits are asked of a family with a logic-cell primitive.
  (void)CUT_LCELL_UTIL::family_is_supported(family);
  (void)CUT_LCELL_UTIL::requires_dk_id(family);
  CVE_DODIWYG_TYPE primitive{};
  if (platform::wys_family_lcell_primitive(family, &primitive)) {
    (void)CUT_LCELL_UTIL::max_lut_inputs(family);
    (void)CUT_LCELL_UTIL::max_lutmask_inputs(family);
  }
  (void)CUT_ATOM_LE::is_available(family);
  std::unique_ptr<CUT_ATOM_LE> element(CUT_ATOM_LE::create_util(nullptr, family));
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_DK_INFO* dk_info = device != nullptr ? device->get_dk_info() : nullptr;

  CDB_ATOM_NODE* previous_cell = nullptr;
  for (CDB_ATOM_NODE* atom : atoms) {
    lcell_stage::run_atom_queries(atom, dk_info);
    if (element) (void)element->get_positive_logic_lutmask(atom);
    if (!atom->is_lcell_comb()) continue;
    // Neighbouring cells as a pairing would take them.
    if (previous_cell != nullptr) {
      (void)CUT_LCELL_UTIL::is_slm_atoms_pair(previous_cell, atom, cga_current_interface(), false);
      (void)CUT_LCELL_UTIL::is_slm_atoms_pair(previous_cell, atom, cga_current_interface(), true);
    }
    previous_cell = atom;
  }
  lcell_stage::run_chain_queries(atoms);
  (void)cut_sanity_check_latch_info(&netlist, false);
  (void)cut_sanity_check_latch_info(&netlist, true);
}

// The queries that edit logic cells, on every cell, with the design's family current: the
// inversions absorbed, inputs rotated and the masks recomputed from an input record, then the self
// test under each of its switches (rotation when none is on), as the legality check runs it (its
// record of cases run starts empty for each design and is left empty), and last the masks cleared.
inline void run_lcell_edits(CDB_ATOM_NETLIST& netlist) {
  using UTIL = CUT_LCELL_UTIL;
  std::vector<CDB_ATOM_NODE*> cells;
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    if (atom->is_lcell_comb()) cells.push_back(atom);
  }
  for (CDB_ATOM_NODE* cell : cells) {
    UTIL::process_inverted_lut_inputs(cell);
    UTIL::process_inverted_lut_output(cell);
    (void)UTIL::rotate_inputs_if_possible(cell, DB_DATA_A, DB_DATA_B);
    (void)UTIL::rotate_inputs_if_possible(cell, DB_DATA_C, DB_DATA_G);
    (void)UTIL::rotate_inputs_if_possible(cell, DB_DATA_D, DB_CARRY_IN);
    // A pass that moved nothing: the masks recomputed from the record stay what they are.
    std::unique_ptr<UTIL::INPUT_STATE> state;
    UTIL::get_input_state(cell, state);
    (void)UTIL::update_lutmask_after_rotation_from_state(cell, state);
    CDB_LUTMASK mask(6, UTIL::get_lutmask(cell));
    (void)UTIL::update_lutmask_after_rotation_from_state(cell, mask, state);
    UTIL::set_lutmask(cell, mask, false);
    UTIL::set_sum_lutmask(cell, mask, false);
    UTIL::set_carry_lutmask(cell, CDB_LUTMASK(5, UTIL::get_adder_lutmask(cell, true)), false);
  }

  static constexpr const char* k_switches[] = {nullptr, "cut_lcell_util_test_logic_type",
                                               "cut_lcell_util_test_inversions",
                                               "cut_lcell_util_test_lcell_creation"};
  for (const char* name : k_switches) {
    if (name != nullptr) platform::cfg_set_override(name, "on");
    platform::cut_lc::reset_lcell_self_test_state();
    std::vector<CDB_ATOM_NODE*> atoms;
    for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) atoms.push_back(atom);
    for (CDB_ATOM_NODE* atom : atoms) CUT_LCELL_UTIL::run_lcell_util_test(atom);
    if (name != nullptr) platform::cfg_clear_override(name);
  }
  platform::cut_lc::reset_lcell_self_test_state();

  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN))
    UTIL::clear_lutmask(atom, UTIL::CLEAR_TO_NAND_OF_INPUTS);
  UTIL::clear_all_lutmasks_in_netlist(&netlist, UTIL::CLEAR_TO_GND);
}

}  // namespace platform::fuzz
