// CGA_INTERFACE over the atoms' attribute stores, the atom-type schemas and the family registry.
#include "platform/netlist/cga_interface.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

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

struct TYPE_SCHEMA {
  // Per kind, bit i set when the type declares id i; empty when it declares none of the kind.
  std::array<std::vector<bool>, platform::CGA_KIND_COUNT> defined;
};

struct SCHEMAS {
  std::shared_mutex mutex;
  std::vector<std::unique_ptr<TYPE_SCHEMA>> by_type;
};

// The built-in schemas of the catalogue (cga_ram_schemas.def) are in place before the first lookup.
void load_builtin_schemas(SCHEMAS& made) {
  auto declare = [&made](CDB_ATOM_TYPE type, CGA_KIND kind, int id) {
    if (made.by_type.size() <= static_cast<size_t>(type)) made.by_type.resize(static_cast<size_t>(type) + 1);
    auto& schema = made.by_type[type];
    if (!schema) schema = std::make_unique<TYPE_SCHEMA>();
    std::vector<bool>& defined = schema->defined[kind];
    if (defined.empty()) defined.assign(static_cast<size_t>(platform::cga_kind_size(kind)), false);
    defined[static_cast<size_t>(id)] = true;
  };
#define CGA_SCHEMA_ID(type, kind, id) declare(type, platform::CGA_KIND_##kind, id);
#include "platform/catalog/cga_ram_schemas.def"
#undef CGA_SCHEMA_ID
}

SCHEMAS& schemas() {
  static SCHEMAS s_schemas;
  static const bool s_loaded = (load_builtin_schemas(s_schemas), true);
  (void)s_loaded;
  return s_schemas;
}

bool type_in_range(CDB_ATOM_TYPE type) {
  return type >= 0 && type <= kMaxAtomType;
}

// ---- families

struct FAMILIES {
  std::mutex mutex;
  std::map<int, std::unique_ptr<CGA_INTERFACE>> by_family;
  std::atomic<CGA_INTERFACE*> current{nullptr};
};

FAMILIES& families() {
  static FAMILIES s_families;
  return s_families;
}

// ---- value access shared by the kinds

const CGA_ATOM_ATTRS* attrs_of(const CDB_ATOM_NODE* atom) {
  return atom == nullptr ? nullptr : atom->get_attrs();
}

// The store of an atom that may take (kind, id); null when the write is refused.
CGA_ATOM_ATTRS* writable(CDB_ATOM_NODE* atom, CGA_KIND kind, int id) {
  if (atom == nullptr || !platform::cga_is_defined(atom->get_atom_type(), kind, id)) return nullptr;
  return &atom->ensure_attrs();
}

// The store of an atom that may take (kind, id) and already has a store; for edits of values that
// must exist, so that a refused edit leaves no empty store behind.
CGA_ATOM_ATTRS* editable(CDB_ATOM_NODE* atom, CGA_KIND kind, int id) {
  if (atom == nullptr || !platform::cga_is_defined(atom->get_atom_type(), kind, id)) return nullptr;
  return atom->get_attrs();
}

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
  const CGA_ATOM_ATTRS* attrs = attrs_of(atom);
  return attrs == nullptr ? nullptr : attrs->find<T>(kind, id);
}

template <class T>
bool get_boxed(const CDB_ATOM_NODE* atom, CGA_KIND kind, int id, T* out) {
  const T* value = find_boxed<T>(atom, kind, id);
  if (value == nullptr) return false;
  *out = *value;
  return true;
}

template <class T>
bool set_boxed(CDB_ATOM_NODE* atom, CGA_KIND kind, int id, const T& value) {
  CGA_ATOM_ATTRS* attrs = writable(atom, kind, id);
  T* slot = attrs == nullptr ? nullptr : attrs->emplace<T>(kind, id);
  if (slot == nullptr) return false;
  *slot = value;
  return true;
}

bool clear_value(CDB_ATOM_NODE* atom, CGA_KIND kind, int id) {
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
  if (value == nullptr || index >= value->size()) return false;
  *out = (*value)[index];
  return true;
}

template <class V>
bool vec_resize(CDB_ATOM_NODE* atom, CGA_KIND kind, int id, unsigned count) {
  CGA_ATOM_ATTRS* attrs = writable(atom, kind, id);
  V* value = attrs == nullptr ? nullptr : attrs->emplace<V>(kind, id);
  if (value == nullptr) return false;
  value->resize(count);
  return true;
}

template <class V, class T>
bool vec_set(CDB_ATOM_NODE* atom, CGA_KIND kind, int id, unsigned index, const T& element) {
  // The element must exist: an element write never grows the vector behind the caller's back.
  CGA_ATOM_ATTRS* attrs = editable(atom, kind, id);
  V* value = attrs == nullptr ? nullptr : attrs->find<V>(kind, id);
  if (value == nullptr || index >= value->size()) return false;
  (*value)[index] = element;
  return true;
}

bool lutmask_is_canonical(unsigned inputs, uint64_t mask) {
  if (inputs > CDB_LUTMASK::max_num_inputs) return false;
  const unsigned bits = 1u << inputs;
  return bits >= 64 || (mask >> bits) == 0;
}

using INT_ROWS = std::vector<std::vector<int>>;
using BITS_LIST = std::vector<std::vector<bool>>;

}  // namespace

// ---- scalar kinds

bool CGA_INTERFACE::get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool* out) const {
  uint64_t word = 0;
  if (!get_word(atom, platform::CGA_KIND_BOOL, id, &word)) return false;
  *out = word != 0;
  return true;
}
bool CGA_INTERFACE::set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool value) const {
  return set_word(atom, platform::CGA_KIND_BOOL, id, value ? 1 : 0);
}
bool CGA_INTERFACE::clear_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_BOOL, id);
}
bool CGA_INTERFACE::has_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_BOOL, id);
}

bool CGA_INTERFACE::get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int* out) const {
  uint64_t word = 0;
  if (!get_word(atom, platform::CGA_KIND_INT, id, &word)) return false;
  *out = static_cast<int>(static_cast<uint32_t>(word));
  return true;
}
bool CGA_INTERFACE::set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int value) const {
  return set_word(atom, platform::CGA_KIND_INT, id, static_cast<uint32_t>(value));
}
bool CGA_INTERFACE::clear_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_INT, id);
}
bool CGA_INTERFACE::has_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_INT, id);
}

bool CGA_INTERFACE::get_uint_data(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, unsigned* out) const {
  uint64_t word = 0;
  if (!get_word(atom, platform::CGA_KIND_UINT, id, &word)) return false;
  *out = static_cast<unsigned>(word);
  return true;
}
bool CGA_INTERFACE::set_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, unsigned value) const {
  return set_word(atom, platform::CGA_KIND_UINT, id, value);
}
bool CGA_INTERFACE::clear_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_UINT, id);
}
bool CGA_INTERFACE::has_uint_data(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_UINT, id);
}

bool CGA_INTERFACE::get_qword_data(const CDB_ATOM_NODE* atom, CGA_QWORD_DATA_ENUM id, uint64_t* out) const {
  return get_word(atom, platform::CGA_KIND_QWORD, id, out);
}
bool CGA_INTERFACE::set_qword_data(CDB_ATOM_NODE* atom, CGA_QWORD_DATA_ENUM id, uint64_t value) const {
  return set_word(atom, platform::CGA_KIND_QWORD, id, value);
}
bool CGA_INTERFACE::clear_qword_data(CDB_ATOM_NODE* atom, CGA_QWORD_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_QWORD, id);
}
bool CGA_INTERFACE::has_qword_data(const CDB_ATOM_NODE* atom, CGA_QWORD_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_QWORD, id);
}

bool CGA_INTERFACE::get_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int* out) const {
  uint64_t word = 0;
  if (!get_word(atom, platform::CGA_KIND_ENUM, id, &word)) return false;
  *out = static_cast<int>(static_cast<uint32_t>(word));
  return true;
}
bool CGA_INTERFACE::get_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id,
                                  KTL_ENUM_BASE* out) const {
  int value = 0;
  if (out == nullptr || !get_enum_data(atom, id, &value)) return false;
  out->set_value(value);
  return true;
}
bool CGA_INTERFACE::set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int value) const {
  return set_word(atom, platform::CGA_KIND_ENUM, id, static_cast<uint32_t>(value));
}
bool CGA_INTERFACE::set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id,
                                  const KTL_ENUM_BASE& value) const {
  return set_enum_data(atom, id, value.get_value());
}
bool CGA_INTERFACE::clear_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_ENUM, id);
}
bool CGA_INTERFACE::has_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_ENUM, id);
}

bool CGA_INTERFACE::get_time_data(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, BIG_TIME* out) const {
  return get_boxed(atom, platform::CGA_KIND_TIME, id, out);
}
bool CGA_INTERFACE::set_time_data(CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, const BIG_TIME& value) const {
  // A stored time always has a unit: readers may convert it without checking.
  return value.is_valid() && set_boxed(atom, platform::CGA_KIND_TIME, id, value);
}
bool CGA_INTERFACE::clear_time_data(CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_TIME, id);
}
bool CGA_INTERFACE::has_time_data(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_TIME, id);
}

bool CGA_INTERFACE::get_string_data(const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id,
                                    std::string* out) const {
  return get_boxed(atom, platform::CGA_KIND_STRING, id, out);
}
bool CGA_INTERFACE::set_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id,
                                    const std::string& value) const {
  return set_boxed(atom, platform::CGA_KIND_STRING, id, value);
}
bool CGA_INTERFACE::clear_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_STRING, id);
}
bool CGA_INTERFACE::has_string_data(const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_STRING, id);
}

bool CGA_INTERFACE::get_flag_data(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id,
                                  std::vector<bool>* out) const {
  return get_boxed(atom, platform::CGA_KIND_FLAG, id, out);
}
bool CGA_INTERFACE::get_flag_data(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id,
                                  KTL_ENUM_FLAG* out) const {
  const auto* bits = find_boxed<platform::CGA_BITS>(atom, platform::CGA_KIND_FLAG, id);
  if (bits == nullptr || out == nullptr) return false;
  out->clear_all();
  for (size_t i = 0; i < bits->size(); ++i) {
    if ((*bits)[i]) out->set(static_cast<unsigned>(i));
  }
  return true;
}
bool CGA_INTERFACE::set_flag_data(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id,
                                  const std::vector<bool>& value) const {
  return set_boxed(atom, platform::CGA_KIND_FLAG, id, value);
}
bool CGA_INTERFACE::set_flag_data(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, const KTL_ENUM_FLAG& value,
                                  unsigned flag_count) const {
  platform::CGA_BITS bits(flag_count, false);
  unsigned set_flags = 0;
  for (unsigned i = 0; i < flag_count; ++i) {
    if (value.is_set(i)) {
      bits[i] = true;
      ++set_flags;
    }
  }
  // A flag beyond the count would be lost on the way in.
  if (set_flags != value.count()) return false;
  return set_boxed(atom, platform::CGA_KIND_FLAG, id, bits);
}
bool CGA_INTERFACE::get_flag_words(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, uint32_t* words,
                                   unsigned word_count) const {
  const auto* bits = find_boxed<platform::CGA_BITS>(atom, platform::CGA_KIND_FLAG, id);
  if (bits == nullptr || words == nullptr) return false;
  std::fill(words, words + word_count, 0u);
  const size_t n = std::min(bits->size(), static_cast<size_t>(word_count) * 32);
  for (size_t i = 0; i < n; ++i) {
    if ((*bits)[i]) words[i / 32] |= 1u << (i % 32);
  }
  return true;
}
bool CGA_INTERFACE::set_flag_words(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, const uint32_t* words,
                                   unsigned flag_count) const {
  if (words == nullptr) return false;
  for (unsigned i = flag_count; i < (flag_count + 31) / 32 * 32; ++i) {
    if ((words[i / 32] >> (i % 32)) & 1u) return false;  // a flag beyond the count would be lost
  }
  CGA_ATOM_ATTRS* attrs = writable(atom, platform::CGA_KIND_FLAG, id);
  platform::CGA_BITS* slot = attrs == nullptr ? nullptr : attrs->emplace<platform::CGA_BITS>(platform::CGA_KIND_FLAG, id);
  if (slot == nullptr) return false;
  slot->resize(flag_count);
  for (unsigned i = 0; i < flag_count; ++i) (*slot)[i] = ((words[i / 32] >> (i % 32)) & 1u) != 0;
  return true;
}
bool CGA_INTERFACE::clear_flag_data(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_FLAG, id);
}
bool CGA_INTERFACE::has_flag_data(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_FLAG, id);
}

bool CGA_INTERFACE::get_hdbid_data(const CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM id, unsigned* out) const {
  uint64_t word = 0;
  if (!get_word(atom, platform::CGA_KIND_HDBID, id, &word)) return false;
  *out = static_cast<unsigned>(word);
  return true;
}
bool CGA_INTERFACE::set_hdbid_data(CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM id, unsigned value) const {
  return set_word(atom, platform::CGA_KIND_HDBID, id, value);
}
bool CGA_INTERFACE::clear_hdbid_data(CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_HDBID, id);
}
bool CGA_INTERFACE::has_hdbid_data(const CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_HDBID, id);
}

bool CGA_INTERFACE::get_pointer_data(const CDB_ATOM_NODE* atom, CGA_POINTER_DATA_ENUM id,
                                     uint64_t* out) const {
  return get_word(atom, platform::CGA_KIND_POINTER, id, out);
}
bool CGA_INTERFACE::set_pointer_data(CDB_ATOM_NODE* atom, CGA_POINTER_DATA_ENUM id, uint64_t value) const {
  return set_word(atom, platform::CGA_KIND_POINTER, id, value);
}
bool CGA_INTERFACE::clear_pointer_data(CDB_ATOM_NODE* atom, CGA_POINTER_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_POINTER, id);
}
bool CGA_INTERFACE::has_pointer_data(const CDB_ATOM_NODE* atom, CGA_POINTER_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_POINTER, id);
}

bool CGA_INTERFACE::get_bitvec_data(const CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id,
                                    std::vector<bool>* out) const {
  return get_boxed(atom, platform::CGA_KIND_BITVEC, id, out);
}
bool CGA_INTERFACE::set_bitvec_data(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id,
                                    const std::vector<bool>& value) const {
  return set_boxed(atom, platform::CGA_KIND_BITVEC, id, value);
}
bool CGA_INTERFACE::clear_bitvec_data(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_BITVEC, id);
}
bool CGA_INTERFACE::has_bitvec_data(const CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_BITVEC, id);
}

bool CGA_INTERFACE::get_lutmask_data(const CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id,
                                     CDB_LUTMASK* out) const {
  unsigned inputs = 0;
  uint64_t mask = 0;
  if (out == nullptr || !get_lutmask_data(atom, id, &inputs, &mask)) return false;
  out->set_value(inputs, mask);
  return true;
}
bool CGA_INTERFACE::get_lutmask_data(const CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, unsigned* inputs,
                                     uint64_t* mask) const {
  const CGA_ATOM_ATTRS* attrs = attrs_of(atom);
  unsigned stored_inputs = 0;
  uint64_t stored_mask = 0;
  if (attrs == nullptr || !attrs->get_lutmask(id, &stored_inputs, &stored_mask)) return false;
  *inputs = stored_inputs;
  *mask = stored_mask;
  return true;
}
bool CGA_INTERFACE::set_lutmask_data(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id,
                                     const CDB_LUTMASK& value) const {
  return set_lutmask_data(atom, id, value.get_num_inputs(), value.get_value());
}
bool CGA_INTERFACE::set_lutmask_data(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, unsigned inputs,
                                     uint64_t mask) const {
  // Only masks CDB_LUTMASK accepts are stored, so reading one back never fails its checks.
  if (!lutmask_is_canonical(inputs, mask)) return false;
  CGA_ATOM_ATTRS* attrs = writable(atom, platform::CGA_KIND_LUTMASK, id);
  return attrs != nullptr && attrs->set_lutmask(id, inputs, mask);
}
bool CGA_INTERFACE::clear_lutmask_data(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_LUTMASK, id);
}
bool CGA_INTERFACE::has_lutmask_data(const CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_LUTMASK, id);
}

// ---- vector kinds

bool CGA_INTERFACE::size_of_int_vec(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id,
                                    unsigned* out) const {
  return vec_size<std::vector<int>>(atom, platform::CGA_KIND_INT_VEC, id, out);
}
bool CGA_INTERFACE::get_int_vec_data(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, unsigned index,
                                     int* out) const {
  return vec_get<std::vector<int>>(atom, platform::CGA_KIND_INT_VEC, id, index, out);
}
bool CGA_INTERFACE::get_int_vec(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id,
                                std::vector<int>* out) const {
  return get_boxed(atom, platform::CGA_KIND_INT_VEC, id, out);
}
bool CGA_INTERFACE::set_size_of_int_vec(CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, unsigned count) const {
  return vec_resize<std::vector<int>>(atom, platform::CGA_KIND_INT_VEC, id, count);
}
bool CGA_INTERFACE::set_int_vec_data(CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, unsigned index,
                                     int value) const {
  return vec_set<std::vector<int>>(atom, platform::CGA_KIND_INT_VEC, id, index, value);
}
bool CGA_INTERFACE::set_int_vec(CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id,
                                const std::vector<int>& value) const {
  return set_boxed(atom, platform::CGA_KIND_INT_VEC, id, value);
}
bool CGA_INTERFACE::clear_int_vec_data(CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_INT_VEC, id);
}
bool CGA_INTERFACE::has_int_vec_data(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_INT_VEC, id);
}

bool CGA_INTERFACE::size_of_uint_vec(const CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id,
                                     unsigned* out) const {
  return vec_size<std::vector<unsigned>>(atom, platform::CGA_KIND_UINT_VEC, id, out);
}
bool CGA_INTERFACE::get_uint_vec_data(const CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, unsigned index,
                                      unsigned* out) const {
  return vec_get<std::vector<unsigned>>(atom, platform::CGA_KIND_UINT_VEC, id, index, out);
}
bool CGA_INTERFACE::get_uint_vec(const CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id,
                                 std::vector<unsigned>* out) const {
  return get_boxed(atom, platform::CGA_KIND_UINT_VEC, id, out);
}
bool CGA_INTERFACE::set_size_of_uint_vec(CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id,
                                         unsigned count) const {
  return vec_resize<std::vector<unsigned>>(atom, platform::CGA_KIND_UINT_VEC, id, count);
}
bool CGA_INTERFACE::set_uint_vec_data(CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, unsigned index,
                                      unsigned value) const {
  return vec_set<std::vector<unsigned>>(atom, platform::CGA_KIND_UINT_VEC, id, index, value);
}
bool CGA_INTERFACE::set_uint_vec(CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id,
                                 const std::vector<unsigned>& value) const {
  return set_boxed(atom, platform::CGA_KIND_UINT_VEC, id, value);
}
bool CGA_INTERFACE::clear_uint_vec_data(CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_UINT_VEC, id);
}
bool CGA_INTERFACE::has_uint_vec_data(const CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_UINT_VEC, id);
}

bool CGA_INTERFACE::size_of_enum_vec(const CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id,
                                     unsigned* out) const {
  return vec_size<std::vector<int>>(atom, platform::CGA_KIND_ENUM_VEC, id, out);
}
bool CGA_INTERFACE::get_enum_vec_data(const CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id, unsigned index,
                                      int* out) const {
  return vec_get<std::vector<int>>(atom, platform::CGA_KIND_ENUM_VEC, id, index, out);
}
bool CGA_INTERFACE::get_enum_vec(const CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id,
                                 std::vector<int>* out) const {
  return get_boxed(atom, platform::CGA_KIND_ENUM_VEC, id, out);
}
bool CGA_INTERFACE::set_size_of_enum_vec(CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id,
                                         unsigned count) const {
  return vec_resize<std::vector<int>>(atom, platform::CGA_KIND_ENUM_VEC, id, count);
}
bool CGA_INTERFACE::set_enum_vec_data(CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id, unsigned index,
                                      int value) const {
  return vec_set<std::vector<int>>(atom, platform::CGA_KIND_ENUM_VEC, id, index, value);
}
bool CGA_INTERFACE::set_enum_vec(CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id,
                                 const std::vector<int>& value) const {
  return set_boxed(atom, platform::CGA_KIND_ENUM_VEC, id, value);
}
bool CGA_INTERFACE::clear_enum_vec_data(CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_ENUM_VEC, id);
}
bool CGA_INTERFACE::has_enum_vec_data(const CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_ENUM_VEC, id);
}

bool CGA_INTERFACE::size_of_string_vec(const CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id,
                                       unsigned* out) const {
  return vec_size<std::vector<std::string>>(atom, platform::CGA_KIND_STRING_VEC, id, out);
}
bool CGA_INTERFACE::get_string_vec_data(const CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id,
                                        unsigned index, std::string* out) const {
  return vec_get<std::vector<std::string>>(atom, platform::CGA_KIND_STRING_VEC, id, index, out);
}
bool CGA_INTERFACE::get_string_vec(const CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id,
                                   std::vector<std::string>* out) const {
  return get_boxed(atom, platform::CGA_KIND_STRING_VEC, id, out);
}
bool CGA_INTERFACE::set_size_of_string_vec(CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id,
                                           unsigned count) const {
  return vec_resize<std::vector<std::string>>(atom, platform::CGA_KIND_STRING_VEC, id, count);
}
bool CGA_INTERFACE::set_string_vec_data(CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id, unsigned index,
                                        const std::string& value) const {
  return vec_set<std::vector<std::string>>(atom, platform::CGA_KIND_STRING_VEC, id, index, value);
}
bool CGA_INTERFACE::set_string_vec(CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id,
                                   const std::vector<std::string>& value) const {
  return set_boxed(atom, platform::CGA_KIND_STRING_VEC, id, value);
}
bool CGA_INTERFACE::clear_string_vec_data(CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_STRING_VEC, id);
}
bool CGA_INTERFACE::has_string_vec_data(const CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_STRING_VEC, id);
}

bool CGA_INTERFACE::size_of_flag_vec(const CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id,
                                     unsigned* out) const {
  return vec_size<BITS_LIST>(atom, platform::CGA_KIND_FLAG_VEC, id, out);
}
bool CGA_INTERFACE::get_flag_vec_data(const CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id, unsigned index,
                                      std::vector<bool>* out) const {
  return vec_get<BITS_LIST>(atom, platform::CGA_KIND_FLAG_VEC, id, index, out);
}
bool CGA_INTERFACE::get_flag_vec(const CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id, BITS_LIST* out) const {
  return get_boxed(atom, platform::CGA_KIND_FLAG_VEC, id, out);
}
bool CGA_INTERFACE::set_size_of_flag_vec(CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id,
                                         unsigned count) const {
  return vec_resize<BITS_LIST>(atom, platform::CGA_KIND_FLAG_VEC, id, count);
}
bool CGA_INTERFACE::set_flag_vec_data(CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id, unsigned index,
                                      const std::vector<bool>& value) const {
  return vec_set<BITS_LIST>(atom, platform::CGA_KIND_FLAG_VEC, id, index, value);
}
bool CGA_INTERFACE::set_flag_vec(CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id,
                                 const BITS_LIST& value) const {
  return set_boxed(atom, platform::CGA_KIND_FLAG_VEC, id, value);
}
bool CGA_INTERFACE::clear_flag_vec_data(CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_FLAG_VEC, id);
}
bool CGA_INTERFACE::has_flag_vec_data(const CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_FLAG_VEC, id);
}

bool CGA_INTERFACE::size_of_int_2d(const CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned* rows) const {
  return vec_size<INT_ROWS>(atom, platform::CGA_KIND_INT_2D, id, rows);
}
bool CGA_INTERFACE::size_of_int_2d(const CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned row,
                                   unsigned* length) const {
  const INT_ROWS* value = find_boxed<INT_ROWS>(atom, platform::CGA_KIND_INT_2D, id);
  if (value == nullptr || row >= value->size()) return false;
  *length = static_cast<unsigned>((*value)[row].size());
  return true;
}
bool CGA_INTERFACE::get_int_2d_data(const CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned row,
                                    unsigned column, int* out) const {
  const INT_ROWS* value = find_boxed<INT_ROWS>(atom, platform::CGA_KIND_INT_2D, id);
  if (value == nullptr || row >= value->size() || column >= (*value)[row].size()) return false;
  *out = (*value)[row][column];
  return true;
}
bool CGA_INTERFACE::get_int_2d(const CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, INT_ROWS* out) const {
  return get_boxed(atom, platform::CGA_KIND_INT_2D, id, out);
}
bool CGA_INTERFACE::set_size_of_int_2d(CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned rows) const {
  return vec_resize<INT_ROWS>(atom, platform::CGA_KIND_INT_2D, id, rows);
}
bool CGA_INTERFACE::set_size_of_int_2d(CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned row,
                                       unsigned length) const {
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
  if (rows == nullptr || row >= rows->size() || column >= (*rows)[row].size()) return false;
  (*rows)[row][column] = value;
  return true;
}
bool CGA_INTERFACE::set_int_2d(CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, const INT_ROWS& value) const {
  return set_boxed(atom, platform::CGA_KIND_INT_2D, id, value);
}
bool CGA_INTERFACE::clear_int_2d_data(CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id) const {
  return clear_value(atom, platform::CGA_KIND_INT_2D, id);
}
bool CGA_INTERFACE::has_int_2d_data(const CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id) const {
  return has_value(atom, platform::CGA_KIND_INT_2D, id);
}

// ---- any kind

bool CGA_INTERFACE::has_data(const CDB_ATOM_NODE* atom, CGA_KIND kind, int id) const {
  return has_value(atom, kind, id);
}
bool CGA_INTERFACE::clear_data(CDB_ATOM_NODE* atom, CGA_KIND kind, int id) const {
  return clear_value(atom, kind, id);
}
std::vector<int> CGA_INTERFACE::get_data_ids(const CDB_ATOM_NODE* atom, CGA_KIND kind) const {
  const CGA_ATOM_ATTRS* attrs = attrs_of(atom);
  return attrs == nullptr ? std::vector<int>() : attrs->ids(kind);
}

// ---- families

CGA_INTERFACE* cga_current_interface() {
  return families().current.load(std::memory_order_acquire);
}

CGA_INTERFACE* cga_init_for(int family) {
  if (family < 0) return nullptr;
  FAMILIES& all = families();
  std::lock_guard lock(all.mutex);
  auto& slot = all.by_family[family];
  if (!slot) slot = std::make_unique<CGA_INTERFACE>(family);
  all.current.store(slot.get(), std::memory_order_release);
  return slot.get();
}

namespace platform {

CGA_SCOPED_FAMILY::CGA_SCOPED_FAMILY(int family)
    : m_previous(cga_current_interface()), m_interface(cga_init_for(family)) {}

CGA_SCOPED_FAMILY::~CGA_SCOPED_FAMILY() {
  families().current.store(m_previous, std::memory_order_release);
}

// ---- schemas

bool cga_define_ids(CDB_ATOM_TYPE type, CGA_KIND kind, std::span<const int> ids) {
  if (!type_in_range(type) || !cga_kind_is_valid(kind)) return false;
  for (int id : ids) {
    if (!cga_id_in_range(kind, id)) return false;
  }
  SCHEMAS& all = schemas();
  std::unique_lock lock(all.mutex);
  if (all.by_type.size() <= static_cast<size_t>(type)) all.by_type.resize(static_cast<size_t>(type) + 1);
  auto& schema = all.by_type[type];
  if (!schema) schema = std::make_unique<TYPE_SCHEMA>();
  std::vector<bool>& defined = schema->defined[kind];
  if (defined.empty() && !ids.empty()) defined.assign(static_cast<size_t>(cga_kind_size(kind)), false);
  for (int id : ids) defined[static_cast<size_t>(id)] = true;
  return true;
}

bool cga_has_schema(CDB_ATOM_TYPE type) {
  if (!type_in_range(type)) return false;
  SCHEMAS& all = schemas();
  std::shared_lock lock(all.mutex);
  return static_cast<size_t>(type) < all.by_type.size() && all.by_type[type] != nullptr;
}

bool cga_is_defined(CDB_ATOM_TYPE type, CGA_KIND kind, int id) {
  if (!cga_id_in_range(kind, id)) return false;
  if (!type_in_range(type)) return false;
  SCHEMAS& all = schemas();
  std::shared_lock lock(all.mutex);
  if (static_cast<size_t>(type) >= all.by_type.size() || all.by_type[type] == nullptr) return true;
  const std::vector<bool>& defined = all.by_type[type]->defined[kind];
  return !defined.empty() && defined[static_cast<size_t>(id)];
}

std::vector<int> cga_defined_ids(CDB_ATOM_TYPE type, CGA_KIND kind) {
  std::vector<int> out;
  if (!type_in_range(type) || !cga_kind_is_valid(kind)) return out;
  SCHEMAS& all = schemas();
  std::shared_lock lock(all.mutex);
  if (static_cast<size_t>(type) >= all.by_type.size() || all.by_type[type] == nullptr) return out;
  const std::vector<bool>& defined = all.by_type[type]->defined[kind];
  for (size_t id = 0; id < defined.size(); ++id) {
    if (defined[id]) out.push_back(static_cast<int>(id));
  }
  return out;
}

void cga_clear_schema(CDB_ATOM_TYPE type) {
  if (!type_in_range(type)) return;
  SCHEMAS& all = schemas();
  std::unique_lock lock(all.mutex);
  if (static_cast<size_t>(type) < all.by_type.size()) all.by_type[type].reset();
}

}  // namespace platform
