// Terms added to an atom after it was made.
//
// An atom's input terms are one block in front of it, its output terms one block after it, and a
// term finds its atom by its distance in the block. A term added later cannot join the block, so it
// lives in a record of its own in the netlist's arena that names its atom (and, for an input term,
// its slot); an input term's distance is 0 and an output term's object size is 0, which no term of
// a block has. The atom lists these terms in its extension, after the block's slots, so slot
// lookups, port lookups, the term iterators, connections and the snapshot writer see one run of
// slots. A snapshot of the atom loads every term back into the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/netlist/cdb_atom_node.h"

namespace platform {

struct CDB_ADDED_ITERM {
  CDB_ATOM_ITERM term;  // first: a pointer to the term is a pointer to the record
  CDB_ATOM_NODE* owner = nullptr;
  uint32_t slot = 0;
};
static_assert(std::is_standard_layout_v<CDB_ADDED_ITERM> && offsetof(CDB_ADDED_ITERM, term) == 0,
              "an added term converts to its record");

struct CDB_ADDED_OTERM {
  CDB_ATOM_OTERM term;  // first, likewise
  CDB_ATOM_NODE* owner = nullptr;
};
static_assert(std::is_standard_layout_v<CDB_ADDED_OTERM> && offsetof(CDB_ADDED_OTERM, term) == 0,
              "an added term converts to its record");

// The slot of an input term added later.
unsigned cdb_added_iterm_slot(const CDB_ATOM_ITERM* term);

}  // namespace platform
