// The source checks of CUT_COMPARE_ATOMS (same, consistent and partition-crossing source of every
// admitted input port bit), the partition-boundary check, the source text of an input, and the
// small helpers the comparison sources share (atom-type names).

#include <unordered_set>

#include "atomkit/compare/cut_compare_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_debug.h"
#include "cut_lcell_util.h"
#include "cut_msgr.h"
#include "cut_signal.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/netlist/cdb_atom_node.h"

namespace cut_compare {

std::string atom_type_debug_name(CDB_ATOM_TYPE type) {
  const CDB_ATOM_DEFINITION* def = CDB_ATOM_DEFINITIONS::get_instance()->get_definition(type);
  return def != nullptr ? def->get_name() : std::string();
}

std::string atom_type_user_name(CDB_ATOM_TYPE type) {
  std::string name = atom_type_debug_name(type);
  constexpr std::string_view k_prefix = "CDB_ATOM_";
  constexpr std::string_view k_suffix = "_ENUM";
  if (name.starts_with(k_prefix)) name.erase(0, k_prefix.size());
  if (name.ends_with(k_suffix)) name.erase(name.size() - k_suffix.size());
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace cut_compare

namespace {

template <typename... Args>
void trace(const char* format, const Args&... args) {
  const std::string line = cut_safe_printf_text(format, args...);
  cut_debug_printf(2, "%s", line.c_str());
}

bool connected(const CDB_ATOM_ITERM* term) { return term != nullptr && term->is_connected(true); }

// The input that really carries the signal of a port bit, and whether the signal is inverted on
// the way: router-created wires between the atom and its source are looked through, by their dataa
// input, and the inversions of the terminals passed (the atom's own one first) are kept, so that an
// input inverted on the atom's terminal in front of a wire is not taken for the signal itself. The
// walk ends at the first source that is no such wire, at a wire without a connected dataa, and on a
// ring of wires (a wire met twice).
struct EFFECTIVE_INPUT {
  const CDB_ATOM_ITERM* term = nullptr;
  bool inverted_on_the_way = false;  // an odd number of inverted terminals passed before `term`

  // The inversion of the signal the atom sees: the way's and the last terminal's.
  bool inverted() const { return inverted_on_the_way != term->is_inverted(); }
};

EFFECTIVE_INPUT effective_input(const CDB_ATOM_ITERM* term) {
  EFFECTIVE_INPUT found{term, false};
  std::unordered_set<const CDB_ATOM_NODE*> seen;  // filled only once a wire is met
  while (found.term != nullptr) {
    const CDB_ATOM_OTERM* source = found.term->get_source_flatten_w_virtual();
    if (source == nullptr) break;
    const CDB_ATOM_NODE* wire = source->get_my_node();
    // Most sources are no router wire at all: one bit test says so before the full question.
    if ((wire->get_bits() & (uint64_t{1} << CDB_ATOM_BITS_ROUTER_CREATED)) == 0) break;
    if (!CUT_LCELL_UTIL::atom_is_router_created_wire(wire) || !seen.insert(wire).second)
      break;
    const CDB_ATOM_ITERM* next = wire->get_input_term_by_type(DB_DATA_A, 0);
    if (!connected(next)) break;
    found.inverted_on_the_way = found.inverted();
    found.term = next;
  }
  return found;
}

// The source a term shows the checks: null for an open or tied input.
const CDB_ATOM_OTERM* source_of(const CDB_ATOM_ITERM* term) {
  if (!connected(term) || term->is_constant()) return nullptr;
  return term->get_source_flatten_w_virtual();
}

// Whether the two inputs differ in their constant tie or inversion (the inversion of the whole way
// from the atom's terminal). An unconnected input stands for its port's default tie.
bool are_port_constants_different(const EFFECTIVE_INPUT& ea, const EFFECTIVE_INPUT& eb) {
  const CDB_ATOM_ITERM* a = ea.term;
  const CDB_ATOM_ITERM* b = eb.term;
  const bool ca = connected(a);
  const bool cb = connected(b);
  if (ca && cb) return a->is_gnd() != b->is_gnd() || a->is_vcc() != b->is_vcc() || ea.inverted() != eb.inverted();
  if (!ca && !cb) return false;
  const CDB_ATOM_ITERM* tied = ca ? a : b;
  const CDB_ATOM_ITERM* open = ca ? b : a;
  if (open == nullptr) return true;
  const bool default_vcc = platform::cut_port_ties_to_vcc_by_default(open->get_my_node(), open->get_port_type());
  return !(tied->is_vcc() == default_vcc && tied->is_gnd() == !default_vcc);
}

std::string port_text(const CVE_DODIWYG_PORT_MAP& entry, unsigned bit) {
  std::string text = dsym_enum_text(static_cast<DB_INPUT_PORT_TYPE>(entry.port_type), ENUM_STRING_REP_USER);
  if (entry.width > 1) text += "[" + std::to_string(bit) + "]";
  return text;
}

// Whether a compared input passes a source check against the reference input.
bool source_check_passes(CUT_COMPARE_CHECK_TYPE check, const EFFECTIVE_INPUT& ref_in, const CDB_ATOM_OTERM* ref_source,
                         const EFFECTIVE_INPUT& in, const CDB_ATOM_OTERM* source) {
  if (check == CUT_COMPARE_CHECK_SAME_SOURCE) return source == ref_source && !are_port_constants_different(ref_in, in);
  if (check == CUT_COMPARE_CHECK_CONSISTENT_SOURCE) {
    const bool sources = (source == nullptr && ref_source == nullptr) ||
                         (source != nullptr && ref_source != nullptr &&
                          source->get_my_node()->get_atom_type() == ref_source->get_my_node()->get_atom_type());
    return sources && !are_port_constants_different(ref_in, in);
  }
  // Sources across partition boundaries are the partition manager's to judge.
  return true;
}

}  // namespace

CDB_ATOM_OTERM* CUT_COMPARE_ATOMS::find_iterm_source_and_string(std::string* out, const CDB_ATOM_ITERM* term) const {
  CUT_COMPARE_CHECK(out != nullptr, "str");
  if (!connected(term)) {
    *out = m_not_connected_string;
    return nullptr;
  }
  if (term->is_gnd()) {
    *out = m_gnd_string;
    return nullptr;
  }
  if (term->is_vcc()) {
    *out = m_vcc_string;
    return nullptr;
  }
  CDB_ATOM_OTERM* source = term->get_source_flatten_w_virtual();
  if (source == nullptr) {
    *out = m_not_connected_string;
    return nullptr;
  }
  *out = platform::cut_get_oterm_hpath(source);
  if (out->empty()) *out = source->get_my_node()->get_string_hpath();
  return source;
}

bool CUT_COMPARE_ATOMS::are_ports_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_COMPARE_CHECK_TYPE check,
                                             CUT_MSGR* msgr) const {
  if (atoms.empty()) return true;
  bool result = true;
  const CDB_ATOM_NODE* ref = atoms.front();
  const CDB_ATOM_TYPE type = ref->get_atom_type();
  const CVE_DODIWYG_PORT_MAP* map = WYS_INFO::get_port_map(ref->get_wysiwyg_type(), 1);
  const unsigned size = WYS_INFO::get_port_map_size(ref->get_wysiwyg_type(), 1);
  std::string ref_text, text;
  for (unsigned e = 0; e < size; ++e) {
    const CVE_DODIWYG_PORT_MAP& entry = map[e];
    if (entry.direction != CVE_DODIWYG_PORT_INPUT) continue;
    const auto port = static_cast<DB_INPUT_PORT_TYPE>(entry.port_type);
    const CDB_ATOM_ITERM* first = ref->get_input_term_by_type(port, 0);
    if (first == nullptr) continue;
    for (unsigned bit = 0; bit < entry.width; ++bit) {
      if (!result && msgr == nullptr) return result;
      const auto index = static_cast<unsigned short>(bit);
      if (!is_valid_for_compare(type, port, index, check)) continue;
      // Texts (port, sources) are made only for a trace or a report.
      const bool texts = m_debug_msg || msgr != nullptr;
      std::string name;
      if (texts) name = port_text(entry, bit);
      if (m_debug_msg) trace("are_ports_equivalent: %s", name.c_str());
      const EFFECTIVE_INPUT ref_in = effective_input(bit == 0 ? first : ref->get_input_term_by_type(port, index));
      const CDB_ATOM_OTERM* ref_source = source_of(ref_in.term);
      ref_text.clear();
      if (texts) find_iterm_source_and_string(&ref_text, ref_in.term);
      if (m_debug_msg) trace("     %s = %s", ref->get_string_hpath().c_str(), ref_text.c_str());
      MSG_POST* error = nullptr;
      MSG_I* info = nullptr;
      for (size_t i = 1; i < atoms.size(); ++i) {
        if (!result && msgr == nullptr) break;
        const CDB_ATOM_NODE* other = atoms[i];
        const EFFECTIVE_INPUT in = effective_input(other->get_input_term_by_type(port, index));
        const CDB_ATOM_OTERM* source = source_of(in.term);
        if (texts) find_iterm_source_and_string(&text, in.term);
        if (m_debug_msg) trace("     %s = %s", other->get_string_hpath().c_str(), text.c_str());
        if (source_check_passes(check, ref_in, ref_source, in, source)) continue;
        result = false;
        port_error_msg(ref, other, name.c_str(), ref_text.c_str(), text.c_str(), check, error, info, msgr);
      }
      if (msgr != nullptr && error != nullptr) msgr->add(error);
    }
  }
  return result;
}

bool CUT_COMPARE_ATOMS::are_sources_equivalent_quietly(std::vector<CDB_ATOM_NODE*>& atoms) const {
  const CDB_ATOM_NODE* ref = atoms.front();
  const CDB_ATOM_TYPE type = ref->get_atom_type();
  const CVE_DODIWYG_PORT_MAP* map = WYS_INFO::get_port_map(ref->get_wysiwyg_type(), 1);
  const unsigned size = WYS_INFO::get_port_map_size(ref->get_wysiwyg_type(), 1);
  for (unsigned e = 0; e < size; ++e) {
    const CVE_DODIWYG_PORT_MAP& entry = map[e];
    if (entry.direction != CVE_DODIWYG_PORT_INPUT) continue;
    const auto port = static_cast<DB_INPUT_PORT_TYPE>(entry.port_type);
    const CDB_ATOM_ITERM* first = ref->get_input_term_by_type(port, 0);
    if (first == nullptr) continue;
    for (unsigned bit = 0; bit < entry.width; ++bit) {
      const auto index = static_cast<unsigned short>(bit);
      const bool same = is_valid_for_compare(type, port, index, CUT_COMPARE_CHECK_SAME_SOURCE);
      const bool consistent = is_valid_for_compare(type, port, index, CUT_COMPARE_CHECK_CONSISTENT_SOURCE);
      if (!same && !consistent) continue;
      const EFFECTIVE_INPUT ref_in = effective_input(bit == 0 ? first : ref->get_input_term_by_type(port, index));
      const CDB_ATOM_OTERM* ref_source = source_of(ref_in.term);
      for (size_t i = 1; i < atoms.size(); ++i) {
        const EFFECTIVE_INPUT in = effective_input(atoms[i]->get_input_term_by_type(port, index));
        const CDB_ATOM_OTERM* source = source_of(in.term);
        if (same && !source_check_passes(CUT_COMPARE_CHECK_SAME_SOURCE, ref_in, ref_source, in, source)) return false;
        if (consistent && !source_check_passes(CUT_COMPARE_CHECK_CONSISTENT_SOURCE, ref_in, ref_source, in, source))
          return false;
      }
    }
  }
  return true;
}

bool CUT_COMPARE_ATOMS::are_kic_boundries_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const {
  CUT_COMPARE_CHECK(!atoms.empty(), "!atom_node_vec.empty()");
  bool result = true;
  CDB_ATOM_NODE* ref = atoms.front();
  if (m_debug_msg) {
    trace("%s", "are_kic_boundries_equivalent");
    trace("     %s", ref->get_string_hpath().c_str());
  }
  if (m_atom_mod_manager == nullptr) return true;
  MSG_POST* error = nullptr;
  MSG_I* info = nullptr;
  // Each further atom is put to the manager together with the reference, so a refusal names the
  // atom that does not fit, and the reference appears once in the message.
  for (size_t i = 1; i < atoms.size(); ++i) {
    if (!result && msgr == nullptr) break;
    if (m_debug_msg) trace("     %s", atoms[i]->get_string_hpath().c_str());
    const std::vector<CDB_ATOM_NODE*> pair = {ref, atoms[i]};
    if (m_atom_mod_manager->are_partitions_equivalent(pair, 0)) continue;
    result = false;
    khd_boundry_error_msg(ref, atoms[i], error, info, msgr);
  }
  if (msgr != nullptr && error != nullptr) msgr->add(error);
  return result;
}
