// A scratch directory for fuzz targets that run a whole program step on projects: the projects are
// copied once into a base directory, and each input works in a fresh copy of it, so that what one
// input wrote never changes what the next one finds.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace platform::fuzz {

class SCRATCH_PROJECTS {
 public:
  // `projects` are directories under the source tree; each is copied under its own last name.
  SCRATCH_PROJECTS(const std::string& name, const std::vector<std::string>& projects) {
    namespace fs = std::filesystem;
    m_root = fs::temp_directory_path() / (name + "." + std::to_string(::getpid()));
    m_base = m_root / "base";
    std::error_code ec;
    fs::remove_all(m_root, ec);
    fs::create_directories(m_base);
    for (const std::string& project : projects) {
      const fs::path from = fs::path(source_dir()) / project;
      fs::copy(from, m_base / from.filename(), fs::copy_options::recursive, ec);
      check(!ec, "the scratch projects are copied", from.string() + ": " + ec.message());
    }
  }
  ~SCRATCH_PROJECTS() {
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }
  SCRATCH_PROJECTS(const SCRATCH_PROJECTS&) = delete;
  SCRATCH_PROJECTS& operator=(const SCRATCH_PROJECTS&) = delete;

  // A fresh copy of the projects; its path.
  std::string copy() const {
    namespace fs = std::filesystem;
    const fs::path work = m_root / "work";
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::copy(m_base, work, fs::copy_options::recursive, ec);
    check(!ec, "the scratch copy is made", ec.message());
    return work.string();
  }

 private:
  std::filesystem::path m_root;
  std::filesystem::path m_base;
};

// Runs a step with the working directory at `dir`, and goes back to where it was after, so that
// the targets that share one process (the corpus-replay test) keep their relative paths.
class SCOPED_WORKING_DIR {
 public:
  explicit SCOPED_WORKING_DIR(const std::string& dir) : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~SCOPED_WORKING_DIR() {
    std::error_code ec;
    std::filesystem::current_path(m_previous, ec);
  }
  SCOPED_WORKING_DIR(const SCOPED_WORKING_DIR&) = delete;
  SCOPED_WORKING_DIR& operator=(const SCOPED_WORKING_DIR&) = delete;

 private:
  std::filesystem::path m_previous;
};

// The words of an input: its bytes split at NUL bytes, each made to name only what lies under the
// working directory (the scratch copy), never a file elsewhere on the machine that runs the fuzzing.
// A path may start a word or follow a '=' ("--rcf=/x", "--ini=name=/x"): a slash or tilde there,
// and every ".." between slashes or after a '=', becomes an underscore.
inline std::string confined_word(std::string word) {
  size_t at = 0;
  while (at <= word.size()) {
    if (at < word.size() && (at == 0 || word[at - 1] == '=') && (word[at] == '/' || word[at] == '~')) word[at] = '_';
    const size_t end = std::min(word.find_first_of("/=", at), word.size());
    if (end - at == 2 && word.compare(at, 2, "..") == 0) {
      word.replace(at, 2, "_");
      at += 2;
    } else {
      at = end + 1;
    }
  }
  return word;
}

inline std::vector<std::string> scratch_words(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (true) {
    const size_t end = std::min(text.find('\0', at), text.size());
    words.push_back(confined_word(std::string(text.substr(at, end - at))));
    if (end == text.size()) return words;
    at = end + 1;
  }
}

}  // namespace platform::fuzz
