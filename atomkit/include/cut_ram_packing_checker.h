// The facts a RAM packer needs about RAM slices, in plain records: the slice record, the control
// signals of a pair of slices, the packager that fills them and compares inputs, and the record of
// a packing group with its byte-enable bookkeeping.
#pragma once

// Overview
//   CUT_RAM_CHECKER_ATOM_PACKAGER packager(family);          // or from a device's basic information
//   CUT_RAM_PACKING_CHECKER_SLICE_INFO slice;
//   if (packager.package_atom_data(ram, &slice)) ...          // false for an atom that is no RAM
//   CUT_RAM_PACKING_CHECKER_CONTROL_SIGNAL_INFO pair;
//   packager.package_atom_control_signal_data(ram1, ram2, &pair);
//
//   Per-port fields are indexed by port A or port B. Members that take a port read port B for any
//   value other than port A; CDB_RAM_PORT_BOTH writes (or adds to) both ports.
//
// Invariants: records hold pointers to atoms and input terms of the netlist; they are valid while
// the netlist is not edited. The packager keeps only its port lists and is not changed by queries.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cut_ram_util.h"
#include "platform/catalog/dev_elements.h"
#include "platform/device/dev_device.h"

class CUT_RAM_PACKING_CHECKER_SLICE_INFO {
 public:
  CUT_RAM_PACKING_CHECKER_SLICE_INFO() = default;

  unsigned get_slice_id() const { return m_slice_id; }
  void set_slice_id(unsigned id) { m_slice_id = id; }
  const CDB_RAM_FLAG_SET& get_ram_mode(CDB_RAM_PORT_ENUM port) const { return m_flags[index(port)]; }
  void set_ram_mode(const CDB_RAM_FLAG_SET& flags, CDB_RAM_PORT_ENUM port);
  bool ram_mode_is(CDB_RAM_FLAG_ENUM flag, CDB_RAM_PORT_ENUM port) const { return m_flags[index(port)].is_set(flag); }
  bool ram_mode_is(const CDB_RAM_FLAG_SET& flags, CDB_RAM_PORT_ENUM port) const {
    return m_flags[index(port)].intersects(flags);
  }
  unsigned get_first_address(CDB_RAM_PORT_ENUM port) const { return m_first_address[index(port)]; }
  void set_first_address(const unsigned& value, CDB_RAM_PORT_ENUM port) { set(m_first_address, value, port); }
  unsigned get_last_address(CDB_RAM_PORT_ENUM port) const { return m_last_address[index(port)]; }
  void set_last_address(const unsigned& value, CDB_RAM_PORT_ENUM port) { set(m_last_address, value, port); }
  unsigned get_address_width(CDB_RAM_PORT_ENUM port) const { return m_address_width[index(port)]; }
  void set_address_width(unsigned value, CDB_RAM_PORT_ENUM port) { set(m_address_width, value, port); }
  unsigned get_byte_ena_mask_width(CDB_RAM_PORT_ENUM port) const { return m_byte_ena_mask_width[index(port)]; }
  void set_byte_ena_mask_width(unsigned value, CDB_RAM_PORT_ENUM port) { set(m_byte_ena_mask_width, value, port); }
  unsigned get_data_width(CDB_RAM_PORT_ENUM port) const { return m_data_width[index(port)]; }
  void set_data_width(unsigned value, CDB_RAM_PORT_ENUM port) { set(m_data_width, value, port); }
  unsigned get_logical_depth(CDB_RAM_PORT_ENUM port) const { return m_logical_depth[index(port)]; }
  void set_logical_depth(unsigned value, CDB_RAM_PORT_ENUM port) { set(m_logical_depth, value, port); }
  unsigned get_logical_width(CDB_RAM_PORT_ENUM port) const { return m_logical_width[index(port)]; }
  void set_logical_width(unsigned value, CDB_RAM_PORT_ENUM port) { set(m_logical_width, value, port); }
  bool is_intrinsic_rom() const { return m_intrinsic_rom; }
  void set_intrinsic_rom(bool value) { m_intrinsic_rom = value; }
  bool address_stall_is_connected(CDB_RAM_PORT_ENUM port) const { return m_address_stall[index(port)]; }
  void set_address_stall(bool value, CDB_RAM_PORT_ENUM port) { set(m_address_stall, value, port); }
  CDB_RAM_BLOCK_TYPE_ENUM get_block_type() { return m_block_type; }
  void set_block_type(CDB_RAM_BLOCK_TYPE_ENUM value) { m_block_type = value; }
  const std::vector<CDB_ATOM_ITERM*>& get_iterms() const { return m_iterms; }
  // Appends the terms to the stored list.
  void set_iterms(const std::vector<CDB_ATOM_ITERM*>& iterms) {
    const std::vector<CDB_ATOM_ITERM*> added(iterms);  // the list may be the stored one itself
    m_iterms.insert(m_iterms.end(), added.begin(), added.end());
  }
  CDB_RAM_FEED_THROUGH_MODE_ENUM get_mixed_port_feed_through_mode() { return m_feed_through; }
  void set_mixed_port_feed_through_mode(CDB_RAM_FEED_THROUGH_MODE_ENUM value) { m_feed_through = value; }
  // The same-port read-during-write mode: old data with CDB_RAM_OLD_DATA, new data otherwise.
  CDB_RAM_FEED_THROUGH_MODE_ENUM get_feed_through_mode(CDB_RAM_PORT_ENUM port) {
    return ram_mode_is(CDB_RAM_OLD_DATA, port) ? CDB_RAM_FEED_THROUGH_OLD_DATA : CDB_RAM_FEED_THROUGH_NEW_DATA;
  }
  CDB_ATOM_NODE* get_atom() const { return m_atom; }
  void set_atom(CDB_ATOM_NODE* atom) { m_atom = atom; }
  // The (n+1)-th stored term of the port type, whatever its index; null when there are fewer.
  CDB_ATOM_ITERM* get_input_term_by_type(DB_INPUT_PORT_TYPE type, uint16_t n) const;

 private:
  static unsigned index(CDB_RAM_PORT_ENUM port) { return port == CDB_RAM_PORT_A ? 0 : 1; }
  template <class T>
  static void set(std::array<T, 2>& field, T value, CDB_RAM_PORT_ENUM port) {
    if (port == CDB_RAM_PORT_BOTH) {
      field[0] = field[1] = value;
    } else {
      field[index(port)] = value;
    }
  }

  unsigned m_slice_id = 0;
  std::array<CDB_RAM_FLAG_SET, 2> m_flags{};
  std::array<unsigned, 2> m_first_address{};
  std::array<unsigned, 2> m_last_address{};
  std::array<unsigned, 2> m_address_width{};
  std::array<unsigned, 2> m_byte_ena_mask_width{};
  std::array<unsigned, 2> m_data_width{};
  std::array<unsigned, 2> m_logical_depth{};
  std::array<unsigned, 2> m_logical_width{};
  bool m_intrinsic_rom = false;
  std::array<bool, 2> m_address_stall{};
  CDB_RAM_BLOCK_TYPE_ENUM m_block_type = CDB_RAM_BLOCK_TYPE_AUTO;
  std::vector<CDB_ATOM_ITERM*> m_iterms;
  CDB_RAM_FEED_THROUGH_MODE_ENUM m_feed_through = k_cdb_ram_feed_through_default;
  CDB_ATOM_NODE* m_atom = nullptr;
};

class CUT_RAM_PACKING_CHECKER_CONTROL_SIGNAL_INFO {
 public:
  unsigned get_slice1_id() const { return m_slice1_id; }
  void set_slice1_id(unsigned id) { m_slice1_id = id; }
  unsigned get_slice2_id() const { return m_slice2_id; }
  void set_slice2_id(unsigned id) { m_slice2_id = id; }
  unsigned get_num_clk_ce() const { return m_num_clk_ce; }
  void set_num_clk_ce(unsigned n) { m_num_clk_ce = n; }
  unsigned get_num_clr() const { return m_num_clr; }
  void set_num_clr(unsigned n) { m_num_clr = n; }
  unsigned get_slice1_num_clk() const { return m_slice1_num_clk; }
  void set_slice1_num_clk(unsigned n) { m_slice1_num_clk = n; }
  unsigned get_slice2_num_clk() const { return m_slice2_num_clk; }
  void set_slice2_num_clk(unsigned n) { m_slice2_num_clk = n; }
  bool all_non_datain_iterms_in_two_rams_have_same_connectivity() const { return m_non_datain_match; }
  void set_all_non_datain_iterms_match_connectivity(bool on) { m_non_datain_match = on; }
  bool all_clk_ena_clr_iterms_match_connectivity() const { return m_control_match; }
  void set_all_clk_ena_clr_iterms_match_connectivity(bool on) { m_control_match = on; }

 private:
  unsigned m_slice1_id = 0;
  unsigned m_slice2_id = 0;
  unsigned m_num_clk_ce = 0;
  unsigned m_num_clr = 0;
  unsigned m_slice1_num_clk = 0;
  unsigned m_slice2_num_clk = 0;
  bool m_non_datain_match = false;
  bool m_control_match = false;
};

class CUT_RAM_CHECKER_ATOM_PACKAGER {
 public:
  // Records address stalls when the device's address-stall datum is valid and false; a null
  // pointer gives family 0 and no address stalls.
  explicit CUT_RAM_CHECKER_ATOM_PACKAGER(const DEV_BASIC_INFO* info);
  explicit CUT_RAM_CHECKER_ATOM_PACKAGER(DEV_FAMILY_ENUM family);

  bool package_atom_data(CDB_ATOM_NODE* atom, CUT_RAM_PACKING_CHECKER_SLICE_INFO* info) const;
  bool package_atom_control_signal_data(CDB_ATOM_NODE* atom1, CDB_ATOM_NODE* atom2,
                                        CUT_RAM_PACKING_CHECKER_CONTROL_SIGNAL_INFO* info) const;
  // With exclude true the ports listed are skipped; with it false only they are compared.
  bool all_inputs_match(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b, const std::vector<DB_INPUT_PORT_TYPE>& ports,
                        bool exclude) const;
  bool all_non_datain_iterms_match(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) const {
    return all_inputs_match(a, b, m_data_ports, true);
  }
  bool is_ce_bypass_flag_legal_in_packed_mode(const CDB_ATOM_NODE* atom1, const CDB_ATOM_NODE* atom2,
                                              DEV_ELEMENT_ENUM element) const;

  DEV_FAMILY_ENUM get_family() const { return m_family; }
  const std::vector<DB_INPUT_PORT_TYPE>& get_data_ports() const { return m_data_ports; }
  const std::vector<DB_INPUT_PORT_TYPE>& get_control_ports() const { return m_control_ports; }
  bool records_address_stall() const { return m_record_address_stall; }

 private:
  void fill_ports();

  DEV_FAMILY_ENUM m_family = static_cast<DEV_FAMILY_ENUM>(0);
  std::vector<DB_INPUT_PORT_TYPE> m_data_ports;
  std::vector<DB_INPUT_PORT_TYPE> m_control_ports;
  bool m_record_address_stall = false;
};

class CUT_RAM_PACKING_GROUP_INFO {
 public:
  struct BYTE_ENABLE_RECORD {
    std::vector<CDB_ATOM_ITERM*> port_a;
    std::vector<CDB_ATOM_ITERM*> port_b;
    unsigned slice_count = 0;
  };

  CUT_RAM_PACKING_GROUP_INFO() = default;
  CUT_RAM_PACKING_GROUP_INFO(const CUT_RAM_PACKING_CHECKER_SLICE_INFO& slice, unsigned num_slices, int group_id,
                             const std::vector<int>& node_ids);

  CUT_RAM_PACKING_CHECKER_SLICE_INFO& get_slice_info() { return m_slice; }
  const CUT_RAM_PACKING_CHECKER_SLICE_INFO& get_slice_info() const { return m_slice; }
  void set_slice_info(const CUT_RAM_PACKING_CHECKER_SLICE_INFO& slice) { m_slice = slice; }
  unsigned get_num_slices() const { return m_num_slices; }
  void set_num_slices(unsigned n) { m_num_slices = n; }
  void add_slice_count(unsigned n) { m_num_slices += n; }
  int get_group_id() const { return m_group_id; }
  void set_group_id(unsigned id) { m_group_id = static_cast<int>(id); }
  const std::vector<int>& get_node_id_vec() const { return m_node_ids; }
  void set_node_id_vec(const std::vector<int>& ids) { m_node_ids = ids; }
  void add_node_id(int id) { m_node_ids.push_back(id); }
  // Port B for any value other than port A.
  unsigned get_data_width(CDB_RAM_PORT_ENUM port) const { return m_data_width[port == CDB_RAM_PORT_A ? 0 : 1]; }
  void add_data_width(const CUT_RAM_PACKING_CHECKER_SLICE_INFO& slice);
  // CDB_RAM_PORT_BOTH adds to both ports.
  void add_data_width(unsigned value, CDB_RAM_PORT_ENUM port);
  void set_dont_power_optimize(const std::string& value) { m_dont_power_optimize = value; }
  void set_low_power_mode(const std::string& value) { m_low_power_mode = value; }
  // True when an equal record was found (its count grows); false when a new record was made.
  bool add_byte_enable_and_slice_count_info(const std::vector<CDB_ATOM_ITERM*>& port_a,
                                            const std::vector<CDB_ATOM_ITERM*>& port_b, unsigned slice_count);
  void get_num_ram_group_byte_enables(unsigned& out_a, unsigned& out_b) const;
  const std::vector<BYTE_ENABLE_RECORD>& get_byte_enable_records() const { return m_byte_enables; }

  bool dont_power_optimize() const;
  bool possibly_power_optimize() const;
  bool use_balancer_power_optimization() const;
  bool use_default_power_optimization() const;
  bool use_extra_power_optimization() const;

 private:
  CUT_RAM_PACKING_CHECKER_SLICE_INFO m_slice;
  unsigned m_num_slices = 0;
  std::array<unsigned, 2> m_data_width{};
  int m_group_id = 2147483647;
  std::vector<int> m_node_ids;
  std::vector<BYTE_ENABLE_RECORD> m_byte_enables;
  std::string m_dont_power_optimize;
  std::string m_low_power_mode;
};
