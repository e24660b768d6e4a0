// CUT_CLKBUF_UTIL: clock-buffer settings, creation, port counts, clock and global types,
// classification and the outputs that must stay off the core routing.
#include "cut_clkbuf_util.h"

#include "atomkit/io/cut_atom_io_internal.h"
#include "atomkit/pll/cut_pll_internal.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_option.h"

using platform::cut_pll::cga;

namespace {

constexpr auto k_clock_type = static_cast<CGA_ENUM_DATA_ENUM>(42);
constexpr auto k_register_mode = static_cast<CGA_ENUM_DATA_ENUM>(43);
constexpr auto k_power_up = static_cast<CGA_ENUM_DATA_ENUM>(147);

void check_clkbuf(const CDB_ATOM_NODE* atom) {
  CUT_PLL_CHECK(atom != nullptr, "clkbuf_atom != 0");
  CUT_PLL_CHECK(atom->is_clkbuf(), "clkbuf_atom->is_clkbuf()");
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
      CUT_PLL_CHECK(false, "Unexpected CVE_DODIWYG_TYPE enum.");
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
      CUT_PLL_CHECK(false, "Unknown CLKBUF physical implementation");
      return CDB_CLKBUF_CLOCK_TYPE_INVALID;
  }
}

int CUT_CLKBUF_UTIL::find_global_type_for_clkbuf(const CDB_ATOM_NODE* atom) {
  check_clkbuf(atom);
  int type = 0;
  cga()->get_enum_data(atom, k_clock_type, &type);
  switch (type) {
    case CDB_CLKBUF_CLOCK_TYPE_AUTO: {
      const CDB_ATOM_OTERM* out = atom->get_preferred_oterm();
      if (out == nullptr) return 3;
      const auto it = out->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN);
      return it == out->end_iterm_fanout() ? 3 : (*it)->get_global_type();
    }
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
    default:
      CUT_PLL_CHECK(false, "Unknown global type");
      return 0;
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
      CUT_PLL_CHECK(false, "Unknown global type");
      return CDB_CLKBUF_CLOCK_TYPE_INVALID;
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
  const HDB_INSTANCE_NAME* name = driver->get_instance_name();
  CUT_PLL_CHECK(name != nullptr, "ipad_name");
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
