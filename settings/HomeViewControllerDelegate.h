#pragma once

// What the side drawer asks of the screen behind it, one request a row; each is asked only
// once the drawer has closed.
class HomeViewControllerDelegate {
public:
    virtual ~HomeViewControllerDelegate() = default;
    virtual void showOptions() = 0;
    virtual void showMoreApps() = 0;
    virtual void contactSupport() = 0;
    virtual void openPrivacyPolicy() = 0;
};
