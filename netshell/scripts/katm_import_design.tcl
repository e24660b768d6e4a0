# netshell --import_design: takes the design that --export_design wrote to
# <project dir>/export/<revision>.kdb (of this project or copied from another) into the revision as
# its next snapshot.
source [file join [file dirname [info script]] katm_common.tcl]

set request [katm::parse_args import_design $::argv]
katm::refuse_flags import_design $request
lassign [katm::project_of import_design $request] dir revision
set source [file join $dir export $revision.kdb]
# Looked at in the project directory the run opened, whatever became of its name meanwhile.
if {[katm::run import_design file_missing $source]} {
    error "netshell --import_design: $source is missing: export a design there with --export_design first"
}
return [katm::run import_design import_design $dir $revision $source]
