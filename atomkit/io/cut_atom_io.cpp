// CUT_ATOM_IO: the factory, the tables built at load, the IO-standard and termination vocabulary
// (symbols, classification, twins, descriptors, drive strength) and the electrical settings.
#include "cut_atom_io.h"

#include <algorithm>
#include <array>
#include <boost/regex.hpp>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "atomkit/core/cut_load.h"
#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_data.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_post.h"

using platform::cut_io::get_param;
using platform::cut_io::param_is;
using platform::cut_io::set_param;

namespace platform::cut_io {

// Gives a null symbol when the atom has no dynamic view, so callers test is_null() before they
// read cname(). The value readers below (param_is, value_of, to_enum) treat that null as "no
// setting" and pick their own answer for it.
CGA_ENUM_VALUE_SYMBOL get_param(const CDB_ATOM_NODE* atom, const char* name) {
  const CDB_ATOM_DYNAMIC* dynamic = atom->cast_to_dynamic();
  return dynamic ? dynamic->get_enum_parameter_value(CGA_PARAM_SYMBOL::use(name)) : CGA_ENUM_VALUE_SYMBOL();
}

// False covers two cases, another value held and no value held. A caller that must tell them apart
// has to test both values, as get_rzq_id does: RZQ0 gives 0, RZQ1 gives 1, and neither gives -1.
bool param_is(const CDB_ATOM_NODE* atom, const char* name, const char* value) {
  const CGA_ENUM_VALUE_SYMBOL held = get_param(atom, name);
  return !held.is_null() && std::string_view(held.cname()) == value;
}

// An atom without a dynamic view is left alone and the caller is not told. Setters that must also
// reach static atoms therefore branch on is_pure_dynamic() first and write through cga() for the
// others, as set_slew_rate and set_open_drain do.
void set_param(CDB_ATOM_NODE* atom, const char* name, CGA_ENUM_VALUE_SYMBOL value) {
  CDB_ATOM_DYNAMIC* dynamic = atom->cast_to_dynamic();
  if (dynamic != nullptr) dynamic->set_enum_parameter_value(CGA_PARAM_SYMBOL::use(name), value);
}

void set_param(CDB_ATOM_NODE* atom, const char* name, const char* value) {
  set_param(atom, name, CGA_ENUM_VALUE_SYMBOL::use(value));
}

// The current interface is asked for at each call and not kept, so no stale pointer outlives a
// change of the current interface. Callers use the result without a null test because a null one
// ends in the assert here.
CGA_INTERFACE* cga() {
  CGA_INTERFACE* cga = cga_current_interface();
  CUT_IO_ASSERT_TEXT(cga != nullptr, "cga_current_interface() != nullptr");
  return cga;
}

// Builds the message text and does nothing else; get "f" and it gives "f() can only be used on
// ...". Raising the error is left to the caller.
std::string old_style_text(const char* operation) {
  return std::string(operation) + "() can only be used on new style IO starting from Coriel and beyond.";
}

}  // namespace platform::cut_io

// ---------------------------------------------------------------------------------------------
// Tables of the IO sources, built when the library loads (function-local statics made by the
// load-time object below, so their order is the order of this file).

namespace {

// The index is the position in the table, 0 to 4, and is not range-checked. Group 1 is the ohms in
// each pattern. In pattern 1 the calibration suffix is optional, so it takes
// SERIES_50_OHMS_WITH_CALIBRATION and also the bare SERIES_50_OHMS. Pattern 4 takes just the bare
// form, which lets callers subtract it from pattern 1.
const CUT_ATOM_IO::REGEX& regex_of(int which) {
  static const std::array<CUT_ATOM_IO::REGEX, 5> s_patterns = {
      CUT_ATOM_IO::REGEX("PARALLEL_(\\d+)_OHM(S)?_WITH_CALIBRATION$"),
      CUT_ATOM_IO::REGEX("SERIES_(\\d+)_OHM(S)?(_WITH_CALIBRATION$)?"),
      CUT_ATOM_IO::REGEX("PARALLEL_(\\d+)_OHM(S)?_WITHOUT_CALIBRATION$"),
      CUT_ATOM_IO::REGEX("SERIES_(\\d+)_OHM(S)?_WITHOUT_CALIBRATION$"),
      CUT_ATOM_IO::REGEX("SERIES_(\\d+)_OHM(S)?$"),
  };
  return s_patterns[static_cast<size_t>(which)];
}

// The member defaults repeat the fallbacks given to cfg_is_on() in io_switches(); change a default
// in both places.
struct IO_SWITCHES {
  bool allow_cascaded_pll_in_cpa = true;
  bool allow_ram_dsp_in_cpa = false;
  bool all_uib_buf_midstack = false;
};

// The three switches are read from the configuration once, at the first call, which the load-time
// constructor makes. A configuration change after that has no effect on the answers.
const IO_SWITCHES& io_switches() {
  static const IO_SWITCHES s_switches = [] {
    IO_SWITCHES s;
    s.allow_cascaded_pll_in_cpa = cfg_is_on("a2t_allow_cascaded_pll_in_cpa_compensation", true).value();
    s.allow_ram_dsp_in_cpa = cfg_is_on("a2t_allow_ram_dsp_in_cpa_compensation", false).value();
    s.all_uib_buf_midstack = cfg_is_on("cut_all_uib_buf_considered_midstack", false).value();
    return s;
  }();
  return s_switches;
}

}  // namespace

// Step 6 of the library's load sequence (atomkit/core/cut_load_steps.def) builds every table once,
// in this order, and gives the core the family IO utility it owns.
CUT_IO_LOAD_TIME::CUT_IO_LOAD_TIME() {
  // The first call builds the whole pattern array; the calls for 1 to 4 just index it. Because the
  // array is a function-local static, a caller that comes before this constructor still finds it
  // built.
  for (int i = 0; i < 5; ++i) regex_of(i);
  io_switches();
  cut_io_detached_atoms();
  // A null result tells the core that the family has no IO utility. is_available() accepts
  // whatever family it is given at present, so the null branch matters once it starts to refuse
  // some.
  create_util = [](MEM_SEGMENT* segment, int base_family) -> CUT_ATOM_IO* {
    return CUT_ATOM_IO::is_available(base_family) ? CUT_ATOM_IO::create_util(segment, base_family, false)
                                                  : nullptr;
  };
  // Counterpart of create_util, which hands out an object made with new: the holder must give it
  // back through this hook once and not use it afterwards. A null pointer is harmless here.
  destroy_util = [](CUT_ATOM_IO* io) { delete io; };
  // The three false flags ask for the pin's own names without those of a partner pin. The
  // collector clears the vector first, so names the caller already had in it are lost.
  collect_pin_assignment_names = [](CUT_ATOM_IO* io, CDB_ATOM_NODE* pin,
                                    std::vector<HDB_INSTANCE_NAME*>* names) {
    io->collect_all_inames_for_io_assignments_reading(pin, names, false, false, false);
  };
}

bool cut_io_all_uib_buf_midstack() { return io_switches().all_uib_buf_midstack; }
// The name shown in messages. The preferred output term's name is used when it has one; a pin
// without such a term, or with an unnamed one, is shown by its hierarchical path instead.
std::string platform::cut_io::pin_name(const CDB_ATOM_NODE* pin) {
  const CDB_ATOM_OTERM* oterm = pin->get_preferred_oterm();
  return oterm != nullptr && oterm->get_name_index() != CDB_ATOM_OTERM::kNoName ? oterm->get_name()
                                                                                : pin->get_string_hpath();
}

void platform::cut_io::report_input_driver(const CDB_ATOM_NODE* atom, const std::string& input,
                                           const CDB_ATOM_NODE* driver, const std::string& wanted,
                                           const std::string& instead) {
  const std::string by = driver == nullptr ? std::string("no atom")
                                           : "\"" + driver->get_string_hpath() + "\" of type " +
                                                 cdb_atom_type_name(driver->get_atom_type());
  const std::string kind = wanted.empty() ? std::string() : ", not by " + wanted;
  cut_post_atom_not_supported(atom, "its " + input + " input is driven by " + by + kind + "; " + instead);
}

// Differs from report_input_driver in how it uses `wanted`: the text appears when there is a load,
// as "of type T, not W", and is dropped for a null load, which reads "feeds no atom".
void platform::cut_io::report_output_load(const CDB_ATOM_NODE* atom, const std::string& output,
                                          const CDB_ATOM_NODE* load, const std::string& wanted,
                                          const std::string& instead) {
  const std::string feeds = load == nullptr ? std::string("no atom")
                                            : "\"" + load->get_string_hpath() + "\" of type " +
                                                  cdb_atom_type_name(load->get_atom_type()) + ", not " + wanted;
  cut_post_atom_not_supported(atom, "its " + output + " output feeds " + feeds + "; " + instead);
}

namespace {

// `answer` is the wording of the value the caller goes on with. Nothing compares the two, so a
// caller that changes its fallback value must change this text as well.
void report_absent(const CDB_ATOM_NODE* holder, platform::CGA_KIND kind, int id, const char* answer) {
  cut_post_atom_not_supported(holder, "it holds no valid " + platform::cga_id_to_debug_name(kind, id) + ": read as " +
                                          answer);
}

}  // namespace

namespace {

// The value `read` gives, else `absent` with the holder reported.
template <typename VALUE, typename READ>
VALUE held_or_absent(const CDB_ATOM_NODE* holder, platform::CGA_KIND kind, int id, VALUE absent, const char* answer,
                     READ read) {
  VALUE value{};
  if (read(&value)) return value;
  // The report is made at each failed read, not once per atom. A caller that needs the same datum
  // several times should read it once and keep it, as the reservation in
  // setup_bitlevel_drive_strengths is kept.
  report_absent(holder, kind, id, answer);
  return absent;
}

}  // namespace

// This function and the two after it differ in the kind of datum they read. `absent` is the value
// returned when the holder has none and `answer` is its wording in the report: get_open_drain
// passes false with "off", get_slew_rate passes -1 with "-1 (no setting)".
bool platform::cut_io::bool_or_absent(const CDB_ATOM_NODE* holder, CGA_BOOL_DATA_ENUM id, bool absent,
                                      const char* answer) {
  return held_or_absent(holder, platform::CGA_KIND_BOOL, id, absent, answer,
                        [&](bool* value) { return cga()->get_bool_data(holder, id, value); });
}

int platform::cut_io::int_or_absent(const CDB_ATOM_NODE* holder, CGA_INT_DATA_ENUM id, int absent,
                                    const char* answer) {
  return held_or_absent(holder, platform::CGA_KIND_INT, id, absent, answer,
                        [&](int* value) { return cga()->get_int_data(holder, id, value); });
}

int platform::cut_io::enum_or_absent(const CDB_ATOM_NODE* holder, CGA_ENUM_DATA_ENUM id, int absent,
                                     const char* answer) {
  return held_or_absent(holder, platform::CGA_KIND_ENUM, id, absent, answer,
                        [&](int* value) { return cga()->get_enum_data(holder, id, value); });
}

// Without a device or its pad information the answer is false, before the atom is looked at. Past
// that point the atom must be a pin, because reading its standard asserts it.
bool platform::cut_io::is_differential_standard_pin(const CDB_ATOM_NODE* pin) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_PAD_INFO* pad_info = device != nullptr ? device->get_pad_info() : nullptr;
  if (pad_info == nullptr) return false;
  const DEV_IO_STANDARD_ENUM standard = CUT_ATOM_IO::get_atom_io_std_using_cga(pin);
  // A placed pin's location index serves as the global id of its pad. The pad's own descriptor of
  // the standard is then used, which may differ from the device default; an unplaced pin, or a
  // location without a pad, gets the default descriptor.
  const DEV_PAD* pad = pin->is_placed() ? pad_info->get_pad_by_global_id(pin->get_location_index()) : nullptr;
  const DEV_IO_STANDARD_DESC* desc = pad != nullptr ? pad->get_io_standard_desc_by_enum(standard)
                                                    : pad_info->get_default_desc_for_io_standard(standard);
  const auto differential = static_cast<DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM>(29);
  // The flag's validity is tested before its value is read, so a descriptor that does not carry it
  // counts as not differential.
  return desc != nullptr && desc->is_valid_bool_enum(differential) && desc->get_bool_data(differential);
}

bool cut_io_allow_ram_dsp_in_cpa() { return io_switches().allow_ram_dsp_in_cpa; }
bool cut_io_allow_cascaded_pll_in_cpa() { return io_switches().allow_cascaded_pll_in_cpa; }

// The numbers are positions in the table of regex_of(), so these five accessors and that table
// must keep the same order. The last one, index 4, matches series names without a calibration
// suffix, such as SERIES_50_OHMS.
const CUT_ATOM_IO::REGEX& CUT_ATOM_IO::s_gpio_calibrated_parallel_regexp() { return regex_of(0); }
const CUT_ATOM_IO::REGEX& CUT_ATOM_IO::s_gpio_calibrated_series_regexp() { return regex_of(1); }
const CUT_ATOM_IO::REGEX& CUT_ATOM_IO::s_gpio_non_calibrated_parallel_regexp() { return regex_of(2); }
const CUT_ATOM_IO::REGEX& CUT_ATOM_IO::s_gpio_non_calibrated_series_regexp() { return regex_of(3); }
const CUT_ATOM_IO::REGEX& CUT_ATOM_IO::s_gpio_plain_calibrated_series_regexp() { return regex_of(4); }

// ---------------------------------------------------------------------------------------------
// Construction.

CUT_ATOM_IO* CUT_ATOM_IO::create_util(MEM_SEGMENT* segment, int family, bool /*unused*/) {
  // Callers without a segment of their own may pass null. The family number is handed on
  // unchecked; the create_util hook asks is_available() before it calls this function.
  if (segment == nullptr) segment = MEM_MANAGER::get_default_segment();
  return new CUT_ATOM_CORIEL_IO(segment, static_cast<DEV_FAMILY_ENUM>(family));
}

bool CUT_ATOM_IO::is_available(int /*family*/) {
  return true;
}

namespace {

// The name of the atom's main output term (its preferred one); null when it has none.
HDB_INSTANCE_NAME* term_name_of(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_OTERM* oterm = atom->get_preferred_oterm();
  return oterm != nullptr ? platform::cut_get_oterm_iname(oterm) : nullptr;
}

// The names a pin is known by across blackbox boundaries: forwards through its input buffer into
// blackboxes (the boundary ports' names), backwards through its output buffer out of them. Each
// step enters a term not seen before, so a ring of buffers ends the walk. A boundary port without a
// name (below a blackbox whose name the name tree refused) adds none.
void add_boundary_names(const CDB_ATOM_NODE* pad, std::vector<HDB_INSTANCE_NAME*>* names) {
  // One set serves both walks. It holds the addresses of output terms and input terms, which are
  // distinct objects, so an entry made by the forward walk does not stop the backward one.
  std::unordered_set<const void*> seen;
  const CDB_ATOM_OTERM* oterm = pad->get_preferred_oterm();
  // The null test has to come first, since it also keeps null out of the set. A term with no load,
  // or with two or more, ends the walk: past a branch there is no single port whose name stands
  // for the pin. LOCAL keeps the traversal on this side of a blackbox boundary, so that the
  // boundary itself is met as a load.
  while (oterm != nullptr && seen.insert(oterm).second && oterm->has_fanout_exactly(1, CDB_TRAVERSE::LOCAL)) {
    const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(CDB_TRAVERSE::LOCAL);
    const CDB_ATOM_NODE* next = fanout->get_my_node();
    if (next->is_box()) {
      // Crosses the boundary: the load on the box is replaced by the equivalent output term on the
      // other side. The walk goes on from there, and the node that owns the term supplies the
      // name. A null term adds no name and ends the loop.
      oterm = cdb_hier_get_equivalent_oterm(fanout);
      if (HDB_INSTANCE_NAME* name =
              oterm != nullptr ? platform::cut_get_atom_iname(oterm->get_my_node()) : nullptr)
        names->push_back(name);
    } else if (next->is_io_ibuf()) {
      // An input buffer is passed through without adding a name, as it is still the same signal.
      oterm = next->get_preferred_oterm();
    } else {
      break;
    }
  }
  // The backward walk starts at the pad's input from its output buffer. A pad without that input
  // yields null and the loop is not entered, so an input-only pad gets names from the forward walk
  // alone.
  const CDB_ATOM_ITERM* iterm = pad->get_input_term_by_type(DB_PAD_OBUF_IN, 0);
  while (iterm != nullptr && seen.insert(iterm).second) {
    const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL);
    // An undriven input ends the walk; the names gathered so far stay in the vector.
    if (source == nullptr) break;
    const CDB_ATOM_NODE* previous = source->get_my_node();
    if (previous->is_box()) {
      // Mirror of the forward step: the output term of the box is exchanged for the equivalent
      // input term on the other side, whose own driver is looked at next.
      iterm = cdb_hier_get_equivalent_iterm(source);
      if (HDB_INSTANCE_NAME* name =
              iterm != nullptr ? platform::cut_get_atom_iname(iterm->get_my_node()) : nullptr)
        names->push_back(name);
    } else if (previous->is_io_obuf()) {
      iterm = previous->get_input_term_by_type(DB_OBUF_IN, 0);
    } else {
      break;
    }
  }
}

}  // namespace

void CUT_ATOM_IO::collect_all_inames_for_io_assignments_reading(CDB_ATOM_NODE* atom,
                                                                std::vector<HDB_INSTANCE_NAME*>* iname_vec,
                                                                bool partner_of_input, bool partner_of_output,
                                                                bool partner_through_splitter) const {
  // Read once, at the first call. When on, the names come in the layered order built at the end of
  // this function, with boundary names near the front; when off, they come atom by atom and the
  // blackbox boundaries are not walked.
  static const bool s_kic_aware_io_asgns = cfg_is_on("kic_aware_io_asgns", true).value();
  CUT_IO_ASSERT(atom != NULL);
  CUT_IO_ASSERT(iname_vec != NULL);
  // Earlier content is dropped, so one vector can be reused over several pins but names cannot be
  // accumulated in it.
  iname_vec->clear();
  std::vector<CDB_ATOM_NODE*> atoms{atom};
  if (atom->is_io_pad()) {
    // Just a pad brings in its sub-blocks and a partner. For another atom the list stays at the
    // atom itself and the three partner flags have no effect.
    get_io_pad_atoms_all_existing_sub_blocks_non_const(atom, &atoms, false);
    CDB_ATOM_NODE* partner = nullptr;
    // The flags are ranked: partner_of_input is looked at first, and when it is set the two output
    // flags are ignored even if the pad has no input buffer.
    if (partner_of_input) {
      bool leg = false;
      // The first call fills `leg` with the pad's side of the buffer and the second needs it to
      // reach the partner, so the two cannot be swapped or merged.
      if (const CDB_ATOM_NODE* ibuf = get_input_buffer(atom, &leg)) partner = get_pad_from_buffer(ibuf, leg);
    } else if (partner_of_output || partner_through_splitter) {
      bool leg = false;
      CDB_ATOM_NODE* obuf = get_output_buffer(atom, &leg);
      if (obuf != nullptr && !partner_through_splitter) {
        partner = get_pad_from_buffer(obuf, leg);
      } else if (obuf != nullptr) {
        // Through a signal splitter: the node's other leg.
        bool on_bar = false;
        if (const CDB_ATOM_NODE* node = get_pseudo_diff_output_from_obuf(obuf, &on_bar)) {
          partner = get_pad_from_buffer(node, on_bar);
        } else if (partner_of_output) {
          // Reached when the output buffer is not fed by a pseudo-differential node. With both
          // output flags set the plain output partner is taken; with partner_through_splitter
          // alone there is no partner.
          partner = get_pad_from_buffer(obuf, leg);
        }
      }
    }
    // The partner enters the list by itself, without its buffers and other sub-blocks, so it
    // contributes at most its term name and its own name.
    if (partner != nullptr) atoms.push_back(partner);
  }
  // The two flags allow the names to be added in one pass or in two. An atom's own name equal to
  // its term name is skipped in both uses; in the second pass of the two-pass form that is right
  // because the first pass has already added it.
  auto add_names = [&](bool term_names, bool own_names) {
    for (const CDB_ATOM_NODE* a : atoms) {
      HDB_INSTANCE_NAME* term = term_name_of(a);
      if (term_names && term != nullptr) iname_vec->push_back(term);
      HDB_INSTANCE_NAME* own = platform::cut_get_atom_iname(a);
      if (own_names && own != nullptr && own != term) iname_vec->push_back(own);
    }
  };
  if (!s_kic_aware_io_asgns) {
    add_names(true, true);
    return;
  }
  // The order is the term name of the atom asked about, its boundary names, the term names of the
  // listed atoms, and last their own names. Names may repeat: for an atom that is not a pad, the
  // term name added here comes again from the next pass. Callers should not take the size of the
  // list as a count of distinct names.
  if (HDB_INSTANCE_NAME* term = term_name_of(atom)) iname_vec->push_back(term);
  if (atom->is_io_pad()) add_boundary_names(atom, iname_vec);
  add_names(true, false);
  add_names(false, true);
}

CUT_ATOM_IO::~CUT_ATOM_IO() {
  // Forgets the segment and does not free it. It was handed in by the caller of create_util, or is
  // the shared default one, and outlives this object.
  m_segment = nullptr;
}

namespace {

bool contains_no_case(std::string_view text, std::string_view part) {
  // An empty part is found in whatever text is searched. device_has_tile() therefore must not pass
  // the empty tile name here, and handles it on its own.
  if (part.empty()) return true;
  const auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
    // The casts are needed because toupper() is undefined for negative values, which a plain char
    // above 127 can have.
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

// The IO bank revision word of each tile, by the tile's value.
constexpr const char* k_tile_names[] = {"io96b", "io96a", "", "hvio"};
// The names are looked up by enumerator value, so a renumbered or inserted tile would silently
// take another tile's word; this stops the build instead.
static_assert(CUT_ATOM_IO::TILE_IO96B == 0 && CUT_ATOM_IO::TILE_IO96A == 1 && CUT_ATOM_IO::TILE_NONE == 2 &&
              CUT_ATOM_IO::TILE_HVIO == 3);

// Null marks a value outside the table. A negative value becomes a very large index in the
// conversion to size_t and is refused by the same test.
const char* tile_name(CUT_ATOM_IO::TILE tile) {
  const auto index = static_cast<size_t>(tile);
  return index < std::size(k_tile_names) ? k_tile_names[index] : nullptr;
}

const DEV_DEVICE* current_device() {
  return DMGR_UTILITY::get_current_device();
}

// Null both without a current device and for a device without pad information. The callers in this
// file either assert on it or take it as "no".
const DEV_PAD_INFO* current_pad_info() {
  const DEV_DEVICE* device = current_device();
  return device ? device->get_pad_info() : nullptr;
}

}  // namespace

bool CUT_ATOM_IO::device_has_tile(TILE tile) {
  const char* name = tile_name(tile);
  CUT_IO_ASSERT_TEXT(name != nullptr, "Unknown CUT_ATOM_IO::TILE enum");
  const DEV_DEVICE* device = current_device();
  CUT_IO_ASSERT_TEXT(device != nullptr, "device != 0");
  // This tile is decided by the device family and not by the bank revision. The test comes before
  // the part is looked up, so it also answers for a generic part, for which the other tiles give
  // false.
  if (contains_no_case(name, "hvio")) return device->get_basic_info()->get_family_enum() == 67;
  const int part = device->get_basic_info()->get_part_enum();
  CUT_IO_ASSERT_TEXT(part != DEV_PART_INVALID, "part_enum != DEV_PART_INVALID");
  // A generic part has no bank revision to compare. The answer is false even for TILE_NONE, so
  // false for one tile does not imply that another is present.
  if (part == DEV_PART_GENERIC) return false;
  const std::string revision = DEV_PART_MANAGER().get_iobank_revision_of(part);
  // The revision text need only contain the word, in upper or lower case: a revision "IO96B_x" has
  // TILE_IO96B. The empty name of TILE_NONE skips this line, and that tile is present exactly when
  // the revision text is empty.
  if (*name != '\0') return contains_no_case(revision, name);
  return revision.empty();
}

// ---------------------------------------------------------------------------------------------
// IO-standard symbols: the general table and the Yuldrin table.

namespace {

// Pairs a DEV_IO_STANDARD_ENUM number with the symbol stored in a buffer's IO_STANDARD parameter.
// Both tables use this shape and are searched from the top, in either direction.
struct STD_SYMBOL {
  int value;
  const char* symbol;
};

// The same number can stand for different symbols in the two tables: 12 is LVCMOS18 here and
// LVTTL18 in the Yuldrin table, while SLVS is 144 here and 69 there. A symbol must be read back
// with the table that wrote it.
constexpr STD_SYMBOL k_general_symbols[] = {
    {6, "IO_STANDARD_IOSTD_LVCMOS33"},       {8, "IO_STANDARD_IOSTD_HSSI_DIFFIO"},
    {12, "IO_STANDARD_IOSTD_LVCMOS18"},      {14, "IO_STANDARD_IOSTD_LVCMOS12"},
    {15, "IO_STANDARD_IOSTD_LVCMOS10"},      {41, "IO_STANDARD_IOSTD_SSTL12"},
    {51, "IO_STANDARD_IOSTD_HSTL12"},        {54, "IO_STANDARD_IOSTD_HSUL12"},
    {79, "IO_STANDARD_IOSTD_DIFF_HSTL12"},   {82, "IO_STANDARD_IOSTD_DIFF_HSUL12"},
    {97, "IO_STANDARD_IOSTD_DIFF_SSTL12"},   {117, "IO_STANDARD_IOSTD_POD12"},
    {119, "IO_STANDARD_IOSTD_DIFF_POD12"},   {134, "IO_STANDARD_IOSTD_LVCMOS11"},
    {135, "IO_STANDARD_IOSTD_LVCMOS105"},    {136, "IO_STANDARD_IOSTD_POD11"},
    {137, "IO_STANDARD_IOSTD_DIFF_POD11"},   {138, "IO_STANDARD_IOSTD_LVSTL11"},
    {139, "IO_STANDARD_IOSTD_DIFF_LVSTL11"}, {140, "IO_STANDARD_IOSTD_LVSTL105"},
    {141, "IO_STANDARD_IOSTD_DIFF_LVSTL105"}, {142, "IO_STANDARD_IOSTD_LVSTL700"},
    {143, "IO_STANDARD_IOSTD_DIFF_LVSTL700"}, {144, "IO_STANDARD_IOSTD_SLVS"},
    {145, "IO_STANDARD_IOSTD_DPHY"},         {146, "IO_STANDARD_IOSTD_ASICPROTO"},
    {147, "IO_STANDARD_IOSTD_DIFF_ASICPROTO"}, {148, "IO_STANDARD_IOSTD_TRUE_DIFFERENTIAL_SIGNALING"},
    {149, "IO_STANDARD_IOSTD_LVDSRX12"},     {150, "IO_STANDARD_IOSTD_LVDSRX11"},
    {151, "IO_STANDARD_IOSTD_LVDSRX105"},    {158, "IO_STANDARD_IOSTD_LVCMOS18"},
    {163, "IO_STANDARD_IOSTD_LVCMOS25"},     {164, "IO_STANDARD_IOSTD_LVCMOS13"},
};

// No symbol occurs twice in this table, so a listed standard survives the way to a symbol and
// back: 158 is written as LVCMOS18 and read as 158, where the general table would give 12.
constexpr STD_SYMBOL k_yuldrin_symbols[] = {
    {4, "IO_STANDARD_IOSTD_LVTTL33"},           {5, "IO_STANDARD_IOSTD_LVTTL30"},
    {6, "IO_STANDARD_IOSTD_LVCMOS33"},          {7, "IO_STANDARD_IOSTD_LVCMOS30"},
    {11, "IO_STANDARD_IOSTD_LVTTL25"},          {12, "IO_STANDARD_IOSTD_LVTTL18"},
    {55, "IO_STANDARD_IOSTD_BLVDS"},            {57, "IO_STANDARD_IOSTD_PSEUDO_LVDS25"},
    {58, "IO_STANDARD_IOSTD_LVDS25"},           {59, "IO_STANDARD_IOSTD_LVDS18"},
    {62, "IO_STANDARD_IOSTD_PSEUDO_MINI_LVDS"}, {63, "IO_STANDARD_IOSTD_MINI_LVDS"},
    {68, "IO_STANDARD_IOSTD_LVPECL"},           {69, "IO_STANDARD_IOSTD_SLVS"},
    {70, "IO_STANDARD_IOSTD_SUB_LVDS"},         {71, "IO_STANDARD_IOSTD_HISPI"},
    {75, "IO_STANDARD_IOSTD_DIFF_HSTL15_CLASS_I"}, {76, "IO_STANDARD_IOSTD_DIFF_HSTL15_CLASS_II"},
    {77, "IO_STANDARD_IOSTD_DIFF_HSTL18_CLASS_I"}, {78, "IO_STANDARD_IOSTD_DIFF_HSTL18_CLASS_II"},
    {80, "IO_STANDARD_IOSTD_DIFF_HSTL12_CLASS_I"}, {81, "IO_STANDARD_IOSTD_DIFF_HSTL12_CLASS_II"},
    {100, "IO_STANDARD_IOSTD_RSDS"},            {101, "IO_STANDARD_IOSTD_PSEUDO_RSDS_1R"},
    {102, "IO_STANDARD_IOSTD_PSEUDO_RSDS_3R"},  {105, "IO_STANDARD_IOSTD_PSEUDO_PPDS"},
    {106, "IO_STANDARD_IOSTD_PPDS"},            {120, "IO_STANDARD_IOSTD_TMDS"},
    {152, "IO_STANDARD_IOSTD_LVCMOS12"},        {158, "IO_STANDARD_IOSTD_LVCMOS18"},
    {159, "IO_STANDARD_IOSTD_LVCMOS15"},        {160, "IO_STANDARD_IOSTD_LVCMOS11"},
    {162, "IO_STANDARD_IOSTD_LVCMOS10"},        {163, "IO_STANDARD_IOSTD_LVCMOS25"},
};

constexpr const char* k_iostd_off = "IO_STANDARD_IOSTD_OFF";
constexpr int k_family_yuldrin = 44;

// A standard that the table does not list is not an error: it is written as the OFF symbol.
// to_enum() reads that back as DEV_IO_STANDARD_NONE, so the number first given is lost.
template <size_t N>
CUT_ATOM_IO::ENUM_SYMBOL to_symbol(const STD_SYMBOL (&table)[N], DEV_IO_STANDARD_ENUM standard) {
  for (const STD_SYMBOL& row : table) {
    if (row.value == standard) return CUT_ATOM_IO::ENUM_SYMBOL::use(row.symbol);
  }
  return CUT_ATOM_IO::ENUM_SYMBOL::use(k_iostd_off);
}

// The first row with the symbol gives the value, so the general table reads LVCMOS18 back as 12.
template <size_t N>
DEV_IO_STANDARD_ENUM to_enum(const STD_SYMBOL (&table)[N], CUT_ATOM_IO::ENUM_SYMBOL symbol) {
  if (symbol.is_null()) return DEV_IO_STANDARD_INVALID;
  const std::string_view name = symbol.cname();
  // OFF stands in neither table and needs this test of its own, or it would be reported as
  // invalid. The results stay distinct: OFF is NONE, while a null or unlisted symbol is INVALID.
  if (name == k_iostd_off) return DEV_IO_STANDARD_NONE;
  for (const STD_SYMBOL& row : table) {
    if (name == row.symbol) return static_cast<DEV_IO_STANDARD_ENUM>(row.value);
  }
  return DEV_IO_STANDARD_INVALID;
}

// Without a current device the answer is false, so symbols are then converted with the general
// table.
bool current_family_is_yuldrin() {
  const DEV_DEVICE* device = current_device();
  return device != nullptr && device->get_basic_info()->get_family_enum() == k_family_yuldrin;
}

}  // namespace

CUT_ATOM_IO::ENUM_SYMBOL CUT_ATOM_IO::io_std_enum_to_symbol(DEV_IO_STANDARD_ENUM standard) {
  return to_symbol(k_general_symbols, standard);
}
CUT_ATOM_IO::ENUM_SYMBOL CUT_ATOM_IO::io_std_enum_to_symbol_ydk(DEV_IO_STANDARD_ENUM standard) {
  return to_symbol(k_yuldrin_symbols, standard);
}
DEV_IO_STANDARD_ENUM CUT_ATOM_IO::io_std_symbol_to_enum(ENUM_SYMBOL symbol) {
  return to_enum(k_general_symbols, symbol);
}
DEV_IO_STANDARD_ENUM CUT_ATOM_IO::io_std_symbol_to_enum_ydk(ENUM_SYMBOL symbol) {
  return to_enum(k_yuldrin_symbols, symbol);
}

// The quiet reader of the standard: a pin that holds none gives DEV_IO_STANDARD_INVALID, set
// before the call, and no report. Use get_io_standard() where the absence should be reported.
DEV_IO_STANDARD_ENUM CUT_ATOM_IO::get_atom_io_std_using_cga(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom != NULL);
  CUT_IO_ASSERT(atom->is_pin());
  int value = DEV_IO_STANDARD_INVALID;
  platform::cut_io::cga()->get_enum_data(atom, CGA_ENUM_IO_STANDARD, &value);
  return static_cast<DEV_IO_STANDARD_ENUM>(value);
}

// Gives the same value as get_atom_io_std_using_cga(), with a report to the user when the pin
// holds no standard.
DEV_IO_STANDARD_ENUM CUT_ATOM_IO::get_io_standard(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom != NULL);
  CUT_IO_ASSERT(atom->is_pin());
  // A pin read from a file may hold none: no standard, as get_atom_io_std_using_cga reads it.
  return static_cast<DEV_IO_STANDARD_ENUM>(
      platform::cut_io::enum_or_absent(atom, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_INVALID, "no standard"));
}

DEV_IO_STANDARD_ENUM CUT_ATOM_IO::get_io_standard(const char* name) {
  CUT_IO_ASSERT(name != NULL);
  const std::string text = name;
  // The lookup is made just for names known to exist; an unknown name comes back as INVALID, which
  // callers can test.
  if (!dstr_exists_dev_io_standard_enum_by_string(text)) return DEV_IO_STANDARD_INVALID;
  return dstr_get_dev_io_standard_enum_by_string(text);
}

// The current family picks the table, as in set_io_standard_on_buffer(), so what one writes the
// other can read while the family stays the same. A buffer without a dynamic view has no symbol
// and gives INVALID.
DEV_IO_STANDARD_ENUM CUT_ATOM_IO::get_io_standard_from_buffer(const CDB_ATOM_NODE* buffer) {
  const ENUM_SYMBOL symbol = get_param(buffer, "IO_STANDARD");
  return current_family_is_yuldrin() ? io_std_symbol_to_enum_ydk(symbol) : io_std_symbol_to_enum(symbol);
}

// A null buffer is accepted, so a pin without the buffer in question can be passed straight on. A
// standard not listed for the current family is stored as OFF.
void CUT_ATOM_IO::set_io_standard_on_buffer(CDB_ATOM_NODE* buffer, DEV_IO_STANDARD_ENUM standard) {
  if (buffer == nullptr) return;
  set_param(buffer, "IO_STANDARD",
            current_family_is_yuldrin() ? io_std_enum_to_symbol_ydk(standard) : io_std_enum_to_symbol(standard));
}

// The caller supplies an array indexed by standard, with room for DEV_IO_STANDARD_MAX pointers.
// Entries of standards without a default descriptor are not written, so clear the array first. The
// pointers stay owned by the pad information and must not be deleted. With null for pad_info the
// current device's is used.
void CUT_ATOM_IO::find_default_io_std_descriptor(const DEV_IO_STANDARD_DESC** table, const DEV_PAD_INFO* pad_info) {
  if (pad_info == nullptr) pad_info = current_pad_info();
  CUT_IO_ASSERT(pad_info != 0);
  for (const auto& desc : pad_info->get_io_standard_descs()) {
    if (!desc) continue;
    const DEV_IO_STANDARD_ENUM std_enum = desc->get_io_standard_enum();
    // Guards the index used below: a number at or above DEV_IO_STANDARD_MAX would write past the
    // caller's array.
    CUT_IO_ASSERT(std_enum != DEV_IO_STANDARD_NONE && std_enum < DEV_IO_STANDARD_MAX);
    if (desc->is_valid_bool_enum(DEV_IO_STANDARD_DESC_BOOL_DEFAULT) &&
        desc->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_DEFAULT)) {
      // If two descriptors of one standard are both marked as default, the later one in the list
      // stays.
      table[std_enum] = desc.get();
    }
  }
}

// The standard must have a default descriptor that carries a load; there is no fallback value, and
// a standard without one ends in the assert. is_hssi_only_io_standard() is laxer and answers false
// in the same position.
int CUT_ATOM_IO::get_io_std_reporting_default_output_load(DEV_IO_STANDARD_ENUM standard) {
  const DEV_PAD_INFO* pad_info = current_pad_info();
  CUT_IO_ASSERT(pad_info != 0);
  const DEV_IO_STANDARD_DESC* desc = pad_info->get_default_desc_for_io_standard(standard);
  CUT_IO_ASSERT_TEXT(desc != nullptr && desc->is_valid_int_enum(DEV_IO_STANDARD_DESC_INT_DEFAULT_OUTPUT_LOAD_PF),
                     "Can't determine default io load");
  return desc->get_int_data(DEV_IO_STANDARD_DESC_INT_DEFAULT_OUTPUT_LOAD_PF);
}

bool CUT_ATOM_IO::is_hssi_only_io_standard(DEV_IO_STANDARD_ENUM standard) {
  const DEV_PAD_INFO* pad_info = current_pad_info();
  CUT_IO_ASSERT(NULL != pad_info);
  const DEV_IO_STANDARD_DESC* desc = pad_info->get_default_desc_for_io_standard(standard);
  return desc != nullptr && desc->is_valid_bool_enum(DEV_IO_STANDARD_DESC_BOOL_HSSI_ONLY) &&
         desc->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_HSSI_ONLY);
}

// ---------------------------------------------------------------------------------------------
// Termination values.

bool CUT_ATOM_IO::is_25_ohm_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  return oct == 5 || oct == 21 || oct == 24;
}
bool CUT_ATOM_IO::is_50_ohm_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  return oct == 9 || oct == 22 || oct == 23 || oct == 28;
}
bool CUT_ATOM_IO::is_differential_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  return oct == DEV_OCT_IMPEDANCE_MATCHING_DIFFERENTIAL;
}
bool CUT_ATOM_IO::is_vhr_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  // Both ends belong to the range. It covers the values 33 to 36 that get_hssi_pma_oct_setting()
  // can return for selects 0 to 3; the 1 it returns for select 4 is outside.
  return oct >= 33 && oct <= 36;
}
bool CUT_ATOM_IO::is_hssi_only_oct_impedance(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  return is_vhr_oct(oct);
}

namespace {

// Whole-name match; the ohms of group 1 into *ohms when given.
bool match(const CUT_ATOM_IO::REGEX& pattern, const std::string& name, std::string* ohms = nullptr) {
  // regex_match() accepts a name just as a whole, so a pattern cannot match a part of a longer
  // name. On failure *ohms keeps its old content, which get_oct_value_string() relies on to keep
  // "INVALID". The match results point into `name`, hence the copy made by str().
  boost::smatch m;
  if (!boost::regex_match(name, m, pattern)) return false;
  if (ohms != nullptr) *ohms = m[1].str();
  return true;
}

// The classification below works on this text, since the patterns are written for its spelling. A
// termination whose debug string is spelled otherwise is not recognised by them.
std::string oct_name(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  return dstr_get_debug_string(oct);
}

}  // namespace

// The general SERIES value has no ohms and is accepted by number. Of the names,
// SERIES_50_OHMS_WITH_CALIBRATION and SERIES_50_OHMS_WITHOUT_CALIBRATION count as series. The bare
// SERIES_50_OHMS also fits the calibrated pattern, which has an optional suffix, and is taken out
// again by the last test.
bool CUT_ATOM_IO::is_series_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  if (!dstr_is_valid_dev_oct_impedance_matching_enum(oct)) return false;
  if (oct == DEV_OCT_IMPEDANCE_MATCHING_SERIES) return true;
  const std::string name = oct_name(oct);
  return (match(s_gpio_calibrated_series_regexp(), name) || match(s_gpio_non_calibrated_series_regexp(), name)) &&
         !match(s_gpio_plain_calibrated_series_regexp(), name);
}

// The general PARALLEL value is accepted by number, as SERIES is in is_series_oct(). No bare form
// has to be taken out here, because both parallel patterns demand a calibration suffix.
bool CUT_ATOM_IO::is_parallel_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  if (!dstr_is_valid_dev_oct_impedance_matching_enum(oct)) return false;
  const std::string name = oct_name(oct);
  return match(s_gpio_calibrated_parallel_regexp(), name) || match(s_gpio_non_calibrated_parallel_regexp(), name) ||
         oct == DEV_OCT_IMPEDANCE_MATCHING_PARALLEL;
}

// The bare series form has to be excluded for the same reason as in is_series_oct():
// SERIES_50_OHMS fits the calibrated pattern but says nothing of calibration, so it counts as not
// calibrated.
bool CUT_ATOM_IO::is_calibrated_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  if (!dstr_is_valid_dev_oct_impedance_matching_enum(oct)) return false;
  const std::string name = oct_name(oct);
  return match(s_gpio_calibrated_parallel_regexp(), name) ||
         (match(s_gpio_calibrated_series_regexp(), name) && !match(s_gpio_plain_calibrated_series_regexp(), name));
}

// SERIES_50_OHMS_WITHOUT_CALIBRATION gives "50". A value outside the enumeration returns "INVALID"
// without an error, whereas a valid one whose name yields no ohms, being neither series nor
// parallel for instance, ends in the assert.
void CUT_ATOM_IO::get_oct_value_string(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct, std::string& out) {
  out = "INVALID";
  if (!dstr_is_valid_dev_oct_impedance_matching_enum(oct)) return;
  const std::string name = oct_name(oct);
  if (is_series_oct(oct)) {
    // A failed match leaves `out` as it was, so the second pattern can be tried on the same string
    // and "INVALID" survives if both fail. No series name fits both patterns, so their order does
    // not change the result.
    if (!match(s_gpio_non_calibrated_series_regexp(), name, &out)) match(s_gpio_calibrated_series_regexp(), name, &out);
  } else if (is_parallel_oct(oct)) {
    if (!match(s_gpio_non_calibrated_parallel_regexp(), name, &out))
      match(s_gpio_calibrated_parallel_regexp(), name, &out);
  }
  CUT_IO_ASSERT_TEXT(out != "INVALID", "oct_value != \"INVALID\"");
}

// The text "50" gives 50. For a value outside the enumeration the text is "INVALID", which atoi()
// turns into 0.
int CUT_ATOM_IO::get_oct_value(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  std::string text;
  get_oct_value_string(oct, text);
  return std::atoi(text.c_str());
}

// Takes an uncalibrated series value and no other valid one: calibrated, bare and parallel values
// end in the assert. SERIES_50_OHM_WITHOUT_CALIBRATION becomes SERIES_50_OHMS_WITH_CALIBRATION;
// the twin is looked up in the plural spelling whichever way the input was spelled.
DEV_OCT_IMPEDANCE_MATCHING_ENUM CUT_ATOM_IO::translate_to_calibrated_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  if (!dstr_is_valid_dev_oct_impedance_matching_enum(oct)) return DEV_OCT_IMPEDANCE_MATCHING_INVALID;
  const std::string name = oct_name(oct);
  std::string ohms;
  // The match inside the assert fills `ohms` for the twin's name below, so the condition must be
  // evaluated in every build.
  CUT_IO_ASSERT_TEXT(match(s_gpio_non_calibrated_series_regexp(), name, &ohms), "Unknow OCT value: " + name);
  const std::string twin = "SERIES_" + ohms + "_OHMS_WITH_CALIBRATION";
  CUT_IO_ASSERT_TEXT(dstr_exists_dev_oct_impedance_matching_enum_by_string(twin), "Calibrated OCT not supported.");
  return dstr_get_dev_oct_impedance_matching_enum_by_string(twin);
}

// Takes calibrated series values and also the bare form, because the calibrated pattern has an
// optional suffix: SERIES_50_OHMS and SERIES_50_OHMS_WITH_CALIBRATION both become
// SERIES_50_OHMS_WITHOUT_CALIBRATION. An already uncalibrated value ends in the assert, so callers
// test is_calibrated_oct() first.
DEV_OCT_IMPEDANCE_MATCHING_ENUM CUT_ATOM_IO::translate_to_non_calibrated_oct(DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  if (!dstr_is_valid_dev_oct_impedance_matching_enum(oct)) return DEV_OCT_IMPEDANCE_MATCHING_INVALID;
  const std::string name = oct_name(oct);
  std::string ohms;
  // As in the opposite translation, this assert's condition does work: it fills `ohms`.
  CUT_IO_ASSERT_TEXT(match(s_gpio_calibrated_series_regexp(), name, &ohms), "Unknown calibrated series OCT: " + name);
  const std::string twin = "SERIES_" + ohms + "_OHMS_WITHOUT_CALIBRATION";
  CUT_IO_ASSERT_TEXT(dstr_exists_dev_oct_impedance_matching_enum_by_string(twin), "Non-calibrated OCT not supported.");
  return dstr_get_dev_oct_impedance_matching_enum_by_string(twin);
}

// Finds the descriptor flag that tells whether a standard supports the termination. The result -1
// means that no flag applies; callers must test for a value of at least 0 before they use it as an
// id.
DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM CUT_ATOM_IO::translate_dev_oct_to_dev_io_std_desc_oct(
    DEV_OCT_IMPEDANCE_MATCHING_ENUM oct) {
  const auto none = static_cast<DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM>(-1);
  if (!dstr_is_valid_dev_oct_impedance_matching_enum(oct)) return none;
  // These two values are settled by number, since the flags for the others are built from the ohms
  // in the name.
  if (oct == DEV_OCT_IMPEDANCE_MATCHING_DIFFERENTIAL) return DEV_IO_STANDARD_DESC_BOOL_OCT_DIFF_SUPPORTED;
  if (oct == DEV_OCT_IMPEDANCE_MATCHING_SERIES) return DEV_IO_STANDARD_DESC_BOOL_OCT_SERIES_SUPPORTED;
  const std::string name = oct_name(oct);
  std::string ohms;
  std::string flag;
  if (match(s_gpio_calibrated_series_regexp(), name, &ohms) || match(s_gpio_non_calibrated_series_regexp(), name, &ohms)) {
    // Calibration makes no difference to the flag of a series termination:
    // SERIES_50_OHM_WITH_CALIBRATION and SERIES_50_OHM_WITHOUT_CALIBRATION both give
    // BOOL_OCT_SERIES_50_OHM.
    flag = "BOOL_OCT_SERIES_" + ohms + "_OHM";
  } else if (match(s_gpio_calibrated_parallel_regexp(), name, &ohms)) {
    flag = "BOOL_OCT_PARALLEL_" + ohms + "_OHM";
  } else if (match(s_gpio_non_calibrated_parallel_regexp(), name, &ohms) && device_has_tile(TILE_IO96B)) {
    // The same flag as for the calibrated parallel value, but an uncalibrated one gets it just on
    // a device with the IO96B tile. Elsewhere the result is -1, which is_oct_supported() takes as
    // not supported.
    flag = "BOOL_OCT_PARALLEL_" + ohms + "_OHM";
  } else {
    return none;
  }
  int id = -1;
  // The catalogue knows the flag without its first five characters: "BOOL_OCT_SERIES_50_OHM" is
  // looked up as "OCT_SERIES_50_OHM". The view points into `flag`, which lives until the function
  // returns.
  const bool known = platform::dev_datum_id(platform::DEV_DATA_HOLDER::IO_STANDARD_DESC, platform::DEV_DATA_KIND::BOOL,
                                            std::string_view(flag).substr(5), &id);
  // A recognised termination whose ohms have no flag in the catalogue is an internal error, in
  // contrast to the -1 of an unrecognised name.
  CUT_IO_ASSERT_TEXT(known, "astr_exists_dev_io_standard_desc_bool_data_enum_by_string(bool_enum_str.c_str())");
  return static_cast<DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM>(id);
}

using platform::cut_io::pin_name;

namespace {

std::string pad_location(const DEV_PAD* pad) {
  return pad->is_valid_string_enum(DEV_PAD_STRING_NAME) ? pad->get_string_data(DEV_PAD_STRING_NAME) : std::string();
}

// The locations must be added before posting, because posting also deletes the message; `msg` is
// not to be used after this call.
void post_at(MSG_POST* msg, const CDB_ATOM_NODE* pin) {
  CUT_MSGR::add_locations(msg, pin);
  cut_post_and_delete_msg(msg, nullptr);
}

}  // namespace

// Posts an error on the pin when the answer is no, unless `quiet` is set. An invalid termination,
// or an atom that is not a pin, gives false without a message even when `quiet` is off.
bool CUT_ATOM_IO::is_oct_supported(const CDB_ATOM_NODE* pin, DEV_OCT_IMPEDANCE_MATCHING_ENUM oct, const DEV_PAD* pad,
                                   bool quiet) {
  CUT_IO_ASSERT_TEXT(pin != NULL, "io_atom != NULL");
  CUT_IO_ASSERT_TEXT(pad != NULL, "io_pad != NULL");
  CUT_IO_ASSERT_TEXT(oct >= DEV_OCT_IMPEDANCE_MATCHING_INVALID, "oct_enum >= DEV_OCT_IMPEDANCE_MATCHING_INVALID");
  CUT_IO_ASSERT_TEXT(oct < DEV_OCT_IMPEDANCE_MATCHING_MAX, "oct_enum < DEV_OCT_IMPEDANCE_MATCHING_MAX");
  if (oct == DEV_OCT_IMPEDANCE_MATCHING_INVALID || !pin->is_pin()) return false;
  // The pad supports a termination when its descriptor of the pin's standard says so ("no
  // termination" always).
  const DEV_IO_STANDARD_ENUM standard = get_atom_io_std_using_cga(pin);
  const DEV_IO_STANDARD_DESC* desc = pad->get_io_standard_desc_by_enum(standard);
  // "No termination" needs no flag of its own, but the pad must still have a descriptor of the
  // pin's standard. Without a descriptor nothing is supported.
  bool supported = oct == DEV_OCT_IMPEDANCE_MATCHING_NONE && desc != nullptr;
  if (!supported && desc != nullptr) {
    const DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM flag = translate_dev_oct_to_dev_io_std_desc_oct(oct);
    // The test for at least 0 has to come first: -1 means that no flag exists for this termination
    // and must not reach the descriptor as an id.
    supported = flag >= 0 && desc->is_valid_bool_enum(flag) && desc->get_bool_data(flag);
  }
  if (supported) return true;
  if (quiet) return false;
  post_at(make_ECUT_CUT_PIN_DOESNT_SUPPORT_TERMINATION_ENUM(pin_name(pin), dstr_get_user_string(standard),
                                                            dstr_get_user_string(oct), pad_location(pad)),
          pin);
  return false;
}

// Takes a transmit or receive PMA; another atom type ends in the assert.
// DEV_OCT_IMPEDANCE_MATCHING_INVALID means "not known" and is a normal answer that callers have to
// test.
DEV_OCT_IMPEDANCE_MATCHING_ENUM CUT_ATOM_IO::get_hssi_pma_oct_setting(const CDB_ATOM_NODE* pma) {
  CUT_IO_ASSERT(pma != 0);
  if (pma->is_xcvr_tx_pma()) {
    // A PMA read from a file may hold no select, or one outside the five: its termination is not
    // known, as a receive PMA's.
    static constexpr int k_map[] = {35, 34, 33, 36, 1};
    int sel = -1;
    if (!platform::cut_io::cga()->get_enum_data(pma, CGA_ENUM_PM_TERM_SEL, &sel)) {
      report_absent(pma, platform::CGA_KIND_ENUM, CGA_ENUM_PM_TERM_SEL, "termination not known");
    } else if (sel >= 0 && sel < static_cast<int>(std::size(k_map))) {
      // The select is the index into k_map: 0 gives 35, 1 gives 34, 2 gives 33, 3 gives 36 and 4
      // gives 1. The range test before it keeps a value from a file from indexing outside the
      // five.
      return static_cast<DEV_OCT_IMPEDANCE_MATCHING_ENUM>(k_map[sel]);
    } else {
      cut_post_atom_not_supported(pma, "its CGA_ENUM_PM_TERM_SEL holds " + std::to_string(sel) +
                                           ", no termination select (0 to 4): read as termination not known");
    }
    return DEV_OCT_IMPEDANCE_MATCHING_INVALID;
  }
  // The netlist does not describe a receive PMA's termination: "not known" for the caller to test.
  CUT_IO_ASSERT_TEXT(pma->is_xcvr_rx_pma(), "unsupported atom type");
  return DEV_OCT_IMPEDANCE_MATCHING_INVALID;
}

namespace {

// `out` is written just when the result is true, so a caller may preset it with its own default. A
// pad on the negative leg gives false although a PMA was found: the setting is reported through
// the positive leg.
bool pma_oct_from_pad(const CDB_ATOM_NODE* pad, DEV_OCT_IMPEDANCE_MATCHING_ENUM& out, bool rx) {
  CUT_IO_ASSERT(pad != 0 && pad->is_io_pad());
  bool negative = false;
  const CDB_ATOM_NODE* pma =
      rx ? CUT_ATOM_IO::get_hssi_rx_pma_from_pad(pad, &negative) : CUT_ATOM_IO::get_hssi_tx_pma_from_pad(pad, &negative);
  if (pma == nullptr || negative) return false;
  // The fixed "F" is right because a negative leg has already returned. Both format strings take
  // the same arguments in the same order, and must go on doing so.
  cut_debug_printf(2, rx ? "get_RX_PMA_FROM_PAD = isneg=%s [%d] %s" : "get_TX_PMA_FROM_PAD = isneg=%s [%d] %s", "F",
                   static_cast<int>(pma->get_id()), pma->get_string_hpath().c_str());
  const DEV_OCT_IMPEDANCE_MATCHING_ENUM oct = CUT_ATOM_IO::get_hssi_pma_oct_setting(pma);
  if (oct == DEV_OCT_IMPEDANCE_MATCHING_INVALID) return false;
  out = oct;
  return true;
}

}  // namespace

bool CUT_ATOM_IO::get_hssi_rx_pma_oct_setting_from_pad(const CDB_ATOM_NODE* pad, DEV_OCT_IMPEDANCE_MATCHING_ENUM& out) {
  return pma_oct_from_pad(pad, out, true);
}
bool CUT_ATOM_IO::get_hssi_tx_pma_oct_setting_from_pad(const CDB_ATOM_NODE* pad, DEV_OCT_IMPEDANCE_MATCHING_ENUM& out) {
  return pma_oct_from_pad(pad, out, false);
}

// ---------------------------------------------------------------------------------------------
// Drive strength.

namespace {

struct STRENGTH_SYMBOL {
  int strength;
  const char* symbol;
};
// The first number is the value of DEV_CURRENT_STRENGTH_ENUM and not the current: 8 mA is 9 and 16
// mA is 14.
constexpr STRENGTH_SYMBOL k_strength_symbols[] = {
    {4, "TERMINATION_2MA"},   {6, "TERMINATION_4MA"},   {7, "TERMINATION_6MA"},   {9, "TERMINATION_8MA"},
    {11, "TERMINATION_10MA"}, {12, "TERMINATION_12MA"}, {14, "TERMINATION_16MA"},
};

// "No record found" in the bit lookups. It lies outside the settings the tables are expected to
// hold, so a table must not use -1 as a real setting.
constexpr int k_open_setting = -1;
// Both kinds of table hold three numbers in a record with the bits last. The first two differ:
// strength and termination for drive strengths, programming mode and IO standard for programming
// pads.
constexpr size_t k_record_size = 3;

}  // namespace

// The strength is read from the TERMINATION parameter, which can also hold a termination. A
// termination symbol is not in the table and gives NONE, as does an atom that is not a dynamic
// output buffer.
DEV_CURRENT_STRENGTH_ENUM CUT_ATOM_IO::get_current_strength_oct(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom);
  if (!atom->is_pure_dynamic() || !atom->is_io_obuf()) return DEV_CURRENT_STRENGTH_NONE;
  const ENUM_SYMBOL symbol = get_param(atom, "TERMINATION");
  if (symbol.is_null()) return DEV_CURRENT_STRENGTH_NONE;
  for (const STRENGTH_SYMBOL& row : k_strength_symbols) {
    if (std::string_view(symbol.cname()) == row.symbol) return static_cast<DEV_CURRENT_STRENGTH_ENUM>(row.strength);
  }
  return DEV_CURRENT_STRENGTH_NONE;
}

// Replaces whatever the TERMINATION parameter held, a termination included. A strength that is not
// in the table, NONE for example, writes TERMINATION_SERIES_OFF, which get_current_strength_oct()
// reads back as NONE.
void CUT_ATOM_IO::set_current_strength_oct(CDB_ATOM_NODE* atom, DEV_CURRENT_STRENGTH_ENUM strength) {
  CUT_IO_ASSERT(atom);
  if (!atom->is_pure_dynamic() || !atom->is_io_obuf()) return;
  const char* symbol = "TERMINATION_SERIES_OFF";
  for (const STRENGTH_SYMBOL& row : k_strength_symbols) {
    if (row.strength == strength) symbol = row.symbol;
  }
  set_param(atom, "TERMINATION", symbol);
}

// Strengths 1 to 3 are not real strengths but choices that the standard's descriptor resolves: 1
// is its default, 2 and 3 its second and third strength. Other values pass unchanged, and so does
// a choice for which the descriptor has no entry.
DEV_CURRENT_STRENGTH_ENUM CUT_ATOM_IO::translate_current_strength_type_common(const DEV_IO_STANDARD_DESC* desc,
                                                                              DEV_CURRENT_STRENGTH_ENUM strength) {
  CUT_IO_ASSERT(NULL != desc);
  static constexpr DEV_IO_STANDARD_DESC_INT_DATA_ENUM k_ids[] = {DEV_IO_STANDARD_DESC_INT_DEFAULT_CURRENT_STRENGTH,
                                                                 DEV_IO_STANDARD_DESC_INT_CURRENT_STRENGTH_2,
                                                                 DEV_IO_STANDARD_DESC_INT_CURRENT_STRENGTH_3};
  if (strength >= 1 && strength <= 3) {
    // The choice less one is the index: 1 reads the default entry, 3 the last one.
    const DEV_IO_STANDARD_DESC_INT_DATA_ENUM id = k_ids[strength - 1];
    if (desc->is_valid_int_enum(id)) return static_cast<DEV_CURRENT_STRENGTH_ENUM>(desc->get_int_data(id));
  }
  return strength;
}

// Without a pad, or with a pad that has no descriptor of the standard, the choices 1 to 3 cannot
// be resolved and come back as they are.
DEV_CURRENT_STRENGTH_ENUM CUT_ATOM_IO::translate_current_strength_type_common_for_new_families(
    DEV_IO_STANDARD_ENUM standard, DEV_CURRENT_STRENGTH_ENUM strength, const DEV_PAD* pad) {
  if (pad == nullptr) return strength;
  const DEV_IO_STANDARD_DESC* desc = pad->get_io_standard_desc_by_enum(standard);
  return desc == nullptr ? strength : translate_current_strength_type_common(desc, strength);
}

// Settles a pin's current strength against its output termination, changing both in place. In the
// tests below a strength of 0 or 1 counts as not chosen; a termination of 0 is not chosen and 1 is
// one that was declined. False means that neither could be determined or that both were demanded;
// the arguments are then as they came in.
bool CUT_ATOM_IO::resolve_drive_strength(const DEV_IO_STANDARD_DESC* desc, DEV_CURRENT_STRENGTH_ENUM& strength,
                                         DEV_OCT_IMPEDANCE_MATCHING_ENUM& oct) {
  CUT_IO_ASSERT(desc != NULL);
  const bool has_cs = desc->is_valid_int_enum(DEV_IO_STANDARD_DESC_INT_DEFAULT_CURRENT_STRENGTH);
  const bool has_oct = desc->is_valid_int_enum(DEV_IO_STANDARD_DESC_INT_DEFAULT_OUTPUT_OCT_IMPEDANCE);
  const auto def_cs = static_cast<DEV_CURRENT_STRENGTH_ENUM>(
      has_cs ? desc->get_int_data(DEV_IO_STANDARD_DESC_INT_DEFAULT_CURRENT_STRENGTH) : 0);
  const auto def_oct = static_cast<DEV_OCT_IMPEDANCE_MATCHING_ENUM>(
      has_oct ? desc->get_int_data(DEV_IO_STANDARD_DESC_INT_DEFAULT_OUTPUT_OCT_IMPEDANCE) : 0);
  bool result = true;
  const bool cs_unset = strength == 0 || strength == 1;
  if (cs_unset && oct == 0) {
    // When the descriptor has both defaults the termination wins and the strength keeps its 0 or
    // 1. With strength 0, termination 0 and a default termination of 9, the result is termination
    // 9 and strength 0.
    if (has_oct) {
      oct = def_oct;
    } else if (has_cs) {
      strength = def_cs;
    } else {
      cut_debug_printf(2, "%s", "Error: Cannot have both default current strength and default output OCT impedance undefined");
      result = false;
    }
  } else if (strength == 0 && oct == 1) {
    // The termination was declined, so the strength must carry the drive. Strength 0 becomes the
    // descriptor's default, or the general default value if there is none; the next branch leaves
    // strength 1 as it is when there is none.
    strength = has_cs ? def_cs : DEV_CURRENT_STRENGTH_DEFAULT;
  } else if (strength == 1 && oct == 1) {
    if (has_cs) strength = def_cs;
  } else if (strength == 0) {
    // A real termination was chosen and no strength: the termination stands, and the strength is
    // moved from 0 to the default value.
    strength = DEV_CURRENT_STRENGTH_DEFAULT;
  } else if (strength == 1) {
    // an explicit termination with the default strength: nothing to settle
  } else if (oct == 0) {
    // A strength of 2 or more was chosen explicitly, which rules out the descriptor's default
    // termination.
    oct = DEV_OCT_IMPEDANCE_MATCHING_NONE;
  } else if (oct != 1) {
    // Strength and termination are both explicit here, since 0 and 1 of either have been dealt
    // with above. They exclude each other, so neither is preferred and the call fails.
    cut_debug_printf(2, "%s", "Error: Cannot define both current strength and output OCT impedance");
    result = false;
  }
  if (result) {
    // Runs after the defaults are settled, so a strength of 2 or 3 is resolved whether it came
    // from the caller or from the descriptor. At most one lookup is made; its result is not looked
    // up again.
    if (strength == 2 && desc->is_valid_int_enum(DEV_IO_STANDARD_DESC_INT_CURRENT_STRENGTH_2))
      strength = static_cast<DEV_CURRENT_STRENGTH_ENUM>(desc->get_int_data(DEV_IO_STANDARD_DESC_INT_CURRENT_STRENGTH_2));
    else if (strength == 3 && desc->is_valid_int_enum(DEV_IO_STANDARD_DESC_INT_CURRENT_STRENGTH_3))
      strength = static_cast<DEV_CURRENT_STRENGTH_ENUM>(desc->get_int_data(DEV_IO_STANDARD_DESC_INT_CURRENT_STRENGTH_3));
  }
  // With termination 1, a strength that is still 2 or 3 has no entry in the descriptor, or
  // resolved to such a number. It falls back to the default value.
  if (oct == 1 && (strength == 2 || strength == 3)) strength = DEV_CURRENT_STRENGTH_DEFAULT;
  return result;
}

// Posts an error at the pin for each refusal; there is no quiet form as in is_oct_supported(). An
// atom that is not a pin is accepted without a test.
bool CUT_ATOM_IO::is_drive_strength_supported(const CDB_ATOM_NODE* pin, DEV_CURRENT_STRENGTH_ENUM strength,
                                              const DEV_PAD* pad) {
  CUT_IO_ASSERT_TEXT(pin != NULL, "io_atom != NULL");
  CUT_IO_ASSERT_TEXT(pad != NULL, "io_pad != NULL");
  if (!pin->is_pin()) return true;
  const std::string location = pad_location(pad);
  const std::string name = pin_name(pin);
  // The default strength is taken as supported by whatever standard the pin has. It still has to
  // pass the test for input-only locations below.
  if (strength != DEV_CURRENT_STRENGTH_DEFAULT) {
    const DEV_IO_STANDARD_ENUM standard = get_atom_io_std_using_cga(pin);
    const DEV_IO_STANDARD_DESC* desc = pad->get_io_standard_desc_by_enum(standard);
    bool supported = false;
    if (desc != nullptr) {
      // The allowed strengths are a plain list that is searched for the enumerator's number. A pad
      // without a descriptor of the pin's standard supports no explicit strength.
      const std::vector<int> set = desc->get_current_set();
      supported = std::find(set.begin(), set.end(), static_cast<int>(strength)) != set.end();
    }
    if (!supported) {
      post_at(make_ECUT_CUT_PIN_DOESNT_SUPPORT_CURRENT_STRENGTH(name, dstr_get_user_string(standard),
                                                                dstr_get_user_string(strength), location),
              pin);
      return false;
    }
  }
  // A location property and not a strength, but it is tested here so that an output or
  // bidirectional pin on an input-only pad is refused whatever its strength.
  if (pad->is_valid_bool_enum(DEV_PAD_BOOL_INPUT_ONLY) && pad->get_bool_data(DEV_PAD_BOOL_INPUT_ONLY) &&
      (pin->is_output() || pin->is_bidir())) {
    post_at(make_ECUT_CUT_CANNOT_PLACE_OUTPUT_BIR_PIN_ON_INPUT_ONLY_LOC(name, location), pin);
    return false;
  }
  return true;
}

namespace {

// A record is {strength, termination, bits}. Without termination the first column is compared:
// strength 9 finds {9, 1, 40} and gives 40. With a series output or a parallel input termination
// the second column is compared and the strength is ignored. The first matching record wins.
int find_drive_strength_bits(DEV_CURRENT_STRENGTH_ENUM strength, const platform::DEV_INT_2D& table,
                             DEV_OCT_IMPEDANCE_MATCHING_ENUM out_oct, DEV_OCT_IMPEDANCE_MATCHING_ENUM in_oct) {
  const bool oct_used = out_oct == DEV_OCT_IMPEDANCE_MATCHING_NONE
                            ? CUT_ATOM_IO::is_parallel_oct(in_oct)
                            : CUT_ATOM_IO::is_series_oct(out_oct) || CUT_ATOM_IO::is_parallel_oct(in_oct);
  // The key is the output termination even if a parallel input termination alone made oct_used
  // true. The row compared is then the one with NONE in its second column.
  DEV_OCT_IMPEDANCE_MATCHING_ENUM key = out_oct;
  // The tables list uncalibrated terminations, so a calibrated one is looked up under its twin:
  // SERIES_50_OHMS_WITH_CALIBRATION uses the row of SERIES_50_OHMS_WITHOUT_CALIBRATION.
  if (oct_used && CUT_ATOM_IO::is_calibrated_oct(out_oct)) key = CUT_ATOM_IO::translate_to_non_calibrated_oct(out_oct);
  for (const std::vector<int>& record : table) {
    CUT_IO_ASSERT_TEXT(record.size() == k_record_size, "data_entry.size() == CURRENT_STRENGTH_RECORD_SIZE");
    if (oct_used ? record[1] == key : record[0] == strength) return record[2];
  }
  // A lookup without a result is an internal error in both modes. This assert covers terminations
  // and names the value searched for; the next covers strengths.
  CUT_IO_ASSERT_TEXT(!oct_used, "While processing oct_type: " + dstr_get_user_string(out_oct) +
                                    ", unable to find drive strenght bits for uncalibrated oct type:  " +
                                    dstr_get_user_string(key));
  CUT_IO_ASSERT_TEXT(false, "setting != OPEN_SETTING");
  return k_open_setting;
}

}  // namespace

// Returns without touching *up and *down when the pad has no output buffer or the standard has no
// pull-up table, so callers must preset both. The strength is the pad's own, in contrast to the
// overload that is given one.
void CUT_ATOM_IO::setup_bitlevel_drive_strengths(const DEV_IO_STANDARD_DESC* desc, CDB_ATOM_NODE* pad, int* up,
                                                 int* down) const {
  CUT_IO_ASSERT(NULL != pad);
  CUT_IO_ASSERT_TEXT(NULL != desc, "NULL != iostd_desc");
  // The descriptor is passed in separately from the pad, and bits taken from another standard's
  // tables would look plausible, so the two are compared first.
  CUT_IO_ASSERT_TEXT(desc->get_io_standard_enum() == get_atom_io_std_using_cga(pad),
                     "iostd_desc->get_io_standard_enum() == get_atom_io_std_using_cga(atom)");
  if (get_output_buffer(pad) == nullptr ||
      !desc->is_valid_2d_int_enum(DEV_IO_STANDARD_DESC_2D_INT_PULLUP_BIT_SETTINGS_FOR_DRIVE_STRENGTH))
    return;
  // The tables come in pairs: a standard with pull-up bits must also have pull-down bits.
  CUT_IO_ASSERT_TEXT(desc->is_valid_2d_int_enum(DEV_IO_STANDARD_DESC_2D_INT_PULLDOWN_BIT_SETTINGS_FOR_DRIVE_STRENGTH),
                     "iostd_desc->is_valid_2d_int_enum( DEV_IO_STANDARD_DESC_2D_INT_PULLDOWN_BIT_SETTINGS_FOR_DRIVE_STRENGTH)");
  const DEV_OCT_IMPEDANCE_MATCHING_ENUM out_oct = get_output_oct_type(pad);
  const DEV_OCT_IMPEDANCE_MATCHING_ENUM in_oct = get_input_oct_type(pad);
  const DEV_CURRENT_STRENGTH_ENUM strength = get_current_strength(pad);
  *up = find_drive_strength_bits(
      strength, desc->get_2d_int_data(DEV_IO_STANDARD_DESC_2D_INT_PULLUP_BIT_SETTINGS_FOR_DRIVE_STRENGTH), out_oct, in_oct);
  *down = find_drive_strength_bits(
      strength, desc->get_2d_int_data(DEV_IO_STANDARD_DESC_2D_INT_PULLDOWN_BIT_SETTINGS_FOR_DRIVE_STRENGTH), out_oct,
      in_oct);
}

// Looks the bits up by strength alone: both terminations are passed as NONE, so no pin is needed.
// The pad must have a descriptor of the standard with both tables; a lack that the overload above
// tolerates is an internal error here.
void CUT_ATOM_IO::setup_bitlevel_drive_strengths(const DEV_PAD* pad, DEV_IO_STANDARD_ENUM standard,
                                                 DEV_CURRENT_STRENGTH_ENUM strength, int* up, int* down) {
  const DEV_IO_STANDARD_DESC* desc = pad->get_io_standard_desc_by_enum(standard);
  CUT_IO_ASSERT_TEXT(NULL != desc, "NULL != iostd_desc");
  CUT_IO_ASSERT_TEXT(desc->is_valid_2d_int_enum(DEV_IO_STANDARD_DESC_2D_INT_PULLUP_BIT_SETTINGS_FOR_DRIVE_STRENGTH),
                     "iostd_desc->is_valid_2d_int_enum( DEV_IO_STANDARD_DESC_2D_INT_PULLUP_BIT_SETTINGS_FOR_DRIVE_STRENGTH)");
  CUT_IO_ASSERT_TEXT(desc->is_valid_2d_int_enum(DEV_IO_STANDARD_DESC_2D_INT_PULLDOWN_BIT_SETTINGS_FOR_DRIVE_STRENGTH),
                     "iostd_desc->is_valid_2d_int_enum( DEV_IO_STANDARD_DESC_2D_INT_PULLDOWN_BIT_SETTINGS_FOR_DRIVE_STRENGTH)");
  *up = find_drive_strength_bits(strength,
                                 desc->get_2d_int_data(DEV_IO_STANDARD_DESC_2D_INT_PULLUP_BIT_SETTINGS_FOR_DRIVE_STRENGTH),
                                 DEV_OCT_IMPEDANCE_MATCHING_NONE, DEV_OCT_IMPEDANCE_MATCHING_NONE);
  *down = find_drive_strength_bits(
      strength, desc->get_2d_int_data(DEV_IO_STANDARD_DESC_2D_INT_PULLDOWN_BIT_SETTINGS_FOR_DRIVE_STRENGTH),
      DEV_OCT_IMPEDANCE_MATCHING_NONE, DEV_OCT_IMPEDANCE_MATCHING_NONE);
}

namespace {

// (programming mode, IO standard, bits) records; OPEN_SETTING when none matches.
int find_programming_io_bits(DEV_IO_STANDARD_ENUM standard, const platform::DEV_INT_2D& table,
                             CDB_MGR_PROGRAMMING_MODE_ENUM mode) {
  // The columns are mode, standard, bits, so the standard is the second number. Both must agree.
  // No match is a normal outcome here, unlike in find_drive_strength_bits(), and the caller goes
  // on to other sources.
  for (const std::vector<int>& record : table) {
    CUT_IO_ASSERT_TEXT(record.size() == k_record_size, "data_entry.size() == CURRENT_STRENGTH_RECORD_SIZE");
    if (record[1] == standard && record[0] == mode) return record[2];
  }
  return k_open_setting;
}

// Both bits from the pad's programming tables; false (and both open) when the pad has none.
bool programming_table_bits(const DEV_PAD* pad, DEV_IO_STANDARD_ENUM standard, CDB_MGR_PROGRAMMING_MODE_ENUM mode,
                            int* up, int* down) {
  // Returns with both outputs unwritten. They read as open because the caller has set them to
  // k_open_setting beforehand.
  if (!pad->is_valid_2d_int_enum(DEV_PAD_2D_INT_PULLUP_BIT_SETTINGS_FOR_PROGRAMMING_IO)) return false;
  *up = find_programming_io_bits(standard, pad->get_2d_int_data(DEV_PAD_2D_INT_PULLUP_BIT_SETTINGS_FOR_PROGRAMMING_IO),
                                 mode);
  CUT_IO_ASSERT_TEXT(pad->is_valid_2d_int_enum(DEV_PAD_2D_INT_PULLDOWN_BIT_SETTINGS_FOR_PROGRAMMING_IO),
                     "pad->is_valid_2d_int_enum(DEV_PAD_2D_INT_PULLDOWN_BIT_SETTINGS_FOR_PROGRAMMING_IO)");
  *down = find_programming_io_bits(
      standard, pad->get_2d_int_data(DEV_PAD_2D_INT_PULLDOWN_BIT_SETTINGS_FOR_PROGRAMMING_IO), mode);
  return true;
}

}  // namespace

// Tries the sources in turn: the pad's programming tables, its programming standard, a constant
// driven by a reserved pin, and last the tables of the pin's own standard. The result tells
// whether the pad was treated as a programming pad, not whether bits were found: an ordinary pad
// gets its bits and false.
bool CUT_ATOM_IO::setup_bitlevel_drive_strengths(CDB_ATOM_NODE* pad_atom, const DEV_PAD* pad,
                                                 DEV_CURRENT_STRENGTH_ENUM strength, CDB_MGR_PROGRAMMING_MODE_ENUM mode,
                                                 int* up_bits, int* dn_bits) const {
  const CDB_ATOM_NODE* atom = pad_atom;
  CUT_IO_ASSERT(atom != NULL);
  CUT_IO_ASSERT(pad != NULL);
  CUT_IO_ASSERT(atom->is_io_pad());
  CUT_IO_ASSERT((NULL != up_bits) && (NULL != dn_bits));
  // Nothing is driven without an output buffer. This is the one return that leaves *up_bits and
  // *dn_bits unwritten, apart from failed asserts.
  if (get_output_buffer(pad_atom) == nullptr) return false;
  int up = k_open_setting, down = k_open_setting;
  const DEV_IO_STANDARD_ENUM standard = get_atom_io_std_using_cga(pad_atom);
  // The reservation is read once: a pin read from a file may hold none, and is reported once.
  std::optional<int> reserved;
  // The value is fetched at the first question and kept, so pads that never ask cause no report.
  // An absent reservation is kept as 0, which is none of the types tested below (1, 2 and 4).
  const auto reserved_as = [&](int type) {
    if (!reserved) reserved = platform::cut_io::enum_or_absent(pad_atom, CGA_ENUM_IO_RESERVED_TYPE, 0, "not reserved");
    return *reserved == type;
  };
  const bool reserved_programming = pad->is_valid_bool_enum(DEV_PAD_BOOL_PROGRAMMING_INTERFACE_RESERVED) &&
                                    pad->get_bool_data(DEV_PAD_BOOL_PROGRAMMING_INTERFACE_RESERVED);
  // On a pad marked as reserved for programming, the pin's reservation decides, and types 2 and 4
  // qualify. On other pads the pad's own programming flag decides and the pin is not asked.
  const bool programming_pad =
      reserved_programming ? reserved_as(2) || reserved_as(4)
                           : pad->is_valid_bool_enum(DEV_PAD_BOOL_PROGRAMMING_INTERFACE) &&
                                 pad->get_bool_data(DEV_PAD_BOOL_PROGRAMMING_INTERFACE);
  bool result = false;
  if (programming_pad) {
    // Stays true to the end, so a programming pad returns true even when its bits come from the
    // ordinary path.
    result = true;
    bool looked_up = programming_table_bits(pad, standard, mode, &up, &down);
    // Second source, for a pad without programming tables: one row {standard, strength} names what
    // the pad uses during programming. The bits are then those of that standard and strength, and
    // the pin's own standard and termination play no part.
    if (!looked_up && pad->is_valid_2d_int_enum(DEV_PAD_2D_INT_PROGRAMMING_IO_STANDARD)) {
      const platform::DEV_INT_2D& rows = pad->get_2d_int_data(DEV_PAD_2D_INT_PROGRAMMING_IO_STANDARD);
      const size_t size = rows.size();
      CUT_IO_ASSERT(1 == size);
      CUT_IO_ASSERT_TEXT(rows[0].size() >= 2, "a programming IO standard row holds a standard and a strength");
      setup_bitlevel_drive_strengths(pad, static_cast<DEV_IO_STANDARD_ENUM>(rows[0][0]),
                                     static_cast<DEV_CURRENT_STRENGTH_ENUM>(rows[0][1]), &up, &down);
      looked_up = true;
    }
    // The pull-up setting decides for both. The two must be found or open together, since half a
    // pair would leave one side of the driver unset.
    if (looked_up && up != k_open_setting) {
      const int down_setting = down;
      CUT_IO_ASSERT(k_open_setting != down_setting);
      *up_bits = up;
      *dn_bits = down;
      return true;
    }
    // Both are open: the tables exist but have no record for this mode and standard, and the
    // search goes on below.
    if (looked_up) {
      const int down_setting = down;
      CUT_IO_ASSERT_TEXT(k_open_setting == down_setting, "OPEN_SETTING == down_setting");
    }
  }
  // The ordinary path.
  if (programming_table_bits(pad, standard, mode, &up, &down)) {
    // The tables are consulted for pads that are not programming pads too. For a programming pad
    // this repeats the lookup made above and comes out open again.
    const int down_setting = down;
    if (up != k_open_setting) {
      CUT_IO_ASSERT_TEXT(k_open_setting != down_setting, "OPEN_SETTING != down_setting");
      *up_bits = up;
      *dn_bits = down;
      return result;
    }
    CUT_IO_ASSERT_TEXT(k_open_setting == down_setting, "OPEN_SETTING == down_setting");
  } else {
    // Without a pull-up table there must be no pull-down table either, or half of the data would
    // be ignored.
    CUT_IO_ASSERT_TEXT(!pad->is_valid_2d_int_enum(DEV_PAD_2D_INT_PULLDOWN_BIT_SETTINGS_FOR_PROGRAMMING_IO),
                       "! pad->is_valid_2d_int_enum(DEV_PAD_2D_INT_PULLDOWN_BIT_SETTINGS_FOR_PROGRAMMING_IO)");
  }
  if (reserved_as(1)) {
    // Cannot be null: a pad without an output buffer has returned at the top.
    const CDB_ATOM_NODE* obuf = get_output_buffer(pad_atom);
    const CDB_ATOM_ITERM* obuf_in = obuf->get_input_term_by_type(DB_OBUF_IN, 0);
    // A buffer read from a netlist file may be of a primitive without the data input: it drives no
    // constant, and the pin gets the bits of its standard.
    if (obuf_in == nullptr)
      cut_post_atom_not_supported(obuf, "it has no data input; the reserved pin " +
                                            get_user_pin_name(pad_atom) + " is taken as driving no constant");
    // A reserved pin of type 1 that drives a constant, high or low, gets 255 for both settings,
    // and its standard and strength are not looked at. With a real signal on the buffer it is
    // treated as an ordinary pin.
    if (obuf_in != nullptr && (obuf_in->is_logical_vcc() || obuf_in->is_logical_gnd())) {
      *up_bits = 255;
      *dn_bits = 255;
      return result;
    }
  }
  const DEV_IO_STANDARD_DESC* iostd_desc = pad->get_io_standard_desc_by_enum(standard);
  CUT_IO_ASSERT(iostd_desc != NULL);
  // Reset because a standard without drive-strength tables writes these values out as they are:
  // the caller then gets -1 for both.
  up = down = k_open_setting;
  if (iostd_desc->is_valid_2d_int_enum(DEV_IO_STANDARD_DESC_2D_INT_PULLUP_BIT_SETTINGS_FOR_DRIVE_STRENGTH)) {
    CUT_IO_ASSERT_TEXT(
        iostd_desc->is_valid_2d_int_enum(DEV_IO_STANDARD_DESC_2D_INT_PULLDOWN_BIT_SETTINGS_FOR_DRIVE_STRENGTH),
        "iostd_desc->is_valid_2d_int_enum( DEV_IO_STANDARD_DESC_2D_INT_PULLDOWN_BIT_SETTINGS_FOR_DRIVE_STRENGTH)");
    const DEV_OCT_IMPEDANCE_MATCHING_ENUM out_oct = get_output_oct_type(pad_atom);
    const DEV_OCT_IMPEDANCE_MATCHING_ENUM in_oct = get_input_oct_type(pad_atom);
    // The strength is the caller's argument, which may differ from the one set on the pin; the
    // terminations are the pin's own.
    up = find_drive_strength_bits(
        strength, iostd_desc->get_2d_int_data(DEV_IO_STANDARD_DESC_2D_INT_PULLUP_BIT_SETTINGS_FOR_DRIVE_STRENGTH),
        out_oct, in_oct);
    down = find_drive_strength_bits(
        strength, iostd_desc->get_2d_int_data(DEV_IO_STANDARD_DESC_2D_INT_PULLDOWN_BIT_SETTINGS_FOR_DRIVE_STRENGTH),
        out_oct, in_oct);
  }
  *up_bits = up;
  *dn_bits = down;
  return result;
}

// ---------------------------------------------------------------------------------------------
// Electrical settings.

namespace {

// Pairs a setting's number with the symbol stored in a buffer parameter. value_of() reads such a
// table and symbol_of() writes from it, so one row serves both directions.
struct VALUE_SYMBOL {
  int value;
  const char* symbol;
};

constexpr VALUE_SYMBOL k_slew_rates[] = {
    {0, "SLEW_RATE_SLOW"}, {1, "SLEW_RATE_MEDIUM"}, {2, "SLEW_RATE_FAST"}, {3, "SLEW_RATE_FASTEST"}};
// The numbers do not follow the level: medium is 4 and high is 3. Do not compare them as
// magnitudes.
constexpr VALUE_SYMBOL k_vods[] = {{0, "VOD_LOW"}, {3, "VOD_HIGH"}, {4, "VOD_MEDIUM"}};
constexpr VALUE_SYMBOL k_tx_eqs[] = {
    {0, "EQUALIZATION_OFF"}, {1, "EQUALIZATION_LOW"}, {2, "EQUALIZATION_MEDIUM"}, {3, "EQUALIZATION_HIGH"}};
// These symbols go into the same EQUALIZATION parameter as those of k_tx_eqs, and the two tables
// share just EQUALIZATION_OFF. Setting one kind replaces the other: after set_deemphasis() with 1,
// get_tx_equalization() gives -1, and after set_tx_equalization() with 1, get_deemphasis() gives
// 0.
constexpr VALUE_SYMBOL k_deemphasis[] = {
    {0, "EQUALIZATION_OFF"},          {1, "EQUALIZATION_2TAPS_LOW_LP"}, {2, "EQUALIZATION_2TAPS_MEDIUM_LP"},
    {3, "EQUALIZATION_2TAPS_HIGH_LP"}, {4, "EQUALIZATION_2TAPS_LOW_CZ"}, {5, "EQUALIZATION_2TAPS_MEDIUM_CZ"},
    {6, "EQUALIZATION_2TAPS_HIGH_CZ"}};

// `unknown` is returned both for a parameter that is not set and for a symbol that the table does
// not list; the caller cannot tell the two apart.
template <size_t N>
int value_of(const VALUE_SYMBOL (&table)[N], const CDB_ATOM_NODE* atom, const char* param, int unknown) {
  const CGA_ENUM_VALUE_SYMBOL held = get_param(atom, param);
  if (held.is_null()) return unknown;
  for (const VALUE_SYMBOL& row : table) {
    if (std::string_view(held.cname()) == row.symbol) return row.value;
  }
  return unknown;
}

// `otherwise` is each setter's policy for a number outside the table. It may be null, which
// set_deemphasis() uses to leave the parameter as it is.
template <size_t N>
const char* symbol_of(const VALUE_SYMBOL (&table)[N], int value, const char* otherwise) {
  for (const VALUE_SYMBOL& row : table) {
    if (row.value == value) return row.symbol;
  }
  return otherwise;
}

bool pure_dynamic_obuf(const CDB_ATOM_NODE* atom) {
  return atom->is_pure_dynamic() && atom->is_io_obuf();
}

constexpr auto k_open_drain_bit = static_cast<CDB_ATOM_BITS_ENUM>(22);

}  // namespace

// Dynamic atoms hold the rate as a symbol on the output buffer, others as a number read through
// the interface. A dynamic atom that is not an output buffer gives -1 without a report.
int CUT_ATOM_IO::get_slew_rate(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom);
  if (atom->is_pure_dynamic()) return atom->is_io_obuf() ? value_of(k_slew_rates, atom, "SLEW_RATE", -1) : -1;
  // Without the setting: -1, as a dynamic atom without a known rate.
  return platform::cut_io::int_or_absent(atom, CGA_INT_SLEW_RATE, -1, "-1 (no setting)");
}

// On a dynamic output buffer a rate outside 0 to 3 becomes the fastest one, so writing back the -1
// of get_slew_rate() changes an unset buffer. On a dynamic atom of another type nothing is
// written.
void CUT_ATOM_IO::set_slew_rate(CDB_ATOM_NODE* atom, int rate) {
  CUT_IO_ASSERT(atom);
  if (atom->is_pure_dynamic()) {
    if (atom->is_io_obuf()) set_param(atom, "SLEW_RATE", symbol_of(k_slew_rates, rate, "SLEW_RATE_FASTEST"));
    return;
  }
  // The write itself is the condition of the assert, so it must be evaluated in every build. The
  // rate is passed on as it is, without the mapping used for dynamic buffers.
  CUT_IO_ASSERT_TEXT(platform::cut_io::cga()->set_int_data(atom, CGA_INT_SLEW_RATE, rate),
                     "Failed to set the SLEW_RATE property from the given atom through CGA");
}

int CUT_ATOM_IO::get_vod(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom);
  return pure_dynamic_obuf(atom) ? value_of(k_vods, atom, "VOD", -1) : -1;
}

// Numbers other than 0 and 4 are written as VOD_HIGH, the -1 of an unset buffer included, so
// copying a value from get_vod() to another buffer does not keep it unset.
void CUT_ATOM_IO::set_vod(CDB_ATOM_NODE* atom, int vod) {
  CUT_IO_ASSERT(atom);
  if (!pure_dynamic_obuf(atom)) return;
  set_param(atom, "VOD", vod == 0 ? "VOD_LOW" : vod == 4 ? "VOD_MEDIUM" : "VOD_HIGH");
}

// Two answers mean "no level": 0 for an atom that is not a dynamic output buffer, which equals
// "off", and -1 for a buffer whose parameter is unset or holds a symbol outside k_tx_eqs, such as
// a de-emphasis one.
int CUT_ATOM_IO::get_tx_equalization(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom);
  return pure_dynamic_obuf(atom) ? value_of(k_tx_eqs, atom, "EQUALIZATION", -1) : 0;
}

// A level outside 0 to 3 switches the equalization off. Since the parameter is shared, this call
// also discards a de-emphasis setting.
void CUT_ATOM_IO::set_tx_equalization(CDB_ATOM_NODE* atom, int level) {
  CUT_IO_ASSERT(atom);
  if (!pure_dynamic_obuf(atom)) return;
  set_param(atom, "EQUALIZATION", symbol_of(k_tx_eqs, level, "EQUALIZATION_OFF"));
}

CDB_TX_EQ_CTRL_ENUM CUT_ATOM_IO::get_deemphasis(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom);
  CUT_IO_ASSERT(atom->is_io_obuf());
  if (atom->is_pure_dynamic()) return static_cast<CDB_TX_EQ_CTRL_ENUM>(value_of(k_deemphasis, atom, "EQUALIZATION", 0));
  // Without the setting: off, as a dynamic buffer's unlisted symbol.
  return static_cast<CDB_TX_EQ_CTRL_ENUM>(
      platform::cut_io::enum_or_absent(atom, CGA_ENUM_DE_EMPHASIS, CDB_TX_EQ_CTRL_OFF, "off"));
}

// A value without a symbol leaves a dynamic buffer unchanged, where set_tx_equalization() would
// write "off". On a static buffer the value is stored as a number and a refused write is an
// internal error.
void CUT_ATOM_IO::set_deemphasis(CDB_ATOM_NODE* atom, CDB_TX_EQ_CTRL_ENUM value) {
  CUT_IO_ASSERT(atom);
  CUT_IO_ASSERT(atom->is_io_obuf());
  if (atom->is_pure_dynamic()) {
    const char* symbol = symbol_of(k_deemphasis, value, nullptr);
    if (symbol != nullptr) set_param(atom, "EQUALIZATION", symbol);
    return;
  }
  const bool cga_success = platform::cut_io::cga()->set_enum_data(atom, CGA_ENUM_DE_EMPHASIS, value);
  CUT_IO_ASSERT(cga_success);
}

// Gives the symbol itself, null when the buffer has none, and not a number as on the transmit
// side. The parameter has the same name as there, but it belongs to the input buffer, so the two
// do not disturb each other.
CUT_ATOM_IO::ENUM_SYMBOL CUT_ATOM_IO::get_rx_equalization(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom);
  CUT_IO_ASSERT(atom->is_io_ibuf());
  return get_param(atom, "EQUALIZATION");
}

void CUT_ATOM_IO::set_rx_equalization(CDB_ATOM_NODE* atom, ENUM_SYMBOL value) {
  CUT_IO_ASSERT(atom);
  CUT_IO_ASSERT(atom->is_io_ibuf());
  set_param(atom, "EQUALIZATION", value);
}

// A buffer without the parameter reads as off, the same as one where it is set to off.
bool CUT_ATOM_IO::get_schmitt_trigger(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom);
  CUT_IO_ASSERT(atom->is_io_ibuf());
  return param_is(atom, "SCHMITT_TRIGGER", "SCHMITT_TRIGGER_ON");
}

// On a buffer without a dynamic view nothing is stored and no error is raised;
// get_schmitt_trigger() then goes on answering false. set_weak_pull_down() behaves in the same
// way.
void CUT_ATOM_IO::set_schmitt_trigger(CDB_ATOM_NODE* atom, bool on) {
  CUT_IO_ASSERT(atom);
  CUT_IO_ASSERT(atom->is_io_ibuf());
  set_param(atom, "SCHMITT_TRIGGER", on ? "SCHMITT_TRIGGER_ON" : "SCHMITT_TRIGGER_OFF");
}

bool CUT_ATOM_IO::get_weak_pull_down(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom);
  CUT_IO_ASSERT(atom->is_io_ibuf());
  return param_is(atom, "WEAK_PULL_DOWN", "WEAK_PULL_DOWN_ON");
}

void CUT_ATOM_IO::set_weak_pull_down(CDB_ATOM_NODE* atom, bool on) {
  CUT_IO_ASSERT(atom);
  CUT_IO_ASSERT(atom->is_io_ibuf());
  set_param(atom, "WEAK_PULL_DOWN", on ? "WEAK_PULL_DOWN_ON" : "WEAK_PULL_DOWN_OFF");
}

// The setting lives in one of three places. A pad is answered by its output buffer, and a pad
// without one is off. A dynamic buffer holds a symbol, a static one a boolean read through the
// interface. An atom that is neither pad nor output buffer holds it as a bit.
bool CUT_ATOM_IO::get_open_drain(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom);
  if (atom->is_io_pad()) {
    atom = get_output_buffer(atom);
    if (atom == nullptr) return false;
  } else if (!atom->is_io_obuf()) {
    // The bit is asked for just where it is legal for the atom type; elsewhere the answer is off.
    return atom->bit_is_legal(k_open_drain_bit) && atom->test_bit(k_open_drain_bit);
  }
  if (atom->is_pure_dynamic()) return param_is(atom, "OPEN_DRAIN", "OPEN_DRAIN_ON");
  return platform::cut_io::bool_or_absent(atom, CGA_BOOL_OPEN_DRAIN, false, "off");
}

// Chooses the place to write exactly as get_open_drain() chooses the place to read, and the two
// must be changed together. A pad without an output buffer is ignored.
void CUT_ATOM_IO::set_open_drain(CDB_ATOM_NODE* atom, bool on) {
  CUT_IO_ASSERT(atom);
  if (atom->is_io_pad()) {
    atom = get_output_buffer(atom);
    if (atom == nullptr) return;
  } else if (!atom->is_io_obuf()) {
    atom->set_bit(k_open_drain_bit, on);
    return;
  }
  if (atom->is_pure_dynamic()) {
    set_param(atom, "OPEN_DRAIN", on ? "OPEN_DRAIN_ON" : "OPEN_DRAIN_OFF");
    return;
  }
  // As in set_slew_rate(), the write happens inside the assert's condition.
  CUT_IO_ASSERT_TEXT(platform::cut_io::cga()->set_bool_data(atom, CGA_BOOL_OPEN_DRAIN, on),
                     "Failed to set the OPEN_DRAIN property from the given atom through CGA");
}

// -1 stands both for no setting and for a symbol other than these two, so the id can be used as an
// index just after a test.
int CUT_ATOM_IO::get_rzq_id(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom);
  if (param_is(atom, "RZQ_ID", "RZQ_ID_RZQ0")) return 0;
  if (param_is(atom, "RZQ_ID", "RZQ_ID_RZQ1")) return 1;
  return -1;
}

// The symbol is stored without being checked: get_rzq_id() knows two symbols and reads others back
// as -1.
void CUT_ATOM_IO::set_rzq_id(CDB_ATOM_NODE* atom, ENUM_SYMBOL value) {
  CUT_IO_ASSERT(atom);
  CUT_IO_ASSERT(atom->is_io_ibuf() || atom->is_io_obuf());
  set_param(atom, "RZQ_ID", value);
}

namespace {

// Index 3 with label "A" gives PIN3_A_RZQ_CYCLE. The getter and the setter both build the name
// here, so they cannot drift apart.
std::string rzq_cycle_name(int index, const std::string& label) {
  return "PIN" + std::to_string(index) + "_" + label + "_RZQ_CYCLE";
}

}  // namespace

// A value's symbol starts with the parameter's whole name, so for PIN3_A_RZQ_CYCLE the values
// tested are PIN3_A_RZQ_CYCLE_CYCLE0 and PIN3_A_RZQ_CYCLE_CYCLE1. With neither held the answer is
// -1.
int CUT_ATOM_IO::get_rzq_cycle(const CDB_ATOM_NODE* atom, int index, const std::string& label) {
  CUT_IO_ASSERT(atom);
  const std::string name = rzq_cycle_name(index, label);
  if (param_is(atom, name.c_str(), (name + "_CYCLE0").c_str())) return 0;
  if (param_is(atom, name.c_str(), (name + "_CYCLE1").c_str())) return 1;
  return -1;
}

// `cycle` is the end of the symbol, "CYCLE0" or "CYCLE1", and not a number. Another text is stored
// as given and reads back as -1.
void CUT_ATOM_IO::set_rzq_cycle(CDB_ATOM_NODE* atom, int index, const std::string& label, const std::string& cycle) {
  CUT_IO_ASSERT(atom);
  const std::string name = rzq_cycle_name(index, label);
  set_param(atom, name.c_str(), (name + "_" + cycle).c_str());
}

// Duty cycle: the base behaviour of the interface's duty-cycle slots.

namespace {

// The duty-cycle setters accept a pad or a buffer. The attributes are kept on the output buffer,
// so a pad is replaced by its own; the result is null for a pad without one, and the setters then
// do nothing.
CDB_ATOM_NODE* duty_cycle_target(CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom);
  return atom->is_io_pad() ? CUT_ATOM_IO::get_output_buffer(atom) : atom;
}

}  // namespace

DEV_OUTPUT_DUTY_CYCLE_ENUM CUT_ATOM_IO::get_output_duty_cycle(const CDB_ATOM_NODE* /*atom*/) const {
  return DEV_OUTPUT_DUTY_CYCLE_DEFAULT;
}

void CUT_ATOM_IO::set_output_duty_cycle(CDB_ATOM_NODE* atom, DEV_OUTPUT_DUTY_CYCLE_ENUM value) {
  CDB_ATOM_NODE* target = duty_cycle_target(atom);
  // The outcome of the write is not tested, so a refusal passes without notice, unlike the
  // slew-rate and open-drain setters.
  if (target != nullptr) platform::cut_io::cga()->set_enum_data(target, CGA_ENUM_OUTPUT_DUTY_CYCLE, value);
}

// 0 is the answer for a pad without an output buffer as well as for a buffer that holds no delay;
// neither is reported.
int CUT_ATOM_IO::get_output_duty_cycle_delay(const CDB_ATOM_NODE* pad) const {
  CUT_IO_ASSERT(pad);
  CUT_IO_ASSERT(pad->is_io_pad());
  const CDB_ATOM_NODE* obuf = get_output_buffer(pad);
  int delay = 0;
  if (obuf != nullptr) platform::cut_io::cga()->get_int_data(obuf, CGA_INT_OUTPUT_DUTY_CYCLE_DELAY, &delay);
  return delay;
}

// Takes a pad and nothing else, as its getter does, while the other two duty-cycle setters also
// take the buffer itself.
void CUT_ATOM_IO::set_output_duty_cycle_delay(CDB_ATOM_NODE* pad, int delay) {
  CUT_IO_ASSERT(pad);
  CUT_IO_ASSERT(pad->is_io_pad());
  CDB_ATOM_NODE* obuf = get_output_buffer(pad);
  if (obuf != nullptr) platform::cut_io::cga()->set_int_data(obuf, CGA_INT_OUTPUT_DUTY_CYCLE_DELAY, delay);
}

bool CUT_ATOM_IO::get_user_output_duty_cycle(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom);
  // The same choice as duty_cycle_target(), written out for a const atom.
  const CDB_ATOM_NODE* target = atom->is_io_pad() ? get_output_buffer(atom) : atom;
  bool on = false;
  if (target != nullptr) platform::cut_io::cga()->get_bool_data(target, CGA_BOOL_USER_OUTPUT_DUTY_CYCLE, &on);
  return on;
}

void CUT_ATOM_IO::set_user_output_duty_cycle(CDB_ATOM_NODE* atom, bool on) {
  CDB_ATOM_NODE* target = duty_cycle_target(atom);
  if (target != nullptr) platform::cut_io::cga()->set_bool_data(target, CGA_BOOL_USER_OUTPUT_DUTY_CYCLE, on);
}
