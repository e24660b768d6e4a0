// CUT_ATOM_UTIL: calibration needs of the design and its external-memory IO atoms, and the
// transceiver atoms reached from a reference-clock multiplexer or a PCS interface.
#include <set>

#include "atomkit/core/cut_atom_util_internal.h"
#include "platform/device/dev_transceiver_layout.h"
#include "platform/netlist/cga_interface.h"

namespace {

constexpr DB_OUTPUT_PORT_TYPE k_refclk_mux_out = static_cast<DB_OUTPUT_PORT_TYPE>(16765);
constexpr int k_cdr_pll_atom_type = 358;
constexpr int k_rx_interface_outputs[] = {17038, 17039, 17040};
constexpr int k_tx_interface_outputs[] = {17107, 17108, 17109};

// Adds at most one term, and the order of ports is the priority. If the first port has no fan-out
// but the second and third do, only the second is added. If none has fan-out, terms is left as it
// was.
void first_output_with_fanout(const CDB_ATOM_NODE* atom, const int (&ports)[3], std::vector<CDB_ATOM_OTERM*>& terms) {
  for (int port : ports) {
    CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(port), 0);
    if (oterm != nullptr && oterm->has_fanout(CDB_TRAVERSE::FLATTEN)) {
      terms.push_back(oterm);
      return;
    }
  }
}

}  // namespace

bool CUT_ATOM_UTIL::design_has_hssi_or_IOs_that_require_calibration(CDB_ATOM_NETLIST* netlist) {
  // Calibration is the transceiver layout's: a device without layout data calibrates nothing, not
  // even the external-memory IO atoms.
  HINF_DEVICE_DATA* layout = hinf_device_data_create_from_current_device(true);
  if (layout == nullptr) return false;
  // The elements are copied into a local set, so they stay usable after the layout is destroyed on
  // the next line.
  const std::set<unsigned short> calibrated = hinf_device_data_get_calibration_elements(layout);
  hinf_device_data_destroy(layout);
  // Tested only after the layout is released, so this early return does not leak it.
  if (netlist == nullptr) return false;
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    // Asked before the element set is consulted, so an external-memory IO atom counts even when
    // that set is empty.
    if (is_calibration_required_for_emif_io_atom(atom, nullptr)) return true;
    if (!calibrated.empty() &&
        calibrated.count(static_cast<unsigned short>(platform::cut_atom_dev_element(atom))) != 0) {
      return true;
    }
  }
  return false;
}

// Three basic types need calibration whatever their mode, while 203 depends on its mode. io_atom
// is optional and is written only for those three: a 203 atom can return true and leave it
// untouched, so callers should initialise it.
bool CUT_ATOM_UTIL::is_calibration_required_for_emif_io_atom(CDB_ATOM_NODE* atom, CDB_ATOM_NODE** io_atom) {
  CUT_AU_CHECK(atom);
  const int basic = static_cast<int>(atom->get_basic_type());
  if (basic == 199 || basic == 201 || basic == 259) {
    if (io_atom != nullptr) *io_atom = atom;
    return true;
  }
  if (basic != 203) return false;
  // The start value matches neither accepted mode, so without a current interface the answer is
  // false.
  int mode = -1;
  if (const CGA_INTERFACE* cga = cga_current_interface()) cga->get_enum_data(atom, CGA_ENUM_EMIF_IO_MODE, &mode);
  return mode == 6 || mode == 4;
}

// Returns the first destination of the wanted type in fan-out order and ignores later ones. Null
// means the output is missing or drives no such atom.
CDB_ATOM_NODE* CUT_ATOM_UTIL::get_cdrpll_atom_driven_by_refclk_mux(CDB_ATOM_NODE* mux) {
  CUT_AU_CHECK(mux != nullptr);
  CDB_ATOM_OTERM* out = mux->get_output_term_by_type(k_refclk_mux_out, 0);
  if (out == nullptr) return nullptr;
  for (auto it = out->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != out->end_iterm_fanout(); ++it) {
    CDB_ATOM_NODE* dst = (*it)->get_my_node();
    if (static_cast<int>(dst->get_atom_type()) == k_cdr_pll_atom_type) return dst;
  }
  return nullptr;
}

void CUT_ATOM_UTIL::get_rx_pld_pcs_if_atom_oterms_with_fanout(const CDB_ATOM_NODE* atom,
                                                               std::vector<CDB_ATOM_OTERM*>& terms) {
  CUT_AU_CHECK(atom != nullptr);
  first_output_with_fanout(atom, k_rx_interface_outputs, terms);
}

void CUT_ATOM_UTIL::get_tx_pld_pcs_if_atom_oterms_with_fanout(const CDB_ATOM_NODE* atom,
                                                               std::vector<CDB_ATOM_OTERM*>& terms) {
  CUT_AU_CHECK(atom != nullptr);
  first_output_with_fanout(atom, k_tx_interface_outputs, terms);
}
