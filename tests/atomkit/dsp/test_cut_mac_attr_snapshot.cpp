// The attribute snapshot a legality check reads from: the same answers as the atom's store for
// every id (set, unset, out of range; atoms with no store, one value, many values, boxed values
// beside words), dropped by a write, one at a time on a thread.
#include <string>
#include <vector>

#include "atomkit/dsp/cut_mac_internal.h"
#include "dsp_fixture.h"

namespace dsp_test {
namespace {

class CutMacAttrSnapshot : public DSP_TEST {
 protected:
  platform::CGA_SCOPED_FAMILY m_family{DEV_FAMILY_DRAVON};
  CDB_ATOM_NODE* plain(const std::string& name) { return mac(CDB_ATOM_DRAVON_MAC_ENUM, name, {{DB_AX, 1}}, {{DB_RESULTA, 1}}); }

  // Every read the helpers make, with and without the snapshot, over ids around those set.
  static void expect_same_reads(const CDB_ATOM_NODE* atom, const std::vector<int>& ids) {
    struct READS {
      int enum_value;
      bool enum_present;
      unsigned uint_value;
      bool bool_value;
      bool bool_present;
    };
    auto read = [&](int id) {
      READS r{};
      r.enum_value = -7;
      r.enum_present = cut_mac::read_enum(atom, static_cast<CGA_ENUM_DATA_ENUM>(id), &r.enum_value);
      if (!r.enum_present) r.enum_value = cut_mac::get_enum(atom, static_cast<CGA_ENUM_DATA_ENUM>(id));
      r.uint_value = cut_mac::get_uint(atom, static_cast<CGA_UINT_DATA_ENUM>(id));
      r.bool_present = cut_mac::read_bool(atom, static_cast<CGA_BOOL_DATA_ENUM>(id), &r.bool_value);
      if (!r.bool_present) r.bool_value = cut_mac::get_bool(atom, static_cast<CGA_BOOL_DATA_ENUM>(id));
      return r;
    };
    std::vector<READS> from_store;
    for (int id : ids) from_store.push_back(read(id));
    const cut_mac::ATTR_SNAPSHOT snapshot(atom);
    ASSERT_EQ(cut_mac::ATTR_SNAPSHOT::of(atom), &snapshot);
    for (size_t i = 0; i < ids.size(); ++i) {
      SCOPED_TRACE(ids[i]);
      const READS r = read(ids[i]);
      EXPECT_EQ(r.enum_value, from_store[i].enum_value);
      EXPECT_EQ(r.enum_present, from_store[i].enum_present);
      EXPECT_EQ(r.uint_value, from_store[i].uint_value);
      EXPECT_EQ(r.bool_value, from_store[i].bool_value);
      EXPECT_EQ(r.bool_present, from_store[i].bool_present);
    }
  }
};

TEST_F(CutMacAttrSnapshot, ReadsAsTheStoreDoes) {
  struct CASE {
    const char* name;
    unsigned words;  // enum, uint and bool values set: ids 3, 10, 17, ... of each kind
    bool boxed;      // a text value beside them
  };
  const CASE cases[] = {
      {"no store", 0, false},  {"one value", 1, false},   {"a few", 5, false},
      {"a text only", 0, true}, {"many (past the inline table)", 60, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CDB_ATOM_NODE* atom = plain(c.name);
    std::vector<int> ids = {-1, 0, 1, 2, CGA_BOOL_DATA_MAX - 1, CGA_BOOL_DATA_MAX, CGA_UINT_DATA_MAX,
                            CGA_ENUM_DATA_MAX - 1, CGA_ENUM_DATA_MAX};
    if (c.words != 0 || c.boxed) {
      platform::CGA_ATOM_ATTRS& attrs = atom->ensure_attrs();
      for (unsigned i = 0; i < c.words; ++i) {
        const int id = static_cast<int>(3 + 7 * i);
        // Values that differ per kind; the enum's negative, the uint's above 2^31, a bool of 2.
        ASSERT_TRUE(attrs.set_word(platform::CGA_KIND_ENUM, id, static_cast<uint32_t>(-static_cast<int>(i) - 1)));
        ASSERT_TRUE(attrs.set_word(platform::CGA_KIND_UINT, id, 0x80000000u + i));
        ASSERT_TRUE(attrs.set_word(platform::CGA_KIND_BOOL, id, i % 2 == 0 ? 2 : 0));
        ASSERT_TRUE(attrs.set_word(platform::CGA_KIND_INT, id, 99));  // another word kind, never read here
        ids.push_back(id);
        ids.push_back(id + 1);
      }
      if (c.boxed) *attrs.emplace<std::string>(platform::CGA_KIND_STRING, 3) = "text";
    }
    expect_same_reads(atom, ids);
  }
}

TEST_F(CutMacAttrSnapshot, AWriteDropsItAndOneIsCurrentAtATime) {
  CDB_ATOM_NODE* a = plain("a");
  CDB_ATOM_NODE* other = plain("other");
  set_enum(a, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M18X18_FULL);
  set_enum(other, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M27X27);
  {
    const cut_mac::ATTR_SNAPSHOT outer(a);
    EXPECT_EQ(cut_mac::ATTR_SNAPSHOT::of(other), nullptr);
    {
      // A second one, of another atom, stays idle: the other atom is read from its store.
      const cut_mac::ATTR_SNAPSHOT inner(other);
      EXPECT_EQ(cut_mac::ATTR_SNAPSHOT::of(other), nullptr);
      EXPECT_EQ(cut_mac::ATTR_SNAPSHOT::of(a), &outer);
      EXPECT_EQ(cut_mac::get_enum(other, CGA_ENUM_OPERATION_MODE), CDB_MAC_MODE_M27X27);
    }
    EXPECT_EQ(cut_mac::ATTR_SNAPSHOT::of(a), &outer);
    EXPECT_EQ(cut_mac::get_enum(a, CGA_ENUM_OPERATION_MODE), CDB_MAC_MODE_M18X18_FULL);
    // The area's writer drops the snapshot: the new value is read, not the one taken.
    BASIC_MAC_ATOM_PARAM_MOD writer;
    writer.set_enum_param(a, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M18X18_SUMOF2);
    EXPECT_EQ(cut_mac::ATTR_SNAPSHOT::of(a), nullptr);
    EXPECT_EQ(cut_mac::get_enum(a, CGA_ENUM_OPERATION_MODE), CDB_MAC_MODE_M18X18_SUMOF2);
  }
  EXPECT_EQ(cut_mac::ATTR_SNAPSHOT::of(a), nullptr);
  const cut_mac::ATTR_SNAPSHOT again(a);
  EXPECT_EQ(cut_mac::ATTR_SNAPSHOT::of(a), &again);
  {
    BASIC_MAC_ATOM_PARAM_MOD writer;
    writer.set_bool_param(a, CGA_BOOL_AY_USE_SCAN_IN, true);
    EXPECT_EQ(cut_mac::ATTR_SNAPSHOT::of(a), nullptr);
    EXPECT_TRUE(cut_mac::get_bool(a, CGA_BOOL_AY_USE_SCAN_IN));
  }
}

}  // namespace
}  // namespace dsp_test
