// Atom kinds, flag-bit legality, atom definitions and the WYSIWYG mapping of atom types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/catalog/cdb_atom_definitions.h"

namespace {

// Checks the tables that describe atom types: the kinds a type has, the basic type behind it, the
// flag bits it may carry, and its match among the WYSIWYG primitives. A set of kinds is a bit mask
// with one bit per kind number, built here by kinds and returned by cdb_atom_type_kinds.
// Definitions come from one shared instance, and a translator leads from primitives back to atom
// types. Numbers without a row, such as type 13, are tried as well; they give an empty set, null,
// false or the enum's past-the-end value.
CDB_ATOM_KIND_SET kinds(std::initializer_list<CDB_ATOM_KIND> list) {
  CDB_ATOM_KIND_SET set = 0;
  for (CDB_ATOM_KIND kind : list) set |= CDB_ATOM_KIND_SET{1} << kind;
  return set;
}

TEST(AtomKinds, KindsOfTypesFollowTheirRoles) {
  struct CASE {
    CDB_ATOM_TYPE type;
    // Kinds named in neither has nor lacks are not checked, so a type can gain a further kind
    // without its row failing.
    CDB_ATOM_KIND_SET has;
    CDB_ATOM_KIND_SET lacks;
  };
  // Narrow kinds come together with their broad one: an MLAB is both RAM and LUTRAM, while a RAM
  // block is RAM only. The lacks column mostly names the neighbour a type is easily confused with.
  const CASE cases[] = {
      {CDB_ATOM_BLACKBOX_ENUM, kinds({CDB_KIND_BOX}), kinds({CDB_KIND_BOUNDARY_PORT, CDB_KIND_DYNAMIC})},
      {CDB_ATOM_BOUNDARY_PORT_ENUM, kinds({CDB_KIND_BOUNDARY_PORT}), kinds({CDB_KIND_BOX})},
      {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, kinds({CDB_KIND_LCELL, CDB_KIND_LCELL_COMB}), kinds({CDB_KIND_FF})},
      {CDB_ATOM_PELGAR_LCELL_COMB_ENUM, kinds({CDB_KIND_LCELL, CDB_KIND_LCELL_COMB}), kinds({CDB_KIND_RAM})},
      {CDB_ATOM_DRAVON_FF_ENUM, kinds({CDB_KIND_FF}), kinds({CDB_KIND_LCELL_COMB, CDB_KIND_PIN})},
      {CDB_ATOM_DRAVON_MLAB_ENUM, kinds({CDB_KIND_RAM, CDB_KIND_LUTRAM}), kinds({CDB_KIND_LCELL})},
      {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, kinds({CDB_KIND_RAM}), kinds({CDB_KIND_LUTRAM})},
      // The other RAM types: the Pelgar block RAM, the MLABs of Pelgar and Halvrin and type 87, and
      // the two EC types, RAM/CAM atoms whose high address bits the assembler treats specially.
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, kinds({CDB_KIND_RAM}), kinds({CDB_KIND_LUTRAM})},
      {CDB_ATOM_PELGAR_MLAB_ENUM, kinds({CDB_KIND_RAM, CDB_KIND_LUTRAM}), kinds({CDB_KIND_LCELL})},
      {CDB_ATOM_HALVRIN_MLAB_ENUM, kinds({CDB_KIND_RAM, CDB_KIND_LUTRAM}), kinds({CDB_KIND_LCELL})},
      {CDB_ATOM_LUTRAM_87_ENUM, kinds({CDB_KIND_RAM, CDB_KIND_LUTRAM}), kinds({CDB_KIND_LCELL})},
      {CDB_ATOM_EC_64_ENUM, kinds({CDB_KIND_RAM}), kinds({CDB_KIND_LUTRAM})},
      {CDB_ATOM_EC_88_ENUM, kinds({CDB_KIND_RAM}), kinds({CDB_KIND_LUTRAM})},
      {CDB_ATOM_DRAVON_IO_PAD_ENUM, kinds({CDB_KIND_PIN, CDB_KIND_IO_PAD}), kinds({CDB_KIND_IO_IBUF})},
      {CDB_ATOM_DRAVON_IO_IBUF_ENUM, kinds({CDB_KIND_IO_IBUF}), kinds({CDB_KIND_IO_OBUF, CDB_KIND_PIN})},
      {CDB_ATOM_IO_OBUF_44_ENUM, kinds({CDB_KIND_IO_OBUF}), kinds({CDB_KIND_IO_IBUF})},
      {CDB_ATOM_FP_MAC_57_ENUM, kinds({CDB_KIND_MAC, CDB_KIND_FP_MAC}), kinds({CDB_KIND_RAM})},
      {CDB_ATOM_HALVRIN_IOPLL_ENUM, kinds({CDB_KIND_PLL, CDB_KIND_IOPLL}), kinds({CDB_KIND_HSSI_PLL})},
      {CDB_ATOM_DRAVON_CMU_FPLL_ENUM, kinds({CDB_KIND_PLL, CDB_KIND_CMU_FPLL}), kinds({CDB_KIND_IOPLL})},
      {CDB_ATOM_HSSI_PMA_CDR_PLL_358_ENUM, kinds({CDB_KIND_PLL, CDB_KIND_HSSI_PLL}), kinds({CDB_KIND_IOPLL})},
      {CDB_ATOM_HSSI_PMA_RX_BUF_363_ENUM, kinds({CDB_KIND_XCVR_RX_PMA}), kinds({CDB_KIND_XCVR_TX_PMA})},
      {CDB_ATOM_PELGAR_REFCLK_INPUT_ENUM, kinds({CDB_KIND_REFCLK}), kinds({CDB_KIND_PLL})},
      {CDB_ATOM_PSEUDO_DIFF_OUT_70_ENUM, kinds({CDB_KIND_PSEUDO_DIFF_OUT}), kinds({CDB_KIND_IO_OBUF})},
      {CDB_ATOM_VELMORAV_PLL_ENUM, kinds({CDB_KIND_PLL, CDB_KIND_GENERIC}), kinds({CDB_KIND_IOPLL})},
  };
  for (const CASE& c : cases) {
    const CDB_ATOM_KIND_SET set = cdb_atom_type_kinds(c.type);
    // Masking with has and comparing with has demands every listed bit; the check after it demands
    // that no bit of lacks is set.
    EXPECT_EQ(set & c.has, c.has) << cdb_atom_type_name(c.type);
    EXPECT_EQ(set & c.lacks, 0u) << cdb_atom_type_name(c.type);
  }
  EXPECT_TRUE(cdb_atom_type_has_kind(CDB_ATOM_DRAVON_FF_ENUM, CDB_KIND_FF));
  // The empty set stands for an unknown type, so code that tests for a kind gets no without a
  // separate validity check.
  EXPECT_EQ(cdb_atom_type_kinds(static_cast<CDB_ATOM_TYPE>(13)), 0u) << "no atom type 13";
  EXPECT_STREQ(cdb_atom_kind_name(CDB_KIND_LCELL_COMB), "LCELL_COMB");
  EXPECT_EQ(cdb_atom_kind_name(CDB_KIND_COUNT), nullptr);
}

TEST(AtomKinds, BasicTypesOfTypes) {
  EXPECT_EQ(cdb_get_atom_basic_type(CDB_ATOM_BLACKBOX_ENUM), CDB_ATOM_BASIC_HIERARCHY);
  EXPECT_EQ(cdb_get_atom_basic_type(CDB_ATOM_BOUNDARY_PORT_ENUM), CDB_ATOM_BASIC_BOUNDARY_PORT);
  EXPECT_EQ(cdb_get_atom_basic_type(CDB_ATOM_DRAVON_FF_ENUM), CDB_ATOM_FF_ENUM);
  // The basic type is given as a bare number, so this also fails if the enumerator's value moves.
  // Types and basic types are numbered separately: this type is 380 and its basic type 199.
  EXPECT_EQ(cdb_get_atom_basic_type(CDB_ATOM_DRAVON_IOPLL_ENUM), 199);
  EXPECT_EQ(cdb_get_atom_basic_type(CDB_ATOM_DRAVON_CMU_FPLL_ENUM), CDB_ATOM_CMU_FPLL_ENUM);
  EXPECT_EQ(cdb_get_atom_basic_type(CDB_ATOM_FP_MAC_57_ENUM), 36);
  EXPECT_EQ(cdb_get_atom_basic_type(CDB_ATOM_DRAVON_IO_IBUF_ENUM), 203);
  EXPECT_EQ(cdb_get_atom_basic_type(CDB_ATOM_DRAVON_IO_OBUF_ENUM), 204);
  EXPECT_EQ(cdb_get_atom_basic_type(CDB_ATOM_DRAVON_IO_PAD_ENUM), 205);
  EXPECT_EQ(cdb_get_atom_basic_type(CDB_ATOM_HSSI_PMA_LC_PLL_361_ENUM), CDB_ATOM_HSSI_PMA_LC_PLL_ENUM);
  EXPECT_EQ(cdb_get_atom_basic_type(CDB_ATOM_VELMORAV_PLL_ENUM), CDB_ATOM_PLL_ENUM);
}

TEST(AtomBits, LegalityFollowsTheBitTable) {
  struct CASE {
    CDB_ATOM_TYPE type;
    CDB_ATOM_BITS_ENUM bit;
    bool legal;
  };
  // The same bit can be legal for one type and not for another: open drain fits the output buffer
  // but not the input buffer. Bits run from 0 to 55, so 56 and -1 are refused. Type 13 has no
  // definition and is refused even a bit that is open to all types.
  const CASE cases[] = {
      {CDB_ATOM_DRAVON_IO_PAD_ENUM, CDB_ATOM_BITS_INPUT, true},
      {CDB_ATOM_BOUNDARY_PORT_ENUM, CDB_ATOM_BITS_OUTPUT, true},
      {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, CDB_ATOM_BITS_INPUT, true},  // virtual IO cells carry a direction
      {CDB_ATOM_HALVRIN_IOPLL_ENUM, CDB_ATOM_BITS_INPUT, false},
      {CDB_ATOM_HALVRIN_IOPLL_ENUM, CDB_ATOM_BITS_PLL_EXTERNAL_FEEDBACK, true},
      {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, CDB_ATOM_BITS_PLL_NO_COMPENSATION, false},
      {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, CDB_ATOM_BITS_SHARED_ARITH, true},
      {CDB_ATOM_DRAVON_FF_ENUM, CDB_ATOM_BITS_EXTENDED_LUT, false},
      {CDB_ATOM_DRAVON_IO_OBUF_ENUM, CDB_ATOM_BITS_OPEN_DRAIN, true},
      {CDB_ATOM_DRAVON_IO_IBUF_ENUM, CDB_ATOM_BITS_OPEN_DRAIN, false},
      {CDB_ATOM_MAC_52_ENUM, CDB_ATOM_BITS_DSP_WIDTH_36, true},
      {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, CDB_ATOM_BITS_DSP_WIDTH_36, false},
      {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, CDB_ATOM_BITS_RAM_WIDTH_EXEMPT, true},
      // Bits without a restriction apply to every atom type.
      {CDB_ATOM_HALVRIN_IOPLL_ENUM, CDB_ATOM_BITS_DONT_MOD, true},
      {CDB_ATOM_BLACKBOX_ENUM, CDB_ATOM_BITS_POST_FIT, true},
      {CDB_ATOM_DRAVON_FF_ENUM, CDB_ATOM_BITS_VIRTUAL_IO, true},
      // Out of range or no type.
      {CDB_ATOM_DRAVON_FF_ENUM, static_cast<CDB_ATOM_BITS_ENUM>(56), false},
      {CDB_ATOM_DRAVON_FF_ENUM, static_cast<CDB_ATOM_BITS_ENUM>(-1), false},
      {static_cast<CDB_ATOM_TYPE>(13), CDB_ATOM_BITS_DONT_MOD, false},
  };
  for (const CASE& c : cases) {
    // The name of a type without definition is null, and streaming a null string is undefined,
    // hence the question mark.
    EXPECT_EQ(cdb_atom_bit_is_legal(c.type, c.bit), c.legal)
        << (cdb_atom_type_name(c.type) ? cdb_atom_type_name(c.type) : "?") << " bit " << c.bit;
  }
  // An empty set of kinds means that the bit is not restricted, not that no type may have it.
  EXPECT_EQ(cdb_atom_bit_legal_kinds(CDB_ATOM_BITS_DONT_MOD), 0u);
}

TEST(AtomDefinitions, WysiwygMappingOfStaticTypes) {
  const CDB_ATOM_DEFINITIONS* defs = CDB_ATOM_DEFINITIONS::get_instance();
  const DBS_TRANSLATOR translator;
  // The enum's past-the-end value is the answer for no primitive, and no_atom is the same for atom
  // types. Both are read at run time, as the catalogue sets them.
  const auto no_primitive = static_cast<CVE_DODIWYG_TYPE>(dsym_get_max_cve_dodiwyg_type());
  const auto no_atom = static_cast<CDB_ATOM_TYPE>(dsym_get_max_cdb_atom_type());
  // Atom types and primitives of one number occupy one element.
  for (CDB_ATOM_TYPE type :
       {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, CDB_ATOM_PELGAR_LCELL_COMB_ENUM, CDB_ATOM_DRAVON_FF_ENUM,
        CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, CDB_ATOM_PELGAR_IOPLL_ENUM, CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM,
        CDB_ATOM_BOUNDARY_PORT_ENUM}) {
    const CDB_ATOM_DEFINITION* def = defs->get_definition(type);
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->has_wysiwyg_type()) << def->get_name();
    // Both enums use one number for the same thing, which is why the plain casts here and in the
    // next check are valid.
    EXPECT_EQ(static_cast<int>(def->get_wysiwyg_type()), static_cast<int>(type)) << def->get_name();
    EXPECT_EQ(translator.get_atom_type_by_wysiwyg_type(static_cast<CVE_DODIWYG_TYPE>(type)), type);
  }
  // The blackbox is no primitive (primitive 3 is a PLL), nor is anything above 387.
  for (CDB_ATOM_TYPE type : {CDB_ATOM_BLACKBOX_ENUM, CDB_ATOM_LCELL_COMB_10106_ENUM}) {
    EXPECT_FALSE(defs->get_definition(type)->has_wysiwyg_type());
    // A type without primitive still answers, with the past-the-end value, so has_wysiwyg_type
    // should be asked before the value is used.
    EXPECT_EQ(defs->get_definition(type)->get_wysiwyg_type(), no_primitive);
  }
  // Primitive 3 exists, yet no atom type belongs to it; it gives the same answer as the unused 13,
  // the negative number and the past-the-end value.
  EXPECT_EQ(translator.get_atom_type_by_wysiwyg_type(static_cast<CVE_DODIWYG_TYPE>(3)), no_atom);
  EXPECT_EQ(translator.get_atom_type_by_wysiwyg_type(static_cast<CVE_DODIWYG_TYPE>(13)), no_atom);
  EXPECT_EQ(translator.get_atom_type_by_wysiwyg_type(static_cast<CVE_DODIWYG_TYPE>(-1)), no_atom);
  EXPECT_EQ(translator.get_atom_type_by_wysiwyg_type(no_primitive), no_atom);

  // Over every static type: a mapped type's element is its primitive's element.
  for (unsigned value = 0; value < defs->static_size(); ++value) {
    const CDB_ATOM_DEFINITION* def = defs->get_definition(static_cast<CDB_ATOM_TYPE>(value));
    // static_size counts numbers, not definitions, so the loop meets gaps where the definition is
    // null.
    if (def == nullptr || !def->has_wysiwyg_type()) continue;
    // The two sides come from different tables: the primitive gives its element as an enum value,
    // the definition gives a name that first has to be looked up.
    EXPECT_EQ(platform::wys_dev_element_of(def->get_wysiwyg_type()),
              platform::dev_element_by_name(def->get_dev_element()))
        << def->get_name();
  }
}

TEST(AtomDefinitions, LookupsOfTypesWithoutDefinition) {
  const CDB_ATOM_DEFINITIONS* defs = CDB_ATOM_DEFINITIONS::get_instance();
  // The numbers cover a negative value, gaps between rows, the gap just below type 10106, and a
  // value far beyond the table.
  for (int type : {-1, 0, 13, 10105, 1 << 20}) {
    EXPECT_EQ(defs->get_definition(static_cast<CDB_ATOM_TYPE>(type)), nullptr) << type;
    EXPECT_FALSE(defs->is_pure_dynamic(static_cast<CDB_ATOM_TYPE>(type))) << type;
  }
  // A defined static type answers false as well, so false from is_pure_dynamic does not tell
  // whether the type exists.
  EXPECT_FALSE(defs->is_pure_dynamic(CDB_ATOM_DRAVON_FF_ENUM));
  EXPECT_EQ(defs->find_definition("NO_SUCH_TYPE"), nullptr);
  // find_definition takes the name without the CDB_ATOM_ prefix and the _ENUM suffix. The pointers
  // are compared, so both lookups must reach the same object.
  EXPECT_EQ(defs->find_definition("DRAVON_FF"), defs->get_definition(CDB_ATOM_DRAVON_FF_ENUM));
  EXPECT_STREQ(defs->get_definition(CDB_ATOM_DRAVON_FF_ENUM)->get_dev_element(), "FF");
  EXPECT_STREQ(defs->get_definition(CDB_ATOM_BLACKBOX_ENUM)->get_dev_element(), "GENERIC");
  // The name GENERIC must lead to the same element that the catalogue reports as its generic one.
  EXPECT_EQ(platform::dev_element_by_name("GENERIC"), dsym_get_generic_dev_element_enum());
}

}  // namespace
