// The regression-test store: text values by section and key that regression runs read and write to
// steer and record a run.
//
// Overview
//   Values come from two places: those set in the process (`tst_set_value`), which win, and those of
//   the store file named by the switch "regtest_store_file" (the `name = value` format of the switch
//   file, with `[section]` headers; lines before the first header belong to the general section).
//   The store file is read at the first lookup, and again at the first lookup after the switch names
//   another file or after `platform::tst_clear`. Sections and keys are case-insensitive.
//   The forms without a section use the general section, "General Section".
// Threads: every function may be called from any thread.
#pragma once

#include <string>

// True when `key` exists in `section`; its text is then stored in `value`, which is untouched otherwise.
bool tst_get_value(const std::string& section, const std::string& key, std::string& value);
void tst_set_value(const std::string& section, const std::string& key, const std::string& value);
// True when the switch "regtest_mode" is on or the store holds any value.
bool tst_is_regtest_mode();

namespace platform {

inline constexpr const char* TST_GENERAL_SECTION = "General Section";

// The value of `key` in the general section, or `default_value` when it is absent.
std::string tst_get_value(const std::string& key, const std::string& default_value = "");
void tst_set_value(const std::string& key, const std::string& value);
// Forgets every value set in the process; the store file is read again at the next lookup.
void tst_clear();

}  // namespace platform
