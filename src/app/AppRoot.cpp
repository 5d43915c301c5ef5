#include "app/AppRoot.h"

#include "ui/common/UserAction.h"
#include "ui/common/WidgetHelpers.h"
#include "ui/draw/DrawScreen.h"
#include "ui/names/NameListWindow.h"
#include "ui/prizes/PrizeEditDialog.h"
#include "ui/prizes/PrizeListDialog.h"
#include "ui/settings/SettingsWindow.h"

AppRoot::AppRoot() {
    // Every window is created once, in this order; the draw screen is the
    // main window and closing it ends the program. The others belong to it,
    // stay hidden until the menu shows them, and closing them only hides them.
    m_drawScreen = new DrawScreen;
    m_nameList = new NameListWindow(m_drawScreen);
    m_settings = new SettingsWindow(m_drawScreen);
    // The editor exists before the list that opens it; the list loads its
    // grid from the database when it is made.
    m_prizeEditor = new PrizeEditDialog(m_drawScreen);
    m_prizeList = new PrizeListDialog(m_prizeEditor, m_drawScreen);

    connect(m_drawScreen, &DrawScreen::prizesWanted, m_prizeList,
            [this] { showNonModal(m_prizeList); });
    connect(m_drawScreen, &DrawScreen::namesWanted, m_nameList,
            [this] { showNonModal(m_nameList); });
    connect(m_drawScreen, &DrawScreen::settingsWanted, m_settings,
            [this] { showNonModal(m_settings); });
    // Every save in the settings window re-lays the draw screen behind it.
    connect(m_settings, &SettingsWindow::settingsSaved, m_drawScreen,
            [this] { runUserAction([this] { m_drawScreen->loadScreenLayout(); }); });
    connect(m_drawScreen, &DrawScreen::exportWinnersWanted, m_nameList,
            [this] { runUserAction([this] { m_nameList->exportWinners(); }); });
}

AppRoot::~AppRoot() {
    delete m_drawScreen;
}
