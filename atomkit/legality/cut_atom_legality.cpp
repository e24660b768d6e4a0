// The legality checker: the facade, the plug-in registry and its one-time load, the posting of
// findings, the built-in check path with its bus-width check, and the port-connection checks that the
// family checks share.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "atomkit/legality/cut_atom_family_check_util.h"
#include "atomkit/legality/cut_atom_legality_impl.h"
#include "atomkit/legality/cut_atom_legality_rule_util.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/thr_loader.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/messages/msg_internal_error.h"

#define CUT_ASSERT(cond) KORVAN_ASSERT_MODULE(cond, "CUT")
#define CUT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

// The plug-in libraries, each named by a pair of words: "<first>_<second>" is the library and
// "<second>_load_cut_atom_legality_plugins" its entry point.
struct PLUGIN_LIBRARY_NAME {
  const char* first;
  const char* second;
};
constexpr PLUGIN_LIBRARY_NAME k_plugin_libraries[] = {{"periph", "vokr"}};

// Process-wide registry, destroyed when the library unloads: plug-ins first, in registration order.
struct PLUGIN_REGISTRY {
  std::vector<CUT_ATOM_LEGALITY_PLUGIN*> by_type;  // indexed by atom type; null: none
  std::vector<std::unique_ptr<CUT_ATOM_LEGALITY_PLUGIN>> plugins;
  std::mutex lock;
  bool loaded = false;

  ~PLUGIN_REGISTRY() {
    for (auto& plugin : plugins) plugin.reset();
  }
};

PLUGIN_REGISTRY& registry() {
  static PLUGIN_REGISTRY instance;
  return instance;
}

CUT_ATOM_LEGALITY_IMPL* g_current_legality_impl = nullptr;

// Our own address, to find the directory this library was loaded from.
void cut_legality_anchor() {}

void load_plugin_library(const PLUGIN_LIBRARY_NAME& name) {
  const std::string path = platform::cut_legality_plugin_library_path(name.first, name.second);
  THR_DRL_HANDLE handle = thr_drl_load(path);
  if (handle == nullptr) {
    const std::string text = thr_drl_get_error();
    MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", "cut_atom_legality", __LINE__);
  }
  const std::string entry = std::string(name.second) + "_load_cut_atom_legality_plugins";
  THR_DRL_FUNCTION function = thr_drl_find_function(handle, entry.c_str());
  if (function == nullptr) {
    const std::string text = thr_drl_get_error();
    MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", "cut_atom_legality", __LINE__);
  }
  // The library stays loaded: its plug-ins live in the registry until this library unloads.
  function();
}

bool switch_on(const char* name) { return static_cast<bool>(cfg_is_on(name)); }

// Whether an input port rests at VCC when unused (the enables) rather than GND.
bool port_defaults_to_vcc(DB_INPUT_PORT_TYPE port) {
  switch (static_cast<int>(port)) {
    case DB_ENA:
    case DB_IPORT_CLOCK_ENABLE0:
    case DB_IPORT_CLOCK_ENABLE1:
    case DB_IPORT_CLOCK_ENABLE2:
    case DB_IPORT_CLOCK_ENABLE3:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Registry and facade

namespace platform {

std::string cut_legality_plugin_library_path(const char* first_word, const char* second_word) {
  std::string dir = thr_drl_module_dir(reinterpret_cast<const void*>(&cut_legality_anchor));
  return dir + "/lib" + first_word + "_" + second_word + ".so";
}

size_t cut_legality_plugin_count() { return registry().plugins.size(); }

CUT_ATOM_LEGALITY_PLUGIN* cut_legality_plugin_for(CDB_ATOM_TYPE type) {
  const auto& by_type = registry().by_type;
  const auto index = static_cast<size_t>(type);
  return index < by_type.size() ? by_type[index] : nullptr;
}

}  // namespace platform

CUT_ATOM_LEGALITY_IMPL* cut_current_legality_impl() { return g_current_legality_impl; }

void CUT_ATOM_LEGALITY::add_plugin(CUT_ATOM_LEGALITY_PLUGIN* plugin) {
  CUT_ASSERT(plugin != 0);
  PLUGIN_REGISTRY& reg = registry();
  const size_t type_count = dsym_get_max_cdb_atom_type();
  if (reg.by_type.size() < type_count) reg.by_type.resize(type_count, nullptr);
  reg.plugins.emplace_back(plugin);
  for (uint32_t j = 0; j < plugin->num_supported_atom_types; ++j) {
    const auto type = static_cast<size_t>(plugin->supported_atom_types[j]);
    if (type >= reg.by_type.size()) reg.by_type.resize(type + 1, nullptr);
    CUT_ASSERT_TEXT(reg.by_type[type] == nullptr, "s_atom_plugin[supported_atom_types[j]] == 0");
    reg.by_type[type] = plugin;
  }
}

void CUT_ATOM_LEGALITY::ensure_plugins_are_loaded() {
  PLUGIN_REGISTRY& reg = registry();
  std::lock_guard guard(reg.lock);
  if (reg.loaded) return;
  // Set before the attempt: a failed load is not retried by a later checker.
  reg.loaded = true;
  for (const PLUGIN_LIBRARY_NAME& name : k_plugin_libraries) load_plugin_library(name);
}

CUT_ATOM_LEGALITY::CUT_ATOM_LEGALITY(DEV_FAMILY_ENUM family, boost::optional<int> message_limit)
    : m_impl(new CUT_ATOM_LEGALITY_IMPL(family, message_limit ? std::optional<int>(*message_limit)
                                                              : std::optional<int>())) {
  g_current_legality_impl = m_impl;
  ensure_plugins_are_loaded();
}

CUT_ATOM_LEGALITY::~CUT_ATOM_LEGALITY() {
  // Only the current checker's own implementation stops being current; an older checker that dies
  // later must not take the newer one's away.
  if (g_current_legality_impl == m_impl) g_current_legality_impl = nullptr;
  delete m_impl;
  m_impl = nullptr;
}

bool CUT_ATOM_LEGALITY::check_atom(CDB_ATOM_NODE* atom, KVTGEN_FLOW_TYPE_ENUM flow_type) {
  CUT_ASSERT(atom != 0);
  CUT_ATOM_LEGALITY_PLUGIN* plugin = platform::cut_legality_plugin_for(atom->get_atom_type());
  if (plugin == nullptr) return m_impl->check_atom(atom, flow_type);
  const bool bus_ok = m_impl->m_check_bus_width ? m_impl->check_bus_widths(atom) : true;
  const bool plugin_ok = plugin->check(this, atom);
  return plugin_ok && bus_ok;
}

bool CUT_ATOM_LEGALITY::is_legal() const { return m_impl->m_legal; }
void CUT_ATOM_LEGALITY::set_post_fit_mode(bool on) { m_impl->m_post_fit_mode = on; }
bool CUT_ATOM_LEGALITY::is_post_fit_mode() const { return m_impl->m_post_fit_mode; }
void CUT_ATOM_LEGALITY::set_post_clkbuf_merge_mode(bool on) { m_impl->m_post_clkbuf_merge_mode = on; }
bool CUT_ATOM_LEGALITY::is_post_clkbuf_merge_mode() const { return m_impl->m_post_clkbuf_merge_mode; }
void CUT_ATOM_LEGALITY::set_always_post_warnings(bool on) { m_impl->m_always_post_warnings = on; }
bool CUT_ATOM_LEGALITY::is_always_post_warnings() const { return m_impl->m_always_post_warnings; }
void CUT_ATOM_LEGALITY::set_dont_post_error_messages(bool on) { m_impl->m_dont_post_error_messages = on; }
bool CUT_ATOM_LEGALITY::is_dont_post_error_messages() const { return m_impl->m_dont_post_error_messages; }

void CUT_ATOM_LEGALITY::process_error_msg(MSG_E* msg) {
  if (g_current_legality_impl != nullptr) {
    g_current_legality_impl->post_error_msg(msg);
  } else {
    CUT_ASSERT_TEXT(msg != 0, "error_msg != 0");
    msg->post();
  }
}

boost::optional<int> cut_get_drc_detail_message_limit_from_global_namespace(const HDB_NAMESPACE* name_space) {
  if (name_space == nullptr) return boost::none;
  const HDB_INT_OPTION* option = HDB_INT_OPTION::get_single_option(name_space, ACF_VAR_DRC_DETAIL_MESSAGE_LIMIT, true);
  if (option == nullptr) return boost::none;
  return option->get_value();
}

// ---------------------------------------------------------------------------------------------------
// The implementation object

CUT_ATOM_LEGALITY_IMPL::CUT_ATOM_LEGALITY_IMPL(DEV_FAMILY_ENUM family, std::optional<int> message_limit)
    : m_family(family), m_message_limit(message_limit) {
  m_post_fit_mode = switch_on("cut_atom_legality_post_fit_mode");
  m_always_post_warnings = switch_on("cut_atom_legality_always_post_warnings");
  if (!switch_on("disable_wysiwyg_bus_width_check") &&
      DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_CHECKS_WYSIWYG_BUS_WIDTH)) {
    m_check_bus_width = true;
  }
}

CUT_ATOM_LEGALITY_IMPL::~CUT_ATOM_LEGALITY_IMPL() = default;

std::string cut_atom_short_hpath(const CDB_ATOM_NODE* atom) { return atom->get_string_hpath(); }

// ---------------------------------------------------------------------------------------------------
// Posting

bool CUT_ATOM_LEGALITY_IMPL::post_error_msg(MSG_POST* msg) {
  CUT_ASSERT_TEXT(msg != 0, "error_msg != 0");
  if (!m_dont_post_error_messages) {
    msg->post();
    return true;
  }
  cut_debug_line("atom check failure: %s", msg->get_text());
  return false;
}

bool CUT_ATOM_LEGALITY_IMPL::post_msg_once_per_atom(MSG_POST* msg, const CDB_ATOM_NODE* atom, int limit) {
  CUT_ASSERT_TEXT(msg != 0 && atom != 0, "msg!=0 && atom!=0");
  const unsigned id = msg->get_id();
  const std::pair<const CDB_ATOM_NETLIST*, unsigned> key{atom->get_parent_netlist(), atom->get_id()};
  const bool bypass = msg->get_type() == MSG_TYPE_WARNING && m_always_post_warnings;
  if (!bypass) {
    auto found = m_reported_atoms.find(id);
    if (found != m_reported_atoms.end()) {
      if (limit > 0 && found->second.size() >= static_cast<size_t>(limit)) return false;
      if (found->second.count(key) != 0) return false;
    }
  }
  // A message counts as reported only when it was really shown: a quiet run's errors and a suppressed
  // warning or info are printed or dropped, and a later run must still report them.
  bool shown;
  if (msg->get_type() == MSG_TYPE_ERROR) {
    shown = post_error_msg(msg);
  } else {
    msg->post();
    shown = !msg->is_null();
  }
  if (shown && !bypass) m_reported_atoms[id].insert(key);
  return true;
}

// ---------------------------------------------------------------------------------------------------
// The built-in path

bool CUT_ATOM_LEGALITY_IMPL::check_atom(CDB_ATOM_NODE* atom, KVTGEN_FLOW_TYPE_ENUM flow_type) {
  CUT_ASSERT(atom != 0);
  // A generic PLL atom is checked before the generic PLL conversion replaces it; it has no device
  // element and no device rules of its own.
  if (atom->get_atom_type() == CDB_ATOM_VELMORAV_PLL_ENUM) {
    m_legal = true;
    return true;
  }
  // Synthesis replaces every other generic atom, but a netlist file may still hold one: it names no
  // device primitive, so no device can hold it.
  if (atom->has_kind(CDB_KIND_GENERIC)) {
    m_legal = false;
    cut_legality::post_error(
        this, cut_make_atom_not_supported(atom, "a generic atom names no device primitive, so it is not legal in a device netlist"),
        atom);
    return false;
  }

  // Device/IP compatibility: an atom whose device element the target part lacks cannot be placed,
  // so every such atom is illegal; the error is posted once per run.
  if (const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
      device != nullptr && device->get_power_supply_info()->get_number_of_supplies() > 0) {
    const DEV_ELEMENT_ENUM element = platform::cut_atom_dev_element(atom);
    const DEV_BASIC_INFO* basic = device->get_basic_info();
    if (element != dsym_get_generic_dev_element_enum() && element != DEV_ELEMENT_INVALID && basic != nullptr &&
        basic->get_element_by_enum(element) == nullptr) {
      const DEV_PART_MANAGER parts;
      const int part = basic->get_part_enum();
      if (parts.get_family_of(part) == DEV_FAMILY_PELGAR) {
        if (!m_incompatible_device_reported) {
          MSG_E* msg = make_ECUT_HSSI_DEVICE_IP_INCOMPATIBLE(cut_atom_short_hpath(atom), parts.get_name_of(part));
          msg->post();
          delete msg;
          m_incompatible_device_reported = true;
        }
        m_legal = false;
        return false;
      }
    }
  }

  static const platform::CFG_CACHED_BOOL fast_mif_generation_switch("fast_mif_generation", false);
  const bool fast_mif_generation = fast_mif_generation_switch.get();

  if (atom->is_box()) {
    m_legal = true;
  } else {
    m_legal = m_check_bus_width ? check_bus_widths(atom) : true;
    atom->accept(*this);
  }
  if (!fast_mif_generation) m_legal = m_legal && cal_is_atom_legal(flow_type, atom);
  return m_legal;
}

const std::vector<CUT_ATOM_LEGALITY_IMPL::BUS_PORT>& CUT_ATOM_LEGALITY_IMPL::bus_ports_of(CVE_DODIWYG_TYPE type) {
  const auto index = static_cast<size_t>(type);
  if (index >= m_bus_ports.size()) m_bus_ports.resize(index + 1);
  std::optional<std::vector<BUS_PORT>>& slot = m_bus_ports[index];
  if (!slot) {
    slot.emplace();
    const CVE_DODIWYG_PORT_MAP* map = WYS_INFO::get_port_map(type, 1);
    const unsigned size = WYS_INFO::get_port_map_size(type, 1);
    // Inputs first, then outputs, in map order: the order the errors are reported in.
    for (int pass = 0; pass < 2; ++pass) {
      for (unsigned i = 0; i < size; ++i) {
        const CVE_DODIWYG_PORT_MAP& entry = map[i];
        const bool input = entry.direction != CVE_DODIWYG_PORT_OUTPUT;
        if (input != (pass == 0) || entry.width < 2) continue;
        slot->push_back({input, entry.port_type, entry.width, entry.name});
      }
    }
  }
  return *slot;
}

bool CUT_ATOM_LEGALITY_IMPL::check_bus_widths(CDB_ATOM_NODE* atom) {
  CUT_ASSERT_TEXT(atom != 0, "atom != NULL");
  if (atom->is_boundary_port() || atom->is_box()) return true;
  const std::vector<BUS_PORT>& buses = bus_ports_of(atom->get_wysiwyg_type());
  if (buses.empty()) return true;

  // Every terminal counts, also one beyond a gap in the indices: only a bit at or above the width
  // makes a port over-wide, and only terminals above index 0 can be.
  std::vector<unsigned> connections(buses.size(), 0);
  std::vector<bool> over(buses.size(), false);
  bool any_over = false;
  auto tally = [&](bool input, int port, unsigned index) {
    for (size_t b = 0; b < buses.size(); ++b) {
      if (buses[b].input != input || buses[b].port_type != port) continue;
      ++connections[b];
      if (index >= buses[b].width) over[b] = any_over = true;
      return;
    }
  };
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (!term->is_empty_slot()) tally(true, term->get_port_type(), term->get_index());
  }
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
    if (!term->is_empty_slot()) tally(false, term->get_port_type(), term->get_literal_index());
  }
  if (!any_over) return true;

  const std::string path = cut_atom_short_hpath(atom);
  const char* type_name = WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), m_family);
  const std::string primitive = type_name != nullptr ? type_name : "";
  for (size_t b = 0; b < buses.size(); ++b) {
    if (!over[b]) continue;
    cut_debug_line("Too many connections found for port %s of atom %s", buses[b].name, path.c_str());
    MSG_E* msg = make_ECUT_CUT_ATOM_BUS_WIDTH_TOO_MANY_CONNECTIONS(path, buses[b].name, primitive,
                                                                   static_cast<int>(connections[b]),
                                                                   static_cast<int>(buses[b].width));
    cdb_add_msg_location(msg, atom, false);
    post_error_msg(msg);
    delete msg;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------------
// Port-connection checks

void CUT_ATOM_LEGALITY_IMPL::check_iport_not_connected(CDB_ATOM_NODE* atom, const char* reason,
                                                       DB_INPUT_PORT_TYPE port, unsigned short index,
                                                       bool per_index, bool is_error, bool name_by_output,
                                                       bool ignore_default_constant) {
  CUT_ASSERT(atom != 0);
  std::string port_name = CUT_ATOM_UTIL::get_base_port_name(atom->get_wysiwyg_type(), port);
  // A primitive without a port map still names the port: by the port type's own text.
  if (port_name.empty()) port_name = dsym_enum_text(port);
  if (per_index && platform::cut_rule::atom_port_bits(atom, port) >= 2) {
    port_name += cut_safe_printf_text("[%d]", static_cast<int>(index));
  }
  const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(port, index);
  if (term == nullptr || !term->is_connected(false)) {
    // A constant tie has no source; it is a connection only when it is not the port's resting level.
    if (term == nullptr || !term->is_constant()) return;
  }
  if (ignore_default_constant && term->is_constant()) {
    const bool at_default = port_defaults_to_vcc(port) ? term->is_vcc() : term->is_gnd();
    if (at_default) return;
  }
  const CDB_ATOM_OTERM* oterm = atom->get_preferred_oterm();
  CUT_ASSERT_TEXT(oterm != 0, "oterm != NULL");
  const std::string name = name_by_output && oterm->get_name_index() != CDB_ATOM_OTERM::kNoName
                               ? oterm->get_name()
                               : atom->get_string_hpath();
  const std::string why = reason != nullptr ? reason : "";
  if (is_error) {
    MSG_E* msg = make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED(name, port_name, why);
    cdb_add_msg_location(msg, atom, false);
    post_error_msg(msg);
    delete msg;
    m_legal = false;
  } else {
    MSG_W* msg = make_WCUT_CUT_ATOM_PORT_SHOULD_NOT_BE_CONNECTED(name, port_name, why);
    cdb_add_msg_location(msg, atom, false);
    msg->post();
    delete msg;
  }
}

void CUT_ATOM_LEGALITY_IMPL::check_iports_not_connected(CDB_ATOM_NODE* atom, const char* reason,
                                                        DB_INPUT_PORT_TYPE port, unsigned short count,
                                                        unsigned short first, bool per_index, bool is_error,
                                                        bool name_by_output) {
  CUT_ASSERT(atom != 0);
  unsigned end = count;
  if (count == 0) {
    const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1);
    end = entry != nullptr ? entry->width : 0;
  }
  // Only the bits the atom has a term on can be connected: an index without one adds nothing, so a
  // term at a high index is not a walk from the first.
  if (end <= first) return;
  for (const unsigned i :
       platform::cut_rule::term_bits(atom, port, {first, static_cast<unsigned short>(end - 1)})) {
    // Stop on a finding of this call only: a flag cleared by an earlier check says nothing here.
    const bool was_legal = m_legal;
    m_legal = true;
    check_iport_not_connected(atom, reason, port, static_cast<unsigned short>(i), per_index, is_error,
                              name_by_output, true);
    const bool found = !m_legal;
    m_legal = was_legal && !found;
    if (!per_index && found) break;
  }
}

void CUT_ATOM_LEGALITY_IMPL::check_oports_not_connected(CDB_ATOM_NODE* atom, const char* reason,
                                                        DB_OUTPUT_PORT_TYPE port, unsigned short count,
                                                        unsigned short first) {
  CUT_ASSERT(atom != 0);
  unsigned end = count;
  if (count == 0 && first == 0) {
    const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_output_port_map_value(atom->get_wysiwyg_type(), port, 1);
    end = entry != nullptr ? entry->width : 0;
  }
  std::string port_name = CUT_ATOM_UTIL::get_base_port_name(atom->get_wysiwyg_type(), port);
  if (port_name.empty()) port_name = dsym_enum_text(port);
  const std::string why = reason != nullptr ? reason : "";
  if (end <= first) return;
  for (const unsigned i :
       platform::cut_rule::term_bits(atom, port, {first, static_cast<unsigned short>(end - 1)})) {
    const CDB_ATOM_OTERM* term = atom->get_output_term_by_type(port, static_cast<unsigned short>(i));
    if (term == nullptr || !cdb_is_connected(term, CDB_TRAVERSE::FLATTEN)) continue;
    const std::string name = term->get_name_index() != CDB_ATOM_OTERM::kNoName ? term->get_name()
                                                                               : atom->get_string_hpath();
    MSG_E* msg = make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED(name, port_name, why);
    cdb_add_msg_location(msg, atom, false);
    post_error_msg(msg);
    delete msg;
    m_legal = false;
    break;  // one error per call: the first connected index
  }
}

// ---------------------------------------------------------------------------------------------------
// The catch-all visit

void CUT_ATOM_LEGALITY_IMPL::note_unchecked_type(const CDB_ATOM_NODE* atom) {
  // One note per atom type and process: the bits are set once and never cleared. Types registered
  // after the first note share the last bit, which is harmless for a debug note.
  static const size_t type_count = dsym_get_max_cdb_atom_type() + 1;
  static const std::unique_ptr<std::atomic<bool>[]> warned(new std::atomic<bool>[type_count]());
  const auto type = static_cast<size_t>(atom->get_atom_type());
  if (type == CDB_ATOM_GENERIC_ENUM) return;
  std::atomic<bool>& bit = warned[std::min(type, type_count - 1)];
  if (bit.load(std::memory_order_relaxed) || bit.exchange(true)) return;
  cut_debug_line("Legality checking not implemented for CDB_ATOM_TYPE #%i", static_cast<int>(type));
}

void CUT_ATOM_LEGALITY_IMPL::visit_atom_default(CDB_ATOM_NODE* atom) {
  CUT_ASSERT_TEXT(atom != 0, "atom != 0");
  if (atom->is_boundary_port() || atom->is_box()) {
    note_unchecked_type(atom);
    return;
  }
  dispatch_atom(atom);
}

void CUT_ATOM_LEGALITY_IMPL::visit_atom_dynamic(CDB_ATOM_DYNAMIC* atom) {
  CUT_ASSERT_TEXT(atom != 0, "atom != 0");
  dispatch_atom(atom);
}
