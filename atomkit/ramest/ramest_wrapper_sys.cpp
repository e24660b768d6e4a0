// The block-RAM estimator (ramest_wrapper_sys.h): logical RAMs fitted into the device's blocks.
#include "atomkit/ramest/ramest_wrapper_sys.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_set>

#include "platform/catalog/cdb_traverse.h"
#include "platform/catalog/dev_elements.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

namespace {

// The kind whose blocks the estimate counts: the one the summary panel's block-RAM row reports.
constexpr DEV_ELEMENT_ENUM k_block_ram_kind = DEV_ELEMENT_MEDIUM_EAB;
// The shallowest shape of a block.
constexpr int64_t k_min_depth = 512;

// Widths and depths are 32-bit attributes and BITS any positive int of a device file: a block count
// needs up to 64 bits (a column of one bit holds one word), so the products are taken in 128.
using i128 = __int128;

i128 ceil_div(i128 a, i128 b) { return (a + b - 1) / b; }

// The fewest blocks of `bits` bits that hold `width` x `depth`.
i128 blocks_for(int64_t bits, int64_t width, int64_t depth) {
  if (bits < k_min_depth) return ceil_div(depth, bits) * width;
  i128 best = -1;  // the shape of depth 512 always fits a block of 512 bits or more
  for (int64_t shape_depth = k_min_depth; bits / shape_depth >= 1; shape_depth *= 2) {
    const int64_t shape_width = bits / shape_depth;
    const i128 blocks = ceil_div(depth, shape_depth) * ceil_div(width, shape_width);
    if (best < 0 || blocks < best) best = blocks;
  }
  return best;
}

// The logical size of a RAM atom: its own values, else its port A values; false without both.
bool logical_size(const CGA_INTERFACE& cga, const CDB_ATOM_NODE* atom, unsigned* width, unsigned* depth) {
  if (cga.get_uint_data(atom, CGA_UINT_LOGICAL_RAM_WIDTH, width) &&
      cga.get_uint_data(atom, CGA_UINT_LOGICAL_RAM_DEPTH, depth))
    return true;
  return cga.get_uint_data(atom, CGA_UINT_PORT_A_LOGICAL_RAM_WIDTH, width) &&
         cga.get_uint_data(atom, CGA_UINT_PORT_A_LOGICAL_RAM_DEPTH, depth);
}

}  // namespace

extern "C" int ramest_wrapper_sys_get_meab_estimate(const DEV_BASIC_INFO* basic_info, CDB_ATOM_NETLIST* netlist,
                                                    std::string /*revision_name*/) {
  const CGA_INTERFACE* cga = cga_current_interface();
  if (basic_info == nullptr || netlist == nullptr || cga == nullptr) return 0;
  const DEV_ELEMENT_DESC* desc = basic_info->get_element_by_enum(k_block_ram_kind);
  if (desc == nullptr || !desc->is_valid_int_enum(DEV_ELEMENT_DESC_INT_BITS)) return 0;
  const int64_t bits = desc->get_int_data(DEV_ELEMENT_DESC_INT_BITS);
  if (bits <= 0) return 0;

  std::unordered_set<unsigned> logical_rams_seen;
  i128 total = 0;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (atom == nullptr || !atom->is_ram() || atom->is_lutram()) continue;
    unsigned name = 0;
    if (cga->get_hdbid_data(atom, CGA_HDBID_LOGICAL_RAM_NAME, &name) && !logical_rams_seen.insert(name).second)
      continue;
    unsigned width = 0;
    unsigned depth = 0;
    if (!logical_size(*cga, atom, &width, &depth) || width == 0 || depth == 0) continue;
    total += blocks_for(bits, width, depth);
    if (total >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  }
  return static_cast<int>(total);
}
