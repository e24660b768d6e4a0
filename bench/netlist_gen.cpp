// Synthetic atom netlists for benchmarks.
#include "bench/netlist_gen.h"

#include <random>
#include <string>
#include <vector>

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

}  // namespace platform::bench
