// The help's text wrapping: within the width, indents and line ends kept.

#include <gtest/gtest.h>

#include "study/cli/wrapped_text.h"

using dc::cli::wrapped;

namespace {

TEST(WrappedText, BreaksAtBlanksAndKeepsTheIndents)
{
    struct Case {
        const char* text;
        size_t width;
        const char* expected;
    };
    const Case cases[] = {
        {"aaa bbb ccc", 7, "aaa bbb\nccc"},
        {"aaa bbb ccc", 11, "aaa bbb ccc"},                      // exactly the width
        {"  e.g. --x a b", 10, "  e.g. --x\n    a b"},           // an indented line goes on two further in
        {"  1. one two three", 12, "  1. one two\n     three"},  // a numbered one under its text
        {"a verylongword b", 5, "a\nverylongword\nb"},           // a word longer than the width stands alone
        {"one\n\ntwo three", 5, "one\n\ntwo\nthree"},            // its own line ends stay
        {"a  b", 10, "a b"},                                     // blanks between words are one
        {"", 10, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapped(c.text, c.width), c.expected) << c.text << " at " << c.width;
    }
}

}  // namespace
