#pragma once

namespace kit {

class ViewController;

// Delivers the key presses of the app's windows to the key commands of the screens on screen.
namespace KeyCommandDispatch {
// The screen offers commands; the first screen starts the dispatch.
void add(ViewController* screen);
void remove(ViewController* screen);
} // namespace KeyCommandDispatch

} // namespace kit
