// The library's load-time set-up, in the one order of cut_load_steps.def: fatal-error handling, the
// memory tag "CUT", the message-id registrations, then the tables of the utilities. The members of
// the one load-time object are destroyed in reverse order when the library unloads, so the memory
// tag is the last of the library's objects to go.
#include "atomkit/core/cut_load.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "cut_msg_registration.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/base/exit_state.h"
#include "platform/messages/msg_debug.h"

namespace {

// The registrar is returned as a temporary of the member's own type, so it is built directly in
// the member of CUT_MSG_ID_REGISTRATIONS, without a copy or move.
MSG_ID_REGISTRAR make_registrar(CUT_MSG_REGISTRAR_KIND kind) {
  const CUT_MSG_ID_TABLE table = cut_msg_id_table(kind);
  return MSG_ID_REGISTRAR(table.ids, table.types, table.count);
}

// How each step's object is made; most are default-constructed.
template <typename T>
T build_step() {
  // Returning T{} builds the object in place inside CUT_LOAD_STEP::value. Types with deleted copy
  // operations, such as CUT_FATAL_ERROR_SETUP, depend on this; a named local here would not
  // compile for them.
  return T{};
}
template <>
MEM_INITIALIZER build_step<MEM_INITIALIZER>() {
  return MEM_INITIALIZER("CUT");
}
// The default T{} would leave all 388 elements zero, so this table comes from its builder instead.
template <>
CUT_WYS_TYPE_DEV_ELEMENTS build_step<CUT_WYS_TYPE_DEV_ELEMENTS>() {
  return cut_build_wys_type_dev_elements();
}

// Texts of the "Properties" symbol set: each property and the fields of its namespace.
struct PROPERTY_ROW {
  // Used twice: as a symbol within "Properties" and as the name of the property's own namespace.
  const char* property;
  std::vector<const char*> fields;
};
const std::vector<PROPERTY_ROW>& property_rows() {
  static const std::vector<PROPERTY_ROW> s_rows = {
      {"adc_noise_tolerant_non_user", {"non_user_pin_type", "user_pin_type"}},
      {"adc_noise_tolerant_user", {"user_pin_type"}},
      {"adc_pin_coupling_factor", {"current_strength", "io_std_internal_name", "property", "termination"}},
      {"adc_pin_type", {"pin_aux"}},
      {"lvds_ii_and_ti_rise", {"drive_strength", "io_std", "property", "slew_rate", "termination"}},
      {"lvds_max_ssn_total", {"iobank", "property"}},
      {"lvds_pkg_properties", {"property"}},
      {"lvds_rx_fvid_factor", {"property", "vid"}},
      {"lvds_rx_sw_pre", {"slew_rate"}},
      {"lvds_rx_sw_ssn_nor", {"iobank", "property"}},
      {"lvds_rx_sw_xtalk_nor", {"slew_rate"}},
      {"lvds_tx_tj_nor", {"iobank", "property"}},
  };
  return s_rows;
}

void write_stderr(const char* text) {
  size_t left = std::strlen(text);
  // write may take only part of the text, so the loop goes on with the rest. On an error or a zero
  // count it gives up, so that an unusable stderr cannot hold up the termination.
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

[[noreturn]] void cut_terminate_handler() {
  // A true answer means termination was already under way, for example when the flush below fails
  // badly. The handler then leaves at once without touching stdout again.
  if (main_terminate_called(true)) {
    write_stderr("\n*** Internal Error: Recursive termination requested.\n");
    ::_exit(2);
  }
  // _exit neither flushes stdio buffers nor runs static destructors, so buffered output would be
  // lost without this call.
  std::fflush(stdout);
  write_stderr("Fatal error: Program termination requested. The Korvan software will now exit.\n");
  ::_exit(2);
}

CUT_FATAL_ERROR_SETUP::CUT_FATAL_ERROR_SETUP() {
  // Leaving here keeps installed false, which makes the destructor leave the process's handler
  // alone.
  if (!main_eh_enabled()) return;
  previous = std::set_terminate(cut_terminate_handler);
  installed = true;
}

CUT_FATAL_ERROR_SETUP::~CUT_FATAL_ERROR_SETUP() {
  // A handler installed after ours belongs to someone else and stays.
  if (installed && std::get_terminate() == cut_terminate_handler) std::set_terminate(previous);
}

CUT_MSG_ID_REGISTRATIONS::CUT_MSG_ID_REGISTRATIONS()
    : main(make_registrar(CUT_MSG_REGISTRAR_MAIN)),
      rule(make_registrar(CUT_MSG_REGISTRAR_RULE)),
      aux(make_registrar(CUT_MSG_REGISTRAR_AUX)) {}

// The value is dropped: the call only makes the cached switch read its setting during this load
// step.
CUT_ACF_LOAD_TIME::CUT_ACF_LOAD_TIME() { debug_msg.get(); }

CUT_MISC_LOAD_TIME::CUT_MISC_LOAD_TIME() { no_prefit_adjustments.get(); }

CUT_ATOM_UTIL_LOAD_TIME::CUT_ATOM_UTIL_LOAD_TIME()
    : ff(KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE>::use("FF")),
      zelo(KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE>::use("ZELO")),
      hle(KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE>::use("HLE")),
      lab(KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE>::use("LAB")),
      lut_ff(KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE>::use("LUT_FF")),
      mlab(KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE>::use("MLAB")),
      debug_enabled_at_load(MSG_D::debug_messages_enabled(nullptr)) {
  // Both caches are members with default initialisers, so they are already built when the body
  // runs.
  print_ff_preserve_debug.get();
  ff_preserve_sanity_check.get();
}

CUT_PROPERTY_SYMBOLS::CUT_PROPERTY_SYMBOLS() : properties(KSYM::use_namespace("Properties")) {
  for (const PROPERTY_ROW& row : property_rows()) property_names.push_back(KSYM::use(properties, row.property));
  // Both passes follow the row order, so fields[i] belongs to property_names[i]: index 3 is
  // "adc_pin_type" with the single field "pin_aux".
  for (const PROPERTY_ROW& row : property_rows()) {
    const KSYM ns = KSYM::use_namespace(row.property);
    std::vector<KSYM>& own = fields.emplace_back();
    for (const char* field : row.fields) own.push_back(KSYM::use(ns, field));
  }
}

// Only the pointer is kept, and the destructor prints it again at unload, so the text must live as
// long as the library.
CUT_LOAD_STEP_TRACE::CUT_LOAD_STEP_TRACE(int step_number, const char* text) : step(step_number), what(text) {
  msg_local_debug("CUT", 3, "load step %d: %s", step, what);
}

// The trace is the last member of its step and so is destroyed first: this line appears before the
// step's value is torn down.
CUT_LOAD_STEP_TRACE::~CUT_LOAD_STEP_TRACE() { msg_local_debug("CUT", 3, "unload step %d: %s", step, what); }

const char* cut_load_step_text(int step) {
// Each row of the step list becomes one comparison; a number without a row falls through to the
// empty text.
#define CUT_LOAD_STEP_ROW(number, member, type, what) \
  if (step == (number)) return what;
#include "atomkit/core/cut_load_steps.def"
#undef CUT_LOAD_STEP_ROW
  return "";
}

template <typename T, int STEP>
CUT_LOAD_STEP<T, STEP>::CUT_LOAD_STEP() : value(build_step<T>()) {}

namespace {
// Constructing this object runs all the steps. The build_step specialisations must stay above it,
// since they have to be declared before their first use.
CUT_LOAD_TIME s_load_time;
}  // namespace

// No guard stands here: code that runs while the steps are still being built may read only the
// members of earlier steps.
CUT_LOAD_TIME& cut_load_time() { return s_load_time; }

const CUT_WYS_TYPE_DEV_ELEMENTS& cut_wys_type_dev_elements() { return s_load_time.wys_type_dev_elements.value; }
