// Builders of the equation visitor, one per atom kind, and the small helpers they share. Internal to
// the library.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/catalog/cdb_ram_enums.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_eqn.h"
#include "platform/netlist/cdb_lutmask.h"

namespace platform::cut_eqn {

// What mask conversions remember (split choices and recorded expansions), for one thread at a time:
// made empty, it grows with the masks converted up to about 11 MB and frees everything when it is
// destroyed. A writer that converts on several threads gives each its own and binds it around the
// work (EQN_CACHES_BINDING). A conversion outside any binding uses the caches of its thread: small
// ones of fixed room (below), made on the thread's first such conversion and freed when it ends.
class EQN_CACHES {
 public:
  EQN_CACHES();
  ~EQN_CACHES();
  EQN_CACHES(const EQN_CACHES&) = delete;
  EQN_CACHES& operator=(const EQN_CACHES&) = delete;

  struct DATA;

 private:
  friend class EQN_CACHES_BINDING;
  std::unique_ptr<DATA> m_data;
};

// Makes `caches` serve this thread's conversions while the binding lives; the one before it serves
// again after. Bindings nest, on one thread, in stack order.
class EQN_CACHES_BINDING {
 public:
  explicit EQN_CACHES_BINDING(EQN_CACHES& caches);
  ~EQN_CACHES_BINDING();
  EQN_CACHES_BINDING(const EQN_CACHES_BINDING&) = delete;
  EQN_CACHES_BINDING& operator=(const EQN_CACHES_BINDING&) = delete;

 private:
  EQN_CACHES::DATA* m_previous;
};

// The room of a thread's own caches: split choices, recorded expansions and their steps; past any
// of them the table concerned starts again. With the tables' slots and the room to record one
// expansion, the caches hold at most k_thread_cache_bytes.
inline constexpr std::size_t k_thread_cache_choices = std::size_t{1} << 13;
inline constexpr std::size_t k_thread_cache_expansions = std::size_t{1} << 14;
inline constexpr std::size_t k_thread_cache_steps = std::size_t{1} << 18;
inline constexpr std::size_t k_thread_cache_bytes = std::size_t{2} << 20;

// What the calling thread's own caches hold now (zeros before its first conversion outside a
// binding), and how many threads of the process hold such caches.
struct THREAD_CACHE_USAGE {
  std::size_t choices = 0;
  std::size_t expansions = 0;
  std::size_t steps = 0;
  std::size_t bytes = 0;  // the room held: tables, steps and the room an expansion is recorded in
  std::size_t threads = 0;
};
THREAD_CACHE_USAGE thread_cache_usage();

// Whether the output serves as `port`: its own port type or one of its usages.
inline bool used_as(const CDB_ATOM_OTERM* oterm, DB_OUTPUT_PORT_TYPE port) {
  return oterm->get_port_type() == port || oterm->is_used_as(port);
}
// The port an output serves as: its first usage, else its own port type.
DB_OUTPUT_PORT_TYPE usage_of(const CDB_ATOM_OTERM* oterm);

// An input that carries a value: driven by a source or tied to a constant.
inline bool carries_value(const CDB_ATOM_ITERM* iterm) {
  return iterm != nullptr && iterm->is_connected(true);
}
// Tied to VCC or GND (a tied input has no source).
inline bool is_tied(const CDB_ATOM_ITERM* iterm) {
  return iterm != nullptr && iterm->is_constant() && iterm->get_source() == nullptr;
}

// A connected input whose flattened path leaves the netlist through a blackbox input that has no
// source (tied to a constant or left open at the top): that blackbox input. Null when the path does
// reach a driver.
const CDB_ATOM_ITERM* flattened_dead_end(const CDB_ATOM_ITERM* iterm);
// What such a dead end reads as: the constant it is tied to, else `open_text`.
CDB_EQN_CELL dead_end_cell(const CDB_ATOM_ITERM* end, const std::string& open_text);
// The very short name of an output (cut_eqn_very_short_name) as the pieces of the netlist's stored
// text: they last as long as the netlist, so references may keep a name stored whole
// (CDB_EQN_CELL::reference_to).
CDB_NAME_PIECES very_short_name(const CDB_ATOM_OTERM* oterm);
// A reference to `oterm` printed as its very short name `name` (very_short_name): the netlist's own
// text where it is stored whole (input cells are many, and their names long), else a copy.
CDB_EQN_CELL reference_named(const CDB_ATOM_OTERM* oterm, const CDB_NAME_PIECES& name);

// Appends the source of a driven input as a reference named by its very short name, with the
// input's global mark and `inverted`; a path that ends at a blackbox input without source reads as
// that input's constant, or GND when it is open (and so does an input whose path ends nowhere).
void push_source_reference(CDB_EQN_INFO* eq, const CDB_ATOM_ITERM* iterm, bool inverted);

// The inputs of a mask for lutmask_to_eqn: cell, inverted and global mark of each, in mask input
// order; fixed room, so that a builder gathers them without allocating.
struct LUT_INPUTS {
  std::array<const CDB_EQN_CELL*, CDB_LUTMASK::max_num_inputs> cells{};
  std::array<bool, CDB_LUTMASK::max_num_inputs> inverted{};
  std::array<bool, CDB_LUTMASK::max_num_inputs> global{};
  unsigned size = 0;
};
// cut_eqn_lutmask_to_eqn over gathered inputs.
void lutmask_to_eqn(const CDB_LUTMASK& mask, const LUT_INPUTS& inputs, CDB_EQN_INFO* eq);

// Appends the equation of an output of a Dravon logic cell; false (nothing appended) when the atom
// is not a logic cell the library knows the masks of.
bool fill_in_lcell_eqn(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq, const CDB_ATOM_NODE* atom);

// Registers, pads and IO buffers (cut_eqn_util_coriel.cpp).
void fill_in_ff_eqn(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq, const CDB_ATOM_NODE* atom);
void fill_in_io_pad_eqn(CDB_EQN_INFO* eq, const CDB_ATOM_NODE* atom);
// The buffers answer false (after a message) when the atom has a port its primitive lacks.
bool fill_in_io_ibuf_eqn(CDB_EQN_INFO* eq, const CDB_ATOM_NODE* atom);
bool fill_in_io_obuf_eqn(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq, const CDB_ATOM_NODE* atom);
// The connected ports of `ports` that the atom has, as ".port(source)" items separated by ", ".
void fill_in_port_list_eqn(std::initializer_list<DB_INPUT_PORT_TYPE> ports, const CDB_ATOM_NODE* atom,
                           CDB_EQN_INFO* eq);

// What a memory says about a port side, read so that a memory without the attribute (a port or
// mode it does not use) reads as clear flags or 0 rather than stopping: the side's own flag set,
// else the atom's single one; the side's own number, else the atom-wide one.
CDB_RAM_FLAG_SET ram_flags(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side);
unsigned ram_number(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side, CGA_UINT_DATA_ENUM whole,
                    CGA_UINT_DATA_ENUM port_a, CGA_UINT_DATA_ENUM port_b);

// Memories (cut_eqn_util_ram.cpp): MLABs read through their port-B data outputs, block RAMs through
// either data output or the ECC status. Other outputs leave the equation empty.
void fill_in_hram_outputs(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq);
void fill_in_dravon_ram_outputs(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq);
void fill_in_pelgar_ram_outputs(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq);

}  // namespace platform::cut_eqn
