// The IP view of instance names: whether a name is the instance of an IP block and what the design
// records of that IP (HDB_IP_RECORD, set on the name by whoever reads the design's IP data).
#pragma once

// Overview
//   name->set_ip_record({"fifo", "FIFO", "A FIFO", "Someone", "Memory", "fifo_top"});
//   HDB_IP_BASIC_INFO info = HDB_IP::get_basic_ip_info(name, true);   // loaded now
//   if (info.has_ip_ref() && info.get_author() == "...") ...
//
// A view made without loading reads nothing until load_ip_info(); a view of a null name, or of a
// name without a record, refers to no IP and has empty texts.

#include <string>

#include "platform/hierarchy/hdb_names.h"

class HDB_IP_BASIC_INFO {
 public:
  explicit HDB_IP_BASIC_INFO(const HDB_INSTANCE_NAME* name) : m_name(name) {}
  bool is_loaded() const { return m_loaded; }
  // Reads the name's record (again, when loaded before).
  void load_ip_info();
  // Whether the name is the instance of an IP (after loading).
  bool has_ip_ref() const { return m_has_ip; }
  const std::string& get_component_name() const { return m_record.component_name; }
  const std::string& get_display_name() const { return m_record.display_name; }
  const std::string& get_description() const { return m_record.description; }
  const std::string& get_author() const { return m_record.author; }
  const std::string& get_group() const { return m_record.group; }
  const std::string& get_entity_name() const { return m_record.entity_name; }

 private:
  const HDB_INSTANCE_NAME* m_name;
  bool m_loaded = false;
  bool m_has_ip = false;
  HDB_IP_RECORD m_record;
};

class HDB_IP {
 public:
  // The IP view of the name, loaded when `load` is set.
  static HDB_IP_BASIC_INFO get_basic_ip_info(const HDB_INSTANCE_NAME* name, bool load);
};
