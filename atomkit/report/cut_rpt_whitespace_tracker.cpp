// The whitespace records of the last clustering: registering, deflating, expanding, indexing by atom
// id, the per-atom and per-netlist reads, and the logic-utilization statistics derived from them.
#include "cut_rpt_whitespace_tracker.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cut_debug.h"
#include "cut_rpt_ale_count.h"
#include "cut_rpt_ale_util.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_atom_stats.h"
#include "cut_rpt_entity_utilization_collectors_sys.h"
#include "cut_rpt_logic_utilization.h"
#include "cut_rpt_utility.h"
#include <tbb/parallel_for.h>

#include "platform/base/cfg_switches.h"
#include "platform/base/zlib_bridge.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"

// Expands to a bare if with no braces or else, so use it as a whole statement; an else written
// right after it would attach to the macro's if. The condition's own text becomes the reported
// message.
#define CUT_WS_ASSERT(cond) \
  if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "cut_rpt_whitespace_tracker", __LINE__)
// As above, but with the caller's text, which is evaluated only when the condition fails, so it
// may name an error string that is filled on failure alone.
#define CUT_WS_ASSERT_TEXT(cond, text) \
  if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_rpt_whitespace_tracker", __LINE__)

// constinit makes the compiler reject a constructor that would need to run at startup, so code in
// other static initialisers can use the tracker.
constinit CUT_RPT_WHITESPACE cut_rpt_whitespace_tracker;

namespace {

using RECORD = CUT_RPT_WHITESPACE::RECORD;

// The eleven values of a record, in field order.
constexpr float RECORD::* k_values[] = {
    &RECORD::whitespace_kind_0,
    &RECORD::six_input_lut_whitespace,
    &RECORD::seven_input_lut_whitespace,
    &RECORD::eight_input_lut_whitespace,
    &RECORD::whitespace_kind_4,
    &RECORD::input_limit_whitespace,
    &RECORD::lab_wide_signal_conflict_whitespace,
    &RECORD::whitespace_kind_7,
    &RECORD::locked_logic_whitespace,
    &RECORD::recoverable_by_lut_register_packing,
    &RECORD::recoverable_by_register_packing,
};

// The deflated form holds the records in blocks of up to k_block records, each block byte plane by
// byte plane (byte k of every record of the block, then byte k + 1, ...): the many zero and repeated
// bytes of a field then lie in long runs, which deflate several times faster and smaller than the
// records side by side. Records go in chunks of k_chunk records, each chunk one finished zlib stream
// of its blocks; the chunks are deflated and inflated in parallel and laid end to end, so the
// block is the same whatever the number of threads.
constexpr size_t k_record_bytes = sizeof(RECORD);
// Bounds the plane buffers: each thread works on at most this many records at a time, however
// large its chunk.
constexpr size_t k_block = 4096;
// 256 KiB of output room per deflate call; a block that deflates to more is fetched in several
// rounds.
constexpr size_t k_out_piece = size_t{1} << 18;
// 65536 records, which is 16 full blocks. Packing and unpacking both derive chunk boundaries from
// this value, so a block must be unpacked with the value it was packed with.
constexpr size_t k_chunk = size_t{1} << 16;

// Byte b of record i goes to planes[b * n + i]: with n = 3, byte 1 of record 2 lands at index 5.
// The buffer needs room for n * k_record_bytes bytes, and RECORD must stay a plain type that may
// be copied as bytes.
void split_planes(const RECORD* records, size_t n, unsigned char* planes) {
  const auto* in = reinterpret_cast<const unsigned char*>(records);
  for (size_t b = 0; b < k_record_bytes; ++b) {
    unsigned char* plane = planes + b * n;
    for (size_t i = 0; i < n; ++i) plane[i] = in[i * k_record_bytes + b];
  }
}

// The inverse of split_planes. The distance between planes is n, so n must be the count the block
// was split with; another value would mix bytes of different fields.
void join_planes(const unsigned char* planes, size_t n, RECORD* records) {
  auto* out = reinterpret_cast<unsigned char*>(records);
  for (size_t b = 0; b < k_record_bytes; ++b) {
    const unsigned char* plane = planes + b * n;
    for (size_t i = 0; i < n; ++i) out[i * k_record_bytes + b] = plane[i];
  }
}

// zlib leaves msg null for some failures, so the text is appended only when there is one; the
// return code is included either way.
std::string zlib_failure(const char* what, int ret, const ZLIB_STREAM& strm) {
  return std::string(what) + " (zlib " + std::to_string(ret) + (strm.msg != nullptr ? std::string(": ") + strm.msg : "") + ")";
}

// The deflated block of `n` records; false with *error when zlib fails.
bool deflate_records(const RECORD* records, size_t n, std::string* out, std::string* error) {
  // The zeroed struct leaves the allocator hooks null, which tells zlib to use its default
  // allocation.
  ZLIB_STREAM strm{};
  int ret = zlib_deflateInit(&strm, ZLIB_BEST_SPEED);
  if (ret != ZLIB_OK) {
    *error = zlib_failure("ret == ZLIB_OK", ret, strm);
    return false;
  }
  std::vector<unsigned char> planes(std::min(n, k_block) * k_record_bytes);
  std::vector<unsigned char> piece(k_out_piece);
  out->clear();
  size_t done = 0;
  // The body runs at least once, so n = 0 still yields a finished, empty stream, which
  // inflate_records can read back.
  do {
    const size_t count = std::min(k_block, n - done);
    split_planes(records + done, count, planes.data());
    done += count;
    // Only the last block finishes the stream. With n = 10000 the blocks hold 4096, 4096 and 1808
    // records, and the third is passed with ZLIB_FINISH.
    const int flush = done == n ? ZLIB_FINISH : ZLIB_NO_FLUSH;
    strm.next_in = planes.data();
    strm.avail_in = static_cast<uInt>(count * k_record_bytes);
    do {
      strm.next_out = piece.data();
      strm.avail_out = static_cast<uInt>(piece.size());
      ret = zlib_deflate(&strm, flush);
      // ZLIB_BUF_ERROR is not fatal here: it means no progress was possible, as when the previous
      // round filled the piece exactly and nothing was left to write.
      if (ret != ZLIB_OK && ret != ZLIB_STREAM_END && ret != ZLIB_BUF_ERROR) {
        *error = zlib_failure("ret == ZLIB_STREAM_END || ret == ZLIB_OK", ret, strm);
        zlib_deflateEnd(&strm);
        return false;
      }
      out->append(reinterpret_cast<const char*>(piece.data()), piece.size() - strm.avail_out);
    } while (strm.avail_out == 0 || (flush == ZLIB_FINISH && ret != ZLIB_STREAM_END));
    // The next pass overwrites the planes, so zlib must have taken all of this block's input by
    // now.
    if (strm.avail_in != 0) {
      *error = "strm.avail_in == 0";
      zlib_deflateEnd(&strm);
      return false;
    }
  } while (done < n);
  zlib_deflateEnd(&strm);
  return true;
}

// Expands a block made by deflate_records into exactly `n` records.
bool inflate_records(const unsigned char* block, size_t size, size_t n, RECORD* records, std::string* error) {
  // Sized for the largest block, as in deflate_records; both sides must cut the records at the
  // same places for join_planes to find its planes.
  std::vector<unsigned char> planes(std::min(n, k_block) * k_record_bytes);
  ZLIB_STREAM strm{};
  int ret = zlib_inflateInit(&strm);
  if (ret != ZLIB_OK) {
    *error = zlib_failure("ret == ZLIB_OK", ret, strm);
    return false;
  }
  strm.next_in = const_cast<unsigned char*>(block);
  // avail_in is narrower than size_t on 64-bit builds, so the input is handed over in portions of
  // at most 1 GiB, with the rest counted in in_left.
  strm.avail_in = static_cast<uInt>(std::min(size, size_t{1} << 30));
  size_t in_left = size - strm.avail_in;
  size_t done = 0;
  // ret is kept from one block to the next: once the stream has ended, the inner loop is not
  // entered again, and a block still wanting bytes is caught below as too short.
  ret = ZLIB_OK;
  // Each block of records fills its planes whole; then one more byte of room shows whether the
  // stream ends exactly there.
  for (;;) {
    // Becomes 0 when all n records are out, which starts the final check. For n = 0 that is the
    // first pass.
    const size_t count = std::min(k_block, n - done);
    unsigned char spare = 0;
    const bool last_check = count == 0;
    // The one spare byte also lets zlib go on to the stream's trailer and verify its checksum; it
    // may have stopped before that when the last planes filled exactly.
    strm.next_out = last_check ? &spare : planes.data();
    strm.avail_out = last_check ? 1u : static_cast<uInt>(count * k_record_bytes);
    while (strm.avail_out != 0 && ret != ZLIB_STREAM_END) {
      if (strm.avail_in == 0 && in_left != 0) {
        strm.avail_in = static_cast<uInt>(std::min(in_left, size_t{1} << 30));
        in_left -= strm.avail_in;
      }
      const uInt before_in = strm.avail_in;
      const uInt before_out = strm.avail_out;
      ret = zlib_inflate(&strm, ZLIB_NO_FLUSH);
      if (ret == ZLIB_STREAM_ERROR) {
        *error = zlib_failure("ret != ZLIB_STREAM_ERROR", ret, strm);
        zlib_inflateEnd(&strm);
        return false;
      }
      // No input taken and no output made means another call would do the same. Without this test
      // a truncated block would loop forever.
      const bool stuck = ret == ZLIB_BUF_ERROR && before_in == strm.avail_in && before_out == strm.avail_out;
      if ((ret != ZLIB_OK && ret != ZLIB_STREAM_END && ret != ZLIB_BUF_ERROR) || stuck) {
        *error = stuck ? "the block ends before its stream is finished"
                       : zlib_failure("ret == ZLIB_STREAM_END || ret == ZLIB_OK", ret, strm);
        zlib_inflateEnd(&strm);
        return false;
      }
    }
    if (last_check) {
      // The spare byte was written, so the stream carries data past the n records expected.
      if (strm.avail_out == 0) {
        *error = "the block holds more than " + std::to_string(n) + " records";
        zlib_inflateEnd(&strm);
        return false;
      }
      break;
    }
    // The inner loop left room in the planes, which happens only when the stream ended early.
    if (strm.avail_out != 0) {
      *error = "the block holds fewer than " + std::to_string(n) + " records";
      zlib_inflateEnd(&strm);
      return false;
    }
    // Records are written block by block, so after a failure the target array is only partly
    // filled and must be discarded.
    join_planes(planes.data(), count, records + done);
    done += count;
  }
  zlib_inflateEnd(&strm);
  // The chunk must be used up exactly. Bytes left after the end of the stream mean that the chunk
  // sizes and the data do not belong together.
  if (strm.avail_in != 0 || in_left != 0) {
    *error = "strm.avail_in == 0";
    return false;
  }
  return true;
}

// Clears just the eleven float values; atom_id and clustering_difficulty are left as they were.
void zero_values(RECORD& r) {
  for (float RECORD::* v : k_values) r.*v = 0.0f;
}

}  // namespace

CUT_RPT_WHITESPACE::~CUT_RPT_WHITESPACE() { clear(); }

// A count of -1 means that nothing is registered, which differs from 0, a registered clustering
// without records.
void CUT_RPT_WHITESPACE::clear() {
  release_records();
  m_num_whitespace_records = -1;
  m_compressed_whitespace_records.reset();
  m_compressed_chunk_sizes.clear();
  m_num_bytes_in_compressed_whitespace_records = 0;
}

// The index holds pointers into the record array, so the two are dropped together. The deflated
// block and the record count stay, so the records can be expanded again.
void CUT_RPT_WHITESPACE::release_records() {
  m_whitespace_records.reset();
  m_whitespace_record_of_atom_id.reset();
  m_num_indexed_atom_ids = -1;
}

// Stores a copy of both arrays, the second behind the first, so for an id found in both the index
// picks the second's record. Records from a placement estimate stay expanded; those from another
// source are deflated at once and expanded on the next read.
void CUT_RPT_WHITESPACE::register_whitespace_for_atoms(int64_t first_count, const RECORD* first, int64_t second_count,
                                                       const RECORD* second, WHITESPACE_SOURCE source) {
  CUT_WS_ASSERT(first_count >= 0 && second_count >= 0);
  CUT_WS_ASSERT(first_count == 0 || first != nullptr);
  CUT_WS_ASSERT(second_count == 0 || second != nullptr);
  // The old records are freed before the copy, so neither argument may point into this tracker's
  // own records.
  release_records();
  // The count stays -1 until the copies are done, so it does not describe an array that was not
  // filled.
  m_num_whitespace_records = -1;
  const int64_t count = first_count + second_count;
  // With count 0 this still gives a non-null pointer, which the other methods need to tell live
  // but empty records from records that are not expanded.
  m_whitespace_records = std::make_unique_for_overwrite<RECORD[]>(static_cast<size_t>(count));
  // An empty part may come with a null pointer, which memcpy must not be given, so it is skipped.
  if (first_count > 0) std::memcpy(m_whitespace_records.get(), first, static_cast<size_t>(first_count) * sizeof(RECORD));
  if (second_count > 0) {
    std::memcpy(m_whitespace_records.get() + first_count, second, static_cast<size_t>(second_count) * sizeof(RECORD));
  }
  m_num_whitespace_records = count;
  if (source != WHITESPACE_FROM_PLACEMENT_ESTIMATE) compress_whitespace_for_atoms();
}

void CUT_RPT_WHITESPACE::compress_whitespace_for_atoms() {
  CUT_WS_ASSERT(m_num_whitespace_records != -1);
  CUT_WS_ASSERT(m_whitespace_records != nullptr);
  const size_t count = static_cast<size_t>(m_num_whitespace_records);
  const size_t in_bytes = count * sizeof(RECORD);
  // Rounds up: 150000 records make 3 chunks, the last with 18928. No records still make one chunk,
  // whose empty stream keeps the expanding side free of a special case.
  const size_t chunks = count == 0 ? 1 : (count + k_chunk - 1) / k_chunk;
  std::vector<std::string> outs(chunks);
  std::vector<std::string> errors(chunks);
  // char rather than bool, because vector<bool> packs flags into shared words and the threads
  // would then race on neighbouring ones.
  std::vector<char> ok(chunks, 0);
  const RECORD* records = m_whitespace_records.get();
  // Each task writes only the slots of its own chunk, so no lock is needed.
  tbb::parallel_for(size_t{0}, chunks, [&](size_t c) {
    const size_t first = c * k_chunk;
    ok[c] = deflate_records(records + first, std::min(k_chunk, count - first), &outs[c], &errors[c]) ? 1 : 0;
  });
  // Failures are reported after the parallel loop, on the calling thread and in chunk order,
  // rather than from inside a task.
  for (size_t c = 0; c < chunks; ++c) CUT_WS_ASSERT_TEXT(ok[c] != 0, errors[c].c_str());
  size_t total = 0;
  // Chunks deflate to different lengths, so the sizes are kept; expanding finds the start of each
  // chunk from them.
  m_compressed_chunk_sizes.assign(chunks, 0);
  for (size_t c = 0; c < chunks; ++c) {
    m_compressed_chunk_sizes[c] = static_cast<int64_t>(outs[c].size());
    total += outs[c].size();
  }
  m_compressed_whitespace_records = std::make_unique_for_overwrite<unsigned char[]>(total);
  size_t at = 0;
  for (const std::string& out : outs) {
    std::memcpy(m_compressed_whitespace_records.get() + at, out.data(), out.size());
    at += out.size();
  }
  m_num_bytes_in_compressed_whitespace_records = static_cast<int64_t>(total);
  if (cut_debug_messages_enabled(2)) {
    cut_debug_line("cut_rpt_whitespace_tracker data in  %lld", static_cast<long long>(in_bytes));
    cut_debug_line("cut_rpt_whitespace_tracker data out %lld", static_cast<long long>(total));
    const float ratio = in_bytes == 0 ? 0.0f : static_cast<float>(total) / static_cast<float>(in_bytes) * 100.0f;
    cut_debug_line("cut_rpt_whitespace_tracker compressed to %g%%", static_cast<double>(ratio));
  }
  // The expanded form goes only once the deflated one is complete.
  release_records();
}

void CUT_RPT_WHITESPACE::uncompress_whitespace_for_atoms() {
  cut_debug_line("%s", "cut_rpt_whitespace_tracker is unpacking data");
  release_records();
  CUT_WS_ASSERT(m_num_whitespace_records != -1);
  CUT_WS_ASSERT(m_compressed_whitespace_records != nullptr);
  const size_t count = static_cast<size_t>(m_num_whitespace_records);
  // Filled as a local array and handed to the member at the end, after the check of each chunk.
  auto records = std::make_unique_for_overwrite<RECORD[]>(count);
  const size_t chunks = m_compressed_chunk_sizes.size();
  // The same formula as in compress_whitespace_for_atoms; change both together.
  CUT_WS_ASSERT(chunks == (count == 0 ? 1 : (count + k_chunk - 1) / k_chunk));
  // Running sums of the chunk sizes: sizes 10, 7 and 5 give starts 0, 10, 17 and 22, and the last
  // one must equal the block's total.
  std::vector<size_t> starts(chunks + 1, 0);
  for (size_t c = 0; c < chunks; ++c) starts[c + 1] = starts[c] + static_cast<size_t>(m_compressed_chunk_sizes[c]);
  CUT_WS_ASSERT(starts[chunks] == static_cast<size_t>(m_num_bytes_in_compressed_whitespace_records));
  std::vector<std::string> errors(chunks);
  std::vector<char> ok(chunks, 0);
  const unsigned char* block = m_compressed_whitespace_records.get();
  RECORD* out = records.get();
  tbb::parallel_for(size_t{0}, chunks, [&](size_t c) {
    const size_t first = c * k_chunk;
    ok[c] = inflate_records(block + starts[c], starts[c + 1] - starts[c], std::min(k_chunk, count - first), out + first,
                            &errors[c])
                ? 1
                : 0;
  });
  for (size_t c = 0; c < chunks; ++c) CUT_WS_ASSERT_TEXT(ok[c] != 0, errors[c].c_str());
  m_whitespace_records = std::move(records);
}

// Builds a table addressed directly by atom id, so its size follows the largest id and not the
// number of records.
void CUT_RPT_WHITESPACE::index_whitespace_for_atoms() {
  CUT_WS_ASSERT(m_whitespace_records != nullptr);
  const RECORD* begin = m_whitespace_records.get();
  const RECORD* end = begin + m_num_whitespace_records;
  // Starting at 0 gives the table one entry even when there are no records or no id above 0.
  int32_t largest = 0;
  for (const RECORD* r = begin; r != end; ++r) largest = std::max(largest, r->atom_id);
  // Widened before the addition, so the largest int32_t id does not overflow.
  const int64_t entries = int64_t{largest} + 1;
  // Value-initialised, unlike the record array: an id without a record must read as null.
  m_whitespace_record_of_atom_id = std::make_unique<const RECORD*[]>(static_cast<size_t>(entries));
  // A later record of the same id wins; a negative id has no entry.
  for (const RECORD* r = begin; r != end; ++r) {
    if (r->atom_id >= 0) m_whitespace_record_of_atom_id[static_cast<size_t>(r->atom_id)] = r;
  }
  m_num_indexed_atom_ids = entries;
}

// Expands and indexes on first need, then costs only a few tests per call. The records come first
// because the index points into them. With nothing registered it does nothing, and lookups then
// find no index. It changes members without a lock.
void CUT_RPT_WHITESPACE::make_sure_all_data_is_live() {
  if (m_num_whitespace_records == -1) return;
  if (m_whitespace_records == nullptr) {
    uncompress_whitespace_for_atoms();
    CUT_WS_ASSERT(m_whitespace_records != NULL);
  }
  if (m_whitespace_record_of_atom_id == nullptr) index_whitespace_for_atoms();
}

// Does not expand anything itself, so call make_sure_all_data_is_live first; without an index each
// lookup returns false. For an id inside the index out is written even when the result is false,
// and is then null; in the earlier exits it is untouched.
bool CUT_RPT_WHITESPACE::get_whitespace_account_for_atom(const CDB_ATOM_NODE* atom, const RECORD*& out) const {
  if (atom == nullptr) return false;
  const int64_t atom_id = atom->get_id();
  if (m_whitespace_record_of_atom_id == nullptr || atom_id >= m_num_indexed_atom_ids) return false;
  out = m_whitespace_record_of_atom_id[static_cast<size_t>(atom_id)];
  return out != nullptr;
}

// Adds up the values of the netlist's atoms that have a record; the others add nothing. Only the
// eleven values of out are set, so its atom_id and clustering_difficulty mean nothing here.
void CUT_RPT_WHITESPACE::get_whitespace_account_for_netlist(RECORD& out, const CDB_ATOM_NETLIST* netlist) {
  zero_values(out);
  if (netlist == nullptr || m_num_whitespace_records == -1) return;
  make_sure_all_data_is_live();
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    const RECORD* rec = nullptr;
    if (!get_whitespace_account_for_atom(atom, rec)) continue;
    for (float RECORD::* v : k_values) out.*v += rec->*v;
  }
}

void CUT_RPT_WHITESPACE::fake_whitespace_account_for_netlist(RECORD& out, CUT_RPT_ATOM_STATS* /*stats*/) {
  zero_values(out);
}

// Averages over the atoms that have a record, so atoms without one do not pull the result down.
// Locations from the pre-checker give a fixed 3 before the records are looked at, and 0 stands for
// nothing to average.
int CUT_RPT_WHITESPACE::get_clustering_difficulty_of_atoms(const CDB_ATOM_NETLIST* netlist) {
  if (netlist == nullptr) return 0;
  if (CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations_come_from_pre_checker()) return 3;
  make_sure_all_data_is_live();
  if (m_num_whitespace_records == -1) return 0;
  int64_t counted = 0;
  int64_t difficulty = 0;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    const RECORD* rec = nullptr;
    if (!get_whitespace_account_for_atom(atom, rec)) continue;
    ++counted;
    difficulty += rec->clustering_difficulty;
  }
  if (counted == 0) return 0;
  // The mean, rounded half up.
  return static_cast<int>((counted + 2 * difficulty) / (2 * counted));
}

// Rebuilds the ALM use from the stored block locations and returns it in halves, so 10.5 ALMs give
// 21. Returns -1 when the locations were not stored for all elements or came from the pre-checker.
int CUT_RPT_WHITESPACE::get_post_greedy_count_from_netlist_using_saved_clustering_locations(
    const CDB_ATOM_NETLIST* netlist) {
  const bool debug = cfg_is_on("logic_util_debug_msgs").value();
  if (!CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations() ||
      !CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations_of_all_elements()) {
    if (debug) {
      cut_debug_line("%s",
                     "get_post_greedy_count_from_netlist_using_saved_clustering_locations(netlist) returning -1 "
                     "because clustering did not store block locations\n");
    }
    return -1;
  }
  CUT_RPT_ATOM_LOCATIONS locations(netlist);
  CUT_ALM_COLLECTOR alms;
  const CUT_RPT_ALE_UTIL ale_util(true);
  const bool inverters = cfg_is_on("cut_invertors_are_routing_wires").value();
  locations.get_locations_from_clustered_netlist();
  if (CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations_come_from_pre_checker()) {
    if (debug) {
      cut_debug_line("%s",
                     "get_post_greedy_count_from_netlist_using_saved_clustering_locations(netlist) returning -1 "
                     "because blocks came from pre-checker\n");
    }
    return -1;
  }
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    CUT_WS_ASSERT(atom != NULL);
    // LUT RAM atoms are left out, so the result covers logic alone.
    if (!CUT_RPT_ATOM_STATS::should_atom_be_counted_in_utilization_stats(atom, inverters) || atom->is_lutram()) continue;
    alms.add_atom_fragment(atom, locations, ale_util, nullptr);
  }
  // A full ALM is two halves, a half-used one is one.
  return static_cast<int>(alms.get_alm_count() * 2.0f);
}

namespace {

// Half-ALEs from a summed whitespace value: rounded half up, as the reports have always shown them.
int half_ales(float value) { return static_cast<int>(static_cast<double>(value) + 0.5); }

}  // namespace

// Works in half-ALEs throughout: it settles the post-greedy count, turns the summed whitespace
// into counts, then derives unavailable, recoverable and estimated use from them. The later sums
// read fields of S set earlier, so the order matters.
void CUT_RPT_WHITESPACE::get_logic_utilization_stats(CUT_ALE_UTILIZATION_STATISTICS& S,
                                                     const CDB_ATOM_NETLIST* netlist, CUT_RPT_ATOM_STATS* atom_stats,
                                                     CUT_RPT_ALE_COUNT* ale_count, bool fill_labs,
                                                     bool netlist_is_subsection_of_design) {
  const bool debug = cfg_is_on("logic_util_debug_msgs").value();
  // Checked before the first use: a subsection reads its post-greedy count from the record.
  CUT_WS_ASSERT(ale_count != NULL);
  const CUT_RPT_ALE_COUNT& A = *ale_count;

  // The caller's flag holds only if the netlist is also a real partition; otherwise the numbers
  // are taken as for the whole design.
  S.netlist_is_subsection_of_design = netlist_is_subsection_of_design && is_netlist_real_partition(netlist);
  int post_greedy = -1;
  if (S.netlist_is_subsection_of_design) {
    post_greedy = A.get_half_ale_count();
    if (debug) {
      cut_debug_line("netlist_is_subsection_of_design && is_netlist_real_partition so total_post_greedy_alut_ff_count "
                     "= ale_count->get_half_ale_count() = %d\n",
                     post_greedy);
    }
  }
  // A partition whose own count is -1 falls back to the shared greedy statistics as well.
  if (!S.netlist_is_subsection_of_design || post_greedy == -1) {
    post_greedy = cut_rpt_greedy_stats.get_post_greedy_alut_ff_count();
    if (debug) {
      cut_debug_line("total_post_greedy_alut_ff_count = cut_rpt_greedy_stats.get_post_greedy_alut_ff_count() = %d\n",
                     post_greedy);
    }
  }
  // Stored for the reader of S and not used in the sums below, which rest on post_greedy.
  S.total_post_greedy_count_from_netlist_using_saved_clustering_locations =
      get_post_greedy_count_from_netlist_using_saved_clustering_locations(netlist);
  if (debug) {
    cut_debug_line("utilization_stats.total_post_greedy_count_from_netlist_using_saved_clustering_locations = "
                   "get_post_greedy_count_from_netlist_using_saved_clustering_locations(atom_netlist) = %d\n",
                   S.total_post_greedy_count_from_netlist_using_saved_clustering_locations);
  }

  // Starts at zero, so without registered records all whitespace counts below come out as 0.
  RECORD W{};
  if (m_num_whitespace_records != -1) {
    make_sure_all_data_is_live();
    CUT_WS_ASSERT(m_whitespace_records != NULL);
    get_whitespace_account_for_netlist(W, netlist);
  }

  const int H = CUT_RPT_ALE_UTIL(true).get_ale_arch_info().half_ales_per_lab;
  // The unused part of the memory LABs: with H = 20, 3 such LABs and 50 half-ALEs used, 10 are
  // empty.
  S.empty_memory_lab_half_ales = H * A.get_memory_lab_count() - A.get_memory_half_ale_count();
  // Each kind is rounded on its own before the sum, so the total equals the parts as reported:
  // three kinds of 0.5 give 1 + 1 + 1 = 3, not 1.5 rounded to 2.
  S.lut8_whitespace_half_ales = half_ales(W.eight_input_lut_whitespace);
  S.lut7_whitespace_half_ales = half_ales(W.seven_input_lut_whitespace);
  S.lut6_whitespace_half_ales = half_ales(W.six_input_lut_whitespace);
  S.first_other_whitespace_half_ales = half_ales(W.whitespace_kind_0);
  S.second_other_whitespace_half_ales = half_ales(W.whitespace_kind_4);
  S.lab_wide_signal_conflict_half_ales = half_ales(W.lab_wide_signal_conflict_whitespace);
  S.input_limit_half_ales = half_ales(W.input_limit_whitespace);
  S.virtual_io_count = atom_stats != nullptr ? atom_stats->get_virtual_io_count() : 0;
  S.locked_logic_half_ales = half_ales(W.locked_logic_whitespace);
  // Each virtual I/O counts as one half-ALE here.
  S.whitespace_half_ales = S.lut8_whitespace_half_ales + S.lut7_whitespace_half_ales + S.lut6_whitespace_half_ales +
                           S.first_other_whitespace_half_ales + S.second_other_whitespace_half_ales +
                           S.lab_wide_signal_conflict_half_ales + S.input_limit_half_ales + S.virtual_io_count +
                           S.locked_logic_half_ales;
  S.unavailable_half_ales = S.whitespace_half_ales + S.empty_memory_lab_half_ales;
  // Without a greedy count (a design no clustering of this process has seen) nothing is recoverable
  // by placing it anew.
  if (post_greedy < 0) post_greedy = A.get_logic_half_ale_count();
  // A logic count of 120 against a greedy count of 100 gives 20; a greedy count above the logic
  // count gives 0 instead of a negative saving.
  S.recoverable_half_ales_due_to_placement = std::max(0, A.get_logic_half_ale_count() - post_greedy);
  const int by_lut_register_packing = half_ales(W.recoverable_by_lut_register_packing);
  const int by_register_packing = half_ales(W.recoverable_by_register_packing);
  S.recoverable_half_ales_due_to_clustering = by_register_packing + by_lut_register_packing;
  S.recoverable_half_ales = S.recoverable_half_ales_due_to_clustering + S.recoverable_half_ales_due_to_placement;
  if (debug) {
    cut_debug_line("%s", "old reporting stats:");
    cut_debug_line("alut recoverable due to lutreg: %d", by_lut_register_packing);
    cut_debug_line("alut recoverable due to regpack: %d", by_register_packing);
    cut_debug_line("alut recoverable due to clust total: %d", S.recoverable_half_ales_due_to_clustering);
    cut_debug_line("post fit logic count: %d ", A.get_logic_half_ale_count());
    cut_debug_line("post greedy logic count: %d ", post_greedy);
    cut_debug_line("alut recoverable due to place total: %d", S.recoverable_half_ales_due_to_placement);
    cut_debug_line("alut recoverable : %d", S.recoverable_half_ales);
  }
  // For example 200 used, 30 unavailable and 25 recoverable give 205.
  S.estimated_half_ales = A.get_half_ale_count() + S.unavailable_half_ales - S.recoverable_half_ales;
  S.reserved_half_ales = 0;

  if (fill_labs) {
    // Every LAB in use counts as full.
    const int missing =
        std::max(0, (A.get_logic_lab_count() + A.get_memory_lab_count()) * H - S.estimated_half_ales);
    // With 6 LABs of 20 and an estimate of 105, 15 are missing. Both totals rise by the same
    // amount, so the estimate still equals used plus unavailable minus recoverable.
    S.estimated_half_ales += missing;
    S.unavailable_half_ales += missing;
  }
}
