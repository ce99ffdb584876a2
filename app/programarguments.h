#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

// The program's command line as the application object gets it: the arguments it was
// started with and any the program adds (Qt reads options such as -platformtheme only
// there). The strings live as long as this object, which must outlive the application.
class ProgramArguments
{
public:
    ProgramArguments(int argc, char **argv);

    void add(const QByteArray &argument);
    QStringList strings() const;

    // For QApplication(int &, char **), which may take the arguments it reads out.
    int &count() { return m_count; }
    char **values();

private:
    std::vector<QByteArray> m_strings;
    std::vector<char *> m_pointers;
    int m_count = 0;
};
