#pragma once
// Command output held back until the command ends, so that a run cut short (an unreachable
// platform, a refusal half-way through a list) leaves nothing half-printed on stdout.
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace orvo {

// Holds what is written in blocks: one growing string would copy itself over and over, and
// take up to three times its size while doing so. release() passes the held text on to
// `target`; from then on, what is written passes straight on.
class HeldOutput : public std::streambuf {
 public:
  explicit HeldOutput(std::ostream& target) : target_(target) {}
  void release();

 protected:
  std::streamsize xsputn(const char* s, std::streamsize count) override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::ostream& target_;
  std::vector<std::string> blocks_;
  bool released_ = false;
};

}  // namespace orvo
