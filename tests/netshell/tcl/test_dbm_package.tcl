# The ::korvan::database_manager package as a stock tclsh sees it: loading, the four commands with
# help, abbreviations and bad arguments, and names that must never run as script.
#
# tclsh8.6 test_dbm_package.tcl <directory holding korvan_database_manager> <test data directory>
lassign $argv package_root data_dir
set argv {}  ;# the words above are this script's, not options of tcltest
package require tcltest 2
namespace import ::tcltest::test

lappend auto_path $package_root
set tiny [file join $data_dir projects tiny]
set scratch [::tcltest::makeDirectory dbm_package_[pid]]

test load-1 {the package loads at 1.0} -body {
    package require ::korvan::database_manager
} -result 1.0

test load-2 {the commands live in the package's namespace, exported, not global} -body {
    list [lsort [info commands ::korvan::database_manager::*]] \
        [lsort [namespace eval ::korvan::database_manager {namespace export}]] \
        [info commands read_message_file]
} -result [list [list ::korvan::database_manager::check_netlist_for_import_database \
                     ::korvan::database_manager::is_database_compatible \
                     ::korvan::database_manager::read_message_file ::korvan::database_manager::update_mif] \
               {check_netlist_for_import_database is_database_compatible read_message_file update_mif} {}]

namespace import ::korvan::database_manager::*

test help-1 {help and its abbreviations show the usage instead of running} -body {
    list [is_database_compatible -h] [is_database_compatible -hel] [update_mif -he] \
        [string match "Usage: check_netlist_for_import_database *\n*" [check_netlist_for_import_database -lo]]
} -result [list "Usage: is_database_compatible \[-h | -help | -long_help\] <.db_info>" \
               "Usage: is_database_compatible \[-h | -help | -long_help\] <.db_info>" \
               "Usage: update_mif \[-h | -help | -long_help\]" 1]

test help-2 {-he is ambiguous in read_message_file (help or help_ids)} -body {
    read_message_file -he x.kmsg
} -returnCodes error -result {read_message_file: unknown option "-he"}

test args-1 {argument errors name the command and the fault} -body {
    set out {}
    foreach call {
        {is_database_compatible}
        {is_database_compatible a b}
        {read_message_file -types}
        {check_netlist_for_import_database -project p}
        {check_netlist_for_import_database p}
        {update_mif extra}
    } {
        catch {{*}$call} message
        lappend out $message
    }
    join $out \n
} -result [join {
    {is_database_compatible: missing argument <.db_info>}
    {is_database_compatible: unexpected argument "b"}
    {read_message_file: option -types needs a value}
    {check_netlist_for_import_database: unknown option "-project"}
    {check_netlist_for_import_database: missing option -revision}
    {update_mif: unexpected argument "extra"}
} \n]

test compatible-1 {is_database_compatible reads the version index} -body {
    list [is_database_compatible [file join $tiny db tiny.db_info]] \
        [is_database_compatible [file join $scratch missing.db_info]]
} -result {1 0}

test update-1 {update_mif without an open design is an error, not the end of the process} -body {
    update_mif
} -returnCodes error -result {update_mif: no compiled design is open in this process}

set kmsg [file join $scratch run.kmsg]
set chan [open $kmsg w]
puts -nonewline $chan [join {
    {kmsg_format 1}
    {message 0 info 1 "IKEXE_SEPARATOR" "banner"}
    {message 0 info 2 "I_A" "an info"}
    {message 0 warning 3 "W_B" "a warning"}
    {message 0 critical_warning 4 "W_C" "critical"}
    {message 0 error 5 "E_D" "an error"}
    {end 5}
    {}
} \n]
close $chan

test messages-1 {counts by type: info, extra info, warning, critical warning, error} -body {
    list [read_message_file -get_message_count $kmsg] \
        [read_message_file -g -types {Info ERROR} $kmsg] \
        [read_message_file -g -d $kmsg] \
        [read_message_file -g -help_ids {w_c} $kmsg]
} -result {{2 0 1 1 1} {2 0 0 0 1} {1 0 1 1 1} {0 0 0 1 0}}

test messages-2 {illegal types are all reported and the file is not read} -body {
    read_message_file -types {bogus info worse} $kmsg
} -returnCodes error -result [join [list \
    {ERROR: Illegal message type: bogus. Specify "info", "extra_info", "warning", "critical_warning", or "error".} \
    {ERROR: Illegal message type: worse. Specify "info", "extra_info", "warning", "critical_warning", or "error".}] \n]

test messages-3 {a value that is no list is an error, not an empty filter} -body {
    read_message_file -help_ids "\{a" $kmsg
} -returnCodes error -result {read_message_file: the value of -help_ids is not a well-formed Tcl list: unmatched open brace in list}

test messages-4 {a file in another format is refused with the place of the fault} -body {
    set bad [file join $scratch bad.kmsg]
    set chan [open $bad w]
    puts $chan "kmsg_format 1\nmessage 0 fatal 1 \"X\" \"y\"\nend 1"
    close $chan
    catch {read_message_file $bad} message
    lindex [split $message \n] 1
} -result "[file join $scratch bad.kmsg]:2:11: unknown message type \"fatal\" (error, info, warning, extra_info or critical_warning)"

test import-1 {the example project's netlist passes the import check} -body {
    check_netlist_for_import_database -rev tiny $tiny
} -result 1

test import-2 {no project or revision name runs as script} -body {
    set ::touched 0
    set out {}
    foreach name {{[exit 3]} {[set ::touched 1]} {$x} {a;set ::touched 2} "\{" "\}" {"} {a b} "\\"} {
        lappend out [check_netlist_for_import_database -revision tiny $name]
        lappend out [check_netlist_for_import_database -revision $name $tiny]
    }
    list [lsort -unique $out] $::touched
} -result {0 0}

set failed $::tcltest::numTests(Failed)
::tcltest::cleanupTests
exit [expr {$failed > 0}]
