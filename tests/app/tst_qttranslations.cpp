// Qt's own texts follow the user's language: the application object loads Qt's
// translations for the system locale, and a C or English locale keeps them English.
#include "qttranslations.h"
#include "zentrovaapplication.h"

#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVersionNumber>

namespace {
QString cancelText()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
}

bool haveCatalogue(const QString &language)
{
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        .exists(QStringLiteral("qtbase_%1.qm").arg(language));
}
} // namespace

class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void applicationSpeaksTheSystemLanguage();
    void followsTheLocale_data();
    void followsTheLocale();
};

void TestQtTranslations::applicationSpeaksTheSystemLanguage()
{
    if (!haveCatalogue(QStringLiteral("ja")))
        QSKIP("Qt's Japanese translations are not installed (Debian: qt6-translations-l10n)");
    // main() started the application with LANG=ja_JP.UTF-8.
    QCOMPARE(QLocale().language(), QLocale::Japanese);
    QCOMPARE(cancelText(), QStringLiteral("キャンセル"));
}

void TestQtTranslations::followsTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language"); // catalogue needed, empty for none
    QTest::addColumn<QString>("cancel");
    QTest::newRow("C") << "C"
                       << ""
                       << "Cancel";
    // Qt 6.11's English catalogues hold their language and plural rules, and no texts, so
    // they load and change nothing; 6.4's and 6.8's are empty files, which do not load.
    const bool englishLoads = QLibraryInfo::version() >= QVersionNumber(6, 11);
    QTest::newRow("English") << "en_US" << (englishLoads ? QStringLiteral("en") : QString()) << "Cancel";
    QTest::newRow("Japanese") << "ja_JP"
                              << "ja" << QStringLiteral("キャンセル");
    QTest::newRow("German") << "de_DE"
                            << "de"
                            << "Abbrechen";
}

void TestQtTranslations::followsTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QString, cancel);
    if (!language.isEmpty() && !haveCatalogue(language))
        QSKIP("Qt's translations for this language are not installed (Debian: qt6-translations-l10n)");
    // The application's own set goes first, so only this one speaks.
    for (QtTranslations *installed : qApp->findChildren<QtTranslations *>())
        installed->remove();
    QtTranslations translations;
    const int loaded = translations.install(QLocale(locale));
    QCOMPARE(loaded > 0, !language.isEmpty());
    QCOMPARE(cancelText(), cancel);
    translations.remove();
    QCOMPARE(cancelText(), QStringLiteral("Cancel"));
}

int main(int argc, char *argv[])
{
    // A Japanese desktop, before the application reads its locale.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    qputenv("LANG", "ja_JP.UTF-8");
    ZentrovaApplication app(argc, argv);
    TestQtTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qttranslations.moc"
