// The settings file of a revision (<revision>.ksf): a line-oriented text of global, instance,
// point-to-point and section assignments, read into a name space and written back from it.
#pragma once

// Overview
//   One command per line; blanks and tabs separate words; `#` at the start of a word starts a
//   comment that runs to the end of the line. A word in double quotes may hold blanks, `#` and a
//   leading `-`; inside it, \" is a quote and \\ a backslash (any other backslash is itself).
//
//     ksf_format 1
//     set_global_assignment -name VAR [-entity E] [-section KIND [-section_id NAME]] VALUE
//     set_instance_assignment -name VAR [-from SOURCE] -to TARGET [-entity E] [-section ...] VALUE
//     set_location_assignment LOCATION -to TARGET [-entity E] [-section ...]
//
//   Options may come in any order, the value anywhere among them. Targets and sources are paths
//   below the design's root, or globs (hdb_glob.h). docs/formats.md describes the format in full.
//
// Reading validates everything first and changes the name space only when the text has no error:
// errors are "file:line:column: what is wrong" (columns count bytes from 1). Nothing the reader does
// not understand is lost: comments, blank lines and lines of unknown commands are kept verbatim
// (unknown commands with a warning), assignments of unknown variables become assignments that keep
// their variable name (with a warning), and enumerated values this build does not know are kept
// (with a warning) and make no option.
//
// Writing gives every assignment its line as read while it is unchanged, and a line in the
// canonical form above otherwise; kept lines stay before the assignment that followed them. So
// reading a file and writing it back reproduces it byte for byte. A name space not read from a file
// is written with a heading comment and the format line. Files are replaced atomically.

#include <string>
#include <string_view>
#include <vector>

class HDB_NAMESPACE;
class HDB_ASSIGNMENT;

namespace platform {

class DIR_HANDLE;

inline constexpr int HDB_KSF_FORMAT_VERSION = 1;

struct HDB_KSF_RESULT {
  std::vector<std::string> errors;    // "file:line:column: what is wrong", in file order
  std::vector<std::string> warnings;  // the same form, for what was kept without effect
};

// Reads settings text named `source_name` (for the messages) into ns. Returns false, with the
// errors, and leaves ns unchanged when the text has any error. Assignments are appended after
// those ns already holds.
bool hdb_read_settings_text(std::string_view text, const std::string& source_name, HDB_NAMESPACE* ns,
                            HDB_KSF_RESULT* result);
// The same for a file; a file that cannot be read is an error "path: cannot read the file: why".
bool hdb_read_settings_file(const std::string& path, HDB_NAMESPACE* ns, HDB_KSF_RESULT* result);
// The same for the file `name` in the directory `dir` (dir_handle.h), read relative to it and named
// dir.path_of(name).
bool hdb_read_settings_file(const DIR_HANDLE& dir, const std::string& name, HDB_NAMESPACE* ns,
                            HDB_KSF_RESULT* result);

// The settings text of ns.
std::string hdb_settings_text(const HDB_NAMESPACE& ns);
// Writes the settings text of ns to path atomically; false with *error on failure.
bool hdb_write_settings_file(const HDB_NAMESPACE& ns, const std::string& path, std::string* error);
// The same for the file `name` in the directory `dir`, made and renamed relative to it.
bool hdb_write_settings_file(const HDB_NAMESPACE& ns, const DIR_HANDLE& dir, const std::string& name,
                             std::string* error);

// The canonical line of an assignment (no line end).
std::string hdb_assignment_line(const HDB_ASSIGNMENT& assignment);

}  // namespace platform
