#include "shell/StoryboardClasses.h"

#include "kit/storyboard/StoryboardRegistry.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/View.h"
#include "screens/FavouritesTableViewCell.h"
#include "screens/FavouritesTableViewController.h"
#include "screens/HistoryTableViewController.h"
#include "screens/HomeViewController.h"
#include "screens/SearchResultsTableViewController.h"
#include "screens/VerbCollectionViewCell.h"
#include "screens/VerbCollectionViewHeader.h"
#include "screens/VerbDetailTableViewController.h"
#include "screens/VerbListTableViewController.h"
#include "settings/MoreAppsTableViewController.h"
#include "settings/NavigationDrawerTableTableViewController.h"
#include "settings/OptionsTableViewController.h"

void registerStoryboardClasses() {
    auto& registry = kit::StoryboardRegistry::shared();
    registry.registerClass<HomeViewController>("HomeViewController")
        .outlet("searchPlaceholderView", &HomeViewController::searchPlaceholderView)
        .outlet("searchPlaceholderViewHeightConstraint",
                &HomeViewController::searchPlaceholderViewHeightConstraint)
        .outlet("bannerViewPlaceholder", &HomeViewController::bannerViewPlaceholder)
        .outlet("contentViewBottomConstraint", &HomeViewController::contentViewBottomConstraint)
        .outlet("tabBar", &HomeViewController::tabBar)
        .outlet("listTabBarItem", &HomeViewController::listTabBarItem)
        .outlet("favouritesTabBarItem", &HomeViewController::favouritesTabBarItem)
        .outlet("historyTabBarItem", &HomeViewController::historyTabBarItem)
        .outlet("contentView", &HomeViewController::contentView);
    registry.registerClass<SearchResultsTableViewController>("SearchResultsTableViewController")
        .inherits("TableViewController");
    registry.registerClass<VerbListTableViewController>("VerbListTableViewController")
        .inherits("TableViewController");
    registry.registerClass<FavouritesTableViewController>("FavouritesTableViewController")
        .inherits("TableViewController");
    registry.registerClass<FavouritesTableViewCell>("FavouritesTableViewCell")
        .outlet("verbLabel", &FavouritesTableViewCell::verbLabel)
        .outlet("translationLabel", &FavouritesTableViewCell::translationLabel);
    registry.registerClass<HistoryTableViewController>("HistoryTableViewController")
        .inherits("TableViewController");
    registry.registerClass<VerbDetailTableViewController>("VerbDetailTableViewController")
        .outlet("selectVerbLabel", &VerbDetailTableViewController::selectVerbLabel)
        .outlet("verbTypeSegmentedControl", &VerbDetailTableViewController::verbTypeSegmentedControl)
        .outlet("tableView", &VerbDetailTableViewController::tableView)
        .outlet("collectionView", &VerbDetailTableViewController::collectionView)
        .outlet("exportBarButton", &VerbDetailTableViewController::exportBarButton)
        .outlet("favouriteBarButton", &VerbDetailTableViewController::favouriteBarButton)
        .outlet("toolbar", &VerbDetailTableViewController::toolbar)
        .outlet("toolbarHeightConstaint", &VerbDetailTableViewController::toolbarHeightConstaint)
        .outlet("bannerViewPlaceholder", &VerbDetailTableViewController::bannerViewPlaceholder)
        .outlet("contentViewBottomConstraint", &VerbDetailTableViewController::contentViewBottomConstraint)
        .outlet("bannerHeightConstraint", &VerbDetailTableViewController::bannerHeightConstraint)
        .action("toggleFavourite:", &VerbDetailTableViewController::toggleFavourite)
        .action("exportOptions:", &VerbDetailTableViewController::exportOptions)
        .action("selectVerbTypes:", &VerbDetailTableViewController::selectVerbTypes);
    {
        using Card = VerbCollectionViewCell;
        auto card =
            registry.registerClass<Card>("VerbCollectionViewCell").outlet("titleLabel", &Card::titleLabel);
        kit::Label* Card::*pronouns[] = {&Card::pronoun1Label, &Card::pronoun2Label, &Card::pronoun3Label,
                                         &Card::pronoun4Label, &Card::pronoun5Label, &Card::pronoun6Label};
        kit::Label* Card::*forms[] = {&Card::verb1Label, &Card::verb2Label, &Card::verb3Label,
                                      &Card::verb4Label, &Card::verb5Label, &Card::verb6Label};
        kit::LayoutConstraint* Card::*widths[] = {&Card::audio1WidthConstraint, &Card::audio2WidthConstraint,
                                                  &Card::audio3WidthConstraint, &Card::audio4WidthConstraint,
                                                  &Card::audio5WidthConstraint, &Card::audio6WidthConstraint};
        kit::LayoutConstraint* Card::*paddings[] = {
            &Card::audio1PaddingConstraint, &Card::audio2PaddingConstraint, &Card::audio3PaddingConstraint,
            &Card::audio4PaddingConstraint, &Card::audio5PaddingConstraint, &Card::audio6PaddingConstraint};
        kit::View* Card::*placeholders[] = {&Card::progressViewPlaceholder1, &Card::progressViewPlaceholder2,
                                            &Card::progressViewPlaceholder3, &Card::progressViewPlaceholder4,
                                            &Card::progressViewPlaceholder5, &Card::progressViewPlaceholder6};
        for (int i = 0; i < Card::lineCount; ++i) {
            const std::string n = std::to_string(i + 1);
            card.outlet("pronoun" + n + "Label", pronouns[i])
                .outlet("verb" + n + "Label", forms[i])
                .outlet("audio" + n + "WidthConstraint", widths[i])
                .outlet("audio" + n + "PaddingConstraint", paddings[i])
                .outlet("progressViewPlaceholder" + n, placeholders[i]);
        }
        registry.registerClass<VerbCollectionViewHeader>("VerbCollectionViewHeader")
            .outlet("titleLabel", &VerbCollectionViewHeader::titleLabel);
    }
    registry.registerClass<OptionsTableViewController>("OptionsTableViewController")
        .inherits("TableViewController")
        .outlet("openWebsiteButton", &OptionsTableViewController::openWebsiteButton)
        .outlet("iconImageView", &OptionsTableViewController::iconImageView)
        .outlet("titleLabel", &OptionsTableViewController::titleLabel)
        .outlet("copyrightLabel", &OptionsTableViewController::copyrightLabel)
        .outlet("emailSupportButton", &OptionsTableViewController::emailSupportButton)
        .action("openWebsite:", &OptionsTableViewController::openWebsite)
        .action("sendSupportEmail:", &OptionsTableViewController::sendSupportEmail)
        .action("switchToggled:", &OptionsTableViewController::switchToggled)
        .action("segmentChanged:", &OptionsTableViewController::segmentChanged);
    registry
        .registerClass<NavigationDrawerTableTableViewController>("NavigationDrawerTableTableViewController")
        .inherits("TableViewController");
    registry.registerClass<MoreAppsTableViewController>("MoreAppsTableViewController")
        .inherits("TableViewController");
}
