// Name-hierarchy fixtures for the tests.
#include "tests/support/hierarchy_fixtures.h"

#include <gtest/gtest.h>

#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"

namespace platform::test {

// Turns short test notation into hierarchy objects. A path is walked down from the name space's
// root, each created name becoming the parent of the next, while an assignment's arguments are
// packed into one record for the name space to add.
HDB_INSTANCE_NAME* make_name(HDB_NAMESPACE* ns, const std::string& path) {
  HDB_INSTANCE_NAME* at = ns->get_rooted_at();
  size_t start = 0;
  // The bound includes path.size() so that the last segment is taken: "a|b" gives "a" at 0 and "b"
  // at 2, then start is 4 and the loop ends. An empty path still asks for one name, an empty one.
  while (start <= path.size()) {
    size_t end = path.find('|', start);
    if (end == std::string::npos) end = path.size();
    at = HDB_INSTANCE_NAME::create_name(at, path.substr(start, end - start));
    if (at == nullptr) return nullptr;
    start = end + 1;
  }
  return at;
}

HDB_ASSIGNMENT* add_assignment(HDB_NAMESPACE* ns, ACF_VARIABLE_TYPE_ENUM variable, const std::string& value,
                               const std::string& target, const std::string& source,
                               ACF_SECTION_TYPE_ENUM section) {
  HDB_ASSIGNMENT_FIELDS fields;
  fields.variable = variable;
  fields.value = value;
  fields.target = target;
  fields.source = source;
  fields.section_kind = section;
  std::string error;
  HDB_ASSIGNMENT* assignment = ns->add_assignment(fields, &error);
  EXPECT_NE(assignment, nullptr) << error;
  return assignment;
}

}  // namespace platform::test
