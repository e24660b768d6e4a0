// The equation of one atom output: the visitor that picks the equation by atom class, the equations
// of blackboxes and boundary ports, the hidden form and the input-cell helpers of the builders.

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "atomkit/include/cut_eqn_util.h"
#include "atomkit/include/cut_msgr.h"
#include "atomkit/eqn/cut_eqn_internal.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lcell_view.h"

#define CUT_EQN_CHECK(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

constexpr const char* k_not_supported = "EQUATION NOT SUPPORTED";

// A port of a blackbox or boundary port in equations: the catalogue name of its port type, with the
// index when there is more than one.
std::string port_name(const CDB_ATOM_ITERM* iterm) {
  // A port the catalogue does not name (a netlist file may hold one) prints as its number.
  std::string name = dsym_enum_text(iterm->get_port_type(), ENUM_STRING_REP_USER);
  if (iterm->get_index() > 0) name += "[" + std::to_string(iterm->get_index()) + "]";
  return name;
}

// The value an input port of a blackbox or output boundary port passes on.
void push_port_source(CDB_EQN_INFO* eq, const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* iterm) {
  if (iterm == nullptr || !iterm->is_connected(false)) {
    if (iterm != nullptr && iterm->is_constant()) {
      cut_eqn_push_vcc_or_gnd(eq, iterm, atom->is_port_active_high(DB_DATA_IN), true);
    } else {
      eq->push_back(CDB_EQN_CELL("GND"));
    }
    return;
  }
  // Data ports are active high: the stored inversion is the one printed.
  platform::cut_eqn::push_source_reference(eq, iterm, iterm->invert_for_eqn(false));
}

// The equation builders by atom type. A builder answers false when it has no equation for the atom
// after all; the atom then reads as unsupported.
using EQN_BUILDER = bool (*)(const CDB_ATOM_OTERM*, CDB_EQN_INFO*, const CDB_ATOM_NODE*);
namespace eqn = platform::cut_eqn;
bool build_lcell(const CDB_ATOM_OTERM* o, CDB_EQN_INFO* eq, const CDB_ATOM_NODE* a) {
  return eqn::fill_in_lcell_eqn(o, eq, a);
}
bool build_ff(const CDB_ATOM_OTERM* o, CDB_EQN_INFO* eq, const CDB_ATOM_NODE* a) {
  // A netlist file may give a register any output port; only the register output has an equation.
  if (!eqn::used_as(o, DB_REG_OUT)) {
    cut_post_atom_not_supported(a, "output port " + dsym_enum_text(o->get_port_type()) +
                                       " is not used as a register output and has no equation");
    return false;
  }
  eqn::fill_in_ff_eqn(o, eq, a);
  return true;
}
bool build_pad(const CDB_ATOM_OTERM*, CDB_EQN_INFO* eq, const CDB_ATOM_NODE* a) {
  eqn::fill_in_io_pad_eqn(eq, a);
  return true;
}
bool build_ibuf(const CDB_ATOM_OTERM*, CDB_EQN_INFO* eq, const CDB_ATOM_NODE* a) {
  return eqn::fill_in_io_ibuf_eqn(eq, a);
}
bool build_obuf(const CDB_ATOM_OTERM* o, CDB_EQN_INFO* eq, const CDB_ATOM_NODE* a) {
  return eqn::fill_in_io_obuf_eqn(o, eq, a);
}
bool build_mlab(const CDB_ATOM_OTERM* o, CDB_EQN_INFO* eq, const CDB_ATOM_NODE*) {
  eqn::fill_in_hram_outputs(o, eq);
  return true;
}
bool build_dravon_ram(const CDB_ATOM_OTERM* o, CDB_EQN_INFO* eq, const CDB_ATOM_NODE*) {
  eqn::fill_in_dravon_ram_outputs(o, eq);
  return true;
}
bool build_pelgar_ram(const CDB_ATOM_OTERM* o, CDB_EQN_INFO* eq, const CDB_ATOM_NODE*) {
  eqn::fill_in_pelgar_ram_outputs(o, eq);
  return true;
}

struct EQN_BUILDER_ROW {
  CDB_ATOM_TYPE type;
  EQN_BUILDER builder;
};
constexpr EQN_BUILDER_ROW k_builders[] = {
    {CDB_ATOM_DRAVON_IO_PAD_ENUM, build_pad},
    {CDB_ATOM_IO_PAD_42_ENUM, build_pad},
    {CDB_ATOM_DRAVON_IO_IBUF_ENUM, build_ibuf},
    {CDB_ATOM_IO_IBUF_43_ENUM, build_ibuf},
    {CDB_ATOM_DRAVON_IO_OBUF_ENUM, build_obuf},
    {CDB_ATOM_IO_OBUF_44_ENUM, build_obuf},
    {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, build_lcell},
    {CDB_ATOM_PELGAR_LCELL_COMB_ENUM, build_lcell},
    {CDB_ATOM_DRAVON_FF_ENUM, build_ff},
    {CDB_ATOM_DRAVON_FF_38_ENUM, build_ff},
    {CDB_ATOM_DRAVON_FF_39_ENUM, build_ff},
    {CDB_ATOM_DRAVON_FF_40_ENUM, build_ff},
    {CDB_ATOM_DRAVON_FF_41_ENUM, build_ff},
    {CDB_ATOM_FF_46_ENUM, build_ff},
    {CDB_ATOM_FF_47_ENUM, build_ff},
    {CDB_ATOM_FF_48_ENUM, build_ff},
    {CDB_ATOM_FF_49_ENUM, build_ff},
    {CDB_ATOM_FF_50_ENUM, build_ff},
    {CDB_ATOM_FF_51_ENUM, build_ff},
    {CDB_ATOM_DRAVON_MLAB_ENUM, build_mlab},
    {CDB_ATOM_PELGAR_MLAB_ENUM, build_mlab},
    {CDB_ATOM_HALVRIN_MLAB_ENUM, build_mlab},
    {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, build_dravon_ram},
    {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, build_pelgar_ram},
};

EQN_BUILDER builder_of(CDB_ATOM_TYPE type) {
  for (const EQN_BUILDER_ROW& row : k_builders) {
    if (row.type == type) return row.builder;
  }
  return nullptr;
}

class CUT_EQN_UTIL_IMPL final : public CDB_ATOM_VISITOR {
 public:
  CUT_EQN_UTIL_IMPL(CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq) : m_oterm(oterm), m_eq(eq) {}

  void visit_atom_blackbox(CDB_ATOM_BLACKBOX* atom) override {
    CUT_EQN_CHECK(m_oterm != nullptr, "oterm != 0");
    if (m_oterm->get_literal_index() != 0) return;
    m_eq->push_back(CDB_EQN_CELL(atom->get_name()));
    m_eq->push_back(CDB_EQN_CELL("("));
    bool first = true;
    for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
      const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
      if (iterm->is_empty_slot()) continue;
      if (!first) m_eq->push_back(CDB_EQN_CELL(", "));
      first = false;
      m_eq->push_back(CDB_EQN_CELL("."));
      m_eq->push_back(CDB_EQN_CELL(port_name(iterm)));
      m_eq->push_back(CDB_EQN_CELL("("));
      push_port_source(m_eq, atom, iterm);
      m_eq->push_back(CDB_EQN_CELL(")"));
    }
    m_eq->push_back(CDB_EQN_CELL(")"));
  }

  void visit_atom_boundary_port(CDB_ATOM_BOUNDARY_PORT* atom) override {
    CUT_EQN_CHECK(m_oterm != nullptr, "oterm != 0");
    // A boundary port carries the blackbox port it stands for: its data output is its one output
    // slot (whatever port type it bears), its data input its one input slot.
    const bool data_out = atom->oterm_slot_count() > 0 && m_oterm == atom->oterm_slot(0);
    if (!data_out) return;
    const CDB_BOUNDARY_DIRECTION direction = atom->get_direction();
    if (direction == CDB_BOUNDARY_INPUT) {
      m_eq->push_back(CDB_EQN_CELL("INPUT"));
      m_eq->push_back(CDB_EQN_CELL("("));
      m_eq->push_back(CDB_EQN_CELL(")"));
      return;
    }
    m_eq->push_back(CDB_EQN_CELL(direction == CDB_BOUNDARY_BIDIR ? "BIDIR" : "OUTPUT"));
    m_eq->push_back(CDB_EQN_CELL("("));
    const CDB_ATOM_ITERM* data_in = atom->iterm_slot_count() > 0 ? atom->iterm_slot(0) : nullptr;
    push_port_source(m_eq, atom, data_in != nullptr && !data_in->is_empty_slot() ? data_in : nullptr);
    m_eq->push_back(CDB_EQN_CELL(")"));
  }

  // Atoms of every class get their builder by type in the default visit.
  void visit_atom_dynamic(CDB_ATOM_DYNAMIC* atom) override { visit_atom_default(atom); }

  void visit_atom_default(CDB_ATOM_NODE* atom) override {
    CUT_EQN_CHECK(m_eq != nullptr, "m_eq != 0");
    const EQN_BUILDER builder = builder_of(atom->get_atom_type());
    if (builder != nullptr && builder(m_oterm, m_eq, atom)) return;
    m_eq->push_back(CDB_EQN_CELL(k_not_supported));
  }

 private:
  CDB_ATOM_OTERM* m_oterm;
  CDB_EQN_INFO* m_eq;
};

// Whether the output's function depends on the input: from the masks for a logic cell; any other
// atom's outputs are taken to depend on all of its inputs.
bool output_depends_on(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* iterm) {
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  if (atom->is_lcell_comb()) {
    CDB_LCELL_COMB_VIEW view(atom);
    if (view) return view.output_depends_on(oterm->get_port_type(), iterm->get_port_type());
  }
  return true;
}

}  // namespace

namespace platform::cut_eqn {

const CDB_ATOM_ITERM* flattened_dead_end(const CDB_ATOM_ITERM* iterm) {
  // Boundaries that lead back to themselves end nowhere: the input reads as open.
  const CDB_ATOM_ITERM* end = iterm;
  CDB_LOOP_CHECK loop;
  for (const CDB_ATOM_OTERM* source = iterm->get_source(); source != nullptr; source = end->get_source()) {
    const CDB_ATOM_ITERM* across = cdb_hier_get_equivalent_iterm(source);
    if (across == nullptr) return nullptr;
    if (loop.closes(across)) return iterm;
    end = across;
  }
  return end;
}

CDB_EQN_CELL dead_end_cell(const CDB_ATOM_ITERM* end, const std::string& open_text) {
  if (end->is_constant()) return CDB_EQN_CELL(end->is_vcc() ? "VCC" : "GND");
  return CDB_EQN_CELL(open_text);
}

DB_OUTPUT_PORT_TYPE usage_of(const CDB_ATOM_OTERM* oterm) {
  const DB_OUTPUT_PORT_TYPE usage = oterm->get_any_usage_as();
  return static_cast<unsigned>(usage) == dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>() ? oterm->get_port_type()
                                                                                  : usage;
}

void push_source_reference(CDB_EQN_INFO* eq, const CDB_ATOM_ITERM* iterm, bool inverted) {
  CDB_ATOM_OTERM* src = iterm->get_source(CDB_TRAVERSE::FLATTEN);
  if (src == nullptr) {
    // A path that ends nowhere reads as an open one.
    const CDB_ATOM_ITERM* end = flattened_dead_end(iterm);
    eq->push_back_global(end != nullptr ? dead_end_cell(end, "GND") : CDB_EQN_CELL("GND"), iterm->is_global(),
                         inverted);
    return;
  }
  eq->push_back_global(reference_named(src, very_short_name(src)), iterm->is_global(), inverted);
}

CDB_EQN_CELL reference_named(const CDB_ATOM_OTERM* oterm, const CDB_NAME_PIECES& name) {
  if (name.whole()) return CDB_EQN_CELL::reference_to(oterm, name.leaf);
  std::string text;
  text.reserve(name.size());
  name.append_to(text);
  return CDB_EQN_CELL(oterm, std::move(text));
}

CDB_NAME_PIECES very_short_name(const CDB_ATOM_OTERM* oterm) {
  if (oterm == nullptr) return {};
  // The last part of a stored name, after its last "|"; the prefix before it is never needed here.
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  const CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
  if (oterm->get_name_index() != CDB_ATOM_OTERM::kNoName) {
    const CDB_NAME_PIECES name = netlist->name_last_part_at(oterm->get_name_index());
    if (!name.empty()) return name;
  }
  if (atom->get_name_index() == CDB_ATOM_OTERM::kNoName) return {};
  return netlist->name_last_part_at(atom->get_name_index());
}

}  // namespace platform::cut_eqn

std::string cut_eqn_very_short_name(const CDB_ATOM_OTERM* oterm) {
  std::string name;
  platform::cut_eqn::very_short_name(oterm).append_to(name);
  return name;
}

void CUT_EQN_UTIL::fill_in_eqn(CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq, DB_INPUT_PORT_TYPE, int, bool) {
  CUT_EQN_CHECK(oterm != nullptr && eq != nullptr, "oterm != 0 && eq != 0");
  CDB_ATOM_NODE* node = oterm->get_my_node();
  CUT_EQN_CHECK(node != nullptr, "node != 0");
  CUT_EQN_UTIL_IMPL visitor(oterm, eq);
  node->accept(visitor);
}

void CUT_EQN_UTIL::fill_in_hidden_eqn(CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq) {
  CUT_EQN_CHECK(oterm != nullptr, "oterm != 0");
  CUT_EQN_CHECK(eq != nullptr, "eqn != NULL");
  CDB_ATOM_NODE* atom = oterm->get_my_node();
  CUT_EQN_CHECK(atom != nullptr, "atom != 0");
  std::vector<const CDB_ATOM_ITERM*> inputs;
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
    if (iterm->is_empty_slot()) continue;
    // A constant tie counts as a connection here: the hidden form names the constant.
    if (!iterm->is_connected(true) || !output_depends_on(oterm, iterm)) continue;
    inputs.push_back(iterm);
  }
  eq->push_back(CDB_EQN_CELL("VOLX_FUNCTION"));
  eq->push_back(CDB_EQN_CELL("("));
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const CDB_ATOM_ITERM* iterm = inputs[k];
    if (k > 0) eq->push_back(CDB_EQN_CELL(", "));
    if (iterm->is_constant() && iterm->get_source() == nullptr) {
      cut_eqn_push_vcc_or_gnd(eq, iterm, atom->is_port_active_high(iterm->get_port_type()), false);
    } else {
      const DB_INPUT_PORT_TYPE port = iterm->get_port_type();
      // The active-low clear and preset print their inversion the other way round.
      const bool flip = port == DB_CLEAR || port == DB_PRESET;
      platform::cut_eqn::push_source_reference(eq, iterm, iterm->invert_for_eqn(flip));
    }
  }
  eq->push_back(CDB_EQN_CELL(")"));
}

void cut_eqn_make_input_cell(const CDB_ATOM_ITERM* iterm, CDB_EQN_CELL& cell, const CDB_EQN_CELL& gnd,
                             const CDB_EQN_CELL& vcc, const std::string& unconnected_text,
                             const std::string& fallback_name, CDB_EQN_INFO::SOURCE_RESOLVER resolver) {
  if (iterm != nullptr && iterm->is_constant() && iterm->get_source() == nullptr) {
    cell = iterm->is_vcc() ? vcc : gnd;
    return;
  }
  if (iterm == nullptr || !iterm->is_connected(false)) {
    cell.set_string(unconnected_text);
    return;
  }
  CDB_ATOM_OTERM* src = resolver ? resolver(iterm) : iterm->get_source(CDB_TRAVERSE::FLATTEN);
  if (src == nullptr) {
    // No driver: a path that ends at a tied blackbox input reads as its constant; any other input
    // without a source (one the resolver finds none for, or a path that ends nowhere) reads as
    // unconnected.
    const CDB_ATOM_ITERM* end = resolver ? nullptr : platform::cut_eqn::flattened_dead_end(iterm);
    if (end != nullptr && end->is_constant()) {
      cell = end->is_vcc() ? vcc : gnd;
    } else {
      cell.set_string(unconnected_text);
    }
    return;
  }
  const CDB_NAME_PIECES name = platform::cut_eqn::very_short_name(src);
  if (name.empty()) {
    cell.set_ptr(src, fallback_name);
  } else {
    cell = platform::cut_eqn::reference_named(src, name);
  }
}

void cut_eqn_push_vcc_or_gnd(CDB_EQN_INFO* eq, const CDB_ATOM_ITERM* iterm, bool polarity, bool mode) {
  CUT_EQN_CHECK(eq != nullptr, "eqn != NULL");
  CUT_EQN_CHECK(iterm != nullptr, "atom_iterm != NULL");
  CUT_EQN_CHECK(iterm->is_constant() && iterm->get_source() == nullptr, "atom_iterm->is_vcc_or_gnd()");
  eq->push_back_vcc_or_gnd(iterm->is_vcc(), polarity, mode);
}
