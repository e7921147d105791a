#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "host/host.hpp"

extern char** environ;

namespace {

// Standard output written with write(2), keeping the errno of a failed write for the report
// (a full disk is a failure; a closed pipe is not).
class StdoutBuf : public std::streambuf {
 public:
  StdoutBuf() { setp(buffer_, buffer_ + sizeof buffer_); }
  int error = 0;

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const char* p = pbase();
    while (!error && p < pptr()) {
      ssize_t n = ::write(1, p, static_cast<std::size_t>(pptr() - p));
      if (n >= 0) p += n;
      else if (errno != EINTR) error = errno;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return !error;
  }
  char buffer_[1 << 16];
};

// A standard descriptor the caller closed would be handed to the next file opened (libcurl's
// socket pair, a connection), and output meant for the terminal would go there. /dev/null opened
// read-only holds the place instead: writing to it fails as to a closed descriptor, reading from
// it ends at once.
void occupy_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int held = ::open("/dev/null", O_RDONLY);  // the lowest free descriptor: `fd`
    if (held > fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  occupy_closed_standard_descriptors();
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  orvo::Environment env;
  for (char** e = environ; e && *e; ++e) {
    std::string kv(*e);
    auto eq = kv.find('=');
    if (eq != std::string::npos) env.emplace(kv.substr(0, eq), kv.substr(eq + 1));
  }
  StdoutBuf out_buf;
  std::ostream out(&out_buf);
  orvo::Io io{out, std::cerr, std::cin, isatty(1) == 1, isatty(2) == 1, &out_buf.error};
  int status = orvo::run(args, env, io);
  std::cerr.flush();
  return status;
}
