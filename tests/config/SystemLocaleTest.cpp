// Fields follow the system's decimal separator. Run by ctest once per locale, with the
// separator the locale must give in ZOR_EXPECT_SEPARATOR.
#include "config/Numbers.h"
#include "config/Scaling.h"
#include "platform/Error.h"
#include "tests/support/RecordingEffects.h"
#include "texts/TextTable.h"

#include <gtest/gtest.h>

using namespace zor::config;

TEST(SystemLocale, FieldsUseTheSystemSeparatorAndDisplayTextsTheComma)
{
    const QString expected = qEnvironmentVariable("ZOR_EXPECT_SEPARATOR");
    ASSERT_EQ(expected.size(), 1) << "set ZOR_EXPECT_SEPARATOR";
    resetDecimalSeparator();
    const QChar sep = expected.at(0);
    EXPECT_EQ(decimalSeparator(), sep);
    const QChar other = sep == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');

    EXPECT_EQ(formatDecimal(0.5), QStringLiteral("0") + sep + QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(parseDecimal(QStringLiteral("  4") + sep + QStringLiteral("5")), 4.5);
    EXPECT_THROW(parseDecimal(QStringLiteral("4") + other + QStringLiteral("5")), zor::ConvertError);

    // The test display keeps the comma whatever the system says.
    zor::FillTextTable();
    Record r;
    zor::test::RecordingEffects fx;
    ApplyFirstRunDefaults(r, fx);
    SelectDecimalPoint(r, 2, fx);
    r.testin1 = padField(QStringLiteral("12") + sep + QStringLiteral("5"));
    RecomputeScaling(r, fx);
    EXPECT_EQ(r.testout, QStringLiteral(" 12,50"));
}
