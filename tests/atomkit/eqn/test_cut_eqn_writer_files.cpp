// Tests of the equation files of a small design: the exact text, its HTML twin read back by
// Python's html.parser (well formed, the same text, every name an anchor), hostile names, and files
// that cannot be written leaving nothing behind.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "cut_eqn_util.h"
#include "../../../atomkit/params/cut_parameter_util_impl.h"
#include "cut_ram_util.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/base/ver_strings.h"
#include "platform/catalog/dev_elements.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using namespace cut_lc_test;
namespace fs = std::filesystem;

bool have_python() {
  static const bool found = platform::test::run_command("python3 --version").code == 0;
  return found;
}

// What html.parser makes of the file: its text, then "----anchors----" and the anchor names.
platform::test::COMMAND_RUN read_html(const std::string& path) {
  using namespace platform::test;
  const std::string script = source_root() + "/tests/atomkit/eqn/eqn_html_text.py";
  return run_command("python3 " + shell_quote(script) + " " + shell_quote(path));
}

class CutEqnWriterFiles : public ::testing::Test {
 protected:
  platform::CGA_SCOPED_FAMILY m_family{DEV_FAMILY_DRAVON};
  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_eqn_files"};
  NETLIST_BUILDER b{"top"};
  CUT_EQN_WRITE_SETTINGS m_settings{DEV_FAMILY_DRAVON, true};

  CDB_ATOM_NODE* pad(const std::string& name, CDB_ATOM_BITS_ENUM direction,
                     std::vector<CDB_IPORT_SLOT> in = {}) {
    CDB_ATOM_NODE* p = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, name, in, {{DB_PADIO, 0}});
    p->set_bit(direction);
    return p;
  }
  // Two input pads feeding an AND cell, a placed register on it and an output pad after that, and a
  // logic cell whose name is full of markup.
  void build_design(const std::string& odd_name) {
    CDB_ATOM_NODE* a = pad("top|a", CDB_ATOM_BITS_INPUT);
    CDB_ATOM_NODE* bb = pad("top|b", CDB_ATOM_BITS_INPUT);
    CDB_ATOM_NODE* c = cell(b, "top|blk|c");
    set_mask(c, 6, (~CDB_LUTMASK::imask(6, 0) & ~CDB_LUTMASK::imask(6, 1)).get_value());
    b.wire(out(a, DB_PADIO), c, data(0));
    b.wire(out(bb, DB_PADIO), c, data(1));
    CDB_ATOM_NODE* r = b.ff("top|r");
    b.wire(out(c, DB_COMB_OUT), r, DB_DATA_IN);
    b.wire(out(a, DB_PADIO), r, DB_CLOCK);
    r->set_location(platform::dev_element_by_name("FF"), 12);
    pad("top|y", CDB_ATOM_BITS_OUTPUT, {{DB_DATA_IN, 0}});
    CDB_ATOM_NODE* odd = cell(b, odd_name);
    set_mask(odd, 6, (~CDB_LUTMASK::imask(6, 0)).get_value());
    b.wire(out(r, DB_REG_OUT), odd, data(0));
    sink(b, out(odd, DB_COMB_OUT), "top|s");
  }
  std::string write(const std::string& stem, bool html, std::string* error = nullptr) {
    const FIO_PATH eqn(m_temp.path(stem + ".eqn"));
    const FIO_PATH twin(m_temp.path(stem + ".eqn.htm"));
    std::string reason;
    const bool ok =
        cut_write_netlist_equation_files(b.netlist(), m_settings, eqn, html ? &twin : nullptr, &reason);
    if (error != nullptr) *error = reason;
    EXPECT_EQ(ok, reason.empty()) << reason;
    return platform::test::read_all(eqn.str());
  }
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_temp.dir()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(CutEqnWriterFiles, SmallDesignAsText) {
  build_design("top|odd");
  const std::string text = write("design", false);
  std::ostringstream expected_header;
  expected_header << "-- " << ver_get_full_version_for_reports(false) << "\n";
  ASSERT_EQ(text.substr(0, expected_header.str().size()), expected_header.str());
  EXPECT_EQ(text.substr(expected_header.str().size()),
            "-- Logic equations of the atom netlist, one block per written atom output.\n"
            "-- This file is written by the compiler; changes made to it are lost when it is written again.\n"
            "--a is top|a and unplaced\n"
            "a = INPUT();\n"
            "\n\n"
            "--b is top|b and unplaced\n"
            "b = INPUT();\n"
            "\n\n"
            "--c is top|blk|c and unplaced\n"
            "c = (a & b);\n"
            "\n\n"
            "--r is top|r at FF_X12\n"
            "r = DFFEAS(c, a,  ,  ,  ,  ,  ,  ,  );\n"
            "\n\n"
            "--y is top|y and unplaced\n"
            "y = OUTPUT();\n"
            "\n\n"
            "--odd is top|odd and unplaced\n"
            "odd = r;\n"
            "\n\n"
            "\n");
  EXPECT_EQ(leftovers(), std::vector<std::string>{"design.eqn"});
}

TEST_F(CutEqnWriterFiles, HtmlTwinReadsAsTheTextWithEveryNameAnAnchor) {
  if (!have_python()) GTEST_SKIP() << "python3 is not available";
  const std::string hostile = "top|x<b>&\"y\"</a><script>";
  build_design(hostile);
  const std::string text = write("design", true);
  const std::string twin = m_temp.path("design.eqn.htm");
  const platform::test::COMMAND_RUN read = read_html(twin);
  ASSERT_EQ(read.code, 0) << read.output << platform::test::read_all(twin);
  const std::string anchors_mark = "----anchors----\n";
  const std::size_t split = read.output.find(anchors_mark);
  ASSERT_NE(split, std::string::npos) << read.output;
  EXPECT_EQ(read.output.substr(0, split), text);
  EXPECT_EQ(read.output.substr(split + anchors_mark.size()), "a\nb\nc\nr\ny\nx<b>&\"y\"</a><script>\n");
  // The hostile name never appears as markup.
  const std::string html = platform::test::read_all(twin);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("x&lt;b&gt;&amp;&quot;y&quot;&lt;/a&gt;&lt;script&gt;"), std::string::npos);
  EXPECT_NE(html.find("<A HREF=\"#r\">r</A>"), std::string::npos);
}

TEST_F(CutEqnWriterFiles, FilesThatCannotBeWrittenFailWithAReasonAndLeaveNothing) {
  build_design("top|odd");
  // The text file's folder does not exist.
  std::string error;
  const FIO_PATH nowhere(m_temp.path("missing/design.eqn"));
  EXPECT_FALSE(cut_write_netlist_equation_files(b.netlist(), m_settings, nowhere, nullptr, &error));
  EXPECT_NE(error.find(nowhere.fullpath()), std::string::npos) << error;
  EXPECT_TRUE(leftovers().empty());

  // The twin's folder does not exist: neither file is written.
  const FIO_PATH eqn(m_temp.path("design.eqn"));
  const FIO_PATH lost_twin(m_temp.path("missing/design.eqn.htm"));
  EXPECT_FALSE(cut_write_netlist_equation_files(b.netlist(), m_settings, eqn, &lost_twin, &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  EXPECT_TRUE(leftovers().empty());

  // The twin cannot take the place of what is there: no part of it is left, the old entry stays.
  fs::create_directory(m_temp.path("design.eqn.htm"));
  const FIO_PATH blocked_twin(m_temp.path("design.eqn.htm"));
  EXPECT_FALSE(cut_write_netlist_equation_files(b.netlist(), m_settings, eqn, &blocked_twin, &error));
  EXPECT_NE(error.find("design.eqn.htm"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(blocked_twin.str()));
  for (const std::string& name : leftovers()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;

  // The twin fails part-way (it is the larger file): neither it nor the text file is left, and the
  // failure names the twin.
  fs::remove(blocked_twin.str());
  const std::string text_size = write("sized", true);
  const std::size_t html_size = fs::file_size(m_temp.path("sized.eqn.htm"));
  ASSERT_LT(text_size.size() + 64, html_size);
  const FIO_PATH cut_text(m_temp.path("cut.eqn"));
  const FIO_PATH cut_twin(m_temp.path("cut.eqn.htm"));
  {
    platform::test::FILE_SIZE_LIMIT limit(text_size.size() + 32);
    ASSERT_TRUE(limit.active());
    EXPECT_FALSE(cut_write_netlist_equation_files(b.netlist(), m_settings, cut_text, &cut_twin, &error));
  }
  EXPECT_NE(error.find("cut.eqn.htm"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(cut_text.str()));
  EXPECT_FALSE(fs::exists(cut_twin.str()));
  for (const std::string& name : leftovers()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;

  // An old file is replaced whole.
  platform::test::write_all(eqn.str(), "old contents\n");
  const std::string fresh = write("design", false);
  EXPECT_EQ(fresh.find("old contents"), std::string::npos);
  EXPECT_NE(fresh.find("r = DFFEAS("), std::string::npos);
}

TEST_F(CutEqnWriterFiles, RamBlockLinesPrecedeTheFirstOutputOfARam) {
  const struct {
    std::initializer_list<CDB_RAM_FLAG_ENUM> flags;
    const char* lines;
  } cases[] = {
      {{CDB_RAM_REG_ADDRESS},
       "--RAM Block Operation Mode: \n--Port A Depth: 4, Port A Width: 2\n--Port A Logical Depth: 16, Port A "
       "Logical Width: 8\n--Port A Input: Registered, Port A Output: Un-registered\n"},
      // The single-port kinds name their mode and list port A alone.
      {{CDB_RAM_ROM, CDB_RAM_REG_ADDRESS},
       "--RAM Block Operation Mode: CDB_RAM_ROM\n--Port A Depth: 4, Port A Width: 2\n--Port A Logical Depth: 16, "
       "Port A Logical Width: 8\n--Port A Input: Registered, Port A Output: Un-registered\n"},
      {{CDB_RAM_SINGLE_PORT},
       "--RAM Block Operation Mode: CDB_RAM_SINGLE_PORT\n--Port A Depth: 4, Port A Width: 2\n--Port A Logical "
       "Depth: 16, Port A Logical Width: 8\n--Port A Input: Un-registered, Port A Output: Un-registered\n"},
      {{CDB_RAM_DUAL_PORT, CDB_RAM_REG_DATA_OUT},
       "--RAM Block Operation Mode: CDB_RAM_DUAL_PORT\n--Port A Depth: 4, Port A Width: 2, Port B Depth: 4, "
       "Port B "
       "Width: 2\n--Port A Logical Depth: 16, Port A Logical Width: 8, Port B Logical Depth: 16, Port B "
       "Logical Width: "
       "8\n--Port A Input: Un-registered, Port B Input: Un-registered, Port B Output: Registered\n"},
      {{CDB_RAM_BIDIR_DUAL_PORT},
       "--RAM Block Operation Mode: CDB_RAM_BIDIR_DUAL_PORT\n--Port A Depth: 4, Port A Width: 2, Port B "
       "Depth: 4, "
       "Port B Width: 2\n--Port A Logical Depth: 16, Port A Logical Width: 8, Port B Logical Depth: 16, Port "
       "B Logical "
       "Width: 8\n--Port A Input: Un-registered, Port A Output: Un-registered, Port B Input: Un-registered, "
       "Port B "
       "Output: Un-registered\n"},
  };
  unsigned n = 0;
  for (const auto& c : cases) {
    NETLIST_BUILDER design("top");
    CDB_ATOM_NODE* m = design.atom(CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "top|m" + std::to_string(n++), {},
                                   {{DB_PORT_B_DATA_OUT, 0}, {DB_PORT_B_DATA_OUT, 1}});
    for (CDB_RAM_PORT_ENUM side : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
      CUT_RAM_UTIL::set_data_width(m, side, 2);
      CUT_RAM_UTIL::set_address_width(m, side, 2);
      CUT_RAM_UTIL::set_byte_enable_mask_width(m, side, 1);
      CUT_RAM_UTIL::set_first_address(m, side, 0);
      CUT_RAM_UTIL::set_last_address(m, side, 3);
      CUT_RAM_UTIL::set_logical_depth(m, side, 16);
      CUT_RAM_UTIL::set_logical_width(m, side, 8);
    }
    CUT_RAM_UTIL::copy_ram_mode(m, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET(c.flags));
    sink(design, NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, 0), "top|s0");
    sink(design, NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, 1), "top|s1");
    std::ostringstream text;
    cut_write_netlist_equations(design.netlist(), {DEV_FAMILY_DRAVON, false}, {&text, nullptr});
    const std::string file = text.str();
    // Once per RAM, right after the first output's name line.
    const std::string first =
        std::string("--m") + std::to_string(n - 1) + " is top|m" + std::to_string(n - 1) + "\n";
    EXPECT_NE(file.find(first + c.lines), std::string::npos) << file;
    EXPECT_EQ(file.find("--RAM Block"), file.rfind("--RAM Block")) << file;
  }
}

TEST_F(CutEqnWriterFiles, OutputsWithoutFanOutAreWrittenOnlyWhereTheyMeanSomething) {
  CDB_ATOM_OTERM* d = out(cell(b, "top|d"), DB_COMB_OUT);
  set_mask(d->get_my_node(), 6, (~CDB_LUTMASK::imask(6, 0)).get_value());
  CDB_ATOM_NODE* plain = b.ff("top|plain_reg");
  b.wire(d, plain, DB_DATA_IN);
  CDB_ATOM_NODE* marked = b.ff("top|marked_reg");
  b.wire(d, marked, DB_DATA_IN);
  out(marked, DB_REG_OUT)->set_registered(true);
  CDB_ATOM_NODE* pin = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "top|pin", {},
                              {{DB_PADIO, 0},
                               {DB_PIN_REGISTER_OUT, 17},
                               {DB_PIN_REGISTER_OUT, 21},
                               {DB_PIN_REGISTER_OUT, 22},
                               {DB_PIN_REGISTER_OUT, 23},
                               {DB_PIN_REGISTER_OUT, 24},
                               {DB_PIN_REGISTER_OUT, 25}});
  pin->set_bit(CDB_ATOM_BITS_INPUT);
  b.box("top|bb", {}, {{DB_COMB_OUT, 0}, {DB_COMB_OUT, 1}, {DB_COMB_OUT, 2}});
  CDB_ATOM_NODE* orphan = cell(b, "top|orphan");
  set_mask(orphan, 6, (~CDB_LUTMASK::imask(6, 0)).get_value());
  std::ostringstream text;
  cut_write_netlist_equations(b.netlist(), {DEV_FAMILY_DRAVON, false}, {&text, nullptr});
  const std::string file = text.str();
  const struct {
    const char* line;
    bool written;
  } cases[] = {
      {"--d is top|d\n", true},                    // feeds something
      {"--plain_reg is top|plain_reg\n", false},   // a register output nothing reads
      {"--marked_reg is top|marked_reg\n", true},  // a registered register output
      {"--pin is top|pin\n", true},         // the pad output of a pin (its register outputs share the name)
      {"-- top|bb\n", true},                // a blackbox output
      {"--orphan is top|orphan\n", false},  // logic nothing reads
  };
  for (const auto& c : cases) EXPECT_EQ(file.find(c.line) != std::string::npos, c.written) << c.line << file;
  // A blackbox's equation is named by its outputs, each port with its index past the first.
  EXPECT_NE(file.find("\n(.combout(bb), .combout[1](bb), .combout[2](bb)) = top|bb();"), std::string::npos) << file;
  // Of the pin's register outputs only indexes 21, 23 and 24 (the output and enable registers) are
  // written, each under the pin's name.
  std::size_t count = 0;
  for (std::size_t at = file.find("--pin is top|pin\n"); at != std::string::npos;
       at = file.find("--pin is top|pin\n", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 4u) << file;
}

TEST_F(CutEqnWriterFiles, DescriptionLinesFollowTheOutputsNameLine) {
  CDB_ATOM_OTERM* d = out(cell(b, "top|d"), DB_COMB_OUT);
  set_mask(d->get_my_node(), 6, (~CDB_LUTMASK::imask(6, 0)).get_value());
  const auto reg = [&](const std::string& name, bool registered, int power_up) {
    CDB_ATOM_NODE* r = b.ff("top|" + name);
    b.wire(d, r, DB_DATA_IN);
    out(r, DB_REG_OUT)->set_registered(registered);
    r->set_power_up_level(power_up);
    // A reader, so that the output is written whether it is registered or not.
    b.wire(out(r, DB_REG_OUT), b.ff("top|" + name + "_next"), DB_DATA_IN);
  };
  reg("reg_high", true, 1);
  reg("reg_low", true, 0);
  reg("reg_plain", false, 1);
  // A pad's settings come from its type's defined parameters: its operation mode gives a line.
  ASSERT_FALSE(platform::cga_has_schema(CDB_ATOM_DRAVON_IO_PAD_ENUM));
  ASSERT_TRUE(platform::cga_define_ids(CDB_ATOM_DRAVON_IO_PAD_ENUM, platform::CGA_KIND_ENUM, {CGA_ENUM_OPERATION_MODE}));
  CDB_ATOM_NODE* moded = pad("top|moded", CDB_ATOM_BITS_INPUT);
  cga_current_interface()->set_enum_data(moded, CGA_ENUM_OPERATION_MODE, 1);
  b.wire(out(moded, DB_PADIO), b.ff("top|moded_reg"), DB_DATA_IN);
  std::string mode = cut_param_enum_text(CGA_ENUM_OPERATION_MODE, 1);
  for (char& c : mode) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::ostringstream text;
  cut_write_netlist_equations(b.netlist(), {DEV_FAMILY_DRAVON, false}, {&text, nullptr});
  platform::cga_clear_schema(CDB_ATOM_DRAVON_IO_PAD_ENUM);
  const std::string file = text.str();
  const struct {
    std::string block;  // the name line and what follows it
    bool written;
  } cases[] = {
      {"--reg_high is top|reg_high\n--register power-up is high\n", true},
      {"--reg_low is top|reg_low\n--register power-up is low\n", true},
      // An output that is not registered has no power-up line; the equation follows its name.
      {"--reg_plain is top|reg_plain\nreg_plain = DFFEAS(", true},
      {"--moded is top|moded\n--operation mode is " + mode + "\n", true},
      {"--d is top|d\nd = ", true},
  };
  for (const auto& c : cases) EXPECT_EQ(file.find(c.block) != std::string::npos, c.written) << c.block << file;
  EXPECT_FALSE(mode.empty());
}

// A pin's register power-up lines follow the register outputs it has (index 21 the output, 24 the
// output enable, 17 the input register); the DDIO mode is written unless it is "none", the pterm
// inversion only when true; the groups keep their order whatever the list's order (a primitive's
// dynamic settings are listed by name).
TEST_F(CutEqnWriterFiles, PinDescriptionLinesFollowItsRegisterOutputs) {
  struct CASE {
    const char* name;
    std::vector<unsigned short> registers;
    std::vector<std::pair<const char*, const char*>> settings;
    const char* lines;
  };
  const CASE cases[] = {
      {"pin_oe", {0, 21, 24},
       {{"pterm_inversion_mode", "TRUE"}, {"input_power_up", "high"}, {"oe_power_up", "LOW"},
        {"output_power_up", "high"}, {"ddio_mode", "none"}, {"power_up", "high"}},
       "--oe register power-up is low\n--output register power-up is high\n--pterm1 is inverted\n"},
      {"pin_in", {0, 17},
       {{"oe_power_up", "low"}, {"input_power_up", "low"}, {"ddio_mode", "DDIO_IN"}, {"pterm_inversion_mode", "false"}},
       "--DDIO mode is ddio_in\n--input register power-up is low\n"},
      // Register outputs without the one of index 0 do not count as implemented.
      {"pin_no_zero", {21, 24, 17}, {{"oe_power_up", "low"}, {"output_power_up", "high"}}, ""},
  };
  // A pin primitive of the design's own, whose settings are its dynamic parameters.
  platform::WYS_DYNAMIC_PRIMITIVE prim;
  prim.name = "described_pin";
  prim.element = "IO_PAD";
  prim.kinds = CDB_ATOM_KIND_SET{1} << CDB_KIND_PIN;
  const CVE_DODIWYG_TYPE type = platform::wys_register_dynamic(prim);
  for (const CASE& c : cases) {
    std::vector<CDB_OPORT_SLOT> outs = {{DB_PADIO, 0}};
    for (unsigned short r : c.registers) outs.push_back({DB_PIN_REGISTER_OUT, r});
    CDB_ATOM_NODE* pin = b.atom(platform::wys_dynamic_atom_type(type), std::string("top|") + c.name, {}, outs);
    pin->set_wysiwyg_type(type);
    pin->set_bit(CDB_ATOM_BITS_INPUT);
    auto* dynamic = pin->cast_to_dynamic();
    ASSERT_NE(dynamic, nullptr);
    for (const auto& [name, value] : c.settings) {
      dynamic->set_enum_parameter_value(CGA_PARAM_SYMBOL::use(name), CGA_ENUM_VALUE_SYMBOL::use(value));
    }
    b.wire(out(pin, DB_PADIO), b.ff(std::string("top|") + c.name + "_reg"), DB_DATA_IN);
  }
  std::ostringstream text;
  cut_write_netlist_equations(b.netlist(), {DEV_FAMILY_DRAVON, false}, {&text, nullptr});
  const std::string file = text.str();
  for (const CASE& c : cases) {
    const std::string block = std::string("--") + c.name + " is top|" + c.name + "\n" + c.lines;
    const size_t at = file.find(block);
    ASSERT_NE(at, std::string::npos) << block << "\n" << file;
    // Nothing else follows the lines but the blank line that ends them (or the equation).
    const std::string after = file.substr(at + block.size(), 2);
    EXPECT_TRUE(after.rfind("--", 0) != 0) << c.name << ": " << file.substr(at, 200);
  }
}

TEST_F(CutEqnWriterFiles, BannerLinesKeepAtMostOneTrailingBlank) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"text   ", "text "}, {"text", "text"}, {"   ", " "}, {"", ""}, {" a b ", " a b "}};
  for (const auto& c : cases) EXPECT_EQ(cut_eqn_banner_line(c.in), c.out) << '"' << c.in << '"';
}

}  // namespace
