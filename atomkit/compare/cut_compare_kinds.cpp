// The per-kind parameter comparisons of CUT_COMPARE_ATOMS: one generic loop over the parameters the
// atoms hold, instantiated per data kind with the kind's read, equality and value text, and the
// kinds the comparison cannot look into, which are reported as differences instead.

#include <cinttypes>
#include <utility>

#include "atomkit/compare/cut_compare_internal.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"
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

// The smallest id of the kind above `after` that any atom of the list holds; -1 when none does.
int next_held_id(const std::vector<CDB_ATOM_NODE*>& atoms, CGA_KIND kind, int after) {
  int best = -1;
  for (const CDB_ATOM_NODE* atom : atoms) {
    const platform::CGA_ATOM_ATTRS* attrs = atom->get_attrs();
    if (attrs == nullptr) continue;
    const int id = attrs->next_id(kind, after);
    if (id >= 0 && (best < 0 || id < best)) best = id;
  }
  return best;
}

const CGA_INTERFACE* current_interface() {
  const CGA_INTERFACE* cga = cga_current_interface();
  CUT_COMPARE_CHECK(cga != nullptr, "m_cga_interface");
  return cga;
}

std::string u64_text(uint64_t value) { return std::to_string(value); }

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
  static void text(int, V v, std::string* s) { *s = std::to_string(v); }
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
  static void text(int, const V& v, std::string* s) {
    s->clear();
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) s->push_back(' ');
      s->append(std::to_string(v[i]));
    }
  }
};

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
  static void text(int, const V& v, std::string* s) { bitvec_value_text(s, v); }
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

struct HDBID_KIND {
  using E = CGA_HDBID_DATA_ENUM;
  using V = unsigned;
  static constexpr CGA_KIND kind = platform::CGA_KIND_HDBID;
  static constexpr const char* label = nullptr;
  static constexpr const char* header = "are_hdbids_equivalent: %s";
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_hdbid_data(a, E(id), v);
  }
  static bool equal(V a, V b) { return a == b; }
  static void text(int, V v, std::string* s) { *s = std::to_string(v); }
};

struct INT_KIND {
  using E = CGA_INT_DATA_ENUM;
  using V = int;
  static constexpr CGA_KIND kind = platform::CGA_KIND_INT;
  static constexpr const char* label = "INT_COMPARE_HELPER";
  static constexpr const char* header = nullptr;
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_int_data(a, E(id), v);
  }
  static bool equal(V a, V b) { return a == b; }
  static void text(int, V v, std::string* s) { *s = std::to_string(v); }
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
  static void text(int id, const V& v, std::string* s) { ENUM_VEC_KIND::text(id, v, s); }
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
  // The mask is a truth table: printed as the unsigned number it is.
  static void text(int, const V& v, std::string* s) {
    *s = "num_inputs = " + std::to_string(v.first) + ";  mask = " + u64_text(v.second);
  }
};

struct POINTER_KIND {
  using E = CGA_POINTER_DATA_ENUM;
  using V = uint64_t;
  static constexpr CGA_KIND kind = platform::CGA_KIND_POINTER;
  static constexpr const char* label = nullptr;
  static constexpr const char* header = "are_pointers_equivalent: %s";
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_pointer_data(a, E(id), v);
  }
  static bool equal(V a, V b) { return a == b; }
  static void text(int, V v, std::string* s) { *s = u64_text(v); }
};

struct QWORD_KIND {
  using E = CGA_QWORD_DATA_ENUM;
  using V = uint64_t;
  static constexpr CGA_KIND kind = platform::CGA_KIND_QWORD;
  static constexpr const char* label = "QWORD_COMPARE_HELPER";
  static constexpr const char* header = nullptr;
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_qword_data(a, E(id), v);
  }
  static bool equal(V a, V b) { return a == b; }
  static void text(int, V v, std::string* s) { *s = u64_text(v); }
};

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

struct UINT_KIND {
  using E = CGA_UINT_DATA_ENUM;
  using V = unsigned;
  static constexpr CGA_KIND kind = platform::CGA_KIND_UINT;
  static constexpr const char* label = "UINT_COMPARE_HELPER";
  static constexpr const char* header = nullptr;
  static bool get(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, int id, V* v) {
    return cga->get_uint_data(a, E(id), v);
  }
  static bool equal(V a, V b) { return a == b; }
  static void text(int, V v, std::string* s) { *s = std::to_string(v); }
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
  // Unsigned elements are printed as unsigned numbers, whatever their top bit.
  static void text(int, const V& v, std::string* s) {
    s->clear();
    for (unsigned e : v) {
      s->push_back(' ');
      s->append(std::to_string(e));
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
    for (int id = next_held_id(atoms, K::kind, -1); id >= 0; id = next_held_id(atoms, K::kind, id)) {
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
          if constexpr (requires { K::trace_other(std::string(), value); }) {
            K::trace_other(other->get_string_hpath(), has ? value : typename K::V{});
          } else {
            trace(K::label != nullptr ? "       %s = %s" : "     %s = %s", other->get_string_hpath().c_str(),
                  text.c_str());
          }
        }
        if (has == ref_has && (!has || K::equal(ref_value, value))) continue;
        result = false;
        if (!debug && msgr == nullptr) continue;
        fill_ref();
        fill();
        if (user_name.empty()) user_name = platform::cga_id_to_user_name(K::kind, id);
        if (debug) {
          trace("DIFFERENCE FOUND a=%u b=%u %s, av=%s bv=%s", ref->get_id(), other->get_id(), user_name.c_str(),
                ref_text.c_str(), text.c_str());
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
    for (int id = next_held_id(atoms, KIND, -1); id >= 0; id = next_held_id(atoms, KIND, id)) {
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
CUT_COMPARE_OPAQUE_KIND(are_objects_equivalent, CGA_OBJECT_DATA_ENUM, CGA_KIND_OBJECT, "OBJECT_COMPARE_HELPER: %s")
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
