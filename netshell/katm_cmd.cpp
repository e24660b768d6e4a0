// The netshell framework object: argument checks, project and design opening, the device check,
// the run step, the option table with its callbacks and the Tcl-script actions.
#include "netshell/katm_cmd.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "netshell/katm_debug.h"
#include "netshell/katm_msg_factories.h"
#include "netshell/katm_stop.h"
#include "netshell/katm_tcl.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_helpers.h"
#include "platform/base/gen_profile.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/base/text_words.h"
#include "platform/design/acf_manager.h"
#include "platform/design/asl_back_annotate.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_commit.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_import_check.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/rcf_writer.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_report_file.h"
#include "platform/messages/msg_safe_format.h"
#include "platform/netlist/a2c_interface.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cga_interface.h"

#ifndef NETSHELL_SCRIPT_DIR
#define NETSHELL_SCRIPT_DIR "scripts"
#endif

namespace {

bool post(MSG_POST* message) {
  return katm_post_message(message, nullptr);
}

// The revision's string assignment of `variable`, or null when unassigned.
const HDB_STRING_OPTION* string_assignment(const CMP_FACADE* facade, ACF_VARIABLE_TYPE_ENUM variable) {
  if (facade == nullptr || facade->get_revision_namespace() == nullptr) return nullptr;
  return HDB_STRING_OPTION::get_single_option(facade->get_revision_namespace(), variable, true);
}

// Whether zenal_allow_all_back_annotation opens every back-annotation type and --rcf. A value that
// is neither an on nor an off word counts as off, and is named once per process, so that a mistyped
// "onn" does not quietly leave only pin_device.
bool allow_all_back_annotation() {
  constexpr const char* k_switch = "zenal_allow_all_back_annotation";
  const bool on = static_cast<bool>(cfg_is_on(k_switch));
  const std::string value = cfg_get_value(k_switch);
  static std::once_flag warned;
  if (!on && !value.empty() && !platform::cfg_is_off_value(value)) {
    std::call_once(warned, [&] {
      post(make_WKATM_SWITCH_VALUE_IGNORED(std::string("switch ") + k_switch + " = \"" + value +
                                           "\" is neither on (on, true, 1, yes) nor off (off, false, 0, no); "
                                           "it counts as off"));
    });
  }
  return on;
}

// A developer note printed at most once per process per site, and only on an enabled KATM channel.
void katm_report_hack(std::atomic<bool>* once, const char* file, int line, const char* developer,
                      const char* tracking_case, const char* description) {
  platform::msg_report_hack("KATM", once, file, line, developer, tracking_case, description);
}

}  // namespace

namespace platform {

std::string katm_rcf_output_path(const std::string& project_dir, const std::string& file) {
  return FIO_PATH(project_dir).join(FIO_PATH(file)).fullpath();
}

namespace {

// The projects of the directory `dir` whose project file lists `revision`, in no particular order;
// project files that do not read are left out.
std::vector<std::string> projects_listing(const DIR_HANDLE& dir, const std::string& revision) {
  std::vector<std::string> listing;
  for (const KPF_PROJECT_FILE& project : kpf_read_project_files(dir)) {
    if (std::find(project.revisions.begin(), project.revisions.end(), revision) != project.revisions.end())
      listing.push_back(project.project);
  }
  return listing;
}

// The project of `dir` whose project file lists `revision`: <revision>.kpf first (a project and its
// first revision share their name), else the only other one that lists it. Empty, with *problem,
// when none or several do.
std::string project_listing(const DIR_HANDLE& dir, const std::string& revision, const std::string& settings,
                            std::string* problem) {
  std::vector<std::string> listing = projects_listing(dir, revision);
  if (std::find(listing.begin(), listing.end(), revision) != listing.end()) return revision;
  if (listing.size() == 1) return listing.front();
  std::sort(listing.begin(), listing.end());
  if (listing.empty()) {
    *problem = settings + " is the settings file of revision \"" + revision + "\", but no project file in " +
               (dir.path().empty() ? std::string(".") : dir.path()) + " lists that revision; " +
               k_katm_project_argument_forms;
  } else {
    std::string names;
    for (const std::string& name : listing)
      names += (names.empty() ? "" : ", ") + khd_project_file_name(name);
    *problem = settings + " is the settings file of revision \"" + revision +
               "\", which several projects list (" + names +
               "); name the project's .kpf file and the revision with -c";
  }
  return std::string();
}

}  // namespace

KATM_PROJECT_LOCATION katm_locate_project(const std::string& argument, const std::string& revision) {
  namespace fs = std::filesystem;
  KATM_PROJECT_LOCATION where;
  where.revision = revision;
  fs::path path(argument);
  std::string name;
  // The directory is opened first and once, as the system resolves the argument ("lnk/.." is the
  // directory above where lnk leads); everything below reads through that handle.
  std::string unopened;
  KHD_PROJECT_DIR as_dir = argument.empty() ? nullptr : khd_open_project(argument, &unopened);
  if (as_dir && as_dir->is_open()) {
    where.dir = path.string();
    where.project = std::move(as_dir);
    // ".", ".." and "dir/" name the directory they resolve to.
    name = khd_project_name_of(*where.project);
  } else {
    where.dir = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    where.project = khd_open_project(where.dir);
    if (path.extension() == ".ksf") {
      // A revision's settings file names its revision, and the project of its directory that lists it.
      const std::string settings_revision = path.stem().string();
      if (!khd_is_valid_design_name(settings_revision)) return where;
      if (!revision.empty() && revision != settings_revision) {
        where.problem = argument + " is the settings file of revision \"" + settings_revision +
                        "\", but -c names revision \"" + revision + "\"";
        return where;
      }
      where.revision = settings_revision;
      name = project_listing(*where.project, settings_revision, argument, &where.problem);
    } else {
      if (path.extension() == ".kpf") path.replace_extension();
      name = path.filename().string();
    }
  }
  if (khd_is_valid_design_name(name)) where.name = name;
  return where;
}

std::string katm_get_tcl_internal_fullpath() {
  const char* dir = std::getenv("NETSHELL_SCRIPT_DIR");
  return dir != nullptr && *dir != '\0' ? std::string(dir) : std::string(NETSHELL_SCRIPT_DIR);
}

std::unique_ptr<KHD_REVISION_LOCK> katm_acquire_revision_lock(const std::string& dir, const std::string& revision,
                                                              KHD_LOCK_MODE mode, std::string* error) {
  return katm_acquire_revision_lock(*khd_open_project(dir), revision, mode, error);
}

std::unique_ptr<KHD_REVISION_LOCK> katm_acquire_revision_lock(const DIR_HANDLE& project, const std::string& revision,
                                                              KHD_LOCK_MODE mode, std::string* error) {
  std::string problem;
  const std::chrono::milliseconds wait = khd_revision_lock_wait(&problem);
  if (!problem.empty()) {
    // Once per value: a script's commands each take the lock.
    static std::mutex mutex;
    static std::set<std::string> warned;
    std::unique_lock lock(mutex);
    if (warned.insert(problem).second) {
      lock.unlock();
      post(make_WKATM_SWITCH_VALUE_IGNORED(problem));
    }
  }
  bool busy = false;
  std::unique_ptr<KHD_REVISION_LOCK> lock = khd_lock_revision(
      project, revision, mode, wait, [](const std::string& text) { post(make_IKATM_WAITING_FOR_REVISION(text)); },
      error, &busy);
  // Waiting helps only when another run holds the revision; a project directory where no lock file
  // can be made (read-only) says so without sending the user to wait for nobody.
  if (!lock && busy && error != nullptr) {
    *error += ". Run it again when the other program has finished, or set the switch revision_lock_wait to the "
              "seconds to wait.";
  }
  return lock;
}

KATM_PROJECT_LOCATION katm_locate_for_command(const std::string& argument, const std::string& revision) {
  const KATM_FRAMEWORK* framework = KATM_FRAMEWORK::get_instance();
  std::string own;
  std::string own_revision;
  if (!argument.empty() && !framework->get_project().empty() &&
      (argument == framework->get_project() ||
       (framework->script_project(&own, &own_revision) && argument == own))) {
    KATM_PROJECT_LOCATION where = framework->location();
    if (!revision.empty()) where.revision = revision;
    return where;
  }
  return katm_locate_project(argument, revision);
}

KHD_PROJECT_DIR katm_project_dir(const std::string& dir) {
  const KATM_FRAMEWORK* framework = KATM_FRAMEWORK::get_instance();
  if (!framework->get_project().empty()) {
    const KATM_PROJECT_LOCATION& where = framework->location();
    if (where.project->is_open() && dir == where.project->path()) return where.project;
    // The run's directory by the name the argument gave it: the same directory, named so.
    if (where.project->is_open() && dir == where.dir) {
      const int fd = ::fcntl(where.project->fd(), F_DUPFD_CLOEXEC, 0);
      if (fd >= 0) return std::make_shared<const DIR_HANDLE>(fd, dir);
    }
  }
  DIR_HANDLE opened;
  if (!open_directory(dir, &opened)) return std::make_shared<const DIR_HANDLE>(-1, dir);
  return std::make_shared<const DIR_HANDLE>(opened.release(), dir);
}

bool katm_dir_lists_revision(const std::string& dir, const std::string& revision) {
  return katm_dir_lists_revision(*khd_open_project(dir), revision);
}

bool katm_dir_lists_revision(const DIR_HANDLE& project, const std::string& revision) {
  return !projects_listing(project, revision).empty();
}

std::string katm_listed_revision(const KATM_PROJECT_LOCATION& where) {
  KPF_PROJECT_FILE project;
  std::string unread;
  if (where.name.empty() ||
      !kpf_read_project_file(*where.project, khd_project_file_name(where.name), &project, &unread))
    return "";
  const std::string revision = where.revision.empty() ? project.default_revision : where.revision;
  if (!khd_is_valid_design_name(revision) ||
      std::find(project.revisions.begin(), project.revisions.end(), revision) == project.revisions.end())
    return "";
  return revision;
}

}  // namespace platform

// ---------------------------------------------------------------------------------------------------
// Framework object

KATM_FRAMEWORK* KATM_FRAMEWORK::get_instance() {
  static KATM_FRAMEWORK instance;
  return &instance;
}

KATM_FRAMEWORK::~KATM_FRAMEWORK() = default;

bool KATM_FRAMEWORK::changes_revision() const {
  return m_update_mif || !m_demotion_type.empty() || !m_rcf_file.empty();
}

bool KATM_FRAMEWORK::lock_revision(platform::KHD_LOCK_MODE mode) {
  if (m_revision_lock) {
    if (m_revision_lock->mode() == platform::KHD_LOCK_MODE::exclusive || mode == m_revision_lock->mode())
      return true;
    m_revision_lock.reset();  // shared, and an exclusive one is asked for
  }
  if (get_project().empty()) return true;
  const platform::KATM_PROJECT_LOCATION& where = location();
  if (where.name.empty()) return true;
  // A project or revision that does not exist is not locked: opening it reports what is wrong, and a
  // lock file would be left behind for a revision nobody has (or in a directory that is no project).
  const std::string revision = platform::katm_listed_revision(where);
  if (revision.empty()) return true;
  std::string error;
  m_revision_lock = platform::katm_acquire_revision_lock(*where.project, revision, mode, &error);
  if (!m_revision_lock) {
    set_message_file("", "", nullptr);  // the holder's
    post(make_EKATM_REVISION_LOCKED(error));
    return false;
  }
  // The message file is written last, whatever the action did: one that could not be replaced (a
  // link, which is never written through, or anything but a regular file) ends the run before it
  // reads or changes anything. It is judged, and written, in the project directory the run opened.
  const std::string name = platform::khd_message_file_name(revision, "netshell");
  const std::string message_file = FIO_PATH(where.project->path_of(name)).fullpath();
  std::string refusal;
  if (!platform::file_may_be_replaced_at(*where.project, name, &refusal)) {
    set_message_file("", "", nullptr);
    post(make_EKATM_PROJECT_OPEN_FAILED(get_project(), message_file + ": " + refusal));
    return false;
  }
  set_message_file(message_file, name, where.project, revision);
  platform::katm_test_wait_at("locked");
  return true;
}

void KATM_FRAMEWORK::set_message_file(const std::string& path, const std::string& name,
                                      platform::KHD_PROJECT_DIR dir, const std::string& revision) {
  // Under the save gate: a stop reads these on its own thread.
  const platform::KATM_SAVE_SCOPE gate;
  m_message_file = path;
  m_message_name = name;
  m_message_dir = std::move(dir);
  m_message_revision = revision;
}

bool KATM_FRAMEWORK::write_message_file(platform::MSG_FILE_RECORDER* recorder, std::string* error) {
  const platform::KATM_SAVE_SCOPE save;
  if (m_message_file.empty() || m_message_written) return true;
  m_message_written = true;
  // Asked of the lock registry, not of m_revision_lock: a stop writes the file on its own thread.
  std::string lost;
  const auto still_held = [&] {
    return !platform::KHD_REVISION_LOCK::lost(*m_message_dir, m_message_revision, &lost);
  };
  bool kept = false;
  if (recorder->write(*m_message_dir, m_message_name, still_held, &kept, error)) return true;
  if (kept) {
    *error = lost + "; the message file there stays, as the run that took the revision may have written it, "
                    "so this run's messages are only those shown here";
  }
  return false;
}

void KATM_FRAMEWORK::set_recorder(platform::MSG_FILE_RECORDER* recorder) {
  const platform::KATM_SAVE_SCOPE gate;
  m_recorder = recorder;
}

void KATM_FRAMEWORK::stop_run(int signal) {
  // A run whose message file is written has ended: the file holds its last message, and a stop
  // that comes now only ends the process.
  if (m_message_written) return;
  post(make_EKATM_RUN_STOPPED(platform::katm_stop_text(signal)));
  platform::katm_stop_message_posted();
  if (m_recorder == nullptr) return;
  std::string error;
  if (!write_message_file(m_recorder, &error)) {
    post(make_WKATM_MESSAGE_FILE_NOT_WRITTEN(std::filesystem::path(m_message_file).filename().string(), error));
  }
}

const platform::KATM_PROJECT_LOCATION& KATM_FRAMEWORK::location() const {
  std::pair<std::string, std::string> of(get_project(), get_cap());
  if (!m_located || of != m_location_of) {
    m_location = platform::katm_locate_project(of.first, of.second);
    m_location_of = std::move(of);
    m_located = true;
  }
  return m_location;
}

void KATM_FRAMEWORK::reset() {
  m_rcf_file.clear();
  m_rcf_dir.close();
  m_rcf_name.clear();
  m_rcf_where.clear();
  m_demotion_type.clear();
  m_update_mif = false;
  m_processed_mifs.clear();
  m_design = nullptr;
  m_tcl_script_action = false;
  m_bypass_project_open_failure = false;
  m_open_for_script = false;
  clear_added_assignments();
  m_facade.reset();
  m_revision_lock.reset();
  set_message_file("", "", nullptr);
  m_message_written = false;
  platform::katm_forget_saved();
  m_location = platform::KATM_PROJECT_LOCATION();
  m_location_of = {};
  m_located = false;
  set_tcl_mode(false);
}

bool KATM_FRAMEWORK::validate_arguments() {
  const std::string& project = get_project();
  if (!project.empty()) {
    // Only an option of this program's table asks for something to be done; the revision alone
    // does not.
    if (get_parsed_options().count_given_in(katm_get_options()) == 0) {
      post(make_EKATM_NO_OPTION_SPECIFIED());
      return false;
    }
    const platform::KATM_PROJECT_LOCATION& where = location();
    if (!where.problem.empty()) {
      post(make_EKATM_PROJECT_OPEN_FAILED(project, where.problem));
      return false;
    }
    if (where.name.empty()) {
      // A control character is shown by its code: the message names it and stays on its line.
      post(make_EKATM_INVALID_PROJECT_NAME(platform::control_characters_escaped(project)));
      return false;
    }
    // A mistyped name must not cost the project its files: refused before the run takes the lock,
    // reads the project or writes anything. Its directory is opened now, once: in the project through
    // the project directory's handle and never through a link below it.
    std::string refusal;
    if (!m_rcf_file.empty()) {
      // The file's name goes into the record of the change that writes it, a line of text: a name with
      // a control character cannot, and is refused here, saying which character.
      if (const std::string control = platform::control_character_text(m_rcf_file); !control.empty()) {
        post(make_EKATM_OUTPUT_IS_PROJECT_FILE(
            "rcf", "\"" + platform::control_characters_escaped(m_rcf_file) + "\": its name holds " + control +
                       ", which no name of a file the run writes may hold; name another file"));
        return false;
      }
      const std::string& dir = where.project->path().empty() ? where.dir : where.project->path();
      const std::string target = platform::katm_rcf_output_path(dir, m_rcf_file);
      if (!platform::khd_check_output(*where.project, target, platform::KHD_RUN_FILE_KIND::rcf,
                                      platform::katm_listed_revision(where), &refusal) ||
          !platform::khd_open_file_dir(*where.project, target, false, &m_rcf_dir, &m_rcf_name, &refusal)) {
        post(make_EKATM_OUTPUT_IS_PROJECT_FILE("rcf", refusal));
        return false;
      }
      const std::filesystem::path target_path(target);
      if (!platform::khd_path_in_project(*where.project,
                                         target_path.has_parent_path() ? target_path.parent_path().string() : "",
                                         &m_rcf_where))
        m_rcf_where.clear();
    }
    if (!get_cap().empty() && !platform::khd_is_valid_design_name(get_cap())) {
      post(make_EKATM_INVALID_FOCUS_ENTITY_NAME(platform::control_characters_escaped(get_cap())));
      return false;
    }
  } else if (!is_tcl_mode() || m_tcl_script_action) {
    post(make_EKATM_PROJECT_NAME_REQUIRED());
    return false;
  }
  if (is_tcl_mode()) {
    // The script runs in place of the actions: say so for each one asked for, so that none is
    // dropped without a word.
    const char* why = "a Tcl script (-t) runs instead of the actions; call update_mif from the script";
    if (m_update_mif) post(make_WKATM_ACTION_NOT_RUN("update_mif", why));
    if (!m_demotion_type.empty()) post(make_WKATM_ACTION_NOT_RUN("back_annotate=" + m_demotion_type, why));
    if (!m_rcf_file.empty()) post(make_WKATM_ACTION_NOT_RUN("rcf", why));
    platform::katm_dbm_attach(get_tcl_interpreter().get());  // for the -t script
  }
  return true;
}

bool KATM_FRAMEWORK::create_facade() {
  const platform::KATM_PROJECT_LOCATION& where = location();
  // The lock comes before the first read of the project, so that what a changing run reads is what
  // it writes back.
  if (!lock_revision(changes_revision() ? platform::KHD_LOCK_MODE::exclusive : platform::KHD_LOCK_MODE::shared))
    return false;
  std::string error;
  m_facade = CMP_FACADE::open(where.project, where.name, where.revision, &error);
  if (!m_facade) {
    // A project file that is not there at all: perhaps the argument is not what it should be.
    if (!where.name.empty() &&
        !platform::file_exists_at(*where.project, platform::khd_project_file_name(where.name)))
      error += "; " + std::string(platform::k_katm_project_argument_forms);
    if (m_bypass_project_open_failure) {
      post(make_WKATM_PROJECT_OPEN_BYPASSED(get_project(), error));
      return true;
    }
    post(make_EKATM_PROJECT_OPEN_FAILED(get_project(), error));
    return false;
  }
  for (const std::string& warning : m_facade->get_settings_warnings()) post(make_WKATM_SETTINGS_LINE_KEPT(warning));
  if (!apply_added_assignments()) return false;
  return KHD_ROOT::get().attach_facade(m_facade.get());
}

bool KATM_FRAMEWORK::apply_added_assignments() {
  HDB_NAMESPACE* settings = m_facade->get_revision_namespace();
  KORVAN_ASSERT_MODULE_TEXT(settings != nullptr, "KATM", "cap_inst != NULL");
  for (const auto& [variable, value] : get_added_assignments()) {
    const auto var = static_cast<ACF_VARIABLE_TYPE_ENUM>(variable);
    // A global assignment of the variable takes the value; otherwise a new one is added.
    HDB_ASSIGNMENT* existing = nullptr;
    for (const auto& assignment : settings->get_assignments()) {
      if (assignment->get_acf_type() == var && assignment->get_target().empty()) existing = assignment.get();
    }
    std::string error;
    bool ok = true;
    if (existing != nullptr) {
      ok = existing->get_value() == value || settings->set_assignment_value(existing, value, &error);
    } else {
      HDB_ASSIGNMENT_FIELDS fields;
      fields.variable = var;
      fields.value = value;
      ok = settings->add_assignment(fields, &error) != nullptr;
    }
    if (!ok) {
      post(make_EKATM_PROJECT_OPEN_FAILED(get_project(), error));
      return false;
    }
  }
  return true;
}

bool KATM_FRAMEWORK::open_design() {
  if (!m_facade) {
    // Only a bypassed open failure gets here; create_facade reported it.
    KORVAN_ASSERT_MODULE(m_bypass_project_open_failure, "KATM");
    return true;
  }
  KHD_ROOT& root = KHD_ROOT::get();
  if (!root.attach_facade(m_facade.get())) return false;
  // Back-annotation and the routing-constraints file work on the compiled design as much as the
  // memory update does, so any of the three loads it.
  if (m_demotion_type.empty() && !m_update_mif && m_rcf_file.empty() && !m_open_for_script) return true;

  static std::atomic<bool> hack_reported{false};
  katm_report_hack(&hack_reported, "katm_cmd", __LINE__, "netshell", "1",
                   "netshell should open_project() once an for all.");

  m_design = root.open_design("");
  KORVAN_ASSERT_MODULE(m_design != nullptr, "KATM");
  KHD_DATABASE_UTILS* db = m_design->get_database_utils();
  std::string error;
  bool loaded = false;
  {
    const GEN_PROFILER profile("KATM", "KATM::load_design", nullptr);
    loaded = db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{}, &error);
  }
  if (!loaded) {
    post(make_EKATM_SNAPSHOT_LOAD_FAILED(m_facade->get_revision_name(), error));
    return false;
  }
  platform::katm_test_wait_at("loaded");
  KHD_DESIGN_STATE* state = m_design->get_current_state();
  KORVAN_ASSERT_MODULE(state != nullptr && state->get_chip_entry() != nullptr, "KATM");
  m_facade->set_hdb(state->get_hdb(), 0);
  CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();

  // A family assignment that names no family is left to the device check, which reports it.
  if (const HDB_STRING_OPTION* family_opt = string_assignment(m_facade.get(), ACF_VAR_DEVICE_FAMILY)) {
    DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
    if (dstr_get_family_by_string(family_opt->get_value(), &family) && dstr_is_valid_family(family)) {
      m_facade->set_family(family);
      chip->set_base_family_enum(DEV_FAMILY_MANAGER().get_base_family_enum(family));
      chip->set_user_family_enum(family);
      DEV_PART_MANAGER parts;
      int part = parts.get_part_by_name(chip->get_part_name());
      if (parts.is_real_part(part)) {
        katm_debug_line("Reseting Facade's part_enum to %s", chip->get_part_name());
      } else {
        part = DEV_PART_GENERIC;
      }
      m_facade->set_part(part);
      chip->set_part_enum(part);
    }
  }
  cga_init_for(chip->get_user_family_enum());
  return katm_check_device_settings(m_facade.get());
}

bool KATM_FRAMEWORK::prepare_script(const std::vector<std::string>& script_args) {
  if (script_args.empty()) return true;
  platform::KATM_PROJECT_LOCATION where = platform::katm_locate_project(script_args.front(), get_cap());
  struct stat st {};
  if (where.name.empty() || !where.project->is_open() ||
      ::fstatat(where.project->fd(), platform::khd_project_file_name(where.name).c_str(), &st, 0) != 0 ||
      !S_ISREG(st.st_mode)) {
    return true;  // the script's arguments name no project: it runs without a design
  }
  // The run goes on with the directory opened here: no second look up of the argument.
  set_project(script_args.front());
  m_location = std::move(where);
  m_location_of = {get_project(), get_cap()};
  m_located = true;
  m_open_for_script = true;
  return create_facade() && open_design();
}

bool KATM_FRAMEWORK::script_project(std::string* project, std::string* revision) const {
  *project = get_project();
  *revision = get_cap();
  if (project->empty()) return true;
  const platform::KATM_PROJECT_LOCATION& where = location();
  if (!where.problem.empty()) {
    post(make_EKATM_PROJECT_OPEN_FAILED(*project, where.problem));
    return false;
  }
  // The scripts know project names, directories and .kpf files: a settings file becomes its project's.
  if (!where.name.empty() && std::filesystem::path(*project).extension() == ".ksf") {
    *project = platform::kpf_project_file_path(where.dir, where.name);
    *revision = where.revision;
  }
  return true;
}

bool KATM_FRAMEWORK::run_action() {
  return run_requested_action();
}

bool KATM_FRAMEWORK::run_requested_action() {
  const bool allow_all = allow_all_back_annotation();
  if (!m_demotion_type.empty() || (allow_all && !m_rcf_file.empty())) {
    const bool ok = katm_start_back_annotation(this, m_facade.get());
    // One action runs per call; the requests the back-annotation road leaves out are named.
    if (m_update_mif) {
      post(make_WKATM_ACTION_NOT_RUN(
          "update_mif", "only one action runs per call and back-annotation comes first; run it again with "
                        "--update_mif alone"));
    }
    if (!m_rcf_file.empty() && !allow_all) {
      post(make_WKATM_INCOMPATIBLE_WITH_KHD());
    } else if (!m_rcf_file.empty() && !m_demotion_type.empty() && gen_stricmp(m_demotion_type.c_str(), "routing") != 0) {
      post(make_WKATM_ACTION_NOT_RUN("back_annotate=" + m_demotion_type,
                                     "--rcf asks for the routing back-annotation, which ran instead"));
    }
    return ok;
  }
  if (m_update_mif) {
    // open_design loaded the latest snapshot, so the update works on it and commits the next one.
    // Without a design (the project open failure was bypassed) there is no file to process.
    if (m_design == nullptr) {
      post(make_EKATM_NO_MIFS_PROCESSED());
      return false;
    }
    const std::string& revision = m_design->get_revision();
    // The update saves a snapshot and with it a new version index; a database whose index is
    // missing was written by an unknown version, which the import check refuses as well: so is the
    // update, before it changes anything.
    // Asked in the db/ the snapshot was loaded from, which the commit writes in.
    std::string unopened;
    if (!m_design->get_database_utils()->has_version_index(&unopened)) {
      const std::string db_info = platform::khd_db_info_path(m_design->get_project_dir(), revision);
      post(make_EKATM_COMMIT_FAILED(
          revision, unopened.empty() ? db_info + " is missing: the version that wrote the database is unknown"
                                     : unopened));
      post(make_IKATM_NOTHING_SAVED(revision));
      return false;
    }
    // The update changes memory contents only: a design the import check refuses (names a
    // synthesis left twice, which a compile repairs) is neither better nor worse for it, and the
    // user asked for the update. It goes on; the warning says what an export and import would meet.
    const platform::KHD_IMPORT_CHECK check = platform::khd_check_netlist_for_import(
        m_design->get_current_state()->get_chip_entry()->get_atom_netlist());
    if (!check.passed())
      post(make_WKATM_DESIGN_FAILS_IMPORT_CHECK(revision, platform::khd_import_check_text(check)));
    // The files processed are reported only once the design that holds them is saved.
    std::unique_ptr<MSG_POST> report;
    bool updated = false;
    {
      const GEN_PROFILER profile("KATM", "KATM::update_mif", nullptr);
      updated = katm_update_mif(&report);
    }
    if (!updated) {
      post(make_IKATM_NOTHING_SAVED(revision));
      return false;
    }
    std::string error;
    bool committed = false;
    {
      // A stop waits for the commit to end, and then says what it saved.
      platform::KATM_SAVE_SCOPE save;
      platform::katm_test_wait_at("saving");
      const GEN_PROFILER profile("KATM", "KATM::commit_design", nullptr);
      KHD_SNAPSHOT id = KHD_NO_SNAPSHOT;
      committed = m_design->get_database_utils()->commit(&id, &error);
      if (committed) save.saved("snapshot " + std::to_string(id) + " of revision \"" + revision + "\"");
    }
    if (!committed) {
      post(make_EKATM_COMMIT_FAILED(revision, error));
      // A failed commit takes its snapshot back, unless it failed once its list was in place: then
      // its change is complete, and the next run puts the rest in place (the error says so).
      if (!m_design->get_database_utils()->commit_left_for_next_run()) post(make_IKATM_NOTHING_SAVED(revision));
      return false;
    }
    if (report) katm_post_message(report.release(), nullptr);
    return true;
  }
  // Neither a demotion type nor the update was asked for (a Tcl-script option, an accepted-only
  // option, or --rcf without the switch that allows it): nothing of this edition's run step applies.
  post(make_WKATM_INCOMPATIBLE_WITH_KHD());
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Back-annotation and the routing-constraints file

namespace {

// Back-annotation masks handed to the back-annotator; bit 14 adds delay chains.
constexpr uint32_t k_mask_pin_device = 0x1007;
constexpr uint32_t k_mask_lc = 0x8100F;
constexpr uint32_t k_mask_routing_with_delay_chains = 0x8500F;
constexpr uint32_t k_mask_routing = 0x8100F;
constexpr uint32_t k_mask_io = 0x101007;

// The back-annotator's answers that the program tells apart; any other is a failure.
constexpr int k_ba_success = 1;
constexpr int k_ba_node_location_not_supported = 4;
constexpr int k_ba_invalid_demotion_type = 6;

// Stores the back-annotated assignments in the settings file under the revision's write lock, as one
// change with the files `also` (the routing constraints of the project); `also_saved` names them
// for a stop's message.
bool store_back_annotated_assignments(const std::vector<platform::KHD_CHANGED_FILE>& also = {},
                                      const std::string& also_saved = "") {
  ACF_MANAGER* acf_mgr = ACF_MANAGER::get_acf_manager();
  KORVAN_ASSERT_MODULE_TEXT(acf_mgr != nullptr, "KATM", "acf_mgr != NULL");
  if (!acf_mgr->is_project_open()) {
    post(make_EKATM_BACK_ANNOTATION_WRITE_FAILED("no project is open"));
    return false;
  }
  ACF_REVISION_MANAGER* revision = acf_mgr->get_revision_manager();
  KORVAN_ASSERT_MODULE_TEXT(revision != nullptr, "KATM", "revision_mgr != NULL");
  const bool took_lock = !revision->is_write_locked() && revision->write_lock(false);
  if (!revision->is_write_locked()) {
    post(make_EKATM_BACK_ANNOTATION_WRITE_FAILED(revision->get_last_error()));
    return false;
  }
  platform::KATM_SAVE_SCOPE save;
  const bool stored = revision->write_back_assignments(true, false, also);
  const std::string why = revision->get_last_error();
  if (stored) {
    save.saved("the settings of revision \"" + acf_mgr->get_facade()->get_revision_name() + "\"");
    if (!also_saved.empty()) save.saved(also_saved);
  }
  if (took_lock) revision->write_unlock(true);
  if (!stored) {
    post(make_EKATM_BACK_ANNOTATION_WRITE_FAILED(why));
    return false;
  }
  return true;
}

}  // namespace

bool katm_start_back_annotation(KATM_FRAMEWORK* framework, CMP_FACADE* facade) {
  ACF_MANAGER* acf_mgr = ACF_MANAGER::get_acf_manager();
  KORVAN_ASSERT_MODULE_TEXT(acf_mgr != nullptr, "KATM", "acf_mgr");
  if (facade == nullptr) {
    // The project could not be opened (and the failure was bypassed): there is nothing to annotate.
    post(make_EKATM_BACK_ANNOTATION_NOT_SUPPORTED());
    return false;
  }
  if (acf_mgr->is_read_only()) {
    // Name the option that chose the road: --rcf alone selects back-annotation with the switch on.
    const bool by_rcf = framework->get_demotion_type().empty() ||
                        (!framework->get_rcf_file().empty() && allow_all_back_annotation());
    post(make_EKATM_KSF_IS_READ_ONLY(by_rcf ? "rcf" : "back_annotate"));
    return false;
  }
  const std::string& type = framework->get_demotion_type();
  if (type == "pin_device") return katm_run_back_annotation(facade, type, "");
  if (!allow_all_back_annotation()) {
    static std::atomic<bool> hack_reported{false};
    katm_report_hack(&hack_reported, "katm_cmd", __LINE__, "netshell", "2",
                     "back_annotation needs to be cleanup.");
    if (type == "io" || type == "lc" || type == "routing") {
      post(make_WKATM_ONLY_PIN_DEVICE_BACK_ANNOTATION_IN_KHD());
      return true;
    }
    post(make_EKATM_INVALID_DEMOTION_TYPE(type));
    return false;
  }
  if (!framework->get_rcf_file().empty())
    return katm_run_back_annotation(facade, "routing", framework->get_rcf_file());
  if (!type.empty()) return katm_run_back_annotation(facade, type, "");
  return false;
}

bool katm_run_back_annotation(CMP_FACADE* facade, const std::string& type, const std::string& file) {
  KORVAN_ASSERT_MODULE(facade != nullptr, "KATM");
  const std::string project_dir = facade->get_project_dir().fullpath();
  const std::string& revision = facade->get_revision_name();
  const std::string& text_a = facade->get_project_name();
  const std::string& text_b = facade->get_revision_name();

  uint32_t mask = 0;
  bool write_rcf = false;
  if (gen_stricmp(type.c_str(), "pin_device") == 0) {
    mask = k_mask_pin_device;
  } else if (gen_stricmp(type.c_str(), "lc") == 0) {
    mask = k_mask_lc;
  } else if (gen_stricmp(type.c_str(), "routing") == 0) {
    write_rcf = true;
    const bool delay_chains = cfg_is_on("katm_back_annotate_delay_chains_with_rcf") ||
                              asl_supports_delay_chain_back_annotation(project_dir, revision, text_a, text_b);
    mask = delay_chains ? k_mask_routing_with_delay_chains : k_mask_routing;
  } else if (gen_stricmp(type.c_str(), "io") == 0) {
    mask = k_mask_io;
  } else {
    post(make_EKATM_INVALID_DEMOTION_TYPE(type));
    return false;
  }

  KORVAN_ASSERT_MODULE_TEXT(facade->get_revision_namespace() != nullptr, "KATM", "cap_inst != 0");
  if (DEV_FAMILY_MANAGER().test_trait_of(facade->get_family(), DEV_FAMILY_TRAIT_HAS_ATOM_METADATA) &&
      A2C_INTERFACE::get_instance() == nullptr) {
    A2C_INTERFACE::create_instance();
  }

  int status = 0;
  if (asl_can_back_annotate(project_dir, revision, text_a, text_b) == k_ba_success) {
    status = asl_back_annotate(project_dir, revision, text_a, text_b, mask);
    if (status == k_ba_node_location_not_supported) {
      post(make_EKATM_NODE_LOCATION_BA_NOT_SUPPORTED());
      return false;
    }
    if (status == k_ba_invalid_demotion_type) {
      post(make_EKATM_INVALID_DEMOTION_TYPE(type));
      return false;
    }
  }
  if (status != k_ba_success) {
    katm_debug_line("back-annotation of %s failed (status %d): %s", type, status, platform::asl_last_error());
    post(file.empty() ? make_EKATM_BACK_ANNOTATION_NOT_SUPPORTED() : make_EKATM_RCF_NOT_SUPPORTED());
    // The general advice alone would hide a cause the back-annotator names (an atom whose name no
    // assignment or file line can hold, a placement the device lacks).
    if (const std::string& why = platform::asl_last_error(); !why.empty())
      post(file.empty() ? make_EKATM_BACK_ANNOTATION_REFUSED(type, why) : make_EKATM_RCF_WRITE_FAILED(file, why));
    return false;
  }
  // Routing constraints in the project go in place with the settings, so that a run killed between
  // the two files leaves neither; one outside the project (or of a name a change's record may not
  // hold) is written first.
  KATM_RCF_WITH_SETTINGS rcf;
  if (write_rcf && !katm_write_routing_constraints(facade, file, &rcf)) return false;
  // Success is reported only once the assignments are stored.
  if (!store_back_annotated_assignments(rcf.files, rcf.full_path)) return false;
  if (!rcf.files.empty()) post(make_IKATM_GENERATED_RCF_FILE(rcf.file));
  post(make_IKATM_SUCCESSFUL_BACK_ANNOTATION(type));
  return true;
}

bool katm_write_routing_constraints(CMP_FACADE* facade, std::string file, KATM_RCF_WITH_SETTINGS* with_settings) {
  KORVAN_ASSERT_MODULE(facade != nullptr, "KATM");
  CDB_CHIP_DB_ENTRY* chip_entry = facade->get_chip_entry();
  KORVAN_ASSERT_MODULE_TEXT(chip_entry != nullptr, "KATM", "chip_entry != 0");
  KORVAN_ASSERT_MODULE_TEXT(facade->get_revision_namespace() != nullptr, "KATM", "cap_inst != NULL");
  const auto user_family = static_cast<DEV_FAMILY_ENUM>(chip_entry->get_user_family_enum());
  KORVAN_ASSERT_MODULE_TEXT(user_family != DEV_FAMILY_INVALID, "KATM", "user_family != DEV_FAMILY_INVALID");
  KORVAN_ASSERT_MODULE_TEXT(user_family != DEV_FAMILY_GENERIC, "KATM", "user_family != DEV_FAMILY_GENERIC");
  if (!DEV_FAMILY_MANAGER().test_trait_of(user_family, DEV_FAMILY_TRAIT_HAS_RCF_SUPPORT)) {
    post(make_WKATM_FAMILY_HAS_NO_RCF_SUPPORT(dstr_get_user_string(user_family)));
    return true;
  }

  ACF_MANAGER* acf_mgr = ACF_MANAGER::get_acf_manager();
  KORVAN_ASSERT_MODULE_TEXT(acf_mgr != nullptr, "KATM", "acf_mgr != NULL");
  if (!acf_mgr->is_project_open()) {
    acf_mgr->open_project(facade->get_project_dir().fullpath(), facade->get_project_name(),
                          facade->get_revision_name(), false, true, true, true, true, true);
  }
  CDB_ATOM_NETLIST* netlist = chip_entry->get_atom_netlist();

  if (DMGR_UTILITY::get_current_device() == nullptr) {
    const int part = chip_entry->get_part_enum();
    if (part == DEV_PART_INVALID || part == DEV_PART_GENERIC) {
      DMGR_UTILITY::create_typical_device(user_family);
    } else {
      DMGR_UTILITY::create_device(part);
    }
    KORVAN_ASSERT_MODULE_TEXT(DMGR_UTILITY::get_current_device() != nullptr, "KATM", "device != 0");
  }

  std::unique_ptr<RCF_DRL_RCF_WRAPPER> rcf = rcf_drl_rcf_wrapper_factory();
  KORVAN_ASSERT_MODULE_TEXT(rcf != nullptr, "KATM", "rcf");
  if (cfg_is_on("rcf_dump_rtl", false)) rcf->set_rtl_dump_mode(true);
  rcf->set_chip_entry(chip_entry, 0);

  // The file --rcf names is written in the directory the run opened for it when it checked the
  // arguments (in the project never through a link below it); the default one in the project
  // directory the run opened.
  const KATM_FRAMEWORK* framework = KATM_FRAMEWORK::get_instance();
  const bool named = !file.empty();
  const platform::DIR_HANDLE& dir = named ? framework->get_rcf_dir() : *facade->get_project_handle();
  const std::string name =
      named ? framework->get_rcf_name() : platform::khd_rcf_file_name(facade->get_revision_name());
  const std::string full_path = FIO_PATH(dir.path_of(name)).fullpath();
  if (file.empty()) file = name;
  const std::string& where = named ? framework->get_rcf_where() : std::string(".");

  // A file the user named is no file of the revision, whose leftovers the lock removes: what a
  // killed run left beside it goes here, under this run's exclusive hold.
  platform::khd_remove_ended_writers_temp_files(dir, name);
  bool written = false;
  const bool collected = netlist != nullptr && rcf->collect_routing_constraints(netlist, false, 2);
  // In the project it goes in place with the settings as one change, where a change's record may
  // name it (a routing-constraints file, never a file of the run's own); elsewhere it is written first.
  if (collected && with_settings != nullptr && !where.empty() && dir.is_open() &&
      platform::khd_journal_may_name(facade->get_revision_name(), where, name, platform::KHD_COMMIT_KIND::decides)) {
    with_settings->files.push_back({&dir, where, name, rcf->to_text()});
    with_settings->file = file;
    with_settings->full_path = full_path;
    rcf->complete(true, full_path);
    return true;
  }
  if (collected) {
    katm_debug_line("rcf->write_all_routing_constraints_to_file(%s)", full_path);
    platform::KATM_SAVE_SCOPE save;
    written = rcf->write_all_routing_constraints_to_file(dir, name, netlist);
    if (written) {
      rcf->complete(true, full_path);
      save.saved(full_path);
    }
  }
  if (!written) {
    post(make_EKATM_RCF_WRITE_FAILED(
        file, netlist == nullptr ? std::string("the design has no netlist") : rcf->get_last_error()));
    return false;
  }
  post(make_IKATM_GENERATED_RCF_FILE(file));
  return true;
}

bool katm_check_device_settings(CMP_FACADE* facade) {
  KORVAN_ASSERT_MODULE(facade != nullptr, "KATM");
  KORVAN_ASSERT_MODULE(facade->get_revision_namespace() != nullptr, "KATM");
  // The chip entry, its device and the family assignment come from the user's files: their absence
  // is a user error, never an internal one.
  std::string error;
  if (!facade->check_chip_entry(&error)) {
    post(make_EKATM_DEVICE_SETTINGS_MISSING(error));
    return false;
  }
  DEV_FAMILY_ENUM assigned_family = DEV_FAMILY_INVALID;
  if (!facade->get_assigned_family(&assigned_family, &error)) {
    post(make_EKATM_DEVICE_SETTINGS_MISSING(error));
    return false;
  }
  CDB_CHIP_DB_ENTRY* chip = facade->get_chip_entry();
  const std::string compiled_name = chip->get_part_name();
  std::string assigned_name = compiled_name;
  if (const HDB_STRING_OPTION* device_opt = string_assignment(facade, ACF_VAR_DEVICE)) {
    assigned_name = device_opt->get_value();
  }
  katm_debug_line("About to read %s :", facade->get_settings_file_path());

  DEV_PART_MANAGER parts;
  const int compiled_part = parts.get_part_by_name(compiled_name);
  const bool compiled_known = parts.is_real_part(compiled_part);
  const int assigned_part = parts.get_part_by_name(assigned_name);
  const bool assigned_known = parts.is_real_part(assigned_part);
  const DEV_FAMILY_ENUM compiled_family = compiled_known
                                              ? parts.get_family_of(compiled_part)
                                              : static_cast<DEV_FAMILY_ENUM>(chip->get_user_family_enum());
  if (assigned_known) assigned_family = parts.get_family_of(assigned_part);

  bool device_ok = false;
  if (assigned_known) {
    const std::shared_ptr<const platform::DEV_DATA_INDEX> index = platform::dev_data_index();
    const platform::DEV_DEVICE_RECORD* device =
        index ? index->find_device(parts.get_device_of(assigned_part)) : nullptr;
    std::error_code ec;
    const bool installed = device != nullptr && std::filesystem::exists(device->path, ec);
    device_ok = installed && !parts.test_part_trait_of(assigned_part, DEV_PART_TRAIT_NOT_ASSIGNABLE);
  } else {
    device_ok = gen_stricmp(assigned_name.c_str(), "AUTO") == 0;
  }
  if (!device_ok) {
    post(make_EKATM_PART_NOT_VALID(assigned_name));
    return false;
  }
  if (assigned_known && compiled_known && assigned_part != compiled_part) {
    post(make_EKATM_PART_MISMATCH(parts.get_name_of(assigned_part), parts.get_name_of(compiled_part)));
    return false;
  }
  if (assigned_family != compiled_family) {
    post(make_EKATM_RUN_KSYN_WITH_FAMILY(dstr_get_user_string(assigned_family)));
    return false;
  }
  facade->set_family(assigned_family);
  chip->set_base_family_enum(DEV_FAMILY_MANAGER().get_base_family_enum(assigned_family));
  chip->set_user_family_enum(assigned_family);
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Tcl-script actions and option callbacks

namespace {

enum class SCRIPT_PROJECT_ARGS {
  NONE,        // no project arguments
  ALWAYS,      // "--project" and the project name even when it is empty
  WHEN_GIVEN,  // "--project" and "-c" only for names that were given
};

// Whether a script action changes the revision (and so locks it exclusively) or only reads it.
enum class SCRIPT_ACCESS { READS, CHANGES };

// Queues the script's arguments after any an earlier callback queued, and sources it under the
// revision lock. A failure is reported with the action's option, not the script's path, which is
// the program's business.
// `option` names the action in messages when it is not the script's own (an option that runs the
// script of another with a flag).
bool run_tcl_script_action(const char* script, SCRIPT_ACCESS access, bool sets_action_flag,
                           SCRIPT_PROJECT_ARGS project_args, const char* block_name = nullptr,
                           bool has_block_name = false, const char* option = nullptr) {
  KATM_FRAMEWORK* framework = KATM_FRAMEWORK::get_instance();
  if (!framework->lock_revision(access == SCRIPT_ACCESS::CHANGES ? platform::KHD_LOCK_MODE::exclusive
                                                                 : platform::KHD_LOCK_MODE::shared))
    return false;
  const std::string path =
      (std::filesystem::path(platform::katm_get_tcl_internal_fullpath()) / (std::string(script) + ".tcl"))
          .string();
  if (sets_action_flag) framework->set_tcl_script_action(true);
  std::string project;
  std::string revision;
  if (!framework->script_project(&project, &revision)) return false;
  if (project_args == SCRIPT_PROJECT_ARGS::ALWAYS ||
      (project_args == SCRIPT_PROJECT_ARGS::WHEN_GIVEN && !project.empty())) {
    framework->tcl_add_to_args_list("--project");
    framework->tcl_add_to_args_list(project);
  }
  if (project_args != SCRIPT_PROJECT_ARGS::NONE && !revision.empty()) {
    framework->tcl_add_to_args_list("-c");
    framework->tcl_add_to_args_list(revision);
  }
  if (has_block_name) {
    framework->tcl_add_to_args_list("--block_name");
    framework->tcl_add_to_args_list(block_name != nullptr ? block_name : "");
  }
  platform::katm_dbm_attach(framework->get_tcl_interpreter().get());
  std::vector<std::string> args = framework->get_tcl_args_list();
  framework->clear_tcl_args_list();
  const platform::KEXE_TCL_RESULT result = framework->get_tcl_interpreter().source_script(path, args);
  constexpr std::string_view prefix = "katm_";
  std::string_view action(option != nullptr ? option : script);
  if (action.substr(0, prefix.size()) == prefix) action.remove_prefix(prefix.size());
  // A script that succeeds may leave a text saying what it did; it is reported as the outcome.
  if (result.ok && !result.result.empty()) post(make_IKATM_SCRIPT_ACTION_DONE(std::string(action), result.result));
  if (!result.ok) {
    // The scripts name their action first; the message does already.
    std::string why = result.result;
    const std::string own_prefix = "netshell --" + std::string(action) + ": ";
    if (why.rfind(own_prefix, 0) == 0) why.erase(0, own_prefix.size());
    post(make_EKATM_SCRIPT_ACTION_FAILED(std::string(action), why));
  }
  return result.ok;
}

bool cb_back_annotate(KEXE_FRAMEWORK*, const char* value) {
  if (value != nullptr && *value != '\0') {
    KATM_FRAMEWORK::get_instance()->set_demotion_type(value);
    return true;
  }
  return run_tcl_script_action("katm_back_annotate", SCRIPT_ACCESS::CHANGES, true, SCRIPT_PROJECT_ARGS::ALWAYS);
}

bool cb_bypass_project_open_failure(KEXE_FRAMEWORK*, const char*) {
  KATM_FRAMEWORK::get_instance()->set_bypass_project_open_failure(true);
  return true;
}

bool cb_convert_partition(KEXE_FRAMEWORK*, const char*) {
  return run_tcl_script_action("katm_convert_partition", SCRIPT_ACCESS::CHANGES, false, SCRIPT_PROJECT_ARGS::WHEN_GIVEN);
}

bool cb_export_design(KEXE_FRAMEWORK*, const char*) {
  return run_tcl_script_action("katm_export_design", SCRIPT_ACCESS::READS, true, SCRIPT_PROJECT_ARGS::ALWAYS);
}

bool cb_import_design(KEXE_FRAMEWORK*, const char*) {
  return run_tcl_script_action("katm_import_design", SCRIPT_ACCESS::CHANGES, true, SCRIPT_PROJECT_ARGS::ALWAYS);
}

// The block export, for --export_partition and for the options that ask for a variant of it.
bool export_block_action(const char* value, const char* option) {
  return run_tcl_script_action("katm_export_block", SCRIPT_ACCESS::READS, true, SCRIPT_PROJECT_ARGS::ALWAYS,
                               value, true, option);
}

bool cb_export_partition(KEXE_FRAMEWORK*, const char* value) {
  return export_block_action(value, nullptr);
}

bool cb_import_partition(KEXE_FRAMEWORK*, const char* value) {
  return run_tcl_script_action("katm_import_block", SCRIPT_ACCESS::CHANGES, true, SCRIPT_PROJECT_ARGS::ALWAYS, value, true);
}

bool cb_export_pr_static_block(KEXE_FRAMEWORK*, const char* value) {
  katm_debug_printf(2, "%s", "Exporting PR block.");
  KATM_FRAMEWORK::get_instance()->tcl_add_to_args_list("--exclude_pr_subblocks");
  return export_block_action(value, "export_pr_static_block");
}

bool cb_name_obfuscation(KEXE_FRAMEWORK*, const char* value) {
  katm_debug_printf(2, "%s", "Turn on NAME OBFUSCATION mode.");
  KATM_FRAMEWORK::get_instance()->tcl_add_to_args_list("--name_obfuscation");
  return export_block_action(value, "name_obfuscation");
}

bool cb_extract_metadata(KEXE_FRAMEWORK*, const char*) {
  return run_tcl_script_action("katm_extract_metadata", SCRIPT_ACCESS::READS, false, SCRIPT_PROJECT_ARGS::NONE);
}

bool cb_rcf(KEXE_FRAMEWORK*, const char* value) {
  // An empty name would silently mean "no file", which turns the request into nothing at all.
  if (value == nullptr || *value == '\0') {
    post(make_EKATM_OPTION_VALUE_EMPTY("rcf", "the name of the .rcf file to write"));
    return false;
  }
  KATM_FRAMEWORK* framework = KATM_FRAMEWORK::get_instance();
  framework->set_rcf_file(value);
  framework->add_assignment(ACF_VAR_PROJECT_SETTING_1026, "NORMAL");
  return true;
}

bool cb_update_mif(KEXE_FRAMEWORK*, const char*) {
  KATM_FRAMEWORK::get_instance()->set_update_mif(true);
  return true;
}

bool cb_accept(KEXE_FRAMEWORK*, const char*) {
  return true;
}

constexpr const char* kHelpFile = "katm.options.hlp";
constexpr const char* kExportScript = "common/tcl/internal/katm_export_block.tcl";
constexpr const char* kImportScript = "common/tcl/internal/katm_import_block.tcl";

constexpr KEXE_OPTION_DEFINITION option(const char* name, const char* alias_of, const char* label,
                                        KEXE_OPTION_KIND kind, int flag, KEXE_OPTION_CALLBACK callback,
                                        const char* help_id, const char* script, const char* help_text,
                                        bool value_optional = false) {
  KEXE_OPTION_DEFINITION record;
  record.name = name;
  record.alias_of = alias_of;
  record.value_label = label;
  record.kind = kind;
  record.flag = flag;
  record.callback = callback;
  record.help_id = help_id;
  record.help_file = kHelpFile;
  record.script_flags[0] = script != nullptr ? 1 : 0;
  record.script_flags[1] = script != nullptr ? 1 : 0;
  record.script = script;
  record.help_text = help_text;
  record.value_optional = value_optional;
  return record;
}

const KEXE_OPTION_DEFINITION kKatmOptions[] = {
    option("app_description", nullptr, nullptr, KEXE_OPTION_DESCRIPTION, 1, nullptr, "APP_DESCRIPTION_ID",
           nullptr,
           "Compiler Database Interface: runs one action on a project revision's compiled database."),
    option("back_annotate", nullptr, "demotion type", KEXE_OPTION_STRING, 0, cb_back_annotate,
           "BACK_ANNOTATE_ID", nullptr,
           "Back-annotate placement into location assignments of the demotion type (pin_device, lc, routing, "
           "io).",
           true),
    option("bypass_project_open_failure", nullptr, nullptr, KEXE_OPTION_NONE, 1,
           cb_bypass_project_open_failure, "BYPASS_PROJECT_OPEN_FAILURE", nullptr,
           "Go on with a warning when the project cannot be opened."),
    option("compare_fit_to_asm", nullptr, nullptr, KEXE_OPTION_BOOL, 1, cb_accept, "FIT_TO_ASM_ID", nullptr,
           "Accepted; no action depends on it."),
    option("convert_partition", nullptr, nullptr, KEXE_OPTION_NONE, 0, cb_convert_partition,
           "CONVERT_PARTITION", nullptr, "Convert the partitions of the project (Tcl-script action)."),
    option("export_design", nullptr, nullptr, KEXE_OPTION_NONE, 0, cb_export_design, "EXPORT_DESIGN", nullptr,
           "Export the latest compiled snapshot of the revision (Tcl-script action)."),
    option("export_partition", nullptr, "value", KEXE_OPTION_STRING, 0, cb_export_partition,
           "EXPORT_PARTITION", kExportScript, "Export the named block (Tcl-script action)."),
    option("export_block", "export_partition", "value", KEXE_OPTION_STRING, 1, cb_export_partition,
           "EXPORT_PARTITION", kExportScript, nullptr),
    option("export_pr_static_block", nullptr, nullptr, KEXE_OPTION_NONE, 1, cb_export_pr_static_block,
           "EXPORT_PR_STATIC_BLOCK", nullptr,
           "Export the static block without its sub-blocks (Tcl-script action)."),
    option("exclude_core_blocks", "export_pr_static_block", nullptr, KEXE_OPTION_NONE, 1,
           cb_export_pr_static_block, "EXPORT_PR_STATIC_BLOCK", nullptr, nullptr),
    option("extract_metadata", nullptr, nullptr, KEXE_OPTION_NONE, 0, cb_extract_metadata, "EXTRACT_METADATA",
           nullptr, "Extract the design's metadata (Tcl-script action)."),
    option("import_design", nullptr, nullptr, KEXE_OPTION_NONE, 0, cb_import_design, "IMPORT_DESIGN", nullptr,
           "Import an exported design (Tcl-script action)."),
    option("import_partition", nullptr, "value", KEXE_OPTION_STRING, 0, cb_import_partition,
           "IMPORT_PARTITION", kImportScript, "Import the named block (Tcl-script action)."),
    option("import_block", "import_partition", "value", KEXE_OPTION_STRING, 1, cb_import_partition,
           "IMPORT_PARTITION", kImportScript, nullptr),
    option("modular_output", nullptr, nullptr, KEXE_OPTION_BOOL, 1, cb_accept, "MODULAR_OUTPUT_ID", nullptr,
           "Accepted; no action depends on it."),
    option("name_obfuscation", nullptr, nullptr, KEXE_OPTION_NONE, 1, cb_name_obfuscation, "NAME_OBFUCATION",
           nullptr, "Export with obfuscated names (Tcl-script action)."),
    option("rcf", nullptr, ".rcf file", KEXE_OPTION_FILE, 1, cb_rcf, "RCF_ID", nullptr,
           "Write the routing constraints of the fitted design to the file (relative to the project "
           "directory; never a file the project keeps)."),
    option("rcf_for_kic", nullptr, ".rcf file", KEXE_OPTION_FILE, 1, cb_accept, "RCF_FOR_KIC_ID", nullptr,
           "Accepted; no action depends on it."),
    option("read_settings_files", nullptr, nullptr, KEXE_OPTION_BOOL, 0, cb_accept, "DEFAULT_READ_ASSIGNMENT",
           nullptr, "Accepted; no action depends on it."),
    option("split_demo", nullptr, nullptr, KEXE_OPTION_BOOL, 1, cb_accept, "SPLIT_DEMO_ID", nullptr,
           "Accepted; no action depends on it."),
    option("update_mif", nullptr, nullptr, KEXE_OPTION_NONE, 0, cb_update_mif, "UPDATE_MIF_ID", nullptr,
           "Re-apply the memory-initialization files (MIF, HEX) to the compiled design and save it."),
    option("write_atom_file", nullptr, ".atm", KEXE_OPTION_FILE, 1, cb_accept, "WRITE_ATOM_FILE_ID", nullptr,
           "Accepted; no action depends on it."),
    option("write_hdbx_file", nullptr, ".hdbx", KEXE_OPTION_FILE, 1, cb_accept, "WRITE_HDBX_FILE", nullptr,
           "Accepted; no action depends on it."),
    option("write_placement_constraint", nullptr, nullptr, KEXE_OPTION_NONE, 1, cb_accept,
           "WRITE_PLACEMENT_CONSTRAINT_FILE_ID", nullptr, "Accepted; no action depends on it."),
    option("write_routing_constraint", nullptr, nullptr, KEXE_OPTION_NONE, 1, cb_accept,
           "WRITE_ROUTING_CONSTRAINT_FILE_ID", nullptr, "Accepted; no action depends on it."),
    option("write_settings_files", nullptr, nullptr, KEXE_OPTION_BOOL, 0, cb_accept,
           "DEFAULT_WRITE_ASSIGNMENT", nullptr, "Accepted; no action depends on it."),
    option("write_verilog_file", nullptr, ".vo", KEXE_OPTION_FILE, 1, cb_accept, "WRITE_VERILOG_FILE_ID",
           nullptr, "Accepted; no action depends on it."),
    {},
};

}  // namespace

const KEXE_OPTION_DEFINITION* katm_get_options() {
  return kKatmOptions;
}

int katm_main_callback(int argc, char** argv) {
  const KEXE_OPTION_DEFINITION* const tables[] = {kexe_get_tcl_options(), kexe_get_common_options(),
                                                  kcu_get_common_options(), katm_get_options(), nullptr};
  platform::MSG_FILE_RECORDER recorder;
  KATM_FRAMEWORK::get_instance()->set_recorder(&recorder);
  // A settings file that is there but cannot be read is named by the switch reader; one that is not
  // there at all would leave every switch at its default without a word.
  const char* ini = std::getenv("KORVAN_INI");
  std::error_code ec;
  if (ini != nullptr && *ini != '\0' && !std::filesystem::exists(ini, ec))
    post(make_WKATM_SETTINGS_FILE_MISSING(ini));
  const int code = kexe_standard_main(KATM_FRAMEWORK::get_instance(), tables, argc, argv);
  // Whichever step ended the run (a script action that failed included), a run that holds the
  // revision lock writes its messages; one refused the lock holds none and leaves the file alone.
  if (const std::string& file = KATM_FRAMEWORK::get_instance()->message_file(); !file.empty()) {
    std::string error;
    if (!KATM_FRAMEWORK::get_instance()->write_message_file(&recorder, &error)) {
      post(make_WKATM_MESSAGE_FILE_NOT_WRITTEN(std::filesystem::path(file).filename().string(), error));
    }
    platform::katm_test_wait_at("ending");
  }
  // The run's last write (its message file) is done: the next run on the revision may start.
  KATM_FRAMEWORK::get_instance()->release_revision_lock();
  KATM_FRAMEWORK::get_instance()->set_recorder(nullptr);
  return code;
}
