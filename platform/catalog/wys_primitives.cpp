// The WYSIWYG primitive catalogue: static table, port maps, dynamic registration and lookups.
#include "platform/catalog/wys_primitives.h"

#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "platform/base/gen_helpers.h"
#include "platform/catalog/cat_tables.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/messages/msg_internal_error.h"

namespace {

// Keeps the primitive catalogue as one range of values: those below WYS_STATIC_PRIMITIVE_COUNT
// index the constant table k_static, and those from it upwards index the append-only list of
// dynamic primitives. Lookups by value split on that boundary and read the dynamic list without
// taking a lock here, while lookups by name try the static names first and then the dynamic ones
// under a shared lock. Registration runs one at a time, checks everything, adds an atom type,
// enters the name and publishes the primitive last. The dynamic list starts with the primitives of
// fixed atom types.
enum PORT_MAP_ID : int {
  WYS_MAP_NONE = 0,
#define WYS_PORT_MAP(map) WYS_MAP_##map,
#include "platform/catalog/wys_port_maps.def"
#undef WYS_PORT_MAP
  WYS_MAP_COUNT
};

struct STATIC_PRIMITIVE {
  const char* name;
  DEV_ELEMENT_ENUM element;
  PORT_MAP_ID port_map;
};

// A primitive's value is its index here, so the row order is part of the meaning of every static
// value; the assertion below checks only the count.
constexpr STATIC_PRIMITIVE k_static[] = {
#define WYS_PRIMITIVE(id, name, element, port_map) {name, DEV_ELEMENT_##element, WYS_MAP_##port_map},
#include "platform/catalog/wys_primitives.def"
#undef WYS_PRIMITIVE
};
static_assert(std::size(k_static) == platform::WYS_STATIC_PRIMITIVE_COUNT);

// Port rows; the helpers make an output port type in an input row (or the reverse) a compile error.
constexpr int input_port(DB_INPUT_PORT_TYPE port) {
  return port;
}
constexpr int output_port(DB_OUTPUT_PORT_TYPE port) {
  return port;
}
struct PORT_ROW {
  PORT_MAP_ID map;
  CVE_DODIWYG_PORT_MAP port;
};
constexpr PORT_ROW k_ports[] = {
#define WYS_IPORT(map, name, port, width) \
  {WYS_MAP_##map, {name, input_port(port), width, CVE_DODIWYG_PORT_INPUT}},
#define WYS_OPORT(map, name, port, width) \
  {WYS_MAP_##map, {name, output_port(port), width, CVE_DODIWYG_PORT_OUTPUT}},
#include "platform/catalog/wys_port_maps.def"
#undef WYS_OPORT
#undef WYS_IPORT
};

// Static names and the ports of each map, contiguous in map order.
struct STATIC_TABLES {
  // The keys are views of the literals in k_static, so they stay valid for the whole process
  // without copies.
  std::unordered_map<std::string_view, int> by_name;
  std::vector<std::vector<CVE_DODIWYG_PORT_MAP>> maps;

  // One slot is made per map number, including WYS_MAP_NONE, whose slot port_map_of never hands
  // out for a static primitive. Ports keep their row order within a map, and a primitive name that
  // occurs twice fails the assertion.
  STATIC_TABLES() : maps(WYS_MAP_COUNT) {
    for (int i = 0; i < platform::WYS_STATIC_PRIMITIVE_COUNT; ++i) {
      KORVAN_ASSERT_MODULE(by_name.emplace(k_static[i].name, i).second, "CAT");
    }
    for (const PORT_ROW& row : k_ports) maps[row.map].push_back(row.port);
  }
};
const STATIC_TABLES& statics() {
  static const STATIC_TABLES tables;
  return tables;
}

struct DYNAMIC_PRIMITIVE {
  platform::WYS_DYNAMIC_PRIMITIVE definition;  // as registered; its port names back `ports`
  // For a registered primitive the name pointers point into the strings of `definition`, so those
  // strings must not be changed once this list is filled.
  std::vector<CVE_DODIWYG_PORT_MAP> ports;
  CDB_ATOM_TYPE atom_type;
};

// The port maps of the catalogue's primitives of fixed atom types, by row.
constexpr PORT_MAP_ID k_type_primitive_maps[] = {
#define WYS_TYPE_PRIMITIVE(atom_type, name, port_map) WYS_MAP_##port_map,
#include "platform/catalog/wys_type_primitives.def"
#undef WYS_TYPE_PRIMITIVE
};

struct DYNAMIC_TABLES {
  std::mutex registration_mutex;  // one registration at a time
  // Guards by_name only; entries are read without it, which is why a name can be visible shortly
  // before its primitive is.
  mutable std::shared_mutex names_mutex;
  std::unordered_map<std::string, int> by_name;
  platform::CAT_APPEND_ONLY<DYNAMIC_PRIMITIVE> entries{platform::WYS_DYNAMIC_CAPACITY};

  // The catalogue's primitives of fixed atom types come first, bound to their atom types; their
  // definitions say what the atom type's row says, so that registering one again by its own
  // definition gives its value.
  DYNAMIC_TABLES() {
    const CDB_ATOM_DEFINITIONS* definitions = CDB_ATOM_DEFINITIONS::get_instance();
    for (size_t i = 0; i < std::size(platform::k_wys_type_primitives); ++i) {
      const platform::WYS_TYPE_PRIMITIVE_ROW& row = platform::k_wys_type_primitives[i];
      const CDB_ATOM_DEFINITION* def = definitions->get_definition(row.atom_type);
      KORVAN_ASSERT_MODULE(def != nullptr, "CAT");
      auto entry = std::make_unique<DYNAMIC_PRIMITIVE>();
      entry->definition.name = row.name;
      entry->definition.element = def->get_dev_element();
      entry->definition.basic_type = def->get_basic_type();
      entry->definition.kinds = def->get_kinds();
      // The ports are copied from the static map, so their names point at literals here and not
      // into the definition.
      entry->ports = statics().maps[k_type_primitive_maps[i]];
      for (const CVE_DODIWYG_PORT_MAP& port : entry->ports) {
        entry->definition.ports.push_back({port.name, port.port_type, port.width, port.direction});
      }
      entry->atom_type = row.atom_type;
      // The value must equal the static count plus the position in `entries`, so names and entries
      // are added in the same order: the row with i = 2 gets the static count plus 2.
      const bool named = by_name.emplace(row.name, platform::WYS_STATIC_PRIMITIVE_COUNT + static_cast<int>(i)).second;
      const bool pushed = entries.push(std::move(entry));
      KORVAN_ASSERT_MODULE(named && pushed, "CAT");
    }
  }
};
DYNAMIC_TABLES& dynamics() {
  static DYNAMIC_TABLES tables;
  return tables;
}

// Turns a value into a list position: the static count plus 5 reads entry 5. Static and negative
// values give null here, before the subtraction could wrap to a large unsigned position.
const DYNAMIC_PRIMITIVE* dynamic_entry(CVE_DODIWYG_TYPE type) {
  if (type < platform::WYS_STATIC_PRIMITIVE_COUNT) return nullptr;
  return dynamics().entries.at(static_cast<unsigned>(type - platform::WYS_STATIC_PRIMITIVE_COUNT));
}

bool is_static(CVE_DODIWYG_TYPE type) {
  return type >= 0 && type < platform::WYS_STATIC_PRIMITIVE_COUNT;
}

// The map of a primitive, or null.
const std::vector<CVE_DODIWYG_PORT_MAP>* port_map_of(CVE_DODIWYG_TYPE type) {
  if (is_static(type)) {
    const PORT_MAP_ID map = k_static[type].port_map;
    // A static primitive without a map and a dynamic one without ports both give null, so callers
    // have a single "no ports" case.
    return map == WYS_MAP_NONE ? nullptr : &statics().maps[map];
  }
  const DYNAMIC_PRIMITIVE* entry = dynamic_entry(type);
  return entry != nullptr && !entry->ports.empty() ? &entry->ports : nullptr;
}

const CVE_DODIWYG_PORT_MAP* find_port(CVE_DODIWYG_TYPE type, int port, CVE_DODIWYG_PORT_DIRECTION direction) {
  const auto* map = port_map_of(type);
  if (map == nullptr) return nullptr;
  for (const CVE_DODIWYG_PORT_MAP& entry : *map) {
    // The direction must match as well, because input and output port types are separate enums and
    // the same number can mean a port in each.
    if (entry.port_type == port && entry.direction == direction) return &entry;
  }
  return nullptr;
}

struct FAMILY_NAME_ROW {
  int family;
  CVE_DODIWYG_TYPE primitive;
  const char* name;
};
constexpr FAMILY_NAME_ROW k_family_names[] = {
#define WYS_FAMILY_NAME(family, id, name) {family, platform::WYS_##id, name},
#include "platform/catalog/wys_family_names.def"
#undef WYS_FAMILY_NAME
};

// Callers rely on this not returning: the checks in wys_register_dynamic have no return of their
// own and would otherwise go on to register the primitive.
[[noreturn]] void registration_error(const std::string& text) {
  MSG_INTERNAL_ERROR::report(text.c_str(), "CAT", "wys_primitives", __LINE__);
}

// Compares position by position, so the same ports listed in another order count as a different
// definition.
bool same_ports(const std::vector<platform::WYS_DYNAMIC_PORT>& a,
                const std::vector<platform::WYS_DYNAMIC_PORT>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].port_type != b[i].port_type || a[i].width != b[i].width ||
        a[i].direction != b[i].direction || a[i].invertible != b[i].invertible) {
      return false;
    }
  }
  return true;
}

bool same_definition(const platform::WYS_DYNAMIC_PRIMITIVE& a, const platform::WYS_DYNAMIC_PRIMITIVE& b) {
  return a.name == b.name && a.element == b.element && a.basic_type == b.basic_type && a.kinds == b.kinds &&
         same_ports(a.ports, b.ports);
}

void check_port(const std::string& primitive, const platform::WYS_DYNAMIC_PORT& port) {
  bool known = false;
  if (port.direction == CVE_DODIWYG_PORT_OUTPUT) {
    known = dsym_enum_to_string(static_cast<DB_OUTPUT_PORT_TYPE>(port.port_type)) != nullptr;
  } else {
    // Any direction other than output is checked against the input port table, the same split that
    // wys_input_port_invertible makes.
    known = dsym_enum_to_string(static_cast<DB_INPUT_PORT_TYPE>(port.port_type)) != nullptr;
  }
  if (port.name.empty() || port.width == 0 || !known) {
    registration_error("Dynamic primitive " + primitive + " has an invalid port '" + port.name + "' (type " +
                       std::to_string(port.port_type) + ", width " + std::to_string(port.width) + ")");
  }
}

}  // namespace

// The result grows with each registration, so an array sized by it covers only the primitives
// published at the time of the call.
unsigned dsym_get_max_cve_dodiwyg_type() {
  return platform::WYS_STATIC_PRIMITIVE_COUNT + dynamics().entries.size();
}

const char* WYS_INFO::get_string_name(CVE_DODIWYG_TYPE type, int /*phys_impl*/) {
  if (is_static(type)) return k_static[type].name;
  const DYNAMIC_PRIMITIVE* entry = dynamic_entry(type);
  return entry ? entry->definition.name.c_str() : nullptr;
}

// A family's own name takes precedence; a primitive without a row for that family falls back to
// its catalogue name, or to null when the value is no primitive.
const char* WYS_INFO::get_wysiwyg_string_name(CVE_DODIWYG_TYPE type, int family) {
  for (const FAMILY_NAME_ROW& row : k_family_names) {
    if (row.family == family && row.primitive == type) return row.name;
  }
  return get_string_name(type, DEV_PHYS_IMPL_DEFAULT);
}

const CVE_DODIWYG_PORT_MAP* WYS_INFO::get_input_port_map_value(CVE_DODIWYG_TYPE type, DB_INPUT_PORT_TYPE port,
                                                               int /*phys_impl*/) {
  return find_port(type, port, CVE_DODIWYG_PORT_INPUT);
}

const CVE_DODIWYG_PORT_MAP* WYS_INFO::get_output_port_map_value(CVE_DODIWYG_TYPE type,
                                                                DB_OUTPUT_PORT_TYPE port, int /*phys_impl*/) {
  return find_port(type, port, CVE_DODIWYG_PORT_OUTPUT);
}

const CVE_DODIWYG_PORT_MAP* WYS_INFO::get_port_map(CVE_DODIWYG_TYPE type, int /*phys_impl*/) {
  const auto* map = port_map_of(type);
  return map ? map->data() : nullptr;
}

unsigned WYS_INFO::get_port_map_size(CVE_DODIWYG_TYPE type, int /*phys_impl*/) {
  const auto* map = port_map_of(type);
  return map ? static_cast<unsigned>(map->size()) : 0;
}

namespace platform {

bool wys_family_lcell_primitive(int family, CVE_DODIWYG_TYPE* out) {
  for (const FAMILY_NAME_ROW& row : k_family_names) {
    // The first row of the family whose primitive is a logic cell wins, so the row order decides
    // between several. `out` may be null when only the answer is wanted, and it is left alone when
    // the result is false.
    if (row.family != family || wys_lcell_kind(row.primitive) == nullptr) continue;
    if (out != nullptr) *out = row.primitive;
    return true;
  }
  return false;
}

CVE_DODIWYG_TYPE wys_register_dynamic(const char* name, const char* element) {
  WYS_DYNAMIC_PRIMITIVE primitive;
  // A null name becomes an empty one, which the full registration below rejects as an error; a
  // null element simply becomes empty.
  primitive.name = name ? name : "";
  primitive.element = element ? element : "";
  return wys_register_dynamic(primitive);
}

// Registering the same definition again returns the existing value, while a different definition
// under a known name is an error. All checks come before the first change, so a rejected primitive
// leaves no atom type or name behind.
CVE_DODIWYG_TYPE wys_register_dynamic(const WYS_DYNAMIC_PRIMITIVE& primitive) {
  DYNAMIC_TABLES& tables = dynamics();
  // Held to the end, so the value computed from the list size stays correct until the entry is
  // pushed, and two callers cannot both add the same name.
  std::lock_guard registration(tables.registration_mutex);
  const std::string& name = primitive.name;
  if (name.empty()) registration_error("Dynamic primitive without a name");

  {
    std::shared_lock lock(tables.names_mutex);
    if (auto it = tables.by_name.find(name); it != tables.by_name.end()) {
      // The entry is present whenever the name is found here, because name and entry are both
      // added under the registration mutex held above.
      const DYNAMIC_PRIMITIVE* entry =
          tables.entries.at(static_cast<unsigned>(it->second - WYS_STATIC_PRIMITIVE_COUNT));
      if (!same_definition(entry->definition, primitive)) {
        registration_error("Dynamic primitive " + name + " registered again with a different definition");
      }
      return static_cast<CVE_DODIWYG_TYPE>(it->second);
    }
  }
  if (statics().by_name.count(name) != 0) {
    registration_error("Dynamic primitive name " + name + " is taken by a static primitive");
  }
  // Atom types are searched under the name as given and in upper case, so "my_cell" also collides
  // with an atom type found as "MY_CELL".
  std::string debug_name = name;
  gen_toupper(debug_name);
  CDB_ATOM_DEFINITIONS* definitions = CDB_ATOM_DEFINITIONS::get_instance();
  if (definitions->find_definition(name) != nullptr || definitions->find_definition(debug_name) != nullptr) {
    registration_error("Dynamic primitive name " + name + " is taken by an atom type");
  }
  // Checked before the atom type is added, since a full list discovered only at the push would
  // leave an atom type without its primitive.
  if (tables.entries.size() >= tables.entries.capacity()) {
    registration_error("Too many dynamic primitives (" + std::to_string(tables.entries.capacity()) + ")");
  }
  for (const WYS_DYNAMIC_PORT& port : primitive.ports) check_port(name, port);

  // The next free position becomes the value: with 3 entries present, the new primitive gets the
  // static count plus 3.
  const int value = WYS_STATIC_PRIMITIVE_COUNT + static_cast<int>(tables.entries.size());
  auto entry = std::make_unique<DYNAMIC_PRIMITIVE>();
  entry->definition = primitive;
  entry->ports.reserve(entry->definition.ports.size());
  // Walks the entry's own copy and not the caller's argument, because the pointers taken from
  // c_str() must live as long as the entry.
  for (const WYS_DYNAMIC_PORT& port : entry->definition.ports) {
    entry->ports.push_back({port.name.c_str(), port.port_type, port.width, port.direction});
  }
  // The atom type is published before the primitive: whoever sees the new primitive finds it.
  entry->atom_type = definitions->add_dynamic(entry->definition, value)->get_atom_type();
  {
    // Readers are shut out only while the name is inserted, not during the checks or the creation
    // of the atom type.
    std::unique_lock lock(tables.names_mutex);
    tables.by_name.emplace(name, value);
  }
  // Publishes the primitive. From here on dynamic_entry finds the value and wys_type_by_name
  // accepts the name entered above.
  const bool pushed = tables.entries.push(std::move(entry));
  KORVAN_ASSERT_MODULE(pushed, "CAT");
  return static_cast<CVE_DODIWYG_TYPE>(value);
}

// Only a dynamic definition carries this flag, so a static primitive, an unknown value and a port
// that the definition lacks all give false.
bool wys_input_port_invertible(CVE_DODIWYG_TYPE type, DB_INPUT_PORT_TYPE port) {
  const DYNAMIC_PRIMITIVE* entry = dynamic_entry(type);
  if (entry == nullptr) return false;
  for (const WYS_DYNAMIC_PORT& p : entry->definition.ports) {
    if (p.direction != CVE_DODIWYG_PORT_OUTPUT && p.port_type == static_cast<int>(port)) return p.invertible;
  }
  return false;
}

// `out` must not be null and is written only when the result is true. Static names are tried
// first, without a lock, as their table does not change once built.
bool wys_type_by_name(const char* name, CVE_DODIWYG_TYPE* out) {
  if (name == nullptr) return false;
  if (auto it = statics().by_name.find(name); it != statics().by_name.end()) {
    *out = static_cast<CVE_DODIWYG_TYPE>(it->second);
    return true;
  }
  DYNAMIC_TABLES& tables = dynamics();
  std::shared_lock lock(tables.names_mutex);
  auto it = tables.by_name.find(name);
  // A name is entered just before its primitive is published; it counts once published.
  if (it == tables.by_name.end() || dynamic_entry(static_cast<CVE_DODIWYG_TYPE>(it->second)) == nullptr) {
    return false;
  }
  *out = static_cast<CVE_DODIWYG_TYPE>(it->second);
  return true;
}

// A static primitive has its element in its row. A dynamic one takes the element name from its
// atom type's definition, so a missing or unknown name gives the generic element, while a value
// that is no primitive gives DEV_ELEMENT_INVALID.
DEV_ELEMENT_ENUM wys_dev_element_of(CVE_DODIWYG_TYPE type) {
  if (is_static(type)) return k_static[type].element;
  const DYNAMIC_PRIMITIVE* entry = dynamic_entry(type);
  if (entry == nullptr) return DEV_ELEMENT_INVALID;
  const CDB_ATOM_DEFINITION* def = CDB_ATOM_DEFINITIONS::get_instance()->get_definition(entry->atom_type);
  return dev_element_by_name(def ? def->get_dev_element() : nullptr);
}

CDB_ATOM_TYPE wys_dynamic_atom_type(CVE_DODIWYG_TYPE type) {
  const DYNAMIC_PRIMITIVE* entry = dynamic_entry(type);
  // The maximum atom type means "none" here, and static primitives get it too because
  // dynamic_entry gives null for them. Atom types are added at run time, so compare with the
  // current maximum and not with a stored one.
  return entry ? entry->atom_type : static_cast<CDB_ATOM_TYPE>(dsym_get_max_cdb_atom_type());
}

}  // namespace platform
