// The legal-value tables of the IOPLL and the CMU fractional PLL: solving a configuration, the
// answer of each keyed row, and the output-frequency and VCO queries of generic PLL atoms.
#include "platform/pll/pll_legal_value_tables.h"

#include <algorithm>
#include <array>

#include "platform/device/dev_enums.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"
#include "platform/pll/pll_device_settings.h"
#include "platform/pll/pllc_pll.h"

namespace {

// The innermost live log, or null when no log exists. It is a plain global without a lock, so logs
// and queries belong on one thread.
PLL_LEGAL_VALUE_LOG* g_log = nullptr;

// Only the innermost log records a call; the logs it hides get nothing until it is destroyed.
void log_call(const char* query, const CDB_ATOM_NODE* atom) {
  if (g_log != nullptr) g_log->record(query, atom);
}

// The per-counter output frequency attributes of the device PLLs (counter i of the IOPLL; the CMU
// fractional PLL uses the first four).
constexpr std::array<CGA_TIME_DATA_ENUM, 9> k_counter_frequency_ids = {
    CGA_TIME_IOPLL_T1_0, CGA_TIME_IOPLL_T1_1, CGA_TIME_IOPLL_T1_2, CGA_TIME_IOPLL_T1_3, CGA_TIME_IOPLL_T1_4,
    CGA_TIME_IOPLL_T1_5, CGA_TIME_IOPLL_T1_6, CGA_TIME_IOPLL_T1_7, CGA_TIME_IOPLL_T1_8};

// A frequency in MHz, exact; none for a value that is not a non-zero frequency or period.
std::optional<BIG_FRACTION> mhz_of(const BIG_TIME& value) {
  if (!value.is_valid() || value.is_zero()) return std::nullopt;
  // Brings frequencies and periods to one unit, so the ratios and comparisons made later need not
  // care how an attribute was stored.
  std::optional<BIG_TIME> mhz = value.try_to_unit(BIG_TIME::UNIT_MHZ);
  if (!mhz || mhz->get_value().sign() <= 0) return std::nullopt;
  return mhz->get_value();
}

// A time attribute that holds a non-zero frequency or period.
BIG_TIME frequency_of(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id) {
  const CGA_INTERFACE* cga = cga_current_interface();
  BIG_TIME value;
  // An invalid BIG_TIME is this file's mark for "no frequency": a null atom, an unreadable
  // attribute and a zero value all end up as that one case. Otherwise the value is returned as
  // stored, not converted to MHz.
  if (atom == nullptr || cga == nullptr || !cga->get_time_data(atom, id, &value) || !mhz_of(value)) return BIG_TIME();
  return value;
}

const PLLC_PLL_BASIC_INFO* basic_of(int family, int type) {
  const PLLC_PLL_MANAGER* manager = pll_device_tables();
  if (manager == nullptr) return nullptr;
  // The result is null when there are no tables or the family lacks the type, and
  // pll_legal_values_of_row then returns false.
  return manager->find_basic_info(dstr_get_user_string(static_cast<DEV_FAMILY_ENUM>(family)), type);
}

int current_family() {
  PLL_VELMORAV_DEVICE_SETTINGS settings;
  return KVT_DEVICE_UTILITY::get_device_settings(&settings) ? settings.m_family : -1;
}

// The first position of a value in a list, for the tables' setting bits; none when absent.
std::optional<uint32_t> bits_of(const std::vector<int>& values, const std::vector<int>& bits, int value) {
  // The two lists run in parallel: entry i of bits is the setting for entry i of values. Stopping
  // at the shorter one keeps a value without a matching bit from reading past the end.
  for (size_t i = 0; i < values.size() && i < bits.size(); ++i) {
    if (values[i] == value) return static_cast<uint32_t>(bits[i]);
  }
  return std::nullopt;
}

// A count's high and low halves: high = ceil(count / 2); a count of 1 is bypassed (1, 0).
std::pair<int, int> halves(int count) {
  // The high half takes the odd cycle: a count of 7 gives (4, 3) and a count of 6 gives (3, 3).
  // The result always adds up to the count for counts of 1 or more.
  if (count <= 1) return {1, 0};
  const int high = (count + 1) / 2;
  return {high, count - high};
}

}  // namespace

// The rows come from the .def file, expanded here into initializers in file order. The vector is
// built once and not changed afterwards, so pointers to its rows may be kept.
const std::vector<PLL_LEGAL_KEY_ROW>& pll_legal_key_rows() {
  static const std::vector<PLL_LEGAL_KEY_ROW> s_rows = {
#define PLL_LEGAL_KEY(group, key, kind, parameter, rule, argument) \
  {PLL_LEGAL_GROUP::group, #key, PLL_LEGAL_KIND::kind, static_cast<int>(parameter), PLL_LEGAL_RULE::rule, argument},
#include "platform/pll/pll_legal_value_keys.def"
#undef PLL_LEGAL_KEY
  };
  return s_rows;
}

// A linear search by group and key together, since the same key may occur in more than one group;
// the first match wins, and null means the group has no such key.
const PLL_LEGAL_KEY_ROW* pll_find_legal_key(PLL_LEGAL_GROUP group, const std::string& key) {
  for (const PLL_LEGAL_KEY_ROW& row : pll_legal_key_rows()) {
    if (row.group == group && key == row.key) return &row;
  }
  return nullptr;
}

// Logs form a stack through m_previous: a new log takes over recording, and its destructor gives
// it back. They must therefore be destroyed in the reverse order of their creation, or g_log could
// point to a dead log.
PLL_LEGAL_VALUE_LOG::PLL_LEGAL_VALUE_LOG() : m_previous(g_log) { g_log = this; }
PLL_LEGAL_VALUE_LOG::~PLL_LEGAL_VALUE_LOG() { g_log = m_previous; }
void PLL_LEGAL_VALUE_LOG::record(std::string query, const CDB_ATOM_NODE* atom) {
  // A query without an atom is recorded with id 0.
  m_calls.push_back({std::move(query), atom != nullptr ? atom->get_id() : 0u});
}

bool pll_request_of_atom(const CDB_ATOM_NODE* atom, PLL_GENERIC_REQUEST* request) {
  const CGA_INTERFACE* cga = cga_current_interface();
  if (atom == nullptr || request == nullptr || cga == nullptr) return false;
  // The number of frequency attributes to read for the atom's type; it never exceeds the nine
  // entries of k_counter_frequency_ids.
  size_t counters = 0;
  PLL_GENERIC_REQUEST out;
  switch (atom->get_basic_type()) {
    case CDB_ATOM_IOPLL_ENUM:
      out.pll_type = 0;
      counters = 9;
      break;
    case CDB_ATOM_CMU_FPLL_ENUM:
      out.pll_type = 1;
      counters = 4;
      break;
    default:
      return false;
  }
  out.reference = frequency_of(atom, CGA_TIME_REFCLK_FREQUENCY);
  // Unused counters are pushed as invalid times rather than skipped, because the position in
  // outputs is the counter number that the solver step relies on.
  for (size_t i = 0; i < counters; ++i) out.outputs.push_back(frequency_of(atom, k_counter_frequency_ids[i]));
  // When the atom has no compensation mode, the request keeps its default; that alone does not
  // make the call fail.
  int mode = -1;
  if (cga->get_enum_data(atom, CGA_ENUM_COMPENSATION_MODE, &mode)) out.compensation_mode = mode;
  *request = std::move(out);
  return true;
}

// Turns the request into the solver's terms, an input period and one ratio per used output, runs
// pllc_solve, and maps the resulting taps back to counter numbers. Each failure sets *why when it
// is given and leaves *solution untouched, since the result is built in a local and moved out
// last.
bool pll_solve_generic_configuration(int family, const std::string& speed_grade, const PLL_GENERIC_REQUEST& request,
                                     PLL_GENERIC_SOLUTION* solution, std::string* why) {
  auto fail = [&](std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
  };
  const PLLC_PLL_MANAGER* manager = pll_device_tables();
  if (manager == nullptr) return fail("the device data has no PLL tables");
  PLLC_PLL_QUERY query;
  query.m_type = request.pll_type;
  query.m_family = dstr_get_user_string(static_cast<DEV_FAMILY_ENUM>(family));
  // Without a speed grade the query keeps its default for that field.
  if (!speed_grade.empty()) query.m_speed_grade = speed_grade;
  PLLC_PLL_INFO info;
  if (!manager->init_pll_info(&info, query, false)) {
    return fail("the PLL tables have no PLL type " + std::to_string(request.pll_type) + " for " + query.m_family);
  }
  const std::optional<BIG_FRACTION> reference = mhz_of(request.reference);
  if (!reference) return fail("the reference clock has no frequency");
  const int counters = info.get_number_of_output_counters();
  PLLC_PLL_REQUEST solve;
  // Entry t is the counter number behind solver tap t. With frequencies on counters 0 and 2 only,
  // it holds {0, 2}, so tap 1 belongs to counter 2.
  std::vector<int> counter_of_tap;
  // Fraction arithmetic throws big_time_error when a result does not fit; the handler turns that
  // into an ordinary failure with a reason.
  try {
    // MHz to picoseconds: a 100 MHz reference has a period of 1000000 / 100 = 10000 ps.
    const BIG_FRACTION period = BIG_FRACTION(1000000) / *reference;
    // Only the input period is rounded to whole picoseconds. The outputs go in as exact ratios to
    // the reference, so this rounding does not shift the requested frequencies.
    solve.m_input_period_ps = period.round();
    for (size_t i = 0; i < request.outputs.size(); ++i) {
      const std::optional<BIG_FRACTION> output = mhz_of(request.outputs[i]);
      // Skipped before the range check below, so an unused slot beyond the PLL's counters does no
      // harm; only a slot with a frequency is refused there.
      if (!output) continue;
      if (static_cast<int>(i) >= counters) {
        return fail("output counter " + std::to_string(i) + " is beyond the " + std::to_string(counters) +
                    " counters of the PLL");
      }
      // An output of 150 MHz from a 100 MHz reference becomes 3 / 2 and is passed on as numerator
      // and denominator.
      const BIG_FRACTION ratio = *output / *reference;
      solve.m_outputs.push_back({ratio.numerator(), ratio.denominator(), 0});
      counter_of_tap.push_back(static_cast<int>(i));
    }
  } catch (const platform::big_time_error&) {
    return fail("a frequency is out of range");
  }
  // Without this check the solver would be set up with zero taps.
  if (solve.m_outputs.empty()) return fail("no output clock has a frequency");
  PLLC_PLL pll(static_cast<int>(solve.m_outputs.size()), counters);
  // Every result other than OK returns here with its own text, so the code below can rely on pll
  // holding a full set of counter settings.
  switch (pllc_solve(info, solve, &pll)) {
    case PLLC_SOLVE_RESULT::OK:
      break;
    case PLLC_SOLVE_RESULT::INPUT_OUT_OF_RANGE:
      return fail("the reference clock frequency " + request.reference.to_raw_string() + " is out of range");
    case PLLC_SOLVE_RESULT::OUTPUT_OUT_OF_RANGE:
      return fail("an output clock frequency is out of range");
    case PLLC_SOLVE_RESULT::BAD_REQUEST:
      return fail("the output clock frequencies cannot be requested");
    case PLLC_SOLVE_RESULT::NO_SOLUTION:
      return fail("no counter settings give every output clock frequency exactly");
  }
  PLL_GENERIC_SOLUTION out;
  out.pll_type = request.pll_type;
  out.m = pll.m_m;
  out.n = pll.m_n;
  out.post_scale = pll.m_vco_post_scale;
  out.m_initial = pll.m_m_initial;
  out.m_ph = pll.m_m_ph;
  out.compensation_mode = request.compensation_mode;
  // The VCO runs at reference * m * post_scale / n: 100 MHz with m = 6, post_scale = 2 and n = 1
  // gives 1200 MHz. The cast makes the product of m and post_scale a 64-bit one. The reference
  // used is the exact one, not the rounded period.
  try {
    out.vco_mhz =
        BIG_TIME(*reference * BIG_FRACTION(static_cast<std::int64_t>(out.m) * out.post_scale, out.n),
                 BIG_TIME::UNIT_MHZ);
  } catch (const platform::big_time_error&) {
    return fail("the VCO frequency of the reference clock frequency " + request.reference.to_raw_string() +
                " is out of range");
  }
  // Sized for every counter of the PLL, not just the used ones. Entries that no tap fills keep
  // their defaults, and the rules test `used` before they read the other fields.
  out.counters.resize(static_cast<size_t>(counters));
  for (size_t t = 0; t < counter_of_tap.size(); ++t) {
    const PLLC_PLL_TAP& tap = pll.m_taps[t];
    PLL_GENERIC_SOLUTION::COUNTER& c = out.counters[static_cast<size_t>(counter_of_tap[t])];
    c.used = true;
    c.count = static_cast<int>(tap.m_count);  // a solved count lies within the table's output counter range
    c.high = tap.m_high;
    c.low = tap.m_low;
    c.bypass = tap.m_bypass;
    c.even_duty = tap.m_even_duty;
    c.initial = tap.m_initial;
    c.ph = tap.m_ph;
    // A negative source means the counter is not fed by another counter.
    c.cascaded = tap.m_cascade_source >= 0;
  }
  *solution = std::move(out);
  return true;
}

// Supplies the current device's family and speed grade to pll_solve_generic_configuration; with no
// current device it fails before any table is consulted.
bool pll_solve_for_current_device(const PLL_GENERIC_REQUEST& request, PLL_GENERIC_SOLUTION* solution,
                                  std::string* why) {
  PLL_VELMORAV_DEVICE_SETTINGS settings;
  if (!KVT_DEVICE_UTILITY::get_device_settings(&settings)) {
    if (why != nullptr) *why = "there is no current device";
    return false;
  }
  return pll_solve_generic_configuration(settings.m_family, settings.m_speed_text, request, solution, why);
}

// Computes the row's answer as plain integers, then appends them to the list that fits the row's
// kind. False means the family lacks the PLL type, or the rule needs a solution and none was
// given. True with nothing appended is possible, for instance when a counter number is out of
// range. The lists are not cleared here, so callers pass empty ones.
bool pll_legal_values_of_row(const PLL_LEGAL_KEY_ROW& row, const PLL_GENERIC_SOLUTION* solution, int family,
                             std::vector<uint32_t>* uints, std::vector<bool>* bools, std::vector<BIG_TIME>* times) {
  // The CMU and CMU_SEL groups both read the tables of type 1.
  const int type = row.group == PLL_LEGAL_GROUP::IOPLL ? 0 : 1;
  const PLLC_PLL_BASIC_INFO* basic = basic_of(family, type);
  if (basic == nullptr) return false;
  std::vector<int64_t> values;  // integer answers; booleans as 0 and 1
  const PLL_GENERIC_SOLUTION::COUNTER* counter = nullptr;
  // For the C_ rules the row's argument is the counter number. Without a solution, or with a
  // number outside its counters, the pointer stays null and those rules add no value.
  if (solution != nullptr && row.argument >= 0 && static_cast<size_t>(row.argument) < solution->counters.size()) {
    counter = &solution->counters[static_cast<size_t>(row.argument)];
  }
  // Rules that need the solved counters.
  switch (row.rule) {
    // The rules listed here read *solution further down without a test of their own, so a new rule
    // that does so has to join this list. Rules left out answer from the tables or constants, or
    // handle a null solution themselves, as M_IN_SRC and the FB_MUX rules do.
    case PLL_LEGAL_RULE::M_COUNT: case PLL_LEGAL_RULE::M_HIGH: case PLL_LEGAL_RULE::M_LOW:
    case PLL_LEGAL_RULE::M_BYPASS: case PLL_LEGAL_RULE::M_ODD_DUTY: case PLL_LEGAL_RULE::M_PRST:
    case PLL_LEGAL_RULE::M_PH: case PLL_LEGAL_RULE::N_COUNT: case PLL_LEGAL_RULE::N_HIGH:
    case PLL_LEGAL_RULE::N_LOW: case PLL_LEGAL_RULE::N_BYPASS: case PLL_LEGAL_RULE::N_ODD_DUTY:
    case PLL_LEGAL_RULE::C_COUNT: case PLL_LEGAL_RULE::C_HIGH: case PLL_LEGAL_RULE::C_LOW:
    case PLL_LEGAL_RULE::C_BYPASS: case PLL_LEGAL_RULE::C_ODD_DUTY: case PLL_LEGAL_RULE::C_PRST:
    case PLL_LEGAL_RULE::C_PH: case PLL_LEGAL_RULE::C_IN_SRC: case PLL_LEGAL_RULE::C_OUT_EN:
    case PLL_LEGAL_RULE::VCO_PH_EN:
      if (solution == nullptr) return false;
      break;
    default:
      break;
  }
  // Computed ahead of the switch for all rules; the stand-by count of 1 only keeps a null solution
  // from being read, as the M and N rules have already returned in that case.
  const auto [m_high, m_low] = halves(solution != nullptr ? solution->m : 1);
  const auto [n_high, n_low] = halves(solution != nullptr ? solution->n : 1);
  switch (row.rule) {
    case PLL_LEGAL_RULE::OFF: values = {0}; break;
    case PLL_LEGAL_RULE::ON: values = {1}; break;
    case PLL_LEGAL_RULE::ZERO: values = {0}; break;
    case PLL_LEGAL_RULE::CLKIN_0_SRC: values = {CDB_CMU_FPLL_PLL_CLKIN_0_SRC_PLL_CLKIN_0_SRC_LVPECL}; break;
    case PLL_LEGAL_RULE::SWITCH_DELAY: values = {basic->get_switch_over_counter_min()}; break;
    case PLL_LEGAL_RULE::LOCK_HIGH: values = {basic->get_lock_high()}; break;
    case PLL_LEGAL_RULE::LOCK_LOW: values = {basic->get_lock_low()}; break;
    case PLL_LEGAL_RULE::CP_CURRENT:
      // The tables give the default current as a value, while the atom needs its setting bits. If
      // the default is not among the listed values, the answer stays empty.
      if (auto bits = bits_of(basic->get_charge_pump_current_values(), basic->get_charge_pump_current_bit_values(),
                              basic->get_charge_pump_current_default())) {
        values = {*bits};
      }
      break;
    case PLL_LEGAL_RULE::LF_RESISTANCE:
      // Works like the charge pump current: the default resistance is looked up and its bits are
      // the answer.
      if (auto bits = bits_of(basic->get_loop_filter_resistor_values(), basic->get_loop_filter_resistor_bit_values(),
                              basic->get_loop_filter_resistor_default())) {
        values = {*bits};
      }
      break;
    case PLL_LEGAL_RULE::DELAY: {
      const int step = basic->get_time_delay_resolution();
      const int max = basic->get_time_delay_max();
      // Zero delay is legal even when the tables give no step, and it comes first, which makes it
      // the value the converter writes.
      values.push_back(0);
      // A step of 0 would never reach the maximum, so the loop runs only for a positive one. A
      // step of 250 and a maximum of 1000 give 0, 250, 500, 750 and 1000.
      if (step > 0) {
        for (int d = step; d <= max; d += step) values.push_back(d);
      }
      break;
    }
    case PLL_LEGAL_RULE::M_COUNT: values = {solution->m}; break;
    case PLL_LEGAL_RULE::M_HIGH: values = {m_high}; break;
    case PLL_LEGAL_RULE::M_LOW: values = {m_low}; break;
    case PLL_LEGAL_RULE::M_BYPASS: values = {solution->m == 1}; break;
    // The test for more than 1 matters because 1 is odd too but means bypass. A count of 7 splits
    // into 4 high and 3 low and needs the duty correction; 8 does not.
    case PLL_LEGAL_RULE::M_ODD_DUTY: values = {solution->m > 1 && solution->m % 2 == 1}; break;
    case PLL_LEGAL_RULE::M_PRST: values = {solution->m_initial}; break;
    case PLL_LEGAL_RULE::M_PH: values = {solution->m_ph}; break;
    case PLL_LEGAL_RULE::M_IN_SRC:
      // The M counter counts the external feedback in the external-feedback mode (compensation
      // mode 5), else the VCO phase multiplexer.
      values = {solution != nullptr && solution->compensation_mode == 5 ? CDB_PLL_M_CNT_IN_SRC_EXTERNAL
                                                                       : CDB_PLL_M_CNT_IN_SRC_PH_MUX};
      break;
    case PLL_LEGAL_RULE::FB_MUX_1:
    case PLL_LEGAL_RULE::FB_MUX_2: {
      // The -1 stands for no solution, which is answered like the internal modes.
      const int mode = solution != nullptr ? solution->compensation_mode : -1;
      // Direct (0) and normal (1) modes close the loop inside the PLL; external feedback (5) outside;
      // the others through the global clock network.
      values = {mode == 0 || mode == 1 || mode == -1 ? CDB_PLL_FBCLK_MUX_INTERNAL
                : mode == 5                           ? CDB_PLL_FBCLK_MUX_EXTERNAL
                                                      : CDB_PLL_FBCLK_MUX_GLOBAL};
      break;
    }
    case PLL_LEGAL_RULE::N_COUNT: values = {solution->n}; break;
    case PLL_LEGAL_RULE::N_HIGH: values = {n_high}; break;
    case PLL_LEGAL_RULE::N_LOW: values = {n_low}; break;
    case PLL_LEGAL_RULE::N_BYPASS: values = {solution->n == 1}; break;
    // The same rule as for M: a bypassed counter of 1 is not reported as odd.
    case PLL_LEGAL_RULE::N_ODD_DUTY: values = {solution->n > 1 && solution->n % 2 == 1}; break;
    case PLL_LEGAL_RULE::L_COUNTER:
      // Takes the first divider the tables list; with an empty list the answer stays empty, while
      // L_BYPASS then answers true and L_ENABLE false.
      if (!basic->get_dpa_dividers().empty()) values = {basic->get_dpa_dividers().front()};
      break;
    case PLL_LEGAL_RULE::L_BYPASS: values = {basic->get_dpa_dividers().empty()}; break;
    case PLL_LEGAL_RULE::L_ENABLE: values = {!basic->get_dpa_dividers().empty()}; break;
    case PLL_LEGAL_RULE::C_COUNT:
      // An unused counter is answered as bypassed: count 1, high 1, low 0, the same split that
      // halves gives for 1. The C_ rules have to agree on this, as together they describe one
      // counter.
      if (counter != nullptr) values = {counter->used ? counter->count : 1};
      break;
    case PLL_LEGAL_RULE::C_HIGH:
      if (counter != nullptr) values = {counter->used ? counter->high : 1};
      break;
    case PLL_LEGAL_RULE::C_LOW:
      if (counter != nullptr) values = {counter->used ? counter->low : 0};
      break;
    case PLL_LEGAL_RULE::C_BYPASS:
      if (counter != nullptr) values = {!counter->used || counter->bypass};
      break;
    case PLL_LEGAL_RULE::C_ODD_DUTY:
      // Bypass is tested as well as even_duty, so an unused or bypassed counter never reports an
      // odd duty.
      if (counter != nullptr) values = {counter->used && !counter->bypass && !counter->even_duty};
      break;
    case PLL_LEGAL_RULE::C_PRST:
      // An unused counter gets an initial count of 1 and, in the next rule, phase 0.
      if (counter != nullptr) values = {counter->used ? counter->initial : 1};
      break;
    case PLL_LEGAL_RULE::C_PH:
      if (counter != nullptr) values = {counter->used ? counter->ph : 0};
      break;
    case PLL_LEGAL_RULE::C_IN_SRC:
      if (counter != nullptr) {
        // An unused counter falls back to the VCO as its source.
        values = {counter->used && counter->cascaded ? CDB_PLL_COUNTER_IN_SRC_CASCADE : CDB_PLL_COUNTER_IN_SRC_VCO};
      }
      break;
    case PLL_LEGAL_RULE::C_OUT_EN:
      if (counter != nullptr) values = {counter->used};
      break;
    case PLL_LEGAL_RULE::VCO_PH_EN: {
      // Phase 0 always runs (it clocks the counters); another phase when a counter takes it.
      bool on = row.argument == 0 || solution->m_ph == row.argument;
      // For argument 3 the answer is true when the M counter or any used counter takes phase 3.
      // The phase of an unused counter is ignored, so it cannot keep an output running.
      for (const PLL_GENERIC_SOLUTION::COUNTER& c : solution->counters) on = on || (c.used && c.ph == row.argument);
      values = {on};
      break;
    }
  }
  // The kind, not the rule, picks the output list, so the same integers can serve as numbers,
  // flags or times. A null list drops the values without failing the call.
  switch (row.kind) {
    case PLL_LEGAL_KIND::ENUM:
    case PLL_LEGAL_KIND::INT:
      if (uints != nullptr) {
        for (int64_t v : values) uints->push_back(static_cast<uint32_t>(v));
      }
      break;
    case PLL_LEGAL_KIND::BOOL:
      if (bools != nullptr) {
        // Any non-zero integer becomes true.
        for (int64_t v : values) bools->push_back(v != 0);
      }
      break;
    case PLL_LEGAL_KIND::TIME:
      if (times != nullptr) {
        // Integer answers of time rows count picoseconds.
        for (int64_t v : values) times->push_back(BIG_TIME(v, BIG_TIME::UNIT_PS));
      }
      break;
  }
  return true;
}

namespace {

// One keyed query: the row's answer for the atom as configured now.
template <typename LIST>
void answer(PLL_LEGAL_GROUP group, const char* key, const char* query, int selector, const CDB_ATOM_NODE* atom,
            LIST* out) {
  // Logged before any early return, so calls with a null list or a foreign selector are recorded
  // as well.
  log_call(query, atom);
  if (out == nullptr) return;
  // Cleared first, so every later return without an answer leaves an empty list rather than the
  // caller's old contents.
  out->clear();
  const PLL_LEGAL_KEY_ROW* row = pll_find_legal_key(group, key);
  const int family = current_family();
  if (row == nullptr || selector != k_pll_config_selector || family < 0) return;
  PLL_GENERIC_REQUEST request;
  PLL_GENERIC_SOLUTION solution;
  // A configuration that does not solve is no error here. Rows that need no solution still get
  // their answer through the null pointer passed below, and the others come back empty.
  const bool solved = atom != nullptr && pll_request_of_atom(atom, &request) &&
                      pll_solve_for_current_device(request, &solution, nullptr);
  std::vector<uint32_t> uints;
  std::vector<bool> bools;
  std::vector<BIG_TIME> times;
  if (!pll_legal_values_of_row(*row, solved ? &solution : nullptr, family, &uints, &bools, &times)) return;
  // LIST is fixed at compile time by the query's signature, and only the list of that type is
  // handed out; the other two are dropped.
  if constexpr (std::is_same_v<LIST, std::vector<uint32_t>>) {
    *out = std::move(uints);
  } else if constexpr (std::is_same_v<LIST, std::vector<bool>>) {
    *out = std::move(bools);
  } else {
    *out = std::move(times);
  }
}

}  // namespace

// Defines one public query per IOPLL row. The key is pasted into the function name and also passed
// as text, so the name, the logged query and the row looked up cannot drift apart.
#define PLL_DEFINE_IOPLL(key, kind)                                                                              \
  void cal_get_iopll_pll_##key##_dravon_pll_config_legal_values(int selector, const CDB_ATOM_NODE* atom,       \
                                                                PLL_LIST_OF_##kind* out) {                     \
    answer(PLL_LEGAL_GROUP::IOPLL, #key, "cal_get_iopll_pll_" #key "_dravon_pll_config_legal_values", selector, \
           atom, out);                                                                                         \
  }
#define PLL_DEFINE_CMU(key, kind)                                                                                 \
  void cal_get_cmu_fpll_##key##_dravon_pll_config_legal_values(int selector, const CDB_ATOM_NODE* atom,           \
                                                               PLL_LIST_OF_##kind* out) {                         \
    answer(PLL_LEGAL_GROUP::CMU, #key, "cal_get_cmu_fpll_" #key "_dravon_pll_config_legal_values", selector, atom, \
           out);                                                                                                  \
  }
// These queries take no atom and pass null, so a row here is answered only if its rule needs no
// solution.
#define PLL_DEFINE_CMU_SEL(key, kind)                                                                            \
  void cal_get_cmu_fpll_refclk_select_##key##_dravon_pll_config_legal_values(int selector,                       \
                                                                             PLL_LIST_OF_##kind* out) {          \
    answer(PLL_LEGAL_GROUP::CMU_SEL, #key, "cal_get_cmu_fpll_refclk_select_" #key "_dravon_pll_config_legal_values", \
           selector, nullptr, out);                                                                              \
  }
// The .def file is expanded a second time, now into functions. The row's group selects one of the
// three macros above, so a new group needs its own PLL_DEFINE_ macro.
#define PLL_LEGAL_KEY(group, key, kind, parameter, rule, argument) PLL_DEFINE_##group(key, kind)
#include "platform/pll/pll_legal_value_keys.def"
#undef PLL_LEGAL_KEY
#undef PLL_DEFINE_IOPLL
#undef PLL_DEFINE_CMU
#undef PLL_DEFINE_CMU_SEL

// Answers at most one value: the atom's own output frequency, rounded to whole hertz and moved to
// the nearest frequency that the current device's output period limits allow. No solve takes
// place, so the reference clock plays no part.
void cal_get_output_clock_frequency_generic_pll_legal_values(int selector, const CDB_ATOM_NODE* atom,
                                                             const CDB_ATOM_NODE* const previous[17],
                                                             std::vector<BIG_TIME>* out) {
  (void)previous;
  log_call("cal_get_output_clock_frequency_generic_pll_legal_values", atom);
  if (out == nullptr) return;
  out->clear();
  // No value results when the atom is null or its frequency is missing or zero, and the test below
  // then leaves the list empty.
  const std::optional<BIG_FRACTION> mhz = mhz_of(frequency_of(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY));
  PLL_VELMORAV_DEVICE_SETTINGS settings;
  const PLLC_PLL_MANAGER* manager = pll_device_tables();
  if (selector != k_pll_output_selector || !mhz || manager == nullptr ||
      !KVT_DEVICE_UTILITY::get_device_settings(&settings)) {
    return;
  }
  PLLC_PLL_QUERY query;
  query.m_type = 0;
  query.m_family = settings.m_family_name;
  if (!settings.m_speed_text.empty()) query.m_speed_grade = settings.m_speed_text;
  PLLC_PLL_INFO info;
  if (!manager->init_pll_info(&info, query, false)) return;
  // Whole hertz; then inside [1e12 / max period, 1e12 / min period] Hz, rounded inward. (An
  // attribute's frequency may have terms that leave 64 bits in hertz: no legal value then.)
  std::int64_t hz = 0;
  try {
    // In whole hertz: 33.3333333 MHz becomes 33333333 Hz.
    hz = (*mhz * BIG_FRACTION(1000000)).round();
  } catch (const platform::big_time_error&) {
    return;
  }
  const PLLC_PLL_TIMING_INFO& timing = info.get_timing_info();
  // The shortest period sets the upper limit: 1250 ps allows 1e12 / 1250 = 800000000 Hz, so a
  // request of 900 MHz is cut to 800 MHz. A bound that is not positive counts as absent, which
  // also avoids a division by zero.
  if (timing.get_output_min_period() > 0) {
    hz = std::min(hz, (BIG_FRACTION(1000000000000) / BIG_FRACTION(timing.get_output_min_period())).floor());
  }
  if (timing.get_output_max_period() > 0) {
    const BIG_FRACTION low = BIG_FRACTION(1000000000000) / BIG_FRACTION(timing.get_output_max_period());
    // The double negation rounds up, so the result does not fall below the exact minimum:
    // 769230769.23 Hz becomes 769230770 Hz. This step comes last, so the lower limit would win if
    // the two ever crossed.
    hz = std::max(hz, -(-low).floor());
  }
  // A tiny frequency can round to 0 Hz, which is no legal value.
  if (hz <= 0) return;
  out->push_back(BIG_TIME(BIG_FRACTION(hz, 1000000), BIG_TIME::UNIT_MHZ));
}

// Gathers the reference from the master atom and one output frequency from each counter atom,
// solves them together for the current device, and answers with the resulting VCO frequency.
void cal_get_pll_output_clock_frequency_generic_pll_legal_values(int selector, const CDB_ATOM_NODE* master,
                                                                 const CDB_ATOM_NODE* other,
                                                                 const CDB_ATOM_NODE* const counters[9],
                                                                 const CDB_ATOM_NODE* const more[9],
                                                                 std::vector<BIG_TIME>* out, int pll_type) {
  (void)other;
  (void)more;
  log_call("cal_get_pll_output_clock_frequency_generic_pll_legal_values", master);
  if (out == nullptr) return;
  out->clear();
  if (selector != k_pll_config_selector || master == nullptr) return;
  PLL_GENERIC_REQUEST request;
  request.pll_type = pll_type;
  request.reference = frequency_of(master, CGA_TIME_REFCLK_FREQUENCY);
  // Slot i stands for output counter i. A null counter atom gives an invalid time and so keeps its
  // slot as unused; a null array leaves every slot unused, and the solve then fails for want of an
  // output.
  for (int i = 0; i < 9; ++i) {
    request.outputs.push_back(counters != nullptr ? frequency_of(counters[i], CGA_TIME_OUTPUT_CLOCK_FREQUENCY)
                                                  : BIG_TIME());
  }
  // Unused trailing slots do not count against a smaller type's counters.
  while (!request.outputs.empty() && !request.outputs.back().is_valid()) request.outputs.pop_back();
  PLL_GENERIC_SOLUTION solution;
  // The reason for a failed solve is not asked for; the caller sees just an empty list.
  if (pll_solve_for_current_device(request, &solution, nullptr)) out->push_back(solution.vco_mhz);
}
