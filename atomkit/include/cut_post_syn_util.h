// The whole-netlist passes that run after synthesis.
#pragma once

#include <set>

#include <boost/optional.hpp>

#include "platform/device/dev_enums.h"

class CDB_ATOM_NETLIST;

// Whole-netlist legality
// Checks every atom of `netlist` (descending into blackbox child netlists, passing over the atoms
// whose parent netlist is in `netlists_to_skip`) with the atom legality checker, every carry chain
// once, and the checked RAM atoms for duplicate logical RAM names. True when all of that passed.
// `*non_wysiwyg_failure` (when not null) tells whether a failing atom was neither a WYSIWYG atom nor
// an IO pad. `post_fit_only` checks only atoms marked post-fit and skips the RAM name check; `quiet`
// keeps the checker's errors unposted. Findings are posted as messages; the netlist is not changed.
bool cut_legality_check_atom_netlist(DEV_FAMILY_ENUM family, boost::optional<int> message_limit,
                                     CDB_ATOM_NETLIST* netlist, bool* non_wysiwyg_failure, bool post_fit_only,
                                     bool quiet, std::set<const CDB_ATOM_NETLIST*> netlists_to_skip);
