// MD5 and SHA-256 through libcrypto's EVP digest interface; no digest code of our own.
#include "platform/base/gen_md5.h"

#include "platform/base/ostrel_fstream.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Computes MD5 and SHA-256 digests of memory, of a named file or of the leading bytes of a
// descriptor, and checks whether a text has the form of such a digest. Each computation starts a
// context, feeds it data and finishes it into lower-case hex. The context is owned by a smart
// pointer, so early returns free it. The in-memory functions report failure as an empty string,
// the others as false with a message.
struct MD_CTX_FREE {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MD_CTX_PTR = std::unique_ptr<EVP_MD_CTX, MD_CTX_FREE>;

// unique_ptr calls its deleter only for a non-null pointer, so fclose never receives null here.
struct FILE_CLOSE {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The library's last complaint, or a fixed text when it left none.
std::string crypto_error(const char* what) {
  // Takes the earliest queued error and then empties the queue, so that leftovers of this failure
  // do not show up in a later message.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return what;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

std::string to_hex(const unsigned char* bytes, unsigned length) {
  static constexpr char k_digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * length);
  for (unsigned i = 0; i < length; ++i) {
    // The high four bits come first: byte 0xAF gives 10 and 15, written "af".
    out += k_digits[bytes[i] >> 4];
    out += k_digits[bytes[i] & 15];
  }
  return out;
}

// A context ready for data of the digest `md` (named `name` in messages), or null with *error.
MD_CTX_PTR start_digest(const EVP_MD* md, const char* name, std::string* error) {
  MD_CTX_PTR ctx(EVP_MD_CTX_new());
  // A null `md` is caught before the init call; on failure the smart pointer frees whatever
  // context was made.
  if (!ctx || md == nullptr || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) {
    *error = crypto_error((std::string("the crypto library cannot compute ") + name + " digests").c_str());
    return nullptr;
  }
  return ctx;
}

MD_CTX_PTR start_md5(std::string* error) {
  return start_digest(EVP_md5(), "MD5", error);
}

bool finish_digest(EVP_MD_CTX* ctx, const char* name, std::string* hex, std::string* error) {
  // The buffer fits the largest digest the library has; `length` comes back as the real size, 16
  // bytes for MD5 and 32 for SHA-256.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &length) != 1) {
    *error = crypto_error((std::string("the crypto library failed to finish an ") + name + " digest").c_str());
    return false;
  }
  *hex = to_hex(digest, length);
  return true;
}

bool finish_md5(EVP_MD_CTX* ctx, std::string* hex, std::string* error) {
  return finish_digest(ctx, "MD5", hex, error);
}

// Upper-case digits are refused, which matches what to_hex writes.
bool is_lower_hex(std::string_view text, size_t digits) {
  if (text.size() != digits) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

// An empty result can only mean failure, since even empty data has a digest of 32 characters.
std::string gen_md5_hex(std::string_view data) {
  std::string error, hex;
  MD_CTX_PTR ctx = start_md5(&error);
  if (!ctx || EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1) return std::string();
  if (!finish_md5(ctx.get(), &hex, &error)) return std::string();
  return hex;
}

// `error` must not be null, and *hex is written only on success, so a failed call leaves the
// caller's old value in place.
bool gen_md5_file(const std::string& path, std::string* hex, std::string* error) {
  const auto cannot_read = [&](int code) {
    *error = path + ": cannot read the file: " + std::strerror(code);
    return false;
  };
  std::string unread;
  std::unique_ptr<std::FILE, FILE_CLOSE> file(fopen_regular_file(path, "rb", &unread));
  if (!file) {
    *error = path + ": cannot read the file: " + unread;
    return false;
  }
  std::string why;
  MD_CTX_PTR ctx = start_md5(&why);
  if (!ctx) {
    *error = path + ": " + why;
    return false;
  }
  std::vector<unsigned char> chunk(1 << 16);
  for (;;) {
    // Cleared so that a read error is not reported with an older errno; if the failed read sets
    // none, EIO stands in.
    errno = 0;
    const size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
    if (got > 0 && EVP_DigestUpdate(ctx.get(), chunk.data(), got) != 1) {
      *error = path + ": " + crypto_error("the crypto library failed on an MD5 digest");
      return false;
    }
    // A file of exactly 65536 bytes fills the first chunk, so a second read, returning 0, is what
    // ends the loop.
    if (got < chunk.size()) {
      // A short read without error is the end.
      if (std::ferror(file.get())) return cannot_read(errno != 0 ? errno : EIO);
      break;
    }
  }
  std::string out;
  if (!finish_md5(ctx.get(), &out, &why)) {
    *error = path + ": " + why;
    return false;
  }
  *hex = std::move(out);
  return true;
}

bool gen_is_md5_hex(std::string_view text) {
  return is_lower_hex(text, 32);
}

std::string gen_sha256_hex(std::string_view data) {
  std::string error, hex;
  MD_CTX_PTR ctx = start_digest(EVP_sha256(), "SHA-256", &error);
  if (!ctx || EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1) return std::string();
  if (!finish_digest(ctx.get(), "SHA-256", &hex, &error)) return std::string();
  return hex;
}

// Hashes exactly the first `bytes` bytes. pread takes explicit offsets, so the descriptor's own
// position neither matters nor moves, and the descriptor stays open for the caller.
bool gen_sha256_of_fd(int fd, uint64_t bytes, std::string* hex, std::string* error) {
  MD_CTX_PTR ctx = start_digest(EVP_sha256(), "SHA-256", error);
  if (!ctx) return false;
  std::vector<unsigned char> chunk(1 << 16);
  for (uint64_t at = 0; at < bytes;) {
    // The last request is cut to what remains: for 70000 bytes the first asks for 65536 and, if
    // that is filled, the second for 4464.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), bytes - at));
    const ssize_t got = ::pread(fd, chunk.data(), want, static_cast<off_t>(at));
    // An interrupted call delivered nothing and `at` has not moved, so the same range is asked for
    // again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = std::strerror(errno);
      return false;
    }
    if (got == 0) {
      *error = "the file ends before byte " + std::to_string(bytes);
      return false;
    }
    if (EVP_DigestUpdate(ctx.get(), chunk.data(), static_cast<size_t>(got)) != 1) {
      *error = crypto_error("the crypto library failed on a SHA-256 digest");
      return false;
    }
    // Advances by what was delivered, not by what was asked, so a short read continues at the next
    // unread byte.
    at += static_cast<uint64_t>(got);
  }
  return finish_digest(ctx.get(), "SHA-256", hex, error);
}

bool gen_is_sha256_hex(std::string_view text) {
  return is_lower_hex(text, 64);
}

}  // namespace platform
