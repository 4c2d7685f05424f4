#include "engine/item_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

TEST(ItemStore, InsertsErasesAndReplacesAsAVectorOfStringsWould) {
    engine::ItemStore store;
    Items model;
    auto both = [&](auto onStore, auto onModel) {
        onStore();
        onModel();
        ASSERT_EQ(store.toVector(), model);
    };
    both([&] { store.push_back("bravo"); }, [&] { model.push_back("bravo"); });
    both([&] { store.insert(0, "alpha"); }, [&] { model.insert(model.begin(), "alpha"); });
    both([&] { store.insert(2, ""); }, [&] { model.insert(model.end(), ""); });
    both([&] { store.insert(1, store[0]); }, [&] { model.insert(model.begin() + 1, "alpha"); });
    both([&] { store.replace(3, store[2]); }, [&] { model[3] = "bravo"; });
    both([&] { store.erase(0); }, [&] { model.erase(model.begin()); });
    EXPECT_EQ(store.find("bravo"), 1u);
    EXPECT_EQ(store.find("zulu"), store.size());
}

TEST(ItemStore, KeepsItsItemsThroughTheCompactionOfRemovedBytes) {
    engine::ItemStore store;
    Items model;
    for (int i = 0; i < 20000; ++i) {
        std::string text = "entry number " + std::to_string(i);
        store.push_back(text);
        model.push_back(text);
    }
    // Removing most of the items reclaims their bytes on the way; those left must not move.
    store.keepIf([](std::string_view t) { return t.back() == '7'; });
    std::erase_if(model, [](const std::string& t) { return t.back() != '7'; });
    ASSERT_EQ(store.toVector(), model);
    for (int i = 0; i < 1500; ++i) {
        store.erase(0);
        model.erase(model.begin());
    }
    EXPECT_EQ(store.toVector(), model);
}

TEST(ItemStore, SortsStablyByTheGivenOrder) {
    engine::ItemStore store(Items{"b2", "A1", "a3", "B4", "c5"});
    auto byFirstLetter = [](std::string_view a, std::string_view b) {
        return (a[0] | 0x20) < (b[0] | 0x20);
    };
    store.sort(byFirstLetter);
    EXPECT_EQ(store.toVector(), (Items{"A1", "a3", "b2", "B4", "c5"}));
}

}  // namespace
