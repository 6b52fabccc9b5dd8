/*
 * Checks which folder user data goes to under different environments: XDG_DATA_HOME if it is an
 * absolute path, then HOME, then a relative fallback. ScopedEnv sets the variables for each case
 * and puts them back.
 */
#include "platform/kits/data_folder.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/kits/analytics.hpp"

namespace qf {
namespace {

// Restores one environment variable when the test ends.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string because setenv may invalidate the pointer from
        // getenv. If the variable was unset, old_ stays empty and the destructor unsets it again.
        if (const char* old = ::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive this object.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataFolder, FollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data", "/home/p", "/data/quillfen"},
        {nullptr, "/home/p", "/home/p/.local/share/quillfen"},
        {"", "/home/p", "/home/p/.local/share/quillfen"},
        {"relative/dir", "/home/p", "/home/p/.local/share/quillfen"},  // invalid by the XDG rules
        {nullptr, nullptr, "quillfen-data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(userDataFolder(), c.expected);
    }
    ScopedEnv xdg("XDG_DATA_HOME", "/data");
    EXPECT_EQ(defaultAnalyticsPath(), "/data/quillfen/analytics.jsonl");
}

}  // namespace
}  // namespace qf
