#pragma once

// The settings file of the app's first versions, `tallowbrook.plist` in the documents
// folder: its values are copied into the settings store, then it is deleted.
class LegacySettings {
public:
    // Failures are logged to the crash reporter, never passed on. A file that cannot be
    // deleted stays and is migrated again at the next launch.
    static void migrate();

    static constexpr const char* fileName = "tallowbrook.plist";
};
