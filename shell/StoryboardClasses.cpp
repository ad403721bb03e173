/*
 * Ties the class, outlet and action names the storyboard uses to C++ types and members. One
 * function takes the shared registry and adds an entry for each screen or cell class, chaining its
 * outlets, its actions and the name of its base onto that entry. An outlet or action is a quoted
 * name paired with a pointer to member, so no screen has to exist yet: such a pointer only gains a
 * target once it is applied to an instance. Control comes here from main, before the application
 * is started.
 */
#include "shell/StoryboardClasses.h"

#include "kit/storyboard/StoryboardRegistry.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/View.h"
#include "screens/FavouritesTableViewCell.h"
#include "screens/FavouritesTableViewController.h"
#include "screens/HistoryTableViewController.h"
#include "screens/HomeViewController.h"
#include "screens/SearchResultsTableViewController.h"
#include "screens/VerbDetailTableViewController.h"
#include "screens/VerbListTableViewController.h"
#include "settings/MoreAppsTableViewController.h"
#include "settings/NavigationDrawerTableTableViewController.h"
#include "settings/OptionsTableViewController.h"

void registerStoryboardClasses() {
    // Held by reference so that the entries go into the shared registry and outlast this function.
    auto& registry = kit::StoryboardRegistry::shared();
    // The compiler checks the member after each ampersand but not the quoted name beside it.
    // Renaming tabBar and its pointer still builds when the string no longer fits the storyboard,
    // so the two have to be kept in step by hand. The members also have to be accessible to this
    // free function.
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
    // The base is given as text, and the entry adds no outlets or actions of its own.
    registry.registerClass<SearchResultsTableViewController>("SearchResultsTableViewController")
        .inherits("TableViewController");
    registry.registerClass<VerbListTableViewController>("VerbListTableViewController")
        .inherits("TableViewController");
    registry.registerClass<FavouritesTableViewController>("FavouritesTableViewController")
        .inherits("TableViewController");
    // The two labels belong to the cell, so they are registered here and not with the favourites
    // list.
    registry.registerClass<FavouritesTableViewCell>("FavouritesTableViewCell")
        .outlet("verbLabel", &FavouritesTableViewCell::verbLabel)
        .outlet("translationLabel", &FavouritesTableViewCell::translationLabel);
    registry.registerClass<HistoryTableViewController>("HistoryTableViewController")
        .inherits("TableViewController");
    registry.registerClass<VerbDetailTableViewController>("VerbDetailTableViewController")
        .outlet("selectVerbLabel", &VerbDetailTableViewController::selectVerbLabel);
    // The one entry with actions. The trailing colon is part of each action's name, in the style
    // of a selector that takes one argument, so "openWebsite" without it would be a different
    // name.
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
