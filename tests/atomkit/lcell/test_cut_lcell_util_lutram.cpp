// Tests of the LUT-RAM assembler mask and of the errors for masks that depend on unconnected
// inputs.
#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_sink.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"

namespace {

using namespace cut_lc_test;

class CutLcellLutram : public ::testing::Test {
 protected:
  platform::CGA_SCOPED_FAMILY m_family{DEV_FAMILY_DRAVON};
  NETLIST_BUILDER b{"top"};
  CDB_ATOM_NODE* m_clock = b.ff("clock_source");

  // A LUT RAM of the given address width and content bits (bit i of the list is content bit i);
  // `write` connects its write clock.
  CDB_ATOM_NODE* lutram(const std::string& name, unsigned width, const std::vector<bool>& content, bool write,
                        CDB_ATOM_TYPE type = CDB_ATOM_DRAVON_MLAB_ENUM) {
    CDB_ATOM_NODE* atom =
        b.atom(type, name, {{DB_CLOCK0, 0}, {DB_IPORT_CLOCK_ENABLE0, 0}}, {{DB_PORT_B_DATA_OUT, 0}});
    const CGA_INTERFACE* cga = cga_current_interface();
    EXPECT_TRUE(cga->set_uint_data(atom, CGA_UINT_ADDRESS_WIDTH, width));
    EXPECT_TRUE(cga->set_bitvec_data(atom, CGA_BITVEC_MEM_CONTENTS, content));
    if (write) b.wire(m_clock, DB_REG_OUT, atom, DB_CLOCK0);
    return atom;
  }
  static std::vector<bool> bits(size_t size, std::initializer_list<size_t> set) {
    std::vector<bool> v(size, false);
    for (size_t i : set) v[i] = true;
    return v;
  }
};

TEST_F(CutLcellLutram, AssemblerMasks) {
  // Content bit i lands at bit (aligned size - 1 - i); the result is complemented.
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutram_assembler_lutmask(lutram("a", 5, bits(32, {0, 1}), true), nullptr),
            0xFFFFFFFF3FFFFFFFull);
  // In the upper half, with the write port in use, nothing is rearranged.
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutram_assembler_lutmask(nullptr, lutram("b", 5, bits(32, {0, 1}), true)),
            0x3FFFFFFFFFFFFFFFull);
  // Without the write port, index bits 2 and 3 of the upper word trade places: 27 -> 23.
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutram_assembler_lutmask(nullptr, lutram("c", 5, bits(32, {4}), false)),
            ~(1ull << (32 + 23)));
  // Two 32-deep halves.
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutram_assembler_lutmask(lutram("d0", 5, bits(32, {31}), true),
                                                         lutram("d1", 5, bits(32, {31}), true)),
            ~((1ull << 32) | 1ull));
  // One 64-deep LUT RAM fills the whole mask; a narrow one its aligned size.
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutram_assembler_lutmask(lutram("e", 6, bits(64, {0}), true), nullptr),
            ~(1ull << 63));
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutram_assembler_lutmask(lutram("f", 3, bits(8, {0}), true), nullptr), ~(1ull << 7));
  // Content padded with zero bits beyond the aligned size is fine.
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutram_assembler_lutmask(lutram("g", 3, bits(12, {7}), true), nullptr), ~1ull);
  // A write enable tied to the constant that disables it leaves the write port unused.
  CDB_ATOM_NODE* off = lutram("h", 5, bits(32, {4}), true);
  b.gnd(off, DB_IPORT_CLOCK_ENABLE0);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutram_assembler_lutmask(nullptr, off), ~(1ull << (32 + 23)));
}

// A LUT RAM whose contents cannot go into the mask (a netlist file may hold any of these) is reported
// and left out: the mask is that of the other LUT RAM, or of none.
TEST_F(CutLcellLutram, ContentsThatDoNotFitAreLeftOut) {
  struct ROW {
    const char* name;
    unsigned width0;
    std::vector<bool> content0;
    int width1;  // -1: no second LUT RAM; its content bit 31 is set
    uint64_t mask;
    const char* report;  // about the atom named "x" (first) or "y" (second) and the row's number
  };
  const std::vector<ROW> rows = {
      // A set bit past the aligned size would land in the other LUT RAM's half.
      {"past the aligned size", 3, bits(12, {9}), -1, ~0ull,
       "x: its content bit 9 lies past its 8 addresses"},
      {"zero bits past the aligned size", 3, bits(12, {7}), -1, ~1ull, ""},
      {"too long for 32-deep", 5, bits(33, {}), -1, ~0ull,
       "x: its 33 content bits are more than its LUT half holds (32)"},
      {"as long as 32-deep holds", 5, bits(32, {31}), -1, ~1ull, ""},
      {"64-deep with a second", 6, bits(64, {0}), 5, ~(1ull << 63),
       "y: the first LUT RAM fills the LUT (64 deep)"},
      {"64-deep second", 5, bits(32, {31}), 6, ~1ull, "y: a second LUT RAM cannot be 64 deep"},
      {"width 7", 7, bits(8, {}), -1, ~0ull, "x: its address width 7 is more than a LUT holds (6)"},
      {"two 32-deep halves", 5, bits(32, {31}), 5, ~((1ull << 32) | 1ull), ""},
  };
  int n = 0;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string tag = std::to_string(n++);
    CDB_ATOM_NODE* first = lutram("x" + tag, row.width0, row.content0, true);
    CDB_ATOM_NODE* second =
        row.width1 < 0 ? nullptr : lutram("y" + tag, static_cast<unsigned>(row.width1), bits(32, {31}), true);
    uint64_t mask = 0;
    const std::vector<std::string> reports =
        reports_of([&] { mask = CUT_LCELL_UTIL::get_lutram_assembler_lutmask(first, second); });
    EXPECT_EQ(mask, row.mask);
    if (*row.report == '\0') {
      EXPECT_TRUE(reports.empty()) << reports.front();
      continue;
    }
    const std::string report = row.report;
    EXPECT_EQ(reports, std::vector<std::string>{
                           "Atom \"" + report.substr(0, 1) + tag +
                           "\" of type \"CDB_ATOM_DRAVON_MLAB_ENUM\" cannot be handled:" + report.substr(2) +
                           "; its contents are left out of the assembler LUT mask"});
  }
  // Two halves that disagree on the write port: the second decides, as it does alone.
  CDB_ATOM_NODE* used = lutram("used", 5, bits(32, {31}), true);
  CDB_ATOM_NODE* unused = lutram("unused", 5, bits(32, {4}), false);
  uint64_t mask = 0;
  EXPECT_EQ(reports_of([&] { mask = CUT_LCELL_UTIL::get_lutram_assembler_lutmask(used, unused); }),
            std::vector<std::string>{
                "Atom \"unused\" of type \"CDB_ATOM_DRAVON_MLAB_ENUM\" cannot be handled: its "
                "write port is not in use, the first LUT RAM's is; the mask follows this one"});
  EXPECT_EQ(mask, ~(1ull | (1ull << (32 + 23))));
  struct ATOM_ROW {
    CDB_ATOM_NODE* atom;
    const char* why;
  };
  CDB_ATOM_NODE* no_content = b.atom(CDB_ATOM_DRAVON_MLAB_ENUM, "bare", {}, {});
  cga_current_interface()->set_uint_data(no_content, CGA_UINT_ADDRESS_WIDTH, 5);
  CDB_ATOM_NODE* no_width = b.atom(CDB_ATOM_DRAVON_MLAB_ENUM, "narrow", {}, {});
  cga_current_interface()->set_bitvec_data(no_width, CGA_BITVEC_MEM_CONTENTS, bits(32, {31}));
  const ATOM_ROW atom_rows[] = {
      {lutram("other", 5, bits(32, {31}), true, CDB_ATOM_PELGAR_MLAB_ENUM),
       "its atom type is no LUT-RAM type the assembler knows"},
      {no_content, "it holds no CGA_BITVEC_MEM_CONTENTS"},
      {no_width, "it holds no CGA_UINT_ADDRESS_WIDTH"},
  };
  for (const ATOM_ROW& row : atom_rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(reports_of([&] { mask = CUT_LCELL_UTIL::get_lutram_assembler_lutmask(row.atom, nullptr); }),
              std::vector<std::string>{"Atom \"" + row.atom->get_name().str() + "\" of type \"" +
                                       cdb_atom_type_name(row.atom->get_atom_type()) +
                                       "\" cannot be handled: " + row.why +
                                       "; its contents are left out of the assembler LUT mask"});
    EXPECT_EQ(mask, ~0ull);
  }
  // What only a caller gives: atoms that are no LUT RAM, or none.
  EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::get_lutram_assembler_lutmask(b.ff("ff"), nullptr); }),
            "lutram0->is_lutram()");
  EXPECT_FALSE(internal_error_text([] { CUT_LCELL_UTIL::get_lutram_assembler_lutmask(nullptr, nullptr); }).empty());
}

TEST_F(CutLcellLutram, InitializeAsOne) {
  platform::cfg_set_override("MLAB_CONTENT_INITIALIZE_AS_ONE", "on");
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutram_assembler_lutmask(lutram("a", 5, bits(32, {0, 3}), true),
                                                         lutram("b", 5, bits(32, {1}), true)),
            0u);
  // A 0 bit past the aligned size is refused when the contents are checked.
  CDB_ATOM_NODE* checked = lutram("c", 3, bits(12, {0, 1, 2, 3, 4, 5, 6, 7}), true);
  // The type's schema may leave the file name out; this test gives its LUT RAM one.
  if (platform::cga_has_schema(CDB_ATOM_DRAVON_MLAB_ENUM)) {
    platform::cga_define_ids(CDB_ATOM_DRAVON_MLAB_ENUM, platform::CGA_KIND_STRING, {CGA_STRING_MEM_INIT_CONTENTS});
  }
  ASSERT_TRUE(cga_current_interface()->set_string_data(checked, CGA_STRING_MEM_INIT_CONTENTS, "init.mif"));
  uint64_t mask = 1;
  EXPECT_EQ(
      reports_of([&] { mask = CUT_LCELL_UTIL::get_lutram_assembler_lutmask(checked, nullptr); }),
      std::vector<std::string>{"Atom \"c\" of type \"CDB_ATOM_DRAVON_MLAB_ENUM\" cannot be handled: its "
                               "content bit 8 lies past its 8 addresses; its contents are left out of the "
                               "assembler LUT mask"});
  EXPECT_EQ(mask, 0u);
  cga_current_interface()->set_string_data(checked, CGA_STRING_MEM_INIT_CONTENTS, "NONE");
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutram_assembler_lutmask(checked, nullptr), 0u);
  platform::cfg_clear_override("MLAB_CONTENT_INITIALIZE_AS_ONE");
}

class CutLcellUnconnected : public ::testing::Test {
 protected:
  platform::CGA_SCOPED_FAMILY m_family{DEV_FAMILY_PELGAR};
  NETLIST_BUILDER b{"top"};
  CDB_ATOM_NODE* m_src = b.ff("src");
};

TEST_F(CutLcellUnconnected, MessagesPerOutput) {
  struct ROW {
    const char* name;
    uint64_t lut;    // six-input LUT mask (combout)
    uint64_t adder;  // five-input adder mask (sumout, cout)
    std::vector<DB_INPUT_PORT_TYPE> connected;
    std::vector<std::string> lines;
  };
  const uint64_t a_and_b = 0x8888888888888888ull;
  const uint64_t a_and_c = 0xA0A0A0A0A0A0A0A0ull;
  const std::vector<ROW> rows = {
      {"b connected only",
       a_and_b,
       0,
       {DB_DATA_B, DB_CARRY_IN},
       {"Error (19796): Node 'cell0' output port 'combout' depends on inputs 'dataa', but has 'datab, cin' "
        "connected"}},
      {"nothing connected",
       a_and_c,
       0,
       {},
       {"Error (19796): Node 'cell1' output port 'combout' depends on inputs 'dataa, datac', but has 'none' "
        "connected"}},
      {"all it needs", a_and_b, 0, {DB_DATA_A, DB_DATA_B}, {}},
      {"open inputs it ignores", 0xAAAAAAAAAAAAAAAAull, 0, {DB_DATA_A}, {}},
      {"combout and sumout",
       a_and_b,
       0xAAAAAAAAull,
       {DB_DATA_B},
       {"Error (19796): Node 'cell4' output port 'combout' depends on inputs 'dataa', but has 'datab' connected",
        "Error (19796): Node 'cell4' output port 'sumout' depends on inputs 'dataa', but has 'datab' connected",
        "Error (19796): Node 'cell4' output port 'cout' depends on inputs 'dataa', but has 'datab' connected"}},
  };
  int n = 0;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    CDB_ATOM_NODE* atom = cell(b, "cell" + std::to_string(n++), CDB_ATOM_PELGAR_LCELL_COMB_ENUM);
    const CDB_LCELL_COMB_VIEW view(atom);
    view.set_lutmask(atom, CDB_LUTMASK(6, row.lut), false);
    view.set_carry_lutmask(atom, CDB_LUTMASK(5, row.adder), false);
    for (DB_INPUT_PORT_TYPE port : row.connected) b.wire(m_src, DB_REG_OUT, atom, port);
    platform::MSG_CAPTURE capture;
    CUT_LCELL_UTIL::post_lutmask_unconnected_input_error_msg(atom);
    EXPECT_EQ(capture.lines(), row.lines);
    EXPECT_EQ(CUT_LCELL_UTIL::all_lutmask_inputs_connected(atom), row.lines.empty());
  }
  // A constant tie counts as connected here; anything but a logic cell has nothing to report.
  CDB_ATOM_NODE* tied = cell(b, "tied", CDB_ATOM_PELGAR_LCELL_COMB_ENUM);
  set_mask(tied, 6, a_and_b);
  b.vcc(tied, DB_DATA_A);
  b.wire(m_src, DB_REG_OUT, tied, DB_DATA_B);
  platform::MSG_CAPTURE capture;
  CUT_LCELL_UTIL::post_lutmask_unconnected_input_error_msg(tied);
  CUT_LCELL_UTIL::post_lutmask_unconnected_input_error_msg(m_src);
  EXPECT_TRUE(capture.messages().empty());
  EXPECT_EQ(internal_error_text([] { CUT_LCELL_UTIL::post_lutmask_unconnected_input_error_msg(nullptr); }),
            "atom != nullptr");
}

}  // namespace
