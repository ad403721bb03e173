/*
 * Draws the drawer's header and rows, and passes a chosen row on to the delegate. One table, rows,
 * ties each row's icon and caption to the delegate method it asks for, and both the cells and the
 * selection index it by row number. The gradient lies in the table's background view, so the
 * header and the cells are made clear to let it through. A choice runs in two steps: the drawer is
 * dismissed first, and the delegate is called from the completion.
 */
#include "settings/NavigationDrawerTableTableViewController.h"

#include "kit/controllers/SideMenuNavigationController.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/ui/GradientLayer.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <iostream>

namespace {

// What a row shows and what it asks for; request is a pointer to a member function, called on
// whichever delegate is set when the row is chosen.
struct Row {
    const char* icon;
    const char* caption;
    void (HomeViewControllerDelegate::*request)();
};
// The order here is the order on screen. numberOfRows in the header returns its own literal 4, so
// a fifth entry appears only when that number is raised too.
constexpr Row rows[] = {{"IconSettings", "options.button", &HomeViewControllerDelegate::showOptions},
                        {"IconMoreApps", "moreapps", &HomeViewControllerDelegate::showMoreApps},
                        {"IconContact", "contact", &HomeViewControllerDelegate::contactSupport},
                        {"IconPrivacy", "privacy", &HomeViewControllerDelegate::openPrivacyPolicy}};
constexpr int rowCount = int(std::size(rows));

} // namespace

void NavigationDrawerTableTableViewController::viewDidLoad() {
    kit::TableViewController::viewDidLoad();
    auto header = tableView->tableHeaderView();
    auto* image = header ? dynamic_cast<kit::ImageView*>(header->viewWithTag(100)) : nullptr;
    auto* label = header ? dynamic_cast<kit::Label*>(header->viewWithTag(101)) : nullptr;
    if (image && label) {
        // Made only when the header has both tagged views; viewDidLayoutSubviews therefore tests
        // the pointer before it resizes the layer.
        gradient_ = std::make_shared<kit::GradientLayer>();
        gradient_->setColors({*kit::Color::named("FrenchSecondary"), *kit::Color::named("FrenchPrimary")});
        gradient_->setStartPoint({0, 0});
        gradient_->setEndPoint({1, 0.5});
        gradient_->setFrame(view()->bounds());
        header->setBackgroundColor(kit::Color::clear());
        image->setImage(kit::Image::named("HelpFrench"));
        image->layer().setCornerRadius(5);
        image->layer().setBorderWidth(1);
        image->layer().setBorderColor(kit::Color::lightText());
        image->setClipsToBounds(true);
        auto background = std::make_shared<kit::View>();
        background->layer().insertSublayer(gradient_, 0);
        tableView->setBackgroundView(background);
        label->setText(kit::localizedString("verb.list.full"));
        tableView->setScrollEnabled(false);
    }
    tableView->setTableFooterView(std::make_shared<kit::View>());
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true, false);
}

void NavigationDrawerTableTableViewController::viewDidLayoutSubviews() {
    kit::TableViewController::viewDidLayoutSubviews();
    // A desktop window can be taller than the drawer was when it loaded: the gradient follows.
    if (gradient_)
        gradient_->setFrame(view()->bounds());
}

std::shared_ptr<kit::TableViewCell>
NavigationDrawerTableTableViewController::cellForRow(kit::TableView& table, const kit::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("Cell", indexPath);
    auto* image = dynamic_cast<kit::ImageView*>(cell->viewWithTag(101));
    auto* label = dynamic_cast<kit::Label*>(cell->viewWithTag(102));
    if (!image || !label) {
        std::cout << "Unable to find components in tabcel view cell" << std::endl;
        return cell;
    }
    cell->setBackgroundColor(kit::Color::clear());
    label->setTextColor(kit::Color::white());
    label->setAdjustsFontSizeToFitWidth(true);
    image->setTintColor(kit::Color::white());
    if (indexPath.row >= 0 && indexPath.row < rowCount) {
        const Row& row = rows[indexPath.row];
        auto icon = kit::Image::named(row.icon);
        // As a template the icon keeps only its shape and takes the white tint set above.
        image->setImage(icon ? icon->withRenderingMode(kit::Image::RenderingMode::AlwaysTemplate) : nullptr);
        label->setText(kit::localizedString(row.caption));
    } else {
        // A row outside the table is blanked, so a reused cell does not show another row's icon
        // and caption.
        image->setImage(nullptr);
        label->setText("");
    }
    return cell;
}

void NavigationDrawerTableTableViewController::didSelectRow(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    auto* drawer = dynamic_cast<kit::SideMenuNavigationController*>(navigationController());
    if (!drawer) {
        std::cout << "Unable to get navigation controller" << std::endl;
        return;
    }
    // Guards the index into rows below; with four entries, rows 0 to 3 pass.
    if (indexPath.row < 0 || indexPath.row >= rowCount) {
        std::cout << "Navigation option not available" << std::endl;
        return;
    }
    if (!delegate)
        return;
    // The closure copies the shared pointer and the request and does not capture this, so the call
    // still works if the drawer is destroyed by the time it has closed.
    drawer->dismiss(
        true, [delegate = delegate, request = rows[indexPath.row].request] { ((*delegate).*request)(); });
}
