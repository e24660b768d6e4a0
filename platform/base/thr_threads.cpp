// The start hooks of the threads a program starts. The hook list is copied under its lock when a
// thread starts, so a hook may itself start threads or add hooks.
#include "platform/base/thr_threads.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {

std::mutex& hooks_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<THR_START_HOOK>& hooks() {
  static std::vector<THR_START_HOOK> list;
  return list;
}

}  // namespace

void thr_add_thread_start_hook(THR_START_HOOK hook) {
  if (hook == nullptr) return;
  const std::lock_guard<std::mutex> lock(hooks_mutex());
  if (std::find(hooks().begin(), hooks().end(), hook) == hooks().end()) hooks().push_back(hook);
}

void thr_remove_thread_start_hook(THR_START_HOOK hook) {
  const std::lock_guard<std::mutex> lock(hooks_mutex());
  hooks().erase(std::remove(hooks().begin(), hooks().end(), hook), hooks().end());
}

std::thread thr_start_thread(std::function<void()> body) {
  std::vector<THR_START_HOOK> start;
  {
    const std::lock_guard<std::mutex> lock(hooks_mutex());
    start = hooks();
  }
  return std::thread([start = std::move(start), body = std::move(body)] {
    for (THR_START_HOOK hook : start) hook();
    if (body) body();
  });
}

}  // namespace platform
