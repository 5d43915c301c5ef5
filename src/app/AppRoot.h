#pragma once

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
    // `databaseUsable` false: the data file's fault was told at start, so the
    // windows do not repeat it while they are made.
    explicit AppRoot(bool databaseUsable = true);
    ~AppRoot() override;

    DrawScreen* drawScreen() const { return m_drawScreen; }
    NameListWindow* nameList() const { return m_nameList; }
    PrizeListDialog* prizeList() const { return m_prizeList; }
    PrizeEditDialog* prizeEditor() const { return m_prizeEditor; }
    SettingsWindow* settings() const { return m_settings; }
    NameImportWindow* nameImport() const { return m_nameImport; }
    NumberGeneratorDialog* numberGenerator() const { return m_numberGenerator; }

private:
    DrawScreen* m_drawScreen = nullptr;
    NameListWindow* m_nameList = nullptr;
    PrizeListDialog* m_prizeList = nullptr;
    PrizeEditDialog* m_prizeEditor = nullptr;
    SettingsWindow* m_settings = nullptr;
    NameImportWindow* m_nameImport = nullptr;
    NumberGeneratorDialog* m_numberGenerator = nullptr;
};
