#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <thread>

struct sqlite3;
class Store;

// The store of the program folder the current TestEnv points at (a store
// holds only the file's path relative to the program folder).
Store& testStore();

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

// A connection of its own to the test's database file, as another program
// on the same file has (the delivered key).
class OtherProgram {
public:
    explicit OtherProgram(const TestEnv& env);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Runs statements to their end; the engine's error text, or empty.
    QString exec(const QString& sql);

private:
    sqlite3* m_db = nullptr;
};

// Another program holding the write lock of the test's database for
// `milliseconds`, from a thread of its own. Returns once the lock is held.
class WriteLockHolder {
public:
    WriteLockHolder(const TestEnv& env, int milliseconds);
    ~WriteLockHolder(); // waits for the lock to be released
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;

private:
    std::thread m_thread;
};
