# netshell --export_block=BLOCK (and --export_partition): writes the partition BLOCK of the latest
# snapshot (its blackbox's child netlist, the instance names below it and the assignments inside it)
# to <project dir>/export/<BLOCK>.kblk.
source [file join [file dirname [info script]] katm_common.tcl]

set request [katm::parse_args export_block $::argv]
# The options that ask for a variant of the export add a flag; a refusal names the option given.
if {"--exclude_pr_subblocks" in [dict get $request flags]} {
    error "netshell --export_pr_static_block: exporting the static block without its sub-blocks is not supported"
}
if {"--name_obfuscation" in [dict get $request flags]} {
    error "netshell --name_obfuscation: exporting with obfuscated names is not supported"
}
katm::refuse_flags export_block $request
set block [dict get $request block_name]
if {$block eq ""} {
    error "netshell --export_block: a block name is required (--export_block=BLOCK)"
}
lassign [katm::project_of export_block $request] dir revision
return [katm::run export_block export_block $dir $revision $block]
