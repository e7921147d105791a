#include "host/redact.hpp"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/text.hpp"

namespace orvo {

RedactingBuf::RedactingBuf(std::ostream& sink, std::string secret)
    : sink_(sink), secret_(std::move(secret)), fallback_(secret_.size(), 0) {
  for (std::size_t i = 1, k = 0; i < secret_.size(); ++i) {
    while (k > 0 && secret_[i] != secret_[k]) k = fallback_[k - 1];
    if (secret_[i] == secret_[k]) ++k;
    fallback_[i] = k;
  }
}

// Writes bytes [from, to) of the held tail (`held` bytes, a prefix of the secret) followed by
// the current write `s`, positions counted over both.
void RedactingBuf::emit(const char* s, std::size_t held, std::size_t from, std::size_t to) {
  if (from >= to) return;
  if (from < held) {
    std::size_t end = std::min(to, held);
    sink_.write(secret_.data() + from, static_cast<std::streamsize>(end - from));
    from = end;
  }
  if (from < to) sink_.write(s + (from - held), static_cast<std::streamsize>(to - from));
}

std::streamsize RedactingBuf::xsputn(const char* s, std::streamsize count) {
  const std::size_t n = static_cast<std::size_t>(count), held = matched_, m = secret_.size();
  std::size_t written = 0;  // position, over held tail and `s`, up to which output is decided
  for (std::size_t i = 0; i < n; ++i) {
    if (matched_ == 0) {
      const void* next = std::memchr(s + i, secret_[0], n - i);
      if (!next) break;
      i = static_cast<std::size_t>(static_cast<const char*>(next) - s);
    }
    while (matched_ > 0 && s[i] != secret_[matched_]) matched_ = fallback_[matched_ - 1];
    if (s[i] == secret_[matched_]) ++matched_;
    if (matched_ == m) {
      emit(s, held, written, held + i + 1 - m);
      sink_.write("***", 3);
      written = held + i + 1;
      matched_ = 0;
    }
  }
  emit(s, held, written, held + n - matched_);
  return count;
}

RedactingBuf::int_type RedactingBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  char ch = traits_type::to_char_type(c);
  xsputn(&ch, 1);
  return c;
}

int RedactingBuf::sync() {
  sink_.write(secret_.data(), static_cast<std::streamsize>(matched_));
  matched_ = 0;
  sink_.flush();
  return sink_ ? 0 : -1;
}

std::vector<std::string> secret_forms(const std::string& secret) {
  std::vector<std::string> forms{secret};
  if (secret.empty()) return forms;
  auto add = [&](const std::string& form) {
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(form);
  };
  for (bool lower_hex : {false, true}) add(text::percent_encode(secret, lower_hex));
  for (bool ascii : {true, false}) {
    std::string json = nlohmann::json(secret).dump(-1, ' ', ascii,
                                                   nlohmann::json::error_handler_t::replace);
    json = json.substr(1, json.size() - 2);
    add(json);
    std::string slashed;
    for (char c : json) slashed += c == '/' ? std::string("\\/") : std::string(1, c);
    add(slashed);
  }
  return forms;
}

RedactedStream::RedactedStream(std::ostream& target, const std::string& secret)
    : target_(target) {
  if (secret.empty()) return;
  for (const auto& form : secret_forms(secret)) {
    bufs_.push_back(std::make_unique<RedactingBuf>(stream(), form));
    streams_.push_back(std::make_unique<std::ostream>(bufs_.back().get()));
  }
}

RedactedStream::~RedactedStream() { finish(); }

void RedactedStream::finish() {
  // Outermost first: each flush pushes its held tail into the next one.
  for (auto it = streams_.rbegin(); it != streams_.rend(); ++it) (*it)->flush();
  target_.flush();
}

}  // namespace orvo
