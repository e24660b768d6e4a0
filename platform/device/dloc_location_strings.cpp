// Location texts of placement blocks and the names taken back out of them.
#include "platform/device/dloc_location_strings.h"

#include <strings.h>

#include "platform/device/dev_device.h"

bool DLOC_TRANSLATOR::translate(DEV_ELEMENT_ENUM element, unsigned global_id, std::string* text,
                                bool die_relative, bool short_form) const {
  if (die_relative || short_form || !platform::dev_element_is_real(element)) return false;
  const DEV_DIE_INFO* die = m_device->get_die_info();
  const DEV_PLACE_BLOCK* block = die->get_block(global_id);
  // Checked before the pad lookup, so that an id of another kind of block never gets a text under
  // the wrong element.
  if (block == nullptr || block->element != element) return false;
  if (element == DEV_ELEMENT_IO_PAD) {
    const DEV_PAD* pad = m_device->get_pad_info()->get_pad_by_global_id(global_id);
    // A pad without a package pin, or whose pin has an empty name, falls through to the die's
    // location name below.
    if (pad != nullptr && pad->get_pin_id() != DEV_ILLEGAL_PIN_ID) {
      const std::string& pin = m_device->get_pkg_info()->get_pin_name(pad->get_pin_id());
      if (!pin.empty()) {
        *text = "PIN_" + pin;
        return true;
      }
    }
  }
  std::string name = die->get_location_name(global_id);
  if (name.empty()) return false;
  *text = std::move(name);
  return true;
}

// The translator keeps a pointer to the device, so the device must outlive it.
DLOC_TRANSLATOR dloc_get_translator(const DEV_DEVICE& device) {
  return DLOC_TRANSLATOR(device);
}

std::string dloc_extract_pin_name_from_location_string(std::string_view text) {
  // The size is tested first because a string_view need not end in a null. A bare "PIN_" is
  // returned whole, not as an empty name.
  if (text.size() > 4 && strncasecmp(text.data(), "PIN_", 4) == 0) return std::string(text.substr(4));
  return std::string(text);
}

std::string dloc_user_pin_name_from_location_string(std::string_view text) {
  if (text.size() >= 3 && strncasecmp(text.data(), "IOC", 3) == 0)
    return dloc_extract_ioc_name_from_location_string(text);
  if (text.size() >= 5 && strncasecmp(text.data(), "IOPAD", 5) == 0) {
    // Skips the five letters and one separator, whatever character that is: "IOPAD_X1_Y2" gives
    // "X1_Y2", while "IOPAD" and "IOPAD_" give an empty name.
    return text.size() > 6 ? std::string(text.substr(6)) : std::string();
  }
  return dloc_extract_pin_name_from_location_string(text);
}

std::string dloc_extract_ioc_name_from_location_string(std::string_view text) {
  // Searched from the right and in upper case only, so "ioc_x1_y2_n0" comes back whole.
  const size_t slot = text.rfind("_N");
  if (slot == std::string_view::npos || slot + 2 >= text.size()) return std::string(text);
  // Only digits up to the end make a slot: "IOC_X1_Y2_N0_A" is not cut.
  for (size_t i = slot + 2; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::string(text);
  }
  return std::string(text.substr(0, slot));
}
