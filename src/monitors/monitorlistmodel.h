#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

// One cell of a window monitor's list: its text and how it is drawn. A colour or size of 0
// means the list's own (the view's font and text colour).
struct MonitorCell {
    QString text;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int color = -1; // 0xBBGGRR; -1: the list's text colour
    int size = 0; // points; 0: the list's font size
    bool bold = false;

    bool operator==(const MonitorCell &) const = default;
};

// The list of a window monitor as a model: rows of cells the monitor's core fills. A whole
// rebuild compares the new rows with the shown ones: rows come or go at the end and only the
// cells that differ reach the views (a row at a time); a cell written with what it already
// shows changes nothing and tells no view to repaint.
class MonitorListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit MonitorListModel(int columns, QObject *parent = nullptr);

    // The list's font and text colour: the base of cells without their own.
    void setBaseFont(const QFont &font);
    const QFont &baseFont() const { return m_font; }
    void setTextColor(int bgr);
    // The sizes the cells name are multiplied by this (a window larger than its design).
    void setScale(double scale);
    double scale() const { return m_scale; }

    // Rows shorter than the list's columns are filled with empty cells.
    void setRows(const QList<QList<MonitorCell>> &rows);
    const QList<QList<MonitorCell>> &rows() const { return m_rows; }
    // Writes one cell. Returns false, and signals nothing, when the cell already holds exactly
    // this; force writes it all the same (after a display setting changed).
    bool setCell(int row, int column, const MonitorCell &cell, bool force = false);
    QString text(int row, int column) const;
    // How many cell writes reached the views since the counter was last reset.
    int writes() const { return m_writes; }
    void resetWrites() { m_writes = 0; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // 0xBBGGRR as the program stores colours, to a QColor.
    static QColor color(int bgr);

private:
    int m_columns;
    QFont m_font;
    int m_textColor = 0xFFFFFF;
    double m_scale = 1.0;
    QList<QList<MonitorCell>> m_rows;
    int m_writes = 0;
};
