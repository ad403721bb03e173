#pragma once

namespace kit {

// A plain window with the app's name: stands in until the screens exist.
int runPlaceholderWindow(int argc, char** argv);

} // namespace kit
