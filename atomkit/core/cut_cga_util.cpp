// The cut_cga_ accessors: typed attribute reads with presets or internal errors, definedness tests,
// checked writes, and the regression-test store's general-section reader.
#include "cut_cga_util.h"

#include <bit>

#include "cut_debug.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/tst_regtest.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/symbols/ktl_enum.h"

namespace {

constexpr const char* kModule = "CUT";
constexpr const char* kSource = "cut_cga_util";
constexpr const char* kSwitch = "cut_cga_util_show_debug_msg";

// Physical implementation under which failure texts name the primitive.
constexpr int kNamePhysImpl = 1;

// The line is the caller's __LINE__, so a report points at the accessor that failed and not at
// this helper. Callers count on control not coming back: neither the getters' policy nor the
// setters have a path after it.
[[noreturn]] void cga_internal_error(const std::string& text, int line) {
  MSG_INTERNAL_ERROR::report(text.c_str(), kModule, kSource, line);
}

// Every accessor needs a selected family; without one the call is a programming error of the caller.
const CGA_INTERFACE& current_cga() {
  // The family is asked for anew on each call and not remembered, so an accessor follows a change
  // of the current interface.
  const CGA_INTERFACE* cga = cut_get_cga();
  if (cga == nullptr) MSG_INTERNAL_ERROR::report("cga_current_interface() != 0", kModule, kSource, __LINE__);
  return *cga;
}

std::string failure_text(const char* format, const CDB_ATOM_NODE* atom) {
  // A null atom skips the type lookup, and a missing name becomes "<unknown>", so the format's %s
  // does not receive a null pointer. With kGetInt and a null atom the text reads "Failed getting
  // CGA int data for <unknown> atom".
  const char* primitive =
      atom == nullptr ? nullptr : WYS_INFO::get_string_name(atom->get_wysiwyg_type(), kNamePhysImpl);
  return cut_safe_printf_text(format, primitive == nullptr ? "<unknown>" : primitive);
}

// The failure policy of every getter: an internal error, or a debug line when the switch is on.
void report_failed_get(const char* format, const CDB_ATOM_NODE* atom, bool may_be_undefined,
                       const platform::CFG_CACHED_BOOL& show_debug, int line) {
  // This call does not return, so the debug line below is reached only when the caller accepts an
  // undefined attribute.
  if (!may_be_undefined) cga_internal_error(failure_text(format, atom), line);
  // The finished text goes in as an argument, not as the format, so a percent sign in a
  // primitive's name is printed as it stands.
  if (show_debug.get()) cut_debug_printf(2, "%s", failure_text(format, atom).c_str());
}

// Each of these formats holds exactly one %s, which failure_text fills with the primitive name; a
// changed text must keep it.
constexpr const char* kGetBool = "Failed getting CGA bool data for %s atom";
constexpr const char* kGetInt = "Failed getting CGA int data for %s atom";
constexpr const char* kGetUint = "Failed getting CGA unsigned int data for %s atom";
constexpr const char* kSetBool = "Failed setting CGA bool data for %s atom";
constexpr const char* kSetInt = "Failed setting CGA int data for %s atom";
constexpr const char* kSetUint = "Failed setting CGA unsigned int data for %s atom";

// The int and dword getters share one cached switch, as they share their texts.
const platform::CFG_CACHED_BOOL& int_switch() {
  // Built on the first call, so the switch object adds no work to the loading of the library.
  static const platform::CFG_CACHED_BOOL s_show(kSwitch, false);
  return s_show;
}

}  // namespace

CGA_INTERFACE* cut_get_cga() {
  return cga_current_interface();
}

bool cut_cga_get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM which, bool may_be_undefined) {
  static const platform::CFG_CACHED_BOOL s_show(kSwitch, false);
  // The preset is the result of a tolerated failure when the interface leaves value alone. A false
  // answer therefore does not tell an undefined attribute from a false one;
  // cut_cga_bool_data_is_defined does.
  bool value = false;
  if (!current_cga().get_bool_data(atom, which, &value)) {
    report_failed_get(kGetBool, atom, may_be_undefined, s_show, __LINE__);
  }
  return value;
}

int cut_cga_get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM which, bool may_be_undefined) {
  // An attribute may itself hold -1, so a caller that passes may_be_undefined and must know the
  // difference asks cut_cga_int_data_is_defined.
  int value = -1;
  if (!current_cga().get_int_data(atom, which, &value)) {
    report_failed_get(kGetInt, atom, may_be_undefined, int_switch(), __LINE__);
  }
  return value;
}

uint32_t cut_cga_get_dword_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM which, bool may_be_undefined) {
  // The bits are kept, not the number: a stored -2 comes out as 4294967294, and the int getter's
  // preset -1 as 0xFFFFFFFF.
  return std::bit_cast<uint32_t>(cut_cga_get_int_data(atom, which, may_be_undefined));
}

unsigned cut_cga_get_uint_data(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM which, bool may_be_undefined) {
  static const platform::CFG_CACHED_BOOL s_show(kSwitch, false);
  unsigned value = 0xFFFFFFFFu;
  if (!current_cga().get_uint_data(atom, which, &value)) {
    report_failed_get(kGetUint, atom, may_be_undefined, s_show, __LINE__);
  }
  return value;
}

int cut_cga_get_int_vec_data(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM which, int index,
                             bool may_be_undefined) {
  static const platform::CFG_CACHED_BOOL s_show(kSwitch, false);
  int value = -1;
  // A negative index would wrap to a huge unsigned one; it names no element.
  if (index < 0 || !current_cga().get_int_vec_data(atom, which, static_cast<unsigned>(index), &value)) {
    // Set again because a refused read may already have written to value; a tolerated failure then
    // gives -1 in each case.
    value = -1;
    report_failed_get(kGetInt, atom, may_be_undefined, s_show, __LINE__);
  }
  return value;
}

bool cut_cga_bool_data_is_defined(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM which) {
  bool value = false;
  // The interface's success flag is the answer and the value read is dropped. An undefined
  // attribute raises no error here, but a call with no family selected still does.
  return current_cga().get_bool_data(atom, which, &value);
}

bool cut_cga_int_data_is_defined(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM which) {
  int value = -1;
  return current_cga().get_int_data(atom, which, &value);
}

bool cut_cga_dword_data_is_defined(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM which) {
  // Dwords live under the int ids, so one test serves both views.
  return cut_cga_int_data_is_defined(atom, which);
}

bool cut_cga_uint_data_is_defined(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM which) {
  unsigned value = 0;
  return current_cga().get_uint_data(atom, which, &value);
}

bool cut_cga_enum_data_is_defined(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM which) {
  KTL_ENUM_BASE value;
  return current_cga().get_enum_data(atom, which, &value);
}

void cut_cga_set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM which, bool value) {
  // Setters take no may_be_undefined: a refused write ends in an internal error, so a caller that
  // gets control back knows the interface accepted the value.
  if (!current_cga().set_bool_data(atom, which, value))
    cga_internal_error(failure_text(kSetBool, atom), __LINE__);
}

void cut_cga_set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM which, int value) {
  if (!current_cga().set_int_data(atom, which, value))
    cga_internal_error(failure_text(kSetInt, atom), __LINE__);
}

void cut_cga_set_dword_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM which, uint32_t value) {
  // The counterpart of the dword getter: 0xFFFFFFFF is stored as -1 and reads back with the same
  // bits. A failure carries the int text.
  cut_cga_set_int_data(atom, which, std::bit_cast<int>(value));
}

void cut_cga_set_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM which, unsigned value) {
  if (!current_cga().set_uint_data(atom, which, value))
    cga_internal_error(failure_text(kSetUint, atom), __LINE__);
}

bool cut_tst_get_general_value(const std::string& key, std::string& value) {
  return tst_get_value(platform::TST_GENERAL_SECTION, key, value);
}
