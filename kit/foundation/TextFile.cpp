/*
 * Reads a file's raw bytes into a string, drops a leading byte-order mark and checks the rest as
 * UTF-8, throwing instead of returning doubtful text.
 */
#include "kit/foundation/TextFile.h"

#include "kit/foundation/Error.h"
#include "kit/foundation/Unicode.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kit {

std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in)
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in || in.bad()) {
        // errno is copied at once, before building the message can change it.
        const int code = errno;
        throw Error("NSCocoaErrorDomain", code,
                    "The file could not be read \"" + path + "\": " + std::strerror(code));
    }
    // Searching backwards from position 0 tests only the start, so a mark further in stays.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    if (!Unicode::isWellFormed(text))
        throw Error("NSCocoaErrorDomain", EILSEQ,
                    "The file could not be read \"" + path + "\": its text is not UTF-8");
    return text;
}

} // namespace kit
