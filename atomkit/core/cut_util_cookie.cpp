// CUT_UTIL: the synthesis netlist cookie (a fingerprint of kinds, name ids and connectivity) and the
// remapping of the instance-name ids a netlist stores.
#include <cstdint>
#include <vector>

#include "atomkit/core/cut_util_internal.h"
#include "cut_debug.h"
#include "cut_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_profile.h"
#include "platform/base/ktl_containers.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_post.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Visits every atom of the netlist and of every netlist below it, blackboxes included: a stack of
// netlists, the child of each blackbox pushed when the blackbox is met. The stack grows with the
// number of pending child netlists, never per atom.
template <typename NETLIST, typename VISIT>
void walk_all_atoms(NETLIST* netlist, VISIT visit) {
  // Child netlists wait on this stack and the last one pushed is walked first, so visits follow no
  // order a visitor may rely on.
  std::vector<NETLIST*> stack{netlist};
  while (!stack.empty()) {
    NETLIST* current = stack.back();
    stack.pop_back();
    for (CDB_ATOM_NODE* atom : current->raw_nodes()) {
      if (CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox()) {
        // A blackbox without a child netlist pushes nothing, but the blackbox itself still reaches
        // the visitor below.
        if (NETLIST* child = box->get_child_netlist()) stack.push_back(child);
      }
      visit(atom);
    }
  }
}

// The cookie term of one atom; all arithmetic wraps modulo 2^64.
std::uint64_t atom_term(const CDB_ATOM_NODE* atom) {
  // The type is cut to 16 bits and sign-extended. Adding one to each factor lets a type or name
  // index of 0 still count: type 3 with name index 9 gives 4 * 10 = 40.
  const std::int32_t basic_plus_one = static_cast<std::int32_t>(static_cast<std::int16_t>(atom->get_basic_type())) + 1;
  const std::uint32_t name_plus_one = static_cast<std::uint32_t>(atom->get_name_index()) + 1u;
  std::uint64_t c = static_cast<std::uint64_t>(static_cast<std::int64_t>(basic_plus_one)) * name_plus_one;
  // The weight p rises before each use and runs on from outputs into inputs, so the first terminal
  // weighs 2 and the same terminals in another order generally give another sum.
  std::uint64_t p = 1;
  for (const CDB_ATOM_OTERM* oterm : oterms(atom)) {
    ++p;
    // Sign extension comes before the unsigned product, so a negative usage wraps the same way
    // each time. A usage of 5 on name id 7 as first output adds 5 * 7 * 2 = 70; a zero factor adds
    // nothing but still advances p.
    const auto usage = static_cast<std::int64_t>(static_cast<std::int32_t>(oterm->get_any_usage_as()));
    c += static_cast<std::uint64_t>(usage) * static_cast<std::uint32_t>(oterm->get_instance_name_id()) * p;
  }
  for (const CDB_ATOM_ITERM* iterm : iterms(atom)) {
    ++p;
    const auto port = static_cast<std::int64_t>(static_cast<std::int32_t>(iterm->get_port_type()));
    const CDB_ATOM_OTERM* source = iterm->get_source_flatten_w_virtual();
    // An undriven input counts as source id 0, hence factor 1, and still adds port * p.
    const std::uint32_t source_plus_one = (source != nullptr ? source->get_instance_name_id() : 0u) + 1u;
    c += static_cast<std::uint64_t>(port) * p * source_plus_one;
  }
  return c;
}

}  // namespace

unsigned long long CUT_UTIL::compute_synthesis_netlist_cookie(const CDB_ATOM_NETLIST* netlist) {
  std::uint64_t cookie = 0;
  if (netlist == nullptr) return cookie;
  // Addition is commutative, so the order of the walk cannot change the cookie.
  walk_all_atoms(netlist, [&](const CDB_ATOM_NODE* atom) { cookie += atom_term(atom); });
  return cookie;
}

unsigned long long CUT_UTIL::print_synthesis_netlist_cookie(CDB_ATOM_NETLIST* netlist, std::string& label) {
  GEN_PROFILER profile("CUT", "CUT_UTIL::print_synthesis_netlist_cookie", nullptr);
  // Either switch is enough to go on. With both off the netlist is not walked, and the 0 returned
  // is no fingerprint.
  if (!cfg_is_on("debug_msg") && !cfg_is_on("gen_print_cookie_out")) return 0;
  const unsigned long long cookie = compute_synthesis_netlist_cookie(netlist);
  const int source_id = MSG_POST::get_s_source_id();
  // Source ids 0 and -1 give no prefix; 7 gives "07_".
  const std::string prefix = source_id != -1 && source_id != 0 ? cut_safe_printf_text("%02d_", source_id) : "";
  if (msg_initialized && MSG_D::debug_messages_enabled(nullptr) && cut_debug_messages_enabled(2)) {
    cut_debug_fmt("Synthesis atom netlist cookie {}: {}{}", label, prefix, cookie);
  }
  gen_log_cookie(("Atom Netlist (" + label + ")").c_str(), cookie);
  return cookie;
}

// Ids are overwritten in place, so a map must be applied once: with 5 to 12 and 12 to 20, a second
// pass would turn an original 5 into 20. Output-term ids feed the cookie, so a cookie taken before
// remapping need not match one taken after.
bool CUT_UTIL::remap_netlist_name_ids(CDB_ATOM_NETLIST* netlist, const CUT_NAME_ID_MAP* map) {
  CUT_UTIL_CHECK(netlist != 0);
  CUT_UTIL_CHECK(map != 0);
  const bool debug = cfg_is_on("kic_pdb_debug", false).value();
  const unsigned own = netlist->get_instance_name_id();
  if (auto hit = map->find(own); hit != map->end()) {
    netlist->set_instance_name_id(0);
    netlist->set_instance_name_id(hit->second);
  } else {
    // An unmapped netlist id is kept as it is, provided it is not 0.
    CUT_UTIL_CHECK_TEXT(own != 0, cut_safe_printf_text("Invalid netlist HDB_ID: %d", static_cast<int>(own)).c_str());
    cut_debug_line("No need to remap iname for netlist: \"%s\"", netlist->get_name().c_str());
  }
  const CGA_INTERFACE* cga_iface = cga_current_interface();
  CUT_UTIL_CHECK(cga_iface);
  walk_all_atoms(netlist, [&](CDB_ATOM_NODE* atom) {
    for (int kind = 0; kind <= 8; ++kind) {
      const auto id = static_cast<CGA_HDBID_DATA_ENUM>(kind);
      unsigned old_id = 0;
      if (!cga_iface->get_hdbid_data(atom, id, &old_id) || old_id == 0) continue;
      // Stays 0 when the map lacks the old id, so the atom loses that name id instead of keeping a
      // stale one; the debug switch adds only a message.
      unsigned global_id = 0;
      if (auto hit = map->find(old_id); hit != map->end()) {
        global_id = hit->second;
        CUT_UTIL_CHECK(global_id > 0);
      } else if (debug) {
        cut_debug_line("ERROR: Node %d has name enum %d with unmapped local name %d", static_cast<int>(atom->get_id()),
                       kind, static_cast<int>(old_id));
      }
      cga_iface->set_hdbid_data(atom, id, global_id);
    }
    for (CDB_ATOM_OTERM* oterm : oterms(atom)) {
      // A term without a name of its own stands under its atom's name and has no id to remap.
      if (oterm->get_name_index() == CDB_ATOM_OTERM::kNoName) continue;
      const unsigned old_id = oterm->get_instance_name_id();
      auto hit = map->find(old_id);
      // Output terms are stricter than atoms: an unmapped id is an internal error, not a reset to
      // 0.
      if (hit == map->end()) {
        const CDB_NAME_TEXT name = oterm->get_name();
        const std::string text = cut_safe_printf_text("Tried to find new mapping for HDB name %d but couldn't (%s)",
                                                      static_cast<int>(old_id), name.c_str());
        MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", "cut_util", __LINE__);
      }
      oterm->set_instance_name_id(hit->second);
    }
  });
  return true;
}
