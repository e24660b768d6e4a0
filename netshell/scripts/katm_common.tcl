# Shared helpers of netshell's Tcl-script actions: argument parsing and the project files on disk.
# Each action script sources this file; the arguments arrive in ::argv as a proper list.

namespace eval katm {}

# Parses the action's arguments into a dict: project, revision, block_name (each "" when absent) and
# flags (the list of other --words, such as --exclude_pr_subblocks).
proc katm::parse_args {action words} {
    set result [dict create project "" revision "" block_name "" has_project 0 has_block 0 flags {}]
    for {set i 0} {$i < [llength $words]} {incr i} {
        set word [lindex $words $i]
        switch -exact -- $word {
            --project    { dict set result project [lindex $words [incr i]]; dict set result has_project 1 }
            -c           { dict set result revision [lindex $words [incr i]] }
            --block_name { dict set result block_name [lindex $words [incr i]]; dict set result has_block 1 }
            default {
                if {[string match --* $word]} {
                    dict lappend result flags $word
                } else {
                    error "netshell --$action: unexpected argument \"$word\""
                }
            }
        }
    }
    return $result
}

# The project directory, name and revision of a project argument (a name in the working directory,
# a project directory, or the path of a .kpf file) and a revision ("" for the project's default), as
# netshell locates them: the command line's project is the directory the run opened, named so that
# the commands given that name work in it.
proc katm::locate_project {action project revision} {
    if {$project eq ""} {
        error "netshell --$action: a project is required"
    }
    return [katm::run $action locate_project $project $revision]
}

# Refuses the --words this action does not take, naming them.
proc katm::refuse_flags {action request {known {}}} {
    foreach flag [dict get $request flags] {
        if {$flag ni $known} {
            error "netshell --$action: $flag is not supported"
        }
    }
}

# The project directory and revision of a request; a request without a project takes the one the
# command line named, when there is one.
proc katm::project_of {action request} {
    package require ::korvan::database_manager
    set project [dict get $request project]
    set revision [dict get $request revision]
    if {$project eq ""} {
        lassign [::korvan::database_manager::internal::current_project] project command_revision
        if {$revision eq ""} {
            set revision $command_revision
        }
    }
    lassign [katm::locate_project $action $project $revision] dir name revision
    return [list $dir $revision]
}

# Runs an internal command of the database manager; its error text names the file and the fault.
proc katm::run {action command args} {
    package require ::korvan::database_manager
    if {[catch {::korvan::database_manager::internal::$command {*}$args} result]} {
        error "netshell --$action: $result"
    }
    return $result
}

# Fails the action with a clear error: what it would do is not available in this version.
proc katm::not_available {action what} {
    error "netshell --$action: $what is not available yet"
}
