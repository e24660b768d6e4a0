// The legality plug-in library: plug-ins that judge the periphery atom types (IO input and output
// buffers, clock buffers) with the exported rule classes. The checker loads it once per process and
// calls its entry point, which registers the plug-ins.
#include <initializer_list>
#include <string>
#include <vector>

#include "atomkit/legality/cut_atom_family_check_util.h"
#include "atomkit/legality/cut_atom_legality_impl.h"
#include "cut_atom_legality.h"
#include "cut_atom_legality_rule_sys.h"
#include "cut_msgr.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/wys_primitives.h"

namespace {

// The atom types of the catalogue that a predicate picks, ascending; generic atoms never reach a
// plug-in, so they are left out.
template <typename PICK>
std::vector<CDB_ATOM_TYPE> atom_types_where(PICK pick) {
  std::vector<CDB_ATOM_TYPE> out;
  const CDB_ATOM_DEFINITIONS* defs = CDB_ATOM_DEFINITIONS::get_instance();
  for (unsigned t = 0; t < dsym_get_max_cdb_atom_type(); ++t) {
    const CDB_ATOM_DEFINITION* def = defs->get_definition(static_cast<CDB_ATOM_TYPE>(t));
    if (def != nullptr && !def->has_kind(CDB_KIND_GENERIC) && pick(*def)) out.push_back(static_cast<CDB_ATOM_TYPE>(t));
  }
  return out;
}

bool has_input(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  return WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1) != nullptr;
}
bool has_output(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  return WYS_INFO::get_output_port_map_value(atom->get_wysiwyg_type(), port, 1) != nullptr;
}

// A plug-in that keeps its own list of atom types.
class PERIPH_PLUGIN : public CUT_ATOM_LEGALITY_PLUGIN {
 protected:
  explicit PERIPH_PLUGIN(std::vector<CDB_ATOM_TYPE> types)
      : CUT_ATOM_LEGALITY_PLUGIN(nullptr, 0), m_types(std::move(types)) {
    supported_atom_types = m_types.data();
    num_supported_atom_types = static_cast<uint32_t>(m_types.size());
  }
  // The legal flag of the run before and after the rules: a plug-in answers for this atom only.
  static bool run(CUT_ATOM_LEGALITY* legality, CDB_ATOM_NODE* atom,
                  std::initializer_list<CUT_ATOM_LEGALITY_RULE*> rules) {
    CUT_ATOM_LEGALITY_IMPL* impl = legality->get_impl();
    const bool before = legality->is_legal();
    set_legal(impl, true);
    for (CUT_ATOM_LEGALITY_RULE* rule : rules) {
      if (rule != nullptr) rule->process(impl, atom);
    }
    const bool legal = legality->is_legal();
    set_legal(impl, before && legal);
    return legal;
  }

  // A netlist file may give a buffer a primitive that lacks a port its rules must examine: the atom
  // is reported and illegal, instead of a rule asking the primitive for the size of a port it does
  // not have. True when the primitive has every port.
  static bool has_ports(CUT_ATOM_LEGALITY* legality, CDB_ATOM_NODE* atom, std::initializer_list<DB_INPUT_PORT_TYPE> in,
                        std::initializer_list<DB_OUTPUT_PORT_TYPE> out) {
    const char* missing = nullptr;
    for (DB_INPUT_PORT_TYPE port : in) {
      if (missing == nullptr && !has_input(atom, port)) missing = dsym_enum_to_string(port, ENUM_STRING_REP_NAME);
    }
    for (DB_OUTPUT_PORT_TYPE port : out) {
      if (missing == nullptr && !has_output(atom, port)) missing = dsym_enum_to_string(port, ENUM_STRING_REP_NAME);
    }
    if (missing == nullptr) return true;
    CUT_ATOM_LEGALITY_IMPL* impl = legality->get_impl();
    set_legal(impl, false);
    cut_legality::post_error(impl,
                             cut_make_atom_not_supported(atom, "primitive " + std::to_string(atom->get_wysiwyg_type()) +
                                                                   " has no port " + missing),
                             atom);
    return false;
  }

 private:
  static void set_legal(CUT_ATOM_LEGALITY_IMPL* impl, bool legal);
  std::vector<CDB_ATOM_TYPE> m_types;
};

}  // namespace

// The legal flag lives in the run's implementation object, which failing rules clear.
void PERIPH_PLUGIN::set_legal(CUT_ATOM_LEGALITY_IMPL* impl, bool legal) { impl->m_legal = legal; }

namespace {

// Input buffers: the pad drives the input (and the complement leg, when used); the output should
// reach the core.
class IBUF_PLUGIN final : public PERIPH_PLUGIN {
 public:
  IBUF_PLUGIN() : PERIPH_PLUGIN(atom_types_where([](const CDB_ATOM_DEFINITION& d) { return d.has_kind(CDB_KIND_IO_IBUF); })) {}
  bool check(CUT_ATOM_LEGALITY* legality, CDB_ATOM_NODE* atom) override {
    if (!has_ports(legality, atom, {DB_IBUF_IN}, {})) return false;
    CUT_ATOM_IPORT_MUST_BE_DRIVEN_BY_LEGALITY_RULE pad_in(DB_IBUF_IN, CDB_ATOM_IO_PAD_ENUM, DB_PAD_OUT, 0, 0);
    CUT_ATOM_IPORT_CAN_BE_DRIVEN_BY_LEGALITY_RULE pad_bar(DB_NDATA, CDB_ATOM_IO_PAD_ENUM, DB_PAD_OUT, 0, 0);
    CUT_ATOM_OPORT_MUST_HAVE_FANOUT_LEGALITY_RULE out(DB_BUFFER_OUT, MSG_TYPE_WARNING);
    if (!has_input(atom, DB_NDATA)) pad_bar.remove_processing_requirement();
    if (!has_output(atom, DB_BUFFER_OUT)) out.remove_processing_requirement();
    return run(legality, atom, {&pad_in, has_input(atom, DB_NDATA) ? &pad_bar : nullptr,
                                has_output(atom, DB_BUFFER_OUT) ? &out : nullptr});
  }
};

// Output buffers: a real signal drives the input, and the output goes only to a pad.
class OBUF_PLUGIN final : public PERIPH_PLUGIN {
 public:
  OBUF_PLUGIN() : PERIPH_PLUGIN(atom_types_where([](const CDB_ATOM_DEFINITION& d) { return d.has_kind(CDB_KIND_IO_OBUF); })) {}
  bool check(CUT_ATOM_LEGALITY* legality, CDB_ATOM_NODE* atom) override {
    if (!has_ports(legality, atom, {DB_OBUF_IN}, {DB_BUFFER_OUT})) return false;
    CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE in(DB_OBUF_IN);
    CUT_ATOM_OPORT_MUST_ONLY_DRIVE_LEGALITY_RULE out(DB_BUFFER_OUT, CDB_ATOM_IO_PAD_ENUM, DB_PAD_OBUF_IN, 0);
    CUT_ATOM_OPORT_CAN_ONLY_DRIVE_LEGALITY_RULE bar(DB_BUFFER_OUTBAR, CDB_ATOM_IO_PAD_ENUM, DB_PAD_OBUF_IN, 0);
    const bool with_bar = has_output(atom, DB_BUFFER_OUTBAR);
    if (!with_bar) bar.remove_processing_requirement();
    return run(legality, atom, {&in, &out, with_bar ? &bar : nullptr});
  }
};

// Clock buffers: the clock input is driven by a real signal and the clock output drives something.
class CLKBUF_PLUGIN final : public PERIPH_PLUGIN {
 public:
  CLKBUF_PLUGIN()
      : PERIPH_PLUGIN(atom_types_where([](const CDB_ATOM_DEFINITION& d) { return d.get_basic_type() == CDB_ATOM_CLKBUF_ENUM; })) {}
  bool check(CUT_ATOM_LEGALITY* legality, CDB_ATOM_NODE* atom) override {
    CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE in(DB_IN_CLK);
    CUT_ATOM_OPORT_MUST_HAVE_FANOUT_LEGALITY_RULE out(DB_CLOCK_OUT, MSG_TYPE_WARNING);
    const bool with_in = has_input(atom, DB_IN_CLK);
    const bool with_out = has_output(atom, DB_CLOCK_OUT);
    if (!with_in) in.remove_processing_requirement();
    if (!with_out) out.remove_processing_requirement();
    return run(legality, atom, {with_in ? &in : nullptr, with_out ? &out : nullptr});
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void vokr_load_cut_atom_legality_plugins() {
  CUT_ATOM_LEGALITY::add_plugin(new IBUF_PLUGIN());
  CUT_ATOM_LEGALITY::add_plugin(new OBUF_PLUGIN());
  CUT_ATOM_LEGALITY::add_plugin(new CLKBUF_PLUGIN());
}
