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
#include "tests/platform/device/malformed_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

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

struct CASE {
  const char* name;
  const char* find;  // replaced once in the good text
  const char* replace;
  const char* marker;  // where the finding must point, in the broken text; null: at its end
  int nth;             // which occurrence of the marker
  const char* what;
};

std::string apply(std::string text, const CASE& c) {
  const size_t at = text.find(c.find);
  EXPECT_NE(at, std::string::npos) << c.name << ": the good text has no " << c.find;
  if (at != std::string::npos) text.replace(at, std::string_view(c.find).size(), c.replace);
  return text;
}

bool load_family(const std::string& text, std::string* error) {
  platform::DEV_DATA_INDEX index;
  return index.add_family_text(text, "t.family.json", "/data", error) && index.finish(error);
}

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
};

TEST(DevMalformedFiles, FamilyFilesNameFileLineAndColumn) {
  std::string error;
  ASSERT_TRUE(load_family(k_family, &error)) << error;
  for (const CASE& c : k_family_cases) {
    const std::string text = apply(k_family, c);
    error.clear();
    EXPECT_FALSE(load_family(text, &error)) << c.name;
    EXPECT_EQ(error, "t.family.json:" + place_of(text, c.marker, c.nth) + ": " + c.what) << c.name;
  }
}

// A second family file may not reuse names or numbers of the first, nor describe the same family.
TEST(DevMalformedFiles, FamilyFilesAreCheckedAgainstEachOther) {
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
    platform::DEV_DATA_INDEX index;
    std::string error;
    ASSERT_TRUE(index.add_family_text(k_family, "first.family.json", "/data", &error)) << error;
    std::string second = k_family;
    if (std::string_view(c.find) != "\"PELGAR\"") {
      second.replace(second.find("\"PELGAR\""), 8, "\"DRAVON\"");
      // Fresh device names and numbers, so that only the case's own clash remains.
      for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"T1\"", "\"U1\""},
                                     {"\"T2\"", "\"U2\""},
                                     {"9001", "9101"},
                                     {"9002", "9102"},
                                     {"\"T1-A\"", "\"U1-A\""}}) {
        for (size_t at = second.find(from); at != std::string::npos; at = second.find(from, at + to.size())) {
          second.replace(at, from.size(), to);
        }
      }
      second.replace(second.find(c.find), std::string_view(c.find).size(), c.replace);
    }
    EXPECT_FALSE(index.add_family_text(second, "second.family.json", "/data", &error));
    EXPECT_EQ(error, "second.family.json:" + place_of(second, c.marker, 0) + ": " + c.what);
  }
}

std::shared_ptr<platform::DEV_DATA_INDEX> test_index() {
  auto index = std::make_shared<platform::DEV_DATA_INDEX>();
  std::string error;
  EXPECT_TRUE(index->add_family_text(k_family, "t.family.json", "/data", &error) && index->finish(&error))
      << error;
  return index;
}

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
    {"location twice", "[\"IO_PAD\", 0, 2, 0]", "[\"IO_PAD\", 0, 1, 0]", "[\"IO_PAD\", 0, 1, 0]", 1,
     "location IO_PAD_X0_Y1_N0 is given twice"},
    {"unknown key", "\"banks\":", "\"bank\":", "\"bank\":", 0, "unknown key \"bank\" in a device file"},
    {"wrong section type", "\"banks\": [\"2A\", \"2B\"]", "\"banks\": {}", "{}", 0,
     "expected an array for \"banks\", found an object"},
};

TEST(DevMalformedFiles, DeviceFilesNameFileLineAndColumn) {
  const auto index = test_index();
  std::unique_ptr<DEV_DEVICE> device;
  std::string error;
  ASSERT_TRUE(platform::dev_device_from_text(k_device, "t1.device.json", *index, 9001, &device, &error))
      << error;
  for (const CASE& c : k_device_cases) {
    const std::string text = apply(k_device, c);
    std::unique_ptr<DEV_DEVICE> broken;
    error.clear();
    EXPECT_FALSE(platform::dev_device_from_text(text, "t1.device.json", *index, 9001, &broken, &error))
        << c.name;
    EXPECT_EQ(broken, nullptr) << c.name;
    EXPECT_EQ(error, "t1.device.json:" + place_of(text, c.marker, c.nth) + ": " + c.what) << c.name;
  }
}

// The shape of a LAB, which the reports multiply by counts of blocks, is bounded: each bound is
// taken and the value past it refused at the value, with file, line and column.
TEST(DevMalformedFiles, TheShapeOfALabIsBounded) {
  const auto index = test_index();
  const struct {
    const char* datum;
    int value;
    bool taken;
  } rows[] = {
      {"FRAGMENTS_PER_ALE", 2, true},   {"FRAGMENTS_PER_ALE", 4, true},    {"FRAGMENTS_PER_ALE", 6, true},
      {"FRAGMENTS_PER_ALE", 0, false},  {"FRAGMENTS_PER_ALE", 3, false},   {"FRAGMENTS_PER_ALE", 8, false},
      {"ALES_PER_LAB", 0, true},        {"ALES_PER_LAB", 1024, true},      {"ALES_PER_LAB", -1, false},
      {"ALES_PER_LAB", 1025, false},    {"ALES_PER_LAB", 2147483647, false}, {"REGISTERS_PER_ALE", 0, true},
      {"REGISTERS_PER_ALE", 16, true},  {"REGISTERS_PER_ALE", 17, false},  {"REGISTERS_PER_ALE", -2147483647 - 1, false},
  };
  const std::map<std::string, DEV_BASIC_INFO_INT_DATA_ENUM> ids = {{"FRAGMENTS_PER_ALE", DEV_BASIC_INFO_INT_FRAGMENTS_PER_ALE},
                                          {"ALES_PER_LAB", DEV_BASIC_INFO_INT_ALES_PER_LAB},
                                          {"REGISTERS_PER_ALE", DEV_BASIC_INFO_INT_REGISTERS_PER_ALE}};
  const std::map<std::string, std::string> ranges = {
      {"FRAGMENTS_PER_ALE", " is not one of 2, 4, 6"},
      {"ALES_PER_LAB", " lies outside 0 .. 1024"},
      {"REGISTERS_PER_ALE", " lies outside 0 .. 16"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.datum) + " " + std::to_string(row.value));
    const std::string value = std::to_string(row.value);
    const std::string find = "\"CRC_OSC_DIVISOR_MIN\": 2";
    const std::string given = "\"" + std::string(row.datum) + "\": " + value;
    std::string text = k_device;
    const size_t at = text.find(find);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, find.size(), given + ", " + find);
    std::unique_ptr<DEV_DEVICE> device;
    std::string error;
    const bool read = platform::dev_device_from_text(text, "t1.device.json", *index, 9001, &device, &error);
    EXPECT_EQ(read, row.taken) << error;
    if (row.taken) {
      ASSERT_NE(device, nullptr);
      EXPECT_EQ(device->get_basic_info()->get_int_data(ids.at(row.datum)), row.value);
    } else {
      EXPECT_EQ(error, "t1.device.json:" + line_column_of(text, at + given.size() - value.size()) + ": datum \"" +
                           row.datum + "\" " + value + ranges.at(row.datum));
    }
  }
}

// The largest die and the largest n of a block read.
TEST(DevMalformedFiles, TheLargestPlacesRead) {
  const auto index = test_index();
  std::string text = k_device;
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"width\": 4, \"height\": 4,",
                                                                     "\"width\": 1000000, \"height\": 4096,"},
                                 {"[\"LAB\", 1, 1, 0]", "[\"LAB\", 999999, 4095, 255]"}}) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  std::unique_ptr<DEV_DEVICE> device;
  std::string error;
  ASSERT_TRUE(platform::dev_device_from_text(text, "t1.device.json", *index, 9001, &device, &error)) << error;
  const DEV_PLACE_BLOCK* lab = device->get_die_info()->get_block(0);
  ASSERT_NE(lab, nullptr);
  EXPECT_EQ(std::make_tuple(lab->x, lab->y, lab->z), std::make_tuple(999999, 4095, 255));
  EXPECT_EQ(device->get_die_info()->get_height(), 4096);
  EXPECT_EQ(device->get_die_info()->get_width(), 1000000);
}

// The good test device reads back what it says, including what the reader derives.
TEST(DevMalformedFiles, TheGoodTestDeviceReadsBack) {
  const auto index = test_index();
  std::unique_ptr<DEV_DEVICE> device;
  std::string error;
  ASSERT_TRUE(platform::dev_device_from_text(k_device, "t1.device.json", *index, 9001, &device, &error))
      << error;
  const DEV_PAD* pad = device->get_pad_info()->get_pad(1);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->get_int_data(DEV_PAD_INT_IO_BANK_ID), 1);
  EXPECT_EQ(pad->get_int_data(DEV_PAD_INT_PACKAGE_PIN), 1);
  EXPECT_EQ(pad->get_int_data(DEV_PAD_INT_GLOBAL_ID), 2);
  EXPECT_EQ(pad->get_string_data(DEV_PAD_STRING_NAME), "IO_PAD_X0_Y2_N0");
  EXPECT_TRUE(pad->is_valid_int_enum(DEV_PAD_INT_IO_DECODER_NUMBER));
  EXPECT_FALSE(pad->is_valid_bool_enum(DEV_PAD_BOOL_MIGRATION_GND));
  EXPECT_TRUE(pad->get_io_standard_descs().empty());
  EXPECT_EQ(device->get_pad_info()->get_vec_string_data(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES),
            (std::vector<std::string>{"2A", "2B"}));
  EXPECT_EQ(device->get_pkg_info()->get_pin_string_data(1, DEV_PIN_STRING_USER_NAME), "A2");
  EXPECT_EQ(device->get_pkg_info()->get_pin_int_data(1, DEV_PIN_INT_IO_BANK_ID), 1);
  ASSERT_NE(device->get_migration_info(), nullptr);
  EXPECT_EQ(device->get_migration_info()->get_number_of_migratable_parts(), 1u);
  EXPECT_EQ(device->get_migration_info()->get_migratable_part(0), 9002);
  EXPECT_EQ(device->get_die_info()->get_block(0)->sub_blocks, std::vector<unsigned>{3});
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_voltage(device->get_power_supply_info(), DEV_POWER_SUPPLY_VCC), 850);
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_voltage(device->get_power_supply_info(), DEV_POWER_SUPPLY_VCCIO), -1);
  const DEV_POWER_SUPPLY_INFO* power = device->get_power_supply_info();
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_power_regions_of_power_supply(power, DEV_POWER_SUPPLY_VCC),
            (std::vector<DEV_POWER_REGION_ENUM>{DEV_POWER_REGION_CORE, DEV_POWER_REGION_CONFIGURATION}));
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_voltage(power, DEV_POWER_SUPPLY_VCC, DEV_POWER_REGION_CONFIGURATION), 800);
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_voltage(power, DEV_POWER_SUPPLY_VCC, DEV_POWER_REGION_CORE), 850);
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_voltage(power, DEV_POWER_SUPPLY_VCC, DEV_POWER_REGION_PERIPHERY), -1);
  EXPECT_TRUE(DEV_VOLTAGE_INFO::power_region_is_valid(power, DEV_POWER_SUPPLY_VCC, DEV_POWER_REGION_CONFIGURATION));
  EXPECT_FALSE(DEV_VOLTAGE_INFO::power_region_is_valid(power, DEV_POWER_SUPPLY_VCCIO, DEV_POWER_REGION_CORE));
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_power_region_of_element(power, DEV_ELEMENT_IO_PAD, DEV_POWER_SUPPLY_VCC),
            DEV_POWER_REGION_CONFIGURATION);
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_power_region_of_element(power, DEV_ELEMENT_LAB, DEV_POWER_SUPPLY_VCC),
            DEV_POWER_REGION_CORE);
  EXPECT_EQ(DEV_VOLTAGE_INFO::get_power_supplies_of_element(power, DEV_ELEMENT_PLL), std::vector<DEV_POWER_SUPPLY_ENUM>{});
  const DEV_BASIC_INFO* basic = device->get_basic_info();
  EXPECT_TRUE(basic->is_valid_int_enum(DEV_BASIC_INFO_INT_CRC_OSC_DIVISOR_MIN));
  EXPECT_FALSE(basic->is_valid_int_enum(DEV_BASIC_INFO_INT_CRC_OSC_DIVISOR_MAX));
  EXPECT_EQ(basic->get_element_by_enum(DEV_ELEMENT_PLL), nullptr);
  ASSERT_NE(basic->get_element_by_enum(DEV_ELEMENT_LAB), nullptr);
  EXPECT_FALSE(
      basic->get_element_by_enum(DEV_ELEMENT_LAB)->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_USER_NAME));
}

TEST(DevMalformedFiles, PartOperatingConditionsReadBack) {
  std::string error;
  auto index = std::make_shared<platform::DEV_DATA_INDEX>();
  ASSERT_TRUE(index->add_family_text(k_family, "t.family.json", "/data", &error) && index->finish(&error)) << error;
  platform::SCOPED_DEVICE_DATA_INDEX scoped(index);
  using OC = DEV_OPERATING_CONDITIONS;
  EXPECT_EQ(OC::get_default_voltage(9001), DEV_VOLTAGE_V0_85);
  EXPECT_TRUE(OC::has_selectable_core_voltage(9001));
  EXPECT_TRUE(OC::test_voltage_of(9001, DEV_VOLTAGE_V0_80));
  EXPECT_FALSE(OC::test_voltage_of(9001, DEV_VOLTAGE_V0_90));
  EXPECT_FALSE(OC::test_voltage_of(9001, DEV_VOLTAGE_MULTIPLE));
  EXPECT_FALSE(OC::has_selectable_temperature_range(9001));
  EXPECT_EQ(OC::get_default_min_temp(9001), -40);
  EXPECT_EQ(OC::get_default_max_temp(9001), 100);
  EXPECT_EQ(OC::get_min_temp_list(9001), (std::vector<int>{-40, 0}));
  EXPECT_EQ(OC::get_max_temp_list(9001), std::vector<int>{100});
  struct RANGE {
    int min, max;
    bool ok;
  };
  for (const RANGE& r : {RANGE{-40, 100, true}, RANGE{0, 100, true}, RANGE{-41, 100, false}, RANGE{0, 85, false},
                         RANGE{OC::k_no_temperature, 100, false}}) {
    EXPECT_EQ(OC::test_temp_range_of(9001, r.min, r.max), r.ok) << r.min << " " << r.max;
  }
  // A part without the entry allows nothing.
  EXPECT_EQ(OC::get_default_voltage(9002), DEV_VOLTAGE_INVALID);
  EXPECT_FALSE(OC::test_voltage_of(9002, DEV_VOLTAGE_V0_85));
  EXPECT_EQ(OC::get_default_max_temp(9002), OC::k_no_temperature);
  EXPECT_FALSE(OC::test_max_temp_of(9002, 100));
  EXPECT_EQ(OC::get_default_min_temp(4242), OC::k_no_temperature);

  const std::pair<const char*, int> texts[] = {{"100", 100}, {"-40", -40}, {"+5", 5},   {"0", 0},
                                               {"9999", 9999}, {"10000", OC::k_no_temperature},
                                               {"", OC::k_no_temperature}, {"-", OC::k_no_temperature},
                                               {"4O", OC::k_no_temperature}, {" 4", OC::k_no_temperature}};
  for (const auto& [text, value] : texts) EXPECT_EQ(OC::temperature_str_to_int(text), value) << text;
  EXPECT_EQ(OC::temperature_int_to_str(-40), "-40");
}

// Every shipped part tells its operating conditions, and its default core voltage is one its
// device's core supply takes.
TEST(DevMalformedFiles, EveryShippedPartHasOperatingConditions) {
  std::string error;
  const auto index = platform::dev_data_index(&error);
  ASSERT_NE(index, nullptr) << error;
  for (const auto& [number, part] : index->parts()) {
    SCOPED_TRACE(part.name);
    EXPECT_TRUE(part.operating_conditions.present);
    EXPECT_NE(DEV_OPERATING_CONDITIONS::get_default_voltage(number), DEV_VOLTAGE_INVALID);
  }
}

// Files that cannot be read at all name the file without a place.
TEST(DevMalformedFiles, MissingFilesAndDirectories) {
  std::string error;
  EXPECT_EQ(platform::DEV_DATA_INDEX::load_dir("/nonexistent/devices", &error), nullptr);
  EXPECT_EQ(error.rfind("/nonexistent/devices: the device data directory cannot be read", 0), 0u) << error;
  const auto index = test_index();
  std::unique_ptr<DEV_DEVICE> device;
  EXPECT_FALSE(platform::dev_read_device(*index, 9001, &device, &error));
  EXPECT_EQ(error, "/data/t1.device.json: cannot be read");
  EXPECT_FALSE(platform::dev_read_device(*index, 4711, &device, &error));
  EXPECT_EQ(error, "part 4711 is not a part of the device data");
}

// The directory the environment names is outside input: whatever it holds, the process-wide index
// is the shipped data (unset or empty), or null with an error naming the directory or file; a family
// file that leads to an endless device is refused unread.
TEST(DevMalformedFiles, TheDataDirectoryNamedByTheEnvironment) {
  const platform::test::SCOPED_TEMP_DIR temp("dev_data_env");
  const std::filesystem::path endless = temp.dir() / "endless";
  std::filesystem::create_directories(endless);
  std::filesystem::create_symlink("/dev/zero", endless / "zero.family.json");
  const std::string plain_file = temp.path("plain");
  platform::test::write_all(plain_file, "not a directory");
  const std::string shipped = platform::test::source_root() + "/data/devices";
  const std::string long_name(100000, 'd');
  const struct {
    const char* name;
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
    const platform::test::SCOPED_ENV env("KORVAN_DEVICE_DATA", c.value);
    platform::dev_reset_data_index();
    std::string error;
    const auto index = platform::dev_data_index(&error);
    if (c.error.empty()) {
      EXPECT_NE(index, nullptr) << error;
      EXPECT_EQ(std::filesystem::canonical(platform::dev_data_dir()), std::filesystem::canonical(shipped));
    } else {
      EXPECT_EQ(index, nullptr);
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
  platform::dev_reset_data_index();
}

// Whatever prefix of a good file arrives, the reader refuses it with a placed finding and never
// crashes or keeps anything.
TEST(DevMalformedFiles, EveryTruncationIsRefusedCleanly) {
  const auto index = test_index();
  const std::string full = k_device;
  const size_t end = full.find_last_of('}');
  for (size_t size = 0; size < end; ++size) {
    std::unique_ptr<DEV_DEVICE> device;
    std::string error;
    EXPECT_FALSE(
        platform::dev_device_from_text(full.substr(0, size), "t1.device.json", *index, 9001, &device, &error))
        << size;
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(error.rfind("t1.device.json:", 0), 0u) << size << ": " << error;
  }
}

}  // namespace
