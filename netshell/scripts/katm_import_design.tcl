# netshell --import_design: importing an exported design into the project database.
source [file join [file dirname [info script]] katm_common.tcl]

set request [katm::parse_args import_design $::argv]
katm::locate_project import_design [dict get $request project]
katm::not_available import_design "importing a design into the project database"
