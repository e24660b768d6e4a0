# ::korvan::database_manager 1.0 for any Tcl 8.6 interpreter: put the directory above this one on
# auto_path, then `package require ::korvan::database_manager`.
package ifneeded ::korvan::database_manager 1.0 [list apply {{dir} {
    load [file join $dir libkatm_dbm[info sharedlibextension]] Dbm
    source [file join $dir katm_dbm_check.tcl]
}} $dir]
