// The load and save dialogs as the user sees them.
#include "gui/QtDesktop.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

TEST(FileDialog, TheFiltersShowTheirDescriptionsOnce)
{
    const QList<zor::Desktop::FileFilter> filters{
        {QStringLiteral("48x24 files  *.dig"), QStringLiteral("*.dig")},
        {QStringLiteral("all  *.*"), QStringLiteral("*.*")}};
    QFileDialog dlg;
    zor::configureFileDialog(dlg, QFileDialog::AcceptOpen, filters, QStringLiteral("dig"),
                             QStringLiteral("default"));
    auto *combo = dlg.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("48x24 files  *.dig"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("all  *.*"));
    // The filter itself is the pattern.
    EXPECT_EQ(dlg.nameFilters().value(0), QStringLiteral("48x24 files *.dig (*.dig)"));
    EXPECT_EQ(dlg.defaultSuffix(), QStringLiteral("dig"));
    EXPECT_TRUE(dlg.testOption(QFileDialog::DontConfirmOverwrite));
}

} // namespace
