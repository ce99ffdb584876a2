// Download file names and the download folder's temporary-name-then-rename rule,
// without a window or the engine.
#include "downloadfolder.h"
#include "downloadname.h"
#include "downloadtexts.h"
#include "freename.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineDownloadRequest>

using namespace Qt::StringLiterals;

namespace {
// The checks return from this helper, not from the test that called it: after a failure the test
// is marked failed but goes on with its next line.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(data), data.size());
}

// The text for a missing file differs from whatever the tests write, so a comparison fails visibly
// instead of matching an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}
} // namespace

// The tests share no state. Those that need a folder make their own temporary directory, declared
// before the DownloadFolder so that it is deleted after it.
class TestDownloadName : public QObject
{
    Q_OBJECT

private slots:
    void safeName_data();
    void safeName();
    void longNameKeepsExtension();
    void numbering_data();
    void numbering();
    void reservationsNeverShareAName();
    void finishRenamesCompleteFile();
    void finishNeverReplacesAFileThatAppeared();
    void abandonLeavesNothing();
    void failureKeepsEngineText();
};

void TestDownloadName::safeName_data()
{
    // Each row gives a name as a server might suggest it and the name that may be used in the
    // folder.
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "report.pdf"
                           << "report.pdf";
    // What stands before the last separator is dropped, not encoded, so no step up the tree
    // remains.
    QTest::newRow("parent folders") << "../../evil.txt"
                                    << "evil.txt";
    // A backslash separates folders as well, even where the file system would allow it in a name.
    QTest::newRow("backslashes") << "..\\..\\evil.txt"
                                 << "evil.txt";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "passwd";
    // Nothing follows the last slash, and an empty name falls back to "download". Names made of
    // dots or spaces end the same way.
    QTest::newRow("folder only") << "dir/"
                                 << "download";
    QTest::newRow("dot") << "."
                         << "download";
    QTest::newRow("dot dot") << ".."
                             << "download";
    QTest::newRow("empty") << ""
                           << "download";
    QTest::newRow("spaces") << "   "
                            << "download";
    // The leading dot goes, so a download does not become a hidden file.
    QTest::newRow("hidden") << ".bashrc"
                            << "bashrc";
    QTest::newRow("trailing dot and space") << "name. "
                                            << "name";
    // Each of the seven reserved characters becomes one underscore, so the name keeps its length.
    QTest::newRow("reserved characters") << "a<b>c:d\"e|f?g*h.txt"
                                         << "a_b_c_d_e_f_g_h.txt";
    QTest::newRow("control characters") << "tab\tnew\nline.txt"
                                        << "tab_new_line.txt";
    QTest::newRow("japanese") << QStringLiteral("日本語のファイル.txt")
                              << QStringLiteral("日本語のファイル.txt");
}

void TestDownloadName::safeName()
{
    QFETCH(QString, suggested);
    QFETCH(QString, safe);
    QCOMPARE(DownloadName::safe(suggested), safe);
}

void TestDownloadName::longNameKeepsExtension()
{
    // U+3042 takes three bytes in UTF-8, so the name starts at 300 * 3 + 4 = 904 bytes.
    const QString name = DownloadName::safe(QString(300, QChar(0x3042)) + QStringLiteral(".zip"));
    // The limit is in bytes, not characters. With ".zip" kept, at most 65 of the three-byte
    // characters fit: 65 * 3 + 4 = 199.
    QVERIFY(name.toUtf8().size() <= 200);
    QVERIFY(name.endsWith(QStringLiteral(".zip")));
    QVERIFY(name.startsWith(QChar(0x3042)));
}

void TestDownloadName::numbering_data()
{
    // "taken" lists the names that the folder would report as in use, and "unique" is the first
    // name that is free.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("unique");
    QTest::newRow("free") << "report.pdf" << QStringList() << "report.pdf";
    QTest::newRow("first copy") << "report.pdf" << QStringList {u"report.pdf"_s} << "report (1).pdf";
    QTest::newRow("second copy") << "report.pdf" << QStringList {u"report.pdf"_s, u"report (1).pdf"_s}
                                 << "report (2).pdf";
    // The count starts at 1 and takes the first free number, not one more than the highest.
    QTest::newRow("gap is filled") << "report.pdf" << QStringList {u"report.pdf"_s, u"report (2).pdf"_s}
                                   << "report (1).pdf";
    QTest::newRow("no extension") << "README" << QStringList {u"README"_s} << "README (1)";
    // A dot at the very start does not begin an extension, so the number goes at the end.
    QTest::newRow("dotfile") << ".profile" << QStringList {u".profile"_s} << ".profile (1)";
    // The number goes before the double extension, so the copy still ends in .tar.gz.
    QTest::newRow("tar.gz") << "archive.tar.gz" << QStringList {u"archive.tar.gz"_s} << "archive (1).tar.gz";
    QTest::newRow("upper case TAR.GZ") << "x.TAR.GZ" << QStringList {u"x.TAR.GZ"_s} << "x (1).TAR.GZ";
    QTest::newRow("tar.xz") << "src.tar.xz" << QStringList {u"src.tar.xz"_s} << "src (1).tar.xz";
    // Two suffixes are not kept together just because the last is gz: "backup" belongs to the
    // stem, and the number goes after it.
    QTest::newRow("long second extension")
        << "photo.backup.gz" << QStringList {u"photo.backup.gz"_s} << "photo.backup (1).gz";
    QTest::newRow("many dots") << "a.b.c.txt" << QStringList {u"a.b.c.txt"_s} << "a.b.c (1).txt";
    // The dot inside the version number does not start the extension; the stem is "v1.2".
    QTest::newRow("version number") << "v1.2.zip" << QStringList {u"v1.2.zip"_s} << "v1.2 (1).zip";
    QTest::newRow("plain gz") << "file.gz" << QStringList {u"file.gz"_s} << "file (1).gz";
}

void TestDownloadName::numbering()
{
    QFETCH(QString, name);
    QFETCH(QStringList, taken);
    QFETCH(QString, unique);
    // The set compares exactly, case included. It takes the place of the folder, so the numbering
    // is tested without files.
    const QSet<QString> set(taken.begin(), taken.end());
    QCOMPARE(DownloadName::unique(name, [&](const QString &n) { return set.contains(n); }), unique);
}

void TestDownloadName::reservationsNeverShareAName()
{
    QTemporaryDir dir;
    // This subfolder does not exist yet, which lets the test see that reserving creates it.
    const QString folderPath = dir.filePath(QStringLiteral("Downloads"));
    DownloadFolder folder(folderPath);
    const DownloadFolder::Reservation a = folder.reserve(QStringLiteral("same.bin"));
    // No file has been written for the first reservation, so the number given here comes from the
    // reservation itself being held.
    const DownloadFolder::Reservation b = folder.reserve(QStringLiteral("same.bin"));
    QVERIFY(QDir(folderPath).exists()); // made on first use
    QCOMPARE(a.finalName, QStringLiteral("same.bin"));
    QCOMPARE(a.tempName, QStringLiteral("same.bin.crdownload"));
    QCOMPARE(b.finalName, QStringLiteral("same (1).bin"));

    // A temporary file left on disk (another run) also holds its name.
    writeFile(folder.filePath(QStringLiteral("left.bin.crdownload.download")), "x");
    // Neither left.bin nor left.bin.crdownload exists; the file with the further .download suffix
    // is enough to hold the name.
    QCOMPARE(folder.reserve(QStringLiteral("left.bin")).finalName, QStringLiteral("left (1).bin"));

    // The server's name never leaves the folder.
    const DownloadFolder::Reservation evil = folder.reserve(QStringLiteral("../../evil.txt"));
    QCOMPARE(evil.finalName, QStringLiteral("evil.txt"));
    // Absolute paths are compared, so a ".." left in the temporary name would show up as another
    // folder.
    QCOMPARE(QFileInfo(folder.filePath(evil.tempName)).absolutePath(),
             QFileInfo(folderPath).absoluteFilePath());
}

void TestDownloadName::finishRenamesCompleteFile()
{
    QTemporaryDir dir;
    DownloadFolder folder(dir.path());
    // The old file is there before the reservation, so here the number is already chosen by
    // reserve().
    writeFile(dir.filePath(QStringLiteral("report.pdf")), "old");
    const DownloadFolder::Reservation r = folder.reserve(QStringLiteral("report.pdf"));
    QCOMPARE(r.finalName, QStringLiteral("report (1).pdf"));
    writeFile(folder.filePath(r.tempName), "new data");
    QString error;
    // finish() returns the full path of the file in its place, which may carry another name than
    // the reservation.
    QCOMPARE(folder.finish(r, &error), folder.filePath(QStringLiteral("report (1).pdf")));
    QCOMPARE(readFile(folder.filePath(QStringLiteral("report (1).pdf"))), QByteArray("new data"));
    QCOMPARE(readFile(folder.filePath(QStringLiteral("report.pdf"))), QByteArray("old"));
    // The temporary file is gone. A space sorts before a dot, which puts "report (1).pdf" first.
    QCOMPARE(entries(dir.path()), QStringList({u"report (1).pdf"_s, u"report.pdf"_s}));
    QVERIFY(nameIsFree(folder, QStringLiteral("report (1).pdf")));
}

void TestDownloadName::finishNeverReplacesAFileThatAppeared()
{
    QTemporaryDir dir;
    DownloadFolder folder(dir.path());
    // Unlike in the test above, the name is free at this point and is taken later, so finish() has
    // to choose again.
    const DownloadFolder::Reservation r = folder.reserve(QStringLiteral("clip.mp4"));
    writeFile(folder.filePath(r.tempName), "downloaded");
    writeFile(dir.filePath(QStringLiteral("clip.mp4")), "someone else's");
    QString error;
    QCOMPARE(folder.finish(r, &error), folder.filePath(QStringLiteral("clip (1).mp4")));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("clip.mp4"))), QByteArray("someone else's"));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("clip (1).mp4"))), QByteArray("downloaded"));
    // Two entries are the other file and the download: no temporary file stays behind.
    QCOMPARE(entries(dir.path()).size(), 2);
}

void TestDownloadName::abandonLeavesNothing()
{
    QTemporaryDir dir;
    DownloadFolder folder(dir.path());
    const DownloadFolder::Reservation r = folder.reserve(QStringLiteral("half.bin"));
    writeFile(folder.filePath(r.tempName), "half");
    // Both partial files are present, ours and the one under the engine's own temporary name;
    // abandon() must remove the two.
    writeFile(folder.filePath(DownloadFolder::engineTempNameFor(r.finalName)), "half");
    folder.abandon(r);
    QCOMPARE(entries(dir.path()), QStringList());
    // Getting the name back without a number takes both: no file left on disk and no reservation
    // still held.
    QCOMPARE(folder.reserve(QStringLiteral("half.bin")).finalName, QStringLiteral("half.bin"));

    // A download refused before it had a temporary name touches no file.
    writeFile(dir.filePath(QStringLiteral(".download")), "user's");
    // With an empty temporary name, adding the suffix ".download" would give exactly the user's
    // file written above, so abandon() must not build a path from it.
    folder.abandon({QStringLiteral("x"), QString()});
    QCOMPARE(entries(dir.path()), QStringList({u".download"_s}));
}

void TestDownloadName::failureKeepsEngineText()
{
    const QString text =
        DownloadTexts::failed(QWebEngineDownloadRequest::NetworkFailed, QStringLiteral("Network error"));
    // A known reason gives the translated text together with the engine's own.
    QVERIFY2(text.contains(QStringLiteral("ネットワーク")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Network error")), qPrintable(text));
    // Qt names a reason it doesn't know after another one: the code is shown instead.
    const QString cut = DownloadTexts::failed(38, QStringLiteral("Download canceled by the user"));
    QVERIFY2(cut.contains(QStringLiteral("途中で切れました")) && cut.contains(QStringLiteral("38")),
             qPrintable(cut));
    // For the unknown code 38 the engine's text would be misleading, so it must not appear at all.
    QVERIFY(!cut.contains(QStringLiteral("canceled")));
}

QTEST_GUILESS_MAIN(TestDownloadName)
#include "tst_downloadname.moc"
