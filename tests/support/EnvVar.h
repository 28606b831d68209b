#pragma once
// What a test changes of its process - an environment variable, the current folder, the locale - held for a scope: the state
// found at the start comes back when the scope ends, however the test ends (a failed ASSERT returns early), so
// a failure never leaves a stand-in on PATH or a foreign current folder to the tests after it in the same process.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>

#include <clocale>
#include <string>

namespace testsupport {

// An environment variable kept for a scope; set() changes it meanwhile (a null value removes it).
class EnvVar {
public:
    explicit EnvVar(const char* name)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
    }
    // Set (or, with a null value, removed) at once.
    EnvVar(const char* name, const QByteArray& value) : EnvVar(name) { set(value); }
    ~EnvVar()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

    void set(const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, value);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// PATH with `folder` searched first (where a test puts its stand-in programs): EnvVar("PATH", PathWith(folder)).
inline QByteArray PathWith(const QString& folder)
{
    return QFile::encodeName(folder) + ':' + qgetenv("PATH");
}

// The current folder kept for a scope; with a folder given, that one is made current at once.
class CurrentFolder {
public:
    CurrentFolder() : m_old(QDir::currentPath()) {}
    explicit CurrentFolder(const QString& folder) : CurrentFolder() { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(m_old); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_old;
};

// The locale kept for a scope, both Qt's default and the C library's; with one given (Qt's, and the C library's
// name of the same), that one is set at once (the C library's only where it is installed).
class Locale {
public:
    Locale() : m_c(std::setlocale(LC_ALL, nullptr)) {}
    Locale(const QLocale& locale, const char* cName) : Locale()
    {
        QLocale::setDefault(locale);
        std::setlocale(LC_ALL, cName);
    }
    ~Locale()
    {
        QLocale::setDefault(m_qt);
        std::setlocale(LC_ALL, m_c.c_str());
    }
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;

private:
    QLocale m_qt;
    std::string m_c;
};

} // namespace testsupport
