/*
 * Takes the application from its command line to its exit status, and turns Qt's events into calls
 * on the delegate. applicationMain settles the arguments, makes sure that it is the first
 * instance, creates the delegate and has launch build the window and scene before the event loop
 * starts. From then on state changes and messages from later instances arrive through the loop and
 * reach the delegate by way of the shared Application. That object also reads the declared quick
 * actions and opens addresses through the desktop's tools.
 */
#include "kit/controllers/Application.h"

#include "kit/controllers/SceneLoader.h"
#include "kit/controllers/ViewController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/AppIdentity.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/ProcessInfo.h"
#include "kit/services/SingleInstance.h"

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>

namespace kit {

Application& Application::shared() {
    static Application application;
    return application;
}

// The delegate is kept by pointer and must outlive its use here. It gets its window before its
// callback runs, so it can work with it there. The callback's answer is passed on to the caller
// and does not decide whether the window is shown.
bool Application::launch(ApplicationDelegate& delegate, const SceneLoader& scenes,
                         const std::optional<LaunchOptions>& options) {
    delegate_ = &delegate;
    terminated_ = false;
    auto window = std::make_shared<Window>();
    window->setRootViewController(scenes.instantiateInitialViewController());
    delegate.window = window;
    scenes_ = {std::make_shared<Scene>(window.get())};
    bool answer = delegate.didFinishLaunchingWithOptions(*this, options);
    // Read afresh, since the callback may have replaced the window or cleared it.
    if (auto w = delegate.window)
        w->makeKeyAndVisible();
    // Does not wait for Qt to report activation. Should Qt report it as well, before or after, the
    // later of the two finds the state unchanged and the delegate hears of it once.
    applicationStateChanged(Scene::ActivationState::foregroundActive);
    return answer;
}

// Before launch there is no delegate and the item is dropped. The delegate's answer is ignored.
void Application::performShortcutItem(const ShortcutItem& item) {
    if (delegate_)
        delegate_->performActionForShortcutItem(*this, item, [](bool) {});
}

// Reads the bundle's info dictionary on each call. An entry without a string type is skipped; one
// without a title is kept with an empty title.
std::vector<ShortcutItem> Application::shortcutItems() const {
    std::vector<ShortcutItem> items;
    auto* declared = Bundle::main().objectForInfoDictionaryKey("UIApplicationShortcutItems");
    if (!declared || !declared->asArray())
        return items;
    for (auto& entry : *declared->asArray()) {
        auto* type = entry.find("UIApplicationShortcutItemType");
        auto* title = entry.find("UIApplicationShortcutItemTitle");
        if (type && type->asString())
            items.push_back({*type->asString(), title && title->asString() ? *title->asString() : ""});
    }
    return items;
}

// Either function may be empty, which brings back the real behaviour for that half.
void Application::setURLOpenerForTesting(URLOpener opener, std::function<bool(const URL&)> canOpen) {
    opener_ = std::move(opener);
    canOpen_ = std::move(canOpen);
}

// The cheap answers come first: a file only has to exist, and web addresses need nothing beyond
// xdg-open. Only other schemes cost a process.
bool Application::canOpenURL(const URL& url) const {
    if (canOpen_)
        return canOpen_(url);
    if (url.isFileURL())
        return std::filesystem::exists(url.path());
    if (url.scheme().empty() || QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    if (url.scheme() == "http" || url.scheme() == "https")
        return true;
    // Other schemes need a registered handler (mailto: a mail program, say).
    QProcess query;
    // For mailto this asks for the default of x-scheme-handler/mailto; xdg-mime prints the
    // handler's desktop file, or nothing when there is none.
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"),
                 QStringLiteral("x-scheme-handler/") + QString::fromStdString(url.scheme())});
    // Blocks the caller for up to two seconds. A timeout, like a missing xdg-mime, counts as no
    // handler.
    if (!query.waitForFinished(2000))
        return false;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

// Returns at once; the completion hears later whether xdg-open succeeded.
void Application::openURL(const URL& url, std::function<void(bool)> completion) {
    // Even an answer known at once goes through the main queue, so callers see the same order of
    // events in each case. An empty completion is allowed.
    auto report = [completion = std::move(completion)](bool opened) {
        if (completion)
            MainQueue::async([completion, opened] { completion(opened); });
    };
    if (opener_) {
        report(opener_(url));
        return;
    }
    // Owned by the application: xdg-open may run as long as the program it starts in the
    // foreground. Its output is kept (the end of it, should that program talk a lot) for a failure.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Shared, because the slot that collects the output and the one that prints it both need it
    // after this function has returned.
    auto output = std::make_shared<QByteArray>();
    QObject::connect(process, &QProcess::readyRead, process, [process, output] {
        constexpr qsizetype kept = 64 * 1024;
        output->append(process->readAll());
        // Cuts from the front: 70000 bytes collected lose the first 4464 and keep the last 65536.
        if (output->size() > kept)
            output->remove(0, output->size() - kept);
    });
    // After a failed start no finished signal follows, so the answer has to come from here. A
    // crash is followed by one, and answering here too would call the completion twice.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        std::cerr << "Unable to open the address: " << process->errorString().toStdString() << std::endl;
        report(false);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, output, report](int code, QProcess::ExitStatus status) {
                         // Picks up what has arrived since the last readyRead, so that the end of
                         // an error message is not lost.
                         output->append(process->readAll());
                         // The exit code means something only after a normal exit, so both are
                         // checked.
                         const bool opened = status == QProcess::NormalExit && code == 0;
                         if (!opened)
                             std::cerr << output->toStdString() << std::flush;
                         report(opened);
                         // Deleted later, because the process is still in the middle of sending
                         // this signal.
                         process->deleteLater();
                     });
    // The URL goes as one argument, never through a shell.
    process->start(QStringLiteral("xdg-open"), {QString::fromStdString(url.absoluteString())});
}

// Null before launch and whenever the application is inactive or in the background.
Scene* Application::foregroundActiveScene() const {
    for (auto& scene : scenes_)
        if (scene->activationState() == Scene::ActivationState::foregroundActive)
            return scene.get();
    return nullptr;
}

// Turns one change of state into the delegate's calls. Active to background gives
// willResignActive, then didEnterBackground; background to active gives willEnterForeground, then
// didBecomeActive. Nothing is sent before launch or after terminate.
void Application::applicationStateChanged(Scene::ActivationState state) {
    if (scenes_.empty() || !delegate_ || terminated_)
        return;
    auto& scene = *scenes_.front();
    auto previous = scene.activationState();
    // Qt may repeat a state, and its hidden and suspended states both count as background here; a
    // repeat must not call the delegate again.
    if (previous == state)
        return;
    using S = Scene::ActivationState;
    if (previous == S::foregroundActive)
        delegate_->willResignActive(*this);
    if (state == S::background)
        delegate_->didEnterBackground(*this);
    if (previous == S::background)
        delegate_->willEnterForeground(*this);
    // Set between the calls: didBecomeActive finds the new state in the scene, while the calls
    // above still find the old one.
    scene.setActivationState(state);
    if (state == S::foregroundActive)
        delegate_->didBecomeActive(*this);
}

// May be called more than once: the delegate is told the first time only. The flag also silences
// state changes that arrive during the shutdown, until launch clears it.
void Application::terminate() {
    if (delegate_ && !terminated_)
        delegate_->willTerminate(*this);
    terminated_ = true;
}

namespace {
// A missing key and a value that is not a string both give an empty string.
std::string infoString(const std::string& key) {
    auto* value = Bundle::main().objectForInfoDictionaryKey(key);
    return value && value->asString() ? *value->asString() : "";
}

// The name "Notes", version "1.2" and build "34" give "Notes 1.2 (34)"; without a build the
// brackets are left out. The identity's name stands in for a missing bundle name.
std::string versionText(const AppIdentity& identity) {
    std::string name = infoString("CFBundleName");
    std::string text =
        (name.empty() ? identity.name() : name) + " " + infoString("CFBundleShortVersionString");
    if (std::string build = infoString("CFBundleVersion"); !build.empty())
        text += " (" + build + ")";
    return text + "\n";
}

// Runs before there is a QApplication, so whatever it calls must work without one. The sections on
// quick actions and environment appear only when there is something to list.
std::string usageText(const AppIdentity& identity) {
    std::string text = "Usage: " + identity.name() + " [--shortcut TYPE] [--phone]\n\n" +
                       "  --shortcut TYPE  start with a quick action; while the app runs, hand it to the\n"
                       "                   running window and exit\n"
                       "  --phone          behave as a phone: a narrow window, one screen at a time\n"
                       "  --help           print this text and exit\n"
                       "  --version        print the version and exit\n";
    auto items = Application::shared().shortcutItems();
    if (!items.empty()) {
        text += "\nQuick actions:\n";
        for (const auto& item : items)
            text += "  " + item.type +
                    (item.localizedTitle.empty() ? "" : "  (" + item.localizedTitle + ")") + "\n";
    }
    if (!identity.environmentPrefix.empty()) {
        text += "\nEnvironment:\n";
        text += "  " + identity.environmentVariable("HOME") + "       the folder of the app's data\n";
        text += "  " + identity.environmentVariable("RESOURCES") + "  the resources folder\n";
        text += "  " + identity.environmentVariable("IDIOM") + "      \"phone\" behaves as --phone\n";
    }
    return text;
}

// For measuring the launch: quits once the first frame has been painted (at launch the
// window is the only one). At that moment the standard output is let go (pointed at
// /dev/null): a measurement reading it through a pipe sees its end at the first frame, the
// teardown after it left out. Set by the variable PREFIX_QUIT_AFTER_FIRST_FRAME=1; not an
// option for users.
class QuitAfterFirstFrame : public QObject {
public:
    // A filter on the application object sees the events of every object in the main thread, so
    // the first paint is caught whichever widget gets it. qApp must exist by now.
    QuitAfterFirstFrame() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object->isWidgetType()) {
            // Taken off at the first paint, so that the quit is queued once.
            qApp->removeEventFilter(this);
            // Queued: the frame's other widgets are painted and the frame is shown first.
            QTimer::singleShot(0, qApp, [] {
                // Flushed first: text still in the buffer would otherwise end up in /dev/null.
                std::cout.flush();
                if (int null = ::open("/dev/null", O_WRONLY); null >= 0) {
                    ::dup2(null, STDOUT_FILENO);
                    ::close(null);
                }
                QCoreApplication::quit();
            });
        }
        // The event is passed on, so the frame is really painted.
        return false;
    }
};
} // namespace

// Answers 0 after printing help or the version or after handing over to a running instance, 1 when
// the start fails, else the event loop's status. The identity is adopted first because the texts,
// the names and the environment lookups below are read from it.
int applicationMain(int argc, char** argv, AppIdentity identity,
                    std::function<std::unique_ptr<ApplicationDelegate>()> delegateFactory) {
    AppIdentity::adopt(std::move(identity));
    const AppIdentity& self = AppIdentity::current();
    // Copied before QApplication is built, which takes the options it knows out of argv.
    std::vector<std::string> arguments(argv, argv + argc);
    ProcessInfo::setArguments(arguments);
    std::optional<std::string> shortcut;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        // Text for the terminal only: neither starts the app nor reaches a running window.
        if (arguments[i] == "--help" || arguments[i] == "-h") {
            std::cout << usageText(self) << std::flush;
            return 0;
        }
        if (arguments[i] == "--version") {
            std::cout << versionText(self) << std::flush;
            return 0;
        }
        // Takes both spellings: "--shortcut new" uses up the next argument, "--shortcut=new" is
        // cut after its 11 leading characters. The last one given wins, and a "--shortcut" with
        // nothing after it is passed over.
        if (arguments[i] == "--shortcut" && i + 1 < arguments.size())
            shortcut = arguments[++i];
        else if (arguments[i].rfind("--shortcut=", 0) == 0)
            shortcut = arguments[i].substr(11);
    }

    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(self.name()));
    QApplication::setDesktopFileName(QString::fromStdString(self.desktopName()));

    SingleInstance instance(SingleInstance::defaultName(Bundle::main().bundleIdentifier(),
                                                        FileManager::defaultManager().containerPath()));
    // An empty message stands for no shortcut; the listener below then only brings the window
    // forward. The claim comes before the delegate is made, so a second start ends without
    // building any of the app.
    switch (instance.claim(shortcut.value_or(""))) {
    case SingleInstance::Role::handedOver:
        return 0;
    case SingleInstance::Role::unanswered:
        std::cerr << "Unable to start: another instance is running but does not answer on "
                  << instance.socketPath() << std::endl;
        return 1;
    case SingleInstance::Role::first:
        break;
    }

    auto& app = Application::shared();
    auto delegate = delegateFactory();
    // A type that the bundle does not declare still goes through, with an empty title, and is left
    // to the delegate to judge.
    auto titleOf = [&app](const std::string& type) {
        for (auto& item : app.shortcutItems())
            if (item.type == type)
                return item;
        return ShortcutItem{type, ""};
    };
    // The captured references are to objects that outlive the event loop. The window is checked
    // because the delegate has none until launch gives it one.
    instance.listen([&app, &delegate, titleOf](const std::string& message) {
        if (auto window = delegate->window) {
            window->widget()->show();
            if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
                window->widget()->raise();
            window->widget()->activateWindow();
        }
        if (!message.empty())
            app.performShortcutItem(titleOf(message));
    });

    // Connected before launch, so that changes caused by the first showing of the window are not
    // missed; until the scene exists they are ignored.
    QObject::connect(&qtApp, &QGuiApplication::applicationStateChanged, [&app](Qt::ApplicationState state) {
        switch (state) {
        case Qt::ApplicationActive:
            app.applicationStateChanged(Scene::ActivationState::foregroundActive);
            break;
        case Qt::ApplicationInactive:
            app.applicationStateChanged(Scene::ActivationState::foregroundInactive);
            break;
        default:
            app.applicationStateChanged(Scene::ActivationState::background);
            break;
        }
    });
    // Sent as the event loop ends, while the delegate and its window still exist, so willTerminate
    // can use both.
    QObject::connect(&qtApp, &QCoreApplication::aboutToQuit, [&app] { app.terminate(); });

    std::unique_ptr<QuitAfterFirstFrame> quitAfterFirstFrame;
    if (self.environment("QUIT_AFTER_FIRST_FRAME") == "1")
        quitAfterFirstFrame = std::make_unique<QuitAfterFirstFrame>();
    std::optional<LaunchOptions> options;
    // The first instance passes its own shortcut as a launch option; performShortcutItem is for
    // those handed over by later starts.
    if (shortcut)
        options = LaunchOptions{{LaunchOptionsKey::shortcutItem, titleOf(*shortcut)}};
    // Loading the scene or the delegate's own start may throw; the user then gets a message and
    // status 1 in place of an abort.
    try {
        app.launch(*delegate, *SceneLoader::named("Main"), options);
    } catch (const std::exception& error) {
        std::cerr << "Unable to start: " << error.what() << std::endl;
        return 1;
    }
    int status = qtApp.exec();
    // Drops the delegate's hold on the window while qtApp still exists, since widgets must not
    // outlive the QApplication.
    delegate->window.reset();
    return status;
}

} // namespace kit
