// CUT_GENERIC_PLL_GROUP: finding the generic PLL atoms of one feedback loop, their frequencies in
// MHz and made exactly realisable, device atom creation and lookups, the port, parameter and
// assignment transfers, and the removal (or restoration) of the generic atoms.
#include "atomkit/pll/cut_generic_pll_group.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <numeric>

#include "atomkit/core/cut_load.h"
#include "cut_acf_assignment_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cat_tables.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_factory.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"
#include "platform/pll/pll_legal_value_tables.h"

// Collects the generic PLL atoms that share one feedback net and carries their ports, parameters
// and assignments over to newly made device atoms. The constructor picks a master, saves the
// members' frequencies and brings them to MHz; when it returns early there is no master to
// convert. Created atoms, moved outputs, created assignments and old frequencies are recorded as
// the steps run. Those records let undo take the steps back, while a group marked as converted has
// its generic atoms destroyed by the destructor instead. Lookups between generic and device atoms
// depend on maps that create_node fills.
#define CUT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

// Source and fan-out queries here share this traversal, so connection tests and walks agree with
// each other; the one exception is the RAW source lookup in the input move_port.
constexpr CDB_TRAVERSE k_walk = CDB_TRAVERSE::FLATTEN;

std::string port_name(DB_INPUT_PORT_TYPE port) {
  return dsym_enum_text(port, ENUM_STRING_REP_USER);
}
std::string port_name(DB_OUTPUT_PORT_TYPE port) {
  return dsym_enum_text(port, ENUM_STRING_REP_USER);
}
const char* type_name(const CDB_ATOM_NODE* atom) { return atom != nullptr ? cdb_atom_type_name(atom->get_atom_type()) : ""; }

// A missing terminal and an unnamed one both give an empty string, which the output move_port uses
// to decide whether a name should be carried over.
std::string term_name(const CDB_ATOM_OTERM* term) {
  std::string out;
  if (term != nullptr && term->get_name_index() != CDB_ATOM_OTERM::kNoName) term->append_name_to(out);
  return out;
}

// The debug listing of a port move.
template <typename PORT>
void debug_move(const CDB_ATOM_NODE* generic, PORT generic_port, unsigned short generic_index,
                const CDB_ATOM_NODE* family, PORT family_port, unsigned short family_index, const char* index_label) {
  // Leaving early avoids building paths and port names when the messages are off.
  if (!cut_debug_messages_enabled(3)) return;
  cut_debug_printf(3, "CUT_GENERIC_PLL_GROUP::move_port...");
  cut_debug_printf(3, "\tgeneric_pll_atom_type = %s", type_name(generic));
  cut_debug_printf(3, "\tgeneric_pll_atom_node = %s", generic->get_string_hpath().c_str());
  cut_debug_printf(3, "\tgeneric_pll_port_type = %s", port_name(generic_port).c_str());
  cut_debug_printf(3, "\tgeneric_pll_unordered_index = %d", generic_index);
  cut_debug_printf(3, "\tfamily_pll_atom_type = %s", type_name(family));
  cut_debug_printf(3, "\tfamily_pll_atom_node = %s", family->get_string_hpath().c_str());
  cut_debug_printf(3, "\tfamily_pll_port_type = %s", port_name(family_port).c_str());
  cut_debug_printf(3, "\t%s = %d", index_label, family_index);
}

// The value is kept as an exact fraction, so whole hertz survive the change of unit: 148500000 Hz
// becomes 297/2 MHz.
BIG_TIME mhz_of_hz(std::int64_t hz) { return BIG_TIME(BIG_FRACTION(hz, 1000000), BIG_TIME::UNIT_MHZ); }

// A frequency attribute in whole hertz (truncated); false when unreadable or not a frequency.
bool read_hz(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, std::int64_t* hz) {
  const CGA_INTERFACE* cga = cga_current_interface();
  BIG_TIME value;
  // A period is refused here even if it could be inverted, so callers need the attribute
  // normalised to a frequency first.
  if (cga == nullptr || !cga->get_time_data(atom, id, &value) || !value.is_frequency()) return false;
  // The conversion can itself fail, which counts as unreadable. The truncation that follows drops
  // parts of a hertz, so 0.5 Hz reads as 0.
  std::optional<BIG_TIME> in_hz = value.try_to_unit(BIG_TIME::UNIT_HZ);
  if (!in_hz) return false;
  *hz = in_hz->get_value().truncate();
  return true;
}

}  // namespace

std::string cut_generic_pll_type_text(CDB_ATOM_TYPE type) {
  // A type without a name is treated as empty text. The stripped text serves both in messages and
  // as the leaf name that create_node gives a device atom.
  const char* name = cdb_atom_type_name(type);
  return platform::cat_strip_affixes(name != nullptr ? name : "", {"CDB_ATOM_"}, "_ENUM");
}

void CUT_GENERIC_PLL_GROUP::debug(const char* format, ...) {
  if (!cut_debug_messages_enabled(3)) return;
  va_list args;
  va_start(args, format);
  // Longer text is cut at 1023 characters. The finished text is then printed through "%s", so a
  // percent sign inside a path is not read as a format.
  char buffer[1024];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  cut_debug_printf(3, "%s", buffer);
}

CUT_GENERIC_PLL_GROUP::CUT_GENERIC_PLL_GROUP(CDB_ATOM_NODE* generic_pll_atom_node) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_ASSERT_TEXT(device != nullptr && device->get_basic_info() != nullptr, "device != NULL");
  const DEV_FAMILY_ENUM family = device->get_basic_info()->get_family_enum();
  CUT_ASSERT_TEXT(generic_pll_atom_node != nullptr &&
                      generic_pll_atom_node->get_atom_type() == CDB_ATOM_VELMORAV_PLL_ENUM,
                  "generic_pll_atom_node->get_atom_type() == CDB_ATOM_VELMORAV_PLL_ENUM");
  // Set before the first early return, because the destructor calls undo, which uses the netlist
  // even for a group that was never formed.
  m_netlist = generic_pll_atom_node->get_parent_netlist();
  debug("CUT_GENERIC_PLL_GROUP::CUT_GENERIC_PLL_GROUP...");
  // The legality area sits above this one and answers through the load-time table.
  const CUT_LEGALITY_LOAD_TIME& legality = cut_load_time().legality_answers.value;
  CUT_ASSERT_TEXT(legality.check_atom != nullptr, "atom_legality != NULL");
  // An atom that fails the legality check leaves the group without a master and without changes to
  // its frequencies.
  if (!legality.check_atom(generic_pll_atom_node, family)) return;
  // A generic atom without feedback input is a design finding, not an internal error.
  if (!is_port_connected(generic_pll_atom_node, k_generic_fbclk, 0)) {
    MSG_POST* msg = make_ECUT_CUT_PORT_NOT_CONNECTED(port_name(k_generic_fbclk),
                                                     generic_pll_atom_node->get_string_hpath());
    msg->post();
    delete msg;
    return;
  }
  // The port test also accepts a constant, which need not have a source, hence the null test
  // below. In that case no master is found and the missing feedback output is reported.
  CDB_ATOM_OTERM* source = generic_pll_atom_node->get_input_term_by_type(k_generic_fbclk, 0)->get_source(k_walk);
  CDB_ATOM_NODE* master = nullptr;
  if (source != nullptr) {
    // The master is the first generic PLL in fan-out order whose own feedback output drives
    // something. It can be a different atom from the one passed in.
    for (auto it = source->begin_iterm_fanout(k_walk); it != source->end_iterm_fanout() && master == nullptr; ++it) {
      CDB_ATOM_NODE* atom = (*it)->get_my_node();
      if (atom == nullptr || atom->get_atom_type() != CDB_ATOM_VELMORAV_PLL_ENUM) continue;
      const CDB_ATOM_OTERM* feedback = atom->get_output_term_by_type(k_generic_fboutclk, 0);
      if (feedback != nullptr && feedback->has_fanout(k_walk)) master = atom;
    }
  }
  if (master == nullptr) {
    MSG_POST* msg = make_ECUT_CUT_PORT_NOT_CONNECTED("fboutclk", generic_pll_atom_node->get_string_hpath());
    msg->post();
    delete msg;
    return;
  }
  master_generic_pll_atom_node = master;
  bool period_converted = false;
  // The master is added first, so it leads all_generic_pll_atoms, although harmonize_frequencies
  // handles it last.
  add_member(master, &period_converted);
  for (auto it = source->begin_iterm_fanout(k_walk); it != source->end_iterm_fanout(); ++it) {
    CDB_ATOM_NODE* atom = (*it)->get_my_node();
    if (atom == nullptr || atom == master || atom->get_atom_type() != CDB_ATOM_VELMORAV_PLL_ENUM) continue;
    // One atom can appear several times in the fan-out. Listing it twice would make the destructor
    // destroy the same node twice.
    if (std::find(all_generic_pll_atoms.begin(), all_generic_pll_atoms.end(), atom) != all_generic_pll_atoms.end()) {
      continue;
    }
    other_generic_pll_atoms.push_back(atom);
    add_member(atom, &period_converted);
  }
  // The atom the group is built on is normally listed by now; normalising it again changes nothing.
  if (std::find(all_generic_pll_atoms.begin(), all_generic_pll_atoms.end(), generic_pll_atom_node) ==
      all_generic_pll_atoms.end()) {
    // The values must be saved before the normalising calls below change them, otherwise undo
    // could not restore this atom.
    save_frequencies(generic_pll_atom_node);
  }
  // A false result means a period was turned into a frequency. The compound assignment does not
  // short-circuit, so both attributes are processed.
  period_converted |= !normalize_frequency_unit(generic_pll_atom_node, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, BIG_TIME::UNIT_MHZ);
  period_converted |= !normalize_frequency_unit(generic_pll_atom_node, CGA_TIME_REFCLK_FREQUENCY, BIG_TIME::UNIT_MHZ);
  // Only values that came from periods need this. A rounded period such as 3.367 ns turns into
  // about 297.0003 MHz, which dividers are unlikely to reach exactly from the reference.
  if (period_converted) harmonize_frequencies();
  if (cut_debug_messages_enabled(3)) {
    debug("\tmaster_generic_pll_atom_node = %s", master->get_string_hpath().c_str());
    const std::pair<DB_INPUT_PORT_TYPE, const char*> inputs[] = {
        {k_generic_refclk, "refclk"}, {k_generic_reset, "rst"}, {k_generic_fbclk, "fbclk"}};
    for (const auto& [port, label] : inputs) {
      const CDB_ATOM_ITERM* term = master->get_input_term_by_type(port, 0);
      // This test guarantees a source with an atom behind it, so the lines below can follow both
      // without further checks.
      if (is_source_connected(term)) {
        const CDB_ATOM_OTERM* from = term->get_source(k_walk);
        debug("\t\t%s_source_atom_node = %s", label, from->get_my_node()->get_string_hpath().c_str());
        debug("\t\t%s_source_atom_type = %s", label, type_name(from->get_my_node()));
        debug("\t\t%s_source_port_type = %s", label, port_name(from->get_port_type()).c_str());
        debug("\t\t%s_source_literal_index = %d", label, from->get_literal_index());
      } else {
        debug("\t\t%s_source_atom_node = N/A", label);
      }
      debug("%s", "");
    }
  }
}

void CUT_GENERIC_PLL_GROUP::add_member(CDB_ATOM_NODE* atom, bool* period_converted) {
  // Membership, saving and normalising go together, in that order: the saved copy has to hold the
  // original unit and value.
  all_generic_pll_atoms.push_back(atom);
  save_frequencies(atom);
  // Both always run.
  const bool output = normalize_frequency_unit(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, BIG_TIME::UNIT_MHZ);
  const bool reference = normalize_frequency_unit(atom, CGA_TIME_REFCLK_FREQUENCY, BIG_TIME::UNIT_MHZ);
  *period_converted |= !output || !reference;
}

void CUT_GENERIC_PLL_GROUP::save_frequencies(CDB_ATOM_NODE* atom) {
  const CGA_INTERFACE* cga = cga_current_interface();
  for (CGA_TIME_DATA_ENUM id : {CGA_TIME_OUTPUT_CLOCK_FREQUENCY, CGA_TIME_REFCLK_FREQUENCY}) {
    SAVED_FREQUENCY saved{atom, id, false, BIG_TIME()};
    // An attribute that could not be read is recorded too, so that undo clears it instead of
    // leaving behind a value set later.
    saved.had_value = cga != nullptr && cga->get_time_data(atom, id, &saved.value);
    m_saved.push_back(saved);
  }
}

CUT_GENERIC_PLL_GROUP::~CUT_GENERIC_PLL_GROUP() {
  debug("CUT_GENERIC_PLL_GROUP::~CUT_GENERIC_PLL_GROUP...");
  // The two outcomes exclude each other: a converted group gives up its generic atoms, any other
  // group gives up what it made.
  if (m_converted) {
    for (CDB_ATOM_NODE* atom : all_generic_pll_atoms) {
      // The path is logged first because the node is gone after the next call.
      debug("\tRemoving node from netlist: %s", atom->get_string_hpath().c_str());
      atom->get_parent_netlist()->destroy_node(atom);
    }
  } else {
    // Calling this after an explicit undo does no further work, since undo empties the lists it
    // works from.
    undo();
  }
  all_generic_pll_atoms.clear();
  other_generic_pll_atoms.clear();
  family_id_to_generic.clear();
  family_basic_type_to_family.clear();
  family_type_to_family.clear();
}

void CUT_GENERIC_PLL_GROUP::undo() {
  // The steps are taken back in roughly the opposite order of the conversion: assignments, then
  // output fan-out, then created atoms, and the frequencies last.
  HDB_NAMESPACE* ns = m_netlist->get_root()->get_namespace();
  for (auto it = m_created_assignments.rbegin(); it != m_created_assignments.rend(); ++it) {
    if (ns != nullptr) ns->remove_assignment(*it);
  }
  m_created_assignments.clear();
  // The keys must go with the assignments; otherwise a later move would take them as already made
  // and skip them.
  m_moved_assignment_keys.clear();
  for (auto it = m_moved_outputs.rbegin(); it != m_moved_outputs.rend(); ++it) {
    // This is the same pair as in move_port with the roles swapped. It has to run while the
    // created atoms still exist, because their terminals are the second half of each pair.
    m_netlist->adopt_fanouts(it->first, it->second);
  }
  m_moved_outputs.clear();
  for (auto it = m_created_atoms.rbegin(); it != m_created_atoms.rend(); ++it) {
    CDB_ATOM_NODE* atom = *it;
    m_netlist->destroy_node(atom);
  }
  m_created_atoms.clear();
  // The maps point at the atoms just destroyed, so they are emptied before a lookup could return
  // one.
  family_id_to_generic.clear();
  family_basic_type_to_family.clear();
  family_type_to_family.clear();
  const CGA_INTERFACE* cga = cga_current_interface();
  for (auto it = m_saved.rbegin(); it != m_saved.rend() && cga != nullptr; ++it) {
    // An attribute that was absent before is cleared rather than set, so the check for missing
    // parameters sees the same state as before the conversion.
    if (it->had_value) {
      cga->set_time_data(it->atom, it->id, it->value);
    } else {
      cga->clear_time_data(it->atom, it->id);
    }
  }
  m_saved.clear();
}

void CUT_GENERIC_PLL_GROUP::walk_feedback_fanout(
    std::list<CDB_ATOM_OTERM*>* locked, const std::function<void(CDB_ATOM_NODE*, CDB_ATOM_OTERM*)>& clock) const {
  // A group without a master has nothing to walk, so the list and the callback are left alone.
  if (master_generic_pll_atom_node == nullptr) return;
  CDB_ATOM_OTERM* feedback =
      master_generic_pll_atom_node->get_input_term_by_type(k_generic_fbclk, 0)->get_source(k_walk);
  for (auto it = feedback->begin_iterm_fanout(k_walk); it != feedback->end_iterm_fanout(); ++it) {
    CDB_ATOM_NODE* atom = (*it)->get_my_node();
    debug("\t\t(*generic_pll_fbclk_iterm_iter)_atom_node = %s", atom->get_string_hpath().c_str());
    debug("\t\t(*generic_pll_fbclk_iterm_iter)_atom_type = %s", type_name(atom));
    // The feedback net may feed other kinds of atom as well; they appear in the debug listing but
    // take no part.
    if (atom->get_atom_type() != CDB_ATOM_VELMORAV_PLL_ENUM) continue;
    CDB_ATOM_OTERM* output = atom->get_output_term_by_type(k_generic_outclk, 0);
    CDB_ATOM_OTERM* lock = atom->get_output_term_by_type(k_generic_locked, 0);
    // The lock output is collected before the clock output is tested, so a PLL whose output clock
    // is unused still contributes its lock signal.
    if (lock != nullptr && lock->has_fanout(k_walk)) locked->push_back(lock);
    if (output == nullptr || !output->has_fanout(k_walk)) continue;
    if (cut_debug_messages_enabled(3)) {
      debug("\tgeneric_pll_atom_node = %s", platform::cut_get_oterm_hpath(output).c_str());
      for (auto d = output->begin_iterm_fanout(k_walk); d != output->end_iterm_fanout(); ++d) {
        const CDB_ATOM_NODE* dest = (*d)->get_my_node();
        debug("\t\tgeneric_pll_outclk_oterm_dest_atom_node = %s", dest->get_string_hpath().c_str());
        debug("\t\tgeneric_pll_outclk_oterm_dest_atom_type = %s", type_name(dest));
        debug("\t\tgeneric_pll_outclk_oterm_dest_iterm_port_type = %s",
              port_name((*d)->get_port_type()).c_str());
        debug("\t\tgeneric_pll_outclk_oterm_dest_iterm_literal_index = %d", (*d)->get_index());
      }
    }
    // The callback runs once per load that passes the tests, in fan-out order, and receives an
    // output that has at least one destination.
    clock(atom, output);
  }
}

// ---- Frequencies ----

bool CUT_GENERIC_PLL_GROUP::normalize_frequency_unit(CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id,
                                                     BIG_TIME::TIME_UNIT unit) {
  // The result answers one question: false means a period became a frequency, and true covers
  // every other case, including a missing value. Callers use it to decide whether harmonising is
  // needed.
  const CGA_INTERFACE* cga = cga_current_interface();
  BIG_TIME value;
  // A loaded atom may lack the value: nothing to bring to the unit here, and the conversion's check
  // refuses the atom with a user error naming the parameter.
  const bool found_parameter = cga != nullptr && cga->get_time_data(atom, id, &value);
  // A zero value stays in its own unit because a zero period has no reciprocal.
  if (!found_parameter || value.get_unit() == unit || value.is_zero()) return true;
  // The value passes through decimal text at the greatest precision the unit allows, so what is
  // stored is the rounded figure and not an exact reciprocal.
  const std::string text = value.to_string(unit, BIG_TIME::get_max_precision_for(unit));
  const BIG_TIME changed(text);
  cut_debug_printf(2, "Changed frequency from \"%s\" to \"%s\".", value.to_string(2).c_str(),
                   changed.to_string(2).c_str());
  cga->set_time_data(atom, id, changed);
  // From ns to MHz gives false; from Hz to MHz gives true, since both are frequencies.
  return !(BIG_TIME::is_period_unit(value.get_unit()) && !BIG_TIME::is_period_unit(unit));
}

void CUT_GENERIC_PLL_GROUP::harmonize_frequencies() {
  // Every member takes part: the others in fan-out order, the master last.
  std::vector<CDB_ATOM_NODE*> list(other_generic_pll_atoms.begin(), other_generic_pll_atoms.end());
  // The master goes last so that its legal-value query can see the other members' outputs, already
  // adjusted.
  list.push_back(master_generic_pll_atom_node);
  CUT_ASSERT_TEXT(!list.empty(), "!(generic_pll_atom_list.empty())");
  const CGA_INTERFACE* cga = cga_current_interface();
  // Legal outputs; each query sees the 17 atoms processed just before (most recent first).
  for (size_t i = 0; i < list.size(); ++i) {
    CUT_ASSERT_TEXT(list[i] != nullptr, "pll_atom != NULL");
    const CDB_ATOM_NODE* previous[17] = {};
    // Slot 0 holds the nearest predecessor and unused slots stay null. For the third atom, slot 0
    // is the second atom and slot 1 the first.
    for (size_t k = 0; k < 17 && k < i; ++k) previous[k] = list[i - 1 - k];
    std::vector<BIG_TIME> legal;
    cal_get_output_clock_frequency_generic_pll_legal_values(k_pll_output_selector, list[i], previous, &legal);
    // The value is written before the next atom is queried, so later queries work with adjusted
    // neighbours. An empty list keeps the atom's current output.
    if (!legal.empty()) cga->set_time_data(list[i], CGA_TIME_OUTPUT_CLOCK_FREQUENCY, legal.front());
  }
  // A value that is no frequency (a zero period, "0 ns", stays one) cannot be harmonised: the values
  // stay as the legal-output pass left them, and the conversion's check refuses them with a user error.
  std::int64_t reference = 0;
  // The master's reference stands for the whole group, and on success the other members receive
  // the same new one.
  if (!read_hz(master_generic_pll_atom_node, CGA_TIME_REFCLK_FREQUENCY, &reference)) return;
  std::vector<std::int64_t> outputs(list.size(), 0);
  for (size_t j = 0; j < list.size(); ++j) {
    if (!read_hz(list[j], CGA_TIME_OUTPUT_CLOCK_FREQUENCY, &outputs[j])) return;
  }
  using i128 = __int128;
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  // From here the search looks for one multiplier M, from 1 to 512, and a divider per output so
  // that reference x M / divider comes closest to all outputs together. The starting error is the
  // largest 64-bit value, so a worse total cannot be chosen.
  i128 best_error = max;
  std::int64_t best_m = 0;
  for (std::int64_t m = 1; m <= 512; ++m) {
    i128 error = 0;
    bool dropped = false;
    const i128 v = static_cast<i128>(reference) * m;
    for (std::int64_t f : outputs) {
      // An output of zero or less spoils every M in turn, so none is chosen and the function
      // returns without harmonising.
      if (f <= 0) {
        dropped = true;
        break;
      }
      // Adding half the output rounds to the nearest divider: 100 MHz against 33333333 Hz gives 3.
      // An output of 250 MHz gives 0 there, and that M is dropped because the output cannot be
      // reached with a divider of 1 or more.
      const i128 k = (v + f / 2) / f;
      if (k < 1) {
        dropped = true;
        break;
      }
      const i128 diff = v / k - f;
      error += diff < 0 ? -diff : diff;
    }
    // The strict comparison keeps the smallest M among equal errors.
    if (!dropped && error < best_error) {
      best_error = error;
      best_m = m;
    }
  }
  if (best_m == 0) return;
  // Frequencies of a netlist file, and outputs a table leaves unbounded, reach 2^63 - 1 Hz: every
  // step is taken in 128 bits, and a divider, reference or output beyond 64 bits of hertz leaves the
  // values as the legal-output pass left them, like an lcm beyond them.
  std::vector<std::int64_t> dividers(list.size(), 1);
  const i128 v = static_cast<i128>(reference) * best_m;
  // The dividers are computed again for the chosen M, with the same rounding as the search, since
  // the search kept only the total error.
  for (size_t j = 0; j < list.size(); ++j) {
    if (outputs[j] <= 0) continue;
    const i128 divider = (v + outputs[j] / 2) / outputs[j];
    if (divider > max) return;
    dividers[j] = static_cast<std::int64_t>(divider);
  }
  CUT_ASSERT_TEXT(!dividers.empty(), "n >= 1");
  std::int64_t lcm = dividers[0];
  for (size_t j = 1; j < dividers.size(); ++j) {
    // Dividing by the common factor before multiplying keeps the product small. Dividers 3 and 2
    // give 6; 4 and 6 give 12.
    const std::int64_t g = std::gcd(lcm, dividers[j]);
    CUT_ASSERT_TEXT(dividers[j] % g == 0, "a[i] % gcd == 0");
    const i128 next = static_cast<i128>(lcm) * (dividers[j] / g);
    if (next > max) return;
    lcm = static_cast<std::int64_t>(next);
  }
  // The reference is rounded to the nearest multiple of the lcm, so that each divider divides it
  // evenly. With a reference of 100000000 Hz and an lcm of 6 the result is 100000002. An lcm of 1
  // needs no rounding.
  const i128 rounded = lcm / 2 >= 1 ? (static_cast<i128>(reference) + lcm / 2) / lcm * lcm : reference;
  if (rounded > max) return;
  const std::int64_t new_reference = static_cast<std::int64_t>(rounded);
  const i128 change = new_reference > reference ? new_reference - reference : reference - new_reference;
  // A shift of more than a thousandth of the reference is refused: at 100 MHz that allows up to
  // 100 kHz. Beyond it the values stay as the first pass left them.
  if (change * 1000 > reference) return;
  std::vector<std::int64_t> harmonised(list.size(), 0);
  for (size_t j = 0; j < list.size(); ++j) {
    if (dividers[j] <= 0) continue;
    // This holds because the new reference is a multiple of the lcm, which is itself a multiple of
    // each divider.
    CUT_ASSERT_TEXT(new_reference % dividers[j] == 0, "new_refclk_frequency % cur_b == 0");
    // The division is exact and comes first. Continuing with dividers 3 and 2 and M 1, the outputs
    // become 33333334 and 50000001 Hz.
    const i128 output = static_cast<i128>(new_reference / dividers[j]) * best_m;
    if (output > max) return;
    harmonised[j] = static_cast<std::int64_t>(output);
  }
  // Writing starts only after the last early return, so the members get their new values together
  // or keep the old ones together.
  for (size_t j = 0; j < list.size(); ++j) {
    if (dividers[j] <= 0) continue;
    cga->set_time_data(list[j], CGA_TIME_REFCLK_FREQUENCY, mhz_of_hz(new_reference));
    cga->set_time_data(list[j], CGA_TIME_OUTPUT_CLOCK_FREQUENCY, mhz_of_hz(harmonised[j]));
  }
}

// ---- Device atoms and lookups ----

// Whether an atom holds "<generic>|<leaf>". In a netlist named in a name space the instance name
// answers at once; the path look-up (rebuilt after every edit) serves unnamed netlists.
bool CUT_GENERIC_PLL_GROUP::name_taken(const CDB_ATOM_NODE* generic, const std::string& generic_path,
                                       const std::string& leaf) const {
  // The child lookup needs both a name space and an instance name on the generic atom; if either
  // is missing, the full path is searched instead.
  const HDB_INSTANCE_NAME* parent = generic->get_instance_name();
  if (m_netlist->get_root()->get_namespace() != nullptr && parent != nullptr) {
    const HDB_INSTANCE_NAME* name = parent->get_child(leaf);
    // A name can exist without an atom that carries it, so the holder count decides, not the name
    // alone.
    return name != nullptr && m_netlist->count_instance_name_holders(name->get_id()) > 0;
  }
  return m_netlist->get_root()->find_atom_by_path(generic_path + "|" + leaf) != nullptr;
}

CDB_ATOM_NODE* CUT_GENERIC_PLL_GROUP::create_node(CDB_ATOM_NODE* generic, CDB_ATOM_TYPE type) {
  debug("CUT_GENERIC_PLL_GROUP::create_node...");
  CUT_ASSERT_TEXT(generic != nullptr && generic->get_atom_type() == CDB_ATOM_VELMORAV_PLL_ENUM,
                  "generic_pll_atom_node->get_atom_type() == CDB_ATOM_VELMORAV_PLL_ENUM");
  const std::string type_text = cut_generic_pll_type_text(type);
  const std::string generic_path = generic->get_string_hpath();
  std::string generic_name;
  generic->append_name_to(generic_name);
  // The device atom is named below the generic one, so an unnamed generic atom cannot be
  // converted.
  CUT_ASSERT_TEXT(!generic_name.empty(), "generic_pll_atom_node->get_instance_name() != NULL");
  debug("\tgeneric_pll_atom_node->get_instance_name()->get_short_hpath().c_str() = %s", generic_path.c_str());
  debug("\tatom_user_string_name.c_str() = %s", type_text.c_str());
  // "<generic>|<type>", or the first free "<generic>|<type>~N".
  std::string leaf = type_text;
  // The loop counts up until a name is free: a second atom of the same type under one generic PLL
  // gets "~1", a third "~2".
  for (unsigned n = 1; name_taken(generic, generic_path, leaf); ++n) leaf = type_text + "~" + std::to_string(n);
  debug(leaf == type_text ? "\tHDB_INSTANCE_NAME::create_synthesized_name = %s"
                          : "\tHDB_INSTANCE_NAME::create_unique_synthesized_name = %s",
        (generic_path + "|" + leaf).c_str());
  CDB_ATOM_NODE* atom = CDB_ATOM_FACTORY::create_node(*m_netlist, type, false);
  CUT_ASSERT_TEXT(atom != nullptr, "family_atom_node != NULL");
  // The name is set before the atom joins the netlist, and the atom is recorded right after it
  // joins, so that undo can destroy it.
  atom->set_name(generic_name + "|" + leaf);
  m_netlist->add_node(atom);
  m_created_atoms.push_back(atom);
  debug("CUT_GENERIC_PLL_GROUP::update_atom_maps...");
  // The maps can hold several entries per key: the first leads from a device atom back to its
  // generic atom, the other two find device atoms by basic type and by exact type. Atoms made
  // outside create_node are unknown to the lookups.
  family_id_to_generic.emplace(atom->get_id(), generic);
  family_basic_type_to_family.emplace(static_cast<uint16_t>(atom->get_basic_type()), atom);
  family_type_to_family.emplace(static_cast<uint16_t>(atom->get_atom_type()), atom);
  return atom;
}

namespace {
template <typename MAP, typename KEY>
CDB_ATOM_NODE* nth(const MAP& map, KEY key, unsigned n) {
  // The position counts from 0 among the entries with this key. Asking past the last one, or for
  // an unknown key, gives null instead of failing.
  auto [first, last] = map.equal_range(key);
  for (unsigned i = 0; first != last; ++first, ++i) {
    if (i == n) return first->second;
  }
  return nullptr;
}
}  // namespace

CDB_ATOM_NODE* CUT_GENERIC_PLL_GROUP::get_family_atom_by_basic_type(CDB_ATOM_BASIC_TYPE atom_basic_type,
                                                                    unsigned n) const {
  // This basic type is barred as a key; callers that want a device PLL have to ask by its exact
  // atom type.
  CUT_ASSERT_TEXT(atom_basic_type != CDB_ATOM_PLL_ENUM, "atom_basic_type != CDB_ATOM_PLL_ENUM");
  CDB_ATOM_NODE* result = nth(family_basic_type_to_family, static_cast<uint16_t>(atom_basic_type), n);
  CUT_ASSERT_TEXT(result == nullptr || result->get_atom_type() != CDB_ATOM_VELMORAV_PLL_ENUM,
                  "result->get_atom_type() != CDB_ATOM_VELMORAV_PLL_ENUM");
  return result;
}

CDB_ATOM_NODE* CUT_GENERIC_PLL_GROUP::get_family_atom_by_atom_type(CDB_ATOM_TYPE atom_type, unsigned n) const {
  // Generic atoms are not entered in this map by type, so asking for one is treated as a caller's
  // error.
  CUT_ASSERT_TEXT(atom_type != CDB_ATOM_VELMORAV_PLL_ENUM, "atom_type != CDB_ATOM_VELMORAV_PLL_ENUM");
  return nth(family_type_to_family, static_cast<uint16_t>(atom_type), n);
}

CDB_ATOM_NODE* CUT_GENERIC_PLL_GROUP::get_generic_atom_by_family_atom_id(uint32_t id, unsigned n) const {
  CDB_ATOM_NODE* result = nth(family_id_to_generic, id, n);
  CUT_ASSERT_TEXT(result == nullptr || result->get_atom_type() == CDB_ATOM_VELMORAV_PLL_ENUM,
                  "result->get_atom_type() == CDB_ATOM_VELMORAV_PLL_ENUM");
  return result;
}

CDB_ATOM_NODE* CUT_GENERIC_PLL_GROUP::get_generic_atom(const CDB_ATOM_NODE* family_atom_node, unsigned n) const {
  // A null device atom gives null, so the result of a failed lookup can be passed straight in. A
  // generic atom here is a mistake and trips the assertion.
  if (family_atom_node == nullptr) return nullptr;
  CUT_ASSERT_TEXT(family_atom_node->get_atom_type() != CDB_ATOM_VELMORAV_PLL_ENUM,
                  "family_atom_node->get_atom_type() != CDB_ATOM_VELMORAV_PLL_ENUM");
  return get_generic_atom_by_family_atom_id(family_atom_node->get_id(), n);
}

// ---- Connectivity ----

bool CUT_GENERIC_PLL_GROUP::is_port_connected(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                              unsigned short index) {
  const CDB_ATOM_ITERM* term = atom != nullptr ? atom->get_input_term_by_type(port, index) : nullptr;
  if (term == nullptr || !term->is_connected(true)) return false;
  // A constant counts as connected even though no atom drives it. Callers that go on to follow the
  // source must rule constants out first.
  if (term->is_constant()) return true;
  const CDB_ATOM_OTERM* source = term->get_source(k_walk);
  return source != nullptr && source->get_my_node() != nullptr;
}

bool CUT_GENERIC_PLL_GROUP::is_port_connected(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                              unsigned short index) {
  const CDB_ATOM_OTERM* term = atom != nullptr ? atom->get_output_term_by_type(port, index) : nullptr;
  // An output counts as connected only when it has a load; a terminal that exists but drives
  // nothing does not.
  return term != nullptr && term->has_fanout(k_walk);
}

bool CUT_GENERIC_PLL_GROUP::is_source_connected(const CDB_ATOM_ITERM* iterm) {
  // Constants are excluded here, unlike in is_port_connected, so a true result means that a real
  // atom drives the input.
  if (iterm == nullptr || iterm->is_constant()) return false;
  return is_port_connected(iterm->get_my_node(), iterm->get_port_type(), iterm->get_index());
}

bool CUT_GENERIC_PLL_GROUP::drives_basic_type(const CDB_ATOM_OTERM* oterm, CDB_ATOM_BASIC_TYPE basic) {
  // One matching load is enough, and loads of other types do not matter.
  if (oterm == nullptr || !oterm->has_fanout(k_walk)) return false;
  for (auto it = oterm->begin_iterm_fanout(k_walk); it != oterm->end_iterm_fanout(); ++it) {
    const CDB_ATOM_NODE* atom = (*it)->get_my_node();
    if (atom != nullptr && atom->get_basic_type() == basic) return true;
  }
  return false;
}

// ---- Transfers ----

void CUT_GENERIC_PLL_GROUP::connect_port(CDB_ATOM_NODE* source, DB_OUTPUT_PORT_TYPE output_port_type,
                                         unsigned short output_index, CDB_ATOM_NODE* target,
                                         DB_INPUT_PORT_TYPE input_port_type, unsigned short input_index) {
  debug("CUT_GENERIC_PLL_GROUP::connect_port...");
  // A missing end is accepted quietly, so callers may pass the result of a lookup that found
  // nothing.
  if (source == nullptr || target == nullptr) return;
  debug("\tsource_atom_type = %s", type_name(source));
  debug("\tsource_atom_node = %s", source->get_string_hpath().c_str());
  debug("\toutput_port_type = %s", port_name(output_port_type).c_str());
  debug("\toutput_unordered_index = %d", output_index);
  debug("\ttarget_atom_type = %s", type_name(target));
  debug("\ttarget_atom_node = %s", target->get_string_hpath().c_str());
  debug("\tinput_port_type = %s", port_name(input_port_type).c_str());
  debug("\tinput_unordered_index = %d", input_index);
  // Taken before the terminals are created below, so it describes the input as the caller left it.
  const bool was_connected = is_port_connected(target, input_port_type, input_index);
  CDB_ATOM_ITERM* target_atom_iterm = target->get_input_term_by_type(input_port_type, input_index);
  if (target_atom_iterm == nullptr) target_atom_iterm = target->set_input_term_by_type(input_port_type, input_index);
  // A source output that is missing or drives nothing is made afresh: a new terminal, or the idle
  // one in its place, named below the source atom.
  CDB_ATOM_OTERM* source_atom_oterm = source->get_output_term_by_type(output_port_type, output_index);
  if (source_atom_oterm == nullptr || !source_atom_oterm->has_fanout(k_walk)) {
    if (source_atom_oterm == nullptr) source_atom_oterm = source->set_output_term_by_type(output_port_type, output_index);
    if (source_atom_oterm != nullptr) {
      std::string name;
      source->append_name_to(name);
      name += std::string("|_") + port_name(output_port_type);
      // Index 0 gets no number, so the first output is named after the port alone and index 2 ends
      // in "2".
      if (output_index != 0) name += std::to_string(output_index);
      source_atom_oterm->set_name(name);
    }
  }
  CUT_ASSERT_TEXT(target_atom_iterm != nullptr, "target_atom_iterm != NULL");
  CUT_ASSERT_TEXT(source_atom_oterm != nullptr, "source_atom_oterm != NULL");
  // An input has one driver, so the old one goes first. A constant and a driving output are
  // released by different calls.
  if (was_connected || target_atom_iterm->is_connected(true)) {
    if (target_atom_iterm->is_constant()) {
      m_netlist->clear_constant(target_atom_iterm);
    } else {
      target_atom_iterm->disconnect_from_source();
    }
  }
  m_netlist->connect(source_atom_oterm, target_atom_iterm);
  // Both ends are checked because connecting has to give the output a load and the input a driver.
  CUT_ASSERT_TEXT(is_port_connected(source, output_port_type, output_index),
                  "is_port_connected(source_atom_node, output_port_type, output_unordered_index)");
  CUT_ASSERT_TEXT(is_port_connected(target, input_port_type, input_index),
                  "is_port_connected(target_atom_node, input_port_type, input_unordered_index)");
}

bool CUT_GENERIC_PLL_GROUP::move_port(CDB_ATOM_NODE* generic, DB_INPUT_PORT_TYPE generic_port,
                                      unsigned short generic_index, CDB_ATOM_NODE* family,
                                      DB_INPUT_PORT_TYPE family_port, unsigned short family_index) {
  CUT_ASSERT_TEXT(generic != nullptr, "generic_pll_atom_node != NULL");
  CUT_ASSERT_TEXT(family != nullptr, "family_pll_atom_node != NULL");
  debug_move(generic, generic_port, generic_index, family, family_port, family_index, "family_pll_input_port_number");
  CUT_ASSERT_TEXT(generic != family, "generic_pll_atom_node != family_pll_atom_node");
  CDB_ATOM_ITERM* family_pll_atom_iterm = family->get_input_term_by_type(family_port, family_index);
  // The device input must still be free, because this method replaces no existing driver;
  // connect_port is the one that does.
  CUT_ASSERT_TEXT(!cdb_iterm_is_connected(family_pll_atom_iterm, true), "!cdb_is_connected(family_pll_atom_iterm)");
  // An unconnected generic input is a normal case: false is returned before a device terminal is
  // created.
  if (!is_port_connected(generic, generic_port, generic_index)) return false;
  const CDB_ATOM_ITERM* from = generic->get_input_term_by_type(generic_port, generic_index);
  CDB_ATOM_ITERM* to = family_pll_atom_iterm != nullptr ? family_pll_atom_iterm
                                                        : family->set_input_term_by_type(family_port, family_index);
  CUT_ASSERT_TEXT(to != nullptr, "family_pll_atom_iterm != NULL");
  // Inversion and global type belong to the connection and are copied, whereas the usage is set
  // afresh because it has to name the device port.
  to->set_inverted(from->is_inverted());
  to->set_global_type(from->get_global_type());
  to->clear_usage();
  to->set_usage(family_port);
  if (from->is_constant()) {
    m_netlist->tie_constant(to, from->is_vcc());
  } else {
    // The generic input is only read here and keeps its own connection, so nothing is recorded for
    // undo; the device input disappears with its atom.
    m_netlist->connect(from->get_source(CDB_TRAVERSE::RAW), to);
  }
  CUT_ASSERT_TEXT(is_port_connected(family, family_port, family_index),
                  "is_port_connected(family_pll_atom_node, family_pll_port_type, family_pll_unordered_index)");
  return true;
}

bool CUT_GENERIC_PLL_GROUP::move_port(CDB_ATOM_NODE* generic, DB_OUTPUT_PORT_TYPE generic_port,
                                      unsigned short generic_index, CDB_ATOM_NODE* family,
                                      DB_OUTPUT_PORT_TYPE family_port, unsigned short family_index) {
  // No generic atom counts as done, so callers do not take it for a missing connection.
  if (generic == nullptr) return true;
  CUT_ASSERT_TEXT(family != nullptr, "family_pll_atom_node != NULL");
  debug_move(generic, generic_port, generic_index, family, family_port, family_index, "family_pll_unordered_index");
  CUT_ASSERT_TEXT(generic != family, "generic_pll_atom_node != family_pll_atom_node");
  CDB_ATOM_OTERM* from = generic->get_output_term_by_type(generic_port, generic_index);
  // Without a load there is nothing to hand over, and the device output is neither created nor
  // renamed.
  if (from == nullptr || !from->has_fanout(k_walk)) return false;
  CDB_ATOM_OTERM* to = family->get_output_term_by_type(family_port, family_index);
  if (to == nullptr) {
    to = family->set_output_term_by_type(family_port, family_index);
    CUT_ASSERT_TEXT(to != nullptr, "family_pll_atom_oterm != NULL");
  }
  // A name already on the device output stays, so when several generic outputs end up on one
  // device output, the first one with a name decides it.
  if (term_name(to).empty() && !term_name(from).empty()) to->set_name(term_name(from));
  m_netlist->adopt_fanouts(to, from);
  // Recorded straight after the move, generic output first, because undo relies on that order
  // within the pair.
  m_moved_outputs.emplace_back(from, to);
  CUT_ASSERT_TEXT(to->has_fanout(k_walk),
                  "create_unconnected_oterm || has_bp_fanout || is_port_connected(family_pll_atom_node, "
                  "family_pll_port_type, family_pll_unordered_index)");
  return true;
}

void CUT_GENERIC_PLL_GROUP::move_locked_ports(CDB_ATOM_NODE* generic, const std::list<CDB_ATOM_OTERM*>& locked,
                                              CDB_ATOM_NODE* family) {
  // The lock signals of the whole group end up on one device output, since one device PLL stands
  // in for them. The given atom goes first and may turn up again in the list; by then its loads
  // are gone and the repeat returns false.
  bool moved = move_port(generic, k_generic_locked, 0, family, DB_IOPLL_LOCKED, 0);
  for (CDB_ATOM_OTERM* term : locked) {
    CDB_ATOM_NODE* generic_pll = term->get_my_node();
    CUT_ASSERT_TEXT(generic_pll != nullptr, "generic_pll != NULL");
    // The call stands before the "or" on purpose: with the operands swapped, the first success
    // would stop the remaining lock outputs from being moved.
    moved = move_port(generic_pll, k_generic_locked, 0, family, DB_IOPLL_LOCKED, 0) || moved;
  }
  // The warning is posted only when no lock output had a load. A null generic atom counts as moved
  // above, so its path is not asked for below.
  if (moved) return;
  cut_post_and_delete_msg(
      make_WCUT_CUT_GENERIC_PLL_LOCKED_MISSING(port_name(k_generic_locked), port_name(k_generic_fboutclk),
                                               generic->get_string_hpath()),
      nullptr);
}

namespace {
void check_pair(const CDB_ATOM_NODE* generic, const CDB_ATOM_NODE* family) {
  // Shared preconditions of the parameter moves: two different atoms, neither of them null.
  CUT_ASSERT_TEXT(generic != nullptr, "generic_pll_atom_node != NULL");
  CUT_ASSERT_TEXT(family != nullptr, "family_pll_atom_node != NULL");
  CUT_ASSERT_TEXT(generic != family, "generic_pll_atom_node != family_pll_atom_node");
}
}  // namespace

void CUT_GENERIC_PLL_GROUP::move_time_parameter(const CDB_ATOM_NODE* generic, CDB_ATOM_NODE* family,
                                                CGA_TIME_DATA_ENUM data_enum) {
  check_pair(generic, family);
  BIG_TIME data;
  // The read is the asserted condition itself, so it does the work as well as the test. A missing
  // value is an internal error here; check_readable is the place to find it earlier and report it
  // as a reason.
  CUT_ASSERT_TEXT(cga_current_interface()->get_time_data(generic, data_enum, &data),
                  "cga_current_interface()->get_time_data(generic_pll_atom_node, data_enum, &data)");
  CUT_ASSERT_TEXT(cga_current_interface()->set_time_data(family, data_enum, data),
                  "cga_current_interface()->set_time_data(family_pll_atom_node, data_enum, data)");
}

void CUT_GENERIC_PLL_GROUP::move_time_parameter(const CDB_ATOM_NODE* generic, CGA_TIME_DATA_ENUM generic_pll_data_enum,
                                                CDB_ATOM_NODE* family, CGA_TIME_DATA_ENUM data_enum) {
  check_pair(generic, family);
  BIG_TIME data;
  // The attribute ids may differ between the two atoms, while the value is carried over unchanged,
  // unit included.
  CUT_ASSERT_TEXT(cga_current_interface()->get_time_data(generic, generic_pll_data_enum, &data),
                  "cga_current_interface()->get_time_data(generic_pll_atom_node, generic_pll_data_enum, &data)");
  CUT_ASSERT_TEXT(cga_current_interface()->set_time_data(family, data_enum, data),
                  "cga_current_interface()->set_time_data(family_pll_atom_node, data_enum, data)");
}

void CUT_GENERIC_PLL_GROUP::move_bool_parameter(const CDB_ATOM_NODE* generic, CGA_BOOL_DATA_ENUM generic_pll_data_enum,
                                                CDB_ATOM_NODE* family, CGA_BOOL_DATA_ENUM data_enum) {
  check_pair(generic, family);
  bool data = false;
  CUT_ASSERT_TEXT(cga_current_interface()->get_bool_data(generic, generic_pll_data_enum, &data),
                  "cga_current_interface()->get_bool_data(generic_pll_atom_node, generic_pll_data_enum, &data)");
  CUT_ASSERT_TEXT(cga_current_interface()->set_bool_data(family, data_enum, data),
                  "cga_current_interface()->set_bool_data(family_pll_atom_node, data_enum, data)");
}

void CUT_GENERIC_PLL_GROUP::move_int_parameter(const CDB_ATOM_NODE* generic, CGA_INT_DATA_ENUM generic_pll_data_enum,
                                               CDB_ATOM_NODE* family, CGA_INT_DATA_ENUM data_enum) {
  check_pair(generic, family);
  int data = 0;
  // The integer is copied as it stands, without a range test for the device attribute; only a
  // refused write is noticed.
  CUT_ASSERT_TEXT(cga_current_interface()->get_int_data(generic, generic_pll_data_enum, &data),
                  "cga_current_interface()->get_int_data(generic_pll_atom_node, generic_pll_data_enum, &data)");
  CUT_ASSERT_TEXT(cga_current_interface()->set_int_data(family, data_enum, data),
                  "cga_current_interface()->set_int_data(family_pll_atom_node, data_enum, data)");
}

void CUT_GENERIC_PLL_GROUP::move_string_parameter(const CDB_ATOM_NODE* generic,
                                                  CGA_STRING_DATA_ENUM generic_pll_data_enum, CDB_ATOM_NODE* family,
                                                  CGA_STRING_DATA_ENUM family_pll_data_enum) {
  check_pair(generic, family);
  std::string data;
  CUT_ASSERT_TEXT(cga_current_interface()->get_string_data(generic, generic_pll_data_enum, &data),
                  "cga_current_interface()->get_string_data(generic_pll_atom_node, generic_pll_data_enum, &data)");
  CUT_ASSERT_TEXT(cga_current_interface()->set_string_data(family, family_pll_data_enum, data),
                  "cga_current_interface()->set_string_data(family_pll_atom_node, family_pll_data_enum, data)");
}

bool CUT_GENERIC_PLL_GROUP::check_readable(const CDB_ATOM_NODE* atom, std::initializer_list<CGA_TIME_DATA_ENUM> times,
                                           std::initializer_list<CGA_INT_DATA_ENUM> ints,
                                           std::initializer_list<CGA_STRING_DATA_ENUM> strings,
                                           std::initializer_list<CGA_BOOL_DATA_ENUM> bools, std::string* why) {
  const CGA_INTERFACE* cga = cga_current_interface();
  // Builds the reason and returns false in one step, so the first missing parameter ends the
  // check. The text gives the parameter's number, and a null destination only suppresses the text.
  auto missing = [&](const char* what, int id) {
    if (why != nullptr) {
      *why = "generic PLL \"" + atom->get_string_hpath() + "\" has no " + what + " parameter " + std::to_string(id);
    }
    return false;
  };
  // The values are read and thrown away. What counts is that a later move of the same parameter
  // will find something to copy.
  for (CGA_TIME_DATA_ENUM id : times) {
    BIG_TIME v;
    if (!cga->get_time_data(atom, id, &v)) return missing("time", id);
  }
  for (CGA_INT_DATA_ENUM id : ints) {
    int v = 0;
    if (!cga->get_int_data(atom, id, &v)) return missing("integer", id);
  }
  for (CGA_STRING_DATA_ENUM id : strings) {
    std::string v;
    if (!cga->get_string_data(atom, id, &v)) return missing("string", id);
  }
  for (CGA_BOOL_DATA_ENUM id : bools) {
    bool v = false;
    if (!cga->get_bool_data(atom, id, &v)) return missing("Boolean", id);
  }
  return true;
}

bool CUT_GENERIC_PLL_GROUP::check_frequency(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, std::string* why) {
  std::int64_t hz = 0;
  // The test is made in whole hertz, so a value below 1 Hz is refused along with zero, periods and
  // unreadable values.
  if (read_hz(atom, id, &hz) && hz > 0) return true;
  if (why != nullptr) {
    BIG_TIME value;
    const CGA_INTERFACE* cga = cga_current_interface();
    // The value is shown as stored, in its own unit, because it may not convert to a frequency at
    // all; "none" stands for a missing one.
    const std::string text = cga != nullptr && cga->get_time_data(atom, id, &value) ? value.to_string(2) : "none";
    *why = "generic PLL \"" + atom->get_string_hpath() + "\" has the " +
           (id == CGA_TIME_REFCLK_FREQUENCY ? "reference clock" : "output clock") + " frequency " + text +
           ", which is not a frequency above zero";
  }
  return false;
}

void CUT_GENERIC_PLL_GROUP::set_first_legal_value(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id,
                                                  const std::vector<uint32_t>& list, const char* what) {
  // An empty list leaves the attribute as it is. Otherwise the first entry is taken, so the order
  // in which the caller lists legal values decides the setting.
  if (!list.empty()) CUT_ASSERT_TEXT(cga_current_interface()->set_enum_data(atom, id, static_cast<int>(list.front())), what);
}
void CUT_GENERIC_PLL_GROUP::set_first_legal_value(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id,
                                                  const std::vector<uint32_t>& list, const char* what) {
  if (!list.empty()) CUT_ASSERT_TEXT(cga_current_interface()->set_int_data(atom, id, static_cast<int>(list.front())), what);
}
void CUT_GENERIC_PLL_GROUP::set_first_legal_value(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id,
                                                  const std::vector<bool>& list, const char* what) {
  if (!list.empty()) CUT_ASSERT_TEXT(cga_current_interface()->set_bool_data(atom, id, list.front()), what);
}
void CUT_GENERIC_PLL_GROUP::set_first_legal_value(CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id,
                                                  const std::vector<BIG_TIME>& list, const char* what) {
  // The time value is stored with the unit it has in the list; it is not brought to MHz here.
  if (!list.empty()) CUT_ASSERT_TEXT(cga_current_interface()->set_time_data(atom, id, list.front()), what);
}

// ---- Assignments ----

bool CUT_GENERIC_PLL_GROUP::get_assignment_value(ACF_VARIABLE_TYPE_ENUM variable, CDB_ATOM_OTERM* oterm,
                                                 std::string* value) {
  switch (acf_get_value_type(variable)) {
    case ACF_VALUE_BOOL: {
      std::vector<std::pair<CDB_ATOM_OTERM*, bool>> found;
      // Only the first assignment found for this output is used, and a Boolean is written out as
      // text so that both value types can be recreated in the same way.
      if (CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(variable, true, {}, oterm, &found) && !found.empty()) {
        *value = found.front().second ? "true" : "false";
        return true;
      }
      return false;
    }
    case ACF_VALUE_ENUM: {
      std::vector<std::pair<CDB_ATOM_OTERM*, ACF_ENUM_VALUE_ENUM>> found;
      if (CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(variable, true, {}, oterm, &found) && !found.empty()) {
        const char* text = platform::acf_enum_value_to_string(found.front().second);
        // An enum value without a text form cannot be written as an assignment, so it is treated
        // as not found.
        if (text == nullptr) return false;
        *value = text;
        return true;
      }
      return false;
    }
    default:
      // Only Boolean and enum variables can be carried over; supporting another value type needs
      // its own case above.
      CUT_ASSERT_TEXT(false, "Unable to migrate assignment to family specific PLL");
      return false;
  }
}

std::vector<std::string> CUT_GENERIC_PLL_GROUP::assignment_values(CDB_ATOM_NODE* generic,
                                                                  ACF_VARIABLE_TYPE_ENUM variable) {
  std::vector<std::string> values;
  // The configuration switch turns the transfer off at its source: with no values returned,
  // move_assignments does nothing.
  if (generic == nullptr || cfg_is_on("cut_generic_pll_conversion_skip_move_assignments")) return values;
  for (unsigned slot = 0; slot < generic->oterm_slot_count(); ++slot) {
    CDB_ATOM_OTERM* oterm = generic->oterm_slot(slot);
    std::string value;
    // Outputs without a load are skipped. The values therefore have to be collected before the
    // output move_port hands the loads to the device atom.
    if (oterm == nullptr || oterm->is_empty_slot() || !oterm->has_fanout(k_walk)) continue;
    if (get_assignment_value(variable, oterm, &value)) values.push_back(value);
  }
  return values;
}

void CUT_GENERIC_PLL_GROUP::move_assignments(CDB_ATOM_NODE* generic, CDB_ATOM_NODE* family,
                                             ACF_VARIABLE_TYPE_ENUM variable) {
  const std::vector<std::string> values = assignment_values(generic, variable);
  // Leaving here means the device atom needs an instance name and a name space only when there is
  // something to assign.
  if (values.empty()) return;
  HDB_INSTANCE_NAME* iname = family->get_instance_name();
  CUT_ASSERT_TEXT(iname != nullptr, "iname != 0");
  HDB_NAMESPACE* cap = iname->get_namespace();
  CUT_ASSERT_TEXT(cap != nullptr, "cap != 0");
  const std::string target = iname->get_relative_path();
  for (const std::string& value : values) {
    // One assignment per value: several generic atoms (or outputs) carrying it make it once.
    const std::string key = target + '\n' + std::to_string(variable) + '\n' + value;
    // The key joins target, variable and value, so two different values of one variable are both
    // made, while a repeat from another output or generic atom is skipped.
    if (!m_moved_assignment_keys.insert(key).second) continue;
    debug("Move assignment %s = %s ...", acf_variable_type_to_string(variable), value.c_str());
    debug("\tfrom generic_pll_atom_node = %s", generic->get_string_hpath().c_str());
    debug("\tto family_pll_atom_node = %s", family->get_string_hpath().c_str());
    HDB_ASSIGNMENT_FIELDS fields;
    fields.variable = variable;
    fields.value = value;
    fields.target = target;
    // The assignment is attached to the device atom itself through its relative path, not to the
    // output it was found on.
    fields.section_kind = ACF_SECTION_INDIVIDUAL_NODES;
    std::string error;
    HDB_ASSIGNMENT* created_asgn = cap->add_assignment(fields, &error);
    CUT_ASSERT_TEXT(created_asgn != nullptr, "created_asgn != 0");
    // Marks the assignment as made by the conversion, not entered by the user.
    created_asgn->set_flag(HDB_ASSIGNMENT::FLAG_GENERATED);
    // Recorded only after creation has succeeded, so undo is never asked to remove a null entry.
    m_created_assignments.push_back(created_asgn);
  }
}
