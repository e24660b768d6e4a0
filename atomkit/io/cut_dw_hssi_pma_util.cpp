// The transceiver PMA utility of the Dravon generation: neighbours, data rates, parameters written
// before placement, user assignments, power modes, rail voltages and silicon revisions.
#include "cut_dw_hssi_pma_util.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "atomkit/io/cut_dw_hssi_pma_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_atom_io.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_voltage_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/cga_translators.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/config_rule_engine.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_assignment.h"

// ---------------------------------------------------------------------------------------------
// Shared helpers.

namespace cut_dw_pma {

// The line comes in as an argument so that the report points at the check that failed and not at
// this helper.
void fail(const std::string& text, int line, const char* source) {
  MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", source, line);
}

CGA_INTERFACE* cga() {
  CGA_INTERFACE* interface = cga_current_interface();
  if (interface == nullptr) fail("cga_interface != NULL", __LINE__);
  return interface;
}

// Besides messages, the text serves as part of the key in note_default_voltage, so a change in its
// form also changes which buffers count as already reported.
std::string short_path(const CDB_ATOM_NODE* atom) {
  const HDB_INSTANCE_NAME* iname = atom->get_instance_name();
  return iname != nullptr ? iname->get_short_hpath() : atom->get_string_hpath();
}

// An atom that may not be modified keeps its value without a message. The parameter setters below
// do not look at the result and carry on.
bool set_enum(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int value) {
  if (!atom->is_modifiable()) return false;
  return cga()->set_enum_data(atom, id, value);
}

const DEV_DEVICE* current_device() { return DMGR_UTILITY::get_current_device(); }

DEV_FAMILY_ENUM current_family() {
  const DEV_DEVICE* device = current_device();
  return device != nullptr ? device->get_basic_info()->get_family_enum() : DEV_FAMILY_INVALID;
}

// The order of the result has a meaning: set_abstract_power_mode_param_for_hssi_atom uses a
// voltage's position in it as the power mode.
std::vector<int> valid_supply_millivolts(DEV_POWER_SUPPLY_ENUM supply, const char* source) {
  const DEV_DEVICE* device = current_device();
  if (device == nullptr || device->get_power_supply_info()->get_number_of_supplies() == 0) {
    fail("part_info_db", __LINE__, source);
  }
  std::vector<int> millivolts;
  DEV_VOLTAGE_INFO::get_valid_voltages_of_power_supply(device->get_power_supply_info(), supply, &millivolts);
  return millivolts;
}

namespace {

// The mutex guards the search and the insertion. Tables are used by reference after the lock is
// released, which holds because a std::map does not move its elements and a stored table is
// neither changed nor erased.
struct SILICON_REV_CACHE {
  std::mutex mutex;
  std::map<std::pair<std::string, int>, SILICON_REV_TABLE> tables;
};

SILICON_REV_CACHE& silicon_rev_cache() {
  static SILICON_REV_CACHE s_cache;
  return s_cache;
}

bool listed(DEV_FAMILY_ENUM family, std::initializer_list<DEV_FAMILY_ENUM> families) {
  return std::find(families.begin(), families.end(), family) != families.end();
}

}  // namespace

const SILICON_REV_TABLE& silicon_rev_table(DEV_DEVICE_ENUM device, std::initializer_list<DEV_FAMILY_ENUM> families) {
  DEV_FAMILY_ENUM family = DEV_PART_MANAGER().get_family_of_device(device);
  if (!listed(family, families)) family = current_family();
  if (!listed(family, families)) family = *families.begin();
  SILICON_REV_CACHE& cache = silicon_rev_cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  const auto key = std::make_pair(platform::dev_data_dir(), static_cast<int>(family));
  auto it = cache.tables.find(key);
  if (it != cache.tables.end()) return it->second;
  SILICON_REV_TABLE table;
  // A family without a rule file is stored as well, with an empty table, so the file is not looked
  // for again. Callers recognise the case by the empty maps.
  if (const auto file = platform::dev_pma_rules_of_family(family)) {
    for (const auto& [revision, dev] : file->silicon_revisions) {
      // emplace keeps the first pair of a key. If revision 5 is listed for device 1 and then for
      // device 2, both devices lead to 5 but 5 leads back to device 1, so the two maps need not
      // mirror each other.
      table.device_to_revision.emplace(dev, revision);
      table.revision_to_device.emplace(revision, dev);
    }
  }
  return cache.tables.emplace(key, std::move(table)).first->second;
}

}  // namespace cut_dw_pma

using namespace cut_dw_pma;

namespace {

constexpr const char* k_source = "cut_dw_hssi_pma_util";

// Used through the two macros below, which add the line; the plain one reports the condition's own
// source text, the other a given text.
void check(bool condition, const char* text, int line) {
  if (!condition) fail(text, line, k_source);
}
#define CUT_DW_CHECK(condition) check((condition), #condition, __LINE__)
#define CUT_DW_CHECK_TEXT(condition, text) check((condition), (text), __LINE__)

constexpr const char* k_io_buffer_kinds_text =
    "(basic_type == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM) || (basic_type == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM)|| (basic_type == "
    "CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM) || (basic_type == CDB_ATOM_HSSI_OV_PMA_TX_BUF_ENUM) || (basic_type == "
    "CDB_ATOM_HSSI_REFCLK_DIVIDER_ENUM) || (basic_type == CDB_ATOM_HSSI_PIPE_GEN1_2_ENUM) || (basic_type == "
    "CDB_ATOM_HSSI_OV2_PMA_RX_BUF_ENUM) || (basic_type == CDB_ATOM_HSSI_OV2_PMA_TX_BUF_ENUM)";
// Shared by the checks on receive and transmit buffers, so they report the same text.
constexpr const char* k_buffer_kinds_text =
    "(basic_type == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM) || (basic_type == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM)";
constexpr const char* k_pll_kinds_text =
    "(basic_type == CDB_ATOM_PLL_ENUM) || (basic_type == CDB_ATOM_CMU_FPLL_ENUM) || (basic_type == "
    "CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM) || (basic_type == CDB_ATOM_HSSI_PMA_LC_PLL_ENUM)";

// The master CGB is not among these kinds; callers that accept it test for it separately.
bool is_pll_kind(int kind) {
  return kind == CDB_ATOM_CMU_FPLL_ENUM || kind == CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM ||
         kind == CDB_ATOM_HSSI_PMA_LC_PLL_ENUM || kind == CDB_ATOM_PLL_ENUM;
}
bool is_buffer_kind(int kind) { return kind == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM || kind == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM; }

// Where the IO buffer of a transceiver buffer kind sits.
struct IO_BUFFER_PLACE {
  int kind;
  HINF_CLUSTER_TYPE_ENUM cluster;  // invalid: the kind has no IO buffer
  DEV_ELEMENT_ENUM element;
};
// The PIPE kind has a row although it has no IO buffer: get_io_buffer_from_hssi_buffer answers
// null for it, while a kind without a row is an internal error there.
constexpr IO_BUFFER_PLACE k_io_buffer_places[] = {
    {CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, HINF_CLUSTER_TYPE_RX_CHANNEL, DEV_ELEMENT_IO_INPUT_BUFFER},
    {CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM, HINF_CLUSTER_TYPE_RX_CHANNEL, DEV_ELEMENT_IO_INPUT_BUFFER},
    {CDB_ATOM_HSSI_OV2_PMA_RX_BUF_ENUM, HINF_CLUSTER_TYPE_RX_CHANNEL, DEV_ELEMENT_IO_INPUT_BUFFER},
    {CDB_ATOM_HSSI_PMA_TX_BUF_ENUM, HINF_CLUSTER_TYPE_TX_CHANNEL, DEV_ELEMENT_IO_OUTPUT_BUFFER},
    {CDB_ATOM_HSSI_OV_PMA_TX_BUF_ENUM, HINF_CLUSTER_TYPE_TX_CHANNEL, DEV_ELEMENT_IO_OUTPUT_BUFFER},
    {CDB_ATOM_HSSI_OV2_PMA_TX_BUF_ENUM, HINF_CLUSTER_TYPE_TX_CHANNEL, DEV_ELEMENT_IO_OUTPUT_BUFFER},
    {CDB_ATOM_HSSI_REFCLK_DIVIDER_ENUM, HINF_CLUSTER_TYPE_REFCLK, DEV_ELEMENT_IO_OUTPUT_BUFFER},
    {CDB_ATOM_HSSI_PIPE_GEN1_2_ENUM, HINF_CLUSTER_TYPE_INVALID, DEV_ELEMENT_INVALID},
};

const IO_BUFFER_PLACE* io_buffer_place(int kind) {
  for (const IO_BUFFER_PLACE& p : k_io_buffer_places) {
    if (p.kind == kind) return &p;
  }
  return nullptr;
}

// Transceiver speed grade parameter values by temperature group and the part's transceiver speed
// grade 1..5; -1 where the group does not offer the grade.
struct HSSI_GRADE_ROW {
  // The name goes into the error message when the group does not offer the grade.
  const char* group;
  // Indexed by grade minus one.
  int values[5];
};
// The values run across the groups: grade 3 is 4 in the extended row and 5 in the industrial one.
// The military row offers grade 4 alone, with the same value 8 as the industrial row.
constexpr HSSI_GRADE_ROW k_hssi_extended = {"extended", {0, 2, 4, 7, 10}};
constexpr HSSI_GRADE_ROW k_hssi_industrial = {"industrial", {1, 3, 5, 8, 11}};
constexpr HSSI_GRADE_ROW k_hssi_military = {"military", {-1, -1, -1, 8, -1}};

// Core speed grade values of PCS atoms by marketing speed; -1 where not offered.
struct CORE_GRADE_ROW {
  int speed;
  int extended, industrial, military;
  bool listed_devices_only;  // accepted only on the devices 183 to 186
};
// A speed has one row, and the search stops at it. S5 and S6 give extended and industrial parts
// the same values as S2 and S3, but they are tied to the listed devices, and S5 offers a military
// value where S2 has none.
constexpr CORE_GRADE_ROW k_core_grades[] = {
    {DEV_SPEED_S1, 0, 1, -1, false}, {DEV_SPEED_S1L, 0, 1, -1, false}, {DEV_SPEED_S2, 2, 3, -1, false},
    {DEV_SPEED_S3, 4, 5, 5, false},  {DEV_SPEED_S5, 2, 3, 3, true},    {DEV_SPEED_S6, 4, 5, 5, true},
};

// The part of the current device when it is a real part with power-supply data, else invalid.
int real_part_with_power_data() {
  const DEV_DEVICE* device = current_device();
  if (device == nullptr) return DEV_PART_INVALID;
  const int part = device->get_basic_info()->get_part_enum();
  // Both bounds are excluded: a generic part has no grades of its own, so the speed-grade setters
  // leave its atoms as they are.
  if (part <= DEV_PART_INVALID || part >= DEV_PART_GENERIC) return DEV_PART_INVALID;
  if (device->get_power_supply_info()->get_number_of_supplies() == 0) return DEV_PART_INVALID;
  return part;
}

// IO standards of transceiver inputs: the pad's standard to the parameter value.
struct IO_STANDARD_ROW {
  int standard;
  int value;
};
// The two inputs number the same standard differently: 68 is 2 here and 1 for the reference clock,
// 72 is 1 here and 2 there. The tables must therefore stay apart.
constexpr IO_STANDARD_ROW k_rx_standards[] = {{8, 0}, {56, 3}, {68, 2}, {72, 1}};
constexpr IO_STANDARD_ROW k_refclk_standards[] = {{56, 3}, {68, 1}, {72, 2}, {113, 0}};

// The checked atom types, searched in this order.
constexpr uint16_t k_checked_types[] = {297, 368, 363, 358, 361};

// The assignment values that ask for a rail voltage.
constexpr struct {
  int assignment;
  DEV_VOLTAGE_ENUM voltage;
} k_voltage_assignments[] = {
    {ACF_ENUM_VALUE_XCVR_VOLTAGE_30, CUT_DW_RAIL_LOW},
    {ACF_ENUM_VALUE_XCVR_VOLTAGE_32, CUT_DW_RAIL_MID},
    {ACF_ENUM_VALUE_XCVR_VOLTAGE_37, CUT_DW_RAIL_HIGH},
};

// For messages only: a rate that does not convert to the unit gives a fixed text instead of an
// error.
std::string rate_text(const BIG_TIME& rate, BIG_TIME::TIME_UNIT unit) {
  const auto converted = rate.try_to_unit(unit);
  return converted ? converted->to_string(unit, 2) : std::string("(no rate)");
}

// The rate written with two decimals in Mbps and read back.
BIG_TIME rounded_mbps(const BIG_TIME& rate) {
  // The detour through text cuts the rate to two decimals, so 10312.5041 Mbps comes back as
  // 10312.50. A rate that cannot be given in Mbps becomes 0.
  const auto converted = rate.try_to_unit(BIG_TIME::UNIT_MBPS);
  if (!converted) return BIG_TIME(0, BIG_TIME::UNIT_MBPS);
  return BIG_TIME(converted->to_string_without_unit(BIG_TIME::UNIT_MBPS, 2) + " Mbps");
}

// Stands for "no rate known". It lies below both power limits, so an atom without a rate falls
// into the low-power class.
BIG_TIME zero_rate() { return BIG_TIME(0, BIG_TIME::UNIT_MBPS); }

// The rate attribute of a transceiver atom; one that a netlist file leaves out is reported and the
// rate is 0, as for an atom without a rate.
bool read_rate(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, const char* name, BIG_TIME* value) {
  // On false the callers leave their own rate at the zero it started with.
  if (cga()->get_time_data(atom, id, value)) return true;
  cut_post_atom_not_supported(atom,
                              std::string("it holds no ") + name + "; its data rate is taken as 0 Mbps");
  return false;
}

// The design of the running compile: its project and revision, "" without one.
std::string design_key() {
  // The root is tested first because get() is called on it next. The bar between the names keeps
  // the project and the revision apart in the key.
  if (!KHD_ROOT::is_alive()) return std::string();
  const CMP_FACADE* facade = KHD_ROOT::get().get_facade();
  return facade != nullptr ? facade->get_project_name() + "|" + facade->get_revision_name() : std::string();
}

std::string lower(std::string text) {
  // The step through unsigned char is needed: std::tolower is undefined for a negative char, which
  // a letter outside ASCII can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Removes blanks at both ends and leaves tabs alone; a text of blanks only becomes empty.
std::string trim_spaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The value of an enum parameter whose user text is `text` (any case); -1 when none has it.
int enum_value_of_text(CGA_ENUM_DATA_ENUM id, const std::string& text) {
  // Values are tried from 0 upwards, and the first one without a user text ends the search. The
  // texts must therefore run without a gap, and 256 bounds the loop.
  const std::string wanted = lower(text);
  std::string value_text;
  for (int value = 0; value < 256; ++value) {
    if (!astr_get_enum_data_user_string(id, value, &value_text)) break;
    if (lower(value_text) == wanted) return value;
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction.

CUT_DW_HSSI_PMA_UTIL::CUT_DW_HSSI_PMA_UTIL(CUT_HSSI_NETLIST_UTIL* netlist_util)
    : m_debug(cfg_is_on("cut_dw_hssi_pma_util_debug")),
      m_allow_gt(cfg_is_on("cut_dw_hssi_allow_gt_on_any_part")),
      m_netlist_util(netlist_util),
      m_max_low_power_rate(cfg_get_int_value("max_data_rate_for_dw_low_power", 11300), BIG_TIME::UNIT_MBPS),
      m_max_medium_power_rate(cfg_get_int_value("max_data_rate_for_dw_medium_power", 17400), BIG_TIME::UNIT_MBPS) {
  // Both limits are read from the configuration when the object is built, so a later change of the
  // switches does not reach it.
  if (m_debug) {
    cut_debug_line("Maximum data rate for low power is %s", rate_text(m_max_low_power_rate, BIG_TIME::UNIT_MBPS));
    cut_debug_line("Maximum data rate for medium power is %s",
                   rate_text(m_max_medium_power_rate, BIG_TIME::UNIT_MBPS));
  }
  cut_debug_printf(2, "%s", "CUT_DW_HSSI_PMA_UTIL successfully CREATED");
}

// The copy points to the same netlist utility as the original.
CUT_DW_HSSI_PMA_UTIL::CUT_DW_HSSI_PMA_UTIL(const CUT_DW_HSSI_PMA_UTIL& other) = default;

// The netlist utility is not deleted: it belongs to whoever passed it in and has to outlive this
// object and its copies.
CUT_DW_HSSI_PMA_UTIL::~CUT_DW_HSSI_PMA_UTIL() { cut_debug_printf(2, "%s", "CUT_DW_HSSI_UTIL successfully DESTROYED"); }

// ---------------------------------------------------------------------------------------------
// Neighbours.

namespace {

// The shared way to a neighbour: from the atom to its cluster of the given kind, and from there to
// the element wanted. A missing utility, cluster or element all give null, so callers have one
// result to test.
CDB_ATOM_NODE* cluster_atom(const CUT_HSSI_NETLIST_UTIL* util, HINF_CLUSTER_TYPE_ENUM kind, CDB_ATOM_NODE* atom,
                            DEV_ELEMENT_ENUM element) {
  if (util == nullptr) return nullptr;
  const CUT_HSSI_CLUSTER* cluster = util->get_cluster(kind, atom);
  return cluster != nullptr ? cluster->find_atom(element) : nullptr;
}

// The PLL of a receive channel: the CDR PLL, else the receive PLL.
CDB_ATOM_NODE* channel_pll(const CUT_HSSI_NETLIST_UTIL* util, CDB_ATOM_NODE* atom) {
  CDB_ATOM_NODE* pll = cluster_atom(util, HINF_CLUSTER_TYPE_RX_CHANNEL, atom, DEV_ELEMENT_HSSI_PMA_CDR_PLL);
  return pll != nullptr ? pll : cluster_atom(util, HINF_CLUSTER_TYPE_RX_CHANNEL, atom, DEV_ELEMENT_XCVR_RX_PLL);
}

}  // namespace

// The receive side is asked first, so an atom that has clusters of both kinds gets its receive
// buffer. Without a netlist utility this is an internal error, not a null answer.
CDB_ATOM_NODE* CUT_DW_HSSI_PMA_UTIL::get_hssi_buf_atom(CDB_ATOM_NODE* atom) const {
  CUT_DW_CHECK(m_netlist_util != NULL);
  if (CDB_ATOM_NODE* rx = cluster_atom(m_netlist_util, HINF_CLUSTER_TYPE_RX_CHANNEL, atom, DEV_ELEMENT_HSSI_PMA_RX_BUF)) {
    return rx;
  }
  return cluster_atom(m_netlist_util, HINF_CLUSTER_TYPE_TX_CHANNEL, atom, DEV_ELEMENT_HSSI_PMA_TX_BUF);
}

CDB_ATOM_NODE* CUT_DW_HSSI_PMA_UTIL::get_pad_atom(CDB_ATOM_NODE* atom) const {
  CUT_DW_CHECK(m_netlist_util != NULL);
  // The first kind that has a cluster for the atom decides. If that cluster holds no IO buffer the
  // answer is null, and the remaining kinds are not tried.
  for (const HINF_CLUSTER_TYPE_ENUM kind :
       {HINF_CLUSTER_TYPE_RX_CHANNEL, HINF_CLUSTER_TYPE_TX_CHANNEL, HINF_CLUSTER_TYPE_REFCLK}) {
    const CUT_HSSI_CLUSTER* cluster = m_netlist_util->get_cluster(kind, atom);
    if (cluster == nullptr) continue;
    // A transmit channel reaches its pad through an output buffer; receive channels and reference
    // clocks come in through an input buffer.
    const DEV_ELEMENT_ENUM element =
        kind == HINF_CLUSTER_TYPE_TX_CHANNEL ? DEV_ELEMENT_IO_OUTPUT_BUFFER : DEV_ELEMENT_IO_INPUT_BUFFER;
    CDB_ATOM_NODE* buffer = cluster->find_atom(element);
    return buffer != nullptr ? CUT_ATOM_IO::get_pad_from_buffer(buffer, true) : nullptr;
  }
  return nullptr;
}

// Tells two cases apart: a kind without a row in k_io_buffer_places is an internal error, while a
// known kind whose buffer is absent gives null.
CDB_ATOM_NODE* CUT_DW_HSSI_PMA_UTIL::get_io_buffer_from_hssi_buffer(CDB_ATOM_NODE* atom) const {
  CUT_DW_CHECK(atom != NULL);
  const IO_BUFFER_PLACE* place = io_buffer_place(basic_type(atom));
  CUT_DW_CHECK_TEXT(place != nullptr, k_io_buffer_kinds_text);
  if (place->cluster == HINF_CLUSTER_TYPE_INVALID) return nullptr;
  CDB_ATOM_NODE* buffer = cluster_atom(m_netlist_util, place->cluster, atom, place->element);
  // The atom found must really be an IO buffer, because get_pin_from_io_buffer raises an internal
  // error for anything else.
  if (buffer == nullptr || !(buffer->is_io_ibuf() || buffer->is_io_obuf())) return nullptr;
  return buffer;
}

CDB_ATOM_NODE* CUT_DW_HSSI_PMA_UTIL::get_pin_from_io_buffer(CDB_ATOM_NODE* atom) const {
  CUT_DW_CHECK(atom != NULL);
  CUT_DW_CHECK(atom->is_io_ibuf() || atom->is_io_obuf());
  // The input buffer's driver on its true leg, the output buffer's first load of its true leg.
  CDB_ATOM_NODE* pad = CUT_ATOM_IO::get_pad_from_buffer(atom, true);
  // What lies at the other end need not be a pad; any other atom counts as no pin.
  return pad != nullptr && pad->is_io_pad() ? pad : nullptr;
}

// Goes in two steps, from the transceiver buffer to its IO buffer and from there to the pad. Null
// at either step means that the buffer has no pin.
CDB_ATOM_NODE* CUT_DW_HSSI_PMA_UTIL::get_pin_from_hssi_buffer(CDB_ATOM_NODE* atom) const {
  CUT_DW_CHECK(atom != NULL);
  CDB_ATOM_NODE* buffer = get_io_buffer_from_hssi_buffer(atom);
  if (buffer == nullptr) return nullptr;
  if (m_debug) cut_debug_line("Found IO Buffer %s", short_path(buffer));
  CDB_ATOM_NODE* pad = get_pin_from_io_buffer(buffer);
  if (m_debug && pad != nullptr) cut_debug_line("Found Pin %s", short_path(pad));
  return pad;
}

// Accepts transmit buffers only. The CGB found here is where get_data_rate_from_hssi_buffer takes
// the transmit rate from.
CDB_ATOM_NODE* CUT_DW_HSSI_PMA_UTIL::get_cgb_from_tx_buffer(CDB_ATOM_NODE* atom) const {
  CUT_DW_CHECK(atom != NULL);
  CUT_DW_CHECK_TEXT(basic_type(atom) == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM, "(basic_type == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM)");
  CDB_ATOM_NODE* cgb = cluster_atom(m_netlist_util, HINF_CLUSTER_TYPE_TX_CHANNEL, atom, DEV_ELEMENT_HSSI_PMA_TX_CGB);
  if (m_debug && cgb != nullptr) cut_debug_line("Found CGB %s", short_path(cgb));
  return cgb;
}

// ---------------------------------------------------------------------------------------------
// Data rates.

BIG_TIME CUT_DW_HSSI_PMA_UTIL::get_data_rate_from_hssi_buffer(CDB_ATOM_NODE* atom) const {
  // The rate starts at 0 and is replaced once the neighbour that knows it is found: the channel's
  // PLL for a receive buffer, the CGB for a transmit buffer. A missing neighbour is therefore no
  // error but a rate of 0.
  BIG_TIME rate = zero_rate();
  CUT_DW_CHECK(atom != NULL);
  const int kind = basic_type(atom);
  CUT_DW_CHECK_TEXT(is_buffer_kind(kind), k_buffer_kinds_text);
  if (kind == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM) {
    if (m_netlist_util != nullptr) {
      CDB_ATOM_NODE* pll = channel_pll(m_netlist_util, atom);
      CDB_ATOM_NODE* pma = cluster_atom(m_netlist_util, HINF_CLUSTER_TYPE_RX_CHANNEL, atom, DEV_ELEMENT_RX_PMA);
      // The PLL's rate is taken when the channel also holds its receive PMA; without one the rate
      // stays 0.
      if (pll != nullptr && pma != nullptr) rate = get_data_rate_from_hssi_pll(pll);
    }
  } else {
    // A buffer marked as having no rate skips the search for a CGB, so a CGB in the same channel
    // cannot give it one.
    bool zero_rate_buffer = false;
    cga()->get_bool_data(atom, CGA_BOOL_TX_PMA_BUFFER_ZERO_RATE, &zero_rate_buffer);
    CDB_ATOM_NODE* cgb = zero_rate_buffer ? nullptr : get_cgb_from_tx_buffer(atom);
    BIG_TIME cgb_rate;
    if (cgb != nullptr && read_rate(cgb, CGA_TIME_PM_CGB_DATARATE, "CGA_TIME_PM_CGB_DATARATE", &cgb_rate))
      rate = rounded_mbps(cgb_rate);
  }
  if (m_debug) cut_debug_line("^^^^^ Data Rate for %s is %s", short_path(atom), rate_text(rate, BIG_TIME::UNIT_MBPS));
  return rate;
}

BIG_TIME CUT_DW_HSSI_PMA_UTIL::get_data_rate_from_hssi_pll(CDB_ATOM_NODE* atom) const {
  BIG_TIME rate = zero_rate();
  CUT_DW_CHECK(atom != NULL);
  const int kind = basic_type(atom);
  CUT_DW_CHECK_TEXT(is_pll_kind(kind), k_pll_kinds_text);
  BIG_TIME value;
  // This kind holds its data rate directly, while the other PLLs hold an output frequency. 5156.25
  // MHz, for example, is read as 5156.25 Mbps and doubled to 10312.50 Mbps.
  if (kind == CDB_ATOM_CMU_FPLL_ENUM) {
    if (read_rate(atom, CGA_TIME_CMU_FPLL_DATARATE, "CGA_TIME_CMU_FPLL_DATARATE", &value))
      rate = rounded_mbps(value);
  } else if (read_rate(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, "CGA_TIME_OUTPUT_CLOCK_FREQUENCY", &value)) {
    // The output frequency written in MHz, read as Mbps: the data rate runs at twice that.
    const auto mhz = value.try_to_unit(BIG_TIME::UNIT_MHZ);
    // The two decimals are taken before the doubling, so a rounding difference in the frequency is
    // doubled too.
    if (mhz) rate = BIG_TIME(mhz->to_string_without_unit(BIG_TIME::UNIT_MHZ, 2) + " Mbps") * 2;
  }
  if (m_debug) cut_debug_line("^^^^^ Data Rate for %s is %s", short_path(atom), rate_text(rate, BIG_TIME::UNIT_MBPS));
  return rate;
}

// The master CGB holds a data rate, so it is rounded like that of a CGB and not doubled.
BIG_TIME CUT_DW_HSSI_PMA_UTIL::get_data_rate_from_hssi_mcgb(CDB_ATOM_NODE* atom) const {
  BIG_TIME rate = zero_rate();
  CUT_DW_CHECK(atom != NULL);
  CUT_DW_CHECK_TEXT(basic_type(atom) == CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM,
                    "basic_type == CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM");
  BIG_TIME value;
  if (read_rate(atom, CGA_TIME_PM_CGB_MASTER_DATARATE, "CGA_TIME_PM_CGB_MASTER_DATARATE", &value))
    rate = rounded_mbps(value);
  if (m_debug) cut_debug_line("^^^^^ Data Rate for %s is %s", short_path(atom), rate_text(rate, BIG_TIME::UNIT_MBPS));
  return rate;
}

// ---------------------------------------------------------------------------------------------
// Parameters written before placement.

bool CUT_DW_HSSI_PMA_UTIL::set_speed_grade_param_of_hssi_atom(CDB_ATOM_NODE* atom) const {
  // Sends PLLs and buffers to the transceiver grade and the two PCS kinds to the core grade. Other
  // kinds are left alone and answer true, so the method can be called for each atom of a netlist.
  const int kind = basic_type(atom);
  if (is_pll_kind(kind) || is_buffer_kind(kind)) return set_hssi_speed_grade_of_pm_atom(atom);
  if (kind == CDB_ATOM_HSSI_PCS_184_ENUM || kind == CDB_ATOM_HSSI_PCS_186_ENUM) {
    return set_core_speed_grade_of_pcs_atom(atom);
  }
  return true;
}

bool CUT_DW_HSSI_PMA_UTIL::set_hssi_speed_grade_of_pm_atom(CDB_ATOM_NODE* atom) const {
  const int part = real_part_with_power_data();
  // Without a real part there is no grade to write. This counts as success and the atom keeps its
  // value.
  if (part == DEV_PART_INVALID) return true;
  // Written as it stands when GT is allowed on any part; neither temperature nor grade is looked
  // up then. It equals the value of grade 2 in the extended row.
  int value = 2;
  if (!m_allow_gt) {
    const DEV_PART_MANAGER parts;
    const DEV_TEMPERATURE_ENUM temperature = parts.get_temperature_grade_of(part);
    // Both extended temperatures share one row. A temperature outside the three groups has no row
    // and is an internal error.
    const HSSI_GRADE_ROW* row = temperature == DEV_TEMPERATURE_EXTENDED || temperature == DEV_TEMPERATURE_EXTENDED_HIGH
                                    ? &k_hssi_extended
                                : temperature == DEV_TEMPERATURE_INDUSTRIAL ? &k_hssi_industrial
                                : temperature == DEV_TEMPERATURE_MILITARY   ? &k_hssi_military
                                                                            : nullptr;
    if (row == nullptr) fail("Unknown temperature_enum", __LINE__, k_source);
    const int grade = parts.get_hssi_speed_grade_of(part);
    // Industrial grade 3 reads values[2] and gives 5. A grade outside 1 to 5 becomes -1 like a gap
    // in the row, so one test below catches both.
    value = grade >= 1 && grade <= 5 ? row->values[grade - 1] : -1;
    if (value < 0) fail(std::string("Unknown hssi speed grade for ") + row->group + " temperature", __LINE__, k_source);
  }
  set_enum(atom, CGA_ENUM_PM_SPEED_GRADE, value);
  return true;
}

bool CUT_DW_HSSI_PMA_UTIL::set_core_speed_grade_of_pcs_atom(CDB_ATOM_NODE* atom) const {
  const int part = real_part_with_power_data();
  if (part == DEV_PART_INVALID) return true;
  // The value for the case that GT is allowed on any part, in which no table is read.
  int value = 0;
  if (!m_allow_gt) {
    const DEV_PART_MANAGER parts;
    const DEV_TEMPERATURE_ENUM temperature = parts.get_temperature_grade_of(part);
    const bool extended = temperature == DEV_TEMPERATURE_EXTENDED || temperature == DEV_TEMPERATURE_EXTENDED_HIGH;
    const bool industrial = temperature == DEV_TEMPERATURE_INDUSTRIAL;
    const bool military = temperature == DEV_TEMPERATURE_MILITARY;
    if (!extended && !industrial && !military) fail("Unknown Marketing Core Speed Enum", __LINE__, k_source);
    const int speed = parts.get_marketing_speed_of(part);
    const int device = parts.get_device_of(part);
    // Stays -1 when the speed has no row, the device is not admitted or the column holds -1. All
    // three end in the same error below.
    value = -1;
    for (const CORE_GRADE_ROW& row : k_core_grades) {
      if (row.speed != speed) continue;
      // A device outside 183 to 186 ends the search here, since the speed has no second row that
      // could admit it.
      if (row.listed_devices_only && (device < 183 || device > 186)) break;
      // Speed S6 on device 184 with a military part, for example, passes the device test and gives
      // 5.
      value = extended ? row.extended : industrial ? row.industrial : row.military;
      break;
    }
    if (value < 0) {
      fail(std::string("Unknown Marketing core speed grade for ") +
               (extended ? "extended" : industrial ? "industrial" : "military") + " temperature",
           __LINE__, k_source);
    }
  }
  set_enum(atom, CGA_ENUM_PCS_CORE_SPEED_GRADE, value);
  return true;
}

void CUT_DW_HSSI_PMA_UTIL::set_io_standard_param_of_hssi_atom(CDB_ATOM_NODE* atom) const {
  CUT_DW_CHECK(atom != NULL);
  CDB_ATOM_NODE* pad = get_pad_atom(atom);
  // An atom that leads to no pad has no standard to carry over, and its parameter stays as it is.
  if (pad == nullptr) return;
  int standard = 0;
  // Once a pad is found its standard has to be readable: a failed read is an internal error and
  // not a default of 0.
  CUT_DW_CHECK_TEXT(cga()->get_enum_data(pad, static_cast<CGA_ENUM_DATA_ENUM>(15), &standard),
                    "Cannot retrieve I/O standard");
  // The table is a generic parameter because the two tables may differ in length. A standard
  // without a row is an internal error with the text of the side concerned.
  auto lookup = [&](const auto& table, const char* error) {
    for (const IO_STANDARD_ROW& row : table) {
      if (row.standard == standard) return row.value;
    }
    fail(error, __LINE__, k_source);
    return -1;
  };
  // The lookup runs inside the matching branch, so a standard is judged by the table of the atom's
  // own side. An atom that is neither receive PMA nor reference clock is not written and raises no
  // error.
  if (atom->is_xcvr_rx_pma()) {
    set_enum(atom, CGA_ENUM_RX_IO_STANDARD, lookup(k_rx_standards, "Invalid I/O standard found on RX pin"));
  } else if (atom->has_kind(CDB_KIND_REFCLK)) {
    set_enum(atom, CGA_ENUM_REFCLK_IO_STANDARD, lookup(k_refclk_standards, "Invalid I/O standard found on Refclk pin"));
  }
}

void CUT_DW_HSSI_PMA_UTIL::set_pma_buf_link_value(CDB_ATOM_NODE* atom) const {
  CUT_DW_CHECK(atom != NULL);
  const int kind = basic_type(atom);
  CUT_DW_CHECK_TEXT(is_buffer_kind(kind),
                    "basic_type == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM || basic_type == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM");
  const bool tx = kind == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM;
  const CGA_ENUM_DATA_ENUM target = tx ? CGA_ENUM_TX_LINK : CGA_ENUM_RX_LINK;
  // Kept when the buffer has no named pad, when the pad has no link assignment and when the
  // assigned text fits no value of the parameter.
  int value = 2;
  CDB_ATOM_NODE* pad = get_pad_atom(atom);
  if (pad != nullptr && platform::cut_get_atom_iname(pad) != nullptr) {
    // The main variable is asked before the alternative one. The first assignment found ends the
    // search, even if its text fits no value.
    for (const ACF_VARIABLE_TYPE_ENUM kind_of_link : {tx ? ACF_VAR_TX_BUFFER_LINK : ACF_VAR_RX_BUFFER_LINK,
                                                      tx ? ACF_VAR_TX_BUFFER_LINK_ALT : ACF_VAR_RX_BUFFER_LINK_ALT}) {
      const HDB_DERIVED_OPTION<6, 0>* option = CUT_ACF_ASSIGNMENT_UTIL::get_enum_option_from_acf(pad, kind_of_link);
      if (option == nullptr) continue;
      // The assignment and the parameter number their values independently, so the value is
      // carried over by its text and not by its number.
      const int found = enum_value_of_text(target, platform::acf_enum_value_to_string(option->get_value()));
      if (found >= 0) value = found;
      break;
    }
  }
  // Written in each case, the default included, because solve_pma_buf_power_mode reads the link
  // back from the atom.
  set_enum(atom, target, value);
}

void CUT_DW_HSSI_PMA_UTIL::set_atom_parameters_for_hssi_pma_aux_atom(CDB_ATOM_NODE* atom) const {
  // Atoms of another kind are passed over quietly, so the caller need not sort them. The three
  // settings are fixed and depend on neither part nor rate.
  if (basic_type(atom) != CDB_ATOM_HSSI_PMA_AUX_ENUM) return;
  set_enum(atom, CGA_ENUM_PMA_AUX_SETTING_0, 1);
  set_enum(atom, CGA_ENUM_PMA_AUX_SETTING_1, 0);
  set_enum(atom, CGA_ENUM_PMA_AUX_SETTING_2, 1);
}

void CUT_DW_HSSI_PMA_UTIL::set_atom_parameters_for_hssi_pma_uc_atom(CDB_ATOM_NODE* atom) const {
  // Works like the method for AUX atoms: another kind is no error, and the settings are the same
  // for each device.
  if (basic_type(atom) != CDB_ATOM_HSSI_PMA_UC_ENUM) return;
  set_enum(atom, CGA_ENUM_PMA_UC_SETTING_0, 0);
  set_enum(atom, CGA_ENUM_PMA_UC_SETTING_2, 0);
  set_enum(atom, CGA_ENUM_PMA_UC_SETTING_1, 0);
}

void CUT_DW_HSSI_PMA_UTIL::pre_solver_parameter_propagation(CDB_ATOM_NETLIST* netlist) const {
  for (auto it = netlist->begin_node_list(CDB_TRAVERSE::FLATTEN); it != netlist->end_node_list(); ++it) {
    const int kind = basic_type(*it);
    // Just the kinds with an input standard are visited: there is a table for receive pins and one
    // for reference clocks, but none for transmit pins.
    if (kind == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM || kind == CDB_ATOM_HSSI_REFCLK_DIVIDER_ENUM) {
      set_io_standard_param_of_hssi_atom(*it);
    }
  }
}

bool CUT_DW_HSSI_PMA_UTIL::set_param_of_hssi_atoms_before_placement(CDB_ATOM_NETLIST* netlist) const {
  for (auto it = netlist->begin_node_list(CDB_TRAVERSE::FLATTEN); it != netlist->end_node_list(); ++it) {
    // The result is not collected because each path of the setters answers true; a grade that
    // cannot be found shows as an internal error instead.
    set_speed_grade_param_of_hssi_atom(*it);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Assignments.

HDB_OPTION* CUT_DW_HSSI_PMA_UTIL::get_xcvr_ksf_assignment(CDB_ATOM_NODE* atom, ACF_VARIABLE_TYPE_ENUM kind) const {
  // An assignment on the atom itself wins over one on its pad. The pad is searched for only when
  // the atom has none, and that step needs the netlist utility.
  if (HDB_OPTION* option = CUT_ACF_ASSIGNMENT_UTIL::get_option_from_acf(atom, kind)) return option;
  CDB_ATOM_NODE* pad = get_pad_atom(atom);
  return pad != nullptr ? CUT_ACF_ASSIGNMENT_UTIL::get_option_from_acf(pad, kind) : nullptr;
}

void CUT_DW_HSSI_PMA_UTIL::get_multi_string_options(CDB_ATOM_NODE* atom, ACF_VARIABLE_TYPE_ENUM kind,
                                                    std::vector<HDB_DERIVED_OPTION<2, 0>*>& out) const {
  // Options of the output terminal are appended before those of the atom.
  // get_xcvr_param_assignment keeps the first value of a name, so this order decides which of two
  // conflicting assignments holds. The output vector is added to and not cleared.
  const CDB_ATOM_OTERM* representative = atom->get_preferred_oterm();
  HDB_INSTANCE_NAME* terminal_name = representative != nullptr ? platform::cut_get_oterm_iname(representative) : nullptr;
  HDB_INSTANCE_NAME* atom_name = platform::cut_get_atom_iname(atom);
  // A terminal named as its atom holds the atom's own options: they are read once.
  for (HDB_INSTANCE_NAME* name : {terminal_name, atom_name != terminal_name ? atom_name : nullptr}) {
    if (name == nullptr) continue;
    for (HDB_DERIVED_OPTION<2, 0>* option : HDB_DERIVED_OPTION<2, 0>::get_all_options(name, kind, false)) {
      out.push_back(option);
    }
  }
}

bool CUT_DW_HSSI_PMA_UTIL::split_param_assignment(const std::string& text, std::string* name, std::string* value) {
  // The whole text is lowered before it is split, so names and values both lose their case: "Link
  // = SR" gives "link" and "sr". The first equals sign splits; later ones stay in the value.
  const std::string lowered = lower(text);
  const size_t equals = lowered.find('=');
  // At least two characters must stand before the sign: "ab=1" is accepted, "a=1" is not. On false
  // the outputs are left untouched.
  if (equals == std::string::npos || equals < 2) return false;
  *name = trim_spaces(lowered.substr(0, equals));
  *value = trim_spaces(lowered.substr(equals + 1));
  return true;
}

void CUT_DW_HSSI_PMA_UTIL::get_xcvr_param_assignment(
    CDB_ATOM_NODE* atom, std::map<CDB_ATOM_NODE*, std::map<std::string, std::string>>& out) const {
  CUT_DW_CHECK_TEXT(atom != nullptr, "atom");
  std::vector<HDB_DERIVED_OPTION<2, 0>*> options;
  get_multi_string_options(atom, ACF_VAR_XCVR_PARAMETER, options);
  std::map<std::string, std::string> found;
  for (HDB_DERIVED_OPTION<2, 0>* option : options) {
    CUT_DW_CHECK_TEXT(option != nullptr, "option");
    // The assignment is marked as used before its text is examined, so one that cannot be split is
    // marked too.
    if (HDB_ASSIGNMENT* assignment = option->get_assignment()) assignment->set_flag(HDB_ASSIGNMENT::FLAG_USED);
    const std::string& text = option->get_value();
    std::string name;
    std::string value;
    if (text.empty() || !split_param_assignment(text, &name, &value)) continue;
    // The first value of a name stays. The same value again passes in silence, while a different
    // one posts the conflict message and is dropped.
    const auto [it, inserted] = found.emplace(name, value);
    if (!inserted && it->second != value) {
      cut_post_and_delete_msg(make_WCUT_CUT_HSSI_CONFLICTING_PARAMETER_ASSIGNMENT(short_path(atom), name, value, it->second),
                              nullptr);
    }
  }
  // The atom's entry is replaced as a whole, also by an empty map, so results of an earlier call
  // do not linger.
  out[atom] = std::move(found);
}

// ---------------------------------------------------------------------------------------------
// Power class and voltages.

CUT_DW_VCCET_VCCER_ENUM CUT_DW_HSSI_PMA_UTIL::allow_low_power_vccer_vccet_for_hssi_atom(CDB_ATOM_NODE* atom) const {
  // The rate is taken from the method that fits the kind and compared with the two limits. With
  // the default limits, 10312.5 Mbps is low power, 15000 is mid power and 25000 is high
  // performance.
  CUT_DW_CHECK(atom != NULL);
  const int kind = basic_type(atom);
  BIG_TIME rate;
  if (is_pll_kind(kind)) {
    rate = get_data_rate_from_hssi_pll(atom);
  } else if (kind == CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM) {
    rate = get_data_rate_from_hssi_mcgb(atom);
  } else if (is_buffer_kind(kind)) {
    rate = get_data_rate_from_hssi_buffer(atom);
  } else {
    fail("Unsupported HSSI atom type", __LINE__, k_source);
  }
  // The comparisons are strict, so a rate equal to a limit still belongs to the lower class: 11300
  // Mbps is low power by default.
  if (rate > m_max_medium_power_rate) return CUT_DW_VCCET_VCCER_HIGH_PERF;
  if (rate > m_max_low_power_rate) return CUT_DW_VCCET_VCCER_MID_POWER;
  return CUT_DW_VCCET_VCCER_LOW_POWER;
}

DEV_VOLTAGE_ENUM CUT_DW_HSSI_PMA_UTIL::get_default_voltage_for_current_part(DEV_POWER_SUPPLY_ENUM supply,
                                                                           DEV_POWER_REGION_ENUM region) const {
  // Needs a current device with supply data; a missing one is an internal error, not an invalid
  // voltage.
  const DEV_DEVICE* device = current_device();
  if (device == nullptr || device->get_power_supply_info()->get_number_of_supplies() == 0) {
    fail("part_info_db", __LINE__, k_source);
  }
  return DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(
      DEV_VOLTAGE_INFO::get_voltage(device->get_power_supply_info(), supply, region));
}

namespace {

// The lowest receive rail of the device: VCCER's default, which the core and periphery regions
// must agree on. A region without the supply has no default to disagree with. Regions that
// disagree are a fault of the device data, not of the caller: a user error naming the atom and
// both values, and no rail (false).
bool receive_rail_default(const CUT_DW_HSSI_PMA_UTIL& pma, const CDB_ATOM_NODE* atom, DEV_VOLTAGE_ENUM* low) {
  const DEV_VOLTAGE_ENUM left = pma.get_default_voltage_for_current_part(CUT_DW_SUPPLY_VCCER, DEV_POWER_REGION_CORE);
  const DEV_VOLTAGE_ENUM right = pma.get_default_voltage_for_current_part(CUT_DW_SUPPLY_VCCER, DEV_POWER_REGION_PERIPHERY);
  *low = left != DEV_VOLTAGE_INVALID ? left : right;
  // Two valid and different values are the one case that fails. When neither region has the
  // supply, the answer is true and *low is invalid.
  if (left == DEV_VOLTAGE_INVALID || right == DEV_VOLTAGE_INVALID || left == right) return true;
  const CDB_ATOM_DEFINITION* definition = CDB_ATOM_DEFINITIONS::get_instance()->get_definition(atom->get_atom_type());
  cut_post_and_delete_msg(
      make_ECUT_ATOM_CONTENT_NOT_SUPPORTED(
          short_path(atom), definition != nullptr ? definition->get_debug_name() : std::to_string(atom->get_atom_type()),
          std::string("the device's default VCCER voltage is ") + dstr_get_user_string(left) + " in the core region but " +
              dstr_get_user_string(right) + " in the periphery region"),
      nullptr);
  return false;
}

}  // namespace

void CUT_DW_HSSI_PMA_UTIL::get_legal_voltages_for_current_device(DEV_POWER_SUPPLY_ENUM supply,
                                                                 std::vector<DEV_VOLTAGE_ENUM>& list) const {
  // Cleared before the family is tested, so a family other than the two below gives an empty list
  // rather than old contents.
  list.clear();
  const std::vector<int> millivolts = valid_supply_millivolts(supply, k_source);
  const DEV_FAMILY_ENUM family = current_family();
  if (family != DEV_FAMILY_DRAVON && family != DEV_FAMILY_TAVIK10GX) return;
  for (const int mv : millivolts) {
    const DEV_VOLTAGE_ENUM voltage = DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(mv);
    // Voltages without an enum value are dropped, so positions in this list need not match those
    // in the millivolt list.
    if (voltage != DEV_VOLTAGE_INVALID) list.push_back(voltage);
  }
}

bool CUT_DW_HSSI_PMA_UTIL::get_power_supply_voltage_for_hssi_atom(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                                                 std::vector<DEV_VOLTAGE_ENUM>& list, BIG_TIME* rate,
                                                                 DEV_VOLTAGE_ENUM* required) const {
  // Chooses the method by atom kind: PLLs and buffers go through the rules, the master CGB through
  // its data rate.
  CUT_DW_CHECK_TEXT(atom != nullptr, "hssi_atom != NULL");
  const int kind = basic_type(atom);
  if (is_pll_kind(kind)) return get_power_supply_voltage_for_hssi_pll(atom, supply, list, rate, required);
  if (is_buffer_kind(kind)) return get_power_supply_voltage_for_hssi_buffer(atom, supply, list, rate, required);
  if (kind == CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM) {
    return get_power_supply_voltage_for_hssi_mcgb(atom, supply, list, rate, required);
  }
  // A kind without rules of its own may use each legal voltage of the supply, and its rate is
  // reported as 0.
  get_legal_voltages_for_current_device(supply, list);
  if (rate != nullptr) *rate = zero_rate();
  return true;
}

bool CUT_DW_HSSI_PMA_UTIL::rails_through_rules(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                              std::vector<DEV_VOLTAGE_ENUM>& list, BIG_TIME* rate,
                                              DEV_VOLTAGE_ENUM* required, RATE_OF rate_of) const {
  // These two supplies are not decided here: the answer is true, and the list, the rate and the
  // required voltage keep what the caller put in them.
  if (supply == CUT_DW_SUPPLY_VCCEH || supply == CUT_DW_SUPPLY_VCCEHT) return true;
  if (supply != CUT_DW_SUPPLY_VCCET && supply != CUT_DW_SUPPLY_VCCER) fail("Unsupported power type", __LINE__, k_source);
  const bool answer = get_vccer_vccet_via_kvt_solver(atom, list, required);
  // The rate comes through a member pointer so that buffers and PLLs can share this method. It is
  // filled in even when the answer is false, which lets the caller name it in a message.
  if (rate != nullptr) *rate = (this->*rate_of)(atom);
  return answer;
}

bool CUT_DW_HSSI_PMA_UTIL::get_power_supply_voltage_for_hssi_buffer(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                                                   std::vector<DEV_VOLTAGE_ENUM>& list, BIG_TIME* rate,
                                                                   DEV_VOLTAGE_ENUM* required) const {
  CUT_DW_CHECK_TEXT(atom != nullptr, "buf != NULL");
  CUT_DW_CHECK_TEXT(is_buffer_kind(basic_type(atom)), k_buffer_kinds_text);
  return rails_through_rules(atom, supply, list, rate, required, &CUT_DW_HSSI_PMA_UTIL::get_data_rate_from_hssi_buffer);
}

bool CUT_DW_HSSI_PMA_UTIL::get_power_supply_voltage_for_hssi_pll(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                                                std::vector<DEV_VOLTAGE_ENUM>& list, BIG_TIME* rate,
                                                                DEV_VOLTAGE_ENUM* required) const {
  CUT_DW_CHECK_TEXT(atom != nullptr, "hssi_atom != NULL");
  CUT_DW_CHECK_TEXT(is_pll_kind(basic_type(atom)), k_pll_kinds_text);
  return rails_through_rules(atom, supply, list, rate, required, &CUT_DW_HSSI_PMA_UTIL::get_data_rate_from_hssi_pll);
}

// The master CGB does not go through the rules, and it accepts VCCET and VCCER only: a supply that
// a buffer or PLL answers with a plain true, such as VCCEH, is an internal error here.
bool CUT_DW_HSSI_PMA_UTIL::get_power_supply_voltage_for_hssi_mcgb(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                                                 std::vector<DEV_VOLTAGE_ENUM>& list, BIG_TIME* rate,
                                                                 DEV_VOLTAGE_ENUM* required) const {
  CUT_DW_CHECK_TEXT(atom != nullptr, "hssi_atom != NULL");
  CUT_DW_CHECK_TEXT(basic_type(atom) == CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM, "basic_type == CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM");
  if (supply != CUT_DW_SUPPLY_VCCET && supply != CUT_DW_SUPPLY_VCCER) fail("Unsupported power type", __LINE__, k_source);
  return get_vccer_vccet_for_hssi_mcgb(atom, list, rate, required);
}

// The flag and the value answer two questions. An invalid voltage with *found true means that an
// assignment exists but asks for none of the three rails, and the callers then refuse the atom.
DEV_VOLTAGE_ENUM CUT_DW_HSSI_PMA_UTIL::voltage_assignment(CDB_ATOM_NODE* atom, bool* found) const {
  *found = false;
  // An atom outside every name space carries no assignment.
  if (platform::cut_get_atom_iname(atom) == nullptr) return DEV_VOLTAGE_INVALID;
  const HDB_DERIVED_OPTION<6, 0>* option =
      CUT_ACF_ASSIGNMENT_UTIL::get_enum_option_from_acf(atom, ACF_VAR_XCVR_VCCR_VCCT_VOLTAGE);
  if (option == nullptr) return DEV_VOLTAGE_INVALID;
  *found = true;
  for (const auto& row : k_voltage_assignments) {
    if (row.assignment == option->get_value()) return row.voltage;
  }
  return DEV_VOLTAGE_INVALID;
}

bool CUT_DW_HSSI_PMA_UTIL::get_vccer_vccet_for_hssi_mcgb(CDB_ATOM_NODE* atom, std::vector<DEV_VOLTAGE_ENUM>& list,
                                                        BIG_TIME* rate, DEV_VOLTAGE_ENUM* required) const {
  CUT_DW_CHECK(atom != NULL);
  CUT_DW_CHECK_TEXT(basic_type(atom) == CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM, "basic_type == CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM");
  bool assigned = false;
  const DEV_VOLTAGE_ENUM asked = voltage_assignment(atom, &assigned);
  list.clear();
  const CUT_DW_VCCET_VCCER_ENUM power_class = allow_low_power_vccer_vccet_for_hssi_atom(atom);
  if (rate != nullptr) *rate = get_data_rate_from_hssi_mcgb(atom);
  DEV_VOLTAGE_ENUM low = DEV_VOLTAGE_INVALID;
  if (!receive_rail_default(*this, atom, &low)) return false;
  if (!assigned) {
    // The rails are added from low to high, starting at the lowest that the rate permits: low
    // power gets all three, mid power the upper two and high performance the high rail alone.
    if (power_class == CUT_DW_VCCET_VCCER_LOW_POWER) list.push_back(low);
    if (power_class != CUT_DW_VCCET_VCCER_HIGH_PERF) list.push_back(CUT_DW_RAIL_MID);
    list.push_back(CUT_DW_RAIL_HIGH);
    if (m_debug) cut_debug_line("----- AUTO VCCER/VCCET Voltage assignment for %s", short_path(atom));
    return true;
  }
  bool answer = false;
  if (asked == CUT_DW_RAIL_HIGH) {
    // The high rail serves each power class, so this request is granted without looking at the
    // rate.
    list = {CUT_DW_RAIL_HIGH};
    answer = true;
  } else if (asked == CUT_DW_RAIL_MID) {
    if (power_class == CUT_DW_VCCET_VCCER_HIGH_PERF) {
      // A refused request is handed back here, so the caller can name the voltage that the user
      // asked for. The list stays empty.
      if (required != nullptr) *required = CUT_DW_RAIL_MID;
    } else {
      list = {CUT_DW_RAIL_MID};
      answer = true;
    }
  } else if (asked == CUT_DW_RAIL_LOW) {
    if (power_class == CUT_DW_VCCET_VCCER_LOW_POWER) {
      list = {CUT_DW_RAIL_LOW};
      answer = true;
    } else {
      // At mid power the answer is still false, but the list offers the mid rail; at high
      // performance it stays empty.
      if (power_class == CUT_DW_VCCET_VCCER_MID_POWER) list = {CUT_DW_RAIL_MID};
      if (required != nullptr) *required = CUT_DW_RAIL_LOW;
    }
  }
  if (answer && m_debug) {
    cut_debug_line("----- Found VCCER/VCCET Voltage ACF assignment of %s for %s", dstr_get_user_string(list.front()),
                   short_path(atom));
  }
  return answer;
}

bool CUT_DW_HSSI_PMA_UTIL::get_vccer_vccet_via_kvt_solver(CDB_ATOM_NODE* atom, std::vector<DEV_VOLTAGE_ENUM>& list,
                                                         DEV_VOLTAGE_ENUM* required) const {
  CUT_DW_CHECK_TEXT(atom != nullptr, "buf != NULL");
  const int kind = basic_type(atom);
  CUT_DW_CHECK_TEXT(is_buffer_kind(kind) || is_pll_kind(kind),
                    "(basic_type == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM) || (basic_type == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM) || "
                    "(basic_type == CDB_ATOM_PLL_ENUM) || (basic_type == CDB_ATOM_CMU_FPLL_ENUM) || (basic_type == "
                    "CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM) || (basic_type == CDB_ATOM_HSSI_PMA_LC_PLL_ENUM)");
  // The list is built in two stages: first the rails that the atom allows, from its own rail
  // parameter or from the solved power modes, then a user assignment that may pick one of them.
  list.clear();
  DEV_VOLTAGE_ENUM low = DEV_VOLTAGE_INVALID;
  if (!receive_rail_default(*this, atom, &low)) return false;
  bool gt_capable = false;
  if (const DEV_DEVICE* device = current_device()) {
    const int part = device->get_basic_info()->get_part_enum();
    const int variant = DEV_PART_MANAGER().get_family_variant_of(part);
    // Real parts of the variants 12 to 16 may use the high rail; it is tested further down when
    // the solved modes are turned into voltages.
    gt_capable = part > DEV_PART_INVALID && part < DEV_PART_GENERIC && variant >= 12 && variant <= 16;
  }
  // Must come before solve_power_mode, because the rules read the speed grade back from the atom.
  set_speed_grade_param_of_hssi_atom(atom);

  int rail_mv = 0;
  cga()->get_int_data(atom, CGA_INT_PM_POWER_RAIL_ER, &rail_mv);
  bool from_rail = false;
  // A rail already written on the atom settles the voltage, and the rules are not run. A value
  // that matches no known voltage is noted in the debug output and the rules decide after all.
  if (rail_mv > 0) {
    const DEV_VOLTAGE_ENUM voltage = DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(rail_mv);
    if (voltage != DEV_VOLTAGE_INVALID) {
      list.push_back(voltage);
      from_rail = true;
    } else {
      cut_debug_line("Atom %s has a voltage %d not recognized by dev", atom->get_string_hpath(), rail_mv);
    }
  }
  if (!from_rail) {
    std::vector<std::string> modes = solve_power_mode(atom);
    // The set removes repeats and sorts by text, so HIGH_PERF comes before LOW_POWER and
    // MID_POWER. The list is therefore not in order of voltage, and its first entry need not be
    // the lowest.
    std::set<std::string> distinct(modes.begin(), modes.end());
    for (const std::string& mode : distinct) {
      const std::string name = lower(mode);
      if (name == "low_power") {
        list.push_back(low);
      } else if (name == "mid_power") {
        list.push_back(CUT_DW_RAIL_MID);
      } else if (name == "high_perf" && (m_allow_gt || gt_capable)) {
        // On a part that is not GT capable this mode is dropped; if the rules gave no other, the
        // list stays empty and the atom has no usable rail.
        list.push_back(CUT_DW_RAIL_HIGH);
      }
    }
  }

  bool assigned = false;
  DEV_VOLTAGE_ENUM asked = voltage_assignment(atom, &assigned);
  const bool buffer = is_buffer_kind(kind);
  bool zero_rate_tx = false;
  // A buffer without an assignment of its own takes that of its pin. PLLs are not looked up this
  // way, and neither is a transmit buffer marked as having no rate.
  if (!assigned && buffer) {
    if (kind == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM) cga()->get_bool_data(atom, CGA_BOOL_TX_PMA_BUFFER_ZERO_RATE, &zero_rate_tx);
    if (!zero_rate_tx) {
      if (CDB_ATOM_NODE* pad = get_pin_from_hssi_buffer(atom)) asked = voltage_assignment(pad, &assigned);
    }
  }
  if (assigned) {
    bool answer = false;
    DEV_VOLTAGE_ENUM taken = static_cast<DEV_VOLTAGE_ENUM>(0);
    if (asked != DEV_VOLTAGE_INVALID) {
      // An assignment can narrow the list but not widen it. A voltage that is not on it gives
      // false and goes into *required, while the list keeps the rails that would have been
      // allowed.
      if (std::find(list.begin(), list.end(), asked) != list.end()) {
        list = {asked};
        taken = asked;
        answer = true;
      } else if (required != nullptr) {
        *required = asked;
      }
    }
    if (m_debug) {
      cut_debug_line("----- Found VCCER/VCCET Voltage ACF assignment of %s for %s", dstr_get_user_string(taken),
                     short_path(atom));
    }
    return answer;
  }
  // Reached when neither the atom nor its pin has an assignment: the user is told about a buffer,
  // and the answer depends on whether any rail is left.
  if (buffer) note_default_voltage(atom);
  return !list.empty();
}

void CUT_DW_HSSI_PMA_UTIL::note_default_voltage(CDB_ATOM_NODE* buffer) const {
  const std::string path = short_path(buffer);
  // A buffer with this mark in its path gets no message about a missing assignment.
  if (path.find("FITTER_INSERTED") != std::string::npos) return;
  CDB_ATOM_NODE* pad = get_pad_atom(buffer);
  if (pad == nullptr) return;
  const DEV_DEVICE* device = current_device();
  const int device_number = device != nullptr ? device->get_basic_info()->get_device_enum() : DEV_DEVICE_INVALID;
  // The claim is made after the other tests, so a buffer that gets no message does not use one up.
  // Device, design and path together form the key; when the claim is refused the message is not
  // posted.
  if (!CUT_VOLTAGE_UTIL::claim_default_voltage_message(device_number, design_key(), path)) return;
  cut_post_and_delete_msg(make_ICUT_CUT_HSSI_VCCER_VCCET_VOLTAGE_ASSINGNMENT_MISSING_INFO(CUT_ATOM_IO::get_user_pin_name(pad)),
                          nullptr);
}

std::vector<std::string> CUT_DW_HSSI_PMA_UTIL::solve_power_mode(CDB_ATOM_NODE* atom) const {
  CUT_DW_CHECK(atom != NULL);
  const int kind = basic_type(atom);
  // Also the answer for atoms that the rules do not restrict: PLLs and transmit buffers marked as
  // having no rate. The caller still removes the high mode on parts that cannot run it.
  static const std::vector<std::string> k_all = {"LOW_POWER", "MID_POWER", "HIGH_PERF"};
  if (is_pll_kind(kind)) return k_all;
  if (kind == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM) {
    bool zero_rate_tx = false;
    cga()->get_bool_data(atom, CGA_BOOL_TX_PMA_BUFFER_ZERO_RATE, &zero_rate_tx);
    if (zero_rate_tx) return k_all;
  }
  // Any other kind has no power mode, which leaves the caller's list empty.
  if (!is_buffer_kind(kind)) return {};
  // The link must be written first, since the solver below reads it from the atom.
  set_pma_buf_link_value(atom);
  return solve_pma_buf_power_mode(atom);
}

std::vector<std::string> CUT_DW_HSSI_PMA_UTIL::solve_pma_buf_power_mode(CDB_ATOM_NODE* atom) const {
  CUT_DW_CHECK(atom != NULL);
  const int kind = basic_type(atom);
  CUT_DW_CHECK_TEXT(is_buffer_kind(kind),
                    "basic_type == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM || basic_type == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM");
  const DEV_DEVICE* device = current_device();
  // The rules belong to the current device. A set that cannot be loaded is an internal error,
  // because an empty result would look like "no mode allowed".
  const std::shared_ptr<const CONFIG_RULES> rules =
      config_rule_engine()->load_rules(device != nullptr ? device->get_basic_info()->get_device_enum() : DEV_DEVICE_INVALID,
                                       "s3_default");
  if (!rules) fail("KVT load failed", __LINE__, k_source);

  // The rules compare texts, so a parameter's number is turned into its user text before it is
  // passed on.
  auto enum_text = [&](CGA_ENUM_DATA_ENUM id) {
    int value = 0;
    std::string text;
    if (cga()->get_enum_data(atom, id, &value)) astr_get_enum_data_user_string(id, value, &text);
    return text;
  };
  const std::string speed_grade = enum_text(CGA_ENUM_PM_SPEED_GRADE);
  const BIG_TIME rate = get_data_rate_from_hssi_buffer(atom);
  const std::string bps_text = rate_text(rate, BIG_TIME::UNIT_BPS);
  const auto bps = rate.try_to_unit(BIG_TIME::UNIT_BPS);
  // The rules want whole bits per second: 10312.50 Mbps becomes 10312500000. That does not fit in
  // 32 bits, hence the 64-bit type here and the width of 64 in the calls below.
  const int64_t datarate_bps =
      bps ? static_cast<int64_t>(std::stod(bps->to_string_without_unit(BIG_TIME::UNIT_BPS, 2))) : 0;
  const bool rx = kind == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM;
  const std::string link = enum_text(rx ? CGA_ENUM_RX_LINK : CGA_ENUM_TX_LINK);
  const std::string prot_mode = enum_text(rx ? CGA_ENUM_RX_PATH_PROT_MODE : CGA_ENUM_TX_PATH_PROT_MODE);

  // Receive and transmit paths have rule sets of their own, but the parameter names set below are
  // the same in both.
  std::unique_ptr<CONFIG_RULE_EVALUATION> evaluation = rules->create_evaluation(rx ? "pm_rx_path" : "pm_tx_path");
  if (!evaluation) fail("KVT load failed", __LINE__, k_source);
  // A receive path is evaluated twice. The first pass leaves out prot_mode and asks whether the
  // channel must be GT capable; the second asks for the power mode.
  if (rx) {
    evaluation->set_string_parameter("speed_grade", speed_grade);
    evaluation->set_string_parameter("link", link);
    evaluation->set_int_parameter("datarate_bps", datarate_bps, 64);
    const std::vector<std::string> gt = evaluation->get_legal_values("xcdr_deser.xcdr.requires_gt_capable_channel");
    // The rules have decided only if a single value is left; none or several count as FALSE.
    const std::string flag = gt.size() == 1 ? gt.front() : std::string("FALSE");
    CDB_ATOM_NODE* pll = channel_pll(m_netlist_util, atom);
    // The answer is stored on the channel's PLL, not on the buffer. Both atoms have to be
    // modifiable: the buffer is tested here and the PLL in set_enum.
    if (pll != nullptr && atom->is_modifiable()) set_enum(pll, CGA_ENUM_PLL_REQUIRES_GT_CHANNEL, flag == "TRUE" ? 1 : 0);
    // A new evaluation is made so that the question about the channel starts nothing over into the
    // one about the power mode.
    evaluation = rules->create_evaluation("pm_rx_path");
  }
  evaluation->set_string_parameter("prot_mode", prot_mode);
  evaluation->set_string_parameter("speed_grade", speed_grade);
  evaluation->set_string_parameter("link", link);
  evaluation->set_int_parameter("datarate_bps", datarate_bps, 64);
  std::vector<std::string> modes = evaluation->get_legal_values("power_mode");

  // The set serves the debug line; the modes are returned as the rules gave them, and the caller
  // removes repeats.
  const std::set<std::string> distinct(modes.begin(), modes.end());
  std::string joined;
  for (const std::string& m : distinct) joined += (joined.empty() ? "" : ",") + m;
  cut_debug_line("PMA KVT Solver: prot_mode: %s, speed_grade: %s, link: %s, data_rate: %s, solver_result: %s", prot_mode,
                 speed_grade, link, bps_text, joined);
  return modes;
}

// ---------------------------------------------------------------------------------------------
// Power-mode, power-rail and rail-voltage parameters.

namespace {

// Kinds whose power mode follows VCCER on Dravon and Tavik. The Pelgar list below holds the first
// four of them.
constexpr int k_dravon_power_mode_kinds[] = {11, 134, 136, 139, 161, 167, 170, 172, 173, 174, 175, 228};
constexpr int k_pelgar_power_mode_kinds[] = {11, 134, 136, 139};

template <size_t N>
bool contains(const int (&table)[N], int kind) {
  return std::find(std::begin(table), std::end(table), kind) != std::end(table);
}

// Pelgar power-mode index parameters by kind.
constexpr struct {
  int kind;
  CGA_ENUM_DATA_ENUM first;
  // Kind 136 is the one row with a second parameter, and both get the same mode.
  CGA_ENUM_DATA_ENUM second;  // CGA_ENUM_DATA_ENUM(0): none
} k_pelgar_power_mode_params[] = {
    {11, CGA_ENUM_PM_POWER_MODE_K11, CGA_ENUM_DATA_ENUM(0)},
    {134, CGA_ENUM_PM_POWER_MODE_K134, CGA_ENUM_DATA_ENUM(0)},
    {136, CGA_ENUM_PM_POWER_MODE_K136, CGA_ENUM_PM_POWER_MODE_INDEX_K136},
    {139, CGA_ENUM_PM_POWER_MODE_K139, CGA_ENUM_DATA_ENUM(0)},
    {161, CGA_ENUM_PM_POWER_MODE_K161, CGA_ENUM_DATA_ENUM(0)},
    {172, CGA_ENUM_PM_POWER_MODE_INDEX_K172, CGA_ENUM_DATA_ENUM(0)},
    {173, CGA_ENUM_PM_POWER_MODE_INDEX_K173, CGA_ENUM_DATA_ENUM(0)},
    {174, CGA_ENUM_PM_POWER_MODE_INDEX_K174, CGA_ENUM_DATA_ENUM(0)},
};

// Pelgar power-rail vectors by kind and supply.
constexpr struct {
  int kind;
  DEV_POWER_SUPPLY_ENUM supply;
  CGA_BITVEC_DATA_ENUM param;
} k_pelgar_power_rails[] = {
    {11, CUT_DW_SUPPLY_VCCET, CGA_BITVEC_PM_POWER_RAIL_K11},
    {134, CUT_DW_SUPPLY_VCCET, CGA_BITVEC_PM_POWER_RAIL_K134},
    {136, CUT_DW_SUPPLY_VCCER, CGA_BITVEC_PM_POWER_RAIL_K136},
    {139, CUT_DW_SUPPLY_VCCET, CGA_BITVEC_PM_POWER_RAIL_K139},
};

// Rail-voltage parameters: the kinds that carry each.
constexpr int k_vccet_kinds[] = {11, 167, 175, 228};
constexpr int k_vccer_kinds[] = {170};
// A kind can carry two rails: 170 is listed for VCCER and VCCEHT, 175 for VCCET and VCCEHT.
constexpr int k_vcceht_kinds[] = {170, 175};

// Writes a rail voltage to the kinds that carry it. Other kinds answer true unchanged, so the
// caller can offer an atom each supply in turn.
template <size_t N>
bool set_rail_param(CDB_ATOM_NODE* atom, const int (&kinds)[N], CGA_INT_DATA_ENUM param, const char* name, unsigned value) {
  CUT_DW_CHECK(atom != NULL);
  if (!contains(kinds, basic_type(atom))) return true;
  int current = 0;
  // The present value is compared before the atom is tested for being modifiable, so a locked atom
  // that already holds the right voltage passes.
  if (cga()->get_int_data(atom, param, &current) && current == static_cast<int>(value)) return true;
  // A locked atom with another voltage is an internal error, unlike in set_enum, where a refused
  // write goes unreported.
  if (!atom->is_modifiable()) fail(std::string("Unable to set ") + name + " parameter in KHD mode", __LINE__, k_source);
  cga()->set_int_data(atom, param, static_cast<int>(value));
  return true;
}

}  // namespace

bool CUT_DW_HSSI_PMA_UTIL::set_power_mode_param_for_hssi_atom(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                                             unsigned voltage_mv) const {
  CUT_DW_CHECK(atom != NULL);
  const DEV_FAMILY_ENUM family = current_family();
  const int kind = basic_type(atom);
  if (family == DEV_FAMILY_DRAVON || family == DEV_FAMILY_TAVIK10GX) {
    // These families have one mode parameter for the atom, and VCCER alone sets it; a call for
    // another supply changes nothing.
    if (contains(k_dravon_power_mode_kinds, kind) && supply == CUT_DW_SUPPLY_VCCER) {
      set_abstract_power_mode_param_for_hssi_atom(atom, supply, voltage_mv);
    }
  } else if (family == DEV_FAMILY_PELGAR) {
    // Pelgar atoms store the voltage itself, and the table in set_power_rail_for_hssi_atom decides
    // which supply counts for which kind.
    if (contains(k_pelgar_power_mode_kinds, kind)) set_power_rail_for_hssi_atom(atom, supply, voltage_mv);
  }
  return true;
}

bool CUT_DW_HSSI_PMA_UTIL::set_abstract_power_mode_param_for_hssi_atom(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                                                      unsigned voltage_mv) const {
  CUT_DW_CHECK(atom != NULL);
  const DEV_FAMILY_ENUM family = current_family();
  CUT_DW_CHECK_TEXT(family == DEV_FAMILY_DRAVON || family == DEV_FAMILY_TAVIK10GX || family == DEV_FAMILY_PELGAR,
                    "family_enum == DEV_FAMILY_DRAVON || family_enum == DEV_FAMILY_TAVIK10GX || family_enum == "
                    "DEV_FAMILY_PELGAR");
  const std::vector<int> millivolts = valid_supply_millivolts(supply, k_source);
  const auto it = std::find(millivolts.begin(), millivolts.end(), static_cast<int>(voltage_mv));
  // A voltage that the device does not list has no mode: nothing is written and the answer is
  // still true.
  if (it == millivolts.end()) return true;
  // The mode is the position in the device's list. If a device listed 950, 1030 and 1120 mV, then
  // 1030 would give mode 1.
  const int mode = static_cast<int>(it - millivolts.begin());
  // The modes are 0, 1 and 2, so a voltage at a fourth or later position has no mode to stand for.
  if (mode > 2) fail("Unknown power mode", __LINE__, k_source);
  if (family != DEV_FAMILY_PELGAR) {
    set_enum(atom, CGA_ENUM_PM_POWER_MODE_INDEX, mode);
    return true;
  }
  const int kind = basic_type(atom);
  for (const auto& row : k_pelgar_power_mode_params) {
    if (row.kind != kind) continue;
    set_enum(atom, row.first, mode);
    if (row.second != CGA_ENUM_DATA_ENUM(0)) set_enum(atom, row.second, mode);
  }
  return true;
}

bool CUT_DW_HSSI_PMA_UTIL::set_power_rail_for_hssi_atom(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                                       unsigned voltage_mv) const {
  CUT_DW_CHECK(atom != NULL);
  CUT_DW_CHECK_TEXT(current_family() == DEV_FAMILY_PELGAR, "family_enum == DEV_FAMILY_PELGAR");
  const std::vector<int> millivolts = valid_supply_millivolts(supply, k_source);
  if (std::find(millivolts.begin(), millivolts.end(), static_cast<int>(voltage_mv)) == millivolts.end()) return true;
  // A locked atom is passed over without an error, in contrast to set_rail_param.
  if (!atom->is_modifiable()) return true;
  const int kind = basic_type(atom);
  for (const auto& row : k_pelgar_power_rails) {
    // Kind and supply must both fit: kind 136 stores VCCER, and the kinds 11, 134 and 139 store
    // VCCET.
    if (row.kind != kind || row.supply != supply) continue;
    std::vector<bool> bits(12);
    // The voltage is stored in binary with the lowest bit first. 1030 mV is 1024 + 4 + 2, which
    // sets the bits 1, 2 and 10; twelve bits reach up to 4095 mV.
    for (unsigned i = 0; i < 12; ++i) bits[i] = ((voltage_mv >> i) & 1u) != 0;
    cga()->set_bitvec_data(atom, row.param, bits);
  }
  return true;
}

bool CUT_DW_HSSI_PMA_UTIL::set_power_supply_voltage_param_for_hssi_atom(CDB_ATOM_NODE* atom,
                                                                       DEV_POWER_SUPPLY_ENUM supply,
                                                                       unsigned value) const {
  // Hands the voltage to the setter of its supply. A supply without a parameter answers true, so
  // callers can pass each supply they have.
  CUT_DW_CHECK(atom != NULL);
  if (supply == CUT_DW_SUPPLY_VCCET) return set_vccet_param_for_hssi_atom(atom, value);
  if (supply == CUT_DW_SUPPLY_VCCER) return set_vccer_param_for_hssi_atom(atom, value);
  if (supply == CUT_DW_SUPPLY_VCCEHT) return set_vcceht_param_for_hssi_atom(atom, value);
  return true;
}

bool CUT_DW_HSSI_PMA_UTIL::set_vccet_param_for_hssi_atom(CDB_ATOM_NODE* atom, unsigned value) const {
  return set_rail_param(atom, k_vccet_kinds, CGA_INT_PM_POWER_RAIL_ET, "CGA_INT_PM_POWER_RAIL_ET", value);
}

bool CUT_DW_HSSI_PMA_UTIL::set_vccer_param_for_hssi_atom(CDB_ATOM_NODE* atom, unsigned value) const {
  return set_rail_param(atom, k_vccer_kinds, CGA_INT_PM_POWER_RAIL_ER, "CGA_INT_PM_POWER_RAIL_ER", value);
}

bool CUT_DW_HSSI_PMA_UTIL::set_vcceht_param_for_hssi_atom(CDB_ATOM_NODE* atom, unsigned value) const {
  return set_rail_param(atom, k_vcceht_kinds, CGA_INT_PM_POWER_RAIL_EHT, "CGA_INT_PM_POWER_RAIL_EHT", value);
}

// ---------------------------------------------------------------------------------------------
// Silicon revisions.

namespace {
const SILICON_REV_TABLE& dravon_table(DEV_DEVICE_ENUM device) {
  // Dravon stands first because the first family listed is the one used when neither the device
  // nor the current device belongs to the list.
  return silicon_rev_table(device, {DEV_FAMILY_DRAVON, DEV_FAMILY_TAVIK10GX});
}
}  // namespace

// The result is dropped on purpose: the call fills the cache, so later queries for the same family
// and directory find the table ready.
void CUT_DW_HSSI_PMA_UTIL::load_silicon_rev_map() { dravon_table(DEV_DEVICE_INVALID); }

CDB_SILICON_REV_ENUM CUT_DW_HSSI_PMA_UTIL::get_silicon_rev(DEV_DEVICE_ENUM device) {
  const std::map<int, int>& devices = dravon_table(device).device_to_revision;
  // An empty map means that no revisions could be read at all. That is an internal error, whereas
  // a single device without an entry gives -1 below.
  if (devices.empty()) fail("!cut_dw_device_to_silicon_rev.empty()", __LINE__, k_source);
  // A device that is no variant of another is its own base device.
  const DEV_DEVICE_ENUM base = DEV_PART_MANAGER().get_base_device_of(device);
  const auto it = devices.find(base != DEV_DEVICE_INVALID ? base : device);
  return it == devices.end() ? -1 : it->second;
}

CUT_DW_HSSI_PMA_UTIL::SILICON_REV_MATCH CUT_DW_HSSI_PMA_UTIL::match_silicon_rev(CDB_SILICON_REV_ENUM revision,
                                                                              DEV_DEVICE_ENUM device) {
  const SILICON_REV_TABLE& table = dravon_table(device);
  // The revision is looked up before the device, so when both are unknown the answer is
  // UNKNOWN_REVISION.
  const auto it = table.revision_to_device.find(revision);
  if (it == table.revision_to_device.end()) return SILICON_REV_MATCH::UNKNOWN_REVISION;
  if (it->second == device) return SILICON_REV_MATCH::MATCH;
  // The device differs from the one recorded for the revision. It is a mismatch if the table knows
  // the device at all, and otherwise the device is the unknown part.
  return table.device_to_revision.count(device) != 0 ? SILICON_REV_MATCH::MISMATCH : SILICON_REV_MATCH::UNKNOWN_DEVICE;
}

bool CUT_DW_HSSI_PMA_UTIL::is_silicon_rev_match_device(CDB_SILICON_REV_ENUM revision, DEV_DEVICE_ENUM device) {
  // Tested first because with an empty table each revision would look unknown, and the error would
  // blame the revision instead of the table that was not loaded.
  if (dravon_table(device).revision_to_device.empty()) {
    fail("Legality Check: Not load silicon revision and device map!", __LINE__, k_source);
  }
  // Turns the four results into yes or no: a mismatch is an ordinary false, while an unknown
  // revision or device is an internal error that names it.
  switch (match_silicon_rev(revision, device)) {
    case SILICON_REV_MATCH::MATCH: return true;
    case SILICON_REV_MATCH::MISMATCH: return false;
    case SILICON_REV_MATCH::UNKNOWN_REVISION:
      fail(cut_safe_printf_text("Legality Check: Not support this silicon revision=%d !", revision), __LINE__, k_source);
      return false;
    case SILICON_REV_MATCH::UNKNOWN_DEVICE:
      fail(cut_safe_printf_text("Legality Check: Not support this device=%s !",
                                DEV_PART_MANAGER().get_device_name_of(device).c_str()),
           __LINE__, k_source);
      return false;
  }
  return false;
}

bool CUT_DW_HSSI_PMA_UTIL::is_in_check_atom_type(CDB_ATOM_TYPE type) {
  for (const uint16_t checked : k_checked_types) {
    // Both sides are brought to int, so the stored 16-bit numbers and the atom type are compared
    // by value.
    if (static_cast<int>(checked) == static_cast<int>(type)) return true;
  }
  return false;
}
