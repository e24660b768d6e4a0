// The texts of CUT_ZELO_DONT_TOUCH_REASONS: names for debug output and explanations for users.
#include "cut_zelo_util.h"

#include <array>
#include <string_view>

namespace {

struct REASON_TEXTS {
  std::string_view type_string;
  std::string_view user_text;
};

constexpr std::array<REASON_TEXTS, CUT_ZELO_DONT_TOUCH_REASONS::kReasonCount> kReasonTexts = {{
#define CUT_ZELO_REASON_TEXTS(name, bit, type_string, user_text) {type_string, user_text},
    CUT_ZELO_DONT_TOUCH_REASON_ROWS(CUT_ZELO_REASON_TEXTS)
#undef CUT_ZELO_REASON_TEXTS
}};

// The table is indexed by bit: every row must sit at its own number.
constexpr bool rows_are_dense() {
  unsigned expected = 0;
  bool dense = true;
#define CUT_ZELO_REASON_CHECK(name, bit, type_string, user_text) dense = dense && (bit) == expected++;
  CUT_ZELO_DONT_TOUCH_REASON_ROWS(CUT_ZELO_REASON_CHECK)
#undef CUT_ZELO_REASON_CHECK
  return dense && expected == CUT_ZELO_DONT_TOUCH_REASONS::kReasonCount;
}
static_assert(rows_are_dense(), "reason rows are numbered 0..59 in order");

bool is_reason(CUT_ZELO_DONT_TOUCH_REASONS::TYPE type) {
  return static_cast<unsigned>(type) < CUT_ZELO_DONT_TOUCH_REASONS::kReasonCount;
}

}  // namespace

std::string CUT_ZELO_DONT_TOUCH_REASONS::get_string() const {
  if (none()) return "NONE";
  std::string text;
  for (unsigned bit = 0; bit < kReasonCount; ++bit) {
    if (!test(bit)) continue;
    if (!text.empty()) text += ' ';
    text += kReasonTexts[bit].type_string;
  }
  return text;
}

std::string CUT_ZELO_DONT_TOUCH_REASONS::get_type_string(TYPE type) {
  if (!is_reason(type)) return "<UNKNOWN RTM_DONT_TOUCH>";
  return std::string(kReasonTexts[static_cast<unsigned>(type)].type_string);
}

std::string CUT_ZELO_DONT_TOUCH_REASONS::get_user_str(TYPE type) {
  if (!is_reason(type)) return {};
  return std::string(kReasonTexts[static_cast<unsigned>(type)].user_text);
}
