// CGA_INTERFACE on real atoms: every kind's get/set/clear, refusals (range, schema, values the kind
// cannot hold), untouched out values, vector editing, a copy walk over whole kinds, and families.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/ktl_containers.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lutmask.h"
#include "platform/netlist/cga_interface.h"
#include "platform/netlist/cga_store.h"
#include "platform/symbols/ktl_enum.h"

namespace {

// Checks attribute reads and writes on atoms made in a small netlist. A table of cases hides the
// value type of each kind behind plain functions, so two tests run the same steps over eighteen
// kinds. The other fixture tests call the interface directly for schemas, copying, vectors, value
// limits and holders. Values stay with their atom, while schemas belong to an atom type and
// outlive a test, which is why the fixture clears them before and after. Two atom types are used
// so that one can have a schema while the other has none.
constexpr CDB_ATOM_TYPE kLut = CDB_ATOM_DRAVON_LCELL_COMB_ENUM;
constexpr CDB_ATOM_TYPE kFf = CDB_ATOM_DRAVON_FF_ENUM;

class CgaInterface : public testing::Test {
 protected:
  // Schemas are process-wide: each test starts and ends without them for the types it uses.
  void SetUp() override { clear_schemas(); }
  void TearDown() override { clear_schemas(); }
  // Covers just the two types used here. A test that defines a schema for a third type has to add
  // it to this list, or its schema stays in force for later tests in the process.
  static void clear_schemas() {
    platform::cga_clear_schema(kLut);
    platform::cga_clear_schema(kFf);
  }

  // The atom gets two empty lists besides its type and name. Tests keep the raw pointer without
  // freeing it, so it must not be used after m_netlist is gone.
  CDB_ATOM_NODE* make(CDB_ATOM_TYPE type, const std::string& name) {
    return m_netlist.create_atom(type, name, {}, {});
  }

  CDB_ATOM_NETLIST m_netlist{"top"};
  // The fixture tests use this object directly and do not depend on which interface is currently
  // selected.
  CGA_INTERFACE m_cga{0};
};

// One kind, seen through the interface: write a value at an id, read it back and compare, read
// into a preset and tell whether the preset survived, and has/clear.
struct KIND_CASE {
  // Shown through SCOPED_TRACE when a check fails, since the line number in the shared loops does
  // not tell the kind. The pointer is kept as it is, so pass a string literal.
  const char* name;
  // The value to write is already bound inside, so a caller gives just an atom and an id. The
  // result is the setter's own answer: false means the write was refused.
  std::function<bool(const CGA_INTERFACE&, CDB_ATOM_NODE*, int)> set;
  // Needs both a true result and an equal value. The out variable starts at the preset, so a
  // getter that reports success without writing is caught.
  std::function<bool(const CGA_INTERFACE&, const CDB_ATOM_NODE*, int)> get_matches;
  // True when the getter returned false and also left the out variable at the preset. Note the
  // sense: true is the good outcome for a missing value.
  std::function<bool(const CGA_INTERFACE&, const CDB_ATOM_NODE*, int)> get_fails_untouched;
  std::function<bool(const CGA_INTERFACE&, const CDB_ATOM_NODE*, int)> has;
  std::function<bool(const CGA_INTERFACE&, CDB_ATOM_NODE*, int)> clear;
  // One past the last id of the kind. With size n, ids 0 and n-1 must be accepted and id n
  // refused.
  int size;
};

// Builds a case from the interface members of a kind, a value to write and a preset that differs.
template <class ID, class T, class GET, class SET, class HAS, class CLEAR>
KIND_CASE make_case(const char* name, GET get, SET set, HAS has, CLEAR clear, T value, T preset, int size) {
  KIND_CASE c;
  c.name = name;
  c.size = size;
  // The closure copies the member pointer and the value, so the case stays usable after make_case
  // returns. ID has to be named at the call because no argument carries it; the other template
  // parameters are deduced.
  c.set = [=](const CGA_INTERFACE& cga, CDB_ATOM_NODE* atom, int id) {
    return (cga.*set)(atom, static_cast<ID>(id), value);
  };
  c.get_matches = [=](const CGA_INTERFACE& cga, const CDB_ATOM_NODE* atom, int id) {
    // Value and preset must differ, or the check proves nothing. For the bool kind the value is
    // false and the preset true, so an untouched out variable cannot pass for a successful read.
    T out = preset;
    return (cga.*get)(atom, static_cast<ID>(id), &out) && out == value;
  };
  c.get_fails_untouched = [=](const CGA_INTERFACE& cga, const CDB_ATOM_NODE* atom, int id) {
    T out = preset;
    // The order matters: the getter runs first and the comparison then looks at what it left in
    // the out variable. If the getter succeeds, the comparison is skipped and the result is false.
    return !(cga.*get)(atom, static_cast<ID>(id), &out) && out == preset;
  };
  c.has = [=](const CGA_INTERFACE& cga, const CDB_ATOM_NODE* atom, int id) {
    return (cga.*has)(atom, static_cast<ID>(id));
  };
  c.clear = [=](const CGA_INTERFACE& cga, CDB_ATOM_NODE* atom, int id) {
    return (cga.*clear)(atom, static_cast<ID>(id));
  };
  return c;
}

// A new kind gets both table-driven tests by adding one row here. Several values look like
// defaults on purpose: false, 0u, an empty string and an empty vector must still count as set.
// Others use the whole width of the type, such as bit 63 for qword and all bits for pointer.
// Presets of some kinds also differ in length, so a getter that keeps the old length fails.
std::vector<KIND_CASE> kind_cases() {
  using C = CGA_INTERFACE;
  using BITS = std::vector<bool>;
  using ROWS = std::vector<std::vector<int>>;
  // Overloaded members need their type spelled out.
  bool (C::*get_enum)(const CDB_ATOM_NODE*, CGA_ENUM_DATA_ENUM, int*) const = &C::get_enum_data;
  // The setter also has a form that takes a KTL_ENUM_BASE, and make_case cannot deduce SET from a
  // name with several overloads. Spelling out the pointer type picks the plain int form.
  bool (C::*set_enum)(CDB_ATOM_NODE*, CGA_ENUM_DATA_ENUM, int) const = &C::set_enum_data;
  bool (C::*get_flag)(const CDB_ATOM_NODE*, CGA_FLAG_DATA_ENUM, BITS*) const = &C::get_flag_data;
  // Picks the form with one bit per flag. The other form takes a KTL_ENUM_FLAG and a separate flag
  // count.
  bool (C::*set_flag)(CDB_ATOM_NODE*, CGA_FLAG_DATA_ENUM, const BITS&) const = &C::set_flag_data;
  bool (C::*get_lut)(const CDB_ATOM_NODE*, CGA_LUTMASK_DATA_ENUM, CDB_LUTMASK*) const = &C::get_lutmask_data;
  // Picks the form that takes a mask object. The other takes the input count and the table bits as
  // two arguments and is tested further down.
  bool (C::*set_lut)(CDB_ATOM_NODE*, CGA_LUTMASK_DATA_ENUM, const CDB_LUTMASK&) const = &C::set_lutmask_data;
  // For each row the last three arguments are the value, the preset and the size. The flag row
  // writes 93 bits over a preset of 2, and the lutmask row writes a 2-input mask over a 6-input
  // preset, so both content and length must be replaced.
  return {
      make_case<CGA_BOOL_DATA_ENUM>("bool", &C::get_bool_data, &C::set_bool_data, &C::has_bool_data,
                                    &C::clear_bool_data, false, true, CGA_BOOL_DATA_MAX),
      make_case<CGA_INT_DATA_ENUM>("int", &C::get_int_data, &C::set_int_data, &C::has_int_data,
                                   &C::clear_int_data, -7, -1, CGA_INT_DATA_MAX),
      make_case<CGA_UINT_DATA_ENUM>("uint", &C::get_uint_data, &C::set_uint_data, &C::has_uint_data,
                                    &C::clear_uint_data, 0u, 0xFFFFFFFFu, CGA_UINT_DATA_MAX),
      make_case<CGA_QWORD_DATA_ENUM>("qword", &C::get_qword_data, &C::set_qword_data, &C::has_qword_data,
                                     &C::clear_qword_data, uint64_t{1} << 63, uint64_t{5},
                                     CGA_QWORD_DATA_MAX),
      make_case<CGA_ENUM_DATA_ENUM>("enum", get_enum, set_enum, &C::has_enum_data, &C::clear_enum_data, -1, 3,
                                    CGA_ENUM_DATA_MAX),
      make_case<CGA_TIME_DATA_ENUM>("time", &C::get_time_data, &C::set_time_data, &C::has_time_data,
                                    &C::clear_time_data, BIG_TIME(100, BIG_TIME::UNIT_MHZ),
                                    BIG_TIME(10, BIG_TIME::UNIT_NS), CGA_TIME_DATA_MAX),
      make_case<CGA_STRING_DATA_ENUM>("string", &C::get_string_data, &C::set_string_data, &C::has_string_data,
                                      &C::clear_string_data, std::string(), std::string("NONE"),
                                      CGA_STRING_DATA_MAX),
      make_case<CGA_FLAG_DATA_ENUM>("flag", get_flag, set_flag, &C::has_flag_data, &C::clear_flag_data,
                                    BITS(93, true), BITS(2, false), CGA_FLAG_DATA_MAX),
      make_case<CGA_HDBID_DATA_ENUM>("hdbid", &C::get_hdbid_data, &C::set_hdbid_data, &C::has_hdbid_data,
                                     &C::clear_hdbid_data, 12345u, 0u, CGA_HDBID_DATA_MAX),
      make_case<CGA_POINTER_DATA_ENUM>("pointer", &C::get_pointer_data, &C::set_pointer_data,
                                       &C::has_pointer_data, &C::clear_pointer_data, ~uint64_t{0},
                                       uint64_t{0}, CGA_POINTER_DATA_MAX),
      make_case<CGA_BITVEC_DATA_ENUM>("bitvec", &C::get_bitvec_data, &C::set_bitvec_data, &C::has_bitvec_data,
                                      &C::clear_bitvec_data, BITS{true, false, false}, BITS{true},
                                      CGA_BITVEC_DATA_MAX),
      make_case<CGA_LUTMASK_DATA_ENUM>("lutmask", get_lut, set_lut, &C::has_lutmask_data,
                                       &C::clear_lutmask_data, CDB_LUTMASK(2, 0x8),
                                       CDB_LUTMASK(6, 0x8888888888888888ull), CGA_LUTMASK_DATA_MAX),
      make_case<CGA_INT_VEC_DATA_ENUM>("int_vec", &C::get_int_vec, &C::set_int_vec, &C::has_int_vec_data,
                                       &C::clear_int_vec_data, std::vector<int>{-1, 2}, std::vector<int>{9},
                                       CGA_INT_VEC_DATA_MAX),
      make_case<CGA_UINT_VEC_DATA_ENUM>("uint_vec", &C::get_uint_vec, &C::set_uint_vec, &C::has_uint_vec_data,
                                        &C::clear_uint_vec_data, std::vector<unsigned>{},
                                        std::vector<unsigned>{1}, CGA_UINT_VEC_DATA_MAX),
      make_case<CGA_ENUM_VEC_DATA_ENUM>("enum_vec", &C::get_enum_vec, &C::set_enum_vec, &C::has_enum_vec_data,
                                        &C::clear_enum_vec_data, std::vector<int>{3, 0, 3},
                                        std::vector<int>{}, CGA_ENUM_VEC_DATA_MAX),
      make_case<CGA_STRING_VEC_DATA_ENUM>("string_vec", &C::get_string_vec, &C::set_string_vec,
                                          &C::has_string_vec_data, &C::clear_string_vec_data,
                                          std::vector<std::string>{"", "a b"}, std::vector<std::string>{"x"},
                                          CGA_STRING_VEC_DATA_MAX),
      make_case<CGA_FLAG_VEC_DATA_ENUM>("flag_vec", &C::get_flag_vec, &C::set_flag_vec, &C::has_flag_vec_data,
                                        &C::clear_flag_vec_data, std::vector<BITS>{BITS{}, BITS{true}},
                                        std::vector<BITS>{}, CGA_FLAG_VEC_DATA_MAX),
      make_case<CGA_INT_2D_DATA_ENUM>("int_2d", &C::get_int_2d, &C::set_int_2d, &C::has_int_2d_data,
                                      &C::clear_int_2d_data, ROWS{{1, 2, 3}, {}, {4}}, ROWS{{0}},
                                      CGA_INT_2D_DATA_MAX),
  };
}

}  // namespace

// All kinds share one atom. Each round starts from an absent value and clears what it wrote, so a
// kind that leaked into another would fail the first check of a later round.
TEST_F(CgaInterface, EveryKindSetsGetsAndClears) {
  CDB_ATOM_NODE* atom = make(kLut, "lut");
  for (const KIND_CASE& c : kind_cases()) {
    SCOPED_TRACE(c.name);
    // The two ends of the range. An off-by-one in the bounds check would refuse one of them.
    for (int id : {0, c.size - 1}) {
      EXPECT_TRUE(c.get_fails_untouched(m_cga, atom, id)) << "before any write";
      EXPECT_FALSE(c.has(m_cga, atom, id));
      // Stops the test on failure, because the checks below assume that the value was stored.
      ASSERT_TRUE(c.set(m_cga, atom, id));
      EXPECT_TRUE(c.get_matches(m_cga, atom, id));
      EXPECT_TRUE(c.has(m_cga, atom, id));
      EXPECT_TRUE(c.clear(m_cga, atom, id));
      // The result of clear tells whether a value was there, so the second call on the same id
      // returns false.
      EXPECT_FALSE(c.clear(m_cga, atom, id));
      EXPECT_TRUE(c.get_fails_untouched(m_cga, atom, id)) << "after clearing";
    }
  }
  // The first accepted write created the store, and clearing the values empties it without
  // removing it. The pointer can therefore be followed here, unlike in the next test, where no
  // write is accepted.
  EXPECT_TRUE(atom->get_attrs()->empty());
}

TEST_F(CgaInterface, IdsOutsideTheRangeAndNullAtomsAreRefused) {
  CDB_ATOM_NODE* atom = make(kLut, "lut");
  for (const KIND_CASE& c : kind_cases()) {
    SCOPED_TRACE(c.name);
    // Just below the range, just past it, and far past it. The last one would show an id used as
    // an index before it is checked.
    for (int id : {-1, c.size, c.size + 100000}) {
      EXPECT_FALSE(c.set(m_cga, atom, id)) << id;
      EXPECT_TRUE(c.get_fails_untouched(m_cga, atom, id)) << id;
      EXPECT_FALSE(c.has(m_cga, atom, id));
      EXPECT_FALSE(c.clear(m_cga, atom, id));
    }
    // Id 0 is within the range of each kind, so the null atom is the sole reason for the refusal.
    EXPECT_FALSE(c.set(m_cga, nullptr, 0));
    EXPECT_TRUE(c.get_fails_untouched(m_cga, nullptr, 0));
    EXPECT_FALSE(c.has(m_cga, nullptr, 0));
    EXPECT_FALSE(c.clear(m_cga, nullptr, 0));
  }
  // Holds for the refused reads and clears as well: none of the calls above may create the store
  // as a side effect.
  EXPECT_EQ(atom->get_attrs(), nullptr) << "a refused write leaves no store behind";
}

TEST_F(CgaInterface, ATypeWithASchemaTakesOnlyItsIds) {
  CDB_ATOM_NODE* ff = make(kFf, "ff");
  CDB_ATOM_NODE* lut = make(kLut, "lut");
  // The ids are given with POWER_UP_DONT_CARE first. The two queries below report them in
  // different orders, so the order of this list matters to the test.
  ASSERT_TRUE(platform::cga_define_ids(kFf, platform::CGA_KIND_BOOL,
                                       {CGA_BOOL_POWER_UP_DONT_CARE, CGA_BOOL_BYPASSED}));
  EXPECT_TRUE(platform::cga_has_schema(kFf));
  EXPECT_FALSE(platform::cga_has_schema(kLut));
  // The ids of one kind come back with BYPASSED first although it was declared second. The order
  // of declaration has to be asked of cga_defined_params.
  EXPECT_EQ(platform::cga_defined_ids(kFf, platform::CGA_KIND_BOOL),
            (std::vector<int>{CGA_BOOL_BYPASSED, CGA_BOOL_POWER_UP_DONT_CARE}));

  EXPECT_TRUE(m_cga.set_bool_data(ff, CGA_BOOL_BYPASSED, true));
  EXPECT_FALSE(m_cga.set_bool_data(ff, CGA_BOOL_IS_LATCH, true));
  // One declared bool is enough to put the whole type under a schema, so the int kind, with no id
  // declared yet, takes nothing.
  EXPECT_FALSE(m_cga.set_int_data(ff, CGA_INT_COMPLEMENT_IO, 3)) << "a kind the schema leaves out";
  // Setting a size can create a vector, so it has to pass the same schema check as writing a
  // value.
  EXPECT_FALSE(m_cga.set_size_of_int_vec(ff, CGA_INT_VEC_INCLK_PERIODS, 2));
  bool latch = true;
  EXPECT_FALSE(m_cga.get_bool_data(ff, CGA_BOOL_IS_LATCH, &latch));
  EXPECT_TRUE(latch);
  // A type without a schema takes every id of the range.
  EXPECT_TRUE(m_cga.set_bool_data(lut, CGA_BOOL_IS_LATCH, true));
  EXPECT_TRUE(m_cga.set_int_data(lut, CGA_INT_COMPLEMENT_IO, 3));

  // Defining is all or nothing.
  EXPECT_FALSE(
      platform::cga_define_ids(kFf, platform::CGA_KIND_BOOL, {CGA_BOOL_IS_LATCH, CGA_BOOL_DATA_MAX}));
  // IS_LATCH is a valid id but came in one list with CGA_BOOL_DATA_MAX, which is past the range.
  // One bad id rejects the list, so the good one must not have been added.
  EXPECT_FALSE(platform::cga_is_defined(kFf, platform::CGA_KIND_BOOL, CGA_BOOL_IS_LATCH));
  // Id 0 is fine here; the type is what gets refused.
  EXPECT_FALSE(platform::cga_define_ids(static_cast<CDB_ATOM_TYPE>(-1), platform::CGA_KIND_BOOL, {0}));
  // A type without a schema accepts the ids of the range, but the range itself still applies.
  EXPECT_FALSE(platform::cga_is_defined(kLut, platform::CGA_KIND_BOOL, CGA_BOOL_DATA_MAX));
  // Later definitions add to the schema.
  ASSERT_TRUE(platform::cga_define_ids(kFf, platform::CGA_KIND_INT, {CGA_INT_COMPLEMENT_IO}));
  // The same write was refused above, before the int id was declared. The schema is consulted at
  // the time of each write.
  EXPECT_TRUE(m_cga.set_int_data(ff, CGA_INT_COMPLEMENT_IO, 3));
  EXPECT_TRUE(platform::cga_is_defined(kFf, platform::CGA_KIND_BOOL, CGA_BOOL_BYPASSED));

  // The schema keeps the order of declaration across kinds, each attribute once.
  using PARAM = platform::CGA_SCHEMA_PARAM;
  EXPECT_EQ(platform::cga_defined_params(kFf),
            (std::vector<PARAM>{{platform::CGA_KIND_BOOL, CGA_BOOL_POWER_UP_DONT_CARE},
                                {platform::CGA_KIND_BOOL, CGA_BOOL_BYPASSED},
                                {platform::CGA_KIND_INT, CGA_INT_COMPLEMENT_IO}}));
  // BYPASSED is already declared and keeps its place, while IS_LATCH is appended. Three entries
  // plus one new one give the four expected below.
  ASSERT_TRUE(platform::cga_define_ids(kFf, platform::CGA_KIND_BOOL, {CGA_BOOL_BYPASSED, CGA_BOOL_IS_LATCH}));
  EXPECT_EQ(platform::cga_defined_params(kFf).back(), (PARAM{platform::CGA_KIND_BOOL, CGA_BOOL_IS_LATCH}));
  EXPECT_EQ(platform::cga_defined_params(kFf).size(), 4u);
  EXPECT_TRUE(platform::cga_defined_params(kLut).empty());
  EXPECT_TRUE(platform::cga_defined_params(static_cast<CDB_ATOM_TYPE>(-1)).empty());

  platform::cga_clear_schema(kFf);
  EXPECT_TRUE(m_cga.set_bool_data(ff, CGA_BOOL_IS_LATCH, true));
  // Clearing drops the recorded order too, so a later definition starts from an empty list.
  EXPECT_TRUE(platform::cga_defined_params(kFf).empty());
}

// The copy of all attributes of a kind, as the copy operations do it: every id of the kind's range
// asked of the source, each value found written to the destination, refusals counted.
TEST_F(CgaInterface, CopyWalkOverWholeKindsCountsCopiedAndRefused) {
  CDB_ATOM_NODE* source = make(kLut, "src");
  CDB_ATOM_NODE* target = make(kFf, "dst");
  // The target accepts one bool id and one enum id. Since it now has a schema, the other ids of
  // both kinds are refused.
  ASSERT_TRUE(platform::cga_define_ids(kFf, platform::CGA_KIND_BOOL, {CGA_BOOL_IS_LATCH}));
  ASSERT_TRUE(platform::cga_define_ids(kFf, platform::CGA_KIND_ENUM, {CGA_ENUM_REFCLK_IO_STANDARD}));
  // These results are not checked one by one. The source ends up with three bools and two enums,
  // and a write that failed here would make the totals below come out wrong.
  m_cga.set_bool_data(source, CGA_BOOL_IS_LATCH, true);
  m_cga.set_bool_data(source, CGA_BOOL_SLM_PAIR_BLOCK, false);
  m_cga.set_bool_data(source, static_cast<CGA_BOOL_DATA_ENUM>(CGA_BOOL_DATA_MAX - 1), true);
  m_cga.set_enum_data(source, CGA_ENUM_REFCLK_IO_STANDARD, 2);
  m_cga.set_enum_data(source, CGA_ENUM_IO_STANDARD, 56);
  unsigned copied = 0;
  unsigned refused = 0;
  for (int id = 0; id < CGA_BOOL_DATA_MAX; ++id) {
    bool value = false;
    // An id the source lacks counts neither as copied nor as refused. The decision rests on the
    // getter's result and not on the value, so SLM_PAIR_BLOCK is still offered to the target
    // although it holds false.
    if (!m_cga.get_bool_data(source, static_cast<CGA_BOOL_DATA_ENUM>(id), &value)) continue;
    (m_cga.set_bool_data(target, static_cast<CGA_BOOL_DATA_ENUM>(id), value) ? copied : refused)++;
  }
  // One holder serves the whole loop. It is passed on only after a successful read, so a value
  // left from an earlier id is never written under a later one.
  KTL_ENUM_BASE holder;
  for (int id = 0; id < CGA_ENUM_DATA_MAX; ++id) {
    if (!m_cga.get_enum_data(source, static_cast<CGA_ENUM_DATA_ENUM>(id), &holder)) continue;
    (m_cga.set_enum_data(target, static_cast<CGA_ENUM_DATA_ENUM>(id), holder) ? copied : refused)++;
  }
  // Of the five values found, IS_LATCH and REFCLK_IO_STANDARD are copied. The other two bools and
  // IO_STANDARD are refused, which gives 2 and 3.
  EXPECT_EQ(copied, 2u);
  EXPECT_EQ(refused, 3u);
  int standard = -1;
  EXPECT_TRUE(m_cga.get_enum_data(target, CGA_ENUM_REFCLK_IO_STANDARD, &standard));
  EXPECT_EQ(standard, 2);
  // The refused ids leave no trace on the target.
  EXPECT_EQ(m_cga.get_data_ids(target, platform::CGA_KIND_BOOL), std::vector<int>{CGA_BOOL_IS_LATCH});
  // The ids are not listed in the order of writing: IS_LATCH was set first but is reported after
  // SLM_PAIR_BLOCK.
  EXPECT_EQ(m_cga.get_data_ids(source, platform::CGA_KIND_BOOL),
            (std::vector<int>{CGA_BOOL_SLM_PAIR_BLOCK, CGA_BOOL_IS_LATCH, CGA_BOOL_DATA_MAX - 1}));
}

TEST_F(CgaInterface, VectorsGrowOnlyThroughTheirSize) {
  CDB_ATOM_NODE* atom = make(kLut, "lut");
  // 99 occurs nowhere as a stored value or length, so finding it after a failed call shows that
  // the out variable was left alone.
  unsigned size = 99;
  int element = 99;
  // Writing an element does not create the vector; a size has to be set first.
  EXPECT_FALSE(m_cga.set_int_vec_data(atom, CGA_INT_VEC_INCLK_PERIODS, 0, 5)) << "no vector yet";
  EXPECT_FALSE(m_cga.size_of_int_vec(atom, CGA_INT_VEC_INCLK_PERIODS, &size));
  EXPECT_EQ(size, 99u);
  ASSERT_TRUE(m_cga.set_size_of_int_vec(atom, CGA_INT_VEC_INCLK_PERIODS, 2));
  ASSERT_TRUE(m_cga.size_of_int_vec(atom, CGA_INT_VEC_INCLK_PERIODS, &size));
  EXPECT_EQ(size, 2u);
  EXPECT_TRUE(m_cga.get_int_vec_data(atom, CGA_INT_VEC_INCLK_PERIODS, 1, &element));
  EXPECT_EQ(element, 0) << "new elements are zero";
  EXPECT_TRUE(m_cga.set_int_vec_data(atom, CGA_INT_VEC_INCLK_PERIODS, 1, 10000));
  // With length 2 the valid indexes are 0 and 1. Index 2 is refused and the vector does not grow
  // by one.
  EXPECT_FALSE(m_cga.set_int_vec_data(atom, CGA_INT_VEC_INCLK_PERIODS, 2, 1));
  element = 99;
  EXPECT_FALSE(m_cga.get_int_vec_data(atom, CGA_INT_VEC_INCLK_PERIODS, 2, &element));
  EXPECT_EQ(element, 99);
  std::vector<int> whole;
  ASSERT_TRUE(m_cga.get_int_vec(atom, CGA_INT_VEC_INCLK_PERIODS, &whole));
  // Element 0 was never written and keeps its zero, and the refused write at index 2 added
  // nothing.
  EXPECT_EQ(whole, (std::vector<int>{0, 10000}));

  // An empty vector is a value: it is there, with length 0.
  ASSERT_TRUE(m_cga.set_size_of_string_vec(atom, static_cast<CGA_STRING_VEC_DATA_ENUM>(3), 0));
  // The variable still holds 2 from the vector above, so reading 0 shows that the call really
  // wrote the length.
  EXPECT_TRUE(m_cga.size_of_string_vec(atom, static_cast<CGA_STRING_VEC_DATA_ENUM>(3), &size));
  EXPECT_EQ(size, 0u);

  const auto grid = static_cast<CGA_INT_2D_DATA_ENUM>(0);
  // With two numbers the call sets the length of one row, here row 0 to 3. With one number it sets
  // how many rows there are, and that has to come first.
  EXPECT_FALSE(m_cga.set_size_of_int_2d(atom, grid, 0, 3)) << "no rows yet";
  ASSERT_TRUE(m_cga.set_size_of_int_2d(atom, grid, 2));
  ASSERT_TRUE(m_cga.set_size_of_int_2d(atom, grid, 1, 3));
  // Rows 0 and 1 exist. Sizing row 2 does not add a row.
  EXPECT_FALSE(m_cga.set_size_of_int_2d(atom, grid, 2, 1));
  // Row 1 has length 3, so column 2 is its last element.
  EXPECT_TRUE(m_cga.set_int_2d_data(atom, grid, 1, 2, -4));
  EXPECT_FALSE(m_cga.set_int_2d_data(atom, grid, 0, 0, 1)) << "row 0 is empty";
  unsigned length = 0;
  EXPECT_TRUE(m_cga.size_of_int_2d(atom, grid, 1, &length));
  EXPECT_EQ(length, 3u);
  EXPECT_TRUE(m_cga.get_int_2d_data(atom, grid, 1, 2, &element));
  EXPECT_EQ(element, -4);
  // Column 3 is one past the end of row 1. Each row is checked against its own length, not a
  // common width.
  EXPECT_FALSE(m_cga.get_int_2d_data(atom, grid, 1, 3, &element));
  EXPECT_FALSE(m_cga.size_of_int_2d(atom, grid, 2, &length));
  // Still the 3 read from row 1, because asking for the missing row 2 does not touch it.
  EXPECT_EQ(length, 3u);

  // The size counts the elements of the vector. Each element is a list of bits with a length of
  // its own, so one element can hold two bits.
  ASSERT_TRUE(m_cga.set_size_of_flag_vec(atom, static_cast<CGA_FLAG_VEC_DATA_ENUM>(1), 1));
  EXPECT_TRUE(m_cga.set_flag_vec_data(atom, static_cast<CGA_FLAG_VEC_DATA_ENUM>(1), 0, {true, false}));
  std::vector<bool> bits;
  EXPECT_TRUE(m_cga.get_flag_vec_data(atom, static_cast<CGA_FLAG_VEC_DATA_ENUM>(1), 0, &bits));
  EXPECT_EQ(bits, (std::vector<bool>{true, false}));
}

TEST_F(CgaInterface, ValuesAKindCannotHoldAreRefused) {
  CDB_ATOM_NODE* atom = make(kLut, "lut");
  // LUT masks: at most six inputs, and no table bits above the 2^n meaningful ones.
  EXPECT_FALSE(m_cga.set_lutmask_data(atom, CGA_LUTMASK_LUT_MASK, 7, 0));
  // Two inputs give 2^2 = 4 table bits, so 0xF is the largest table. 0x10 sets bit 4 and is
  // refused rather than cut down.
  EXPECT_FALSE(m_cga.set_lutmask_data(atom, CGA_LUTMASK_LUT_MASK, 2, 0x10));
  // Six inputs use all 64 bits, so no bit is left over to refuse. A range check must treat this
  // case apart, because shifting a 64-bit value by 64 is undefined in C++.
  EXPECT_TRUE(m_cga.set_lutmask_data(atom, CGA_LUTMASK_LUT_MASK, 6, ~uint64_t{0}));
  // No inputs leave 2^0 = 1 table bit, so 1 is the largest table. This write also replaces the
  // six-input mask stored just before.
  EXPECT_TRUE(m_cga.set_lutmask_data(atom, CGA_LUTMASK_LUT_MASK, 0, 1));
  unsigned inputs = 9;
  uint64_t mask = 9;
  ASSERT_TRUE(m_cga.get_lutmask_data(atom, CGA_LUTMASK_LUT_MASK, &inputs, &mask));
  EXPECT_EQ(inputs, 0u);
  EXPECT_EQ(mask, 1u);
  // A time needs a unit.
  EXPECT_FALSE(m_cga.set_time_data(atom, CGA_TIME_VCO_FREQUENCY, BIG_TIME()));
  EXPECT_FALSE(m_cga.has_time_data(atom, CGA_TIME_VCO_FREQUENCY));
  // A flag set from a holder: a flag at or above the count would be lost.
  KTL_ENUM_FLAG flags(93);
  // A holder of 93 flags has positions 0 to 92, so this is the last one.
  flags.set(92u);
  flags.set(22u);
  EXPECT_TRUE(m_cga.set_flag_data(atom, CGA_FLAG_RAM_FLAGS, flags, 93));
  // A count of 92 covers positions 0 to 91. Flag 22 would fit but flag 92 would not, and the whole
  // write is refused instead of storing a part.
  EXPECT_FALSE(m_cga.set_flag_data(atom, CGA_FLAG_RAM_PORT_A_FLAGS, flags, 92));
  EXPECT_FALSE(m_cga.has_flag_data(atom, CGA_FLAG_RAM_PORT_A_FLAGS));
}

TEST_F(CgaInterface, HoldersReceiveTheValue) {
  CDB_ATOM_NODE* atom = make(kLut, "lut");
  KTL_ENUM_FLAG flags(93);
  flags.set(92u);
  flags.set(22u);
  ASSERT_TRUE(m_cga.set_flag_data(atom, CGA_FLAG_RAM_FLAGS, flags, 93));
  std::vector<bool> bits;
  ASSERT_TRUE(m_cga.get_flag_data(atom, CGA_FLAG_RAM_FLAGS, &bits));
  EXPECT_EQ(bits.size(), 93u) << "the flag count is kept";
  // The holder is made with the same count as the stored flags, so flag 92 has a place in it.
  KTL_ENUM_FLAG read(93);
  read.set(5u);  // replaced, not merged
  ASSERT_TRUE(m_cga.get_flag_data(atom, CGA_FLAG_RAM_FLAGS, &read));
  // Equality also proves that flag 5 is gone; a getter that merged bits would leave three flags
  // set.
  EXPECT_EQ(read, flags);

  // Static because the holders below keep a pointer to this table, so it must outlive them. The
  // later check compares that address.
  static const auto s_modes =
      platform::KTL_ENUM_TRANSLATOR::from_names("CGA_TEST_MODES", std::vector<const char*>{"OFF", "ON"});
  ASSERT_TRUE(s_modes.has_value());
  // Positions count from 0 in the list of names, so 1 is ON.
  KTL_ENUM_BASE mode(*s_modes, 1);
  ASSERT_TRUE(m_cga.set_enum_data(atom, CGA_ENUM_CLEAR_TYPE, mode));
  // Starts at OFF, so the name ON below can come only from the value that was read.
  KTL_ENUM_BASE out(*s_modes, 0);
  ASSERT_TRUE(m_cga.get_enum_data(atom, CGA_ENUM_CLEAR_TYPE, &out));
  EXPECT_STREQ(out.name(), "ON");
  EXPECT_EQ(out.get_translator(), &*s_modes) << "the holder keeps its table";

  // Differs from the stored mask in both input count and table, so a getter that fills in just one
  // of them is caught.
  CDB_LUTMASK lut(6, 0x1);
  ASSERT_TRUE(m_cga.set_lutmask_data(atom, CGA_LUTMASK_LUT_MASK, CDB_LUTMASK(2, 0x6)));
  ASSERT_TRUE(m_cga.get_lutmask_data(atom, CGA_LUTMASK_LUT_MASK, &lut));
  EXPECT_EQ(lut.get_num_inputs(), 2u);
  EXPECT_EQ(lut.get_value(), 0x6u);
}

TEST(CgaFamilies, OneInterfacePerFamilyAndScopedSelection) {
  // Kept only to compare at the end. The test makes no assumption about which interface, if any,
  // was selected earlier in the process.
  CGA_INTERFACE* before = cga_current_interface();
  {
    // Selects the family for the lifetime of this object. The destructor puts the previous choice
    // back, so scopes have to end in reverse order, which nested blocks ensure.
    platform::CGA_SCOPED_FAMILY family52(52);
    ASSERT_NE(family52.get(), nullptr);
    EXPECT_EQ(cga_current_interface(), family52.get());
    EXPECT_EQ(family52.get()->get_family(), 52);
    {
      platform::CGA_SCOPED_FAMILY family15(15);
      EXPECT_NE(family15.get(), family52.get());
      EXPECT_EQ(cga_current_interface()->get_family(), 15);
    }
    // The inner scope returns to the family that was current when it began, not to a fixed
    // default.
    EXPECT_EQ(cga_current_interface(), family52.get());
    EXPECT_EQ(cga_init_for(-1), nullptr);
    EXPECT_EQ(cga_current_interface(), family52.get()) << "a refused family leaves the choice";
    EXPECT_EQ(cga_init_for(52), family52.get()) << "one object per family number";
  }
  // Leaving the outer scope restores the first choice even though cga_init_for was called inside
  // it.
  EXPECT_EQ(cga_current_interface(), before);
}
