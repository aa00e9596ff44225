/*
 * Parses the head of one HTTP/1.x request a byte at a time, with a hard cap on each part. feed()
 * collects bytes into the current line. At each LF, takeLine() sends the line on by position: the
 * request line goes to parseRequestLine(), a header to parseHeaderLine(), and the empty line to
 * finishHead(). The caps are checked while a line grows and again when it ends. Any rule broken
 * goes through fail(), which leaves the status to answer and stops further feeding. After the
 * head, the caller counts body bytes down with consumeBody() and calls reset() before the next
 * request on the connection.
 */
#include "web/httprequestparser.h"

#include <algorithm>

namespace {

// A token in the HTTP sense: not empty, and no controls, space, DEL, bytes above 127 or
// separators; "GET" passes, "GE T" and "a/b" do not.
bool isToken(QByteArrayView s)
{
    if (s.isEmpty())
        return false;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127 || c == '(' || c == ')' || c == ',' || c == '/' || c == ':' || c == ';' || c == '<'
            || c == '=' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '{' || c == '}'
            || c == '"')
            return false;
    }
    return true;
}

// Matches one entry of a comma-separated header value, trimmed and without regard to case;
// "keep-alive, Upgrade" holds "upgrade". An empty list yields one empty part, which matches no
// non-empty token.
bool hasToken(const QByteArray &list, QByteArrayView token)
{
    for (const QByteArray &part : list.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// The first header with the name wins. A missing header and an empty value both come back as an
// empty array.
QByteArray HttpRequestParser::Request::header(QByteArrayView name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QByteArray HttpRequestParser::Request::path() const
{
    const qsizetype query = target.indexOf('?');
    // "/api/race?x=1" gives "/api/race"; a target without '?' comes back whole.
    return query < 0 ? target : target.left(query);
}

bool HttpRequestParser::Request::isWebSocketUpgrade() const
{
    return method == "GET" && hasToken(header("upgrade"), "websocket") && hasToken(header("connection"), "upgrade");
}

HttpRequestParser::HttpRequestParser()
    : HttpRequestParser(Limits())
{
}

HttpRequestParser::HttpRequestParser(const Limits &limits)
    : m_limits(limits)
{
}

void HttpRequestParser::reset()
{
    // Only the per-request state is cleared; the limits given at construction stay.
    m_state = State::Head;
    m_request = Request();
    m_line.clear();
    m_haveRequestLine = false;
    m_headBytes = 0;
    m_headerBytes = 0;
    m_bodyRemaining = 0;
    m_errorStatus = 0;
}

void HttpRequestParser::fail(int status)
{
    // Leaving Head ends the loop in feed(), so no further byte of this head is taken.
    m_state = State::Failed;
    m_errorStatus = status;
    m_line.clear();
}

qsizetype HttpRequestParser::feed(QByteArrayView bytes)
{
    qsizetype taken = 0;
    // Stops as soon as takeLine() moves the state on, so the returned count marks where the body
    // begins: for "GET / HTTP/1.1\r\n\r\nXYZ" it returns 18 and leaves "XYZ".
    while (m_state == State::Head && taken < bytes.size()) {
        const char c = bytes[taken++];
        ++m_headBytes;
        if (c == '\n') {
            takeLine();
            continue;
        }
        m_line.append(c);
        // The caps hold before the line ends: a line without an end is cut as soon as it is too long.
        const qsizetype length = m_line.size() - (c == '\r' ? 1 : 0);
        if (!m_haveRequestLine) {
            if (length > m_limits.maxRequestLine)
                fail(414);
        } else if (m_headerBytes + length > m_limits.maxHeaderBytes) {
            fail(431);
        }
    }
    return taken;
}

void HttpRequestParser::takeLine()
{
    // Lines ended by a bare LF are accepted too.
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    if (!m_haveRequestLine) {
        // Empty lines before a request are tolerated (a client's stray CR LF after a body).
        if (m_line.isEmpty()) {
            // Blank lines before the request still count in m_headBytes, so more of them than
            // maxRequestLine bytes fail with 400.
            if (m_headBytes > m_limits.maxRequestLine)
                fail(400);
            return;
        }
        parseRequestLine();
    } else if (m_line.isEmpty()) {
        finishHead();
    } else {
        // Two bytes are counted for the line end even when only LF was sent, to match the cap's
        // definition.
        m_headerBytes += m_line.size() + 2;
        // The count is checked before the header is appended, so at most maxHeaderCount headers
        // are kept; with 100, the 101st fails.
        if (m_headerBytes > m_limits.maxHeaderBytes || m_request.headers.size() >= m_limits.maxHeaderCount)
            fail(431);
        else
            parseHeaderLine();
    }
    m_line.clear();
}

void HttpRequestParser::parseRequestLine()
{
    // Single spaces only: "GET  / HTTP/1.1" splits into four parts and fails with 400.
    const QList<QByteArray> parts = m_line.split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty()) {
        fail(400);
        return;
    }
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") {
        // "HTTP/2.0" is answered 505, anything else that is not a version 400.
        fail(parts[2].startsWith("HTTP/") ? 505 : 400);
        return;
    }
    m_request.method = parts[0];
    m_request.target = parts[1];
    m_request.version = parts[2];
    m_haveRequestLine = true;
}

void HttpRequestParser::parseHeaderLine()
{
    // A folded line (obsolete) or a name with spaces is refused, as RFC 9112 asks.
    const qsizetype colon = m_line.indexOf(':');
    // colon <= 0 refuses a missing or leading colon. A folded line starts with whitespace, so its
    // name holds a space and fails isToken().
    if (colon <= 0 || !isToken(QByteArrayView(m_line).first(colon))) {
        fail(400);
        return;
    }
    // Lower-casing the name lets finishHead() compare against "content-length" exactly.
    m_request.headers.append({ m_line.left(colon).toLower(), m_line.mid(colon + 1).trimmed() });
}

void HttpRequestParser::finishHead()
{
    Request &r = m_request;
    if (!r.header("transfer-encoding").isEmpty()) {
        // No body is of any use here; a chunked one would have no length to cap in advance.
        fail(501);
        return;
    }
    bool seen = false;
    for (const auto &h : r.headers) {
        if (h.first != "content-length")
            continue;
        bool ok = false;
        const qint64 length = h.second.toLongLong(&ok);
        // The digit check refuses what toLongLong() would accept, such as "+5". An empty value
        // fails toLongLong(). Repeated Content-Length headers must agree: "5" and "5" pass, "5"
        // and "6" fail with 400.
        if (!ok || length < 0
            || !std::all_of(h.second.begin(), h.second.end(), [](char c) { return c >= '0' && c <= '9'; })
            || (seen && length != r.contentLength)) {
            fail(400);
            return;
        }
        seen = true;
        r.contentLength = length;
    }
    // With the default 64 KiB, a declared 70000 fails with 413 before any body byte arrives.
    if (r.contentLength > m_limits.maxBody) {
        fail(413);
        return;
    }
    const QByteArray connection = r.header("connection");
    // HTTP/1.1 stays open unless "close" is listed; HTTP/1.0 stays open only with "keep-alive".
    if (r.version == "HTTP/1.1")
        r.keepAlive = !hasToken(connection, "close");
    else
        r.keepAlive = hasToken(connection, "keep-alive");
    m_bodyRemaining = r.contentLength;
    // Without a body the request is Done at once.
    m_state = m_bodyRemaining > 0 ? State::Body : State::Done;
}

void HttpRequestParser::consumeBody(qint64 bytes)
{
    if (m_state != State::Body)
        return;
    // Clamped so the count never goes below zero: 10 remaining and 25 counted give 0 and Done.
    m_bodyRemaining -= std::min(bytes, m_bodyRemaining);
    if (m_bodyRemaining == 0)
        m_state = State::Done;
}
