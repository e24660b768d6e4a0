// The tool chain's version texts, as reports and written files show them.
#pragma once

#include <string>

// "Version 0.1.0" (the project's version); with `with_build`, followed by " Build <date>" of the
// build that made the library.
std::string ver_get_full_version_for_reports(bool with_build);
