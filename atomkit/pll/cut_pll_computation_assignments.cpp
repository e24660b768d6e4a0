// The user's PLL compensation assignments: the "PLL Compensation" option read onto output pins or
// inputs, exactly one compensated pin (or the inputs of a source-synchronous PLL), the messages that
// say what happened, the compensated path recorded in the caller's logic database, and then the
// PLL's counter assignments.
#include <memory>

#include "atomkit/pll/cut_pll_computation_impl.h"
#include "atomkit/pll/cut_pll_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_atom_io.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_option.h"

namespace {

// Port type that stands in for the clock output when the PLL is in external feedback mode but
// cannot name its feedback source.
constexpr auto k_feedback_out = static_cast<DB_OUTPUT_PORT_TYPE>(490);

// The legality test has to come first: a bit that the atom does not support reads as false and
// never reaches test_bit.
bool bit_set(const CDB_ATOM_NODE* atom, CDB_ATOM_BITS_ENUM bit) { return atom->bit_is_legal(bit) && atom->test_bit(bit); }

// Falls back to the atom's own hierarchical path when there is no instance name, so messages and
// the recorded entry still have text to show.
std::string short_path(const HDB_INSTANCE_NAME* name, const CDB_ATOM_NODE* atom) {
  return name != nullptr ? name->get_short_hpath() : atom->get_string_hpath();
}
// A pin's or input's short path: the name of its naming output terminal.
std::string pin_path(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_OTERM* out = atom->get_preferred_oterm();
  return short_path(out != nullptr ? platform::cut_get_oterm_iname(out) : platform::cut_get_atom_iname(atom), atom);
}
std::string pll_path(const CDB_ATOM_NODE* atom) { return short_path(platform::cut_get_atom_iname(atom), atom); }

// The lookup result counts only if the map is really for the requested port and has a name.
// Otherwise the result is an empty string, and the port text built from it may be no more than an
// index such as "[2]".
const char* port_name(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  const CVE_DODIWYG_PORT_MAP* map = WYS_INFO::get_output_port_map_value(atom->get_wysiwyg_type(), port, 1);
  return map != nullptr && map->port_type == port && map->name != nullptr ? map->name : "";
}

// A null name or an option that is not set counts as off, so callers may pass names they have not
// checked.
bool option_on(const HDB_INSTANCE_NAME* name) {
  if (name == nullptr) return false;
  const HDB_BOOL_OPTION* option = HDB_BOOL_OPTION::get_single_option(name, ACF_VAR_PLL_COMPENSATION, true);
  return option != nullptr && option->get_value();
}

// Sets the pin's compensated flag when its "PLL Compensation" option is on (on its naming output's
// name first, then on its own name).
void apply_pll_compensate_assignment(CUT_ATOM_IO* io, CDB_ATOM_NODE* pin) {
  const CDB_ATOM_OTERM* out = pin->get_preferred_oterm();
  // The order of the array is the priority of the names. Without a naming output the first entry
  // is null, which option_on turns down, so the pin's own name is tried next.
  const HDB_INSTANCE_NAME* names[] = {out != nullptr ? platform::cut_get_oterm_iname(out) : nullptr,
                                      platform::cut_get_atom_iname(pin)};
  for (const HDB_INSTANCE_NAME* name : names) {
    if (!option_on(name)) continue;
    // The flag is only ever switched on here. An option that is off or absent leaves a flag the
    // pin already holds as it was, so the caller must read the flag back rather than rely on the
    // option.
    io->set_pll_compensated(pin, true);
    cut_debug_line("Output pin %s compensated by pll logic option is set to on", name->get_short_hpath());
    return;
  }
}

}  // namespace

// Picks one of two searches by mode: external feedback or zero delay buffer looks at output pins,
// and source synchronous, tried only when neither of those is set, looks at inputs. Both may
// change compensated flags, and at most one path entry is recorded per call. The counter
// assignments are processed in any mode, even after a clock range error.
void CUT_PLL_COMPUTATION_UTIL::process_user_asg(CDB_ATOM_NODE* pll_atom, LOGDB_DATABASE_INTERFACE* database) {
  CUT_PLL_CHECK(pll_atom != nullptr && pll_atom->is_pll(), "This atom is not a pll !");
  CUT_PLL_COMPUTATION_UTIL_IMPL& impl = *m_impl;
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, impl.m_user_family, false));
  CUT_PLL_CHECK(io != nullptr, "cut_io_util != 0");
  // Off by default, in which case several inputs of a source-synchronous PLL may stay compensated
  // together.
  const bool single_input = static_cast<bool>(cfg_is_on("pll_dont_allow_multiple_inputs_compensation_for_source_sync_mode", false));
  const std::string pll = pll_path(pll_atom);
  std::string path_text;
  bool record = false;
  const bool external_feedback = bit_set(pll_atom, pll_ids::k_external_feedback);
  if (external_feedback || bit_set(pll_atom, pll_ids::k_zero_delay_buffer)) {
    const bool separate = CUT_PLL_UTIL::is_separate_extclk_supported(pll_atom);
    const int count = separate ? CUT_PLL_UTIL::get_num_of_extclk(pll_atom) : CUT_PLL_UTIL::get_num_of_clk(pll_atom);
    std::string port = port_name(pll_atom, separate ? DB_EXTCLK : DB_CLOCK_OUT);
    // Compensated clock numbers for separate external clocks start at 13, so 13 becomes index 0
    // and 15 becomes index 2. The feedback source is used without this shift.
    const int offset = separate ? 13 : 0;
    CUT_PLL_OUTPUT_CLOCK clock;
    clock.m_port_type = CUT_PLL_UTIL::get_extclk_port_type(pll_atom);
    // A value of -1 that is still valid means the port has no index: the search then uses index 0,
    // and the port text leaves out the brackets.
    int index = -1;
    bool valid = true;
    if (external_feedback) {
      if (CUT_PLL_UTIL::is_feedback_source_specification_supported(pll_atom)) {
        index = CUT_PLL_UTIL::get_feedback_source(pll_atom);
        if (index < 0 || index >= count) {
          impl.m_msgr.add(make_ECUT_PLL_CLOCK_OUT_OF_RANGE(pll_atom->get_string_hpath(), "feedback source", index, count), pll_atom);
          valid = false;
        }
      } else {
        clock.m_port_type = k_feedback_out;
        port = port_name(pll_atom, k_feedback_out);
      }
    } else {
      // With separate external clocks a number below 13 turns negative here and is rejected by the
      // range test.
      index = CUT_PLL_UTIL::get_compensate_clock(pll_atom) - offset;
      if (index < 0 || index >= count) {
        // The message gives the clock number as stored on the PLL, before the offset is taken off,
        // while the limit is the plain count of clocks.
        impl.m_msgr.add(make_ECUT_PLL_CLOCK_OUT_OF_RANGE(pll_atom->get_string_hpath(), "compensated clock",
                                                         CUT_PLL_UTIL::get_compensate_clock(pll_atom), count),
                        pll_atom);
        valid = false;
      }
    }
    if (valid) {
      clock.m_index = static_cast<unsigned short>(index < 0 ? 0 : index);
      bool feeds_core = false;
      std::vector<CDB_ATOM_NODE*> dedicated;
      std::vector<CDB_ATOM_NODE*> pins;
      // Only the pins matter below; the core flag and the dedicated destinations are collected but
      // not used.
      impl.collect_clock_destinations(pll_atom, clock, &feeds_core, &dedicated, &pins);
      std::vector<CDB_ATOM_NODE*> compensated;
      for (CDB_ATOM_NODE* pin : pins) {
        apply_pll_compensate_assignment(io.get(), pin);
        // A pad read from a file may hold no flag: it is not compensated.
        if (CUT_ATOM_IO::get_missing_attribute(pin, {CUT_ATOM_IO::ATTRIBUTE::PLL_COMPENSATED}).empty() &&
            io->is_pll_compensated(pin))
          compensated.push_back(pin);
      }
      const std::string port_text = index < 0 ? port : port + "[" + std::to_string(index) + "]";
      // The first flagged pin in collection order wins. The others have their flags cleared, so
      // one compensated pin remains, and each gets a sub-message under the one warning.
      if (compensated.size() > 1) {
        MSG_POST* lead = make_WCUT_CUT_VRN_PLL_TOO_MANY_PLL_COMPENSATE(port_text, pll);
        path_text = pin_path(compensated.front());
        for (size_t i = 1; i < compensated.size(); ++i) {
          io->set_pll_compensated(compensated[i], false);
          MSG_POST* sub = make_WCUT_CUT_VRN_PLL_IGNORE_PLL_COMPENSATE(pin_path(compensated[i]));
          CUT_MSGR::add_locations(sub, compensated[i]);
          lead->add_msg(sub);
        }
        impl.m_msgr.add(lead, pll_atom);
        record = true;
      } else if (compensated.empty() && !pins.empty()) {
        // No pin was flagged, so the first one collected is chosen for the user and reported as
        // information.
        io->set_pll_compensated(pins.front(), true);
        path_text = pin_path(pins.front());
        impl.m_msgr.add(make_ICUT_CUT_VRN_PLL_SET_PLL_COMPENSATE(path_text, port_text, pll), pins.front(), pll_atom);
        record = true;
      } else if (compensated.empty()) {
        // The clock reaches no pin at all, so there is nothing to compensate and no path is
        // recorded.
        impl.m_msgr.add(make_ECUT_PLL_EXTERNAL_FEEDBACK_CLOCK_OUTPUT_NOT_CONNECTED_TO_A_PIN_ERROR(pll_atom->get_string_hpath()),
                        pll_atom);
      }
    }
  } else if (bit_set(pll_atom, pll_ids::k_source_synchronous)) {
    std::list<CDB_ATOM_NODE*> candidates;
    const int compensated_clock = CUT_PLL_UTIL::get_compensate_clock(pll_atom);
    // The range is tested before narrowing, since 65536 would otherwise wrap to clock 0 and -1 to
    // 65535. Without a terminal the candidate list stays empty, and this branch posts and records
    // nothing.
    const CDB_ATOM_OTERM* out =
        compensated_clock >= 0 && compensated_clock <= 0xFFFF
            ? pll_atom->get_output_term_by_type(DB_CLOCK_OUT, static_cast<unsigned short>(compensated_clock))
            : nullptr;
    if (out != nullptr) CUT_PLL_UTIL::get_pll_clock_out_compensated_input_candidates(out, &candidates);
    std::vector<CDB_ATOM_NODE*> compensated;
    for (CDB_ATOM_NODE* input : candidates) {
      apply_pll_compensate_assignment(io.get(), input);
      // The missing-attribute test guards the flag read, as for output pins: an input without the
      // attribute is passed over.
      if (CUT_ATOM_IO::get_missing_attribute(input, {CUT_ATOM_IO::ATTRIBUTE::PLL_COMPENSATED}).empty() &&
          io->is_pll_compensated(input))
        compensated.push_back(input);
    }
    // Builds the message with both locations but does not post it, so it can go out alone or be
    // nested under a lead message.
    auto input_set = [&](CDB_ATOM_NODE* input) {
      MSG_POST* msg = make_ICUT_CUT_PLL_SOURCE_SYNC_INPUT_COMPENSATE_SET(pll, pin_path(input));
      CUT_MSGR::add_locations(msg, input);
      CUT_MSGR::add_locations(msg, pll_atom);
      return msg;
    };
    // Gives the recorded text for several inputs, for example "a; b", with no separator at either
    // end.
    auto join = [](const std::vector<CDB_ATOM_NODE*>& inputs) {
      std::string text;
      for (const CDB_ATOM_NODE* input : inputs) text += (text.empty() ? "" : "; ") + pin_path(input);
      return text;
    };
    if (compensated.size() == 1) {
      impl.m_msgr.add(input_set(compensated.front()));
      path_text = pin_path(compensated.front());
      record = true;
    } else if (compensated.size() > 1 && single_input) {
      // The switch allows one input only, so the first flagged candidate is kept and the rest are
      // cleared with a warning.
      MSG_POST* lead = make_WCUT_CUT_PLL_SOURCE_SYNC_TOO_MANY_INPUT_COMPENSATE_SET(pll);
      lead->add_msg(input_set(compensated.front()));
      path_text = pin_path(compensated.front());
      for (size_t i = 1; i < compensated.size(); ++i) {
        io->set_pll_compensated(compensated[i], false);
        MSG_POST* sub = make_WCUT_CUT_PLL_SOURCE_SYNC_IGNORE_PLL_COMPENSATE(pin_path(compensated[i]));
        CUT_MSGR::add_locations(sub, compensated[i]);
        lead->add_msg(sub);
      }
      impl.m_msgr.add(lead, pll_atom);
      record = true;
    } else if (compensated.size() > 1) {
      MSG_POST* lead = make_ICUT_CUT_PLL_SOURCE_SYNC_MULTIPLE_INPUT_COMPENSATE_SET(pll);
      for (CDB_ATOM_NODE* input : compensated) lead->add_msg(input_set(input));
      path_text = join(compensated);
      impl.m_msgr.add(lead, pll_atom);
      record = true;
    } else if (!candidates.empty() && single_input) {
      io->set_pll_compensated(candidates.front(), true);
      impl.m_msgr.add(input_set(candidates.front()));
      path_text = pin_path(candidates.front());
      record = true;
    } else if (!candidates.empty()) {
      // With no input flagged and no single-input limit, every candidate becomes compensated, and
      // the recorded path lists them all.
      MSG_POST* lead = make_ICUT_CUT_PLL_SOURCE_SYNC_NO_INPUT_COMPENSATE_SET(pll);
      std::vector<CDB_ATOM_NODE*> all(candidates.begin(), candidates.end());
      for (CDB_ATOM_NODE* input : all) {
        io->set_pll_compensated(input, true);
        lead->add_msg(input_set(input));
      }
      path_text = join(all);
      impl.m_msgr.add(lead, pll_atom);
      record = true;
    }
  }
  if (record) {
    // The database is required only when there is a path to record, so a null one is accepted for
    // a PLL that yields none.
    CUT_PLL_CHECK(database != nullptr, "logdb_interface != 0");
    if (database->is_taking_entries()) database->add_entry(LOGDB_ENTRY_PLL_COMPENSATED_PATH, {pll, path_text});
  }
  io.reset();
  // Counter messages go through their own immediate messenger, not the one that took the
  // compensation messages above.
  CUT_MSGR counters(CUT_MSGR::IMMEDIATE);
  CUT_PLL_UTIL::check_and_process_pll_counter_user_assignment(pll_atom, &counters, pll_atom);
}
