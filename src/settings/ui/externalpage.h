#pragma once

#include <QWidget>

#include <functional>

struct ProgramSettings;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The page "Externí program": the program started with Lapora, its parameters, whether start
// errors are shown, and "Test spuštění", which starts it now and shows every error.
class ExternalPage : public QWidget
{
    Q_OBJECT

public:
    explicit ExternalPage(const ProgramSettings &settings, QWidget *parent = nullptr);

    void refresh();
    // Replaces the open-file dialog of the browse button (tests); gets the starting folder and
    // returns the chosen file or an empty text.
    void setFileChooser(std::function<QString(const QString &folder)> chooser);
    // "Test spuštění".
    void testStart();

Q_SIGNALS:
    void edited(const ProgramSettings &changed);

private:
    void createWidgets();
    void connectWidgets();
    void browse();
    void setPath(const QString &path);
    void setParameters(const QString &parameters);

    const ProgramSettings &m_settings;
    bool m_updating = false;
    std::function<QString(const QString &)> m_chooser;

    QCheckBox *m_active = nullptr;
    QGroupBox *m_group = nullptr;
    QLineEdit *m_path = nullptr;
    QLineEdit *m_parameters = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_clearPath = nullptr;
    QPushButton *m_clearParameters = nullptr;
    QCheckBox *m_suppress = nullptr;
    QPushButton *m_test = nullptr;
};
