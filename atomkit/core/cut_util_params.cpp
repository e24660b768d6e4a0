// CUT_UTIL: copying every typed attribute of one atom to another, kind by kind. Each kind walks its
// whole id range with one reused value holder, so no allocation happens per id.
#include <string>
#include <vector>

#include "atomkit/core/cut_util_internal.h"
#include "cut_util.h"
#include "platform/base/big_time.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/netlist/cdb_lutmask.h"
#include "platform/netlist/cga_interface.h"
#include "platform/netlist/cga_static_object.h"

namespace {

// Copies the attributes of one atom onto another through the current CGA_INTERFACE. For each kind
// a method tries the ids below that kind's maximum; ids without a value in the source are passed
// over, and values the destination will not take are counted as refused. copy_kind holds this
// loop, CUT_COPY_KIND fits it with holder, getter and setter, and the object kind has its own loop
// because its holder changes with the object's type. copy_cga_parameters runs the kinds in turn on
// the same counters. Nothing is cleared on the destination, so attributes the source lacks stay as
// they were.
const CGA_INTERFACE& interface_or_die() {
  const CGA_INTERFACE* cga_iface = cga_current_interface();
  CUT_UTIL_CHECK(cga_iface != 0);
  return *cga_iface;
}

// Walks ids 0 .. count-1 of one kind: get into `holder`, set from it, count the outcome.
template <typename ID, typename VALUE, typename GET, typename SET>
void copy_kind(int count, VALUE& holder, GET get, SET set, unsigned* copied, unsigned* refused) {
  // Counted locally and added at the end, so either pointer may be null and a caller can total
  // several kinds in one pair of counters. The caller has to set them to zero first.
  unsigned n_copied = 0, n_refused = 0;
  for (int i = 0; i < count; ++i) {
    const ID id = static_cast<ID>(i);
    // An id without a value counts neither way. With 10 ids, 4 of them readable and 1 of those
    // rejected by the setter, copied grows by 3 and refused by 1.
    if (!get(id, holder)) continue;
    // The holder is reused, so it may still carry an earlier id's value; setting only after a
    // successful get keeps that from reaching the destination.
    if (set(id, holder)) {
      ++n_copied;
    } else {
      ++n_refused;
    }
  }
  if (copied != nullptr) *copied += n_copied;
  if (refused != nullptr) *refused += n_refused;
}

}  // namespace

// Expands to the whole body of a copy method and relies on its parameters being called src, dst,
// copied and refused. KIND is pasted into the names: BOOL gives CGA_BOOL_DATA_ENUM as the id type
// and CGA_BOOL_DATA_MAX as the bound, which is itself excluded. ID is spelled out in the call
// because copy_kind cannot deduce it from its arguments.
#define CUT_COPY_KIND(KIND, VALUE_TYPE, GETTER, SETTER)                                                    \
  using ID = CGA_##KIND##_DATA_ENUM;                                                                     \
  const CGA_INTERFACE& cga = interface_or_die();                                                         \
  VALUE_TYPE holder{};                                                                                   \
  copy_kind<ID>(                                                                                         \
      static_cast<int>(CGA_##KIND##_DATA_MAX), holder,                                                   \
      [&](ID id, VALUE_TYPE& v) { return cga.GETTER(&src, id, &v); },                                    \
      [&](ID id, const VALUE_TYPE& v) { return cga.SETTER(&dst, id, v); }, copied, refused)

void CUT_UTIL::copy_cga_bitvec_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                          unsigned* refused) {
  CUT_COPY_KIND(BITVEC, std::vector<bool>, get_bitvec_data, set_bitvec_data);
}
void CUT_UTIL::copy_cga_bool_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                        unsigned* refused) {
  CUT_COPY_KIND(BOOL, bool, get_bool_data, set_bool_data);
}
// Values travel as plain int whichever enum an id stands for, so one holder type serves the whole
// kind.
void CUT_UTIL::copy_cga_enum_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                        unsigned* refused) {
  CUT_COPY_KIND(ENUM, int, get_enum_data, set_enum_data);
}
// Uses the same holder type as the bit vectors, but a separate id range and separate accessors, so
// neither method covers the other's values.
void CUT_UTIL::copy_cga_flag_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                        unsigned* refused) {
  CUT_COPY_KIND(FLAG, std::vector<bool>, get_flag_data, set_flag_data);
}
// The number is carried over unchanged; nothing here looks up what it refers to.
void CUT_UTIL::copy_cga_hdbid_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                         unsigned* refused) {
  CUT_COPY_KIND(HDBID, unsigned, get_hdbid_data, set_hdbid_data);
}
void CUT_UTIL::copy_cga_int_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                       unsigned* refused) {
  CUT_COPY_KIND(INT, int, get_int_data, set_int_data);
}
void CUT_UTIL::copy_cga_lutmask_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                           unsigned* refused) {
  CUT_COPY_KIND(LUTMASK, CDB_LUTMASK, get_lutmask_data, set_lutmask_data);
}
void CUT_UTIL::copy_cga_qword_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                         unsigned* refused) {
  CUT_COPY_KIND(QWORD, uint64_t, get_qword_data, set_qword_data);
}
void CUT_UTIL::copy_cga_string_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                          unsigned* refused) {
  CUT_COPY_KIND(STRING, std::string, get_string_data, set_string_data);
}
void CUT_UTIL::copy_cga_time_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                        unsigned* refused) {
  CUT_COPY_KIND(TIME, BIG_TIME, get_time_data, set_time_data);
}
void CUT_UTIL::copy_cga_uint_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                        unsigned* refused) {
  CUT_COPY_KIND(UINT, unsigned, get_uint_data, set_uint_data);
}
// The holder cannot be fixed at compile time as in the macro, since each id may hold an object of
// another type. The object made by create_object serves only to learn that type and is freed at
// the end of each pass.
void CUT_UTIL::copy_cga_object_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                          unsigned* refused) {
  const CGA_INTERFACE& cga = interface_or_die();
  unsigned copied_here = 0;
  unsigned refused_here = 0;
  for (int i = 0; i < static_cast<int>(CGA_OBJECT_DATA_MAX); ++i) {
    const auto id = static_cast<CGA_OBJECT_DATA_ENUM>(i);
    // The source's object says its type; the type's static object carries the value across.
    const std::unique_ptr<CGA_OBJECT> found = cga.create_object(&src, id);
    if (!found) continue;
    // This object is not owned here and must not be deleted. The next id of the same type
    // overwrites it, so its value is good only until then.
    CGA_OBJECT* holder = cga_static_object(static_cast<CGA_OBJTYPE_ENUM>(found->get_object_type()));
    // A type without a static object, or a value that cannot be read into it, is skipped and
    // appears in neither counter.
    if (holder == nullptr || !cga.get_object_data(&src, id, holder)) continue;
    if (cga.set_object_data(&dst, id, *holder)) {
      ++copied_here;
    } else {
      ++refused_here;
    }
  }
  if (copied != nullptr) *copied += copied_here;
  if (refused != nullptr) *refused += refused_here;
}

// A refused value does not stop the copy, so the refused counter is the only sign of an incomplete
// result. A new kind must be added to this list too, or full copies leave it out without notice.
void CUT_UTIL::copy_cga_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                   unsigned* refused) {
  copy_cga_bitvec_parameters(src, dst, copied, refused);
  copy_cga_bool_parameters(src, dst, copied, refused);
  copy_cga_enum_parameters(src, dst, copied, refused);
  copy_cga_flag_parameters(src, dst, copied, refused);
  copy_cga_hdbid_parameters(src, dst, copied, refused);
  copy_cga_int_parameters(src, dst, copied, refused);
  copy_cga_lutmask_parameters(src, dst, copied, refused);
  copy_cga_qword_parameters(src, dst, copied, refused);
  copy_cga_string_parameters(src, dst, copied, refused);
  copy_cga_time_parameters(src, dst, copied, refused);
  copy_cga_uint_parameters(src, dst, copied, refused);
  copy_cga_object_parameters(src, dst, copied, refused);
}
