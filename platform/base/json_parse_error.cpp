// Plain texts for the errors of the Boost.JSON parser.
#include "platform/base/json_parse_error.h"

namespace platform {

namespace {

// Maps selected Boost.JSON error codes to short fixed texts through a constant table that is
// searched row by row. Several codes share one text, as the escape errors do.
struct JSON_ERROR_TEXT {
  boost::json::error error;
  const char* text;
};

constexpr JSON_ERROR_TEXT k_texts[] = {
    {boost::json::error::incomplete, "unexpected end of the text"},
    {boost::json::error::syntax, "JSON syntax error"},
    {boost::json::error::extra_data, "text after the end of the document"},
    {boost::json::error::too_deep, "nesting too deep"},
    {boost::json::error::invalid_escape, "bad escape in a string"},
    {boost::json::error::illegal_leading_surrogate, "bad escape in a string"},
    {boost::json::error::illegal_trailing_surrogate, "bad escape in a string"},
    {boost::json::error::expected_hex_digit, "bad escape in a string"},
    {boost::json::error::expected_utf16_escape, "bad escape in a string"},
    {boost::json::error::exponent_overflow, "number out of range"},
    {boost::json::error::key_too_large, "key too long"},
    {boost::json::error::string_too_large, "string too long"},
};

}  // namespace

// Returns null for a code without a row, success included, so the caller must check before using
// the text. The texts are string literals and need no freeing.
const char* json_parse_error_text(const boost::json::error_code& ec) {
  for (const JSON_ERROR_TEXT& row : k_texts) {
    // The comparison covers the error category as well as the number, so an equal number from
    // another library does not match.
    if (ec == row.error) return row.text;
  }
  return nullptr;
}

}  // namespace platform
