// The PLL parameter records: enum names, accessors and the text form kept in snapshots.
#include "platform/netlist/cdb_pll_parameters.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json.hpp>
#include <boost/json/basic_parser_impl.hpp>

namespace {

// Looks up names for PLL enum values, gives bounds-checked access to the parameter records and
// turns those records into JSON text and back. The item tables are built from the same .def rows
// as the record members, so writer and reader walk the same lists. Writing appends what differs
// from the defaults in a fixed key order. Reading parses the text into a tree, runs a second pass
// that checks the key order and keeps the float texts, then fills a local set of records that is
// handed over once nothing was refused.
template <size_t N>
const char* name_of(const std::pair<int, const char*> (&rows)[N], int value) {
  for (const auto& [v, text] : rows) {
    if (v == value) return text;
  }
  return "";
}

// The rows come from the same .def file as the enumerators in the header, so one row gives both
// the value and its name.
const std::pair<int, const char*> k_counter_names[] = {
#define CDB_PLL_COUNTER_ROW(symbol, value, text) {value, text},
#include "platform/netlist/cdb_pll_enums.def"
};
const std::pair<int, const char*> k_type_names[] = {
#define CDB_PLL_TYPE_ROW(symbol, value, text) {value, text},
#include "platform/netlist/cdb_pll_enums.def"
};
const std::pair<int, const char*> k_clock_names[] = {
#define CDB_PLL_CLOCK_ROW(symbol, value, text) {value, text},
#include "platform/netlist/cdb_pll_enums.def"
};

// Accepts 0 .. 11 and 13 .. 17, which are the values cdb_pll_clock_slot can return; 12, 18 and 19
// have room in the arrays but stand for no output.
bool is_slot(int slot) { return slot >= 0 && slot < CDB_PLL_CLOCK_SLOTS && slot != 12 && slot < 18; }

}  // namespace

const char* cdb_pll_counter_name(int counter) { return name_of(k_counter_names, counter); }
const char* cdb_pll_type_name(int type) { return name_of(k_type_names, type); }
const char* cdb_pll_clock_type_name(int clock_type) { return name_of(k_clock_names, clock_type); }

// Each port kind has its own base and index limit, so an index too large gives -1 instead of
// running into the next kind. DB_EXTCLK index 3 gives 13 + 3 = 16, while index 4 would be the slot
// of DB_DPA_CLK_OUT and is refused.
int cdb_pll_clock_slot(DB_OUTPUT_PORT_TYPE port, unsigned index) {
  switch (port) {
    case DB_CLOCK_OUT:
      return index < 10 ? static_cast<int>(index) : -1;
    case DB_SCLKOUT:
      return index < 2 ? 10 + static_cast<int>(index) : -1;
    case DB_EXTCLK:
      return index < 4 ? 13 + static_cast<int>(index) : -1;
    case DB_DPA_CLK_OUT:
      return index == 0 ? 17 : -1;
    default:
      return -1;
  }
}

// ---- internal parameters -------------------------------------------------------------------------

const CDB_PLL_COUNTER_SETTINGS& CDB_ATOM_PLL_INTERNAL_PARAMETERS::at(int counter) const {
  // One shared default object, so a bad index can still return a reference that stays valid after
  // the call.
  static const CDB_PLL_COUNTER_SETTINGS k_default;
  return counter >= 0 && counter < CDB_PLL_COUNTER_COUNT ? m_counters[counter] : k_default;
}

CDB_PLL_COUNTER_TYPE_ENUM CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_clk_counter(DB_OUTPUT_PORT_TYPE port, unsigned index) const {
  // An output without a slot gives -1 here, which the slot lookup turns into
  // CDB_PLL_COUNTER_TYPE_INVALID, so no separate check is needed.
  return static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(get_clk_counter_by_slot(cdb_pll_clock_slot(port, index)));
}

bool CDB_ATOM_PLL_INTERNAL_PARAMETERS::set_clk_counter_by_slot(int slot, int counter) {
  // The lower bound is CDB_PLL_COUNTER_TYPE_INVALID (-1) and not 0, because -1 is how a slot is
  // cleared.
  if (slot < 0 || slot >= CDB_PLL_CLOCK_SLOTS || counter < CDB_PLL_COUNTER_TYPE_INVALID || counter >= CDB_PLL_COUNTER_COUNT) {
    return false;
  }
  m_clk_counters[slot] = counter;
  return true;
}

int CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_clk_counter_by_slot(int slot) const {
  return slot >= 0 && slot < CDB_PLL_CLOCK_SLOTS ? m_clk_counters[slot] : CDB_PLL_COUNTER_TYPE_INVALID;
}

bool CDB_ATOM_PLL_INTERNAL_PARAMETERS::set_clk_counter(DB_OUTPUT_PORT_TYPE port, unsigned index, int counter) {
  const int slot = cdb_pll_clock_slot(port, index);
  // Both arguments are checked before anything is written, so a refused call leaves the slot and
  // the used flags as they were.
  if (slot < 0 || counter < CDB_PLL_COUNTER_TYPE_INVALID || counter >= CDB_PLL_COUNTER_COUNT) return false;
  m_clk_counters[slot] = counter;
  // The test keeps -1, which clears the slot, from indexing m_counters. The flag of a counter that
  // drove this slot before is not touched.
  if (counter >= 0) m_counters[counter].is_used = true;
  return true;
}

namespace {

// Pointers to the scalar items in row order.
using INTERNAL = CDB_ATOM_PLL_INTERNAL_PARAMETERS;
using EXTERNAL = CDB_ATOM_PLL_EXTERNAL_PARAMETERS;
// Pairs an item's text key with its accessors, so the writer and reader can loop over the items
// instead of naming each one.
struct INTERNAL_ITEM {
  const char* name;
  int (INTERNAL::*get)() const;
  void (INTERNAL::*set)(int);
};
// The row order of the .def file matters beyond this table: it sets the item numbers of
// get_int_data, the key order of the written text and the ranks the reader checks. Swapping two
// rows makes a text that holds both items in the old order unreadable.
const INTERNAL_ITEM k_internal_items[] = {
#define CDB_PLL_INTERNAL_INT(name, def) {#name, &INTERNAL::get_##name, &INTERNAL::set_##name},
#include "platform/netlist/cdb_pll_parameters.def"
};
struct EXTERNAL_INT_ITEM {
  const char* name;
  int (EXTERNAL::*get)() const;
  void (EXTERNAL::*set)(int);
};
const EXTERNAL_INT_ITEM k_external_ints[] = {
#define CDB_PLL_EXTERNAL_INT(name, def) {#name, &EXTERNAL::get_##name, &EXTERNAL::set_##name},
#include "platform/netlist/cdb_pll_parameters.def"
};
// Separate from the integer items because the setter returns bool: it refuses infinity and NaN.
struct EXTERNAL_FLOAT_ITEM {
  const char* name;
  float (EXTERNAL::*get)() const;
  bool (EXTERNAL::*set)(float);
};
const EXTERNAL_FLOAT_ITEM k_external_floats[] = {
#define CDB_PLL_EXTERNAL_FLOAT(name) {#name, &EXTERNAL::get_##name, &EXTERNAL::set_##name},
#include "platform/netlist/cdb_pll_parameters.def"
};
struct EXTERNAL_STRING_ITEM {
  const char* name;
  const std::string& (EXTERNAL::*get)() const;
  void (EXTERNAL::*set)(const std::string&);
};
const EXTERNAL_STRING_ITEM k_external_strings[] = {
#define CDB_PLL_EXTERNAL_STRING(name) {#name, &EXTERNAL::get_##name, &EXTERNAL::set_##name},
#include "platform/netlist/cdb_pll_parameters.def"
};

}  // namespace

// The .def rows expand into a chain of ifs, one per item. Each failed test moves row on by one, so
// item 0 matches the first row, item 1 the second, and a negative or too large number falls
// through to false with *out unchanged.
bool CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_int_data(int item, int* out) const {
  if (out == nullptr) return false;
  int row = 0;
#define CDB_PLL_INTERNAL_INT(name, def) \
  if (item == row++) {                  \
    *out = m_##name;                    \
    return true;                        \
  }
#include "platform/netlist/cdb_pll_parameters.def"
  return false;
}

// Uses the same numbering by row as get_int_data, so a number read there can be written here.
bool CDB_ATOM_PLL_INTERNAL_PARAMETERS::set_int_data(int item, int value) {
  int row = 0;
#define CDB_PLL_INTERNAL_INT(name, def) \
  if (item == row++) {                  \
    m_##name = value;                   \
    return true;                        \
  }
#include "platform/netlist/cdb_pll_parameters.def"
  return false;
}

bool CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_int_vec_data(int item, int index, int* out) const {
  // The counter vectors, in item order.
  static constexpr int CDB_PLL_COUNTER_SETTINGS::*k_counter_items[] = {
      &CDB_PLL_COUNTER_SETTINGS::high,       &CDB_PLL_COUNTER_SETTINGS::low,  &CDB_PLL_COUNTER_SETTINGS::initial,
      &CDB_PLL_COUNTER_SETTINGS::ph,         &CDB_PLL_COUNTER_SETTINGS::mode, &CDB_PLL_COUNTER_SETTINGS::time_delay,
      &CDB_PLL_COUNTER_SETTINGS::test_source};
  // Taken from the table's size, so it is 7 now; adding a counter vector to the table moves the
  // output-slot vector to the next number, which callers would have to follow.
  constexpr int k_clock_counter_item = static_cast<int>(std::size(k_counter_items));
  // Negative values are refused here once, so the branches below test only their upper bounds.
  if (out == nullptr || item < 0 || index < 0) return false;
  // Items 0 .. 6 are indexed by counter: item 0 with index 10 reads the high count of counter 10.
  // The two bool settings are not in the table, as its pointers are to int members.
  if (item < k_clock_counter_item) {
    if (index >= CDB_PLL_COUNTER_COUNT) return false;
    *out = m_counters[index].*k_counter_items[item];
    return true;
  }
  // Item 7 is indexed by output slot instead, so its limit is 20 and not 25.
  if (item != k_clock_counter_item || index >= CDB_PLL_CLOCK_SLOTS) return false;
  *out = m_clk_counters[index];
  return true;
}

// ---- external parameters -------------------------------------------------------------------------

const CDB_PLL_CLOCK_SETTINGS& CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clock_by_slot(int slot) const {
  // Slots out of range, including the -1 of an output without a slot, read this shared all-zero
  // entry.
  static const CDB_PLL_CLOCK_SETTINGS k_default;
  return slot >= 0 && slot < CDB_PLL_CLOCK_SLOTS ? m_clocks[slot] : k_default;
}

// Returns null instead of the shared default for a bad slot, so a write can never change what
// other bad slots read. The pointer leads into this record and is valid as long as the record is.
CDB_PLL_CLOCK_SETTINGS* CDB_ATOM_PLL_EXTERNAL_PARAMETERS::clock_by_slot(int slot) {
  return slot >= 0 && slot < CDB_PLL_CLOCK_SLOTS ? &m_clocks[slot] : nullptr;
}

bool CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_int_data(int item, int* out) const {
  if (out == nullptr) return false;
  int row = 0;
#define CDB_PLL_EXTERNAL_INT(name, def) \
  if (item == row++) {                  \
    *out = m_##name;                    \
    return true;                        \
  }
#include "platform/netlist/cdb_pll_parameters.def"
  return false;
}

bool CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_int_vec_data(int item, int index, int* out) const {
  // The index is checked before the reference below is formed, whichever item is asked for.
  if (index < 0 || index >= CDB_PLL_CLOCK_SLOTS || out == nullptr) return false;
  const CDB_PLL_CLOCK_SETTINGS& clock = m_clocks[index];
  switch (item) {
    case 0: *out = clock.multiply_by; return true;
    case 1: *out = clock.divide_by; return true;
    case 2: *out = clock.phase_shift; return true;
    case 3: *out = clock.duty_cycle; return true;
    case 4: *out = clock.time_delay; return true;
    default: return false;
  }
}

// Built on the first call and kept for the rest of the program, so callers may hold on to the
// reference.
const CDB_ATOM_PLL_PARAMETERS& cdb_default_pll_parameters() {
  static const CDB_ATOM_PLL_PARAMETERS k_default;
  return k_default;
}

// ---- text ----------------------------------------------------------------------------------------

namespace {

// The shortest decimal that reads back to the same float ("0.1", "61.25", "1e-45", "3.4028235e+38");
// a JSON number, as the setters keep the values finite.
std::string float_text(float value) {
  // Without a precision, to_chars picks the shortest form that round-trips. A long one such as
  // "-1.1754944e-38" takes 14 characters, so 32 is ample and the error code is not looked at.
  char buffer[32];
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end.ptr);
}

// The least magnitude a double rounds from to an infinite float: halfway between the largest float
// and 2^128. Anything below it, the largest float's own text included, reads as a float.
constexpr double k_float_overflow = 0x1.ffffffp127;

// Appends one record as a member of the open outer object, or nothing when it equals the defaults.
// The order here (scalar items, counters, clocks) must match internal_rank, or the reader refuses
// what is written.
void append_internal(std::string& t, const char* key, const INTERNAL& ip) {
  static const INTERNAL k_default;
  if (ip == k_default) return;
  // The caller starts t as "{", so a size above 1 means a member is already there and a comma is
  // due.
  t += std::string(t.size() > 1 ? "," : "") + "\"" + key + "\":{";
  bool first = true;
  // Puts the comma before each item but the first, since it is not known beforehand which items
  // will be left out.
  auto sep = [&] {
    if (!first) t += ",";
    first = false;
  };
  for (const INTERNAL_ITEM& item : k_internal_items) {
    const int v = (ip.*item.get)();
    // Compared with the default record and not with 0, because an item's default comes from its
    // .def row and may be another value.
    if (v == (k_default.*item.get)()) continue;
    sep();
    t += std::string("\"") + item.name + "\":" + std::to_string(v);
  }
  std::string rows;
  for (int c = 0; c < CDB_PLL_COUNTER_COUNT; ++c) {
    const CDB_PLL_COUNTER_SETTINGS& s = ip.get_counter(c);
    if (s == CDB_PLL_COUNTER_SETTINGS()) continue;
    // A row has ten entries: the counter, seven integers, then the two flags as 0 or 1. Counter 10
    // with high 3, low 3, mode 2 and marked used gives [10,3,3,0,0,2,0,0,0,1]. The reader takes
    // the entries by position.
    rows += (rows.empty() ? "[" : ",[") + std::to_string(c) + "," + std::to_string(s.high) + "," + std::to_string(s.low) + "," +
            std::to_string(s.initial) + "," + std::to_string(s.ph) + "," + std::to_string(s.mode) + "," +
            std::to_string(s.time_delay) + "," + std::to_string(s.test_source) + "," + (s.use_casc_in ? "1" : "0") + "," +
            (s.is_used ? "1" : "0") + "]";
  }
  if (!rows.empty()) {
    sep();
    t += "\"counters\":[" + rows + "]";
  }
  rows.clear();
  for (int slot = 0; slot < CDB_PLL_CLOCK_SLOTS; ++slot) {
    const int counter = ip.get_clk_counter_by_slot(slot);
    if (counter == CDB_PLL_COUNTER_TYPE_INVALID) continue;
    // A pair of slot and counter: output slot 13 driven by counter 10 gives [13,10]. Slots with no
    // counter are left out, so -1 does not appear in the text.
    rows += (rows.empty() ? "[" : ",[") + std::to_string(slot) + "," + std::to_string(counter) + "]";
  }
  if (!rows.empty()) {
    sep();
    t += "\"clocks\":[" + rows + "]";
  }
  t += "}";
}

// Follows the same scheme as append_internal; the order of integers, floats, strings and then
// "outputs" must match external_rank.
void append_external(std::string& t, const char* key, const EXTERNAL& ep) {
  static const EXTERNAL k_default;
  if (ep == k_default) return;
  t += std::string(t.size() > 1 ? "," : "") + "\"" + key + "\":{";
  bool first = true;
  auto sep = [&] {
    if (!first) t += ",";
    first = false;
  };
  for (const EXTERNAL_INT_ITEM& item : k_external_ints) {
    const int v = (ep.*item.get)();
    if (v == (k_default.*item.get)()) continue;
    sep();
    t += std::string("\"") + item.name + "\":" + std::to_string(v);
  }
  for (const EXTERNAL_FLOAT_ITEM& item : k_external_floats) {
    const float v = (ep.*item.get)();
    // Negative zero also compares equal to 0, so it is left out and reads back as plain 0, which
    // the record comparison treats as the same.
    if (v == 0) continue;
    sep();
    t += std::string("\"") + item.name + "\":" + float_text(v);
  }
  for (const EXTERNAL_STRING_ITEM& item : k_external_strings) {
    const std::string& v = (ep.*item.get)();
    if (v.empty()) continue;
    sep();
    // Serialized through the JSON library so that quotes, backslashes and control characters in
    // the value are escaped; the item names are C++ identifiers and need none of that.
    t += std::string("\"") + item.name + "\":" + boost::json::serialize(boost::json::value(v));
  }
  std::string rows;
  for (int slot = 0; slot < CDB_PLL_CLOCK_SLOTS; ++slot) {
    const CDB_PLL_CLOCK_SETTINGS& s = ep.get_clock_by_slot(slot);
    if (s == CDB_PLL_CLOCK_SETTINGS()) continue;
    // Eight entries: slot, five integers, two flags. Slot 0 with multiply 3, divide 2 and duty
    // cycle 50 gives [0,3,2,0,50,0,0,0].
    rows += (rows.empty() ? "[" : ",[") + std::to_string(slot) + "," + std::to_string(s.multiply_by) + "," +
            std::to_string(s.divide_by) + "," + std::to_string(s.phase_shift) + "," + std::to_string(s.duty_cycle) + "," +
            std::to_string(s.time_delay) + "," + (s.use_even_counter_mode ? "1" : "0") + "," +
            (s.use_even_counter_value ? "1" : "0") + "]";
  }
  if (!rows.empty()) {
    sep();
    t += "\"outputs\":[" + rows + "]";
  }
  t += "}";
}

// The keys of the records, in the writer's order; a key not listed has no place (the reader refuses
// it as unknown).
const char* const k_top_keys[] = {"type", "compensate", "real_internal", "user_internal", "real_external", "user_external"};

// The position in k_top_keys is the rank; -1 marks an unknown key, which the order check passes
// over so that the reader can refuse it by name.
int top_rank(std::string_view key) {
  for (int i = 0; i < static_cast<int>(std::size(k_top_keys)); ++i) {
    if (key == k_top_keys[i]) return i;
  }
  return -1;
}

int internal_rank(std::string_view key) {
  int rank = 0;
  for (const INTERNAL_ITEM& item : k_internal_items) {
    if (key == item.name) return rank;
    ++rank;
  }
  // After the loop rank equals the number of scalar items, so "counters" ranks just after the last
  // of them and "clocks" one further.
  if (key == "counters") return rank;
  return key == "clocks" ? rank + 1 : -1;
}

int external_rank(std::string_view key) {
  int rank = 0;
  // Captures rank by reference, so it keeps counting from one list to the next and the three lists
  // form a single sequence.
  auto find = [&](const auto& items) {
    for (const auto& item : items) {
      if (key == item.name) return true;
      ++rank;
    }
    return false;
  };
  // The || stops at the list that holds the key, leaving rank at its place. When none does, rank
  // is the total of the three lists, which is the place of "outputs".
  if (find(k_external_ints) || find(k_external_floats) || find(k_external_strings)) return rank;
  return key == "outputs" ? rank : -1;
}

bool is_float_item(std::string_view key) {
  for (const EXTERNAL_FLOAT_ITEM& item : k_external_floats) {
    if (key == item.name) return true;
  }
  return false;
}

// The number text of each float item, by "<record>/<item>": the float is read from its text, as a
// double on the way would round a second time (and the JSON reader's doubles may be a unit off).
using FLOAT_TEXTS = std::map<std::string, std::string>;

// Events of the record text that watch the order of every object's keys: the parsed tree keeps
// only the last of a key given twice, so the order is checked as the text is read. They also keep
// the number texts of the float items.
class KEY_ORDER {
 public:
  // The parser requires these four limits from its handler; the largest size_t means no limit.
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);

  const std::string& error() const { return m_error; }
  FLOAT_TEXTS& float_texts() { return m_float_texts; }

  bool on_document_begin(boost::json::error_code&) { return true; }
  bool on_document_end(boost::json::error_code&) { return true; }
  // Opens a frame and picks the function that ranks its keys. The outer object uses top_rank, an
  // object directly inside it is ranked by the key that opened it, and anything deeper or under
  // another key has no order to check.
  bool on_object_begin(boost::json::error_code&) {
    FRAME frame;
    if (m_frames.empty()) {
      frame.rank = &top_rank;
    } else if (m_frames.size() == 1 && m_frames.back().rank != nullptr) {
      // A record: the key that opened it says which.
      const std::string& key = m_frames.back().last;
      if (key == "real_internal" || key == "user_internal") frame.rank = &internal_rank;
      if (key == "real_external" || key == "user_external") frame.rank = &external_rank;
      frame.name = key;
    }
    m_frames.push_back(std::move(frame));
    return true;
  }
  bool on_object_end(std::size_t, boost::json::error_code&) { return pop(); }
  bool on_array_begin(boost::json::error_code&) {
    // Arrays get a blank frame too, so the number of frames is the nesting depth and a number
    // inside a row is not taken for an item of the record.
    m_frames.emplace_back();
    return true;
  }
  bool on_array_end(std::size_t, boost::json::error_code&) { return pop(); }
  bool on_key_part(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    // A key may arrive in pieces, for instance when it holds an escape, so it is gathered here and
    // ranked in on_key once complete.
    m_key.append(s.data(), s.size());
    return true;
  }
  bool on_key(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    m_key.append(s.data(), s.size());
    FRAME& frame = m_frames.back();
    const int rank = frame.rank != nullptr ? frame.rank(m_key) : -1;
    // Ranks must rise strictly within an object. After "compensate" (rank 1), another "compensate"
    // is reported as given twice and a "type" (rank 0) as out of order. Items left out just skip
    // ranks, which is allowed.
    if (rank >= 0 && rank <= frame.last_rank) {
      const std::string what = frame.name.empty() ? "\"" + m_key + "\"" : "\"" + frame.name + "\" item \"" + m_key + "\"";
      m_error = what + (rank == frame.last_rank ? " given twice" : " out of the writer's order");
      // Returning false stops the parser; the reason lies in m_error, which is what keys_in_order
      // looks at.
      return false;
    }
    if (rank >= 0) frame.last_rank = rank;
    // Kept for what follows the key: on_object_begin reads it to tell the record kind and number()
    // to name the float item.
    frame.last = std::move(m_key);
    // A moved-from string has no promised content, and the next key is appended to this one, so it
    // must be emptied.
    m_key.clear();
    return true;
  }
  bool on_string_part(boost::json::string_view, std::size_t, boost::json::error_code&) { return true; }
  bool on_string(boost::json::string_view, std::size_t, boost::json::error_code&) { return true; }
  bool on_number_part(boost::json::string_view s, boost::json::error_code&) {
    m_number.append(s.data(), s.size());
    return true;
  }
  // The converted values are ignored in these three events. A float item written as 5 arrives as
  // an integer and one written as 0.5 as a double, so they share one path that keeps the text.
  bool on_int64(std::int64_t, boost::json::string_view s, boost::json::error_code&) { return number(s); }
  bool on_uint64(std::uint64_t, boost::json::string_view s, boost::json::error_code&) { return number(s); }
  bool on_double(double, boost::json::string_view s, boost::json::error_code&) { return number(s); }
  bool on_bool(bool, boost::json::error_code&) { return true; }
  bool on_null(boost::json::error_code&) { return true; }
  bool on_comment_part(boost::json::string_view, boost::json::error_code&) { return true; }
  bool on_comment(boost::json::string_view, boost::json::error_code&) { return true; }

 private:
  // State of one open object or array; the stack of them mirrors the nesting of the text.
  struct FRAME {
    int (*rank)(std::string_view) = nullptr;  // null: an array, or an object whose keys have no order
    int last_rank = -1;
    std::string name;  // the record's key
    std::string last;  // the last key read
  };
  bool pop() {
    m_frames.pop_back();
    return true;
  }
  // The end of a number: kept when it is the value of a float item of an external record.
  bool number(boost::json::string_view s) {
    m_number.append(s.data(), s.size());
    // Two frames means the value sits directly in a record, and the rank function tells an
    // external record from an internal one.
    if (m_frames.size() == 2 && m_frames.back().rank == &external_rank &&
        is_float_item(m_frames.back().last)) {
      m_float_texts[m_frames.back().name + "/" + m_frames.back().last] = m_number;
    }
    // Cleared for kept and skipped numbers alike, or the next number's digits would be appended to
    // this one's.
    m_number.clear();
    return true;
  }

  std::vector<FRAME> m_frames;
  std::string m_key;
  std::string m_number;
  std::string m_error;
  FLOAT_TEXTS m_float_texts;
};

// Whether the text's keys come in the writer's order, each once; false with the first that does
// not in *error. *floats gets the number texts of the float items.
bool keys_in_order(std::string_view text, std::string* error, FLOAT_TEXTS* floats) {
  boost::json::parse_options options;
  // The writer nests four deep (outer object, record, list, row), so 8 leaves room. It is the same
  // limit as in the tree parse, so both passes accept the same depth.
  options.max_depth = 8;
  boost::json::basic_parser<KEY_ORDER> parser(options);
  boost::json::error_code ec;
  // The first argument says no more input follows, so the whole text is handled in this one call.
  parser.write_some(false, text.data(), text.size(), ec);
  // Only the handler's own error is tested and not ec, since the caller has already parsed the
  // same text successfully.
  if (!parser.handler().error().empty()) {
    if (error != nullptr) *error = parser.handler().error();
    return false;
  }
  *floats = std::move(parser.handler().float_texts());
  return true;
}

// Checks parsed values and stores them in the records. Its checks return false or null after
// leaving the reason in *error, so the first refusal ends the reading.
struct TEXT_READER {
  std::string* error;
  const FLOAT_TEXTS* floats;

  // The result is always false, so a caller can set the reason and leave in one statement.
  bool fail(const std::string& what) const {
    if (error != nullptr) *error = what;
    return false;
  }
  bool int32(const boost::json::value& v, const std::string& what, long long lo, long long hi, int* out) const {
    // A number with a fraction or exponent, such as 3.0, is held as a double and is refused here
    // even when its value is whole.
    if (!v.is_int64() && !v.is_uint64()) return fail(what + " must be an integer");
    // An unsigned value above hi becomes hi + 1 instead of being cast, as the cast could wrap to a
    // negative number. With hi 2147483647, 18446744073709551615 becomes 2147483648 and fails the
    // range test below.
    const long long n = v.is_int64() ? v.get_int64() : (v.get_uint64() > static_cast<uint64_t>(hi) ? hi + 1 : static_cast<long long>(v.get_uint64()));
    if (n < lo || n > hi) return fail(what + " must lie within " + std::to_string(lo) + " .. " + std::to_string(hi));
    *out = static_cast<int>(n);
    return true;
  }
  // Checks the shape only; whether the entries are integers in range is left to int32 in the
  // callers. The pointer returned leads into v.
  const boost::json::array* rows(const boost::json::value& v, const std::string& what, size_t width) const {
    if (!v.is_array()) return fail(what + " must be an array of rows"), nullptr;
    for (const boost::json::value& row : v.get_array()) {
      if (!row.is_array() || row.get_array().size() != width) {
        return fail("a row of " + what + " must hold " + std::to_string(width) + " integers"), nullptr;
      }
    }
    return &v.get_array();
  }

  // The writer leaves out what equals the default: one set of records has one text.
  bool default_given(const std::string& what) const { return fail(what + " holds its default value, which is left out"); }

  // A record the writer writes only when something in it differs from the defaults.
  bool record(const boost::json::value& v, const std::string& key) const {
    if (!v.is_object()) return fail("\"" + key + "\" must be an object");
    // The writer leaves out a record equal to the defaults, so an empty object is never its
    // output.
    if (v.get_object().empty()) return default_given("\"" + key + "\"");
    return true;
  }

  // Rows of a list come in ascending order of their first entry, each once.
  bool row_in_order(int* last, int first, const std::string& what, const char* entry) const {
    // Callers start *last at -1, so a first entry of 0 passes. Rows 0, 3, 7 are accepted; 3 then 3
    // is reported as twice, 3 then 1 as out of order.
    if (first > *last) {
      *last = first;
      return true;
    }
    return fail(what + " lists " + entry + " " + std::to_string(first) + (first == *last ? " twice" : " out of order"));
  }

  // Stores values as it goes, so a refusal may leave *ip partly filled; the caller passes a record
  // of its own local set and drops that set on failure.
  bool internal(const boost::json::value& v, const std::string& key, INTERNAL* ip) const {
    static const INTERNAL k_default;
    if (!record(v, key)) return false;
    for (const auto& member : v.get_object()) {
      const std::string name(member.key());
      const std::string what = "\"" + key + "\" item \"" + name + "\"";
      int value = 0;
      bool known = false;
      for (const INTERNAL_ITEM& item : k_internal_items) {
        if (name != item.name) continue;
        if (!int32(member.value(), what, INT32_MIN, INT32_MAX, &value)) return false;
        if (value == (k_default.*item.get)()) return default_given(what);
        (ip->*item.set)(value);
        known = true;
      }
      // Scalar items are done at this point; what remains is one of the two lists or an unknown
      // name.
      if (known) continue;
      if (name == "counters") {
        const boost::json::array* list = rows(member.value(), what, 10);
        if (list == nullptr) return false;
        int last = -1;
        for (const boost::json::value& row_value : *list) {
          const boost::json::array& row = row_value.get_array();
          int f[10];
          for (size_t i = 0; i < 10; ++i) {
            // Entry 0 is a counter number 0 .. 24, entries 8 and 9 are flags 0 or 1, and the rest
            // may be any 32-bit value.
            const long long lo = i == 0 ? 0 : i >= 8 ? 0 : INT32_MIN;
            const long long hi = i == 0 ? CDB_PLL_COUNTER_COUNT - 1 : i >= 8 ? 1 : INT32_MAX;
            if (!int32(row[i], "an entry of " + what, lo, hi, &f[i])) return false;
          }
          if (!row_in_order(&last, f[0], what, "counter")) return false;
          // Filled by position, so the row layout follows the member order of
          // CDB_PLL_COUNTER_SETTINGS. A new or moved member needs the writer, the width 10 and
          // this line changed together.
          const CDB_PLL_COUNTER_SETTINGS settings{f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8] != 0, f[9] != 0};
          if (settings == CDB_PLL_COUNTER_SETTINGS()) return default_given(what + " row of counter " + std::to_string(f[0]));
          // The results of these setters are not checked, as f[0] was already held within 0 .. 24.
          ip->set_counter_high(f[0], f[1]);
          ip->set_counter_low(f[0], f[2]);
          ip->set_counter_initial(f[0], f[3]);
          ip->set_counter_ph(f[0], f[4]);
          ip->set_counter_mode(f[0], f[5]);
          ip->set_counter_time_delay(f[0], f[6]);
          ip->set_counter_test_source(f[0], f[7]);
          ip->set_counter_use_casc_in(f[0], f[8] != 0);
          ip->set_counter_is_used(f[0], f[9] != 0);
        }
        continue;
      }
      if (name == "clocks") {
        const boost::json::array* list = rows(member.value(), what, 2);
        if (list == nullptr) return false;
        int last = -1;
        for (const boost::json::value& row_value : *list) {
          const boost::json::array& row = row_value.get_array();
          int slot = 0, counter = 0;
          // The counter starts at 0 and not -1, because a slot without a counter has no row.
          if (!int32(row[0], "an output slot of " + what, 0, CDB_PLL_CLOCK_SLOTS - 1, &slot) ||
              !int32(row[1], "a counter of " + what, 0, CDB_PLL_COUNTER_COUNT - 1, &counter)) {
            return false;
          }
          // The range above still lets 12, 18 and 19 through, so they are refused here.
          if (!is_slot(slot)) return fail(what + ": " + std::to_string(slot) + " is not an output slot");
          if (!row_in_order(&last, slot, what, "output slot")) return false;
          ip->set_clk_counter_by_slot(slot, counter);  // the counter rows say whether it is used
        }
        continue;
      }
      return fail("unknown item " + what);
    }
    return true;
  }

  // The float a number reads as, rounded once from its text: a magnitude that rounds to infinity is
  // refused, one too small for a float reads as 0.
  bool float_item(const boost::json::value& v, const std::string& place, const std::string& what,
                  float* out) const {
    if (!v.is_number()) return fail(what + " must be a number");
    // This double serves the magnitude tests only; the stored value comes from the text.
    const double d = v.to_number<double>();
    // An exact tie also counts as overflow, because rounding to even would take it up to 2^128.
    if (std::fabs(d) >= k_float_overflow) return fail(what + " must be a finite float");
    const auto text = floats->find(place);
    if (text == floats->end()) return fail(what + " must be a number");
    const char* end = text->second.data() + text->second.size();
    const std::from_chars_result read = std::from_chars(text->second.data(), end, *out);
    // from_chars gives the same error for too large and too small and leaves *out alone, so the
    // size of d tells them apart. For 1e-60 this sets 0, which external() then refuses as a
    // default value.
    if (read.ec == std::errc::result_out_of_range && std::fabs(d) < 1)
      *out = 0;
    else if (read.ec != std::errc() || read.ptr != end)
      return fail(what + " must be a finite float");
    return true;
  }

  bool external(const boost::json::value& v, const std::string& key, EXTERNAL* ep) const {
    static const EXTERNAL k_default;
    if (!record(v, key)) return false;
    for (const auto& member : v.get_object()) {
      const std::string name(member.key());
      const std::string what = "\"" + key + "\" item \"" + name + "\"";
      bool known = false;
      for (const EXTERNAL_INT_ITEM& item : k_external_ints) {
        if (name != item.name) continue;
        int value = 0;
        if (!int32(member.value(), what, INT32_MIN, INT32_MAX, &value)) return false;
        if (value == (k_default.*item.get)()) return default_given(what);
        (ep->*item.set)(value);
        known = true;
      }
      for (const EXTERNAL_FLOAT_ITEM& item : k_external_floats) {
        if (name != item.name) continue;
        float f = 0;
        // The place must be built just as KEY_ORDER::number builds it, "<record>/<item>", or the
        // text is not found.
        if (!float_item(member.value(), key + "/" + name, what, &f)) return false;
        // Tested after rounding, so a nonzero text that reads as 0 is refused as well; the writer
        // would have left it out.
        if (f == 0) return default_given(what);
        (ep->*item.set)(f);
        known = true;
      }
      for (const EXTERNAL_STRING_ITEM& item : k_external_strings) {
        if (name != item.name) continue;
        if (!member.value().is_string()) return fail(what + " must be a string");
        if (member.value().get_string().empty()) return default_given(what);
        (ep->*item.set)(std::string(member.value().get_string()));
        known = true;
      }
      if (known) continue;
      if (name == "outputs") {
        const boost::json::array* list = rows(member.value(), what, 8);
        if (list == nullptr) return false;
        int last = -1;
        for (const boost::json::value& row_value : *list) {
          const boost::json::array& row = row_value.get_array();
          int f[8];
          for (size_t i = 0; i < 8; ++i) {
            // Entry 0 is the slot, entries 6 and 7 are the flags, and the five between them take
            // any 32-bit value.
            const long long lo = i == 0 || i >= 6 ? 0 : INT32_MIN;
            const long long hi = i == 0 ? CDB_PLL_CLOCK_SLOTS - 1 : i >= 6 ? 1 : INT32_MAX;
            if (!int32(row[i], "an entry of " + what, lo, hi, &f[i])) return false;
          }
          if (!is_slot(f[0])) return fail(what + ": " + std::to_string(f[0]) + " is not an output slot");
          if (!row_in_order(&last, f[0], what, "output slot")) return false;
          // Takes the entries in the member order of CDB_PLL_CLOCK_SETTINGS, so that struct, the
          // writer's row and the width 8 must change together.
          const CDB_PLL_CLOCK_SETTINGS settings{f[1], f[2], f[3], f[4], f[5], f[6] != 0, f[7] != 0};
          if (settings == CDB_PLL_CLOCK_SETTINGS()) return default_given(what + " row of output slot " + std::to_string(f[0]));
          *ep->clock_by_slot(f[0]) = settings;
        }
        continue;
      }
      return fail("unknown item " + what);
    }
    return true;
  }
};

}  // namespace

// The members are appended in the order of k_top_keys, which the reader insists on. Default
// records leave just "{}".
std::string cdb_pll_parameters_to_text(const CDB_ATOM_PLL_PARAMETERS& p) {
  std::string t = "{";
  if (p.pll_type != CDB_PLL_TYPE_INVALID) t += "\"type\":" + std::to_string(p.pll_type);
  if (p.compensate_clock != -1) t += std::string(t.size() > 1 ? "," : "") + "\"compensate\":" + std::to_string(p.compensate_clock);
  append_internal(t, "real_internal", p.real_internal);
  append_internal(t, "user_internal", p.user_internal);
  append_external(t, "real_external", p.real_external);
  append_external(t, "user_external", p.user_external);
  return t + "}";
}

// Accepts a text only when its keys, rows and values are what the writer could have put there,
// though white space is not checked. *out is written on success alone.
bool cdb_pll_parameters_from_text(std::string_view text, CDB_ATOM_PLL_PARAMETERS* out, std::string* error) {
  boost::system::error_code ec;
  boost::json::parse_options options;
  options.max_depth = 8;
  const boost::json::value root = boost::json::parse(boost::json::string_view(text.data(), text.size()), ec, {}, options);
  FLOAT_TEXTS floats;
  // Holds a pointer to floats, which is still empty here; keys_in_order fills it before any float
  // item is read.
  TEXT_READER reader{error, &floats};
  if (ec) return reader.fail("not a JSON text (" + ec.message() + ")");
  if (!root.is_object()) return reader.fail("must be an object");
  // Comes before the values are read, because the tree no longer shows a repeated key and
  // float_item needs the number texts this pass collects.
  if (!keys_in_order(text, error, &floats)) return false;
  CDB_ATOM_PLL_PARAMETERS p;
  // The type and the compensated clock: -1, the default of both, is left out.
  auto set = [&](const boost::json::value& v, const char* what, int hi, int* out) {
    // The range starts at -1 so that a given -1 gets the message about default values instead of
    // the one about the range.
    if (!reader.int32(v, what, -1, hi, out)) return false;
    return *out != -1 || reader.default_given(what);
  };
  for (const auto& member : root.get_object()) {
    const std::string key(member.key());
    if (key == "type") {
      // The enum's MAX is one past the last value, so the type may go up to 16 and the compensated
      // clock up to 17.
      if (!set(member.value(), "\"type\"", CDB_PLL_TYPE_MAX - 1, &p.pll_type)) return false;
    } else if (key == "compensate") {
      if (!set(member.value(), "\"compensate\"", CDB_PLL_CLOCK_TYPE_MAX - 1, &p.compensate_clock)) return false;
    } else if (key == "real_internal" || key == "user_internal") {
      if (!reader.internal(member.value(), key, key == "real_internal" ? &p.real_internal : &p.user_internal)) return false;
    } else if (key == "real_external" || key == "user_external") {
      if (!reader.external(member.value(), key, key == "real_external" ? &p.real_external : &p.user_external)) return false;
    } else {
      return reader.fail("unknown key \"" + key + "\"");
    }
  }
  // With a null out the text is still checked in full, so a caller can use this just to validate.
  if (out != nullptr) *out = std::move(p);
  return true;
}
