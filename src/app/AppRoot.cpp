#include "app/AppRoot.h"

#include "app/StartUp.h"

#include "core/settings/Settings.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/UserAction.h"
#include "ui/common/WidgetHelpers.h"
#include "ui/draw/DrawScreen.h"
#include "ui/names/ListColumnDialog.h"
#include "ui/names/NameImportWindow.h"
#include "ui/names/NameListWindow.h"
#include "ui/names/NumberGeneratorDialog.h"
#include "ui/prizes/PrizeEditDialog.h"
#include "ui/prizes/PrizeListDialog.h"
#include "ui/settings/SettingsWindow.h"

#include <QApplication>
#include <QTimer>

namespace {
constexpr int kLatestFinishMs = 1000;
}

AppRoot::AppRoot(Start start) {
    // Every window is created once, in this order; the draw screen is the
    // main window and closing it ends the program. The others belong to it,
    // stay hidden until the menu shows them, and closing them only hides them.
    m_drawScreen = new DrawScreen(m_store);
    if (start == Start::Now) {
        finishStartUp();
        return;
    }
    qApp->installEventFilter(this);
    // A screen that is never exposed (another virtual desktop) gets no
    // first frame: the program completes itself all the same.
    QTimer::singleShot(kLatestFinishMs, this, [this] { finishStartUp(); });
}

void AppRoot::finishStartUp() {
    if (m_finished)
        return;
    m_finished = true;
    qApp->removeEventFilter(this);
    // A data file that cannot be used is told here, once; the windows made
    // next do not repeat its error.
    makeWindows(openDataFile(m_store));
}

bool AppRoot::eventFilter(QObject* watched, QEvent* event) {
    if (m_finished || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != m_drawScreen && !m_drawScreen->isAncestorOf(widget))
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        // Finished once this frame is on the screen, not inside its painting.
        if (!m_finishQueued) {
            m_finishQueued = true;
            QTimer::singleShot(0, this, [this] { finishStartUp(); });
        }
        break;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
        // Whatever the operator does first finds the program complete.
        finishStartUp();
        break;
    default:
        break;
    }
    return false;
}

void AppRoot::makeWindows(bool databaseUsable) {
    m_nameImport = new NameImportWindow(m_store, m_drawScreen);
    m_nameList = new NameListWindow(m_store, m_drawScreen);
    m_settings = new SettingsWindow(m_drawScreen);
    // The editor exists before the list that opens it; the list loads its
    // grid from the database when it is made.
    m_prizeEditor = new PrizeEditDialog(m_store, m_drawScreen);
    m_prizeList = new PrizeListDialog(m_store, m_prizeEditor, m_drawScreen, databaseUsable);
    m_numberGenerator = new NumberGeneratorDialog(m_store, m_drawScreen);

    connect(m_nameList, &NameListWindow::importWanted, m_nameImport,
            [this] { showNonModal(m_nameImport); });
    connect(m_nameList, &NameListWindow::generatorWanted, m_numberGenerator,
            [this] { m_numberGenerator->exec(); });
    m_nameImport->readListFile = [this] { return readListFromFile(m_nameImport); };
    // After every import or generation the participant list shows all entries.
    const auto reloadNames = [this] { runUserAction([this] { m_nameList->loadNameList(false); }); };
    connect(m_nameImport, &NameImportWindow::storingFinished, m_nameList, reloadNames);
    connect(m_numberGenerator, &NumberGeneratorDialog::storingFinished, m_nameList, reloadNames);
    // No round starts against a half-imported list.
    connect(m_nameImport, &NameImportWindow::busyChanged, m_drawScreen,
            [this](bool busy) { m_drawScreen->setListBusy(QStringLiteral("import"), busy); });
    connect(m_numberGenerator, &NumberGeneratorDialog::busyChanged, m_drawScreen,
            [this](bool busy) { m_drawScreen->setListBusy(QStringLiteral("generator"), busy); });

    connect(m_drawScreen, &DrawScreen::prizesWanted, m_prizeList,
            [this] { showNonModal(m_prizeList); });
    connect(m_drawScreen, &DrawScreen::namesWanted, m_nameList,
            [this] { showNonModal(m_nameList); });
    connect(m_drawScreen, &DrawScreen::settingsWanted, m_settings,
            [this] { showNonModal(m_settings); });
    // Every save in the settings window re-lays the draw screen behind it.
    connect(m_settings, &SettingsWindow::settingsSaved, m_drawScreen,
            [this] { runUserAction([this] { m_drawScreen->loadScreenLayout(); }); });
    // "默认背景" stores no picture: the screen returns to the built-in one.
    connect(m_settings, &SettingsWindow::defaultBackgroundChosen, m_drawScreen,
            &DrawScreen::showDefaultBackground);
    // Lists on screen show the restored data at once; hidden ones read it
    // when next shown.
    connect(m_drawScreen, &DrawScreen::dataRestored, this, [this] {
        runUserAction([this] {
            if (m_prizeList->isVisible())
                m_prizeList->reloadGrid();
            if (m_nameList->isVisible())
                m_nameList->loadNameList(false);
        });
    });
    connect(m_drawScreen, &DrawScreen::exportWinnersWanted, m_nameList,
            [this] { runUserAction([this] { m_nameList->exportWinners(); }); });
    // No win is voided while a round rolls; a void frees a place that the
    // draw screen selects at once when its prize's turn has come.
    connect(m_drawScreen, &DrawScreen::roundRunningChanged, m_nameList,
            &NameListWindow::setDrawRolling);
    m_nameList->setDrawRolling(m_drawScreen->roundRunning());
    // No import or generation begins while a round rolls.
    connect(m_drawScreen, &DrawScreen::roundRunningChanged, m_nameImport,
            &NameImportWindow::setRoundRunning);
    connect(m_drawScreen, &DrawScreen::roundRunningChanged, m_numberGenerator,
            &NumberGeneratorDialog::setRoundRunning);
    m_nameImport->setRoundRunning(m_drawScreen->roundRunning());
    m_numberGenerator->setRoundRunning(m_drawScreen->roundRunning());
    // Winners voided, cleared or deleted in either list leave the draw screen.
    const auto winnersChanged = [this] {
        runUserAction([this] { m_drawScreen->winnersChanged(); });
    };
    connect(m_nameList, &NameListWindow::winnersChanged, m_drawScreen, winnersChanged);
    connect(m_prizeList, &PrizeListDialog::winnersChanged, m_drawScreen, winnersChanged);
    // A verifiable draw left open by the last run (even a killed one) goes on.
    if (databaseUsable)
        m_drawScreen->resumeVerifiableDraw();

    // A configuration file that cannot be used is told once, over the shown
    // draw screen; every reader then works with its defaults, as without a file.
    const QString configProblem = Settings::configFileProblem();
    if (!configProblem.isEmpty())
        QTimer::singleShot(0, m_drawScreen, [configProblem] { showError(configProblem); });
}

AppRoot::~AppRoot() {
    delete m_drawScreen;
}
