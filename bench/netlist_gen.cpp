// Atom netlists for benchmarks: the synthetic hierarchy and the netlist shaped like a synthesized design.
#include "bench/netlist_gen.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/catalog/cga_data_ids.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_store.h"

namespace platform::bench {

namespace {

constexpr CDB_ATOM_TYPE kLut = CDB_ATOM_DRAVON_LCELL_COMB_ENUM;
constexpr CDB_ATOM_TYPE kFf = CDB_ATOM_DRAVON_FF_ENUM;

const std::vector<CDB_IPORT_SLOT> k_lut_inputs = {{DB_DATA_A, 0}, {DB_DATA_B, 0}, {DB_DATA_C, 0},
                                                  {DB_DATA_D, 0}, {DB_DATA_E, 0}, {DB_DATA_F, 0}};
const std::vector<CDB_OPORT_SLOT> k_lut_outputs = {{DB_COMB_OUT, 0}};
const std::vector<CDB_IPORT_SLOT> k_ff_inputs = {{DB_DATA_IN, 0}, {DB_CLOCK, 0}, {DB_CLEAR, 0}};
const std::vector<CDB_OPORT_SLOT> k_ff_outputs = {{DB_REG_OUT, 0}};

// Fills one netlist with carry chains of LUTs, each LUT followed by a register; LUT inputs come
// from earlier outputs of the same netlist. Returns the registers' clock inputs.
void fill(CDB_ATOM_NETLIST& n, unsigned atoms, unsigned chain_length, std::mt19937& rng,
          std::vector<CDB_ATOM_ITERM*>& clocks) {
  std::vector<CDB_ATOM_OTERM*> outputs;
  outputs.reserve(atoms / 2 + 1);
  CDB_ATOM_OTERM* carry = nullptr;
  std::string name;
  for (unsigned i = 0; i + 1 < atoms; i += 2) {
    name = "lut_" + std::to_string(i);
    CDB_ATOM_NODE* lut = n.create_atom(kLut, name, k_lut_inputs, k_lut_outputs);
    name = "ff_" + std::to_string(i);
    CDB_ATOM_NODE* ff = n.create_atom(kFf, name, k_ff_inputs, k_ff_outputs);
    CDB_ATOM_OTERM* out = lut->oterm_slot(0);
    n.connect(out, ff->iterm_slot(0));
    if (carry != nullptr && (i / 2) % chain_length != 0) n.connect(carry, lut->iterm_slot(5));
    carry = out;
    for (unsigned k = 0; k < 4 && !outputs.empty(); ++k) {
      n.connect(outputs[rng() % outputs.size()], lut->iterm_slot(k));
    }
    n.tie_constant(ff->iterm_slot(2), false);
    clocks.push_back(ff->iterm_slot(1));
    outputs.push_back(ff->oterm_slot(0));
  }
}

}  // namespace

std::unique_ptr<CDB_ATOM_NETLIST> make_synthetic_netlist(const NETLIST_SHAPE& shape) {
  std::mt19937 rng(shape.seed);
  auto top = std::make_unique<CDB_ATOM_NETLIST>("top");
  std::vector<CDB_ATOM_ITERM*> clocks;
  const unsigned per_level = shape.box_levels ? shape.atoms / 4 / shape.box_levels : 0;
  const unsigned top_atoms = shape.atoms - per_level * shape.box_levels;

  // The clock: one input pin whose output feeds every register clock it can reach.
  CDB_ATOM_NODE* clock = top->create_atom(kLut, "clock", {}, k_lut_outputs);
  fill(*top, top_atoms, shape.chain_length, rng, clocks);

  // The top clock net is the high-fan-out one; each blackbox level gets the clock through its input.
  CDB_ATOM_OTERM* clock_here = clock->oterm_slot(0);
  for (unsigned i = 0; i < clocks.size() && i < shape.big_fanout; ++i) top->connect(clock_here, clocks[i]);
  CDB_ATOM_NETLIST* parent = top.get();
  for (unsigned level = 0; level < shape.box_levels; ++level) {
    CDB_ATOM_BLACKBOX* box = parent->create_blackbox("box_" + std::to_string(level), {{DB_CLOCK, 0}}, {});
    CDB_ATOM_NETLIST* child = parent->create_child_netlist(box, "level_" + std::to_string(level));
    parent->connect(clock_here, box->iterm_slot(0));
    clock_here = box->get_input_boundary(0)->oterm_slot(0);
    std::vector<CDB_ATOM_ITERM*> inner_clocks;
    fill(*child, per_level, shape.chain_length, rng, inner_clocks);
    for (CDB_ATOM_ITERM* in : inner_clocks) child->connect(clock_here, in);
    parent = child;
  }
  return top;
}

// ---- realistic netlists ------------------------------------------------------------------------

namespace {

constexpr CDB_ATOM_TYPE kPad = CDB_ATOM_DRAVON_IO_PAD_ENUM;
constexpr CDB_ATOM_TYPE kIbuf = CDB_ATOM_DRAVON_IO_IBUF_ENUM;
constexpr CDB_ATOM_TYPE kObuf = CDB_ATOM_DRAVON_IO_OBUF_ENUM;

// The input slots of a LUT cell in the order synthesis fills them.
constexpr DB_INPUT_PORT_TYPE k_lut_ports[] = {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E, DB_DATA_F};

// Input counts of LUT cells, in percent: few narrow ones, mostly 4 to 6 inputs.
constexpr unsigned k_width_percent[7] = {0, 3, 9, 13, 25, 22, 28};

// Register kinds by the control ports they use, with their share in percent: plain, asynchronous
// clear, clear with enable, synchronous clear with enable, and the full set with synchronous load.
struct FF_KIND {
  unsigned percent;
  std::vector<CDB_IPORT_SLOT> ports;
};
const FF_KIND k_ff_kinds[5] = {
    {28, {{DB_DATA_IN, 0}, {DB_CLOCK, 0}}},
    {30, {{DB_DATA_IN, 0}, {DB_CLOCK, 0}, {DB_CLEAR, 0}}},
    {22, {{DB_DATA_IN, 0}, {DB_CLOCK, 0}, {DB_CLEAR, 0}, {DB_ENA, 0}}},
    {12, {{DB_DATA_IN, 0}, {DB_CLOCK, 0}, {DB_IPORT_SCLEAR, 0}, {DB_ENA, 0}}},
    {8,
     {{DB_DATA_IN, 0},
      {DB_CLOCK, 0},
      {DB_CLEAR, 0},
      {DB_IPORT_SCLEAR, 0},
      {DB_SLOAD, 0},
      {DB_ADATASDATA, 0},
      {DB_ENA, 0}}},
};

const char* const k_modules[] = {
    "cpu_core",   "alu",           "fifo_sync",   "fifo_async",   "axi_interconnect", "axi_slave_if",
    "dma_engine", "ddr_ctrl",      "pcie_bridge", "crc32_gen",    "uart_tx",          "spi_master",
    "reg_file",   "mult_pipe",     "fir_filter",  "sdram_if",     "eth_mac",          "packet_parser",
    "hash_unit",  "scheduler_arb", "cache_tags",  "decode_stage", "lsu",              "bus_bridge"};
const char* const k_signals[] = {"rdata", "wdata",  "addr",     "count",   "state_next", "data_out",
                                 "sum",   "crc_next", "byte_cnt", "ptr_wr", "ptr_rd",     "tag",
                                 "valid", "payload", "acc",      "shift"};
const char* const k_ops[] = {"Mux",   "Equal",   "LessThan",  "WideOr", "WideAnd",
                             "Selector", "Decoder", "ShiftLeft", "Mult",   "Reduce"};
const char* const k_states[] = {"IDLE", "FETCH", "DECODE", "EXEC", "WAIT_ACK", "WRITE_BACK", "FLUSH", "ERROR"};
const char* const k_clocks[] = {"clk_sys", "clk_ddr", "clk_pcie", "clk_eth"};
const char* const k_in_buses[] = {"gpio_in", "ddr_dq", "adc_data", "sw", "rx_data", "pcie_rx"};
const char* const k_out_buses[] = {"led", "ddr_addr", "tx_data", "dac_data", "gpio_out", "pcie_tx"};

template <class T, size_t N>
constexpr size_t count_of(const T (&)[N]) {
  return N;
}

class REALISTIC_BUILDER {
 public:
  REALISTIC_BUILDER(const REALISTIC_SHAPE& shape, REALISTIC_MIX& mix)
      : m_target(shape.atoms),
        m_only_luts(shape.only_luts),
        m_synthesized(shape.synthesized_names),
        m_rng(shape.seed),
        m_mix(mix) {}

  std::unique_ptr<CDB_ATOM_NETLIST> run() {
    m_netlist = std::make_unique<CDB_ATOM_NETLIST>("top");
    m_sources.reserve(m_target + 16);
    make_pins();
    while (m_mix.atoms < m_target) block();
    // The output pins show registered results.
    for (CDB_ATOM_ITERM* in : m_out_pins) {
      m_netlist->connect(m_ff_outputs.empty() ? pick_source() : m_ff_outputs[uniform(m_ff_outputs.size())], in);
    }
    return std::move(m_netlist);
  }

 private:
  uint64_t uniform(uint64_t n) { return m_rng() % n; }
  bool percent(unsigned p) { return uniform(100) < p; }
  template <size_t N>
  const char* pick(const char* const (&words)[N]) {
    return words[uniform(N)];
  }

  CDB_ATOM_NODE* make(CDB_ATOM_TYPE type, const std::string& name, const std::vector<CDB_IPORT_SLOT>& in,
                      const std::vector<CDB_OPORT_SLOT>& out) {
    ++m_mix.atoms;
    count_name(name);
    return m_netlist->create_atom(type, name, in, out);
  }

  void count_name(const std::string& name) {
    ++m_mix.names;
    m_mix.name_bytes += name.size();
    if (name.find('\\') != std::string::npos) ++m_mix.escaped_names;
    if (name.find('$') != std::string::npos) ++m_mix.generated_names;
  }

  // Names the net an output drives (synthesized names only), `percent` of the time.
  void name_net(CDB_ATOM_OTERM* out, unsigned share, const std::string& name) {
    if (!m_synthesized || !percent(share)) return;
    count_name(name);
    out->set_name(name);
  }

  // Pins: a few clocks and a reset, data inputs and outputs on buses. An input is a pad feeding an
  // input buffer; an output an output buffer feeding a pad (its data comes last).
  void make_pins() {
    const uint64_t pins = std::clamp<uint64_t>(m_target / 1000, 64, 400);
    const uint64_t inputs = pins * 2 / 5;
    for (uint64_t i = 0; i < pins; ++i) {
      std::string name;
      if (i < count_of(k_clocks)) {
        name = k_clocks[i];
      } else if (i == count_of(k_clocks)) {
        name = "rst_n";
      } else {
        const bool input = i < inputs;
        const uint64_t bus = (i * 7) % 6;
        name = std::string(input ? k_in_buses[bus] : k_out_buses[bus]) + "[" + std::to_string(i / 6) + "]";
      }
      ++m_mix.pins;
      if (i < inputs) {
        CDB_ATOM_NODE* pad = make(kPad, name, {{DB_PAD_OBUF_IN, 0}}, {{DB_PAD_OUT, 0}});
        pad->set_bit(CDB_ATOM_BITS_INPUT);
        CDB_ATOM_NODE* buf = make(kIbuf, name + "~input", {{DB_IBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
        m_netlist->connect(pad->oterm_slot(0), buf->iterm_slot(0));
        CDB_ATOM_OTERM* out = buf->oterm_slot(0);
        if (i < count_of(k_clocks)) {
          m_clocks.push_back(out);
        } else if (i == count_of(k_clocks)) {
          m_reset = out;
        } else {
          m_sources.push_back(out);
        }
      } else {
        CDB_ATOM_NODE* buf = make(kObuf, name + "~output", {{DB_OBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
        CDB_ATOM_NODE* pad = make(kPad, name, {{DB_PAD_OBUF_IN, 0}}, {{DB_PAD_OUT, 0}});
        pad->set_bit(CDB_ATOM_BITS_OUTPUT);
        m_netlist->connect(buf->oterm_slot(0), pad->iterm_slot(0));
        m_out_pins.push_back(buf->iterm_slot(0));
      }
    }
  }

  // A source for a data input: mostly a recent output (logic stays near its module), sometimes any.
  CDB_ATOM_OTERM* pick_source() {
    const size_t n = m_sources.size();
    if (percent(85)) return m_sources[n - 1 - uniform(std::min<size_t>(n, 4096))];
    return m_sources[uniform(n)];
  }

  // ---- names

  // One instance of the hierarchy path: "module:instance", some instances escaped generate blocks.
  std::string segment() {
    const uint64_t serial = ++m_segments;
    const std::string module = pick(k_modules);
    const std::string short_name = module.substr(0, module.find('_'));
    std::string text = module;
    if (percent(15)) text += "_w" + std::to_string(8u << uniform(4));  // a parameterised variant
    text += ':';
    switch (uniform(10)) {
      case 0:
      case 1:  // an escaped identifier from a generate loop
        text += "\\gen_" + short_name + "[" + std::to_string(serial % 16) + "].u_" + short_name + std::to_string(serial);
        break;
      case 2:
      case 3:
        text += "inst" + std::to_string(serial);
        break;
      default:
        text += "u_" + short_name + std::to_string(serial);
    }
    return text;
  }

  // Moves to a new place in the hierarchy: up a few levels, then down to a new instance.
  void enter_block() {
    if (m_synthesized) return enter_flat_instance();
    const size_t keep = m_path.empty() ? 0 : uniform(m_path.size());
    m_path.resize(keep);
    const size_t depth = std::max<size_t>(keep + 1, 2 + uniform(6));
    while (m_path.size() < depth) m_path.push_back(segment());
    m_prefix.clear();
    for (const std::string& s : m_path) {
      m_prefix += s;
      m_prefix += '|';
    }
    m_local = 0;
  }

  // ---- names of a flattened design

  // One level of a flattened instance path: an instance name, escaped when it is a generate
  // block's or a numbered instance's ("\sub[15]", "\st139"), plain otherwise ("u", "core").
  std::string flat_segment() {
    const uint64_t serial = ++m_segments;
    const std::string module = pick(k_modules);
    const std::string short_name = module.substr(0, module.find('_'));
    switch (uniform(8)) {
      case 0:
      case 1:
        return "\\" + short_name.substr(0, 3) + "[" + std::to_string(serial % 32) + "]";
      case 2:
      case 3:
        return "\\st" + std::to_string(serial % 400);
      case 4:
        return "u";
      default:
        return "u_" + short_name;
    }
  }

  // A module instance of a flattened design spans several blocks (thousands of atoms share its
  // prefix); its logic was mapped by one run of the tool, whose number the generated names carry.
  void enter_flat_instance() {
    if (m_blocks_left > 0 && !m_path.empty()) {
      --m_blocks_left;
      return;
    }
    m_blocks_left = 2 + uniform(10);
    const size_t keep = m_path.empty() ? 0 : uniform(m_path.size());
    m_path.resize(keep);
    const size_t depth = std::max<size_t>(keep + 1, 1 + uniform(3));
    while (m_path.size() < depth) m_path.push_back(flat_segment());
    // The first level reads as escaped after the flattening pass's "$flat" ("$flat\\u_cpu.").
    m_prefix = m_path[0][0] == '\\' ? "$flat" : "$flat\\";
    for (const std::string& segment : m_path) {
      m_prefix += segment;
      m_prefix += '.';
    }
    m_run = std::to_string(20000 + uniform(20000));
    m_local = 0;
  }

  std::string flat_lut_name() {
    if (percent(80)) return m_prefix + "$lut$" + m_run + "$auto$netparse.cc:525:read_net$" + std::to_string(++m_serial);
    return m_prefix + "$lut$" + m_run + "$new_n" + std::to_string(m_local++) + "_";
  }

  // A net a LUT drives: a generated one, or a signal of the source.
  std::string flat_lut_net() {
    if (percent(60)) return m_prefix + "$lut$" + m_run + "$new_n" + std::to_string(m_local++) + "_";
    return m_prefix + "\\" + pick(k_signals) + "[" + std::to_string(uniform(64)) + "]";
  }

  std::string flat_ff_name(const std::string& word, uint64_t bit) {
    if (percent(60)) return m_prefix + "$auto$regmap.cc:266:slice$" + std::to_string(++m_serial);
    return m_prefix + "\\" + word + "_reg[" + std::to_string(bit) + "]";
  }

  std::string lut_name() {
    if (m_synthesized) return flat_lut_name();
    const uint64_t serial = m_local++;
    std::string name = m_prefix;
    switch (uniform(20)) {
      case 0:
      case 1:
      case 2:  // a generated net
        name += "$n" + std::to_string(m_netnames++);
        break;
      case 3:
      case 4:
        name += "$auto$" + std::to_string(1000 + uniform(90000)) + "~" + std::to_string(serial);
        break;
      case 5:
      case 6:  // an escaped memory read
        name += "\\" + std::string(pick(k_signals)) + "_mem[" + std::to_string(uniform(64)) + "][" +
                std::to_string(uniform(32)) + "]~" + std::to_string(serial);
        break;
      case 7:
      case 8:
      case 9:
      case 10:
      case 11:
        name += std::string(pick(k_signals)) + "[" + std::to_string(uniform(64)) + "]~" + std::to_string(serial);
        break;
      default:
        name += std::string(pick(k_ops)) + std::to_string(uniform(40)) + "~" + std::to_string(serial);
    }
    return name;
  }

  // The register's data word (a signal of the block) and its bit.
  std::string ff_word(uint64_t serial) const {
    const std::string signal = k_signals[(serial / 64) % count_of(k_signals)];
    return serial < 64 * count_of(k_signals) ? signal : signal + std::to_string(serial / 64);
  }

  std::string ff_name() {
    const uint64_t serial = m_local++;
    const std::string word = ff_word(serial);
    if (m_synthesized) return flat_ff_name(word, serial % 64);
    std::string name = m_prefix;
    switch (uniform(20)) {
      case 0:
      case 1:
        name += "state." + std::string(pick(k_states)) + "_" + std::to_string(serial);
        break;
      case 2:
      case 3:
      case 4:
        name += "$dff$" + std::to_string(1000 + uniform(90000)) + "$" + word + "_q[" + std::to_string(serial % 64) +
                "]";
        break;
      case 5:
      case 6:
        name += "\\" + word + "_reg[" + std::to_string(serial % 64) + "]";
        break;
      default:
        name += word + "_q[" + std::to_string(serial % 64) + "]";
    }
    return name;
  }

  // ---- cells

  // A random truth table over the first `inputs` inputs, repeated over the 64 bits of a 6-input LUT;
  // never a constant (synthesis would have swept the cell away).
  uint64_t mask(unsigned inputs) {
    const unsigned bits = 1u << inputs;
    const uint64_t all = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    uint64_t m = 0;
    while (m == 0 || m == all) m = m_rng() & all;
    for (unsigned w = bits; w < 64; w *= 2) m |= m << w;
    return m;
  }

  void lut() {
    unsigned roll = static_cast<unsigned>(uniform(100));
    unsigned width = 1;
    while (width < 6 && roll >= k_width_percent[width]) roll -= k_width_percent[width++];
    std::vector<CDB_IPORT_SLOT>& ports = m_lut_ports[width];
    if (ports.empty()) {
      for (unsigned i = 0; i < width; ++i) ports.push_back({k_lut_ports[i], 0});
    }
    CDB_ATOM_NODE* atom = make(kLut, lut_name(), ports, m_lut_out);
    atom->set_flag_byte(1);
    for (unsigned i = 0; i < width; ++i) m_netlist->connect(pick_source(), atom->iterm_slot(i));
    atom->ensure_attrs().set_lutmask(CGA_LUTMASK_LUT_MASK, 6, mask(width));
    m_last_lut = atom->oterm_slot(0);
    if (m_synthesized) name_net(m_last_lut, 30, flat_lut_net());
    m_sources.push_back(m_last_lut);
    ++m_mix.luts;
    ++m_mix.lut_width[width];
  }

  void ff() {
    unsigned roll = static_cast<unsigned>(uniform(100));
    unsigned kind = 0;
    while (kind < 4 && roll >= k_ff_kinds[kind].percent) roll -= k_ff_kinds[kind++].percent;
    const std::vector<CDB_IPORT_SLOT>& ports = k_ff_kinds[kind].ports;
    CDB_ATOM_NODE* atom = make(kFf, ff_name(), ports, k_ff_outputs);
    atom->set_flag_byte(1);
    if (percent(5)) atom->set_power_up_level(1);
    for (unsigned slot = 0; slot < ports.size(); ++slot) {
      CDB_ATOM_OTERM* source = nullptr;
      switch (ports[slot].port) {
        case DB_DATA_IN:
          source = m_last_lut != nullptr ? m_last_lut : pick_source();
          m_last_lut = nullptr;
          break;
        case DB_CLOCK:
          source = m_clock;
          break;
        case DB_CLEAR:
          source = m_reset;
          break;
        case DB_ENA:
          source = m_enable;
          break;
        case DB_IPORT_SCLEAR:
          source = m_sclear;
          break;
        case DB_SLOAD:
          source = m_sload;
          break;
        default:
          source = pick_source();
      }
      m_netlist->connect(source, atom->iterm_slot(slot));
    }
    if (m_synthesized) {
      const uint64_t serial = m_local++;
      name_net(atom->oterm_slot(0), 50, m_prefix + "\\" + ff_word(serial) + "[" + std::to_string(serial % 64) + "]");
    }
    m_sources.push_back(atom->oterm_slot(0));
    m_ff_outputs.push_back(atom->oterm_slot(0));
    ++m_mix.ffs;
    ++m_mix.ff_kind[kind];
  }

  // An adder of 8 to 40 bits: each cell adds two operand bits (four inputs in some) and the carry.
  void chain() {
    const unsigned length = 8 + static_cast<unsigned>(uniform(33));
    const bool wide = percent(30);
    const std::vector<CDB_IPORT_SLOT>& ports = wide ? m_carry_wide : m_carry_narrow;
    const unsigned operands = wide ? 4 : 2;
    const uint64_t adder = mask(operands);
    const uint64_t number = m_chain_in_block++;
    const bool generated = percent(30);
    const uint64_t id = 100 + uniform(9000);
    CDB_ATOM_OTERM* carry = nullptr;
    for (unsigned bit = 0; bit < length; ++bit) {
      std::string name = m_prefix;
      if (m_synthesized) {
        name += "$auto$arith.cc:485:replace_add$" + std::to_string(id) + ".slice[" + std::to_string(bit) + "].carry";
      } else if (generated) {
        name += "$add$" + std::to_string(id) + "$sum[" + std::to_string(bit) + "]";
      } else {
        name += "Add" + std::to_string(number) + "~" + std::to_string(2 * bit + 1);
      }
      CDB_ATOM_NODE* atom = make(kLut, name, ports, m_carry_out);
      atom->set_flag_byte(1);
      for (unsigned i = 0; i < operands; ++i) m_netlist->connect(pick_source(), atom->iterm_slot(i));
      CDB_ATOM_ITERM* cin = atom->iterm_slot(operands);
      carry == nullptr ? m_netlist->tie_constant(cin, false) : m_netlist->connect(carry, cin);
      atom->ensure_attrs().set_lutmask(CGA_LUTMASK_LUT_MASK, 6, adder);
      carry = atom->oterm_slot(1);
      if (m_synthesized) {
        name_net(atom->oterm_slot(0), 30, m_prefix + "\\" + pick(k_signals) + "_sum[" + std::to_string(bit) + "]");
      }
      m_sources.push_back(atom->oterm_slot(0));
      ++m_mix.carry;
    }
    ++m_mix.chains;
  }

  // One module instance's logic: a clock domain, its control nets, and a run of cells.
  void block() {
    enter_block();
    m_chain_in_block = 0;
    m_last_lut = nullptr;
    m_clock = uniform(10) < 7 ? m_clocks[0] : m_clocks[uniform(m_clocks.size())];
    m_enable = pick_source();
    m_sclear = pick_source();
    m_sload = pick_source();
    const uint64_t cells = 32 + uniform(480);
    for (uint64_t i = 0; i < cells && m_mix.atoms < m_target; ++i) {
      const unsigned roll = m_only_luts ? 10000 : static_cast<unsigned>(uniform(10000));
      if (roll < 31) {
        chain();
      } else if (roll < 31 + 1480) {
        ff();
      } else {
        lut();
      }
    }
  }

  const uint64_t m_target;
  const bool m_only_luts;
  const bool m_synthesized;
  std::mt19937_64 m_rng;
  REALISTIC_MIX& m_mix;
  std::unique_ptr<CDB_ATOM_NETLIST> m_netlist;

  std::vector<CDB_ATOM_OTERM*> m_sources;     // data outputs in the order they were made
  std::vector<CDB_ATOM_OTERM*> m_ff_outputs;  // register outputs
  std::vector<CDB_ATOM_OTERM*> m_clocks;
  std::vector<CDB_ATOM_ITERM*> m_out_pins;
  CDB_ATOM_OTERM* m_reset = nullptr;
  // The block's clock and control nets, and the LUT a register would capture.
  CDB_ATOM_OTERM* m_clock = nullptr;
  CDB_ATOM_OTERM* m_enable = nullptr;
  CDB_ATOM_OTERM* m_sclear = nullptr;
  CDB_ATOM_OTERM* m_sload = nullptr;
  CDB_ATOM_OTERM* m_last_lut = nullptr;

  std::vector<std::string> m_path;  // instance segments of the current block
  std::string m_prefix;             // the path as text, ending in "|" (in "." for synthesized names)
  std::string m_run;                // synthesized names: the number of the tool's run in the instance
  uint64_t m_serial = 0;            // synthesized names: the tool's numbers, one series for the design
  uint64_t m_blocks_left = 0;       // synthesized names: blocks the instance spans still
  uint64_t m_segments = 0;
  uint64_t m_local = 0;  // cells named in the block
  uint64_t m_netnames = 0;
  uint64_t m_chain_in_block = 0;

  std::array<std::vector<CDB_IPORT_SLOT>, 7> m_lut_ports;
  const std::vector<CDB_OPORT_SLOT> m_lut_out = {{DB_COMB_OUT, 0}};
  const std::vector<CDB_IPORT_SLOT> m_carry_narrow = {{DB_DATA_A, 0}, {DB_DATA_B, 0}, {DB_CARRY_IN, 0}};
  const std::vector<CDB_IPORT_SLOT> m_carry_wide = {
      {DB_DATA_A, 0}, {DB_DATA_B, 0}, {DB_DATA_C, 0}, {DB_DATA_D, 0}, {DB_CARRY_IN, 0}};
  const std::vector<CDB_OPORT_SLOT> m_carry_out = {{DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}};
};

}  // namespace

std::unique_ptr<CDB_ATOM_NETLIST> make_realistic_netlist(const REALISTIC_SHAPE& shape, REALISTIC_MIX* mix) {
  REALISTIC_MIX own;
  REALISTIC_MIX& counts = mix != nullptr ? *mix : own;
  counts = REALISTIC_MIX{};
  return REALISTIC_BUILDER(shape, counts).run();
}

bool write_realistic_snapshot(const REALISTIC_SHAPE& shape, const std::string& path, std::string* error,
                              REALISTIC_MIX* mix) {
  const std::unique_ptr<CDB_ATOM_NETLIST> netlist = make_realistic_netlist(shape, mix);
  return cdb_write_netlist_file(*netlist, path, error);
}

std::filesystem::path bench_dir() {
  const char* dir = std::getenv("KORVAN_BENCH_DIR");
  return dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

}  // namespace platform::bench
