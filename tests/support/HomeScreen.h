#pragma once

#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "screens/HomeViewController.h"
#include "screens/VerbDetailTableViewController.h"
#include "support/AppFixture.h"
#include "support/AppLaunch.h"
#include "support/FixtureDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace test {

// The app launched on a fixture database of the test's own, with the home screen and the
// screens it shows at hand.
class HomeScreen {
public:
    // `setup` runs on the packaged fixture (made from `verbs`) before the launch.
    explicit HomeScreen(const std::vector<FixtureVerb>& verbs = defaultFixtureVerbs(),
                        const std::string& setup = "", bool phone = false);

    AppFixture fixture;
    std::unique_ptr<AppLaunch> app;

    HomeViewController* home() const;
    kit::SplitViewController* split() const;
    // The conjugation screen the detail column (or, collapsed, the primary stack) shows on top.
    VerbDetailTableViewController* detail() const;
    // Statements on the working copy, outside the app's queue.
    void sql(const std::string& statements) const;
    std::vector<std::vector<std::string>> query(const std::string& statement) const;
};

} // namespace test
