// The generator's entry: runs every registered picture set into the folder
// given on the command line.
#include "dist/picgen/picgen.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>

#include <cstdio>
#include <utility>

namespace vlt::picgen {

namespace {

struct Entry
{
    const char *name;
    DrawSet draw;
};

// Function-local, so registrars in other files may run first.
QList<Entry> &Sets()
{
    static QList<Entry> sets;
    return sets;
}

} // namespace

Registrar::Registrar(const char *name, DrawSet draw)
{
    Sets().append({name, draw});
}

const QList<Language> &Languages()
{
    static const QList<Language> languages{{QStringLiteral("Deutsch")}, {QStringLiteral("English")}};
    return languages;
}

bool Output::Save(const QString &relative, const QImage &image)
{
    const QString path = QDir(m_root).filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    // Written beside and renamed, so a failed run leaves no half picture.
    QSaveFile file(path);
    QImageWriter writer(&file, QFileInfo(path).suffix().toLatin1());
    writer.setQuality(95);
    if (!file.open(QIODevice::WriteOnly) || !writer.write(image) || !file.commit()) {
        std::fprintf(stderr, "picgen: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        ++m_failed;
        return false;
    }
    ++m_saved;
    return true;
}

} // namespace vlt::picgen

int main(int argc, char *argv[])
{
    // Drawing text needs the font database, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vlt_picgen <program folder>\n");
        return 2;
    }

    vlt::picgen::Output out(args[1]);
    auto sets = vlt::picgen::Sets();
    std::sort(sets.begin(), sets.end(),
              [](const auto &a, const auto &b) { return qstrcmp(a.name, b.name) < 0; });
    for (const auto &set : std::as_const(sets))
        set.draw(out);
    std::printf("picgen: %d pictures in %d sets\n", out.Saved(), int(sets.size()));
    return out.Failed() == 0 ? 0 : 1;
}
