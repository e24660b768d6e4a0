// The parser-error texts now live in the base area; this name stays for code that still includes it.
#pragma once

#include "platform/base/json_parse_error.h"
