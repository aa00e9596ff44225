/*
 * Tests HttpRequestParser on its own, with no socket. Each test feeds bytes and reads back the
 * state (Head, Body, Done or Failed), the error status and the parsed request. feed returns how
 * many bytes it took, so the tests can check where the parser stops. That matters when the input
 * is cut at any byte, when requests are pipelined, or when a cap is reached before a line ends.
 * After Done the parser takes nothing until reset, and body bytes are counted with consumeBody
 * rather than stored.
 */
#include "web/httprequestparser.h"

#include <QTest>

using State = HttpRequestParser::State;

namespace {

// Tight caps, so the rows at a cap and one byte over it stay a few bytes long. The heads rows and
// the caps rows both depend on these exact numbers.
HttpRequestParser::Limits smallLimits()
{
    HttpRequestParser::Limits l;
    l.maxRequestLine = 64;
    l.maxHeaderBytes = 128;
    l.maxHeaderCount = 4;
    l.maxBody = 100;
    return l;
}

} // namespace

class TestHttpRequestParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heads_data();
    void heads();
    void cutAtEveryByte();
    void pipelinedRequestsAreTakenOneAtATime();
    void bodyIsCountedNotKept();
    void capsHoldBeforeALineEnds_data();
    void capsHoldBeforeALineEnds();
};

void TestHttpRequestParser::heads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("keepAlive");
    QTest::addColumn<bool>("upgrade");

    // The states are turned into ints because the data column is declared as int.
    const int done = int(State::Done), failed = int(State::Failed), head = int(State::Head), body = int(State::Body);
    // The query string is not part of path(): "/api/race?x=1" gives "/api/race". HTTP/1.1 keeps
    // the connection alive unless the client says otherwise.
    QTest::newRow("GET 1.1") << QByteArray("GET /api/race?x=1 HTTP/1.1\r\nHost: a\r\n\r\n") << done << 0
                             << QByteArray("/api/race") << true << false;
    QTest::newRow("bare LF") << QByteArray("GET / HTTP/1.1\nHost: a\n\n") << done << 0 << QByteArray("/") << true
                             << false;
    QTest::newRow("HEAD") << QByteArray("HEAD / HTTP/1.1\r\n\r\n") << done << 0 << QByteArray("/") << true << false;
    QTest::newRow("close") << QByteArray("GET / HTTP/1.1\r\nConnection: close\r\n\r\n") << done << 0 << QByteArray("/")
                           << false << false;
    // HTTP/1.0 defaults to closing, and only "Connection: Keep-Alive" (next row) turns keep-alive
    // on.
    QTest::newRow("1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << done << 0 << QByteArray("/") << false << false;
    QTest::newRow("1.0 keep-alive") << QByteArray("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n") << done << 0
                                    << QByteArray("/") << true << false;
    // An upgrade needs both the Upgrade header, whose value is matched regardless of case, and the
    // Upgrade token somewhere in a comma list in Connection. The next row has no Connection header
    // and so is not an upgrade.
    QTest::newRow("websocket") << QByteArray("GET /ws HTTP/1.1\r\nUpgrade: WebSocket\r\nConnection: keep-alive, "
                                             "Upgrade\r\nSec-WebSocket-Key: x\r\n\r\n")
                               << done << 0 << QByteArray("/ws") << true << true;
    QTest::newRow("upgrade without connection") << QByteArray("GET /ws HTTP/1.1\r\nUpgrade: websocket\r\n\r\n") << done
                                                << 0 << QByteArray("/ws") << true << false;
    // Empty lines before the request line are skipped, but only up to a point: the row of 100 bare
    // LFs at the end fails with 400.
    QTest::newRow("stray empty lines first")
        << QByteArray("\r\n\r\nGET / HTTP/1.1\r\n\r\n") << done << 0 << QByteArray("/") << true << false;
    // The head is complete and announces 5 body bytes that have not arrived yet, so the state is
    // Body, not Done.
    QTest::newRow("with body") << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 5\r\n\r\n") << body << 0
                               << QByteArray("/x") << true << false;
    QTest::newRow("incomplete") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n") << head << 0 << QByteArray("/") << true
                                << false;

    QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << failed << 400 << QByteArray() << true << false;
    QTest::newRow("extra space") << QByteArray("GET  / HTTP/1.1\r\n\r\n") << failed << 400 << QByteArray() << true
                                 << false;
    // A well-formed request line with an unsupported version gets 505, not 400.
    QTest::newRow("HTTP/2.0") << QByteArray("GET / HTTP/2.0\r\n\r\n") << failed << 505 << QByteArray() << true << false;
    QTest::newRow("header without colon")
        << QByteArray("GET / HTTP/1.1\r\nHost a\r\n\r\n") << failed << 400 << QByteArray() << true << false;
    QTest::newRow("space before colon") << QByteArray("GET / HTTP/1.1\r\nHost : a\r\n\r\n") << failed << 400
                                        << QByteArray() << true << false;
    // A continuation line that starts with a space (an obsolete folded header) is refused rather
    // than joined to the previous header.
    QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n") << failed << 400
                                   << QByteArray() << true << false;
    QTest::newRow("chunked") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n") << failed << 501
                             << QByteArray() << true << false;
    // Content-Length must be plain digits, and given once. A sign or a second value is refused
    // with 400.
    QTest::newRow("negative length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << failed << 400
                                     << QByteArray() << true << false;
    QTest::newRow("signed length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\n") << failed << 400
                                   << QByteArray() << true << false;
    QTest::newRow("two lengths") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n")
                                 << failed << 400 << QByteArray() << true << false;
    QTest::newRow("body at the cap") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 100\r\n\r\n") << body << 0
                                     << QByteArray("/") << true << false;
    QTest::newRow("body over the cap") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n") << failed << 413
                                       << QByteArray() << true << false;
    // The announced length alone exceeds maxBody, so 413 comes from the head before any body byte
    // is sent.
    QTest::newRow("256 MB body") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 268435456\r\n\r\n") << failed << 413
                                 << QByteArray() << true << false;
    // "GET /" (5) plus 50 bytes plus " HTTP/1.1" (9) is 64 bytes, exactly maxRequestLine. With 51
    // bytes it is 65, and the parser gives 414.
    QTest::newRow("request line at the cap") << "GET /" + QByteArray(50, 'a') + " HTTP/1.1\r\n\r\n"
                                             << done << 0 << "/" + QByteArray(50, 'a') << true << false;
    QTest::newRow("request line over the cap") << "GET /" + QByteArray(51, 'a') + " HTTP/1.1\r\n\r\n"
                                               << failed << 414 << QByteArray() << true << false;
    // "X: " (3) plus 123 bytes plus CRLF (2) is 128 bytes, exactly maxHeaderBytes. With 124 bytes
    // the next row goes over and gets 431.
    QTest::newRow("headers at the cap") << "GET / HTTP/1.1\r\nX: " + QByteArray(123, 'a') + "\r\n\r\n"
                                        << done << 0 << QByteArray("/") << true << false;
    QTest::newRow("headers over the cap") << "GET / HTTP/1.1\r\nX: " + QByteArray(124, 'a') + "\r\n\r\n"
                                          << failed << 431 << QByteArray() << true << false;
    // Five headers against maxHeaderCount of 4 also gives 431, the same status as too many header
    // bytes.
    QTest::newRow("too many headers") << QByteArray("GET / HTTP/1.1\r\nA: 1\r\nB: 1\r\nC: 1\r\nD: 1\r\nE: 1\r\n\r\n")
                                      << failed << 431 << QByteArray() << true << false;
    QTest::newRow("endless empty lines") << QByteArray(100, '\n') << failed << 400 << QByteArray() << true << false;
}

void TestHttpRequestParser::heads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, state);
    QFETCH(int, status);
    QFETCH(QByteArray, path);
    QFETCH(bool, keepAlive);
    QFETCH(bool, upgrade);

    HttpRequestParser p(smallLimits());
    p.feed(bytes);
    QCOMPARE(int(p.state()), state);
    QCOMPARE(p.errorStatus(), status);
    // Only Done and Body have a parsed request, so the path, keepAlive and upgrade columns of
    // failed or incomplete rows are not checked.
    if (p.state() == State::Done || p.state() == State::Body) {
        QCOMPARE(p.request().path(), path);
        QCOMPARE(p.request().keepAlive, keepAlive);
        QCOMPARE(p.request().isWebSocketUpgrade(), upgrade);
    }
}

// The same request is split at every position from 0 to its full length. The first feed must take
// the whole prefix, even mid-line, and the second the rest. However it was cut, the result must
// match an uncut feed, and headBytes must equal the full head.
void TestHttpRequestParser::cutAtEveryByte()
{
    const QByteArray bytes("GET /api/race HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nConnection: close\r\n\r\n");
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        HttpRequestParser p;
        const qsizetype first = p.feed(bytes.first(cut));
        QCOMPARE(first, cut);
        QCOMPARE(p.feed(bytes.sliced(cut)), bytes.size() - cut);
        QCOMPARE(p.state(), State::Done);
        QCOMPARE(p.request().method, QByteArray("GET"));
        QCOMPARE(p.request().target, QByteArray("/api/race"));
        // Header lookup ignores case: "HOST" finds the "Host" header.
        QCOMPARE(p.request().header("HOST"), QByteArray("127.0.0.1:8080"));
        QVERIFY(!p.request().keepAlive);
        QCOMPARE(p.headBytes(), bytes.size());
    }
}

// Two complete requests and the start of a third are in one buffer. Each feed stops at the end of
// one request, so the caller can answer it before moving on.
void TestHttpRequestParser::pipelinedRequestsAreTakenOneAtATime()
{
    const QByteArray one("GET / HTTP/1.1\r\n\r\n");
    const QByteArray two("HEAD /api/race HTTP/1.1\r\n\r\n");
    const QByteArray bytes = one + two + "GET /";
    HttpRequestParser p;
    qsizetype at = p.feed(bytes);
    QCOMPARE(at, one.size());
    QCOMPARE(p.request().method, QByteArray("GET"));
    // Done takes nothing more until reset.
    QCOMPARE(p.feed(QByteArrayView(bytes).sliced(at)), 0);
    p.reset();
    at += p.feed(QByteArrayView(bytes).sliced(at));
    QCOMPARE(at, one.size() + two.size());
    QCOMPARE(p.request().method, QByteArray("HEAD"));
    QCOMPARE(p.request().path(), QByteArray("/api/race"));
    p.reset();
    // After reset the 5 bytes "GET /" are all taken and held, and the parser waits in Head for the
    // rest of the line.
    QCOMPARE(p.feed(QByteArrayView(bytes).sliced(at)), 5);
    QCOMPARE(p.state(), State::Head);
}

// feed returns only the head's size and leaves the 10 body bytes untaken. The caller skips them
// with consumeBody, which lowers bodyRemaining.
void TestHttpRequestParser::bodyIsCountedNotKept()
{
    HttpRequestParser p(smallLimits());
    const QByteArray head("POST /api/race HTTP/1.1\r\nContent-Length: 10\r\n\r\n");
    QCOMPARE(p.feed(QByteArray(head + "0123456789")), head.size());
    QCOMPARE(p.state(), State::Body);
    QCOMPARE(p.bodyRemaining(), 10);
    p.consumeBody(4);
    QCOMPARE(p.state(), State::Body);
    // Asking to skip 100 when 6 remain stops at 0, and the state becomes Done.
    p.consumeBody(100);
    QCOMPARE(p.bodyRemaining(), 0);
    QCOMPARE(p.state(), State::Done);
}

// Neither row ever sends a line end. The first is 65 bytes against the 64-byte request line cap;
// the second is a 16-byte request line and then a header line of 203 bytes against the 128-byte
// header cap.
void TestHttpRequestParser::capsHoldBeforeALineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    // A client that never ends its line is cut at the cap, not when the line ends.
    QTest::newRow("request line") << QByteArray(65, 'G') << 414;
    QTest::newRow("header line") << "GET / HTTP/1.1\r\nX: " + QByteArray(200, 'a') << 431;
}

void TestHttpRequestParser::capsHoldBeforeALineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    HttpRequestParser p(smallLimits());
    // One MiB of extra bytes follows the row's bytes. The parser must fail at the cap and not keep
    // taking input while it waits for a line end.
    const qsizetype taken = p.feed(QByteArray(bytes + QByteArray(1 << 20, 'x')));
    QCOMPARE(p.state(), State::Failed);
    QCOMPARE(p.errorStatus(), status);
    // The bound is the 16-byte request line of the header row, plus the 128-byte header cap, plus
    // one byte. The parser stops just past the cap, and the 65-byte row is within this bound too.
    QVERIFY(taken <= 16 + 128 + 1);
}

QTEST_GUILESS_MAIN(TestHttpRequestParser)
#include "tst_httprequestparser.moc"
