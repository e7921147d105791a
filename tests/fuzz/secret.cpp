// The token's masking: the input is a token length (one byte), the token, then a text. However
// the text is cut into writes the filter prints the same; nothing it prints holds the token as
// written; and a JSON text that stays JSON holds no decoded string with the token in any form.
#include <string_view>

#include "check.hpp"
#include "core/json.hpp"
#include "core/secret.hpp"

namespace {

std::string filtered(const orvo::Secret& secret, std::string_view text, std::size_t piece) {
  std::string out;
  auto append = [](void* target, std::string_view p) {
    static_cast<std::string*>(target)->append(p);
  };
  orvo::SecretScanner scanner(secret, append, &out);
  for (std::size_t at = 0; at < text.size(); at += piece) scanner.write(text.substr(at, piece));
  scanner.finish();
  return out;
}

// Every string in `value`, keys included, masks to itself.
void check_strings(const orvo::Secret& secret, const nlohmann::ordered_json& value) {
  auto check = [&](std::string text) { FUZZ_CHECK(!secret.mask(text)); };
  if (value.is_string()) check(value.get<std::string>());
  if (value.is_object())
    for (const auto& [key, member] : value.items()) {
      check(key);
      check_strings(secret, member);
    }
  if (value.is_array())
    for (const auto& item : value) check_strings(secret, item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t length = orvo::kMinSecretLength + data[0] % 16;
  if (size < 1 + length) return 0;
  const std::string input = orvo::fuzz::as_text(data, size);
  const std::string token = input.substr(1, length);
  const std::string text = input.substr(1 + length);
  const orvo::Secret secret(token);

  const std::string whole = filtered(secret, text, text.size() + 1);
  for (std::size_t piece : {1, 2, 3, 7})
    FUZZ_CHECK(filtered(secret, text, piece) == whole);

  // Masking puts "***" where the token stood: only a token with a '*' can meet itself again.
  if (token.find('*') != std::string::npos) return 0;
  FUZZ_CHECK(whole.find(token) == std::string::npos);
  std::string masked = text;
  secret.mask(masked);
  FUZZ_CHECK(masked.find(token) == std::string::npos);
  if (auto value = orvo::try_parse_json(masked)) check_strings(secret, *value);
  return 0;
}
