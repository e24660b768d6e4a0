# netshell --extract_metadata: extracting the compiled design's metadata.
source [file join [file dirname [info script]] katm_common.tcl]

katm::parse_args extract_metadata $::argv
katm::not_available extract_metadata "extracting design metadata"
