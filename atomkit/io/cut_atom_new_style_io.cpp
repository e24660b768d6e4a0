// CUT_ATOM_NEW_STYLE_IO and CUT_ATOM_CORIEL_IO: the IO utility object's operations on new-style IO
// atoms, and the base bodies of the interface (termination of a pad's buffers, DQ flags, VIO).
#include <optional>
#include <string_view>

#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_atom_util.h"
#include "cut_msgr.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/netlist/cdb_hier_source.h"

using platform::cut_io::bool_or_absent;
using platform::cut_io::cga;
using platform::cut_io::enum_or_absent;
using platform::cut_io::int_or_absent;
using platform::cut_io::get_param;
using platform::cut_io::param_is;
using platform::cut_io::set_param;

namespace {

// Ties the text of a dynamic buffer's TERMINATION parameter to the number used as
// DEV_OCT_IMPEDANCE_MATCHING_ENUM. get_termination searches by text and set_termination by number,
// so two texts may share a number, but a text needs a single row to read back clearly.
struct OCT_SYMBOL {
  const char* symbol;
  int value;
};

// Termination symbols of a pure dynamic buffer; the first row of a value is the one written.
constexpr OCT_SYMBOL k_oct_symbols[] = {
    {"TERMINATION_RT_OFF", 1},
    {"TERMINATION_SERIES_OFF", 1},
    {"TERMINATION_RT_DIFF", 4},
    {"TERMINATION_SERIES_34_OHM_CAL", 14},
    {"TERMINATION_SERIES_40_OHM_CAL", 15},
    {"TERMINATION_SERIES_60_OHM_CAL", 17},
    {"TERMINATION_SERIES_80_OHM_CAL", 18},
    {"TERMINATION_SERIES_50_OHM_CAL", 22},
    {"TERMINATION_RT_50_OHM_CAL", 23},
    {"TERMINATION_SERIES_25_OHM_UNCAL", 24},
    {"TERMINATION_SERIES_34_OHM_UNCAL", 25},
    {"TERMINATION_SERIES_40_OHM_UNCAL", 26},
    {"TERMINATION_SERIES_50_OHM_UNCAL", 28},
    {"TERMINATION_SERIES_60_OHM_UNCAL", 29},
    {"TERMINATION_SERIES_120_OHM_UNCAL", 31},
    {"TERMINATION_RT_120_OHM_CAL", 37},
    {"TERMINATION_RT_40_OHM_CAL", 41},
    {"TERMINATION_RT_60_OHM_CAL", 43},
    {"TERMINATION_RT_80_OHM_CAL", 44},
    {"TERMINATION_SERIES_32_OHM_CAL", 47},
    {"TERMINATION_SERIES_32_OHM_UNCAL", 48},
    {"TERMINATION_SERIES_45_OHM_CAL", 49},
    {"TERMINATION_RT_50_OHM_UNCAL", 50},
    {"TERMINATION_RT_100_OHM_CAL", 51},
    {"TERMINATION_SERIES_30_OHM_UNCAL", 54},
};

// The write itself is the asserted condition, so the assertion macro has to evaluate it in every
// build. A refused write is reported with the caller's text; set_termination, by contrast, ignores
// a refusal.
void write_bool(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool value, const char* failure) {
  CUT_IO_ASSERT_TEXT(cga()->set_bool_data(atom, id, value), failure);
}

// Maps a buffer to its pad and hands every other atom back unchanged. An atom that is neither pad
// nor buffer therefore comes through as it is, which is why callers test the result for null and
// for is_io_pad() before using it.
const CDB_ATOM_NODE* pad_of(const CDB_ATOM_NODE* atom) {
  return atom->is_io_ibuf() || atom->is_io_obuf() ? CUT_ATOM_IO::get_pad_from_buffer(atom, true) : atom;
}

}  // namespace

// ---- attributes a loaded design may lack

namespace {

// The places an attribute can be read from. ATOM is the atom in all cases, STORE is the atom
// unless it is pure dynamic, BUFFER prefers the input buffer to the output buffer, and
// OUTPUT_BUFFER looks at the output buffer alone.
enum class WHERE { ATOM, STORE, BUFFER, OUTPUT_BUFFER };
// The value types of the store's accessor stems.
using VALUE_bool = bool;
using VALUE_int = int;
using VALUE_enum = int;

// Where the getter of an attribute reads it for `atom`, as the getters below and in
// cut_atom_io.cpp do: the atom whose store it reads; null when it would read a store but has none to
// read (a pad without buffers for the bus hold); nothing when it answers without the store.
std::optional<const CDB_ATOM_NODE*> holder_of(const CDB_ATOM_NODE* atom, WHERE where) {
  const bool cell = atom->is_io_pad() || atom->is_io_ibuf() || atom->is_io_obuf();
  switch (where) {
    case WHERE::ATOM:
      return atom;
    case WHERE::STORE:
      // Pure dynamic atoms answer from named parameters or a fixed result, as in get_termination
      // and get_weak_pull_up, so there is no store value that could be missing.
      return atom->is_pure_dynamic() ? std::nullopt : std::optional(atom);
    case WHERE::BUFFER: {
      if (!cell) return atom;
      const bool pad = atom->is_io_pad();
      const CDB_ATOM_NODE* ibuf = pad                  ? CUT_ATOM_IO::get_input_buffer(atom)
                                  : atom->is_io_ibuf() ? atom
                                                       : nullptr;
      const CDB_ATOM_NODE* obuf = pad                  ? CUT_ATOM_IO::get_output_buffer(atom)
                                  : atom->is_io_obuf() ? atom
                                                       : nullptr;
      // The input buffer wins when a pad has both, in the same order as get_bus_hold. Changing the
      // order in one place only would make the check look at a different atom from the one the
      // getter reads.
      if (ibuf != nullptr) return atom->is_pure_dynamic() ? std::nullopt : std::optional(ibuf);
      // This is an optional that holds a null pointer, not an empty optional.
      // get_missing_attribute reports the first as missing and skips the second.
      if (obuf == nullptr) return nullptr;
      // A dynamic atom takes an output buffer without the value as off.
      return obuf->is_pure_dynamic() || atom->is_pure_dynamic() ? std::nullopt : std::optional(obuf);
    }
    case WHERE::OUTPUT_BUFFER: {
      const CDB_ATOM_NODE* obuf = atom->is_io_pad()    ? CUT_ATOM_IO::get_output_buffer(atom)
                                  : atom->is_io_obuf() ? atom
                                                       : nullptr;
      // Having no output buffer means there is nothing to check here, whereas the BUFFER case
      // treats a pad without buffers as lacking the value.
      return obuf == nullptr || obuf->is_pure_dynamic() ? std::nullopt : std::optional(obuf);
    }
  }
  return std::nullopt;
}

}  // namespace

// Goes through the attributes in the caller's order and returns the debug name of the first one
// that is absent or out of range, or an empty string when all are present. The order of the list
// decides which name is reported when several are missing.
std::string CUT_ATOM_IO::get_missing_attribute(const CDB_ATOM_NODE* atom,
                                               std::initializer_list<ATTRIBUTE> attributes) {
  CUT_IO_ASSERT(atom != NULL);
  struct ROW {
    platform::CGA_KIND kind;
    int id;
    WHERE where;
    // Whether the holder has a value the getter takes.
    bool (*held)(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* holder);
  };
  // Each row is found by using the ATTRIBUTE value as an index, so the entries of
  // cut_io_attributes.def must stand in the order of that enumeration. A limit of 0 accepts
  // whatever value is held; otherwise the value must lie from 0 to limit - 1. With a limit of 4,
  // for example, 3 is accepted while 4 and -1 count as missing.
  static const ROW k_rows[] = {
#define CUT_IO_ATTRIBUTE(name, stem, kind, id, where, limit)                                                 \
  {platform::kind, id, WHERE::where, [](const CGA_INTERFACE* cga, const CDB_ATOM_NODE* holder) {             \
     VALUE_##stem value{};                                                                                   \
     if (!cga->get_##stem##_data(holder, id, &value)) return false;                                          \
     return (limit) == 0 || (static_cast<long long>(value) >= 0 && static_cast<long long>(value) < (limit)); \
   }},
#include "cut_io_attributes.def"
#undef CUT_IO_ATTRIBUTE
  };
  for (const ATTRIBUTE attribute : attributes) {
    const ROW& row = k_rows[static_cast<size_t>(attribute)];
    const std::optional<const CDB_ATOM_NODE*> holder = holder_of(atom, row.where);
    // An empty optional passes, since the getter needs no stored value. The null test has to come
    // before held(), which would otherwise query the store with a null atom.
    if (holder && (*holder == nullptr || !row.held(cga(), *holder)))
      return platform::cga_id_to_debug_name(row.kind, row.id);
  }
  return {};
}

// Turns the result of get_missing_attribute into a yes or no answer and posts one message about
// the first missing attribute. Further missing ones are not named until that one is present.
bool CUT_ATOM_IO::has_attributes(const CDB_ATOM_NODE* atom, std::initializer_list<ATTRIBUTE> attributes) {
  const std::string missing = get_missing_attribute(atom, attributes);
  if (missing.empty()) return true;
  cut_post_atom_not_supported(atom, "it holds no valid " + missing);
  return false;
}

CUT_ATOM_NEW_STYLE_IO::~CUT_ATOM_NEW_STYLE_IO() = default;
CUT_ATOM_CORIEL_IO::~CUT_ATOM_CORIEL_IO() = default;

// A pin read from a file may hold no reservation: it is not reserved (type 0).
bool CUT_ATOM_NEW_STYLE_IO::is_io_reserved_pin(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom != NULL);
  return enum_or_absent(atom, CGA_ENUM_IO_RESERVED_TYPE, 0, "not reserved") != 0;
}

// Writes reservation type 2. is_io_reserved_pin accepts any type other than 0, so writing type 0
// through set_io_reserved_pin_type makes the pin unreserved again.
void CUT_ATOM_NEW_STYLE_IO::set_io_reserved_pin(CDB_ATOM_NODE* atom) {
  set_io_reserved_pin_type(atom, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(2));
}

void CUT_ATOM_NEW_STYLE_IO::set_io_reserved_pin_type(CDB_ATOM_NODE* atom, CDB_IO_RESERVED_TYPE_ENUM type) {
  CUT_IO_ASSERT(atom != NULL);
  CUT_IO_ASSERT_TEXT(cga()->set_enum_data(atom, CGA_ENUM_IO_RESERVED_TYPE, type),
                     "Failed to set the IO_RESERVED_TYPE property on the given atom through CGA");
}

bool CUT_ATOM_NEW_STYLE_IO::is_io_reserved_pin_type(const CDB_ATOM_NODE* atom, CDB_IO_RESERVED_TYPE_ENUM type) const {
  CUT_IO_ASSERT(atom != NULL);
  // The fallback is 0, so asking for type 0 is true for an atom that holds no reservation at all.
  return enum_or_absent(atom, CGA_ENUM_IO_RESERVED_TYPE, 0, "not reserved") == type;
}

DEV_CURRENT_STRENGTH_ENUM CUT_ATOM_NEW_STYLE_IO::get_current_strength(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom != NULL);
  // The result of the read is not checked, so this initial 0 is what the caller gets when the atom
  // holds no strength.
  int strength = 0;
  cga()->get_enum_data(atom, CGA_ENUM_CURRENT_STRENGTH, &strength);
  return static_cast<DEV_CURRENT_STRENGTH_ENUM>(strength);
}

void CUT_ATOM_NEW_STYLE_IO::set_current_strength(CDB_ATOM_NODE* atom, DEV_CURRENT_STRENGTH_ENUM strength) {
  CUT_IO_ASSERT(atom != NULL);
  CUT_IO_ASSERT_TEXT(cga()->set_enum_data(atom, CGA_ENUM_CURRENT_STRENGTH, strength),
                     "Failed to set the CURRENT_STRENGTH property on the given atom through CGA");
}

DEV_CURRENT_STRENGTH_ENUM CUT_ATOM_NEW_STYLE_IO::translate_current_strength_type(DEV_IO_STANDARD_ENUM standard,
                                                                                 DEV_CURRENT_STRENGTH_ENUM strength,
                                                                                 const DEV_PAD* pad) const {
  return translate_current_strength_type_common_for_new_families(standard, strength, pad);
}

// Reads one of two forms. A pure dynamic buffer holds a text that is looked up in k_oct_symbols,
// so TERMINATION_RT_50_OHM_CAL gives 23; other atoms hold the number itself. The failure results
// differ too: INVALID for a dynamic atom that is no buffer, has no parameter or has an unlisted
// text, but NONE for an ordinary atom without a value.
DEV_OCT_IMPEDANCE_MATCHING_ENUM CUT_ATOM_NEW_STYLE_IO::get_termination(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom != NULL);
  if (atom->is_pure_dynamic()) {
    if (!atom->is_io_ibuf() && !atom->is_io_obuf()) return DEV_OCT_IMPEDANCE_MATCHING_INVALID;
    const CGA_ENUM_VALUE_SYMBOL held = get_param(atom, "TERMINATION");
    if (held.is_null()) return DEV_OCT_IMPEDANCE_MATCHING_INVALID;
    for (const OCT_SYMBOL& row : k_oct_symbols) {
      if (std::string_view(held.cname()) == row.symbol) return static_cast<DEV_OCT_IMPEDANCE_MATCHING_ENUM>(row.value);
    }
    return DEV_OCT_IMPEDANCE_MATCHING_INVALID;
  }
  int oct = DEV_OCT_IMPEDANCE_MATCHING_NONE;
  if (!cga()->get_enum_data(atom, CGA_ENUM_TERMINATION, &oct)) return DEV_OCT_IMPEDANCE_MATCHING_NONE;
  return static_cast<DEV_OCT_IMPEDANCE_MATCHING_ENUM>(oct);
}

// Writes the form that get_termination reads. For a dynamic buffer the number is turned into the
// first matching text, so 23 is stored as TERMINATION_RT_50_OHM_CAL. A dynamic atom that is not a
// buffer is left untouched without a message.
void CUT_ATOM_NEW_STYLE_IO::set_termination(CDB_ATOM_NODE* atom, DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  CUT_IO_ASSERT(atom != NULL);
  if (!atom->is_pure_dynamic()) {
    cga()->set_enum_data(atom, CGA_ENUM_TERMINATION, oct);  // a refused write leaves the atom as it was
    return;
  }
  if (!atom->is_io_ibuf() && !atom->is_io_obuf()) return;
  // The off text depends on the side of the buffer: RT for input, SERIES for output. It stays in
  // place both for NONE and for a number that has no row in the table. Either off text reads back
  // as 1.
  const char* symbol = atom->is_io_ibuf() ? "TERMINATION_RT_OFF" : "TERMINATION_SERIES_OFF";
  if (oct != DEV_OCT_IMPEDANCE_MATCHING_NONE) {
    for (const OCT_SYMBOL& row : k_oct_symbols) {
      if (row.value == oct) {
        symbol = row.symbol;
        break;
      }
    }
  }
  set_param(atom, "TERMINATION", symbol);
}

// Base bodies: the termination of a pad's buffers.

DEV_OCT_IMPEDANCE_MATCHING_ENUM CUT_ATOM_IO::get_input_oct_type(const CDB_ATOM_NODE* pad) const {
  CUT_IO_ASSERT(pad->is_io_pad());
  const CDB_ATOM_NODE* ibuf = get_input_buffer(pad);
  return ibuf ? get_termination(ibuf) : DEV_OCT_IMPEDANCE_MATCHING_NONE;
}

DEV_OCT_IMPEDANCE_MATCHING_ENUM CUT_ATOM_IO::get_output_oct_type(const CDB_ATOM_NODE* pad) const {
  CUT_IO_ASSERT(pad->is_io_pad());
  const CDB_ATOM_NODE* obuf = get_output_buffer(pad);
  return obuf ? get_termination(obuf) : DEV_OCT_IMPEDANCE_MATCHING_NONE;
}

// Stricter than get_input_oct_type: a pad without an input buffer fails the assertion instead of
// being passed over, so callers must know that the buffer exists. The first assertion lets a pin
// through so that the second can report a pin that is not an IO pad with its own text.
void CUT_ATOM_IO::set_input_oct_type(CDB_ATOM_NODE* pad, DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  CUT_IO_ASSERT_TEXT(pad != 0 && (pad->is_io_pad() || pad->is_pin()), "pad != 0 && pad->is_io_pad()");
  CUT_IO_ASSERT_TEXT(pad->is_io_pad(), platform::cut_io::old_style_text("set_input_oct_type"));
  CDB_ATOM_NODE* ibuf = get_input_buffer(pad);
  CUT_IO_ASSERT_TEXT(ibuf != nullptr, "ibuf != nullptr");
  set_termination(ibuf, oct);
}

// Follows the same steps as set_input_oct_type on the output side, and likewise requires the
// output buffer to exist.
void CUT_ATOM_IO::set_output_oct_type(CDB_ATOM_NODE* pad, DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  CUT_IO_ASSERT_TEXT(pad != 0 && (pad->is_io_pad() || pad->is_pin()), "pad != 0 && pad->is_io_pad()");
  CUT_IO_ASSERT_TEXT(pad->is_io_pad(), platform::cut_io::old_style_text("set_output_oct_type"));
  CDB_ATOM_NODE* obuf = get_output_buffer(pad);
  CUT_IO_ASSERT_TEXT(obuf != nullptr, "obuf != nullptr");
  set_termination(obuf, oct);
}

// Reads the setting from one buffer only. When a pad has both, the input buffer decides and the
// output buffer is not consulted, which gives a consistent answer as long as set_bus_hold keeps
// the two equal. holder_of mirrors this choice and has to change with it.
bool CUT_ATOM_NEW_STYLE_IO::get_bus_hold(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom != NULL);
  CUT_IO_ASSERT_TEXT(atom->is_io_pad() || atom->is_io_ibuf() || atom->is_io_obuf(),
                     "get_bus_hold() must be called on PAD/IBUF/OBUF atom");
  const CDB_ATOM_NODE* obuf = atom->is_io_pad() ? get_output_buffer(atom) : atom->is_io_obuf() ? atom : nullptr;
  const CDB_ATOM_NODE* ibuf = atom->is_io_pad() ? get_input_buffer(atom) : atom->is_io_ibuf() ? atom : nullptr;
  // The setting lives on the buffers: a pad read from a file may have none, or buffers without it,
  // and is off.
  if (obuf == nullptr && ibuf == nullptr) {
    cut_post_atom_not_supported(atom, "it has no input or output buffer to hold CGA_BOOL_BUS_HOLD: read as off");
    return false;
  }
  const bool dynamic = atom->is_pure_dynamic();
  if (ibuf != nullptr) {
    return dynamic ? param_is(ibuf, "BUS_HOLD", "BUS_HOLD_ON") : bool_or_absent(ibuf, CGA_BOOL_BUS_HOLD, false, "off");
  }
  // A pure dynamic output buffer has no bus hold parameter to ask for: set_bus_hold writes the
  // parameter on input buffers only.
  if (obuf->is_pure_dynamic()) return false;
  bool on = false;
  // Only a pad gets this far with dynamic set. If the atom were the output buffer itself, obuf
  // would be the same node and the line above would have returned. A missing value counts as off.
  if (dynamic) return cga()->get_bool_data(obuf, CGA_BOOL_BUS_HOLD, &on) && on;
  return bool_or_absent(obuf, CGA_BOOL_BUS_HOLD, false, "off");
}

// Works on the whole pad even when called with a buffer: it goes up to the pad and down to both
// buffers, so a call on the output buffer also changes the input buffer. If the buffer has no pad,
// only the buffer itself is written.
void CUT_ATOM_NEW_STYLE_IO::set_bus_hold(CDB_ATOM_NODE* atom, bool on) {
  CUT_IO_ASSERT(atom != NULL);
  CUT_IO_ASSERT_TEXT(atom->is_io_pad() || atom->is_io_ibuf() || atom->is_io_obuf(),
                     "set_bus_hold() must be called on PAD/IBUF/OBUF atom");
  const CDB_ATOM_NODE* pad = atom->is_io_pad() ? atom : get_pad_from_buffer(atom, true);
  CDB_ATOM_NODE* obuf = pad ? get_output_buffer(pad) : (atom->is_io_obuf() ? atom : nullptr);
  CDB_ATOM_NODE* ibuf = pad ? get_input_buffer(pad) : (atom->is_io_ibuf() ? atom : nullptr);
  CUT_IO_ASSERT_TEXT(obuf != nullptr || ibuf != nullptr,
                     "Can't get the associated input/output buffer atom on the given pad in function set_bus_hold()");
  // For a dynamic atom only the input buffer carries the setting. With an output buffer alone
  // nothing is written, and the call returns without a message.
  if (atom->is_pure_dynamic()) {
    if (ibuf != nullptr) set_param(ibuf, "BUS_HOLD", on ? "BUS_HOLD_ON" : "BUS_HOLD_OFF");
    return;
  }
  const char* failure = "Failed to set the BUS_HOLD property on the given atom through CGA";
  // Both buffers are written because get_bus_hold looks at just one of them; updating a single
  // side could leave a pad and its output buffer giving different answers.
  if (obuf != nullptr) write_bool(obuf, CGA_BOOL_BUS_HOLD, on, failure);
  if (ibuf != nullptr) write_bool(ibuf, CGA_BOOL_BUS_HOLD, on, failure);
}

// A dynamic pad or input buffer is answered from the input buffer's parameter, and a dynamic
// output buffer is off. An ordinary atom is read directly, without moving between pad and buffer,
// so the value must be read from the same atom it was written to.
bool CUT_ATOM_NEW_STYLE_IO::get_weak_pull_up(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom != nullptr);
  if (atom->is_pure_dynamic()) {
    const CDB_ATOM_NODE* ibuf = atom->is_io_ibuf() ? atom : atom->is_io_pad() ? get_input_buffer(atom) : nullptr;
    return ibuf != nullptr && param_is(ibuf, "WEAK_PULL_UP", "WEAK_PULL_UP_ON");
  }
  return bool_or_absent(atom, CGA_BOOL_WEAK_PULL_UP, false, "off");
}

void CUT_ATOM_NEW_STYLE_IO::set_weak_pull_up(CDB_ATOM_NODE* atom, bool on) {
  CUT_IO_ASSERT(atom != nullptr);
  if (atom->is_pure_dynamic()) {
    CDB_ATOM_NODE* ibuf = atom->is_io_ibuf() ? atom : atom->is_io_pad() ? get_input_buffer(atom) : nullptr;
    // A dynamic output buffer, or a dynamic pad without an input buffer, has nowhere to keep the
    // setting. The request is dropped there, and get_weak_pull_up goes on returning false.
    if (ibuf != nullptr) set_param(ibuf, "WEAK_PULL_UP", on ? "WEAK_PULL_UP_ON" : "WEAK_PULL_UP_OFF");
    return;
  }
  write_bool(atom, CGA_BOOL_WEAK_PULL_UP, on, "Failed to set the WEAK_PULL_UP property on the given atom through CGA");
}

int CUT_ATOM_NEW_STYLE_IO::get_num_delay_chains(const CDB_ATOM_NODE* atom, DB_DELAY_CHAIN_TYPE type) const {
  CUT_IO_ASSERT(atom != 0);
  // Only type 8 has a count that depends on the device family. is_delay_chain_applicable uses the
  // same type to ask a fan-out for its chain index, and compares it with 0 and 1.
  return type == 8 ? get_max_pad_to_core_delay_chains(get_family()) : 1;
}

DEV_VOLTAGE_ENUM CUT_ATOM_NEW_STYLE_IO::get_voltage_at_power_bonded_vref_pin(unsigned pin,
                                                                            const CDB_ATOM_NETLIST* netlist) const {
  return get_voltage_at_power_bonded_vref_pin_for_new_families(pin, netlist);
}

// Either a plain flip-flop or a DDIO atom counts as the register; the output enable and input
// versions below work in the same way. The *_ff_powers_up methods are narrower and consider
// flip-flops only.
bool CUT_ATOM_NEW_STYLE_IO::has_output_register(const CDB_ATOM_NODE* pad) const {
  CUT_IO_ASSERT((pad != 0) && pad->is_io_pad());
  return get_out_ff_from_pad(pad) != nullptr || get_ddio_out_from_pad(pad) != nullptr;
}

bool CUT_ATOM_NEW_STYLE_IO::has_oe_register(const CDB_ATOM_NODE* pad) const {
  CUT_IO_ASSERT((pad != 0) && pad->is_io_pad());
  return get_oe_ff_from_pad(pad) != nullptr || get_ddio_oe_from_pad(pad) != nullptr;
}

bool CUT_ATOM_NEW_STYLE_IO::has_input_register(const CDB_ATOM_NODE* pad) const {
  CUT_IO_ASSERT((pad != 0) && pad->is_io_pad());
  return get_in_ff_from_pad(pad) != nullptr || get_ddio_in_from_pad(pad) != nullptr;
}

namespace {

// The register behind an input of the output buffer, when it is a flip-flop of the element given.
const CDB_ATOM_NODE* reg_behind(const CDB_ATOM_NODE* obuf, int port, int element) {
  if (obuf == nullptr) return nullptr;
  // Connected through a blackbox whose inside drives nothing, the input has no register behind it.
  const CDB_ATOM_NODE* reg =
      cdb_hier_get_source_node(obuf->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(port), 0));
  return reg != nullptr && reg->is_ff() && reg->get_location_element() == element ? reg : nullptr;
}

// A missing register and one that powers up low both give false. Callers that need to tell them
// apart have to look for the register separately.
bool powers_up_high(const CDB_ATOM_NODE* reg) {
  return reg != nullptr && reg->get_power_up_level() != 0;
}

}  // namespace

bool CUT_ATOM_NEW_STYLE_IO::get_out_ff_powers_up(const CDB_ATOM_NODE* pad) const {
  CUT_IO_ASSERT(pad != nullptr);
  // Port 9 goes with element 654 here, and port 22 with element 655 in get_oe_ff_powers_up. The
  // two numbers belong together: mixing the pairs would find no register and answer false.
  return powers_up_high(reg_behind(get_output_buffer(pad), 9, 654));
}

bool CUT_ATOM_NEW_STYLE_IO::get_oe_ff_powers_up(const CDB_ATOM_NODE* pad) const {
  CUT_IO_ASSERT(pad != nullptr);
  return powers_up_high(reg_behind(get_output_buffer(pad), 22, 655));
}

// The input register is driven by the buffer, so the search runs forward through the fan-out,
// unlike reg_behind, which goes back to a source.
bool CUT_ATOM_NEW_STYLE_IO::get_in_ff_powers_up(const CDB_ATOM_NODE* pad) const {
  CUT_IO_ASSERT((pad != 0) && pad->is_io_pad());
  const CDB_ATOM_NODE* ibuf = get_input_buffer(pad);
  const CDB_ATOM_OTERM* o = ibuf ? ibuf->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(114), 0) : nullptr;
  if (o == nullptr) return false;
  for (auto it = o->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != o->end_iterm_fanout(); ++it) {
    const CDB_ATOM_NODE* reg = (*it)->get_my_node();
    // The first flip-flop at element 653 settles the answer, even when it powers up low; later
    // fan-outs are not examined.
    if (reg->is_ff() && reg->get_location_element() == 653) return powers_up_high(reg);
  }
  return false;
}

// The status is the whole answer: the bool pointer is never written here or in the two methods
// below. A caller must check for NOT_SUPPORTED before reading its variable.
CUT_IO_SUPPORT CUT_ATOM_NEW_STYLE_IO::get_output_powers_up(const CDB_ATOM_NODE*, bool*) const {
  return CUT_IO_SUPPORT::NOT_SUPPORTED;
}
CUT_IO_SUPPORT CUT_ATOM_NEW_STYLE_IO::get_oe_powers_up(const CDB_ATOM_NODE*, bool*) const {
  return CUT_IO_SUPPORT::NOT_SUPPORTED;
}
CUT_IO_SUPPORT CUT_ATOM_NEW_STYLE_IO::get_input_powers_up(const CDB_ATOM_NODE*, bool*) const {
  return CUT_IO_SUPPORT::NOT_SUPPORTED;
}
CUT_IO_SUPPORT CUT_ATOM_NEW_STYLE_IO::cut_support_unavailable() const {
  return CUT_IO_SUPPORT::NOT_SUPPORTED;
}
CUT_IO_SUPPORT CUT_ATOM_NEW_STYLE_IO::feature_unsupported_for_family() const {
  return CUT_IO_SUPPORT::NOT_SUPPORTED;
}

bool CUT_ATOM_NEW_STYLE_IO::is_levelshifter_config(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT_TEXT(atom != nullptr && (atom->is_io_pad() || atom->is_io_ibuf() || atom->is_io_obuf()),
                     "is_levelshifter_config() must be called on PAD/IBUF/OBUF atom");
  // An input buffer rules the configuration out at once, whether the atom is that buffer or a pad
  // that has one. From here on an output buffer is required, so a pad with no buffers at all fails
  // the assertion below.
  if (atom->is_io_ibuf() || (atom->is_io_pad() && get_input_buffer(atom) != nullptr)) return false;
  const CDB_ATOM_NODE* obuf = atom->is_io_pad() ? get_output_buffer(atom) : atom;
  CUT_IO_ASSERT_TEXT(obuf != nullptr,
                     "Can't get the associated output buffer atom on the given pad in function is_levelshifter_config()");
  int usage = 0;
  // A buffer without a usage value gives false, because the read has to succeed before the
  // comparison with 5 counts.
  return cga()->get_enum_data(obuf, CGA_ENUM_BUFFER_USAGE, &usage) && usage == 5;
}

bool CUT_ATOM_NEW_STYLE_IO::is_hssi_pin(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom != NULL);
  // Although only null is tested here, both calls assert that the atom is a pad, so a buffer must
  // not be passed in.
  return is_hssi_pos(atom) || is_hssi_neg(atom);
}

bool CUT_ATOM_NEW_STYLE_IO::is_hssi_pos(const CDB_ATOM_NODE* pad) const {
  CUT_IO_ASSERT_TEXT(pad != nullptr && pad->is_io_pad(), "is_hssi_pos() is called on non PAD atom");
  return bool_or_absent(pad, CGA_BOOL_HSSI_POS, false, "false");
}

bool CUT_ATOM_NEW_STYLE_IO::is_hssi_neg(const CDB_ATOM_NODE* pad) const {
  CUT_IO_ASSERT_TEXT(pad != nullptr && pad->is_io_pad(), "is_hssi_neg() is called on non PAD atom");
  return bool_or_absent(pad, CGA_BOOL_HSSI_NEG, false, "false");
}

// Changes this one flag and leaves HSSI_NEG alone. To switch a pad from one polarity to the other,
// the caller has to clear the old flag as well, or is_hssi_pos and is_hssi_neg will both be true.
void CUT_ATOM_NEW_STYLE_IO::set_hssi_pos(CDB_ATOM_NODE* pad, bool on) {
  CUT_IO_ASSERT_TEXT(pad != nullptr && pad->is_io_pad(), "set_hssi_pos() is called on non PAD atom");
  write_bool(pad, CGA_BOOL_HSSI_POS, on, "Failed to set the HSSI_POS property on the given atom through CGA");
}

void CUT_ATOM_NEW_STYLE_IO::set_hssi_neg(CDB_ATOM_NODE* pad, bool on) {
  CUT_IO_ASSERT_TEXT(pad != nullptr && pad->is_io_pad(), "set_hssi_neg() is called on non PAD atom");
  write_bool(pad, CGA_BOOL_HSSI_NEG, on, "Failed to set the HSSI_NEG property on the given atom through CGA");
}

CDB_ATOM_NODE* CUT_ATOM_NEW_STYLE_IO::get_complement_io(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom != NULL);
  // -1 (unset, also when a pad read from a file holds none) and any id that names no atom: no
  // complement.
  const int id = int_or_absent(atom, CGA_INT_COMPLEMENT_IO, -1, "no complement");
  if (id < 0 || atom->get_parent_netlist() == nullptr) return nullptr;
  // The stored number is an atom id that is looked up in this atom's own netlist, so the link has
  // a meaning only between atoms of the same netlist.
  return atom->get_parent_netlist()->get_atom_by_id(static_cast<unsigned>(id));
}

// Stores the link in one direction. If the complement has id 42, this atom holds 42 and the
// complement is unchanged, so linking a pair both ways takes a second call with the arguments
// exchanged.
void CUT_ATOM_NEW_STYLE_IO::set_complement_io(CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* complement) {
  CUT_IO_ASSERT(atom != NULL);
  CUT_IO_ASSERT(complement != NULL);
  CUT_IO_ASSERT_TEXT(cga()->set_int_data(atom, CGA_INT_COMPLEMENT_IO, static_cast<int>(complement->get_id())),
                     "Failed to set the COMPLEMENT_IO property on the given atom through CGA");
}

bool CUT_ATOM_NEW_STYLE_IO::is_pll_compensated(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom != NULL);
  return bool_or_absent(atom, CGA_BOOL_PLL_COMPENSATED, false, "false");
}

void CUT_ATOM_NEW_STYLE_IO::set_pll_compensated(CDB_ATOM_NODE* atom, bool on) {
  CUT_IO_ASSERT(atom != NULL);
  write_bool(atom, CGA_BOOL_PLL_COMPENSATED, on, "Failed to set the PLL_COMPENSATED property on the given atom through CGA");
}

// Decides whether the input buffer's output reaches anything that counts as core logic. It walks
// the fan-out and returns true at the first load that qualifies. A pad without an input buffer,
// without that output or marked as DQS has no such path.
bool CUT_ATOM_NEW_STYLE_IO::has_input_path_to_core(const CDB_ATOM_NODE* atom) const {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_BASIC_INFO* info = device ? device->get_basic_info() : nullptr;
  // The flag is checked for validity before it is read. Without a device, or on one that does not
  // know the flag, it is false and the stricter test for IO registers below applies.
  const bool every_fanout = info != nullptr && info->is_valid_bool_enum(DEV_BASIC_INFO_BOOL_HAS_INPUT_PATH_TO_CORE) &&
                            info->get_bool_data(DEV_BASIC_INFO_BOOL_HAS_INPUT_PATH_TO_CORE);
  CUT_IO_ASSERT(atom != 0);
  const CDB_ATOM_NODE* pad = pad_of(atom);
  CUT_IO_ASSERT_TEXT(pad != nullptr && pad->is_io_pad(), "atom->is_io_pad()");
  const CDB_ATOM_NODE* ibuf = get_input_buffer(pad);
  const CDB_ATOM_OTERM* o = ibuf ? ibuf->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(114), 0) : nullptr;
  if (o == nullptr || is_dqs(pad)) return false;
  for (auto it = o->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != o->end_iterm_fanout(); ++it) {
    const CDB_ATOM_ITERM* iterm = *it;
    CUT_IO_ASSERT(iterm != 0);
    const CDB_ATOM_NODE* dst_atom = iterm->get_my_node();
    CUT_IO_ASSERT(dst_atom != 0);
    // These three PLL inputs do not count as a path to the core, even when every_fanout is set.
    // Another input of the same PLL still does.
    if (dst_atom->is_pll() && (platform::cut_io::serves(iterm, 57) ||
                               platform::cut_io::serves(iterm, 179) ||
                               platform::cut_io::serves(iterm, 7)))
      continue;
    if (every_fanout) return true;
    // The load must be reached through its data input as well as be an input register. An IO_IN_FF
    // flip-flop fed at another port therefore counts as core logic. If the buffer's only load is
    // the data input of such a flip-flop, the answer is false, but true when every_fanout is set.
    const bool io_register = platform::cut_io::serves(iterm, DB_DATA_IN) &&
                             ((dst_atom->is_ff() && platform::cut_atom_mode_value(dst_atom) == IO_IN_FF) ||
                              dst_atom->is_ddio_in());
    if (!io_register) return true;
  }
  return false;
}

namespace {

// The first further atom kind takes the input buffer at its data input; the second has the delay
// control inputs 14525 .. 14539.
bool is_first_further_kind(const CDB_ATOM_NODE* atom) {
  return atom->is_ddio_in() || (atom->is_ff() && platform::cut_atom_mode_value(atom) == IO_IN_FF);
}
bool is_second_further_kind(const CDB_ATOM_NODE* atom) {
  // Probes only the first port of the range to recognise the kind; the 449 case then tests the
  // ports one by one to see which of them the fan-out serves.
  return atom->implements(static_cast<DB_INPUT_PORT_TYPE>(14525));
}

}  // namespace

// Tells whether a delay chain setting has any effect on the pad, judged from how its buffers are
// connected. 430 and 431 depend on what drives the output buffer, and 446 to 449 on what the input
// buffer feeds. Either a pad or one of its buffers may be passed, since the work starts from the
// pad.
bool CUT_ATOM_NEW_STYLE_IO::is_delay_chain_applicable(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM setting) const {
  CUT_IO_ASSERT(atom != 0);
  const CDB_ATOM_NODE* pad = pad_of(atom);
  CUT_IO_ASSERT_TEXT(pad != nullptr && pad->is_io_pad(), "atom->is_io_pad()");
  const CDB_ATOM_NODE* ibuf = get_input_buffer(pad);
  const CDB_ATOM_NODE* obuf = get_output_buffer(pad);
  const CDB_ATOM_NODE* out_reg = obuf ? get_out_reg_from_obuf(obuf) : nullptr;
  const CDB_ATOM_OTERM* ibuf_out = ibuf ? ibuf->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(114), 0) : nullptr;
  // Uses obuf without a null test, so the 430 and 431 cases must check the buffer before calling
  // it. It is true only when the driver is a PLL and the source terminal is one of its two clock
  // output kinds.
  const auto fed_by_pll_clock = [obuf] {
    const CDB_ATOM_OTERM* source =
        cdb_hier_get_source_oterm(obuf->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(9), 0), false);
    return source != nullptr && source->get_my_node()->is_pll() &&
           (platform::cut_io::serves(source, DB_CLOCK_OUT) || platform::cut_io::serves(source, DB_EXTCLK));
  };
  // Expects ibuf_out to be non-null, so each case tests that first. One fan-out that passes the
  // test is enough.
  const auto any_fanout = [ibuf_out](auto test) {
    for (auto it = ibuf_out->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != ibuf_out->end_iterm_fanout(); ++it) {
      if (test(*it)) return true;
    }
    return false;
  };
  switch (static_cast<int>(setting)) {
    case 430:
      return obuf != nullptr && !fed_by_pll_clock();
    case 431: {
      if (obuf == nullptr) return false;
      const CDB_ATOM_ITERM* oe = obuf->get_input_term_by_type(DB_OUTPUT_ENABLE, 0);
      if (oe == nullptr || !oe->is_connected(false)) {
        // Without a connected output enable the chain normally does not apply. The exception is
        // family 54 with no output register, which goes on to the PLL test; in family 54 with a
        // register, or in another family, the answer is false.
        if (get_family() != 54 || out_reg != nullptr) return false;
      }
      return !fed_by_pll_clock();
    }
    case 446:
    case 447: {
      if (!has_input_path_to_core(pad) || ibuf_out == nullptr) return false;
      // Setting 446 stands for chain index 0 and 447 for index 1. At least one fan-out must use
      // that index, so a pad whose loads all have index 0 gives true for 446 and false for 447.
      const int index = setting == 446 ? 0 : 1;
      return any_fanout([index](const CDB_ATOM_ITERM* iterm) { return iterm->get_delay_chain_index(8) == index; });
    }
    case 448:
      return ibuf_out != nullptr && any_fanout([](const CDB_ATOM_ITERM* iterm) {
               // Both halves are needed: the kind test looks only at the atom, so without the port
               // test a register reached through some other input would count too.
               return platform::cut_io::serves(iterm, DB_DATA_IN) && is_first_further_kind(iterm->get_my_node());
             });
    case 449:
      return ibuf_out != nullptr && any_fanout([](const CDB_ATOM_ITERM* iterm) {
               if (!is_second_further_kind(iterm->get_my_node())) return false;
               // Both ends are included, which makes 15 ports. Matching any one of them is enough.
               for (int port = 14525; port <= 14539; ++port) {
                 if (platform::cut_io::serves(iterm, port)) return true;
               }
               return false;
             });
    default:
      CUT_IO_ASSERT_TEXT(false, "Unknown Delay Chain for Coriel");
      return false;
  }
}

// The read result is ignored, so an atom without the setting returns 0, the same as one where 0
// was stored. No check is made that the chain applies to the atom.
unsigned CUT_ATOM_NEW_STYLE_IO::get_delay_chain_setting(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM setting) const {
  unsigned value = 0;
  cga()->get_uint_data(atom, setting, &value);
  return value;
}

std::string CUT_ATOM_NEW_STYLE_IO::get_delay_chain_setting_string(const CDB_ATOM_NODE* atom,
                                                                  CGA_UINT_DATA_ENUM setting) const {
  return std::to_string(get_delay_chain_setting(atom, setting));
}

bool CUT_ATOM_IO::is_dq(const CDB_ATOM_NODE* /*atom*/) const {
  return false;
}
bool CUT_ATOM_IO::is_dqs(const CDB_ATOM_NODE* /*atom*/) const {
  return false;
}
// The base setters discard the request, in keeping with is_dq and is_dqs above, which answer false
// for every atom. A class that overrides the setters has to override the getters as well for a
// written value to be seen.
void CUT_ATOM_IO::set_dq(CDB_ATOM_NODE* /*atom*/, bool /*on*/) {}
void CUT_ATOM_IO::set_dqs(CDB_ATOM_NODE* /*atom*/, bool /*on*/) {}

bool CUT_ATOM_NEW_STYLE_IO::is_dq(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom != NULL);
  return bool_or_absent(atom, CGA_BOOL_IS_DQ, false, "false");
}
bool CUT_ATOM_NEW_STYLE_IO::is_dqs(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom != NULL);
  return bool_or_absent(atom, CGA_BOOL_IS_DQS, false, "false");
}
void CUT_ATOM_NEW_STYLE_IO::set_dq(CDB_ATOM_NODE* atom, bool on) {
  CUT_IO_ASSERT(atom != NULL);
  write_bool(atom, CGA_BOOL_IS_DQ, on, "Failed to set the IS_DQ property on the given atom through CGA");
}
// This flag reaches further than its getter: has_input_path_to_core returns false for a pad marked
// as DQS, which in turn makes delay chain settings 446 and 447 inapplicable.
void CUT_ATOM_NEW_STYLE_IO::set_dqs(CDB_ATOM_NODE* atom, bool on) {
  CUT_IO_ASSERT(atom != NULL);
  write_bool(atom, CGA_BOOL_IS_DQS, on, "Failed to set the IS_DQS property on the given atom through CGA");
}

// RUP/RDN and VIO pads are read from the device pad at the atom's location.
bool CUT_ATOM_IO::is_rup_or_rdown_pin(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom != NULL);
  // The answer depends on placement. With no current device or an unplaced atom there is no device
  // pad to ask and the result is false, so a result taken before placement should not be kept.
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_PAD* pad = device && atom->is_placed() ? device->get_pad_info()->get_pad_by_global_id(atom->get_location_index())
                                                   : nullptr;
  const auto flag = [pad](DEV_PAD_BOOL_DATA_ENUM id) { return pad->is_valid_bool_enum(id) && pad->get_bool_data(id); };
  // The null test must stay first, because flag() uses the pad without checking it. Either of the
  // two flags is sufficient.
  return pad != nullptr && (flag(DEV_PAD_BOOL_RUP) || flag(DEV_PAD_BOOL_RDN));
}

bool CUT_ATOM_IO::is_vio(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom != NULL);
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  // Finds the device pad by location as is_rup_or_rdown_pin does, so an unplaced atom is not VIO
  // either.
  const DEV_PAD* pad = device && atom->is_placed() ? device->get_pad_info()->get_pad_by_global_id(atom->get_location_index())
                                                   : nullptr;
  const auto flag = [pad](DEV_PAD_BOOL_DATA_ENUM id) { return pad->is_valid_bool_enum(id) && pad->get_bool_data(id); };
  return pad != nullptr && (flag(DEV_PAD_BOOL_VIO_A) || flag(DEV_PAD_BOOL_VIO_B));
}

int CUT_ATOM_IO::get_output_enable_group_id(CDB_ATOM_NODE* pad_atom) const {
  CUT_IO_ASSERT(pad_atom != NULL && pad_atom->is_pin());
  HDB_INSTANCE_NAME* iname = platform::cut_get_atom_iname(pad_atom);
  // A pin whose name the name tree refused (a netlist file's text with a control character) has no
  // assignments of its own, so no output-enable group.
  if (iname == nullptr) {
    cut_post_atom_not_supported(pad_atom, "it has no instance name; it is taken to be in no output enable group");
    return -1;
  }
  const HDB_INT_OPTION* option = HDB_INT_OPTION::get_single_option(iname, ACF_VAR_OUTPUT_ENABLE_GROUP, true);
  // -1 means no group, both here and for a pin without an instance name, so callers have one value
  // to test for.
  return option != nullptr ? option->get_value() : -1;
}

// Converts a name to a standard in steps: an unknown name gives INVALID, NONE is returned as it
// is, and other standards are checked against the default descriptors, where a sibling number may
// take their place.
DEV_IO_STANDARD_ENUM CUT_ATOM_NEW_STYLE_IO::get_io_standard(const char* name) {
  CUT_IO_ASSERT(name != NULL);
  const std::string text = name;
  if (!dstr_exists_dev_io_standard_enum_by_string(text)) return DEV_IO_STANDARD_INVALID;
  const DEV_IO_STANDARD_ENUM user_iostd = dstr_get_dev_io_standard_enum_by_string(text);
  // NONE has to leave before the assertion below, whose range starts just above it.
  if (user_iostd == DEV_IO_STANDARD_NONE) return user_iostd;
  CUT_IO_ASSERT(user_iostd > DEV_IO_STANDARD_NONE && user_iostd < DEV_IO_STANDARD_GENERIC);
  // The table is filled on the first call that needs it and reused while it is not empty. It is
  // sized to DEV_IO_STANDARD_MAX before the call because the descriptors are written through a raw
  // pointer and indexed by standard number.
  if (m_default_descs.empty()) {
    m_default_descs.assign(DEV_IO_STANDARD_MAX, nullptr);
    find_default_io_std_descriptor(m_default_descs.data(), nullptr);
  }
  if (m_default_descs[user_iostd] != nullptr) return user_iostd;
  // Standards some devices know only under a sibling's number.
  static constexpr std::pair<int, int> k_replacements[] = {{4, 5}, {6, 7}, {16, 17}, {19, 20}};
  for (const auto& [from, to] : k_replacements) {
    // The sibling is used only when it has a descriptor itself. For standard 4 without a
    // descriptor, the result is 5 if 5 has one; otherwise it remains 4.
    if (user_iostd == from && m_default_descs[to] != nullptr) return static_cast<DEV_IO_STANDARD_ENUM>(to);
  }
  // Reached when neither the standard nor a sibling has a default descriptor. A result other than
  // INVALID therefore shows that the name is known, not that a descriptor was found for it.
  return user_iostd;
}
