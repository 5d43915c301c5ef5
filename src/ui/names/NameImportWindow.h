#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class Store;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class RunProgressBar;
class QPushButton;

// The participant import: a pasted list, one participant per line, becomes
// participant entries; blank lines and texts already present are skipped and
// counted. Created once at start, shown non-modally and hidden when closed,
// so the text and the counters stay for the next opening. Closing it during
// an import takes effect when the import has ended.
class NameImportWindow : public QWidget {
    Q_OBJECT
public:
    explicit NameImportWindow(Store& store, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }

    // Reads a list from a file chosen by the user; the lines replace the text
    // area's content. Nothing happens when it returns no value (cancelled).
    std::function<std::optional<QStringList>()> readListFile;

    // Handlers.
    void importLines();
    void clearText();
    void readFromFile();
    void updateLineCount();
    // "从照片文件夹匹配…": photos named like participants become their photos.
    void matchPhotos();
    // Asks a running import to end after the line it is at; what is stored stays.
    void stopImport();

public Q_SLOTS:
    // Told by the draw: while a round rolls no import may begin.
    void setRoundRunning(bool running);

Q_SIGNALS:
    // An import ended (also when it stored nothing): the participant list reloads.
    void storingFinished();
    // True while an import goes; nothing else may start a draw meanwhile.
    void busyChanged(bool busy);
    // An import began / ended (also by an error or 取消): the draw waits meanwhile.
    void bulkWorkStarted();
    void bulkWorkEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Store& m_store;
    void buildControls();
    void setBusy(bool busy);
    void buildStopButton();
    // True (and the user told why) when a rolling round forbids an import.
    bool refuseWhileRoundRuns();

    bool m_busy = false;
    bool m_roundRunning = false;
    bool m_stopRequested = false;
    bool m_closeAfterRun = false;
    bool m_placed = false; // centred over its owner at the first show

    QGroupBox* m_editGroup = nullptr;
    QLabel* m_noteLabel = nullptr;
    QLabel* m_rowCountLabel = nullptr;
    QPushButton* m_readFileButton = nullptr;
    QPlainTextEdit* m_nameText = nullptr;
    QGroupBox* m_importGroup = nullptr;
    QLabel* m_saveCountLabel = nullptr;
    QLabel* m_repeatCountLabel = nullptr;
    QLabel* m_emptyCountLabel = nullptr;
    QPushButton* m_importButton = nullptr;
    QPushButton* m_cleanButton = nullptr;
    QPushButton* m_matchPhotosButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    RunProgressBar* m_progressBar = nullptr;
};
