// The device-options block of a chip entry.
#include "platform/netlist/cdb_chip_db_entry.h"

#include <ostream>

// Prints the stored fields unconverted and in a fixed order: families, IO standard and voltage
// levels appear as enum numbers, so an unset family reads -1.
void CDB_CHIP_DB_ENTRY::dump_chip_device_options(std::ostream& out) const {
  out << "Device Options:\n";
  out << "\tDevice: " << m_device << "\n";
  out << "\tPart: " << m_part << "\n";
  out << "\tBase Family: " << m_base_family << "\n";
  out << "\tUser Family: " << m_user_family << "\n";
  out << "\tDefault IO Standard: " << m_default_io_standard << "\n";
  out << "\tConfiguration VCCIO Level: " << m_configuration_vccio << "\n";
  out << "\tNominal Core Voltage (mV): " << m_nominal_core_mv << "\n";
  out << "\tJunction Temperature (C): " << m_min_junction << " to " << m_max_junction << "\n";
  // A pin with no settled voltage gets no line, although get_voltage_at_pin answers 1 for it.
  for (const auto& [pin, voltage] : m_pin_voltages) out << "\tPin " << pin << " Voltage: " << voltage << "\n";
  out << "\n";
}
