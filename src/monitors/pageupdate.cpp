/*
 * Holds the page script and builds the call that hands a new page to it. The script is one
 * self-contained function that wraps Element.innerHTML, window.setInterval and
 * window.clearInterval, then publishes window.__laporaPage. Its update method parses the new text,
 * checks it against the shown page and changes the body in place. All timer state lives in
 * closures of that one function and is shared by the wrappers and update: the groups by period,
 * the ids kept per script, and the link from a rerun script to the one it replaced.
 */
#include "monitors/pageupdate.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace PageUpdate {

// The script returns at once when window.__laporaPage already exists, so running it twice on one
// page does not wrap innerHTML or the timers again. The innerHTML setter skips a write only when
// both the text and the element's current markup equal what the last write left, so a cell changed
// by other means since then is written again. The timer ids it hands out start at 1000000000, so
// clearInterval can tell a grouped id, which stopGrouped finds, from a browser id, which it passes
// on.
QString script()
{
    // update works in a fixed order. It first compares the document mode, the head and the
    // child-index paths of all scripts (for example '0.2 3' for two scripts). morph then throws
    // Unhandled as soon as a script would be added, removed or replaced. Only after that does it
    // rerun each script whose text changed. A rerun script is linked to the old one before it is
    // inserted, so its setInterval calls with the same period and text adopt the old ids; retire
    // then stops the old ids that were not adopted. Any error inside update gives false.
    return QStringLiteral(R"JS((function () {
'use strict';
if (window.__laporaPage)
    return;

// A cell written with the text it already holds stays as it is.
var markup = Object.getOwnPropertyDescriptor(Element.prototype, 'innerHTML');
var written = new WeakMap(); // element -> [the text last written, the markup it gave]
Object.defineProperty(Element.prototype, 'innerHTML', {
    configurable: true,
    enumerable: markup.enumerable,
    get: markup.get,
    set: function (value) {
        var text = value === null ? '' : String(value);
        var last = written.get(this);
        if (last && last[0] === text && last[1] === markup.get.call(this))
            return;
        markup.set.call(this, text);
        written.set(this, [text, markup.get.call(this)]);
    }
});

// Repeating timers of one period run together from one timer of the browser: a page with a
// timer per row wakes the browser once per period, not once per row.
var startTimer = window.setInterval;
var stopTimer = window.clearInterval;
var groups = new Map(); // period -> { timer: the browser's timer, handlers: Map(id -> function) }
var periodOf = new Map(); // id -> period
var nextId = 1000000000; // above the browser's own numbers
function report(error) {
    if (window.reportError)
        window.reportError(error);
    else
        console.error(error);
}
function startGrouped(run, period) {
    var group = groups.get(period);
    if (!group) {
        group = { handlers: new Map() };
        group.timer = startTimer.call(window, function () {
            group.handlers.forEach(function (handler) {
                try {
                    handler();
                } catch (e) {
                    report(e);
                }
            });
        }, period);
        groups.set(period, group);
    }
    var id = nextId++;
    group.handlers.set(id, run);
    periodOf.set(id, period);
    return id;
}
function stopGrouped(id) {
    var period = periodOf.get(id);
    if (period === undefined)
        return false;
    periodOf.delete(id);
    var group = groups.get(period);
    group.handlers.delete(id);
    if (group.handlers.size === 0) {
        stopTimer.call(window, group.timer);
        groups.delete(period);
    }
    return true;
}
function runner(handler, args) {
    if (typeof handler === 'string') {
        // As the browser runs a text handler: in the global scope.
        return function () { (0, eval)(handler); };
    }
    return function () { handler.apply(window, args); };
}

// The repeating timers with a text handler, by the script that started them.
var timers = new Map(); // script element -> Map(period + handler -> timer id)
var previousOf = new WeakMap(); // a script run again -> the script it replaced
window.setInterval = function (handler, period) {
    if (typeof handler !== 'string' && typeof handler !== 'function')
        return startTimer.apply(window, arguments);
    var every = Number(period) || 0;
    var run = runner(handler, Array.prototype.slice.call(arguments, 2));
    var script = document.currentScript;
    if (typeof handler !== 'string' || !script)
        return startGrouped(run, every);
    var key = every + ' ' + handler;
    var own = timers.get(script);
    if (!own) {
        own = new Map();
        timers.set(script, own);
    }
    if (own.has(key))
        return startGrouped(run, every);
    var previous = previousOf.has(script) ? timers.get(previousOf.get(script)) : undefined;
    var id;
    if (previous && previous.has(key)) {
        id = previous.get(key);
        previous.delete(key);
    } else {
        id = startGrouped(run, every);
    }
    own.set(key, id);
    return id;
};
window.clearInterval = function (id) {
    if (!stopGrouped(id))
        stopTimer.apply(window, arguments);
};
function retire(script) {
    var own = timers.get(script);
    if (!own)
        return;
    own.forEach(function (id) { stopGrouped(id); });
    timers.delete(script);
}

function Unhandled() {}
function isScript(node) {
    return node.nodeType === 1 && node.tagName === 'SCRIPT';
}
function holdsScript(node) {
    return isScript(node) || (node.nodeType === 1 && node.getElementsByTagName('script').length > 0);
}
// Where each script of the tree is: the child indexes from root down.
function scriptPlaces(root) {
    var places = [];
    var scripts = root.getElementsByTagName('script');
    for (var i = 0; i < scripts.length; ++i) {
        var path = [];
        for (var n = scripts[i]; n !== root; n = n.parentNode)
            path.unshift(Array.prototype.indexOf.call(n.parentNode.childNodes, n));
        places.push(path.join('.'));
    }
    return places.join(' ');
}
function syncAttributes(to, from) {
    for (var i = to.attributes.length - 1; i >= 0; --i) {
        if (!from.hasAttribute(to.attributes[i].name))
            to.removeAttribute(to.attributes[i].name);
    }
    for (var j = 0; j < from.attributes.length; ++j) {
        var a = from.attributes[j];
        if (to.getAttribute(a.name) !== a.value)
            to.setAttribute(a.name, a.value);
    }
}
// Makes the element 'to' of the shown page like 'from' of the new text, touching only what
// differs. An element with an id that the new text leaves empty is filled by the page's
// scripts: its content stays.
function morph(to, from) {
    syncAttributes(to, from);
    if (from.id && !from.firstChild && to.id === from.id)
        return;
    var olds = Array.prototype.slice.call(to.childNodes);
    var news = Array.prototype.slice.call(from.childNodes);
    var n = Math.min(olds.length, news.length);
    for (var i = 0; i < n; ++i) {
        var a = olds[i];
        var b = news[i];
        if (isScript(a) || isScript(b)) {
            if (isScript(a) && isScript(b))
                continue;
            throw new Unhandled();
        }
        if (a.isEqualNode(b))
            continue;
        if (a.nodeType === 1 && b.nodeType === 1 && a.tagName === b.tagName) {
            morph(a, b);
        } else if (a.nodeType === b.nodeType && (a.nodeType === 3 || a.nodeType === 8)) {
            a.nodeValue = b.nodeValue;
        } else {
            if (holdsScript(a) || holdsScript(b))
                throw new Unhandled();
            to.replaceChild(document.importNode(b, true), a);
        }
    }
    for (var k = olds.length - 1; k >= n; --k) {
        if (holdsScript(olds[k]))
            throw new Unhandled();
        to.removeChild(olds[k]);
    }
    for (var m = n; m < news.length; ++m) {
        if (holdsScript(news[m]))
            throw new Unhandled();
        to.appendChild(document.importNode(news[m], true));
    }
}

function update(text) {
    var doc = new DOMParser().parseFromString(text, 'text/html');
    if (doc.compatMode !== document.compatMode || doc.head.innerHTML !== document.head.innerHTML)
        return false;
    if (scriptPlaces(doc.body) !== scriptPlaces(document.body))
        return false;
    var height = document.body.getBoundingClientRect().height;
    var olds = Array.prototype.slice.call(document.body.getElementsByTagName('script'));
    var news = Array.prototype.slice.call(doc.body.getElementsByTagName('script'));
    try {
        morph(document.body, doc.body);
    } catch (e) {
        if (e instanceof Unhandled)
            return false;
        throw e;
    }
    for (var i = 0; i < olds.length; ++i) {
        if (olds[i].text === news[i].text)
            continue;
        var fresh = document.createElement('script');
        fresh.text = news[i].text;
        previousOf.set(fresh, olds[i]);
        olds[i].parentNode.replaceChild(fresh, olds[i]);
        retire(olds[i]);
    }
    // The page fits its text to the window when the window changes size: so too when the
    // content now overflows, or became smaller and may take larger type again.
    var view = document.scrollingElement || document.documentElement;
    var overflows = view.scrollWidth > view.clientWidth || view.scrollHeight > view.clientHeight;
    if (overflows || document.body.getBoundingClientRect().height < height)
        window.dispatchEvent(new Event('resize'));
    return true;
}

window.__laporaPage = {
    update: function (text) {
        try {
            return update(text);
        } catch (e) {
            return false;
        }
    },
    timers: function () {
        var n = 0;
        timers.forEach(function (own) { n += own.size; });
        return n;
    },
    browserTimers: function () {
        return groups.size;
    }
};
})();
)JS");
}

// Gives JavaScript that evaluates to the result of update with the page's text.
QString updateCall(const QByteArray &page)
{
    // A bare JSON string cannot be a QJsonDocument, so the text goes into a one-element array. Its
    // compact form escapes quotes, backslashes and control characters, and the call then takes
    // element [0]. For the page text a"b the argument reads ["a\"b"][0]. Bytes that are not valid
    // UTF-8 are replaced when the text is converted.
    const QByteArray text = QJsonDocument(QJsonArray { QString::fromUtf8(page) }).toJson(QJsonDocument::Compact);
    // When the page script is absent, for example on a page loaded before it was injected, the
    // call gives false, and the caller then loads the page anew.
    return QStringLiteral("window.__laporaPage ? window.__laporaPage.update(") + QString::fromUtf8(text)
        + QStringLiteral("[0]) : false");
}

} // namespace PageUpdate
