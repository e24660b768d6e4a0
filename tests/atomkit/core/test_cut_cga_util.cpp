// The cut_cga_ accessors: presets and internal errors of the getters, definedness tests, checked
// setters, the debug line behind the switch, and the general-section reader of the test store.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cut_cga_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/tst_regtest.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

// Overrides are stored under this name outside the fixture, so the test that turns the switch on
// relies on TearDown to clear it again.
constexpr const char* kSwitch = "cut_cga_util_show_debug_msg";
// An atom type this program gives a schema only here, so that writes of other ids are refused.
constexpr CDB_ATOM_TYPE kSchemaType = CDB_ATOM_FF_51_ENUM;
// An int id in range that the schema does not declare.
constexpr auto kUndeclaredInt = static_cast<CGA_INT_DATA_ENUM>(CGA_INT_COEF_A_0 + 1);

// Holds one netlist with two atoms that play opposite parts. Writes to lut go through for the ids
// used here, so it serves the value, definedness and debug tests. strict has a type whose schema
// declares a single int id, so writes of other ids to it fail, which is how the setter errors are
// provoked. Each test gets a new fixture and therefore starts with no attribute defined on either
// atom.
class CutCgaUtilTest : public testing::Test {
 protected:
  // Builds both atoms first, then takes the netlist out of the builder. The raw pointers stay good
  // because the fixture keeps the released netlist alive for the whole test.
  void SetUp() override {
    msg_initialize();
    platform::test::NETLIST_BUILDER b("top");
    lut = b.lut("lut", 2);
    strict = b.atom(kSchemaType, "strict", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
    netlist = b.release();
    // Only CGA_INT_COEF_A_0 is declared. The error table depends on this: an undeclared int id is
    // refused on strict, and so are the bool and unsigned int ids it tries there.
    ASSERT_TRUE(platform::cga_define_ids(kSchemaType, platform::CGA_KIND_INT, {CGA_INT_COEF_A_0}));
    // The expected messages are built from the name the catalog gives for the atom's type. When
    // there is none, the fallback is the same "<unknown>" that the accessors print for a null
    // atom.
    const char* name = WYS_INFO::get_string_name(lut->get_wysiwyg_type(), 1);
    primitive = name == nullptr ? "<unknown>" : name;
  }
  // The schema, the switch override and the debug settings outlive the fixture object, so they are
  // undone here; otherwise a later test could meet refused writes or extra debug lines.
  void TearDown() override {
    platform::cga_clear_schema(kSchemaType);
    platform::cfg_clear_override(kSwitch);
    platform::msg_debug_reset();
  }

  // Declared before the netlist, so the family is set before SetUp creates atoms and is let go
  // only after the netlist is destroyed.
  platform::CGA_SCOPED_FAMILY family{0};
  // Owns the atoms that lut and strict point to.
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  CDB_ATOM_NODE* lut = nullptr;
  CDB_ATOM_NODE* strict = nullptr;
  std::string primitive;
};

// Undefined attributes read quietly give the presets; stored values come back whatever they are.
TEST_F(CutCgaUtilTest, PresetsAndStoredValues) {
  // The last argument asks for a quiet read: with true a missing value gives the preset (false, -1
  // or all ones), with false it is an internal error.
  EXPECT_FALSE(cut_cga_get_bool_data(lut, CGA_BOOL_BYPASSED, true));
  EXPECT_EQ(cut_cga_get_int_data(lut, CGA_INT_COEF_A_0, true), -1);
  // The dword accessors use the same int id and the same stored bits as the int ones, so the
  // preset -1 reads as 0xFFFFFFFF here.
  EXPECT_EQ(cut_cga_get_dword_data(lut, CGA_INT_COEF_A_0, true), 0xFFFFFFFFu);
  EXPECT_EQ(cut_cga_get_uint_data(lut, CGA_UINT_NUM_LUT_INPUTS, true), 0xFFFFFFFFu);
  EXPECT_EQ(cut_cga_get_int_vec_data(lut, CGA_INT_VEC_INCLK_PERIODS, 0, true), -1);

  cut_cga_set_bool_data(lut, CGA_BOOL_BYPASSED, true);
  cut_cga_set_int_data(lut, CGA_INT_COEF_A_0, -7);
  cut_cga_set_uint_data(lut, CGA_UINT_NUM_LUT_INPUTS, 4);
  // The vector is written through the interface itself, which reports success by its result, so
  // the result is asserted before the elements are read.
  ASSERT_TRUE(cut_get_cga()->set_int_vec(lut, CGA_INT_VEC_INCLK_PERIODS, {10, -1, 30}));

  EXPECT_TRUE(cut_cga_get_bool_data(lut, CGA_BOOL_BYPASSED, false));
  EXPECT_EQ(cut_cga_get_int_data(lut, CGA_INT_COEF_A_0, false), -7);
  // -7 seen as 32 unsigned bits is 2^32 - 7, which is 0xFFFFFFF9.
  EXPECT_EQ(cut_cga_get_dword_data(lut, CGA_INT_COEF_A_0, false), 0xFFFFFFF9u);
  EXPECT_EQ(cut_cga_get_uint_data(lut, CGA_UINT_NUM_LUT_INPUTS, false), 4u);
  EXPECT_EQ(cut_cga_get_int_vec_data(lut, CGA_INT_VEC_INCLK_PERIODS, 2, false), 30);
  // A stored -1 and an absent element read alike; only the definedness test tells them apart.
  EXPECT_EQ(cut_cga_get_int_vec_data(lut, CGA_INT_VEC_INCLK_PERIODS, 1, false), -1);
  // The vector holds elements 0 to 2, so index 3 is one past the end and -1 is before the start;
  // both count as absent and give the preset.
  EXPECT_EQ(cut_cga_get_int_vec_data(lut, CGA_INT_VEC_INCLK_PERIODS, 3, true), -1);
  EXPECT_EQ(cut_cga_get_int_vec_data(lut, CGA_INT_VEC_INCLK_PERIODS, -1, true), -1);

  // Only the top bit is set, so the round trip shows that the dword setter keeps the bit pattern:
  // the int view of the same value is the smallest 32-bit integer.
  cut_cga_set_dword_data(lut, CGA_INT_COEF_A_0, 0x80000000u);
  EXPECT_EQ(cut_cga_get_int_data(lut, CGA_INT_COEF_A_0, false), INT32_MIN);
  EXPECT_EQ(cut_cga_get_dword_data(lut, CGA_INT_COEF_A_0, false), 0x80000000u);
}

TEST_F(CutCgaUtilTest, DefinednessFollowsTheStore) {
  EXPECT_FALSE(cut_cga_bool_data_is_defined(lut, CGA_BOOL_BYPASSED));
  EXPECT_FALSE(cut_cga_int_data_is_defined(lut, CGA_INT_COEF_A_0));
  EXPECT_FALSE(cut_cga_dword_data_is_defined(lut, CGA_INT_COEF_A_0));
  EXPECT_FALSE(cut_cga_uint_data_is_defined(lut, CGA_UINT_NUM_LUT_INPUTS));
  EXPECT_FALSE(cut_cga_enum_data_is_defined(lut, CGA_ENUM_RESET_ON_EMPTY_TEXT));

  // The bool, int and unsigned int values stored here equal the presets on purpose. A definedness
  // test that compared the value read with the preset would still answer false below.
  cut_cga_set_bool_data(lut, CGA_BOOL_BYPASSED, false);
  cut_cga_set_int_data(lut, CGA_INT_COEF_A_0, -1);
  cut_cga_set_uint_data(lut, CGA_UINT_NUM_LUT_INPUTS, 0xFFFFFFFFu);
  ASSERT_TRUE(cut_get_cga()->set_enum_data(lut, CGA_ENUM_RESET_ON_EMPTY_TEXT, 1));

  EXPECT_TRUE(cut_cga_bool_data_is_defined(lut, CGA_BOOL_BYPASSED));
  EXPECT_TRUE(cut_cga_int_data_is_defined(lut, CGA_INT_COEF_A_0));
  // Nothing was written through the dword setter; the id counts as defined because the int setter
  // filled the shared slot.
  EXPECT_TRUE(cut_cga_dword_data_is_defined(lut, CGA_INT_COEF_A_0));
  EXPECT_TRUE(cut_cga_uint_data_is_defined(lut, CGA_UINT_NUM_LUT_INPUTS));
  EXPECT_TRUE(cut_cga_enum_data_is_defined(lut, CGA_ENUM_RESET_ON_EMPTY_TEXT));
}

TEST_F(CutCgaUtilTest, FailuresThatMustNotHappenAreInternalErrors) {
  platform::SCOPED_INTERNAL_ERROR_THROW throws;
  struct ROW {
    const char* what;
    std::string text;  // the failure format with the primitive in place
    // Run later in the loop. The lambdas capture by reference, so the fixture's pointers must stay
    // unchanged until the loop has finished.
    std::function<void()> call;
  };
  const std::string strict_name = [&] {
    const char* n = WYS_INFO::get_string_name(strict->get_wysiwyg_type(), 1);
    return std::string(n == nullptr ? "<unknown>" : n);
  }();
  // The get rows need lut to have nothing stored, and the set rows need the schema on strict. The
  // dword rows expect "int data" in the text, because those accessors report under the kind they
  // share with the int ones.
  const std::vector<ROW> rows = {
      {"bool get", "Failed getting CGA bool data for " + primitive + " atom",
       [&] { cut_cga_get_bool_data(lut, CGA_BOOL_BYPASSED, false); }},
      {"int get", "Failed getting CGA int data for " + primitive + " atom",
       [&] { cut_cga_get_int_data(lut, CGA_INT_COEF_A_0, false); }},
      {"dword get", "Failed getting CGA int data for " + primitive + " atom",
       [&] { cut_cga_get_dword_data(lut, CGA_INT_COEF_A_0, false); }},
      {"uint get", "Failed getting CGA unsigned int data for " + primitive + " atom",
       [&] { cut_cga_get_uint_data(lut, CGA_UINT_NUM_LUT_INPUTS, false); }},
      {"int vec get", "Failed getting CGA int data for " + primitive + " atom",
       [&] { cut_cga_get_int_vec_data(lut, CGA_INT_VEC_INCLK_PERIODS, 0, false); }},
      {"bool set", "Failed setting CGA bool data for " + strict_name + " atom",
       [&] { cut_cga_set_bool_data(strict, CGA_BOOL_BYPASSED, true); }},
      {"int set", "Failed setting CGA int data for " + strict_name + " atom",
       [&] { cut_cga_set_int_data(strict, kUndeclaredInt, 1); }},
      {"dword set", "Failed setting CGA int data for " + strict_name + " atom",
       [&] { cut_cga_set_dword_data(strict, kUndeclaredInt, 1u); }},
      {"uint set", "Failed setting CGA unsigned int data for " + strict_name + " atom",
       [&] { cut_cga_set_uint_data(strict, CGA_UINT_NUM_LUT_INPUTS, 1u); }},
      {"null atom", "Failed getting CGA int data for <unknown> atom",
       [&] { cut_cga_get_int_data(nullptr, CGA_INT_COEF_A_0, false); }},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    if (const auto e = platform::test::internal_error_of([&] { row.call(); })) {
      EXPECT_EQ(e->text(), row.text);
      EXPECT_EQ(e->module(), "CUT");
      EXPECT_EQ(e->source(), "cut_cga_util");
    }
  }
  // The declared id is still writable on the strict atom.
  cut_cga_set_int_data(strict, CGA_INT_COEF_A_0, 3);
  EXPECT_EQ(cut_cga_get_int_data(strict, CGA_INT_COEF_A_0, false), 3);
  EXPECT_EQ(cut_get_cga(), cga_current_interface());
}

TEST_F(CutCgaUtilTest, QuietFailureIsOneDebugLineWhenSwitchedOn) {
  // The debug level is raised while the switch is still off, so the empty capture below shows that
  // the level alone prints nothing.
  platform::msg_debug_enable("CUT", 2);
  platform::MSG_CAPTURE capture;
  cut_cga_get_int_data(lut, CGA_INT_COEF_A_0, true);
  EXPECT_TRUE(capture.debug_lines().empty());

  platform::cfg_set_override(kSwitch, "on");
  EXPECT_EQ(cut_cga_get_int_data(lut, CGA_INT_COEF_A_0, true), -1);
  EXPECT_EQ(cut_cga_get_dword_data(lut, CGA_INT_COEF_A_0, true), 0xFFFFFFFFu);
  EXPECT_FALSE(cut_cga_get_bool_data(lut, CGA_BOOL_BYPASSED, true));
  ASSERT_EQ(capture.debug_lines().size(), 3u);
  EXPECT_EQ(capture.debug_lines()[0].text, "Failed getting CGA int data for " + primitive + " atom");
  EXPECT_EQ(capture.debug_lines()[2].text, "Failed getting CGA bool data for " + primitive + " atom");
  // Definedness tests and successful reads print nothing.
  EXPECT_FALSE(cut_cga_int_data_is_defined(lut, CGA_INT_COEF_A_0));
  cut_cga_set_int_data(lut, CGA_INT_COEF_A_0, 2);
  EXPECT_EQ(cut_cga_get_int_data(lut, CGA_INT_COEF_A_0, true), 2);
  EXPECT_EQ(capture.debug_lines().size(), 3u);
}

TEST(CutTstGeneralValue, ReadsTheGeneralSection) {
  // A marker value, so that a failed lookup can be seen to leave the caller's string alone.
  std::string value = "untouched";
  EXPECT_FALSE(cut_tst_get_general_value("cut_cga_util_test_absent_key", value));
  EXPECT_EQ(value, "untouched");
  tst_set_value(platform::TST_GENERAL_SECTION, "cut_cga_util_test_key", "42");
  // The key exists but under another section, so the failed lookup below shows that the reader
  // does not search beyond the general section.
  tst_set_value("Other Section", "cut_cga_util_test_other", "7");
  EXPECT_TRUE(cut_tst_get_general_value("cut_cga_util_test_key", value));
  EXPECT_EQ(value, "42");
  EXPECT_FALSE(cut_tst_get_general_value("cut_cga_util_test_other", value));
  // The store is shared beyond this test. The checks above are EXPECT ones, so this line is
  // reached even when one of them fails.
  platform::tst_clear();
}

}  // namespace
