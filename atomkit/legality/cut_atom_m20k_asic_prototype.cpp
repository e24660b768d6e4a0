// The ASIC-prototype (emulation) restrictions of the Pelgar M20K check: what the emulation flow's
// readback and writeback support (no ECC, no coherent read, three depth-by-width shapes, logical
// widths equal to data widths, unregistered outputs), posted as errors or as downgraded warnings.
#include <string>

#include "atomkit/legality/cut_atom_m20k_legality.h"
#include "cut_acf_assignment_util.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_names.h"

namespace {

// The shapes readback and writeback support: depth 512 by 40, 1024 by 20, 2048 by 10.
bool supported_shape(unsigned depth, unsigned width) {
  // Each shape holds 20480 bits (512 x 40, 1024 x 20, 2048 x 10), but the pairs are matched
  // exactly, so 512 by 20 is not supported although it is smaller.
  return (depth == 512 && width == 40) || (depth == 1024 && width == 20) || (depth == 2048 && width == 10);
}

std::string hierarchy_path(const CDB_ATOM_NODE* atom) {
  // An atom without an instance name falls back to its own path string, so the messages still say
  // where it is.
  if (const HDB_INSTANCE_NAME* name = platform::cut_get_atom_iname(atom)) return name->get_hierarchy_path();
  return atom->get_string_hpath();
}

}  // namespace

// Once past the switch and the size test, the rules run one after another without an early exit,
// so one atom can draw several findings. The verdict goes into impl.m_legal, which is only ever
// lowered here.
void cut_m20k_pelgar_asic_prototype_rules(CUT_ATOM_LEGALITY_IMPL& impl, const CUT_M20K_STATE& s) {
  static const platform::CFG_CACHED_BOOL asic_prototype("legality_check_for_asic_prototype", false);
  static const platform::CFG_CACHED_BOOL downgrade("downgrade_emulation_legality_to_warning", true);
  if (!asic_prototype.get()) return;
  const bool warn = downgrade.get();
  CDB_ATOM_NODE* atom = s.atom;
  using SIZE = CUT_RAM_UTIL::SIZE;
  // The shape and width rules below need the logical depth and width of both ports, so a cell that
  // lacks one of them is not taken further.
  if (cut_m20k_lacks_sizes(impl, atom, CDB_RAM_PORT_BOTH, {SIZE::logical_depth, SIZE::logical_width})) return;
  const std::string path = hierarchy_path(atom);
  // A message limit is passed on only for downgraded findings; errors, or a limit that is not set,
  // pass 0.
  const int limit = warn && impl.m_message_limit ? *impl.m_message_limit : 0;
  // An error form makes the atom illegal; a downgraded warning leaves it legal.
  auto post = [&](MSG_POST* msg) {
    // The verdict follows the type of the message itself, so the rules below need not repeat the
    // choice between error and warning.
    if (msg->get_type() == MSG_TYPE_ERROR) impl.m_legal = false;
    cut_m20k_post_warning(impl, atom, msg, limit);
  };

  if (s.a.is_set(CDB_RAM_ECC) || s.b.is_set(CDB_RAM_ECC)) {
    // The cast makes MSG_POST* the common type of both arms, whatever pointer types the two
    // factories return.
    post(warn ? static_cast<MSG_POST*>(make_WCUT_WARNING_RAM_EMULATION_ECC_NOT_SUPPORTED(path))
              : make_ECUT_RAM_EMULATION_ECC_NOT_SUPPORTED(path));
  }
  if (CUT_RAM_UTIL::get_enable_coherent_read(atom) == CDB_ENABLE_COHERENT_READ_TRUE) {
    post(warn ? static_cast<MSG_POST*>(make_WCUT_WARNING_RAM_EMULATION_COHERENT_READ_NOT_SUPPORTED(path))
              : make_ECUT_RAM_EMULATION_COHERENT_READ_NOT_SUPPORTED(path));
  }
  struct PORT {
    CDB_RAM_PORT_ENUM port;
    const char* label;
  };
  for (const PORT& p : {PORT{CDB_RAM_PORT_A, "Port A configuration:"}, PORT{CDB_RAM_PORT_B, "Port B configuration:"}}) {
    const unsigned depth = CUT_RAM_UTIL::get_logical_depth(atom, p.port);
    const unsigned width = CUT_RAM_UTIL::get_logical_width(atom, p.port);
    if (supported_shape(depth, width)) continue;
    const long long w = width;
    const long long d = depth;
    // The message takes width before depth, the reverse of the argument order of supported_shape.
    post(warn ? static_cast<MSG_POST*>(make_WCUT_WARNING_RAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED(p.label, w, d, path))
              : make_ECUT_RAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED(p.label, w, d, path));
  }
  struct WIDTHS {
    CDB_RAM_PORT_ENUM port;
    const char* logical;
    const char* data;
  };
  for (const WIDTHS& p : {WIDTHS{CDB_RAM_PORT_B, "port_b_logical_ram_width", "port_b_data_width"},
                          WIDTHS{CDB_RAM_PORT_A, "port_a_logical_ram_width", "port_a_data_width"}}) {
    // A logical width of 8 held in a data width of 10 is a finding, even though the data fits.
    if (CUT_RAM_UTIL::get_logical_width(atom, p.port) == CUT_RAM_UTIL::get_data_width(atom, p.port)) continue;
    post(warn ? static_cast<MSG_POST*>(make_WCUT_WARNING_RAM_EMULATION_LOGICAL_WIDTH_NOT_SAME_WITH_DATA_WIDTH(p.logical, p.data))
              : make_ECUT_RAM_EMULATION_LOGICAL_WIDTH_NOT_SAME_WITH_DATA_WIDTH(p.logical, p.data));
  }
  struct OUTPUT {
    const CDB_RAM_FLAG_SET* flags;
    const char* parameter;
  };
  // The entries point at the flag sets inside s, so nothing is copied.
  for (const OUTPUT& o : {OUTPUT{&s.b, "port_b_dataout"}, OUTPUT{&s.a, "port_a_dataout"}}) {
    // The unregistered output is the supported case, so a port is reported when its flag is set.
    if (!o.flags->is_set(k_m20k_output_registered)) continue;
    post(warn ? static_cast<MSG_POST*>(make_WCUT_WARNING_RAM_EMULATION_DATAOUT_NOT_REGISTERED(o.parameter, path))
              : make_ECUT_RAM_EMULATION_DATAOUT_NOT_REGISTERED(o.parameter, "M20K", path));
  }
}
