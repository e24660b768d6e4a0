// The IO assignment check: OUTPUT_PIN_LOAD sections, then every user pin for an IO standard, a drive
// strength or termination and a slew rate, into the two report tables and their messages.
#include "cut_atom_io_assignment_legality.h"

#include <algorithm>

#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_cdr_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_profile.h"
#include "platform/design/cmp_facade.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_msg_location.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/report/rdb_report.h"

// The condition's source text becomes the message, so renaming a variable in a check changes what
// gets reported. The second macro takes the text separately, for checks whose wording must stay
// put although the variable is called something else, as in is_legal(). Neither depends on a debug
// build: the condition is tested in every configuration.
#define CUT_LEGALITY_ASSERT(cond) CUT_LEGALITY_ASSERT_TEXT(cond, #cond)
#define CUT_LEGALITY_ASSERT_TEXT(cond, text)                                                             \
  do {                                                                                                   \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_atom_io_assignment_legality", __LINE__);   \
  } while (0)

// Holds the checker between create_utility() and destroy_utility(), and is null outside that span.
CUT_ATOM_IO_ASSIGNMENT_LEGALITY* CUT_ATOM_IO_ASSIGNMENT_LEGALITY::s_instance = nullptr;

namespace {

const char k_missing_standard[] = "Missing I/O standard";
const char k_incomplete[] = "Incomplete set of assignments. Missing I/O standard, drive strength and slew rate assignments";
// A family with this trait gets a warning row for an output without a standard; a family without
// it gets an error and fails the check.
constexpr int k_trait_missing_standard_is_warning = 184;
// For this family a missing drive strength is worded as a missing termination setting. The wording
// changes, not the outcome.
constexpr int k_family_termination_wording = 29;
constexpr int k_reserved_programming_pin = 2;
// Termination capabilities of a standard's descriptor.
constexpr int k_termination_capabilities[] = {38, 39, 40, 41, 42, 43, 44, 46, 47, 49, 51, 53, 54, 56};
// Id of the descriptor's two-dimensional table whose first row is measured to see whether there is
// a slew rate to choose.
constexpr int k_slew_rates = 11;
// Termination assignments are stored under two option classes, so each list has to be searched
// through its matching class: this one as strings, the next as enums.
const ACF_VARIABLE_TYPE_ENUM k_termination_strings[] = {ACF_VAR_TERMINATION_1121, ACF_VAR_TERMINATION_1122};
const ACF_VARIABLE_TYPE_ENUM k_termination_enums[] = {ACF_VAR_TERMINATION_948, ACF_VAR_TERMINATION_949,
                                                      ACF_VAR_TERMINATION_950};

// The pin's instance name, which its assignments target. A netlist file may hold a pin whose name the
// name tree refused: it has no assignments of its own (lookups on no name find nothing), and its
// rows name it by its netlist text.
HDB_INSTANCE_NAME* main_iname(const CDB_ATOM_NODE* atom) { return platform::cut_get_atom_iname(atom); }

// How a row names the pin: the user's pin name, else the pin's netlist text, else its atom id.
std::string pin_text(const CDB_ATOM_NODE* pin, const HDB_INSTANCE_NAME* iname) {
  std::string text = pin->is_io_pad() ? CUT_ATOM_IO::get_user_pin_name(pin)
                                      : (iname != nullptr ? iname->get_hierarchy_path() : std::string());
  // Covers a pad with no user pin name as well as a pin with no instance name. If the netlist text
  // is empty too, a pin with id 57 is reported as "atom 57".
  if (text.empty()) text = pin->get_string_hpath();
  return text.empty() ? "atom " + std::to_string(pin->get_id()) : text;
}

// An id the descriptor does not recognise counts as a capability it lacks. The validity test has
// to come before the read.
bool desc_flag(const DEV_IO_STANDARD_DESC* desc, int id) {
  const auto e = static_cast<DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM>(id);
  return desc->is_valid_bool_enum(e) && desc->get_bool_data(e);
}

// The user's pin: the pad's boundary port when it has one, else the pad (null: no name, as above).
HDB_INSTANCE_NAME* user_pin_iname(const CDB_ATOM_NODE* pad) {
  const CDB_ATOM_NODE* bp = CUT_ATOM_IO::get_bp_from_io_pad(pad);
  return platform::cut_get_atom_iname(bp != nullptr ? bp : pad);
}

}  // namespace

// True means that nothing failed, which includes the case where the check is switched off. The
// checker lives for one run, so its queued messages and table pointers are not carried into the
// next design; the result is copied out before the object goes.
bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::check_legality(CMP_FACADE* facade, CDB_ATOM_NETLIST* netlist) {
  if (!cfg_is_on("enable_cut_atom_io_assignment_legality", true).value()) return true;
  CUT_ATOM_IO_ASSIGNMENT_LEGALITY* io_checker = create_utility(facade);
  CUT_LEGALITY_ASSERT(io_checker != NULL);
  const bool result = io_checker->work(netlist);
  destroy_utility();
  return result;
}

CUT_ATOM_IO_ASSIGNMENT_LEGALITY* CUT_ATOM_IO_ASSIGNMENT_LEGALITY::create_utility(CMP_FACADE* facade) {
  // The facade matters only when the instance is built. A second call before destroy_utility()
  // returns the existing checker, still bound to its first facade.
  if (s_instance == nullptr) s_instance = new CUT_ATOM_IO_ASSIGNMENT_LEGALITY(facade);
  return s_instance;
}

void CUT_ATOM_IO_ASSIGNMENT_LEGALITY::destroy_utility() {
  delete s_instance;
  s_instance = nullptr;
}

CUT_ATOM_IO_ASSIGNMENT_LEGALITY::CUT_ATOM_IO_ASSIGNMENT_LEGALITY(CMP_FACADE* facade) : m_facade(facade) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_LEGALITY_ASSERT(device != NULL);
  const DEV_FAMILY_ENUM family = device->get_basic_info()->get_family_enum();
  m_family_generates_errors = family_generates_errors(family);
  m_io_util = CUT_ATOM_IO::create_util(nullptr, family, false);
  // Messages added during the pin walk are held here until post() hands them over under one
  // summary.
  m_msgr = new CUT_MSGR(CUT_MSGR::QUEUE);
  // The table is indexed directly by the standard's enum value, so it must reach full size before
  // its raw pointer is passed on. Slots that the fill leaves alone stay null, which readers take
  // as no default descriptor.
  m_default_descs.assign(DEV_IO_STANDARD_MAX, nullptr);
  CUT_ATOM_IO::find_default_io_std_descriptor(m_default_descs.data(), device->get_pad_info());
}

CUT_ATOM_IO_ASSIGNMENT_LEGALITY::~CUT_ATOM_IO_ASSIGNMENT_LEGALITY() {
  // Already null after post(); this covers a checker destroyed with a warning still pending. The
  // report tables are not deleted here, as they were added to the report's folder.
  delete m_incomplete_warning;
  delete m_msgr;
  delete m_io_util;
}

// Load sections are checked first, then the pins, and post() comes last because is_legal() only
// gathers rows and queued messages. The value of post() can be dropped: a pin that queues an error
// has already made the result false.
bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::work(CDB_ATOM_NETLIST* netlist) {
  static GEN_PROFILE_BIN s_bin("CUT", "CUT_ATOM_IO_ASSIGNMENT_LEGALITY::work()", 1, "CUT");
  GEN_PROFILER profiler("CUT", "CUT_ATOM_IO_ASSIGNMENT_LEGALITY::work()", &s_bin);
  CUT_LEGALITY_ASSERT(netlist != NULL);
  bool result = check_output_pin_load_assignments();
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!atom->is_pin() || platform::cut_io::reserved_type(atom) != 0) continue;
    if (CUT_CDR_UTIL::is_hssi_differential_pin(atom, nullptr)) continue;
    // Evaluated into its own variable so that && cannot skip it; after a first failure the
    // remaining pins still get their rows.
    const bool legal = is_legal(atom);
    result = result && legal;
  }
  post();
  return result;
}

// Sends what the pin walk gathered: one warning however many warning rows there are, and one
// summary error carrying the queued per-pin errors. Returns false when at least one error was
// queued.
bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::post() {
  if (m_incomplete_warning != nullptr) {
    cut_post_and_delete_msg(m_incomplete_warning, nullptr);
    // The message was deleted by the call above, so the pointer is cleared to keep the destructor
    // from deleting it again.
    m_incomplete_warning = nullptr;
  }
  if (m_msgr->count(MSG_TYPE_ERROR, -1) == 0) return true;
  MSG_POST* summary = make_ECUT_CUT_ATOM_PINS_MISSING_IO_STANDARD();
  // Has to precede the posting, which also deletes the summary.
  m_msgr->transfer_to(summary);
  cut_post_and_delete_msg(summary, nullptr);
  return false;
}

// Every root section of the IO standard kind must be named after a standard the device code knows.
// Each unknown name is posted at once instead of being queued, so post() does not count it; the
// false result carries the failure, and the loop goes on to report the others.
bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::check_output_pin_load_assignments() {
  HDB_NAMESPACE* cap_inst = m_facade != nullptr ? m_facade->get_hdb() : nullptr;
  CUT_LEGALITY_ASSERT(cap_inst != nullptr);
  bool result = true;
  for (const auto& section : cap_inst->get_root_section()->get_sections()) {
    CUT_LEGALITY_ASSERT(section != NULL);
    if (section->get_kind() != ACF_SECTION_IO_STANDARD) continue;
    if (dstr_exists_dev_io_standard_enum_by_string(section->get_name())) continue;
    cut_post_and_delete_msg(make_ECUT_UNKNOWN_OUTPUT_PIN_LOAD_SECTION_ID(section->get_name()), nullptr);
    result = false;
  }
  return result;
}

// Returns false in one case: an output pin that lacks a standard but not everything else, on a
// family that generates errors. The other shortfalls add a warning row and return true. Below, s,
// d and w mean that standard, drive strength or termination, and slew rate are settled, either
// because the user set them or because the standard does not call for them.
bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::is_legal(CDB_ATOM_NODE* pin) {
  CUT_LEGALITY_ASSERT_TEXT(pin != NULL, "atom != NULL");
  CUT_LEGALITY_ASSERT_TEXT(pin->is_pin(), "atom->is_pin()");
  // The pin's standard is asked for by every predicate below: read it once for this call.
  m_standard_pin = nullptr;
  const DEV_IO_STANDARD_ENUM standard = get_io_standard(pin);
  // Set only after the lookup, since get_io_standard() answers from m_standard as soon as the pin
  // matches.
  m_standard_pin = pin;
  m_standard = standard;
  // Drops the cached standard on every return path. Without it, a predicate called later for the
  // same pin could answer with an assignment that has since changed.
  struct FORGET {
    CUT_ATOM_IO_ASSIGNMENT_LEGALITY* self;
    ~FORGET() { self->m_standard_pin = nullptr; }
  } forget{this};
  const bool s = standard != 0;
  // Either a current strength or a termination settles d. With neither set, d holds only if the
  // standard asks for neither. Without a standard both needs are true, so d stays false.
  bool d = atom_has_user_drive_strength_setting(pin);
  if (!d) {
    const bool needs_current = atom_needs_current_strength_setting(pin);
    const bool needs_termination = atom_needs_termination_setting(pin);
    d = !(needs_current || needs_termination);
  }
  const HDB_INSTANCE_NAME* iname = main_iname(pin);
  const bool w = HDB_INT_OPTION::get_single_option(iname, ACF_VAR_SLEW_RATE, true) != nullptr ||
                 !atom_needs_slew_rate_setting(pin);
  const int r = platform::cut_io::reserved_type(pin);
  const bool o = platform::cut_io::has_output(pin);
  const bool termination_wording = m_facade != nullptr && m_facade->get_family() == k_family_termination_wording;
  bool in_leg = false;
  bool out_leg = false;
  if (pin->is_io_pad()) {
    // The returned buffers are ignored; the calls are made for the flags they set. A pad with
    // either flag set is accepted without a row.
    if (platform::cut_io::has_input(pin)) CUT_ATOM_IO::get_input_buffer(pin, &in_leg);
    if (platform::cut_io::has_output(pin)) CUT_ATOM_IO::get_output_buffer(pin, &out_leg);
  }
  if (r == k_reserved_programming_pin || in_leg || out_leg) return true;
  // Tested before the output test, so an input pin with nothing assigned is also listed. It also
  // precedes the missing-standard test: an output with s, d and w all false gets this warning on
  // every family, while one with just a slew rate set goes on to the error or warning below.
  if (!s && !d && !w) return add_warning(pin, k_incomplete);
  // From here on only pins with an output matter; an input that has at least one of the three
  // settled needs nothing more.
  if (!o) return true;
  if (!s) {
    if (m_family_generates_errors) {
      add_error(pin, k_missing_standard);
      return false;
    }
    return add_warning(pin, k_missing_standard);
  }
  // The standard is known here, so only the wording is left to choose. With d false and w true the
  // row reads "Missing drive strength", or "Missing termination setting" for the
  // termination-worded family.
  if (d && w) return true;
  if (d) return add_warning(pin, "Missing slew rate");
  if (w) return add_warning(pin, termination_wording ? "Missing termination setting" : "Missing drive strength");
  return add_warning(pin, termination_wording ? "Missing termination setting and slew rate"
                                              : "Missing drive strength and slew rate");
}

// Zero stands for no standard throughout this class. Names that convert to a value outside the
// enum's range also become zero, so a nonzero result can index m_default_descs.
DEV_IO_STANDARD_ENUM CUT_ATOM_IO_ASSIGNMENT_LEGALITY::get_io_standard(CDB_ATOM_NODE* pin) {
  if (pin == m_standard_pin) return m_standard;
  const HDB_INSTANCE_NAME* iname = main_iname(pin);
  const HDB_STRING_OPTION* option = HDB_STRING_OPTION::get_single_option(iname, ACF_VAR_IO_STANDARD, true);
  // The pin's own assignment wins over the global default even when its value is empty, in which
  // case the pin has no standard.
  const std::string text = option != nullptr ? option->get_value() : get_global_string_assignment(ACF_VAR_DEFAULT_IO_STANDARD);
  if (text.empty()) return static_cast<DEV_IO_STANDARD_ENUM>(0);
  const DEV_IO_STANDARD_ENUM standard = m_io_util->get_io_standard(text.c_str());
  return standard < 0 || standard >= DEV_IO_STANDARD_MAX ? static_cast<DEV_IO_STANDARD_ENUM>(0) : standard;
}

std::string CUT_ATOM_IO_ASSIGNMENT_LEGALITY::get_global_string_assignment(ACF_VARIABLE_TYPE_ENUM variable) {
  HDB_NAMESPACE* cap_inst = m_facade != nullptr ? m_facade->get_hdb() : nullptr;
  CUT_LEGALITY_ASSERT(cap_inst != nullptr);
  // Looked up on the namespace itself, not on an instance. An unset variable yields an empty
  // string, which get_io_standard() reads as no standard.
  const HDB_STRING_OPTION* option = HDB_STRING_OPTION::get_single_option(cap_inst, variable, false);
  return option != nullptr ? option->get_value() : std::string();
}

bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::atom_has_user_io_standard_setting(CDB_ATOM_NODE* atom) {
  CUT_LEGALITY_ASSERT(atom != NULL);
  // A global default standard counts too, so this can be true for a pin with no assignment of its
  // own.
  return get_io_standard(atom) != 0;
}

bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::atom_has_user_current_strength_setting(CDB_ATOM_NODE* atom) {
  CUT_LEGALITY_ASSERT(atom != NULL);
  return HDB_STRING_OPTION::get_single_option(main_iname(atom), ACF_VAR_CURRENT_STRENGTH, true) != nullptr;
}

bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::atom_has_user_termination_setting(CDB_ATOM_NODE* atom) {
  CUT_LEGALITY_ASSERT(atom != NULL);
  const HDB_INSTANCE_NAME* iname = main_iname(atom);
  for (ACF_VARIABLE_TYPE_ENUM v : k_termination_strings) {
    if (HDB_STRING_OPTION::get_single_option(iname, v, true) != nullptr) return true;
  }
  for (ACF_VARIABLE_TYPE_ENUM v : k_termination_enums) {
    if (HDB_ENUM_OPTION::get_single_option(iname, v, true) != nullptr) return true;
  }
  return false;
}

bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::atom_has_user_drive_strength_setting(CDB_ATOM_NODE* atom) {
  CUT_LEGALITY_ASSERT(atom != NULL);
  return atom_has_user_current_strength_setting(atom) || atom_has_user_termination_setting(atom);
}

bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::atom_has_user_slew_rate_setting(CDB_ATOM_NODE* atom) {
  CUT_LEGALITY_ASSERT(atom != NULL);
  return HDB_INT_OPTION::get_single_option(main_iname(atom), ACF_VAR_SLEW_RATE, true) != nullptr;
}

// Without a standard the answer is yes, since nothing rules the setting out; without a descriptor
// it is no, since there are no choices to go by. Otherwise the standard must offer a real set of
// strengths, and a termination set by the user takes the place of one.
bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::atom_needs_current_strength_setting(CDB_ATOM_NODE* atom) {
  CUT_LEGALITY_ASSERT(atom != NULL);
  if (get_io_standard(atom) == 0) return true;
  const DEV_IO_STANDARD_DESC* desc = get_io_standard_desc(atom);
  if (desc == nullptr) return false;
  std::vector<int> strengths = desc->get_current_set();
  // Sorts a local copy so that the comparison ignores the descriptor's order: {3, 2} matches {2,
  // 3} and needs no setting, whereas {4, 8} does unless a termination is set.
  std::sort(strengths.begin(), strengths.end());
  if (strengths.empty() || strengths == std::vector<int>{2, 3}) return false;
  return !atom_has_user_termination_setting(atom);
}

// Mirror of the current strength test: one supported termination capability is enough to ask for a
// setting, and a current strength set by the user satisfies it.
bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::atom_needs_termination_setting(CDB_ATOM_NODE* atom) {
  CUT_LEGALITY_ASSERT(atom != NULL);
  if (get_io_standard(atom) == 0) return true;
  const DEV_IO_STANDARD_DESC* desc = get_io_standard_desc(atom);
  if (desc == nullptr) return false;
  for (int id : k_termination_capabilities) {
    // The first capability found decides, because the answer then depends only on the pin's
    // assignments and not on which capability it was.
    if (desc_flag(desc, id)) return !atom_has_user_current_strength_setting(atom);
  }
  return false;
}

bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::atom_needs_drive_strength_setting(CDB_ATOM_NODE* atom) {
  CUT_LEGALITY_ASSERT(atom != NULL);
  const bool current = atom_needs_current_strength_setting(atom);
  const bool termination = atom_needs_termination_setting(atom);
  return current || termination;
}

// A slew rate is wanted when the standard offers a choice and the user has set no termination.
// Only the first row is measured: three rates there call for a setting, a single one does not.
bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::atom_needs_slew_rate_setting(CDB_ATOM_NODE* atom) {
  CUT_LEGALITY_ASSERT(atom != NULL);
  if (get_io_standard(atom) == 0) return true;
  const DEV_IO_STANDARD_DESC* desc = get_io_standard_desc(atom);
  if (desc == nullptr) return false;
  const auto id = static_cast<DEV_IO_STANDARD_DESC_2D_INT_DATA_ENUM>(k_slew_rates);
  // The table may not exist for this descriptor, so the id is validated before the data is read.
  if (!desc->is_valid_2d_int_enum(id)) return false;
  const platform::DEV_INT_2D& rates = desc->get_2d_int_data(id);
  // No rows offers no choice, as one rate does.
  if (rates.empty() || rates.front().size() == 1) return false;
  return !atom_has_user_termination_setting(atom);
}

// A placed pin is judged by the descriptor of its own pad, which is specific to its location.
// Unplaced pins, UIB pads and placed pins whose pad yields no descriptor fall back to the default
// for the standard. Null means that no descriptor was found, and the predicates above then ask for
// nothing.
const DEV_IO_STANDARD_DESC* CUT_ATOM_IO_ASSIGNMENT_LEGALITY::get_io_standard_desc(CDB_ATOM_NODE* pin) {
  const DEV_IO_STANDARD_ENUM standard = get_io_standard(pin);
  if (standard == 0) return nullptr;
  if (pin->is_placed() && !(pin->is_io_pad() && CUT_ATOM_IO::is_uib_pad(pin))) {
    const DEV_PAD* pad = CUT_ATOM_IO::find_pad_from_io_node(pin);
    const DEV_IO_STANDARD_DESC* desc = pad != nullptr ? pad->get_io_standard_desc_by_enum(standard) : nullptr;
    if (desc != nullptr) return desc;
    cut_debug_printf(2, "Warning: missing I/O/standard descriptor for placed atom io_standard %d, atom_id=%d",
                     static_cast<int>(standard), static_cast<int>(pin->get_id()));
  }
  return get_default_io_standard_desc(pin);
}

// Tries the pin's standard first, then the chip's default standard. The result can therefore
// describe a different standard from the one assigned to the pin, and is null if neither has an
// entry.
const DEV_IO_STANDARD_DESC* CUT_ATOM_IO_ASSIGNMENT_LEGALITY::get_default_io_standard_desc(CDB_ATOM_NODE* pin) {
  const DEV_IO_STANDARD_DESC* desc = get_default_io_standard_desc(get_io_standard(pin));
  if (desc != nullptr) return desc;
  CUT_LEGALITY_ASSERT(nullptr != m_facade);
  const CDB_CHIP_DB_ENTRY* chip_db_entry = m_facade->get_chip_entry();
  if (chip_db_entry == nullptr) return nullptr;
  return get_default_io_standard_desc(static_cast<DEV_IO_STANDARD_ENUM>(chip_db_entry->get_default_io_standard()));
}

const DEV_IO_STANDARD_DESC* CUT_ATOM_IO_ASSIGNMENT_LEGALITY::get_default_io_standard_desc(
    DEV_IO_STANDARD_ENUM standard) const {
  // Guards the direct index, because the chip's default standard arrives through a cast without a
  // range check.
  if (standard < 0 || static_cast<size_t>(standard) >= m_default_descs.size()) return nullptr;
  return m_default_descs[standard];
}

bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::family_generates_errors(DEV_FAMILY_ENUM family) {
  return !DEV_FAMILY_MANAGER().test_trait_of(family,
                                             static_cast<DEV_FAMILY_TRAIT_ENUM>(k_trait_missing_standard_is_warning));
}

bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::family_generates_errors() const {
  // Asks about the facade's family, whereas is_legal() uses the flag that the constructor stored
  // for the current device's family.
  return family_generates_errors(m_facade != nullptr ? m_facade->get_family() : DEV_FAMILY_INVALID);
}

// Fixes the two-column layout, so add_error() and add_warning() must supply the pin name first and
// the reason second. The pointer kept is the one add_table() returns, and later rows go through
// it.
RDB_TABLE_OBJECT* CUT_ATOM_IO_ASSIGNMENT_LEGALITY::make_table(const char* name) {
  CUT_LEGALITY_ASSERT(nullptr != m_facade);
  RDB_TABLE_OBJECT* table = rdb_create_table(name, 2);
  table->set_header({"Pin Name", "Reason"});
  return m_facade->get_report()->get_current_folder()->add_table(table);
}

RDB_TABLE_OBJECT* CUT_ATOM_IO_ASSIGNMENT_LEGALITY::get_error_table() {
  // Created on first use, so a run without errors leaves no empty table in the report; the warning
  // table works the same way.
  if (m_error_table == nullptr) m_error_table = make_table("I/O Assignment Errors");
  return m_error_table;
}

RDB_TABLE_OBJECT* CUT_ATOM_IO_ASSIGNMENT_LEGALITY::get_warning_table() {
  if (m_warning_table == nullptr) m_warning_table = make_table("I/O Assignment Warnings");
  return m_warning_table;
}

// Records the pin twice, as a table row and as a queued message that waits for post(). The true
// returned means the error was recorded, not that the pin is legal; is_legal() returns false
// itself.
bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::add_error(const CDB_ATOM_NODE* pin, const std::string& reason) {
  RDB_TABLE_OBJECT* table = get_error_table();
  HDB_INSTANCE_NAME* iname = main_iname(pin);
  const std::string pin_name = pin_text(pin, iname);
  table->add_row(rdb_create_row({pin_name, reason}));
  MSG_POST* msg = make_ECUT_CUT_ATOM_PIN_MISSING_IO_STANDARD(pin_name);
  platform::hdb_add_msg_location(msg, iname);
  m_msgr->add(msg);
  return true;
}

// Unlike an error, a warning adds a row but no message per pin. The true returned is passed on by
// is_legal() as its verdict, so warnings do not fail the check.
bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::add_warning(const CDB_ATOM_NODE* pin, const std::string& reason) {
  RDB_TABLE_OBJECT* table = get_warning_table();
  // A pad's row is tied to its boundary port when it has one, so that the entry refers to the
  // user's pin.
  HDB_INSTANCE_NAME* iname = pin->is_io_pad() ? user_pin_iname(pin) : main_iname(pin);
  const std::string pin_name = pin_text(pin, iname);
  RDB_ROW row;
  row.push_back(rdb_create_table_element_from_iname(iname, pin_name));
  row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>(reason));
  table->add_row(std::move(row));
  // Made by the first warning and shared by the rest: ten incomplete pins give ten rows and one
  // message, which post() sends.
  if (m_incomplete_warning == nullptr) m_incomplete_warning = make_WCUT_CUT_ATOM_PINS_WITH_INCOMPLETE_IO_ASSIGNMENTS();
  return true;
}
