// The Halvrin M20K rules the other generations lack: the block's use through the on-chip network
// (uNOC), the warning on a clock that does not come from a clean source (synthesis only), and the
// speed-grade rules that move the optimization option to high speed where the others are gone.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "atomkit/legality/cut_atom_m20k_legality.h"
#include "cut_acf_assignment_util.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_helpers.h"
#include "platform/hierarchy/hdb_names.h"

namespace {

// Two characters, one per bit, bit 0 first; an atom without the setting reads as its default "11".
std::string beats_text(const CDB_ATOM_NODE* atom) {
  const std::vector<bool> beats = CUT_RAM_UTIL::get_unoc_beats_value(atom);
  if (beats.empty()) return "11";
  std::string text;
  // A bit past the end of a short vector reads as '0', so beats {true} gives "10". The callers
  // compare only with "00" and "11", which read the same in both directions, so the bit 0 first
  // order does not clash with the 2'b notation of the messages.
  for (size_t i = 0; i < 2; ++i) text += i < beats.size() && beats[i] ? '1' : '0';
  return text;
}

std::string hierarchy_path(const CDB_ATOM_NODE* atom) {
  // The instance name is preferred; an atom without one falls back to its own path string, so the
  // caller gets a path to report either way.
  if (const HDB_INSTANCE_NAME* name = platform::cut_get_atom_iname(atom)) return name->get_hierarchy_path();
  return atom->get_string_hpath();
}

// Splits on enable_unoc. TRUE brings the connection, ECC, beats, clocking and speed-grade rules;
// FALSE demands that the other uNOC parameters sit at their defaults; a value that is neither is
// left unjudged. Findings do not stop the function, so one atom can collect several errors in one
// pass.
void network_on_chip(CUT_ATOM_LEGALITY_IMPL& impl, const CUT_M20K_STATE& s) {
  static const platform::CFG_CACHED_BOOL skip_clock("cut_skip_unocclk_legality_check", false);
  CDB_ATOM_NODE* atom = s.atom;
  auto error = [&](MSG_POST* msg) { cut_m20k_post_error(impl, atom, msg); };
  auto invalid = [&](const char* value, const char* parameter, const std::string& required) {
    error(make_ECUT_CUT_RAM_INVALID_PARAM_VALUE(s.name, "enable_unoc", value, parameter, required));
  };
  const CDB_ENABLE_UNOC_ENUM enable = CUT_RAM_UTIL::get_enable_unoc(atom);
  if (enable == CDB_ENABLE_UNOC_TRUE) {
    int part = DEV_PART_INVALID;
    // The result is kept because the speed-grade rule further down must not run on an unknown
    // part, while the rules in between do not depend on it.
    const bool part_known = cut_m20k_current_part(&part);
    if (!part_known) {
      // Without a part the uNOC use cannot be judged for the device: a finding, not a crash.
      error(make_ECUT_CUT_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE(s.name, "enable_unoc", "TRUE"));
    }
    const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(k_m20k_unocclk, 0);
    const CDB_ATOM_NODE* initiator = CUT_RAM_UTIL::get_noc_initiator_atom(atom);
    // The switch drops both the clock test and the initiator test. With the switch off, a missing
    // initiator is reported only once unocclk is connected and not constant, so a bad clock yields
    // one error instead of two.
    if (!skip_clock.get()) {
      if (!cut_m20k_connected(clock) || cut_m20k_tied(clock)) {
        error(make_ECUT_CUT_RAM_PORT_NOT_CONNECTED(s.name, "enable_unoc", "TRUE", "unocclk"));
      } else if (initiator == nullptr) {
        error(make_ECUT_CUT_RAM_ILLEGAL_ATOM_CONNECTION(s.name, "enable_unoc", "uNOC", "NOC initiator"));
      }
    }
    if (s.a.is_set(CDB_RAM_ECC)) invalid("TRUE", "enable_ecc", "FALSE");
    if (beats_text(atom) == "00") invalid("TRUE", "unoc_beats_value", "2'b01, 2'b10 or 2'b11");
    // Only a registered port B output is held to this rule. Its register and the port B inputs
    // must share a clock: inputs on clock0 with the output on clock1 is an error, and the message
    // names clock1 as the address clock required.
    if (s.b.is_set(k_m20k_output_registered) &&
        s.b.is_set(k_m20k_inputs_on_clk1) != s.b.is_set(k_m20k_output_on_clk1)) {
      const char* clock_text = s.b.is_set(k_m20k_output_on_clk1) ? "clock1" : "clock0";
      error(make_ECUT_CUT_RAM_INVALID_PARAM_VALUE(s.name, "port_b_data_out_clock", clock_text, "port_b_address_clock",
                                                  clock_text));
    }
    // Grade S2 accepts high_speed alone here. The atom is corrected with a warning instead of
    // being made illegal, and since the option is then high_speed, a second pass over the same
    // atom stays quiet.
    if (part_known && CUT_RAM_UTIL::get_optimization_option(atom) != CDB_OPTIMIZATION_OPTION_HIGH_SPEED &&
        CUT_RAM_UTIL::get_device_speed_grade() == DEV_SPEED_S2) {
      cut_m20k_post_warning(impl, atom,
                            make_WCUT_CUT_WARNING_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE_SPEED_GRADE(
                                s.name, "optimization_option", "low_power or auto", "2", "high_speed"));
      CUT_RAM_UTIL::set_optimization_option(atom, CDB_OPTIMIZATION_OPTION_HIGH_SPEED);
    }
  } else if (enable == CDB_ENABLE_UNOC_FALSE) {
    // Each parameter is tested on its own, so a block with a leftover group id of 3 and beats of
    // "00" gets two errors.
    if (CUT_RAM_UTIL::get_enable_unoc_place_contiguous(atom) != CDB_ENABLE_UNOC_PLACE_CONTIGUOUS_TRUE) {
      invalid("FALSE", "enable_unoc_place_contiguous", "TRUE");
    }
    if (CUT_RAM_UTIL::get_unoc_group_id_or_default(atom) != 0) invalid("FALSE", "unoc_group_id", "0");
    if (CUT_RAM_UTIL::get_unoc_mcg_subgroup_id_or_default(atom) != 0) invalid("FALSE", "unoc_mcg_subgroup_id", "0");
    if (beats_text(atom) != "11") invalid("FALSE", "unoc_beats_value", "2'b11");
    if (CUT_RAM_UTIL::get_unoc_index_within_group_or_default(atom) != 0) invalid("FALSE", "unoc_index_within_group", "0");
    if (CUT_RAM_UTIL::get_unoc_clock_switchover_mode(atom) != CDB_UNOC_CLOCK_SWITCHOVER_MODE_STATIC_USER_WR_RD) {
      invalid("FALSE", "unoc_clock_switchover_mode", "static_user_wr_rd");
    }
  }
}

void clean_clock_sources(const CUT_M20K_STATE& s) {
  struct CLOCK {
    DB_INPUT_PORT_TYPE port;
    const char* text;
  };
  const std::string path = hierarchy_path(s.atom);
  for (const CLOCK& c : {CLOCK{k_m20k_clk0, "clock0"}, CLOCK{k_m20k_clk1, "clock1"}}) {
    const CDB_ATOM_ITERM* clock = s.atom->get_input_term_by_type(c.port, 0);
    // An unconnected or constant clock has no source to judge; M20K_CORE::clocks() has already
    // dealt with such clocks before these rules run.
    if (!cut_m20k_connected(clock) || cut_m20k_tied(clock)) continue;
    if (CUT_RAM_UTIL::m20k_clock_source_is_clean(clock)) {
      cut_m20k_post_direct(s.atom, make_WCUT_WARNING_RAM_CLOCK_SOURCE_IS_NOT_CLEAN(path, c.text));
    }
  }
}

// Acts only on grades S5 and S6 of a device for which is_rk_device() holds. An explicit low_power
// is answered with a warning, auto with an information message, and both end as high_speed; on
// grade S6, auto is reported with bin "6" and then rewritten.
void low_power_speed_bins(CUT_ATOM_LEGALITY_IMPL& impl, const CUT_M20K_STATE& s) {
  int part = DEV_PART_INVALID;
  // Without a part there is no speed bin to restrict.
  if (!cut_m20k_current_part(&part) || !CUT_RAM_UTIL::is_rk_device()) return;
  const DEV_SPEED_ENUM grade = CUT_RAM_UTIL::get_device_speed_grade();
  if (grade != DEV_SPEED_S5 && grade != DEV_SPEED_S6) return;
  const char* bin = grade == DEV_SPEED_S5 ? "5" : "6";
  CDB_ATOM_NODE* atom = s.atom;
  const CDB_OPTIMIZATION_OPTION_ENUM option = CUT_RAM_UTIL::get_optimization_option(atom);
  if (option == CDB_OPTIMIZATION_OPTION_LOW_POWER) {
    cut_m20k_post_warning(impl, atom,
                          make_WCUT_CUT_WARNING_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE_SPEED_GRADE(
                              s.name, "optimization_option", "low_power", bin, "high_speed"));
  } else if (option == CDB_OPTIMIZATION_OPTION_AUTO) {
    cut_m20k_post_direct(atom, make_ICUT_CUT_INFO_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE_SPEED_GRADE(
                                   s.name, "optimization_option", "auto", bin, "high_speed"));
  } else {
    // Other option values leave here, so the rewrite below is reached only after a message has
    // told the user about it.
    return;
  }
  CUT_RAM_UTIL::set_optimization_option(atom, CDB_OPTIMIZATION_OPTION_HIGH_SPEED);
}

}  // namespace

// Identifies the program by the file name behind the Linux link /proc/self/exe. If the link cannot
// be read the answer is false, which keeps the synthesis-only rule off instead of raising an
// exception.
bool cut_running_program_is_synthesis() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return false;
  // stem() drops the directory and the extension, so a link to /bin/korvan_syn is compared as
  // "korvan_syn".
  return gen_stricmp(exe.stem().string().c_str(), "korvan_syn") == 0;
}

void cut_m20k_halvrin_rules(CUT_ATOM_LEGALITY_IMPL& impl, const CUT_M20K_STATE& s) {
  // By default the uNOC and speed-bin rules run and the clock-source rule does not.
  static const platform::CFG_CACHED_BOOL skip_unoc("cut_skip_unoc_legality_checks", false);
  static const platform::CFG_CACHED_BOOL clean_clock("check_m20k_clock_source_is_clean", false);
  static const platform::CFG_CACHED_BOOL low_power_bins("disable_lp_for_rk7_bin_5_and_6", true);
  if (!skip_unoc.get()) network_on_chip(impl, s);
  // The switch is tested first, so the link is not read while the rule is off.
  if (clean_clock.get() && cut_running_program_is_synthesis()) clean_clock_sources(s);
  if (low_power_bins.get()) low_power_speed_bins(impl, s);
}
