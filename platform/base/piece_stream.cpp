// The stream buffer over a text made piece by piece.
#include "platform/base/piece_stream.h"

#include <algorithm>
#include <climits>

namespace platform {

// Hands the reader one piece at a time, with the get area laid directly over m_piece. When a piece
// is used up, underflow() adds its size to m_before before asking for the next, and the seeks
// count on that sum. Empty pieces are skipped, since returning a character needs at least one
// byte.
PIECE_STREAM_BUF::int_type PIECE_STREAM_BUF::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  m_before += m_piece.size();
  m_piece.clear();
  while (m_piece.empty()) {
    if (!m_next(&m_piece)) {
      setg(nullptr, nullptr, nullptr);
      return traits_type::eof();
    }
  }
  setg(m_piece.data(), m_piece.data(), m_piece.data() + m_piece.size());
  return traits_type::to_int_type(*gptr());
}

PIECE_STREAM_BUF::pos_type PIECE_STREAM_BUF::seekoff(off_type off, std::ios_base::seekdir dir,
                                                     std::ios_base::openmode which) {
  if (dir == std::ios_base::beg) return seekpos(pos_type(off), which);
  if (dir == std::ios_base::cur && (which & std::ios_base::in) != 0) {
    // With 10 bytes in earlier pieces and 3 taken from this one, this is 13; an offset of 0
    // returns it without a restart.
    const off_type here = static_cast<off_type>(m_before) + (gptr() - eback());
    return off == 0 ? pos_type(here) : seekpos(pos_type(here + off), which);
  }
  return pos_type(off_type(-1));
}

PIECE_STREAM_BUF::pos_type PIECE_STREAM_BUF::seekpos(pos_type pos, std::ios_base::openmode which) {
  const off_type want = pos;
  if ((which & std::ios_base::in) == 0 || want < 0) return pos_type(off_type(-1));
  m_restart();
  m_before = 0;
  m_piece.clear();
  setg(nullptr, nullptr, nullptr);
  // For position 12 over pieces of 5 bytes, the steps are 5, 5 and 2.
  for (auto skip = static_cast<size_t>(want); skip > 0;) {
    if (traits_type::eq_int_type(underflow(), traits_type::eof())) return pos_type(off_type(-1));
    const size_t step = std::min({skip, static_cast<size_t>(egptr() - gptr()), size_t{INT_MAX}});
    gbump(static_cast<int>(step));
    skip -= step;
  }
  return pos;
}

}  // namespace platform
