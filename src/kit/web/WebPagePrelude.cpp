// WebPagePrelude: the browser's window written in JavaScript over the page's native DOM functions:
// element properties, events, forms, location, timers, panels. Run once in every page's global
// environment before the page's own scripts, in two steps: the prelude itself receives the natives
// (N) and returns the hooks the page calls from C++, touching no document, so that it can run
// before the page exists; hooks.start(info) then binds the page's document and the browser facts.
namespace korvanta::kit::web {

// A const pointer at namespace scope has internal linkage unless an earlier declaration says
// otherwise. Declaring it extern first gives the definition below external linkage, so other
// source files that declare the same name can link to it. Without this line the definition would
// be private to this file.
extern const char* const pagePrelude;

// The text evaluates to a function that is not yet called; calling it with N builds the window and
// returns hooks. Its document and info variables stay null until hooks.start runs, and that hook
// deletes itself, so it works once per environment. Events go from dispatch to invoke for the
// target, then, if bubbling, each ancestor and the window; invoke walks a copy of the listener
// list, so handlers may add or remove listeners meanwhile. fireTimer re-arms an interval before
// its callback, so clearInterval inside the callback cancels the next run: setInterval(f, 0) is
// re-armed at 4, not 0.
const char* const pagePrelude = R"JS((function (N) {
var g = (0, eval)('this');
var nodeProto = N.nodeProto, docProto = N.docProto, hooks = {};
var readyState = 'loading';
delete g.Duktape;

function def(o, k, get, set) {
    Object.defineProperty(o, k, { get: get, set: set, configurable: true, enumerable: false });
}
function method(o, k, f) {
    Object.defineProperty(o, k, { value: f, writable: true, configurable: true, enumerable: false });
}
function str(v) { return v === null || v === undefined ? '' : String(v); }
function own(o, k) { return Object.prototype.hasOwnProperty.call(o, k); }

// Lists with the items reachable by their id and name too, as HTMLCollection has them.
function named(list) {
    for (var i = 0; i < list.length; i++) {
        var keys = [N.attr(list[i], 'id'), N.attr(list[i], 'name')];
        for (var j = 0; j < 2; j++) {
            var k = keys[j];
            if (k && !(k in list) && String(+k) !== k) list[k] = list[i];
        }
    }
    method(list, 'item', function (i) { return this[i] || null; });
    method(list, 'namedItem', function (k) { return own(this, k) ? this[k] : null; });
    return list;
}

// ---- Named access: form.fieldName and document.formName ----
var formHandler = {
    get: function (t, k) {
        if (typeof k !== 'string' || k in t) return t[k];
        var c = N.controls(t), found = [];
        for (var i = 0; i < c.length; i++)
            if (N.attr(c[i], 'name') === k || N.attr(c[i], 'id') === k) found.push(c[i]);
        if (found.length === 1) return found[0];
        return found.length ? named(found) : undefined;
    }
};
var docHandler = {
    get: function (t, k) {
        if (typeof k !== 'string' || k in t) return t[k];
        var c = N.byName(k), found = [];
        for (var i = 0; i < c.length; i++) {
            var n = N.nodeName(c[i]);
            if (n === 'form' || n === 'img' || n === 'embed' || n === 'object' || n === 'iframe') found.push(c[i]);
        }
        if (found.length === 1) return found[0];
        return found.length ? named(found) : undefined;
    }
};
hooks.wrapForm = function (o) { return new Proxy(o, formHandler); };
hooks.wrapDocument = function (o) { return new Proxy(o, docHandler); };
N.setHooks(hooks);
var document = null, info = null;

// ---- Events ----
function Event(type, init) {
    init = init || {};
    this.type = String(type);
    this.bubbles = !!init.bubbles;
    this.cancelable = !!init.cancelable;
    this.defaultPrevented = false;
    this.returnValue = true;
    this.target = null;
    this.currentTarget = null;
    this.timeStamp = Date.now();
    this.isTrusted = false;
}
Event.prototype.preventDefault = function () {
    if (this.cancelable) { this.defaultPrevented = true; this.returnValue = false; }
};
Event.prototype.stopPropagation = function () { this.__stop = true; };
Event.prototype.stopImmediatePropagation = function () { this.__stop = this.__stopNow = true; };
Event.prototype.initEvent = function (t, b, c) { this.type = String(t); this.bubbles = !!b; this.cancelable = !!c; };
function makeEvent(type, bubbles, cancelable) {
    var e = new Event(type, { bubbles: bubbles, cancelable: cancelable });
    e.isTrusted = true;
    return e;
}
// Kept beside the nodes, by serial: forms and the document are proxies, which take no property
// definitions of their own.
var listenerSets = {}, styles = {};
function keyOf(t) { return t === g ? 'window' : N.serial(t); }
function listenersOf(t, type, create) {
    var key = keyOf(t);
    if (!own(listenerSets, key)) {
        if (!create) return null;
        listenerSets[key] = {};
    }
    var all = listenerSets[key];
    if (!own(all, type)) {
        if (!create) return null;
        all[type] = [];
    }
    return all[type];
}
function addListener(type, f) {
    if (!f) return;
    var l = listenersOf(this, String(type), true);
    if (l.indexOf(f) < 0) l.push(f);
}
function removeListener(type, f) {
    var l = listenersOf(this, String(type), false);
    if (l && l.indexOf(f) >= 0) l.splice(l.indexOf(f), 1);
}
// An inline handler sees the element, its form and the document in scope, as in browsers.
function compile(src) {
    return new Function('event', 'with (document) { with (this.form || {}) { with (this) {\n' + src + '\n} } }');
}
function guarded(f, self, ev) {
    try { return f.call(self, ev); } catch (e) { N.reportError(e); }
}
function invoke(t, ev) {
    ev.currentTarget = t;
    var h = t['on' + ev.type];
    if (typeof h !== 'function' && t !== g && N.nodeType(t) === 1) {
        var src = N.attr(t, 'on' + ev.type);
        if (src !== null) h = compile(src);
    }
    if (typeof h === 'function' && guarded(h, t, ev) === false) ev.preventDefault();
    var l = listenersOf(t, ev.type, false);
    if (!l) return;
    l = l.slice();
    for (var i = 0; i < l.length && !ev.__stopNow; i++) {
        if (typeof l[i] === 'function') guarded(l[i], t, ev);
        else if (l[i] && typeof l[i].handleEvent === 'function') guarded(l[i].handleEvent, l[i], ev);
    }
}
function dispatch(target, ev) {
    ev.target = target;
    var path = [target];
    if (ev.bubbles) {
        for (var p = N.parent(target); p; p = N.parent(p)) path.push(p);
        path.push(g);
    }
    for (var i = 0; i < path.length && !ev.__stop; i++) invoke(path[i], ev);
    ev.currentTarget = null;
    return !ev.defaultPrevented;
}

// ---- Activation: links, submit buttons, check boxes ----
function runScriptURL(u) {
    var code = u.replace(/^\s*javascript:/i, '');
    try { code = decodeURIComponent(code); } catch (e) {}
    (0, eval)(code);
}
function go(u, replace, kind) {
    if (/^\s*javascript:/i.test(u)) { runScriptURL(u); return; }
    var r = N.resolve(u);
    if (r !== null) N.navigate(r, replace, kind);
}
function requestSubmit(form, submitter) {
    if (dispatch(form, makeEvent('submit', true, true))) N.submit(form, submitter);
}
function click(el) {
    if (N.nodeType(el) !== 1) return;
    var name = N.nodeName(el), type = N.controlType(el), before;
    if (type !== null && N.attr(el, 'disabled') !== null) return;
    if (name === 'input' && type === 'checkbox') { before = N.checked(el); N.setChecked(el, !before); }
    if (name === 'input' && type === 'radio') { before = N.checked(el); N.setChecked(el, true); }
    var ok = dispatch(el, makeEvent('click', true, true));
    if (before !== undefined) {
        if (!ok) { N.setChecked(el, before); return; }
        dispatch(el, makeEvent('input', true, false));
        dispatch(el, makeEvent('change', true, false));
        return;
    }
    if (!ok) return;
    for (var n = el; n && N.nodeType(n) === 1; n = N.parent(n)) {
        var nm = N.nodeName(n), t = N.controlType(n);
        if ((nm === 'a' || nm === 'area') && N.attr(n, 'href') !== null) { go(N.attr(n, 'href'), false, 'link'); return; }
        if ((nm === 'button' || nm === 'input') && (t === 'submit' || t === 'image')) {
            var f = N.form(n);
            if (f && N.attr(n, 'disabled') === null) requestSubmit(f, n);
            return;
        }
        if (nm === 'button' || nm === 'input') return;
    }
}

// ---- Nodes and elements ----
def(nodeProto, 'nodeType', function () { return N.nodeType(this); });
def(nodeProto, 'nodeName', function () { var n = N.nodeName(this); return N.nodeType(this) === 1 ? n.toUpperCase() : n; });
def(nodeProto, 'tagName', function () { return N.nodeType(this) === 1 ? N.nodeName(this).toUpperCase() : undefined; });
def(nodeProto, 'localName', function () { return N.nodeType(this) === 1 ? N.nodeName(this) : null; });
['id', 'name', 'className:class', 'title', 'placeholder', 'target', 'enctype', 'rel', 'alt', 'lang',
 'htmlFor:for', 'accept', 'autocomplete', 'pattern', 'min', 'max', 'step', 'acceptCharset:accept-charset'
].forEach(function (spec) {
    var parts = spec.split(':'), attr = parts[1] || parts[0];
    def(nodeProto, parts[0], function () { var v = N.attr(this, attr); return v === null ? '' : v; },
        function (v) { N.setAttr(this, attr, String(v)); });
});
['disabled', 'readOnly:readonly', 'required', 'hidden', 'multiple', 'autofocus', 'noValidate:novalidate',
 'defer', 'async'].forEach(function (spec) {
    var parts = spec.split(':'), attr = parts[1] || parts[0];
    def(nodeProto, parts[0], function () { return N.attr(this, attr) !== null; },
        function (v) { if (v) N.setAttr(this, attr, ''); else N.removeAttr(this, attr); });
});
['href', 'src'].forEach(function (attr) {
    def(nodeProto, attr, function () {
        var a = N.attr(this, attr);
        if (a === null) return '';
        var r = N.resolve(a);
        return r === null ? a : r;
    }, function (v) { N.setAttr(this, attr, String(v)); });
});
def(nodeProto, 'value', function () { return N.value(this); }, function (v) { N.setValue(this, str(v)); });
def(nodeProto, 'defaultValue', function () { var v = N.attr(this, 'value'); return v === null ? '' : v; },
    function (v) { N.setAttr(this, 'value', String(v)); });
def(nodeProto, 'checked', function () { return N.checked(this); }, function (v) { N.setChecked(this, !!v); });
def(nodeProto, 'defaultChecked', function () { return N.attr(this, 'checked') !== null; },
    function (v) { if (v) N.setAttr(this, 'checked', ''); else N.removeAttr(this, 'checked'); });
def(nodeProto, 'selected', function () { return N.selected(this); }, function (v) { N.setSelected(this, !!v); });
def(nodeProto, 'type', function () {
    var t = N.controlType(this);
    if (t !== null) return t;
    var a = N.attr(this, 'type');
    return a === null ? '' : a;
}, function (v) { N.setAttr(this, 'type', String(v)); });
def(nodeProto, 'form', function () { return N.form(this); });
def(nodeProto, 'elements', function () { return N.nodeName(this) === 'form' ? named(N.controls(this)) : undefined; });
def(nodeProto, 'length', function () {
    var n = N.nodeName(this);
    if (n === 'form') return N.controls(this).length;
    if (n === 'select') return N.options(this).length;
    return undefined;
});
def(nodeProto, 'options', function () { return N.nodeName(this) === 'select' ? named(N.options(this)) : undefined; });
def(nodeProto, 'selectedIndex', function () {
    var o = N.options(this);
    for (var i = 0; i < o.length; i++) if (N.selected(o[i])) return i;
    return -1;
}, function (v) {
    var o = N.options(this);
    if (o[v | 0]) N.setSelected(o[v | 0], true);
});
def(nodeProto, 'action', function () {
    var a = N.attr(this, 'action');
    if (a === null || a === '') return N.url();
    var r = N.resolve(a);
    return r === null ? a : r;
}, function (v) { N.setAttr(this, 'action', String(v)); });
def(nodeProto, 'method', function () {
    var m = str(N.attr(this, 'method')).toLowerCase();
    return m === 'post' || m === 'dialog' ? m : 'get';
}, function (v) { N.setAttr(this, 'method', String(v)); });
def(nodeProto, 'textContent', function () { return N.nodeType(this) === 9 ? null : N.text(this); },
    function (v) { N.setText(this, str(v)); });
def(nodeProto, 'innerText', function () { return N.text(this); }, function (v) { N.setText(this, str(v)); });
def(nodeProto, 'innerHTML', function () { return N.innerHTML(this); }, function (v) { N.setInnerHTML(this, str(v)); });
def(nodeProto, 'outerHTML', function () { return N.outerHTML(this); });
def(nodeProto, 'nodeValue', function () { var t = N.nodeType(this); return t === 3 || t === 8 ? N.text(this) : null; },
    function (v) { var t = N.nodeType(this); if (t === 3 || t === 8) N.setText(this, str(v)); });
def(nodeProto, 'data', function () { return N.text(this); }, function (v) { N.setText(this, str(v)); });
def(nodeProto, 'parentNode', function () { return N.parent(this); });
def(nodeProto, 'parentElement', function () { var p = N.parent(this); return p && N.nodeType(p) === 1 ? p : null; });
def(nodeProto, 'childNodes', function () { return N.children(this, false); });
def(nodeProto, 'children', function () { return named(N.children(this, true)); });
def(nodeProto, 'childElementCount', function () { return N.children(this, true).length; });
def(nodeProto, 'firstChild', function () { return N.children(this, false)[0] || null; });
def(nodeProto, 'lastChild', function () { var c = N.children(this, false); return c[c.length - 1] || null; });
def(nodeProto, 'firstElementChild', function () { return N.children(this, true)[0] || null; });
def(nodeProto, 'lastElementChild', function () { var c = N.children(this, true); return c[c.length - 1] || null; });
def(nodeProto, 'nextSibling', function () { return N.sibling(this, true, false); });
def(nodeProto, 'previousSibling', function () { return N.sibling(this, false, false); });
def(nodeProto, 'nextElementSibling', function () { return N.sibling(this, true, true); });
def(nodeProto, 'previousElementSibling', function () { return N.sibling(this, false, true); });
def(nodeProto, 'ownerDocument', function () { return N.nodeType(this) === 9 ? null : document; });
def(nodeProto, 'isConnected', function () { for (var n = this; n; n = N.parent(n)) if (N.nodeType(n) === 9) return true; return false; });
def(nodeProto, 'style', function () {
    var key = N.serial(this);
    if (!own(styles, key)) styles[key] = { cssText: str(N.attr(this, 'style')) };
    return styles[key];
}, function (v) { N.setAttr(this, 'style', String(v)); });
def(nodeProto, 'classList', function () {
    var el = this;
    function list() { return str(N.attr(el, 'class')).split(/\s+/).filter(function (c) { return c; }); }
    function set(l) { N.setAttr(el, 'class', l.join(' ')); }
    return {
        contains: function (c) { return list().indexOf(String(c)) >= 0; },
        add: function () { var l = list(); for (var i = 0; i < arguments.length; i++) if (l.indexOf(String(arguments[i])) < 0) l.push(String(arguments[i])); set(l); },
        remove: function () { var l = list(), a = Array.prototype.map.call(arguments, String); set(l.filter(function (c) { return a.indexOf(c) < 0; })); },
        toggle: function (c) { if (this.contains(c)) { this.remove(c); return false; } this.add(c); return true; },
        get length() { return list().length; }
    };
});
method(nodeProto, 'getAttribute', function (k) { return N.attr(this, String(k)); });
method(nodeProto, 'setAttribute', function (k, v) { N.setAttr(this, String(k), String(v)); });
method(nodeProto, 'removeAttribute', function (k) { N.removeAttr(this, String(k)); });
method(nodeProto, 'hasAttribute', function (k) { return N.attr(this, String(k)) !== null; });
method(nodeProto, 'hasAttributes', function () { return N.attrNames(this).length > 0; });
method(nodeProto, 'getAttributeNames', function () { return N.attrNames(this); });
method(nodeProto, 'hasChildNodes', function () { return N.children(this, false).length > 0; });
method(nodeProto, 'appendChild', function (c) { return N.insertBefore(this, c, null); });
method(nodeProto, 'insertBefore', function (c, r) { return N.insertBefore(this, c, r || null); });
method(nodeProto, 'removeChild', function (c) { return N.removeChild(this, c); });
method(nodeProto, 'replaceChild', function (n, o) { N.insertBefore(this, n, o); return N.removeChild(this, o); });
method(nodeProto, 'remove', function () { var p = N.parent(this); if (p) N.removeChild(p, this); });
method(nodeProto, 'append', function () {
    for (var i = 0; i < arguments.length; i++) {
        var a = arguments[i];
        N.insertBefore(this, typeof a === 'object' && a !== null ? a : N.createText(String(a)), null);
    }
});
method(nodeProto, 'contains', function (o) { for (var n = o; n; n = N.parent(n)) if (n === this) return true; return false; });
method(nodeProto, 'getElementsByTagName', function (t) { return named(N.byTag(this, String(t))); });
method(nodeProto, 'getElementsByClassName', function (c) { return named(N.byClass(this, String(c))); });
method(nodeProto, 'querySelectorAll', function (s) { return N.query(this, String(s)); });
method(nodeProto, 'querySelector', function (s) { return N.query(this, String(s))[0] || null; });
method(nodeProto, 'matches', function (s) { return N.matches(this, String(s)); });
method(nodeProto, 'closest', function (s) {
    for (var n = this; n && N.nodeType(n) === 1; n = N.parent(n)) if (N.matches(n, String(s))) return n;
    return null;
});
method(nodeProto, 'cloneNode', function (deep) { return N.clone(this, !!deep); });
method(nodeProto, 'click', function () { click(this); });
method(nodeProto, 'submit', function () { if (N.nodeName(this) === 'form') N.submit(this, null); });
method(nodeProto, 'requestSubmit', function (s) { if (N.nodeName(this) === 'form') requestSubmit(this, s || null); });
['reset', 'focus', 'blur', 'select', 'scrollIntoView', 'setSelectionRange', 'setCustomValidity'].forEach(function (k) {
    method(nodeProto, k, function () {});
});
method(nodeProto, 'checkValidity', function () { return true; });
method(nodeProto, 'reportValidity', function () { return true; });
method(nodeProto, 'getBoundingClientRect', function () { return { x: 0, y: 0, top: 0, left: 0, right: 0, bottom: 0, width: 0, height: 0 }; });
method(nodeProto, 'addEventListener', addListener);
method(nodeProto, 'removeEventListener', removeListener);
method(nodeProto, 'dispatchEvent', function (ev) { return dispatch(this, ev); });

// ---- The document ----
method(docProto, 'getElementById', function (id) { return N.byId(String(id)); });
method(docProto, 'getElementsByName', function (n) { return named(N.byName(String(n))); });
method(docProto, 'createElement', function (t) { return N.create(String(t)); });
method(docProto, 'createTextNode', function (t) { return N.createText(str(t)); });
method(docProto, 'createEvent', function () { return new Event(''); });
method(docProto, 'write', function () { N.write(Array.prototype.join.call(arguments, '')); });
method(docProto, 'writeln', function () { N.write(Array.prototype.join.call(arguments, '') + '\n'); });
method(docProto, 'open', function () { return document; });
method(docProto, 'close', function () {});
method(docProto, 'hasFocus', function () { return true; });
def(docProto, 'documentElement', function () { return N.part('html'); });
def(docProto, 'head', function () { return N.part('head'); });
def(docProto, 'body', function () { return N.part('body'); });
def(docProto, 'title', function () { return N.title(); }, function (v) { N.setTitle(str(v)); });
def(docProto, 'cookie', function () { return N.cookie(); }, function (v) { N.setCookie(String(v)); });
def(docProto, 'forms', function () { return named(N.byTag(this, 'form')); });
def(docProto, 'images', function () { return named(N.byTag(this, 'img')); });
def(docProto, 'scripts', function () { return named(N.byTag(this, 'script')); });
def(docProto, 'links', function () { return named(N.query(this, 'a[href], area[href]')); });
def(docProto, 'URL', function () { return N.url(); });
def(docProto, 'documentURI', function () { return N.url(); });
def(docProto, 'readyState', function () { return readyState; });
def(docProto, 'referrer', function () { return info.referrer; });
def(docProto, 'domain', function () { return N.urlParts(N.url()).hostname; });
def(docProto, 'defaultView', function () { return g; });
def(docProto, 'characterSet', function () { return 'UTF-8'; });
def(docProto, 'visibilityState', function () { return 'visible'; });
def(docProto, 'hidden', function () { return false; });

// ---- Location and history ----
var loc = {};
def(loc, 'href', function () { return N.url(); }, function (v) { go(str(v), false, 'script'); });
['protocol', 'host', 'hostname', 'port', 'pathname', 'search', 'hash', 'origin'].forEach(function (k) {
    def(loc, k, function () { return N.urlParts(N.url())[k]; }, function (v) {
        v = str(v);
        if (k === 'hash') go('#' + v.replace(/^#/, ''), false, 'script');
        else if (k === 'search') go('?' + v.replace(/^\?/, ''), false, 'script');
        else if (k === 'pathname') go(v, false, 'script');
    });
});
method(loc, 'assign', function (u) { go(str(u), false, 'script'); });
method(loc, 'replace', function (u) { go(str(u), true, 'script'); });
method(loc, 'reload', function () { N.navigate(N.url(), true, 'reload'); });
method(loc, 'toString', function () { return N.url(); });
Object.defineProperty(g, 'location', { get: function () { return loc; }, set: function (v) { go(str(v), false, 'script'); } });
def(docProto, 'location', function () { return loc; }, function (v) { go(str(v), false, 'script'); });
function changeURL(u) {
    if (u === undefined || u === null) return;
    var r = N.resolve(String(u));
    if (r !== null) N.setURL(r);
}
g.history = {
    back: function () { N.back(); },
    forward: function () {},
    go: function (n) { if ((n | 0) < 0) N.back(); else if ((n | 0) === 0) loc.reload(); },
    pushState: function (s, t, u) { changeURL(u); },
    replaceState: function (s, t, u) { changeURL(u); },
    state: null,
    length: 1
};

// ---- Window ----
g.window = g.self = g.top = g.parent = g.frames = g;
// Set by hooks.start; made here so that the window's properties keep their order.
g.document = null;
g.opener = null;
g.closed = false;
g.name = '';
g.navigator = g.screen = null;
g.innerWidth = g.outerWidth = g.innerHeight = g.outerHeight = 0;
g.devicePixelRatio = 1;
g.scrollX = g.scrollY = g.pageXOffset = g.pageYOffset = 0;
g.alert = function (m) { N.alert(arguments.length ? String(m) : ''); };
g.confirm = function (m) { return N.confirm(arguments.length ? String(m) : ''); };
g.prompt = function (m, d) { return N.prompt(arguments.length ? String(m) : '', d === undefined || d === null ? '' : String(d)); };
// No window of its own: a pop-up opens nothing.
g.open = function () { return null; };
['close', 'print', 'focus', 'blur', 'scroll', 'scrollTo', 'scrollBy', 'stop', 'postMessage'].forEach(function (k) {
    g[k] = function () {};
});
g.getComputedStyle = function (el) { return (el && el.style) || {}; };
g.matchMedia = function (q) { return { matches: false, media: String(q), addListener: function () {}, removeListener: function () {} }; };
g.console = {};
['log', 'info', 'warn', 'error', 'debug', 'trace', 'dir', 'table', 'group', 'groupEnd', 'time', 'timeEnd'].forEach(function (k) {
    g.console[k] = function () {};
});
g.addEventListener = addListener;
g.removeEventListener = removeListener;
g.dispatchEvent = function (ev) { return dispatch(g, ev); };
g.Event = g.CustomEvent = g.MouseEvent = g.KeyboardEvent = g.UIEvent = g.FocusEvent = Event;
function Interface() { throw new TypeError('Illegal constructor'); }
['Node', 'Element', 'HTMLElement', 'HTMLFormElement', 'HTMLInputElement', 'HTMLSelectElement',
 'HTMLTextAreaElement', 'HTMLButtonElement', 'HTMLAnchorElement', 'HTMLDivElement'].forEach(function (k) {
    var f = function () { return Interface(); };
    f.prototype = nodeProto;
    g[k] = f;
});
g.Document = g.HTMLDocument = function () { return Interface(); };
g.Document.prototype = docProto;
g.Node.ELEMENT_NODE = 1; g.Node.TEXT_NODE = 3; g.Node.COMMENT_NODE = 8; g.Node.DOCUMENT_NODE = 9;

var b64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
g.btoa = function (s) {
    s = String(s);
    var out = '';
    for (var i = 0; i < s.length; i += 3) {
        var n = 0, k;
        for (k = 0; k < 3; k++) {
            var c = i + k < s.length ? s.charCodeAt(i + k) : 0;
            if (c > 255) throw new Error('InvalidCharacterError: btoa takes Latin-1 text only');
            n = n * 256 + c;
        }
        var left = s.length - i;
        out += b64.charAt((n >> 18) & 63) + b64.charAt((n >> 12) & 63) +
               (left > 1 ? b64.charAt((n >> 6) & 63) : '=') + (left > 2 ? b64.charAt(n & 63) : '=');
    }
    return out;
};
g.atob = function (s) {
    s = String(s).replace(/[\t\n\f\r ]/g, '');
    if (s.length % 4 === 0) s = s.replace(/==?$/, '');
    if (s.length % 4 === 1 || /[^A-Za-z0-9+\/]/.test(s)) throw new Error('InvalidCharacterError: not Base64');
    var out = '', bits = 0, value = 0;
    for (var i = 0; i < s.length; i++) {
        value = (value << 6) | b64.indexOf(s.charAt(i));
        bits += 6;
        if (bits >= 8) { bits -= 8; out += String.fromCharCode((value >> bits) & 255); }
    }
    return out;
};

// ---- Timers, on the platform's clock ----
var timers = {}, nextTimer = 1;
function addTimer(f, ms, args, repeat) {
    if (typeof f !== 'function') { var code = str(f); f = function () { (0, eval)(code); }; }
    ms = +ms;
    if (!(ms >= 0)) ms = 0;
    var id = nextTimer++;
    N.setTimer(id, repeat ? Math.max(ms, 4) : ms);
    timers[id] = { f: f, args: args, ms: ms, repeat: repeat };
    return id;
}
g.setTimeout = function (f, ms) { return addTimer(f, ms, Array.prototype.slice.call(arguments, 2), false); };
g.setInterval = function (f, ms) { return addTimer(f, ms, Array.prototype.slice.call(arguments, 2), true); };
g.clearTimeout = g.clearInterval = function (id) {
    id = +id;
    if (own(timers, id)) { delete timers[id]; N.clearTimer(id); }
};
g.requestAnimationFrame = function (f) { return g.setTimeout(function () { f(Date.now()); }, 16); };
g.cancelAnimationFrame = g.clearTimeout;

// ---- Hooks the page calls ----
hooks.fireTimer = function (id) {
    if (!own(timers, id)) return;
    var t = timers[id];
    if (t.repeat) N.setTimer(id, Math.max(t.ms, 4));
    else delete timers[id];
    t.f.apply(g, t.args);
};
hooks.click = click;
hooks.requestSubmit = function (form) { requestSubmit(form, null); };
hooks.typed = function (el, value) {
    N.setValue(el, value);
    dispatch(el, makeEvent('input', true, false));
    dispatch(el, makeEvent('change', true, false));
};
hooks.contentLoaded = function () {
    readyState = 'interactive';
    dispatch(document, makeEvent('DOMContentLoaded', true, false));
};
hooks.start = function (facts) {
    delete hooks.start;
    info = facts;
    document = N.document();
    g.document = document;
    g.navigator = {
        userAgent: info.userAgent, appName: 'Netscape', appCodeName: 'Mozilla', product: 'Gecko',
        appVersion: info.userAgent.replace(/^Mozilla\//, ''), platform: 'Linux x86_64', vendor: '',
        language: 'en-IN', languages: ['en-IN', 'en'], cookieEnabled: true, onLine: true,
        maxTouchPoints: 5, javaEnabled: function () { return false; }
    };
    g.screen = {
        width: info.screenWidth, height: info.screenHeight, availWidth: info.screenWidth,
        availHeight: info.screenHeight, colorDepth: info.colorDepth, pixelDepth: info.colorDepth
    };
    g.innerWidth = g.outerWidth = info.screenWidth;
    g.innerHeight = g.outerHeight = info.screenHeight;
};
hooks.load = function () {
    readyState = 'complete';
    var ev = makeEvent('load', false, false);
    ev.target = document;
    ev.currentTarget = g;
    var h = g.onload;
    if (typeof h !== 'function') {
        var body = N.part('body'), src = body && N.attr(body, 'onload');
        if (src) h = new Function('event', src);
    }
    if (typeof h === 'function') guarded(h, g, ev);
    var l = listenersOf(g, 'load', false);
    if (l) {
        l = l.slice();
        for (var i = 0; i < l.length; i++) if (typeof l[i] === 'function') guarded(l[i], g, ev);
    }
};
return hooks;
}))JS";

}  // namespace korvanta::kit::web
