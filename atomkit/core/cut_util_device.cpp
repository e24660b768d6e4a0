// CUT_UTIL: answers about the current device: element names, package pin names, the migration pin
// report and the check of the error-detection clock divisor.
#include <string>
#include <vector>

#include "atomkit/core/cut_util_internal.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/acf_types.h"

namespace {

// Answers questions about the device that DMGR_UTILITY holds as current: names of elements and
// package pins, the pins migration ties off, the allowed clock divisors and the I/O rates. The
// methods that need the device ask for it anew through this helper, so it is not cached between
// calls, and each decides for itself whether a missing device gives an empty answer or an internal
// error. The atom overload of get_marketing_name can create a device, which changes what the other
// methods answer afterwards. Messages come from the make_ factories and go out through a CUT_MSGR
// set to immediate.
const DEV_DEVICE* current_device() { return DMGR_UTILITY::get_current_device(); }

// Each string is read only after the description confirms that it holds that id. The order is user
// name, plain name, then a fixed text, so the result is readable even for an element without
// names.
std::string element_user_name(const DEV_ELEMENT_DESC& desc) {
  if (desc.is_valid_string_enum(DEV_ELEMENT_DESC_STRING_USER_NAME)) {
    return desc.get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME);
  }
  if (desc.is_valid_string_enum(DEV_ELEMENT_DESC_STRING_NAME)) return desc.get_string_data(DEV_ELEMENT_DESC_STRING_NAME);
  return "<name not available>";
}

// A pin without a user name gives "Unknown", so one unnamed pin does not stop the migration
// report.
std::string pin_name_or_unknown(const DEV_PKG_INFO& pkg, unsigned pin) {
  return pkg.is_valid_pin_string_enum(pin, DEV_PIN_STRING_USER_NAME)
             ? pkg.get_pin_string_data(pin, DEV_PIN_STRING_USER_NAME)
             : std::string("Unknown");
}

// A flag the package does not define for this pin counts as false; the validity test must come
// first, since it guards the read.
bool pin_bool(const DEV_PKG_INFO& pkg, unsigned pin, DEV_PIN_BOOL_DATA_ENUM id) {
  return pkg.is_valid_pin_bool_enum(pin, id) && pkg.get_pin_bool_data(pin, id);
}

}  // namespace

// Creates no device and raises no internal error, unlike the overload for atoms. No device or no
// basic info gives an empty string, while an element the device does not know gives the
// placeholder text, so a caller can tell the two apart.
std::string CUT_UTIL::get_marketing_name(const DEV_ELEMENT_ENUM& element) {
  const DEV_DEVICE* device = current_device();
  if (device == nullptr || device->get_basic_info() == nullptr) return std::string();
  const DEV_ELEMENT_DESC* desc = device->get_basic_info()->get_element_by_enum(element);
  return desc == nullptr ? "<name not available>" : element_user_name(*desc);
}

namespace {

// Without a current device, the typical device of the running compile's family is made current
// (it stays current after the call), unless the switch forbids it.
const DEV_DEVICE* current_or_typical_device() {
  // Built on the first call because it is a function-local static; the default of false permits
  // the creation.
  static const platform::CFG_CACHED_BOOL s_dont_create("cut_util_dont_create_device_when_null", false);
  const DEV_DEVICE* device = current_device();
  if (device != nullptr) return device;
  CUT_UTIL_CHECK_TEXT(!s_dont_create.get(), "device != NULL");
  // The design root always exists; the compile's facade is the one attached to it.
  const CMP_FACADE* facade = KHD_ROOT::get().get_facade();
  CUT_UTIL_CHECK(facade != NULL);
  const DEV_FAMILY_ENUM user_family = facade->get_family();
  // The family becomes the argument of the creation, so both the invalid marker and values from
  // DEV_FAMILY_MAX upwards are rejected first.
  CUT_UTIL_CHECK(user_family != DEV_FAMILY_INVALID && user_family < DEV_FAMILY_MAX);
  const bool device_created = DMGR_UTILITY::create_typical_device(user_family);
  CUT_UTIL_CHECK(device_created);
  // create_typical_device tells only whether it succeeded, so the new device is fetched by the
  // same lookup as before.
  device = current_device();
  CUT_UTIL_CHECK(device != NULL);
  return device;
}

}  // namespace

std::string CUT_UTIL::get_marketing_name(const CDB_ATOM_NODE* atom) {
  CUT_UTIL_CHECK(atom != NULL);
  // These two fixed answers come before the device lookup, so naming such an atom never creates a
  // device.
  if (atom->has_kind(CDB_KIND_GENERIC)) return "Generic PLL";
  if (atom->is_box()) return "Boundary Port";
  const DEV_DEVICE* device = current_or_typical_device();
  const DEV_BASIC_INFO* basic_info = device->get_basic_info();
  CUT_UTIL_CHECK(basic_info != NULL);
  const DEV_ELEMENT_ENUM element = platform::cut_atom_dev_element(atom);
  CUT_UTIL_CHECK(element != DEV_ELEMENT_INVALID);
  // The generic element is a legal result without a marketing name, so it must be caught before
  // the lookup, where a missing description is an internal error.
  if (element == dsym_get_generic_dev_element_enum()) return "N/A";
  const DEV_ELEMENT_DESC* element_desc = basic_info->get_element_by_enum(element);
  CUT_UTIL_CHECK(element_desc != NULL);
  // The atom's element answers with its user name only (no fallback to the plain name).
  return element_desc->get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME);
}

void CUT_UTIL::find_pin_user_name(unsigned pin, std::string* const name) {
  std::string* user_name = name;
  CUT_UTIL_CHECK(user_name != NULL);
  const DEV_DEVICE* device = current_device();
  // A missing device is folded into a null package, so the one check below covers both cases.
  const DEV_PKG_INFO* pkg_info = device != nullptr ? device->get_pkg_info() : nullptr;
  CUT_UTIL_CHECK(pkg_info != NULL);
  *name = pin_name_or_unknown(*pkg_info, pin);
}

// Sorts the pins of the device's pads into three lists, then posts one header for each list that
// is not empty, with a submessage per pin. Without a device, migration data or migratable parts it
// returns silently; once there are such parts, missing pad or package data is an internal error.
void CUT_UTIL::report_migration_io_info() {
  const DEV_DEVICE* device = current_device();
  if (device == nullptr) return;
  const DEV_MIGRATION_INFO* migration = device->get_migration_info();
  if (migration == nullptr || migration->get_number_of_migratable_parts() == 0) return;
  const DEV_PAD_INFO* pad_info = device->get_pad_info();
  const DEV_PKG_INFO* pkg_info = device->get_pkg_info();
  CUT_UTIL_CHECK(pad_info != NULL);
  CUT_UTIL_CHECK(pkg_info != NULL);
  std::vector<MSG_POST*> tristated, gnd, nc;
  for (unsigned id = 0; id < pad_info->get_number_of_pads(); ++id) {
    const DEV_PAD* pad = pad_info->get_pad(id);
    // A pad without a package pin has no pin to report.
    if (pad == nullptr || !pad->is_valid_int_enum(DEV_PAD_INT_PACKAGE_PIN)) continue;
    const int pin_value = pad->get_int_data(DEV_PAD_INT_PACKAGE_PIN);
    // Must precede the cast: -1 would become a huge unsigned pin number.
    if (pin_value < 0) continue;
    const auto pin = static_cast<unsigned>(pin_value);
    // Where the ground flag is defined it decides alone, and false ends this pad's turn. The
    // bonded test below is reached only by pads that do not define the flag.
    if (pad->is_valid_bool_enum(DEV_PAD_BOOL_MIGRATION_GND)) {
      if (!pad->get_bool_data(DEV_PAD_BOOL_MIGRATION_GND)) continue;
      // Either of two package flags moves the pin from the ground list to the tristated list.
      const bool tristate = pin_bool(*pkg_info, pin, static_cast<DEV_PIN_BOOL_DATA_ENUM>(8)) ||
                            pin_bool(*pkg_info, pin, DEV_PIN_BOOL_MIGRATION_TRISTATED_INPUT);
      (tristate ? tristated : gnd).push_back(make_ICUT_CUT_MIGRATION_PIN_NAME_SUB(pin_name_or_unknown(*pkg_info, pin)));
    } else if (pad->is_valid_bool_enum(DEV_PAD_BOOL_BONDED) && !pad->get_bool_data(DEV_PAD_BOOL_BONDED)) {
      nc.push_back(make_ICUT_CUT_MIGRATION_PIN_NAME_SUB(pin_name_or_unknown(*pkg_info, pin)));
    }
  }
  CUT_MSGR msgr;
  msgr.set_immediate();
  // Hangs the submessages under their header before the header is handed over, since the messenger
  // is set to immediate. The callers build the header from the size of the same list, so count and
  // entries agree.
  const auto post = [&msgr](std::vector<MSG_POST*>& subs, MSG_POST* header) {
    for (MSG_POST* sub : subs) header->add_msg(sub);
    msgr.add(header);
  };
  if (!tristated.empty()) post(tristated, make_ICUT_CUT_MIGRATION_PIN_IMPLEMENTED_AS_TRISTATED_INPUT(static_cast<int>(tristated.size())));
  if (!gnd.empty()) post(gnd, make_ICUT_CUT_MIGRATION_PIN_IMPLEMENTED_AS_GND(static_cast<int>(gnd.size())));
  if (!nc.empty()) post(nc, make_ICUT_CUT_MIGRATION_PIN_IMPLEMENTED_AS_NC(static_cast<int>(nc.size())));
}

// Accepts a power of two within the device's limits. Anything else posts an error, attached to the
// node when one is given, and returns false.
bool CUT_UTIL::check_crc_clock_divisor(int divisor, CDB_ATOM_NODE* node) {
  const DEV_DEVICE* device = current_device();
  CUT_UTIL_CHECK(device != NULL);
  const DEV_BASIC_INFO* basic = device->get_basic_info();
  // A device that does not define a limit gets the fallback, 1 below and 256 above.
  const int minimum =
      basic->is_valid_int_enum(DEV_BASIC_INFO_INT_CRC_OSC_DIVISOR_MIN) ? basic->get_int_data(DEV_BASIC_INFO_INT_CRC_OSC_DIVISOR_MIN) : 1;
  const int maximum =
      basic->is_valid_int_enum(DEV_BASIC_INFO_INT_CRC_OSC_DIVISOR_MAX) ? basic->get_int_data(DEV_BASIC_INFO_INT_CRC_OSC_DIVISOR_MAX) : 256;
  // A power of two has a single bit set, so divisor & (divisor - 1) is zero: 8 & 7 = 0 passes, 12
  // & 11 = 8 fails. The test for a positive value comes first because 0 would pass the bit test
  // and the lowest int would overflow in the subtraction.
  if (divisor > 0 && minimum <= divisor && divisor <= maximum && (divisor & (divisor - 1)) == 0) return true;
  cut_debug_printf(2, "%s", "*ERROR* Incorrect Oscillator Divider");
  MSG_POST* message = make_ECUT_CRC_INVALID_OSCILLATOR_DIVIDER_VALUE(divisor, minimum);
  CUT_MSGR msgr;
  msgr.set_immediate();
  if (node != nullptr) {
    msgr.add(message, node);
  } else {
    msgr.add(message);
  }
  return false;
}

namespace {

struct PROGRAMMING_MODE_ROW {
  int mode;
  ACF_ENUM_VALUE_ENUM value;
};
// The included list is expanded through the macro into rows, so a new mode is added there and not
// here. The search below takes the first match, so order matters if a mode occurs twice.
constexpr PROGRAMMING_MODE_ROW k_programming_modes[] = {
#define CUT_PROGRAMMING_MODE(mode, value) {mode, value},
#include "atomkit/core/cut_programming_modes.def"
#undef CUT_PROGRAMMING_MODE
};

}  // namespace

// A mode that is not listed and a value without text both give an empty string.
std::string CUT_UTIL::get_user_string(int mode) {
  for (const PROGRAMMING_MODE_ROW& row : k_programming_modes) {
    if (row.mode != mode) continue;
    const char* text = platform::acf_enum_value_to_string(row.value);
    // Building a std::string from a null pointer is undefined, hence the test.
    return text != nullptr ? std::string(text) : std::string();
  }
  return std::string();
}

// The pad node chooses between the two sets of rates and the input flag is passed on to the
// lookup. A standard the device has no rate for is an internal error, not a rate of zero.
int CUT_UTIL::get_max_io_rate(DEV_IO_STANDARD_ENUM standard, DTM_NODE_ENUM pad_node, bool input) {
  const DTM_NODE_ENUM hio_vio_enum = pad_node;
  CUT_UTIL_CHECK((hio_vio_enum == DTM_HPAD) || (hio_vio_enum == DTM_VPAD));
  const DEV_DEVICE* device = current_device();
  CUT_UTIL_CHECK(device != NULL);
  const DEV_IO_RATES* io_rates = device->get_sections().get_io_rates();
  CUT_UTIL_CHECK(io_rates != NULL);
  int mbps = 0;
  // Relies on the check at the top: whatever is not DTM_HPAD is looked up as VPAD.
  const bool known =
      io_rates->find_rate(standard, pad_node == DTM_HPAD ? DEV_IO_RATES::HPAD : DEV_IO_RATES::VPAD, input, &mbps);
  CUT_UTIL_CHECK_TEXT(known, "unknown IO standard");
  return mbps;
}
