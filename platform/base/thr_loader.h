// The library loader: loads a shared library by its full path and finds functions in it.
//
// Overview
//   thr_drl_load takes an absolute path only; a bare or relative name is refused, so the dynamic
//   loader never searches its paths (or the working directory) for a library. A library that wants
//   its plug-ins beside itself asks platform::thr_drl_module_dir(&some_function_of_its_own) for its
//   directory and builds the full path from that.
//   Failures return null (or false) and leave their text for thr_drl_get_error(); the text belongs to
//   the calling thread and stays until that thread's next failure.
#pragma once

#include <string>

struct THR_DRL_LIBRARY;  // never defined: a handle is only handed back to the loader
using THR_DRL_HANDLE = THR_DRL_LIBRARY*;
using THR_DRL_FUNCTION = void (*)();

// Loads the library at the absolute path `full_path` with all its symbols bound now and kept local.
THR_DRL_HANDLE thr_drl_load(const std::string& full_path);
// The function `name` of the library; null when it has none. Cast it to its real type before calling.
THR_DRL_FUNCTION thr_drl_find_function(THR_DRL_HANDLE handle, const char* name);
// Releases one load of the library; false for a null handle or when the system refuses.
bool thr_drl_unload(THR_DRL_HANDLE handle);
// The text of the calling thread's last loader failure; empty when there was none.
std::string thr_drl_get_error();

namespace platform {

inline std::string thr_drl_last_error() {
  return thr_drl_get_error();
}

// The absolute directory of the executable or shared library that contains `address_in_module`;
// empty (with the error text set) when the address belongs to no loaded module.
std::string thr_drl_module_dir(const void* address_in_module);

}  // namespace platform
