#pragma once

// Makes the app's screen classes, with their outlets and actions, known to the storyboard.
void registerStoryboardClasses();
