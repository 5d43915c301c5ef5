#pragma once

#include <QWidget>

class Store;
struct Winner;
class ParticipantRows;
class GridAdapter;
class QGroupBox;
class QPushButton;

// The participant list: all entries or only the winners, find, add and edit
// in place, delete, clear, and the two text exports. Created once at start,
// shown non-modally and hidden when closed; Enter reloads all entries, Esc
// closes the window (except while a cell is being edited).
class NameListWindow : public QWidget {
    Q_OBJECT
public:
    explicit NameListWindow(Store& store, QWidget* parent = nullptr);
    ~NameListWindow() override;

    GridAdapter* adapter() const { return m_list; }

    // Reloads the grid: every entry in id order, or the winners in prize order.
    void loadNameList(bool winnersOnly);
    // The draw screen's "导出中奖名单": loads the winners and saves them.
    void exportWinners();
    // Whether a round is rolling on the draw screen: no win is voided meanwhile.
    void setDrawRolling(bool rolling) { m_drawRolling = rolling; }

Q_SIGNALS:
    void importWanted();
    void generatorWanted();
    // Winners were voided, cleared or deleted: the draw screen takes them
    // off and selects afresh (a void frees a place).
    void winnersChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Store& m_store;
    void buildControls();
    void initColumns();
    void search();
    void addRow();
    void deleteSelected();
    void deleteAll();
    void clearWinners();
    void voidSelectedWinner();
    void exportList(bool winnersOnly, const QString& namePrefix);
    void editClickedCell();
    void storeEditedText(int row, int column, const QString& text);
    bool canEdit(int row, int column) const;
    void storeDetail(qint64 id, int column, const QString& text);
    void choosePhoto();
    // Reloads every entry and focuses the one with this id.
    void reloadAt(qint64 id);
    bool closeOnEscape(int key);
    QString countTitle() const;
    void showReading(bool reading);
    static QString prizeName(const Winner& won);

    GridAdapter* m_list = nullptr;
    ParticipantRows* m_rows = nullptr; // the rows of the last load, owned by the grid
    QGroupBox* m_listGroup = nullptr;
    QPushButton* m_allNames = nullptr;
    bool m_loading = false;
    bool m_reading = false;     // a sort or find reads the whole list
    bool m_placed = false;      // centred over the draw screen at the first show
    bool m_winnersOnly = false; // the view last loaded
    bool m_drawRolling = false;
};
