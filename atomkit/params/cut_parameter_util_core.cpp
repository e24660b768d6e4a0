// The core lists of the Dravon, Pelgar and Halvrin families that look at the atom: registers, LUT
// atoms, DSP blocks (fixed settings, then the zero widths removed) and IO calibration sequencers
// (fixed settings, then the firmware contents removed unless a switch keeps them).
#include <algorithm>
#include <iterator>
#include <string>

#include "cut_acf_assignment_util.h"
#include "cut_atom_util.h"
#include "cut_lcell_util.h"
#include "cut_msgr.h"
#include "cut_parameter_util_impl.h"
#include "cut_zelo_util.h"
#include "platform/netlist/cga_interface.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/symbols/ktl_enum.h"

// Registers ------------------------------------------------------------------------------------

void CUT_PARAMETER_UTIL_IMPL::list_register_parameters(CDB_ATOM_NODE* atom, bool with_latch_mark) {
  // The entry needs an unbroken chain: a register output, a name for it and an option found under
  // that name. A null at any step leaves the entry out, and so does an option that is on, so the
  // list mentions this setting only to say that it is off.
  if (m_extended_settings) {
    const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(DB_REG_OUT, 0);
    const HDB_INSTANCE_NAME* name = out != nullptr ? platform::cut_get_oterm_iname(out) : nullptr;
    const HDB_BOOL_OPTION* option =
        name != nullptr ? HDB_BOOL_OPTION::get_single_option(name, ACF_VAR_X_ON_VIOLATION, true) : nullptr;
    if (option != nullptr && !option->get_value()) append(CUT_ATOM_PARAMETER(WYS_VRN_LCELL_X_ON_VIOLATION, WYS_DV_OFF));
  }
  append(CUT_ATOM_PARAMETER(WYS_DV_IO_POWER_UP, atom->get_power_up_level() != 0 ? WYS_DV_HIGH : WYS_DV_LOW));
  // This mark and the ones below are listed only when true; a false one leaves no entry. Asking
  // wanted() first also spares the atom checks for names the caller did not request, although
  // append() would filter them anyway.
  if (wanted("is_wysiwyg")) append(CUT_ATOM_PARAMETER("is_wysiwyg", WYS_DV_TRUE));
  if (wanted("bypassed") && CUT_ZELO_UTIL::is_ff_bypassed(atom)) append(CUT_ATOM_PARAMETER("bypassed", WYS_DV_TRUE));
  if (with_latch_mark && wanted("is_latch") && CUT_ATOM_UTIL::is_latch_marked_reg(atom)) {
    append(CUT_ATOM_PARAMETER("is_latch", WYS_DV_TRUE));
  }
}

void CUT_PARAMETER_UTIL_IMPL::list_dravon_register_parameters(CDB_ATOM_NODE* atom) {
  list_register_parameters(atom, false);
}
void CUT_PARAMETER_UTIL_IMPL::list_pelgar_register_parameters(CDB_ATOM_NODE* atom) {
  list_register_parameters(atom, true);
}
void CUT_PARAMETER_UTIL_IMPL::list_halvrin_register_parameters(CDB_ATOM_NODE* atom) {
  list_register_parameters(atom, true);
}

// LUT atoms ------------------------------------------------------------------------------------

void CUT_PARAMETER_UTIL_IMPL::list_lut_parameters(CDB_ATOM_NODE* atom, int n, const WYS_PARAM_TYPE* params,
                                                  const CGA_ENUM_DATA_ENUM* data) {
  // A LUT atom is no logic cell, so its mask is read as the atom stores it (zero when it has none).
  unsigned inputs = 0;
  uint64_t mask = 0;
  cga_current_interface()->get_lutmask_data(atom, CGA_LUTMASK_LUT_MASK, &inputs, &mask);
  // The reader is told n but not how many holders there are, so n must not exceed 5. The Halvrin
  // logic module already uses all five.
  KTL_ENUM_BASE holders[5];
  KTL_ENUM_BASE* holder_ptrs[5] = {&holders[0], &holders[1], &holders[2], &holders[3], &holders[4]};
  // This static reader writes to the list itself and cannot see m_wanted, so its entries bypass
  // the filter in append(). Removing those the caller did not request is left to drop_unwanted().
  add_enum_parameters_by_param_type(atom, n, m_param_list, params, data, holder_ptrs);
  // Only the entry's type depends on the mode, not its text: a mask of 0x8 gives 0000000000000008
  // either way.
  append(CUT_ATOM_PARAMETER(WYS_DV_LCELL_LUT_MASK, cut_param_lutmask_text(mask),
                            m_extended_settings ? CUT_ATOM_PARAMETER::HEX_STRING : CUT_ATOM_PARAMETER::STRING));
}

void CUT_PARAMETER_UTIL_IMPL::list_pelgar_lut_parameters(CDB_ATOM_NODE* atom) {
  static constexpr WYS_PARAM_TYPE k_params[] = {WYS_PARAM_ACLR_RESET_MODE, WYS_PARAM_SCLR_RESET_MODE};
  // Paired with k_params by position: entry i is named by k_params[i] and read from k_data[i], so
  // both arrays must keep the same order and match the count passed below.
  static constexpr CGA_ENUM_DATA_ENUM k_data[] = {CGA_ENUM_PL_ACLR_RESET_MODE, CGA_ENUM_PL_SCLR_RESET_MODE};
  list_lut_parameters(atom, 2, k_params, k_data);
}

void CUT_PARAMETER_UTIL_IMPL::list_halvrin_logic_module_parameters(CDB_ATOM_NODE* atom) {
  static constexpr WYS_PARAM_TYPE k_params[] = {WYS_PARAM_ACLR_RESET_MODE, WYS_PARAM_SCLR_RESET_MODE,
                                                WYS_PARAM_PROPAGATE_TIE_OFF, WYS_PARAM_CARRY_SELECT,
                                                WYS_PARAM_PROPAGATE_INVERT};
  static constexpr CGA_ENUM_DATA_ENUM k_data[] = {CGA_ENUM_PL_ACLR_RESET_MODE, CGA_ENUM_PL_SCLR_RESET_MODE,
                                                  CGA_ENUM_PROPAGATE_TIE_OFF, CGA_ENUM_PL_CARRY_SELECT,
                                                  CGA_ENUM_PROPAGATE_INVERT};
  list_lut_parameters(atom, 5, k_params, k_data);
}

// DSP blocks -----------------------------------------------------------------------------------

namespace {

constexpr WYS_PARAM_TYPE k_core_widths[] = {
    WYS_PARAM_AX_WIDTH, WYS_PARAM_AY_SCAN_IN_WIDTH, WYS_PARAM_AZ_WIDTH,       WYS_PARAM_BX_WIDTH,     WYS_PARAM_BY_WIDTH,
    WYS_PARAM_BZ_WIDTH, WYS_PARAM_RESULT_A_WIDTH,   WYS_PARAM_RESULT_B_WIDTH, WYS_PARAM_SCAN_OUT_WIDTH};
// These 18 widths exactly fill the names array in list_dsp(). Their order has no effect on the
// parameter list, because they are only searched by name.
constexpr WYS_PARAM_TYPE k_halvrin_widths[] = {
    WYS_PARAM_AX_WIDTH,       WYS_PARAM_AY_SCAN_IN_WIDTH, WYS_PARAM_AZ_WIDTH,       WYS_PARAM_BX_WIDTH,
    WYS_PARAM_BY_WIDTH,       WYS_PARAM_BZ_WIDTH,         WYS_PARAM_RESULT_A_WIDTH, WYS_PARAM_RESULT_B_WIDTH,
    WYS_PARAM_SCAN_OUT_WIDTH, WYS_PARAM_CHAIN_INOUT_WIDTH, WYS_PARAM_CX_WIDTH,      WYS_PARAM_CY_WIDTH,
    WYS_PARAM_DX_WIDTH,       WYS_PARAM_DY_WIDTH,         WYS_PARAM_EX_WIDTH,       WYS_PARAM_EY_WIDTH,
    WYS_PARAM_FX_WIDTH,       WYS_PARAM_FY_WIDTH};

}  // namespace

// Walks the family's table in order and splits it in two: entries named as a width are read here
// so that zeros can be dropped, and the rest go to list_entry(). The widths only select entries
// for that treatment; one that is not in the table is not listed.
void CUT_PARAMETER_UTIL_IMPL::list_dsp(const CDB_ATOM_NODE* atom, CUT_PARAM_LIST_ID list, const WYS_PARAM_TYPE* widths,
                                       int n) {
  const char* names[18] = {};
  // The bound protects the fixed array. A width past the 18th would get no name here and so be
  // handled as an ordinary setting, without the zero check.
  for (int i = 0; i < n && i < 18; ++i) {
    names[i] = WYS_INFO::get_string_for_param_type(atom->get_wysiwyg_type(), widths[i], DEV_PHYS_IMPL_DEFAULT);
  }
  const auto is_width = [&](const std::string& name) {
    for (int i = 0; i < n && i < 18; ++i) {
      // The name may be null, and comparing a std::string with a null pointer is undefined, so the
      // null test has to come first.
      if (names[i] != nullptr && name == names[i]) return true;
    }
    return false;
  };
  // Building the filtered list directly keeps the order the removal would leave and makes no entry
  // for a width that is left out.
  std::string lacking;
  for (const CUT_PARAM_TABLE_ENTRY& entry : cut_param_table(list)) {
    if (entry.kind == platform::CGA_KIND_UINT && is_width(entry.name)) {
      unsigned value = 0;
      if (!cga_current_interface()->get_uint_data(atom, static_cast<CGA_UINT_DATA_ENUM>(entry.id), &value) &&
          wanted(entry.name)) {
        // A block loaded without the width (a netlist file keeps what was set) lists it as a width
        // of 0 (left out) and is reported.
        lacking += (lacking.empty() ? "" : ", ") + entry.name;
      }
      // Covers a stored 0 as well as a width the block lacks, whose value keeps its initial 0. A
      // width of 18 goes on to be listed.
      if (value == 0) continue;
      append(CUT_ATOM_PARAMETER::make_unsigned(entry.name, value));
      continue;
    }
    list_entry(atom, entry);
  }
  // Sent after the loop, so a block lacking two wanted widths gives one message with both names,
  // in table order.
  if (!lacking.empty()) {
    cut_post_atom_not_supported(atom, "it holds no " + lacking + ", left out of its parameter list as widths of 0");
  }
}

void CUT_PARAMETER_UTIL_IMPL::list_dravon_dsp_parameters(CDB_ATOM_NODE* atom) {
  list_dsp(atom, CUT_PARAM_LIST_DRAVON_DSP, k_core_widths, static_cast<int>(std::size(k_core_widths)));
}
void CUT_PARAMETER_UTIL_IMPL::list_pelgar_dsp_parameters(CDB_ATOM_NODE* atom) {
  list_dsp(atom, CUT_PARAM_LIST_PELGAR_DSP, k_core_widths, static_cast<int>(std::size(k_core_widths)));
}
void CUT_PARAMETER_UTIL_IMPL::list_halvrin_dsp_parameters(CDB_ATOM_NODE* atom) {
  list_dsp(atom, CUT_PARAM_LIST_HALVRIN_DSP, k_halvrin_widths, static_cast<int>(std::size(k_halvrin_widths)));
}

// IO calibration sequencers --------------------------------------------------------------------

void CUT_PARAMETER_UTIL_IMPL::remove_fw_contents_unless(bool keep) {
  if (keep) return;
  // The entry may be absent, for instance when the caller's filter did not take it, and erasing
  // end() is undefined, so the result is checked before the erase.
  auto at = std::find_if(m_param_list->begin(), m_param_list->end(),
                         [](const CUT_ATOM_PARAMETER& entry) { return entry.name() == "fw_contents"; });
  if (at != m_param_list->end()) m_param_list->erase(at);
}

namespace {

// The switch keeps the firmware contents in the lists; it is read on each family's first list of
// the process and kept.
bool keep_fw_contents_pelgar() {
  // C++ runs this initialiser once even if several threads arrive together. Each family holds its
  // own copy, so a later change of the switch does not reach a family that has already read it.
  static const bool on = static_cast<bool>(cfg_is_on("iossm_emable_fw_contents_param", false));
  return on;
}
bool keep_fw_contents_halvrin() {
  static const bool on = static_cast<bool>(cfg_is_on("iossm_emable_fw_contents_param", false));
  return on;
}

}  // namespace

void CUT_PARAMETER_UTIL_IMPL::list_pelgar_io_sequencer_parameters(CDB_ATOM_NODE* atom) {
  // The table must be listed before the removal, which searches the entries already in the list;
  // in the opposite order the contents would stay in.
  list_table(atom, CUT_PARAM_LIST_PELGAR_IO_SEQUENCER);
  remove_fw_contents_unless(keep_fw_contents_pelgar());
}
void CUT_PARAMETER_UTIL_IMPL::list_halvrin_io_sequencer_parameters(CDB_ATOM_NODE* atom) {
  list_table(atom, CUT_PARAM_LIST_HALVRIN_IO_SEQUENCER);
  remove_fw_contents_unless(keep_fw_contents_halvrin());
}
