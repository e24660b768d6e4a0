// CUT_MAC_COMMON_UTIL: block-wide width and connection checks of a fixed-point DSP atom, the
// connectivity queries of the numbered rule lists.
#include "cut_mac_common_util.h"

#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_mac_preadder_util.h"
#include "cut_mac_util_class_gen.h"
#include "cut_msg_factories.h"

using namespace cut_mac;

namespace {

// The terms of the port a term belongs to, on the term's atom.
template <typename FN>
void for_port_of(const CDB_ATOM_ITERM* term, int index, FN&& fn) {
  const CDB_ATOM_NODE* atom = term->get_my_node();
  // A non-negative index picks one bit of the port, whichever bit `term` itself is. When the atom
  // has no such bit, fn is not called at all, so a caller has to start from a result that is right
  // for zero visits.
  if (index >= 0) {
    const CDB_ATOM_ITERM* bit = atom->get_input_term_by_type(term->get_port_type(), static_cast<unsigned short>(index));
    if (bit != nullptr) fn(bit);
    return;
  }
  for_each_iterm(atom, term->get_port_type(), fn);
}

// The port that an output query walks: the usage recorded on the term when it lies below the
// enum's maximum, otherwise the term's own port type. The cast to unsigned turns a negative value
// into a very large one, so the single comparison rejects both ends.
DB_OUTPUT_PORT_TYPE oport_of(const CDB_ATOM_OTERM* term) {
  const DB_OUTPUT_PORT_TYPE usage = term->get_any_usage_as();
  return static_cast<unsigned>(usage) < dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>() ? usage : term->get_port_type();
}

// Unconnected bits are passed over rather than failed: with bits 0 and 1 connected and accepted by
// pred and bit 2 open, the result is true. `any` keeps a port without a connected bit, or a
// missing indexed bit, from counting as a match; without it an open port would look tied to ground
// and to supply at once.
template <typename PRED>
bool all_connected_bits(const CDB_ATOM_ITERM* iterm, int index, PRED&& pred) {
  if (iterm == nullptr) return false;
  bool any = false;
  bool all = true;
  for_port_of(iterm, index, [&](const CDB_ATOM_ITERM* bit) {
    if (!bit->is_connected(true)) return;
    any = true;
    all = all && pred(bit);
  });
  return any && all;
}

}  // namespace

// Both helpers must already exist in the generator, since they are fetched once here and the
// methods below dereference them without a test of their own.
CUT_MAC_COMMON_UTIL::CUT_MAC_COMMON_UTIL(const CUT_MAC_UTIL_CLASS_GEN& gen)
    : m_preadder_util(gen.get_preadder_util_obj()),
      m_basic_util(gen.get_basic_util_obj()),
      m_debug_dump(gen.get_debug_dump()) {
  CUT_MAC_ASSERT_TEXT(m_preadder_util != nullptr && m_basic_util != nullptr,
                      "m_preadder_util != nullptr && m_basic_util != nullptr");
}

CUT_MAC_COMMON_UTIL::~CUT_MAC_COMMON_UTIL() {
  m_preadder_util.reset();
  m_basic_util.reset();
}

void CUT_MAC_COMMON_UTIL::set_dont_post_error_messages(bool on) {
  m_basic_util->set_dont_post_error_messages(on);
  m_preadder_util->set_dont_post_error_messages(on);
}

// The && ends at the first failing half, so an atom with a bad input width gets no output findings
// in the same call.
bool CUT_MAC_COMMON_UTIL::is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  return is_legal_input_port_widths(atom_mac, nullptr) && is_legal_output_port_widths(atom_mac, nullptr);
}

// A port whose natural width is 0 for this atom is skipped before the assertion, so only ports
// with a natural width need a width parameter in the table.
bool CUT_MAC_COMMON_UTIL::is_legal_input_port_widths(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  bool result = true;
  for (const CUT_MAC_IPORT_TO_CGA_WIDTH_PARAM_ELEMENT& row : m_basic_util->get_iport_to_wdith_param_tbl()) {
    // After a port with a finding no further port is looked at. Each floating bit of that one port
    // still gets its message, because this test stands at the head of the outer loop and not in
    // the bit loop.
    if (!result) break;
    const unsigned natural = m_preadder_util->get_input_port_natural_width(atom_mac, nullptr, row.port_type);
    if (natural == 0) continue;
    CUT_MAC_ASSERT_TEXT(row.width_param != CGA_UINT_DATA_MAX,
                        "(m_basic_util->get_iport_to_wdith_param_tbl())[i].width_param != CGA_UINT_DATA_MAX");
    const unsigned width = m_basic_util->get_input_port_width(atom_mac, nullptr, row.port_type);
    auto report = [&](MSG_E* msg) {
      m_basic_util->report_error(msg, atom_mac);
      result = false;
    };
    // With a natural width of 18 and a width parameter of 20 there is one message, and the bit
    // loop is left out so that bits 18 and 19 are not named as floating too.
    if (natural < width) {
      report(make_ECUT_CUT_MAC_INPUT_LARGER_THAN_NATURAL_WIDTH(path(atom_mac), iport_name(row.port_type),
                                                               static_cast<int>(width), static_cast<int>(natural)));
      continue;
    }
    // The connected bits from one walk over the atom's terms.
    BIT_MARKS connected(width);
    // Marking by index makes the loop below independent of the order of the terms. A bit for which
    // the atom has no term stays unmarked and is reported like an unconnected one.
    for_each_iterm(atom_mac, row.port_type, [&](const CDB_ATOM_ITERM* term) {
      if (term->is_connected(true)) connected.set(term->get_index());
    });
    for (unsigned bit = 0; bit < width; ++bit) {
      if (!connected.test(bit)) {
        report(make_ECUT_CUT_MAC_DATA_IN_FLOATING_BIT(path(atom_mac), iport_name(row.port_type), static_cast<int>(bit)));
      }
    }
  }
  return result;
}

// The output side asks only whether the atom has a term for each bit, not whether that term is
// connected, so an unused output bit is legal. Unlike the input check, it goes on to the remaining
// ports after a finding.
bool CUT_MAC_COMMON_UTIL::is_legal_output_port_widths(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  bool result = true;
  for (const CUT_MAC_OPORT_TO_CGA_WIDTH_PARAM_ELEMENT& row : m_basic_util->get_oport_to_wdith_param_tbl()) {
    if (row.width_param == CGA_UINT_DATA_MAX) continue;
    const unsigned width = m_basic_util->get_output_port_width(atom_mac, nullptr, row.port_type);
    BIT_MARKS present(width);
    for_each_oterm(atom_mac, row.port_type, [&](const CDB_ATOM_OTERM* term) { present.set(term->get_literal_index()); });
    for (unsigned bit = 0; bit < width; ++bit) {
      if (present.test(bit)) continue;
      // The width parameter names a bit the atom does not have: a finding about the design.
      m_basic_util->report_error(make_ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM(
          path(atom_mac), oport_name(row.port_type),
          platform::cga_id_to_user_name(platform::CGA_KIND_UINT, static_cast<int>(row.width_param))), atom_mac);
      result = false;
      break;
    }
  }
  return result;
}

void CUT_MAC_COMMON_UTIL::process_error_msg(MSG_E* error_msg) const { get_basic_util()->process_error_msg(error_msg); }

bool CUT_MAC_COMMON_UTIL::is_port_type(const CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port) {
  return iterm != nullptr && iterm->get_port_type() == port;
}

bool CUT_MAC_COMMON_UTIL::is_port_type(const CDB_ATOM_OTERM* oterm, DB_OUTPUT_PORT_TYPE port) {
  return oterm != nullptr && oterm->get_port_type() == port;
}

// ---------------------------------------------------------------------------------------------------
// Connectivity queries

unsigned CUT_MAC_COMMON_UTIL::get_num_connected_iterms(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  unsigned n = 0;
  for_each_iterm(atom, port, [&](const CDB_ATOM_ITERM* term) { n += term->is_connected(true) ? 1 : 0; });
  return n;
}

unsigned CUT_MAC_COMMON_UTIL::get_num_connected_oterms(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  unsigned n = 0;
  for_each_oterm(atom, port, [&](const CDB_ATOM_OTERM* term) { n += term->has_fanout(CDB_TRAVERSE::FLATTEN) ? 1 : 0; });
  return n;
}

// The result is the fanout of the busiest bit, not the sum: bits with 1, 3 and 0 sinks give 3.
unsigned CUT_MAC_COMMON_UTIL::get_max_fanout_of_oport(const CDB_ATOM_OTERM* oterm) {
  if (oterm == nullptr) return 0;
  unsigned most = 0;
  for_each_oterm(oterm->get_my_node(), oport_of(oterm),
                 [&](const CDB_ATOM_OTERM* term) { most = std::max(most, term->count_flatten_fanouts()); });
  return most;
}

bool CUT_MAC_COMMON_UTIL::is_iport_connected(const CDB_ATOM_ITERM* iterm, int index) {
  if (iterm == nullptr) return false;
  bool any = false;
  for_port_of(iterm, index, [&](const CDB_ATOM_ITERM* bit) { any = any || bit->is_connected(true); });
  return any;
}

bool CUT_MAC_COMMON_UTIL::is_oport_connected(const CDB_ATOM_OTERM* oterm, int index) {
  if (oterm == nullptr) return false;
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  const DB_OUTPUT_PORT_TYPE port = oport_of(oterm);
  if (index >= 0) {
    const CDB_ATOM_OTERM* bit = atom->get_output_term_by_type(port, static_cast<unsigned short>(index));
    return bit != nullptr && bit->has_fanout(CDB_TRAVERSE::FLATTEN);
  }
  return get_num_connected_oterms(atom, port) != 0;
}

bool CUT_MAC_COMMON_UTIL::is_iport_tied_to_constant(const CDB_ATOM_ITERM* iterm, int index) {
  return all_connected_bits(iterm, index, [](const CDB_ATOM_ITERM* bit) { return is_tied(bit); });
}

bool CUT_MAC_COMMON_UTIL::is_iport_tied_to_gnd(const CDB_ATOM_ITERM* iterm, int index) {
  return all_connected_bits(iterm, index, [](const CDB_ATOM_ITERM* bit) { return bit->is_logical_gnd(); });
}

bool CUT_MAC_COMMON_UTIL::is_iport_tied_to_vcc(const CDB_ATOM_ITERM* iterm, int index) {
  return all_connected_bits(iterm, index, [](const CDB_ATOM_ITERM* bit) { return bit->is_logical_vcc(); });
}

bool CUT_MAC_COMMON_UTIL::is_iport_driven_by_single_node(const CDB_ATOM_ITERM* iterm) {
  if (iterm == nullptr) return false;
  std::vector<const CDB_ATOM_ITERM*> connected;
  for_port_of(iterm, -1, [&](const CDB_ATOM_ITERM* bit) {
    if (bit->is_connected(true)) connected.push_back(bit);
  });
  // No connected bit, or a single one, gives true, so a caller that needs a connection must ask
  // for it separately.
  if (connected.size() <= 1) return true;
  const CDB_ATOM_OTERM* first = connected.front()->get_source(CDB_TRAVERSE::FLATTEN);
  if (first == nullptr) return false;
  for (const CDB_ATOM_ITERM* bit : connected) {
    const CDB_ATOM_OTERM* source = bit->get_source(CDB_TRAVERSE::FLATTEN);
    // Sources are compared by atom, not by term: different bits or ports of one atom pass, while a
    // bit without a source fails.
    if (source == nullptr || source->get_my_node() != first->get_my_node()) return false;
  }
  return true;
}

bool CUT_MAC_COMMON_UTIL::does_oport_feed_single_node(const CDB_ATOM_OTERM* oterm) {
  if (oterm == nullptr) return false;
  std::vector<const CDB_ATOM_ITERM*> sinks;
  for_each_oterm(oterm->get_my_node(), oport_of(oterm), [&](const CDB_ATOM_OTERM* bit) {
    // Only the first sink of each bit is kept, so a bit that feeds two atoms is judged by one of
    // them; the number of sinks is the business of get_max_fanout_of_oport. With no sinks at all
    // the result is true.
    if (bit->has_fanout(CDB_TRAVERSE::FLATTEN)) sinks.push_back(bit->get_first_fanout(CDB_TRAVERSE::FLATTEN));
  });
  for (const CDB_ATOM_ITERM* sink : sinks) {
    if (sink->get_my_node() != sinks.front()->get_my_node()) return false;
  }
  return true;
}
