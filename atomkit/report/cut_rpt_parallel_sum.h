// Sums over many atoms on the task scheduler (oneTBB), for the report counters.
//
// Each piece of the work adds its atoms into a sum of its own; the pieces' sums are added together
// once each, at the end. The threads share nothing while they count, and since every addition is
// exact (integers), the total is the same for any number of threads and any split.
//
//   int registers = cut_rpt_parallel_sum<int>(atoms, [](const CDB_ATOM_NODE* atom, int& sum) {
//     sum += share(atom);
//   });
//
// SUM is default-constructed as zero and has `+=`. STEP(const CDB_ATOM_NODE*, SUM&) only reads the
// netlist. The walk form reads the netlist's node lists in place (cdb_atom_walk_runs):
// nothing is copied or walked on one thread first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>
#include <tbb/partitioner.h>

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_walk_runs.h"

namespace cut_rpt {

// Index ranges [0, count) of `visit(begin, end, SUM&)` reduced in pieces (grain 1, automatic
// partitioning).
template <class SUM, class VISIT>
SUM reduce_index_range(size_t count, const VISIT& visit) {
  if (count == 0) return SUM{};
  return tbb::parallel_reduce(
      tbb::blocked_range<size_t>(0, count, 1), SUM{},
      [&](const tbb::blocked_range<size_t>& range, SUM sum) {
        visit(range.begin(), range.end(), sum);
        return sum;
      },
      [](SUM left, const SUM& right) {
        left += right;
        return left;
      },
      tbb::auto_partitioner());
}

}  // namespace cut_rpt

// The sum of `step` over every atom of the vector.
template <class SUM, class ATOM, class STEP>
SUM cut_rpt_parallel_sum(const std::vector<ATOM*>& atoms, const STEP& step) {
  return cut_rpt::reduce_index_range<SUM>(atoms.size(), [&](size_t begin, size_t end, SUM& sum) {
    for (size_t i = begin; i != end; ++i) step(atoms[i], sum);
  });
}

// The sum of `step` over every atom of the netlist's walk in `mode` (virtual atoms left out), the
// atoms the iterator of nodes(mode) reports.
template <class SUM, class STEP>
SUM cut_rpt_parallel_sum(const CDB_ATOM_NETLIST& netlist, CDB_TRAVERSE mode, const STEP& step) {
  const std::vector<CDB_ATOM_WALK_RUN> runs = cdb_atom_walk_runs(netlist, mode);
  // starts[r]: the index of run r's first entry in the runs laid end to end.
  std::vector<size_t> starts;
  starts.reserve(runs.size() + 1);
  size_t count = 0;
  for (const CDB_ATOM_WALK_RUN& run : runs) {
    starts.push_back(count);
    count += static_cast<size_t>(run.end - run.begin);
  }
  starts.push_back(count);
  return cut_rpt::reduce_index_range<SUM>(count, [&](size_t begin, size_t end, SUM& sum) {
    // The run holding `begin`: the last run that starts at or before it.
    size_t r = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), begin) - starts.begin()) - 1;
    for (size_t i = begin; i != end;) {
      while (starts[r + 1] <= i) ++r;
      const CDB_ATOM_WALK_RUN& run = runs[r];
      const size_t stop = std::min(end, starts[r + 1]);
      for (CDB_ATOM_NODE* const* it = run.begin + (i - starts[r]); i != stop; ++i, ++it) {
        if (cdb_atom_in_walk(*it, mode, false, run.top)) step(*it, sum);
      }
    }
  });
}
