// The equation file and its HTML twin of a small design shaped like a synthesized one, compared
// byte for byte with the files kept in tests/data/eqn: long "|" paths shared by many cells, escaped
// and generated names, bus indices, LUTs of one to six inputs (some inputs inverted, global, tied or
// open), extended and user cells, a carry chain, share outputs, registers with several control sets,
// pins with their buffers. The writer takes many short cuts on the way from names and masks to
// bytes; any change of what it writes shows here.
//
// To make the kept files again after an intended change of the format, run the test with
// KORVAN_WRITE_GOLDEN set to the folder to write them to.
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cut_eqn_util.h"
#include "platform/base/ver_strings.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using namespace cut_lc_test;

const char* const k_paths[] = {
    "soc_top:u_soc|cpu_core_w16:u_cpu1|alu:\\gen_alu[0].u_alu3",
    "soc_top:u_soc|cpu_core_w16:u_cpu1|decode_stage:inst4",
    "soc_top:u_soc|dma_engine:u_dma2|\\gen_ch[1].u_ch5|fifo_sync_w8:u_fifo6",
    "soc_top:u_soc|eth_mac:u_eth7",
};

// A small design, the same on every run: a fixed seed, and only raw engine values used.
class GOLDEN_DESIGN {
 public:
  explicit GOLDEN_DESIGN(NETLIST_BUILDER& b) : m_b(b) {}

  // The blocks once, or `rounds` times, each round below an instance of its own.
  void build(unsigned rounds = 1) {
    for (const char* name : {"clk", "rst_n", "din[0]", "din[1]", "din[2]"}) input_pin(name);
    for (unsigned round = 0; round < rounds; ++round) {
      for (unsigned block = 0; block < std::size(k_paths); ++block) {
        m_prefix = std::string(k_paths[block]) + (round > 0 ? "|u_round" + std::to_string(round) : "") + "|";
        for (unsigned k = 0; k < 9; ++k) lut(block, k);
        for (unsigned k = 0; k < 3; ++k) ff(k);
        if (block % 2 == 0) chain(block);
      }
    }
    output_pin("dout[0]");
    output_pin("dout[1]");
  }

 private:
  uint64_t roll(uint64_t n) { return m_rng() % n; }
  CDB_ATOM_OTERM* source() {
    // Mostly recent outputs, sometimes any: names of other blocks show up too.
    const std::size_t n = m_sources.size();
    return roll(4) != 0 ? m_sources[n - 1 - roll(std::min<std::size_t>(n, 8))] : m_sources[roll(n)];
  }
  std::string leaf(unsigned serial) {
    switch (roll(6)) {
      case 0: {
        // Named, so that the draws come in one order whatever the compiler: the operands of + are
        // unsequenced. The bit is drawn first, as for the kept files.
        const uint64_t bit = roll(8);
        const uint64_t word = roll(64);
        return "\\wdata_mem[" + std::to_string(word) + "][" + std::to_string(bit) + "]~" + std::to_string(serial);
      }
      case 1:
        return "count_q[" + std::to_string(roll(32)) + "]~" + std::to_string(serial);
      case 2:
        return "$auto$" + std::to_string(1000 + roll(9000)) + "~" + std::to_string(serial);
      case 3:
        return "$n" + std::to_string(serial);
      case 4:
        return "state.WAIT_ACK_" + std::to_string(serial);
      default:
        return "Mux" + std::to_string(roll(40)) + "~" + std::to_string(serial);
    }
  }

  void input_pin(const std::string& name) {
    CDB_ATOM_NODE* pad = m_b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, name, {{DB_PAD_OBUF_IN, 0}}, {{DB_PAD_OUT, 0}});
    pad->set_bit(CDB_ATOM_BITS_INPUT);
    CDB_ATOM_NODE* buf =
        m_b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, name + "~input", {{DB_IBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
    m_b.wire(pad->oterm_slot(0), buf->iterm_slot(0));
    m_sources.push_back(buf->oterm_slot(0));
  }
  void output_pin(const std::string& name) {
    CDB_ATOM_NODE* buf =
        m_b.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, name + "~output", {{DB_OBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
    CDB_ATOM_NODE* pad = m_b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, name, {{DB_PAD_OBUF_IN, 0}}, {{DB_PAD_OUT, 0}});
    pad->set_bit(CDB_ATOM_BITS_OUTPUT);
    m_b.wire(buf->oterm_slot(0), pad->iterm_slot(0));
    m_b.wire(m_registers[roll(m_registers.size())], buf->iterm_slot(0));
  }

  // A cell reading `width` inputs; its other data inputs stay open unless the cell is extended.
  void lut(unsigned block, unsigned k) {
    CDB_ATOM_NODE* atom = cell(m_b, m_prefix + leaf(m_serial++));
    atom->set_flag_byte(block == 1 && k == 0 ? 2 : 1);  // one user cell: LCELL(...)
    const bool extended = block == 2 && k < 2;
    if (extended) atom->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
    const unsigned width = extended ? 7 : 1 + static_cast<unsigned>(roll(6));
    for (unsigned i = 0; i < width; ++i) {
      CDB_ATOM_ITERM* term = in(atom, data(i));
      const uint64_t r = roll(24);
      if (r == 0) {
        m_b.vcc(atom, data(i));
      } else if (r == 1) {
        m_b.gnd(atom, data(i));
      } else if (r == 2 && i < 4) {
        continue;  // open: UNCONNECTED_DATA...
      } else {
        m_b.wire(source(), term);
        if (r < 7) term->set_inverted(true);
        if (r == 7) term->set_global(true);
      }
    }
    const unsigned mask_inputs = std::min(width, 6u);
    uint64_t mask = 0;
    const uint64_t all = mask_inputs == 6 ? ~uint64_t{0} : (uint64_t{1} << (1u << mask_inputs)) - 1;
    while (mask == 0 || mask == all) mask = m_rng() & all;
    for (unsigned w = 1u << mask_inputs; w < 64; w *= 2) mask |= mask << w;
    set_mask(atom, 6, mask);
    m_sources.push_back(out(atom, DB_COMB_OUT));
    if (k == 4) {
      // A share output read by the next cell.
      CDB_ATOM_NODE* next = cell(m_b, m_prefix + leaf(m_serial++));
      for (unsigned i = 0; i < 4; ++i) m_b.wire(source(), in(next, data(i)));
      set_mask(next, 6, m_rng());
      m_b.wire(out(next, DB_SHARE_OUT), atom, DB_SHARE_IN);
      sink(m_b, out(next, DB_COMB_OUT), m_prefix + "share_sink~" + std::to_string(m_serial++));
    }
  }

  // Registers with the control sets synthesis makes: clear, enable, synchronous load.
  void ff(unsigned k) {
    std::vector<CDB_IPORT_SLOT> ports = {{DB_DATA_IN, 0}, {DB_CLOCK, 0}};
    if (k >= 1) ports.push_back({DB_CLEAR, 0});
    if (k >= 2) {
      ports.push_back({DB_ENA, 0});
      ports.push_back({DB_SLOAD, 0});
      ports.push_back({DB_ADATASDATA, 0});
    }
    const std::string name = m_prefix + (k == 2 ? "\\ptr_reg[" : "rdata_q[") + std::to_string(m_serial++) + "]";
    CDB_ATOM_NODE* atom = m_b.atom(CDB_ATOM_DRAVON_FF_ENUM, name, ports, {{DB_REG_OUT, 0}});
    atom->set_flag_byte(1);
    m_b.wire(m_sources.back(), atom->iterm_slot(0));
    m_b.wire(m_sources[0], atom->iterm_slot(1));
    if (k >= 1) {
      m_b.wire(m_sources[1], atom->iterm_slot(2));
      atom->iterm_slot(2)->set_inverted(true);
    }
    for (unsigned slot = 3; slot < ports.size(); ++slot) m_b.wire(source(), atom->iterm_slot(slot));
    m_sources.push_back(atom->oterm_slot(0));
    m_registers.push_back(atom->oterm_slot(0));
  }

  // Four adder cells: sums into registers, carries along the chain.
  void chain(unsigned block) {
    CDB_ATOM_OTERM* carry = nullptr;
    const uint64_t mask = m_rng();
    for (unsigned bit = 0; bit < 4; ++bit) {
      CDB_ATOM_NODE* atom = cell(m_b, m_prefix + "Add" + std::to_string(block) + "~" + std::to_string(2 * bit + 1));
      atom->set_flag_byte(1);
      for (unsigned i = 0; i < 2; ++i) m_b.wire(source(), in(atom, data(i)));
      if (carry != nullptr) m_b.wire(carry, in(atom, DB_CARRY_IN));
      set_mask(atom, 6, mask);
      sink(m_b, out(atom, DB_SUM_OUT), m_prefix + "sum_q[" + std::to_string(bit) + "]");
      carry = out(atom, DB_CARRY_OUT);
    }
  }

  NETLIST_BUILDER& m_b;
  std::mt19937_64 m_rng{25};
  std::string m_prefix;
  unsigned m_serial = 0;
  std::vector<CDB_ATOM_OTERM*> m_sources;
  std::vector<CDB_ATOM_OTERM*> m_registers;
};

// The version line is the build's own: it is kept as a mark in the files.
std::string without_version(std::string text) {
  const std::string version = ver_get_full_version_for_reports(false);
  for (std::size_t at = text.find(version); at != std::string::npos; at = text.find(version, at)) {
    text.replace(at, version.size(), "@VERSION@");
  }
  return text;
}

TEST(CutEqnWriterGolden, RealisticDesignWritesTheKeptFiles) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_DRAVON);
  NETLIST_BUILDER b("top");
  GOLDEN_DESIGN(b).build();
  platform::test::SCOPED_TEMP_DIR temp("korvan_eqn_golden");
  const FIO_PATH eqn(temp.path("design.eqn"));
  const FIO_PATH twin(temp.path("design.eqn.htm"));
  std::string error;
  const CUT_EQN_WRITE_SETTINGS settings{DEV_FAMILY_DRAVON, true};
  ASSERT_TRUE(cut_write_netlist_equation_files(b.netlist(), settings, eqn, &twin, &error)) << error;
  const std::string text = without_version(platform::test::read_all(eqn.str()));
  const std::string html = without_version(platform::test::read_all(twin.str()));
  if (const char* folder = std::getenv("KORVAN_WRITE_GOLDEN")) {
    platform::test::write_all(std::string(folder) + "/realistic_small.eqn", text);
    platform::test::write_all(std::string(folder) + "/realistic_small.eqn.htm", html);
  }
  const std::string kept = platform::test::source_root() + "/tests/data/eqn/realistic_small.eqn";
  EXPECT_EQ(text, platform::test::read_all(kept));
  EXPECT_EQ(html, platform::test::read_all(kept + ".htm"));
  // The same text reaches streams as well as files.
  std::ostringstream text_stream;
  std::ostringstream html_stream;
  cut_write_netlist_equations(b.netlist(), settings, {&text_stream, &html_stream});
  EXPECT_EQ(without_version(text_stream.str()), text);
  EXPECT_EQ(without_version(html_stream.str()), html);
}

// A stream buffer that takes `room` bytes and then refuses, as a full disk does.
class FULL_BUF final : public std::streambuf {
 public:
  explicit FULL_BUF(std::size_t room) : m_room(room) {}

 protected:
  int_type overflow(int_type c) override {
    if (m_room == 0) return traits_type::eof();
    --m_room;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    const std::streamsize taken = std::min<std::streamsize>(n, static_cast<std::streamsize>(m_room));
    m_room -= static_cast<std::size_t>(taken);
    return taken;
  }

 private:
  std::size_t m_room;
};

// A netlist of many atoms is formatted in pieces side by side; the text is the one a single writer
// gives, with and without the HTML twin, and a stream that fails on the way ends bad.
TEST(CutEqnWriterGolden, PiecesWrittenSideBySideGiveTheTextOfOneWriter) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_DRAVON);
  NETLIST_BUILDER b("top");
  GOLDEN_DESIGN(b).build(80);
  // Many pieces of 512 atoms, so that several are on the way at once.
  ASSERT_GT(b.netlist().size(CDB_TRAVERSE::FLATTEN, false), 8u * 512u);
  const CUT_EQN_WRITE_SETTINGS settings{DEV_FAMILY_DRAVON, true};
  auto write = [&](int threads, bool html) {
    std::ostringstream text;
    std::ostringstream twin;
    tbb::task_arena arena(threads);
    arena.execute([&] { cut_write_netlist_equations(b.netlist(), settings, {&text, html ? &twin : nullptr}); });
    EXPECT_TRUE(text.good() && twin.good());
    return std::pair{text.str(), twin.str()};
  };
  for (const bool html : {true, false}) {
    SCOPED_TRACE(html ? "with the twin" : "text only");
    const auto one = write(1, html);
    const auto many = write(4, html);
    EXPECT_EQ(many.first.size(), one.first.size());
    EXPECT_TRUE(many.first == one.first);
    EXPECT_TRUE(many.second == one.second);
    EXPECT_EQ(one.second.empty(), !html);
  }
  // The files hold the same bytes, however the text reaches them: blocks of the files' buffer size
  // and more go on without it, smaller ones through it.
  const auto expected = write(1, true);
  platform::test::SCOPED_TEMP_DIR temp("korvan_eqn_pieces");
  const FIO_PATH eqn(temp.path("design.eqn"));
  const FIO_PATH twin(temp.path("design.eqn.htm"));
  for (const int threads : {1, 4}) {
    std::string error;
    tbb::task_arena arena(threads);
    arena.execute([&] { EXPECT_TRUE(cut_write_netlist_equation_files(b.netlist(), settings, eqn, &twin, &error)); });
    EXPECT_TRUE(platform::test::read_all(eqn.str()) == expected.first) << threads;
    EXPECT_TRUE(platform::test::read_all(twin.str()) == expected.second) << threads;
  }
  for (const int threads : {1, 4}) {
    FULL_BUF full(100'000);
    std::ostream text(&full);
    tbb::task_arena arena(threads);
    arena.execute([&] { cut_write_netlist_equations(b.netlist(), settings, {&text, nullptr}); });
    EXPECT_TRUE(text.bad()) << threads;
  }
}

}  // namespace
