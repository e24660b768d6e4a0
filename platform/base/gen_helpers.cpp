// Small string helpers: case folding, integer texts, null-safe comparisons; the project directory.
#include "platform/base/gen_helpers.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace platform {
namespace {

unsigned char fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Null sorts first; returns true with the result in `order` when either side is null.
bool compare_nulls(const char* a, const char* b, int& order) {
  if (a != nullptr && b != nullptr) return false;
  order = (a == b) ? 0 : (a == nullptr ? -1 : 1);
  return true;
}

// The project directory; the mutex makes a read during a set see one or the other value.
std::mutex g_project_dir_mutex;
std::string g_project_dir;

}  // namespace
}  // namespace platform

void gen_toupper(std::string& text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
}

std::string gen_itoa(int value, int radix) {
  if (radix < 2 || radix > 36) return std::string();
  static constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Work on the magnitude as unsigned so that INT_MIN has one.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  std::string text;
  do {
    text.push_back(DIGITS[magnitude % static_cast<unsigned>(radix)]);
    magnitude /= static_cast<unsigned>(radix);
  } while (magnitude != 0);
  if (value < 0) text.push_back('-');
  std::reverse(text.begin(), text.end());
  return text;
}

int gen_strcmp(const char* a, const char* b) {
  int order = 0;
  if (platform::compare_nulls(a, b, order)) return order;
  return std::strcmp(a, b);
}

int gen_stricmp(const char* a, const char* b) {
  int order = 0;
  if (platform::compare_nulls(a, b, order)) return order;
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x != 0 && platform::fold(*x) == platform::fold(*y)) {
    ++x;
    ++y;
  }
  return static_cast<int>(platform::fold(*x)) - static_cast<int>(platform::fold(*y));
}

std::size_t gen_strlen(const char* text) {
  return text == nullptr ? 0 : std::strlen(text);
}

bool gen_is_empty_string(const char* text) {
  return text == nullptr || *text == '\0';
}

std::string gen_get_project_dir_path() {
  std::lock_guard<std::mutex> lock(platform::g_project_dir_mutex);
  return platform::g_project_dir;
}

void gen_set_project_dir_path(const std::string& path) {
  std::string full;
  if (!path.empty()) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) p = std::filesystem::path(path);
    p = p.lexically_normal();
    // "/a/b/" and "/a/b" are one directory; keep the root's own separator.
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    full = p.string();
  }
  std::lock_guard<std::mutex> lock(platform::g_project_dir_mutex);
  platform::g_project_dir = std::move(full);
}
