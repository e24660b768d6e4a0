// Connecting fan-out lists from several threads at once. With connect_new_sink a list is connected by
// one thread, so its output term and the links between its sinks are that thread's alone; only the
// claim of a sink is shared. The reader of netlist snapshots knows every list before connecting and
// writes each term once instead (link_new_sink, set_new_fanout_list), in the order of the sinks in
// memory rather than the order of the lists.
#include <atomic>

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"

bool CDB_ATOM_NETLIST::connect_new_sink(CDB_ATOM_OTERM* source, CDB_ATOM_ITERM* sink) {
  // Constant ties are set before connecting begins and never change while it runs.
  if (sink->is_constant()) return false;
  const uint32_t source_ref = platform::cdb_term_ref(sink, source);
  uint32_t none = 0;
  // Relaxed: a claimed sink is written only by its claimer, and the threads are joined before anyone
  // reads the connections.
  if (!std::atomic_ref<uint32_t>(sink->m_source).compare_exchange_strong(none, source_ref,
                                                                         std::memory_order_relaxed)) {
    return false;
  }
  const uint32_t sink_ref = platform::cdb_term_ref(source, sink);
  sink->m_prev = source->m_last;
  sink->m_next = 0;
  if (CDB_ATOM_ITERM* last = source->last()) {
    last->m_next = sink_ref;
  } else {
    source->m_first = sink_ref;
  }
  source->m_last = sink_ref;
  ++source->m_fanout_count;
  return true;
}

bool CDB_ATOM_NETLIST::link_new_sink(CDB_ATOM_ITERM* sink, uint32_t source, uint32_t prev, uint32_t next) {
  if (sink->is_constant() || sink->m_source != 0) return false;
  sink->m_source = source;
  sink->m_prev = prev;
  sink->m_next = next;
  return true;
}

void CDB_ATOM_NETLIST::set_new_fanout_list(CDB_ATOM_OTERM* source, uint32_t first, uint32_t last, uint32_t count) {
  source->m_first = first;
  source->m_last = last;
  source->m_fanout_count = count;
}
