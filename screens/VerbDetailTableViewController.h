#pragma once

#include "kit/controllers/ViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/media/SpeechSynthesizer.h"
#include "kit/media/SpeechSynthesizerDelegate.h"
#include "kit/ui/lists/CollectionView.h"
#include "kit/ui/lists/TableView.h"
#include "store/Verb.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit {
class BarButtonItem;
class Button;
class Control;
class DatabaseQueue;
class Label;
class LayoutConstraint;
class ProgressRing;
class SegmentedControl;
class Toolbar;
class View;
} // namespace kit

// The conjugation screen: one verb, handed over with the queue before the view loads, shown
// mood by mood as a table (a narrow window) and as cards (a wide one; the storyboard shows
// one or the other, both are always fed from the same Verb), every form with a play button
// in a progress ring; a favourite button and an export button. Without a verb it shows the
// "select" hint.
class VerbDetailTableViewController : public kit::ViewController,
                                      public kit::TableViewDataSource,
                                      public kit::TableViewDelegate,
                                      public kit::CollectionViewDataSource,
                                      public kit::CollectionViewDelegateFlowLayout,
                                      public kit::SpeechSynthesizerDelegate {
public:
    VerbDetailTableViewController();
    ~VerbDetailTableViewController() override;

    kit::SegmentedControl* verbTypeSegmentedControl = nullptr;
    kit::TableView* tableView = nullptr;
    kit::CollectionView* collectionView = nullptr;
    kit::BarButtonItem* exportBarButton = nullptr;
    kit::BarButtonItem* favouriteBarButton = nullptr;
    kit::Toolbar* toolbar = nullptr;
    kit::LayoutConstraint* toolbarHeightConstaint = nullptr;
    std::optional<double> defaultToolbarHeight;
    kit::Label* selectVerbLabel = nullptr;
    kit::View* bannerViewPlaceholder = nullptr;
    kit::LayoutConstraint* contentViewBottomConstraint = nullptr;
    kit::LayoutConstraint* bannerHeightConstraint = nullptr;
    std::shared_ptr<kit::DatabaseQueue> queue;
    std::shared_ptr<Verb> selectedVerb;
    // Made the first time it is asked for, kept for the life of the screen.
    kit::SpeechSynthesizer& speechSynthesizer();
    bool hasSpeechSynthesizer() const { return speechSynthesizer_ != nullptr; }
    std::shared_ptr<kit::ProgressRing> currentAudioProgress;
    bool isPeeking = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void updateFavouriteButton();
    void verbFavouriteToggled(const kit::Notification& notification);
    // Counts the view, loads the verb's forms, records it in the history, posts "VerbViewed".
    void loadSelectedVerb();
    std::shared_ptr<kit::TableViewCell> cellForConjugationRow(kit::TableView& table,
                                                              const kit::IndexPath& indexPath);
    std::shared_ptr<kit::CollectionViewCell> cellForConjugationItem(kit::CollectionView& collection,
                                                                    const kit::IndexPath& indexPath);
    // A card's forms and caption; nothing without a verb or where the item names no tense.
    struct TenseForms {
        std::vector<ConjugationPtr> forms;
        std::string caption;
    };
    std::optional<TenseForms> conjugationsForItem(const kit::IndexPath& indexPath) const;
    void playConjugation(const ConjugationPtr& conjugation, std::shared_ptr<kit::ProgressRing> ring);
    // The form of a table row; null for the verb row and wherever the row names no form.
    ConjugationPtr conjugationForRow(const kit::IndexPath& indexPath) const;
    void toggleSelectedVerbFavourite();
    void refreshConjugations();

    // Actions: the storyboard's buttons and selector, and the play buttons made here.
    void toggleFavourite(std::any sender);
    void exportOptions(std::any sender);
    void selectVerbTypes(std::any sender);
    void accessoryButtonTapped(kit::Control* button);
    void collectionViewAudioTapped(kit::Control* button);

    // The play control of one card line: a ring with its button inside.
    std::pair<std::shared_ptr<kit::ProgressRing>, std::shared_ptr<kit::Button>>
    makeAudioButton(std::function<void(kit::Control*)> action);

    // What is spoken for a form: the pronoun ("/" read as " ou ") and the form, joined by a
    // space unless the pronoun ends with an ASCII apostrophe.
    static std::string spokenText(const Conjugation& conjugation);
    // "french (translation)", as the table's first row and the cards' header show the verb.
    static std::string verbLine(const Verb& verb);

    // The table.
    int numberOfSections(kit::TableView& table) override;
    int numberOfRows(kit::TableView& table, int section) override;
    std::optional<std::string> titleForHeader(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& table,
                                                   const kit::IndexPath& indexPath) override;
    void accessoryButtonTapped(kit::TableView& table, const kit::IndexPath& indexPath) override;

    // The cards.
    int numberOfItems(kit::CollectionView& collection, int section) override;
    std::shared_ptr<kit::CollectionViewCell> cellForItem(kit::CollectionView& collection,
                                                         const kit::IndexPath& indexPath) override;
    std::shared_ptr<kit::CollectionReusableView>
    viewForSupplementaryElement(kit::CollectionView& collection, const std::string& kind,
                                const kit::IndexPath& indexPath) override;
    std::optional<kit::Size> sizeForItem(kit::CollectionView&, kit::CollectionViewFlowLayout&,
                                         const kit::IndexPath&) override;
    std::optional<kit::EdgeInsets> insetForSection(kit::CollectionView&, kit::CollectionViewFlowLayout&,
                                                   int) override;
    std::optional<double> minimumLineSpacingForSection(kit::CollectionView&, kit::CollectionViewFlowLayout&,
                                                       int) override;

    // Speech.
    void speechSynthesizerDidCancel(kit::SpeechSynthesizer& synthesizer,
                                    const kit::SpeechUtterancePtr& utterance) override;
    void speechSynthesizerDidFinish(kit::SpeechSynthesizer& synthesizer,
                                    const kit::SpeechUtterancePtr& utterance) override;
    void speechSynthesizerWillSpeakRange(kit::SpeechSynthesizer& synthesizer, kit::SpeechRange characterRange,
                                         const kit::SpeechUtterancePtr& utterance) override;

private:
    void requestStoreReview();
    // What the table's section count and the cards' item count both do first.
    void showVerbPresence();
    void showLowVolumeHintIfDue();
    void addKeyCommands();

    std::unique_ptr<kit::SpeechSynthesizer> speechSynthesizer_;
    std::vector<kit::NotificationCenter::Token> observers_;
};
