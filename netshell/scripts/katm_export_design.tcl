# netshell --export_design: copies the revision's latest compiled snapshot to
# <project dir>/export/<revision>.kdb, the form another project can import.
source [file join [file dirname [info script]] katm_common.tcl]

set request [katm::parse_args export_design $::argv]
lassign [katm::locate_project export_design [dict get $request project]] dir name kpf
set revision [katm::revision_of export_design $kpf [dict get $request revision]]
set id [katm::latest_snapshot export_design $dir $revision]
set source [file join $dir db $revision.$id.kdb]
if {![file readable $source]} {
    error "netshell --export_design: snapshot $id of revision \"$revision\" is missing ($source)"
}
set target [file join $dir export $revision.kdb]
# Read in full before it is written out, so that a damaged snapshot is refused here.
set id [katm::run export_design export_design $dir $revision $target]
# The result is what netshell reports as the action's outcome.
return "Exported snapshot $id of revision \"$revision\" of project \"$name\" to $target"
