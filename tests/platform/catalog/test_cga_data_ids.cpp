// The attribute ids: kind sizes and words, fixed id numbers, name translation both ways.
#include <gtest/gtest.h>

#include <string>

#include "platform/catalog/cga_data_ids.h"

using platform::CGA_KIND;

// Numbers other parts of the system rely on; a renumbered row would break them silently.
static_assert(CGA_BOOL_BYPASSED == 5 && CGA_BOOL_PLL_COMPENSATED == 19 && CGA_BOOL_IS_LATCH == 625 &&
              CGA_BOOL_HAS_LATCH_INFO == 656 && CGA_BOOL_IOPLL_C_CNT_8_EVEN_DUTY_EN == 1084 &&
              CGA_BOOL_IO_12LANE_BLOCKED == 1178);
// Ids are numbered separately within each kind, so a bare number means nothing without its kind:
// 625 is CGA_BOOL_IS_LATCH above and CGA_INT_CMU_FPLL_M_CNT_DIV here.
static_assert(CGA_INT_PRIMARY_CLOCK == 128 && CGA_INT_COMPLEMENT_IO == 429 &&
              CGA_INT_IOPLL_C_CNT_8_PH_MUX_PRST == 591 && CGA_INT_CMU_FPLL_M_CNT_DIV == 625);
static_assert(CGA_UINT_NUM_LUT_INPUTS == 6 && CGA_UINT_ADDRESS_WIDTH == 128 &&
              CGA_UINT_FURTHER_ATOM_DELAY_CHAIN_1 == 449);
// The enum ids checked here run from 15 to 57355. Inserting or dropping a row between two checked
// ids shifts the later one and stops the build, before a test can run.
static_assert(CGA_ENUM_IO_STANDARD == 15 && CGA_ENUM_CLEAR_TYPE == 240 &&
              CGA_ENUM_REFCLK_IO_STANDARD == 57355);
static_assert(CGA_TIME_OUTPUT_CLOCK_FREQUENCY == 5 && CGA_TIME_IOPLL_T1_4 == 118 &&
              CGA_STRING_LATCH_TAIL_PORT == 41);
static_assert(CGA_BITVEC_PM_POWER_RAIL_K139 == 4630 && CGA_FLAG_RAM_PORT_B_FLAGS == 2 &&
              CGA_INT_VEC_INCLK_PERIODS == 2);
// cga_kind_of maps an id's enum type to its kind at compile time. A type that is no id enum, such
// as int, gives CGA_KIND_COUNT, which therefore doubles as the "no kind" value.
static_assert(platform::cga_kind_of<CGA_ENUM_DATA_ENUM> == platform::CGA_KIND_ENUM &&
              platform::cga_kind_of<int> == platform::CGA_KIND_COUNT);

TEST(CgaDataIds, KindSizesAndTextWords) {
  // One expected row per kind listed. size is written as a literal while data_max comes from the
  // header's enum, so the runtime size table and the enum's end marker are each held to the same
  // independent number. A null word means the kind has no text word.
  struct CASE {
    CGA_KIND kind;
    int size;
    int data_max;
    const char* word;
  };
  // A size is one past the last id: the 1261 for CGA_KIND_BOOL covers ids 0 to 1260. Adding an id
  // at the end of a kind changes its DATA_MAX, so the literal here has to change with it.
  const CASE cases[] = {
      {platform::CGA_KIND_BITVEC, 29956, CGA_BITVEC_DATA_MAX, "bitvec"},
      {platform::CGA_KIND_BOOL, 1261, CGA_BOOL_DATA_MAX, "bool"},
      {platform::CGA_KIND_ENUM, 57522, CGA_ENUM_DATA_MAX, "enum"},
      {platform::CGA_KIND_FLAG, 4, CGA_FLAG_DATA_MAX, "flag"},
      {platform::CGA_KIND_HDBID, 9, CGA_HDBID_DATA_MAX, "hdb_name_id"},
      {platform::CGA_KIND_INT, 637, CGA_INT_DATA_MAX, "int"},
      {platform::CGA_KIND_LUTMASK, 4, CGA_LUTMASK_DATA_MAX, "lutmask"},
      {platform::CGA_KIND_QWORD, 1, CGA_QWORD_DATA_MAX, "qword"},
      {platform::CGA_KIND_STRING, 72, CGA_STRING_DATA_MAX, "string"},
      {platform::CGA_KIND_TIME, 186, CGA_TIME_DATA_MAX, "time"},
      {platform::CGA_KIND_UINT, 2526, CGA_UINT_DATA_MAX, "uint"},
      {platform::CGA_KIND_OBJECT, 4, CGA_OBJECT_DATA_MAX, nullptr},
      {platform::CGA_KIND_ENUM_VEC, 9, CGA_ENUM_VEC_DATA_MAX, nullptr},
      {platform::CGA_KIND_INT_VEC, 35, CGA_INT_VEC_DATA_MAX, "int_vector"},
      {platform::CGA_KIND_POINTER, 8, CGA_POINTER_DATA_MAX, nullptr},
      {platform::CGA_KIND_ITERM_VEC, 5, CGA_ITERM_VEC_DATA_MAX, nullptr},
      {platform::CGA_KIND_OBJECT_VEC, 7, CGA_OBJECT_VEC_DATA_MAX, nullptr},
      {platform::CGA_KIND_OBJPTR_2D, 1, CGA_OBJPTR_2D_DATA_MAX, nullptr},
      {platform::CGA_KIND_OBJPTR_VEC, 4, CGA_OBJPTR_VEC_DATA_MAX, nullptr},
      {platform::CGA_KIND_OTERM_VEC, 2, CGA_OTERM_VEC_DATA_MAX, nullptr},
      {platform::CGA_KIND_UINT_VEC, 16, CGA_UINT_VEC_DATA_MAX, "uint_vector"},
      {platform::CGA_KIND_STRING_VEC, 16, CGA_STRING_VEC_DATA_MAX, "string_vector"},
      {platform::CGA_KIND_FLAG_VEC, 16, CGA_FLAG_VEC_DATA_MAX, "flag_vector"},
      {platform::CGA_KIND_INT_2D, 16, CGA_INT_2D_DATA_MAX, "int_2d"},
      {platform::CGA_KIND_OBJECT_BOOL, 10, CGA_OBJECT_BOOL_DATA_MAX, nullptr},
      {platform::CGA_KIND_OBJECT_ENUM, 22, CGA_OBJECT_ENUM_DATA_MAX, nullptr},
      {platform::CGA_KIND_OBJECT_ENUM_VEC, 2, CGA_OBJECT_ENUM_VEC_DATA_MAX, nullptr},
      {platform::CGA_KIND_OBJECT_FLOAT, 8, CGA_OBJECT_FLOAT_DATA_MAX, nullptr},
      {platform::CGA_KIND_OBJECT_HDBID, 4, CGA_OBJECT_HDBID_DATA_MAX, nullptr},
      {platform::CGA_KIND_OBJECT_INT, 43, CGA_OBJECT_INT_DATA_MAX, nullptr},
      {platform::CGA_KIND_OBJECT_INT_VEC, 16, CGA_OBJECT_INT_VEC_DATA_MAX, nullptr},
      {platform::CGA_KIND_OBJECT_STRING, 3, CGA_OBJECT_STRING_DATA_MAX, nullptr},
      {platform::CGA_KIND_OBJECT_UINT, 29, CGA_OBJECT_UINT_DATA_MAX, nullptr},
      {platform::CGA_KIND_OBJECT_OBJPTR, 3, CGA_OBJECT_OBJPTR_DATA_MAX, nullptr},
      {platform::CGA_KIND_OBJECT_OBJPTR_VEC, 1, CGA_OBJECT_OBJPTR_VEC_DATA_MAX, nullptr},
  };
  // Atom attributes and attribute-object fields together come in 36 kinds.
  EXPECT_EQ(platform::CGA_KIND_COUNT, 36);
  for (const CASE& c : cases) {
    // Puts the kind's name in the failure output, since the checks below would otherwise show only
    // numbers from an unknown row.
    SCOPED_TRACE(platform::cga_kind_enum_name(c.kind));
    EXPECT_EQ(platform::cga_kind_size(c.kind), c.size);
    EXPECT_EQ(c.data_max, c.size);
    // With no word there is nothing to translate back, so these kinds only have to report null,
    // and the reverse lookup is skipped.
    if (c.word == nullptr) {
      EXPECT_EQ(platform::cga_kind_text(c.kind), nullptr);
      continue;
    }
    EXPECT_STREQ(platform::cga_kind_text(c.kind), c.word);
    // Starts at a value that is no real kind, so a lookup that returned true without writing its
    // result would fail the comparison below.
    CGA_KIND back = platform::CGA_KIND_COUNT;
    ASSERT_TRUE(platform::cga_kind_from_text(c.word, &back));
    EXPECT_EQ(back, c.kind);
  }
  CGA_KIND kind = platform::CGA_KIND_TIME;
  // The name of a kind's enum type is accepted as well as its short word. kind begins as
  // CGA_KIND_TIME so that the change to CGA_KIND_LUTMASK shows the call wrote it.
  EXPECT_TRUE(platform::cga_kind_from_text("CGA_LUTMASK_DATA_ENUM", &kind));
  EXPECT_EQ(kind, platform::CGA_KIND_LUTMASK);
  // Part of a word does not match: "int_vector" is a word, "vector" alone is not.
  EXPECT_FALSE(platform::cga_kind_from_text("vector", &kind));
  EXPECT_FALSE(platform::cga_kind_from_text("", &kind));
  EXPECT_EQ(kind, platform::CGA_KIND_LUTMASK) << "a failed lookup leaves the out value";
  // Kinds outside the range are answered rather than rejected: size 0 for CGA_KIND_COUNT and a
  // null word for -1. A loop over the ids of CGA_KIND_COUNT thus runs zero times.
  EXPECT_EQ(platform::cga_kind_size(platform::CGA_KIND_COUNT), 0);
  EXPECT_EQ(platform::cga_kind_text(static_cast<CGA_KIND>(-1)), nullptr);
}

// Every id of every kind, named or not, translates to names that translate back to it.
TEST(CgaDataIds, EveryIdRoundTripsThroughBothNames) {
  for (int k = 0; k < platform::CGA_KIND_COUNT; ++k) {
    const auto kind = static_cast<CGA_KIND>(k);
    SCOPED_TRACE(platform::cga_kind_enum_name(kind));
    const int size = platform::cga_kind_size(kind);
    int named = 0;
    for (int id = 0; id < size; ++id) {
      const std::string debug = platform::cga_id_to_debug_name(kind, id);
      const std::string user = platform::cga_id_to_user_name(kind, id);
      // ASSERT leaves the whole test at the first bad id, so a broken table gives one failure
      // instead of tens of thousands; the kinds after it are then not checked.
      ASSERT_FALSE(debug.empty()) << id;
      ASSERT_FALSE(user.empty()) << id;
      ASSERT_EQ(platform::cga_id_from_name(kind, debug), id) << debug;
      // Translating back to the same id also proves that no two ids of a kind share a user name,
      // because a shared one could return only one of them.
      ASSERT_EQ(platform::cga_id_from_name(kind, user), id) << user;
      if (platform::cga_id_row(kind, id) != nullptr) ++named;
    }
    // Counting the ids that have a row, one by one, must agree with the length of the named list,
    // so the two views of the table cannot drift apart.
    EXPECT_EQ(static_cast<size_t>(named), platform::cga_named_ids(kind).size());
  }
}

TEST(CgaDataIds, NamesOfNamedAndUnnamedIds) {
  EXPECT_EQ(platform::cga_id_to_debug_name(platform::CGA_KIND_BOOL, CGA_BOOL_PLL_COMPENSATED),
            "CGA_BOOL_PLL_COMPENSATED");
  EXPECT_EQ(platform::cga_id_to_user_name(platform::CGA_KIND_BOOL, CGA_BOOL_PLL_COMPENSATED),
            "pll_compensated");
  EXPECT_EQ(platform::cga_id_to_user_name(platform::CGA_KIND_ENUM, CGA_ENUM_OPERAND_SOURCE_MAY),
            "operand_source_may");
  // A user name cannot be worked out by lower-casing the debug name: ENA becomes "enable" here, so
  // it has to come from the row.
  EXPECT_EQ(platform::cga_id_to_user_name(platform::CGA_KIND_UINT, CGA_UINT_BYTE_ENA_MASK_WIDTH),
            "byte_enable_mask_width");
  // Unnamed ids: one generated name for both forms.
  EXPECT_EQ(platform::cga_id_to_debug_name(platform::CGA_KIND_BOOL, 0), "CGA_BOOL_DATA_0");
  // The generated name keeps its upper-case form even when the user name is asked for.
  EXPECT_EQ(platform::cga_id_to_user_name(platform::CGA_KIND_ENUM, 9), "CGA_ENUM_DATA_9");
  EXPECT_EQ(platform::cga_id_to_debug_name(platform::CGA_KIND_INT_VEC, 0), "CGA_INT_VEC_DATA_0");
  // Outside the range there is no name.
  EXPECT_EQ(platform::cga_id_to_debug_name(platform::CGA_KIND_BOOL, CGA_BOOL_DATA_MAX), "");
  EXPECT_EQ(platform::cga_id_to_user_name(platform::CGA_KIND_BOOL, -1), "");
  EXPECT_EQ(platform::cga_id_to_debug_name(platform::CGA_KIND_COUNT, 0), "");
  // Id 0 is in range and has the generated name checked above, yet no row; a null row means
  // unnamed, not invalid.
  EXPECT_EQ(platform::cga_id_row(platform::CGA_KIND_BOOL, 0), nullptr);
}

// A failed lookup returns the kind's size, which is never a valid id because ids stop at size - 1.
// Callers can detect failure by comparing with the kind's DATA_MAX.
TEST(CgaDataIds, UnknownNamesGiveTheKindsSize) {
  struct CASE {
    CGA_KIND kind;
    std::string text;
    int expected;
  };
  // For CGA_KIND_BOOL, "CGA_BOOL_DATA_1260" gives 1260, the last id. "CGA_BOOL_DATA_1261" gives
  // 1261, but so would a parser with no range check, since the failure value is the same number;
  // the row for 1262, which must also give 1261, tells the two apart. The digits must be in the
  // exact form the generator writes, so signs, spaces and leading zeros fail. CGA_KIND_COUNT has
  // size 0, so its failure value is 0, which for real kinds is a valid id.
  const CASE cases[] = {
      {platform::CGA_KIND_BOOL, "", CGA_BOOL_DATA_MAX},
      {platform::CGA_KIND_BOOL, "nonsense", CGA_BOOL_DATA_MAX},
      {platform::CGA_KIND_BOOL, "PLL_COMPENSATED", CGA_BOOL_DATA_MAX},        // names are exact
      {platform::CGA_KIND_BOOL, "Pll_Compensated", CGA_BOOL_DATA_MAX},        // and case-sensitive
      {platform::CGA_KIND_BOOL, "CGA_INT_COMPLEMENT_IO", CGA_BOOL_DATA_MAX},  // another kind's name
      {platform::CGA_KIND_BOOL, "CGA_INT_DATA_5", CGA_BOOL_DATA_MAX},         // another kind's generated name
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_1261", CGA_BOOL_DATA_MAX},     // past the range
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_019", CGA_BOOL_DATA_MAX},      // leading zero
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_-1", CGA_BOOL_DATA_MAX},
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_", CGA_BOOL_DATA_MAX},
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_12x", CGA_BOOL_DATA_MAX},
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_99999999999", CGA_BOOL_DATA_MAX},
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_ 3", CGA_BOOL_DATA_MAX},
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_3 ", CGA_BOOL_DATA_MAX},
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_-0", CGA_BOOL_DATA_MAX},
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_+3", CGA_BOOL_DATA_MAX},
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_00", CGA_BOOL_DATA_MAX},
      // The last id of the range, and one past it.
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_" + std::to_string(CGA_BOOL_DATA_MAX - 1),
       CGA_BOOL_DATA_MAX - 1},
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_" + std::to_string(CGA_BOOL_DATA_MAX + 1), CGA_BOOL_DATA_MAX},
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_999999999", CGA_BOOL_DATA_MAX},  // nine digits, far past it
      {platform::CGA_KIND_ENUM, "CGA_ENUM_DATA_" + std::to_string(CGA_ENUM_DATA_MAX - 1),
       CGA_ENUM_DATA_MAX - 1},
      {platform::CGA_KIND_ENUM, "CGA_ENUM_DATA_" + std::to_string(CGA_ENUM_DATA_MAX), CGA_ENUM_DATA_MAX},
      {platform::CGA_KIND_ENUM, "CGA_ENUM_DATA_" + std::to_string(CGA_ENUM_DATA_MAX + 1), CGA_ENUM_DATA_MAX},
      {platform::CGA_KIND_INT, "CGA_INT_VEC_DATA_3", CGA_INT_DATA_MAX},  // a longer prefix is no number
      {platform::CGA_KIND_QWORD, "CGA_QWORD_DATA_1", CGA_QWORD_DATA_MAX},
      // The generated form is accepted for a named id too, and "0" is a number.
      {platform::CGA_KIND_BOOL, "CGA_BOOL_DATA_19", CGA_BOOL_PLL_COMPENSATED},
      {platform::CGA_KIND_QWORD, "CGA_QWORD_DATA_0", 0},
      {platform::CGA_KIND_COUNT, "CGA_BOOL_DATA_1", 0},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(platform::cga_id_from_name(c.kind, c.text), c.expected) << c.text;
  }
}

TEST(CgaDataIds, NamedIdsComeInValueOrder) {
  for (int k = 0; k < platform::CGA_KIND_COUNT; ++k) {
    const auto rows = platform::cga_named_ids(static_cast<CGA_KIND>(k));
    // Strictly less, so a duplicate value fails as well as a wrong order. Starting at 1 lets a
    // list of no rows or one row pass without a comparison.
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1].value, rows[i].value);
  }
  EXPECT_TRUE(platform::cga_named_ids(platform::CGA_KIND_COUNT).empty());
}

// The typed calls take the kind from their enum parameter, while cga_is_persistent takes the kind
// and a plain number, which lets the last check pass -1.
TEST(CgaDataIds, PersistenceFollowsTheRowOrTheKind) {
  EXPECT_TRUE(cga_is_bool_persistent(CGA_BOOL_PLL_COMPENSATED));
  EXPECT_TRUE(cga_is_bool_persistent(static_cast<CGA_BOOL_DATA_ENUM>(0)));  // unnamed: the kind's default
  EXPECT_TRUE(cga_is_int_2d_persistent(static_cast<CGA_INT_2D_DATA_ENUM>(3)));
  EXPECT_FALSE(platform::cga_is_persistent(platform::CGA_KIND_POINTER, 0));  // addresses never are
  // Ids outside the range count as not persistent, at both ends: the size itself here and -1
  // below. The kind's default applies only to unnamed ids within the range.
  EXPECT_FALSE(cga_is_bool_persistent(CGA_BOOL_DATA_MAX));
  EXPECT_FALSE(platform::cga_is_persistent(platform::CGA_KIND_UINT, -1));
}
