#pragma once
// Keeps the access token out of everything printed: text the platform echoes back (a paging
// link, an error message, a record) may hold it. The SDK masks answers before they are used;
// this filter is the last line of defence, for whatever else reaches the streams.
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "core/secret.hpp"

namespace orvo {

// Passes what is written on to `sink` with every occurrence of the secret, in any of its forms,
// replaced by "***", also when it is split across writes (see SecretScanner).
//
// A flush writes out the held tail too, so that a prompt is seen before stdin is read. This
// costs nothing: the program flushes only after a whole text (a message, a prompt, a result),
// and a secret split across two of them would have to be part of our own texts.
class RedactingBuf : public std::streambuf {
 public:
  RedactingBuf(std::ostream& sink, const Secret& secret);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  std::ostream& sink_;
  SecretScanner scanner_;
};

// `target` seen through a RedactingBuf; `target` itself when the secret is too short to mask.
// finish() (also run by the destructor) writes out the held tail and flushes.
class RedactedStream {
 public:
  RedactedStream(std::ostream& target, const std::string& secret);
  ~RedactedStream();
  std::ostream& stream() { return stream_ ? *stream_ : target_; }
  void finish();

 private:
  std::ostream& target_;
  std::unique_ptr<RedactingBuf> buf_;
  std::unique_ptr<std::ostream> stream_;
};

}  // namespace orvo
