// Making IO atoms: pads, input and output buffers and IO cells of a family, with the pad's
// direction. The atom types per family are the rows of cut_io_atom_types.def.
#include "atomkit/io/cut_atom_io_internal.h"
#include "platform/device/dev_enums.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

struct IO_ATOM_TYPES {
  DEV_FAMILY_ENUM family;
  CDB_ATOM_TYPE pad, ibuf, obuf, io_cell;
};
constexpr IO_ATOM_TYPES k_io_atom_types[] = {
#define CUT_IO_ATOM_TYPES(family, pad, ibuf, obuf, io_cell) {family, pad, ibuf, obuf, io_cell},
#include "atomkit/io/cut_io_atom_types.def"
#undef CUT_IO_ATOM_TYPES
};

const IO_ATOM_TYPES* types_of(DEV_FAMILY_ENUM family) {
  for (const IO_ATOM_TYPES& row : k_io_atom_types) {
    if (row.family == family) return &row;
  }
  return nullptr;
}

// The direction bit of an IO type (0 input, 1 output, 2 bidirectional).
CDB_ATOM_BITS_ENUM direction_bit(int io_type) {
  return io_type == 0 ? CDB_ATOM_BITS_INPUT : io_type == 1 ? CDB_ATOM_BITS_OUTPUT : CDB_ATOM_BITS_BIDIR;
}

CDB_ATOM_NETLIST* home_of(CDB_ATOM_NETLIST* netlist) {
  return netlist != nullptr ? netlist : &cut_io_detached_atoms();
}

std::string family_text(DEV_FAMILY_ENUM family) { return dstr_get_user_string(family); }

CDB_ATOM_NODE* make_pad(CDB_ATOM_TYPE type, int io_type, CDB_ATOM_NETLIST* netlist) {
  CDB_ATOM_NODE* pad = home_of(netlist)->create_atom(type, "", {{DB_PAD_OBUF_IN, 0}}, {{DB_PAD_OUT, 0}});
  pad->set_bit(direction_bit(io_type));
  return pad;
}

}  // namespace

CDB_ATOM_NETLIST& cut_io_detached_atoms() {
  static CDB_ATOM_NETLIST s_netlist("cut_io_detached_atoms");
  return s_netlist;
}

CDB_ATOM_NODE* CUT_ATOM_IO::create_pad_atom(MEM_SEGMENT*, IO_MODE_ENUM, DEV_FAMILY_ENUM family, CDB_ATOM_NETLIST*) {
  CUT_IO_ASSERT_TEXT(false, "PAD atom can be created only on " + family_text(family) + " or later families");
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::create_ibuf_atom(MEM_SEGMENT*, DEV_FAMILY_ENUM family, CDB_ATOM_NETLIST*) {
  CUT_IO_ASSERT_TEXT(false, "IBUF atom can be created only on " + family_text(family) + " or later families");
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::create_obuf_atom(MEM_SEGMENT*, DEV_FAMILY_ENUM family, CDB_ATOM_NETLIST*) {
  CUT_IO_ASSERT_TEXT(false, "OBUF atom can be created only on " + family_text(family) + " or later families");
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_NEW_STYLE_IO::create_io_atom(MEM_SEGMENT*, IO_MODE_ENUM, DEV_FAMILY_ENUM, CDB_ATOM_NETLIST*) {
  CUT_IO_ASSERT_TEXT(false,
                     "create_io_atom on CUT_ATOM_NEW_STYLE_IO should not be used. You should use create_io_atom on "
                     "the derived class");
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_NEW_STYLE_IO::create_pad_atom(MEM_SEGMENT*, IO_MODE_ENUM mode, DEV_FAMILY_ENUM family,
                                                      CDB_ATOM_NETLIST* netlist) {
  CUT_IO_ASSERT_TEXT(mode >= IO_MODE_INPUT && mode <= IO_MODE_BIDIR, "Invalid cut IO mode");
  const IO_ATOM_TYPES* types = types_of(family);
  CUT_IO_ASSERT_TEXT(types != nullptr, "No pad atom type for the family " + family_text(family));
  return make_pad(types->pad, mode, netlist);
}

CDB_ATOM_NODE* CUT_ATOM_NEW_STYLE_IO::create_ibuf_atom(MEM_SEGMENT*, DEV_FAMILY_ENUM family,
                                                       CDB_ATOM_NETLIST* netlist) {
  const IO_ATOM_TYPES* types = types_of(family);
  CUT_IO_ASSERT_TEXT(types != nullptr, "No input buffer atom type for the family " + family_text(family));
  return home_of(netlist)->create_atom(types->ibuf, "", {{DB_IBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
}

CDB_ATOM_NODE* CUT_ATOM_NEW_STYLE_IO::create_obuf_atom(MEM_SEGMENT*, DEV_FAMILY_ENUM family,
                                                       CDB_ATOM_NETLIST* netlist) {
  const IO_ATOM_TYPES* types = types_of(family);
  CUT_IO_ASSERT_TEXT(types != nullptr, "No output buffer atom type for the family " + family_text(family));
  return home_of(netlist)->create_atom(types->obuf, "", {{DB_OBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
}

CDB_ATOM_NODE* CUT_ATOM_CORIEL_IO::create_io_atom(MEM_SEGMENT*, IO_MODE_ENUM mode, DEV_FAMILY_ENUM family,
                                                  CDB_ATOM_NETLIST* netlist) {
  CUT_IO_ASSERT_TEXT(mode >= IO_MODE_INPUT && mode <= IO_MODE_OUTPUT_CELL, "Invalid cut IO cell mode");
  const int io_type = mode == IO_MODE_OUTPUT_CELL ? 1 : static_cast<int>(mode);
  const IO_ATOM_TYPES* types = types_of(family);
  CUT_IO_ASSERT_TEXT(types != nullptr, "Encountered unknown family in create_io_atom.");
  return make_pad(types->io_cell, io_type, netlist);
}
