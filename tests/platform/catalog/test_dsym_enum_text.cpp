// The texts of catalogue values for messages, dumps and files: a value's name, or its number where
// the table names none.
#include <gtest/gtest.h>

#include <string>

#include "platform/catalog/dsym_enum_text.h"

namespace {

TEST(DsymEnumText, NamesWhereTheTableHasOneNumbersElsewhere) {
  // Input port kinds end at 21651 (21652, their count, is "any port"); output kinds at 24807.
  EXPECT_EQ(dsym_enum_text(static_cast<DB_INPUT_PORT_TYPE>(12)), "DB_DATA_A");
  EXPECT_EQ(dsym_enum_text(static_cast<DB_INPUT_PORT_TYPE>(12), ENUM_STRING_REP_USER), "dataa");
  EXPECT_EQ(dsym_enum_text(static_cast<DB_INPUT_PORT_TYPE>(21651)), "DB_LM_QFBK1");
  EXPECT_EQ(dsym_enum_text(static_cast<DB_INPUT_PORT_TYPE>(21652)), "21652");
  EXPECT_EQ(dsym_enum_text(static_cast<DB_INPUT_PORT_TYPE>(30000), ENUM_STRING_REP_USER), "30000");
  EXPECT_EQ(dsym_enum_text(static_cast<DB_OUTPUT_PORT_TYPE>(9), ENUM_STRING_REP_USER), "combout");
  EXPECT_EQ(dsym_enum_text(static_cast<DB_OUTPUT_PORT_TYPE>(24807)), "DB_OPORT_PORTB_BYTENA_REG");
  EXPECT_EQ(dsym_enum_text(static_cast<DB_OUTPUT_PORT_TYPE>(24808)), "24808");
  EXPECT_EQ(dsym_enum_text(static_cast<DB_OUTPUT_PORT_TYPE>(-1)), "-1");
  // The global types run 0 .. 12, the delay chains name 8.
  EXPECT_EQ(dsym_enum_text(static_cast<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>(12), ENUM_STRING_REP_USER),
            "GLOBAL_12");
  EXPECT_EQ(dsym_enum_text(static_cast<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>(13), ENUM_STRING_REP_USER), "13");
  EXPECT_EQ(dsym_enum_text(static_cast<DB_DELAY_CHAIN_TYPE>(8), ENUM_STRING_REP_USER), "PAD TO CORE");
}

// Elements: 7 is LE_COMB, 8 lies between rows, 0 is invalid; none of them stops the run.
TEST(DsymEnumText, ElementsByNameOrNumber) {
  const int generic = dsym_get_generic_dev_element_enum();
  const struct {
    int value;
    std::string text;
  } rows[] = {{7, "LE_COMB"},
              {25, "RAM_UID"},
              {0, "INVALID"},
              {8, "8"},
              {-1, "-1"},
              {generic, std::to_string(generic)},
              {generic + 1, std::to_string(generic + 1)}};
  for (const auto& row : rows) EXPECT_EQ(dsym_dev_element_text(row.value), row.text) << row.value;
}

}  // namespace
