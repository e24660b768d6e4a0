// The port facts of the DSP rule lists' snapshots and the skip-switch look-up.
#include "atomkit/dsp/cut_dsp_rule_table.h"

#include <algorithm>
#include <array>

#include "platform/base/cfg_switches.h"

namespace cut_dsp_rules {

namespace {

// The first entry of a type wins, so a port listed twice would have its facts gathered in the
// first entry only. Null means that the list did not ask for this port.
template <typename PORT, typename TYPE>
PORT* find_port(PORT* ports, size_t count, TYPE type) {
  for (size_t i = 0; i < count; ++i) {
    if (ports[i].port == type) return &ports[i];
  }
  return nullptr;
}

}  // namespace

// The counters are added to and never reset, so the entries must arrive with their default values
// and only `port` and `track_drivers` set.
void gather_iports(const CDB_ATOM_NODE* atom, IPORT* ports, size_t count) {
  const unsigned slots = atom->iterm_slot_count();
  for (unsigned slot = 0; slot < slots; ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (term == nullptr || term->is_empty_slot()) continue;
    IPORT* p = find_port(ports, count, term->get_port_type());
    if (p == nullptr) continue;
    ++p->terms;
    // Recorded before the connection test, so `bit0` and `bit1` can point to open terms.
    if (term->get_index() == 0) {
      p->bit0 = term;
      p->driver = term->get_source(CDB_TRAVERSE::FLATTEN);
      p->driver_atom = p->driver != nullptr ? p->driver->get_my_node() : nullptr;
    } else if (term->get_index() == 1) {
      p->bit1 = term;
    }
    if (!term->is_connected(true)) continue;
    ++p->connected;
    // The two is_connected calls differ in whether a constant tie counts; a bit connected only by
    // its tie has no driving output.
    const bool tied = term->is_constant() && !term->is_connected(false);
    p->constant += tied ? 1 : 0;
    p->gnd += term->is_logical_gnd() ? 1 : 0;
    p->vcc += term->is_logical_vcc() ? 1 : 0;
    if (p->track_drivers) {
      const CDB_ATOM_OTERM* source = term->get_source(CDB_TRAVERSE::FLATTEN);
      const CDB_ATOM_NODE* owner = source != nullptr ? source->get_my_node() : nullptr;
      if (owner == nullptr) {
        // Once cleared, the flag stays cleared. Sources in atoms A, B, A leave `bus_atom` at A and
        // `bus_single` false, as does one connected bit without a source.
        p->bus_single = false;
      } else if (p->bus_atom == nullptr) {
        p->bus_atom = owner;
      } else if (owner != p->bus_atom) {
        p->bus_single = false;
      }
    }
  }
}

void gather_oports(const CDB_ATOM_NODE* atom, OPORT* ports, size_t count) {
  // The atom's own output terms lie in one array; terms added later come after them.
  const unsigned slots = atom->oterm_slot_count();
  const unsigned base = atom->base_oterm_slot_count();
  // With no base slots this stays null and is never used, since `slot < base` then fails for every
  // slot.
  const CDB_ATOM_OTERM* own = base != 0 ? atom->oterm_slot(0) : nullptr;
  for (unsigned slot = 0; slot < slots; ++slot) {
    const CDB_ATOM_OTERM* term = slot < base ? own + slot : atom->oterm_slot(slot);
    if (term == nullptr || term->is_empty_slot()) continue;
    OPORT* p = find_port(ports, count, term->get_port_type());
    if (p == nullptr) continue;
    ++p->terms;
    const CDB_ATOM_ITERM* first = term->get_first_fanout(CDB_TRAVERSE::FLATTEN);
    if (term->get_literal_index() == 0) {
      p->bit0 = term;
      p->first_fanout = first;
      p->first_fanout_atom = first != nullptr ? first->get_my_node() : nullptr;
    }
    // A bit that feeds nothing adds to `terms` only and cannot affect the sink facts.
    if (first == nullptr) continue;
    ++p->connected;
    p->max_fanout = std::max(p->max_fanout, term->count_flatten_fanouts());
    // Only each bit's first fan-out is compared, so further fan-outs to other atoms leave
    // `sink_single` true.
    const CDB_ATOM_NODE* owner = first->get_my_node();
    if (p->sink_atom == nullptr) {
      p->sink_atom = owner;
    } else if (owner != p->sink_atom) {
      p->sink_single = false;
    }
  }
}

// Neither pointer may be null; run_rule_table tests the label before calling. A switch that is not
// set reads as off, which keeps the rule active.
bool skip_switch_on(const char* prefix, const char* label) {
  std::string name(prefix);
  name += label;
  return cfg_is_on(name, false).value();
}

}  // namespace cut_dsp_rules
