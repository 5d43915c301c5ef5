#pragma once

#include <QDialog>
#include <QSet>

class ColorBox;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UpDown;

// "系统设置": background picture, titles, fonts, sizes, colours and margins of
// the draw screen. A live preview: every change is written to the
// configuration at once and settingsSaved() tells the draw screen to lay
// itself out again. Created once, shown non-modally, hidden when closed; each
// showing reads the configuration afresh.
class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // Lists the files of the background folder; afterwards none is selected.
    void refreshBackgroundList();
    // Size of a background picture in whole kilobytes, rounded up; 0 when the
    // file cannot be opened (also for an empty name).
    qint64 backgroundSizeKB(const QString& fileName) const;
    // Fills every control from the configuration; writes nothing.
    void loadSettings();
    // Writes the twenty display keys, unless the background picture is too
    // big. Returns true when everything was written.
    bool saveSettings();
    // The background folder, with a trailing separator.
    QString backgroundFolder() const;

Q_SIGNALS:
    // After every successful save: the draw screen re-reads its layout.
    void settingsSaved();
    // "默认背景" was chosen: the draw screen goes back to its built-in picture.
    void defaultBackgroundChosen();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void contentChange();
    void backgroundChosen();
    void showBackgroundSize(qint64 kb);
    void writeKeys(const QList<std::pair<QString, QString>>& entries);
    void chooseBackgroundFile();
    bool defaultBackgroundSelected() const;
    // The stage's own keys are written the moment their control changes.
    void saveStageKey(const QString& key, const QString& value);
    void buildStageControls(class QGroupBox* group, class QGridLayout* grid);
    void loadStageSettings();
    void fillSizeList(QComboBox* list);
    void selectFont(QComboBox* list, const QString& family);
    void loadColor(ColorBox* box, const QString& key);

    bool m_loaded = false;
    QStringList m_installedFonts;

    QComboBox* m_backgroundPicListCombo = nullptr;
    QLabel* m_fileSizeLabel = nullptr;
    QPushButton* m_refreshBackgroundPicListButton = nullptr;
    QPushButton* m_openBackgroundFolderButton = nullptr;
    QLabel* m_bglMsgLabel = nullptr;
    QPushButton* m_chooseBackgroundPicButton = nullptr;

    QLineEdit* m_mainTitleEdit = nullptr;
    QComboBox* m_mainTitleFontCombo = nullptr;
    QComboBox* m_mainTitleFontSizeCombo = nullptr;
    ColorBox* m_mainTitleFontColorColorBox = nullptr;
    QLineEdit* m_mainTitleTopEdit = nullptr;
    QLineEdit* m_mainTitleBottomEdit = nullptr;
    QLineEdit* m_mainTitleLeftEdit = nullptr;
    QLineEdit* m_mainTitleRightEdit = nullptr;

    QLineEdit* m_subTitleEdit = nullptr;
    QComboBox* m_subTitleFontCombo = nullptr;
    QComboBox* m_subTitleFontSizeCombo = nullptr;
    ColorBox* m_subTitleFontColorColorBox = nullptr;
    QLineEdit* m_subTitleTopEdit = nullptr;
    QLineEdit* m_subTitleBottomEdit = nullptr;
    QLineEdit* m_subTitleLeftEdit = nullptr;
    QLineEdit* m_subTitleRightEdit = nullptr;

    QComboBox* m_luckyFontCombo = nullptr;
    QComboBox* m_luckyFontSizeCombo = nullptr;
    ColorBox* m_luckyFontColorColorBox = nullptr;
    ColorBox* m_luckyWinnerColorColorBox = nullptr;
    QCheckBox* m_maskNumbersCheck = nullptr;
    QCheckBox* m_maskNamesCheck = nullptr;
    QComboBox* m_audienceScreenCombo = nullptr; // lists the connected screens
    void fillScreenList();
    QSpinBox* m_resultsScrollSpeedSpin = nullptr;

    QSet<QLineEdit*> m_marginBoxes; // the boxes that take digits only
    QLabel* m_msgLabel = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
