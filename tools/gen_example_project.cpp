// gen_example_project: writes a small compiled example project (project file, settings file, one
// committed snapshot with a fitted netlist, and the memory-initialization files of its two RAMs)
// through the project database's own writers. examples/ holds its output.
//
//   gen_example_project --out DIR [--name NAME] [--stages N] [--rams N] [--lutrams N] [--assignments N]
//
// The project is named NAME, by default after DIR's last component (so `--out work/demo` makes the
// project "demo", which `netshell work/demo` opens).
//
// The design: 16 data inputs, a clock and a reset pin feed input registers; an 8-bit address
// counter reads two RAM blocks (256 x 8 and 128 x 16, each initialised from NAME_ram_*.mif); six
// stages of 16 logic-cell/register pairs mix the registers with the RAM words and drive 16 data
// outputs. The counter is a carry chain of eight arithmetic logic cells (carry cells), as synthesis
// makes counters: cell i adds bit i of the count to 0 (cell 0: to 1) and the carry from the cell
// below, its sum feeds register i, its cout the next cell's cin, and the first cin is tied to GND.
// Every eighth mixing stage, from stage 3 on, is a 16-bit adder of the same kind, the previous
// stage's word plus the stage's input word, in place of LUTs (the example has one: stage 3). A
// carry cell carries a 6-input LUT mask and the 5-input adder mask that agrees with it (the adder's
// first operand in the LUT's first quarter, the complement of its second in the third, as the cell
// computes sum and cout); a plain LUT carries its 4-input mask.
// Every atom is placed on a block of the part's device, and every pin has a location assignment;
// the cells of a carry chain sit on consecutive logic-element blocks of one LAB, in chain order, a
// chain longer than a LAB continuing at the start of the next one, as a fitter places chains.
// A RAM atom names its memory-initialization file in the string attribute k_ram_init_file_id (the
// catalogue has no named id for it), next to its logical width and depth, and holds the file's words
// in CGA_BITVEC_MEM_CONTENTS, as a compile leaves them. The design's source-file records name its
// Verilog file (not shipped) and the .mif files with the digests of the files shipped beside it,
// which are those it was compiled from, stamped at a fixed compile time.
//
// For trying netshell at size, --rams N makes N RAM blocks (2 by default; the extra ones alternate
// between the two shapes, each initialised from its own file, every fourth a .hex one; extra RAM r
// feeds mixing stage r - 1 in place of its input registers) and
// --assignments N adds N instance assignments to the settings file (KEEP_OUTPUT on the mixing cells,
// every 64th a wildcard over one stage), as a synthesized design's settings carry. --lutrams N (0 by
// default) adds N LUT RAMs, each a ROM of 32 words of 4 bits in four MLAB cells (one a bit, read
// through port B by the counter's low five bits, each cell's output registered), initialised from a
// .mif file of its own: the MLAB cells hold the logical RAM's words as a compile leaves them.
//
// The output depends only on the arguments.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/gen_md5.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_revision_lock.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/catalog/cdb_ram_enums.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_settings_file.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cga_interface.h"

namespace {

constexpr const char* k_part = "PG80-P400-I2";
constexpr const char* k_family_text = "Pelgar";
// The unnamed string attribute that holds a RAM atom's memory-initialization file name (a path
// relative to the project directory).
constexpr CGA_STRING_DATA_ENUM k_ram_init_file_id = static_cast<CGA_STRING_DATA_ENUM>(70);

constexpr unsigned k_data_bits = 16;
constexpr unsigned k_counter_bits = 8;
// Mixing stages of the default design; --stages grows it (32 atoms a stage) for trying netshell at
// size, as far as the device has blocks.
constexpr unsigned k_default_stages = 6;
unsigned g_stages = k_default_stages;
constexpr unsigned k_default_rams = 2;
unsigned g_rams = k_default_rams;
unsigned g_assignments = 0;
unsigned g_lutrams = 0;

// Every eighth mixing stage, from stage 3 on, adds two words through a carry chain; the others mix
// through LUTs. Stage 0 reads the RAMs and is never an adder.
constexpr unsigned k_adder_stage_period = 8;
constexpr unsigned k_first_adder_stage = 3;
bool is_adder_stage(unsigned stage) {
  return stage % k_adder_stage_period == k_first_adder_stage;
}
// The leaf name of a mixing stage's logic cells below "core|stageN".
const char* stage_cell_leaf(unsigned stage) {
  return is_adder_stage(stage) ? "sum" : "mix";
}

// The masks of a carry cell (dataa the adder's first operand, datab its second when it has one):
// sum = A + B + cin and cout its carry, where the cell adds the first quarter of its LUT mask (over
// dataa..datad) and the complement of the third (over dataa, datab, datac, dataf). The adder mask
// holds the same two quarters, the first in its low half and the third in its high half.
enum class CARRY_OPERAND { ZERO, ONE, DATAB };
constexpr uint64_t k_carry_first_quarter = 0xAAAA;  // dataa
uint64_t carry_third_quarter(CARRY_OPERAND second) {
  switch (second) {
    case CARRY_OPERAND::ZERO:
      return 0xFFFF;  // NOT 0
    case CARRY_OPERAND::ONE:
      return 0x0000;  // NOT 1
    case CARRY_OPERAND::DATAB:
      break;
  }
  return 0x3333;  // NOT datab
}
uint64_t carry_lut_mask(CARRY_OPERAND second) {
  return k_carry_first_quarter | carry_third_quarter(second) << 32;
}
uint64_t carry_adder_mask(CARRY_OPERAND second) {
  return k_carry_first_quarter | carry_third_quarter(second) << 16;
}

struct RAM_SHAPE {
  const char* leaf;  // instance name below "core"
  unsigned width;
  unsigned depth;
  unsigned address_bits;
};
constexpr RAM_SHAPE k_rams[] = {{"ram_a", 8, 256, 8}, {"ram_b", 16, 128, 7}};

// RAM `r` of the design: the two named ones, then extra ones of alternating shape.
struct RAM_BLOCK {
  std::string leaf;
  const RAM_SHAPE* shape;
  bool hex;  // initialised from a .hex file rather than a .mif
};
RAM_BLOCK ram_block(unsigned r) {
  if (r < 2) return {k_rams[r].leaf, &k_rams[r], false};
  return {"ram_" + std::to_string(r), &k_rams[r % 2], r % 4 == 3};
}
std::string ram_file(const std::string& project, const RAM_BLOCK& ram) {
  return project + "_" + ram.leaf + (ram.hex ? ".hex" : ".mif");
}

// The LUT RAMs of --lutrams: ROMs of 32 words of 4 bits, one MLAB cell a bit.
constexpr RAM_SHAPE k_lutram_shape = {"lutram", 4, 32, 5};
std::string lutram_leaf(unsigned l) {
  return "lutram_" + std::to_string(l);
}
// The word generator's RAM number of LUT RAM `l`: past every block RAM's.
unsigned lutram_index(unsigned l) {
  return 1'000'000 + l;
}

// When the source files were taken in (2026-01-01 00:00:00 UTC); fixed so the output is too.
constexpr int64_t k_compile_time = 1767225600;

// Failures unwind to main, so that the device and the netlist are released before the exit.
[[noreturn]] void die(const std::string& why) {
  throw std::runtime_error(why);
}

void usage() {
  std::fputs("usage: gen_example_project --out DIR [--name NAME] [--stages N] [--rams N] [--lutrams N] [--assignments N]\n",
             stderr);
}

// The word at `address` of a RAM: deterministic, and different between the RAMs.
unsigned ram_word(unsigned ram, unsigned address, unsigned width) {
  const unsigned mask = (1u << width) - 1;
  if (ram == 0) return (address * 37u + 7u) & mask;
  return ((address << 8) ^ (address * 2654435761u >> 20) ^ 0x5A5Au ^ (ram < 2 ? 0u : ram * 0x9E37u)) & mask;
}

// A RAM's contents as its atom holds them: bit b of word a at index a * width + b.
std::vector<bool> ram_bits(unsigned ram, const RAM_SHAPE& shape) {
  std::vector<bool> bits;
  bits.reserve(static_cast<size_t>(shape.depth) * shape.width);
  for (unsigned a = 0; a < shape.depth; ++a) {
    const unsigned word = ram_word(ram, a, shape.width);
    for (unsigned b = 0; b < shape.width; ++b) bits.push_back(((word >> b) & 1u) != 0);
  }
  return bits;
}

std::string hex(unsigned value, unsigned digits) {
  static const char* k_digits = "0123456789ABCDEF";
  std::string text(digits, '0');
  for (unsigned i = digits; i-- > 0; value >>= 4) text[i] = k_digits[value & 15];
  return text;
}

std::string mif_text(unsigned ram, const RAM_SHAPE& shape, const std::string& leaf) {
  std::string text = "-- Initial contents of core|" + leaf + "\n";
  text += "WIDTH=" + std::to_string(shape.width) + ";\n";
  text += "DEPTH=" + std::to_string(shape.depth) + ";\n";
  text += "ADDRESS_RADIX=HEX;\nDATA_RADIX=HEX;\n\nCONTENT BEGIN\n";
  const unsigned address_digits = (shape.address_bits + 3) / 4;
  const unsigned data_digits = (shape.width + 3) / 4;
  for (unsigned a = 0; a < shape.depth; ++a) {
    text += "\t" + hex(a, address_digits) + " : " + hex(ram_word(ram, a, shape.width), data_digits) + ";\n";
  }
  text += "END;\n";
  return text;
}

// The same words as ':'-records, eight words a record, each word ceil(width / 8) bytes, most
// significant first.
std::string hex_text(unsigned ram, const RAM_SHAPE& shape) {
  const unsigned word_bytes = (shape.width + 7) / 8;
  std::string text;
  for (unsigned a = 0; a < shape.depth; a += 8) {
    const unsigned words = std::min(8u, shape.depth - a);
    std::vector<unsigned> bytes = {words * word_bytes, (a >> 8) & 0xFFu, a & 0xFFu, 0};
    for (unsigned w = 0; w < words; ++w) {
      const unsigned word = ram_word(ram, a + w, shape.width);
      for (unsigned b = word_bytes; b-- > 0;) bytes.push_back((word >> (8 * b)) & 0xFFu);
    }
    unsigned sum = 0;
    text += ":";
    for (unsigned byte : bytes) {
      text += hex(byte, 2);
      sum += byte;
    }
    text += hex((0x100u - (sum & 0xFFu)) & 0xFFu, 2) + "\n";
  }
  return text + ":00000001FF\n";
}

std::string init_file_text(unsigned ram) {
  const RAM_BLOCK block = ram_block(ram);
  return block.hex ? hex_text(ram, *block.shape) : mif_text(ram, *block.shape, block.leaf);
}

// What the fitter leaves on the IO cells of a compiled design: every attribute the IO utility's
// getters read from a pad or a buffer (atomkit's cut_io_attributes.def), at the values of a plain
// single-ended 1.8 V pin: not reserved, no pair, no complement, not PLL compensated, no DQ or DQS
// role, no pull-up or bus hold, push-pull output at the fastest slew rate without de-emphasis.
enum class IO_ROLE { PAD, INPUT_BUFFER, OUTPUT_BUFFER };
enum class IO_KIND { BOOL, INT, ENUM };
struct IO_SETTING {
  IO_ROLE role;
  IO_KIND kind;
  int id;
  int value;
};
constexpr IO_SETTING k_io_settings[] = {
    {IO_ROLE::PAD, IO_KIND::ENUM, CGA_ENUM_IO_RESERVED_TYPE, 0},
    {IO_ROLE::PAD, IO_KIND::ENUM, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVCMOS_18},
    {IO_ROLE::PAD, IO_KIND::BOOL, CGA_BOOL_HSSI_POS, 0},
    {IO_ROLE::PAD, IO_KIND::BOOL, CGA_BOOL_HSSI_NEG, 0},
    {IO_ROLE::PAD, IO_KIND::INT, CGA_INT_COMPLEMENT_IO, -1},
    {IO_ROLE::PAD, IO_KIND::BOOL, CGA_BOOL_PLL_COMPENSATED, 0},
    {IO_ROLE::PAD, IO_KIND::BOOL, CGA_BOOL_IS_DQ, 0},
    {IO_ROLE::PAD, IO_KIND::BOOL, CGA_BOOL_IS_DQS, 0},
    {IO_ROLE::PAD, IO_KIND::BOOL, CGA_BOOL_WEAK_PULL_UP, 0},
    {IO_ROLE::INPUT_BUFFER, IO_KIND::BOOL, CGA_BOOL_BUS_HOLD, 0},
    {IO_ROLE::INPUT_BUFFER, IO_KIND::BOOL, CGA_BOOL_WEAK_PULL_UP, 0},
    {IO_ROLE::OUTPUT_BUFFER, IO_KIND::BOOL, CGA_BOOL_BUS_HOLD, 0},
    {IO_ROLE::OUTPUT_BUFFER, IO_KIND::BOOL, CGA_BOOL_OPEN_DRAIN, 0},
    {IO_ROLE::OUTPUT_BUFFER, IO_KIND::INT, CGA_INT_SLEW_RATE, 3},
    {IO_ROLE::OUTPUT_BUFFER, IO_KIND::ENUM, CGA_ENUM_DE_EMPHASIS, 0},
};

constexpr unsigned k_unplaced = ~0U;

// Hands out the placement blocks of each element kind in global-id order.
class PLACER {
 public:
  explicit PLACER(const DEV_DIE_INFO* die) : m_die(die) {}
  unsigned next(DEV_ELEMENT_ENUM element) {
    FREE& free = free_blocks(element);
    if (free.next >= free.blocks.size()) {
      // A design grown past the device stays partly unplaced; the example itself must fit.
      if (g_stages != k_default_stages || g_rams != k_default_rams || g_lutrams != 0) return k_unplaced;
      die("the device has too few blocks of an element the design needs");
    }
    return free.blocks[free.next++];
  }

  // The blocks of a carry chain of `length` cells, in chain order: consecutive blocks of one parent
  // (a LAB), a chain longer than a parent holds continuing at the first block of the next parent.
  // A chain that the rest of the current parent cannot hold (one longer than a parent: that does
  // not start at a parent's first block) starts at the next parent; the blocks it skips stay empty,
  // as a fitter leaves them.
  std::vector<unsigned> chain(DEV_ELEMENT_ENUM element, unsigned length) {
    FREE& free = free_blocks(element);
    if (free.next < free.blocks.size()) {
      const unsigned parent = m_die->get_block(free.blocks[free.next])->parent;
      size_t room = 1;
      while (free.next + room < free.blocks.size() && same_parent(free.blocks[free.next + room], parent)) ++room;
      if (room < std::min<size_t>(length, capacity(parent, element))) free.next += room;
    }
    std::vector<unsigned> blocks;
    for (unsigned i = 0; i < length; ++i) blocks.push_back(next(element));
    return blocks;
  }

 private:
  struct FREE {
    std::vector<unsigned> blocks;
    size_t next;
  };
  FREE& free_blocks(DEV_ELEMENT_ENUM element) {
    auto it = m_free.find(element);
    if (it == m_free.end()) it = m_free.emplace(element, FREE{m_die->get_blocks_of_element(element), 0}).first;
    return it->second;
  }
  bool same_parent(unsigned block, unsigned parent) const {
    return parent != DEV_ILLEGAL_GLOBAL_ID && m_die->get_block(block)->parent == parent;
  }
  // How many blocks of the element the parent holds (a block without a parent: itself alone).
  size_t capacity(unsigned parent, DEV_ELEMENT_ENUM element) const {
    if (parent == DEV_ILLEGAL_GLOBAL_ID) return 1;
    size_t count = 0;
    for (unsigned id : m_die->get_block(parent)->sub_blocks) count += m_die->get_block(id)->element == element;
    return count;
  }

  const DEV_DIE_INFO* m_die;
  std::map<int, FREE> m_free;
};

// The sub-block of an element below a block (an IO pad's buffers).
unsigned sub_block(const DEV_DIE_INFO* die_info, unsigned parent, DEV_ELEMENT_ENUM element) {
  for (unsigned id : die_info->get_block(parent)->sub_blocks) {
    if (die_info->get_block(id)->element == element) return id;
  }
  die("an IO pad of the device lacks a buffer block");
}

class BUILDER {
 public:
  BUILDER(const DEV_DEVICE* device, CDB_ATOM_NETLIST* netlist, HDB_NAMESPACE* names, const CGA_INTERFACE* cga)
      : m_device(device),
        m_die(device->get_die_info()),
        m_netlist(netlist),
        m_names(names),
        m_cga(cga),
        m_placer(m_die) {}

  void build(const std::string& project) {
    HDB_INSTANCE_NAME* root = m_names->get_rooted_at();
    // The design's top entity, named as the project is.
    root->set_entity(project, "work");
    HDB_INSTANCE_NAME* core = HDB_INSTANCE_NAME::create_name(root, "core");

    CDB_ATOM_OTERM* clk = input_pin("clk");
    CDB_ATOM_OTERM* rst = input_pin("rst");
    std::vector<CDB_ATOM_OTERM*> din;
    for (unsigned b = 0; b < k_data_bits; ++b) din.push_back(input_pin(bus("din", b)));

    // Input registers.
    std::vector<CDB_ATOM_OTERM*> in_reg;
    for (unsigned b = 0; b < k_data_bits; ++b) in_reg.push_back(reg(bus("core|in_reg", b), din[b], clk, rst));

    // Address counter: a carry chain adding one to the count (cell 0's second operand), each sum
    // registered and fed back as the cell's first operand.
    std::vector<CDB_ATOM_OTERM*> counter;
    const std::vector<CDB_ATOM_NODE*> counter_cells = make_carry_chain("core|cnt_next", k_counter_bits, false);
    for (unsigned i = 0; i < k_counter_bits; ++i)
      counter.push_back(reg(bus("core|cnt", i), sum_of(counter_cells[i]), clk, rst));
    for (unsigned i = 0; i < k_counter_bits; ++i)
      m_netlist->connect(counter[i], counter_cells[i]->get_input_term_by_type(DB_DATA_A, 0));

    // The two RAMs, read-only in this design (write enables tied low).
    std::vector<std::vector<CDB_ATOM_OTERM*>> ram_q;
    for (unsigned r = 0; r < g_rams; ++r) {
      const RAM_BLOCK block = ram_block(r);
      const HDB_INSTANCE_NAME* logical_name = HDB_INSTANCE_NAME::create_name(core, block.leaf);
      ram_q.push_back(make_ram("core|" + block.leaf, logical_name, r, *block.shape, ram_file(project, block), clk,
                               counter, in_reg));
    }

    // The LUT RAMs: ROMs read by the counter, each bit registered.
    for (unsigned l = 0; l < g_lutrams; ++l) {
      const HDB_INSTANCE_NAME* logical_name = HDB_INSTANCE_NAME::create_name(core, lutram_leaf(l));
      make_lutram("core|" + lutram_leaf(l), logical_name, l, project + "_" + lutram_leaf(l) + ".mif", clk, rst,
                  counter);
    }

    // The mixing stages; the last drives the outputs. A stage's input word is its bits of the input
    // registers, or the words of an extra RAM, which reach the design in place of them.
    std::vector<CDB_ATOM_OTERM*> prev;
    for (unsigned s = 0; s < g_stages; ++s) {
      const std::string stage = "core|stage" + std::to_string(s);
      const auto word = [&](unsigned b) {
        if (s + 1 >= g_rams) return in_reg[b];
        const std::vector<CDB_ATOM_OTERM*>& q = ram_q[s + 1];
        return q[b % q.size()];
      };
      std::vector<CDB_ATOM_OTERM*> cur;
      if (is_adder_stage(s)) {
        // The previous word plus the input word.
        const std::vector<CDB_ATOM_NODE*> cells = make_carry_chain(stage + "|" + stage_cell_leaf(s), k_data_bits, true);
        for (unsigned b = 0; b < k_data_bits; ++b) {
          m_netlist->connect(prev[b], cells[b]->get_input_term_by_type(DB_DATA_A, 0));
          m_netlist->connect(word(b), cells[b]->get_input_term_by_type(DB_DATA_B, 0));
          cur.push_back(reg(bus(stage + "|q", b), sum_of(cells[b]), clk, rst));
        }
        prev = std::move(cur);
        continue;
      }
      for (unsigned b = 0; b < k_data_bits; ++b) {
        CDB_ATOM_NODE* lut = make_lut(bus(stage + "|" + stage_cell_leaf(s), b),
                                      static_cast<uint16_t>(0x96E8 ^ (s * 0x1111) ^ b));
        std::vector<CDB_ATOM_OTERM*> ins;
        if (s == 0) {
          ins = {in_reg[b], ram_q[0][b % k_rams[0].width], ram_q[1][b], counter[b % k_counter_bits]};
        } else {
          ins = {prev[b], prev[(b + 1) % k_data_bits], prev[(b + 5) % k_data_bits], word(b)};
        }
        for (unsigned i = 0; i < 4; ++i) m_netlist->connect(ins[i], lut->iterm_slot(i));
        cur.push_back(reg(bus(stage + "|q", b), lut->oterm_slot(0), clk, rst));
      }
      prev = std::move(cur);
    }
    for (unsigned b = 0; b < k_data_bits; ++b) output_pin(bus("dout", b), prev[b]);
  }

  // Pin names and their package pins, in the order the pins were made.
  const std::vector<std::pair<std::string, std::string>>& pin_locations() const { return m_pin_locations; }
  // RAM instance names and their block's location name.
  const std::vector<std::pair<std::string, std::string>>& ram_locations() const { return m_ram_locations; }

 private:
  static std::string bus(const std::string& name, unsigned bit) {
    return name + "[" + std::to_string(bit) + "]";
  }

  // The pad block of the next package pin that has a user pad.
  unsigned next_pad_block(std::string* pin_name) {
    const DEV_PKG_INFO* pkg = m_device->get_pkg_info();
    const DEV_PAD_INFO* pads = m_device->get_pad_info();
    while (m_next_pin < pkg->get_number_of_pins()) {
      const unsigned pin = m_next_pin++;
      const std::vector<unsigned>& pad_ids = pkg->get_list_of_pad_ids(pin);
      if (pad_ids.empty()) continue;
      *pin_name = pkg->get_pin_name(pin);
      return pads->get_pad(pad_ids.front())->get_global_id();
    }
    die("the device has too few IO pins for the design");
  }

  void place(CDB_ATOM_NODE* atom, unsigned global_id) {
    if (global_id == k_unplaced) return;
    atom->set_location(m_die->get_block(global_id)->element, global_id);
  }

  HDB_INSTANCE_NAME* pin_name(const std::string& name) {
    return HDB_INSTANCE_NAME::create_name(m_names->get_rooted_at(), name);
  }

  CDB_ATOM_OTERM* input_pin(const std::string& name) {
    std::string package_pin;
    const unsigned pad_block = next_pad_block(&package_pin);
    pin_name(name);
    // The ports of the primitives' port maps: the pad's "padout" feeds the buffer's "i", and the
    // buffer's "o" reaches the core.
    CDB_ATOM_NODE* pad = m_netlist->create_atom(CDB_ATOM_IO_PAD_42_ENUM, name, {}, {{DB_PAD_OUT, 0}});
    CDB_ATOM_NODE* ibuf = m_netlist->create_atom(CDB_ATOM_IO_IBUF_43_ENUM, name + "~input", {{DB_IBUF_IN, 0}},
                                                 {{DB_BUFFER_OUT, 0}});
    pad->oterm_slot(0)->set_name(name);
    ibuf->oterm_slot(0)->set_name(name + "~input");
    pad->set_bit(CDB_ATOM_BITS_INPUT);
    set_io_attributes(pad, IO_ROLE::PAD, name);
    set_io_attributes(ibuf, IO_ROLE::INPUT_BUFFER, name);
    m_netlist->connect(pad->oterm_slot(0), ibuf->iterm_slot(0));
    place(pad, pad_block);
    place(ibuf, sub_block(m_die, pad_block, DEV_ELEMENT_IO_INPUT_BUFFER));
    m_pin_locations.emplace_back(name, "PIN_" + package_pin);
    return ibuf->oterm_slot(0);
  }

  void output_pin(const std::string& name, CDB_ATOM_OTERM* source) {
    std::string package_pin;
    const unsigned pad_block = next_pad_block(&package_pin);
    pin_name(name);
    // The buffer's "o" drives the pad's "padin".
    CDB_ATOM_NODE* obuf = m_netlist->create_atom(CDB_ATOM_IO_OBUF_44_ENUM, name + "~output",
                                                 {{DB_OBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
    CDB_ATOM_NODE* pad = m_netlist->create_atom(CDB_ATOM_IO_PAD_42_ENUM, name, {{DB_PAD_OBUF_IN, 0}}, {});
    obuf->oterm_slot(0)->set_name(name + "~output");
    pad->set_bit(CDB_ATOM_BITS_OUTPUT);
    set_io_attributes(pad, IO_ROLE::PAD, name);
    set_io_attributes(obuf, IO_ROLE::OUTPUT_BUFFER, name);
    m_netlist->connect(source, obuf->iterm_slot(0));
    m_netlist->connect(obuf->oterm_slot(0), pad->iterm_slot(0));
    place(obuf, sub_block(m_die, pad_block, DEV_ELEMENT_IO_OUTPUT_BUFFER));
    place(pad, pad_block);
    m_pin_locations.emplace_back(name, "PIN_" + package_pin);
  }

  void set_io_attributes(CDB_ATOM_NODE* atom, IO_ROLE role, const std::string& pin) const {
    for (const IO_SETTING& setting : k_io_settings) {
      if (setting.role != role) continue;
      bool ok = false;
      switch (setting.kind) {
        case IO_KIND::BOOL:
          ok = m_cga->set_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(setting.id), setting.value != 0);
          break;
        case IO_KIND::INT:
          ok = m_cga->set_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(setting.id), setting.value);
          break;
        case IO_KIND::ENUM:
          ok = m_cga->set_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(setting.id), setting.value);
          break;
      }
      if (!ok) die("cannot set the IO attributes of pin " + pin);
    }
  }

  // A four-input LUT with the truth table `mask`; its inputs are connected by the caller.
  CDB_ATOM_NODE* make_lut(const std::string& name, uint16_t mask) {
    CDB_ATOM_NODE* lut = m_netlist->create_atom(
        CDB_ATOM_PELGAR_LCELL_COMB_ENUM, name,
        {{DB_DATA_A, 0}, {DB_DATA_B, 0}, {DB_DATA_C, 0}, {DB_DATA_D, 0}}, {{DB_COMB_OUT, 0}});
    lut->oterm_slot(0)->set_name(name);
    if (!m_cga->set_lutmask_data(lut, CGA_LUTMASK_LUT_MASK, 4, mask))
      die("cannot set the LUT mask of " + name);
    place(lut, m_placer.next(DEV_ELEMENT_LE_COMB));
    return lut;
  }

  // A carry chain of `length` cells named NAME[i]: cell i's cout feeds cell i + 1's cin, the first
  // cin is tied to GND and the last cell has no cout. Each cell's first operand is its dataa, its
  // second datab (`two_operands`) or, for a counter, 1 in cell 0 and 0 above; the caller connects
  // the data inputs and takes the sums (sum_of).
  std::vector<CDB_ATOM_NODE*> make_carry_chain(const std::string& name, unsigned length, bool two_operands) {
    const std::vector<unsigned> blocks = m_placer.chain(DEV_ELEMENT_LE_COMB, length);
    std::vector<CDB_ATOM_NODE*> cells;
    for (unsigned i = 0; i < length; ++i) {
      const std::string cell_name = bus(name, i);
      std::vector<CDB_IPORT_SLOT> ins = {{DB_DATA_A, 0}};
      if (two_operands) ins.push_back({DB_DATA_B, 0});
      ins.push_back({DB_CARRY_IN, 0});
      std::vector<CDB_OPORT_SLOT> outs = {{DB_SUM_OUT, 0}};
      if (i + 1 < length) outs.push_back({DB_CARRY_OUT, 0});
      CDB_ATOM_NODE* cell = m_netlist->create_atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, cell_name, ins, outs);
      cell->get_output_term_by_type(DB_SUM_OUT, 0)->set_name(cell_name);
      if (i + 1 < length) cell->get_output_term_by_type(DB_CARRY_OUT, 0)->set_name(cell_name + "~cout");
      const CARRY_OPERAND second =
          two_operands ? CARRY_OPERAND::DATAB : (i == 0 ? CARRY_OPERAND::ONE : CARRY_OPERAND::ZERO);
      if (!m_cga->set_lutmask_data(cell, CGA_LUTMASK_LUT_MASK, 6, carry_lut_mask(second)) ||
          !m_cga->set_lutmask_data(cell, CGA_LUTMASK_ADDER_MASK, 5, carry_adder_mask(second)))
        die("cannot set the masks of " + cell_name);
      CDB_ATOM_ITERM* cin = cell->get_input_term_by_type(DB_CARRY_IN, 0);
      if (i == 0) {
        m_netlist->tie_constant(cin, false);
      } else {
        m_netlist->connect(cells.back()->get_output_term_by_type(DB_CARRY_OUT, 0), cin);
      }
      place(cell, blocks[i]);
      cells.push_back(cell);
    }
    return cells;
  }
  static CDB_ATOM_OTERM* sum_of(CDB_ATOM_NODE* cell) { return cell->get_output_term_by_type(DB_SUM_OUT, 0); }

  CDB_ATOM_NODE* make_reg(const std::string& name, CDB_ATOM_OTERM* d, CDB_ATOM_OTERM* clk,
                          CDB_ATOM_OTERM* clr) {
    CDB_ATOM_NODE* ff = m_netlist->create_atom(
        CDB_ATOM_FF_46_ENUM, name, {{DB_DATA_IN, 0}, {DB_CLOCK, 0}, {DB_CLEAR, 0}}, {{DB_REG_OUT, 0}});
    ff->oterm_slot(0)->set_name(name);
    m_netlist->connect(d, ff->iterm_slot(0));
    m_netlist->connect(clk, ff->iterm_slot(1));
    m_netlist->connect(clr, ff->iterm_slot(2));
    place(ff, m_placer.next(DEV_ELEMENT_FF));
    return ff;
  }
  CDB_ATOM_OTERM* reg(const std::string& name, CDB_ATOM_OTERM* d, CDB_ATOM_OTERM* clk, CDB_ATOM_OTERM* clr) {
    return make_reg(name, d, clk, clr)->oterm_slot(0);
  }

  // Both ports of the block in simple dual-port mode (port A writes, port B reads; the flag sets of
  // the two ports agree), the block's mode that reads and writes one word a clock; a read of the
  // word being written gives whatever the block has (the mixed-port read-during-write mode).
  bool set_simple_dual_port_mode(CDB_ATOM_NODE* ram) const {
    const CDB_RAM_FLAG_SET mode{CDB_RAM_DUAL_PORT, CDB_RAM_MIXED_PORT_DONT_CARE};
    return m_cga->set_flag_words(ram, CGA_FLAG_RAM_PORT_A_FLAGS, mode.words().data(), k_cdb_ram_flag_count) &&
           m_cga->set_flag_words(ram, CGA_FLAG_RAM_PORT_B_FLAGS, mode.words().data(), k_cdb_ram_flag_count);
  }

  // A simple dual-port RAM whose two ports are addressed by the counter, written through port A from
  // the input registers and read through port B; returns its data outputs.
  std::vector<CDB_ATOM_OTERM*> make_ram(const std::string& name, const HDB_INSTANCE_NAME* logical_name,
                                        unsigned index, const RAM_SHAPE& shape,
                                        const std::string& mif, CDB_ATOM_OTERM* clk,
                                        const std::vector<CDB_ATOM_OTERM*>& address,
                                        const std::vector<CDB_ATOM_OTERM*>& data) {
    std::vector<CDB_IPORT_SLOT> ins = {{DB_CLOCK0, 0}, {DB_PORT_A_WRITE_ENABLE, 0}};
    for (unsigned i = 0; i < shape.address_bits; ++i)
      ins.push_back({DB_PORT_A_ADDRESS, static_cast<unsigned short>(i)});
    for (unsigned i = 0; i < shape.width; ++i)
      ins.push_back({DB_PORT_A_DATA_IN, static_cast<unsigned short>(i)});
    for (unsigned i = 0; i < shape.address_bits; ++i)
      ins.push_back({DB_IPORT_PORT_B_ADDRESS, static_cast<unsigned short>(i)});
    std::vector<CDB_OPORT_SLOT> outs;
    for (unsigned i = 0; i < shape.width; ++i)
      outs.push_back({DB_PORT_B_DATA_OUT, static_cast<unsigned short>(i)});
    CDB_ATOM_NODE* ram = m_netlist->create_atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, name, ins, outs);
    m_netlist->connect(clk, ram->iterm_slot(0));
    m_netlist->tie_constant(ram->iterm_slot(1), false);
    for (unsigned i = 0; i < shape.address_bits; ++i) m_netlist->connect(address[i], ram->iterm_slot(2 + i));
    for (unsigned i = 0; i < shape.width; ++i)
      m_netlist->connect(data[i], ram->iterm_slot(2 + shape.address_bits + i));
    for (unsigned i = 0; i < shape.address_bits; ++i)
      m_netlist->connect(address[i], ram->iterm_slot(2 + shape.address_bits + shape.width + i));
    // The whole logical RAM lives in this block: its words from address 0 to the last, its bits from 0.
    const bool ok = m_cga->set_uint_data(ram, CGA_UINT_LOGICAL_RAM_WIDTH, shape.width) &&
                    m_cga->set_uint_data(ram, CGA_UINT_LOGICAL_RAM_DEPTH, shape.depth) &&
                    m_cga->set_uint_data(ram, CGA_UINT_FIRST_ADDRESS, 0) &&
                    m_cga->set_uint_data(ram, CGA_UINT_LAST_ADDRESS, shape.depth - 1) &&
                    m_cga->set_uint_data(ram, CGA_UINT_FIRST_BIT_NUMBER, 0) &&
                    m_cga->set_hdbid_data(ram, CGA_HDBID_LOGICAL_RAM_NAME, logical_name->get_id()) &&
                    m_cga->set_enum_data(ram, CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, CDB_ECC_PIPELINE_STAGE_ENABLED_FALSE) &&
                    m_cga->set_enum_data(ram, CGA_ENUM_BIST_ENA, CDB_BIST_ENA_FALSE) &&
                    m_cga->set_enum_data(ram, CGA_ENUM_ENABLE_ECC_ENCODER_BYPASS, CDB_ENABLE_ECC_ENCODER_BYPASS_FALSE) &&
                    m_cga->set_enum_data(ram, CGA_ENUM_ENABLE_FORCE_TO_ZERO, CDB_ENABLE_FORCE_TO_ZERO_FALSE) &&
                    m_cga->set_enum_data(ram, CGA_ENUM_ENABLE_COHERENT_READ, CDB_ENABLE_COHERENT_READ_FALSE) &&
                    m_cga->set_uint_data(ram, CGA_UINT_DATA_WIDTH, shape.width) &&
                    m_cga->set_uint_data(ram, CGA_UINT_ADDRESS_WIDTH, shape.address_bits) &&
                    m_cga->set_uint_data(ram, CGA_UINT_BYTE_ENA_MASK_WIDTH, 0) &&
                    set_simple_dual_port_mode(ram) &&
                    m_cga->set_string_data(ram, k_ram_init_file_id, mif);
    if (!ok) die("cannot set the attributes of " + name);
    if (!m_cga->set_bitvec_data(ram, CGA_BITVEC_MEM_CONTENTS, ram_bits(index, shape)))
      die("the RAM atom type does not take CGA_BITVEC_MEM_CONTENTS (" + name + ")");
    const unsigned block = m_placer.next(DEV_ELEMENT_MEDIUM_EAB);
    place(ram, block);
    m_ram_locations.emplace_back(name, m_die->get_location_name(block));
    // Each data output is used as the port-B output it is, and carries its slice of the logical
    // RAM: bit i of every word.
    std::vector<unsigned> slices;
    std::vector<CDB_ATOM_OTERM*> q;
    for (unsigned i = 0; i < shape.width; ++i) {
      CDB_ATOM_OTERM* out = ram->oterm_slot(i);
      out->set_name(bus(name + "|q", i));
      out->set_usage(DB_PORT_B_DATA_OUT);
      slices.insert(slices.end(), {logical_name->get_id(), i, 0, shape.depth - 1});
      q.push_back(out);
    }
    if (!m_cga->set_uint_vec(ram, CGA_UINT_VEC_RAM_PORT_B_SLICE_INFO, slices))
      die("cannot set the slices of " + name);
    return q;
  }

  // A LUT RAM of k_lutram_shape as a ROM: one MLAB cell a bit ("NAME|bit[b]"), each read through
  // port B by the counter's low bits and holding the logical RAM's words, its output registered
  // ("NAME|q[b]").
  void make_lutram(const std::string& name, const HDB_INSTANCE_NAME* logical_name, unsigned l,
                   const std::string& mif, CDB_ATOM_OTERM* clk, CDB_ATOM_OTERM* clr,
                   const std::vector<CDB_ATOM_OTERM*>& address) {
    const RAM_SHAPE& shape = k_lutram_shape;
    for (unsigned b = 0; b < shape.width; ++b) {
      const std::string cell_name = bus(name + "|bit", b);
      std::vector<CDB_IPORT_SLOT> ins;
      for (unsigned i = 0; i < shape.address_bits; ++i)
        ins.push_back({DB_PORT_B_ADDRESS, static_cast<unsigned short>(i)});
      CDB_ATOM_NODE* cell =
          m_netlist->create_atom(CDB_ATOM_PELGAR_MLAB_ENUM, cell_name, ins, {{DB_PORT_B_DATA_OUT, 0}});
      for (unsigned i = 0; i < shape.address_bits; ++i) m_netlist->connect(address[i], cell->iterm_slot(i));
      const bool ok = m_cga->set_uint_data(cell, CGA_UINT_LOGICAL_RAM_WIDTH, shape.width) &&
                      m_cga->set_uint_data(cell, CGA_UINT_LOGICAL_RAM_DEPTH, shape.depth) &&
                      m_cga->set_uint_data(cell, CGA_UINT_FIRST_ADDRESS, 0) &&
                      m_cga->set_uint_data(cell, CGA_UINT_LAST_ADDRESS, shape.depth - 1) &&
                      m_cga->set_uint_data(cell, CGA_UINT_FIRST_BIT_NUMBER, b) &&
                      m_cga->set_uint_data(cell, CGA_UINT_DATA_WIDTH, 1) &&
                      m_cga->set_uint_data(cell, CGA_UINT_ADDRESS_WIDTH, shape.address_bits) &&
                      m_cga->set_uint_data(cell, CGA_UINT_BYTE_ENA_MASK_WIDTH, 0) &&
                      m_cga->set_hdbid_data(cell, CGA_HDBID_LOGICAL_RAM_NAME, logical_name->get_id()) &&
                      m_cga->set_uint_vec(cell, CGA_UINT_VEC_LUTRAM_SLICE_INFO,
                                          {logical_name->get_id(), b, 0, shape.depth - 1}) &&
                      m_cga->set_string_data(cell, CGA_STRING_MIF_FILENAME, mif) &&
                      m_cga->set_bitvec_data(cell, CGA_BITVEC_MEM_CONTENTS, ram_bits(lutram_index(l), shape));
      if (!ok) die("cannot set the attributes of " + cell_name);
      place(cell, m_placer.next(DEV_ELEMENT_LE_COMB));
      CDB_ATOM_OTERM* out = cell->oterm_slot(0);
      out->set_name(cell_name);
      out->set_usage(DB_PORT_B_DATA_OUT);
      reg(bus(name + "|q", b), out, clk, clr);
    }
  }

  const DEV_DEVICE* m_device;
  const DEV_DIE_INFO* m_die;
  CDB_ATOM_NETLIST* m_netlist;
  HDB_NAMESPACE* m_names;
  const CGA_INTERFACE* m_cga;
  PLACER m_placer;
  unsigned m_next_pin = 0;
  std::vector<std::pair<std::string, std::string>> m_pin_locations;
  std::vector<std::pair<std::string, std::string>> m_ram_locations;
};

void add(HDB_NAMESPACE* ns, ACF_VARIABLE_TYPE_ENUM variable, const std::string& value,
         const std::string& target = "") {
  HDB_ASSIGNMENT_FIELDS fields;
  fields.variable = variable;
  fields.value = value;
  fields.target = target;
  std::string error;
  if (ns->add_assignment(fields, &error) == nullptr) die("cannot add an assignment: " + error);
}

int run(const std::string& out, const std::string& project) {
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) die(out + ": cannot make the directory: " + ec.message());
  if (std::filesystem::exists(platform::khd_snapshot_list_path(out, project)))
    die(out + ": already holds a compiled revision \"" + project + "\"; give an empty directory");

  const int part = DEV_PART_MANAGER().get_part_by_name(k_part);
  platform::SCOPED_CURRENT_DEVICE device(part);
  if (device.get() == nullptr)
    die(std::string("cannot create the device of ") + k_part + ": " + platform::dmgr_last_error());
  CGA_INTERFACE* cga = cga_init_for(DEV_FAMILY_PELGAR);
  if (cga == nullptr) die("no attribute interface for the family");

  std::string error;
  if (!platform::kpf_write_project_file(platform::kpf_project_file_path(out, project),
                                        {project, {project}, project}, &error))
    die(error);

  std::unique_ptr<KHD_DESIGN_STATE> state = KHD_DESIGN_STATE::create(project);
  if (!state) die("\"" + project + "\" is no valid design name");
  auto netlist = std::make_unique<CDB_ATOM_NETLIST>(project);
  BUILDER builder(device.get(), netlist.get(), state->get_hdb(), cga);
  builder.build(project);

  // Settings: family, part and every fitted pin and RAM location.
  HDB_NAMESPACE* ns = state->get_hdb();
  add(ns, ACF_VAR_DEVICE_FAMILY, k_family_text);
  add(ns, ACF_VAR_DEVICE, k_part);
  for (const auto& [name, location] : builder.pin_locations()) add(ns, ACF_VAR_LOCATION, location, name);
  for (const auto& [name, location] : builder.ram_locations()) add(ns, ACF_VAR_LOCATION, location, name);
  for (unsigned i = 0; i < g_assignments; ++i) {
    const unsigned stage = (i / k_data_bits) % g_stages;
    const std::string prefix = "core|stage" + std::to_string(stage);
    add(ns, ACF_VAR_KEEP_OUTPUT, "ON",
        i % 64 == 63 ? prefix + "|*"
                     : prefix + "|" + stage_cell_leaf(stage) + "[" + std::to_string(i % k_data_bits) + "]");
  }
  if (!platform::hdb_write_settings_file(*ns, out + "/" + project + ".ksf", &error)) die(error);

  // Source files: the design's HDL (a kind the memory update passes over) and the .mif files.
  HDB_SOURCE_FILE* hdl = ns->add_source_file(HDB_SOURCE_FILE::VERILOG_FILE, project + ".v");
  if (hdl == nullptr) die("cannot add the source file " + project + ".v");
  hdl->set_time_stamp(k_compile_time);
  for (unsigned r = 0; r < g_rams; ++r) {
    const RAM_BLOCK block = ram_block(r);
    const std::string leaf = ram_file(project, block);
    const std::string text = init_file_text(r);
    if (!platform::write_file_atomic(out + "/" + leaf, text, &error)) die(error);
    // The record holds the digest of the file as it was compiled: the file shipped beside it.
    HDB_SOURCE_FILE* mif =
        ns->add_source_file(block.hex ? HDB_SOURCE_FILE::HEX_FILE : HDB_SOURCE_FILE::MIF_FILE, leaf);
    if (mif == nullptr || !mif->set_md5_digest(platform::gen_md5_hex(text)) ||
        !mif->set_time_stamp(k_compile_time))
      die("cannot add the source file " + leaf);
  }

  for (unsigned l = 0; l < g_lutrams; ++l) {
    const std::string leaf = project + "_" + lutram_leaf(l) + ".mif";
    const std::string text = mif_text(lutram_index(l), k_lutram_shape, lutram_leaf(l));
    if (!platform::write_file_atomic(out + "/" + leaf, text, &error)) die(error);
    HDB_SOURCE_FILE* mif = ns->add_source_file(HDB_SOURCE_FILE::MIF_FILE, leaf);
    if (mif == nullptr || !mif->set_md5_digest(platform::gen_md5_hex(text)) || !mif->set_time_stamp(k_compile_time))
      die("cannot add the source file " + leaf);
  }

  CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
  chip->set_atom_netlist(std::move(netlist));
  chip->set_user_family_enum(DEV_FAMILY_PELGAR);
  chip->set_base_family_enum(DEV_FAMILY_PELGAR);
  chip->set_part_name(k_part);
  KHD_DESIGN design(out, project);
  design.set_current_state(std::move(state));
  if (!design.get_database_utils()->commit(nullptr, &error)) die(error);
  // The commit locked the revision; the lock file of a project nobody else has seen yet is no part
  // of the example.
  std::filesystem::remove(platform::KHD_REVISION_LOCK::lock_path(out, project), ec);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  std::string project;  // without --name, the directory's name
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) {
      usage();
      return 2;
    }
    if (arg == "--out") {
      out = argv[++i];
    } else if (arg == "--name") {
      project = argv[++i];
    } else if (arg == "--stages") {
      const long stages = std::strtol(argv[++i], nullptr, 10);
      if (stages < 1 || stages > 1'000'000) {
        usage();
        return 2;
      }
      g_stages = static_cast<unsigned>(stages);
    } else if (arg == "--rams" || arg == "--assignments" || arg == "--lutrams") {
      const long count = std::strtol(argv[++i], nullptr, 10);
      if (count < (arg == "--rams" ? 2 : 0) || count > 1'000'000) {
        usage();
        return 2;
      }
      (arg == "--rams" ? g_rams : arg == "--lutrams" ? g_lutrams : g_assignments) = static_cast<unsigned>(count);
    } else {
      usage();
      return 2;
    }
  }
  if (out.empty()) {
    usage();
    return 2;
  }
  // The project takes its directory's name, as netshell finds it from the directory alone.
  if (project.empty()) {
    project = platform::khd_project_name_of_dir(out);
    if (!platform::khd_is_valid_design_name(project)) {
      std::fprintf(stderr, "gen_example_project: the directory name \"%s\" is no valid project name; give --name NAME\n",
                   project.c_str());
      return 2;
    }
  }
  if (!platform::khd_is_valid_design_name(project)) {
    usage();
    return 2;
  }
  try {
    return run(out, project);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gen_example_project: %s\n", e.what());
    return 1;
  }
}
