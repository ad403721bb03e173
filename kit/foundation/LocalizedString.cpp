/*
 * Looks up translated texts and fills in their placeholders. The first lookup loads the tables
 * through tables(), which has Parser read the bundle's strings files; later lookups use the cached
 * result. A key is sought in the preferred language, then in English, and is finally returned
 * itself. Because the tables are cached, a changed language setting takes effect only after
 * reloadLocalizedStringsForTesting drops them. format is independent of the tables and works on
 * any line.
 */
#include "kit/foundation/LocalizedString.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Locale.h"
#include "kit/foundation/detail/Utf8.h"

#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace kit {

namespace {
struct Tables {
    std::map<std::string, std::string> preferred;
    std::map<std::string, std::string> base;
};

// Null until the first lookup and again after a reload, which is what makes tables() load.
std::unique_ptr<Tables> gTables;

std::map<std::string, std::string> loadTable(const std::string& language) {
    std::map<std::string, std::string> table;
    auto path = Bundle::main().pathForResource(language + ".lproj/Localizable", "strings");
    // A language without a table gives an empty one, so lookups simply fall through to the next
    // source.
    if (!path)
        return table;
    std::ifstream in(*path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    for (auto& [key, value] : parseStringsTable(buffer.str()))
        table[key] = value;
    return table;
}

Tables& tables() {
    if (!gTables) {
        gTables = std::make_unique<Tables>();
        gTables->base = loadTable("en");
        auto languages = Locale::preferredLanguages();
        if (!languages.empty() && languages.front().size() >= 2) {
            // Only the most preferred language is considered, by its first two letters: "de-DE"
            // loads de.lproj.
            std::string code = languages.front().substr(0, 2);
            // English is already the base table, so preferred stays empty instead of holding a
            // second copy.
            if (code != "en")
                gTables->preferred = loadTable(code);
        }
    }
    return *gTables;
}

// Reads entries of the form key = value; with comments and white space allowed between the parts.
// i_ is the position of the next unread character and only moves forward. The text is held by
// reference and must outlive the parser.
class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    std::vector<std::pair<std::string, std::string>> run() {
        std::vector<std::pair<std::string, std::string>> entries;
        for (;;) {
            skipSpaceAndComments();
            if (i_ >= s_.size())
                break;
            auto key = token();
            // Anything malformed ends the parse, and the entries completed before it are kept.
            if (!key)
                break;
            skipSpaceAndComments();
            // A key without a value stands for itself: "OK"; maps OK to OK.
            std::string value = *key;
            if (i_ < s_.size() && s_[i_] == '=') {
                ++i_;
                skipSpaceAndComments();
                auto v = token();
                if (!v)
                    break;
                value = *v;
                skipSpaceAndComments();
            }
            // An entry counts only once its semicolon is seen, so a file cut off in the middle of
            // an entry does not add a partial one.
            if (i_ < s_.size() && s_[i_] == ';')
                ++i_;
            else
                break;
            entries.emplace_back(std::move(*key), std::move(value));
        }
        return entries;
    }

private:
    void skipSpaceAndComments() {
        while (i_ < s_.size()) {
            if (std::isspace(static_cast<unsigned char>(s_[i_]))) {
                ++i_;
            } else if (s_.compare(i_, 2, "/*") == 0) {
                auto end = s_.find("*/", i_ + 2);
                // An unclosed comment swallows the rest of the text.
                i_ = end == std::string::npos ? s_.size() : end + 2;
            } else if (s_.compare(i_, 2, "//") == 0) {
                auto end = s_.find('\n', i_);
                i_ = end == std::string::npos ? s_.size() : end + 1;
            } else {
                break;
            }
        }
    }

    // Reads a quoted string or a bare word of letters, digits, underscores, dots and hyphens.
    // Returns nothing when neither starts here or the closing quote is missing; an empty quoted
    // string is a valid token.
    std::optional<std::string> token() {
        if (i_ >= s_.size())
            return std::nullopt;
        if (s_[i_] != '"') {
            std::string bare;
            while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' ||
                                      s_[i_] == '.' || s_[i_] == '-'))
                bare.push_back(s_[i_++]);
            if (bare.empty())
                return std::nullopt;
            return bare;
        }
        ++i_;
        std::string out;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (c != '\\' || i_ >= s_.size()) {
                out.push_back(c);
                continue;
            }
            // Taking the character after the backslash here keeps an escaped quote from ending the
            // loop. Escapes without a case of their own, such as \" and \\, yield that character
            // itself.
            char e = s_[i_++];
            switch (e) {
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 'U':
            case 'u': {
                unsigned code = 0;
                int digits = 0;
                // Takes up to four hexadecimal digits and stops early at another character. For
                // \U00e9 the code goes 0, 0, 14, then 14 * 16 + 9 = 233, the letter é.
                while (digits < 4 && i_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[i_]))) {
                    code = code * 16 + static_cast<unsigned>(std::stoi(std::string(1, s_[i_]), nullptr, 16));
                    ++i_;
                    ++digits;
                }
                appendUtf8(out, code);
                break;
            }
            default:
                out.push_back(e);
            }
        }
        if (i_ >= s_.size())
            return std::nullopt;
        ++i_;
        return out;
    }

    const std::string& s_;
    std::size_t i_ = 0;
};

std::string argumentText(const FormatArgument& argument) {
    if (auto* s = std::get_if<std::string>(&argument))
        return *s;
    if (auto* i = std::get_if<std::int64_t>(&argument))
        return std::to_string(*i);
    std::ostringstream out;
    // Default stream formatting gives six significant digits and no trailing zeros: 2.50 becomes
    // 2.5 and 3.14159265 becomes 3.14159.
    out << std::get<double>(argument);
    return out.str();
}
} // namespace

std::vector<std::pair<std::string, std::string>> parseStringsTable(const std::string& text) {
    return Parser(text).run();
}

std::string localizedString(const std::string& key) {
    Tables& t = tables();
    // An entry with an empty value is still a hit and is returned as such.
    if (auto it = t.preferred.find(key); it != t.preferred.end())
        return it->second;
    if (auto it = t.base.find(key); it != t.base.end())
        return it->second;
    return key;
}

void reloadLocalizedStringsForTesting() {
    gTables.reset();
}

// Replaces printf-like directives with the arguments in order: "%ld of %@" with 3 and "ten" gives
// "3 of ten". The types come from the arguments rather than the line, so a mismatch cannot misread
// memory. Surplus arguments are ignored.
std::string format(const std::string& line, const std::vector<FormatArgument>& arguments) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A percent sign at the very end has no directive and is copied.
        if (line[i] != '%' || i + 1 >= line.size()) {
            out.push_back(line[i]);
            continue;
        }
        std::size_t j = i + 1;
        // Length modifiers are skipped, as the argument already knows its own type.
        while (j < line.size() && (line[j] == 'l' || line[j] == 'q' || line[j] == 'h'))
            ++j;
        if (j >= line.size()) {
            out.push_back(line[i]);
            continue;
        }
        char directive = line[j];
        if (directive == '%') {
            out.push_back('%');
        } else if (directive == '@' || directive == 'd' || directive == 'i' || directive == 'u' ||
                   directive == 'f' || directive == 's') {
            // With no argument left, the directive vanishes from the output.
            if (next < arguments.size()) {
                const auto& argument = arguments[next++];
                // An integer directive drops the fraction of a double: 3.9 prints as 3.
                if ((directive == 'd' || directive == 'i' || directive == 'u') &&
                    std::holds_alternative<double>(argument))
                    out += std::to_string(static_cast<std::int64_t>(std::get<double>(argument)));
                else
                    out += argumentText(argument);
            }
        } else {
            // An unknown directive is copied unchanged, modifiers included, and uses up no
            // argument.
            out.append(line, i, j - i + 1);
        }
        // Moves to the directive letter; the loop's increment then steps past it.
        i = j;
    }
    return out;
}

} // namespace kit
