// Atom netlists for benchmarks, deterministic for a given size and seed.
//
// - make_synthetic_netlist: LUTs and registers in carry chains, three levels of blackboxes, and one
//   net with a very large fan-out; short plain names. For walks over a hierarchy of netlists.
// - make_realistic_netlist: one flat netlist shaped like a synthesized design: LUTs of 1 to 6 inputs
//   (mostly 4 to 6) with their masks, registers with clear/synchronous clear/load/enable in several
//   combinations, carry chains of arithmetic cells, a few hundred pins with their buffers, clock and
//   reset nets of large fan-out, and names as synthesis writes them (long "|"-separated instance
//   paths, "$"-generated names with numbers, escaped identifiers holding "\", bus indices "[n]").
//   The load, save and memory benchmarks of snapshot files run on it. With `synthesized_names` the
//   same netlist is named as a synthesis tool names a flattened design instead: no "|" at all, long
//   "."-separated instance prefixes shared by thousands of atoms ("$flat\st139.\sub[15].u."),
//   tool-made middle parts repeated across the design ("$lut$29404$auto$netparse.cc:525:read_net$"),
//   a number at the end that differs per atom, and most output terms naming their net after the
//   atom's prefix: about 1.3 names an atom, 50 bytes each on average.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/netlist/cdb_atom_netlist.h"

namespace platform::bench {

struct NETLIST_SHAPE {
  unsigned atoms = 1'000'000;     // about this many atoms in all
  unsigned chain_length = 16;     // LUTs per carry chain
  unsigned big_fanout = 100'000;  // fan-out of the one high-fan-out net
  unsigned box_levels = 3;        // nesting depth of blackboxes
  unsigned seed = 1;
};

// Builds the netlist; a quarter of the atoms sit inside the blackbox levels.
std::unique_ptr<CDB_ATOM_NETLIST> make_synthetic_netlist(const NETLIST_SHAPE& shape);

struct REALISTIC_SHAPE {
  uint64_t atoms = 1'000'000;  // about this many atoms in all (within a carry chain's length)
  unsigned seed = 1;
  bool only_luts = false;  // LUT cells and pins only: for the memory of one LUT atom
  bool synthesized_names = false;  // names and net names as a synthesis tool writes them (above)
};

// What a realistic netlist holds, counted as it is made.
struct REALISTIC_MIX {
  uint64_t atoms = 0;
  uint64_t luts = 0;                   // plain LUT cells
  std::array<uint64_t, 7> lut_width{};  // plain LUT cells by input count (index 1..6)
  uint64_t ffs = 0;
  std::array<uint64_t, 5> ff_kind{};  // registers by control-port set (see netlist_gen.cpp)
  uint64_t carry = 0;                 // arithmetic cells in carry chains
  uint64_t chains = 0;
  uint64_t pins = 0;  // pins; each is a pad atom and a buffer atom
  uint64_t names = 0;       // of atoms and of output terms
  uint64_t name_bytes = 0;  // their bytes in all
  uint64_t escaped_names = 0;  // names holding a "\" (the file writes it as "\\")
  uint64_t generated_names = 0;  // names with a "$"-generated part
};

std::unique_ptr<CDB_ATOM_NETLIST> make_realistic_netlist(const REALISTIC_SHAPE& shape,
                                                         REALISTIC_MIX* mix = nullptr);

// Makes the realistic netlist and saves it as a snapshot file at `path`; false with the reason in
// *error. The netlist is freed before returning.
bool write_realistic_snapshot(const REALISTIC_SHAPE& shape, const std::string& path, std::string* error,
                              REALISTIC_MIX* mix = nullptr);

// Where benchmarks write their snapshot files: $KORVAN_BENCH_DIR, else the system's temporary
// directory.
std::filesystem::path bench_dir();

}  // namespace platform::bench
