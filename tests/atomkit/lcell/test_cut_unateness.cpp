// Tests of output unateness: the port tables of buffers, registers, MLABs and block RAMs, the
// pass-through rule of other atoms, the forcing switches, and logic cells against an exhaustive
// truth-table oracle of the cell's outputs.
#include <random>

#include "cut_unateness.h"
#include "platform/base/cfg_switches.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"

namespace {

using namespace cut_lc_test;

constexpr CDB_UNATENESS_ENUM POS = CDB_UNATENESS_POSITIVE, NEG = CDB_UNATENESS_NEGATIVE,
                             UNK = CDB_UNATENESS_UNKNOWN, NONE = CDB_UNATENESS_NO_DEPENDENCY;

DB_INPUT_PORT_TYPE ip(int v) {
  return static_cast<DB_INPUT_PORT_TYPE>(v);
}
DB_OUTPUT_PORT_TYPE op(int v) {
  return static_cast<DB_OUTPUT_PORT_TYPE>(v);
}
DB_BURIED_PORT_TYPE bp(int v) {
  return static_cast<DB_BURIED_PORT_TYPE>(v);
}

class CutUnateness : public ::testing::Test {
 protected:
  void TearDown() override { platform::cfg_clear_overrides(); }
  CDB_ATOM_OTERM* signal(const std::string& name) { return out(b.ff(name), DB_REG_OUT); }

  platform::CGA_SCOPED_FAMILY m_family{52};
  NETLIST_BUILDER b{"top"};
};

// ---- atoms answered from port tables and the pass-through list

enum ARC_KIND { IN_OUT, IN_BURIED, BURIED_OUT, BURIED_BURIED };

struct TABLE_CASE {
  const char* name;
  CDB_ATOM_TYPE type;
  ARC_KIND kind;
  int from;
  int to;
  bool inverted;  // the input's connection counts as inverted
  CDB_UNATENESS_ENUM expected;
};

TEST_F(CutUnateness, TableAndPassThroughAtoms) {
  const CDB_ATOM_TYPE ibuf = CDB_ATOM_DRAVON_IO_IBUF_ENUM, obuf = CDB_ATOM_DRAVON_IO_OBUF_ENUM,
                      ff = CDB_ATOM_DRAVON_FF_ENUM, mlab = CDB_ATOM_DRAVON_MLAB_ENUM,
                      ram = CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, other = CDB_ATOM_VELMORAV_PLL_ENUM;
  const std::vector<TABLE_CASE> cases = {
      {"ibuf negative input", ibuf, IN_OUT, 11, 114, false, NEG},
      {"ibuf negative input, inverted", ibuf, IN_OUT, 11, 114, true, POS},
      {"ibuf positive input", ibuf, IN_OUT, 10, 114, false, POS},
      {"ibuf arc not in the table", ibuf, IN_OUT, 10, 115, false, UNK},
      {"obuf to outbar", obuf, IN_OUT, 9, 115, false, NEG},
      {"obuf unknown entry", obuf, IN_OUT, 22, 114, false, UNK},
      {"register data to its buried node", ff, IN_BURIED, 20, 28, false, POS},
      {"register data inverted", ff, IN_BURIED, 20, 28, true, NEG},
      {"register negative input", CDB_ATOM_DRAVON_FF_39_ENUM, IN_BURIED, 6, 28, false, NEG},
      {"register buried node to regout", CDB_ATOM_DRAVON_FF_41_ENUM, BURIED_OUT, 28, DB_REG_OUT, false, POS},
      {"register has no input-to-output table", ff, IN_OUT, 20, DB_REG_OUT, false, UNK},
      {"MLAB input to buried", mlab, IN_BURIED, 35, 160, false, NEG},
      {"MLAB input to buried, positive", mlab, IN_BURIED, 43, 89, false, POS},
      {"MLAB buried to output", mlab, BURIED_OUT, 87, 42, false, POS},
      {"MLAB buried to buried", mlab, BURIED_BURIED, 87, 95, false, POS},
      {"MLAB unknown arc", mlab, IN_OUT, 110, 42, false, UNK},
      {"RAM buried to buried", ram, BURIED_BURIED, 88, 90, false, UNK},
      {"RAM buried to output", ram, BURIED_OUT, 90, 41, false, POS},
      {"RAM buried to ECC status", ram, BURIED_OUT, 157, 517, false, POS},
      {"RAM input to output", ram, IN_OUT, 39, 42, false, NEG},
      {"RAM input to buried", ram, IN_BURIED, 35, 264, false, POS},
      {"RAM input to buried, last row", ram, IN_BURIED, 103, 259, false, POS},
      {"RAM arc not in the table", ram, IN_BURIED, 36, 264, false, UNK},
      {"pass-through port", other, IN_OUT, 35, 114, false, POS},
      {"pass-through port inverted", other, IN_OUT, 35, 114, true, NEG},
      {"port that is not passed through", other, IN_OUT, 12, 114, false, UNK},
      {"pass-through port to a buried node", other, IN_BURIED, 362, 28, false, POS},
      // Every other port of the pass-through list, and ports beside them that are not on it.
      {"pass-through port 7", other, IN_OUT, 7, 114, false, POS},
      {"pass-through port 36", other, IN_OUT, 36, 114, false, POS},
      {"pass-through port 68", other, IN_OUT, 68, 114, false, POS},
      {"pass-through port 71", other, IN_OUT, 71, 114, false, POS},
      {"pass-through port 84", other, IN_OUT, 84, 114, false, POS},
      {"pass-through port 85", other, IN_OUT, 85, 114, false, POS},
      {"pass-through port 96", other, IN_OUT, 96, 114, false, POS},
      {"pass-through port 97", other, IN_OUT, 97, 114, false, POS},
      {"pass-through port 111", other, IN_OUT, 111, 114, false, POS},
      {"pass-through port 122", other, IN_OUT, 122, 114, false, POS},
      {"pass-through port 182", other, IN_OUT, 182, 114, false, POS},
      {"pass-through port 187", other, IN_OUT, 187, 114, false, POS},
      {"pass-through port 200", other, IN_OUT, 200, 114, false, POS},
      {"pass-through port 203", other, IN_OUT, 203, 114, false, POS},
      {"pass-through port 274", other, IN_OUT, 274, 114, false, POS},
      {"pass-through port 359", other, IN_OUT, 359, 114, false, POS},
      {"port 204, not passed through", other, IN_OUT, 204, 114, false, UNK},
      {"port 360, not passed through", other, IN_OUT, 360, 114, false, UNK},
  };
  for (const TABLE_CASE& k : cases) {
    SCOPED_TRACE(k.name);
    const bool from_input = k.kind == IN_OUT || k.kind == IN_BURIED;
    const bool to_output = k.kind == IN_OUT || k.kind == BURIED_OUT;
    std::vector<CDB_IPORT_SLOT> ins;
    if (from_input) ins.push_back({ip(k.from), 0});
    std::vector<CDB_OPORT_SLOT> outs;
    if (to_output) outs.push_back({op(k.to), 0});
    CDB_ATOM_NODE* atom = b.atom(k.type, k.name, ins, outs);
    CDB_UNATENESS_ENUM got;
    if (from_input) {
      CDB_ATOM_ITERM* term = in(atom, ip(k.from));
      b.wire(signal(std::string(k.name) + "_src"), term);
      // Inverted when the flag equals the port's polarity flag.
      const bool polarity = atom->is_port_active_high(ip(k.from));
      term->set_inverted(k.inverted ? polarity : !polarity);
      got = to_output ? cut_get_unateness(atom, ip(k.from), op(k.to)) : cut_get_unateness(atom, ip(k.from), bp(k.to));
    } else {
      got = to_output ? cut_get_unateness(atom, bp(k.from), op(k.to)) : cut_get_unateness(atom, bp(k.from), bp(k.to));
    }
    EXPECT_EQ(got, k.expected);
  }
}

TEST_F(CutUnateness, DependencyBitChoiceAndForcing) {
  // A logic cell of the other kind goes by the pass-through rule, but asks the cell first whether
  // the output depends on the input at all: port 35 does not feed combout, so no dependency, which
  // the input-to-output form answers as unknown; without an output term nothing is asked.
  CDB_ATOM_NODE* pelgar = cell(b, "pelgar", CDB_ATOM_PELGAR_LCELL_COMB_ENUM);
  CDB_ATOM_NODE* holder = b.atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "holder", {{ip(35), 0}}, {{DB_COMB_OUT, 0}});
  b.wire(signal("s35"), holder, ip(35));
  EXPECT_EQ(cut_get_unateness(holder, ip(35), DB_COMB_OUT), UNK);
  EXPECT_EQ(cut_get_unateness(holder, ip(35), bp(28)), POS);
  EXPECT_EQ(cut_get_unateness(pelgar, DB_DATA_A, DB_COMB_OUT), UNK);

  // A bus whose bit 0 is tied to ground is judged by bit 1, here inverted.
  CDB_ATOM_NODE* bus = b.atom(CDB_ATOM_VELMORAV_PLL_ENUM, "bus", {{ip(35), 0}, {ip(35), 1}, {ip(35), 2}}, {{op(114), 0}});
  b.gnd(bus, ip(35), 0);
  b.wire(signal("bit1"), bus, ip(35), 1);
  NETLIST_BUILDER::in(bus, ip(35), 1)->set_inverted(true);
  EXPECT_EQ(cut_get_unateness(bus, ip(35), op(114)), NEG);
  // The bits go by their number, not by the order of the atom's slots (nor by whether a bit came
  // with the atom or was added to it later), and the walk stops at a missing bit: there the bit
  // before it (tied to ground, not inverted) is judged.
  struct BUS {
    const char* name;
    std::vector<unsigned short> bits;  // in slot order
    CDB_UNATENESS_ENUM expected;
    size_t added = 0;  // the last bits are added to the atom after it was made
  };
  for (const BUS& row : {BUS{"slots out of order", {2, 0, 1}, NEG}, BUS{"bit 1 missing", {0, 2}, POS},
                         BUS{"bits 1 and 2 added later", {0, 1, 2}, NEG, 2}}) {
    std::vector<CDB_IPORT_SLOT> in;
    for (size_t i = 0; i + row.added < row.bits.size(); ++i) in.push_back({ip(35), row.bits[i]});
    CDB_ATOM_NODE* wide = b.atom(CDB_ATOM_VELMORAV_PLL_ENUM, row.name, in, {{op(114), 0}});
    for (size_t i = row.bits.size() - row.added; i < row.bits.size(); ++i) wide->create_iterm(ip(35), row.bits[i]);
    b.gnd(wide, ip(35), 0);
    for (const unsigned short bit : row.bits) {
      if (bit == 0) continue;
      b.wire(signal(std::string(row.name) + std::to_string(bit)), wide, ip(35), bit);
      NETLIST_BUILDER::in(wide, ip(35), bit)->set_inverted(bit != 2 || row.bits.size() == 2);
    }
    EXPECT_EQ(cut_get_unateness(wide, ip(35), op(114)), row.expected) << row.name;
  }

  CDB_ATOM_NODE* ibuf = b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "ib", {{ip(22), 0}}, {{op(114), 0}});
  EXPECT_EQ(cut_get_unateness(ibuf, ip(22), op(114)), UNK);
  platform::cfg_set_override("cut_dbg_force_unate", "on");
  EXPECT_EQ(cut_get_unateness(ibuf, ip(22), op(114)), POS);
  EXPECT_EQ(cut_get_unateness(ibuf, bp(88), bp(90)), POS);
  platform::cfg_set_override("cut_dbg_force_negative_unate", "on");
  EXPECT_EQ(cut_get_unateness(ibuf, ip(22), op(114)), NEG);
  EXPECT_EQ(cut_get_unateness(ibuf, bp(88), op(114)), NEG);
  platform::cfg_clear_override("cut_dbg_force_unate");
  EXPECT_EQ(cut_get_unateness(ibuf, ip(22), op(114)), UNK);

  EXPECT_EQ(internal_error_text([] { cut_get_unateness(nullptr, DB_DATA_A, DB_COMB_OUT); }), "node != 0");
}

// ---- logic cells

// What a cell's carry or share input holds.
enum FEED { SIGNAL, GND, VCC, OPEN };

// The cell's function, computed directly: combout from the LUT mask (in extended mode datae picks
// the upper half, which reads datag where the lower reads datac), sumout and cout as the sum and
// carry of the adder halves (the lower over dataa..datad, the upper over dataa..datac and dataf,
// complemented) or, in shared mode, of the lower half and sharein, plus cin; shareout from the share
// mask. v holds dataa..datag in bits 0..6, cin in bit 7 and sharein in bit 8.
struct CELL_MODEL {
  uint64_t lut;
  uint64_t adder;  // 5 inputs
  uint64_t share;  // 4 inputs
  bool extended;
  bool shared;

  bool output(DB_OUTPUT_PORT_TYPE port, unsigned v) const {
    auto bit = [&](unsigned i) { return (v >> i) & 1u; };
    if (port == DB_COMB_OUT) {
      const unsigned c = extended && bit(4) ? bit(6) : bit(2);
      const unsigned x = bit(0) | bit(1) << 1 | c << 2 | bit(3) << 3 | bit(4) << 4 | bit(5) << 5;
      return (lut >> x) & 1u;
    }
    if (port == DB_SHARE_OUT) return (share >> (v & 15u)) & 1u;
    const bool m1 = (adder >> (v & 15u)) & 1u;
    const bool m2 = (adder >> (16 + (bit(0) | bit(1) << 1 | bit(2) << 2 | bit(5) << 3))) & 1u;
    const bool x = m1;
    const bool y = shared ? bit(8) != 0 : !m2;
    const bool z = bit(7) != 0;
    if (port == DB_SUM_OUT) return x != y ? !z : z;
    return (x && y) || (x && z) || (y && z);
  }
};

// The exact unateness of an output in input k (0..8), the signal inputs free, the others held.
CDB_UNATENESS_ENUM oracle(const CELL_MODEL& m, DB_OUTPUT_PORT_TYPE port, unsigned k, FEED cin, FEED sharein) {
  const unsigned held_mask = (cin == SIGNAL ? 0u : 1u << 7) | (sharein == SIGNAL ? 0u : 1u << 8);
  const unsigned held_value = (cin == VCC ? 1u << 7 : 0u) | (sharein == VCC ? 1u << 8 : 0u);
  if (held_mask & (1u << k)) return NONE;
  bool rises = false, falls = false;
  for (unsigned v = 0; v < 512; ++v) {
    if ((v & held_mask) != held_value || (v >> k) & 1u) continue;
    const bool low = m.output(port, v), high = m.output(port, v | 1u << k);
    rises |= !low && high;
    falls |= low && !high;
  }
  return rises && falls ? UNK : rises ? POS : falls ? NEG : NONE;
}

// A random function of at most three of `inputs` inputs, so that unate and independent inputs are
// common (random full tables are almost always binate).
uint64_t sparse_table(std::mt19937_64& random, unsigned inputs) {
  unsigned picked[3];
  const unsigned count = 1 + random() % 3;
  for (unsigned j = 0; j < count; ++j) picked[j] = random() % inputs;
  const uint64_t small = random();
  uint64_t table = 0;
  for (unsigned x = 0; x < (1u << inputs); ++x) {
    unsigned index = 0;
    for (unsigned j = 0; j < count; ++j) index |= ((x >> picked[j]) & 1u) << j;
    table |= ((small >> index) & 1u) << x;
  }
  return table;
}

TEST_F(CutUnateness, LogicCellsMatchTheTruthTableOracle) {
  const FEED feeds[] = {SIGNAL, GND, VCC, OPEN};
  struct CELL {
    CDB_ATOM_NODE* atom;
    FEED cin, sharein;
  };
  std::vector<CELL> cells;
  for (FEED cin : feeds) {
    for (FEED sharein : feeds) {
      const std::string name = "c" + std::to_string(cells.size());
      CDB_ATOM_NODE* c = cell(b, name);
      for (unsigned i = 0; i < 7; ++i) b.wire(signal(name + "_d" + std::to_string(i)), c, data(i));
      for (const auto& [port, feed] : {std::pair{DB_CARRY_IN, cin}, std::pair{DB_SHARE_IN, sharein}}) {
        if (feed == SIGNAL) b.wire(signal(name + "_carry"), c, port);
        if (feed == GND) b.gnd(c, port);
        if (feed == VCC) b.vcc(c, port);
      }
      cells.push_back({c, cin, sharein});
    }
  }
  const DB_INPUT_PORT_TYPE inputs[9] = {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E,
                                        DB_DATA_F, DB_DATA_G, DB_CARRY_IN, DB_SHARE_IN};
  const DB_OUTPUT_PORT_TYPE outputs[4] = {DB_COMB_OUT, DB_SUM_OUT, DB_CARRY_OUT, DB_SHARE_OUT};
  std::mt19937_64 random(26);
  int failures = 0;
  for (int round = 0; round < 150 && failures < 10; ++round) {
    for (const CELL& c : cells) {
      const CELL_MODEL m{sparse_table(random, 6), sparse_table(random, 5), sparse_table(random, 4), random() % 2 == 0,
                         random() % 2 == 0};
      CDB_LCELL_COMB_VIEW view(c.atom);
      view.set_lutmask(c.atom, CDB_LUTMASK(6, m.lut), false);
      view.set_carry_lutmask(c.atom, CDB_LUTMASK(5, m.adder), false);
      view.set_share_lutmask(c.atom, CDB_LUTMASK(4, m.share), false);
      c.atom->set_bit(CDB_ATOM_BITS_EXTENDED_LUT, m.extended);
      c.atom->set_bit(CDB_ATOM_BITS_SHARED_ARITH, m.shared);
      for (DB_OUTPUT_PORT_TYPE port : outputs) {
        for (unsigned k = 0; k < 9; ++k) {
          if (port == DB_COMB_OUT && !m.extended && k == 6) continue;  // datag outside the LUT: refused
          const CDB_UNATENESS_ENUM exact = oracle(m, port, k, c.cin, c.sharein);
          const CDB_UNATENESS_ENUM got = cut_get_unateness(c.atom, inputs[k], port);
          // Exact wherever the output depends on the input. Without a dependency the
          // input-to-output form says unknown, except that the carry is positive in cin and
          // sharein by construction, which is true of an independent input as well.
          // A sum whose carry-in (or, shared, share-in) is a signal is left unknown in every input.
          const bool carry_arc = port == DB_CARRY_OUT && k >= 7;
          const bool open_sum = port == DB_SUM_OUT && (c.cin == SIGNAL || (m.shared && c.sharein == SIGNAL));
          const bool ok = open_sum          ? got == UNK
                          : exact != NONE   ? got == exact
                                            : got == UNK || (carry_arc && got == POS);
          if (!ok && ++failures <= 10) {
            ADD_FAILURE() << "output " << port << " input " << k << " lut 0x" << std::hex << m.lut << " adder 0x"
                          << m.adder << " share 0x" << m.share << std::dec << " extended " << m.extended << " shared "
                          << m.shared << " cin " << c.cin << " sharein " << c.sharein << ": got " << got
                          << ", oracle " << exact;
          }
        }
      }
    }
  }
}

TEST_F(CutUnateness, LogicCellEdgeCases) {
  CDB_ATOM_NODE* c = cell(b, "c");
  for (unsigned i = 0; i < 6; ++i) b.wire(signal("d" + std::to_string(i)), c, data(i));
  set_mask(c, 6, 0x8888888888888888ull);  // dataa & datab
  EXPECT_EQ(cut_get_unateness(c, DB_DATA_A, DB_COMB_OUT), POS);
  in(c, DB_DATA_A)->set_inverted(true);
  EXPECT_EQ(cut_get_unateness(c, DB_DATA_A, DB_COMB_OUT), NEG);
  in(c, DB_DATA_A)->set_inverted(false);

  EXPECT_EQ(cut_get_unateness(c, DB_CARRY_IN, DB_CARRY_OUT), POS);
  c->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
  EXPECT_EQ(cut_get_unateness(c, DB_CARRY_IN, DB_CARRY_OUT), POS);
  c->set_bit(CDB_ATOM_BITS_SHARED_ARITH, false);
  EXPECT_EQ(cut_get_unateness(c, DB_DATA_E, DB_CARRY_OUT), UNK);  // no dependency, as unknown
  EXPECT_EQ(cut_get_unateness(c, DB_DATA_E, DB_SHARE_OUT), UNK);

  // The sum with a driven carry-in moves both ways with every input.
  CDB_LCELL_COMB_VIEW(c).set_carry_lutmask(c, CDB_LUTMASK(5, 0xFFFFAAAAull), false);  // sum = dataa ^ cin
  b.gnd(c, DB_CARRY_IN);
  EXPECT_EQ(cut_get_unateness(c, DB_DATA_A, DB_SUM_OUT), POS);
  b.wire(signal("carry"), c, DB_CARRY_IN);
  EXPECT_EQ(cut_get_unateness(c, DB_DATA_A, DB_SUM_OUT), UNK);

  // What a netlist file may hold: datag outside the extended mode and a port the LUT does not read
  // are reported and move nothing; a port the cell has no term of moves nothing either.
  EXPECT_EQ(
      reports_of([&] { EXPECT_EQ(cut_get_unateness(c, DB_DATA_G, DB_COMB_OUT), UNK); }),
      std::vector<std::string>{
          "Atom \"c\" of type \"CDB_ATOM_DRAVON_LCELL_COMB_ENUM\" cannot be handled: input port DB_DATA_G is "
          "connected outside the extended-LUT mode; combout does not depend on it"});
  c->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
  EXPECT_TRUE(reports_of([&] { cut_get_unateness(c, DB_DATA_G, DB_COMB_OUT); }).empty());
  c->set_bit(CDB_ATOM_BITS_EXTENDED_LUT, false);
  EXPECT_TRUE(reports_of([&] { EXPECT_EQ(cut_get_unateness(c, ip(35), DB_COMB_OUT), UNK); }).empty());
  CDB_ATOM_NODE* odd = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "odd", {{ip(35), 0}}, {{DB_COMB_OUT, 0}});
  b.wire(signal("s35"), odd, ip(35));
  const std::vector<std::string> reports =
      reports_of([&] { EXPECT_EQ(cut_get_unateness(odd, ip(35), DB_COMB_OUT), UNK); });
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports.front().find("is not a LUT-side input; no output depends on it"), std::string::npos)
      << reports.front();
}

// A constant input cannot move the output: the query answers instead of stopping, also for a
// carry-in or share-in tied to VCC.
TEST_F(CutUnateness, ConstantInputsHaveNoEffect) {
  CDB_ATOM_NODE* c = cell(b, "c");
  set_mask(c, 6, 0x8888888888888888ull);
  b.vcc(c, DB_DATA_A);
  b.wire(signal("b"), c, DB_DATA_B);
  EXPECT_EQ(cut_get_unateness(c, DB_DATA_A, bp(28)), NONE);
  EXPECT_EQ(cut_get_unateness(c, DB_DATA_A, DB_COMB_OUT), UNK);
  b.gnd(c, DB_DATA_A);
  EXPECT_EQ(cut_get_unateness(c, DB_DATA_A, bp(28)), NONE);

  // sum = datab ^ cin with cin tied high: the complement of datab.
  CDB_LCELL_COMB_VIEW(c).set_carry_lutmask(c, CDB_LUTMASK(5, 0xFFFFCCCCull), false);
  b.vcc(c, DB_CARRY_IN);
  EXPECT_EQ(cut_get_unateness(c, DB_DATA_B, DB_SUM_OUT), NEG);
  EXPECT_EQ(cut_get_unateness(c, DB_DATA_B, DB_CARRY_OUT), POS);
  c->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
  b.vcc(c, DB_SHARE_IN);
  EXPECT_EQ(cut_get_unateness(c, DB_DATA_B, DB_SUM_OUT), POS);
  EXPECT_EQ(cut_get_unateness(c, DB_DATA_B, DB_CARRY_OUT), UNK);  // both high: the carry is VCC
}

}  // namespace
