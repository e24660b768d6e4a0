# netshell --back_annotate without a demotion type: back-annotation of every assignment kind.
source [file join [file dirname [info script]] katm_common.tcl]

set request [katm::parse_args back_annotate $::argv]
katm::locate_project back_annotate [dict get $request project] ""
katm::not_available back_annotate "back-annotation without a demotion type"
