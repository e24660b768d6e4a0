// CUT_RAM_UTIL: parameter accessors, mode flags, statistics and device queries, the write-mode
// visitor, logical names and slices, and the uNOC attributes of RAM block atoms.
#include "cut_ram_util.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "atomkit/core/cut_load.h"
#include "atomkit/ram/cut_ram_internal.h"
#include "cut_debug.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_dk_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_reconfig.h"
#include "platform/netlist/cga_interface.h"

using cut_ram::k_unsupported;
using cut_ram::k_unsupported_generic;

namespace {

// ---- attribute access

const CGA_INTERFACE* cga() { return cga_current_interface(); }

// The read and write wrappers turn a missing attribute interface into a plain false, the same
// answer as for an attribute the interface does not give. Callers that must tell the two apart,
// such as absent_uint, ask cga() again.
bool read_uint(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, unsigned* out) {
  const CGA_INTERFACE* i = cga();
  return i != nullptr && i->get_uint_data(atom, id, out);
}
bool write_uint(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, unsigned value) {
  const CGA_INTERFACE* i = cga();
  return i != nullptr && i->set_uint_data(atom, id, value);
}
bool read_enum(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int* out) {
  const CGA_INTERFACE* i = cga();
  return i != nullptr && i->get_enum_data(atom, id, out);
}
bool write_enum(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int value) {
  const CGA_INTERFACE* i = cga();
  return i != nullptr && i->set_enum_data(atom, id, value);
}

// The atom types whose catalogue schema declares per-port data widths, though their element need not
// be the medium embedded block (the Yuldrin M20K), indexed by type.
const std::vector<bool>& schema_per_port_types() {
  // Built once, on the first call, by including the schema list with CGA_SCHEMA_ID defined as a
  // call of note. The table grows to fit the type noted: type 5 in an empty table makes six
  // entries, of which the last is true. Types above the highest one noted have no entry, so
  // per_port tests the size before it indexes.
  static const std::vector<bool> table = [] {
    std::vector<bool> out;
    auto note = [&out](CDB_ATOM_TYPE type, bool uint_kind, int id) {
      // The kind is tested as well as the id, because ids arrive as plain ints and an id of
      // another kind could have the same number. Port A's data width alone marks the type; port
      // B's is not looked for.
      if (!uint_kind || id != CGA_UINT_PORT_A_DATA_WIDTH) return;
      if (out.size() <= static_cast<size_t>(type)) out.resize(static_cast<size_t>(type) + 1, false);
      out[static_cast<size_t>(type)] = true;
    };
#define CGA_SCHEMA_ID(type, kind, id) note(type, platform::CGA_KIND_##kind == platform::CGA_KIND_UINT, id);
#include "platform/catalog/cga_ram_schemas.def"
#undef CGA_SCHEMA_ID
    return out;
  }();
  return table;
}

// Decides for get_split, set_split and get_missing_size which attributes apply, so the three must
// go on sharing it to agree. A null atom counts as not per port.
bool per_port(const CDB_ATOM_NODE* atom) {
  if (atom == nullptr) return false;
  const CDB_ATOM_TYPE type = atom->get_atom_type();
  const auto index = static_cast<size_t>(type);
  const std::vector<bool>& by_schema = schema_per_port_types();
  return cdb_ram_type_has_per_port_layout(type) || (index < by_schema.size() && by_schema[index]);
}

// A parameter kept per port on per-port atoms and once on the others, with the texts of its four
// failures (per-port get, generic get, per-port set, generic set).
struct SPLIT_ATTR {
  CGA_UINT_DATA_ENUM generic;
  CGA_UINT_DATA_ENUM port_a;
  CGA_UINT_DATA_ENUM port_b;
  // The texts are separate because the accessors do not all fail with the same one: k_data_width
  // uses k_unsupported for a failed per-port read and k_unsupported_generic for the other three
  // cases.
  const char* get_port_fail;
  const char* get_generic_fail;
  const char* set_port_fail;
  const char* set_generic_fail;
};

const SPLIT_ATTR k_address_width{CGA_UINT_ADDRESS_WIDTH, CGA_UINT_PORT_A_ADDRESS_WIDTH, CGA_UINT_PORT_B_ADDRESS_WIDTH,
                                 k_unsupported, k_unsupported, k_unsupported, k_unsupported};
const SPLIT_ATTR k_byte_enable{CGA_UINT_BYTE_ENA_MASK_WIDTH, CGA_UINT_PORT_A_BYTE_ENA_MASK_WIDTH,
                               CGA_UINT_PORT_B_BYTE_ENA_MASK_WIDTH, k_unsupported, k_unsupported, k_unsupported,
                               k_unsupported};
const SPLIT_ATTR k_data_width{CGA_UINT_DATA_WIDTH, CGA_UINT_PORT_A_DATA_WIDTH, CGA_UINT_PORT_B_DATA_WIDTH,
                              k_unsupported, k_unsupported_generic, k_unsupported_generic, k_unsupported_generic};
const SPLIT_ATTR k_first_address{CGA_UINT_FIRST_ADDRESS, CGA_UINT_PORT_A_FIRST_ADDRESS, CGA_UINT_PORT_B_FIRST_ADDRESS,
                                 k_unsupported, k_unsupported_generic, k_unsupported, k_unsupported};
const SPLIT_ATTR k_last_address{CGA_UINT_LAST_ADDRESS, CGA_UINT_PORT_A_LAST_ADDRESS, CGA_UINT_PORT_B_LAST_ADDRESS,
                                k_unsupported, k_unsupported_generic, k_unsupported_generic, k_unsupported};
const SPLIT_ATTR k_first_bit{CGA_UINT_FIRST_BIT_NUMBER, CGA_UINT_PORT_A_FIRST_BIT_NUMBER,
                             CGA_UINT_PORT_B_FIRST_BIT_NUMBER, k_unsupported, k_unsupported_generic, k_unsupported,
                             k_unsupported};
const SPLIT_ATTR k_logical_depth{CGA_UINT_LOGICAL_RAM_DEPTH, CGA_UINT_PORT_A_LOGICAL_RAM_DEPTH,
                                 CGA_UINT_PORT_B_LOGICAL_RAM_DEPTH, k_unsupported, k_unsupported, k_unsupported,
                                 k_unsupported};
const SPLIT_ATTR k_logical_width{CGA_UINT_LOGICAL_RAM_WIDTH, CGA_UINT_PORT_A_LOGICAL_RAM_WIDTH,
                                 CGA_UINT_PORT_B_LOGICAL_RAM_WIDTH, k_unsupported, k_unsupported, k_unsupported,
                                 k_unsupported};

// Whether the atom's type has the parameter (its schema declares it, or it has no schema): an atom of
// such a type that holds no value is what a netlist file may give.
bool declared_without_value(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id) {
  return atom != nullptr && platform::cga_is_defined(atom->get_atom_type(), platform::CGA_KIND_UINT, id);
}

// The answer of a getter whose atom holds no value of `id`: where the atom's type has the parameter
// (a netlist file may leave it out), the atom is reported, naming the attribute, and the value reads
// as 0; a type without the parameter, or no attribute interface, is the caller's misuse (`fail`).
unsigned absent_uint(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, const char* fail) {
  if (cga() == nullptr || !declared_without_value(atom, id)) CUT_RAM_FAIL(fail);
  cut_post_atom_not_supported(
      atom, "it holds no " + platform::cga_id_to_debug_name(platform::CGA_KIND_UINT, id) + ": read as 0");
  return 0;
}

// Any port other than CDB_RAM_PORT_A, CDB_RAM_PORT_BOTH included, reads the port-B attribute on a
// per-port atom. On the other atoms the port has no influence and both ports give the same value.
unsigned get_split(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, const SPLIT_ATTR& attr) {
  unsigned value = 0;
  if (per_port(atom)) {
    const CGA_UINT_DATA_ENUM id = port == CDB_RAM_PORT_A ? attr.port_a : attr.port_b;
    if (!read_uint(atom, id, &value)) return absent_uint(atom, id, attr.get_port_fail);
  } else if (!read_uint(atom, attr.generic, &value)) {
    return absent_uint(atom, attr.generic, attr.get_generic_fail);
  }
  return value;
}

// The write side has no way to report and go on: a refused write fails whatever its cause, whereas
// get_split may report the atom and give 0. The port is chosen as in get_split, so on a per-port
// atom one call changes one port.
void set_split(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, unsigned value, const SPLIT_ATTR& attr) {
  if (per_port(atom)) {
    if (!write_uint(atom, port == CDB_RAM_PORT_A ? attr.port_a : attr.port_b, value)) {
      CUT_RAM_FAIL(attr.set_port_fail);
    }
  } else if (!write_uint(atom, attr.generic, value)) {
    CUT_RAM_FAIL(attr.set_generic_fail);
  }
}

// For parameters without a generic attribute. There is nothing to fall back on, so per_port is not
// asked, and an atom that does not give the port's attribute goes straight to absent_uint.
unsigned get_per_port(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CGA_UINT_DATA_ENUM a, CGA_UINT_DATA_ENUM b,
                      const char* fail) {
  unsigned value = 0;
  const CGA_UINT_DATA_ENUM id = port == CDB_RAM_PORT_A ? a : b;
  return read_uint(atom, id, &value) ? value : absent_uint(atom, id, fail);
}
void set_per_port(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, unsigned value, CGA_UINT_DATA_ENUM a,
                  CGA_UINT_DATA_ENUM b, const char* fail) {
  if (!write_uint(atom, port == CDB_RAM_PORT_A ? a : b, value)) CUT_RAM_FAIL(fail);
}

template <class E>
E get_enum_or(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, E fallback) {
  // The fallback covers a missing interface, a type without the attribute and an atom without a
  // value alike, and nothing is reported. Code that has to know whether a value was held reads it
  // through cga() itself, as decide in the write-mode visitor does.
  int value = fallback;
  return read_enum(atom, id, &value) ? static_cast<E>(value) : fallback;
}
void set_enum_or_fail(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int value, const char* fail) {
  if (!write_enum(atom, id, value)) CUT_RAM_FAIL(fail);
}

// ---- flags

constexpr unsigned k_words = CDB_RAM_FLAG_SET::k_words;

CGA_FLAG_DATA_ENUM port_flags_id(CDB_RAM_PORT_ENUM port) {
  return port == CDB_RAM_PORT_A ? CGA_FLAG_RAM_PORT_A_FLAGS : CGA_FLAG_RAM_PORT_B_FLAGS;
}

bool read_flags(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, CDB_RAM_FLAG_SET* out) {
  const CGA_INTERFACE* i = cga();
  if (i == nullptr || !i->get_flag_words(atom, id, out->words().data(), k_words)) return false;
  out->trim();
  return true;
}

// The port's set, else the common set; which one was read goes to *source.
bool read_port_flags(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CDB_RAM_FLAG_SET* out,
                     CGA_FLAG_DATA_ENUM* source) {
  if (read_flags(atom, port_flags_id(port), out)) {
    *source = port_flags_id(port);
    return true;
  }
  if (read_flags(atom, CGA_FLAG_RAM_FLAGS, out)) {
    *source = CGA_FLAG_RAM_FLAGS;
    return true;
  }
  return false;
}

bool write_flags(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, const CDB_RAM_FLAG_SET& flags) {
  const CGA_INTERFACE* i = cga();
  // The length passed here is the number of flags, while read_flags passes the number of words;
  // the two must not be swapped.
  return i != nullptr && i->set_flag_words(atom, id, flags.words().data(), k_cdb_ram_flag_count);
}

// The port's set as read_port_flags gives it; an atom whose type takes a set but that holds none
// yet has the empty set (the port's own set when the type takes it, else the common set). False
// only for a type that takes neither.
bool read_port_flags_or_empty(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CDB_RAM_FLAG_SET* out,
                              CGA_FLAG_DATA_ENUM* source) {
  if (read_port_flags(atom, port, out, source)) return true;
  if (atom == nullptr) return false;
  const CDB_ATOM_TYPE type = atom->get_atom_type();
  for (CGA_FLAG_DATA_ENUM id : {port_flags_id(port), CGA_FLAG_RAM_FLAGS}) {
    if (platform::cga_is_defined(type, platform::CGA_KIND_FLAG, id)) {
      *out = CDB_RAM_FLAG_SET();
      *source = id;
      return true;
    }
  }
  return false;
}

// Reads the port's set (else the common one), changes it and writes it back where it came from.
template <class EDIT>
void edit_flags(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, EDIT edit) {
  // On an atom that has just the common set, both rounds read and write that same set. Setting or
  // clearing the same flags twice gives the same result as once; an edit that toggled a flag would
  // undo itself here.
  if (port == CDB_RAM_PORT_BOTH) {
    edit_flags(atom, CDB_RAM_PORT_A, edit);
    edit_flags(atom, CDB_RAM_PORT_B, edit);
    return;
  }
  CDB_RAM_FLAG_SET flags;
  CGA_FLAG_DATA_ENUM source = CGA_FLAG_RAM_FLAGS;
  bool ok = read_port_flags_or_empty(atom, port, &flags, &source);
  // The comma expression ties the change and the write to a successful read, so nothing is written
  // for a type that takes no flags. The set goes back to source and not to the port's own
  // attribute: an edit of port A on an atom that holds the common set is therefore seen through
  // port B as well.
  ok = ok && (edit(flags), write_flags(atom, source, flags));
  CUT_RAM_CHECK(ok == true);
}

// ---- switches

bool switch_on(const char* name, bool fallback) {
  // One cache per switch name, each filled on first use.
  static std::mutex s_mutex;
  // The mutex guards the map alone, and get() runs after it is released. This works because
  // entries are not removed and each cache sits behind a unique_ptr, so its address holds while
  // other names are added. The fallback of the first call for a name is the one that counts; a
  // later call with a different fallback gets the existing cache.
  static std::map<std::string, std::unique_ptr<platform::CFG_CACHED<bool>>> s_caches;
  platform::CFG_CACHED<bool>* cache = nullptr;
  {
    std::lock_guard lock(s_mutex);
    auto& slot = s_caches[name];
    if (!slot) slot = std::make_unique<platform::CFG_CACHED<bool>>(name, fallback);
    cache = slot.get();
  }
  return cache->get();
}

}  // namespace

namespace cut_ram {
// Shared with the other RAM sources.
bool switch_is_on(const char* name, bool fallback) { return switch_on(name, fallback); }
}  // namespace cut_ram

// ---- the plain accessors (cut_ram_accessors.def)

namespace {
}  // namespace

// The macros from here on each generate the accessors of one kind of parameter, and
// cut_ram_accessors.def supplies the list. Split parameters go through get_split and set_split, so
// the attribute used depends on the atom's type as well as on the port.
#define CUT_RAM_SPLIT_UINT(name, split)                                                            \
  unsigned CUT_RAM_UTIL::get_##name(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {            \
    return get_split(atom, port, split);                                                           \
  }                                                                                                \
  void CUT_RAM_UTIL::set_##name(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, unsigned value) {      \
    set_split(atom, port, value, split);                                                           \
  }
#define CUT_RAM_PER_PORT_UINT(name, id_a, id_b, failure)                                           \
  unsigned CUT_RAM_UTIL::get_##name(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {            \
    return get_per_port(atom, port, id_a, id_b, failure);                                          \
  }                                                                                                \
  void CUT_RAM_UTIL::set_##name(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, unsigned value) {      \
    set_per_port(atom, port, value, id_a, id_b, failure);                                          \
  }
// Reading and writing differ: the getter gives the fallback in silence where no value can be read,
// while the setter fails. The failure text is built from the accessor's name with #name, so
// renaming an entry in the list also changes its message.
#define CUT_RAM_ENUM(name, type, id, fallback)                                                      \
  type CUT_RAM_UTIL::get_##name(const CDB_ATOM_NODE* atom) { return get_enum_or<type>(atom, id, fallback); } \
  void CUT_RAM_UTIL::set_##name(CDB_ATOM_NODE* atom, type value) {                                 \
    set_enum_or_fail(atom, id, value, "CUT_RAM_UTIL::set_" #name "() does not support target device family"); \
  }
// A 0 from this getter can be a stored 0, a missing value or a type without the attribute, and
// nothing is reported to tell them apart. The setter does insist on the attribute.
#define CUT_RAM_OPTIONAL_UINT(name, id)                                                             \
  unsigned CUT_RAM_UTIL::get_##name(const CDB_ATOM_NODE* atom) {                                    \
    unsigned value = 0;                                                                            \
    return read_uint(atom, id, &value) ? value : 0;                                                \
  }                                                                                                \
  void CUT_RAM_UTIL::set_##name(CDB_ATOM_NODE* atom, unsigned value) {                             \
    if (!write_uint(atom, id, value))                                                              \
      CUT_RAM_FAIL("CUT_RAM_UTIL::set_" #name "() does not support target device family");        \
  }
// The two getters differ in one case, a type that has the parameter on an atom without a value:
// the plain one reports the atom and gives 0 through absent_uint, the _or_default one gives 0
// without a report. Both fail if the type lacks the parameter.
#define CUT_RAM_UNOC_UINT(name, id)                                                                 \
  unsigned CUT_RAM_UTIL::get_##name(const CDB_ATOM_NODE* atom) {                                    \
    unsigned value = 0;                                                                            \
    if (read_uint(atom, id, &value)) return value;                                                 \
    return absent_uint(atom, id, "CUT_RAM_UTIL::get_" #name "() does not support the target device family"); \
  }                                                                                                \
  unsigned CUT_RAM_UTIL::get_##name##_or_default(const CDB_ATOM_NODE* atom) {                       \
    unsigned value = 0;                                                                            \
    if (!read_uint(atom, id, &value) && !declared_without_value(atom, id))                         \
      CUT_RAM_FAIL("CUT_RAM_UTIL::get_" #name "() does not support the target device family");    \
    return value;                                                                                  \
  }                                                                                                \
  void CUT_RAM_UTIL::set_##name(CDB_ATOM_NODE* atom, unsigned value) {                             \
    if (!write_uint(atom, id, value))                                                              \
      CUT_RAM_FAIL("CUT_RAM_UTIL::set_" #name "() does not support the target device family");    \
  }
#include "cut_ram_accessors.def"
#undef CUT_RAM_SPLIT_UINT
#undef CUT_RAM_PER_PORT_UINT
#undef CUT_RAM_ENUM
#undef CUT_RAM_OPTIONAL_UINT
#undef CUT_RAM_UNOC_UINT

// ---- sizes a loaded design may lack

std::string CUT_RAM_UTIL::get_missing_size(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port,
                                           std::initializer_list<SIZE> sizes) {
  // The attributes each size is read from, in the order of SIZE: one for both ports on atoms that
  // keep one value, else the port-A and port-B ones.
  struct IDS {
    // Empty for parameters that exist per port alone; the port attributes are then read whatever
    // the atom's type.
    std::optional<CGA_UINT_DATA_ENUM> both;
    CGA_UINT_DATA_ENUM a;
    CGA_UINT_DATA_ENUM b;
  };
  // The accessor list is included a second time, now with macros that produce a table row instead
  // of functions. The enum, optional and uNOC macros produce nothing, so a row's position counts
  // just the split and per-port entries. SIZE must name these in the same order: an entry added,
  // removed or moved in the list needs the same change there, or the index picks another size's
  // row.
  static const IDS k_ids[] = {
#define CUT_RAM_SPLIT_UINT(name, split) {split.generic, split.port_a, split.port_b},
#define CUT_RAM_PER_PORT_UINT(name, id_a, id_b, failure) {std::nullopt, id_a, id_b},
#define CUT_RAM_ENUM(name, type, id, fallback)
#define CUT_RAM_OPTIONAL_UINT(name, id)
#define CUT_RAM_UNOC_UINT(name, id)
#include "cut_ram_accessors.def"
#undef CUT_RAM_SPLIT_UINT
#undef CUT_RAM_PER_PORT_UINT
#undef CUT_RAM_ENUM
#undef CUT_RAM_OPTIONAL_UINT
#undef CUT_RAM_UNOC_UINT
  };
  const bool split = per_port(atom);
  for (const SIZE size : sizes) {
    const IDS& ids = k_ids[static_cast<size_t>(size)];
    std::vector<CGA_UINT_DATA_ENUM> read;
    // Mirrors the choice in get_split, so what is tested here is what the getters will read. On
    // per-port atoms CDB_RAM_PORT_BOTH passes both port tests and reads a, then b, while
    // CDB_RAM_PORT_A reads a alone.
    if (ids.both && !split) {
      read = {*ids.both};
    } else {
      if (port != CDB_RAM_PORT_B) read.push_back(ids.a);
      if (port != CDB_RAM_PORT_A) read.push_back(ids.b);
    }
    for (const CGA_UINT_DATA_ENUM id : read) {
      unsigned value = 0;
      // The first attribute without a value ends the search, so a message built from the result
      // names one attribute even if several are absent. An empty result means that all the sizes
      // asked for are held.
      if (!read_uint(atom, id, &value)) return platform::cga_id_to_debug_name(platform::CGA_KIND_UINT, id);
    }
  }
  return {};
}

// ---- settings

CDB_RAM_BLOCK_TYPE_ENUM CUT_RAM_UTIL::get_target_block_type(const CDB_ATOM_NODE* atom) {
  return get_enum_or<CDB_RAM_BLOCK_TYPE_ENUM>(atom, CGA_ENUM_RAM_TARGET_BLOCK_TYPE, CDB_RAM_BLOCK_TYPE_AUTO);
}

// The block type is written before the device is consulted, so it is already stored when the
// device checks run. The companion setting then follows from it: CDB_RAM_BLOCK_TYPE_MEDIUM turns
// it on, k_cdb_ram_alternate_block_type turns it off, and other types leave the atom's setting as
// it was. On a device without a companion block the setting is not touched.
void CUT_RAM_UTIL::set_target_block_type(CDB_ATOM_NODE* atom, CDB_RAM_BLOCK_TYPE_ENUM value) {
  set_enum_or_fail(atom, CGA_ENUM_RAM_TARGET_BLOCK_TYPE, value,
                   "CUT_RAM_UTIL::set_target_block_type() does not support target device family");
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_RAM_CHECK(device != 0);
  const DEV_BASIC_INFO* dev_basic_info = device->get_basic_info();
  CUT_RAM_CHECK(dev_basic_info != 0);
  // Validity is tested before the value is read, so a device whose information lacks the entry
  // counts as a plain no.
  auto device_says = [dev_basic_info](DEV_BASIC_INFO_BOOL_DATA_ENUM id) {
    return dev_basic_info->is_valid_bool_enum(id) && dev_basic_info->get_bool_data(id);
  };
  if (!device_says(DEV_BASIC_INFO_BOOL_HAS_COMPANION_BLOCK)) return;
  auto write_companion = [atom](CDB_RAM_COMPANION_ENUM on_off) {
    // The result is dropped: an atom that does not take the companion attribute is passed over in
    // silence, unlike a refused block type above.
    write_enum(atom, CGA_ENUM_RAM_COMPANION_BLOCK, on_off);
  };
  if (value == CDB_RAM_BLOCK_TYPE_MEDIUM) {
    write_companion(CDB_RAM_COMPANION_ON);
  } else if (value == k_cdb_ram_alternate_block_type) {
    // No assignment decides the companion setting in this tool chain, so a found data output and
    // a missing one both leave it off.
    write_companion(CDB_RAM_COMPANION_OFF);
  }
}

// The M20K attribute is preferred, then the RAM attribute, then CDB_RAM_PORT_NONE. The getter
// tries both whatever the atom's type, but the setter picks one by type, so a further block type
// that uses the M20K attribute has to be added to the test in set_content_view.
CDB_RAM_PORT_ENUM CUT_RAM_UTIL::get_content_view(const CDB_ATOM_NODE* atom) {
  return get_enum_or<CDB_RAM_PORT_ENUM>(atom, CGA_ENUM_M20K_CONTENT_VIEW,
                                        get_enum_or<CDB_RAM_PORT_ENUM>(atom, CGA_ENUM_RAM_CONTENT_VIEW,
                                                                       CDB_RAM_PORT_NONE));
}
void CUT_RAM_UTIL::set_content_view(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM value) {
  const bool block = atom != nullptr && (atom->get_atom_type() == CDB_ATOM_DRAVON_RAM_BLOCK_ENUM ||
                                         atom->get_atom_type() == CDB_ATOM_PELGAR_RAM_BLOCK_ENUM);
  set_enum_or_fail(atom, block ? CGA_ENUM_M20K_CONTENT_VIEW : CGA_ENUM_RAM_CONTENT_VIEW, value,
                   "CUT_RAM_UTIL::set_content_view() does not support target device family");
}

CDB_BIST_ENA_ENUM CUT_RAM_UTIL::get_bist_ena(const CDB_ATOM_NODE* atom) {
  // The switch gates both directions. While it is off, a stored value is hidden from the getter,
  // and the setter returns without writing or failing, so a set followed by a get gives
  // CDB_BIST_ENA_FALSE.
  if (!switch_on("m20k_allow_use_of_bist_feature", false)) return CDB_BIST_ENA_FALSE;
  return get_enum_or<CDB_BIST_ENA_ENUM>(atom, CGA_ENUM_BIST_ENA, CDB_BIST_ENA_FALSE);
}
void CUT_RAM_UTIL::set_bist_ena(CDB_ATOM_NODE* atom, CDB_BIST_ENA_ENUM value) {
  if (!switch_on("m20k_allow_use_of_bist_feature", false)) return;
  set_enum_or_fail(atom, CGA_ENUM_BIST_ENA, value, "CUT_RAM_UTIL::set_bist_ena() does not support target device family");
}

std::vector<bool> CUT_RAM_UTIL::get_content(const CDB_ATOM_NODE* atom) {
  std::vector<bool> bits;
  if (const CGA_INTERFACE* i = cga()) i->get_bitvec_data(atom, CGA_BITVEC_MEM_CONTENTS, &bits);
  return bits;
}
void CUT_RAM_UTIL::set_content(CDB_ATOM_NODE* atom, const std::vector<bool>& value) {
  const CGA_INTERFACE* i = cga();
  if (i == nullptr || !i->set_bitvec_data(atom, CGA_BITVEC_MEM_CONTENTS, value)) {
    CUT_RAM_FAIL("CUT_RAM_UTIL::set_content() does not support target device family");
  }
}

std::string CUT_RAM_UTIL::get_mif_filename(const CDB_ATOM_NODE* atom) {
  std::string name;
  if (const CGA_INTERFACE* i = cga()) {
    // Cleared on a failed read, so that nothing the call may have left in name reaches the caller
    // as a file name.
    if (!i->get_string_data(atom, cdb_ram_init_file_attr(atom), &name)) name.clear();
  }
  return name;
}

unsigned CUT_RAM_UTIL::get_eccstatus_width(const CDB_ATOM_NODE* atom) {
  if (atom == nullptr || !atom->implements(DB_PORT_B_ECC_STATUS)) return 0;
  unsigned width = 0;
  // The width comes from the highest literal index, not from a count of terminals, so gaps are
  // included: status bits 0 and 2 alone give a width of 3. Empty slots are skipped before their
  // port type is read.
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
    if (!oterm->is_empty_slot() && oterm->get_port_type() == DB_PORT_B_ECC_STATUS) {
      width = std::max(width, static_cast<unsigned>(oterm->get_literal_index()) + 1);
    }
  }
  return width;
}

bool CUT_RAM_UTIL::family_uses_cut_ram_util(DEV_FAMILY_ENUM family) { return family != DEV_FAMILY_VELMORA_II; }

// Flags are added, not replaced: set_ram_mode merges both arguments into what the atom already
// holds, and on an atom that has just the common set the result is the union of the two. A null
// logical_name leaves the stored name alone, yet the attribute interface is still required. The
// mixed-port feed-through mode is put back to the default on each call, so another mode has to be
// set afterwards.
void CUT_RAM_UTIL::set_user_parameters(CDB_ATOM_NODE& atom, HDB_INSTANCE_NAME* logical_name,
                                       const std::string& file_name, const CDB_RAM_FLAG_SET& port_a_flags,
                                       const CDB_RAM_FLAG_SET& port_b_flags) {
  const CGA_INTERFACE* i = cga();
  bool res = i != nullptr && (logical_name == nullptr ||
                              i->set_hdbid_data(&atom, CGA_HDBID_LOGICAL_RAM_NAME, logical_name->get_id()));
  CUT_RAM_CHECK(res);
  res = i->set_string_data(&atom, cdb_ram_init_file_attr(&atom), file_name);
  CUT_RAM_CHECK(res);
  set_mixed_port_feed_through_mode(&atom, k_cdb_ram_feed_through_default);
  set_ram_mode(&atom, CDB_RAM_PORT_A, port_a_flags);
  set_ram_mode(&atom, CDB_RAM_PORT_B, port_b_flags);
}

// ---- flags

CDB_RAM_FLAG_SET CUT_RAM_UTIL::get_ram_mode(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
  CDB_RAM_FLAG_SET flags;
  CGA_FLAG_DATA_ENUM source = CGA_FLAG_RAM_FLAGS;
  // An atom whose type takes flags but that holds none reads as the empty set, so ram_mode_is
  // answers false for it instead of failing. Unlike edit_flags, reading does not visit both ports:
  // CDB_RAM_PORT_BOTH selects port B's set.
  if (!read_port_flags_or_empty(atom, port, &flags, &source)) CUT_RAM_FAIL(k_unsupported);
  return flags;
}

// The mode is taken from port A alone, and the order of the list decides if several mode flags are
// set: ROM together with dual-port gives CDB_RAM_ROM. Without a mode flag the result is -1 cast to
// the enum, which a caller has to test for before using it as a flag.
CDB_RAM_FLAG_ENUM CUT_RAM_UTIL::get_ram_mode(const CDB_ATOM_NODE* atom) {
  CUT_RAM_CHECK(atom != 0);
  const CDB_RAM_FLAG_SET flags = get_ram_mode(atom, CDB_RAM_PORT_A);
  for (CDB_RAM_FLAG_ENUM mode :
       {CDB_RAM_ROM, CDB_RAM_DUAL_PORT, CDB_RAM_SINGLE_PORT, CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_QUAD_PORT}) {
    if (flags.is_set(mode)) return mode;
  }
  return static_cast<CDB_RAM_FLAG_ENUM>(-1);
}

bool CUT_RAM_UTIL::ram_mode_is(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CDB_RAM_FLAG_ENUM flag) {
  return get_ram_mode(atom, port).is_set(flag);
}
bool CUT_RAM_UTIL::ram_mode_is(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, const CDB_RAM_FLAG_SET& flags) {
  return get_ram_mode(atom, port).intersects(flags);
}
// Adds to the flags the port already holds and removes none. Moving from one mode to another takes
// a clear_ram_mode of the old flag as well, or copy_ram_mode with the complete set.
void CUT_RAM_UTIL::set_ram_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CDB_RAM_FLAG_ENUM flag) {
  edit_flags(atom, port, [flag](CDB_RAM_FLAG_SET& f) { f.set(flag); });
}
void CUT_RAM_UTIL::set_ram_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, const CDB_RAM_FLAG_SET& flags) {
  edit_flags(atom, port, [&flags](CDB_RAM_FLAG_SET& f) { f.set_all(flags); });
}
void CUT_RAM_UTIL::clear_ram_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CDB_RAM_FLAG_ENUM flag) {
  edit_flags(atom, port, [flag](CDB_RAM_FLAG_SET& f) { f.clear(flag); });
}
void CUT_RAM_UTIL::clear_ram_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, const CDB_RAM_FLAG_SET& flags) {
  edit_flags(atom, port, [&flags](CDB_RAM_FLAG_SET& f) { f.clear_all(flags); });
}
void CUT_RAM_UTIL::copy_ram_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, const CDB_RAM_FLAG_SET& flags) {
  // Both ports, as set and clear do; a family with only the common set gets it once per port.
  if (port == CDB_RAM_PORT_BOTH) {
    copy_ram_mode(atom, CDB_RAM_PORT_A, flags);
    copy_ram_mode(atom, CDB_RAM_PORT_B, flags);
    return;
  }
  // The set is written as given without reading the old one, so flags absent from it are lost. The
  // common set is tried when the port's own is refused; after that the flags hold for both ports,
  // and of two copies with different sets the last one stands.
  const bool ok = write_flags(atom, port_flags_id(port), flags) || write_flags(atom, CGA_FLAG_RAM_FLAGS, flags);
  CUT_RAM_CHECK(ok == true);
}

CDB_RAM_FLAG_ENUM CUT_RAM_UTIL::get_write_mode(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
  CUT_RAM_CHECK(atom != 0);
  const CDB_RAM_FLAG_SET flags = get_ram_mode(atom, port);
  // The order matters when several write modes are held, which can happen because set_ram_mode
  // clears nothing: modes 1 and 3 together read as mode 1. With none set the result is -1 cast to
  // the enum.
  for (CDB_RAM_FLAG_ENUM mode : {CDB_RAM_WRITE_MODE_1, CDB_RAM_WRITE_MODE_2, CDB_RAM_WRITE_MODE_3}) {
    if (flags.is_set(mode)) return mode;
  }
  return static_cast<CDB_RAM_FLAG_ENUM>(-1);
}

bool CUT_RAM_UTIL::get_same_port_flow_thru(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
  const CDB_RAM_FLAG_SET flags = get_ram_mode(atom, port);
  const bool flow = flags.is_set(CDB_RAM_FLOW_THRU_1) || flags.is_set(CDB_RAM_FLOW_THRU_2);
  // A block read from a netlist file may ask for both new and old data on a read during a write.
  if (flow && flags.is_set(CDB_RAM_OLD_DATA)) {
    cut_post_atom_not_supported(atom, std::string("its port ") + (port == CDB_RAM_PORT_A ? "A" : "B") +
                                          " reads both new and old data during a write; new data is taken");
  }
  return flow;
}

// ---- statistics and device queries

namespace {

// 64-bit products (a 32-bit address shifted into 32 bits would overflow), saturating at UINT64_MAX.
uint64_t capped_bits(uint64_t data_width, uint64_t words) {
  // The limit is tested by division, so the product is formed just when it fits: at a width of 20,
  // more than UINT64_MAX / 20 words give the cap. The test for 0 guards that division, and a width
  // of 0 gives 0 bits.
  return data_width != 0 && words > UINT64_MAX / data_width ? UINT64_MAX : data_width * words;
}

}  // namespace

// An address width of 10 and a data width of 20 give 1024 words and 20480 bits. A data width of 0
// gives 0 whatever the address width, and address widths from 63 up are capped before the shift,
// which would be undefined from 64 on.
uint64_t CUT_RAM_UTIL::memory_bits(uint64_t address_width, uint64_t data_width) {
  if (data_width == 0) return 0;
  if (address_width >= 63) return UINT64_MAX;
  return capped_bits(data_width, uint64_t{1} << address_width);
}

uint64_t CUT_RAM_UTIL::get_num_rambits(const CDB_ATOM_NODE* atom) {
  // A block read from a netlist file may lack its sizes or give its ports sizes or modes that do
  // not agree: the count is then reported, not a reason to stop.
  const std::string missing =
      get_missing_size(atom, CDB_RAM_PORT_BOTH,
                       {SIZE::address_width, SIZE::data_width, SIZE::first_address, SIZE::last_address});
  // Past this point the width and address getters cannot meet a missing value, since the same
  // attributes have been tested for both ports. Without this, each getter would report the atom
  // separately and the count would be built from zeros.
  if (!missing.empty()) {
    cut_post_atom_not_supported(atom, "its RAM bits are counted as 0: it holds no " + missing);
    return 0;
  }
  const uint64_t porta_address_width = get_address_width(atom, CDB_RAM_PORT_A);
  const uint64_t portb_address_width = get_address_width(atom, CDB_RAM_PORT_B);
  const uint64_t porta_data_width = get_data_width(atom, CDB_RAM_PORT_A);
  const uint64_t portb_data_width = get_data_width(atom, CDB_RAM_PORT_B);
  const uint64_t porta_first_address = get_first_address(atom, CDB_RAM_PORT_A);
  const uint64_t portb_first_address = get_first_address(atom, CDB_RAM_PORT_B);
  const uint64_t porta_last_address = get_last_address(atom, CDB_RAM_PORT_A);
  const uint64_t portb_last_address = get_last_address(atom, CDB_RAM_PORT_B);
  const CDB_RAM_FLAG_SET a = get_ram_mode(atom, CDB_RAM_PORT_A);
  // Words of a port's address range; a range that ends before it starts holds none.
  auto span_bits = [&](uint64_t data_width, uint64_t first, uint64_t last) -> uint64_t {
    if (last < first) return 0;
    // The + 1 counts the last word itself: addresses 0 to 511 are 512 words. The addresses come
    // from unsigned attributes widened to 64 bits, so the sum does not wrap.
    return capped_bits(data_width, last - first + 1);
  };
  const uint64_t porta_rambits = memory_bits(porta_address_width, porta_data_width);
  const uint64_t portb_rambits = memory_bits(portb_address_width, portb_data_width);
  // This is the result on all the paths below; the rest only decides whether a disagreement
  // between the ports is reported. Ports of 10 address bits by 20 data bits and 9 by 40 agree, as
  // both hold 20480 bits.
  const uint64_t counted = std::max(porta_rambits, portb_rambits);
  if (!a.is_set(CDB_RAM_SINGLE_PORT) && !a.is_set(CDB_RAM_ROM)) {
    const char* mode = a.is_set(CDB_RAM_DUAL_PORT)         ? "simple dual-port"
                       : a.is_set(CDB_RAM_BIDIR_DUAL_PORT) ? "true dual-port"
                                                           : nullptr;
    if (mode == nullptr) return counted;
    const CDB_RAM_FLAG_ENUM flag = a.is_set(CDB_RAM_DUAL_PORT) ? CDB_RAM_DUAL_PORT : CDB_RAM_BIDIR_DUAL_PORT;
    if (!ram_mode_is(atom, CDB_RAM_PORT_B, flag)) {
      cut_post_atom_not_supported(atom,
                                  std::string("port A is ") + mode +
                                      " and port B is not; its RAM bits are counted as the larger port's");
      return counted;
    }
    // A port whose first and last address are equal holds a single word, which the address width
    // does not show: 1 address bit with 8 data bits counts as 16 bits, the one-word span as 8. If
    // either port is like that, both are measured by their spans, so that like is compared with
    // like.
    const bool one_word =
        porta_first_address == porta_last_address || portb_first_address == portb_last_address;
    const uint64_t held_a =
        one_word ? span_bits(porta_data_width, porta_first_address, porta_last_address) : porta_rambits;
    const uint64_t held_b =
        one_word ? span_bits(portb_data_width, portb_first_address, portb_last_address) : portb_rambits;
    if (held_a != held_b) {
      cut_post_atom_not_supported(atom, "port A holds " + std::to_string(held_a) + " bits and port B " +
                                            std::to_string(held_b) +
                                            "; its RAM bits are counted as the larger port's");
    }
  }
  return counted;
}

DEV_SPEED_ENUM CUT_RAM_UTIL::get_device_speed_grade() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_BASIC_INFO* basic_info = device == nullptr ? nullptr : device->get_basic_info();
  CUT_RAM_CHECK(basic_info != NULL);
  const int device_part = basic_info->get_part_enum();
  // Both bounds are exclusive: neither DEV_PART_INVALID nor DEV_PART_GENERIC may reach the part
  // manager.
  CUT_RAM_CHECK((device_part < DEV_PART_GENERIC) && (device_part > DEV_PART_INVALID));
  return DEV_PART_MANAGER().get_speed_of(device_part);
}

bool CUT_RAM_UTIL::is_rk_device() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_BASIC_INFO* basic_info = device == nullptr ? nullptr : device->get_basic_info();
  CUT_RAM_CHECK(basic_info != NULL);
  const int part_enum = basic_info->get_part_enum();
  CUT_RAM_CHECK((part_enum < DEV_PART_GENERIC) && (part_enum > DEV_PART_INVALID));
  const DEV_PART_MANAGER parts;
  const DEV_DEVICE_ENUM own = parts.get_device_of(part_enum);
  DEV_DEVICE_ENUM base_device = parts.get_base_device_of(own);
  if (base_device == DEV_DEVICE_INVALID) base_device = own;  // a device without a base is its own base
  CUT_RAM_CHECK(base_device != DEV_DEVICE_INVALID);
  // The trait is asked of the base device, so a derived device gets the same answer as the device
  // it is based on.
  return parts.test_device_trait_of(base_device, DEV_DEVICE_TRAIT_RK_LINE);
}

namespace {

struct LP_FMAX_ROW {
  DEV_SPEED_ENUM grade;
  int line;  // 1: the RK line only, 0: other devices only, -1: any device
  int true_dual_port;
  int unpipelined_ecc;
  int high;
  int low;
};

// S1 to S3 have one row for any device, S4 has one for each line, and S5 and S6 have a row for the
// RK line alone. At S5 or S6 on another device, or at an unlisted grade, get_lp_fmax finds no row
// and its check fails. Grade and line must stay unique together, because the search does not stop
// at the first match and keeps the last.
constexpr LP_FMAX_ROW k_lp_fmax[] = {
    {DEV_SPEED_S1, -1, 500, 500, 850, 680}, {DEV_SPEED_S2, -1, 400, 400, 664, 540},
    {DEV_SPEED_S3, -1, 357, 357, 567, 476}, {DEV_SPEED_S4, 1, 445, 355, 595, 475},
    {DEV_SPEED_S4, 0, 290, 265, 510, 410},  {DEV_SPEED_S5, 1, 335, 280, 470, 375},
    {DEV_SPEED_S6, 1, 280, 240, 400, 320},
};

}  // namespace

// Grade and line pick the row, and the mode of port A picks the column. At S4 on the RK line, true
// dual-port and quad-port give 445. For simple dual-port and ROM, ECC without its pipeline stage
// gives 355, old-data feed-through without ECC gives 475, and the rest give 595.
int CUT_RAM_UTIL::get_lp_fmax(const CDB_ATOM_NODE* atom) {
  const DEV_SPEED_ENUM grade = get_device_speed_grade();
  const LP_FMAX_ROW* row = nullptr;
  // The device line is looked up just for the grades whose rows depend on it; for the others the
  // rows marked -1 match without it.
  const bool needs_line = grade == DEV_SPEED_S4 || grade == DEV_SPEED_S5 || grade == DEV_SPEED_S6;
  const int line = needs_line ? (is_rk_device() ? 1 : 0) : -1;
  for (const LP_FMAX_ROW& r : k_lp_fmax) {
    if (r.grade == grade && (r.line == -1 || r.line == line)) row = &r;
  }
  CUT_RAM_CHECK_TEXT(row != nullptr, "Cut ram util fail to configure device speed for low power.");
  const CDB_RAM_FLAG_SET a = get_ram_mode(atom, CDB_RAM_PORT_A);
  if (!a.is_set(CDB_RAM_DUAL_PORT) && !a.is_set(CDB_RAM_ROM)) {
    // The mode comes with the design: one the table has no row for is reported, not a reason to stop.
    if (!a.is_set(CDB_RAM_BIDIR_DUAL_PORT) && !a.is_set(CDB_RAM_QUAD_PORT)) {
      cut_post_atom_not_supported(atom, "its operation mode has no low-power maximum frequency; 0 is given");
      return 0;
    }
    return row->true_dual_port;
  }
  // Has to come before the ECC test: at S2 a block with uNOC enabled and unpipelined ECC would
  // otherwise give 400 instead of 0.
  if (grade == DEV_SPEED_S2 && get_enable_unoc(atom) != CDB_ENABLE_UNOC_FALSE) return 0;
  const bool ecc = a.is_set(CDB_RAM_ECC);
  if (ecc && get_ecc_pipeline_stage_enabled(atom) != CDB_ECC_PIPELINE_STAGE_ENABLED_TRUE) return row->unpipelined_ecc;
  if (get_mixed_port_feed_through_mode(atom) != CDB_RAM_FEED_THROUGH_OLD_DATA) return row->high;
  // Reached with old-data feed-through. A block with ECC has its pipeline stage enabled by now and
  // keeps the high figure, so old data lowers the result just for blocks without ECC: at S3, 476
  // instead of 567.
  return ecc ? row->high : row->low;
}

int CUT_RAM_UTIL::get_emulated_ratio(const CDB_ATOM_NODE* atom) {
  const std::string missing =
      get_missing_size(atom, CDB_RAM_PORT_BOTH, {SIZE::data_width, SIZE::logical_width});
  if (!missing.empty()) {
    cut_post_atom_not_supported(atom, "its emulated ratio is taken as 1: it holds no " + missing);
    return 1;
  }
  const unsigned data_a = get_data_width(atom, CDB_RAM_PORT_A);
  const unsigned data_b = get_data_width(atom, CDB_RAM_PORT_B);
  const unsigned logical_a = get_logical_width(atom, CDB_RAM_PORT_A);
  const unsigned logical_b = get_logical_width(atom, CDB_RAM_PORT_B);
  if (switch_on("cut_skip_ram_emulated_ratio", false)) return 1;
  if (ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_ROM) || ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_SINGLE_PORT)) return 1;
  // The widths are divisors below, so a stored 0 has to be answered before the divisions.
  if (data_a == 0 || data_b == 0 || logical_a == 0 || logical_b == 0) return 1;
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device != nullptr && DEV_FAMILY_MANAGER().test_trait_of(device->get_basic_info()->get_family_enum(),
                                                              DEV_FAMILY_TRAIT_DISABLES_RAM_EMULATION_RATIOS)) {
    return 1;
  }
  // Each divisor ratio is at least 1 (the wider width over the narrower one); a logical ratio
  // below the physical one gives 0, which stands for no replication at all.
  if (data_b > data_a) {
    // Data widths 10 and 20 with logical widths 10 and 40 give (40 / 10) / (20 / 10) = 2. The
    // divisions drop their remainders at each step: logical widths 10 and 30 give 3 / 2 = 1.
    const unsigned ratio = (logical_b / logical_a) / (data_b / data_a);
    return static_cast<int>(std::max(ratio, 1u));
  }
  if (data_a > data_b) {
    const unsigned ratio = (logical_a / logical_b) / (data_a / data_b);
    return static_cast<int>(std::max(ratio, 1u));
  }
  return 1;
}

namespace {

bool never_writes(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
  const CDB_ATOM_ITERM* we =
      atom->get_input_term_by_type(port == CDB_RAM_PORT_A ? DB_PORT_A_WRITE_ENABLE : DB_PORT_B_WRITE_ENABLE, 0);
  // A missing, unconnected or grounded write enable settles the matter at once. Otherwise the
  // port's core clock enable can still rule out writes, but it must be connected, grounded and not
  // bypassed: with CDB_RAM_INPUT_CE_BYPASS set, a grounded enable proves nothing. The enum's
  // maximum is taken to mean that the port has no such pin.
  if (we == nullptr || !we->is_connected(true) || we->is_logical_gnd()) return true;
  const DB_INPUT_PORT_TYPE core = CUT_RAM_UTIL::get_physical_port_core_clock_enable(atom, port);
  if (core == static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>())) return false;
  const CDB_ATOM_ITERM* ce = atom->get_input_term_by_type(core, 0);
  return ce != nullptr && ce->is_connected(true) && ce->is_logical_gnd() &&
         !CUT_RAM_UTIL::ram_mode_is(atom, port, CDB_RAM_INPUT_CE_BYPASS);
}

}  // namespace

// Judges by what the block can do as well as by its mode. Simple dual-port and single-port blocks
// qualify if port A never writes, while true dual-port needs that of both ports. A quad-port
// block, or one without a mode flag, gives false even if nothing can write to it. The write-mode
// visitor relies on this answer to override the block's flags.
bool CUT_RAM_UTIL::is_intrinsic_rom(const CDB_ATOM_NODE* atom) {
  if (atom == nullptr) return false;
  const CDB_RAM_FLAG_SET a = get_ram_mode(atom, CDB_RAM_PORT_A);
  if (a.is_set(CDB_RAM_ROM)) return true;
  if (a.is_set(CDB_RAM_DUAL_PORT) || a.is_set(CDB_RAM_SINGLE_PORT)) return never_writes(atom, CDB_RAM_PORT_A);
  if (a.is_set(CDB_RAM_BIDIR_DUAL_PORT)) {
    return never_writes(atom, CDB_RAM_PORT_A) && never_writes(atom, CDB_RAM_PORT_B);
  }
  return false;
}

int CUT_RAM_UTIL::get_dk_id_from_atom_properties(const DEV_DK_INFO* dk_info, const CDB_ATOM_NODE* atom,
                                                 bool force_ram) {
  CUT_RAM_CHECK_TEXT(atom != nullptr, "atom != 0");
  CUT_RAM_CHECK_TEXT(dk_info != nullptr, "dk_info != 0");
  CUT_RAM_CHECK_TEXT(atom->is_lutram(), "get_dk_id_from_atom_properties() called for non LUTRAM atom");
  // Both start at 0 and the read results are not tested, because a value that cannot be read is
  // then caught by the checks for at least 1.
  unsigned addr_width = 0;
  unsigned data_width = 0;
  (void)read_uint(atom, CGA_UINT_ADDRESS_WIDTH, &addr_width);
  (void)read_uint(atom, CGA_UINT_DATA_WIDTH, &data_width);
  CUT_RAM_CHECK_TEXT(addr_width >= 1, "addr_width >= 1");
  // Checked before the shift, so a wide address cannot overflow the depth.
  CUT_RAM_CHECK_TEXT(addr_width <= 6, "ram_depth <= 64");
  // Depths below 16 are raised to 16: an address width of 3 means 8 words but a depth of 16, 5
  // gives 32 and 6 gives 64. The depth goes into the record name, so it must match a depth the
  // records use.
  const unsigned ram_depth = std::max(1u << addr_width, 16u);
  CUT_RAM_CHECK_TEXT(data_width >= 1, "data_width >= 1");
  CUT_RAM_CHECK_TEXT(data_width <= 20, "data_width <= 20");
  if (ram_depth == 64) CUT_RAM_CHECK_TEXT(data_width <= 10, "data_width <= 10");
  const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(DB_CLOCK0, 0);
  const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0, 0);
  // Written means that the clock is driven and the enable is not tied to ground; a missing enable
  // does not prevent it. An address width of 5 and a data width of 20 give HRAM_D32_W20 for a
  // written block, and HROM_D32_W20 for an unwritten one unless force_ram is set.
  const bool written = clock != nullptr && clock->get_source() != nullptr && !(enable != nullptr && enable->is_gnd());
  const DEV_DK_RECORD_KIND kind = written || force_ram ? DEV_DK_RECORD_RAM_CELL : DEV_DK_RECORD_ROM_CELL;
  const char* prefix = kind == DEV_DK_RECORD_RAM_CELL ? "HRAM" : "HROM";
  const std::string name = cut_safe_printf_text("%s_D%d_W%d", prefix, static_cast<int>(ram_depth),
                                                static_cast<int>(data_width));
  std::vector<int> ids;
  // The _FLIP_Y name is tried when the plain one has no record. A negative count ends the search
  // at once, so -1 stands both for that and for no match. Of several matching records the first is
  // taken.
  for (const std::string& candidate : {name, name + "_FLIP_Y"}) {
    const int count = dk_info->get_matching_records(kind, DEV_DK_FIELD_NAME, candidate, &ids);
    if (count < 0) return -1;
    if (count > 0) return ids.front();
  }
  return -1;
}

unsigned CUT_RAM_UTIL::get_ram_uid_location(const DEV_DEVICE* device, const CDB_ATOM_NODE* atom) {
  if (device == nullptr || atom == nullptr || !atom->is_placed()) return DEV_ILLEGAL_GLOBAL_ID;
  const DEV_DIE_INFO* die = device->get_die_info();
  // The unique-id block is the nearest block of that kind above the placed location.
  unsigned gid = atom->get_location_index();
  // A proper chain of parents cannot be longer than the number of blocks on the die, so the limit
  // does not cut one short, yet it ends a chain that runs in a circle. The placed block itself is
  // tested before its parents.
  for (unsigned steps = 0; steps < die->get_number_of_blocks(); ++steps) {
    const DEV_PLACE_BLOCK* block = die->get_block(gid);
    if (block == nullptr) return DEV_ILLEGAL_GLOBAL_ID;
    if (block->element == DEV_ELEMENT_RAM_UID) return gid;
    if (block->parent == DEV_ILLEGAL_GLOBAL_ID) return DEV_ILLEGAL_GLOBAL_ID;
    gid = block->parent;
  }
  return DEV_ILLEGAL_GLOBAL_ID;
}

// ---- write-mode visitor

namespace {

// Both visit methods lead to decide, which leaves atoms alone unless carries_write_mode lists
// their type. decide gathers the flags of both ports, the clock of port B and the feed-through
// mode, then applies its rules in sequence, later assignments overriding earlier ones. The order
// of the rules is therefore part of the result.
class CUT_RAM_SET_WRITE_MODE_UTIL : public CDB_ATOM_VISITOR {
 public:
  void visit_atom_dynamic(CDB_ATOM_DYNAMIC* atom) override { decide(atom); }
  void visit_atom_default(CDB_ATOM_NODE* atom) override { decide(atom); }

 private:
  static bool carries_write_mode(const CDB_ATOM_NODE* atom) {
    switch (atom->get_atom_type()) {
      case CDB_ATOM_DRAVON_RAM_BLOCK_ENUM:
      case CDB_ATOM_PELGAR_RAM_BLOCK_ENUM:
      case CDB_ATOM_HALVRIN_M20K_ENUM:
      case CDB_ATOM_DRAVON_MLAB_ENUM:
        return true;
      default:
        return false;
    }
  }

  static void decide(CDB_ATOM_NODE* atom) {
    if (!carries_write_mode(atom)) return;
    const CDB_RAM_FLAG_SET a = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A);
    const CDB_RAM_FLAG_SET b = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_B);
    const bool sdp = a.is_set(CDB_RAM_DUAL_PORT);
    const bool dual = sdp || a.is_set(CDB_RAM_BIDIR_DUAL_PORT);
    const bool bclk1 = b.is_set(CDB_RAM_INPUT_CLOCK1);
    const bool rom = CUT_RAM_UTIL::is_intrinsic_rom(atom);
    constexpr int k_undefined = -1;
    // Read through the interface and not through the getter, whose fallback would hide that the
    // atom holds no value.
    int ft = k_undefined;
    if (const CGA_INTERFACE* i = cga()) i->get_enum_data(atom, CGA_ENUM_MIXED_PORT_FEED_THROUGH_MODE, &ft);
    // Gives 0 for FLOW_THRU_2 or old data, 1 for FLOW_THRU_1 and 2 if none of these is set. The
    // first test wins: FLOW_THRU_1 together with old data gives 0.
    auto rdw = [](const CDB_RAM_FLAG_SET& f) {
      if (f.is_set(CDB_RAM_FLOW_THRU_2) || f.is_set(CDB_RAM_OLD_DATA)) return 0;
      return f.is_set(CDB_RAM_FLOW_THRU_1) ? 1 : 2;
    };
    int ra = rdw(a);
    int rb = rdw(b);
    // A block that never writes has no read-during-write behaviour to preserve, so its own flags
    // are overridden. With both codes at 1 and the default feed-through, the rules below end in
    // CDB_RAM_WRITE_MODE_1 for both ports, whatever the block's mode and port B's clock.
    if (rom) {
      ra = rb = 1;
      ft = k_cdb_ram_feed_through_default;
    }
    const bool ft_old = ft == CDB_RAM_FEED_THROUGH_OLD_DATA;
    const bool ft_default = ft == k_cdb_ram_feed_through_default;
    // Mode 3 stays where no rule below applies. A single-port block that does write and has old
    // data on port A has ra = 0 and dual false, so both ports keep it.
    CDB_RAM_FLAG_ENUM wa = CDB_RAM_WRITE_MODE_3;
    CDB_RAM_FLAG_ENUM wb = CDB_RAM_WRITE_MODE_3;
    // Take a true dual-port block that writes, with port B not on clock 1 and FLOW_THRU_1 alone on
    // both ports. If ft_old is true and ft_default false, the last condition holds and both ports
    // get mode 2. If both are false, the condition fails twice and both ports stay at mode 3.
    if (ra == 1 && dual && !bclk1 && !(!ft_old && b.is_set(CDB_RAM_FLOW_THRU_1))) wa = CDB_RAM_WRITE_MODE_2;
    if (rb == 1 && dual && !bclk1 && !(!ft_old && a.is_set(CDB_RAM_FLOW_THRU_1))) wb = CDB_RAM_WRITE_MODE_2;
    if (ra == 1 || ra == 2) {
      // Port B is set together with port A just for blocks that are not dual, because the rule for
      // port B further down asks for dual.
      if (!dual || bclk1) {
        wa = CDB_RAM_WRITE_MODE_1;
        if (!dual) wb = CDB_RAM_WRITE_MODE_1;
      } else if (ft_default && (rb == 1 || rb == 2)) {
        wa = CDB_RAM_WRITE_MODE_1;
      }
    }
    if ((rb == 1 || rb == 2) && dual && (bclk1 || (ft_default && (ra == 1 || ra == 2)))) wb = CDB_RAM_WRITE_MODE_1;
    // Comes last because it overrides the rules above: a simple dual-port block with default
    // feed-through gets mode 1 on both ports, even if old data gave codes of 0 and left them at
    // mode 3.
    if (sdp && ft_default) wa = wb = CDB_RAM_WRITE_MODE_1;
    CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_A, wa);
    CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_B, wb);
  }
};

}  // namespace

// The mode flags, clock choice and feed-through mode must be in place before the call. The
// decision is taken from what the atom holds at that moment and is not renewed when they change.
void cut_ram_set_write_mode(CDB_ATOM_NODE* atom) {
  CUT_RAM_CHECK(atom != NULL);
  CUT_RAM_SET_WRITE_MODE_UTIL visitor;
  atom->accept(visitor);
}

// ---- logical names and slices

HDB_INSTANCE_NAME* CUT_RAM_UTIL::get_logical_name(const CDB_ATOM_NODE* atom) {
  const CGA_INTERFACE* i = cga();
  unsigned id = 0;
  if (i == nullptr || !i->get_hdbid_data(atom, CGA_HDBID_LOGICAL_RAM_NAME, &id)) return nullptr;
  // The stored id is a number that needs a name space to become a name. The atom's own netlist
  // supplies it where there is one; the current name manager serves atoms outside a netlist.
  if (const CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist()) {
    HDB_NAMESPACE* name_space = netlist->get_namespace();
    CUT_RAM_CHECK(name_space);
    return name_space->get_instance_name(id);
  }
  HDB_NAME_MGR* mgr = hdb_get_current_name_mgr();
  return mgr == nullptr ? nullptr : mgr->get_instance_name(id);
}

// The returned reference is *out itself, so it lives as long as the caller's string and changes
// when that string is used for another atom. An atom without a logical name empties the string, so
// no earlier text remains.
const std::string& CUT_RAM_UTIL::get_logical_name_str(const CDB_ATOM_NODE* atom, std::string* out) {
  CUT_RAM_CHECK_TEXT(out != nullptr, "Name string cannot be null");
  if (const HDB_INSTANCE_NAME* name = get_logical_name(atom)) {
    name->get_short_hpath(out, HDB_HPATH_SHORT);
  } else {
    out->clear();
  }
  return *out;
}

namespace {

// The process-wide map of logical RAM names, keyed by name pointer as the name library makes names
// unique objects. It keeps what every load read since it was last empty, one layer per netlist (and
// per edit state of a netlist), and lookups ask the newest layer first: a load of a second netlist, or
// of an edited one, adds its answers without touching the lists already handed out, which stay valid
// until the last destroy (see docs/design.md, "RAM").
struct LOGICAL_NAME_LAYER {
  // Together with cookie and max_atom_id this identifies the state that was read. The pointer is
  // kept for comparison in is_current and is not followed through the layer.
  const CDB_ATOM_NETLIST* netlist = nullptr;
  uint64_t cookie = 0;
  unsigned max_atom_id = 0;
  std::map<HDB_INSTANCE_NAME*, std::list<HDB_INSTANCE_NAME*>> names;
};

struct LOGICAL_NAME_MAP {
  // Held by unique_ptr so that growth of the vector moves pointers alone, and the layers whose
  // lists were handed out by address stay in place.
  std::vector<std::unique_ptr<LOGICAL_NAME_LAYER>> layers;  // in load order
  unsigned ref_count = 0;  // unsigned: a destroy without a load cannot make it negative
};

LOGICAL_NAME_MAP& logical_name_map() {
  static LOGICAL_NAME_MAP s_map;
  return s_map;
}

HDB_INSTANCE_NAME* atom_instance_name(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
  // A name space that names the netlist names its atoms (cdb_instance_names.h).
  return netlist == nullptr || netlist->get_namespace() == nullptr ? nullptr : atom->get_instance_name();
}

// Whether a layer was read from the netlist as it is now.
bool is_current(const LOGICAL_NAME_LAYER& layer, const CDB_ATOM_NETLIST* netlist) {
  return layer.netlist == netlist && layer.cookie == netlist->get_cookie() &&
         layer.max_atom_id == netlist->get_max_atom_id();
}

}  // namespace

// The count goes up on each call, even for a null netlist or one already read, so each call needs
// its own destroy_logical_name_map. Loading an unchanged netlist twice gives one layer and a count
// of 2; loading it again after its cookie has changed gives a second layer and a count of 3.
void CUT_RAM_UTIL::load_logical_name_map(const CDB_ATOM_NETLIST* netlist) {
  LOGICAL_NAME_MAP& map = logical_name_map();
  const bool read = netlist == nullptr || std::any_of(map.layers.begin(), map.layers.end(), [&](const auto& layer) {
                      return is_current(*layer, netlist);
                    });
  if (!read) {
    auto layer = std::make_unique<LOGICAL_NAME_LAYER>();
    layer->netlist = netlist;
    layer->cookie = netlist->get_cookie();
    layer->max_atom_id = netlist->get_max_atom_id();
    for (auto it = netlist->begin_node_list(CDB_TRAVERSE::FLATTEN); it != netlist->end_node_list(); ++it) {
      const CDB_ATOM_NODE* atom = *it;
      CUT_RAM_CHECK(atom != 0);
      if (!atom->is_ram()) continue;
      HDB_INSTANCE_NAME* logical = get_logical_name(atom);
      if (logical == nullptr) continue;
      HDB_INSTANCE_NAME* own = atom_instance_name(atom);
      // An atom without a name of its own is left out. Atoms that share a logical name gather in
      // one list, in the order the netlist is walked.
      if (own != nullptr) layer->names[logical].push_back(own);
    }
    map.layers.push_back(std::move(layer));
  }
  ++map.ref_count;
}

void CUT_RAM_UTIL::destroy_logical_name_map() {
  LOGICAL_NAME_MAP& map = logical_name_map();
  // Stops a surplus call from wrapping the unsigned count. With a count of 2, the first destroy
  // keeps all the layers and the second clears them.
  if (map.ref_count == 0) return;
  if (--map.ref_count != 0) return;
  map.layers.clear();
}

void CUT_RAM_UTIL::get_atom_names_by_logical_name(HDB_INSTANCE_NAME* name,
                                                  const std::list<HDB_INSTANCE_NAME*>** out) {
  const LOGICAL_NAME_MAP& map = logical_name_map();
  if (map.ref_count == 0 || out == nullptr) return;
  // *out is written only when the name is found, so the caller sets it to null beforehand to
  // recognise a miss. The newest layer that knows the name supplies the whole list; lists of older
  // layers are not merged in.
  for (auto layer = map.layers.rbegin(); layer != map.layers.rend(); ++layer) {
    const auto found = (*layer)->names.find(name);
    if (found == (*layer)->names.end()) continue;
    *out = &found->second;
    return;
  }
}

namespace {

// A slice takes four consecutive words: logical name id, bit number, first address and last
// address. Slice 2 sits in words 8 to 11. read_slice and write_slice must keep to the same order.
constexpr unsigned k_slice_words = 4;

CGA_UINT_VEC_DATA_ENUM slice_attr(CDB_RAM_PORT_ENUM port) {
  return port == CDB_RAM_PORT_A ? CGA_UINT_VEC_RAM_PORT_A_SLICE_INFO : CGA_UINT_VEC_RAM_PORT_B_SLICE_INFO;
}

bool read_slice(const CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, uint64_t index, CDB_RAM_SLICE_INFO* out) {
  const CGA_INTERFACE* i = cga();
  unsigned size = 0;
  // The division drops an incomplete last entry: 10 words hold 2 slices, and index 2 is refused.
  // The bound also keeps index * k_slice_words below size, so the cast that follows loses nothing.
  if (i == nullptr || !i->size_of_uint_vec(atom, id, &size) || index >= size / k_slice_words) return false;
  const auto base = static_cast<unsigned>(index * k_slice_words);
  return i->get_uint_vec_data(atom, id, base, &out->logical_ram_name_id) &&
         i->get_uint_vec_data(atom, id, base + 1, &out->bit_number) &&
         i->get_uint_vec_data(atom, id, base + 2, &out->first_address) &&
         i->get_uint_vec_data(atom, id, base + 3, &out->last_address);
}

bool slice_count(const CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, uint64_t* count) {
  const CGA_INTERFACE* i = cga();
  unsigned size = 0;
  if (i == nullptr) return false;
  if (!i->size_of_uint_vec(atom, id, &size)) {
    // A schema that has the attribute but an atom without a value holds no slices yet.
    if (atom == nullptr || !platform::cga_is_defined(atom->get_atom_type(), platform::CGA_KIND_UINT_VEC, id)) return false;
    size = 0;
  }
  *count = size / k_slice_words;
  return true;
}

bool write_slice(CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, uint64_t index, const CDB_RAM_SLICE_INFO& info,
                 bool grow) {
  const CGA_INTERFACE* i = cga();
  uint64_t count = 0;
  if (i == nullptr || !slice_count(atom, id, &count)) return false;
  if (index >= count) {
    // Keeps the new word count within 32 bits: UINT32_MAX / 4 allows 1073741823 slices. Without
    // grow, an index past the end is refused and the vector keeps its size.
    if (!grow || index + 1 > UINT32_MAX / k_slice_words) return false;
    // Writing slice 5 to an atom with 2 slices sets the size to 6 * 4 = 24 words. Slices 2, 3 and
    // 4 then get the default name id, and slice 5 fills words 20 to 23.
    if (!i->set_size_of_uint_vec(atom, id, static_cast<unsigned>((index + 1) * k_slice_words))) return false;
    // Elements made by the growth read as empty slices, not as zeros.
    for (uint64_t e = count; e < index; ++e) {
      if (!i->set_uint_vec_data(atom, id, static_cast<unsigned>(e * k_slice_words), CDB_RAM_SLICE_INFO{}.logical_ram_name_id)) {
        return false;
      }
    }
  }
  const auto base = static_cast<unsigned>(index * k_slice_words);
  // The writes stop at the first refusal and are not undone, so after false the slice may be
  // partly changed.
  return i->set_uint_vec_data(atom, id, base, info.logical_ram_name_id) &&
         i->set_uint_vec_data(atom, id, base + 1, info.bit_number) &&
         i->set_uint_vec_data(atom, id, base + 2, info.first_address) &&
         i->set_uint_vec_data(atom, id, base + 3, info.last_address);
}

// The slice of data output bit `index`. A netlist file may leave an atom's slice information out, or
// give fewer entries than the atom has outputs: where the atom's type has the attribute, the atom is
// reported and the bit reads as no slice; an attribute the type lacks is the caller's misuse.
CDB_RAM_SLICE_INFO slice_or_absent(const CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, uint64_t index) {
  CDB_RAM_SLICE_INFO info;
  if (read_slice(atom, id, index, &info)) return info;
  CUT_RAM_CHECK_TEXT(cga() != nullptr && atom != nullptr &&
                         platform::cga_is_defined(atom->get_atom_type(), platform::CGA_KIND_UINT_VEC, id),
                     "res");
  cut_post_atom_not_supported(atom, "it holds no " + platform::cga_id_to_debug_name(platform::CGA_KIND_UINT_VEC, id) +
                                        " entry of data output bit " + std::to_string(index) + ": read as no slice");
  // A fresh value is returned instead of info, because a read that failed part of the way may have
  // filled some of its fields.
  return CDB_RAM_SLICE_INFO{};
}

CDB_RAM_PORT_ENUM data_out_port(const CDB_ATOM_OTERM* oterm) {
  // A terminal not recognised as port A's data output counts as port B's without a further check,
  // so callers have to pass a data output.
  return oterm->is_used_as(DB_PORT_A_DATA_OUT) || oterm->get_port_type() == DB_PORT_A_DATA_OUT ? CDB_RAM_PORT_A
                                                                                               : CDB_RAM_PORT_B;
}

}  // namespace

CDB_RAM_SLICE_INFO CUT_RAM_UTIL::get_slice_info(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* data_out) {
  CUT_RAM_CHECK_TEXT(data_out != nullptr, "oterm != nullptr");
  return slice_or_absent(atom, slice_attr(data_out_port(data_out)), data_out->get_literal_index());
}
CDB_RAM_SLICE_INFO CUT_RAM_UTIL::get_slice_info(const CDB_ATOM_NODE& atom, CDB_RAM_PORT_ENUM port, uint64_t index) {
  return slice_or_absent(&atom, slice_attr(port), index);
}
// Bits may be set in whatever order the caller likes, since the vector grows to the terminal's
// literal index. The overload that takes a port and an index does not grow it.
void CUT_RAM_UTIL::set_slice_info(CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* data_out, const CDB_RAM_SLICE_INFO& info) {
  CUT_RAM_CHECK_TEXT(data_out != nullptr, "oterm != nullptr");
  const bool res = write_slice(atom, slice_attr(data_out_port(data_out)), data_out->get_literal_index(), info, true);
  CUT_RAM_CHECK(res);
}
void CUT_RAM_UTIL::set_slice_info(CDB_ATOM_NODE& atom, CDB_RAM_PORT_ENUM port, uint64_t index,
                                  const CDB_RAM_SLICE_INFO& info) {
  // Growth is off, so index must be below size_of_slice_info for the port, or the check fails.
  const bool res = write_slice(&atom, slice_attr(port), index, info, false);
  CUT_RAM_CHECK(res);
}
uint64_t CUT_RAM_UTIL::size_of_slice_info(const CDB_ATOM_NODE& atom, CDB_RAM_PORT_ENUM port) {
  uint64_t count = 0;
  // An atom whose type has the attribute but that holds no slices yet gives 0; a type without the
  // attribute fails the check.
  const bool res = slice_count(&atom, slice_attr(port), &count);
  CUT_RAM_CHECK(res);
  return count;
}

CDB_RAM_SLICE_INFO CUT_LUTRAM_UTIL::get_slice_info(const CDB_ATOM_NODE& atom, const CDB_ATOM_OTERM& data_out) {
  CUT_RAM_CHECK(atom.is_lutram());
  // There is one slice attribute for the whole atom, so no port is chosen and the literal index
  // alone selects the entry.
  return slice_or_absent(&atom, CGA_UINT_VEC_LUTRAM_SLICE_INFO, data_out.get_literal_index());
}
void CUT_LUTRAM_UTIL::set_slice_info(CDB_ATOM_NODE& atom, const CDB_ATOM_OTERM& data_out,
                                     const CDB_RAM_SLICE_INFO& info) {
  CUT_RAM_CHECK(atom.is_lutram());
  const bool res = write_slice(&atom, CGA_UINT_VEC_LUTRAM_SLICE_INFO, data_out.get_literal_index(), info, true);
  CUT_RAM_CHECK(res);
}

// ---- uNOC

std::vector<bool> CUT_RAM_UTIL::get_unoc_beats_value(const CDB_ATOM_NODE* atom) {
  std::vector<bool> beats;  // the caller's own copy: nothing shared between calls or threads
  if (const CGA_INTERFACE* i = cga()) i->get_bitvec_data(atom, CGA_BITVEC_UNOC_BEATS, &beats);
  return beats;
}
void CUT_RAM_UTIL::set_unoc_beats_value(CDB_ATOM_NODE* atom, std::vector<bool> value) {
  const CGA_INTERFACE* i = cga();
  if (i == nullptr || !i->set_bitvec_data(atom, CGA_BITVEC_UNOC_BEATS, value)) {
    CUT_RAM_FAIL("CUT_RAM_UTIL::set_unoc_beats_value() does not support target device family");
  }
}


// The netlist counterpart of get_noc_initiator_gid: it looks at the driver of the DB_UNOCCLK input
// and needs neither placement nor routing data. An unconnected clock, or a driver of another basic
// type, gives null, so a null result does not tell the two apart.
CDB_ATOM_NODE* CUT_RAM_UTIL::get_noc_initiator_atom(const CDB_ATOM_NODE* atom) {
  if (atom == nullptr) return nullptr;
  const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(DB_UNOCCLK, 0);
  if (clock == nullptr || !clock->is_connected()) return nullptr;
  const CDB_ATOM_OTERM* source = clock->get_source(CDB_TRAVERSE::FLATTEN);
  CDB_ATOM_NODE* driver = source == nullptr ? nullptr : source->get_my_node();
  if (driver == nullptr) return nullptr;
  const char* basic = cdb_atom_basic_type_text(driver->get_basic_type());
  return basic != nullptr && std::string_view(basic) == "NOC_INITIATOR" ? driver : nullptr;
}

unsigned CUT_RAM_UTIL::get_unoc_shift(unsigned index_within_group, int channel) {
  // Gives the distance from the channel to the index modulo the group size, which has to be a
  // power of two for the mask to act as a modulus. With a group size of 8, index 1 and channel 3,
  // the subtraction wraps to a large unsigned value whose low three bits give 6.
  return (index_within_group - static_cast<unsigned>(channel)) & (get_num_of_m20k_unoc_per_phy_chnl_grp() - 1);
}

// Step 14 of the library's load sequence (atomkit/core/cut_load_steps.def): the core's pin and
// register queries ask these through the load-time table, since the RAM area sits above the core.
CUT_RAM_LOAD_TIME::CUT_RAM_LOAD_TIME() {
  address_width = &CUT_RAM_UTIL::get_address_width;
  address2_width = &CUT_RAM_UTIL::get_address2_width;
  ecc_without_pipeline_stage = [](const CDB_ATOM_NODE* ram) {
    const bool ecc = CUT_RAM_UTIL::ram_mode_is(ram, CDB_RAM_PORT_A, CDB_RAM_ECC) ||
                     CUT_RAM_UTIL::ram_mode_is(ram, CDB_RAM_PORT_B, CDB_RAM_ECC);
    // Compares with the FALSE value, so a stage setting other than TRUE or FALSE does not count
    // here, whereas get_lp_fmax takes everything but TRUE as unpipelined. ECC on either port is
    // enough.
    return ecc && CUT_RAM_UTIL::get_ecc_pipeline_stage_enabled(ram) == CDB_ECC_PIPELINE_STAGE_ENABLED_FALSE;
  };
}
