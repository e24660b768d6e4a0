// The parameter-setting instance file: its exact text and how writing it fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cut_atom_dnz_instance_writer.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/base/ver_strings.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::test::internal_error_of;
using platform::test::NETLIST_BUILDER;

// Builds the text that comes before the parameter lines, so a test can compare a whole file
// exactly. The name goes in four places (the .dnz.xml file, the command line, dnz_name and
// inst_name with "__inst" added) and the path in two, which ties the expected text to the path
// given to the writer.
std::string header(const std::string& dnz_name, const std::string& path, const char* view) {
  const std::string hashes(60, '#');
  const std::string hyphens = "#" + std::string(59, '-');
  return hashes + "\n#\n# Version: " + ver_get_full_version_for_reports(true) + "\n#\n" +
         "# This instance file is intended to work with " + dnz_name + ".dnz.xml file.\n#\n" + "# To check " + path +
         " against KVT:\n#\n" +
         "# 1) set KVT_DISABLE_DIRECT_TYPE=1 (this environment variable is a temporary workaround)\n#\n" +
         "# 2) Run:\n#\n" + "#    python dnz_tool.py --dnz_name " + dnz_name + " --kvt --dnz_instance_file " + path +
         "\n#\n" + hashes + "\n\n" + hyphens + "\n# Type: Non-generic atom\n" + view + "\n" + hyphens + "\n\n" +
         "dnz_name  = " + dnz_name + "\ninst_name = " + dnz_name + "__inst\n\n" + hyphens +
         "\n# <parameter>        <setting>\n" + hyphens + "\n\n";
}

// Members are built in this order and destroyed in reverse, so the family is in force before the
// writer and the netlist exist and until both are gone. The writer gets the same family as the
// scope.
struct WRITER : ::testing::Test {
  platform::CGA_SCOPED_FAMILY family{DEV_FAMILY_DRAVON};
  CUT_ATOM_DNZ_INSTANCE_WRITER writer{DEV_FAMILY_DRAVON};
  NETLIST_BUILDER b{"top"};
  platform::test::SCOPED_TEMP_DIR dir;
};

TEST_F(WRITER, LogicalAtomTextWithCommentLines) {
  // A Pelgar clock-enable atom lists two enumerations; the multiply-divide PLL mixes kinds.
  CDB_ATOM_NODE* pll = b.atom(CDB_ATOM_PELGAR_MULTIPLY_DIVIDE_PLL_ENUM, "pll", {}, {});
  // The expected header says io_output_buffer_7: the name written comes from this primitive type,
  // not from the atom's own name "pll".
  pll->set_wysiwyg_type(platform::WYS_IO_OUTPUT_BUFFER_7);
  CGA_INTERFACE* cga = cga_current_interface();
  const auto id = [](platform::CGA_KIND kind, const char* name) { return platform::cga_id_from_name(kind, name); };
  cga->set_bool_data(pll, CGA_BOOL_DATA_ENUM(id(platform::CGA_KIND_BOOL, "use_core_refclk")), true);
  for (const char* n : {"number_of_outclks", "multiply_factor", "divide_factor0", "divide_factor1", "divide_factor2",
                        "divide_factor3", "divide_factor4", "divide_factor5", "divide_factor6", "divide_factor7",
                        "divide_factor8"}) {
    cga->set_int_data(pll, CGA_INT_DATA_ENUM(id(platform::CGA_KIND_INT, n)), 5);
  }
  // Replaces the 5 stored by the loop, so the line must read -2, with its sign and without quotes.
  cga->set_int_data(pll, CGA_INT_DATA_ENUM(id(platform::CGA_KIND_INT, "multiply_factor")), -2);
  cga->set_time_data(pll, CGA_TIME_DATA_ENUM(id(platform::CGA_KIND_TIME, "reference_clock_frequency")),
                     BIG_TIME("100 MHz"));
  const std::string path = dir.path("sub/pll.inst");
  ASSERT_TRUE(writer.write_dnz_instance_file(FIO_PATH(path), pll));
  std::string text;
  ASSERT_TRUE(platform::read_file_text(path, &text));
  const std::string pad = "   ";  // longest name "reference_clock_frequency" (25) + 3 - its own length
  std::string expected = header("io_output_buffer_7", path, "# View: Logical atom");
  // The name has 15 characters, so 25 + 3 - 15 = 13 spaces follow and the value starts 28
  // characters after the "# " prefix, which is not counted in the width. Booleans are quoted,
  // integers are not.
  expected += "# use_core_refclk" + std::string(25 + 3 - 15, ' ') + "\"true\"\n";
  expected += "# number_of_outclks" + std::string(25 + 3 - 17, ' ') + "5\n";
  expected += "# multiply_factor" + std::string(25 + 3 - 15, ' ') + "-2\n";
  for (int i = 0; i <= 8; ++i) {
    expected += "# divide_factor" + std::to_string(i) + std::string(25 + 3 - 14, ' ') + "5\n";
  }
  expected += "# reference_clock_frequency" + pad + "\"100.000000 mhz\"\n\n";
  EXPECT_EQ(text, expected);
}

TEST_F(WRITER, DnzAtomNameSettingLinesAndNoParameters) {
  platform::WYS_DYNAMIC_PRIMITIVE prim;
  // The marker "_dnz_" occurs twice. The name read below is "cd_dnz_ef", so the cut is made after
  // the first one; a cut after the last would leave "ef".
  prim.name = "ab_dnz_cd_dnz_ef";
  prim.element = "GENERIC";
  // This kind bit is what gives the "DNZ atom" view and the setting lines without "# " or quotes;
  // the primitive "quoted_values" below lacks it and is written as a logical atom.
  prim.kinds = CDB_ATOM_KIND_SET{1} << CDB_KIND_DNZ;
  const CVE_DODIWYG_TYPE type = platform::wys_register_dynamic(prim);
  CDB_ATOM_NODE* atom = b.atom(platform::wys_dynamic_atom_type(type), "d", {}, {});
  atom->set_wysiwyg_type(type);
  EXPECT_EQ(writer.get_dnz_name(atom), "cd_dnz_ef");
  const std::string path = dir.path("d.inst");
  const std::string text = writer.get_dnz_instance_text(FIO_PATH(path), atom);
  EXPECT_EQ(text, header("cd_dnz_ef", path, "# View: DNZ atom") + "# No parameters found\n\n");

  // Upper-case setting values; "use_cram_bits" left out; a value with a line break, a return, a tab
  // or another control character stays on its line.
  auto* dynamic = atom->cast_to_dynamic();
  ASSERT_NE(dynamic, nullptr);
  // This entry gets no line but still counts for the column: its name has 13 characters, so "mode"
  // is followed by 13 + 3 - 4 = 12 spaces.
  dynamic->set_enum_parameter_value(CGA_PARAM_SYMBOL::use("use_cram_bits"), CGA_ENUM_VALUE_SYMBOL::use("on"));
  // The letters become upper case while the n, r, t and x of the escapes stay lower case, so the
  // value has to be upper-cased before it is escaped.
  dynamic->set_enum_parameter_value(CGA_PARAM_SYMBOL::use("mode"), CGA_ENUM_VALUE_SYMBOL::use("fast\nx\r=\t1\x01"));
  EXPECT_EQ(writer.get_dnz_instance_text(FIO_PATH(path), atom),
            header("cd_dnz_ef", path, "# View: DNZ atom") + "mode" + std::string(13 + 3 - 4, ' ') +
                "FAST\\nX\\r=\\t1\\x01\n\n");
}

// A comment line's value between quotes keeps its line and its quotes whatever the design gives:
// quotes and backslashes are escaped inside the quotes, control characters and DEL become escapes;
// the printable character before DEL and the space stay as they are.
TEST_F(WRITER, QuotedValuesEscapeQuotesBackslashesAndControlCharacters) {
  platform::WYS_DYNAMIC_PRIMITIVE prim;
  prim.name = "quoted_values";
  prim.element = "GENERIC";
  const CVE_DODIWYG_TYPE type = platform::wys_register_dynamic(prim);
  CDB_ATOM_NODE* atom = b.atom(platform::wys_dynamic_atom_type(type), "q", {}, {});
  atom->set_wysiwyg_type(type);
  auto* dynamic = atom->cast_to_dynamic();
  ASSERT_NE(dynamic, nullptr);
  // A C++ hex escape takes in every hex digit that follows it, so the characters after \x7f and
  // \x1f are "~" and "h", which are none.
  const struct {
    const char* value;
    const char* written;
  } cases[] = {
      {"a\"b", "\"a\\\"b\""},
      {"c\\d", "\"c\\\\d\""},
      {"e\x7f~ f", "\"e\\x7f~ f\""},
      {"g\x1fh", "\"g\\x1fh\""},
  };
  const std::string path = dir.path("q.inst");
  for (const auto& c : cases) {
    // Sets the same parameter on the same atom again, so the new value replaces the last one and
    // the text still has a single "mode" line.
    dynamic->set_enum_parameter_value(CGA_PARAM_SYMBOL::use("mode"), CGA_ENUM_VALUE_SYMBOL::use(c.value));
    EXPECT_EQ(writer.get_dnz_instance_text(FIO_PATH(path), atom),
              header("quoted_values", path, "# View: Logical atom") + "# mode" + std::string(4 + 3 - 4, ' ') +
                  c.written + "\n\n")
        << c.value;
  }
}

// A logic cell's LUT mask is written as a Verilog constant four bits a hex digit wide.
TEST_F(WRITER, LutMaskIsAHexConstantOfItsWidth) {
  CDB_ATOM_NODE* cell = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "l", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  // Six inputs give 2^6 = 64 mask bits, hence the 64'h prefix and 16 hex digits, with the leading
  // zeros kept.
  ASSERT_TRUE(cga_current_interface()->set_lutmask_data(cell, CGA_LUTMASK_LUT_MASK, 6, 0x00FF00FF0F0F3333ull));
  b.wire(b.lut("dst", 1), DB_COMB_OUT, cell, DB_DATA_A);
  b.wire(cell, DB_COMB_OUT, b.lut("sink", 1), DB_DATA_A);
  const std::string text = writer.get_dnz_instance_text(FIO_PATH(dir.path("l.inst")), cell);
  EXPECT_NE(text.find("64'h00FF00FF0F0F3333\n"), std::string::npos) << text;
}

TEST_F(WRITER, RefusedAtomsLeaveNoFile) {
  CDB_ATOM_NODE* generic = b.atom(CDB_ATOM_GENERIC_ENUM, "g", {}, {});
  const std::string path = dir.path("g.inst");
  // The error text is the failed condition itself, here the bare word false, so it does not say
  // which atom was refused.
  EXPECT_EQ(internal_error_of([&] { writer.write_dnz_instance_file(FIO_PATH(path), generic); })->text(), "false");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WRITER, UnwritablePathIsAUserErrorNamingIt) {
  CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_PELGAR_CLOCK_ENABLE_ENUM, "c", {}, {});
  // A plain file stands where the path needs a directory, so creating the instance file under it
  // fails whatever rights the user has.
  const std::string blocker = dir.path("file");
  ASSERT_TRUE(platform::write_file_atomic(blocker, "x", nullptr));
  // Must exist before the write, or the message would not be collected.
  platform::MSG_CAPTURE capture;
  EXPECT_FALSE(writer.write_dnz_instance_file(FIO_PATH(blocker + "/c.inst"), atom));
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_NE(capture.messages()[0].text.find(blocker + "/c.inst"), std::string::npos);
}

// Uses no fixture, as WRITER would already have built a writer for a valid family. The refusal
// comes from the constructor.
TEST(WriterFamily, FamilyWithoutAttributeSupportIsRefused) {
  EXPECT_EQ(internal_error_of([] { CUT_ATOM_DNZ_INSTANCE_WRITER w(DEV_FAMILY_INVALID); })->text(),
            "fam_mgr.test_trait_of(dev_family, DEV_FAMILY_TRAIT_HAS_CGA_SUPPORT)");
}

}  // namespace

namespace {

// One line of a written list per entry kind: bit vectors with their width, unsigned values above
// 2^31 as themselves, enumerations between quotes.
TEST_F(WRITER, EntryKindsAreWrittenByTheirRules) {
  CDB_ATOM_NODE* serdes = b.atom(CDB_ATOM_HALVRIN_LVDS_SERDES_ENUM, "s", {}, {});
  CGA_INTERFACE* cga = cga_current_interface();
  const auto id = [](platform::CGA_KIND kind, const char* name) { return platform::cga_id_from_name(kind, name); };
  cga->set_bool_data(serdes, CGA_BOOL_DATA_ENUM(id(platform::CGA_KIND_BOOL, "wide_lvds")), false);
  // The largest 32-bit value; taken as signed it would be written as -1.
  cga->set_uint_data(serdes, CGA_UINT_DATA_ENUM(id(platform::CGA_KIND_UINT, "vco_div_exponent")), 4294967295u);
  cga->set_enum_data(serdes, CGA_ENUM_DATA_ENUM(id(platform::CGA_KIND_ENUM, "top_mode")), 2);
  const std::string text = writer.get_dnz_instance_text(FIO_PATH(dir.path("s.inst")), serdes);
  // The column follows "clock_source_mode", 17 characters, though this test gives it no value: w
  // is 20, so "vco_div_exponent" with 16 gets 4 spaces. The searches begin with a line break and
  // "# " to match a name at the start of its line.
  const size_t w = std::string("clock_source_mode").size() + 3;
  EXPECT_NE(text.find("\n# vco_div_exponent" + std::string(w - 16, ' ') + "4294967295\n"), std::string::npos);
  EXPECT_NE(text.find("\n# wide_lvds" + std::string(w - 9, ' ') + "\"false\"\n"), std::string::npos);
  EXPECT_NE(text.find("\n# top_mode" + std::string(w - 8, ' ') + "\"2\"\n"), std::string::npos);
  // Enumerations the atom lacks have no value and no line.
  EXPECT_EQ(text.find("# bslip_max"), std::string::npos);

  CDB_ATOM_NODE* clock = b.atom(CDB_ATOM_HALVRIN_HBM_CLOCK_ENUM, "h", {}, {});
  for (int i = 0; i < 8; ++i) {
    for (const char* p : {"u_va_core_clock_mhz", "u_va_hbm_clock_mhz"}) {
      // Element 0 is the lowest bit and the text starts with the highest, so bits 0 and 2 set read
      // 0101, after the width 4. The joined name is a temporary that lives until the call ends, so
      // its c_str() stays valid.
      cga->set_bitvec_data(clock, CGA_BITVEC_DATA_ENUM(id(platform::CGA_KIND_BITVEC, (p + std::to_string(i)).c_str())),
                           {true, false, true, false});
    }
  }
  const std::string clock_text = writer.get_dnz_instance_text(FIO_PATH(dir.path("h.inst")), clock);
  EXPECT_NE(clock_text.find("\n# u_va_core_clock_mhz0" + std::string(std::string("u_va_core_clock_mhz0").size() + 3 - 20, ' ') +
                            "4'b0101\n"),
            std::string::npos);
}

}  // namespace
