// Translators of the data enums and the value texts of enumeration and flag attributes.
#include <gtest/gtest.h>

#include <string>

#include "platform/catalog/cdb_ram_enums.h"
#include "platform/catalog/cga_translators.h"

namespace {

// Checks how attribute ids, their names and the texts of their values map to each other. Ids are
// turned into names, and names back into ids, by a translator for each attribute kind; values and
// flag bits are turned into text by separate functions that take an id and a number. Two spellings
// exist: the debug text is the enumerator's full name, the user text a short lower-case form.
// Names of ids read back from either spelling, while texts of values read back from the debug
// spelling only. The tests are tables of rows run through a loop and share no state.
TEST(CgaTranslators, NameIdsOfEveryKindAndFindThemAgain) {
  struct CASE {
    const platform::CGA_DATA_TRANSLATOR& translator;
    int id;
    const char* debug;
    const char* user;
  };
  const CASE cases[] = {
      {ktl_get_translator<CGA_BOOL_DATA_ENUM>(), CGA_BOOL_PLL_COMPENSATED, "CGA_BOOL_PLL_COMPENSATED", "pll_compensated"},
      {ktl_get_translator<CGA_ENUM_DATA_ENUM>(), CGA_ENUM_RAM_BLOCK_TYPE, "CGA_ENUM_RAM_BLOCK_TYPE", "ram_block_type"},
      {ktl_get_translator<CGA_FLAG_DATA_ENUM>(), CGA_FLAG_RAM_PORT_B_FLAGS, "CGA_FLAG_RAM_PORT_B_FLAGS",
       "ram_port_b_flags"},
      // An id without a row is named by its number in both forms.
      {ktl_get_translator<CGA_FLAG_DATA_ENUM>(), 3, "CGA_FLAG_DATA_3", "CGA_FLAG_DATA_3"},
      {ktl_get_translator<CGA_OBJECT_INT_DATA_ENUM>(), 42, "CGA_OBJECT_INT_DATA_42", "CGA_OBJECT_INT_DATA_42"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.debug);
    EXPECT_EQ(c.translator.get_debug_string(c.id), c.debug);
    EXPECT_EQ(c.translator.get_user_string(c.id), c.user);
    // Both spellings must lead back to the id, also when no row names it: 42 of the object int
    // kind becomes CGA_OBJECT_INT_DATA_42, and that text gives 42 again.
    EXPECT_EQ(c.translator.value_of(c.debug), c.id);
    EXPECT_EQ(c.translator.value_of(c.user), c.id);
  }
}

TEST(CgaTranslators, SizesAreTheKindsAndOutOfRangeIsNamedNothing) {
  const auto& strings = ktl_get_translator<CGA_STRING_DATA_ENUM>();
  EXPECT_EQ(strings.size(), 72);
  EXPECT_STREQ(strings.get_name(), "CGA_STRING_DATA_ENUM");
  // With a size of 72 the valid ids are 0 to 71, so 72 and -1 lie just past either end. They give
  // an empty text, unlike an id in range without a row, which gets a numbered name.
  EXPECT_EQ(strings.get_debug_string(72), "");
  EXPECT_EQ(strings.get_user_string(-1), "");
  // An unknown name is answered with the size, not with a negative number, so a caller has to
  // compare the result with size() before using it as an id.
  EXPECT_EQ(strings.value_of("no_such_attribute"), 72);
  EXPECT_EQ(ktl_get_translator<CGA_ENUM_VEC_DATA_ENUM>().size(), 9);
  // The count of kinds is one past the last kind. It still yields a translator, an empty one in
  // which no id is in range.
  EXPECT_EQ(platform::cga_data_translator(platform::CGA_KIND_COUNT).size(), 0);
}

TEST(CgaTranslators, EnumValueTexts) {
  struct CASE {
    int id;
    int value;
    bool ok;
    const char* debug;
    const char* user;
  };
  const CASE cases[] = {
      {CGA_ENUM_RAM_BLOCK_TYPE, CDB_RAM_BLOCK_TYPE_MEDIUM, true, "CDB_RAM_BLOCK_TYPE_MEDIUM", "medium"},
      {CGA_ENUM_RAM_TARGET_BLOCK_TYPE, CDB_RAM_BLOCK_TYPE_AUTO, true, "CDB_RAM_BLOCK_TYPE_AUTO", "auto"},
      {CGA_ENUM_RAM_PHYSICAL_PORT, CDB_RAM_PORT_NONE, true, "CDB_RAM_PORT_NONE", "none"},
      {CGA_ENUM_MIXED_PORT_FEED_THROUGH_MODE, CDB_RAM_FEED_THROUGH_DONT_CARE, true, "CDB_RAM_FEED_THROUGH_DONT_CARE",
       "dont_care"},
      // A value its enum does not name.
      {CGA_ENUM_RAM_BLOCK_TYPE, 9, false, "", ""},
      // An attribute without a value enum carries a plain number.
      {CGA_ENUM_EMIF_IO_MODE, 6, true, "6", "6"},
      {CGA_ENUM_EMIF_IO_MODE, -3, true, "-3", "-3"},
      // Outside the kind's range.
      {CGA_ENUM_DATA_MAX, 0, false, "", ""},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " = " << c.value);
    // The strings start out filled so that a refused value is seen to clear them: value 9 of the
    // RAM block type must leave both empty.
    std::string debug = "stale";
    std::string user = "stale";
    EXPECT_EQ(astr_get_enum_data_debug_string(static_cast<CGA_ENUM_DATA_ENUM>(c.id), c.value, &debug), c.ok);
    EXPECT_EQ(astr_get_enum_data_user_string(static_cast<CGA_ENUM_DATA_ENUM>(c.id), c.value, &user), c.ok);
    EXPECT_EQ(debug, c.debug);
    EXPECT_EQ(user, c.user);
  }
  std::string text;
  // The enum type of the argument selects the kind, so this is id 0 of the object kind and not id
  // 0 of CGA_ENUM_DATA_ENUM.
  EXPECT_TRUE(astr_get_enum_data_user_string(CGA_OBJECT_ENUM_DATA_ENUM(0), 4, &text));
  EXPECT_EQ(text, "4");
  // The std::string makes this a comparison of characters; two bare character pointers would be
  // compared by address.
  EXPECT_EQ(platform::cga_value_enum_name(platform::CGA_KIND_ENUM, CGA_ENUM_BIST_ENA), std::string("CDB_BIST_ENA_ENUM"));
  // A null enum name marks an attribute that carries a plain number, which is why 6 and -3 are
  // printed as digits in the rows above.
  EXPECT_EQ(platform::cga_value_enum_name(platform::CGA_KIND_ENUM, CGA_ENUM_EMIF_IO_MODE), nullptr);
  EXPECT_FALSE(platform::cga_enum_value_text(platform::CGA_KIND_BOOL, 0, 0, true, &text));
}

// The reverse: the debug text of a value reads as that value, a plain number for an attribute
// without a value enum exactly as it is written (no blank, no sign or digit of another form, nothing
// after it, nothing beyond an int), and every other text as no value.
TEST(CgaTranslators, EnumValuesFromTheirTexts) {
  // This number must not be the expected value of an accepted row, because it both marks the
  // refused rows and fills the output before each call.
  const int k_untouched = 12345;
  struct CASE {
    int id;
    const char* text;
    int value;  // k_untouched: refused
  };
  // The two ends of int are accepted and 2147483648, one above, is refused. The lowest value is
  // written as -2147483647 - 1 because 2147483648 alone does not fit an int and the minus sign is
  // applied only afterwards.
  const CASE cases[] = {
      {CGA_ENUM_RAM_BLOCK_TYPE, "CDB_RAM_BLOCK_TYPE_MEDIUM", CDB_RAM_BLOCK_TYPE_MEDIUM},
      {CGA_ENUM_RAM_BLOCK_TYPE, "medium", k_untouched},
      {CGA_ENUM_RAM_BLOCK_TYPE, "CDB_RAM_BLOCK_TYPE_MEDIUMx", k_untouched},
      {CGA_ENUM_RAM_BLOCK_TYPE, "2", k_untouched},
      {CGA_ENUM_EMIF_IO_MODE, "6", 6},
      {CGA_ENUM_EMIF_IO_MODE, "-3", -3},
      {CGA_ENUM_EMIF_IO_MODE, "0", 0},
      {CGA_ENUM_EMIF_IO_MODE, "2147483647", 2147483647},
      {CGA_ENUM_EMIF_IO_MODE, "-2147483648", -2147483647 - 1},
      {CGA_ENUM_EMIF_IO_MODE, "2147483648", k_untouched},
      {CGA_ENUM_EMIF_IO_MODE, "3x", k_untouched},
      {CGA_ENUM_EMIF_IO_MODE, " 3", k_untouched},
      {CGA_ENUM_EMIF_IO_MODE, "3 ", k_untouched},
      {CGA_ENUM_EMIF_IO_MODE, "", k_untouched},
      {CGA_ENUM_EMIF_IO_MODE, "-0", k_untouched},
      {CGA_ENUM_EMIF_IO_MODE, "+3", k_untouched},
      {CGA_ENUM_EMIF_IO_MODE, "03", k_untouched},
      {CGA_ENUM_DATA_MAX, "0", k_untouched},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " '" << c.text << "'");
    // Set anew for each row, so that a value read by an earlier row cannot pass for the result of
    // this one.
    int value = k_untouched;
    EXPECT_EQ(platform::cga_enum_value_from_text(platform::CGA_KIND_ENUM, c.id, c.text, &value),
              c.value != k_untouched);
    // For a refused text this checks that the output was left untouched, whereas the functions
    // that produce texts clear theirs on refusal.
    EXPECT_EQ(value, c.value);
  }
  int value = k_untouched;
  EXPECT_FALSE(platform::cga_enum_value_from_text(platform::CGA_KIND_BOOL, 0, "0", &value));
  // The text "1" would be readable for this attribute, so it is the null output alone that causes
  // the refusal.
  EXPECT_FALSE(platform::cga_enum_value_from_text(platform::CGA_KIND_ENUM, CGA_ENUM_EMIF_IO_MODE, "1", nullptr));
  EXPECT_EQ(value, k_untouched);
}

TEST(CgaTranslators, FlagBitTexts) {
  struct CASE {
    int id;
    int index;
    bool ok;
    std::string debug;
    std::string user;
  };
  // A flag is addressed by its bit number and not by a mask. Id 3 is the one the first test names
  // CGA_FLAG_DATA_3: it is in range but has no row, and its bits read as plain numbers too.
  const CASE cases[] = {
      {CGA_FLAG_RAM_FLAGS, CDB_RAM_DUAL_PORT, true, "CDB_RAM_DUAL_PORT", "dual_port"},
      {CGA_FLAG_RAM_PORT_A_FLAGS, CDB_RAM_REG_ADDRESS, true, "CDB_RAM_REG_ADDRESS", "reg_address"},
      {CGA_FLAG_RAM_FLAGS, 93, false, "", ""},  // beyond the RAM flags
      {CGA_FLAG_RAM_FLAGS, -1, false, "", ""},
      {3, 7, true, "7", "7"},                    // a flag set without named bits
      {4, 0, false, "", ""},                     // outside the kind's range
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " bit " << c.index);
    std::string debug = "stale";
    std::string user = "stale";
    EXPECT_EQ(astr_get_enum_index_debug_string(static_cast<CGA_FLAG_DATA_ENUM>(c.id), c.index, &debug), c.ok);
    EXPECT_EQ(astr_get_enum_index_user_string(static_cast<CGA_FLAG_DATA_ENUM>(c.id), c.index, &user), c.ok);
    EXPECT_EQ(debug, c.debug);
    EXPECT_EQ(user, c.user);
  }
}

}  // namespace
