#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A throw-away program folder for one test: Data/ with a fresh encrypted
// database holding the schema and no configuration file.
class TestEnv {
public:
    TestEnv();
    virtual ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    QString dir() const;     // program folder, ending with '/'
    QString dataDir() const; // program folder + "Data/"
    QString configPath() const;

    // Runs one statement directly; fails the test when it fails.
    void exec(const QString& sql);
    // The first column of every row, as text.
    QStringList column(const QString& sql);
    QString scalar(const QString& sql);

    // Inserts a prize and returns its id.
    QString addPrize(const QString& title, int allNum, int perNum, int sort,
                     const QString& prizeTitle = QString(), const QString& picName = QString());
    void addNames(const QStringList& titles);
    void writeConfig(const QString& content);
    QString readConfig() const;

private:
    QTemporaryDir m_dir;
};
