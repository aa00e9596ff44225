/*
 * Limits driver names in the names table to kMaxLength characters by capping the default line-edit
 * editor.
 */
#include "settings/ui/drivernamedelegate.h"

#include <QLineEdit>

QWidget *DriverNameDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setMaxLength(kMaxLength);
    return editor;
}
