#pragma once

#include "monitors/monitorsettings.h"

#include <QDialog>

#include <functional>

class HtmlMonitors;
class HtmlMonitorsUi;
class QAbstractButton;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QTabWidget;
class QWidget;
class WindowMonitors;
class WindowMonitorsUi;

// "Nastavení externích monitorů": every setting of the six spectator monitors on one page per
// monitor, and below them the start-up option and which monitors are used. The window edits the
// settings in place, so a change is in effect at once; "&OK" and "Použít" write the file and
// bring the monitors in line with the used ones, "&Storno" and Esc write nothing.
class TFMon_Nastav : public QDialog
{
    Q_OBJECT

public:
    TFMon_Nastav(MonitorSettings &settings, const QString &iniPath, const QString &advertPath,
        HtmlMonitors &htmlMonitors, HtmlMonitorsUi &htmlUi, WindowMonitors &windowMonitors, WindowMonitorsUi &windowUi,
        QWidget *parent = nullptr);

    // The main menu's command: shown modally on the page last shown ("Monitor 3" the first time).
    void openModal();
    // A monitor's "Nastavení monitoru": its page, then shown (or brought to the front).
    void openOnPage(int monitor);

    // "Použít": write the file and apply the used monitors. False when the file could not be
    // written (the operator is told why).
    bool apply();

    QTabWidget *pages() const { return m_pages; }
    // The control that edits a key (object name = key), for tests.
    QWidget *control(const QString &key) const;
    // Widgets show the values in memory again (they may have changed through the monitors' menus).
    void loadControls();

    using ColorChooser = std::function<bool(int &bgr, QWidget *parent)>;
    using FontChooser = std::function<bool(MonitorFont &font, QWidget *parent)>;
    void setColorChooser(ColorChooser chooser) { m_colorChooser = std::move(chooser); }
    void setFontChooser(FontChooser chooser) { m_fontChooser = std::move(chooser); }

private:
    void createPages();
    QWidget *createMonitor1();
    QWidget *createMonitor2();
    QWidget *createMonitor3();
    QWidget *createMonitor4();
    QWidget *createMonitor5();
    QWidget *createMonitor6();
    QWidget *createLowerPanel();
    void updateVisibility();

    // Controls bound to a value in the settings: each edit writes the value at once; `changed`
    // runs after it (effects that show at once).
    QCheckBox *check(
        QGridLayout *g, const QString &key, const QString &caption, bool &value, std::function<void()> changed = {});
    QWidget *spin(QGridLayout *g, const QString &key, const QString &caption, int &value, int min, int max,
        const QString &suffix = {}, std::function<void()> changed = {});
    QWidget *color(
        QGridLayout *g, const QString &key, const QString &caption, int &value, std::function<void()> changed = {});
    QGroupBox *radio(QGridLayout *g, const QString &key, const QString &caption, const QStringList &items, int &value);
    QWidget *combo(QGridLayout *g, const QString &key, const QString &caption, const QStringList &items, int &value);
    QWidget *text(
        QGridLayout *g, const QString &key, const QString &caption, QString &value, const QString &suffix = {});
    // A font of an HTML monitor: written to the file as soon as the dialog is confirmed.
    QAbstractButton *htmlFont(QGridLayout *g, const QString &caption, MonitorFont &font, const char *section,
        const QString &prefix, int monitor);
    QAbstractButton *button(QGridLayout *g, const QString &caption, std::function<void()> clicked, int column = 0);
    void tie(QWidget *w, const QString &key);

    bool ask(const QString &text, const QString &caption);
    void resetHtml(int monitor);
    void resetWindow(int monitor);
    void optimalWidths();
    void startBrowserByHand(int monitor);
    void editAdvert();
    void chooseAdvertFont();
    void help(const QStringList &lines, const QString &caption);

    MonitorSettings &m_settings;
    QString m_iniPath;
    QString m_advertPath;
    HtmlMonitors &m_html;
    HtmlMonitorsUi &m_htmlUi;
    WindowMonitors &m_windows;
    WindowMonitorsUi &m_windowUi;
    QTabWidget *m_pages = nullptr;
    QList<std::function<void()>> m_loaders;
    QHash<QString, QWidget *> m_controls;
    QHash<QWidget *, QList<QWidget *>> m_labels; // a control's caption and suffix labels
    bool m_loading = false;
    ColorChooser m_colorChooser;
    FontChooser m_fontChooser;
};
