// The atom factory (cdb_atom_factory.h).
#include "platform/netlist/cdb_atom_factory.h"

#include "platform/netlist/cdb_atom_netlist.h"

namespace {

struct FAMILY_ATOM_TYPES {
  int family;
  CDB_ATOM_TYPE pad, ibuf, obuf, pseudo_diff_out;
};
constexpr FAMILY_ATOM_TYPES k_family_atom_types[] = {
#define CDB_FAMILY_ATOM_TYPES(family, pad, ibuf, obuf, pseudo_diff_out) \
  {family, pad, ibuf, obuf, pseudo_diff_out},
#include "platform/netlist/cdb_family_atom_types.def"
#undef CDB_FAMILY_ATOM_TYPES
};

}  // namespace

CDB_ATOM_NODE* CDB_ATOM_FACTORY::create_node(CDB_ATOM_NETLIST& home, CDB_ATOM_TYPE type, bool wysiwyg) {
  CDB_ATOM_NODE* atom = home.create_unlisted_atom(type);
  if (wysiwyg) atom->set_flag_byte(atom->get_flag_byte() | 1);
  return atom;
}

CDB_ATOM_NODE* CDB_ATOM_FACTORY::create_node(CDB_ATOM_NETLIST& home, int family, CDB_ATOM_BASIC_TYPE basic,
                                             bool wysiwyg) {
  CDB_ATOM_TYPE type{};
  return atom_type_of(family, basic, &type) ? create_node(home, type, wysiwyg) : nullptr;
}

bool CDB_ATOM_FACTORY::atom_type_of(int family, CDB_ATOM_BASIC_TYPE basic, CDB_ATOM_TYPE* type) {
  for (const FAMILY_ATOM_TYPES& row : k_family_atom_types) {
    if (row.family != family) continue;
    switch (basic) {
      case CDB_ATOM_IO_PAD_ENUM:
        *type = row.pad;
        return true;
      case CDB_ATOM_IO_IBUF_ENUM:
        *type = row.ibuf;
        return true;
      case CDB_ATOM_IO_OBUF_ENUM:
        *type = row.obuf;
        return true;
      case CDB_ATOM_PSEUDO_DIFF_OUT_ENUM:
        *type = row.pseudo_diff_out;
        return true;
      default:
        return false;
    }
  }
  return false;
}
