// Writing and reading the snapshot payload: header records, instance names, netlist text.
#include "platform/design/khd_snapshot_file.h"

#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/base/gen_md5.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_text.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace platform {

namespace {

// Writes a project state as line records followed by netlist text, and reads such a payload back
// into a new state. The in-memory writer and the file writer share one routine for the header
// records, so both give the same records; they differ in how the netlist's byte count gets in
// front of the text. The reader takes the records in order, because names refer to earlier names
// by number and the design root comes from the revision record. It collects the chip data on the
// side and fills the chip entry once the header and the netlist have been accepted.
constexpr std::string_view k_kdb_word = "kdb_format";

// The header keywords in the order the writer gives them; each appears once, names excepted.
enum HEADER_FIELD { REVISION, SNAPSHOT, FAMILY, PART, DEVICE, FIELD_COUNT };
// Indexed by HEADER_FIELD, so the words must stay in the enum's order; the parser also uses the
// index to find the value and place it stored for a keyword.
constexpr const char* k_field_words[FIELD_COUNT] = {"revision", "snapshot", "family", "part", "device"};

// A voltage a chip entry keeps at a pin: a value of DEV_VOLTAGE_ENUM.
bool is_pin_voltage(int64_t voltage) {
  // Both bounds are exclusive. The writer and the parser share this test, so a voltage that one
  // accepts is accepted by the other.
  return voltage > DEV_VOLTAGE_INVALID && voltage < DEV_VOLTAGE_MAX;
}

// An operating condition a chip entry keeps (core millivolts, junction degrees Celsius): -1 when
// unset, else a signed 32-bit value; core voltages are not negative.
bool parse_condition(const std::string& word, bool voltage, int* out) {
  // The sign is taken off here because khd_parse_count accepts digits alone. A lone "-" leaves an
  // empty word, which that function refuses.
  const bool negative = !word.empty() && word[0] == '-';
  uint64_t magnitude = 0;
  // The negative side reaches one further, as in a 32-bit int: "-2147483648" passes, while
  // "2147483648" is refused.
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (!khd_parse_count(std::string_view(word).substr(negative ? 1 : 0), limit, &magnitude)) return false;
  // For the core voltage the one negative word accepted is "-1", the unset mark. "-5" is refused
  // here but is a valid temperature.
  if (negative && (voltage && magnitude != 1)) return false;
  *out = negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
  return true;
}

// The header records up to the "netlist" record, which the caller writes with the text's size.
bool write_head(const std::string& revision, uint64_t id, const CDB_CHIP_DB_ENTRY& chip,
                const HDB_NAMESPACE& names, KHD_RECORD_OUT& out, std::string* error) {
  // The checks down to the part lookup come before any record is appended, so a refused chip entry
  // leaves the output empty.
  if (!khd_is_valid_design_name(revision)) {
    *error = khd_design_name_refusal(revision, "revision");
    return false;
  }
  if (chip.get_atom_netlist() == nullptr) {
    *error = "the chip entry of revision \"" + revision + "\" has no netlist";
    return false;
  }
  if (!dstr_is_valid_family(chip.get_user_family_enum())) {
    *error = "the chip entry of revision \"" + revision + "\" has no device family";
    return false;
  }
  DEV_PART_MANAGER parts;
  // The part is looked up by its name, not by a number kept in the chip entry. The device and the
  // part name written below both come from this lookup.
  const int part = parts.get_part_by_name(chip.get_part_name());
  if (!parts.is_real_part(part)) {
    *error = "the chip entry of revision \"" + revision + "\" names no known part (\"" +
             chip.get_part_name() + "\")";
    return false;
  }
  const std::string device = parts.get_device_name_of(parts.get_device_of(part));
  // The reference stays good across done(): a flush empties this same string and does not replace
  // it.
  std::string& text = out.text();
  text += std::string(k_kdb_word) + " " + std::to_string(k_kdb_format_version) + "\n";
  text += "revision " + quote_word(revision) + "\n";
  text += "snapshot " + std::to_string(id) + "\n";
  text += "family " +
          quote_word(dstr_get_user_string(static_cast<DEV_FAMILY_ENUM>(chip.get_user_family_enum()))) + "\n";
  text += "part " + quote_word(parts.get_name_of(part)) + "\n";
  text += "device " + quote_word(device) + "\n";
  // Maps a name to the number that stands for it in the records: the root is 0, the n-th "name"
  // record is n. The parser counts the same way, so the order of these records is part of the
  // format.
  std::unordered_map<const HDB_INSTANCE_NAME*, size_t> index;
  index.emplace(names.get_rooted_at(), 0);
  for (const HDB_INSTANCE_NAME* name : names.get_names()) {
    // The root gets no record, as the parser makes it from the revision. Writing it would shift
    // the number of the names after it.
    if (name == names.get_rooted_at()) continue;
    // A parent must have been numbered before its children. If get_names() gave a child first, the
    // lookup would fail and the write would end with an error. For "cpu" under the root and "alu"
    // under "cpu", the records begin with name 0 "cpu" and name 1 "alu".
    const auto parent = index.find(name->get_parent());
    if (parent == index.end() || !is_clean_text(name->get_name())) {
      *error = "instance name \"" + name->get_relative_path() + "\" cannot be written";
      return false;
    }
    text += "name " + std::to_string(parent->second) + " " + quote_word(name->get_name()) + " " +
            std::to_string(name->get_flag().get_bits()) + "\n";
    out.done();
    // The size is taken before the insertion: with just the root in the map, the first name gets
    // 1.
    index.emplace(name, index.size());
  }
  // The design facts of the names that have them, the root (the design's top entity) first.
  const auto write_entity = [&](const HDB_INSTANCE_NAME* name, size_t at) {
    // A name without an entity gets no record, and that counts as success. The parser leaves such
    // a name's entity unset.
    if (name->get_entity().empty()) return true;
    if (!is_clean_text(name->get_entity()) || !is_clean_text(name->get_library())) {
      *error = "the entity of instance name \"" + name->get_relative_path() + "\" cannot be written";
      return false;
    }
    text += "entity " + std::to_string(at) + " " + quote_word(name->get_entity()) + " " +
            quote_word(name->get_library()) + "\n";
    out.done();
    return true;
  };
  if (!write_entity(names.get_rooted_at(), 0)) return false;
  for (const HDB_INSTANCE_NAME* name : names.get_names()) {
    // at() finds its entry here, since the loop above has numbered every name or has already
    // returned.
    if (name != names.get_rooted_at() && !write_entity(name, index.at(name))) return false;
  }
  for (const HDB_SOURCE_FILE* file : names.source_files()) {
    // A null word means that the file's type has no keyword in the format, so the record could not
    // be read back.
    const char* word = hdb_source_file_type_word(file->get_type());
    if (word == nullptr || !is_clean_text(file->get_unmodified_filename())) {
      *error = "source file \"" + file->get_unmodified_filename() + "\" cannot be written";
      return false;
    }
    text += std::string("source ") + word + " " + quote_word(file->get_unmodified_filename()) + " " +
            quote_word(file->get_md5_digest()) + " " + std::to_string(file->get_time_stamp()) + "\n";
    out.done();
  }
  for (const auto& [pin, voltage] : chip.get_pin_voltages()) {
    if (!is_pin_voltage(voltage)) {
      *error = "the voltage " + std::to_string(voltage) + " at package pin " + std::to_string(pin) + " cannot be written";
      return false;
    }
    text += "pin_voltage " + std::to_string(pin) + " " + std::to_string(voltage) + "\n";
    out.done();
  }
  const int core_mv = chip.get_nominal_core_voltage();
  const int min_c = chip.get_min_junction_temperature();
  const int max_c = chip.get_max_junction_temperature();
  // Values below -1 would be refused by parse_condition, so they are stopped before a file holds
  // them.
  if (core_mv < -1) {
    *error = "the nominal core voltage " + std::to_string(core_mv) + " mV cannot be written";
    return false;
  }
  // With all three unset the record is left out and the parser's defaults of -1 apply. If one is
  // set, all three are written: 1100 mV with a maximum of 85 and no minimum gives
  // "operating_conditions 1100 -1 85".
  if (core_mv != -1 || min_c != -1 || max_c != -1) {
    text += "operating_conditions " + std::to_string(core_mv) + " " + std::to_string(min_c) + " " +
            std::to_string(max_c) + "\n";
    out.done();
  }
  return true;
}

// Netlist text a design of that many atoms takes, about: foresees the width of the byte count when
// nothing better is known.
constexpr uint64_t k_text_per_atom = 420;

// At least 1, even for zero. The file writer relies on this when it uses 0 digits to mean "not yet
// known".
size_t digit_count(uint64_t value) {
  return std::to_string(value).size();
}

}  // namespace

// Builds the payload in a local string and moves it to *text at the end, so a refused state leaves
// *text as it was.
bool khd_snapshot_text(const std::string& revision, uint64_t id, const CDB_CHIP_DB_ENTRY& chip,
                       const HDB_NAMESPACE& names, std::string* text, std::string* error) {
  std::string out;
  KHD_RECORD_OUT head(&out);
  if (!write_head(revision, id, chip, names, head, error)) return false;
  // The netlist is made in full before its record is written, so its size is known and needs no
  // guess as in the file writer.
  const std::string netlist = cdb_netlist_to_json(*chip.get_atom_netlist());
  out += "netlist " + std::to_string(netlist.size()) + "\n";
  out += netlist;
  *text = std::move(out);
  return true;
}

// Leaves room for the byte count, streams the netlist behind it, then goes back and fills in the
// count. This works if the room is exactly as wide as the number; otherwise the loop runs once
// more with the width it has learned.
bool khd_write_snapshot_file(const DIR_HANDLE& dir, const std::string& name, const std::string& revision,
                             uint64_t id, const CDB_CHIP_DB_ENTRY& chip, const HDB_NAMESPACE& names,
                             uint64_t like_bytes, std::string* error, std::string* temp) {
  const std::string path = dir.path_of(name);
  size_t digits = 0;  // of the byte count: foreseen on the first round, known on a second
  for (int round = 0; round < 2; ++round) {
    ATOMIC_FILE_WRITER file;  // a round that goes no further removes its temporary
    // Each round opens a new writer and makes the header again, so nothing of a round with the
    // wrong width remains in the file.
    if (!file.open(dir, name, error)) return false;
    KHD_RECORD_OUT head(&file);
    std::string why;
    if (!write_head(revision, id, chip, names, head, &why)) {
      *error = path + ": " + why;
      return false;
    }
    head.text() += "netlist ";
    // The flush must come before written() is read. Records still held in the piece would not be
    // counted, and count_at would point too early.
    head.flush();
    const uint64_t count_at = file.written();
    // Holds on the first round alone; a second round keeps the width measured from the text
    // itself.
    if (digits == 0) {
      // What precedes the count in this payload is taken off the earlier payload's size. With
      // like_bytes 1000 and count_at 200 the guess is 800, so 3 digits. A like_bytes of 0 falls to
      // the estimate by atoms.
      const uint64_t foreseen = like_bytes > count_at
                                    ? like_bytes - count_at
                                    : k_text_per_atom * chip.get_atom_netlist()->get_max_atom_id();
      digits = digit_count(foreseen);
    }
    // The zeros hold the place of the count. With count_at 300 and 4 digits, they fill bytes 300
    // to 303, the newline is byte 304 and the netlist text starts at 305.
    file.write(std::string(digits, '0') + "\n");
    const uint64_t text_at = file.written();
    cdb_append_netlist_text(*chip.get_atom_netlist(), file);
    const uint64_t bytes = file.written() - text_at;
    // A failed writer is not tried again: its byte count means nothing, and the failure is
    // reported by the commit or hand_over below.
    if (file.ok() && digit_count(bytes) != digits) {
      msg_local_debug("KHD", 1,
                      "%s: the netlist's %llu bytes take %zu digits, not the %zu foreseen: written again",
                      path.c_str(), static_cast<unsigned long long>(bytes), digit_count(bytes), digits);
      digits = digit_count(bytes);
      continue;
    }
    // The number covers the zeros exactly, so the text behind it does not move and no leading zero
    // stays. The bytes match those khd_snapshot_text gives.
    file.write_at(count_at, std::to_string(bytes));
    return temp != nullptr ? file.hand_over(temp, error) : file.commit(error);
  }
  // The text is made from the netlist alone, so a second round never meets another size.
  *error = path + ": the netlist text changed its size while it was written";
  return false;
}

// Works in three steps: header records, checks across records, then the netlist and the chip
// entry. *out and *revision are set on success alone, but *id is set as soon as its record is
// read, so a caller must not use it after a failure.
bool khd_parse_snapshot_text(std::string_view text, const std::string& file_name,
                             std::unique_ptr<KHD_DESIGN_STATE>* out, std::string* revision, uint64_t* id,
                             std::string* error) {
  KHD_LINE_READER reader(text, file_name);
  std::vector<TEXT_WORD> words;
  const auto fail = [&](size_t column, const std::string& what) {
    reader.fail(column, what);
    *error = reader.error();
    return false;
  };
  // False means an error or the end of the text, and failed() tells them apart. A text of nothing
  // but comments and blank lines ends up as an empty file too.
  if (!reader.next(&words)) {
    if (reader.failed()) {
      *error = reader.error();
      return false;
    }
    *error = file_error_text(file_name, 0, 0, "empty file: expected \"kdb_format 1\"");
    return false;
  }
  if (words[0].quoted || words[0].text != k_kdb_word || words.size() != 2) {
    return fail(words[0].column, "expected \"kdb_format <version>\" first");
  }
  // Compared as text, not as a number, so "01" is not taken for version 1.
  if (words[1].text != std::to_string(k_kdb_format_version)) {
    return fail(words[1].column, "unsupported version \"" + words[1].text + "\" (this build reads " +
                                     std::to_string(k_kdb_format_version) + ")");
  }
  bool have[FIELD_COUNT] = {};
  std::string values[FIELD_COUNT];
  // Family, part and device are checked after the loop, when the reader stands at the netlist
  // record. Their own places are kept so that an error points at the right line.
  size_t value_line[FIELD_COUNT] = {}, value_column[FIELD_COUNT] = {};
  std::unique_ptr<KHD_DESIGN_STATE> state;
  std::vector<HDB_INSTANCE_NAME*> names;
  uint64_t netlist_bytes = 0;
  bool have_netlist = false;
  std::map<unsigned, int> pin_voltages;
  // Core millivolts, minimum and maximum junction temperature; -1: unset (an older snapshot).
  int conditions[3] = {-1, -1, -1};
  bool have_conditions = false;
  DEV_PART_MANAGER parts;
  // Stops right after the "netlist" record. One more next() would take the first line of netlist
  // text for a record and move the offset at which the text starts.
  while (!have_netlist) {
    if (!reader.next(&words)) {
      if (reader.failed()) {
        *error = reader.error();
        return false;
      }
      break;
    }
    const std::string& key = words[0].text;
    int field = -1;
    for (int f = 0; f < FIELD_COUNT; ++f) {
      if (key == k_field_words[f]) field = f;
    }
    if (field >= 0) {
      if (have[field]) return fail(words[0].column, "a second \"" + key + "\" line");
      if (words.size() != 2) return fail(words[0].column, "\"" + key + "\" takes exactly one value");
      have[field] = true;
      values[field] = words[1].text;
      value_line[field] = reader.line();
      value_column[field] = words[1].column;
      if (field == REVISION) {
        if (!khd_is_valid_design_name(values[field])) {
          return fail(words[1].column, khd_design_name_refusal(values[field], "revision"));
        }
        // The state is made here because its root carries the revision's name. Names, entities and
        // sources are put straight into it, so their records must follow this one.
        state = KHD_DESIGN_STATE::create(values[field]);
        if (!state) return fail(words[1].column, "\"" + values[field] + "\" cannot name a design root");
      } else if (field == SNAPSHOT) {
        uint64_t number = 0;
        // An id is 1 to 4294967295; zero is refused.
        if (!khd_parse_count(values[field], std::numeric_limits<uint32_t>::max(), &number) || number == 0) {
          return fail(words[1].column, "bad snapshot id \"" + values[field] + "\"");
        }
        *id = number;
      }
      continue;
    }
    if (key == "name") {
      if (!state) return fail(words[0].column, "\"name\" before \"revision\"");
      if (words.size() != 4) return fail(words[0].column, "expected \"name <parent> <leaf> <flags>\"");
      uint64_t parent = 0, flags = 0;
      // The limit is the count of names read so far, so a record can't refer to itself or to a
      // later one, and the names form a tree. After two names, 0 to 2 are accepted.
      if (!khd_parse_count(words[1].text, names.size(), &parent)) {
        return fail(words[1].column,
                    "bad parent \"" + words[1].text + "\": expected 0.." + std::to_string(names.size()));
      }
      if (!khd_parse_count(words[3].text, std::numeric_limits<uint32_t>::max(), &flags)) {
        return fail(words[3].column, "bad name flags \"" + words[3].text + "\"");
      }
      HDB_NAMESPACE* ns = state->get_hdb();
      // Number 0 is the root, which is not in the vector, hence the shift by one: parent 2 is
      // names[1].
      HDB_INSTANCE_NAME* parent_name = parent == 0 ? ns->get_rooted_at() : names[parent - 1];
      if (parent_name->get_depth() >= k_hdb_max_name_depth) {
        return fail(words[1].column,
                    "name \"" + words[2].text + "\" " + hdb_name_path_fault_text(HDB_NAME_PATH_FAULT::TOO_DEEP));
      }
      // Tested before the name is created, so that a repeated leaf gets its own message. The same
      // leaf under another parent is fine.
      if (parent_name->get_child(words[2].text) != nullptr) {
        return fail(words[2].column, "name \"" + words[2].text + "\" is given twice under the same parent");
      }
      HDB_INSTANCE_NAME* name = HDB_INSTANCE_NAME::create_name(
          parent_name, words[2].text, HDB_INSTANCE_NAME_FLAG(static_cast<unsigned>(flags)));
      if (name == nullptr)
        return fail(words[2].column, "\"" + words[2].text + "\" is not a valid instance name");
      names.push_back(name);
      continue;
    }
    if (key == "entity") {
      if (!state) return fail(words[0].column, "\"entity\" before \"revision\"");
      if (words.size() != 4) return fail(words[0].column, "expected \"entity <name> <entity> <library>\"");
      uint64_t at = 0;
      // Uses the numbering of the "name" records, so an entity record must come after the name it
      // describes.
      if (!khd_parse_count(words[1].text, names.size(), &at)) {
        return fail(words[1].column,
                    "bad name \"" + words[1].text + "\": expected 0.." + std::to_string(names.size()));
      }
      HDB_INSTANCE_NAME* name = at == 0 ? state->get_hdb()->get_rooted_at() : names[at - 1];
      // A non-empty entity marks a name that has had its record. The next check, which refuses an
      // empty entity, keeps this mark reliable.
      if (!name->get_entity().empty()) return fail(words[1].column, "name " + words[1].text + " has a second entity");
      if (words[2].text.empty()) return fail(words[2].column, "an entity needs a name");
      name->set_entity(words[2].text, words[3].text);
      continue;
    }
    if (key == "source") {
      if (!state) return fail(words[0].column, "\"source\" before \"revision\"");
      if (words.size() != 5) return fail(words[0].column, "expected \"source <kind> <name> <md5> <time>\"");
      HDB_SOURCE_FILE::TYPE type = HDB_SOURCE_FILE::OTHER_FILE;
      if (words[1].quoted || !hdb_source_file_type_from_word(words[1].text, &type))
        return fail(words[1].column, "unknown source file kind \"" + words[1].text + "\"");
      if (!hdb_is_valid_source_file_name(words[2].text))
        return fail(words[2].column, "a source file needs a name");
      // An empty digest is allowed and stored as empty; anything else must have the form of an MD5
      // digest.
      if (!words[3].text.empty() && !gen_is_md5_hex(words[3].text)) {
        return fail(words[3].column,
                    "bad MD5 digest \"" + words[3].text + "\": expected 32 lower-case hex digits or \"\"");
      }
      uint64_t time = 0;
      // The limit is that of a signed 64-bit value, so the cast further down cannot change the
      // number.
      if (!khd_parse_count(words[4].text, std::numeric_limits<int64_t>::max(), &time)) {
        return fail(words[4].column,
                    "bad time stamp \"" + words[4].text + "\": expected seconds since 1970, not negative");
      }
      HDB_NAMESPACE* ns = state->get_hdb();
      // A source file is known by kind and name together, so one name may occur under two kinds.
      if (ns->find_source_file(type, words[2].text) != nullptr) {
        return fail(words[2].column,
                    "source file \"" + words[2].text + "\" of kind \"" + words[1].text + "\" is given twice");
      }
      HDB_SOURCE_FILE* file = ns->add_source_file(type, words[2].text);
      file->set_md5_digest(words[3].text);
      file->set_time_stamp(static_cast<int64_t>(time));
      continue;
    }
    if (key == "pin_voltage") {
      if (words.size() != 3) return fail(words[0].column, "expected \"pin_voltage <pin> <voltage>\"");
      uint64_t pin = 0, voltage = 0;
      // The largest 32-bit value is left out of the range, so 4294967294 is the highest pin
      // accepted.
      if (!khd_parse_count(words[1].text, std::numeric_limits<uint32_t>::max() - 1, &pin)) {
        return fail(words[1].column, "bad package pin \"" + words[1].text + "\"");
      }
      // The count limit lets DEV_VOLTAGE_MAX itself through; is_pin_voltage then refuses it, along
      // with values too low.
      if (!khd_parse_count(words[2].text, DEV_VOLTAGE_MAX, &voltage) || !is_pin_voltage(static_cast<int64_t>(voltage))) {
        return fail(words[2].column, "bad voltage \"" + words[2].text + "\": expected 1.." +
                                         std::to_string(DEV_VOLTAGE_MAX - 1));
      }
      // emplace keeps the first entry and reports false for a pin already present, which shows up
      // the duplicate. The map waits for the chip entry to be filled at the end.
      if (!pin_voltages.emplace(static_cast<unsigned>(pin), static_cast<int>(voltage)).second) {
        return fail(words[1].column, "package pin " + words[1].text + " has a second voltage");
      }
      continue;
    }
    if (key == "operating_conditions") {
      if (words.size() != 4) {
        return fail(words[0].column, "expected \"operating_conditions <core mV> <min junction C> <max junction C>\"");
      }
      // A flag is needed because a record of three -1 values leaves the array looking untouched.
      if (have_conditions) return fail(words[0].column, "a second \"operating_conditions\" line");
      static constexpr const char* k_what[] = {"core voltage", "minimum junction temperature",
                                               "maximum junction temperature"};
      for (int i = 0; i < 3; ++i) {
        if (words[i + 1].quoted || !parse_condition(words[i + 1].text, i == 0, &conditions[i])) {
          return fail(words[i + 1].column,
                      std::string("bad ") + k_what[i] + " \"" + words[i + 1].text + "\": expected " +
                          (i == 0 ? "-1 (unset) or millivolts" : "a whole number of degrees (-1: unset)"));
        }
      }
      have_conditions = true;
      continue;
    }
    if (key == "netlist") {
      // Any 64-bit count is accepted here; it is compared with the bytes actually present after
      // the loop.
      if (words.size() != 2 ||
          !khd_parse_count(words[1].text, std::numeric_limits<uint64_t>::max(), &netlist_bytes)) {
        return fail(words[0].column, "expected \"netlist <byte count>\"");
      }
      have_netlist = true;
      continue;
    }
    return fail(words[0].column, "unknown keyword \"" + key + "\"");
  }
  // Past this check the revision record is known to have been read, so state is not null, and *id
  // holds the snapshot's number. The code below relies on both.
  for (int f = 0; f < FIELD_COUNT; ++f) {
    if (!have[f]) {
      *error = file_error_text(file_name, 0, 0,
                         std::string("no \"") + k_field_words[f] + "\" line" +
                             (f == FAMILY ? ": the snapshot names no device family" : ""));
      return false;
    }
  }
  if (!have_netlist) {
    *error = file_error_text(file_name, 0, 0, "no \"netlist\" line: the snapshot holds no netlist");
    return false;
  }
  DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
  if (!dstr_get_family_by_string(values[FAMILY], &family) || !dstr_is_valid_family(family)) {
    *error = file_error_text(file_name, value_line[FAMILY], value_column[FAMILY],
                       "unknown device family \"" + values[FAMILY] + "\"");
    return false;
  }
  const int part = parts.get_part_by_name(values[PART]);
  if (!parts.is_real_part(part)) {
    *error =
        file_error_text(file_name, value_line[PART], value_column[PART], "unknown part \"" + values[PART] + "\"");
    return false;
  }
  const std::string device = parts.get_device_name_of(parts.get_device_of(part));
  // The device follows from the part, so the stored name is a cross-check: a snapshot whose device
  // differs from what the device data gives for its part is refused.
  if (values[DEVICE] != device) {
    *error = file_error_text(file_name, value_line[DEVICE], value_column[DEVICE],
                       "device \"" + values[DEVICE] + "\" is not the device of part \"" + values[PART] +
                           "\" (" + device + ")");
    return false;
  }
  const size_t start = reader.offset();
  const size_t body_line = reader.line() + 1;
  // The match must be exact, so both a cut-off text and trailing bytes are refused. The offset
  // never passes the end of the text, so the subtraction can't wrap.
  if (text.size() - start != netlist_bytes) {
    *error = file_error_text(file_name, reader.line(), 0,
                       "the netlist holds " + std::to_string(text.size() - start) +
                           " bytes, the header says " + std::to_string(netlist_bytes));
    return false;
  }
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  CDB_NETLIST_FILE_ERROR detail;
  std::string netlist_error;
  if (!cdb_netlist_from_json(text.substr(start), file_name, &netlist, &netlist_error, &detail)) {
    // Place the netlist's own error at its line of the whole file.
    *error = detail.line > 0 ? file_error_text(file_name, detail.line + body_line - 1, detail.column, detail.what)
                             : file_error_text(file_name, 0, 0, detail.what);
    return false;
  }
  // From here on nothing fails, so the chip entry is filled in one go from checked values.
  CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
  chip->set_user_family_enum(family);
  chip->set_base_family_enum(DEV_FAMILY_MANAGER().get_base_family_enum(family));
  chip->set_part_enum(part);
  // The name is taken from the part data, as write_head does, not copied from the file.
  chip->set_part_name(parts.get_name_of(part));
  chip->set_device_name(device);
  chip->set_atom_netlist(std::move(netlist));
  for (const auto& [pin, voltage] : pin_voltages) chip->set_voltage_at_pin(pin, voltage);
  // Conditions absent from the file are still -1 here and are passed on as unset.
  chip->set_nominal_core_voltage(conditions[0]);
  chip->set_min_junction_temperature(conditions[1]);
  chip->set_max_junction_temperature(conditions[2]);
  state->set_snapshot(*id);
  *revision = values[REVISION];
  *out = std::move(state);
  return true;
}

}  // namespace platform
