// The per-type dispatch of the built-in visitor, the silicon-revision check of transceiver atoms, and
// the checks of the Dravon generation.
#include <array>
#include <mutex>

#include "atomkit/legality/cut_atom_family_check_util.h"
#include "atomkit/legality/cut_atom_legality_impl.h"
#include "atomkit/legality/cut_atom_lutram_legality.h"
#include "cut_dw_hssi_pma_util.h"
#include "cut_lcell_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cga_interface.h"

#define CUT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

using CUT_LEGALITY_CHECK = void (CUT_ATOM_LEGALITY_IMPL::*)(CDB_ATOM_NODE*);

// The dispatch table: which check each atom type reaches. A type without a row gets the
// silicon-revision check.
struct CUT_LEGALITY_DISPATCH {
  enum ACTION : uint8_t { NONE = 0, CHECK, CORIEL_FF, SKIP_REGISTER, DRAVON_LCELL };
  struct ROW {
    CDB_ATOM_TYPE type;
    ACTION action;
    CUT_LEGALITY_CHECK check;
    const char* name;
  };
  static constexpr ROW k_rows[] = {
      // The five register types of the Coriel register family get the Coriel register check only.
      {CDB_ATOM_DRAVON_FF_ENUM, CORIEL_FF, &CUT_ATOM_LEGALITY_IMPL::check_coriel_ff, "check_coriel_ff"},
      {CDB_ATOM_DRAVON_FF_38_ENUM, CORIEL_FF, &CUT_ATOM_LEGALITY_IMPL::check_coriel_ff, "check_coriel_ff"},
      {CDB_ATOM_DRAVON_FF_39_ENUM, CORIEL_FF, &CUT_ATOM_LEGALITY_IMPL::check_coriel_ff, "check_coriel_ff"},
      {CDB_ATOM_DRAVON_FF_40_ENUM, CORIEL_FF, &CUT_ATOM_LEGALITY_IMPL::check_coriel_ff, "check_coriel_ff"},
      {CDB_ATOM_DRAVON_FF_41_ENUM, CORIEL_FF, &CUT_ATOM_LEGALITY_IMPL::check_coriel_ff, "check_coriel_ff"},
      // The register types after the first of the Pelgar and of the Halvrin generation: nothing.
      {CDB_ATOM_FF_47_ENUM, SKIP_REGISTER, nullptr, "none"},
      {CDB_ATOM_FF_48_ENUM, SKIP_REGISTER, nullptr, "none"},
      {CDB_ATOM_FF_49_ENUM, SKIP_REGISTER, nullptr, "none"},
      {CDB_ATOM_FF_50_ENUM, SKIP_REGISTER, nullptr, "none"},
      {CDB_ATOM_FF_51_ENUM, SKIP_REGISTER, nullptr, "none"},
      {CDB_ATOM_FF_74_ENUM, SKIP_REGISTER, nullptr, "none"},
      {CDB_ATOM_FF_75_ENUM, SKIP_REGISTER, nullptr, "none"},
      {CDB_ATOM_FF_76_ENUM, SKIP_REGISTER, nullptr, "none"},
      {CDB_ATOM_FF_77_ENUM, SKIP_REGISTER, nullptr, "none"},
      {CDB_ATOM_FF_78_ENUM, SKIP_REGISTER, nullptr, "none"},
      // Dravon.
      {CDB_ATOM_DRAVON_MAC_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_dravon_mac, "check_dravon_mac"},
      {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, DRAVON_LCELL, &CUT_ATOM_LEGALITY_IMPL::check_coriel_lcell_comb, "check_coriel_lcell_comb"},
      {CDB_ATOM_DRAVON_MLAB_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_dravon_lutram, "check_dravon_lutram"},
      {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_dravon_m20k, "check_dravon_m20k"},
      {CDB_ATOM_DRAVON_UIB_WDRC_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_dravon_uib, "check_dravon_uib"},
      {CDB_ATOM_DRAVON_UIB_RDRC_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_dravon_uib, "check_dravon_uib"},
      {CDB_ATOM_DRAVON_FP_MAC_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_dravon_fp_mac, "check_dravon_fp_mac"},
      {CDB_ATOM_DRAVON_PRBLOCK_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_dravon_prblock, "check_dravon_prblock"},
      {CDB_ATOM_DRAVON_VSBLOCK_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_dravon_vsblock, "check_dravon_vsblock"},
      // Pelgar.
      {CDB_ATOM_PELGAR_LCELL_COMB_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_pelgar_lcell_comb, "check_pelgar_lcell_comb"},
      {CDB_ATOM_FF_46_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_bypassed_ff_aclr, "check_bypassed_ff_aclr"},
      {CDB_ATOM_MAC_52_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_pelgar_mac, "check_pelgar_mac"},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_pelgar_m20k, "check_pelgar_m20k"},
      {CDB_ATOM_PELGAR_MLAB_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_pelgar_lutram, "check_pelgar_lutram"},
      {CDB_ATOM_FP_MAC_57_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_pelgar_fp_mac, "check_pelgar_fp_mac"},
      {CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_pelgar_logic_module, "check_pelgar_logic_module"},
      {CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_pelgar_dsp_pravix, "check_pelgar_dsp_pravix"},
      // Halvrin.
      {CDB_ATOM_FF_73_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_bypassed_ff_aclr, "check_bypassed_ff_aclr"},
      {CDB_ATOM_HALVRIN_FP_MAC_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_halvrin_fp_mac, "check_halvrin_fp_mac"},
      {CDB_ATOM_EC_64_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_halvrin_m20k, "check_halvrin_m20k"},
      {CDB_ATOM_HALVRIN_MAC_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_halvrin_mac, "check_halvrin_mac"},
      {CDB_ATOM_HALVRIN_MLAB_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_halvrin_lutram, "check_halvrin_lutram"},
      {CDB_ATOM_HALVRIN_DSP_PRAVIX_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_halvrin_dsp_pravix, "check_halvrin_dsp_pravix"},
      // Yuldrin.
      {CDB_ATOM_LUTRAM_87_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_yuldrin_lutram, "check_yuldrin_lutram"},
      {CDB_ATOM_EC_88_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_yuldrin_m20k, "check_yuldrin_m20k"},
      // The medium embedded block of the Halvrin generation is its M20K as the RAM utilities know it.
      {CDB_ATOM_HALVRIN_M20K_ENUM, CHECK, &CUT_ATOM_LEGALITY_IMPL::check_halvrin_m20k, "check_halvrin_m20k"},
  };

  // The row of each fixed atom type, as an index into k_rows (0 for none, else position + 1).
  static const std::vector<uint8_t>& index() {
    static const std::vector<uint8_t> table = [] {
      std::vector<uint8_t> out;
      size_t max = 0;
      for (const ROW& row : k_rows) max = std::max(max, static_cast<size_t>(row.type));
      out.resize(std::max(out.size(), max + 1), 0);
      for (size_t i = 0; i < std::size(k_rows); ++i) out[k_rows[i].type] = static_cast<uint8_t>(i + 1);
      return out;
    }();
    return table;
  }

  static const ROW* find(CDB_ATOM_TYPE type) {
    const std::vector<uint8_t>& idx = index();
    const auto t = static_cast<size_t>(type);
    if (t >= idx.size() || idx[t] == 0) return nullptr;
    return &k_rows[idx[t] - 1];
  }
};

namespace {

bool dont_run_vl_lcell_check() {
  static const platform::CFG_CACHED_BOOL value("cut_dont_run_vl_lcell_check", false);
  return value.get();
}

}  // namespace

const char* cut_legality_dispatch_target(CDB_ATOM_TYPE type) {
  const CUT_LEGALITY_DISPATCH::ROW* row = CUT_LEGALITY_DISPATCH::find(type);
  if (row == nullptr) return "check_silicon_revision";
  if (row->action == CUT_LEGALITY_DISPATCH::DRAVON_LCELL && dont_run_vl_lcell_check()) return "none";
  return row->name;
}

void CUT_ATOM_LEGALITY_IMPL::dispatch_atom(CDB_ATOM_NODE* atom) {
  const CUT_LEGALITY_DISPATCH::ROW* row = CUT_LEGALITY_DISPATCH::find(atom->get_atom_type());
  if (row != nullptr && row->action == CUT_LEGALITY_DISPATCH::CORIEL_FF) {
    check_coriel_ff(atom);
    return;
  }
  if (row != nullptr && row->action == CUT_LEGALITY_DISPATCH::SKIP_REGISTER) return;
  // This netlist library brings registers with a placement mode as dynamic primitives of their own
  // types; in a Dravon run they are the registers of the Coriel register family.
  if (row == nullptr && m_family == DEV_FAMILY_DRAVON && atom->is_ff() && atom->is_dynamic() &&
      atom->has_kind(CDB_KIND_MODAL)) {
    check_coriel_ff(atom);
    return;
  }
  check_atom_by_type(atom);
}

void CUT_ATOM_LEGALITY_IMPL::check_atom_by_type(CDB_ATOM_NODE* atom) {
  const CUT_LEGALITY_DISPATCH::ROW* row = CUT_LEGALITY_DISPATCH::find(atom->get_atom_type());
  if (row != nullptr && row->check != nullptr) {
    if (row->action == CUT_LEGALITY_DISPATCH::DRAVON_LCELL && dont_run_vl_lcell_check()) return;
    (this->*(row->check))(atom);
    return;
  }
  note_unchecked_type(atom);
  check_silicon_revision(atom);
}

void CUT_ATOM_LEGALITY_IMPL::report_silicon_revision_mismatch(const std::string& part_text,
                                                             const std::string& atom_name) {
  const std::string text = cut_safe_printf_text(
      "Legality Check: The silicion revision of atom doesn't match the current device, part=%s,atom_name=%s",
      part_text.c_str(), atom_name.c_str());
  MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", "cut_atom_dravon_legality", __LINE__);
}

void CUT_ATOM_LEGALITY_IMPL::check_silicon_revision(CDB_ATOM_NODE* atom) {
  // The type test first: it is the cheap one, and most atoms stop there.
  if (!CUT_DW_HSSI_PMA_UTIL::is_in_check_atom_type(atom->get_atom_type())) return;
  if (cfg_is_on("skip_od10_silicon_revision_legality")) return;
  const std::string atom_name = cut_atom_short_hpath(atom);

  int revision = -1;
  if (const CGA_INTERFACE* cga = cga_current_interface(); cga != nullptr) {
    cga->get_enum_data(atom, CGA_ENUM_SILICON_REV, &revision);
  }

  int part = DEV_PART_INVALID;
  if (const DEV_DEVICE* device = DMGR_UTILITY::get_current_device(); device != nullptr) {
    if (const DEV_BASIC_INFO* basic = device->get_basic_info(); basic != nullptr) part = basic->get_part_enum();
  }
  // Without a real part on the device, the part of the running compile (when one is attached).
  if (part == DEV_PART_INVALID || part == DEV_PART_GENERIC) {
    if (const CMP_FACADE* cmp_facade = KHD_ROOT::get().get_facade(); cmp_facade != nullptr) part = cmp_facade->get_part();
  }
  if (part == DEV_PART_INVALID || part == DEV_PART_GENERIC) return;

  const DEV_PART_MANAGER parts;
  DEV_DEVICE_ENUM device = parts.get_device_of(part);
  if (const DEV_DEVICE_ENUM base = parts.get_base_device_of(device); base != DEV_DEVICE_INVALID) device = base;

  using MATCH = CUT_DW_HSSI_PMA_UTIL::SILICON_REV_MATCH;
  const MATCH match = CUT_DW_HSSI_PMA_UTIL::match_silicon_rev(revision, device);
  if (match == MATCH::MATCH) return;

  m_legal = false;
  const std::string part_text = parts.get_name_of(part);
  if (match == MATCH::MISMATCH) {
    cut_debug_line("%s", "Legality check: The silicion revision of atom doesn't match the current device!");
    if (cfg_is_on("od10_silicon_revision_legality_errmsg_on")) report_silicon_revision_mismatch(part_text, atom_name);
  } else {
    // A revision or a device the map does not know is design content, not a broken invariant: the
    // atom cannot be shown to fit the target, so it is reported like a mismatch and the run goes on.
    cut_debug_line("Legality check: silicon revision %d or device %d is not in the revision map", revision, device);
  }
  MSG_E* msg = make_ECUT_CUT_DW_SICICON_REV_DEVICE_CHECK_FAILED(part_text);
  cdb_add_msg_location(msg, atom, false);
  post_error_msg(msg);
  delete msg;
}

// ---------------------------------------------------------------------------------------------------
// PR block, UIB and VS block

namespace {

const platform::CFG_CACHED_BOOL& skip_prblock_check() {
  static const platform::CFG_CACHED_BOOL value("cut_skip_dw_prblock_check", false);
  return value;
}
const platform::CFG_CACHED_BOOL& skip_vsblock_check() {
  static const platform::CFG_CACHED_BOOL value("cut_skip_dw_vsblock_check", false);
  return value;
}

constexpr unsigned k_prblock_data_bits = 32;

// A PR data bit counts when its terminal exists, has a source, is not tied to VCC and is not fed by a
// constant-GND cell. A bit without a terminal is simply not connected.
bool prblock_bit_connected(const CDB_ATOM_NODE* atom, unsigned bit) {
  const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(DB_DATA_IN, static_cast<unsigned short>(bit));
  if (term == nullptr || term->is_vcc()) return false;
  const CDB_ATOM_NODE* source = cut_legality::source_atom_of(term);
  return source != nullptr && !(source->is_lcell_comb() && CUT_LCELL_UTIL::node_is_comb_gnd(source));
}

}  // namespace

void CUT_ATOM_LEGALITY_IMPL::check_dravon_prblock(CDB_ATOM_NODE* atom) {
  CUT_ASSERT_TEXT(atom != 0, "atom != 0");
  if (skip_prblock_check().get()) return;
  const std::string name = cut_atom_short_hpath(atom);
  if (!prblock_bit_connected(atom, 0)) {
    m_legal = false;
    cut_legality::post_error(this, make_ECUT_CUT_PORT_NOT_CONNECTED("data0", name), atom);
    return;
  }
  // Every bit is looked at: the connected bits must be exactly data[0..width-1], so a bit beyond a
  // gap makes the width invalid instead of being ignored.
  unsigned width = 0;
  bool contiguous = true;
  for (unsigned bit = 0; bit < k_prblock_data_bits; ++bit) {
    if (!prblock_bit_connected(atom, bit)) continue;
    if (bit != width) contiguous = false;
    width = bit + 1;
  }
  if (contiguous && (width == 1 || width == 8 || width == 16 || width == 32)) return;
  m_legal = false;
  cut_legality::post_error(this, make_ECUT_CUT_PRBLOCK_INVALID_DATA_PORT_WIDTH(dstr_get_user_string(m_family), "1/8/16/32"),
                           atom);
}

void CUT_ATOM_LEGALITY_IMPL::check_dravon_uib(CDB_ATOM_NODE* atom) {
  CUT_ASSERT_TEXT(atom != 0, "atom != 0");
  m_legal = false;
  cut_legality::post_error(this, make_ECUT_CUT_UIB_NOT_SUPPORTED(cut_atom_short_hpath(atom), dstr_get_user_string(m_family)),
                           atom);
}

void CUT_ATOM_LEGALITY_IMPL::check_dravon_vsblock(CDB_ATOM_NODE* atom) {
  CUT_ASSERT_TEXT(atom != 0, "atom != 0");
  if (skip_vsblock_check().get()) return;
  const std::string name = cut_atom_short_hpath(atom);
  for (unsigned bit = 0; bit < 6; ++bit) {
    const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(DB_DATA_OUT, static_cast<unsigned short>(bit));
    if (!cut_legality::has_fanout(out)) continue;
    MSG_POST* msg = make_WCUT_VSBLOCK_DATAOUT_BUS_RESTRICTION(name, static_cast<int>(bit));
    cdb_add_msg_location(msg, atom, false);
    post_msg_once_per_atom(msg, atom, -1);
    delete msg;
  }
}

// ---------------------------------------------------------------------------------------------------
// LUTRAM

void CUT_ATOM_LEGALITY_IMPL::check_dravon_lutram(CDB_ATOM_NODE* atom) {
  static constexpr LUTRAM_GENERATION k_generation{LUTRAM_GENERATION::DRAVON, nullptr};
  check_lutram(atom, k_generation);
}
