// The post-synthesis results report with its regression-store statistics, the removal of unused
// input pins, and the JTAG reserved-pin flags.
#include <algorithm>
#include <map>
#include <memory>

#include "atomkit/core/cut_util_internal.h"
#include "atomkit/passes/cut_pin_direction.h"
#include "cut_atom_io.h"
#include "cut_cga_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_post_syn_util.h"
#include "cut_util.h"
#include "platform/base/gen_helpers.h"
#include "platform/base/mem_segments.h"
#include "platform/base/tst_regtest.h"
#include "platform/design/cmp_facade.h"
#include "platform/hierarchy/hdb_msg_location.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"

// Turns a synthesized netlist into a posted resource summary and, in regression mode, into text
// values in a key-value store. The report walks the flattened netlist once to fill a local counter
// set, then builds the message rows from it. A second, finer walk runs only when a stored key asks
// for one of its texts. Two separate passes edit the netlist instead, one dropping input pins
// without fan-out and one setting a reserved type on JTAG pins. Counters and lists live in locals,
// so nothing carries over from one call to the next except what is written to the netlist or the
// store.
#define CUT_PSU_CHECK(cond)                                                              \
  do {                                                                                   \
    if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "cut_post_syn_util", __LINE__); \
  } while (0)
// Takes its own text because the reported wording can differ from the tested expression, as with
// "iterm != 0" for a nullptr comparison. The do/while(0) shell makes the macro a single statement,
// so it can stand under an if without braces.
#define CUT_PSU_CHECK_TEXT(cond, text)                                                  \
  do {                                                                                  \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_post_syn_util", __LINE__); \
  } while (0)

namespace {

using platform::cut_passes::PIN_DIRECTION;
using platform::cut_passes::pin_direction;

// Pin-like atoms that the FLATTEN walk reports only at the top: the boundary ports of a netlist.
bool is_pin_like(const CDB_ATOM_NODE* atom) { return atom->is_boundary_port(); }

// An atom without output terms answers false, just like one whose outputs are all idle. The
// unused-pin warning and the pin removal both rest on this test.
bool any_output_has_fanout(const CDB_ATOM_NODE* atom) {
  for (const CDB_ATOM_OTERM* oterm : oterms(atom)) {
    if (oterm->has_fanout(CDB_TRAVERSE::FLATTEN)) return true;
  }
  return false;
}

// Looks at term 0 of the port only. A port the atom does not have counts as one without fan-out,
// so callers can probe ports that exist on some cell types and not on others.
bool output_has_fanout(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, 0);
  return oterm != nullptr && oterm->has_fanout(CDB_TRAVERSE::FLATTEN);
}

// A logic cell's arithmetic ports come under two kinds each: the numbered chain and arithmetic
// kinds, and the ports the logic-cell primitives' port maps give a loaded design's carry cells (cin,
// cout, sumout). Either marks the cell as arithmetic.
constexpr DB_INPUT_PORT_TYPE k_carry_inputs[] = {DB_CARRY_CHAIN_IN, DB_CARRY_IN};
constexpr DB_OUTPUT_PORT_TYPE k_carry_outputs[] = {DB_CARRY_CHAIN_OUT, DB_CARRY_OUT};
constexpr DB_OUTPUT_PORT_TYPE k_sum_outputs[] = {DB_ARITH_OUT, DB_SUM_OUT};

// The cell's first sum output (k_sum_outputs order) that has fan-out; null when none has.
const CDB_ATOM_OTERM* used_sum_output(const CDB_ATOM_NODE* atom) {
  for (const DB_OUTPUT_PORT_TYPE port : k_sum_outputs) {
    if (output_has_fanout(atom, port)) return atom->get_output_term_by_type(port, 0);
  }
  return nullptr;
}

// One sign is enough. The first cell of a chain may have no carry input connected and is then
// caught by its carry output; the last one has no carry fan-out and is caught by its carry input.
// A cell with neither still counts when a sum output is in use.
bool is_arithmetic_cell(const CDB_ATOM_NODE* atom) {
  for (const DB_INPUT_PORT_TYPE port : k_carry_inputs) {
    const CDB_ATOM_ITERM* carry = atom->get_input_term_by_type(port, 0);
    if (carry != nullptr && carry->is_connected(false)) return true;
  }
  for (const DB_OUTPUT_PORT_TYPE port : k_carry_outputs) {
    if (output_has_fanout(atom, port)) return true;
  }
  return used_sum_output(atom) != nullptr;
}

// A pad property that a pad read from a file may lack answers "no" instead of stopping the report.
bool pad_holds(const CDB_ATOM_NODE* pad, CUT_ATOM_IO::ATTRIBUTE attribute) {
  // The query returns those of the listed attributes that the pad lacks, so an empty answer means
  // the pad has it. Callers ask this before they call the matching getter.
  return CUT_ATOM_IO::get_missing_attribute(pad, {attribute}).empty();
}

// One row ties a label to a register input port and to the constant level at which that port does
// nothing. The label ends in a blank because labels are appended to each other: a register using
// the first and fourth rows gets "ACLR ENA ".
struct CTRL_SIGNAL {
  const char* text;
  DB_INPUT_PORT_TYPE port;
  bool inactive_is_vcc;
};
// The row order fixes the order of labels inside a register kind, so registers with the same set
// of signals share one map key. Only the enable rests at VCC; the other rows rest at GND.
constexpr CTRL_SIGNAL k_ctrl_signals[] = {
    {"ACLR ", DB_CLEAR, false},       {"APRE ", DB_PRESET, false},   {"ALD ", DB_ALOAD, false},
    {"ENA ", DB_ENA, true},           {"SLD ", DB_SLOAD, false},     {"SCLR ", DB_IPORT_SCLEAR, false},
    {"SCLR2 ", DB_SCLEAR2, false},
};

// The lcells counter takes combinational cells and registers together. The resources counter is
// kept on its own and is not the sum of the others, because atoms without a row here still add to
// it.
struct COUNTS {
  int resources = 0, ipins = 0, opins = 0, bidirs = 0, lcells = 0, rams = 0, tris = 0, plls = 0, dsps = 0,
      partitions = 0, terminations = 0;

  // A pin whose direction nothing tells is reported and left out of the pin counts.
  PIN_DIRECTION count_pin(const CDB_ATOM_NODE* pin) {
    const PIN_DIRECTION direction = pin_direction(pin);
    switch (direction) {
      case PIN_DIRECTION::INPUT: ++ipins; break;
      case PIN_DIRECTION::OUTPUT: ++opins; break;
      case PIN_DIRECTION::BIDIR: ++bidirs; break;
      case PIN_DIRECTION::UNKNOWN:
        cut_post_atom_not_supported(pin, platform::cut_passes::k_no_direction);
        break;
    }
    return direction;
  }
};

// Whether an input pin drives logic, or need not.
bool input_pin_is_used(CDB_ATOM_NODE* pin, CUT_ATOM_IO* io) {
  const bool pad = pin->is_io_pad();
  // A pad marked as an input without an input buffer drives through its own output, if at all.
  const CDB_ATOM_NODE* buffer = pad ? CUT_ATOM_IO::get_input_buffer(pin, nullptr) : nullptr;
  // With an input buffer, the logic hangs on the buffer's output. The pad's own link to its buffer
  // would make every buffered pad look used, so the fan-out is read one step further on.
  const CDB_ATOM_NODE* driver = buffer != nullptr ? buffer : pin;
  if (any_output_has_fanout(driver)) return true;
  // The reserved-pin and transceiver properties belong to pads: other pins are judged by fan-out.
  if (io == nullptr || !pad) return false;
  // A reserved pin counts as used even without fan-out, so it draws no warning. The presence test
  // comes first in the condition so that the getter is not reached for a pad without the property.
  if (pad_holds(pin, CUT_ATOM_IO::ATTRIBUTE::IO_RESERVED_TYPE) && io->is_io_reserved_pin(pin)) return true;
  // A pad with this property is excused only when its post-fit bit is both legal and set. Legality
  // is asked before the bit is tested, here as in the other bit tests of the statistics.
  return pad_holds(pin, CUT_ATOM_IO::ATTRIBUTE::HSSI_NEG) && io->is_hssi_neg(pin) &&
         pin->bit_is_legal(CDB_ATOM_BITS_POST_FIT) && pin->test_bit(CDB_ATOM_BITS_POST_FIT);
}

// A key requests a statistic by holding "ON" in any letter case; a missing key or another value
// means no. The result is later written under the same key and so takes the place of the request.
bool store_asks_for(const char* key) {
  std::string value;
  return cut_tst_get_general_value(key, value) && gen_stricmp(value.c_str(), "ON") == 0;
}

}  // namespace

void cut_tst_set_general_value(const std::string& key, const std::string& value) {
  tst_set_value(platform::TST_GENERAL_SECTION, key, value);
}

// A null name is accepted and gives an empty path. The list receives raw pointers, and whoever
// passes the list must hand them on; the report gives them to its header message.
void cut_add_unnecessary_pin_warning(std::list<MSG_POST*>* list, HDB_INSTANCE_NAME* name) {
  CUT_PSU_CHECK(list != nullptr);
  const HDB_INSTANCE_NAME* const_name = name;
  const std::string path = name != nullptr ? name->get_short_hpath(HDB_HPATH_SHORT) : std::string();
  std::unique_ptr<MSG_W> warning(make_WCUT_CUT_UNNECESSARY_INPUT_PIN(HUT_NAME_ARG(HUT_NAME_VARIANT(const_name)), path));
  // A disabled warning is destroyed here with its unique_ptr and does not enter the list. The
  // count in the header message therefore covers only the warnings that hang under it.
  if (warning->is_disabled()) {
    cut_debug_line("message id %u suppressed", 15610u);
    return;
  }
  platform::hdb_add_msg_location(warning.get(), name);
  list->push_back(warning.release());
}

// Answers whether the cell's whole effect is one data input of one register, so that the pair can
// be counted as a single resource. It first rules out outputs with several sinks, then picks the
// output in use, then looks at the atom behind its only sink.
bool cut_lcell_only_feeds_register(CDB_ATOM_NODE* atom) {
  for (const CDB_ATOM_OTERM* oterm : oterms(atom)) {
    if (oterm->has_fanout_greater_than(1, CDB_TRAVERSE::FLATTEN)) return false;
  }
  const CDB_ATOM_OTERM* used = nullptr;
  const CDB_ATOM_TYPE type = atom->get_atom_type();
  // Two cell types can drive a register through a sum output as well as through the combinational
  // one, so for them the sum outputs are tried first. The remaining types are judged by the
  // combinational output alone.
  if (type != CDB_ATOM_PELGAR_LCELL_COMB_ENUM && type != CDB_ATOM_DRAVON_LCELL_COMB_ENUM) {
    if (!output_has_fanout(atom, DB_COMB_OUT)) return false;
    used = atom->get_output_term_by_type(DB_COMB_OUT, 0);
  } else if (const CDB_ATOM_OTERM* sum = used_sum_output(atom)) {
    // A sum output and the combinational output both in use mean two destinations, even when each
    // has a single sink, so the cell does more than feed one register.
    if (output_has_fanout(atom, DB_COMB_OUT)) return false;
    used = sum;
  } else {
    if (!output_has_fanout(atom, DB_COMB_OUT)) return false;
    used = atom->get_output_term_by_type(DB_COMB_OUT, 0);
  }
  // Holds by construction: the loop at the top returned for more than one sink, and the branches
  // above returned for none.
  CUT_PSU_CHECK_TEXT(used->has_fanout_exactly(1, CDB_TRAVERSE::FLATTEN),
                     "oterm->has_fanout_exactly(1, CDB_TRAVERSE::FLATTEN)");
  const CDB_ATOM_ITERM* iterm = used->get_first_fanout(CDB_TRAVERSE::FLATTEN);
  CUT_PSU_CHECK_TEXT(iterm != nullptr, "iterm != 0");
  // The sink must be the data input. A cell that drives a register's clear or enable is logic of
  // its own and keeps its place in the count.
  return iterm->get_my_node()->is_ff() && platform::cut_serves_as(iterm, DB_DATA_IN);
}

// A control input counts as used when it is connected to something other than its idle constant.
// An enable tied to VCC is unused, while an enable tied to GND is used, since it holds the
// register; a clear tied to GND is unused.
bool cut_ff_uses_ctrl_signal(CDB_ATOM_NODE* reg, DB_INPUT_PORT_TYPE port, bool inactive_is_vcc) {
  const CDB_ATOM_ITERM* iterm = reg->get_input_term_by_type(port, 0);
  if (iterm == nullptr || !iterm->is_connected(true)) return false;
  return inactive_is_vcc ? !iterm->is_vcc() : !iterm->is_gnd();
}

// Each atom lands in exactly one of the seven classes of the first text, so those numbers add up
// to the number of atoms walked. The three output strings are overwritten and must not be null,
// even if the caller wants just one of them.
void cut_collect_post_syn_statistics(CDB_ATOM_NETLIST* netlist, std::string* resource_use, std::string* lcell_use,
                                     std::string* ff_use) {
  int lcells = 0, ffs = 0, rams = 0, dsps = 0, pins = 0, bufs = 0, others = 0;
  int shared = 0, plain_arith = 0, mixed = 0, extended = 0, vanilla = 0;
  // An ordered map lists the register kinds alphabetically, so the stored text does not depend on
  // the order of the netlist walk.
  std::map<std::string, int> ff_kinds;
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (atom->is_pin() || is_pin_like(atom)) {
      ++pins;
    } else if (atom->is_io_obuf() || atom->is_io_ibuf()) {
      ++bufs;
    } else if (atom->is_lcell_comb()) {
      ++lcells;
      const bool arith = is_arithmetic_cell(atom);
      // A bit is read only where it is legal for the atom; one that is not legal reads as clear.
      const auto bit = [&](CDB_ATOM_BITS_ENUM b) { return atom->bit_is_legal(b) && atom->test_bit(b); };
      if (arith) {
        // The order of the tests decides the class. A cell with a connected carry input and
        // fan-out on its combinational output is mixed-mode, but the same cell with the
        // shared-arithmetic bit set is counted as shared.
        if (bit(CDB_ATOM_BITS_SHARED_ARITH)) {
          ++shared;
        } else if (output_has_fanout(atom, DB_COMB_OUT)) {
          ++mixed;
        } else {
          ++plain_arith;
        }
      } else if (bit(CDB_ATOM_BITS_EXTENDED_LUT)) {
        ++extended;
      } else {
        ++vanilla;
      }
    } else if (atom->is_ff()) {
      ++ffs;
      std::string kind;
      for (const CTRL_SIGNAL& signal : k_ctrl_signals) {
        if (cut_ff_uses_ctrl_signal(atom, signal.port, signal.inactive_is_vcc)) kind += signal.text;
      }
      // A register with a driven clear and an enable tied to VCC gets the key "ACLR ". One with no
      // active control signal gets "plain ", so the key is never empty.
      ++ff_kinds[kind.empty() ? std::string("plain ") : kind];
    } else if (atom->is_lutram() || atom->is_ram()) {
      ++rams;
    } else if (atom->is_mac()) {
      ++dsps;
    } else {
      ++others;
    }
  }
  *resource_use = cut_safe_printf_text("%d lcell combs, %d ffs, %d rams, %d dsps, %d pins, %d I/O bufs, %d others",
                                       lcells, ffs, rams, dsps, pins, bufs, others);
  *lcell_use = cut_safe_printf_text("lcell combs: %d shared arith, %d plain arith, %d mixed-mode, %d extended, %d vanilla",
                                    shared, plain_arith, mixed, extended, vanilla);
  *ff_use = cut_safe_printf_text("ffs: %d total\n", ffs);
  // The kind already ends in a blank, so three registers with clear and enable print as "    -
  // ACLR ENA  : 3", with two blanks before the colon.
  for (const auto& [kind, count] : ff_kinds) *ff_use += cut_safe_printf_text("    - %s : %d\n", kind.c_str(), count);
}

// Counts first, then posts the unused-pin warnings, then builds the summary, then serves the
// regression store, and posts the summary last. The netlist is only read. A family without an IO
// utility leaves that pointer null, and its input pins are then judged by fan-out alone.
void cut_report_results(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family, bool enabled) {
  CUT_PSU_CHECK_TEXT(enabled, "mgr");
  CUT_PSU_CHECK(netlist != nullptr);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::is_available(family)
                                      ? CUT_ATOM_IO::create_util(MEM_MANAGER::get_default_segment(), family, false)
                                      : nullptr);
  // For these family values a combinational cell counts even if it only feeds a register. A cell
  // and the register behind it give two logic cells here and one for other families.
  const bool lcell_feeding_ff_counts = family == 38 || family == 39 || family == 40;
  COUNTS n;
  std::list<MSG_POST*> unused_pins;
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    // An atom is a resource unless a branch clears this flag. One that matches no branch still
    // adds to the total, and so does a pin of unknown direction, so the total can exceed the sum
    // of the printed rows.
    bool resource = true;
    if (atom->is_pin()) {
      const PIN_DIRECTION direction = n.count_pin(atom);
      if (direction == PIN_DIRECTION::INPUT && !input_pin_is_used(atom, io.get())) {
        // The name of the preferred output wins over the atom's own name, which serves when there
        // is no such output or it has no name.
        const CDB_ATOM_OTERM* rep = atom->get_preferred_oterm();
        HDB_INSTANCE_NAME* name = rep != nullptr && rep->get_instance_name() != nullptr ? rep->get_instance_name()
                                                                                          : atom->get_instance_name();
        cut_add_unnecessary_pin_warning(&unused_pins, name);
      }
    } else if (atom->is_lcell_comb() || atom->is_ff()) {
      if (!lcell_feeding_ff_counts && atom->is_lcell_comb() && cut_lcell_only_feeds_register(atom)) {
        resource = false;
      } else {
        ++n.lcells;
      }
    } else if (atom->is_lutram() || atom->is_ram()) {
      ++n.rams;
    } else if (atom->is_pll()) {
      // The catalogue has no tri-state element type; the PLL row follows.
      ++n.plls;
    } else if (atom->is_mac()) {
      ++n.dsps;
    } else if (atom->is_io_ibuf() || atom->is_io_obuf()) {
      // A buffer belongs to its pad, which has been counted as a pin; counting both would enter
      // one connection twice.
      resource = false;
    } else if (atom->is_box()) {
      // The catalogue has no termination-block type; partitions follow.
      ++n.partitions;
    } else if (is_pin_like(atom)) {
      // Boundary ports that are not pin atoms are counted by direction, but they are not checked
      // for being unused.
      n.count_pin(atom);
    }
    if (resource) ++n.resources;
  }
  if (!unused_pins.empty()) {
    std::unique_ptr<MSG_W> header(make_WCUT_CUT_UNNECESSARY_INPUT_PIN_HDR(static_cast<int>(unused_pins.size())));
    // The header message takes over the collected warnings, so posting it brings them out
    // together.
    for (MSG_POST* warning : unused_pins) header->add_msg(warning);
    header->post();
  }
  std::unique_ptr<MSG_I> summary(make_ICUT_CUT_TM_SUMMARY(n.resources));
  // Inputs and outputs get a row even at zero; the rows guarded by a condition below appear only
  // for a count above zero.
  summary->add_msg(make_ICUT_CUT_TM_IPINS(n.ipins));
  summary->add_msg(make_ICUT_CUT_TM_OPINS(n.opins));
  if (n.bidirs > 0) summary->add_msg(make_ICUT_CUT_TM_BIDIRS(n.bidirs));
  if (n.lcells > 0) summary->add_msg(make_ICUT_CUT_TM_LCELLS(n.lcells));
  if (n.rams > 0) summary->add_msg(make_ICUT_CUT_TM_RAMS(n.rams));
  if (n.tris > 0) summary->add_msg(make_ICUT_CUT_TM_TRIS(n.tris));
  if (n.plls > 0) summary->add_msg(make_ICUT_CUT_TM_PLLS(n.plls));
  if (n.dsps > 0) summary->add_msg(make_ICUT_CUT_TM_DSP_ELEM(n.dsps));
  if (n.partitions > 0) summary->add_msg(make_ICUT_CUT_TM_BLACKBOX(n.partitions));
  if (n.terminations > 0 && cut_debug_messages_enabled(2)) cut_debug_line("%i TERMINATION blocks found", n.terminations);
  if (tst_is_regtest_mode()) {
    if (store_asks_for("SCL_RESOURCE_USED")) {
      // The literal zeros fill fields of the fixed text for which the walk keeps no counter.
      cut_tst_set_general_value(
          "SCL_RESOURCE_USED",
          cut_safe_printf_text("%d inputs %d outputs %d bidirs, \n                 %d lcells, %d pterms, %d sexps, "
                               "%d ram segments, %d cam segments, %d tri elements",
                               n.ipins, n.opins, n.bidirs, n.lcells, 0, 0, n.rams, 0, n.tris));
    }
    // The three requests are read before any result is written, and one walk serves them all.
    // Without a request the second walk is skipped.
    const bool resource_use = store_asks_for("POST_SYN_RESOURCE_USE");
    const bool lcell_use = store_asks_for("POST_SYN_LCELL_USE");
    const bool ff_use = store_asks_for("POST_SYN_FF_USE");
    if (resource_use || lcell_use || ff_use) {
      std::string resources, lcells, ffs;
      cut_collect_post_syn_statistics(netlist, &resources, &lcells, &ffs);
      if (resource_use) cut_tst_set_general_value("POST_SYN_RESOURCE_USE", resources);
      if (lcell_use) cut_tst_set_general_value("POST_SYN_LCELL_USE", lcells);
      if (ff_use) cut_tst_set_general_value("POST_SYN_FF_USE", ffs);
    }
  }
  summary->post();
}

// Works in two steps, since removing atoms during the walk would change the list being walked.
// Fan-out is read at the pin atom itself, so a pad that feeds an input buffer stays, even if that
// buffer drives nothing.
void cut_remove_unused_pins(CDB_ATOM_NETLIST* atom_netlist) {
  CUT_PSU_CHECK(atom_netlist != 0);
  std::list<CDB_ATOM_NODE*> unused;
  for (CDB_ATOM_NODE* atom : atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (atom == nullptr) continue;
    if (atom->is_pin() && atom->test_bit(CDB_ATOM_BITS_INPUT) && !any_output_has_fanout(atom)) unused.push_back(atom);
  }
  if (cut_debug_messages_enabled(2)) cut_debug_line("CUT removed %zu unused pins from this design", unused.size());
  // One pass per netlist, not one per pin.
  std::map<CDB_ATOM_NETLIST*, std::vector<const CDB_ATOM_NODE*>> by_home;
  for (CDB_ATOM_NODE* atom : unused) {
    CUT_PSU_CHECK(atom != 0);
    CUT_PSU_CHECK(atom->is_pin() && atom->test_bit(CDB_ATOM_BITS_INPUT));
    // The flattened walk can reach pins in several netlists, and a pin has to be removed by the
    // netlist that holds it.
    by_home[atom->get_parent_netlist()].push_back(atom);
  }
  for (auto& entry : by_home) {
    std::vector<const CDB_ATOM_NODE*>& atoms = entry.second;
    // The binary search in the predicate needs this order. It keeps the cost per node of the
    // netlist logarithmic in the number of pins to remove.
    std::sort(atoms.begin(), atoms.end());
    entry.first->remove_flagged_nodes(
        [&](const CDB_ATOM_NODE* atom) { return std::binary_search(atoms.begin(), atoms.end(), atom); });
  }
}

// The facade supplies just the family for which the IO utility is created. Atoms that the JTAG
// test rejects keep whatever reserved type they had.
void cut_flag_jtag_pins_as_reserved_pin(CMP_FACADE* facade, CDB_ATOM_NETLIST* netlist) {
  CUT_PSU_CHECK(facade != nullptr);
  CUT_PSU_CHECK(netlist != nullptr);
  std::unique_ptr<CUT_ATOM_IO> io(
      CUT_ATOM_IO::create_util(MEM_MANAGER::get_default_segment(), facade->get_family(), false));
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    CUT_PSU_CHECK_TEXT(atom != nullptr, "*iter != 0");
    if (CUT_UTIL::is_jtag_pin(atom)) io->set_io_reserved_pin_type(atom, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(4));
  }
}
