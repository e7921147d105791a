/*
 * Adapts a SecretScanner to a streambuf: each write goes to the scanner, which hands its output to
 * the sink through write_to. A sync makes the scanner finish its held tail, flushes the sink, and
 * reports failure when the sink is in a failed state.
 */
#include "host/redact.hpp"

namespace orvo {

namespace {

void write_to(void* sink, std::string_view piece) {
  static_cast<std::ostream*>(sink)->write(piece.data(), static_cast<std::streamsize>(piece.size()));
}

}  // namespace

RedactingBuf::RedactingBuf(std::ostream& sink, const Secret& secret)
    : sink_(sink), scanner_(secret, write_to, &sink) {}

std::streamsize RedactingBuf::xsputn(const char* s, std::streamsize count) {
  scanner_.write(std::string_view(s, static_cast<std::size_t>(count)));
  return count;
}

RedactingBuf::int_type RedactingBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  char ch = traits_type::to_char_type(c);
  xsputn(&ch, 1);
  return c;
}

int RedactingBuf::sync() {
  scanner_.finish();
  sink_.flush();
  return sink_ ? 0 : -1;
}

RedactedStream::RedactedStream(std::ostream& target, const std::string& secret)
    : target_(target) {
  const Secret filter(secret);
  // No buffer is made for an inactive filter, so stream() returns the target itself.
  if (!filter.active()) return;
  buf_ = std::make_unique<RedactingBuf>(target, filter);
  stream_ = std::make_unique<std::ostream>(buf_.get());
}

RedactedStream::~RedactedStream() { finish(); }

void RedactedStream::finish() {
  if (stream_) stream_->flush();
  target_.flush();
}

}  // namespace orvo
