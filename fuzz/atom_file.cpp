// An atom file that reads back is a netlist the dumps and the whole-netlist legality check take as
// it is: the readable dump of every atom, the atom file written again, whose dump must equal the
// first, and the legality check, none of them ending the process with an internal error.
#include <memory>
#include <sstream>
#include <string>

#include "atomkit/include/cut_atom_dumper.h"
#include "atomkit/include/cut_post_syn_util.h"
#include "fuzz/fuzz_internal_errors.h"
#include "fuzz/fuzz_support.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"

namespace {

// The readable dump of every atom, in flatten order.
std::string dump_of(CDB_ATOM_NETLIST& netlist) {
  CUT_ATOM_DUMPER dumper(static_cast<const CDB_ATOM_NETLIST*>(&netlist));
  std::ostringstream out;
  for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) dumper.dump_atom(out, atom);
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::fuzz::abort_on_internal_errors();
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::string error;
  if (!platform::cdb_netlist_from_json(platform::fuzz::text_of(data, size), "fuzz.atm", &netlist, &error))
    return 0;
  const bool console = platform::msg_set_console(false);
  HDB_NAME_MGR names;
  netlist->set_namespace(names.create_namespace("top"));
  const std::string first = dump_of(*netlist);

  // Written again and read back, the netlist dumps the same.
  std::unique_ptr<CDB_ATOM_NETLIST> again;
  const std::string text = platform::cdb_netlist_to_json(*netlist);
  platform::fuzz::check(platform::cdb_netlist_from_json(text, "again.atm", &again, &error),
                        "written atom file reads back", error);
  HDB_NAME_MGR names_again;
  again->set_namespace(names_again.create_namespace("top"));
  platform::fuzz::check(dump_of(*again) == first, "dump of the read-back netlist", first);

  // The legality checker takes generic atoms as a caller's mistake (a compilation removes them first).
  bool has_generic = false;
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN))
    has_generic |= atom->has_kind(CDB_KIND_GENERIC);
  if (!has_generic) {
    platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_DRAVON);
    bool non_wysiwyg = false;
    cut_legality_check_atom_netlist(DEV_FAMILY_DRAVON, boost::none, netlist.get(), &non_wysiwyg, false, true,
                                    {});
  }
  again->set_namespace(nullptr);
  netlist->set_namespace(nullptr);
  platform::msg_set_console(console);
  return 0;
}
