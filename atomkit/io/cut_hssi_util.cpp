// Transceiver, processor-system and memory front-end predicates over atoms, their links to IO atoms,
// the assignment kinds of transceiver pins and the speed tests of transceiver pads.
#include <algorithm>
#include <array>
#include <memory>

#include "cut_atom_io_internal.h"
#include "cut_atom_util.h"
#include "cut_hssi_util.h"
#include "cut_util.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"

namespace {

using platform::cut_atom_dev_element;

// The connection test, the fan-out loop and the source lookup in io_reaches share this traversal,
// so an output that tests as connected is then walked with the same view of the netlist.
constexpr auto k_flat = CDB_TRAVERSE::FLATTEN;
constexpr auto k_ibuf_out = static_cast<DB_OUTPUT_PORT_TYPE>(114);
constexpr auto k_obuf_data = static_cast<DB_INPUT_PORT_TYPE>(9);
constexpr auto k_obuf_oe = static_cast<DB_INPUT_PORT_TYPE>(22);

// get_mode_name indexes this table with the mode itself, so the names must stand in enum order. A
// mode added without a name would still compile and leave a null pointer in the last slot, because
// std::array fills missing entries with null.
constexpr std::array<const char*, CUT_HSSI_NUMBER_OF_MODES> k_mode_names = {
    "DEFAULT", "8BIT",   "10BIT", "16BIT_SINGLE_WIDTH", "16BIT_DOUBLE_WIDTH", "20BIT_SINGLE_WIDTH",
    "20BIT_DOUBLE_WIDTH", "32BIT", "40BIT", "DPRIO", "PMA_DIRECT", "CPRI"};

// The families whose transceivers know data-path modes.
bool is_mode_family(int family) {
  static constexpr int k_families[] = {7, 40, 58, 62, 70};
  return std::find(std::begin(k_families), std::end(k_families), family) != std::end(k_families);
}

// Without a current device the answer is DEV_FAMILY_INVALID, so get_mode and
// get_remapped_bus_index can hand the result to is_mode_family without a null check of their own.
int current_family() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  return device != nullptr ? device->get_basic_info()->get_family_enum() : DEV_FAMILY_INVALID;
}

// The element named `name`, resolved at every call as the element table names it.
DEV_ELEMENT_ENUM element_named(const char* name) {
  return platform::dev_element_by_name(name);
}

bool element_is(const CDB_ATOM_NODE* atom, const char* name) {
  return atom != nullptr && cut_atom_dev_element(atom) == element_named(name);
}

bool is_vtile_atom(CDB_ATOM_NODE* atom) {
  return element_is(atom, "VTILE_XCVR");
}
bool is_mtile_atom(CDB_ATOM_NODE* atom) {
  return element_is(atom, "MTILE_XCVR") || element_is(atom, "MTILE_XCVR_PLL");
}

// One row of the IO-to-kind walk.
struct IO_WALK {
  // Receives the node at the far end of a connection. The tests named in the walk tables below
  // answer false for null, so io_reaches passes the node on unchecked; a new test must do the
  // same.
  bool (*test)(CDB_ATOM_NODE*);
  bool all_fanouts;       // the input buffer's fan-outs: all, or only the first
  bool obuf_oe_too;       // the output buffer's inputs: 9 then 22, or 9 only
  bool skip_constants;    // inputs tied to GND or VCC are passed over
};

// A pad is first replaced by its buffer, and the input buffer is preferred. A pad with both
// buffers is therefore judged by what its input buffer drives, and the output buffer is not
// consulted even if that answer is false.
bool io_reaches(CDB_ATOM_NODE* atom, const IO_WALK& walk) {
  if (atom == nullptr || !(atom->is_io_pad() || atom->is_io_ibuf() || atom->is_io_obuf())) return false;
  if (atom->is_io_pad()) {
    CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_input_buffer(atom);
    if (buffer == nullptr) buffer = CUT_ATOM_IO::get_output_buffer(atom);
    if (buffer == nullptr) return false;
    atom = buffer;
  }
  if (atom->is_io_ibuf()) {
    const CDB_ATOM_OTERM* o = atom->get_output_term_by_type(k_ibuf_out, 0);
    if (o == nullptr || !cdb_is_connected(o, k_flat)) return false;
    for (auto it = o->begin_iterm_fanout(k_flat); it != o->end_iterm_fanout(); ++it) {
      if (walk.test((*it)->get_my_node())) return true;
      // With all_fanouts false the first fan-out decides alone: if it fails the test, a match
      // further along is not found.
      if (!walk.all_fanouts) break;
    }
    return false;
  }
  // The loop is an OR over the two ports: an unconnected, skipped or sourceless input moves on to
  // the next port instead of settling the answer. The break on k_obuf_oe can end the loop because
  // that port stands last.
  for (DB_INPUT_PORT_TYPE port : {k_obuf_data, k_obuf_oe}) {
    if (port == k_obuf_oe && !walk.obuf_oe_too) break;
    const CDB_ATOM_ITERM* i = atom->get_input_term_by_type(port, 0);
    if (i == nullptr || !i->is_connected()) continue;
    if (walk.skip_constants && (i->is_gnd() || i->is_vcc())) continue;
    const CDB_ATOM_OTERM* source = i->get_source(k_flat);
    if (source != nullptr && walk.test(source->get_my_node())) return true;
  }
  return false;
}

constexpr IO_WALK k_hssi_walk = {&CUT_HSSI_UTIL::is_hssi_atom, true, true, true};
constexpr IO_WALK k_hps_walk = {&CUT_HSSI_UTIL::is_hps_atom, true, true, true};
constexpr IO_WALK k_mpfe_walk = {&CUT_HSSI_UTIL::is_mpfe_atom, true, true, true};
constexpr IO_WALK k_vtile_walk = {&is_vtile_atom, false, false, false};
constexpr IO_WALK k_mtile_walk = {&is_mtile_atom, false, false, false};

// The link test of an ordered pair with the kind test `kind` and the IO walk `walk`.
bool is_link(CDB_ATOM_NODE* a, CDB_ATOM_NODE* b, bool (*kind)(CDB_ATOM_NODE*), const IO_WALK& walk) {
  if (a == nullptr || b == nullptr) return false;
  // The pair runs from driver to receiver, so swapping the arguments can change the answer. Pad to
  // input buffer and output buffer to pad are judged by where the buffer leads, the other two
  // cases by the kind of the atom next to the buffer. That a and b are wired to each other is not
  // checked here.
  if (a->is_io_pad() && b->is_io_ibuf()) return io_reaches(b, walk);
  if (a->is_io_ibuf() && kind(b)) return true;
  if (a->is_io_obuf() && b->is_io_pad()) return io_reaches(a, walk);
  return kind(a) && b->is_io_obuf();
}

// The shared speed test of a transceiver pad (see the header).
bool pad_runs_above(const CDB_ATOM_NODE* pad_atom, const BIG_TIME& threshold) {
  CUT_IO_ASSERT(pad_atom != 0);
  CUT_IO_ASSERT(pad_atom->is_io_pad());
  const CDB_ATOM_NODE* pad = pad_atom;
  const CDB_ATOM_NODE* pma = nullptr;
  // An input pad tries the receive lookup first and falls back to the transmit lookup when that
  // finds nothing; any other pad goes straight to the transmit lookup.
  if (pad->is_input()) pma = CUT_ATOM_IO::get_pma_from_transceiver_rx_pad(pad);
  if (pma == nullptr) pma = CUT_ATOM_IO::get_pma_from_transceiver_tx_pad(pad);
  // The location index selects the device pad below, so a pad without a placement has no rate to
  // compare and counts as not above the threshold.
  if (pma == nullptr || !pad->is_placed()) return false;
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_PAD* dev_pad = device ? device->get_pad_info()->get_pad_by_global_id(pad->get_location_index()) : nullptr;
  if (dev_pad == nullptr || !dev_pad->is_valid_int_enum(DEV_PAD_INT_XCVR_MAX_DATA_RATE_MBPS)) return false;
  // The rate is the maximum the device lists for this pad, not one configured in the design. The
  // comparison is strict: against 6500 Mbps, a pad listed at 6500 gives false and one at 6501
  // gives true.
  return BIG_TIME(dev_pad->get_int_data(DEV_PAD_INT_XCVR_MAX_DATA_RATE_MBPS), BIG_TIME::UNIT_MBPS) > threshold;
}

}  // namespace

CUT_HSSI_MODE_ENUM CUT_HSSI_UTIL::get_mode(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT_TEXT(is_mode_family(current_family()), "Unsupported family");
  // A null atom yields NONE, but the family assertion above applies to it as well.
  return atom != nullptr && atom->has_kind(CDB_KIND_REFCLK) ? CUT_HSSI_MODE_DEFAULT : CUT_HSSI_MODE_NONE;
}

const char* CUT_HSSI_UTIL::get_mode_name(CUT_HSSI_MODE_ENUM mode) {
  CUT_IO_ASSERT(mode >= 0 && mode < CUT_HSSI_NUMBER_OF_MODES);
  return k_mode_names[static_cast<size_t>(mode)];
}

CDB_CDR_PROTOCOL_HINT_ENUM CUT_HSSI_UTIL::get_protocol_hint(const CDB_ATOM_NODE*) {
  return CDB_CDR_PROTOCOL_HINT_NONE;
}

int CUT_HSSI_UTIL::get_remapped_bus_index(const CDB_ATOM_ITERM* iterm, bool) {
  CUT_IO_ASSERT(iterm != 0);
  CUT_IO_ASSERT_TEXT(iterm->get_my_node() != nullptr, "atom != 0");
  CUT_IO_ASSERT_TEXT(is_mode_family(current_family()), "Unsupported family");
  // The index comes back unchanged for the supported families, and the unnamed flag has no
  // influence on it.
  return iterm->get_index();
}

bool CUT_HSSI_UTIL::is_hssi_atom(CDB_ATOM_NODE* atom) {
  if (atom == nullptr) return false;
  // The device's own layout, read in place: the IO walks ask this of every fan-out of a buffer.
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_TRANSCEIVER_LAYOUT* layout = device != nullptr ? device->get_transceiver_layout() : nullptr;
  if (layout == nullptr) return false;
  const std::vector<DEV_ELEMENT_ENUM>& kinds = layout->get_transceiver_elements();
  return std::find(kinds.begin(), kinds.end(), cut_atom_dev_element(atom)) != kinds.end();
}

bool CUT_HSSI_UTIL::is_hps_atom(CDB_ATOM_NODE* atom) {
  return atom != nullptr && CUT_UTIL::is_hps_hhp_atom(atom);
}

bool CUT_HSSI_UTIL::is_mpfe_atom(CDB_ATOM_NODE* atom) {
  if (atom == nullptr) return false;
  // The element RK_SOC_MPFE_LITE is not among the names tested here. A caller that wants it too
  // must also ask is_mpfe_lite_atom, as is_mpfe_iossm_nocfa_link does.
  return atom->has_kind(CDB_KIND_MPFE) || element_is(atom, "SOC_MPFE") || element_is(atom, "RK_SOC_MPFE");
}

bool CUT_HSSI_UTIL::is_mpfe_lite_atom(CDB_ATOM_NODE* atom) {
  return element_is(atom, "RK_SOC_MPFE_LITE");
}

bool CUT_HSSI_UTIL::is_hssi_io(CDB_ATOM_NODE* atom) { return io_reaches(atom, k_hssi_walk); }
bool CUT_HSSI_UTIL::is_hps_io(CDB_ATOM_NODE* atom) { return io_reaches(atom, k_hps_walk); }
bool CUT_HSSI_UTIL::is_mpfe_io(CDB_ATOM_NODE* atom) { return io_reaches(atom, k_mpfe_walk); }
bool CUT_HSSI_UTIL::is_vtile_io(CDB_ATOM_NODE* atom) { return io_reaches(atom, k_vtile_walk); }
bool CUT_HSSI_UTIL::is_mtile_io(CDB_ATOM_NODE* atom) { return io_reaches(atom, k_mtile_walk); }

bool CUT_HSSI_UTIL::is_hssi_io_link(CDB_ATOM_NODE* a, CDB_ATOM_NODE* b) {
  return is_link(a, b, &is_hssi_atom, k_hssi_walk);
}
bool CUT_HSSI_UTIL::is_hps_io_link(CDB_ATOM_NODE* a, CDB_ATOM_NODE* b) { return is_link(a, b, &is_hps_atom, k_hps_walk); }
bool CUT_HSSI_UTIL::is_mpfe_io_link(CDB_ATOM_NODE* a, CDB_ATOM_NODE* b) {
  return is_link(a, b, &is_mpfe_atom, k_mpfe_walk);
}

bool CUT_HSSI_UTIL::is_mpfe_iossm_nocfa_link(CDB_ATOM_NODE* a, CDB_ATOM_NODE* b) {
  const DEV_ELEMENT_ENUM noc = element_named("NOC_FABRIC_ADAPTOR");
  const DEV_ELEMENT_ENUM iossm = element_named("IOSSM");
  const auto mpfe = [](CDB_ATOM_NODE* x) { return x != nullptr && (is_mpfe_atom(x) || is_mpfe_lite_atom(x)); };
  // A null on either side is settled as no link before the element lookups read both atoms. The
  // pair is then accepted in either order, unlike in is_link.
  if (a == nullptr || b == nullptr) return false;
  const DEV_ELEMENT_ENUM ea = cut_atom_dev_element(a);
  const DEV_ELEMENT_ENUM eb = cut_atom_dev_element(b);
  return (ea == noc && mpfe(b)) || (mpfe(a) && eb == noc) || (ea == iossm && mpfe(b)) || (mpfe(a) && eb == iossm);
}

bool CUT_HSSI_UTIL::is_hssi_ref_pin_assignment(ACF_VARIABLE_TYPE_ENUM kind) { return kind == 1204; }

bool CUT_HSSI_UTIL::is_hssi_rx_pin_assignment(ACF_VARIABLE_TYPE_ENUM kind) {
  return kind == 1201 || kind == 1202 || kind == 1207;
}

// Receive and transmit pins share one set of assignment kinds, so this pair of predicates cannot
// tell the two directions apart.
bool CUT_HSSI_UTIL::is_hssi_tx_pin_assignment(ACF_VARIABLE_TYPE_ENUM kind) { return is_hssi_rx_pin_assignment(kind); }

bool CUT_HSSI_UTIL::is_family_hk8_onwards() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return false;
  const DEV_BASIC_INFO* info = device->get_basic_info();
  // Family 67 qualifies by itself. A device of another family needs both base family 29 and trait
  // 64, so base family 29 without the trait gives false.
  if (info->get_family_enum() == 67) return true;
  const DEV_PART_MANAGER parts;
  return info->get_base_family_enum() == 29 &&
         parts.test_device_trait_of(info->get_device_enum(), static_cast<DEV_DEVICE_TRAIT_ENUM>(64));
}

bool CUT_HSSI_UTIL::is_pll_running_at_gt_speeds(const CDB_ATOM_NODE* pad) {
  // Built from its text on the first call and reused afterwards; C++ makes the initialisation of a
  // function-local static thread-safe.
  static const BIG_TIME k_gt_speed("8500 MHz");
  return pad_runs_above(pad, k_gt_speed);
}

bool CUT_HSSI_UTIL::is_pll_speeds_require_warning(const CDB_ATOM_NODE* pad) {
  static const BIG_TIME k_warning_speed("6500 Mbps");
  return pad_runs_above(pad, k_warning_speed);
}

bool CUT_HSSI_UTIL::is_pll_speeds_above_specify_speeds(const CDB_ATOM_NODE* pad, BIG_TIME threshold) {
  return pad_runs_above(pad, threshold);
}
