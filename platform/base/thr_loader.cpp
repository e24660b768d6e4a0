// The library loader over dlopen: full paths only, errors kept per thread.
#include "platform/base/thr_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace platform {
namespace {

thread_local std::string t_last_error;

void fail(std::string text) {
  t_last_error = std::move(text);
}

// dlerror() is per thread and cleared by reading; the fallback covers a failure without a text.
void fail_from_dl(const std::string& what) {
  const char* text = ::dlerror();
  fail(text != nullptr ? std::string(text) : what);
}

}  // namespace

std::string thr_drl_module_dir(const void* address_in_module) {
  Dl_info info{};
  if (address_in_module == nullptr || ::dladdr(address_in_module, &info) == 0 || info.dli_fname == nullptr ||
      *info.dli_fname == '\0') {
    fail("thr_drl_module_dir: the address belongs to no loaded module");
    return std::string();
  }
  std::filesystem::path file(info.dli_fname);
  std::error_code ec;
  if (file.is_relative()) {
    // The main program is reported under the name it was started with; its real path is known to the
    // kernel. Any other relative name is taken from the working directory.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && std::filesystem::equivalent(file, self, ec) && !ec) {
      file = self;
    } else {
      file = std::filesystem::absolute(file, ec);
      if (ec) {
        fail("thr_drl_module_dir: cannot make '" + std::string(info.dli_fname) +
             "' absolute: " + ec.message());
        return std::string();
      }
    }
  }
  return file.lexically_normal().parent_path().string();
}

}  // namespace platform

THR_DRL_HANDLE thr_drl_load(const std::string& full_path) {
  if (full_path.empty() || full_path.front() != '/') {
    platform::fail("thr_drl_load: '" + full_path +
                   "' is not a full path; libraries are loaded by full path only");
    return nullptr;
  }
  void* handle = ::dlopen(full_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    platform::fail_from_dl("thr_drl_load: cannot load '" + full_path + "'");
    return nullptr;
  }
  return static_cast<THR_DRL_HANDLE>(handle);
}

THR_DRL_FUNCTION thr_drl_find_function(THR_DRL_HANDLE handle, const char* name) {
  if (handle == nullptr || name == nullptr) {
    platform::fail("thr_drl_find_function: null library handle or function name");
    return nullptr;
  }
  ::dlerror();  // a null symbol is only an error when dlerror says so
  void* symbol = ::dlsym(static_cast<void*>(handle), name);
  if (symbol == nullptr) {
    platform::fail_from_dl(std::string("thr_drl_find_function: no function '") + name + "'");
    return nullptr;
  }
  return reinterpret_cast<THR_DRL_FUNCTION>(symbol);
}

bool thr_drl_unload(THR_DRL_HANDLE handle) {
  if (handle == nullptr) {
    platform::fail("thr_drl_unload: null library handle");
    return false;
  }
  if (::dlclose(static_cast<void*>(handle)) != 0) {
    platform::fail_from_dl("thr_drl_unload: the library could not be unloaded");
    return false;
  }
  return true;
}

std::string thr_drl_get_error() {
  return platform::t_last_error;
}
