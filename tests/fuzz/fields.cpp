// --fields parsing and rendering: the input is a --fields value, a NUL byte, then the records,
// either as JSON (an array of rows, or one row) or as lines of tab-separated cells whose texts
// are read as JSON where they can be. Every format renders them, and JSON output reads back.
#include <sstream>

#include "check.hpp"
#include "core/json.hpp"
#include "core/text.hpp"
#include "output/output.hpp"

namespace {

using orvo::output::Json;
using orvo::output::Rows;

Json as_row(Json value) {
  if (value.is_object()) return value;
  Json row = Json::object();
  row["value"] = std::move(value);
  return row;
}

Rows records(const std::string& text, const std::optional<orvo::output::Columns>& columns) {
  Rows rows;
  if (auto parsed = orvo::try_parse_json(text)) {
    if (parsed->is_array()) {
      for (auto& item : *parsed) rows.push_back(as_row(std::move(item)));
    } else {
      rows.push_back(as_row(std::move(*parsed)));
    }
    return rows;
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    Json row = Json::object();
    std::istringstream cells(line);
    std::size_t index = 0;
    for (std::string cell; std::getline(cells, cell, '\t'); ++index) {
      std::string key = columns && index < columns->size() ? (*columns)[index]
                                                           : "c" + std::to_string(index);
      auto value = orvo::try_parse_json(cell);
      row[key] = value ? std::move(*value) : Json(cell);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input = orvo::fuzz::as_text(data, size);
  auto nul = input.find('\0');
  std::string fields = input.substr(0, nul);
  std::string rest = nul == std::string::npos ? std::string() : input.substr(nul + 1);

  auto columns = orvo::output::parse_fields(fields);
  if (columns) {
    FUZZ_CHECK(!columns->empty());
    for (const auto& name : *columns) {
      FUZZ_CHECK(!name.empty());
      FUZZ_CHECK(name.find(',') == std::string::npos);
      FUZZ_CHECK(name == orvo::text::trim(name));
    }
  }

  Rows rows = records(rest, columns);
  for (const char* format : {"table", "json", "plain"}) {
    std::ostringstream out, err;
    std::istringstream in;
    orvo::Io io{out, err, in};
    orvo::output::render(io, rows, format, columns);
    if (rows.empty()) {
      FUZZ_CHECK(out.str().empty());
      FUZZ_CHECK(err.str() == "No results.\n");
      continue;
    }
    FUZZ_CHECK(err.str().empty());
    if (std::string(format) == "json") {
      // Plain nlohmann, as any consumer reads it: the output array nests one level deeper
      // than the deepest record, which orvo's own reader may refuse at its depth limit.
      Json back;
      try {
        back = Json::parse(out.str());
      } catch (const Json::exception& e) {
        std::fprintf(stderr, "JSON output does not parse: %s\n", e.what());
        FUZZ_CHECK(false);
      }
      FUZZ_CHECK(back.is_array());
      FUZZ_CHECK(back.size() == rows.size());
    }
  }
  return 0;
}
