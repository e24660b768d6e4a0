// The tool chain's version texts, as reports and written files show them.
#pragma once

#include <string>

// "Version 0.1.0" (the project's version); with `with_build`, followed by " Build <date>" of the
// build that made the library.
std::string ver_get_full_version_for_reports(bool with_build);
// The tool chain's product name as reports show it ("Korvan").
std::string ver_get_ostrel_product_name();
// True for a build that is not a release (KORVAN_VERSION_BETA defined when it is built).
bool ver_is_beta();
