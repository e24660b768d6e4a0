// The parameter records of a PLL atom: internal parameters (counter settings, loop presets) and
// external parameters (what the settings give per output clock and for the loop), the PLL enums
// they use, and their text form in a snapshot.
#pragma once

// Overview
//   Both records are plain values. A PLL atom keeps four of them (real and user, internal and
//   external) in its netlist, by atom (CDB_ATOM_NODE::get_pll_parameters); an atom never given one
//   reads the defaults below.
//       CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
//       ip.set_m(12); ip.set_n(2);
//       ip.set_counter_high(CDB_PLL_COUNTER_TYPE_C0, 3);
//       ip.set_clk_counter(DB_CLOCK_OUT, 0, CDB_PLL_COUNTER_TYPE_C0);
//   Every scalar item is also readable by number (get_int_data with the item's row number in
//   cdb_pll_parameters.def), as the attribute-object fields are.
//
// Text form (docs/formats.md, "PLL parameters"): cdb_pll_parameters_to_text writes the records
// that differ from the defaults as one JSON object; cdb_pll_parameters_from_text reads it back and
// refuses anything else (with a reason), so a damaged file gives no wrong parameters.
//
// Invariants
//   - Counter indexes lie in 0 .. 24, output-clock slots in 0 .. 19; accessors given anything else
//     read the default and write nothing (set_* return false).
//   - Float items are finite, as their text can only hold a number: a float setter given infinity
//     or NaN writes nothing and returns false.

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/catalog/db_port_types.h"

// Counters of a PLL: the output counters L0, L1, G0..G3, E0..E3 and C0..C9 (0 .. 19), the
// feedback M (20) and pre-divider N (21) counters, and 22 .. 24.
enum CDB_PLL_COUNTER_TYPE_ENUM : int {
  CDB_PLL_COUNTER_TYPE_INVALID = -1,
  CDB_PLL_COUNTER_TYPE_BEGIN = 0,
#define CDB_PLL_COUNTER_ROW(symbol, value, text) CDB_PLL_COUNTER_TYPE_##symbol = value,
#include "platform/netlist/cdb_pll_enums.def"
#undef CDB_PLL_COUNTER_ROW
  CDB_PLL_COUNTER_TYPE_END = 25,
};
// "C0", "M", ...; "" for a value outside 0 .. 24.
const char* cdb_pll_counter_name(int counter);

enum CDB_PLL_TYPE_ENUM : int {
  CDB_PLL_TYPE_INVALID = -1,
#define CDB_PLL_TYPE_ROW(symbol, value, text) CDB_PLL_TYPE_##symbol = value,
#include "platform/netlist/cdb_pll_enums.def"
#undef CDB_PLL_TYPE_ROW
  CDB_PLL_TYPE_MAX = 17,
};
// "ENHANCED", "AUTO", ...; "" for a value without a name.
const char* cdb_pll_type_name(int type);

// Output clocks of a PLL: clk[0..9] are 0 .. 9, extclk[0..3] 13 .. 16.
enum CDB_PLL_CLOCK_TYPE_ENUM : int {
  CDB_PLL_CLOCK_TYPE_INVALID = -1,
#define CDB_PLL_CLOCK_ROW(symbol, value, text) CDB_PLL_CLOCK_TYPE_##symbol = value,
#include "platform/netlist/cdb_pll_enums.def"
#undef CDB_PLL_CLOCK_ROW
  CDB_PLL_CLOCK_TYPE_MAX = 18,
};
// "clk0", "extclk3", ...; "" for a value without a name.
const char* cdb_pll_clock_type_name(int clock_type);

enum CDB_PLL_COUNTER_MODE_ENUM : int {
  CDB_PLL_COUNTER_MODE_BYPASS = 0,  // divides by one
  CDB_PLL_COUNTER_MODE_ODD = 1,     // high differs from low
  CDB_PLL_COUNTER_MODE_EVEN = 2,    // high equals low
};

enum CDB_PLL_BANDWIDTH_TYPE_ENUM : int {
  CDB_PLL_BANDWIDTH_TYPE_HIGH = 0,
  CDB_PLL_BANDWIDTH_TYPE_MEDIUM = 1,
  CDB_PLL_BANDWIDTH_TYPE_LOW = 2,
  CDB_PLL_BANDWIDTH_TYPE_AUTO = 3,
  CDB_PLL_BANDWIDTH_TYPE_SPREAD = 4,
};

inline constexpr int CDB_PLL_COUNTER_COUNT = 25;
// Output-clock slots of the records: clk[0..9] 0 .. 9, sclkout[0..1] 10 .. 11, extclk[0..3] 13 .. 16,
// dpa clock 17.
inline constexpr int CDB_PLL_CLOCK_SLOTS = 20;
// The slot of an output (port, index); -1 for an output the records have no slot for.
int cdb_pll_clock_slot(DB_OUTPUT_PORT_TYPE port, unsigned index);

struct CDB_PLL_COUNTER_SETTINGS {
  int high = 0;
  int low = 0;
  int initial = 0;
  int ph = 0;
  int mode = CDB_PLL_COUNTER_MODE_BYPASS;
  int time_delay = 0;
  int test_source = 0;
  bool use_casc_in = false;
  bool is_used = false;
  bool operator==(const CDB_PLL_COUNTER_SETTINGS&) const = default;
};

class CDB_ATOM_PLL_INTERNAL_PARAMETERS {
 public:
#define CDB_PLL_INTERNAL_INT(name, def)                 \
  int get_##name() const { return m_##name; }            \
  void set_##name(int value) { m_##name = value; }
#include "platform/netlist/cdb_pll_parameters.def"
#undef CDB_PLL_INTERNAL_INT

  // Per counter (0 .. 24).
  int get_counter_high(int counter) const { return at(counter).high; }
  int get_counter_low(int counter) const { return at(counter).low; }
  int get_counter_initial(int counter) const { return at(counter).initial; }
  int get_counter_ph(int counter) const { return at(counter).ph; }
  int get_counter_mode(int counter) const { return at(counter).mode; }
  int get_counter_time_delay(int counter) const { return at(counter).time_delay; }
  int get_counter_test_source(int counter) const { return at(counter).test_source; }
  bool get_counter_use_casc_in(int counter) const { return at(counter).use_casc_in; }
  bool get_counter_is_used(int counter) const { return at(counter).is_used; }
  bool set_counter_high(int counter, int value) { return set(counter, &CDB_PLL_COUNTER_SETTINGS::high, value); }
  bool set_counter_low(int counter, int value) { return set(counter, &CDB_PLL_COUNTER_SETTINGS::low, value); }
  bool set_counter_initial(int counter, int value) { return set(counter, &CDB_PLL_COUNTER_SETTINGS::initial, value); }
  bool set_counter_ph(int counter, int value) { return set(counter, &CDB_PLL_COUNTER_SETTINGS::ph, value); }
  bool set_counter_mode(int counter, int value) { return set(counter, &CDB_PLL_COUNTER_SETTINGS::mode, value); }
  bool set_counter_time_delay(int counter, int value) { return set(counter, &CDB_PLL_COUNTER_SETTINGS::time_delay, value); }
  bool set_counter_test_source(int counter, int value) { return set(counter, &CDB_PLL_COUNTER_SETTINGS::test_source, value); }
  bool set_counter_use_casc_in(int counter, bool value) { return set(counter, &CDB_PLL_COUNTER_SETTINGS::use_casc_in, value); }
  bool set_counter_is_used(int counter, bool value) { return set(counter, &CDB_PLL_COUNTER_SETTINGS::is_used, value); }
  const CDB_PLL_COUNTER_SETTINGS& get_counter(int counter) const { return at(counter); }

  // The counter that drives an output; CDB_PLL_COUNTER_TYPE_INVALID when none does.
  CDB_PLL_COUNTER_TYPE_ENUM get_clk_counter(DB_OUTPUT_PORT_TYPE port, unsigned index) const;
  // Also marks the counter used. False for an output without a slot or a counter outside 0 .. 24
  // (CDB_PLL_COUNTER_TYPE_INVALID clears the output's counter).
  bool set_clk_counter(DB_OUTPUT_PORT_TYPE port, unsigned index, int counter);
  int get_clk_counter_by_slot(int slot) const;
  // The same by slot, leaving the counter's used flag as it is.
  bool set_clk_counter_by_slot(int slot, int counter);

  // A scalar item by its row number in cdb_pll_parameters.def (0 = m); false for another number.
  bool get_int_data(int item, int* out) const;
  bool set_int_data(int item, int value);
  // Element `index` of an item kept as a vector: by counter (index 0 .. 24) item 0 high, 1 low,
  // 2 initial, 3 phase tap, 4 mode, 5 time delay, 6 test source; by output slot (index 0 .. 19)
  // item 7 the counter that drives it. False for another item or an index outside its vector.
  bool get_int_vec_data(int item, int index, int* out) const;

  // Takes every value of `other` (the records of a cloned atom start as copies).
  void initialize_clone(const CDB_ATOM_PLL_INTERNAL_PARAMETERS& other) { *this = other; }

  bool operator==(const CDB_ATOM_PLL_INTERNAL_PARAMETERS&) const = default;

 private:
  const CDB_PLL_COUNTER_SETTINGS& at(int counter) const;
  template <class T>
  bool set(int counter, T CDB_PLL_COUNTER_SETTINGS::*member, T value) {
    if (counter < 0 || counter >= CDB_PLL_COUNTER_COUNT) return false;
    m_counters[counter].*member = value;
    return true;
  }
#define CDB_PLL_INTERNAL_INT(name, def) int m_##name = def;
#include "platform/netlist/cdb_pll_parameters.def"
#undef CDB_PLL_INTERNAL_INT
  std::array<CDB_PLL_COUNTER_SETTINGS, CDB_PLL_COUNTER_COUNT> m_counters{};
  std::array<int, CDB_PLL_CLOCK_SLOTS> m_clk_counters = make_invalid();
  static constexpr std::array<int, CDB_PLL_CLOCK_SLOTS> make_invalid() {
    std::array<int, CDB_PLL_CLOCK_SLOTS> a{};
    a.fill(CDB_PLL_COUNTER_TYPE_INVALID);
    return a;
  }
};

struct CDB_PLL_CLOCK_SETTINGS {
  int multiply_by = 0;
  int divide_by = 0;
  int phase_shift = 0;
  int duty_cycle = 0;
  int time_delay = 0;
  bool use_even_counter_mode = false;
  bool use_even_counter_value = false;
  bool operator==(const CDB_PLL_CLOCK_SETTINGS&) const = default;
};

class CDB_ATOM_PLL_EXTERNAL_PARAMETERS {
 public:
#define CDB_PLL_EXTERNAL_INT(name, def)                 \
  int get_##name() const { return m_##name; }            \
  void set_##name(int value) { m_##name = value; }
#define CDB_PLL_EXTERNAL_FLOAT(name)         \
  float get_##name() const {                 \
    return m_##name;                         \
  }                                          \
  bool set_##name(float value) {             \
    if (!std::isfinite(value)) return false; \
    m_##name = value;                        \
    return true;                             \
  }
#define CDB_PLL_EXTERNAL_STRING(name)                          \
  const std::string& get_##name() const { return m_##name; }   \
  void set_##name(const std::string& value) { m_##name = value; }
#include "platform/netlist/cdb_pll_parameters.def"
#undef CDB_PLL_EXTERNAL_INT
#undef CDB_PLL_EXTERNAL_FLOAT
#undef CDB_PLL_EXTERNAL_STRING

  // Per output clock (port, index); outputs without a slot read 0 and are not written.
  int get_clk_multiply_by(DB_OUTPUT_PORT_TYPE port, unsigned index) const { return at(port, index).multiply_by; }
  int get_clk_divide_by(DB_OUTPUT_PORT_TYPE port, unsigned index) const { return at(port, index).divide_by; }
  int get_clk_phase_shift(DB_OUTPUT_PORT_TYPE port, unsigned index) const { return at(port, index).phase_shift; }
  int get_clk_duty_cycle(DB_OUTPUT_PORT_TYPE port, unsigned index) const { return at(port, index).duty_cycle; }
  int get_clk_time_delay(DB_OUTPUT_PORT_TYPE port, unsigned index) const { return at(port, index).time_delay; }
  bool get_clk_use_even_counter_mode(DB_OUTPUT_PORT_TYPE port, unsigned index) const {
    return at(port, index).use_even_counter_mode;
  }
  bool get_clk_use_even_counter_value(DB_OUTPUT_PORT_TYPE port, unsigned index) const {
    return at(port, index).use_even_counter_value;
  }
  bool set_clk_multiply_by(DB_OUTPUT_PORT_TYPE port, unsigned index, int v) { return set(port, index, &CDB_PLL_CLOCK_SETTINGS::multiply_by, v); }
  bool set_clk_divide_by(DB_OUTPUT_PORT_TYPE port, unsigned index, int v) { return set(port, index, &CDB_PLL_CLOCK_SETTINGS::divide_by, v); }
  bool set_clk_phase_shift(DB_OUTPUT_PORT_TYPE port, unsigned index, int v) { return set(port, index, &CDB_PLL_CLOCK_SETTINGS::phase_shift, v); }
  bool set_clk_duty_cycle(DB_OUTPUT_PORT_TYPE port, unsigned index, int v) { return set(port, index, &CDB_PLL_CLOCK_SETTINGS::duty_cycle, v); }
  bool set_clk_time_delay(DB_OUTPUT_PORT_TYPE port, unsigned index, int v) { return set(port, index, &CDB_PLL_CLOCK_SETTINGS::time_delay, v); }
  bool set_clk_use_even_counter_mode(DB_OUTPUT_PORT_TYPE port, unsigned index, bool v) {
    return set(port, index, &CDB_PLL_CLOCK_SETTINGS::use_even_counter_mode, v);
  }
  bool set_clk_use_even_counter_value(DB_OUTPUT_PORT_TYPE port, unsigned index, bool v) {
    return set(port, index, &CDB_PLL_CLOCK_SETTINGS::use_even_counter_value, v);
  }
  const CDB_PLL_CLOCK_SETTINGS& get_clock_by_slot(int slot) const;
  CDB_PLL_CLOCK_SETTINGS* clock_by_slot(int slot);

  // A scalar integer item by its row number among the CDB_PLL_EXTERNAL_INT rows (0 = bandwidth).
  bool get_int_data(int item, int* out) const;
  // Element `index` of an output item as a vector by output slot: item 0 multiply-by, 1 divide-by,
  // 2 phase shift, 3 duty cycle, 4 time delay.
  bool get_int_vec_data(int item, int index, int* out) const;

  void initialize_clone(const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& other) { *this = other; }

  bool operator==(const CDB_ATOM_PLL_EXTERNAL_PARAMETERS&) const = default;

 private:
  const CDB_PLL_CLOCK_SETTINGS& at(DB_OUTPUT_PORT_TYPE port, unsigned index) const {
    return get_clock_by_slot(cdb_pll_clock_slot(port, index));
  }
  template <class T>
  bool set(DB_OUTPUT_PORT_TYPE port, unsigned index, T CDB_PLL_CLOCK_SETTINGS::*member, T value) {
    CDB_PLL_CLOCK_SETTINGS* clock = clock_by_slot(cdb_pll_clock_slot(port, index));
    if (clock == nullptr) return false;
    clock->*member = value;
    return true;
  }
#define CDB_PLL_EXTERNAL_INT(name, def) int m_##name = def;
#define CDB_PLL_EXTERNAL_FLOAT(name) float m_##name = 0;
#define CDB_PLL_EXTERNAL_STRING(name) std::string m_##name;
#include "platform/netlist/cdb_pll_parameters.def"
#undef CDB_PLL_EXTERNAL_INT
#undef CDB_PLL_EXTERNAL_FLOAT
#undef CDB_PLL_EXTERNAL_STRING
  std::array<CDB_PLL_CLOCK_SETTINGS, CDB_PLL_CLOCK_SLOTS> m_clocks{};
};

// The four records of one PLL atom.
struct CDB_ATOM_PLL_PARAMETERS {
  CDB_ATOM_PLL_INTERNAL_PARAMETERS real_internal;
  CDB_ATOM_PLL_INTERNAL_PARAMETERS user_internal;
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS real_external;
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS user_external;
  int pll_type = CDB_PLL_TYPE_INVALID;
  int compensate_clock = -1;  // a CDB_PLL_CLOCK_TYPE_ENUM; -1: none
  void initialize_clone(const CDB_ATOM_PLL_PARAMETERS& other) { *this = other; }
  bool operator==(const CDB_ATOM_PLL_PARAMETERS&) const = default;
};

// The defaults every record starts from (what an atom never given records reads).
const CDB_ATOM_PLL_PARAMETERS& cdb_default_pll_parameters();

// The text of the records (only what differs from the defaults); "{}" for default records.
std::string cdb_pll_parameters_to_text(const CDB_ATOM_PLL_PARAMETERS& parameters);
// Reads such a text; false with the reason in *error (when not null) for anything else.
bool cdb_pll_parameters_from_text(std::string_view text, CDB_ATOM_PLL_PARAMETERS* out, std::string* error);
