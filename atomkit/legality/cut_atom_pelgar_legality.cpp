// The checks of the Pelgar generation, and the port-bit counters that the RAM checks of every
// generation share.
#include "atomkit/legality/cut_atom_family_check_util.h"
#include "atomkit/legality/cut_atom_legality_impl.h"
#include "atomkit/legality/cut_atom_lutram_legality.h"
#include "cut_acf_assignment_util.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_lcell_util.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cga_interface.h"

CUT_PORT_BIT_PREDICATE* cut_make_port_bit_predicate(CUT_PORT_BIT_PREDICATE* out, DB_INPUT_PORT_TYPE port,
                                                    DEV_FAMILY_ENUM family, bool include_special) {
  out->port_type = port;
  out->family = family;
  out->include_special = include_special;
  return out;
}

bool cut_port_bit_matches(const CUT_PORT_BIT_PREDICATE* predicate, const CDB_ATOM_ITERM* iterm) {
  // A bit tied to VCC or GND is connected: byte enables and data bits of a legal block are often tied.
  if (!cut_legality::connected(iterm)) return false;
  if (!cut_legality::used_as(iterm, predicate->port_type)) return false;
  // Bits the assembler treats specially (address bits beyond the used width carry the mark) never
  // count unless asked for.
  return predicate->include_special || !iterm->is_special_for_assembler();
}

void cut_count_connected_iterms(const CDB_ATOM_NODE* atom, const CUT_PORT_BIT_PREDICATE* predicates, size_t count,
                                int64_t* out) {
  for (size_t p = 0; p < count; ++p) out[p] = 0;
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    // An unconnected bit matches no predicate: the walk tests it once instead of once per port.
    if (term->is_empty_slot() || !cut_legality::connected(term)) continue;
    // A bit without a usage can only match the predicate of its own port.
    const bool has_usage = !term->get_usages().empty();
    for (size_t p = 0; p < count; ++p) {
      if (has_usage || term->get_port_type() == predicates[p].port_type) {
        out[p] += cut_port_bit_matches(&predicates[p], term) ? 1 : 0;
      }
    }
  }
}

int64_t cut_count_connected_iterms(const CDB_ATOM_NODE* atom, const CUT_PORT_BIT_PREDICATE* predicate) {
  int64_t count = 0;
  cut_count_connected_iterms(atom, predicate, 1, &count);
  return count;
}

bool cut_oport_bit_matches(DB_OUTPUT_PORT_TYPE port, const CDB_ATOM_OTERM* oterm) {
  if (oterm == nullptr || !cdb_is_connected(oterm, CDB_TRAVERSE::FLATTEN)) return false;
  return oterm->get_port_type() == port || oterm->is_used_as(port);
}

int64_t cut_count_connected_oterms(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  int64_t count = 0;
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
    if (!term->is_empty_slot() && cut_oport_bit_matches(port, term)) ++count;
  }
  return count;
}


// ---------------------------------------------------------------------------------------------------
// The arithmetic LUT-mask check of the Pelgar logic cell

namespace {

bool local_fanout(const CDB_ATOM_OTERM* term) { return term != nullptr && term->has_fanout(CDB_TRAVERSE::LOCAL); }

// An arithmetic cell whose LUT mask the physical-mask rule must read.
bool is_checked_arithmetic_cell(const CDB_ATOM_NODE* atom) {
  if (atom->get_atom_type() != CDB_ATOM_PELGAR_LCELL_COMB_ENUM || !cdb_get_pelgar_arith_physical_lutmask()) return false;
  const CDB_ATOM_ITERM* cin = atom->get_input_term_by_type(DB_CARRY_IN, 0);
  return (cin != nullptr && cin->get_source(CDB_TRAVERSE::LOCAL) != nullptr) ||
         local_fanout(atom->get_output_term_by_type(DB_CARRY_OUT, 0)) ||
         local_fanout(atom->get_output_term_by_type(DB_SUM_OUT, 0));
}

bool lutmask_readable(const CDB_ATOM_NODE* atom) {
  if (!CDB_LCELL_COMB_VIEW(atom)) return false;
  const CGA_INTERFACE* cga = cga_current_interface();
  CDB_LUTMASK mask;
  return cga != nullptr && cga->get_lutmask_data(atom, CGA_LUTMASK_LUT_MASK, &mask);
}

}  // namespace

void CUT_ATOM_LEGALITY_IMPL::check_pelgar_lcell_comb(CDB_ATOM_NODE* atom) {
  static const platform::CFG_CACHED_BOOL run_check("physical_arith_lutmask_check", true);
  if (!run_check.get()) return;
  // An arithmetic cell's mask must have the form P = F0 ^ F1, G = F0 & F1: its two 4-input halves
  // (bits 0-15 and 16-31) share no bit. The checker cannot tell whether the design or one of this
  // tool chain's passes made a mask (a design read from a netlist file holds whatever the file gave
  // it), so an illegal mask, or one that cannot be read, is a finding about the atom, never a
  // reason to stop.
  if (!is_checked_arithmetic_cell(atom)) return;
  if (lutmask_readable(atom)) {
    const uint64_t value = CUT_LCELL_UTIL::get_lutmask(atom);
    if ((value & (value >> 16) & 0xFFFFull) == 0) return;
  }
  m_legal = false;
  cut_legality::post_error(
      this,
      make_ECUT_LCELL_COMB_ILLEGAL_ARITH_LUTMASK(atom->get_string_hpath(), static_cast<int>(atom->get_id()),
                                                 "P = F0 ^ F1, G = F0 & F1"),
      atom);
}

// ---------------------------------------------------------------------------------------------------
// LUTRAM and its Zelo registers

void CUT_ATOM_LEGALITY_IMPL::check_pelgar_lutram(CDB_ATOM_NODE* atom) {
  static constexpr LUTRAM_GENERATION k_generation{LUTRAM_GENERATION::PELGAR,
                                                  &CUT_ATOM_LEGALITY_IMPL::pelgar_lutram_check_zelo_legality};
  check_lutram(atom, k_generation);
}

bool CUT_ATOM_LEGALITY_IMPL::pelgar_lutram_check_zelo_legality(CDB_ATOM_NODE* lutram, std::string lutram_name,
                                                               DB_INPUT_PORT_TYPE port, const CDB_ATOM_ITERM* write_clock,
                                                               const CDB_ATOM_ITERM* read_clock, MSG_POST** msg) {
  return cut_lutram_check_zelo(false, lutram, lutram_name, port, write_clock, read_clock, msg);
}

// ---------------------------------------------------------------------------------------------------
// The logic module's register-feedback inputs

// The checks name a logic module and its drivers by their names. A netlist file may leave an atom
// without one (an empty text): such a module is illegal, reported by its id, and its inputs are not
// checked; such a driver is named by its id in the module's finding.
void CUT_ATOM_LEGALITY_IMPL::check_pelgar_logic_module(CDB_ATOM_NODE* atom) {
  static const platform::CFG_CACHED_BOOL skip("cut_dont_run_pg_lm_check", false);
  if (atom == nullptr || skip.get()) return;
  if (atom->get_name().empty()) {
    m_legal = false;
    cut_legality::post_error(
        this, cut_make_atom_not_supported(atom, "it has no name to report its feedback checks by"), atom);
    return;
  }
  const std::string name = cut_atom_short_hpath(atom);
  struct FEEDBACK {
    CGA_ENUM_DATA_ENUM enable;
    DB_INPUT_PORT_TYPE port;
  };
  static constexpr FEEDBACK k_feedbacks[] = {{CGA_ENUM_LM_QFBK0_ENABLE, DB_LM_QFBK0}, {CGA_ENUM_LM_QFBK1_ENABLE, DB_LM_QFBK1}};
  for (const FEEDBACK& feedback : k_feedbacks) {
    const char* port_text = dsym_enum_to_string(feedback.port);
    CDB_ATOM_ITERM* term = atom->get_input_term_by_type(feedback.port, 0);
    if (term != nullptr) {
      const CDB_ATOM_NODE* driver = CUT_ATOM_UTIL::get_atom_via_iterm(term, CDB_TRAVERSE::FLATTEN);
      if (driver != nullptr && driver->is_ff()) continue;
      m_legal = false;
      std::string driver_name = "CONSTANT";
      if (driver != nullptr) {
        driver_name =
            driver->get_name().empty() ? cut_atom_message_name(driver) : cut_atom_short_hpath(driver);
      }
      cut_legality::post_error(this, make_ECUT_LM_USED_QFBK_PORT_NOT_CONNECTED_TO_FF(name, port_text, driver_name), atom);
      continue;
    }
    int enabled = 0;
    const CGA_INTERFACE* cga = cga_current_interface();
    if (cga == nullptr || !cga->get_enum_data(atom, feedback.enable, &enabled) || enabled != 1) continue;
    m_legal = false;
    cut_legality::post_error(this,
                             make_ECUT_LM_QFBK_PORT_ON_BUT_NOT_CONNECTED(name, platform::cga_id_to_user_name(platform::CGA_KIND_ENUM, feedback.enable),
                                                                         port_text),
                             atom);
  }
}
