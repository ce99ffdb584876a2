#pragma once

#include <QList>
#include <QLocale>
#include <QObject>

class QTranslator;

// Qt's own texts (standard buttons, file and print dialogs, the engine's messages) in the
// user's language, from the translations installed with Qt.
class QtTranslations : public QObject
{
    Q_OBJECT

public:
    explicit QtTranslations(QObject *parent = nullptr);
    ~QtTranslations() override;

    // Installs Qt's catalogues for locale (replacing ones installed before) and returns
    // how many were found. English needs none.
    int install(const QLocale &locale = QLocale());
    void remove();

private:
    QList<QTranslator *> m_installed;
};
