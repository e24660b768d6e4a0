// The checks of the Coriel generation, and the clock-source comparison and buried-port check that the
// register and RAM checks of every generation share.
#include <string>

#include "atomkit/legality/cut_atom_legality_impl.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cga_interface.h"

#define CUT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

bool different(const char* reason) {
  cut_debug_printf(2, "%s", reason);
  return false;
}

const CDB_ATOM_OTERM* source_of(const CDB_ATOM_ITERM* term) {
  return term != nullptr ? term->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
}

// The clock input of a clock buffer or a clock gate.
const CDB_ATOM_ITERM* clock_input_of(const CDB_ATOM_NODE* atom) {
  if (const CDB_ATOM_ITERM* in = atom->get_input_term_by_type(DB_IN_CLK, 0); in != nullptr) return in;
  return atom->get_input_term_by_type(DB_CLOCK, 0);
}

// Whether two terms are fed by one source with one polarity; a missing term has no source.
bool same_source_and_polarity(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
  const bool inv_a = a != nullptr && a->is_inverted();
  const bool inv_b = b != nullptr && b->is_inverted();
  return source_of(a) == source_of(b) && inv_a == inv_b;
}

// The name of the buried port kind an output port type stands for; null when it is none. An output
// kept only so that buried registers keep their names carries a buried port kind.
const char* buried_port_name(DB_OUTPUT_PORT_TYPE port) {
  const auto value = static_cast<unsigned>(port);
  if (value >= dsym_get_max_enum<DB_BURIED_PORT_TYPE>()) return nullptr;
  const char* name = dsym_enum_to_string(static_cast<DB_BURIED_PORT_TYPE>(value));
  return name != nullptr && *name != '\0' ? name : nullptr;
}

// The port as the atom names it, else the output port kind's name, else the buried kind's name.
std::string buried_port_text(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  if (const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_output_port_map_value(atom->get_wysiwyg_type(), port, 1))
    return entry->name;
  const char* text = dsym_enum_to_string(port);
  if (text != nullptr && *text != '\0') return text;
  return buried_port_name(port);
}

}  // namespace

bool cut_is_slclkgate(const CDB_ATOM_NODE* atom) {
  if (atom == nullptr || platform::cut_atom_dev_element(atom) != DEV_ELEMENT_CLK_GATE) return false;
  const CGA_INTERFACE* cga = cga_current_interface();
  int type = -1;
  return cga != nullptr && cga->get_enum_data(atom, CGA_ENUM_CLOCK_GATE_ENABLE_TYPE, &type) && type == 0;
}

bool cut_have_same_clock_source(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
  if (a == nullptr || b == nullptr) {
    return different("*** If either clock iterm is not connected, obviously they are not having same clock source");
  }
  const CDB_ATOM_OTERM* sa = source_of(a);
  const CDB_ATOM_OTERM* sb = source_of(b);
  const bool same_polarity = a->is_inverted() == b->is_inverted();
  if (sa == sb) {
    if (same_polarity || sa == nullptr) return true;
    return different("***Same direct source, different polarity");
  }
  if (!same_polarity) return different("***Different direct source, different polarity");
  if (sa == nullptr || sb == nullptr) return different("***One const source, one non-const source");

  const CDB_ATOM_NODE* na = sa->get_my_node();
  const CDB_ATOM_NODE* nb = sb->get_my_node();
  if (na->is_clkbuf() && nb->is_clkbuf()) {
    if (same_source_and_polarity(clock_input_of(na), clock_input_of(nb))) return true;
    return different("***Both clkbufs, different clkbuf source or polarity");
  }
  if (na->is_clkbuf()) {
    if (same_source_and_polarity(clock_input_of(na), b)) return true;
    return different("***Different clkbuf source and direct source");
  }
  if (nb->is_clkbuf()) {
    if (same_source_and_polarity(clock_input_of(nb), a)) return true;
    return different("***Different clkbuf source and direct source");
  }
  if (cut_is_slclkgate(na) && cut_is_slclkgate(nb)) {
    if (same_source_and_polarity(clock_input_of(na), clock_input_of(nb))) return true;
    return different("***Both slclkgate, different clkbuf source or polarity");
  }
  return different("***Different non-clkbuf sources");
}

void CUT_ATOM_LEGALITY_IMPL::check_buried_output_ports(CDB_ATOM_NODE* atom) {
  CUT_ASSERT_TEXT(atom != 0, "atom != 0");
  const std::string path = cut_atom_short_hpath(atom);
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* out = atom->oterm_slot(slot);
    if (out->is_empty_slot() || !cdb_is_connected(out, CDB_TRAVERSE::FLATTEN)) continue;
    DB_OUTPUT_PORT_TYPE used = out->get_any_usage_as();
    if (static_cast<unsigned>(used) >= dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()) used = out->get_port_type();
    if (buried_port_name(used) == nullptr) continue;
    m_legal = false;
    MSG_E* msg = make_ECUT_CUT_ATOM_BURIED_PORT_CANT_HAVE_FANOUTS(path, buried_port_text(atom, used));
    cdb_add_msg_location(msg, atom, false);
    post_error_msg(msg);
    delete msg;
  }
}

// ---------------------------------------------------------------------------------------------------
// Checks of the Coriel generation: reached by the dispatch, answering legal until their rules are built.

void CUT_ATOM_LEGALITY_IMPL::check_coriel_ff(CDB_ATOM_NODE* /*atom*/) {}
void CUT_ATOM_LEGALITY_IMPL::check_coriel_lcell_comb(CDB_ATOM_NODE* /*atom*/) {}
