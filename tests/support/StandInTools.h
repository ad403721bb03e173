#pragma once

#include "support/TestEnvironment.h"

#include <string>
#include <vector>

namespace test {

// Programs of the test's own on PATH in place of the desktop's (xdg-email, xdg-mime, ...):
// each records its arguments and answers as told. PATH holds only their folder while the
// object lives, so the real programs are out of reach; it is restored afterwards.
class StandInTools {
public:
    StandInTools();
    ~StandInTools();
    StandInTools(const StandInTools&) = delete;
    StandInTools& operator=(const StandInTools&) = delete;

    // A program `name` that prints `output`, waits `delay` seconds and exits with `status`.
    void install(const std::string& name, int status = 0, const std::string& output = "", double delay = 0);
    void remove(const std::string& name);
    // The arguments of each run of `name`, oldest first.
    std::vector<std::vector<std::string>> calls(const std::string& name) const;

private:
    TemporaryFolder folder_;
    std::string oldPath_;
    bool hadPath_ = false;
};

} // namespace test
