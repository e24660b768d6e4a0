// Internal errors: a failed internal condition ends the process with one line naming the condition,
// the module, the source and the line. Tests install a handler that throws instead.
#pragma once

#include <stdexcept>
#include <string>

struct MSG_INTERNAL_ERROR {
  // Reports the failed condition (or a formatted text) and does not return. The default action prints
  // one line on stderr and ends the process with exit code 3; an installed handler may throw instead.
  [[noreturn]] static void report(const char* text, const char* module, const char* source_file, int line);
};

namespace platform {

// Thrown by the test handler installed with SCOPED_INTERNAL_ERROR_THROW.
class internal_error : public std::runtime_error {
 public:
  internal_error(std::string text, std::string module, std::string source, int line);
  const std::string& text() const { return m_text; }
  const std::string& module() const { return m_module; }
  const std::string& source() const { return m_source; }
  int line() const { return m_line; }

 private:
  std::string m_text;
  std::string m_module;
  std::string m_source;
  int m_line;
};

// A handler runs before the default action; if it returns, the process still ends.
using internal_error_handler = void (*)(const char* text, const char* module, const char* source, int line);
internal_error_handler set_internal_error_handler(internal_error_handler handler);

// The exit code with which an unhandled internal error ends the process.
inline constexpr int internal_error_exit_code = 3;

// While alive, internal errors throw platform::internal_error (for tests).
class SCOPED_INTERNAL_ERROR_THROW {
 public:
  SCOPED_INTERNAL_ERROR_THROW();
  ~SCOPED_INTERNAL_ERROR_THROW();
  SCOPED_INTERNAL_ERROR_THROW(const SCOPED_INTERNAL_ERROR_THROW&) = delete;
  SCOPED_INTERNAL_ERROR_THROW& operator=(const SCOPED_INTERNAL_ERROR_THROW&) = delete;

 private:
  internal_error_handler m_previous;
};

// The file name of a source path without directories and extension ("a/b/cut_msgr.cpp" -> "cut_msgr").
constexpr const char* source_base_name(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

}  // namespace platform

// Reports an internal error of `module` when `cond` is false; the condition text is the message.
#define KORVAN_ASSERT_MODULE(cond, module)                                                        \
  do {                                                                                            \
    if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, module, platform::source_base_name(__FILE__), \
                                            __LINE__);                                            \
  } while (0)

// The same with a message text of the caller's choice (the condition as the module states it).
#define KORVAN_ASSERT_MODULE_TEXT(cond, module, text)                                              \
  do {                                                                                             \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, module, platform::source_base_name(__FILE__), \
                                            __LINE__);                                             \
  } while (0)
