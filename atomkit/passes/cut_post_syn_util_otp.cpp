// OTP resolution after synthesis. No atom of this system is an OTP atom: the pass checks that a
// compilation with a chip is attached, walks the chip's netlist without selecting anything, and
// under its debug switch dumps the netlist and checks the output buffers. It never edits a netlist.
#include <string>

#include "cut_atom_dumper.h"
#include "cut_debug.h"
#include "cut_post_syn_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

// Read afresh at each use.
bool debug_switch_on() {
  return static_cast<bool>(cfg_is_on("scl_resolve_otp_conversion_with_counter_debug", false));
}

// The attached compilation's facade; `need_chip` also asks for its chip entry.
CMP_FACADE* attached_facade(CDB_CHIP_DB_ENTRY** chip, bool need_chip) {
  KORVAN_ASSERT_MODULE_TEXT(KHD_ROOT::is_alive(), "CUT", "facade_util != NULL");
  CMP_FACADE* facade = KHD_ROOT::get().get_facade();
  KORVAN_ASSERT_MODULE_TEXT(facade != nullptr, "CUT", "facade != NULL");
  KORVAN_ASSERT_MODULE_TEXT(facade->get_hdb() != nullptr, "CUT", "db_entries");
  *chip = kcu_get_chip_entry(facade);
  if (need_chip) KORVAN_ASSERT_MODULE_TEXT(*chip != nullptr, "CUT", "chip_entry");
  return facade;
}

// The search for OTP atoms: none qualifies. Returns the number converted (0).
int search_otp_atoms(bool* found) {
  *found = false;
  cut_debug_line(" Dump this way ");
  CDB_CHIP_DB_ENTRY* chip = nullptr;
  attached_facade(&chip, true);
  CDB_ATOM_NETLIST* chip_netlist = chip->get_atom_netlist();
  if (debug_switch_on()) {
    CUT_ATOM_DUMPER dumper(chip);
    dumper.dump_atom_netlist(FIO_PATH("cut_dump_netlist_before_searching_otp_atom"), chip_netlist, true,
                             true);
  }
  if (chip_netlist != nullptr) {
    for (const CDB_ATOM_NODE* atom : chip_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      KORVAN_ASSERT_MODULE_TEXT(atom != nullptr, "CUT", "*atom_iter != 0");
    }
  }
  return 0;
}

}  // namespace

void cut_resolve_otp(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM /*family*/) {
  CDB_CHIP_DB_ENTRY* chip = nullptr;
  CMP_FACADE* facade = attached_facade(&chip, false);
  const std::string name = facade->get_revision_name();
  cut_debug_line(" Dumping atoms ");
  CUT_ATOM_DUMPER dumper(chip);
  if (debug_switch_on()) {
    dumper.dump_current_atom_netlist(FIO_PATH(name + ".post_syn_otp_resolve_netlist_before_emulate"), true,
                                     true);
    cut_debug_line("Finished dumping atom");
  }
  bool found = false;
  search_otp_atoms(&found);
  if (debug_switch_on() && netlist != nullptr) {
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      if (!atom->is_io_obuf()) continue;
      const HDB_INSTANCE_NAME* atom_name = atom->get_instance_name();
      cut_debug_line(" io obuf found! : %s ", atom_name != nullptr
                                                  ? atom_name->get_short_hpath(HDB_HPATH_FULL)
                                                  : atom->get_string_hpath());
      const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(DB_BUFFER_OUT, 0);
      KORVAN_ASSERT_MODULE_TEXT(out != nullptr && out->get_first_fanout(CDB_TRAVERSE::FLATTEN) != nullptr,
                                "CUT", "atom_obuf_iterm !=0");
    }
  }
  cut_debug_line(" Creating FV lcell ");
  if (debug_switch_on()) {
    dumper.dump_current_atom_netlist(FIO_PATH(name + ".post_syn_otp_resolve_netlist"), true, true);
  }
}

CDB_ATOM_NODE* cut_resolve_otp_ff_atom_factory(DEV_FAMILY_ENUM /*family*/) {
  return nullptr;
}
