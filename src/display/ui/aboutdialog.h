#pragma once

#include <QDialog>

// "Informace o programu": the program, its version and where it keeps its data.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);
};
