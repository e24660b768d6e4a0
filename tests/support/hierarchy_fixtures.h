// Test fixtures for the name hierarchy: instance names made from "|" paths and assignments added in
// one call.
#pragma once

#include <string>

#include "platform/hierarchy/acf_types.h"

class HDB_ASSIGNMENT;
class HDB_INSTANCE_NAME;
class HDB_NAMESPACE;

namespace platform::test {

// The name at `path` ("core|fifo|q") below the name space's root, made with every missing parent;
// null when a leaf is refused.
HDB_INSTANCE_NAME* make_name(HDB_NAMESPACE* ns, const std::string& path);

// Adds an assignment (in the given kind of section, with an empty section name); a refusal fails the
// current test (with the reason) and gives null.
HDB_ASSIGNMENT* add_assignment(HDB_NAMESPACE* ns, ACF_VARIABLE_TYPE_ENUM variable, const std::string& value,
                               const std::string& target = "", const std::string& source = "",
                               ACF_SECTION_TYPE_ENUM section = ACF_SECTION_NONE);

}  // namespace platform::test
