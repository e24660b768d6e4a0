# netshell --import_block=BLOCK (and --import_partition): replaces the partition BLOCK of the latest
# snapshot with the one in <project dir>/export/<BLOCK>.kblk and commits the result as the next
# snapshot; the block's assignments replace those inside it in the settings.
source [file join [file dirname [info script]] katm_common.tcl]

set request [katm::parse_args import_block $::argv]
katm::refuse_flags import_block $request
set block [dict get $request block_name]
if {$block eq ""} {
    error "netshell --import_block: a block name is required (--import_block=BLOCK)"
}
lassign [katm::project_of import_block $request] dir revision
return [katm::run import_block import_block $dir $revision $block]
