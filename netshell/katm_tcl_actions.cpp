// The internal commands behind netshell's Tcl-script actions: each takes a project directory and a
// revision (the scripts resolve them from the action's arguments) and does its job on the project
// database through platform/design/khd_partition_io.h. A failure is a Tcl error whose text names the
// file and what is wrong; success leaves a text saying what was done.
//
// Each command holds the revision lock for its whole work, as the public actions do (exclusively
// when it changes the revision, shared when it only reads it): a user's -t script may call them
// directly, and two such runs on one revision must neither read a half-written snapshot nor lose
// each other's commits. Under an action's own lock the count grants it at once.
#include <fcntl.h>
#include <tcl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "netshell/katm_cmd.h"
#include "netshell/katm_stop.h"
#include "netshell/katm_tcl.h"
#include "platform/base/dir_handle.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/design/khd_partition_io.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_revision_lock.h"
#include "platform/design/khd_text.h"

namespace {

constexpr const char* kNamespace = "::korvan::database_manager::internal::";

int finish(Tcl_Interp* interp, bool ok, const std::string& text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
  return ok ? TCL_OK : TCL_ERROR;
}

// The words after the command name, checked for their number.
bool words_of(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int count, const char* usage,
              std::vector<std::string>* words) {
  if (objc != count + 1) {
    Tcl_WrongNumArgs(interp, 1, objv, usage);
    return false;
  }
  for (int i = 1; i < objc; ++i) words->emplace_back(Tcl_GetString(objv[i]));
  return true;
}

// The revision lock for one command, or null with the reason as the command's error: no lock file is
// made for a revision the directory's project files do not list.
std::unique_ptr<platform::KHD_REVISION_LOCK> hold_revision(Tcl_Interp* interp, const platform::DIR_HANDLE& dir,
                                                           const std::string& revision, platform::KHD_LOCK_MODE mode) {
  std::string error;
  if (!platform::khd_is_valid_design_name(revision)) {
    error = platform::khd_design_name_refusal(revision, "revision");
  } else if (!platform::katm_dir_lists_revision(dir, revision)) {
    error = dir.path() + ": no project file there lists revision \"" + revision + "\"";
  } else if (auto lock = platform::katm_acquire_revision_lock(dir, revision, mode, &error)) {
    return lock;
  } else {
    // The reason names the lock file and the holder: another program, or this one holding the
    // revision for reading (a -t script whose first argument is the project) when a change needs it.
    error = "can't lock the project revision: " + error;
  }
  finish(interp, false, error);
  return nullptr;
}

// Whether `file` may be written as a command's output, the file of kind `kind` of `revision`: never
// over another of the run's own files (a project file, any file of a revision the project lists, its
// temporaries, anything in db/), whatever name or link led there. Checked before the lock is taken,
// so a refused command leaves the project as it was.
bool output_allowed(Tcl_Interp* interp, const platform::DIR_HANDLE& project, const std::string& file,
                    platform::KHD_RUN_FILE_KIND kind, const std::string& revision) {
  std::string error;
  if (platform::khd_check_output(project, file, kind, revision, &error)) return true;
  finish(interp, false, error);
  return false;
}

constexpr platform::KHD_LOCK_MODE kReads = platform::KHD_LOCK_MODE::shared;
constexpr platform::KHD_LOCK_MODE kChanges = platform::KHD_LOCK_MODE::exclusive;

// export_design DIR REVISION FILE
int cmd_export_design(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::vector<std::string> w;
  if (!words_of(interp, objc, objv, 3, "dir revision file", &w)) return TCL_ERROR;
  const platform::KHD_PROJECT_DIR project = platform::katm_project_dir(w[0]);
  if (!output_allowed(interp, *project, w[2], platform::KHD_RUN_FILE_KIND::exported_design, w[1]))
    return TCL_ERROR;
  const auto lock = hold_revision(interp, *project, w[1], kReads);
  if (!lock) return TCL_ERROR;
  uint64_t id = 0;
  std::string error;
  platform::KATM_SAVE_SCOPE save;
  if (!platform::khd_export_design(project, w[1], w[2], &id, &error)) return finish(interp, false, error);
  save.saved(w[2]);
  return finish(interp, true, std::to_string(id));
}

// import_design DIR REVISION FILE
int cmd_import_design(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::vector<std::string> w;
  if (!words_of(interp, objc, objv, 3, "dir revision file", &w)) return TCL_ERROR;
  const platform::KHD_PROJECT_DIR project = platform::katm_project_dir(w[0]);
  const auto lock = hold_revision(interp, *project, w[1], kChanges);
  if (!lock) return TCL_ERROR;
  uint64_t id = 0;
  std::string error;
  platform::KATM_SAVE_SCOPE save;
  platform::katm_test_wait_at("saving");
  if (!platform::khd_import_design(project, w[1], w[2], &id, &error)) return finish(interp, false, error);
  save.saved("snapshot " + std::to_string(id) + " of revision \"" + w[1] + "\"");
  return finish(interp, true, "Imported " + w[2] + " as snapshot " + std::to_string(id) + " of revision \"" + w[1] + "\"");
}

// export_block DIR REVISION BLOCK: writes the block's file in DIR/export/.
int cmd_export_block(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::vector<std::string> w;
  if (!words_of(interp, objc, objv, 3, "dir revision block", &w)) return TCL_ERROR;
  const std::string file = platform::khd_block_file_path(w[0], w[2]);
  const platform::KHD_PROJECT_DIR project = platform::katm_project_dir(w[0]);
  if (!output_allowed(interp, *project, file, platform::KHD_RUN_FILE_KIND::block, w[1])) return TCL_ERROR;
  const auto lock = hold_revision(interp, *project, w[1], kReads);
  if (!lock) return TCL_ERROR;
  std::string error;
  platform::KATM_SAVE_SCOPE save;
  if (!platform::khd_export_block(project, w[1], w[2], file, &error)) return finish(interp, false, error);
  save.saved(file);
  return finish(interp, true, "Exported block \"" + w[2] + "\" of revision \"" + w[1] + "\" to " + file);
}

// import_block DIR REVISION BLOCK: reads the block's file from DIR/export/.
int cmd_import_block(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::vector<std::string> w;
  if (!words_of(interp, objc, objv, 3, "dir revision block", &w)) return TCL_ERROR;
  const platform::KHD_PROJECT_DIR project = platform::katm_project_dir(w[0]);
  const auto lock = hold_revision(interp, *project, w[1], kChanges);
  if (!lock) return TCL_ERROR;
  const std::string file = platform::khd_block_file_path(w[0], w[2]);
  uint64_t id = 0;
  std::string error;
  platform::KATM_SAVE_SCOPE save;
  platform::katm_test_wait_at("saving");
  if (!platform::khd_import_block(project, w[1], file, w[2], &id, &error)) return finish(interp, false, error);
  save.saved("snapshot " + std::to_string(id) + " of revision \"" + w[1] + "\"");
  return finish(interp, true, "Imported block \"" + w[2] + "\" from " + file + " as snapshot " + std::to_string(id) +
                                  " of revision \"" + w[1] + "\"");
}

// extract_metadata DIR REVISION FILE
int cmd_extract_metadata(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::vector<std::string> w;
  if (!words_of(interp, objc, objv, 3, "dir revision file", &w)) return TCL_ERROR;
  const platform::KHD_PROJECT_DIR project = platform::katm_project_dir(w[0]);
  if (!output_allowed(interp, *project, w[2], platform::KHD_RUN_FILE_KIND::metadata, w[1])) return TCL_ERROR;
  const auto lock = hold_revision(interp, *project, w[1], kReads);
  if (!lock) return TCL_ERROR;
  uint64_t atoms = 0;
  std::string error;
  platform::KATM_SAVE_SCOPE save;
  if (!platform::khd_extract_metadata(project, w[1], w[2], &atoms, &error)) return finish(interp, false, error);
  save.saved(w[2]);
  return finish(interp, true, "Wrote the metadata of " + std::to_string(atoms) + " atoms of revision \"" + w[1] +
                                  "\" to " + w[2]);
}

// convert_partition DIR REVISION
int cmd_convert_partition(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::vector<std::string> w;
  if (!words_of(interp, objc, objv, 2, "dir revision", &w)) return TCL_ERROR;
  const platform::KHD_PROJECT_DIR project = platform::katm_project_dir(w[0]);
  const auto lock = hold_revision(interp, *project, w[1], kChanges);
  if (!lock) return TCL_ERROR;
  uint64_t id = 0;
  std::vector<std::string> done;
  std::string error;
  platform::KATM_SAVE_SCOPE save;
  platform::katm_test_wait_at("saving");
  if (!platform::khd_convert_partitions(project, w[1], &id, &done, &error)) return finish(interp, false, error);
  if (id != 0) save.saved("snapshot " + std::to_string(id) + " of revision \"" + w[1] + "\"");
  if (done.empty()) return finish(interp, true, "Every partition of revision \"" + w[1] + "\" is as its settings ask");
  std::string text = "Converted";
  for (size_t i = 0; i < done.size(); ++i) text += (i == 0 ? " " : ", ") + done[i];
  return finish(interp, true, text + " in snapshot " + std::to_string(id) + " of revision \"" + w[1] + "\"");
}

// locate_project PROJECT REVISION: where a project argument points, as the list {dir name revision}:
// the project directory's name, the project's name and the revision (the one given, else the
// project's default). The command line's own project is the directory the run opened once, named as
// the run names it, so that the commands the script calls with that name work through the run's
// handle; another project is located and read for the answer. The project file is read through the
// directory's handle.
int cmd_locate_project(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::vector<std::string> w;
  if (!words_of(interp, objc, objv, 2, "project revision", &w)) return TCL_ERROR;
  const std::string& argument = w[0];
  if (argument.empty()) return finish(interp, false, "a project is required");
  const platform::KATM_PROJECT_LOCATION where = platform::katm_locate_for_command(argument, w[1]);
  if (!where.problem.empty()) return finish(interp, false, where.problem);
  const std::string kpf_name = platform::khd_project_file_name(where.name);
  const std::string kpf = where.project->path_of(kpf_name);
  platform::KPF_PROJECT_FILE project;
  std::string error;
  if (where.name.empty() || !platform::kpf_read_project_file(*where.project, kpf_name, &project, &error))
    return finish(interp, false, "can't read project file " + (where.name.empty() ? argument : kpf) +
                                     (error.empty() ? std::string() : " (" + error + ")"));
  const std::string revision = !where.revision.empty() ? where.revision : project.default_revision;
  const std::string& dir = where.project->path().empty() ? std::string(".") : where.project->path();
  Tcl_Obj* list[3] = {Tcl_NewStringObj(dir.c_str(), -1), Tcl_NewStringObj(where.name.c_str(), -1),
                      Tcl_NewStringObj(revision.c_str(), -1)};
  Tcl_SetObjResult(interp, Tcl_NewListObj(3, list));
  return TCL_OK;
}

// The project directory the run opened, when the command line named a project; else null.
platform::KHD_PROJECT_DIR run_project() {
  const KATM_FRAMEWORK* framework = KATM_FRAMEWORK::get_instance();
  if (framework->get_project().empty()) return nullptr;
  const platform::KHD_PROJECT_DIR& project = framework->location().project;
  return project->is_open() ? project : nullptr;
}

// read_file FILE: the file's text, for the scripts that read the project's small files. Through the
// platform's reader, so that a FIFO or device in a file's place is refused at once rather than waited on
// (Tcl's open would wait for a FIFO's writer). A file of the run's project is read in the directory
// the run opened, never looked up by its path again (a project directory renamed meanwhile is still
// the run's); another is the user's, as named.
int cmd_read_file(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::vector<std::string> w;
  if (!words_of(interp, objc, objv, 1, "file", &w)) return TCL_ERROR;
  std::string text;
  std::string error;
  if (const platform::KHD_PROJECT_DIR project = run_project()) {
    std::string why;
    if (!platform::khd_read_project_file(*project, w[0], &text, &why))
      return finish(interp, false, w[0] + ": cannot read the file: " + why);
  } else if (!platform::khd_read_whole_file(w[0], &text, &error)) {
    return finish(interp, false, error);
  }
  return finish(interp, true, text);
}

// file_missing FILE: 1 when the file (or a directory on its way) is not there, else 0 (what is there
// and cannot be read, the command that reads it names). A file of the run's project is looked for in
// the directory the run opened: Tcl's own `file exists` would look the path up again, and find
// another directory, or none, where the project was renamed meanwhile.
int cmd_file_missing(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::vector<std::string> w;
  if (!words_of(interp, objc, objv, 1, "file", &w)) return TCL_ERROR;
  const platform::KHD_PROJECT_DIR project = run_project();
  std::string why;
  const int fd = project ? platform::khd_open_project_file(*project, w[0], &why)
                         : platform::open_regular_file(w[0], O_RDONLY, &why);
  if (fd >= 0) ::close(fd);
  Tcl_SetObjResult(interp, Tcl_NewIntObj(fd < 0 && why == std::strerror(ENOENT) ? 1 : 0));
  return TCL_OK;
}

// current_project: the project and revision the command line named, as a list of two (either may be
// empty), for the actions that get no arguments.
int cmd_current_project(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 1) {
    Tcl_WrongNumArgs(interp, 1, objv, nullptr);  // no usage words: no blank before the quote
    return TCL_ERROR;
  }
  const KATM_FRAMEWORK* framework = KATM_FRAMEWORK::get_instance();
  std::string project;
  std::string revision;
  if (!framework->script_project(&project, &revision))
    return finish(interp, false, "the project argument names no project");
  Tcl_Obj* pair[2] = {Tcl_NewStringObj(project.c_str(), -1), Tcl_NewStringObj(revision.c_str(), -1)};
  Tcl_SetObjResult(interp, Tcl_NewListObj(2, pair));
  return TCL_OK;
}

}  // namespace

void katm_register_action_commands(Tcl_Interp* interp) {
  const struct {
    const char* name;
    Tcl_ObjCmdProc* proc;
  } commands[] = {{"export_design", cmd_export_design},
                  {"import_design", cmd_import_design},
                  {"export_block", cmd_export_block},
                  {"import_block", cmd_import_block},
                  {"extract_metadata", cmd_extract_metadata},
                  {"convert_partition", cmd_convert_partition},
                  {"current_project", cmd_current_project},
                  {"locate_project", cmd_locate_project},
                  {"read_file", cmd_read_file},
                  {"file_missing", cmd_file_missing}};
  for (const auto& command : commands) {
    Tcl_CreateObjCommand(interp, (std::string(kNamespace) + command.name).c_str(), command.proc, nullptr, nullptr);
  }
}
