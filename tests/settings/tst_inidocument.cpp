/*
 * Checks IniDocument from parsing to rewriting: text goes through parse(), entries are looked up
 * or written, and toText() gives the new text. Lookup ignores case and takes the first match; a
 * rewrite keeps sections and entries in their order but drops comments and normalises the layout.
 * Numbers are read through integerEntry(), which returns the caller's default for text it doesn't
 * accept. The rewrite tests parse their own output again, so the written form has to be stable.
 */
#include "historyvalue.h"
#include "inidocument.h"
#include "inientries.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The arguments of one writeString() call, so that a data row can hold a list of them for
// rewrite() to replay.
struct Write {
    QString section;
    QString key;
    QString value;
};

// The save writes these, in this order, into whatever the file held.
QList<Write> saveOf(const QString &top, const QString &left, const QString &width, const QString &height,
                    const QString &name)
{
    // The order shows in a new file, where sections and keys appear as they are first written. In
    // an existing file the entries already there keep their places.
    return {
        {QStringLiteral("Form"), QStringLiteral("Top"), top},
        {QStringLiteral("Form"), QStringLiteral("Left"), left},
        {QStringLiteral("Form"), QStringLiteral("Width"), width},
        {QStringLiteral("Form"), QStringLiteral("Height"), height},
        {QStringLiteral("Items"), QStringLiteral("Name"), name},
    };
}

} // namespace

// Lets a list of writes be a data column; it stands outside the unnamed namespace because the
// macro specialises a global Qt template.
Q_DECLARE_METATYPE(QList<Write>)

class TestIniDocument : public QObject
{
    Q_OBJECT

private slots:
    void readString_data();
    void readString();
    void integerEntries_data();
    void integerEntries();
    void rewrite_data();
    void rewrite();
    void sectionsInFileOrder();
    void writeIntegerReadsBack();
    void largeHistoryRoundTrips();
};

void TestIniDocument::readString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Stands for "not found" and has to equal the default passed in readString(). No row uses it
    // as a value, so an absent key can't be mistaken for an empty one.
    const QString def = QStringLiteral("<default>");
    QTest::newRow("plain") << "[Form]\r\nTop=1\r\n"
                           << "Form"
                           << "Top"
                           << "1";
    QTest::newRow("absent key") << "[Form]\r\nTop=1\r\n"
                                << "Form"
                                << "Left" << def;
    QTest::newRow("absent section") << "[Form]\r\nTop=1\r\n"
                                    << "Items"
                                    << "Top" << def;
    // A key with nothing after "=" is present, so the caller gets "" and not its default. An empty
    // history relies on this.
    QTest::newRow("empty value is not absent") << "[Items]\r\nName=\r\n"
                                               << "Items"
                                               << "Name"
                                               << "";
    QTest::newRow("key in small letters") << "[Form]\r\ntop=1\r\n"
                                          << "Form"
                                          << "Top"
                                          << "1";
    QTest::newRow("key in capitals") << "[Form]\r\nTOP=1\r\n"
                                     << "Form"
                                     << "Top"
                                     << "1";
    QTest::newRow("section case") << "[fORM]\r\nTop=1\r\n"
                                  << "Form"
                                  << "Top"
                                  << "1";
    // Case is ignored beyond ASCII too, in section and key names alike.
    QTest::newRow("non-ASCII case") << "[ÄRA]\r\nÉté=1\r\n"
                                    << "äRa"
                                    << "éTÉ"
                                    << "1";
    QTest::newRow("first key wins") << "[Form]\r\nTop=1\r\nTOP=2\r\n"
                                    << "Form"
                                    << "Top"
                                    << "1";
    // The second [form] continues the first [Form] although [X] lies between them, so Left is
    // found under the one name.
    QTest::newRow("repeated section merged") << "[Form]\r\nTop=1\r\n[X]\r\n[form]\r\nLeft=2\r\n"
                                             << "Form"
                                             << "Left"
                                             << "2";
    QTest::newRow("key of first section wins") << "[Form]\r\nTop=1\r\n[Form]\r\nTop=2\r\n"
                                               << "Form"
                                               << "Top"
                                               << "1";
    // Later "=" signs belong to the value, so a value may contain them while a key can't.
    QTest::newRow("split at first =") << "[S]\r\nk=a=b\r\n"
                                      << "S"
                                      << "k"
                                      << "a=b";
    QTest::newRow("blanks around =") << "[S]\r\n  k \t =  v w  \r\n"
                                     << "S"
                                     << "k"
                                     << "v w";
    // Characters below the blank are trimmed like blanks. U+007F is not, and it stops the
    // trimming: the 03 after it goes, the 7F stays.
    QTest::newRow("control characters trimmed") << "[S]\r\n\x01k\x1f=\x02v\x7f\x03\r\n"
                                                << "S"
                                                << "k"
                                                << "v\x7f";
    // QString::trimmed() would remove U+00A0 as well, so it can't stand in for the trimming
    // expected here.
    QTest::newRow("no-break space is not blank") << "[S]\r\nk=\u00a0v\r\n"
                                                 << "S"
                                                 << "k"
                                                 << "\u00a0v";
    QTest::newRow("leading blanks of history lost") << "[Items]\r\nName=  a,b,\r\n"
                                                    << "Items"
                                                    << "Name"
                                                    << "a,b,";
    QTest::newRow("lone CR") << "[S]\ra=1\rb=2\r"
                             << "S"
                             << "b"
                             << "2";
    QTest::newRow("lone LF") << "[S]\na=1\nb=2\n"
                             << "S"
                             << "b"
                             << "2";
    // The first CR is a break of its own and CR LF the second. The empty line between them is
    // skipped, and the last line needs no break after it.
    QTest::newRow("CR CR LF is two breaks") << "[S]\r\r\nb=2"
                                            << "S"
                                            << "b"
                                            << "2";
    QTest::newRow("section name trimmed") << "[  Form \t]\r\nTop=1\r\n"
                                          << "Form"
                                          << "Top"
                                          << "1";
    QTest::newRow("indented section") << "   [Form]   \r\nTop=1\r\n"
                                      << "Form"
                                      << "Top"
                                      << "1";
    // "[]" opens a real section whose name is empty; its keys are found under "" and don't fall to
    // the section before.
    QTest::newRow("empty section name") << "[]\r\nk=1\r\n"
                                        << ""
                                        << "k"
                                        << "1";
    // Without the closing bracket the line is a bare entry, so [Form] stays open and Top still
    // belongs to it.
    QTest::newRow("unclosed bracket is no section") << "[Form]\r\n[Other\r\nTop=1\r\n"
                                                    << "Form"
                                                    << "Top"
                                                    << "1";
    QTest::newRow("comment skipped") << "[Form]\r\n;Top=1\r\nTop=2\r\n"
                                     << "Form"
                                     << "Top"
                                     << "2";
    QTest::newRow("indented comment skipped") << "[Form]\r\n  ;Top=1\r\n"
                                              << "Form"
                                              << "Top" << def;
    // Lines ahead of the first header belong to no section, not even to the one named "".
    QTest::newRow("before first section ignored") << "Top=1\r\n[Form]\r\n"
                                                  << "Form"
                                                  << "Top" << def;
    QTest::newRow("bare entry is no key") << "[Form]\r\nTop\r\n"
                                          << "Form"
                                          << "Top" << def;
    // A bare entry has no "=", so it doesn't count as the first match and can't hide the key after
    // it.
    QTest::newRow("bare entry then key") << "[Form]\r\nTop\r\nTop=3\r\n"
                                         << "Form"
                                         << "Top"
                                         << "3";
    QTest::newRow("empty key") << "[S]\r\n=v\r\n"
                               << "S"
                               << ""
                               << "v";
    QTest::newRow("Japanese") << "[項目]\r\n名前=日本語,\r\n"
                              << "項目"
                              << "名前"
                              << "日本語,";
}

void TestIniDocument::readString()
{
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const IniDocument doc = IniDocument::parse(text);
    QCOMPARE(doc.readString(section, key, QStringLiteral("<default>")), expected);
}

void TestIniDocument::integerEntries_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");

    // Has to equal the default passed in integerEntries(). No row spells this number, so getting
    // it means the text was refused.
    const int def = -12345;
    QTest::newRow("decimal") << "800" << 800;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("negative") << "-8" << -8;
    QTest::newRow("plus sign") << "+8" << 8;
    QTest::newRow("minus zero") << "-0" << 0;
    QTest::newRow("0x20") << "0x20" << 32;
    QTest::newRow("0X20") << "0X20" << 32;
    QTest::newRow("$20") << "$20" << 32;
    // 10 * 16 + 11 = 171; upper and lower case digits may be mixed.
    QTest::newRow("hex letters both cases") << "$aB" << 171;
    // The limit is on the value, not on the number of digits: twelve digits are fine when they
    // come to 32.
    QTest::newRow("hex leading zeros") << "0x000000000020" << 32;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // Written as a subtraction because 2147483648 doesn't fit an int, so negating it wouldn't be
    // an int expression.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("largest hex") << "$7FFFFFFF" << 2147483647;
    // The document trims these blanks before the number is read. Blanks inside, as in "1 2" or "$
    // 20" below, are still there and make it fail.
    QTest::newRow("padded by the line's blanks") << "  12  " << 12;
    QTest::newRow("abc") << "abc" << def;
    QTest::newRow("empty") << "" << def;
    QTest::newRow("sign alone") << "-" << def;
    QTest::newRow("two signs") << "--1" << def;
    QTest::newRow("space inside") << "1 2" << def;
    QTest::newRow("trailing junk") << "12px" << def;
    QTest::newRow("decimal point") << "1.0" << def;
    QTest::newRow("one above largest") << "2147483648" << def;
    QTest::newRow("one below smallest") << "-2147483649" << def;
    QTest::newRow("far out of range") << "99999999999999999999999" << def;
    // One above $7FFFFFFF. Hex values don't wrap to negative numbers: $80000000 is refused, not
    // read as -2147483648.
    QTest::newRow("hex above 31 bits") << "$80000000" << def;
    QTest::newRow("hex all ones") << "0xFFFFFFFF" << def;
    QTest::newRow("0x alone") << "0x" << def;
    QTest::newRow("$ alone") << "$" << def;
    QTest::newRow("bad hex digit") << "0x1g" << def;
    // A sign goes with decimal numbers; in front of a hex prefix it makes the text invalid.
    QTest::newRow("signed hex") << "-$20" << def;
    QTest::newRow("hex with blank") << "$ 20" << def;
    // Such characters pass QChar::isDigit(), so the digits have to be checked against ASCII 0 to
    // 9.
    QTest::newRow("non-ASCII digits") << "\u0663" << def;
    QTest::newRow("full-width digits") << "\uff11\uff12" << def;
}

void TestIniDocument::integerEntries()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    const IniDocument doc =
        IniDocument::parse(QStringLiteral("[Form]\r\nTop=") + value + QStringLiteral("\r\n"));
    QCOMPARE(integerEntry(doc, QStringLiteral("Form"), QStringLiteral("Top"), -12345), expected);
    // Left isn't in the text, so an absent key has to give the default as well, not just a value
    // that is refused.
    QCOMPARE(integerEntry(doc, QStringLiteral("Form"), QStringLiteral("Left"), -12345), -12345);
}

void TestIniDocument::rewrite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Write>>("writes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("new file") << QString()
                              << saveOf(u"10"_s, u"-20"_s, u"1176"_s, u"800"_s,
                                        encodeHistory({u"a"_s, u"b"_s}))
                              << "[Form]\r\nTop=10\r\nLeft=-20\r\nWidth=1176\r\nHeight=800\r\n\r\n"
                                 "[Items]\r\nName=a,b,\r\n\r\n";
    // The key is written even with nothing to hold, which reads back as "" and not as absent.
    QTest::newRow("empty history") << QString() << QList<Write> {{u"Items"_s, u"Name"_s, encodeHistory({})}}
                                   << "[Items]\r\nName=\r\n\r\n";
    // Entries keep the file's order, not that of the writes, but take the spelling of the write:
    // "width=2" becomes "Width=30". The blank line missing before [Items] is added.
    QTest::newRow("keys replaced in place")
        << "[Form]\r\nHeight=1\r\nwidth=2\r\nLEFT=3\r\nTop=4\r\n[Items]\r\nName=x,\r\n"
        << saveOf(u"10"_s, u"20"_s, u"30"_s, u"40"_s, u"y,"_s)
        << "[Form]\r\nHeight=40\r\nWidth=30\r\nLeft=20\r\nTop=10\r\n\r\n[Items]\r\nName=y,\r\n\r\n";
    // What goes: comments, blank lines and "stray=line" ahead of the first header. What stays:
    // [Mine] with its entry, now without blanks around "=". Left, Width and Height are new and
    // follow Top in the order written.
    QTest::newRow("hand-made section survives, comments don't")
        << "; my settings\r\nstray=line\r\n\r\n[Mine]\r\n; keep this?\r\nColour = red\r\n\r\n\r\n"
           "[Form]\r\nTop=1\r\n"
        << saveOf(u"10"_s, u"20"_s, u"30"_s, u"40"_s, u"a,"_s)
        << "[Mine]\r\nColour=red\r\n\r\n[Form]\r\nTop=10\r\nLeft=20\r\nWidth=30\r\nHeight=40\r\n\r\n"
           "[Items]\r\nName=a,\r\n\r\n";
    // The entries of [FORM] move to the end of [Form]. The write then replaces the first Top, the
    // one a lookup finds, and leaves the second at 3.
    QTest::newRow("repeated section merged into the first")
        << "[Form]\r\nTop=1\r\n[Mine]\r\nx=1\r\n[FORM]\r\nExtra=2\r\nTop=3\r\n"
        << QList<Write> {{u"Form"_s, u"Top"_s, u"9"_s}}
        << "[Form]\r\nTop=9\r\nExtra=2\r\nTop=3\r\n\r\n[Mine]\r\nx=1\r\n\r\n";
    // Lines that aren't understood are kept, trimmed, at their place. "[tail" is one of them, so
    // it ends up inside [Items] and starts no section.
    QTest::newRow("bare entries kept in place") << "[Items]\r\n  just some words  \r\nName=a,\r\n[tail\r\n"
                                                << QList<Write> {{u"Items"_s, u"Name"_s, u"b,"_s}}
                                                << "[Items]\r\njust some words\r\nName=b,\r\n[tail\r\n\r\n";
    // Turning the bare "Top" into "Top=5" would lose a line of the user's, so the key is added
    // after it.
    QTest::newRow("bare entry is not replaced by a key of its text")
        << "[Form]\r\nTop\r\n"
        << QList<Write> {{u"Form"_s, u"Top"_s, u"5"_s}} << "[Form]\r\nTop\r\nTop=5\r\n\r\n";
    // The write says "form" but the header stays "[Form]": an existing section keeps its spelling,
    // unlike a replaced key.
    QTest::newRow("new key at the end of its section")
        << "[Form]\r\nTop=1\r\n\r\n[Other]\r\na=b\r\n"
        << QList<Write> {{u"form"_s, u"Left"_s, u"2"_s}}
        << "[Form]\r\nTop=1\r\nLeft=2\r\n\r\n[Other]\r\na=b\r\n\r\n";
    QTest::newRow("empty section kept") << "[Empty]\r\n[Form]\r\n"
                                        << QList<Write> {} << "[Empty]\r\n\r\n[Form]\r\n\r\n";
    QTest::newRow("layout normalised") << "\r\n \t[ Form ]  \n  Top  =  5  \r\nLeft=6" << QList<Write> {}
                                       << "[Form]\r\nTop=5\r\nLeft=6\r\n\r\n";
    // Each CR and each LF becomes one blank, so CR LF gives two. Left in, a break would start a
    // new line and cut the value off.
    QTest::newRow("line breaks in a value become spaces")
        << QString() << QList<Write> {{u"Items"_s, u"Name"_s, u"a\r\nb\rc\nd"_s}}
        << "[Items]\r\nName=a  b c d\r\n\r\n";
    // A break in a name would split the header or the key line. Lookup has to treat names the same
    // way, since rewrite() reads back with the unchanged names.
    QTest::newRow("line breaks in names become spaces")
        << QString() << QList<Write> {{u"A\nB"_s, u"k\rx"_s, u"v"_s}} << "[A B]\r\nk x=v\r\n\r\n";
    // With no section there is nothing to keep, and the result is empty text without a single line
    // break.
    QTest::newRow("only pre-section lines") << "a=1\r\n;c\r\n" << QList<Write> {} << QString();
}

void TestIniDocument::rewrite()
{
    QFETCH(QString, text);
    QFETCH(QList<Write>, writes);
    QFETCH(QString, expected);

    IniDocument doc = IniDocument::parse(text);
    // Replayed in order on one document. A row should write a key once at most, as the final value
    // is compared with each write.
    for (const Write &w : writes)
        doc.writeString(w.section, w.key, w.value);
    const QString written = doc.toText();
    QCOMPARE(written, expected);
    // What was written reads back the same and rewrites to the same text.
    const IniDocument reread = IniDocument::parse(written);
    // Normalising has to be finished after one pass; otherwise a file would change with each save
    // even if nothing in it did.
    QCOMPARE(reread.toText(), written);
    for (const Write &w : writes) {
        QString value = w.value;
        // Repeats the replacement that writing makes. Values in the rows have no blanks at their
        // ends, since parsing would trim those and the comparison would fail.
        value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        QCOMPARE(reread.readString(w.section, w.key, QStringLiteral("<absent>")), value);
        // The changed document has to answer like the parsed text, so breaks are replaced when the
        // value is written or read, not just in toText().
        QCOMPARE(doc.readString(w.section, w.key, QStringLiteral("<absent>")), value);
    }
}

void TestIniDocument::sectionsInFileOrder()
{
    // [b] merges into [B], which keeps its place and spelling, and the name in "[ C ]" is trimmed;
    // five headers' worth of lines thus give three sections.
    IniDocument doc = IniDocument::parse(QStringLiteral("x=1\r\n[B]\r\n[a]\r\n[b]\r\n[ C ]\r\n"));
    QCOMPARE(writtenSections(doc), QStringList({u"B"_s, u"a"_s, u"C"_s}));
    // "A" finds the existing [a], so no section is added and its spelling stays; "D" matches none
    // and goes to the end.
    doc.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    doc.writeString(QStringLiteral("D"), QStringLiteral("k"), QStringLiteral("v"));
    QCOMPARE(writtenSections(doc), QStringList({u"B"_s, u"a"_s, u"C"_s, u"D"_s}));
}

void TestIniDocument::writeIntegerReadsBack()
{
    // Kept across the loop, so each write replaces the value before it. The last comparison shows
    // a single Top line instead of six.
    IniDocument doc;
    const QList<int> values {0, 1, -1, 32, 2147483647, int(-2147483647 - 1)};
    for (int v : values) {
        doc.writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), v);
        const IniDocument reread = IniDocument::parse(doc.toText());
        // 77 is not among the values, so a number that was refused on reading can't pass for the
        // one written.
        QCOMPARE(integerEntry(reread, QStringLiteral("Form"), QStringLiteral("Top"), 77), v);
    }
    QCOMPARE(doc.toText(), QStringLiteral("[Form]\r\nTop=-2147483648\r\n\r\n"));
}

// A history no user types by hand comes back whole. How fast it loads and saves is
// bench/history.sh's to measure (a quadratic slip shows there), not a clock's here.
void TestIniDocument::largeHistoryRoundTrips()
{
    QStringList ids;
    // The names hold no commas, breaks or outer blanks, so they can be compared directly. With
    // their digits and closing commas they make one value of 1,888,890 characters on a single
    // line.
    for (int i = 0; i < 100000; ++i)
        ids << QStringLiteral("channel_name_%1").arg(i);

    IniDocument doc;
    doc.writeString(QStringLiteral("Items"), QStringLiteral("Name"), encodeHistory(ids));
    const IniDocument reread = IniDocument::parse(doc.toText());
    const QStringList back =
        decodeHistory(reread.readString(QStringLiteral("Items"), QStringLiteral("Name"), QString()));
    QCOMPARE(back, ids);
}

QTEST_GUILESS_MAIN(TestIniDocument)
#include "tst_inidocument.moc"
