(function () {
$REF_LIBRARY$
$PATH_AND_LABEL_LIBRARY$
$SENSITIVE_FIELD_LIBRARY$
  var MAX = $CHAR_CAP$;
  var ELEMENT_CAP = $ELEMENT_CAP$;
  var SKIP = ['script', 'style', 'noscript', 'template', 'svg', 'canvas', 'iframe', 'video', 'audio', 'nav',
    'footer', 'aside', 'select', 'textarea', 'button', 'input'];
  var BLOCK = ['p', 'div', 'section', 'article', 'main', 'header', 'ul', 'ol', 'table', 'blockquote', 'pre',
    'figure', 'figcaption', 'dl', 'dt', 'dd', 'form', 'fieldset'];
  var LANDMARKS = ['navigation', 'banner', 'contentinfo'];
  var pieces = [];
  var length = 0;
  function add(piece) {
    if (length >= MAX) return;
    pieces.push(piece);
    length += piece.length;
  }
  function squeeze(text) {
    return String(text || '').trim().replace(/\s+/g, ' ');
  }
  function walk(parent) {
    for (var node = parent.firstChild; node && length < MAX; node = node.nextSibling) {
      if (node.nodeType === 3) {
        var text = node.nodeValue.replace(/\s+/g, ' ');
        if (text.trim()) add(text);
        continue;
      }
      if (node.nodeType !== 1) continue;
      var tag = node.localName;
      if (SKIP.indexOf(tag) >= 0 || node.hidden || node.getAttribute('aria-hidden') === 'true' ||
          LANDMARKS.indexOf(node.getAttribute('role')) >= 0) {
        continue;
      }
      if (/^h[1-6]$/.test(tag)) {
        var heading = squeeze(node.innerText);
        if (heading) add('\n\n' + '######'.slice(0, Number(tag.charAt(1))) + ' ' + heading.slice(0, 200) + '\n');
      } else if (tag === 'li') {
        add('\n- ');
        walk(node);
      } else if (tag === 'a') {
        var label = squeeze(node.innerText).slice(0, 120);
        var href = node.getAttribute('href') || '';
        if (label && href && href.indexOf('javascript:') !== 0) add('[' + label + '](' + href.slice(0, 200) + ')');
        else if (label) add(label);
      } else if (tag === 'br') {
        add('\n');
      } else if (tag === 'tr') {
        add('\n');
        walk(node);
      } else if (tag === 'td' || tag === 'th') {
        walk(node);
        add(' | ');
      } else if (BLOCK.indexOf(tag) >= 0) {
        add('\n');
        walk(node);
        add('\n');
      } else {
        walk(node);
      }
    }
  }
  var start = document.querySelector('main, [role=main], article') || document.body;
  if (start) walk(start);
  var text = pieces.join('')
    .replace(/[ \t]+/g, ' ')
    .replace(/ ?\n ?/g, '\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim()
    .slice(0, MAX);

  var elements = [];
  var found = document.querySelectorAll('$INTERACTIVE_SELECTOR$');
  for (var i = 0; i < found.length && elements.length < ELEMENT_CAP; i++) {
    var el = found[i];
    var box = el.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) continue;
    var value = undefined;
    if ((el.localName === 'input' || el.localName === 'select') && !__olvySensitive(el)) {
      value = String(el.value || '').slice(0, 80) || undefined;
    }
    elements.push({
      ref: __olvyRefFor(el),
      tag: el.localName,
      type: el.type === '' || el.type == null ? undefined : el.type,
      text: __olvyLabel(el),
      selector: __olvyPath(el),
      value: value,
      href: el.localName === 'a' ? (el.getAttribute('href') || '').slice(0, 200) : undefined
    });
  }
  return JSON.stringify({
    title: document.title,
    url: String(location.href),
    ready: document.readyState,
    text: text,
    elements: elements,
    note: 'element refs (ref_N) are stable on this page until it navigates; after navigation, read again'
  });
})()
