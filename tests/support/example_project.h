// The bundled example project in a scratch copy, any project directory, or a project made by the
// example's generator: opened, its latest snapshot loaded, ready for a test that reads or edits a
// real compiled design without touching the checked-in files.
#pragma once

// Overview
//   platform::test::SCOPED_TEMP_DIR temp{"korvan_my_test"};
//   std::string error;
//   std::unique_ptr<CMP_FACADE> facade = platform::test::open_example_copy(temp.dir(), &error);
//   ASSERT_TRUE(facade) << error;
//   ... KHD_ROOT::get().detach() before the facade goes (TearDown).
//
//   A program built with KORVAN_GEN_EXAMPLE_PROJECT (the generator's path; tests/CMakeLists.txt)
//   can open a generated project instead, of any size:
//       facade = platform::test::open_generated_project(temp.dir(), "--stages 20 --rams 6", &error);
//   Both name their revision "sampler".

#include <filesystem>
#include <memory>
#include <string>

#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "tests/support/test_files.h"

namespace platform::test {

// Opens revision `revision` of the project in `dir` through a new facade attached to the design
// root, loads the latest snapshot and gives the facade that state's name space. Null with *error when
// any step fails.
inline std::unique_ptr<CMP_FACADE> open_project(const std::filesystem::path& dir, const std::string& revision,
                                                std::string* error) {
  std::unique_ptr<CMP_FACADE> facade = CMP_FACADE::open(dir.string(), revision, "", error);
  if (!facade) return nullptr;
  if (!KHD_ROOT::get().attach_facade(facade.get())) {
    *error = "the design root refused the facade";
    return nullptr;
  }
  KHD_DESIGN* design = KHD_ROOT::get().open_design("");
  KHD_DATABASE_UTILS* db = design->get_database_utils();
  if (!db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{}, error)) {
    KHD_ROOT::get().detach();
    return nullptr;
  }
  facade->set_hdb(design->get_current_state()->get_hdb(), 0);
  return facade;
}

// Revision "sampler" of the project in `dir` (open_project).
inline std::unique_ptr<CMP_FACADE> open_sampler_project(const std::filesystem::path& dir, std::string* error) {
  return open_project(dir, "sampler", error);
}

// Copies the project directory `source` into `dir` and opens its revision `revision` (open_project).
inline std::unique_ptr<CMP_FACADE> open_project_copy(const std::filesystem::path& source,
                                                     const std::string& revision,
                                                     const std::filesystem::path& dir, std::string* error) {
  std::filesystem::copy(source, dir, std::filesystem::copy_options::recursive);
  return open_project(dir, revision, error);
}

// The bundled example ("examples/sampler", revision "sampler") copied into `dir` and opened.
inline std::unique_ptr<CMP_FACADE> open_example_copy(const std::filesystem::path& dir, std::string* error) {
  return open_project_copy(std::filesystem::path(source_root()) / "examples" / "sampler", "sampler", dir, error);
}

#ifdef KORVAN_GEN_EXAMPLE_PROJECT
// Writes project `name` into `dir` (which must hold no compiled revision of that name) with the
// example's generator and its options `args` (words of the test's own, never outside input); false
// with *error (the generator's output) when it fails.
inline bool make_generated_project(const std::filesystem::path& dir, const std::string& name,
                                   const std::string& args, std::string* error) {
  const COMMAND_RUN run =
      run_command("KORVAN_DEVICE_DATA=" + shell_quote(source_root() + "/data/devices") + " " +
                  shell_quote(KORVAN_GEN_EXAMPLE_PROJECT) + " --out " + shell_quote(dir.string()) +
                  " --name " + shell_quote(name) + " " + args);
  if (run.code != 0) *error = "the generator failed: " + run.output;
  return run.code == 0;
}

// A project "sampler" made in `dir` (make_generated_project) and opened (open_sampler_project).
inline std::unique_ptr<CMP_FACADE> open_generated_project(const std::filesystem::path& dir, const std::string& args,
                                                          std::string* error) {
  if (!make_generated_project(dir, "sampler", args, error)) return nullptr;
  return open_sampler_project(dir, error);
}
#endif

}  // namespace platform::test
