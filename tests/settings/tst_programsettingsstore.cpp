#include "settings/programsettingsstore.h"
#include "support/scriptedprompt.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(ProgramSettings)

// The owner of lapora.ini: what it loads, what a changed copy does to the file (nothing but the
// changed keys), what a failed write leaves, and when it tells its followers.
class ProgramSettingsStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void loadsWhatTheFileHolds();
    void applyRewritesOnlyTheChangedKeys_data();
    void applyRewritesOnlyTheChangedKeys();
    void firstApplyWritesTheWholeTableAsSaveDid();
    void otherPartsAreWrittenByThemselves();
    void centralArchiveSectionRoundTrip();
    void failedWriteKeepsTheOldSettings_data();
    void failedWriteKeepsTheOldSettings();
    void changedOncePerRealChange();
    void updateTakesEffectAndWaitsForSave();
    void otherPartsKeysGoThroughTheOwner();

private:
    QByteArray readFile() const;
    void writeFile(const QByteArray &bytes) const;

    QTemporaryDir m_dir;
    QString m_path;
};

void ProgramSettingsStoreTest::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("lapora.ini"));
    QFile::remove(m_path);
    QDir(m_path).removeRecursively();
}

QByteArray ProgramSettingsStoreTest::readFile() const
{
    QFile f(m_path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ProgramSettingsStoreTest::writeFile(const QByteArray &bytes) const
{
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file as an older installation and an operator's editor leave it: a comment before the
// sections, sections the settings do not own, keys in other letter case, a Windows-1250 line.
static QByteArray operatorsFile()
{
    QByteArray bytes = "; Lapora\r\n"
                       "[TF_Seting]\r\n"
                       "CB_trate_text=Hala\r\n"
                       "\r\n"
                       "[Global]\r\n"
                       "LastRun=2026062012345\r\n"
                       "ch_TISK_vysl=0\r\n"
                       "ED_MajakTime=45\r\n";
    bytes += QStringEncoder("windows-1250").encode(QStringLiteral("ed_ext_prg_name=C:\\Tabule č.2\\tabule.exe\r\n"));
    bytes += "Ra_dm=1\r\n"
             "\r\n"
             "[Web]\r\n"
             "ch_web_server=1\r\n"
             "\r\n";
    return bytes;
}

void ProgramSettingsStoreTest::loadsWhatTheFileHolds()
{
    ProgramSettingsStore store(m_path);
    store.load();
    QCOMPARE(store.current(), ProgramSettings());

    writeFile(operatorsFile());
    QSignalSpy changed(&store, &ProgramSettingsStore::changed);
    store.load();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(store.current().ch_tisk_vysl, false);
    QCOMPARE(store.current().ED_MajakTime, 45);
    QCOMPARE(store.current().Ra_dm, 1);
    QCOMPARE(store.current().ed_ext_prg_name, QStringLiteral("C:\\Tabule č.2\\tabule.exe"));
    QCOMPARE(ProgramSettingsStore::lastRun(m_path), QStringLiteral("2026062012345"));
    // The file is only read.
    QCOMPARE(readFile(), operatorsFile());
}

void ProgramSettingsStoreTest::applyRewritesOnlyTheChangedKeys_data()
{
    QTest::addColumn<std::function<void(ProgramSettings &)>>("change");
    QTest::addColumn<QByteArray>("oldLine");
    QTest::addColumn<QByteArray>("newLine");

    QTest::newRow("key in other letter case")
        << std::function<void(ProgramSettings &)>([](ProgramSettings &s) { s.ch_tisk_vysl = true; })
        << QByteArray("ch_TISK_vysl=0\r\n") << QByteArray("ch_TISK_vysl=1\r\n");
    QTest::newRow("number") << std::function<void(ProgramSettings &)>([](ProgramSettings &s) { s.ED_MajakTime = 90; })
                            << QByteArray("ED_MajakTime=45\r\n") << QByteArray("ED_MajakTime=90\r\n");
    QTest::newRow("PIT panel choice") << std::function<void(ProgramSettings &)>([](ProgramSettings &s) {
        s.R_OnScreen_PIT_store_values = 2;
    }) << QByteArray("R_OnScreen_PIT_store_values=1\r\n")
                                      << QByteArray("R_OnScreen_PIT_store_values=2\r\n");
    QTest::newRow("text of another code page") << std::function<void(ProgramSettings &)>([](ProgramSettings &s) {
        s.ed_ext_prg_name = QStringLiteral("/opt/tabule č.3");
    }) << QStringLiteral("ed_ext_prg_name=C:\\Tabule č.2\\tabule.exe\r\n").toUtf8()
                                               << QStringLiteral("ed_ext_prg_name=/opt/tabule č.3\r\n").toUtf8();
}

void ProgramSettingsStoreTest::applyRewritesOnlyTheChangedKeys()
{
    QFETCH(std::function<void(ProgramSettings &)>, change);
    QFETCH(QByteArray, oldLine);
    QFETCH(QByteArray, newLine);

    // The file as a save of today leaves it (every key of the table written once, the file in
    // UTF-8), then the changed copy: the bytes differ in that line alone.
    writeFile(operatorsFile());
    ProgramSettingsStore store(m_path);
    store.load();
    QVERIFY(store.save());
    const QByteArray before = readFile();
    QVERIFY(before.contains(oldLine));
    QVERIFY(before.contains("CB_trate_text=Hala\r\n"));
    QVERIFY(before.contains("[Web]\r\nch_web_server=1\r\n"));

    ProgramSettings changed = store.current();
    change(changed);
    const SettingsSave saved = store.apply(changed);
    QVERIFY(saved);
    QVERIFY(saved.reason.isEmpty());
    QCOMPARE(store.current(), changed);
    QByteArray expected = before;
    expected.replace(oldLine, newLine);
    QCOMPARE(readFile(), expected);
    QCOMPARE(ProgramSettingsStore::read(m_path), changed);
}

void ProgramSettingsStoreTest::firstApplyWritesTheWholeTableAsSaveDid()
{
    // Without a file, the owner writes what writeProgramSettings writes: the same bytes.
    ProgramSettings changed;
    changed.ed_FTDI_popis = QStringLiteral("FT232R USB UART");
    changed.ed_tcp_port2 = 88;
    QVERIFY(writeProgramSettings(changed, m_path));
    const QByteArray bySave = readFile();
    QVERIFY(QFile::remove(m_path));

    ProgramSettingsStore store(m_path);
    store.load();
    QVERIFY(store.apply(changed));
    QCOMPARE(readFile(), bySave);
    QVERIFY(bySave.startsWith("[Global]\r\ned_FTDI_popis=FT232R USB UART\r\nch_tisk_vysl=1\r\n"));
    QVERIFY(bySave.contains("[TCP]\r\nch_tcp_server=0\r\ned_tcp_port=85\r\n"));
    QVERIFY(bySave.contains("ed_tcp_port2=87") == false);
    QVERIFY(bySave.contains("ed_tcp_port2=88\r\n"));
    // The keys written after Sound and TCP join section Global, which closes before Sound.
    QVERIFY(bySave.contains("ed_ext_prg_params=\r\n\r\n[Sound]\r\n"));
    QVERIFY(bySave.contains("ed_tcp_send_cap_kb=1024\r\n\r\n[RMonitor]\r\n"));
    QVERIFY(bySave.endsWith("ed_rmonitor_port=50000\r\n\r\n"));
}

void ProgramSettingsStoreTest::otherPartsAreWrittenByThemselves()
{
    // The web server's section and the service panel's keys are parts of the settings, each
    // written whole when it changes (as their windows always wrote them), nothing else.
    writeFile(operatorsFile());
    ProgramSettingsStore store(m_path);
    store.load();
    QVERIFY(store.current().web.ch_web_server);
    QCOMPARE(store.current().web.ed_web_port, 8080);
    const QByteArray original = readFile();

    ProgramSettings changed = store.current();
    changed.web.ed_web_port = 8090;
    QVERIFY(store.apply(changed));
    QByteArray expected = original;
    expected.replace("[Web]\r\nch_web_server=1\r\n",
        "[Web]\r\nch_web_server=1\r\ned_web_port=8090\r\ned_web_max_clients=500\r\ned_web_idle_s=60\r\n"
        "ed_web_max_request_line=8192\r\ned_web_max_headers=32768\r\ned_web_max_body=65536\r\n"
        "ed_web_max_unanswered=4\r\ned_web_send_cap_kb=1024\r\ned_web_max_memory_mb=1024\r\n");
    // The Windows-1250 line is rewritten in UTF-8, as every write of the file does.
    const QByteArray cp1250 = QStringEncoder("windows-1250").encode(QStringLiteral("Tabule č.2"));
    expected.replace(cp1250, QStringLiteral("Tabule č.2").toUtf8());
    QCOMPARE(readFile(), expected);

    changed.servicePanel.ch_servis_status_errors = false;
    QVERIFY(store.apply(changed));
    expected.replace("Ra_dm=1\r\n",
        "Ra_dm=1\r\nch_servis_status_prujezd=0\r\nch_servis_status_errors=0\r\n"
        "ch_servis_status_stay_on_top=0\r\ned_servis_simulace_heslo=Simona\r\n");
    QCOMPARE(readFile(), expected);
    QCOMPARE(ProgramSettingsStore::read(m_path), changed);

    // The settings window's save writes its own keys, not the other parts'.
    changed.servicePanel.ch_servis_status_prujezd = true;
    store.update(changed);
    QVERIFY(store.save());
    QVERIFY(readFile().contains("ch_servis_status_prujezd=0\r\n"));
    QVERIFY(store.save(ProgramSettingsPart::ServicePanel));
    QVERIFY(readFile().contains("ch_servis_status_prujezd=1\r\n"));
}

void ProgramSettingsStoreTest::centralArchiveSectionRoundTrip()
{
    // The central archive's section is a part of its own: a file without it gives the defaults
    // (switched off, no connection), a change writes the five keys in their order at the end of
    // the file and nothing else, and the file reads back as written, keys in any letter case.
    writeFile(operatorsFile());
    ProgramSettingsStore store(m_path);
    store.load();
    QCOMPARE(store.current().central, CentralArchiveSettings());
    QCOMPARE(store.current().central.ch_central, false);
    QVERIFY(store.current().central.ed_central_conninfo.isEmpty());
    const QByteArray original = readFile();

    ProgramSettings changed = store.current();
    changed.central.ch_central = true;
    changed.central.ed_central_conninfo = QStringLiteral("host=db.example.cz dbname=lapora user=trat1 sslmode=require");
    changed.central.ed_track_code = QStringLiteral("BRNO1");
    changed.central.ed_track_name = QStringLiteral("Motokáry Brno – hala");
    changed.central.ed_portal_url = QStringLiteral("https://vysledky.example.cz");
    QCOMPARE(differingParts(store.current(), changed), ProgramSettingsParts(ProgramSettingsPart::Central));
    QVERIFY(store.apply(changed));
    const QByteArray cp1250 = QStringEncoder("windows-1250").encode(QStringLiteral("Tabule č.2"));
    QByteArray expected = original;
    expected.replace(cp1250, QStringLiteral("Tabule č.2").toUtf8());
    expected += QStringLiteral("[CentralArchive]\r\nch_central=1\r\n"
                               "ed_central_conninfo=host=db.example.cz dbname=lapora user=trat1 sslmode=require\r\n"
                               "ed_track_code=BRNO1\r\ned_track_name=Motokáry Brno – hala\r\n"
                               "ed_portal_url=https://vysledky.example.cz\r\n\r\n")
                    .toUtf8();
    QCOMPARE(readFile(), expected);
    QCOMPARE(ProgramSettingsStore::read(m_path), changed);

    // The settings window's save leaves the section alone; switching off rewrites only its key.
    changed.central.ch_central = false;
    store.update(changed);
    QVERIFY(store.save());
    QByteArray saved = readFile();
    QVERIFY(saved.contains("[CentralArchive]\r\nch_central=1\r\n"));
    QVERIFY(store.save(ProgramSettingsPart::Central));
    saved.replace("[CentralArchive]\r\nch_central=1\r\n", "[CentralArchive]\r\nch_central=0\r\n");
    QCOMPARE(readFile(), saved);

    writeFile("[centralarchive]\r\nCH_CENTRAL=1\r\nED_CENTRAL_CONNINFO=service=lapora\r\n");
    const CentralArchiveSettings read = ProgramSettingsStore::read(m_path).central;
    QCOMPARE(read.ch_central, true);
    QCOMPARE(read.ed_central_conninfo, QStringLiteral("service=lapora"));
    QVERIFY(read.ed_track_code.isEmpty());
}

void ProgramSettingsStoreTest::failedWriteKeepsTheOldSettings_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("unreadable");

    QTest::newRow("folder missing") << QStringLiteral("missing/lapora.ini") << false;
    // A path that cannot be read as a file is never overwritten.
    QTest::newRow("file unreadable") << QStringLiteral("lapora.ini") << true;
}

void ProgramSettingsStoreTest::failedWriteKeepsTheOldSettings()
{
    QFETCH(QString, path);
    QFETCH(bool, unreadable);

    const QString file = m_dir.filePath(path);
    if (unreadable)
        QVERIFY(QDir().mkpath(file));
    ScriptedPrompt prompt;
    ProgramSettingsStore store(file);
    store.load();
    QSignalSpy changed(&store, &ProgramSettingsStore::changed);
    ProgramSettings edited = store.current();
    edited.R_OnScreen_PIT_store_values = 0;

    const SettingsSave saved = store.apply(edited);
    QVERIFY(!saved);
    QCOMPARE(saved.unreadable, unreadable);
    QVERIFY(!saved.reason.isEmpty());
    QVERIFY2(saved.message.startsWith(QStringLiteral("Soubor nastavení ") + QDir::toNativeSeparators(file)
                 + QStringLiteral(" se nepodařilo uložit: ") + saved.reason),
        qPrintable(saved.message));
    QVERIFY(saved.message.endsWith(QStringLiteral("\rPůvodní soubor zůstal beze změny.")));
    // The old settings stay in effect, nobody is told of a change, nothing is shown: the
    // caller decides.
    QCOMPARE(store.current(), ProgramSettings());
    QCOMPARE(changed.count(), 0);
    QVERIFY(prompt.asked.isEmpty());
    QVERIFY(!QFileInfo(file).isFile());

    // Shown by the caller, it is the error the settings files have always shown.
    saved.tell();
    QCOMPARE(prompt.texts(), QStringList { saved.message });
    QCOMPARE(prompt.captions(), QStringList { QStringLiteral("Chyba") });
}

void ProgramSettingsStoreTest::changedOncePerRealChange()
{
    ProgramSettingsStore store(m_path);
    store.load();
    QSignalSpy changed(&store, &ProgramSettingsStore::changed);

    // An equal copy changes nothing and writes nothing.
    QVERIFY(store.apply(store.current()));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!QFile::exists(m_path));

    ProgramSettings edited = store.current();
    edited.ch_tcp_server = true;
    edited.ed_tcp_port = 1085;
    QVERIFY(store.apply(edited));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<ProgramSettings>(), ProgramSettings());
    QCOMPARE(changed.at(0).at(1).value<ProgramSettings>(), edited);
    // The followers see the new settings already in effect.
    QVERIFY(QFile::exists(m_path));

    QVERIFY(store.apply(edited));
    QCOMPARE(changed.count(), 1);
    store.update(edited);
    QCOMPARE(changed.count(), 1);
}

void ProgramSettingsStoreTest::updateTakesEffectAndWaitsForSave()
{
    ProgramSettingsStore store(m_path);
    store.load();
    const ProgramSettings &live = store.current();
    QSignalSpy changed(&store, &ProgramSettingsStore::changed);
    bool inEffectWhenTold = false;
    connect(&store, &ProgramSettingsStore::changed, this,
        [&](const ProgramSettings &, const ProgramSettings &now) { inEffectWhenTold = live == now; });

    ProgramSettings edited = live;
    edited.TX_interval = 80;
    store.update(edited);
    QCOMPARE(changed.count(), 1);
    QVERIFY(inEffectWhenTold);
    // The reference the link and the engine hold shows the change.
    QCOMPARE(live.TX_interval, 80);
    QVERIFY(!QFile::exists(m_path));

    QVERIFY(store.save());
    QCOMPARE(ProgramSettingsStore::read(m_path).TX_interval, 80);
    QCOMPARE(changed.count(), 1);
}

void ProgramSettingsStoreTest::otherPartsKeysGoThroughTheOwner()
{
    writeFile(operatorsFile());
    QCOMPARE(ProgramSettingsStore::backupTimeLife(m_path), 90);
    QVERIFY(ProgramSettingsStore::setBackupTimeLife(m_path, 30));
    QVERIFY(ProgramSettingsStore::setLastRun(m_path, QStringLiteral("2026062112000")));
    QVERIFY(ProgramSettingsStore::setGlobalBool(m_path, QStringLiteral("ch_jmeno"), true));
    QCOMPARE(ProgramSettingsStore::backupTimeLife(m_path), 30);
    QCOMPARE(ProgramSettingsStore::lastRun(m_path), QStringLiteral("2026062112000"));
    QVERIFY(ProgramSettingsStore::globalBool(m_path, QStringLiteral("ch_jmeno"), false));
    // Each write touched its own key: the rest of the file is as it was, the new keys close the
    // section.
    QByteArray expected = operatorsFile();
    expected.replace("LastRun=2026062012345\r\n", "LastRun=2026062112000\r\n");
    expected.replace("Ra_dm=1\r\n", "Ra_dm=1\r\nBackupTimeLife=30\r\nch_jmeno=1\r\n");
    const QByteArray cp1250Line
        = QStringEncoder("windows-1250").encode(QStringLiteral("ed_ext_prg_name=C:\\Tabule č.2\\tabule.exe\r\n"));
    // Files are written as UTF-8.
    expected.replace(cp1250Line, QStringLiteral("ed_ext_prg_name=C:\\Tabule č.2\\tabule.exe\r\n").toUtf8());
    QCOMPARE(readFile(), expected);
}

QTEST_MAIN(ProgramSettingsStoreTest)
#include "tst_programsettingsstore.moc"
