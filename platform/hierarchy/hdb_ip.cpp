// The IP view of instance names.
#include "platform/hierarchy/hdb_ip.h"

// Copies the name's IP record into the view, so a record set on the name later shows only after
// another load_ip_info().
void HDB_IP_BASIC_INFO::load_ip_info() {
  const HDB_IP_RECORD* record = m_name != nullptr ? m_name->get_ip_record() : nullptr;
  m_has_ip = record != nullptr;
  m_record = record != nullptr ? *record : HDB_IP_RECORD{};
  m_loaded = true;
}

HDB_IP_BASIC_INFO HDB_IP::get_basic_ip_info(const HDB_INSTANCE_NAME* name, bool load) {
  HDB_IP_BASIC_INFO info(name);
  if (load) info.load_ip_info();
  return info;
}
