// Families, traits and the device enumerations keep the numbers per-family code compares by
// value; base families, traits and texts come from the tables.
#include <gtest/gtest.h>

#include <set>

#include "platform/device/dev_enums.h"
#include "platform/device/dev_family_manager.h"

namespace {

// Pins the numeric values of families, traits and other device enumerations, then checks the
// lookups built on them: family to base family, family to traits, and value to text and back.
// Fixed numbers are compared through a cast to int, so an enumerator inserted or moved shows up
// here before code that compares by number goes wrong. The lookups are also given values no table
// holds, which must produce a neutral answer such as false, INVALID, an empty text or -1. The
// tests share no state; each builds its own DEV_FAMILY_MANAGER where it needs one.
TEST(DevFamilies, NumbersAreTheDatabaseNumbers) {
  const std::pair<DEV_FAMILY_ENUM, int> fixed[] = {
      {DEV_FAMILY_INVALID, 0},      {DEV_FAMILY_DRAVON, 15},     {DEV_FAMILY_HALVRIN, 29},
      {DEV_FAMILY_YULDRIN, 44},     {DEV_FAMILY_PELGAR, 52},     {DEV_FAMILY_TAVIK10GX, 54},
      {DEV_FAMILY_DURROW, 39},      {DEV_FAMILY_DURROW_II, 40},  {DEV_FAMILY_DURROW_C, 71},
      {DEV_FAMILY_DURROW_II_C, 70}, {DEV_FAMILY_HALVRIN_RK, 67},
  };
  // The debug text names the enumerator in a failure, which a bare number would not.
  for (const auto& [family, number] : fixed)
    EXPECT_EQ(static_cast<int>(family), number) << dstr_get_debug_string(family);
  // Every number per-family code branches on is a family.
  for (int number : {3,  7,  8,  9,  12, 15, 18, 19, 28, 29, 38, 39, 40, 42,
                     44, 45, 46, 47, 48, 49, 52, 54, 58, 62, 66, 67, 70, 71}) {
    EXPECT_TRUE(DEV_FAMILY_MANAGER().is_real_family(static_cast<DEV_FAMILY_ENUM>(number))) << number;
  }
  // GENERIC is the last enumerator before MAX, yet it is not a real family, and neither is
  // INVALID. 16 lies between the real numbers 15 and 18 and is refused too, so a range check alone
  // could not answer this.
  EXPECT_EQ(DEV_FAMILY_MAX, DEV_FAMILY_GENERIC + 1);
  EXPECT_FALSE(DEV_FAMILY_MANAGER().is_real_family(DEV_FAMILY_GENERIC));
  EXPECT_FALSE(DEV_FAMILY_MANAGER().is_real_family(DEV_FAMILY_INVALID));
  EXPECT_FALSE(DEV_FAMILY_MANAGER().is_real_family(static_cast<DEV_FAMILY_ENUM>(16)));
}

TEST(DevFamilies, BaseFamilies) {
  const DEV_FAMILY_MANAGER families;
  for (DEV_FAMILY_ENUM family :
       {DEV_FAMILY_DRAVON, DEV_FAMILY_TAVIK10GX, DEV_FAMILY_HALVRIN, DEV_FAMILY_PELGAR}) {
    EXPECT_EQ(families.get_base_family_enum(family), family);
  }
  // A family with a separate base answers with that base, here DURROW_C with DURROW. INVALID and a
  // number past the enumeration, such as 500, both give INVALID.
  EXPECT_EQ(families.get_base_family_enum(DEV_FAMILY_DURROW_C), DEV_FAMILY_DURROW);
  EXPECT_EQ(families.get_base_family_enum(DEV_FAMILY_DURROW_II_C), DEV_FAMILY_DURROW_II);
  EXPECT_EQ(families.get_base_family_enum(DEV_FAMILY_INVALID), DEV_FAMILY_INVALID);
  EXPECT_EQ(families.get_base_family_enum(static_cast<DEV_FAMILY_ENUM>(500)), DEV_FAMILY_INVALID);
  // A base family is a family whose own base is itself.
  for (DEV_FAMILY_ENUM family : families.get_families()) {
    // Taking the base a second time changes nothing, so one lookup is enough and callers need not
    // follow a chain.
    const DEV_FAMILY_ENUM base = families.get_base_family_enum(family);
    EXPECT_TRUE(families.is_real_family(base));
    EXPECT_EQ(families.get_base_family_enum(base), base);
  }
}

TEST(DevFamilies, TraitsComeFromTheTraitTable) {
  const DEV_FAMILY_MANAGER families;
  const std::pair<DEV_FAMILY_TRAIT_ENUM, int> fixed[] = {
      {DEV_FAMILY_TRAIT_HAS_RCF_SUPPORT, 39},
      {DEV_FAMILY_TRAIT_HAS_VIRTUAL_PINS, 53},
      {DEV_FAMILY_TRAIT_MAC_USES_18_BIT_ELEMENTS, 113},
      {DEV_FAMILY_TRAIT_HAS_PLL_COMPUTATION, 131},
      {DEV_FAMILY_TRAIT_HAS_SELECTABLE_CORE_VOLTAGE, 194},
  };
  for (const auto& [trait, number] : fixed) EXPECT_EQ(static_cast<int>(trait), number);
  EXPECT_TRUE(families.test_trait_of(DEV_FAMILY_PELGAR, DEV_FAMILY_TRAIT_HAS_CGA_SUPPORT));
  // The same trait is true for DRAVON and false for PELGAR, so an answer that ignored the family
  // would fail one of the two.
  EXPECT_TRUE(families.test_trait_of(DEV_FAMILY_DRAVON, DEV_FAMILY_TRAIT_MAC_USES_18_BIT_ELEMENTS));
  EXPECT_FALSE(families.test_trait_of(DEV_FAMILY_PELGAR, DEV_FAMILY_TRAIT_MAC_USES_18_BIT_ELEMENTS));
  EXPECT_FALSE(families.test_trait_of(DEV_FAMILY_ARDEN, DEV_FAMILY_TRAIT_HAS_CGA_SUPPORT));
  EXPECT_TRUE(families.has_new_ddb_support(DEV_FAMILY_HALVRIN));
  // Values outside the tables answer false instead of reading past them.
  EXPECT_FALSE(families.test_trait_of(static_cast<DEV_FAMILY_ENUM>(-1), DEV_FAMILY_TRAIT_HAS_CGA_SUPPORT));
  EXPECT_FALSE(families.test_trait_of(DEV_FAMILY_PELGAR, static_cast<DEV_FAMILY_TRAIT_ENUM>(100000)));
  // MAX is one past the last family, the nearest value above the table.
  EXPECT_FALSE(families.test_trait_of(DEV_FAMILY_MAX, DEV_FAMILY_TRAIT_HAS_CGA_SUPPORT));
  const auto traits = families.get_traits_of(DEV_FAMILY_PELGAR);
  // The order is checked apart from the content: traits come in ascending order of their values.
  EXPECT_TRUE(std::is_sorted(traits.begin(), traits.end()));
  EXPECT_NE(std::find(traits.begin(), traits.end(), DEV_FAMILY_TRAIT_HAS_CGA_SUPPORT), traits.end());
}

TEST(DevFamilies, TextsBothWays) {
  EXPECT_EQ(dstr_get_user_string(DEV_FAMILY_PELGAR), "Pelgar");
  EXPECT_EQ(dstr_get_user_string(DEV_FAMILY_TAVIK10GX), "Tavik 10 GX");
  EXPECT_EQ(dstr_get_debug_string(DEV_FAMILY_PELGAR), "DEV_FAMILY_PELGAR");
  EXPECT_EQ(dstr_get_user_string(static_cast<DEV_FAMILY_ENUM>(16)), "");
  DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
  // Symbol, enumerator name and user text all lead to the family, and the letter case of the
  // symbol does not matter.
  for (const char* text : {"PELGAR", "pelgar", "DEV_FAMILY_PELGAR", "Pelgar"}) {
    // Reset for each text, so a lookup that returns true without writing cannot pass on the value
    // left by the text before.
    family = DEV_FAMILY_INVALID;
    EXPECT_TRUE(dstr_get_family_by_string(text, &family)) << text;
    EXPECT_EQ(family, DEV_FAMILY_PELGAR) << text;
  }
  // A value other than INVALID shows whether a failed lookup touches the output. "Pelgarx" begins
  // with a known text and still fails, so the whole text has to match.
  family = DEV_FAMILY_DRAVON;
  EXPECT_FALSE(dstr_get_family_by_string("Pelgarx", &family));
  EXPECT_FALSE(dstr_get_family_by_string("", &family));
  EXPECT_EQ(family, DEV_FAMILY_DRAVON) << "a failed lookup leaves the value";
  EXPECT_TRUE(dstr_exists_family_by_string("Tavik 10 GX"));

  DEV_IO_STANDARD_ENUM standard = DEV_IO_STANDARD_INVALID;
  // The lookup takes the user text: "1.8 V" leads to LVCMOS_18, number 12.
  EXPECT_TRUE(dstr_get_io_standard_by_string("1.8 V", &standard));
  EXPECT_EQ(standard, DEV_IO_STANDARD_LVCMOS_18);
  EXPECT_EQ(static_cast<int>(DEV_IO_STANDARD_LVCMOS_18), 12);
  EXPECT_EQ(static_cast<int>(DEV_IO_STANDARD_NONE), 1);
  EXPECT_EQ(static_cast<int>(DEV_IO_STANDARD_MAX), 172);
  EXPECT_EQ(static_cast<int>(DEV_OCT_IMPEDANCE_MATCHING_MAX), 56);
  EXPECT_EQ(dstr_get_debug_string(static_cast<DEV_OCT_IMPEDANCE_MATCHING_ENUM>(14)), "SERIES_34_OHMS_WITH_CALIBRATION");
  // Unlike the lookups above, this one returns the value instead of writing it through a pointer.
  // It accepts lower case, and 25 is the 34 ohms without calibration, where 14 is the same with
  // it.
  EXPECT_EQ(dstr_get_dev_oct_impedance_matching_enum_by_string("series_34_ohms_without_calibration"), 25);
  EXPECT_FALSE(dstr_exists_dev_oct_impedance_matching_enum_by_string("SERIES_35_OHMS"));
  // Text and number are independent: S2 reads "2" but has the number 6.
  EXPECT_EQ(dstr_get_user_string(DEV_SPEED_S2), "2");
  EXPECT_EQ(static_cast<int>(DEV_SPEED_S2), 6);
  EXPECT_EQ(dstr_get_user_string(DEV_TEMPERATURE_INDUSTRIAL), "Industrial");
  EXPECT_EQ(static_cast<int>(DEV_TEMPERATURE_MILITARY), 5);
  EXPECT_EQ(static_cast<int>(DEV_POWER_SUPPLY_VCC), 21);
  EXPECT_EQ(static_cast<int>(DEV_DEVICE_TRAIT_USES_DSP_FROM_PREVIOUS_FAMILY), 39);
  EXPECT_EQ(static_cast<int>(DEV_PART_TRAIT_SUPPORTS_SIMPLE_QUAD_PORT), 32);
  // The result is in millivolts. 0 stands for no voltage and -1 for a value that is no voltage
  // enumerator, so callers can tell the two apart.
  EXPECT_EQ(dstr_voltage_mv(DEV_VOLTAGE_V0_85), 850);
  EXPECT_EQ(dstr_voltage_mv(DEV_VOLTAGE_NONE), 0);
  EXPECT_EQ(dstr_voltage_mv(static_cast<DEV_VOLTAGE_ENUM>(1000)), -1);
}

// Rail names and voltage-option kinds: the bare symbol is the debug text (it makes variable names);
// options answer by symbol, enumerator name or user text. Each table is dense from 0.
TEST(DevFamilies, RailNamesAndVoltageOptions) {
  EXPECT_EQ(dstr_get_debug_string(DEV_POWER_TYPE_NAME_VCCERAM), "VCCERAM");
  EXPECT_EQ(dstr_get_user_string(DEV_POWER_TYPE_NAME_VCCIO_CFG), "VCCIO_CFG");
  EXPECT_EQ(dstr_get_debug_string(DEV_VOLTAGE_OPTION_TYPE_CORE_VOLTAGE_SCHEME), "CORE_VOLTAGE_SCHEME");
  EXPECT_EQ(dstr_get_user_string(DEV_VOLTAGE_OPTION_TYPE_MEMORY_VOLTAGE_SCHEME), "Memory voltage scheme");
  EXPECT_EQ(dstr_get_debug_string(DEV_VOLTAGE_OPTION_ADAPTIVE), "DEV_VOLTAGE_OPTION_ADAPTIVE");
  EXPECT_EQ(dstr_get_user_string(DEV_VOLTAGE_OPTION_SEPARATE), "Separate");
  EXPECT_EQ(dstr_get_debug_string(DEV_VOLTAGE_OPTION_NONE), "");
  // NONE means that there is no option. It has an empty debug text, and neither "NONE" nor the
  // empty text is known as a name.
  const struct {
    const char* text;
    bool known;
    DEV_VOLTAGE_OPTION_ENUM option;
  } cases[] = {{"FIXED", true, DEV_VOLTAGE_OPTION_FIXED},          {"shared", true, DEV_VOLTAGE_OPTION_SHARED},
               {"DEV_VOLTAGE_OPTION_SEPARATE", true, DEV_VOLTAGE_OPTION_SEPARATE},
               {"Adaptive", true, DEV_VOLTAGE_OPTION_ADAPTIVE}, {"ADAPTIVE2", false, DEV_VOLTAGE_OPTION_NONE},
               {"", false, DEV_VOLTAGE_OPTION_NONE},             {"NONE", false, DEV_VOLTAGE_OPTION_NONE}};
  for (const auto& c : cases) {
    // The exists and get lookups must agree on each text. A refused text has to leave NONE here,
    // the same value its row expects.
    DEV_VOLTAGE_OPTION_ENUM option = DEV_VOLTAGE_OPTION_NONE;
    EXPECT_EQ(dstr_exists_dev_voltage_option_enum_by_string(c.text), c.known) << c.text;
    EXPECT_EQ(dstr_get_voltage_option_by_string(c.text, &option), c.known) << c.text;
    EXPECT_EQ(option, c.option) << c.text;
  }
  // The three validity checks have one signature, so plain function pointers let a single loop
  // test both ends of each table: -1 and end are refused, 0 and end - 1 accepted.
  const struct {
    bool (*valid)(int);
    int end;
  } tables[] = {{dstr_is_valid_power_type_name, DEV_POWER_TYPE_NAME_END},
                {dstr_is_valid_voltage_option_type, DEV_VOLTAGE_OPTION_TYPE_END},
                {dstr_is_valid_voltage_option, DEV_VOLTAGE_OPTION_END}};
  for (const auto& t : tables) {
    EXPECT_FALSE(t.valid(-1));
    EXPECT_TRUE(t.valid(0));
    EXPECT_TRUE(t.valid(t.end - 1));
    EXPECT_FALSE(t.valid(t.end));
  }
  // With these ends the valid numbers are 0 to 11 for rail names, 0 to 4 for option kinds and 0 to
  // 3 for options.
  EXPECT_EQ(static_cast<int>(DEV_POWER_TYPE_NAME_END), 12);
  EXPECT_EQ(static_cast<int>(DEV_VOLTAGE_OPTION_TYPE_END), 5);
  EXPECT_EQ(static_cast<int>(DEV_VOLTAGE_OPTION_END), 4);
}

}  // namespace
