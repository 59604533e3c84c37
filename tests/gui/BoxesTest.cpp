/*
 * Tests the German and English help boxes and the About box: title, modality, size, the control
 * focused on opening, closing through their button, and what Enter does right after opening.
 * BoxCase rows drive the Box fixture, which fills the text table before it builds a fresh box for
 * each test and owns it through a unique_ptr. MemoCase rows drive HelpMemo, which checks the help
 * text's lines, colours and font, and that the memo's least size fits the text closely. A last
 * test reads the About box's labels straight from an unshown box.
 */
#include "tests/support/TestSupport.h"
#include "texts/Maker.h"
#include "texts/TextTable.h"
#include "gui/AboutBox.h"
#include "gui/HelpBox.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QtMath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Readable sizes in test failures.
static void PrintTo(const QSize &s, std::ostream *os)
{
    *os << s.width() << 'x' << s.height();
}

namespace {

// The window colour expected behind both help boxes.
const QColor kPaleGreen(193, 211, 152);

struct BoxCase
{
    const char *name;
    std::function<QDialog *()> make;
    QString caption;
    // The design's size. The check grows it by minimumSizeHint, so fonts that need more do not
    // fail the test.
    QSize clientSize;
    // True when the box's minimum and maximum sizes are equal.
    bool fixedSize;
    const char *firstFocus; // objectName of the control that has the focus on opening
    const char *closer;     // objectName of the button that closes the box
    // True exactly in the rows whose firstFocus is also the closer (English "Ende", About "back"),
    // so Return activates the focused button. The German box opens on Memo1, where Return does not
    // close it.
    bool enterCloses;       // Enter right after opening
};

const BoxCase kBoxes[] = {
    {"German", [] { return new GermanHelpBox; },
     QStringLiteral("ZOR digitales Messgerät 48x24 - Hilfe"), QSize(455, 194), false, "Memo1",
     "Ende", false},
    {"English", [] { return new EnglishHelpBox; }, QStringLiteral("ZOR digital display  -help-"),
     QSize(458, 191), true, "Ende", "Ende", true},
    {"About", [] { return new AboutBox; }, QStringLiteral("ZOR info"), QSize(476, 250), true,
     "back", "back", true},
};

void PrintTo(const BoxCase &c, std::ostream *os)
{
    *os << c.name;
}

class Box : public ::testing::TestWithParam<BoxCase>
{
protected:
    // Fills the text table first, then makes the box, so every test starts on a new box.
    void SetUp() override
    {
        zor::FillTextTable();
        m_box.reset(GetParam().make());
    }
    QWidget *child(const char *name) const
    {
        return m_box->findChild<QWidget *>(QLatin1String(name));
    }
    void open()
    {
        m_box->show();
        // Making the box the active window lets QApplication::focusWidget report the control
        // focused inside it.
        QApplication::setActiveWindow(m_box.get());
    }

    // Declared before m_box, so it is destroyed after the box. Its recorded events must stay empty
    // while the box is used.
    zor::test::FakeDesktop m_desktop;
    std::unique_ptr<QDialog> m_box;
};

TEST_P(Box, OpensWithItsDesignAndFocus)
{
    const BoxCase &c = GetParam();
    EXPECT_EQ(m_box->windowTitle(), c.caption);
    EXPECT_TRUE(m_box->isModal());
    // The design's size, grown only where the installed fonts make the laid-out texts need more.
    EXPECT_EQ(m_box->size(), c.clientSize.expandedTo(m_box->minimumSizeHint()));
    EXPECT_EQ(m_box->minimumSize() == m_box->maximumSize(), c.fixedSize);

    open();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.firstFocus));
}

TEST_P(Box, ItsButtonClosesItAndNothingElseChanges)
{
    const BoxCase &c = GetParam();
    // Language is set to something other than 0 to see that closing the box does not reset it. The
    // end of the test puts it back to 0.
    zor::Language = 1;
    // A copy of the table taken before opening, compared after closing.
    const zor::TextTableType table = zor::TextTable();
    open();
    auto *memo = m_box->findChild<QPlainTextEdit *>();
    const QString text = memo ? memo->toPlainText() : QString();

    // Wander off: scroll and move the focus, then close with the button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Moves the cursor to the end so the reopened memo must bring it back to position 0.
    if (memo) memo->moveCursor(QTextCursor::End);
    QTest::mouseClick(child(c.closer), Qt::LeftButton);
    EXPECT_FALSE(m_box->isVisible());

    EXPECT_EQ(zor::Language, 1);
    EXPECT_EQ(zor::TextTable(), table);
    EXPECT_TRUE(m_desktop.events.isEmpty()) << m_desktop.events.join(u'\n').toStdString();

    // The next opening looks like the first.
    open();
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.firstFocus));
    if (memo) {
        EXPECT_EQ(memo->toPlainText(), text);
        EXPECT_EQ(memo->textCursor().position(), 0);
    }
    m_box->close();
    zor::Language = 0;
}

TEST_P(Box, EnterRightAfterOpeningClosesOnlyWhenTheButtonHasTheFocus)
{
    open();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The key goes to whatever has the focus. The box stays visible exactly when that is not the
    // closing button.
    EXPECT_EQ(m_box->isVisible(), !GetParam().enterCloses);
}

// Names each instance after its row, for example Boxes/Box.OpensWithItsDesignAndFocus/German.
INSTANTIATE_TEST_SUITE_P(Boxes, Box, ::testing::ValuesIn(kBoxes),
                         [](const auto &info) { return std::string(info.param.name); });

struct MemoCase
{
    const char *name;
    std::function<QDialog *()> make;
    QStringList lines;
    QString button;
};

// Five lines each, the third empty and the last the support address. Splitting the plain text on
// '\n' must give exactly these, so the memo has no trailing newline.
const MemoCase kMemos[] = {
    {"German",
     [] { return new GermanHelpBox; },
     {QStringLiteral("Bitte beachten sie die Kontexthilfe im unteren gelben Feld, wenn"),
      QStringLiteral("Sie mit der Maus über die Eingabefelder fahren."), QString(),
      QStringLiteral("technische Unterstützung erhalten Sie unter der email"),
      zor::kMakerSupportEmail},
     QStringLiteral("Zurück")},
    {"English",
     [] { return new EnglishHelpBox; },
     {QStringLiteral("see the context help at the window bottom, when moving the mouse "),
      QStringLiteral("across the screen."), QString(),
      QStringLiteral("technical support via email:"), zor::kMakerSupportEmail},
     QStringLiteral("back")},
};

void PrintTo(const MemoCase &c, std::ostream *os)
{
    *os << c.name;
}

class HelpMemo : public ::testing::TestWithParam<MemoCase>
{
};

TEST_P(HelpMemo, ShowsItsFiveLinesYellowOnNavyAboveTheButton)
{
    const MemoCase &c = GetParam();
    std::unique_ptr<QDialog> box(c.make());
    box->show();
    auto *memo = box->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    auto *ende = box->findChild<QPushButton *>(QStringLiteral("Ende"));
    ASSERT_TRUE(memo && ende);

    EXPECT_EQ(memo->toPlainText().split(u'\n'), c.lines);
    EXPECT_EQ(ende->text(), c.button);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(memo->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(memo->font().pixelSize(), 13);
    EXPECT_EQ(box->palette().color(QPalette::Window), kPaleGreen);
    // Allows the button at most 10 pixels less than the box's width.
    EXPECT_GE(ende->width(), box->width() - 10) << "the button spans the box";
}

// The memo's least size is what the box grows to when the fonts need more than the design.
TEST_P(HelpMemo, AtItsLeastSizeShowsEveryLineWholeWithLittleToSpare)
{
    const MemoCase &c = GetParam();
    std::unique_ptr<QDialog> box(c.make());
    box->show();
    auto *memo = box->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    // Shrinks the memo to its least size before measuring.
    memo->resize(memo->minimumSize());

    EXPECT_EQ(memo->document()->lineCount(), c.lines.size()) << "no line wraps";
    EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << "all lines in view";

    const QFontMetrics metrics(memo->font());
    int widest = 0;
    for (const QString &line : c.lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    // documentMargin lies on both sides, rounded up. A margin of 3.5 counts as 2 × 4 = 8.
    const int margin = 2 * qCeil(memo->document()->documentMargin());
    // What is left of the viewport beyond the widest line and all line heights. For example,
    // widest 400, margin 8, 5 lines of spacing 16 need 408×88; a 420×100 viewport leaves 12×12,
    // which must stay below two average letters and one line.
    const QSize spare =
        memo->viewport()->size() -
        QSize(widest + margin, int(c.lines.size()) * metrics.lineSpacing() + margin);
    EXPECT_LT(spare.width(), 2 * metrics.averageCharWidth()) << "two more letters fit";
    EXPECT_LT(spare.height(), metrics.lineSpacing()) << "one more line fits";
}

INSTANTIATE_TEST_SUITE_P(Boxes, HelpMemo, ::testing::ValuesIn(kMemos),
                         [](const auto &info) { return std::string(info.param.name); });

// The box is never shown; the labels' texts and palettes are read directly.
TEST(AboutBox, ShowsNameVersionDateAndAddresses)
{
    AboutBox box;
    const struct
    {
        const char *name;
        QString text;
        QColor colour;
    } labels[] = {
        {"Label7", zor::kProgramFileName, Qt::yellow},
        {"Label3", QStringLiteral("Version:"), Qt::yellow},
        {"Label9", QStringLiteral("6.0"), Qt::yellow},
        {"Label16", QStringLiteral("(03/06)"), QColor(192, 192, 192)},
        {"Label14", zor::kMakerWebAddress, Qt::yellow},
        {"Label6", QStringLiteral("e-mail-support:  ") + zor::kMakerSupportEmail,
         QColor(192, 192, 192)},
    };
    // ASSERT_NE stops at the first missing label, since the label is dereferenced next.
    for (const auto &l : labels) {
        auto *label = box.findChild<QLabel *>(QLatin1String(l.name));
        ASSERT_NE(label, nullptr) << l.name;
        EXPECT_EQ(label->text(), l.text) << l.name;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), l.colour) << l.name;
    }
    auto *panel = box.findChild<QWidget *>(QStringLiteral("Panel1"));
    auto *back = box.findChild<QPushButton *>(QStringLiteral("back"));
    ASSERT_TRUE(panel && back);
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0, 0, 64));
    EXPECT_EQ(back->text(), QStringLiteral("o.k."));
    EXPECT_TRUE(back->font().bold());
}

} // namespace
