// The engine's serializer for records marked serializable: it writes and reads them field by
// field as JSON objects, one member per marked field, named like the field, in the order marked.
//
//   struct ConfirmData {
//       int32_t id = 0;
//       std::string productId;
//       ENGINE_SERIALIZABLE(ConfirmData, id, productId);
//   };
//   std::string text = engine::JsonSerializer::ToJson(data);      // {"id":0,"productId":""}
//   auto copy = engine::JsonSerializer::FromJson<ConfirmData>(text);
//
// Field types: bool, integers, float and double, std::string, std::optional of one of these
// (none is null), std::vector of one of these (a JSON array), and other serializable records
// (nested objects). A record that is not marked cannot be serialized: that is a compile error.
//
// Reading starts from the record as it is (FromJson: a default-constructed one) and overwrites
// the fields whose member is present; members that name no field are ignored. Text that is not
// a JSON object, and a member whose value does not fit its field (another JSON type, an integer
// out of the field's range, a fraction for an integer field, null for a field that is not
// optional), raise ArgumentException naming the record and the field; the record is then left
// partly read (FromJson gives nothing). Numbers are written and read the same way in every
// locale. Plain functions; any thread.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Exceptions.h"
#include "engine/core/TypeName.h"

namespace engine {

template <class T>
concept Serializable = requires { T::EngineSerializedFields(); };

namespace serializer_detail {

using Json = nlohmann::ordered_json;

template <class Record, class Value>
struct Field {
    const char* name;
    Value Record::*member;
};

template <class Record, class Value>
constexpr Field<Record, Value> MakeField(const char* name, Value Record::*member) {
    return {name, member};
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

[[noreturn]] inline void Mismatch(const std::string& path, const char* expected) {
    throw ArgumentException("JSON value of '" + path + "' does not fit the field: expected " + expected);
}

template <class V>
Json Write(const V& value);

template <Serializable R>
Json WriteRecord(const R& record) {
    Json out = Json::object();
    std::apply([&](const auto&... field) { ((out[field.name] = Write(record.*(field.member))), ...); },
               R::EngineSerializedFields());
    return out;
}

template <class V>
Json Write(const V& value) {
    if constexpr (std::is_same_v<V, bool> || std::is_arithmetic_v<V> || std::is_same_v<V, std::string>) {
        return Json(value);
    } else if constexpr (IsOptional<V>::value) {
        return value ? Write(*value) : Json(nullptr);
    } else if constexpr (IsVector<V>::value) {
        Json out = Json::array();
        for (const auto& item : value) out.push_back(Write(item));
        return out;
    } else if constexpr (Serializable<V>) {
        return WriteRecord(value);
    } else {
        static_assert(sizeof(V) == 0, "this field type is not serializable");
    }
}

template <class V>
void Read(const Json& json, V& out, const std::string& path);

template <Serializable R>
void ReadRecord(const Json& json, R& record, const std::string& path) {
    if (!json.is_object()) Mismatch(path, "an object");
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    auto it = json.find(field.name);
                    if (it != json.end()) Read(*it, record.*(field.member), path + "." + field.name);
                }(),
                ...);
        },
        R::EngineSerializedFields());
}

template <class V>
void Read(const Json& json, V& out, const std::string& path) {
    if constexpr (std::is_same_v<V, bool>) {
        if (!json.is_boolean()) Mismatch(path, "true or false");
        out = json.get<bool>();
    } else if constexpr (std::is_integral_v<V>) {
        if (json.is_number_unsigned()) {
            const auto v = json.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<V>::max())) Mismatch(path, "an integer in range");
            out = static_cast<V>(v);
        } else if (json.is_number_integer()) {
            const auto v = json.get<int64_t>();
            if constexpr (std::is_unsigned_v<V>) {
                if (v < 0) Mismatch(path, "an integer in range");
                if (static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<V>::max()))
                    Mismatch(path, "an integer in range");
            } else {
                if (v < std::numeric_limits<V>::min() || v > std::numeric_limits<V>::max())
                    Mismatch(path, "an integer in range");
            }
            out = static_cast<V>(v);
        } else {
            Mismatch(path, "an integer");
        }
    } else if constexpr (std::is_floating_point_v<V>) {
        if (!json.is_number()) Mismatch(path, "a number");
        out = json.get<V>();
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (!json.is_string()) Mismatch(path, "a string");
        out = json.get<std::string>();
    } else if constexpr (IsOptional<V>::value) {
        if (json.is_null()) {
            out.reset();
        } else {
            typename V::value_type value{};
            Read(json, value, path);
            out = std::move(value);
        }
    } else if constexpr (IsVector<V>::value) {
        if (!json.is_array()) Mismatch(path, "an array");
        V items;
        items.reserve(json.size());
        for (size_t i = 0; i < json.size(); ++i) {
            typename V::value_type item{};
            Read(json[i], item, path + "[" + std::to_string(i) + "]");
            items.push_back(std::move(item));
        }
        out = std::move(items);
    } else if constexpr (Serializable<V>) {
        ReadRecord(json, out, path);
    } else {
        static_assert(sizeof(V) == 0, "this field type is not serializable");
    }
}

}  // namespace serializer_detail

class JsonSerializer {
public:
    template <Serializable T>
    static std::string ToJson(const T& record, bool prettyPrint = false) {
        return serializer_detail::WriteRecord(record).dump(prettyPrint ? 4 : -1, ' ', false,
                                                            nlohmann::json::error_handler_t::replace);
    }

    template <Serializable T>
    static T FromJson(std::string_view json) {
        T record{};
        FromJsonOverwrite(json, record);
        return record;
    }

    template <Serializable T>
    static void FromJsonOverwrite(std::string_view json, T& record) {
        auto parsed = serializer_detail::Json::parse(json, nullptr, false);
        if (parsed.is_discarded()) throw ArgumentException("JSON parse error: the text is not valid JSON");
        serializer_detail::ReadRecord(parsed, record, TypeShortName(typeid(T)));
    }
};

}  // namespace engine

#define ENGINE_SERIALIZER_PARENS ()
#define ENGINE_SERIALIZER_EXPAND(...) \
    ENGINE_SERIALIZER_EXPAND3(ENGINE_SERIALIZER_EXPAND3(ENGINE_SERIALIZER_EXPAND3(ENGINE_SERIALIZER_EXPAND3(__VA_ARGS__))))
#define ENGINE_SERIALIZER_EXPAND3(...) \
    ENGINE_SERIALIZER_EXPAND2(ENGINE_SERIALIZER_EXPAND2(ENGINE_SERIALIZER_EXPAND2(ENGINE_SERIALIZER_EXPAND2(__VA_ARGS__))))
#define ENGINE_SERIALIZER_EXPAND2(...) \
    ENGINE_SERIALIZER_EXPAND1(ENGINE_SERIALIZER_EXPAND1(ENGINE_SERIALIZER_EXPAND1(ENGINE_SERIALIZER_EXPAND1(__VA_ARGS__))))
#define ENGINE_SERIALIZER_EXPAND1(...) __VA_ARGS__
#define ENGINE_SERIALIZER_FOR_EACH(macro, ctx, ...) \
    __VA_OPT__(ENGINE_SERIALIZER_EXPAND(ENGINE_SERIALIZER_FOR_EACH_HELPER(macro, ctx, __VA_ARGS__)))
#define ENGINE_SERIALIZER_FOR_EACH_HELPER(macro, ctx, first, ...) \
    macro(ctx, first) __VA_OPT__(, ENGINE_SERIALIZER_FOR_EACH_AGAIN ENGINE_SERIALIZER_PARENS(macro, ctx, __VA_ARGS__))
#define ENGINE_SERIALIZER_FOR_EACH_AGAIN() ENGINE_SERIALIZER_FOR_EACH_HELPER
#define ENGINE_SERIALIZER_FIELD(Type, name) ::engine::serializer_detail::MakeField(#name, &Type::name)

// In the body of a record: marks it serializable with the listed fields, in that order.
#define ENGINE_SERIALIZABLE(Type, ...)                                                          \
    static auto EngineSerializedFields() {                                                      \
        return std::make_tuple(ENGINE_SERIALIZER_FOR_EACH(ENGINE_SERIALIZER_FIELD, Type, __VA_ARGS__)); \
    }                                                                                           \
    using EngineSerializedRecord = Type
