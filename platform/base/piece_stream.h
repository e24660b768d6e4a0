// A read-only stream over a text made piece by piece as it is read: a text too large to hold whole
// (an edited design, say) handed to a reader that takes a std::istream.
#pragma once

// Overview
//   PIECE_STREAM_BUF asks its maker for the next piece whenever its reader has taken the last one;
//   a piece may be empty. It tells where it is (tellg), and goes to any place from the start by
//   making the text again from its start (a reader that reads a text twice goes back once); it
//   cannot tell where the text ends, so a seek to the end fails and leaves the reader to clear it.
//       PIECE_STREAM_BUF buffer([&](std::string* out) { return maker.next(out); }, [&] { maker.restart(); });
//       std::istream in(&buffer);

#include <functional>
#include <streambuf>
#include <string>

namespace platform {

class PIECE_STREAM_BUF : public std::streambuf {
 public:
  // `next` appends the next piece to *out and says whether there was one; `restart` makes the next
  // call of `next` give the first piece again.
  PIECE_STREAM_BUF(std::function<bool(std::string*)> next, std::function<void()> restart)
      : m_next(std::move(next)), m_restart(std::move(restart)) {}

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

 private:
  std::function<bool(std::string*)> m_next;
  std::function<void()> m_restart;
  std::string m_piece;
  size_t m_before = 0;  // bytes of the text before m_piece
};

}  // namespace platform
