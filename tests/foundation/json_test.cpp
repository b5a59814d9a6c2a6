/*
 * Pins the JSON tree: what the parser accepts, how deep it goes, how numbers and escapes are read,
 * and how values are then looked up. Structure is checked strictly while numbers and escapes are
 * read leniently, so both sides are tabled. Lookups on the wrong kind of value answer with a
 * neutral null instead of failing, which lets calls be chained. Object members keep their order
 * and duplicates, and several tests depend on that.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/json.h"

namespace quorvel {
namespace {

using namespace std::string_view_literals;

Json parsed(std::string_view text)
{
    // Text that is refused makes value() throw, which fails the calling test at once.
    return json_parse(text).value();
}

std::string nested_arrays(std::size_t depth, const std::string& core)
{
    return std::string(depth, '[') + core + std::string(depth, ']');
}

TEST(Json, ReadsEveryKindAndIgnoresWhatFollows)
{
    // The text after the closing brace is ignored, so JSON can be read from the start of a longer
    // page. Raw line breaks and bytes that are not valid UTF-8 pass through inside strings.
    const Json json = parsed(" {\"a\" :\t[true, false ,null,-2.5e1,\"x\\\"\n\xFF\", [ ],{\r\n}]}</script>");
    const Json& list = json["a"];
    ASSERT_EQ(list.items.size(), 7u);
    EXPECT_TRUE(list[0].is_bool() && list[0].boolean);
    EXPECT_TRUE(list[1].is_bool() && !list[1].boolean);
    EXPECT_TRUE(list[2].is_null());
    EXPECT_EQ(list[3].number, -25.0);
    EXPECT_EQ(list[4].text, "x\"\n\xFF");
    EXPECT_TRUE(list[5].is_array());
    EXPECT_TRUE(list[6].is_object());
}

TEST(Json, RefusesBrokenStructure)
{
    // A form feed is not accepted as white space, nor is a byte order mark at the start.
    for (std::string_view text : {"", " \n", "nul", "[truex]", "[1,]", "[1 2]", "[1", "[1}", "{,}", "{a:1}",
                                  R"({"a":1,})", R"({"a" 1})", R"({"a":})", R"({"a":1)", R"("open)",
                                  R"("open\")", R"("open\)", "\f1", "\xEF\xBB\xBF{}"})
        EXPECT_FALSE(json_parse(text)) << text;
}

TEST(Json, BoundsNesting)
{
    // Scalars take a level as well: 201 empty arrays fit, but around a number only 200 do. With an
    // object in between, 200 arrays already make 202 levels.
    EXPECT_TRUE(json_parse(nested_arrays(201, "")));
    EXPECT_FALSE(json_parse(nested_arrays(202, "")));
    EXPECT_TRUE(json_parse(nested_arrays(200, "1")));
    EXPECT_FALSE(json_parse(nested_arrays(201, "1")));
    EXPECT_FALSE(json_parse(nested_arrays(200, R"({"a":1})")));
}

TEST(Json, ReadsNumbersLoosely)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // The longest sensible start of a number counts and the rest of the run is skipped, so "1-2"
    // is 1 and "2e" is 2. With no usable start the value is 0.
    const std::pair<std::string, double> cases[] = {
        {"-", 0},      {"e", 0},   {"+-5", 0}, {"+5", 5},      {"007", 7},           {".5", 0.5},
        {"5.", 5},     {"1-2", 1}, {"2e", 2},  {"1.5.2", 1.5}, {"1e999", kInfinity}, {"-1E+999", -kInfinity},
        {"1e-999", 0},
    };
    for (const auto& [text, value] : cases) {
        const Json list = parsed("[" + text + "]");
        EXPECT_TRUE(list[0].is_number()) << text;
        EXPECT_EQ(list[0].number, value) << text;
    }
    // Minus zero compares equal to zero, so the sign has to be tested by itself.
    EXPECT_TRUE(std::signbit(parsed("-0").number));
}

TEST(Json, DecodesEscapes)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(\n\r\t\b\f\/\\\"\q)", "\n\r\t\b\f/\\\"q"},
        {R"(\u0041\u00e9\u20AC\u0000)", "Aé€\0"sv},
        {R"(\ud83d\ude00!)", "😀!"},
        {R"(\ud83d)", "\uFFFD"},
        {R"(\ude00)", "\uFFFD"},
        {R"(\ud83d\u0041)", "\uFFFD"
                            "A"},
        {R"(\ud83d\ud83d\ude00)", "\uFFFD😀"},
        {R"(\ud83d\ude0)", "\uFFFD"
                           "ude0"},
        {R"(\u41G1x)", "Ax"},
        {R"(\u12)", "u12"},
        {R"(end\)", R"(end\)"},
    };
    for (const auto& [body, text] : cases)
        EXPECT_EQ(json_unescape(body), text) << body;
}

TEST(Json, FollowsPathsThroughKeysAndIndices)
{
    const Json json = parsed(R"({"a":[{"b":1}],"a":2,"0":3,"":{"x":4}})");
    // The first of two equal keys wins. Leading zeros in an index and a slash at the end do no
    // harm, while a leading slash means an empty key.
    const std::pair<std::string_view, int> found[] = {{"a/0/b", 1}, {"a/00/b/", 1}, {"0", 3}, {"/x", 4}};
    for (const auto& [path, value] : found)
        EXPECT_EQ(json.at(path).integer(), value) << path;
    // The long index is 2 to the power 64, which must be refused and not wrap round to 0.
    for (std::string_view path : {"A", "a/1", "a/b", "a//b", "a/+0", "a/0x", "a/18446744073709551616", "0/0"})
        EXPECT_EQ(json_path(json, path), nullptr) << path;
    EXPECT_EQ(json_path(json, ""), &json);
}

TEST(Json, AnswersNeutralValuesForTheWrongShape)
{
    const Json json = parsed(R"({"count":7,"gone":null})");
    // Each step after "count" works on a neutral null, so the chain needs no checks in between.
    EXPECT_TRUE(json["count"]["deeper"][3].at("x/0").is_null());
    EXPECT_EQ(json["count"].text, "");
    EXPECT_TRUE(json[0].is_null());
    EXPECT_TRUE(json.has("gone"));
    EXPECT_FALSE(json.has("never"));
}

TEST(Json, ConvertsToIntegersWithoutOverflow)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // Fractions are cut towards zero and values out of range stop at the nearest limit. Strings
    // are read by their leading number, but booleans and arrays count as 0.
    const std::pair<std::string_view, std::int64_t> cases[] = {
        {"2.9", 2},     {"-2.9", -2}, {"9223372036854775808", kMax},       {"-1e999", kMin},
        {"true", 0},    {"[1]", 0},   {R"("99999999999999999999")", kMax}, {R"("\n -12px")", -12},
        {R"("px")", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parsed(text).integer(), value) << text;
    EXPECT_EQ(json_number(nullptr), 0);
}

TEST(Json, SearchesDepthFirstInDocumentOrder)
{
    const Json json = parsed(R"({"in":[{"id":1}],"id":{"id":2},"id":3})");
    EXPECT_EQ(json_number(json_find(json, "id")), 1);
    EXPECT_EQ(json_find(json, "other"), nullptr);

    // Starts with one entry to show that results are appended and the vector is not cleared.
    std::vector<const Json*> found{&json};
    json_find_all(json, "id", found);
    // The 2 is absent because a matching value is not searched further. The last match is reached
    // by position, since a lookup by key finds the first duplicate.
    EXPECT_EQ(found, (std::vector{&json, &json.at("in/0/id"), &json["id"], &json.members[2].value}));

    std::string keys;
    // A visitor that returns nothing sees the whole tree, including the "id" inside the matching
    // object. One that returns false stops the walk, and json_walk then returns false.
    EXPECT_TRUE(json_walk(json, [&](std::string_view key, const Json&) { keys += key; }));
    EXPECT_EQ(keys, "inidididid");
    EXPECT_FALSE(json_walk(json, [](std::string_view key, const Json&) { return key != "id"; }));
}

}  // namespace
}  // namespace quorvel
