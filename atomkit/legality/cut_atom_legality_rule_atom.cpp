// Atom-level and parameter legality rules: common sources, a common connected atom, fan-out, an
// unsupported atom, and power-up, enum, Boolean and time parameters.
#include <optional>
#include <string>
#include <vector>

#include "atomkit/legality/cut_atom_legality_impl.h"
#include "atomkit/legality/cut_atom_legality_rule_util.h"
#include "cut_atom_legality_rule_sys.h"
#include "cut_lcell_util.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cga_interface.h"
#include "platform/symbols/ktl_enum.h"

// Checks what concerns an atom as a whole: whether several inputs share a driver, whether ports
// meet at one atom, whether there is fan-out, and whether stored parameters have allowed values.
// evaluate() gives the verdict, and construct_msg() reads the netlist or parameter again to
// explain a failure, so both must see the same unchanged atom. The connection rules first collect
// atoms or port types through their add methods, and with nothing collected they pass. Rules on
// parameters differ in how they treat an absent value: power-up and time rules fail, the Boolean
// rule passes.
#define CUT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

using namespace platform::cut_rule;

namespace {

// Accepts a null term, so callers can pass a port lookup straight in and treat a missing bit like
// an undriven one. It does not look through pass-through atoms.
const CDB_ATOM_OTERM* source_of(const CDB_ATOM_ITERM* term) {
  return term != nullptr ? term->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
}

// A source that is a logic cell's constant-GND combinational output.
bool is_comb_gnd(const CDB_ATOM_OTERM* source) { return CUT_LCELL_UTIL::oterm_is_comb_gnd(source); }

std::string input_bit_name(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* term) {
  return port_name(atom->get_wysiwyg_type(), term->get_port_type(), term->get_index());
}
// Names the output by used_as(), the same port type by which the common-atom rule selects outputs,
// so the message shows the port that was checked.
std::string output_bit_name(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* term) {
  return port_name(atom->get_wysiwyg_type(), used_as(term), term->get_literal_index());
}

}  // namespace

// ---- common source of several atoms ----

CUT_ATOMS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE::CUT_ATOMS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE(
    CDB_ATOM_BASIC_TYPE required_src_type)
    : m_required_src_type(required_src_type) {}

// Adds one entry to three parallel lists, where the same index describes one atom, its port and
// its ground setting; they must grow together. The atom is kept as a bare pointer and has to
// outlive the rule's evaluation.
void CUT_ATOMS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE::add_atom_and_port_type_to_check(CDB_ATOM_NODE* atom,
                                                                                              DB_INPUT_PORT_TYPE port_type,
                                                                                              bool skip_gnd) {
  CUT_ASSERT_TEXT(atom != 0, "dst_atom");
  CUT_ASSERT_TEXT(port_type != no_input_port(), "port_type != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
  m_atoms.push_back(atom);
  m_port_types.push_back(port_type);
  m_skip_gnd.push_back(skip_gnd);
}

// Ignores its argument and judges the collected entries: their driven bits must lead back to one
// atom. If A and B are both fed by S the rule holds; if B is fed by T it fails. Different outputs
// of the same atom count as one source.
bool CUT_ATOMS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* /*atom*/) const {
  const CDB_ATOM_NODE* first_src = nullptr;
  for (size_t e = 0; e < m_atoms.size(); ++e) {
    const CDB_ATOM_NODE* x = m_atoms[e];
    for (const unsigned j : rule_port_bits(x, m_port_types[e], CUT_ALL_LITERAL_INDICES)) {
      const CDB_ATOM_OTERM* src = source_of(x->get_input_term_by_type(m_port_types[e], static_cast<unsigned short>(j)));
      // An undriven bit places no demand on the others.
      if (src == nullptr) continue;
      // Skipped before the type check and before first_src is chosen, so a grounded bit neither
      // fails the rule nor becomes the reference for the real drivers.
      if (m_skip_gnd[e] && is_comb_gnd(src)) continue;
      const CDB_ATOM_NODE* src_atom = src->get_my_node();
      CUT_ASSERT_TEXT(src_atom != 0, "src_atom != 0");
      // Applies to the reference source too: a single shared driver still fails if it is of the
      // wrong type.
      if (m_required_src_type != no_basic_type() && src_atom->get_basic_type() != m_required_src_type) return false;
      if (first_src == nullptr) first_src = src_atom;
      if (src_atom != first_src) return false;
    }
  }
  return true;
}

// Lists the sources behind the collected ports instead of just the first conflicting pair, so the
// reader can see which atom differs. The atom passed in serves for the location alone.
MSG_POST* CUT_ATOMS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl,
                                                                                 CDB_ATOM_NODE* atom) const {
  const DEV_FAMILY_ENUM family = legality_impl->get_family();
  MSG_POST* msg = m_required_src_type == no_basic_type()
                      ? static_cast<MSG_POST*>(make_ECUT_LEGALITY_RULE_CUT_ATOMS_IPORTS_MUST_BE_DRIVEN_BY_THE_SAME_SOURCE_NO_TYPE())
                      : make_ECUT_LEGALITY_RULE_CUT_ATOMS_IPORTS_MUST_BE_DRIVEN_BY_THE_SAME_SOURCE(
                            primitive_name(wys_type_of_kind(m_required_src_type), family));
  located(msg, atom);
  for (size_t e = 0; e < m_atoms.size(); ++e) {
    const CDB_ATOM_NODE* x = m_atoms[e];
    const CDB_ATOM_NODE* previous = nullptr;
    for (const unsigned j : rule_port_bits(x, m_port_types[e], CUT_ALL_LITERAL_INDICES)) {
      const CDB_ATOM_ITERM* term = x->get_input_term_by_type(m_port_types[e], static_cast<unsigned short>(j));
      const CDB_ATOM_OTERM* src = source_of(term);
      if (src == nullptr) continue;
      const CDB_ATOM_NODE* src_atom = src->get_my_node();
      CUT_ASSERT_TEXT(src_atom != 0, "src_atom != 0");
      // Merges neighbouring bits with the same driver to keep buses short: sources S, S, T, S give
      // three sub-messages, for S, T and S. The memory starts afresh with each collected entry.
      if (src_atom == previous) continue;
      previous = src_atom;
      located(msg, src_atom);
      msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_ATOM_IPORT_DRIVEN_BY_SOURCE(
          input_bit_name(x, term), primitive_name(x, family), x->get_string_hpath(), output_bit_name(src_atom, src),
          primitive_name(src_atom, family), src_atom->get_string_hpath()));
    }
  }
  return msg;
}

// ---- common source of several ports ----

void CUT_ATOM_IPORTS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE::add_port_type_to_check(DB_INPUT_PORT_TYPE port_type,
                                                                                          bool skip_gnd) {
  // The port type and its ground setting go into two lists that are read with one index, so they
  // must be added in pairs.
  CUT_ASSERT_TEXT(port_type != no_input_port(), "port_type != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
  m_port_types.push_back(port_type);
  m_skip_gnd.push_back(skip_gnd);
}

// The single-atom form of the rule above: the driven bits of the collected ports on this atom must
// come from one source atom. There is no required source type here, and an atom whose collected
// ports are all undriven passes.
bool CUT_ATOM_IPORTS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* atom) const {
  const CDB_ATOM_NODE* first_src = nullptr;
  for (size_t p = 0; p < m_port_types.size(); ++p) {
    for (const unsigned j : rule_port_bits(atom, m_port_types[p], CUT_ALL_LITERAL_INDICES)) {
      const CDB_ATOM_OTERM* src = source_of(atom->get_input_term_by_type(m_port_types[p], static_cast<unsigned short>(j)));
      if (src == nullptr) continue;
      // Must come before first_src is set; otherwise a grounded first bit would make every real
      // driver after it look like a second source.
      if (m_skip_gnd[p] && is_comb_gnd(src)) continue;
      const CDB_ATOM_NODE* src_atom = src->get_my_node();
      CUT_ASSERT_TEXT(src_atom != 0, "src_atom != 0");
      if (first_src == nullptr) first_src = src_atom;
      if (src_atom != first_src) return false;
    }
  }
  return true;
}

// Names one pair of bits with different drivers, the first driven bit and the first later one that
// disagrees with it, and adds one sub-message for the source of each.
MSG_POST* CUT_ATOM_IPORTS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE::construct_msg(
    CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const {
  const DEV_FAMILY_ENUM family = legality_impl->get_family();
  const CDB_ATOM_ITERM* first_term = nullptr;
  const CDB_ATOM_OTERM* first_src = nullptr;
  for (size_t p = 0; p < m_port_types.size(); ++p) {
    for (const unsigned j : rule_port_bits(atom, m_port_types[p], CUT_ALL_LITERAL_INDICES)) {
      const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(m_port_types[p], static_cast<unsigned short>(j));
      const CDB_ATOM_OTERM* src = source_of(term);
      if (src == nullptr) continue;
      CUT_ASSERT_TEXT(src->get_my_node() != 0, "src_atom != 0");
      // Term and source are kept together, because the message needs the input's name as well as
      // its driver.
      if (first_src == nullptr) {
        first_term = term;
        first_src = src;
        continue;
      }
      // Compares atoms, not outputs, as evaluate() does: two outputs of one atom are no conflict.
      if (src->get_my_node() == first_src->get_my_node()) continue;
      const CDB_ATOM_NODE* a = first_src->get_my_node();
      const CDB_ATOM_NODE* b = src->get_my_node();
      MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_IPORTS_MUST_BE_DRIVEN_BY_THE_SAME_SOURCE(
          input_bit_name(atom, first_term), input_bit_name(atom, term), atom->get_string_hpath(),
          primitive_name(atom, family));
      located(msg, atom);
      located(msg, a);
      msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_IPORT_DRIVEN_BY_SOURCE(input_bit_name(atom, first_term),
                                                                     output_bit_name(a, first_src), a->get_string_hpath()));
      located(msg, b);
      msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_IPORT_DRIVEN_BY_SOURCE(input_bit_name(atom, term),
                                                                     output_bit_name(b, src), b->get_string_hpath()));
      return msg;
    }
  }
  // Only the skip-GND flags can make evaluate fail where this walk finds no differing source; then
  // the first source stands alone in the message.
  MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_IPORTS_MUST_BE_DRIVEN_BY_THE_SAME_SOURCE(
      "", "", atom->get_string_hpath(), primitive_name(atom, family));
  located(msg, atom);
  return msg;
}

// ---- common atom of several ports ----

void CUT_ATOM_PORTS_MUST_BE_CONNECTED_TO_COMMON_ATOM_LEGALITY_RULE::add_iport_type_to_check(DB_INPUT_PORT_TYPE port_type,
                                                                                           bool skip_gnd) {
  CUT_ASSERT_TEXT(port_type != no_input_port(), "dsym_get_max_enum<DB_INPUT_PORT_TYPE>() != port_type");
  // Adding the same port again overwrites its ground setting, so the last call counts.
  m_iports[port_type] = skip_gnd;
}

void CUT_ATOM_PORTS_MUST_BE_CONNECTED_TO_COMMON_ATOM_LEGALITY_RULE::add_oport_type_to_check(DB_OUTPUT_PORT_TYPE port_type) {
  CUT_ASSERT_TEXT(port_type != no_output_port(), "dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>() != port_type");
  // Kept as a set, so a repeated port type changes nothing.
  m_oports.insert(port_type);
}

// Requires the collected ports to meet at a single atom, whether it drives them or is driven by
// them. It goes through the atom's term slots and picks those whose port type was collected.
// Undriven inputs and outputs without fan-out are ignored.
bool CUT_ATOM_PORTS_MUST_BE_CONNECTED_TO_COMMON_ATOM_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* atom) const {
  const CDB_ATOM_NODE* common = nullptr;
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (term->is_empty_slot()) continue;
    const auto found = m_iports.find(term->get_port_type());
    if (found == m_iports.end()) continue;
    const CDB_ATOM_OTERM* src = source_of(term);
    if (src == nullptr) continue;
    // The mapped value is the port's skip setting; a ground source then places no demand on the
    // common atom.
    if (found->second && is_comb_gnd(src)) continue;
    const CDB_ATOM_NODE* src_atom = src->get_my_node();
    CUT_ASSERT_TEXT(src_atom != 0, "src_atom");
    if (common == nullptr) common = src_atom;
    if (src_atom != common) return false;
  }
  // common carries over from the input loop, which ties both directions together: an input driven
  // by X and an output driving Y fail, while an input driven by X and an output driving X pass.
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
    if (term->is_empty_slot() || m_oports.count(used_as(term)) == 0) continue;
    // The first fan-out alone represents an output; its further destinations are not compared.
    const CDB_ATOM_ITERM* first = term->get_first_fanout(CDB_TRAVERSE::FLATTEN);
    if (first == nullptr) continue;
    const CDB_ATOM_NODE* dest = first->get_my_node();
    CUT_ASSERT_TEXT(dest != 0, "dest_atom");
    if (common == nullptr) common = dest;
    if (dest != common) return false;
  }
  return true;
}

// Lists the connections of the collected ports, agreeing ones included, since a conflict may lie
// between an input and an output and no single pair describes it.
MSG_POST* CUT_ATOM_PORTS_MUST_BE_CONNECTED_TO_COMMON_ATOM_LEGALITY_RULE::construct_msg(
    CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const {
  const DEV_FAMILY_ENUM family = legality_impl->get_family();
  MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_ATOM_PORTS_MUST_BE_CONNECTED_TO_COMMON_ATOM();
  located(msg, atom);
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (term->is_empty_slot() || m_iports.count(term->get_port_type()) == 0) continue;
    const CDB_ATOM_OTERM* src = source_of(term);
    if (src == nullptr) continue;
    const CDB_ATOM_NODE* s = src->get_my_node();
    located(msg, s);
    msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_ATOM_IPORT_DRIVEN_BY_SOURCE(
        input_bit_name(atom, term), primitive_name(atom, family), atom->get_string_hpath(), output_bit_name(s, src),
        primitive_name(s, family), s->get_string_hpath()));
  }
  // Uses the first fan-out like evaluate(), so the destination named here is the one that was
  // compared.
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
    if (term->is_empty_slot() || m_oports.count(used_as(term)) == 0) continue;
    const CDB_ATOM_ITERM* first = term->get_first_fanout(CDB_TRAVERSE::FLATTEN);
    if (first == nullptr) continue;
    const CDB_ATOM_NODE* d = first->get_my_node();
    located(msg, d);
    msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_OPORT_IS_DRIVING(output_bit_name(atom, term), atom->get_string_hpath(),
                                                             input_bit_name(d, first), d->get_string_hpath(),
                                                             primitive_name(d, family)));
  }
  return msg;
}

// ---- fan-out ----

bool CUT_ATOM_MUST_HAVE_FANOUT_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* atom) const {
  CUT_ASSERT_TEXT(atom != 0, "atom");
  // One connected output slot is enough. An atom with no outputs, or with none connected, runs
  // through the loop and fails.
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
    if (!term->is_empty_slot() && cdb_is_connected(term, CDB_TRAVERSE::FLATTEN)) return true;
  }
  return false;
}

// The message type is chosen per rule object, so the same failure can make the atom illegal or
// just warn. Types other than error and warning have no message here.
MSG_POST* CUT_ATOM_MUST_HAVE_FANOUT_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl,
                                                                 CDB_ATOM_NODE* atom) const {
  const std::string primitive = primitive_name(atom, legality_impl->get_family());
  MSG_POST* msg = nullptr;
  if (m_msg_type == MSG_TYPE_ERROR) {
    msg = make_ECUT_LEGALITY_RULE_CUT_ATOM_NO_FANOUT_ERROR(primitive, atom->get_string_hpath());
  } else if (m_msg_type == MSG_TYPE_WARNING) {
    msg = make_WCUT_LEGALITY_RULE_CUT_ATOM_NO_FANOUT_WARN(primitive, atom->get_string_hpath());
  } else {
    MSG_INTERNAL_ERROR::report("Unexpected message type", "CUT", "cut_atom_legality_rule", __LINE__);
  }
  located(msg, atom);
  return msg;
}

// ---- not supported ----

bool CUT_ATOM_NOT_SUPPORTED_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* /*atom*/) const { return false; }

// evaluate() fails for whatever atom it is given, so processing this rule reaches this message
// unless an override was set.
MSG_POST* CUT_ATOM_NOT_SUPPORTED_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl,
                                                              CDB_ATOM_NODE* atom) const {
  const DEV_FAMILY_ENUM family = legality_impl->get_family();
  MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_ATOM_NOT_SUPPORTED_ERROR(atom->get_string_hpath(),
                                                                      primitive_name(atom, family),
                                                                      family_user_name(family));
  CUT_ASSERT_TEXT(msg != 0, "msg != 0");
  return msg;
}

// ---- power-up ----

CUT_ATOM_POWER_UP_PARAMETER_LEGALITY_RULE::CUT_ATOM_POWER_UP_PARAMETER_LEGALITY_RULE(CGA_ENUM_DATA_ENUM data_enum)
    : m_data_enum(data_enum) {
  // Other enum data would be misread, because evaluate() interprets the value 1 as clear and 2 as
  // preset.
  CUT_ASSERT_TEXT(m_data_enum == CGA_ENUM_ASYNC_MODE || m_data_enum == CGA_ENUM_SYNC_MODE,
                  "m_data_enum == CGA_ENUM_ASYNC_MODE || m_data_enum == CGA_ENUM_SYNC_MODE");
}

// An empty result means that no interface is current or the atom holds no such mode. Both
// evaluate() and construct_msg() use it, so they agree on when the mode is absent.
std::optional<int> CUT_ATOM_POWER_UP_PARAMETER_LEGALITY_RULE::read_mode(const CDB_ATOM_NODE* atom) const {
  const CGA_INTERFACE* cga = cga_current_interface();
  int mode = 0;
  if (cga == nullptr || !cga->get_enum_data(atom, m_data_enum, &mode)) return std::nullopt;
  return mode;
}

bool CUT_ATOM_POWER_UP_PARAMETER_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* atom) const {
  // A netlist file may hold a register without its reset mode: its power-up cannot be judged, and
  // the rule fails with a message naming the register and the missing mode.
  const std::optional<int> mode = read_mode(atom);  // 1 clear, 2 preset
  if (!mode) return false;
  const bool high = atom->get_power_up_level() != 0;
  // A register that powers up high must not have clear as its mode, and one that powers up low
  // must not have preset. High with mode 1 fails, high with mode 2 passes, and other modes pass at
  // either level.
  return high ? *mode != 1 : *mode != 2;
}

MSG_POST* CUT_ATOM_POWER_UP_PARAMETER_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl,
                                                                   CDB_ATOM_NODE* atom) const {
  // Separates the two ways evaluate() can fail: without a mode there is no conflict to describe,
  // so the message says what is absent.
  if (!read_mode(atom)) {
    MSG_POST* msg = cut_make_atom_not_supported(
        atom, "it holds no " + platform::cga_id_to_debug_name(platform::CGA_KIND_ENUM, m_data_enum) +
                  ", so its power-up level cannot be checked");
    located(msg, atom);
    return msg;
  }
  // Past this point the mode exists and contradicts the level, so the level alone tells which of
  // the two messages applies.
  const std::string parameter = platform::cga_id_to_user_name(platform::CGA_KIND_ENUM, m_data_enum);
  const std::string primitive = primitive_name(atom, legality_impl->get_family());
  MSG_POST* msg = atom->get_power_up_level() != 0
                      ? make_ECUT_LEGALITY_RULE_CUT_BAD_VALUE_POWER_UP_HIGH(parameter, atom->get_string_hpath(), primitive)
                      : make_ECUT_LEGALITY_RULE_CUT_BAD_VALUE_POWER_UP_LOW(parameter, atom->get_string_hpath(), primitive);
  located(msg, atom);
  return msg;
}

// ---- enum parameter ----

CUT_ATOM_ENUM_DATA_PARAM_RULE::CUT_ATOM_ENUM_DATA_PARAM_RULE(CGA_PARAM_SYMBOL parameter, CGA_ENUM_VALUE_SYMBOL value,
                                                             MSG_POST_TYPE /*msg_type*/)
    : m_parameter(parameter), m_value(value) {}

// Both evaluate() and the message read the value here, so the text shows exactly the value that
// was compared.
CGA_ENUM_VALUE_SYMBOL CUT_ATOM_ENUM_DATA_PARAM_RULE::current_value(const CDB_ATOM_NODE* atom) const {
  // Only dynamic atoms hold enum parameters; an atom of a static primitive (as a netlist file may
  // give a type the rule's plug-in meets as dynamic) holds none: the null symbol of an absent one.
  if (!atom->is_dynamic()) return CGA_ENUM_VALUE_SYMBOL();
  // The cast is valid because static atoms have already returned above.
  return atom->cast_to_dynamic()->get_enum_parameter_value(m_parameter);
}

// Demands equality with the one expected value. An atom without the parameter yields the null
// symbol, which fails against a non-null expected value.
bool CUT_ATOM_ENUM_DATA_PARAM_RULE::evaluate(CDB_ATOM_NODE* atom) const { return current_value(atom) == m_value; }

// Shows the held value first and the required one last. It builds the error form of the message,
// whatever message type was passed to the constructor.
MSG_POST* CUT_ATOM_ENUM_DATA_PARAM_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* /*legality_impl*/,
                                                       CDB_ATOM_NODE* atom) const {
  // The null symbol of an absent parameter reads as the empty text.
  MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_ATOM_ENUM_DATA_PARAM_RULE_E(
      current_value(atom).cname(), m_parameter.cname(), atom->get_string_hpath(), m_value.cname());
  located(msg, atom);
  return msg;
}

// ---- Boolean parameter ----

bool CUT_ATOM_BOOL_PARAM_VALUE_NOT_SUPPORTED_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* atom) const {
  const CGA_INTERFACE* cga = cga_current_interface();
  bool value = false;
  // Absent data passes, in contrast to the power-up and time rules: what is not stored cannot hold
  // the unsupported value.
  if (cga == nullptr || !cga->get_bool_data(atom, m_parameter, &value)) return true;
  // With TRUE unsupported, an atom holding false passes and one holding true fails.
  return value != m_unsupported_value;
}

// Prints the configured unsupported value without reading the atom again; for a Boolean that
// failed, the held value is the same.
MSG_POST* CUT_ATOM_BOOL_PARAM_VALUE_NOT_SUPPORTED_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl,
                                                                               CDB_ATOM_NODE* atom) const {
  const DEV_FAMILY_ENUM family = legality_impl->get_family();
  MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_ATOM_BOOL_PARAM_VALUE_NOT_SUPPORTED_ERROR(
      atom->get_string_hpath(), primitive_name(atom, family),
      platform::cga_id_to_user_name(platform::CGA_KIND_BOOL, m_parameter), m_unsupported_value ? "TRUE" : "FALSE",
      family_user_name(family));
  CUT_ASSERT_TEXT(msg != 0, "msg != 0");
  return msg;
}

// ---- time parameter ----

CUT_ATOM_TIME_PARAM_VALUE_LEGALITY_RULE::CUT_ATOM_TIME_PARAM_VALUE_LEGALITY_RULE(CGA_TIME_DATA_ENUM parameter,
                                                                                 BIG_TIME::TIME_UNIT unit,
                                                                                 BIG_TIME range_min, BIG_TIME range_max)
    : m_parameter(parameter), m_unit(unit), m_min(range_min), m_max(range_max) {
  // The bounds must already be in the rule's unit, because evaluate() converts the atom's value
  // alone and compares it with them directly.
  CUT_ASSERT_TEXT(m_min.get_unit() == m_unit, "Time unit of range_min != specified time unit");
  CUT_ASSERT_TEXT(m_max.get_unit() == m_unit, "Time unit of range_man != specified time unit");
  // Equal bounds are accepted and allow a single value. Reversed bounds would reject every value,
  // so they are refused here.
  CUT_ASSERT_TEXT(!(m_max < m_min), "range_min > range_max");
}

// Gives the value in the unit it is stored in; conversion is left to the callers. The result is
// empty when there is no current interface or the atom lacks the parameter.
std::optional<BIG_TIME> CUT_ATOM_TIME_PARAM_VALUE_LEGALITY_RULE::read_value(const CDB_ATOM_NODE* atom) const {
  const CGA_INTERFACE* cga = cga_current_interface();
  BIG_TIME value;
  if (cga == nullptr || !cga->get_time_data(atom, m_parameter, &value)) return std::nullopt;
  return value;
}

// Brings the held value into the rule's unit and tests it against the bounds, both ends included.
// With bounds of 5 and 10, the values 5 and 10 pass and 11 fails.
bool CUT_ATOM_TIME_PARAM_VALUE_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* atom) const {
  // A netlist file may hold the atom without the parameter, or with a value that has none in the
  // rule's unit (a zero frequency has no period): the rule fails, and its message says which.
  const std::optional<BIG_TIME> held = read_value(atom);
  if (!held) return false;
  BIG_TIME value = *held;
  // A value already in the rule's unit skips the conversion and the trip through text, and is
  // compared exactly as stored.
  if (value.get_unit() != m_unit) {
    const std::optional<BIG_TIME> in_unit = value.try_to_unit(m_unit);
    if (!in_unit) return false;
    BIG_TIME converted;
    // The converted value is written as text and parsed back in m_unit, so the comparison uses a
    // value built in the same unit as the bounds. Text that does not parse fails the rule.
    if (!converted.parse(in_unit->to_string_without_unit(m_unit, 10), m_unit)) return false;
    value = converted;
  }
  // Written with less-than alone, so a value equal to either bound passes.
  return !(value < m_min) && !(m_max < value);
}

// Reads the value again and picks one of three explanations: the parameter is absent, it has no
// equivalent in the rule's unit, or it lies out of range.
MSG_POST* CUT_ATOM_TIME_PARAM_VALUE_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl,
                                                                 CDB_ATOM_NODE* atom) const {
  const std::string parameter = platform::cga_id_to_debug_name(platform::CGA_KIND_TIME, m_parameter);
  const std::optional<BIG_TIME> value = read_value(atom);
  const std::optional<BIG_TIME> in_unit = value ? value->try_to_unit(m_unit) : std::nullopt;
  // An empty in_unit covers both an absent value and a failed conversion; value then tells them
  // apart, and its raw text is used only when it exists.
  if (!in_unit) {
    MSG_POST* msg = cut_make_atom_not_supported(
        atom, value ? "its " + parameter + " of " + value->to_raw_string() + " has no value in " +
                          BIG_TIME::get_unit_name(m_unit) + ", so it cannot be checked"
                    : "it holds no " + parameter + ", so it cannot be checked");
    located(msg, atom);
    return msg;
  }
  // The value and both bounds are printed in the rule's unit with the same format arguments, so
  // the reader can compare them directly even if the atom stores another unit.
  MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_ATOM_TIME_PARAM_OUT_OF_RANGE(
      atom->get_string_hpath(), primitive_name(atom, legality_impl->get_family()),
      platform::cga_id_to_user_name(platform::CGA_KIND_TIME, m_parameter), in_unit->to_string(m_unit, 2, true),
      m_min.to_string(m_unit, 2, true), m_max.to_string(m_unit, 2, true));
  CUT_ASSERT_TEXT(msg != 0, "msg != 0");
  return msg;
}
