// Observable output terms: visitor dispatch and the creation of one named observable term.
#include "cut_observable_util.h"

#include <string>

#include "platform/hierarchy/hdb_names.h"
#include "platform/messages/msg_internal_error.h"

namespace {

// Creates the term at (port, index) unless the atom has one. Its instance name is a synthesized
// child of the atom's instance name, marked registered; the term keeps a text name beside it. An
// atom without an instance name, or with one as deep as names go, gives the term the text alone.
void cut_create_observable_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index,
                                 const std::string& name) {
  if (atom->get_output_term_by_type(port, index) != nullptr) return;
  CDB_ATOM_OTERM* oterm = atom->create_oterm(port, index);
  KORVAN_ASSERT_MODULE(oterm != 0, "CUT");
  oterm->set_literal_index(index);
  HDB_INSTANCE_NAME* iname =
      HDB_INSTANCE_NAME::create_synthesized_name(atom->get_instance_name(), name, false, true, nullptr);
  if (iname != nullptr) {
    iname->get_flag().set_registered(true);
    oterm->set_instance_name(iname);
  }
  oterm->set_name(atom->get_name() + "|" + name);
  oterm->set_flags(CUT_OBSERVABLE_OTERM_FLAGS);
}

}  // namespace

void cut_add_observable_oterms(CDB_ATOM_NODE* atom) {
  KORVAN_ASSERT_MODULE(atom != NULL, "CUT");
  CUT_OBSERVABLE_UTIL visitor;
  atom->accept(visitor);
}

void cut_create_bus_style_observable_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index,
                                           const char* base_name) {
  KORVAN_ASSERT_MODULE(atom != NULL, "CUT");
  if (atom->get_output_term_by_type(port, index) != nullptr) return;
  cut_create_observable_oterm(atom, port, index, std::string(base_name ? base_name : "") + std::to_string(index));
}
