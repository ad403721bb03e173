#pragma once

#include "kit/controllers/TableViewController.h"
#include "kit/data/DatabaseQueue.h"
#include "settings/OptionsTableViewControllerDelegate.h"

#include <any>
#include <memory>
#include <string>

namespace kit {
class AlertController;
class Button;
class ImageView;
class Label;
} // namespace kit

class SupportEmailSender;

// The settings screen: four sections of search, display, history and data-collection
// settings, each change written to the settings store at once; the maker's website and the
// support e-mail below the app's icon and title.
class OptionsTableViewController : public kit::TableViewController {
public:
    OptionsTableViewController();

    kit::Button* openWebsiteButton = nullptr;
    kit::ImageView* iconImageView = nullptr;
    kit::Label* titleLabel = nullptr;
    kit::Label* copyrightLabel = nullptr;
    kit::Button* emailSupportButton = nullptr;
    // The maker's website, as the settings give it when the screen is made.
    const std::string webUrl;
    // Whether a setting changed since the screen last appeared.
    bool fieldsChanged = false;
    OptionsTableViewControllerDelegate* delegate = nullptr;
    std::shared_ptr<SupportEmailSender> supportEmailSender;
    // Used only to clear the history; none when no database could be opened.
    std::shared_ptr<kit::DatabaseQueue> queue;

    void clearHistory();
    void close();
    void openWebsite(std::any sender);
    void sendSupportEmail(std::any sender);
    void switchToggled(std::any sender);
    void segmentChanged(std::any sender);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    int numberOfSections(kit::TableView&) override { return 4; }
    int numberOfRows(kit::TableView&, int section) override;
    std::optional<std::string> titleForHeader(kit::TableView&, int section) override;
    std::optional<std::string> titleForFooter(kit::TableView&, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& table,
                                                   const kit::IndexPath& indexPath) override;
    void didSelectRow(kit::TableView& table, const kit::IndexPath& indexPath) override;

private:
    std::optional<kit::IndexPath> rowOfControl(const std::any& sender);
    void presentSheet(const std::shared_ptr<kit::AlertController>& sheet, const kit::IndexPath& indexPath);
    void chooseTranslationLanguage(const kit::IndexPath& indexPath);
    void chooseSpeechSpeed(const kit::IndexPath& indexPath);
    void confirmClearHistory(const kit::IndexPath& indexPath);
    // After a choice in the language or speed sheet.
    void sheetChoiceMade();
};
