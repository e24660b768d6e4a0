// Malformed device data: each broken family or device file is refused with one clear finding at
// the offending place ("file:line:column: what"), and nothing is half-loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dloc_location_strings.h"
#include "tests/platform/device/malformed_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

// Feeds broken family and device texts to the readers and compares the whole error, place
// included, with what a table row predicts. k_family and k_device are the good texts: apply()
// makes one replacement in them, load_family() or dev_device_from_text() reads the result, and
// place_of() finds line and column in the broken text. Device texts also need an index that knows
// their part, which test_index() builds from k_family. The remaining tests cover accepted limits,
// values read back, operating conditions, unreadable files, the data directory and truncated
// texts.
const char* const k_family = R"({
"format": "korvan-device-family",
"version": 1,
"family": "PELGAR",
"typical_part": "T1-A",
"devices": [
  {"name": "T1", "number": 9001, "file": "t1.device.json"},
  {"name": "T2", "number": 9002, "base_device": "T1", "traits": ["IS_HV_PHASE2"], "file": "t2.device.json"}
],
"parts": [
  {"name": "T1-A", "number": 9001, "device": "T1", "speed": "S2", "temperature": "INDUSTRIAL", "hssi_speed": 3,
   "operating_conditions": {"core_mv": [800, 850], "default_core_mv": 850, "selectable_core_voltage": true,
     "min_temps": [-40, 0], "max_temps": [100], "default_min_temp": -40, "default_max_temp": 100}},
  {"name": "T1-B", "number": 9002, "device": "T1", "temperature": "COMMERCIAL", "traits": ["NOT_ASSIGNABLE"]}
]
}
)";

// The good device file of T1. Block ids are positions in "blocks": 0 is the LAB, 1 and 2 are IO
// pads, and 3 is the LE_COMB whose fifth value names block 0 as its parent. Pad 0 sits on block 1
// and is bonded to pin A1; pad 1 sits on block 2 and is bonded to A2. Reordering one of these
// lists changes ids that the case table and the read-back tests rely on. Line breaks matter as
// well, since several rows search for text that contains them.
const char* const k_device = R"({
"format": "korvan-device",
"version": 1,
"family": "PELGAR",
"device": "T1",
"elements": [
  {"element": "LAB", "int": {"COUNT": 1}, "string": {"NAME": "LAB"}}
],
"io_standards": [
  {"standard": "LVCMOS_18", "bool": {"DEFAULT": true}}
],
"banks": ["2A", "2B"],
"pads": [
  {"bank": 0, "block": 1, "io_standards": [0]},
  {"bank": 1, "block": 2, "int": {"IO_DECODER_NUMBER": 4}}
],
"pins": [
  {"name": "A1", "pads": [0]},
  {"name": "A2", "pads": [1]}
],
"power_regions": ["CORE", "CONFIGURATION"],
"supplies": [
  {"supply": "VCC", "region": "CORE", "voltages_mv": [800, 850], "default_mv": 850,
   "regions": [{"region": "CONFIGURATION", "default_mv": 800}],
   "elements": [{"element": "LAB"}, {"element": "IO_PAD", "region": "CONFIGURATION"}],
   "int_2d": {"VOLTAGE_OPTIONS": [[0, 1]]}, "string": {"VOLTAGE_VARIABLES": "CORE_SUPPLY_VOLTAGE"}}
],
"migration": ["T1-B"],
"die": {"width": 4, "height": 4, "blocks": [
  ["LAB", 1, 1, 0],
  ["IO_PAD", 0, 1, 0],
  ["IO_PAD", 0, 2, 0],
  ["LE_COMB", 1, 1, 0, 0]
]},
"basic": {"int": {"CRC_OSC_DIVISOR_MIN": 2, "CORE_RAIL": 11}, "int_2d": {"RAIL_TABLE": [[21, 0, 5]], "VOLTAGE_OPTION_TABLE": [[4, 2]]}},
"package": {"name": "P1", "int": {"CORE_RAIL": 21}, "int_2d": {"RAIL_TABLE": [[21, 0, 6], [4, 4], [1, 3, 14, 10]],
  "VOLTAGE_OPTION_TABLE": [[0, 1], [1, 3]]}}
}
)";

using platform::test::line_column_of;
using platform::test::place_of;

// One edit of a good text and the single finding it must cause. A row should bring in one fault
// only: the error is compared as a whole, and a second fault that is met earlier would take the
// place of the one meant. The members point to string literals or to the good texts, which live as
// long as the program, so the tables can be plain constants.
struct CASE {
  const char* name;
  // May also be the complete good text, as in the rows "not an object", which swap the whole file
  // for an empty array.
  const char* find;  // replaced once in the good text
  const char* replace;
  const char* marker;  // where the finding must point, in the broken text; null: at its end
  // Counts from 0. It is needed when the marker's text also occurs earlier. In the row "flag not a
  // bool" the marker is 1, a comma and a line break: occurrence 0 ends the version line, and
  // occurrence 1 is the value of the flag.
  int nth;             // which occurrence of the marker
  // Only the text after the place. The tests put the file name, line and column in front of it.
  const char* what;
};

// Replaces the first match only, so find must be long enough to pick the right spot: "number":
// 9002, "device" reaches part T1-B, while "number": 9002 alone would hit device T2. The text comes
// in by value, and the good text of the caller stays as it is.
std::string apply(std::string text, const CASE& c) {
  const size_t at = text.find(c.find);
  // An EXPECT, because ASSERT cannot be used in a function that returns a value. The following
  // test for npos is therefore needed: replace() throws std::out_of_range for a position past the
  // end. A row whose search text is gone gets the good text back, and then its refusal check fails
  // too.
  EXPECT_NE(at, std::string::npos) << c.name << ": the good text has no " << c.find;
  if (at != std::string::npos) text.replace(at, std::string_view(c.find).size(), c.replace);
  return text;
}

// Reads one family text on its own. The index is new for each call, so names and numbers from an
// earlier text cannot clash with this one. finish() runs only after the text was added, and both
// must succeed; a row may be refused by either. The directory "/data" need not exist, since
// loading a family file does not open the device files it names.
bool load_family(const std::string& text, std::string* error) {
  platform::DEV_DATA_INDEX index;
  return index.add_family_text(text, "t.family.json", "/data", error) && index.finish(error);
}

// The devices of the good family text.
const char* const k_family_devices = R"("devices": [
  {"name": "T1", "number": 9001, "file": "t1.device.json"},
  {"name": "T2", "number": 9002, "base_device": "T1", "traits": ["IS_HV_PHASE2"], "file": "t2.device.json"}
],
)";
// The parts of the good family text, with the comma before them.
const char* const k_family_parts = R"(,
"parts": [
  {"name": "T1-A", "number": 9001, "device": "T1", "speed": "S2", "temperature": "INDUSTRIAL", "hssi_speed": 3,
   "operating_conditions": {"core_mv": [800, 850], "default_core_mv": 850, "selectable_core_voltage": true,
     "min_temps": [-40, 0], "max_temps": [100], "default_min_temp": -40, "default_max_temp": 100}},
  {"name": "T1-B", "number": 9002, "device": "T1", "temperature": "COMMERCIAL", "traits": ["NOT_ASSIGNABLE"]}
]
)";

// The finding often points somewhere other than the inserted text. A comma dropped after the
// version is noticed at the next token, so its place is "family". A missing key has no place of
// its own and is reported at the opening brace of the object that lacks it. Limits are tried one
// step outside: part numbers 0 and 65535 against 1 to 65534, transceiver speed grade 6 against 0
// to 5. Where a short marker would match too early, it carries some of the text that follows, as
// in 900, "selectable.
const CASE k_family_cases[] = {
    {"syntax error", "\"version\": 1,", "\"version\": 1", "\"family\"", 0, "JSON syntax error"},
    {"text cut short", "]\n}\n", "]", nullptr, 0, "unexpected end of the text"},
    {"colon in an array", "{\n\"format\"", "[\n\"format\"", ": \"korvan", 0, "JSON syntax error"},
    {"wrong format", "korvan-device-family", "korvan-netlist", "\"korvan-netlist\"", 0,
     "a family file has format \"korvan-device-family\""},
    {"future version", "\"version\": 1", "\"version\": 2", "2", 0,
     "family file version 2 is not supported (this program reads 1)"},
    {"unknown family", "\"PELGAR\"", "\"NOPE\"", "\"NOPE\"", 0, "unknown family \"NOPE\""},
    {"generic family", "\"PELGAR\"", "\"GENERIC\"", "\"GENERIC\"", 0, "unknown family \"GENERIC\""},
    {"wrong type", "\"number\": 9001,", "\"number\": \"9001\",", "\"9001\"", 0,
     "expected an integer for a device number, found a string"},
    {"fractional number", "\"number\": 9001,", "\"number\": 9001.5,", "9001.5", 0,
     "expected an integer for a device number, found a number"},
    {"negative part number", "\"number\": 9002, \"device\"", "\"number\": -3, \"device\"", "-3", 0,
     "a part number must be between 1 and 65534 (found -3)"},
    {"negative speed grade", "\"hssi_speed\": 3", "\"hssi_speed\": -1", "-1", 0,
     "a transceiver speed grade must not be negative (found -1)"},
    {"duplicate part name", "\"T1-B\"", "\"t1-a\"", "\"t1-a\"", 0, "duplicate part name \"t1-a\""},
    {"unknown core voltage", "\"core_mv\": [800, 850]", "\"core_mv\": [800, 812]", "812", 0, "812 mV is no known voltage"},
    {"core voltage twice", "\"core_mv\": [800, 850]", "\"core_mv\": [800, 800]", "800]", 0,
     "a core voltage in millivolts: 800 is given twice"},
    {"default core voltage not listed", "\"default_core_mv\": 850", "\"default_core_mv\": 900", "900, \"selectable", 0,
     "the default core voltage 900 is not one of the list's values"},
    {"no high temperature", "\"max_temps\": [100]", "\"max_temps\": []", "[]", 0,
     "a high junction temperature needs at least one value"},
    {"temperature out of range", "\"max_temps\": [100]", "\"max_temps\": [5000]", "5000", 0,
     "a high junction temperature must be between -273 and 1000 (found 5000)"},
    {"default low above default high", "\"min_temps\": [-40, 0], \"max_temps\": [100], \"default_min_temp\": -40",
     "\"min_temps\": [-40, 150], \"max_temps\": [100], \"default_min_temp\": 150", "{\"core_mv\"", 0,
     "the default low junction temperature is above the default high one"},
    {"unknown operating condition", "\"default_core_mv\"", "\"default_core\"", "\"default_core\"", 0,
     "unknown key \"default_core\" in a part's operating conditions"},
    {"flag not a bool", "\"selectable_core_voltage\": true", "\"selectable_core_voltage\": 1", "1,\n", 1,
     "expected a boolean for selectable_core_voltage, found an integer"},
    {"duplicate part number", "\"number\": 9002, \"device\"", "\"number\": 9001, \"device\"",
     "9001, \"device\"", 1, "part number 9001 is given twice"},
    {"duplicate device name", "\"name\": \"T2\"", "\"name\": \"T1\"", "\"T1\"", 1,
     "duplicate device name \"T1\""},
    {"duplicate key", "\"speed\": \"S2\"", "\"speed\": \"S2\", \"speed\": \"S3\"", "\"speed\"", 1,
     "key \"speed\" given twice"},
    {"duplicate key spelled with an escape", "\"speed\": \"S2\"",
     "\"speed\": \"S2\", \"sp\\u0065ed\": \"S3\"", "\"sp\\u0065ed\"", 0, "key \"speed\" given twice"},
    {"value placed after escaped text", "\"speed\": \"S2\", \"temperature\": \"INDUSTRIAL\"",
     "\"speed\": \"S\\u0032\", \"temperature\": \"IND\\\"\\\\\"", "\"IND", 0,
     "unknown temperature grade \"IND\\\"\\\\\""},
    {"unknown model status", "\"COMMERCIAL\",", "\"COMMERCIAL\", \"model_status\": {\"timing\": \"DONE\"},",
     "\"DONE\"", 0, "unknown model status \"DONE\""},
    {"model status without a status", "\"COMMERCIAL\",",
     "\"COMMERCIAL\", \"model_status\": {\"power\": \"INVALID\"},", "\"INVALID\"", 0,
     "unknown model status \"INVALID\""},
    {"model status not a text", "\"COMMERCIAL\",", "\"COMMERCIAL\", \"model_status\": {\"device\": 3},", "3}", 0,
     "expected a string for a model status, found an integer"},
    {"model status not an object", "\"COMMERCIAL\",", "\"COMMERCIAL\", \"model_status\": \"FINAL\",",
     "\"FINAL\"", 0, "expected an object for a model status, found a string"},
    {"unknown model", "\"COMMERCIAL\",", "\"COMMERCIAL\", \"model_status\": {\"thermal\": \"FINAL\"},",
     "\"thermal\"", 0, "unknown key \"thermal\" in a model status"},
    {"unknown key", "\"speed\": \"S2\"", "\"colour\": \"S2\"", "\"colour\"", 0,
     "unknown key \"colour\" in a part"},
    {"missing key", ", \"temperature\": \"COMMERCIAL\"", "", "{\"name\": \"T1-B\"", 0,
     "a part needs \"temperature\""},
    {"dangling device", "\"device\": \"T1\", \"temperature\": \"COMMERCIAL\"",
     "\"device\": \"T9\", \"temperature\": \"COMMERCIAL\"", "\"T9\"", 0,
     "unknown device \"T9\" (not a device of this family file)"},
    {"dangling base device", "\"base_device\": \"T1\"", "\"base_device\": \"T7\"", "\"T7\"", 0,
     "unknown base device \"T7\""},
    // Two devices with a base: each reference is placed at its own value.
    {"second of two base devices dangling", "9001, \"file\": \"t1.device.json\"},\n  {\"name\": \"T2\", \"number\": 9002, \"base_device\": \"T1\"",
     "9001, \"base_device\": \"T2\", \"file\": \"t1.device.json\"},\n  {\"name\": \"T2\", \"number\": 9002, \"base_device\": \"T7\"",
     "\"T7\"", 0, "unknown base device \"T7\""},
    {"first of two base devices dangling", "9001, \"file\": \"t1.device.json\"}",
     "9001, \"base_device\": \"T8\", \"file\": \"t1.device.json\"}", "\"T8\"", 0, "unknown base device \"T8\""},
    {"unknown trait", "\"IS_HV_PHASE2\"", "\"IS_FAST\"", "\"IS_FAST\"", 0,
     "unknown device trait \"IS_FAST\""},
    {"unknown grade", "\"S2\"", "\"S9\"", "\"S9\"", 0, "unknown speed grade \"S9\""},
    {"typical part elsewhere", "\"typical_part\": \"T1-A\"", "\"typical_part\": \"X-1\"", "\"X-1\"", 0,
     "the typical part \"X-1\" is not a part of this family file"},
    {"device file in another directory", "\"t1.device.json\"", "\"../t1.device.json\"",
     "\"../t1.device.json\"", 0, "a device file is a file name in the data directory"},
    {"device file named for the directory", "\"t1.device.json\"", "\".\"", "\".\"", 0,
     "a device file is a file name in the data directory"},
    {"device file named for the parent", "\"t1.device.json\"", "\"..\"", "\"..\"", 0,
     "a device file is a file name in the data directory"},
    {"device file name with a NUL", "\"t1.device.json\"", "\"t1\\u0000.json\"", "\"t1", 0,
     "a device file is a file name in the data directory"},
    // The header: each key missing, of another type or with another value.
    {"not an object", k_family, "[]", "[]", 0, "expected an object for a family file, found an array"},
    {"format missing", "\"format\": \"korvan-device-family\",\n", "", "{", 0, "a family file needs \"format\""},
    {"format not a text", "\"format\": \"korvan-device-family\"", "\"format\": 1", "1,\n\"version\"", 0,
     "expected a string for \"format\", found an integer"},
    {"version missing", "\"version\": 1,\n", "", "{", 0, "a family file needs \"version\""},
    {"version not a number", "\"version\": 1,", "\"version\": true,", "true", 0,
     "expected an integer for \"version\", found a boolean"},
    {"version one below", "\"version\": 1,", "\"version\": 0,", "0,\n\"family\"", 0,
     "family file version 0 is not supported (this program reads 1)"},
    {"family missing", "\"family\": \"PELGAR\",\n", "", "{", 0, "a family file needs \"family\""},
    {"family not a text", "\"family\": \"PELGAR\"", "\"family\": 7", "7,", 0,
     "expected a string for \"family\", found an integer"},
    {"family not by its symbol", "\"family\": \"PELGAR\"", "\"family\": \"pelgar\"", "\"pelgar\"", 0,
     "unknown family \"pelgar\""},
    {"typical part missing", "\"typical_part\": \"T1-A\",\n", "", "{", 0, "a family file needs \"typical_part\""},
    {"typical part not a text", "\"typical_part\": \"T1-A\"", "\"typical_part\": 9001", "9001,", 0,
     "expected a string for the typical part, found an integer"},
    // Devices.
    {"devices missing", k_family_devices, "", "{", 0, "a family file needs \"devices\""},
    {"devices not an array", k_family_devices, "\"devices\": {},\n", "{},", 0,
     "expected an array for \"devices\", found an object"},
    {"no device", k_family_devices, "\"devices\": [],\n", "[],", 0, "a family file needs at least one device"},
    {"device not an object", "\"devices\": [\n", "\"devices\": [\n  3,\n", "3,", 0,
     "expected an object for a device, found an integer"},
    {"unknown key of a device", "{\"name\": \"T1\", \"number\": 9001,",
     "{\"name\": \"T1\", \"speed\": \"S2\", \"number\": 9001,", "\"speed\"", 0, "unknown key \"speed\" in a device"},
    {"device without a name", "{\"name\": \"T1\", \"number\": 9001,", "{\"number\": 9001,", "{\"number\": 9001", 0,
     "a device needs \"name\""},
    {"device name not a text", "{\"name\": \"T1\", \"number\": 9001,", "{\"name\": 1, \"number\": 9001,",
     "1, \"number\"", 0, "expected a string for a device name, found an integer"},
    {"device name with a blank", "\"name\": \"T2\"", "\"name\": \"T 2\"", "\"T 2\"", 0,
     "a device name must be printable text without blanks"},
    {"device name with a tab", "\"name\": \"T2\"", "\"name\": \"T\\u00092\"", "\"T\\u00092\"", 0,
     "a device name must be printable text without blanks"},
    {"device name with DEL", "\"name\": \"T2\"", "\"name\": \"T\\u007f2\"", "\"T\\u007f2\"", 0,
     "a device name must be printable text without blanks"},
    {"empty device name", "\"name\": \"T2\"", "\"name\": \"\"", "\"\"", 0,
     "a device name must be printable text without blanks"},
    {"device without a number", "\"number\": 9001, \"file\"", "\"file\"", "{\"name\": \"T1\", \"file\"", 0,
     "a device needs \"number\""},
    {"device number one below", "\"number\": 9001, \"file\"", "\"number\": 0, \"file\"", "0, \"file\"", 0,
     "a device number must be between 1 and 65534 (found 0)"},
    {"device number one past", "\"number\": 9001, \"file\"", "\"number\": 65535, \"file\"", "65535", 0,
     "a device number must be between 1 and 65534 (found 65535)"},
    {"device number twice", "\"number\": 9002, \"base_device\"", "\"number\": 9001, \"base_device\"",
     "9001, \"base_device\"", 0, "device number 9001 is given twice"},
    {"device without a file", ", \"file\": \"t1.device.json\"}", "}", "{\"name\": \"T1\"", 0,
     "a device needs \"file\""},
    {"device file not a text", "\"t1.device.json\"", "1", "1}", 0, "expected a string for a device file, found an integer"},
    {"empty device file name", "\"t1.device.json\"", "\"\"", "\"\"", 0,
     "a device file is a file name in the data directory"},
    {"device file name with a backslash", "\"t1.device.json\"", "\"a\\\\t1.json\"", "\"a\\\\", 0,
     "a device file is a file name in the data directory"},
    {"base device not a text", "\"base_device\": \"T1\"", "\"base_device\": 1", "1, \"traits\"", 0,
     "expected a string for a base device, found an integer"},
    {"device traits not an array", "[\"IS_HV_PHASE2\"]", "\"IS_HV_PHASE2\"", "\"IS_HV_PHASE2\"", 0,
     "expected an array for device trait, found a string"},
    {"device trait not a text", "[\"IS_HV_PHASE2\"]", "[2]", "2]", 0,
     "expected a string for device trait, found an integer"},
    {"device trait twice", "[\"IS_HV_PHASE2\"]", "[\"IS_HV_PHASE2\", \"IS_HV_PHASE2\"]", "\"IS_HV_PHASE2\"]", 0,
     "device trait \"IS_HV_PHASE2\" given twice"},
    // Parts.
    {"parts missing", k_family_parts, "\n", "{", 0, "a family file needs \"parts\""},
    {"parts not an array", k_family_parts, ",\n\"parts\": {}\n", "{}\n", 0,
     "expected an array for \"parts\", found an object"},
    {"no part", k_family_parts, ",\n\"parts\": []\n", "[]\n", 0, "a family file needs at least one part"},
    {"part not an object", "\"parts\": [\n", "\"parts\": [\n  5,\n", "5,", 0,
     "expected an object for a part, found an integer"},
    {"part without a name", "{\"name\": \"T1-B\", ", "{", "{\"number\": 9002, \"device\"", 0, "a part needs \"name\""},
    {"part name not a text", "\"name\": \"T1-B\"", "\"name\": 2", "2, \"number\": 9002", 0,
     "expected a string for a part name, found an integer"},
    {"part name with a blank", "\"T1-B\"", "\"T1 B\"", "\"T1 B\"", 0, "a part name must be printable text without blanks"},
    {"part name with DEL", "\"T1-B\"", "\"T1\\u007fB\"", "\"T1\\u007fB\"", 0,
     "a part name must be printable text without blanks"},
    {"empty part name", "\"T1-B\"", "\"\"", "\"\"", 0, "a part name must be printable text without blanks"},
    {"part without a number", "\"number\": 9002, \"device\"", "\"device\"", "{\"name\": \"T1-B\"", 0,
     "a part needs \"number\""},
    {"part number one below", "\"number\": 9002, \"device\"", "\"number\": 0, \"device\"", "0, \"device\"", 0,
     "a part number must be between 1 and 65534 (found 0)"},
    {"part number one past", "\"number\": 9002, \"device\"", "\"number\": 65535, \"device\"", "65535", 0,
     "a part number must be between 1 and 65534 (found 65535)"},
    {"part without a device", "\"device\": \"T1\", \"temperature\": \"COMMERCIAL\"", "\"temperature\": \"COMMERCIAL\"",
     "{\"name\": \"T1-B\"", 0, "a part needs \"device\""},
    {"part's device not a text", "\"device\": \"T1\", \"temperature\": \"COMMERCIAL\"",
     "\"device\": 9001, \"temperature\": \"COMMERCIAL\"", "9001, \"temperature\"", 0,
     "expected a string for a part's device, found an integer"},
    {"speed grade not a text", "\"speed\": \"S2\"", "\"speed\": 2", "2, \"temperature\"", 0,
     "expected a string for a speed grade, found an integer"},
    {"temperature grade not a text", "\"temperature\": \"COMMERCIAL\"", "\"temperature\": 0", "0, \"traits\"", 0,
     "expected a string for a temperature grade, found an integer"},
    {"temperature grade INVALID", "\"temperature\": \"COMMERCIAL\"", "\"temperature\": \"INVALID\"", "\"INVALID\"", 0,
     "unknown temperature grade \"INVALID\""},
    {"variant not a text", "\"COMMERCIAL\",", "\"COMMERCIAL\", \"variant\": 1,", "1, \"traits\"", 0,
     "expected a string for a family variant, found an integer"},
    {"unknown variant", "\"COMMERCIAL\",", "\"COMMERCIAL\", \"variant\": \"GZ\",", "\"GZ\"", 0,
     "unknown family variant \"GZ\""},
    {"transceiver speed grade one past", "\"hssi_speed\": 3", "\"hssi_speed\": 6", "6,\n", 0,
     "a transceiver speed grade must be between 0 and 5 (found 6)"},
    {"IO-bank revision not a text", "\"COMMERCIAL\",", "\"COMMERCIAL\", \"iobank_revision\": 2,", "2, \"traits\"", 0,
     "expected a string for an IO-bank revision, found an integer"},
    {"package not a text", "\"COMMERCIAL\",", "\"COMMERCIAL\", \"package\": [],", "[], \"traits\"", 0,
     "expected a string for a package, found an array"},
    {"unknown part trait", "\"NOT_ASSIGNABLE\"", "\"NOT_A_TRAIT\"", "\"NOT_A_TRAIT\"", 0,
     "unknown part trait \"NOT_A_TRAIT\""},
    // Operating conditions: each key missing, and each range one past its ends.
    {"operating conditions not an object", "\"COMMERCIAL\",", "\"COMMERCIAL\", \"operating_conditions\": [],",
     "[], \"traits\"", 0, "expected an object for a part's operating conditions, found an array"},
    {"core voltages missing", "\"core_mv\": [800, 850], ", "", "{\"default_core_mv\"", 0,
     "a part's operating conditions needs \"core_mv\""},
    {"no core voltage", "\"core_mv\": [800, 850]", "\"core_mv\": []", "[]", 0,
     "a core voltage in millivolts needs at least one value"},
    {"core voltage one below", "\"core_mv\": [800, 850]", "\"core_mv\": [0, 850]", "0, 850", 0,
     "a core voltage in millivolts must be between 1 and 100000 (found 0)"},
    {"core voltage one past", "\"core_mv\": [800, 850]", "\"core_mv\": [800, 100001]", "100001", 0,
     "a core voltage in millivolts must be between 1 and 100000 (found 100001)"},
    {"default core voltage missing", "\"default_core_mv\": 850, ", "", "{\"core_mv\"", 0,
     "a part's operating conditions needs \"default_core_mv\""},
    {"default core voltage not a number", "\"default_core_mv\": 850", "\"default_core_mv\": \"850\"", "\"850\"", 0,
     "expected an integer for the default core voltage, found a string"},
    {"low temperatures missing", "\"min_temps\": [-40, 0], ", "", "{\"core_mv\"", 0,
     "a part's operating conditions needs \"min_temps\""},
    {"low temperature below absolute zero", "\"min_temps\": [-40, 0]", "\"min_temps\": [-274, 0]", "-274", 0,
     "a low junction temperature must be between -273 and 1000 (found -274)"},
    {"high temperatures missing", "\"max_temps\": [100], ", "", "{\"core_mv\"", 0,
     "a part's operating conditions needs \"max_temps\""},
    {"high temperature one past", "\"max_temps\": [100]", "\"max_temps\": [100, 1001]", "1001", 0,
     "a high junction temperature must be between -273 and 1000 (found 1001)"},
    {"default low temperature missing", "\"default_min_temp\": -40, ", "", "{\"core_mv\"", 0,
     "a part's operating conditions needs \"default_min_temp\""},
    {"default high temperature missing", ", \"default_max_temp\": 100", "", "{\"core_mv\"", 0,
     "a part's operating conditions needs \"default_max_temp\""},
    {"default low temperature not listed", "\"default_min_temp\": -40", "\"default_min_temp\": -20", "-20", 0,
     "the default low junction temperature -20 is not one of the list's values"},
};

// Traced for the row "future version": the third line becomes "version": 2, whose value stands in
// column 12, so the error must be t.family.json:3:12: family file version 2 is not supported (this
// program reads 1).
TEST(DevMalformedFiles, FamilyFilesNameFileLineAndColumn) {
  std::string error;
  // The good text has to load before the table means anything. If it were refused itself, each row
  // would fail with a misleading message; stopping here shows the real cause once.
  ASSERT_TRUE(load_family(k_family, &error)) << error;
  for (const CASE& c : k_family_cases) {
    const std::string text = apply(k_family, c);
    // Emptied for each row, so a reader that refuses without writing a reason is not compared with
    // the reason of the row before.
    error.clear();
    // Not fatal, so one wrong row does not hide the rows after it. The row's name in the message
    // tells which one failed.
    EXPECT_FALSE(load_family(text, &error)) << c.name;
    // The place is computed in the broken text, because a replacement can shift lines and columns.
    // Comparing the complete string also catches a wrong file name, an extra finding or a changed
    // wording.
    EXPECT_EQ(error, "t.family.json:" + place_of(text, c.marker, c.nth) + ": " + c.what) << c.name;
  }
}

// A second family file may not reuse names or numbers of the first, nor describe the same family.
TEST(DevMalformedFiles, FamilyFilesAreCheckedAgainstEachOther) {
  // The rows apply to the second text only; the first file is the good text each time. The row for
  // PELGAR replaces a text by itself, which leaves the second file equal to the first.
  const struct {
    const char* find;
    const char* replace;
    const char* marker;
    const char* what;
  } cases[] = {
      {"\"T1-B\"", "\"T1-A\"", "\"T1-A\"", "duplicate part name \"T1-A\""},
      {"\"PELGAR\"", "\"PELGAR\"", "\"PELGAR\"", "family PELGAR is already described by first.family.json"},
  };
  for (const auto& c : cases) {
    // A new index for each case. It must already hold the first file when the second is added, and
    // must hold nothing from the previous case.
    platform::DEV_DATA_INDEX index;
    std::string error;
    // finish() is not called in this test: a clash between two files is reported while the second
    // one is being added, before references are resolved.
    ASSERT_TRUE(index.add_family_text(k_family, "first.family.json", "/data", &error)) << error;
    std::string second = k_family;
    // For the PELGAR row the second text stays as it is, with the names and numbers of the first
    // file in it. The error expected is still the one about the family, so that check has to come
    // before the checks for repeated names and numbers.
    if (std::string_view(c.find) != "\"PELGAR\"") {
      // 8 is the length of "PELGAR" with its quotes. Another family is needed here, or the refusal
      // would be about the family and the clash of part names would not be reached.
      second.replace(second.find("\"PELGAR\""), 8, "\"DRAVON\"");
      // Fresh device names and numbers, so that only the case's own clash remains.
      for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"T1\"", "\"U1\""},
                                     {"\"T2\"", "\"U2\""},
                                     {"9001", "9101"},
                                     {"9002", "9102"},
                                     {"\"T1-A\"", "\"U1-A\""}}) {
        // Replaces all occurrences, going on behind the inserted text so that it is not searched
        // again. "T1-A" stands in the file twice, as the typical part and as a part name, and both
        // must become "U1-A" to keep the reference whole.
        for (size_t at = second.find(from); at != std::string::npos; at = second.find(from, at + to.size())) {
          second.replace(at, from.size(), to);
        }
      }
      // The clash goes in last. "T1-B" becomes "T1-A", a name the second file no longer uses after
      // the renaming above, so the duplicate can only be the part of the first file.
      second.replace(second.find(c.find), std::string_view(c.find).size(), c.replace);
    }
    // The finding names the second file and the place of the second use, although the name it
    // clashes with is in the first file.
    EXPECT_FALSE(index.add_family_text(second, "second.family.json", "/data", &error));
    EXPECT_EQ(error, "second.family.json:" + place_of(second, c.marker, 0) + ": " + c.what);
  }
}

// Builds the index that device texts are read against. In it part 9001 is T1-A and part 9002 is
// T1-B, both on device T1 of family PELGAR, so k_device, which names T1 and PELGAR, fits either
// part. Being made from k_family, it does not change when the shipped data does.
std::shared_ptr<platform::DEV_DATA_INDEX> test_index() {
  auto index = std::make_shared<platform::DEV_DATA_INDEX>();
  std::string error;
  // An EXPECT, as the function returns a value and a fatal assertion would not compile here. After
  // a failure the index is still returned, and the test that called goes on with the failure
  // already recorded.
  EXPECT_TRUE(index->add_family_text(k_family, "t.family.json", "/data", &error) && index->finish(&error))
      << error;
  return index;
}

// References are tried at the first id past the end and further out: with two banks, banks 2 and 5
// are refused; with four blocks, blocks 4 and 9. Symbols must match exactly, so "lab" and "vcc"
// are unknown. Sections k_device lacks, such as "transceiver_quads" and "io_rates", are added
// behind the migration list, which is why so many rows repeat that list. The block number
// 9223372036854775808 is 2 to the power 63, one more than a signed 64-bit integer holds; its
// message states the range without the found value.
const CASE k_device_cases[] = {
    {"trailing comma", "\"2B\"]", "\"2B\",]", "],\n\"pads\"", 0, "JSON syntax error"},
    {"duplicate key", "\"device\": \"T1\",", "\"device\": \"T1\", \"device\": \"T1\",", "\"device\"", 1,
     "key \"device\" given twice"},
    {"other device", "\"device\": \"T1\"", "\"device\": \"T2\"", "\"T2\"", 0,
     "the device file describes device \"T2\", not \"T1\""},
    {"other family", "\"family\": \"PELGAR\"", "\"family\": \"DRAVON\"", "\"DRAVON\"", 0,
     "the device file is of family DRAVON, its family file of PELGAR"},
    {"unknown family", "\"family\": \"PELGAR\"", "\"family\": \"PELGARX\"", "\"PELGARX\"", 0,
     "unknown family \"PELGARX\""},
    {"unknown datum", "CRC_OSC_DIVISOR_MIN", "CRC_MIN", "\"CRC_MIN\"", 0,
     "unknown int datum \"CRC_MIN\" of the basic information"},
    {"datum of the wrong type", "\"CRC_OSC_DIVISOR_MIN\": 2", "\"CRC_OSC_DIVISOR_MIN\": \"2\"", "\"2\"", 0,
     "expected an integer for datum \"CRC_OSC_DIVISOR_MIN\", found a string"},
    {"datum out of range", "\"CRC_OSC_DIVISOR_MIN\": 2", "\"CRC_OSC_DIVISOR_MIN\": 99999999999",
     "99999999999", 0,
     "datum \"CRC_OSC_DIVISOR_MIN\" must be between -2147483648 and 2147483647 (found 99999999999)"},
    {"kind the holder lacks", "\"basic\": {\"int\"", "\"basic\": {\"string\"", "\"string\": {\"CRC", 0,
     "the basic information has no string data"},
    {"derived datum given", "\"IO_DECODER_NUMBER\"", "\"IO_BANK_ID\"", "\"IO_BANK_ID\"", 0,
     "int datum \"IO_BANK_ID\" of a pad comes from the file's structure and cannot be given"},
    {"unknown element", "\"element\": \"LAB\"", "\"element\": \"LABX\"", "\"LABX\"", 0,
     "unknown device element \"LABX\""},
    {"element described twice", "\"string\": {\"NAME\": \"LAB\"}}",
     "\"string\": {\"NAME\": \"LAB\"}}, {\"element\": \"LAB\"}", "\"LAB\"}", 1,
     "element LAB is described twice"},
    {"unknown IO standard", "\"LVCMOS_18\"", "\"LVCMOS_19\"", "\"LVCMOS_19\"", 0,
     "unknown IO standard \"LVCMOS_19\""},
    {"dangling bank", "{\"bank\": 1,", "{\"bank\": 5,", "5", 0,
     "pad 1 refers to bank 5, but the device has 2 banks"},
    {"negative bank", "{\"bank\": 1,", "{\"bank\": -1,", "-1", 0,
     "a pad's bank must not be negative (found -1)"},
    {"dangling block", "\"block\": 2", "\"block\": 9", "9", 0,
     "pad 1 refers to block 9, but the die has 4 blocks"},
    {"block with two pads", "\"block\": 2", "\"block\": 1", "1, \"int\"", 0, "block 1 already carries pad 0"},
    {"dangling descriptor", "\"io_standards\": [0]", "\"io_standards\": [3]", "3]", 0,
     "pad 0 refers to IO-standard descriptor 3, but the device has 1"},
    {"descriptor one past the last", "\"io_standards\": [0]", "\"io_standards\": [1]", "1]", 0,
     "pad 0 refers to IO-standard descriptor 1, but the device has 1"},
    {"bank one past the last", "{\"bank\": 1,", "{\"bank\": 2,", "2, \"block\"", 0,
     "pad 1 refers to bank 2, but the device has 2 banks"},
    {"block one past the last", "\"block\": 2", "\"block\": 4", "4, \"int\"", 0,
     "pad 1 refers to block 4, but the die has 4 blocks"},
    {"dangling pad", "\"pads\": [1]", "\"pads\": [7]", "7", 0,
     "pin A2 refers to pad 7, but the device has 2 pads"},
    {"pad on two pins", "\"pads\": [1]", "\"pads\": [0]", "0]", 2, "pad 0 is bonded to pin A1 and to pin A2"},
    {"pin listed twice", "\"name\": \"A2\"", "\"name\": \"A1\"", "\"A1\"", 1, "pin \"A1\" is listed twice"},
    {"unknown voltage", "[800, 850]", "[800, 812]", "812", 0, "812 mV is no known voltage"},
    {"default voltage not listed", "\"default_mv\": 850", "\"default_mv\": 900", "900", 0,
     "the default voltage 900 mV is not one of the supply's voltages"},
    {"region not listed", "\"region\": \"CORE\"", "\"region\": \"PERIPHERY\"", "\"PERIPHERY\"", 0,
     "power region \"PERIPHERY\" is not in \"power_regions\""},
    {"unknown supply region", "{\"region\": \"CONFIGURATION\", \"default_mv\": 800}",
     "{\"region\": \"TRANSCEIVER\", \"default_mv\": 800}", "\"TRANSCEIVER\"", 0,
     "power region \"TRANSCEIVER\" is not in \"power_regions\""},
    {"supply region twice", "{\"region\": \"CONFIGURATION\", \"default_mv\": 800}",
     "{\"region\": \"CORE\", \"default_mv\": 800}", "\"CORE\", \"default_mv\": 800", 0,
     "the supply lists region Core twice"},
    {"region default not listed", "\"default_mv\": 800}", "\"default_mv\": 950}", "950", 0,
     "the default voltage 950 mV is not one of the supply's voltages"},
    {"unknown key of a supply region", "\"default_mv\": 800}", "\"default_mv\": 800, \"x\": 1}", "\"x\"", 0,
     "unknown key \"x\" in a supply region"},
    {"unknown fed element", "{\"element\": \"LAB\"}", "{\"element\": \"LABX\"}", "\"LABX\"", 0,
     "unknown device element \"LABX\""},
    {"fed element twice", "\"IO_PAD\", \"region\"", "\"LAB\", \"region\"", "\"LAB\", \"region\"", 0,
     "the supply lists element LAB twice"},
    {"fed by a region the supply lacks", "\"IO_PAD\", \"region\": \"CONFIGURATION\"",
     "\"IO_PAD\", \"region\": \"PERIPHERY\"", "\"PERIPHERY\"", 0,
     "power region \"PERIPHERY\" is not a region of the supply"},
    {"voltage variables without a variable", "\"CORE_SUPPLY_VOLTAGE\"", "\",,\"", "\",,\"", 0,
     "a supply's voltage variables need at least one variable"},
    {"voltage variables too long", "\"CORE_SUPPLY_VOLTAGE\"",
     "\"CORE_SUPPLY_VOLTAGE,CORE_SUPPLY_VOLTAGE,CORE_SUPPLY_VOLTAGE,CORE_SUPPLY_VOLTAGE,CORE_SUPPLY_VOLTAGE,"
     "CORE_SUPPLY_VOLTAGE,CORE_SUPPLY_VOLTAGE,CORE_SUPPLY_VOLTAGE,CORE_SUPPLY_VOLTAGE,CORE_SUPPLY_VOLTAGE,"
     "CORE_SUPPLY_VOLTAGE,CORE_SUPPLY_VOLTAGE,CORE_SUPPLY_VOLTAGE\"", "\"CORE_SUPPLY_VOLTAGE,", 0,
     "a supply's voltage variables take at most 253 characters"},
    // Rails (supply, rail name, voltages) and voltage options (kind, default option), of the package
    // and of the device; a supply's allowed options.
    {"rail without its supply", "[4, 4]", "[]", "[]", 0, "a rail needs at least its supply"},
    {"rail of an unknown supply", "[4, 4]", "[12, 4]", "12, 4", 0, "the rail's supply 12 is no known power supply"},
    {"rail of the invalid supply", "[4, 4]", "[0, 4]", "0, 4]", 0, "the rail's supply 0 is no known power supply"},
    {"rail of a supply past the last", "[4, 4]", "[95, 4]", "95, 4]", 0, "the rail's supply 95 is no known power supply"},
    {"unknown rail name", "[4, 4]", "[4, 12]", "12]", 0, "rail name 12 is no known rail name"},
    {"negative rail name", "[4, 4]", "[4, -1]", "-1]", 0, "rail name -1 is no known rail name"},
    {"unknown rail voltage", "[1, 3, 14, 10]", "[1, 3, 14, 18]", "18]", 0, "rail voltage 18 is no known voltage"},
    {"invalid rail voltage", "[1, 3, 14, 10]", "[1, 3, 0, 10]", "0, 10]", 0, "rail voltage 0 is no known voltage"},
    {"rail voltage past the last", "[1, 3, 14, 10]", "[1, 3, 14, 158]", "158]", 0, "rail voltage 158 is no known voltage"},
    {"unknown core rail of the package", "\"P1\", \"int\": {\"CORE_RAIL\": 21}", "\"P1\", \"int\": {\"CORE_RAIL\": 99}", "99", 0,
     "the core rail 99 is no known power supply"},
    {"unknown rail voltage of the device", "[[21, 0, 5]]", "[[21, 0, 5, 999]]", "999", 0,
     "rail voltage 999 is no known voltage"},
    {"unknown core rail of the device", "\"CORE_RAIL\": 11", "\"CORE_RAIL\": 0", "0}, \"int_2d\"", 0,
     "the core rail 0 is no known power supply"},
    {"short voltage option row", "[[0, 1], [1, 3]]", "[[0, 1], [1]]", "[1]]", 0,
     "a voltage option row is (option kind, default option)"},
    {"long voltage option row of the device", "[[4, 2]]", "[[4, 2, 1]]", "[4, 2, 1]", 0,
     "a voltage option row is (option kind, default option)"},
    {"unknown voltage option kind", "[1, 3]]", "[5, 3]]", "5, 3", 0, "voltage option kind 5 is unknown"},
    {"negative voltage option kind", "[1, 3]]", "[-1, 3]]", "-1, 3", 0, "voltage option kind -1 is unknown"},
    {"unknown voltage option", "[1, 3]]", "[1, 4]]", "4]]", 0, "voltage option 4 is unknown"},
    {"no voltage option", "[1, 3]]", "[1, -1]]", "-1]]", 0, "voltage option -1 is unknown"},
    {"supply options in two rows", "\"VOLTAGE_OPTIONS\": [[0, 1]]", "\"VOLTAGE_OPTIONS\": [[0, 1], [2]]", "[[0, 1], [2]]", 0,
     "a supply's voltage options are one row of at least one option"},
    {"supply options empty", "\"VOLTAGE_OPTIONS\": [[0, 1]]", "\"VOLTAGE_OPTIONS\": [[]]", "[[]]", 0,
     "a supply's voltage options are one row of at least one option"},
    {"supply options without a row", "\"VOLTAGE_OPTIONS\": [[0, 1]]", "\"VOLTAGE_OPTIONS\": []", "[]", 0,
     "a supply's voltage options are one row of at least one option"},
    {"supply option twice", "\"VOLTAGE_OPTIONS\": [[0, 1]]", "\"VOLTAGE_OPTIONS\": [[0, 1, 0]]", "0]]}, \"string\"", 0,
     "voltage option 0 is listed twice"},
    {"unknown supply option", "\"VOLTAGE_OPTIONS\": [[0, 1]]", "\"VOLTAGE_OPTIONS\": [[0, 7]]", "7]]", 0,
     "voltage option 7 is unknown"},
    {"unknown migration part", "[\"T1-B\"]", "[\"T1-Z\"]", "\"T1-Z\"", 0, "unknown migration part \"T1-Z\""},
    {"negative coordinate", "[\"LAB\", 1, 1, 0]", "[\"LAB\", -1, 1, 0]", "-1", 0,
     "a block's x must not be negative (found -1)"},
    {"outside the die", "[\"LAB\", 1, 1, 0]", "[\"LAB\", 1, 4, 0]", "4, 0]", 0,
     "a block's y must be between 0 and 3 (found 4)"},
    // The reports key ALEs and LABs by place: y in 12 bits, an ALE's index (at most n) in 8.
    {"die one row too tall", "\"height\": 4,", "\"height\": 4097,", "4097", 0,
     "the die height must be between 1 and 4096 (found 4097)"},
    {"die one column too wide", "\"width\": 4,", "\"width\": 1000001,", "1000001", 0,
     "the die width must be between 1 and 1000000 (found 1000001)"},
    {"block n past 255", "[\"LAB\", 1, 1, 0]", "[\"LAB\", 1, 1, 256]", "256", 0,
     "a block's n must be between 0 and 255 (found 256)"},
    {"parent after child", "[\"LE_COMB\", 1, 1, 0, 0]", "[\"LE_COMB\", 1, 1, 0, 3]", "3]", 0,
     "block 3 names parent 3; a parent comes before its sub-blocks"},
    {"short block", "[\"LAB\", 1, 1, 0]", "[\"LAB\", 1, 1]", "[\"LAB\"", 0,
     "a block is [element, x, y, n] or [element, x, y, n, parent]"},
    {"long block", "[\"LAB\", 1, 1, 0]", "[\"LAB\", 1, 1, 0, 0, 0]", "[\"LAB\"", 0,
     "a block is [element, x, y, n] or [element, x, y, n, parent]"},
    {"location twice", "[\"IO_PAD\", 0, 2, 0]", "[\"IO_PAD\", 0, 1, 0]", "[\"IO_PAD\", 0, 1, 0]", 1,
     "location IO_PAD_X0_Y1_N0 is given twice"},
    {"unknown key", "\"banks\":", "\"bank\":", "\"bank\":", 0, "unknown key \"bank\" in a device file"},
    {"wrong section type", "\"banks\": [\"2A\", \"2B\"]", "\"banks\": {}", "{}", 0,
     "expected an array for \"banks\", found an object"},
    // The header: each key missing, of another type or with another value.
    {"not an object", k_device, "[]", "[]", 0, "expected an object for a device file, found an array"},
    {"format missing", "\"format\": \"korvan-device\",\n", "", "{", 0, "a device file needs \"format\""},
    {"format not a text", "\"format\": \"korvan-device\"", "\"format\": 1", "1,\n\"version\"", 0,
     "expected a string for \"format\", found an integer"},
    {"format of a family file", "\"korvan-device\"", "\"korvan-device-family\"", "\"korvan-device-family\"", 0,
     "a device file has format \"korvan-device\""},
    {"version missing", "\"version\": 1,\n", "", "{", 0, "a device file needs \"version\""},
    {"version not a number", "\"version\": 1,", "\"version\": \"1\",", "\"1\"", 0,
     "expected an integer for \"version\", found a string"},
    {"version one past", "\"version\": 1,", "\"version\": 2,", "2,", 0,
     "device file version 2 is not supported (this program reads 1)"},
    {"version one below", "\"version\": 1,", "\"version\": 0,", "0,", 0,
     "device file version 0 is not supported (this program reads 1)"},
    {"family missing", "\"family\": \"PELGAR\",\n", "", "{", 0, "a device file needs \"family\""},
    {"family not a text", "\"family\": \"PELGAR\"", "\"family\": [\"PELGAR\"]", "[\"PELGAR\"]", 0,
     "expected a string for \"family\", found an array"},
    {"family not by its symbol", "\"family\": \"PELGAR\"", "\"family\": \"pelgar\"", "\"pelgar\"", 0,
     "unknown family \"pelgar\""},
    {"device missing", "\"device\": \"T1\",\n", "", "{", 0, "a device file needs \"device\""},
    {"device not a text", "\"device\": \"T1\"", "\"device\": 1", "1,\n\"elements\"", 0,
     "expected a string for \"device\", found an integer"},
    // Typed data of each kind, and an int datum one past each end of 32 bits.
    {"int data not an object", "\"int\": {\"COUNT\": 1}", "\"int\": [1]", "[1]", 0,
     "expected an object for int data, found an array"},
    {"bool datum not a boolean", "\"bool\": {\"DEFAULT\": true}", "\"bool\": {\"DEFAULT\": 1}", "1}}", 0,
     "expected a boolean for datum \"DEFAULT\", found an integer"},
    {"string datum not a text", "\"string\": {\"NAME\": \"LAB\"}", "\"string\": {\"NAME\": 7}", "7}", 0,
     "expected a string for datum \"NAME\", found an integer"},
    {"int vector datum not an array", "{\"name\": \"A1\", \"pads\": [0]}",
     "{\"name\": \"A1\", \"pads\": [0], \"int_vector\": {\"BANK_IDS\": 3}}", "3}}", 0,
     "expected an array for datum \"BANK_IDS\", found an integer"},
    {"int vector element not a number", "{\"name\": \"A1\", \"pads\": [0]}",
     "{\"name\": \"A1\", \"pads\": [0], \"int_vector\": {\"BANK_IDS\": [0, \"1\"]}}", "\"1\"", 0,
     "expected an integer for an element of datum \"BANK_IDS\", found a string"},
    {"2-D datum not an array", "\"VOLTAGE_OPTIONS\": [[0, 1]]", "\"VOLTAGE_OPTIONS\": 5", "5}", 0,
     "expected an array for datum \"VOLTAGE_OPTIONS\", found an integer"},
    {"2-D row not an array", "\"VOLTAGE_OPTIONS\": [[0, 1]]", "\"VOLTAGE_OPTIONS\": [9]", "9]", 0,
     "expected an array for a row of datum \"VOLTAGE_OPTIONS\", found an integer"},
    {"2-D element not a number", "\"VOLTAGE_OPTIONS\": [[0, 1]]", "\"VOLTAGE_OPTIONS\": [[0, true]]", "true]]", 0,
     "expected an integer for an element of a row of datum \"VOLTAGE_OPTIONS\", found a boolean"},
    {"2-D element one past 32 bits", "\"VOLTAGE_OPTIONS\": [[0, 1]]", "\"VOLTAGE_OPTIONS\": [[0, 2147483648]]",
     "2147483648", 0,
     "an element of a row of datum \"VOLTAGE_OPTIONS\" must be between -2147483648 and 2147483647 (found 2147483648)"},
    {"int datum one past the largest", "\"CRC_OSC_DIVISOR_MIN\": 2", "\"CRC_OSC_DIVISOR_MIN\": 2147483648",
     "2147483648", 0,
     "datum \"CRC_OSC_DIVISOR_MIN\" must be between -2147483648 and 2147483647 (found 2147483648)"},
    {"int datum one below the smallest", "\"CRC_OSC_DIVISOR_MIN\": 2", "\"CRC_OSC_DIVISOR_MIN\": -2147483649",
     "-2147483649", 0,
     "datum \"CRC_OSC_DIVISOR_MIN\" must be between -2147483648 and 2147483647 (found -2147483649)"},
    // Element descriptions.
    {"element description not an object", "\"elements\": [\n", "\"elements\": [\n  3,\n", "3,\n  {", 0,
     "expected an object for an element description, found an integer"},
    {"unknown key of an element description", "{\"element\": \"LAB\", \"int\"",
     "{\"element\": \"LAB\", \"kind\": 1, \"int\"", "\"kind\"", 0, "unknown key \"kind\" in an element description"},
    {"element description without its element", "{\"element\": \"LAB\", \"int\"", "{\"int\"", "{\"int\"", 0,
     "an element description needs \"element\""},
    {"element kind not a text", "{\"element\": \"LAB\", \"int\"", "{\"element\": 4, \"int\"", "4, \"int\"", 0,
     "expected a string for an element kind, found an integer"},
    {"element kind not by its symbol", "{\"element\": \"LAB\", \"int\"", "{\"element\": \"lab\", \"int\"", "\"lab\"",
     0, "unknown device element \"lab\""},
    {"element datum of another type", "\"int\": {\"COUNT\": 1}", "\"int\": {\"COUNT\": true}", "true}", 0,
     "expected an integer for datum \"COUNT\", found a boolean"},
    // IO-standard descriptors: a standard by its symbol, neither NONE nor GENERIC.
    {"descriptor not an object", "{\"standard\": \"LVCMOS_18\", \"bool\": {\"DEFAULT\": true}}", "\"LVCMOS_18\"",
     "\"LVCMOS_18\"", 0, "expected an object for an IO-standard descriptor, found a string"},
    {"unknown key of a descriptor", "{\"standard\": \"LVCMOS_18\",", "{\"standard\": \"LVCMOS_18\", \"volts\": 1,",
     "\"volts\"", 0, "unknown key \"volts\" in an IO-standard descriptor"},
    {"descriptor without its standard", "{\"standard\": \"LVCMOS_18\", ", "{", "{\"bool\": {\"DEFAULT\"", 0,
     "an IO-standard descriptor needs \"standard\""},
    {"standard not a text", "\"standard\": \"LVCMOS_18\"", "\"standard\": 18", "18,", 0,
     "expected a string for an IO standard, found an integer"},
    {"standard NONE", "\"LVCMOS_18\"", "\"NONE\"", "\"NONE\"", 0, "unknown IO standard \"NONE\""},
    {"standard GENERIC", "\"LVCMOS_18\"", "\"GENERIC\"", "\"GENERIC\"", 0, "unknown IO standard \"GENERIC\""},
    {"standard INVALID", "\"LVCMOS_18\"", "\"INVALID\"", "\"INVALID\"", 0, "unknown IO standard \"INVALID\""},
    {"standard not by its symbol", "\"LVCMOS_18\"", "\"lvcmos_18\"", "\"lvcmos_18\"", 0,
     "unknown IO standard \"lvcmos_18\""},
    // Banks.
    {"bank name not a text", "[\"2A\", \"2B\"]", "[\"2A\", 2]", "2]", 0,
     "expected a string for a bank name, found an integer"},
    {"empty bank name", "[\"2A\", \"2B\"]", "[\"2A\", \"\"]", "\"\"]", 0, "a bank name must not be empty"},
    {"bank listed twice", "[\"2A\", \"2B\"]", "[\"2A\", \"2A\"]", "\"2A\"]", 0, "bank \"2A\" is listed twice"},
    // The pad information: its bank count and names come from "banks".
    {"pad information not an object", "\"banks\": [\"2A\", \"2B\"],", "\"banks\": [\"2A\", \"2B\"], \"pad_info\": [],",
     "[],", 0, "expected an object for \"pad_info\", found an array"},
    {"unknown key of the pad information", "\"banks\": [\"2A\", \"2B\"],",
     "\"banks\": [\"2A\", \"2B\"], \"pad_info\": {\"banks\": 2},", "\"banks\": 2", 0,
     "unknown key \"banks\" in \"pad_info\""},
    {"bank count given", "\"banks\": [\"2A\", \"2B\"],",
     "\"banks\": [\"2A\", \"2B\"], \"pad_info\": {\"int\": {\"NUMBER_OF_IO_BANKS\": 2}},", "\"NUMBER_OF_IO_BANKS\"", 0,
     "int datum \"NUMBER_OF_IO_BANKS\" of the pad information comes from the file's structure and cannot be given"},
    {"bank names given", "\"banks\": [\"2A\", \"2B\"],",
     "\"banks\": [\"2A\", \"2B\"], \"pad_info\": {\"string_vector\": {\"IOBANK_NAMES\": [\"2A\"]}},",
     "\"IOBANK_NAMES\"", 0,
     "string_vector datum \"IOBANK_NAMES\" of the pad information comes from the file's structure and cannot be "
     "given"},
    // Pads.
    {"pad not an object", "\"pads\": [\n", "\"pads\": [\n  7,\n", "7,", 0, "expected an object for a pad, found an integer"},
    {"unknown key of a pad", "{\"bank\": 0, \"block\": 1,", "{\"bank\": 0, \"pin\": 1, \"block\": 1,", "\"pin\"", 0,
     "unknown key \"pin\" in a pad"},
    {"negative block", "\"block\": 2", "\"block\": -2", "-2", 0, "a pad's block must not be negative (found -2)"},
    {"block past 63 bits", "\"block\": 2", "\"block\": 9223372036854775808", "9223372036854775808", 0,
     "a pad's block must be between 0 and 50000000"},
    {"descriptors not an array", "\"io_standards\": [0]", "\"io_standards\": 0", "0},", 0,
     "expected an array for a pad's IO standards, found an integer"},
    {"negative descriptor", "\"io_standards\": [0]", "\"io_standards\": [-1]", "-1", 0,
     "an IO-standard descriptor must not be negative (found -1)"},
    {"two descriptors of one standard", "\"io_standards\": [0]", "\"io_standards\": [0, 0]", "0]},", 0,
     "pad 0 has two descriptors of IO standard DEV_IO_STANDARD_LVCMOS_18"},
    // The package.
    {"unknown key of the package", "\"package\": {\"name\": \"P1\",", "\"package\": {\"name\": \"P1\", \"pins\": 1,",
     "\"pins\": 1", 0, "unknown key \"pins\" in \"package\""},
    {"package name not a text", "\"name\": \"P1\"", "\"name\": 1", "1, \"int\": {\"CORE_RAIL\": 21}", 0,
     "expected a string for a package name, found an integer"},
    // Pins.
    {"pin not an object", "\"pins\": [\n", "\"pins\": [\n  \"A1\",\n", "\"A1\",\n", 0,
     "expected an object for a pin, found a string"},
    {"unknown key of a pin", "{\"name\": \"A1\", \"pads\": [0]}", "{\"name\": \"A1\", \"pad\": [0]}", "\"pad\"", 0,
     "unknown key \"pad\" in a pin"},
    {"pin without a name", "{\"name\": \"A1\", \"pads\": [0]}", "{\"pads\": [0]}", "{\"pads\"", 0,
     "a pin needs \"name\""},
    {"pin name not a text", "\"name\": \"A1\"", "\"name\": 1", "1, \"pads\": [0]", 0,
     "expected a string for a pin name, found an integer"},
    {"empty pin name", "\"name\": \"A1\"", "\"name\": \"\"", "\"\"", 0, "a pin name must not be empty"},
    {"bank of a pin given", "{\"name\": \"A1\", \"pads\": [0]}",
     "{\"name\": \"A1\", \"pads\": [0], \"int\": {\"IO_BANK_ID\": 0}}", "\"IO_BANK_ID\"", 0,
     "int datum \"IO_BANK_ID\" of a package pin comes from the file's structure and cannot be given"},
    {"pin's pads not an array", "\"pads\": [1]", "\"pads\": 1", "1}\n]", 0,
     "expected an array for a pin's pads, found an integer"},
    {"negative pad id", "\"pads\": [1]", "\"pads\": [-1]", "-1", 0, "a pad id must not be negative (found -1)"},
    // Power regions: by symbol, each once.
    {"power region not a text", "[\"CORE\", \"CONFIGURATION\"]", "[\"CORE\", 3]", "3]", 0,
     "expected a string for a power region, found an integer"},
    {"unknown power region", "[\"CORE\", \"CONFIGURATION\"]", "[\"CORE\", \"ATTIC\"]", "\"ATTIC\"", 0,
     "unknown power region \"ATTIC\""},
    {"power region not by its symbol", "[\"CORE\", \"CONFIGURATION\"]", "[\"Core\", \"CONFIGURATION\"]", "\"Core\"",
     0, "unknown power region \"Core\""},
    {"power region INVALID", "[\"CORE\", \"CONFIGURATION\"]", "[\"INVALID\", \"CONFIGURATION\"]", "\"INVALID\"", 0,
     "unknown power region \"INVALID\""},
    {"power region twice", "[\"CORE\", \"CONFIGURATION\"]", "[\"CORE\", \"CORE\"]", "\"CORE\"]", 0,
     "power region CORE is listed twice"},
    // Supplies.
    {"supply not an object", "\"supplies\": [\n", "\"supplies\": [\n  \"VCC\",\n", "\"VCC\"", 0,
     "expected an object for a supply, found a string"},
    {"unknown key of a supply", "{\"supply\": \"VCC\",", "{\"supply\": \"VCC\", \"rail\": 1,", "\"rail\"", 0,
     "unknown key \"rail\" in a supply"},
    {"supply without its supply", "{\"supply\": \"VCC\", ", "{", "{\"region\": \"CORE\"", 0,
     "a supply needs \"supply\""},
    {"supply not a text", "\"supply\": \"VCC\"", "\"supply\": 21", "21, \"region\"", 0,
     "expected a string for a power supply, found an integer"},
    {"unknown supply", "\"supply\": \"VCC\"", "\"supply\": \"VCCX\"", "\"VCCX\"", 0, "unknown power supply \"VCCX\""},
    {"supply not by its symbol", "\"supply\": \"VCC\"", "\"supply\": \"vcc\"", "\"vcc\"", 0,
     "unknown power supply \"vcc\""},
    {"supply INVALID", "\"supply\": \"VCC\"", "\"supply\": \"INVALID\"", "\"INVALID\"", 0,
     "unknown power supply \"INVALID\""},
    {"supply listed twice", "\"CORE_SUPPLY_VOLTAGE\"}}\n]",
     "\"CORE_SUPPLY_VOLTAGE\"}},\n  {\"supply\": \"VCC\", \"voltages_mv\": [800]}\n]", "\"VCC\", \"voltages_mv\"", 0,
     "supply VCC is listed twice"},
    {"supply without voltages", "\"voltages_mv\": [800, 850], ", "", "{\"supply\"", 0,
     "a supply needs \"voltages_mv\""},
    {"voltages not an array", "\"voltages_mv\": [800, 850]", "\"voltages_mv\": 800", "800, \"default_mv\"", 0,
     "expected an array for a supply's voltages, found an integer"},
    {"no voltage", "\"voltages_mv\": [800, 850]", "\"voltages_mv\": []", "[]", 0,
     "a supply needs at least one voltage"},
    {"negative voltage", "\"voltages_mv\": [800, 850]", "\"voltages_mv\": [-800, 850]", "-800", 0,
     "a voltage in millivolts must not be negative (found -800)"},
    {"voltage listed twice", "\"voltages_mv\": [800, 850]", "\"voltages_mv\": [850, 850]", "850], ", 0,
     "850 mV is listed twice"},
    {"default voltage not a number", "\"default_mv\": 850", "\"default_mv\": \"850\"", "\"850\"", 0,
     "expected an integer for the default voltage in millivolts, found a string"},
    {"supply datum of another type", "\"VOLTAGE_VARIABLES\": \"CORE_SUPPLY_VOLTAGE\"", "\"VOLTAGE_VARIABLES\": 3",
     "3}}", 0, "expected a string for datum \"VOLTAGE_VARIABLES\", found an integer"},
    {"supply's region not a text", "\"region\": \"CORE\"", "\"region\": 1", "1, \"voltages_mv\"", 0,
     "expected a string for a power region, found an integer"},
    {"supply regions not an array", "\"regions\": [{\"region\": \"CONFIGURATION\", \"default_mv\": 800}]",
     "\"regions\": {}", "{},", 0, "expected an array for a supply's regions, found an object"},
    {"supply region not an object", "\"regions\": [{\"region\": \"CONFIGURATION\", \"default_mv\": 800}]",
     "\"regions\": [5]", "5]", 0, "expected an object for a supply region, found an integer"},
    {"supply region without its region", "{\"region\": \"CONFIGURATION\", \"default_mv\": 800}",
     "{\"default_mv\": 800}", "{\"default_mv\"", 0, "a supply region needs \"region\""},
    {"supply region without its default", "{\"region\": \"CONFIGURATION\", \"default_mv\": 800}",
     "{\"region\": \"CONFIGURATION\"}", "{\"region\": \"CONFIGURATION\"}", 0, "a supply region needs \"default_mv\""},
    {"supply region default not a number", "\"default_mv\": 800}", "\"default_mv\": [800]}", "[800]", 0,
     "expected an integer for the default voltage in millivolts, found an array"},
    {"fed elements not an array",
     "\"elements\": [{\"element\": \"LAB\"}, {\"element\": \"IO_PAD\", \"region\": \"CONFIGURATION\"}]",
     "\"elements\": {}", "{},\n", 0, "expected an array for a supply's elements, found an object"},
    {"fed element not an object", "[{\"element\": \"LAB\"}, ", "[\"LAB\", ", "\"LAB\", {", 0,
     "expected an object for a fed element, found a string"},
    {"unknown key of a fed element", "{\"element\": \"LAB\"}", "{\"element\": \"LAB\", \"count\": 1}", "\"count\"", 0,
     "unknown key \"count\" in a fed element"},
    {"fed element without its element", "{\"element\": \"LAB\"}", "{}", "{}, {\"element\"", 0,
     "a fed element needs \"element\""},
    {"fed element kind not a text", "{\"element\": \"LAB\"}", "{\"element\": 1}", "1}, {", 0,
     "expected a string for an element kind, found an integer"},
    {"fed element kind not by its symbol", "{\"element\": \"LAB\"}", "{\"element\": \"lab\"}", "\"lab\"", 0,
     "unknown device element \"lab\""},
    {"fed element's region not a text", "\"IO_PAD\", \"region\": \"CONFIGURATION\"", "\"IO_PAD\", \"region\": 2",
     "2}]", 0, "expected a string for a power region, found an integer"},
    {"fed element's region not by its symbol", "\"IO_PAD\", \"region\": \"CONFIGURATION\"",
     "\"IO_PAD\", \"region\": \"configuration\"", "\"configuration\"", 0,
     "power region \"configuration\" is not a region of the supply"},
    // Migration parts.
    {"migration part not a text", "[\"T1-B\"]", "[9002]", "9002", 0,
     "expected a string for a migration part, found an integer"},
    {"migration part twice", "[\"T1-B\"]", "[\"T1-B\", \"T1-B\"]", "\"T1-B\"]", 0, "migration part T1-B is listed twice"},
    // The die: both ends of its size, of a place, and each field of a block.
    {"unknown key of the die", "\"die\": {\"width\": 4,", "\"die\": {\"depth\": 1, \"width\": 4,", "\"depth\"", 0,
     "unknown key \"depth\" in \"die\""},
    {"die without a width", "\"width\": 4, ", "", "{\"height\"", 0, "\"die\" needs \"width\""},
    {"die without a height", "\"height\": 4, ", "", "{\"width\"", 0, "\"die\" needs \"height\""},
    {"die width below 1", "\"width\": 4,", "\"width\": 0,", "0, \"height\"", 0,
     "the die width must be between 1 and 1000000 (found 0)"},
    {"die height below 1", "\"height\": 4,", "\"height\": 0,", "0, \"blocks\"", 0,
     "the die height must be between 1 and 4096 (found 0)"},
    {"x one past the die", "[\"LAB\", 1, 1, 0]", "[\"LAB\", 4, 1, 0]", "4, 1, 0]", 0,
     "a block's x must be between 0 and 3 (found 4)"},
    {"negative y", "[\"LAB\", 1, 1, 0]", "[\"LAB\", 1, -1, 0]", "-1", 0, "a block's y must not be negative (found -1)"},
    {"negative n", "[\"LAB\", 1, 1, 0]", "[\"LAB\", 1, 1, -1]", "-1", 0, "a block's n must not be negative (found -1)"},
    {"block not an array", "[\"LAB\", 1, 1, 0]", "\"LAB\"", "\"LAB\",\n", 0,
     "expected an array for a block, found a string"},
    {"block element not a text", "[\"LAB\", 1, 1, 0]", "[5, 1, 1, 0]", "5, 1, 1, 0", 0,
     "expected a string for a block's element, found an integer"},
    {"unknown block element", "[\"LAB\", 1, 1, 0]", "[\"LABX\", 1, 1, 0]", "\"LABX\"", 0,
     "unknown device element \"LABX\""},
    {"block element not by its symbol", "[\"LAB\", 1, 1, 0]", "[\"lab\", 1, 1, 0]", "\"lab\"", 0,
     "unknown device element \"lab\""},
    {"negative parent", "[\"LE_COMB\", 1, 1, 0, 0]", "[\"LE_COMB\", 1, 1, 0, -1]", "-1]", 0,
     "a block's parent must not be negative (found -1)"},
    // Sections of their own readers: transceiver quads, IO rates, package variant types.
    {"quad blocks not an array", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_quads\": {\"quad_blocks\": 7},\n", "7}", 0,
     "expected an array for \"quad_blocks\", found an integer"},
    {"quad blocks missing", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_quads\": {\"block_names\": []},\n", "{\"block_names\"", 0,
     "\"transceiver_quads\" needs \"quad_blocks\""},
    {"negative quad block", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_quads\": {\"quad_blocks\": [-1]},\n", "-1]", 0,
     "quad block must not be negative (found -1)"},
    {"quad block one past the last", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_quads\": {\"quad_blocks\": [4]},\n", "4]}", 0,
     "quad block 4 does not exist"},
    {"block names not an array", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_quads\": {\"quad_blocks\": [0], \"block_names\": 7},\n", "7}", 0,
     "expected an array for \"block_names\", found an integer"},
    {"block name row not an array", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_quads\": {\"quad_blocks\": [0], \"block_names\": [7]},\n", "7]", 0,
     "expected an array for a block name row, found an integer"},
    {"block name row of one", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_quads\": {\"quad_blocks\": [0], \"block_names\": [[0]]},\n", "[0]]", 0,
     "a block name row is [global id, name]"},
    {"block name row of three", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_quads\": {\"quad_blocks\": [0], \"block_names\": [[0, \"q\", 1]]},\n",
     "[0, \"q\", 1]", 0, "a block name row is [global id, name]"},
    {"name of a block one past the last", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_quads\": {\"quad_blocks\": [0], \"block_names\": [[4, \"q\"]]},\n", "4, \"q\"", 0,
     "block 4 does not exist"},
    {"block name not a text", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_quads\": {\"quad_blocks\": [0], \"block_names\": [[0, 1]]},\n", "1]]},\n", 0,
     "expected a string for a block name, found an integer"},
    {"IO rates not an array", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"io_rates\": {},\n", "{},\n", 0,
     "expected an array for \"io_rates\", found an object"},
    {"IO rate not an object", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"io_rates\": [1],\n", "1],\n", 0,
     "expected an object for an IO rate, found an integer"},
    {"IO rate without its standard", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"io_rates\": [{\"side\": \"HPAD\"}],\n", "{\"side\"", 0,
     "an IO rate needs \"standard\""},
    {"IO rate without its side", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"io_rates\": [{\"standard\": \"LVDS\"}],\n", "{\"standard\": \"LVDS\"}", 0,
     "an IO rate needs \"side\""},
    {"IO rate standard not a text", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"io_rates\": [{\"standard\": 1, \"side\": \"HPAD\"}],\n", "1, \"side\"", 0,
     "expected a string for an IO standard, found an integer"},
    {"IO rate side not a text", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"io_rates\": [{\"standard\": \"LVDS\", \"side\": 1}],\n", "1}]", 0,
     "expected a string for a die side, found an integer"},
    {"IO rate of standard NONE", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"io_rates\": [{\"standard\": \"NONE\", \"side\": \"HPAD\"}],\n", "\"NONE\"", 0,
     "unknown IO standard \"NONE\""},
    {"IO rate of standard GENERIC", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"io_rates\": [{\"standard\": \"GENERIC\", \"side\": \"HPAD\"}],\n", "\"GENERIC\"", 0,
     "unknown IO standard \"GENERIC\""},
    {"IO rate of standard INVALID", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"io_rates\": [{\"standard\": \"INVALID\", \"side\": \"HPAD\"}],\n", "\"INVALID\"", 0,
     "unknown IO standard \"INVALID\""},
    {"IO rate of a standard not by its symbol", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"io_rates\": [{\"standard\": \"lvds\", \"side\": \"HPAD\"}],\n", "\"lvds\"", 0,
     "unknown IO standard \"lvds\""},
    {"IO rate one past", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"io_rates\": [{\"standard\": \"LVDS\", \"side\": \"HPAD\", \"output_mbps\": 1000001}],\n", "1000001", 0,
     "a data rate must be between 1 and 1000000 (found 1000001)"},
    {"package variant types not an array", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"ostvar_types\": \"k4200r\",\n", "\"k4200r\"", 0,
     "expected an array for \"ostvar_types\", found a string"},
    {"package variant type not a text", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"ostvar_types\": [4200],\n", "4200", 0,
     "expected a string for a package variant type, found an integer"},
    // The transceiver layout: each key missing or of another kind, a record of another length.
    {"calibration elements missing", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_layout\": {},\n",
     "{},\n\"die\"", 0, "\"transceiver_layout\" needs \"calibration_elements\""},
    {"calibration element not a text", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_layout\": {\"calibration_elements\": [1]},\n",
     "1]},\n\"die\"", 0, "expected a string for a calibration element, found an integer"},
    {"clusters not an array", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_layout\": {\"calibration_elements\": [], \"clusters\": {}},\n",
     "{}}", 0, "expected an array for \"clusters\", found an object"},
    {"cluster kind missing", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_layout\": {\"calibration_elements\": [], \"clusters\": [{\"elements\": []}]},\n",
     "{\"elements\"", 0, "a cluster kind needs \"kind\""},
    {"cluster kind not a text", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_layout\": {\"calibration_elements\": [], \"clusters\": [{\"kind\": 1, \"elements\": []}]},\n",
     "1, \"elements\"", 0, "expected a string for \"kind\", found an integer"},
    {"cluster parent not a text", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_layout\": {\"calibration_elements\": [], \"clusters\": [{\"kind\": \"BANK\", \"elements\": [], \"parent\": 1}]},\n",
     "1}]}", 0, "expected a string for \"parent\", found an integer"},
    {"unknown cluster parent", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_layout\": {\"calibration_elements\": [], \"clusters\": [{\"kind\": \"BANK\", \"elements\": [], \"parent\": \"ATTIC\"}]},\n",
     "\"ATTIC\"", 0, "unknown cluster kind \"ATTIC\""},
    {"connections not an array", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_layout\": {\"calibration_elements\": [], \"clusters\": [{\"kind\": \"BANK\", \"elements\": [], \"connections\": 1}]},\n",
     "1}]}", 0, "expected an array for \"connections\", found an integer"},
    {"connection record not an array", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_layout\": {\"calibration_elements\": [], \"clusters\": [{\"kind\": \"BANK\", \"elements\": [], \"connections\": [1]}]},\n",
     "1]}]}", 0, "expected an array for a connection record, found an integer"},
    {"connection record of five", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_layout\": {\"calibration_elements\": [], \"clusters\": [{\"kind\": \"BANK\", \"elements\": [], \"connections\": [[1, 2, 3, 4, 5]]}]},\n",
     "[1, 2, 3, 4, 5]", 0, "a connection record holds six integers"},
    {"connection record of seven", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_layout\": {\"calibration_elements\": [], \"clusters\": [{\"kind\": \"BANK\", \"elements\": [], \"connections\": [[1, 2, 3, 4, 5, 6, 7]]}]},\n",
     "[1, 2, 3, 4, 5, 6, 7]", 0, "a connection record holds six integers"},
    {"connection entry one past 32 bits", "\"migration\": [\"T1-B\"],\n",
     "\"migration\": [\"T1-B\"], \"transceiver_layout\": {\"calibration_elements\": [], \"clusters\": [{\"kind\": \"BANK\", \"elements\": [], \"connections\": [[1, 2, 3, 4, 5, 2147483648]]}]},\n",
     "2147483648", 0, "a connection record entry must be between -2147483648 and 2147483647 (found 2147483648)"},
    {"physical implementation row not an array", "\n]},\n\"basic\"", "\n], \"phys_impls\": [3]},\n\"basic\"", "3]}",
     0, "expected an array for a physical implementation row, found an integer"},
    {"physical implementation not a text", "\n]},\n\"basic\"", "\n], \"phys_impls\": [[3, [0]]]},\n\"basic\"",
     "3, [0]", 0, "expected a string for a physical implementation, found an integer"},
};

TEST(DevMalformedFiles, DeviceFilesNameFileLineAndColumn) {
  // One index serves all rows, so a refused text must leave nothing in it that changes the answer
  // for the next.
  const auto index = test_index();
  std::unique_ptr<DEV_DEVICE> device;
  std::string error;
  // Part 9001 decides what the text has to describe: its record leads to device T1 and family
  // PELGAR, and the header of the file is compared with them. The good text must pass first, as in
  // the family test.
  ASSERT_TRUE(platform::dev_device_from_text(k_device, "t1.device.json", *index, 9001, &device, &error))
      << error;
  for (const CASE& c : k_device_cases) {
    const std::string text = apply(k_device, c);
    // A new null pointer for each row. It must still be null after the refusal, so a reader that
    // handed out a partly filled device would fail below.
    std::unique_ptr<DEV_DEVICE> broken;
    // Cleared so that the comparison at the end of the loop sees the reason of this row alone.
    error.clear();
    EXPECT_FALSE(platform::dev_device_from_text(text, "t1.device.json", *index, 9001, &broken, &error))
        << c.name;
    EXPECT_EQ(broken, nullptr) << c.name;
    // Line and column come from the changed text and not from k_device, since rows that insert
    // lines, such as "pad not an object", move what follows.
    EXPECT_EQ(error, "t1.device.json:" + place_of(text, c.marker, c.nth) + ": " + c.what) << c.name;
  }
}

// The shape of a LAB, which the reports multiply by counts of blocks, is bounded: each bound is
// taken and the value past it refused at the value, with file, line and column.
TEST(DevMalformedFiles, TheShapeOfALabIsBounded) {
  const auto index = test_index();
  // FRAGMENTS_PER_ALE is a set and not a range: 3 lies between two accepted values and is refused.
  // The other two are ranges. ALES_PER_LAB is tried at 0 and 1024 and one step outside at -1 and
  // 1025, REGISTERS_PER_ALE at 0, 16 and 17. The largest and the smallest 32-bit value are tried
  // as well; the smallest is written as -2147483647 - 1 because 2147483648 by itself does not fit
  // an int.
  const struct {
    const char* datum;
    int value;
    // True when the device must load with this value, false when the value must be refused at its
    // place.
    bool taken;
  } rows[] = {
      {"FRAGMENTS_PER_ALE", 2, true},   {"FRAGMENTS_PER_ALE", 4, true},    {"FRAGMENTS_PER_ALE", 6, true},
      {"FRAGMENTS_PER_ALE", 0, false},  {"FRAGMENTS_PER_ALE", 3, false},   {"FRAGMENTS_PER_ALE", 8, false},
      {"ALES_PER_LAB", 0, true},        {"ALES_PER_LAB", 1024, true},      {"ALES_PER_LAB", -1, false},
      {"ALES_PER_LAB", 1025, false},    {"ALES_PER_LAB", 2147483647, false}, {"REGISTERS_PER_ALE", 0, true},
      {"REGISTERS_PER_ALE", 16, true},  {"REGISTERS_PER_ALE", 17, false},  {"REGISTERS_PER_ALE", -2147483647 - 1, false},
  };
  // Leads from the name used in the file to the enumerator that reads the value back. at() throws
  // for a missing name, so a new datum in the rows needs an entry here, and one in the map below
  // if it has refused values.
  const std::map<std::string, DEV_BASIC_INFO_INT_DATA_ENUM> ids = {{"FRAGMENTS_PER_ALE", DEV_BASIC_INFO_INT_FRAGMENTS_PER_ALE},
                                          {"ALES_PER_LAB", DEV_BASIC_INFO_INT_ALES_PER_LAB},
                                          {"REGISTERS_PER_ALE", DEV_BASIC_INFO_INT_REGISTERS_PER_ALE}};
  // The tail of the refusal, put behind the datum's name and the value. For 1025 the whole message
  // reads: datum "ALES_PER_LAB" 1025 lies outside 0 .. 1024.
  const std::map<std::string, std::string> ranges = {
      {"FRAGMENTS_PER_ALE", " is not one of 2, 4, 6"},
      {"ALES_PER_LAB", " lies outside 0 .. 1024"},
      {"REGISTERS_PER_ALE", " lies outside 0 .. 16"}};
  for (const auto& row : rows) {
    // Names the datum and the value in each failure of this pass, since the same datum appears in
    // several rows.
    SCOPED_TRACE(std::string(row.datum) + " " + std::to_string(row.value));
    const std::string value = std::to_string(row.value);
    // k_device gives none of the three datums, so each is inserted before an int datum of the
    // basic information that is there. Inserting a datum the text already had would be refused as
    // a repeated key.
    const std::string find = "\"CRC_OSC_DIVISOR_MIN\": 2";
    const std::string given = "\"" + std::string(row.datum) + "\": " + value;
    std::string text = k_device;
    // The position is kept, because the expected column is worked out from it further down.
    const size_t at = text.find(find);
    ASSERT_NE(at, std::string::npos);
    // The found text is put back behind the new datum, giving "ALES_PER_LAB": 1025,
    // "CRC_OSC_DIVISOR_MIN": 2, so the object stays well formed and the value is the only thing
    // that can be wrong.
    text.replace(at, find.size(), given + ", " + find);
    std::unique_ptr<DEV_DEVICE> device;
    std::string error;
    const bool read = platform::dev_device_from_text(text, "t1.device.json", *index, 9001, &device, &error);
    // Not fatal and compared with the flag of the row, so the loop continues after a wrong answer.
    // On a wrong refusal the reader's reason is printed.
    EXPECT_EQ(read, row.taken) << error;
    if (row.taken) {
      // The next line dereferences the device. If the reader refused the text, the pointer is null
      // and the test has to stop here.
      ASSERT_NE(device, nullptr);
      EXPECT_EQ(device->get_basic_info()->get_int_data(ids.at(row.datum)), row.value);
    } else {
      // at is the offset of the inserted datum; adding its length and taking off the length of the
      // value gives the first character of the value. For "ALES_PER_LAB": 1025 that is 20 - 4 = 16
      // characters behind at. A search for the value would not do, because digits such as 0 or 3
      // occur earlier in the text.
      EXPECT_EQ(error, "t1.device.json:" + line_column_of(text, at + given.size() - value.size()) + ": datum \"" +
                           row.datum + "\" " + value + ranges.at(row.datum));
    }
  }
}

// The largest die and the largest n of a block read.
TEST(DevMalformedFiles, TheLargestPlacesRead) {
  const auto index = test_index();
  std::string text = k_device;
  // Coordinates count from 0, so a width of 1000000 allows x up to 999999 and a height of 4096
  // allows y up to 4095. The limit of 255 for n does not depend on the size of the die. The case
  // table refuses the next value of each limit: 1000001, 4097 and 256.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"width\": 4, \"height\": 4,",
                                                                     "\"width\": 1000000, \"height\": 4096,"},
                                 {"[\"LAB\", 1, 1, 0]", "[\"LAB\", 999999, 4095, 255]"}}) {
    const size_t at = text.find(from);
    // Stops when k_device no longer contains the text. Without the check replace() would throw,
    // and the failure would not say which text was missing.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  std::unique_ptr<DEV_DEVICE> device;
  std::string error;
  // Only the LAB moves to the far corner. Its sub-block, the LE_COMB, stays at x 1 and y 1, and
  // the file is accepted all the same.
  ASSERT_TRUE(platform::dev_device_from_text(text, "t1.device.json", *index, 9001, &device, &error)) << error;
  // The LAB is the first entry of "blocks" and so has id 0.
  const DEV_PLACE_BLOCK* lab = device->get_die_info()->get_block(0);
  ASSERT_NE(lab, nullptr);
  // The n of the file is kept in z. A tuple compares the three values at once, and a failure shows
  // all of them.
  EXPECT_EQ(std::make_tuple(lab->x, lab->y, lab->z), std::make_tuple(999999, 4095, 255));
  // Height and width are the sizes as given, one more than the largest y and x.
  EXPECT_EQ(device->get_die_info()->get_height(), 4096);
  EXPECT_EQ(device->get_die_info()->get_width(), 1000000);
}

// What a device file may give is read back: an int datum at each end of 32 bits, an int vector,
// a pin's own user name, a migration list that names the part itself (skipped), pad UIDs.
TEST(DevMalformedFiles, TheEndsOfWhatADeviceFileGivesReadBack) {
  const auto index = test_index();
  std::string text = k_device;
  // None of the replacements destroys the search text of a later one. The first adds a second
  // datum, so that both ends of 32 bits are covered in one file. The migration list gains T1-A,
  // which is part 9001, the very part being read. The two UIDs, u1 on pad 0 and U1 on pad 1,
  // differ only in letter case.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"CRC_OSC_DIVISOR_MIN\": 2",
                                                                     "\"CRC_OSC_DIVISOR_MIN\": -2147483648, "
                                                                     "\"CRC_OSC_DIVISOR_MAX\": 2147483647"},
                                 {"{\"name\": \"A1\", \"pads\": [0]}",
                                  "{\"name\": \"A1\", \"pads\": [0], \"string\": {\"USER_NAME\": \"clk\"}, "
                                  "\"int_vector\": {\"BANK_IDS\": [1, -1]}}"},
                                 {"[\"T1-B\"]", "[\"T1-A\", \"T1-B\"]"},
                                 {"\"io_standards\": [0]}", "\"io_standards\": [0], \"string\": {\"UID\": \"u1\"}}"},
                                 {"\"IO_DECODER_NUMBER\": 4}}", "\"IO_DECODER_NUMBER\": 4}, \"string\": {\"UID\": \"U1\"}}"}}) {
    const size_t at = text.find(from);
    // A search text that has gone missing is named here; the later checks would otherwise fail for
    // reasons hard to trace back to it.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  std::unique_ptr<DEV_DEVICE> device;
  std::string error;
  // The bounds are inclusive: the case table refuses -2147483649 and 2147483648, the neighbours of
  // the two values given here.
  ASSERT_TRUE(platform::dev_device_from_text(text, "t1.device.json", *index, 9001, &device, &error)) << error;
  const DEV_BASIC_INFO* basic = device->get_basic_info();
  // Written as a subtraction for the same reason as in the LAB test: the digits without the sign
  // are too large for an int.
  EXPECT_EQ(basic->get_int_data(DEV_BASIC_INFO_INT_CRC_OSC_DIVISOR_MIN), -2147483647 - 1);
  EXPECT_EQ(basic->get_int_data(DEV_BASIC_INFO_INT_CRC_OSC_DIVISOR_MAX), 2147483647);
  const DEV_PKG_INFO* pkg = device->get_pkg_info();
  // Pin 0 gives its own user name. Pin 1 gives none and answers with its pin name, A2.
  EXPECT_EQ(pkg->get_pin_string_data(0, DEV_PIN_STRING_USER_NAME), "clk");
  EXPECT_EQ(pkg->get_pin_string_data(1, DEV_PIN_STRING_USER_NAME), "A2");
  // The vector comes back as given, -1 included; the reader does not check these numbers against
  // the two banks. Pin 1 has no such vector, which shows as an invalid datum, so callers ask
  // is_valid_pin_vec_int_enum before they read.
  EXPECT_EQ(pkg->get_pin_vec_int_data(0, DEV_PIN_VEC_INT_BANK_IDS), (std::vector<int>{1, -1}));
  EXPECT_FALSE(pkg->is_valid_pin_vec_int_enum(1, DEV_PIN_VEC_INT_BANK_IDS));
  ASSERT_NE(device->get_migration_info(), nullptr);
  // The list names two parts, but the device is read for 9001 and that entry is dropped. The
  // remaining part moves up to index 0, so an index here is not a position in the file's list.
  EXPECT_EQ(device->get_migration_info()->get_number_of_migratable_parts(), 1u);
  EXPECT_EQ(device->get_migration_info()->get_migratable_part(0), 9002);
  // Pads by UID, in any letter case.
  const DEV_PAD_INFO* pads = device->get_pad_info();
  // Both pads match, whatever the letter case of the request, and their ids come in ascending
  // order.
  EXPECT_EQ(pads->find_pads_by_uid("u1"), (std::vector<unsigned>{0, 1}));
  // The first pad is the one with the lowest id, 0, although the exact spelling U1 belongs to pad
  // 1.
  EXPECT_EQ(pads->find_first_pad_by_uid("U1"), 0u);
  EXPECT_TRUE(pads->find_pads_by_uid("u2").empty());
  // A blank at the end is part of the text and is not trimmed, so nothing matches.
  EXPECT_TRUE(pads->find_pads_by_uid("u1 ").empty());
  // The single-pad lookup reports a miss with the illegal pad id. Since 0 is a real pad, it could
  // not serve for that.
  EXPECT_EQ(pads->find_first_pad_by_uid("u2"), DEV_ILLEGAL_PAD_ID);
  // A part the index lacks has no device file to read.
  std::unique_ptr<DEV_DEVICE> none;
  // The text itself is good; what fails is the part number. There is no place in the file to point
  // at, so the message carries neither file name nor line.
  EXPECT_FALSE(platform::dev_device_from_text(k_device, "t1.device.json", *index, 4711, &none, &error));
  EXPECT_EQ(error, "part 4711 is not a part of the device data");
  EXPECT_EQ(none, nullptr);
}

// Part and device names take every printable character but the blank, and only letters are
// compared without case: "[" and "{", "^" and "~" stay apart.
TEST(DevMalformedFiles, NamesTakeEveryPrintableCharacter) {
  std::string text = k_family;
  // In ASCII "[" and "{" differ by 32, and so do "^" and "~", the same distance as between an
  // upper-case and a lower-case letter. Folding by that bit instead of by letter would turn the
  // two names into near twins. "!" is the first printable character after the blank and "~" the
  // last.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"T1-A\"", "\"!T1-[^\""},
                                 {"\"T1-B\"", "\"T1-{~\""}}) {
    // "T1-A" is also the typical part, and finish() refuses a typical part that the file does not
    // list. Both uses therefore have to be renamed together.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  platform::DEV_DATA_INDEX index;
  std::string error;
  // finish() is part of the check here, because it resolves the typical part by its new name.
  ASSERT_TRUE(index.add_family_text(text, "t.family.json", "/data", &error) && index.finish(&error)) << error;
  // Each name is looked up as written and with a lower-case t. Both spellings must lead to the
  // same part number.
  const struct {
    const char* name;
    int number;
  } rows[] = {{"!T1-[^", 9001}, {"!t1-[^", 9001}, {"T1-{~", 9002}, {"t1-{~", 9002}};
  for (const auto& row : rows) {
    const platform::DEV_PART_RECORD* part = index.find_part_by_name(row.name);
    // Fatal, since the record is dereferenced on the next line and an unknown name gives null.
    ASSERT_NE(part, nullptr) << row.name;
    EXPECT_EQ(part->number, row.number) << row.name;
  }
  // Differs from the existing T1-{~ only in the bracket. A hit would mean that more than letters
  // had been folded.
  EXPECT_EQ(index.find_part_by_name("T1-[~"), nullptr);
}

// The location text of a block: a bonded pad's pin, otherwise the block's location name; nothing,
// the text untouched, for an id past the blocks, a block of another kind, an element that is not
// real, or either option.
TEST(DevMalformedFiles, LocationTextsOfTheBlocksOfAFile) {
  // Gives the index that knows part 9001; the text is altered only in its pins.
  const auto index = test_index();
  std::string text = k_device;
  const std::string find = "{\"name\": \"A2\", \"pads\": [1]}";
  // Pin A2 stays in the package but lists no pad. Without this change block 2 would answer with a
  // pin name like block 1, and the fallback to the location name would go untested.
  text.replace(text.find(find), find.size(), "{\"name\": \"A2\"}");  // pad 1, on block 2, is not bonded
  std::unique_ptr<DEV_DEVICE> device;
  std::string error;
  ASSERT_TRUE(platform::dev_device_from_text(text, "t1.device.json", *index, 9001, &device, &error)) << error;
  // Made from the device directly, so no current device has to be set. The device must live on
  // while the translator is used, and here both last until the end of the test.
  const DLOC_TRANSLATOR translator = dloc_get_translator(*device);
  // Block 1 carries pad 0, which is bonded to A1, so it answers PIN_A1. Block 2 carries the
  // unbonded pad 1 and answers with its own name. Blocks 0 and 3 carry no pad. Then come the
  // refusals: block 4 is the first id past the four blocks, block 0 is a LAB and not an IO_PAD,
  // and the last two rows repeat the first with one option switched on.
  const struct {
    DEV_ELEMENT_ENUM element;
    unsigned block;
    // The two options are refused one at a time, so each is shown to prevent an answer by itself.
    bool die_relative, short_form;
    const char* text;  // null: no text
  } rows[] = {
      {DEV_ELEMENT_LAB, 0, false, false, "LAB_X1_Y1_N0"},
      {DEV_ELEMENT_IO_PAD, 1, false, false, "PIN_A1"},
      {DEV_ELEMENT_IO_PAD, 2, false, false, "IO_PAD_X0_Y2_N0"},
      {DEV_ELEMENT_LE_COMB, 3, false, false, "LE_COMB_X1_Y1_N0"},
      {DEV_ELEMENT_LAB, 4, false, false, nullptr},
      {DEV_ELEMENT_IO_PAD, 0, false, false, nullptr},
      {DEV_ELEMENT_INVALID, 0, false, false, nullptr},
      {DEV_ELEMENT_LAB, 0, true, false, nullptr},
      {DEV_ELEMENT_LAB, 0, false, true, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.block);
    // Neither an empty text nor a location name, so a failed call that cleared or filled the
    // output would be noticed.
    std::string got = "untouched";
    // The element passed in has to agree with the block's own. The result says whether there is a
    // text, and the comparison below then covers both outcomes.
    EXPECT_EQ(translator.translate(row.element, row.block, &got, row.die_relative, row.short_form), row.text != nullptr);
    EXPECT_EQ(got, row.text != nullptr ? row.text : "untouched");
  }
}

// The good test device reads back what it says, including what the reader derives.
TEST(DevMalformedFiles, TheGoodTestDeviceReadsBack) {
  // The positive side of the case table: what the reader makes of k_device when nothing is wrong
  // with it.
  const auto index = test_index();
  std::unique_ptr<DEV_DEVICE> device;
  std::string error;
  ASSERT_TRUE(platform::dev_device_from_text(k_device, "t1.device.json", *index, 9001, &device, &error))
      << error;
  // Pad 1 is the second entry of "pads" and is bonded to the second pin. The next checks show what
  // the file's structure supplies without a datum: bank 1, package pin 1, block 2, and the
  // location name of that block as the pad's name.
  const DEV_PAD* pad = device->get_pad_info()->get_pad(1);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->get_int_data(DEV_PAD_INT_IO_BANK_ID), 1);
  EXPECT_EQ(pad->get_int_data(DEV_PAD_INT_PACKAGE_PIN), 1);
  EXPECT_EQ(pad->get_int_data(DEV_PAD_INT_GLOBAL_ID), 2);
  EXPECT_EQ(pad->get_string_data(DEV_PAD_STRING_NAME), "IO_PAD_X0_Y2_N0");
  // Given in the file, against a bool datum that was not given. A datum left out is reported as
  // not valid, so a reader of the data can tell it from a given value.
  EXPECT_TRUE(pad->is_valid_int_enum(DEV_PAD_INT_IO_DECODER_NUMBER));
  EXPECT_FALSE(pad->is_valid_bool_enum(DEV_PAD_BOOL_MIGRATION_GND));
  // Pad 1 has no "io_standards" entry, which gives an empty list and not an error.
  EXPECT_TRUE(pad->get_io_standard_descs().empty());
  // The bank names are the "banks" list in its order, so a pad's bank number is an index into this
  // vector.
  EXPECT_EQ(device->get_pad_info()->get_vec_string_data(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES),
            (std::vector<std::string>{"2A", "2B"}));
  EXPECT_EQ(device->get_pkg_info()->get_pin_string_data(1, DEV_PIN_STRING_USER_NAME), "A2");
  // A pin's bank is taken from the pad it carries: A2 carries pad 1, and pad 1 is in bank 1. The
  // case table shows that the file may not give this datum itself.
  EXPECT_EQ(device->get_pkg_info()->get_pin_int_data(1, DEV_PIN_INT_IO_BANK_ID), 1);
  ASSERT_NE(device->get_migration_info(), nullptr);
  // T1-B is stored as its part number, 9002, after a lookup of the name in the index.
  EXPECT_EQ(device->get_migration_info()->get_number_of_migratable_parts(), 1u);
  EXPECT_EQ(device->get_migration_info()->get_migratable_part(0), 9002);
  // Derived from the other end: the LE_COMB names block 0 as its parent, and the reader enters its
  // id, 3, in the LAB's list.
  EXPECT_EQ(device->get_die_info()->get_block(0)->sub_blocks, std::vector<unsigned>{3});
  // The default of VCC, 850 mV. A supply the device does not have answers -1, as VCCIO does on the
  // next line.
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_voltage(device->get_power_supply_info(), DEV_POWER_SUPPLY_VCC), 850);
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_voltage(device->get_power_supply_info(), DEV_POWER_SUPPLY_VCCIO), -1);
  const DEV_POWER_SUPPLY_INFO* power = device->get_power_supply_info();
  // The supply's own region comes first, followed by those of its "regions" list.
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_power_regions_of_power_supply(power, DEV_POWER_SUPPLY_VCC),
            (std::vector<DEV_POWER_REGION_ENUM>{DEV_POWER_REGION_CORE, DEV_POWER_REGION_CONFIGURATION}));
  // A region can override the default: CONFIGURATION gives 800, while CORE, the supply's own
  // region, keeps 850. PERIPHERY is a known region that this supply does not feed, and it answers
  // -1.
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_voltage(power, DEV_POWER_SUPPLY_VCC, DEV_POWER_REGION_CONFIGURATION), 800);
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_voltage(power, DEV_POWER_SUPPLY_VCC, DEV_POWER_REGION_CORE), 850);
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_voltage(power, DEV_POWER_SUPPLY_VCC, DEV_POWER_REGION_PERIPHERY), -1);
  // Validity belongs to a supply and region together. CORE exists on this device, yet it is not
  // valid for VCCIO, a supply the device lacks.
  EXPECT_TRUE(DEV_VOLTAGE_INFO::power_region_is_valid(power, DEV_POWER_SUPPLY_VCC, DEV_POWER_REGION_CONFIGURATION));
  EXPECT_FALSE(DEV_VOLTAGE_INFO::power_region_is_valid(power, DEV_POWER_SUPPLY_VCCIO, DEV_POWER_REGION_CORE));
  // The IO_PAD entry names its region. The LAB entry names none and falls back to CORE, the
  // supply's own.
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_power_region_of_element(power, DEV_ELEMENT_IO_PAD, DEV_POWER_SUPPLY_VCC),
            DEV_POWER_REGION_CONFIGURATION);
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_power_region_of_element(power, DEV_ELEMENT_LAB, DEV_POWER_SUPPLY_VCC),
            DEV_POWER_REGION_CORE);
  // An element that no supply lists gives an empty vector, not an error.
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_power_supplies_of_element(power, DEV_ELEMENT_PLL), std::vector<DEV_POWER_SUPPLY_ENUM>{});
  const DEV_BASIC_INFO* basic = device->get_basic_info();
  // Only the smaller divisor is in the file. Its counterpart stays invalid; nothing fills it in
  // from the value that was given.
  EXPECT_TRUE(basic->is_valid_int_enum(DEV_BASIC_INFO_INT_CRC_OSC_DIVISOR_MIN));
  EXPECT_FALSE(basic->is_valid_int_enum(DEV_BASIC_INFO_INT_CRC_OSC_DIVISOR_MAX));
  // PLL is a real element without a description in this file, which gives null. LAB is asserted
  // before it is used, because the following check dereferences it.
  EXPECT_EQ(basic->get_element_by_enum(DEV_ELEMENT_PLL), nullptr);
  ASSERT_NE(basic->get_element_by_enum(DEV_ELEMENT_LAB), nullptr);
  // The description gives NAME but no user name. Unlike a pin's user name, this one does not fall
  // back to the name.
  EXPECT_FALSE(
      basic->get_element_by_enum(DEV_ELEMENT_LAB)->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_USER_NAME));
}

TEST(DevMalformedFiles, PartOperatingConditionsReadBack) {
  // Kept as a shared pointer because the scope object below takes it over as the index in use.
  std::string error;
  auto index = std::make_shared<platform::DEV_DATA_INDEX>();
  ASSERT_TRUE(index->add_family_text(k_family, "t.family.json", "/data", &error) && index->finish(&error)) << error;
  // The queries below take nothing but a part number and look it up in the process-wide index.
  // While this object lives, that is the index of the test, so 9001 and 9002 mean T1-A and T1-B
  // here. It has to exist before the first query.
  platform::SCOPED_DEVICE_DATA_INDEX scoped(index);
  using OC = DEV_OPERATING_CONDITIONS;
  // 850 mV in the file becomes the enumerator for 0.85 V. The voltage checks that follow accept
  // 800, which is listed, and refuse 900, which is a known voltage but not one of this part's.
  // MULTIPLE is no single voltage and is refused too.
  EXPECT_EQ(OC::get_default_voltage(9001), DEV_VOLTAGE_V0_85);
  EXPECT_TRUE(OC::has_selectable_core_voltage(9001));
  EXPECT_TRUE(OC::test_voltage_of(9001, DEV_VOLTAGE_V0_80));
  EXPECT_FALSE(OC::test_voltage_of(9001, DEV_VOLTAGE_V0_90));
  EXPECT_FALSE(OC::test_voltage_of(9001, DEV_VOLTAGE_MULTIPLE));
  // Two low temperatures are listed, but a selectable range is not inferred from that.
  EXPECT_FALSE(OC::has_selectable_temperature_range(9001));
  EXPECT_EQ(OC::get_default_min_temp(9001), -40);
  EXPECT_EQ(OC::get_default_max_temp(9001), 100);
  // The lists keep the order of the file. The range check further down takes its permitted ends
  // from them.
  EXPECT_EQ(OC::get_min_temp_list(9001), (std::vector<int>{-40, 0}));
  EXPECT_EQ(OC::get_max_temp_list(9001), std::vector<int>{100});
  struct RANGE {
    int min, max;
    bool ok;
  };
  // Both ends must be listed values, and lying inside the span is not enough: 0 to 85 is refused
  // although 85 is below 100, because 85 is not in the list. -41 misses the listed -40 by one
  // degree. The placeholder for no temperature is no valid end either.
  for (const RANGE& r : {RANGE{-40, 100, true}, RANGE{0, 100, true}, RANGE{-41, 100, false}, RANGE{0, 85, false},
                         RANGE{OC::k_no_temperature, 100, false}}) {
    EXPECT_EQ(OC::test_temp_range_of(9001, r.min, r.max), r.ok) << r.min << " " << r.max;
  }
  // A part without the entry allows nothing.
  EXPECT_EQ(OC::get_default_voltage(9002), DEV_VOLTAGE_INVALID);
  // T1-B has no operating conditions in k_family. Voltages then answer INVALID and temperatures
  // k_no_temperature, and the tests refuse even values that part 9001 accepts.
  EXPECT_FALSE(OC::test_voltage_of(9002, DEV_VOLTAGE_V0_85));
  EXPECT_EQ(OC::get_default_max_temp(9002), OC::k_no_temperature);
  EXPECT_FALSE(OC::test_max_temp_of(9002, 100));
  // A number that belongs to no part gives the same answer as a part without the entry, so callers
  // need not look the part up first.
  EXPECT_EQ(OC::get_default_min_temp(4242), OC::k_no_temperature);

  // The whole text has to be a number. A sign is allowed in front, so "+5" gives 5, but a sign
  // alone, a leading blank or a letter O in place of a zero gives k_no_temperature. 9999 is still
  // taken and 10000 is not.
  const std::pair<const char*, int> texts[] = {{"100", 100}, {"-40", -40}, {"+5", 5},   {"0", 0},
                                               {"9999", 9999}, {"10000", OC::k_no_temperature},
                                               {"", OC::k_no_temperature}, {"-", OC::k_no_temperature},
                                               {"4O", OC::k_no_temperature}, {" 4", OC::k_no_temperature}};
  for (const auto& [text, value] : texts) EXPECT_EQ(OC::temperature_str_to_int(text), value) << text;
  // The way back writes a plain decimal number without a unit.
  EXPECT_EQ(OC::temperature_int_to_str(-40), "-40");
}

// Every shipped part tells its operating conditions, and its default core voltage is one its
// device's core supply takes.
TEST(DevMalformedFiles, EveryShippedPartHasOperatingConditions) {
  std::string error;
  // The index in use outside any scope object. The voltage query in the loop looks its part up
  // there too, so both sides speak of the same records.
  const auto index = platform::dev_data_index(&error);
  ASSERT_NE(index, nullptr) << error;
  for (const auto& [number, part] : index->parts()) {
    SCOPED_TRACE(part.name);
    // Presence is checked on the record, the voltage through the public query. A part without the
    // entry would fail both, as T1-B in the test before shows.
    EXPECT_TRUE(part.operating_conditions.present);
    EXPECT_NE(DEV_OPERATING_CONDITIONS::get_default_voltage(number), DEV_VOLTAGE_INVALID);
  }
}

// Files that cannot be read at all name the file without a place.
TEST(DevMalformedFiles, MissingFilesAndDirectories) {
  // Reused by the three calls below, each of which is expected to replace its content.
  std::string error;
  EXPECT_EQ(platform::DEV_DATA_INDEX::load_dir("/nonexistent/devices", &error), nullptr);
  // rfind with position 0 compares only the beginning of the message. What may follow is left
  // open, so the check does not depend on it.
  EXPECT_EQ(error.rfind("/nonexistent/devices: the device data directory cannot be read", 0), 0u) << error;
  const auto index = test_index();
  std::unique_ptr<DEV_DEVICE> device;
  // The family text was added with "/data" as its directory, and the device record holds the file
  // name t1.device.json. The reader joins the two and opens the file only now, which is why
  // test_index() itself succeeded without it.
  EXPECT_FALSE(platform::dev_read_device(*index, 9001, &device, &error));
  EXPECT_EQ(error, "/data/t1.device.json: cannot be read");
  // The part is looked up before a file is opened, so an unknown number gives this message and not
  // one about a path.
  EXPECT_FALSE(platform::dev_read_device(*index, 4711, &device, &error));
  EXPECT_EQ(error, "part 4711 is not a part of the device data");
}

// The directory the environment names is outside input: whatever it holds, the process-wide index
// is the shipped data (unset or empty), or null with an error naming the directory or file; a family
// file that leads to an endless device is refused unread.
TEST(DevMalformedFiles, TheDataDirectoryNamedByTheEnvironment) {
  // The files made here disappear with this object. It is declared first, and therefore goes last,
  // after everything that uses its paths.
  const platform::test::SCOPED_TEMP_DIR temp("dev_data_env");
  const std::filesystem::path endless = temp.dir() / "endless";
  std::filesystem::create_directories(endless);
  // The link has the name of a family file, so a scan of the directory takes it up. /dev/zero
  // delivers bytes without end; reading it to the end of the file would never return, and the test
  // would hang instead of failing.
  std::filesystem::create_symlink("/dev/zero", endless / "zero.family.json");
  const std::string plain_file = temp.path("plain");
  // An existing path of the wrong kind: a plain file where a directory is expected.
  platform::test::write_all(plain_file, "not a directory");
  const std::string shipped = platform::test::source_root() + "/data/devices";
  // Far longer than a path the system accepts, so the failure comes from the system call and not
  // from a missing directory.
  const std::string long_name(100000, 'd');
  const struct {
    const char* name;
    // nullopt and the empty text are separate cases: the first leaves the variable unset, the
    // second sets it to nothing. Both must lead to the shipped data.
    std::optional<std::string> value;
    std::string error;  // start of the error; empty: the shipped data loads
  } cases[] = {
      {"unset: the shipped data", std::nullopt, ""},
      {"empty: the shipped data", "", ""},
      {"the shipped data by name", shipped, ""},
      {"a missing directory", "/nonexistent/devices",
       "/nonexistent/devices: the device data directory cannot be read"},
      {"a file", plain_file, plain_file + ": the device data directory cannot be read"},
      {"a family file leading to a device", endless.string(),
       (endless / "zero.family.json").string() + ": cannot be read"},
      {"a name longer than the system takes", long_name,
       long_name + ": the device data directory cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to stand before the reset and the load, since the directory is read from the environment
    // when the index is loaded. The object ends with each pass, so a value does not reach the next
    // case.
    const platform::test::SCOPED_ENV env("KORVAN_DEVICE_DATA", c.value);
    // The index is kept once it has been loaded. Without the reset the second case would be
    // answered with the index of the first, and its directory would not be looked at.
    platform::dev_reset_data_index();
    std::string error;
    const auto index = platform::dev_data_index(&error);
    if (c.error.empty()) {
      EXPECT_NE(index, nullptr) << error;
      // Compared in canonical form, because the same directory may be spelled in different ways,
      // for example as a relative path.
      EXPECT_EQ(std::filesystem::canonical(platform::dev_data_dir()), std::filesystem::canonical(shipped));
    } else {
      EXPECT_EQ(index, nullptr);
      // Only the start is fixed: the directory or file and what went wrong with it. For the link
      // that is the path of the family file inside the directory, not the directory itself.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
  // Drops what the last case left behind. Its variable is gone by now, and the next caller loads
  // the index anew from the usual place.
  platform::dev_reset_data_index();
}

// Whatever prefix of a good file arrives, the reader refuses it with a placed finding and never
// crashes or keeps anything.
TEST(DevMalformedFiles, EveryTruncationIsRefusedCleanly) {
  const auto index = test_index();
  const std::string full = k_device;
  // The position of the brace that closes the whole object. A prefix that includes it is a
  // complete file, even without the final line break, and would be accepted. The loop therefore
  // stays below it.
  const size_t end = full.find_last_of('}');
  // Starts at 0, the empty text. Since the cut moves by one character, it falls inside keys,
  // strings, numbers and between tokens, and the outer object is left open each time.
  for (size_t size = 0; size < end; ++size) {
    std::unique_ptr<DEV_DEVICE> device;
    std::string error;
    EXPECT_FALSE(
        platform::dev_device_from_text(full.substr(0, size), "t1.device.json", *index, 9001, &device, &error))
        << size;
    // Declared anew in each pass, so a device handed out for one prefix cannot be mistaken for the
    // result of another.
    EXPECT_EQ(device, nullptr);
    // Only the file name in front is checked. The rest depends on where the cut falls: the text
    // can end where a token is missing or in the middle of one.
    EXPECT_EQ(error.rfind("t1.device.json:", 0), 0u) << size << ": " << error;
  }
}

}  // namespace
