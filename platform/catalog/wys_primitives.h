// The WYSIWYG primitive catalogue: the 388 static primitives (wys_primitives.def, value = position),
// their port maps (wys_port_maps.def), and the dynamic primitives registered at run time.
#pragma once

// Overview
//   Static primitive v (0..387) has a name ("ff_37"), the device element it occupies (DEV_ELEMENT_FF;
//   eight entries occupy the generic element) and possibly a port map. Dynamic primitives get the
//   values 388, 389, ... in registration order; each comes with a purely dynamic atom type (see
//   cdb_atom_definitions.h) whose definition names its device element, which is resolved at every
//   lookup. dsym_get_max_cve_dodiwyg_type() is 388 plus the number of dynamic primitives. The first
//   dynamic values belong to the catalogue's primitives of fixed atom types above the static range
//   (wys_type_primitives.def): present from the start, each standing for its fixed atom type.
//
//   Port maps: get_input_port_map_value(type, port, impl) is the entry of one port, whose first
//   member is the port's name in the primitive; a width above 1 means a bus. Maps do not depend on
//   the physical implementation (callers pass 1). Every query on a value outside 0..max-1 answers
//   "nothing" (null, 0), never an error: the catalogue is asked about values read from files.
//
// Invariants
//   - static rows never change; dynamic entries are never removed, and pointers into them (names,
//     port maps) stay valid for the life of the process;
//   - every query is safe from many threads, also while another thread registers; register while
//     loading, before callers cache dsym_get_max_cve_dodiwyg_type().

#include <string>
#include <vector>

#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/catalog/wys_params.h"

enum CVE_DODIWYG_PORT_DIRECTION : int {
  CVE_DODIWYG_PORT_INPUT = 0,
  CVE_DODIWYG_PORT_OUTPUT = 1,
  CVE_DODIWYG_PORT_BIDIR = 2,
};

// One port of a primitive. `port_type` is a DB_INPUT_PORT_TYPE for an input port and a
// DB_OUTPUT_PORT_TYPE for an output port.
struct CVE_DODIWYG_PORT_MAP {
  const char* name;
  int port_type;
  unsigned width;
  CVE_DODIWYG_PORT_DIRECTION direction;
};

class WYS_INFO {
 public:
  // The primitive's name; null for a value that is no primitive.
  static const char* get_string_name(CVE_DODIWYG_TYPE type, int phys_impl);
  // The primitive's name as the family names it (wys_family_names.def), else its plain name.
  static const char* get_wysiwyg_string_name(CVE_DODIWYG_TYPE type, int family);
  // The map entry of one port; null when the primitive has no such port.
  static const CVE_DODIWYG_PORT_MAP* get_input_port_map_value(CVE_DODIWYG_TYPE type, DB_INPUT_PORT_TYPE port,
                                                              int phys_impl);
  static const CVE_DODIWYG_PORT_MAP* get_output_port_map_value(CVE_DODIWYG_TYPE type,
                                                               DB_OUTPUT_PORT_TYPE port, int phys_impl);
  // The whole map, get_port_map_size() entries long; null (size 0) for a primitive without one.
  static const CVE_DODIWYG_PORT_MAP* get_port_map(CVE_DODIWYG_TYPE type, int phys_impl);
  static unsigned get_port_map_size(CVE_DODIWYG_TYPE type, int phys_impl);
  // Catalogue parameters (wys_params.h): the parameter's name for the primitive, null for a value
  // that is no primitive; and whether the primitive has the parameter.
  static const char* get_string_for_param_type(CVE_DODIWYG_TYPE type, WYS_PARAM_TYPE param, int phys_impl);
  static bool is_param_defined(CVE_DODIWYG_TYPE type, WYS_PARAM_TYPE param, int phys_impl);
};

namespace platform {

// Number of static primitives.
inline constexpr int WYS_STATIC_PRIMITIVE_COUNT = 388;

// Primitives of fixed atom types above the static range (wys_type_primitives.def): row i is
// primitive WYS_STATIC_PRIMITIVE_COUNT + i, the first of the values past the static ones.
struct WYS_TYPE_PRIMITIVE_ROW {
  CDB_ATOM_TYPE atom_type;
  const char* name;
};
inline constexpr WYS_TYPE_PRIMITIVE_ROW k_wys_type_primitives[] = {
#define WYS_TYPE_PRIMITIVE(atom_type, name, port_map) {atom_type, name},
#include "platform/catalog/wys_type_primitives.def"
#undef WYS_TYPE_PRIMITIVE
};
// Most dynamic primitives a process can register: their values stay below 32768, as callers read
// WYSIWYG types as signed 16-bit values.
inline constexpr unsigned WYS_DYNAMIC_CAPACITY = 32768 - WYS_STATIC_PRIMITIVE_COUNT;

// Constants of the static primitives, named after the primitive (WYS_FF_37, WYS_LE_COMB_9, ...).
enum WYS_STATIC_PRIMITIVE_INDEX : int {
#define WYS_PRIMITIVE(id, name, element, port_map) WYS_INDEX_##id,
#include "platform/catalog/wys_primitives.def"
#undef WYS_PRIMITIVE
  WYS_INDEX_COUNT_
};
static_assert(WYS_INDEX_COUNT_ == WYS_STATIC_PRIMITIVE_COUNT, "the static primitive table has 388 rows");
#define WYS_PRIMITIVE(id, name, element, port_map) \
  inline constexpr CVE_DODIWYG_TYPE WYS_##id = static_cast<CVE_DODIWYG_TYPE>(WYS_INDEX_##id);
#include "platform/catalog/wys_primitives.def"
#undef WYS_PRIMITIVE

// A dynamic primitive to register. `element` is a device element name, resolved (in any letter
// case) at every lookup; an unknown name stands for the generic element.
struct WYS_DYNAMIC_PORT {
  std::string name;
  int port_type = 0;
  unsigned width = 1;
  CVE_DODIWYG_PORT_DIRECTION direction = CVE_DODIWYG_PORT_INPUT;
  bool invertible = false;  // an input that can take its signal inverted
};
struct WYS_DYNAMIC_PRIMITIVE {
  std::string name;
  std::string element;
  CDB_ATOM_BASIC_TYPE basic_type = CDB_ATOM_BASIC_GENERIC;
  CDB_ATOM_KIND_SET kinds = 0;  // CDB_KIND_DYNAMIC is always added
  std::vector<WYS_DYNAMIC_PORT> ports;
};

// Registers a dynamic primitive and its purely dynamic atom type and returns the primitive's value
// (388 upward). Registering the same definition again returns the value it got the first time.
// Internal errors: an empty name; a name that a static primitive or atom type already has; a name
// registered before with a different definition; a full registry (values must stay below 32768).
CVE_DODIWYG_TYPE wys_register_dynamic(const char* name, const char* element);
CVE_DODIWYG_TYPE wys_register_dynamic(const WYS_DYNAMIC_PRIMITIVE& primitive);

// Whether an input port of a primitive can take its signal inverted: the flag a dynamic primitive
// was registered with; false for the static primitives, whose inputs take no inversion, and for a
// port the primitive lacks.
bool wys_input_port_invertible(CVE_DODIWYG_TYPE type, DB_INPUT_PORT_TYPE port);

// The primitive of a name (static or dynamic); false when no primitive has it.
bool wys_type_by_name(const char* name, CVE_DODIWYG_TYPE* out);

// The device element a primitive occupies: the table's element for a static primitive, the element
// its atom definition names for a dynamic one (the generic element when that name is unknown), and
// DEV_ELEMENT_INVALID for a value that is no primitive.
DEV_ELEMENT_ENUM wys_dev_element_of(CVE_DODIWYG_TYPE type);

// The atom type that a dynamic primitive brought with it; the atom-type max when `type` is not a
// dynamic primitive.
CDB_ATOM_TYPE wys_dynamic_atom_type(CVE_DODIWYG_TYPE type);


// A logic-cell primitive (wys_lcell_kinds.def): its LUT data inputs (dataa, datab, ... in LUT-input
// order) and the input count of its LUT mask.
struct WYS_LCELL_KIND {
  CVE_DODIWYG_TYPE primitive;
  unsigned data_inputs;
  unsigned lutmask_inputs;
};
inline constexpr WYS_LCELL_KIND k_wys_lcell_kinds[] = {
#define WYS_LCELL_KIND(id, data_inputs, lutmask_inputs) {WYS_##id, data_inputs, lutmask_inputs},
#include "platform/catalog/wys_lcell_kinds.def"
#undef WYS_LCELL_KIND
};
// The logic-cell row of a primitive; null for any other value. Inline: the logic-cell queries ask
// it once per call.
inline const WYS_LCELL_KIND* wys_lcell_kind(CVE_DODIWYG_TYPE type) {
  for (const WYS_LCELL_KIND& kind : k_wys_lcell_kinds) {
    if (kind.primitive == type) return &kind;
  }
  return nullptr;
}
// The logic-cell primitive a family builds (wys_family_names.def); false when the family has none.
bool wys_family_lcell_primitive(int family, CVE_DODIWYG_TYPE* out);

}  // namespace platform
