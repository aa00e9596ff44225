#pragma once

#include "common/auditentry.h"

#include <QDialog>

class QTableWidget;

// "Ruční změny": the latest manual changes of every race and of the records (the audit trail),
// newest first.
class AuditLogDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AuditLogDialog(const QList<AuditEntry> &entries, QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }

    // The columns of a list of changes: Kdy, Změna, (Závod,) Kára, Kolo, Původně, Nově.
    static QTableWidget *createTable(bool withRace, QWidget *parent = nullptr);
    static void fill(QTableWidget *table, const QList<AuditEntry> &entries, bool withRace);

private:
    QTableWidget *m_table = nullptr;
};
