// The implementation object of CUT_VIRTUAL_IO_UTIL and the helpers its two sources share (the
// object, per-atom operations and removal; the creation pass). Internal to the library.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "atomkit/core/cut_util_internal.h"
#include "cut_atom_io.h"
#include "cut_debug.h"
#include "cut_virtual_io_util.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_post.h"
#include "platform/netlist/cdb_atom_netlist.h"

#define CUT_VIO_CHECK(cond)                                                                \
  do {                                                                                     \
    if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "cut_virtual_io_util", __LINE__); \
  } while (0)
#define CUT_VIO_CHECK_TEXT(cond, text)                                                    \
  do {                                                                                    \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_virtual_io_util", __LINE__); \
  } while (0)

namespace platform::cut_vio {

// A bidirectional buffer: its atom type's kind or its direction bit (pins: cut_pin_direction.h).
inline bool pin_is_bidir(const CDB_ATOM_NODE* atom) {
  return atom->is_bidir() || atom->test_bit(CDB_ATOM_BITS_BIDIR);
}
inline bool bit_is_set(const CDB_ATOM_NODE* atom, CDB_ATOM_BITS_ENUM bit) {
  return atom->bit_is_legal(bit) && atom->test_bit(bit);
}
// The debug line at level 2 of the "CUT" channel; nothing is formatted when the channel is off.
template <typename... Args>
void debug(const char* format, const Args&... args) {
  if (cut_debug_messages_enabled(2)) cut_debug_line(format, args...);
}

// Instance-name flags of every virtual IO cell, and of its direction.
inline constexpr unsigned k_cell_name_flags = 0x4000 | 0x10000000 | 0x4000000;
inline constexpr unsigned k_input_name_flag = 0x4;
inline constexpr unsigned k_output_name_flag = 0x8;
// A name flag that marks a cell as no virtual IO cell.
inline constexpr unsigned k_not_vio_name_flag = 0x2000000;

// The connection of a cell, or of a cell's feeder, to an atom that stays listed while the cells are
// set aside; restored as it was.
struct SAVED_CONNECTION {
  CDB_ATOM_OTERM* source;
  CDB_ATOM_ITERM* sink;
};

}  // namespace platform::cut_vio

struct CUT_VIRTUAL_IO_UTIL_IMPL {
  std::function<CDB_ATOM_NODE*(CUT_VIRTUAL_IO_UTIL_IMPL&, bool is_input, CDB_ATOM_NETLIST* home)> create_real_io;
  std::function<void(CUT_VIRTUAL_IO_UTIL_IMPL&, CDB_ATOM_ITERM* real_input, CDB_ATOM_ITERM* cell_input,
                     CDB_ATOM_NODE* cell, CDB_ATOM_OTERM* cell_output)>
      connect_real_io;
  std::function<CDB_ATOM_NODE*(CUT_VIRTUAL_IO_UTIL_IMPL&, bool registered, CDB_ATOM_NETLIST& home)> create_lcell;
  std::function<void(CUT_VIRTUAL_IO_UTIL_IMPL&, CDB_ATOM_NODE* cell)> set_input;
  std::function<void(CUT_VIRTUAL_IO_UTIL_IMPL&, CDB_ATOM_NODE* cell, CDB_ATOM_ITERM* buffer_input,
                     CDB_ATOM_OTERM* driver)>
      set_output;
  std::unordered_map<CDB_ATOM_NODE*, CDB_ATOM_OTERM*> m_clock_cache{61};
  std::unordered_map<CDB_ATOM_NODE*, CDB_ATOM_OTERM*> m_vio_clock{61};
  bool m_family_supported = false;
  bool m_force_register = false;
  bool m_new_style_io = false;
  std::list<CDB_ATOM_NODE*> m_vio_list;
  DEV_FAMILY_ENUM m_family = DEV_FAMILY_INVALID;
  DEV_FAMILY_ENUM m_base_family = DEV_FAMILY_INVALID;
  // Refusals of the running creation pass; owned until posted.
  std::vector<std::unique_ptr<MSG_W>> m_ignored_warnings;
  std::unique_ptr<CUT_ATOM_IO> m_io_util;
  std::list<CDB_ATOM_NODE*> m_vio_feeder_list;
  std::list<CDB_ATOM_NODE*> m_real_io_list;
  bool m_vios_in_netlist = true;
  int m_expected_fanin = 0;
  bool m_real_io_supported = true;
  bool m_fix_pin_names = false;
  bool m_last_legality_passed = true;
  // What the last removal cut and restoration puts back: the data input of each virtual output cell
  // that fed its real IO (by cell), and every other connection of a set-aside atom to a listed one.
  std::unordered_map<CDB_ATOM_NODE*, CDB_ATOM_ITERM*> m_vio_data_input;
  std::vector<platform::cut_vio::SAVED_CONNECTION> m_saved_connections;

  // The creation pass (cut_virtual_io_create.cpp).
  int create_virtual_ios(CDB_ATOM_NETLIST* netlist, HDB_NAMESPACE* names);
};
