// The migration-cell records of a device (DEV_DK_INFO): the cells a structured-ASIC migration maps
// RAM and ROM blocks onto, each with a kind and a name. Read from the optional "migration_cells"
// section of a device file; a device without the section has no records.
#pragma once

// Overview
//   "migration_cells": [["RAM", "HRAM_D16_W10"], ["ROM", "HROM_D16_W10_FLIP_Y", 3], ...]
//   A record's id is its position; the optional third item is the number of building blocks the
//   cell takes (0 when not given), which the utilization reports count as DKCells. Look-ups count the records of a kind whose field has a value:
//       std::vector<int> ids;
//       int n = dk->get_matching_records(DEV_DK_RECORD_RAM_CELL, DEV_DK_FIELD_NAME, "HRAM_D16_W10", &ids);
//
// Invariants: names are unique within a kind; the data never changes after the device is read.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace boost::json {
class value;
}

enum DEV_DK_RECORD_KIND : int { DEV_DK_RECORD_RAM_CELL = 0, DEV_DK_RECORD_ROM_CELL = 1 };
enum DEV_DK_FIELD : int { DEV_DK_FIELD_NAME = 0 };

class DEV_DK_INFO {
 public:
  size_t get_number_of_records() const { return m_records.size(); }
  // The number of records of the kind whose field equals `value`, their ids in *ids (replaced) in
  // id order; -1 (ids emptied) for a field or kind the records do not have.
  int get_matching_records(DEV_DK_RECORD_KIND kind, DEV_DK_FIELD field, std::string_view value,
                           std::vector<int>* ids) const;
  void add_record(DEV_DK_RECORD_KIND kind, std::string name, int building_blocks = 0) {
    m_records.push_back({kind, std::move(name), building_blocks});
  }
  // The record's kind as its number; -1 for an id that names no record.
  int get_cell_record_type(int id) const {
    return id >= 0 && static_cast<size_t>(id) < m_records.size() ? static_cast<int>(m_records[id].kind) : -1;
  }
  // The record's building blocks; 0 for an id that names no record.
  int get_building_block_count(int id) const {
    return id >= 0 && static_cast<size_t>(id) < m_records.size() ? m_records[id].building_blocks : 0;
  }

 private:
  struct RECORD {
    DEV_DK_RECORD_KIND kind;
    std::string name;
    int building_blocks = 0;
  };
  std::vector<RECORD> m_records;
};

namespace platform {
class DEV_JSON_CHECK;
// Reads the section (when the device file has it) into *out; false with the checker's error.
bool dev_read_dk_info(const DEV_JSON_CHECK& check, const boost::json::value& root, std::unique_ptr<DEV_DK_INFO>* out);
}  // namespace platform
