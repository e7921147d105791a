#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <unordered_set>
#include <utility>

#include "core/text.hpp"
#include "sdk/detail.hpp"
#include "sdk/sdk.hpp"

namespace orvo::sdk {
namespace {

// A positive integer "limit" caps the read at that many records.
std::optional<std::size_t> cap_of(const Params& params) {
  if (!params.is_object()) return std::nullopt;
  auto limit = params.find("limit");
  if (limit == params.end()) return std::nullopt;
  if (limit->is_number_unsigned()) {
    auto value = limit->get<std::uint64_t>();
    if (value > 0) return static_cast<std::size_t>(std::min<std::uint64_t>(value, SIZE_MAX));
  } else if (limit->is_number_integer()) {
    auto value = limit->get<std::int64_t>();
    if (value > 0) return static_cast<std::size_t>(value);
  }
  return std::nullopt;
}

// The place of one record in the list that the records read are kept in, with the room the
// list leaves to grow.
constexpr std::size_t kRecordPlace = 2 * JsonMemory::kValue;

// A memory size as a user reads it.
std::string about(std::size_t bytes) {
  constexpr std::size_t kib = 1024, mib = kib * kib;
  if (bytes >= mib) return "about " + std::to_string((bytes + mib / 2) / mib) + " MiB";
  if (bytes >= kib) return "about " + std::to_string((bytes + kib / 2) / kib) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

struct Cursor::State {
  using Clock = std::chrono::steady_clock;

  Api* api = nullptr;
  std::vector<std::string> path;
  Params params;
  std::optional<std::size_t> wanted;  // records still to yield, when a limit caps the read
  std::deque<Json> records;
  bool finished = false;
  std::string next_url;  // the last page's link, when it may be followed
  std::string after;     // the last page's cursor
  std::string quoted;    // the start of the last page's text
  // Every link and cursor followed in this read (hashed: a page's worth of memory each would
  // add up over a long read). Meeting one again means the pages go round in a cycle.
  std::unordered_set<std::size_t> followed;
  // What the read has taken so far, against the bounds of its ApiConfig (its records and their
  // memory count in the session's totals as well).
  std::size_t pages = 0, taken = 0;
  Clock::time_point began;

  // A bound of the read reached: what happened, and how to read less.
  [[noreturn]] void refuse(int http_status, const std::string& what) const {
    throw TessalyRequestError(http_status, "", "GET", detail::readable_path(path),
                              what + "; use --limit to read fewer records");
  }

  Response fetch() {
    const ApiConfig& config = api->config();
    if (pages == 0) {
      began = Clock::now();
      return api->call("GET", path, params);
    }
    if (pages >= config.max_read_pages)
      refuse(200, "the platform's pages do not end (more than " +
                      std::to_string(config.max_read_pages) + " pages in one read)");
    if (Clock::now() - began >= std::chrono::seconds(config.max_read_seconds))
      refuse(200, "reading the platform's pages took too long (more than " +
                      std::to_string(config.max_read_seconds) + " s)");
    if (!next_url.empty()) return api->get_url(next_url);
    Params again = params.is_object() ? params : Json::object();
    again["after"] = after;
    return api->call("GET", path, again);
  }

  // What the session's reads may still take.
  std::size_t memory_left() const {
    const std::size_t bound = api->config().max_read_memory;
    return bound - std::min(api->read_totals().memory, bound);
  }

  // The session's reads would take more than their bound with the page at hand.
  [[noreturn]] void too_much(int http_status) const {
    const Api::ReadTotals& totals = api->read_totals();
    refuse(http_status, "too many records to hold: the " + std::to_string(totals.records) +
                            " records read so far take " + about(totals.memory) +
                            " of memory, and the next page would pass " +
                            text::size_text(api->config().max_read_memory));
  }

  Json parse(const Response& response) {
    const ApiConfig& config = api->config();
    // One answer may fill what the session's reads have left, and no more than an answer may.
    // Its text is held while its records are built: that counts too.
    std::size_t left = memory_left();
    left -= std::min(left, response.raw.size());
    std::size_t memory = 0;
    try {
      Json page = detail::answer_object(
          response, "GET", detail::readable_path(path),
          {std::min(left, config.max_answer_memory), config.max_object_members}, &memory);
      api->read_totals().memory += memory;
      return page;
    } catch (const JsonTooLarge& error) {
      // An object too wide to build is no matter of how many records are read.
      if (error.members())
        throw detail::too_large(response.status, "GET", detail::readable_path(path), error.what());
      if (left < config.max_answer_memory) too_much(response.status);
      refuse(response.status,
             "the platform's answer is too large (" + std::string(error.what()) + ")");
    }
  }

  void load_page() {
    Response response = fetch();
    ++pages;
    Json page = parse(response);
    // What a refusal of this page quotes (its first line, cut): the text is no longer needed,
    // and the page written out again, or parsed again as an error's body, could take as much
    // memory as the page.
    quoted = response.raw.substr(0, 2 * text::kExcerptBytes);
    response = Response();
    auto data = page.find("data");
    if (data == page.end() || !data->is_array())
      throw detail::not_understood(200, quoted, "GET", detail::readable_path(path),
                                   "a page without a data list");
    std::size_t count = wanted ? std::min(data->size(), *wanted) : data->size();
    for (std::size_t i = 0; i < count; ++i)
      if (!(*data)[i].is_object())
        throw detail::not_understood(200, quoted, "GET", detail::readable_path(path),
                                     "a list item that is not a JSON object");

    // Once this page holds every record still wanted, what follows it is never requested: its
    // link does not matter.
    bool last = wanted && data->size() >= *wanted;
    next_url.clear();
    after.clear();
    if (!last) last = !follow(page);
    take(*data, count);
    finished = last;
  }

  // Takes the next page's link or cursor from `page`: false when there is no next page.
  bool follow(Json& page) {
    const Json* paging = page.contains("paging") && page["paging"].is_object()
                             ? &page["paging"]
                             : nullptr;
    auto text_at = [](const Json* object, const char* key) -> std::string {
      if (!object) return "";
      auto it = object->find(key);
      return it != object->end() && it->is_string() ? it->get<std::string>() : "";
    };
    std::string next = text_at(paging, "next");
    if (next.empty()) return false;
    const Json* cursors =
        paging->contains("cursors") && (*paging)["cursors"].is_object() ? &(*paging)["cursors"]
                                                                        : nullptr;
    after = text_at(cursors, "after");
    std::string key;
    if (detail::followable(api->base_url(), next)) {
      next_url = next;
      key = "link " + next;
    } else if (after.empty()) {
      // Stopping here would silently drop the remaining records.
      throw detail::not_understood(200, quoted, "GET", detail::readable_path(path),
                                   "a next page elsewhere and no cursor");
    } else {
      key = "cursor " + after;
    }
    if (!followed.insert(std::hash<std::string>{}(key)).second)
      throw detail::not_understood(200, quoted, "GET", detail::readable_path(path),
                                   "a paging link already followed");
    return true;
  }

  void take(Json& data, std::size_t count) {
    const std::size_t max_records = api->config().max_read_records;
    if (count > max_records - std::min(taken, max_records))
      refuse(200, "too many records to hold (more than " + std::to_string(max_records) +
                      " records in one read)");
    // Each record also takes its place in the list the command keeps (with room to grow).
    const std::size_t places = count * kRecordPlace;
    if (places > memory_left()) too_much(200);
    for (std::size_t i = 0; i < count; ++i) records.push_back(std::move(data[i]));
    taken += count;
    Api::ReadTotals& totals = api->read_totals();
    totals.records += count;
    totals.memory += places;
    if (wanted) *wanted -= count;
  }
};

Cursor::Cursor(Api& api, std::vector<std::string> path, Params params)
    : state_(std::make_unique<State>()) {
  state_->api = &api;
  state_->path = std::move(path);
  state_->params = std::move(params);
  state_->wanted = cap_of(state_->params);
}

Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;
Cursor::~Cursor() = default;

std::optional<Json> Cursor::next() {
  State& s = *state_;
  while (s.records.empty()) {
    if (s.finished) return std::nullopt;
    s.load_page();
  }
  Json record = std::move(s.records.front());
  s.records.pop_front();
  return record;
}

std::vector<Json> Cursor::all() {
  std::vector<Json> out;
  while (auto record = next()) out.push_back(std::move(*record));
  return out;
}

Cursor::iterator::iterator(Cursor* cursor) {
  if (auto record = cursor->next()) {
    cursor_ = cursor;
    current_ = std::move(*record);
  }
}

Cursor::iterator& Cursor::iterator::operator++() {
  if (!cursor_) return *this;
  if (auto record = cursor_->next()) {
    current_ = std::move(*record);
  } else {
    cursor_ = nullptr;
    current_ = Json();
  }
  return *this;
}

}  // namespace orvo::sdk
