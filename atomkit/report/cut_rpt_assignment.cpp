// The report's assignment table from the sections of a name space.
#include "cut_rpt_assignment.h"

#include <algorithm>
#include <string>

#include "cut_debug.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/report/rdb_report.h"

// Fills the report's assignment table with one row per assignment found in a name space. The rows
// come from a depth-first walk over the section tree, after which the variables in a fixed sorted
// list are dropped. The header and the contents are set by separate calls, and neither calls the
// other, so a caller wanting a complete table makes both.
#define CUT_RPT_ASSIGNMENT_ASSERT(cond) \
  if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "cut_rpt_assignment", __LINE__)

namespace {

// The variables left out of the table, ascending (searched by halves). 166 and 2324 are listed.
constexpr int k_left_out[] = {
    83,   84,   85,   104,  105,  106,  107,  108,  109,  114,  115,  116,  117,  118,  119,
    120,  121,  122,  123,  124,  125,  163,  164,  165,  167,  168,  169,  170,  171,  172,
    173,  174,  175,  176,  543,  544,  583,  584,  585,  624,  766,  767,  768,  2321, 2322,
    2323, 2325, 2326, 2327, 2328, 2329, 2330, 2331, 2332, 2333, 2334, 2335, 2336, 2337,
};
static_assert(std::size(k_left_out) == 59);
// binary_search gives wrong answers on unsorted data, so a new number must go in at its ordered
// place, and the count above must change with it.
static_assert(std::is_sorted(std::begin(k_left_out), std::end(k_left_out)));

void debug_line(const char* text) {
  if (cut_debug_messages_enabled(3)) cut_debug_printf(3, "%s", text);
}

// The section's own assignments, then each child section's, depth first.
void collect_section(const HDB_SECTION& section, std::vector<HDB_ASSIGNMENT*>& out) {
  // Only pointers are gathered; the assignments stay with their sections, which must outlive the
  // list.
  out.insert(out.end(), section.begin_assignment(), section.end_assignment());
  for (const std::unique_ptr<HDB_SECTION>& child : section.get_sections()) collect_section(*child, out);
}

}  // namespace

bool cut_rpt_assignment_is_left_out(int variable) {
  return std::binary_search(std::begin(k_left_out), std::end(k_left_out), variable);
}

namespace CUT_RPT_ASSIGNMENT {

void collect_assignments(const HDB_NAMESPACE& ns, std::vector<HDB_ASSIGNMENT*>& out) {
  // A reused vector starts afresh, and a name space without a root section leaves it empty.
  out.clear();
  debug_line("Collect all assignments from HDB_NS SECTIONS");
  if (const HDB_SECTION* root = ns.get_root_section()) collect_section(*root, out);
}

void set_table_header(RDB_TABLE_OBJECT& table) {
  debug_line("set_table_header");
  table.set_header(
      {RDB_ASSIGNMENTS_NAME, RDB_ASSIGNMENTS_VALUE, RDB_ASSIGNMENTS_ENTITY, RDB_ASSIGNMENTS_FROM, RDB_ASSIGNMENTS_TO});
}

void set_table_contents(RDB_TABLE_OBJECT& table, const HDB_NAMESPACE& ns) {
  std::vector<HDB_ASSIGNMENT*> assignments;
  collect_assignments(ns, assignments);
  for (const HDB_ASSIGNMENT* assignment : assignments) {
    // Filtering comes first, so an assignment that is left out is not required to have a section.
    if (cut_rpt_assignment_is_left_out(assignment->get_acf_type())) continue;
    const HDB_SECTION* section = assignment->get_section();
    CUT_RPT_ASSIGNMENT_ASSERT(section != NULL);
    std::string value;
    std::string to;
    assignment->get_value_str(&value);
    assignment->get_target_str(&to);
    // The cells follow the header's order: name, value, entity, from, to.
    table.add_row(rdb_create_row(
        {assignment->get_variable_name(), value, assignment->get_entity(), assignment->get_source(), to}));
  }
}

}  // namespace CUT_RPT_ASSIGNMENT
