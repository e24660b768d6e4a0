// What the M20K block-RAM checks of every generation share: the inputs and RAM flags they read by
// role, the three posting routes of their findings, and the state one check of one atom gathers.
#pragma once
// Overview
//   The Pelgar, Halvrin and Yuldrin checks run one core (cut_atom_m20k_legality.cpp) over a
//   CUT_M20K_STATE; the Pelgar ASIC-prototype rules and the Halvrin network-on-chip rules are steps
//   of that core in files of their own; the Dravon check has its own skeleton and uses the routes.
//   Every RAM setting is read through CUT_RAM_UTIL.
//
// Routes (each deletes the message):
//   cut_m20k_post_error     clears m_legal, attaches the atom, post_error_msg;
//   cut_m20k_post_warning   attaches the atom, post_msg_once_per_atom with no limit;
//   cut_m20k_post_instance_warning  as the warning route, unless the id is disabled for the atom's
//                           design instance, when only "message id %d suppressed" is printed.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "atomkit/legality/cut_atom_legality_impl.h"
#include "cut_ram_util.h"
#include "platform/catalog/cdb_ram_enums.h"
#include "platform/messages/msg_instance.h"

// ---- inputs by role
inline constexpr DB_INPUT_PORT_TYPE k_m20k_clk0 = DB_CLOCK0;
inline constexpr DB_INPUT_PORT_TYPE k_m20k_clk1 = DB_CLOCK1;
inline constexpr DB_INPUT_PORT_TYPE k_m20k_ena[4] = {DB_IPORT_CLOCK_ENABLE0, DB_IPORT_CLOCK_ENABLE1,
                                                     DB_IPORT_CLOCK_ENABLE2, DB_IPORT_CLOCK_ENABLE3};
// Pelgar and Halvrin: one asynchronous and one synchronous clear.
inline constexpr DB_INPUT_PORT_TYPE k_m20k_aclear = DB_IPORT_CLEAR;
inline constexpr DB_INPUT_PORT_TYPE k_m20k_sclear = DB_IPORT_SCLEAR;
// Yuldrin and Dravon: two of each (Dravon has only the two clears clr0 and clr1).
inline constexpr DB_INPUT_PORT_TYPE k_m20k_aclear01[2] = {DB_CLEAR0, DB_CLEAR1};
inline constexpr DB_INPUT_PORT_TYPE k_m20k_sclear01[2] = {DB_IPORT_SCLEAR, DB_SCLEAR2};
inline constexpr DB_INPUT_PORT_TYPE k_m20k_b_write_enable = DB_PORT_B_WRITE_ENABLE;
inline constexpr DB_INPUT_PORT_TYPE k_m20k_b_read_enable = DB_PORT_B_READ_ENABLE;
// The third port-B control: the counterpart of the port-A input that a LUTRAM conversion also
// requires unconnected.
inline constexpr DB_INPUT_PORT_TYPE k_m20k_b_third_control = DB_PORT_B_ADDRESS_STALL;
inline constexpr DB_INPUT_PORT_TYPE k_m20k_ecc_bypass = DB_ECC_ENCODER_BYPASS;
inline constexpr DB_INPUT_PORT_TYPE k_m20k_ecc_parity = DB_ECC_ENCODER_PARITY;
inline constexpr DB_INPUT_PORT_TYPE k_m20k_unocclk = DB_UNOCCLK;

// ---- RAM flags by role
inline constexpr CDB_RAM_FLAG_ENUM k_m20k_output_registered = CDB_RAM_REG_DATA_OUT;
inline constexpr CDB_RAM_FLAG_ENUM k_m20k_output_on_clk1 = CDB_RAM_OUTPUT_CLOCK1;
inline constexpr CDB_RAM_FLAG_ENUM k_m20k_inputs_on_clk1 = CDB_RAM_INPUT_CLOCK1;
inline constexpr CDB_RAM_FLAG_ENUM k_m20k_input_ena[4] = {CDB_RAM_INPUT_ENA0, CDB_RAM_INPUT_ENA1, CDB_RAM_INPUT_ENA2,
                                                          CDB_RAM_INPUT_ENA3};
inline constexpr CDB_RAM_FLAG_ENUM k_m20k_output_ena[2] = {CDB_RAM_OUTPUT_ENA0, CDB_RAM_OUTPUT_ENA1};
inline constexpr CDB_RAM_FLAG_ENUM k_m20k_aclear_used = CDB_RAM_CLEAR_DATA_OUT;
inline constexpr CDB_RAM_FLAG_ENUM k_m20k_sclear_used = CDB_RAM_SCLEAR_DATA_OUT;
// Yuldrin: the output-register clear flags of its two asynchronous and two synchronous clears.
inline constexpr CDB_RAM_FLAG_ENUM k_m20k_aclear01_used[2] = {CDB_RAM_DATA_OUT_ACLR0, CDB_RAM_DATA_OUT_ACLR1};
inline constexpr CDB_RAM_FLAG_ENUM k_m20k_sclear01_used[2] = {CDB_RAM_DATA_OUT_SCLR0, CDB_RAM_DATA_OUT_SCLR1};

enum class CUT_M20K_FAMILY { PELGAR, HALVRIN, YULDRIN };

// What one check gathers before its rules run.
struct CUT_M20K_STATE {
  CDB_ATOM_NODE* atom = nullptr;
  CUT_M20K_FAMILY family = CUT_M20K_FAMILY::PELGAR;
  std::string name;    // short hierarchy path
  std::string reason;  // "when RAM is in <mode> mode"
  CDB_RAM_FLAG_SET a, b, ab;
  CDB_RAM_FLAG_ENUM mode = CDB_RAM_ROM;
  int64_t n_a_din = 0, n_b_din = 0, n_a_addr = 0, n_b_addr = 0, n_a_be = 0, n_b_be = 0, n_a_addr2 = 0,
          n_b_addr2 = 0;
  unsigned dw_a = 0, dw_b = 0;  // data widths
  bool b_inputs_on_clk1 = false;
  bool uses_clk1 = false;
  bool width_exempt_bit = false;
  bool device_width_exempt = false;
};

// ---- connectivity as the RAM checks read it: a constant tie is a connection.
bool cut_m20k_connected(const CDB_ATOM_ITERM* term);
bool cut_m20k_tied(const CDB_ATOM_ITERM* term);
const char* cut_m20k_tie_text(const CDB_ATOM_ITERM* term);  // "VCC" or "GND"
const CDB_ATOM_ITERM* cut_m20k_input(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index = 0);
// Whether some bit of the port below `width` is connected and not logically VCC.
bool cut_m20k_byte_enables_used(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned width);
// The connected-bit counts of several ports at once (the port-bit predicate of each port, special
// bits excluded), in one walk over the atom's input terminals.
void cut_m20k_count_bits(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family, const DB_INPUT_PORT_TYPE* ports,
                         size_t count, int64_t* out);
// Whether some input terminal of the port is connected or tied to a constant, and whether some
// output terminal of the port has fan-out: the forbidden-connection checks run only on such ports,
// which finds the same errors without looking up every bit of every unused bus.
bool cut_m20k_port_has_connection(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
bool cut_m20k_port_has_connection(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
// The declared width of a bus port: the primitive's, else one past the atom's highest bit of it.
unsigned short cut_m20k_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
unsigned short cut_m20k_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
// The atom's design instance as a message argument (empty when the name space has none).
HUT_NAME_ARG cut_m20k_instance_arg(const CDB_ATOM_NODE* atom);
// The boolean assignment that keeps an old-data mixed-port setting with two clocks; false unset.
bool cut_m20k_keeps_old_data_assignment(const CDB_ATOM_NODE* atom);
// The device's M20K width-exemption boolean; false without a device or datum.
bool cut_m20k_device_width_exemption();

// The part of the current device, when it names a real part; false otherwise (no device, no basic
// information, or an invalid or generic part).
bool cut_m20k_current_part(int* part);

// ---- routes
void cut_m20k_post_error(CUT_ATOM_LEGALITY_IMPL& impl, const CDB_ATOM_NODE* atom, MSG_POST* msg);
void cut_m20k_post_warning(CUT_ATOM_LEGALITY_IMPL& impl, const CDB_ATOM_NODE* atom, MSG_POST* msg, int limit = -1);
void cut_m20k_post_instance_warning(CUT_ATOM_LEGALITY_IMPL& impl, const CDB_ATOM_NODE* atom, MSG_POST* msg);
// Posted at once, without de-duplication and without touching m_legal.
void cut_m20k_post_direct(const CDB_ATOM_NODE* atom, MSG_POST* msg);
// A block read from a netlist file may have an empty name, which every finding of the checks would
// show: true, after posting ECUT_ATOM_CONTENT_NOT_SUPPORTED through the error route, when it has.
bool cut_m20k_lacks_name(CUT_ATOM_LEGALITY_IMPL& impl, const CDB_ATOM_NODE* atom);
// A block read from a netlist file may lack sizes the check reads: true, after posting
// ECUT_ATOM_CONTENT_NOT_SUPPORTED through the error route, when the atom holds no value of one of
// `sizes` for the port; the check of the atom ends there.
bool cut_m20k_lacks_sizes(CUT_ATOM_LEGALITY_IMPL& impl, const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port,
                          std::initializer_list<CUT_RAM_UTIL::SIZE> sizes);

// ---- steps in files of their own
// Pelgar: the ASIC-prototype (emulation) restrictions.
void cut_m20k_pelgar_asic_prototype_rules(CUT_ATOM_LEGALITY_IMPL& impl, const CUT_M20K_STATE& state);
// Halvrin: network-on-chip, clean clock source and speed-grade rules.
void cut_m20k_halvrin_rules(CUT_ATOM_LEGALITY_IMPL& impl, const CUT_M20K_STATE& state);
// Whether the running program is the synthesis program.
bool cut_running_program_is_synthesis();
