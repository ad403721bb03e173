#pragma once

#include "kit/foundation/Value.h"

#include <stdexcept>
#include <string>

namespace kit {

// A failure the platform reports to a caller: a domain, a code, a description and a
// dictionary of further details (the user info, often empty).
class Error : public std::runtime_error {
public:
    Error(std::string domain, int code, const std::string& description, Dictionary userInfo = {})
        : std::runtime_error(description), domain_(std::move(domain)), code_(code),
          userInfo_(std::move(userInfo)) {}

    const std::string& domain() const { return domain_; }
    int code() const { return code_; }
    std::string localizedDescription() const { return what(); }
    const Dictionary& userInfo() const { return userInfo_; }

private:
    std::string domain_;
    int code_;
    Dictionary userInfo_;
};

} // namespace kit
