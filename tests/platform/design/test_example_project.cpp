// The example project and the projects its generator makes, loaded from disk as a compile stage
// loads them: their atoms carry what a compiled design holds. Each row names a role the walk finds
// by the netlist's structure and what every atom of that role must hold; the role counts are the
// design's own figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/gen_md5.h"
#include "platform/catalog/cdb_ram_enums.h"
#include "platform/design/acf_manager.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_reconfig.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/example_project.h"
#include "tests/support/temp_dir.h"

namespace {

// The roles, found from the connections alone: a pad that drives an input buffer is an input pad,
// one an output buffer drives an output pad.
bool drives_input_buffer(const CDB_ATOM_NODE* pad) {
  if (!pad->is_io_pad()) return false;
  for (const CDB_ATOM_OTERM* out : oterms(pad)) {
    for (const CDB_ATOM_ITERM* sink : CDB_OTERM_DEST_ITER_OF(out)) {
      if (sink->get_my_node()->is_io_ibuf()) return true;
    }
  }
  return false;
}
bool driven_by_output_buffer(const CDB_ATOM_NODE* pad) {
  if (!pad->is_io_pad()) return false;
  for (const CDB_ATOM_ITERM* in : iterms(pad)) {
    const CDB_ATOM_OTERM* source = in->get_source(CDB_TRAVERSE::RAW);
    if (source != nullptr && source->get_my_node()->is_io_obuf()) return true;
  }
  return false;
}

struct FIGURES {
  size_t input_pads;
  size_t output_pads;
  size_t rams;
  size_t ram_outputs;
  uint64_t ram_bits;
  size_t carry_chains;
  size_t carry_cells;
};

// A carry cell's data input's value (0 for an input it does not have).
using INPUT_VALUES = std::map<DB_INPUT_PORT_TYPE, bool>;

// What a carry cell computes from its adder mask: the first operand is the low half (dataa..datad),
// the second the complement of the high half (dataa, datab, datac, dataf), and the cell adds them
// and its carry in. Returns {sum, carry out}.
std::pair<bool, bool> carry_cell_outputs(uint64_t adder_mask, const INPUT_VALUES& in, bool cin) {
  const auto v = [&](DB_INPUT_PORT_TYPE port) {
    const auto it = in.find(port);
    return it != in.end() && it->second ? 1u : 0u;
  };
  const unsigned low = v(DB_DATA_A) | v(DB_DATA_B) << 1 | v(DB_DATA_C) << 2 | v(DB_DATA_D) << 3;
  const unsigned high = v(DB_DATA_A) | v(DB_DATA_B) << 1 | v(DB_DATA_C) << 2 | v(DB_DATA_F) << 3;
  const bool first = (adder_mask >> low & 1u) != 0;
  const bool second = (adder_mask >> (16 + high) & 1u) == 0;
  return {first != second != cin, (first && second) || (cin && (first || second))};
}

class CompiledDesign : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string error;
    m_facade = GetParam().empty() ? platform::test::open_example_copy(m_temp.dir(), &error)
                                  : platform::test::open_generated_project(m_temp.dir(), GetParam(), &error);
    ASSERT_TRUE(m_facade) << error;
    m_netlist = kcu_get_chip_entry(m_facade.get())->get_atom_netlist();
    m_cga.emplace(m_facade->get_family());
  }
  void TearDown() override {
    m_cga.reset();
    ACF_MANAGER::get_acf_manager()->close_project();
    m_facade.reset();
    KHD_ROOT::get().detach();
  }

  const CGA_INTERFACE* cga() const { return m_cga->get(); }
  bool enum_is(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int value) const {
    int held = value + 1;
    return cga()->get_enum_data(atom, id, &held) && held == value;
  }
  bool bool_is(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool value) const {
    bool held = !value;
    return cga()->get_bool_data(atom, id, &held) && held == value;
  }
  bool int_is(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int value) const {
    int held = value + 1;
    return cga()->get_int_data(atom, id, &held) && held == value;
  }
  bool uint_is(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, unsigned value) const {
    unsigned held = value + 1;
    return cga()->get_uint_data(atom, id, &held) && held == value;
  }
  unsigned depth_of(const CDB_ATOM_NODE* ram) const {
    unsigned depth = 0;
    cga()->get_uint_data(ram, CGA_UINT_LOGICAL_RAM_DEPTH, &depth);
    return depth;
  }
  // The slice of a RAM data output: logical RAM name, bit, first and last address.
  std::optional<CDB_RAM_SLICE_INFO> slice_of(const CDB_ATOM_OTERM* out) const {
    std::vector<unsigned> slices;
    const size_t at = 4 * size_t{out->get_literal_index()};
    if (!cga()->get_uint_vec(out->get_my_node(), CGA_UINT_VEC_RAM_PORT_B_SLICE_INFO, &slices) || at + 4 > slices.size())
      return std::nullopt;
    return CDB_RAM_SLICE_INFO{slices[at], slices[at + 1], slices[at + 2], slices[at + 3]};
  }

  FIGURES expected() const {
    // The counter's chain of 8 carry cells and one 16-bit adder for every eighth stage from stage 3
    // on: the example's stage 3; stages 3, 11 and 19 of a project of 20 stages.
    if (GetParam().empty()) return {18, 16, 2, 24, 4096, 2, 8 + 16};
    // Six RAMs of alternating shape (256 x 8, 128 x 16): three of each.
    return {18, 16, 6, 72, 6 * 2048, 4, 8 + 3 * 16};
  }

  platform::SCOPED_CURRENT_DEVICE m_no_device;
  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_compiled_design"};
  std::unique_ptr<CMP_FACADE> m_facade;
  CDB_ATOM_NETLIST* m_netlist = nullptr;
  std::optional<platform::CGA_SCOPED_FAMILY> m_cga;
};

TEST_P(CompiledDesign, AtomsCarryWhatTheStagesRead) {
  const FIGURES figures = expected();
  const size_t pads = figures.input_pads + figures.output_pads;
  using ROLE = std::function<bool(const CDB_ATOM_NODE*)>;
  const ROLE pad = [](const CDB_ATOM_NODE* a) { return a->is_io_pad(); };
  const ROLE ibuf = [](const CDB_ATOM_NODE* a) { return a->is_io_ibuf(); };
  const ROLE obuf = [](const CDB_ATOM_NODE* a) { return a->is_io_obuf(); };
  const ROLE ram = [](const CDB_ATOM_NODE* a) { return a->is_ram(); };
  const struct {
    const char* what;
    ROLE role;
    size_t count;
    std::function<bool(const CDB_ATOM_NODE*)> holds;
  } table[] = {
      {"input pads marked input", drives_input_buffer, figures.input_pads,
       [](const CDB_ATOM_NODE* a) { return a->test_bit(CDB_ATOM_BITS_INPUT) && !a->test_bit(CDB_ATOM_BITS_OUTPUT); }},
      {"output pads marked output", driven_by_output_buffer, figures.output_pads,
       [](const CDB_ATOM_NODE* a) { return a->test_bit(CDB_ATOM_BITS_OUTPUT) && !a->test_bit(CDB_ATOM_BITS_INPUT); }},
      {"pads not reserved", pad, pads, [&](const CDB_ATOM_NODE* a) { return enum_is(a, CGA_ENUM_IO_RESERVED_TYPE, 0); }},
      {"pads at 1.8 V", pad, pads,
       [&](const CDB_ATOM_NODE* a) { return enum_is(a, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVCMOS_18); }},
      {"pads of no pair", pad, pads,
       [&](const CDB_ATOM_NODE* a) {
         return bool_is(a, CGA_BOOL_HSSI_POS, false) && bool_is(a, CGA_BOOL_HSSI_NEG, false) &&
                int_is(a, CGA_INT_COMPLEMENT_IO, -1);
       }},
      {"pads of no PLL, DQ or DQS role, without pull-up", pad, pads,
       [&](const CDB_ATOM_NODE* a) {
         return bool_is(a, CGA_BOOL_PLL_COMPENSATED, false) && bool_is(a, CGA_BOOL_IS_DQ, false) &&
                bool_is(a, CGA_BOOL_IS_DQS, false) && bool_is(a, CGA_BOOL_WEAK_PULL_UP, false);
       }},
      {"input buffers without bus hold or pull-up", ibuf, figures.input_pads,
       [&](const CDB_ATOM_NODE* a) {
         return bool_is(a, CGA_BOOL_BUS_HOLD, false) && bool_is(a, CGA_BOOL_WEAK_PULL_UP, false);
       }},
      {"output buffers push-pull at the fastest slew", obuf, figures.output_pads,
       [&](const CDB_ATOM_NODE* a) {
         return bool_is(a, CGA_BOOL_OPEN_DRAIN, false) && bool_is(a, CGA_BOOL_BUS_HOLD, false) &&
                int_is(a, CGA_INT_SLEW_RATE, 3) && enum_is(a, CGA_ENUM_DE_EMPHASIS, 0);
       }},
      {"RAMs holding all their logical words and bits", ram, figures.rams,
       [&](const CDB_ATOM_NODE* a) {
         unsigned name = 0;
         return uint_is(a, CGA_UINT_FIRST_ADDRESS, 0) && uint_is(a, CGA_UINT_LAST_ADDRESS, depth_of(a) - 1) &&
                uint_is(a, CGA_UINT_FIRST_BIT_NUMBER, 0) && cga()->get_hdbid_data(a, CGA_HDBID_LOGICAL_RAM_NAME, &name) &&
                name == a->get_instance_name()->get_id();
       }},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    size_t in_role = 0, holding = 0;
    for (const CDB_ATOM_NODE* atom : m_netlist->raw_nodes()) {
      if (!row.role(atom)) continue;
      ++in_role;
      holding += row.holds(atom) ? 1 : 0;
    }
    EXPECT_EQ(in_role, row.count);
    EXPECT_EQ(holding, in_role);
  }

  // Every RAM data output is used as the port-B output it is and carries its slice: the figures
  // the reports count RAM bits from.
  size_t outputs = 0, used = 0, sliced = 0;
  uint64_t bits = 0;
  for (const CDB_ATOM_NODE* atom : m_netlist->raw_nodes()) {
    if (!atom->is_ram()) continue;
    for (const CDB_ATOM_OTERM* out : oterms(atom)) {
      ++outputs;
      used += out->is_used_as(DB_PORT_B_DATA_OUT) ? 1 : 0;
      const std::optional<CDB_RAM_SLICE_INFO> slice = slice_of(out);
      if (!slice) continue;
      const bool right = slice->logical_ram_name_id == atom->get_instance_name()->get_id() &&
                         slice->bit_number == out->get_literal_index() && slice->first_address == 0 &&
                         slice->last_address + 1 == depth_of(atom);
      sliced += right ? 1 : 0;
      bits += slice->last_address - slice->first_address + 1;
    }
  }
  EXPECT_EQ(outputs, figures.ram_outputs);
  EXPECT_EQ(used, outputs);
  EXPECT_EQ(sliced, outputs);
  EXPECT_EQ(bits, figures.ram_bits);

  // The root instance names the design's top entity.
  const HDB_INSTANCE_NAME* root = m_netlist->get_namespace()->get_rooted_at();
  EXPECT_EQ(root->get_entity(), "sampler");
  EXPECT_EQ(root->get_library(), "work");
}

// The carry chains: each starts at a cell whose carry in is tied to GND and runs cout to cin; every
// cell carries a six-input LUT mask and the five-input adder mask made of its first and third
// quarters, with the second and fourth empty (the arithmetic form the Pelgar check asks for). The
// counter's chain adds one to the count its registers feed back, an adder's adds its two words, and
// the cells sit as a fitter places a chain: consecutive logic elements of one LAB, a chain longer
// than a LAB going on at the first element of the next.
TEST_P(CompiledDesign, CarryChainsCountAndAdd) {
  const FIGURES figures = expected();
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  ASSERT_NE(device, nullptr);
  const DEV_DIE_INFO* die = device->get_die_info();
  const auto source_of = [](const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) -> const CDB_ATOM_OTERM* {
    const CDB_ATOM_ITERM* in = atom->get_input_term_by_type(port, 0);
    return in != nullptr ? in->get_source(CDB_TRAVERSE::RAW) : nullptr;
  };
  // The logic elements of a LAB, from the first LAB's.
  const std::vector<unsigned> elements = die->get_blocks_of_element(DEV_ELEMENT_LE_COMB);
  ASSERT_FALSE(elements.empty());
  const unsigned first_lab = die->get_block(elements.front())->parent;
  const size_t per_lab = static_cast<size_t>(std::count_if(elements.begin(), elements.end(), [&](unsigned id) {
    return die->get_block(id)->parent == first_lab;
  }));
  std::set<const CDB_ATOM_NODE*> chain_heads;
  size_t chains = 0, cells = 0;
  for (const CDB_ATOM_NODE* first : m_netlist->raw_nodes()) {
    const CDB_ATOM_ITERM* first_cin = first->get_input_term_by_type(DB_CARRY_IN, 0);
    if (!first->is_lcell_comb() || first_cin == nullptr || !first_cin->is_gnd()) continue;
    ++chains;
    std::vector<const CDB_ATOM_NODE*> chain = {first};
    for (;;) {
      const CDB_ATOM_OTERM* cout = chain.back()->get_output_term_by_type(DB_CARRY_OUT, 0);
      if (cout == nullptr) break;
      ASSERT_EQ(cout->fanout_count(), 1u) << chain.back()->get_name();
      const CDB_ATOM_ITERM* next = cout->get_first_fanout(CDB_TRAVERSE::RAW);
      ASSERT_EQ(next->get_port_type(), DB_CARRY_IN) << chain.back()->get_name();
      chain.push_back(next->get_my_node());
    }
    cells += chain.size();
    chain_heads.insert(first);
    SCOPED_TRACE(first->get_name().str());
    std::vector<uint64_t> adder_masks;
    for (const CDB_ATOM_NODE* cell : chain) {
      unsigned inputs = 0, adder_inputs = 0;
      uint64_t lut = 0, adder = 0;
      ASSERT_TRUE(cga()->get_lutmask_data(cell, CGA_LUTMASK_LUT_MASK, &inputs, &lut)) << cell->get_name();
      ASSERT_TRUE(cga()->get_lutmask_data(cell, CGA_LUTMASK_ADDER_MASK, &adder_inputs, &adder)) << cell->get_name();
      EXPECT_EQ(inputs, 6u);
      EXPECT_EQ(adder_inputs, 5u);
      EXPECT_EQ(lut & 0xFFFF0000FFFF0000ull, 0u) << cell->get_name();
      EXPECT_EQ(adder, (lut & 0xFFFF) | (lut >> 32 & 0xFFFF) << 16) << cell->get_name();
      adder_masks.push_back(adder);
    }
    // Placement: block i + 1 follows block i in its LAB, or opens the next LAB.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
      ASSERT_TRUE(chain[i]->is_placed() && chain[i + 1]->is_placed());
      const DEV_PLACE_BLOCK* here = die->get_block(chain[i]->get_location_index());
      const DEV_PLACE_BLOCK* next = die->get_block(chain[i + 1]->get_location_index());
      EXPECT_EQ(next->element, DEV_ELEMENT_LE_COMB);
      const std::vector<unsigned>& lab = die->get_block(here->parent)->sub_blocks;
      const bool last_of_lab = std::none_of(lab.begin(), lab.end(), [&](unsigned id) {
        return die->get_block(id)->element == DEV_ELEMENT_LE_COMB && die->get_block(id)->z > here->z;
      });
      if (last_of_lab) {
        EXPECT_NE(next->parent, here->parent) << chain[i]->get_name();
        EXPECT_EQ(next->z, 0) << chain[i + 1]->get_name();
      } else {
        EXPECT_EQ(next->parent, here->parent) << chain[i]->get_name();
        EXPECT_EQ(next->z, here->z + 1) << chain[i + 1]->get_name();
      }
    }
    // As few LABs as the chain's length needs.
    std::set<unsigned> labs;
    for (const CDB_ATOM_NODE* cell : chain) labs.insert(die->get_block(cell->get_location_index())->parent);
    EXPECT_EQ(labs.size(), (chain.size() + per_lab - 1) / per_lab);
    // What the chain computes, for operands a (dataa) and b (datab; a counter has none).
    const bool counter = chain.front()->get_input_term_by_type(DB_DATA_B, 0) == nullptr;
    const uint64_t width_mask = (uint64_t{1} << chain.size()) - 1;
    const auto sum_of = [&](uint64_t a, uint64_t b) {
      uint64_t sum = 0;
      bool carry = false;
      for (size_t i = 0; i < chain.size(); ++i) {
        const auto [s, c] =
            carry_cell_outputs(adder_masks[i], {{DB_DATA_A, (a >> i & 1) != 0}, {DB_DATA_B, (b >> i & 1) != 0}}, carry);
        sum |= uint64_t{s} << i;
        carry = c;
      }
      return sum;
    };
    for (const uint64_t a : {uint64_t{0}, uint64_t{1}, uint64_t{0x5A}, width_mask - 1, width_mask}) {
      for (const uint64_t b : {uint64_t{0}, uint64_t{1}, uint64_t{0xA5A5}, width_mask}) {
        if (counter && b != 0) continue;
        EXPECT_EQ(sum_of(a, b & width_mask), (a + (counter ? 1 : b)) & width_mask) << a << " + " << b;
      }
    }
    // Each sum feeds one register; a counter's registers feed the count back to its cells' dataa.
    for (const CDB_ATOM_NODE* cell : chain) {
      const CDB_ATOM_OTERM* sum = cell->get_output_term_by_type(DB_SUM_OUT, 0);
      ASSERT_EQ(sum->fanout_count(), 1u) << cell->get_name();
      const CDB_ATOM_ITERM* d = sum->get_first_fanout(CDB_TRAVERSE::RAW);
      EXPECT_TRUE(d->get_my_node()->is_ff() && d->get_port_type() == DB_DATA_IN) << cell->get_name();
      if (counter) EXPECT_EQ(source_of(cell, DB_DATA_A), d->get_my_node()->get_output_term_by_type(DB_REG_OUT, 0));
    }
  }
  EXPECT_EQ(chains, figures.carry_chains);
  EXPECT_EQ(cells, figures.carry_cells);

  // The logic cells fill the logic elements in order; an element is left empty only before a chain
  // that starts a LAB, the rest of the LAB before it being too short for it.
  std::map<unsigned, const CDB_ATOM_NODE*> cell_at;
  for (const CDB_ATOM_NODE* atom : m_netlist->raw_nodes())
    if (atom->is_lcell_comb() && atom->is_placed()) cell_at[atom->get_location_index()] = atom;
  bool gap = false;
  size_t gaps = 0;
  for (const unsigned id : elements) {
    if (cell_at.size() == 0) break;
    const auto it = cell_at.find(id);
    if (it == cell_at.end()) {
      gap = true;
      continue;
    }
    if (gap) {
      ++gaps;
      EXPECT_TRUE(chain_heads.count(it->second) == 1 && die->get_block(id)->z == 0) << it->second->get_name();
    }
    gap = false;
    cell_at.erase(it);
  }
  // The example: stage 3's adder starts the LAB after the one stage 2 ends in.
  if (GetParam().empty()) EXPECT_EQ(gaps, 1u);
}

// The project is as compiled: every memory-initialization file the design records is shipped with
// the digest recorded, and every RAM holds the words of its file, so re-applying the files changes
// no RAM.
TEST_P(CompiledDesign, RecordedFilesAreTheShippedOnesAndTheRamsHoldTheirWords) {
  const HDB_NAMESPACE* ns = KHD_ROOT::get().get_design("")->get_current_state()->get_hdb();
  const FIO_PATH project_dir = m_facade->get_project_dir();
  size_t files = 0;
  for (const HDB_SOURCE_FILE* file : ns->source_files()) {
    if (file->get_type() != HDB_SOURCE_FILE::MIF_FILE && file->get_type() != HDB_SOURCE_FILE::HEX_FILE)
      continue;
    ++files;
    SCOPED_TRACE(file->get_unmodified_filename());
    const std::string path = project_dir.join(FIO_PATH(file->get_unmodified_filename())).fullpath();
    std::string digest;
    std::string error;
    ASSERT_TRUE(platform::gen_md5_file(path, &digest, &error)) << error;
    EXPECT_EQ(file->get_md5_digest(), digest);
    size_t taken = 0;
    for (CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      CDB_RECONFIG_INFO info(&path, &project_dir, m_netlist->get_namespace());
      const bool changed = atom->reconfigure(info);
      if (info.get_mif_file_usage() == CDB_RECONFIG_INFO::MIF_FILE_NOT_USED) continue;
      ++taken;
      EXPECT_EQ(info.get_mif_file_usage(), CDB_RECONFIG_INFO::MIF_FILE_USED) << info.get_error();
      EXPECT_FALSE(changed) << atom->get_name();
    }
    EXPECT_EQ(taken, 1u);
  }
  EXPECT_EQ(files, expected().rams);
}

INSTANTIATE_TEST_SUITE_P(Projects, CompiledDesign, testing::Values(std::string(), std::string("--stages 20 --rams 6")),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param.empty() ? std::string("Example") : std::string("Generated");
                         });

}  // namespace
