// Transceiver PMA set-up on the shipped Dravon rules: for 10^4 PMA atoms (receive and transmit
// buffers with their CDR PLLs and clock generation blocks), the speed grades before placement, then
// per buffer the legal receive and transmit rail voltages through the rule engine, and the chosen
// rail's power-mode and voltage parameters. Target: under 100 ms. Links atomkit.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "cut_dw_hssi_pma_util.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Times transceiver set-up by laying out rx and tx channels once, outside the timed loop, and
// running the voltage and power-mode steps over them in each iteration. The atoms have no ports or
// nets: the clusters in CHANNEL_NETLIST are what ties a buffer to the CDR PLL or generation block
// that holds its rate. Each iteration builds a new CUT_DW_HSSI_PMA_UTIL on that netlist, sets the
// pre-placement parameters, then asks each buffer for its rail voltages and writes the first one
// back.
CDB_ATOM_TYPE xcvr_type(CDB_ATOM_BASIC_TYPE kind, const char* element) {
  platform::WYS_DYNAMIC_PRIMITIVE p;
  p.name = std::string("bench_pma_") + element;
  p.element = element;
  p.basic_type = kind;
  return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
}

// Channels of a netlist: each atom's channel cluster found in one hash lookup.
class CHANNEL_NETLIST : public CUT_HSSI_NETLIST_UTIL {
 public:
  // The netlist is borrowed, so it must outlive this object, which owns just its clusters.
  explicit CHANNEL_NETLIST(CDB_ATOM_NETLIST* netlist) : m_netlist(netlist) {}
  void add(HINF_CLUSTER_TYPE_ENUM kind, std::initializer_list<CDB_ATOM_NODE*> atoms) {
    m_clusters.push_back(std::make_unique<CUT_HSSI_CLUSTER>(kind));
    for (CDB_ATOM_NODE* atom : atoms) {
      m_clusters.back()->add_child(atom);
      // The raw pointer stays valid while m_clusters grows, because the vector moves its
      // unique_ptrs and not the clusters. An atom added twice resolves to the later cluster.
      m_by_atom[atom] = m_clusters.back().get();
    }
  }
  std::vector<CUT_HSSI_CLUSTER*> get_clusters() const override {
    std::vector<CUT_HSSI_CLUSTER*> out;
    for (const auto& c : m_clusters) out.push_back(c.get());
    return out;
  }
  CUT_HSSI_CLUSTER* get_cluster(HINF_CLUSTER_TYPE_ENUM kind, CDB_ATOM_NODE* atom) const override {
    const auto it = m_by_atom.find(atom);
    // An atom whose cluster is of another kind gives nullptr, just as an unknown atom does: an rx
    // buffer asked for as a TX_CHANNEL finds nothing.
    return it != m_by_atom.end() && it->second->get_type() == kind ? it->second : nullptr;
  }
  CDB_ATOM_NETLIST* get_netlist() const override { return m_netlist; }

 private:
  CDB_ATOM_NETLIST* m_netlist;
  std::vector<std::unique_ptr<CUT_HSSI_CLUSTER>> m_clusters;
  std::unordered_map<CDB_ATOM_NODE*, CUT_HSSI_CLUSTER*> m_by_atom;
};

void BM_PmaSetUp(benchmark::State& state) {
  const int atoms = static_cast<int>(state.range(0));
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name("DV80-P400-I2"));
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_DRAVON);
  // Taken after the family scope above is entered, since the interface is the current family's.
  CGA_INTERFACE* cga = cga_current_interface();
  CDB_ATOM_NETLIST netlist("top");
  CHANNEL_NETLIST hssi(&netlist);
  const CDB_ATOM_TYPE rx_type = xcvr_type(CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, "HSSI_PMA_RX_BUF");
  const CDB_ATOM_TYPE pma_type = xcvr_type(CDB_ATOM_BASIC_GENERIC, "RX_PMA");
  const CDB_ATOM_TYPE cdr_type = xcvr_type(CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM, "HSSI_PMA_CDR_PLL");
  const CDB_ATOM_TYPE tx_type = xcvr_type(CDB_ATOM_HSSI_PMA_TX_BUF_ENUM, "HSSI_PMA_TX_BUF");
  const CDB_ATOM_TYPE cgb_type = xcvr_type(CDB_ATOM_BASIC_GENERIC, "HSSI_PMA_TX_CGB");
  std::vector<CDB_ATOM_NODE*> buffers;
  // One PMA atom in five is a buffer: rx buffer, receive PMA, CDR PLL; tx buffer, generation block.
  for (int i = 0; i < atoms / 5; ++i) {
    const std::string n = std::to_string(i);
    CDB_ATOM_NODE* rx = netlist.create_dynamic(rx_type, "rx" + n, {}, {});
    CDB_ATOM_NODE* pma = netlist.create_dynamic(pma_type, "pma" + n, {}, {});
    CDB_ATOM_NODE* cdr = netlist.create_dynamic(cdr_type, "cdr" + n, {}, {});
    CDB_ATOM_NODE* tx = netlist.create_dynamic(tx_type, "tx" + n, {}, {});
    CDB_ATOM_NODE* cgb = netlist.create_dynamic(cgb_type, "cgb" + n, {}, {});
    hssi.add(HINF_CLUSTER_TYPE_RX_CHANNEL, {rx, pma, cdr});
    hssi.add(HINF_CLUSTER_TYPE_TX_CHANNEL, {tx, cgb});
    // The rates step with i, so that groups differ: 2000 groups give 2500 to 4499 MHz here and
    // 5000 to 6999 Mbps on the generation blocks.
    cga->set_time_data(cdr, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, BIG_TIME(2500 + i % 4000, BIG_TIME::UNIT_MHZ));
    cga->set_time_data(cgb, CGA_TIME_PM_CGB_DATARATE, BIG_TIME(5000 + i % 9000, BIG_TIME::UNIT_MBPS));
    buffers.push_back(rx);
    buffers.push_back(tx);
  }
  size_t legal = 0;
  for (auto _ : state) {
    CUT_DW_HSSI_PMA_UTIL pma(&hssi);
    pma.set_param_of_hssi_atoms_before_placement(&netlist);
    for (CDB_ATOM_NODE* buffer : buffers) {
      const DEV_POWER_SUPPLY_ENUM supply =
          cdb_get_atom_basic_type(buffer->get_atom_type()) == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM ? CUT_DW_SUPPLY_VCCER
                                                                                           : CUT_DW_SUPPLY_VCCET;
      std::vector<DEV_VOLTAGE_ENUM> list;
      BIG_TIME rate;
      // A buffer without a legal voltage is left out, which also keeps list.front() below from
      // reading an empty list.
      if (!pma.get_power_supply_voltage_for_hssi_atom(buffer, supply, list, &rate, nullptr) || list.empty()) continue;
      legal += list.size();
      // The first voltage listed is the chosen one, and both parameter calls get the same
      // millivolts.
      const unsigned mv = static_cast<unsigned>(dstr_voltage_mv(list.front()));
      pma.set_power_mode_param_for_hssi_atom(buffer, supply, mv);
      pma.set_power_supply_voltage_param_for_hssi_atom(buffer, supply, mv);
    }
  }
  benchmark::DoNotOptimize(legal);
  // Works back from buffers to atoms built, two buffers to a group of five: 4000 / 2 * 5 = 10000.
  // An argument of 10004 also reports 10000, as the division by 5 drops the rest.
  state.counters["pma_atoms"] = static_cast<double>(buffers.size() / 2 * 5);
  // Items are buffers, not atoms, so the item rate is per voltage query.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffers.size()));
}
BENCHMARK(BM_PmaSetUp)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
