#pragma once

#include "kit/foundation/URL.h"

#include <optional>

namespace kit {

class Scene;
class View;

// The store's request for a rating, as the platform's review prompt: the app asks, and the
// platform decides whether to show anything. Here it shows at most one prompt per installation:
// a modest bar along the bottom of the scene's window that invites the user to rate the app; the
// screen shrinks above it while it shows, so that it covers none of the screen's controls. "Rate"
// opens the app's page in the store with the desktop's URL opener and closes the panel; "Not now"
// closes it.
class StoreReviewController {
public:
    // Asks for a rating in the scene's window; `storePage` is what "Rate" opens. Nothing shows
    // without a page, without a window, or once a prompt has been shown on this installation.
    static void requestReview(Scene& scene, const std::optional<URL>& storePage);

    // The panel on show (its buttons are named "StoreReviewRate" and "StoreReviewNotNow"), or null.
    static View* shownPrompt();
    // Tests: closes the panel and forgets that one was shown.
    static void resetForTesting();
};

} // namespace kit
