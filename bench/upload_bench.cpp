// Peak memory of uploading a large file: the SDK must stream it from disk, never hold it.
//   upload_bench [MEGABYTES]   (default 200)
// The upload runs in a child process against a local server that discards what it receives,
// so the child's peak RSS is the client's alone.
#include <httplib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "sdk/sdk.hpp"

// The process environment, handed unchanged to the spawned child.
extern char** environ;

namespace {

// The child's work: creates an ad video from the file through the SDK; exit status 0 only when the
// created object has a non-empty id, which the sink's fixed answer provides.
int upload(const std::string& base_url, const std::string& file) {
  orvo::sdk::Api api{{base_url, "bench-token"}};
  orvo::sdk::AdVideo video("act_1", api);
  video[orvo::sdk::AdVideo::Field::filepath] = file;
  video.remote_create();
  return video.get_id().empty() ? 1 : 0;
}

// Runs this program as the uploading child; returns its peak RSS in KiB.
long child_peak_kib(const std::string& base_url, const std::string& file, double& seconds) {
  // Re-runs this same binary in --child mode, so the measured process holds only the SDK and the
  // upload, not the server thread or the file writing.
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string mode = "--child";
  char* argv[] = {self.data(), mode.data(), const_cast<char*>(base_url.c_str()),
                  const_cast<char*>(file.c_str()), nullptr};
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  // wait4 both reaps the child and fills rusage; ru_maxrss is read as KiB, as Linux reports it.
  wait4(pid, &status, 0, &usage);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A child that failed, including one that got no id, gives -1 rather than a peak.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--child") return upload(argv[2], argv[3]);
  // atol yields 0 for non-numeric text, which makes an empty big file.
  long megabytes = argc > 1 ? std::atol(argv[1]) : 200;

  namespace fs = std::filesystem;
  // The process id keeps concurrent runs from sharing a directory.
  fs::path dir = fs::temp_directory_path() / ("orvo-upload-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path big = dir / "big.mp4", small = dir / "small.mp4";
  {
    std::string chunk(1 << 20, '\0');
    // Bytes of i * 131 cut to a char, a varying pattern repeated in every MiB written.
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131u);
    std::ofstream out(big, std::ios::binary);
    for (long i = 0; i < megabytes; ++i) out.write(chunk.data(), chunk.size());
    // The 4-byte upload gives a baseline peak through the same code path for comparison with the
    // big one.
    std::ofstream(small, std::ios::binary) << "tiny";
  }

  httplib::Server sink;
  sink.set_tcp_nodelay(true);
  std::size_t received = 0;
  sink.Post(".*", [&](const httplib::Request&, httplib::Response& res,
                      const httplib::ContentReader& reader) {
    // Reset per request, so after both runs it holds the byte count of the big upload, the last
    // one posted.
    received = 0;
    reader([&](const httplib::MultipartFormData&) { return true; },
           [&](const char*, std::size_t n) {
             received += n;
             return true;
           });
    res.set_content(R"({"id":"1"})", "application/json");
  });
  // Binding before the listening thread starts makes the port known at once.
  int port = sink.bind_to_any_port("127.0.0.1");
  std::thread server([&] { sink.listen_after_bind(); });
  while (!sink.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::string base = "http://127.0.0.1:" + std::to_string(port) + "/v1";

  double small_seconds = 0, big_seconds = 0;
  long small_kib = child_peak_kib(base, small.string(), small_seconds);
  long big_kib = child_peak_kib(base, big.string(), big_seconds);
  std::size_t big_received = received;

  sink.stop();
  server.join();
  fs::remove_all(dir);

  std::printf("peak RSS, 4-byte upload:   %.1f MiB\n", small_kib / 1024.0);
  std::printf("peak RSS, %ld MiB upload: %.1f MiB (%.2f s, %zu bytes received)\n", megabytes,
              big_kib / 1024.0, big_seconds, big_received);
  // Nonzero when either child failed.
  return small_kib < 0 || big_kib < 0 ? 1 : 0;
}
