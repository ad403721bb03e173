#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kit {

// The text for a localisation key from the app's string tables
// (resources/<lang>.lproj/Localizable.strings, English as the base); the key itself
// when no table has it.
std::string localizedString(const std::string& key);

// Drops the loaded tables so that a change of language or resources takes effect.
void reloadLocalizedStringsForTesting();

using FormatArgument = std::variant<std::string, std::int64_t, double>;

// Fills a format line: %@ takes a string (or any argument as text), %d/%i/%ld an
// integer, %f a double, %% a percent sign. Missing arguments leave the directive out.
std::string format(const std::string& line, const std::vector<FormatArgument>& arguments);

// Parses one table in the "key" = "value"; format (comments and escapes allowed).
std::vector<std::pair<std::string, std::string>> parseStringsTable(const std::string& text);

} // namespace kit
