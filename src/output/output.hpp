#pragma once
// Result rendering (table, JSON, plain) and the user-facing messages on stderr.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/io.hpp"

namespace orvo::output {

using Json = nlohmann::ordered_json;
using Row = Json;  // a JSON object; keys keep their insertion order
using Rows = std::vector<Row>;
using Columns = std::vector<std::string>;

extern const std::string FIELDS_HELP;

// True when stdout is an interactive terminal.
bool is_tty(const Io& io);

// "a, b ,,a" -> {"a","b","a"}; absent for absent, empty, or only blanks and commas.
std::optional<Columns> parse_fields(const std::optional<std::string>& fields);

// Prints rows to stdout as "json", "plain" or (any other format) a table; an empty set prints
// "No results." on stderr. Without columns, the first row's keys are the columns. Table and
// plain cells and headers are printable (text::printable): one record, one line; JSON keeps the
// exact texts.
void render(Io& io, const Rows& data, const std::string& output_format,
            const std::optional<Columns>& columns = std::nullopt);

// The messages below are written with text::printable(message, '\n'): control characters are
// escaped, line breaks stay. Outside texts inserted into a message are made printable (line
// breaks too) where they are inserted.

// Green message on stderr (colour only when stderr is a terminal).
void echo_success(Io& io, const std::string& message);
// Red "Error: <message>" on stderr (colour only when stderr is a terminal).
void echo_error(Io& io, const std::string& message);
// A plain line on stderr, no colour, no prefix (progress notes such as upload notes).
void echo_note(Io& io, const std::string& message);

// The text a table or plain cell shows for a value: None, True/False, shortest round-trip
// floats, ['a', 1] / {'k': 'v'} for lists and mappings; control characters escaped.
std::string cell_text(const Json& value);

// A text in quotes: single quotes (double when it holds only single ones), backslash escapes
// for the quote and backslash, control characters as text::printable.
std::string quoted(const std::string& text);

}  // namespace orvo::output
