# netshell --convert_partition: converts partitions of the latest snapshot as the revision's
# PARTITION_CONVERSION assignments say (BLACKBOX: the atoms below the instance become one blackbox;
# FLAT: the instance's blackbox dissolves into its parent) and commits the result.
source [file join [file dirname [info script]] katm_common.tcl]

set request [katm::parse_args convert_partition $::argv]
katm::refuse_flags convert_partition $request
lassign [katm::project_of convert_partition $request] dir revision
return [katm::run convert_partition convert_partition $dir $revision]
