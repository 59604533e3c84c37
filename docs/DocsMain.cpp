// zor-docs OUTDIR DATE SCHEMA INSTALLED_SCHEMA: writes the manual pages and the bash completion
// into OUTDIR, from the tables the programs' --help comes from. Run by the build; not installed.
#include "app/ProgramHelp.h"
#include "docs/Manuals.h"
#include "platform/Version.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>

namespace {

// Makes the parent directories first, then truncates and writes the text as UTF-8. A directory
// that cannot be made shows up as the open failing. Any failure to open, write or flush prints the
// path and Qt's error text on stderr and gives false.
bool write(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0 &&
        f.flush())
        return true;
    std::fprintf(stderr, "zor-docs: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(f.errorString()));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // A wrong argument count exits with 2, apart from the 1 that a bad schema or a failed write
    // gives.
    if (argc != 5) {
        std::fprintf(stderr, "usage: zor-docs OUTDIR DATE SCHEMA INSTALLED_SCHEMA\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The page heading gets the date from the command line, the version from the program itself,
    // and the schema's installed location (argv[4]). That location is only printed; the schema is
    // read from argv[3].
    const zor::docs::PageInfo info{QString::fromLocal8Bit(argv[2]), zor::programVersion(),
                                   QString::fromLocal8Bit(argv[4])};
    QFile schemaFile(QString::fromLocal8Bit(argv[3]));
    QJsonParseError error{};
    // An unreadable file gives an empty document, as does text that is not valid JSON. Either way
    // the object check below catches it.
    const QJsonDocument schema = schemaFile.open(QIODevice::ReadOnly)
                                     ? QJsonDocument::fromJson(schemaFile.readAll(), &error)
                                     : QJsonDocument();
    if (!schema.isObject()) {
        std::fprintf(stderr, "zor-docs: %s: no JSON object: %s\n", argv[3],
                     qPrintable(error.errorString()));
        return 1;
    }
    using namespace zor::docs;
    // The && chain stops at the first failed write, so the files after it are not written and the
    // exit code is 1. The English zorcfg page (language 1) goes under man/man1 and the German one
    // (0) under man/de/man1.
    const bool ok = write(out.filePath(QStringLiteral("man/man1/zorcfg.1")),
                          zorcfgManual(1, info, schema.object())) &&
                    write(out.filePath(QStringLiteral("man/de/man1/zorcfg.1")),
                          zorcfgManual(0, info, schema.object())) &&
                    write(out.filePath(QStringLiteral("man/man1/zor48x24.1")),
                          programManual(zor::app::desktopProgramHelp(), info)) &&
                    write(out.filePath(QStringLiteral("man/man1/zor-virtual-meter.1")),
                          programManual(zor::app::virtualMeterHelp(), info)) &&
                    write(out.filePath(QStringLiteral("completion/zorcfg")), bashCompletion());
    return ok ? 0 : 1;
}
