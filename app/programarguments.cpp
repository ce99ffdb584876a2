/*
 * Keeps its own copy of the command line so that arguments can be added, and lends it out as a
 * count and an argv-style array.
 */
#include "programarguments.h"

ProgramArguments::ProgramArguments(int argc, char **argv)
{
    for (int i = 0; i < argc; ++i)
        m_strings.emplace_back(argv[i]);
    m_count = argc;
}

void ProgramArguments::add(const QByteArray &argument)
{
    m_strings.push_back(argument);
    m_count = int(m_strings.size());
}

QStringList ProgramArguments::strings() const
{
    QStringList list;
    for (const QByteArray &argument : m_strings)
        list << QString::fromLocal8Bit(argument);
    return list;
}

char **ProgramArguments::values()
{
    // Rebuilt on each call: an argument added later is missing from an array handed out earlier.
    m_pointers.clear();
    for (QByteArray &argument : m_strings)
        m_pointers.push_back(argument.data());
    // Like main's own argv, the list ends with a null pointer.
    m_pointers.push_back(nullptr);
    return m_pointers.data();
}
