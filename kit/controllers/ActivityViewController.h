#pragma once

#include "kit/controllers/MarkupPrintFormatter.h"
#include "kit/controllers/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QPrinter;

namespace kit {

// The share sheet: what can be done with a text and an HTML document on the desktop. It is
// presented as a popover at its anchor where the window is wide, else as a sheet.
class ActivityViewController : public ViewController {
public:
    using ActivityItem = std::variant<std::string, std::shared_ptr<MarkupPrintFormatter>>;

    // Activity types; posting to social networks exists only so that it can be excluded.
    static inline const std::string copyToPasteboard = "com.apple.UIKit.activity.CopyToPasteboard";
    static inline const std::string saveAsText = "kit.activity.SaveAsText";
    static inline const std::string print = "com.apple.UIKit.activity.Print";
    static inline const std::string saveAsPDF = "kit.activity.SaveAsPDF";
    static inline const std::string postToFacebook = "com.apple.UIKit.activity.PostToFacebook";

    explicit ActivityViewController(std::vector<ActivityItem> activityItems);

    std::vector<std::string> excludedActivityTypes;
    // The name that saving and printing offer for the file, without extension; "export" when empty.
    std::string documentName;
    // Called once the sheet has gone: the activity chosen (none when cancelled) and whether it finished.
    std::function<void(std::optional<std::string> activityType, bool completed)> completionWithItemsHandler;

    // The activities offered for the items, without the excluded ones, in the order shown.
    std::vector<std::string> availableActivities() const;
    // Dismisses the sheet (so that no file or print dialog opens over it), runs an offered
    // activity, then calls the completion handler.
    void performActivity(const std::string& type);
    void cancel();

    // Where files are saved and how printing goes; the defaults ask the user with the
    // desktop's file and print dialogs. Answer nothing to cancel. The path suggested is the
    // document's name in the user's documents folder (the home folder when there is none).
    using SavePathProvider = std::function<std::optional<std::string>(const std::string& suggestedPath,
                                                                      const std::string& filter)>;
    using PrintRunner = std::function<bool(QPrinter& printer)>;
    static void setSavePathProvider(SavePathProvider provider);
    static void setPrintRunner(PrintRunner runner);

protected:
    void loadView() override;
    ModalPresentationStyle effectivePresentationStyle() const override;
    Rect presentationFrame(const Rect& hostBounds, ModalPresentationStyle style) override;
    bool dismissesOnOutsideClick(ModalPresentationStyle) const override { return true; }
    void outsideClicked() override { cancel(); }

private:
    static std::string titleForActivity(const std::string& type);

    std::optional<std::string> text() const;
    std::shared_ptr<MarkupPrintFormatter> markup() const;
    bool run(const std::string& type);
    std::string fileBaseName() const;
    std::string suggestedPath(const std::string& extension) const;
    // Closes the sheet, then reports what `outcome` answers for `type`.
    void finish(std::optional<std::string> type, std::function<bool()> outcome);

    std::vector<ActivityItem> items_;
    bool finishing_ = false;
};

} // namespace kit
