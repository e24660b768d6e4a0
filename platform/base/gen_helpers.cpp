// Small string helpers: case folding, integer texts, null-safe comparisons.
#include "platform/base/gen_helpers.h"

#include <algorithm>
#include <cstring>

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
