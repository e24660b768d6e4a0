// The per-kind parameter comparisons of CUT_COMPARE_ATOMS: one generic loop over the parameters the
// atoms hold, instantiated per data kind with the kind's read, equality and value text, and the
// kinds the comparison cannot look into, which are reported as differences instead.

#include <algorithm>
#include <array>
#include <atomic>
#include <cinttypes>
#include <iterator>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "atomkit/compare/cut_compare_internal.h"
#include "atomkit/core/cut_util_internal.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/catalog/cga_translators.h"
#include "platform/netlist/cga_interface.h"
#include "platform/netlist/cga_object.h"
#include "platform/netlist/cga_store.h"

namespace {

using platform::CGA_KIND;

constexpr const char* k_no_value = "(no value)";
constexpr const char* k_not_comparable = "(cannot be compared)";
// An empty value (an empty vector or text) still gets an info of its own in a report.
constexpr const char* k_empty = "(empty)";

template <typename... Args>
void trace(const char* format, const Args&... args) {
  const std::string line = cut_safe_printf_text(format, args...);
  cut_debug_printf(2, "%s", line.c_str());
}

// ---- the comparable parameters of an atom type ---------------------------------------------------
// Per data kind and atom type, the list of the parameter ids a comparison walks, in increasing id
// order: made from the reference atom of the first comparison of that type and kind that holds one,
// kept for the life of the process, read without a lock and made or widened under one lock shared by
// every kind. The store of an atom keeps only the parameters set on it, so atoms of one type need not
// hold the same ones: a later reference that holds an id its type's list lacks widens the list, and
// every comparison walks exactly the ids its reference holds (docs/design.md, "Atom comparison").

using CUT_COMPARE_IDS = boost::container::small_vector<int, 16>;
using CUT_COMPARE_ID_LIST = std::vector<int>;

class CUT_COMPARE_VALID_IDS {
 public:
  // The list of the kind for the type; null when none is made yet.
  const CUT_COMPARE_ID_LIST* find(CGA_KIND kind, CDB_ATOM_TYPE type) const {
    const PAGE* page = m_pages[static_cast<size_t>(kind)][page_of(type)].load(std::memory_order_acquire);
    return page != nullptr ? page->slots[slot_of(type)].load(std::memory_order_acquire) : nullptr;
  }

  // Makes the type's list of the kind, or widens it, so that it holds every id of the kind `attrs`
  // holds; the list. Lists are never changed once made: a wider one takes the old one's place, and
  // the old one stays for the readers that hold it.
  const CUT_COMPARE_ID_LIST* take(CGA_KIND kind, CDB_ATOM_TYPE type, const platform::CGA_ATOM_ATTRS& attrs) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::atomic<PAGE*>& page_slot = m_pages[static_cast<size_t>(kind)][page_of(type)];
    PAGE* page = page_slot.load(std::memory_order_relaxed);
    if (page == nullptr) {
      m_page_store.push_back(std::make_unique<PAGE>());
      page = m_page_store.back().get();
      page_slot.store(page, std::memory_order_release);
    }
    std::atomic<const CUT_COMPARE_ID_LIST*>& slot = page->slots[slot_of(type)];
    const CUT_COMPARE_ID_LIST* old = slot.load(std::memory_order_relaxed);
    const std::vector<int> held = attrs.ids(kind);
    CUT_COMPARE_ID_LIST ids;
    if (old == nullptr) {
      ids.assign(held.begin(), held.end());
    } else {
      std::set_union(old->begin(), old->end(), held.begin(), held.end(), std::back_inserter(ids));
      if (ids.size() == old->size()) return old;  // widened meanwhile by another reference
    }
    m_lists.push_back(std::make_unique<const CUT_COMPARE_ID_LIST>(std::move(ids)));
    slot.store(m_lists.back().get(), std::memory_order_release);
    return m_lists.back().get();
  }

 private:
  // Atom types are keyed by their low 16 bits; types that share a key share a list, which is then
  // wider than either needs, never narrower.
  struct PAGE {
    std::array<std::atomic<const CUT_COMPARE_ID_LIST*>, 256> slots{};
  };
  static size_t page_of(CDB_ATOM_TYPE type) { return (static_cast<unsigned>(type) >> 8) & 0xffu; }
  static size_t slot_of(CDB_ATOM_TYPE type) { return static_cast<unsigned>(type) & 0xffu; }

  std::array<std::array<std::atomic<PAGE*>, 256>, platform::CGA_KIND_COUNT> m_pages{};
  std::mutex m_mutex;
  std::vector<std::unique_ptr<PAGE>> m_page_store;
  std::vector<std::unique_ptr<const CUT_COMPARE_ID_LIST>> m_lists;
};

CUT_COMPARE_VALID_IDS& valid_ids() {
  // Made on first use and never destroyed: a comparison may run while the process ends.
  static CUT_COMPARE_VALID_IDS* const s_ids = new CUT_COMPARE_VALID_IDS();
  return *s_ids;
}

// The listed ids of the reference's type that the reference holds: *out becomes every id of the
// kind the reference holds, in increasing order. A parameter that only later atoms hold takes no
// part in the comparison.
void comparable_ids(const CDB_ATOM_NODE* ref, CGA_KIND kind, CUT_COMPARE_IDS* out) {
  out->clear();
  const platform::CGA_ATOM_ATTRS* attrs = ref->get_attrs();
  const size_t held = attrs != nullptr ? attrs->count(kind) : 0;
  if (held == 0) return;
  auto walk = [&](const CUT_COMPARE_ID_LIST& list) {
    out->clear();
    for (int id : list) {
      if (attrs->contains(kind, id)) out->push_back(id);
    }
  };
  const CDB_ATOM_TYPE type = ref->get_atom_type();
  if (const CUT_COMPARE_ID_LIST* list = valid_ids().find(kind, type)) {
    walk(*list);
    if (out->size() == held) return;
  }
  walk(*valid_ids().take(kind, type, *attrs));
}

const CGA_INTERFACE* current_interface() {
  const CGA_INTERFACE* cga = cga_current_interface();
  CUT_COMPARE_CHECK(cga != nullptr, "m_cga_interface");
  return cga;
}

// ---- the kinds -----------------------------------------------------------------------------------
// Each kind: its data enum E and kind, the value type V, the trace label (the helper name; null for
// the kinds traced by their comparison's own name, `header`), the read, equality and text.

struct BITVEC_KIND {
  using E = CGA_BITVEC_DATA_ENUM;
  using V = std::vector<bool>;
  static constexpr CGA_KIND kind = platform::CGA_KIND_BITVEC;
  static constexpr const char* label = "BIT_VECTOR_COMPARE_HELPER";
  static constexpr const char* header = nullptr;
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_bitvec_data(a, E(id), v);
  }
  static bool equal(const V& a, const V& b) { return a == b; }
  static void text(int, const V& v, std::string* s) { bitvec_value_text(s, v); }
};

struct BOOL_KIND {
  using E = CGA_BOOL_DATA_ENUM;
  using V = bool;
  static constexpr CGA_KIND kind = platform::CGA_KIND_BOOL;
  static constexpr const char* label = "BOOL_COMPARE_HELPER";
  static constexpr const char* header = nullptr;
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_bool_data(a, E(id), v);
  }
  static bool equal(V a, V b) { return a == b; }
  static void text(int, V v, std::string* s) { bool_value_text(s, v); }
};

struct ENUM_KIND {
  using E = CGA_ENUM_DATA_ENUM;
  using V = int;
  static constexpr CGA_KIND kind = platform::CGA_KIND_ENUM;
  static constexpr const char* label = "ENUM_COMPARE_HELPER";
  static constexpr const char* header = nullptr;
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_enum_data(a, E(id), v);
  }
  static bool equal(V a, V b) { return a == b; }
  // The value's debug name in the attribute's value enum; the number when the enum has no name for it.
  static void text(int id, V v, std::string* s) {
    if (!astr_get_enum_data_debug_string(E(id), v, s)) *s = std::to_string(v);
  }
};

struct ENUM_VEC_KIND {
  using E = CGA_ENUM_VEC_DATA_ENUM;
  using V = std::vector<int>;
  static constexpr CGA_KIND kind = platform::CGA_KIND_ENUM_VEC;
  static constexpr const char* label = nullptr;
  static constexpr const char* header = "are_enum_vecs_equivalent: %s";
  // The reference lists its elements with their indexes and then its size; a compared atom its
  // elements alone.
  static void trace_reference(const std::string& path, const V& v) {
    for (size_t i = 0; i < v.size(); ++i)
      trace("     %s = %s at index %d", path.c_str(), std::to_string(v[i]).c_str(), static_cast<int>(i));
    trace("     %s = %d size", path.c_str(), static_cast<int>(v.size()));
  }
  static void trace_other(const std::string& path, const V& v) {
    for (int e : v) trace("     %s = %s", path.c_str(), std::to_string(e).c_str());
  }
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_enum_vec(a, E(id), v);
  }
  static bool equal(const V& a, const V& b) { return a == b; }
  // One element as a report shows it: the value's user name, the number when it has none.
  static void element_text(int id, int e, std::string* s) {
    if (!astr_get_enum_data_user_string(E(id), e, s)) *s = std::to_string(e);
  }
  static void text(int id, const V& v, std::string* s) {
    s->clear();
    std::string name;
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) s->push_back(' ');
      element_text(id, v[i], &name);
      s->append(name);
    }
  }
};

// Numbers separated by blanks.
void numbers_text(const std::vector<int>& v, std::string* s) {
  s->clear();
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) s->push_back(' ');
    s->append(std::to_string(v[i]));
  }
}

struct FLAG_KIND {
  using E = CGA_FLAG_DATA_ENUM;
  using V = std::vector<bool>;
  static constexpr CGA_KIND kind = platform::CGA_KIND_FLAG;
  static constexpr const char* label = nullptr;
  static constexpr const char* header = "are_flags_equivalent: %s";
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_flag_data(a, E(id), v);
  }
  static bool equal(const V& a, const V& b) { return a == b; }
  static void bit_name(int id, size_t i, bool user, std::string* s) {
    const bool named = user ? astr_get_enum_index_user_string(E(id), static_cast<int>(i), s)
                            : astr_get_enum_index_debug_string(E(id), static_cast<int>(i), s);
    if (!named) *s = "flag " + std::to_string(i);
  }
  // The names of the set flags, "(none)" for an empty set: the text of a set the other atom lacks.
  static void text(int id, const V& v, std::string* s) {
    s->clear();
    std::string name;
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i]) continue;
      bit_name(id, i, true, &name);
      if (!s->empty()) s->push_back(' ');
      s->append(name);
    }
    if (s->empty()) *s = "(none)";
  }
  // A bit as the reports show it: "name = " and the bit's state, no state past the set's end.
  static void bit_text(int id, const V& v, size_t i, const char* on, const char* off, std::string* s) {
    bit_name(id, i, true, s);
    s->append(" = ");
    const char* state = i < v.size() ? (v[i] ? on : off) : nullptr;
    if (state != nullptr) s->append(state);
  }
  // One trace line per bit of the set.
  static void trace_bits(int id, const std::string& path, const V& v, const char* on, const char* off) {
    std::string name;
    for (size_t i = 0; i < v.size(); ++i) {
      bit_name(id, i, false, &name);
      const char* state = v[i] ? on : off;
      const std::string line = cut_compare_format_trace("     %s = %s = %s at index %d", path.c_str(), name.c_str(),
                                                        state != nullptr ? state : "", static_cast<int>(i));
      cut_debug_printf(2, "%s", line.c_str());
    }
  }
};

struct FLAG_VEC_KIND {
  using E = CGA_FLAG_VEC_DATA_ENUM;
  using V = std::vector<std::vector<bool>>;
  static constexpr CGA_KIND kind = platform::CGA_KIND_FLAG_VEC;
  static constexpr const char* label = "FLAG_VECTOR_COMPARE_HELPER";
  static constexpr const char* header = nullptr;
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_flag_vec(a, E(id), v);
  }
  static bool equal(const V& a, const V& b) { return a == b; }
  static void text(int, const V& v, std::string* s) { flag_vec_value_text(s, v); }
};

struct INT_2D_KIND {
  using E = CGA_INT_2D_DATA_ENUM;
  using V = std::vector<std::vector<int>>;
  static constexpr CGA_KIND kind = platform::CGA_KIND_INT_2D;
  static constexpr const char* label = "INT_2D_COMPARE_HELPER";
  static constexpr const char* header = nullptr;
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_int_2d(a, E(id), v);
  }
  static bool equal(const V& a, const V& b) { return a == b; }
  static void text(int, const V& v, std::string* s) { int_2d_value_text(s, v); }
};

struct INT_VEC_KIND {
  using E = CGA_INT_VEC_DATA_ENUM;
  using V = std::vector<int>;
  static constexpr CGA_KIND kind = platform::CGA_KIND_INT_VEC;
  static constexpr const char* label = nullptr;
  static constexpr const char* header = "are_int_vecs_equivalent: %s";
  static void trace_reference(const std::string& path, const V& v) {
    trace("     %s = %d size", path.c_str(), static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i)
      trace("          %s = %s at index %d", path.c_str(), std::to_string(v[i]).c_str(), static_cast<int>(i));
  }
  static void trace_other(const std::string& path, const V& v) {
    trace("     %s = size of %d", path.c_str(), static_cast<int>(v.size()));
    for (int e : v) trace("          %s = %s", path.c_str(), std::to_string(e).c_str());
  }
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_int_vec(a, E(id), v);
  }
  static bool equal(const V& a, const V& b) { return a == b; }
  static void element_text(int, int e, std::string* s) { *s = std::to_string(e); }
  static void text(int, const V& v, std::string* s) { numbers_text(v, s); }
};

struct LUTMASK_KIND {
  using E = CGA_LUTMASK_DATA_ENUM;
  using V = std::pair<unsigned, uint64_t>;
  static constexpr CGA_KIND kind = platform::CGA_KIND_LUTMASK;
  static constexpr const char* label = "LUTMASK_COMPARE_HELPER";
  static constexpr const char* header = nullptr;
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_lutmask_data(a, E(id), &v->first, &v->second);
  }
  static bool equal(const V& a, const V& b) { return a == b; }
  // The whole 64-bit mask as a signed number, as the other 64-bit values are shown.
  static void text(int, const V& v, std::string* s) {
    *s = "num_inputs = " + std::to_string(v.first) + ";  mask = " + std::to_string(static_cast<int64_t>(v.second));
  }
};

// Kinds whose values are numbers, shown in decimal as the type SHOWN (64-bit words as signed
// numbers, unsigned values as unsigned).
template <class DATA_ENUM, class VALUE, CGA_KIND KIND, const char* LABEL, const char* HEADER,
          bool (CGA_INTERFACE::*GET)(const CDB_ATOM_NODE*, DATA_ENUM, VALUE*) const, class SHOWN = VALUE>
struct NUMBER_KIND {
  using E = DATA_ENUM;
  using V = VALUE;
  static constexpr CGA_KIND kind = KIND;
  static constexpr const char* label = LABEL;
  static constexpr const char* header = HEADER;
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) { return (cga->*GET)(a, E(id), v); }
  static bool equal(V a, V b) { return a == b; }
  static void text(int, V v, std::string* s) { *s = std::to_string(static_cast<SHOWN>(v)); }
};
constexpr char k_hdbid_header[] = "are_hdbids_equivalent: %s";
constexpr char k_pointer_header[] = "are_pointers_equivalent: %s";
constexpr char k_int_label[] = "INT_COMPARE_HELPER";
constexpr char k_qword_label[] = "QWORD_COMPARE_HELPER";
constexpr char k_uint_label[] = "UINT_COMPARE_HELPER";
// A name id is a number of the name space that names the atom's netlist: two atoms compare the names
// their ids stand for (their paths below the root), so atoms of two designs compare as atoms of one
// design do. An id no name space holds compares as its number.
struct HDBID_KIND {
  using E = CGA_HDBID_DATA_ENUM;
  using V = std::string;
  static constexpr CGA_KIND kind = platform::CGA_KIND_HDBID;
  static constexpr const char* label = nullptr;
  static constexpr const char* header = k_hdbid_header;
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    unsigned n = 0;
    if (!cga->get_hdbid_data(a, E(id), &n)) return false;
    const HDB_NAMESPACE* ns = n != 0 ? platform::cut_namespace_of(a->get_parent_netlist()) : nullptr;
    const HDB_INSTANCE_NAME* name = ns != nullptr ? ns->get_instance_name(n) : nullptr;
    *v = name != nullptr ? "|" + name->get_relative_path() : std::to_string(n);
    return true;
  }
  static bool equal(const V& a, const V& b) { return a == b; }
  static void text(int, const V& v, std::string* s) { *s = v; }
};
using INT_KIND = NUMBER_KIND<CGA_INT_DATA_ENUM, int, platform::CGA_KIND_INT, k_int_label, nullptr,
                             &CGA_INTERFACE::get_int_data>;
using POINTER_KIND = NUMBER_KIND<CGA_POINTER_DATA_ENUM, uint64_t, platform::CGA_KIND_POINTER, nullptr, k_pointer_header,
                                 &CGA_INTERFACE::get_pointer_data>;
using QWORD_KIND = NUMBER_KIND<CGA_QWORD_DATA_ENUM, uint64_t, platform::CGA_KIND_QWORD, k_qword_label, nullptr,
                               &CGA_INTERFACE::get_qword_data, int64_t>;
using UINT_KIND = NUMBER_KIND<CGA_UINT_DATA_ENUM, unsigned, platform::CGA_KIND_UINT, k_uint_label, nullptr,
                              &CGA_INTERFACE::get_uint_data>;

struct STRING_KIND {
  using E = CGA_STRING_DATA_ENUM;
  using V = std::string;
  static constexpr CGA_KIND kind = platform::CGA_KIND_STRING;
  static constexpr const char* label = nullptr;
  static constexpr const char* header = "are_strings_equivalent: %s";
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_string_data(a, E(id), v);
  }
  static bool equal(const V& a, const V& b) { return a == b; }
  static void text(int, const V& v, std::string* s) { *s = v; }
};

struct STRING_VEC_KIND {
  using E = CGA_STRING_VEC_DATA_ENUM;
  using V = std::vector<std::string>;
  static constexpr CGA_KIND kind = platform::CGA_KIND_STRING_VEC;
  static constexpr const char* label = "STRING_VECTOR_COMPARE_HELPER";
  static constexpr const char* header = nullptr;
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_string_vec(a, E(id), v);
  }
  static bool equal(const V& a, const V& b) { return a == b; }
  static void text(int, const V& v, std::string* s) { string_vec_value_text(s, v); }
};

struct UINT_VEC_KIND {
  using E = CGA_UINT_VEC_DATA_ENUM;
  using V = std::vector<unsigned>;
  static constexpr CGA_KIND kind = platform::CGA_KIND_UINT_VEC;
  static constexpr const char* label = "UINT_VECTOR_COMPARE_HELPER";
  static constexpr const char* header = nullptr;
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_uint_vec(a, E(id), v);
  }
  static bool equal(const V& a, const V& b) { return a == b; }
  // Each element after a blank, as a signed number.
  static void text(int, const V& v, std::string* s) {
    s->clear();
    for (unsigned e : v) {
      s->push_back(' ');
      s->append(std::to_string(static_cast<int>(e)));
    }
  }
};

struct TIME_KIND {
  using E = CGA_TIME_DATA_ENUM;
  using V = BIG_TIME;
  static constexpr CGA_KIND kind = platform::CGA_KIND_TIME;
  static constexpr const char* label = "TIMES_COMPARE_HELPER";
  static constexpr const char* header = nullptr;
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_time_data(a, E(id), v);
  }
  static bool equal(const V& a, const V& b) { return a == b; }
  static void text(int, const V& v, std::string* s) {
    try {
      *s = v.to_string(2);
    } catch (const std::exception&) {
      *s = v.to_raw_string();
    }
  }
};

// Kinds the store of an atom does not carry and the comparison cannot look into.
template <class DATA_ENUM, CGA_KIND KIND>
struct OPAQUE_KIND {
  using E = DATA_ENUM;
  static constexpr CGA_KIND kind = KIND;
};

}  // namespace

template <class K>
struct CUT_COMPARE_KIND_RUNNER {
  static bool run(const CUT_COMPARE_ATOMS& self, std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) {
    CUT_COMPARE_CHECK(!atoms.empty(), "!atom_node_vec.empty()");
    const CGA_INTERFACE* cga = current_interface();
    const CDB_ATOM_NODE* ref = atoms.front();
    const CDB_ATOM_TYPE type = ref->get_atom_type();
    const bool debug = self.m_debug_msg;
    bool result = true;
    typename K::V ref_value{};
    typename K::V value{};
    std::string ref_text, text, user_name;
    CUT_COMPARE_IDS ids;
    comparable_ids(ref, K::kind, &ids);
    for (const int id : ids) {
      if (!result && msgr == nullptr) break;
      if (!self.is_valid_for_compare(type, static_cast<typename K::E>(id))) continue;
      const bool ref_has = K::get(cga, ref, id, &ref_value);
      ref_text.clear();
      auto fill_ref = [&] {
        if (!ref_text.empty()) return;
        if (ref_has) K::text(id, ref_value, &ref_text);
        if (ref_text.empty()) ref_text = ref_has ? k_empty : k_no_value;
      };
      if (debug) {
        const std::string debug_name = platform::cga_id_to_debug_name(K::kind, id);
        fill_ref();
        if (K::label != nullptr) {
          trace("%s: %s", K::label, debug_name.c_str());
          trace("       %s = %s", ref->get_string_hpath().c_str(), ref_text.c_str());
        } else if constexpr (std::is_same_v<K, FLAG_KIND>) {
          trace(K::header, debug_name.c_str());
          if (ref_has) K::trace_bits(id, ref->get_string_hpath(), ref_value, self.m_true_string, self.m_false_string);
        } else if constexpr (requires { K::trace_reference(std::string(), ref_value); }) {
          trace(K::header, debug_name.c_str());
          K::trace_reference(ref->get_string_hpath(), ref_has ? ref_value : typename K::V{});
        } else {
          trace(K::header, debug_name.c_str());
          trace("     %s = %s", ref->get_string_hpath().c_str(), ref_text.c_str());
        }
      }
      MSG_POST* error = nullptr;
      MSG_I* info = nullptr;
      user_name.clear();
      for (size_t i = 1; i < atoms.size(); ++i) {
        if (!result && msgr == nullptr) break;
        const CDB_ATOM_NODE* other = atoms[i];
        const bool has = K::get(cga, other, id, &value);
        text.clear();
        auto fill = [&] {
          if (!text.empty()) return;
          if (has) K::text(id, value, &text);
          if (text.empty()) text = has ? k_empty : k_no_value;
        };
        if (debug) {
          fill();
          if constexpr (std::is_same_v<K, FLAG_KIND>) {
            if (has) K::trace_bits(id, other->get_string_hpath(), value, self.m_true_string, self.m_false_string);
          } else if constexpr (requires { K::trace_other(std::string(), value); }) {
            K::trace_other(other->get_string_hpath(), has ? value : typename K::V{});
          } else {
            trace(K::label != nullptr ? "       %s = %s" : "     %s = %s", other->get_string_hpath().c_str(),
                  text.c_str());
          }
        }
        if (has == ref_has && (!has || K::equal(ref_value, value))) continue;
        result = false;
        if (!debug && msgr == nullptr) continue;
        if constexpr (std::is_same_v<K, FLAG_KIND>) {
          // Two sets are reported bit by bit: one info for each bit that differs or that only one
          // set has, all under the parameter's one error.
          if (has && ref_has) {
            if (user_name.empty()) user_name = platform::cga_id_to_user_name(K::kind, id);
            for (size_t bit = 0; bit < std::max(ref_value.size(), value.size()); ++bit) {
              if (bit < ref_value.size() && bit < value.size() && ref_value[bit] == value[bit]) continue;
              K::bit_text(id, ref_value, bit, self.m_true_string, self.m_false_string, &ref_text);
              K::bit_text(id, value, bit, self.m_true_string, self.m_false_string, &text);
              if (debug) {
                trace("DIFFERENCE FOUND a=%u b=%u %s, av=%s bv=%s", ref->get_id(), other->get_id(), user_name.c_str(),
                      ref_text.c_str(), text.c_str());
              }
              self.param_error_msg(ref, other, user_name.c_str(), ref_text.c_str(), text.c_str(), error, info, msgr);
            }
            ref_text.clear();
            continue;
          }
        }
        fill_ref();
        fill();
        if (user_name.empty()) user_name = platform::cga_id_to_user_name(K::kind, id);
        if (debug) {
          trace("DIFFERENCE FOUND a=%u b=%u %s, av=%s bv=%s", ref->get_id(), other->get_id(), user_name.c_str(),
                ref_text.c_str(), text.c_str());
        }
        if constexpr (requires { K::element_text(id, 0, &text); }) {
          // Two vectors are reported element by element: the two elements at each index where they
          // differ, an element past a vector's end counting as 0. A difference of size alone, with
          // only zeros past the shorter end, is a difference without a report.
          if (has && ref_has) {
            std::string element_a, element_b;
            for (size_t e = 0; msgr != nullptr && e < std::max(ref_value.size(), value.size()); ++e) {
              const int va = e < ref_value.size() ? ref_value[e] : 0;
              const int vb = e < value.size() ? value[e] : 0;
              if (va == vb) continue;
              K::element_text(id, va, &element_a);
              K::element_text(id, vb, &element_b);
              self.param_error_msg(ref, other, user_name.c_str(), element_a.c_str(), element_b.c_str(), error, info,
                                   msgr);
            }
            continue;
          }
        }
        self.param_error_msg(ref, other, user_name.c_str(), ref_text.c_str(), text.c_str(), error, info, msgr);
      }
      if (msgr != nullptr && error != nullptr) msgr->add(error);
    }
    return result;
  }
};

// A parameter of a kind the comparison cannot look into is a difference when the hook admits it:
// the atoms cannot be shown to agree.
template <class E, CGA_KIND KIND>
struct CUT_COMPARE_KIND_RUNNER<OPAQUE_KIND<E, KIND>> {
  static bool run(const CUT_COMPARE_ATOMS& self, std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr,
                  const char* header) {
    CUT_COMPARE_CHECK(!atoms.empty(), "!atom_node_vec.empty()");
    current_interface();
    const CDB_ATOM_NODE* ref = atoms.front();
    bool result = true;
    CUT_COMPARE_IDS ids;
    comparable_ids(ref, KIND, &ids);
    for (const int id : ids) {
      if (!result && msgr == nullptr) break;
      if (!self.is_valid_for_compare(ref->get_atom_type(), static_cast<E>(id))) continue;
      result = false;
      const std::string debug_name = platform::cga_id_to_debug_name(KIND, id);
      if (self.m_debug_msg) trace(header, debug_name.c_str());
      const std::string user_name = platform::cga_id_to_user_name(KIND, id);
      MSG_POST* error = nullptr;
      MSG_I* info = nullptr;
      for (size_t i = 1; i < atoms.size(); ++i)
        self.param_error_msg(ref, atoms[i], user_name.c_str(), k_not_comparable, k_not_comparable, error, info, msgr);
      if (msgr != nullptr && error != nullptr) msgr->add(error);
    }
    return result;
  }
};

// ---- objects ------------------------------------------------------------------------------------
// An object parameter is compared field by field: each differing field is reported on its own (the
// field's name and both values), and the parameter itself once more with the objects' types.

namespace {

struct OBJECT_FIELD_CONTEXT {
  const CUT_COMPARE_ATOMS* parent;
  CUT_MSGR* msgr;
  bool debug;
};

template <class E>
using FIELD_HOOK = bool (*)(const CUT_COMPARE_ATOMS&, CDB_ATOM_TYPE, E);

// One field kind: read, text. Vectors are read whole.
struct FIELD_BOOL {
  using E = CGA_OBJECT_BOOL_DATA_ENUM;
  using V = bool;
  static constexpr CGA_KIND kind = platform::CGA_KIND_OBJECT_BOOL;
  static constexpr const char* header = "are_object_bools_equivalent: %s";
  static bool get(const CGA_OBJECT& o, int id, V* v) { return o.get_bool_data(E(id), v); }
  static void text(int, V v, std::string* s) { bool_value_text(s, v); }
};
struct FIELD_ENUM {
  using E = CGA_OBJECT_ENUM_DATA_ENUM;
  using V = int;
  static constexpr CGA_KIND kind = platform::CGA_KIND_OBJECT_ENUM;
  static constexpr const char* header = "are_object_enums_equivalent: %s";
  static bool get(const CGA_OBJECT& o, int id, V* v) { return o.get_enum_data(E(id), v); }
  static void text(int id, V v, std::string* s) {
    if (!astr_get_enum_data_user_string(E(id), v, s)) *s = std::to_string(v);
  }
};
template <class DATA_ENUM, CGA_KIND KIND>
bool read_vec(const CGA_OBJECT& o, int id, std::vector<int>* v) {
  unsigned size = 0;
  bool ok = false;
  if constexpr (KIND == platform::CGA_KIND_OBJECT_ENUM_VEC)
    ok = o.size_of_enum_vec(DATA_ENUM(id), &size);
  else
    ok = o.size_of_int_vec(DATA_ENUM(id), &size);
  if (!ok) return false;
  v->assign(size, 0);
  for (unsigned i = 0; i < size; ++i) {
    bool element = false;
    if constexpr (KIND == platform::CGA_KIND_OBJECT_ENUM_VEC)
      element = o.get_enum_vec_data(DATA_ENUM(id), i, &(*v)[i]);
    else
      element = o.get_int_vec_data(DATA_ENUM(id), i, &(*v)[i]);
    if (!element) return false;
  }
  return true;
}
struct FIELD_ENUM_VEC {
  using E = CGA_OBJECT_ENUM_VEC_DATA_ENUM;
  using V = std::vector<int>;
  static constexpr CGA_KIND kind = platform::CGA_KIND_OBJECT_ENUM_VEC;
  static constexpr const char* header = "are_object_enum_vecs_equivalent: %s";
  static bool get(const CGA_OBJECT& o, int id, V* v) { return read_vec<E, kind>(o, id, v); }
  static void text(int id, const V& v, std::string* s) {
    s->clear();
    std::string name;
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) s->push_back(' ');
      if (!astr_get_enum_data_user_string(E(id), v[i], &name)) name = std::to_string(v[i]);
      s->append(name);
    }
  }
};
struct FIELD_FLOAT {
  using E = CGA_OBJECT_FLOAT_DATA_ENUM;
  using V = double;
  static constexpr CGA_KIND kind = platform::CGA_KIND_OBJECT_FLOAT;
  static constexpr const char* header = "are_object_floats_equivalent: %s";
  static bool get(const CGA_OBJECT& o, int id, V* v) { return o.get_float_data(E(id), v); }
  static void text(int, V v, std::string* s) { *s = cut_safe_printf_text("%f", v); }
};
// Fields whose values are numbers, shown in decimal.
template <class DATA_ENUM, class VALUE, CGA_KIND KIND, const char* HEADER,
          bool (CGA_OBJECT::*GET)(DATA_ENUM, VALUE*) const>
struct FIELD_NUMBER {
  using E = DATA_ENUM;
  using V = VALUE;
  static constexpr CGA_KIND kind = KIND;
  static constexpr const char* header = HEADER;
  static bool get(const CGA_OBJECT& o, int id, V* v) { return (o.*GET)(E(id), v); }
  static void text(int, V v, std::string* s) { *s = std::to_string(v); }
};
constexpr char k_object_hdbid_header[] = "are_object_hdbids_equivalent: %s";
constexpr char k_object_int_header[] = "are_object_ints_equivalent: %s";
constexpr char k_object_uint_header[] = "are_object_uints_equivalent: %s";
using FIELD_HDBID = FIELD_NUMBER<CGA_OBJECT_HDBID_DATA_ENUM, unsigned, platform::CGA_KIND_OBJECT_HDBID,
                                 k_object_hdbid_header, &CGA_OBJECT::get_hdbid_data>;
using FIELD_INT = FIELD_NUMBER<CGA_OBJECT_INT_DATA_ENUM, int, platform::CGA_KIND_OBJECT_INT, k_object_int_header,
                               &CGA_OBJECT::get_int_data>;
using FIELD_UINT = FIELD_NUMBER<CGA_OBJECT_UINT_DATA_ENUM, unsigned, platform::CGA_KIND_OBJECT_UINT,
                                k_object_uint_header, &CGA_OBJECT::get_uint_data>;

struct FIELD_INT_VEC {
  using E = CGA_OBJECT_INT_VEC_DATA_ENUM;
  using V = std::vector<int>;
  static constexpr CGA_KIND kind = platform::CGA_KIND_OBJECT_INT_VEC;
  static constexpr const char* header = "are_object_int_vecs_equivalent: %s";
  static bool get(const CGA_OBJECT& o, int id, V* v) { return read_vec<E, kind>(o, id, v); }
  static void text(int, const V& v, std::string* s) { numbers_text(v, s); }
};
struct FIELD_STRING {
  using E = CGA_OBJECT_STRING_DATA_ENUM;
  using V = std::string;
  static constexpr CGA_KIND kind = platform::CGA_KIND_OBJECT_STRING;
  static constexpr const char* header = "are_object_strings_equivalent: %s";
  static bool get(const CGA_OBJECT& o, int id, V* v) { return o.get_string_data(E(id), v); }
  static void text(int, const V& v, std::string* s) { *s = v; }
};
// The field ids either object holds, in increasing order.
std::vector<int> held_fields(const CGA_OBJECT& a, const CGA_OBJECT& b, CGA_KIND kind) {
  std::vector<int> ids = a.get_data_ids(kind);
  const std::vector<int> more = b.get_data_ids(kind);
  ids.insert(ids.end(), more.begin(), more.end());
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

}  // namespace

// Fields of two objects of one parameter: the reference atom's object against a compared atom's.
struct CUT_COMPARE_OBJECT_FIELDS {
  using PAIR = std::pair<const CDB_ATOM_NODE*, const CGA_OBJECT*>;

  template <class F>
  static bool compare(const OBJECT_FIELD_CONTEXT& ctx, const PAIR& a, const PAIR& b) {
    bool result = true;
    const CDB_ATOM_TYPE type = a.first->get_atom_type();
    for (int id : held_fields(*a.second, *b.second, F::kind)) {
      if (!result && ctx.msgr == nullptr) break;
      if (!ctx.parent->is_valid_for_compare(type, static_cast<typename F::E>(id))) continue;
      typename F::V va{}, vb{};
      const bool ha = F::get(*a.second, id, &va);
      const bool hb = F::get(*b.second, id, &vb);
      std::string ta = k_no_value, tb = k_no_value;
      if (ha) F::text(id, va, &ta);
      if (hb) F::text(id, vb, &tb);
      if (ta.empty()) ta = k_empty;
      if (tb.empty()) tb = k_empty;
      if (ctx.debug) {
        trace(F::header, platform::cga_id_to_debug_name(F::kind, id).c_str());
        trace("     %s = %s", a.first->get_string_hpath().c_str(), ta.c_str());
        trace("     %s = %s", b.first->get_string_hpath().c_str(), tb.c_str());
      }
      if (ha == hb && (!ha || va == vb)) continue;
      result = false;
      MSG_POST* error = nullptr;
      MSG_I* info = nullptr;
      const std::string name = platform::cga_id_to_user_name(F::kind, id);
      ctx.parent->param_error_msg(a.first, b.first, name.c_str(), ta.c_str(), tb.c_str(), error, info, ctx.msgr);
      if (ctx.msgr != nullptr && error != nullptr) ctx.msgr->add(error);
    }
    return result;
  }

  // Object-pointer fields cannot be looked into: an admitted one is a difference.
  template <class E, CGA_KIND KIND>
  static bool opaque(const OBJECT_FIELD_CONTEXT& ctx, const PAIR& a, const PAIR& b, const char* header) {
    bool result = true;
    for (int id : held_fields(*a.second, *b.second, KIND)) {
      if (!result && ctx.msgr == nullptr) break;
      if (!ctx.parent->is_valid_for_compare(a.first->get_atom_type(), static_cast<E>(id))) continue;
      result = false;
      if (ctx.debug) trace(header, platform::cga_id_to_debug_name(KIND, id).c_str());
      MSG_POST* error = nullptr;
      MSG_I* info = nullptr;
      const std::string name = platform::cga_id_to_user_name(KIND, id);
      ctx.parent->param_error_msg(a.first, b.first, name.c_str(), k_not_comparable, k_not_comparable, error, info,
                                  ctx.msgr);
      if (ctx.msgr != nullptr && error != nullptr) ctx.msgr->add(error);
    }
    return result;
  }

  static bool are_object_fields_equivalent(const OBJECT_FIELD_CONTEXT& ctx, const PAIR& a, const PAIR& b) {
    bool result = true;
    auto go_on = [&] { return result || ctx.msgr != nullptr; };
    if (go_on()) result = compare<FIELD_BOOL>(ctx, a, b) && result;
    if (go_on()) result = compare<FIELD_ENUM>(ctx, a, b) && result;
    if (go_on()) result = compare<FIELD_ENUM_VEC>(ctx, a, b) && result;
    if (go_on()) result = compare<FIELD_FLOAT>(ctx, a, b) && result;
    if (go_on()) result = compare<FIELD_HDBID>(ctx, a, b) && result;
    if (go_on()) result = compare<FIELD_INT>(ctx, a, b) && result;
    if (go_on()) result = compare<FIELD_INT_VEC>(ctx, a, b) && result;
    if (go_on())
      result = opaque<CGA_OBJECT_OBJPTR_DATA_ENUM, platform::CGA_KIND_OBJECT_OBJPTR>(
                   ctx, a, b, "are_object_objptrs_equivalent: %s") &&
               result;
    if (go_on())
      result = opaque<CGA_OBJECT_OBJPTR_VEC_DATA_ENUM, platform::CGA_KIND_OBJECT_OBJPTR_VEC>(
                   ctx, a, b, "are_object_objptr_vecs_equivalent: %s") &&
               result;
    if (go_on()) result = compare<FIELD_STRING>(ctx, a, b) && result;
    if (go_on()) result = compare<FIELD_UINT>(ctx, a, b) && result;
    return result;
  }
};

namespace {
std::string object_type_text(const CGA_OBJECT& object) {
  return "object type " + std::to_string(object.get_object_type());
}
}  // namespace

template <>
struct CUT_COMPARE_KIND_RUNNER<CGA_OBJECT> {
  static bool run(const CUT_COMPARE_ATOMS& self, std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) {
    CUT_COMPARE_CHECK(!atoms.empty(), "!atom_node_vec.empty()");
    const CGA_INTERFACE* cga = current_interface();
    CUT_COMPARE_CHECK(self.m_true_string != nullptr, "m_true_string");
    CUT_COMPARE_CHECK(self.m_false_string != nullptr, "m_false_string");
    const CDB_ATOM_NODE* ref = atoms.front();
    const OBJECT_FIELD_CONTEXT ctx{&self, msgr, self.m_debug_msg};
    bool result = true;
    constexpr CGA_KIND kind = platform::CGA_KIND_OBJECT;
    CUT_COMPARE_IDS ids;
    comparable_ids(ref, kind, &ids);
    for (const int id : ids) {
      if (!result && msgr == nullptr) break;
      if (!self.is_valid_for_compare(ref->get_atom_type(), CGA_OBJECT_DATA_ENUM(id))) continue;
      const std::unique_ptr<CGA_OBJECT> ref_object = cga->create_object(ref, CGA_OBJECT_DATA_ENUM(id));
      const std::string ref_text = ref_object ? object_type_text(*ref_object) : k_no_value;
      if (self.m_debug_msg) {
        trace("%s: %s", "OBJECT_COMPARE_HELPER", platform::cga_id_to_debug_name(kind, id).c_str());
        trace("       %s = %s", ref->get_string_hpath().c_str(), ref_text.c_str());
      }
      MSG_POST* error = nullptr;
      MSG_I* info = nullptr;
      for (size_t i = 1; i < atoms.size(); ++i) {
        if (!result && msgr == nullptr) break;
        const std::unique_ptr<CGA_OBJECT> object = cga->create_object(atoms[i], CGA_OBJECT_DATA_ENUM(id));
        const std::string text = object ? object_type_text(*object) : k_no_value;
        if (self.m_debug_msg) trace("       %s = %s", atoms[i]->get_string_hpath().c_str(), text.c_str());
        bool equal = (ref_object == nullptr) == (object == nullptr);
        if (equal && ref_object != nullptr) {
          equal = ref_object->get_object_type() == object->get_object_type();
          // The fields are compared (and their differences reported) even when the types differ.
          equal = CUT_COMPARE_OBJECT_FIELDS::are_object_fields_equivalent(ctx, {ref, ref_object.get()},
                                                                          {atoms[i], object.get()}) &&
                  equal;
        }
        if (equal) continue;
        result = false;
        const std::string name = platform::cga_id_to_user_name(kind, id);
        if (self.m_debug_msg) {
          trace("DIFFERENCE FOUND a=%u b=%u %s, av=%s bv=%s", ref->get_id(), atoms[i]->get_id(), name.c_str(),
                ref_text.c_str(), text.c_str());
        }
        self.param_error_msg(ref, atoms[i], name.c_str(), ref_text.c_str(), text.c_str(), error, info, msgr);
      }
      if (msgr != nullptr && error != nullptr) msgr->add(error);
    }
    return result;
  }
};

bool CUT_COMPARE_ATOMS::are_objects_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const {
  return CUT_COMPARE_KIND_RUNNER<CGA_OBJECT>::run(*this, atoms, msgr);
}

#define CUT_COMPARE_VALUE_KIND(member, K) \
  bool CUT_COMPARE_ATOMS::member(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const { \
    return CUT_COMPARE_KIND_RUNNER<K>::run(*this, atoms, msgr);                             \
  }
CUT_COMPARE_VALUE_KIND(are_bitvecs_equivalent, BITVEC_KIND)
CUT_COMPARE_VALUE_KIND(are_bools_equivalent, BOOL_KIND)
CUT_COMPARE_VALUE_KIND(are_enums_equivalent, ENUM_KIND)
CUT_COMPARE_VALUE_KIND(are_enum_vecs_equivalent, ENUM_VEC_KIND)
CUT_COMPARE_VALUE_KIND(are_flags_equivalent, FLAG_KIND)
CUT_COMPARE_VALUE_KIND(are_flag_vecs_equivalent, FLAG_VEC_KIND)
CUT_COMPARE_VALUE_KIND(are_hdbids_equivalent, HDBID_KIND)
CUT_COMPARE_VALUE_KIND(are_ints_equivalent, INT_KIND)
CUT_COMPARE_VALUE_KIND(are_int_2ds_equivalent, INT_2D_KIND)
CUT_COMPARE_VALUE_KIND(are_int_vecs_equivalent, INT_VEC_KIND)
CUT_COMPARE_VALUE_KIND(are_lutmasks_equivalent, LUTMASK_KIND)
CUT_COMPARE_VALUE_KIND(are_pointers_equivalent, POINTER_KIND)
CUT_COMPARE_VALUE_KIND(are_qwords_equivalent, QWORD_KIND)
CUT_COMPARE_VALUE_KIND(are_strings_equivalent, STRING_KIND)
CUT_COMPARE_VALUE_KIND(are_string_vecs_equivalent, STRING_VEC_KIND)
CUT_COMPARE_VALUE_KIND(are_uints_equivalent, UINT_KIND)
CUT_COMPARE_VALUE_KIND(are_uint_vecs_equivalent, UINT_VEC_KIND)
CUT_COMPARE_VALUE_KIND(are_times_equivalent, TIME_KIND)
#undef CUT_COMPARE_VALUE_KIND

#define CUT_COMPARE_OPAQUE_KIND(member, E, KIND, header)                                           \
  bool CUT_COMPARE_ATOMS::member(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const {       \
    return CUT_COMPARE_KIND_RUNNER<OPAQUE_KIND<E, platform::KIND>>::run(*this, atoms, msgr, header); \
  }
CUT_COMPARE_OPAQUE_KIND(are_iterm_vecs_equivalent, CGA_ITERM_VEC_DATA_ENUM, CGA_KIND_ITERM_VEC,
                        "are_iterm_vecs_equivalent: %s")
CUT_COMPARE_OPAQUE_KIND(are_object_vecs_equivalent, CGA_OBJECT_VEC_DATA_ENUM, CGA_KIND_OBJECT_VEC,
                        "are_object_vecs_equivalent: %s")
CUT_COMPARE_OPAQUE_KIND(are_objptrs_equivalent, CGA_OBJPTR_DATA_ENUM, CGA_KIND_OBJPTR, "OBJPTR_COMPARE_HELPER: %s")
CUT_COMPARE_OPAQUE_KIND(are_objptr_2ds_equivalent, CGA_OBJPTR_2D_DATA_ENUM, CGA_KIND_OBJPTR_2D,
                        "are_objptr_2ds_equivalent: %s")
CUT_COMPARE_OPAQUE_KIND(are_objptr_vecs_equivalent, CGA_OBJPTR_VEC_DATA_ENUM, CGA_KIND_OBJPTR_VEC,
                        "are_objptr_vecs_equivalent: %s")
CUT_COMPARE_OPAQUE_KIND(are_oterm_vecs_equivalent, CGA_OTERM_VEC_DATA_ENUM, CGA_KIND_OTERM_VEC,
                        "are_oterm_vecs_equivalent: %s")
#undef CUT_COMPARE_OPAQUE_KIND
