// Saves a picture of each help and About box: zor_texts_shots <folder> <suffix>.
#include "gui/AboutBox.h"
#include "gui/HelpBox.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

// Shows each box before grabbing it so the picture has the laid-out size, then closes it, so only
// one box is open at a time. For example, folder "out" and suffix "x" give out/help-de-x.png.
// Exits with 2 on wrong arguments, 1 if any picture fails to save, and 0 otherwise.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    // arguments() includes the program name, so 3 means exactly a folder and a suffix.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: zor_texts_shots <folder> <suffix>\n");
        return 2;
    }
    const QDir folder(args[1]);
    GermanHelpBox german;
    EnglishHelpBox english;
    AboutBox about;
    const std::pair<QDialog *, const char *> boxes[] = {
        {&german, "help-de"}, {&english, "help-en"}, {&about, "about"}};
    int failures = 0;
    for (const auto &[box, name] : boxes) {
        box->show();
        const QString path =
            folder.filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(name), args[2]));
        if (box->grab().save(path))
            std::printf("%s %dx%d\n", qPrintable(path), box->width(), box->height());
        else
            ++failures;
        box->close();
    }
    return failures == 0 ? 0 : 1;
}
