// CUT_GENERIC_PLL_CONVERSION: the supported device PLL types of a generic PLL atom, running a PLL
// group over its feedback loop, and the debug dump.
#include "cut_generic_pll_conversion.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "atomkit/core/cut_load.h"
#include "atomkit/pll/cut_generic_pll_group.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/dir_handle.h"
#include "platform/base/gen_helpers.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

bool is_dravon_family(int family) { return family == 15 || family == 54; }

}  // namespace

bool CUT_GENERIC_PLL_CONVERSION::get_supported_types(CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_TYPE>* types) {
  if (types == nullptr) return false;
  types->clear();
  if (atom == nullptr || atom->get_atom_type() != CDB_ATOM_VELMORAV_PLL_ENUM) return false;
  // Whether or not a PLL type assignment names one, only the Dravon families convert; any other
  // family (or none) has no device type to offer.
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_BASIC_INFO* basic = device != nullptr ? device->get_basic_info() : nullptr;
  if (basic == nullptr || !is_dravon_family(basic->get_family_enum())) return false;
  types->push_back(CDB_ATOM_DRAVON_IOPLL_ENUM);
  return true;
}

CDB_ATOM_NODE* cut_run_generic_pll_conversion(CUT_GENERIC_PLL_GROUP& group, CDB_ATOM_TYPE type) {
  if (!group.is_formed()) return nullptr;
  std::string why;
  CDB_ATOM_NODE* result = nullptr;
  if (group.check_conversion(&why)) {
    result = group.create_nodes();
    if (result != nullptr) {
      group.move_parameters();
      group.move_ports();
      group.connect_ports();
      group.set_parameters();
      why = group.get_failure();
    }
  }
  if (result != nullptr && why.empty()) {
    group.set_converted();
    return result;
  }
  if (why.empty()) why = "no device atom was made";
  MSG_POST* msg = make_ECUT_GENERIC_PLL_NOT_CONVERTED(group.get_master()->get_string_hpath(), cut_generic_pll_type_text(type), why);
  msg->post();
  delete msg;
  // The group's destructor takes back whatever the steps did.
  group.undo();
  return nullptr;
}

CDB_ATOM_NODE* CUT_GENERIC_PLL_CONVERSION::convert_atom(CDB_ATOM_NODE* atom, CDB_ATOM_TYPE type) {
  if (cut_debug_messages_enabled(3)) cut_debug_printf(3, "CUT_GENERIC_PLL_CONVERSION::convert_atom...");
  std::vector<CDB_ATOM_TYPE> types;
  if (!get_supported_types(atom, &types)) return nullptr;
  if (std::find(types.begin(), types.end(), type) == types.end()) return nullptr;
  if (type == CDB_ATOM_DRAVON_CMU_FPLL_ENUM) {
    CUT_DRAVON_CMU_FPLL_GROUP group(atom);
    return cut_run_generic_pll_conversion(group, type);
  }
  if (type == CDB_ATOM_DRAVON_IOPLL_ENUM) {
    CUT_DRAVON_IOPLL_GROUP group(atom);
    return cut_run_generic_pll_conversion(group, type);
  }
  return nullptr;
}

void CUT_GENERIC_PLL_CONVERSION::debug_dump(CDB_CHIP_DB_ENTRY* chip, const char* file_name, CDB_ATOM_NODE* atom) {
  if (!cfg_is_on("cut_generic_pll_conversion_debug_dump")) return;
  const std::string name = file_name != nullptr ? file_name : "";
  auto refuse = [&](const char* why) {
    MSG_POST* msg = make_WCUT_GENERIC_PLL_DUMP_PATH_REFUSED(name, why);
    msg->post();
    delete msg;
  };
  // The file goes inside the project directory (the working directory when there is none): a name
  // that is absolute or climbs out is refused.
  std::string project_dir = gen_get_project_dir_path();
  if (project_dir.empty()) {
    std::error_code ec;
    project_dir = std::filesystem::current_path(ec).string();
    if (ec || project_dir.empty()) return refuse("there is no project directory to write it in");
  }
  const FIO_PATH project(project_dir);
  const std::filesystem::path relative(name);
  if (name.empty() || relative.is_absolute()) return refuse("the name must be a path inside the project directory");
  const FIO_PATH path = project.join(FIO_PATH(relative));
  const std::string root = project.fullpath();
  const std::string full = path.fullpath();
  // Compared by path components: "../project2/x" is no file of "project".
  std::filesystem::path root_path(root);
  if (!root_path.has_filename()) root_path = root_path.parent_path();  // "/x/project/" is "/x/project"
  const std::filesystem::path inside = std::filesystem::path(full).lexically_relative(root_path);
  if (root.empty() || inside.empty() || *inside.begin() == ".." || *inside.begin() == "." ||
      !inside.has_filename()) {
    return refuse("the path leaves the project directory");
  }
  // Each directory below the project is opened from the one above it and never through a link, so
  // that a link inside the project does not lead the file out of it.
  platform::DIR_HANDLE dir;
  std::string why;
  if (!platform::open_directory(root, &dir, &why)) return refuse(why.c_str());
  for (const std::filesystem::path& level : inside.parent_path()) {
    platform::DIR_HANDLE next;
    if (!platform::open_directory_at(dir, level.string(), &next, &why)) {
      return refuse(why == platform::k_file_is_link ? "the path leaves the project directory through a link"
                                                    : why.c_str());
    }
    dir = std::move(next);
  }
  // The dump area sits above this one and writes through the load-time table.
  const CUT_DUMP_LOAD_TIME& dump = cut_load_time().dump_answers.value;
  if (atom != nullptr) {
    // The converted atom's own block, written whole or not at all.
    std::ostringstream text;
    dump.dump_atom(text, atom);
    std::string error;
    if (!platform::write_file_atomic(dir, inside.filename().string(), text.str(), &error)) refuse(error.c_str());
    return;
  }
  if (chip != nullptr) dump.dump_chip_netlist(chip, full);
}
