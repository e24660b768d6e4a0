// The routing-constraints writer: collection of the placed signals of a netlist and the text of
// the <revision>.rcf file.
#include "platform/design/rcf_writer.h"

#include <strings.h>

#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_import_check.h"
#include "platform/design/khd_text.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

// Turns the placed part of an atom netlist into the text of a constraints file. Collecting walks
// the flattened netlist into a list of signals with their sinks, kept together with the netlist
// and device they came from. The text is then built from that stored state, and both write calls
// collect first, render second and replace the file last. A failure stores a message and returns
// false. Stored signals hold raw atom pointers, so the netlist and the device must still exist
// when the text is asked for.
constexpr int k_rcf_format_version = 1;

}  // namespace

// The false result lets a caller record the reason and leave in one statement; the check lambdas
// of the collection also use it as the last operand of a condition.
bool RCF_DRL_RCF_WRAPPER::fail(const std::string& why) {
  m_last_error = why;
  return false;
}

void RCF_DRL_RCF_WRAPPER::set_chip_entry(CDB_CHIP_DB_ENTRY* chip, int /*reserved*/) {
  m_chip = chip;
}

FIO_PATH RCF_DRL_RCF_WRAPPER::get_default_output_path() const {
  if (!KHD_ROOT::is_alive()) return FIO_PATH();
  const CMP_FACADE* facade = KHD_ROOT::get().get_facade();
  if (facade == nullptr) return FIO_PATH();
  return facade->get_project_dir().join(FIO_PATH(platform::khd_rcf_file_name(facade->get_revision_name())));
}

// In RTL mode the hierarchical path gets the root netlist's name in front: root "top" and path
// "core|reg" give "top|core|reg". The collection's name check calls this too, so it judges the
// same string that is written.
std::string RCF_DRL_RCF_WRAPPER::name_of(const CDB_ATOM_NODE* atom) const {
  if (!m_rtl_names) return atom->get_name();
  CDB_ATOM_NETLIST* root = atom->get_parent_netlist()->get_root();
  return root->get_name() + "|" + atom->get_string_hpath();
}

// Needs m_device, which a successful collection sets; to_text() tests it before coming here.
std::string RCF_DRL_RCF_WRAPPER::location_name(unsigned global_id) const {
  return m_device->get_die_info()->get_location_name(global_id);
}

bool RCF_DRL_RCF_WRAPPER::collect_routing_constraints(CDB_ATOM_NETLIST* netlist, bool /*reserved_flag*/,
                                                      int /*reserved_level*/) {
  // Dropping the old result first means that a collection that fails leaves to_text() empty,
  // instead of describing the netlist of an earlier run.
  m_signals.clear();
  m_netlist = nullptr;
  if (netlist == nullptr) return fail("no netlist to collect routing constraints from");
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return fail("netlist \"" + netlist->get_name() + "\": no device is current");
  // Part names are compared only when the chip entry holds another device object and names a part.
  // Two device objects of the same part pass, and case does not count.
  if (m_chip != nullptr && m_chip->get_device() != device && !m_chip->get_part_name().empty() &&
      strcasecmp(device->get_basic_info()->get_part_name().c_str(), m_chip->get_part_name().c_str()) != 0) {
    return fail("netlist \"" + netlist->get_name() + "\": the current device is of part \"" +
                device->get_basic_info()->get_part_name() + "\", not of the chip entry's part \"" +
                m_chip->get_part_name() + "\"");
  }
  const DEV_DIE_INFO* die = device->get_die_info();
  auto check_place = [&](const CDB_ATOM_NODE* atom) {
    // The index must resolve to a block of the die, and that block must be of the element the atom
    // says it stands on; either mismatch ends the whole collection.
    const DEV_PLACE_BLOCK* block = die->get_block(atom->get_location_index());
    if (block != nullptr && block->element == atom->get_location_element()) return true;
    return fail("atom \"" + atom->get_string_hpath() + "\" is placed at " +
                std::to_string(atom->get_location_index()) + ", which is no block of its element in device " +
                device->get_basic_info()->get_device_name());
  };
  // The name the file gives the atom must fit on its line; in RTL dump mode that is its path.
  auto check_name = [&](const CDB_ATOM_NODE* atom) {
    const CDB_NAME_PIECES name = atom->get_name_pieces();
    const bool clean = m_rtl_names ? platform::is_clean_text(name_of(atom))
                                   : platform::is_clean_text(name.prefix) && platform::is_clean_text(name.leaf);
    return clean || fail(platform::khd_control_character_name_text(*atom));
  };

  // Gathered in a local list and moved to the member after the last check, so an early return
  // leaves no half-filled collection.
  std::vector<SIGNAL> signals;
  bool any_placed = false;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!atom->is_placed()) continue;
    // Set before the outputs are looked at: a netlist whose placed atoms drive no placed sink
    // still succeeds, with an empty signal list, and its text is just the header lines.
    any_placed = true;
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
      const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
      if (oterm == nullptr || oterm->is_empty_slot() || !oterm->has_fanout(CDB_TRAVERSE::FLATTEN)) continue;
      SIGNAL signal{atom, oterm->get_port_type(), oterm->get_literal_index(), atom->get_location_index(), {}};
      for (auto it = oterm->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN), end = oterm->end_iterm_fanout();
           it != end; ++it) {
        const CDB_ATOM_ITERM* sink = *it;
        const CDB_ATOM_NODE* sink_atom = sink->get_my_node();
        if (!sink_atom->is_placed()) continue;
        if (!check_place(sink_atom) || !check_name(sink_atom)) return false;
        signal.sinks.push_back(
            {sink_atom, sink->get_port_type(), sink->get_index(), sink_atom->get_location_index(),
             sink->has_delay_chain() ? sink->get_delay_chains() : std::vector<std::pair<int, int>>{}});
      }
      // The source is checked after its sinks, once the signal is known to be kept. A source
      // without placed sinks is not written as a signal, so its location and name are not tested
      // here.
      if (signal.sinks.empty()) continue;
      if (!check_place(atom) || !check_name(atom)) return false;
      signals.push_back(std::move(signal));
    }
  }
  if (!any_placed) return fail("netlist \"" + netlist->get_name() + "\" has no placed atom");
  m_signals = std::move(signals);
  m_netlist = netlist;
  m_device = device;
  m_last_error.clear();
  return true;
}

// Writes five header lines, then one line per signal followed by one per sink, so a signal with
// two sinks adds three lines. Delay chains extend the line of their sink. Without a successful
// collection the text is empty.
std::string RCF_DRL_RCF_WRAPPER::to_text() const {
  if (m_netlist == nullptr || m_device == nullptr) return std::string();
  std::string text = "rcf_format " + std::to_string(k_rcf_format_version) + "\n";
  text += "design " + platform::quote_word(m_netlist->get_root()->get_name()) + "\n";
  text += "part " + platform::quote_word(m_device->get_basic_info()->get_part_name()) + "\n";
  text += "device " + platform::quote_word(m_device->get_basic_info()->get_device_name()) + "\n";
  // The name mode is read again here, after the collection used it to check the names, so it must
  // not change between the two steps.
  text += m_rtl_names ? "names rtl\n" : "names atom\n";
  for (const SIGNAL& signal : m_signals) {
    // Ports are stored as plain integers in both records; the role decides the enumeration they
    // are cast back to, output types for a signal and input types for a sink.
    text += "signal " + platform::quote_word(name_of(signal.atom)) + " " +
            dsym_enum_text(static_cast<DB_OUTPUT_PORT_TYPE>(signal.port)) + " " +
            std::to_string(signal.index) + " " + location_name(signal.location) + "\n";
    for (const SINK& sink : signal.sinks) {
      text += "sink " + platform::quote_word(name_of(sink.atom)) + " " +
              dsym_enum_text(static_cast<DB_INPUT_PORT_TYPE>(sink.port)) + " " + std::to_string(sink.index) +
              " " + location_name(sink.location);
      for (const auto& [kind, index] : sink.delay_chains) {
        text += " delay_chain " + dsym_enum_text(static_cast<DB_DELAY_CHAIN_TYPE>(kind)) + " " +
                std::to_string(index);
      }
      text += "\n";
    }
  }
  return text;
}

bool RCF_DRL_RCF_WRAPPER::write_all_routing_constraints_to_file(const std::string& path, bool /*reserved_a*/,
                                                                int /*reserved_level*/,
                                                                CDB_ATOM_NETLIST* netlist,
                                                                bool /*reserved_b*/) {
  // Collected again: placement changes do not show in the netlist's edit cookie, and a walk is
  // cheap next to the write.
  if (!collect_routing_constraints(netlist, false, 0)) {
    // Puts the path before the collection's own message: "a.rcf" with a null netlist gives "a.rcf:
    // not written: no netlist to collect routing constraints from".
    m_last_error = path + ": not written: " + m_last_error;
    return false;
  }
  std::string error;
  if (!platform::write_file_atomic(path, to_text(), &error)) return fail(error);
  m_last_error.clear();
  return true;
}

bool RCF_DRL_RCF_WRAPPER::write_all_routing_constraints_to_file(const platform::DIR_HANDLE& dir,
                                                                const std::string& name,
                                                                CDB_ATOM_NETLIST* netlist) {
  if (!collect_routing_constraints(netlist, false, 0)) {
    // The joined path serves the message only; the write below goes through the directory handle
    // and the bare name.
    m_last_error = dir.path_of(name) + ": not written: " + m_last_error;
    return false;
  }
  std::string error;
  if (!platform::write_file_atomic(dir, name, to_text(), &error)) return fail(error);
  m_last_error.clear();
  return true;
}

// The write calls do not set the written path, so the caller reports the outcome here; a failed
// run also clears the path of an earlier one.
void RCF_DRL_RCF_WRAPPER::complete(bool ok, const std::string& path) {
  m_written_path = ok ? path : std::string();
}

std::unique_ptr<RCF_DRL_RCF_WRAPPER> rcf_drl_rcf_wrapper_factory() {
  return std::make_unique<RCF_DRL_RCF_WRAPPER>();
}
