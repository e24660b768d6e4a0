// CGA_INTERFACE over the atoms' attribute stores, the atom-type schemas and the family registry.
#include "platform/netlist/cga_interface.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <type_traits>

#include "platform/base/ktl_containers.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_lutmask.h"
#include "platform/netlist/cga_store.h"
#include "platform/symbols/ktl_enum.h"

using platform::CGA_ATOM_ATTRS;
using platform::CGA_KIND;

namespace {

// ---- schemas

constexpr int kMaxAtomType = 0xFFFF;  // atoms keep their type in 16 bits

// Which (kind, id) pairs one atom type may carry. Writes consult it through cga_is_defined before
// they touch an atom's store; the reading and clearing helpers in this file do not, so narrowing a
// schema leaves values already stored in place. `defined` answers membership quickly, while
// `order` keeps the sequence that the bits cannot express.
struct TYPE_SCHEMA {
  // Per kind, bit i set when the type declares id i; empty when it declares none of the kind.
  std::array<std::vector<bool>, platform::CGA_KIND_COUNT> defined;
  // Every declared (kind, id) once, in the order of declaration, across kinds.
  std::vector<platform::CGA_SCHEMA_PARAM> order;

  // The id indexes the bits unchecked, so the caller must have validated kind and id.
  void declare(CGA_KIND kind, int id) {
    std::vector<bool>& bits = defined[kind];
    if (bits.empty()) bits.assign(static_cast<size_t>(platform::cga_kind_size(kind)), false);
    // A repeated declaration stops here, which keeps `order` free of duplicates: declaring 3, 1, 3
    // leaves 3, 1.
    if (bits[static_cast<size_t>(id)]) return;
    bits[static_cast<size_t>(id)] = true;
    order.push_back({kind, id});
  }
};

struct SCHEMAS {
  // Held shared by lookups and exclusively by changes to by_type or to a schema in it.
  std::shared_mutex mutex;
  // Indexed by atom type; a null entry, or a type past the end, means that the type has no schema.
  std::vector<std::unique_ptr<TYPE_SCHEMA>> by_type;
};

// The built-in schemas of the catalogue (cga_ram_schemas.def) are in place before the first lookup.
void load_builtin_schemas(SCHEMAS& made) {
  // Takes no lock: it runs only while schemas() initialises its statics, before any caller can
  // have the reference. Nothing is range-checked either, so the rows of the table must hold valid
  // types and ids.
  auto declare = [&made](CDB_ATOM_TYPE type, CGA_KIND kind, int id) {
    if (made.by_type.size() <= static_cast<size_t>(type)) made.by_type.resize(static_cast<size_t>(type) + 1);
    auto& schema = made.by_type[type];
    if (!schema) schema = std::make_unique<TYPE_SCHEMA>();
    schema->declare(kind, id);
  };
// Each row of the included table becomes one call of the lambda above, so the order of the rows
// becomes the order that cga_defined_params reports.
#define CGA_SCHEMA_ID(type, kind, id) declare(type, platform::CGA_KIND_##kind, id);
#include "platform/catalog/cga_ram_schemas.def"
#undef CGA_SCHEMA_ID
}

// Every access to the schemas goes through here, which is what guarantees that the built-in ones
// are loaded first.
SCHEMAS& schemas() {
  static SCHEMAS s_schemas;
  // The comma expression runs the loader as part of initialising a static, so it runs once even
  // when several threads arrive together; the others wait until it is done. It must follow
  // s_schemas, which it fills.
  static const bool s_loaded = (load_builtin_schemas(s_schemas), true);
  (void)s_loaded;
  return s_schemas;
}

// Guards the use of a type as an index into by_type, and caps that vector at 65,536 entries.
bool type_in_range(CDB_ATOM_TYPE type) {
  return type >= 0 && type <= kMaxAtomType;
}

// ---- families

struct FAMILIES {
  // Guards by_family; `current` is atomic so that cga_current_interface can read it without this
  // lock.
  std::mutex mutex;
  // Entries are added but never removed or replaced, so an interface pointer stays good for as
  // long as this object lives.
  std::map<int, std::unique_ptr<CGA_INTERFACE>> by_family;
  // Null until a family is first selected, and again inside a CGA_SCOPED_FAMILY made with a
  // negative family.
  std::atomic<CGA_INTERFACE*> current{nullptr};
};

FAMILIES& families() {
  static FAMILIES s_families;
  return s_families;
}

// ---- value access shared by the kinds

const CGA_ATOM_ATTRS* attrs_of(const CDB_ATOM_NODE* atom) {
  // A null atom and an atom without a store look the same to readers: no value.
  return atom == nullptr ? nullptr : atom->get_attrs();
}

// The store of an atom that may take (kind, id); null when the write is refused.
CGA_ATOM_ATTRS* writable(CDB_ATOM_NODE* atom, CGA_KIND kind, int id) {
  // The schema is asked before ensure_attrs, so a write refused by it does not give the atom a
  // store.
  if (atom == nullptr || !platform::cga_is_defined(atom->get_atom_type(), kind, id)) return nullptr;
  return &atom->ensure_attrs();
}

// The store of an atom that may take (kind, id) and already has a store; for edits of values that
// must exist, so that a refused edit leaves no empty store behind.
CGA_ATOM_ATTRS* editable(CDB_ATOM_NODE* atom, CGA_KIND kind, int id) {
  if (atom == nullptr || !platform::cga_is_defined(atom->get_atom_type(), kind, id)) return nullptr;
  return atom->get_attrs();
}

// False means that there is no value to read; the schema plays no part.
bool get_word(const CDB_ATOM_NODE* atom, CGA_KIND kind, int id, uint64_t* word) {
  const CGA_ATOM_ATTRS* attrs = attrs_of(atom);
  return attrs != nullptr && attrs->get_word(kind, id, word);
}

bool set_word(CDB_ATOM_NODE* atom, CGA_KIND kind, int id, uint64_t word) {
  CGA_ATOM_ATTRS* attrs = writable(atom, kind, id);
  return attrs != nullptr && attrs->set_word(kind, id, word);
}

template <class T>
const T* find_boxed(const CDB_ATOM_NODE* atom, CGA_KIND kind, int id) {
  // The pointer found in the store is passed on as it is, so callers copy what they need and don't
  // keep it. T must be the type that the kind is stored with.
  const CGA_ATOM_ATTRS* attrs = attrs_of(atom);
  return attrs == nullptr ? nullptr : attrs->find<T>(kind, id);
}

template <class T>
bool get_boxed(const CDB_ATOM_NODE* atom, CGA_KIND kind, int id, T* out) {
  const T* value = find_boxed<T>(atom, kind, id);
  // Checked before the assignment, so *out keeps its former content when there is no value.
  if (value == nullptr) return false;
  *out = *value;
  return true;
}

template <class T>
bool set_boxed(CDB_ATOM_NODE* atom, CGA_KIND kind, int id, const T& value) {
  CGA_ATOM_ATTRS* attrs = writable(atom, kind, id);
  // The slot comes first and the value is assigned into it afterwards; a refused write and a store
  // that yields no slot both end as false.
  T* slot = attrs == nullptr ? nullptr : attrs->emplace<T>(kind, id);
  if (slot == nullptr) return false;
  *slot = value;
  return true;
}

bool clear_value(CDB_ATOM_NODE* atom, CGA_KIND kind, int id) {
  // Uses get_attrs rather than ensure_attrs: clearing must not create a store just to find it
  // empty. False therefore also covers an atom that had nothing to clear.
  CGA_ATOM_ATTRS* attrs = atom == nullptr ? nullptr : atom->get_attrs();
  return attrs != nullptr && attrs->erase(kind, id);
}

bool has_value(const CDB_ATOM_NODE* atom, CGA_KIND kind, int id) {
  const CGA_ATOM_ATTRS* attrs = attrs_of(atom);
  return attrs != nullptr && attrs->contains(kind, id);
}

// Vector kinds: V is the whole value, its elements are the elements of the attribute.
template <class V>
bool vec_size(const CDB_ATOM_NODE* atom, CGA_KIND kind, int id, unsigned* out) {
  const V* value = find_boxed<V>(atom, kind, id);
  if (value == nullptr) return false;
  *out = static_cast<unsigned>(value->size());
  return true;
}

template <class V, class T>
bool vec_get(const CDB_ATOM_NODE* atom, CGA_KIND kind, int id, unsigned index, T* out) {
  const V* value = find_boxed<V>(atom, kind, id);
  // An index equal to the size is already out of range, so an empty vector has no readable
  // element.
  if (value == nullptr || index >= value->size()) return false;
  *out = (*value)[index];
  return true;
}

template <class V>
bool vec_resize(CDB_ATOM_NODE* atom, CGA_KIND kind, int id, unsigned count) {
  // Goes through writable, so sizing is how a vector attribute comes into being; vec_set works
  // only on one that exists.
  CGA_ATOM_ATTRS* attrs = writable(atom, kind, id);
  V* value = attrs == nullptr ? nullptr : attrs->emplace<V>(kind, id);
  if (value == nullptr) return false;
  // Growing from 2 to 5 keeps elements 0 and 1 and adds three value-initialised ones; shrinking
  // drops elements from the end. A count of 0 leaves an empty value, which differs from none:
  // vec_size then succeeds with 0.
  value->resize(count);
  return true;
}

template <class V, class T>
bool vec_set(CDB_ATOM_NODE* atom, CGA_KIND kind, int id, unsigned index, const T& element) {
  // The element must exist: an element write never grows the vector behind the caller's back.
  CGA_ATOM_ATTRS* attrs = editable(atom, kind, id);
  // find, not emplace: a missing attribute is a failure here and is not created.
  V* value = attrs == nullptr ? nullptr : attrs->find<V>(kind, id);
  if (value == nullptr || index >= value->size()) return false;
  (*value)[index] = element;
  return true;
}

using INT_ROWS = std::vector<std::vector<int>>;
using BITS_LIST = std::vector<std::vector<bool>>;

// A value of a WORD kind in the store's 64-bit word: signed values keep their 32-bit pattern, so
// a negative int reads back unchanged.
template <class T>
uint64_t to_word(T value) {
  if constexpr (std::is_signed_v<T>) {
    // Going through the unsigned type of the same width avoids sign extension: int -1 is stored as
    // 0x00000000FFFFFFFF, not as 64 one bits.
    return static_cast<std::make_unsigned_t<T>>(value);
  } else {
    return static_cast<uint64_t>(value);
  }
}

// The inverse of to_word; T must be the type that was written, since the word records no type.
template <class T>
T from_word(uint64_t word) {
  if constexpr (std::is_same_v<T, bool>) {
    // Any non-zero word reads as true, not just 1.
    return word != 0;
  } else if constexpr (std::is_signed_v<T>) {
    // Narrows to the width of T first and reinterprets the sign after: 0xFFFFFFFF becomes -1 again
    // for a 32-bit int.
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(word));
  } else {
    return static_cast<T>(word);
  }
}

template <class T>
bool get_word_as(const CDB_ATOM_NODE* atom, CGA_KIND kind, int id, T* out) {
  // Read into a local, so *out changes only when a value was found.
  uint64_t word = 0;
  if (!get_word(atom, kind, id, &word)) return false;
  *out = from_word<T>(word);
  return true;
}

}  // namespace

// ---- accessors generated from the kinds table (cga_kinds.def)

#define CGA_DEFINE_CLEAR_HAS(kind, data_enum, stem)                                      \
  bool CGA_INTERFACE::clear_##stem##_data(CDB_ATOM_NODE* atom, data_enum id) const {     \
    return clear_value(atom, platform::CGA_KIND_##kind, id);                             \
  }                                                                                      \
  bool CGA_INTERFACE::has_##stem##_data(const CDB_ATOM_NODE* atom, data_enum id) const { \
    return has_value(atom, platform::CGA_KIND_##kind, id);                               \
  }
// For kinds whose value fits the store's 64-bit word. The value passes through to_word and
// from_word with the same `type` from the table, which is what makes the round trip exact.
#define CGA_DEFINE_WORD(kind, data_enum, stem, type)                                                \
  bool CGA_INTERFACE::get_##stem##_data(const CDB_ATOM_NODE* atom, data_enum id, type* out) const { \
    return get_word_as(atom, platform::CGA_KIND_##kind, id, out);                                   \
  }                                                                                                 \
  bool CGA_INTERFACE::set_##stem##_data(CDB_ATOM_NODE* atom, data_enum id, type value) const {      \
    return set_word(atom, platform::CGA_KIND_##kind, id, to_word(value));                           \
  }                                                                                                 \
  CGA_DEFINE_CLEAR_HAS(kind, data_enum, stem)
// For kinds stored as an object of their own type. get_boxed and set_boxed deduce that type from
// the argument, so `type` in the table decides what is looked up in the store.
#define CGA_DEFINE_BOXED(kind, data_enum, stem, type)                                                 \
  bool CGA_INTERFACE::get_##stem##_data(const CDB_ATOM_NODE* atom, data_enum id, type* out) const {   \
    return get_boxed(atom, platform::CGA_KIND_##kind, id, out);                                       \
  }                                                                                                   \
  bool CGA_INTERFACE::set_##stem##_data(CDB_ATOM_NODE* atom, data_enum id, const type& value) const { \
    return set_boxed(atom, platform::CGA_KIND_##kind, id, value);                                     \
  }                                                                                                   \
  CGA_DEFINE_CLEAR_HAS(kind, data_enum, stem)
// For lists with access by element and as a whole. Both routes must name the same
// std::vector<type>: the element accessors spell it out, the whole-value ones deduce it from their
// argument. Writing by element takes two steps, set_size_of_ and then set_..._data for indexes
// below that size; set_ with a whole vector does it in one.
#define CGA_DEFINE_VECTOR(kind, data_enum, stem, type)                                                      \
  bool CGA_INTERFACE::size_of_##stem(const CDB_ATOM_NODE* atom, data_enum id, unsigned* out) const {        \
    return vec_size<std::vector<type>>(atom, platform::CGA_KIND_##kind, id, out);                           \
  }                                                                                                         \
  bool CGA_INTERFACE::get_##stem##_data(const CDB_ATOM_NODE* atom, data_enum id, unsigned index, type* out) \
      const {                                                                                               \
    return vec_get<std::vector<type>>(atom, platform::CGA_KIND_##kind, id, index, out);                     \
  }                                                                                                         \
  bool CGA_INTERFACE::get_##stem(const CDB_ATOM_NODE* atom, data_enum id, std::vector<type>* out) const {   \
    return get_boxed(atom, platform::CGA_KIND_##kind, id, out);                                             \
  }                                                                                                         \
  bool CGA_INTERFACE::set_size_of_##stem(CDB_ATOM_NODE* atom, data_enum id, unsigned count) const {         \
    return vec_resize<std::vector<type>>(atom, platform::CGA_KIND_##kind, id, count);                       \
  }                                                                                                         \
  bool CGA_INTERFACE::set_##stem##_data(CDB_ATOM_NODE* atom, data_enum id, unsigned index,                  \
                                        const type& value) const {                                          \
    return vec_set<std::vector<type>>(atom, platform::CGA_KIND_##kind, id, index, value);                   \
  }                                                                                                         \
  bool CGA_INTERFACE::set_##stem(CDB_ATOM_NODE* atom, data_enum id, const std::vector<type>& value) const { \
    return set_boxed(atom, platform::CGA_KIND_##kind, id, value);                                           \
  }                                                                                                         \
  CGA_DEFINE_CLEAR_HAS(kind, data_enum, stem)
// These kinds get only clear and has from the table; their getters and setters are written by hand
// further down.
#define CGA_DEFINE_OWN(kind, data_enum, stem, type) CGA_DEFINE_CLEAR_HAS(kind, data_enum, stem)
// Expands to nothing, so a kind marked NONE has no accessors of its own and is reached only
// through has_data, clear_data and get_data_ids.
#define CGA_DEFINE_NONE(kind, data_enum, stem, type)
// The `accessors` column is pasted onto CGA_DEFINE_ to pick one of the macros above, so a new
// value in that column needs a macro of the same name.
#define CGA_KIND_ROW(kind, data_enum, size, word, persistent, value_class, stem, type, accessors) \
  CGA_DEFINE_##accessors(kind, data_enum, stem, type)
#include "platform/catalog/cga_kinds.def"
#undef CGA_KIND_ROW
#undef CGA_DEFINE_NONE
#undef CGA_DEFINE_OWN
#undef CGA_DEFINE_VECTOR
#undef CGA_DEFINE_BOXED
#undef CGA_DEFINE_WORD
#undef CGA_DEFINE_CLEAR_HAS

// ---- kinds with rules of their own

bool CGA_INTERFACE::get_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id,
                                  KTL_ENUM_BASE* out) const {
  int value = 0;
  // Delegates to the overload taking an int*, and the null test comes first so that `out` is never
  // written through when null.
  if (out == nullptr || !get_enum_data(atom, id, &value)) return false;
  out->set_value(value);
  return true;
}
bool CGA_INTERFACE::set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id,
                                  const KTL_ENUM_BASE& value) const {
  // Stored as the plain integer, so both overloads read and write the same value.
  return set_enum_data(atom, id, value.get_value());
}

bool CGA_INTERFACE::get_time_data(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, BIG_TIME* out) const {
  return get_boxed(atom, platform::CGA_KIND_TIME, id, out);
}
// The validity test comes first and short-circuits, so an invalid time neither creates a store nor
// replaces the time already there.
bool CGA_INTERFACE::set_time_data(CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, const BIG_TIME& value) const {
  // A stored time always has a unit: readers may convert it without checking.
  return value.is_valid() && set_boxed(atom, platform::CGA_KIND_TIME, id, value);
}

bool CGA_INTERFACE::get_flag_data(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id,
                                  KTL_ENUM_FLAG* out) const {
  const auto* bits = find_boxed<platform::CGA_BITS>(atom, platform::CGA_KIND_FLAG, id);
  if (bits == nullptr || out == nullptr) return false;
  // Flags left in *out from earlier use would otherwise mix with the stored ones, as the loop only
  // sets.
  out->clear_all();
  for (size_t i = 0; i < bits->size(); ++i) {
    if ((*bits)[i]) out->set(static_cast<unsigned>(i));
  }
  return true;
}
// `flag_count` becomes the stored length, so unset flags below it are recorded too.
bool CGA_INTERFACE::set_flag_data(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, const KTL_ENUM_FLAG& value,
                                  unsigned flag_count) const {
  platform::CGA_BITS bits(flag_count, false);
  // Counted while copying, to compare with the total in `value`: with flags 1 and 9 set and a
  // count of 8, the loop finds one of two and the write is refused.
  unsigned set_flags = 0;
  for (unsigned i = 0; i < flag_count; ++i) {
    if (value.is_set(i)) {
      bits[i] = true;
      ++set_flags;
    }
  }
  // A flag beyond the count would be lost on the way in.
  if (set_flags != value.count()) return false;
  // Reached only after the count matched, so a refused value leaves the atom untouched.
  return set_boxed(atom, platform::CGA_KIND_FLAG, id, bits);
}
bool CGA_INTERFACE::get_flag_words(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, uint32_t* words,
                                   unsigned word_count) const {
  const auto* bits = find_boxed<platform::CGA_BITS>(atom, platform::CGA_KIND_FLAG, id);
  if (bits == nullptr || words == nullptr) return false;
  // Clears the whole buffer, including words past the stored flags, because the loop only sets
  // bits.
  std::fill(words, words + word_count, 0u);
  // Limited by the shorter side: 40 stored flags read into one word give the first 32, and the
  // call still succeeds.
  const size_t n = std::min(bits->size(), static_cast<size_t>(word_count) * 32);
  for (size_t i = 0; i < n; ++i) {
    // Flag i is bit i % 32 of word i / 32, least significant first; flag 37 is bit 5 of word 1.
    // set_flag_words uses the same layout.
    if ((*bits)[i]) words[i / 32] |= 1u << (i % 32);
  }
  return true;
}
bool CGA_INTERFACE::set_flag_words(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, const uint32_t* words,
                                   unsigned flag_count) const {
  if (words == nullptr) return false;
  // Looks at the unused bits of the last word only: for 40 flags, bits 40 to 63, which are the
  // upper 24 of words[1]. With a multiple of 32 there are none, and words after the last are not
  // read.
  for (unsigned i = flag_count; i < (flag_count + 31) / 32 * 32; ++i) {
    if ((words[i / 32] >> (i % 32)) & 1u) return false;  // a flag beyond the count would be lost
  }
  // Taken only after the input passed its checks, so refused words don't create a store.
  CGA_ATOM_ATTRS* attrs = writable(atom, platform::CGA_KIND_FLAG, id);
  platform::CGA_BITS* slot =
      attrs == nullptr ? nullptr : attrs->emplace<platform::CGA_BITS>(platform::CGA_KIND_FLAG, id);
  if (slot == nullptr) return false;
  // The loop then assigns every flag below the count, so nothing of an earlier value survives.
  slot->resize(flag_count);
  for (unsigned i = 0; i < flag_count; ++i) (*slot)[i] = ((words[i / 32] >> (i % 32)) & 1u) != 0;
  return true;
}

bool CGA_INTERFACE::get_lutmask_data(const CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id,
                                     CDB_LUTMASK* out) const {
  // Read through the other overload into locals, so *out is touched only when a mask was found.
  unsigned inputs = 0;
  uint64_t mask = 0;
  if (out == nullptr || !get_lutmask_data(atom, id, &inputs, &mask)) return false;
  out->set_value(inputs, mask);
  return true;
}
bool CGA_INTERFACE::get_lutmask_data(const CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, unsigned* inputs,
                                     uint64_t* mask) const {
  const CGA_ATOM_ATTRS* attrs = attrs_of(atom);
  // Filled before the outputs are written, so a failed lookup leaves *inputs and *mask alone.
  unsigned stored_inputs = 0;
  uint64_t stored_mask = 0;
  if (attrs == nullptr || !attrs->get_lutmask(id, &stored_inputs, &stored_mask)) return false;
  *inputs = stored_inputs;
  *mask = stored_mask;
  return true;
}
bool CGA_INTERFACE::set_lutmask_data(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id,
                                     const CDB_LUTMASK& value) const {
  // Hands over the two parts, so masks from either overload pass the same canonical check.
  return set_lutmask_data(atom, id, value.get_num_inputs(), value.get_value());
}
bool CGA_INTERFACE::set_lutmask_data(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, unsigned inputs,
                                     uint64_t mask) const {
  // Only masks CDB_LUTMASK accepts are stored, so reading one back never fails its checks.
  if (!CDB_LUTMASK::is_canonical(inputs, mask)) return false;
  // Input count and mask go to the store in one call, so they are always replaced together.
  CGA_ATOM_ATTRS* attrs = writable(atom, platform::CGA_KIND_LUTMASK, id);
  return attrs != nullptr && attrs->set_lutmask(id, inputs, mask);
}

// Counts the rows; the overload with a `row` argument gives the length of that one. Rows may
// differ in length.
bool CGA_INTERFACE::size_of_int_2d(const CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned* rows) const {
  return vec_size<INT_ROWS>(atom, platform::CGA_KIND_INT_2D, id, rows);
}
bool CGA_INTERFACE::size_of_int_2d(const CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned row,
                                   unsigned* length) const {
  const INT_ROWS* value = find_boxed<INT_ROWS>(atom, platform::CGA_KIND_INT_2D, id);
  // The row must exist; an existing empty row succeeds with length 0.
  if (value == nullptr || row >= value->size()) return false;
  *length = static_cast<unsigned>((*value)[row].size());
  return true;
}
bool CGA_INTERFACE::get_int_2d_data(const CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned row,
                                    unsigned column, int* out) const {
  const INT_ROWS* value = find_boxed<INT_ROWS>(atom, platform::CGA_KIND_INT_2D, id);
  // The tests run left to right, so the row is known to exist before its length is looked up.
  if (value == nullptr || row >= value->size() || column >= (*value)[row].size()) return false;
  *out = (*value)[row][column];
  return true;
}
bool CGA_INTERFACE::get_int_2d(const CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, INT_ROWS* out) const {
  return get_boxed(atom, platform::CGA_KIND_INT_2D, id, out);
}
// Rows added here are empty. To fill a table by element, set the number of rows, then the length
// of each row, then the values: after set_size_of_int_2d(atom, id, 2), writing row 1, column 0
// fails until row 1 has been given a length.
bool CGA_INTERFACE::set_size_of_int_2d(CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned rows) const {
  return vec_resize<INT_ROWS>(atom, platform::CGA_KIND_INT_2D, id, rows);
}
bool CGA_INTERFACE::set_size_of_int_2d(CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned row,
                                       unsigned length) const {
  // editable, as the table and the row must already exist; this overload adds neither.
  CGA_ATOM_ATTRS* attrs = editable(atom, platform::CGA_KIND_INT_2D, id);
  INT_ROWS* value = attrs == nullptr ? nullptr : attrs->find<INT_ROWS>(platform::CGA_KIND_INT_2D, id);
  if (value == nullptr || row >= value->size()) return false;
  (*value)[row].resize(length);
  return true;
}
bool CGA_INTERFACE::set_int_2d_data(CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned row,
                                    unsigned column, int value) const {
  CGA_ATOM_ATTRS* attrs = editable(atom, platform::CGA_KIND_INT_2D, id);
  INT_ROWS* rows = attrs == nullptr ? nullptr : attrs->find<INT_ROWS>(platform::CGA_KIND_INT_2D, id);
  // Both indexes must lie inside the present shape; a write never widens a row or adds one.
  if (rows == nullptr || row >= rows->size() || column >= (*rows)[row].size()) return false;
  (*rows)[row][column] = value;
  return true;
}
bool CGA_INTERFACE::set_int_2d(CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, const INT_ROWS& value) const {
  // Replaces the whole table, shape included, without the sizing steps.
  return set_boxed(atom, platform::CGA_KIND_INT_2D, id, value);
}
// ---- any kind

bool CGA_INTERFACE::has_data(const CDB_ATOM_NODE* atom, CGA_KIND kind, int id) const {
  return has_value(atom, kind, id);
}
bool CGA_INTERFACE::clear_data(CDB_ATOM_NODE* atom, CGA_KIND kind, int id) const {
  // No schema check, so a value can be removed even after its type stopped declaring the id.
  return clear_value(atom, kind, id);
}
std::vector<int> CGA_INTERFACE::get_data_ids(const CDB_ATOM_NODE* atom, CGA_KIND kind) const {
  const CGA_ATOM_ATTRS* attrs = attrs_of(atom);
  // No store gives an empty list, the same as a store without values of this kind.
  return attrs == nullptr ? std::vector<int>() : attrs->ids(kind);
}

// ---- families

CGA_INTERFACE* cga_current_interface() {
  // Acquire pairs with the release stores below: a thread that sees the pointer also sees the
  // interface fully built. Null when no family is current.
  return families().current.load(std::memory_order_acquire);
}

CGA_INTERFACE* cga_init_for(int family) {
  // Refused before anything changes, so the current family stays what it was.
  if (family < 0) return nullptr;
  FAMILIES& all = families();
  std::lock_guard lock(all.mutex);
  // operator[] adds an empty slot for a family seen for the first time; the next line fills it.
  // Later calls with the same family return the same object.
  auto& slot = all.by_family[family];
  if (!slot) slot = std::make_unique<CGA_INTERFACE>(family);
  // Selecting is part of the call even when the interface already existed: asking for a family
  // also makes it the current one for the whole process.
  all.current.store(slot.get(), std::memory_order_release);
  return slot.get();
}

namespace platform {

// Members are initialised in the order the class declares them, so m_previous has to be declared
// before m_interface; otherwise it would record the family just selected.
CGA_SCOPED_FAMILY::CGA_SCOPED_FAMILY(int family)
    : m_previous(cga_current_interface()), m_interface(cga_init_for(family)) {
  // cga_init_for leaves the current family alone when it refuses a negative one; clearing it here
  // keeps code in the scope from working with the outer family.
  if (m_interface == nullptr) families().current.store(nullptr, std::memory_order_release);
}

// Puts back what was current at construction, whatever was selected in between. Nested scopes must
// end in reverse order: with 5 current and a scope for 7 inside it, the inner end restores 5. The
// setting is shared by all threads, so overlapping scopes on different threads would restore over
// each other.
CGA_SCOPED_FAMILY::~CGA_SCOPED_FAMILY() {
  families().current.store(m_previous, std::memory_order_release);
}

// ---- schemas

bool cga_define_ids(CDB_ATOM_TYPE type, CGA_KIND kind, std::span<const int> ids) {
  if (!type_in_range(type) || !cga_kind_is_valid(kind)) return false;
  // All ids are checked before any is declared, so one bad id leaves the schema as it was; declare
  // relies on this check.
  for (int id : ids) {
    if (!cga_id_in_range(kind, id)) return false;
  }
  SCHEMAS& all = schemas();
  std::unique_lock lock(all.mutex);
  // Grows to make `type` a valid index: a first definition for type 300 in an empty table makes
  // 301 entries, with the others null.
  if (all.by_type.size() <= static_cast<size_t>(type)) all.by_type.resize(static_cast<size_t>(type) + 1);
  auto& schema = all.by_type[type];
  // Made even when `ids` is empty. The type then has a schema that declares nothing, which refuses
  // every write, whereas a type without a schema accepts any id in range.
  if (!schema) schema = std::make_unique<TYPE_SCHEMA>();
  // Adds to what is already declared; starting afresh needs cga_clear_schema first.
  for (int id : ids) schema->declare(kind, id);
  return true;
}

bool cga_has_schema(CDB_ATOM_TYPE type) {
  if (!type_in_range(type)) return false;
  SCHEMAS& all = schemas();
  std::shared_lock lock(all.mutex);
  // True also for a schema that declares nothing, which cga_defined_ids and cga_defined_params
  // cannot tell from no schema.
  return static_cast<size_t>(type) < all.by_type.size() && all.by_type[type] != nullptr;
}

bool cga_is_defined(CDB_ATOM_TYPE type, CGA_KIND kind, int id) {
  // Comes first, as the id is later used as an index into the bits, and applies to types without a
  // schema too.
  if (!cga_id_in_range(kind, id)) return false;
  if (!type_in_range(type)) return false;
  SCHEMAS& all = schemas();
  std::shared_lock lock(all.mutex);
  // No schema means no restriction: any id that passed the range checks counts as defined.
  if (static_cast<size_t>(type) >= all.by_type.size() || all.by_type[type] == nullptr) return true;
  const std::vector<bool>& defined = all.by_type[type]->defined[kind];
  // An empty vector means that the schema declares nothing of this kind, and must not be indexed.
  return !defined.empty() && defined[static_cast<size_t>(id)];
}

std::vector<int> cga_defined_ids(CDB_ATOM_TYPE type, CGA_KIND kind) {
  std::vector<int> out;
  if (!type_in_range(type) || !cga_kind_is_valid(kind)) return out;
  SCHEMAS& all = schemas();
  std::shared_lock lock(all.mutex);
  if (static_cast<size_t>(type) >= all.by_type.size() || all.by_type[type] == nullptr) return out;
  const std::vector<bool>& defined = all.by_type[type]->defined[kind];
  // Walks the bits, so ids come out ascending whatever order they were declared in;
  // cga_defined_params keeps the declaration order.
  for (size_t id = 0; id < defined.size(); ++id) {
    if (defined[id]) out.push_back(static_cast<int>(id));
  }
  return out;
}

std::vector<CGA_SCHEMA_PARAM> cga_defined_params(CDB_ATOM_TYPE type) {
  if (!type_in_range(type)) return {};
  SCHEMAS& all = schemas();
  std::shared_lock lock(all.mutex);
  if (static_cast<size_t>(type) >= all.by_type.size() || all.by_type[type] == nullptr) return {};
  // Returned by value: the copy is made while the lock is held, so later changes to the schema
  // don't reach the caller's list.
  return all.by_type[type]->order;
}

// Returns the type to having no schema, so it then accepts any id in range rather than none.
// Values on atoms are not touched, and a built-in schema cleared this way does not come back by
// itself, as loading runs once.
void cga_clear_schema(CDB_ATOM_TYPE type) {
  if (!type_in_range(type)) return;
  SCHEMAS& all = schemas();
  std::unique_lock lock(all.mutex);
  // Empties the entry but keeps the vector's size, so the other types keep their indexes.
  if (static_cast<size_t>(type) < all.by_type.size()) all.by_type[type].reset();
}

}  // namespace platform
