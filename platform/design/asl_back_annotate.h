// Back-annotation: the placement of the loaded compiled design turned into assignments of the
// revision's settings (pin locations, device, family, node locations, delay chains).
#pragma once

// Overview
//   The design is the one loaded in the design root (KHD_ROOT) for the facade's revision; the
//   assignments go into the assignment manager's revision name space, in memory. The caller stores
//   them (ACF_REVISION_MANAGER::write_back_assignments):
//       if (asl_can_back_annotate(dir, revision, project, revision) == ASL_BACK_ANNOTATER::BA_SUCCESS &&
//           asl_back_annotate(dir, revision, project, revision, 0x1007) == ASL_BACK_ANNOTATER::BA_SUCCESS)
//         acf->get_revision_manager()->write_back_assignments(true, false);
//   `project_dir` is compared with the facade's directory as a full, normal path; `revision` with the
//   facade's revision; text A must be the facade's project name and text B its revision name.
//
// Mask bits (uint32_t; the constants platform::ASL_BA_* below):
//    0 (0x00001)  pin locations: every placed IO pad atom gets `set_location_assignment PIN_<pin>
//                 -to <pad>`, the package pin bonded to the pad of its block (a placed pad whose
//                 block has no bonded pad is an inconsistent placement, BA_BAD_PLACEMENT);
//    1 (0x00002)  the global DEVICE assignment: the chip entry's part;
//    2 (0x00004)  the global DEVICE_FAMILY assignment: the chip entry's user family's name;
//    3 (0x00008)  node locations of logic cells: LUT (LCELL, LCELL_COMB) and register (FF) atoms
//                 get their block's location name (`LE_COMB_X1_Y2_N3`);
//   12 (0x01000)  replace: an existing location (or device, family, delay-chain) assignment of the
//                 same target is updated to the new value. Without it an existing assignment of the
//                 variable and target is left alone and no second one is added;
//   14 (0x04000)  delay chains: each delay chain used by an input term of an IO atom (pad, input or
//                 output buffer) becomes an instance assignment on that atom, valued by the chain's
//                 index in decimal: chain kinds 2, 3, 4, 5 (TCO), 6, 7 and 9 give DELAY_CHAIN_2 ..
//                 DELAY_CHAIN_9 of the same number, kind 8 (pad to core) gives PAD_TO_CORE_DELAY.
//                 Written only for families with delay-chain support (below); the first term of an
//                 atom that uses a kind wins;
//   19 (0x80000)  RAM and DSP block locations: RAM (LUT-RAM included) and MAC atoms;
//   20 (0x100000) IO buffer locations: the placed input and output buffer atoms.
//   Any other bit: BA_INVALID_MASK and nothing changes.
//
// Family rules (from the family traits, dev_family_trait_sets.def):
//   - node locations (bits 3, 19, 20) need HAS_RCF_SUPPORT: the families whose placement the tool
//     chain can carry back as block-level constraints; otherwise BA_NODE_LOCATION_NOT_SUPPORTED;
//   - delay chains need HAS_BUFFER_BASED_IO: their IO buffers carry the chains.
//
// Targets are the atoms' hierarchy paths (blackbox names, then the atom's name, joined by "|"), with
// `*`, `?` and `\` escaped so that a name is never read as a wildcard. Records are made in the atom
// order of the netlist (FLATTEN walk), one per (variable, target). A run changes the name space only
// when all of it succeeds: a refused assignment undoes what the run did.

#include <cstdint>
#include <string>

struct ASL_BACK_ANNOTATER {
  enum BACK_ANNOTATION_STATUS {
    BA_INTERNAL_FAILURE = 0,  // a netlist fact this code cannot express (unknown delay-chain kind)
    BA_SUCCESS = 1,
    BA_NO_DESIGN = 2,   // no facade, another project or revision, or no loaded chip entry/netlist
    BA_NOT_PLACED = 3,  // the netlist has no placed atom
    BA_NODE_LOCATION_NOT_SUPPORTED = 4,
    BA_STORE_FAILED = 5,  // the name space refused an assignment; nothing was changed
    BA_INVALID_MASK = 6,
    BA_NO_SETTINGS = 7,    // the assignment manager has no revision name space
    BA_NO_DEVICE = 8,      // locations asked for, but the chip entry's device is not current
    BA_BAD_PLACEMENT = 9,  // an atom's location names no block of the device, or a pad without pin
  };
};

// BA_SUCCESS (1) when the design of that directory and revision is loaded with at least one placed
// atom and the assignment manager has the revision's settings; else the failure status.
int asl_can_back_annotate(const std::string& project_dir, const std::string& revision,
                          const std::string& text_a, const std::string& text_b);
// Adds or updates the assignments the mask asks for; a status as above.
int asl_back_annotate(const std::string& project_dir, const std::string& revision, const std::string& text_a,
                      const std::string& text_b, uint32_t mask);
// True when the loaded design has an IO atom with a delay chain and its family supports delay chains.
bool asl_supports_delay_chain_back_annotation(const std::string& project_dir, const std::string& revision,
                                              const std::string& text_a, const std::string& text_b);

namespace platform {
// The mask bits above.
inline constexpr uint32_t ASL_BA_PIN_LOCATIONS = 1u << 0;
inline constexpr uint32_t ASL_BA_DEVICE = 1u << 1;
inline constexpr uint32_t ASL_BA_DEVICE_FAMILY = 1u << 2;
inline constexpr uint32_t ASL_BA_LOGIC_LOCATIONS = 1u << 3;
inline constexpr uint32_t ASL_BA_REPLACE = 1u << 12;
inline constexpr uint32_t ASL_BA_DELAY_CHAINS = 1u << 14;
inline constexpr uint32_t ASL_BA_BLOCK_LOCATIONS = 1u << 19;
inline constexpr uint32_t ASL_BA_IO_BUFFER_LOCATIONS = 1u << 20;
inline constexpr uint32_t ASL_BA_ALL_BITS = ASL_BA_PIN_LOCATIONS | ASL_BA_DEVICE | ASL_BA_DEVICE_FAMILY |
                                            ASL_BA_LOGIC_LOCATIONS | ASL_BA_REPLACE | ASL_BA_DELAY_CHAINS |
                                            ASL_BA_BLOCK_LOCATIONS | ASL_BA_IO_BUFFER_LOCATIONS;

// Why the last call of this thread that did not succeed failed; "" after a success.
const std::string& asl_last_error();
}  // namespace platform
