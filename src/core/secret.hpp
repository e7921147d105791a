#pragma once
// The access token in every form text may carry it: the one place that says which forms exist,
// and how text is searched for them. The SDK masks what the platform answers before anything is
// parsed, cut or laid out; the host masks everything printed, as the last line of defence.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_check.hpp"
#include "core/text.hpp"

namespace orvo {

// A shorter token is not masked: masking "1" would rewrite every id and version number that
// holds the digit, and a text that short protects nothing.
inline constexpr std::size_t kMinSecretLength = 8;

// What stands in the place of the token.
inline constexpr std::string_view kMasked = "***";

// One piece of text in the decoded reading: the `length` bytes of text it takes stand for
// `bytes[0, count)`. `incomplete`: the text ends where more text could still make it a form.
struct SecretForm {
  std::size_t length = 1;
  unsigned char bytes[4] = {};
  std::size_t count = 1;
  bool incomplete = false;
};

// The forms a byte of the token may take: itself, or
//   %XX              percent-encoding (either case of hex digit)
//   \uXXXX           a JSON escape (either case): the UTF-8 bytes of the code point, a
//                    surrogate pair for one beyond U+FFFF
//   \/ \" \\ \b ...  JSON's short escapes
// Text is read from left to right as a URL decoder or a JSON parser reads it: a backslash or a
// percent sign that begins a form is that form. With `complete` false the text may go on, and a
// form cut off at its end is incomplete.
inline SecretForm read_secret_form(std::string_view text, std::size_t at, bool complete) {
  const char* p = text.data() + at;
  const std::size_t left = text.size() - at;
  SecretForm form;
  form.bytes[0] = static_cast<unsigned char>(p[0]);
  auto cut_off = [&] {
    form.incomplete = !complete;
    return form;
  };
  if (p[0] == '%') {
    long value = text::hex_value(p + 1, left - 1, 2);
    if (value == -2) return cut_off();
    if (value < 0) return form;
    form.length = 3;
    form.bytes[0] = static_cast<unsigned char>(value);
    return form;
  }
  if (p[0] != '\\') return form;
  if (left < 2) return cut_off();
  const char decoded = json_short_escape(p[1]);
  if (!decoded && p[1] != 'u') return form;
  if (decoded) {
    form.length = 2;
    form.bytes[0] = static_cast<unsigned char>(decoded);
    return form;
  }
  long code = text::hex_value(p + 2, left - 2, 4);
  if (code == -2) return cut_off();
  if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF)) return form;
  if (code < 0xD800 || code > 0xDBFF) {
    form.length = 6;
  } else {
    // A high surrogate stands for something only with a low one after it.
    if (left < 8) return left == 6 || p[6] == '\\' ? cut_off() : form;
    if (p[6] != '\\' || p[7] != 'u') return form;
    long low = text::hex_value(p + 8, left - 8, 4);
    if (low == -2) return cut_off();
    if (low < 0xDC00 || low > 0xDFFF) return form;
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    form.length = 12;
  }
  char bytes[4];
  form.count = text::utf8_encode(static_cast<char32_t>(code), bytes);
  std::memcpy(form.bytes, bytes, form.count);
  return form;
}

// The access token, ready to be found. Inactive (it masks nothing) when shorter than
// kMinSecretLength.
class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string token) {
    if (token.size() < kMinSecretLength) return;
    token_ = std::move(token);
    fallback_.assign(token_.size(), 0);
    for (std::size_t i = 1, k = 0; i < token_.size(); ++i) {
      while (k > 0 && token_[i] != token_[k]) k = fallback_[k - 1];
      if (token_[i] == token_[k]) ++k;
      fallback_[i] = k;
    }
  }

  bool active() const { return !token_.empty(); }
  const std::string& token() const { return token_; }
  // The Knuth-Morris-Pratt failure function of the token.
  const std::vector<std::size_t>& fallback() const { return fallback_; }

  // Masks every occurrence of the token in `text`, in every form; true when there was one.
  // JSON string literals are masked also where their decoded text holds the token in a form
  // (a percent-encoded link written with JSON escapes): such a literal is written again, as a
  // JSON string. Linear in the text.
  bool mask(std::string& text) const;

 private:
  bool mask_forms(std::string& text) const;
  bool mask_literals(std::string& text) const;

  std::string token_;
  std::vector<std::size_t> fallback_;
};

// Finds the token in a stream of writes, passing the text on with every occurrence replaced by
// kMasked: the token in any of its forms, and the token as written even where the text reads
// as forms around it ("\ntoken" holds "ntoken"; "%41token" holds "41token"). A tail that may
// be the start of an occurrence is held back until the next write shows whether it is; it is
// bounded by a few bytes for each byte of the token. Linear: two Knuth-Morris-Pratt automata,
// over the decoded bytes and over the bytes as written, skipping eight bytes at a time to the
// next byte that may begin an occurrence while neither has a partial match.
class SecretScanner {
 public:
  using Emit = void (*)(void* target, std::string_view piece);

  SecretScanner(const Secret& secret, Emit emit, void* target)
      : token_(secret.token()),
        fallback_(secret.fallback()),
        emit_(emit),
        target_(target),
        starts_(token_.size()) {
    if (token_.empty()) return;
    first_ = static_cast<unsigned char>(token_[0]);
    starts_here_[first_] = starts_here_[static_cast<unsigned char>('%')] =
        starts_here_[static_cast<unsigned char>('\\')] = true;
  }

  void write(std::string_view data) {
    if (token_.empty()) {
      put(data);
      return;
    }
    if (held_.empty()) {
      std::size_t keep = scan(data, false);
      if (keep < data.size()) held_.assign(data.substr(keep));
      return;
    }
    held_.append(data);
    held_.erase(0, scan(held_, false));
  }

  // Passes on everything held back, the tail read as complete (a form it cuts off is plain
  // text). Writing may go on afterwards.
  void finish() {
    if (held_.empty()) return;
    scan(held_, true);
    held_.clear();
  }

  // How many occurrences were masked so far.
  std::size_t masked() const { return masked_; }

 private:
  void put(std::string_view piece) {
    if (!piece.empty()) emit_(target_, piece);
  }

  // One step of an automaton: `matched` bytes of the token matched, `c` next.
  std::size_t step(std::size_t matched, char c) const {
    while (matched > 0 && c != token_[matched]) matched = fallback_[matched - 1];
    return c == token_[matched] ? matched + 1 : matched;
  }

  // Reads `text`, the stream from emitted_ on, from scanned_ on; passes on what is decided and
  // returns where the rest, to be held back, begins. `complete`: nothing follows the text.
  std::size_t scan(std::string_view text, bool complete) {
    const std::uint64_t base = emitted_;
    const std::size_t m = token_.size(), n = text.size();
    std::size_t pos = static_cast<std::size_t>(scanned_ - base);
    while (pos < n) {
      if (decoded_ == 0 && written_ == 0) {
        pos = next_start(text, pos);
        if (pos == n) break;
      }
      SecretForm form;
      form.bytes[0] = static_cast<unsigned char>(text[pos]);
      if (text[pos] == '%' || text[pos] == '\\') {
        form = read_secret_form(text, pos, complete);
        if (form.incomplete) break;
      }
      if (form.length > 1 && decoded_ == 0 && written_ == 0 &&
          !may_begin(form, text.substr(pos, form.length))) {
        pos += form.length;
        continue;
      }
      const std::uint64_t end = base + pos + form.length;
      std::uint64_t from = end;  // where an occurrence ending in this form begins
      for (std::size_t b = 0; b < form.count; ++b) {
        // starts_ keeps, for each of the last m decoded bytes, where its form begins.
        starts_[head_] = base + pos;
        if (++head_ == m) head_ = 0;
        decoded_ = step(decoded_, static_cast<char>(form.bytes[b]));
        if (decoded_ == m) {
          from = decoded_start();
          break;  // the rest of the form is masked with it
        }
      }
      for (std::size_t i = 0; i < form.length; ++i) {
        written_ = step(written_, text[pos + i]);
        if (written_ == m) {
          from = std::min<std::uint64_t>(from, base + pos + i + 1 - m);
          break;
        }
      }
      if (from < end) {
        // What the other automaton has matched so far goes with it.
        if (decoded_ > 0 && decoded_ < m) from = std::min(from, decoded_start());
        if (written_ > 0 && written_ < m) from = std::min(from, end - written_);
        put(text.substr(static_cast<std::size_t>(emitted_ - base),
                        static_cast<std::size_t>(from - emitted_)));
        put(kMasked);
        ++masked_;
        emitted_ = end;
        decoded_ = written_ = 0;
      }
      pos += form.length;
    }
    if (complete) {
      pos = n;
      decoded_ = written_ = 0;
    }
    scanned_ = base + pos;
    std::uint64_t keep = scanned_;
    if (decoded_ > 0) keep = std::min(keep, decoded_start());
    if (written_ > 0) keep = std::min(keep, scanned_ - written_);
    put(text.substr(static_cast<std::size_t>(emitted_ - base),
                    static_cast<std::size_t>(keep - emitted_)));
    emitted_ = keep;
    return static_cast<std::size_t>(keep - base);
  }

  // The first position from `pos` on that may begin an occurrence, or the end of the text.
  // Eight bytes at a time: a byte equal to c shows as a zero byte in word ^ (c * 0x01..01).
  std::size_t next_start(std::string_view text, std::size_t pos) const {
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    auto holds = [&](std::uint64_t word, unsigned char c) {
      std::uint64_t x = word ^ (ones * c);
      return (x - ones) & ~x & highs;
    };
    for (; pos + 8 <= text.size(); pos += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + pos, 8);
      std::uint64_t hits = holds(word, first_) | holds(word, '%') | holds(word, '\\');
      if (!hits) continue;
      // The lowest flag is exact (those above it may not be): it names the first such byte.
      if constexpr (std::endian::native == std::endian::little)
        return pos + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
      break;
    }
    while (pos < text.size() && !starts_here_[static_cast<unsigned char>(text[pos])]) ++pos;
    return pos;
  }

  // Whether a form, read or as `written`, holds the token's first byte.
  bool may_begin(const SecretForm& form, std::string_view written) const {
    for (std::size_t b = 0; b < form.count; ++b)
      if (form.bytes[b] == first_) return true;
    return written.find(static_cast<char>(first_)) != std::string_view::npos;
  }

  // Where the decoded bytes matched so far begin in the stream.
  std::uint64_t decoded_start() const {
    return starts_[head_ >= decoded_ ? head_ - decoded_ : head_ + starts_.size() - decoded_];
  }

  std::string token_;
  std::vector<std::size_t> fallback_;
  Emit emit_;
  void* target_;
  // The bytes that may begin an occurrence: the token's first, and the first of every form.
  unsigned char first_ = 0;
  bool starts_here_[256] = {};
  std::vector<std::uint64_t> starts_;
  std::string held_;
  std::uint64_t emitted_ = 0;  // stream position of the first byte not passed on (held_[0])
  std::uint64_t scanned_ = 0;  // stream position of the first byte not yet read
  std::size_t head_ = 0;       // where in starts_ the next decoded byte goes
  std::size_t decoded_ = 0;    // bytes of the token matched by the last decoded bytes
  std::size_t written_ = 0;    // bytes of the token matched by the last bytes as written
  std::size_t masked_ = 0;
};

inline bool Secret::mask_forms(std::string& text) const {
  if (text.size() < token_.size()) return false;  // no form is shorter than the token
  std::string out;
  out.reserve(text.size());
  auto append = [](void* target, std::string_view piece) {
    static_cast<std::string*>(target)->append(piece);
  };
  SecretScanner scanner(*this, append, &out);
  scanner.write(text);
  scanner.finish();
  if (scanner.masked() == 0) return false;
  text = std::move(out);
  return true;
}

inline bool Secret::mask_literals(std::string& text) const {
  std::string out;
  std::size_t copied = 0;  // text before this is in `out`
  for (std::size_t pos = text.find('"'); pos != std::string::npos; pos = text.find('"', pos)) {
    // The text itself was read in every form already. A literal's decoded text reads otherwise
    // only where an escape made a '%' or a '\' of it, or wrote a character after a '%'.
    bool escaped = false, percent = false, escaped_starter = false;
    std::size_t end = pos + 1;
    for (; end < text.size() && text[end] != '"'; ++end) {
      if (text[end] == '%') percent = true;
      if (text[end] != '\\' || end + 1 == text.size()) continue;
      const char kind = text[++end];
      if (kind == '\\') {
        escaped = escaped_starter = true;
      } else if (kind == 'u') {
        escaped = true;
        std::string_view code = std::string_view(text).substr(end + 1, 4);
        if (code == "0025" || code == "005c" || code == "005C") escaped_starter = true;
      }
    }
    if (end >= text.size()) break;
    if (escaped && (percent || escaped_starter) && end - pos - 1 >= token_.size()) {
      // Decoded whatever the literal holds: a lone surrogate or a byte that is not UTF-8 would
      // make the library refuse it, and leave the token in it as it stands.
      std::string decoded =
          decode_json_string(std::string_view(text).substr(pos + 1, end - pos - 1));
      if (mask_forms(decoded)) {
        out.append(text, copied, pos - copied);
        out += nlohmann::json(decoded).dump(-1, ' ', false,
                                            nlohmann::json::error_handler_t::replace);
        copied = end + 1;
      }
    }
    pos = end + 1;
  }
  if (copied == 0) return false;
  out.append(text, copied);
  // A literal written again can make the token of what stood apart: a tab before "ok3n/YZ"
  // is written "\tok3n/YZ".
  mask_forms(out);
  text = std::move(out);
  return true;
}

inline bool Secret::mask(std::string& text) const {
  if (!active()) return false;
  bool forms = mask_forms(text);
  bool literals = text.find('\\') != std::string::npos && mask_literals(text);
  return forms || literals;
}

}  // namespace orvo
