// Saves every picture as <folder>/<name>.png at a device pixel ratio: zor_pictures_shots <folder>
// [dpr]
#include "gui/Pictures.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    // Offscreen is chosen only when the caller set no platform, so the tool runs without a
    // display; it has to be set before the QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: zor_pictures_shots <folder> [device pixel ratio]\n";
        return 2;
    }
    const QDir folder(args.at(1));
    const qreal dpr = args.size() > 2 ? args.at(2).toDouble() : 2.0;
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // ends the run with status 1.
    if (!QDir().mkpath(folder.path())) return 1;

    int failures = 0;
    for (zor::Picture picture : zor::kAllPictures) {
        const QString file =
            folder.filePath(QLatin1String(zor::pictureName(picture)) + QStringLiteral(".png"));
        // A failed save is reported and counted, and the loop goes on to the remaining pictures.
        if (!zor::picturePixmap(picture, dpr).save(file)) {
            QTextStream(stderr) << "cannot write " << file << '\n';
            ++failures;
        }
    }
    // Status 1 means at least one picture could not be written; 2 is kept for wrong usage.
    return failures == 0 ? 0 : 1;
}
