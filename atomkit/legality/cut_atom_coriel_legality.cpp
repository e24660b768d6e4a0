// The checks of the Coriel generation, and the clock-source comparison and buried-port check that the
// register and RAM checks of every generation share.
#include <string>

#include "atomkit/legality/cut_atom_family_check_util.h"
#include "atomkit/legality/cut_atom_legality_impl.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_lcell_util.h"
#include "cut_misc.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_enums.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cga_interface.h"

// Judges netlist atoms against device rules and reports each breach as a posted message, most of
// them also clearing the shared m_legal flag. The register check sorts an atom into a kind by
// periphery test and mode, collects its terminals once and applies that kind's rules. The
// logic-cell check goes from the carry and share chains to outputs and modes, and looks at the LUT
// masks last, since that step needs a cell still legal. The clock-source comparison stands apart:
// it returns a bool, explains a refusal on the debug channel and leaves m_legal alone.
#define CUT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

// Logs why two clocks differ and returns false, so a caller can refuse and explain in one return
// statement. The reason goes through "%s", so a percent sign in it is never read as a format.
bool different(const char* reason) {
  cut_debug_printf(2, "%s", reason);
  return false;
}

const CDB_ATOM_OTERM* source_of(const CDB_ATOM_ITERM* term) {
  return term != nullptr ? term->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
}

// The clock input of a clock buffer or a clock gate.
const CDB_ATOM_ITERM* clock_input_of(const CDB_ATOM_NODE* atom) {
  // DB_IN_CLK wins when the atom has both terminals; DB_CLOCK is the fallback. The result may be
  // null, which same_source_and_polarity turns into "not the same".
  if (const CDB_ATOM_ITERM* in = atom->get_input_term_by_type(DB_IN_CLK, 0); in != nullptr) return in;
  return atom->get_input_term_by_type(DB_CLOCK, 0);
}

// Whether two terms are fed by one source with one polarity. A clock buffer or gate without a clock
// input feeds no known clock, so a missing term is never the same as anything.
bool same_source_and_polarity(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
  if (a == nullptr || b == nullptr) return false;
  return source_of(a) == source_of(b) && a->is_inverted() == b->is_inverted();
}

// The name of the buried port kind an output port type stands for; null when it is none. An output
// kept only so that buried registers keep their names carries a buried port kind.
const char* buried_port_name(DB_OUTPUT_PORT_TYPE port) {
  // The output port number is read as a buried port number, so a value that the buried enum names
  // counts as buried. The range test must come before the cast back to the enum, and an empty name
  // counts as no name.
  const auto value = static_cast<unsigned>(port);
  if (value >= dsym_get_max_enum<DB_BURIED_PORT_TYPE>()) return nullptr;
  const char* name = dsym_enum_to_string(static_cast<DB_BURIED_PORT_TYPE>(value));
  return name != nullptr && *name != '\0' ? name : nullptr;
}

// The port as the atom names it, else the output port kind's name, else the buried kind's name.
std::string buried_port_text(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  if (const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_output_port_map_value(atom->get_wysiwyg_type(), port, 1))
    return entry->name;
  const char* text = dsym_enum_to_string(port);
  if (text != nullptr && *text != '\0') return text;
  // This last step needs a port for which buried_port_name is not null, because a std::string
  // cannot be built from a null pointer. check_buried_output_ports makes that test before it asks
  // for the text; a new caller has to do the same.
  return buried_port_name(port);
}

}  // namespace

// True for a clock gate whose enable type reads as 0. A null atom, a missing CGA interface or a
// failed read of the enable type gives false, so a gate whose type cannot be learned is compared
// as an ordinary source.
bool cut_is_slclkgate(const CDB_ATOM_NODE* atom) {
  if (atom == nullptr || platform::cut_atom_dev_element(atom) != DEV_ELEMENT_CLK_GATE) return false;
  const CGA_INTERFACE* cga = cga_current_interface();
  int type = -1;
  return cga != nullptr && cga->get_enum_data(atom, CGA_ENUM_CLOCK_GATE_ENABLE_TYPE, &type) && type == 0;
}

// Compares the direct sources first and then looks through at most one clock buffer or gate on
// each side. Example: a is fed by a buffer whose clock input comes from pin P, and b is fed by P
// directly. The sources differ, but the buffer's input and b share P, so with equal polarity the
// answer is true. A chain of two buffers is not followed further.
bool cut_have_same_clock_source(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
  if (a == nullptr || b == nullptr) {
    return different("*** If either clock iterm is not connected, obviously they are not having same clock source");
  }
  const CDB_ATOM_OTERM* sa = source_of(a);
  const CDB_ATOM_OTERM* sb = source_of(b);
  const bool same_polarity = a->is_inverted() == b->is_inverted();
  if (sa == sb) {
    // When neither terminal has a source the pointers are equal as nulls, and the clocks count as
    // the same even if the polarities differ. With a real common source the polarity decides.
    if (same_polarity || sa == nullptr) return true;
    return different("***Same direct source, different polarity");
  }
  // From here on both terminals have the same polarity, and after the next line both sources are
  // non-null. The node lookups below depend on that null test, so it has to stay ahead of them.
  if (!same_polarity) return different("***Different direct source, different polarity");
  if (sa == nullptr || sb == nullptr) return different("***One const source, one non-const source");

  const CDB_ATOM_NODE* na = sa->get_my_node();
  const CDB_ATOM_NODE* nb = sb->get_my_node();
  // Two buffers are compared input to input. This case must precede the single-buffer ones, which
  // would compare one buffer's input with the other buffer's output and refuse two buffers fed by
  // the same clock.
  if (na->is_clkbuf() && nb->is_clkbuf()) {
    if (same_source_and_polarity(clock_input_of(na), clock_input_of(nb))) return true;
    return different("***Both clkbufs, different clkbuf source or polarity");
  }
  if (na->is_clkbuf()) {
    if (same_source_and_polarity(clock_input_of(na), b)) return true;
    return different("***Different clkbuf source and direct source");
  }
  if (nb->is_clkbuf()) {
    if (same_source_and_polarity(clock_input_of(nb), a)) return true;
    return different("***Different clkbuf source and direct source");
  }
  if (cut_is_slclkgate(na) && cut_is_slclkgate(nb)) {
    if (same_source_and_polarity(clock_input_of(na), clock_input_of(nb))) return true;
    return different("***Both slclkgate, different clkbuf source or polarity");
  }
  return different("***Different non-clkbuf sources");
}

// Reports each connected output that stands for a buried port, since such a port may not drive
// anything. The loop goes on after a finding, so one atom can yield several errors in a single
// run.
void CUT_ATOM_LEGALITY_IMPL::check_buried_output_ports(CDB_ATOM_NODE* atom) {
  CUT_ASSERT_TEXT(atom != 0, "atom != 0");
  const std::string path = cut_atom_short_hpath(atom);
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* out = atom->oterm_slot(slot);
    if (out->is_empty_slot() || !cdb_is_connected(out, CDB_TRAVERSE::FLATTEN)) continue;
    // The recorded usage takes precedence over the declared port type. A usage outside the output
    // port enum is no usable value, and the declared type is taken instead.
    DB_OUTPUT_PORT_TYPE used = out->get_any_usage_as();
    if (static_cast<unsigned>(used) >= dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()) used = out->get_port_type();
    if (buried_port_name(used) == nullptr) continue;
    m_legal = false;
    MSG_E* msg = make_ECUT_CUT_ATOM_BURIED_PORT_CANT_HAVE_FANOUTS(path, buried_port_text(atom, used));
    cdb_add_msg_location(msg, atom, false);
    post_error_msg(msg);
    // The message still belongs to this method after posting, so it is deleted here, once per loop
    // pass.
    delete msg;
  }
}


// ---------------------------------------------------------------------------------------------------
// The Coriel register check

namespace {

using cut_legality::connected;
using cut_legality::port_name;
using cut_legality::post_error;
using cut_legality::used_as;

// This one switch governs both the register check and the logic-cell check. The function-local
// static is built on the first call, and later calls share the same cached object.
const platform::CFG_CACHED_BOOL& skip_coriel_check() {
  static const platform::CFG_CACHED_BOOL value("cut_skip_coriel_lcell_check", false);
  return value;
}
const platform::CFG_CACHED_BOOL& show_coriel_debug() {
  static const platform::CFG_CACHED_BOOL value("cut_show_coriel_lcell_legality_debug", false);
  return value;
}

// Used: connected and not logically ground.
bool used(const CDB_ATOM_ITERM* term) { return connected(term) && !term->is_logical_gnd(); }

// NONE and UNKNOWN are not interchangeable: NONE is a recognized mode without rules and passes,
// while UNKNOWN is reported as an unsupported mode and makes the register illegal.
enum class CORIEL_FF_KIND { LAB, LUTREG, IO, NONE, UNKNOWN };

CORIEL_FF_KIND coriel_ff_kind(const CDB_ATOM_NODE* atom) {
  // The periphery test comes before the mode, so an IO register keeps its kind whatever mode it
  // carries. check_coriel_ff therefore looks at the mode again to tell input, output,
  // output-enable and termination registers apart.
  if (CUT_ATOM_UTIL::is_periphery_ff(atom)) return CORIEL_FF_KIND::IO;
  switch (platform::cut_atom_mode_value(atom)) {
    case HLE:
    case LAB_FF: return CORIEL_FF_KIND::LAB;
    case LUT_FF: return CORIEL_FF_KIND::LUTREG;
    case ZELO_FF: return CORIEL_FF_KIND::NONE;
    default: return CORIEL_FF_KIND::UNKNOWN;
  }
}

// The terminals of a register, by role.
struct CORIEL_FF_PORTS {
  // Looks up index 0 of each port once. A port the atom does not have leaves a null pointer, so a
  // member must be tested before it is dereferenced.
  explicit CORIEL_FF_PORTS(const CDB_ATOM_NODE* atom)
      : d(atom->get_input_term_by_type(DB_DATA_IN, 0)),
        clk(atom->get_input_term_by_type(DB_CLOCK, 0)),
        ena(atom->get_input_term_by_type(DB_ENA, 0)),
        aclr(atom->get_input_term_by_type(DB_CLEAR, 0)),
        aload(atom->get_input_term_by_type(DB_ALOAD, 0)),
        sclr(atom->get_input_term_by_type(DB_IPORT_SCLEAR, 0)),
        sload(atom->get_input_term_by_type(DB_SLOAD, 0)),
        adatasdata(atom->get_input_term_by_type(DB_ADATASDATA, 0)),
        adata(atom->get_input_term_by_type(DB_ADATA, 0)) {}
  const CDB_ATOM_ITERM* d;
  const CDB_ATOM_ITERM* clk;
  const CDB_ATOM_ITERM* ena;
  const CDB_ATOM_ITERM* aclr;
  const CDB_ATOM_ITERM* aload;
  const CDB_ATOM_ITERM* sclr;
  const CDB_ATOM_ITERM* sload;
  const CDB_ATOM_ITERM* adatasdata;
  const CDB_ATOM_ITERM* adata;
};

// The first input fed by the register's q, or null.
const CDB_ATOM_ITERM* first_fanout_of_q(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_OTERM* q = atom->get_output_term_by_type(DB_REG_OUT, 0);
  return q != nullptr ? q->get_first_fanout(CDB_TRAVERSE::FLATTEN) : nullptr;
}

bool is_data_input(const CDB_ATOM_ITERM* term) { return used_as(term, DB_DATA_IN) || used_as(term, DB_OBUF_IN); }

}  // namespace

// Picks the register's kind and then runs one of three rule sets: LAB, LUTREG or IO. The first two
// return at their end, so the code after them is for IO registers. Findings accumulate within a
// rule set, and one register can post several errors.
void CUT_ATOM_LEGALITY_IMPL::check_coriel_ff(CDB_ATOM_NODE* atom) {
  CUT_ASSERT_TEXT(atom != 0, "atom!=0");
  CUT_ASSERT_TEXT(atom->is_ff(), "atom->is_ff()");
  // Registers of the static primitives carry no mode in this netlist library: there is no kind to
  // judge them by, so they pass (the modal registers of the same element are judged below).
  if (!(atom->is_dynamic() && atom->has_kind(CDB_KIND_MODAL))) {
    cut_debug_line("Coriel FF atom without a mode, no register rule applies. Atom ID = %d", static_cast<int>(atom->get_id()));
    return;
  }
  const bool skip = skip_coriel_check().get();
  const bool debug = show_coriel_debug().get();
  const std::string unit = atom->get_name();
  const int mode = platform::cut_atom_mode_value(atom);
  const CORIEL_FF_KIND kind = coriel_ff_kind(atom);
  if (kind == CORIEL_FF_KIND::UNKNOWN) {
    // A mode no register rule knows (or none at all on a modal register) is a property of the design,
    // not a broken invariant: the register cannot be judged, so it is not legal.
    const KSYM mode_symbol = platform::cut_atom_mode_symbol(atom);
    const std::string mode_text = mode_symbol.is_null() ? std::string("no mode") : std::string(mode_symbol.cname());
    cut_debug_line("Found a Coriel FF atom in an unknown mode (%s). Atom ID = %d", mode_text.c_str(),
                   static_cast<int>(atom->get_id()));
    m_legal = false;
    post_error(this,
               make_ECUT_LEGALITY_RULE_CUT_ATOM_NOT_SUPPORTED_ERROR(unit, "register in mode " + mode_text,
                                                                    dstr_get_user_string(m_family)),
               atom);
    return;
  }
  // The skip switch is honoured only after the kind is known, so a modal register in an unknown
  // mode is reported even when the check is switched off.
  if (skip || kind == CORIEL_FF_KIND::NONE) return;

  const CORIEL_FF_PORTS p(atom);
  // Posts a message for this atom and, unless told otherwise, clears m_legal. Passing false as the
  // second argument reports a finding as an error while the register stays legal.
  auto error = [&](MSG_POST* msg, bool clears = true) {
    if (clears) m_legal = false;
    post_error(this, msg, atom);
  };
  auto term_name = [&](const CDB_ATOM_ITERM* term) { return port_name(atom, term->get_port_type()); };
  // Rules for a register without a clock: each listed input must be open or logically ground, and
  // the enable must be open or logically VCC. Example: clk open, d driven by a signal and ena tied
  // to VCC gives one error, for d. With a clock connected nothing is tested.
  auto no_clock_group = [&](std::initializer_list<const CDB_ATOM_ITERM*> gnd_tested) {
    if (connected(p.clk)) return;
    for (const CDB_ATOM_ITERM* term : gnd_tested) {
      if (connected(term) && !term->is_logical_gnd()) {
        error(make_ECUT_CUT_ATOM_QUOR_FF_NOCLK_GND(unit, term_name(term)));
      }
    }
    if (connected(p.ena) && !p.ena->is_logical_vcc()) error(make_ECUT_CUT_ATOM_QUOR_FF_NOCLK_VCC(unit, term_name(p.ena)));
  };

  if (kind == CORIEL_FF_KIND::LAB) {
    if (debug) cut_debug_line("Now doing CUT atom legality check for Coriel LAB ff. Atom ID = %d", static_cast<int>(atom->get_id()));
    // A LAB register has no asynchronous load; a used one is reported as a port that does not exist
    // rather than trusted as an invariant, since it comes from the design.
    if (used(p.aload)) {
      error(make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED(atom->get_string_hpath(), port_name(atom, DB_ALOAD),
                                                        "because it does not exist."));
    }
    // A connected adata is an error here only when the atom has no adatasdata terminal at all. If
    // that terminal exists, even unconnected, this test stays silent.
    if (p.adatasdata == nullptr && connected(p.adata)) {
      error(make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED(atom->get_string_hpath(), port_name(atom, DB_ADATA),
                                                        "because it does not exist."));
    }
    no_clock_group({p.d, p.sclr, p.sload, p.adatasdata});
    // The load control and its data come as a pair, and either one alone is an error. The test is
    // for connected, not used, so an sload tied to ground still requires adatasdata to be
    // connected.
    if (connected(p.sload)) {
      if (!connected(p.adatasdata)) error(make_ECUT_CUT_ATOM_QUOR_FF_SLOAD_NO_SYNCHDAT(unit, port_name(atom, DB_ADATASDATA)));
    } else if (connected(p.adatasdata)) {
      error(make_ECUT_CUT_ATOM_QUOR_FF_ADATASDATA_NO_LOAD(unit, term_name(p.adatasdata)));
    }
    if (p.d != nullptr && p.d->is_inverted()) error(make_ECUT_CUT_ATOM_QUOR_CANT_INVERT(unit, term_name(p.d)));
    if (p.adatasdata != nullptr && p.adatasdata->is_inverted()) {
      error(make_ECUT_CUT_ATOM_QUOR_CANT_INVERT(unit, term_name(p.adatasdata)));
    }
    return;
  }

  if (kind == CORIEL_FF_KIND::LUTREG) {
    CUT_ASSERT_TEXT(mode == LUT_FF, "Coriel FF atom must be in LUTreg mode");
    if (debug) cut_debug_line("Now doing CUT atom legality check for Coriel LUTreg ff. Atom ID = %d", static_cast<int>(atom->get_id()));
    // The list is shorter than for the other kinds because sload and adatasdata are rejected below
    // whenever they are used, with or without a clock. Listing them here too would report the same
    // port twice.
    no_clock_group({p.d, p.sclr});
    if (used(p.aload)) {
      cut_debug_printf(2, "%s", "LUTreg can't have aload connected");
      error(make_ECUT_CUT_ATOM_CORIEL_LUTREG_ALOAD(unit, term_name(p.aload)));
    }
    if (used(p.sload)) {
      cut_debug_printf(2, "%s", "LUTreg can't have sload connected");
      error(make_ECUT_CUT_ATOM_CORIEL_LUTREG_SLOAD(unit, term_name(p.sload)));
    }
    // Either data port triggers the one error, which names the DB_ADATASDATA port in both cases. A
    // port tied to logical ground is not used and passes.
    if (used(p.adatasdata) || used(p.adata)) {
      cut_debug_printf(2, "%s", "LUTreg can't have adatasdata connected");
      error(make_ECUT_CUT_ATOM_CORIEL_LUTREG_ADATASDATA(unit, port_name(atom, DB_ADATASDATA)));
    }
    return;
  }

  // IO register. The synchronous load/clear pairing and the two power-up findings are posted as
  // errors but leave the legal flag as it is.
  if (debug) cut_debug_line("Now doing CUT atom legality check for Coriel IO ff. Atom ID = %d", static_cast<int>(atom->get_id()));
  const std::string aload_name = port_name(atom, DB_ALOAD);
  const std::string aclr_name = port_name(atom, DB_CLEAR);
  const bool power_up_high = atom->get_power_up_level() != 0;
  // When clear and load are both used, this error is followed by exactly one of the two power-up
  // findings below: the load one for power-up low, the clear one for power-up high. Only this
  // first error clears the legal flag.
  if (used(p.aclr) && used(p.aload)) error(make_ECUT_CUT_ATOM_CORIEL_FF_ALOAD_ACLR_CONNECTED(unit, aload_name, aclr_name));
  if (used(p.sclr) && used(p.sload)) {
    error(make_ECUT_CUT_ATOM_CORIEL_FF_SLOAD_SCLR_CONNECTED(unit, port_name(atom, DB_SLOAD), port_name(atom, DB_IPORT_SCLEAR)),
          false);
  }
  if (used(p.aload) && !power_up_high) error(make_ECUT_CUT_ATOM_CORIEL_FF_ALOAD_POWER_UP_LOW(unit, aload_name), false);
  if (used(p.aclr) && power_up_high) error(make_ECUT_CUT_ATOM_CORIEL_FF_ACLR_POWER_UP_HIGH(unit, aclr_name), false);
  no_clock_group({p.d, p.sclr, p.sload, p.adatasdata});

  const std::string q_name = port_name(atom, DB_REG_OUT);
  if (mode == IO_IN_FF) {
    // An unconnected d leaves src null, so it draws the same error as a wrong source. The input
    // register must be fed by an input buffer or a delay chain.
    const CDB_ATOM_NODE* src = connected(p.d) ? cut_legality::source_atom_of(p.d) : nullptr;
    if (src == nullptr || !(src->is_io_ibuf() || src->is_delay_chain())) {
      error(make_ECUT_CUT_ATOM_CORIEL_IO_INFF_BAD_SRC_CONNECTION(unit, port_name(atom, DB_DATA_IN)));
    }
  }
  // The destination rules below judge q by its first fanout. A q that feeds nothing gives a null
  // dest, which fails the rule for output, output-enable and termination registers alike.
  const CDB_ATOM_ITERM* fanout = first_fanout_of_q(atom);
  const CDB_ATOM_NODE* dest = fanout != nullptr ? fanout->get_my_node() : nullptr;
  if (mode == IO_OUT_FF) {
    const bool ok = dest != nullptr && ((dest->is_io_obuf() && is_data_input(fanout)) ||
                                        (dest->is_delay_chain() && used_as(fanout, DB_DATA_IN)) ||
                                        (dest->is_pseudo_diff_out() && is_data_input(fanout)));
    if (!ok) error(make_ECUT_CUT_ATOM_CORIEL_IO_OUTFF_BAD_DST_CONNECTION(unit, q_name));
  }
  // A register counts as a termination register by its mode or by what it feeds. An IO_OE_FF whose
  // first fanout is a termination control input thus skips the output-enable rule and is held to
  // the stricter termination rules, including the ports that must stay unconnected.
  const bool termination = mode == IO_OCT_FF || used_as(fanout, DB_DYNAMIC_TERMINATION_CONTROL_IN);
  if (mode == IO_OE_FF && !termination) {
    const bool ok =
        dest != nullptr &&
        ((dest->is_io_obuf() && (used_as(fanout, DB_OUTPUT_ENABLE) || used_as(fanout, DB_DYNAMIC_TERMINATION_CONTROL_IN))) ||
         (dest->is_delay_chain() && used_as(fanout, DB_DATA_IN)) ||
         (dest->is_pseudo_diff_out() && used_as(fanout, DB_OUTPUT_ENABLE)));
    if (!ok) error(make_ECUT_CUT_ATOM_CORIEL_IO_OEFF_BAD_DST_CONNECTION(unit, q_name));
  }
  if (termination) {
    const bool ok = dest != nullptr &&
                    ((dest->is_pseudo_diff_out() && used_as(fanout, DB_DYNAMIC_TERMINATION_CONTROL_IN)) ||
                     (dest->is_io_obuf() && used_as(fanout, DB_DYNAMIC_TERMINATION_CONTROL_IN)) ||
                     (dest->is_delay_chain() && used_as(fanout, DB_DATA_IN)));
    if (!ok) error(make_ECUT_CUT_ATOM_CORIEL_IO_OCTFF_BAD_DST_CONNECTION(unit, q_name));
    const char* reason = "when it's in I/O termination FF location";
    // A clear tied to VCC is accepted on a termination register; the loop passes over DB_CLEAR in
    // that case and checks the remaining ports as usual.
    const bool aclr_at_vcc = connected(p.aclr) && p.aclr->is_vcc();
    for (DB_INPUT_PORT_TYPE port : {DB_CLEAR, DB_ALOAD, DB_IPORT_SCLEAR, DB_SLOAD, DB_ADATA, DB_ADATASDATA, DB_ENA}) {
      if (port == DB_CLEAR && aclr_at_vcc) continue;
      check_iport_not_connected(atom, reason, port, 0, false, true, true, true);
    }
  }
  if (mode == IO_OE_FF && !connected(p.d)) {
    error(make_ECUT_CUT_ATOM_PORT_MUST_BE_CONNECTED("I/O output-enable FF", unit, port_name(atom, DB_DATA_IN),
                                                    "because it's feeding the output-enable port of a tri-state buffer"));
  }
  // For IO registers a mere connection to adatasdata or adata is an error, even a tie to ground,
  // unlike the LUTREG rule, which lets a grounded port pass.
  if (connected(p.adatasdata)) {
    error(make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED(atom->get_string_hpath(), port_name(atom, DB_ADATASDATA),
                                                      "because it does not exist."));
  }
  if (connected(p.adata)) {
    error(make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED(atom->get_string_hpath(), port_name(atom, DB_ADATA),
                                                      "because it does not exist."));
  }
}

// ---------------------------------------------------------------------------------------------------
// The Coriel logic-cell check

namespace {

// The 4-input LUTs of a mask (quarter q holds the entries with datae = q & 1, dataf = q >> 1) that
// `select` marks, laid one after the other: one quarter gives a 4-input mask, two a 5-input one.
CDB_LUTMASK sub_lutmask_from_4luts(const CDB_LUTMASK& mask, bool q0, bool q1, bool q2, bool q3) {
  CDB_LUTMASK wide = mask;
  // Widening first means all four 16-bit quarters can be addressed whatever the width of the
  // incoming mask, so the shifts below need no cases for 4- or 5-input masks.
  wide.widen_to(6);
  const uint64_t value = wide.get_value();
  uint64_t out = 0;
  unsigned count = 0;
  const bool selected[4] = {q0, q1, q2, q3};
  for (unsigned q = 0; q < 4; ++q) {
    if (!selected[q]) continue;
    // The entry is read at quarter q but written at position count, which closes the gaps.
    // Example: from 0xFFFF000000000000, choosing quarters 2 and 3 puts 0x0000 at position 0 and
    // 0xFFFF at position 1. The result is the 5-input mask 0xFFFF0000, whose input 4 is datae.
    out |= ((value >> (16 * q)) & 0xFFFFull) << (16 * count);
    ++count;
  }
  const unsigned inputs = count <= 1 ? 4 : (count == 2 ? 5 : 6);
  return CDB_LUTMASK::from_low_bits(inputs, out);
}

// An input number beyond the mask's width counts as no dependency, and the width test keeps
// is_independent_of from being asked about an input the mask does not have.
bool depends(const CDB_LUTMASK& mask, unsigned input) {
  return input < mask.get_num_inputs() && !mask.is_independent_of(input);
}

// VCC, or inverted and not GND.
bool vcc_or_inverted(const CDB_ATOM_ITERM* term) {
  return term->is_vcc() || (term->is_inverted() && !term->is_gnd());
}

}  // namespace

// Runs the numbered checks in order and collects errors rather than stopping at the first. The
// source and destination atoms found for the carry chain are kept, because the share chain must
// run between the same cells.
void CUT_ATOM_LEGALITY_IMPL::check_coriel_lcell_comb(CDB_ATOM_NODE* atom) {
  static const platform::CFG_CACHED_BOOL run_util_test("cut_run_lcell_util_test", false);
  CUT_ASSERT_TEXT(atom != 0, "atom!=0");
  CUT_ASSERT_TEXT(atom->is_lcell_comb(), "atom->is_lcell_comb()");
  // The self test runs before the skip switch is looked at; it reports on the debug channel.
  if (run_util_test.get()) CUT_LCELL_UTIL::run_lcell_util_test(atom);
  if (skip_coriel_check().get()) return;
  if (show_coriel_debug().get()) {
    cut_debug_line("Now doing CUT atom legality check for Coriel lcell_comb. Atom ID = %d", static_cast<int>(atom->get_id()));
  }
  const std::string unit = atom->get_name();
  auto in = [&](DB_INPUT_PORT_TYPE port) -> const CDB_ATOM_ITERM* { return atom->get_input_term_by_type(port, 0); };
  auto out = [&](DB_OUTPUT_PORT_TYPE port) -> const CDB_ATOM_OTERM* { return atom->get_output_term_by_type(port, 0); };
  const CDB_ATOM_ITERM* data[6] = {in(DB_DATA_A), in(DB_DATA_B), in(DB_DATA_C),
                                   in(DB_DATA_D), in(DB_DATA_E), in(DB_DATA_F)};
  const CDB_ATOM_ITERM* datag = in(DB_DATA_G);
  const CDB_ATOM_ITERM* cin = in(DB_CARRY_IN);
  const CDB_ATOM_ITERM* sharein = in(DB_SHARE_IN);
  const CDB_ATOM_OTERM* combout = out(DB_COMB_OUT);
  const CDB_ATOM_OTERM* sumout = out(DB_SUM_OUT);
  const CDB_ATOM_OTERM* cout = out(DB_CARRY_OUT);
  const CDB_ATOM_OTERM* shareout = out(DB_SHARE_OUT);
  const bool shared_arith = atom->test_bit(CDB_ATOM_BITS_SHARED_ARITH);
  const bool extended = atom->test_bit(CDB_ATOM_BITS_EXTENDED_LUT);
  auto error = [&](MSG_POST* msg) {
    m_legal = false;
    post_error(this, msg, atom);
  };
  auto term_name = [&](const CDB_ATOM_ITERM* term) { return port_name(atom, term->get_port_type()); };
  // A netlist file may give a logic cell a primitive without a LUT: such a cell has no masks to check.
  if (!CDB_LCELL_COMB_VIEW(atom)) {
    error(make_ECUT_ATOM_CONTENT_NOT_SUPPORTED(
        unit, cdb_atom_type_name(atom->get_atom_type()),
        "primitive " + std::to_string(atom->get_wysiwyg_type()) + " is not a logic-cell primitive"));
    return;
  }

  // 1. The carry input.
  const CDB_ATOM_NODE* cin_src_atom = nullptr;
  // An open carry input is fine. A connected one may be ground or a non-inverted signal from
  // another logic cell's carry output. An inverted signal from any other source breaks two rules
  // and gets two errors.
  if (connected(cin)) {
    if (vcc_or_inverted(cin)) {
      cut_debug_line("Cin trapped.  %s %s", cin->is_constant() ? "VCC/GND" : "signal", cin->is_inverted() ? "inv" : "pos");
      error(make_ECUT_CUT_ATOM_QUOR_COMB_VCC_INV(unit, term_name(cin)));
    }
    if (!cin->is_constant()) {
      const CDB_ATOM_OTERM* src = cut_legality::source_of(cin);
      CUT_ASSERT_TEXT(src != 0, "src!=0");
      cin_src_atom = src->get_my_node();
      CUT_ASSERT_TEXT(cin_src_atom != 0, "cin_src_atom!=0");
      if (!used_as(src, DB_CARRY_OUT) || !cin_src_atom->is_lcell_comb()) {
        cut_debug_line("Cin is fed %s by a non const src which is not COUT", cin->is_inverted() ? "inv" : "pos");
        error(make_ECUT_CUT_ATOM_QUOR_COMB_CIN_SRC(unit));
      }
    }
  }
  // 2. and 3. The share input.
  if (connected(sharein)) {
    // With shared arithmetic off, a connected share input is tolerated only when it is tied to
    // ground.
    if (!shared_arith && !sharein->is_gnd()) error(make_ECUT_CUT_ATOM_QUOR_COMB_NOSHARED_SHAREIN(unit));
    if (vcc_or_inverted(sharein)) error(make_ECUT_CUT_ATOM_QUOR_COMB_VCC_INV(unit, term_name(sharein)));
    const CDB_ATOM_NODE* share_src_atom = nullptr;
    if (!sharein->is_constant()) {
      const CDB_ATOM_OTERM* src = cut_legality::source_of(sharein);
      CUT_ASSERT_TEXT(src != 0, "src!=0");
      share_src_atom = src->get_my_node();
      CUT_ASSERT_TEXT(share_src_atom != 0, "src_atom!=0");
      if (!used_as(src, DB_SHARE_OUT) || !share_src_atom->is_lcell_comb()) error(make_ECUT_CUT_ATOM_QUOR_COMB_SHAREIN_SRC(unit));
    }
    if (connected(cin)) {
      // Both tied to ground agree. One grounded and the other driven fails the second condition.
      // When neither is grounded, the first condition requires both to come from the same source
      // atom, so carry and share cannot arrive from different cells.
      const bool agree = (sharein->is_gnd() || cin->is_gnd() || share_src_atom == cin_src_atom) &&
                         (sharein->is_gnd() == cin->is_gnd());
      if (!agree) error(make_ECUT_CUT_ATOM_QUOR_COMB_SHAREIN_CIN_SRC(unit));
    } else {
      error(make_ECUT_CUT_ATOM_QUOR_COMB_SHAREIN_NO_CIN(unit));
    }
  } else if (shared_arith) {
    // Shared arithmetic needs the share input connected, and a connected share input needs a
    // connected carry input. A cell that starts such a chain therefore ties both to ground instead
    // of leaving them open.
    error(make_ECUT_CUT_ATOM_QUOR_COMB_SHARED_NOSHAREIN(unit));
  }
  // 4. The carry output.
  const bool cout_used = cut_legality::has_fanout(cout);
  // Stays null while the carry output is unused. A used share output then always fails the
  // destination comparison in step 5, since its own destination is never null: share cannot leave
  // a cell without carry.
  const CDB_ATOM_NODE* cout_dest = nullptr;
  if (cout_used) {
    const CDB_ATOM_ITERM* dest = cout->get_first_fanout(CDB_TRAVERSE::FLATTEN);
    CUT_ASSERT_TEXT(dest != 0, "dest_iterm!=0");
    cout_dest = dest->get_my_node();
    CUT_ASSERT_TEXT(cout_dest != 0, "dest_cout_atom!=0");
    if (!cout_dest->is_lcell_comb() || !used_as(dest, DB_CARRY_IN)) error(make_ECUT_CUT_ATOM_QUOR_COMB_BAD_COUT(unit));
    if (cout->has_fanout_greater_than(1, CDB_TRAVERSE::FLATTEN)) error(make_ECUT_CUT_ATOM_QUOR_COMB_MULT_COUT(unit));
  }
  // 5. The share output.
  const bool shareout_used = cut_legality::has_fanout(shareout);
  if (shareout_used) {
    const CDB_ATOM_ITERM* dest = shareout->get_first_fanout(CDB_TRAVERSE::FLATTEN);
    CUT_ASSERT_TEXT(dest != 0, "dest_iterm!=0");
    const CDB_ATOM_NODE* dest_atom = dest->get_my_node();
    CUT_ASSERT_TEXT(dest_atom != 0, "dest_atom != 0");
    if (!dest_atom->is_lcell_comb() || !used_as(dest, DB_SHARE_IN)) error(make_ECUT_CUT_ATOM_QUOR_COMB_BAD_SHAREOUT(unit));
    if (dest_atom != cout_dest) error(make_ECUT_CUT_ATOM_QUOR_COMB_SHAREOUT_COUT_DEST(unit));
    if (shareout->has_fanout_greater_than(1, CDB_TRAVERSE::FLATTEN)) error(make_ECUT_CUT_ATOM_QUOR_COMB_MULT_SHAREOUT(unit));
  }
  // 6. to 8. Outputs and modes.
  const bool combout_used = cut_legality::has_fanout(combout);
  const bool sumout_used = cut_legality::has_fanout(sumout);
  if (sumout_used && combout_used) error(make_ECUT_CUT_ATOM_CORIEL_COMB_SUMOUT_COMBOUT_CONNECTED(unit));
  // A used sum or carry output means the adder is in use. Step 9 skips datae for the adder masks,
  // which fits the rule on the next line that forbids datae in that case.
  const bool adder_used = sumout_used || cout_used;
  if (connected(data[4]) && adder_used) error(make_ECUT_CUT_ATOM_QUOR_COMB_ARITH_DATAE(unit));
  if (extended) {
    bool all = connected(datag);
    for (const CDB_ATOM_ITERM* term : data) all = all && connected(term);
    if (!all) error(make_ECUT_CUT_ATOM_QUOR_EXT_LUT_ALL_INPUTS(unit));
  } else if (connected(datag)) {
    error(make_ECUT_CUT_ATOM_QUOR_DATAG_NO_EXT_LUT(unit));
  }

  // 9. Whether the functions depend on inputs that are not connected; only for a cell that is still
  // legal, one summary error however many inputs are missing.
  if (m_legal) {
    // An output that drives nothing gets a zero mask, which depends on no input, so the tests
    // below look at functions that are really used.
    const CDB_LUTMASK comb(6, combout_used ? CUT_LCELL_UTIL::get_lutmask(atom) : 0);
    const CDB_LUTMASK qa = sub_lutmask_from_4luts(comb, true, false, false, false);
    const CDB_LUTMASK qc = sub_lutmask_from_4luts(comb, false, false, true, false);
    const CDB_LUTMASK adder(5, adder_used ? CUT_LCELL_UTIL::get_adder_lutmask(atom, true) : 0);
    // The 5-input adder mask splits into two 4-input functions: bits 0 to 15 are F0 over data A to
    // D, and bits 16 to 31 are F2 over data A to C and data F.
    const CDB_LUTMASK f0 = sub_lutmask_from_4luts(adder, true, false, false, false);
    const CDB_LUTMASK f2 = sub_lutmask_from_4luts(adder, false, true, false, false);
    const CDB_LUTMASK share(4, shareout_used ? CUT_LCELL_UTIL::get_share_lutmask(atom) : 0);
    const bool no_sharein = !connected(sharein);
    static const char* const k_letter[6] = {"A", "B", "C", "D", "E", "F"};
    // Writes the detail to the debug channel and clears m_legal without posting. The user-visible
    // error follows once after the loop, however often this runs.
    auto fire = [&](const char* format, const CDB_LUTMASK& mask, const char* letter) {
      cut_debug_line(format, letter, static_cast<unsigned long long>(mask.get_value()));
      m_legal = false;
    };
    for (unsigned i = 0; i < 6; ++i) {
      if (connected(data[i])) continue;
      bool comb_fired = false;
      if (combout_used) {
        if (i == 2 && extended) {
          if (depends(qa, 2) || depends(qc, 2)) {
            fire("Atom has combout connected, extended lut mode, no data %s, mask %016llX", comb, k_letter[i]);
            comb_fired = true;
          }
        } else if (i == 4 && connected(data[5]) && cut_atom_iterm_is_constant(data[5])) {
          // A constant data F leaves just half of the mask reachable, so a dependency on data E
          // counts only within that half. Example: mask 0xFFFF000000000000 is E and F. With F at
          // ground, quarters 0 and 1 are both zero and an open E is fine; with F at VCC the half
          // is 0xFFFF0000, which depends on E, and the cell is illegal.
          if (cut_atom_iterm_is_gnd(data[5])) {
            if (depends(sub_lutmask_from_4luts(comb, true, true, false, false), 4)) {
              fire("Atom has combout connected, no data %s, data F stuck at logical GND, mask %016llX", comb, k_letter[i]);
              comb_fired = true;
            }
          } else if (depends(sub_lutmask_from_4luts(comb, false, false, true, true), 4)) {
            fire("Atom has combout connected, no data %s, data F stuck at logical VCC, mask %016llX", comb, k_letter[i]);
            comb_fired = true;
          }
        } else if (depends(comb, i)) {
          fire("Atom has combout connected, no data %s, mask %016llX", comb, k_letter[i]);
          comb_fired = true;
        }
      }
      // An input already found missing for combout is not examined again for the adder; the cell
      // is illegal by then.
      if (adder_used && !comb_fired && i != 4) {
        if (i <= 3 && depends(f0, i)) fire("Atom has sumout or cout connected, no data %s, F0 mask %016llX", f0, k_letter[i]);
        // In F2, input 3 is dataf.
        const unsigned f2_input = i == 5 ? 3 : i;
        // F2 is tested only without a share input, and data D is left out because F2 does not take
        // it. Example: data F open and F2 mask 0xFF00, which equals its input 3; f2_input is 3,
        // the mask depends on it and the cell is illegal.
        if (i != 3 && no_sharein && depends(f2, f2_input)) {
          fire("Atom has sumout or cout connected, no data %s, no sharein, F2 mask %016llX", f2, k_letter[i]);
        }
      }
      if (shareout_used && i <= 3 && depends(share, i)) {
        fire("Atom has shareout connected, no data %s, F2 mask %016llX", share, k_letter[i]);
      }
    }
    // The block was entered with m_legal true, so a false value here can only come from fire.
    // Anything added to this block that clears the flag for another reason would wrongly post the
    // missing-input error.
    if (!m_legal) {
      MSG_POST* msg = make_ECUT_CUT_ATOM_QUOR_COMB_MISSING_LUT_INPUTS(unit);
      post_error(this, msg, atom);
    }
  }
  // 10. LUT inputs cannot be inverted.
  for (const CDB_ATOM_ITERM* term : data) {
    if (term != nullptr && term->is_inverted()) error(make_ECUT_CUT_ATOM_QUOR_CANT_INVERT(unit, term_name(term)));
  }
}
