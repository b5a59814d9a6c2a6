/*
 * Pins how single values are picked out of JSON text by scanning, without building a tree. The
 * text may be cut short or hold the key's name as a value, and the tables fix what each scanner
 * then answers. Missing strings and objects come back empty, missing numbers as 0 and missing
 * flags as false. The scanners differ in how they look for the key, so a result for one does not
 * carry over to another.
 */
#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include "foundation/json_scanners.h"

namespace quorvel {
namespace {

using TextCase = std::pair<std::string_view, std::string_view>;

TEST(JsonScanners, ReadAStringUnderTheFirstPlausibleKey)
{
    // A "k" that is itself a value is passed over, because no colon follows it. The first real key
    // decides: if it holds a number, a later string is not used. A string that is cut short yields
    // what is there, with the lone backslash kept.
    const TextCase cases[] = {
        {R"({"k" : "a\"\n\ud83d\ude00","z":"b"})", "a\"\n😀"},
        {R"({"type":"k","list":["k"],"x":"no", "k":"yes"})", "yes"},
        {R"({"kk":"no","k":"yes"})", "yes"},
        {R"("k":"at the start")", "at the start"},
        {R"({"k":1,"k":"later"})", ""},
        {R"({"k":"cut short\)", R"(cut short\)"},
        {R"({"k": )", ""},
        {R"({"k")", ""},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(json_str_field(text, "k"), value) << text;
}

TEST(JsonScanners, ReadAnIntegerAfterTheFirstOccurrence)
{
    // This scanner takes the first "k" even where it is a value and reads after the next colon,
    // hence 1 from "z". Reading also stops after a limited number of characters: the leading zeros
    // use them up, so 123 comes out as 12.
    const std::pair<std::string_view, std::int64_t> cases[] = {
        {"{\"k\" :\f -7.9}", -7},
        {R"({"k":"7"})", 0},
        {R"({"z":7})", 0},
        {R"({"type":"k","z":1,"k":2})", 1},
        {R"({"k":0000000000000000000000123})", 12},
        {R"({"k":9999999999999999999999999})", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(json_int_field(text, "k"), value) << text;
}

TEST(JsonScanners, TakeOnlyTheLiteralTrueAsTrue)
{
    EXPECT_TRUE(json_bool_field("{\"k\":\n\v true}", "k"));
    for (std::string_view text : {R"({"k":"true"})", R"({"k":false})", R"({"k":1})", R"({"k":tru)", "true"})
        EXPECT_FALSE(json_bool_field(text, "k")) << text;
}

TEST(JsonScanners, CutOutAnObjectWithItsBracesMatched)
{
    // Braces inside strings do not count towards the matching, and an object that is never closed
    // gives an empty result.
    const TextCase cases[] = {
        {R"({"k": {"a":{"b":"}\"}"}},"z":{}})", R"({"a":{"b":"}\"}"}})"},
        {R"({"k":[{}],"k":{}})", ""},
        {R"({"k":{"a":{})", ""},
        {R"({"k":{"a":"})", ""},
    };
    for (const auto& [text, object] : cases)
        EXPECT_EQ(json_object_after_key(text, "k"), object) << text;
}

TEST(JsonScanners, CutOutTheLeadingObjectsOfTheFirstArray)
{
    // Unlike the string scanner, this one passes over a "k" that holds a number and goes on to a
    // later array. An empty array does end the search. Collecting stops at the first element that
    // is not a complete object.
    const std::pair<std::string_view, std::vector<std::string>> cases[] = {
        {"{\"k\" : [{},\n {\"a\":\"]}\"} ,{}]}", {"{}", R"({"a":"]}"})", "{}"}},
        {R"({"type":"k","x":[{"no":0}],"k":5,"k":[{}]})", {"{}"}},
        {R"({"k":[{},1,{}]})", {"{}"}},
        {R"({"k":[{},{"cut":)", {"{}"}},
        {R"({"k":[],"k":[{}]})", {}},
        {R"({"k":)", {}},
    };
    for (const auto& [text, objects] : cases)
        EXPECT_EQ(json_object_array_after_key(text, "k"), objects) << text;
}

TEST(JsonScanners, BlankOutNestedValues)
{
    // Blanking the nested parts leaves the outer "id" as the one a key scan can find. An unclosed
    // nested value becomes null too, and the missing end is not added.
    const TextCase cases[] = {
        {R"({"a": {"id":["}"]}, "b":[1,{}],"s":"{\"","id":3})", R"({"a": null, "b":null,"s":"{\"","id":3})"},
        {"[[],1]", "[null,1]"},
        {R"({"a":"cut\)", R"({"a":"cut\)"},
        {R"({"a":{"b":"cut)", R"({"a":null)"},
    };
    for (const auto& [text, top] : cases)
        EXPECT_EQ(json_top_level(text), top) << text;
}

}  // namespace
}  // namespace quorvel
