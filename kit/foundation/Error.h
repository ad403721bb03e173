#pragma once

#include <stdexcept>
#include <string>

namespace kit {

// A failure the platform reports to a caller: a domain, a code and a description.
class Error : public std::runtime_error {
public:
    Error(std::string domain, int code, const std::string& description)
        : std::runtime_error(description), domain_(std::move(domain)), code_(code) {}

    const std::string& domain() const { return domain_; }
    int code() const { return code_; }
    std::string localizedDescription() const { return what(); }

private:
    std::string domain_;
    int code_;
};

} // namespace kit
