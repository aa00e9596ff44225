#pragma once

#include <QDialog>

class QPlainTextEdit;

// "Nastavení textu reklamy": the advertising lines of monitor 5 as one text. "Uložit" writes
// the file and closes; "Storno" closes without writing.
class TF_reklama5 : public QDialog
{
    Q_OBJECT

public:
    explicit TF_reklama5(const QString &path, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_edit; }
    // Writes the text; on failure says why and stays open.
    void save();

private:
    QString m_path;
    QPlainTextEdit *m_edit;
};
