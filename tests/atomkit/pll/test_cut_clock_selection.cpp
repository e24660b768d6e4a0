// Clock selection of clock buffers: which input clocks the select inputs can present, which atom
// selects, and the remapping of input clocks with the select logic that keeps every choice, checked
// by brute force over every value of the select drivers.
#include <map>
#include <set>

#include "cut_lcell_util.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "pll_fixture.h"

namespace cut_pll_test {
namespace {

using platform::test::internal_error_text;

// A clock buffer primitive with four input clocks and two select inputs, with or without inversion
// on its select inputs.
CVE_DODIWYG_TYPE selecting_primitive(bool invertible) {
  // The invertible flag only changes the name and the clkselect port. The two variants therefore
  // have separate names, and buffer() registers one of them again for every atom it makes.
  platform::WYS_DYNAMIC_PRIMITIVE p;
  p.name = invertible ? "test_clkselect_buf_inv" : "test_clkselect_buf";
  p.element = "CLKBUF_GLOBAL";
  p.basic_type = CDB_ATOM_CLKBUF_ENUM;
  p.kinds = CDB_ATOM_KIND_SET{1} << CDB_KIND_CLKBUF;
  p.ports = {{"inclk", DB_IN_CLK, 4, CVE_DODIWYG_PORT_INPUT, false},
             {"clkselect", DB_CLOCK_SELECT, 2, CVE_DODIWYG_PORT_INPUT, invertible},
             {"outclk", DB_CLOCK_OUT, 1, CVE_DODIWYG_PORT_OUTPUT, false}};
  return platform::wys_register_dynamic(p);
}

// What feeds one select input. The _INV kinds use the same driver as their plain forms and set the
// inversion on the buffer's input term, so DRIVEN_A and DRIVEN_A_INV on one buffer are always
// opposite.
enum SELECT_KIND { OPEN, VCC, GND, DRIVEN_A, DRIVEN_A_INV, DRIVEN_B, DRIVEN_B_INV };

// Builds clock buffers on a small netlist and works out by evaluation which clock each one passes
// on. All buffers in a test share the two select drivers, so two boolean values describe every
// select state.
class CLOCK_SELECT_TEST : public PLL_TEST {
 protected:
  // The namespace is set on both the name manager and the netlist before the first atom is made,
  // and the two select drivers are created here so that later buffers can be wired to them.
  CLOCK_SELECT_TEST() {
    m_mgr.set_cap_inst(m_ns);
    m_b.netlist().set_namespace(m_ns);
    m_a = m_b.ff("sel_a");
    m_bb = m_b.ff("sel_b");
  }

  // Makes a buffer with its own flip-flop behind each clock input. Because no two inputs share a
  // source, the source alone identifies a clock after it has moved to another index.
  CDB_ATOM_NODE* buffer(bool invertible, SELECT_KIND s0, SELECT_KIND s1, int clocks = 4) {
    const CVE_DODIWYG_TYPE type = selecting_primitive(invertible);
    std::vector<CDB_IPORT_SLOT> in;
    for (unsigned short i = 0; i < clocks; ++i) in.push_back({DB_IN_CLK, i});
    in.push_back({DB_CLOCK_SELECT, 0});
    in.push_back({DB_CLOCK_SELECT, 1});
    CDB_ATOM_NODE* buf = m_b.atom(platform::wys_dynamic_atom_type(type), "buf" + std::to_string(m_n++), in, {{DB_CLOCK_OUT, 0}});
    buf->set_wysiwyg_type(type);
    for (unsigned short i = 0; i < clocks; ++i) {
      CDB_ATOM_NODE* clock = m_b.ff("clk" + std::to_string(m_n++));
      m_b.wire(NETLIST_BUILDER::out(clock, DB_REG_OUT), NETLIST_BUILDER::in(buf, DB_IN_CLK, i));
    }
    select(buf, 0, s0);
    select(buf, 1, s1);
    return buf;
  }
  // Sets up one select input. OPEN leaves the term as it was created, so this is meant for a fresh
  // buffer and does not undo an earlier connection.
  void select(CDB_ATOM_NODE* buf, unsigned short k, SELECT_KIND kind) {
    CDB_ATOM_ITERM* term = buf->get_input_term_by_type(DB_CLOCK_SELECT, k);
    switch (kind) {
      case OPEN: break;
      case VCC: m_b.netlist().tie_constant(term, true); break;
      case GND: m_b.netlist().tie_constant(term, false); break;
      default: {
        CDB_ATOM_NODE* driver = kind == DRIVEN_A || kind == DRIVEN_A_INV ? m_a : m_bb;
        m_b.wire(NETLIST_BUILDER::out(driver, DB_REG_OUT), NETLIST_BUILDER::in(buf, DB_CLOCK_SELECT, k));
        // Inversion is set even on a buffer whose primitive has no invertible select port; the
        // "inverted drivers" row relies on that.
        term->set_inverted(kind == DRIVEN_A_INV || kind == DRIVEN_B_INV);
        // A recognisable global type, which the remapping test looks for on whichever select input
        // ends up with this driver.
        term->set_global_type(5);
      }
    }
  }

  // The value an input term presents with the select drivers at `env` (a logic cell is evaluated).
  bool value(const CDB_ATOM_ITERM* term, const std::map<const CDB_ATOM_OTERM*, bool>& env) const {
    // A missing or unconnected term reads as 0, so an open select input contributes a 0 bit to the
    // select value.
    if (term == nullptr || !term->is_connected(true)) return false;
    // Constants return here, so the inversion applied at the end of the function does not reach
    // them.
    if (term->is_constant()) return term->is_logical_vcc();
    const CDB_ATOM_OTERM* source = term->get_source(CDB_TRAVERSE::FLATTEN);
    bool v = false;
    // A source found in env is a select driver. Any other source is taken to be a logic cell and
    // evaluated through its own inputs, which recurses until env drivers, constants or open inputs
    // are reached.
    if (auto it = env.find(source); it != env.end()) {
      v = it->second;
    } else {
      const CDB_ATOM_NODE* cell = source->get_my_node();
      unsigned index = 0;
      for (unsigned j = 0; j < 6; ++j) {
        // Six consecutive port types supply index bits 0 to 5. An absent input leaves its bit at
        // 0.
        const CDB_ATOM_ITERM* input = cell->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(12 + j), 0);
        if (input != nullptr && value(input, env)) index |= 1u << j;
      }
      // The index picks one bit of the mask. With mask 0x6, inputs 1 and 0 give index 1 and the
      // result 1, while inputs 1 and 1 give index 3 and the result 0: an exclusive or.
      v = (CUT_LCELL_UTIL::get_lutmask(cell) >> index) & 1u;
    }
    // On booleans, != acts as an exclusive or, so the value flips exactly when the term is
    // inverted.
    return v != term->is_inverted();
  }
  // Select input k gives bit k, so the result is 0 to 3 and serves directly as the index of a
  // clock input.
  unsigned select_value(const CDB_ATOM_NODE* buf, const std::map<const CDB_ATOM_OTERM*, bool>& env) const {
    unsigned s = 0;
    for (unsigned short k = 0; k < 2; ++k) {
      if (value(buf->get_input_term_by_type(DB_CLOCK_SELECT, k), env)) s |= 1u << k;
    }
    return s;
  }
  // The clock (its driver) the buffer passes on, for every value of the two select drivers.
  std::vector<const CDB_ATOM_OTERM*> chosen(const CDB_ATOM_NODE* buf) const {
    // Entry 2*a + b belongs to drivers A = a and B = b. This is not the select value: with A on
    // select 0 and B on select 1, entry 1 (A = 0, B = 1) has select value 2.
    std::vector<const CDB_ATOM_OTERM*> out;
    for (int a = 0; a < 2; ++a) {
      for (int b = 0; b < 2; ++b) {
        const std::map<const CDB_ATOM_OTERM*, bool> env{{m_a->get_output_term_by_type(DB_REG_OUT), a != 0},
                                                        {m_bb->get_output_term_by_type(DB_REG_OUT), b != 0}};
        // The lookup is by the current index, so after a remapping it sees the moved clocks
        // together with the new select logic. A missing clock term gives a null entry.
        const CDB_ATOM_ITERM* clock = buf->get_input_term_by_type(DB_IN_CLK, static_cast<unsigned short>(select_value(buf, env)));
        out.push_back(clock != nullptr ? clock->get_source(CDB_TRAVERSE::FLATTEN) : nullptr);
      }
    }
    return out;
  }
  // Every input term's connection, constant tie, inversion, index and global type.
  std::string state(const CDB_ATOM_NODE* buf) const {
    // Sources are written as pointer values, so two strings can only be compared within one run
    // and for the same buffer. Equal strings mean that nothing recorded here has changed.
    std::string s;
    for (unsigned slot = 0; slot < buf->iterm_slot_count(); ++slot) {
      const CDB_ATOM_ITERM* t = buf->iterm_slot(slot);
      s += std::to_string(t->get_port_type()) + "/" + std::to_string(t->get_index()) + ":" +
           std::to_string(reinterpret_cast<uintptr_t>(t->get_source())) + (t->is_constant() ? (t->is_vcc() ? "V" : "G") : "") +
           (t->is_inverted() ? "~" : "") + std::to_string(t->get_global_type()) + ";";
    }
    return s;
  }

  // The order of these members matters: the manager must exist before its address is made current
  // and before it creates the namespace, and it is destroyed after the scope that refers to it.
  HDB_NAME_MGR m_mgr;
  platform::HDB_SCOPED_CURRENT_NAME_MGR m_current{&m_mgr};
  HDB_NAMESPACE* m_ns = m_mgr.create_namespace("top");
  CDB_ATOM_NODE* m_a = nullptr;
  CDB_ATOM_NODE* m_bb = nullptr;
  // Numbers buffers and clock flip-flops from one counter, so the names stay distinct when a test
  // makes many buffers.
  int m_n = 0;
};

// Each row gets a fresh buffer, a dry run that only counts cells, and then the real change. The
// clock chosen for all four driver values is compared before and after.
TEST_F(CLOCK_SELECT_TEST, RemappingKeepsEveryChoiceUnderEverySelectValue) {
  // Logic cells are made for the current device's family.
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_DRAVON));
  const struct {
    const char* what;
    bool invertible;
    SELECT_KIND s0, s1;
    // mapping[old index] is the new index, and -1 drops the clock. In "rotate", clock 1 moves to
    // index 2, so select value 1 must become 2. Overall, new bit 0 is the inverse of old bit 0,
    // and new bit 1 is the exclusive or of both old bits.
    std::vector<int> mapping;
    // The number of logic cells expected. "Rotate" needs one, for the exclusive or, since its
    // inverted bit fits the invertible select port. "Swap halves" needs none with inversion and
    // one without.
    int luts;
  } rows[] = {
      {"identity", true, DRIVEN_A, DRIVEN_B, {0, 1, 2, 3}, 0},
      {"swap halves, inverted bit 1", true, DRIVEN_A, DRIVEN_B, {2, 3, 0, 1}, 0},
      {"swap halves, no inversion", false, DRIVEN_A, DRIVEN_B, {2, 3, 0, 1}, 1},
      {"reverse", true, DRIVEN_A, DRIVEN_B, {3, 2, 1, 0}, 0},
      {"rotate: exclusive or", true, DRIVEN_A, DRIVEN_B, {1, 2, 3, 0}, 1},
      {"swap the select bits", false, DRIVEN_A, DRIVEN_B, {0, 2, 1, 3}, 0},
      {"inverted drivers", false, DRIVEN_A_INV, DRIVEN_B, {1, 2, 3, 0}, 2},
      {"one driver on both", false, DRIVEN_A, DRIVEN_A_INV, {3, 1, 2, 0}, 2},
      {"dropped clocks", false, DRIVEN_A, DRIVEN_B, {-1, 3, 0, -1}, 0},
      {"select 1 at VCC", false, DRIVEN_A, VCC, {0, 2, 3, 1}, 1},
      {"select 1 open", false, DRIVEN_A, OPEN, {3, 2, 0, 1}, 2},
      {"select 0 at GND", true, GND, DRIVEN_B, {1, 3, 0, 2}, 0},
      {"constant selects only", false, VCC, GND, {2, 0, 3, 1}, 0},
      {"all on one side", false, DRIVEN_A, DRIVEN_B, {-1, -1, 0, 2}, 0},
  };
  int captured = 0;  // select inputs that took a captured driver
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CDB_ATOM_NODE* buf = buffer(row.invertible, row.s0, row.s1);
    const std::string before_state = state(buf);
    const std::vector<const CDB_ATOM_OTERM*> before = chosen(buf);
    std::map<const CDB_ATOM_OTERM*, int> old_index;
    // Recorded before the change, because afterwards the indexes no longer tell which clock was
    // where.
    for (int i = 0; i < 4; ++i) old_index[buf->get_input_term_by_type(DB_IN_CLK, static_cast<unsigned short>(i))->get_source()] = i;
    // Starts at -1 so that a call which leaves the counter unwritten fails even in rows that
    // expect 0.
    int luts = -1;
    ASSERT_TRUE(CUT_CLKBUF_UTIL::remap_inclks_and_clkselects(buf, row.mapping, &luts, nullptr, false));
    EXPECT_EQ(luts, row.luts);
    EXPECT_EQ(state(buf), before_state);  // a dry run changes nothing
    // The list starts with a stale null entry. The size check below therefore also proves that the
    // call discards old contents, even when no cell is inserted.
    std::list<CDB_ATOM_NODE*> cells{nullptr};
    ASSERT_TRUE(CUT_CLKBUF_UTIL::remap_inclks_and_clkselects(buf, row.mapping, nullptr, &cells, true));
    EXPECT_EQ(static_cast<int>(cells.size()), row.luts);
    // A select input that takes a captured driver takes its global type too.
    for (unsigned short k = 0; k < 2; ++k) {
      const CDB_ATOM_ITERM* term = buf->get_input_term_by_type(DB_CLOCK_SELECT, k);
      // Constants are left out, and a select input fed by a new logic cell matches neither driver,
      // so only direct connections to A or B are checked.
      const CDB_ATOM_OTERM* source = term != nullptr && !term->is_constant() ? term->get_source() : nullptr;
      if (source == m_a->get_output_term_by_type(DB_REG_OUT) || source == m_bb->get_output_term_by_type(DB_REG_OUT)) {
        EXPECT_EQ(term->get_global_type(), 5) << "select " << k;
        ++captured;
      }
    }
    const std::vector<const CDB_ATOM_OTERM*> after = chosen(buf);
    for (size_t v = 0; v < before.size(); ++v) {
      // A kept clock is chosen again; a dropped one leaves that select value free.
      const auto it = old_index.find(before[v]);
      ASSERT_NE(it, old_index.end());
      if (row.mapping[static_cast<size_t>(it->second)] >= 0) {
        EXPECT_EQ(after[v], before[v]) << "select drivers " << v;
      }
    }
    // Dropped clocks are disconnected on the lowest free indexes; every index is there once.
    std::set<int> indexes;
    for (int i = 0; i < 4; ++i) {
      const CDB_ATOM_ITERM* t = buf->get_input_term_by_type(DB_IN_CLK, static_cast<unsigned short>(i));
      ASSERT_NE(t, nullptr) << i;
      indexes.insert(t->get_index());
    }
    EXPECT_EQ(indexes.size(), 4u);
  }
  // Without this, the global type check could pass without ever having met a captured driver.
  EXPECT_GT(captured, 0);
  // Cells are needed, but there is no list to hand them to: refused before any change.
  CDB_ATOM_NODE* buf = buffer(false, DRIVEN_A, DRIVEN_B);
  const std::string before = state(buf);
  EXPECT_EQ(internal_error_text([&] { CUT_CLKBUF_UTIL::remap_inclks_and_clkselects(buf, {2, 3, 0, 1}, nullptr, nullptr, true); }),
            "inserted_lcells != NULL");
  EXPECT_EQ(state(buf), before);
}

// A mapping that cannot be carried out gives false in a dry run but an internal error when asked
// to modify. Both calls must leave the buffer as it was.
TEST_F(CLOCK_SELECT_TEST, ImpossibleOrUnsoundMappingsAreRefusedBeforeAnyChange) {
  const struct {
    const char* what;
    std::vector<int> mapping;
    // When false, both calls get null in place of the cell counter and the cell list.
    bool with_counters;
  } rows[] = {
      {"short mapping", {0, 1, 2}, true},
      {"empty mapping", {}, true},
      {"no mapped entry", {-1, -1, -1, -1}, true},
      {"index beyond the clocks", {0, 1, 2, 4}, true},
      {"two clocks on one index", {0, 1, 1, 3}, true},
      {"a cell needed but none allowed", {2, 3, 0, 1}, false},
  };
  platform::SCOPED_CURRENT_DEVICE none;  // no device: a needed cell is refused as well
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CDB_ATOM_NODE* buf = buffer(false, DRIVEN_A, DRIVEN_B);
    const std::string before = state(buf);
    int luts = 0;
    std::list<CDB_ATOM_NODE*> cells;
    EXPECT_FALSE(CUT_CLKBUF_UTIL::remap_inclks_and_clkselects(buf, row.mapping, row.with_counters ? &luts : nullptr,
                                                              nullptr, false));
    // In the last row these are the same arguments as in the closing check of the previous test,
    // yet a different assertion fires: with no current device the mapping already counts as
    // impossible.
    EXPECT_EQ(internal_error_text([&] {
                CUT_CLKBUF_UTIL::remap_inclks_and_clkselects(buf, row.mapping, nullptr, row.with_counters ? &cells : nullptr, true);
              }),
              "!modify || result");
    EXPECT_EQ(state(buf), before);
  }
  CDB_ATOM_NODE* buf = buffer(false, DRIVEN_A, DRIVEN_B);
  // Too few entries give a plain false, but more entries than the four clocks break a precondition
  // and raise an internal error even in a dry run.
  EXPECT_EQ(internal_error_text([&] { CUT_CLKBUF_UTIL::remap_inclks_and_clkselects(buf, {0, 1, 2, 3, -1}, nullptr, nullptr, false); }),
            "MEM_STATIC_CAST(int, new_inclk_mappings.size()) <= max_inclks");
  // An atom of the wrong kind is likewise an internal error rather than a false result.
  EXPECT_EQ(internal_error_text([&] { CUT_CLKBUF_UTIL::remap_inclks_and_clkselects(load(pll("p"), DB_CLOCK_OUT, 0), {0}, nullptr, nullptr, false); }),
            "atom != NULL && (atom->is_clkbuf() || atom->is_clkselect())");
}

// A select cell is named below its buffer: a buffer whose name the name tree refused (a netlist
// file's empty text, a control character, an empty level) can take none. A remapping that needs a
// cell is then impossible, reported by the buffer's id and changing nothing; one without a cell
// still goes ahead.
TEST_F(CLOCK_SELECT_TEST, ABufferWithoutAnInstanceNameTakesNoSelectCell) {
  // A device is set here so that the missing instance name, not a missing device, is what rules
  // out the cell.
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_DRAVON));
  const struct {
    // The first mapping inverts select bit 1, which this buffer can only do with a cell. The
    // second just swaps the two select bits and needs none.
    std::vector<int> mapping;
    int luts;  // -1: impossible
  } mappings[] = {{{2, 3, 0, 1}, -1}, {{0, 2, 1, 3}, 0}};
  for (const char* name : {"", "b\x7f", "b\t", "a||b", "b|"}) {
    for (const auto& m : mappings) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(name)) << " " << m.luts);
      CDB_ATOM_NODE* buf = buffer(false, DRIVEN_A, DRIVEN_B);
      buf->set_name(name);
      // The rest of the loop is only meaningful if the name was really refused, so this is
      // asserted first.
      ASSERT_EQ(buf->get_instance_name(), nullptr);
      const std::string before = state(buf);
      int luts = -1;
      // Made anew for each case, so the error list holds only messages from this buffer's calls.
      platform::MSG_CAPTURE capture;
      EXPECT_EQ(CUT_CLKBUF_UTIL::remap_inclks_and_clkselects(buf, m.mapping, &luts, nullptr, false),
                m.luts >= 0);
      EXPECT_EQ(state(buf), before);
      if (m.luts < 0) {
        EXPECT_EQ(capture.texts(MSG_TYPE_ERROR),
                  std::vector<std::string>{
                      "Atom with id " + std::to_string(buf->get_id()) + " of type \"" +
                      cdb_atom_type_name(buf->get_atom_type()) +
                      "\" cannot be handled: it has no instance name, below which a select cell "
                      "would be named; its input clocks are not remapped"});
        // The modifying call is skipped here, since an impossible mapping would raise an internal
        // error there.
        continue;
      }
      EXPECT_EQ(luts, m.luts);
      std::list<CDB_ATOM_NODE*> cells;
      EXPECT_TRUE(CUT_CLKBUF_UTIL::remap_inclks_and_clkselects(buf, m.mapping, nullptr, &cells, true));
      EXPECT_TRUE(cells.empty());
      EXPECT_TRUE(capture.texts(MSG_TYPE_ERROR).empty());
    }
  }
}

// Bit i of the mask stands for clock i. Select inputs sharing a driver are not independent: A on
// both gives only select values 0 and 3, hence 0x9, and A with its inverse gives only 1 and 2,
// hence 0x6.
TEST_F(CLOCK_SELECT_TEST, SelectableClocksFollowTheSelectInputs) {
  const struct {
    SELECT_KIND s0, s1;
    int mask;
  } rows[] = {
      {DRIVEN_A, DRIVEN_B, 0xF}, {OPEN, OPEN, 0x1},         {VCC, OPEN, 0x2},         {GND, VCC, 0x4},
      {DRIVEN_A, DRIVEN_A, 0x9}, {DRIVEN_A, DRIVEN_A_INV, 0x6}, {DRIVEN_A_INV, VCC, 0xC}, {DRIVEN_B, GND, 0x3},
  };
  for (const auto& row : rows) {
    CDB_ATOM_NODE* buf = buffer(true, row.s0, row.s1);
    EXPECT_EQ(CUT_CLKBUF_UTIL::find_selectable_inclks(buf), row.mask) << row.s0 << " " << row.s1;
    EXPECT_FALSE(CUT_CLKBUF_UTIL::check_if_inclk_is_selectable(buf, 4));  // needs a third select bit
  }
  // Select use and the selecting atom.
  CDB_ATOM_NODE* open = buffer(true, OPEN, GND);
  EXPECT_FALSE(CUT_CLKBUF_UTIL::does_clkbuf_use_clkselect(open));
  EXPECT_EQ(CUT_CLKBUF_UTIL::find_clkselect_atom(open), nullptr);
  CDB_ATOM_NODE* driven = buffer(true, OPEN, DRIVEN_B);
  EXPECT_TRUE(CUT_CLKBUF_UTIL::does_clkbuf_use_clkselect(driven));
  // One driven select input is enough, and the atom returned is the buffer that selects, not the
  // flip-flop driving it.
  EXPECT_EQ(CUT_CLKBUF_UTIL::find_clkselect_atom(driven), driven);
  CDB_ATOM_NODE* plain = clkbuf("plain");
  EXPECT_FALSE(CUT_CLKBUF_UTIL::does_clkbuf_use_clkselect(plain));
  EXPECT_EQ(CUT_CLKBUF_UTIL::find_clkselect_atom(plain), nullptr);
  // A flip-flop is accepted and gives null, unlike in the remapping call, which raises an internal
  // error for an atom of the wrong kind.
  EXPECT_EQ(CUT_CLKBUF_UTIL::find_clkselect_atom(m_a), nullptr);
}

}  // namespace
}  // namespace cut_pll_test
