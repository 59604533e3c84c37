// User data shown as it is: file names, device paths, port descriptions and history texts that
// look like HTML are not rendered as HTML in any label, tooltip, box or document.
#include "tests/gui/MainWindowFixture.h"

#include "gui/HistoryWindow.h"
#include "gui/PortAssignmentWindow.h"
#include "gui/QtDesktop.h"
#include "history/HistoryStore.h"
#include "link/QSerialPortBackend.h"
#include "report/ServiceReport.h"
#include "tests/support/PortsSupport.h"
#include "tests/support/SampleRecord.h"

#include <QMessageBox>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>

namespace {

// What a person sees of text shown in this format: Qt renders what it takes for HTML.
QString seen(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    // PlainText is shown verbatim, and AutoText too when Qt's guess finds no markup; anything else
    // goes through QTextDocument as HTML, so "<b>COM1</b>" would read "COM1".
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QString seen(const QLabel *label)
{
    // The label's own format decides, so a label set to PlainText gives back its text unchanged.
    return seen(label->text(), label->textFormat());
}

// The name is shaped like an HTML image tag; rendered as HTML, its text would not survive into
// what is seen.
const QString kName = QStringLiteral("<img src=red.png width=200>");

} // namespace

class PlainText : public MainWindowFixture
{
};

TEST_F(PlainText, NamesPathsAndHistoryTextsShowAsTheyAre)
{
    // The device path carries the tag as well and is handed to COM1 through the environment
    // variable ZOR_COM1.
    const QString device = QStringLiteral("/nonexistent/") + kName;
    zor::test::ScopedEnvironment com1("ZOR_COM1", device);
    const QString file = m_dir.filePath(kName + QStringLiteral(".dig"));
    QFile sample(QStringLiteral(ZOR_FIXTURES "/settings-default.dig"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray settings = sample.readAll();
    writeInitFile(settings); // no first-run dialog
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file's own settings name its port as markup, which the port panel must show exactly
        // as written.
        f.write(QByteArray(settings).replace("COM1", "<b>COM1</b>"));
    }
    startWith(std::make_unique<zor::link::QSerialPortBackend>(m_clock));
    // Opening the file fills the file and port panels; emitting aboutToShow builds the port menu's
    // items with their tooltips.
    form()->openFile(file);
    emit child<QMenu>("Kommunikation1")->aboutToShow();

    QTemporaryDir data;
    zor::history::HistoryStore store(data.filePath(QStringLiteral("history.sqlite")));
    zor::history::TaskRecord record = zor::test::sampleRecord();
    record.device = kName;
    record.digPath = file;
    record.failure = QStringLiteral("<b>Fehler</b> Empfang");
    // An unfinished record with a failure text makes the history details show the failure line
    // that is compared below.
    record.done = false;
    store.add(record);
    HistoryWindow history(store);
    history.refresh();

    zor::test::FakePortCatalogue catalogue;
    zor::link::PortInfo adapter = zor::test::ftdiAdapter(0);
    adapter.description = QStringLiteral("<b>FT232R</b>");
    catalogue.list = {adapter};
    zor::VirtualClock clock;
    PortAssignmentWindow ports(clock, catalogue);
    ports.show();
    // Processing events lets the shown window fill its table of found ports before it is read.
    QCoreApplication::processEvents();
    auto *found = ports.findChild<QTableWidget *>(QStringLiteral("foundPorts"));

    // Each row pairs what a person would see with the raw value; tooltips and details are cut to
    // the line under test with section or filter, and the report is reduced to a verdict so a
    // failure says which way it went.
    const struct
    {
        const char *name;
        QString shown;
        QString expected;
    } rows[] = {
        {"file panel", seen(child<QLabel>("FileInfo")), file},
        {"file panel's tooltip", seen(child<QLabel>("FileInfo")->toolTip()), file},
        {"port panel", seen(child<QLabel>("ComInfo")), QStringLiteral("<b>COM1</b>")},
        {"port item's tooltip", seen(child<QAction>("COM11")->toolTip()).section(u'\n', 0, 0),
         device + QStringLiteral(" (Umgebungsvariable ZOR_COM1)")},
        {"history details",
         seen(history.findChild<QLabel *>(QStringLiteral("Details"))).section(u'\n', 0, 1),
         QStringLiteral("zor48x24 · COM1 · %1\nfehlgeschlagen: <b>Fehler</b> Empfang").arg(kName)},
        {"history file",
         seen(history.findChild<QLabel *>(QStringLiteral("Details")))
             .split(u'\n')
             .filter(QStringLiteral("Parameterdatei: "))
             .value(0),
         QStringLiteral("Parameterdatei: ") + file},
        {"report", zor::report::reportDocument(record)->toPlainText().contains(
                       QStringLiteral("COM1 (%1)").arg(kName))
                       ? QStringLiteral("device as it is")
                       : QStringLiteral("device rendered"),
         QStringLiteral("device as it is")},
        {"port assignment: where COM1 leads",
         seen(ports.findChild<QLabel *>(QStringLiteral("opens1"))),
         QStringLiteral("öffnet %1 (Umgebungsvariable ZOR_COM1)").arg(device)},
        {"port assignment: description", found->item(0, 1)->text(), adapter.description},
        {"port assignment: description's tooltip", seen(found->item(0, 1)->toolTip()),
         adapter.description},
    };
    // All rows are checked even after one fails, each named by its trace.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.shown, row.expected);
    }
    ports.hide();
}

TEST(PlainTextBoxes, TheErrorBoxAndTheQuestionShowTheirTextAsItIs)
{
    zor::QtDesktop desktop;
    const QString message = QStringLiteral("Datei %1.dig kann nicht geöffnet werden").arg(kName);
    QString shown;
    // Runs once the modal box is open: it reads the box's text as displayed and answers No, which
    // closes the box and lets the blocking call return.
    const auto answer = [&shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) return;
        shown = seen(box->text(), box->textFormat());
        box->done(QMessageBox::No);
    };
    // A zero timer fires inside the box's own event loop, since errorBox does not return until the
    // box is closed.
    QTimer::singleShot(0, answer);
    desktop.errorBox(message);
    EXPECT_EQ(shown, message);
    shown.clear();
    QTimer::singleShot(0, answer);
    // The same answer function serves the question, and the No it clicks must come back as the
    // answer.
    EXPECT_EQ(desktop.askYesNoCancel(message), zor::Desktop::Answer::No);
    EXPECT_EQ(shown, message);
}
