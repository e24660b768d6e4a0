// The block-RAM estimator: a library of its own that the summary panel loads by full path from the
// directory of libatomkit when a netlist has no block-RAM count yet (nothing placed), and unloads
// after the one call.
#pragma once

// Overview
//   int blocks = ramest_wrapper_sys_get_meab_estimate(device->get_basic_info(), netlist, revision);
//   The estimate is the sum, over the logical RAMs of the netlist (blackbox contents included), of
//   the fewest blocks of the device's block-RAM kind that hold the RAM's logical width and depth. A
//   block of B bits (the kind's BITS datum) offers the shapes depth x width with depth 512, 1024,
//   2048, ... (each twice the one before) and width B / depth, while the width is at least 1; a
//   block of fewer than 512 bits is one column of B words. A RAM of width w and depth d takes, in
//   the shape depth x width, ceil(d / depth) * ceil(w / width) blocks, and the estimate takes the
//   shape that needs the fewest.
//   RAM atoms that name their logical RAM (the "logical_ram_name" attribute) count once per name;
//   an atom without one counts alone. The logical width and depth are the atom's own values, or
//   its port A values on atoms that keep them per port; an atom with neither, or with a width or
//   depth of 0, needs no block. LUTRAMs are not block RAMs and never count.
//   Without basic information, or when the device's block-RAM kind has no BITS datum, the
//   estimate is 0. Sums that do not fit an int are reported as the largest int.
//
// Threads: the call only reads the netlist, its atoms' attributes and the device data.

#include <string>

class CDB_ATOM_NETLIST;
class DEV_BASIC_INFO;

// The entry point's type, as the loader hands it over.
using RAMEST_GET_MEAB_ESTIMATE_FN = int (*)(const DEV_BASIC_INFO*, CDB_ATOM_NETLIST*, std::string);

// The library's file name beside libatomkit, and its entry point's name.
inline constexpr char RAMEST_LIBRARY_FILE_NAME[] = "libram_estimator.so";
inline constexpr char RAMEST_ENTRY_POINT_NAME[] = "ramest_wrapper_sys_get_meab_estimate";

extern "C" int ramest_wrapper_sys_get_meab_estimate(const DEV_BASIC_INFO* basic_info, CDB_ATOM_NETLIST* netlist,
                                                    std::string revision_name);
