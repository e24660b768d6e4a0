// The failure path of the device-element conversions.
#include "platform/catalog/dsym_dev_element_enum_sys.h"

#include <string>

#include "platform/messages/msg_internal_error.h"

void dsym_report_invalid_element(int value) {
  const std::string text = "Invalid element " + std::to_string(value);
  MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", "dsym_dev_element_enum_sys", __LINE__);
}
