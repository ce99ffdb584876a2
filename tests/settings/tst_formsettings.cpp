// The window's load and save over the settings file.
#include "formsettings.h"
#include "historyvalue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs loadFormSettings() and saveFormSettings() against a real file in a temporary folder and
// checks both the values read and the exact bytes written. init() gives each run a new folder in
// which the file does not exist yet; a test then places a fixture with writeFile(), or lets the
// save create the file, and looks at the result with readFile() or a second load. Several tests
// save without loading first, because a save merges with what the file holds at that moment. IDs
// therefore leave the file only when they are passed to the save as removed.
class TestFormSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void missingFileGivesNothing();
    void readsBoundsAndHistory_data();
    void readsBoundsAndHistory();
    void savesNewFileExactly();
    void keepsHandMadeSections();
    void commaInsideAnIdSplitsAfterRestart();
    void unreadableFileIsNeverReplaced();
    void failedLoadKeepsStoredHistory_data();
    void failedLoadKeepsStoredHistory();
    void removedIdsLeaveTheFile_data();
    void removedIdsLeaveTheFile();
    void undecodableIdsKeepTheirBytes();

private:
    QString writeFile(const QByteArray &bytes);
    QByteArray readFile() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

// Qt Test calls this before each test function and again for each data row, so no row sees
// another's file. Replacing m_dir deletes the previous folder; m_file is only a path until
// something writes it.
void TestFormSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath(QStringLiteral("zentrova.ini"));
}

// Stops with qFatal() because QVERIFY returns without a value on failure and so can't be used in a
// function that returns a QString. The file is closed when f goes out of scope, so the bytes are
// on disk before the caller loads them.
QString TestFormSettings::writeFile(const QByteArray &bytes)
{
    QFile f(m_file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    return m_file;
}

// Gives an empty array when the file can't be opened, so a missing file and an empty one look the
// same here. The callers compare with non-empty content, which makes both fail.
QByteArray TestFormSettings::readFile() const
{
    QFile f(m_file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestFormSettings::missingFileGivesNothing()
{
    FormSettings s;
    QString error;
    // A missing file is a successful load with nothing set, unlike one that exists but can't be
    // read, which must report an error.
    QVERIFY(loadFormSettings(m_file, &s, &error));
    QVERIFY(!s.bounds.top && !s.bounds.left && !s.bounds.width && !s.bounds.height);
    QVERIFY(s.items.isEmpty());
}

void TestFormSettings::readsBoundsAndHistory_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("top"); // -999: no usable value
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("items");

    // The comma ends an entry rather than separating two, so "a,b," is two IDs and not three.
    QTest::newRow("as written")
        << QByteArray(
               "[Form]\r\nTop=10\r\nLeft=-20\r\nWidth=800\r\nHeight=600\r\n\r\n[Items]\r\nName=a,b,\r\n\r\n")
        << 10 << -20 << 800 << 600 << QStringList {u"a"_s, u"b"_s};
    // Section and key names match in any case, and bare line feeds are accepted. 0x20 and $20 both
    // give 32, while text and a number too large for an int leave the bound unset.
    QTest::newRow("hex and junk") << QByteArray("[form]\ntop=0x20\nLEFT=$20\nWidth=abc\nHeight=99999999999\n")
                                  << 32 << 32 << -999 << -999 << QStringList();
    QTest::newRow("no trailing comma")
        << QByteArray("[Items]\nName=a,b\n") << -999 << -999 << -999 << -999 << QStringList {u"a"_s, u"b"_s};
    QTest::newRow("empty entry kept") << QByteArray("[Items]\nName=a,,b,\n") << -999 << -999 << -999 << -999
                                      << QStringList {u"a"_s, u""_s, u"b"_s};
    // Blanks are trimmed around the whole value, not around each entry: "  a, b," becomes "a, b,"
    // and then "a" and " b".
    QTest::newRow("first entry loses leading blanks") << QByteArray("[Items]\nName=  a, b,\n") << -999 << -999
                                                      << -999 << -999 << QStringList {u"a"_s, u" b"_s};
    QTest::newRow("empty history") << QByteArray("[Items]\nName=\n") << -999 << -999 << -999 << -999
                                   << QStringList();
}

void TestFormSettings::readsBoundsAndHistory()
{
    QFETCH(QByteArray, file);
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QStringList, items);

    writeFile(file);
    FormSettings s;
    QString error;
    QVERIFY(loadFormSettings(m_file, &s, &error));
    // An unset bound turns into -999 here, so no row can use that number as a real position or
    // size.
    QCOMPARE(s.bounds.top.value_or(-999), top);
    QCOMPARE(s.bounds.left.value_or(-999), left);
    QCOMPARE(s.bounds.width.value_or(-999), width);
    QCOMPARE(s.bounds.height.value_or(-999), height);
    QCOMPARE(s.items, items);
}

void TestFormSettings::savesNewFileExactly()
{
    FormSettings s;
    s.bounds.top = 151;
    s.bounds.left = 407;
    s.bounds.width = 785;
    s.bounds.height = 698;
    s.items = QStringList {u"a"_s, u"b"_s, u"c"_s};
    QString error;
    QVERIFY2(saveFormSettings(m_file, s, &error), qPrintable(error));
    // Pins the whole layout: CRLF line ends, Form before Items, a blank line after each section
    // and a comma after each ID.
    QCOMPARE(readFile(),
             QByteArray("[Form]\r\nTop=151\r\nLeft=407\r\nWidth=785\r\nHeight=698\r\n\r\n"
                        "[Items]\r\nName=a,b,c,\r\n\r\n"));

    // Clearing the items is not enough to empty the stored history, since a save keeps stored IDs
    // that it isn't told to remove. The old list is therefore passed as the removed one.
    const QStringList all = s.items;
    s.items.clear();
    QVERIFY(saveFormSettings(m_file, s, &error, all));
    QVERIFY(readFile().endsWith("[Items]\r\nName=\r\n\r\n"));
    FormSettings back;
    QVERIFY(loadFormSettings(m_file, &back, &error));
    QVERIFY(back.items.isEmpty());
}

void TestFormSettings::keepsHandMadeSections()
{
    // The fixture mixes what a save drops with what it keeps. Comments and the entry before the
    // first section go; the unknown section, its bare line and the unknown key Extra stay. "top=1"
    // is rewritten in its place as "Top=5", the missing bounds follow Extra, and Items is added at
    // the end.
    writeFile("; my notes\r\nstray=1\r\n[Mine]\r\nkey=value\r\nbare line\r\n\r\n[Form]\r\n; "
              "old\r\ntop=1\r\nExtra=x\r\n");
    FormSettings s;
    s.bounds.top = 5;
    s.bounds.left = 6;
    s.bounds.width = 7;
    s.bounds.height = 8;
    s.items = QStringList {u"id"_s};
    QString error;
    QVERIFY2(saveFormSettings(m_file, s, &error), qPrintable(error));
    QCOMPARE(readFile(),
             QByteArray("[Mine]\r\nkey=value\r\nbare line\r\n\r\n"
                        "[Form]\r\nTop=5\r\nExtra=x\r\nLeft=6\r\nWidth=7\r\nHeight=8\r\n\r\n"
                        "[Items]\r\nName=id,\r\n\r\n"));
}

void TestFormSettings::commaInsideAnIdSplitsAfterRestart()
{
    FormSettings s;
    s.items = QStringList {u"a,b"_s, u"c"_s};
    QString error;
    QVERIFY(saveFormSettings(m_file, s, &error));
    FormSettings back;
    QVERIFY(loadFormSettings(m_file, &back, &error));
    // Commas inside an ID are not escaped: the file holds "a,b,c,", which can only be read as
    // three IDs.
    QCOMPARE(back.items, QStringList({u"a"_s, u"b"_s, u"c"_s}));
}

void TestFormSettings::unreadableFileIsNeverReplaced()
{
    // A folder where the file should be: it exists but can't be read as a file.
    QVERIFY(QDir().mkpath(m_file));
    QVERIFY(QFile::exists(m_file + QStringLiteral("/..")));
    FormSettings s;
    QString error;
    QVERIFY(!loadFormSettings(m_file, &s, &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(m_file)), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("読み込めませんでした")), qPrintable(error));
    QVERIFY(s.items.isEmpty() && !s.bounds.width);

    s.bounds.width = 100;
    // Both messages contain the path, so without this a text left from the load could satisfy the
    // check after the save.
    error.clear();
    QVERIFY(!saveFormSettings(m_file, s, &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(m_file)), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("保存しませんでした")), qPrintable(error));
    // The failed save must also leave the folder itself in place.
    QVERIFY(QFileInfo(m_file).isDir());
}

// The file could not be read at start but can be at the save: its history stays,
// and this run's IDs that it lacks go after it.
void TestFormSettings::failedLoadKeepsStoredHistory_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QByteArray>("saved");

    // These are the bounds the test sets, so the Form section is the same in each row. It comes
    // after Items when the file had only Items, because missing sections are appended.
    const QByteArray form("[Form]\r\nTop=1\r\nLeft=2\r\nWidth=3\r\nHeight=4\r\n\r\n");
    // "b" is already stored and is not added twice; "new" and "a2" follow in the order opened. The
    // empty entry between "b" and "c" survives.
    QTest::newRow("new IDs appended")
        << QByteArray("[Items]\r\nName=a,b,,c,\r\n") << QStringList {u"b"_s, u"new"_s, u"a2"_s}
        << "[Items]\r\nName=a,b,,c,new,a2,\r\n\r\n" + form;
    QTest::newRow("compared exactly")
        << QByteArray("[Items]\r\nName=Abc,\r\n") << QStringList {u"abc"_s, u"Abc"_s}
        << "[Items]\r\nName=Abc,abc,\r\n\r\n" + form;
    // The history is written again even without new IDs, which adds the final comma the fixture
    // lacks.
    QTest::newRow("nothing new") << QByteArray("[Items]\r\nName=x,y\r\n") << QStringList()
                                 << "[Items]\r\nName=x,y,\r\n\r\n" + form;
    QTest::newRow("no stored history")
        << form << QStringList {u"id"_s} << form + "[Items]\r\nName=id,\r\n\r\n";
}

void TestFormSettings::failedLoadKeepsStoredHistory()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, items);
    QFETCH(QByteArray, saved);

    writeFile(file);
    // Nothing is loaded first: s holds only this run's values, as after a failed load, so the
    // stored IDs can reach the result only if the save reads the file itself.
    FormSettings s;
    s.bounds.top = 1;
    s.bounds.left = 2;
    s.bounds.width = 3;
    s.bounds.height = 4;
    s.items = items;
    QString error;
    QVERIFY2(saveFormSettings(m_file, s, &error), qPrintable(error));
    QCOMPARE(readFile(), saved);
}

// IDs removed in this run leave the file, every copy and only exact matches, whatever
// the file holds by then; the others keep their order and text.
void TestFormSettings::removedIdsLeaveTheFile_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("saved");

    QTest::newRow("one from the middle") << QStringList {u"a"_s, u"b"_s, u"c"_s, u"d"_s} << QStringList()
                                         << QStringList {u"b"_s} << QStringList {u"a"_s, u"c"_s, u"d"_s};
    // Case and blanks both count. The saved line is "Abc, abc,abc ,": neither blank is at the edge
    // of the value, so the trimming on load doesn't remove them.
    QTest::newRow("compared exactly")
        << QStringList {u"Abc"_s, u"abc"_s, u" abc"_s, u"abc "_s} << QStringList() << QStringList {u"abc"_s}
        << QStringList {u"Abc"_s, u" abc"_s, u"abc "_s};
    QTest::newRow("every copy") << QStringList {u"x"_s, u"y"_s, u"x"_s} << QStringList()
                                << QStringList {u"x"_s} << QStringList {u"y"_s};
    // Removal and merging in one save: "a" goes, "b" is stored already and keeps its place, and
    // "c" is appended.
    QTest::newRow("with IDs opened") << QStringList {u"a"_s, u"b"_s} << QStringList {u"c"_s, u"b"_s}
                                     << QStringList {u"a"_s} << QStringList {u"b"_s, u"c"_s};
    QTest::newRow("not in the file") << QStringList {u"a"_s} << QStringList() << QStringList {u"zz"_s}
                                     << QStringList {u"a"_s};
    QTest::newRow("the last one") << QStringList {u"only"_s} << QStringList() << QStringList {u"only"_s}
                                  << QStringList();
}

void TestFormSettings::removedIdsLeaveTheFile()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, saved);

    FormSettings s;
    // Written as it is, copies included, as a file another program saved may be.
    writeFile("[Items]\r\nName=" + encodeHistory(stored).toLatin1() + "\r\n");
    s.items = opened;
    QString error;
    QVERIFY2(saveFormSettings(m_file, s, &error, removed), qPrintable(error));
    FormSettings back;
    QVERIFY2(loadFormSettings(m_file, &back, &error), qPrintable(error));
    // Compared after a reload, so this checks the IDs and their order, not the bytes of the file.
    QCOMPARE(back.items, saved);
}

// An ID read with bytes the code page can't decode is saved with those bytes.
void TestFormSettings::undecodableIdsKeepTheirBytes()
{
    // In these literals a hex escape takes in every hex digit that follows it; the commas and
    // backslashes are what end them, so take care when changing the text.
    const QByteArray file("[Form]\r\nTop=1\r\nLeft=2\r\nWidth=3\r\nHeight=4\r\n\r\n"
                          "[Items]\r\nName=caf\xE9,\x93\xFA\x96\x7B,\r\n\r\n");
    writeFile(file);
    FormSettings s;
    QString error;
    QVERIFY(loadFormSettings(m_file, &s, &error));
    QCOMPARE(s.items.size(), 2);
    s.items << QStringLiteral("日本");
    QVERIFY2(saveFormSettings(m_file, s, &error), qPrintable(error));
#ifdef Q_OS_UNIX
    // The loaded IDs keep their original bytes while the new one is written as UTF-8, so one line
    // can hold both. The bytes are compared on Unix only; the reload below is checked on each
    // platform.
    QCOMPARE(readFile(),
             QByteArray("[Form]\r\nTop=1\r\nLeft=2\r\nWidth=3\r\nHeight=4\r\n\r\n"
                        "[Items]\r\nName=caf\xE9,\x93\xFA\x96\x7B,\xE6\x97\xA5\xE6\x9C\xAC,\r\n\r\n"));
#endif
    FormSettings back;
    QVERIFY(loadFormSettings(m_file, &back, &error));
    QCOMPARE(back.items, s.items);
}

QTEST_GUILESS_MAIN(TestFormSettings)
#include "tst_formsettings.moc"
