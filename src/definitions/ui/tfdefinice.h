#pragma once

#include <QDialog>

class DefinitionGridModel;
class DriverDefinitions;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

// "Definování jmen jezdců v budoucích závodech.": the driver names of the next five races of the
// day. Created at program start and kept until exit; shown modally. The commands and their
// state are the DriverDefinitions'; the window shows that state and keeps the two edit boxes.
class TFDefinice : public QDialog
{
    Q_OBJECT

public:
    explicit TFDefinice(DriverDefinitions &definitions, QWidget *parent = nullptr);

    // Shows the window modally (returns when it is closed).
    void openModal();

    QLineEdit *kartBox() const { return m_kartBox; }
    QLineEdit *nameBox() const { return m_nameBox; }
    QTableView *grid() const { return m_grid; }
    QAbstractButton *quickButton(int kart) const;
    QRadioButton *raceItem(int index) const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createWidgets();
    void connectWidgets();
    QPushButton *addButton(const QString &text, const QString &hint, const char *name);

    void updateView();
    void updateRows();
    void markQuickButton(int kart);
    void selectKart(int kart);
    bool kartBoxKey(QKeyEvent *event);
    void kartEntered();
    void storeName();
    void gridClicked();
    void deleteCurrentRow();
    void emptyBoxes();

    DriverDefinitions &m_defs;
    DefinitionGridModel *m_model = nullptr;

    QLabel *m_status = nullptr;
    QLabel *m_warning = nullptr;
    QButtonGroup *m_races = nullptr;
    QButtonGroup *m_quick = nullptr;
    int m_markedKart = 0;
    QLineEdit *m_kartBox = nullptr;
    QLineEdit *m_nameBox = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_deleteRow = nullptr;
    QAction *m_deleteRowPopup = nullptr;
    QPushButton *m_deleteRace = nullptr;
    QPushButton *m_fromTrack = nullptr;
    QPushButton *m_fillRunning = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_paste = nullptr;
    QPushButton *m_swap = nullptr;
    QPushButton *m_close = nullptr;
};
