// A netlist text that loads is a design every stage of the library runs on: the legality checker with
// the DSP rule lists of each family that has them (the family's typical device current), the DSP,
// PLL, clock-buffer, IO, CDR and clock-path (CPA) utilities, the whole-netlist passes, the readable
// dump and the report counters. None of them may end the process or ask for more memory than the
// fuzzer allows, whatever the file holds; what they cannot handle they report as messages.
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "atomkit/include/cut_atom_counter.h"
#include "atomkit/include/cut_atom_dumper.h"
#include "atomkit/include/cut_atom_io.h"
#include "atomkit/include/cut_atom_legality.h"
#include "atomkit/include/cut_cdr_util.h"
#include "atomkit/include/cut_clkbuf_util.h"
#include "atomkit/include/cut_lcell_util.h"
#include "atomkit/include/cut_pll_util.h"
#include "atomkit/include/cut_post_syn_util.h"
#include "atomkit/include/cut_rpt_atom_stats.h"
#include "atomkit/include/cut_rpt_utility.h"
#include "atomkit/include/cut_util.h"
#include "atomkit/lcell/cut_lcell_self_test.h"
#include "fuzz/fuzz_internal_errors.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/netlist_queries.h"
#include "fuzz/stages_clock.h"
#include "fuzz/stages_dsp.h"
#include "fuzz/stages_io.h"
#include "fuzz/stages_lcell.h"
#include "fuzz/stages_legality.h"
#include "fuzz/stages_subgraph.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/ktl_containers.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"

namespace {

constexpr int k_cmu_clock_divider = 10492;

// The CDR and clock-path utilities, with the design's family current (the clock buffers and PLL
// paths run in the clock stage under every family).
void run_clock_utilities(const std::vector<CDB_ATOM_NODE*>& atoms) {
  std::vector<CDB_ATOM_NODE*> pads;
  for (CDB_ATOM_NODE* atom : atoms) {
    bool shared = false;
    (void)CUT_CDR_UTIL::is_hssi_differential_pin(atom, &shared);
    (void)CUT_CDR_UTIL::is_hssi_differential_pin_pre_dravon(atom, &shared);
    (void)cut_get_dev_elements_of_wys_type(atom->get_wysiwyg_type());
    if (atom->is_pin()) (void)CUT_UTIL::is_jtag_pin(atom);
    (void)CUT_CDR_UTIL::get_cmu_atom(atom);
    (void)CUT_CDR_UTIL::is_ost2vhr_reconfig_connected(atom);
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
      const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
      if (oterm->is_empty_slot()) continue;
      // The period query takes CMU clock dividers only (WYSIWYG primitive 10492).
      if (atom->get_wysiwyg_type() == k_cmu_clock_divider)
        (void)CUT_CDR_UTIL::cmuclk_div_get_output_period(atom, oterm->get_port_type());
    }
    if (atom->is_io_pad()) pads.push_back(atom);
  }
  KTL_HASH_SET_LITE<CDB_ATOM_NODE*> end_points;
  (void)CUT_ATOM_IO::add_core_atoms_for_cpa_analysis(pads, end_points);
}

// The report counters, the results report and the SEU counters, with the family's typical device
// current.
void run_reports(CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM family) {
  const platform::fuzz::SCOPED_KEPT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(family));
  const CUT_RPT_ATOM_STATS stats(&netlist, family);
  (void)stats.get_total_used_alut_count();
  (void)CUT_RPT_UTILITY::get_logic_elements_used(&netlist);
  (void)CUT_RPT_UTILITY::get_user_pins_used(&netlist);
  (void)CUT_RPT_UTILITY::get_user_pins_used_synth(&netlist);
  cut_report_results(&netlist, family, true);
  std::string key;
  (void)CUT_RPT_UTILITY::get_ram_bits_used(&netlist, &key);
  (void)CUT_RPT_UTILITY::get_registers_used(&netlist);
  (void)CUT_RPT_UTILITY::get_dsp_mac_elements_used(&netlist);
  (void)CUT_RPT_UTILITY::get_dsp_atoms_reg_pack_stats(&netlist);
  (void)CUT_RPT_UTILITY::get_recoverable_dsp_count_by_dense_merging(&netlist);
  platform::fuzz::run_seu_counters(netlist, family);
}

void run_stages(CDB_ATOM_NETLIST& netlist) {
  std::vector<CDB_ATOM_NODE*> atoms;
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    atoms.push_back(atom);
  }

  const DEV_FAMILY_ENUM family = platform::fuzz::family_of(netlist);
  platform::CGA_SCOPED_FAMILY cga(family);
  run_clock_utilities(atoms);
  run_reports(netlist, family);
  platform::fuzz::run_dsp_family_free(atoms);
  platform::fuzz::run_lcell_family_free(atoms);

  // Every exported query of the areas a tool asks on a loaded design, under every family.
  platform::fuzz::for_each_family([&](DEV_FAMILY_ENUM each) {
    platform::fuzz::run_io_stage(netlist, atoms, each);
    platform::fuzz::run_clock_stage(netlist, atoms, each);
    platform::fuzz::run_dsp_stage(netlist, atoms, each);
    platform::fuzz::run_lcell_stage(netlist, atoms, each);
    platform::fuzz::run_legality_stage(netlist, atoms, each);
    platform::fuzz::run_subgraph_stage(netlist, atoms, each);
  });

  std::ostringstream dump;
  CUT_ATOM_DUMPER dumper(static_cast<const CDB_ATOM_NETLIST*>(&netlist));
  for (CDB_ATOM_NODE* atom : atoms) dumper.dump_atom(dump, atom);

  // The passes that change the netlist come last: the unused pins removed, the names made unique.
  cut_remove_unused_pins(&netlist);
  cut_sanity_check_atom_names(&netlist);
  platform::fuzz::run_lcell_edits(netlist);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  platform::fuzz::keep_every_family_device();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return platform::fuzz::run_on_loaded_netlist(data, size,
                                               [](CDB_ATOM_NETLIST& netlist) { run_stages(netlist); });
}
