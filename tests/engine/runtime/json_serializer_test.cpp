#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/runtime/JsonSerializer.h"

using engine::JsonSerializer;

namespace sertest {

struct Item {
    int32_t id = 0;
    std::string name;
    ENGINE_SERIALIZABLE(Item, id, name);
};

class Basket {
public:
    bool paid = false;
    uint8_t small = 0;
    int64_t big = 0;
    double price = 0;
    std::optional<std::string> note;
    std::vector<Item> items;
    std::vector<double> weights;

private:
    int secret = 7;  // not marked: neither written nor read
public:
    int Secret() const { return secret; }
    ENGINE_SERIALIZABLE(Basket, paid, small, big, price, note, items, weights);
};

struct Plain {
    int id = 0;
};

}  // namespace sertest

static_assert(engine::Serializable<sertest::Basket>);
static_assert(!engine::Serializable<sertest::Plain>);

TEST(JsonSerializerTest, WritesMarkedFieldsInOrderAndReadsThemBack) {
    sertest::Basket b;
    b.paid = true;
    b.small = 255;
    b.big = -9007199254740993;
    b.price = 6.99;
    b.items = {{1, "a\"b"}, {2, "\xe4\xbd\xa0"}};
    b.weights = {0.1, 2};
    const std::string text = JsonSerializer::ToJson(b);
    EXPECT_EQ(text, R"({"paid":true,"small":255,"big":-9007199254740993,"price":6.99,"note":null,)"
                    R"("items":[{"id":1,"name":"a\"b"},{"id":2,"name":"你"}],"weights":[0.1,2.0]})");

    auto back = JsonSerializer::FromJson<sertest::Basket>(text);
    EXPECT_TRUE(back.paid);
    EXPECT_EQ(back.small, 255);
    EXPECT_EQ(back.big, -9007199254740993);
    EXPECT_EQ(back.price, 6.99);
    EXPECT_EQ(back.note, std::nullopt);
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(back.items[1].name, "\xe4\xbd\xa0");
    EXPECT_EQ(back.weights, (std::vector<double>{0.1, 2}));
}

TEST(JsonSerializerTest, ReadingKeepsFieldsWhoseMemberIsAbsentAndIgnoresUnknownMembers) {
    sertest::Basket b;
    b.price = 1.5;
    b.note = "kept";
    JsonSerializer::FromJsonOverwrite(R"({"big": 5, "unknown": [1, 2], "items": []})", b);
    EXPECT_EQ(b.big, 5);
    EXPECT_EQ(b.price, 1.5);
    EXPECT_EQ(b.note, std::optional<std::string>("kept"));
    EXPECT_EQ(b.Secret(), 7);
    JsonSerializer::FromJsonOverwrite(R"({"note": null})", b);
    EXPECT_EQ(b.note, std::nullopt);
}

TEST(JsonSerializerTest, ValuesThatDoNotFitTheirFieldRaiseNamingIt) {
    struct Case {
        const char* json;
        const char* field;  // expected in the message; empty for a parse error
    };
    const Case cases[] = {
        {"{not json", ""},
        {"[1]", "'Basket'"},
        {R"({"small": 256})", "'Basket.small'"},
        {R"({"small": -1})", "'Basket.small'"},
        {R"({"big": 1.5})", "'Basket.big'"},
        {R"({"big": "1"})", "'Basket.big'"},
        {R"({"paid": 1})", "'Basket.paid'"},
        {R"({"price": "6.99"})", "'Basket.price'"},
        {R"({"items": {}})", "'Basket.items'"},
        {R"({"items": [{"id": 1}, {"name": null}]})", "'Basket.items[1].name'"},
        {R"({"items": [{"id": 2147483648}]})", "'Basket.items[0].id'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            JsonSerializer::FromJson<sertest::Basket>(c.json);
            ADD_FAILURE() << "no error";
        } catch (const engine::ArgumentException& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
}
