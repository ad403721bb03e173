#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace test {

// Runs `work` in a child process that is killed after `seconds` and may map at most
// `memory` bytes more than this process has now, so that a test of something that could
// hang or read without end fails instead of stopping the suite or the machine. Answers
// "ok" when `work` returned true, else "failed", "hung" or "died of signal N".
std::string runBounded(const std::function<bool()>& work, unsigned seconds = 10,
                       std::size_t memory = 512u << 20);

} // namespace test
