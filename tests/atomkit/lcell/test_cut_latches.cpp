// Tests of the latch information on logic cells: reading, writing and removing it, and the sanity
// checks of complete latches and head/tail pairs against small netlists.
#include <functional>
#include <string>
#include <vector>

#include "cut_latches.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"

namespace {

using namespace cut_lc_test;
using INFO = CDB_ATOM_LATCH_INFO;

// The 6-input table of a function of dataa..dataf (bit i of x is input i).
uint64_t table_of(const std::function<bool(unsigned)>& f) {
  // Bit x of the result is f(x), so the 64 rounds fill every bit. A function that ignores datad to
  // dataf repeats one byte eight times: x & A alone gives aa in each byte.
  uint64_t table = 0;
  // The bool is widened before the shift. As a plain int it could not be shifted by 32 or more,
  // and half of the table would be lost.
  for (unsigned x = 0; x < 64; ++x) table |= static_cast<uint64_t>(f(x)) << x;
  return table;
}
// Each constant is the single bit of x that carries one input, so x & C yields 4 rather than 1.
// That is why the masks below compare with 0 instead of using the value.
constexpr unsigned A = 1, B = 2, C = 4, D = 8;

// Debug lines of the "CUT" channel (and the dumps on "CDB") while a check runs.
class CutLatchTest : public ::testing::Test {
 protected:
  // The checks explain themselves only through debug lines, so both channels are opened before any
  // test body runs. Tests that expect silence depend on this as much as those that expect text.
  void SetUp() override {
    msg_initialize();
    platform::msg_debug_enable("CUT", 2);
    platform::msg_debug_enable("CDB", 2);
  }
  // Runs also when a test stops early at a failed ASSERT, so a switch set by one test cannot reach
  // the next. The netlist test at the end relies on it, since it never clears its own switch.
  void TearDown() override {
    platform::msg_debug_reset();
    platform::cfg_clear_overrides();
  }

  // Returns the lines in the order printed, gathered since the last m_capture.clear(). Tests
  // compare the whole list, so an extra line fails them just as a missing one does.
  std::vector<std::string> cut_lines() const {
    std::vector<std::string> lines;
    for (const auto& record : m_capture.debug_lines()) {
      if (record.module == "CUT") lines.push_back(record.text);
    }
    return lines;
  }
  // Counts "CDB" records by adding the comparison as 0 or 1. The tests expect one such record for
  // each atom found insane, however many "CUT" lines it caused.
  size_t dumps() const {
    size_t n = 0;
    for (const auto& record : m_capture.debug_lines()) n += record.module == "CDB";
    return n;
  }
  // The driver of data inputs: a register's output.
  CDB_ATOM_OTERM* signal(const std::string& name) { return out(b.ff(name), DB_REG_OUT); }

  // A complete latch: out = enable(datab) ? data(datac) : feedback(dataa), the output fed back.
  CDB_ATOM_NODE* complete_latch(const std::string& name, INFO* info) {
    // Builds a cell that passes every check and fills info to match, but does not store it.
    // Callers change the wiring or info first and then call cut_set_atom_latch_info themselves.
    CDB_ATOM_NODE* c = cell(b, name);
    // Within each byte the output is 1 for x = 1, 5, 6 and 7: feedback high with enable low, or
    // data high with enable high. That is e2, the pattern the expected lutmask lines show.
    set_mask(c, 6, table_of([](unsigned x) { return (x & B) ? (x & C) != 0 : (x & A) != 0; }));
    // This wire closes the loop through dataa. The structural check follows the feedback port back
    // to its driver and wants to find the same cell there.
    b.wire(out(c, DB_COMB_OUT), c, DB_DATA_A);
    b.wire(signal(name + "_ena"), c, DB_DATA_B);
    b.wire(signal(name + "_d"), c, DB_DATA_C);
    info->set_is_latch(true);
    info->set_latch_output_port(DB_COMB_OUT);
    info->set_latch_feedback_port(DB_DATA_A);
    info->set_latch_enable_port(DB_DATA_B);
    info->set_latch_enable_mode(CDB_LATCH_ENABLE_MODE_NON_INVERTED);
    return c;
  }

  // A two-cell latch: the tail T = enable(datab) ? data(datac) : feedback(dataa, from the head);
  // the head H = tail(dataa, from T) & !clear(datab).
  struct PAIR {
    // The two cells are already in the netlist, while the two infos are loose copies. Editing an
    // info has no effect on its cell until it is written again.
    CDB_ATOM_NODE* head;
    CDB_ATOM_NODE* tail;
    INFO head_info;
    INFO tail_info;
  };
  // Builds a sane pair without storing its information; store() does that. The head carries the
  // clear, the tail the enable and data, and neither cell feeds back to itself.
  PAIR pair(const std::string& name) {
    PAIR p;
    p.head = cell(b, name + "_h");
    p.tail = cell(b, name + "_t");
    // The same e2 pattern as a complete latch, except that dataa now brings the stored value round
    // through the head.
    set_mask(p.tail, 6, table_of([](unsigned x) { return (x & B) ? (x & C) != 0 : (x & A) != 0; }));
    // Only x = 1 and x = 5 give 1 in each byte, so the pattern is 22: the tail's value passes
    // while the clear on datab is low, and datac is ignored.
    set_mask(p.head, 6, table_of([](unsigned x) { return (x & A) && !(x & B); }));
    // This wire and the next form the loop over two cells. The checks walk it both ways, from the
    // tail's feedback port to the head and from the head's tail port to the tail.
    b.wire(out(p.head, DB_COMB_OUT), p.tail, DB_DATA_A);
    b.wire(out(p.tail, DB_COMB_OUT), p.head, DB_DATA_A);
    b.wire(signal(name + "_ena"), p.tail, DB_DATA_B);
    b.wire(signal(name + "_d"), p.tail, DB_DATA_C);
    b.wire(signal(name + "_clr"), p.head, DB_DATA_B);
    // The roles differ in the ports they may name: a head has a tail port but no feedback or
    // enable, a tail has feedback and enable but no tail port. The tests below add a forbidden
    // port to see it reported.
    p.head_info.set_is_latch_head(true);
    p.head_info.set_latch_output_port(DB_COMB_OUT);
    p.head_info.set_latch_tail_port(DB_DATA_A);
    p.head_info.set_latch_clear_port(DB_DATA_B);
    p.tail_info.set_is_latch_tail(true);
    p.tail_info.set_latch_output_port(DB_COMB_OUT);
    p.tail_info.set_latch_feedback_port(DB_DATA_A);
    p.tail_info.set_latch_enable_port(DB_DATA_B);
    p.tail_info.set_latch_enable_mode(CDB_LATCH_ENABLE_MODE_NON_INVERTED);
    return p;
  }
  void store(PAIR& p) {
    cut_set_atom_latch_info(p.head, p.head_info);
    cut_set_atom_latch_info(p.tail, p.tail_info);
  }

  // Declaration order matters here: members are initialised from top to bottom, so the family must
  // exist before cga is taken from it, and both are in place before the netlist is built.
  platform::CGA_SCOPED_FAMILY m_family{52};
  CGA_INTERFACE* cga = m_family.get();
  NETLIST_BUILDER b{"top"};
  platform::MSG_CAPTURE m_capture;
};

// ---- reading, writing, removing

bool same(const INFO& x, const INFO& y) {
  // Compares the printed forms, so two infos count as equal when to_string shows no difference,
  // and a failing test can print exactly what was compared.
  return x.to_string() == y.to_string();
}

TEST_F(CutLatchTest, InformationRoundTripsThroughTheAttributes) {
  CDB_ATOM_NODE* c = cell(b, "c");
  // Role attributes alone do not make a latch: the presence mark decides.
  cga->set_bool_data(c, CGA_BOOL_IS_LATCH, true);
  EXPECT_FALSE(cut_get_atom_latch_info(c));

  INFO minimal;
  minimal.set_is_latch(true);
  minimal.set_latch_output_port(DB_COMB_OUT);
  minimal.set_latch_feedback_port(DB_DATA_A);
  INFO full = minimal;
  // full starts as a copy of minimal, so the complete-latch role has to be taken back before the
  // head role is set; otherwise it would carry two roles.
  full.set_is_latch(false);
  full.set_is_latch_head(true);
  full.set_latch_clear_port(DB_DATA_B);
  full.set_latch_preset_port(DB_DATA_C);
  full.set_latch_enable_port(DB_DATA_D);
  full.set_latch_enableenable_port(DB_DATA_E);
  full.set_latch_tail_port(DB_DATA_F);
  full.set_latch_writeback_data_port(DB_DATA_G);
  full.set_latch_enable_mode(CDB_LATCH_ENABLE_MODE_INVERTED);
  full.set_rdb_wrb_mode(CDB_RDB_WRB_MODE_WRITEBACK);
  // The order is the point: writing minimal again after full shows that a write also resets the
  // ports and modes the new information leaves unset.
  for (const INFO& written : {minimal, full, minimal}) {
    cut_set_atom_latch_info(c, written);
    const auto read = cut_get_atom_latch_info(c);
    // Must stop the test here, since the next line dereferences the result.
    ASSERT_TRUE(read);
    EXPECT_TRUE(same(*read, written)) << read->to_string() << "\n" << written.to_string();
  }
  // No-port values read back as no-port values.
  const auto read = cut_get_atom_latch_info(c);
  EXPECT_EQ(read->get_latch_clear_port(), INFO::no_input_port());
  EXPECT_EQ(read->get_latch_writeback_data_port(), INFO::no_input_port());
}

TEST_F(CutLatchTest, DeleteHidesTheLatchAndTheNextWriteReplacesEverything) {
  CDB_ATOM_NODE* c = cell(b, "c");
  INFO info;
  info.set_is_latch(true);
  info.set_latch_output_port(DB_COMB_OUT);
  info.set_latch_feedback_port(DB_DATA_A);
  info.set_latch_clear_port(DB_DATA_B);
  cut_set_atom_latch_info(c, info);
  cut_delete_atom_latch_info(c);
  EXPECT_FALSE(cut_get_atom_latch_info(c));
  // Only the mark changed: the old texts stay, unseen.
  std::string text;
  // Reads the attribute directly, because cut_get_atom_latch_info no longer returns anything once
  // the mark is off.
  EXPECT_TRUE(cga->get_string_data(c, CGA_STRING_LATCH_CLEAR_PORT, &text));
  EXPECT_EQ(text, "datab");

  // The new information names no clear port. If the write left unset ports alone, turning the mark
  // back on would bring the old "datab" back to life, and the comparison below would show it.
  INFO tail;
  tail.set_is_latch_tail(true);
  tail.set_latch_output_port(DB_COMB_OUT);
  tail.set_latch_feedback_port(DB_DATA_C);
  cut_set_atom_latch_info(c, tail);
  const auto read = cut_get_atom_latch_info(c);
  ASSERT_TRUE(read);
  EXPECT_TRUE(same(*read, tail)) << read->to_string();
}

TEST_F(CutLatchTest, AnAbsentInformationWritesOnlyThePresenceMark) {
  CDB_ATOM_NODE* c = cell(b, "c");
  INFO absent;
  // The mark is off while a role and an output port are set, so the checks below can tell whether
  // the write skips those fields or stores them regardless.
  absent.set_has_latch_info(false);
  absent.set_is_latch(true);
  absent.set_latch_output_port(DB_COMB_OUT);
  cut_set_atom_latch_info(c, absent);
  // Starts as true so that the false expected below can only have come from the stored attribute.
  bool mark = true;
  EXPECT_TRUE(cga->get_bool_data(c, CGA_BOOL_HAS_LATCH_INFO, &mark));
  EXPECT_FALSE(mark);
  EXPECT_FALSE(cga->has_bool_data(c, CGA_BOOL_IS_LATCH));
  EXPECT_FALSE(cga->has_string_data(c, CGA_STRING_LATCH_OUTPUT_PORT));
  EXPECT_FALSE(cga->has_enum_data(c, CGA_ENUM_LATCH_ENABLE_MODE));
}

// Reading never writes, and what was read, changed and written back is still a latch.
TEST_F(CutLatchTest, ReadingNeverChangesTheAtomAndReadModifyWriteKeepsTheLatch) {
  CDB_ATOM_NODE* c = cell(b, "c");
  EXPECT_FALSE(cut_get_atom_latch_info(c));
  // Looks for the attribute itself, not its value: a read that created the mark as false would
  // give the same answer above and still have changed the atom.
  EXPECT_FALSE(cga->has_bool_data(c, CGA_BOOL_HAS_LATCH_INFO));

  INFO info;
  info.set_is_latch(true);
  info.set_latch_output_port(DB_COMB_OUT);
  info.set_latch_feedback_port(DB_DATA_A);
  cut_set_atom_latch_info(c, info);
  // The second round reads what the first wrote back, so anything lost on one trip shows on the
  // next.
  for (int round = 0; round < 2; ++round) {
    auto read = cut_get_atom_latch_info(c);
    ASSERT_TRUE(read);
    // This flag must come back as true. An info with the flag off stores only the mark, so writing
    // it back would make the latch disappear.
    EXPECT_TRUE(read->has_latch_info());
    read->set_latch_enable_port(DB_DATA_B);
    cut_set_atom_latch_info(c, *read);
  }
  const auto read = cut_get_atom_latch_info(c);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->get_latch_enable_port(), DB_DATA_B);
  EXPECT_EQ(read->get_latch_feedback_port(), DB_DATA_A);
}

TEST_F(CutLatchTest, BrokenStoredTextsAndBadArgumentsAreInternalErrors) {
  CDB_ATOM_NODE* c = cell(b, "c");
  INFO info;
  info.set_is_latch(true);
  info.set_latch_output_port(DB_COMB_OUT);
  cut_set_atom_latch_info(c, info);
  cga->set_string_data(c, CGA_STRING_LATCH_FEEDBACK_PORT, "no such port");
  // A text that names no port must stop the read. Treating it as an unset port would hide the
  // damage.
  EXPECT_EQ(internal_error_text([&] { cut_get_atom_latch_info(c); }), "this->is_initialized()");
  EXPECT_EQ(internal_error_text([&] { cut_get_atom_latch_info(nullptr); }), "atom != 0");
  EXPECT_EQ(internal_error_text([&] { cut_set_atom_latch_info(nullptr, info); }), "atom != 0");

  // A port value without a text stops the write before anything is stored.
  DB_INPUT_PORT_TYPE unnamed = INFO::no_input_port();
  // Looks for the first port value that has no text. unnamed starts as the no-port value, so the
  // assertion after the loop catches a search that found nothing.
  for (unsigned v = 0; v < dsym_get_max_enum<DB_INPUT_PORT_TYPE>(); ++v) {
    if (dsym_enum_to_string(static_cast<DB_INPUT_PORT_TYPE>(v)) == nullptr) {
      unnamed = static_cast<DB_INPUT_PORT_TYPE>(v);
      break;
    }
  }
  ASSERT_NE(unnamed, INFO::no_input_port());
  // A new cell is needed because c already carries the presence mark. Here its absence shows that
  // the write stopped before reaching the mark.
  CDB_ATOM_NODE* fresh = cell(b, "fresh");
  info.set_latch_tail_port(unnamed);
  EXPECT_EQ(internal_error_text([&] { cut_set_atom_latch_info(fresh, info); }), "port text != 0");
  EXPECT_FALSE(cga->has_bool_data(fresh, CGA_BOOL_HAS_LATCH_INFO));
}

// ---- sanity checks

TEST_F(CutLatchTest, SaneLatchesPassSilently) {
  INFO info;
  CDB_ATOM_NODE* c = complete_latch("c", &info);
  cut_set_atom_latch_info(c, info);
  PAIR p = pair("p");
  store(p);
  // Asking about single atoms prints nothing when they are sane; only the check of the whole
  // netlist adds its closing line. The list compared afterwards therefore holds that one line.
  EXPECT_TRUE(cut_sanity_check_atom_latch_info(c, true));
  EXPECT_TRUE(cut_sanity_check_atom_latch_info(p.head, true));
  EXPECT_TRUE(cut_sanity_check_atom_latch_info(p.tail, true));
  EXPECT_TRUE(cut_lines().empty());
  EXPECT_TRUE(cut_sanity_check_latch_info(&b.netlist(), true));
  EXPECT_EQ(cut_lines(), std::vector<std::string>{"All latches are sane"});
  EXPECT_EQ(dumps(), 0u);
}

// One broken thing per case, and the lines the check prints for it (the atom's id stands as %d).
struct INSANE_CASE {
  const char* name;
  // Receives the cell, its loose info and the builder, so a case can change either the wiring or
  // the information. It runs before the info is stored.
  std::function<void(CDB_ATOM_NODE*, INFO&, NETLIST_BUILDER&)> spoil;
  // Passed on to the check: false asks for the structural part only, true has the mask judged
  // against the ports as well.
  bool functional;
  // The expected lines in order, without the "INSANE_LATCH_ATOM <id>: " prefix, which the loop
  // adds once the cell and its id exist.
  std::vector<std::string> lines;
};

TEST_F(CutLatchTest, EachStructuralFaultOfACompleteLatchIsReported) {
  const std::vector<INSANE_CASE> cases = {
      {"all three roles",
       [](CDB_ATOM_NODE*, INFO& i, NETLIST_BUILDER&) {
         // The complete-latch role is still set by complete_latch, so three roles meet and each of
         // the three pairs gets its own line.
         i.set_is_latch_head(true);
         i.set_is_latch_tail(true);
       },
       false,
       {"Atom is both complete latch and latch head", "Atom is both complete latch and latch tail",
        "Atom is both latch head and latch tail"}},
      {"no role", [](CDB_ATOM_NODE*, INFO& i, NETLIST_BUILDER&) { i.set_is_latch(false); }, false,
       {"Atom with latch info is not flagged as a complete latch, a head latch or a tail latch"}},
      {"clear, preset and enable on one port",
       [](CDB_ATOM_NODE*, INFO& i, NETLIST_BUILDER&) {
         // The enable is already on datab, so putting clear and preset there too makes three
         // clashing pairs from two changes.
         i.set_latch_clear_port(DB_DATA_B);
         i.set_latch_preset_port(DB_DATA_B);
         // If the check went on after the port clashes, this would add the line about the missing
         // output port to the expected three.
         i.set_latch_output_port(INFO::no_output_port());  // not looked at any more
       },
       false,
       {"Clear and preset point to the same port", "Clear and enable point to the same port",
        "Preset and enable point to the same port"}},
      {"feedback and tail on one port", [](CDB_ATOM_NODE*, INFO& i, NETLIST_BUILDER&) { i.set_latch_tail_port(DB_DATA_A); },
       false, {"Feedback and tail point to the same port"}},
      {"no output port",
       [](CDB_ATOM_NODE*, INFO& i, NETLIST_BUILDER&) { i.set_latch_output_port(INFO::no_output_port()); }, false,
       {"Atom doesn't have an output port defined"}},
      {"output port without a term",
       [](CDB_ATOM_NODE*, INFO& i, NETLIST_BUILDER&) { i.set_latch_output_port(DB_REG_OUT); }, false,
       {"Atom doesn't have output oterm"}},
      {"enable unconnected", [](CDB_ATOM_NODE*, INFO& i, NETLIST_BUILDER&) { i.set_latch_enable_port(DB_DATA_D); },
       false, {"Atom enable iterm is not connected"}},
      {"no feedback port",
       [](CDB_ATOM_NODE*, INFO& i, NETLIST_BUILDER&) { i.set_latch_feedback_port(INFO::no_input_port()); }, false,
       {"Atom doesn't have a feedback port defined"}},
      {"feedback unconnected", [](CDB_ATOM_NODE*, INFO& i, NETLIST_BUILDER&) { i.set_latch_feedback_port(DB_DATA_E); },
       false, {"Atom's feedback port is not connected"}},
      {"tail port on a complete latch",
       [](CDB_ATOM_NODE*, INFO& i, NETLIST_BUILDER&) { i.set_latch_tail_port(DB_DATA_C); }, false,
       {"Atom has tail latch port but shouldn't"}},
      {"preset term unconnected", [](CDB_ATOM_NODE*, INFO& i, NETLIST_BUILDER&) { i.set_latch_preset_port(DB_DATA_F); },
       false, {"Atom has preset port defined but iterm is not connected"}},
      {"clear term unconnected", [](CDB_ATOM_NODE*, INFO& i, NETLIST_BUILDER&) { i.set_latch_clear_port(DB_DATA_F); },
       false, {"Atom has clear port defined but iterm is not connected"}},
      {"feedback from another cell",
       [](CDB_ATOM_NODE* c, INFO&, NETLIST_BUILDER& nb) {
         // Only the wiring changes: dataa now comes from a register, while the info still names it
         // as the feedback port.
         nb.wire(out(nb.ff("other"), DB_REG_OUT), c, DB_DATA_A);
       },
       false,
       {"Complete latch's feedback doesn't feed back to itself"}},
      {"enable mode the other way round",
       [](CDB_ATOM_NODE*, INFO& i, NETLIST_BUILDER&) { i.set_latch_enable_mode(CDB_LATCH_ENABLE_MODE_INVERTED); },
       true,
       {"Latch enable mode should be NON_INVERTED but is INVERTED",
        "Lutmask doesn't correctly depend on the enable and feedback signal (@line == 1142)",
        "    atom_type == DRAVON_LCELL_COMB", "    lutmask == 6, e2e2e2e2e2e2e2e2", "    enable == DB_DATA_B",
        "    feedback == DB_DATA_A", "    enable_mode == 2"}},
      {"clear on datag beyond the six-input mask",
       [](CDB_ATOM_NODE* c, INFO& i, NETLIST_BUILDER& nb) {
         // datag is position 6, and a six-input mask covers positions 0 to 5. The term is
         // connected so that the structural part passes and the functional part gets to the
         // position.
         nb.wire(out(nb.ff("clr"), DB_REG_OUT), c, DB_DATA_G);
         i.set_latch_clear_port(DB_DATA_G);
       },
       true,
       {"Position 6 of clear iterm is beyond the number of lutmask inputs 6",
        "Position 6 of clear iterm is beyond the number of lutmask inputs 6",
        "Lutmask doesn't correctly depend on the clear signal"}},
      {"preset that does not force the output",
       [](CDB_ATOM_NODE* c, INFO& i, NETLIST_BUILDER& nb) {
         // datad is connected, but the mask ignores it. With all other inputs low the output is 0
         // whether datad is 0 or 1, so neither polarity of it can act as a preset.
         nb.wire(out(nb.ff("pre"), DB_REG_OUT), c, DB_DATA_D);
         i.set_latch_preset_port(DB_DATA_D);
       },
       true,
       {"Latch is not defined as preset | something or !preset | something",
        "Lutmask doesn't correctly depend on the preset signal"}},
  };
  for (const INSANE_CASE& k : cases) {
    SCOPED_TRACE(k.name);
    // Every case starts with an empty capture and a cell of its own, so neither lines nor damage
    // carry over from the case before.
    m_capture.clear();
    INFO info;
    CDB_ATOM_NODE* c = complete_latch(k.name, &info);
    // Has to come before the write below: most cases edit only the loose info, and an edit made
    // after storing would never reach the atom.
    k.spoil(c, info, b);
    cut_set_atom_latch_info(c, info);
    EXPECT_FALSE(cut_sanity_check_atom_latch_info(c, k.functional));
    std::vector<std::string> expected;
    for (const std::string& line : k.lines) {
      expected.push_back("INSANE_LATCH_ATOM " + std::to_string(c->get_id()) + ": " + line);
    }
    EXPECT_EQ(cut_lines(), expected);
    // One dump for each failing atom, even where the case prints several lines.
    EXPECT_EQ(dumps(), 1u);
  }
}

TEST_F(CutLatchTest, FunctionalChecksOfACompleteLatch) {
  // Enable mode 0 passes any polarity; the switch passes modes 1 and 2 too.
  INFO info;
  // One cell goes through all the stages of this test. Each stage builds on the mask, wires and
  // info left by the one before, so they cannot be reordered freely.
  CDB_ATOM_NODE* c = complete_latch("c", &info);
  info.set_latch_enable_mode(CDB_LATCH_ENABLE_MODE_NONE);
  cut_set_atom_latch_info(c, info);
  EXPECT_TRUE(cut_sanity_check_atom_latch_info(c, true));
  // The mask is untouched and passes data while the enable is high, so claiming the inverted mode
  // must fail until the switch below tells the check to skip the mode.
  info.set_latch_enable_mode(CDB_LATCH_ENABLE_MODE_INVERTED);
  cut_set_atom_latch_info(c, info);
  EXPECT_FALSE(cut_sanity_check_atom_latch_info(c, true));
  platform::cfg_set_override("cut_sanity_check_skip_latch_enable_mode", "on");
  EXPECT_TRUE(cut_sanity_check_atom_latch_info(c, true));
  // Cleared at once, because the following stages need the enable mode to be judged again.
  platform::cfg_clear_override("cut_sanity_check_skip_latch_enable_mode");

  // An enable held low passing the data (hold while high) is an inverted enable.
  set_mask(c, 6, table_of([](unsigned x) { return (x & B) ? (x & A) != 0 : (x & C) != 0; }));
  // Each byte of the mask is now b8, with data passing while datab is low. The stored info still
  // says inverted, so the two agree without the switch.
  EXPECT_TRUE(cut_sanity_check_atom_latch_info(c, true));

  // Clear and preset are peeled off before the enable is judged.
  b.wire(signal("clr"), c, DB_DATA_D);
  b.wire(signal("pre"), c, DB_DATA_E);
  constexpr unsigned E = 16;
  // The preset is tested first and so wins over the clear. From bit 0 upwards the bytes are b8,
  // 00, ff, ff and then repeat: the plain latch, clear alone, and preset without and with clear.
  set_mask(c, 6, table_of([](unsigned x) {
             if (x & E) return true;   // preset
             if (x & D) return false;  // clear
             return (x & B) ? (x & A) != 0 : (x & C) != 0;
           }));
  info.set_latch_clear_port(DB_DATA_D);
  info.set_latch_preset_port(DB_DATA_E);
  cut_set_atom_latch_info(c, info);
  m_capture.clear();
  EXPECT_TRUE(cut_sanity_check_atom_latch_info(c, true));
  EXPECT_TRUE(cut_lines().empty());

  // Writeback: the function is assumed without reading the mask.
  set_mask(c, 6, 0);
  info.set_rdb_wrb_mode(CDB_RDB_WRB_MODE_WRITEBACK);
  cut_set_atom_latch_info(c, info);
  m_capture.clear();
  EXPECT_TRUE(cut_sanity_check_atom_latch_info(c, true));
  // This line begins with "ATOM", not "INSANE_LATCH_ATOM": it is a note beside a passing result.
  // An all-zero mask could not pass if it were read.
  EXPECT_EQ(cut_lines(), std::vector<std::string>{"ATOM " + std::to_string(c->get_id()) +
                                                  ": Assuming the functional sanity of a latch with writeback enabled."});

  // Not a latch function at all: the explanation lines follow.
  info.set_rdb_wrb_mode(CDB_RDB_WRB_MODE_NONE);
  info.set_latch_enable_mode(CDB_LATCH_ENABLE_MODE_NON_INVERTED);
  // With clear and preset gone from the info nothing is peeled off, and the next mask reaches the
  // enable test as it stands.
  info.set_latch_clear_port(INFO::no_input_port());
  info.set_latch_preset_port(INFO::no_input_port());
  cut_set_atom_latch_info(c, info);
  // Only x = 12 to 15 give 1 in each group of 16 bits, which prints as f000. The result depends on
  // neither enable nor feedback, so no polarity of the enable fits.
  set_mask(c, 6, table_of([](unsigned x) { return (x & C) && (x & D); }));
  m_capture.clear();
  EXPECT_FALSE(cut_sanity_check_atom_latch_info(c, true));
  const std::string id = std::to_string(c->get_id());
  EXPECT_EQ(cut_lines(),
            (std::vector<std::string>{
                "INSANE_LATCH_ATOM " + id +
                    ": Latch is not defined as ena & something + !ena & feedback or !ena & something + ena & feedback ",
                "INSANE_LATCH_ATOM " + id + ": Lutmask doesn't correctly depend on the enable and feedback signal (@line == 1142)",
                "INSANE_LATCH_ATOM " + id + ":     atom_type == " +
                    DBS_TRANSLATOR().get_debug_string_name(CDB_ATOM_DRAVON_LCELL_COMB_ENUM),
                "INSANE_LATCH_ATOM " + id + ":     lutmask == 6, f000f000f000f000",
                "INSANE_LATCH_ATOM " + id + ":     enable == DB_DATA_B",
                "INSANE_LATCH_ATOM " + id + ":     feedback == DB_DATA_A",
                "INSANE_LATCH_ATOM " + id + ":     enable_mode == 1",
            }));
}

TEST_F(CutLatchTest, HeadAndTailMustPointAtEachOther) {
  PAIR p = pair("p");
  store(p);
  const std::string h = std::to_string(p.head->get_id()), t = std::to_string(p.tail->get_id());

  // A head with a feedback port prints the one text spelled differently.
  p.head_info.set_latch_feedback_port(DB_DATA_C);
  cut_set_atom_latch_info(p.head, p.head_info);
  EXPECT_FALSE(cut_sanity_check_atom_latch_info(p.head, false));
  EXPECT_EQ(cut_lines(), std::vector<std::string>{"INSANE_LACH_ATOM " + h + ": Head latch atom has feedback but shouldn't"});
  // Put back before the next stage, so that each stage shows the lines of a single disturbance.
  p.head_info.set_latch_feedback_port(INFO::no_input_port());
  cut_set_atom_latch_info(p.head, p.head_info);

  // The tail's feedback source is not a latch, then a complete latch rather than a head.
  CDB_ATOM_NODE* other = cell(b, "other");
  // Takes the tail's feedback away from the head. other has no latch information yet, which gives
  // the first of the two answers.
  b.wire(out(other, DB_COMB_OUT), p.tail, DB_DATA_A);
  m_capture.clear();
  EXPECT_FALSE(cut_sanity_check_atom_latch_info(p.tail, false));
  const std::string o = std::to_string(other->get_id());
  EXPECT_EQ(cut_lines(), std::vector<std::string>{"INSANE_LATCH_ATOM " + t + ": Tail latch is connected to atom " + o +
                                                  " that is not a latch"});
  INFO complete;
  // The role alone is enough. The tail's check looks at what kind of latch drives it and says
  // nothing about the ports other lacks.
  complete.set_is_latch(true);
  cut_set_atom_latch_info(other, complete);
  m_capture.clear();
  EXPECT_FALSE(cut_sanity_check_atom_latch_info(p.tail, false));
  EXPECT_EQ(cut_lines(), std::vector<std::string>{"INSANE_LATCH_ATOM " + t + ": Tail latch is connected to atom " + o +
                                                  " that is not a head latch"});

  // The head's tail is fed by someone else: both directions notice.
  b.wire(out(p.head, DB_COMB_OUT), p.tail, DB_DATA_A);
  // The tail is fed by its head again, but the head's tail port now leads to other. The walk from
  // the tail reaches the head and does not come back; the walk from the head ends at a complete
  // latch.
  b.wire(out(other, DB_COMB_OUT), p.head, DB_DATA_A);
  m_capture.clear();
  EXPECT_FALSE(cut_sanity_check_atom_latch_info(p.tail, false));
  EXPECT_FALSE(cut_sanity_check_atom_latch_info(p.head, false));
  // Both checks share one capture, so the tail's line comes first because the tail was asked
  // first.
  EXPECT_EQ(cut_lines(),
            (std::vector<std::string>{
                "INSANE_LATCH_ATOM " + t + ": Tail latch is connected to head atom " + h + " which is not connected to tail",
                "INSANE_LATCH_ATOM " + h + ": Head latch points to tail " + o + " that is not a tail latch"}));
}

TEST_F(CutLatchTest, TheTailIsJudgedThroughItsHeadsFunction) {
  PAIR p = pair("p");
  store(p);
  EXPECT_TRUE(cut_sanity_check_atom_latch_info(p.tail, true));

  // A head that fails its own structural check fails its tail's functional one, with the head's
  // line and both dumps; the tail's structural check alone does not look at the head's enable.
  p.head_info.set_latch_enable_port(DB_DATA_C);
  cut_set_atom_latch_info(p.head, p.head_info);
  EXPECT_TRUE(cut_sanity_check_atom_latch_info(p.tail, false));
  m_capture.clear();
  EXPECT_FALSE(cut_sanity_check_atom_latch_info(p.tail, true));
  EXPECT_EQ(cut_lines(), std::vector<std::string>{"INSANE_LATCH_ATOM " + std::to_string(p.head->get_id()) +
                                                  ": Head latch atom has enable connected but shouldn't"});
  // One dump for the head, where the line arises, and one for the tail, whose own check fails
  // because of it.
  EXPECT_EQ(dumps(), 2u);
  p.head_info.set_latch_enable_port(INFO::no_input_port());
  cut_set_atom_latch_info(p.head, p.head_info);
  // The head no longer passes its tail through: the tail's functional check fails with the
  // head's findings.
  set_mask(p.head, 6, table_of([](unsigned x) { return (x & C) && !(x & B); }));
  m_capture.clear();
  EXPECT_FALSE(cut_sanity_check_atom_latch_info(p.tail, true));
  const std::string h = std::to_string(p.head->get_id());
  // The head's info still names dataa as its tail port. The line is about the mask, which now
  // depends on datab and datac only.
  EXPECT_EQ(cut_lines(), std::vector<std::string>{"INSANE_LATCH_ATOM " + h + ": Head latch has no tail port"});
  // Apart from the clear on datab, the mask now depends on both dataa and datac, while a head may
  // pass on only its tail.
  set_mask(p.head, 6, table_of([](unsigned x) { return (x & C) && (x & A) && !(x & B); }));
  m_capture.clear();
  EXPECT_FALSE(cut_sanity_check_atom_latch_info(p.tail, true));
  EXPECT_EQ(cut_lines(), std::vector<std::string>{"INSANE_LATCH_ATOM " + h + ": Head latch has too many ports"});

  // A head that inverts its tail needs a tail that inverts its feedback as well.
  set_mask(p.head, 6, table_of([](unsigned x) { return !(x & A) && !(x & B); }));
  m_capture.clear();
  EXPECT_FALSE(cut_sanity_check_atom_latch_info(p.head, true));
  const std::string t = std::to_string(p.tail->get_id());
  // The head was asked, but the lines carry the tail's id: judging either cell leads to the
  // function of the pair, which is reported at the tail.
  EXPECT_EQ(cut_lines(),
            (std::vector<std::string>{
                "INSANE_LATCH_ATOM " + t + ": Latch tail is inverted but feedback isn't. They should both be the same.",
                "INSANE_LATCH_ATOM " + t +
                    ": Lutmask doesn't correctly depend on the enable and feedback signal  (@line == 1274)"}));
  // The two inversions now cancel. A stored 1 leaves the tail as 1 and the head as 0, and the
  // inverted feedback input reads it as 1 again, so the loop holds its value.
  in(p.tail, DB_DATA_A)->set_inverted(true);
  EXPECT_TRUE(cut_sanity_check_atom_latch_info(p.head, true));

  // A tail whose information names no output is reported, not read through a missing term.
  p.tail_info.set_latch_output_port(DB_SUM_OUT);
  cut_set_atom_latch_info(p.tail, p.tail_info);
  m_capture.clear();
  EXPECT_FALSE(cut_sanity_check_atom_latch_info(p.head, true));
  EXPECT_EQ(cut_lines(), std::vector<std::string>{"INSANE_LATCH_ATOM " + t + ": Atom doesn't have output oterm"});
}

TEST_F(CutLatchTest, NetlistCheckCountsInsaneAtomsAndHonoursTheSkipSwitch) {
  for (const char* name : {"x", "y", "z"}) {
    INFO info;
    CDB_ATOM_NODE* c = complete_latch(name, &info);
    // The presence mark stays on while the only role is removed, so each of these three atoms
    // counts as insane and is not passed over as a plain cell.
    info.set_is_latch(false);
    cut_set_atom_latch_info(c, info);
  }
  INFO good;
  CDB_ATOM_NODE* sane = complete_latch("good", &good);
  cut_set_atom_latch_info(sane, good);
  // A register is not a logic cell, so latch information on it is a finding whatever it says. With
  // the three cells above this makes the 4 expected below.
  CDB_ATOM_NODE* ff = b.ff("not_a_cell");
  INFO on_ff;
  on_ff.set_is_latch(true);
  cut_set_atom_latch_info(ff, on_ff);

  EXPECT_FALSE(cut_sanity_check_latch_info(&b.netlist(), true));
  const auto lines = cut_lines();
  // Guards the call to back() on the next line.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Found 4 insane latches");
  // Searched for anywhere in the list, so the test does not depend on the order in which the
  // netlist check visits its atoms.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "INSANE_LATCH_ATOM " + std::to_string(ff->get_id()) +
                          ": Atom has latch info but isn't an lcell or lcell comb"),
            lines.end());
  EXPECT_EQ(dumps(), 4u);

  platform::cfg_set_override("skip_cut_latch_checks", "on");
  m_capture.clear();
  // The four insane atoms are still in the netlist, so the true result comes from the switch
  // alone. Even the closing line is absent, as the empty capture shows.
  EXPECT_TRUE(cut_sanity_check_latch_info(&b.netlist(), true));
  EXPECT_TRUE(m_capture.debug_lines().empty());
}

}  // namespace
