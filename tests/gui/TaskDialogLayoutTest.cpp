// No caption of the task dialog is clipped, in German and English; runs at 100 % and (as a
// second ctest entry) at 200 %. With ZOR_SHOTS=<dir> it saves the dialog's pictures there.
#include "tests/support/TaskFixture.h"

#include <QDir>

using namespace zor;
using namespace zor::test;

namespace {

class Layout : public TaskFixture
{
protected:
    // Settles the layout first, then checks every visible widget: word-wrapped labels against the
    // height their text needs at their width, other labels and push buttons against their minimum
    // size hint; other widget kinds are not checked.
    void expectNothingClipped(const char *state)
    {
        form.adjustSize();
        QCoreApplication::processEvents();
        for (QWidget *w : form.findChildren<QWidget *>()) {
            if (!w->isVisible()) continue;
            SCOPED_TRACE(std::string(state) + " " + w->objectName().toStdString());
            if (auto *label = qobject_cast<QLabel *>(w); label && label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            } else if (qobject_cast<QLabel *>(w) || qobject_cast<QPushButton *>(w)) {
                EXPECT_GE(w->width(), w->minimumSizeHint().width());
                EXPECT_GE(w->height(), w->minimumSizeHint().height());
            }
        }
        // Pictures are named after the language number and the state, e.g. task-1-reading.png in
        // the given directory.
        const QString dir = qEnvironmentVariable("ZOR_SHOTS");
        if (!dir.isEmpty())
            form.grab().save(QDir(dir).filePath(
                QStringLiteral("task-%1-%2.png").arg(Language).arg(QString::fromLatin1(state))));
    }
};

TEST_F(Layout, CaptionsFitInBothLanguages)
{
    // Language 0 and 1 run one after another in the same dialog object.
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        Language = language;
        open(Task::CalibrateAndWrite);
        expectNothingClipped("asking");

        // Same steps as the calibration tests' way to the offset step: read pass, 1500 ms pause,
        // write pass.
        form.weiterbutton->click();
        finishPass();
        clock.advance(1500);
        finishPass();
        typeReading(QStringLiteral("   -3"));
        expectNothingClipped("reading");

        form.OKButton->click();
        finishPass();
        typeReading(QStringLiteral(" 2000"));
        form.OKButton->click();
        finishPass();
        expectNothingClipped("done");
        form.close();
        clock.advance(3000);
    }
}

} // namespace
