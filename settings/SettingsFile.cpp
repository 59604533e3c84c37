#include "settings/SettingsFile.h"

#include "config/Numbers.h"
#include "config/Scaling.h"
#include "platform/Error.h"
#include "platform/FileWrite.h"

#include <QFile>
#include <QFileInfo>

namespace zor::settings {

namespace {

// Line numbers of the file format.
enum Line {
    Port = 2,
    DecimalPointLine = 3,
    Range = 4,
    Skalin1 = 5,
    Skalout1 = 6,
    Skalin2 = 7,
    Skalout2 = 8,
    Testin1 = 9,
    Device = 10,
    Signal = 11,
    RelaisOn = 12,
    RelaisOff = 13,
    Mode = 14,
    Polarity = 15,
    LanguageLine = 16,
};

constexpr int kPortCount = 4;

QString portItemName(int n)
{
    return QStringLiteral("COM") + QString::number(n);
}

config::ModePicture modePictureOf(config::ContactMode m)
{
    switch (m) {
    case config::ContactMode::Inv:
        return config::ModePicture::Inv;
    case config::ContactMode::No:
        return config::ModePicture::No;
    case config::ContactMode::Norm:
        break;
    }
    return config::ModePicture::Norm;
}

} // namespace

QStringList readLines(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n') continue;
        lines << QString::fromLatin1(bytes.constData() + start, i - start);
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n') ++i;
        start = i + 1;
    }
    if (start < n) lines << QString::fromLatin1(bytes.constData() + start, n - start);
    return lines;
}

QByteArray writeLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    return bytes;
}

QString lineAt(const QStringList &dateimem, int i)
{
    return i >= 0 && i < dateimem.size() ? dateimem.at(i) : QString();
}

QStringList BuildSettingsLines(const SettingsTarget &t)
{
    const config::Record &r = t.record;
    const bool rangeSelected = r.rangeIndex >= 0 && r.rangeIndex < int(config::RangeTable().size());
    QStringList lines;
    lines << QStringLiteral("4824-1") << QStringLiteral("V6.0") << portItemName(t.PortNumber)
          << QString::number(r.decimalPoint) << QString::number(rangeSelected ? r.rangeIndex : -1)
          << r.skalin1 << r.skalout1 << r.skalin2 << r.skalout2 << r.testin1
          << (t.PowerOn ? QStringLiteral("device on") : QStringLiteral("device off"))
          << (t.SignalOn ? QStringLiteral("signal on") : QStringLiteral("signal off")) << r.relaisOn
          << r.relaisOff << config::contactModeName(r.contactMode) << config::polarityCaption(r)
          << QString::number(t.Language);
    while (lines.size() < kSettingsLineCount)
        lines << QString();
    return lines;
}

void ApplySettingsLines(SettingsTarget &t, const QStringList &dateimem, config::Effects &fx)
{
    config::Record &r = t.record;
    const auto line = [&dateimem](int i) { return lineAt(dateimem, i); };
    const auto field = [&dateimem](int i) { return config::padField(lineAt(dateimem, i)); };

    t.PortName = line(Port);
    r.decimalPoint = config::parseInteger(line(DecimalPointLine));

    const int range = config::parseInteger(line(Range));
    r.rangeIndex = range >= 0 && range < int(config::RangeTable().size()) ? range : -1;

    r.skalin1 = field(Skalin1);
    r.skalout1 = field(Skalout1);
    r.skalin2 = field(Skalin2);
    r.skalout2 = field(Skalout2);
    r.testin1 = field(Testin1);

    t.PowerOn = line(Device) != QLatin1String("device off");
    t.SignalOn = line(Signal) != QLatin1String("signal off");

    r.relaisOn = field(RelaisOn);
    r.relaisOff = field(RelaisOff);

    r.contactMode = config::contactModeFromName(line(Mode)).value_or(config::ContactMode::Norm);
    r.modePicture = modePictureOf(r.contactMode);

    r.plusOnly = line(Polarity) == QLatin1String("+");
    t.Language = line(LanguageLine) == QLatin1String("1") ? 1 : 0;

    config::SelectDecimalPoint(r, r.decimalPoint, fx);

    t.PortNumber = 1;
    for (int n = 1; n <= kPortCount; ++n) {
        if (t.PortName == portItemName(n)) {
            t.PortNumber = n;
            t.checkedPortItem = n;
        }
    }
}

QStringList readSettingsFile(const QString &path)
{
    const auto openError = [&path] {
        return fileOpenError(path);
    };
    // A FIFO or a terminal would block the read: only plain files are settings files.
    if (!QFileInfo(path).isFile()) throw openError();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw openError();
    const QByteArray bytes = file.read(kMaxSettingsBytes);
    if (file.error() != QFileDevice::NoError) throw openError();
    return readLines(bytes).mid(0, kSettingsLineCount);
}

void writeSettingsFile(const QString &path, const QStringList &lines)
{
    writeWholeFile(path, writeLines(lines));
}

} // namespace zor::settings
