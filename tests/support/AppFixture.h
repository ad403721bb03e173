#pragma once

#include "support/TestEnvironment.h"

#include <string>

namespace test {

// A fresh container and a resources folder of the test's own (an information list with
// the given version and a packaged verbs.db fixture), restored when the fixture goes.
class AppFixture {
public:
    explicit AppFixture(const std::string& version = "2.0");
    ~AppFixture();

    std::string containerPath() const { return folder_.file("container"); }
    std::string documentsPath() const { return containerPath() + "/Documents"; }
    std::string workingCopyPath() const { return documentsPath() + "/verbs.db"; }
    std::string resourcesPath() const { return folder_.file("resources"); }
    std::string packagedPath() const { return resourcesPath() + "/verbs.db"; }

    void setVersion(const std::string& version);

private:
    TemporaryFolder folder_;
};

} // namespace test
