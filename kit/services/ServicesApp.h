#pragma once

namespace kit {

// The one configuration call of the analytics, crash-report and remote-configuration
// client family, made once at launch.
class ServicesApp {
public:
    static void configure();
};

} // namespace kit
