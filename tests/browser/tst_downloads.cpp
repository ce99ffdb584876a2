// Downloads with the real engine against the fake site: where files land, the " (n)"
// rule, and that a dropped or cancelled download leaves no file under the real name.
#include "browserprofile.h"
#include "downloadbar.h"
#include "downloaditem.h"
#include "downloadrow.h"
#include "downloads.h"
#include "enginetestmain.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Runs downloads from a fake site through the real web engine and checks the bar's rows against
// the files in the download folder. A test builds an address whose path picks the server's
// behaviour (a whole file, a dropped connection or a stall), loads it in the window's page and
// waits for a new row in the bar. The row's item then gives the outcome and path, while the folder
// listing and the file's bytes show what reached the disk. init() empties the folder and opens a
// new window before a test, so numbering starts afresh; the engine profile is shared by them all.
QString downloadUrl(const QString &mode, const QString &name, int bytes)
{
    // Concatenated: arg() would read the "%2F" of an encoded name as a placeholder.
    return QStringLiteral("https://www.twitch.tv/_download/") + mode + QStringLiteral("?name=") +
        QString::fromLatin1(QUrl::toPercentEncoding(name)) + QStringLiteral("&bytes=") +
        QString::number(bytes);
}

// The byte pattern the fake site must serve: byte i is (i * 31 + 7) % 256, so the data starts 7,
// 38, 69 and byte 8 is 255, byte 9 is 30. It repeats after 256 bytes, so a lost or shifted piece
// shows up in a comparison unless it is a multiple of 256 long, and then the size gives it away.
QByteArray expectedBytes(int n)
{
    // Left uninitialized because the loop writes each byte.
    QByteArray data(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        data[i] = char((i * 31 + 7) % 256);
    return data;
}

// Hidden and system entries are listed too, so a leftover temporary file can't escape the tests
// that expect an empty folder. A folder that doesn't exist gives an empty list, the same as an
// empty one.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// A file that can't be opened reads as empty, which then fails the comparison with the expected
// bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Matches the whole text and finds hidden buttons as well, so callers check isVisible()
// themselves. Gives nullptr when no button has that text.
QPushButton *button(DownloadRow *row, const QString &text)
{
    for (QPushButton *b : row->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}
} // namespace

// A page over a download bar, on the profile's downloads and nothing else of the
// browser: the downloads room as it stands alone. Closing it is closing a window.
class DownloadWindow : public QWidget
{
public:
    explicit DownloadWindow(BrowserProfile *profile)
    {
        auto *layout = new QVBoxLayout(this);
        view = new QWebEngineView(this);
        // The page must be made on the profile under test; the page a view makes for itself would
        // use the default one, and its downloads would not reach this profile.
        page = new QWebEnginePage(profile->engineProfile(), view);
        view->setPage(page);
        layout->addWidget(view, 1);
        bar = new DownloadBar(this);
        layout->addWidget(bar);
        profile->downloads()->addBar(bar);
    }
    // Pages go before the views that show them.
    ~DownloadWindow() override { delete page; }

    QWebEngineView *view;
    // A child of the view, yet deleted first by the destructor. Deleting it takes it out of the
    // view's children, so the view doesn't delete it a second time.
    QWebEnginePage *page;
    DownloadBar *bar;
};

// Receives what the download bar asks the desktop to open.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // In the order the requests came; init() empties it so one test's clicks don't show up in the
    // next.
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

class TestDownloads : public QObject
{
    Q_OBJECT

public:
    explicit TestDownloads(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void landsByteExactAndIsNumbered();
    void finishedOneOpens();
    void serverNameStaysInTheFolder_data();
    void serverNameStaysInTheFolder();
    void droppedConnectionLeavesNoFile();
    void cancelLeavesNoFile();
    void twoAtOnceGetTwoNames();
    void barStaysSlim();

private:
    void openWindow();
    DownloadRow *download(const QString &url);
    DownloadBar *bar() const { return m_window->bar; }

    FakeTwitch *m_site;
    // Made anew by init(). A test may reset it early, after which bar() must not be called.
    std::unique_ptr<DownloadWindow> m_window;
    QString m_folder;
    OpenedUrls m_opened;
};

void TestDownloads::initTestCase()
{
    m_folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The engine test main points HOME at a private folder: nothing real is touched.
    QVERIFY2(m_folder.startsWith(QString::fromLocal8Bit(qgetenv("HOME"))), qPrintable(m_folder));
    // Sends file addresses to m_opened instead of the desktop. The slot is looked up by its name
    // at run time, so renaming open() would break this without a compile error.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");
}

void TestDownloads::cleanupTestCase()
{
    // The handler points at m_opened, so it has to be withdrawn before this object is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestDownloads::init()
{
    // Files left from an earlier test would push new ones on to " (1)" and spoil the exact folder
    // listings.
    QDir(m_folder).removeRecursively();
    m_opened.urls.clear();
    openWindow();
}

void TestDownloads::cleanup()
{
    // The window is already gone when a test has closed and reset it itself, as
    // twoAtOnceGetTwoNames() does.
    if (m_window)
        m_window->close();
    m_window.reset();
}

void TestDownloads::openWindow()
{
    m_window = std::make_unique<DownloadWindow>(engineTestProfile());
    m_window->resize(900, 600);
    m_window->show();
    QVERIFY(EventWait::windowExposed(m_window.get()));
    QVERIFY(!bar()->isVisible()); // nothing to show yet
}

// Starts a download as a page link would and returns its row in the bar.
DownloadRow *TestDownloads::download(const QString &url)
{
    // New rows are told apart by pointer, not by count: the bar drops old finished rows, so with
    // four shown a fifth download can leave the count at four.
    const QList<DownloadRow *> before = bar()->rows();
    m_window->page->load(QUrl(url));
    auto newRow = [&]() -> DownloadRow * {
        const QList<DownloadRow *> now = bar()->rows();
        // Looks only at the last row, which relies on the bar adding new rows at the end.
        return !now.isEmpty() && !before.contains(now.constLast()) ? now.constLast() : nullptr;
    };
    // Gives up with nullptr after 20 seconds; callers must check the result before using the row.
    if (!EventWait::until([&] { return newRow() != nullptr; }, 20000))
        return nullptr;
    return newRow();
}

void TestDownloads::landsByteExactAndIsNumbered()
{
    // Must agree with the size the link on the fixture page asks for, since the first file is
    // compared with this many bytes.
    const int size = 300000;
    // The first one from a link on a page, as a user starts one.
    const QString links = QStringLiteral("https://www.twitch.tv/_fixtures/download-links.html");
    m_window->page->load(QUrl(links));
    // Waits for the title as well as the address, so the link is there to be found when the script
    // clicks it.
    ZTRY_VERIFY_WITH_TIMEOUT(m_window->page->url() == QUrl(links) &&
                                 m_window->page->title() == QStringLiteral("download links"),
                             20000);
    m_window->page->runJavaScript(QStringLiteral("document.getElementById('file').click()"));
    ZTRY_COMPARE_WITH_TIMEOUT(bar()->rows().size(), 1, 20000);
    DownloadRow *first = bar()->rows().constFirst();
    QVERIFY(bar()->isVisible());
    ZTRY_COMPARE_WITH_TIMEOUT(first->item()->outcome(), DownloadItem::Outcome::Completed, 20000);
    QCOMPARE(first->item()->filePath(), QDir(m_folder).filePath(QStringLiteral("report.bin")));
    QCOMPARE(readFile(first->item()->filePath()), expectedBytes(size));
    QCOMPARE(entries(m_folder), QStringList({u"report.bin"_s}));
    QVERIFY2(first->statusText().startsWith(QStringLiteral("完了")), qPrintable(first->statusText()));

    DownloadRow *second = download(downloadUrl(QStringLiteral("file"), QStringLiteral("report.bin"), size));
    QVERIFY(second);
    ZTRY_COMPARE_WITH_TIMEOUT(second->item()->outcome(), DownloadItem::Outcome::Completed, 20000);
    QCOMPARE(second->item()->filePath(), QDir(m_folder).filePath(QStringLiteral("report (1).bin")));
    QCOMPARE(readFile(second->item()->filePath()), expectedBytes(size));
    // Read again after the second download, to show that the first file wasn't overwritten.
    QCOMPARE(readFile(first->item()->filePath()), expectedBytes(size));
    // The numbered name sorts first because a space comes before a dot.
    QCOMPARE(entries(m_folder), QStringList({u"report (1).bin"_s, u"report.bin"_s}));
}

void TestDownloads::finishedOneOpens()
{
    DownloadRow *row = download(downloadUrl(QStringLiteral("file"), QStringLiteral("clip.mp4"), 1000));
    QVERIFY(row);
    ZTRY_COMPARE_WITH_TIMEOUT(row->item()->outcome(), DownloadItem::Outcome::Completed, 20000);
    QPushButton *open = button(row, QStringLiteral("開く"));
    QPushButton *folder = button(row, QStringLiteral("フォルダーを開く"));
    QVERIFY(open && open->isVisible());
    QVERIFY(folder && folder->isVisible());
    // The cancel button still exists in a finished row and is merely hidden; button() would return
    // nullptr here if the row removed it.
    QVERIFY(!button(row, QStringLiteral("キャンセル"))->isVisible());
    QTest::mouseClick(open, Qt::LeftButton);
    QTest::mouseClick(folder, Qt::LeftButton);
    // Order matters: the file's own address from the first click, then the folder's from the
    // second.
    QCOMPARE(m_opened.urls,
             QList<QUrl>({QUrl::fromLocalFile(QDir(m_folder).filePath(QStringLiteral("clip.mp4"))),
                          QUrl::fromLocalFile(m_folder)}));
}

// "served" is the name the site is asked to give the file, "saved" the one it must have on disk.
// downloadUrl() encodes the slashes, so "../../escape.txt" travels as "..%2F..%2Fescape.txt" and
// stays one query value rather than changing the address.
void TestDownloads::serverNameStaysInTheFolder_data()
{
    QTest::addColumn<QString>("served");
    QTest::addColumn<QString>("saved");
    QTest::newRow("parent folders") << "../../escape.txt"
                                    << "escape.txt";
    QTest::newRow("absolute") << "/tmp/escape.txt"
                              << "escape.txt";
    QTest::newRow("backslashes") << "..\\..\\escape.txt"
                                 << "escape.txt";
    // The leading dot must go, or the download would be invisible in an ordinary folder view.
    QTest::newRow("hidden") << ".hidden"
                            << "hidden";
    QTest::newRow("japanese") << QStringLiteral("クリップ 1.mp4") << QStringLiteral("クリップ 1.mp4");
}

void TestDownloads::serverNameStaysInTheFolder()
{
    QFETCH(QString, served);
    QFETCH(QString, saved);
    DownloadRow *row = download(downloadUrl(QStringLiteral("file"), served, 500));
    QVERIFY(row);
    ZTRY_COMPARE_WITH_TIMEOUT(row->item()->outcome(), DownloadItem::Outcome::Completed, 20000);
    // The saved name must be the only entry, so a stray subfolder or a second copy fails here too.
    QCOMPARE(entries(m_folder), QStringList({saved}));
    QCOMPARE(readFile(QDir(m_folder).filePath(saved)), expectedBytes(500));
    QVERIFY(!QFile::exists(QDir(m_folder).filePath(QStringLiteral("../escape.txt"))));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/escape.txt")));
}

void TestDownloads::droppedConnectionLeavesNoFile()
{
    DownloadRow *row = download(downloadUrl(QStringLiteral("drop"), QStringLiteral("broken.bin"), 400000));
    QVERIFY(row);
    ZTRY_COMPARE_WITH_TIMEOUT(row->item()->outcome(), DownloadItem::Outcome::Failed, 60000);
    // The listing includes hidden files, so this also proves that no partial file stays behind
    // under another name.
    QCOMPARE(entries(m_folder), QStringList());
    // Cut off: the engine reports a content-length mismatch (Chromium's reason 38).
    QVERIFY2(row->statusText().startsWith(QStringLiteral("失敗しました: サーバーとの接続が途中で切れました")),
             qPrintable(row->statusText()));
    QVERIFY(!button(row, QStringLiteral("キャンセル"))->isVisible());
    QVERIFY(!button(row, QStringLiteral("開く"))->isVisible());
}

void TestDownloads::cancelLeavesNoFile()
{
    // Has to be in place before the download starts, since the request object is taken from the
    // recorded signal.
    QSignalSpy requested(engineTestProfile()->engineProfile(), &QWebEngineProfile::downloadRequested);
    DownloadRow *row = download(downloadUrl(QStringLiteral("stall"), QStringLiteral("long.bin"), 400000));
    QVERIFY(row);
    auto *request = requested.constFirst().constFirst().value<QWebEngineDownloadRequest *>();
    // Waits for half of the 400000 bytes, so the cancel meets a transfer that is truly under way
    // and not one that has yet to begin.
    ZTRY_VERIFY_WITH_TIMEOUT(request->receivedBytes() >= 200000, 20000);
    ZTRY_VERIFY(row->statusText().contains(QStringLiteral("/")));
    // While the download runs, nothing may exist under the real name; the file gets it only at the
    // end.
    QVERIFY(!QFile::exists(QDir(m_folder).filePath(QStringLiteral("long.bin"))));
    QPushButton *cancel = button(row, QStringLiteral("キャンセル"));
    QVERIFY(cancel && cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    ZTRY_COMPARE_WITH_TIMEOUT(row->item()->outcome(), DownloadItem::Outcome::Cancelled, 20000);
    // Retried, as the partial file may disappear slightly after the outcome changes.
    ZTRY_COMPARE(entries(m_folder), QStringList());
}

void TestDownloads::twoAtOnceGetTwoNames()
{
    QSignalSpy requested(engineTestProfile()->engineProfile(), &QWebEngineProfile::downloadRequested);
    // The stalled download keeps running while the second one asks for the same name and finishes.
    DownloadRow *running = download(downloadUrl(QStringLiteral("stall"), QStringLiteral("same.bin"), 100000));
    QVERIFY(running);
    DownloadRow *quick = download(downloadUrl(QStringLiteral("file"), QStringLiteral("same.bin"), 100000));
    QVERIFY(quick);
    ZTRY_COMPARE_WITH_TIMEOUT(quick->item()->outcome(), DownloadItem::Outcome::Completed, 20000);
    // The first still holds its name although no file has it yet.
    QCOMPARE(running->item()->outcome(), DownloadItem::Outcome::Running);
    QCOMPARE(quick->item()->filePath(), QDir(m_folder).filePath(QStringLiteral("same (1).bin")));
    QVERIFY(!QFile::exists(QDir(m_folder).filePath(QStringLiteral("same.bin"))));

    // Closing the window cancels what still runs and removes its temporary file.
    m_window->close();
    m_window.reset();
    // Only the finished download's file may remain, under the number it was given; the number
    // isn't taken back when "same.bin" becomes free.
    ZTRY_COMPARE(entries(m_folder), QStringList({u"same (1).bin"_s}));
}

void TestDownloads::barStaysSlim()
{
    // Older finished rows make way for new ones; the files stay.
    for (int i = 0; i < 6; ++i) {
        // The same name six times, each finished before the next starts, so every older row is one
        // the bar may drop.
        DownloadRow *row = download(downloadUrl(QStringLiteral("file"), QStringLiteral("n.bin"), 100));
        QVERIFY(row);
        ZTRY_COMPARE_WITH_TIMEOUT(row->item()->outcome(), DownloadItem::Outcome::Completed, 20000);
    }
    // Six downloads leave four rows but six files: dropping a row must not touch its file.
    QCOMPARE(bar()->rows().size(), 4);
    QCOMPARE(entries(m_folder).size(), 6);

    // Closing the last row hides the bar.
    while (!bar()->rows().isEmpty()) {
        const int before = bar()->rows().size();
        QTest::mouseClick(bar()->rows().constFirst()->findChild<QToolButton *>(), Qt::LeftButton);
        // The row may go a little after the click. Waiting for the count to fall keeps the next
        // round from clicking the same row again.
        ZTRY_COMPARE(bar()->rows().size(), before - 1);
    }
    QVERIFY(!bar()->isVisible());
    QCOMPARE(entries(m_folder).size(), 6);
}

ZENTROVA_ENGINE_TEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
