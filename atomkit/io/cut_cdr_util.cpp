// The CDR transceiver path queries (see cut_cdr_util.h).
#include "cut_cdr_util.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "atomkit/io/cut_atom_io_internal.h"
#include "atomkit/io/cut_cdr_pll_queries.h"
#include "cut_acf_assignment_util.h"
#include "cut_atom_counter.h"
#include "cut_msgr.h"
#include "cut_debug.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_transceiver_layout.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_hier_source.h"

namespace {

using platform::cut_io::serves;
// Decides whether a pin is a differential transceiver pin, what an IO's data output feeds and what
// period a clock has, by following netlist connections and matching port kinds. The pin test picks
// one of two rule sets by device family; the newer one uses port lists read from the transceiver
// layout and cached for the current part. Period queries walk from an input back to its source and
// give k_no_period when the chain can't be resolved. Gaps that a netlist file may leave in an atom
// are mostly reported and answered negatively, while misuse by a caller asserts.
constexpr CDB_TRAVERSE k_flat = CDB_TRAVERSE::FLATTEN;

// Input and output ports are numbered separately, so one number can stand for two ports: 9 is both
// k_in_obuf_data and k_out_data. The prefix tells which of in() and out(), or which cast, a
// constant belongs with.
enum : int {
  k_in_pll_clock = 7,
  k_in_obuf_data = 9,
  k_in_pin_data = 20,
  k_in_pin_from_obuf = 25,
  k_in_refclk = 71,
  k_in_pclkin = 462,
  k_in_cmu_link = 468,
  k_out_data = 9,
  k_out_reg = 10,
  k_out_pll_clock = 22,
  k_out_ibuf = 114,
  k_out_pin_to_ibuf = 116,
  k_out_refclk = 388,
  k_out_cmu_div = 400,
  k_out_cmu_div_399 = 399,
  k_out_cmu_div_402 = 402,
};
constexpr int k_tx_pll_type = 6;
constexpr int k_wys_cmu_clock_divider = 10492;
constexpr int k_wys_cmu_pll = 10495;

// The result can be null when the atom lacks the port, so callers test it through driven() or
// directly before use.
CDB_ATOM_ITERM* in(const CDB_ATOM_NODE* atom, int port, unsigned short index = 0) {
  return atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(port), index);
}
CDB_ATOM_OTERM* out(const CDB_ATOM_NODE* atom, int port) {
  return atom->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(port), 0);
}
// Null counts as unconnected, which lets callers pass the result of out() straight in and use the
// term's fan-out once this holds.
bool connected(const CDB_ATOM_OTERM* oterm) { return oterm != nullptr && cdb_is_connected(oterm, k_flat); }
bool driven(const CDB_ATOM_ITERM* iterm) { return iterm != nullptr && iterm->is_connected(false); }

// The transceiver buffer port lists of the part they were read for (-1: none yet).
struct PORT_LISTS {
  // The lists below are valid only while this equals the current part;
  // compute_bufin_bufout_connections() compares the two before reusing them.
  int part = -1;
  std::vector<int> obuf_sources;  // output kinds that may drive an output buffer's data input
  std::vector<int> ibuf_sinks;    // input kinds an input buffer's data output may drive
};
// One instance serves the whole process. A reference to it stays valid, but its contents change
// when the lists are refilled for another part.
PORT_LISTS& port_lists() {
  static PORT_LISTS s_lists;
  return s_lists;
}

// Without a device the answer is -1, the same value that marks the lists as unread, so lists read
// in that state are never taken as cached.
int current_part() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  return device != nullptr && device->get_basic_info() != nullptr ? device->get_basic_info()->get_part_enum() : -1;
}

// One WYSIWYG type can map to several device elements, and a single match is enough. The elements
// are narrowed to unsigned short to compare with the layout's kinds.
bool element_listed(const CDB_ATOM_NODE* atom, const std::vector<unsigned short>& kinds) {
  for (DEV_ELEMENT_ENUM e : cut_get_dev_elements_of_wys_type(atom->get_wysiwyg_type())) {
    if (std::find(kinds.begin(), kinds.end(), static_cast<unsigned short>(e)) != kinds.end()) return true;
  }
  return false;
}

template <class TERM>
bool serves_any(const TERM* term, const std::vector<int>& ports) {
  return std::any_of(ports.begin(), ports.end(), [&](int p) { return serves(term, p); });
}

// The positive pin of a pair when this pin is its negative one. A netlist file may name as the
// complement an atom that is no pin, or none: the pin is reported and stands for itself, as a pin
// without a complement does.
CDB_ATOM_NODE* positive_of(CDB_ATOM_NODE* atom) {
  bool neg = false;
  int id = -1;
  CGA_INTERFACE* cga = platform::cut_io::cga();
  // A pin without the flag, or with the flag off, is already the positive one or stands alone, so
  // it is returned unchanged.
  if (!cga->get_bool_data(atom, CGA_BOOL_HSSI_NEG, &neg) || !neg) return atom;
  if (!cga->get_int_data(atom, CGA_INT_COMPLEMENT_IO, &id) || id == -1) return atom;
  // Only -1 means that no complement was named. Another negative id must not reach the cast, where
  // -2 would become 4294967294; it gives null instead and is reported below.
  CDB_ATOM_NODE* pos_pin = id >= 0 ? atom->get_parent_netlist()->get_atom_by_id(static_cast<unsigned>(id)) : nullptr;
  if (pos_pin == nullptr || !pos_pin->is_pin()) {
    cut_post_atom_not_supported(atom, "its complement pin id " + std::to_string(id) +
                                          " names no pin; the pin is taken as its own positive pin");
    return atom;
  }
  return pos_pin;
}

// The data input of an output pin's buffer; null, after reporting the buffer, when a netlist file
// gave it none.
const CDB_ATOM_ITERM* obuf_data(const CDB_ATOM_NODE* obuf) {
  const CDB_ATOM_ITERM* data = in(obuf, k_in_obuf_data);
  if (data == nullptr) {
    cut_post_atom_not_supported(obuf, "the output buffer has no data input; its pin is no transceiver pin");
  }
  return data;
}

// The value starts at 0, which none of the standard tests in this code accept, so a pin whose read
// leaves it untouched passes for no transceiver standard.
int io_standard_of(const CDB_ATOM_NODE* pin) {
  int s = 0;
  platform::cut_io::cga()->get_enum_data(pin, CGA_ENUM_IO_STANDARD, &s);
  return s;
}

// Walks the fan-out of the IO's data output until `qualifies` holds.
template <class PRED>
bool io_fanout_any(const CDB_ATOM_NODE* io, PRED qualifies) {
  CUT_IO_ASSERT(io != 0);
  const CDB_ATOM_OTERM* data = out(io, k_out_data);
  // An unconnected output feeds nothing, so the answer is false before the fan-out is touched. The
  // predicate then gets both the input and its atom, and the first match ends the walk.
  if (!connected(data)) return false;
  for (auto it = data->begin_iterm_fanout(k_flat); it != data->end_iterm_fanout(); ++it) {
    const CDB_ATOM_ITERM* dst_iterm = *it;
    CUT_IO_ASSERT(dst_iterm != 0);
    if (qualifies(dst_iterm, dst_iterm->get_my_node())) return true;
  }
  return false;
}

// Only the text is folded to lower case, so the value must be given in lower case: "0.85V" matches
// "0.85v". Lengths are compared too, so "0.8" does not match. The folding covers A to Z and does
// not depend on the locale.
bool vcm_is(const std::string& text, const char* value) {
  return std::equal(text.begin(), text.end(), value, value + std::char_traits<char>::length(value),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

// The `from` voltage is replaced by `to`, while a listed voltage comes back in the atom's own
// spelling: for a receiver "0.9V" gives "0.85v", but "1.2V" stays "1.2V". Anything else fails the
// assertion with the refusal text.
std::string true_vcm(const std::string* atom_vcm, const char* from, const char* to,
                     std::initializer_list<const char*> unchanged, const char* refusal) {
  CUT_IO_ASSERT(atom_vcm != 0);
  if (vcm_is(*atom_vcm, from)) return to;
  for (const char* same : unchanged) {
    if (vcm_is(*atom_vcm, same)) return *atom_vcm;
  }
  CUT_IO_ASSERT_TEXT(false, refusal);
  return std::string();
}

// `nested`: asked by the divider it feeds, for output 400.
int cmuclk_div_period(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, std::set<const CDB_ATOM_NODE*>& seen,
                      bool nested) {
  // The period is found by recursion: a divider clocked through PCLKIN asks the divider that
  // drives it, and `seen` carries the atoms already visited through the whole chain.
  CUT_IO_ASSERT_TEXT(atom != nullptr && atom->get_wysiwyg_type() == k_wys_cmu_clock_divider,
                     "cmuclk_div_get_output_period can only be called with CMU_CLOCK_DIVIDER atom");
  // A ring of dividers has no PLL at its start.
  if (!seen.insert(atom).second) return CUT_CDR_UTIL::k_no_period;
  // A divider read from a netlist file may lack the settings its period follows.
  CGA_INTERFACE* cga = platform::cut_io::cga();
  bool pclkin = false;
  if (!cga->get_bool_data(atom, CGA_BOOL_CMU_CLKDIV_PCLKIN, &pclkin)) {
    cut_post_atom_not_supported(atom, "it holds no CGA_BOOL_CMU_CLKDIV_PCLKIN; it has no output period");
    return CUT_CDR_UTIL::k_no_period;
  }
  if (!pclkin) {
    int index = -1;
    if (!cga->get_int_data(atom, CGA_INT_CMU_CLKDIV_INCLK_INDEX, &index)) {
      cut_post_atom_not_supported(atom, "it holds no CGA_INT_CMU_CLKDIV_INCLK_INDEX; it has no output period");
      return CUT_CDR_UTIL::k_no_period;
    }
    // The range check keeps the narrowing to unsigned short from wrapping: 65536 would turn into 0
    // and pick an unrelated clock input. An index outside the range is handled as having no input.
    const CDB_ATOM_ITERM* clkin =
        index >= 0 && index <= 0xFFFF ? in(atom, k_in_pll_clock, static_cast<unsigned short>(index)) : nullptr;
    const CDB_ATOM_NODE* src_cmu_pll = cdb_hier_get_source_node(clkin);
    if (src_cmu_pll == nullptr || src_cmu_pll->get_wysiwyg_type() != k_wys_cmu_pll) {
      platform::cut_io::report_input_driver(atom, "PLL clock", src_cmu_pll, "a CMU PLL",
                                            "it has no output period");
    }
    // No atom of the supported families is a CMU PLL whose period can be read.
    return CUT_CDR_UTIL::k_no_period;
  }
  // The driver must itself be a CMU clock divider, because the recursive call asserts on any other
  // kind of atom. A wrong or absent driver is therefore reported here first.
  const CDB_ATOM_NODE* src_cmu_clk_div = cdb_hier_get_source_node(in(atom, k_in_pclkin));
  if (src_cmu_clk_div == nullptr || src_cmu_clk_div->get_wysiwyg_type() != k_wys_cmu_clock_divider) {
    platform::cut_io::report_input_driver(atom, "PCLKIN", src_cmu_clk_div, "a CMU clock divider",
                                          "it has no output period");
    return CUT_CDR_UTIL::k_no_period;
  }
  const int p = cmuclk_div_period(src_cmu_clk_div, static_cast<DB_OUTPUT_PORT_TYPE>(k_out_cmu_div), seen, true);
  // Output 399 carries the driving divider's period unchanged, so it is answered before the nested
  // test and without reading the doubling setting.
  if (static_cast<int>(port) == k_out_cmu_div_399) return p;
  // A PCLKIN divider feeding another one is asked for an output it has no period rule for: no CMU
  // PLL chain can be followed from there.
  if (nested) return CUT_CDR_UTIL::k_no_period;
  // Output 399 has been answered and nested requests have returned, so an outside caller can only
  // be asking for 402 here; another port is a caller's error.
  CUT_IO_ASSERT_TEXT(static_cast<int>(port) == k_out_cmu_div_402,
                     "Unknown output port used to query the CMU clock divider output period when the PCLKIN port is "
                     "chosen");
  // The marker for no period must leave before the doubling below, which would turn it into a
  // different number that callers no longer recognise.
  if (p == CUT_CDR_UTIL::k_no_period) return p;
  bool doubled = false;
  if (!cga->get_bool_data(atom, CGA_BOOL_CMU_CLKDIV_PERIOD_DOUBLED, &doubled)) {
    cut_post_atom_not_supported(atom, "it holds no CGA_BOOL_CMU_CLKDIV_PERIOD_DOUBLED; it has no output period");
    return CUT_CDR_UTIL::k_no_period;
  }
  return doubled ? p * 2 : p;
}

}  // namespace

// Only the older rules fill `shared`. On the newer route it keeps the value the caller gave it, so
// set it before the call.
bool CUT_CDR_UTIL::is_hssi_differential_pin(CDB_ATOM_NODE* atom, bool* shared) {
  CUT_IO_ASSERT(atom != NULL);
  // The layout serves only as a probe: a null one selects the older rules, as do families 8, 19
  // and 66. It is released before the dispatch, and the newer rules create their own.
  HINF_DEVICE_DATA* layout = hinf_device_data_create_from_current_device(true);
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const int family = device != nullptr ? device->get_basic_info()->get_family_enum() : -1;
  const bool newer = layout != nullptr && family != 8 && family != 19 && family != 66;
  hinf_device_data_destroy(layout);
  return newer ? is_hssi_differential_pin_dw_and_beyond(atom) : is_hssi_differential_pin_pre_dravon(atom, shared);
}

bool CUT_CDR_UTIL::is_hssi_differential_pin_dw_and_beyond(CDB_ATOM_NODE* atom) {
  // This must come before the lists are used below, since it refills them when the current part
  // has changed since the last query.
  compute_bufin_bufout_connections();
  HINF_DEVICE_DATA* layout = hinf_device_data_create_from_current_device(true);
  // The kinds are held in a vector of their own, so they remain usable after the layout is
  // destroyed on the next line.
  const std::vector<unsigned short> kinds = hinf_device_data_get_hssi_elements(layout);
  hinf_device_data_destroy(layout);
  if (!atom->is_pin()) return false;
  // The positive pin is judged in place of a negative one, so both pins of a pair get the same
  // answer.
  CDB_ATOM_NODE* pin = positive_of(atom);
  const PORT_LISTS& lists = port_lists();
  // A pin with an output, bidirectional ones included, is judged by what drives its output buffer
  // and never by its input side.
  if (platform::cut_io::has_output(pin) && pin->implements(static_cast<DB_INPUT_PORT_TYPE>(k_in_pin_from_obuf))) {
    const CDB_ATOM_NODE* obuf = pin->is_io_pad() ? CUT_ATOM_IO::get_output_buffer(pin) : nullptr;
    if (obuf == nullptr) return false;
    const CDB_ATOM_ITERM* data = obuf_data(obuf);
    const CDB_ATOM_OTERM* source = driven(data) ? data->get_source(k_flat) : nullptr;
    // Either proof is enough: the driving atom is of a transceiver element kind, or the driving
    // port is one the layout connects to an output buffer.
    return source != nullptr && (element_listed(source->get_my_node(), kinds) || serves_any(source, lists.obuf_sources));
  }
  // Pins that also have an output are excluded, so one that failed the test above for its buffer
  // port ends as false instead of being judged as an input.
  if (platform::cut_io::has_input(pin) && !platform::cut_io::has_output(pin) && pin->implements(static_cast<DB_OUTPUT_PORT_TYPE>(k_out_pin_to_ibuf))) {
    const CDB_ATOM_NODE* ibuf = pin->is_io_pad() ? CUT_ATOM_IO::get_input_buffer(pin) : nullptr;
    const CDB_ATOM_OTERM* data = ibuf != nullptr ? out(ibuf, k_out_ibuf) : nullptr;
    if (!connected(data)) return false;
    for (auto it = data->begin_iterm_fanout(k_flat); it != data->end_iterm_fanout(); ++it) {
      const CDB_ATOM_ITERM* iterm = *it;
      CUT_IO_ASSERT(iterm != 0);
      // One qualifying destination settles it; other logic fed by the same buffer does not spoil
      // the answer.
      if (element_listed(iterm->get_my_node(), kinds) || serves_any(iterm, lists.ibuf_sinks)) return true;
    }
  }
  return false;
}

bool CUT_CDR_UTIL::is_hssi_differential_pin_pre_dravon(CDB_ATOM_NODE* atom, bool* shared) {
  CUT_IO_ASSERT(atom != NULL);
  // Cleared before the first return, so each route that doesn't examine the fan-out leaves a
  // defined false.
  if (shared != nullptr) *shared = false;
  if (!atom->is_pin()) return false;
  CDB_ATOM_NODE* pin = positive_of(atom);
  if (platform::cut_io::has_output(pin)) {
    // A pin that implements the direct data input is ruled out; only one fed from an output buffer
    // can be a transmitter pin.
    if (pin->implements(static_cast<DB_INPUT_PORT_TYPE>(k_in_pin_data))) return false;
    if (!pin->implements(static_cast<DB_INPUT_PORT_TYPE>(k_in_pin_from_obuf))) return false;
    const CDB_ATOM_NODE* obuf = pin->is_io_pad() ? CUT_ATOM_IO::get_output_buffer(pin) : nullptr;
    if (obuf == nullptr) return false;
    const CDB_ATOM_ITERM* data = obuf_data(obuf);
    const CDB_ATOM_OTERM* source = driven(data) ? data->get_source(k_flat) : nullptr;
    if (source == nullptr) return false;
    // The second transmitter kind has no atoms in the supported families.
    return source->get_my_node()->is_xcvr_tx_pma() && (serves(source, 4811) || serves(source, 16811));
  }
  if (!platform::cut_io::has_input(pin)) return false;
  // A pin with its own data output is judged here completely; the input buffer rules further down
  // apply only to pins without that port.
  if (const CDB_ATOM_OTERM* data = out(pin, k_out_data)) {
    bool found = false;
    bool is_shared = false;
    const CDB_ATOM_NODE* refclk = nullptr;
    if (connected(data)) {
      // The loop doesn't stop at the first reference clock, because `shared` depends on the whole
      // fan-out. A pin feeding a reference clock input and a PLL sets both found and is_shared.
      for (auto it = data->begin_iterm_fanout(k_flat); it != data->end_iterm_fanout(); ++it) {
        const CDB_ATOM_NODE* node = (*it)->get_my_node();
        if (node->has_kind(CDB_KIND_REFCLK) && serves(*it, k_in_refclk)) {
          found = true;
          refclk = node;
        } else {
          is_shared = true;
        }
      }
    }
    if (shared != nullptr) {
      if (is_shared) {
        *shared = true;
      } else if (refclk != nullptr) {
        // When the pin feeds nothing but reference clock inputs, sharing can still arise one step
        // later: the reference clock output counts as shared if it reaches anything other than
        // another reference clock input.
        const CDB_ATOM_OTERM* ref_out = out(refclk, k_out_refclk);
        if (connected(ref_out)) {
          for (auto it = ref_out->begin_iterm_fanout(k_flat); it != ref_out->end_iterm_fanout(); ++it) {
            if (!((*it)->get_my_node()->has_kind(CDB_KIND_REFCLK) && serves(*it, k_in_refclk))) {
              *shared = true;
              break;
            }
          }
        }
      }
    }
    if (found) return true;
    // With no reference clock in the fan-out, the IO standard decides. The coupling stays 0 when
    // the output has no name or no assignment.
    int coupling = 0;
    const CDB_ATOM_OTERM* prefer_oterm = pin->get_preferred_oterm();
    CUT_IO_ASSERT(prefer_oterm != 0);
    // An output a netlist file left unnamed carries no coupling assignment.
    HDB_INSTANCE_NAME* iname = platform::cut_get_oterm_iname(prefer_oterm);
    if (auto* option =
            iname != nullptr ? HDB_ENUM_OPTION::get_single_option(iname, ACF_VAR_CDR_REFCLK_COUPLING, true) : nullptr) {
      coupling = translate_cdr_refclk_oct_from_acf(option);
    }
    const int s = io_standard_of(pin);
    // These standards count only with a coupling assigned, whereas 73 and 112 are enough alone:
    // standard 68 without an assignment gives false, standard 73 gives true.
    if (s == 56 || s == 68 || s == 72) return coupling != 0;
    return s == 73 || s == 112;
  }
  // From here the pin reaches its logic through an input buffer, so the fan-out examined is that
  // of the buffer and not of the pin.
  if (!pin->implements(static_cast<DB_OUTPUT_PORT_TYPE>(k_out_pin_to_ibuf))) return false;
  const int s = io_standard_of(pin);
  const bool transceiver_standard = s == 56 || s == 68 || s == 73 || (s >= 112 && s <= 115);
  const CDB_ATOM_NODE* ibuf = pin->is_io_pad() ? CUT_ATOM_IO::get_input_buffer(pin) : nullptr;
  const CDB_ATOM_OTERM* data = ibuf != nullptr ? out(ibuf, k_out_ibuf) : nullptr;
  if (!connected(data)) return false;
  auto feeds_transceiver_pll = [&](const CDB_ATOM_ITERM* iterm, const CDB_ATOM_NODE* node) {
    return node->is_pll() && platform::cut_cdr_pll::is_used_as_transceiver_pll(node) && serves(iterm, k_in_pll_clock) &&
           transceiver_standard;
  };
  for (auto it = data->begin_iterm_fanout(k_flat); it != data->end_iterm_fanout(); ++it) {
    const CDB_ATOM_ITERM* iterm = *it;
    CUT_IO_ASSERT(iterm != 0);
    const CDB_ATOM_NODE* node = iterm->get_my_node();
    CUT_IO_ASSERT(node != 0);
    // The kind of atom selects which ports count. An atom of the right kind reached on another
    // port does not end the search; the loop goes on to the next destination.
    if (node->has_kind(CDB_KIND_REFCLK)) {
      if (serves(iterm, k_in_refclk) || serves(iterm, 3269) || serves(iterm, 17217)) return true;
    } else if (node->is_xcvr_rx_pma()) {
      if (serves(iterm, 21577) || serves(iterm, 2905)) return true;
    } else if (node->is_clkbuf() && serves(iterm, k_in_refclk)) {
      const CDB_ATOM_OTERM* clk_out = out(node, k_out_pll_clock);
      // An unconnected clock buffer closes only this branch; the other destinations of the input
      // buffer are still examined.
      if (!connected(clk_out)) continue;
      for (auto jt = clk_out->begin_iterm_fanout(k_flat); jt != clk_out->end_iterm_fanout(); ++jt) {
        const CDB_ATOM_ITERM* clk_buf_iterm = *jt;
        CUT_IO_ASSERT(clk_buf_iterm != 0);
        const CDB_ATOM_NODE* clk_buf_node = clk_buf_iterm->get_my_node();
        CUT_IO_ASSERT(clk_buf_node != 0);
        if (clk_buf_node->has_kind(CDB_KIND_REFCLK) && serves(clk_buf_iterm, k_in_refclk)) return true;
        if (feeds_transceiver_pll(clk_buf_iterm, clk_buf_node)) return true;
      }
    } else if (feeds_transceiver_pll(iterm, node)) {
      return true;
    }
  }
  return false;
}

// Fills the port lists for the current part and returns whether they could be read. The newer pin
// test calls it on each query, so the usual case is the early return for an unchanged part.
bool CUT_CDR_UTIL::compute_bufin_bufout_connections() {
  PORT_LISTS& lists = port_lists();
  const int part = current_part();
  if (lists.part != -1 && lists.part == part) return true;
  HINF_DEVICE_DATA* layout = hinf_device_data_create_from_current_device(true);
  // Without a layout the lists and their part number stay as they were, and the next call tries
  // again.
  if (layout == nullptr) return false;
  lists.obuf_sources.clear();
  lists.ibuf_sinks.clear();
  for (const DEV_TRANSCEIVER_LAYOUT::CLUSTER_KIND& cluster : hinf_device_data_get_layout(layout)->get_cluster_kinds()) {
    cut_debug_printf(2, "Cluster type: %s", hinf_cluster_type_name(cluster.kind));
    for (const std::array<int, 6>& record : cluster.connections) {
      // In a record, element 1 is the output kind and element 4 the input kind it may drive. A
      // record with 300 and 9 adds 300 to obuf_sources; one with 114 and 500 adds 500 to
      // ibuf_sinks. A record with 114 and 9 goes to obuf_sources alone, as this test comes first.
      // Repeated kinds are kept, which doesn't affect the lookups.
      if (record[4] == k_in_obuf_data) {
        lists.obuf_sources.push_back(record[1]);
      } else if (record[1] == k_out_ibuf) {
        lists.ibuf_sinks.push_back(record[4]);
      }
    }
  }
  // The part is noted only after the lists are filled, since it is what declares them usable.
  lists.part = part;
  hinf_device_data_destroy(layout);
  return true;
}

// For a receiver "0.9v" becomes "0.85v", while "0.82v" is returned as it is. A transmitter voltage
// such as "0.75v" asserts here.
std::string CUT_CDR_UTIL::rx_atom_vcm_to_true_vcm(const std::string* atom_vcm) {
  return true_vcm(atom_vcm, "0.9v", "0.85v", {"0.85v", "0.82v", "1.2v", "tristate"}, "Unsupported VCM for receiver");
}

// For a transmitter "0.75v" becomes "0.7v", while "0.65v" is returned as it is. A receiver voltage
// such as "0.9v" asserts here.
std::string CUT_CDR_UTIL::tx_atom_vcm_to_true_vcm(const std::string* atom_vcm) {
  return true_vcm(atom_vcm, "0.75v", "0.7v", {"0.6v", "0.7v", "0.65v", "tristate"}, "Unsupported VCM for transmitter");
}

// Translates the assignment's value into the netlist's coupling enum. A value without a case here
// gives the NONE entry and does not assert.
CDB_CDR_REFCLK_COUPLING_OCT_ENUM CUT_CDR_UTIL::translate_cdr_refclk_oct_from_acf(HDB_DERIVED_OPTION<6, 0>* oct_enum_option) {
  CUT_IO_ASSERT(oct_enum_option != 0);
  switch (oct_enum_option->get_value()) {
    case ACF_ENUM_VALUE_REFCLK_COUPLING_OCT: return static_cast<CDB_CDR_REFCLK_COUPLING_OCT_ENUM>(2);
    case ACF_ENUM_VALUE_REFCLK_COUPLING_3: return static_cast<CDB_CDR_REFCLK_COUPLING_OCT_ENUM>(3);
    default: return CDB_CDR_REFCLK_COUPLING_OCT_NONE;
  }
}

// found_freq tells that the input is fed by a PLL clock output, not that the period is known. It
// stays true when the PLL lacks its clock settings and k_no_period is returned, so callers must
// check the result as well.
int CUT_CDR_UTIL::get_clk_input_period_if_possible(const CDB_ATOM_ITERM* iterm, bool* found_freq) {
  CUT_IO_ASSERT(found_freq != 0);
  *found_freq = false;
  // Also an input fed by a blackbox whose inside drives nothing: no clock reaches it.
  const CDB_ATOM_OTERM* src_oterm = cdb_hier_get_source_oterm(iterm, false);
  if (src_oterm == nullptr) return k_no_period;
  const CDB_ATOM_NODE* src_atom = src_oterm->get_my_node();
  // Both tests are needed, because a PLL has outputs other than clocks and those carry no period.
  if (!src_atom->is_pll() || !serves(src_oterm, k_out_pll_clock)) return k_no_period;
  *found_freq = true;
  // The period follows from the PLL's primary input clock: a PLL read from a netlist file may hold
  // neither that clock's index nor its period.
  int primary = -1;
  int period = 0;
  // The order of the conditions matters: the primary index is read first and rejected if negative,
  // and only then cast to unsigned to select the period. Without a current interface the check is
  // skipped.
  if (const CGA_INTERFACE* cga = cga_current_interface();
      cga != nullptr && (!cga->get_int_data(src_atom, CGA_INT_PRIMARY_CLOCK, &primary) || primary < 0 ||
                         !cga->get_int_vec_data(src_atom, CGA_INT_VEC_INCLK_PERIODS, static_cast<unsigned>(primary),
                                                &period))) {
    cut_post_atom_not_supported(src_atom, "it holds no period of its primary input clock; the clock it feeds to \"" +
                                              iterm->get_my_node()->get_string_hpath() + "\" has no known period");
    return k_no_period;
  }
  // The output's own index is passed on because the period is asked for one particular PLL clock
  // output. The input period is given as k_no_period, since none was supplied here.
  return platform::cut_cdr_pll::get_real_output_clock_period(
      src_atom, static_cast<DB_OUTPUT_PORT_TYPE>(k_out_pll_clock), src_oterm->get_literal_index(), k_no_period);
}

// Follows the CMU link input back to the atom that drives it. The kind of that atom is not
// checked, so callers must do so if it matters.
CDB_ATOM_NODE* CUT_CDR_UTIL::get_cmu_atom(CDB_ATOM_NODE* atom_node) {
  CUT_IO_ASSERT(atom_node != NULL);
  return cdb_hier_get_source_node(in(atom_node, k_in_cmu_link));
}

// The PLL type is not looked at, so a PLL that satisfies io_feeds_tx_pll_inclk() satisfies this
// query too.
bool CUT_CDR_UTIL::io_feeds_regular_pll(const CDB_ATOM_NODE* io) {
  return io_fanout_any(io, [](const CDB_ATOM_ITERM* iterm, const CDB_ATOM_NODE* dst_atom) {
    return dst_atom->is_pll() && serves(iterm, k_in_pll_clock);
  });
}

bool CUT_CDR_UTIL::io_feeds_tx_pll_inclk(const CDB_ATOM_NODE* io) {
  return io_fanout_any(io, [](const CDB_ATOM_ITERM* iterm, const CDB_ATOM_NODE* dst_atom) {
    // The type is asked only after is_pll() holds. Besides the type, the clock must arrive at
    // index 0; a transmitter PLL fed at index 1 does not count.
    return dst_atom->is_pll() && platform::cut_cdr_pll::get_pll_type(dst_atom) == k_tx_pll_type &&
           serves(iterm, k_in_pll_clock) && iterm->get_index() == 0;
  });
}

// The predicate rejects every destination, so the answer is false whatever the IO feeds; the walk
// still asserts on a null IO.
bool CUT_CDR_UTIL::io_feeds_rx_cruclk(const CDB_ATOM_NODE* io) {
  return io_fanout_any(io, [](const CDB_ATOM_ITERM*, const CDB_ATOM_NODE*) { return false; });
}

bool CUT_CDR_UTIL::io_feeds_predivided_rx_cruclk(const CDB_ATOM_NODE* io) {
  return io_fanout_any(io, [](const CDB_ATOM_ITERM*, const CDB_ATOM_NODE*) { return false; });
}

bool CUT_CDR_UTIL::is_ost2vhr_reconfig_connected(CDB_ATOM_ITERM* iterm) {
  // An input tied to a constant is connected in the netlist but has no controller behind it, so
  // VCC and GND are turned away before the source is looked up.
  if (!driven(iterm) || iterm->is_logical_vcc() || iterm->is_logical_gnd()) return false;
  // A blackbox whose inside drives nothing connects no register.
  CDB_ATOM_NODE* src_atom = cdb_hier_get_source_node(iterm);
  if (src_atom == nullptr) return false;
  CDB_ATOM_OTERM* reg_out = out(src_atom, k_out_reg);
  // The assignment is looked for on a register's output, so a source without that port, or one
  // whose output isn't registered, can't qualify.
  if (reg_out == nullptr || !reg_out->is_registered()) return false;
  std::vector<std::pair<CDB_ATOM_OTERM*, bool>> results;
  CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, true, {}, reg_out, &results);
  // The presence of an assignment is what counts; its value is not examined.
  return !results.empty();
}

// One connected input of the three is enough. Each is evaluated before the results are combined,
// so a hit on the first does not skip the others.
bool CUT_CDR_UTIL::is_ost2vhr_reconfig_connected(CDB_ATOM_NODE* atom) {
  const bool a = is_ost2vhr_reconfig_connected(in(atom, 460));
  const bool b = is_ost2vhr_reconfig_connected(in(atom, 539));
  const bool c = is_ost2vhr_reconfig_connected(in(atom, 461));
  return a || b || c;
}

bool CUT_CDR_UTIL::is_direct_path_to_global_clock_required(const CDB_ATOM_OTERM* oterm) {
  CUT_IO_ASSERT(oterm != NULL);
  // The switch is read once, on the first call, and kept for the rest of the process; changing it
  // later has no effect. The output passed in does not influence the answer.
  static const bool s_force =
      cfg_is_on("cut_cdr_util_is_direct_path_to_global_clock_required_force_true", false).value();
  return s_force;
}

// Each query starts with an empty set of visited dividers, so an atom seen in an earlier query is
// not mistaken for part of a ring.
int CUT_CDR_UTIL::cmuclk_div_get_output_period(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  std::set<const CDB_ATOM_NODE*> seen;
  return cmuclk_div_period(atom, port, seen, false);
}

// Calling this is an error for any atom, as the second assertion fails unconditionally.
int CUT_CDR_UTIL::cmu_pll_get_output_period(const CDB_ATOM_NODE* cmu_pll_atom) {
  CUT_IO_ASSERT(cmu_pll_atom != 0);
  CUT_IO_ASSERT_TEXT(false, "cmu_pll_atom->is_hssi_cmu_pll()");
  return k_no_period;
}

// The fixed answer is 0 here but -1 in tx_get_serclk_period(), so one comparison does not fit both
// queries.
int CUT_CDR_UTIL::rx_get_clkout_period(const CDB_ATOM_NODE*) { return 0; }

// The assertion fails for whatever atom is passed: none is accepted as a receiver.
int CUT_CDR_UTIL::rx_get_cruclk_period(const CDB_ATOM_NODE*) {
  CUT_IO_ASSERT_TEXT(false, "atom != 0 && atom->is_hssi_rx()");
  return k_no_period;
}

bool CUT_CDR_UTIL::rx_use_double_data_data_mode(const CDB_ATOM_NODE*) { return false; }

// As with the receiver clock query, no atom is accepted as a transmitter, so every call asserts.
int CUT_CDR_UTIL::tx_get_coreclk_period(const CDB_ATOM_NODE*) {
  CUT_IO_ASSERT_TEXT(false, "atom != 0 && atom->is_hssi_tx()");
  return k_no_period;
}

int CUT_CDR_UTIL::tx_get_serclk_period(const CDB_ATOM_NODE*) { return -1; }

bool CUT_CDR_UTIL::xgm_violates_reset_rules_with_tx_pll(const CDB_ATOM_NODE*) {
  CUT_IO_ASSERT_TEXT(false, "(xgm != 0) && (xgm->is_cdr_xgm())");
  return false;
}

bool CUT_CDR_UTIL::io_placed_with_xgm_violates_reset_rules(const CDB_ATOM_NODE* io, const CDB_ATOM_NODE*,
                                                           CUT_CDR_RESET_VIOLATION_REASON_ENUM*) {
  // The IO is checked first, so a null IO or one without an input is reported as such before the
  // assertion on the xgm, which fails for every call. The reason argument is never written.
  CUT_IO_ASSERT_TEXT(io != 0 && platform::cut_io::has_input(io), "(io != 0) && (io->is_input())");
  CUT_IO_ASSERT_TEXT(false, "(xgm != 0) && (xgm->is_cdr_xgm())");
  return false;
}
