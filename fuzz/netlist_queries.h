// What the fuzz targets that run the library's stages over a loaded netlist share: reading the
// input as a netlist in a name space, the family a design of its atoms is compiled for, the IO
// utility's queries on every pad and buffer and the SEU report's counters.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "atomkit/include/cut_atom_io.h"
#include "atomkit/include/cut_rpt_seu_panel.h"
#include "atomkit/include/cut_util.h"
#include "fuzz/fuzz_internal_errors.h"
#include "fuzz/fuzz_support.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_exchange.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "platform/report/rdb_report.h"

namespace platform::fuzz {

// Reads the input as a netlist text and, when it loads, runs `stages` on it in a name space of its
// own (which gives its atoms their instance names), internal errors being findings and the
// console spared the findings the stages post.
template <typename STAGES>
int run_on_loaded_netlist(const uint8_t* data, size_t size, STAGES&& stages) {
  abort_on_internal_errors();
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::string error;
  if (!cdb_netlist_from_json(text_of(data, size), "fuzz.json", &netlist, &error)) return 0;
  HDB_NAME_MGR names;
  netlist->set_namespace(names.create_namespace("top"));
  const bool console = msg_set_console(false);
  stages(*netlist);
  msg_set_console(console);
  netlist->set_namespace(nullptr);
  return 0;
}

// The typical device of a part current for a scope, read from its file once per process and kept
// between scopes: reading a device file costs more than the stages on a small netlist under all the
// families together, and the stages only read the device. No device when the part has none (or its
// file cannot be read). A device the scope's stages replaced (a create inside the scope) is not kept.
class SCOPED_KEPT_DEVICE {
 public:
  explicit SCOPED_KEPT_DEVICE(int part) : m_part(part) {
    std::unique_ptr<DEV_DEVICE> device;
    if (part > DEV_PART_INVALID && part < DEV_PART_GENERIC) {
      std::unique_ptr<DEV_DEVICE>& kept = slot(part);
      std::string error;
      const std::shared_ptr<const DEV_DATA_INDEX> index = kept ? nullptr : dev_data_index(&error);
      if (index != nullptr && index->find_part(part) != nullptr) (void)dev_read_device(*index, part, &kept, &error);
      device = std::move(kept);
    }
    m_device = device.get();
    m_previous = dmgr_exchange_current_device(std::move(device));
  }
  ~SCOPED_KEPT_DEVICE() {
    std::unique_ptr<DEV_DEVICE> back = dmgr_exchange_current_device(std::move(m_previous));
    if (back != nullptr && back.get() == m_device) slot(m_part) = std::move(back);
  }
  SCOPED_KEPT_DEVICE(const SCOPED_KEPT_DEVICE&) = delete;
  SCOPED_KEPT_DEVICE& operator=(const SCOPED_KEPT_DEVICE&) = delete;

 private:
  // Kept for the life of the process (never destroyed, so no order of static destruction matters).
  static std::unique_ptr<DEV_DEVICE>& slot(int part) {
    static auto* const s_kept = new std::map<int, std::unique_ptr<DEV_DEVICE>>();
    return (*s_kept)[part];
  }
  int m_part;
  const DEV_DEVICE* m_device = nullptr;
  std::unique_ptr<DEV_DEVICE> m_previous;
};

// The IO utility's queries on every pad and buffer, with the device current: navigation of the
// cell, registers, terminations, electrical settings, delay chains and pins. The attribute getters
// are called without asking first: a cell without an attribute is reported by the getter, which
// answers for "none".
inline void run_io_queries_on_current_device(const std::vector<CDB_ATOM_NODE*>& atoms, DEV_FAMILY_ENUM family) {
  using ATTRIBUTE = CUT_ATOM_IO::ATTRIBUTE;
  using IO = CUT_ATOM_IO;
  const std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, family, false));
  const std::unique_ptr<CUT_DELAY_CHAIN_UTIL> chains(CUT_DELAY_CHAIN_UTIL::create_util(nullptr, family));
  for (CDB_ATOM_NODE* atom : atoms) {
    if (atom->is_io_pad()) {
      bool leg = false;
      (void)IO::get_input_buffer(atom, &leg);
      (void)IO::get_output_buffer(atom, &leg);
      std::vector<CDB_ATOM_NODE*> cell;
      IO::get_io_pad_atoms_all_existing_sub_blocks_non_const(atom, &cell, true);
      (void)IO::get_in_ff_from_pad(atom, &leg);
      (void)IO::get_out_ff_from_pad(atom, &leg);
      (void)IO::get_oe_ff_from_pad(atom, &leg);
      (void)IO::get_ddio_out_count_from_pad(atom, &leg);
      (void)io->has_input_register(atom);
      (void)io->has_output_register(atom);
      (void)io->has_oe_register(atom);
      (void)io->get_in_ff_powers_up(atom);
      (void)io->get_out_ff_powers_up(atom);
      (void)io->get_oe_ff_powers_up(atom);
      bool level = false;
      (void)io->get_output_powers_up(atom, &level);
      (void)io->get_oe_powers_up(atom, &level);
      (void)io->get_input_powers_up(atom, &level);
      (void)io->get_output_duty_cycle(atom);
      (void)IO::get_user_pin_name(atom);
      (void)IO::get_number_of_io_registers(atom);
      for (int i = 0; i < chains->get_num_supported_delay_chain_types(); ++i)
        (void)chains->get_default_setting(atom, chains->get_supported_delay_chain_types()[i]);
      (void)CUT_DELAY_CHAIN_UTIL::is_dq(atom);
      (void)CUT_DELAY_CHAIN_UTIL::is_dqsn(atom);
      // A file's complement id may name any atom; only a pad is a partner to walk.
      const CDB_ATOM_NODE* partner = io->get_complement_io(atom);
      (void)chains->get_mem_type_index(atom, partner != nullptr && partner->is_io_pad() ? partner : nullptr);
      (void)io->get_input_oct_type(atom);
      (void)io->get_output_oct_type(atom);
      (void)io->get_output_duty_cycle_delay(atom);
      (void)io->get_user_output_duty_cycle(atom);
      (void)IO::get_pma_from_transceiver_pad(atom, &leg);
      DEV_OCT_IMPEDANCE_MATCHING_ENUM oct = DEV_OCT_IMPEDANCE_MATCHING_NONE;
      (void)IO::get_hssi_rx_pma_oct_setting_from_pad(atom, oct);
      (void)IO::get_hssi_tx_pma_oct_setting_from_pad(atom, oct);
      if (atom->is_input()) (void)IO::get_pll_from_input_pad(atom);
      (void)io->is_vio(atom);
      (void)io->is_rup_or_rdown_pin(atom);
      (void)CUT_UTIL::is_dqs(atom);
      (void)IO::get_atom_io_std_using_cga(atom);
      (void)io->get_current_strength(atom);
      // The device pad under a placed pin, with the pin's standard, termination and strength.
      const DEV_PAD* pad = atom->is_placed() ? IO::find_pad_from_io_node(atom) : nullptr;
      if (pad != nullptr) {
        const DEV_OCT_IMPEDANCE_MATCHING_ENUM out_oct = io->get_output_oct_type(atom);
        if (out_oct >= DEV_OCT_IMPEDANCE_MATCHING_INVALID && out_oct < DEV_OCT_IMPEDANCE_MATCHING_MAX)
          (void)IO::is_oct_supported(atom, out_oct, pad, false);
        const DEV_CURRENT_STRENGTH_ENUM strength = io->get_current_strength(atom);
        (void)IO::is_drive_strength_supported(atom, strength, pad);
        int up = 0;
        int down = 0;
        // The pad must have a descriptor of the pin's standard, as the IO assignment check has
        // made sure before a tool sets up the bits.
        if (pad->get_io_standard_desc_by_enum(IO::get_atom_io_std_using_cga(atom)) != nullptr)
          (void)io->setup_bitlevel_drive_strengths(atom, pad, strength, 0, &up, &down);
      }
      (void)io->is_io_reserved_pin(atom);
      (void)io->is_io_reserved_pin_type(atom, CDB_IO_RESERVED_TYPE_NONE);
      (void)io->get_io_standard(atom);
      (void)io->is_hssi_pos(atom);
      (void)io->is_hssi_neg(atom);
      (void)io->is_hssi_pin(atom);
      (void)io->is_dq(atom);
      (void)io->is_dqs(atom);
      (void)io->has_input_path_to_core(atom);
      for (const int chain : {430, 431, 446, 447, 448, 449}) {
        const auto setting = static_cast<CGA_UINT_DATA_ENUM>(chain);
        (void)io->is_delay_chain_applicable(atom, setting);
        (void)io->get_delay_chain_setting(atom, setting);
        (void)io->get_delay_chain_setting_string(atom, setting);
      }
      for (const int type : {2, 5, 8})
        (void)io->get_num_delay_chains(atom, static_cast<DB_DELAY_CHAIN_TYPE>(type));
    }
    if (atom->is_io_pad() || atom->is_io_ibuf() || atom->is_io_obuf()) {
      // What a tool that would rather skip the cell asks, then the getters themselves.
      (void)IO::has_attributes(atom, {ATTRIBUTE::IO_RESERVED_TYPE, ATTRIBUTE::BUS_HOLD, ATTRIBUTE::WEAK_PULL_UP,
                                      ATTRIBUTE::COMPLEMENT_IO, ATTRIBUTE::PLL_COMPENSATED, ATTRIBUTE::IS_DQ,
                                      ATTRIBUTE::IS_DQS, ATTRIBUTE::SLEW_RATE, ATTRIBUTE::OPEN_DRAIN});
      (void)io->get_bus_hold(atom);
      (void)io->get_weak_pull_up(atom);
      (void)IO::get_open_drain(atom);
      (void)io->is_pll_compensated(atom);
      (void)io->get_termination(atom);
      (void)IO::get_rzq_id(atom);
      (void)IO::get_rzq_cycle(atom, 0, "");
      (void)IO::get_current_strength_oct(atom);
      // A pad needs a buffer to be asked about.
      if (!atom->is_io_pad() || IO::get_input_buffer(atom) != nullptr ||
          IO::get_output_buffer(atom) != nullptr)
        (void)io->is_levelshifter_config(atom);
    }
    if (atom->is_io_ibuf() || atom->is_io_obuf()) {
      (void)IO::get_pad_from_buffer(atom, true);
      (void)IO::get_pad_from_buffer(atom, false);
      (void)IO::get_io_standard_from_buffer(atom);
      (void)IO::get_vod(atom);
      (void)IO::get_tx_equalization(atom);
      (void)IO::get_slew_rate(atom);
    }
    if (atom->is_io_ibuf()) {
      (void)IO::get_in_reg_from_ibuf(atom);
      (void)IO::get_rx_equalization(atom);
      (void)IO::get_schmitt_trigger(atom);
      (void)IO::get_weak_pull_down(atom);
    }
    if (atom->is_io_obuf()) {
      (void)IO::get_ddio_out_count(atom, atom->get_input_term_by_type(DB_OBUF_IN, 0), nullptr);
      (void)IO::get_out_reg_from_obuf(atom);
      (void)IO::get_oe_reg_from_obuf(atom);
      (void)IO::get_deemphasis(atom);
    }
    if (atom->is_ff()) {
      (void)IO::get_pad_from_io_ff(atom, true);
      (void)IO::get_pad_from_io_ff(atom, false);
    }
    if (atom->is_ddio_in() || atom->is_ddio_out() || atom->is_ddio_oe())
      (void)IO::get_pad_from_ddio(atom, true);
    if (atom->is_delay_chain()) {
      (void)IO::get_ibuf_from_input_delay_chain(atom);
      (void)IO::get_obuf_from_oe_delay_chain(atom);
      (void)IO::get_obuf_from_output_delay_chain(atom);
    }
  }
}

// The same with the family's typical device current (none when the family has no part).
inline void run_io_queries(const std::vector<CDB_ATOM_NODE*>& atoms, DEV_FAMILY_ENUM family) {
  const SCOPED_KEPT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(family));
  run_io_queries_on_current_device(atoms, family);
}

// The SEU report's counters over the design, with the current device (the panel's own steps but the
// routing, which needs a routed chip entry): every atom through the per-atom counters, the registers
// and ALMs of the placement, the hard processor system, the IO banks and what the device offers.
inline void run_seu_counters(CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM family) {
  DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_FAMILY_ENUM device_family = device != nullptr ? device->get_basic_info()->get_family_enum() : family;
  if (!CUT_RPT_SEU_PANEL::is_tested_family(device_family)) return;
  CUT_RPT_SEU_PANEL::reset_counters();
  CUT_SEU_VALUES values{};
  values.initialize_transistor_values();
  values.set_tech_type(device_family);
  values.set_neutron_flux(1.0);
  CUT_RPT_SEU_PANEL::ff_count(&netlist, family, nullptr, &values);
  CUT_RPT_SEU_PANEL::alms_lab_count(&netlist, family, nullptr, &values);
  std::map<int64_t, int> alm_map;
  std::map<unsigned, CDB_ATOM_NODE*> pad_map;
  std::vector<unsigned> counted_locations;
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    if (CUT_RPT_SEU_PANEL::lut_count(atom, &values, &alm_map)) continue;
    if (CUT_RPT_SEU_PANEL::dsp_count(atom, &values, device_family)) continue;
    if (CUT_RPT_SEU_PANEL::lutram_count(atom, &values, device)) continue;
    if (CUT_RPT_SEU_PANEL::emb_count(atom, &values, &counted_locations)) continue;
    if (atom->is_pin() && device != nullptr && atom->get_location_element() != DEV_ELEMENT_INVALID)
      pad_map.try_emplace(device->get_pad_info()->get_pad_id_by_global_id(atom->get_location_index()), atom);
  }
  CUT_RPT_SEU_PANEL::hps_count(&netlist, &values);
  CUT_RPT_SEU_PANEL::gpio_count(device, &values, &pad_map, family);
  CUT_RPT_SEU_PANEL::get_raw_count(device, &values, &netlist, family, nullptr);
  std::unique_ptr<RDB_TABLE_OBJECT> table(CUT_RPT_SEU_PANEL::create_seu_table(&values));
  CUT_RPT_SEU_PANEL::reset_counters();
}

// Calls `stage(family)` for every family of the catalogue, with the family's typical device current
// (no device when the family has no part) and the family's attribute interface: a netlist file may
// hold atoms of any generation, whatever device the project names. Each family's device is read from
// the device data once per process and kept between inputs (SCOPED_KEPT_DEVICE), as a tool keeps its
// device for a whole compilation.
template <typename STAGE>
void for_each_family(STAGE&& stage) {
  static constexpr DEV_FAMILY_ENUM k_all_families[] = {
#define DEV_FAMILY_ROW(symbol, number, display, base) DEV_FAMILY_##symbol,
#include "platform/device/dev_families.def"
#undef DEV_FAMILY_ROW
  };
  for (const DEV_FAMILY_ENUM family : k_all_families) {
    const SCOPED_KEPT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(family));
    platform::CGA_SCOPED_FAMILY cga(family);
    stage(family);
  }
}

// Reads every family's typical device before the first input (LLVMFuzzerInitialize), so that the
// device files, read once per process, count against no input's time limit.
inline void keep_every_family_device() {
  for_each_family([](DEV_FAMILY_ENUM) {});
}

// The family a design of these atoms is compiled for: the first atom type that names a family the
// tools support (the Dravon family when none does).
inline DEV_FAMILY_ENUM family_of(CDB_ATOM_NETLIST& netlist) {
  static const std::pair<std::string, DEV_FAMILY_ENUM> k_families[] = {
#define DEV_FAMILY_ROW(symbol, number, display, base) {"CDB_ATOM_" #symbol "_", DEV_FAMILY_##symbol},
#include "platform/device/dev_families.def"
#undef DEV_FAMILY_ROW
  };
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    const std::string_view type = cdb_atom_type_name(atom->get_atom_type());
    for (const auto& [prefix, family] : k_families) {
      if (type.starts_with(prefix) &&
          DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_CGA_SUPPORT))
        return family;
    }
  }
  return DEV_FAMILY_DRAVON;
}

}  // namespace platform::fuzz
