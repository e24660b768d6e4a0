// cut_get_unateness: the four arc forms, the visitor's dispatch by atom type, the port tables of
// buffers, registers, MLABs and block RAMs, and the pass-through rule of every other atom.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cut_unateness_internal.h"
#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_lcell_view.h"

// The do/while (0) wrapper makes the check a single statement, so it needs its own semicolon and
// stays correct under an unbraced if/else. `__LINE__` expands where the macro is used, so the
// report names the failing check.
#define CUT_UNATE_CHECK(cond, text)                                                     \
  do {                                                                                  \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_unateness", __LINE__); \
  } while (0)

namespace {

// One arc of a port table: (first port, second port) -> unateness.
struct ARC {
  // Plain ints, because the same struct holds input, output and buried port numbers. Which
  // enumeration a number belongs to follows from the table it sits in: 42 is an output in one MLAB
  // table and an input in another.
  int from;
  int to;
  CDB_UNATENESS_ENUM value;
};
using TABLE = std::vector<ARC>;

// Rows of a table as written: one first port, its second ports, one value.
struct ROW {
  int from;
  std::initializer_list<int> to;
  CDB_UNATENESS_ENUM value;
};
// Flattens rows into single arcs in written order: {9, {114}, P} gives one arc, {22, {114, 115},
// U} gives two. Duplicate pairs are not rejected here, and look_up takes the first match, so a
// repeated pair further down would have no effect.
TABLE make_table(std::initializer_list<ROW> rows) {
  TABLE table;
  for (const ROW& row : rows) {
    for (int to : row.to) table.push_back({row.from, to, row.value});
  }
  return table;
}

constexpr CDB_UNATENESS_ENUM P = CDB_UNATENESS_POSITIVE;
constexpr CDB_UNATENESS_ENUM N = CDB_UNATENESS_NEGATIVE;
// A row marked U gives the same answer as leaving the row out, since look_up returns unknown for
// both. Such rows only record that the arc was considered.
constexpr CDB_UNATENESS_ENUM U = CDB_UNATENESS_UNKNOWN;

// The tables of one atom kind: A input -> output, B input -> buried, C buried -> output, D buried
// -> buried. A null table is absent.
struct TABLES {
  // The pointers refer to function-local statics in the functions below, so they stay valid after
  // those functions return. The tables are not owned here.
  const TABLE* a = nullptr;
  const TABLE* b = nullptr;
  const TABLE* c = nullptr;
  const TABLE* d = nullptr;
};

// Built on the first call and shared by later ones; the tables are const, so queries cannot alter
// them. Only direct input-to-output arcs exist here, so a query that starts or ends at a buried
// port finds a null table and yields unknown.
const TABLES& ibuf_tables() {
  static const TABLE a = make_table({{10, {114}, P}, {11, {114}, N}});
  static const TABLES t{&a, nullptr, nullptr, nullptr};
  return t;
}

const TABLES& obuf_tables() {
  // The same input drives two outputs of opposite sense: 9 to 114 is positive, 9 to 115 is
  // negative.
  static const TABLE a = make_table({{9, {114}, P}, {9, {115}, N}, {22, {114, 115}, U}});
  static const TABLES t{&a, nullptr, nullptr, nullptr};
  return t;
}

// A register has no direct input-to-output table, so asking for input to DB_REG_OUT in one query
// yields unknown. The path is described in two halves that meet at buried port 28: input 6 to 28
// is negative, then 28 to DB_REG_OUT is positive.
const TABLES& ff_tables() {
  static const TABLE b = make_table({{20, {28}, P},
                                     {7, {28}, P},
                                     {8, {28}, P},
                                     {0, {28}, P},
                                     {32, {28}, P},
                                     {6, {28}, N},
                                     {30, {28}, N},
                                     {1, {28}, U},
                                     {33, {28}, U}});
  static const TABLE c = make_table({{28, {DB_REG_OUT}, P}});
  static const TABLES t{nullptr, &b, &c, nullptr};
  return t;
}

// All four kinds of arc are present. Input 35 appears in two rows because its sense depends on the
// target: negative to buried 160, positive to 87, 88, 89 and 145. Merging those rows would lose
// that difference.
const TABLES& mlab_tables() {
  static const TABLE a = make_table({{110, {42}, U}});
  static const TABLE b = make_table({{110, {95}, U},
                                     {35, {160}, N},
                                     {173, {89}, P},
                                     {109, {88}, P},
                                     {83, {87}, P},
                                     {41, {145}, P},
                                     {42, {95}, P},
                                     {43, {160, 87, 88, 89}, P},
                                     {35, {87, 88, 89, 145}, P},
                                     {36, {95}, P},
                                     {6, {87, 88, 89, 95}, P}});
  static const TABLE c = make_table({{87, {42}, P}});
  static const TABLE d = make_table({{87, {95}, P}});
  static const TABLES t{&a, &b, &c, &d};
  return t;
}

// A path through the block may cross more than one buried port, each step being its own lookup:
// input 109 to buried 88 is positive (b), 88 to buried 90 is unknown (d), and 90 to output 41 is
// positive (c). Numbers such as 41 and 90 occur as both input and output or buried ports, so a row
// moved to another table changes its meaning.
const TABLES& ram_tables() {
  static const TABLE a = make_table({{39, {41, 42}, N}, {40, {41, 42}, N}});
  static const TABLE b = make_table({
      {35, {102, 88, 89, 87, 90, 86, 256, 257, 103, 93, 94, 92, 95, 91, 258, 259, 264, 267, 157}, P},
      {36, {102, 90, 256, 257, 103, 93, 94, 92, 95, 91, 258, 259, 270, 273, 157}, P},
      {39, {88, 90, 93, 95, 157}, P},
      {40, {90, 93, 95, 157}, P},
      {41, {102, 88, 89, 87, 90, 86, 103, 93, 94, 92, 95, 91, 157}, P},
      {42, {102, 90, 103, 93, 94, 92, 95, 91, 157}, P},
      {43, {102, 88, 89, 87, 90, 86, 103, 93, 94, 92, 95, 91, 157}, P},
      {44, {102, 103, 93, 94, 92, 95, 91, 90, 157}, P},
      {109, {88}, P},
      {94, {88}, P},
      {173, {89}, P},
      {83, {87}, P},
      {90, {86, 256}, P},
      {91, {257}, P},
      {110, {93}, P},
      {106, {93}, P},
      {174, {94}, P},
      {95, {92}, P},
      {102, {91, 258}, P},
      {103, {259}, P},
  });
  static const TABLE c = make_table({{88, {41}, U},
                                     {86, {41}, U},
                                     {93, {42, 517}, U},
                                     {91, {42, 517}, U},
                                     {92, {517}, U},
                                     {94, {517}, U},
                                     {90, {41}, P},
                                     {95, {42}, P},
                                     {157, {517}, P}});
  static const TABLE d = make_table({{88, {90}, U}, {86, {90}, U}, {93, {95, 157}, U}, {91, {95, 157}, U},
                                     {92, {157}, U}, {94, {157}, U}});
  static const TABLES t{&a, &b, &c, &d};
  return t;
}

// Ports whose value the atom passes on unchanged, for atoms without a table.
constexpr int k_pass_through_ports[] = {7,   35,  36,  68,  71,  84,  85,  96,  97,
                                        111, 122, 182, 187, 200, 203, 274, 359, 362};

// Absent table, no entry, or an entry of no dependency: unknown.
CDB_UNATENESS_ENUM look_up(const TABLE* table, int from, int to) {
  if (table == nullptr) return CDB_UNATENESS_UNKNOWN;
  const auto it = std::find_if(table->begin(), table->end(), [&](const ARC& arc) { return arc.from == from && arc.to == to; });
  // Folding a stored "no dependency" into unknown keeps that answer for the mask test in
  // table_lookup, so a table alone never claims that two ports are independent.
  if (it == table->end() || it->value == CDB_UNATENESS_NO_DEPENDENCY) return CDB_UNATENESS_UNKNOWN;
  return it->value;
}

// The highest enum value serves as the "not set" marker for ports. The constructor stores it and
// table_lookup compares against it to tell which kind of arc was asked for, so a caller passing
// this value as a port looks as if it had passed none.
DB_INPUT_PORT_TYPE no_input() {
  return static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
}
DB_OUTPUT_PORT_TYPE no_output() {
  return static_cast<DB_OUTPUT_PORT_TYPE>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
}
DB_BURIED_PORT_TYPE no_buried() {
  return static_cast<DB_BURIED_PORT_TYPE>(dsym_get_max_enum<DB_BURIED_PORT_TYPE>());
}

// Whether the output term's function depends on the input term: from the masks for a logic cell;
// any other atom's outputs are taken to depend on all of its inputs.
bool output_depends_on(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* iterm) {
  const CDB_LCELL_COMB_VIEW view(oterm->get_my_node());
  // Without a logic-cell view there are no masks to consult. Answering true sends the caller on to
  // its table or port list instead of declaring independence.
  if (!view) return true;
  return view.output_depends_on(oterm->get_port_type(), iterm->get_port_type());
}

// The bit of a multi-bit input that carries a signal: the first bit driven by one, else the last
// bit before a missing term. The bits are found in two walks of the slots (the port's widest bit,
// then each bit at its first slot, as get_input_term_by_type finds it): asked bit by bit, a wide port
// (a DSP block's) walked every slot for each of its bits. The walks read the atom's own terms from
// their array, and the list holds the port's bits only: the query is asked for every arc of a DSP
// block of hundreds of terms.
CDB_ATOM_ITERM* choose_input_term(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  CUT_UNATE_CHECK(atom != nullptr, "node != 0");
  // The cast gives access to the slot methods and lets the term be returned as non-const; nothing
  // in this function modifies the atom.
  auto* node = const_cast<CDB_ATOM_NODE*>(atom);
  const unsigned slots = node->iterm_slot_count();
  const unsigned own = node->base_iterm_slot_count();
  // Left null when the atom has no own terms. That is harmless to the walk, because `slot < own`
  // is then false for every slot and the pointer is not used.
  CDB_ATOM_ITERM* const own_terms = own != 0 ? node->iterm_slot(0) : nullptr;
  const auto for_each_bit = [&](auto&& fn) {
    for (unsigned slot = 0; slot < slots; ++slot) {
      // Own terms are read by pointer arithmetic, which relies on them lying contiguously from
      // slot 0. Slots from `own` upwards are not in that array and must go through iterm_slot.
      CDB_ATOM_ITERM* term = slot < own ? own_terms + slot : node->iterm_slot(slot);
      // Bits 0 .. slots - 1 are all that the walk below can reach.
      if (static_cast<uint16_t>(term->get_port_type()) == static_cast<uint16_t>(port) && term->get_index() < slots)
        fn(term);
    }
  };
  size_t width = 0;
  for_each_bit([&](const CDB_ATOM_ITERM* term) { width = std::max<size_t>(width, term->get_index() + 1u); });
  // Sized by the highest bit found, with gaps left null: terms for bits 0, 1 and 3 give a width of
  // 4 with bits[2] null. The index filter above keeps the width within the slot count.
  std::vector<CDB_ATOM_ITERM*> bits(width, nullptr);
  for_each_bit([&](CDB_ATOM_ITERM* term) {
    if (bits[term->get_index()] == nullptr) bits[term->get_index()] = term;
  });
  CDB_ATOM_ITERM* current = bits.empty() ? nullptr : bits[0];
  // A port without bit 0 yields null even if higher bits exist. Callers accept null: the
  // dependency test is then skipped and the input counts as not inverted.
  if (current == nullptr) return nullptr;
  for (unsigned next = 1; next < slots; ++next) {
    // A constant with no source term does not count as a signal, so the walk moves past it. With
    // bit 0 unconnected, bit 1 such a constant and bit 2 driven, the result is bit 2. If bit 2 had
    // no term at all, the result would be bit 1.
    if (current->is_connected(false) && !(current->is_constant() && current->get_source() == nullptr)) break;
    CDB_ATOM_ITERM* following = next < bits.size() ? bits[next] : nullptr;
    if (following == nullptr) break;
    current = following;
  }
  return current;
}

// The forcing switches, read once per entry form.
struct FORCE_SWITCHES {
  platform::CFG_CACHED_BOOL force{"cut_dbg_force_unate", false};
  // Has an effect only while `force` is on, where it selects negative instead of positive.
  platform::CFG_CACHED_BOOL negative{"cut_dbg_force_negative_unate", false};
};

// The atom is visited even when the result is forced, so the visitor's consistency checks still
// run. Forcing replaces whatever the visit found, including unknown and no dependency.
CDB_UNATENESS_ENUM run(CUT_UNATENESS_VISITOR& visitor, CDB_ATOM_NODE* atom, const FORCE_SWITCHES& switches) {
  atom->accept(visitor);
  if (switches.force.get()) {
    visitor.m_unateness = switches.negative.get() ? CDB_UNATENESS_NEGATIVE : CDB_UNATENESS_POSITIVE;
  }
  return visitor.m_unateness;
}

void check_atom(const CDB_ATOM_NODE* atom) {
  CUT_UNATE_CHECK(atom != nullptr, "node != 0");
}

}  // namespace

// All four ports start as "not set". A query then fills in exactly one starting port and one
// ending port, and the visit methods recognise the arc form from which ones differ from the
// marker.
CUT_UNATENESS_VISITOR::CUT_UNATENESS_VISITOR()
    : m_input_type(no_input()),
      m_output_type(no_output()),
      m_buried_input_type(no_buried()),
      m_buried_output_type(no_buried()) {}

// True when the term's inversion flag equals the port's active-high flag: an inverted term on an
// active-high port, or a plain term on an active-low port. The other two combinations, and a
// missing term, give false.
bool CUT_UNATENESS_VISITOR::input_inverted(const CDB_ATOM_NODE* atom) const {
  return m_iterm != nullptr && m_iterm->is_inverted() == atom->is_port_active_high(m_input_type);
}

// Both visit entries lead to the same dispatch, so the atom's type number decides the treatment,
// not which entry accept chose.
void CUT_UNATENESS_VISITOR::visit_atom_dynamic(CDB_ATOM_DYNAMIC* atom) {
  visit_by_type(atom);
}

void CUT_UNATENESS_VISITOR::visit_atom_default(CDB_ATOM_NODE* atom) {
  visit_by_type(atom);
}

namespace {

// Picks the table from the ports that are set: input to output uses a, input to buried b, buried
// to output c, buried to buried d. The checks insist on one start and one end, because a query
// with two of either would silently use just one of them.
void table_lookup(CUT_UNATENESS_VISITOR& v, const CDB_ATOM_NODE* atom, const TABLES& tables) {
  if (v.m_input_type != no_input()) {
    CUT_UNATE_CHECK(v.m_buried_input_type == no_buried(),
                    "m_buried_input_type == dsym_get_max_enum<DB_BURIED_PORT_TYPE>()");
    // Needs both terms, so it applies only to input-to-output queries. It comes before the lookup
    // because independence overrides any table entry.
    if (v.m_iterm != nullptr && v.m_oterm != nullptr && !output_depends_on(v.m_oterm, v.m_iterm)) {
      v.m_unateness = CDB_UNATENESS_NO_DEPENDENCY;
      return;
    }
    CDB_UNATENESS_ENUM u;
    if (v.m_output_type != no_output()) {
      CUT_UNATE_CHECK(v.m_buried_output_type == no_buried(),
                      "m_buried_output_type == dsym_get_max_enum<DB_BURIED_PORT_TYPE>()");
      u = look_up(tables.a, v.m_input_type, v.m_output_type);
    } else {
      CUT_UNATE_CHECK(v.m_buried_output_type != no_buried() && v.m_output_type == no_output(),
                      "m_buried_output_type != dsym_get_max_enum<DB_BURIED_PORT_TYPE>() && m_output_type == "
                      "dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()");
      u = look_up(tables.b, v.m_input_type, v.m_buried_output_type);
    }
    // Tables describe the input without inversion, so the swap is applied to the value found.
    // Input 10 of an input buffer to 114 is stored as positive, and an inverted input returns
    // cut_swap_unateness of positive.
    v.m_unateness = v.input_inverted(atom) ? cut_swap_unateness(u) : u;
    return;
  }
  CUT_UNATE_CHECK(v.m_buried_input_type != no_buried(),
                  "m_input_type == dsym_get_max_enum<DB_INPUT_PORT_TYPE>() && m_buried_input_type != "
                  "dsym_get_max_enum<DB_BURIED_PORT_TYPE>()");
  if (v.m_output_type != no_output()) {
    CUT_UNATE_CHECK(v.m_buried_output_type == no_buried(),
                    "m_buried_output_type == dsym_get_max_enum<DB_BURIED_PORT_TYPE>()");
    // Arcs that start at a buried port have no input term and therefore no inversion to apply; the
    // table value is returned as it stands.
    v.m_unateness = look_up(tables.c, v.m_buried_input_type, v.m_output_type);
  } else {
    CUT_UNATE_CHECK(v.m_buried_output_type != no_buried(),
                    "m_buried_output_type != dsym_get_max_enum<DB_BURIED_PORT_TYPE>()");
    v.m_unateness = look_up(tables.d, v.m_buried_input_type, v.m_buried_output_type);
  }
}

}  // namespace

void CUT_UNATENESS_VISITOR::visit_by_type(CDB_ATOM_NODE* atom) {
  const int type = static_cast<int>(atom->get_atom_type());
  switch (type) {
    case CDB_ATOM_DRAVON_IO_IBUF_ENUM:
      visit_atom_io_ibuf(atom);
      return;
    case CDB_ATOM_DRAVON_IO_OBUF_ENUM:
      visit_atom_io_obuf(atom);
      return;
    case CDB_ATOM_DRAVON_LCELL_COMB_ENUM:
      visit_lcell_comb(atom);
      return;
    case CDB_ATOM_DRAVON_MLAB_ENUM:
      table_lookup(*this, atom, mlab_tables());
      return;
    case CDB_ATOM_DRAVON_RAM_BLOCK_ENUM:
      visit_atom_dravon_ram(atom);
      return;
    default:
      // Registers are recognised by a range of type numbers, which relies on the enumerators
      // between the two bounds all being register types. The cases above are matched first.
      if (type >= CDB_ATOM_DRAVON_FF_ENUM && type <= CDB_ATOM_DRAVON_FF_41_ENUM) {
        visit_atom_ff(atom);
        return;
      }
      visit_pass_through(atom);
  }
}

// Neither the output port nor the buried port selects the answer here: once the dependency test
// has passed, a listed input port gives the same result for all targets.
void CUT_UNATENESS_VISITOR::visit_pass_through(CDB_ATOM_NODE* atom) {
  if (m_iterm != nullptr && m_oterm != nullptr && !output_depends_on(m_oterm, m_iterm)) {
    m_unateness = CDB_UNATENESS_NO_DEPENDENCY;
    return;
  }
  const int port = static_cast<int>(m_input_type);
  // The "not set" test comes first so that a query starting at a buried port falls through to
  // unknown and the marker value is never searched for in the list.
  if (m_input_type != no_input() &&
      std::find(std::begin(k_pass_through_ports), std::end(k_pass_through_ports), port) !=
          std::end(k_pass_through_ports)) {
    m_unateness = input_inverted(atom) ? CDB_UNATENESS_NEGATIVE : CDB_UNATENESS_POSITIVE;
    return;
  }
  m_unateness = CDB_UNATENESS_UNKNOWN;
}

void CUT_UNATENESS_VISITOR::visit_atom_io_ibuf(CDB_ATOM_NODE* atom) {
  table_lookup(*this, atom, ibuf_tables());
}
void CUT_UNATENESS_VISITOR::visit_atom_io_obuf(CDB_ATOM_NODE* atom) {
  table_lookup(*this, atom, obuf_tables());
}
void CUT_UNATENESS_VISITOR::visit_atom_ff(CDB_ATOM_NODE* atom) {
  table_lookup(*this, atom, ff_tables());
}
void CUT_UNATENESS_VISITOR::visit_atom_dravon_ram(CDB_ATOM_NODE* atom) {
  table_lookup(*this, atom, ram_tables());
}

namespace {

// One query: the visitor set up by `setup`, the atom's visit, then the forcing switches.
template <typename SETUP>
CDB_UNATENESS_ENUM query(CDB_ATOM_NODE* atom, const FORCE_SWITCHES& switches, SETUP setup) {
  // Must precede `setup`, whose lambdas already call methods on the atom. A fresh visitor for each
  // query keeps ports and terms of an earlier one from leaking in.
  check_atom(atom);
  CUT_UNATENESS_VISITOR visitor;
  setup(visitor);
  return run(visitor, atom, switches);
}

}  // namespace

// No terms are looked up, so the table route applies neither the dependency test nor an inversion.
CDB_UNATENESS_ENUM cut_get_unateness(CDB_ATOM_NODE* atom, DB_BURIED_PORT_TYPE input, DB_BURIED_PORT_TYPE output) {
  // Each overload has its own static, created at its first call, so the four forms do not share
  // cached switch values.
  static const FORCE_SWITCHES s_switches;
  return query(atom, s_switches, [&](CUT_UNATENESS_VISITOR& v) {
    v.m_buried_input_type = input;
    v.m_buried_output_type = output;
  });
}

CDB_UNATENESS_ENUM cut_get_unateness(CDB_ATOM_NODE* atom, DB_BURIED_PORT_TYPE input, DB_OUTPUT_PORT_TYPE output) {
  static const FORCE_SWITCHES s_switches;
  return query(atom, s_switches, [&](CUT_UNATENESS_VISITOR& v) {
    v.m_buried_input_type = input;
    v.m_output_type = output;
    // Bit 0 stands for the whole output port.
    v.m_oterm = atom->get_output_term_by_type(output, 0);
  });
}

CDB_UNATENESS_ENUM cut_get_unateness(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE input, DB_BURIED_PORT_TYPE output) {
  static const FORCE_SWITCHES s_switches;
  return query(atom, s_switches, [&](CUT_UNATENESS_VISITOR& v) {
    v.m_input_type = input;
    // The term is fetched only for its inversion flag on the table route; with no output term set,
    // the dependency test is skipped.
    v.m_iterm = choose_input_term(atom, input);
    v.m_buried_output_type = output;
  });
}

// The only form that sets both terms, which is what enables the mask-based dependency test.
CDB_UNATENESS_ENUM cut_get_unateness(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE input, DB_OUTPUT_PORT_TYPE output) {
  static const FORCE_SWITCHES s_switches;
  const CDB_UNATENESS_ENUM u = query(atom, s_switches, [&](CUT_UNATENESS_VISITOR& v) {
    v.m_input_type = input;
    v.m_iterm = choose_input_term(atom, input);
    v.m_output_type = output;
    v.m_oterm = atom->get_output_term_by_type(output, 0);
  });
  // Independence is reported as unknown to callers of this form; the other three return the
  // visitor's value unchanged. This happens after forcing, so a forced positive or negative passes
  // through.
  return u == CDB_UNATENESS_NO_DEPENDENCY ? CDB_UNATENESS_UNKNOWN : u;
}
