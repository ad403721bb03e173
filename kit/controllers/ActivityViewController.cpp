/*
 * Builds a share sheet from a list of items and carries out the choice made on it: copying or
 * saving the first text, printing or exporting the first markup. The offered activities are worked
 * out from the items on demand, and the same list makes the buttons and guards performActivity.
 * Choosing and cancelling both end in finish, which closes the sheet, runs the activity in the
 * dismissal's completion and then reports to the completion handler. The file and print dialogs
 * sit behind two replaceable functions shared by all controllers of the process.
 */
#include "kit/controllers/ActivityViewController.h"

#include "kit/controllers/detail/SheetCard.h"
#include "kit/controllers/detail/ViewControllerView.h"
#include "kit/ui/View.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace kit {

namespace {
// Answers a reference so that the setter can assign through it. The static is built on first use,
// so the default is in place whichever of the two calls comes first.
ActivityViewController::SavePathProvider& savePathProvider() {
    static ActivityViewController::SavePathProvider provider = [](const std::string& suggested,
                                                                  const std::string& filter) {
        auto path = QFileDialog::getSaveFileName(nullptr, QString(), QString::fromStdString(suggested),
                                                 QString::fromStdString(filter));
        // QFileDialog answers an empty string when the user cancels; callers see that as no path.
        return path.isEmpty() ? std::nullopt : std::optional<std::string>(path.toStdString());
    };
    return provider;
}

// The runner gets a printer that is already set up and may change it, as the dialog does with the
// user's choices. False means that nothing is to be printed.
ActivityViewController::PrintRunner& printRunner() {
    static ActivityViewController::PrintRunner runner = [](QPrinter& printer) {
        QPrintDialog dialog(&printer);
        return dialog.exec() == QDialog::Accepted;
    };
    return runner;
}
} // namespace

// The provider must hold a function: run calls it without a check, and an empty std::function
// throws.
void ActivityViewController::setSavePathProvider(SavePathProvider provider) {
    savePathProvider() = std::move(provider);
}

void ActivityViewController::setPrintRunner(PrintRunner runner) {
    printRunner() = std::move(runner);
}

ActivityViewController::ActivityViewController(std::vector<ActivityItem> activityItems)
    : items_(std::move(activityItems)) {
    // Only a wish: without an anchor effectivePresentationStyle turns it into a form sheet.
    modalPresentationStyle = ModalPresentationStyle::popover;
}

// The first string wins and later ones are ignored. An empty string still counts as a text, so its
// activities are offered.
std::optional<std::string> ActivityViewController::text() const {
    for (auto& item : items_)
        if (auto* s = std::get_if<std::string>(&item))
            return *s;
    return std::nullopt;
}

// Null formatters are passed over, so an answer that is not null can be dereferenced, as run does.
std::shared_ptr<MarkupPrintFormatter> ActivityViewController::markup() const {
    for (auto& item : items_)
        if (auto* m = std::get_if<std::shared_ptr<MarkupPrintFormatter>>(&item); m && *m)
            return *m;
    return nullptr;
}

// The order here is the order of the buttons. A text and a markup with print excluded give
// copyToPasteboard, saveAsText, saveAsPDF.
std::vector<std::string> ActivityViewController::availableActivities() const {
    std::vector<std::string> offered;
    if (text()) {
        offered.push_back(copyToPasteboard);
        offered.push_back(saveAsText);
    }
    if (markup()) {
        offered.push_back(print);
        offered.push_back(saveAsPDF);
    }
    std::erase_if(offered, [this](const std::string& type) {
        return std::find(excludedActivityTypes.begin(), excludedActivityTypes.end(), type) !=
               excludedActivityTypes.end();
    });
    return offered;
}

std::string ActivityViewController::titleForActivity(const std::string& type) {
    if (type == copyToPasteboard)
        return "Copy";
    if (type == saveAsText)
        return "Save as Text…";
    if (type == print)
        return "Print…";
    if (type == saveAsPDF)
        return "Save as PDF…";
    // A type without a title of its own is shown as it stands.
    return type;
}

std::string ActivityViewController::fileBaseName() const {
    std::string name = documentName.empty() ? "export" : documentName;
    // A file name holds no folder separator.
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

// With the name "a/b" and the extension "pdf" the answer ends in "a-b.pdf".
std::string ActivityViewController::suggestedPath(const std::string& extension) const {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt names ~/Documents when the desktop names no documents folder, whether it exists or not.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(QString::fromStdString(fileBaseName() + "." + extension)).toStdString();
}

// Answers whether the activity finished; a cancelled dialog and a file that cannot be opened both
// give false. The type must come from availableActivities: text() and markup() are dereferenced
// unchecked, which holds only because an offered type proves that its item is there.
bool ActivityViewController::run(const std::string& type) {
    if (type == copyToPasteboard) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(*text()));
        return true;
    }
    if (type == saveAsText) {
        auto path = savePathProvider()(suggestedPath("txt"), "Text (*.txt)");
        if (!path)
            return false;
        QFile file(QString::fromStdString(*path));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        auto bytes = QByteArray::fromStdString(*text());
        // On an error write answers -1, which equals no size. An empty text gives 0 == 0 and
        // counts as saved.
        return file.write(bytes) == bytes.size();
    }
    // Both remaining activities draw the markup through the same document; only the printer
    // differs.
    QTextDocument document;
    document.setHtml(QString::fromStdString(markup()->markupText()));
    if (type == print) {
        QPrinter printer;
        // The print dialog offers the document's name for printing to a file. Without a printer
        // the output goes to a file already, which can then be named in full; with one, naming
        // the file would turn the output away from the printer.
        printer.setDocName(QString::fromStdString(fileBaseName()));
        if (printer.outputFormat() == QPrinter::PdfFormat)
            printer.setOutputFileName(QString::fromStdString(suggestedPath("pdf")));
        if (!printRunner()(printer))
            return false;
        document.print(&printer);
        return true;
    }
    if (type == saveAsPDF) {
        auto path = savePathProvider()(suggestedPath("pdf"), "PDF (*.pdf)");
        if (!path)
            return false;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(*path));
        document.print(&printer);
        return QFile::exists(QString::fromStdString(*path));
    }
    return false;
}

// A type that is not offered, for want of an item or because it is excluded, is dropped silently:
// the sheet stays and the completion handler is not called.
void ActivityViewController::performActivity(const std::string& type) {
    auto offered = availableActivities();
    if (std::find(offered.begin(), offered.end(), type) == offered.end())
        return;
    // The sheet goes first, so that no menu stays drawn behind a file or print dialog.
    auto* self = this;
    // The bare pointer stays valid because finish stores a shared pointer to this controller next
    // to the outcome.
    finish(type, [self, type] { return self->run(type); });
}

void ActivityViewController::cancel() {
    finish(std::nullopt, [] { return false; });
}

// finishing_ stays set from here until the outcome has answered, so a second click during the
// dismissal, or a call made while a dialog is open, does nothing. It is cleared before the handler
// runs, so the handler may start another activity.
void ActivityViewController::finish(std::optional<std::string> type, std::function<bool()> outcome) {
    if (finishing_)
        return;
    finishing_ = true;
    // Needs a controller owned by a shared_ptr. The copy keeps it alive until the handler has
    // returned, even if the presenter lets go of it.
    auto keep = std::static_pointer_cast<ActivityViewController>(shared_from_this());
    auto done = [keep, type, outcome] {
        const bool completed = outcome();
        keep->finishing_ = false;
        if (keep->completionWithItemsHandler)
            keep->completionWithItemsHandler(type, completed);
    };
    // A controller that is not presented has nothing to dismiss, so its outcome runs before finish
    // returns.
    if (presentingViewController())
        dismiss(true, done);
    else
        done();
}

// A popover needs both the base class's consent and an anchor to point at; failing either, the
// sheet is used.
ViewController::ModalPresentationStyle ActivityViewController::effectivePresentationStyle() const {
    auto style = ViewController::effectivePresentationStyle();
    bool anchored =
        popoverPresentationController().sourceView || popoverPresentationController().barButtonItem;
    return style == ModalPresentationStyle::popover && anchored ? style : ModalPresentationStyle::formSheet;
}

// The width is 320 at most and leaves 16 free: a host 500 wide gives 320, one 300 wide gives 284.
// The height is what the content asks for at that width, with the same margin kept.
Rect ActivityViewController::presentationFrame(const Rect& host, ModalPresentationStyle style) {
    loadViewIfNeeded();
    double width = std::min(host.width() - 16, 320.0);
    double height = std::min(host.height() - 16, view()->sizeThatFits({width, host.height()}).height);
    preferredContentSize = {width, height};
    if (style == ModalPresentationStyle::popover)
        return ViewController::presentationFrame(host, style);
    // Centred, with 8 left below: in a host of 500 by 600 at the origin, a card 320 by 200 lands
    // at x 90, y 392.
    return {host.midX() - width / 2, host.maxY() - height - 8, width, height};
}

// The buttons are made once, from the activities offered at this moment. Exclusions changed later
// still bind performActivity but do not alter the buttons, so set them before the view loads.
void ActivityViewController::loadView() {
    auto [root, layout] = SheetCard::make(this, 12);
    std::weak_ptr<ViewController> weak = shared_from_this();
    for (auto& type : availableActivities()) {
        auto* button = new QPushButton(QString::fromStdString(titleForActivity(type)), root->widget());
        button->setObjectName(QString::fromStdString(type));
        // The slot holds a weak pointer, since a shared one would let a button keep its own
        // controller alive.
        QObject::connect(button, &QPushButton::clicked, [weak, type] {
            if (auto self = std::static_pointer_cast<ActivityViewController>(weak.lock()))
                self->performActivity(type);
        });
        layout->addWidget(button);
    }
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), root->widget());
    QObject::connect(cancelButton, &QPushButton::clicked, [weak] {
        if (auto self = std::static_pointer_cast<ActivityViewController>(weak.lock()))
            self->cancel();
    });
    layout->addWidget(cancelButton);
    setView(root);
}

} // namespace kit
