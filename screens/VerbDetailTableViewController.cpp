/*
 * Shows one verb's conjugations for the mood picked in a segmented control, as table rows and as
 * collection cards, and speaks a form when its play button is tapped. Both views work from the
 * same state: the selected segment and a tense number pick a tense from TenseTable, whose forms
 * are read from selectedVerb, so a change to either calls for a reload. viewDidLoad loads the
 * verb's forms, so selectedVerb should be set before it runs. Taps from both views end in
 * playConjugation, which keeps the tapped line's ring in currentAudioProgress for the speech
 * callbacks to move. Favourite changes are stored first and then sent to other screens by
 * notification.
 */
#include "screens/VerbDetailTableViewController.h"

#include "kit/controllers/ActivityViewController.h"
#include "kit/controllers/AlertController.h"
#include "kit/controllers/Application.h"
#include "kit/controllers/StoreReviewController.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Error.h"
#include "kit/foundation/JSONSerialization.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/ProcessInfo.h"
#include "kit/foundation/Unicode.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/media/AudioSession.h"
#include "kit/media/SpeechSynthesisVoice.h"
#include "kit/services/Analytics.h"
#include "kit/services/CrashReporter.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/KeyCommand.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/ProgressRing.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Toolbar.h"
#include "screens/TenseTable.h"
#include "screens/VerbCollectionViewCell.h"
#include "screens/VerbCollectionViewHeader.h"
#include "screens/VerbExport.h"
#include "settings/ProductList.h"
#include "settings/ProductUpgrade.h"
#include "store/SettingsKeys.h"
#include "store/VerbStore.h"

#include <algorithm>
#include <iostream>
#include <set>

namespace {

// This name is both posted and observed here, while VerbViewed is just posted and
// RefreshConjugations just observed. The two posted ones carry the verb as a shared pointer under
// the key "verb".
constexpr const char* kFavouriteToggled = "VerbFavouriteToggled";
constexpr const char* kVerbViewed = "VerbViewed";
constexpr const char* kRefreshConjugations = "RefreshConjugations";
// The format is handed to the store failure's log call, both when loading the forms fails and when
// writing the history fails.
constexpr const char* kConjugationFailure = "An error occurred when reading verb conjugation: %@ (%d)";
constexpr const char* kNoExport =
    "Unable to export verb. Most likely an issue with the template (or no verb, somehow)";

// The views a verb needs before the review is asked for (the twenty-first counted view).
constexpr std::int64_t kViewsBeforeReview = 21;
// The hint is due strictly below this value: an output volume of exactly 0.15 does not bring it
// up.
constexpr float kLowVolume = 0.15f;
// One day. More than this must have passed since the last hint, so one shown at second 1000 allows
// the next after second 87400.
constexpr double kSecondsBetweenVolumeHints = 86400;
constexpr float kProgressFactor = 1.1f;
constexpr float kProgressFloor = 0.1f;

kit::Color ringTint() {
    return kit::Color::fromRGB255(1, 85, 179);
}

void printToConsole(const std::string& line) {
    std::cout << line << std::endl;
}

// An index path as the crash reporter's log shows one.
std::string describe(const kit::IndexPath& indexPath) {
    // Section 2, row 3 comes out as "{length = 2, path = 2 - 3}". The length is a fixed text
    // because a section and a row are all that is written.
    return "{length = 2, path = " + std::to_string(indexPath.section) + " - " +
           std::to_string(indexPath.row) + "}";
}

// The cases follow the segment order that viewDidLoad gives the titles: indicative, subjunctive,
// conditional, other. Reordering the segments means changing both places. An index outside 0 to 3
// is still logged, under the default name.
const char* moodEventName(int segment) {
    switch (segment) {
    case 0:
        return "CONJUGATIONS_IND";
    case 1:
        return "CONJUGATIONS_SUB";
    case 2:
        return "CONJUGATIONS_CON";
    case 3:
        return "CONJUGATIONS_OTHER";
    default:
        return "CONJUGATIONS_NA";
    }
}

// The running app's own page in the store, from its entry in the maker's catalogue.
std::optional<kit::URL> ownStorePage() {
    // The entry is found by comparing its "bundle" value with the running app's identifier;
    // entries without that key are passed over and the first match wins. The result is empty when
    // there is no catalogue or no match, so callers must cope without a page.
    ProductList catalogue;
    if (!catalogue.apps)
        return std::nullopt;
    const std::string self = kit::Bundle::main().bundleIdentifier();
    for (const auto& entry : *catalogue.apps)
        if (auto it = entry.find("bundle"); it != entry.end() && it->second == self)
            return ProductUpgrade::storePageURL(entry);
    return std::nullopt;
}

// Every conjugation screen alive, so that one tells the posts of any of them from the others'.
std::set<const void*>& conjugationScreens() {
    // The set is built on first use and shared by all instances. It holds bare addresses that are
    // compared and not dereferenced, so it keeps no screen alive; the constructor and destructor
    // keep it in step with the living screens.
    static std::set<const void*> screens;
    return screens;
}

} // namespace

VerbDetailTableViewController::VerbDetailTableViewController() {
    navigationItem().setLargeTitleDisplayMode(kit::NavigationItem::LargeTitleDisplayMode::never);
    conjugationScreens().insert(this);
}

VerbDetailTableViewController::~VerbDetailTableViewController() {
    // The address must leave the set here: a later object of another kind could be placed at the
    // same address, and its favourite posts would then be ignored as if a conjugation screen had
    // sent them.
    conjugationScreens().erase(this);
    // Observers go with the screen: nothing may call into it once it is gone.
    for (auto token : observers_)
        kit::NotificationCenter::defaultCenter().removeObserver(token);
}

// The synthesizer is created at the first playback and then kept, so a screen on which nothing is
// played makes none. Keeping one instance is also what lets playConjugation find and stop the
// speech still running.
kit::SpeechSynthesizer& VerbDetailTableViewController::speechSynthesizer() {
    if (!speechSynthesizer_)
        speechSynthesizer_ = std::make_unique<kit::SpeechSynthesizer>();
    return *speechSynthesizer_;
}

// ---- view set-up and appearance ----

void VerbDetailTableViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    setTitle(selectedVerb ? selectedVerb->french : "");
    if (kit::Device::current().userInterfaceIdiom() == kit::Device::UserInterfaceIdiom::pad)
        if (auto* left = navigationItem().leftBarButtonItem())
            left->setTitle(kit::localizedString("verb.list"));
    // The buttons stay disabled until viewWillAppear, which enables them if there is a verb to act
    // on.
    for (auto& item : navigationItem().rightBarButtonItems())
        item->setEnabled(false);
    updateFavouriteButton();

    // The position of a key is its segment index, the same number that is later passed to
    // TenseTable and moodEventName.
    const char* segmentKeys[] = {"type.indicative.full", "type.subjunctive.full", "type.conditional.full",
                                 "type.other.full"};
    for (int segment = 0; segment < 4; ++segment)
        verbTypeSegmentedControl->setTitle(kit::localizedString(segmentKeys[segment]), segment);
    verbTypeSegmentedControl->setSelectedSegmentTintColor(kit::Color::named("FrenchSecondary"));

    tableView->setEstimatedRowHeight(44);
    tableView->setRowHeight(kit::TableView::AutomaticDimension);

    selectVerbLabel->setText(kit::localizedString("select"));
    selectVerbLabel->setBackgroundColor(kit::Color(0.99, 0.99, 0.99, 1));
    selectVerbLabel->layer().setCornerRadius(5);
    selectVerbLabel->layer().setBorderColor(kit::Color(0.8, 0.8, 0.8, 1));
    selectVerbLabel->layer().setBorderWidth(1);
    selectVerbLabel->setClipsToBounds(true);

    // The storyboard's height has to be read before viewWillAppear or showVerbPresence sets the
    // constant to 0 for a peek or a missing verb. Read later, it could be that 0, and the toolbar
    // would not get its height back.
    defaultToolbarHeight = toolbarHeightConstaint->constant();
    // The forms are loaded before the table reload in viewWillAppear, which takes its row counts
    // from them.
    loadSelectedVerb();

    auto& center = kit::NotificationCenter::defaultCenter();
    // Both observers capture this as a plain pointer. Their tokens go into observers_ so that the
    // destructor can remove them; an observer added without storing its token could be called on a
    // destroyed screen.
    observers_.push_back(center.addObserver(kRefreshConjugations,
                                            [this](const kit::Notification&) { refreshConjugations(); }));
    observers_.push_back(center.addObserver(kFavouriteToggled, [this](const kit::Notification& notification) {
        verbFavouriteToggled(notification);
    }));

    // The banner's place is hidden and the content's bottom distance set to 0.
    bannerViewPlaceholder->setHidden(true);
    contentViewBottomConstraint->setConstant(0);
    addKeyCommands();
}

void VerbDetailTableViewController::addKeyCommands() {
    // A peek preview takes no input of its own; its keys would only clash with the screen under it.
    if (isPeeking)
        return;
    // The moods, the favourite and the export, as their controls would take them.
    for (int segment = 0; segment < 4; ++segment)
        kit::KeyCommand(std::to_string(segment + 1), kit::KeyCommand::Control, [this, segment] {
            // Both controls are checked because they are hidden in different cases: a peek hides
            // the segmented control as well, while a missing verb hides just the toolbar. In
            // either case Ctrl+1 to Ctrl+4 must not change the mood.
            if (!verbTypeSegmentedControl->isHidden() && !toolbar->isHidden())
                verbTypeSegmentedControl->selectSegmentByUser(segment);
        }).addTo(*view());
    kit::KeyCommand("d", kit::KeyCommand::Control, [this] { favouriteBarButton->trigger(); }).addTo(*view());
    kit::KeyCommand("e", kit::KeyCommand::Control, [this] { exportBarButton->trigger(); }).addTo(*view());
}

// The toolbar and segments are set again at each appearance, since isPeeking may differ from the
// last time. The reload comes after that and runs showVerbPresence through the section count,
// which sets the toolbar once more by whether a verb is selected.
void VerbDetailTableViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    if (isPeeking) {
        toolbarHeightConstaint->setConstant(0);
        verbTypeSegmentedControl->setHidden(true);
        toolbar->setHidden(true);
    } else {
        toolbarHeightConstaint->setConstant(defaultToolbarHeight.value_or(0));
        verbTypeSegmentedControl->setHidden(false);
        toolbar->setHidden(false);
    }
    tableView->reloadData();
    for (auto& item : navigationItem().rightBarButtonItems())
        item->setEnabled(selectedVerb != nullptr);
}

void VerbDetailTableViewController::viewDidAppear(bool animated) {
    kit::ViewController::viewDidAppear(animated);
    if (!selectedVerb)
        return;
    // This is logged at each appearance with a verb, so coming back to the screen counts again,
    // unlike the view count in loadSelectedVerb, which is made once when the view loads.
    kit::Analytics::logEvent("select_content", {{"item_id", kit::Value(std::to_string(selectedVerb->id))},
                                                {"item_name", kit::Value(selectedVerb->french)}});
}

// ---- favourite ----

void VerbDetailTableViewController::updateFavouriteButton() {
    // With no verb the button shows the outline, as for a verb that is not a favourite.
    const bool favourite = selectedVerb && selectedVerb->isFavourite;
    favouriteBarButton->setImage(
        kit::Image::named(favourite ? "ic_favorite_toolbar" : "ic_favorite_toolbar_border"));
}

void VerbDetailTableViewController::toggleFavourite(std::any) {
    toggleSelectedVerbFavourite();
}

void VerbDetailTableViewController::toggleSelectedVerbFavourite() {
    if (!selectedVerb)
        return;
    Verb& verb = *selectedVerb;
    // The flag and the star change before the write, so the tap shows at once, and both are put
    // back if the write fails. For example, false becomes true, the write fails, it returns to
    // false, and the post below then carries false.
    verb.isFavourite = !verb.isFavourite;
    updateFavouriteButton();
    // A write that failed leaves the favourite as the database still has it, so that the star
    // does not claim what was not stored; the other screens hear of it either way.
    if (const auto failure = VerbStore::setFavourite(*queue, verb.id, verb.isFavourite)) {
        printToConsole("Unable to update favourite " + failure->message);
        verb.isFavourite = !verb.isFavourite;
        updateFavouriteButton();
    }
    // The post comes last because it hands out the shared verb itself: observers must read the
    // flag after a possible rollback. Passing this as the sender lets conjugation screens
    // recognise the post and skip it.
    kit::NotificationCenter::defaultCenter().postFrom(kFavouriteToggled, this,
                                                      kit::UserInfo{{"verb", selectedVerb}});
}

void VerbDetailTableViewController::verbFavouriteToggled(const kit::Notification& notification) {
    // The pointer form of any_cast gives null when the object holds another type, so posts from
    // other kinds of sender go on to the sender check instead of throwing.
    auto* poster = std::any_cast<VerbDetailTableViewController*>(&notification.object);
    if ((poster && *poster) || conjugationScreens().count(notification.sender))
        return; // this screen's own post, or another conjugation screen's
    // Both levels are tested: the post may hold no such entry, or hold an empty shared pointer.
    auto* verb = notification.info<std::shared_ptr<Verb>>("verb");
    if (!verb || !*verb)
        return;
    // Verbs are matched by id because the sender may hold its own Verb object for the same entry.
    // Just the flag is copied; nothing is written to the database, which the sender has already
    // dealt with.
    if (selectedVerb && selectedVerb->id == (*verb)->id) {
        selectedVerb->isFavourite = (*verb)->isFavourite;
        updateFavouriteButton();
    }
}

// ---- reloads ----

void VerbDetailTableViewController::refreshConjugations() {
    // The table and the cards are both reloaded because both are built from the same forms.
    tableView->reloadData();
    collectionView->reloadData();
}

void VerbDetailTableViewController::selectVerbTypes(std::any) {
    // The new mood needs no storing: the data source methods read the segmented control during the
    // reload. The reload comes before the offsets are set, so that the jump to the top applies to
    // the new content.
    tableView->reloadData();
    collectionView->reloadData();
    // Each mood starts at its top: the offset of the last one would show the new one's middle.
    tableView->setContentOffset({0, 0});
    collectionView->setContentOffset({0, 0});
    kit::Analytics::logEvent(
        "conjugation_tab",
        {{"name", kit::Value(moodEventName(verbTypeSegmentedControl->selectedSegmentIndex()))}});
}

// ---- export ----

void VerbDetailTableViewController::exportOptions(std::any) {
    // The export can stop in three ways: no verb and an empty result print the same console line,
    // while an exception goes to the crash reporter's log. None of them presents a sheet.
    if (!selectedVerb) {
        printToConsole(kNoExport);
        return;
    }
    // Declared outside the try block so that the result can be used after it, which also keeps
    // errors from building the sheet out of this catch.
    std::optional<VerbExport::Documents> documents;
    try {
        documents = VerbExport::exportVerb(*selectedVerb);
    } catch (const std::exception& error) {
        kit::CrashReporter::shared().log("Unable to export. An error occurred. %@",
                                         {std::string(error.what())});
        return;
    }
    if (!documents) {
        printToConsole(kNoExport);
        return;
    }
    auto sheet =
        std::make_shared<kit::ActivityViewController>(std::vector<kit::ActivityViewController::ActivityItem>{
            documents->text, std::make_shared<kit::MarkupPrintFormatter>(documents->html)});
    sheet->excludedActivityTypes = {kit::ActivityViewController::postToFacebook};
    // Saved and printed files are named after the verb ("se lever.txt").
    sheet->documentName = selectedVerb->french;
    // When the sheet is shown as a popover, the export button is its anchor.
    sheet->popoverPresentationController().barButtonItem = exportBarButton;
    present(sheet, true);
}

// ---- loading ----

void VerbDetailTableViewController::loadSelectedVerb() {
    if (!selectedVerb)
        return;
    // A separate shared pointer is taken for the lambdas below, so that they keep the verb alive
    // without touching this screen.
    std::shared_ptr<Verb> verb = selectedVerb;
    const auto& arguments = kit::ProcessInfo::arguments();
    // Runs started with the "ui_test" argument neither count the view nor ask for a review, so
    // tests are not interrupted by the prompt and leave the counter alone.
    if (std::find(arguments.begin(), arguments.end(), "ui_test") == arguments.end()) {
        auto& defaults = kit::UserDefaults::standard();
        // The sum includes the present view: with 20 stored, views is 21 and the review is asked
        // for now. The asked_for_review flag then stops later views, whose count stays above the
        // limit, from asking again.
        const std::int64_t views = defaults.integerForKey(SettingsKeys::number_of_verbs_viewed) + 1;
        if (views >= kViewsBeforeReview && !defaults.boolForKey(SettingsKeys::asked_for_review)) {
            requestStoreReview();
            defaults.setBool(SettingsKeys::asked_for_review, true);
        }
        // Rewriting the settings file need not hold up the opening; a count lost in a crash only
        // puts the review request off by a view.
        defaults.setIntegerWrittenLater(SettingsKeys::number_of_verbs_viewed, views);
    }
    // This stays false when the forms could not be loaded, so such a verb is left out of the
    // history; it is still announced as viewed. After a successful load the UseHistory setting
    // decides, with true as the fallback.
    bool record = false;
    if (const auto failure = VerbStore::loadConjugations(*queue, *verb))
        failure->log(kConjugationFailure);
    else
        record = kit::UserDefaults::standard().boolValue(SettingsKeys::UseHistory, true);
    auto announce = [verb] {
        kit::NotificationCenter::defaultCenter().post(kVerbViewed, {}, kit::UserInfo{{"verb", verb}});
    };
    if (!record)
        return announce();
    // The history's commit waits for its disk; it runs at the next turn of the main loop, after
    // the screen's first layout. The verb is announced once it is recorded, so that the history
    // list reloading on the announcement finds it. The screen may be gone by then.
    kit::MainQueue::async([queue = queue, verb, announce] {
        // The lambda holds copies of the queue, the verb and announce, and not this, which is what
        // allows it to run after the screen has gone. A failed write is logged and the
        // announcement follows all the same.
        if (const auto failure = VerbStore::recordInHistory(*queue, *verb))
            failure->log(kConjugationFailure);
        announce();
    });
}

// The request goes to the first scene that is active in the foreground, and the loop ends there
// even if that scene has no window. The store page may be empty when ownStorePage finds no entry.
void VerbDetailTableViewController::requestStoreReview() {
    for (auto& scene : kit::Application::shared().connectedScenes()) {
        if (scene->activationState() != kit::Scene::ActivationState::foregroundActive)
            continue;
        if (scene->window())
            kit::StoreReviewController::requestReview(*scene, ownStorePage());
        break;
    }
}

// ---- table ----

void VerbDetailTableViewController::showVerbPresence() {
    // This is called from numberOfSections and numberOfItems, so a reload of either view also
    // brings the "select" label and the toolbar into line with selectedVerb.
    if (!selectedVerb) {
        selectVerbLabel->setHidden(false);
        toolbarHeightConstaint->setConstant(0);
        toolbar->setHidden(true);
        return;
    }
    selectVerbLabel->setHidden(true);
    // A peek keeps the height at 0 even with a verb; without this case the reload in
    // viewWillAppear would undo the height set there.
    toolbarHeightConstaint->setConstant(isPeeking ? 0 : defaultToolbarHeight.value_or(0));
    toolbar->setHidden(false);
}

std::string VerbDetailTableViewController::verbLine(const Verb& verb) {
    // A verb "aller" with the translation "to go" gives "aller (to go)". The table's first row and
    // the cards' header share this text.
    return verb.french + " (" + verb.translation() + ")";
}

// Section 0 is the verb line and the tenses follow from 1, hence the extra one: a mood with five
// tenses has six sections. With no verb or an unknown segment there are none. The call also
// updates the label and toolbar.
int VerbDetailTableViewController::numberOfSections(kit::TableView&) {
    showVerbPresence();
    if (!selectedVerb)
        return 0;
    const auto* mood = TenseTable::moodForSegment(verbTypeSegmentedControl->selectedSegmentIndex());
    return mood ? int(mood->tenses.size()) + 1 : 0;
}

int VerbDetailTableViewController::numberOfRows(kit::TableView&, int section) {
    if (!selectedVerb)
        return 0;
    if (section == 0)
        return 1;
    const auto* tense = TenseTable::tense(verbTypeSegmentedControl->selectedSegmentIndex(), section);
    // The count is taken from the same forms array that the cell and playback code index, so the
    // three must keep using the same segment and section.
    return tense ? int(tense->forms(*selectedVerb).size()) : 0;
}

std::optional<std::string> VerbDetailTableViewController::titleForHeader(kit::TableView&, int section) {
    const auto* tense = TenseTable::tense(verbTypeSegmentedControl->selectedSegmentIndex(), section);
    // The verb line's section has no heading, and neither has a section for which no tense is
    // found.
    if (section == 0 || !tense)
        return std::nullopt;
    return TenseTable::caption(*tense);
}

std::shared_ptr<kit::TableViewCell>
VerbDetailTableViewController::cellForRow(kit::TableView& table, const kit::IndexPath& indexPath) {
    return cellForConjugationRow(table, indexPath);
}

std::shared_ptr<kit::TableViewCell>
VerbDetailTableViewController::cellForConjugationRow(kit::TableView& table, const kit::IndexPath& indexPath) {
    // A cell has to be returned in any case, so the plain verb cell stands in when there is no
    // verb.
    if (!selectedVerb)
        return table.dequeueReusableCell("CellVerb", indexPath);
    if (indexPath.section == 0 && indexPath.row == 0) {
        auto cell = table.dequeueReusableCell("CellVerb", indexPath);
        cell->textLabel()->setText(verbLine(*selectedVerb));
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        return cell;
    }
    auto cell = table.dequeueReusableCell("CellConjugation", indexPath);
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
    const auto* tense =
        TenseTable::tense(verbTypeSegmentedControl->selectedSegmentIndex(), indexPath.section);
    const auto* forms = tense ? &tense->forms(*selectedVerb) : nullptr;
    // The row is checked against the array before it is read, because indexing past the end of a
    // vector is undefined behaviour. A mismatch is logged and the cell returned without a play
    // button being added.
    if (!forms || indexPath.row < 0 || indexPath.row >= int(forms->size())) {
        kit::CrashReporter::shared().log("Unable to find conjugation for table row %@",
                                         {describe(indexPath)});
        return cell;
    }
    const auto& form = (*forms)[std::size_t(indexPath.row)];
    cell->textLabel()->setText(form->pronoun);
    if (auto* detail = cell->detailTextLabel())
        detail->setText(form->verb);

    // A fresh ring and button replace the accessory view each time, so a reused cell does not
    // carry over another row's progress. The ring is 50 wide and the button sits at 10 with a
    // width of 30, which leaves 10 on either side.
    auto ring = std::make_shared<kit::ProgressRing>(kit::Rect{0, 0, 50, 30});
    ring->setTintColor(ringTint());
    ring->setProgress(0);
    auto button = kit::Button::make(kit::Button::ButtonType::Custom);
    button->setFrame({10, 0, 30, 30});
    button->setBackgroundImage(kit::Image::named("Play"), kit::Control::Normal);
    button->setBackgroundImage(kit::Image::named("Pause"), kit::Control::Selected);
    button->setAccessibilityIdentifier("Play");
    // The action does not capture the row; accessoryButtonTapped works it out from the button's
    // position at the moment of the tap.
    button->addAction(kit::Control::TouchUpInside,
                      [this](kit::Control* sender) { accessoryButtonTapped(sender); });
    ring->addSubview(button);
    cell->setAccessoryView(ring);
    return cell;
}

// ---- cards ----

int VerbDetailTableViewController::numberOfItems(kit::CollectionView&, int) {
    // As with the table's sections, counting the cards also refreshes the label and toolbar. There
    // is no extra item here because the verb line is in the section header.
    showVerbPresence();
    if (!selectedVerb)
        return 0;
    const auto* mood = TenseTable::moodForSegment(verbTypeSegmentedControl->selectedSegmentIndex());
    return mood ? int(mood->tenses.size()) : 0;
}

std::optional<VerbDetailTableViewController::TenseForms>
VerbDetailTableViewController::conjugationsForItem(const kit::IndexPath& indexPath) const {
    if (!selectedVerb)
        return std::nullopt;
    const bool showTranslated = TenseTable::showsTranslatedCaptions();
    // Items start at 0 while tenses start at 1, as the table's sections do. The first card, item
    // 0, therefore asks for tense 1, the same as table section 1.
    const auto* tense =
        TenseTable::tense(verbTypeSegmentedControl->selectedSegmentIndex(), indexPath.item() + 1);
    if (!tense)
        return std::nullopt;
    return TenseForms{tense->forms(*selectedVerb),
                      kit::localizedString(TenseTable::captionKey(*tense, showTranslated))};
}

// The button is placed inside the ring and both are returned: the caller adds the ring to a
// placeholder and keeps the button to recognise its taps. The two are the same 30 by 30 size,
// which matches the width given to a visible line's audio area in cellForConjugationItem.
std::pair<std::shared_ptr<kit::ProgressRing>, std::shared_ptr<kit::Button>>
VerbDetailTableViewController::makeAudioButton(std::function<void(kit::Control*)> action) {
    auto button = kit::Button::make(kit::Button::ButtonType::Custom);
    button->setFrame({0, 0, 30, 30});
    button->setBackgroundImage(kit::Image::named("Play"), kit::Control::Normal);
    button->setBackgroundImage(kit::Image::named("Pause"), kit::Control::Selected);
    button->setAccessibilityIdentifier("Play");
    button->addAction(kit::Control::TouchUpInside, std::move(action));
    auto ring = std::make_shared<kit::ProgressRing>(kit::Rect{0, 0, 30, 30});
    ring->setTintColor(ringTint());
    ring->addSubview(button);
    ring->setProgress(0);
    return {ring, button};
}

std::shared_ptr<kit::CollectionViewCell>
VerbDetailTableViewController::cellForItem(kit::CollectionView& collection, const kit::IndexPath& indexPath) {
    return cellForConjugationItem(collection, indexPath);
}

std::shared_ptr<kit::CollectionViewCell>
VerbDetailTableViewController::cellForConjugationItem(kit::CollectionView& collection,
                                                      const kit::IndexPath& indexPath) {
    auto dequeued = collection.dequeueReusableCell("Conjugations", indexPath);
    // If the dequeued cell is of another class, it is returned as it is, since the line fields
    // below exist only in the card class.
    auto* cell = dynamic_cast<VerbCollectionViewCell*>(dequeued.get());
    if (!cell)
        return dequeued;
    const auto forms = conjugationsForItem(indexPath);
    cell->titleLabel->setText(forms ? forms->caption : "");
    for (int n = 1; n <= VerbCollectionViewCell::lineCount; ++n) {
        auto line = cell->line(n);
        // Cards are reused, so a line that already has its button keeps it; without this check
        // every reuse would add another ring on top of the last.
        if (line.audioButton)
            continue;
        // The action captures the screen and no item index, because the same cell later shows
        // other tenses. The tap handler looks up the current item instead.
        auto [ring, button] =
            makeAudioButton([this](kit::Control* sender) { collectionViewAudioTapped(sender); });
        line.audioButton = button;
        line.progressView = ring;
        line.placeholder->addSubview(ring);
    }
    for (int n = 1; n <= VerbCollectionViewCell::lineCount; ++n) {
        auto line = cell->line(n);
        const std::size_t i = std::size_t(n - 1);
        line.placeholder->setBackgroundColor(kit::Color::clear());
        if (forms && i < forms->forms.size()) {
            line.pronounLabel->setText(forms->forms[i]->pronoun);
            line.verbLabel->setText(forms->forms[i]->verb);
            // These values undo the zeros that a shorter tense may have left on a reused card.
            line.paddingConstraint->setConstant(8);
            line.widthConstraint->setConstant(30);
            line.placeholder->setHidden(false);
        } else {
            line.pronounLabel->setText(" ");
            line.verbLabel->setText(" ");
            line.paddingConstraint->setConstant(0);
            line.widthConstraint->setConstant(0);
            line.placeholder->setHidden(true);
        }
    }
    // The lines share their width by what they now show.
    cell->setNeedsLayout();
    return dequeued;
}

std::shared_ptr<kit::CollectionReusableView> VerbDetailTableViewController::viewForSupplementaryElement(
    kit::CollectionView& collection, const std::string&, const kit::IndexPath& indexPath) {
    // The requested kind is not looked at: a section header is dequeued whatever was asked for.
    auto view = collection.dequeueReusableSupplementaryView(kit::CollectionView::ElementKindSectionHeader,
                                                            "Header", indexPath);
    if (auto* header = dynamic_cast<VerbCollectionViewHeader*>(view.get()))
        header->titleLabel->setText(selectedVerb ? verbLine(*selectedVerb) : "");
    return view;
}

std::optional<kit::Size> VerbDetailTableViewController::sizeForItem(kit::CollectionView&,
                                                                    kit::CollectionViewFlowLayout&,
                                                                    const kit::IndexPath&) {
    // The size is the same for all cards, including those whose tense leaves some of the six lines
    // blank.
    return kit::Size{300, 300};
}

std::optional<kit::EdgeInsets>
VerbDetailTableViewController::insetForSection(kit::CollectionView&, kit::CollectionViewFlowLayout&, int) {
    return kit::EdgeInsets{20, 20, 20, 20};
}

std::optional<double>
VerbDetailTableViewController::minimumLineSpacingForSection(kit::CollectionView&,
                                                            kit::CollectionViewFlowLayout&, int) {
    return 20;
}

// ---- speech ----

std::string VerbDetailTableViewController::spokenText(const Conjugation& conjugation) {
    std::string pronoun;
    // Each slash becomes " ou ", so "il/elle" with "parle" is spoken as "il ou elle parle". Going
    // byte by byte does not split accented letters in UTF-8, where the slash byte cannot occur
    // inside a longer character.
    for (char c : conjugation.pronoun)
        pronoun += c == '/' ? std::string(" ou ") : std::string(1, c);
    // A pronoun ending in an apostrophe is joined to the form: "j'" and "aime" give "j'aime",
    // while "tu" and "aimes" get a space. The empty check must come first, since back() on an
    // empty string is undefined.
    const bool elided = !conjugation.pronoun.empty() && conjugation.pronoun.back() == '\'';
    return pronoun + (elided ? "" : " ") + conjugation.verb;
}

void VerbDetailTableViewController::accessoryButtonTapped(kit::Control* button) {
    if (!button)
        return;
    // The button's origin, converted to table coordinates, tells which row it lies in now. The tap
    // is then passed to the table's delegate, the route to the overload below that does the
    // playing.
    const auto indexPath = tableView->indexPathForRow(button->convertPointTo({0, 0}, tableView));
    if (!indexPath)
        return;
    if (auto* delegate = tableView->delegate())
        delegate->accessoryButtonTapped(*tableView, *indexPath);
}

void VerbDetailTableViewController::accessoryButtonTapped(kit::TableView& table,
                                                          const kit::IndexPath& indexPath) {
    auto cell = table.cellForRow(indexPath);
    if (!cell)
        return;
    // The ring is the accessory view that cellForConjugationRow installed; a cell with no such
    // view has nothing to play.
    auto ring = std::dynamic_pointer_cast<kit::ProgressRing>(cell->accessoryView());
    if (!ring)
        return;
    if (auto conjugation = conjugationForRow(indexPath))
        playConjugation(conjugation, ring);
}

ConjugationPtr VerbDetailTableViewController::conjugationForRow(const kit::IndexPath& indexPath) const {
    if (!selectedVerb)
        return nullptr;
    // The section is passed on unchanged, because the table's numbering already leaves 0 to the
    // verb line; conjugationsForItem has to add one.
    const auto* tense =
        TenseTable::tense(verbTypeSegmentedControl->selectedSegmentIndex(), indexPath.section);
    if (!tense)
        return nullptr;
    const auto& forms = tense->forms(*selectedVerb);
    // The row count came from this array; the guard only keeps a stale row from reading past it.
    if (indexPath.row < 0 || indexPath.row >= int(forms.size()))
        return nullptr;
    return forms[std::size_t(indexPath.row)];
}

void VerbDetailTableViewController::collectionViewAudioTapped(kit::Control* button) {
    if (!button)
        return;
    // The card is found from the button's position, as for table rows. That gives the item but not
    // the line, which the loop below finds by comparing the button with each line's own.
    const auto indexPath = collectionView->indexPathForItem(button->convertPointTo({0, 0}, collectionView));
    if (!indexPath)
        return;
    auto* cell = dynamic_cast<VerbCollectionViewCell*>(collectionView->cellForItem(*indexPath).get());
    if (!cell)
        return;
    const auto forms = conjugationsForItem(*indexPath);
    if (!forms)
        return;
    printToConsole("Row " + std::to_string(indexPath->row) +
                   ", section: " + std::to_string(indexPath->section));
    for (int n = 1; n <= VerbCollectionViewCell::lineCount; ++n) {
        auto line = cell->line(n);
        if (line.audioButton && line.audioButton.get() == button && int(forms->forms.size()) >= n) {
            playConjugation(forms->forms[std::size_t(n - 1)], line.progressView);
            return;
        }
    }
}

void VerbDetailTableViewController::showLowVolumeHintIfDue() {
    const auto volume = kit::AudioSession::shared().outputVolume();
    if (!volume || *volume >= kLowVolume)
        return; // an unknown volume is no reason to interrupt
    auto& defaults = kit::UserDefaults::standard();
    const double now = kit::Clock::now();
    // With no time stored the hint is shown straight away. If the clock has been set back, the
    // difference is negative and the hint waits until the stored time is more than a day past.
    if (defaults.objectForKey(SettingsKeys::time_audio_warning) &&
        !(now - defaults.doubleForKey(SettingsKeys::time_audio_warning) > kSecondsBetweenVolumeHints))
        return;
    auto alert = kit::AlertController::make(std::nullopt, kit::localizedString("volume.low.warning"),
                                            kit::AlertController::Style::alert);
    alert->addAction(
        kit::AlertAction::make(kit::localizedString("common.ok"), kit::AlertAction::Style::cancel,
                               [](kit::AlertAction&) { printToConsole("Low volume hint closed"); }));
    present(alert, true);
    // The time stored is that of showing the hint, not of closing it, so a hint left open does not
    // push back the next one.
    defaults.setDouble(SettingsKeys::time_audio_warning, now);
    defaults.synchronize();
}

void VerbDetailTableViewController::playConjugation(const ConjugationPtr& conjugation,
                                                    std::shared_ptr<kit::ProgressRing> ring) {
    if (!selectedVerb) {
        printToConsole("It shouldn't be possible for the verb to be null when we reach here.");
        return;
    }
    if (!conjugation)
        return;
    // The hint does not hold up playback: the speech below starts whether or not the alert was
    // presented.
    showLowVolumeHintIfDue();
    auto& synthesizer = speechSynthesizer();
    // The old speech is stopped and its ring emptied before currentAudioProgress is replaced. In
    // the other order the old ring would be lost and stay partly filled, and the new one would be
    // reset instead.
    if (synthesizer.isSpeaking()) {
        synthesizer.stopSpeaking(kit::SpeechBoundary::immediate);
        if (currentAudioProgress)
            currentAudioProgress->setProgress(0);
    }
    currentAudioProgress = std::move(ring);

    auto utterance = kit::SpeechUtterance::make(spokenText(*conjugation));
    utterance->setVoice(kit::SpeechSynthesisVoice::voiceWithLanguage("fr"));
    // A speed of 0 or less falls back to 1, the default rate; a stored 0.5 gives half of it.
    const float speed = kit::UserDefaults::standard().floatForKey(SettingsKeys::audio_speed);
    utterance->setRate(kit::SpeechUtteranceDefaultSpeechRate * (speed > 0 ? speed : 1.0f));

    auto& session = kit::AudioSession::shared();
    auto report = [](const kit::Error& error) {
        printToConsole("Error: Could not set audio category: " + error.localizedDescription() + ", " +
                       kit::JSONSerialization::stringWithValue(kit::Value(error.userInfo())));
    };
    // Activation is tried only if the category was set, and each failure is printed. Neither stops
    // the playback, since both errors are caught before speak is called.
    try {
        session.setCategory(kit::AudioSessionCategory::playback);
        try {
            session.setActive(true);
        } catch (const kit::Error& error) {
            report(error);
        }
    } catch (const kit::Error& error) {
        report(error);
    }
    // The delegate is set before speaking starts, so that the first progress callback is not
    // missed.
    synthesizer.setDelegate(this);
    synthesizer.speak(utterance);
}

void VerbDetailTableViewController::speechSynthesizerDidCancel(kit::SpeechSynthesizer& synthesizer,
                                                               const kit::SpeechUtterancePtr&) {
    synthesizer.stopSpeaking(kit::SpeechBoundary::immediate);
    // The ring may be null here, as before the first playback, so each callback tests it.
    if (currentAudioProgress)
        currentAudioProgress->setProgress(0);
}

void VerbDetailTableViewController::speechSynthesizerDidFinish(kit::SpeechSynthesizer& synthesizer,
                                                               const kit::SpeechUtterancePtr&) {
    // The ring is filled at the end of the speech and emptied after the stop, which leaves the
    // line ready to be played again.
    if (currentAudioProgress)
        currentAudioProgress->setProgress(1);
    synthesizer.stopSpeaking(kit::SpeechBoundary::immediate);
    if (currentAudioProgress)
        currentAudioProgress->setProgress(0);
}

void VerbDetailTableViewController::speechSynthesizerWillSpeakRange(
    kit::SpeechSynthesizer&, kit::SpeechRange characterRange, const kit::SpeechUtterancePtr& utterance) {
    if (!currentAudioProgress || !utterance)
        return;
    // The length is counted in grapheme clusters, so a letter with a combining accent counts once.
    // It is taken from the utterance's own text, which includes the pronoun and any added " ou ".
    const float characters = float(kit::Unicode::graphemeClusterCount(utterance->speechString()));
    // The factor runs the ring slightly ahead of the spoken position: location 10 of 20 characters
    // gives 0.5 times 1.1, or 0.55. At location 0 the floor gives 0.1, so the ring shows a start
    // with the first word.
    const float progress =
        std::max(float(characterRange.location) / characters * kProgressFactor, kProgressFloor);
    currentAudioProgress->setProgress(progress);
}
