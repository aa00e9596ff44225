#pragma once

#include <QStyledItemDelegate>

// Edits a driver name of the track's names table: at most 20 characters.
class DriverNameDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kMaxLength = 20;

    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
