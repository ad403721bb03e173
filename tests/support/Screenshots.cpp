#include "support/Screenshots.h"

#include "kit/controllers/Window.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/View.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace test {

bool saveScreenshot(kit::Window& window, const std::string& name) {
    window.view()->layoutIfNeeded();
    kit::MainQueue::runFor(0.05);
    // The build tree's screenshots folder, whatever resources folder the test uses.
    const std::string folder = std::string(FV_BUILD_DIR) + "/screenshots";
    QDir().mkpath(QString::fromStdString(folder));
    return window.widget()->grab().save(QString::fromStdString(folder + "/" + name + ".png"));
}

} // namespace test
