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

    QComboBox* m_cbbBackgroundPicList = nullptr;
    QLabel* m_lblFileSize = nullptr;
    QPushButton* m_btnRefreshBackgroundPicList = nullptr;
    QPushButton* m_btnOpenBackgroundFolder = nullptr;
    QLabel* m_lblBglMsg = nullptr;
    QPushButton* m_btnChooseBackgroundPic = nullptr;

    QLineEdit* m_edtMainTitle = nullptr;
    QComboBox* m_cbbMainTitleFont = nullptr;
    QComboBox* m_cbbMainTitleFontSize = nullptr;
    ColorBox* m_clrbxMainTitleFontColor = nullptr;
    QLineEdit* m_edtMainTitleTop = nullptr;
    QLineEdit* m_edtMainTitleBottom = nullptr;
    QLineEdit* m_edtMainTitleLeft = nullptr;
    QLineEdit* m_edtMainTitleRight = nullptr;

    QLineEdit* m_edtSubTitle = nullptr;
    QComboBox* m_cbbSubTitleFont = nullptr;
    QComboBox* m_cbbSubTitleFontSize = nullptr;
    ColorBox* m_clrbxSubTitleFontColor = nullptr;
    QLineEdit* m_edtSubTitleTop = nullptr;
    QLineEdit* m_edtSubTitleBottom = nullptr;
    QLineEdit* m_edtSubTitleLeft = nullptr;
    QLineEdit* m_edtSubTitleRight = nullptr;

    QComboBox* m_cbbLuckyFont = nullptr;
    QComboBox* m_cbbLuckyFontSize = nullptr;
    ColorBox* m_clrbxLuckyFontColor = nullptr;
    ColorBox* m_clrbxLuckyWinnerColor = nullptr;
    QCheckBox* m_chkMaskNumbers = nullptr;
    QCheckBox* m_chkMaskNames = nullptr;
    QSpinBox* m_udResultsScrollSpeed = nullptr;

    QSet<QLineEdit*> m_marginBoxes; // the boxes that take digits only
    QLabel* m_lblMsg = nullptr;
    QPushButton* m_btnSave = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
