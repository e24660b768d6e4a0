// The project's tree at every step of a change, and the next run on it.
#include "tests/support/commit_steps.h"

#include <chrono>

#include "platform/design/khd_commit.h"
#include "tests/support/temp_dir.h"

namespace platform::test {

namespace fs = std::filesystem;

FILE_TREE revision_state(const fs::path& project) {
  FILE_TREE tree = tree_of(project);
  for (auto it = tree.begin(); it != tree.end();) {
    const std::string leaf = fs::path(it->first).filename().string();
    // Needs more than five characters, so "top.lock" counts as a lock file and a file named just
    // ".lock" does not.
    const bool lock = leaf.size() > 5 && leaf.compare(leaf.size() - 5, 5, ".lock") == 0;
    // Only the last path component is tested, so a directory with ".tmp-" in its name does not
    // hide the files inside it. erase returns the following entry, which keeps the loop valid
    // while it removes.
    it = lock || leaf.find(".tmp-") != std::string::npos ? tree.erase(it) : std::next(it);
  }
  return tree;
}

std::vector<STEP_STATE> states_at_each_step(const fs::path& project, const std::function<void()>& action) {
  std::vector<STEP_STATE> states;
  khd_set_commit_observer([&](const std::string& step) { states.push_back({step, tree_of(project)}); });
  action();
  // The observer refers to states and project in this call, so it must be removed before
  // returning.
  khd_set_commit_observer(nullptr);
  return states;
}

FILE_TREE after_next_run(const FILE_TREE& tree, const std::string& revision, KHD_LOCK_MODE mode, bool* ok,
                         std::string* error) {
  SCOPED_TEMP_DIR next("korvan_next_run");
  write_tree(next.dir(), tree);
  *ok = khd_lock_revision(next.dir().string(), revision, mode, std::chrono::milliseconds(0), nullptr,
                                   error) != nullptr;
  // Read while next still exists; the result is a copy that outlives the scratch directory.
  return revision_state(next.dir());
}

}  // namespace platform::test
