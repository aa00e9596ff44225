#pragma once

#include "settings/centralarchivesettings.h"

#include <QWidget>

class CentralUploader;
class ProgramSettingsStore;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
struct CentralState;

// The page "Centrální archiv" of the settings window: the upload of stored races to the chain's
// central archive (section CentralArchive of lapora.ini, a part of the program settings written
// at each change; the uploader follows the settings' owner, so a change applies at once), a test
// of the connection, the upload of the whole local archive and where the upload stands.
//
// The connection is a libpq connection string or a service name. One with a password, or one
// libpq cannot read, is refused with its reason in red and never written: the password belongs in
// ~/.pgpass or the service file. A connection or a track field is handed on when it is complete
// (Enter or the focus leaving the field), never while it is typed, so the uploader does not
// reconnect at each key.
class CentralPage : public QWidget
{
    Q_OBJECT

public:
    CentralPage(CentralUploader &uploader, ProgramSettingsStore &settings, QWidget *parent = nullptr);

    // The fields as the settings in effect hold them, the uploader's state.
    void refresh();

    // What the widgets do (tests call them).
    void setUploadEnabled(bool on);
    // False when the text is refused (its reason shows in red); an empty text clears the
    // connection.
    bool setConnection(const QString &conninfo);
    void setTrackCode(const QString &code);
    void setTrackName(const QString &name);
    // The results site's address; false (and the reason shown) when it is not a usable address.
    bool setPortalUrl(const QString &address);
    // "Test spojení": the connection as it stands in the field, whether written or not.
    void testConnection();
    // "Odeslat celý archiv": asks first.
    void sendWholeArchive();

    QString stateText() const;
    QString problemText() const;
    QString testText() const;
    bool testRunning() const { return m_testRunning; }

private:
    void createWidgets();
    void connectWidgets();
    // The changed copy of the section: in effect (the uploader follows), then written.
    void commit(const CentralArchiveSettings &changed);
    void showState(const CentralState &state);
    void showTested(bool ok, const QString &text);
    void showQueued(int races);
    void showProblem(const QString &problem);
    void showPortalProblem(const QString &problem);
    void enableCommands();

    CentralUploader &m_uploader;
    ProgramSettingsStore &m_programSettings;
    const CentralArchiveSettings &m_settings; // m_programSettings.current().central
    bool m_updating = false;
    bool m_testRunning = false;
    QCheckBox *m_enabled = nullptr;
    QLineEdit *m_connection = nullptr;
    QLabel *m_problem = nullptr;
    QLineEdit *m_trackCode = nullptr;
    QLineEdit *m_trackName = nullptr;
    QLineEdit *m_portalUrl = nullptr;
    QLabel *m_portalProblem = nullptr;
    QPushButton *m_test = nullptr;
    QLabel *m_testResult = nullptr;
    QPushButton *m_sendAll = nullptr;
    QLabel *m_queued = nullptr;
    QLabel *m_state = nullptr;
    QProgressBar *m_progress = nullptr;
};
