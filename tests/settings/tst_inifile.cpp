#include "childprocess.h"
#include "inientries.h"
#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
#endif

Q_DECLARE_METATYPE(IniEncoding)

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray encoded(const QString &text, const QByteArray &mark, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding);
    return mark + QByteArray(encoder.encode(text));
}

// What a save writes: the window bounds and the history, in this order.
void writeSave(IniDocument &doc, int top, int left, int width, int height, const QString &name)
{
    doc.writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), top);
    doc.writeInteger(QStringLiteral("Form"), QStringLiteral("Left"), left);
    doc.writeInteger(QStringLiteral("Form"), QStringLiteral("Width"), width);
    doc.writeInteger(QStringLiteral("Form"), QStringLiteral("Height"), height);
    doc.writeString(QStringLiteral("Items"), QStringLiteral("Name"), name);
}

const QByteArray oldContent("[Form]\r\nTop=1\r\nLeft=2\r\n\r\n[Mine]\r\nkeep=me\r\n\r\n");

#ifdef Q_OS_UNIX
// What the child that saves in a read-only folder reports.
constexpr int childSaved = 0;
constexpr int childLoadFailed = 10; // a fault: the file was there for it to read
constexpr int childLimitFailed = 11;
constexpr int childCannotReach = 12; // a folder above keeps the unprivileged user out here
constexpr int childSaveFailed = 20;
// The child that may not read a file can read it all the same (still root, say).
constexpr int childReadsAnyway = 21;

// The child that saves as an unprivileged user could not be one, or could not get at
// the file at all, here. Anything else it reports is the code's doing.
bool childCouldNotTry(int code)
{
    return code == childprocess::cannotDropPrivileges || code == childCannotReach;
}

QString childFailure(int code, const QString &error)
{
    const char *what = code == -1  ? "died"
        : code == childLoadFailed  ? "could not load the file"
        : code == childLimitFailed ? "could not set its size limit"
        : code == childSaved       ? "saved"
        : code == childSaveFailed  ? "failed to save"
                                   : "ended";
    return QStringLiteral("the child %1 (exit code %2) %3").arg(QLatin1String(what)).arg(code).arg(error);
}
#endif
} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void missingFileIsEmpty();
    void newFileExactBytes();
    void handMadeContentSurvives();
    void encodingKept_data();
    void encodingKept();
    void directoryIsUnreadable();
    void saveIntoMissingFolderFails();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void fileSizeLimitLeavesFile();
    void unreadableFileIsNotReplaced();

private:
    static QString makeReadOnlyFolder(QTemporaryDir &dir);
    static int saveInReadOnlyFolder(const QString &folder, mode_t fileMode, qint64 sizeLimit, QString *error);
};

void TestIniFile::missingFileIsEmpty()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IniFile file(dir.filePath(QStringLiteral("zentrova.ini")));
    QString error = QStringLiteral("untouched");
    QVERIFY(file.load(&error));
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(file.document().toText(), QString());
    QCOMPARE(file.document().readString(QStringLiteral("Form"), QStringLiteral("Top"), u"absent"_s),
             u"absent"_s);
    QCOMPARE(file.encoding(), IniEncoding::System);
    QVERIFY(!QFile::exists(file.fileName()));
}

void TestIniFile::newFileExactBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("zentrova.ini"));
    {
        IniFile file(path);
        QVERIFY(file.load(nullptr));
        writeSave(file.document(), 120, -8, 1176, 784, QStringLiteral("a,b,"));
        QString error;
        QVERIFY2(file.updateFile(&error), qPrintable(error));
    }
    QCOMPARE(readBytes(path),
             QByteArray("[Form]\r\nTop=120\r\nLeft=-8\r\nWidth=1176\r\nHeight=784\r\n\r\n"
                        "[Items]\r\nName=a,b,\r\n\r\n"));

    // A second save over it changes nothing when nothing changed.
    IniFile again(path);
    QVERIFY(again.load(nullptr));
    writeSave(again.document(), 120, -8, 1176, 784, QStringLiteral("a,b,"));
    const QByteArray before = readBytes(path);
    QVERIFY(again.updateFile(nullptr));
    QCOMPARE(readBytes(path), before);
}

void TestIniFile::handMadeContentSurvives()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("zentrova.ini"));
    QVERIFY(
        writeBytes(path, "; hand-made\n[Mine]\nColour = blue\n\n[form]\ntop=$20\nLEFT=0x20\nstray line\n"));

    IniFile file(path);
    QVERIFY(file.load(nullptr));
    QCOMPARE(integerEntry(file.document(), QStringLiteral("Form"), QStringLiteral("Top"), 0), 32);
    QCOMPARE(integerEntry(file.document(), QStringLiteral("Form"), QStringLiteral("Left"), 0), 32);
    writeSave(file.document(), 1, 2, 3, 4, QString());
    QVERIFY(file.updateFile(nullptr));
    QCOMPARE(readBytes(path),
             QByteArray("[Mine]\r\nColour=blue\r\n\r\n"
                        "[form]\r\nTop=1\r\nLeft=2\r\nstray line\r\nWidth=3\r\nHeight=4\r\n\r\n"
                        "[Items]\r\nName=\r\n\r\n"));
}

void TestIniFile::encodingKept_data()
{
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<int>("codec");
    QTest::addColumn<IniEncoding>("encoding");

    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") << int(QStringConverter::Utf8)
                                     << IniEncoding::Utf8Bom;
    QTest::newRow("UTF-16LE with mark")
        << QByteArray("\xFF\xFE") << int(QStringConverter::Utf16LE) << IniEncoding::Utf16LE;
    QTest::newRow("UTF-16BE with mark")
        << QByteArray("\xFE\xFF") << int(QStringConverter::Utf16BE) << IniEncoding::Utf16BE;
#ifdef Q_OS_UNIX
    // Without a mark the system code page applies, which is UTF-8 here.
    QTest::newRow("no mark") << QByteArray() << int(QStringConverter::Utf8) << IniEncoding::System;
#endif
}

void TestIniFile::encodingKept()
{
    QFETCH(QByteArray, mark);
    QFETCH(int, codec);
    QFETCH(IniEncoding, encoding);
    const auto qtEncoding = QStringConverter::Encoding(codec);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("zentrova.ini"));
    QVERIFY(writeBytes(
        path, encoded(QStringLiteral("[メモ]\r\n色=青\r\n[Items]\r\nName=日本語,\r\n"), mark, qtEncoding)));

    IniFile file(path);
    QVERIFY(file.load(nullptr));
    QCOMPARE(file.encoding(), encoding);
    QCOMPARE(file.document().readString(QStringLiteral("Items"), QStringLiteral("Name"), QString()),
             QStringLiteral("日本語,"));
    QCOMPARE(file.document().readString(QStringLiteral("メモ"), QStringLiteral("色"), QString()),
             QStringLiteral("青"));
    file.document().writeString(QStringLiteral("Items"), QStringLiteral("Name"),
                                QStringLiteral("東京,ÄÖ,😀,"));
    QVERIFY(file.updateFile(nullptr));
    QCOMPARE(file.encoding(), encoding);

    QCOMPARE(readBytes(path),
             encoded(QStringLiteral("[メモ]\r\n色=青\r\n\r\n[Items]\r\nName=東京,ÄÖ,😀,\r\n\r\n"), mark,
                     qtEncoding));
    IniFile reread(path);
    QVERIFY(reread.load(nullptr));
    QCOMPARE(reread.encoding(), encoding);
    QCOMPARE(reread.document().readString(QStringLiteral("Items"), QStringLiteral("Name"), QString()),
             QStringLiteral("東京,ÄÖ,😀,"));
}

void TestIniFile::directoryIsUnreadable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("zentrova.ini"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("zentrova.ini")));

    IniFile file(path);
    QString error;
    QVERIFY(!file.load(&error));
    QVERIFY2(error.contains(QStringLiteral("directory")), qPrintable(error));
    QVERIFY(!file.updateFile(&error));
    QVERIFY(QFileInfo(path).isDir());
}

void TestIniFile::saveIntoMissingFolderFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder that is a plain file: no user, root included, can create anything in it.
    const QString notAFolder = dir.filePath(QStringLiteral("plain"));
    QVERIFY(writeBytes(notAFolder, "x"));
    const QString path = notAFolder + QStringLiteral("/zentrova.ini");

    IniFile file(path);
    QVERIFY(file.load(nullptr));
    writeSave(file.document(), 1, 2, 3, 4, QStringLiteral("a,"));
    QString error;
    QVERIFY(!file.updateFile(&error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readBytes(notAFolder), QByteArray("x"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList {u"plain"_s});
}

// A folder the user can't create files in, holding a settings file they may or may
// not write. Returns what the unprivileged child's save reported (childSaved,
// childSaveFailed with the reason in error, ...), or -1 when it died.
int TestIniFile::saveInReadOnlyFolder(const QString &folder, mode_t fileMode, qint64 sizeLimit,
                                      QString *error)
{
#ifdef Q_OS_UNIX
    const QString path = folder + QStringLiteral("/zentrova.ini");
    if (!writeBytes(path, oldContent) || ::chmod(QFile::encodeName(path).constData(), fileMode) != 0 ||
        ::chmod(QFile::encodeName(folder).constData(), 0555) != 0)
        return -2;
    QTemporaryFile report;
    if (!report.open())
        return -3;
    ::chmod(QFile::encodeName(report.fileName()).constData(), 0666);
    const QString reportName = report.fileName();
    const int code = childprocess::run(
        [&] {
            if (sizeLimit > 0) {
                const rlimit limit = {rlim_t(sizeLimit), rlim_t(sizeLimit)};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return childLimitFailed;
                std::signal(SIGXFSZ, SIG_IGN);
            }
            // Every user may read the file; only a folder above it can stop this one.
            if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
                return childCannotReach;
            IniFile file(path);
            if (!file.load(nullptr))
                return childLoadFailed;
            writeSave(file.document(), 5, 6, 7, 8, QString(sizeLimit > 0 ? 12000 : 4, QLatin1Char('x')));
            QString reason;
            if (file.updateFile(&reason))
                return childSaved;
            QFile out(reportName);
            if (out.open(QIODevice::WriteOnly))
                out.write(reason.toUtf8());
            return childSaveFailed;
        },
        true);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    *error = QString::fromUtf8(report.readAll());
    return code;
#else
    Q_UNUSED(folder)
    Q_UNUSED(fileMode)
    Q_UNUSED(sizeLimit)
    Q_UNUSED(error)
    return -1;
#endif
}

QString TestIniFile::makeReadOnlyFolder(QTemporaryDir &dir)
{
#ifdef Q_OS_UNIX
    // The unprivileged child must be able to reach the file to read it.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
#endif
    QDir(dir.path()).mkdir(QStringLiteral("ro"));
    return dir.filePath(QStringLiteral("ro"));
}

// A user who may not create files beside the settings saves in place if the file lets
// them, and otherwise leaves it as it was, even when the write fails part-way.
void TestIniFile::readOnlyFolder_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<qint64>("sizeLimit"); // 0: none; else the process may write no more
    QTest::addColumn<QByteArray>("after"); // empty: the save fails and the old bytes stay

    QTest::newRow("writable file: saved in place")
        << 0666 << qint64(0)
        << QByteArray("[Form]\r\nTop=5\r\nLeft=6\r\nWidth=7\r\nHeight=8\r\n\r\n[Mine]\r\nkeep=me\r\n\r\n"
                      "[Items]\r\nName=xxxx\r\n\r\n");
    QTest::newRow("read-only file: fails") << 0644 << qint64(0) << QByteArray();
    // Written in place, the save fails part-way, as on a full disk: the old bytes go back.
    QTest::newRow("write fails part-way: restored") << 0666 << qint64(4096) << QByteArray();
}

void TestIniFile::readOnlyFolder()
{
    QFETCH(int, fileMode);
    QFETCH(qint64, sizeLimit);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = makeReadOnlyFolder(dir);
    QString error;
    const int code = saveInReadOnlyFolder(folder, mode_t(fileMode), sizeLimit, &error);
#ifdef Q_OS_UNIX
    if (childCouldNotTry(code))
        QSKIP("an unprivileged user can't reach the temporary folder here");
    if (after.isEmpty()) {
        QVERIFY2(code == childSaveFailed, qPrintable(childFailure(code, error)));
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(QStringLiteral("戻せませんでした")), qPrintable(error));
        QCOMPARE(readBytes(folder + QStringLiteral("/zentrova.ini")), oldContent);
    } else {
        QVERIFY2(code == childSaved, qPrintable(childFailure(code, error)));
        QCOMPARE(readBytes(folder + QStringLiteral("/zentrova.ini")), after);
    }
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList {u"zentrova.ini"_s});
#else
    Q_UNUSED(code)
    QSKIP("needs fork and an unprivileged user");
#endif
}

void TestIniFile::fileSizeLimitLeavesFile()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("zentrova.ini"));
    QVERIFY(writeBytes(path, oldContent));

    // Under a 4 KiB limit a 12,000-byte save can't complete: the write fails
    // part way, as on a full disk, and must not be committed.
    const int code = childprocess::run(
        [&] {
            const rlimit limit = {4096, 4096};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 11;
            std::signal(SIGXFSZ, SIG_IGN);
            IniFile file(path);
            if (!file.load(nullptr))
                return 10;
            writeSave(file.document(), 5, 6, 7, 8, QString(12000, QLatin1Char('x')));
            QString error;
            if (file.updateFile(&error))
                return 20;
            return error.isEmpty() ? 30 : 0;
        },
        false);

    QCOMPARE(code, 0);
    QCOMPARE(readBytes(path), oldContent);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList {u"zentrova.ini"_s});

    // Without the limit the same save goes through.
    IniFile file(path);
    QVERIFY(file.load(nullptr));
    writeSave(file.document(), 5, 6, 7, 8, QString(12000, QLatin1Char('x')));
    QVERIFY(file.updateFile(nullptr));
    QVERIFY(readBytes(path).size() > 12000);
#else
    QSKIP("needs fork and setrlimit");
#endif
}

void TestIniFile::unreadableFileIsNotReplaced()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Writable for anyone, so only the refusal keeps the file from being replaced.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
    const QString path = dir.filePath(QStringLiteral("zentrova.ini"));
    QVERIFY(writeBytes(path, oldContent));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0200) == 0);

    const int code = childprocess::run(
        [&] {
            if (::access(QFile::encodeName(path).constData(), R_OK) == 0)
                return childReadsAnyway;
            IniFile file(path);
            QString error;
            if (file.load(&error))
                return 10;
            if (error.isEmpty())
                return 30;
            writeSave(file.document(), 5, 6, 7, 8, QStringLiteral("a,"));
            error.clear();
            if (file.updateFile(&error))
                return 20;
            return error.isEmpty() ? 31 : 0;
        },
        true);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    ::chmod(QFile::encodeName(path).constData(), 0600);

    if (code == childprocess::cannotDropPrivileges || code == childReadsAnyway)
        QSKIP("an unprivileged user can't be made here");
    QCOMPARE(code, 0);
    QCOMPARE(readBytes(path), oldContent);
#else
    QSKIP("needs fork");
#endif
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
