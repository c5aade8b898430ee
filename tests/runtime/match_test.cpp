/*
 * Checks the byte-wise wildcard matcher three ways. A table gives hand-picked patterns with
 * expected results with and without case folding. A thousand random short patterns are compared
 * against std::regex built from the same pattern. Long inputs check the matcher against deep
 * recursion and combinatorial backtracking. Per the table, the pattern must cover the whole text,
 * '*' takes any run of bytes, '+' at least one, '?' exactly one, and a '?' straight after '*' or
 * '+' makes that star shortest-first rather than demanding one more byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

#include "runtime/match.h"

namespace {

using jsfx::wildcard_match;
using namespace std::string_view_literals;

TEST(WildcardMatch, Table) {
    struct Case {
        std::string_view pattern, text;
        // match is the expected result with case folding off, matchi with it on; in the rows where
        // they differ, letter case is the only difference.
        bool match, matchi;
    };
    const Case cases[] = {
        {"a*c", "abbbc", true, true},
        {"a*c", "ac", true, true},
        {"a+c", "ac", false, false},
        {"a+c", "abc", true, true},
        {"A?C", "abc", false, true},
        {"a?c", "ac", false, false},
        {"abc", "abc", true, true},
        {"abc", "abcd", false, false},  // the whole text must match
        {"abcd", "abc", false, false},
        {"*", "", true, true},
        {"+", "", false, false},
        {"+", "x", true, true},
        {"", "", true, true},
        {"", "a", false, false},
        {"a*", "a", true, true},
        {"a+", "a", false, false},
        {"*?", "", true, true},  // shortest-first star, not star then '?'
        {"a*?", "a", true, true},
        {"a*?c", "abcbc", true, true},
        {"+?", "", false, false},
        {"+?b", "ab", true, true},
        {"*??", "", false, false},  // shortest-first star, then one byte
        {"*??", "x", true, true},
        {"x?", "x?", true, true},  // '?' after a plain byte is a wildcard
        {"*.txt", "notes.TXT", false, true},
        {"*a*b*c*", "xxaxxbxxcxx", true, true},
        {"*a*b*c*", "xxcxxbxxaxx", false, false},
        {"a\0*"sv, "a\0bc"sv, true, true},  // zero bytes are ordinary bytes
        {"[*]", "[x]", true, true},
        {"\xc9", "\xe9", false, false},  // only ASCII letters fold
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wildcard_match(c.pattern, c.text, false), c.match)
            << "'" << c.pattern << "' vs '" << c.text << "'";
        EXPECT_EQ(wildcard_match(c.pattern, c.text, true), c.matchi)
            << "'" << c.pattern << "' vs '" << c.text << "' ignoring case";
    }
}

// The same language as a regular expression, built independently of the matcher.
std::regex to_regex(std::string_view pattern, bool ignore_case) {
    std::string re;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '*' || c == '+') {
            // [\s\S] matches any character, newline included, which '.' in ECMAScript would not. A
            // trailing '?' only makes the quantifier lazy, and regex_match, anchored at both ends,
            // accepts the same texts either way, so the oracle checks that '*?' is read as one
            // token.
            re += c == '*' ? "[\\s\\S]*" : "[\\s\\S]+";
            if (i + 1 < pattern.size() && pattern[i + 1] == '?') {
                re += '?';
                ++i;
            }
        } else if (c == '?') {
            re += "[\\s\\S]";
        } else {
            re += c;  // the generated alphabet has no regex specials
        }
    }
    auto flags = std::regex::ECMAScript;
    if (ignore_case) flags |= std::regex::icase;
    return std::regex(re, flags);
}

TEST(WildcardMatch, AgreesWithRegularExpressions) {
    uint32_t state = 12345;
    auto next = [&state](uint32_t bound) {
        // A fixed seed makes every run test the same thousand cases; the shift drops the low bits,
        // which repeat quickly in a generator with a power-of-two modulus.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    const char pattern_bytes[] = {'a', 'b', 'A', '?', '*', '+'};
    const char text_bytes[] = {'a', 'b', 'B'};
    for (int round = 0; round < 1000; ++round) {
        std::string pattern, text;
        // Patterns are 0 to 6 bytes and texts 0 to 8. 'A' in a pattern can meet 'a', and 'B' in a
        // text can meet 'b', only under case folding.
        for (uint32_t k = next(7); k > 0; --k)
            pattern += pattern_bytes[next(6)];
        for (uint32_t k = next(9); k > 0; --k)
            text += text_bytes[next(3)];
        for (bool ignore_case : {false, true}) {
            bool expected = std::regex_match(text, to_regex(pattern, ignore_case));
            ASSERT_EQ(wildcard_match(pattern, text, ignore_case), expected)
                << "'" << pattern << "' vs '" << text << "' ignore_case " << ignore_case;
        }
    }
}

TEST(WildcardMatch, LongInputsNeitherRecurseNorExplode) {
    std::string text(16384, 'a');
    std::string pattern;
    // Twelve '*a' pairs before a failing '*b', against 16384 'a's, give a backtracking matcher a
    // vast number of ways to split the text; a recursive one would also nest thousands of calls
    // deep.
    for (int i = 0; i < 12; ++i)
        pattern += "*a";
    EXPECT_FALSE(wildcard_match(pattern + "*b", text, false));
    EXPECT_TRUE(wildcard_match(pattern + "*", text, false));
    std::string all_wild(16384, '?');
    EXPECT_TRUE(wildcard_match(all_wild, text, false));
    // 16384 '?' consume exactly the text, and one more finds no byte left.
    EXPECT_FALSE(wildcard_match(all_wild + "?", text, false));
    // Each '+' needs at least one byte, so 8192 of them fit into 16384 bytes while 16385 cannot.
    EXPECT_TRUE(wildcard_match(std::string(8192, '+'), text, false));
    EXPECT_FALSE(wildcard_match(std::string(16385, '+'), text, false));
}

}  // namespace
