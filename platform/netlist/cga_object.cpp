// Attribute objects, their text form, the object attributes of atoms and temporary atoms.
#include "platform/netlist/cga_object.h"

#include <boost/json.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <variant>

#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/netlist/cga_interface.h"
#include "platform/netlist/cga_store.h"

using platform::CGA_KIND;

// Fields by kind; ordered maps, so the text lists fields in id order and equal objects read alike.
struct CGA_OBJECT::FIELDS {
  // Each map is keyed by the id within its own kind, so the same number can stand in several maps
  // without a clash. Presence in the map is what "the object has the field" means: a stored false,
  // 0 or empty vector is a field, and a getter finds it.
  std::map<int, bool> bools;
  std::map<int, int> enums;
  // Values here are finite: both the setter and the text reader refuse infinities and NaN.
  std::map<int, double> floats;
  std::map<int, unsigned> hdbids;
  std::map<int, int> ints;
  std::map<int, std::string> strings;
  std::map<int, unsigned> uints;
  std::map<int, std::vector<int>> enum_vecs;
  std::map<int, std::vector<int>> int_vecs;
  // Nested objects are held by value, so an object owns its whole tree. Copying copies every
  // level, and no cycle can form.
  std::map<int, CGA_OBJECT> objptrs;
  std::map<int, std::vector<CGA_OBJECT>> objptr_vecs;
  // Compares map by map. For the two object maps this goes through CGA_OBJECT::operator== and so
  // descends through all levels.
  bool operator==(const FIELDS&) const = default;
};

namespace {

using FIELDS = CGA_OBJECT::FIELDS;

// Callers pass null when the object has no field maps yet, which counts as "not found". The out
// value is written only on success, so a caller's preset survives every false return.
template <class T>
bool get_field(const std::map<int, T>* fields, int id, T* out) {
  if (fields == nullptr || out == nullptr) return false;
  const auto it = fields->find(id);
  if (it == fields->end()) return false;
  *out = it->second;
  return true;
}

// The length of a vector field. A field holding an empty vector gives true with 0, while a missing
// field gives false, so the two cases can be told apart.
template <class V>
bool size_of(const std::map<int, V>* fields, int id, unsigned* out) {
  if (fields == nullptr || out == nullptr) return false;
  const auto it = fields->find(id);
  if (it == fields->end()) return false;
  *out = static_cast<unsigned>(it->second.size());
  return true;
}

// One element of a vector field. An index at or past the end fails like a missing field: with
// three elements, index 2 is the last one read and 3 returns false.
template <class V, class T>
bool element_of(const std::map<int, V>* fields, int id, unsigned index, T* out) {
  if (fields == nullptr || out == nullptr) return false;
  const auto it = fields->find(id);
  if (it == fields->end() || index >= it->second.size()) return false;
  *out = it->second[index];
  return true;
}

// The field kinds in the order of the text, with their text words.
struct FIELD_KIND {
  // Selects the map through with_map and the id range that id_from_key checks.
  CGA_KIND kind;
  // The member name in the JSON text. Texts kept on atoms are matched against it exactly, so after
  // a change of the word, texts written earlier no longer read.
  const char* word;
};
// to_json walks this table to write, and object_from_json searches it to read. A field kind needs
// a row here and a case in with_map: without the row its fields are left out of the text, and
// without the case they can be neither written, read, listed nor cleared.
constexpr FIELD_KIND k_field_kinds[] = {
    {platform::CGA_KIND_OBJECT_BOOL, "bool"},         {platform::CGA_KIND_OBJECT_ENUM, "enum"},
    {platform::CGA_KIND_OBJECT_FLOAT, "float"},       {platform::CGA_KIND_OBJECT_HDBID, "hdbid"},
    {platform::CGA_KIND_OBJECT_INT, "int"},           {platform::CGA_KIND_OBJECT_STRING, "string"},
    {platform::CGA_KIND_OBJECT_UINT, "uint"},         {platform::CGA_KIND_OBJECT_ENUM_VEC, "enum_vec"},
    {platform::CGA_KIND_OBJECT_INT_VEC, "int_vec"},   {platform::CGA_KIND_OBJECT_OBJPTR, "objptr"},
    {platform::CGA_KIND_OBJECT_OBJPTR_VEC, "objptr_vec"},
};

// Nested objects deeper than this are refused when read, so a hostile text cannot exhaust the stack.
constexpr int k_max_depth = 32;

// Applies `f` to the field map of a kind; false for a kind that is no object field.
template <class F>
bool with_map(FIELDS& fields, CGA_KIND kind, F&& f) {
  // `f` is instantiated for every map type here, so a generic lambda must compile for all of them
  // even when one kind is wanted. The result of `f` is passed on, which lets callers report their
  // own failure through the same bool.
  switch (kind) {
    case platform::CGA_KIND_OBJECT_BOOL: return f(fields.bools);
    case platform::CGA_KIND_OBJECT_ENUM: return f(fields.enums);
    case platform::CGA_KIND_OBJECT_FLOAT: return f(fields.floats);
    case platform::CGA_KIND_OBJECT_HDBID: return f(fields.hdbids);
    case platform::CGA_KIND_OBJECT_INT: return f(fields.ints);
    case platform::CGA_KIND_OBJECT_STRING: return f(fields.strings);
    case platform::CGA_KIND_OBJECT_UINT: return f(fields.uints);
    case platform::CGA_KIND_OBJECT_ENUM_VEC: return f(fields.enum_vecs);
    case platform::CGA_KIND_OBJECT_INT_VEC: return f(fields.int_vecs);
    case platform::CGA_KIND_OBJECT_OBJPTR: return f(fields.objptrs);
    case platform::CGA_KIND_OBJECT_OBJPTR_VEC: return f(fields.objptr_vecs);
    default: return false;
  }
}

// Declared early because value_to_json for a nested object calls to_json, which in turn calls
// value_to_json for its fields.
boost::json::value to_json(const CGA_OBJECT& object);

// One overload per stored value type, so to_json can treat all maps with one generic loop and the
// map's value type picks the JSON form.
boost::json::value value_to_json(bool v) { return v; }
boost::json::value value_to_json(int v) { return v; }
boost::json::value value_to_json(unsigned v) { return v; }
// A float is kept as the shortest decimal text that reads back as the same double: the JSON
// parser's own number reading is not exact to the last bit, std::from_chars is.
boost::json::value value_to_json(double v) {
  // The shortest form of a double takes at most 24 characters, as in -1.7976931348623157e+308, so
  // the buffer cannot run out and the error code needs no test.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return boost::json::string(text, static_cast<size_t>(result.ptr - text));
}
boost::json::value value_to_json(const std::string& v) { return boost::json::string(v); }
boost::json::value value_to_json(const CGA_OBJECT& v) { return to_json(v); }
template <class T>
boost::json::value value_to_json(const std::vector<T>& v) {
  // The overloads above serve the elements too: ints become numbers, and nested objects become
  // complete JSON objects with their own type.
  boost::json::array a;
  for (const T& e : v) a.push_back(value_to_json(e));
  return a;
}

// Reads one JSON value as a field value; false when its shape is wrong.
bool value_from_json(const boost::json::value& j, bool* out, int) {
  // The unnamed last parameter is the nesting depth. Simple values ignore it, but sharing the
  // signature lets the vector and field readers call every overload in the same way.
  if (!j.is_bool()) return false;
  *out = j.get_bool();
  return true;
}
bool value_from_json(const boost::json::value& j, int* out, int) {
  // The range is tested on the 64-bit value before narrowing, so 2147483648 is refused instead of
  // wrapping to a negative int. A number written with a fraction, such as 7.0, is parsed as a
  // double and refused as well.
  if (j.is_int64() && j.get_int64() >= std::numeric_limits<int>::min() &&
      j.get_int64() <= std::numeric_limits<int>::max()) {
    *out = static_cast<int>(j.get_int64());
    return true;
  }
  return false;
}
bool value_from_json(const boost::json::value& j, unsigned* out, int) {
  // JSON integers come in a signed or an unsigned 64-bit form, and the parser picks the signed one
  // whenever the number fits. A value such as 4000000000 therefore arrives here, and the sign must
  // be tested before the cast.
  if (j.is_int64() && j.get_int64() >= 0 && j.get_int64() <= std::numeric_limits<unsigned>::max()) {
    *out = static_cast<unsigned>(j.get_int64());
    return true;
  }
  // The unsigned form, which a JSON value built from an unsigned has, is accepted up to the same
  // limit.
  if (j.is_uint64() && j.get_uint64() <= std::numeric_limits<unsigned>::max()) {
    *out = static_cast<unsigned>(j.get_uint64());
    return true;
  }
  return false;
}
bool value_from_json(const boost::json::value& j, double* out, int) {
  // Floats are strings in the text, so a bare JSON number is refused.
  if (!j.is_string()) return false;
  const boost::json::string& text = j.get_string();
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole string must be used up: "1.5x" stops at the x and fails. std::from_chars also
  // accepts "inf" and "nan", which is why finiteness is tested separately.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) return false;
  *out = value;
  return true;
}
bool value_from_json(const boost::json::value& j, std::string* out, int) {
  if (!j.is_string()) return false;
  *out = std::string(j.get_string());
  return true;
}
bool object_from_json(const boost::json::value& j, CGA_OBJECT* out, int depth);
// The one place where depth grows. The outermost object is read at depth 0, so an object 32 levels
// down is still accepted and one 33 levels down is refused.
bool value_from_json(const boost::json::value& j, CGA_OBJECT* out, int depth) {
  return object_from_json(j, out, depth + 1);
}
template <class T>
bool value_from_json(const boost::json::value& j, std::vector<T>* out, int depth) {
  // The depth is passed on unchanged, because the element overload for objects adds the level
  // itself. Objects in a vector thus count as one level below their holder, the same as a single
  // nested object.
  if (!j.is_array()) return false;
  out->clear();
  for (const boost::json::value& e : j.get_array()) {
    T element{};
    // One bad element fails the whole vector. *out may be partly filled by then, so callers must
    // drop it on false; object_from_json does so by reading into a local value.
    if (!value_from_json(e, &element, depth)) return false;
    out->push_back(std::move(element));
  }
  return true;
}

// A field id of the text: a decimal number in the kind's range, without sign or leading zeros.
bool id_from_key(std::string_view key, CGA_KIND kind, int* out) {
  // Six digits give at most 999999, so the sum below cannot overflow an int. Refusing leading
  // zeros gives each id a single spelling: "0" and "42" pass, while "042" does not and cannot name
  // field 42 a second time.
  if (key.empty() || key.size() > 6 || (key.size() > 1 && key[0] == '0')) return false;
  int id = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
    // For "42" the id goes from 0 to 4, then to 4 * 10 + 2 = 42.
    id = id * 10 + (c - '0');
  }
  if (!platform::cga_id_in_range(kind, id)) return false;
  *out = id;
  return true;
}

}  // namespace

// The one place that reaches an object's field maps from outside its members.
struct CGA_OBJECT_ACCESS {
  // Null when the object has never needed field maps; readers must test for it.
  static const FIELDS* fields(const CGA_OBJECT& object) { return object.m_fields.get(); }
  // Creates the maps when they are missing, so it is for code about to store a field.
  static FIELDS& fields(CGA_OBJECT& object) { return object.fields(); }
};

namespace {

// Writes the type first, then the kinds in table order and the ids in increasing order. An object
// of type 3 with float 2 = 0.5 and int 5 = 7 becomes {"type":3,"float":{"2":"0.5"},"int":{"5":7}}.
boost::json::value to_json(const CGA_OBJECT& object) {
  boost::json::object o;
  o["type"] = object.get_object_type();
  const FIELDS* fields = CGA_OBJECT_ACCESS::fields(object);
  if (fields == nullptr) return o;
  for (const FIELD_KIND& fk : k_field_kinds) {
    // with_map takes non-const fields, hence the const_cast below. The lambda takes each map as
    // const, so the object is not changed.
    boost::json::object by_id;
    (void)with_map(const_cast<FIELDS&>(*fields), fk.kind, [&](const auto& map) {
      for (const auto& [id, value] : map) by_id[std::to_string(id)] = value_to_json(value);
      return true;
    });
    // A kind without fields gets no member. The reader depends on this, since it refuses a kind
    // member that is empty.
    if (!by_id.empty()) o[fk.word] = std::move(by_id);
  }
  return o;
}

// Strict and all or nothing: a missing type, an unknown member, a bad id or a value of the wrong
// shape rejects the whole object, nested ones included. The result is built in a local object and
// moved to *out at the end, so a failed read leaves *out unchanged.
bool object_from_json(const boost::json::value& j, CGA_OBJECT* out, int depth) {
  if (depth > k_max_depth || !j.is_object()) return false;
  const boost::json::object& o = j.as_object();
  const boost::json::value* type = o.if_contains("type");
  int object_type = 0;
  if (type == nullptr || !value_from_json(*type, &object_type, depth)) return false;
  CGA_OBJECT made(object_type);
  for (const auto& member : o) {
    // The type was read before the loop, so it may stand anywhere among the members.
    if (member.key() == "type") continue;
    const FIELD_KIND* fk = nullptr;
    for (const FIELD_KIND& candidate : k_field_kinds) {
      if (member.key() == candidate.word) fk = &candidate;
    }
    if (fk == nullptr || !member.value().is_object() || member.value().as_object().empty()) return false;
    for (const auto& field : member.value().as_object()) {
      int id = 0;
      if (!id_from_key(field.key(), fk->kind, &id)) return false;
      // The map chosen by kind supplies the value type, and that type selects the value_from_json
      // overload. A refused value returns before map[id] is touched.
      const bool ok = with_map(CGA_OBJECT_ACCESS::fields(made), fk->kind, [&](auto& map) {
        typename std::remove_reference_t<decltype(map)>::mapped_type value{};
        if (!value_from_json(field.value(), &value, depth)) return false;
        map[id] = std::move(value);
        return true;
      });
      if (!ok) return false;
    }
  }
  *out = std::move(made);
  return true;
}

}  // namespace

CGA_OBJECT::CGA_OBJECT(int object_type) : m_object_type(object_type) {}

// A deep copy. An object without field maps is copied without allocating any.
CGA_OBJECT::CGA_OBJECT(const CGA_OBJECT& other)
    : m_object_type(other.m_object_type),
      m_fields(other.m_fields ? std::make_unique<FIELDS>(*other.m_fields) : nullptr) {}

// The new maps are built before the old ones are released, so assigning from an object nested
// inside this one reads its fields while they still exist.
CGA_OBJECT& CGA_OBJECT::operator=(const CGA_OBJECT& other) {
  if (this != &other) {
    m_object_type = other.m_object_type;
    m_fields = other.m_fields ? std::make_unique<FIELDS>(*other.m_fields) : nullptr;
  }
  return *this;
}

// The moves and the destructor are defined here because unique_ptr needs the complete FIELDS type
// to delete it, and FIELDS is defined in this source.
CGA_OBJECT::CGA_OBJECT(CGA_OBJECT&&) noexcept = default;
CGA_OBJECT& CGA_OBJECT::operator=(CGA_OBJECT&&) noexcept = default;
CGA_OBJECT::~CGA_OBJECT() = default;

// Makes the maps on first use. Setters call it after their checks, so a refused value does not
// allocate.
CGA_OBJECT::FIELDS& CGA_OBJECT::fields() {
  if (!m_fields) m_fields = std::make_unique<FIELDS>();
  return *m_fields;
}

bool CGA_OBJECT::operator==(const CGA_OBJECT& other) const {
  if (m_object_type != other.m_object_type) return false;
  // Missing maps and empty maps are the same state: an object whose last field was cleared keeps
  // its allocated maps, yet must equal one that never had a field.
  static const FIELDS k_none;
  return (m_fields ? *m_fields : k_none) == (other.m_fields ? *other.m_fields : k_none);
}

// Generates a getter and a setter for a single-value kind. The id's enum type determines the kind
// whose range is checked, and `check` is an expression that may use the setter's `value`. Setting
// an id again replaces its value.
#define CGA_OBJECT_SCALAR(name, E, T, member, check)                              \
  bool CGA_OBJECT::get_##name##_data(E id, T* out) const {                       \
    return get_field(m_fields ? &m_fields->member : nullptr, id, out);           \
  }                                                                              \
  bool CGA_OBJECT::set_##name##_data(E id, T value) {                            \
    if (!platform::cga_id_in_range(platform::cga_kind_of<E>, id) || !(check)) return false; \
    fields().member[id] = value;                                                 \
    return true;                                                                 \
  }
// Float is the one row with a real check. The text reader refuses infinities and NaN, so an object
// holding one could be written to an atom but never read back.
CGA_OBJECT_SCALAR(bool, CGA_OBJECT_BOOL_DATA_ENUM, bool, bools, true)
CGA_OBJECT_SCALAR(enum, CGA_OBJECT_ENUM_DATA_ENUM, int, enums, true)
CGA_OBJECT_SCALAR(float, CGA_OBJECT_FLOAT_DATA_ENUM, double, floats, std::isfinite(value))
CGA_OBJECT_SCALAR(hdbid, CGA_OBJECT_HDBID_DATA_ENUM, unsigned, hdbids, true)
CGA_OBJECT_SCALAR(int, CGA_OBJECT_INT_DATA_ENUM, int, ints, true)
CGA_OBJECT_SCALAR(uint, CGA_OBJECT_UINT_DATA_ENUM, unsigned, uints, true)
#undef CGA_OBJECT_SCALAR

bool CGA_OBJECT::get_enum_data(CGA_OBJECT_ENUM_DATA_ENUM id, KTL_ENUM_BASE* out) const {
  // Reads into a local first, so the holder keeps its value when the field is missing.
  int value = 0;
  if (out == nullptr || !get_enum_data(id, &value)) return false;
  out->set_value(value);
  return true;
}

bool CGA_OBJECT::get_string_data(CGA_OBJECT_STRING_DATA_ENUM id, std::string* out) const {
  return get_field(m_fields ? &m_fields->strings : nullptr, id, out);
}
bool CGA_OBJECT::set_string_data(CGA_OBJECT_STRING_DATA_ENUM id, const std::string& value) {
  if (!platform::cga_id_in_range(platform::CGA_KIND_OBJECT_STRING, id)) return false;
  fields().strings[id] = value;
  return true;
}

// Generates the accessors of the int-valued vector kinds. Vectors are replaced as a whole; an
// element can be read by index, but there is no setter for one element.
#define CGA_OBJECT_VECTOR(name, E, member)                                                    \
  bool CGA_OBJECT::size_of_##name(E id, unsigned* out) const {                               \
    return size_of(m_fields ? &m_fields->member : nullptr, id, out);                         \
  }                                                                                          \
  bool CGA_OBJECT::get_##name##_data(E id, unsigned index, int* out) const {                 \
    return element_of(m_fields ? &m_fields->member : nullptr, id, index, out);               \
  }                                                                                          \
  bool CGA_OBJECT::set_##name(E id, const std::vector<int>& value) {                         \
    if (!platform::cga_id_in_range(platform::cga_kind_of<E>, id)) return false;             \
    fields().member[id] = value;                                                             \
    return true;                                                                             \
  }
CGA_OBJECT_VECTOR(enum_vec, CGA_OBJECT_ENUM_VEC_DATA_ENUM, enum_vecs)
CGA_OBJECT_VECTOR(int_vec, CGA_OBJECT_INT_VEC_DATA_ENUM, int_vecs)
#undef CGA_OBJECT_VECTOR

bool CGA_OBJECT::get_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM id, const CGA_OBJECT** out) const {
  if (!m_fields || out == nullptr) return false;
  const auto it = m_fields->objptrs.find(id);
  if (it == m_fields->objptrs.end()) return false;
  *out = &it->second;
  return true;
}
bool CGA_OBJECT::set_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM id, const CGA_OBJECT& value) {
  if (!platform::cga_id_in_range(platform::CGA_KIND_OBJECT_OBJPTR, id) || &value == this) return false;
  CGA_OBJECT copy(value);  // `value` may live inside this object's own fields
  // If `value` came from inside the object already stored under this id, assigning over that entry
  // would destroy what is being read. With the copy complete beforehand, the old entry can go.
  fields().objptrs.insert_or_assign(static_cast<int>(id), std::move(copy));
  return true;
}
bool CGA_OBJECT::size_of_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM id, unsigned* out) const {
  return size_of(m_fields ? &m_fields->objptr_vecs : nullptr, id, out);
}
// The pointer leads into the stored vector, so replacing or clearing the vector under this id
// makes it invalid.
bool CGA_OBJECT::get_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM id, unsigned index,
                                     const CGA_OBJECT** out) const {
  if (!m_fields || out == nullptr) return false;
  const auto it = m_fields->objptr_vecs.find(id);
  if (it == m_fields->objptr_vecs.end() || index >= it->second.size()) return false;
  *out = &it->second[index];
  return true;
}
bool CGA_OBJECT::set_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM id, const std::vector<CGA_OBJECT>& value) {
  if (!platform::cga_id_in_range(platform::CGA_KIND_OBJECT_OBJPTR_VEC, id)) return false;
  // Copies all elements before the field maps are touched, then moves the finished vector into
  // place.
  std::vector<CGA_OBJECT> copy(value);
  fields().objptr_vecs.insert_or_assign(static_cast<int>(id), std::move(copy));
  return true;
}

// False when the field was not there or the kind is no object field. Maps that become empty stay
// allocated, which operator== allows for.
bool CGA_OBJECT::clear_data(CGA_KIND kind, int id) {
  if (!m_fields) return false;
  return with_map(*m_fields, kind, [id](auto& map) { return map.erase(id) != 0; });
}

// The ids come out in increasing order because the maps are ordered. A kind that is no object
// field gives an empty list.
std::vector<int> CGA_OBJECT::get_data_ids(CGA_KIND kind) const {
  std::vector<int> ids;
  if (!m_fields) return ids;
  (void)with_map(*m_fields, kind, [&ids](const auto& map) {
    for (const auto& entry : map) ids.push_back(entry.first);
    return true;
  });
  return ids;
}

std::string CGA_OBJECT::to_text() const {
  return boost::json::serialize(to_json(*this));
}

// Parse errors are reported through the error code, so malformed text gives nullopt and not an
// exception. Valid JSON must still pass object_from_json, which checks the members, ids and value
// shapes.
std::optional<CGA_OBJECT> CGA_OBJECT::from_text(std::string_view text) {
  boost::json::parse_options options;
  options.max_depth = 2 * k_max_depth + 8;
  std::error_code ec;
  const boost::json::value j = boost::json::parse(text, ec, {}, options);
  if (ec) return std::nullopt;
  CGA_OBJECT made;
  if (!object_from_json(j, &made, 0)) return std::nullopt;
  return made;
}

// ---- on atoms

namespace {

// Objects are kept on atoms as a string attribute holding their text, so the functions below
// convert on every read and write.
constexpr CGA_KIND k_object_kind = platform::CGA_KIND_OBJECT;

// Null for a null atom, an atom without an attribute store, or an id that is not set. The pointer
// leads into the atom's own store, so it must not be kept across a change of the attribute.
const std::string* object_text(const CDB_ATOM_NODE* atom, CGA_OBJECT_DATA_ENUM id) {
  const platform::CGA_ATOM_ATTRS* attrs = atom == nullptr ? nullptr : atom->get_attrs();
  return attrs == nullptr ? nullptr : attrs->find<std::string>(k_object_kind, id);
}

// Every attribute of a kind set to its empty value; false for a kind atoms do not carry.
bool set_empty(platform::CGA_ATOM_ATTRS& attrs, CGA_KIND kind, int id) {
  using platform::CGA_VALUE_CLASS;
  // The storage class decides what "empty" is. Every word-sized kind shares the zero word, a LUT
  // mask gets no inputs and a zero table, and the remaining classes get a newly made value.
  switch (platform::cga_value_class(kind)) {
    case CGA_VALUE_CLASS::WORD: return attrs.set_word(kind, id, 0);
    case CGA_VALUE_CLASS::LUTMASK: return attrs.set_lutmask(id, 0, 0);
    case CGA_VALUE_CLASS::TIME: return attrs.emplace<BIG_TIME>(kind, id) != nullptr;
    case CGA_VALUE_CLASS::STRING: {
      std::string* text = attrs.emplace<std::string>(kind, id);
      if (text == nullptr) return false;
      // An empty string is not valid JSON, so without this has_object_data would report the
      // attribute as missing. The text of a default object does read back.
      if (kind == k_object_kind) *text = CGA_OBJECT().to_text();
      return true;
    }
    case CGA_VALUE_CLASS::BITS: return attrs.emplace<platform::CGA_BITS>(kind, id) != nullptr;
    case CGA_VALUE_CLASS::INT_VEC: return attrs.emplace<std::vector<int>>(kind, id) != nullptr;
    case CGA_VALUE_CLASS::UINT_VEC: return attrs.emplace<std::vector<unsigned>>(kind, id) != nullptr;
    case CGA_VALUE_CLASS::STRING_VEC: return attrs.emplace<std::vector<std::string>>(kind, id) != nullptr;
    case CGA_VALUE_CLASS::BITS_VEC: return attrs.emplace<std::vector<platform::CGA_BITS>>(kind, id) != nullptr;
    case CGA_VALUE_CLASS::INT_2D: return attrs.emplace<std::vector<std::vector<int>>>(kind, id) != nullptr;
    case CGA_VALUE_CLASS::NONE: return false;
  }
  return false;
}

}  // namespace

bool CGA_INTERFACE::get_object_data(const CDB_ATOM_NODE* atom, CGA_OBJECT_DATA_ENUM id, CGA_OBJECT* out) const {
  const std::string* text = object_text(atom, id);
  if (text == nullptr || out == nullptr) return false;
  // The text is parsed on each call, so repeated reads cost accordingly. Text that does not parse
  // gives false and leaves *out as it was.
  std::optional<CGA_OBJECT> object = CGA_OBJECT::from_text(*text);
  if (!object) return false;
  *out = std::move(*object);
  return true;
}

std::unique_ptr<CGA_OBJECT> CGA_INTERFACE::create_object(const CDB_ATOM_NODE* atom, CGA_OBJECT_DATA_ENUM id) const {
  // Built on get_object_data, so it fails in the same cases; the object made in advance is then
  // released.
  auto object = std::make_unique<CGA_OBJECT>();
  if (!get_object_data(atom, id, object.get())) return nullptr;
  return object;
}

bool CGA_INTERFACE::set_object_data(CDB_ATOM_NODE* atom, CGA_OBJECT_DATA_ENUM id, const CGA_OBJECT& value) const {
  // Checked before ensure_attrs, so a refused write does not give the atom an attribute store it
  // lacked.
  if (atom == nullptr || !platform::cga_is_defined(atom->get_atom_type(), k_object_kind, id)) return false;
  // Gives the string to fill, which is then overwritten in full. The atom keeps text and no link
  // to `value`, so later changes to that object do not reach the atom.
  std::string* text = atom->ensure_attrs().emplace<std::string>(k_object_kind, id);
  if (text == nullptr) return false;
  *text = value.to_text();
  return true;
}

// Works on the stored attribute without parsing it, so text that get_object_data cannot read can
// still be removed.
bool CGA_INTERFACE::clear_object_data(CDB_ATOM_NODE* atom, CGA_OBJECT_DATA_ENUM id) const {
  return clear_data(atom, k_object_kind, id);
}

bool CGA_INTERFACE::has_object_data(const CDB_ATOM_NODE* atom, CGA_OBJECT_DATA_ENUM id) const {
  const std::string* text = object_text(atom, id);
  // Parses the text in full so that the answer agrees with get_object_data; finding a string alone
  // would not be enough.
  return text != nullptr && CGA_OBJECT::from_text(*text).has_value();
}

std::unique_ptr<CGA_TEMPORARY_ATOM> CGA_INTERFACE::create_temporary_atom(CDB_ATOM_TYPE type) const {
  // The sign is tested first, because a negative type cast to unsigned would become a large
  // number.
  if (type < 0 || static_cast<unsigned>(type) >= dsym_get_max_cdb_atom_type()) return nullptr;
  const CDB_ATOM_DEFINITIONS* definitions = CDB_ATOM_DEFINITIONS::get_instance();
  const CDB_ATOM_DEFINITION* definition = definitions->get_definition(type);
  std::vector<CDB_IPORT_SLOT> inputs;
  std::vector<CDB_OPORT_SLOT> outputs;
  // A type without a definition or without a primitive still gets an atom, just one with no ports.
  if (definition != nullptr && definition->has_wysiwyg_type()) {
    const CVE_DODIWYG_TYPE primitive = definition->get_wysiwyg_type();
    const CVE_DODIWYG_PORT_MAP* map = WYS_INFO::get_port_map(primitive, 1);
    const unsigned size = WYS_INFO::get_port_map_size(primitive, 1);
    for (unsigned i = 0; i < size; ++i) {
      // Each bit of a port becomes its own slot: an output port of width 4 adds four output slots
      // with the same port type and bits 0 to 3.
      for (unsigned bit = 0; bit < map[i].width; ++bit) {
        if (map[i].direction == CVE_DODIWYG_PORT_BIDIR) continue;  // no term of either kind names it
        if (map[i].direction == CVE_DODIWYG_PORT_OUTPUT) {
          outputs.push_back({static_cast<DB_OUTPUT_PORT_TYPE>(map[i].port_type), static_cast<unsigned short>(bit)});
        } else {
          inputs.push_back({static_cast<DB_INPUT_PORT_TYPE>(map[i].port_type), static_cast<unsigned short>(bit)});
        }
      }
    }
  }
  auto made = std::make_unique<CGA_TEMPORARY_ATOM>();
  // The atom is created in the returned object's own netlist, so no netlist of the caller is
  // touched.
  made->m_atom = made->m_netlist.create_atom(type, "temporary", inputs, outputs);
  if (made->m_atom == nullptr) return nullptr;
  // Without a schema no ids are declared, so the atom is returned before an attribute store is
  // made for it.
  if (!platform::cga_has_schema(type)) return made;
  platform::CGA_ATOM_ATTRS& attrs = made->m_atom->ensure_attrs();
  for (int k = 0; k < platform::CGA_KIND_COUNT; ++k) {
    const auto kind = static_cast<CGA_KIND>(k);
    // Declared ids are filled kind by kind, not in the order of declaration. The result is ignored
    // because a schema may declare ids of kinds atoms do not carry, for which set_empty returns
    // false; those are simply left out.
    for (int id : platform::cga_defined_ids(type, kind)) (void)set_empty(attrs, kind, id);
  }
  return made;
}
