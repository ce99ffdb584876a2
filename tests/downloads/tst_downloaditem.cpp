// A download's file from reservation to outcome, without a widget or the engine: the
// transfer's reports are played to the item as the engine would send them.
#include "downloaditem.h"
#include "downloadtexts.h"
#include "freename.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Hidden and system entries are listed too, so a leftover dot file counts as a leftover. Sorting
// by name lets a test compare the result with a literal list.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// A short write counts as a failure. An empty array succeeds with 0 == 0 and still creates the
// file, which progressUntilTheEnd relies on.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A missing file reads as empty here, so the callers compare with bytes that are not empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Each test runs on a new folder made by init. The items are built on a reference to *m_folder and
// held in locals of the test functions, so they are gone before the next init replaces the folder.
class TestDownloadItem : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void completeMovesIntoPlace();
    void nameTakenMeanwhileGetsTheNextOne();
    void fileGoneFailsAsNotSaved();
    void endsWithoutAFile_data();
    void endsWithoutAFile();
    void progressUntilTheEnd();

private:
    // Reserves name and writes what the engine would have under the temporary name.
    std::unique_ptr<DownloadItem> started(const QString &name, const QByteArray &bytes);

    // Declared before m_folder, so it is destroyed after it: the directory outlives the folder
    // object working in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DownloadFolder> m_folder;
};

void TestDownloadItem::init()
{
    // The old folder object goes first, because assigning m_dir deletes the directory it was made
    // on.
    m_folder.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check in init makes Qt Test skip the test function, so no test runs on a folder
    // that was not made.
    QVERIFY(m_dir->isValid());
    m_folder = std::make_unique<DownloadFolder>(m_dir->path());
}

// Null stands for a refused reservation as well as a failed write. QVERIFY can't be used here,
// since it returns without a value, so each caller checks the pointer before using it.
std::unique_ptr<DownloadItem> TestDownloadItem::started(const QString &name, const QByteArray &bytes)
{
    const DownloadFolder::Reservation reservation = m_folder->reserve(name);
    if (!reservation.isValid() || !writeFile(m_folder->filePath(reservation.tempName), bytes))
        return nullptr;
    return std::make_unique<DownloadItem>(*m_folder, reservation);
}

void TestDownloadItem::completeMovesIntoPlace()
{
    const QByteArray bytes("clip bytes");
    auto item = started(QStringLiteral("clip.mp4"), bytes);
    QVERIFY(item);
    // The spy is attached after the item is made and before it ends, so the count of 1 further
    // down belongs to complete() alone.
    QSignalSpy changed(item.get(), &DownloadItem::changed);
    QCOMPARE(item->outcome(), DownloadItem::Outcome::Running);
    // No path is given out while the download runs, since the bytes are still under the temporary
    // name.
    QVERIFY(item->filePath().isEmpty());

    item->complete(bytes.size());
    QCOMPARE(item->outcome(), DownloadItem::Outcome::Completed);
    QCOMPARE(item->filePath(), m_folder->filePath(QStringLiteral("clip.mp4")));
    QCOMPARE(item->fileName(), QStringLiteral("clip.mp4"));
    QCOMPARE(readFile(item->filePath()), bytes);
    QCOMPARE(entries(m_dir->path()), QStringList({u"clip.mp4"_s}));
    // nameIsFree moves the finished file aside first. What is tested is that the item let go of
    // its reservation, not that the name is unused on disk.
    QVERIFY(nameIsFree(*m_folder, QStringLiteral("clip.mp4")));
    QCOMPARE(item->statusText(), DownloadTexts::completed(bytes.size()));
    QCOMPARE(changed.size(), 1);

    // What the engine reports after the end changes nothing; nor does dropping it.
    item->cancelled();
    item->interrupted(2, QStringLiteral("late"));
    QCOMPARE(item->outcome(), DownloadItem::Outcome::Completed);
    // Dropping a running item deletes its files (the "deleted while running" row below); dropping
    // a completed one must leave the file.
    item.reset();
    QCOMPARE(entries(m_dir->path()), QStringList({u"clip.mp4"_s}));
}

void TestDownloadItem::nameTakenMeanwhileGetsTheNextOne()
{
    auto item = started(QStringLiteral("clip.mp4"), "new");
    QVERIFY(item);
    // Another program put a file under the reserved name while the download ran.
    QVERIFY(writeFile(m_folder->filePath(QStringLiteral("clip.mp4")), "theirs"));
    // 3 is the size of "new", the bytes that started() wrote.
    item->complete(3);
    QCOMPARE(item->outcome(), DownloadItem::Outcome::Completed);
    // The reserved name was free at the start, so the number comes from a second look at the
    // folder on completion: clip.mp4 is now taken, and 1 is the first free number.
    QCOMPARE(item->fileName(), QStringLiteral("clip (1).mp4"));
    QCOMPARE(readFile(item->filePath()), QByteArray("new"));
    QCOMPARE(readFile(m_folder->filePath(QStringLiteral("clip.mp4"))), QByteArray("theirs"));
}

void TestDownloadItem::fileGoneFailsAsNotSaved()
{
    auto item = started(QStringLiteral("clip.mp4"), "x");
    QVERIFY(item);
    // The temporary file vanished: there is nothing to move.
    QVERIFY(QFile::remove(m_folder->filePath(DownloadFolder::tempNameFor(QStringLiteral("clip.mp4")))));
    item->complete(1);
    QCOMPARE(item->outcome(), DownloadItem::Outcome::Failed);
    QVERIFY(item->filePath().isEmpty());
    // Just the start of the text is compared; what follows it is left open.
    QVERIFY2(item->statusText().startsWith(QStringLiteral("保存できませんでした")),
             qPrintable(item->statusText()));
    // A failed move must release the name as a successful one does, or the next clip.mp4 would be
    // numbered for no reason.
    QVERIFY(nameIsFree(*m_folder, QStringLiteral("clip.mp4")));
}

void TestDownloadItem::endsWithoutAFile_data()
{
    // "end" picks the call that ends the download, and "dismissed" is how many dismissed signals
    // that call must send.
    QTest::addColumn<QString>("end");
    QTest::addColumn<DownloadItem::Outcome>("outcome");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("dismissed");

    // Built from the same code and text that the test passes to interrupted(), so the two must be
    // changed together.
    const QString failed = DownloadTexts::failed(2, QStringLiteral("Network error"));
    QTest::newRow("cancelled by the engine")
        << "cancelled" << DownloadItem::Outcome::Cancelled << DownloadTexts::cancelled() << 0;
    QTest::newRow("cancel without a transfer")
        << "cancel" << DownloadItem::Outcome::Cancelled << DownloadTexts::cancelled() << 0;
    QTest::newRow("interrupted") << "interrupted" << DownloadItem::Outcome::Failed << failed << 0;
    QTest::newRow("failed") << "fail" << DownloadItem::Outcome::Failed << QStringLiteral("why") << 0;
    QTest::newRow("dismissed while running")
        << "dismiss" << DownloadItem::Outcome::Cancelled << DownloadTexts::cancelled() << 1;
    // The outcome and status of this row are not compared: the item no longer exists, and the test
    // returns after looking at the folder.
    QTest::newRow("deleted while running") << "delete" << DownloadItem::Outcome::Running << QString() << 0;
}

void TestDownloadItem::endsWithoutAFile()
{
    QFETCH(QString, end);
    QFETCH(DownloadItem::Outcome, outcome);
    QFETCH(QString, status);
    QFETCH(int, dismissed);

    auto item = started(QStringLiteral("long.bin"), "partial");
    QVERIFY(item);
    // The engine's own partial file beside ours.
    QVERIFY(
        writeFile(m_folder->filePath(DownloadFolder::engineTempNameFor(QStringLiteral("long.bin"))), "p"));
    // Both partial files are there beforehand, so the empty listing after the end shows that both
    // were removed.
    QCOMPARE(entries(m_dir->path()).size(), 2);
    QSignalSpy dismissedSpy(item.get(), &DownloadItem::dismissed);

    // A string not named here falls through to the last branch and destroys the item; "delete" is
    // the one row that does.
    if (end == QLatin1String("cancelled"))
        item->cancelled();
    else if (end == QLatin1String("cancel"))
        item->cancel();
    else if (end == QLatin1String("interrupted"))
        item->interrupted(2, QStringLiteral("Network error"));
    else if (end == QLatin1String("fail"))
        item->fail(QStringLiteral("why"));
    else if (end == QLatin1String("dismiss"))
        item->dismiss();
    else
        item.reset();

    // The folder and the name are checked before the item, because these two rules hold for the
    // deleted item as well.
    QCOMPARE(entries(m_dir->path()), QStringList());
    QVERIFY(nameIsFree(*m_folder, QStringLiteral("long.bin")));
    if (!item)
        return;
    QCOMPARE(item->outcome(), outcome);
    QCOMPARE(item->statusText(), status);
    QVERIFY(item->filePath().isEmpty());
    QCOMPARE(dismissedSpy.size(), dismissed);
    // A late completion finds nothing to move and changes nothing.
    item->complete(7);
    // The partial file is already gone, so a late complete() that tried the move would turn
    // Cancelled into Failed or replace the failure text's outcome.
    QCOMPARE(item->outcome(), outcome);
    QCOMPARE(entries(m_dir->path()), QStringList());
}

void TestDownloadItem::progressUntilTheEnd()
{
    auto item = started(QStringLiteral("a.bin"), "");
    QVERIFY(item);
    item->progress(1000, 4000);
    QCOMPARE(item->receivedBytes(), qint64(1000));
    QCOMPARE(item->totalBytes(), qint64(4000));
    QCOMPARE(item->statusText(), DownloadTexts::progress(1000, 4000));
    // No length from the server.
    item->progress(2000, 0);
    // A total of 0 is turned into -1, and the status text is the one for -1, so an unknown length
    // is not shown as a size of zero.
    QCOMPARE(item->totalBytes(), qint64(-1));
    QCOMPARE(item->statusText(), DownloadTexts::progress(2000, -1));
    item->cancelled();
    // Progress after the end must not bring back a running text: the status stays that of the
    // cancelled download.
    item->progress(3000, 4000);
    QCOMPARE(item->statusText(), DownloadTexts::cancelled());
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestDownloadItem)
#include "tst_downloaditem.moc"
