/*
 * Checks how the QZ_INSPECT value becomes a port and a wait flag, both from text and from the
 * environment. A port that is not a plain decimal in 0..65535 falls back to 9229. The wait flag
 * needs the suffix to be exactly ":wait".
 */
#include <gtest/gtest.h>

#include "inspect/inspect_config.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

TEST(InspectConfig, PortAndWaitFlagFollowTheValue) {
    struct Case {
        const char* value;
        uint16_t port;
        bool wait;
    };
    // A single leading '+' is accepted, but "++", spaces, a minus sign, 65536 and a 20-digit
    // number are not. Port 0 is kept. "abc:wait" still waits on 9229, and "9300:wait:more" keeps
    // 9300 but does not wait.
    const Case cases[] = {
        {"9229", 9229, false},      {"9300:wait", 9300, true},   {"9300:waiting", 9300, false},
        {"abc:wait", 9229, true},   {"70000", 9229, false},      {"0", 0, false},
        {"+9300", 9300, false},     {"", 9229, false},           {":wait", 9229, true},
        {"65535", 65535, false},    {"65536", 9229, false},      {"-1", 9229, false},
        {" 9300", 9229, false},     {"93 00", 9229, false},      {"9300:wait:more", 9300, false},
        {"++9300", 9229, false},    {"99999999999999999999", 9229, false},
    };
    for (const Case& c : cases) {
        const InspectConfig config = inspect_config_from_text(c.value);
        EXPECT_EQ(config.port, c.port) << c.value;
        EXPECT_EQ(config.wait, c.wait) << c.value;
    }
}

TEST(InspectConfig, NothingWithoutTheVariable) {
    test::ScopedEnv unset("QZ_INSPECT", nullptr);
    // An unset variable gives no config at all, rather than the defaults.
    EXPECT_FALSE(inspect_config_from_env().has_value());
    test::ScopedEnv set("QZ_INSPECT", "9300:wait");
    ASSERT_TRUE(inspect_config_from_env().has_value());
    EXPECT_EQ(inspect_config_from_env()->port, 9300);
    EXPECT_TRUE(inspect_config_from_env()->wait);
    // A value ending in byte 0xFF gives no config. from_text, by contrast, falls back to port 9229
    // for text it cannot parse.
    test::ScopedEnv invalid("QZ_INSPECT", "9300\xff");
    EXPECT_FALSE(inspect_config_from_env().has_value());
}

}  // namespace
}  // namespace qz
