# netshell --extract_metadata: writes the atom metadata of the latest snapshot (each atom's id, path,
# type, primitive and location, and its metadata pairs) to <project dir>/export/<revision>.kmeta.
source [file join [file dirname [info script]] katm_common.tcl]

set request [katm::parse_args extract_metadata $::argv]
katm::refuse_flags extract_metadata $request
lassign [katm::project_of extract_metadata $request] dir revision
return [katm::run extract_metadata extract_metadata $dir $revision [file join $dir export $revision.kmeta]]
