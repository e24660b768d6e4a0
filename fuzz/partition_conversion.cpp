// Partition conversion of a netlist the reader takes: refused with a message, or committed as a
// snapshot whose netlist reads back, holds together and passes the import check. The conversion
// edits the design's text by lines and moves atoms between netlists as text, so no netlist (names,
// hierarchy, fan-outs within and across blackboxes) may break that text.
//
// Input: conversion requests, one "BLACKBOX path" or "FLAT path" a line, an empty line, then the
// netlist text. An input without the empty line is all netlist: each blackbox of its root list is
// dissolved and made again.
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/base/text_words.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_import_check.h"
#include "platform/design/khd_partition_io.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_snapshot_file.h"
#include "platform/design/khd_text.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = platform::fuzz::text_of(data, size);
  const size_t split = input.find("\n\n");
  const std::string_view netlist_text = split == std::string_view::npos ? input : input.substr(split + 2);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::string error;
  if (!platform::cdb_netlist_from_json(netlist_text, "in", &netlist, &error)) return 0;
  std::string settings = "ksf_format 1\nset_global_assignment -name DEVICE_FAMILY Pelgar\n";
  const auto request = [&](std::string_view value, std::string_view path) {
    settings += "set_instance_assignment -name PARTITION_CONVERSION " + std::string(value) + " -to " + platform::quote_word(path) + "\n";
  };
  if (split == std::string_view::npos) {
    std::vector<std::string> boxes;
    for (const CDB_ATOM_NODE* atom : netlist->blackboxes()) {
      std::string name;
      atom->append_name_to(name);
      boxes.push_back(name);
    }
    for (const std::string& box : boxes) request("FLAT", box);
    for (const std::string& box : boxes) request("BLACKBOX", box);
  } else {
    for (size_t at = 0; at < split;) {
      size_t end = input.find('\n', at);
      if (end == std::string_view::npos || end > split) end = split;
      const std::string_view line = input.substr(at, end - at);
      const size_t space = line.find(' ');
      if (space != std::string_view::npos) request(line.substr(0, space), line.substr(space + 1));
      at = end + 1;
    }
  }
  const fs::path dir = fs::temp_directory_path() / ("fuzz_partition_conversion." + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const std::string project = dir.string();
  platform::fuzz::check(platform::kpf_write_project_file(project + "/chip.kpf", {"chip", {"chip"}, "chip"}, &error),
                        "the project file is written", error);
  platform::fuzz::check(platform::write_file_atomic(project + "/chip.ksf", settings, &error), "the settings are written",
                        error);
  {
    auto state = KHD_DESIGN_STATE::create("chip");
    CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
    chip->set_atom_netlist(std::move(netlist));
    chip->set_user_family_enum(DEV_FAMILY_PELGAR);
    chip->set_base_family_enum(DEV_FAMILY_PELGAR);
    chip->set_part_name("PG10-P128-C1");
    KHD_DESIGN design(project, "chip");
    design.set_current_state(std::move(state));
    platform::fuzz::check(design.get_database_utils()->commit(nullptr, &error), "the netlist commits", error);
  }
  uint64_t id = 0;
  if (!platform::khd_convert_partitions(project, "chip", &id, nullptr, &error)) {
    platform::fuzz::check(!error.empty(), "a refused conversion says why");
  } else if (id != 0) {
    std::string text;
    platform::fuzz::check(platform::khd_read_whole_file(platform::khd_snapshot_path(project, "chip", id), &text, &error),
                          "the committed snapshot reads", error);
    std::unique_ptr<KHD_DESIGN_STATE> state;
    std::string revision;
    uint64_t read_id = 0;
    platform::fuzz::check(platform::khd_parse_snapshot_text(text, "committed", &state, &revision, &read_id, &error),
                          "the committed snapshot parses", error);
    platform::fuzz::check(state->get_chip_entry()->get_atom_netlist()->verify(&error),
                          "the converted netlist holds together", error);
    const platform::KHD_IMPORT_CHECK check =
        platform::khd_check_netlist_for_import(state->get_chip_entry()->get_atom_netlist());
    platform::fuzz::check(check.passed(), "what a conversion saves passes the import check",
                          platform::khd_import_check_text(check));
  }
  DMGR_UTILITY::destroy_current_device();
  fs::remove_all(dir, ec);
  return 0;
}
