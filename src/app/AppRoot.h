#pragma once

#include "core/store/Store.h"

#include <QObject>

class DrawScreen;
class NameImportWindow;
class NumberGeneratorDialog;
class NameListWindow;
class PrizeEditDialog;
class PrizeListDialog;
class SettingsWindow;

// The one place that creates the program's windows, in their start-up order,
// and connects them: windows only emit what they want, this root decides
// which window answers.
class AppRoot : public QObject {
    Q_OBJECT
public:
    enum class Start {
        // Opens the data file and makes every window before returning.
        Now,
        // Makes the draw screen only; the data file and the other windows
        // follow its first painted frame, or the first key press or click on
        // it if that comes sooner. The audience sees the screen without
        // waiting for the key derivation and the file check.
        AfterFirstFrame,
    };
    explicit AppRoot(Start start = Start::Now);
    ~AppRoot() override;

    // Opens the data file and makes the other windows; does nothing the
    // second time. Their accessors below return null before it.
    void finishStartUp();
    bool startUpFinished() const { return m_finished; }

    Store& store() { return m_store; }
    DrawScreen* drawScreen() const { return m_drawScreen; }
    NameListWindow* nameList() const { return m_nameList; }
    PrizeListDialog* prizeList() const { return m_prizeList; }
    PrizeEditDialog* prizeEditor() const { return m_prizeEditor; }
    SettingsWindow* settings() const { return m_settings; }
    NameImportWindow* nameImport() const { return m_nameImport; }
    NumberGeneratorDialog* numberGenerator() const { return m_numberGenerator; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeWindows(bool databaseUsable);

    // The one store of the data file, handed to every window that needs it.
    Store m_store;
    bool m_finished = false;
    bool m_finishQueued = false;
    DrawScreen* m_drawScreen = nullptr;
    NameListWindow* m_nameList = nullptr;
    PrizeListDialog* m_prizeList = nullptr;
    PrizeEditDialog* m_prizeEditor = nullptr;
    SettingsWindow* m_settings = nullptr;
    NameImportWindow* m_nameImport = nullptr;
    NumberGeneratorDialog* m_numberGenerator = nullptr;
};
