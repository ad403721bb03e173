#include "kit/controllers/MailComposeViewController.h"

#include "kit/controllers/detail/SheetCard.h"
#include "kit/foundation/MainQueue.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace kit {

namespace {

const QString mailer = QStringLiteral("xdg-email");
// How long xdg-email may take to fail before a launch still running counts as taken.
constexpr int mailProgramGrace = 3000;

QLabel* addLabel(QVBoxLayout* layout, QWidget* parent, const QString& text, const char* name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return label;
}

} // namespace

MailComposeViewController::MailComposeViewController() = default;

// A launch still running when the composer goes is left to finish: its process object is the
// application's and deletes itself.
MailComposeViewController::~MailComposeViewController() = default;

bool MailComposeViewController::canSendMail() {
    if (QStandardPaths::findExecutable(mailer).isEmpty())
        return false;
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/mailto")});
    if (!query.waitForFinished(2000)) {
        query.kill();
        query.waitForFinished(500);
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

void MailComposeViewController::loadView() {
    auto [root, layout] = SheetCard::make(this, 16);
    QWidget* parent = root->widget();
    auto* heading = addLabel(layout, parent, QStringLiteral("New message"), "heading");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    QStringList to;
    for (auto& r : recipients_)
        to << QString::fromStdString(r);
    addLabel(layout, parent, QStringLiteral("To: ") + to.join(QStringLiteral(", ")), "to");
    addLabel(layout, parent, QStringLiteral("Subject: ") + QString::fromStdString(subject_), "subject");
    addLabel(layout, parent, QStringLiteral("Opening your mail program…"), "status");
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), parent);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    std::weak_ptr<ViewController> weak = shared_from_this();
    QObject::connect(cancelButton, &QPushButton::clicked, [weak] {
        if (auto self = std::static_pointer_cast<MailComposeViewController>(weak.lock()))
            self->cancel();
    });
    layout->addWidget(cancelButton);
    setView(root);
}

Rect MailComposeViewController::presentationFrame(const Rect& host, ModalPresentationStyle) {
    loadViewIfNeeded();
    double width = std::min(host.width() - 16, 360.0);
    double height = std::min(host.height() - 16, view()->sizeThatFits({width, host.height()}).height);
    return {host.midX() - width / 2, host.midY() - height / 2, width, height};
}

void MailComposeViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (!launched_)
        launch();
}

void MailComposeViewController::launch() {
    launched_ = true;
    QStringList arguments{QStringLiteral("--utf8")};
    if (!subject_.empty())
        arguments << QStringLiteral("--subject") << QString::fromStdString(subject_);
    if (!body_.empty())
        arguments << QStringLiteral("--body") << QString::fromStdString(body_);
    // Each address as the value of --to: one beginning with "-" is never read as an option.
    for (auto& r : recipients_)
        arguments << QStringLiteral("--to") << QString::fromStdString(r);

    // Owned by the application, so that a composer closed early does not end the launch.
    process_ = new QProcess(QCoreApplication::instance());
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    std::weak_ptr<ViewController> weak = shared_from_this();
    auto* process = process_;
    QObject::connect(process, &QProcess::errorOccurred, process, [weak, process](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        if (auto self = std::static_pointer_cast<MailComposeViewController>(weak.lock())) {
            self->process_ = nullptr;
            self->finish(MailComposeResult::failed, Error("kit.mail", -1,
                                                          "The mail program could not be started: " +
                                                              process->errorString().toStdString()));
        }
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [weak, process](int code, QProcess::ExitStatus status) {
                         if (auto self = std::static_pointer_cast<MailComposeViewController>(weak.lock())) {
                             self->process_ = nullptr;
                             if (status == QProcess::NormalExit && code == 0)
                                 self->finish(MailComposeResult::sent, std::nullopt);
                             else
                                 self->finish(MailComposeResult::failed,
                                              Error("kit.mail", code,
                                                    status == QProcess::NormalExit
                                                        ? "The mail program refused the message (status " +
                                                              std::to_string(code) + ")"
                                                        : "The mail program stopped"));
                         }
                         process->deleteLater();
                     });
    process->start(mailer, arguments);

    // xdg-email ends at once when it fails or hands the message to a mail program that runs
    // already; one that it starts in the foreground keeps it running until the program
    // closes. Still running after a short while, it has got past every check it makes and the
    // mail program has the message: that is the launch's success, not the program's exit.
    QTimer::singleShot(std::chrono::milliseconds(mailProgramGrace), process, [weak, process] {
        auto self = std::static_pointer_cast<MailComposeViewController>(weak.lock());
        if (self && self->process_ == process && process->state() == QProcess::Running)
            self->finish(MailComposeResult::sent, std::nullopt);
    });
}

void MailComposeViewController::cancel() {
    finish(MailComposeResult::cancelled, std::nullopt);
}

void MailComposeViewController::finish(MailComposeResult result, std::optional<Error> error) {
    if (finished_)
        return;
    finished_ = true;
    // Told from the main queue's next turn, never from inside the launch or a click.
    auto self = std::static_pointer_cast<MailComposeViewController>(shared_from_this());
    MainQueue::asyncAfter(0, [self, result, error] {
        if (auto delegate = self->mailComposeDelegate.lock())
            delegate->mailComposeControllerDidFinish(*self, result, error);
    });
}

} // namespace kit
