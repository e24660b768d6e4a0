// The report's assignment table: one row per assignment of a design's name space (name, value,
// entity, from, to), without the variables the report leaves out.
#pragma once

// Overview
//   The stage that owns the report makes the table (five columns), then:
//       CUT_RPT_ASSIGNMENT::set_table_header(*table);
//       CUT_RPT_ASSIGNMENT::set_table_contents(*table, ns);
//   Rows follow the name space's sections: the top-level section's assignments in the order they
//   were added, then each child section's, depth first in the order the sections were made. Nothing
//   is merged: two assignments with the same texts give two rows. The cells are copies of the
//   assignment's texts (variable name as written, value, entity, source, target).
//
// Threads: reads the name space only; the caller keeps it unchanged meanwhile.

#include <vector>

class HDB_ASSIGNMENT;
class HDB_NAMESPACE;
class RDB_TABLE_OBJECT;

namespace CUT_RPT_ASSIGNMENT {

// Replaces the contents of `out` by every assignment of the name space, in table order. The
// pointers belong to the name space.
void collect_assignments(const HDB_NAMESPACE& ns, std::vector<HDB_ASSIGNMENT*>& out);
// Sets the title row (RDB_ASSIGNMENTS_NAME, _VALUE, _ENTITY, _FROM, _TO) as the table's header.
void set_table_header(RDB_TABLE_OBJECT& table);
// Adds one row per assignment whose variable the report does not leave out
// (cut_rpt_assignment_is_left_out).
void set_table_contents(RDB_TABLE_OBJECT& table, const HDB_NAMESPACE& ns);

}  // namespace CUT_RPT_ASSIGNMENT

// Whether the assignment table leaves assignments of the variable out: report-internal variables
// of the settings catalogue (the REPORT_EXCLUDED_* rows and MIGRATION_DEVICE).
bool cut_rpt_assignment_is_left_out(int variable);
