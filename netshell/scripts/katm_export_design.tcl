# netshell --export_design: copies the revision's latest compiled snapshot to
# <project dir>/export/<revision>.kdb, the form another project can import.
source [file join [file dirname [info script]] katm_common.tcl]

set request [katm::parse_args export_design $::argv]
lassign [katm::locate_project export_design [dict get $request project] [dict get $request revision]] dir name revision
set target [file join $dir export $revision.kdb]
# The command reads the snapshot list and the latest snapshot through its own handle of db/, under
# the revision lock, and reads the snapshot in full before it is written out, so that a missing or
# damaged one is refused there, naming the file.
set id [katm::run export_design export_design $dir $revision $target]
# The result is what netshell reports as the action's outcome.
return "Exported snapshot $id of revision \"$revision\" of project \"$name\" to $target"
