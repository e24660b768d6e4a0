// What a run killed at each step of a change of a revision leaves, and what the next run makes of
// it: the tests of every changing action share these.
#pragma once

// Overview
//   states_at_each_step runs an action with the commit observer (platform/design/khd_commit.h) and
//   takes the project's whole tree at every step, as a kill -9 there would leave it; after_next_run
//   puts such a tree in a fresh directory and locks the revision there, as the next run does.
//       const FILE_TREE before = revision_state(project);
//       const auto states = states_at_each_step(project, [&] { EXPECT_TRUE(action()); });
//       for (const STEP_STATE& s : states) EXPECT_EQ(after_next_run(s.tree, "top", mode, &why), ...);
//   A kill leaves the temporaries of the writer, which the next changing run removes once their
//   writer has ended; here the writer (the test) lives on, so revision_state leaves them out, and
//   the lock file with them.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/design/khd_revision_lock.h"
#include "tests/support/test_files.h"

namespace platform::test {

struct STEP_STATE {
  std::string step;  // as the observer names it ("renamed top.snapshots")
  FILE_TREE tree;    // the project's whole tree at that step
};

// The project's tree without its lock files and temporaries.
FILE_TREE revision_state(const std::filesystem::path& project);
std::vector<STEP_STATE> states_at_each_step(const std::filesystem::path& project, const std::function<void()>& action);
// The revision_state of `tree` after the next run that locks `revision` in `mode`; *ok says whether
// the lock was granted (*error why not).
FILE_TREE after_next_run(const FILE_TREE& tree, const std::string& revision, KHD_LOCK_MODE mode, bool* ok,
                         std::string* error);

}  // namespace platform::test
