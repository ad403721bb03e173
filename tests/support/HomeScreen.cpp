/*
 * Launches the whole app on a small database and finds its screens in the split view. The verbs
 * and setup go into the packaged file before the launch, while sql and query work on the copy in
 * the container.
 */
#include "support/HomeScreen.h"

#include "kit/controllers/Window.h"

#include <filesystem>

namespace test {

HomeScreen::HomeScreen(const std::vector<FixtureVerb>& verbs, const std::string& setup, bool phone) {
    // The fixture has already made a database here, and creating the tables a second time would
    // fail.
    std::filesystem::remove(fixture.packagedPath());
    createFixtureDatabase(fixture.packagedPath(), verbs);
    if (!setup.empty())
        execSql(fixture.packagedPath(), setup);
    app = std::make_unique<AppLaunch>(phone);
}

kit::SplitViewController* HomeScreen::split() const {
    return dynamic_cast<kit::SplitViewController*>(app->delegate->window->rootViewController());
}

HomeViewController* HomeScreen::home() const {
    // The front of the stack is its root, so the home screen is found even with others pushed over
    // it.
    auto* primary = dynamic_cast<kit::NavigationController*>(split()->viewControllers().front().get());
    return dynamic_cast<HomeViewController*>(primary->viewControllers().front().get());
}

VerbDetailTableViewController* HomeScreen::detail() const {
    // Collapsed, the details are looked for on top of the first column's stack, otherwise in the
    // last column; null when another screen is on top.
    auto* column = dynamic_cast<kit::NavigationController*>(split()->isCollapsed()
                                                                ? split()->viewControllers().front().get()
                                                                : split()->viewControllers().back().get());
    return column ? dynamic_cast<VerbDetailTableViewController*>(column->topViewController()) : nullptr;
}

void HomeScreen::sql(const std::string& statements) const {
    execSql(fixture.workingCopyPath(), statements);
}

std::vector<std::vector<std::string>> HomeScreen::query(const std::string& statement) const {
    return querySql(fixture.workingCopyPath(), statement);
}

} // namespace test
