// CUT_PLL_UTIL: clock paths around a PLL atom: compensated inputs, cascades, simple output paths,
// VCO-bypass PLLs and the output counters that user assignments force.
#include <memory>

#include "atomkit/core/cut_util_internal.h"
#include "atomkit/pll/cut_pll_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_atom_io.h"
#include "cut_clkbuf_util.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_pll_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/mem_segments.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_option.h"

using platform::cut_serves_as;

namespace {

// Answers questions about the surroundings of a PLL by walking the netlist from term to term, back
// through sources or forward through fanout, with each walk using the one flattened mode below.
// The compensation search recurses through clock buffers, while the cascade queries look through
// at most one. Results go into containers the caller owns; some calls append and some clear first,
// so check which before reusing one. The last part reads user options instead of connections, and
// its answer can both change a PLL's counters and decide whether their order is forced.
constexpr auto k_mode = CDB_TRAVERSE::FLATTEN;

// A null term counts as not driven, so callers can pass the result of a term lookup straight in. A
// constant input is connected but has no source worth following, which is why both tests are
// needed.
bool is_driven(const CDB_ATOM_ITERM* term) { return term != nullptr && term->is_connected(false) && !term->is_constant(); }

// The two texts are those the failing check reports, so each caller passes its own wording of the
// same conditions.
void check_pll_kind(const CDB_ATOM_NODE* atom, const char* null_text, const char* kind_text) {
  CUT_PLL_CHECK(atom != nullptr, null_text);
  CUT_PLL_CHECK(atom->is_pll() || atom->has_kind(CDB_KIND_HSSI_PLL), kind_text);
}

// The atom of a term's driver; null for an input that is connected yet driven by no atom (a
// blackbox of a netlist file whose inside drives nothing), which no PLL feeds.
CDB_ATOM_NODE* source_atom(const CDB_ATOM_OTERM* source) {
  return source != nullptr ? source->get_my_node() : nullptr;
}

}  // namespace

bool CUT_PLL_UTIL::is_compensatable_destination(const CDB_ATOM_OTERM* oterm) {
  return oterm != nullptr && cdb_is_connected(oterm, k_mode);
}

// Appends to the list without clearing it and without removing duplicates: a pin that feeds two
// registers clocked by this output is added twice. A null or unconnected output adds nothing, and
// the recursion below relies on that when a clock buffer has no output term.
void CUT_PLL_UTIL::get_pll_clock_out_compensated_input_candidates(const CDB_ATOM_OTERM* clock_out,
                                                                  std::list<CDB_ATOM_NODE*>* candidates) {
  CUT_PLL_CHECK(candidates != nullptr, "candidates != 0");
  if (clock_out == nullptr || !cdb_is_connected(clock_out, k_mode)) return;
  for (auto it = clock_out->begin_iterm_fanout(k_mode); it != clock_out->end_iterm_fanout(); ++it) {
    const CDB_ATOM_ITERM* dest = *it;
    CUT_PLL_CHECK(dest != nullptr, "dest_iterm != 0");
    CDB_ATOM_NODE* node = dest->get_my_node();
    CUT_PLL_CHECK(node != nullptr, "dest_node != 0");
    // For a register clocked by this output, the candidate is not the register but whatever feeds
    // its data input, found one step back from that input.
    if (cut_serves_as(dest, DB_CLOCK) && (node->is_ff() || node->is_ddio_in() || node->is_ddio_out())) {
      const CDB_ATOM_ITERM* data_in = node->get_input_term_by_type(DB_DATA_IN, 0);
      if (!is_driven(data_in)) continue;
      // Driven, yet by no atom: a blackbox of a netlist file whose inside drives nothing. No pin
      // feeds the register there.
      const CDB_ATOM_OTERM* source = data_in->get_source(k_mode);
      if (source == nullptr) continue;
      CDB_ATOM_NODE* input = source->get_my_node();
      if (cut_serves_as(source, static_cast<DB_OUTPUT_PORT_TYPE>(9)) && input->is_pin() && input->is_input()) {
        candidates->push_back(input);
      } else if (input->is_io_ibuf()) {
        // This entry may be null; the caller that filters the candidates tests for that before
        // using one.
        candidates->push_back(CUT_ATOM_IO::get_pad_from_buffer(input, true));
      }
    } else if (cut_serves_as(dest, DB_IN_CLK) && node->is_clkbuf()) {
      // A clock buffer only passes the clock on, so its own fanout is searched as if it hung on
      // the PLL output directly, through as many buffers as follow one another.
      get_pll_clock_out_compensated_input_candidates(node->get_output_term_by_type(DB_CLOCK_OUT, 0), candidates);
    } else if (cut_serves_as(dest, DB_IN_CLK) && node->is_pin() && node->is_input()) {
      candidates->push_back(node);
    }
  }
}

// Collects the candidates first and then keeps those whose pad is flagged as PLL compensated. The
// result list is cleared before the null test, so a null output leaves it empty and not holding
// old entries. Duplicate candidates stay duplicates here.
void CUT_PLL_UTIL::get_pll_clock_out_compensated_inputs(const CDB_ATOM_OTERM* clock_out, int family,
                                                        std::list<CDB_ATOM_NODE*>* pads) {
  CUT_PLL_CHECK(pads != nullptr, "pads != 0");
  pads->clear();
  if (clock_out == nullptr) return;
  std::list<CDB_ATOM_NODE*> candidates;
  get_pll_clock_out_compensated_input_candidates(clock_out, &candidates);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(MEM_MANAGER::get_default_segment(), family, false));
  CUT_PLL_CHECK(io != nullptr, "cut_io_util != NULL");
  for (CDB_ATOM_NODE* candidate : candidates) {
    // A pad read from a file may hold no flag: it is not compensated.
    if (candidate != nullptr &&
        CUT_ATOM_IO::get_missing_attribute(candidate, {CUT_ATOM_IO::ATTRIBUTE::PLL_COMPENSATED}).empty() &&
        io->is_pll_compensated(candidate))
      pads->push_back(candidate);
  }
}

// Turns the compensated clock number into an output term. Numbers 0 to 9 are indexes of the
// DB_CLOCK_OUT port, while the external clocks are counted from CDB_PLL_CLOCK_TYPE_EXTCLK0, so
// that value itself gives DB_EXTCLK index 0. Another number gives null, which
// get_pll_clock_out_compensated_inputs accepts as its clock.
CDB_ATOM_OTERM* CUT_PLL_UTIL::get_compensated_clkout_oterm(const CDB_ATOM_NODE* pll) {
  CUT_PLL_CHECK(pll != nullptr, "pll != 0");
  const int clock = get_compensate_clock(pll);
  if (clock >= 0 && clock < 10) return pll->get_output_term_by_type(DB_CLOCK_OUT, static_cast<unsigned short>(clock));
  if (clock >= CDB_PLL_CLOCK_TYPE_EXTCLK0 && clock <= CDB_PLL_CLOCK_TYPE_EXTCLK3) {
    return pll->get_output_term_by_type(DB_EXTCLK, static_cast<unsigned short>(clock - CDB_PLL_CLOCK_TYPE_EXTCLK0));
  }
  return nullptr;
}

int CUT_PLL_UTIL::get_compensated_clkout_global_type(const CDB_ATOM_NODE* pll) {
  CUT_PLL_CHECK(pll != nullptr, "pll != 0");
  // One set bit is enough, and the order of the tests has no effect because each leads to the same
  // result.
  for (int bit : {21, 18, 20}) {
    if (pll->test_bit(static_cast<CDB_ATOM_BITS_ENUM>(bit))) return 3;
  }
  return 0;
}

bool CUT_PLL_UTIL::check_iqtxrxclk_compensation_path(const CDB_ATOM_NODE* pll, int* /*a*/, int* /*b*/) {
  CUT_PLL_CHECK(pll != nullptr, "pll != 0");
  const CDB_ATOM_ITERM* input = pll->get_input_term_by_type(DB_PLL_XCVR_CLK, 0);
  if (input == nullptr || !input->is_connected(false)) return false;
  const CDB_ATOM_OTERM* oterm = input->get_source(k_mode);
  // Back through a chain of pure clock buffers (a ring of them ends where it began). A netlist file
  // may end the chain in no atom (a blackbox that drives nothing inside) or in a buffer whose clock
  // input is open or constant: no compensation path comes through there.
  for (size_t steps = 0;; ++steps) {
    if (oterm == nullptr) return false;
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    // The step count is what ends a ring of buffers: a chain without a ring cannot pass through
    // more buffers than the netlist has atoms.
    if (!CUT_CLKBUF_UTIL::is_pure_clkbuf(atom) || steps > pll->get_parent_netlist()->size(k_mode)) return false;
    const CDB_ATOM_ITERM* clock_in = atom->get_input_term_by_type(DB_IN_CLK, 0);
    if (!is_driven(clock_in)) return false;
    oterm = clock_in->get_source(k_mode);
  }
}

// Finds the PLLs that feed this one's clock inputs, directly or through one clock buffer. Entries
// are appended, so what the caller already had in the vector stays, and a PLL feeding two clock
// inputs appears twice. The return value speaks only of what this call found.
bool CUT_PLL_UTIL::is_pll_cascaded(CDB_ATOM_NODE* pll, std::vector<CDB_ATOM_NODE*>* upstream) {
  check_pll_kind(pll, "atom != 0", "atom->is_pll() || atom->is_hssi_pll()");
  CUT_PLL_CHECK(upstream != nullptr, "upstream != 0");
  bool cascaded = false;
  for (unsigned slot = 0, n = pll->iterm_slot_count(); slot < n; ++slot) {
    const CDB_ATOM_ITERM* term = pll->iterm_slot(slot);
    // Empty slots must be passed over before the term is asked about its port or its connection.
    if (term->is_empty_slot() || !cut_serves_as(term, DB_CLOCK) || !is_driven(term)) continue;
    const CDB_ATOM_OTERM* source = term->get_source(k_mode);
    CDB_ATOM_NODE* atom = source_atom(source);
    if (atom == nullptr) continue;
    if (atom->is_clkbuf() && cut_serves_as(source, DB_CLOCK_OUT) && atom->implements(DB_IN_CLK)) {
      const CDB_ATOM_ITERM* clock_in = atom->get_input_term_by_type(DB_IN_CLK, 0);
      // When the buffer's clock input is open or constant, source and atom still name the buffer
      // itself, and the PLL test below then decides on that.
      if (is_driven(clock_in)) {
        source = clock_in->get_source(k_mode);
        atom = source_atom(source);
        if (atom == nullptr) continue;
      }
    }
    if (atom->is_pll() && cut_serves_as(source, DB_CLOCK_OUT)) {
      upstream->push_back(atom);
      cascaded = true;
    }
  }
  return cascaded;
}

// The mirror of is_pll_cascaded: it follows the outputs forward, directly or through one clock
// buffer, to PLL clock inputs. It appends too, once per connection found, so two outputs driving
// the same PLL list it twice.
bool CUT_PLL_UTIL::is_used_as_upstream_pll(CDB_ATOM_NODE* pll, std::vector<CDB_ATOM_NODE*>* downstream) {
  check_pll_kind(pll, "atom != 0", "atom->is_pll()||atom->is_hssi_pll()");
  CUT_PLL_CHECK(downstream != nullptr, "downstream != 0");
  // The vector may arrive with entries in it, so the answer comes from its growth and not from
  // whether it is empty. With 2 entries before and 2 after, the result is false.
  const size_t before = downstream->size();
  for (unsigned slot = 0, n = pll->oterm_slot_count(); slot < n; ++slot) {
    const CDB_ATOM_OTERM* oterm = pll->oterm_slot(slot);
    if (oterm->is_empty_slot()) continue;
    for (auto it = oterm->begin_iterm_fanout(k_mode); it != oterm->end_iterm_fanout(); ++it) {
      const CDB_ATOM_ITERM* term = *it;
      if (!is_driven(term)) continue;
      CDB_ATOM_NODE* atom = term->get_my_node();
      if (atom->is_clkbuf() && cut_serves_as(term, DB_IN_CLK)) {
        const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(DB_CLOCK_OUT, 0);
        if (out == nullptr) continue;
        for (auto jt = out->begin_iterm_fanout(k_mode); jt != out->end_iterm_fanout(); ++jt) {
          CDB_ATOM_NODE* next = (*jt)->get_my_node();
          // A buffer's fanout can hold registers and other loads as well; only clock inputs of
          // PLLs count as a cascade.
          if (is_driven(*jt) && next->is_pll() && cut_serves_as(*jt, DB_CLOCK)) downstream->push_back(next);
        }
      } else if (atom->is_pll() && cut_serves_as(term, DB_CLOCK)) {
        downstream->push_back(atom);
      }
    }
  }
  return downstream->size() > before;
}

// Checks one given pair of PLLs, with the destination first and the source second. A false result
// covers two cases, a source reached through a clock buffer and a source that does not feed the
// destination at all; is_pll_cascaded can tell them apart.
bool CUT_PLL_UTIL::is_cascaded_through_dedicaded_path(CDB_ATOM_NODE* dest_atom, CDB_ATOM_NODE* src_atom) {
  CUT_PLL_CHECK(dest_atom != nullptr && src_atom != nullptr, "dest_atom != 0 && src_atom !=0");
  CUT_PLL_CHECK(dest_atom->is_pll() || dest_atom->has_kind(CDB_KIND_HSSI_PLL), "dest_atom->is_pll() || dest_atom->is_hssi_pll()");
  CUT_PLL_CHECK(src_atom->is_pll() || src_atom->has_kind(CDB_KIND_HSSI_PLL), "src_atom->is_pll() || src_atom->is_hssi_pll()");
  bool dedicated = true;
  for (unsigned slot = 0, n = dest_atom->iterm_slot_count(); slot < n; ++slot) {
    const CDB_ATOM_ITERM* term = dest_atom->iterm_slot(slot);
    if (term->is_empty_slot() || !cut_serves_as(term, DB_CLOCK) || !is_driven(term)) continue;
    const CDB_ATOM_OTERM* source = term->get_source(k_mode);
    CDB_ATOM_NODE* atom = source_atom(source);
    if (atom == nullptr) continue;
    if (atom->is_clkbuf() && cut_serves_as(source, DB_CLOCK_OUT)) {
      dedicated = false;
      const CDB_ATOM_ITERM* clock_in = atom->get_input_term_by_type(DB_IN_CLK, 0);
      if (is_driven(clock_in)) {
        source = clock_in->get_source(k_mode);
        atom = source_atom(source);
        if (atom == nullptr) continue;
      }
    }
    if (atom->is_pll() && cut_serves_as(source, DB_CLOCK_OUT) && atom == src_atom) return dedicated;
  }
  return false;  // the source never feeds the destination
}

namespace {

// An output enable that does not stop the output: missing, open, or tied to logical VCC.
bool oe_untied(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_ITERM* oe = atom->get_input_term_by_type(DB_OUTPUT_ENABLE, 0);
  return oe == nullptr || !oe->is_connected(true) || oe->is_logical_vcc();
}

// Looks only at the first load of the port. Null means there is no such port or it has no load,
// and is_output_path_simple takes that as no objection.
const CDB_ATOM_NODE* first_fanout_atom(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, 0);
  if (oterm == nullptr) return nullptr;
  const auto it = oterm->begin_iterm_fanout(k_mode);
  return it == oterm->end_iterm_fanout() ? nullptr : (*it)->get_my_node();
}

}  // namespace

// Tells whether the signal entering at this term goes out through an output that nothing can
// switch off. Three kinds of atom qualify, each through its own data port: an output that is not
// an I/O pad, an output buffer, and a pseudo differential output. Other atoms, other ports and a
// null term give false.
bool CUT_PLL_UTIL::is_output_path_simple(const CDB_ATOM_ITERM* iterm) {
  if (iterm == nullptr) return false;
  const CDB_ATOM_NODE* atom = iterm->get_my_node();
  if (atom->is_output() && !atom->is_io_pad()) {
    if (!cut_serves_as(iterm, DB_DATA_IN)) return false;
    const CDB_ATOM_ITERM* oe = atom->get_input_term_by_type(DB_OUTPUT_ENABLE, 0);
    if (oe != nullptr && oe->is_connected(true) && !oe->is_logical_vcc()) return false;
    for (int bit : {22, 25, 26}) {
      // Not each atom has these bits, so legality is asked before the value; a bit that is not
      // legal does not count against the path.
      const auto b = static_cast<CDB_ATOM_BITS_ENUM>(bit);
      if (atom->bit_is_legal(b) && atom->test_bit(b)) return false;
    }
    return true;
  }
  if (atom->is_io_obuf()) return cut_serves_as(iterm, DB_OBUF_IN) && oe_untied(atom);
  if (atom->is_pseudo_diff_out()) {
    if (!cut_serves_as(iterm, DB_IBUF_IN)) return false;
    // The enable sits on the buffers behind the two halves of the pair, so each half is followed
    // to its first load. One enabled by a signal is enough to refuse the path, while a half
    // without a load is accepted.
    if (const CDB_ATOM_NODE* first = first_fanout_atom(atom, DB_BUFFER_OUT); first != nullptr && !oe_untied(first)) {
      return false;
    }
    const CDB_ATOM_NODE* second = first_fanout_atom(atom, DB_BUFFER_OUTBAR);
    return second == nullptr || oe_untied(second);
  }
  return false;
}

// On a PLL, only four port types are accepted. A term on another kind of atom passes without a
// look at its port, so true does not mean that the term belongs to a PLL.
bool CUT_PLL_UTIL::check_scan_reconfig_port(const CDB_ATOM_ITERM* iterm) {
  CUT_PLL_CHECK(iterm != nullptr, "iterm != 0");
  const CDB_ATOM_NODE* atom = iterm->get_my_node();
  CUT_PLL_CHECK(atom != nullptr, "atom != 0");
  if (!atom->is_pll()) return true;
  const int port = iterm->get_port_type();
  return port == 182 || port == 184 || port == 549 || port == 550;
}

// Needs exactly one clock output in use, whose counter is in bypass mode with test source 1. Even
// then the result is true only while the configuration switch read at the end is on.
bool CUT_PLL_UTIL::is_vco_bypass_gpll(const CDB_ATOM_NODE* pll) {
  if (pll == nullptr || !pll->is_pll()) return false;
  int used = -1;
  for (int index = 0, n = get_num_of_clk(pll); index < n && index <= 0xFFFF; ++index) {
    if (!is_output_clock_used(pll, DB_CLOCK_OUT, index)) continue;
    if (used >= 0) return false;  // more than one in use
    used = index;
  }
  if (used < 0) return false;
  const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = get_real_internal_parameters(pll);
  const int counter = ip.get_clk_counter(DB_CLOCK_OUT, static_cast<unsigned>(used));
  // An invalid counter is tested first, so the two lookups by counter after it never receive that
  // value.
  if (counter == CDB_PLL_COUNTER_TYPE_INVALID || ip.get_counter_test_source(counter) != 1 ||
      ip.get_counter_mode(counter) != CDB_PLL_COUNTER_MODE_BYPASS) {
    return false;
  }
  return static_cast<bool>(cfg_is_on("skip_vco_bypass_hssi_pll_connection_check", false));
}

void CUT_PLL_UTIL::get_hssi_clock_dividers(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE /*port*/, int index,
                                           std::set<CDB_ATOM_NODE*>* dividers) {
  CUT_PLL_CHECK(pll != nullptr, "pll != 0");
  CUT_PLL_CHECK(dividers != nullptr, "dividers != 0");
  // The index is narrowed to unsigned short below. Without this limit 65536 would become 0 and
  // select another output.
  if (index < 0 || index > 0xFFFF) return;
  const CDB_ATOM_OTERM* oterm = pll->get_output_term_by_type(DB_CLOCK_OUT, static_cast<unsigned short>(index));
  if (oterm == nullptr || !cdb_is_connected(oterm, k_mode)) return;
  for (auto it = oterm->begin_iterm_fanout(k_mode); it != oterm->end_iterm_fanout(); ++it) {
    CUT_PLL_CHECK((*it)->get_my_node() != nullptr, "dest_atom != NULL");
  }
}

void CUT_PLL_UTIL::get_hssi_clock_dividers_from_clock_outs(const CDB_ATOM_NODE* pll, std::set<CDB_ATOM_NODE*>* /*dividers*/) {
  CUT_PLL_CHECK(pll != nullptr, "pll != 0");
  CUT_PLL_CHECK(!pll->is_pll(), "CUT_PLL_UTIL::is_output_counter_in_hssi_clock_divider(pll_atom)");
  CUT_PLL_CHECK(false, "Bad atom type");
}

void CUT_PLL_UTIL::find_scan_reconfig_remap_lcells_for_this_pll(const CDB_ATOM_NODE* pll, std::set<CDB_ATOM_NODE*>* /*cells*/) {
  CUT_PLL_CHECK(pll != nullptr && pll->is_pll(), "pll->is_pll()");
  (void)cfg_is_on("fsac_pll_counter_remap_lut_op_debug_msg", false);
  CUT_PLL_CHECK(false, "Unexpected PLL type");
}

namespace {

// A PLL without an instance name cannot carry the option, so it counts as not set, just like a
// missing option.
bool preserve_counter_order(const CDB_ATOM_NODE* pll) {
  const HDB_INSTANCE_NAME* name = platform::cut_get_atom_iname(pll);
  if (name == nullptr) return false;
  const HDB_BOOL_OPTION* option = HDB_BOOL_OPTION::get_single_option(name, ACF_VAR_PLL_PRESERVE_COUNTER_ORDER, true);
  return option != nullptr && option->get_value();
}

// Falls back to the path of the owning atom when the term has no name of its own. The term must
// not be null.
std::string term_path(const CDB_ATOM_OTERM* oterm) {
  const HDB_INSTANCE_NAME* name = oterm->get_instance_name();
  return name != nullptr ? name->get_short_hpath() : oterm->get_my_node()->get_string_hpath();
}

}  // namespace

// Applies or only reports the counters that users force on the PLL's used outputs. With
// pll_atom_to_write set, which must be the same atom as pll_atom, the outputs are moved to their
// counters; with null the PLL stays as it is. A null msgr drops the queued messages and the
// summary, but the report of an out-of-range value is still posted. Returns true when at least one
// assignment was accepted.
bool CUT_PLL_UTIL::check_and_process_pll_counter_user_assignment(const CDB_ATOM_NODE* pll_atom, CUT_MSGR* msgr,
                                                                 CDB_ATOM_NODE* pll_atom_to_write) {
  CUT_PLL_CHECK(pll_atom != nullptr, "pll_atom != 0");
  CUT_PLL_CHECK(pll_atom_to_write == nullptr || pll_atom_to_write == pll_atom, "pll_atom == pll_atom_to_write");
  const bool preserve = preserve_counter_order(pll_atom);
  // Detail messages wait in this queue until the loop shows whether the summary above them is a
  // warning or an information.
  CUT_MSGR local(CUT_MSGR::QUEUE);
  std::set<int> forced;
  bool any_applied = false;
  bool any_ignored = false;
  bool order_changed = false;
  std::list<CUT_PLL_OUTPUT_CLOCK> clocks;
  get_used_output_clocks_list(pll_atom, &clocks);
  for (const CUT_PLL_OUTPUT_CLOCK& clock : clocks) {
    const CDB_ATOM_OTERM* oterm = pll_atom->get_output_term_by_type(clock.m_port_type, clock.m_index);
    const HDB_INSTANCE_NAME* name = oterm != nullptr ? oterm->get_instance_name() : nullptr;
    const HDB_ENUM_OPTION* option =
        name != nullptr ? HDB_ENUM_OPTION::get_single_option(name, ACF_VAR_PLL_FORCE_OUTPUT_COUNTER, false) : nullptr;
    // A missing output term or name also ends here, since both leave the option null; the code
    // below can therefore use oterm freely. The value 0 counts as no assignment.
    if (option == nullptr || option->get_value() == 0) continue;
    const int value = option->get_value();
    // The settings file may give the variable any value of its enumeration; only C0 .. C9 name a
    // counter. Another is reported against the PLL and its assignment ignored.
    if (value < 147 || value > 156) {
      cut_post_atom_not_supported(pll_atom, "the PLL_FORCE_OUTPUT_COUNTER assignment of its output " + term_path(oterm) +
                                                " has the value " + std::to_string(value) +
                                                ", which names no output counter (C0 .. C9); it is ignored");
      continue;
    }
    // The option values 147 to 156 run in step with C0 to C9: 149 gives CDB_PLL_COUNTER_TYPE_C0 +
    // 2.
    const int counter = CDB_PLL_COUNTER_TYPE_C0 + (value - 147);
    // A counter can serve one output only, so the first in list order keeps it. If outputs 0 and 1
    // both ask for C3, output 0 gets it and the request of output 1 is ignored with a warning.
    if (forced.count(counter) != 0) {
      if (msgr != nullptr) local.add(make_WCUT_PLL_OUTPUT_COUNTER_FORCED_ASSMT_IGNORED(term_path(oterm), cdb_pll_counter_name(counter)), oterm);
      any_ignored = true;
      continue;
    }
    // The flag is set for an accepted assignment even when nothing is written to the PLL.
    if (HDB_ASSIGNMENT* assignment = option->get_assignment()) assignment->set_flag(static_cast<HDB_ASSIGNMENT::FLAG_ENUM>(14), nullptr);
    if (pll_atom_to_write != nullptr) {
      CUT_PLL_CHECK(clock.m_port_type == DB_CLOCK_OUT, "port_type == DB_CLOCK_OUT");
      change_clkout(pll_atom_to_write, clock.m_index, static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(counter));
    } else if (msgr != nullptr) {
      local.add(make_ICUT_PLL_OUTPUT_COUNTER_FORCED_BY_ASSMT(term_path(oterm), cdb_pll_counter_name(counter)), oterm);
    }
    // The order is kept only if output n lands on counter n. Output 1 forced to C2 compares 1 with
    // 2 and changes it.
    if (clock.m_index != counter - CDB_PLL_COUNTER_TYPE_C0) order_changed = true;
    any_applied = true;
    forced.insert(counter);
  }
  if (msgr != nullptr) {
    const std::string path = pll_atom->get_string_hpath();
    MSG_POST* summary = nullptr;
    // The warning takes precedence over the information. An ignored assignment implies an accepted
    // one, because the counter must have been taken earlier, so the function returns true in this
    // case as well. Whenever the queue holds a message, one of the two flags is set and a summary
    // exists to receive it.
    if (any_ignored) {
      summary = make_WCUT_PLL_OUTPUT_COUNTERS_FORCED_AND_IGNORED(path);
    } else if (any_applied) {
      summary = make_ICUT_PLL_OUTPUT_COUNTERS_FORCED(path);
    }
    if (summary != nullptr) {
      local.transfer_to(summary);
      msgr->add(summary, pll_atom);
    }
    if (preserve && order_changed) msgr->add(make_WCUT_PLL_FORCE_OUTPUT_COUNTER_OVERRIDES_PRESERVE_PLL_COUNTER_ORDER(path), pll_atom);
  }
  return any_applied;
}

// Checks four independent causes and does not stop at the first, so that the reason text names all
// that apply. The reason is cleared at the start and stays empty when the result is false; a null
// reason changes nothing in the result.
bool CUT_PLL_UTIL::is_force_user_counter_order(const CDB_ATOM_NODE* pll, std::string* reason) {
  CUT_PLL_CHECK(pll != nullptr, "pll != 0");
  if (reason != nullptr) reason->clear();
  bool force = false;
  auto note = [&](const char* text, const char* separator) {
    force = true;
    if (reason == nullptr) return;
    // The separator goes in front of a text and only when another precedes it. With the preserve
    // option and the ini switch both on, the text reads "PLL_PRESERVE_COUNTER_ORDER option is
    // enabled; ini forced".
    if (!reason->empty()) *reason += separator;
    *reason += text;
  };
  if (preserve_counter_order(pll)) note("PLL_PRESERVE_COUNTER_ORDER option is enabled", ", ");
  // Without an atom to write, the call leaves the counters alone and serves as a query. It still
  // flags the accepted assignments and posts a report for each value out of range.
  if (check_and_process_pll_counter_user_assignment(pll, nullptr, nullptr)) {
    note("PLL_FORCE_OUTPUT_COUNTER option was specified on at least one clock output", ", ");
  }
  if (is_user_specified_as_advanced(pll)) note("advanced parameters are being used", ", ");
  // Being static, this object is built once, on the first call that gets here, and is shared by
  // all later calls.
  static platform::CFG_CACHED_BOOL s_ini_forced("cut_map_pll_clkout_index_to_counter", false);
  if (s_ini_forced.get()) note("ini forced", "; ");
  return force;
}
