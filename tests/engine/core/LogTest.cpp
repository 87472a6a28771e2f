// What a stored or foreign text looks like once it is quoted into a log line.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

TEST(QuoteForLogTest, EscapesWhatWouldBreakOrGarbleALine) {
    const std::pair<std::string, std::string> cases[] = {
        {"pronto", R"("pronto")"},
        {"", R"("")"},
        {"mañana ∞", R"("mañana ∞")"},
        {"a\nb\r\tc", R"("a\nb\r\tc")"},
        {std::string("nul\0x", 5), R"("nul\x00x")"},
        {"\x1b[2J\x7f", R"("\x1B[2J\x7F")"},
        {"say \"hi\" \\", R"("say \"hi\" \\")"},
        {"c1 \xC2\x85 ls \xE2\x80\xA8", R"("c1 \u0085 ls \u2028")"},
        // Bytes that are not UTF-8: a stray continuation, an overlong form, a surrogate, a cut sequence.
        {"\x80 \xC0\xAF \xED\xA0\x80 \xE2\x82", R"("\x80 \xC0\xAF \xED\xA0\x80 \xE2\x82")"},
    };
    for (const auto& [text, quoted] : cases) EXPECT_EQ(QuoteForLog(text), quoted) << quoted;
}

TEST(QuoteForLogTest, CutsALongTextAtACharacterAndNotesItsSize) {
    const std::string huge(10'000'000, 'x');
    EXPECT_EQ(QuoteForLog(huge), "\"" + std::string(64, 'x') + "…\" (10000000 bytes)");
    EXPECT_EQ(QuoteForLog(std::string(64, 'x')), "\"" + std::string(64, 'x') + "\"") << "exactly the limit is whole";
    EXPECT_EQ(QuoteForLog("ñññ", 2), "\"ññ…\" (6 bytes)") << "never half a character";
    EXPECT_EQ(QuoteForLog("\n\n\n", 2), "\"\\n\\n…\" (3 bytes)");
}

}  // namespace
}  // namespace engine
