// A netlist snapshot file that loads is a design the tools run on: latch information, the latch
// checks, the equation file, parameter lists, parameter-setting instance texts, the legality checker,
// the RAM accessors, statistics, packing and LUTRAM conversion test, the clean-up queries, the IO utility's
// queries on IO cells (asking first for the attributes its getters take as given) and the subgraph
// document of the whole netlist must take whatever a loaded file holds, reporting what they cannot
// handle as messages, never ending the process with an internal error. The queries that take an
// atom's or an output's instance name run last (fuzz/stages_names.h), with assignments on every name.
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "atomkit/include/cut_atom_dnz_instance_writer.h"
#include "atomkit/include/cut_atom_io.h"
#include "atomkit/include/cut_atom_legality.h"
#include "atomkit/include/cut_atom_netlist_subgraph_import_export_utility.h"
#include "atomkit/include/cut_eqn_util.h"
#include "atomkit/include/cut_latches.h"
#include "atomkit/include/cut_misc.h"
#include "atomkit/include/cut_parameter_util.h"
#include "atomkit/include/cut_ram_packing_checker.h"
#include "atomkit/include/cut_ram_util.h"
#include "atomkit/include/cut_util.h"
#include "fuzz/fuzz_internal_errors.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/netlist_queries.h"
#include "fuzz/stages_names.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_connection_graph.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"

namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;
using platform::fuzz::family_of;
using platform::fuzz::run_io_queries;

namespace {

// The RAM accessors on a RAM or LUTRAM atom, without asking first: every size of both ports and
// every uNOC number that the atom's type has (one the atom holds no value of is reported and reads
// 0), every setting with a default, the physical control ports of its terms, its slice information
// and its place among the device's RAM blocks.
void run_ram_queries(const CDB_ATOM_NODE* atom) {
  using SIZE = CUT_RAM_UTIL::SIZE;
  using GETTER = unsigned (*)(const CDB_ATOM_NODE*, CDB_RAM_PORT_ENUM);
  static const std::pair<SIZE, GETTER> k_sizes[] = {
#define CUT_RAM_SPLIT_UINT(name, split) {SIZE::name, &CUT_RAM_UTIL::get_##name},
#define CUT_RAM_PER_PORT_UINT(name, id_a, id_b, failure) {SIZE::name, &CUT_RAM_UTIL::get_##name},
#define CUT_RAM_ENUM(name, type, id, fallback)
#define CUT_RAM_OPTIONAL_UINT(name, id)
#define CUT_RAM_UNOC_UINT(name, id)
#include "atomkit/include/cut_ram_accessors.def"
#undef CUT_RAM_SPLIT_UINT
#undef CUT_RAM_PER_PORT_UINT
#undef CUT_RAM_ENUM
#undef CUT_RAM_OPTIONAL_UINT
#undef CUT_RAM_UNOC_UINT
  };
  for (const CDB_RAM_PORT_ENUM port : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
    for (const auto& [size, getter] : k_sizes) {
      // A size the atom holds is read; one it lacks is read where its type has it (asking for a
      // parameter the type does not have is the caller's misuse).
      const std::string missing = CUT_RAM_UTIL::get_missing_size(atom, port, {size});
      if (!missing.empty() && !platform::cga_is_defined(atom->get_atom_type(), platform::CGA_KIND_UINT,
                                                        platform::cga_id_from_name(platform::CGA_KIND_UINT, missing)))
        continue;
      (void)getter(atom, port);
    }
    (void)CUT_RAM_UTIL::get_ram_mode(atom, port);
    (void)CUT_RAM_UTIL::get_physical_port_core_clock_enable(atom, port);
    (void)CUT_RAM_UTIL::get_physical_output_port_clear(atom, port);
  }
#define CUT_RAM_SPLIT_UINT(name, split)
#define CUT_RAM_PER_PORT_UINT(name, id_a, id_b, failure)
#define CUT_RAM_ENUM(name, type, id, fallback) (void)CUT_RAM_UTIL::get_##name(atom);
#define CUT_RAM_OPTIONAL_UINT(name, id) (void)CUT_RAM_UTIL::get_##name(atom);
#define CUT_RAM_UNOC_UINT(name, id)                                                       \
  if (platform::cga_is_defined(atom->get_atom_type(), platform::CGA_KIND_UINT, id)) { \
    (void)CUT_RAM_UTIL::get_##name(atom);                                            \
    (void)CUT_RAM_UTIL::get_##name##_or_default(atom);                               \
  }
#include "atomkit/include/cut_ram_accessors.def"
#undef CUT_RAM_SPLIT_UINT
#undef CUT_RAM_PER_PORT_UINT
#undef CUT_RAM_ENUM
#undef CUT_RAM_OPTIONAL_UINT
#undef CUT_RAM_UNOC_UINT
  (void)CUT_RAM_UTIL::get_target_block_type(atom);
  (void)CUT_RAM_UTIL::get_content_view(atom);
  (void)CUT_RAM_UTIL::get_bist_ena(atom);
  (void)CUT_RAM_UTIL::get_content(atom);
  (void)CUT_RAM_UTIL::get_mif_filename(atom);
  (void)CUT_RAM_UTIL::get_eccstatus_width(atom);
  (void)CUT_RAM_UTIL::get_ram_mode(atom);
  (void)CUT_RAM_UTIL::get_lp_fmax(atom);
  (void)CUT_RAM_UTIL::is_dual_port_ram_using_dual_clocks(atom);
  (void)CUT_RAM_UTIL::get_unoc_beats_value(atom);
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
    if (iterm->is_empty_slot()) continue;
    (void)CUT_RAM_UTIL::get_physical_port_clock(atom, iterm->get_port_type());
    (void)CUT_RAM_UTIL::get_physical_port_clock_enable(atom, iterm->get_port_type());
    (void)CUT_RAM_UTIL::get_hv_physical_port_clock_enable(atom, iterm->get_port_type());
    (void)CUT_RAM_UTIL::get_physical_port_clear(atom, iterm->get_port_type());
    (void)CUT_RAM_UTIL::is_skipping_iterm(iterm);
    if (iterm->get_port_type() == DB_CLOCK0 || iterm->get_port_type() == DB_CLOCK1)
      (void)CUT_RAM_UTIL::m20k_clock_source_is_clean(iterm);
  }
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
    if (oterm->is_empty_slot()) continue;
    (void)CUT_RAM_UTIL::get_physical_port_clock(atom, oterm->get_port_type());
    (void)CUT_RAM_UTIL::get_physical_port_clock_enable(atom, oterm->get_port_type());
    (void)CUT_RAM_UTIL::get_physical_port_clear(atom, oterm->get_port_type());
    // A LUTRAM keeps its slices in an attribute of its own.
    if (atom->is_lutram()) {
      (void)CUT_LUTRAM_UTIL::get_slice_info(*atom, *oterm);
    } else {
      (void)CUT_RAM_UTIL::get_slice_info(atom, oterm);
    }
  }
  if (const DEV_DEVICE* device = DMGR_UTILITY::get_current_device()) {
    (void)CUT_RAM_UTIL::get_ram_uid_location(device, atom);
  }
}

// The RAM statistics, slice packing and LUTRAM conversion test, the clean-up queries and the
// legality checker, with the family's typical device current as in a compilation (placements and
// parts are read from it).
void run_design_queries(CDB_ATOM_NETLIST& netlist, const std::vector<CDB_ATOM_NODE*>& atoms,
                        DEV_FAMILY_ENUM family) {
  const int part = DEV_PART_MANAGER().get_typical_part_of(family);
  const platform::fuzz::SCOPED_KEPT_DEVICE device(part);
  const CUT_RAM_CHECKER_ATOM_PACKAGER packager(family);
  CUT_ATOM_LEGALITY legality(family);
  legality.set_dont_post_error_messages(true);
  HDB_NAMESPACE* name_space = netlist.get_namespace();
  for (CDB_ATOM_NODE* atom : atoms) {
    if (atom->is_ram() || atom->is_lutram()) run_ram_queries(atom);
    if (atom->is_ram()) {
      (void)CUT_RAM_UTIL::get_num_rambits(atom);
      (void)CUT_RAM_UTIL::get_emulated_ratio(atom);
      (void)CUT_RAM_UTIL::is_intrinsic_rom(atom);
      for (const CDB_RAM_PORT_ENUM port : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
        (void)CUT_RAM_UTIL::get_write_mode(atom, port);
        (void)CUT_RAM_UTIL::get_same_port_flow_thru(atom, port);
      }
      CUT_RAM_PACKING_CHECKER_SLICE_INFO info;
      (void)packager.package_atom_data(atom, &info);
      e_CUT_LUTRAM_CONVERSION_FAILURE_REASON reason = LUTRAM_CONVERSION_FAILURE_NONE;
      (void)CUT_RAM_UTIL::ram_slice_can_convert_to_lutram(atom, &reason);
    }
    (void)cut_atom_node_should_be_kept(atom);
    if (atom->is_lcell_comb()) {
      for (const bool single : {false, true}) {
        (void)cut_is_removable_wire_lut(atom, name_space, single);
        (void)cut_is_removable_inverter_lut(atom, name_space, single);
      }
    }
    if (atom->is_ff()) (void)cut_can_remap_vcc_sload_and_adatasdata_to_datain(atom);
    // The legality checker again, now that the device's parts and placements can be read.
    if (!atom->has_kind(CDB_KIND_GENERIC)) (void)legality.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER);
    for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
      const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
      if (iterm->is_empty_slot()) continue;
      (void)cut_atom_iterm_is_constant(iterm);
      (void)cut_atom_iterm_is_gnd(iterm);
    }
  }
}

void run_tools(CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM family) {
  platform::CGA_SCOPED_FAMILY scoped(family);
  CGA_INTERFACE* cga = scoped.get();
  std::vector<CDB_ATOM_NODE*> atoms;
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) atoms.push_back(atom);

  for (CDB_ATOM_NODE* atom : atoms) (void)cut_get_atom_latch_info(atom);
  (void)cut_sanity_check_latch_info(&netlist, true);

  std::ostringstream text;
  std::ostringstream html;
  cut_write_netlist_equations(netlist, CUT_EQN_WRITE_SETTINGS{family, true},
                              CUT_EQN_FILE_STREAMS{&text, &html});

  CUT_UTIL util(family, nullptr);
  CUT_PARAMETER_UTIL params(&util);
  CUT_ATOM_DNZ_INSTANCE_WRITER dnz(family);
  CUT_ATOM_LEGALITY legality(family);
  legality.set_dont_post_error_messages(true);
  for (CDB_ATOM_NODE* atom : atoms) {
    for (const bool extended : {false, true}) {
      std::vector<CUT_ATOM_PARAMETER> list;
      params.get_parameter_list(atom, &list, true, extended);
      for (const CUT_ATOM_PARAMETER& p : list) {
        switch (p.get_type()) {
          case CUT_ATOM_PARAMETER::INTEGER:
            (void)p.get_value_text();
            break;
          case CUT_ATOM_PARAMETER::BOOLEAN:
            (void)p.get_bool_value();
            break;
          case CUT_ATOM_PARAMETER::UNSET:
            break;
          default:
            (void)p.get_string_value();
            break;
        }
      }
    }
    // Generic atoms are gone before these run: neither takes them.
    if (atom->has_kind(CDB_KIND_GENERIC)) continue;
    (void)dnz.get_dnz_instance_text(FIO_PATH("fuzz.inst"), atom);
    (void)legality.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER);
  }

  run_design_queries(netlist, atoms, family);
  run_io_queries(atoms, family);

  auto graph = cdb_atom_make_connection_graph(&netlist, CDB_TRAVERSE::FLATTEN);
  const KGL::STATIC_FILTERED_GRAPH view(
      graph.get(), [](int) { return true; }, [](int) { return true; });
  boost::json::value doc = SG::kgl_write_graph_to_json(view, SG::make_document_storage());
  for (boost::json::value& node : doc.as_object().at("node-info").as_array()) {
    const int id = static_cast<int>(node.as_object().at("id").as_int64());
    SG::annotate_typed_cga_data_on_node(cga, graph->get_atom(id), node.as_object(), CDB_TRAVERSE::FLATTEN);
  }
  std::string document;
  SG::document_to_text(doc, &document);

  platform::fuzz::run_name_queries(netlist, atoms, family);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return platform::fuzz::run_on_loaded_netlist(data, size, [](CDB_ATOM_NETLIST& netlist) { run_tools(netlist, family_of(netlist)); });
}
