#include "shell/StoryboardClasses.h"

#include "kit/storyboard/StoryboardRegistry.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/View.h"
#include "screens/HomeViewController.h"
#include "screens/VerbDetailTableViewController.h"

void registerStoryboardClasses() {
    auto& registry = kit::StoryboardRegistry::shared();
    registry.registerClass<HomeViewController>("HomeViewController")
        .outlet("searchPlaceholderView", &HomeViewController::searchPlaceholderView)
        .outlet("searchPlaceholderViewHeightConstraint",
                &HomeViewController::searchPlaceholderViewHeightConstraint)
        .outlet("tabBar", &HomeViewController::tabBar)
        .outlet("listTabBarItem", &HomeViewController::listTabBarItem)
        .outlet("favouritesTabBarItem", &HomeViewController::favouritesTabBarItem)
        .outlet("historyTabBarItem", &HomeViewController::historyTabBarItem)
        .outlet("contentView", &HomeViewController::contentView);
    registry.registerClass<VerbDetailTableViewController>("VerbDetailTableViewController")
        .outlet("selectVerbLabel", &VerbDetailTableViewController::selectVerbLabel);
}
