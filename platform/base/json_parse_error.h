// Plain texts for the errors of the Boost.JSON parser, shared by the readers of our JSON files.
#pragma once

#include <boost/json/error.hpp>

namespace platform {

// What a parser error means in words ("unexpected end of the text", "bad escape in a string", ...);
// null for an error without a text of ours (the caller then uses ec.message()).
const char* json_parse_error_text(const boost::json::error_code& ec);

}  // namespace platform
