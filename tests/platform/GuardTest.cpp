// An error escaping a handler reaches the error box; the program goes on.
#include "platform/Guard.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(Guard, ErrorsGoToTheErrorBoxAndEarlierEffectsStay)
{
    zor::test::FakeDesktop desk;
    int effects = 0;
    zor::guarded([&] {
        ++effects;
        throw zor::integerConvertError(QString());
    });
    zor::guarded([&] { throw std::runtime_error("disk full"); });
    zor::guarded([&] { ++effects; });
    EXPECT_EQ(effects, 2);
    EXPECT_EQ(desk.errors, (QStringList{QStringLiteral("'' ist kein gültiger Integerwert"),
                                        QStringLiteral("disk full")}));
}
