/*
 * Checks at compile time which purchase record types the engine's serializer accepts, then writes
 * a collection of confirmations to JSON and reads it back.
 */
#include <gtest/gtest.h>

#include "Plugins/GooglePlay/ConfirmData.h"
#include "Plugins/GooglePlay/ConfirmDataCollection.h"
#include "Plugins/GooglePlay/ProductData.h"
#include "engine/runtime/JsonSerializer.h"

static_assert(engine::Serializable<ConfirmData>);
static_assert(engine::Serializable<ConfirmDataCollection>);
static_assert(!engine::Serializable<ProductData>);

TEST(PurchaseRecordsTest, ConfirmationsGoThroughTheSerializerFieldByField) {
    EXPECT_EQ(engine::JsonSerializer::ToJson(ConfirmDataCollection{}), R"({"items":[]})");

    ConfirmDataCollection collection;
    collection.items.push_back(ConfirmData{7, "gems_60", "GPA.1"});
    // A default record is written out with 0 and empty strings, not skipped, so the list keeps its
    // length and positions on the way back. The text comparison also fixes key names and their
    // order.
    collection.items.push_back(ConfirmData{});
    const std::string text = engine::JsonSerializer::ToJson(collection);
    EXPECT_EQ(text, R"({"items":[{"id":7,"productId":"gems_60","transactionId":"GPA.1"},)"
                    R"({"id":0,"productId":"","transactionId":""}]})");
    const auto back = engine::JsonSerializer::FromJson<ConfirmDataCollection>(text);
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(back.items[0].id, 7);
    EXPECT_EQ(back.items[0].productId, "gems_60");
    EXPECT_EQ(back.items[0].transactionId, "GPA.1");
    EXPECT_EQ(back.items[1].productId, "");
}
