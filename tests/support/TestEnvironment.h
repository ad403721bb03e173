#pragma once

#include <functional>
#include <memory>
#include <string>

namespace test {

// Whether this process has the shared library of that file name (such as "libpulse.so") mapped.
bool libraryIsMapped(const std::string& fileName);

// Runs the main queue until `done` answers true; false when `timeout` seconds pass first.
bool runMainQueueUntil(const std::function<bool()>& done, double timeout = 5.0);

// Sets up what every test binary shares: the Qt application object, a temporary
// container folder (removed at exit) and the build tree's resources.
class TestEnvironment {
public:
    TestEnvironment(int& argc, char** argv);
    ~TestEnvironment();

    static const std::string& containerPath();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A fresh temporary folder for one test, removed when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace test
