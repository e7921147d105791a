// Peak memory and time of `orvo ads product-item list --limit 0` against answers small in bytes
// but large in memory, against a real list of 100,000 records over pages of 500, and against
// catalogs whose items carry 1,000-character descriptions in English and in Japanese. Each run
// is the built program in a process of its own; its peak resident size is what the kernel
// reports for it. The fake platform serves from another child, so that nothing of its memory is
// counted. Target: under 1 GiB whatever the answers, a refusal that names --limit where a bound
// is passed, and every catalog listed completely.
// Usage: answer_memory_bench [path/to/orvo] [--only TEXT]   (default: orvo next to this
// program; --only runs the shapes whose name holds TEXT)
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
  double seconds = 0;  // wall time, the fake's serving included
  double cpu = 0;      // orvo's own user and system time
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
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    result.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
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
  std::string name;
  std::function<void(FakePlatform&)> serve;  // queues the pages of one run
  std::string limit = "0";
  std::vector<const char*> formats = {"table", "json"};
};

// `count` product items of catalog C, each with a description of 1,000 characters in the
// script of `word` (repeated), served in pages of 100.
void serve_catalog(FakePlatform& f, std::size_t count, const std::string& word) {
  f.set_max_page(100);
  f.put_object("C", {{"name", "Catalog"}});
  std::string description;
  for (std::size_t chars = 0; chars < 1000;) {
    for (std::size_t i = 0; i < word.size() && chars < 1000; ++chars) {
      std::size_t n = 1;  // one character: a UTF-8 sequence
      while (i + n < word.size() && (static_cast<unsigned char>(word[i + n]) & 0xC0) == 0x80) ++n;
      description.append(word, i, n);
      i += n;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::string n = std::to_string(i);
    f.add_child("C", "products",
                {{"retailer_id", "SKU-" + n},
                 {"name", "Product " + n},
                 {"description", description},
                 {"url", "https://shop.example/p/" + n},
                 {"image_url", "https://shop.example/i/" + n + ".jpg"},
                 {"brand", "Acme"},
                 {"category", "Kitchen"},
                 {"availability", "in stock"},
                 {"condition", "new"},
                 {"price", std::to_string(i % 500) + ".99 EUR"},
                 {"currency", "EUR"}});
  }
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
  std::string orvo = (here / "orvo").string(), only;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--only" && i + 1 < argc) only = argv[++i];
    else orvo = argv[i];
  }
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
      {"63 MiB of 0, in one answer",
       [](FakePlatform& f) {
         serve_pages(f, "[{\"name\":" + list_of("0", (63u << 20) / 2) + "}]", 1);
       }},
      {"a new page linked without end",
       [](FakePlatform& f) { serve_pages(f, list_of(R"({"id":"1"})", 1), 10001); }},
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

  // Pages each well within an answer's bounds, until the read holds what a read may hold.
  shapes.push_back({"pages of one 60 MB text, up to the read's bound",
                    [](FakePlatform& f) {
                      serve_pages(f, "[{\"name\":\"" + std::string(60000000, 'x') + "\"}]", 12);
                    }});
  shapes.push_back({"pages of 1,000,000 small records, up to the bound",
                    [&](FakePlatform& f) { serve_pages(f, list_of(small, 1000000), 5); }});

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

  const std::string english = "Durable stoneware mug, dishwasher safe. ";
  const std::string japanese = "\u4e08\u592b\u306a\u9676\u5668\u306e\u30de\u30b0\u3002";
  for (std::size_t count : {50000u, 100000u}) {
    std::string items = std::to_string(count / 1000) + ",000 items";
    shapes.push_back({items + ", 1,000-character English descriptions",
                      [=](FakePlatform& f) { serve_catalog(f, count, english); }, "0",
                      {"table", "plain", "json"}});
    shapes.push_back({items + ", 1,000-character Japanese descriptions",
                      [=](FakePlatform& f) { serve_catalog(f, count, japanese); }, "0",
                      {"table", "plain", "json"}});
  }

  std::printf("%-56s %-6s %7s %10s %8s %8s\n", "answers", "output", "status", "peak MiB", "seconds",
              "cpu");
  for (const auto& shape : shapes) {
    if (shape.name.find(only) == std::string::npos) continue;
    for (const char* format : shape.formats) {
      Server server(shape.serve);
      Run r = run(orvo, server.url(), format, shape.limit);
      std::printf("%-56s %-6s %7d %10.0f %8.2f %8.2f\n", shape.name.c_str(), format, r.status,
                  r.peak_kib / 1024.0, r.seconds, r.cpu);
    }
  }
  return 0;
}
