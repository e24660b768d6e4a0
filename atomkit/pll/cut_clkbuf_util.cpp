// CUT_CLKBUF_UTIL: clock-buffer settings, creation, port counts, clock and global types,
// classification and the outputs that must stay off the core routing.
#include "cut_clkbuf_util.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "atomkit/io/cut_atom_io_internal.h"
#include "atomkit/pll/cut_pll_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_lcell_util.h"
#include "cut_msgr.h"
#include "cut_signal.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/netlist/cdb_lcell_view.h"

using platform::cut_get_oterm_hpath;
using platform::cut_get_oterm_iname;
using platform::cut_pll::cga;

namespace {

constexpr auto k_clock_type = static_cast<CGA_ENUM_DATA_ENUM>(42);
constexpr auto k_register_mode = static_cast<CGA_ENUM_DATA_ENUM>(43);
constexpr auto k_power_up = static_cast<CGA_ENUM_DATA_ENUM>(147);

void check_clkbuf(const CDB_ATOM_NODE* atom) {
  CUT_PLL_CHECK(atom != nullptr, "clkbuf_atom != 0");
  CUT_PLL_CHECK(atom->is_clkbuf(), "clkbuf_atom->is_clkbuf()");
}

constexpr int k_global_types = 13;  // global types 0 .. 12

// Whether the term's global type is one of the table's. A netlist file may hold any value of the
// term's field (-16 .. 15): the term's atom is reported, naming the value, and `instead` says what
// the caller does without it.
bool known_global_type(const CDB_ATOM_ITERM* term, const std::string& instead) {
  const int global = term->get_global_type();
  if (global >= 0 && global < k_global_types) return true;
  cut_post_atom_not_supported(term->get_my_node(),
                              "its input " + dsym_enum_text(term->get_port_type(), ENUM_STRING_REP_USER) +
                                  " carries global type " + std::to_string(global) + ", none of 0 .. 12; " +
                                  instead);
  return false;
}

bool serves(const CDB_ATOM_ITERM* term, DB_INPUT_PORT_TYPE port) { return term->get_port_type() == port || term->is_used_as(port); }
bool serves(const CDB_ATOM_OTERM* term, DB_OUTPUT_PORT_TYPE port) { return term->get_port_type() == port || term->is_used_as(port); }

// The term is there, connected and not a constant tie.
bool is_input_port_used(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index) {
  CUT_PLL_CHECK(atom != nullptr, "atom != 0");
  CUT_PLL_CHECK(port != static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>()),
                "port_type != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
  const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(port, index);
  return term != nullptr && term->is_connected(false) && !term->is_constant();
}

int port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  CUT_PLL_CHECK(atom != nullptr, "atom != 0");
  const CVE_DODIWYG_PORT_MAP* map = WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1);
  return map != nullptr && map->port_type == port ? static_cast<int>(map->width) : 0;
}

// The clock-buffer atom type of a family; the families share the one clock buffer the catalogue has.
CDB_ATOM_TYPE clkbuf_type_of(int /*family*/) { return CDB_ATOM_DRAVON_CLKBUF_ENUM; }

}  // namespace

CDB_CLKBUF_CLOCK_TYPE_ENUM CUT_CLKBUF_UTIL::get_clock_type(const CDB_ATOM_NODE* clkbuf_atom) {
  check_clkbuf(clkbuf_atom);
  int type = CDB_CLKBUF_CLOCK_TYPE_INVALID;
  if (!cga()->get_enum_data(clkbuf_atom, k_clock_type, &type)) return CDB_CLKBUF_CLOCK_TYPE_INVALID;
  return static_cast<CDB_CLKBUF_CLOCK_TYPE_ENUM>(type);
}

void CUT_CLKBUF_UTIL::set_clock_type(CDB_ATOM_NODE* clkbuf_atom, CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type) {
  check_clkbuf(clkbuf_atom);
  CUT_PLL_CHECK(clock_type != CDB_CLKBUF_CLOCK_TYPE_INVALID, "clock_type != CDB_CLKBUF_CLOCK_TYPE_INVALID");
  if (clkbuf_atom->is_modifiable()) {
    cga()->set_enum_data(clkbuf_atom, k_clock_type, static_cast<int>(clock_type));
    return;
  }
  const CDB_CLKBUF_CLOCK_TYPE_ENUM curr_clock_type = get_clock_type(clkbuf_atom);
  CUT_PLL_CHECK(curr_clock_type == clock_type, "curr_clock_type == clock_type");
}

int CUT_CLKBUF_UTIL::get_ena_register_mode(const CDB_ATOM_NODE* clkbuf_atom) {
  check_clkbuf(clkbuf_atom);
  int mode = 1;
  cga()->get_enum_data(clkbuf_atom, k_register_mode, &mode);
  return mode;
}

void CUT_CLKBUF_UTIL::set_ena_register_mode(CDB_ATOM_NODE* clkbuf_atom, int mode) {
  check_clkbuf(clkbuf_atom);
  cga()->set_enum_data(clkbuf_atom, k_register_mode, mode);
}

int CUT_CLKBUF_UTIL::get_ena_register_power_up(const CDB_ATOM_NODE* clkbuf_atom) {
  check_clkbuf(clkbuf_atom);
  int mode = 0;
  cga()->get_enum_data(clkbuf_atom, k_power_up, &mode);
  return mode;
}

void CUT_CLKBUF_UTIL::set_ena_register_power_up(CDB_ATOM_NODE* clkbuf_atom, int mode) {
  check_clkbuf(clkbuf_atom);
  const bool written = cga()->set_enum_data(clkbuf_atom, k_power_up, mode);
  CUT_PLL_CHECK(written || mode == 0, "CLKBUF atom does not support setting the power up state of the enable registers");
}

CDB_ATOM_NODE* CUT_CLKBUF_UTIL::create_clkbuf_atom(MEM_SEGMENT* /*segment*/, CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type, int family) {
  CDB_ATOM_NODE* atom = cut_io_detached_atoms().create_atom(clkbuf_type_of(family), "", {}, {});
  cga()->set_enum_data(atom, k_clock_type, static_cast<int>(clock_type));
  return atom;
}

CDB_ATOM_ITERM* CUT_CLKBUF_UTIL::create_iterm_on_clkbuf_atom(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                             unsigned short index) {
  CUT_PLL_CHECK(atom != nullptr, "atom != 0");
  CDB_ATOM_ITERM* term = atom->get_input_term_by_type(port, index);
  if (term == nullptr) term = atom->create_iterm(port, index);
  if (port == DB_IN_CLK) {
    if (term->use_delay_chain(8)) term->set_delay_chain(8, -1);  // not connected to delay chain 8
  }
  return term;
}

CDB_ATOM_OTERM* CUT_CLKBUF_UTIL::create_oterm_on_clkbuf_atom(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  CUT_PLL_CHECK(atom != nullptr, "atom != 0");
  CDB_ATOM_OTERM* term = atom->get_output_term_by_type(port, 0);
  return term != nullptr ? term : atom->create_oterm(port, 0);
}

int CUT_CLKBUF_UTIL::get_max_num_inclks(const CDB_ATOM_NODE* atom) { return port_width(atom, DB_IN_CLK); }
int CUT_CLKBUF_UTIL::get_max_num_clkselects(const CDB_ATOM_NODE* atom) { return port_width(atom, DB_CLOCK_SELECT); }

int CUT_CLKBUF_UTIL::get_num_inclks_used(const CDB_ATOM_NODE* clkbuf) {
  CUT_PLL_CHECK(clkbuf != nullptr && clkbuf->is_clkbuf(), "clkbuf != 0 && clkbuf->is_clkbuf()");
  int used = 0;
  for (int index = 0, n = get_max_num_inclks(clkbuf); index < n && index <= 0xFFFF; ++index) {
    if (is_input_port_used(clkbuf, DB_IN_CLK, static_cast<unsigned short>(index))) ++used;
  }
  return used;
}

bool CUT_CLKBUF_UTIL::is_pure_clkbuf(const CDB_ATOM_NODE* clkbuf) {
  CUT_PLL_CHECK(clkbuf != nullptr, "clkbuf != 0");
  if (!clkbuf->is_clkbuf()) return false;
  const CDB_ATOM_ITERM* enable = clkbuf->get_input_term_by_type(DB_ENA, 0);
  const bool enable_free = enable == nullptr || !enable->is_connected(true) || enable->is_vcc();
  if (!enable_free && get_ena_register_mode(clkbuf) != 3) return false;
  if (clkbuf->implements(DB_CLOCK_SELECT)) {
    for (int index = 0, n = get_max_num_clkselects(clkbuf); index < n && index <= 0xFFFF; ++index) {
      const CDB_ATOM_ITERM* select = clkbuf->get_input_term_by_type(DB_CLOCK_SELECT, static_cast<unsigned short>(index));
      if (select != nullptr && select->is_connected(true) && !select->is_gnd()) return false;
    }
  }
  if (get_num_inclks_used(clkbuf) != 1 || !is_input_port_used(clkbuf, DB_IN_CLK, 0)) return false;
  int power_up = 0;
  return !cga()->get_enum_data(clkbuf, k_power_up, &power_up) || power_up == 0;
}

bool CUT_CLKBUF_UTIL::is_pll_clock_feedback_clkbuf(const CDB_ATOM_NODE* atom) {
  CUT_PLL_CHECK(atom != nullptr, "atom != NULL");
  if (!atom->is_clkbuf()) return false;
  const CDB_ATOM_ITERM* clock_in = atom->get_input_term_by_type(DB_IN_CLK, 0);
  const CDB_ATOM_OTERM* source = clock_in != nullptr ? clock_in->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
  return source != nullptr && serves(source, DB_FBOUT) && source->get_my_node()->is_pll();
}

bool CUT_CLKBUF_UTIL::cut_can_extclk_output_use_enable(const CDB_ATOM_NODE* atom) {
  CUT_PLL_CHECK(atom != nullptr, "atom != NULL");
  CUT_PLL_CHECK(atom->is_clkbuf(), "atom->is_clkbuf()");
  switch (static_cast<int>(atom->get_wysiwyg_type())) {
    case 10000:
    case 10335:
    case 10371:
    case 10418:
    case 10461:
    case 10509:
      return true;
    case 10481:
      return false;
    default:
      // Every other primitive, also a number the catalogue does not know (a netlist file may give a
      // clock buffer any), drives no external clock output through an enable.
      return false;
  }
}

CDB_CLKBUF_CLOCK_TYPE_ENUM CUT_CLKBUF_UTIL::find_clock_type_for_gid(unsigned global_id) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_PLACE_BLOCK* block = device != nullptr ? device->get_die_info()->get_block(global_id) : nullptr;
  switch (block != nullptr ? static_cast<int>(block->element) : -1) {
    case 49:
    case 54:
    case 55:
    case 204:
    case 208:
      return CDB_CLKBUF_CLOCK_TYPE_GLOBAL;
    case 50:
    case 52:
    case 222:
    case 226:
      return CDB_CLKBUF_CLOCK_TYPE_REGIONAL;
    case 51:
      return CDB_CLKBUF_CLOCK_TYPE_PERIPHERY;
    case 53:
      return CDB_CLKBUF_CLOCK_TYPE_6;
    case 324:
      return CDB_CLKBUF_CLOCK_TYPE_5;
    default:
      // No clock buffer of the device sits there (a location a netlist file gave an atom): no type.
      return CDB_CLKBUF_CLOCK_TYPE_INVALID;
  }
}

namespace {

// The global type a clock buffer of clock type 0 takes from its first fan-out; 3 without one.
int fanout_global_type(const CDB_ATOM_NODE* clkbuf) {
  const CDB_ATOM_OTERM* out = clkbuf->get_preferred_oterm();
  if (out == nullptr) return 3;
  const auto it = out->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN);
  if (it == out->end_iterm_fanout()) return 3;
  return known_global_type(
             *it, "the clock buffer \"" + clkbuf->get_string_hpath() + "\" it is fed by takes global type 3")
             ? (*it)->get_global_type()
             : 3;
}

}  // namespace

int CUT_CLKBUF_UTIL::find_global_type_for_clkbuf(const CDB_ATOM_NODE* atom) {
  check_clkbuf(atom);
  int type = 0;
  cga()->get_enum_data(atom, k_clock_type, &type);
  switch (type) {
    case CDB_CLKBUF_CLOCK_TYPE_AUTO:
      return fanout_global_type(atom);
    case CDB_CLKBUF_CLOCK_TYPE_GLOBAL:
      return 5;
    case CDB_CLKBUF_CLOCK_TYPE_REGIONAL:
      return 6;
    case CDB_CLKBUF_CLOCK_TYPE_PERIPHERY:
      return 3;
    case CDB_CLKBUF_CLOCK_TYPE_SIDE:
      return 10;
    case CDB_CLKBUF_CLOCK_TYPE_6:
      return 11;
    case CDB_CLKBUF_CLOCK_TYPE_7:
      return 12;
    case CDB_CLKBUF_CLOCK_TYPE_5:
      // The back-annotation leaves out the clock buffers of this type, which have no global type;
      // asked all the same, the buffer is reported and takes the global type of its fan-out.
      cut_post_atom_not_supported(
          atom, "its clock type 5 has no global type; it is taken as 0 (the global type of its fan-out)");
      return fanout_global_type(atom);
    default:
      // A netlist file may hold a clock type outside the table: taken as one that cannot be read.
      cut_post_atom_not_supported(
          atom, "its clock type " + std::to_string(type) +
                    " is none of 0 .. 7; it is taken as 0 (the global type of its fan-out)");
      return fanout_global_type(atom);
  }
}

CDB_CLKBUF_CLOCK_TYPE_ENUM CUT_CLKBUF_UTIL::convert_from_iterm_global_type(int global_type,
                                                                         CDB_CLKBUF_CLOCK_TYPE_ENUM default_type) {
  switch (global_type) {
    case 0:
    case 3:
      return default_type;
    case 5:
      return CDB_CLKBUF_CLOCK_TYPE_GLOBAL;
    case 6:
      return CDB_CLKBUF_CLOCK_TYPE_REGIONAL;
    case 10:
      return CDB_CLKBUF_CLOCK_TYPE_SIDE;
    case 11:
      return CDB_CLKBUF_CLOCK_TYPE_6;
    case 12:
      return CDB_CLKBUF_CLOCK_TYPE_7;
    default:
      // Global types no clock buffer drives (an input of a netlist file may carry any of 0 .. 12):
      // no clock type of their own, the caller's default as for 0 and 3.
      return default_type;
  }
}

bool CUT_CLKBUF_UTIL::need_to_set_global_on_iterm(const CDB_ATOM_ITERM* iterm) {
  CUT_PLL_CHECK(iterm != nullptr, "atom != 0");
  const CDB_ATOM_NODE* atom = iterm->get_my_node();
  if (atom->is_clkbuf() && serves(iterm, DB_IN_CLK)) {
    const CDB_ATOM_OTERM* out = atom->get_preferred_oterm();
    return out != nullptr && out->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN) != out->end_iterm_fanout();
  }
  const int global = iterm->get_global_type();
  return global != 0 && global != 3 && global != 4 && global != 8;
}

CDB_CLKBUF_CLOCK_TYPE_ENUM CUT_CLKBUF_UTIL::get_oterm_required_core_clock_type(DEV_ELEMENT_ENUM element,
                                                                             DB_OUTPUT_PORT_TYPE port) {
  const int e = static_cast<int16_t>(element);
  const int p = static_cast<int>(port);
  if ((e == 65 && p == 15) || (e == 1120 && p == 4641) || (e == 1538 && p == 14845)) return CDB_CLKBUF_CLOCK_TYPE_6;
  if ((e == 3379 && p == 6237) || (e == 3390 && p == 4436)) return CDB_CLKBUF_CLOCK_TYPE_AUTO;
  if ((e == 3342 || e == 3350 || e == 3355 || e == 3358 || e == 3360 || e == 3365) && (p == 24783 || p == 354)) {
    return CDB_CLKBUF_CLOCK_TYPE_AUTO;
  }
  return CDB_CLKBUF_CLOCK_TYPE_INVALID;
}

CDB_CLKBUF_CLOCK_TYPE_ENUM CUT_CLKBUF_UTIL::get_oterm_required_core_clock_type(const CDB_ATOM_OTERM* oterm) {
  CUT_PLL_CHECK(oterm != nullptr, "oterm != 0");
  const CDB_ATOM_DEFINITION* definition =
      CDB_ATOM_DEFINITIONS::get_instance()->get_definition(oterm->get_my_node()->get_atom_type());
  const DEV_ELEMENT_ENUM element = definition != nullptr ? platform::dev_element_by_name(definition->get_dev_element()) : DEV_ELEMENT_INVALID;
  const DB_OUTPUT_PORT_TYPE usage = oterm->get_any_usage_as();
  return get_oterm_required_core_clock_type(element, usage);
}

namespace {

// A driver's pad, by its location assignment, that is a transceiver pad off the core routing.
bool driver_pad_avoids_core(const CDB_ATOM_NODE* driver) {
  // A driver without an instance name (an atom a netlist file leaves unnamed) has no location
  // assignment to look at.
  const HDB_INSTANCE_NAME* name = driver->get_instance_name();
  if (name == nullptr) {
    cut_post_atom_not_supported(driver, "it has no instance name; it is taken to have no location assignment");
    return false;
  }
  const HDB_LOCATION_OPTION* location = HDB_LOCATION_OPTION::get_option(name, true);
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (location == nullptr || device == nullptr) return false;
  unsigned global_id = 0;
  if (!device->get_die_info()->get_global_id_by_location_name(location->get_location(), &global_id, nullptr)) return false;
  const DEV_PAD* pad = device->get_pad_info()->get_pad_by_global_id(global_id);
  auto flag = [&](DEV_PAD_BOOL_DATA_ENUM id) { return pad->is_valid_bool_enum(id) && pad->get_bool_data(id); };
  return pad != nullptr && flag(DEV_PAD_BOOL_NO_CORE_ROUTING) && (flag(DEV_PAD_BOOL_TRANSCEIVER) || flag(DEV_PAD_BOOL_TRANSCEIVER_B));
}

}  // namespace

bool CUT_CLKBUF_UTIL::oterm_must_not_use_core_routing(const CDB_ATOM_OTERM* oterm) {
  CUT_PLL_CHECK(oterm != nullptr, "oterm != 0");
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  if (atom->is_clkbuf()) return true;
  if (get_oterm_required_core_clock_type(oterm) != CDB_CLKBUF_CLOCK_TYPE_INVALID) return true;
  if (!atom->is_io_ibuf() || !serves(oterm, DB_BUFFER_OUT)) return false;
  for (unsigned slot = 0, n = atom->iterm_slot_count(); slot < n; ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    const CDB_ATOM_OTERM* source = term->is_empty_slot() ? nullptr : term->get_source(CDB_TRAVERSE::FLATTEN);
    if (source != nullptr && driver_pad_avoids_core(source->get_my_node())) return true;
  }
  for (auto it = oterm->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != oterm->end_iterm_fanout(); ++it) {
    for (int port = 5077; port <= 5087; ++port) {
      if (serves(*it, static_cast<DB_INPUT_PORT_TYPE>(port))) return true;
    }
  }
  return false;
}

// ---- clock selection -----------------------------------------------------------------------------

namespace {

void check_selecting_atom(const CDB_ATOM_NODE* atom) {
  CUT_PLL_CHECK(atom != nullptr && (atom->is_clkbuf() || atom->has_kind(CDB_KIND_CLKSELECT)),
                "atom != NULL && (atom->is_clkbuf() || atom->is_clkselect())");
}

// Whether the atom's primitive has the port. A netlist file may give a clock buffer any primitive,
// also one without input clocks: the atom is reported, naming its primitive and the port, and taken
// to have none. A primitive without select inputs is an ordinary clock buffer (the catalogue's own
// has none) that passes on input clock 0: answered as such, without a report.
bool has_port_map(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  if (port_width(atom, port) > 0) return true;
  if (port != DB_CLOCK_SELECT) {
    cut_post_atom_not_supported(atom, "its primitive " + std::to_string(atom->get_wysiwyg_type()) +
                                          " has no port " + dsym_enum_text(port, ENUM_STRING_REP_NAME) +
                                          "; it is taken to have no such inputs");
  }
  return false;
}

// Whether select input `i`, as connected, allows select value `index`.
bool select_allows(const CDB_ATOM_NODE* atom, int i, unsigned index) {
  const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(DB_CLOCK_SELECT, static_cast<unsigned short>(i));
  const bool bit = (index >> i) & 1u;
  if (term == nullptr || !term->is_connected(true)) return !bit;
  if (term->is_logical_vcc()) return bit;
  if (term->is_logical_gnd()) return !bit;
  const CDB_ATOM_OTERM* source = term->get_source(CDB_TRAVERSE::FLATTEN);
  for (int j = 0; j < i; ++j) {
    const CDB_ATOM_ITERM* other = atom->get_input_term_by_type(DB_CLOCK_SELECT, static_cast<unsigned short>(j));
    if (other == nullptr || other->is_constant() || other->get_source(CDB_TRAVERSE::FLATTEN) != source) continue;
    const bool other_bit = (index >> j) & 1u;
    const bool same_polarity = other->is_inverted() == term->is_inverted();
    if ((bit == other_bit) != same_polarity) return false;
  }
  return true;
}

}  // namespace

bool CUT_CLKBUF_UTIL::check_if_inclk_is_selectable(CDB_ATOM_NODE* atom, unsigned index) {
  check_selecting_atom(atom);
  // Without select inputs every select bit reads 0: only input clock 0 is selectable.
  if (!has_port_map(atom, DB_CLOCK_SELECT)) return index == 0;
  const int selects = get_max_num_clkselects(atom);
  for (int i = 0; i < selects && i < 32; ++i) {
    if (!select_allows(atom, i, index)) return false;
  }
  // A value needing more select bits than the atom has cannot be presented.
  return selects >= 32 || (index >> selects) == 0;
}

int CUT_CLKBUF_UTIL::find_selectable_inclks(CDB_ATOM_NODE* atom) {
  check_selecting_atom(atom);
  if (!has_port_map(atom, DB_IN_CLK)) return 0;
  // Without select inputs only input clock 0 is selectable.
  if (!has_port_map(atom, DB_CLOCK_SELECT)) return 1;
  int mask = 0;
  for (int i = 0, n = get_max_num_inclks(atom); i < n && i < 31; ++i) {
    if (check_if_inclk_is_selectable(atom, static_cast<unsigned>(i))) mask |= 1 << i;
  }
  return mask;
}

bool CUT_CLKBUF_UTIL::does_clkbuf_use_clkselect(const CDB_ATOM_NODE* atom) {
  CUT_PLL_CHECK(atom != nullptr, "atom!=0");
  if (!atom->is_clkbuf() || !atom->implements(DB_CLOCK_SELECT)) return false;
  for (int i = 0, n = get_max_num_clkselects(atom); i < n && i <= 0xFFFF; ++i) {
    const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(DB_CLOCK_SELECT, static_cast<unsigned short>(i));
    if (term != nullptr && term->is_connected(true) && !term->is_logical_gnd()) return true;
  }
  const CDB_ATOM_ITERM* clock0 = atom->get_input_term_by_type(DB_IN_CLK, 0);
  return clock0 == nullptr || !clock0->is_connected(true);
}

CDB_ATOM_NODE* CUT_CLKBUF_UTIL::find_clkselect_atom(CDB_ATOM_NODE* atom) {
  CUT_PLL_CHECK(atom != nullptr, "atom != NULL");
  if (!atom->is_clkbuf()) return atom->has_kind(CDB_KIND_CLKSELECT) ? atom : nullptr;
  if (atom->implements(DB_CLOCK_SELECT)) return does_clkbuf_use_clkselect(atom) ? atom : nullptr;
  // A clock buffer without select inputs passes on its one input clock; a netlist file may give it
  // a primitive of another count, which selects nothing that can be told.
  if (const int inclks = get_max_num_inclks(atom); inclks != 1) {
    cut_post_atom_not_supported(atom, "it has no select inputs and its primitive " +
                                          std::to_string(atom->get_wysiwyg_type()) + " has " +
                                          std::to_string(inclks) + " input clocks, not one; no atom selects its clock");
    return nullptr;
  }
  const CDB_ATOM_ITERM* clock0 = atom->get_input_term_by_type(DB_IN_CLK, 0);
  CDB_ATOM_OTERM* source = clock0 != nullptr ? clock0->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
  if (source == nullptr || !serves(source, DB_CLOCK_OUT)) return nullptr;
  CDB_ATOM_NODE* driver = source->get_my_node();
  return driver->has_kind(CDB_KIND_CLKSELECT) ? driver : nullptr;
}

namespace {

// Ties a term to a logical constant: no source, no inversion, global type 0.
void tie_logical(CDB_ATOM_ITERM* term, bool vcc) {
  term->get_my_node()->get_parent_netlist()->tie_constant(term, vcc);
  term->set_inverted(false);
  term->set_global_type(0);
}

// Select term g takes the signal captured from select input k, inverted when `inverted`.
void take_signal(CDB_ATOM_ITERM* term, const CUT_SIGNAL& signal, bool inverted) {
  CDB_ATOM_NETLIST* netlist = term->get_my_node()->get_parent_netlist();
  netlist->disconnect(term);
  term->set_global_type(0);
  if (signal.get_source_oterm() != nullptr) {
    netlist->connect(const_cast<CDB_ATOM_OTERM*>(signal.get_source_oterm()), term);
    term->set_global_type(signal.get_global_type());
    term->set_inverted(signal.is_inverted() != inverted);
    return;
  }
  const bool vcc = signal.is_connected() ? signal.is_vcc() : false;  // disconnected reads as 0
  tie_logical(term, vcc != inverted);
}

// The LUT of one select bit: its table over the driven select signals (in select order), their
// count, and whether the bit is a constant (no inputs left).
struct SELECT_LUT {
  uint64_t table = 0;
  unsigned inputs = 0;
};

SELECT_LUT build_select_lut(const std::vector<int>& mappings, int n, int g, const std::vector<CUT_SIGNAL>& signals) {
  const int m = static_cast<int>(signals.size());
  uint64_t table = 0;
  for (int s = 0; s < n && s < 64; ++s) {
    if (mappings[static_cast<size_t>(s)] >= 0 && ((mappings[static_cast<size_t>(s)] >> g) & 1)) table |= uint64_t{1} << s;
  }
  // The cell sees each driver itself: an inverted select input flips the table along its bit.
  for (int k = 0; k < m; ++k) {
    const CUT_SIGNAL& signal = signals[static_cast<size_t>(k)];
    if (signal.get_source_oterm() == nullptr || !signal.is_inverted()) continue;
    uint64_t flipped = 0;
    for (int s = 0; s < (1 << m); ++s) {
      if ((table >> s) & 1u) flipped |= uint64_t{1} << (s ^ (1 << k));
    }
    table = flipped;
  }
  // Constants and open inputs are folded in: the entries with that bit at its value stay.
  int length = 1 << m;
  int removed = 0;
  for (int k = 0; k < m; ++k) {
    const CUT_SIGNAL& signal = signals[static_cast<size_t>(k)];
    if (signal.get_source_oterm() != nullptr) continue;
    const int p = k - removed;
    const bool keep_one = signal.is_connected() && signal.is_vcc();
    uint64_t kept = 0;
    int out = 0;
    for (int s = 0; s < length; ++s) {
      if ((((s >> p) & 1) != 0) != keep_one) continue;
      if ((table >> s) & 1u) kept |= uint64_t{1} << out;
      ++out;
    }
    table = kept;
    length /= 2;
    ++removed;
  }
  return {table, static_cast<unsigned>(m - removed)};
}

}  // namespace

bool CUT_CLKBUF_UTIL::remap_inclks_and_clkselects(CDB_ATOM_NODE* atom, const std::vector<int>& new_inclk_mappings,
                                                  int* num_luts_needed, std::list<CDB_ATOM_NODE*>* inserted_lcells,
                                                  bool modify) {
  check_selecting_atom(atom);
  // An atom whose primitive lacks either port cannot be remapped: refused before any change (a
  // primitive without input clocks is reported).
  if (!has_port_map(atom, DB_IN_CLK) || !has_port_map(atom, DB_CLOCK_SELECT)) {
    if (num_luts_needed != nullptr) *num_luts_needed = 0;
    if (inserted_lcells != nullptr) inserted_lcells->clear();
    CUT_PLL_CHECK(!modify, "!modify || result");
    return false;
  }
  const int n = get_max_num_inclks(atom);
  const int m = get_max_num_clkselects(atom);
  CUT_PLL_CHECK(static_cast<int>(new_inclk_mappings.size()) <= n,
                "MEM_STATIC_CAST(int, new_inclk_mappings.size()) <= max_inclks");
  if (num_luts_needed != nullptr) *num_luts_needed = 0;
  if (inserted_lcells != nullptr) inserted_lcells->clear();
  // A short mapping leaves input clocks without a new place, and an entry beyond the input clocks or
  // two clocks on one index would lose a clock: refused before anything changes.
  bool sound = static_cast<int>(new_inclk_mappings.size()) == n;
  std::vector<bool> taken(static_cast<size_t>(n > 0 ? n : 0), false);
  for (int to : new_inclk_mappings) {
    if (to < 0) continue;
    if (to >= n || taken[static_cast<size_t>(to)]) {
      sound = false;
      break;
    }
    taken[static_cast<size_t>(to)] = true;
  }
  if (!sound) {
    CUT_PLL_CHECK(!modify, "!modify || result");
    return false;
  }
  // Select values are held in 64 bits: more select inputs than 6 or clocks than 64 cannot be mapped.
  if (m > 6 || n > 64) {
    CUT_PLL_CHECK(!modify, "!modify || result");
    return false;
  }
  if (modify) {
    // Decide first, so that an impossible remapping stops before the first change.
    int luts = 0;
    const bool possible = remap_inclks_and_clkselects(atom, new_inclk_mappings, &luts, nullptr, false);
    CUT_PLL_CHECK(possible, "!modify || result");
    CUT_PLL_CHECK(luts == 0 || inserted_lcells != nullptr, "inserted_lcells != NULL");
  }
  const bool invertible = platform::wys_input_port_invertible(atom->get_wysiwyg_type(), DB_CLOCK_SELECT);
  // The select signals as they are before anything changes.
  std::vector<CUT_SIGNAL> signals(static_cast<size_t>(m));
  for (int k = 0; k < m; ++k) {
    signals[static_cast<size_t>(k)] = CUT_SIGNAL(atom->get_input_term_by_type(DB_CLOCK_SELECT, static_cast<unsigned short>(k)));
  }
  auto select_term = [&](int g) { return create_iterm_on_clkbuf_atom(atom, DB_CLOCK_SELECT, static_cast<unsigned short>(g)); };
  bool result = true;
  for (int g = 0; g < m && result; ++g) {
    if (n < 1) {
      result = false;
      break;
    }
    bool any = false;
    bool zeros = false;
    bool ones = false;
    for (int i = 0; i < n; ++i) {
      const int to = new_inclk_mappings[static_cast<size_t>(i)];
      if (to < 0) continue;
      any = true;
      ((to >> g) & 1) ? ones = true : zeros = true;
    }
    if (!any) {
      result = false;
      break;
    }
    if (!(zeros && ones)) {
      if (modify) tie_logical(select_term(g), ones);
      continue;
    }
    int source = -1;
    bool inverted = false;
    for (int k = 0; k < m && source < 0; ++k) {
      bool direct = true;
      bool opposite = true;
      for (int i = 0; i < n; ++i) {
        const int to = new_inclk_mappings[static_cast<size_t>(i)];
        if (to < 0) continue;
        const bool same = ((to >> g) & 1) == ((i >> k) & 1);
        direct = direct && same;
        opposite = opposite && !same;
      }
      if (direct || (opposite && invertible)) {
        source = k;
        inverted = !direct;
      }
    }
    if (source >= 0) {
      if (modify) take_signal(select_term(g), signals[static_cast<size_t>(source)], inverted);
      continue;
    }
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if ((inserted_lcells == nullptr && num_luts_needed == nullptr) || device == nullptr) {
      result = false;
      break;
    }
    const SELECT_LUT lut = build_select_lut(new_inclk_mappings, n, g, signals);
    // The cell is named below the atom: an atom without an instance name (a netlist file's text the
    // name tree refused, or a netlist no name space names) can take none.
    if (lut.inputs > 0 && atom->get_instance_name() == nullptr) {
      cut_post_atom_not_supported(atom,
                                  "it has no instance name, below which a select cell would be named; its "
                                  "input clocks are not remapped");
      result = false;
      break;
    }
    if (lut.inputs > 0 && atom->get_instance_name()->get_depth() >= k_hdb_max_name_depth) {
      cut_post_atom_not_supported(atom,
                                  "its instance name lies as deep as names go, so no select cell can be named "
                                  "below it; its input clocks are not remapped");
      result = false;
      break;
    }
    if (lut.inputs > 0 && num_luts_needed != nullptr) ++*num_luts_needed;
    if (!modify) continue;
    CDB_ATOM_ITERM* term = select_term(g);
    if (lut.inputs == 0) {
      tie_logical(term, (lut.table & 1u) != 0);
      continue;
    }
    atom->get_parent_netlist()->disconnect(term);
    if (term->use_delay_chain(8)) term->set_delay_chain(8, -1);
    term->set_inverted(false);
    term->set_global_type(0);
    // The name tree takes no empty leaf: the cell is named "clkselect_lut" (made unique) below the atom.
    HDB_INSTANCE_NAME* name =
        HDB_INSTANCE_NAME::create_synthesized_name(atom->get_instance_name(), "clkselect_lut", true, true, nullptr);
    // The table is the function of the drivers themselves, so no input of the cell is inverted.
    CDB_ATOM_NODE* cell = CUT_LCELL_UTIL::create_specified_lcell_atom(device->get_basic_info()->get_family_enum(), name, nullptr, lut.inputs,
                                                                      lut.table, false, term);
    int data_port = 12;
    for (const CUT_SIGNAL& signal : signals) {
      if (signal.get_source_oterm() == nullptr) continue;
      CDB_ATOM_ITERM* input = cell->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(data_port++), 0);
      CUT_PLL_CHECK(input != nullptr, "clkselect_lut_iterm != NULL");
      cell->get_parent_netlist()->connect(const_cast<CDB_ATOM_OTERM*>(signal.get_source_oterm()), input);
    }
    inserted_lcells->push_back(cell);
  }
  if (!modify) return result;
  CUT_PLL_CHECK(result, "!modify || result");
  // Renumber the input clocks: kept ones to their new index, dropped ones to the lowest free index.
  std::vector<CDB_ATOM_ITERM*> clocks(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) clocks[static_cast<size_t>(i)] = atom->get_input_term_by_type(DB_IN_CLK, static_cast<unsigned short>(i));
  std::vector<bool> used(static_cast<size_t>(n), false);
  for (int i = 0; i < n; ++i) {
    const int to = new_inclk_mappings[static_cast<size_t>(i)];
    if (to < 0 || clocks[static_cast<size_t>(i)] == nullptr) continue;
    clocks[static_cast<size_t>(i)]->set_port_type(DB_IN_CLK, static_cast<unsigned short>(to));
    used[static_cast<size_t>(to)] = true;
  }
  for (int i = 0; i < n; ++i) {
    if (new_inclk_mappings[static_cast<size_t>(i)] >= 0 || clocks[static_cast<size_t>(i)] == nullptr) continue;
    int free = 0;
    while (free < n && used[static_cast<size_t>(free)]) ++free;
    CUT_PLL_CHECK(free < n, "found_unused_inclk_index");
    clocks[static_cast<size_t>(i)]->set_port_type(DB_IN_CLK, static_cast<unsigned short>(free));
    atom->get_parent_netlist()->disconnect(clocks[static_cast<size_t>(i)]);
    used[static_cast<size_t>(free)] = true;
  }
  return true;
}

// ---- global-signal back-annotation ---------------------------------------------------------------

namespace {

constexpr unsigned k_backannotated = HDB_INAME_GLOBAL_SIGNAL_BACKANNOTATED;

bool name_is_backannotated(const HDB_INSTANCE_NAME* name) {
  return name != nullptr && name->get_flag().test_flag(k_backannotated);
}
bool oterm_is_backannotated(const CDB_ATOM_OTERM* oterm) { return name_is_backannotated(cut_get_oterm_iname(oterm)); }

bool is_clkbuf_clock_input(const CDB_ATOM_ITERM* iterm) {
  return iterm->get_my_node()->is_clkbuf() && serves(iterm, DB_IN_CLK);
}

// The clock buffer's naming output; a buffer of a netlist file may have none, which is reported.
CDB_ATOM_OTERM* clkbuf_output(const CDB_ATOM_NODE* clkbuf) {
  CDB_ATOM_OTERM* out = clkbuf->get_preferred_oterm();
  if (out == nullptr) cut_post_atom_not_supported(clkbuf, "the clock buffer has no output; its network takes no global type");
  return out;
}

// The clock type of a clock buffer, 0 when it has none.
int clkbuf_clock_type(const CDB_ATOM_NODE* clkbuf) {
  int type = 0;
  if (!cga()->get_enum_data(clkbuf, k_clock_type, &type)) return 0;
  return type;
}

}  // namespace

class CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL {
 public:
  explicit CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL(CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_ASSIGNMENT_INTERFACE* assignments)
      : m_assignments(assignments) {}
  virtual ~CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL() = default;

  void work(CDB_ATOM_NODE* atom);

 private:
  using ITERMS = std::vector<CDB_ATOM_ITERM*>;
  using OTERMS = std::vector<CDB_ATOM_OTERM*>;

  void annotate_source(CDB_ATOM_OTERM* source);
  void collect_fanout_iterms(ITERMS* list, CDB_ATOM_OTERM* oterm) const;
  void collect_fanout_iterms(ITERMS* list, CDB_ATOM_OTERM* oterm, std::set<const CDB_ATOM_OTERM*>* visited) const;
  void collect_destination_oterms(OTERMS* oterms, const ITERMS& bucket) const;
  static CDB_ATOM_OTERM* find_destination_oterm(const CDB_ATOM_ITERM* iterm);
  static bool oterm_depends_on_iterm(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* iterm);
  void report_global_type_mismatches(CDB_ATOM_OTERM* source, const std::vector<int>& used,
                                     const std::array<OTERMS, k_global_types>& outputs) const;
  void assign_point_to_point_to_list(const std::string& source_name, const OTERMS& oterms, int type) const;
  void assign_to_destination_nodes(const ITERMS& bucket, int type) const;
  static bool drives_through(const CDB_ATOM_OTERM* driver, const CDB_ATOM_OTERM* source);

  CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_ASSIGNMENT_INTERFACE* m_assignments;
};

CUT_BACK_ANNOTATE_GLOBAL_SIGNAL::CUT_BACK_ANNOTATE_GLOBAL_SIGNAL(
    CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_ASSIGNMENT_INTERFACE* assignments)
    : m_impl(new CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL(assignments)) {}

CUT_BACK_ANNOTATE_GLOBAL_SIGNAL::~CUT_BACK_ANNOTATE_GLOBAL_SIGNAL() { delete m_impl; }

void CUT_BACK_ANNOTATE_GLOBAL_SIGNAL::work(CDB_ATOM_NODE* atom) { m_impl->work(atom); }

void CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL::work(CDB_ATOM_NODE* atom) {
  CUT_PLL_CHECK(atom != nullptr, "atom != NULL");
  if (atom->is_clkbuf() || atom->is_io_ibuf() || atom->is_io_obuf() || CUT_LCELL_UTIL::atom_is_router_created_wire(atom)) {
    if (!atom->is_clkbuf()) return;
    for (unsigned slot = 0, n = atom->iterm_slot_count(); slot < n; ++slot) {
      const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
      if (!term->is_empty_slot() && serves(term, DB_IN_CLK) && term->get_source(CDB_TRAVERSE::FLATTEN) != nullptr) return;
    }
    // Clock type 5 has no global type: nothing to annotate.
    if (clkbuf_clock_type(atom) == CDB_CLKBUF_CLOCK_TYPE_5) return;
    // A clock buffer of a netlist file may have no output: no network to name.
    const CDB_ATOM_OTERM* out = clkbuf_output(atom);
    if (out == nullptr) return;
    m_assignments->assign_global_signal(cut_get_oterm_hpath(out), CUT_CLKBUF_UTIL::find_global_type_for_clkbuf(atom));
    return;
  }
  for (unsigned slot = 0, n = atom->oterm_slot_count(); slot < n; ++slot) {
    CDB_ATOM_OTERM* source = atom->oterm_slot(slot);
    if (!source->is_empty_slot()) annotate_source(source);
  }
}

void CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL::annotate_source(CDB_ATOM_OTERM* source) {
  ITERMS destinations;
  collect_fanout_iterms(&destinations, source);
  bool needed = false;
  for (const CDB_ATOM_ITERM* iterm : destinations) {
    CUT_PLL_CHECK(iterm != nullptr, "iterm != NULL");
    needed = needed || CUT_CLKBUF_UTIL::need_to_set_global_on_iterm(iterm);
  }
  if (!needed) return;
  std::array<ITERMS, k_global_types> buckets;
  for (CDB_ATOM_ITERM* iterm : destinations) {
    if (!is_clkbuf_clock_input(iterm)) {
      if (!known_global_type(iterm, "it takes no global-signal assignment")) continue;
      const int global = iterm->get_global_type() == 0 ? 3 : iterm->get_global_type();
      buckets[static_cast<size_t>(global)].push_back(iterm);
      continue;
    }
    CDB_ATOM_NODE* clkbuf = iterm->get_my_node();
    // A clock buffer of clock type 5 has no global type: its input takes no assignment.
    if (clkbuf_clock_type(clkbuf) == CDB_CLKBUF_CLOCK_TYPE_5) continue;
    // A clock buffer without an output (reported) passes the source on to no destination.
    CDB_ATOM_OTERM* out = clkbuf_output(clkbuf);
    if (out == nullptr) continue;
    const int global = CUT_CLKBUF_UTIL::find_global_type_for_clkbuf(clkbuf);
    CUT_PLL_CHECK(global >= 0 && global < k_global_types, "global_type < CDB_ATOM_ITERM_GLOBAL_TYPE_END");
    // An output without an instance name (a netlist file's) carries no back-annotation mark.
    if (name_is_backannotated(cut_get_oterm_iname(out))) {
      buckets[static_cast<size_t>(global)].push_back(iterm);
      continue;
    }
    ITERMS fanout;
    collect_fanout_iterms(&fanout, out);
    for (CDB_ATOM_ITERM* f : fanout) {
      CUT_PLL_CHECK(f != nullptr, "clkbuf_fanout != NULL");
      buckets[static_cast<size_t>(global)].push_back(f);
    }
  }
  std::vector<int> used;
  for (int t = 0; t < k_global_types; ++t) {
    if (!buckets[static_cast<size_t>(t)].empty()) used.push_back(t);
  }
  // Only clock buffers without a global type were met: nothing to assign.
  if (used.empty()) return;
  static platform::CFG_CACHED_BOOL s_point_to_point("cut_back_annotate_global_signal_always_use_point_to_point", false);
  const bool point_to_point = s_point_to_point.get();
  const std::string source_name = cut_get_oterm_hpath(source);
  const CDB_ATOM_NODE* atom = source->get_my_node();
  const bool combinational_source = atom->is_lcell_comb() && !source->is_registered() && !oterm_is_backannotated(source);
  auto has_plain_destination = [&](int t) {
    for (const CDB_ATOM_ITERM* iterm : buckets[static_cast<size_t>(t)]) {
      if (!is_clkbuf_clock_input(iterm)) return true;
    }
    return false;
  };
  if (used.size() == 1 && !point_to_point) {
    const int t = used.front();
    if (combinational_source && !has_plain_destination(t)) {
      assign_to_destination_nodes(buckets[static_cast<size_t>(t)], t);
      return;
    }
    if (combinational_source) m_assignments->notify_combinational_source(source);
    m_assignments->assign_global_signal(source_name, t);
    return;
  }
  std::array<OTERMS, k_global_types> outputs;
  for (int t = 0; t < k_global_types; ++t) collect_destination_oterms(&outputs[static_cast<size_t>(t)], buckets[static_cast<size_t>(t)]);
  CUT_PLL_CHECK(used.size() < static_cast<size_t>(k_global_types),
                "number_of_global_types >= 0 && number_of_global_types < CDB_ATOM_ITERM_GLOBAL_TYPE_MAX");
  // Rank: by the number of destination outputs, then of those not back-annotated, then of the
  // combinational ones, each pass the same exchange sort; the last type is the preferred one.
  auto rank_by = [&](auto key) {
    for (size_t i = 0; i + 1 < used.size(); ++i) {
      for (size_t j = i + 1; j < used.size(); ++j) {
        if (key(used[j]) < key(used[i])) std::swap(used[i], used[j]);
      }
    }
  };
  rank_by([&](int t) { return outputs[static_cast<size_t>(t)].size(); });
  rank_by([&](int t) {
    size_t n = 0;
    for (const CDB_ATOM_OTERM* o : outputs[static_cast<size_t>(t)]) n += oterm_is_backannotated(o) ? 0 : 1;
    return n;
  });
  rank_by([&](int t) {
    size_t n = 0;
    for (const CDB_ATOM_OTERM* o : outputs[static_cast<size_t>(t)]) n += !o->is_registered() && o->get_my_node()->is_lcell_comb() ? 1 : 0;
    return n;
  });
  const int preferred = used.back();
  report_global_type_mismatches(source, used, outputs);
  if (combinational_source) {
    bool plain_elsewhere = false;
    for (int t : used) plain_elsewhere = plain_elsewhere || (t != preferred && has_plain_destination(t));
    if (!plain_elsewhere) {
      for (int t : used) {
        if (t != preferred) assign_to_destination_nodes(buckets[static_cast<size_t>(t)], t);
      }
      return;
    }
    m_assignments->notify_combinational_source(source);
  }
  for (int t : used) {
    if (t != preferred || point_to_point) assign_point_to_point_to_list(source_name, outputs[static_cast<size_t>(t)], t);
  }
  if (!point_to_point) m_assignments->assign_global_signal(source_name, preferred);
}

void CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL::assign_to_destination_nodes(const ITERMS& bucket, int type) const {
  for (const CDB_ATOM_ITERM* iterm : bucket) {
    CUT_PLL_CHECK(iterm != nullptr, "iterm != NULL");
    // Only clock buffers' inputs come here, of buffers whose output carries the back-annotation mark.
    const CDB_ATOM_OTERM* out = iterm->get_my_node()->get_preferred_oterm();
    CUT_PLL_CHECK(out != nullptr, "oterm != NULL");
    m_assignments->assign_global_signal(cut_get_oterm_hpath(out), type);
  }
}

void CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL::assign_point_to_point_to_list(const std::string& source_name,
                                                                          const OTERMS& oterms, int type) const {
  for (const CDB_ATOM_OTERM* oterm : oterms) {
    CUT_PLL_CHECK(oterm != nullptr, "oterm != NULL");
    m_assignments->assign_point_to_point_global_signal(source_name, cut_get_oterm_hpath(oterm), type);
  }
}

void CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL::collect_fanout_iterms(ITERMS* list, CDB_ATOM_OTERM* oterm) const {
  CUT_PLL_CHECK(list != nullptr && oterm != nullptr, "iterm_list != NULL && oterm != NULL");
  std::set<const CDB_ATOM_OTERM*> visited;
  collect_fanout_iterms(list, oterm, &visited);
}

// Depth first through router-made wires and IO input buffers, over an explicit stack (a netlist
// file may chain any number of wires); each output is walked once, so a ring of wires ends.
void CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL::collect_fanout_iterms(ITERMS* list, CDB_ATOM_OTERM* oterm,
                                                                 std::set<const CDB_ATOM_OTERM*>* visited) const {
  using FANOUT = decltype(oterm->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN));
  struct LEVEL {
    CDB_ATOM_OTERM* oterm;
    FANOUT next;
  };
  if (!visited->insert(oterm).second) return;
  std::vector<LEVEL> stack{{oterm, oterm->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN)}};
  while (!stack.empty()) {
    LEVEL& level = stack.back();
    if (level.next == level.oterm->end_iterm_fanout()) {
      stack.pop_back();
      continue;
    }
    CDB_ATOM_ITERM* iterm = *level.next;
    ++level.next;
    CDB_ATOM_NODE* node = iterm->get_my_node();
    CDB_ATOM_OTERM* through = nullptr;
    if (CUT_LCELL_UTIL::atom_is_router_created_wire(node)) {
      through = node->get_output_term_by_type(DB_COMB_OUT, 0);
    } else if (node->is_io_ibuf() && serves(iterm, DB_IBUF_IN)) {
      through = node->get_output_term_by_type(DB_BUFFER_OUT, 0);
    } else {
      list->push_back(iterm);
      continue;
    }
    if (through != nullptr && visited->insert(through).second)
      stack.push_back({through, through->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN)});
  }
}

void CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL::collect_destination_oterms(OTERMS* oterms, const ITERMS& bucket) const {
  CUT_PLL_CHECK(oterms != nullptr, "oterms != NULL");
  oterms->clear();
  // Each output once, in the order first met (the walk stays repeatable from run to run).
  std::set<const CDB_ATOM_OTERM*> seen;
  auto add = [&](CDB_ATOM_OTERM* o) {
    if (o != nullptr && seen.insert(o).second) oterms->push_back(o);
  };
  for (const CDB_ATOM_ITERM* iterm : bucket) {
    CUT_PLL_CHECK(iterm != nullptr, "iterm != NULL");
    CDB_ATOM_NODE* node = iterm->get_my_node();
    if (node->is_ram() || node->is_pin()) {
      for (unsigned slot = 0, n = node->oterm_slot_count(); slot < n; ++slot) {
        CDB_ATOM_OTERM* o = node->oterm_slot(slot);
        if (!o->is_empty_slot() && oterm_depends_on_iterm(o, iterm)) add(o);
      }
      continue;
    }
    add(find_destination_oterm(iterm));
  }
}

CDB_ATOM_OTERM* CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL::find_destination_oterm(const CDB_ATOM_ITERM* iterm) {
  CUT_PLL_CHECK(iterm != nullptr, "iterm != NULL");
  CDB_ATOM_NODE* node = iterm->get_my_node();
  for (int pass = 0; pass < 2; ++pass) {
    for (unsigned slot = 0, n = node->oterm_slot_count(); slot < n; ++slot) {
      CDB_ATOM_OTERM* o = node->oterm_slot(slot);
      if (o->is_empty_slot() || oterm_is_backannotated(o) != (pass == 0)) continue;
      if (oterm_depends_on_iterm(o, iterm)) return o;
    }
  }
  return nullptr;
}

bool CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL::oterm_depends_on_iterm(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* iterm) {
  CUT_PLL_CHECK(oterm != nullptr && iterm != nullptr, "oterm != NULL && iterm != NULL");
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  CUT_PLL_CHECK(atom == iterm->get_my_node(), "atom == iterm->get_my_node()");
  if (atom->is_pll() && !static_cast<bool>(cfg_is_on("allow_pre_46rv7_pll_global_asgn", false))) {
    const bool global_out = serves(oterm, DB_PLL_GLOBAL_OUT_254) || serves(oterm, DB_PLL_GLOBAL_OUT_261) ||
                            serves(oterm, DB_PLL_GLOBAL_OUT_487);
    if (serves(iterm, DB_CLOCK) && global_out) return false;
    if (serves(iterm, DB_PLL_SCANCLK)) return global_out;
  }
  // The netlist's relevance of an input to an output: a logic cell's function says it; every
  // other atom's outputs depend on all its inputs.
  const CDB_LCELL_COMB_VIEW view(atom);
  if (view) return view.output_depends_on(oterm->get_port_type(), iterm->get_port_type());
  return true;
}

bool CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL::drives_through(const CDB_ATOM_OTERM* driver, const CDB_ATOM_OTERM* source) {
  const CDB_ATOM_NODE* node = driver->get_my_node();
  if (node->is_clkbuf() && serves(driver, DB_CLOCK_OUT)) {
    if (!has_port_map(node, DB_IN_CLK)) return false;
    for (int i = 0, n = CUT_CLKBUF_UTIL::get_max_num_inclks(node); i < n && i <= 0xFFFF; ++i) {
      const CDB_ATOM_ITERM* clock = node->get_input_term_by_type(DB_IN_CLK, static_cast<unsigned short>(i));
      const CDB_ATOM_OTERM* s = clock != nullptr ? clock->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
      if (s != nullptr) return s == source;
    }
    return false;
  }
  if (driver == source) return true;
  if (node->is_io_ibuf() && serves(driver, DB_BUFFER_OUT)) {
    const CDB_ATOM_ITERM* pad_in = node->get_input_term_by_type(DB_IBUF_IN, 0);
    return pad_in != nullptr && pad_in->get_source(CDB_TRAVERSE::FLATTEN) == source;
  }
  return false;
}

void CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL::report_global_type_mismatches(
    CDB_ATOM_OTERM* source, const std::vector<int>& used, const std::array<OTERMS, k_global_types>& outputs) const {
  std::set<const CDB_ATOM_OTERM*> examined;
  for (int t : used) {
    for (CDB_ATOM_OTERM* o : outputs[static_cast<size_t>(t)]) {
      if (!examined.insert(o).second) continue;
      const CDB_ATOM_NODE* node = o->get_my_node();
      for (unsigned slot = 0, n = node->iterm_slot_count(); slot < n; ++slot) {
        const CDB_ATOM_ITERM* e = node->iterm_slot(slot);
        if (e->is_empty_slot() || !oterm_depends_on_iterm(o, e)) continue;
        const CDB_ATOM_OTERM* s = e->get_source(CDB_TRAVERSE::FLATTEN);
        if (s == nullptr || !drives_through(s, source) || is_clkbuf_clock_input(e)) continue;
        const int global = e->get_global_type();
        if (global == t || (t == 3 && global == 0)) continue;
        m_assignments->report_global_type_mismatch(source, o);
      }
    }
  }
}
