# netshell --convert_partition: converting the partitions of the project database.
source [file join [file dirname [info script]] katm_common.tcl]

katm::parse_args convert_partition $::argv
katm::not_available convert_partition "converting partitions"
