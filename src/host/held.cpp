/*
 * Holds everything written in blocks of at most kBlock bytes until release() writes them to the
 * target in order, frees them and flushes; after that, each write passes straight on.
 */
#include "host/held.hpp"

#include <algorithm>

namespace orvo {

void HeldOutput::release() {
  for (const auto& block : blocks_)
    target_.write(block.data(), static_cast<std::streamsize>(block.size()));
  blocks_.clear();
  blocks_.shrink_to_fit();
  released_ = true;
  target_.flush();
}

std::streamsize HeldOutput::xsputn(const char* s, std::streamsize count) {
  if (released_) {
    target_.write(s, count);
    return count;
  }
  for (std::size_t left = static_cast<std::size_t>(count); left > 0;) {
    // A full last block starts a new one, reserved at full size so appending never reallocates it.
    if (blocks_.empty() || blocks_.back().size() == kBlock) {
      blocks_.emplace_back();
      blocks_.back().reserve(kBlock);
    }
    std::string& block = blocks_.back();
    std::size_t take = std::min(left, kBlock - block.size());
    block.append(s, take);
    s += take;
    left -= take;
  }
  return count;
}

HeldOutput::int_type HeldOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  char ch = traits_type::to_char_type(c);
  xsputn(&ch, 1);
  return c;
}

int HeldOutput::sync() {
  // Before release this does nothing, so a flush cannot push held text out.
  if (released_) target_.flush();
  return 0;
}

}  // namespace orvo
