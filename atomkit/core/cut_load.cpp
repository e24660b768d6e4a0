// The library's load-time set-up, in one explicit order: the memory tag first, then the message-id
// registrations, then the tables of the utilities. Members are destroyed in reverse order when the
// library unloads, so the memory tag is the last of the library's objects to go.
#include "atomkit/core/cut_load.h"

#include "cut_msg_registration.h"
#include "platform/base/mem_segments.h"
#include "platform/messages/msg_registry.h"

namespace {

MSG_ID_REGISTRAR make_registrar(CUT_MSG_REGISTRAR_KIND kind) {
  const CUT_MSG_ID_TABLE table = cut_msg_id_table(kind);
  return MSG_ID_REGISTRAR(table.ids, table.types, table.count);
}

struct CUT_LOAD_TIME {
  MEM_INITIALIZER memory_tag{"CUT"};
  MSG_ID_REGISTRAR cut_msg_registrar = make_registrar(CUT_MSG_REGISTRAR_MAIN);
  MSG_ID_REGISTRAR cut_legality_rule_msg_registrar = make_registrar(CUT_MSG_REGISTRAR_RULE);
  MSG_ID_REGISTRAR cut_aux_msg_registrar = make_registrar(CUT_MSG_REGISTRAR_AUX);
  CUT_WYS_TYPE_DEV_ELEMENTS wys_type_dev_elements = cut_build_wys_type_dev_elements();
};

const CUT_LOAD_TIME s_load_time;

}  // namespace

const CUT_WYS_TYPE_DEV_ELEMENTS& cut_wys_type_dev_elements() { return s_load_time.wys_type_dev_elements; }
