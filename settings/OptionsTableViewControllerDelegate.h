#pragma once

// Told when the user closes the settings screen, with whether any setting changed while it
// was shown; the delegate dismisses the screen.
class OptionsTableViewControllerDelegate {
public:
    virtual ~OptionsTableViewControllerDelegate() = default;
    virtual void optionsDidClose(bool fieldsChanged) = 0;
};
