// The placement-block hierarchy of a die: which block holds which, up to the top-level blocks that no
// block holds. A view over the die's blocks (DEV_DIE_INFO), read from the device file's "die"
// section; the device-graph view of the die hands it out.
#pragma once

// Overview
//   const PVKN_DIE_INFO* die = device->get_pvkn_die_info();          // null: no routing data
//   const PVKN_PLACE_BLOCK_HIERARCHY_INFO* tree = die->get_place_info()->get_place_block_hierarchy_info();
//   unsigned lab = tree->get_top_level_block_gid(ff);   // the LAB that holds a register, through
//                                                        // the blocks between them
//   unsigned up = tree->get_parent_block_gid(ff);       // DEV_ILLEGAL_GLOBAL_ID for a top-level block
//
// Invariants
//   - a parent block has a smaller global id than its sub-blocks (the device reader checks it), so
//     every walk upward ends, within the depth of the hierarchy;
//   - the view keeps nothing of its own and lives as long as the die.

#include "platform/device/dev_device.h"

class PVKN_PLACE_BLOCK_HIERARCHY_INFO {
 public:
  explicit PVKN_PLACE_BLOCK_HIERARCHY_INFO(const DEV_DIE_INFO* die) : m_die(die) {}
  // The block that directly holds the block; DEV_ILLEGAL_GLOBAL_ID for a top-level block and for an
  // id that is no block of the die.
  unsigned get_parent_block_gid(unsigned gid) const {
    const DEV_PLACE_BLOCK* block = m_die->get_block(gid);
    return block != nullptr ? block->parent : DEV_ILLEGAL_GLOBAL_ID;
  }
  // The outermost block that holds the block: the block itself when no block holds it;
  // DEV_ILLEGAL_GLOBAL_ID for an id that is no block of the die.
  unsigned get_top_level_block_gid(unsigned gid) const {
    const DEV_PLACE_BLOCK* block = m_die->get_block(gid);
    if (block == nullptr) return DEV_ILLEGAL_GLOBAL_ID;
    // Each step goes to a smaller id (a parent comes before its sub-blocks), so the walk ends.
    while (block->parent != DEV_ILLEGAL_GLOBAL_ID) {
      gid = block->parent;
      block = m_die->get_block(gid);
    }
    return gid;
  }

 private:
  const DEV_DIE_INFO* m_die;
};
