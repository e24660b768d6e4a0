// Register, IO pad and IO buffer equations: DFFEAS(...) over the register's nine ports,
// INPUT()/BIDIR()/OUTPUT() for pads and the ".port(source)" lists of the buffers.

#include <initializer_list>
#include <string>
#include <utility>

#include "atomkit/include/cut_atom_util.h"
#include "atomkit/include/cut_eqn_util.h"
#include "atomkit/include/cut_msgr.h"
#include "atomkit/eqn/cut_eqn_internal.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"

#define CUT_EQN_CHECK(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

// The register's ports in the order of their cells; the cell of an absent or unconnected port is
// one blank, so every position of DFFEAS(...) stays visible.
enum FF_PORT : unsigned {
  FF_DIN,
  FF_CLK,
  FF_ACLR,
  FF_ALOAD,
  FF_SCLR,
  FF_SLOAD,
  FF_ADATA,
  FF_SDATA,
  FF_ENA,
  FF_COUNT
};
struct FF_PORT_ROW {
  DB_INPUT_PORT_TYPE port;
  const char* fallback;
};
constexpr FF_PORT_ROW k_ff_ports[FF_COUNT] = {
    {DB_DATA_IN, "DIN"}, {DB_CLOCK, "CLK"},         {DB_CLEAR, "ACLR"},
    {DB_ALOAD, "ALOAD"}, {DB_IPORT_SCLEAR, "SCLR"}, {DB_SLOAD, "SLOAD"},
    {DB_ADATA, "ADATA"}, {DB_ADATASDATA, "SDATA"},  {DB_ENA, "ENA"},
};

// The operand cells of one register, built per call so that equations of many registers may be
// built at once.
struct FF_EQN_CELLS {
  CDB_EQN_CELL cells[FF_COUNT];
  const CDB_ATOM_ITERM* terms[FF_COUNT] = {};
};

}  // namespace

namespace platform::cut_eqn {

void fill_in_ff_eqn(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq, const CDB_ATOM_NODE* atom) {
  CUT_EQN_CHECK(eq != nullptr && atom != nullptr && oterm != nullptr, "eq!=0 && atom!=0 && m_oterm!=0");
  CUT_EQN_CHECK(used_as(oterm, DB_REG_OUT), "m_oterm->is_used_as(::DB_REG_OUT)");
  static const CDB_EQN_CELL gnd("GND");
  static const CDB_EQN_CELL vcc("VCC");
  static const CDB_EQN_CELL open("DFFEAS(");
  static const CDB_EQN_CELL comma(", ");
  static const CDB_EQN_CELL empty_slot(",  , ");
  static const CDB_EQN_CELL close(")");

  FF_EQN_CELLS t;
  for (unsigned k = 0; k < FF_COUNT; ++k) {
    t.terms[k] = atom->get_input_term_by_type(k_ff_ports[k].port, 0);
    cut_eqn_make_input_cell(t.terms[k], t.cells[k], gnd, vcc, " ", k_ff_ports[k].fallback,
                            eq->get_source_resolver());
  }
  auto push = [&](unsigned k) {
    const CDB_ATOM_ITERM* term = t.terms[k];
    bool global = false;
    bool inverted = false;
    if (k == FF_ACLR) {
      // The clear is active low: its stored inversion prints reversed, and only a driven clear
      // carries marks at all.
      if (term != nullptr && term->is_connected(false)) {
        global = term->is_global();
        inverted = term->invert_for_eqn(true);
      }
    } else if (term != nullptr) {
      global = term->is_global();
      inverted = term->invert_for_eqn(false);
    }
    eq->push_back_global(t.cells[k], global, inverted);
  };

  eq->push_back(open);
  push(FF_DIN);
  eq->push_back(comma);
  push(FF_CLK);
  eq->push_back(comma);
  push(FF_ACLR);
  eq->push_back(empty_slot);
  push(FF_ENA);
  eq->push_back(comma);
  // Asynchronous and synchronous data share one position: the asynchronous one wins when the
  // register has the port at all.
  push(t.terms[FF_ADATA] != nullptr ? FF_ADATA : FF_SDATA);
  eq->push_back(comma);
  push(FF_ALOAD);
  eq->push_back(comma);
  push(FF_SCLR);
  eq->push_back(comma);
  push(FF_SLOAD);
  eq->push_back(close);
}

void fill_in_io_pad_eqn(CDB_EQN_INFO* eq, const CDB_ATOM_NODE* atom) {
  if (atom->test_bit(CDB_ATOM_BITS_INPUT)) {
    eq->push_back(CDB_EQN_CELL("INPUT()"));
  } else if (atom->test_bit(CDB_ATOM_BITS_BIDIR)) {
    eq->push_back(CDB_EQN_CELL("BIDIR()"));
  } else if (atom->test_bit(CDB_ATOM_BITS_OUTPUT)) {
    eq->push_back(CDB_EQN_CELL("OUTPUT()"));
  }
}

// Whether the atom's primitive has every port of `ports` that the atom has (a netlist file may give
// an atom any ports); when not, the atom has no equation and a message says why.
static bool ports_fit_primitive(std::initializer_list<DB_INPUT_PORT_TYPE> ports, const CDB_ATOM_NODE* atom) {
  for (const DB_INPUT_PORT_TYPE port : ports) {
    if (!atom->implements(port)) continue;
    const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1);
    if (entry != nullptr && entry->width > 0) continue;
    cut_post_atom_not_supported(atom, "primitive " + std::to_string(atom->get_wysiwyg_type()) +
                                          " has no port " + dsym_enum_text(port, ENUM_STRING_REP_NAME) +
                                          "; it has no equation");
    return false;
  }
  return true;
}

bool fill_in_io_ibuf_eqn(CDB_EQN_INFO* eq, const CDB_ATOM_NODE* atom) {
  const std::initializer_list<DB_INPUT_PORT_TYPE> ports = {DB_IBUF_IN, DB_NDATA};
  if (!ports_fit_primitive(ports, atom)) return false;
  const bool differential = carries_value(atom->get_input_term_by_type(DB_NDATA, 0));
  eq->push_back(CDB_EQN_CELL(differential ? "LVDS_INPUT_BUFFER(" : "INPUT_BUFFER("));
  fill_in_port_list_eqn(ports, atom, eq);
  eq->push_back(CDB_EQN_CELL(")"));
  return true;
}

bool fill_in_io_obuf_eqn(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq, const CDB_ATOM_NODE* atom) {
  const std::initializer_list<DB_INPUT_PORT_TYPE> ports = {DB_OBUF_IN, DB_OUTPUT_ENABLE,
                                                           DB_DYNAMIC_TERMINATION_CONTROL_IN,
                                                           DB_OBUF_TERM_CTRL_392, DB_OBUF_TERM_CTRL_578};
  if (!ports_fit_primitive(ports, atom)) return false;
  const CDB_ATOM_OTERM* outbar = atom->get_output_term_by_type(DB_BUFFER_OUTBAR, 0);
  const bool differential = outbar != nullptr && cdb_is_connected(outbar, CDB_TRAVERSE::FLATTEN);
  eq->push_back(CDB_EQN_CELL(differential ? "LVDS_OUTPUT_BUFFER." : "OUTPUT_BUFFER."));
  // The primitive's name of the output, else the catalogue's name of its port type.
  const DB_OUTPUT_PORT_TYPE usage = usage_of(oterm);
  std::string name = CUT_ATOM_UTIL::get_base_port_name(atom->get_wysiwyg_type(), usage);
  // An output port the catalogue does not name (a netlist file may hold one) prints as its number.
  if (name.empty()) name = dsym_enum_text(usage, ENUM_STRING_REP_USER);
  eq->push_back(CDB_EQN_CELL(std::move(name)));
  eq->push_back(CDB_EQN_CELL("("));
  fill_in_port_list_eqn(ports, atom, eq);
  eq->push_back(CDB_EQN_CELL(")"));
  return true;
}

void fill_in_port_list_eqn(std::initializer_list<DB_INPUT_PORT_TYPE> ports, const CDB_ATOM_NODE* atom,
                           CDB_EQN_INFO* eq) {
  CUT_EQN_CHECK(atom != nullptr, "atom != NULL");
  CUT_EQN_CHECK(eq != nullptr, "eq != NULL");
  const CVE_DODIWYG_TYPE wys = atom->get_wysiwyg_type();
  auto push_item = [&](const CDB_ATOM_ITERM* term, DB_INPUT_PORT_TYPE port) {
    if (is_tied(term)) {
      cut_eqn_push_vcc_or_gnd(eq, term, atom->is_port_active_high(port), true);
    } else {
      push_source_reference(eq, term, term->invert_for_eqn(false));
    }
  };
  std::size_t k = 0;
  for (const DB_INPUT_PORT_TYPE port : ports) {
    ++k;
    CUT_EQN_CHECK(static_cast<unsigned>(port) < dsym_get_max_enum<DB_INPUT_PORT_TYPE>(),
                  "port_type < ::dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
    if (!atom->implements(port)) continue;
    const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_input_port_map_value(wys, port, 1);
    const unsigned width = entry != nullptr ? entry->width : 0;
    CUT_EQN_CHECK(width > 0, "port_width > 0");
    const std::string name = entry->name != nullptr ? entry->name : "";
    for (unsigned bit = 0; bit < width; ++bit) {
      const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(port, static_cast<unsigned short>(bit));
      if (carries_value(term)) {
        eq->push_back(CDB_EQN_CELL("."));
        eq->push_back(CDB_EQN_CELL(name));
        if (width > 1) eq->push_back(CDB_EQN_CELL("[" + std::to_string(bit) + "]"));
        eq->push_back(CDB_EQN_CELL("("));
        push_item(term, port);
        eq->push_back(CDB_EQN_CELL(")"));
      }
      if (bit + 1 < width) eq->push_back(CDB_EQN_CELL(", "));
    }
    if (k < ports.size()) eq->push_back(CDB_EQN_CELL(", "));
  }
}

}  // namespace platform::cut_eqn
