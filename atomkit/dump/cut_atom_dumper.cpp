// CUT_ATOM_DUMPER: the choice of writer, the atom-file writer and the routing-element network dump.
#include "cut_atom_dumper.h"

#include <ostream>
#include <string>

#include "atomkit/dump/cut_atom_dumper_internal.h"
#include "cut_debug.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_profile.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dev_family_manager.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cga_atm_file.h"

// Writes netlists to disk for debugging through one of two writers, chosen once when a
// CUT_ATOM_DUMPER is made. The dumper forwards its calls to that writer, which also keeps the chip
// entry that dump_current_atom_netlist() later asks for the netlist. The free function
// cut_dump_atom_netlist() finds the chip of the live design itself and makes a dumper for a single
// call. File write failures seen here go to the debug log and do not reach the caller.
#define CUT_DUMP_CHECK(cond, text) \
  if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_atom_dumper", __LINE__)

namespace {

std::unique_ptr<CUT_ATOM_DUMPER_IMPL> make_writer(CDB_CHIP_DB_ENTRY* chip) {
  // The order matters: the chip must be non-null before its family is read, and the family
  // non-negative before it is cast to the enum for the trait query. If any test fails, or the
  // force-text switch is on, the text writer is used.
  if (chip != nullptr && chip->get_base_family_enum() >= 0 &&
      DEV_FAMILY_MANAGER().test_trait_of(static_cast<DEV_FAMILY_ENUM>(chip->get_base_family_enum()),
                                         DEV_FAMILY_TRAIT_HAS_CGA_SUPPORT) &&
      !static_cast<bool>(cfg_is_on("cut_atom_dumper_force_text_dump", false))) {
    return std::make_unique<CUT_ATOM_DUMPER_ATM_IMPL>(chip);
  }
  return std::make_unique<CUT_ATOM_DUMPER_OLD_IMPL>(chip);
}

}  // namespace

CUT_ATOM_DUMPER::CUT_ATOM_DUMPER(CDB_CHIP_DB_ENTRY* chip) : m_impl(make_writer(chip)) {}

// Without a chip this always takes the text writer. The netlist is kept as a plain pointer, so it
// must outlive the dumper's use of it.
CUT_ATOM_DUMPER::CUT_ATOM_DUMPER(const CDB_ATOM_NETLIST* netlist)
    : m_impl(std::make_unique<CUT_ATOM_DUMPER_OLD_IMPL>(nullptr)), m_netlist(netlist) {}

CUT_ATOM_DUMPER::~CUT_ATOM_DUMPER() = default;

void CUT_ATOM_DUMPER::dump_atom_netlist(const FIO_PATH& path, CDB_ATOM_NETLIST* netlist,
                                        bool with_device_options, bool with_constraints) {
  m_impl->dump_atom_netlist(path, netlist, with_device_options, with_constraints);
}

void CUT_ATOM_DUMPER::dump_current_atom_netlist(const FIO_PATH& path, bool with_device_options,
                                                bool with_constraints) {
  const CDB_CHIP_DB_ENTRY* chip = m_impl->get_chip();
  // The chip's netlist wins when there is a chip; m_netlist serves only a dumper made from a
  // netlist.
  const CDB_ATOM_NETLIST* netlist = chip != nullptr ? chip->get_atom_netlist() : m_netlist;
  CUT_DUMP_CHECK(chip != nullptr || m_netlist != nullptr, "m_chip");
  // The writers only read the netlist.
  m_impl->dump_atom_netlist(path, const_cast<CDB_ATOM_NETLIST*>(netlist), with_device_options,
                            with_constraints);
}

void CUT_ATOM_DUMPER::dump_atom(std::ostream& out, CDB_ATOM_NODE* atom) {
  m_impl->dump_atom(out, atom);
}

void cut_dump_atom_netlist(const FIO_PATH& path, CDB_ATOM_NETLIST* netlist, bool with_device_options,
                           bool with_constraints) {
  CDB_CHIP_DB_ENTRY* chip = nullptr;
  // The root is fetched only if alive. With no root or no facade, chip stays null and the dumper
  // falls back to the text writer.
  if (KHD_ROOT::is_alive()) {
    if (const CMP_FACADE* facade = KHD_ROOT::get().get_facade()) chip = kcu_get_chip_entry(facade);
  }
  CUT_ATOM_DUMPER dumper(chip);
  dumper.dump_atom_netlist(path, netlist, with_device_options, with_constraints);
}

// Uses m_chip without a null test, which holds because make_writer() creates this writer only for
// a non-null chip. The device-options flag has no effect on this format.
void CUT_ATOM_DUMPER_ATM_IMPL::dump_atom_netlist(const FIO_PATH& path, CDB_ATOM_NETLIST* netlist,
                                                 bool /*with_device_options*/, bool with_constraints) {
  GEN_PROFILER profile("CUT", "CUT_ATOM_DUMPER_IMPL::dump_atom_netlist", nullptr);
  // The writer names atoms from the current name manager's cap instance; a stage that loaded a
  // design has its names but need not have made them current, so the netlist's own name space is
  // made so for the dump (and whatever the caller had is put back).
  const platform::HDB_SCOPED_CAP_INSTANCE names(netlist != nullptr ? netlist->get_namespace() : nullptr);
  // Must come after the scoped instance above, since the cap instance read from this manager is
  // the one passed to the writer.
  HDB_NAME_MGR* name_mgr = hdb_get_current_name_mgr();
  CUT_DUMP_CHECK(name_mgr != nullptr, "name_mgr != 0");
  HDB_NAMESPACE* cap_inst = name_mgr->get_cap_inst();
  CUT_DUMP_CHECK(cap_inst != nullptr, "cap_inst != 0");
  const std::string text = path.str();
  std::string error;
  // A failed write is only logged, and the constraints companion below is still attempted.
  if (!platform::cga_write_atm_file(text.c_str(), nullptr, m_chip, m_chip->get_base_family_enum(), cap_inst,
                                    netlist, platform::CGA_ATM_FILE_INTENDED_USE_DEBUG,
                                    platform::CGA_ATM_FILE_CONTENT_ALL, false, false, &error)) {
    cut_debug_line("Atom dumper could not write the atom file \"%s\": %s", text.c_str(), error.c_str());
  }
  // The companion's name is the full dump path plus a suffix: a dump to /tmp/a.atm gives
  // /tmp/a.atm.constraints. No file is made if the netlist has no constraints.
  if (with_constraints) cut_write_constraints_companion(path.fullpath(), netlist);
}

// Writes nothing to the stream; printing a single atom needs the text writer.
void CUT_ATOM_DUMPER_ATM_IMPL::dump_atom(std::ostream& /*out*/, CDB_ATOM_NODE* /*atom*/) {
  MSG_INTERNAL_ERROR::report("dump_atom is not supported yet by the atom-file dumper", "CUT",
                             "cut_atom_dumper", __LINE__);
}

void cut_dump_re_network(std::ostream& out, const KGL::FOREST<int, int>& network) {
  platform::cdb_re_dump_network(out, network);
}

void cut_dump_re_network(const char* file_name, const KGL::FOREST<int, int>& network) {
  // A null name becomes an empty string, because building a std::string from a null pointer is
  // undefined.
  const std::string name = file_name != nullptr ? file_name : "";
  std::string error;
  if (!platform::cdb_re_dump_network(name, network, &error)) {
    cut_debug_line("Could not write the routing-element network dump \"%s\": %s", name.c_str(),
                   error.c_str());
  }
}

bool cut_atom_dumper_show_partitions() {
  // The static is built on the first call and shared by later ones, so the switch is not looked up
  // before the function is used.
  static platform::CFG_CACHED_BOOL s_on("cut_atom_dumper_show_partitions", false);
  return s_on.get();
}

bool cut_atom_dumper_use_name_ids() {
  static platform::CFG_CACHED_BOOL s_on("cut_atom_dumper_use_name_ids", false);
  return s_on.get();
}
