#pragma once
// Keeps the access token out of everything printed: text the platform echoes back (a paging
// link, an error message, a record) may hold it.
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace orvo {

// Passes what is written on to `sink`, every occurrence of `secret` replaced by "***", also
// when it is split across writes: a tail that may be the start of the secret is held back
// until the next write shows whether it is. Linear (a Knuth-Morris-Pratt scan, skipping to the
// secret's first byte with memchr); the held tail is never longer than the secret less one.
//
// A flush writes out the held tail too, so that a prompt is seen before stdin is read. This
// costs nothing: the program flushes only after a whole text (a message, a prompt, a result),
// and a secret split across two of them would have to be part of our own texts.
class RedactingBuf : public std::streambuf {
 public:
  RedactingBuf(std::ostream& sink, std::string secret);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void emit(const char* s, std::size_t held, std::size_t from, std::size_t to);

  std::ostream& sink_;
  std::string secret_;
  std::vector<std::size_t> fallback_;  // KMP failure function
  std::size_t matched_ = 0;            // length of the held tail: secret_[0, matched_)
};

// The secret as it may appear in output: as is, percent-encoded, and escaped as JSON text.
std::vector<std::string> secret_forms(const std::string& secret);

// `target` seen through one RedactingBuf per form of `secret`; `target` itself when the secret
// is empty. finish() (also run by the destructor) writes out every held tail and flushes.
class RedactedStream {
 public:
  RedactedStream(std::ostream& target, const std::string& secret);
  ~RedactedStream();
  std::ostream& stream() { return streams_.empty() ? target_ : *streams_.back(); }
  void finish();

 private:
  std::ostream& target_;
  std::vector<std::unique_ptr<RedactingBuf>> bufs_;
  std::vector<std::unique_ptr<std::ostream>> streams_;
};

}  // namespace orvo
