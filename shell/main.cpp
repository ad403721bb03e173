/*
 * Registers the storyboard classes, then starts the application with a factory for its delegate.
 */
#include "kit/controllers/Application.h"
#include "shell/AppDelegate.h"
#include "shell/AppIdentity.h"
#include "shell/StoryboardClasses.h"

int main(int argc, char** argv) {
    registerStoryboardClasses();
    return kit::applicationMain(argc, argv, appIdentity(), [] { return std::make_unique<AppDelegate>(); });
}
