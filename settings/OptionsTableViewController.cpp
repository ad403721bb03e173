/*
 * Shows the stored settings as table rows and writes each change back at once. A row is known by
 * its section and row number alone: cellForRow, switchToggled, segmentChanged and didSelectRow
 * each spell out the same layout, so moving a row means changing all of them together. Switches
 * and segments write directly, while language, speed and clearing the history go through an action
 * sheet. Nothing is cached: cells read the store each time, and a sheet's choice is shown by
 * reloading the table. fieldsChanged gathers the use of these controls until close hands it to the
 * delegate.
 */
#include "settings/OptionsTableViewController.h"

#include "kit/controllers/AlertController.h"
#include "kit/controllers/Application.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/Analytics.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Switch.h"
#include "settings/LinkSettings.h"
#include "settings/SupportEmailSender.h"
#include "store/SettingsKeys.h"
#include "store/TranslationLanguage.h"
#include "store/VerbStore.h"

#include <cmath>
#include <iostream>
#include <sstream>

namespace {

using kit::localizedString;

kit::UserDefaults& defaults() {
    return kit::UserDefaults::standard();
}

// The speech speed as the row shows it: the stored factor in percent, 100 for none.
std::string speedText() {
    // Any factor that is not above zero counts as none. A stored 0.5 gives 50.0 and then "50%";
    // fractions of a percent are cut off, not rounded, so 0.999 reads "99%".
    const float speed = defaults().floatForKey(SettingsKeys::audio_speed);
    const double percent = speed > 0 ? std::trunc(double(speed * 100.0f)) : 100.0;
    std::ostringstream text;
    // With std::fixed, a precision of zero prints no decimal point, so 75.0 becomes "75".
    text.precision(0);
    text << std::fixed << percent << "%";
    return text.str();
}

// The stored translation language when it is one of the listed codes; none means automatic.
const TranslationLanguage* listedLanguage() {
    auto code = defaults().stringForKey(SettingsKeys::translation_language);
    return code ? TranslationLanguage::withCode(*code) : nullptr;
}

// The name of the stored translation language, as the row that names it in its label and the
// detail of the language row show it; `unlisted` for none listed.
std::string languageName(const char* unlisted) {
    const auto* language = listedLanguage();
    return localizedString(language ? language->nameKey : unlisted);
}

// A row as the screen names it: (section, row).
kit::IndexPath at(int section, int row) {
    // The kit takes the row first, so the two are swapped here: at(2, 1) is the second row of the
    // third section.
    return kit::IndexPath::forRow(row, section);
}

// The any must hold exactly a kit::View*. A cast of std::any does not follow inheritance, so a
// sender stored as kit::Switch* would give null here.
kit::View* senderView(const std::any& sender) {
    auto* const* view = std::any_cast<kit::View*>(&sender);
    return view ? *view : nullptr;
}

} // namespace

// Read once and const, so a website setting changed later does not reach a screen that already
// exists.
OptionsTableViewController::OptionsTableViewController()
    : webUrl(LinkSettings::value(SettingsKeys::website_address)) {}

void OptionsTableViewController::viewDidLoad() {
    kit::TableViewController::viewDidLoad();
    setTitle(localizedString("settings"));
    titleLabel->setText(localizedString("app.title"));
    copyrightLabel->setText(localizedString("settings.copyright"));
    openWebsiteButton->setTitle(webUrl);
    emailSupportButton->setTitle(localizedString("support.email"));
    navigationItem().setRightBarButtonItem(std::make_shared<kit::BarButtonItem>(
        kit::BarButtonItem::SystemItem::Done, [this](kit::BarButtonItem&) { close(); }));
    iconImageView->layer().setCornerRadius(10);
    iconImageView->setClipsToBounds(true);
    iconImageView->layer().setBorderColor(kit::Color::lightText());
    iconImageView->layer().setBorderWidth(1);
    iconImageView->setImage(kit::Image::named("HelpFrench"));
}

void OptionsTableViewController::viewWillAppear(bool animated) {
    kit::TableViewController::viewWillAppear(animated);
    // Starts the count afresh for each showing, so close reports only what happened since this one
    // began.
    fieldsChanged = false;
}

void OptionsTableViewController::viewDidAppear(bool animated) {
    kit::TableViewController::viewDidAppear(animated);
    kit::Analytics::logEvent("settings", {});
}

int OptionsTableViewController::numberOfRows(kit::TableView&, int section) {
    // Sections 0 to 3 have 4, 3, 2 and 1 rows; any other number has none.
    return section >= 0 && section < 4 ? 4 - section : 0;
}

std::optional<std::string> OptionsTableViewController::titleForHeader(kit::TableView&, int section) {
    switch (section) {
    case 0:
        return localizedString("settings.search");
    case 1:
        return localizedString("settings.conjugations");
    case 2:
        return localizedString("settings.history");
    case 3:
        return localizedString("settings.analytics");
    default:
        return std::nullopt;
    }
}

std::optional<std::string> OptionsTableViewController::titleForFooter(kit::TableView&, int section) {
    // Section 1 has no footer and falls to the default, as does any number outside the table.
    switch (section) {
    case 0:
        return localizedString("settings.conjugations.info");
    case 2:
        // The 50 fills the placeholder in the translated text; changing it here alters only the
        // words on screen.
        return kit::format(localizedString("settings.history_info"), {std::int64_t(50)});
    case 3:
        return localizedString("settings.analytics.info");
    default:
        return std::nullopt;
    }
}

std::shared_ptr<kit::TableViewCell> OptionsTableViewController::cellForRow(kit::TableView& table,
                                                                           const kit::IndexPath& indexPath) {
    using Selection = kit::TableViewCell::SelectionStyle;
    const int section = indexPath.section, row = indexPath.row;
    auto& settings = defaults();

    // The rows (1, 1), (1, 2) and (2, 1), which are the ones didSelectRow acts on. The rest hold a
    // switch or segments and are changed through their control.
    if ((section == 1 && row > 0) || (section == 2 && row == 1)) {
        auto cell = table.dequeueReusableCell("DetailCell", indexPath);
        std::string label, detail;
        if (section == 1 && row == 1) {
            label = localizedString("settings.translations");
            detail = languageName("settings.translations.automatic");
        } else if (section == 1) {
            label = localizedString("settings.audio.speed");
            detail = speedText();
        } else {
            label = localizedString("settings.history_clear");
        }
        cell->textLabel()->setText(label);
        // The detail label is optional in the cell. When present it is set even to an empty text,
        // so that a reused cell does not keep another row's detail beside the history row.
        if (cell->detailTextLabel())
            cell->detailTextLabel()->setText(detail);
        cell->setAccessoryType(kit::TableViewCell::AccessoryType::DisclosureIndicator);
        return cell;
    }

    // Segments are at (0, 1), (0, 2) and (1, 0); that leaves switches at (0, 0), (0, 3), (2, 0)
    // and (3, 0).
    const bool segment = (section == 0 && (row == 1 || row == 2)) || (section == 1 && row == 0);
    auto cell = table.dequeueReusableCell(segment ? "SegmentCell" : "SwitchCell", indexPath);
    auto* label = dynamic_cast<kit::Label*>(cell->viewWithTag(100));
    kit::View* control = cell->viewWithTag(101);
    // Both casts are tried on the same view and at most one is expected to succeed; the check
    // below asks for the one that fits this row's prototype.
    auto* toggle = dynamic_cast<kit::Switch*>(control);
    auto* segments = dynamic_cast<kit::SegmentedControl*>(control);
    // A prototype without its two tagged views shows the row as it was dequeued.
    if (!label || (segment ? !segments : !toggle))
        return cell;
    // Uses segments without a test, so it may be called only from the segment rows, where the
    // check above has ruled out null.
    auto setSegments = [&](const char* first, const char* second, bool secondSelected) {
        segments->setTitle(localizedString(first), 0);
        segments->setTitle(localizedString(second), 1);
        segments->setSelectedSegmentIndex(secondSelected ? 1 : 0);
    };

    if (section == 0 && row == 0) {
        // The label names the translation language; with none listed in the store it falls back to
        // the English name, where the language row says automatic.
        label->setText(kit::format(localizedString("settings.includeenglish"),
                                   {languageName("settings.translations.english")}));
        toggle->setOn(settings.boolForKey(SettingsKeys::IncludeEnglish), false);
    } else if (section == 0 && row == 1) {
        label->setText(localizedString("settings.search"));
        // Only "S", or nothing stored, selects the first segment. The "W" that segmentChanged
        // writes, like any other text, selects the second.
        setSegments("settings.searchtype.start", "settings.searchtype.wildcard",
                    settings.stringForKey(SettingsKeys::SearchFrom).value_or("S") != "S");
    } else if (section == 0 && row == 2) {
        label->setText(localizedString("settings.sortby"));
        // True stands for the second segment, and is also the default when nothing is stored.
        // segmentChanged writes the same mapping back, as it does for ShowTranslated.
        setSegments("settings.sortby.translated", "settings.sortby.original",
                    settings.boolValue(SettingsKeys::SortByLang, true));
    } else if (section == 0 && row == 3) {
        label->setText(localizedString("settings.includeconjugations"));
        toggle->setOn(settings.boolValue(SettingsKeys::IncludeConjugations, false), false);
    } else if (section == 1) {
        label->setText(localizedString("settings.descriptions"));
        setSegments("settings.descriptions.translated", "settings.descriptions.original",
                    settings.boolValue(SettingsKeys::ShowTranslated, true));
    } else if (section == 2) {
        label->setText(localizedString("settings.history"));
        toggle->setOn(settings.boolValue(SettingsKeys::UseHistory, true), false);
        return cell;
    } else {
        label->setText(localizedString("settings.analytics"));
        toggle->setOn(settings.boolValue(SettingsKeys::analytics_collection_enabled, true), false);
    }
    cell->setSelectionStyle(Selection::None);
    return cell;
}

// Finds the row by position: the control's own origin is converted to the table's coordinates and
// looked up there. A control therefore needs no row number of its own, which would go stale when
// its cell is reused. Gives nothing for a sender that is not a view, before there is a table, or
// for a point that lies on no row.
std::optional<kit::IndexPath> OptionsTableViewController::rowOfControl(const std::any& sender) {
    auto* view = senderView(sender);
    if (!view || !tableView)
        return std::nullopt;
    return tableView->indexPathForRow(view->convertPointTo({0, 0}, tableView.get()));
}

// The switch has already flipped when this runs, so its state is the new value to store.
void OptionsTableViewController::switchToggled(std::any sender) {
    auto row = rowOfControl(sender);
    auto* toggle = dynamic_cast<kit::Switch*>(senderView(sender));
    auto& settings = defaults();
    if (row && toggle) {
        const bool state = toggle->isOn();
        if (*row == at(0, 0)) {
            settings.setBool(SettingsKeys::IncludeEnglish, state);
        } else if (*row == at(0, 3)) {
            settings.setBool(SettingsKeys::IncludeConjugations, state);
        } else if (*row == at(2, 0)) {
            settings.setBool(SettingsKeys::UseHistory, state);
            // Posted after the value is stored, and with the value attached, so an observer gets
            // the same answer from the post and from the settings.
            kit::NotificationCenter::defaultCenter().post("HistoryFeatureToggled", std::any(state));
        } else if (*row == at(3, 0)) {
            settings.setBool(SettingsKeys::analytics_collection_enabled, state);
            // Storing the choice is not enough: the analytics service is also told, so that it
            // applies while the app runs.
            kit::Analytics::setAnalyticsCollectionEnabled(state);
        }
    }
    // Reached even when no row matched, and when a switch is turned on and off again;
    // fieldsChanged thus means that a control was used, not that a stored value now differs.
    settings.synchronize();
    fieldsChanged = true;
}

void OptionsTableViewController::segmentChanged(std::any sender) {
    auto row = rowOfControl(sender);
    auto* segments = dynamic_cast<kit::SegmentedControl*>(senderView(sender));
    auto& settings = defaults();
    if (row && segments) {
        const int index = segments->selectedSegmentIndex();
        // The texts and the index tests must agree with what cellForRow reads: the second segment,
        // index 1, is stored as "W" here and as true in the two rows below.
        if (*row == at(0, 1))
            settings.setString(SettingsKeys::SearchFrom, index == 0 ? "S" : "W");
        else if (*row == at(0, 2))
            settings.setBool(SettingsKeys::SortByLang, index == 1);
        else if (*row == at(1, 0))
            settings.setBool(SettingsKeys::ShowTranslated, index == 1);
    }
    settings.synchronize();
    fieldsChanged = true;
}

// Rows with a switch or segments fall through all three tests, so a tap beside their control only
// clears the highlight.
void OptionsTableViewController::didSelectRow(kit::TableView& table, const kit::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath == at(1, 1))
        chooseTranslationLanguage(indexPath);
    else if (indexPath == at(1, 2))
        chooseSpeechSpeed(indexPath);
    else if (indexPath == at(2, 1))
        confirmClearHistory(indexPath);
}

// Ties the sheet to the chosen row, for a presentation as a popover that needs a place to point
// at. Both source values are set before the sheet is presented.
void OptionsTableViewController::presentSheet(const std::shared_ptr<kit::AlertController>& sheet,
                                              const kit::IndexPath& indexPath) {
    sheet->popoverPresentationController().sourceView = tableView.get();
    sheet->popoverPresentationController().sourceRect = tableView->rectForRow(indexPath);
    present(sheet, true);
}

// Called after the new value has been set, since the reload reads it back. The whole table is
// reloaded because the language is named in two rows: the detail of (1, 1) and the label of (0,
// 0).
void OptionsTableViewController::sheetChoiceMade() {
    defaults().synchronize();
    tableView->reloadData();
    fieldsChanged = true;
}

void OptionsTableViewController::chooseTranslationLanguage(const kit::IndexPath& indexPath) {
    using Action = kit::AlertAction;
    auto sheet =
        kit::AlertController::make(std::nullopt, std::nullopt, kit::AlertController::Style::actionSheet);
    // Builds the handler for one choice. The code is captured by value, as the handler runs after
    // this method has returned. Automatic has no code of its own: it is stored by removing the
    // key, which listedLanguage then reads as none.
    auto choose = [this](std::optional<std::string> code) {
        return [this, code](Action&) {
            if (code)
                defaults().setString(SettingsKeys::translation_language, *code);
            else
                defaults().removeObjectForKey(SettingsKeys::translation_language);
            sheetChoiceMade();
        };
    };
    // The choice in force is marked: the stored language, or automatic for none listed.
    const auto current = listedLanguage();
    auto automatic = Action::make(localizedString("settings.translations.automatic"), Action::Style::normal,
                                  choose(std::nullopt));
    automatic->setChecked(!current);
    sheet->addAction(automatic);
    // A stored language that is listed but not offered gets no action, and automatic is not marked
    // either, so the sheet then opens without a mark.
    for (const auto& language : TranslationLanguage::all()) {
        if (!language.offered)
            continue;
        auto action = Action::make(localizedString(language.nameKey), Action::Style::normal,
                                   choose(std::string(language.code)));
        // Compares addresses, not codes, which needs withCode to return a pointer into the same
        // list that all() returns.
        action->setChecked(current == &language);
        sheet->addAction(action);
    }
    sheet->addAction(Action::make(localizedString("export.cancel"), Action::Style::cancel));
    presentSheet(sheet, indexPath);
}

void OptionsTableViewController::chooseSpeechSpeed(const kit::IndexPath& indexPath) {
    using Action = kit::AlertAction;
    auto sheet =
        kit::AlertController::make("Audio Speed", std::nullopt, kit::AlertController::Style::actionSheet);
    // The choice in force is marked: the one whose text the row shows.
    const std::string current = speedText();
    auto full = Action::make("100%", Action::Style::normal, [this](Action&) {
        // Full speed is stored as the integer 1 and the others as fractions; speedText reads both
        // as a float, so 1 shows as "100%" and 0.25 as "25%".
        defaults().setInteger(SettingsKeys::audio_speed, 1);
        sheetChoiceMade();
    });
    // Comparing texts also marks this choice when no speed is stored, because speedText gives
    // "100%" then.
    full->setChecked(current == full->title());
    sheet->addAction(full);
    // These three factors are exact in binary, so times 100 they give exactly 75, 50 and 25 and
    // the cast to int loses nothing.
    for (double factor : {0.75, 0.5, 0.25}) {
        auto action = Action::make(std::to_string(int(factor * 100)) + "%", Action::Style::normal,
                                   [this, factor](Action&) {
                                       defaults().setDouble(SettingsKeys::audio_speed, factor);
                                       sheetChoiceMade();
                                   });
        action->setChecked(current == action->title());
        sheet->addAction(action);
    }
    sheet->addAction(Action::make(localizedString("export.cancel"), Action::Style::cancel));
    presentSheet(sheet, indexPath);
}

// The history is cleared only from the handler of the confirming action; cancelling leaves it as
// it is.
void OptionsTableViewController::confirmClearHistory(const kit::IndexPath& indexPath) {
    using Action = kit::AlertAction;
    auto sheet = kit::AlertController::make(localizedString("settings.history_items_clear"), std::nullopt,
                                            kit::AlertController::Style::actionSheet);
    sheet->addAction(Action::make(localizedString("settings.history_clear_yes"), Action::Style::normal,
                                  [this](Action&) { clearHistory(); }));
    sheet->addAction(Action::make(localizedString("settings.history_cancel"), Action::Style::cancel));
    presentSheet(sheet, indexPath);
}

// Without a database nothing is cleared or posted. With one, the refresh is posted even after a
// failure, which is only printed, so listeners reload whatever the history now holds.
void OptionsTableViewController::clearHistory() {
    if (!queue)
        return;
    if (const auto failure = VerbStore::clearHistory(*queue))
        std::cout << "Unable to clear the history: " << failure->message << " (" << failure->code << ")"
                  << std::endl;
    kit::NotificationCenter::defaultCenter().post("RefreshHistory");
}

// The screen does not dismiss itself; it only reports, and without a delegate it stays open.
void OptionsTableViewController::close() {
    if (delegate)
        delegate->optionsDidClose(fieldsChanged);
}

void OptionsTableViewController::openWebsite(std::any) {
    // The button shows webUrl as it was stored, but only a text that linkURL accepts is opened.
    if (auto url = LinkSettings::linkURL(webUrl))
        kit::Application::shared().openURL(*url);
}

void OptionsTableViewController::sendSupportEmail(std::any) {
    // Kept in the member because the sender hands out only weak references to itself while mail is
    // being written; a local pointer would end it before the result arrives. Each call replaces
    // the previous sender. shared_from_this needs the screen to be owned by a shared pointer.
    supportEmailSender = std::make_shared<SupportEmailSender>(shared_from_this());
    supportEmailSender->send();
}
