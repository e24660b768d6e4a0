// The M20K block-RAM checks of the Pelgar, Halvrin and Yuldrin generations: one core of ordered
// rules (operation mode, forbidden connections, widths, addresses, clocks, clock enables, clears,
// buried outputs, ECC, mixed-port feed-through, forwarding logic, force-to-zero, encoder bypass and
// quad port), the posting routes and the small readers the Dravon check shares.
#include "atomkit/legality/cut_atom_m20k_legality.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>

#include "cut_acf_assignment_util.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/messages/msg_internal_error.h"

// Tags an assertion with the module name "CUT" and passes the condition's text along for the
// report.
#define CUT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

// ---------------------------------------------------------------------------------------------------
// Shared readers and routes

bool cut_m20k_connected(const CDB_ATOM_ITERM* term) { return term != nullptr && term->is_connected(true); }

// The connection test comes first and also covers a null term, so is_constant() is reached only on
// a real one.
bool cut_m20k_tied(const CDB_ATOM_ITERM* term) { return cut_m20k_connected(term) && term->is_constant(); }

// Whatever is not VCC reads as "GND", a null term included. The text therefore means something
// only for a term that cut_m20k_tied() has accepted.
const char* cut_m20k_tie_text(const CDB_ATOM_ITERM* term) { return term != nullptr && term->is_vcc() ? "VCC" : "GND"; }

const CDB_ATOM_ITERM* cut_m20k_input(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index) {
  return atom->get_input_term_by_type(port, index);
}

// A byte enable counts as used when it is connected to something other than logical VCC. A mask
// tied high throughout writes every byte and so counts as unused, which lets ECC and forwarding
// logic accept it.
bool cut_m20k_byte_enables_used(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned width) {
  // The second bound keeps the index within unsigned short; without it the cast would wrap to 0
  // and read the first bits again.
  for (unsigned i = 0; i < width && i <= 0xFFFFu; ++i) {
    const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(port, static_cast<unsigned short>(i));
    if (cut_m20k_connected(term) && !term->is_logical_vcc()) return true;
  }
  return false;
}

// Counts the connected bits of several ports in one call. out must have room for count values, and
// out[p] belongs to ports[p].
void cut_m20k_count_bits(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family, const DB_INPUT_PORT_TYPE* ports,
                         size_t count, int64_t* out) {
  constexpr size_t k_max = 8;
  // The predicates live in a fixed array of eight, so a longer port list would write past its end.
  CUT_ASSERT_TEXT(count <= k_max, "count <= k_max");
  CUT_PORT_BIT_PREDICATE predicates[k_max];
  for (size_t p = 0; p < count; ++p) cut_make_port_bit_predicate(&predicates[p], ports[p], family, false);
  cut_count_connected_iterms(atom, predicates, count, out);
}

// Walks the term slots instead of asking for index 0, so a bus with only a high bit connected is
// still found.
bool cut_m20k_port_has_connection(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    // Empty slots are passed over before their port type is read. A constant counts as a
    // connection here, because a tied input on a forbidden port still has to be looked at.
    if (!term->is_empty_slot() && term->get_port_type() == port && (term->is_connected(false) || term->is_constant())) {
      return true;
    }
  }
  return false;
}

// The output counterpart asks cdb_is_connected with FLATTEN and has no constant case.
bool cut_m20k_port_has_connection(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
    if (!term->is_empty_slot() && term->get_port_type() == port && cdb_is_connected(term, CDB_TRAVERSE::FLATTEN)) {
      return true;
    }
  }
  return false;
}

// Takes the width from the primitive catalog when it lists the port. Otherwise the width is the
// highest index present plus one: terms at 0 and 7 give 8, and a port without terms gives 0, which
// callers must treat as nothing to check.
unsigned short cut_m20k_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  if (const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1)) {
    return static_cast<unsigned short>(entry->width);
  }
  unsigned width = 0;
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (!term->is_empty_slot() && term->get_port_type() == port) width = std::max(width, term->get_index() + 1u);
  }
  // Clamping comes before the cast, since a width of 65536 would otherwise turn into 0 and look
  // like an absent port.
  return static_cast<unsigned short>(std::min(width, 0xFFFFu));
}

unsigned short cut_m20k_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  if (const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_output_port_map_value(atom->get_wysiwyg_type(), port, 1)) {
    return static_cast<unsigned short>(entry->width);
  }
  unsigned width = 0;
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
    if (!term->is_empty_slot() && term->get_port_type() == port) {
      // Output terms are measured by their literal index, where the input version uses
      // get_index().
      width = std::max(width, static_cast<unsigned>(term->get_literal_index()) + 1u);
    }
  }
  return static_cast<unsigned short>(std::min(width, 0xFFFFu));
}

// An atom without an instance name yields an empty argument, so callers can pass the result on
// without a test of their own.
HUT_NAME_ARG cut_m20k_instance_arg(const CDB_ATOM_NODE* atom) {
  const HDB_INSTANCE_NAME* name = platform::cut_get_atom_iname(atom);
  if (name == nullptr) return std::nullopt;
  return HUT_NAME_VARIANT(name);
}

// True only when the assignment exists for the instance and is on. An atom without an instance
// name cannot carry the assignment and counts as not having it.
bool cut_m20k_keeps_old_data_assignment(const CDB_ATOM_NODE* atom) {
  const HDB_INSTANCE_NAME* name = platform::cut_get_atom_iname(atom);
  if (name == nullptr) return false;
  const HDB_DERIVED_OPTION<1, 0>* option =
      HDB_DERIVED_OPTION<1, 0>::get_single_option(name, ACF_VAR_M20K_KEEP_MIXED_PORT_OLD_DATA, true);
  return option != nullptr && option->get_value();
}

bool cut_m20k_device_width_exemption() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_BASIC_INFO* basic = device != nullptr ? device->get_basic_info() : nullptr;
  // The flag is read only after the device data says it holds it; a missing device, missing data
  // or a missing flag all mean no exemption.
  return basic != nullptr && basic->is_valid_bool_enum(DEV_BASIC_INFO_BOOL_M20K_WIDTH_EXEMPTION) &&
         basic->get_bool_data(DEV_BASIC_INFO_BOOL_M20K_WIDTH_EXEMPTION);
}

// Writes *part only on success, so a caller's initial value survives a false return and must not
// be used as a part.
bool cut_m20k_current_part(int* part) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_BASIC_INFO* basic = device != nullptr ? device->get_basic_info() : nullptr;
  if (basic == nullptr) return false;
  // No compile facade of this tool chain names another part, so a generic or invalid part of the
  // device leaves the part unknown.
  const int value = basic->get_part_enum();
  // Both bounds are exclusive: the value must lie strictly between DEV_PART_INVALID and
  // DEV_PART_GENERIC.
  if (value <= DEV_PART_INVALID || value >= DEV_PART_GENERIC) return false;
  *part = value;
  return true;
}

// The route that makes an atom illegal. It takes ownership of msg and deletes it, so a caller must
// hand over a fresh message and not touch it afterwards.
void cut_m20k_post_error(CUT_ATOM_LEGALITY_IMPL& impl, const CDB_ATOM_NODE* atom, MSG_POST* msg) {
  impl.m_legal = false;
  // The location is added before posting, because the message is gone once this function returns.
  cdb_add_msg_location(msg, atom, false);
  impl.post_error_msg(msg);
  delete msg;
}

// Leaves the legal flag alone. The limit is handed to post_msg_once_per_atom together with the
// atom; msg is deleted here as on the error route.
void cut_m20k_post_warning(CUT_ATOM_LEGALITY_IMPL& impl, const CDB_ATOM_NODE* atom, MSG_POST* msg, int limit) {
  cdb_add_msg_location(msg, atom, false);
  impl.post_msg_once_per_atom(msg, atom, limit);
  delete msg;
}

// Like the plain warning, but first asks whether this message id is disabled for the atom's
// instance. A suppressed message leaves only a debug line, and the message is deleted on both
// paths.
void cut_m20k_post_instance_warning(CUT_ATOM_LEGALITY_IMPL& impl, const CDB_ATOM_NODE* atom, MSG_POST* msg) {
  cdb_add_msg_location(msg, atom, false);
  if (HUT_UTIL::is_message_disabled_for_iname(cut_m20k_instance_arg(atom), msg->get_id(), msg)) {
    cut_debug_printf(2, "%s", cut_safe_printf_text("message id %d suppressed", static_cast<int>(msg->get_id())).c_str());
  } else {
    impl.post_msg_once_per_atom(msg, atom, -1);
  }
  delete msg;
}

// Bypasses the checker object, so neither its once-per-atom handling nor its legal flag takes
// part.
void cut_m20k_post_direct(const CDB_ATOM_NODE* atom, MSG_POST* msg) {
  cdb_add_msg_location(msg, atom, false);
  msg->post();
  delete msg;
}

// Returns true when the check must stop. The nameless atom is made illegal instead of being
// skipped silently.
bool cut_m20k_lacks_name(CUT_ATOM_LEGALITY_IMPL& impl, const CDB_ATOM_NODE* atom) {
  if (!atom->get_name().empty()) return false;
  cut_m20k_post_error(impl, atom,
                      cut_make_atom_not_supported(atom, "it has no name to report its RAM checks by"));
  return true;
}

// Asks for the needed sizes before any width getter is used. The first false return means that
// nothing is missing; otherwise the atom is made illegal and the caller has to stop.
bool cut_m20k_lacks_sizes(CUT_ATOM_LEGALITY_IMPL& impl, const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port,
                          std::initializer_list<CUT_RAM_UTIL::SIZE> sizes) {
  const std::string missing = CUT_RAM_UTIL::get_missing_size(atom, port, sizes);
  if (missing.empty()) return false;
  cut_m20k_post_error(impl, atom, cut_make_atom_not_supported(atom, "it holds no " + missing));
  return true;
}

// ---------------------------------------------------------------------------------------------------
// The core of the Pelgar, Halvrin and Yuldrin checks

namespace {

using FAMILY = CUT_M20K_FAMILY;

// Each generation has its own switch. The three are function statics, so all are set up at the
// first call, whatever the family asked for.
bool skip_switch(FAMILY family) {
  static const platform::CFG_CACHED_BOOL p("pg_m20k_skip_cut_legality_checks", false);
  static const platform::CFG_CACHED_BOOL h("hv_m20k_skip_cut_legality_checks", false);
  static const platform::CFG_CACHED_BOOL y("ydk_m20k_skip_cut_legality_checks", false);
  return family == FAMILY::PELGAR ? p.get() : family == FAMILY::HALVRIN ? h.get() : y.get();
}

bool entry_message_switch(FAMILY family) {
  // One switch, with a default of its own per generation.
  static const platform::CFG_CACHED_BOOL off("m20k_cut_legality_entry_msg", false);
  static const platform::CFG_CACHED_BOOL on("m20k_cut_legality_entry_msg", true);
  // Both objects carry the same switch name and differ only in the default, which leaves the entry
  // message on for Yuldrin and off for the others when nothing is set.
  return family == FAMILY::YULDRIN ? on.get() : off.get();
}

// Yuldrin shares the Halvrin switch, so turning that one on raises the ECC width limit for both
// generations.
bool x40_ecc_switch(FAMILY family) {
  static const platform::CFG_CACHED_BOOL p("pelgar_allow_x40_ecc", false);
  static const platform::CFG_CACHED_BOOL hy("halvrin_allow_x40_ecc", false);
  return family == FAMILY::PELGAR ? p.get() : hy.get();
}

// The text goes through "%s" so that a percent sign in an atom name is not taken for a format
// directive.
void debug_text(const std::string& text) { cut_debug_printf(2, "%s", text.c_str()); }

// Zero also passes this test, so callers must rule out a width of 0 first.
bool is_pow2(unsigned w) { return (w & (w - 1)) == 0; }

// w &= w - 1 clears the lowest set bit, so the loop runs once per set bit: 20 (binary 10100)
// becomes 16, then 0, giving 2.
unsigned bits_set(unsigned w) {
  unsigned n = 0;
  for (; w != 0; w &= w - 1) ++n;
  return n;
}

// Runs the rules for one atom. run() fills the shared state once and then calls the rule methods,
// which read that state and post findings as they go. The object keeps references to the checker
// and the state, so both must outlive it; the atom is not owned, and some rules change its
// settings.
class M20K_CORE {
 public:
  M20K_CORE(CUT_ATOM_LEGALITY_IMPL& impl, CUT_M20K_STATE& s) : m_impl(impl), s(s), atom(s.atom) {}

  void run();

 private:
  bool pelgar() const { return s.family == FAMILY::PELGAR; }
  bool halvrin() const { return s.family == FAMILY::HALVRIN; }
  bool yuldrin() const { return s.family == FAMILY::YULDRIN; }
  // Pelgar and Halvrin share most rules, and this groups them against Yuldrin.
  bool ph() const { return !yuldrin(); }
  // Post-fit mode or the atom's own bit lifts the byte-enable width rules. The data-width rules
  // need the device's exemption as well, see widths().
  bool exempt() const { return m_impl.m_post_fit_mode || s.width_exempt_bit; }
  const CDB_ATOM_ITERM* in(DB_INPUT_PORT_TYPE port, unsigned short index = 0) const {
    return atom->get_input_term_by_type(port, index);
  }
  void error(MSG_POST* msg) { cut_m20k_post_error(m_impl, atom, msg); }
  void unconnected(const char* label) { error(make_ECUT_CUT_VRN_RAM_USE_UNCONNECTED_PORT(s.name, label)); }
  void mismatch(const char* label) { error(make_ECUT_CUT_RAM_PORT_MISMATCH(s.name, label)); }
  // Depends on m_count_family, which run() sets, so it must not be called earlier.
  int64_t count(DB_INPUT_PORT_TYPE port) const {
    CUT_PORT_BIT_PREDICATE predicate;
    cut_make_port_bit_predicate(&predicate, port, m_count_family, false);
    return cut_count_connected_iterms(atom, &predicate);
  }

  bool choose_mode();
  void forbidden_connections();
  void widths();
  void yuldrin_mixed_widths();
  void addresses();
  void clocks();
  void clock_enables();
  void clears();
  void ecc();
  void mixed_port_feed_through();
  void coherent_read();
  void force_to_zero();
  void encoder_bypass();
  void quad_port();

  CUT_ATOM_LEGALITY_IMPL& m_impl;
  CUT_M20K_STATE& s;
  CDB_ATOM_NODE* atom;
  // Only a starting value; run() replaces it with the family of the atom before anything is
  // counted.
  DEV_FAMILY_ENUM m_count_family = DEV_FAMILY_PELGAR;
};

// Order matters here: names and mode flags come first, then bit counts, then the declared sizes,
// and the operation mode must be known before the rules that branch on it. The rules themselves do
// not stop one another, so an atom can gather findings from several.
void M20K_CORE::run() {
  m_count_family = pelgar() ? DEV_FAMILY_PELGAR : halvrin() ? DEV_FAMILY_HALVRIN : DEV_FAMILY_YULDRIN;
  s.name = cut_atom_short_hpath(atom);
  s.a = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A);
  s.b = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_B);
  // ab becomes the union of both ports' flags; testing it asks whether either port uses a clock,
  // enable or clear.
  s.ab = s.a;
  s.ab.set_all(s.b);
  s.b_inputs_on_clk1 = s.b.is_set(k_m20k_inputs_on_clk1);
  // The legal flag stays as the built-in path left it: a bus-width finding made before the visit
  // keeps the atom illegal in every generation.
  if (skip_switch(s.family) || !atom->is_modifiable()) return;
  if (entry_message_switch(s.family)) {
    debug_text(yuldrin() ? cut_safe_printf_text("Entering Cut Legality Check for YDK M20K. ATOM - %s", s.name.c_str())
                         : std::string("Entering Cut Legality Check for M20K"));
  }

  {
    // The order is tied to the n[] indexes below. The two second-address ports must stay last,
    // because Yuldrin counts only the first six entries and does not read n[6] or n[7].
    static constexpr DB_INPUT_PORT_TYPE k_ports[] = {DB_PORT_A_DATA_IN,   DB_PORT_B_DATA_IN,   DB_PORT_A_ADDRESS,
                                                     DB_IPORT_PORT_B_ADDRESS, DB_PORT_A_BYTE_MASK, DB_PORT_B_BYTE_MASK,
                                                     DB_PORT_A2_ADDRESS,  DB_PORT_B2_ADDRESS};
    int64_t n[std::size(k_ports)];
    cut_m20k_count_bits(atom, m_count_family, k_ports, ph() ? 8 : 6, n);
    s.n_a_din = n[0];
    s.n_b_din = n[1];
    s.n_a_addr = n[2];
    s.n_b_addr = n[3];
    s.n_a_be = n[4];
    s.n_b_be = n[5];
    if (ph()) {
      s.n_a_addr2 = n[6];
      s.n_b_addr2 = n[7];
    }
  }
  using SIZE = CUT_RAM_UTIL::SIZE;
  // The width getters used from here on need these sizes, so an atom lacking one is reported and
  // left before they are called.
  if (cut_m20k_lacks_sizes(m_impl, atom, CDB_RAM_PORT_BOTH,
                           {SIZE::data_width, SIZE::byte_enable_mask_width, SIZE::address_width})) {
    return;
  }
  s.device_width_exempt = cut_m20k_device_width_exemption();
  s.width_exempt_bit = atom->test_bit(CDB_ATOM_BITS_RAM_WIDTH_EXEMPT);
  s.dw_a = CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_A);
  s.dw_b = CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_B);
  // One flag on either port, for inputs or output, is enough to make clk1 a clock the block relies
  // on.
  s.uses_clk1 = s.ab.is_set(k_m20k_inputs_on_clk1) || s.ab.is_set(k_m20k_output_on_clk1);

  // Without a mode the later rules have nothing to branch on; choose_mode() has already posted the
  // error.
  if (!choose_mode()) return;
  forbidden_connections();
  widths();
  addresses();
  clocks();
  clock_enables();
  clears();
  m_impl.check_buried_output_ports(atom);
  if (pelgar()) cut_m20k_pelgar_asic_prototype_rules(m_impl, s);
  ecc();
  mixed_port_feed_through();
  if (ph()) {
    coherent_read();
    force_to_zero();
    encoder_bypass();
    // The second address and its widths concern quad port alone, and this rule set is applied to
    // Pelgar and Halvrin only.
    if (s.mode == CDB_RAM_QUAD_PORT) quad_port();
  }
  if (halvrin()) cut_m20k_halvrin_rules(m_impl, s);
}

// Picks the first mode flag set on port A, in list order, so if several are set the earlier wins:
// ROM before dual port, for instance. Single port is in the Yuldrin list only.
bool M20K_CORE::choose_mode() {
  static constexpr CDB_RAM_FLAG_ENUM k_ph[] = {CDB_RAM_ROM, CDB_RAM_DUAL_PORT, CDB_RAM_BIDIR_DUAL_PORT,
                                               CDB_RAM_QUAD_PORT};
  static constexpr CDB_RAM_FLAG_ENUM k_y[] = {CDB_RAM_ROM, CDB_RAM_SINGLE_PORT, CDB_RAM_DUAL_PORT,
                                              CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_QUAD_PORT};
  bool found = false;
  auto pick = [&](std::initializer_list<CDB_RAM_FLAG_ENUM> order) {
    for (CDB_RAM_FLAG_ENUM mode : order) {
      if (s.a.is_set(mode)) {
        s.mode = mode;
        found = true;
        return;
      }
    }
  };
  if (yuldrin()) {
    pick({k_y[0], k_y[1], k_y[2], k_y[3], k_y[4]});
  } else {
    pick({k_ph[0], k_ph[1], k_ph[2], k_ph[3]});
  }
  if (!found) {
    // An operation mode the generation does not have (a single-port block before Yuldrin, or no
    // mode at all) is the design's, not a broken invariant: the atom is illegal and the rules that
    // depend on the mode cannot run.
    const std::string value =
        s.a.is_set(CDB_RAM_SINGLE_PORT) ? std::string(cdb_ram_flag_name(CDB_RAM_SINGLE_PORT)) : std::string("none");
    error(make_ECUT_CUT_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE(s.name, "operation_mode", value));
    return false;
  }
  // The phrase is stored because forbidden_connections() hands it to the checker as the reason why
  // a port may not be connected.
  s.reason = cut_safe_printf_text("when RAM is in %s mode", std::string(cdb_ram_flag_name(s.mode)).c_str());
  return true;
}

// Derives from the mode which ports the block does not use and asks the checker to report
// connections on them. Ports without any connection are passed over first, which avoids working
// out their width.
void M20K_CORE::forbidden_connections() {
  const char* why = s.reason.c_str();
  auto bus_in = [&](DB_INPUT_PORT_TYPE port) {
    if (!cut_m20k_port_has_connection(atom, port)) return;
    const unsigned short width = cut_m20k_port_width(atom, port);
    // A width of 0 means no bits to walk, so the checker is not called.
    if (width != 0) m_impl.check_iports_not_connected(atom, why, port, width, 0, false, true, false);
  };
  auto bus_out = [&](DB_OUTPUT_PORT_TYPE port) {
    if (!cut_m20k_port_has_connection(atom, port)) return;
    const unsigned short width = cut_m20k_port_width(atom, port);
    if (width != 0) m_impl.check_oports_not_connected(atom, why, port, width, 0);
  };
  auto bit = [&](DB_INPUT_PORT_TYPE port) {
    if (cut_m20k_port_has_connection(atom, port)) m_impl.check_iport_not_connected(atom, why, port, 0, false, true, false, false);
  };
  const CDB_RAM_FLAG_ENUM m = s.mode;
  if (m == CDB_RAM_DUAL_PORT) bus_out(DB_PORT_A_DATA_OUT);
  if (m == CDB_RAM_ROM) bus_in(DB_PORT_A_DATA_IN);
  const bool b_out_unused = ph() ? (m != CDB_RAM_DUAL_PORT && m != CDB_RAM_BIDIR_DUAL_PORT && m != CDB_RAM_QUAD_PORT)
                                 : (m != CDB_RAM_DUAL_PORT && m != CDB_RAM_BIDIR_DUAL_PORT);
  // Port B takes data in only in the bidirectional dual-port and quad-port modes; simple dual port
  // writes through A and reads through B.
  const bool b_in_unused = m != CDB_RAM_BIDIR_DUAL_PORT && m != CDB_RAM_QUAD_PORT;
  if (b_out_unused) bus_out(DB_PORT_B_DATA_OUT);
  if (b_in_unused) bus_in(DB_PORT_B_DATA_IN);
  // Neither reading nor writing through B, as in ROM mode, means its address, enables and byte
  // mask are idle too and must be left unconnected.
  if (b_out_unused && b_in_unused) {
    bus_in(DB_IPORT_PORT_B_ADDRESS);
    bit(k_m20k_b_write_enable);
    bit(k_m20k_b_read_enable);
    bit(k_m20k_b_third_control);
    bus_in(DB_PORT_B_DATA_IN);
    bus_in(DB_PORT_B_BYTE_MASK);
  }
}

// Compares the declared widths with the number of connected bits and then applies the limits of
// the mode. A declared width of 20 with 18 connected data bits is a mismatch unless the atom is
// exempt.
void M20K_CORE::widths() {
  // Both parts are needed: an exempt atom on a device without the exemption still has its data
  // widths checked.
  const bool data_exempt = exempt() && s.device_width_exempt;
  const bool tdp = s.mode == CDB_RAM_BIDIR_DUAL_PORT;
  const bool sdp = s.mode == CDB_RAM_DUAL_PORT;
  // A ROM has no data inputs to compare, so its declared width may differ from a count of 0.
  if (s.mode != CDB_RAM_ROM && !data_exempt && s.dw_a != s.n_a_din) mismatch("Port A, Data In");
  if ((tdp || s.mode == CDB_RAM_QUAD_PORT) && !data_exempt && s.dw_b != s.n_b_din) mismatch("Port B, Data In");
  if (!exempt() && CUT_RAM_UTIL::get_byte_enable_mask_width(atom, CDB_RAM_PORT_A) != s.n_a_be) {
    mismatch("Port A, Byte-Enable Masks");
  }
  if (tdp) {
    if (!exempt() && s.n_a_be > 2) {
      error(make_ECUT_CUT_RAM_INVALID_BYTE_ENABLE(s.name, "portabyteenamask", "bidir_dual_port"));
    }
    // In bidirectional dual port each side may have at most 20 data inputs; this limit applies to
    // exempt atoms too.
    if (s.n_b_din > 20 || s.n_a_din > 20) error(make_ECUT_CUT_RAM_TDP_INVALID_NUM_PORTS(s.name));
    if (ph() && s.n_a_din != s.n_b_din) error(make_ECUT_CUT_RAM_NO_MIX_WIDTH(s.name, "bidir_dual_port"));
  }
  if (sdp && ph()) {
    // The zero test guards the division. The ratio may be 4 at most: widths 10 and 40 give 4 and
    // pass, 8 and 40 give 5 and fail. The two lines cover the two directions, since the smaller
    // width divided by the larger gives 0.
    if (s.dw_a != 0 && s.dw_b / s.dw_a > 4) error(make_ECUT_CUT_RAM_INVALID_DATA_RATIO(s.name, "simple_dual_port"));
    if (s.dw_b != 0 && s.dw_a / s.dw_b > 4) error(make_ECUT_CUT_RAM_INVALID_DATA_RATIO(s.name, "simple_dual_port"));
  }
  // Yuldrin has ratio limits of its own in both dual-port modes, in place of the factor of 4
  // above.
  if ((sdp || tdp) && yuldrin()) yuldrin_mixed_widths();
  if (!exempt()) {
    if (CUT_RAM_UTIL::get_byte_enable_mask_width(atom, CDB_RAM_PORT_B) != s.n_b_be) mismatch("Port B, Byte-Enable Masks");
    if (s.n_b_be > 2) mismatch("Port B, Byte-Enable Masks");
  }
}

// Posts at most one error: either the two widths cannot be combined at all, or their ratio is
// beyond the limit for their kind and mode.
void M20K_CORE::yuldrin_mixed_widths() {
  const bool sdp = s.mode == CDB_RAM_DUAL_PORT;
  const char* label = sdp ? "simple_dual_port" : "bidir_dual_port";
  const unsigned wa = s.dw_a;
  const unsigned wb = s.dw_b;
  const auto combination_error = [&] {
    error(make_ECUT_CUT_RAM_INVALID_MIXED_WIDTH_COMBINATION(s.name, label, static_cast<int>(wa), static_cast<int>(wb)));
  };
  // A port of width 0 has no ratio to the other: the combination itself is invalid.
  if (wa == 0 || wb == 0) {
    combination_error();
    return;
  }
  // Equal widths keep this limit, and their ratio of 1 passes whatever the width is.
  unsigned limit = 1;
  if (wa != wb) {
    if (is_pow2(wa) && is_pow2(wb)) {
      // Two different powers of two may be further apart: 1 with 32 passes in simple dual port,
      // but exceeds the 16 of bidirectional dual port.
      limit = sdp ? 32 : 16;
    } else {
      // Outside the pure powers of two, both widths must be multiples of 5 with at most two bits
      // set, such as 5, 10, 20 and 40. 15 has four bits set and fails; 8 with 10 fails because 8
      // is no multiple of 5.
      const bool shapes_ok = (is_pow2(wa) || bits_set(wa) <= 2) && (is_pow2(wb) || bits_set(wb) <= 2) &&
                             wa % 5 == 0 && wb % 5 == 0;
      if (!shapes_ok) {
        combination_error();
        return;
      }
      limit = sdp ? 8 : 4;
    }
  }
  // Zero widths have returned above, so neither division can fail. 5 with 40 gives 8, which simple
  // dual port accepts and bidirectional dual port, with its limit of 4, does not.
  if (wa / wb > limit || wb / wa > limit) {
    error(make_ECUT_CUT_RAM_INVALID_MIXED_WIDTH_RATIO(s.name, label, static_cast<int>(limit)));
  }
}

// The declared address width must equal the number of connected address bits on both ports, with
// no exemption. The debug line records the two numbers, which the mismatch message does not
// receive.
void M20K_CORE::addresses() {
  const unsigned aw_a = CUT_RAM_UTIL::get_address_width(atom, CDB_RAM_PORT_A);
  if (aw_a != s.n_a_addr) {
    debug_text(cut_safe_printf_text("port A address num_portaaddr=%td, cut::get_addr_width=%u",
                                    static_cast<ptrdiff_t>(s.n_a_addr), aw_a));
    mismatch("Port A, Address");
  }
  const unsigned aw_b = CUT_RAM_UTIL::get_address_width(atom, CDB_RAM_PORT_B);
  if (aw_b != s.n_b_addr) {
    debug_text(cut_safe_printf_text("port B address num_portaaddr=%td, cut::get_addr_width=%u",
                                    static_cast<ptrdiff_t>(s.n_b_addr), aw_b));
    mismatch("Port B, Address");
  }
}

// Missing clocks are errors, while clocks tied to a constant are only warnings. clk0 is required
// in every mode; clk1 is looked at only if some register uses it.
void M20K_CORE::clocks() {
  const CDB_ATOM_ITERM* clk0 = in(k_m20k_clk0);
  const CDB_ATOM_ITERM* clk1 = in(k_m20k_clk1);
  if (!cut_m20k_connected(clk0)) error(make_ECUT_CUT_VRN_RAM_NO_CLK0(s.name));
  if (ph() && s.uses_clk1) {
    if (!cut_m20k_connected(clk1)) {
      // The else keeps this to one finding: an absent clk1 is reported as unconnected, and only a
      // connected one is tested against the bidirectional dual-port ban.
      unconnected("clk1");
    } else if (s.mode == CDB_RAM_BIDIR_DUAL_PORT) {
      error(make_ECUT_CUT_RAM_CLK1_NOT_SUPPORT_OPERATION_MODE(s.name, "clk1", "True Dual-Port"));
    }
  }
  const HUT_NAME_ARG instance = cut_m20k_instance_arg(atom);
  if (cut_m20k_tied(clk0)) {
    cut_m20k_post_instance_warning(
        m_impl, atom, make_WCUT_CUT_RAM_PORT_STUCK_AT_VCC_OR_GND(instance, s.name, "clk0", cut_m20k_tie_text(clk0)));
  }
  // A constant on a clk1 that no flag refers to has no effect on the block and is not reported.
  if (s.uses_clk1 && cut_m20k_tied(clk1)) {
    cut_m20k_post_instance_warning(
        m_impl, atom, make_WCUT_CUT_RAM_PORT_STUCK_AT_VCC_OR_GND(instance, s.name, "clk1", cut_m20k_tie_text(clk1)));
  }
}

// An enable that a flag refers to must be connected, and so must the clock it gates. Unused
// enables are passed over, along with the clk0 output-register rule below.
void M20K_CORE::clock_enables() {
  static const char* const k_ena[] = {"ena0", "ena1", "ena2", "ena3"};
  static const char* const k_clk[] = {"clk0", "clk1", "clk0", "clk1"};
  const bool clk_connected[2] = {cut_m20k_connected(in(k_m20k_clk0)), cut_m20k_connected(in(k_m20k_clk1))};
  // Yuldrin has four enables, the others two. Even numbers gate clk0 and odd ones clk1, which is
  // why e % 2 picks the clock: ena3 needs clk1.
  for (unsigned e = 0; e < (yuldrin() ? 4u : 2u); ++e) {
    // Output flags are looked up for ena0 and ena1 only; the e < 2 test must come first to keep
    // the index in that range.
    const bool used = s.ab.is_set(k_m20k_input_ena[e]) || (e < 2 && s.ab.is_set(k_m20k_output_ena[e]));
    if (!used) continue;
    if (!cut_m20k_connected(in(k_m20k_ena[e]))) {
      unconnected(k_ena[e]);
    } else if (!clk_connected[e % 2]) {
      error(make_ECUT_CUT_RAM_ENA_NO_CLK(s.name, k_ena[e], k_clk[e]));
    }
    if (e == 0 && ph()) {
      // A register clocked by clk0 at a data output needs both ena0 flags.
      auto clk0_reg = [](const CDB_RAM_FLAG_SET& f) {
        return f.is_set(k_m20k_output_registered) && !f.is_set(k_m20k_output_on_clk1);
      };
      const bool both = s.ab.is_set(k_m20k_input_ena[0]) && s.ab.is_set(k_m20k_output_ena[0]);
      // For example, ena0 used for the inputs only, with port B's output registered on clk0, is an
      // error; moving that register to clk1 lifts it.
      if (!both && (clk0_reg(s.a) || clk0_reg(s.b))) error(make_ECUT_CUT_RAM_ENA0_INOUT_CLK(s.name));
    }
  }
}

// A clear that the settings use must have a connected signal. Pelgar and Halvrin have one line of
// each kind, Yuldrin two, so the branches are separate.
void M20K_CORE::clears() {
  if (ph()) {
    bool aclear = s.ab.is_set(k_m20k_aclear_used);
    // Halvrin can also clear the read address registers, and using either of those clears needs
    // the aclear line just the same.
    if (halvrin()) {
      aclear = aclear || CUT_RAM_UTIL::get_port_a_rdaddress_clear(atom) == CDB_PORT_A_RDADDRESS_CLEAR_CLEAR0 ||
               CUT_RAM_UTIL::get_port_b_rdaddress_clear(atom) == CDB_PORT_B_RDADDRESS_CLEAR_CLEAR0;
    }
    const bool sclear = s.ab.is_set(k_m20k_sclear_used);
    const bool a_conn = cut_m20k_connected(in(k_m20k_aclear));
    const bool s_conn = cut_m20k_connected(in(k_m20k_sclear));
    if (aclear && !a_conn) unconnected("aclear");
    if (sclear && !s_conn) unconnected("sclear");
    // This looks at the connections alone, so having both lines wired is an error even when no
    // setting uses them.
    if (a_conn && s_conn) error(make_ECUT_CUT_RAM_ILLEGAL_PORTS_CONNECT(s.name, "aclear", "sclear"));
    return;
  }
  const CDB_PORT_B_ADDRESS_CLEAR_ENUM b_clear = CUT_RAM_UTIL::get_port_b_address_clear(atom);
  const bool aclear = s.ab.is_set(k_m20k_aclear01_used[0]) || s.ab.is_set(k_m20k_aclear01_used[1]) ||
                      CUT_RAM_UTIL::get_port_a_address_clear(atom) == CDB_PORT_A_ADDRESS_CLEAR_CLEAR0 ||
                      b_clear == CDB_PORT_B_ADDRESS_CLEAR_CLEAR0 || b_clear == CDB_PORT_B_ADDRESS_CLEAR_CLEAR1;
  const bool sclear = s.ab.is_set(k_m20k_sclear01_used[0]) || s.ab.is_set(k_m20k_sclear01_used[1]);
  // Either of the two lines satisfies the rule; it does not check that the line connected is the
  // one the setting names.
  if (aclear && !cut_m20k_connected(in(k_m20k_aclear01[0])) && !cut_m20k_connected(in(k_m20k_aclear01[1]))) {
    unconnected("aclear0 or aclear1");
  }
  if (sclear && !cut_m20k_connected(in(k_m20k_sclear01[0])) && !cut_m20k_connected(in(k_m20k_sclear01[1]))) {
    unconnected("sclear0 or sclear1");
  }
}

// With ECC on, checks the shape and the surrounding settings; with ECC off, checks that nothing
// which depends on it is in use.
void M20K_CORE::ecc() {
  const unsigned limit = x40_ecc_switch(s.family) ? 40 : 32;
  // Anything other than an explicit FALSE counts as an enabled pipeline stage.
  const bool pipeline = CUT_RAM_UTIL::get_ecc_pipeline_stage_enabled(atom) != CDB_ECC_PIPELINE_STAGE_ENABLED_FALSE;
  const int64_t status_fanout = cut_count_connected_oterms(atom, DB_PORT_B_ECC_STATUS);
  if (s.a.is_set(CDB_RAM_ECC)) {
    if (cut_m20k_byte_enables_used(atom, DB_PORT_A_BYTE_MASK,
                                   CUT_RAM_UTIL::get_byte_enable_mask_width(atom, CDB_RAM_PORT_A))) {
      error(make_ECUT_CUT_RAM_ECC_CANT_WORK_WITH_BYTE_MASK(s.name));
    }
    // The four conditions share one error: equal widths, no more connected outputs than the limit,
    // at most 9 address bits (2^9 = 512 words) and simple dual port. The same data shape with 10
    // address bits fails.
    const bool shape = s.dw_a == s.dw_b && cut_count_connected_oterms(atom, DB_PORT_B_DATA_OUT) <= limit &&
                       CUT_RAM_UTIL::get_address_width(atom, CDB_RAM_PORT_A) <= 9 && s.a.is_set(CDB_RAM_DUAL_PORT);
    if (!shape) error(make_ECUT_CUT_RAM_ECC_MUST_BE_IN_SDP_512_BY_32_MODE(s.name));
    // The pipeline stage needs a registered port B output behind it.
    if (pipeline && !s.b.is_set(k_m20k_output_registered)) {
      error(make_ECUT_CUT_RAM_ECC_PIPELINE_REGISTER_CANT_BE_USED_WITHOUT_DATA_OUT_CLOCK(s.name));
    }
    // Correcting without anyone reading the status is allowed, so an unread eccstatus draws a
    // warning and leaves the atom legal.
    if (status_fanout == 0) {
      cut_m20k_post_warning(m_impl, atom,
                            make_WCUT_CUT_RAM_NO_ENABLE_ECC_STATUS(cut_m20k_instance_arg(atom), s.name, "eccstatus"));
    }
    return;
  }
  if (pipeline) {
    cut_m20k_post_instance_warning(m_impl, atom,
                                   make_WCUT_CUT_RAM_NO_ECC_PIPELINE_WITHOUT_ECC(cut_m20k_instance_arg(atom), s.name));
  }
  // A status output that drives something while ECC is off has no meaning, so this is an error,
  // unlike the leftover pipeline setting above.
  if (status_fanout > 0) error(make_ECUT_CUT_RAM_NO_ENABLE_ECC_PARAM(s.name, "enable_ecc"));
}

// Changes the atom instead of rejecting it, and only if every early return is passed: old data is
// requested, the mode is simple dual port, port B's inputs run on clk1, both clocks are live and
// no assignment asks to keep old data. A second pass finds don't-care and returns at once.
void M20K_CORE::mixed_port_feed_through() {
  if (CUT_RAM_UTIL::get_mixed_port_feed_through_mode(atom) != CDB_RAM_FEED_THROUGH_OLD_DATA) return;
  if (s.mode != CDB_RAM_DUAL_PORT || !s.uses_clk1 || !s.b_inputs_on_clk1) return;
  const CDB_ATOM_ITERM* clk0 = in(k_m20k_clk0);
  const CDB_ATOM_ITERM* clk1 = in(k_m20k_clk1);
  // With a clock missing or constant there are no two running clocks to conflict, and clocks() has
  // reported what needs reporting.
  if (!cut_m20k_connected(clk1) || cut_m20k_tied(clk1) || !cut_m20k_connected(clk0) || cut_m20k_tied(clk0)) return;
  // The user's assignment wins: the setting stays and no warning is given.
  if (cut_m20k_keeps_old_data_assignment(atom)) return;
  cut_m20k_post_warning(m_impl, atom,
                        make_WCUT_CUT_RAM_MIXED_PORT_RDW_OLD_ILLEGAL(s.name, "mixed_port_feed_through_mode", "old_data"));
  // Old data cannot be read while the other clock writes: the block reads don't-care instead.
  CUT_RAM_UTIL::set_mixed_port_feed_through_mode(atom, CDB_RAM_FEED_THROUGH_DONT_CARE);
}

// Forwarding logic works in simple dual port only, so another mode ends the check at once. Within
// that mode the remaining rules are independent and may each add an error.
void M20K_CORE::coherent_read() {
  if (CUT_RAM_UTIL::get_enable_coherent_read(atom) != CDB_ENABLE_COHERENT_READ_TRUE) return;
  if (s.mode != CDB_RAM_DUAL_PORT) {
    error(make_ECUT_CUT_RAM_ILLEGAL_PARAM_FORWADING_LOGIC(s.name, "Simple Dual Port"));
    return;
  }
  // Masks tied high do not count as used, so only a mask that can really block a byte conflicts
  // with forwarding.
  const bool byte_enables =
      cut_m20k_byte_enables_used(atom, DB_PORT_A_BYTE_MASK, CUT_RAM_UTIL::get_byte_enable_mask_width(atom, CDB_RAM_PORT_A)) ||
      cut_m20k_byte_enables_used(atom, DB_PORT_B_BYTE_MASK, CUT_RAM_UTIL::get_byte_enable_mask_width(atom, CDB_RAM_PORT_B));
  if (byte_enables) error(make_ECUT_CUT_RAM_FORWARD_LOGIC_CANT_WORK_WITH_BYTE_MASK(s.name));
  if (s.dw_a != s.dw_b) error(make_ECUT_CUT_RAM_FORWARDING_NO_MIX_WIDTH(s.name, "Simple Dual Port"));
  // Either port above 20 bits is too wide; 20 itself passes.
  if (s.dw_b > 20 || s.dw_a > 20) error(make_ECUT_CUT_RAM_FORWADING_LOGIC_NO_WIDE_MODE(s.name, "Simple Dual Port"));
}

void M20K_CORE::force_to_zero() {
  if (CUT_RAM_UTIL::get_enable_force_to_zero(atom) != CDB_ENABLE_FORCE_TO_ZERO_TRUE) return;
  if (s.mode != CDB_RAM_ROM && !cut_m20k_connected(in(k_m20k_b_read_enable))) unconnected("Port A, Read Enable");
}

// Applies only if the bypass is explicitly enabled; its control input and its parity bus must then
// both be wired.
void M20K_CORE::encoder_bypass() {
  if (CUT_RAM_UTIL::get_enable_ecc_encoder_bypass(atom) != CDB_ENABLE_ECC_ENCODER_BYPASS_TRUE) return;
  // Only bit 0 of the parity bus is tested here; the count below covers the rest.
  if (!cut_m20k_connected(in(k_m20k_ecc_bypass)) || !cut_m20k_connected(in(k_m20k_ecc_parity))) {
    error(make_ECUT_CUT_RAM_BAD_CONNECTION_ECC_ENCODER_BYPASS(s.name, "eccencbypass", "eccencparity"));
  }
  // Exactly eight parity bits must be connected, so seven fail even when bit 0 is present.
  if (count(k_m20k_ecc_parity) != 8) error(make_ECUT_CUT_RAM_INVALID_ECCENCPARITY_PORTS(s.name, "eccencparity"));
}

// Applies the part restriction, on Pelgar only, then the limits of 10 data bits and one byte
// enable per port, and finally compares second addresses and data widths. A part finding does not
// stop the width rules.
void M20K_CORE::quad_port() {
  if (pelgar()) {
    static const platform::CFG_CACHED_BOOL skip_power_temp("skip_pg_sqp_power_temp_check", false);
    int part = DEV_PART_INVALID;
    const DEV_PART_MANAGER parts;
    // Without a part to judge, the quad-port restriction of the part cannot be shown to hold.
    const bool known = cut_m20k_current_part(&part) && parts.get_temperature_grade_of(part) != DEV_TEMPERATURE_INVALID;
    if (!known) {
      error(make_ECUT_CUT_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE(s.name, "operation_mode", "QUAD_PORT"));
    } else if (!parts.test_part_trait_of(part, DEV_PART_TRAIT_SUPPORTS_SIMPLE_QUAD_PORT) ||
               parts.get_temperature_grade_of(part) == DEV_TEMPERATURE_INDUSTRIAL) {
      // The switch only softens the finding to a warning, and only for a known part that lacks the
      // trait or is industrial. An unknown part remains an error.
      if (skip_power_temp.get()) {
        cut_m20k_post_warning(m_impl, atom,
                              make_WCUT_CUT_WARNING_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE(
                                  s.name, "operation_mode", "QUAD_PORT"));
      } else {
        error(make_ECUT_CUT_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE(s.name, "operation_mode", "QUAD_PORT"));
      }
    }
  }
  // The data limit takes no account of exemptions, whereas the byte-enable limits below do.
  if (s.dw_b > 10) error(make_ECUT_CUT_RAM_QUAD_PORT_INVALID_WIDTH(s.name, "Port B, data width"));
  if (s.dw_a > 10) error(make_ECUT_CUT_RAM_QUAD_PORT_INVALID_WIDTH(s.name, "Port A, data width"));
  if (!exempt() && s.n_a_be > 1) {
    error(make_ECUT_CUT_RAM_INVALID_BYTE_ENABLE(s.name, "portabyteenamask", "Simple Quad Port"));
  }
  if (!exempt() && s.n_b_be > 1) {
    error(make_ECUT_CUT_RAM_INVALID_BYTE_ENABLE(s.name, "portbbyteenamask", "Simple Quad Port"));
  }
  // run() did not ask for this size, since only quad port needs it. An atom without it is made
  // illegal here, and the second-address and mixed-width comparisons are left out.
  if (cut_m20k_lacks_sizes(m_impl, atom, CDB_RAM_PORT_BOTH, {CUT_RAM_UTIL::SIZE::address2_width})) return;
  const unsigned a2 = CUT_RAM_UTIL::get_address2_width(atom, CDB_RAM_PORT_A);
  if (a2 != s.n_a_addr2) {
    debug_text(cut_safe_printf_text("port A address2 num_portaaddr2=%td, cut::get_addr2_width=%u",
                                    static_cast<ptrdiff_t>(s.n_a_addr2), a2));
    mismatch("Port A, Address2");
  }
  const unsigned b2 = CUT_RAM_UTIL::get_address2_width(atom, CDB_RAM_PORT_B);
  if (b2 != s.n_b_addr2) {
    debug_text(cut_safe_printf_text(pelgar() ? "port B address2 num_portaaddr2=%td, cut::get_addr2_width=%u"
                                             : "port B address2 num_portbaddr2=%td, cut::get_addr2_width=%u",
                                    static_cast<ptrdiff_t>(s.n_b_addr2), b2));
    mismatch("Port B, Address2");
  }
  // Compares the connected bits, not the declared widths, which widths() has already set against
  // these counts.
  if (s.n_a_din != s.n_b_din) {
    debug_text(cut_safe_printf_text("port B data in num_portbdatains=%td, Port A data in num_portadatains=%td",
                                    static_cast<ptrdiff_t>(s.n_b_din), static_cast<ptrdiff_t>(s.n_a_din)));
    error(make_ECUT_CUT_RAM_NO_MIX_WIDTH(s.name, "Simple Quad Port"));
  }
}

// Common entry of the three generations. The state is built afresh for each atom and dies with the
// call, so nothing carries over from one atom to the next except what the checker object holds.
void run_m20k_check(CUT_ATOM_LEGALITY_IMPL& impl, CDB_ATOM_NODE* atom, FAMILY family) {
  CUT_ASSERT_TEXT(atom != 0, "atom != 0");
  // The name is tested before anything else because the messages of the rules identify the RAM by
  // it.
  if (cut_m20k_lacks_name(impl, atom)) return;
  CUT_M20K_STATE state;
  state.atom = atom;
  state.family = family;
  M20K_CORE(impl, state).run();
}

}  // namespace

// The generations differ only in the family passed on; the caller has to pick the method that fits
// the atom, as the family is not derived from it here.
void CUT_ATOM_LEGALITY_IMPL::check_pelgar_m20k(CDB_ATOM_NODE* atom) { run_m20k_check(*this, atom, FAMILY::PELGAR); }
void CUT_ATOM_LEGALITY_IMPL::check_halvrin_m20k(CDB_ATOM_NODE* atom) { run_m20k_check(*this, atom, FAMILY::HALVRIN); }
void CUT_ATOM_LEGALITY_IMPL::check_yuldrin_m20k(CDB_ATOM_NODE* atom) { run_m20k_check(*this, atom, FAMILY::YULDRIN); }
