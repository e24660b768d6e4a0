// The device file reader: checks a device file value by value and builds the DEV_DEVICE.
#include "platform/device/dev_device_file.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/device/dbcm_block_model.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_sections.h"
#include "platform/device/dev_dk_info.h"
#include "platform/device/dev_json.h"
#include "platform/device/dev_lab_zelo_sites.h"
#include "platform/device/dev_route_info.h"
#include "platform/device/dev_transceiver_layout.h"

namespace platform {

namespace {

// Upper limit for list lengths and for the numbers that refer to pads, blocks and descriptors. It
// stays well under 2^31, so a number that passed the check can be cast to int or unsigned without
// changing value. Raising it past that range would break those casts.
constexpr int64_t k_max_items = 50'000'000;  // pads, pins, blocks: far above any device
// Limits the die width. The height has a tighter limit of its own below, because y must fit the
// reports' key.
constexpr int64_t k_max_coordinate = 1'000'000;
// The reports key the ALEs and LABs of a die by place, with 12 bits for y and 8 for the ALE's index
// in its block (at most a block's n): a die of at most 4096 rows and blocks of n below 256 give every
// place a key of its own.
constexpr int64_t k_max_die_height = 4096;
constexpr int64_t k_max_block_n = 255;

// The kinds a file may use as data keys, in the order data() visits them. COUNT is left out on
// purpose: it marks the end of the enum and has no values to read. A new kind has to be added here
// and to the switch in datum(), or its key is refused as unknown.
constexpr DEV_DATA_KIND k_kinds[] = {DEV_DATA_KIND::BOOL,       DEV_DATA_KIND::INT,
                                     DEV_DATA_KIND::STRING,     DEV_DATA_KIND::VEC_INT,
                                     DEV_DATA_KIND::VEC_STRING, DEV_DATA_KIND::INT_2D};

// Matches a key against the text of each kind in k_kinds, so the keys accepted here are exactly
// the ones data() later looks up.
bool is_kind_key(std::string_view key) {
  return std::any_of(std::begin(k_kinds), std::end(k_kinds),
                     [&](DEV_DATA_KIND kind) { return key == dev_data_kind_key(kind); });
}

// Names a datum that the reader works out from the file's structure, such as a pad's package pin.
// Passing it to data() makes a file that states the value itself fail, so the two can't disagree.
struct DERIVED {
  DEV_DATA_KIND kind;
  int id;
};

// Integer data the tools compute with, bounded where they are read: the shape of a LAB, which the
// reports multiply by counts of blocks (the ALE utilities take an ALE of 2, 4 or 6 fragments only).
struct INT_BOUND {
  // A bound applies when both the holder and the id match. The id alone is not enough, since ids
  // are numbered per holder and kind. The table is consulted for INT data only.
  DEV_DATA_HOLDER holder;
  int id;
  int lowest;
  int highest;
  // Must be at least 1, because datum() divides by it and uses it to advance its loop over the
  // values.
  int step;  // the values are lowest, lowest + step, .. highest
};
// FRAGMENTS_PER_ALE with 2, 6, 2 admits 2, 4 and 6. The other two rows have step 1 and so admit
// every whole number between their ends. An INT datum without a row here is limited only by the
// range of an int.
constexpr INT_BOUND k_int_bounds[] = {
    {DEV_DATA_HOLDER::BASIC_INFO, DEV_BASIC_INFO_INT_FRAGMENTS_PER_ALE, 2, 6, 2},
    {DEV_DATA_HOLDER::BASIC_INFO, DEV_BASIC_INFO_INT_ALES_PER_LAB, 0, 1024, 1},
    {DEV_DATA_HOLDER::BASIC_INFO, DEV_BASIC_INFO_INT_REGISTERS_PER_ALE, 0, 16, 1},
};

}  // namespace

// Reads one device file; a friend of the device holders so that it fills them in place.
class DEV_DEVICE_READER {
 public:
  // The document and the index are held by reference and must outlive the reader. The error
  // pointer goes to m_check, through which the section methods report what they find.
  DEV_DEVICE_READER(const DEV_JSON_DOC& doc, const DEV_DATA_INDEX& index, std::string* error)
      : m_doc(doc), m_check(doc, error), m_index(index) {}

  // Builds the device in a local owner and hands it over at the very end. Whatever fails on the
  // way, the half-filled device is destroyed and *out keeps what it held before.
  bool read(const DEV_DEVICE_RECORD& device, const DEV_PART_RECORD& part, std::unique_ptr<DEV_DEVICE>* out) {
    const boost::json::value& root = m_doc.root();
    // The checks that follow fetch the root's object without testing its kind, so this test has to
    // come first.
    if (m_check.object(root, "a device file") == nullptr) return false;
    // The last argument is false: typed data belongs inside a section, and a key such as "int" at
    // the top level is an unknown key. A new top-level section must be added to this list before
    // its reader can ever see it.
    if (!keys(root,
              {"format", "version", "family", "device", "basic", "elements", "io_standards", "banks",
               "pad_info", "pads", "package", "pins", "power_regions", "supplies", "migration", "die",
               "transceiver_layout", "routing", "migration_cells", "lab_zelo_sites", "block_model", k_dev_section_keys[0],
               k_dev_section_keys[1], k_dev_section_keys[2]},
              "a device file", false)) {
      return false;
    }
    // Run before anything is built, so a file of another format, version, family or device is
    // refused with that reason and not with some odd finding deep in a section.
    if (!header(device)) return false;

    auto result = std::make_unique<DEV_DEVICE>();
    // Lets the section methods fill the device in place. It does not own the device; result does
    // until the end of this method.
    m_device = result.get();
    DEV_BASIC_INFO& basic = m_device->m_basic;
    // The identity comes from the index records, not from the file. header() has already shown
    // that the file names the same family and device; the part is not checked there, as one device
    // file serves several parts.
    basic.m_family = device.family;
    basic.m_part = part.number;
    basic.m_device = device.number;
    basic.m_part_name = part.name;
    basic.m_device_name = device.name;

    // Order matters: pads refer to blocks, banks and descriptors; pins refer to pads.
    if (!basic_info() || !die() || !elements() || !io_standards() || !banks() || !pad_info() || !pads() ||
        !package() || !pins() || !power() || !migration(part) ||
        !dev_read_transceiver_layout(m_check, root, &m_device->m_transceiver_layout) ||
        !dev_read_route_info(m_check, root, m_device->m_die, &m_device->m_route_info) ||
        !dev_read_dk_info(m_check, root, &m_device->m_dk_info) ||
        !dev_read_lab_zelo_sites(m_check, root, m_device->m_die.get_number_of_blocks(), &m_device->m_lab_zelo_sites) ||
        !dev_read_block_model(m_check, root, m_device->m_die.get_number_of_blocks(), &m_device->m_block_model) ||
        !dev_read_device_sections(m_check, root, m_device->m_die.get_number_of_blocks(), m_device->m_sections.get())) {
      return false;
    }
    // Done after all sections have been read, when this reader adds no more pads. Indexing earlier
    // would miss the later ones.
    m_device->m_pads.index_uids();
    // Route data is optional, and this object is built only when its reader left some. It gets
    // addresses inside the device: the route info, the die and the LAB sites. Those stay good
    // after the hand-over below, because moving the owning pointer does not move the device
    // itself.
    if (m_device->m_route_info != nullptr) {
      m_device->m_pvkn_die = std::make_unique<PVKN_DIE_INFO>(
          m_device->m_route_info.get(), PVKN_PLACE_INFO(&m_device->m_die, m_device->m_lab_zelo_sites.get()));
    }
    *out = std::move(result);
    return true;
  }

 private:
  using value = boost::json::value;

  // ---- helpers

  // Every key of the object is structural (`known`) or, with `data`, a data-kind key.
  bool keys(const value& object_value, std::initializer_list<std::string_view> known, std::string_view what,
            bool data) {
    // The value must already be known to be an object, since get_object() does not check. The
    // first key that fits neither set ends the reading, so a misspelled optional key is reported
    // and not silently skipped.
    for (const boost::json::key_value_pair& member : object_value.get_object()) {
      const std::string_view key(member.key().data(), member.key().size());
      if (std::find(known.begin(), known.end(), key) != known.end() || (data && is_kind_key(key))) continue;
      return m_check.fail_key(member, "unknown key " + dev_json_quote(key) + " in " + std::string(what));
    }
    return true;
  }

  // Shorthand for the checker's lookup; null means the key is absent. It reports nothing, so
  // callers use it for optional members and m_check.need() for required ones.
  const value* find(const value& object_value, std::string_view key) {
    return DEV_JSON_CHECK::find(object_value, key);
  }

  // The limit itself still passes: 50,000,000 items are accepted and 50,000,001 are not.
  bool count_ok(const value& list_value, size_t size, std::string_view what) {
    if (size > static_cast<size_t>(k_max_items))
      return m_check.fail(list_value, "too many " + std::string(what));
    return true;
  }

  // The typed data of a holder: {"bool": {"NAME": true}, "int": {...}, ...}.
  bool data(const value& holder_value, DEV_DATA_HOLDER holder, DEV_DATA* out,
            std::initializer_list<DERIVED> derived = {}) {
    const std::string holder_text = dev_data_holder_text(holder);
    // Goes by kind, not by the members of the object, so other keys are passed over here. That is
    // why callers run keys() on the same object first: it proves that the value is an object's and
    // reports stray keys.
    for (DEV_DATA_KIND kind : k_kinds) {
      const boost::json::object& object = holder_value.get_object();
      auto it = object.find(dev_data_kind_key(kind));
      if (it == object.end()) continue;
      const std::string kind_text = dev_data_kind_key(kind);
      // A kind for which the holder defines no names is refused even when its object is empty, so
      // {"int_2d": {}} fails on a holder without such data.
      if (dev_datum_names(holder, kind).empty()) {
        return m_check.fail_key(*it, holder_text + " has no " + kind_text + " data");
      }
      const boost::json::object* items = m_check.object(it->value(), kind_text + " data");
      if (items == nullptr) return false;
      for (const boost::json::key_value_pair& member : *items) {
        const std::string_view name(member.key().data(), member.key().size());
        int id = 0;
        // The id depends on holder and kind as well as name, so a name is accepted only under the
        // kind it is defined for. An INT name written under "bool" is reported as unknown.
        if (!dev_datum_id(holder, kind, name, &id)) {
          return m_check.fail_key(
              member, "unknown " + kind_text + " datum " + dev_json_quote(name) + " of " + holder_text);
        }
        // The name is a real one at this point, so it gets its own message and not the one for
        // unknown names.
        for (const DERIVED& d : derived) {
          if (d.kind == kind && d.id == id) {
            return m_check.fail_key(member, kind_text + " datum " + dev_json_quote(name) + " of " +
                                                holder_text +
                                                " comes from the file's structure and cannot be given");
          }
        }
        if (!datum(member.value(), holder, kind, std::string(name), id, out)) return false;
      }
    }
    return true;
  }

  // Checks one value against its kind and stores it under id. The setter runs after the whole
  // value has passed, so a list with a bad fifth element leaves nothing stored.
  bool datum(const value& v, DEV_DATA_HOLDER holder, DEV_DATA_KIND kind, const std::string& name, int id,
             DEV_DATA* out) {
    const std::string what = "datum " + dev_json_quote(name);
    switch (kind) {
      case DEV_DATA_KIND::BOOL: {
        bool b = false;
        if (!m_check.boolean(v, what, &b)) return false;
        out->set_bool(id, b);
        return true;
      }
      case DEV_DATA_KIND::INT: {
        int n = 0;
        if (!m_check.int32(v, what, &n)) return false;
        // Looks for a bound on this datum and passes over rows for others. A value within its
        // bound also continues, so several rows for one datum would all have to hold.
        for (const INT_BOUND& b : k_int_bounds) {
          if (b.holder != holder || b.id != id) continue;
          // The step is counted from the lowest value. For fragments per ALE, 4 passes because (4
          // - 2) % 2 is 0, while 3 leaves 1 and fails, and 8 fails for lying above 6.
          if (n >= b.lowest && n <= b.highest && (n - b.lowest) % b.step == 0) continue;
          if (b.step == 1) {
            return m_check.fail(v, what + " " + std::to_string(n) + " lies outside " + std::to_string(b.lowest) +
                                       " .. " + std::to_string(b.highest));
          }
          // With a step above 1 a range would mislead, so the message spells out the values. For
          // 2, 6, 2 it reads "is not one of 2, 4, 6".
          std::string values;
          for (int each = b.lowest; each <= b.highest; each += b.step)
            values += (values.empty() ? "" : ", ") + std::to_string(each);
          return m_check.fail(v, what + " " + std::to_string(n) + " is not one of " + values);
        }
        out->set_int(id, n);
        return true;
      }
      case DEV_DATA_KIND::STRING: {
        std::string s;
        if (!m_check.string(v, what, &s)) return false;
        out->set_string(id, std::move(s));
        return true;
      }
      case DEV_DATA_KIND::VEC_INT: {
        std::vector<int> list;
        if (!ints(v, what, &list)) return false;
        out->set_vec_int(id, std::move(list));
        return true;
      }
      case DEV_DATA_KIND::VEC_STRING: {
        const boost::json::array* a = m_check.array(v, what);
        if (a == nullptr) return false;
        std::vector<std::string> list;
        for (const value& item : *a) {
          std::string s;
          if (!m_check.string(item, "an element of " + what, &s)) return false;
          list.push_back(std::move(s));
        }
        out->set_vec_string(id, std::move(list));
        return true;
      }
      case DEV_DATA_KIND::INT_2D: {
        const boost::json::array* rows = m_check.array(v, what);
        if (rows == nullptr) return false;
        // Rows may differ in length, and empty rows are accepted. A table that needs a fixed shape
        // is checked by its own reader afterwards, as rail_data() does for voltage option rows.
        DEV_INT_2D table;
        for (const value& row : *rows) {
          std::vector<int> list;
          if (!ints(row, "a row of " + what, &list)) return false;
          table.push_back(std::move(list));
        }
        out->set_int_2d(id, std::move(table));
        return true;
      }
      // Not reached from data(), which takes its kinds from k_kinds. The case keeps the switch
      // complete over the enum.
      case DEV_DATA_KIND::COUNT:
        break;
    }
    return false;
  }

  // Appends to *out, so callers pass an empty vector. An empty array is valid and gives an empty
  // list.
  bool ints(const value& v, const std::string& what, std::vector<int>* out) {
    const boost::json::array* a = m_check.array(v, what);
    if (a == nullptr) return false;
    for (const value& item : *a) {
      int n = 0;
      if (!m_check.int32(item, "an element of " + what, &n)) return false;
      out->push_back(n);
    }
    return true;
  }

  // An optional member that, when present, must be an object; null when absent or wrong.
  const value* object_member(const value& parent, std::string_view key, std::string_view what, bool* ok) {
    const value* v = find(parent, key);
    *ok = v == nullptr || m_check.object(*v, what) != nullptr;
    return *ok ? v : nullptr;
  }

  // Null has two meanings, told apart by *ok: true for an absent list, false for a wrong one that
  // has been reported. A caller with nothing more to do can therefore return ok as its own result.
  // A list that is present but empty comes back as a non-null array.
  const boost::json::array* array_member(const value& parent, std::string_view key, std::string_view what,
                                         bool* ok) {
    const value* v = find(parent, key);
    if (v == nullptr) {
      *ok = true;
      return nullptr;
    }
    const boost::json::array* a = m_check.array(*v, what);
    *ok = a != nullptr && count_ok(*v, a->size(), what);
    return *ok ? a : nullptr;
  }

  // ---- sections

  bool header(const DEV_DEVICE_RECORD& device) {
    // Checks in the order format, version, family, device. The version comes before the rest
    // because the meaning of other keys depends on it. The variable v always points to the value
    // just read, so each message refers to the right place.
    const value& root = m_doc.root();
    std::string word;
    const value* v = m_check.need(root, "format", "a device file");
    if (v == nullptr || !m_check.string(*v, "\"format\"", &word)) return false;
    if (word != k_device_file_format)
      return m_check.fail(*v, "a device file has format " + dev_json_quote(k_device_file_format));
    int version = 0;
    if ((v = m_check.need(root, "version", "a device file")) == nullptr ||
        !m_check.int32(*v, "\"version\"", &version)) {
      return false;
    }
    // Only the exact version is accepted; older files are refused as well as newer ones.
    if (version != k_device_file_version) {
      return m_check.fail(*v, "device file version " + std::to_string(version) +
                                  " is not supported (this program reads " +
                                  std::to_string(k_device_file_version) + ")");
    }
    if ((v = m_check.need(root, "family", "a device file")) == nullptr ||
        !m_check.string(*v, "\"family\"", &word)) {
      return false;
    }
    if (word != dev_family_symbol(device.family)) {
      DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
      // Reached only on a mismatch, to choose between two messages. A word that names a real
      // family in its exact symbol spelling means the file belongs to another family; anything
      // else is called unknown.
      if (!dstr_get_family_by_string(word, &family) || word != dev_family_symbol(family)) {
        return m_check.fail(*v, "unknown family " + dev_json_quote(word));
      }
      return m_check.fail(*v, "the device file is of family " + word + ", its family file of " +
                                  dev_family_symbol(device.family));
    }
    if ((v = m_check.need(root, "device", "a device file")) == nullptr ||
        !m_check.string(*v, "\"device\"", &word)) {
      return false;
    }
    if (word != device.name) {
      return m_check.fail(*v, "the device file describes device " + dev_json_quote(word) + ", not " +
                                  dev_json_quote(device.name));
    }
    return true;
  }

  // The section is optional, and without it the basic data stays as the device was created. The
  // order of the last three checks matters: keys() settles which members exist, data() settles
  // their types, and rail_data() then reads the arrays and integers without testing their kind.
  bool basic_info() {
    bool ok = true;
    const value* v = object_member(m_doc.root(), "basic", "\"basic\"", &ok);
    if (!ok) return false;
    if (v == nullptr) return true;
    return keys(*v, {}, "\"basic\"", true) &&
           data(*v, DEV_DATA_HOLDER::BASIC_INFO, &m_device->m_basic.m_data) &&
           rail_data(*v, "RAIL_TABLE", "CORE_RAIL", "VOLTAGE_OPTION_TABLE");
  }

  // ---- rails and voltage options (of the package, else of the device)

  // The JSON value of a datum of a holder ("int_2d" / "RAIL_TABLE"); null when absent.
  const value* datum_value(const value& holder_value, DEV_DATA_KIND kind, std::string_view name) {
    // Relies on data() having accepted the holder, so that the value under a kind key is known to
    // be an object before the second lookup.
    const value* by_kind = find(holder_value, dev_data_kind_key(kind));
    return by_kind == nullptr ? nullptr : find(*by_kind, name);
  }

  // A number counts as known when it lies strictly between the INVALID and MAX enumerators and
  // also has a debug text. The text test catches gaps in the numbering that the range test would
  // let through.
  bool known_supply_number(const value& v, std::string_view what) {
    const auto supply = static_cast<DEV_POWER_SUPPLY_ENUM>(v.as_int64());
    if (supply <= DEV_POWER_SUPPLY_INVALID || supply >= DEV_POWER_SUPPLY_MAX || dstr_get_debug_string(supply).empty())
      return m_check.fail(v, std::string(what) + " " + std::to_string(v.as_int64()) + " is no known power supply");
    return true;
  }

  // The rail table (rows: supply, rail name, voltages), the core rail (a supply) and the voltage
  // option table (rows: option kind, default option) of a holder, each when present. The reader of
  // the typed data has made every value an int already.
  bool rail_data(const value& holder_value, std::string_view rail_table, std::string_view core_rail,
                 std::string_view option_table) {
    if (const value* rows = datum_value(holder_value, DEV_DATA_KIND::INT_2D, rail_table)) {
      // Row layout: the supply at index 0, the rail name at 1 and voltages from 2 on. Only the
      // supply is required, so a row of one number is complete and the loop over voltages does not
      // run for it.
      for (const value& row_value : rows->get_array()) {
        const boost::json::array& row = row_value.get_array();
        if (row.empty()) return m_check.fail(row_value, "a rail needs at least its supply");
        if (!known_supply_number(row[0], "the rail's supply")) return false;
        if (row.size() > 1 && !dstr_is_valid_power_type_name(static_cast<int>(row[1].as_int64()))) {
          return m_check.fail(row[1], "rail name " + std::to_string(row[1].as_int64()) + " is no known rail name");
        }
        for (size_t i = 2; i < row.size(); ++i) {
          // These are enumerator numbers, not millivolts, unlike "voltages_mv" of a supply. They
          // get the same two tests as a supply number: inside the enum's range and with a text of
          // its own.
          const int64_t voltage = row[i].as_int64();
          if (voltage <= DEV_VOLTAGE_INVALID || voltage >= DEV_VOLTAGE_MAX ||
              dstr_get_debug_string(static_cast<DEV_VOLTAGE_ENUM>(voltage)).empty()) {
            return m_check.fail(row[i], "rail voltage " + std::to_string(voltage) + " is no known voltage");
          }
        }
      }
    }
    if (const value* core = datum_value(holder_value, DEV_DATA_KIND::INT, core_rail)) {
      if (!known_supply_number(*core, "the core rail")) return false;
    }
    if (const value* rows = datum_value(holder_value, DEV_DATA_KIND::INT_2D, option_table)) {
      for (const value& row_value : rows->get_array()) {
        const boost::json::array& row = row_value.get_array();
        // Exactly two columns are needed, as both are read below without a further size test.
        if (row.size() != 2) return m_check.fail(row_value, "a voltage option row is (option kind, default option)");
        if (!dstr_is_valid_voltage_option_type(static_cast<int>(row[0].as_int64())))
          return m_check.fail(row[0], "voltage option kind " + std::to_string(row[0].as_int64()) + " is unknown");
        if (!dstr_is_valid_voltage_option(static_cast<int>(row[1].as_int64())))
          return m_check.fail(row[1], "voltage option " + std::to_string(row[1].as_int64()) + " is unknown");
      }
    }
    return true;
  }

  // A supply's allowed voltage options: one row of distinct known options, the default first.
  bool supply_voltage_options(const value& item) {
    // The datum is optional. Its rows and numbers are used without kind checks, so this must run
    // after data() has accepted the same item.
    const value* rows = datum_value(item, DEV_DATA_KIND::INT_2D, "VOLTAGE_OPTIONS");
    if (rows == nullptr) return true;
    const boost::json::array& table = rows->get_array();
    if (table.size() != 1 || table[0].get_array().empty())
      return m_check.fail(*rows, "a supply's voltage options are one row of at least one option");
    const boost::json::array& row = table[0].get_array();
    for (size_t i = 0; i < row.size(); ++i) {
      const int64_t option = row[i].as_int64();
      if (!dstr_is_valid_voltage_option(static_cast<int>(option)))
        return m_check.fail(row[i], "voltage option " + std::to_string(option) + " is unknown");
      // Compares each option with the ones before it. The work grows with the square of the row
      // length, which is fine for a short list of options.
      for (size_t j = 0; j < i; ++j) {
        if (row[j].as_int64() == option)
          return m_check.fail(row[i], "voltage option " + std::to_string(option) + " is listed twice");
      }
    }
    return true;
  }

  // Reads the element descriptions and keeps them sorted by element kind, whatever their order in
  // the file. Each kind may be described once.
  bool elements() {
    bool ok = true;
    const boost::json::array* list = array_member(m_doc.root(), "elements", "\"elements\"", &ok);
    if (list == nullptr) return ok;
    DEV_BASIC_INFO& basic = m_device->m_basic;
    for (const value& item : *list) {
      if (m_check.object(item, "an element description") == nullptr) return false;
      if (!keys(item, {"element"}, "an element description", true)) return false;
      const value* v = m_check.need(item, "element", "an element description");
      std::string name;
      if (v == nullptr || !m_check.string(*v, "an element kind", &name)) return false;
      const DEV_ELEMENT_ENUM element = dev_element_by_name(name.c_str());
      // The lookup result is turned back into text and must equal the name in the file. So only
      // the one spelling the program itself writes is accepted, even if the lookup should be more
      // lenient. The same test is applied to blocks and fed elements.
      if (!dev_element_is_real(element) || name != dsym_dev_element_to_string(element)) {
        return m_check.fail(*v, "unknown device element " + dev_json_quote(name));
      }
      auto desc = std::make_unique<DEV_ELEMENT_DESC>();
      desc->m_element = element;
      if (!data(item, DEV_DATA_HOLDER::ELEMENT_DESC, &desc->m_data)) return false;
      // Binary search for the place of this kind, valid because each insertion keeps the list
      // sorted. If the list holds kinds numbered 3 and 9, a 5 gets position 1 and ends up between
      // them, while a second 9 lands on its equal and is refused.
      auto at = std::lower_bound(basic.m_element_enums.begin(), basic.m_element_enums.end(), element);
      if (at != basic.m_element_enums.end() && *at == element) {
        return m_check.fail(*v, "element " + name + " is described twice");
      }
      // The offset must be taken before the insertion, which may invalidate the iterator. The
      // three vectors run in parallel: the same position in each belongs to the same element.
      const auto position = at - basic.m_element_enums.begin();
      basic.m_element_enums.insert(at, element);
      // Stores a plain pointer to the descriptor that m_elements owns. It has to be read from desc
      // before the next statement moves the ownership away. Later insertions shift the owners but
      // leave the descriptors where they are.
      basic.m_element_descs.insert(basic.m_element_descs.begin() + position, desc.get());
      basic.m_elements.insert(basic.m_elements.begin() + position, std::move(desc));
    }
    return true;
  }

  // Descriptors keep the order of the file, because pads refer to them by position; sorting them
  // would redirect those references. One standard may have several descriptors here, and pads()
  // sees to it that a single pad doesn't take two of them.
  bool io_standards() {
    bool ok = true;
    const boost::json::array* list = array_member(m_doc.root(), "io_standards", "\"io_standards\"", &ok);
    if (list == nullptr) return ok;
    for (const value& item : *list) {
      if (m_check.object(item, "an IO-standard descriptor") == nullptr) return false;
      if (!keys(item, {"standard"}, "an IO-standard descriptor", true)) return false;
      const value* v = m_check.need(item, "standard", "an IO-standard descriptor");
      std::string name;
      if (v == nullptr || !m_check.string(*v, "an IO standard", &name)) return false;
      auto desc = std::make_unique<DEV_IO_STANDARD_DESC>();
      // Some enumerators are placeholders and no standard a pad can use, so they are refused even
      // when the lookup finds them. The comparison with the debug text demands the exact spelling
      // without the DEV_IO_STANDARD_ prefix.
      if (!dstr_get_io_standard_by_string(name, &desc->m_standard) ||
          desc->m_standard == DEV_IO_STANDARD_INVALID || desc->m_standard == DEV_IO_STANDARD_NONE ||
          desc->m_standard == DEV_IO_STANDARD_GENERIC || dstr_get_debug_string(desc->m_standard) != "DEV_IO_STANDARD_" + name) {
        return m_check.fail(*v, "unknown IO standard " + dev_json_quote(name));
      }
      if (!data(item, DEV_DATA_HOLDER::IO_STANDARD_DESC, &desc->m_data)) return false;
      m_device->m_pads.m_descs.push_back(std::move(desc));
    }
    return true;
  }

  // A bank's number is its position in this list, and pads refer to it by that number. The set
  // serves only to find duplicates, so the file order is kept.
  bool banks() {
    bool ok = true;
    const boost::json::array* list = array_member(m_doc.root(), "banks", "\"banks\"", &ok);
    if (list == nullptr) return ok;
    std::set<std::string> seen;
    for (const value& item : *list) {
      std::string name;
      if (!m_check.string(item, "a bank name", &name)) return false;
      if (name.empty()) return m_check.fail(item, "a bank name must not be empty");
      if (!seen.insert(name).second)
        return m_check.fail(item, "bank " + dev_json_quote(name) + " is listed twice");
      m_device->m_pads.m_bank_names.push_back(std::move(name));
    }
    return true;
  }

  // Also needed when the section is absent: the number and names of the banks are filled in either
  // way. It has to follow banks(), which supplies them.
  bool pad_info() {
    DEV_PAD_INFO& info = m_device->m_pads;
    bool ok = true;
    if (const value* v = object_member(m_doc.root(), "pad_info", "\"pad_info\"", &ok)) {
      if (!keys(*v, {}, "\"pad_info\"", true)) return false;
      if (!data(*v, DEV_DATA_HOLDER::PAD_INFO, &info.m_data,
                {{DEV_DATA_KIND::INT, DEV_PAD_INFO_INT_NUMBER_OF_IO_BANKS},
                 {DEV_DATA_KIND::VEC_STRING, DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES}})) {
        return false;
      }
    }
    // A null member above means absent or wrong; this tells the two apart, so a wrong section
    // doesn't go on as an absent one.
    if (!ok) return false;
    // Written after data() so that the values come from the bank list. The file may not give
    // either of them, as both are passed as derived above.
    info.m_data.set_int(DEV_PAD_INFO_INT_NUMBER_OF_IO_BANKS, static_cast<int>(info.m_bank_names.size()));
    info.m_data.set_vec_string(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES, info.m_bank_names);
    return true;
  }

  // Reads the pads and ties each to its bank, block and IO-standard descriptors by position in
  // those lists. All three must be complete by now, because every reference is checked against the
  // current size. The tie to a pin is made later, by pins().
  bool pads() {
    bool ok = true;
    const boost::json::array* list = array_member(m_doc.root(), "pads", "\"pads\"", &ok);
    if (list == nullptr) return ok;
    DEV_PAD_INFO& info = m_device->m_pads;
    const DEV_DIE_INFO& die = m_device->m_die;
    for (const value& item : *list) {
      if (m_check.object(item, "a pad") == nullptr) return false;
      if (!keys(item, {"bank", "block", "io_standards"}, "a pad", true)) return false;
      auto pad = std::make_unique<DEV_PAD>();
      // A pad's id is its position in the list, which is also the number that pins use to refer to
      // it.
      pad->m_id = static_cast<unsigned>(info.m_pads.size());
      if (!data(item, DEV_DATA_HOLDER::PAD, &pad->m_data,
                {{DEV_DATA_KIND::INT, DEV_PAD_INT_GLOBAL_ID},
                 {DEV_DATA_KIND::INT, DEV_PAD_INT_PACKAGE_PIN},
                 {DEV_DATA_KIND::INT, DEV_PAD_INT_IO_BANK_ID},
                 {DEV_DATA_KIND::STRING, DEV_PAD_STRING_NAME}})) {
        return false;
      }
      int64_t n = 0;
      if (const value* v = find(item, "bank")) {
        if (!m_check.integer(*v, "a pad's bank", 0, k_max_items, &n)) return false;
        // The range check above only rules out negative and absurd numbers. This one compares with
        // the real count, to give a message that names the pad. With 8 banks, 7 is the last valid
        // number.
        if (n >= static_cast<int64_t>(info.m_bank_names.size())) {
          return m_check.fail(*v, "pad " + std::to_string(pad->m_id) + " refers to bank " +
                                      std::to_string(n) + ", but the device has " +
                                      std::to_string(info.m_bank_names.size()) + " banks");
        }
        // The bank is kept twice, as a field and as a datum, and both must change together. A pad
        // without "bank" gets neither.
        pad->m_bank = static_cast<int>(n);
        pad->m_data.set_int(DEV_PAD_INT_IO_BANK_ID, pad->m_bank);
      }
      if (const value* v = find(item, "block")) {
        if (!m_check.integer(*v, "a pad's block", 0, k_max_items, &n)) return false;
        if (n >= static_cast<int64_t>(die.m_blocks.size())) {
          return m_check.fail(*v, "pad " + std::to_string(pad->m_id) + " refers to block " +
                                      std::to_string(n) + ", but the die has " +
                                      std::to_string(die.m_blocks.size()) + " blocks");
        }
        const auto gid = static_cast<unsigned>(n);
        // A block carries at most one pad. When the insertion fails the map still holds the
        // earlier entry, which the message uses to name the pad already there.
        if (!info.m_pad_by_global_id.emplace(gid, pad->m_id).second) {
          return m_check.fail(*v, "block " + std::to_string(n) + " already carries pad " +
                                      std::to_string(info.m_pad_by_global_id[gid]));
        }
        pad->m_global_id = gid;
        pad->m_data.set_int(DEV_PAD_INT_GLOBAL_ID, static_cast<int>(gid));
        // The pad takes its name from the location of its block on the die. A pad without a block
        // therefore gets no global id and no name here.
        pad->m_data.set_string(DEV_PAD_STRING_NAME, die.get_location_name(gid));
      }
      if (const value* v = find(item, "io_standards")) {
        const boost::json::array* ids = m_check.array(*v, "a pad's IO standards");
        if (ids == nullptr) return false;
        for (const value& id : *ids) {
          if (!m_check.integer(id, "an IO-standard descriptor", 0, k_max_items, &n)) return false;
          if (n >= static_cast<int64_t>(info.m_descs.size())) {
            return m_check.fail(id, "pad " + std::to_string(pad->m_id) +
                                        " refers to IO-standard descriptor " + std::to_string(n) +
                                        ", but the device has " + std::to_string(info.m_descs.size()));
          }
          // Points to a descriptor owned by the device's descriptor list; pads share it and don't
          // own it.
          const DEV_IO_STANDARD_DESC* desc = info.m_descs[static_cast<size_t>(n)].get();
          // A pad's descriptors are looked up by standard, so two for the same standard would make
          // the answer ambiguous. This also catches the same descriptor listed twice.
          if (pad->get_io_standard_desc_by_enum(desc->get_io_standard_enum()) != nullptr) {
            return m_check.fail(id, "pad " + std::to_string(pad->m_id) +
                                        " has two descriptors of IO standard " +
                                        dstr_get_debug_string(desc->get_io_standard_enum()));
          }
          pad->m_standards.push_back(desc);
        }
      }
      // Marks the pad as not bonded. pins() replaces the -1 if a pin names the pad, so the datum
      // is present for every pad.
      pad->m_data.set_int(DEV_PAD_INT_PACKAGE_PIN, -1);
      info.m_pads.push_back(std::move(pad));
    }
    return true;
  }

  // The whole section and its name are optional. As with the device's basic data, data() has to
  // come before rail_data(), which takes the types for granted.
  bool package() {
    bool ok = true;
    const value* v = object_member(m_doc.root(), "package", "\"package\"", &ok);
    if (v == nullptr) return ok;
    if (!keys(*v, {"name"}, "\"package\"", true)) return false;
    if (const value* name = find(*v, "name")) {
      if (!m_check.string(*name, "a package name", &m_device->m_pkg.m_name)) return false;
    }
    return data(*v, DEV_DATA_HOLDER::PKG_INFO, &m_device->m_pkg.m_data) &&
           rail_data(*v, "RAIL_TABLE", "CORE_RAIL", "VOLTAGE_OPTION_TABLE");
  }

  // Reads the pins and bonds the pads they name. Pads are complete by now, and this writes back
  // into them, so pads() must have run first.
  bool pins() {
    bool ok = true;
    const boost::json::array* list = array_member(m_doc.root(), "pins", "\"pins\"", &ok);
    if (list == nullptr) return ok;
    DEV_PKG_INFO& pkg = m_device->m_pkg;
    DEV_PAD_INFO& pads = m_device->m_pads;
    for (const value& item : *list) {
      if (m_check.object(item, "a pin") == nullptr) return false;
      if (!keys(item, {"name", "pads"}, "a pin", true)) return false;
      // The id is the place the pin will take when it is appended at the end of the loop. Nothing
      // may be added to the list in between, or the ids stored in the name map and in the pads
      // would be off.
      const auto pin_id = static_cast<unsigned>(pkg.m_pins.size());
      DEV_PKG_INFO::PIN pin;
      const value* v = m_check.need(item, "name", "a pin");
      if (v == nullptr || !m_check.string(*v, "a pin name", &pin.name)) return false;
      if (pin.name.empty()) return m_check.fail(*v, "a pin name must not be empty");
      if (!pkg.m_pin_by_name.emplace(pin.name, pin_id).second) {
        return m_check.fail(*v, "pin " + dev_json_quote(pin.name) + " is listed twice");
      }
      if (!data(item, DEV_DATA_HOLDER::PIN, &pin.data, {{DEV_DATA_KIND::INT, DEV_PIN_INT_IO_BANK_ID}}))
        return false;
      // The pin's own name serves as its user name unless the file gives another. It has to follow
      // data(), which would have set a given one.
      if (!pin.data.has(DEV_DATA_KIND::STRING, DEV_PIN_STRING_USER_NAME))
        pin.data.set_string(DEV_PIN_STRING_USER_NAME, pin.name);
      if (const value* list_value = find(item, "pads")) {
        const boost::json::array* ids = m_check.array(*list_value, "a pin's pads");
        if (ids == nullptr) return false;
        for (const value& id : *ids) {
          int64_t n = 0;
          if (!m_check.integer(id, "a pad id", 0, k_max_items, &n)) return false;
          if (n >= static_cast<int64_t>(pads.m_pads.size())) {
            return m_check.fail(id, "pin " + pin.name + " refers to pad " + std::to_string(n) +
                                        ", but the device has " + std::to_string(pads.m_pads.size()) +
                                        " pads");
          }
          DEV_PAD& pad = *pads.m_pads[static_cast<size_t>(n)];
          if (pad.m_pin != DEV_ILLEGAL_PIN_ID) {
            return m_check.fail(id, "pad " + std::to_string(n) + " is bonded to pin " +
                                        pkg.m_pins[pad.m_pin].name + " and to pin " + pin.name);
          }
          pad.m_pin = pin_id;
          // Replaces the -1 that pads() left, keeping the datum in step with the pad's pin field.
          pad.m_data.set_int(DEV_PAD_INT_PACKAGE_PIN, static_cast<int>(pin_id));
          pin.pads.push_back(static_cast<unsigned>(n));
        }
        // After sorting, the first pad is the one with the lowest id, which makes the pin's bank
        // independent of the order in the file. For "pads": [7, 3] the bank is that of pad 3. If
        // that pad has no bank, the pin gets no bank datum.
        std::sort(pin.pads.begin(), pin.pads.end());
        if (!pin.pads.empty() && pads.m_pads[pin.pads.front()]->m_bank >= 0) {
          pin.data.set_int(DEV_PIN_INT_IO_BANK_ID, pads.m_pads[pin.pads.front()]->m_bank);
        }
      }
      pkg.m_pins.push_back(std::move(pin));
    }
    return true;
  }

  // Reads the regions first, since supplies may refer only to regions listed there. With no
  // "power_regions", any supply that names a region is refused.
  bool power() {
    DEV_POWER_SUPPLY_INFO& power = m_device->m_power;
    bool ok = true;
    if (const boost::json::array* regions =
            array_member(m_doc.root(), "power_regions", "\"power_regions\"", &ok)) {
      for (const value& item : *regions) {
        std::string name;
        if (!m_check.string(item, "a power region", &name)) return false;
        DEV_POWER_REGION_ENUM region = DEV_POWER_REGION_INVALID;
        if (!dstr_get_power_region_by_string(name, &region) || region == DEV_POWER_REGION_INVALID ||
            dstr_get_debug_string(region) != "DEV_POWER_REGION_" + name) {
          return m_check.fail(item, "unknown power region " + dev_json_quote(name));
        }
        if (std::find(power.m_regions.begin(), power.m_regions.end(), region) != power.m_regions.end()) {
          return m_check.fail(item, "power region " + name + " is listed twice");
        }
        power.m_regions.push_back(region);
      }
      // Sorted by enumerator, so the order in the file has no effect on the device.
      std::sort(power.m_regions.begin(), power.m_regions.end());
    }
    // Stops when the region list was wrong. Without this test the next call would overwrite ok and
    // the failure would be lost.
    if (!ok) return false;
    const boost::json::array* supplies = array_member(m_doc.root(), "supplies", "\"supplies\"", &ok);
    if (supplies == nullptr) return ok;
    for (const value& item : *supplies) {
      if (m_check.object(item, "a supply") == nullptr) return false;
      if (!keys(item, {"supply", "region", "voltages_mv", "default_mv", "regions", "elements"}, "a supply", true))
        return false;
      auto desc = std::make_unique<DEV_POWER_SUPPLY_DESC>();
      std::string name;
      const value* v = m_check.need(item, "supply", "a supply");
      if (v == nullptr || !m_check.string(*v, "a power supply", &name)) return false;
      if (!dstr_get_power_supply_by_string(name, &desc->m_supply) ||
          desc->m_supply == DEV_POWER_SUPPLY_INVALID ||
          dstr_get_debug_string(desc->m_supply) != "DEV_POWER_SUPPLY_" + name) {
        return m_check.fail(*v, "unknown power supply " + dev_json_quote(name));
      }
      if (power.get_supply_desc(desc->m_supply) != nullptr)
        return m_check.fail(*v, "supply " + name + " is listed twice");
      // The primary region is optional; without it the descriptor keeps the region it was created
      // with, which later steps then treat as its primary one.
      if (const value* r = find(item, "region")) {
        if (!known_region(*r, power, &desc->m_region)) return false;
      }
      v = m_check.need(item, "voltages_mv", "a supply");
      if (v == nullptr) return false;
      const boost::json::array* voltages = m_check.array(*v, "a supply's voltages");
      if (voltages == nullptr) return false;
      if (voltages->empty()) return m_check.fail(*v, "a supply needs at least one voltage");
      for (const value& mv_value : *voltages) {
        int64_t mv = 0;
        if (!m_check.integer(mv_value, "a voltage in millivolts", 0, 100'000, &mv)) return false;
        // The file gives millivolts, the device stores enumerators. A voltage within the range but
        // without an enumerator is refused, so the list never holds DEV_VOLTAGE_INVALID.
        const DEV_VOLTAGE_ENUM voltage = DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(static_cast<int>(mv));
        if (voltage == DEV_VOLTAGE_INVALID)
          return m_check.fail(mv_value, std::to_string(mv) + " mV is no known voltage");
        if (std::find(desc->m_voltages.begin(), desc->m_voltages.end(), voltage) != desc->m_voltages.end()) {
          return m_check.fail(mv_value, std::to_string(mv) + " mV is listed twice");
        }
        desc->m_voltages.push_back(voltage);
      }
      // The first voltage is the default unless "default_mv" names another, so the order of the
      // list matters. From [1100, 900] without "default_mv" the supply takes 1100 mV as its
      // default.
      desc->m_default = desc->m_voltages.front();
      if (const value* d = find(item, "default_mv")) {
        int64_t mv = 0;
        if (!m_check.integer(*d, "the default voltage in millivolts", 0, 100'000, &mv)) return false;
        const DEV_VOLTAGE_ENUM voltage = DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(static_cast<int>(mv));
        // Also refuses a voltage without an enumerator: the conversion then gives
        // DEV_VOLTAGE_INVALID, which is not in the list.
        if (std::find(desc->m_voltages.begin(), desc->m_voltages.end(), voltage) == desc->m_voltages.end()) {
          return m_check.fail(
              *d, "the default voltage " + std::to_string(mv) + " mV is not one of the supply's voltages");
        }
        desc->m_default = voltage;
      }
      // The primary region goes in first, with the supply's default. The duplicate test in
      // supply_regions() then covers it as well, and fed_elements() finds it among the supply's
      // regions.
      desc->m_regions.push_back({desc->m_region, desc->m_default});
      // The order counts: fed_elements() accepts only regions already in the descriptor, so
      // supply_regions() must have added the further ones.
      if (!supply_regions(item, power, desc.get()) || !fed_elements(item, desc.get())) return false;
      // data() comes first because the two checks after it read what it stored or rely on the
      // types it established.
      if (!data(item, DEV_DATA_HOLDER::POWER_SUPPLY_DESC, &desc->m_data) || !voltage_variables(item, *desc) ||
          !supply_voltage_options(item)) {
        return false;
      }
      // Inserts at the place that keeps the supplies sorted by enumerator. An equal supply can't
      // occur here, as duplicates were refused above.
      auto at = std::lower_bound(
          power.m_supplies.begin(), power.m_supplies.end(), desc->m_supply,
          [](const auto& d, DEV_POWER_SUPPLY_ENUM s) { return d->get_power_supply_enum() < s; });
      power.m_supplies.insert(at, std::move(desc));
    }
    return true;
  }

  // A supply's list of voltage variables ("VAR[|ALT][:REGION],..."): at most 253 characters and at
  // least one item, as the voltage utilities read it.
  bool voltage_variables(const value& item, const DEV_POWER_SUPPLY_DESC& desc) {
    // The datum is optional, and a supply without it has nothing to check.
    if (!desc.is_valid_string_enum(DEV_POWER_SUPPLY_DESC_STRING_VOLTAGE_VARIABLES)) return true;
    const std::string& list = desc.get_string_data(DEV_POWER_SUPPLY_DESC_STRING_VOLTAGE_VARIABLES);
    // Used only to place the message. Both lookups succeed, because the datum can be present only
    // if data() read it from the item's "string" object.
    const value* where = find(*find(item, "string"), "VOLTAGE_VARIABLES");
    if (list.size() > 253) return m_check.fail(*where, "a supply's voltage variables take at most 253 characters");
    // A list that is empty or made up of commas alone has no item: ",," is refused, while "A,,"
    // has one and passes.
    if (list.find_first_not_of(',') == std::string::npos)
      return m_check.fail(*where, "a supply's voltage variables need at least one variable");
    return true;
  }

  // A region of "power_regions" by name; false after the finding.
  bool known_region(const value& v, const DEV_POWER_SUPPLY_INFO& power, DEV_POWER_REGION_ENUM* region) {
    std::string name;
    if (!m_check.string(v, "a power region", &name)) return false;
    // Three conditions: the name is found, the region is among those the device lists, and the
    // spelling is the exact one. The lookup may write to *region even when the whole test fails,
    // so callers must not use it after a false result.
    const bool known = dstr_get_power_region_by_string(name, region) &&
                       std::find(power.m_regions.begin(), power.m_regions.end(), *region) != power.m_regions.end() &&
                       dstr_get_debug_string(*region) == "DEV_POWER_REGION_" + name;
    if (!known) return m_check.fail(v, "power region " + dev_json_quote(name) + " is not in \"power_regions\"");
    return true;
  }

  // A supply's further regions: "regions": [{"region": "TRANSCEIVER", "default_mv": 900}], each
  // once (the primary region included) with a default among the supply's voltages.
  bool supply_regions(const value& item, const DEV_POWER_SUPPLY_INFO& power, DEV_POWER_SUPPLY_DESC* desc) {
    const value* list_value = find(item, "regions");
    if (list_value == nullptr) return true;
    const boost::json::array* list = m_check.array(*list_value, "a supply's regions");
    if (list == nullptr || !count_ok(*list_value, list->size(), "regions")) return false;
    // Unlike the primary region, each entry here must give its own default; the supply's default
    // is not taken over.
    for (const value& entry : *list) {
      if (m_check.object(entry, "a supply region") == nullptr || !keys(entry, {"region", "default_mv"}, "a supply region", false))
        return false;
      const value* r = m_check.need(entry, "region", "a supply region");
      DEV_POWER_REGION_ENUM region = DEV_POWER_REGION_INVALID;
      if (r == nullptr || !known_region(*r, power, &region)) return false;
      // The list already starts with the primary region, so naming that one again is reported as a
      // duplicate too.
      for (const DEV_POWER_SUPPLY_DESC::REGION& have : desc->m_regions) {
        if (have.region == region) return m_check.fail(*r, "the supply lists region " + dstr_get_user_string(region) + " twice");
      }
      const value* d = m_check.need(entry, "default_mv", "a supply region");
      int64_t mv = 0;
      if (d == nullptr || !m_check.integer(*d, "the default voltage in millivolts", 0, 100'000, &mv)) return false;
      const DEV_VOLTAGE_ENUM voltage = DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(static_cast<int>(mv));
      if (voltage == DEV_VOLTAGE_INVALID ||
          std::find(desc->m_voltages.begin(), desc->m_voltages.end(), voltage) == desc->m_voltages.end()) {
        return m_check.fail(*d, "the default voltage " + std::to_string(mv) + " mV is not one of the supply's voltages");
      }
      desc->m_regions.push_back({region, voltage});
    }
    return true;
  }

  // The element kinds a supply feeds: "elements": [{"element": "IO_PAD", "region": "PERIPHERY"}];
  // the region, one of the supply's, defaults to its primary region. Each kind once.
  bool fed_elements(const value& item, DEV_POWER_SUPPLY_DESC* desc) {
    const value* list_value = find(item, "elements");
    if (list_value == nullptr) return true;
    const boost::json::array* list = m_check.array(*list_value, "a supply's elements");
    if (list == nullptr || !count_ok(*list_value, list->size(), "elements")) return false;
    for (const value& entry : *list) {
      if (m_check.object(entry, "a fed element") == nullptr || !keys(entry, {"element", "region"}, "a fed element", false))
        return false;
      const value* e = m_check.need(entry, "element", "a fed element");
      std::string name;
      if (e == nullptr || !m_check.string(*e, "an element kind", &name)) return false;
      const DEV_ELEMENT_ENUM element = dev_element_by_name(name.c_str());
      if (!dev_element_is_real(element) || name != dsym_dev_element_to_string(element))
        return m_check.fail(*e, "unknown device element " + dev_json_quote(name));
      for (const DEV_POWER_SUPPLY_DESC::FED_ELEMENT& have : desc->m_elements) {
        if (have.element == element) return m_check.fail(*e, "the supply lists element " + name + " twice");
      }
      // Starts with the primary region, which stays in force when the entry names none. If the
      // entry names one, the lookup below overwrites it.
      DEV_POWER_REGION_ENUM region = desc->m_region;
      if (const value* r = find(entry, "region")) {
        std::string region_name;
        if (!m_check.string(*r, "a power region", &region_name)) return false;
        // The region must be one this supply has, which is stricter than being listed in
        // "power_regions". A region known to the device but not to the supply is refused.
        const bool of_supply =
            dstr_get_power_region_by_string(region_name, &region) &&
            dstr_get_debug_string(region) == "DEV_POWER_REGION_" + region_name &&
            std::any_of(desc->m_regions.begin(), desc->m_regions.end(),
                        [&](const DEV_POWER_SUPPLY_DESC::REGION& have) { return have.region == region; });
        if (!of_supply) return m_check.fail(*r, "power region " + dev_json_quote(region_name) + " is not a region of the supply");
      }
      desc->m_elements.push_back({element, region});
    }
    return true;
  }

  // Resolves the names of migration parts through the index and stores their part numbers in file
  // order. If the list is absent, the device gets no migration info at all; an empty list gives an
  // info without parts.
  bool migration(const DEV_PART_RECORD& own) {
    bool ok = true;
    const boost::json::array* list = array_member(m_doc.root(), "migration", "\"migration\"", &ok);
    if (list == nullptr) return ok;
    auto info = std::make_unique<DEV_MIGRATION_INFO>();
    for (const value& item : *list) {
      std::string name;
      if (!m_check.string(item, "a migration part", &name)) return false;
      const DEV_PART_RECORD* part = m_index.find_part_by_name(name);
      if (part == nullptr) return m_check.fail(item, "unknown migration part " + dev_json_quote(name));
      // The part being read is dropped from its own list. This comes before the duplicate test, so
      // it is never counted as a migration target.
      if (part->number == own.number) continue;  // every part of the device lists the others
      if (std::find(info->m_parts.begin(), info->m_parts.end(), part->number) != info->m_parts.end()) {
        return m_check.fail(item, "migration part " + name + " is listed twice");
      }
      info->m_parts.push_back(part->number);
    }
    m_device->m_migration = std::move(info);
    return true;
  }

  // Reads the size of the die, then its blocks, then their physical implementations. The section
  // is optional, but once present it must give width and height. They come first because they
  // bound the coordinates of the blocks.
  bool die() {
    bool ok = true;
    const value* v = object_member(m_doc.root(), "die", "\"die\"", &ok);
    if (v == nullptr) return ok;
    if (!keys(*v, {"width", "height", "blocks", "phys_impls"}, "\"die\"", false)) return false;
    DEV_DIE_INFO& die = m_device->m_die;
    int64_t n = 0;
    const value* w = m_check.need(*v, "width", "\"die\"");
    if (w == nullptr || !m_check.integer(*w, "the die width", 1, k_max_coordinate, &n)) return false;
    die.m_width = static_cast<int>(n);
    w = m_check.need(*v, "height", "\"die\"");
    if (w == nullptr || !m_check.integer(*w, "the die height", 1, k_max_die_height, &n)) return false;
    die.m_height = static_cast<int>(n);
    const boost::json::array* blocks = array_member(*v, "blocks", "\"blocks\"", &ok);
    if (blocks == nullptr) return ok;
    die.m_blocks.reserve(blocks->size());
    die.m_by_place.reserve(blocks->size());
    for (const value& item : *blocks) {
      // A block's global id is its position in the list. Pads, parents and physical
      // implementations refer to it by that number, so blocks must not be reordered or dropped.
      const auto gid = static_cast<unsigned>(die.m_blocks.size());
      const boost::json::array* fields = m_check.array(item, "a block");
      if (fields == nullptr) return false;
      if (fields->size() != 4 && fields->size() != 5) {
        return m_check.fail(item, "a block is [element, x, y, n] or [element, x, y, n, parent]");
      }
      DEV_PLACE_BLOCK block;
      std::string name;
      if (!m_check.string((*fields)[0], "a block's element", &name)) return false;
      block.element = dev_element_by_name(name.c_str());
      if (!dev_element_is_real(block.element) || name != dsym_dev_element_to_string(block.element)) {
        return m_check.fail((*fields)[0], "unknown device element " + dev_json_quote(name));
      }
      // Coordinates start at 0, so on a die of width 100 the last valid x is 99. The same holds
      // for y and the height.
      if (!m_check.integer((*fields)[1], "a block's x", 0, die.m_width - 1, &n)) return false;
      block.x = static_cast<int>(n);
      if (!m_check.integer((*fields)[2], "a block's y", 0, die.m_height - 1, &n)) return false;
      block.y = static_cast<int>(n);
      if (!m_check.integer((*fields)[3], "a block's n", 0, k_max_block_n, &n)) return false;
      block.z = static_cast<int>(n);
      if (fields->size() == 5) {
        if (!m_check.integer((*fields)[4], "a block's parent", 0, k_max_items, &n)) return false;
        // A parent must have a lower id than its sub-block. Block 5 may name 0 to 4, and block 0
        // can't have a parent. This rules out cycles and makes sure the parent is already in the
        // list when the sub-block is added to it below.
        if (n >= gid) {
          return m_check.fail((*fields)[4], "block " + std::to_string(gid) + " names parent " +
                                                std::to_string(n) + "; a parent comes before its sub-blocks");
        }
        block.parent = static_cast<unsigned>(n);
        die.m_blocks[block.parent].sub_blocks.push_back(gid);
      }
      // The key includes the element kind, so blocks of different kinds may share x, y and n,
      // while two of the same kind may not.
      if (!die.m_by_place
               .emplace(std::make_tuple(static_cast<int>(block.element), block.x, block.y, block.z), gid)
               .second) {
        return m_check.fail(item, "location " +
                                      dev_format_location_name(block.element, block.x, block.y, block.z) +
                                      " is given twice");
      }
      // Appended last, which makes the block's index equal to the gid already stored in the place
      // map and in its parent.
      die.m_blocks.push_back(std::move(block));
    }
    return phys_impls(*v);
  }

  // "phys_impls": [[implementation name, [global id, ...]], ...]; a block is named at most once.
  bool phys_impls(const value& die_value) {
    bool ok = true;
    const boost::json::array* rows = array_member(die_value, "phys_impls", "\"phys_impls\"", &ok);
    if (rows == nullptr) return ok;
    DEV_DIE_INFO& die = m_device->m_die;
    // One flag per block, to refuse a second mention in the same row or in another. The phys_impl
    // field alone could not show whether it had been set by the file.
    std::vector<bool> named(die.m_blocks.size(), false);
    for (const value& row_value : *rows) {
      const boost::json::array* row = m_check.array(row_value, "a physical implementation row");
      if (row == nullptr) return false;
      if (row->size() != 2) return m_check.fail(row_value, "a physical implementation row is [name, [block, ...]]");
      std::string name;
      if (!m_check.string((*row)[0], "a physical implementation", &name)) return false;
      DEV_PHYS_IMPL_ENUM impl{};
      // Stays null when the name is unknown. Otherwise it holds the program's own spelling, which
      // must match the file's exactly.
      const char* written = nullptr;
      if (dsym_string_to_enum(name.c_str(), &impl)) written = dsym_enum_to_string(impl);
      if (written == nullptr || name != written) {
        return m_check.fail((*row)[0], "unknown physical implementation " + dev_json_quote(name));
      }
      const boost::json::array* ids = m_check.array((*row)[1], "the blocks of a physical implementation");
      if (ids == nullptr) return false;
      for (const value& id : *ids) {
        int64_t n = 0;
        // The upper bound is the last global id. On a die without blocks it is -1, so every id is
        // refused before it can be used as an index.
        if (!m_check.integer(id, "a block", 0, static_cast<int64_t>(die.m_blocks.size()) - 1, &n)) return false;
        if (named[static_cast<size_t>(n)]) {
          return m_check.fail(id, "block " + std::to_string(n) + " is given a physical implementation twice");
        }
        named[static_cast<size_t>(n)] = true;
        die.m_blocks[static_cast<size_t>(n)].phys_impl = impl;
      }
    }
    return true;
  }

  const DEV_JSON_DOC& m_doc;
  // Also holds the error pointer, so a finding reported here reaches the caller's message.
  DEV_JSON_CHECK m_check;
  // Used to turn the names of migration parts into part numbers.
  const DEV_DATA_INDEX& m_index;
  // Null until read() sets it; the section methods use it without testing, so they may run only
  // from there. It is not owned.
  DEV_DEVICE* m_device = nullptr;
};

// Builds a device from text already in memory. The part number decides which device the text must
// describe, and file_name serves the parser for its messages. *out is set only on success.
bool dev_device_from_text(std::string_view text, const std::string& file_name, const DEV_DATA_INDEX& index,
                          int part, std::unique_ptr<DEV_DEVICE>* out, std::string* error) {
  const DEV_PART_RECORD* part_record = index.find_part(part);
  const DEV_DEVICE_RECORD* device_record = part_record ? index.find_device(part_record->device) : nullptr;
  // Covers both an unknown part and a part whose device is not in the index. The error pointer may
  // be null here, in which case only the result tells of the failure.
  if (device_record == nullptr) {
    if (error) *error = "part " + std::to_string(part) + " is not a part of the device data";
    return false;
  }
  // The document must live as long as the reader, which refers to it. Both are local and end
  // together; the finished device is handed out through out.
  DEV_JSON_DOC doc;
  if (!doc.parse(text, file_name, error)) return false;
  DEV_DEVICE_READER reader(doc, index, error);
  return reader.read(*device_record, *part_record, out);
}

// Finds the device file of the part, reads it and passes the text on. Several parts of one device
// lead to the same path and differ in the part details and the migration list.
bool dev_read_device(const DEV_DATA_INDEX& index, int part, std::unique_ptr<DEV_DEVICE>* out,
                     std::string* error) {
  const DEV_PART_RECORD* part_record = index.find_part(part);
  const DEV_DEVICE_RECORD* device_record = part_record ? index.find_device(part_record->device) : nullptr;
  // Looked up here to get the path, before any file is opened. dev_device_from_text() does the
  // same lookup again, as it can also be called on its own.
  if (device_record == nullptr) {
    if (error) *error = "part " + std::to_string(part) + " is not a part of the device data";
    return false;
  }
  std::string text;
  if (!read_device_data_file(device_record->path, &text, error)) return false;
  return dev_device_from_text(text, device_record->path, index, part, out, error);
}

}  // namespace platform
