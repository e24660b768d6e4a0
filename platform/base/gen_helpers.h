// Small string helpers of the platform: ASCII case folding, integer to text in any radix,
// comparisons and lengths that accept null strings, and the process-wide project directory.
#pragma once

#include <cstddef>
#include <string>

// Upper-cases the ASCII letters of `text` in place; other bytes are kept.
void gen_toupper(std::string& text);
// `value` written in `radix` (2 to 36) with lower-case digits and a leading '-' when negative;
// empty for a radix outside that range.
std::string gen_itoa(int value, int radix);
// Three-way comparisons (<0, 0, >0); a null string sorts before every other string and equals null.
int gen_strcmp(const char* a, const char* b);
// As gen_strcmp, folding ASCII letters to one case.
int gen_stricmp(const char* a, const char* b);
// 0 for null.
std::size_t gen_strlen(const char* text);
// True for null or "".
bool gen_is_empty_string(const char* text);

// The project directory of the opened project: absolute and lexically normal, without a trailing
// separator; empty until set. Relative file names of the project (source files, memory-
// initialization files) are taken relative to it. Safe from many threads.
std::string gen_get_project_dir_path();
// Sets it; a relative path is taken from the working directory, "" forgets it.
void gen_set_project_dir_path(const std::string& path);

namespace platform {

// Sets the project directory for a scope and restores the previous one after (for tests).
class SCOPED_PROJECT_DIR_PATH {
 public:
  explicit SCOPED_PROJECT_DIR_PATH(const std::string& path) : m_previous(gen_get_project_dir_path()) {
    gen_set_project_dir_path(path);
  }
  ~SCOPED_PROJECT_DIR_PATH() { gen_set_project_dir_path(m_previous); }
  SCOPED_PROJECT_DIR_PATH(const SCOPED_PROJECT_DIR_PATH&) = delete;
  SCOPED_PROJECT_DIR_PATH& operator=(const SCOPED_PROJECT_DIR_PATH&) = delete;

 private:
  std::string m_previous;
};

}  // namespace platform
