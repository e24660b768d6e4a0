// The bundled example project in a scratch copy (or any project directory, such as one that
// tools/gen_example_project wrote): opened, its latest snapshot loaded, ready for a test that reads
// or edits a real compiled design without touching the checked-in files.
#pragma once

// Overview
//   platform::test::SCOPED_TEMP_DIR temp{"korvan_my_test"};
//   std::string error;
//   std::unique_ptr<CMP_FACADE> facade = platform::test::open_example_copy(temp.dir(), &error);
//   ASSERT_TRUE(facade) << error;
//   ... KHD_ROOT::get().detach() before the facade goes (TearDown).

#include <filesystem>
#include <memory>
#include <string>

#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "tests/support/test_files.h"

namespace platform::test {

// Opens revision `revision` of the project in `dir` through a new facade attached to the design
// root, loads the latest snapshot and gives the facade that state's name space. Null with *error
// when any step fails.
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

// Copies "examples/sampler" into `dir` and opens it (open_project, revision "sampler").
inline std::unique_ptr<CMP_FACADE> open_example_copy(const std::filesystem::path& dir, std::string* error) {
  std::filesystem::copy(std::filesystem::path(source_root()) / "examples" / "sampler", dir,
                        std::filesystem::copy_options::recursive);
  return open_project(dir, "sampler", error);
}

}  // namespace platform::test
