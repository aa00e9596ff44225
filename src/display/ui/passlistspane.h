#pragma once

#include <QWidget>

class PassListModel;
class QTableView;

// The left column of the main window: the passes received from the ramps and, below, the
// passes ignored as too short laps.
class PassListsPane : public QWidget
{
    Q_OBJECT

public:
    explicit PassListsPane(QWidget *parent = nullptr);

    PassListModel &received() { return *m_receivedModel; }
    PassListModel &ignored() { return *m_ignoredModel; }

    void clear();
    // Appends a row to one of the lists and scrolls to it.
    void addRow(int kart, const QString &timeText, bool ignored, bool restored);

private:
    QWidget *createList(const QString &caption, const QString &name, PassListModel *model, QTableView *&view);

    PassListModel *m_receivedModel = nullptr;
    PassListModel *m_ignoredModel = nullptr;
    QTableView *m_receivedList = nullptr;
    QTableView *m_ignoredList = nullptr;
};
