// Peak memory and time of `orvo ads product-item list` (table and JSON output) against answers
// small in bytes but many in values, and against a real list of 100,000 records over pages of
// 500. Each run is the built program in a process of its own; its peak resident size is what
// the kernel reports for it. The fake platform serves from another child, so that nothing of
// its memory is counted. Target: under 1 GiB whatever the answers, and a refusal that names
// --limit where a bound is passed.
// Usage: answer_memory_bench [path/to/orvo]   (default: orvo next to this program)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fake_platform/fake_platform.hpp"

extern char** environ;

namespace {

using orvo::fake::FakePlatform;
using orvo::fake::Json;

// A JSON list of `count` copies of `item`.
std::string list_of(const std::string& item, std::size_t count) {
  std::string out = "[";
  out.reserve(count * (item.size() + 1) + 2);
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ',';
    out += item;
  }
  return out + "]";
}

// Queues `pages` answers of one data list on the catalog's edge, each linking the next.
void serve_pages(FakePlatform& fake, const std::string& data, int pages) {
  for (int page = 0; page < pages; ++page) {
    std::string body = "{\"data\":" + data;
    if (page + 1 < pages)
      body += ",\"paging\":{\"next\":\"" + fake.base_url() + "/C/products?limit=0&after=" +
              std::to_string(page + 1) + "\"}";
    fake.fail_next_raw("GET", "/C/products", 200, body + "}", "application/json");
  }
}

struct Run {
  int status = -1;
  long peak_kib = 0;
  double seconds = 0;
};

Run run(const std::string& orvo, const std::string& base_url, const std::string& format,
        const std::string& limit) {
  std::vector<std::string> args = {orvo, "--output", format, "ads", "product-item", "list",
                                   "--catalog-id", "C", "--limit", limit};
  std::vector<std::string> env = {"ACCESS_TOKEN=bench-token", "ORVO_API_URL=" + base_url};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Run result;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, orvo.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peak_kib = usage.ru_maxrss;
  }
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

// A fake platform in a child process, set up by `serve`, until the object goes away.
class Server {
 public:
  explicit Server(const std::function<void(FakePlatform&)>& serve) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      FakePlatform fake("bench-token");
      serve(fake);
      std::string url = fake.base_url() + "\n";
      if (write(fds[1], url.data(), url.size()) < 0) _exit(1);
      close(fds[1]);
      for (;;) pause();
    }
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') url_ += c;
    close(fds[0]);
  }
  ~Server() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  std::string url_;
};

struct Shape {
  const char* name;
  std::function<void(FakePlatform&)> serve;  // queues the pages of one run
  std::string limit = "0";
};

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
  const std::string orvo = argc > 1 ? argv[1] : (here / "orvo").string();
  if (!fs::exists(orvo)) {
    std::fprintf(stderr, "no orvo at %s (build it, or pass its path)\n", orvo.c_str());
    return 1;
  }

  const std::string small = R"({"id":"1","name":"n"})";
  std::string members = "{";
  for (int i = 0; i < 1000; ++i) members += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
  members += "}";
  std::vector<Shape> shapes = {
      {"16 MiB of {} in one answer",
       [](FakePlatform& f) { serve_pages(f, list_of("{}", (16u << 20) / 3), 1); }},
      {"63 MiB of small records in one answer",
       [&](FakePlatform& f) { serve_pages(f, list_of(small, (63u << 20) / 22), 1); }},
      {"1,000,000 {} records over 2 pages",
       [](FakePlatform& f) { serve_pages(f, list_of("{}", 500000), 2); }},
      {"3 pages of one list of 3,900,000 numbers",
       [](FakePlatform& f) {
         serve_pages(f, "[{\"name\":" + list_of("0", 3900000) + "}]", 3);
       }},
      {"3 pages of 1,900 objects of 1,000 members",
       [&](FakePlatform& f) { serve_pages(f, list_of(members, 1900), 3); }},
      {"3 pages of one 31 MB text",
       [](FakePlatform& f) {
         serve_pages(f, "[{\"name\":\"" + std::string(31000000, 'x') + "\"}]", 3);
       }},
      {"3 pages of 5,200,000 control characters",
       [](FakePlatform& f) {
         std::string text;
         for (int i = 0; i < 5200000; ++i) text += "\\u0001";
         serve_pages(f, "[{\"name\":\"" + text + "\"}]", 3);
       }},
  };

  // A real list: 100,000 product items, served in pages of 500 whatever the limit.
  shapes.push_back({"100,000 records over 200 pages",
                    [](FakePlatform& f) {
                      f.set_max_page(500);
                      f.put_object("C", {{"name", "Catalog"}});
                      for (int i = 0; i < 100000; ++i) {
                        std::string n = std::to_string(i);
                        f.add_child("C", "products",
                                    {{"retailer_id", "SKU-" + n},
                                     {"name", "Product number " + n},
                                     {"description", "A plain description of product " + n},
                                     {"url", "https://shop.example/p/" + n},
                                     {"availability", "in stock"},
                                     {"condition", "new"},
                                     {"price", std::to_string(i % 500) + ".99 EUR"},
                                     {"currency", "EUR"}});
                      }
                    },
                    "100000"});

  std::printf("%-48s %-6s %7s %10s %8s\n", "answers", "output", "status", "peak MiB", "seconds");
  for (const auto& shape : shapes) {
    for (const char* format : {"table", "json"}) {
      Server server(shape.serve);
      Run r = run(orvo, server.url(), format, shape.limit);
      std::printf("%-48s %-6s %7d %10.0f %8.2f\n", shape.name, format, r.status,
                  r.peak_kib / 1024.0, r.seconds);
    }
  }
  return 0;
}
