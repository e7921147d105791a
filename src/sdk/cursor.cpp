#include <deque>
#include <functional>
#include <unordered_set>
#include <utility>

#include "sdk/detail.hpp"
#include "sdk/sdk.hpp"

namespace orvo::sdk {

struct Cursor::State {
  Api* api = nullptr;
  std::vector<std::string> path;
  Params params;
  std::deque<Json> records;
  bool started = false;
  bool finished = false;
  std::string next_url;  // the last page's link, when it may be followed
  std::string after;     // the last page's cursor
  // Every link and cursor followed in this read (hashed: a page's worth of memory each would
  // add up over a long read). Meeting one again means the pages go round in a cycle.
  std::unordered_set<std::size_t> followed;

  Json fetch() {
    if (!started) {
      started = true;
      return api->request("GET", path, params);
    }
    if (!next_url.empty()) return api->get_url(next_url);
    Params again = params.is_object() ? params : Json::object();
    again["after"] = after;
    return api->request("GET", path, again);
  }

  void load_page() {
    Json page = fetch();
    auto data = page.find("data");
    if (data == page.end() || !data->is_array())
      throw detail::not_understood(200, page.dump(), "GET", detail::readable_path(path),
                                   "a page without a data list");

    next_url.clear();
    after.clear();
    const Json* paging = page.contains("paging") && page["paging"].is_object()
                             ? &page["paging"]
                             : nullptr;
    auto text_at = [](const Json* object, const char* key) -> std::string {
      if (!object) return "";
      auto it = object->find(key);
      return it != object->end() && it->is_string() ? it->get<std::string>() : "";
    };
    std::string next = text_at(paging, "next");
    if (next.empty()) {
      finished = true;
      take(*data);
      return;
    }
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
      throw detail::not_understood(200, page.dump(), "GET", detail::readable_path(path),
                                   "a next page elsewhere and no cursor");
    } else {
      key = "cursor " + after;
    }
    if (!followed.insert(std::hash<std::string>{}(key)).second)
      throw detail::not_understood(200, page.dump(), "GET", detail::readable_path(path),
                                   "a paging link already followed");
    take(*data);
  }

  void take(Json& data) {
    for (auto& record : data) records.push_back(std::move(record));
  }
};

Cursor::Cursor(Api& api, std::vector<std::string> path, Params params)
    : state_(std::make_unique<State>()) {
  state_->api = &api;
  state_->path = std::move(path);
  state_->params = std::move(params);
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
