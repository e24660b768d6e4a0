// Tests of logic-cell equations: the combinational output read back against its mask for every
// input combination, and the exact texts of the wrapper, adder, share and unsupported forms.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include "cut_eqn_util.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "tests/atomkit/eqn/test_cut_eqn_eval.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"

namespace {

using namespace cut_lc_test;

class CutEqnLcell : public ::testing::Test {
 protected:
  NETLIST_BUILDER b{"top"};
  std::vector<CDB_ATOM_OTERM*> drivers;

  void SetUp() override {
    for (char name : std::string("abcdefg"))
      drivers.push_back(out(b.lut(std::string("top|") + name, 1), DB_COMB_OUT));
    for (const char* name : {"cin", "sharein"})
      drivers.push_back(out(b.lut(std::string("top|") + name, 1), DB_COMB_OUT));
  }
  // A Dravon cell whose data inputs a..f are driven by the outputs named after them.
  CDB_ATOM_NODE* driven_cell(const std::string& name, unsigned inputs = 6) {
    CDB_ATOM_NODE* c = cell(b, name);
    for (unsigned i = 0; i < inputs; ++i) b.wire(drivers[i], c, data(i));
    return c;
  }
  static std::string equation(CDB_ATOM_NODE* c, DB_OUTPUT_PORT_TYPE port) {
    CDB_EQN_INFO eq;
    CUT_EQN_UTIL::fill_in_eqn(out(c, port), &eq, DB_DATA_A, -1, false);
    return eq.to_string();
  }
  static std::string sub_equation(CDB_ATOM_NODE* c, DB_OUTPUT_PORT_TYPE port, std::string* name) {
    CDB_EQN_INFO eq;
    CUT_EQN_UTIL::fill_in_eqn(out(c, port), &eq, DB_DATA_A, -1, false);
    for (const CDB_EQN_CELL& cell : eq) {
      if (cell.get_mode() == CDB_EQN_CELL::SUBEQ) {
        *name = cell.get_collapsed_name();
        return cell.get_ptr<CDB_EQN_INFO>()->to_string();
      }
    }
    return "no sub-equation in " + eq.to_string();
  }
};

TEST_F(CutEqnLcell, CombinationalOutputReadsBackAsItsMask) {
  std::mt19937_64 random(250);
  // How E and F are fed: driven, tied to VCC, tied to GND, or left open (reading as GND).
  enum FEED { DRIVEN, TIE_VCC, TIE_GND, OPEN };
  unsigned counter = 0;
  for (FEED e_feed : {DRIVEN, TIE_VCC, TIE_GND, OPEN}) {
    for (FEED f_feed : {DRIVEN, TIE_VCC, OPEN}) {
      for (unsigned round = 0; round < 12; ++round) {
        uint64_t value = random();
        if (round == 0) value &= 0xFFFF00000000FFFFull;                    // E and F matter only together
        if (round == 1) value = (value & 0xFFFF) * 0x0001000100010001ull;  // neither E nor F
        CDB_ATOM_NODE* c = driven_cell("top|c" + std::to_string(counter++), 4);
        set_mask(c, 6, value);
        for (auto [feed, input] : {std::pair{e_feed, 4u}, std::pair{f_feed, 5u}}) {
          if (feed == DRIVEN) b.wire(drivers[input], c, data(input));
          if (feed == TIE_VCC) b.vcc(c, data(input));
          if (feed == TIE_GND) b.gnd(c, data(input));
        }
        in(c, data(1))->set_inverted(round % 2 == 0);
        const std::string text = equation(c, DB_COMB_OUT);
        for (unsigned combination = 0; combination < 64; ++combination) {
          std::map<std::string, bool> values;
          unsigned index = 0;
          for (unsigned i = 0; i < 6; ++i) {
            bool level = (combination >> i) & 1u;
            const FEED feed = i == 4 ? e_feed : i == 5 ? f_feed : DRIVEN;
            if (feed == TIE_VCC) level = true;
            if (feed == TIE_GND || feed == OPEN) level = false;
            values[std::string(1, static_cast<char>('a' + i))] = level;
            const bool seen = i == 1 && round % 2 == 0 ? !level : level;
            if (seen) index |= 1u << i;
          }
          bool got = false;
          try {
            got = eval_expression(text, values);
          } catch (const std::runtime_error& error) {
            FAIL() << error.what();
          }
          ASSERT_EQ(got, ((value >> index) & 1u) != 0) << "mask " << CDB_LUTMASK(6, value) << " E " << e_feed
                                                       << " F " << f_feed << " reads \"" << text << "\"";
        }
      }
    }
  }
}

TEST_F(CutEqnLcell, ExtendedLutReadsGInPlaceOfCWhenEIsHigh) {
  std::mt19937_64 random(251);
  for (unsigned round = 0; round < 20; ++round) {
    uint64_t value = random();
    if (round == 0) value = 0xAAAAAAAAAAAAAAAAull;  // neither E nor C: one half only
    CDB_ATOM_NODE* c = driven_cell("top|x" + std::to_string(round), 6);
    b.wire(drivers[6], c, data(6));
    c->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
    set_mask(c, 6, value);
    const std::string text = equation(c, DB_COMB_OUT);
    for (unsigned combination = 0; combination < 128; ++combination) {
      std::map<std::string, bool> values;
      for (unsigned i = 0; i < 7; ++i)
        values[std::string(1, static_cast<char>('a' + i))] = (combination >> i) & 1u;
      const bool e = values["e"];
      const unsigned third = e ? values["g"] : values["c"];
      const unsigned index = values["a"] | values["b"] << 1 | third << 2 | values["d"] << 3 |
                             unsigned{e} << 4 | values["f"] << 5;
      ASSERT_EQ(eval_expression(text, values), ((value >> index) & 1u) != 0)
          << "mask " << CDB_LUTMASK(6, value) << " reads \"" << text << "\"";
    }
  }
}

TEST_F(CutEqnLcell, CombinationalTexts) {
  struct CASE {
    const char* what;
    uint64_t mask;
    bool user;
    const char* text;
  };
  const uint64_t a = 0xAAAAAAAAAAAAAAAAull;
  const uint64_t b_ = 0xCCCCCCCCCCCCCCCCull;
  const uint64_t e = 0xFFFF0000FFFF0000ull;
  const CASE cases[] = {
      {"constant of a user cell", ~0ull, true, "LCELL(VCC)"},
      {"constant", ~0ull, false, "VCC"},
      {"no E or F", a & b_, false, "(a & b)"},
      {"user cell", a & b_, true, "LCELL((a & b))"},
      {"E selects", (e & a) | (~e & b_), false, "( !e & ( b ) ) # ( e & ( a ) )"},
      {"E alone", e, false, "( e )"},
  };
  unsigned counter = 0;
  for (const CASE& k : cases) {
    CDB_ATOM_NODE* c = driven_cell("top|t" + std::to_string(counter++));
    set_mask(c, 6, k.mask);
    if (k.user) c->set_flag_byte(2);
    EXPECT_EQ(equation(c, DB_COMB_OUT), k.text) << k.what;
  }
}

// A selector tied to a constant keeps only the quarters (or, in extended-LUT mode, the half) its
// value picks: a true literal of a VCC selector is left out, a complemented literal of a GND one is
// still written (as the complement of GND); a term left with neither literal nor body is VCC; an
// extended-LUT cell whose mask uses neither E nor C writes its E = 1 half whatever
// E is tied to.
TEST_F(CutEqnLcell, ConstantSelectorsKeepTheQuartersTheyPick) {
  enum FEED { DRIVEN, TIE_VCC, TIE_GND };
  struct CASE {
    const char* what;
    uint64_t mask;
    bool extended;
    FEED e;
    FEED f;
    const char* text;
  };
  const uint64_t a = 0xAAAAAAAAAAAAAAAAull;
  const uint64_t b_ = 0xCCCCCCCCCCCCCCCCull;
  const uint64_t e = 0xFFFF0000FFFF0000ull;
  const uint64_t f = 0xFFFFFFFF00000000ull;
  const uint64_t f_selects = (f & a) | (~f & b_);
  const uint64_t e_selects = (e & a) | (~e & b_);
  const uint64_t e_xnor_a = (e & a) | (~e & ~a);
  const CASE cases[] = {
      {"F selects, driven", f_selects, false, DRIVEN, DRIVEN, "( !f & ( b ) ) # ( f & ( a ) )"},
      {"F selects, tied to VCC", f_selects, false, DRIVEN, TIE_VCC, "( a )"},
      {"F selects, tied to GND", f_selects, false, DRIVEN, TIE_GND, "( VCC & ( b ) )"},
      {"F alone, tied to VCC", f, false, DRIVEN, TIE_VCC, "VCC"},
      {"E alone, tied to VCC", e, false, TIE_VCC, DRIVEN, "VCC"},
      {"E and F, both tied to VCC", e & f, false, TIE_VCC, TIE_VCC, "VCC"},
      {"E selects, tied to VCC", e_selects, false, TIE_VCC, DRIVEN, "( a )"},
      {"E selects, tied to GND", e_selects, false, TIE_GND, DRIVEN, "( VCC & ( b ) )"},
      {"extended, E driven", e_xnor_a, true, DRIVEN, DRIVEN, "( e & ( (a) ) ) # ( !e & ( (!a) ) )"},
      {"extended, E tied to VCC", e_xnor_a, true, TIE_VCC, DRIVEN, "(a)"},
      {"extended, E tied to GND", e_xnor_a, true, TIE_GND, DRIVEN, "(!a)"},
      {"extended, neither E nor C used, E tied to GND", a, true, TIE_GND, DRIVEN, "(a)"},
      {"extended, neither E nor C used, E tied to VCC", a, true, TIE_VCC, DRIVEN, "(a)"},
  };
  unsigned counter = 0;
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.what);
    CDB_ATOM_NODE* c = driven_cell("top|k" + std::to_string(counter++), 4);
    if (k.extended) {
      c->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
      b.wire(drivers[6], c, data(6));
    }
    set_mask(c, 6, k.mask);
    for (auto [feed, input] : {std::pair{k.e, 4u}, std::pair{k.f, 5u}}) {
      if (feed == DRIVEN) b.wire(drivers[input], c, data(input));
      if (feed == TIE_VCC) b.vcc(c, data(input));
      if (feed == TIE_GND) b.gnd(c, data(input));
    }
    EXPECT_EQ(equation(c, DB_COMB_OUT), k.text);
  }
}

// An input reads as the part of its driver's name after the last "|" (all of it without one),
// whether the netlist keeps that part whole, when the cell points at the stored text, or as a
// synthesized name's stem and leaf, when the cell keeps a copy.
TEST_F(CutEqnLcell, InputsReadAsTheLastPartOfTheirDriversNames) {
  const struct {
    std::string name;
    std::string reads_as;
    bool whole;
  } cases[] = {
      {"top|plain", "plain", true},
      {"plain_name", "plain_name", true},
      {"top|$flat\\u.$lut$1$new_n5_", "$flat\\u.$lut$1$new_n5_", true},  // the leaf after a "|" is whole
      {"$flat\\st10.$lut$29404$auto$netparse.cc:525:read_net$30173",
       "$flat\\st10.$lut$29404$auto$netparse.cc:525:read_net$30173", false},
      {"$flat\\st139.\\sub[15].u.\\cnt_reg[3]", "$flat\\st139.\\sub[15].u.\\cnt_reg[3]", false},
  };
  const uint64_t a = 0xAAAAAAAAAAAAAAAAull;
  const uint64_t b_ = 0xCCCCCCCCCCCCCCCCull;
  unsigned counter = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    CDB_ATOM_OTERM* driver = out(b.lut(k.name, 1), DB_COMB_OUT);
    CDB_ATOM_NODE* c = cell(b, "top|n" + std::to_string(counter++));
    b.wire(driver, c, data(0));
    b.wire(drivers[1], c, data(1));
    set_mask(c, 6, a & b_);
    EXPECT_EQ(equation(c, DB_COMB_OUT), "(" + k.reads_as + " & b)");
    CDB_EQN_INFO eq;
    CUT_EQN_UTIL::fill_in_eqn(out(c, DB_COMB_OUT), &eq, DB_DATA_A, -1, false);
    const CDB_NAME_PIECES stored = b.netlist().name_last_part_at(driver->get_my_node()->get_name_index());
    bool found = false;
    for (const CDB_EQN_CELL& cell : eq) {
      if (cell.get_mode() != CDB_EQN_CELL::ATOM_REF || cell.get_ptr<CDB_ATOM_OTERM>() != driver) continue;
      found = true;
      EXPECT_EQ(cell.text(), k.reads_as);
      EXPECT_EQ(cell.text().data() == stored.leaf.data(), k.whole);
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(CutEqnLcell, AdderAndShareOutputsReferToNamedSubEquations) {
  CDB_ATOM_NODE* c = driven_cell("top|add");
  CDB_LCELL_COMB_VIEW view(c);
  // Adder: lower half a AND b, upper half (the F half) GND.
  view.set_carry_lutmask(c, CDB_LUTMASK(5, 0x88888888ull & 0x0000FFFFull), false);
  std::string name;
  EXPECT_EQ(sub_equation(c, DB_SUM_OUT, &name), "( (a & b) ) + ( VCC )");
  EXPECT_EQ(equation(c, DB_SUM_OUT), "SUM(add_adder_eqn)");
  b.wire(drivers[7], c, DB_CARRY_IN);
  c->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
  b.wire(drivers[8], c, DB_SHARE_IN);
  EXPECT_EQ(sub_equation(c, DB_CARRY_OUT, &name), "( (a & b) ) + ( sharein ) + ( cin )");
  EXPECT_EQ(equation(c, DB_CARRY_OUT), "CARRY(add_adder_eqn)");

  view.set_share_lutmask(c, CDB_LUTMASK::get_vcc_mask(4), false);
  EXPECT_EQ(sub_equation(c, DB_SHARE_OUT, &name), "VCC");
  EXPECT_EQ(name, "add_share_eqn");
}

// The adder's second half is a function of A, B, C and F (not D), written complemented: the sum
// and carry sub-equations read ( m0 ) + ( m1' ), with " ) + ( cin" when the carry-in is driven.
TEST_F(CutEqnLcell, AdderSecondHalfReadsDatafComplemented) {
  // Masks over four inputs: a, b, c, and d (first half) or f (second half).
  const uint32_t a = 0xAAAA, b_ = 0xCCCC, fourth = 0xFF00;
  struct CASE {
    const char* what;
    uint32_t mask0;
    uint32_t mask1;
    bool cin;
    const char* sum;
  };
  const CASE cases[] = {
      {"second half F alone", a & b_, fourth, false, "( (a & b) ) + ( !f )"},
      {"first half D, second half A or F", a & fourth, a | fourth, false, "( (a & d) ) + ( (!a & !f) )"},
      {"second half VCC", a, 0xFFFF, false, "( a ) + ( GND )"},
      {"second half GND, carry-in", fourth, 0, true, "( d ) + ( VCC ) + ( cin )"},
      {"second half without F", b_, ~b_ & 0xFFFF, true, "( b ) + ( b ) + ( cin )"},
  };
  unsigned counter = 0;
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.what);
    CDB_ATOM_NODE* c = driven_cell("top|s" + std::to_string(counter++));
    if (k.cin) b.wire(drivers[7], c, DB_CARRY_IN);
    CDB_LCELL_COMB_VIEW(c).set_carry_lutmask(c, CDB_LUTMASK(5, uint64_t{k.mask1} << 16 | k.mask0), false);
    std::string name;
    EXPECT_EQ(sub_equation(c, DB_SUM_OUT, &name), k.sum);
    EXPECT_EQ(sub_equation(c, DB_CARRY_OUT, &name), k.sum);
  }

  // Any pair of halves reads back: the first half over a, b, c, d, the second complemented over
  // a, b, c, f.
  std::mt19937_64 random(252);
  for (unsigned round = 0; round < 24; ++round) {
    const uint64_t value = random() & 0xFFFFFFFFull;
    CDB_ATOM_NODE* c = driven_cell("top|r" + std::to_string(round));
    CDB_LCELL_COMB_VIEW(c).set_carry_lutmask(c, CDB_LUTMASK(5, value), false);
    std::string name;
    const std::string text = sub_equation(c, DB_SUM_OUT, &name);
    const std::string plus = " ) + ( ";
    const size_t split = text.find(plus);
    ASSERT_TRUE(text.starts_with("( ") && text.ends_with(" )") && split != std::string::npos) << text;
    const std::string first = text.substr(2, split - 2);
    const std::string second = text.substr(split + plus.size(), text.size() - 2 - split - plus.size());
    for (unsigned combination = 0; combination < 32; ++combination) {
      std::map<std::string, bool> values;
      for (unsigned i = 0; i < 5; ++i) values[std::string(1, "abcdf"[i])] = (combination >> i) & 1u;
      const unsigned low = combination & 7u;
      const bool m0 = (value >> (low | (combination >> 3 & 1u) << 3)) & 1u;
      const bool m1 = (value >> (16 + (low | (combination >> 4 & 1u) << 3))) & 1u;
      ASSERT_EQ(eval_expression(first, values), m0)
          << "mask " << CDB_LUTMASK(5, value) << " reads \"" << text << "\"";
      ASSERT_EQ(eval_expression(second, values), !m1)
          << "mask " << CDB_LUTMASK(5, value) << " reads \"" << text << "\"";
    }
  }
}

// The share output is its mask over the inputs it depends on; an output port that is none of the
// logic cell's LUT outputs (a netlist file may give it one) has no equation and says so.
TEST_F(CutEqnLcell, ShareOutputAndOtherOutputPorts) {
  struct CASE {
    uint32_t share;
    const char* text;
  };
  const CASE cases[] = {{0xAAAA & 0xCCCC, "(a & b)"}, {0xFF00, "d"}, {0x0000, "GND"}};
  unsigned counter = 0;
  for (const CASE& k : cases) {
    CDB_ATOM_NODE* c = driven_cell("top|h" + std::to_string(counter++));
    CDB_LCELL_COMB_VIEW(c).set_share_lutmask(c, CDB_LUTMASK(4, k.share), false);
    std::string name;
    EXPECT_EQ(sub_equation(c, DB_SHARE_OUT, &name), k.text) << CDB_LUTMASK(4, k.share);
  }

  std::vector<CDB_IPORT_SLOT> ins;
  for (unsigned i = 0; i < 4; ++i) ins.push_back({data(i), 0});
  CDB_ATOM_NODE* c = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "top|odd", ins,
                            {{DB_COMB_OUT, 0}, {DB_SHARE_OUT, 0}, {DB_REG_OUT, 0}});
  for (unsigned i = 0; i < 4; ++i) b.wire(drivers[i], c, data(i));
  CDB_LCELL_COMB_VIEW(c).set_share_lutmask(c, CDB_LUTMASK(4, 0xAAAA), false);
  platform::MSG_CAPTURE capture;
  EXPECT_EQ(equation(c, DB_REG_OUT), "EQUATION NOT SUPPORTED");
  ASSERT_EQ(capture.messages().size(), 1u) << ::testing::PrintToString(capture.lines());
  EXPECT_NE(capture.lines()[0].find("top|odd"), std::string::npos) << capture.lines()[0];
  EXPECT_NE(capture.lines()[0].find("output port DB_REG_OUT is not a logic-cell output and has no equation"),
            std::string::npos)
      << capture.lines()[0];
}

TEST_F(CutEqnLcell, OtherLogicCellKindIsUnsupported) {
  CDB_ATOM_NODE* c = cell(b, "top|p", CDB_ATOM_PELGAR_LCELL_COMB_ENUM);
  set_mask(c, 6, 0x8888888888888888ull);
  EXPECT_EQ(equation(c, DB_COMB_OUT), "EQUATION NOT SUPPORTED");
}

// The shortcut of the other logic-cell kind announces itself on the debug channel: four lines at the
// first such cell of the process when "CUT" is on at level 2 then, nothing ever after. Each row runs
// in a fresh process, so that the once-flag starts clear.
TEST_F(CutEqnLcell, OtherLogicCellKindAnnouncesItsShortcutOncePerProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct CASE {
    const char* what;
    int level_at_first;
    size_t lines;
  };
  const CASE cases[] = {{"channel on at the first cell", 2, 4}, {"channel off at the first cell", 0, 0}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          msg_initialize();
          CDB_ATOM_NODE* p = cell(b, "top|p", CDB_ATOM_PELGAR_LCELL_COMB_ENUM);
          CDB_ATOM_NODE* d = driven_cell("top|d", 2);
          platform::MSG_CAPTURE capture;
          platform::msg_debug_enable("CUT", c.level_at_first);
          equation(p, DB_COMB_OUT);
          platform::msg_debug_enable("CUT", 2);
          equation(p, DB_COMB_OUT);
          equation(d, DB_COMB_OUT);
          std::vector<std::string> texts;
          for (const auto& line : capture.debug_lines()) texts.push_back(line.text);
          bool ok = texts.size() == c.lines;
          if (ok && c.lines == 4) {
            ok = texts[0] == "****** HACK WARNING ******" && texts[1].starts_with("\tcut_eqn_util_lcell(") &&
                 texts[1].ends_with(") contains a hack by atomkit and is tracked by case 3") &&
                 texts[2] == "\tDescription: CUT_EQN_UTIL disabled for Pelgar." &&
                 texts[3] == "**** END HACK WARNING ****";
          }
          for (const std::string& text : texts) std::fprintf(stderr, "[%s]\n", text.c_str());
          std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
