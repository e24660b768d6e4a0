# netshell --import_block (and --import_partition): importing one block into the compiled design.
source [file join [file dirname [info script]] katm_common.tcl]

set request [katm::parse_args import_block $::argv]
katm::locate_project import_block [dict get $request project]
katm::not_available import_block "importing block \"[dict get $request block_name]\""
