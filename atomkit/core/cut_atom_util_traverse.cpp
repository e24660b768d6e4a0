// CUT_ATOM_UTIL traversal: the one atom on the other side of an input, an output or a terminal,
// looking through wire LUTs, inverter LUTs and delay chains where asked.
#include "atomkit/core/cut_atom_util_internal.h"
#include "atomkit/core/cut_load.h"
#include "platform/catalog/wys_primitives.h"

using platform::cut_au::accepts;
using platform::cut_au::is_any;
using platform::cut_au::is_constant_tied;
using platform::cut_au::is_delay_chain;
using platform::cut_au::iterm_connected;
using platform::cut_au::iterm_usable;

namespace {

// The data input of a wire LUT or, failing that, of an inverter LUT; null for any other atom.
CDB_ATOM_ITERM* lut_data_iterm(const CDB_ATOM_NODE* atom) {
  // The atom is dereferenced at once, so callers must pass a non-null one.
  if (!atom->is_lcell_comb()) return nullptr;
  const CUT_LCELL_LOAD_TIME& lcell = cut_load_time().lcell_answers.value;
  CDB_ATOM_ITERM* wire = lcell.wire_lut_iterm(atom);
  // The wire LUT answer wins, and the inverter question is asked only when there is none.
  return wire != nullptr ? wire : lcell.inverter_lut_iterm(atom);
}

// Brent's cycle check over a walk of atoms: constant memory, and a ring is noticed within a small
// multiple of its length.
class CUT_RING_GUARD {
 public:
  // False once `atom` closes a ring.
  bool step(const CDB_ATOM_NODE* atom) {
    // The comparison comes before the mark can move; otherwise an atom could be compared with
    // itself. On a ring A, B, C the mark goes to A on the first call and to C on the third, and
    // the sixth call, C again, returns false.
    if (atom == m_mark) return false;
    // The distance between marks doubles, so a mark is eventually set inside the ring with enough
    // steps left to come round to it. A fixed distance shorter than the ring would never notice
    // it.
    if (++m_steps == m_power) {
      m_mark = atom;
      m_power *= 2;
      m_steps = 0;
    }
    return true;
  }

 private:
  // Null equals no real atom, so the first step passes. The state belongs to one walk, so each
  // walk needs a fresh guard.
  const CDB_ATOM_NODE* m_mark = nullptr;
  unsigned long m_power = 1;
  unsigned long m_steps = 0;
};

}  // namespace

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_iterm(CDB_ATOM_ITERM* iterm, CDB_TRAVERSE mode) {
  // Passing the wildcard output port switches off the port test and keeps the connection rules in
  // one place.
  return get_atom_via_iterm_oterm(iterm, platform::cut_au::any_output(), mode);
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_iterm_oterm(CDB_ATOM_ITERM* iterm, DB_OUTPUT_PORT_TYPE src_port,
                                                       CDB_TRAVERSE mode) {
  if (!iterm_usable(iterm, mode)) return nullptr;
  CDB_ATOM_OTERM* source = iterm->get_source(mode);
  // Both ends are tested: the input above, and here the output that drives it.
  if (source == nullptr || !cdb_is_connected(source, mode)) return nullptr;
  // The wildcard must be tested first, as it stands for no particular port.
  if (!is_any(src_port) && !source->is_used_as(src_port)) return nullptr;
  return source->get_my_node();
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                      unsigned short index, bool skip_wire_luts,
                                                      CUT_ATOM_FILTER filter, CDB_TRAVERSE mode) {
  return get_atom_via_atom_iterm_oterm(atom, port, platform::cut_au::any_output(), index, skip_wire_luts,
                                       filter, mode);
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                            DB_OUTPUT_PORT_TYPE src_port,
                                                            unsigned short index, bool skip_wire_luts,
                                                            CUT_ATOM_FILTER filter, CDB_TRAVERSE mode) {
  // The port is checked before the terminal is fetched, so an atom type without this input gives
  // null.
  if (atom == nullptr || !atom->implements(port)) return nullptr;
  CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, index);
  if (!iterm_usable(iterm, mode)) return nullptr;
  CDB_ATOM_OTERM* source = iterm->get_source(mode);
  if (source == nullptr) return nullptr;
  if (skip_wire_luts) {
    CDB_ATOM_NODE* lut = source->get_my_node();
    CDB_ATOM_ITERM* lut_in = lut_data_iterm(lut);
    // One step only: a LUT whose input has no driver stays the answer itself.
    if (lut_in != nullptr &&
        get_atom_driving_wirelut_or_inverter_lut(lut, CDB_TRAVERSE::FLATTEN) != nullptr) {
      // The probe above looked through the flattened view, while this step follows the caller's
      // mode. The input is therefore tested again, and if it is unusable in that mode the result
      // is null, not the LUT.
      if (!iterm_usable(lut_in, mode)) return nullptr;
      source = lut_in->get_source(mode);
      if (source == nullptr) return nullptr;
    }
  }
  // The connection, port and filter tests wait until here because the source may have been
  // replaced. They judge the output behind a skipped LUT, so the LUT itself need not pass them.
  if (!cdb_is_connected(source, mode)) return nullptr;
  if (!is_any(src_port) && !source->is_used_as(src_port)) return nullptr;
  CDB_ATOM_NODE* driver = source->get_my_node();
  return accepts(filter, driver) ? driver : nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_iterm_skip_delay_chains(
    CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index, bool skip_wire_luts,
    CUT_ATOM_FILTER filter, CDB_TRAVERSE mode) {
  // The filter applies to each hop, so one that rejects delay chains ends the walk with null at
  // the first chain.
  CDB_ATOM_NODE* driver = get_atom_via_atom_iterm(atom, port, index, skip_wire_luts, filter, mode);
  CUT_RING_GUARD guard;
  while (driver != nullptr && is_delay_chain(driver)) {
    // A ring of delay chains has no driver outside it.
    if (!guard.step(driver)) return nullptr;
    // A chain is left through its data input, bit 0. Wire LUTs are skipped only on the first hop;
    // here a LUT ends the walk and is the answer.
    driver = get_atom_via_atom_iterm(driver, DB_DATA_IN, 0, false, filter, mode);
  }
  return driver;
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                      unsigned short index, CUT_ATOM_FILTER filter,
                                                      CDB_TRAVERSE mode) {
  if (atom == nullptr || !atom->implements(port)) return nullptr;
  CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, index);
  if (oterm == nullptr || !cdb_is_connected(oterm, mode)) return nullptr;
  unsigned visited = 0;
  for (auto it = oterm->begin_iterm_fanout(mode), end = oterm->end_iterm_fanout(); it != end; ++it) {
    // Each fanout entry is counted, including those passed over below, because the final test
    // depends on the position.
    ++visited;
    CDB_ATOM_ITERM* dst = *it;
    if (dst == nullptr || !iterm_connected(dst, mode) || is_constant_tied(dst)) continue;
    CDB_ATOM_NODE* dst_atom = dst->get_my_node();
    if (!accepts(filter, dst_atom)) continue;
    // The first acceptable destination decides the result, and it is returned only if it is also
    // the first fanout entry. If entry 1 is rejected and entry 2 accepted, visited is 2 and the
    // result is null. Entries after an accepted first one are not looked at.
    return visited == 1 ? dst_atom : nullptr;
  }
  return nullptr;
}

namespace {

// The one destination of `oterm` used as `dst_port` that the filter and the basic-type condition
// accept; a second one is an internal error.
CDB_ATOM_NODE* unique_destination(CDB_ATOM_OTERM* oterm, DB_INPUT_PORT_TYPE dst_port, CUT_ATOM_FILTER filter,
                                  bool check_basic, CDB_ATOM_BASIC_TYPE basic, CDB_TRAVERSE mode) {
  // Null is handled here, so callers can pass the result of a terminal lookup without testing it.
  if (oterm == nullptr || !cdb_is_connected(oterm, mode)) return nullptr;
  CDB_ATOM_NODE* matched_atom = nullptr;
  for (auto it = oterm->begin_iterm_fanout(mode), end = oterm->end_iterm_fanout(); it != end; ++it) {
    CDB_ATOM_ITERM* dst = *it;
    // Null entries are dropped first, since the two tests after it need a terminal.
    if (dst == nullptr || !iterm_connected(dst, mode) || !dst->is_used_as(dst_port)) continue;
    CDB_ATOM_NODE* dst_atom = dst->get_my_node();
    if (!accepts(filter, dst_atom)) continue;
    if (check_basic && dst_atom->get_basic_type() != basic) continue;
    // The check stands before the assignment, so a second match is caught instead of replacing the
    // first. Matches are counted by terminal: two matching inputs on the same atom trip it as
    // well.
    CUT_AU_CHECK(matched_atom == 0);
    matched_atom = dst_atom;
  }
  return matched_atom;
}

}  // namespace

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_oterm_iterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                            DB_INPUT_PORT_TYPE dst_port,
                                                            CUT_ATOM_FILTER filter, CDB_TRAVERSE mode) {
  if (atom == nullptr || !atom->implements(port)) return nullptr;
  // Only bit 0 of the output port is searched. The basic type is a filler, since the flag before
  // it turns that condition off.
  return unique_destination(atom->get_output_term_by_type(port, 0), dst_port, filter, false,
                            CDB_ATOM_BASIC_GENERIC, mode);
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_atom_oterm_iterm_type(CDB_ATOM_NODE* atom,
                                                                 DB_OUTPUT_PORT_TYPE port,
                                                                 DB_INPUT_PORT_TYPE dst_port,
                                                                 CDB_ATOM_BASIC_TYPE basic,
                                                                 CDB_TRAVERSE mode) {
  if (atom == nullptr || !atom->implements(port)) return nullptr;
  // The enumeration's maximum value serves as "any type" and turns the type condition off. The
  // null filter leaves the basic type as this method's only condition on the atom.
  const bool any_basic = static_cast<unsigned>(basic) == dsym_get_max_cdb_atom_basic_type();
  return unique_destination(atom->get_output_term_by_type(port, 0), dst_port, nullptr, !any_basic, basic,
                            mode);
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_oterm_iterm(CDB_ATOM_OTERM* oterm, DB_INPUT_PORT_TYPE dst_port,
                                                       CUT_ATOM_FILTER filter, CDB_TRAVERSE mode) {
  // The search starts at the terminal itself, so there is no port test to make beforehand.
  return unique_destination(oterm, dst_port, filter, false, CDB_ATOM_BASIC_GENERIC, mode);
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_driver_atom_iterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                             DEV_ELEMENT_ENUM dst_element,
                                                             DB_INPUT_PORT_TYPE dst_port, CDB_TRAVERSE mode) {
  CUT_AU_CHECK(atom);
  if (!atom->implements(port)) return nullptr;
  CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, 0);
  if (oterm == nullptr || !cdb_is_connected(oterm, mode)) return nullptr;
  // The first match in fanout order is returned and later ones are not examined, unlike
  // unique_destination, which insists on a single match.
  for (CDB_ATOM_ITERM* dst = oterm->get_first_fanout(mode); dst != nullptr;
       dst = dst->get_next_fanout(mode)) {
    CDB_ATOM_NODE* dst_atom = dst->get_my_node();
    CUT_AU_CHECK(dst_atom != NULL);
    if (!iterm_connected(dst, mode) || is_constant_tied(dst)) continue;
    // The port type must be equal here, whereas unique_destination asks the terminal whether it is
    // used as the port.
    if (platform::cut_atom_dev_element(dst_atom) == dst_element && dst->get_port_type() == dst_port)
      return dst_atom;
  }
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_via_driver_atom_oterm(CDB_ATOM_NODE* atom,
                                                             DEV_ELEMENT_ENUM src_element,
                                                             DB_OUTPUT_PORT_TYPE src_port,
                                                             CDB_TRAVERSE mode) {
  CUT_AU_CHECK(atom);
  // The atom's inputs are not named by the caller, so they are taken from the port map of its
  // type. Map order, then bit order, decides which driver is found first.
  const CVE_DODIWYG_PORT_MAP* map = WYS_INFO::get_port_map(atom->get_wysiwyg_type(), 1);
  const unsigned map_size = WYS_INFO::get_port_map_size(atom->get_wysiwyg_type(), 1);
  for (unsigned entry = 0; entry < map_size; ++entry) {
    // The direction is tested before the cast below, because port_type is an input port type only
    // for input entries.
    if (map[entry].direction != CVE_DODIWYG_PORT_INPUT) continue;
    const auto port = static_cast<DB_INPUT_PORT_TYPE>(map[entry].port_type);
    // The map describes the atom's type; this asks whether this particular atom has the port.
    if (!atom->implements(port)) continue;
    for (unsigned bit = 0; bit < map[entry].width; ++bit) {
      CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, static_cast<unsigned short>(bit));
      if (!iterm_usable(iterm, mode)) continue;
      CDB_ATOM_OTERM* source = iterm->get_source(mode);
      if (source == nullptr) continue;
      CDB_ATOM_NODE* matched_atom = source->get_my_node();
      CUT_AU_CHECK(matched_atom != NULL);
      // A driver of the wrong port or element does not end the search; the remaining bits and
      // ports are still tried.
      if (source->get_port_type() == src_port &&
          platform::cut_atom_dev_element(matched_atom) == src_element) {
        return matched_atom;
      }
    }
  }
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_UTIL::get_atom_driving_wirelut_or_inverter_lut(CDB_ATOM_NODE* atom,
                                                                       CDB_TRAVERSE mode) {
  CDB_ATOM_ITERM* lut_in = lut_data_iterm(atom);
  // For an atom that is neither kind of LUT the terminal is null, and this test must turn it away
  // before the dereference below.
  if (!iterm_usable(lut_in, mode)) return nullptr;
  CDB_ATOM_OTERM* source = lut_in->get_source(mode);
  if (source == nullptr || !cdb_is_connected(source, mode)) return nullptr;
  return source->get_my_node();
}

bool CUT_ATOM_UTIL::check_legal_oterm(CDB_ATOM_OTERM* oterm, DB_INPUT_PORT_TYPE dst_port,
                                      CUT_ATOM_FILTER filter, CDB_TRAVERSE mode) {
  // With no usable terminal or no filter there is nothing to count, so the answer is true.
  if (oterm == nullptr || !cdb_is_connected(oterm, mode) || filter == nullptr) return true;
  unsigned matches = 0;
  for (auto it = oterm->begin_iterm_fanout(mode), end = oterm->end_iterm_fanout(); it != end; ++it) {
    CDB_ATOM_ITERM* dst = *it;
    if (dst == nullptr || !dst->is_used_as(dst_port) || !iterm_connected(dst, mode)) continue;
    // Only destinations the filter accepts raise the count. The first brings it to 1 and the loop
    // goes on; the second brings it to 2 and settles the answer. A caller can thus find out
    // beforehand whether a unique lookup with the same filter would meet two matches.
    if (filter(dst->get_my_node()) && ++matches >= 2) return false;
  }
  return true;
}

CDB_ATOM_ITERM* CUT_ATOM_UTIL::get_input_term_by_type(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  if (atom == nullptr || !atom->implements(port)) return nullptr;
  CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, 0);
  // An input tied to a constant is treated like an unconnected one, so a returned terminal is
  // connected and not tied.
  if (iterm == nullptr || !iterm->is_connected(false) || is_constant_tied(iterm)) return nullptr;
  return iterm;
}

CDB_ATOM_OTERM* CUT_ATOM_UTIL::get_output_term_by_type(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  if (atom == nullptr || !atom->implements(port)) return nullptr;
  CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, 0);
  // The connection is judged in the flattened view, as this method takes no mode from the caller.
  return oterm != nullptr && cdb_is_connected(oterm, CDB_TRAVERSE::FLATTEN) ? oterm : nullptr;
}
