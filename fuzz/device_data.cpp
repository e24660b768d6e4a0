// Device data: the input is read both as a family file and as the device file of a shipped part.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dev_json.h"

namespace {

// The shipped family whose part the device text is read for.
const platform::DEV_DATA_INDEX& shipped_family() {
  static const std::unique_ptr<platform::DEV_DATA_INDEX> index = [] {
    auto made = std::make_unique<platform::DEV_DATA_INDEX>();
    const std::string dir = platform::fuzz::source_dir() + "/data/devices";
    std::string text;
    std::string error;
    platform::fuzz::check(platform::read_device_data_file(dir + "/pelgar.family.json", &text, &error) &&
                              made->add_family_text(text, dir + "/pelgar.family.json", dir, &error) &&
                              made->finish(&error),
                          "the shipped family reads", error);
    return made;
  }();
  return *index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  const std::string_view text = fuzz::text_of(data, size);
  std::string error;
  DEV_DATA_INDEX index;
  const bool family_ok = index.add_family_text(text, "fuzz.family.json", "/nonexistent", &error) && index.finish(&error);
  fuzz::check(family_ok || !error.empty(), "a refused family text says why");
  // The family's own errors; finishing it may name the device files it lists instead.
  if (!family_ok && error.rfind("fuzz.family.json", 0) == 0)
    fuzz::check_error_place(error, "fuzz.family.json", text);

  constexpr int k_part = 5201;  // PG10-P128-C1
  std::unique_ptr<DEV_DEVICE> device;
  error.clear();
  const bool device_ok = dev_device_from_text(text, "fuzz.device.json", shipped_family(), k_part, &device, &error);
  fuzz::check(device_ok ? device != nullptr : !error.empty(), "a refused device text says why");
  if (!device_ok) fuzz::check_error_place(error, "fuzz.device.json", text);
  return 0;
}
