# netshell --export_block (and --export_partition, --export_pr_static_block, --name_obfuscation):
# exporting one block of the compiled design.
source [file join [file dirname [info script]] katm_common.tcl]

set request [katm::parse_args export_block $::argv]
katm::locate_project export_block [dict get $request project]
set flags [dict get $request flags]
set how [expr {[llength $flags] ? " with [join $flags { }]" : ""}]
katm::not_available export_block "exporting block \"[dict get $request block_name]\"$how"
