/*
 * Checks the list of products and the store page address built from an entry. An entry is a map of
 * texts, from which storePageURL takes the slug and the number and joins them with the store
 * address, the region in lower case and the affiliate token; openStorePage hands the result to the
 * application's opener. Address and token come from the user defaults if set there. These
 * overrides, the region and the opener are shared by the whole process, so the fixture clears them
 * after each test.
 */
#include "kit/controllers/Application.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Locale.h"
#include "kit/foundation/UserDefaults.h"
#include "settings/ProductList.h"
#include "settings/ProductUpgrade.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct StorePageTest : ::testing::Test {
    void TearDown() override {
        // Uses nullopt and not an empty text, because an empty region is an override of its own,
        // as a case below shows.
        kit::Locale::setRegionCodeForTesting(std::nullopt);
        kit::UserDefaults::standard().removeObjectForKey("store_address");
        kit::UserDefaults::standard().removeObjectForKey("affiliate_token");
        kit::Application::shared().setURLOpenerForTesting({});
    }
};

// Only storedesc and appid show up in the expected addresses, as "one-app" and "id123456789".
const ProductList::Entry sample = {{"bundle", "com.example.one"},
                                   {"appid", "123456789"},
                                   {"storedesc", "one-app"},
                                   {"name", "One"},
                                   {"icon", "One"}};

} // namespace

TEST(ProductList, HoldsTwelveCompleteEntriesWithTheRunningAppAmongThem) {
    ProductList list;
    // Both checks must stop the test on failure, since the list is dereferenced from here on.
    ASSERT_TRUE(list.apps);
    ASSERT_EQ(list.apps->size(), 12u);
    std::set<std::string> bundles;
    for (const auto& entry : *list.apps) {
        for (const char* key : {"bundle", "appid", "storedesc", "name", "icon"}) {
            ASSERT_TRUE(entry.count(key)) << key;
            EXPECT_FALSE(entry.at(key).empty()) << key;
        }
        // No position found means that the number consists of digits alone; the loop above has
        // already ruled out an empty text.
        EXPECT_EQ(entry.at("appid").find_first_not_of("0123456789"), std::string::npos);
        EXPECT_TRUE(ProductUpgrade::storePageURL(entry)) << entry.at("name");
        bundles.insert(entry.at("bundle"));
    }
    // A set drops duplicates, so 12 names left from 12 entries means that no bundle is listed
    // twice.
    EXPECT_EQ(bundles.size(), 12u);
    EXPECT_TRUE(bundles.count(kit::Bundle::main().bundleIdentifier()));
    // Built afresh, always the same order.
    ProductList again;
    EXPECT_EQ(*again.apps, *list.apps);
}

TEST_F(StorePageTest, JoinsStoreCountrySlugIdAndToken) {
    struct Case {
        std::string region;
        std::string expected;
    };
    // "FR" becomes "fr" in the path, while an empty region leaves its place empty, hence the two
    // slashes in a row.
    for (const auto& c :
         std::vector<Case>{{"FR", "https://apps.apple.com/fr/app/one-app/id123456789?mt=8&uo=4&at=1010lq"},
                           {"", "https://apps.apple.com//app/one-app/id123456789?mt=8&uo=4&at=1010lq"}}) {
        kit::Locale::setRegionCodeForTesting(c.region);
        auto url = ProductUpgrade::storePageURL(sample);
        ASSERT_TRUE(url) << c.region;
        EXPECT_EQ(url->absoluteString(), c.expected);
    }
}

TEST_F(StorePageTest, SettingsOverrideThePackageDefaultsAndTheOpenerGetsThePage) {
    kit::Locale::setRegionCodeForTesting("DE");
    kit::UserDefaults::standard().setString("store_address", "https://store.example/");
    kit::UserDefaults::standard().setString("affiliate_token", "abcdef");
    std::vector<std::string> opened;
    kit::Application::shared().setURLOpenerForTesting([&](const kit::URL& url) {
        opened.push_back(url.absoluteString());
        return true;
    });
    ProductUpgrade().openStorePage(sample);
    // Guards the index on the next line in case the opener was not called.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://store.example/de/app/one-app/id123456789?mt=8&uo=4&at=abcdef");

    // An address that does not parse opens nothing.
    kit::UserDefaults::standard().setString("store_address", "not a url at all ");
    ProductUpgrade().openStorePage(sample);
    EXPECT_EQ(opened.size(), 1u);
    // Nor does one that is not a web page.
    kit::UserDefaults::standard().setString("store_address", "file:///usr/bin/");
    // This address gives no page at all, so it is turned down before the opener is involved.
    EXPECT_EQ(ProductUpgrade::storePageURL(sample), std::nullopt);
    ProductUpgrade().openStorePage(sample);
    EXPECT_EQ(opened.size(), 1u);
}
