#pragma once

#include <string>

namespace kit {

// The whole file as UTF-8 text, a leading byte-order mark dropped. Throws kit::Error
// (NSCocoaErrorDomain) when it cannot be read (the system's error code) or its text is not
// UTF-8 (EILSEQ).
std::string readTextFile(const std::string& path);

} // namespace kit
