# netshell --export_block=BLOCK (and --export_partition): writes the partition BLOCK of the latest
# snapshot (its blackbox's child netlist, the instance names below it and the assignments inside it)
# to <project dir>/export/<BLOCK>.kblk.
source [file join [file dirname [info script]] katm_common.tcl]

set request [katm::parse_args export_block $::argv]
katm::refuse_flags export_block $request
set block [dict get $request block_name]
if {$block eq ""} {
    error "netshell --export_block: a block name is required (--export_block=BLOCK)"
}
lassign [katm::project_of export_block $request] dir revision
return [katm::run export_block export_block $dir $revision $block]
