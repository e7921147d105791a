#pragma once
// A misbehaving HTTP server on 127.0.0.1 for transport tests: every accepted connection runs a
// script (in a thread of its own) that reads and writes raw bytes, stalls, drips or resets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orvo::testing {

class ScriptedConnection {
 public:
  ScriptedConnection(int fd, int number) : fd_(fd), number_(number) {}
  int number() const { return number_; }  // 1 for the first connection accepted

  // Reads up to the end of a request head; "" when the peer closed first.
  std::string read_head() {
    while (buffer_.find("\r\n\r\n") == std::string::npos)
      if (!fill()) return "";
    std::size_t end = buffer_.find("\r\n\r\n") + 4;
    std::string head = buffer_.substr(0, end);
    buffer_.erase(0, end);
    return head;
  }

  // Reads `count` bytes of body (fewer when the peer closes).
  std::string read_body(std::size_t count) {
    while (buffer_.size() < count)
      if (!fill()) break;
    std::string body = buffer_.substr(0, count);
    buffer_.erase(0, body.size());
    return body;
  }

  // A whole request (head and Content-Length body); "" when the peer closed first.
  std::string read_request() {
    std::string head = read_head();
    if (head.empty()) return "";
    std::size_t at = head.find("Content-Length: ");
    std::size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
    return head + read_body(length);
  }

  // Whether more bytes arrive within `wait` (bytes already buffered count).
  bool more_arrives(std::chrono::milliseconds wait) {
    if (!buffer_.empty()) return true;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    return fill();
  }

  // Reads until the peer closes (or the server stops).
  void drain() {
    while (fill()) buffer_.clear();
  }

  // False once the peer is gone.
  bool send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // A complete answer with a JSON body, keeping the connection open.
  void answer(const std::string& json, int status = 200) {
    send("HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\n" +
         "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n" + json);
  }

  // The connection ends with a reset instead of an orderly close when the script returns.
  void reset() {
    linger hard{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }

 private:
  bool fill() {
    char chunk[65536];
    ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  int number_;
  std::string buffer_;
};

class ScriptedServer {
 public:
  using Script = std::function<void(ScriptedConnection&)>;

  // With no script, connections are accepted by the kernel and never served.
  explicit ScriptedServer(Script script = nullptr) : script_(std::move(script)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen");
    port_ = ntohs(address.sin_port);
    if (script_) acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~ScriptedServer() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    {
      std::lock_guard lock(mutex_);
      for (int fd : sockets_) shutdown(fd, SHUT_RDWR);  // wakes scripts blocked in recv
    }
    for (auto& worker : workers_) worker.join();
    close(listener_);
  }

  int port() const { return port_; }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }
  int connections() const { return accepted_; }

 private:
  void accept_loop() {
    while (!stopping_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      int number = ++accepted_;
      std::lock_guard lock(mutex_);
      sockets_.push_back(fd);
      workers_.emplace_back([this, fd, number] {
        ScriptedConnection connection(fd, number);
        script_(connection);
        std::lock_guard lock(mutex_);
        std::erase(sockets_, fd);
        close(fd);
      });
    }
  }

  Script script_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::mutex mutex_;
  std::vector<int> sockets_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace orvo::testing
