#include "common/searchtext.h"

#include <QTest>

using namespace lapora;

// The folded form of searched texts: case and accents do not matter, and the quick way through
// the letters of Latin-1 and Latin Extended-A gives exactly what decomposing the whole text gives.
class TestSearchText : public QObject
{
    Q_OBJECT

private:
    // The definition: decompose (NFD), drop the combining marks, fold the case.
    static QString reference(const QString &text)
    {
        QString bare;
        for (const QChar c : text.normalized(QString::NormalizationForm_D))
            if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining
                && c.category() != QChar::Mark_Enclosing)
                bare.append(c);
        return bare.toCaseFolded();
    }

private Q_SLOTS:
    void folds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Czech") << QStringLiteral("Říha Čermák, Žďárský") << QStringLiteral("riha cermak, zdarsky");
        QTest::newRow("capitals") << QStringLiteral("NOVÁK ŮLEHLA") << QStringLiteral("novak ulehla");
        QTest::newRow("Slovak") << QStringLiteral("Ľubomír Ďurčo, Ĺ") << QStringLiteral("lubomir durco, l");
        QTest::newRow("sharp s") << QStringLiteral("STRAßE") << QStringLiteral("straße"); // simple case folding
        QTest::newRow("no decomposition") << QStringLiteral("Łukasz Ødegård") << QStringLiteral("łukasz ødegard");
        QTest::newRow("dotted capital I") << QStringLiteral("İzmir") << QStringLiteral("izmir");
        QTest::newRow("combining mark") << QStringLiteral("Nova\u0301k") << QStringLiteral("novak");
        QTest::newRow("beyond the table") << QStringLiteral("Ǆuro Ṝ ΆΝΝΑ") << reference(QStringLiteral("Ǆuro Ṝ ΆΝΝΑ"));
        QTest::newRow("empty") << QString() << QString();
    }

    void folds()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(SearchText::folded(text), expected);
        QCOMPARE(SearchText::folded(text), reference(text));
    }

    // Every character of the quick table, alone and between others, folds as the definition.
    void everyTableCharacterFoldsAsTheDefinition()
    {
        for (char16_t c = 0; c < 0x180; ++c) {
            const QString alone(QChar { c });
            const QString within = QStringLiteral("Ab") + alone + QStringLiteral("čD") + alone;
            QCOMPARE(SearchText::folded(alone), reference(alone));
            QCOMPARE(SearchText::folded(within), reference(within));
        }
    }

    void contains()
    {
        QVERIFY(SearchText::contains(QStringLiteral("Jan Novák,,Petr Říha,"), QStringLiteral("RIHA")));
        QVERIFY(SearchText::contains(QStringLiteral("Jan Novák"), QStringLiteral("novak")));
        QVERIFY(SearchText::contains(QStringLiteral("Jan Novák"), QString()));
        QVERIFY(!SearchText::contains(QStringLiteral("Jan Novák"), QStringLiteral("nowak")));
    }
};

QTEST_GUILESS_MAIN(TestSearchText)
#include "tst_searchtext.moc"
