// The netshell framework object, its option table and option callbacks, and the main callback that
// hands them to the executable framework's standard main.
//
// A run: the standard main parses the command line against the framework's tables and
// katm_get_options(), fires the callbacks (which record the requested action in the framework object
// or source a Tcl-script action at once), then calls validate_arguments, create_facade, open_design
// and run_action of KATM_FRAMEWORK::get_instance() in this order.
//
// The project on the command line is a project name in the working directory, a project directory
// ("examples/tiny" opens examples/tiny/tiny.kpf; ".", ".." and a trailing slash name the directory
// they resolve to), the path of a .kpf file (which opens the project it names, also when the
// project's name differs from its directory's) or the path of a revision's settings file
// ("examples/tiny/tiny.ksf": the project of its directory that lists that revision, and the
// revision itself unless -c names it too).
//
// A run holds the revision lock (platform/design/khd_revision_lock.h) from before it reads the
// project until its last write: exclusively when it changes the revision (memory update,
// back-annotation, routing-constraints file, the importing script actions), shared otherwise. A
// second run waits for it, at most as long as the switch revision_lock_wait says (30 s by
// default), with a message, then stops with an error naming the holder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "netshell/katm_mif_update.h"
#include "platform/base/dir_handle.h"
#include "platform/design/khd_commit.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_revision_lock.h"
#include "platform/framework/kexe_framework.h"

class CMP_FACADE;
class KHD_DESIGN;

namespace platform {
class MSG_FILE_RECORDER;
// Where a project argument points: the project directory, the project's name and the revision the
// run works on ("" for the project's default). The name is empty when it is no valid design name,
// or when the argument cannot name a project at all; `problem` then says why (a settings file whose
// revision no project of its directory lists, or that contradicts the revision -c names).
struct KATM_PROJECT_LOCATION {
  std::string dir;
  std::string name;
  std::string revision;
  std::string problem;
  // The project directory as the system resolves `dir`, opened once (khd_open_project): every file
  // of the project is reached relative to it. Never null; closed when the directory cannot be
  // opened (its files then read as missing).
  KHD_PROJECT_DIR project;
};
}  // namespace platform

class KATM_FRAMEWORK : public KEXE_FRAMEWORK {
 public:
  // The process's framework object, made on first use.
  static KATM_FRAMEWORK* get_instance();
  ~KATM_FRAMEWORK() override;

  bool validate_arguments() override;
  bool create_facade() override;
  bool open_design() override;
  bool run_action() override;
  // Script mode: when the script's first argument names an existing project, opens it and loads its
  // latest snapshot before the script runs, so the package's commands find the design.
  bool prepare_script(const std::vector<std::string>& script_args) override;

  // The project and revision the Tcl-script actions are given: the command line's, a revision's
  // settings file given as the project turned into its project file and revision. False after
  // posting why when the project argument names no project (a settings file no project lists).
  bool script_project(std::string* project, std::string* revision) const;

  // Forgets everything a run recorded and closes the project, so that one process can run several
  // command lines (tests do).
  void reset();

  // Takes the revision lock of the project on the command line in `mode` (a held shared lock is
  // given up for an exclusive one). True without a project, or when the project file does not
  // read (opening it reports that); false after posting an error when the lock is refused, or when
  // the run's message file is one it could not replace (a link, anything but a regular file).
  bool lock_revision(platform::KHD_LOCK_MODE mode);
  // The message file the run writes at its end (<project dir>/<revision>.netshell.kmsg): set once
  // it holds the revision lock, whatever the action then does; empty while it holds none (a run
  // refused the lock leaves the file to the run that holds it).
  const std::string& message_file() const { return m_message_file; }
  // Writes what `recorder` holds as the run's message file, relative to the project directory the
  // run opened; false with *error. Nothing to write (true) while message_file() is empty, or once it
  // was written. A run whose lock file lost its name meanwhile (KHD_REVISION_LOCK::still_held) may
  // have let another run take the revision and write its messages: it replaces no file there, and
  // writes its own only where none is.
  bool write_message_file(platform::MSG_FILE_RECORDER* recorder, std::string* error);
  // The recorder of the run's messages (katm_main_callback's), for a stop's message file; null when
  // none records.
  void set_recorder(platform::MSG_FILE_RECORDER* recorder);
  // Ends the run stopped by `signal` (katm_stop.h, on the stop thread, while no save goes on): posts
  // the stop's error and writes the message file when the run holds the revision lock and has not
  // written it yet.
  void stop_run(int signal);
  // Where the command line's project argument points, located and opened once per run: the
  // revision lock, the facade, the designs, the message file and the script actions all reach the
  // project's files through location().project.
  const platform::KATM_PROJECT_LOCATION& location() const;
  // The command line asks for a change of the revision (memory update, back-annotation, routing
  // constraints).
  bool changes_revision() const;
  // Gives the revision lock back once the run has written everything, its message file included;
  // the end of every run calls it, whichever step ended the run, so no lock outlives the run (nor
  // the lock registry at exit).
  void release_revision_lock() { m_revision_lock.reset(); }

  CMP_FACADE* get_facade() const { return m_facade.get(); }
  KHD_DESIGN* get_design() const { return m_design; }

  const std::string& get_rcf_file() const { return m_rcf_file; }
  // The directory of the file --rcf names and its name there, opened once when the arguments are
  // checked (in the project through the project's handle, never through a link below it); closed
  // while no --rcf was given.
  const platform::DIR_HANDLE& get_rcf_dir() const { return m_rcf_dir; }
  const std::string& get_rcf_name() const { return m_rcf_name; }
  // That directory below the project ("." for the project directory), or "" when the file lies
  // outside it: a file in the project goes in place with the settings, as one change.
  const std::string& get_rcf_where() const { return m_rcf_where; }
  void set_rcf_file(const std::string& file) { m_rcf_file = file; }
  const std::string& get_demotion_type() const { return m_demotion_type; }
  void set_demotion_type(const std::string& type) { m_demotion_type = type; }
  bool get_update_mif() const { return m_update_mif; }
  void set_update_mif(bool on) { m_update_mif = on; }
  bool get_tcl_script_action() const { return m_tcl_script_action; }
  void set_tcl_script_action(bool on) { m_tcl_script_action = on; }
  // The memory-initialization files the current update processed (katm_mif_update.h).
  KATM_MIF_LIST& get_processed_mifs() { return m_processed_mifs; }
  bool get_bypass_project_open_failure() const { return m_bypass_project_open_failure; }
  void set_bypass_project_open_failure(bool on) { m_bypass_project_open_failure = on; }

 private:
  KATM_FRAMEWORK() = default;
  // The run step's roads: back-annotation, memory update, or nothing.
  bool run_requested_action();
  // Applies the project assignments the options added (rcf) to the revision's settings.
  bool apply_added_assignments();
  // Sets (or, with "", clears) the run's message file: its path for messages, its name in `dir`, and
  // the revision whose lock the run holds.
  void set_message_file(const std::string& path, const std::string& name, platform::KHD_PROJECT_DIR dir,
                        const std::string& revision = "");

  std::string m_rcf_file;
  platform::DIR_HANDLE m_rcf_dir;
  std::string m_rcf_name;
  std::string m_rcf_where;
  std::string m_demotion_type;
  bool m_update_mif = false;
  KATM_MIF_LIST m_processed_mifs;
  KHD_DESIGN* m_design = nullptr;  // owned by the design root
  bool m_tcl_script_action = false;
  bool m_bypass_project_open_failure = false;
  bool m_open_for_script = false;
  std::unique_ptr<platform::KHD_REVISION_LOCK> m_revision_lock;
  std::string m_message_file;
  std::string m_message_name;  // its name in the project directory
  platform::KHD_PROJECT_DIR m_message_dir;
  std::string m_message_revision;
  bool m_message_written = false;
  platform::MSG_FILE_RECORDER* m_recorder = nullptr;
  // The located project and the (project, revision) arguments it was located for.
  mutable platform::KATM_PROJECT_LOCATION m_location;
  mutable std::pair<std::string, std::string> m_location_of;
  mutable bool m_located = false;
  std::unique_ptr<CMP_FACADE> m_facade;
};

// The program's own option table, ended by an all-zero record.
const KEXE_OPTION_DEFINITION* katm_get_options();

// Checks the compiled device and family of the facade's loaded design against the revision's
// assignments; posts an error and answers false on any mismatch.
bool katm_check_device_settings(CMP_FACADE* facade);

// Back-annotation (netshell --back_annotate, and --rcf): the entry that checks the settings and the
// demotion type, the run for one type, and the routing-constraints file. Each answers false after
// posting an error.
bool katm_start_back_annotation(KATM_FRAMEWORK* framework, CMP_FACADE* facade);
bool katm_run_back_annotation(CMP_FACADE* facade, const std::string& type, const std::string& file);
// The routing-constraints file of a back-annotation that goes in place with the settings: the
// changed file, its name as the user gave it and its path.
struct KATM_RCF_WITH_SETTINGS {
  std::vector<platform::KHD_CHANGED_FILE> files;
  std::string file;
  std::string full_path;
};
// Writes the file now, or, with `with_settings` and a file in the project, collects its text there
// for the change that stores the settings (the "generated" message is then the caller's).
bool katm_write_routing_constraints(CMP_FACADE* facade, std::string file,
                                    KATM_RCF_WITH_SETTINGS* with_settings = nullptr);

// Hands the four option tables and the framework object to the standard main; returns its exit code.
// A run that took the revision lock of an existing project leaves its messages, its errors included,
// in <project dir>/<revision>.netshell.kmsg, whether it succeeds or fails.
int katm_main_callback(int argc, char** argv);

namespace platform {
// Locates a project argument and opens its directory. `revision` is the one -c gave ("" when none).
KATM_PROJECT_LOCATION katm_locate_project(const std::string& argument, const std::string& revision = "");
// What the project argument may be, for the messages of a project that cannot be found.
inline constexpr const char* k_katm_project_argument_forms =
    "the project argument is a project name in the working directory, a project directory, the path of "
    "the project's .kpf file or of a revision's .ksf settings file";

// The file --rcf FILE writes: a relative name is the project directory's, an absolute one stands.
// The run checks it against its own files (khd_check_output) before it starts.
std::string katm_rcf_output_path(const std::string& project_dir, const std::string& file);

// The directory of the in-house Tcl scripts of the script actions: $NETSHELL_SCRIPT_DIR when set,
// else the directory the program was built with.
std::string katm_get_tcl_internal_fullpath();

// The revision lock as this program takes it: waiting at most what the switch revision_lock_wait
// says (a bad value is warned about once, and the default applies), with a message while it waits.
// Null with *error naming the lock file and the holder when refused. Within the process the lock is
// counted, so a command run under the run's own lock is granted it at once.
std::unique_ptr<KHD_REVISION_LOCK> katm_acquire_revision_lock(const std::string& dir, const std::string& revision,
                                                              KHD_LOCK_MODE mode, std::string* error);
std::unique_ptr<KHD_REVISION_LOCK> katm_acquire_revision_lock(const DIR_HANDLE& project, const std::string& revision,
                                                              KHD_LOCK_MODE mode, std::string* error);
// Where a project argument a command of the Tcl package is given points: the run's own location
// (its directory opened once) when `argument` names the run's project as the command line or the
// scripts of the actions name it; else the argument located and its directory opened for the
// command. `revision` is the one the command was given ("" for none).
KATM_PROJECT_LOCATION katm_locate_for_command(const std::string& argument, const std::string& revision);
// The project directory a command of the Tcl package works in, named `dir`: the run's own, opened
// once, when `dir` names it as the run located it (the scripts of the actions are given that name);
// else `dir` opened now, for the one command, and named as given.
KHD_PROJECT_DIR katm_project_dir(const std::string& dir);
// A project file (<name>.kpf) in `dir` lists `revision`: only then is there a revision to lock (a
// lock file is never left in a directory that holds no such revision).
bool katm_dir_lists_revision(const std::string& dir, const std::string& revision);
bool katm_dir_lists_revision(const DIR_HANDLE& project, const std::string& revision);
// The revision a located project argument names (the one given, else the project's default) when
// its project file reads and lists it; else "".
std::string katm_listed_revision(const KATM_PROJECT_LOCATION& where);
}  // namespace platform
