// Internal-error reporting and the test handler that turns it into an exception.
#include "platform/messages/msg_internal_error.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace platform {

namespace {
// Reports a failed internal condition through an optional process-wide handler, then ends the
// process. A handler that throws carries control out of the report; one that returns lets it go on
// to the stderr line and the exit.
std::atomic<internal_error_handler> g_handler{nullptr};

[[noreturn]] void throwing_handler(const char* text, const char* module, const char* source, int line) {
  // Null texts become empty strings, because std::string can't be built from a null pointer.
  throw internal_error(text ? text : "", module ? module : "", source ? source : "", line);
}

std::string strip_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  // Cuts at the last dot only: "a.b.cpp" gives "a.b". Directories must be removed first, or a dot
  // in one could be the cut.
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}
}  // namespace

internal_error::internal_error(std::string text, std::string module, std::string source, int line)
    : std::runtime_error("Internal Error: " + text + " (module " + module + ", source " + source + ", line " +
                         std::to_string(line) + ")"),
      m_text(std::move(text)),
      m_module(std::move(module)),
      m_source(strip_extension(source)),
      m_line(line) {}

internal_error_handler set_internal_error_handler(internal_error_handler handler) {
  return g_handler.exchange(handler);
}

SCOPED_INTERNAL_ERROR_THROW::SCOPED_INTERNAL_ERROR_THROW()
    : m_previous(set_internal_error_handler(&throwing_handler)) {}

SCOPED_INTERNAL_ERROR_THROW::~SCOPED_INTERNAL_ERROR_THROW() { set_internal_error_handler(m_previous); }

}  // namespace platform

void MSG_INTERNAL_ERROR::report(const char* text, const char* module, const char* source_file, int line) {
  if (auto handler = platform::g_handler.load()) handler(text, module, source_file, line);
  const std::string source = platform::strip_extension(platform::source_base_name(source_file ? source_file : ""));
  // Flushed by hand because _Exit runs no destructors or atexit handlers and need not flush open
  // streams.
  std::fflush(stdout);
  std::fprintf(stderr, "Internal Error: %s (module %s, source %s, line %d)\n", text ? text : "",
               module ? module : "", source.c_str(), line);
  std::fflush(stderr);
  std::_Exit(platform::internal_error_exit_code);
}
