// Atom sets of a clock-path (CPA) compensation analysis: the core end points that periphery atoms
// reach through logic cells, the tile controllers and IO lanes of cascaded IOPLLs, and the SERDES
// atoms loaded from an IOPLL.
#include <string>
#include <vector>

#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/ktl_containers.h"
#include "platform/catalog/db_port_types.h"
#include "platform/netlist/cdb_hier_source.h"

namespace {

// Walks the flattened atom netlist from periphery atoms and gathers the atoms that a clock-path
// analysis needs. The core search goes depth first through logic cells, once along fan-out and
// once along sources, and stops at end points. The periphery searches start from the IOPLL on an
// atom's VCO input, then follow reference clock cascades to tile controllers and lanes, or loaden
// outputs to SERDES atoms. Connections of an unexpected kind are reported and skipped, so one odd
// atom does not end a collection. The public methods at the end supply the switches or run the
// SERDES search directly.
constexpr CDB_TRAVERSE k_flat = CDB_TRAVERSE::FLATTEN;

// Atom type numbers. The _p and _h values of a kind are accepted side by side, except in the
// SERDES search, which takes only k_iopll_p.
enum : int {
  k_lcell = 45,
  k_iopll_p = 256,
  k_iopll_h = 101,
  k_refclk_p = 266,
  k_refclk_h = 103,
  k_tile_ctrl_p = 291,
  k_tile_ctrl_h = 107,
  k_lane_p = 253,
  k_lane_h = 99,
  k_serdes_dpa = 255,
  k_loaden_source = 265,
};

// Input and output port numbers share one enum of plain ints, so the compiler does not notice an
// output number passed to in() or the reverse; the k_in_ and k_out_ prefixes are the only guard.
enum : int {
  k_in_vco = 14559,
  k_in_ref_clk = 14272,
  k_out_cascade_up = 14942,
  k_out_cascade_down = 14953,
  k_out_cascade_pll = 388,
  k_out_iopll_tc = 4359,
  k_out_loaden_src = 4388,
  k_out_loaden = 17142,
};
constexpr int k_lane_outputs[] = {15185, 15186, 15187, 15188};
constexpr int k_never_followed_usages[] = {15210, 21176, 17211};

int type_of(const CDB_ATOM_NODE* atom) { return atom->get_atom_type(); }

bool is_type(const CDB_ATOM_NODE* atom, std::initializer_list<int> types) {
  const int t = type_of(atom);
  for (int v : types) {
    if (t == v) return true;
  }
  return false;
}
// Kept apart from the end points because reaching one of these may also have to post an error.
bool is_ram_or_dsp(const CDB_ATOM_NODE* atom) { return is_type(atom, {52, 53, 57}); }
// End points of both walks; the forward walk also collects 74 to 78.
bool is_end_point(const CDB_ATOM_NODE* atom) { return is_type(atom, {46, 47, 48, 49, 50, 51, 54, 73}); }
bool is_forward_only_end_point(const CDB_ATOM_NODE* atom) { return is_type(atom, {74, 75, 76, 77, 78}); }
bool is_iopll(const CDB_ATOM_NODE* atom) { return is_type(atom, {k_iopll_p, k_iopll_h}); }

CDB_ATOM_ITERM* in(const CDB_ATOM_NODE* atom, int port, unsigned short index = 0) {
  return atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(port), index);
}
CDB_ATOM_OTERM* out(const CDB_ATOM_NODE* atom, int port, unsigned short index = 0) {
  return atom->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(port), index);
}
// Accepts null as unconnected, so the result of out() can be passed in without a check.
bool connected(const CDB_ATOM_OTERM* oterm) { return oterm != nullptr && cdb_is_connected(oterm, k_flat); }

DB_OUTPUT_PORT_TYPE core_clk_out_port() {
  // The name is looked up on the first call and the result kept, as the forward walk asks for it
  // at every connected output whose usage is not excluded.
  static const DB_OUTPUT_PORT_TYPE s_port = [] {
    DB_OUTPUT_PORT_TYPE port{};
    CUT_IO_ASSERT_TEXT(dsym_string_to_enum("core_clk_out", &port), "this->is_initialized()");
    return port;
  }();
  return s_port;
}

// The connection test comes first because it also rejects null, which the calls below could not
// take. Both the usage and the port type can exclude an output, and only the forward walk applies
// this filter.
bool followed_forwards(const CDB_ATOM_OTERM* oterm) {
  if (!connected(oterm)) return false;
  const DB_OUTPUT_PORT_TYPE usage = oterm->get_any_usage_as();
  for (int never : k_never_followed_usages) {
    if (usage == never) return false;
  }
  return oterm->get_port_type() != core_clk_out_port();
}

// Posts the RAM/DSP transfer error (the through-logic-cell form when the walk stands on a logic
// cell) unless allowed; false when posted.
bool report_ram_dsp(const CDB_ATOM_NODE* standing, const CDB_ATOM_NODE* ram_dsp, bool allow) {
  if (allow) return true;
  MSG_POST* msg = type_of(standing) == k_lcell
                      ? static_cast<MSG_POST*>(make_ECUT_M20KDSP_IN_CPA_CONNECTION_THROUGH_LCELL(
                            standing->get_string_hpath(), ram_dsp->get_string_hpath()))
                      : static_cast<MSG_POST*>(
                            make_ECUT_M20KDSP_IN_CPA_CONNECTION(standing->get_string_hpath(), ram_dsp->get_string_hpath()));
  cut_post_and_delete_msg(msg, nullptr);
  return false;
}

// The IOPLL (one of `types`) that drives the atom's VCO input; null, with the atom reported, when
// none does.
const CDB_ATOM_NODE* vco_iopll(const CDB_ATOM_NODE* atom, std::initializer_list<int> types,
                               const char* collected) {
  const CDB_ATOM_NODE* iopll = cdb_hier_get_source_node(in(atom, k_in_vco));
  if (iopll != nullptr && is_type(iopll, types)) return iopll;
  platform::cut_io::report_input_driver(atom, "VCO", iopll, "an IOPLL",
                                        std::string("no ") + collected + " of an IOPLL are collected for it");
  return nullptr;
}

// The atom of the first flattened load of the term; null for a null or unconnected term.
CDB_ATOM_NODE* first_load(const CDB_ATOM_OTERM* oterm) {
  if (!connected(oterm)) return nullptr;
  // Further loads are not examined: if the first one is of the wrong kind, a suitable second load
  // goes unnoticed.
  const CDB_ATOM_ITERM* first = oterm->get_first_fanout(k_flat);
  return first != nullptr && first->is_connected(false) ? first->get_my_node() : nullptr;
}

// Steps a cascade from a reference clock input in one direction; a ring of reference clocks ends
// the walk at the first atom met again.
void collect_cascade(CDB_ATOM_NODE* ref_clk, int direction, std::vector<CDB_ATOM_NODE*>& atoms) {
  KTL_HASH_SET_LITE<const CDB_ATOM_NODE*> seen;
  // The starting clock is entered up front so that a ring leading back to it ends there instead of
  // going round once more.
  seen.insert(ref_clk);
  for (CDB_ATOM_NODE* r = CUT_ATOM_IO::get_ref_clock_atom_up_or_down(ref_clk, static_cast<DB_OUTPUT_PORT_TYPE>(direction));
       r != nullptr; r = CUT_ATOM_IO::get_ref_clock_atom_up_or_down(r, static_cast<DB_OUTPUT_PORT_TYPE>(direction))) {
    if (!seen.insert(r)) break;
    const CDB_ATOM_OTERM* to_pll = out(r, k_out_cascade_pll);
    // A reference clock that feeds no IOPLL is normal in a cascade, so it is passed over without a
    // report. The continue still takes the next cascade step.
    if (!connected(to_pll)) continue;
    // A loaded netlist may cascade into another kind of atom, or leave the IOPLL's tile-controller
    // output without one: that reference clock adds no tile controller.
    const CDB_ATOM_NODE* iopll_atom2 = first_load(to_pll);
    if (iopll_atom2 == nullptr || !is_iopll(iopll_atom2)) {
      platform::cut_io::report_output_load(r, "cascade PLL", iopll_atom2, "an IOPLL",
                                           "no tile controller of it is collected");
      continue;
    }
    CDB_ATOM_NODE* tc_atom2 = first_load(out(iopll_atom2, k_out_iopll_tc));
    if (tc_atom2 == nullptr || !is_type(tc_atom2, {k_tile_ctrl_p, k_tile_ctrl_h})) {
      platform::cut_io::report_output_load(iopll_atom2, "tile controller", tc_atom2, "a tile controller",
                                           "no tile controller of it is collected");
      continue;
    }
    atoms.push_back(tc_atom2);
  }
}

}  // namespace

// Adds to end_points and returns false if a RAM or DSP atom was met while not allowed. The walks
// still run to the end in that case, so each such connection is posted and the set is complete.
// Seeds are expanded but not added themselves unless a walk reaches them as end points.
bool platform::cut_io::collect_core_atoms_for_cpa(const std::vector<CDB_ATOM_NODE*>& seeds,
                                                  KTL_HASH_SET_LITE<CDB_ATOM_NODE*>& end_points, bool allow_ram_dsp) {
  bool result = true;
  // Forward: through the fan-out of every followed output.
  {
    std::vector<CDB_ATOM_NODE*> stack(seeds);
    KTL_HASH_SET_LITE<const CDB_ATOM_NODE*> visited;
    while (!stack.empty()) {
      CDB_ATOM_NODE* a = stack.back();
      stack.pop_back();
      for (CDB_ATOM_OTERM* oterm : oterms(a)) {
        if (!followed_forwards(oterm)) continue;
        for (auto it = oterm->begin_iterm_fanout(k_flat); it != oterm->end_iterm_fanout(); ++it) {
          if (!(*it)->is_connected(false)) continue;
          CDB_ATOM_NODE* b = (*it)->get_my_node();
          if (type_of(b) == k_lcell) {
            // Marking a cell when it is pushed keeps loops of logic cells finite and expands a
            // cell reached by several paths only once.
            if (visited.insert(b)) stack.push_back(b);
          } else if (is_ram_or_dsp(b)) {
            // The report stands on the left of && on purpose: with result first, an earlier false
            // would suppress every later message.
            result = report_ram_dsp(a, b, allow_ram_dsp) && result;
            end_points.insert(b);
          } else if (is_end_point(b) || is_forward_only_end_point(b)) {
            end_points.insert(b);
          }
        }
      }
    }
  }
  // Backward: through the source of every driven input.
  {
    std::vector<CDB_ATOM_NODE*> stack(seeds);
    // A fresh set is needed, since a logic cell already passed by the forward walk may still lead
    // to new sources in this direction.
    KTL_HASH_SET_LITE<const CDB_ATOM_NODE*> visited;
    while (!stack.empty()) {
      CDB_ATOM_NODE* a = stack.back();
      stack.pop_back();
      for (CDB_ATOM_ITERM* iterm : iterms(a)) {
        if (!iterm->is_connected(false)) continue;
        const CDB_ATOM_OTERM* source = cdb_hier_get_source_oterm(iterm, false);
        if (!connected(source)) continue;
        CDB_ATOM_NODE* b = source->get_my_node();
        if (type_of(b) == k_lcell) {
          // Only logic cells are walked through. Atoms of types 74 to 78 are neither collected nor
          // followed here, although the forward walk collects them.
          if (visited.insert(b)) stack.push_back(b);
        } else if (is_end_point(b)) {
          end_points.insert(b);
        } else if (is_ram_or_dsp(b)) {
          result = report_ram_dsp(a, b, allow_ram_dsp) && result;
          end_points.insert(b);
        }
      }
    }
  }
  return result;
}

// Appends the atom itself, then the tile controllers of both cascade directions, then the lanes of
// everything in the vector. The switch allow_cascaded_pll only silences the report about a missing
// reference clock; the cascade is searched whenever a clock of a known type is found.
bool platform::cut_io::collect_periphery_lane_tc_atoms_for_cpa(CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>& atoms,
                                                               bool allow_cascaded_pll) {
  atoms.push_back(atom);
  // A periphery atom whose clock comes from no IOPLL has no cascade to search: its own lanes are
  // still collected.
  const CDB_ATOM_NODE* iopll_atom = vco_iopll(atom, {k_iopll_p, k_iopll_h}, "tile controllers");
  CDB_ATOM_NODE* ref_clk =
      iopll_atom != nullptr ? cdb_hier_get_source_node(in(iopll_atom, k_in_ref_clk)) : nullptr;
  if (iopll_atom != nullptr && ref_clk == nullptr && !allow_cascaded_pll) {
    platform::cut_io::report_input_driver(iopll_atom, "reference clock", nullptr, "a reference clock",
                                          "no cascaded IOPLL is searched from it (the switch "
                                          "a2t_allow_cascaded_pll_in_cpa_compensation is off)");
  }
  // An IOPLL clocked by some other kind of atom has no cascade to follow, and this case is passed
  // over without a report.
  if (ref_clk != nullptr && is_type(ref_clk, {k_refclk_p, k_refclk_h})) {
    collect_cascade(ref_clk, k_out_cascade_up, atoms);
    collect_cascade(ref_clk, k_out_cascade_down, atoms);
  }
  // The count is fixed before lanes are appended, so lanes are not searched for lanes of their
  // own. Access is by index because push_back may move the vector's storage.
  const size_t n = atoms.size();
  for (size_t i = 0; i < n; ++i) {
    for (int port : k_lane_outputs) {
      CDB_ATOM_NODE* lane = first_load(out(atoms[i], port));
      // An atom that lacks this output or leaves it unconnected simply has no lane there, so only
      // a load of the wrong kind is reported.
      if (lane == nullptr) continue;
      if (!is_type(lane, {k_lane_p, k_lane_h})) {
        platform::cut_io::report_output_load(atoms[i], "lane", lane, "an IO lane", "it is not collected");
        continue;
      }
      atoms.push_back(lane);
    }
  }
  return true;
}

bool CUT_ATOM_IO::add_core_atoms_for_cpa_analysis(const std::vector<CDB_ATOM_NODE*>& seeds,
                                                  KTL_HASH_SET_LITE<CDB_ATOM_NODE*>& end_points) {
  return platform::cut_io::collect_core_atoms_for_cpa(seeds, end_points, cut_io_allow_ram_dsp_in_cpa());
}

bool CUT_ATOM_IO::add_periphery_lane_tc_atoms_for_cpa_analysis(CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>& atoms) {
  return platform::cut_io::collect_periphery_lane_tc_atoms_for_cpa(atom, atoms, cut_io_allow_cascaded_pll_in_cpa());
}

// Follows two hops, from the IOPLL's outputs 0 and 1 to loaden sources and from those to SERDES
// atoms. Atoms are appended as often as they are reached, so a SERDES fed by both outputs appears
// twice. Without a k_iopll_p driver the vector stays unchanged.
void CUT_ATOM_IO::add_periphery_serdes_atoms_for_cpa_analysis(CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>& atoms) {
  const CDB_ATOM_NODE* iopll_atom = vco_iopll(atom, {k_iopll_p}, "SERDES atoms");
  if (iopll_atom == nullptr) return;
  for (unsigned short index : {0, 1}) {
    // An IOPLL without this output loads nothing from it.
    const CDB_ATOM_OTERM* src = out(iopll_atom, k_out_loaden_src, index);
    if (src == nullptr) continue;
    for (auto it = src->begin_iterm_fanout(k_flat); it != src->end_iterm_fanout(); ++it) {
      const CDB_ATOM_NODE* loaden_atom = (*it)->get_my_node();
      // Other loads are expected on this output and are ignored silently, whereas a wrong load on
      // the loaden output below is reported.
      if (type_of(loaden_atom) != k_loaden_source) continue;
      const CDB_ATOM_OTERM* loaden_oterm = out(loaden_atom, k_out_loaden);
      if (!connected(loaden_oterm)) {
        platform::cut_io::report_output_load(loaden_atom, "loaden", nullptr, "",
                                             "no SERDES atom of it is collected");
        continue;
      }
      for (auto jt = loaden_oterm->begin_iterm_fanout(k_flat); jt != loaden_oterm->end_iterm_fanout(); ++jt) {
        CDB_ATOM_NODE* serdes = (*jt)->get_my_node();
        if (type_of(serdes) != k_serdes_dpa) {
          platform::cut_io::report_output_load(loaden_atom, "loaden", serdes, "a SERDES with DPA",
                                               "it is not collected");
          continue;
        }
        atoms.push_back(serdes);
      }
    }
  }
}
