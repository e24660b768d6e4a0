# The procedure behind ::korvan::database_manager::check_netlist_for_import_database, sourced when the
# package loads. It answers 1 when the latest compiled snapshot of the project's revision can be
# imported, else 0; either way the run's messages say why.
#
# The command calls it with its arguments as words, never as script text, so a project or revision
# name reaches it exactly as given.

proc _internal_check_netlist_for_import_database_internal_ {revision project} {
    if {$project eq ""} {
        return -code error "check_netlist_for_import_database: the project name is empty"
    }
    # The revision is always given (-revision is not optional): an empty one is a name lost on the
    # way, never a request for the project's default revision.
    if {$revision eq ""} {
        return -code error "check_netlist_for_import_database: the revision name is empty"
    }
    return [::korvan::database_manager::internal::check_netlist_for_import $project $revision]
}
